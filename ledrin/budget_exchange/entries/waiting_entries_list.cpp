// The list of the waiting entries, one query per tab read a page at a time, and the account lists
// the detail windows offer.
#include <QStringList>

#include "framework/main_data_module.h"
#include "framework/main_queries.h"
#include "ledrin/budget_exchange/entries/entries_validation.h"
#include "ledrin/budget_exchange/entries/waiting_entries.h"
#include "platform/db/statement.h"

namespace qor::ledrin::budget_exchange {

namespace {

// Text goes through fromUtf8 because the headings contain spaces and the messages accents; the
// source literals are taken as UTF-8 whatever the locale.
QString L(const char* s) { return QString::fromUtf8(s); }

// Indexed by tab number, 0 to 6. Each entry is already quoted and comma-separated, ready to stand
// inside the IN (%1) of kSelectEntrees. The re-imputation query spells out its own 'MR','RR', so a
// change to the kinds of tab 4 has to be made there too.
const char* const kCodesOnglet[] = {"'MD','AO','RG'", "'RV'", "'RC','RM','RE'", "'AR','AM','AE'",
                                    "'MR','RR'",      "'MX'", "'RX'"};

// A tab number outside 0 to 6 becomes 0, which keeps it within the bounds of kCodesOnglet: both -1
// and 7 give the first tab.
int ongletValide(int onglet) { return onglet < 0 || onglet > 6 ? 0 : onglet; }

// The fragment begins with " AND" because it is appended straight to a WHERE that already has
// conditions. Selections 1, 2 and 3 keep the rejected, the accepted and the undecided entries;
// another value gives an empty string, hence no filter. COALESCE lets a NULL state and an empty
// one count alike as undecided.
QString filtreEtat(int selection) {
    if (selection == 1) return L(" AND o.ETAT_ECRITURE IN ('RA','RC')");
    if (selection == 2) return L(" AND o.ETAT_ECRITURE = 'OK'");
    if (selection == 3) return L(" AND COALESCE(o.ETAT_ECRITURE, '') = ''");
    return {};
}

using C = TdmVisuEcritureAttente::ColonneGrille;

// The entries of the plain tabs: every column any of them shows or hides; `Colonnes` says which.
const char* const kSelectEntrees =
    "SELECT o.OPERATION_BUDGETAIRE_ID, o.REFECRIT AS BORDEREAU, o.REFECRIT AS NUMERO_PIECE, o.MONTANT, o.ECRCOD, "
    "o.SERVCODE, COALESCE(nat.NUMERO, o.NCMPTE) AS NATURE, lia.NUMERO AS LIAISON, o.FGRSOC, pai.NUMERO AS PAIEMENT, "
    "COALESCE(o.FTRSOC, '') AS TIERS, COALESCE(o.ETAT_ECRITURE, '') AS ETAT, "
    "IF(o.ETAT_ECRITURE IN ('RA','RC'), CONCAT(o.REJET, IF(o.MONTANT_SUR_EXTOURNE > 0, 'x', '')), '') AS MOTIF, "
    "o.NCMPTE, o.MONTANT_SUR_EXTOURNE, "
    "o.FANUM, o.FANTNUM, o.FRNCERT, COALESCE(o.REFECRIT, '') AS TRI_REFERENCE, COALESCE(o.FANUM, 0) AS TRI_FANUM, "
    "COALESCE(nat.NUMERO, '') AS TRI_NATURE, COALESCE(o.SERVCODE, '') AS TRI_SERVICE, "
    "COALESCE(o.COMPTE_LIAISON_ID, 0) AS TRI_LIAISON "
    "FROM OPERATIONS_BUDGETAIRES o "
    "LEFT JOIN COMPTES_CG nat ON nat.COMPTE_CG_ID = o.COMPTE_PRISE_EN_CHARGE_ID "
    "LEFT JOIN COMPTES_CG lia ON lia.COMPTE_CG_ID = o.COMPTE_LIAISON_ID "
    "LEFT JOIN COMPTES_CG pai ON pai.COMPTE_CG_ID = o.COMPTE_PAIEMENT_ID "
    "WHERE o.ETSNUM = :etab AND o.DATE_VALIDATION IS NULL AND o.ECRCOD IN (%1)%2";

// The re-imputations: one row per group of lines of a certificate on its origin (the document whose
// FANUM is the lines' FANTNUM, of the kinds a re-imputation of that kind may come from); the service
// and accounts shown are the origin's. The origin's id, which fixes every origin column, and the
// lines' own columns make a group's key.
const char* const kSelectReimputations =
    "SELECT COALESCE(orig.OPERATION_BUDGETAIRE_ID, 0) AS OPERATION_BUDGETAIRE_ID, o.ECRCOD, "
    "orig.SERVCODE AS SERVCODE, COALESCE(nat.NUMERO, orig.NCMPTE) AS NATURE, o.FRNCERT, SUM(o.MONTANT) AS MONTANT, "
    "COALESCE(o.ETAT_ECRITURE, '') AS ETAT, IF(COALESCE(o.ETAT_ECRITURE, '') IN ('RA','RC'), o.REJET, '') AS MOTIF, "
    "orig.REFECRIT AS ORIGINE_REFERENCE, "
    "orig.ECRCOD AS ORIGINE_ECRCOD, "
    "o.REJET, orig.FRNCERT AS ORIGINE_FRNCERT, lia.NUMERO AS LIAISON, o.FANTNUM, nat.LIBELLE AS LIBELLE_NATURE, "
    "lia.LIBELLE AS LIBELLE_LIAISON, COALESCE(o.COMMENTAIRE_REJET, '') AS COMMENTAIRE_REJET, "
    "COALESCE(orig.REFECRIT, '') AS TRI_REFERENCE, COALESCE(o.FANTNUM, 0) AS TRI_FANUM, "
    "COALESCE(nat.NUMERO, '') AS TRI_NATURE, COALESCE(orig.SERVCODE, '') AS TRI_SERVICE, "
    "COALESCE(orig.COMPTE_LIAISON_ID, 0) AS TRI_LIAISON, COALESCE(o.FRNCERT, '') AS TRI_CERTIFICAT "
    "FROM OPERATIONS_BUDGETAIRES o "
    "LEFT JOIN OPERATIONS_BUDGETAIRES orig ON orig.ETSNUM = o.ETSNUM AND orig.FANUM = o.FANTNUM "
    "AND ((o.ECRCOD = 'MR' AND orig.ECRCOD IN ('MD','AO','RG','MR')) OR (o.ECRCOD = 'RR' AND orig.ECRCOD IN ('RC','RR'))) "
    "LEFT JOIN COMPTES_CG nat ON nat.COMPTE_CG_ID = orig.COMPTE_PRISE_EN_CHARGE_ID "
    "LEFT JOIN COMPTES_CG lia ON lia.COMPTE_CG_ID = orig.COMPTE_LIAISON_ID "
    "WHERE o.ETSNUM = :etab AND o.DATE_VALIDATION IS NULL AND o.ECRCOD IN ('MR','RR')%1 "
    "GROUP BY o.ECRCOD, o.FRNCERT, o.FANTNUM, COALESCE(o.ETAT_ECRITURE, ''), o.REJET, "
    "COALESCE(o.COMMENTAIRE_REJET, ''), orig.OPERATION_BUDGETAIRE_ID, orig.SERVCODE, orig.NCMPTE, orig.REFECRIT, "
    "orig.ECRCOD, orig.FRNCERT, orig.COMPTE_LIAISON_ID, nat.NUMERO, nat.LIBELLE, lia.NUMERO, lia.LIBELLE";

}  // namespace

// The order of the result is both the order of the grid and that of the SELECT built by
// ChargerGrille. Each field name must therefore be an alias of the query that serves the tab:
// kSelectReimputations for tab 4, kSelectEntrees for the others. A name that exists in neither
// makes the whole query fail, even if the column is hidden.
std::vector<TdmVisuEcritureAttente::ColonneGrille> TdmVisuEcritureAttente::Colonnes(int onglet) {
    const C id{L("OPERATION_BUDGETAIRE_ID"), {}, false};
    // A hidden column is still fetched, so its value travels with the row, but it has neither
    // heading nor width.
    const auto cache = [](const char* champ) { return C{L(champ), {}, false}; };
    const C etat{L("ETAT"), L("Etat"), true, 16};
    // Why an entry was rejected, beside its state: the one column that takes the grid's spare width.
    const C motif{L("MOTIF"), L("Motif du rejet"), true, 12};
    const C service{L("SERVCODE"), L("Service"), true, 8};
    // A supplier's name is read whole (it is at most 30 characters).
    const C fournisseur{L("FGRSOC"), L("Fournisseur"), true, 30};
    std::vector<C> c;
    switch (ongletValide(onglet)) {
    case 0:
    case 5: {
        // BORDEREAU and NUMERO_PIECE are two aliases of the same REFECRIT. They differ on screen
        // only through the display handlers set in ChargerGrille, which extract a different part
        // of the reference for each.
        c = {id,
             {L("BORDEREAU"), L("Bordereau"), true, 7, 'R'},
             {L("NUMERO_PIECE"), L("Mandat"), true, 7, 'R'},
             {L("MONTANT"), L("              Montant"), true, 20, 'R'}};
        // Tab 0 mixes three kinds of entry, so the kind is shown. Tab 5 holds the single kind 'MX'
        // and carries ECRCOD hidden at the end instead; both tabs select it in one form or the
        // other.
        if (onglet == 0) c.push_back({L("ECRCOD"), L("Origine"), true, 3, 'C'});
        c.push_back(service);
        c.push_back({L("NATURE"), L("Cpt.nature"), true, 10});
        c.push_back({L("LIAISON"), L("Cpt.liaison"), true, 10});
        c.push_back(fournisseur);
        if (onglet == 0) {
            c.push_back({L("PAIEMENT"), L("Cpt.paiement"), true, 10});
            c.push_back({L("TIERS"), L("Tiers"), true, 3, 'C'});
        }
        c.push_back(etat);
        c.push_back(motif);
        for (const char* h : {"NCMPTE", "MONTANT_SUR_EXTOURNE"}) c.push_back(cache(h));
        if (onglet == 5) c.push_back(cache("ECRCOD"));
        break;
    }
    case 1:
        c = {id,
             {L("BORDEREAU"), L("Bordereau"), true, 9},
             {L("NUMERO_PIECE"), L("Ordre"), true, 9},
             {L("MONTANT"), L("               Montant"), true, 20, 'R'},
             service,
             {L("NATURE"), L("Compte par nature"), true, 10},
             {L("LIAISON"), L("Compte liaison"), true, 10},
             fournisseur,
             etat,
             motif,
             cache("NCMPTE"),
             cache("ECRCOD"),
             cache("MONTANT_SUR_EXTOURNE")};
        break;
    case 2:
    case 3:
    case 6:
        c = {id,
             {L("BORDEREAU"), L("Bordereau"), true, 9},
             {L("NUMERO_PIECE"), L("Ordre"), true, 9},
             {L("MONTANT"), L("Montant"), true, 20, 'R'}};
        // The same choice as for tabs 0 and 5: tabs 2 and 3 mix several kinds and show them, tab 6
        // holds only 'RX' and keeps the code hidden.
        if (onglet != 6) c.push_back({L("ECRCOD"), L("Origine"), true, 3, 'C'});
        c.push_back(service);
        c.push_back({L("NATURE"), L("Compte par nature"), true, 10});
        c.push_back({L("LIAISON"), L("Compte liaison"), true, 10});
        c.push_back(etat);
        c.push_back(motif);
        for (const char* h : {"NCMPTE", "MONTANT_SUR_EXTOURNE"}) c.push_back(cache(h));
        if (onglet == 6) c.push_back(cache("ECRCOD"));
        break;
    case 4:
        // A row here is a group of lines, not one entry: the amount is a sum, and the id is that
        // of the origin, 0 when no origin was found. It cannot be used as the id of a waiting
        // line.
        c = {id,
             {L("ECRCOD"), L("Type"), true, 9},
             service,
             {L("NATURE"), L("Compte par nature"), true, 10},
             {L("FRNCERT"), L("N Certificat"), true, 12},
             {L("MONTANT"), L("               Montant"), true, 20, 'R'},
             etat,
             motif};
        // These columns describe the origin document and the rejection decision. They come from
        // the grouped query, so a new one must also be added to its GROUP BY unless it is an
        // aggregate.
        for (const char* h : {"ORIGINE_REFERENCE", "ORIGINE_ECRCOD", "REJET", "ORIGINE_FRNCERT", "LIAISON",
                              "FANTNUM", "LIBELLE_NATURE", "LIBELLE_LIAISON", "COMMENTAIRE_REJET"})
            c.push_back(cache(h));
        break;
    }
    return c;
}

// Rebuilds the query of the shared grid for a tab, a state filter and a sort, then opens it. The
// tab number is brought into range first, since it is stored in onglet_, indexes kCodesOnglet and
// selects the columns.
void TdmVisuEcritureAttente::ChargerGrille(int selection, int tri, int onglet) {
    onglet = ongletValide(onglet);
    onglet_ = onglet;
    const bool reimputations = onglet == 4;
    // The query's own columns in the tab's order, then what the sorts and the detail windows read.
    QStringList champs;
    for (const ColonneGrille& c : Colonnes(onglet)) champs << c.champ;
    // Both markers of the plain query are filled by one arg call: %1 takes the tab's kinds and %2
    // the state filter. The re-imputation query has only the filter as %1, placed before its GROUP
    // BY so that lines are filtered before they are summed.
    QString source = reimputations ? L(kSelectReimputations).arg(filtreEtat(selection))
                                   : L(kSelectEntrees).arg(QLatin1String(kCodesOnglet[onglet]), filtreEtat(selection));
    // Fields named as ordering keys have to be in the outer SELECT list even when the grid shows
    // nothing of them. TRI_CERTIFICAT exists only in the re-imputation query, FANUM only in the
    // plain one, hence two lists.
    QStringList autres = reimputations
                             ? QStringList{L("TRI_REFERENCE"), L("TRI_FANUM"), L("TRI_NATURE"), L("TRI_SERVICE"),
                                           L("TRI_LIAISON"), L("TRI_CERTIFICAT")}
                             : QStringList{L("REFECRIT_"), L("FANUM"), L("FANTNUM"), L("FRNCERT"), L("TRI_REFERENCE"),
                                           L("TRI_FANUM"), L("TRI_NATURE"), L("TRI_SERVICE"), L("TRI_LIAISON")};
    autres.removeAll(L("REFECRIT_"));
    // A name already given by Colonnes is skipped, so a field is selected once even if a tab later
    // starts to display it.
    for (const QString& a : autres)
        if (!champs.contains(a)) champs << a;
    // The wrapping turns aliases, COALESCE expressions and the SUM into ordinary columns of g,
    // which the ordering keys can then name directly.
    const QString sql = L("SELECT %1 FROM (%2) g").arg(champs.join(L(", ")), source);

    // Keys are listed from the most significant to the least. For tri 2 on a plain tab they are
    // TRI_LIAISON, TRI_REFERENCE, TRI_FANUM and OPERATION_BUDGETAIRE_ID. The TRI_ columns replace
    // NULL by '' or 0, so missing values sort together and compare normally.
    std::vector<db::OrderKey> ordre;
    const auto cle = [&ordre](const char* c) { ordre.push_back({L(c)}); };
    if (tri == 1) {
        cle("TRI_NATURE");
        cle("TRI_SERVICE");
    } else if (tri == 2) {
        // This key is the id of the liaison account, not its number: entries of one account are
        // grouped, but the groups do not follow the numbers displayed.
        cle("TRI_LIAISON");
    }
    // Every sort continues with these two keys, and a tri other than 1 or 2 starts with them.
    cle("TRI_REFERENCE");
    cle("TRI_FANUM");
    if (reimputations) {
        // The group's key: its kind, certificate, state, decision and origin.
        for (const char* c : {"ECRCOD", "TRI_CERTIFICAT", "ETAT", "REJET", "COMMENTAIRE_REJET"}) cle(c);
    }
    // Last tie-break, needed because the list is read in pages: rows equal on all the earlier keys
    // still need a fixed order from one page to the next. For re-imputations without an origin it
    // is 0 and separates nothing, which is why the group's own columns come before it.
    cle("OPERATION_BUDGETAIRE_ID");

    db::PagedQuery& q = *grille_;
    // The previous result is closed before its text and keys are replaced. The parameter is set
    // after SetSQL because :etab belongs to the new text, and Open comes last, once the handlers
    // are in place.
    q.Close();
    q.SetSQL(sql, std::move(ordre));
    q.ParamByName(L("etab")).SetValue(ctx_.etablissementId);
    // Tabs 0 and 5 read references in the mandate format, the others in the order format. The "MD"
    // or "RC" passed below stands for that format, not for the row's kind: an 'AO' entry of tab 0
    // is read with "MD", an 'RV' entry of tab 1 with "RC". The handlers capture this flag by value
    // because they are held by the query and run after this method has returned.
    const bool quatreChiffres = onglet == 0 || onglet == 5;
    q.SetDisplayHandler(L("BORDEREAU"), [quatreChiffres, reimputations](const db::Field& f) {
        if (reimputations) return QString();
        return ExtraireBordereau(quatreChiffres ? L("MD") : L("RC"), f.AsString());
    });
    q.SetDisplayHandler(L("NUMERO_PIECE"), [quatreChiffres](const db::Field& f) {
        return quatreChiffres ? ExtraireMandat(f.AsString()) : ExtraireOrdre(f.AsString());
    });
    q.SetDisplayHandler(L("MONTANT"), &MainQueries::ChampMontantGetText);
    q.SetDisplayHandler(L("MONTANT_SUR_EXTOURNE"), &MainQueries::ChampMontantGetText);
    // Only the presence of a third party is shown: a filled FTRSOC gives "O", an empty one "N".
    // The query has already turned NULL into an empty string.
    q.SetDisplayHandler(L("TIERS"), [](const db::Field& f) { return f.AsString().isEmpty() ? L("N") : L("O"); });
    q.SetDisplayHandler(L("ETAT"), [](const db::Field& f) { return TexteEtat(f.AsString()); });
    // The first character is the rejection code, and a longer text signals a reversal amount. With
    // REJET 'B' and MONTANT_SUR_EXTOURNE above 0, the plain query yields "Bx" and the label is
    // requested for 'B' with true; with an amount of 0 it yields "B" and false. The re-imputation
    // query never adds the 'x'.
    q.SetDisplayHandler(L("MOTIF"), [](const db::Field& f) {
        const QString m = f.AsString();
        return m.isEmpty() ? QString() : LibelleMotif(m.at(0), m.size() > 1);
    });
    // The re-imputation query lets through only 'MR' and 'RR', so whatever is not 'MR' is a
    // receipt. The other tabs show the code itself.
    q.SetDisplayHandler(L("ECRCOD"), [reimputations](const db::Field& f) {
        if (!reimputations) return f.AsString();
        return f.AsString() == QLatin1String("MR") ? L("Mandat") : L("Recette");
    });
    q.Open();
}

// ---- account lists ----

TdmVisuEcritureAttente::ListeComptes TdmVisuEcritureAttente::listeComptes(const QString& sql,
                                                                         const db::NamedValues& valeurs,
                                                                         const QStringList& selectionnes) {
    // Columns are read by position, so the statement must select id, number and label in that
    // order, as comptes() does. Without a match among the wanted numbers, the selection keeps its
    // initial value.
    ListeComptes r;
    auto q = db::OpenStatement(dm_.MyConnection(), sql, valeurs);
    for (q->First(); !q->Eof(); q->Next()) {
        CompteCombo c;
        c.id = q->Fields(0).AsLargeInt();
        c.numero = q->Fields(1).AsString();
        c.libelle = q->Fields(2).AsString();
        // The later match in number order stays selected.
        for (const QString& s : selectionnes)
            if (!s.isEmpty() && s == c.numero) r.selection = static_cast<int>(r.comptes.size());
        // Added after the comparison above, which relies on the current size being the index this
        // account is about to take: for the third account the size is still 2.
        r.comptes.push_back(c);
    }
    return r;
}

namespace {

// Accounts of the establishment ("c") whose reference has the function / the authorisation.
QString fonction(const char* f) {
    // The argument is a list already in quotes, such as "'TRESO','CAP'", and one matching function
    // is enough. It is pasted into the SQL text, so it must stay a literal of the code and never
    // carry a typed value.
    return QStringLiteral("EXISTS (SELECT 1 FROM FONCTION_COMPTE f WHERE f.COMPTE_REFERENCE_ID = c.COMPTE_REFERENCE_ID "
                          "AND f.FONCTION_ID IN (%1))")
        .arg(QLatin1String(f));
}
QString autorisation(const char* a) {
    // Unlike fonction(), this takes one bare code and adds the quotes itself. The same rule holds:
    // literals only.
    return QStringLiteral("EXISTS (SELECT 1 FROM AUTORISE_COMPTE a WHERE a.COMPTE_REFERENCE_ID = c.COMPTE_REFERENCE_ID "
                          "AND a.AUTORISATION_ID = '%1')")
        .arg(QLatin1String(a));
}
// Moved by the establishment (its ETAB_ID in COMPTES_MOUVEMENTES).
const char* const kMouvemente =
    "EXISTS (SELECT 1 FROM COMPTES_MOUVEMENTES m JOIN ETABLISSEMENTS e ON e.ETAB_ID = m.ETAB_ID "
    "WHERE m.COMPTE_CG_ID = c.COMPTE_CG_ID AND e.ETABLISSEMENT_ID = :e)";

// The condition refers to the account as c. With etablissement false the filter on the account's
// own establishment is dropped, and the condition must then contain :e itself, as kMouvemente
// does, because the callers bind that parameter in every case.
QString comptes(const QString& condition, bool etablissement = true) {
    // Filling both markers in one call means the condition's text is not searched for markers
    // again, so the % of its LIKE patterns is left alone. The order by number also decides which
    // match listeComptes leaves selected.
    return QStringLiteral("SELECT c.COMPTE_CG_ID, c.NUMERO, c.LIBELLE FROM COMPTES_CG c WHERE %1%2 ORDER BY c.NUMERO")
        .arg(etablissement ? L("c.ETABLISSEMENT_ID = :e AND ") : QString(), condition);
}

}  // namespace

// Offers the establishment's accounts whose number starts with the one received. The pattern is
// bound as :n rather than written into the SQL. The current number is preselected only if it
// belongs to that list.
TdmVisuEcritureAttente::ListeComptes TdmVisuEcritureAttente::ComptesNature(const QString& numeroRecu,
                                                                          const QString& numeroCourant) {
    return listeComptes(comptes(db::LikeCondition(L("c.NUMERO"), L("n"))),
                        {{L("e"), ctx_.etablissementId}, {L("n"), db::LikePattern(numeroRecu, db::LikeMatch::StartsWith)}},
                        {numeroCourant});
}

// The current financial year is tested first, and then neither the payment mode nor the type of
// structure matters. In another year, mode 8 leads to the 'PMTO' accounts, with a variant for
// structure 3, and the remaining modes to the 'CAP' accounts.
TdmVisuEcritureAttente::ListeComptes TdmVisuEcritureAttente::ComptesPaiement(bool modePaiement8,
                                                                            const QString& numeroCourant) {
    QString sql;
    if (ctx_.exerciceCourant) {
        // The accounts moved by the establishment, wherever they are kept.
        sql = comptes(L(kMouvemente) + L(" AND ") + fonction("'PMTC','PMTD','PMTO'"), false);
    } else if (modePaiement8 && ctx_.typeStructure == 3) {
        // As in the current year, the accounts are those moved by the establishment, even if they
        // belong to another one. Numbers starting with 59 are left out: 5911 is refused, while
        // 5151 remains if its functions allow it.
        sql = comptes(L(kMouvemente) + L(" AND c.NUMERO NOT LIKE '59%' AND ") + fonction("'PMTO'") + L(" AND NOT ") +
                          fonction("'CAP','TRESO','LIAET'"),
                      false);
    } else if (modePaiement8) {
        // The same functions as for structure 3, but limited to the establishment's own accounts,
        // with no condition on movements or on the 59 prefix.
        sql = comptes(fonction("'PMTO'") + L(" AND NOT ") + fonction("'TRESO','CAP','LIAET'"));
    } else {
        sql = comptes(fonction("'CAP'"));
    }
    return listeComptes(sql, {{L("e"), ctx_.etablissementId}}, {numeroCourant});
}

const QString TdmVisuEcritureAttente::kPaiementImmediat = QStringLiteral(
    "Validation : l'écriture de paiement est passée aussitôt sur ce compte.");
const QString TdmVisuEcritureAttente::kPaiementEnAttente = QStringLiteral(
    "Validation : le paiement attendra d'être reçu dans « Réception des paiements ».");

// Tells the user what validation will do with the chosen account. A negative id means that none is
// chosen and gives an empty text. Outside the current year payment is always immediate, so the
// database is not queried; within it, an id that satisfies no account row gets the waiting
// message.
QString TdmVisuEcritureAttente::RoutePaiement(std::int64_t compte) {
    if (compte < 0) return {};
    if (!ctx_.exerciceCourant) return kPaiementImmediat;
    const bool immediat = db::Exists(dm_.MyConnection(),
                                     L("SELECT 1 FROM COMPTES_CG c WHERE c.COMPTE_CG_ID = :p AND ") +
                                         ConditionPaiementImmediat(L("c.COMPTE_CG_ID")),
                                     {{L("p"), compte}});
    return immediat ? kPaiementImmediat : kPaiementEnAttente;
}

// The kind of entry picks the condition, refined for some kinds by the financial year and the type
// of structure. The branches are exclusive, and the list is always limited to the establishment's
// own accounts.
TdmVisuEcritureAttente::ListeComptes TdmVisuEcritureAttente::ComptesLiaison(const QString& ecrcod,
                                                                           const QString& prefere,
                                                                           const QString& numeroCourant) {
    const auto est = [&ecrcod](std::initializer_list<const char*> l) {
        for (const char* c : l)
            if (ecrcod == QLatin1String(c)) return true;
        return false;
    };
    // Outside class 5 with the authorisation, in class 5 authorised "VIRCO".
    const auto ouVirco = [](const char* a) {
        // Each account is judged by one authorisation only, according to its class. With "LIAIR",
        // account 4671 needs LIAIR and account 5811 needs VIRCO; LIAIR alone does not admit 5811.
        return QStringLiteral("((c.NUMERO NOT LIKE '5%' AND %1) OR (c.NUMERO LIKE '5%' AND %2))")
            .arg(autorisation(a), autorisation("VIRCO"));
    };
    QString condition;
    // Kinds named in none of these tests, such as 'MD' and 'AO', reach the last branch: LIAIM
    // alone in the current year, LIAIM or VIRCO by class otherwise.
    if (est({"RG"})) condition = fonction("'DEPRG'");
    else if (est({"RV", "RC", "RM", "AR", "AM"})) {
        // The year takes precedence over the structure: a structure of type 3 in the current year
        // gets LIAIR alone, without the class 5 accounts that VIRCO would add.
        if (ctx_.exerciceCourant) condition = autorisation("LIAIR");
        else if (ctx_.typeStructure == 3) condition = ouVirco("LIAIR");
        else condition = autorisation("LIAIR") + L(" AND NOT ") + fonction("'VIRFD'");
    } else if (est({"RX"})) condition = fonction("'PAR'");
    else if (est({"MX"})) condition = fonction("'CAP'");
    else if (est({"RE", "AE"})) condition = autorisation("CREAG");
    else condition = ctx_.exerciceCourant ? autorisation("LIAIM") : ouVirco("LIAIM");
    QStringList selection{numeroCourant};
    // These two kinds have a second candidate for the selection. Position in the list decides
    // between them, not their order here: with the current number at index 3 and the preferred one
    // at index 0, index 3 is selected.
    if (est({"RE", "AE"})) selection << prefere;
    return listeComptes(comptes(condition), {{L("e"), ctx_.etablissementId}}, selection);
}

// ---- re-imputation groups ----

bool TdmVisuEcritureAttente::ReimputationEstValidee(const GroupeReimputation& g) {
    return db::Exists(
        dm_.MyConnection(),
        L("SELECT 1 FROM (SELECT DATE_VALIDATION FROM OPERATIONS_BUDGETAIRES WHERE ETSNUM = :e AND ECRCOD IN ('MR','RR') "
          "AND SERVCODE = :s AND FRNCERT = :c AND COMPTE_PRISE_EN_CHARGE_ID <=> :n ORDER BY OPERATION_BUDGETAIRE_ID "
          "LIMIT 1) p WHERE p.DATE_VALIDATION IS NOT NULL"),
        {{L("e"), ctx_.etablissementId},
         {L("s"), g.servcode},
         {L("c"), g.frncert},
         {L("n"), g.nature ? db::Value(static_cast<long long>(*g.nature)) : db::Value()}});
}

// Moves the waiting lines of a group to another nature account; those already validated keep
// theirs. A nouveau of -1 stores NULL, and an empty ancien designates the lines that have no
// account, matched through <=>. The account is part of what identifies the group, so a later call
// for the same lines must give the new account as ancien.
void TdmVisuEcritureAttente::ModifierCompteReimputation(const QString& servcode, std::optional<std::int64_t> ancien,
                                                        std::int64_t nouveau, const QString& frncert) {
    db::Run(dm_.MyConnection(),
            L("UPDATE OPERATIONS_BUDGETAIRES SET COMPTE_PRISE_EN_CHARGE_ID = :nouveau WHERE ETSNUM = :e AND "
              "ECRCOD IN ('MR','RR') AND SERVCODE = :s AND FRNCERT = :c AND COMPTE_PRISE_EN_CHARGE_ID <=> :ancien "
              "AND DATE_VALIDATION IS NULL"),
            {{L("nouveau"), nouveau == -1 ? db::Value() : db::Value(static_cast<long long>(nouveau))},
             {L("e"), ctx_.etablissementId},
             {L("s"), servcode},
             {L("c"), frncert},
             {L("ancien"), ancien ? db::Value(static_cast<long long>(*ancien)) : db::Value()}});
}

}  // namespace qor::ledrin::budget_exchange
