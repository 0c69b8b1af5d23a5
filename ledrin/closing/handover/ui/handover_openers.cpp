// The handover's openers of Ledrin's main window.
#include "ledrin/closing/handover/ui/handover_openers.h"

#include "framework/establishments.h"
#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/main_queries.h"
#include "framework/report_heading.h"
#include "framework/ui/main_form.h"
#include "framework/ui/session.h"
#include "ledrin/closing/handover/handover_balance.h"
#include "ledrin/closing/handover/handover_minutes.h"
#include "ledrin/closing/handover/ui/cash_minutes_dialog.h"
#include "ledrin/closing/handover/ui/concordance_window.h"
#include "ledrin/closing/handover/ui/inventory_windows.h"
#include "ledrin/closing/handover/ui/minutes_wizard.h"
#include "ledrin/closing/handover/ui/parameters_dialog.h"
#include "platform/report/ui/preview_dialog.h"

namespace qor::ledrin::handover {

namespace {

// Connects the handover menu entries to their windows and prints, with the checks and warnings
// that come first. RegisterHandoverWindows registers one lambda per entry; each tests the main
// data module and the access mode before it calls a print function or opens a window. Blocking
// checks return a message number, while warnings show their message and let the opening go on.
// Prints started here share one replaceable preview, held in this function's static variable and
// created at first use; apercu() reads it at each print.
ledger::TApercu& apercuPassation() {
    static ledger::TApercu a;
    return a;
}

// The main window is looked up when the preview runs, not when this function is called, so the
// returned function holds no pointer to it.
ledger::TApercu apercu() {
    if (apercuPassation()) return apercuPassation();
    return [](report::Report& r) { report::ui::preview(r, TMainForm::Instance()); };
}

// The menu action's own caption comes first; the default is decoded as UTF-8 because the titles
// passed in contain accents.
QString titre(const ActionDef& action, const char* defaut) {
    return action.windowCaption.isEmpty() ? QString::fromUtf8(defaut) : action.windowCaption;
}

}  // namespace

void AvertirPaiements(TdmMain& dm) {
    if (MainQueries(dm).ExistePaiementsEnAttente()) dm.GetMessage(497);
}

// The tests are independent, so one opening can show up to three messages in a row: 498, 499, then
// 497 from AvertirPaiements.
void AvertirBrouillards(TdmMain& dm) {
    MainQueries q(dm);
    if (q.ExisteBrouillardGeneral()) dm.GetMessage(498);
    if (q.ExisteBrouillardInactif()) dm.GetMessage(499);
    AvertirPaiements(dm);
}

void AvertirDocument(TdmMain& dm, int origine) {
    if (origine == 1)
        AvertirBrouillards(dm);
    else
        AvertirPaiements(dm);
}

// The replacement stays in force for later prints until the next call, so whatever it captures by
// reference must live that long.
void SetApercuPassation(ledger::TApercu a) { apercuPassation() = std::move(a); }

// The order of the tests decides which refusal the user sees, as the first hit returns. With a
// general draft left and a blank academy the result is 495; 690 appears only once the tests before
// it pass.
int ControlerOuvertureParametres(TdmMain& dm, const TEtablissement& etab) {
    MainQueries q(dm, &etab);
    if (q.ExisteBrouillardGeneral()) return 495;
    if (q.ExisteBrouillardInactif()) return 496;
    if (q.ExistePassationOuvertureEtabEnCours()) return 517;
    if (q.ExistePassationChgCarteComptaEnCours()) return 522;
    if (q.ExistePassationEnCoursRegroupement()) return 519;
    // Trimming makes a label of spaces count as missing.
    if (etab.LIB_MINISTERE.trimmed().isEmpty()) return 689;
    if (etab.LIB_ACADEMIE.trimmed().isEmpty()) return 690;
    // The collectivity is required only when COMPTA_BUD is 'O'; for other establishments a blank
    // one is accepted.
    if (etab.COMPTA_BUD == QLatin1Char('O') && etab.LIB_COLLECTIVITE.trimmed().isEmpty()) return 691;
    return 0;
}

// A genre other than 1 is handled as inactive values. The steps run in order: test for values,
// warn about payments, print, then record the print. With nothing to print, message 500 or 501
// ends the call before the payments warning.
void ImprimerBalancePassation(int genre) {
    TdmMain& dm = *dmMain();
    TdmPassationBalance b(dm, ContexteSession());
    const QString& etab = ContexteSession().etablissementId;
    if (!(genre == 1 ? b.ExisteValeursGenerales(etab) : b.ExisteValeursInactives(etab))) {
        dm.GetMessage(genre == 1 ? 500 : 501);
        return;
    }
    AvertirPaiements(dm);
    // Imprimer reports through this flag whether a print took place. It starts false, so a call
    // that returns without setting it records nothing.
    bool imprime = false;
    try {
        b.Imprimer(genre, TEntetePage::Courant(), apercu(), &imprime);
    } catch (const std::exception& e) {
        dm.GererErreur(e, kTexteErreur, MessageJournal(516), QStringLiteral("UdmPassationBalance.imprimer"));
        // Leaving here keeps a failed print from being recorded as done.
        return;
    }
    if (!imprime) return;
    // Printed, its flag not recorded: the handover's update failed, not the print; the user is told.
    try {
        b.EnregistrerImpression(genre);
    } catch (const std::exception& e) {
        dm.GererErreur(e, kTexteErreur, MessageJournal(515), QStringLiteral("UdmPassationBalance.imprimerValeurs"));
    }
}

// dmMain() is dereferenced without a test, so callers must check it first, as the menu opener
// does.
void ImprimerDocumentsPV() {
    TdmMain& dm = *dmMain();
    AvertirPaiements(dm);
    try {
        TdmPVRemiseService pv(dm, ContexteSession(), DialogueMessages());
        pv.Initialiser(TEntetePage::Courant(), apercu());
    } catch (const std::exception& e) {
        dm.GererErreur(e, kTexteErreur, MessageJournal(520), QStringLiteral("TdmPVRemiseService.Initialiser"));
    }
}

// The lambdas call dmMain() when an entry is chosen instead of capturing it, so each one works
// with the module current at that moment.
void RegisterHandoverWindows() {
    TMainForm::RegisterOpener(QStringLiteral("ActionParamPassation"), [](const ActionDef& action, TFormMode mode) {
        // This entry also needs a current establishment, because the checks below read its labels.
        if (!dmMain() || !EtablissementCourant || mode == fmNone) return;
        // A non-zero result is both the refusal and the number of the message to show; 0 falls
        // through to the dialog.
        if (const int refus = ControlerOuvertureParametres(*dmMain(), *EtablissementCourant)) {
            dmMain()->GetMessage(refus);
            return;
        }
        TfrmParamPassation::ShowCreateModal(titre(action, "Paramètres Passation de service"), mode);
        // The handover documents are offered only while a handover is under way.
        RafraichirMenusPrincipaux();
    });
    // Printing opens no titled window, so the action goes unused and the mode serves only to bar
    // users without access.
    TMainForm::RegisterOpener(QStringLiteral("ActionBalanceValGenerales"), [](const ActionDef&, TFormMode mode) {
        if (dmMain() && mode != fmNone) ImprimerBalancePassation(1);
    });
    TMainForm::RegisterOpener(QStringLiteral("ActionBalanceValInactives"), [](const ActionDef&, TFormMode mode) {
        if (dmMain() && mode != fmNone) ImprimerBalancePassation(0);
    });
    TMainForm::RegisterOpener(QStringLiteral("ActionDocPVdeRemise"), [](const ActionDef&, TFormMode mode) {
        if (dmMain() && mode != fmNone) ImprimerDocumentsPV();
    });
    TMainForm::RegisterOpener(QStringLiteral("ActionValidationPVdeRemise"), [](const ActionDef& action, TFormMode mode) {
        if (!dmMain() || mode == fmNone) return;
        AvertirPaiements(*dmMain());
        // The wizard receives a yes or no, not the mode: only fmReadWrite gives true, and other
        // modes still open it with false.
        TfrmAssistValidPVdeRemise::ShowCreateModal(titre(action, "Validation du PV de remise de service"),
                                                   mode == fmReadWrite);
        RafraichirMenusPrincipaux();
    });
    TMainForm::RegisterOpener(QStringLiteral("ActionConcordance"), [](const ActionDef& action, TFormMode mode) {
        if (!dmMain() || mode == fmNone) return;
        AvertirPaiements(*dmMain());
        TfrmVisuConcordance::ShowCreate(titre(action, "Etat de concordance Budget Principal / Budget(s) annexe(s)"), mode);
    });
    // Builds one opener per origin, so both menu entries share the same body. origine is captured
    // by value because the parameter is gone by the time the entry is chosen.
    const auto inventaire = [](int origine) {
        return [origine](const ActionDef& action, TFormMode mode) {
            if (!dmMain() || mode == fmNone) return;
            AvertirDocument(*dmMain(), origine);
            TfrmVisuInventaireAPPRO::ShowCreate(titre(action, "Inventaire des approvisionnements"), mode, origine);
        };
    };
    TMainForm::RegisterOpener(QStringLiteral("ActionPSInventaireAppro"), inventaire(0));
    TMainForm::RegisterOpener(QStringLiteral("ActionADInventaireAppro"), inventaire(1));
    const auto caisse = [](int origine) {
        return [origine](const ActionDef& action, TFormMode mode) {
            if (!dmMain() || mode == fmNone) return;
            AvertirDocument(*dmMain(), origine);
            // The mode is passed on as the dialog's integer access level, and the dialog's
            // ecriture() allows writing at 2 and 3. The numeric values of TFormMode therefore
            // matter here.
            TfrmVisuPVdeCaisse::ShowCreateModal(titre(action, "PV de Caisse et de Portefeuille"), mode, origine);
        };
    };
    TMainForm::RegisterOpener(QStringLiteral("ActionPSPVCaisse"), caisse(0));
    TMainForm::RegisterOpener(QStringLiteral("ActionADPVCaisse"), caisse(1));
}

}  // namespace qor::ledrin::handover
