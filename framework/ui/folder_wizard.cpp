#include "framework/ui/folder_wizard.h"

#include <QDir>
#include <QHBoxLayout>

#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/transfers.h"
#include "framework/ui/guarded_handler.h"

namespace qor {

TfrmAssistantDossier::TfrmAssistantDossier(QWidget* owner) : TfrmModeleAssistant(owner) {
    fdRepCG->SetTitle(QStringLiteral("Sélectionnez le dossier de transfert"));
}

TfrmAssistantDossier::~TfrmAssistantDossier() {
    if (travail_) TdmTransferts::SupprimeFichiers(travail_->path(), fichiersTravail_);
}

void TfrmAssistantDossier::ParcourirDossier() {
    fdRepCG->SetDirectory(edDossier->text());
    if (fdRepCG->Execute()) edDossier->setText(fdRepCG->Directory());
}

void TfrmAssistantDossier::AjouterLigneDossier(QWidget* page, QVBoxLayout* layout, const QString& parcourir) {
    auto* ligne = new QHBoxLayout;
    edDossier = new QLineEdit(page);
    edDossier->setObjectName(QStringLiteral("edDossier"));
    btParcourir = new QPushButton(parcourir, page);
    ligne->addWidget(edDossier);
    ligne->addWidget(btParcourir);
    layout->addLayout(ligne);
    connect(btParcourir, &QPushButton::clicked, this, guarded([this] { ParcourirDossier(); }));
}

void TfrmAssistantDossier::AjouterOrigineDossier(QWidget* page, QVBoxLayout* layout, const QString& dossier,
                                                 const QString& ou, const QString& lecteur) {
    lbDossier = new QLabel(dossier, page);
    layout->addWidget(lbDossier);
    if (!ou.isEmpty()) layout->addWidget(new QLabel(ou, page));
    lbLecteur = new QLabel(lecteur, page);
    layout->addWidget(lbLecteur);
}

void TfrmAssistantDossier::ProposerDossier(const QString& propose) {
    if (!propose.isEmpty()) edDossier->setText(propose);
    lbDossier->setEnabled(!propose.isEmpty());
    lbLecteur->setEnabled(propose.isEmpty());
}

QString TfrmAssistantDossier::DossierRenseigne(const QString& siVide) {
    const QString dossier = NormaliserDossierTransfert(edDossier->text());
    if (dossier.isEmpty()) MessageDlgQOR(siVide, mtWarning, mbOKOnly, 0);
    return dossier;
}

QString TfrmAssistantDossier::NouveauDossierTravail(const QString& prefixe) {
    travail_ = std::make_unique<QTemporaryDir>(QDir(dmMain()->GetRepTransfertTemp()).filePath(prefixe + QStringLiteral("-XXXXXX")));
    return travail_->path();
}

bool AvertirRefus(const QString& refus) {
    if (refus.isEmpty()) return false;
    MessageDlgQOR(refus, mtWarning, mbOKOnly, 0);
    return true;
}

}  // namespace qor
