/*
 * Checks a received forecast set, shows it beside the current version, and receives it on the
 * user's word. Leaving page 0 fills controle_, and everything later reads that one result: the
 * version labels of page 1, the print, the question on the end button and the write itself. A page
 * after the first therefore relies on a completed check.
 */
#include "ledrin/budget_exchange/ui/epcp_reception_wizard.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/receptions.h"
#include "framework/report_heading.h"
#include "framework/transfers.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/main_form.h"
#include "framework/ui/session.h"
#include "ledrin/budget_exchange/procurement_forecast/epcp_reception_report.h"
#include "ledrin/budget_exchange/ui/procurement_view_window.h"
#include "ledrin/budget_exchange/ui/reception_wizard_pages.h"
#include "platform/report/ui/preview_dialog.h"

namespace qor::ledrin::budget_exchange {

namespace {

// Number 0 stands for no version, and its date is then ignored. Number 3 dated 5 March 2024 gives
// "n°3 du 05/03/2024".
QString version(const VersionEPCP& v) {
    return v.numero == 0 ? QStringLiteral("aucune")
                         : QStringLiteral("n°%1 du %2").arg(v.numero).arg(v.date.toString(QStringLiteral("dd/MM/yyyy")));
}

}  // namespace

TfrmAssistRecepEPCP::TfrmAssistRecepEPCP(QWidget* owner)
    : TfrmAssistRecepPages(owner),
      dm_(std::make_unique<TdmAssistRecepEPCP>(*dmMain(), ContexteSession())) {
    setObjectName(QStringLiteral("frmAssistRecepEPCP"));
    // The set's files go with the wizard.
    SetFichiersTravail(TdmAssistRecepEPCP::Fichiers());
    // The callback creates the two version labels on the second page; ChangementPage dereferences
    // them there, so they must exist before that page is shown.
    ConstruirePages(
        QStringLiteral("Cette assistant va vous guider pour réceptionner l'Etat Prévisionnel de la Commande Publique."),
        QStringLiteral("l'E.P.C.P"), [this](QWidget* p2, QVBoxLayout* l) {
            lbVersionActuelle = new QLabel(p2);
            lbVersionRecue = new QLabel(p2);
            l->addWidget(lbVersionActuelle);
            l->addWidget(lbVersionRecue);
        });
    // Connections already made from this button to the wizard are dropped first. Left in place,
    // they would run beside btTerminerClick and bypass its question.
    disconnect(btEnd, &QPushButton::clicked, this, nullptr);
    connect(btEnd, &QPushButton::clicked, this, guarded([this] { btTerminerClick(); }));
    GoToPage(0);
}

TfrmAssistRecepEPCP::~TfrmAssistRecepEPCP() = default;

void TfrmAssistRecepEPCP::ChangementPage(int p) {
    static const int aides[] = {2311, 2312, 2313};
    if (p >= 0 && p < 3) SetHelpContext(aides[p]);
    // The default is proposed only into an empty field, so coming back to the first page keeps the
    // folder the user chose.
    if (p == 0 && edDossier->text().isEmpty()) {
        TdmTransferts transferts(*dmMain(), ContexteSession());
        edDossier->setText(transferts.DossierParDefaut(RepTransfert, TdmAssistRecepEPCP::Genre));
    } else if (p == 1) {
        lbVersionActuelle->setText(QStringLiteral("Version actuelle : ") + version(controle_.actuelle));
        lbVersionRecue->setText(QStringLiteral("Version à réceptionner : ") +
                                version({controle_.entete.version, controle_.entete.date}));
    }
    AfficherDossier(p);
}

// Only the first page has something to check. The whole result is stored before its refusal is
// handed back, so a refused check also replaces the previous controle_.
bool TfrmAssistRecepEPCP::ControlePage(int p) {
    if (p != 0) return true;
    return ControlerDossier(QStringLiteral("EPCP"), [this](const QString& dossier, const QString& travail) {
        controle_ = dm_->Controler(Receptions(), dossier, travail);
        return controle_.refus;
    });
}

// Any answer other than Yes returns before btEndClick, which leaves the wizard where it was.
void TfrmAssistRecepEPCP::btTerminerClick() {
    if (controle_.nonConsecutive() &&
        MessageDlgQOR(QStringLiteral("La version à réceptionner n'est pas consécutive à la version en cours. Confirmez-vous "
                                     "la réception ?"),
                      mtConfirmation, mbYesNo, 0) != mrYes)
        return;
    btEndClick();
}

// Writes the header and forecasts kept from the check. If the write throws, the menus are not
// refreshed.
void TfrmAssistRecepEPCP::Executer() {
    dm_->Executer(controle_.entete, controle_.previsions);
    RafraichirMenusPrincipaux();
}

// Prints from the checked data in memory, so the set can be read on paper before it is received.
void TfrmAssistRecepEPCP::btImprimerClick() {
    auto etat = CreerEtatEPCPAReceptionner(controle_.entete, controle_.previsions,
                                           TEntetePage::Lire(dmMain()->MyConnection(), ContexteSession().etablissementId));
    report::ui::preview(*etat, this);
}

void RegisterEpcpWindows() {
    TMainForm::RegisterOpener(QStringLiteral("ActionReceptionEPCP"), [](const ActionDef& action, TFormMode mode) {
        // Receiving writes: read-write access only.
        if (mode != fmReadWrite) return;
        TfrmModeleAssistant::ShowCreateModal<TfrmAssistRecepEPCP>(action.windowCaption);
    });
    // Unlike the reception, the viewing window opens through its own ShowCreate, which receives
    // the mode and decides what to do with it.
    TMainForm::RegisterOpener(QStringLiteral("ActionVisuCommandePublique"), [](const ActionDef& action, TFormMode mode) {
        TfrmVisuCommandePublique::ShowCreate(action.windowCaption, mode);
    });
}

}  // namespace qor::ledrin::budget_exchange
