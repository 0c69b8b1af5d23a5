/*
 * Takes the program from a bare connection to a usable main window: connect, make sure the base
 * exists, log the administrator in, then build the form, fill its status panels and register the
 * menu operations. A start that cannot go on asks dm to terminate and hands back no window. The
 * session and the administration module begin as locals of the creation and then pass to a child
 * object of the form, so that they end with the window. A file-level pointer follows that lifetime
 * and lets other code reach the module while the window lives.
 */
#include "torvane/shell/ui/torvane_start.h"

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QEventLoop>
#include <QTimer>

#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/program_description.h"
#include "framework/ui/main_form.h"
#include "platform/text/formats.h"
#include "torvane/shell/administration.h"
#include "torvane/shell/main_actions.h"
#include "torvane/shell/torvane_program.h"
#include "torvane/shell/ui/admin_dialogs.h"

namespace qor::torvane {

namespace {

// The administration module lives as long as the main window: a child object owns it.
class AdministrationHolder : public QObject {
public:
    // Takes over both objects; as a QObject child it is deleted by its parent, and the session and
    // module with it.
    AdministrationHolder(QObject* parent, std::unique_ptr<SessionContext> session,
                         std::unique_ptr<TdmAdministration> admin)
        : QObject(parent), session_(std::move(session)), admin_(std::move(admin)) {}
    TdmAdministration& Admin() { return *admin_; }

private:
    // Declared before admin_, which was built on this session: members are destroyed in reverse
    // order, so the module goes first and the session outlives it.
    std::unique_ptr<SessionContext> session_;
    std::unique_ptr<TdmAdministration> admin_;
};

// Borrowed, not owned: set at the end of CreateMainWindow and cleared when the holder is
// destroyed.
TdmAdministration* g_admin = nullptr;

void avertir(const QString& text) { MessageDlgQOR(text, mtWarning, mbOKOnly, 0); }

// The login loop; true once the administrator is in.
bool Connexion(TdmAdministration& admin, TdmMain& dm) {
    // The delay after a wrong password keeps the event loop turning.
    admin.Delai().SetAttente([](std::chrono::milliseconds d) {
        // Override cursors stack up, so this call needs its restore after the loop.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        QEventLoop loop;
        QTimer::singleShot(d, &loop, &QEventLoop::quit);
        // Timers and repaints go on during the wait, but clicks and keys are held back, so no new
        // attempt can be typed before the delay is over.
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        QApplication::restoreOverrideCursor();
    });
    QString nom = NomUtilisateur.isEmpty() ? QStringLiteral("TORVANE") : NomUtilisateur;
    for (;;) {
        TfrmConnexionAdmin dialog(nom);
        if (dialog.exec() != QDialog::Accepted) return false;
        // Kept across attempts: after a wrong password the dialog reopens with the name last
        // entered.
        nom = dialog.Nom();
        try {
            if (admin.VerifAdministrateur(dialog.MotDePasse())) {
                // The global name changes only after a successful check; CreateMainWindow reads it
                // back for the session, the log and the panel.
                NomUtilisateur = nom;
                return true;
            }
            avertir(QStringLiteral("Le mot de passe n'est pas valide pour ce Module. Vérifiez votre saisie ou annulez."));
        } catch (const EInitBase&) {
            // Unlike a wrong password, this failure is not retried: another entry would not bring
            // the previous year's base back.
            avertir(QStringLiteral("La base de l'exercice antérieur est introuvable. Impossible d'effectuer le basculement."));
            dm.RequestTerminate();
            return false;
        }
    }
}

void registerOperations(TdmAdministration& admin, TMainForm& form) {
    // The lambdas hold references to this form and its module, so the openers are usable only
    // while that window lives.
    TMainForm::RegisterOpener(QStringLiteral("ActionChangeMDP"), [&admin, &form](const ActionDef&, TFormMode) {
        TfrmChangeMDP::Executer(admin, &form);
    });
    TMainForm::RegisterOpener(QStringLiteral("ActionLiberationReseau"),
                              [&admin](const ActionDef&, TFormMode) { admin.LiberationReseau(); });
    TMainForm::RegisterOpener(QStringLiteral("ActionClasse4"), [&admin](const ActionDef&, TFormMode) {
        admin.Classe4();
        RafraichirMenusPrincipaux();
    });
    TMainForm::RegisterOpener(QStringLiteral("ActionMajBase"), [&admin, &form](const ActionDef&, TFormMode) {
        MiseAJourBase(admin);
        if (QAction* a = form.Action(QStringLiteral("ActionMajBase"))) a->setEnabled(false);
    });
}

}  // namespace

TdmAdministration* AdministrationCourante() { return g_admin; }

bool MiseAJourBase(TdmAdministration& admin) {
    // Asked again after each Retry; any other answer leaves before the base has been touched.
    while (!admin.JeSuisSeulBase())
        if (MessageDlgQOR(QStringLiteral("D'autres utilisateurs travaillent sur la même base.\r\n"), mtWarning,
                          {mbRetry, mbCancel}, 0) != mrRetry)
            return false;
    const QString tag = QStringLiteral("TdmMain.MAJBase");
    try {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        admin.MAJBase();
        QApplication::restoreOverrideCursor();
    } catch (const std::exception& e) {
        // The cursor is restored on both paths before a message box opens; otherwise the box would
        // show under the wait cursor.
        QApplication::restoreOverrideCursor();
        avertir(QStringLiteral("Une erreur est survenue lors de la mise à jour de la base."));
        admin.Main().Log('W', QString::fromUtf8(e.what()), tag);
        return false;
    }
    MessageDlgQOR(QStringLiteral("Mise à jour correctement effectuée."), mtInformation, mbOKOnly, 0);
    admin.Main().Log('I', Specificites().ownLogPrefix + QStringLiteral("Traitement terminé."), tag);
    return true;
}

std::unique_ptr<QWidget> CreateMainWindow(TdmMain& dm) {
    auto session = std::make_unique<SessionContext>();
    auto admin = std::make_unique<TdmAdministration>(dm, *session);
    const bool connecte = admin->Connecter();
    // Tested before the connection result, so that a missing base gets its own explanation. A
    // failed connection to an existing base ends below without a message from here.
    if (!admin->BaseExiste()) {
        avertir(QStringLiteral("Veuillez procéder à l'initialisation de la base via l'utilitaire Mirelo."));
        dm.RequestTerminate();
        return nullptr;
    }
    if (!connecte || !Connexion(*admin, dm)) {
        dm.RequestTerminate();
        return nullptr;
    }
    // Read after Connexion, which has just stored the accepted name.
    const QString nom = NomUtilisateur;
    session->login = nom;
    session->anneeExercice = AnneeExercice;
    session->nbDecimales = NbDecimales;

    auto form = std::make_unique<TMainForm>(currentProgram());
    form->setWindowTitle(currentProgram().mainCaption.arg(currentProgram().version));
    form->SetMonitorIndex(dm.MonitorIndex());
    dm.ServerLogClient().SetUser(nom);
    form->SetPanelText(3, nom);
    dm.Log('U', Specificites().ownLogPrefix + QStringLiteral("Profil utilisateur = \"") + nom + QLatin1Char('"'), QString());
    form->SetPanelText(4, QStringLiteral("Exercice : %1").arg(Specificites().annee));
    // Without a valid working date the panel shows today, and without a configured format it uses
    // dd/mm/yyyy.
    form->SetPanelText(1, formatDate(DateTravail.isValid() ? DateTravail : QDate::currentDate(),
                                     FormatDateCourt.isEmpty() ? QStringLiteral("dd/mm/yyyy") : FormatDateCourt));
    // No delete is needed: the form owns the holder as its parent. The two local pointers are
    // empty from here on, so the module is reached through holder->Admin().
    auto* holder = new AdministrationHolder(form.get(), std::move(session), std::move(admin));
    g_admin = &holder->Admin();
    QObject::connect(holder, &QObject::destroyed, [] { g_admin = nullptr; });
    registerOperations(holder->Admin(), *form);
    form->RafraichirMenus();
    return form;
}

}  // namespace qor::torvane
