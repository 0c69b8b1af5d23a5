/*
 * Brings the user from login to a main window with a current cash office, and serves the two menu
 * actions that change or reload that office later. CreateMainWindow runs the steps in order and
 * hands over to ChoisirRegie, which the selection action also reuses. The functions share the
 * object returned by RegieCourante: writing through that reference changes the office for the menu
 * context as well.
 */
#include "vavuv/shell/ui/vavuv_start.h"

#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/program_description.h"
#include "framework/ui/login_window.h"
#include "framework/ui/main_form.h"
#include "framework/user.h"
#include "platform/text/formats.h"
#include "vavuv/shell/cash_offices.h"
#include "vavuv/shell/start_checks.h"
#include "vavuv/shell/vavuv_program.h"
#include "vavuv/shell/ui/application_parameters_window.h"
#include "vavuv/shell/ui/select_vavuv_window.h"

namespace qor::vavuv {

namespace {

// Builds the context from the current office at call time, so a context obtained before a change
// of office still describes the old one.
MenuContext contexteMenus() {
    MenuContext c;
    c.session = ContexteVavuv(RegieCourante());
    c.accessMode = Program().accessLevel;
    // Visibility is the rule's (the profile's lines); every action is offered to it.
    c.granted = [](const QString&) { return true; };
    return c;
}

}  // namespace

bool ChoisirRegie(TMainForm& form, TdmMain& dm) {
    TVavuv& regie = RegieCourante();
    // With no current office, as at a first start, the test stops before FermerFenetres and goes
    // straight to the choice.
    if (regie.Courante() && !form.FermerFenetres()) return true;
    const SessionContext ctx = ContexteVavuv(regie);
    TdmRegies regies(dm, ctx);
    // At the start the main window is not shown yet: the choice is centred on the screen, not on it.
    TfrmSelectVavuv dialog(regies.SelectVavuv(UtilisateurCourant ? UtilisateurCourant->UtilisateurId() : -1), regie,
                           form.isVisible() ? &form : nullptr);
    if (dialog.exec() == QDialog::Accepted && dialog.Choisie() > 0) {
        // Loading goes into a local object, so a failed read leaves the current office, its rights
        // and the menus as they were.
        TVavuv choisie;
        if (regies.Charger(dialog.Choisie(), choisie)) {
            regie = choisie;
            dm.Log('I', QStringLiteral("ZID : sélection de l'établissement \""), regie.Libelle());
            // Rights depend on the establishment of the office just assigned, so they are loaded
            // after the assignment and before the menus are recomputed.
            if (UtilisateurCourant) UtilisateurCourant->ChargerDroits(regie.ETABLISSEMENT_ID);
            form.SetPanelText(0, regie.Libelle());
            form.RafraichirMenus();
            form.OrdonnerBoutons();
        }
    }
    // Cancelling still gives true if an office was already current; at a first start it gives
    // false.
    return regie.Courante();
}

void ActualiserMenus(TMainForm& form, TdmMain& dm) {
    TVavuv& regie = RegieCourante();
    if (!regie.Courante()) return;
    TdmRegies regies(dm, ContexteVavuv(regie));
    // The reload writes straight into the shared office and comes before the windows are asked to
    // close, so a refusal holds back only the menus.
    regies.Charger(regie.VAVUV_ID, regie);
    if (form.FermerFenetres()) form.RafraichirMenus();
}

std::unique_ptr<QWidget> CreateMainWindow(TdmMain& dm) {
    if (!ConnecterVavuv(dm)) return nullptr;
    auto form = std::make_unique<TMainForm>(currentProgram());
    form->SetMonitorIndex(dm.MonitorIndex());
    QString nom = dm.LireDernierUtilisateur();
    QString motDePasse;
    // Accepting the dialog is not enough: a current user must also exist, since the rights are
    // loaded through it.
    if (TfrmConnexion::Demander(nom, motDePasse, form.get()) != mrOk || !UtilisateurCourant) {
        dm.RequestTerminate();
        return nullptr;
    }
    // The password is not needed past this point; its characters are overwritten with spaces.
    motDePasse.fill(QLatin1Char(' '));
    NomUtilisateur = nom;
    dm.InitFormatDate();
    dm.ServerLogClient().SetUser(nom);
    form->setWindowTitle(currentProgram().mainCaption.arg(currentProgram().version));
    dm.Log('U', QStringLiteral("ZID : Profil utilisateur = \"") + nom + QLatin1Char('"'), QString());
    form->SetPanelText(1, formatDate(DateTravail, FormatDateCourt.isEmpty() ? QStringLiteral("dd/mm/yyyy") : FormatDateCourt));
    form->SetPanelText(3, nom);
    form->SetPanelText(4, QStringLiteral("Exercice : %1").arg(AnneeExercice));
    form->SetMenuContextProvider(&contexteMenus);
    // The openers keep a plain pointer because ownership leaves with the return; moving the
    // unique_ptr does not change the window's address. They also hold dm by reference, so both
    // must be alive whenever an opener runs.
    TMainForm* f = form.get();
    TMainForm::RegisterOpener(QStringLiteral("ActionSelectionnerVavuv"),
                              [f, &dm](const ActionDef&, TFormMode) { ChoisirRegie(*f, dm); });
    TMainForm::RegisterOpener(QStringLiteral("ActionActualiserMenus"),
                              [f, &dm](const ActionDef&, TFormMode) { ActualiserMenus(*f, dm); });
    TMainForm::RegisterOpener(QStringLiteral("ActionParametreAppliVavuv"), [f, &dm](const ActionDef& action, TFormMode) {
        TfrmParamVavuv::Executer(action.windowCaption, dm, f);
    });
    // Comes after the panels, the menu context and the openers are set, because a successful
    // choice refreshes the menus at once.
    if (!ChoisirRegie(*form, dm)) {
        dm.RequestTerminate();
        return nullptr;
    }
    return form;
}

}  // namespace qor::vavuv
