// The minutes' validation wizard over TdmAssistPVRemiseService.
#include "ledrin/closing/handover/ui/minutes_wizard.h"

#include <QVBoxLayout>

#include "framework/establishments.h"
#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/ui/session.h"

namespace qor::ledrin::handover {

// Leads the user through three pages to validate the handover minutes. Preparer asks the data
// module whether validation may open, and the window is shown only if it agrees; Executer then
// validates and puts the module's message on the last page. The module speaks through the three
// callbacks built here, so it needs no window of its own, and only an explicit yes counts as a
// confirmation.
DialoguePV DialogueMessages() {
    DialoguePV d;
    d.confirmer = [](const QString& t) { return MessageDlgQOR(t, mtConfirmation, mbYesNo, 0) == mrYes; };
    d.avertir = [](const QString& t) { MessageDlgQOR(t, mtWarning, mbOKOnly, 0); };
    d.informer = [](const QString& t) { MessageDlgQOR(t, mtInformation, mbOKOnly, 0); };
    return d;
}

namespace {

// Falls back to the session's id when no establishment object is loaded.
QString etablissement() {
    if (EtablissementCourant)
        return EtablissementCourant->ETABLISSEMENT_ID + QStringLiteral(" - ") + EtablissementCourant->PATRONYME;
    return ContexteSession().etablissementId;
}

}  // namespace

TfrmAssistValidPVdeRemise::TfrmAssistValidPVdeRemise(QWidget* owner) : TfrmModeleAssistant(owner) {
    setObjectName(QStringLiteral("frmAssistValidPVdeRemise"));
    lbTitreAssistant->setText(QStringLiteral("Assistant de validation du PV de remise de service"));
    dm_ = std::make_unique<TdmAssistPVRemiseService>(*dmMain(), ContexteSession(), DialogueMessages());
    // Adds an untitled tab with a wrapped text and returns its layout, so the caller can put more
    // below the text.
    auto page = [this](const QString& texte) {
        auto* p = new QWidget(pcReception);
        auto* l = new QVBoxLayout(p);
        auto* lb = new QLabel(texte, p);
        lb->setWordWrap(true);
        l->addWidget(lb);
        pcReception->addTab(p, QString());
        return l;
    };
    QVBoxLayout* l1 = page(QStringLiteral("Cet assistant va vous guider pour valider le PV de remise de service.\n\n"
                                          "Après la validation, la passation de service ne sera plus accessible."));
    // Created without a parent; adding it to the page's layout gives it one, which then owns it.
    lbEtab1 = new QLabel(etablissement());
    l1->addWidget(lbEtab1);
    l1->addStretch();
    QVBoxLayout* l2 = page(QStringLiteral("Cliquez sur Terminer pour valider le PV de remise de service."));
    lbEtab2 = new QLabel(etablissement());
    l2->addWidget(lbEtab2);
    l2->addStretch();
    QVBoxLayout* l3 = page(QString());
    // The page was made with an empty text, and its one label is the one found here; Executer
    // fills it later.
    lbResultat = l3->parentWidget()->findChild<QLabel*>();
    l3->addStretch();
    pcReception->setCurrentIndex(0);
    // Called directly because setting index 0 emits no signal when that page is already current.
    pcReceptionChange();
}

TfrmAssistValidPVdeRemise::~TfrmAssistValidPVdeRemise() = default;

// Each page has its own help topic: page 0 gives 6381, page 2 gives 6383.
void TfrmAssistValidPVdeRemise::ChangementPage(int page) { SetHelpContext(6381 + page); }

bool TfrmAssistValidPVdeRemise::Preparer(bool lectureEcriture) {
    // Message 505 and a refusing check speak through the module's dialogue; read-only access and no
    // handover under way open nothing.
    return dm_->PreparerValidation(lectureEcriture) == OuvertureValidation::Ouverte;
}

int TfrmAssistValidPVdeRemise::ShowCreateModal(const QString& caption, bool lectureEcriture) {
    TfrmAssistValidPVdeRemise w(nullptr);
    // The checks run before anything is shown. Past this point the result is 1 even if the user
    // leaves without validating.
    if (!w.Preparer(lectureEcriture)) return 2;
    w.setWindowTitle(caption);
    w.exec();
    return 1;
}

void TfrmAssistValidPVdeRemise::Executer() {
    // The module validates in one transaction, logs the outcome and says what page 3 shows.
    lbResultat->setText(dm_->ValiderPassation().message);
}

}  // namespace qor::ledrin::handover
