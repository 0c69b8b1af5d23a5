/*
 * Carries a budget decision through validation, printing and the recording of results, with one
 * transaction per action. The public actions first ask their questions and check what is pending,
 * then pass a step to Executer, which commits only if the step answers 1. ValiderDBM and
 * ValiderDirectement open no transaction and rely on the one around them. PrendreFlag has to
 * succeed before the session is used for changes, and the destructor gives the flag back.
 */
#include "pilvo/budget_decisions/decision_management.h"

#include "framework/message_dialog.h"
#include "framework/transaction_guard.h"
#include "platform/db/statement.h"

namespace qor::pilvo::budget_decisions {

// A missing or negative maximum is raised to 0, so the first number is 1; a maximum of 14 gives
// 15. The number is computed, not reserved, so the caller must pass the same value on to the
// letter and to ValiderDBM.
int NumeroValidation(TDBMGestion& gestion, int nature, const TDBMInfos& infos) {
    if (infos.DBM_ID != -1 && infos.type == 2) return infos.NUMERO;
    return std::max(gestion.GetMaxNumeroDBM(nature == 0), 0) + 1;
}

// Several writes follow one another and an exception may leave some of them done, so the caller
// must roll back on failure. Only types 1 and 4 use numero here, and only type 2 uses date.
void ValiderDBM(TDBMGestion& gestion, const TDBMInfos& infos, int numero, const QDate& date) {
    switch (infos.type) {
    case 1:
    case 4: {
        // A result below 1 means that no grouping is open, and one is created. The grouping comes
        // first because the insertion needs its id, and the operations can be attached only once
        // the insertion has returned the decision's id.
        std::int64_t regroupement = gestion.GetRegroupementOuvert(infos.type);
        if (regroupement < 1) regroupement = gestion.CreerRegroupement();
        const std::int64_t id = gestion.InsereDBM(numero, infos.type, regroupement);
        gestion.AttacherOperations(id, infos.type, false);
        gestion.HistoriserServices(infos.type, regroupement);
        gestion.AppliqueDBM(id, regroupement, false);
        break;
    }
    // The decision already exists, so it is dated and applied without being inserted. The last
    // argument is true only if a following grouping was found with a usable id: found with suivant
    // still at -1 passes false.
    case 2: {
        gestion.SetDateValidation(infos.DBM_ID, date);
        std::int64_t suivant = -1;
        const bool trouve = gestion.ChercherRegroupementSuivant(infos.DBM_ID, date, suivant);
        gestion.AppliqueDBM(infos.DBM_ID, suivant, trouve && suivant >= 1);
        break;
    }
    // Number -1 marks a decision without a number, which the history prints as "I.Office". There
    // is no grouping either, so HistoriserServices receives the decision's own id in its place.
    case 3: {
        const std::int64_t id = gestion.InsereDBM(-1, 3, -1);
        gestion.AttacherOperations(id, 3, true);
        gestion.HistoriserServices(3, id);
        gestion.AppliqueDBM(id, -1, false);
        break;
    }
    default:
        throw EQorError(QStringLiteral("Type inconnu, impossible de valider."));
    }
}

// The number and date are fixed before printing so that the letter and the validated decision
// carry the same ones. A failed validation comes back as false, not as an exception, and the
// caller must then roll back. An exception raised while printing the letter is not caught here.
bool ValiderDirectement(TDBMGestion& gestion, TdmDBMEdition& edition, int nature, const TDBMInfos& infos) {
    const int numero = NumeroValidation(gestion, nature, infos);
    const QDate date = gestion.DateSaisie();
    if (!edition.EditerLettre(gestion, infos, date, numero)) return false;
    try {
        ValiderDBM(gestion, infos, numero, date);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

TdmGestionDBM::TdmGestionDBM(TdmMain& dm, const SessionContext& session, int nature)
    : dm_(dm), session_(session), nature_(nature), gestion_(dm, session), edition_(dm, session) {
    gestion_.SetNature(nature);
}

// Releases the flag only if this session took it, so a refused session does not free another
// user's. The data module must still be alive at this point.
TdmGestionDBM::~TdmGestionDBM() {
    if (flag_) libererFlag();
}

QString TdmGestionDBM::NomNature() const {
    return nature_ == 0 ? QStringLiteral("Décisions de l'ordonnateur") : QStringLiteral("DBM");
}

// flag_ is set only after the commit, so a failed commit leaves nothing to release. A refusal
// leaves the try block and a database error enters the catch; either way the guard has ended
// before the dialog opens, and no transaction waits on the user.
bool TdmGestionDBM::PrendreFlag() {
    try {
        TransactionGuard g(dm_);
        if (dm_.PoserFlag(session_.etablissementId, LettreFlag())) {
            g.Commit();
            flag_ = true;
            return true;
        }
    } catch (const db::DbError&) {
        MessageDlgQOR(QStringLiteral("Gestion de %1 impossible !\r\nLes paramètres de l'établissement ont été modifiés par un "
                                     "autre utilisateur.")
                          .arg(NomNature()),
                      mtWarning, mbOKOnly, 0);
        return false;
    }
    MessageDlgQOR(QStringLiteral("Gestion de %1 impossible !\r\nAutre(s) utilisateur(s) connecté(s) en saisie/gestion de %1.")
                      .arg(NomNature()),
                  mtWarning, mbOKOnly, 0);
    return false;
}

// A second attempt covers a passing failure. flag_ is cleared only after a commit; if both
// attempts fail, the flag may remain set in the database and the user is sent to the
// administration tool.
void TdmGestionDBM::libererFlag() {
    for (int essai = 0; essai < 2; ++essai) {
        try {
            TransactionGuard g(dm_);
            dm_.LibererFlag(session_.etablissementId, LettreFlag());
            g.Commit();
            flag_ = false;
            return;
        } catch (const std::exception&) {
            // tried once more
        }
    }
    MessageDlgQOR(QStringLiteral("Une erreur est survenue lors de la mise à jour du flag %1\r\nUtilisez l'outil "
                                 "d'administration QOR pour initialiser le flag.")
                      .arg(NomNature()),
                  mtWarning, mbOKOnly, 0);
}

// The guard is destroyed before a catch block runs, so the message and the log entry come after
// the rollback. Rollback covers the database only: what a step has already changed in its
// TDBMInfos stays changed.
bool TdmGestionDBM::Executer(const QString& texte, const QString& tag, const std::function<int()>& etape) {
    try {
        TransactionGuard transaction(dm_);
        if (etape() != 1) return false;  // rolled back by the guard
        transaction.Commit();
        return true;
    } catch (const EEditionDBM& e) {
        MessageDlgQOR(e.Message(), mtWarning, mbOKOnly, 0);
        return false;
    } catch (const std::exception&) {
        dm_.Log('W', QStringLiteral("PILVO : ") + texte, tag);
        throw;
    }
}

// For a type 2 decision whose authority result is "P", an answer other than yes stops here, before
// a transaction exists.
bool TdmGestionDBM::Valider(TDBMInfos& infos, const Etape& assistant) {
    if (infos.type == 2 && infos.RESULTAT_AC_GLOBAL.trimmed() == QLatin1String("P") &&
        MessageDlgQOR(QStringLiteral("Les modifications demandées par les Autorités de Contrôle ont-elles été prises en "
                                     "compte ?"),
                      mtConfirmation, mbYesNo, 0) != mrYes)
        return false;
    return Executer(QStringLiteral("Erreur lors de la validation d'une %1").arg(NomNature()),
                    QStringLiteral("TfrmVisuDBMValid.ActionValidation"), [&] { return assistant(infos); });
}

bool TdmGestionDBM::ExisteDONonEditee() {
    return db::Exists(dm_.MyConnection(),
                      QStringLiteral("SELECT 1 FROM DBM WHERE ETABLISSEMENT_ID = :ETAB AND TYPE = 'D' AND EDITION_CA = 'N'"),
                      {{"ETAB", session_.etablissementId}});
}

bool TdmGestionDBM::EditerCA(TDBMInfos& infos, const std::function<bool()>& controler) {
    if (infos.type == 2) {
        if (!gestion_.AucuneIONonEditee()) {
            MessageDlgQOR(QStringLiteral("Vous devez éditer la (ou les) inscription(s) d'office validée(s) et non éditée(s)."),
                          mtWarning, mbOKOnly, 0);
            return false;
        }
        // Answering yes cancels this edition so that the user can print the pending decisions
        // first; answering no goes on.
        if (ExisteDONonEditee() &&
            MessageDlgQOR(QStringLiteral("Vous avez des décisions de l'ordonnateur validées mais non éditées. Souhaitez-vous "
                                         "faire cette édition ?"),
                          mtConfirmation, mbYesNo, 0) == mrYes)
            return false;
        // Runs last, and only while the board edition is still marked "N", so a reprint skips it.
        // The callback is optional and is tested first, because calling an empty std::function
        // throws.
        if (infos.EDITION_CA.startsWith(QLatin1Char('N')) && controler && controler()) return false;
    }
    return Executer(QStringLiteral("Erreur lors de l'édition pour le CA"),
                    QStringLiteral("TfrmVisuDBMValid.ActionEditCAExecute"),
                    [&] { return edition_.EditerDBM(gestion_, infos, 0); });
}

bool TdmGestionDBM::EditerAC(TDBMInfos& infos) {
    if (ExisteDONonEditee() &&
        MessageDlgQOR(QStringLiteral("Vous avez des décisions de l'ordonnateur validées mais non éditées. Souhaitez-vous "
                                     "faire cette édition ?"),
                      mtConfirmation, mbYesNo, 0) == mrYes)
        return false;
    const QString eac = infos.EDITION_AC.trimmed();
    // An empty mark counts as not yet printed, like "N". Another value means a reprint, which
    // pending information DBMs do not block.
    if ((eac.isEmpty() || eac == QLatin1String("N")) &&
        db::Exists(dm_.MyConnection(),
                   QStringLiteral("SELECT 1 FROM DBM WHERE ETABLISSEMENT_ID = :ETAB AND TYPE = 'I' AND EDITION_CA = 'N'"),
                   {{"ETAB", session_.etablissementId}})) {
        MessageDlgQOR(QStringLiteral("Vous ne pouvez éditer cette DBM pour vote\r\ncar au moins une DBM pour information est en "
                                     "attente d'édition pour le CA."),
                      mtWarning, mbOKOnly, 0);
        return false;
    }
    if (infos.RESULTAT_CA_GLOBAL.trimmed() == QLatin1String("M") && eac == QLatin1String("N") &&
        MessageDlgQOR(QStringLiteral("Les modifications demandées par le Conseil d'Administration ont-elles été prises en "
                                     "compte pour cette %1 ?")
                          .arg(NomNature()),
                      mtConfirmation, mbYesNo, 0) != mrYes)
        return false;
    return Executer(QStringLiteral("Erreur lors de l'édition pour les AC"),
                    QStringLiteral("TfrmVisuDBMValid.ActionEditACExecute"),
                    [&] { return edition_.EditerDBM(gestion_, infos, 1); });
}

bool TdmGestionDBM::ResultatCA(TDBMInfos& infos, const Etape& assistant) {
    return Executer(QStringLiteral("Erreur lors de la saisie du résultat CA"),
                    QStringLiteral("TfrmVisuDBMValid.ActionResultCAExecute"), [&] { return assistant(infos); });
}

bool TdmGestionDBM::ResultatAC(TDBMInfos& infos, const Etape& assistant) {
    return Executer(QStringLiteral("Erreur lors de la saisie du résultat AC"),
                    QStringLiteral("TfrmVisuDBMValid.ActionResultatACExecute"), [&] {
                        // Saving the result and validating share one transaction. For "A", a
                        // letter not printed or a failed validation answers 2, so Executer also
                        // undoes the result that the assistant has just saved; other results are
                        // committed without validation.
                        const int r = assistant(infos);
                        if (r != 1) return r;
                        if (infos.RESULTAT_AC_GLOBAL.trimmed() == QLatin1String("A"))
                            return ValiderDirectement(gestion_, edition_, nature_, infos) ? 1 : 2;
                        return 1;
                    });
}

}  // namespace qor::pilvo::budget_decisions
