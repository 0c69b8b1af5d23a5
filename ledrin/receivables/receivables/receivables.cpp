// Receivables and their versions. Every value reaches the server bound; every operation that writes
// runs under the guard.
#include "ledrin/receivables/receivables/receivables.h"

#include <algorithm>

#include "framework/amount_decimals.h"
#include "framework/extraction_writer.h"
#include "framework/main_data_module.h"
#include "framework/message_catalogue.h"
#include "framework/tools.h"
#include "framework/transaction_guard.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"
#include "platform/dbf/dbf_table.h"

namespace qor::ledrin::receivables {

namespace {

// The literals in this file hold accented French text in UTF-8, so they are decoded as such; read
// as Latin-1, an "é" would come out as two characters.
QString L(const char* s) { return QString::fromUtf8(s); }

// Ids use 0 for "none" in memory and NULL in the base. This is the way back of the conversions in
// RechercheVersionCreance: a NULL account is read as 0 and written again as NULL, never as a
// reference to an account 0.
db::Value idOuNul(std::int64_t id) { return id > 0 ? db::Value(static_cast<long long>(id)) : db::Value(); }
// Blank text is stored as NULL and other text without its outer spaces: "  " gives NULL, " A12 "
// gives "A12". Queries such as the value lists of DefinirCriteres count on this when they test IS
// NOT NULL to skip empty entries.
db::Value texteOuNul(const QString& t) { return t.trimmed().isEmpty() ? db::Value() : db::Value(t.trimmed()); }
// A default QDate is invalid and stands for "no date", so it becomes NULL.
db::Value dateOuNul(QDate d) { return d.isValid() ? db::Value(d) : db::Value(); }

// Outstanding: collected differs from due, or a receipt line not yet posted.
const char* const kEnCours =
    "(C.MONTANT_REALISE <> V.MONTANT_TOTAL OR EXISTS (SELECT 1 FROM LIGNES_ENCAISSEMENTS LE "
    "WHERE LE.CREANCE_ID = C.CREANCE_ID AND LE.VERSION_CREANCE_ID IS NULL))";

// The columns that RechercheVersionCreance loads. A new version is a copy of the old one made
// through TVersionCreance, so a column added to the table has to be added here, in that method's
// setters and in InsertVersionCreance; left out of one of them, its value would be lost at the
// next modification or cancellation.
const char* const kColonnesVersion =
    "VERSION_CREANCE_ID, CREANCE_ID, COMPTE_CG_ID, ANNULEE, ARCHIVE, MONTANT_TOTAL, REFERENCE, DIVISION_ELEVE, "
    "DELAI, DEBITEUR, ADRESSE_1, ADRESSE_2, CODE_POSTAL, VILLE, RECETTE_EXT_RECEPT_ID, MEMOIRE_RECEPT_ID, "
    "CONSTATATION, NO_VERSION, DATE_PAIEMENT, DATE_VERSION, RECEPTION_ID, COMMENTAIRE";

// Compares as the values are written, without outer spaces, so that "A12" against " A12 " is no
// change and ModifierCreance writes no version for it. A null and an empty QString compare equal
// too, so a NULL column matches a field left empty.
bool memeTexte(const QString& a, const QString& b) { return a.trimmed() == b.trimmed(); }

// A pupil receivable paid by direct debit, on a row of the print query.
bool prelevee(db::Query& q) {
    // OK_POUR_PRELEVER is here the query's CONCAT of the debtor's flag and the account's 'FRSCO'
    // function, not the bare column. CONCAT is NULL as soon as one part is missing, so a leading
    // 'O' proves both: "O-FRSCO" passes, "N-FRSCO" does not, and neither does a willing debtor
    // whose receivable is on another kind of account.
    return q.FieldByName(QStringLiteral("ORIGINE")).AsString() == QLatin1String("1") &&
           q.FieldByName(QStringLiteral("OK_POUR_PRELEVER")).AsString().startsWith(QLatin1Char('O'));
}

}  // namespace

// Thrown when what the user loaded is no longer what the base holds: by nouvelleVersion,
// ModifierCreance, AnnulerCreance and ChangerCompteEnAttente. The text is taken straight from the
// catalogue because no data module is at hand here to ask for it.
EVersionPerimee::EVersionPerimee() : EQorError(QString::fromUtf8(CatalogueMessages[228].text)) {}

TdmCreances::TdmCreances(TdmMain& dm, const SessionContext& ctx)
    : qrGrilleVisu(&dm.MyConnection()), dm_(dm), ctx_(ctx) {
    // The handlers set here change only what the grid shows; the fields keep their stored values,
    // which is what the rest of the class reads. They belong to the query object and so outlive
    // each change of its SQL in CreancesGrilleVisu.
    qrGrilleVisu.SetDisplayHandler(QStringLiteral("ORIGINE"),
                                   [](const db::Field& f) { return LibelleOrigineGrille(f.AsString()); });
    qrGrilleVisu.SetDisplayHandler(QStringLiteral("MONTANT_TOTAL"),
                                   [](const db::Field& f) { return MontantToStr(f.AsCurrency()); });
    // The whole value is compared, so "N-FRSCO" and a NULL both show as an empty cell rather than
    // as "Non".
    qrGrilleVisu.SetDisplayHandler(QStringLiteral("OK_POUR_PRELEVER"), [](const db::Field& f) {
        return f.AsString() == QLatin1String("O-FRSCO") ? QStringLiteral("Oui") : QString();
    });
    // The remaining amount: due minus collected, on the row the field belongs to.
    qrGrilleVisu.SetDisplayHandler(QStringLiteral("MONTANT_REALISE"), [this](const db::Field& f) {
        // The column called MONTANT_REALISE therefore shows the remainder while its field still
        // holds the amount collected: due 100, collected 30, the cell shows 70. A receivable
        // collected beyond its amount shows a negative figure. The lambda holds `this`, so the
        // query must not outlive this object.
        return MontantToStr(qrGrilleVisu.FieldByName(QStringLiteral("MONTANT_TOTAL")).AsCurrency() - f.AsCurrency());
    });
}

// ---- the list ----

QString TdmCreances::conditionsListe(const FiltreListe& f, std::vector<std::pair<QString, db::Value>>& valeurs) const {
    // Builds the FROM and WHERE shared by the grid and the printed list, which keeps both on the
    // same rows. The values go to `valeurs` by name, to be bound by the caller once the text is
    // set. Cancelled, archived and zero-amount versions drop out through the inner join; the
    // account, pupil and debtor are left joins, so a receivable without them is still listed. The
    // criteria of DefinirCriteres name the aliases C, V, P, G, FR and D: renaming one here breaks
    // them. The text must end inside the WHERE, since callers and the lines below append " AND
    // ...".
    QString sql = QStringLiteral(
        " FROM CREANCES C JOIN ETABLISSEMENTS E ON E.ETABLISSEMENT_ID = C.ETABLISSEMENT_ID AND E.COMPTA_GENE = 'O' "
        "JOIN VERSIONS_CREANCES V ON V.CREANCE_ID = C.CREANCE_ID AND V.ARCHIVE = 'N' AND V.ANNULEE = 'N' "
        "AND V.MONTANT_TOTAL <> 0 "
        "JOIN PARAMETRES P ON P.PAR_TYPE = 'ORIGINE' AND P.PAR_CODE = C.ORIGINE "
        "LEFT JOIN COMPTES_CG G ON G.COMPTE_CG_ID = V.COMPTE_CG_ID "
        "LEFT JOIN FONCTION_COMPTE FR ON FR.COMPTE_REFERENCE_ID = G.COMPTE_REFERENCE_ID AND FR.FONCTION_ID = 'FRSCO' "
        "LEFT JOIN ELEVES EL ON EL.ETABLISSEMENT_ID = C.ETABLISSEMENT_ID AND EL.NUMERO = C.NUMERO_ELEVE "
        "LEFT JOIN DEBITEURS D ON D.DEBITEUR_ID = EL.DEBITEUR_ID "
        "AND (D.DEBUT_PRELEV IS NULL OR D.DEBUT_PRELEV <= C.DATE_CREANCE) WHERE C.EN_ATTENTE = 'N'");
    // With settled receivables left out, one of 100 with 100 collected disappears, unless a
    // receipt line on it is not yet posted. The outer parentheses in kEnCours matter: without them
    // its OR would escape the AND and undo the other conditions.
    if (!f.soldees) sql += QStringLiteral(" AND ") + QLatin1String(kEnCours);
    if (!f.origine.isEmpty()) {
        sql += QStringLiteral(" AND C.ORIGINE = :origine");
        valeurs.emplace_back(QStringLiteral("origine"), f.origine);
    }
    if (!f.etablissementId.isEmpty()) {
        sql += QStringLiteral(" AND C.ETABLISSEMENT_ID = :etab");
        valeurs.emplace_back(QStringLiteral("etab"), f.etablissementId);
    }
    if (f.compteId > 0) {
        sql += QStringLiteral(" AND V.COMPTE_CG_ID = :compte");
        valeurs.emplace_back(QStringLiteral("compte"), static_cast<long long>(f.compteId));
    }
    if (!f.debiteur.isEmpty()) {
        sql += QStringLiteral(" AND V.DEBITEUR = :debiteur");
        valeurs.emplace_back(QStringLiteral("debiteur"), f.debiteur);
    }
    // An empty list means no restriction, not "no establishment"; a caller whose user has access
    // to nothing must not come here with an empty list expecting no rows. Two establishments give
    // "IN (:u0, :u1)", with the values bound under u0 and u1.
    if (!f.etablissementsUtilisateur.isEmpty()) {
        QStringList marques;
        for (int i = 0; i < f.etablissementsUtilisateur.size(); ++i) {
            marques << QStringLiteral(":u%1").arg(i);
            valeurs.emplace_back(QStringLiteral("u%1").arg(i), f.etablissementsUtilisateur.at(i));
        }
        sql += QStringLiteral(" AND C.ETABLISSEMENT_ID IN (") + marques.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    if (!f.conditions.empty()) {
        // The clause's text comes from the criteria and operators only; its values are read back off
        // a statement of the same text, typed as their criteria say.
        const QString clause = ClauseSQL(f.conditions, criteres_, operateurs_);
        // This query has no connection and is never opened: it serves only to parse the clause and
        // to hold its typed parameters, which are then copied by name. Those names share one list
        // with origine, etab, compte, debiteur and u0, u1... above, so they must stay distinct
        // from them.
        db::Query modele(nullptr, clause);
        LierParametresSelection(modele, f.conditions, criteres_, operateurs_);
        for (int i = 0; i < modele.ParamCount(); ++i) valeurs.emplace_back(modele.Params(i).Name(), modele.Params(i).GetValue());
        sql += QStringLiteral(" AND ") + clause;
    }
    return sql;
}

// Rebuilds the selection criteria offered on the list for a user's establishments. Their columns
// and conditions end up in the WHERE of conditionsListe, while their value lists are queries of
// their own that carry the establishment restriction in their text.
void TdmCreances::DefinirCriteres(const QStringList& etablissementsUtilisateur) {
    // The value lists are run as they are: the establishments appear as quoted codes, each checked to
    // be letters and digits only.
    QStringList codes;
    // A code with another character is dropped, not escaped. isLetterOrNumber also accepts
    // accented and non-Latin letters, hence the second test on the code point. "0750002B" becomes
    // "'0750002B'"; an empty code or one with a quote adds nothing.
    for (const QString& e : etablissementsUtilisateur) {
        const QString t = e.trimmed();
        bool sur = !t.isEmpty();
        for (QChar ch : t) sur = sur && ch.isLetterOrNumber() && ch.unicode() < 128;
        if (sur) codes << QLatin1Char('\'') + t + QLatin1Char('\'');
    }
    // Taken from the list received, not from the codes kept. If every code was dropped, the user
    // is still restricted and the condition becomes IN (NULL), which matches no row; testing
    // `codes` instead would lift the restriction and show every establishment.
    const bool restreint = !etablissementsUtilisateur.isEmpty();
    const auto dans = [&](const QString& colonne) {
        if (!restreint) return QString();
        return QStringLiteral(" AND ") + colonne + QStringLiteral(" IN (") +
               (codes.isEmpty() ? QStringLiteral("NULL") : codes.join(QStringLiteral(", "))) + QLatin1Char(')');
    };
    // The live versions of the receivables the list may show.
    const QString vivantes = QStringLiteral(
                                 " FROM CREANCES C JOIN VERSIONS_CREANCES V ON V.CREANCE_ID = C.CREANCE_ID AND V.ARCHIVE = 'N' "
                                 "AND V.ANNULEE = 'N' WHERE C.EN_ATTENTE = 'N'") +
                             dans(QStringLiteral("C.ETABLISSEMENT_ID"));
    // The column name is pasted into the text, so it must come from a literal in this method,
    // written with the alias C or V that `vivantes` defines. ORDER BY 1 sorts on the single column
    // selected.
    const auto distincts = [&](const char* colonne) {
        const QString c = QString::fromLatin1(colonne);
        return QStringLiteral("SELECT DISTINCT ") + c + vivantes + QStringLiteral(" AND ") + c +
               QStringLiteral(" IS NOT NULL ORDER BY 1");
    };
    CritereList& c = criteres_;
    // Starting from an empty list lets the method be called again, for instance with other
    // establishments, without doubling the criteria.
    c.clear();
    const QString texte = QStringLiteral("1,2,3,4,5,6,7,10"), nombre = QStringLiteral("1,2,5,6,7");
    // The agency's own establishment, the one whose id equals its AGENCE_ID, sorts first, then the
    // others by code. In these criteria a value list with two columns goes with the format "#0 -
    // #1" and one with a single column with "#0"; change the two together.
    AjouterCritere(c, QStringLiteral("Etablissement"), QStringLiteral("C.ETABLISSEMENT_ID"), tdTexte, QStringLiteral("1,2"),
                   tsListe,
                   QStringLiteral("SELECT E.ETABLISSEMENT_ID, E.PATRONYME FROM ETABLISSEMENTS E WHERE EXISTS (SELECT 1 "
                                  "FROM CREANCES C WHERE C.ETABLISSEMENT_ID = E.ETABLISSEMENT_ID)") +
                       dans(QStringLiteral("E.ETABLISSEMENT_ID")) +
                       QStringLiteral(" ORDER BY CASE WHEN E.ETABLISSEMENT_ID = E.AGENCE_ID THEN 0 ELSE 1 END, "
                                      "E.ETABLISSEMENT_ID"),
                   QStringLiteral("#0 - #1"));
    AjouterCritere(c, QStringLiteral("Numéro"), QStringLiteral("C.NUMERO"), tdTexte, texte, tsListe,
                   QStringLiteral("SELECT C.NUMERO, V.REFERENCE") + vivantes + QStringLiteral(" ORDER BY C.NUMERO"),
                   QStringLiteral("#0 - #1"));
    // The condition bears on the origin's label in PARAMETRES, not on the code held by the
    // receivable. It works only because conditionsListe joins PARAMETRES as P on the origin.
    AjouterCritere(c, QStringLiteral("Origine"), QStringLiteral("P.PAR_VALEUR"), tdTexte, QStringLiteral("1,2"), tsListe,
                   QStringLiteral("SELECT PAR_VALEUR FROM PARAMETRES WHERE PAR_TYPE = 'ORIGINE' ORDER BY PAR_CODE"),
                   QStringLiteral("#0"));
    AjouterCritere(c, QStringLiteral("Référence"), QStringLiteral("V.REFERENCE"), tdTexte, texte, tsListe,
                   distincts("V.REFERENCE"), QStringLiteral("#0"));
    // An account number can exist in several establishments under different labels. Grouping by
    // number gives one line for each number: with a single label that label is shown, with two or
    // more '<divers libelles>' replaces it.
    AjouterCritere(c, QStringLiteral("Compte de liaison"), QStringLiteral("G.NUMERO"), tdTexte, texte, tsListe,
                   QStringLiteral("SELECT G.NUMERO, CASE WHEN COUNT(DISTINCT G.LIBELLE) > 1 THEN '<divers libelles>' "
                                  "ELSE MIN(G.LIBELLE) END FROM COMPTES_CG G WHERE G.COMPTE_CG_ID IN (SELECT V.COMPTE_CG_ID") +
                       vivantes + QStringLiteral(") GROUP BY G.NUMERO ORDER BY G.NUMERO"),
                   QStringLiteral("#0 - #1"));
    AjouterCritere(c, QStringLiteral("Débiteur"), QStringLiteral("V.DEBITEUR"), tdTexte, texte, tsListe,
                   distincts("V.DEBITEUR"), QStringLiteral("#0"));
    AjouterCritere(c, QStringLiteral("Montant constaté"), QStringLiteral("V.MONTANT_TOTAL"), tdMontant, nombre, tsMontant);
    AjouterCritere(c, QStringLiteral("Montant réalisé"), QStringLiteral("C.MONTANT_REALISE"), tdMontant, nombre, tsMontant);
    // No column here, but a ready-made condition on the aliases D and FR. COALESCE turns a missing
    // debtor into 'N' and IS NOT NULL cannot itself be NULL, so the expression is always true or
    // false; with a NULL in it, neither the condition nor its opposite would select the row.
    AjouterCritere(c, QStringLiteral("Prélèvement"), QString(), tdOuiNon, QStringLiteral("8,9"), tsAucune, QString(), QString(),
                   QStringLiteral("COALESCE(D.OK_POUR_PRELEVER, 'N') = 'O' AND FR.FONCTION_ID IS NOT NULL"));
    AjouterCritere(c, QStringLiteral("Date de la créance"), QStringLiteral("C.DATE_CREANCE"), tdDate, nombre, tsDate);
    AjouterCritere(c, QStringLiteral("Commentaire"), QStringLiteral("V.COMMENTAIRE"), tdTexte, texte, tsListe,
                   distincts("V.COMMENTAIRE"), QStringLiteral("#0"));
}

std::vector<QString> TdmCreances::ordreListe(int tri) {
    // The names are result columns, not table columns, because they sort both the grid query and
    // the outer select of ImpressionCreances: each must exist under that name in the two selects.
    // Sort 2 gives ETABLISSEMENT_ID, REFERENCE, NUMERO, CREANCE_ID; a number not listed falls back
    // to the receivable's number.
    std::vector<QString> ordre{QStringLiteral("ETABLISSEMENT_ID")};
    auto k = [&](std::initializer_list<const char*> l) {
        for (const char* c : l) ordre.push_back(QString::fromLatin1(c));
    };
    switch (tri) {
        case 1: k({"NUMERO_COMPTE", "ORIGINE", "REFERENCE", "NUMERO"}); break;
        case 2: k({"REFERENCE", "NUMERO"}); break;
        case 3: k({"ORIGINE", "NUMERO_COMPTE", "REFERENCE", "NUMERO"}); break;
        case 4: k({"DEBITEUR", "REFERENCE", "NUMERO"}); break;
        default: k({"NUMERO"});
    }
    // The unique id comes last so that equal rows keep one fixed order from one opening to the
    // next.
    ordre.push_back(QStringLiteral("CREANCE_ID"));
    return ordre;
}

void TdmCreances::CreancesGrilleVisu(const FiltreListe& f) {
    // Closes the grid, rebuilds its text for the filter and reopens it. On failure the list stays
    // closed, the reason is logged by echec and the exception goes on to the caller; filtre_ has
    // by then already taken the new filter.
    try {
        filtre_ = f;
        qrGrilleVisu.Close();
        std::vector<std::pair<QString, db::Value>> valeurs;
        const QString sql = QStringLiteral(
                                "SELECT C.CREANCE_ID, C.NUMERO, C.ETABLISSEMENT_ID, C.ORIGINE, G.NUMERO AS NUMERO_COMPTE, "
                                "V.REFERENCE, V.MONTANT_TOTAL, C.MONTANT_REALISE, V.DEBITEUR, V.VERSION_CREANCE_ID, "
                                "CONCAT(D.OK_POUR_PRELEVER, '-', FR.FONCTION_ID) AS OK_POUR_PRELEVER, V.COMPTE_CG_ID") +
                            conditionsListe(f, valeurs);
        std::vector<db::OrderKey> ordre;
        for (const QString& c : ordreListe(f.tri)) ordre.push_back({c, false});
        qrGrilleVisu.SetSQL(sql, ordre);
        // The parameters exist only once SetSQL has parsed the text, so binding has to come after
        // it and before Open.
        for (const auto& [nom, valeur] : valeurs) qrGrilleVisu.ParamByName(nom).SetValue(valeur);
        qrGrilleVisu.Open();
    } catch (const std::exception& e) {
        echec(L("LEDR : Echec à la lecture des créances."), "CreancesGrilleVisu", e);
    }
}

bool TdmCreances::ImpressionCreances(const FiltreListe& f, int trimestre) {
    // Opens the detailed result that the report and both extractions read, and tells whether it
    // has rows. The result stays open in qrImpression: this must have succeeded before
    // ExtractionExecute or ExtractionDbfExecute is called. Wrapping the select as L gives the sort
    // names a single meaning, since NUMERO or DEBITEUR would otherwise also name columns of the
    // joined tables.
    try {
        std::vector<std::pair<QString, db::Value>> valeurs;
        // RESTE can be negative and RESTE_EDITION cannot: due 100, collected 120 gives -20 and 0.
        // In the subquery for the latest reminder, D is EDITIONS_CONTENTIEUX and hides the debtor
        // D of conditionsListe; outside it D is the debtor again. The COALESCE keeps the
        // reminder's label when its date is missing, as CONCAT with a NULL would lose both.
        QString sql = QStringLiteral(
                          "SELECT * FROM (SELECT C.CREANCE_ID, C.NUMERO, C.ETABLISSEMENT_ID, E.PATRONYME, C.ORIGINE, "
                          "C.TRIMESTRE_ID, C.ORDRE_RECOUVREMENT_ID, G.NUMERO AS NUMERO_COMPTE, G.LIBELLE AS LIBELLE_COMPTE, "
                          "V.REFERENCE, V.MONTANT_TOTAL, C.MONTANT_REALISE, V.MONTANT_TOTAL - C.MONTANT_REALISE AS RESTE, "
                          // What the report prints as left: nothing once the amount is wholly collected.
                          "GREATEST(V.MONTANT_TOTAL - C.MONTANT_REALISE, 0) AS RESTE_EDITION, "
                          "DATE_FORMAT(V.DELAI, '%d/%m/%Y') AS DELAI_EDITION, "
                          "V.DELAI, V.DEBITEUR, C.DATE_CREANCE, C.NATURE, V.COMMENTAIRE, V.VERSION_CREANCE_ID, "
                          "CONCAT(D.OK_POUR_PRELEVER, '-', FR.FONCTION_ID) AS OK_POUR_PRELEVER, "
                          "(SELECT CONCAT(T.LIBELLE, COALESCE(CONCAT(' ', DATE_FORMAT(D.DATE_EDITION, '%d/%m/%Y')), '')) "
                          "FROM EDITIONS_CONTENTIEUX D JOIN ETAPES_CONTENTIEUX T ON T.ETAPE_CONTENTIEUX_ID = "
                          "D.ETAPE_CONTENTIEUX_ID WHERE D.CREANCE_ID = C.CREANCE_ID ORDER BY D.DATE_EDITION DESC, "
                          "D.EDITION_CONTENTIEUX_ID DESC LIMIT 1) AS LIBELLE_RELANCE") +
                      conditionsListe(f, valeurs);
        // Zero or less means all quarters. The condition has to be added before the parenthesis
        // that closes L, because the alias C does not exist outside it.
        if (trimestre > 0) {
            sql += QStringLiteral(" AND C.TRIMESTRE_ID = :trimestre");
            valeurs.emplace_back(QStringLiteral("trimestre"), trimestre);
        }
        QStringList ordre;
        for (const QString& c : ordreListe(f.tri)) ordre << c;
        sql += QStringLiteral(") L ORDER BY ") + ordre.join(QStringLiteral(", "));
        // The statement is created without being opened, since its values are bound next. It
        // replaces the result of any earlier print, so a reference kept on the former one must not
        // be used after this call.
        qrImpression = db::NewStatement(dm_.MyConnection(), sql);
        for (const auto& [nom, valeur] : valeurs) qrImpression->ParamByName(nom).SetValue(valeur);
        qrImpression->Open();
        return !qrImpression->IsEmpty();
    } catch (const std::exception& e) {
        // echec does not come back, which is why no return follows in this method or in the others
        // built this way.
        echec(L("LEDR : Echec à la lecture des créances."), "ImpressionCreances", e);
    }
}

void TdmCreances::ExtractionExecute(const QString& fichier) {
    // The extraction writes what the last ImpressionCreances read and runs no query of its own;
    // without an open result there is nothing to write. An open result with no rows passes this
    // test and gives a document without any CREANCE element.
    if (!qrImpression || !qrImpression->Active()) throw EQorError(QStringLiteral("Aucune donnée à extraire."));
    ExtractionEnvelope enveloppe = ExtractionEnvelope::ForModule(QStringLiteral("LEDRIN"), ctx_.agence, ctx_.anneeExercice);
    enveloppe.establishmentElement = QStringLiteral("AGENCE");
    ExtractionDocument doc(enveloppe, QStringLiteral("LISTE DES CREANCES"), QStringLiteral("CREANCES"));
    auto& q = *qrImpression;
    // Walks the shared result from its first row, so the report, this extraction and the DBF one
    // can follow each other on the same data whatever row the previous one stopped on.
    for (q.First(); !q.Eof(); q.Next()) {
        auto s = [&](const char* n) { return q.FieldByName(QString::fromLatin1(n)).AsString(); };
        const QString origine = s("ORIGINE");
        ExtractionElement c = doc.List().Add(QStringLiteral("CREANCE"));
        c.AddText(QStringLiteral("ETABLISSEMENT"), s("ETABLISSEMENT_ID"));
        c.AddText(QStringLiteral("COMPTE_LIAISON"), s("NUMERO_COMPTE"));
        c.AddText(QStringLiteral("ORIGINE"), LibelleOrigineEdition(origine));
        c.AddText(QStringLiteral("NUMERO"), s("NUMERO"));
        // Taken from RESTE, not RESTE_EDITION, so an amount collected in excess leaves here as a
        // negative remainder, whereas the report's column stops at zero.
        c.AddText(QStringLiteral("RESTE_A_REALISER_DE_LA_CREANCE"), MontantToStr(q.FieldByName(QStringLiteral("RESTE")).AsCurrency()));
        c.AddText(QStringLiteral("REFERENCE"), s("REFERENCE"));
        c.AddText(QStringLiteral("RESPONSABLE_OU_DEBITEUR"), s("DEBITEUR"));
        QString date = q.FieldByName(QStringLiteral("DATE_CREANCE")).AsDate().toString(QStringLiteral("dd/MM/yyyy"));
        // Pupil receivables carry their quarter after the date: 15/09/2018 in quarter 1 gives
        // "15/09/2018 - 1". The other origins have the date alone.
        if (origine == QLatin1String("1")) date += QStringLiteral(" - ") + s("TRIMESTRE_ID");
        c.AddText(QStringLiteral("DATE_TRIMESTRE"), date);
        c.AddText(QStringLiteral("MONTANT_INITIAL_ECHEANCE"), q.FieldByName(QStringLiteral("MONTANT_TOTAL")).AsCurrency().toString(2));
        c.AddText(QStringLiteral("RELANCE_CONTENTIEUX"), s("LIBELLE_RELANCE"));
        // The element is written even without a deadline, then empty, so that every CREANCE has
        // the same elements. RECOUVREMENT and PRELEVEMENT below follow the same rule.
        c.AddText(QStringLiteral("DELAI_PAIEMENT"),
                  q.FieldByName(QStringLiteral("DELAI")).IsNull()
                      ? QString()
                      : q.FieldByName(QStringLiteral("DELAI")).AsDateTime().date().toString(QStringLiteral("dd/MM/yyyy")));
        // Only an origin "2" receivable attached to an ORDRE_RECOUVREMENT_ID is marked; the id on
        // another origin is ignored.
        c.AddText(QStringLiteral("RECOUVREMENT"),
                  origine == QLatin1String("2") && !q.FieldByName(QStringLiteral("ORDRE_RECOUVREMENT_ID")).IsNull()
                      ? QStringLiteral("Recouv.")
                      : QString());
        c.AddText(QStringLiteral("PRELEVEMENT"), prelevee(q) ? QStringLiteral("Prelev.") : QString());
        c.AddText(QStringLiteral("COMMENT"), s("COMMENTAIRE"));
    }
    // The whole file or nothing.
    doc.Save(fichier);
}

void TdmCreances::ExtractionDbfExecute(const QString& fichier) {
    // Same precondition as ExtractionExecute: ImpressionCreances must have left its result open.
    if (!qrImpression || !qrImpression->Active()) throw EQorError(QStringLiteral("Aucune donnée à extraire."));
    using F = dbf::DbfField;
    // The position in this list is the column index used by the Set calls below, 0 for EXERCICE to
    // 14 for COMMENT: inserting a field shifts every index after it. Names are shortened because a
    // DBF field name holds ten characters at most.
    dbf::DbfTable t({F{QStringLiteral("EXERCICE"), 'N', 15, 0}, F{QStringLiteral("ETABLIS"), 'C', 8, 0},
                     F{QStringLiteral("COMPTE"), 'C', 10, 0}, F{QStringLiteral("ORIGINE"), 'C', 30, 0},
                     F{QStringLiteral("NUMERO"), 'C', 13, 0}, F{QStringLiteral("MONTANTG"), 'N', 15, 3},
                     F{QStringLiteral("REFERENCE"), 'C', 30, 0}, F{QStringLiteral("RESP"), 'C', 40, 0},
                     F{QStringLiteral("DATETRIM"), 'C', 30, 0}, F{QStringLiteral("MONTANTE"), 'N', 15, 3},
                     F{QStringLiteral("RELANCE"), 'C', 34, 0}, F{QStringLiteral("DELAI"), 'D', 8, 0},
                     F{QStringLiteral("RECOUVR"), 'C', 30, 0}, F{QStringLiteral("PRELEV"), 'C', 30, 0},
                     F{QStringLiteral("COMMENT"), 'C', 30, 0}},
                    dbf::DbfLevel::DBase4);
    auto& q = *qrImpression;
    for (q.First(); !q.Eof(); q.Next()) {
        auto s = [&](const char* n) { return q.FieldByName(QString::fromLatin1(n)).AsString(); };
        const QString origine = s("ORIGINE");
        const int r = t.AppendRecord();
        // The year comes from the session and is the same in each record; it is not the year in
        // which the receivable was created.
        t.SetInteger(r, 0, ctx_.anneeExercice);
        // Texts from the base are cut to the width declared above, so the number given to left()
        // must follow any change of that width. The origin labels and the date text are not cut
        // because their longest forms, such as "15/09/2018 - 1" with 14 characters, fit in 30.
        t.SetString(r, 1, s("ETABLISSEMENT_ID").left(8));
        t.SetString(r, 2, s("NUMERO_COMPTE").left(10));
        t.SetString(r, 3, LibelleOrigineEdition(origine));
        t.SetString(r, 4, s("NUMERO").left(13));
        t.SetCurrency(r, 5, q.FieldByName(QStringLiteral("RESTE")).AsCurrency());
        t.SetString(r, 6, s("REFERENCE").left(30));
        t.SetString(r, 7, s("DEBITEUR").left(40));
        QString date = q.FieldByName(QStringLiteral("DATE_CREANCE")).AsDate().toString(QStringLiteral("dd/MM/yyyy"));
        if (origine == QLatin1String("1")) date += QStringLiteral(" - ") + s("TRIMESTRE_ID");
        t.SetString(r, 8, date);
        t.SetCurrency(r, 9, q.FieldByName(QStringLiteral("MONTANT_TOTAL")).AsCurrency());
        t.SetString(r, 10, s("LIBELLE_RELANCE").left(34));
        // A date field has no text to hold "none": without a deadline the column is simply not set
        // in this record.
        if (!q.FieldByName(QStringLiteral("DELAI")).IsNull()) t.SetDate(r, 11, q.FieldByName(QStringLiteral("DELAI")).AsDateTime().date());
        t.SetString(r, 12, origine == QLatin1String("2") && !q.FieldByName(QStringLiteral("ORDRE_RECOUVREMENT_ID")).IsNull()
                               ? QStringLiteral("Recouv.")
                               : QString());
        t.SetString(r, 13, prelevee(q) ? QStringLiteral("Prelev.") : QString());
        t.SetString(r, 14, s("COMMENTAIRE").left(30));
    }
    // Written whole, or nothing is left at the path.
    t.Save(fichier);
}

Currency TdmCreances::TotalAResteRealiser() {
    // A closed list totals zero instead of failing.
    if (!qrGrilleVisu.Active()) return {};
    // Two sums of stored values are subtracted: amounts of 100 and 50 with 30 and 0 collected give
    // 150 - 30 = 120. The MONTANT_REALISE column already shows the remainder, but its field holds
    // the collected amount, so it is the one to subtract. A receivable collected in excess lowers
    // the total.
    return qrGrilleVisu.Sum(QStringLiteral("MONTANT_TOTAL")) - qrGrilleVisu.Sum(QStringLiteral("MONTANT_REALISE"));
}

std::vector<CompteLiaison> TdmCreances::ListeComptesVisu(const QString& etablissementId) {
    // Accounts used by any version of the establishment's receivables, archived and cancelled ones
    // included, since no state is tested; DISTINCT reduces them to one line each. The last two
    // arguments go unused, as this text has neither :f nor :compte.
    return comptes(QStringLiteral("SELECT DISTINCT G.COMPTE_CG_ID, G.NUMERO, G.LIBELLE FROM COMPTES_CG G "
                                  "JOIN VERSIONS_CREANCES V ON V.COMPTE_CG_ID = G.COMPTE_CG_ID "
                                  "JOIN CREANCES C ON C.CREANCE_ID = V.CREANCE_ID AND C.ETABLISSEMENT_ID = G.ETABLISSEMENT_ID "
                                  "WHERE G.ETABLISSEMENT_ID = :e ORDER BY G.NUMERO"),
                   etablissementId, {}, 0);
}

QStringList TdmCreances::ListeDebiteurs(const QStringList& etablissementsUtilisateur) {
    // The debtors of the receivables the list could show, with its conditions on state and amount
    // repeated; a change to those in conditionsListe belongs here too. Settled receivables are not
    // excluded, so a chosen debtor may give an empty list when only outstanding ones are asked
    // for. As in the list, no establishment given means no restriction.
    try {
        db::NamedValues v;
        QString sql = QStringLiteral(
            "SELECT DISTINCT V.DEBITEUR FROM VERSIONS_CREANCES V JOIN CREANCES C ON C.CREANCE_ID = V.CREANCE_ID "
            "JOIN ETABLISSEMENTS E ON E.ETABLISSEMENT_ID = C.ETABLISSEMENT_ID AND E.COMPTA_GENE = 'O' "
            "WHERE V.ARCHIVE = 'N' AND V.ANNULEE = 'N' AND V.MONTANT_TOTAL <> 0 AND C.EN_ATTENTE = 'N' "
            "AND V.DEBITEUR IS NOT NULL");
        if (!etablissementsUtilisateur.isEmpty()) {
            QStringList marques;
            for (int i = 0; i < etablissementsUtilisateur.size(); ++i) {
                marques << QStringLiteral(":u%1").arg(i);
                v.push_back({QStringLiteral("u%1").arg(i), etablissementsUtilisateur.at(i)});
            }
            sql += QStringLiteral(" AND C.ETABLISSEMENT_ID IN (") + marques.join(QStringLiteral(", ")) + QLatin1Char(')');
        }
        auto q = db::OpenStatement(dm_.MyConnection(), sql + QStringLiteral(" ORDER BY V.DEBITEUR"), v);
        QStringList r;
        for (q->First(); !q->Eof(); q->Next()) r << q->Fields(0).AsString();
        return r;
    } catch (const std::exception& e) {
        echec(L("LEDR : Echec à la lecture des débiteurs pour les créances."), "ListeDebiteurs", e);
    }
}

std::vector<int> TdmCreances::ListeTrimestres() {
    try {
        // Quarters are read from the pupil receivables themselves, so only those in use are
        // offered, and none when there is no such receivable.
        auto q = db::OpenStatement(dm_.MyConnection(),
                                   QStringLiteral("SELECT DISTINCT TRIMESTRE_ID FROM CREANCES WHERE ORIGINE = '1' AND "
                                                  "TRIMESTRE_ID IS NOT NULL ORDER BY TRIMESTRE_ID"));
        std::vector<int> r;
        for (q->First(); !q->Eof(); q->Next()) r.push_back(q->Fields(0).AsInteger());
        return r;
    } catch (const std::exception& e) {
        echec(L("LEDR : Echec à la lecture des trimestres pour les créances."), "ListeTrimestres", e);
    }
}

void TdmCreances::echec(const QString& texte, const char* operation, const std::exception& e) {
    // Must be called from inside a catch block: the bare throw below sends on the exception being
    // handled, and with none in progress the program would terminate. It also keeps the
    // exception's real type, which `throw e` would cut down to std::exception; CreerCreance
    // depends on this to recognise the DbDuplicateKey that InsertCreance let through here.
    erreur_ = texte;
    dm_.Log('W', texte + QLatin1Char('\r') + QString::fromUtf8(e.what()), QString::fromLatin1(operation));
    throw;
}

// ---- labels ----

QString TdmCreances::LibelleOrigineCombo(const QString& c) {
    // Codes "1" to "5" map to entries 0 to 4, so "3" gives "Reversement". The length test refuses
    // forms that toInt would accept, such as "01", and a text that is not a number converts to 0;
    // both give an empty label. The three label methods keep the same order and differ only in
    // length: a new origin needs an entry in each array and a higher bound.
    static const char* const k[] = {"Elève", "Recette", "Reversement", "Recette externe", "Recette mémoire"};
    const int i = c.toInt();
    return c.size() == 1 && i >= 1 && i <= 5 ? L(k[i - 1]) : QString();
}
QString TdmCreances::LibelleOrigineGrille(const QString& c) {
    // Same codes as the combo's labels, in the short forms shown in the grid.
    static const char* const k[] = {"Elève", "Recette", "Rev.", "Rec. ext.", "Mémoire"};
    const int i = c.toInt();
    return c.size() == 1 && i >= 1 && i <= 5 ? L(k[i - 1]) : QString();
}
QString TdmCreances::LibelleOrigineEdition(const QString& c) {
    // Both extractions write these forms, so a change of label here changes the content of the
    // files they produce.
    static const char* const k[] = {"Elève", "Recette", "Revt.", "Rec.Ext.", "Mémoire"};
    const int i = c.toInt();
    return c.size() == 1 && i >= 1 && i <= 5 ? L(k[i - 1]) : QString();
}

// ---- numbering ----

QString TdmCreances::NumeroCreance(int exercice, const QString& lettre, const QString& origine, int noSaisie,
                                   int trimestre) {
    // Year 2018, letter "A", origin "2" and entry 123 give "18" "C" "A" "2" "0000123" "0", that is
    // 18CA200001230; for a pupil in quarter 3 the origin is "1" and the last digit 3:
    // 18CA100001233. With a one-character letter this makes 13 characters, the width of NUMERO in
    // the DBF extraction. rightJustified pads but does not cut, so an entry number above 9999999
    // would lengthen the result.
    const QString annee = QString::number(exercice).right(2);
    const QString dernier = origine == QLatin1String("1") ? QString::number(trimestre) : QStringLiteral("0");
    return annee + QLatin1Char('C') + lettre + origine + QString::number(noSaisie).rightJustified(7, QLatin1Char('0')) +
           dernier;
}

QString TdmCreances::EtabLEncaisse(const QString& etablissementId) {
    try {
        auto q = db::OpenStatement(dm_.MyConnection(),
                                   QStringLiteral("SELECT LETTRE_ENCAISSEMENTS FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = :e"),
                                   {{QStringLiteral("e"), etablissementId}});
        // An unknown establishment gives "?", which then takes the letter's place in the number
        // instead of stopping the creation.
        if (q->IsEmpty()) return QStringLiteral("?");
        QString l = q->Fields(0).AsString();
        while (l.endsWith(QLatin1Char(' '))) l.chop(1);
        return l;
    } catch (const std::exception& e) {
        echec(L("LEDR : Echec à la lecture du champ lettre_encaissements de la table etablissements."), "EtabLEncaisse", e);
    }
}

int TdmCreances::DernierNoSaisi() {
    try {
        // A locking read: it sees what others committed and holds the top of the series.
        const QString verrou = dm_.InTransaction() ? QStringLiteral(" FOR UPDATE") : QString();
        // Outside a transaction the lock would end with the statement, so it is not requested, and
        // the number read is then only an indication. CreerCreance calls this under its guard,
        // where the lock lasts until the commit, and adds one. Receivables without an entry number
        // are skipped.
        return static_cast<int>(db::ScalarInteger(
            dm_.MyConnection(), QStringLiteral("SELECT NUMERO_SAISIE FROM CREANCES WHERE NUMERO_SAISIE IS NOT NULL "
                                               "ORDER BY NUMERO_SAISIE DESC LIMIT 1") + verrou));
    } catch (const std::exception& e) {
        echec(L("LEDR : Echec à la lecture du champ numero_saisie de la table creances."), "DernierNoSaisi", e);
    }
}

// ---- reading ----

std::optional<Creance> TdmCreances::RechercheCreance(std::int64_t creanceId, int typeAppelant, bool inclureSoldees) {
    try {
        // Reads a receivable with its current version, the one not archived. The empty result
        // covers several cases the caller cannot tell apart: unknown id, wrong pending state,
        // cancelled, or settled when settled ones are not asked for.
        QString sql = QStringLiteral(
            "SELECT C.CREANCE_ID, C.NUMERO, C.DATE_CREANCE, C.TRIMESTRE_ID, C.ORIGINE, C.ORDRE_RECOUVREMENT_ID, "
            "C.ETABLISSEMENT_ID, C.NUMERO_ELEVE, C.NUMERO_SAISIE, C.EXERCICE, C.NATURE, C.MONTANT_REALISE, "
            "C.EN_ATTENTE, V.VERSION_CREANCE_ID, V.COMPTE_CG_ID, V.MONTANT_TOTAL, V.REFERENCE, V.DIVISION_ELEVE, "
            "V.DELAI, V.DEBITEUR, V.ADRESSE_1, V.ADRESSE_2, V.CODE_POSTAL, V.VILLE, V.COMMENTAIRE, V.NO_VERSION, "
            "R.EXTOURNE FROM CREANCES C JOIN VERSIONS_CREANCES V ON V.CREANCE_ID = C.CREANCE_ID "
            "LEFT JOIN RECETTES_EXT_RECEPTIONNEES R ON R.RECETTE_EXT_RECEPT_ID = V.RECETTE_EXT_RECEPT_ID "
            "WHERE C.CREANCE_ID = :id AND V.ARCHIVE = 'N' ");
        // typeAppelant 0 looks among the pending receivables, where neither the cancellation nor
        // inclureSoldees is considered; any other value looks among the validated ones that are
        // not cancelled. A receivable validated in the meantime is thus no longer found with 0.
        if (typeAppelant == 0)
            sql += QStringLiteral("AND C.EN_ATTENTE = 'O'");
        else {
            sql += QStringLiteral("AND C.EN_ATTENTE = 'N' AND V.ANNULEE = 'N'");
            if (!inclureSoldees) sql += QStringLiteral(" AND ") + QLatin1String(kEnCours);
        }
        auto q = db::OpenStatement(dm_.MyConnection(), sql, {{QStringLiteral("id"), static_cast<long long>(creanceId)}});
        if (q->IsEmpty()) return std::nullopt;
        auto s = [&](const char* n) { return q->FieldByName(QString::fromLatin1(n)).AsString(); };
        auto i = [&](const char* n) { return q->FieldByName(QString::fromLatin1(n)).AsLargeInt(); };
        Creance c;
        c.creanceId = i("CREANCE_ID");
        c.numero = s("NUMERO");
        c.dateCreance = q->FieldByName(QStringLiteral("DATE_CREANCE")).AsDate();
        c.trimestreId = static_cast<int>(i("TRIMESTRE_ID"));
        c.origine = s("ORIGINE");
        c.ordreRecouvrementId = i("ORDRE_RECOUVREMENT_ID");
        c.etablissementId = s("ETABLISSEMENT_ID");
        c.numeroEleve = s("NUMERO_ELEVE");
        c.numeroSaisie = static_cast<int>(i("NUMERO_SAISIE"));
        c.exercice = static_cast<int>(i("EXERCICE"));
        c.nature = s("NATURE");
        c.montantRealise = q->FieldByName(QStringLiteral("MONTANT_REALISE")).AsCurrency();
        c.EnAttente = s("EN_ATTENTE") == QLatin1String("O");
        c.versionId = i("VERSION_CREANCE_ID");
        c.compteId = i("COMPTE_CG_ID");
        c.montantTotal = q->FieldByName(QStringLiteral("MONTANT_TOTAL")).AsCurrency();
        c.reference = s("REFERENCE");
        c.divisionEleve = s("DIVISION_ELEVE");
        // Without a deadline the member keeps its default, invalid value, which is what the checks
        // and writes test with isValid().
        if (!q->FieldByName(QStringLiteral("DELAI")).IsNull()) c.delai = q->FieldByName(QStringLiteral("DELAI")).AsDateTime();
        c.debiteur = s("DEBITEUR");
        c.adresse1 = s("ADRESSE_1");
        c.adresse2 = s("ADRESSE_2");
        c.codePostal = s("CODE_POSTAL");
        c.ville = s("VILLE");
        c.commentaire = s("COMMENTAIRE");
        c.noVersion = static_cast<int>(i("NO_VERSION"));
        c.extourne = s("EXTOURNE");
        return c;
    } catch (const std::exception& e) {
        echec(L("LEDR : Echec à la lecture de la créance."), "RechercheCreance", e);
    }
}

bool TdmCreances::RechercheVersionCreance(TVersionCreance& v) {
    try {
        // `v` must arrive with its version id set; the other fields are filled from the row,
        // whether that version is current or archived. When there is no such row the method
        // returns false and leaves `v` as it was, so the caller has to test the result before
        // writing a copy.
        auto q = db::OpenStatement(dm_.MyConnection(),
                                   QStringLiteral("SELECT ") + QLatin1String(kColonnesVersion) +
                                       QStringLiteral(" FROM VERSIONS_CREANCES WHERE VERSION_CREANCE_ID = :v"),
                                   {{QStringLiteral("v"), static_cast<long long>(v.VERSION_CREANCE_ID())}});
        if (q->IsEmpty()) return false;
        auto f = [&](const char* n) -> db::Field& { return q->FieldByName(QString::fromLatin1(n)); };
        v.SetCreanceID(f("CREANCE_ID").AsLargeInt());
        // NULLs become in-memory markers, here 0, further down -1, an invalid date or an empty
        // optional, and InsertVersionCreance turns each of them back into NULL. Change a marker in
        // both methods at once.
        v.SetCompteCGID(f("COMPTE_CG_ID").IsNull() ? 0 : f("COMPTE_CG_ID").AsLargeInt());
        v.SetAnnulee(f("ANNULEE").AsString());
        v.SetArchive(f("ARCHIVE").AsString());
        v.SetMontantTotal(f("MONTANT_TOTAL").AsCurrency());
        v.SetReference(f("REFERENCE").AsString());
        v.SetDivisionEleve(f("DIVISION_ELEVE").AsString());
        v.SetDelai(f("DELAI").IsNull() ? QDate() : f("DELAI").AsDateTime().date());
        v.SetDebiteur(f("DEBITEUR").AsString());
        v.SetAdresse1(f("ADRESSE_1").AsString());
        v.SetAdresse2(f("ADRESSE_2").AsString());
        v.SetCodePostal(f("CODE_POSTAL").AsString());
        v.SetVille(f("VILLE").AsString());
        v.SetRecetteExtReceptID(f("RECETTE_EXT_RECEPT_ID").IsNull() ? 0 : f("RECETTE_EXT_RECEPT_ID").AsLargeInt());
        // Kept from version to version: the online-payment exchange reads them on the current one.
        v.SetMemoireReceptID(f("MEMOIRE_RECEPT_ID").IsNull() ? 0 : f("MEMOIRE_RECEPT_ID").AsLargeInt());
        // -1 stands for NULL: the insert binds this column only when the value is above 0.
        v.SetConstatation(f("CONSTATATION").IsNull() ? -1 : f("CONSTATATION").AsInteger());
        v.SetNoVersion(f("NO_VERSION").AsInteger());
        v.SetDatePaiement(f("DATE_PAIEMENT").IsNull() ? QDate() : f("DATE_PAIEMENT").AsDate());
        v.SetDateVersion(f("DATE_VERSION").IsNull() ? QDate() : f("DATE_VERSION").AsDate());
        v.SetReceptionID(f("RECEPTION_ID").IsNull() ? std::nullopt : std::optional<std::int64_t>(f("RECEPTION_ID").AsLargeInt()));
        v.SetCommentaire(f("COMMENTAIRE").AsString());
        return true;
    } catch (const std::exception& e) {
        echec(L("LEDR : Echec à la lecture de la version de créance."), "RechercheVersionCreance", e);
    }
}

bool TdmCreances::ExisteEncaissementNonComptabilise(std::int64_t creanceId) {
    // A receipt line gets its version id when it is posted, so a NULL there is money received but
    // not yet posted. It is the second half of kEnCours, asked for one receivable.
    return db::Exists(dm_.MyConnection(),
                      QStringLiteral("SELECT 1 FROM LIGNES_ENCAISSEMENTS WHERE CREANCE_ID = :c AND VERSION_CREANCE_ID IS NULL"),
                      {{QStringLiteral("c"), static_cast<long long>(creanceId)}});
}

bool TdmCreances::IsCptUtilTropPercu(std::int64_t compteId, std::int64_t creanceId) {
    try {
        // True when a receipt line of this receivable produced an overpayment held on the given
        // account. Controler uses it to refuse moving a partly collected receivable onto that same
        // account.
        return db::Exists(dm_.MyConnection(),
                          QStringLiteral("SELECT 1 FROM TROP_PERCUS T JOIN LIGNES_ENCAISSEMENTS L "
                                         "ON L.TROP_PERCU_ID = T.TROP_PERCU_ID WHERE T.COMPTE_CG_ID = :compte "
                                         "AND L.CREANCE_ID = :c"),
                          {{QStringLiteral("compte"), static_cast<long long>(compteId)},
                           {QStringLiteral("c"), static_cast<long long>(creanceId)}});
    } catch (const std::exception& e) {
        echec(L("LEDR : Echec à la lecture des comptes trop_percus pour la créance."), "IsCptUtilTropPercu", e);
    }
}

bool TdmCreances::CreanceTransfereeTP(std::int64_t creanceId) {
    // Looks through all the versions of the receivable, archived ones included, so a transfer made
    // before a modification still counts although the current version has another id.
    return db::Exists(dm_.MyConnection(),
                      QStringLiteral("SELECT 1 FROM TRANSFERTS_TP T JOIN VERSIONS_CREANCES V "
                                     "ON V.VERSION_CREANCE_ID = T.VERSION_CREANCE_ID WHERE V.CREANCE_ID = :c"),
                      {{QStringLiteral("c"), static_cast<long long>(creanceId)}});
}

bool TdmCreances::CompteAFonction(const QString& fonction, std::int64_t compteId) {
    // Functions hang on the reference account, not on the establishment's own one: accounts of
    // different establishments that share a COMPTE_REFERENCE_ID have the same functions.
    return db::Exists(dm_.MyConnection(),
                      QStringLiteral("SELECT 1 FROM COMPTES_CG G JOIN FONCTION_COMPTE F "
                                     "ON F.COMPTE_REFERENCE_ID = G.COMPTE_REFERENCE_ID "
                                     "WHERE G.COMPTE_CG_ID = :compte AND F.FONCTION_ID = :f"),
                      {{QStringLiteral("compte"), static_cast<long long>(compteId)}, {QStringLiteral("f"), fonction}});
}

bool TdmCreances::EtabPrelevement(const QString& etablissementId) {
    return db::Exists(dm_.MyConnection(),
                      QStringLiteral("SELECT 1 FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = :e AND PRELEVEMENT = 'O'"),
                      {{QStringLiteral("e"), etablissementId}});
}

std::vector<EleveLigne> TdmCreances::ListeElevesPrelevables(const QString& etablissementId, QDate date) {
    // A debtor without a start date is accepted from the outset, and the start day itself counts:
    // on 15/09 a start of 15/09 is in, one of 16/09 is not. ElevePrelevable asks the same question
    // for one pupil; the two conditions must stay alike, or a pupil offered in the list could be
    // refused afterwards.
    auto q = db::OpenStatement(dm_.MyConnection(),
                               QStringLiteral("SELECT EL.NUMERO, EL.NOM, EL.PRENOM FROM ELEVES EL JOIN DEBITEURS D ON "
                                              "D.DEBITEUR_ID = EL.DEBITEUR_ID WHERE EL.ETABLISSEMENT_ID = :e AND "
                                              "D.OK_POUR_PRELEVER = 'O' AND (D.DEBUT_PRELEV IS NULL OR D.DEBUT_PRELEV <= :d) "
                                              "ORDER BY EL.NOM, EL.PRENOM, EL.NUMERO"),
                               {{QStringLiteral("e"), etablissementId}, {QStringLiteral("d"), date}});
    std::vector<EleveLigne> r;
    for (q->First(); !q->Eof(); q->Next())
        r.push_back({q->Fields(0).AsString(), q->Fields(1).AsString(), q->Fields(2).AsString()});
    return r;
}

bool TdmCreances::ElevePrelevable(const QString& numeroEleve, const QString& etablissementId, QDate date) {
    // The single-pupil form of ListeElevesPrelevables, with the same rule on the start date. The
    // number is trimmed because it may come as typed.
    return db::Exists(dm_.MyConnection(),
                      QStringLiteral("SELECT 1 FROM ELEVES EL JOIN DEBITEURS D ON D.DEBITEUR_ID = EL.DEBITEUR_ID "
                                     "WHERE EL.ETABLISSEMENT_ID = :e AND EL.NUMERO = :n AND D.OK_POUR_PRELEVER = 'O' "
                                     "AND (D.DEBUT_PRELEV IS NULL OR D.DEBUT_PRELEV <= :d)"),
                      {{QStringLiteral("e"), etablissementId}, {QStringLiteral("n"), numeroEleve.trimmed()},
                       {QStringLiteral("d"), date}});
}

bool TdmCreances::ExisteCreanceAPrelever(const QString& etablissementId, const QString& numeroEleve, std::int64_t compteId,
                                         int trimestre, int exercice, std::int64_t sauf) {
    // Looks for another outstanding receivable of the same pupil, account, quarter and year.
    // `sauf` leaves out the receivable being edited, which would otherwise find itself; an id that
    // no receivable has leaves out nothing. kEnCours is written for the aliases C and V, so this
    // text has to keep them.
    return db::Exists(dm_.MyConnection(),
                      QStringLiteral("SELECT 1 FROM CREANCES C JOIN VERSIONS_CREANCES V ON V.CREANCE_ID = C.CREANCE_ID "
                                     "AND V.ARCHIVE = 'N' AND V.ANNULEE = 'N' WHERE C.EN_ATTENTE = 'N' AND "
                                     "C.ETABLISSEMENT_ID = :e AND C.NUMERO_ELEVE = :n AND V.COMPTE_CG_ID = :c AND "
                                     "C.TRIMESTRE_ID = :t AND C.EXERCICE = :x AND C.CREANCE_ID <> :sauf AND ") +
                          QLatin1String(kEnCours),
                      {{QStringLiteral("e"), etablissementId},
                       {QStringLiteral("n"), numeroEleve.trimmed()},
                       {QStringLiteral("c"), static_cast<long long>(compteId)},
                       {QStringLiteral("t"), trimestre},
                       {QStringLiteral("x"), exercice},
                       {QStringLiteral("sauf"), static_cast<long long>(sauf)}});
}

int TdmCreances::TrimestreDe(QDate date) {
    // Quarters have only a start date here: the latest one begun on or before the date is taken.
    // With starts on 01/09 and 01/01, 15/12 belongs to the first and 01/01 to the second. A date
    // before the earliest start gives 0.
    auto q = db::OpenStatement(dm_.MyConnection(),
                               QStringLiteral("SELECT TRIMESTRE_ID FROM TRIMESTRES WHERE DEBUT <= :d ORDER BY DEBUT DESC LIMIT 1"),
                               {{QStringLiteral("d"), date}});
    return q->IsEmpty() ? 0 : q->Fields(0).AsInteger();
}

QString TdmCreances::DebiteurEleve(const QString& numeroEleve, const QString& etablissementId) {
    // CONCAT returns NULL if one argument is NULL, so a missing number or first name is first
    // turned into empty text; otherwise the whole label would vanish. The final trim removes the
    // space left by an absent first name.
    return db::ScalarString(dm_.MyConnection(),
                            QStringLiteral("SELECT CONCAT(COALESCE(D.NUMERO, ''), ' - ', D.NOM, ' ', COALESCE(D.PRENOM, '')) "
                                           "FROM ELEVES EL JOIN DEBITEURS D ON D.DEBITEUR_ID = EL.DEBITEUR_ID "
                                           "WHERE EL.ETABLISSEMENT_ID = :e AND EL.NUMERO = :n"),
                            {{QStringLiteral("e"), etablissementId}, {QStringLiteral("n"), numeroEleve.trimmed()}})
        .trimmed();
}

QString TdmCreances::LigneEleveRecu(const QString& numeroEleve, const QString& etablissementId) {
    // The name parts are trimmed one by one in the query, as spaces stored after the family name
    // would otherwise show in the middle of the line; the trim at the end only reaches the outer
    // ones.
    return db::ScalarString(dm_.MyConnection(),
                            QStringLiteral("SELECT CONCAT(EL.NUMERO, ' - ', TRIM(COALESCE(EL.NOM, '')), ' ', "
                                           "TRIM(COALESCE(EL.PRENOM, ''))) FROM ELEVES EL "
                                           "WHERE EL.ETABLISSEMENT_ID = :e AND EL.NUMERO = :n"),
                            {{QStringLiteral("e"), etablissementId}, {QStringLiteral("n"), numeroEleve.trimmed()}})
        .trimmed();
}

QString TdmCreances::DebiteurEleveRecu(const QString& numeroEleve, const QString& etablissementId) {
    // CONCAT_WS skips NULLs together with their separator, but not empty texts; NULLIF turns blank
    // parts into NULL for that purpose. With number 12, a blank name and first name X the result
    // is "12 X", with a single space.
    return db::ScalarString(dm_.MyConnection(),
                            QStringLiteral("SELECT CONCAT_WS(' ', NULLIF(TRIM(D.NUMERO), ''), NULLIF(TRIM(D.NOM), ''), "
                                           "NULLIF(TRIM(D.PRENOM), '')) FROM ELEVES EL "
                                           "JOIN DEBITEURS D ON D.DEBITEUR_ID = EL.DEBITEUR_ID "
                                           "WHERE EL.ETABLISSEMENT_ID = :e AND EL.NUMERO = :n"),
                            {{QStringLiteral("e"), etablissementId}, {QStringLiteral("n"), numeroEleve.trimmed()}})
        .trimmed();
}

bool TdmCreances::EstSupportSRH(const QString& etablissementId) {
    // The id given is looked up as the support, while the conditions TYPE_SRH and COMPTA_GENE bear
    // on the establishment attached to it, not on the support itself.
    return db::Exists(dm_.MyConnection(),
                      QStringLiteral("SELECT 1 FROM SACD_SUPPORTS S JOIN ETABLISSEMENTS A ON A.ETABLISSEMENT_ID = S.SACD_ID "
                                     "WHERE S.SUPPORT_ID = :e AND A.TYPE_SRH = 'O' AND A.COMPTA_GENE = 'O'"),
                      {{QStringLiteral("e"), etablissementId}});
}

bool TdmCreances::ExisteCreances(std::int64_t compteId, const QString& etablissementId) {
    // Counts current, validated, uncancelled receivables with an amount, settled ones included;
    // only kEnCours, used in ExisteCreanceAPrelever, would restrict the answer to outstanding
    // ones.
    return db::Exists(dm_.MyConnection(),
                      QStringLiteral("SELECT 1 FROM VERSIONS_CREANCES V JOIN CREANCES C ON C.CREANCE_ID = V.CREANCE_ID "
                                     "WHERE V.COMPTE_CG_ID = :compte AND V.ARCHIVE = 'N' AND V.ANNULEE = 'N' "
                                     "AND V.MONTANT_TOTAL <> 0 AND C.EN_ATTENTE = 'N' AND C.ETABLISSEMENT_ID = :e LIMIT 1"),
                      {{QStringLiteral("compte"), static_cast<long long>(compteId)}, {QStringLiteral("e"), etablissementId}});
}

// ---- account lists ----

std::vector<CompteLiaison> TdmCreances::comptes(const QString& sql, const QString& etablissementId,
                                                const QString& fonction, std::int64_t compteId) {
    // Common reader of the account lists. The text given must select id, number and label in that
    // order, as they are read by position, and must contain :e. The parameters f, compte and
    // agence are bound only if the text has them, so a list without them can pass an empty
    // function and 0.
    try {
        auto q = db::NewStatement(dm_.MyConnection(), sql, {{QStringLiteral("e"), etablissementId}});
        if (db::Param* p = q->FindParam(QStringLiteral("f"))) p->SetValue(fonction);
        if (db::Param* p = q->FindParam(QStringLiteral("compte"))) p->SetValue(static_cast<long long>(compteId));
        // 1 when the establishment is the session's agency, which opens the 'CREAG' accounts in
        // comptesAutorises. The test on an empty agency prevents an empty establishment from
        // equalling it and obtaining them.
        if (db::Param* p = q->FindParam(QStringLiteral("agence")))
            p->SetValue(!ctx_.agence.isEmpty() && etablissementId == ctx_.agence ? 1 : 0);
        q->Open();
        std::vector<CompteLiaison> r;
        for (q->First(); !q->Eof(); q->Next())
            r.push_back({q->Fields(0).AsLargeInt(), q->Fields(1).AsString(), q->Fields(2).AsString()});
        return r;
    } catch (const std::exception& e) {
        echec(L("LEDR : Echec à la lecture des comptes de liaison."), "ListeComptes", e);
    }
}

// The receivable pair's rule, as everywhere in the chart: an establishment's receivables go on the
// accounts authorised 'CREET'; only the agency's own establishment may also use those authorised
// 'CREAG' (4116 and the like, which a college's pupil fees must never land on).
std::vector<CompteLiaison> TdmCreances::comptesAutorises(const QString& etablissementId, bool horsFS) {
    // DISTINCT is needed because an account with both authorisations joins two rows of
    // AUTORISE_COMPTE and would be listed twice for the agency.
    QString sql = QStringLiteral("SELECT DISTINCT G.COMPTE_CG_ID, G.NUMERO, G.LIBELLE FROM COMPTES_CG G "
                                 "JOIN AUTORISE_COMPTE A ON A.COMPTE_REFERENCE_ID = G.COMPTE_REFERENCE_ID "
                                 "WHERE G.ETABLISSEMENT_ID = :e AND (A.AUTORISATION_ID = 'CREET' "
                                 "OR (:agence = 1 AND A.AUTORISATION_ID = 'CREAG'))");
    // NOT EXISTS removes an account as soon as 'FRSCO' is among its functions; a join on "function
    // other than FRSCO" would keep an account that has a second function.
    if (horsFS)
        sql += QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM FONCTION_COMPTE F WHERE F.COMPTE_REFERENCE_ID = "
                              "G.COMPTE_REFERENCE_ID AND F.FONCTION_ID = 'FRSCO')");
    sql += QStringLiteral(" ORDER BY G.NUMERO");
    return comptes(sql, etablissementId, {}, 0);
}

std::vector<CompteLiaison> TdmCreances::ListeComptesAutorisation(const QString& etablissementId) {
    return comptesAutorises(etablissementId, false);
}

std::vector<CompteLiaison> TdmCreances::ListeComptesHorsFS(const QString& etablissementId) {
    return comptesAutorises(etablissementId, true);
}

std::vector<CompteLiaison> TdmCreances::ListeComptesFonction(const QString& etablissementId, const QString& fonction,
                                                             std::int64_t compteId) {
    // The OR adds one precise account even if it lacks the function or belongs elsewhere, so that
    // a receivable's present account stays in the list offered for it. An id that no account has,
    // such as 0 for none, adds nothing. The parentheses keep the establishment tied to the
    // function alone.
    return comptes(QStringLiteral("SELECT G.COMPTE_CG_ID, G.NUMERO, G.LIBELLE FROM COMPTES_CG G WHERE "
                                  "(G.ETABLISSEMENT_ID = :e AND EXISTS (SELECT 1 FROM FONCTION_COMPTE F WHERE "
                                  "F.COMPTE_REFERENCE_ID = G.COMPTE_REFERENCE_ID AND F.FONCTION_ID = :f)) "
                                  "OR G.COMPTE_CG_ID = :compte ORDER BY G.NUMERO"),
                   etablissementId, fonction, compteId);
}

// ---- single writes ----

std::int64_t TdmCreances::InsertCreance(const QString& numero, const QString& origine, int noSaisie,
                                        const QString& numeroEleve, const QString& etablissementId) {
    try {
        // Writes only the receivable's row; without the version that CreerCreance inserts next, no
        // list would show it, hence their common transaction. Date and year come from the session,
        // not from the caller. An entry number of 0 or less is stored as NULL, and Controler later
        // takes its absence as the mark of a received receivable.
        const std::int64_t id = dm_.GetNewId();
        int trimestre = 0;
        if (origine == QLatin1String("1")) {
            // The quarter of the working date: a date belongs to a quarter until the next one starts.
            auto q = db::OpenStatement(dm_.MyConnection(),
                                       QStringLiteral("SELECT TRIMESTRE_ID FROM TRIMESTRES WHERE DEBUT <= :d "
                                                      "ORDER BY DEBUT DESC LIMIT 1"),
                                       {{QStringLiteral("d"), ctx_.dateTravail}});
            if (!q->IsEmpty()) trimestre = q->Fields(0).AsInteger();
        }
        db::Run(dm_.MyConnection(),
                QStringLiteral("INSERT INTO CREANCES (CREANCE_ID, NUMERO, DATE_CREANCE, TRIMESTRE_ID, ORIGINE, NUMERO_ELEVE, "
                               "ETABLISSEMENT_ID, EN_ATTENTE, EXERCICE, NUMERO_SAISIE, MONTANT_REALISE) VALUES "
                               "(:id, :numero, :date, :trimestre, :origine, :eleve, :etab, 'N', :exercice, :saisie, 0)"),
                {{QStringLiteral("id"), static_cast<long long>(id)},
                 {QStringLiteral("numero"), numero},
                 {QStringLiteral("date"), ctx_.dateTravail},
                 {QStringLiteral("trimestre"), trimestre > 0 ? db::Value(trimestre) : db::Value()},
                 {QStringLiteral("origine"), origine},
                 {QStringLiteral("eleve"), texteOuNul(numeroEleve)},
                 {QStringLiteral("etab"), etablissementId},
                 {QStringLiteral("exercice"), ctx_.anneeExercice},
                 {QStringLiteral("saisie"), noSaisie > 0 ? db::Value(noSaisie) : db::Value()}});
        return id;
    } catch (const std::exception& e) {
        echec(L("LEDR : Echec à l\"insertion d'une créance dans la table creances."), "InsertCreance", e);
    }
}

void TdmCreances::InsertVersionCreance(TVersionCreance& v) {
    try {
        // Inserts `v` as it stands, under a new id. It archives nothing: for a receivable that
        // already has a version, nouvelleVersion must be used, or two versions would be current
        // and every join on ARCHIVE = 'N' would return the receivable twice. Empty flags are
        // written as 'N', and the deadline as the start of its day.
        const std::int64_t id = dm_.GetNewId();
        db::Run(dm_.MyConnection(),
                QStringLiteral("INSERT INTO VERSIONS_CREANCES (VERSION_CREANCE_ID, CREANCE_ID, COMPTE_CG_ID, RECEPTION_ID, "
                               "ANNULEE, ARCHIVE, DATE_VERSION, MONTANT_TOTAL, REFERENCE, DIVISION_ELEVE, DELAI, DEBITEUR, "
                               "ADRESSE_1, ADRESSE_2, CODE_POSTAL, VILLE, NO_VERSION, RECETTE_EXT_RECEPT_ID, "
                               "MEMOIRE_RECEPT_ID, CONSTATATION, DATE_PAIEMENT, COMMENTAIRE) VALUES (:id, :creance, "
                               ":compte, :reception, :annulee, :archive, :dateVersion, :montant, :reference, :division, "
                               ":delai, :debiteur, :adresse1, :adresse2, :cp, :ville, :no, :recext, :memoire, "
                               ":constatation, :datePaiement, :commentaire)"),
                {{QStringLiteral("id"), static_cast<long long>(id)},
                 {QStringLiteral("creance"), static_cast<long long>(v.CREANCE_ID())},
                 {QStringLiteral("compte"), idOuNul(v.COMPTE_CG_ID())},
                 {QStringLiteral("reception"), v.RECEPTION_ID() ? idOuNul(*v.RECEPTION_ID()) : db::Value()},
                 {QStringLiteral("annulee"), v.ANNULEE().isEmpty() ? QStringLiteral("N") : v.ANNULEE()},
                 {QStringLiteral("archive"), v.ARCHIVE().isEmpty() ? QStringLiteral("N") : v.ARCHIVE()},
                 {QStringLiteral("dateVersion"), dateOuNul(v.DATE_VERSION())},
                 {QStringLiteral("montant"), v.MONTANT_TOTAL()},
                 {QStringLiteral("reference"), texteOuNul(v.REFERENCE())},
                 {QStringLiteral("division"), texteOuNul(v.DIVISION_ELEVE())},
                 {QStringLiteral("delai"), v.DELAI().isValid() ? db::Value(v.DELAI().startOfDay()) : db::Value()},
                 {QStringLiteral("debiteur"), texteOuNul(v.DEBITEUR())},
                 {QStringLiteral("adresse1"), texteOuNul(v.ADRESSE_1())},
                 {QStringLiteral("adresse2"), texteOuNul(v.ADRESSE_2())},
                 {QStringLiteral("cp"), texteOuNul(v.CODE_POSTAL())},
                 {QStringLiteral("ville"), texteOuNul(v.VILLE())},
                 {QStringLiteral("no"), v.NO_VERSION()},
                 {QStringLiteral("recext"), idOuNul(v.RECETTE_EXT_RECEPT_ID())},
                 {QStringLiteral("memoire"), idOuNul(v.MEMOIRE_RECEPT_ID())},
                 {QStringLiteral("constatation"), v.CONSTATATION() > 0 ? db::Value(v.CONSTATATION()) : db::Value()},
                 {QStringLiteral("datePaiement"), dateOuNul(v.DATE_PAIEMENT())},
                 {QStringLiteral("commentaire"), texteOuNul(v.COMMENTAIRE())}});
        // Only after the insert succeeded does `v` take the new id; until then it still names the
        // version it was copied from.
        v.SetVersionCreanceID(id);
    } catch (const std::exception& e) {
        echec(L("LEDR : Echec à l\"insertion d'une version de créance dans la table versions_creances."),
              "InsertVersionCreance", e);
    }
}

bool TdmCreances::ArchiveVersionCreance(std::int64_t versionId) {
    // The result is the number of rows changed: 1 when this call did the archiving, 0 when the
    // version is unknown or already archived. Test and write are one statement, so of two users
    // archiving the same version only one gets true. nouvelleVersion turns false into
    // EVersionPerimee.
    try {
        // Only the current version is archived: a user who loaded it before another's change finds it
        // archived here and writes nothing.
        return db::Run(dm_.MyConnection(),
                       QStringLiteral("UPDATE VERSIONS_CREANCES SET ARCHIVE = 'O' WHERE VERSION_CREANCE_ID = :v "
                                      "AND ARCHIVE = 'N'"),
                       {{QStringLiteral("v"), static_cast<long long>(versionId)}}) == 1;
    } catch (const std::exception& e) {
        echec(L("LEDR : Echec à l\"archivage de la version de créance en cours."), "ArchiveVersionCreance", e);
    }
}

void TdmCreances::UpdateCompteVersionCreance(std::int64_t versionId, std::int64_t compteId) {
    try {
        // Overwrites the account in place, leaving no trace of the former one, and checks nothing
        // about the version's state; ChangerCompteEnAttente does so under a lock first. An id of 0
        // or less clears the account.
        db::Run(dm_.MyConnection(),
                QStringLiteral("UPDATE VERSIONS_CREANCES SET COMPTE_CG_ID = :compte WHERE VERSION_CREANCE_ID = :v"),
                {{QStringLiteral("compte"), idOuNul(compteId)}, {QStringLiteral("v"), static_cast<long long>(versionId)}});
    } catch (const std::exception& e) {
        echec(L("LEDR : Echec à la modification de la version de créance en cours."), "UpdateCompteVersionCreance", e);
    }
}

void TdmCreances::MajCreance(std::int64_t creanceId, const QString& numeroEleve) {
    try {
        // The pupil's number lives on the receivable, so changing it writes no new version; a
        // blank one is stored as NULL.
        db::Run(dm_.MyConnection(), QStringLiteral("UPDATE CREANCES SET NUMERO_ELEVE = :eleve WHERE CREANCE_ID = :c"),
                {{QStringLiteral("eleve"), texteOuNul(numeroEleve)}, {QStringLiteral("c"), static_cast<long long>(creanceId)}});
    } catch (const std::exception& e) {
        dm_.Log('W', L("LEDRIN : Erreur lors de la maj du numéro élève") + QString::fromUtf8(e.what()),
                QStringLiteral("MajCreance"));
        throw;
    }
}

// ---- checks ----

QString TdmCreances::Controler(Mode mode, const SaisieCreance& s, const std::vector<QString>& etablissements,
                               const std::vector<std::int64_t>& comptesOfferts, const Creance* charge) {
    // Applies the entry rules in order and returns the message of the first one broken, or an
    // empty text. It writes nothing, and CreerCreance and ModifierCreance do not call it: the
    // rules hold only if the caller runs it first. The account is checked in every mode, the
    // establishment and a positive amount only on creation.
    auto msg = [&](int n) { return dm_.GetMessageTexte(n); };
    const bool creation = mode == Mode::Creation;
    // Outside creation the origin cannot change, so the loaded receivable's own is used and not
    // the one of the entry.
    const QString origine = creation || !charge ? s.origine : charge->origine;
    if (mode == Mode::Modification && charge) {
        // Reads again with settled receivables included, because a receipt that has just settled
        // this one is exactly the change to detect. No lock is held here, so ModifierCreance
        // repeats the comparison under one before it writes.
        auto relue = RechercheCreance(charge->creanceId, 1, true);
        if (relue && relue->montantRealise != charge->montantRealise) return msg(229);
    }
    if (creation && std::find(etablissements.begin(), etablissements.end(), s.etablissementId) == etablissements.end())
        return msg(99);
    // Membership in the offered list is the rule, so an account that exists but was not offered is
    // refused like an absent one; 0 or less means that nothing was chosen.
    if (s.compteId <= 0 || std::find(comptesOfferts.begin(), comptesOfferts.end(), s.compteId) == comptesOfferts.end())
        return msg(158);
    if (creation && s.montant <= Currency()) return msg(161);
    if (mode == Mode::Modification && charge) {
        if (charge->montantRealise > Currency() && IsCptUtilTropPercu(s.compteId, charge->creanceId)) return msg(239);
        // With 40 collected, 39.99 is refused and 40 accepted, which settles the receivable. With
        // nothing collected the amount may go down to zero, and the list then stops showing it; a
        // negative one is refused here as well.
        if (s.montant < charge->montantRealise) return msg(237);
        // Together with the rule above, this bounds the amount on both sides: loaded at 100 with
        // 40 collected, anything from 40 to 100 is accepted and 100.01 is not.
        if (origine == QLatin1String("4") && s.montant > charge->montantTotal)
            return L("Pour les recettes externes de l'exercice antérieur seule la diminution du montant est autorisée.");
    }
    // A pending receivable only has its account changed, so its other fields, which the user
    // cannot correct there, are not held against it.
    if (mode != Mode::Attente) {
        if (origine != QLatin1String("4") && s.reference.trimmed().isEmpty()) return msg(300);
        if (s.delai.isValid() && s.prelevement)
            return L("Le délai de paiement n'a pas d'objet pour une créance soumise à prélèvement.");
        // The deadline must be later than the working date: on 15/09 a deadline of 15/09 is
        // refused and 16/09 accepted. The time of day is ignored, and no deadline at all passes.
        if (origine == QLatin1String("1") && s.delai.isValid() && s.delai.date() <= ctx_.dateTravail) return msg(238);
        if (origine != QLatin1String("4") && s.debiteur.trimmed().isEmpty()) return msg(301);
        // A pupil receivable without an entry number was received, since CreerCreance gives
        // numbers from 1 up. The pupil's number is not demanded for it even with direct debit, and
        // ModifierCreance would not write one either.
        const bool recuEleve = charge && charge->origine == QLatin1String("1") && charge->numeroSaisie <= 0;
        if (s.prelevement && !recuEleve && s.numeroEleve.trimmed().isEmpty()) return L("Vous devez renseigner le numéro d'élève.");
        // A received pupil receivable stays on an account of its kind (school fees or travel), or
        // goes to litigation.
        if (mode == Mode::Modification && recuEleve && charge->compteId > 0 && s.compteId != charge->compteId) {
            // From a 'FRSCO' account one may go to another 'FRSCO' or to a 'CRCON' one, from
            // 'FRVOY' to 'FRVOY' or 'CRCON'. An account that has both functions follows the first
            // rule, and one that has neither is not restricted. Keeping the same account never
            // gets here.
            const bool contentieux = CompteAFonction(QStringLiteral("CRCON"), s.compteId);
            if (CompteAFonction(QStringLiteral("FRSCO"), charge->compteId)) {
                if (!contentieux && !CompteAFonction(QStringLiteral("FRSCO"), s.compteId))
                    return L("Le compte de liaison doit être un compte de frais scolaire ou un compte de contentieux.");
            } else if (CompteAFonction(QStringLiteral("FRVOY"), charge->compteId)) {
                if (!contentieux && !CompteAFonction(QStringLiteral("FRVOY"), s.compteId))
                    return L("Le compte de liaison doit être un compte de voyage ou un compte de contentieux.");
            }
        }
    }
    return {};
}

// ---- operations ----

std::int64_t TdmCreances::CreerCreance(const SaisieCreance& s, QString* numeroCree) {
    // Numbers the receivable, inserts it, then inserts its version 1, all under one guard: the
    // commit comes only when both rows exist. The entry is expected to have passed Controler.
    const bool eleve = s.origine == QLatin1String("1");
    TransactionGuard trans(dm_);
    // Comes before the first read and write, so an amount refused here has used up neither an id
    // nor an entry number.
    ControlerDecimales(s.montant, ctx_, QStringLiteral("Montant"));
    const QString lettre = EtabLEncaisse(s.etablissementId);
    int trimestre = 0;
    if (eleve) {
        // The quarter is needed now for the last digit of the number, while InsertCreance finds it
        // again for its column. Both use the same query and the same working date, which keeps the
        // number and TRIMESTRE_ID in agreement; change them together. Before the first quarter it
        // stays 0.
        auto q = db::OpenStatement(dm_.MyConnection(),
                                   QStringLiteral("SELECT TRIMESTRE_ID FROM TRIMESTRES WHERE DEBUT <= :d ORDER BY DEBUT DESC LIMIT 1"),
                                   {{QStringLiteral("d"), ctx_.dateTravail}});
        if (!q->IsEmpty()) trimestre = q->Fields(0).AsInteger();
    }
    // The entry number is unique in the base: another user who took the same one meanwhile makes the
    // insert fail on the unique key (after their commit), and the next number is taken.
    std::int64_t id = 0;
    QString numero;
    // Five attempts at most, counted 0 to 4; on the last one the duplicate goes to the caller. Say
    // the last number is 123: 124 is tried, another user has just committed 124, the next turn
    // reads 124 and takes 125. This relies on the locking read in DernierNoSaisi: an ordinary read
    // inside the transaction could keep answering 123 from its snapshot, and every attempt would
    // fail.
    for (int essai = 0;; ++essai) {
        int noSaisie = 0;
        try {
            noSaisie = DernierNoSaisi() + 1;
            numero = NumeroCreance(ctx_.anneeExercice, lettre, s.origine, noSaisie, trimestre);
        } catch (const std::exception& e) {
            dm_.Log('W', L("LEDR : Echec à la création du numéro de la créances. [") + QString::fromUtf8(e.what()) +
                             QStringLiteral("]."),
                    QStringLiteral("TdmCreances.CreerCreance"));
            throw;
        }
        try {
            id = InsertCreance(numero, s.origine, noSaisie, eleve ? s.numeroEleve : QString(), s.etablissementId);
            break;
        } catch (const db::DbDuplicateKey&) {
            // Only a duplicate key is tried again; any other error leaves the loop at once through
            // echec.
            if (essai >= 4) throw;
        }
    }
    TVersionCreance v;
    v.SetCreanceID(id);
    v.SetCompteCGID(s.compteId);
    v.SetMontantTotal(s.montant);
    // Deadline, division and address are kept for pupils only; for the other origins they are
    // dropped even if the entry carries them.
    if (eleve) {
        if (s.delai.isValid()) v.SetDelai(s.delai.date());
        v.SetDivisionEleve(s.divisionEleve.trimmed());
        v.SetAdresse1(s.adresse1.trimmed());
        v.SetAdresse2(s.adresse2.trimmed());
        v.SetCodePostal(s.codePostal.trimmed());
        v.SetVille(s.ville.trimmed().toUpper());
    }
    v.SetReference(s.reference.trimmed());
    v.SetDebiteur(s.debiteur.trimmed());
    v.SetCommentaire(s.commentaire.trimmed());
    v.SetNoVersion(1);
    v.SetAnnulee(QStringLiteral("N"));
    v.SetArchive(QStringLiteral("N"));
    v.SetDateVersion(ctx_.dateTravail);
    // Stored as NULL, as the insert writes this column only for a value above 0.
    v.SetConstatation(-1);
    InsertVersionCreance(v);
    trans.Commit();
    // Filled only after the commit, so the caller never holds the number of a receivable that was
    // not created.
    if (numeroCree) *numeroCree = numero;
    return id;
}

void TdmCreances::nouvelleVersion(TVersionCreance& v) {
    // Replaces the current version by `v`: version 2 is archived and version 3 inserted as
    // current. `v` must have been loaded by RechercheVersionCreance and then altered, as all its
    // fields are copied. Archiving comes first, while `v` still has the old id, and stops
    // everything if someone else was quicker. Between the two statements the receivable has no
    // current version, so the caller must hold a transaction.
    if (!ArchiveVersionCreance(v.VERSION_CREANCE_ID())) throw EVersionPerimee();
    v.SetNoVersion(v.NO_VERSION() + 1);
    // The link to the reception stays on the archived version; the new one comes from this
    // program's user.
    v.SetReceptionID(std::nullopt);
    v.SetArchive(QStringLiteral("N"));
    v.SetDateVersion(ctx_.dateTravail);
    InsertVersionCreance(v);
}

bool TdmCreances::ModifierCreance(const Creance& c, const SaisieCreance& s) {
    // Only a pupil receivable entered here, thus with an entry number, can change pupil. On a
    // received one a different number in the entry is ignored, and if nothing else changed the
    // method returns false.
    const bool changeEleve = c.origine == QLatin1String("1") && c.numeroSaisie > 0 &&
                             !memeTexte(c.numeroEleve, s.numeroEleve);
    const bool change = s.compteId != c.compteId || s.montant != c.montantTotal || s.delai != c.delai ||
                        !memeTexte(s.reference, c.reference) || !memeTexte(s.adresse1, c.adresse1) ||
                        !memeTexte(s.adresse2, c.adresse2) || !memeTexte(s.codePostal, c.codePostal) ||
                        !memeTexte(s.ville, c.ville) || !memeTexte(s.divisionEleve, c.divisionEleve) ||
                        !memeTexte(s.debiteur, c.debiteur) || !memeTexte(s.commentaire, c.commentaire);
    // Without a real change no transaction is opened and no version is added; the caller learns
    // from false that nothing was written.
    if (!change && !changeEleve) return false;
    TransactionGuard trans(dm_);
    ControlerDecimales(s.montant, ctx_, QStringLiteral("Montant"));
    // What was collected must be what the user saw, and so must the pupil: his number is written on
    // the receivable itself, outside the versions, so the version's check would not see another
    // user's change of it.
    auto q = db::OpenStatement(dm_.MyConnection(),
                               QStringLiteral("SELECT MONTANT_REALISE, NUMERO_ELEVE FROM CREANCES WHERE CREANCE_ID = :c FOR UPDATE"),
                               {{QStringLiteral("c"), static_cast<long long>(c.creanceId)}});
    // The row stays locked until the commit, so what is compared here cannot change before the
    // writes below. A receivable that no longer exists is treated like one that was changed.
    if (q->IsEmpty() || q->Fields(0).AsCurrency() != c.montantRealise ||
        !memeTexte(q->Fields(1).IsNull() ? QString() : q->Fields(1).AsString(), c.numeroEleve))
        throw EVersionPerimee();
    // The two changes are independent: a new pupil alone updates the receivable and leaves its
    // version as it is, while both together are committed at once.
    if (changeEleve) MajCreance(c.creanceId, s.numeroEleve.left(5));
    if (change) {
        // The version is read again from the base instead of being rebuilt from `c`, which lacks
        // some of its columns: the ids of the external receipt and of the invoice, the
        // constatation and the payment date would otherwise be lost in the new version.
        TVersionCreance v;
        v.SetVersionCreanceID(c.versionId);
        if (!RechercheVersionCreance(v)) throw EQorError(dm_.GetMessageTexte(317));
        v.SetCompteCGID(s.compteId);
        v.SetMontantTotal(s.montant);
        v.SetDelai(s.delai.isValid() ? s.delai.date() : QDate());
        v.SetReference(s.reference.trimmed());
        v.SetDebiteur(s.debiteur.trimmed());
        v.SetAdresse1(s.adresse1.trimmed());
        v.SetAdresse2(s.adresse2.trimmed());
        v.SetCodePostal(s.codePostal.trimmed());
        v.SetVille(s.ville.trimmed().toUpper());
        v.SetDivisionEleve(s.divisionEleve.trimmed());
        v.SetCommentaire(s.commentaire.trimmed());
        // Throws EVersionPerimee if the loaded version was archived in the meantime; the pupil's
        // number written above is then not committed either.
        nouvelleVersion(v);
    }
    trans.Commit();
    return true;
}

bool TdmCreances::AnnulerCreance(std::int64_t creanceId, std::int64_t versionChargee) {
    // A receivable is not deleted: its current version is archived and a copy marked as cancelled
    // becomes the current one, which the lists then leave out. False means there was nothing to
    // cancel, because it is unknown, pending, already cancelled or settled; a version other than
    // the loaded one is an exception instead.
    TransactionGuard trans(dm_);
    // Still outstanding, read under lock: a receipt settling it meanwhile locks and rewrites the same
    // receivable row, so one of the two waits for the other and sees what it committed.
    std::int64_t versionCourante = 0;
    try {
        auto q = db::OpenStatement(
            dm_.MyConnection(),
            QStringLiteral("SELECT V.VERSION_CREANCE_ID, V.MONTANT_TOTAL, C.MONTANT_REALISE FROM CREANCES C "
                           "JOIN VERSIONS_CREANCES V ON V.CREANCE_ID = C.CREANCE_ID AND V.ARCHIVE = 'N' "
                           "WHERE C.CREANCE_ID = :c AND C.EN_ATTENTE = 'N' AND V.ANNULEE = 'N' FOR UPDATE"),
            {{QStringLiteral("c"), static_cast<long long>(creanceId)}});
        if (q->IsEmpty()) return false;
        versionCourante = q->Fields(0).AsLargeInt();
        // The rule of kEnCours, evaluated on the locked rows: 100 due and 100 collected is settled
        // and cannot be cancelled, unless a receipt line is still unposted. The query on the lines
        // runs only when the amounts are equal, and it locks what it finds.
        const bool enCours =
            q->Fields(1).AsCurrency() != q->Fields(2).AsCurrency() ||
            db::Exists(dm_.MyConnection(),
                       QStringLiteral("SELECT 1 FROM LIGNES_ENCAISSEMENTS WHERE CREANCE_ID = :c AND "
                                      "VERSION_CREANCE_ID IS NULL LIMIT 1 FOR UPDATE"),
                       {{QStringLiteral("c"), static_cast<long long>(creanceId)}});
        if (!enCours) return false;
    } catch (const db::DbConflict&) {
        // A conflict with another user is passed on as it is, without the "reading failed" text
        // that echec would record. This handler has to stay before the general one, since the
        // first that matches is taken.
        throw;
    } catch (const std::exception& e) {
        echec(L("LEDR : Echec à la lecture de la créance."), "RechercheCreance", e);
    }
    // If another user modified the receivable after it was loaded, the current id differs, and
    // cancelling would bear on figures this user has not seen. The locked read above keeps the
    // current version from changing after this test.
    if (versionCourante != versionChargee) throw EVersionPerimee();
    TVersionCreance v;
    v.SetVersionCreanceID(versionCourante);
    if (!RechercheVersionCreance(v)) throw EQorError(dm_.GetMessageTexte(317));
    // The cancelling version keeps the comment, the invoice for services and the constatation.
    v.SetAnnulee(QStringLiteral("O"));
    // Everything loaded above goes into the cancelling version, amount included; only the flag,
    // the version number, the date, the reception and the id differ from the version it replaces.
    nouvelleVersion(v);
    trans.Commit();
    return true;
}

bool TdmCreances::ChangerCompteEnAttente(const Creance& c, std::int64_t compteId) {
    // Choosing the account already in place is not an error: nothing is checked or written, and
    // false tells the caller so.
    if (compteId == c.compteId) return false;
    TransactionGuard trans(dm_);
    // In place, but only on the version the user loaded, still current, still pending and still on the
    // account the user saw: the change writes no new version, so another user's change of the
    // account would otherwise be undone.
    if (!db::Exists(dm_.MyConnection(),
                    QStringLiteral("SELECT 1 FROM VERSIONS_CREANCES V JOIN CREANCES C ON C.CREANCE_ID = V.CREANCE_ID "
                                   "WHERE V.VERSION_CREANCE_ID = :v AND V.ARCHIVE = 'N' AND C.EN_ATTENTE = 'O' AND "
                                   "V.COMPTE_CG_ID <=> :compte FOR UPDATE"),
                    {{QStringLiteral("v"), static_cast<long long>(c.versionId)},
                     {QStringLiteral("compte"), c.compteId ? db::Value(static_cast<long long>(c.compteId)) : db::Value()}}))
        throw EVersionPerimee();
    // The check above still holds its lock, so nothing can slip in before this write. It compares
    // accounts with <=> because most of the use is on receivables without one: NULL <=> NULL is
    // true, whereas NULL = NULL is not and would make each of them look outdated.
    UpdateCompteVersionCreance(c.versionId, compteId);
    trans.Commit();
    return true;
}

}  // namespace qor::ledrin::receivables
