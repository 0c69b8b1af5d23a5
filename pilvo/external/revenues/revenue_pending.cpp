/*
 * Lists an establishment's external invoices and credit notes not yet validated, reads one for
 * editing, and saves the budget line or reversal order it is charged to. Liste builds one union
 * that feeds both the grid and the print rows, so the two share their filters. The offered orders
 * and their debtors come from queries sharing one set of joins and one condition, whose parameters
 * must be bound before opening. The saves go through sauver, which can run the same closure again.
 * What an invoice takes from an order lives in two places, its imputation rows and the order's
 * MONTANT_REALISE, and both must change together.
 */
#include "pilvo/external/revenues/revenue_pending.h"

#include "framework/exceptions.h"
#include "framework/main_data_module.h"
#include "framework/user.h"
#include "pilvo/budget/imputation_lines.h"
#include "pilvo/expenses/liquidations/lookups.h"
#include "pilvo/shell/save_loop.h"
#include "pilvo/transfers/reversals/reversal_lines.h"
#include "pilvo/transfers/reversals/reversal_liquidation.h"
#include "platform/db/connection.h"
#include "platform/db/statement.h"
#include "framework/tools.h"

namespace qor::pilvo::external {

namespace {
// Decodes literals as UTF-8, which the accented messages further down need.
QString T(const char* s) {
    return QString::fromUtf8(s);
}

// One select of the list's union, the invoices' or the credit notes'. Columns 0 to 11 are read by
// position (the print's rows), 12 to 14 are the grid's texts.
QString Select(bool avoirs, const QString& filtre) {
    // CONCAT_WS skips NULL parts, so a line with service FC, no domain, no activity and account
    // 7000 reads 'FC - 7000' with no empty dashes. A document without a budget line gives an empty
    // text.
    const QString imputation = T("CONCAT_WS(' - ', SR.CODE, D.CODE, A.CODE, CR.NUMERO)");
    const QString externe = T("CONCAT_WS(' - ', F.SERVICE, F.COMPTE_CL7)");
    // A NULL order id makes the comparison NULL, so the CASE falls to ELSE and the row shows its
    // budget line. A row charged to an order shows the external service and account instead.
    const QString affichage = T(", CASE WHEN RI.RECETTE_EXTOURNE_ID > 0 THEN 'Oui' ELSE '' END AS EXTOURNE, "
                                "CASE WHEN RI.RECETTE_EXTOURNE_ID > 0 THEN ") +
                              externe + T(" ELSE ") + imputation + T(" END AS IMPUTATION, ");
    // Both selects must keep the same fifteen columns in the same order. Column 11 is the amount
    // to print: it takes the imputation row's amount when there is an order, so an invoice of 100
    // with 60 on its order and 40 in excess prints 60. Credit notes are negated there, while
    // column 7 keeps the document's amount with its own sign. The invoice join tests DEPASSEMENT
    // in its ON clause, so an invoice with no imputation row stays in the list and an excess row
    // does not repeat it.
    QString s = avoirs ? T("SELECT F.FACTURE_EXT_ID, AV.AVOIR_EXT_ID, F.NUMERO, AV.NUMERO, "
                           "RI.RECETTE_EXTOURNE_ID, ") +
                             imputation +
                             T(", F.DEBITEUR, AV.MONTANT, AV.NB_PIECES, AV.ETAT, ") + externe +
                             T(", -CASE WHEN RI.RECETTE_EXTOURNE_ID IS NULL THEN AV.MONTANT ELSE RI.MONTANT END") +
                             affichage +
                             T("CASE WHEN AV.ETAT = 'M' THEN 'A modifier' ELSE 'Admis' END "
                               "FROM AVOIRS_EXT AV JOIN RECETTES_IMPUTATIONS RI ON RI.RECETTE_IMPUTATION_ID "
                               "= AV.RECETTE_IMPUTATION_ID "
                               "JOIN FACTURES_EXT F ON F.FACTURE_EXT_ID = RI.FACTURE_EXT_ID ")
                       : T("SELECT F.FACTURE_EXT_ID AS FACTURE_EXT_ID, 0 AS AVOIR_EXT_ID, F.NUMERO AS NUM_FAC, "
                           "0 AS NUM_AV, RI.RECETTE_EXTOURNE_ID AS REC_EXT_ID, ") +
                             imputation +
                             T(" AS IMPUTATION_BUDGET, F.DEBITEUR AS DEBITEUR, F.MONTANT AS MONTANT, F.NB_PIECES AS "
                               "NB_PIECES, F.ETAT AS CODE_ETAT, ") +
                             externe +
                             T(" AS IMPUTATION_EXT, CASE WHEN RI.RECETTE_EXTOURNE_ID IS NULL THEN F.MONTANT ELSE "
                               "RI.MONTANT END AS MONTANT_IMPRESSION") +
                             affichage +
                             T("CASE WHEN F.ETAT = 'M' THEN 'A modifier' ELSE 'Admis' END AS ETAT "
                               "FROM FACTURES_EXT F LEFT JOIN RECETTES_IMPUTATIONS RI ON RI.FACTURE_EXT_ID = "
                               "F.FACTURE_EXT_ID "
                               "AND RI.DEPASSEMENT = 'N' ");
    // LEFT JOINs, because a document may have no budget line and a budget line may have no domain
    // or activity. Inner joins would drop those documents from the list.
    s +=
        T("LEFT JOIN IMPUTATIONS I ON I.IMPUTATION_ID = RI.IMPUTATION_ID LEFT JOIN SERVICES S ON "
          "S.SERVICE_ID = I.SERVICE_ID "
          "LEFT JOIN SERVICES_REFERENCES SR ON SR.SERVICE_REFERENCE_ID = S.SERVICE_REFERENCE_ID LEFT JOIN "
          "DOMAINES D ON "
          "D.DOMAINE_ID = I.DOMAINE_ID LEFT JOIN ACTIVITES A ON A.ACTIVITE_ID = I.ACTIVITE_ID LEFT JOIN "
          "COMPTES C ON "
          "C.COMPTE_ID = I.COMPTE_ID LEFT JOIN COMPTES_REFERENCES CR ON CR.COMPTE_REFERENCE_ID = "
          "C.COMPTE_REFERENCE_ID ");
    // State V leaves the list in both selects. The establishment has a different parameter name in
    // each half, so the values must carry both E and E2.
    s += avoirs ? T("WHERE F.ETABLISSEMENT_ID = :E2 AND AV.ETAT <> 'V'")
                : T("WHERE F.ETABLISSEMENT_ID = :E AND F.ETAT <> 'V'");
    return s + filtre;
}

// The union of both selects under a selection, without order; its values in `v`.
QString Liste(SelectionRecExt selection, const QString& filtre, const QString& etablissement,
              db::NamedValues& v) {
    QString condition;
    switch (selection) {
        case SelectionRecExt::Tout:
            break;
        case SelectionRecExt::Facture:
            condition = T(" AND F.FACTURE_EXT_ID = :FILTRE");
            break;
        case SelectionRecExt::Domaine:
            condition = T(" AND I.DOMAINE_ID = :FILTRE");
            break;
        case SelectionRecExt::Activite:
            condition = T(" AND I.ACTIVITE_ID = :FILTRE");
            break;
        case SelectionRecExt::Compte:
            condition = T(" AND C.COMPTE_REFERENCE_ID = :FILTRE");
            break;
        case SelectionRecExt::SurExtourne:
            // "0" means charged to an order and any other text means not charged, matching the two
            // keys that ListeFiltre returns.
            condition = filtre == QLatin1String("0") ? T(" AND RI.RECETTE_EXTOURNE_ID IS NOT NULL")
                                                     : T(" AND RI.RECETTE_EXTOURNE_ID IS NULL");
            break;
    }
    // Tout and SurExtourne put no :FILTRE in the SQL, so no value is added for them. For the
    // others, a text that is not a number becomes 0.
    const bool parametre = selection != SelectionRecExt::Tout && selection != SelectionRecExt::SurExtourne;
    v = {{QStringLiteral("E"), etablissement}, {QStringLiteral("E2"), etablissement}};
    if (parametre) {
        v.push_back({QStringLiteral("FILTRE"), filtre.toLongLong()});
        v.push_back({QStringLiteral("FILTRE2"), filtre.toLongLong()});
    }
    // The invoice select comes first because a UNION takes its column names from its first select,
    // and only that one gives the aliases the grid, the sort keys and the CODE_ETAT test use. The
    // replacement works on a copy, since QString::replace changes the string in place.
    return Select(false, condition) + T(" UNION ALL ") +
           Select(true, QString(condition).replace(QStringLiteral(":FILTRE"), QStringLiteral(":FILTRE2")));
}
}  // namespace

// The restrictions are read once here and kept. Without a user in the context they stay unset, and
// the order queries then add no restriction clause.
TdmRecExtEnAttente::TdmRecExtEnAttente(TdmMain& dm, const SessionContext& contexte)
    : qrGrilleVisu(&dm.MyConnection()), dm_(dm), contexte_(contexte) {
    if (contexte_.user)
        restrictions_ = TRestrictions::Charger(dm.MyConnection(), contexte_.user->UtilisateurId(), contexte_.etablissementId);
    // The invoice select gives 0 as credit note number, so 0 is shown as an empty cell.
    qrGrilleVisu.SetDisplayHandler(QStringLiteral("NUM_AV"), [](const db::Field& f) {
        return f.IsNull() || f.AsInteger() == 0 ? QString() : f.AsString();
    });
    qrGrilleVisu.SetDisplayHandler(QStringLiteral("MONTANT"),
                                   [](const db::Field& f) { return f.IsNull() ? QString() : MontantToStr(f.AsCurrency()); });
}

// Number 12 of service FC on account 7000 gives "12 : FC - 7000".
QString TOrdreExtourne::Texte() const {
    return QString::number(numero) + QStringLiteral(" : ") + service + QStringLiteral(" - ") + compte;
}

// Fills the grid and returns whether the whole selection is admitted. In the closing query,
// CODE_ETAT = 'A' is 1 or 0 for each row, so states A, A, M have a minimum of 0 and give false. An
// empty list has no minimum and gives false too.
bool TdmRecExtEnAttente::OuvrirGrilleVisu(SelectionRecExt selection, const QString& filtre, int tri) {
    db::NamedValues v;
    const QString sql = Liste(selection, filtre, contexte_.etablissementId, v);
    qrGrilleVisu.Close();
    std::vector<db::OrderKey> ordre;
    // These are column names of the first select. IMPUTATION is therefore the displayed text,
    // which for a row on an order is the external service and account.
    const QStringList cles = tri == 1 ? QStringList{T("IMPUTATION"), T("NUM_FAC"), T("NUM_AV")}
                                      : QStringList{T("NUM_FAC"), T("NUM_AV"), T("IMPUTATION")};
    for (const QString& c : cles) ordre.push_back({c});
    // The two ids settle ties: an invoice and its credit notes share FACTURE_EXT_ID but differ in
    // AVOIR_EXT_ID, 0 being the invoice itself.
    ordre.push_back({T("FACTURE_EXT_ID")});
    ordre.push_back({T("AVOIR_EXT_ID")});
    // The SQL must be set before the parameters are looked up, since their names come from it, and
    // the values must be in place before Open.
    qrGrilleVisu.SetSQL(sql, ordre);
    for (const db::NamedValue& n : v)
        if (db::Param* p = qrGrilleVisu.FindParam(n.name)) p->SetValue(n.value);
    qrGrilleVisu.Open();
    // Admitted all: at least one document, none in another state (read over the whole list).
    return db::ScalarInteger(conn(), T("SELECT MIN(CODE_ETAT = 'A') FROM (") + sql + T(") L"), v, 0) == 1;
}

// Returns key and label pairs for one selection. The key is the text to pass back as `filtre`: an
// id, or "0" and "1" for SurExtourne. Tout has nothing to choose from and gives an empty list.
std::vector<TValeurFiltreRecExt> TdmRecExtEnAttente::ListeFiltre(SelectionRecExt selection) {
    std::vector<TValeurFiltreRecExt> r;
    if (selection == SelectionRecExt::SurExtourne) {
        r.push_back({QStringLiteral("0"), QStringLiteral("0 - Oui")});
        r.push_back({QStringLiteral("1"), QStringLiteral("1 - Non")});
        return r;
    }
    // The pending invoices: the invoice itself or one of its credit notes not validated.
    const QString enAttente = T("F.ETABLISSEMENT_ID = :E AND (F.ETAT <> :V OR EXISTS (SELECT 1 FROM AVOIRS_EXT AV "
                                "JOIN RECETTES_IMPUTATIONS R2 ON R2.RECETTE_IMPUTATION_ID = AV.RECETTE_IMPUTATION_ID "
                                "WHERE R2.FACTURE_EXT_ID = F.FACTURE_EXT_ID AND AV.ETAT <> :V))");
    // Inner joins: an invoice with no budget line contributes no domain, activity or account.
    // Excess rows are not set aside here, so their domain and account are offered as well.
    const QString lignes = T("FROM FACTURES_EXT F JOIN RECETTES_IMPUTATIONS RI ON RI.FACTURE_EXT_ID = F.FACTURE_EXT_ID "
                             "JOIN IMPUTATIONS I ON I.IMPUTATION_ID = RI.IMPUTATION_ID ");
    QString sql;
    switch (selection) {
        case SelectionRecExt::Facture:
            // The third column is there only for sorting. With DISTINCT the sort key has to be
            // among the selected columns, and sorting on the number itself differs from sorting on
            // the label's text.
            sql = T("SELECT DISTINCT F.FACTURE_EXT_ID, CONCAT(F.NUMERO, ' - ', COALESCE(F.DEBITEUR, '')), F.NUMERO "
                    "FROM FACTURES_EXT F WHERE ") +
                  enAttente + T(" ORDER BY 3, 1");
            break;
        case SelectionRecExt::Domaine:
            sql = T("SELECT DISTINCT D.DOMAINE_ID, CONCAT(D.CODE, ' - ', COALESCE(D.LIBELLE, '')), D.CODE ") + lignes +
                  T("JOIN DOMAINES D ON D.DOMAINE_ID = I.DOMAINE_ID WHERE ") + enAttente + T(" ORDER BY 3, 1");
            break;
        case SelectionRecExt::Activite:
            // Rows charged to an order are left out, so an activity used only by such rows is not
            // offered.
            sql = T("SELECT DISTINCT A.ACTIVITE_ID, CONCAT(A.CODE, ' - ', COALESCE(A.LIBELLE, '')), A.CODE ") + lignes +
                  T("JOIN ACTIVITES A ON A.ACTIVITE_ID = I.ACTIVITE_ID WHERE RI.RECETTE_EXTOURNE_ID IS NULL AND ") +
                  enAttente + T(" ORDER BY 3, 1");
            break;
        case SelectionRecExt::Compte:
            sql = T("SELECT DISTINCT CR.COMPTE_REFERENCE_ID, CONCAT(CR.NUMERO, ' - ', COALESCE(CR.LIBELLE, '')), "
                    "CR.NUMERO ") +
                  lignes +
                  T("JOIN COMPTES C ON C.COMPTE_ID = I.COMPTE_ID JOIN COMPTES_REFERENCES CR ON "
                    "CR.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID WHERE ") +
                  enAttente + T(" ORDER BY 3, 1");
            break;
        default:
            return r;
    }
    auto q = db::OpenStatement(conn(), sql,
                               {{QStringLiteral("E"), contexte_.etablissementId}, {QStringLiteral("V"), QStringLiteral("V")}});
    for (q->First(); !q->Eof(); q->Next()) r.push_back({q->Fields(0).AsString(), q->Fields(1).AsString()});
    return r;
}

namespace {
// The invoice, its first row without excess and that row's budget line; `cle` selects the document.
const char* const kDocument =
    "SELECT F.FACTURE_EXT_ID, F.NUMERO, F.DEBITEUR, F.ADRESSE, F.CODE_POSTAL, F.VILLE, F.SERVICE, F.DOMAINE, "
    "F.ACTIVITE, F.COMPTE_CL7, RI.IMPUTATION_ID, I.SERVICE_ID, I.DOMAINE_ID, I.ACTIVITE_ID, I.COMPTE_ID, "
    "RI.RECETTE_EXTOURNE_ID, X.DEBITEUR, %1 "
    "FROM %2 LEFT JOIN IMPUTATIONS I ON I.IMPUTATION_ID = RI.IMPUTATION_ID "
    "LEFT JOIN RECETTES_EXTOURNES X ON X.RECETTE_EXTOURNE_ID = RI.RECETTE_EXTOURNE_ID "
    "WHERE F.ETABLISSEMENT_ID = :E AND %3 ORDER BY RI.DEPASSEMENT, RI.RECETTE_IMPUTATION_ID LIMIT 1";

// Reads the columns of kDocument by position. 0 to 16 are fixed, 17 to 20 come from the caller's
// %1, and 21 and 22 exist only when `avoir` is true, so adding a column means renumbering here and
// in both callers. Sorting by DEPASSEMENT puts 'N' before 'O', so LIMIT 1 keeps the ordinary row
// of a split invoice and not its excess.
std::optional<TDocumentRecExt> LireDocument(db::Connection& c, const QString& sql, const db::NamedValues& v,
                                            bool avoir) {
    auto q = db::OpenStatement(c, sql, v);
    if (q->IsEmpty()) return std::nullopt;
    TDocumentRecExt d;
    // NULL becomes -1, which marks a missing budget line, domain or activity. MajFacture uses the
    // same -1 for an absent domain or activity.
    const auto id = [&](int i) { return q->Fields(i).IsNull() ? -1 : q->Fields(i).AsInteger(); };
    d.factureId = q->Fields(0).AsLargeInt();
    d.facture = q->Fields(1).AsString();
    d.debiteur = q->Fields(2).AsString();
    d.adresse = q->Fields(3).AsString();
    d.codePostal = q->Fields(4).AsString();
    d.ville = q->Fields(5).AsString();
    d.service = q->Fields(6).AsString();
    d.domaine = q->Fields(7).AsString();
    d.activite = q->Fields(8).AsString();
    d.compte = q->Fields(9).AsString();
    d.imputationId = id(10);
    d.serviceId = id(11);
    d.domaineId = id(12);
    d.activiteId = id(13);
    d.compteId = id(14);
    d.ordreId = q->Fields(15).IsNull() ? -1 : q->Fields(15).AsLargeInt();
    d.debiteurExtourne = q->Fields(16).AsString();
    d.montant = q->Fields(17).AsCurrency();
    d.nbPieces = q->Fields(18).AsInteger();
    d.etat = q->Fields(19).AsString();
    d.commentaire = q->Fields(20).AsString();
    if (avoir) {
        d.avoirId = q->Fields(21).AsLargeInt();
        d.avoir = q->Fields(22).AsInteger();
    }
    return d;
}
}  // namespace

// The LEFT JOIN still finds an invoice that has no imputation row, with its budget ids at -1. The
// result is empty for an unknown id, another establishment or a validated invoice.
std::optional<TDocumentRecExt> TdmRecExtEnAttente::RechercheFacture(std::int64_t factureId) {
    const QString sql = T(kDocument).arg(
        T("F.MONTANT, F.NB_PIECES, F.ETAT, F.COMMENTAIRE"),
        T("FACTURES_EXT F LEFT JOIN RECETTES_IMPUTATIONS RI ON RI.FACTURE_EXT_ID = F.FACTURE_EXT_ID"),
        T("F.FACTURE_EXT_ID = :ID AND F.ETAT <> 'V'"));
    return LireDocument(conn(), sql, {{QStringLiteral("E"), contexte_.etablissementId}, {QStringLiteral("ID"), factureId}},
                        false);
}

// Starts from the credit note and reaches its invoice through the one imputation row it names. The
// budget line and order are therefore those of that row, while amount, pieces, state and comment
// are the credit note's own.
std::optional<TDocumentRecExt> TdmRecExtEnAttente::RechercheAvoir(std::int64_t avoirId) {
    const QString sql = T(kDocument).arg(
        T("AV.MONTANT, AV.NB_PIECES, AV.ETAT, AV.COMMENTAIRE, AV.AVOIR_EXT_ID, AV.NUMERO"),
        T("AVOIRS_EXT AV JOIN RECETTES_IMPUTATIONS RI ON RI.RECETTE_IMPUTATION_ID = AV.RECETTE_IMPUTATION_ID "
          "JOIN FACTURES_EXT F ON F.FACTURE_EXT_ID = RI.FACTURE_EXT_ID"),
        T("AV.AVOIR_EXT_ID = :ID AND AV.ETAT <> 'V'"));
    return LireDocument(conn(), sql, {{QStringLiteral("E"), contexte_.etablissementId}, {QStringLiteral("ID"), avoirId}},
                        true);
}

// An external invoice goes only to a reversal order of the continuing-education service, that no
// revenue entry still waiting for its order holds, and that the user's restrictions let him see.
QString TdmRecExtEnAttente::conditionOrdreOffert() const {
    // The fragment begins with AND, so it must follow a condition, and it relies on the aliases X,
    // I, S and SR of kJointuresOrdre. A query that includes it has to pass through lierOrdreOffert
    // before it is opened.
    QString c = T(" AND SR.CODE = :SERVICE_DEFAUT AND NOT EXISTS (SELECT 1 FROM RECETTES_IMPUTATIONS RSI JOIN "
                  "RECETTES_SAISIES RS ON RS.RECETTE_SAISIE_ID = RSI.RECETTE_SAISIE_ID WHERE RSI.RECETTE_EXTOURNE_ID = "
                  "X.RECETTE_EXTOURNE_ID AND RS.ORDRE_RECETTES_ID IS NULL)");
    if (restrictions_)
        c += reversals::RestrictionsLigne(*restrictions_, T("S.SERVICE_REFERENCE_ID"), T("I.DOMAINE_ID"), T("I.ACTIVITE_ID"));
    return c;
}

// Counterpart of conditionOrdreOffert: both test restrictions_, so the parameters bound here are
// the ones that were written into the SQL.
void TdmRecExtEnAttente::lierOrdreOffert(db::Query& q) const {
    q.ParamByName(T("SERVICE_DEFAUT")).SetValue(T("FC"));
    if (restrictions_) reversals::LierRestrictions(*restrictions_, q);
}

namespace {
// The joins are all LEFT so that the order already held by an invoice is found even if its budget
// line is incomplete. For the other orders, the test on SR.CODE in the offered condition removes
// those without a service.
const char* const kJointuresOrdre =
    " FROM RECETTES_EXTOURNES X LEFT JOIN IMPUTATIONS I ON I.IMPUTATION_ID = X.IMPUTATION_ID "
    "LEFT JOIN DOMAINES D ON D.DOMAINE_ID = I.DOMAINE_ID LEFT JOIN ACTIVITES A ON A.ACTIVITE_ID = I.ACTIVITE_ID "
    "LEFT JOIN SERVICES S ON S.SERVICE_ID = I.SERVICE_ID LEFT JOIN SERVICES_REFERENCES SR ON "
    "SR.SERVICE_REFERENCE_ID = S.SERVICE_REFERENCE_ID LEFT JOIN COMPTES C ON C.COMPTE_ID = I.COMPTE_ID "
    "LEFT JOIN COMPTES_REFERENCES CR ON CR.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID ";
}  // namespace

// Lists the debtors having at least one order to offer, plus the debtor of `courant`. The offered
// conditions sit together on one side of an OR: an order of 500 with 500 realised is not offered,
// but stays listed when it is the current one.
QStringList TdmRecExtEnAttente::GetDebiteurs(std::int64_t courant) {
    QStringList r;
    try {
        auto q = db::NewStatement(
            conn(),
            T("SELECT DISTINCT X.DEBITEUR") + QString::fromLatin1(kJointuresOrdre) +
                T("WHERE X.ETABLISSEMENT_ID = :E AND X.DEBITEUR IS NOT NULL AND ((X.MONTANT > X.MONTANT_REALISE") +
                conditionOrdreOffert() + T(") OR X.RECETTE_EXTOURNE_ID = :C) ORDER BY 1"),
            {{QStringLiteral("E"), contexte_.etablissementId}, {QStringLiteral("C"), courant}});
        // The statement is created without being opened, because the service and the restriction
        // values still have to be bound.
        lierOrdreOffert(*q);
        q->Open();
        for (q->First(); !q->Eof(); q->Next()) r << q->Fields(0).AsString();
    } catch (const std::exception& e) {
        dm_.Log('W', T("PILVO : Erreur lors de la recherche des débiteurs !"), QString::fromUtf8(e.what()));
        throw;
    }
    return r;
}

// Applies the same offer rule as GetDebiteurs to one debtor, matched by exact name, so each name
// listed there leads to at least one order here unless the data changed in between. Orders without
// a number count as 0 and come first.
std::vector<TOrdreExtourne> TdmRecExtEnAttente::GetRecExtourne(const QString& debiteur, std::int64_t courant) {
    std::vector<TOrdreExtourne> r;
    // Declared outside the try block because the rows are read after it. Only failures to prepare,
    // bind or open are logged with the debtor's name.
    std::unique_ptr<db::Query> q;
    try {
        q = db::NewStatement(
            conn(),
            T("SELECT X.RECETTE_EXTOURNE_ID, COALESCE(X.NUMERO, 0), COALESCE(X.NO_ORDRE, 0), COALESCE(X.NO_BORDEREAU, 0), "
              "X.MONTANT, X.MONTANT_REALISE, X.REFERENCE, X.DEBITEUR, SR.CODE, CR.NUMERO, CONCAT_WS(' - ', SR.CODE, D.CODE, "
              "A.CODE, CR.NUMERO)") +
                QString::fromLatin1(kJointuresOrdre) +
                T("WHERE X.ETABLISSEMENT_ID = :E AND X.DEBITEUR = :D AND ((X.MONTANT > X.MONTANT_REALISE") +
                conditionOrdreOffert() + T(") OR X.RECETTE_EXTOURNE_ID = :C) ORDER BY X.NUMERO, X.RECETTE_EXTOURNE_ID"),
            {{QStringLiteral("E"), contexte_.etablissementId}, {QStringLiteral("D"), debiteur}, {QStringLiteral("C"), courant}});
        lierOrdreOffert(*q);
        q->Open();
    } catch (const std::exception& e) {
        dm_.Log('W', T("PILVO : Impossible de récupérer les recettes d'extourne du débiteur ") + debiteur,
                QString::fromUtf8(e.what()));
        throw;
    }
    for (q->First(); !q->Eof(); q->Next()) {
        TOrdreExtourne o;
        o.id = q->Fields(0).AsLargeInt();
        o.numero = q->Fields(1).AsInteger();
        o.noOrdre = q->Fields(2).AsInteger();
        o.noBordereau = q->Fields(3).AsInteger();
        o.montant = q->Fields(4).AsCurrency();
        o.realise = q->Fields(5).AsCurrency();
        o.reference = q->Fields(6).AsString();
        o.debiteur = q->Fields(7).AsString();
        o.service = q->Fields(8).AsString();
        o.compte = q->Fields(9).AsString();
        o.imputation = q->Fields(10).AsString();
        r.push_back(std::move(o));
    }
    return r;
}

// Wraps the method of the same name with a lower-case initial, adding the log entry before the
// error goes on to the caller.
Currency TdmRecExtEnAttente::DisponibleDepassement(std::int64_t ordreId) {
    try {
        return disponibleDepassement(ordreId);
    } catch (const std::exception& e) {
        dm_.Log('W', T("PILVO : Erreur lors de la recherche du dépassement"), QString::fromUtf8(e.what()));
        throw;
    }
}

// Looks up the budget available for an excess on the order's own service and account, but under
// the special domain and activity used for excesses. EnregistrerExtourne charges the excess to the
// same combination, so the two must stay in step.
Currency TdmRecExtEnAttente::disponibleDepassement(std::int64_t ordreId) {
    auto ordre = db::OpenStatement(conn(),
                                   T("SELECT I.SERVICE_ID, I.COMPTE_ID FROM RECETTES_EXTOURNES X JOIN IMPUTATIONS I ON "
                                     "I.IMPUTATION_ID = X.IMPUTATION_ID WHERE X.RECETTE_EXTOURNE_ID = :O"),
                                   {{QStringLiteral("O"), ordreId}});
    const reversals::TDomActDepassement da =
        reversals::DomaineActiviteDepassement(dm_, contexte_.etablissementId, QStringLiteral("0PEXP"));
    // Zero is returned when the order or its budget line is not found, when the excess domain or
    // activity does not exist, and below when no available amount is found. A caller cannot tell
    // these cases from a budget that is used up.
    if (ordre->IsEmpty() || da.domaineId <= 0 || da.activiteId <= 0) return Currency();
    budget::TDepassementBudget d(conn());
    d.genre = budget::TDepassementBudget::Recette;
    d.Reset();
    d.LireDisponible(ordre->Fields(0).AsInteger(), da.domaineId, da.activiteId, ordre->Fields(1).AsInteger(), false);
    return d.disponibleTrouve ? d.montantDisponible : Currency();
}

// True when the invoice has an excess row although its order is no longer exactly used up. If an
// order of 500 falls back to 450 realised, 50 of the excess could now go on the order, so the
// split is out of date.
bool TdmRecExtEnAttente::DepassementARecalculer(std::int64_t factureId) {
    return db::Exists(conn(),
                      T("SELECT 1 FROM RECETTES_IMPUTATIONS RI JOIN RECETTES_EXTOURNES X ON X.RECETTE_EXTOURNE_ID = "
                        "RI.RECETTE_EXTOURNE_ID WHERE RI.FACTURE_EXT_ID = :F AND RI.DEPASSEMENT = 'O' AND X.MONTANT <> "
                        "X.MONTANT_REALISE"),
                      {{QStringLiteral("F"), factureId}});
}

db::Connection& TdmRecExtEnAttente::conn() {
    return dm_.MyConnection();
}

// Every save is tried again when another user changed the same rows meanwhile; a save that cannot be
// made is told whatever stopped it.
void TdmRecExtEnAttente::sauver(const std::function<void()>& ecrire) {
    // Since `ecrire` may run more than once, it must read everything it relies on again and assign
    // its results instead of adding to them.
    const ResultatSauvegarde r = SauverAvecReprises<EDBMAJCumul>(
        dm_, 3, ecrire,
        [this](const QString& texte) { dm_.Log('E', texte, QStringLiteral("TdmRecExtEnAttente.Sauver")); });
    // A stop that carries its own message keeps it, so the user reads the precise reason. Other
    // failures, and a stop without text, get the general wording of TexteEchecSauvegarde.
    if (r.issue != IssueSauvegarde::Sauvee)
        throw EDBMAJImpossible(r.issue == IssueSauvegarde::Arretee && !r.message.isEmpty()
                                   ? r.message
                                   : TexteEchecSauvegarde(r));
}

// Reads the same union as the grid into plain rows for printing, and sets `tousAdmis` by the same
// rule as OuvrirGrilleVisu's result.
std::vector<TLigneRecExtAttente> TdmRecExtEnAttente::RemplitGrilleVisu(SelectionRecExt selection,
                                                                       const QString& filtre, int tri,
                                                                       bool& tousAdmis) {
    db::NamedValues v;
    QString sql = Liste(selection, filtre, contexte_.etablissementId, v);
    // Added after the last select, the ORDER BY sorts the whole union. Positions count from 1
    // while Fields counts from 0, so 6 is Fields(5), the budget line, and 3 and 4 are the invoice
    // and credit note numbers.
    sql += tri == 1 ? T(" ORDER BY 6, 3, 4") : T(" ORDER BY 3, 4, 6");
    auto q = db::OpenStatement(conn(), sql, v);
    std::vector<TLigneRecExtAttente> lignes;
    tousAdmis = true;
    for (q->First(); !q->Eof(); q->Next()) {
        TLigneRecExtAttente l;
        l.factureId = q->Fields(0).AsLargeInt();
        l.avoirId = q->Fields(1).AsLargeInt();
        l.facture = q->Fields(2).AsString();
        l.avoir = q->Fields(3).AsInteger();
        // An invoice without an imputation row has NULL here and counts as not charged to an
        // order.
        l.surExtourne = !q->Fields(4).IsNull() && q->Fields(4).AsLargeInt() > 0;
        l.imputation = l.surExtourne ? q->Fields(10).AsString() : q->Fields(5).AsString();
        l.debiteur = q->Fields(6).AsString();
        l.montant = q->Fields(7).AsCurrency();
        l.nbPieces = q->Fields(8).AsInteger();
        l.etat = q->Fields(9).AsString();
        l.montantImpression = q->Fields(11).AsCurrency();
        tousAdmis = tousAdmis && l.etat == QLatin1String("A");
        lignes.push_back(std::move(l));
    }
    // The flag starts true and no row would have cleared it for an empty list, so that case is
    // turned to false here.
    tousAdmis = tousAdmis && !lignes.empty();
    return lignes;
}

// Locks the invoice row until the transaction ends, so it must run in the same transaction as the
// writes that depend on it. An empty state means that no such invoice exists in this
// establishment.
void TdmRecExtEnAttente::verrouillerFacture(std::int64_t factureId) {
    const QString etat = db::ScalarString(
        conn(),
        T("SELECT ETAT FROM FACTURES_EXT WHERE FACTURE_EXT_ID = :F AND ETABLISSEMENT_ID = :E FOR UPDATE"),
        {{QStringLiteral("F"), factureId}, {QStringLiteral("E"), contexte_.etablissementId}});
    if (etat.isEmpty() || etat == QLatin1String("V"))
        throw EDBMAJImpossible(T("Cette facture a été validée ou supprimée par un autre utilisateur."));
}

// Gives the invoice's share back to the order it was charged to, by difference, then deletes its rows.
void TdmRecExtEnAttente::annulerExtourne(std::int64_t factureId) {
    // Only ordinary rows are given back, because an excess was never added to MONTANT_REALISE. For
    // an invoice of 100 split 60 and 40, the order's realised amount drops by 60.
    auto q = db::OpenStatement(
        conn(),
        T("SELECT RECETTE_EXTOURNE_ID, MONTANT FROM RECETTES_IMPUTATIONS WHERE FACTURE_EXT_ID = :F AND "
          "DEPASSEMENT = 'N' AND RECETTE_EXTOURNE_ID IS NOT NULL"),
        {{QStringLiteral("F"), factureId}});
    for (q->First(); !q->Eof(); q->Next())
        db::Run(conn(),
                T("UPDATE RECETTES_EXTOURNES SET MONTANT_REALISE = MONTANT_REALISE - :M WHERE "
                  "RECETTE_EXTOURNE_ID = :O"),
                {{QStringLiteral("M"), q->Fields(1).AsCurrency()},
                 {QStringLiteral("O"), q->Fields(0).AsLargeInt()}});
    // Deletes all the invoice's rows, excess included, and comes last because the amounts to give
    // back are read from them. The caller has to write new rows, or the invoice is left without a
    // budget line.
    db::Run(conn(), T("DELETE FROM RECETTES_IMPUTATIONS WHERE FACTURE_EXT_ID = :F"),
            {{QStringLiteral("F"), factureId}});
}

// Charges the invoice to an ordinary budget line, taking it off its order if it had one, and
// admits it. The steps share one save, so the order's total and the invoice's rows change
// together.
void TdmRecExtEnAttente::MajFacture(std::int64_t factureId, int pieces, const QString& commentaire,
                                    int serviceId, int domaineId, int activiteId, int compteId) {
    sauver([&] {
        verrouillerFacture(factureId);
        int ligne = -1;
        // A domain or activity of 0 or less is passed as -1, the mark for none. `ligne` receives
        // the id of the budget line that the rows below will carry.
        liquidations::RechercheImputation(dm_, serviceId, domaineId > 0 ? domaineId : -1,
                                          activiteId > 0 ? activiteId : -1, compteId, true, ligne);
        const db::NamedValues f{{QStringLiteral("F"), factureId}};
        const bool surExtourne = db::Exists(conn(),
                                            T("SELECT 1 FROM RECETTES_IMPUTATIONS WHERE FACTURE_EXT_ID = :F "
                                              "AND RECETTE_EXTOURNE_ID IS NOT NULL FOR UPDATE"),
                                            f);
        // Must come before the UPDATE. An invoice split 60 and 40 loses both rows here, so the
        // UPDATE finds none and the INSERT creates a single row for the full 100 with no order.
        if (surExtourne) annulerExtourne(factureId);
        const std::int64_t lignes =
            db::Run(conn(), T("UPDATE RECETTES_IMPUTATIONS SET IMPUTATION_ID = :I WHERE FACTURE_EXT_ID = :F"),
                    {{QStringLiteral("I"), ligne}, {QStringLiteral("F"), factureId}});
        if (lignes == 0)
            db::Run(conn(),
                    T("INSERT INTO RECETTES_IMPUTATIONS (RECETTE_IMPUTATION_ID, IMPUTATION_ID, "
                      "FACTURE_EXT_ID, MONTANT, MONTANT_REIMPUTE, "
                      "DEPASSEMENT) SELECT :ID, :I, FACTURE_EXT_ID, MONTANT, 0, 'N' FROM FACTURES_EXT WHERE "
                      "FACTURE_EXT_ID = :F"),
                    {{QStringLiteral("ID"), dm_.GetNewId()},
                     {QStringLiteral("I"), ligne},
                     {QStringLiteral("F"), factureId}});
        // Saving also admits the invoice: state A is the one listed as 'Admis'. The comment is cut
        // to its first 60 characters.
        db::Run(conn(),
                T("UPDATE FACTURES_EXT SET NB_PIECES = :P, ETAT = 'A', COMMENTAIRE = :C WHERE FACTURE_EXT_ID "
                  "= :F"),
                {{QStringLiteral("P"), pieces},
                 {QStringLiteral("C"), commentaire.left(60)},
                 {QStringLiteral("F"), factureId}});
    });
}

// Changes only the number of pieces and the comment. State and budget line stay as they are, the
// latter belonging to the invoice's imputation row. The state test is part of the UPDATE itself,
// so no separate lock is taken first.
void TdmRecExtEnAttente::MajAvoir(std::int64_t avoirId, int pieces, const QString& commentaire) {
    sauver([&] {
        const std::int64_t n = db::Run(conn(),
                                       T("UPDATE AVOIRS_EXT SET NB_PIECES = :P, COMMENTAIRE = :C WHERE "
                                         "AVOIR_EXT_ID = :A AND ETAT <> 'V'"),
                                       {{QStringLiteral("P"), pieces},
                                        {QStringLiteral("C"), commentaire.left(60)},
                                        {QStringLiteral("A"), avoirId}});
        if (n == 0) throw EDBMAJImpossible(T("Cet avoir a été validé ou supprimé par un autre utilisateur."));
    });
}

// What the order could take if this invoice were charged to it afresh: its own share is added
// back. For an order of 500 with 450 realised, 60 of it by this invoice, the result is 500 - 450 +
// 60 = 110. An invoice not on the order adds 0. The figure is read without a lock, so the save
// works it out again, and it can be negative for an order realised beyond its amount.
Currency TdmRecExtEnAttente::ResteAExtourner(std::int64_t ordreId, std::int64_t factureId) {
    return db::ScalarCurrency(conn(),
                              T("SELECT X.MONTANT - X.MONTANT_REALISE + COALESCE((SELECT SUM(RI.MONTANT) "
                                "FROM RECETTES_IMPUTATIONS RI "
                                "WHERE RI.FACTURE_EXT_ID = :F AND RI.RECETTE_EXTOURNE_ID = "
                                "X.RECETTE_EXTOURNE_ID AND RI.DEPASSEMENT = 'N'), 0) "
                                "FROM RECETTES_EXTOURNES X WHERE X.RECETTE_EXTOURNE_ID = :O"),
                              {{QStringLiteral("F"), factureId}, {QStringLiteral("O"), ordreId}});
}

// Charges the invoice to an order up to what is left on it, and the rest to the excess budget
// line. It locks, checks the order, gives back the old share, splits the total, writes the rows
// and admits the invoice. The returned split is the one that was saved.
TRepartitionExtourne TdmRecExtEnAttente::EnregistrerExtourne(std::int64_t factureId, std::int64_t ordreId,
                                                             int pieces, const QString& commentaire) {
    TRepartitionExtourne r;
    sauver([&] {
        // An optional callback, run before any lock is taken and again on each new try.
        if (avantVerrou_) avantVerrou_();
        // The orders are locked first, lowest id first: the new one and any the invoice was charged to.
        const db::NamedValues f{{QStringLiteral("F"), factureId}};
        // An invoice with no rows, or none on an order, gives -1, which the loop below skips.
        const std::int64_t ancien = db::ScalarInteger(
            conn(), T("SELECT MAX(RECETTE_EXTOURNE_ID) FROM RECETTES_IMPUTATIONS WHERE FACTURE_EXT_ID = :F"),
            f, -1);
        // With old order 7 and new order 3, order 3 is locked before 7. Two saves moving invoices
        // between the same two orders thus take them in the same sequence and do not block each
        // other on them. When both ids are equal, the second lock is already held.
        for (std::int64_t o : {std::min(ancien, ordreId), std::max(ancien, ordreId)})
            if (o > 0)
                db::ScalarString(
                    conn(),
                    T("SELECT MONTANT FROM RECETTES_EXTOURNES WHERE RECETTE_EXTOURNE_ID = :O FOR UPDATE"),
                    {{QStringLiteral("O"), o}});
        verrouillerFacture(factureId);
        // The order offered when the window opened may no longer be one to charge (another user's
        // revenue entry took it meanwhile): checked again under its lock, the entries read as
        // committed. The order the invoice already holds stays its own.
        if (ordreId != ancien) {
            // Repeats the service and restriction tests of conditionOrdreOffert, but not the test
            // for an amount left. An order used up in the meantime is accepted, and the whole
            // invoice then becomes excess.
            auto offert = db::NewStatement(conn(),
                                           T("SELECT 1") + QString::fromLatin1(kJointuresOrdre) +
                                               T("WHERE X.RECETTE_EXTOURNE_ID = :O AND X.ETABLISSEMENT_ID = :E AND "
                                                 "SR.CODE = :SERVICE_DEFAUT") +
                                               (restrictions_ ? reversals::RestrictionsLigne(*restrictions_,
                                                                                             T("S.SERVICE_REFERENCE_ID"),
                                                                                             T("I.DOMAINE_ID"), T("I.ACTIVITE_ID"))
                                                              : QString()),
                                           {{QStringLiteral("O"), ordreId}, {QStringLiteral("E"), contexte_.etablissementId}});
            lierOrdreOffert(*offert);
            offert->Open();
            if (offert->IsEmpty())
                throw EDBMAJImpossible(T("Cette recette d'extourne ne peut pas recevoir une recette externe."));
            // A locking read returns the latest committed rows, where a plain SELECT could answer
            // from the transaction's earlier snapshot. The share lock also keeps the rows found
            // from changing until this save ends.
            if (db::Exists(conn(),
                           T("SELECT 1 FROM RECETTES_IMPUTATIONS RSI JOIN RECETTES_SAISIES RS ON RS.RECETTE_SAISIE_ID = "
                             "RSI.RECETTE_SAISIE_ID WHERE RSI.RECETTE_EXTOURNE_ID = :O AND RS.ORDRE_RECETTES_ID IS NULL "
                             "LIMIT 1 LOCK IN SHARE MODE"),
                           {{QStringLiteral("O"), ordreId}}))
                throw EDBMAJImpossible(T("Cette recette d'extourne est déjà imputée par une recette en attente d'ordre de "
                                         "recette."));
        }
        // Checks that the order and its budget line exist in this establishment before anything is
        // given back. For an order the invoice already holds, this is the only such check.
        auto ordre = db::OpenStatement(
            conn(),
            T("SELECT X.MONTANT, X.MONTANT_REALISE, X.IMPUTATION_ID, I.SERVICE_ID, I.COMPTE_ID FROM "
              "RECETTES_EXTOURNES X JOIN IMPUTATIONS I ON I.IMPUTATION_ID = X.IMPUTATION_ID WHERE "
              "X.RECETTE_EXTOURNE_ID = :O AND X.ETABLISSEMENT_ID = :E"),
            {{QStringLiteral("O"), ordreId}, {QStringLiteral("E"), contexte_.etablissementId}});
        if (ordre->IsEmpty()) throw EDBMAJImpossible(T("Cette recette d'extourne n'existe plus."));
        const Currency total =
            db::ScalarCurrency(conn(), T("SELECT MONTANT FROM FACTURES_EXT WHERE FACTURE_EXT_ID = :F"), f);
        // What the invoice held is given back first, so that what remains is read after it.
        annulerExtourne(factureId);
        // Read again because annulerExtourne may just have lowered this order's MONTANT_REALISE.
        // With the earlier values, an invoice saved twice on the same order would count its own
        // share as already used.
        ordre = db::OpenStatement(
            conn(),
            T("SELECT X.MONTANT, X.MONTANT_REALISE, X.IMPUTATION_ID, I.SERVICE_ID, I.COMPTE_ID FROM "
              "RECETTES_EXTOURNES X JOIN IMPUTATIONS I ON I.IMPUTATION_ID = X.IMPUTATION_ID WHERE "
              "X.RECETTE_EXTOURNE_ID = :O"),
            {{QStringLiteral("O"), ordreId}});
        const Currency reste = ordre->Fields(0).AsCurrency() - ordre->Fields(1).AsCurrency();
        const Currency zero;
        // The order's share is kept between zero and what remains. A total of 100 with 60
        // remaining gives 60 and an excess of 40; a total of 50 gives 50 and 0; an order realised
        // beyond its amount, at -10, gives 0 and 100.
        r.surOrdre = total < zero ? zero : (total < reste ? total : (reste < zero ? zero : reste));
        r.depassement = total - r.surOrdre;
        // Both rows carry the order's id, the excess one too: DepassementARecalculer finds it that
        // way. DEPASSEMENT is what separates them when amounts are given back or summed.
        auto inserer = [&](int imputation, Currency montant, bool depassement) {
            db::Run(conn(),
                    T("INSERT INTO RECETTES_IMPUTATIONS (RECETTE_IMPUTATION_ID, IMPUTATION_ID, "
                      "FACTURE_EXT_ID, MONTANT, MONTANT_REIMPUTE, "
                      "RECETTE_EXTOURNE_ID, DEPASSEMENT) VALUES (:ID, :I, :F, :M, 0, :O, :D)"),
                    {{QStringLiteral("ID"), dm_.GetNewId()},
                     {QStringLiteral("I"), imputation},
                     {QStringLiteral("F"), factureId},
                     {QStringLiteral("M"), montant},
                     {QStringLiteral("O"), ordreId},
                     {QStringLiteral("D"), depassement ? QStringLiteral("O") : QStringLiteral("N")}});
        };
        // Written even when the share is 0, because the list joins an invoice to its 'N' row to
        // find its order and budget line.
        inserer(ordre->Fields(2).AsInteger(), r.surOrdre, false);
        // Adds the order's share alone, not the excess. annulerExtourne subtracts the same amount
        // later, so a change to one side needs the same change to the other. Adding in SQL works
        // from the stored value, not from one read earlier.
        db::Run(conn(),
                T("UPDATE RECETTES_EXTOURNES SET MONTANT_REALISE = MONTANT_REALISE + :M WHERE "
                  "RECETTE_EXTOURNE_ID = :O"),
                {{QStringLiteral("M"), r.surOrdre}, {QStringLiteral("O"), ordreId}});
        if (r.depassement > zero) {
            const reversals::TDomActDepassement da = reversals::DomaineActiviteDepassement(
                dm_, contexte_.etablissementId, QStringLiteral("0PEXP"));
            // DisponibleDepassement answers zero when the domain or activity is missing, but here
            // there is an amount to place and no line to carry it, so the save is refused.
            if (da.domaineId <= 0 || da.activiteId <= 0)
                throw EDBMAJImpossible(
                    T("Le domaine OP-N-1 ou l'activité 0PEXP n'existe pas : le dépassement ne peut être "
                      "imputé."));
            int ligne = -1;
            // The excess stays on the order's service and account, Fields(3) and Fields(4) of the
            // second read, and only domain and activity are replaced.
            liquidations::RechercheImputation(dm_, ordre->Fields(3).AsInteger(), da.domaineId, da.activiteId,
                                              ordre->Fields(4).AsInteger(), true, ligne);
            inserer(ligne, r.depassement, true);
        }
        // Admits the invoice with the same fields as MajFacture, whichever way the amount was
        // split.
        db::Run(conn(),
                T("UPDATE FACTURES_EXT SET NB_PIECES = :P, ETAT = 'A', COMMENTAIRE = :C WHERE FACTURE_EXT_ID "
                  "= :F"),
                {{QStringLiteral("P"), pieces},
                 {QStringLiteral("C"), commentaire.left(60)},
                 {QStringLiteral("F"), factureId}});
    });
    return r;
}

}  // namespace qor::pilvo::external
