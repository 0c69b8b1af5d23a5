/*
 * Validates one received set of external revenues per run. A first search without lock picks the
 * reception to show; the validation then opens a transaction, locks that reception, checks the
 * excesses and searches again under lock before changing any state. The search and the excess
 * check each have one query, with a flag that adds the lock, so the screen and the transaction
 * apply the same conditions. The reception held between the two steps is only a starting point:
 * the locked search decides.
 */
#include "pilvo/external/revenues/revenue_validation.h"

#include "framework/exceptions.h"
#include "framework/main_data_module.h"
#include "framework/program_description.h"
#include "framework/transaction_guard.h"
#include "platform/db/connection.h"
#include "platform/db/statement.h"

namespace qor::pilvo::external {

namespace {
QString T(const char* s) {
    return QString::fromUtf8(s);
}

// A reception whose documents are all admitted, with at least one: a reception still holding an
// invoice to be modified waits for it, so that a run never validates half a reception.
const char* const kReceptionAValider =
    "FROM RECEPTIONS R WHERE R.ETABLISSEMENT_ID = :E AND R.ORIGINE = 'RE' AND R.CONFIRME = 'N' "
    "AND (EXISTS (SELECT 1 FROM FACTURES_EXT F WHERE F.RECEPTION_ID = R.RECEPTION_ID AND F.ETAT = 'A') "
    "OR EXISTS (SELECT 1 FROM AVOIRS_EXT A WHERE A.RECEPTION_ID = R.RECEPTION_ID AND A.ETAT = 'A')) "
    "AND NOT EXISTS (SELECT 1 FROM FACTURES_EXT F WHERE F.RECEPTION_ID = R.RECEPTION_ID AND F.ETAT <> 'A') "
    "AND NOT EXISTS (SELECT 1 FROM AVOIRS_EXT A WHERE A.RECEPTION_ID = R.RECEPTION_ID AND A.ETAT <> 'A')";
}  // namespace

TdmAssistValidRecExternes::TdmAssistValidRecExternes(TdmMain& dm, const SessionContext& contexte)
    : dm_(dm), contexte_(contexte) {}

db::Connection& TdmAssistValidRecExternes::conn() {
    return dm_.MyConnection();
}

QStringList TdmAssistValidRecExternes::FacturesARecalculer() {
    return facturesARecalculer(false);
}

// DISTINCT lists an invoice once even when several of its rows are in excess. The query covers the
// whole establishment, not one reception, so a single such invoice holds back every validation.
// With `verrou`, the shared lock reads the latest committed rows and keeps other sessions from
// changing them until the transaction ends.
QStringList TdmAssistValidRecExternes::facturesARecalculer(bool verrou) {
    auto q = db::OpenStatement(
        conn(),
        T("SELECT DISTINCT F.NUMERO FROM FACTURES_EXT F JOIN RECETTES_IMPUTATIONS RI ON RI.FACTURE_EXT_ID = "
          "F.FACTURE_EXT_ID "
          "JOIN RECETTES_EXTOURNES X ON X.RECETTE_EXTOURNE_ID = RI.RECETTE_EXTOURNE_ID WHERE "
          "F.ETABLISSEMENT_ID = :E "
          "AND F.ETAT <> 'V' AND RI.DEPASSEMENT = 'O' AND X.MONTANT <> X.MONTANT_REALISE ORDER BY F.NUMERO") +
            (verrou ? T(" LOCK IN SHARE MODE") : QString()),
        {{QStringLiteral("E"), contexte_.etablissementId}});
    QStringList n;
    for (q->First(); !q->Eof(); q->Next()) n << q->Fields(0).AsString();
    return n;
}

// The numbers are joined in the order given: 12 and 15 read "facture n° 12, 15 pour recalcul".
QString TdmAssistValidRecExternes::MessageRecalcul(const QStringList& factures) {
    return T("Vous devez retourner en modification de la facture n° ") + factures.join(QStringLiteral(", ")) +
           T(" pour recalcul du montant sur extourne.");
}

// Takes the lowest reception number first, with the id to settle equal numbers, and gives -1 when
// no reception qualifies. FOR UPDATE is only useful inside a transaction, which is why the
// screen's search goes without it.
std::int64_t TdmAssistValidRecExternes::chercher(bool verrou) {
    return db::ScalarInteger(conn(),
                             T("SELECT R.RECEPTION_ID ") + T(kReceptionAValider) +
                                 T(" ORDER BY R.NUMERO, R.RECEPTION_ID LIMIT 1") +
                                 (verrou ? T(" FOR UPDATE") : QString()),
                             {{QStringLiteral("E"), contexte_.etablissementId}}, -1);
}

bool TdmAssistValidRecExternes::ChercherReception() {
    reception_ = chercher(false);
    return reception_ > 0;
}

int TdmAssistValidRecExternes::Valider() {
    const QString tag = QStringLiteral("frmAssistValidRecExternes.Executer");
    const QString prefixe = currentProgram().longLogPrefix;
    try {
        TransactionGuard transaction(dm_);
        if (avantVerrou_) avantVerrou_();
        // Without a reception held (-1), the early lock is skipped and the locked search below
        // does all the work.
        const std::int64_t choisie = reception_;
        // The reception chosen is locked first: another user's validation of it finishes before this
        // one reads it again.
        if (choisie > 0) {
            const QString confirme = db::ScalarString(
                conn(), T("SELECT CONFIRME FROM RECEPTIONS WHERE RECEPTION_ID = :R FOR UPDATE"),
                {{QStringLiteral("R"), choisie}});
            // This test comes before the general search, which leaves out confirmed receptions and
            // so could not tell the user that someone else validated this one.
            if (confirme == QLatin1String("O"))
                throw EDBMAJImpossible(T("Validation effectuée par un autre utilisateur"));
        }
        const QStringList aRecalculer = facturesARecalculer(true);
        if (!aRecalculer.isEmpty()) throw EDBMAJImpossible(MessageRecalcul(aRecalculer));
        const std::int64_t reception = chercher(true);
        if (reception <= 0) {
            dm_.Log('W', prefixe + T("La validation des recettes externes n'est pas correctement effectuée."),
                    T("Aucune recette externe à valider."));
            // Leaves without Commit; no update has run yet, and `reception_` keeps its value.
            return 0;
        }
        const db::NamedValues r{{QStringLiteral("R"), reception}};
        // Only documents in state 'A' move to 'V'. The three updates share one transaction, so
        // documents are not left validated under an unconfirmed reception.
        db::Run(conn(), T("UPDATE AVOIRS_EXT SET ETAT = 'V' WHERE RECEPTION_ID = :R AND ETAT = 'A'"), r);
        db::Run(conn(), T("UPDATE FACTURES_EXT SET ETAT = 'V' WHERE RECEPTION_ID = :R AND ETAT = 'A'"), r);
        db::Run(conn(),
                T("UPDATE RECEPTIONS SET CONFIRME = 'O', DATE_CONFIRMATION = :D WHERE RECEPTION_ID = :R"),
                {{QStringLiteral("D"), contexte_.dateTravail}, {QStringLiteral("R"), reception}});
        transaction.Commit();
        // Set only after the commit, so a failed run leaves the held reception as it was.
        reception_ = reception;
        dm_.Log('I', prefixe + T("La validation des recettes externes est correctement effectuée."), tag);
        return 1;
    } catch (const std::exception& e) {
        // The guard has already been destroyed when this handler runs, so the message is logged
        // outside the transaction. The bare `throw` keeps the exception's type for the caller.
        dm_.Log('E', prefixe + T("La validation des recettes externes n'est pas correctement effectuée."),
                QString::fromUtf8(e.what()));
        throw;
    }
}

}  // namespace qor::pilvo::external
