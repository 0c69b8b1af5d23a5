#include "ledrin/budget_exchange/ui/budget_reception_wizard.h"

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
#include "ledrin/budget_exchange/budget/budget_reception_report.h"
#include "platform/report/ui/preview_dialog.h"

namespace qor::ledrin::budget_exchange {

namespace {

QWidget* page(QTabWidget* pages, QVBoxLayout*& layout) {
    auto* p = new QWidget(pages);
    layout = new QVBoxLayout(p);
    pages->addTab(p, QString());
    return p;
}

}  // namespace

TfrmAssistRecepBudget::TfrmAssistRecepBudget(QWidget* owner)
    : TfrmModeleAssistant(owner),
      receptions_(std::make_unique<TdmReceptions>(*dmMain(), ContexteSession())),
      dm_(std::make_unique<TdmAssistRecepBudget>(*dmMain(), ContexteSession())) {
    setObjectName(QStringLiteral("frmAssistRecepBudget"));
    QVBoxLayout* l = nullptr;
    QWidget* p1 = page(pcReception, l);
    auto* bienvenue = new QLabel(QStringLiteral("Cet assistant va vous guider pour réceptionner le budget."), p1);
    bienvenue->setWordWrap(true);
    l->addWidget(bienvenue);
    l->addWidget(new QLabel(QStringLiteral("Dossier de transfert"), p1));
    auto* ligne = new QHBoxLayout;
    edDossier = new QLineEdit(p1);
    edDossier->setObjectName(QStringLiteral("edDossier"));
    auto* parcourir = new QPushButton(QStringLiteral("Parcourir"), p1);
    ligne->addWidget(edDossier);
    ligne->addWidget(parcourir);
    l->addLayout(ligne);
    l->addStretch();

    QWidget* p2 = page(pcReception, l);
    lbDossierControle = new QLabel(p2);
    l->addWidget(lbDossierControle);
    l->addWidget(new QLabel(QStringLiteral("Cliquez sur \"Imprimer\" pour éditer le budget à réceptionner"), p2));
    btImprimer = new QPushButton(QStringLiteral("Imprimer"), p2);
    l->addWidget(btImprimer);
    l->addWidget(new QLabel(QStringLiteral("Cliquez sur \"Terminer\"  pour  réceptionner le budget"), p2));
    l->addStretch();

    QWidget* p3 = page(pcReception, l);
    l->addWidget(new QLabel(QStringLiteral("La réception est terminée."), p3));
    lbDossierFin = new QLabel(p3);
    l->addWidget(lbDossierFin);
    l->addStretch();

    fdRepCG->SetTitle(QStringLiteral("Sélectionnez le dossier de transfert"));
    connect(parcourir, &QPushButton::clicked, this, guarded([this] { btParcourirClick(); }));
    connect(btImprimer, &QPushButton::clicked, this, guarded([this] { btImprimerClick(); }));
    {
        const QSignalBlocker bloque(pcReception);
        pcReception->setCurrentIndex(0);
    }
    pcReceptionChange();
}

TfrmAssistRecepBudget::~TfrmAssistRecepBudget() {
    // The set's files go with the wizard.
    if (travail_) TdmTransferts::SupprimeFichiers(travail_->path(), TdmAssistRecepBudget::Fichiers(true));
}

void TfrmAssistRecepBudget::ChangementPage(int p) {
    static const int aides[] = {211, 212, 213};
    if (p >= 0 && p < 3) SetHelpContext(aides[p]);
    if (p == 0 && edDossier->text().isEmpty()) {
        if (dm_->ComptaBudgetaireIntegree())
            edDossier->setText(
                DossierStandardTransfert(RepTransfert, ContexteSession().etablissementId, TdmAssistRecepBudget::Genre));
    } else if (p == 1) {
        lbDossierControle->setText(edDossier->text());
    } else if (p == 2) {
        lbDossierFin->setText(edDossier->text());
    }
}

bool TfrmAssistRecepBudget::ControlePage(int p) {
    if (p != 0) return true;
    const QString dossier = NormaliserDossierTransfert(edDossier->text());
    if (dossier.isEmpty()) {
        MessageDlgQOR(QStringLiteral("Veuillez renseigner le dossier de transfert."), mtWarning, mbOKOnly, 0);
        return false;
    }
    travail_ =
        std::make_unique<QTemporaryDir>(QDir(dmMain()->GetRepTransfertTemp()).filePath(QStringLiteral("BUDGET-XXXXXX")));
    controle_ = dm_->Controler(*receptions_, dossier, travail_->path());
    if (!controle_.refus.isEmpty()) {
        MessageDlgQOR(controle_.refus, mtWarning, mbOKOnly, 0);
        return false;
    }
    return true;
}

void TfrmAssistRecepBudget::Executer() {
    dm_->Executer(controle_);
    // The services known to general accounting changed: the menus are computed again.
    RafraichirMenusPrincipaux();
}

void TfrmAssistRecepBudget::btImprimerClick() {
    auto etat = CreerEtatBudgetAReceptionner(controle_.ServicesCredites(),
                                             TEntetePage::Lire(dmMain()->MyConnection(), ContexteSession().etablissementId));
    report::ui::preview(*etat, this);
}

void TfrmAssistRecepBudget::btParcourirClick() {
    fdRepCG->SetDirectory(edDossier->text());
    if (fdRepCG->Execute()) edDossier->setText(fdRepCG->Directory());
}

void RegisterBudgetReceptionWindow() {
    TMainForm::RegisterOpener(QStringLiteral("ActionReceptionBudget"), [](const ActionDef& action, TFormMode mode) {
        // Receiving writes: read-write access only.
        if (mode != fmReadWrite) return;
        TfrmModeleAssistant::ShowCreateModal<TfrmAssistRecepBudget>(action.windowCaption);
    });
}

}  // namespace qor::ledrin::budget_exchange
