/*
 * Builds the form first, because the login dialog takes it as parent, then lets each later step
 * stop the start. A stopped start returns null and destroys the form; once the connection stands,
 * it also asks the data module to terminate. The user panel is filled only after the login has
 * confirmed a name.
 */
#include "framework/ui/main_window_start.h"

#include "framework/establishment_choice.h"
#include "framework/establishments.h"
#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/program_description.h"
#include "framework/ui/login_window.h"
#include "framework/ui/main_form.h"
#include "framework/ui/session.h"
#include "framework/user.h"
#include "platform/text/formats.h"

namespace qor {

std::unique_ptr<QWidget> CreateMainWindow(TdmMain& dm) {
    if (!dm.Connecter()) return nullptr;
    auto form = std::make_unique<TMainForm>(currentProgram());
    form->SetMonitorIndex(dm.MonitorIndex());

    QString nom = dm.LireDernierUtilisateur();
    QString motDePasse;
    if (TfrmConnexion::Demander(nom, motDePasse, form.get()) != mrOk || !UtilisateurCourant) {
        dm.RequestTerminate();
        return nullptr;
    }
    motDePasse.fill(QLatin1Char(' '));
    dm.InitFormatDate();
    dm.ServerLogClient().SetUser(nom);
    form->SetPanelText(1, formatDate(DateTravail, FormatDateCourt.isEmpty() ? QStringLiteral("dd/mm/yyyy") : FormatDateCourt));
    form->SetPanelText(3, nom);
    form->SetPanelText(4, QStringLiteral("Exercice : %1").arg(AnneeExercice));
    dm.Log('U', currentProgram().logPrefix + QStringLiteral("Profil utilisateur = \"") + nom + QLatin1Char('"'), QString());

    auto* session = new Session(*form, dm);
    if (!session->ChargerEuro()) {
        dm.RequestTerminate();
        return nullptr;
    }
    session->Initialiser();
    // The conditions are read at quit, not here, so the count goes down for the establishment
    // current at that moment. dm is captured by reference and must outlive the form.
    form->SetOnQuit([&dm] {
        if (!ExerciceCourant && EtablissementCourant)
            MajCompteurUtilisateurs(dm, EtablissementCourant->ETABLISSEMENT_ID, -1);
    });
    if (!session->ChoisirEtablissement()) {
        dm.RequestTerminate();
        return nullptr;
    }
    return form;
}

}  // namespace qor
