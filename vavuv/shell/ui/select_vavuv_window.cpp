/*
 * Fills a list with the offered cash offices, preselects one and lets the caller read the chosen
 * id after the dialog closes. The offers are copied, and each line carries its office's id as item
 * data, so the choice never depends on the text shown.
 */
#include "vavuv/shell/ui/select_vavuv_window.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "vavuv/shell/ui/help_button.h"

namespace qor::vavuv {

TfrmSelectVavuv::TfrmSelectVavuv(const std::vector<RegieOfferte>& offertes, const TVavuv& courante, QWidget* parent)
    : QDialog(parent), offertes_(offertes) {
    setObjectName(QStringLiteral("frmSelectVavuv"));
    setWindowTitle(QStringLiteral("Sélection d'une régie"));
    auto* layout = new QVBoxLayout(this);
    auto* groupe = new QGroupBox(QStringLiteral("Liste des régies disponibles"), this);
    auto* gl = new QVBoxLayout(groupe);
    cbRegies = new QComboBox(groupe);
    cbRegies->setObjectName(QStringLiteral("cbRegies"));
    cbRegies->setMinimumWidth(360);
    gl->addWidget(cbRegies);
    layout->addWidget(groupe);
    auto* boutons = new QDialogButtonBox(this);
    btOK = boutons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    boutons->addButton(QStringLiteral("Annuler"), QDialogButtonBox::RejectRole);
    AjouterAide(boutons, [] { return 2; });
    layout->addWidget(boutons);
    connect(boutons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(boutons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // An empty offer gives -1, no selection; otherwise the first line stands unless a label below
    // begins with the current office's.
    int choisie = offertes_.empty() ? -1 : 0;
    for (size_t i = 0; i < offertes_.size(); ++i) {
        cbRegies->addItem(offertes_[i].Libelle(), offertes_[i].vavuvId);
        if (courante.Courante() && choisie == 0 && offertes_[i].Libelle().startsWith(courante.Libelle()))
            choisie = static_cast<int>(i);
    }
    cbRegies->setCurrentIndex(choisie);
    const auto majOk = [this] { btOK->setEnabled(cbRegies->currentIndex() >= 0); };
    connect(cbRegies, &QComboBox::currentIndexChanged, this, majOk);
    // Called once by hand: the selection was made before the connection, so no signal has set the
    // button yet.
    majOk();
}

// The index is tested first, as an empty selection has no data to read.
int TfrmSelectVavuv::Choisie() const {
    return cbRegies->currentIndex() < 0 ? 0 : cbRegies->currentData().toInt();
}

}  // namespace qor::vavuv
