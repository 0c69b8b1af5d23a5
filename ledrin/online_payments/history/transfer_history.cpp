/*
 * Builds the history of claims sent in transfers, as a paged list, as plain rows with a total, as
 * the detail of one claim and as a printable landscape report. The list and the rows share one
 * path: requete writes the SELECT and collects its bound values, OrdreTri gives the sort keys, and
 * the two callers add their own way of reading. The lookup methods fill the choices that feed a
 * selection, and their values must suit the comparison requete makes for it. Access is tested on
 * the claim's establishment, in every query, against the current user, and is open when the
 * context holds no user.
 */
#include "ledrin/online_payments/history/transfer_history.h"

#include "framework/main_data_module.h"
#include "framework/tools.h"
#include "framework/user.h"
#include "platform/db/db_error.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"
#include "platform/report/data_source.h"

namespace qor::ledrin::transfer_history {

namespace {

// Positions in criteres_, which the constructor fills in this same order. requete passes
// crTransfert to find conditions on the transfer number, so a criterion inserted or moved there
// without the matching change here would make it test the wrong one.
enum { crEtablissement = 0, crCompte, crTransfert, crReference, crResponsable, crEleve, crMontant, crRealise };

// Inner joins through TRANSFERTS_TP keep just the versions that were sent, and give one row for
// each pair of version and transfer. The account is a LEFT JOIN so that a version without one
// still shows. The aliases C, VC, TTP, TCG, E and CCG are used by the criteria, by acces() and by
// the queries built on this text, and the closing space lets them append a WHERE or a JOIN
// directly.
const QString kDepuis = QStringLiteral(
    "FROM CREANCES C JOIN VERSIONS_CREANCES VC ON VC.CREANCE_ID = C.CREANCE_ID JOIN TRANSFERTS_TP TTP ON "
    "TTP.VERSION_CREANCE_ID = VC.VERSION_CREANCE_ID JOIN TRANSFERTS_CG TCG ON TCG.TRANSFERT_CG_ID = TTP.TRANSFERT_CG_ID "
    "JOIN ETABLISSEMENTS E ON E.ETABLISSEMENT_ID = C.ETABLISSEMENT_ID LEFT JOIN COMPTES_CG CCG ON CCG.COMPTE_CG_ID = "
    "VC.COMPTE_CG_ID ");

// NULL gives a null string and other values lose their outer blanks, so callers can join or
// compare the text without testing the field first.
QString Texte(db::Query& q, int i) { return q.Fields(i).IsNull() ? QString() : q.Fields(i).AsString().trimmed(); }

}  // namespace

// The position of a label is what identifies the choice, so the order matters as much as the
// wording.
QStringList LibellesSelections() {
    return {QStringLiteral("Tout"),           QStringLiteral("Un établissement"), QStringLiteral("Un compte de liaison"),
            QStringLiteral("Un transfert"),   QStringLiteral("Une référence"),    QStringLiteral("Un responsable"),
            QStringLiteral("Un identifiant élève"), QStringLiteral("Créances soldées (O/N)"),
            QStringLiteral(" < sélection avancée > ")};
}

// The position in this list is the number OrdreTri receives: "Transfert" is 0 and takes its
// default branch, "Montant" is 4.
QStringList LibellesTris() {
    return {QStringLiteral("Transfert"), QStringLiteral("Créance"), QStringLiteral("Compte de liaison"),
            QStringLiteral("Référence"), QStringLiteral("Montant")};
}

// Takes the code already trimmed, as both callers pass it. A code that isn't listed gives an empty
// label instead of an error.
QString LibelleOrigine(const QString& code) {
    if (code == QLatin1String("1")) return QStringLiteral("ELEVE");
    if (code == QLatin1String("2")) return QStringLiteral("RECETTE");
    if (code == QLatin1String("3")) return QStringLiteral("REVERSEMENT");
    if (code == QLatin1String("4")) return QStringLiteral("RECETTE EXTERNE");
    if (code == QLatin1String("6")) return QStringLiteral("RECETTE MEMOIRE");
    return {};
}

// Turns a sort choice into column names of the SELECT in requete, so a key renamed there must be
// renamed here. The chosen column comes first and the others settle ties: with choice 3, rows of
// the same reference are sorted by transfer, then by claim number, then by establishment.
std::vector<db::OrderKey> OrdreTri(int tri) {
    std::vector<db::OrderKey> o;
    switch (tri) {
    case 1: o = {{QStringLiteral("NUMERO")}, {QStringLiteral("TRANSFERT")}, {QStringLiteral("ETABLISSEMENT_ID")}}; break;
    case 2:
        o = {{QStringLiteral("NUMEROCOMPTE")}, {QStringLiteral("TRANSFERT")}, {QStringLiteral("NUMERO")},
             {QStringLiteral("ETABLISSEMENT_ID")}};
        break;
    case 3:
        o = {{QStringLiteral("REFERENCE")}, {QStringLiteral("TRANSFERT")}, {QStringLiteral("NUMERO")},
             {QStringLiteral("ETABLISSEMENT_ID")}};
        break;
    case 4:
        o = {{QStringLiteral("MONTANT_TOTAL")}, {QStringLiteral("TRANSFERT")}, {QStringLiteral("NUMERO")},
             {QStringLiteral("ETABLISSEMENT_ID")}};
        break;
    default:
        // The default, also reached by an unknown number, puts the newest transfer first; true
        // marks a descending key. It sorts on the date column itself, since the TRANSFERT text
        // starts with the number and writes the day before the month.
        o = {{QStringLiteral("DATE_TRANSFERT"), true}, {QStringLiteral("NUM_TRANSFERT"), true},
             {QStringLiteral("ETABLISSEMENT_ID")}, {QStringLiteral("NUMERO")}};
    }
    // A row's key: the version and the transfer.
    o.push_back({QStringLiteral("VERSION_CREANCE_ID")});
    // With the version, this makes each row's sort key distinct, as a version can appear once per
    // transfer. Without both, rows that tie on the other keys would have no fixed order between
    // them.
    o.push_back({QStringLiteral("TRANSFERT_CG_ID")});
    return o;
}

// Declares the criteria of the advanced selection, each with its SQL expression, its type and, for
// the list kinds, the query that supplies its values. The expressions use the aliases of kDepuis,
// because the clause made from them is added to the query of requete. The local acces hides the
// method of that name and is different text: it begins with AND, is empty without a user and has
// its own parameter name.
TdmHistoCreancesTP::TdmHistoCreancesTP(TdmMain& dm, const SessionContext& ctx)
    : dm_(dm), ctx_(ctx), operateurs_(CreerOperateurs()) {
    // The value lists keep to the user's establishments too: the user's number is a bound parameter.
    const QString acces = ctx_.user ? QStringLiteral(" AND EXISTS (SELECT 1 FROM ACCEDE X WHERE X.ETABLISSEMENT_ID = "
                                                     "C.ETABLISSEMENT_ID AND X.UTILISATEUR_ID = :UTILISATEUR_ID)")
                                    : QString();
    // Must go with acces: without a user the text has no :UTILISATEUR_ID, so there is no value to
    // bind either.
    const db::NamedValues parametres =
        ctx_.user ? db::NamedValues{{QStringLiteral("UTILISATEUR_ID"), ctx_.user->UtilisateurId()}} : db::NamedValues{};
    // Shared by the reference, debtor and pupil lists. The EXISTS keeps values of sent versions
    // without joining the transfers, which would repeat a version for each of them. It already has
    // a WHERE, so acces can follow it with its AND.
    const QString envoyees = QStringLiteral("FROM CREANCES C JOIN VERSIONS_CREANCES VC ON VC.CREANCE_ID = C.CREANCE_ID "
                                            "WHERE EXISTS (SELECT 1 FROM TRANSFERTS_TP T WHERE T.VERSION_CREANCE_ID = "
                                            "VC.VERSION_CREANCE_ID)") +
                             acces;
    // Offers establishments that have claims and are marked TELEPAIEMENT, or that are attached
    // through SACD_SUPPORTS to a support so marked. The outer brackets around the OR are needed:
    // without them the access test added behind would bind to the second half alone.
    AjouterCritere(criteres_, QStringLiteral("Etablissement"), QStringLiteral("E.ETABLISSEMENT_ID"), tdTexte,
                   QStringLiteral("1,2"), tsListe,
                   QStringLiteral("SELECT DISTINCT E.ETABLISSEMENT_ID, E.PATRONYME FROM ETABLISSEMENTS E JOIN CREANCES C ON "
                                  "C.ETABLISSEMENT_ID = E.ETABLISSEMENT_ID WHERE (E.TELEPAIEMENT = 'O' OR EXISTS (SELECT 1 "
                                  "FROM SACD_SUPPORTS S JOIN ETABLISSEMENTS P ON P.ETABLISSEMENT_ID = S.SUPPORT_ID WHERE "
                                  "S.SACD_ID = E.ETABLISSEMENT_ID AND P.TELEPAIEMENT = 'O'))") +
                       acces + QStringLiteral(" ORDER BY 1"),
                   QStringLiteral("#0 - #1"), QString(), parametres);
    // WHERE 1 = 1 is there so that acces, which starts with AND or is empty, can be appended in
    // both cases. The join to CREANCES supplies the C alias that acces tests.
    AjouterCritere(criteres_, QStringLiteral("Compte de liaison"), QStringLiteral("CCG.NUMERO"), tdTexte,
                   QStringLiteral("1,2,3,4,5,6,7,10"), tsListe,
                   QStringLiteral("SELECT DISTINCT G.NUMERO, G.LIBELLE FROM COMPTES_CG G JOIN VERSIONS_CREANCES VC ON "
                                  "VC.COMPTE_CG_ID = G.COMPTE_CG_ID JOIN CREANCES C ON C.CREANCE_ID = VC.CREANCE_ID JOIN "
                                  "AUTORISE_COMPTE A ON A.COMPTE_REFERENCE_ID = G.COMPTE_REFERENCE_ID AND "
                                  "UPPER(A.AUTORISATION_ID) = 'TP' WHERE 1 = 1") +
                       acces + QStringLiteral(" ORDER BY 1"),
                   QStringLiteral("#0 - #1"), QString(), parametres);
    AjouterCritere(criteres_, QStringLiteral("Transfert"), QStringLiteral("TCG.NUMERO"), tdEntier,
                   QStringLiteral("1,2,3,4,5,6,7,10"), tsListe,
                   QStringLiteral("SELECT DISTINCT TCG.NUMERO, LEFT(DATE_FORMAT(TCG.DATE_TRANSFERT, '%d/%m/%Y'), 10) FROM "
                                  "TRANSFERTS_CG TCG JOIN TRANSFERTS_TP T ON T.TRANSFERT_CG_ID = TCG.TRANSFERT_CG_ID JOIN "
                                  "VERSIONS_CREANCES VC ON VC.VERSION_CREANCE_ID = T.VERSION_CREANCE_ID JOIN CREANCES C ON "
                                  "C.CREANCE_ID = VC.CREANCE_ID WHERE 1 = 1") +
                       acces + QStringLiteral(" ORDER BY 1"),
                   QStringLiteral("#0 - #1"), QString(), parametres);
    // The criterion compares the upper-case reference while the list shows it as stored. The
    // debtor and pupil criteria below work the same way.
    AjouterCritere(criteres_, QStringLiteral("Référence"), QStringLiteral("UPPER(VC.REFERENCE)"), tdTexte,
                   QStringLiteral("1,2,3,4,5,6,7,10"), tsListe,
                   QStringLiteral("SELECT DISTINCT VC.REFERENCE ") + envoyees + QStringLiteral(" ORDER BY 1"),
                   QStringLiteral("#0"), QString(), parametres);
    AjouterCritere(criteres_, QStringLiteral("Responsable"), QStringLiteral("UPPER(VC.DEBITEUR)"), tdTexte,
                   QStringLiteral("1,2,3,4,5,6,7,10"), tsListe,
                   QStringLiteral("SELECT DISTINCT VC.DEBITEUR ") + envoyees + QStringLiteral(" ORDER BY 1"),
                   QStringLiteral("#0"), QString(), parametres);
    AjouterCritere(criteres_, QStringLiteral("No élève"), QStringLiteral("UPPER(C.NUMERO_ELEVE)"), tdTexte,
                   QStringLiteral("1,2,3,4,5,6,7,10"), tsListe,
                   QStringLiteral("SELECT DISTINCT C.NUMERO_ELEVE ") + envoyees + QStringLiteral(" ORDER BY 1"),
                   QStringLiteral("#0"), QString(), parametres);
    // The two amounts are typed in, not picked, so they have no list query and no parameters.
    AjouterCritere(criteres_, QStringLiteral("Montant total"), QStringLiteral("VC.MONTANT_TOTAL"), tdMontant,
                   QStringLiteral("1,2,5,6,7"), tsMontant);
    AjouterCritere(criteres_, QStringLiteral("Montant réalisé"), QStringLiteral("C.MONTANT_REALISE"), tdMontant,
                   QStringLiteral("1,2,5,6,7"), tsMontant);
}

// Gives a condition that can stand first after WHERE or after an AND; its outer brackets keep the
// OR inside it. Callers must bind U, with the user's number or -1 when there is no user. With -1
// the first half is true and all establishments pass; with 42 the claim's establishment must have
// a row in ACCEDE for user 42.
QString TdmHistoCreancesTP::acces() const {
    return QStringLiteral("(:U < 0 OR EXISTS (SELECT 1 FROM ACCEDE X WHERE X.ETABLISSEMENT_ID = C.ETABLISSEMENT_ID AND "
                          "X.UTILISATEUR_ID = :U))");
}

// Returns the SELECT without an ORDER BY and leaves in v a value for each parameter the text
// names. The columns are read by position in Lignes and by name in the sort keys and display
// handlers, so a new one belongs at the end. ORIGINE appears twice: OuvrirListe shows the first as
// a label, and ORIGINE_I keeps the raw code.
QString TdmHistoCreancesTP::requete(const CriteresHistoTP& c, db::NamedValues& v) const {
    QString sql = QStringLiteral(
        "SELECT C.CREANCE_ID, C.NUMERO, C.ETABLISSEMENT_ID, C.ORIGINE, CCG.NUMERO AS NUMEROCOMPTE, VC.REFERENCE, "
        "VC.MONTANT_TOTAL, VC.MONTANT_TOTAL - C.MONTANT_REALISE AS RESTEAREALISE, VC.DEBITEUR, CONCAT(TCG.NUMERO, ' - ', "
        "COALESCE(DATE_FORMAT(TCG.DATE_TRANSFERT, '%d/%m/%Y %H:%i'), '')) AS TRANSFERT, C.NUMERO_ELEVE, VC.CONSTATATION, C.NATURE, "
        "C.TRIMESTRE_ID, VC.DATE_PAIEMENT, C.ANNEE_SCOLAIRE, C.ORIGINE AS ORIGINE_I, TCG.DATE_TRANSFERT, TCG.NUMERO AS "
        "NUM_TRANSFERT, VC.VERSION_CREANCE_ID, TCG.TRANSFERT_CG_ID ") +
                  kDepuis + QStringLiteral("WHERE ") + acces();
    // This assignment replaces whatever v held; the branches below add to it.
    v = {{QStringLiteral("U"), db::Value(static_cast<long long>(ctx_.user ? ctx_.user->UtilisateurId() : -1))}};
    // Each version once, with its latest transfer, unless the selection is on a transfer.
    const bool surTransfert =
        c.selection == stTransfert ||
        (c.selection == stAvancee && !ClauseSQLCritere(c.conditions, criteres_, operateurs_, crTransfert).isEmpty());
    // "Latest" means the highest TRANSFERT_CG_ID. A version sent in transfers 12 and 15 shows
    // once, with 15. If the user asks for transfer 12, this filter would drop the very row wanted,
    // so it is left out then, and also when the advanced conditions include one on the transfer.
    if (!surTransfert)
        sql += QStringLiteral(" AND TTP.TRANSFERT_CG_ID = (SELECT MAX(T2.TRANSFERT_CG_ID) FROM TRANSFERTS_TP T2 WHERE "
                              "T2.VERSION_CREANCE_ID = VC.VERSION_CREANCE_ID)");
    switch (c.selection) {
    case stEtablissement:
        sql += QStringLiteral(" AND C.ETABLISSEMENT_ID = :V");
        v.push_back({QStringLiteral("V"), c.valeur});
        break;
    case stCompteLiaison:
        // The account comes as its id in text, the form RechercherListeCptesLiaisonTP returns.
        // Text that isn't a number becomes 0.
        sql += QStringLiteral(" AND C.ETABLISSEMENT_ID = :ETAB AND VC.COMPTE_CG_ID = :V");
        v.push_back({QStringLiteral("ETAB"), c.etablissement});
        v.push_back({QStringLiteral("V"), db::Value(c.valeur.toLongLong())});
        break;
    case stTransfert:
        // A transfer number is searched for together with an establishment. Besides that
        // establishment's own claims, it takes those of an establishment tied to it in
        // SACD_SANS_PJ whose COMPTA_GENE is 'O'. :ETAB stands twice in the text but gets one entry
        // in v, since values are bound by name.
        sql += QStringLiteral(" AND (C.ETABLISSEMENT_ID = :ETAB OR EXISTS (SELECT 1 FROM SACD_SANS_PJ P JOIN ETABLISSEMENTS "
                              "A ON A.ETABLISSEMENT_ID = P.SACD_ID WHERE P.SACD_ID = C.ETABLISSEMENT_ID AND "
                              "P.ETABLISSEMENT_ID = :ETAB AND A.COMPTA_GENE = 'O')) AND TCG.NUMERO = :V");
        v.push_back({QStringLiteral("ETAB"), c.etablissement});
        v.push_back({QStringLiteral("V"), db::Value(c.valeur.toLongLong())});
        break;
    case stReference:
        sql += QStringLiteral(" AND VC.REFERENCE = :V");
        v.push_back({QStringLiteral("V"), c.valeur});
        break;
    case stResponsable:
        sql += QStringLiteral(" AND VC.DEBITEUR = :V");
        v.push_back({QStringLiteral("V"), c.valeur});
        break;
    case stEleve:
        sql += QStringLiteral(" AND C.NUMERO_ELEVE = :V");
        v.push_back({QStringLiteral("V"), c.valeur});
        break;
    case stSoldees:
        // Exactly "Oui" asks for settled claims; any other value, empty included, asks for the
        // unsettled ones. A claim of 50.00 with 50.00 realised has a difference of 0 and is
        // settled, while one with 60.00 realised gives -10.00 and falls among the unsettled, as
        // the test is <> 0 and not > 0.
        sql += c.valeur == QLatin1String("Oui") ? QStringLiteral(" AND VC.MONTANT_TOTAL - C.MONTANT_REALISE = 0")
                                                : QStringLiteral(" AND VC.MONTANT_TOTAL - C.MONTANT_REALISE <> 0");
        break;
    case stAvancee: {
        const QString clause = ClauseSQL(c.conditions, criteres_, operateurs_);
        if (!clause.isEmpty()) {
            // The brackets keep an OR between the user's conditions from undoing the access test
            // before them. An empty clause is skipped because "AND ()" is not valid SQL.
            sql += QStringLiteral(" AND (") + clause + QLatin1Char(')');
            // The conditions' values with their criteria's types, read off a statement of the same text.
            db::Query modele(nullptr, sql);
            // Must run after the clause has joined sql, because the parameters it fills are those
            // found in that text.
            LierParametresSelection(modele, c.conditions, criteres_, operateurs_);
            for (int i = 0; i < modele.ParamCount(); ++i) {
                db::Param& p = modele.Params(i);
                // U already has its value in v, and the model statement was never given one, so
                // copying it would add a second, unset entry.
                if (p.Name() != QLatin1String("U")) v.push_back({p.Name(), p.GetValue()});
            }
        }
        break;
    }
    default: break;
    }
    return sql;
}

// Creates the paged query on first use and reuses it afterwards. The object stays owned by this
// class, so a reference kept from an earlier call shows the new selection once this runs again.
db::PagedQuery& TdmHistoCreancesTP::OuvrirListe(const CriteresHistoTP& criteres) {
    if (!liste_) liste_ = std::make_unique<db::PagedQuery>(&dm_.MyConnection());
    db::PagedQuery& q = *liste_;
    q.Close();
    db::NamedValues v;
    // Closes before and binds after: the parameters looked up by name on the next line exist only
    // once the SQL text is set.
    q.SetSQL(requete(criteres, v), OrdreTri(criteres.tri));
    for (const auto& nv : v) q.ParamByName(nv.name).SetValue(nv.value);
    // The handlers change the text shown, not the value held. Sorting on MONTANT_TOTAL therefore
    // stays numeric, and a NULL amount shows as blank instead of zero.
    q.SetDisplayHandler(QStringLiteral("ORIGINE"), [](const db::Field& f) { return LibelleOrigine(f.AsString().trimmed()); });
    for (const char* m : {"MONTANT_TOTAL", "RESTEAREALISE"})
        q.SetDisplayHandler(QString::fromLatin1(m),
                            [](const db::Field& f) { return f.IsNull() ? QString() : MontantToStr(f.AsCurrency()); });
    // The snapshot is refreshed before reading so that the list reflects recent commits, but not
    // inside an open transaction, whose view of the data is left as it is.
    if (!dm_.InTransaction()) dm_.RafraichirInstantane();
    q.Open();
    return q;
}

// Reads the whole selection at once with the same SQL and sort as OuvrirListe, on a separate
// statement, so a list already open keeps its position. When total is given, it receives the sum
// of the row amounts, and zero rows give a zero sum.
std::vector<LigneHistoTP> TdmHistoCreancesTP::Lignes(const CriteresHistoTP& criteres, Currency* total) {
    db::NamedValues v;
    QString sql = requete(criteres, v) + QStringLiteral(" ORDER BY ");
    QStringList ordre;
    // Writes the keys as SQL. The default sort becomes "DATE_TRANSFERT DESC, NUM_TRANSFERT DESC,
    // ETABLISSEMENT_ID, NUMERO, VERSION_CREANCE_ID, TRANSFERT_CG_ID".
    for (const auto& k : OrdreTri(criteres.tri)) ordre << k.column + (k.descending ? QStringLiteral(" DESC") : QString());
    sql += ordre.join(QStringLiteral(", "));
    if (!dm_.InTransaction()) dm_.RafraichirInstantane();
    auto q = db::OpenStatement(dm_.MyConnection(), sql, v);
    std::vector<LigneHistoTP> r;
    Currency somme;
    for (; !q->Eof(); q->Next()) {
        LigneHistoTP l;
        // The positions follow the SELECT of requete. 14 and 16 to 18 are skipped: they are the
        // payment date, the second origin and the two columns kept for sorting.
        l.creanceId = q->Fields(0).AsLargeInt();
        l.numero = Texte(*q, 1);
        l.etablissement = Texte(*q, 2);
        l.origineCode = Texte(*q, 3);
        l.origine = LibelleOrigine(l.origineCode);
        l.numeroCompte = Texte(*q, 4);
        l.reference = Texte(*q, 5);
        l.montantTotal = q->Fields(6).AsCurrency();
        l.resteARealiser = q->Fields(7).AsCurrency();
        l.debiteur = Texte(*q, 8);
        l.transfert = Texte(*q, 9);
        l.numeroEleve = Texte(*q, 10);
        // 0 stands for a missing value here and in trimestre, and the report prints it as an empty
        // cell.
        l.constatation = q->Fields(11).IsNull() ? 0 : q->Fields(11).AsInteger();
        l.nature = Texte(*q, 12);
        l.trimestre = q->Fields(13).IsNull() ? 0 : q->Fields(13).AsInteger();
        l.anneeScolaire = Texte(*q, 15);
        l.versionId = q->Fields(19).AsLargeInt();
        l.transfertId = q->Fields(20).AsLargeInt();
        somme += l.montantTotal;
        r.push_back(l);
    }
    if (total) *total = somme;
    return r;
}

// Lists the establishments that own at least one sent claim, as the joins of kDepuis require. The
// id is the value to search on, followed by the "id - name" label.
std::vector<ElementRecherche> TdmHistoCreancesTP::RechercherListeEtabsTP() {
    auto q = db::OpenStatement(dm_.MyConnection(),
                               QStringLiteral("SELECT DISTINCT C.ETABLISSEMENT_ID, E.PATRONYME ") + kDepuis +
                                   QStringLiteral("WHERE ") + acces() + QStringLiteral(" ORDER BY 1"),
                               {{QStringLiteral("U"), db::Value(static_cast<long long>(ctx_.user ? ctx_.user->UtilisateurId() : -1))}});
    std::vector<ElementRecherche> r;
    for (; !q->Eof(); q->Next()) r.push_back({Texte(*q, 0), Texte(*q, 0) + QStringLiteral(" - ") + Texte(*q, 1)});
    return r;
}

// Lists the establishments that made the transfers, which may differ from those owning the claims.
// Hence the extra join: E in kDepuis is the claim's establishment, X the transfer's. Access is
// still tested on the claim.
std::vector<ElementRecherche> TdmHistoCreancesTP::RechercherListeEtabsTPTransfert() {
    auto q = db::OpenStatement(dm_.MyConnection(),
                               QStringLiteral("SELECT DISTINCT TCG.ETABLISSEMENT_ID, X.PATRONYME ") + kDepuis +
                                   QStringLiteral("JOIN ETABLISSEMENTS X ON X.ETABLISSEMENT_ID = TCG.ETABLISSEMENT_ID WHERE ") +
                                   acces() + QStringLiteral(" ORDER BY 1"),
                               {{QStringLiteral("U"), db::Value(static_cast<long long>(ctx_.user ? ctx_.user->UtilisateurId() : -1))}});
    std::vector<ElementRecherche> r;
    for (; !q->Eof(); q->Next()) r.push_back({Texte(*q, 0), Texte(*q, 0) + QStringLiteral(" - ") + Texte(*q, 1)});
    return r;
}

// Gives the account's id as value, as requete compares COMPTE_CG_ID, but sorts and labels by its
// number. IS NOT NULL is needed because the LEFT JOIN also yields versions without an account.
std::vector<ElementRecherche> TdmHistoCreancesTP::RechercherListeCptesLiaisonTP(const QString& etablissement) {
    auto q = db::OpenStatement(dm_.MyConnection(),
                               QStringLiteral("SELECT DISTINCT CCG.COMPTE_CG_ID, CCG.NUMERO, CCG.LIBELLE ") + kDepuis +
                                   QStringLiteral("WHERE C.ETABLISSEMENT_ID = :E AND CCG.COMPTE_CG_ID IS NOT NULL AND ") +
                                   acces() + QStringLiteral(" ORDER BY 2"),
                               {{QStringLiteral("E"), etablissement},
                                {QStringLiteral("U"), db::Value(static_cast<long long>(ctx_.user ? ctx_.user->UtilisateurId() : -1))}});
    std::vector<ElementRecherche> r;
    for (; !q->Eof(); q->Next())
        r.push_back({QString::number(q->Fields(0).AsLargeInt()), Texte(*q, 1) + QStringLiteral(" - ") + Texte(*q, 2)});
    return r;
}

// Filters on the transfer's establishment, so it takes an id from RechercherListeEtabsTPTransfert.
// The value is the transfer number, not its id, to match TCG.NUMERO in requete; the highest
// numbers come first.
std::vector<ElementRecherche> TdmHistoCreancesTP::RechercherListeTransfertsTP(const QString& etablissement) {
    auto q = db::OpenStatement(dm_.MyConnection(),
                               QStringLiteral("SELECT DISTINCT TCG.NUMERO, DATE_FORMAT(TCG.DATE_TRANSFERT, '%d/%m/%Y %H:%i') ") + kDepuis +
                                   QStringLiteral("WHERE TCG.ETABLISSEMENT_ID = :E AND ") + acces() +
                                   QStringLiteral(" ORDER BY 1 DESC"),
                               {{QStringLiteral("E"), etablissement},
                                {QStringLiteral("U"), db::Value(static_cast<long long>(ctx_.user ? ctx_.user->UtilisateurId() : -1))}});
    std::vector<ElementRecherche> r;
    for (; !q->Eof(); q->Next())
        r.push_back({QString::number(q->Fields(0).AsInteger()),
                     QString::number(q->Fields(0).AsInteger()) + QStringLiteral(" - ") + Texte(*q, 1)});
    return r;
}

// Serves three selections with one query. A column name can't be a bound parameter, so it is
// picked from fixed literals, and any selection other than debtor or pupil lists the references.
QStringList TdmHistoCreancesTP::RechercherListeReferences(int selection) {
    const QString colonne = selection == stResponsable ? QStringLiteral("VC.DEBITEUR")
                            : selection == stEleve     ? QStringLiteral("C.NUMERO_ELEVE")
                                                       : QStringLiteral("VC.REFERENCE");
    auto q = db::OpenStatement(dm_.MyConnection(),
                               QStringLiteral("SELECT DISTINCT ") + colonne + QLatin1Char(' ') + kDepuis +
                                   QStringLiteral("WHERE ") + colonne + QStringLiteral(" IS NOT NULL AND ") + acces() +
                                   QStringLiteral(" ORDER BY 1"),
                               {{QStringLiteral("U"), db::Value(static_cast<long long>(ctx_.user ? ctx_.user->UtilisateurId() : -1))}});
    QStringList r;
    for (; !q->Eof(); q->Next()) r << Texte(*q, 0);
    return r;
}

// Reads one claim with its version where ARCHIVE is 'N', sent or not, since no transfer is joined.
// An empty result means that the claim doesn't exist, has no such version or belongs to an
// establishment closed to the user; the caller can't tell these apart. A database error is logged
// and thrown on, so it is never mistaken for "not found".
std::optional<DetailCreanceTP> TdmHistoCreancesTP::RechercheCreanceTP(std::int64_t creanceId) {
    if (!dm_.InTransaction()) dm_.RafraichirInstantane();
    std::unique_ptr<db::Query> q;
    try {
    q = db::OpenStatement(
        dm_.MyConnection(),
        QStringLiteral("SELECT C.NUMERO, C.ANNEE_SCOLAIRE, C.TRIMESTRE_ID, C.ORIGINE, C.ETABLISSEMENT_ID, E.PATRONYME, "
                       "G.NUMERO, G.LIBELLE, VC.MONTANT_TOTAL, VC.REFERENCE, VC.DIVISION_ELEVE, C.NUMERO_ELEVE, C.NATURE, "
                       "VC.CONSTATATION, VC.MONTANT_TOTAL - C.MONTANT_REALISE, VC.DATE_PAIEMENT, VC.DEBITEUR, VC.ADRESSE_1, "
                       "VC.ADRESSE_2, VC.CODE_POSTAL, VC.VILLE, (G.COMPTE_CG_ID IS NOT NULL AND E.PRELEVEMENT = 'O' AND "
                       "EXISTS (SELECT 1 FROM FONCTION_COMPTE F WHERE F.COMPTE_REFERENCE_ID = G.COMPTE_REFERENCE_ID AND "
                       "F.FONCTION_ID = 'FRSCO') AND C.ORIGINE = '1' AND EXISTS (SELECT 1 FROM ELEVES EL JOIN DEBITEURS D ON "
                       "D.DEBITEUR_ID = EL.DEBITEUR_ID WHERE EL.ETABLISSEMENT_ID = C.ETAB_ELEVE AND EL.NUMERO = "
                       "C.NUMERO_ELEVE AND D.OK_POUR_PRELEVER = 'O' AND (D.DEBUT_PRELEV IS NULL OR D.DEBUT_PRELEV <= "
                       "C.DATE_CREANCE))) FROM CREANCES C JOIN VERSIONS_CREANCES VC ON "
                       "VC.CREANCE_ID = C.CREANCE_ID AND VC.ARCHIVE = 'N' JOIN ETABLISSEMENTS E ON E.ETABLISSEMENT_ID = "
                       "C.ETABLISSEMENT_ID LEFT JOIN COMPTES_CG G ON G.COMPTE_CG_ID = VC.COMPTE_CG_ID WHERE C.CREANCE_ID = :C "
                       "AND ") +
            acces(),
        {{QStringLiteral("C"), db::Value(static_cast<long long>(creanceId))},
         {QStringLiteral("U"), db::Value(static_cast<long long>(ctx_.user ? ctx_.user->UtilisateurId() : -1))}});
    } catch (const db::DbError&) {
        dm_.Log('W', QStringLiteral("LEDR : Echec à la lecture de la créance TP."),
                QStringLiteral("TdmCreancesTP.RechercheCreanceTP"));
        throw;
    }
    if (q->IsEmpty()) return std::nullopt;
    static const char* const origines[] = {"", "Elève", "Recette", "Reversement", "Recette externe", "Mémoire"};
    DetailCreanceTP d;
    d.creanceId = creanceId;
    d.numero = Texte(*q, 0);
    d.anneeScolaire = Texte(*q, 1);
    d.trimestre = q->Fields(2).IsNull() ? 0 : q->Fields(2).AsInteger();
    const int o = Texte(*q, 3).toInt();
    d.origine = o >= 1 && o <= 5 ? QString::fromUtf8(origines[o]) : QString();
    d.etablissement = Texte(*q, 4) + QStringLiteral(" - ") + Texte(*q, 5);
    // The account is a LEFT JOIN; without this test a claim with no account would show a lone " -
    // ".
    d.compte = q->Fields(6).IsNull() ? QString() : Texte(*q, 6) + QStringLiteral(" - ") + Texte(*q, 7);
    d.montantTotal = q->Fields(8).AsCurrency();
    d.reference = Texte(*q, 9);
    d.division = Texte(*q, 10);
    d.numeroEleve = Texte(*q, 11);
    d.nature = Texte(*q, 12);
    d.constatation = q->Fields(13).IsNull() ? 0 : q->Fields(13).AsInteger();
    d.resteARealiser = q->Fields(14).AsCurrency();
    // Stored as midnight of the payment day; with no date the field keeps its default value.
    if (!q->Fields(15).IsNull()) d.datePaiement = QDateTime(q->Fields(15).AsDate(), QTime(0, 0));
    d.debiteur = Texte(*q, 16);
    d.adresse1 = Texte(*q, 17);
    d.adresse2 = Texte(*q, 18);
    d.codePostal = Texte(*q, 19);
    d.ville = Texte(*q, 20);
    // The last column is the whole direct-debit test worked out by the server: the establishment
    // allows it, the account has the FRSCO function, the origin is '1' and the pupil's debtor has
    // agreed, with a start date that is absent or not after the claim's date. NULL counts as no.
    d.prelevement = !q->Fields(21).IsNull() && q->Fields(21).AsInteger() != 0;
    return d;
}

// Follows one claim through its transfers, newest first, with the id settling equal dates.
// Archived versions are included. What remains uses the amount realised as recorded with each
// transfer, not the claim's current one: for a total of 100.00, transfers recorded at 30.00 and
// then 80.00 show 70.00 and 20.00.
std::vector<TransfertVersionTP> TdmHistoCreancesTP::RechercherVersionsCreance(std::int64_t creanceId) {
    auto q = db::OpenStatement(dm_.MyConnection(),
                               QStringLiteral("SELECT TCG.NUMERO, TCG.DATE_TRANSFERT, VC.MONTANT_TOTAL, VC.MONTANT_TOTAL - "
                                              "TTP.REALISE_TOTAL, VC.CONSTATATION, VC.DATE_PAIEMENT, TTP.PRELEVEMENT, C.NATURE "
                                              "FROM CREANCES C JOIN VERSIONS_CREANCES VC ON VC.CREANCE_ID = C.CREANCE_ID JOIN "
                                              "TRANSFERTS_TP TTP ON TTP.VERSION_CREANCE_ID = VC.VERSION_CREANCE_ID JOIN "
                                              "TRANSFERTS_CG TCG ON TCG.TRANSFERT_CG_ID = TTP.TRANSFERT_CG_ID WHERE "
                                              "C.CREANCE_ID = :C AND ") +
                                   acces() + QStringLiteral(" ORDER BY TCG.DATE_TRANSFERT DESC, TCG.TRANSFERT_CG_ID DESC"),
                               {{QStringLiteral("C"), db::Value(static_cast<long long>(creanceId))},
                                {QStringLiteral("U"), db::Value(static_cast<long long>(ctx_.user ? ctx_.user->UtilisateurId() : -1))}});
    std::vector<TransfertVersionTP> r;
    for (; !q->Eof(); q->Next()) {
        TransfertVersionTP t;
        t.numero = q->Fields(0).AsInteger();
        t.date = q->Fields(1).IsNull() ? QDateTime() : q->Fields(1).AsDateTime();
        t.montant = q->Fields(2).AsCurrency();
        t.resteARealiser = q->Fields(3).AsCurrency();
        t.constatation = q->Fields(4).IsNull() ? 0 : q->Fields(4).AsInteger();
        t.datePaiement = q->Fields(5).IsNull() ? QDate() : q->Fields(5).AsDate();
        t.prelevement = Texte(*q, 6);
        t.nature = Texte(*q, 7);
        r.push_back(t);
    }
    return r;
}

// Words the conditions from the same criteria and operators that requete turns into SQL, so the
// text and the filter rest on one set of definitions.
QString TdmHistoCreancesTP::LibelleSelection(const ConditionList& conditions) const {
    return LibelleConditions(conditions, criteres_, operateurs_);
}

// Lays out rows already read, and prints the total it is given without adding them up again, so
// both should come from the same call to Lignes. In advanced mode sousTitre holds one condition
// per line; otherwise it is a single centred line, or nothing.
std::unique_ptr<report::Report> CreerEtatHistoCreancesTP(const TEntetePage& entete, const std::vector<LigneHistoTP>& lignes,
                                                         const QString& sousTitre, bool avancee, Currency total) {
    auto r = std::make_unique<report::Report>();
    r->setTitle(QStringLiteral("Aperçu avant impression de l'historique des transferts de créances"));
    r->setDocumentName(QStringLiteral("Historique transferts créances"));
    r->pageSetup().orientation = report::Orientation::Landscape;
    r->pageSetup().margins = QMarginsF(6.35, 6.35, 6.35, 6.35);
    QFont police = r->defaultFont();
    police.setPointSizeF(7);
    r->setDefaultFont(police);
    // Three lists run in parallel: these field names, the values in addRow and the cols table. A
    // column added, removed or moved in one must be changed in the others, since the detail loop
    // indexes cols with the positions of champs.
    const QStringList champs{QStringLiteral("TRANSFERT"),      QStringLiteral("NUMERO"),   QStringLiteral("ETABLISSEMENT_ID"),
                             QStringLiteral("ORIGINE_I"),      QStringLiteral("NUMEROCOMPTE"), QStringLiteral("REFERENCE"),
                             QStringLiteral("MONTANT_TOTAL"),  QStringLiteral("RESTEAREALISE"), QStringLiteral("DEBITEUR"),
                             QStringLiteral("NATURE"),         QStringLiteral("NUMERO_ELEVE"), QStringLiteral("ANNEE_SCOLAIRE"),
                             QStringLiteral("TRIMESTRE_ID"),   QStringLiteral("CONSTATATION")};
    auto source = std::make_unique<report::TableDataSource>(champs);
    for (const auto& l : lignes)
        source->addRow({l.transfert, l.numero, l.etablissement, l.origineCode, l.numeroCompte, l.reference,
                        MontantToStr(l.montantTotal), MontantToStr(l.resteARealiser), l.debiteur, l.nature, l.numeroEleve,
                        l.anneeScolaire, l.trimestre ? QString::number(l.trimestre) : QString(),
                        l.constatation ? QString::number(l.constatation) : QString()});
    r->setDataSource(std::move(source));
    constexpr double ligne = 5;
    report::Band& tete = r->addBand(report::BandKind::PageHeader);
    tete.addText(QStringLiteral("Académie de ") + entete.academie, QRectF(0, 0, 120, 4));
    tete.addText(QStringLiteral("Exercice ") + QString::number(entete.exercice), QRectF(0, 5, 120, 4));
    tete.addText(QStringLiteral("ETABLISSEMENT : ") + entete.Etablissement(), QRectF(100, 0, 130, 4));
    tete.addComputed([](const report::RenderContext& c) -> report::ComputedValue {
        return QStringLiteral("Page ") + QString::number(c.pageNumber());
    }, QRectF(244, 0, 40, 4)).setAlignment(Qt::AlignRight);
    tete.addText(QStringLiteral("Edité le : ") + entete.DateTravailTexte(), QRectF(224, 5, 60, 4)).setAlignment(Qt::AlignRight);
    auto& titre = tete.addText(QStringLiteral("HISTORIQUE DES TRANSFERTS DE CREANCES"), QRectF(0, 11, 284, 7));
    titre.setBold(true);
    titre.setPointSize(12);
    titre.setAlignment(Qt::AlignHCenter);
    // From here y follows the height of the selection text, so the column titles and the band's
    // height move down with it. Three advanced conditions give 19 + 12 + 2 = 33 and a band of 41;
    // a plain subtitle gives 25 and 33, and none gives 21 and 29.
    double y = 19;
    if (avancee) {
        tete.addText(QStringLiteral("Sélection avancée :"), QRectF(0, y, 40, 4)).setBold(true);
        const QStringList conditions = sousTitre.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (const QString& c : conditions) {
            tete.addText(c, QRectF(40, y, 244, 4));
            y += 4;
        }
        // The label takes up a line even when there are no conditions beside it.
        if (conditions.isEmpty()) y += 4;
    } else if (!sousTitre.isEmpty()) {
        tete.addText(sousTitre, QRectF(0, y, 284, 4)).setAlignment(Qt::AlignHCenter);
        y += 4;
    }
    y += 2;
    struct Colonne {
        const char* titre;
        double x, w;
    };
    // Each x is the previous x plus its width, and the last column ends at 272 + 12 = 284, the
    // width of the centred title. Widening one means shifting those after it and taking the space
    // from another.
    const Colonne cols[] = {{"Transfert", 0, 24},         {"Numéro de creance", 24, 24}, {"Etablissement", 48, 17},
                            {"Orig.", 65, 8},             {"Compte de liaison", 73, 18}, {"Référence", 91, 40},
                            {"Montant global de la créance", 131, 22}, {"Reste à réaliser", 153, 20},
                            {"Responsable", 173, 38},     {"Nature", 211, 25},           {"Identif. élève", 236, 16},
                            {"Année Scol", 252, 12},      {"Trim.", 264, 8},             {"N° Const", 272, 12}};
    for (const Colonne& c : cols) {
        auto& t = tete.addText(QString::fromUtf8(c.titre), QRectF(c.x, y, c.w, 8));
        t.setBold(true);
        t.setWordWrap(true);
        t.setFrame(report::Frame::all());
    }
    tete.setHeight(y + 8);
    report::Band& detail = r->addBand(report::BandKind::Detail);
    for (int i = 0; i < static_cast<int>(champs.size()); ++i) {
        const Colonne& c = cols[i];
        // Half a unit is left free on each side so that neighbouring texts don't touch.
        auto& f = detail.addField(champs[i], QRectF(c.x + 0.5, 0, c.w - 1, ligne));
        // Positions 6 and 7 are the two amounts.
        if (i == 6 || i == 7) f.setAlignment(Qt::AlignRight);
    }
    detail.setHeight(ligne);
    report::Band& resume = r->addBand(report::BandKind::Summary);
    resume.addText(QStringLiteral("Total :"), QRectF(91, 1, 40, ligne)).setBold(true);
    // Uses the x and width of the total amount column, so the sum lines up under the figures it
    // adds.
    resume.addText(MontantToStr(total), QRectF(131, 1, 22, ligne)).setAlignment(Qt::AlignRight);
    resume.setHeight(ligne + 2);
    return r;
}

}  // namespace qor::ledrin::transfer_history
