/*
 * Builds a three-page wizard that prints the debit schedules of one establishment. Leaving the
 * first page runs the checks of dm_ on the chosen establishment, and a refusal keeps the user
 * there. On the second page btEditerClick picks the debtors, has dm_ print them through a preview
 * callback, and sets imprime_ only when that call returns true. ControlePage reads imprime_ to let
 * the user move on, and ChangementPage clears it on each entry to the page.
 */
#include "ledrin/direct_debits/ui/schedules_wizard.h"

#include <QFormLayout>
#include <QVBoxLayout>

#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/session_context.h"
#include "framework/ui/guarded_handler.h"
#include "platform/report/ui/preview_dialog.h"

namespace qor::ledrin::direct_debits::ui {

namespace {

QString L(const char* s) { return QString::fromUtf8(s); }

// Tab indexes follow the order of the calls, so the three calls in the constructor must stay in
// the order of enum Page: Choix 0, Edition 1, Fin 2.
QVBoxLayout* page(QTabWidget* pc, const QString& titre) {
    auto* w = new QWidget(pc);
    auto* l = new QVBoxLayout(w);
    auto* t = new QLabel(titre, w);
    t->setWordWrap(true);
    l->addWidget(t);
    pc->addTab(w, titre);
    return l;
}

}  // namespace

TfrmAssistEcheanciers::TfrmAssistEcheanciers(TdmMain& dm, QWidget* owner)
    : TfrmModeleAssistant(owner), dm_(dm, CurrentSessionContext()), run_(dm, CurrentSessionContext()) {
    setObjectName(QStringLiteral("frmAssistEcheanciers"));
    setWindowTitle(L("Edition globale des échéanciers de prélèvement"));
    SetHelpContext(10741);
    resize(620, 380);
    QVBoxLayout* l = page(pcReception, L("Cet assistant va vous guider pour éditer les échéanciers de prélèvement."));
    cbEtablissement = new QComboBox(this);
    auto* f = new QFormLayout;
    f->addRow(QStringLiteral("Etablissement"), cbEtablissement);
    l->addLayout(f);
    auto* nb = new QLabel(L("Vous allez éditer les échéanciers de prélèvement de l'année scolaire\npour tous les débiteurs à "
                            "prélever de l'établissement.\nAssurez-vous que, pour cet établissement :\n- l'échéancier est "
                            "correctement renseigné,\n- les tarifs de prélèvements sont correctement renseignés,\n- les "
                            "informations des débiteurs sont à jour.\nNB : Pour une édition individuelle, allez en gestion des "
                            "débiteurs."),
                          this);
    l->addWidget(nb);
    l->addStretch();
    l = page(pcReception, L("Cliquez sur Editer pour lancer l'édition des échéanciers"));
    lbEtablissement = new QLabel(this);
    cbChangement = new QCheckBox(L("N'éditer que les échéanciers des débiteurs ayant changé de tarif"), this);
    btEditer = new QPushButton(QStringLiteral("Editer"), this);
    l->addWidget(lbEtablissement);
    l->addWidget(cbChangement);
    l->addWidget(btEditer);
    l->addStretch();
    l = page(pcReception, L("Edition correctement terminée."));
    l->addWidget(new QLabel(L("L'édition globale des échéanciers de l'établissement est terminée.\nVous pouvez éditer des "
                              "échéanciers individuellement depuis la gestion des débiteurs."),
                            this));
    l->addStretch();
    // The combo is filled before its signal is connected, so no handler runs during the fill. The
    // code goes in as item data, which choisi() reads back; the label is for display only.
    for (const auto& e : run_.OuvrirEtablissements()) cbEtablissement->addItem(e.code + QStringLiteral(" - ") + e.patronyme, e.code);
    connect(cbEtablissement, &QComboBox::currentIndexChanged, this, guarded([this] { btNext->setEnabled(!choisi().isEmpty()); }));
    connect(btEditer, &QPushButton::clicked, this, guarded([this] { btEditerClick(); }));
    pcReception->setCurrentIndex(0);
    // The first tab is already current, so setCurrentIndex(0) emits no change signal and the page
    // handling has to be called by hand.
    pcReceptionChange();
}

void TfrmAssistEcheanciers::ChangementPage(int p) {
    // Help topics follow the page index: page 0 gives 10741, page 2 gives 10743. Inserting a page
    // shifts the topics after it.
    SetHelpContext(10741 + p);
    if (p == Choix) btNext->setEnabled(!choisi().isEmpty());
    if (p == Edition) {
        // A print counts only for the current visit: going back to choose another establishment
        // and returning here requires printing again.
        imprime_ = false;
        btEnd->setEnabled(false);
        lbEtablissement->setText(cbEtablissement->currentText());
    }
}

bool TfrmAssistEcheanciers::ControlePage(int p) {
    if (p == Choix) {
        if (choisi().isEmpty()) return false;
        // An empty string means accepted; otherwise it is the text shown to the user, and
        // returning false keeps the page.
        const QString refus = dm_.ControlerEcheancier(choisi());
        if (!refus.isEmpty()) {
            MessageDlgQOR(refus, mtWarning, mbOKOnly, 0);
            return false;
        }
    }
    if (p == Edition) return imprime_;
    return true;
}

void TfrmAssistEcheanciers::btEditerClick() {
    const QString etab = choisi();
    // The question appears only when zero amounts exist. Printing goes on only after an explicit
    // No; Yes, or closing the box, stops here so the tariffs can be looked at.
    if (dm_.ControlerMontantsNuls(etab) &&
        MessageDlgQOR(L("Certains débiteurs ont un montant de prélèvement à zéro. Voulez-vous vérifier la tarification et les "
                        "débiteurs ?"),
                      mtConfirmation, TMsgDlgButtons{mbYes, mbNo}, 0) != mrNo)
        return;
    const auto debiteurs = dm_.Echeanciers(etab, cbChangement->isChecked());
    if (debiteurs.empty()) {
        MessageDlgQOR(L("Pas d'échéanciers à éditer pour cet établissement."), mtWarning, mbOKOnly, 0);
        return;
    }
    // The callback's result tells dm_ whether the letters were printed. When the call returns
    // false, imprime_ and btEnd stay as they were.
    if (!dm_.ImprimerEcheanciers(etab, debiteurs,
                                 [this](report::Report& r) { return apercu ? apercu(r) : report::ui::preview(r, this); }))
        return;
    imprime_ = true;
    btEnd->setEnabled(true);
}

}  // namespace qor::ledrin::direct_debits::ui
