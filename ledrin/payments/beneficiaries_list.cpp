// The deletion the beneficiaries' list offers: the beneficiary and its payees, or nothing.
#include "framework/main_data_module.h"
#include "framework/transaction_guard.h"
#include "ledrin/payments/beneficiaries.h"
#include "ledrin/payments/validation_in_progress.h"
#include "platform/db/statement.h"

namespace qor::ledrin::payments {

TIssueEcriture TdmBeneficiaire::SupprimerBeneficiaire(std::int64_t id) {
    try {
        TransactionGuard t(dm_);
        // Locked to the commit: a payment made out to it meanwhile waits, then meets the deletion.
        if (!VerrouillerBeneficiaire(id)) return TIssueEcriture::Refus(94);
        const QString numero = db::ScalarString(
            dm_.MyConnection(), QStringLiteral("SELECT NUMERO FROM BENEFICIAIRES_PAIEMENTS WHERE BENEFICIAIRE_PAIEMENT_ID = :id"),
            {{QStringLiteral("id"), static_cast<long long>(id)}});
        const db::NamedValues cle{{QStringLiteral("id"), static_cast<long long>(id)}};
        if (numero.trimmed() == QLatin1String("00000A") || ExisteEnPaiement(id, QStringLiteral("B")) ||
            db::Exists(dm_.MyConnection(),
                       QStringLiteral("SELECT 1 FROM LIGNES_PAIEMENTS WHERE BENEFICIAIRE_PAIEMENT_ID = :id LIMIT 1"), cle))
            return TIssueEcriture::Refus(93);
        db::Run(dm_.MyConnection(),
                QStringLiteral("DELETE FROM DESTINATAIRES_PAIEMENTS WHERE BENEFICIAIRE_PAIEMENT_ID = :id"),
                {{QStringLiteral("id"), static_cast<long long>(id)}});
        if (!DeleteBenef(id)) return TIssueEcriture::Refus(94);
        t.Commit();
        return TIssueEcriture::Fait(id);
    } catch (const std::exception& e) {
        // What the user is told: another user holding the beneficiary is named as such.
        const bool verrou = AttenteVerrouEchouee(e);
        const QString texte = verrou ? QString::fromUtf8("LEDR : Erreur à la suppression du bénéficiaire : \run "
                                                         "utilisateur est en train de la modifier.")
                                     : QString::fromUtf8("LEDR : Erreur à la suppression du bénéficiaire.");
        dm_.Log(verrou ? 'W' : 'E', texte + QLatin1Char('\r') + QString::fromUtf8(e.what()),
                QStringLiteral("TdmBeneficiaire.SupprimerBeneficiaire"));
        return TIssueEcriture::Erreur(texte);
    }
}

}  // namespace qor::ledrin::payments
