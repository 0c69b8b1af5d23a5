// The pages the cash-office wizards build alike.
#include "ledrin/receipts/cash_office/ui/wizard_pages.h"

#include <QHBoxLayout>
#include <QLabel>

#include "framework/ui/guarded_handler.h"
#include "framework/ui/folder_dialog.h"
#include "framework/ui/wizard_window.h"

namespace qor::ledrin::cash_office {

// Builds wizard pages that open with an instruction text, and keeps a wizard's Next button in step
// with what has been entered on them. The page builders create the widgets and keep pointers to
// them; ProposerEtablissements then fills one combo box and connects the signals, so both
// AjouterPage methods have to run before it. From there each change of establishment, régisseur or
// folder ends in suivantPossible, which reads the widgets afresh and keeps no state of its own.
QWidget* NouvellePageAssistant(QTabWidget* pages, QVBoxLayout*& layout, const QString& texte) {
    QWidget* page = qor::NouvellePageAssistant(pages, layout);
    auto* t = new QLabel(texte, page);
    t->setWordWrap(true);
    layout->addWidget(t);
    return page;
}

LigneDossierTransfert AjouterDossierTransfert(QWidget* page, QVBoxLayout* layout, TFolderDialog* dialogue) {
    layout->addWidget(new QLabel(QStringLiteral("Dossier de transfert"), page));
    auto* ligne = new QHBoxLayout;
    LigneDossierTransfert r;
    r.edDossier = new QLineEdit(page);
    r.btParcourir = new QPushButton(QStringLiteral("Parcourir"), page);
    ligne->addWidget(r.edDossier);
    ligne->addWidget(r.btParcourir);
    layout->addLayout(ligne);
    // The lambda copies both pointers because r is local; the dialog therefore has to outlive the
    // page. A cancelled dialog leaves the typed folder as it was.
    QObject::connect(r.btParcourir, &QPushButton::clicked, page, guarded([dialogue, box = r.edDossier] {
                         if (dialogue && dialogue->Execute()) box->setText(dialogue->Directory());
                     }));
    return r;
}

TfrmAssistRegie::TfrmAssistRegie(QWidget* owner) : TfrmModeleAssistant(owner) {}

void TfrmAssistRegie::AjouterPageRegie(const QString& texte) {
    QVBoxLayout* l = nullptr;
    QWidget* page = NouvellePageAssistant(pcReception, l, texte);
    l->addWidget(new QLabel(QStringLiteral("Etablissement"), page));
    cbEtablissement = new QComboBox(page);
    l->addWidget(cbEtablissement);
    l->addWidget(new QLabel(QStringLiteral("Régisseur"), page));
    cbRegisseur = new QComboBox(page);
    l->addWidget(cbRegisseur);
    l->addStretch();
}

void TfrmAssistRegie::AjouterPageDossier(const QString& texte) {
    QVBoxLayout* l = nullptr;
    QWidget* page = NouvellePageAssistant(pcReception, l, texte);
    // fdRepCG is passed as it stands now: if it is still null here, the button stays without
    // effect.
    const LigneDossierTransfert dossier = AjouterDossierTransfert(page, l, fdRepCG);
    edDossier = dossier.edDossier;
    btParcourir = dossier.btParcourir;
    l->addStretch();
}

void TfrmAssistRegie::ProposerEtablissements(const std::vector<std::pair<QString, QString>>& etablissements) {
    for (const auto& [id, nom] : etablissements) cbEtablissement->addItem(id + QStringLiteral(" - ") + nom, id);
    // Adding to an empty combo box selects its first item, so the selection is cleared, and before
    // connecting, so that no handler runs during the filling.
    cbEtablissement->setCurrentIndex(-1);
    connect(cbEtablissement, &QComboBox::currentIndexChanged, this, guarded([this](int) {
                // Clearing and refilling also move this combo box's own index, so RegieChangee can
                // run several times for one choice and an override has to bear repeats.
                cbRegisseur->clear();
                if (!etablissement().isEmpty())
                    for (const auto& [id, nom] : Regisseurs(etablissement()))
                        cbRegisseur->addItem(nom, QVariant::fromValue(static_cast<qlonglong>(id)));
                cbRegisseur->setCurrentIndex(-1);
                RegieChangee();
                suivantPossible();
            }));
    connect(cbRegisseur, &QComboBox::currentIndexChanged, this, guarded([this](int) {
                RegieChangee();
                suivantPossible();
            }));
    connect(edDossier, &QLineEdit::textChanged, this, guarded([this](const QString&) { suivantPossible(); }));
}

QString TfrmAssistRegie::etablissement() const {
    return cbEtablissement->currentIndex() < 0 ? QString() : cbEtablissement->currentData().toString();
}

std::int64_t TfrmAssistRegie::regisseur() const {
    return cbRegisseur->currentIndex() < 0 ? -1 : cbRegisseur->currentData().toLongLong();
}

// Pages count from 0, so the régisseur page has to be the second tab and the folder page the
// third; on another page the button is left alone.
void TfrmAssistRegie::suivantPossible() {
    const int page = pcReception->currentIndex();
    if (page == 1) btNext->setEnabled(!etablissement().isEmpty() && regisseur() > 0);
    else if (page == 2) btNext->setEnabled(!edDossier->text().trimmed().isEmpty());
}

}  // namespace qor::ledrin::cash_office
