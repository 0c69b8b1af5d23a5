// The wizard of the transfer of a cash office's receivables. No SQL here: the data module reads.
#include "ledrin/receipts/cash_office/ui/receivables_transfer_wizard.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "framework/exceptions.h"
#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/transfers.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/main_form.h"
#include "framework/ui/session.h"
#include "ledrin/receipts/cash_office/ui/wizard_pages.h"
#include "platform/report/ui/preview_dialog.h"

namespace qor::ledrin::cash_office {

TfrmAssistTransfertCreances::TfrmAssistTransfertCreances(QWidget* owner)
    : TfrmAssistRegie(owner), dm_(std::make_unique<TdmTransfertCreances>(*dmMain(), ContexteSession())) {
    setObjectName(QStringLiteral("frmAssistTransfertCreances"));
    QVBoxLayout* l = nullptr;
    NouvellePageAssistant(pcReception, l, QStringLiteral("Cet assistant va vous guider pour transférer des créances vers une régie de recettes."));
    l->addStretch();
    AjouterPageRegie(QStringLiteral("Indiquez l'établissement support de la régie de recettes ainsi "
                                    "que le régisseur concerné."));
    AjouterPageDossier(QStringLiteral("Veuillez indiquer le dossier de transfert."));
    // The folder page and the print page recall the cash office chosen, the print page its folder too;
    // only the page that chooses them changes them.
    QWidget* p3 = pcReception->widget(2);
    auto* l3 = static_cast<QVBoxLayout*>(p3->layout());
    const auto rappel = [](QWidget* page, QVBoxLayout* layout, int& position, const QString& libelle) {
        layout->insertWidget(position++, new QLabel(libelle, page));
        auto* e = new QLineEdit(page);
        e->setReadOnly(true);
        layout->insertWidget(position++, e);
        return e;
    };
    int position = 1;
    edEtablissementDossier = rappel(p3, l3, position, QStringLiteral("Etablissement"));
    edRegisseurDossier = rappel(p3, l3, position, QStringLiteral("Régisseur"));
    QWidget* p4 = NouvellePageAssistant(pcReception, l, QStringLiteral("Cliquez sur \"Imprimer\" pour imprimer les créances à transférer."));
    position = l->count();
    edEtablissementImpression = rappel(p4, l, position, QStringLiteral("Etablissement"));
    edRegisseurImpression = rappel(p4, l, position, QStringLiteral("Régisseur"));
    edDossierImpression = rappel(p4, l, position, QStringLiteral("Dossier de transfert"));
    btImprimer = new QPushButton(QStringLiteral("Imprimer"), p4);
    l->addWidget(btImprimer);
    l->addStretch();
    NouvellePageAssistant(pcReception, l, QStringLiteral("Cliquez sur Terminer pour effectuer le transfert."));
    l->addStretch();
    QWidget* p6 = NouvellePageAssistant(pcReception, l, QString());
    lbReussi = new QLabel(QStringLiteral("Le transfert des créances est correctement effectué."), p6);
    lbEchec = new QLabel(QStringLiteral("<b>Le transfert des créances a échoué.</b>"), p6);
    l->addWidget(lbReussi);
    l->addWidget(lbEchec);
    l->addStretch();

    ProposerEtablissements(dm_->RechercherEtablissements());
    connect(btImprimer, &QPushButton::clicked, this, guarded([this] { btImprimerClick(); }));
    GoToPage(0);
}

TfrmAssistTransfertCreances::~TfrmAssistTransfertCreances() = default;

std::vector<std::pair<std::int64_t, QString>> TfrmAssistTransfertCreances::Regisseurs(const QString& etablissement) {
    return dm_->RechercherRegisseurs(etablissement);
}

// Another cash office: its folder is to be found again.
void TfrmAssistTransfertCreances::RegieChangee() { edDossier->clear(); }

void TfrmAssistTransfertCreances::ChangementPage(int page) {
    if (page == 2 || page == 3) {
        (page == 2 ? edEtablissementDossier : edEtablissementImpression)->setText(cbEtablissement->currentText());
        (page == 2 ? edRegisseurDossier : edRegisseurImpression)->setText(cbRegisseur->currentText());
    }
    if (page == 3) edDossierImpression->setText(edDossier->text());
    if (page == 2 && edDossier->text().trimmed().isEmpty()) {
        const int n = dm_->GetNumeroVavuv(regisseur(), etablissement());
        if (n >= 0 && dm_->AMemeImplantation(etablissement(), n)) {
            const QString dossier = DossierStandardRegie(RepTransfert, etablissement(), n, QStringLiteral("CREANCES"));
            QDir().mkpath(dossier);
            edDossier->setText(dossier);
        }
    }
    suivantPossible();
}

bool TfrmAssistTransfertCreances::controlerDossier() {
    QString dossier = NormaliserDossierTransfert(edDossier->text());
    if (dossier.isEmpty()) return false;
    edDossier->setText(dossier);
    // A floppy drive is a folder like any other: missing, it is created on request.
    while (!QDir(dossier).exists()) {
        if (MessageDlgQOR(QStringLiteral("Dossier de transfert introuvable : ") + dossier + QStringLiteral("\nVoulez-vous le créer ?"),
                          mtConfirmation, mbYesNo, 0) != mrYes)
            return false;
        QDir().mkpath(dossier);
    }
    return true;
}

bool TfrmAssistTransfertCreances::ControlePage(int page) {
    if (page == 1) return !etablissement().isEmpty() && regisseur() > 0;
    if (page != 2) return true;
    int nombre = 0;
    try {
        nombre = dm_->CompterCreances(etablissement(), regisseur());
    } catch (const std::exception& e) {
        dmMain()->GetLog(414, QString::fromUtf8(e.what()), QStringLiteral("TfrmAssistTransfertCreances"));
        MessageDlgQOR(QString::fromUtf8(e.what()), mtError, mbOKOnly, 0);
        nombre = 0;
    }
    if (nombre == 0) {
        MessageDlgQOR(dmMain()->GetMessageTexte(362), mtWarning, mbOKOnly, 0);
        return false;
    }
    return controlerDossier();
}

void TfrmAssistTransfertCreances::Executer() {
    lbReussi->show();
    lbEchec->hide();
    const bool ok = dm_->Transferer(etablissement(), regisseur(), dmMain()->GetRepTransfertTemp(), edDossier->text());
    if (!ok) {
        lbReussi->hide();
        lbEchec->show();
        throw EQorError(QStringLiteral("Ecriture sur le dossier de transfert impossible."));
    }
}

void TfrmAssistTransfertCreances::btImprimerClick() {
    std::unique_ptr<report::Report> etat;
    try {
        etat = dm_->ListeAvantTransfert(etablissement(), regisseur(), cbRegisseur->currentText());
        report::ui::preview(*etat, this);
    } catch (const std::exception& e) {
        dmMain()->GetLog(416, QString::fromUtf8(e.what()), QStringLiteral("TfrmAssistTransfertCreances"));
        MessageDlgQOR(dmMain()->GetMessageTexte(416), mtError, mbOKOnly, 0);
    }
}

void RegisterReceivablesTransferWizard() {
    TMainForm::RegisterOpener(QStringLiteral("ActionAssistTransfertCreances"), [](const ActionDef& action, TFormMode) {
        TfrmModeleAssistant::ShowCreateModal<TfrmAssistTransfertCreances>(action.windowCaption);
    });
}

}  // namespace qor::ledrin::cash_office
