/*
 * Answers questions about one establishment's budget, accounts and catering follow-up through SQL
 * on the main data module, and performs the few writes that go with them. The establishment id
 * comes from the session and is bound as :e in the lookups; identifier lookups report "none" as -1
 * rather than by an exception. Two operations open their own transaction, the revenue-line
 * clean-up and ValiderReimputations, while ValiderReimputation and CompteEtablissement count on
 * the one their caller holds. ValiderReimputations takes a lock first, then reads the next number,
 * lists the waiting rows and handles them one by one. Database conflicts are passed on unchanged
 * where the caller must tell them from an ordinary refusal.
 */
#include "pilvo/shell/main_services.h"

#include <vector>

#include "framework/exceptions.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/server_log.h"
#include "framework/transaction_guard.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"

namespace qor::pilvo {

// Program-wide, not per MainServices object: LireIdentifiantsEtablissement overwrites both, and
// until it has run they hold -1, the same value as "not found".
int IdActivite0CINT = -1;
int IdCompte7588 = -1;

namespace {

using db::Value;

// Cuts trailing blanks only: "D  " becomes "D", " D" keeps its leading blank, and a text made of
// blanks alone becomes empty. The size test comes before at(), so an empty text never gets
// indexed.
QString sansBlancsFinaux(const QString& s) {
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1).isSpace()) --n;
    return s.left(n);
}

// The counters of a budget line; a revenue line with all of them at zero was never used.
const char* const kCompteurs[] = {"BUDGETISE",           "CHARGES_BRUTES",          "REVERSEMENTS",
                                  "ENGAGEMENTS_EN_COURS", "ENGAGEMENTS_EXERCICE",    "LIQUIDATIONS_EN_COURS",
                                  "RECETTES_BRUTES",      "ANNULATIONS_RECETTES",    "CHARGES_BRUTES_EXTOURNE",
                                  "LIQUIDATIONS_EN_COURS_EXTOURNE", "RECETTES_BRUTES_EXTOURNE",
                                  "RECETTES_EN_COURS",    "BUDGETISE_EXTOURNE",      "RECETTES_EN_COURS_EXTOURNE"};

}  // namespace

// The data module is held by reference and must outlive this object. The session is copied into a
// member, so assigning another establishment to the caller's own context does not change which one
// these queries address.
MainServices::MainServices(TdmMain& dm, const SessionContext& session) : dm_(dm), session_(session) {}

// ---- display texts ----

QString MainServices::UtilisationTexte(const QString& utilisation) {
    // Trimming comes first because the empty test below decides the "both uses" text: a column
    // holding only blanks must read like an empty one. An unknown value such as "X " is shown as
    // "X".
    const QString v = sansBlancsFinaux(utilisation);
    if (v.compare(QLatin1String("D"), Qt::CaseInsensitive) == 0) return QStringLiteral("Dépenses");
    if (v.compare(QLatin1String("R"), Qt::CaseInsensitive) == 0) return QStringLiteral("Recettes");
    if (v.isEmpty()) return QStringLiteral("Recettes et dépenses");
    return v;
}

QString MainServices::UtilisationGetText(const db::Field& field) {
    // A null is turned into an empty text on purpose, so that it takes the "Recettes et dépenses"
    // branch instead of showing nothing.
    return UtilisationTexte(field.IsNull() ? QString() : field.AsString());
}

QString MainServices::TypeServiceTexte(const QString& type) {
    // Unlike the use of a service, this comparison is exact: neither "g" nor "G " matches, and
    // both come back as they were given.
    if (type == QLatin1String("G")) return QStringLiteral("Général");
    if (type == QLatin1String("S")) return QStringLiteral("Spécial");
    if (type == QLatin1String("Z")) return QStringLiteral("Opérations en capital");
    return type;
}

QString MainServices::TypeServiceGetText(const db::Field& field) {
    return field.IsNull() ? QString() : TypeServiceTexte(field.AsString());
}

// Compares the whole text, not its first character, so the caller or the query must already have
// cut the activity code: "0" gives "Etablissement", whereas "0CINT" gives an empty text.
QString MainServices::CRFinancierTexte(const QString& code) {
    if (code == QLatin1String("0")) return QStringLiteral("Etablissement");
    if (code == QLatin1String("1")) return QStringLiteral("Etat");
    if (code == QLatin1String("2")) return QStringLiteral("Collectivités territoriales");
    return QString();
}

QString MainServices::CRFinancierGetText(const db::Field& field) {
    return field.IsNull() ? QString() : CRFinancierTexte(field.AsString());
}

QString MainServices::RejetGetText(const db::Field& field) {
    // Only the presence of a value counts; its content is not read, so an empty but non-null field
    // still shows "O".
    return field.IsNull() ? QString() : QStringLiteral("O");
}

// ---- budget state ----

int MainServices::GetOperationBudgetInitial() {
    // Tested before the query so that the state can be asked for while no connection is open; the
    // answer is then the same -1 as for an establishment without an initial budget.
    if (!dm_.MyConnection().Connected()) return -1;
    // The condition on O.ETABLISSEMENT_ID discards rows whose operation is missing, so the LEFT
    // JOIN lets none of them through. With several initial budgets the lowest OPERATION_ID wins,
    // which keeps the answer stable from call to call.
    return static_cast<int>(db::ScalarInteger(
        dm_.MyConnection(),
        QStringLiteral("SELECT B.OPERATION_ID FROM OPERATIONS_BI B LEFT JOIN OPERATIONS O ON O.OPERATION_ID = B.OPERATION_ID "
                       "WHERE O.ETABLISSEMENT_ID = :e ORDER BY B.OPERATION_ID LIMIT 1"),
        {{QStringLiteral("e"), Value(etab())}}, -1));
}

// The establishment is reached only through the service and its reference, so a budget line
// without a service is not counted. Database errors go to the caller without being logged here.
bool MainServices::ExisteImputations() {
    // Through the services: a line without account (or whose account is gone) counts all the same.
    return db::Exists(dm_.MyConnection(),
                      QStringLiteral("SELECT 1 FROM IMPUTATIONS I LEFT JOIN SERVICES S ON S.SERVICE_ID = I.SERVICE_ID "
                                     "LEFT JOIN SERVICES_REFERENCES SR ON SR.SERVICE_REFERENCE_ID = S.SERVICE_REFERENCE_ID "
                                     "WHERE SR.ETABLISSEMENT_ID = :e LIMIT 1"),
                      {{QStringLiteral("e"), Value(etab())}});
}

bool MainServices::ExistDO() {
    try {
        return db::Exists(dm_.MyConnection(),
                          QStringLiteral("SELECT 1 FROM OPERATIONS_DBM D JOIN OPERATIONS O ON O.OPERATION_ID = D.OPERATION_ID "
                                         "WHERE D.CODE_OPERATION_ID = 11 AND D.DBM_ID IS NULL AND O.ETABLISSEMENT_ID = :e "
                                         "LIMIT 1"),
                          {{QStringLiteral("e"), Value(etab())}});
    } catch (const db::DbError& e) {
        // Logs, then rethrows the same exception object with its original type, so a caller can
        // still tell a conflict or a lost connection from another error.
        dm_.ServerLogClient().AddMsgError(
            QStringLiteral("PILVO : Erreur lors de la recherche d'une DO en saisie - ") + e.text(),
            QStringLiteral("TdmMain.ExistDO"));
        throw;
    }
}

// ---- accounts ----

int MainServices::CreeCompte(int compteReferenceId) {
    // Taken before the try block: a failure to obtain an identifier reaches the caller as it is,
    // not as EDBMAJImpossible.
    const int id = static_cast<int>(dm_.GetNewId());
    try {
        db::Run(dm_.MyConnection(),
                QStringLiteral("INSERT INTO COMPTES (COMPTE_ID, COMPTE_REFERENCE_ID, ETABLISSEMENT_ID) VALUES (:id, :ref, :e)"),
                {{QStringLiteral("id"), Value(id)},
                 {QStringLiteral("ref"), Value(compteReferenceId)},
                 {QStringLiteral("e"), Value(etab())}});
    } catch (const db::DbDuplicateKey&) {
        // A duplicate key is an expected outcome, not an error: it means the account is already
        // there. CompteEtablissement relies on this -1 to go and look for the existing row.
        return -1;
    } catch (const db::DbConflict&) {
        // The specific handlers must stay above the DbError one, which would otherwise turn a
        // deadlock or a lost connection into a plain refusal and hide from the caller that its
        // transaction is affected.
        throw;
    } catch (const db::DbConnectionLost&) {
        throw;
    } catch (const db::DbError& e) {
        dm_.ServerLogClient().AddMsgWarning(QStringLiteral("PILVO : Erreur à la création d'un compte : ") + e.text(),
                                            QStringLiteral("TdmMain.CreeCompte"));
        // The server's own text goes to the log only; the exception carries a fixed message.
        throw EDBMAJImpossible(QStringLiteral("Mise à jour de la BD impossible"));
    }
    return id;
}

int MainServices::GetCompteID(int compteReferenceId) {
    try {
        // A plain read, so inside a transaction it may miss an account another user has just
        // committed; CompteEtablissement covers that case.
        return static_cast<int>(db::ScalarInteger(
            dm_.MyConnection(),
            QStringLiteral("SELECT COMPTE_ID FROM COMPTES WHERE COMPTE_REFERENCE_ID = :ref AND ETABLISSEMENT_ID = :e "
                           "ORDER BY COMPTE_ID LIMIT 1"),
            {{QStringLiteral("ref"), Value(compteReferenceId)}, {QStringLiteral("e"), Value(etab())}}, -1));
    } catch (const db::DbError& e) {
        dm_.ServerLogClient().AddMsgError(QStringLiteral("PILVO : Erreur à la recherche du compte  - ") + e.text(),
                                          QStringLiteral("TdmMain.GetCompteID"));
        throw;
    }
}

// Three steps, in this order: look up, create, look up again with a lock. Say two users want
// reference 40 at once: both lookups give -1, the first insert succeeds as account 812, the second
// is refused as a duplicate, and the last query then returns 812 to the second user. Within a
// transaction the shared lock on that row lasts until the transaction ends.
int MainServices::CompteEtablissement(int compteReferenceId) {
    const int trouve = GetCompteID(compteReferenceId);
    if (trouve != -1) return trouve;
    const int cree = CreeCompte(compteReferenceId);
    if (cree != -1) return cree;
    // Opened by another user after this transaction's snapshot was taken: only a locking read sees it.
    return static_cast<int>(db::ScalarInteger(
        dm_.MyConnection(),
        QStringLiteral("SELECT COMPTE_ID FROM COMPTES WHERE COMPTE_REFERENCE_ID = :ref AND ETABLISSEMENT_ID = :e "
                       "LOCK IN SHARE MODE"),
        {{QStringLiteral("ref"), Value(compteReferenceId)}, {QStringLiteral("e"), Value(etab())}}, -1));
}

// ---- clean-up and checks ----

void MainServices::NettoyerImputationsRecettes() {
    try {
        // Declared inside the try block so that, on an exception, the guard is destroyed before
        // the handler below runs: the log entry is written once the transaction is over.
        TransactionGuard transaction(dm_, true);
        QString inutilisee;
        // Produces " AND I.BUDGETISE = 0 AND I.CHARGES_BRUTES = 0" and so on, one term per
        // counter. The names come from the constant table above, never from input, which is why
        // they may be placed in the SQL text. A null counter does not satisfy "= 0", so its line
        // is kept. A new counter added to the table is taken into account here without further
        // change.
        for (const char* c : kCompteurs) inutilisee += QStringLiteral(" AND I.%1 = 0").arg(QString::fromLatin1(c));
        const auto lignes = db::OpenStatement(
            dm_.MyConnection(),
            QStringLiteral("SELECT I.IMPUTATION_ID FROM IMPUTATIONS I JOIN SERVICES S ON S.SERVICE_ID = I.SERVICE_ID "
                           "JOIN SERVICES_REFERENCES SR ON SR.SERVICE_REFERENCE_ID = S.SERVICE_REFERENCE_ID "
                           "WHERE S.UTILISATION = 'R' AND SR.ETABLISSEMENT_ID = :e") +
                inutilisee +
                // A line a revenue, an invoice, a mémoire or a reduction is charged to stays, even at zero (a line
                // of a null amount, a mémoire of no service yet): no key of the base protects it.
                QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM RECETTES_IMPUTATIONS RI WHERE RI.IMPUTATION_ID = I.IMPUTATION_ID)"
                               " AND NOT EXISTS (SELECT 1 FROM MEMOIRES M WHERE M.IMPUTATION_ID = I.IMPUTATION_ID)"
                               " AND NOT EXISTS (SELECT 1 FROM ANNULS_RECETTES_SAISIES AR WHERE AR.IMPUTATION_ID = I.IMPUTATION_ID)"
                               " ORDER BY I.IMPUTATION_ID"),
            {{QStringLiteral("e"), Value(etab())}});
        // The identifiers are all collected before the first delete, so the loop does not walk a
        // result over the table it is emptying.
        std::vector<std::int64_t> ids;
        for (lignes->First(); !lignes->Eof(); lignes->Next()) ids.push_back(lignes->Fields(0).AsInteger());
        // Prepared once and run again with a new parameter for each line.
        const auto suppression =
            db::NewStatement(dm_.MyConnection(), QStringLiteral("DELETE FROM IMPUTATIONS WHERE IMPUTATION_ID = :IMPUTATION_ID"));
        for (const std::int64_t id : ids) {
            suppression->ParamByName(QStringLiteral("IMPUTATION_ID")).SetAsInteger(id);
            // Caught line by line so that one refused delete does not stop the others. Any other
            // error leaves the loop, skips the Commit and reaches the outer handler.
            try {
                suppression->ExecSQL();
            } catch (const db::DbForeignKey&) {
                // Still referred to: the line stays (the statement alone was undone).
            } catch (const db::DbRuleRefusal&) {
            } catch (const db::DbLockTimeout&) {
            }
        }
        transaction.Commit();
    } catch (const std::exception& e) {
        dm_.ServerLogClient().AddMsgError(
            QStringLiteral("PILVO : Erreur lors du nettoyage des imputations de recettes non utilisées"),
            QString::fromUtf8(e.what()) + QStringLiteral(" TdmMain.NettoyerImputationsRecettes"));
        throw;
    }
}

bool MainServices::ControleRecetteDepenseSRH() {
    // r is the revenue total, d the two expense sums added together, c the single charge of index
    // 99. For example r = 1000, charges 600, other expenses 300 and c = 100 balance, since 1000 =
    // 900 + 100.
    Currency r, d, c;
    try {
        const db::NamedValues e{{QStringLiteral("e"), Value(etab())}};
        auto& cn = dm_.MyConnection();
        r = db::ScalarCurrency(cn,
                               QStringLiteral("SELECT SUM(R.MONTANT) FROM SRH_RECETTES R JOIN SRH H ON H.SRH_ID = R.SRH_ID "
                                              "WHERE H.ETABLISSEMENT_ID = :e AND R.DRAVO = 'N'"),
                               e);
        // The charges' imputations and the other expenses' imputations are two sums, added: a charge and
        // an expense of the same amount both count.
        const Currency parCharges = db::ScalarCurrency(
            cn,
            QStringLiteral("SELECT SUM(I.MONTANT) FROM SRH_IMPUTATIONS I JOIN SRH_CHGFCT C ON C.SRH_CHGFCT_ID = I.SRH_CHGFCT_ID "
                           "JOIN SRH H ON H.SRH_ID = C.SRH_ID WHERE H.ETABLISSEMENT_ID = :e AND C.DRAVO = 'N' "
                           "AND I.DRAVO = 'N'"),
            e);
        const Currency parDepenses = db::ScalarCurrency(
            cn,
            QStringLiteral("SELECT SUM(I.MONTANT) FROM SRH_IMPUTATIONS I JOIN SRH_DEPENSES D ON D.SRH_DEPENSE_ID = I.SRH_DEPENSE_ID "
                           "JOIN SRH H ON H.SRH_ID = D.SRH_ID WHERE H.ETABLISSEMENT_ID = :e AND D.DRAVO = 'N' "
                           "AND I.DRAVO = 'N'"),
            e);
        d = parCharges + parDepenses;
        // One row, not a sum: if several charges of index 99 exist, the one with the lowest id is
        // used. No DRAVO condition applies here, unlike in the three sums.
        c = db::ScalarCurrency(cn,
                               QStringLiteral("SELECT C.MONTANT FROM SRH_CHGFCT C JOIN SRH H ON H.SRH_ID = C.SRH_ID "
                                              "WHERE H.ETABLISSEMENT_ID = :e AND C.INDEX_CHG = 99 "
                                              "ORDER BY C.SRH_CHGFCT_ID LIMIT 1"),
                               e);
    } catch (const db::DbError&) {
        dm_.ServerLogClient().AddMsgError(
            QStringLiteral("PILVO - ControleRecetteDepenseSRH - lors du contrôle des recettes et dépenses SRH"), QString());
        // A database error is shown to the user and ends in false instead of an exception, so
        // false means "do not print", not necessarily "unbalanced".
        MessageDlgQOR(QStringLiteral("Erreur lors du contrôle des recettes et dépenses SRH."), mtError, mbOKOnly, 0);
        return false;
    }
    // Serves as a reserved value: if r, d or c equals it, the check fails even when the two sides
    // agree. Currency values are compared exactly, with no tolerance.
    const Currency moinsUn = Currency::fromUnits(-1);
    if (r == d + c && r != moinsUn && d != moinsUn && c != moinsUn) return true;
    MessageDlgQOR(QStringLiteral("La saisie SRH n'est pas équilibrée (montant des recettes différent  du montant des "
                                 "dépenses).\r\nL'édition est impossible."),
                  mtInformation, mbOKOnly, 0);
    return false;
}

// ---- identifiers kept by the program ----

int MainServices::GetCompte7588() {
    try {
        // The number is stored in the reference chart, not in the establishment's account, hence
        // the join; the lowest id is taken if several accounts match.
        return static_cast<int>(db::ScalarInteger(
            dm_.MyConnection(),
            QStringLiteral("SELECT C.COMPTE_ID FROM COMPTES C JOIN COMPTES_REFERENCES CR "
                           "ON CR.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID "
                           "WHERE C.ETABLISSEMENT_ID = :e AND CR.NUMERO = '7588' ORDER BY C.COMPTE_ID LIMIT 1"),
            {{QStringLiteral("e"), Value(etab())}}, -1));
    } catch (const db::DbError& e) {
        dm_.ServerLogClient().AddMsgError(QStringLiteral("PILVO : Erreur à la recherche du compte 7588 - ") + e.text(),
                                          QStringLiteral("GetCompte7588"));
        throw;
    }
}

int MainServices::GetActivite0CINT() {
    try {
        // Activities carry their establishment directly, so no join is needed; the code must match
        // in full.
        return static_cast<int>(db::ScalarInteger(
            dm_.MyConnection(),
            QStringLiteral("SELECT ACTIVITE_ID FROM ACTIVITES WHERE ETABLISSEMENT_ID = :e AND CODE = '0CINT' "
                           "ORDER BY ACTIVITE_ID LIMIT 1"),
            {{QStringLiteral("e"), Value(etab())}}, -1));
    } catch (const db::DbError& e) {
        dm_.ServerLogClient().AddMsgError(QStringLiteral("PILVO : Erreur à la recherche de l'activité 0CINT  - ") + e.text(),
                                          QStringLiteral("GetActivite0CINT"));
        throw;
    }
}

void MainServices::LireIdentifiantsEtablissement() {
    // Both are assigned even when nothing is found, so an establishment lacking the activity or
    // the account gets -1 instead of keeping the previous establishment's identifiers.
    IdActivite0CINT = GetActivite0CINT();
    IdCompte7588 = GetCompte7588();
}

// ---- the budgetary re-imputations' validation ----

namespace {
// REIMPUTATIONS refers to an establishment by ETAB_ID, whereas the session holds ETABLISSEMENT_ID;
// this subquery converts one to the other. It contains :e, so a statement that embeds it must bind
// "e".
const QString& etabIdSql() {
    static const QString t = QStringLiteral("(SELECT ETAB_ID FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = :e)");
    return t;
}
}  // namespace

int MainServices::GetMaxNumeroReimputation() {
    // COALESCE makes an establishment without any numbered re-imputation give 0, so its first run
    // gets number 1. The lock is requested only within a transaction, the only place where it
    // would last beyond the statement.
    try {
        // A locking read: inside a run, what another run has just committed is seen.
        return static_cast<int>(db::ScalarInteger(
            dm_.MyConnection(),
            QStringLiteral("SELECT COALESCE(MAX(NUMERO), 0) FROM REIMPUTATIONS WHERE ETAB_ID = ") + etabIdSql() +
                QStringLiteral(" AND BUDGETAIRE = 'O'") + (dm_.InTransaction() ? QStringLiteral(" FOR UPDATE") : QString()),
            {{QStringLiteral("e"), Value(etab())}}, 0));
    } catch (const db::DbConflict&) {
        throw;
    } catch (const db::DbError&) {
        throw EDBMAJImpossible(QStringLiteral("Récuperation du numero max de la table REIMPUTATIONS impossible."));
    }
}

// The order by id fixes the order in which the run handles and reports the rows. Inside a
// transaction the rows read are locked until it ends, so they cannot be numbered by someone else
// between this list and their update.
std::vector<std::int64_t> MainServices::OuvrirReimputationsSansNumero() {
    std::vector<std::int64_t> ids;
    try {
        auto q = db::OpenStatement(dm_.MyConnection(),
                                   QStringLiteral("SELECT REIMPUTATION_ID FROM REIMPUTATIONS WHERE ETAB_ID = ") + etabIdSql() +
                                       QStringLiteral(" AND NUMERO IS NULL AND BUDGETAIRE = 'O' ORDER BY REIMPUTATION_ID") +
                                       (dm_.InTransaction() ? QStringLiteral(" FOR UPDATE") : QString()),
                                   {{QStringLiteral("e"), Value(etab())}});
        for (q->First(); !q->Eof(); q->Next()) ids.push_back(q->Fields(0).AsLargeInt());
    } catch (const db::DbConflict&) {
        throw;
    } catch (const db::DbError&) {
        throw EDBMAJImpossible(QStringLiteral("Récuperation des ID de la table REIMPUTATIONS impossible dont le numero est nul "
                                              "et le type budgetaire."));
    }
    return ids;
}

void MainServices::ValiderReimputation(std::int64_t reimputationId, int numero) {
    const Value id(static_cast<long long>(reimputationId));
    try {
        // Reads the row again under lock instead of trusting the caller's list, because the tests
        // below decide whether an amount is added.
        auto r = db::OpenStatement(dm_.MyConnection(),
                                   QStringLiteral("SELECT LIQUIDATION_IMPUTATION_ID, RECETTE_IMPUTATION_ID, DATE_VALIDATION, NUMERO "
                                                  "FROM REIMPUTATIONS WHERE REIMPUTATION_ID = :r FOR UPDATE"),
                                   {{QStringLiteral("r"), id}});
        // Field 3 is NUMERO. A row that has disappeared or already has a number is skipped
        // silently, which makes a second call for the same id harmless to the amounts.
        if (r->Eof() || !r->Fields(3).IsNull()) return;
        // DATE_VALIDATION marks that the source line has already been raised. A row that is dated
        // but not numbered skips this block and only gets its number and a new date.
        if (r->Fields(2).IsNull()) {
            // The source line gives what its receiving lines took, once.
            const bool mandat = !r->Fields(0).IsNull();
            // Source and receiving lines are in the same table: expense lines when
            // LIQUIDATION_IMPUTATION_ID is set, revenue lines otherwise. Table and column names
            // cannot be bound as parameters, so they are inserted as text, chosen from these
            // literals only.
            const QString table = mandat ? QStringLiteral("LIQUIDATIONS_IMPUTATIONS") : QStringLiteral("RECETTES_IMPUTATIONS");
            const QString cle = mandat ? QStringLiteral("LIQUIDATION_IMPUTATION_ID") : QStringLiteral("RECETTE_IMPUTATION_ID");
            // Receiving lines are those carrying this re-imputation's id; the source line is the
            // one the re-imputation row itself points to. With receiving lines of 30 and 20 and a
            // source already at 10, total is 50 and MONTANT_REIMPUTE becomes 60.
            const Currency total = db::ScalarCurrency(
                dm_.MyConnection(), QStringLiteral("SELECT COALESCE(SUM(MONTANT), 0) FROM %1 WHERE REIMPUTATION_ID = :r").arg(table),
                {{QStringLiteral("r"), id}});
            // The addition is done by the server, on the stored value, so amounts from earlier
            // re-imputations of the same source line are preserved.
            db::Run(dm_.MyConnection(),
                    QStringLiteral("UPDATE %1 SET MONTANT_REIMPUTE = MONTANT_REIMPUTE + :m WHERE %2 = :s").arg(table, cle),
                    {{QStringLiteral("m"), Value(total)},
                     {QStringLiteral("s"), Value(static_cast<long long>(r->Fields(mandat ? 0 : 1).AsLargeInt()))}});
        }
        // Number and date are written together, in the same transaction as the amount above;
        // separating them could leave an amount added without the date that prevents adding it
        // again.
        db::Run(dm_.MyConnection(),
                QStringLiteral("UPDATE REIMPUTATIONS SET NUMERO = :n, DATE_VALIDATION = :d WHERE REIMPUTATION_ID = :r "
                               "AND NUMERO IS NULL"),
                {{QStringLiteral("n"), Value(numero)}, {QStringLiteral("d"), Value(session_.dateTravail)}, {QStringLiteral("r"), id}});
    } catch (const db::DbConflict&) {
        throw;
    } catch (const db::DbError&) {
        throw EDBMAJImpossible(QStringLiteral("Mise à jour champ numero de la table REIMPUTATIONS impossible."));
    }
}

ReimputationValidee MainServices::DecrireReimputation(std::int64_t reimputationId) {
    ReimputationValidee r;
    r.id = reimputationId;
    // Fallback text, kept when the row is not found or when neither a mandat nor an ordre de
    // recette with a number can be reached.
    r.piece = QStringLiteral("réimputation %1").arg(reimputationId);
    try {
        // Columns by position: 0 and 1 are the mandat and its bordereau, 2 and 3 the ordre de
        // recette and its bordereau, 4 the amount. LEFT JOINs keep the row when one of the two
        // chains is empty. The ordre de recette is reached through either RECETTES_SAISIES or
        // FACTURES_EXT. A SUM over no rows is null, so COALESCE moves from the expense lines to
        // the revenue lines, then to 0.
        auto q = db::OpenStatement(
            dm_.MyConnection(),
            QStringLiteral(
                "SELECT M.NUMERO, BM.NUMERO, O.NUMERO, BO.NUMERO, COALESCE((SELECT SUM(X.MONTANT) FROM LIQUIDATIONS_IMPUTATIONS X "
                "WHERE X.REIMPUTATION_ID = R.REIMPUTATION_ID), (SELECT SUM(X.MONTANT) FROM RECETTES_IMPUTATIONS X WHERE "
                "X.REIMPUTATION_ID = R.REIMPUTATION_ID), 0) FROM REIMPUTATIONS R "
                "LEFT JOIN LIQUIDATIONS_IMPUTATIONS LI ON LI.LIQUIDATION_IMPUTATION_ID = R.LIQUIDATION_IMPUTATION_ID "
                "LEFT JOIN LIQUIDATIONS L ON L.LIQUIDATION_ID = LI.LIQUIDATION_ID LEFT JOIN MANDATS M ON M.MANDAT_ID = L.MANDAT_ID "
                "LEFT JOIN BORDEREAUX BM ON BM.BORDEREAU_ID = M.BORDEREAU_ID "
                "LEFT JOIN RECETTES_IMPUTATIONS RI ON RI.RECETTE_IMPUTATION_ID = R.RECETTE_IMPUTATION_ID "
                "LEFT JOIN RECETTES_SAISIES RS ON RS.RECETTE_SAISIE_ID = RI.RECETTE_SAISIE_ID "
                "LEFT JOIN FACTURES_EXT FX ON FX.FACTURE_EXT_ID = RI.FACTURE_EXT_ID "
                "LEFT JOIN ORDRES_RECETTES O ON O.ORDRE_RECETTES_ID = COALESCE(RS.ORDRE_RECETTES_ID, FX.ORDRE_RECETTES_ID) "
                "LEFT JOIN BORDEREAUX BO ON BO.BORDEREAU_ID = O.BORDEREAU_ID WHERE R.REIMPUTATION_ID = :r"),
            {{QStringLiteral("r"), Value(static_cast<long long>(reimputationId))}});
        if (q->Eof()) return r;
        // Null becomes an empty text, which the tests below read as "no such document".
        const auto numero = [&](int i) { return q->Fields(i).IsNull() ? QString() : QString::number(q->Fields(i).AsLargeInt()); };
        const auto piece = [&](const QString& document, int n, int bordereau) {
            QString t = document + QStringLiteral(" n° ") + numero(n);
            // A document not yet on a bordereau gives just "mandat n° 12"; otherwise " du
            // bordereau n° 3" follows.
            if (!numero(bordereau).isEmpty()) t += QStringLiteral(" du bordereau n° ") + numero(bordereau);
            return t;
        };
        // The mandat has priority; the ordre de recette is tried only when there is no mandat
        // number.
        if (!numero(0).isEmpty())
            r.piece = piece(QStringLiteral("mandat"), 0, 1);
        else if (!numero(2).isEmpty())
            r.piece = piece(QStringLiteral("ordre de recette"), 2, 3);
        r.montant = q->Fields(4).AsCurrency();
    } catch (const db::DbConflict&) {
        throw;
    } catch (const db::DbError&) {
        throw EDBMAJImpossible(QStringLiteral("Lecture de la table REIMPUTATIONS impossible."));
    }
    return r;
}

int MainServices::ValiderReimputations(ValidationReimputations* detail) {
    TransactionGuard transaction(dm_, true);
    // The establishment's row is the run's lock: a second run waits for the first one's commit and
    // then reads the number it left.
    db::Exists(dm_.MyConnection(), QStringLiteral("SELECT 1 FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = :e FOR UPDATE"),
               {{QStringLiteral("e"), Value(etab())}});
    // Must follow the establishment lock: read earlier, two concurrent runs could compute the same
    // number. The run's rows all share this one number: with a highest number of 4 and rows 17 and
    // 21 waiting, both get 5 and the method returns 2. With nothing waiting it returns 0, though
    // detail still receives the number computed.
    const int numero = GetMaxNumeroReimputation() + 1;
    const std::vector<std::int64_t> ids = OuvrirReimputationsSansNumero();
    ValidationReimputations fait;
    fait.numero = numero;
    for (std::int64_t id : ids) {
        // The description costs one more query per row, so it is made only when the caller asked
        // for the detail.
        if (detail) fait.validees.push_back(DecrireReimputation(id));
        ValiderReimputation(id, numero);
    }
    transaction.Commit();
    // Filled in after the commit, so a run that fails leaves the caller's structure untouched.
    if (detail) *detail = std::move(fait);
    return static_cast<int>(ids.size());
}

}  // namespace qor::pilvo
