/*
 * Bounds the working date, decides when a chosen date needs confirming, and checks and stores a
 * user's new password. The password steps form a chain: the result of AncienMotDePasseReconnu goes
 * into ControleMotDePasse, and MajMotPasse comes last. MajMotPasse repeats none of these checks,
 * so its caller must have made them.
 */
#include "pilvo/references/application_parameters.h"

#include "framework/password.h"
#include "framework/server_log.h"
#include "framework/transaction_guard.h"
#include "platform/db/statement.h"

namespace qor::pilvo::references {

TBornesDate BornerDate(int annee, bool exerciceCourant, const QDate& aujourdhui) {
    TBornesDate b;
    const QDate debut(annee, 1, 1);
    b.minimum = aujourdhui < debut ? aujourdhui : debut;
    // For exercise 2024 with today at 3 February 2025, the current exercise stops at 31 December
    // 2024; otherwise the limit is 31 December 2025 and today is kept.
    const QDate fin = exerciceCourant ? QDate(annee, 12, 31) : QDate(annee + 1, 12, 31);
    b.maximum = aujourdhui > fin ? fin : aujourdhui;
    if (b.maximum < b.minimum) b.maximum = b.minimum;
    return b;
}

bool DateHorsExercice(const QDate& choisie, const QDate& dateTravail, int annee) {
    return choisie != dateTravail && choisie.year() != annee && choisie.year() != annee + 1;
}

QString ControleMotDePasse(bool ancienReconnu, const QString& nouveau, const QString& confirmation) {
    // Two empty fields mean no change is wanted. The result is the same as for an accepted
    // password, so the caller must not write in that case.
    if (nouveau.isEmpty() && confirmation.isEmpty()) return QString();
    if (!ancienReconnu) return QStringLiteral("L'ancien mot de passe est incorrect.");
    if (nouveau.trimmed().isEmpty()) return QStringLiteral("Le nouveau mot de passe ne peut être vide.");
    if (nouveau.toUpper() != confirmation.toUpper())
        return QStringLiteral("Confirmation du mot de passe incorrecte \rVoulez-vous corriger ? ");
    return QString();
}

TdmParamAppli::TdmParamAppli(TdmMain& dm, const SessionContext& session, int utilisateurId)
    : main_(dm), session_(session), utilisateur_(utilisateurId) {}

bool TdmParamAppli::AncienMotDePasseReconnu(const QString& tape) {
    const QString stocke = db::ScalarString(main_.MyConnection(),
                                            QStringLiteral("SELECT MOT_DE_PASSE FROM UTILISATEURS WHERE UTILISATEUR_ID = :id"),
                                            {{QStringLiteral("id"), utilisateur_}});
    return CheckPassword(tape, stocke);
}

void TdmParamAppli::MajMotPasse(const QString& nouveau) {
    try {
        // Declared inside the try, so the guard is already gone, and the update undone, when the
        // handler logs.
        TransactionGuard transaction(main_, true);
        db::Run(main_.MyConnection(),
                QStringLiteral("update utilisateurs set mot_de_passe = :mot_de_passe where utilisateur_id = :utilisateur_id"),
                {{QStringLiteral("mot_de_passe"), HashPassword(nouveau)}, {QStringLiteral("utilisateur_id"), utilisateur_}});
        transaction.Commit();
    } catch (const std::exception& e) {
        main_.ServerLogClient().AddMsgWarning(QStringLiteral("PILVO : Impossible de modifier le mot de passe"),
                                              QString::fromUtf8(e.what()) + QStringLiteral(" TfrmParamAppli.MajMotPasse"));
        throw;
    }
}

}  // namespace qor::pilvo::references
