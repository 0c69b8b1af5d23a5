/*
 * Lists, numbers, inserts, shifts and deletes pending budget operations and their lines, and works
 * out the credit still available and the imbalances they cause. CompteLigne and LigneNonAppliquee
 * build the SQL conditions that decide which lines count; the available credit, the deltas and the
 * contribution check all rest on them, so a change there moves every one of these figures.
 * TDBMAncestor holds the session, the balance checks and the comparison of a shown row with the
 * stored one; TDBMSaisie adds the grids and the writes, and TDBMLigne copies one row produced by
 * sqlLignes. An identifier of -1 stands for none throughout and is written as NULL in optional
 * columns. Numbering relies on a lock kept until the transaction ends, so the caller's transaction
 * must span InsereOperation and the lines that follow it.
 */
#include "pilvo/budget_decisions/decision_model.h"

#include <QDate>

#include "framework/message_dialog.h"
#include "framework/server_log.h"
#include "framework/server_refusals.h"
#include "framework/tools.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"

namespace qor::pilvo::budget_decisions {

namespace {

db::Value cle(std::int64_t id) { return db::Value(static_cast<long long>(id)); }
// Optional keys (domain, activity, account) go through here, so that -1 becomes NULL. The queries
// then compare them with <=>, where NULL equals NULL; a plain = would never find a budget line
// without a domain.
db::Value cleOuNull(std::int64_t id) { return id < 0 ? db::Value() : cle(id); }

// The signed effect of one line on its budget line: receiving lines and emitting lines of "P" codes
// add, emitting lines of "M" codes take.
QString effetLigne(const QString& l, const QString& c) {
    // With an amount of 100, a receiving line gives +100 whatever its code, an emitting line gives
    // +100 for "P" and -100 for "M". An emitting line whose code is neither, or has no row in
    // CODES_OPERATIONS, falls to ELSE and counts 0. The arguments are the aliases of the line and
    // of the operation code.
    return QStringLiteral("CASE WHEN %1.SENS = 'R' THEN %1.MONTANT WHEN %2.EMETTEUR_PLUS_MOINS = 'P' THEN %1.MONTANT "
                          "WHEN %2.EMETTEUR_PLUS_MOINS = 'M' THEN -%1.MONTANT ELSE 0 END")
        .arg(l, c);
}

// Both formulas name their columns through the alias IB, which disponible gives to IMPUTATIONS;
// the alias must change in both places or in neither.
const QString kFormuleDepense = QStringLiteral(
    "IB.BUDGETISE - IB.CHARGES_BRUTES - IB.ENGAGEMENTS_EN_COURS - IB.LIQUIDATIONS_EN_COURS + IB.REVERSEMENTS");
const QString kFormuleRecette =
    QStringLiteral("IB.BUDGETISE - IB.RECETTES_BRUTES - IB.RECETTES_EN_COURS + IB.ANNULATIONS_RECETTES");

// The credit still available at the level of the line's service, domain and activity (and account on
// the revenue side): what the budget lines carry, plus the effect of the lines not yet applied.
QString disponible(const QString& formule, bool avecCompte) {
    QString niveau = QStringLiteral(
        "%1.SERVICE_ID = I.SERVICE_ID AND %1.DOMAINE_ID <=> I.DOMAINE_ID AND %1.ACTIVITE_ID <=> I.ACTIVITE_ID");
    // Without the account, the credit is pooled: on the expense side, all accounts of the same
    // service, domain and activity share one available amount.
    if (avecCompte) niveau += QStringLiteral(" AND %1.COMPTE_ID <=> I.COMPTE_ID");
    // Each half is wrapped in COALESCE because one NULL sum would make the whole addition NULL.
    // For example 1000 budgeted, 300 of gross charges and 100 of commitments leave 600; an
    // unapplied "M" emitting line of 50 brings that to 550.
    return QStringLiteral("(SELECT COALESCE(SUM(") + formule + QStringLiteral("), 0) FROM IMPUTATIONS IB WHERE ") +
           niveau.arg(QStringLiteral("IB")) +
           QStringLiteral(") + (SELECT COALESCE(SUM(") + effetLigne(QStringLiteral("L2"), QStringLiteral("C2")) +
           QStringLiteral("), 0) FROM LIGNES_OPERATIONS L2 JOIN IMPUTATIONS I2 ON I2.IMPUTATION_ID = L2.IMPUTATION_ID "
                          "JOIN OPERATIONS_DBM OD2 ON OD2.OPERATION_ID = L2.OPERATION_ID "
                          "JOIN CODES_OPERATIONS C2 ON C2.CODE_OPERATION_ID = OD2.CODE_OPERATION_ID "
                          "LEFT JOIN DBM DB2 ON DB2.DBM_ID = OD2.DBM_ID WHERE ") +
           niveau.arg(QStringLiteral("I2")) + QStringLiteral(" AND ") +
           LigneNonAppliquee(QStringLiteral("OD2"), QStringLiteral("DB2")) + QStringLiteral(")");
}

// The sum of the pending lines of one side on the line's own budget line; `code` "P" or "M" for
// emitting lines, empty for receiving ones.
QString enAttente(const QString& sens, const QString& code) {
    // The subquery is tied to the alias L of the enclosing query, and the current line is itself
    // part of the sum when its operation is pending. Pending here means attached to no decision at
    // all, which is narrower than LigneNonAppliquee, where lines of an undated decision also
    // count.
    QString s = QStringLiteral(
                    "(SELECT COALESCE(SUM(L3.MONTANT), 0) FROM LIGNES_OPERATIONS L3 "
                    "JOIN OPERATIONS_DBM OD3 ON OD3.OPERATION_ID = L3.OPERATION_ID "
                    "JOIN CODES_OPERATIONS C3 ON C3.CODE_OPERATION_ID = OD3.CODE_OPERATION_ID "
                    "WHERE L3.IMPUTATION_ID = L.IMPUTATION_ID AND OD3.DBM_ID IS NULL AND L3.SENS = '%1'")
                    .arg(sens);
    if (!code.isEmpty()) s += QStringLiteral(" AND C3.EMETTEUR_PLUS_MOINS = '%1'").arg(code);
    return s + QStringLiteral(")");
}

}  // namespace

// The letters pair with types 1 to 4, and TypeDBMLettre reads them back. An unknown type gives a
// null string, which that function turns into 0, so the two must be extended together.
QString LettreTypeDBM(int type) {
    switch (type) {
        case 1: return QStringLiteral("I");
        case 2: return QStringLiteral("V");
        case 3: return QStringLiteral("O");
        case 4: return QStringLiteral("D");
        default: return QString();
    }
}

// Surrounding blanks and case are ignored, so " v " gives 2. Anything else, a null string
// included, gives 0, which is no decision type.
int TypeDBMLettre(const QString& lettre) {
    const QString l = lettre.trimmed().toUpper();
    if (l == QLatin1String("I")) return 1;
    if (l == QLatin1String("V")) return 2;
    if (l == QLatin1String("O")) return 3;
    if (l == QLatin1String("D")) return 4;
    return 0;
}

// Turns a caught exception into a sentence for the user. The pointer must hold an exception, since
// rethrow_exception requires one. An empty result means that there is nothing readable to show,
// and EchecEnClair relies on that.
QString RaisonEnClair(TdmMain& dm, std::exception_ptr erreur) {
    // The lock wait is tested before the rethrow, so that it gets its own message from the
    // module's texts rather than the server's wording.
    if (EstAttenteDeVerrou(erreur)) return dm.GetMessageTexte(240);
    try {
        std::rethrow_exception(erreur);
    } catch (const db::DbRuleRefusal& e) {
        return e.text();
    } catch (const db::DbError& e) {
        return TexteRefusServeur(e);
    } catch (const EQorError& e) {
        return e.Message();
    } catch (...) {
    }
    // Reached for an exception of a type not listed above: it is swallowed on purpose, and the
    // caller only sees an empty reason.
    return QString();
}

QString EchecEnClair(TdmMain& dm, std::exception_ptr erreur, const QString& phrase) {
    const QString raison = RaisonEnClair(dm, erreur);
    // The reason goes on a second line after a carriage return; with no reason the sentence stands
    // alone, without a dangling line break.
    return raison.isEmpty() ? phrase : phrase + QLatin1Char('\r') + raison;
}

bool MontantsEgaux(Currency a, Currency b, int nbDecimales) {
    // A tenth of the smallest unit: 10^-(decimals+1), in ten-thousandths.
    std::int64_t tolerance = 1;
    // With 2 decimals the loop runs once and the tolerance is 10 ten-thousandths, that is 0.001;
    // with 0 decimals it runs three times and gives 1000, that is 0.1. With 3 decimals it does not
    // run and one ten-thousandth is left.
    for (int i = nbDecimales + 1; i < 4; ++i) tolerance *= 10;
    // From 4 decimals on, a tenth of the smallest unit is finer than the raw unit can hold, so
    // only exact equality is accepted.
    if (nbDecimales + 1 > 4) tolerance = 0;
    return (a - b).abs().raw() <= tolerance;
}

// Builds the condition under which the lines of a decision count. RESULTAT_AC_GLOBAL decides first
// when it is filled: "R" excludes the lines, any other letter keeps them. When it is empty, the
// lines count unless RESULTAT_CA_GLOBAL is "R" while EDITION_AC is still "N" or null. So CA "R"
// with EDITION_AC "N" is left out, and CA "R" with another edition letter counts again.
QString CompteLigne(const QString& db) {
    // A line with no decision reaches this test through a LEFT JOIN with all columns null; the
    // branch RESULTAT_CA_GLOBAL IS NULL makes it count. Turning that join into an inner one, or
    // dropping the branch, would lose the unattached operations.
    return QStringLiteral(
               "(COALESCE(%1.RESULTAT_AC_GLOBAL, '') NOT IN ('', 'R') OR (COALESCE(%1.RESULTAT_AC_GLOBAL, '') = '' AND "
               "((%1.RESULTAT_CA_GLOBAL = 'R' AND COALESCE(%1.EDITION_AC, 'N') <> 'N') OR %1.RESULTAT_CA_GLOBAL IS NULL "
               "OR %1.RESULTAT_CA_GLOBAL <> 'R')))")
        .arg(db);
}

// A line is unapplied while its operation has no decision, or while its decision has no validation
// date and its letters let it count. Once the date is set the line drops out, so that disponible
// does not add it to an amount the budget lines already carry.
QString LigneNonAppliquee(const QString& od, const QString& db) {
    return QStringLiteral("(%1.DBM_ID IS NULL OR (%2.DATE_VALIDATION IS NULL AND ").arg(od, db) + CompteLigne(db) +
           QStringLiteral("))");
}

// ---- TDBMDeltas ----

TDBMDelta& TDBMDeltas::Ajouter() {
    // The reference points into the container; take what is needed from it before adding or
    // removing another item.
    items_.emplace_back();
    return items_.back();
}

// Never fails: a code that is not there yet is added with its own entry, so that a caller can
// accumulate amounts without testing first. CalculerDeltas uses this to bring the expense and
// revenue sides of one service together.
TDBMDelta& TDBMDeltas::Trouver(const QString& code) {
    for (auto& d : items_)
        if (d.code.compare(code, Qt::CaseInsensitive) == 0) return d;
    TDBMDelta& d = Ajouter();
    d.code = code;
    return d;
}

void TDBMDeltas::Supprimer(const QString& code) {
    for (auto it = items_.begin(); it != items_.end(); ++it)
        if (it->code == code) {
            // The loop must end here, because erase invalidates the iterator it runs on. A code
            // that is not found changes nothing.
            items_.erase(it);
            return;
        }
}

// ---- TDBMAncestor ----

TDBMAncestor::TDBMAncestor(TdmMain& dm, const SessionContext& session) : dm_(dm), session_(session) {}

TDBMAncestor::~TDBMAncestor() = default;

void TDBMAncestor::log(const QString& texte, const QString& tag, bool erreur) {
    if (erreur)
        dm_.ServerLogClient().AddMsgError(QStringLiteral("PILVO : ") + texte, tag);
    else
        dm_.ServerLogClient().AddMsgInfo(QStringLiteral("PILVO : ") + texte, tag);
}

// Tells whether the row shown in a grid still matches the database, by running a prepared
// statement that reads the same row again and comparing field by field. It changes nothing and
// does not move the grid's cursor.
EtatLigne TDBMAncestor::InternalInfo(db::Dataset& dataset, db::Query& statement) {
    // With no current row there is nothing to compare, and the statement is not even run.
    if (!dataset.Active() || dataset.IsEmpty()) return EtatLigne::Fermee;
    try {
        statement.Open();
        // The reread finds nothing when the row was deleted, but also when it no longer meets the
        // statement's own conditions, such as the establishment.
        if (statement.IsEmpty()) return EtatLigne::Supprimee;
        // Only the first n columns of the grid are compared, n being the smaller column count.
        // Fields are paired by name, not position, and a grid column that the statement does not
        // return is skipped.
        const int n = std::min(dataset.FieldCount(), statement.FieldCount());
        for (int i = 0; i < n; ++i) {
            db::Field& f = dataset.Fields(i);
            db::Field* g = statement.FindField(f.FieldName());
            if (!g) continue;
            // Null is tested apart from the value, because a null and an empty text could
            // otherwise read the same through AsString.
            if (f.IsNull() != g->IsNull()) return EtatLigne::Modifiee;
            if (!f.IsNull() && f.AsString() != g->AsString()) return EtatLigne::Modifiee;
        }
        return EtatLigne::Inchangee;
    } catch (const std::exception&) {
        dm_.ServerLogClient().AddMsgWarning(QStringLiteral("PILVO : Erreur sélection DBM"),
                                            QStringLiteral("TDBMAncestor.InternalInfo"));
        // The warning only leaves a trace; the error goes on to the caller, so a failed read is
        // never taken for an unchanged row.
        throw;
    }
}

// An operation of another establishment is not found and so comes back as Supprimee.
EtatLigne TDBMAncestor::InfoOperation(db::Dataset& dataset, std::int64_t operationId) {
    auto q = db::NewStatement(
        connexion(),
        QStringLiteral("SELECT OD.OPERATION_ID, OD.NUMERO AS NUMERO_OPERATION, OD.CODE_OPERATION_ID AS TYPE_OPERATION, "
                       "CO.LIBELLE, CO.INFO_VOTE, O.REFERENCE, OD.IO, OD.NUMERO, OD.CODE_OPERATION_ID, OD.RECETTE_DEPENSE "
                       "FROM OPERATIONS_DBM OD JOIN OPERATIONS O ON O.OPERATION_ID = OD.OPERATION_ID "
                       "LEFT JOIN CODES_OPERATIONS CO ON CO.CODE_OPERATION_ID = OD.CODE_OPERATION_ID "
                       "WHERE OD.OPERATION_ID = :OP AND O.ETABLISSEMENT_ID = :ETAB"),
        {{"OP", cle(operationId)}, {"ETAB", etab()}});
    return InternalInfo(dataset, *q);
}

// Returns the services whose net effect on expenses differs from that on revenues. One query per
// side sums the counting lines by service code, the two results meet in one entry per code, and
// the balanced entries are removed at the end. The condition is CompteLigne alone, so lines of
// decisions already dated are included. The caller owns the result, which is empty when everything
// balances.
std::unique_ptr<TDBMDeltas> TDBMAncestor::CalculerDeltas() {
    auto deltas = std::make_unique<TDBMDeltas>();
    for (const QString& utilisation : {QStringLiteral("D"), QStringLiteral("R")}) {
        auto q = db::OpenStatement(
            connexion(),
            QStringLiteral("SELECT SR.CODE, "
                           "SUM(CASE WHEN L.SENS = 'E' AND CO.EMETTEUR_PLUS_MOINS = 'P' THEN L.MONTANT ELSE 0 END) AS A, "
                           "SUM(CASE WHEN L.SENS = 'R' THEN L.MONTANT ELSE 0 END) AS B, "
                           "SUM(CASE WHEN L.SENS = 'E' AND CO.EMETTEUR_PLUS_MOINS = 'M' THEN L.MONTANT ELSE 0 END) AS C "
                           "FROM LIGNES_OPERATIONS L JOIN IMPUTATIONS I ON I.IMPUTATION_ID = L.IMPUTATION_ID "
                           "JOIN SERVICES S ON S.SERVICE_ID = I.SERVICE_ID "
                           "JOIN SERVICES_REFERENCES SR ON SR.SERVICE_REFERENCE_ID = S.SERVICE_REFERENCE_ID "
                           "JOIN OPERATIONS_DBM OD ON OD.OPERATION_ID = L.OPERATION_ID "
                           "JOIN CODES_OPERATIONS CO ON CO.CODE_OPERATION_ID = OD.CODE_OPERATION_ID "
                           "LEFT JOIN DBM DB ON DB.DBM_ID = OD.DBM_ID "
                           "WHERE SR.ETABLISSEMENT_ID = :ETAB AND S.UTILISATION = :U AND ") +
                CompteLigne(QStringLiteral("DB")) + QStringLiteral(" GROUP BY SR.CODE ORDER BY SR.CODE"),
            {{"ETAB", etab()}, {"U", utilisation}});
        for (q->First(); !q->Eof(); q->Next()) {
            TDBMDelta& d = deltas->Trouver(q->FieldByName("CODE").AsString());
            // Emitting "P" and receiving amounts add, emitting "M" amounts take, as in effetLigne.
            // With A 200, B 500 and C 300 the net is 400.
            const Currency m = q->FieldByName("A").AsCurrency() + q->FieldByName("B").AsCurrency() -
                               q->FieldByName("C").AsCurrency();
            if (utilisation == QLatin1String("D"))
                d.depenses = d.depenses + m;
            else
                d.recettes = d.recettes + m;
        }
    }
    // Goes from the last entry to the first, so that a removal does not shift the entries still to
    // be visited. A service with +500 on both sides goes; one with +500 of expenses and +300 of
    // revenues stays.
    for (int i = deltas->Count() - 1; i >= 0; --i)
        if (MontantsEgaux(deltas->Items(i).depenses, deltas->Items(i).recettes, session_.nbDecimales))
            deltas->SupprimerA(i);
    return deltas;
}

// The contribution check makes sense as soon as the establishment has one of the two, the activity
// 0CINT or the account 7588; it need not have both.
bool TDBMAncestor::ContributionsApplicables() {
    return db::Exists(connexion(),
                      QStringLiteral("SELECT 1 FROM ACTIVITES WHERE ETABLISSEMENT_ID = :ETAB AND CODE = '0CINT' UNION ALL "
                                     "SELECT 1 FROM COMPTES C JOIN COMPTES_REFERENCES CR ON CR.COMPTE_REFERENCE_ID = "
                                     "C.COMPTE_REFERENCE_ID WHERE C.ETABLISSEMENT_ID = :ETAB AND CR.NUMERO = '7588'"),
                      {{"ETAB", etab()}});
}

// Compares the net effect of the counting lines on activities 0CINT with that on the account 7588.
// Both totals are written whatever the outcome, so the caller can show them; the result is true
// when they differ.
bool TDBMAncestor::DesequilibreContributions(Currency& total0CINT, Currency& total7588) {
    // The text stops before any WHERE, so that each of the two queries below can add its own joins
    // and conditions.
    const QString base = QStringLiteral(
        "SELECT COALESCE(SUM(%1), 0) FROM LIGNES_OPERATIONS L JOIN IMPUTATIONS I ON I.IMPUTATION_ID = L.IMPUTATION_ID "
        "JOIN OPERATIONS_DBM OD ON OD.OPERATION_ID = L.OPERATION_ID "
        "JOIN CODES_OPERATIONS CO ON CO.CODE_OPERATION_ID = OD.CODE_OPERATION_ID "
        "LEFT JOIN DBM DB ON DB.DBM_ID = OD.DBM_ID ").arg(effetLigne(QStringLiteral("L"), QStringLiteral("CO")));
    // Comparing the first five characters also takes in activities whose code goes on after 0CINT.
    const QString cint = base +
                         QStringLiteral("JOIN ACTIVITES A ON A.ACTIVITE_ID = I.ACTIVITE_ID WHERE A.ETABLISSEMENT_ID = :ETAB "
                                        "AND LEFT(A.CODE, 5) = '0CINT' AND ") +
                         CompteLigne(QStringLiteral("DB"));
    const QString c7588 = base +
                          QStringLiteral("JOIN COMPTES C ON C.COMPTE_ID = I.COMPTE_ID JOIN COMPTES_REFERENCES CR ON "
                                         "CR.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID WHERE C.ETABLISSEMENT_ID = :ETAB "
                                         "AND CR.NUMERO = '7588' AND ") +
                          CompteLigne(QStringLiteral("DB"));
    // The comparison uses at most three decimals, even when the session works with more.
    const int n = std::min(session_.nbDecimales, 3);
    total0CINT = ArrondirMontant(n, db::ScalarCurrency(connexion(), cint, {{"ETAB", etab()}}));
    total7588 = ArrondirMontant(n, db::ScalarCurrency(connexion(), c7588, {{"ETAB", etab()}}));
    // The difference is rounded again before the test against zero. Totals of 1200 and 1150 leave
    // 50 and give true; equal totals give false, two zeros included.
    return ArrondirMontant(n, total0CINT - total7588) != Currency();
}

// ---- TDBMSaisie ----

TDBMSaisie::TDBMSaisie(TdmMain& dm, const SessionContext& session)
    : TDBMAncestor(dm, session), tqOperations(NewQuery()), tqEmettrices(NewQuery()), tqReceptrices(NewQuery()) {
    DataModuleCreate();
    // The queries are made in the initialiser list and only receive the connection here; none of
    // them can be opened earlier.
    for (auto& q : queries_) q->SetConnection(&dm.MyConnection());
}

TDBMSaisie::~TDBMSaisie() {
    // The datasets are closed while the data module still exists; the order of the two calls
    // matters.
    FermerDataSets();
    DataModuleDestroy();
}

// Rebuilds and reopens the grid of operations, then puts the cursor back on the operation that was
// current. Filters 1, 2 and 3 keep the information, vote and "IO" operations, and any other value
// filters nothing. SQLEditionSaisie repeats the same nature and filter conditions for the printed
// list, so a change belongs in both.
void TDBMSaisie::OuvrirOperations(int filtre, int ordre, bool toutes) {
    // Must be read before the query is closed, since afterwards GetOperationId answers -1.
    operationCourante_ = GetOperationId();
    QString s = QStringLiteral(
        "SELECT OD.OPERATION_ID, OD.NUMERO, OD.CODE_OPERATION_ID, CO.LIBELLE, CO.INFO_VOTE, O.REFERENCE, OD.IO, "
        "OD.RECETTE_DEPENSE, CONCAT(OD.CODE_OPERATION_ID, ' - ', COALESCE(CO.LIBELLE, '')) AS TYPE_LIBELLE "
        "FROM OPERATIONS_DBM OD JOIN OPERATIONS O ON O.OPERATION_ID = OD.OPERATION_ID "
        "LEFT JOIN CODES_OPERATIONS CO ON CO.CODE_OPERATION_ID = OD.CODE_OPERATION_ID "
        "WHERE O.ETABLISSEMENT_ID = :ETAB");
    // With `toutes`, both restrictions fall: operations of every code are listed, whether attached
    // to a decision or not. Otherwise nature 0 shows code 11 alone, any other nature shows the
    // rest, and only unattached operations appear.
    if (!toutes) {
        s += nature_ == 0 ? QStringLiteral(" AND OD.CODE_OPERATION_ID = 11") : QStringLiteral(" AND OD.CODE_OPERATION_ID <> 11");
        s += QStringLiteral(" AND OD.DBM_ID IS NULL");
    }
    if (filtre == 1) s += QStringLiteral(" AND CO.INFO_VOTE = 'I' AND OD.IO = 'N'");
    if (filtre == 2) s += QStringLiteral(" AND CO.INFO_VOTE = 'V' AND OD.IO = 'N'");
    if (filtre == 3) s += QStringLiteral(" AND OD.IO = 'O'");
    s += ordre == 1 ? QStringLiteral(" ORDER BY OD.CODE_OPERATION_ID, OD.NUMERO")
                    : QStringLiteral(" ORDER BY OD.OPERATION_ID, OD.NUMERO");
    tqOperations.Close();
    tqOperations.SetSQL(s);
    db::Bind(tqOperations, {{"ETAB", etab()}});
    tqOperations.Open();
    // When the operation has disappeared or no longer passes the filter, the search fails without
    // a message and the cursor stays where the opening left it.
    LocaliserOperation(operationCourante_);
}

std::vector<TColonne> TDBMSaisie::ColonnesOperations() const {
    std::vector<TColonne> c{{QStringLiteral("NUMERO"), QStringLiteral("Opération"), 10, Qt::AlignHCenter}};
    // In nature 0 the pending list holds a single operation code, so a type column would repeat
    // the same text on each row.
    if (nature_ == 1) c.push_back({QStringLiteral("TYPE_LIBELLE"), QStringLiteral("Type"), 70, Qt::AlignLeft});
    c.push_back({QStringLiteral("REFERENCE"), QStringLiteral("Référence"), 180, Qt::AlignLeft});
    return c;
}

std::int64_t TDBMSaisie::GetOperationId() {
    if (!tqOperations.Active() || tqOperations.IsEmpty()) return -1;
    return tqOperations.FieldByName("OPERATION_ID").AsLargeInt();
}

// Reads the neighbouring row without moving the cursor, so that the caller knows where to go if
// the current operation is deleted. On the first row it returns the current operation.
std::int64_t TDBMSaisie::GetOperationIdPrecedente() {
    if (!tqOperations.Active() || tqOperations.IsEmpty()) return -1;
    const int rec = tqOperations.RecNo();
    if (rec <= 1) return GetOperationId();
    // RecNo counts from 1 and CellValue from 0, hence the 2: on record 3 the previous row is index
    // 1.
    return tqOperations.CellValue(rec - 2, tqOperations.FieldByName("OPERATION_ID").Index()).toLongLong();
}

std::int64_t TDBMSaisie::GetOperationIdSuivante() {
    if (!tqOperations.Active() || tqOperations.IsEmpty()) return -1;
    const int rec = tqOperations.RecNo();
    if (rec >= tqOperations.RecordCount()) return GetOperationId();
    // RecNo, counted from 1, is already the zero-based index of the next row: on record 3, index 3
    // is the fourth row. The test above keeps the last record from reading past the end.
    return tqOperations.CellValue(rec, tqOperations.FieldByName("OPERATION_ID").Index()).toLongLong();
}

QString TDBMSaisie::GetNumeroOperation() {
    if (!tqOperations.Active() || tqOperations.IsEmpty()) return QString();
    return tqOperations.FieldByName("NUMERO").AsString();
}

bool TDBMSaisie::LocaliserOperation(std::int64_t operationId) {
    if (operationId == -1 || !tqOperations.Active()) return false;
    return tqOperations.Locate("OPERATION_ID", cle(operationId));
}

// The one source of the columns of both line grids, of the check in InfoLigne and of the fields
// TDBMLigne loads; a renamed column must follow in all of them. `restriction` is appended to the
// inner WHERE, so it has to start with " AND". The result still expects :OP and :SENS.
QString TDBMSaisie::sqlLignes(const QString& restriction) const {
    // The inner query computes both available amounts for each line, without and with the account,
    // and the outer one picks by the service's UTILISATION, falling back to 0. The outer level is
    // needed because an alias cannot be reused in the SELECT list that defines it.
    return QStringLiteral("SELECT X.*, CASE WHEN X.UTILISATION = 'R' AND X.DISPO_R IS NOT NULL THEN X.DISPO_R "
                          "WHEN X.UTILISATION = 'D' AND X.DISPO_D IS NOT NULL THEN X.DISPO_D ELSE 0 END AS DISPONIBLE "
                          "FROM (SELECT L.NUMERO, SR.CODE AS SCODE, D.CODE AS DCODE, A.CODE AS ACODE, CR.NUMERO AS CNUMERO, "
                          "L.MONTANT, ") +
           disponible(kFormuleDepense, false) + QStringLiteral(" AS DISPO_D, ") + disponible(kFormuleRecette, true) +
           QStringLiteral(" AS DISPO_R, L.IMPUTATION_ID, L.SENS, S.UTILISATION, I.SERVICE_ID, I.DOMAINE_ID, "
                          "I.ACTIVITE_ID, I.COMPTE_ID, "
                          "CASE WHEN L.SENS = 'E' THEN ") +
           enAttente(QStringLiteral("E"), QStringLiteral("M")) + QStringLiteral(" ELSE 0 END AS LOP_MOINS, CASE WHEN L.SENS = 'E' THEN ") +
           enAttente(QStringLiteral("E"), QStringLiteral("P")) + QStringLiteral(" ELSE ") + enAttente(QStringLiteral("R"), QString()) +
           QStringLiteral(" END AS LOP_PLUS "
                          "FROM LIGNES_OPERATIONS L JOIN IMPUTATIONS I ON I.IMPUTATION_ID = L.IMPUTATION_ID "
                          "JOIN SERVICES S ON S.SERVICE_ID = I.SERVICE_ID "
                          "JOIN SERVICES_REFERENCES SR ON SR.SERVICE_REFERENCE_ID = S.SERVICE_REFERENCE_ID "
                          "LEFT JOIN DOMAINES D ON D.DOMAINE_ID = I.DOMAINE_ID "
                          "LEFT JOIN ACTIVITES A ON A.ACTIVITE_ID = I.ACTIVITE_ID "
                          "LEFT JOIN COMPTES C ON C.COMPTE_ID = I.COMPTE_ID "
                          "LEFT JOIN COMPTES_REFERENCES CR ON CR.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID "
                          "WHERE L.OPERATION_ID = :OP AND L.SENS = :SENS") +
           restriction + QStringLiteral(") X ORDER BY X.NUMERO");
}

void TDBMSaisie::OuvrirLignes(db::Query& dataset, std::int64_t operationId, const QString& /*lettre*/, int direction) {
    dataset.Close();
    dataset.SetSQL(sqlLignes(QString()));
    // A direction other than 0 or 1 becomes a blank letter, which matches neither side and leaves
    // the grid empty.
    db::Bind(dataset, {{"OP", cle(operationId)}, {"SENS", LettreSens(direction)}});
    dataset.Open();
    // The handlers only change how the amounts are displayed; the fields keep their numeric values
    // for TDBMLigne.
    dataset.SetDisplayHandler(QStringLiteral("MONTANT"), [](const db::Field& f) { return MontantToStr(f.AsCurrency()); });
    dataset.SetDisplayHandler(QStringLiteral("DISPONIBLE"),
                              [](const db::Field& f) { return MontantToStr(f.AsCurrency()); });
}

// Decides whether the account column is shown. A given letter wins; without one, the UTILISATION
// of the current row decides; with an empty or closed grid, direction 0 shows the account and the
// others do not.
std::vector<TColonne> TDBMSaisie::ColonnesLignes(db::Query& dataset, const QString& lettre, int direction) const {
    bool recettes = false;
    if (!lettre.trimmed().isEmpty())
        recettes = lettre.trimmed() == QLatin1String("R");
    else if (dataset.Active() && !dataset.IsEmpty() && !dataset.FieldByName("UTILISATION").AsString().trimmed().isEmpty())
        recettes = dataset.FieldByName("UTILISATION").AsString().trimmed() == QLatin1String("R");
    else
        recettes = direction == 0;
    std::vector<TColonne> c{{QStringLiteral("NUMERO"), QStringLiteral("Numéro"), 5, Qt::AlignRight},
                            {QStringLiteral("SCODE"), QStringLiteral("Service"), 10, Qt::AlignLeft},
                            {QStringLiteral("DCODE"), QStringLiteral("Domaine"), 12, Qt::AlignLeft},
                            {QStringLiteral("ACODE"), QStringLiteral("Activité"), 12, Qt::AlignLeft}};
    if (recettes) c.push_back({QStringLiteral("CNUMERO"), QStringLiteral("Compte"), 8, Qt::AlignLeft});
    c.push_back({QStringLiteral("MONTANT"), QStringLiteral("Montant"), 18, Qt::AlignRight});
    c.push_back({QStringLiteral("DISPONIBLE"), QStringLiteral("Disponible"), 18, Qt::AlignRight});
    return c;
}

int TDBMSaisie::numeroCourant(db::Query& q) {
    if (!q.Active() || q.IsEmpty()) return -1;
    return q.FieldByName("NUMERO").AsInteger();
}

// `sens` is the offset, -1 for the previous row and +1 for the next. On record 3 with -1, the
// index is 3 - 1 - 1 = 1, the second row. Past either end the current number comes back, so the
// result is -1 only for an empty or closed grid.
int TDBMSaisie::numeroVoisin(db::Query& q, int sens) {
    if (!q.Active() || q.IsEmpty()) return -1;
    const int rec = q.RecNo() - 1 + sens;
    if (rec < 0 || rec >= q.RecordCount()) return numeroCourant(q);
    return q.CellValue(rec, q.FieldByName("NUMERO").Index()).toInt();
}

void TDBMSaisie::RafraichirEmettrices(std::int64_t operationId, const QString& lettre) {
    // The number is kept before OuvrirLignes closes the dataset, which would lose the position.
    numeroEmettrice_ = GetNumeroLigneEmettrice();
    OuvrirLignes(tqEmettrices, operationId, lettre, 0);
    // A line that is gone, or was renumbered, sends the cursor to the last row. When nothing was
    // selected before, the number is -1 and the position given by the opening is kept.
    if (numeroEmettrice_ != -1 && !LocaliserLigneEmettrice(numeroEmettrice_) && !tqEmettrices.IsEmpty())
        tqEmettrices.Last();
}

void TDBMSaisie::RafraichirReceptrices(std::int64_t operationId, const QString& lettre) {
    // Same sequence as for the emitting side: number first, then the reopening with direction 1,
    // then the search.
    numeroReceptrice_ = GetNumeroLigneReceptrice();
    OuvrirLignes(tqReceptrices, operationId, lettre, 1);
    if (numeroReceptrice_ != -1 && !LocaliserLigneReceptrice(numeroReceptrice_) && !tqReceptrices.IsEmpty())
        tqReceptrices.Last();
}

// Reads the line again with the very query of the grid. The computed columns are therefore
// compared too: a line comes back as Modifiee when another operation changed its available credit,
// even if its own amount did not move.
EtatLigne TDBMSaisie::InfoLigne(db::Dataset& dataset, std::int64_t operationId, int direction, int numero) {
    auto q = db::NewStatement(connexion(), sqlLignes(QStringLiteral(" AND L.NUMERO = :NUM")),
                              {{"OP", cle(operationId)}, {"SENS", LettreSens(direction)}, {"NUM", numero}});
    return InternalInfo(dataset, *q);
}

// Covers attached and unattached operations alike. It is a plain read without a lock, so the
// number may already be taken a moment later; InsereOperation does its own locking read to assign
// one.
int TDBMSaisie::GetMaxNumeroOperation() {
    return static_cast<int>(db::ScalarInteger(
        connexion(),
        QStringLiteral("SELECT MAX(OD.NUMERO) FROM OPERATIONS_DBM OD JOIN OPERATIONS O ON O.OPERATION_ID = "
                       "OD.OPERATION_ID WHERE O.ETABLISSEMENT_ID = :ETAB"),
        {{"ETAB", etab()}}));
}

int TDBMSaisie::GetMaxNumeroLigne(std::int64_t operationId, int direction) {
    QString s = QStringLiteral("SELECT MAX(NUMERO) FROM LIGNES_OPERATIONS WHERE OPERATION_ID = :OP");
    db::NamedValues v{{"OP", cle(operationId)}};
    // Any other direction, such as the -1 passed by DecalerLignes, takes the highest number over
    // both sides.
    if (direction == 0 || direction == 1) {
        s += QStringLiteral(" AND SENS = :SENS");
        v.push_back({"SENS", LettreSens(direction)});
    }
    return static_cast<int>(db::ScalarInteger(connexion(), s, v));
}

Currency TDBMSaisie::TotalEmetteur(std::int64_t operationId) {
    return db::ScalarCurrency(connexion(),
                              QStringLiteral("SELECT SUM(MONTANT) FROM LIGNES_OPERATIONS WHERE OPERATION_ID = :OP AND SENS = 'E'"),
                              {{"OP", cle(operationId)}});
}

Currency TDBMSaisie::TotalRecepteur(std::int64_t operationId) {
    return db::ScalarCurrency(connexion(),
                              QStringLiteral("SELECT SUM(MONTANT) FROM LIGNES_OPERATIONS WHERE OPERATION_ID = :OP AND SENS = 'R'"),
                              {{"OP", cle(operationId)}});
}

// Counts the unattached operations that touch at least one budget line of this one. The operation
// counts itself when it is unattached and has lines, so 1 means that no other shares them.
int TDBMSaisie::NbOperationsMemesImputations(std::int64_t operationId) {
    return static_cast<int>(db::ScalarInteger(
        connexion(),
        QStringLiteral("SELECT COUNT(DISTINCT L2.OPERATION_ID) FROM LIGNES_OPERATIONS L2 "
                       "JOIN OPERATIONS_DBM OD ON OD.OPERATION_ID = L2.OPERATION_ID "
                       "WHERE OD.DBM_ID IS NULL AND L2.IMPUTATION_ID IN "
                       "(SELECT L.IMPUTATION_ID FROM LIGNES_OPERATIONS L WHERE L.OPERATION_ID = :OP)"),
        {{"OP", cle(operationId)}}));
}

// Tells whether the operation already has a line on the same service, domain, activity and
// account. `saufImputation` leaves out the budget line being edited, which would otherwise always
// conflict with itself.
bool TDBMSaisie::ImputationDejaUtilisee(std::int64_t operationId, std::int64_t serviceId, std::int64_t domaineId,
                                        std::int64_t activiteId, std::int64_t compteId, std::int64_t saufImputation) {
    return db::Exists(connexion(),
                      QStringLiteral("SELECT 1 FROM LIGNES_OPERATIONS L JOIN IMPUTATIONS I ON I.IMPUTATION_ID = "
                                     "L.IMPUTATION_ID WHERE L.OPERATION_ID = :OP AND I.SERVICE_ID = :S AND I.DOMAINE_ID <=> :D "
                                     "AND I.ACTIVITE_ID <=> :A AND I.COMPTE_ID <=> :C AND L.IMPUTATION_ID <> :SAUF"),
                      {{"OP", cle(operationId)},
                       {"S", cle(serviceId)},
                       {"D", cleOuNull(domaineId)},
                       {"A", cleOuNull(activiteId)},
                       {"C", cleOuNull(compteId)},
                       {"SAUF", cle(saufImputation)}});
}

QString TDBMSaisie::ServicesLignes(std::int64_t operationId, int direction) {
    auto q = db::OpenStatement(connexion(),
                               QStringLiteral("SELECT DISTINCT I.SERVICE_ID FROM LIGNES_OPERATIONS L JOIN IMPUTATIONS I ON "
                                              "I.IMPUTATION_ID = L.IMPUTATION_ID WHERE L.OPERATION_ID = :OP AND L.SENS = :SENS "
                                              "ORDER BY I.SERVICE_ID"),
                               {{"OP", cle(operationId)}, {"SENS", LettreSens(direction)}});
    QStringList ids;
    for (q->First(); !q->Eof(); q->Next()) ids << q->Fields(0).AsString();
    // Gives a list ready to follow IN, such as "(12,15)". With no line it gives a null string
    // rather than "()", which is not valid SQL, so the caller has to test for it.
    return ids.isEmpty() ? QString() : QStringLiteral("(") + ids.join(QLatin1Char(',')) + QStringLiteral(")");
}

// Takes the numbering lock, reads the next number, then writes the two rows that make up an
// operation under one identifier. It must run inside a transaction: if each statement were
// committed alone, the lock would be released before the number is used and two workstations could
// take the same one.
TOperationCreee TDBMSaisie::InsereOperation(int code, int choix, const QString& reference, bool inscriptionOffice,
                                            bool ordonnateur) {
    // The establishment's numbering row is held until the transaction ends: a second workstation
    // waits for it, then reads the number this one committed (a locking read sees the last commit).
    // The row is made by the first operation if it is missing; the write takes it exclusively
    // either way, so that workstations waiting for it queue rather than each holding a shared
    // lock and all wanting it exclusive (the deadlock "INSERT IGNORE" then "FOR UPDATE" gives).
    try {
        db::Run(connexion(),
                QStringLiteral("INSERT INTO NUMEROTATION_OPERATIONS (ETABLISSEMENT_ID) VALUES (:ETAB) "
                               "ON DUPLICATE KEY UPDATE ETABLISSEMENT_ID = ETABLISSEMENT_ID"),
                {{"ETAB", etab()}});
    } catch (const db::DbLockTimeout&) {
        // Only the wait for the numbering row is translated into this message; errors of the later
        // statements reach the caller as they are.
        throw EOperationConcurrente(QStringLiteral(
            "Un autre utilisateur enregistre une opération de l'établissement.\r\nVeuillez réessayer dans un instant."));
    }
    TOperationCreee op;
    // The highest number covers all the establishment's operations, whichever decision they belong
    // to: if it is 41, the new operation gets 42.
    op.numero = 1 + static_cast<int>(db::ScalarInteger(
                        connexion(),
                        QStringLiteral("SELECT MAX(OD.NUMERO) FROM OPERATIONS_DBM OD JOIN OPERATIONS O ON O.OPERATION_ID = "
                                       "OD.OPERATION_ID WHERE O.ETABLISSEMENT_ID = :ETAB LOCK IN SHARE MODE"),
                        {{"ETAB", etab()}}));
    op.id = dm_.GetNewId();
    // An office entry takes precedence: "O" is written even when `ordonnateur` is also true.
    const QString origine = inscriptionOffice ? QStringLiteral("O") : ordonnateur ? QStringLiteral("D") : QStringLiteral("M");
    db::Run(connexion(),
            QStringLiteral("INSERT INTO OPERATIONS (OPERATION_ID, DATE_SAISIE, REFERENCE, ORIGINE, ETABLISSEMENT_ID) "
                           "VALUES (:ID, :DATE, :REF, :ORIGINE, :ETAB)"),
            {{"ID", cle(op.id)}, {"DATE", DateSaisie()}, {"REF", reference}, {"ORIGINE", origine}, {"ETAB", etab()}});
    // Choice 1 restricts the operation to expenses and 2 to revenues; any other choice stores
    // NULL.
    const db::Value recDep = choix == 1 ? db::Value("D") : choix == 2 ? db::Value("R") : db::Value();
    db::Run(connexion(),
            QStringLiteral("INSERT INTO OPERATIONS_DBM (OPERATION_ID, CODE_OPERATION_ID, NUMERO, IO, RECETTE_DEPENSE) "
                           "VALUES (:ID, :CODE, :NUM, :IO, :RD)"),
            {{"ID", cle(op.id)},
             {"CODE", code},
             {"NUM", op.numero},
             {"IO", inscriptionOffice ? QStringLiteral("O") : QStringLiteral("N")},
             {"RD", recDep}});
    return op;
}

// Returns the operation's identifier, not that of the new line, or -1 on a duplicate key. In that
// case the user has already been told and no exception is raised, so the caller must test the
// result. Other database errors propagate.
std::int64_t TDBMSaisie::InsereLigneOpe(std::int64_t operationId, std::int64_t imputationId, Currency montant,
                                        const QString& sens, int numero) {
    try {
        db::Run(connexion(),
                QStringLiteral("INSERT INTO LIGNES_OPERATIONS (LIGNE_OPERATION_ID, OPERATION_ID, IMPUTATION_ID, NUMERO, "
                               "SENS, MONTANT) VALUES (:ID, :OP, :IMP, :NUM, :SENS, :MONTANT)"),
                {{"ID", cle(dm_.GetNewId())},
                 {"OP", cle(operationId)},
                 {"IMP", cle(imputationId)},
                 {"NUM", numero},
                 {"SENS", sens},
                 {"MONTANT", montant}});
        return operationId;
    } catch (const db::DbDuplicateKey&) {
        const QString texte = QStringLiteral("La ligne d'opération n°") + QString::number(numero) +
                              QStringLiteral(" existe déjà.");
        log(texte, QStringLiteral("TDBMSaisie.InsereLigneOpe"), true);
        MessageDlgQOR(texte, mtWarning, mbOKOnly, 0);
        return -1;
    }
}

// The key is the budget line, not the number: each line of the operation on that budget line goes,
// whatever its side. The remaining numbers keep their gap until DecalerLignes closes it, and the
// budget line itself stays until SupprimerImputation.
void TDBMSaisie::SupprimerLigne(std::int64_t operationId, std::int64_t imputationId) {
    db::Run(connexion(), QStringLiteral("DELETE FROM LIGNES_OPERATIONS WHERE OPERATION_ID = :OP AND IMPUTATION_ID = :IMP"),
            {{"OP", cle(operationId)}, {"IMP", cle(imputationId)}});
}

bool TDBMSaisie::SupprimerImputation(std::int64_t imputationId) {
    // Only a budget line that carries nothing goes: no credit, no decision's line, nothing that makes
    // it used; one that a row still refers to stays (the base refuses where it has a key). A deadlock
    // or a lost connection is no refusal: it reaches the caller.
    try {
        // Covers the amounts and the rows of other tables; the budgeted credit and the operation
        // lines are left to the DELETE below.
        if (TUtilisationImputation(connexion()).Utilisee(imputationId)) return false;
        // The last two conditions are part of the DELETE, so they are checked by the statement
        // that removes the row. True is returned only when a row really went.
        return db::Run(connexion(),
                       QStringLiteral("DELETE FROM IMPUTATIONS WHERE IMPUTATION_ID = :IMP AND BUDGETISE = 0 AND NOT "
                                      "EXISTS (SELECT 1 FROM LIGNES_OPERATIONS L WHERE L.IMPUTATION_ID = :IMP)"),
                       {{"IMP", cle(imputationId)}}) > 0;
    } catch (const db::DbForeignKey&) {
        return false;
    }
}

namespace {

// The rows that name a budget line and make it used.
const char* const kTablesUtilisation[] = {"LIQUIDATIONS_IMPUTATIONS", "ENGAGEMENT_IMPUTE",      "RECETTES_IMPUTATIONS",
                                          "REVERSEMENTS",             "ANNULS_RECETTES_SAISIES", "MEMOIRES",
                                          "APPROV_IMPUTATIONS",       "DAO_IMPUTATIONS",         "MANDATS_EXTOURNES",
                                          "RECETTES_EXTOURNES",       "PAYES_IMPUTATIONS"};

}  // namespace

bool TUtilisationImputation::Utilisee(std::int64_t imputationId) {
    // The list of tables is read at the first call and kept in the object, so reusing one object
    // for several budget lines saves the query on the schema.
    if (!tables_) {
        auto q = db::OpenStatement(c_, QStringLiteral("SELECT UPPER(TABLE_NAME) FROM information_schema.TABLES WHERE "
                                                      "TABLE_SCHEMA = DATABASE()"));
        QStringList presentes;
        for (q->First(); !q->Eof(); q->Next()) presentes << q->Fields(0).AsString();
        tables_.emplace();
        // Only the tables that exist in this database are kept, because querying an absent one
        // would raise an error rather than answer no.
        for (const char* t : kTablesUtilisation)
            if (presentes.contains(QLatin1String(t))) *tables_ << QString::fromLatin1(t);
    }
    // The same named values serve the amount test and each table test.
    const db::NamedValues v{{QStringLiteral("ID"), cle(imputationId)}};
    // Any non-zero amount makes the budget line used, whatever its sign; BUDGETISE is not among
    // them, and SupprimerImputation tests it itself. The locking read sees the last committed
    // amounts rather than the transaction's snapshot.
    if (db::Exists(c_,
                   QStringLiteral("SELECT 1 FROM IMPUTATIONS WHERE IMPUTATION_ID = :ID AND (CHARGES_BRUTES <> 0 OR "
                                  "REVERSEMENTS <> 0 OR ENGAGEMENTS_EN_COURS <> 0 OR ENGAGEMENTS_EXERCICE <> 0 OR "
                                  "LIQUIDATIONS_EN_COURS <> 0 OR RECETTES_BRUTES <> 0 OR ANNULATIONS_RECETTES <> 0 OR "
                                  "RECETTES_EN_COURS <> 0 OR BUDGETISE_EXTOURNE <> 0 OR CHARGES_BRUTES_EXTOURNE <> 0 OR "
                                  "LIQUIDATIONS_EN_COURS_EXTOURNE <> 0 OR RECETTES_BRUTES_EXTOURNE <> 0 OR "
                                  "RECETTES_EN_COURS_EXTOURNE <> 0) FOR UPDATE"),
                   v))
        return true;
    // Stops at the first table that refers to the budget line. The table name is put into the text
    // because a name cannot be bound as a parameter; it comes from the constant list, never from
    // input.
    for (const QString& t : *tables_)
        if (db::Exists(c_, QStringLiteral("SELECT 1 FROM %1 WHERE IMPUTATION_ID = :ID LIMIT 1 LOCK IN SHARE MODE").arg(t),
                       v))
            return true;
    return false;
}

// Shifts the numbers of the operation's lines from `depuis` upwards, on both sides at once, as
// numbers are handled without regard to the side. For a negative shift the target numbers must
// already be free.
void TDBMSaisie::DecalerLignes(std::int64_t operationId, int depuis, int decalage) {
    if (decalage == 0) return;
    const int max = GetMaxNumeroLigne(operationId, -1);
    // One statement serves for all the lines; only NUM changes between executions.
    auto q = db::NewStatement(connexion(),
                              QStringLiteral("UPDATE LIGNES_OPERATIONS SET NUMERO = NUMERO + :DEC WHERE OPERATION_ID = :OP "
                                             "AND NUMERO = :NUM"),
                              {{"DEC", decalage}, {"OP", cle(operationId)}});
    auto une = [&](int numero) {
        q->ParamByName(QStringLiteral("NUM")).SetAsInteger(numero);
        q->ExecSQL();
    };
    if (decalage > 0)
        for (int n = max; n >= depuis; --n) une(n);
    else
        for (int n = depuis; n <= max; ++n) une(n);
}

// Deletes the operation from its lines up to its main row, then tries to remove the budget lines
// it used.
void TDBMSaisie::SupprimerOperation(std::int64_t operationId) {
    // The budget lines have to be collected first, since nothing links them to the operation once
    // its lines are deleted.
    auto q = db::OpenStatement(connexion(),
                               QStringLiteral("SELECT DISTINCT IMPUTATION_ID FROM LIGNES_OPERATIONS WHERE OPERATION_ID = :OP"),
                               {{"OP", cle(operationId)}});
    std::vector<std::int64_t> imputations;
    for (q->First(); !q->Eof(); q->Next()) imputations.push_back(q->Fields(0).AsLargeInt());
    db::Run(connexion(), QStringLiteral("DELETE FROM LIGNES_OPERATIONS WHERE OPERATION_ID = :OP"), {{"OP", cle(operationId)}});
    db::Run(connexion(), QStringLiteral("DELETE FROM OPERATIONS_DBM WHERE OPERATION_ID = :OP"), {{"OP", cle(operationId)}});
    db::Run(connexion(), QStringLiteral("DELETE FROM OPERATIONS WHERE OPERATION_ID = :OP"), {{"OP", cle(operationId)}});
    // Comes last because SupprimerImputation keeps a budget line that an operation line still
    // names. The result is ignored: one that is used or carries credit simply stays.
    for (std::int64_t i : imputations) SupprimerImputation(i);
}

// Returns true only when the update reports a row. Zero rows, or a database error other than a
// conflict, ends in the same warning and false; a conflict goes up to the caller without a
// message.
bool TDBMSaisie::ModifierReference(std::int64_t operationId, const QString& reference) {
    try {
        const auto n = db::Run(connexion(),
                               QStringLiteral("UPDATE OPERATIONS SET REFERENCE = :REF WHERE OPERATION_ID = :OP AND "
                                              "ETABLISSEMENT_ID = :ETAB"),
                               {{"REF", reference}, {"OP", cle(operationId)}, {"ETAB", etab()}});
        if (n > 0) return true;
    } catch (const db::DbConflict&) {
        throw;  // the transaction's fate is the caller's
    } catch (const db::DbError&) {
    }
    MessageDlgQOR(QStringLiteral("L'opération a été modifiée par un autre utilisateur"), mtWarning, mbOKOnly, 0);
    return false;
}

// Inserts without looking for an existing service, unlike GetCompte, so the caller must have made
// sure that none fits.
std::int64_t TDBMSaisie::CreerService(std::int64_t serviceReferenceId, const QString& utilisation) {
    const std::int64_t id = dm_.GetNewId();
    db::Run(connexion(),
            QStringLiteral("INSERT INTO SERVICES (SERVICE_ID, SERVICE_REFERENCE_ID, UTILISATION) VALUES (:ID, :REF, :U)"),
            {{"ID", cle(id)}, {"REF", cle(serviceReferenceId)}, {"U", utilisation}});
    return id;
}

std::int64_t TDBMSaisie::GetCompte(std::int64_t compteReferenceId) {
    // A locking read finds an account another user opened since this transaction's snapshot.
    const std::int64_t existant = db::ScalarInteger(
        connexion(),
        QStringLiteral("SELECT COMPTE_ID FROM COMPTES WHERE ETABLISSEMENT_ID = :ETAB AND COMPTE_REFERENCE_ID = :REF "
                       "LOCK IN SHARE MODE"),
        {{"ETAB", etab()}, {"REF", cle(compteReferenceId)}}, -1);
    // -1 is the default passed to the read above and means that the establishment has not opened
    // this account; only then is a row created.
    if (existant != -1) return existant;
    const std::int64_t id = dm_.GetNewId();
    db::Run(connexion(),
            QStringLiteral("INSERT INTO COMPTES (COMPTE_ID, ETABLISSEMENT_ID, COMPTE_REFERENCE_ID) VALUES (:ID, :ETAB, :REF)"),
            {{"ID", cle(id)}, {"ETAB", etab()}, {"REF", cle(compteReferenceId)}});
    return id;
}

// True means that the budget line already existed. False covers two cases told apart by
// `imputationId`: -1 when nothing was found and `creer` is false, the new identifier when it was
// just created.
bool TDBMSaisie::ChercherImputation(std::int64_t serviceId, std::int64_t domaineId, std::int64_t activiteId,
                                    std::int64_t compteId, bool creer, std::int64_t& imputationId) {
    const db::NamedValues v{{"S", cle(serviceId)},
                            {"D", cleOuNull(domaineId)},
                            {"A", cleOuNull(activiteId)},
                            {"C", cleOuNull(compteId)}};
    // Should several rows fit, the lowest identifier is taken, so that repeated calls give the
    // same budget line.
    imputationId = db::ScalarInteger(connexion(),
                                     QStringLiteral("SELECT IMPUTATION_ID FROM IMPUTATIONS WHERE SERVICE_ID = :S AND "
                                                    "DOMAINE_ID <=> :D AND ACTIVITE_ID <=> :A AND COMPTE_ID <=> :C "
                                                    "ORDER BY IMPUTATION_ID LIMIT 1"),
                                     v, -1);
    if (imputationId != -1) return true;
    if (!creer) return false;
    imputationId = dm_.GetNewId();
    db::NamedValues w = v;
    w.push_back({"ID", cle(imputationId)});
    // Only the keys are written; the amounts of the new budget line take the defaults of the
    // table.
    db::Run(connexion(),
            QStringLiteral("INSERT INTO IMPUTATIONS (IMPUTATION_ID, SERVICE_ID, DOMAINE_ID, ACTIVITE_ID, COMPTE_ID) "
                           "VALUES (:ID, :S, :D, :A, :C)"),
            w);
    return false;
}

// A null result means that no unattached operation of code 31 calls for the check; an empty list
// means that it was made and all services balance. The caller has to tell the two apart before
// reading the list.
std::unique_ptr<TDBMDeltas> TDBMSaisie::ControlerEquilibreServices() {
    if (!db::Exists(connexion(),
                    QStringLiteral("SELECT 1 FROM OPERATIONS_DBM WHERE CODE_OPERATION_ID = 31 AND DBM_ID IS NULL")))
        return nullptr;
    return CalculerDeltas();
}

// Gives the text of the printed list, one row per operation line, with :ETAB still to be bound by
// the caller. Each amount is signed by effetLigne and goes into RECETTES or DEPENSES by the
// service's UTILISATION, the other column being 0: an "M" emission of 200 on an expense service
// gives 0 and -200.
QString TDBMSaisie::SQLEditionSaisie(int filtre, int ordre) const {
    QString s = QStringLiteral(
        "SELECT CASE CO.INFO_VOTE WHEN 'I' THEN 'Info' WHEN 'V' THEN 'Vote' WHEN 'D' THEN 'Déc. Ordo.' ELSE 'Inconnu' END "
        "AS INFO_VOTE, OD.NUMERO AS NUMERO_OP, L.NUMERO AS NUMERO_LI, O.REFERENCE, "
        "CONCAT(OD.CODE_OPERATION_ID, '  ', COALESCE(CO.LIBELLE, '')) AS LIBELLE, OD.IO, OD.OPERATION_ID, "
        "OD.CODE_OPERATION_ID, I.SERVICE_ID, I.DOMAINE_ID, I.ACTIVITE_ID, I.COMPTE_ID, SR.CODE AS SCODE, "
        "D.CODE AS DCODE, A.CODE AS ACODE, CR.NUMERO AS COMPTE, "
        "CASE WHEN S.UTILISATION = 'R' THEN ") + effetLigne(QStringLiteral("L"), QStringLiteral("CO")) +
        QStringLiteral(" ELSE 0 END AS RECETTES, CASE WHEN S.UTILISATION = 'D' THEN ") +
        effetLigne(QStringLiteral("L"), QStringLiteral("CO")) +
        QStringLiteral(" ELSE 0 END AS DEPENSES "
                       "FROM LIGNES_OPERATIONS L JOIN OPERATIONS_DBM OD ON OD.OPERATION_ID = L.OPERATION_ID "
                       "JOIN OPERATIONS O ON O.OPERATION_ID = OD.OPERATION_ID "
                       "LEFT JOIN CODES_OPERATIONS CO ON CO.CODE_OPERATION_ID = OD.CODE_OPERATION_ID "
                       "JOIN IMPUTATIONS I ON I.IMPUTATION_ID = L.IMPUTATION_ID "
                       "JOIN SERVICES S ON S.SERVICE_ID = I.SERVICE_ID "
                       "JOIN SERVICES_REFERENCES SR ON SR.SERVICE_REFERENCE_ID = S.SERVICE_REFERENCE_ID "
                       "LEFT JOIN DOMAINES D ON D.DOMAINE_ID = I.DOMAINE_ID "
                       "LEFT JOIN ACTIVITES A ON A.ACTIVITE_ID = I.ACTIVITE_ID "
                       "LEFT JOIN COMPTES C ON C.COMPTE_ID = I.COMPTE_ID "
                       "LEFT JOIN COMPTES_REFERENCES CR ON CR.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID "
                       "WHERE O.ETABLISSEMENT_ID = :ETAB AND OD.DBM_ID IS NULL");
    // Same conditions as in OuvrirOperations without `toutes`, so that the print matches the
    // pending grid.
    s += nature_ == 0 ? QStringLiteral(" AND OD.CODE_OPERATION_ID = 11") : QStringLiteral(" AND OD.CODE_OPERATION_ID <> 11");
    if (filtre == 1) s += QStringLiteral(" AND CO.INFO_VOTE = 'I' AND OD.IO = 'N'");
    if (filtre == 2) s += QStringLiteral(" AND CO.INFO_VOTE = 'V' AND OD.IO = 'N'");
    if (filtre == 3) s += QStringLiteral(" AND OD.IO = 'O'");
    // The line number comes last in both orders, which keeps the lines of one operation together
    // and in sequence.
    s += ordre == 1 ? QStringLiteral(" ORDER BY OD.CODE_OPERATION_ID, OD.NUMERO, L.NUMERO")
                    : QStringLiteral(" ORDER BY OD.OPERATION_ID, OD.NUMERO, L.NUMERO");
    return s;
}

// 0 is the emitting side and 1 the receiving side. Other values give a blank rather than an error.
QString TDBMSaisie::LettreSens(int direction) {
    return direction == 0 ? QStringLiteral("E") : direction == 1 ? QStringLiteral("R") : QStringLiteral(" ");
}

// Keeps the entry date inside the financial year: a working date that is invalid or falls in
// another year is replaced by 31 December. For the year 2023, a working date in January 2024 gives
// 31 December 2023.
QDate TDBMAncestor::DateSaisie() const {
    if (session_.dateTravail.isValid() && session_.dateTravail.year() == session_.anneeExercice)
        return session_.dateTravail;
    return QDate(session_.anneeExercice, 12, 31);
}

// ---- TDBMLigne ----

TDBMLigne::TDBMLigne(db::Query& q, int recDep, int dir, std::int64_t operation)
    : dataset(&q), direction(dir), recetteDepense(recDep), operationId(operation) {
    // The object is filled from the current row at once, so the first line is available before any
    // call to Suivante. It only keeps a pointer to the query, which must outlive it.
    Charger();
}

// Copies the current row of a grid opened with sqlLignes. On a closed or empty dataset it returns
// at once and the fields keep their former values.
void TDBMLigne::Charger() {
    if (!dataset || !dataset->Active() || dataset->IsEmpty()) return;
    db::Query& q = *dataset;
    // A null key becomes -1, the reverse of cleOuNull, so the identifiers can be passed straight
    // back to ChercherImputation or ImputationDejaUtilisee.
    auto id = [&](const char* champ) {
        db::Field& f = q.FieldByName(QString::fromLatin1(champ));
        return f.IsNull() ? std::int64_t{-1} : f.AsLargeInt();
    };
    // An empty text gives a blank, so there is always one character to compare.
    auto lettre = [&](const char* champ) {
        const QString t = q.FieldByName(QString::fromLatin1(champ)).AsString();
        return t.isEmpty() ? QChar(QLatin1Char(' ')) : t.at(0);
    };
    numero = q.FieldByName("NUMERO").AsInteger();
    scode = q.FieldByName("SCODE").AsString();
    dcode = q.FieldByName("DCODE").AsString();
    acode = q.FieldByName("ACODE").AsString();
    cnumero = q.FieldByName("CNUMERO").AsString();
    montant = q.FieldByName("MONTANT").AsCurrency();
    // Both available amounts are kept, not just the one shown as DISPONIBLE; `utilisation` tells
    // which applies.
    dispoR = q.FieldByName("DISPO_R").AsCurrency();
    dispoD = q.FieldByName("DISPO_D").AsCurrency();
    imputationId = id("IMPUTATION_ID");
    sens = lettre("SENS");
    utilisation = lettre("UTILISATION");
    serviceId = id("SERVICE_ID");
    domaineId = id("DOMAINE_ID");
    activiteId = id("ACTIVITE_ID");
    compteId = id("COMPTE_ID");
    lopPlus = q.FieldByName("LOP_PLUS").AsCurrency();
    lopMoins = q.FieldByName("LOP_MOINS").AsCurrency();
}

// Moves the grid itself to the next row and reloads the fields. It returns false on the last row,
// with the fields still holding that row. As the constructor has loaded the first row, a loop
// should handle the line before calling this.
bool TDBMLigne::Suivante() {
    if (!dataset || !dataset->Active() || dataset->IsEmpty()) return false;
    // The record number before the move is what shows afterwards whether the cursor really
    // advanced.
    const int avant = dataset->RecNo();
    dataset->Next();
    if (dataset->Eof() && dataset->RecNo() == avant) return false;
    if (dataset->RecNo() == avant) return false;
    Charger();
    return true;
}

}  // namespace qor::pilvo::budget_decisions
