/*
 * Turns the user's choices into a printout of suppliers. The constructor lays out the controls and
 * presets them from the list's selection, then rgListesClick keeps the two check boxes consistent
 * with the chosen list. On OK, BoutonOKClick gathers the state through Options, has edition_ build
 * the report, shows it and closes the dialog. The controls themselves hold the choices until then.
 */
#include "pilvo/suppliers/supplier_list/ui/supplier_print_dialog.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "framework/report_heading.h"
#include "framework/ui/child_window_host.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/standard_buttons.h"
#include "platform/report/ui/preview_dialog.h"

using namespace qor::pilvo::suppliers;

namespace qor::pilvo::supplier_list {

// dm is kept by reference, so the data module must outlive the dialog.
TImpApFournisseurs::TImpApFournisseurs(TdmFournisseurs& dm, const TabSelectionFournisseurs& tab, const QString& texte,
                                       const ConditionList& conditions, QWidget* parent)
    : QDialog(parent), dm_(dm), edition_(dm, tab, texte, conditions) {
    setObjectName(QStringLiteral("ImpApFournisseurs"));
    setWindowTitle(QStringLiteral("Impression des fournisseurs"));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setMinimumWidth(380);

    auto* selection = new QGroupBox(QStringLiteral("Sélection"), this);
    auto* vs = new QVBoxLayout(selection);
    rgSelection = new QButtonGroup(this);
    rbSelectionnes = new QRadioButton(QStringLiteral("Uniquement les fournisseurs sélectionnés"), selection);
    rbAffiches = new QRadioButton(QStringLiteral("Tous les fournisseurs affichés"), selection);
    rgSelection->addButton(rbSelectionnes, 0);
    rgSelection->addButton(rbAffiches, 1);
    vs->addWidget(rbSelectionnes);
    vs->addWidget(rbAffiches);

    auto* listes = new QGroupBox(QStringLiteral("Liste"), this);
    auto* vl = new QVBoxLayout(listes);
    rgListes = new QButtonGroup(this);
    // A label's position becomes its button id: "Opérations globales" gets 2. rgListesClick
    // compares that id with liFiches and liLignes, and Options passes it on as the list to print,
    // so reordering the labels without the constants would select another printout.
    int i = 0;
    for (const char* t : {"Informations générales en fiches", "Informations générales en lignes", "Opérations globales",
                          "Historiques des opérations"}) {
        auto* r = new QRadioButton(QString::fromUtf8(t), listes);
        rgListes->addButton(r, i++);
        vl->addWidget(r);
    }
    cbTiers = new QCheckBox(QStringLiteral("Tiers"), this);
    cbOperations = new QCheckBox(QStringLiteral("Opérations établissement"), this);

    const TPiedDialogue pied = PiedOKAnnulerAide(this);
    auto* BoutonOK = pied.BoutonOK;
    // BoutonOKClick closes the dialog once the printout was built; when the suppliers cannot be read
    // the dialog stays open.
    BoutonOK->SetModalResult(0);
    auto* BoutonAnnuler = pied.BoutonAnnuler;
    auto* BoutonAide = pied.BoutonAide;
    auto* l = new QVBoxLayout(this);
    l->addWidget(selection);
    l->addWidget(listes);
    l->addWidget(cbTiers);
    l->addWidget(cbOperations);
    l->addLayout(pied.ligne);

    // The presets: the establishment's amounts when the list showed the establishment's suppliers;
    // without chosen rows only the displayed suppliers can print.
    cbOperations->setChecked(SelectionDe(tab) == sfEtablissement);
    if (ASelectionnes(tab)) {
        rbSelectionnes->setChecked(true);
    } else {
        // A disabled radio button keeps its checked state, so Options still reads this choice and
        // gives seulementSelectionnes as false.
        rbAffiches->setChecked(true);
        rbSelectionnes->setEnabled(false);
        rbAffiches->setEnabled(false);
    }
    rgListes->button(liFiches)->setChecked(true);
    // Called by hand because setChecked does not emit idClicked, which answers user clicks only.
    // It runs after the presets and with liFiches checked, so the cbOperations preset survives.
    rgListesClick();

    connect(rgListes, &QButtonGroup::idClicked, this, guarded([this](int) { rgListesClick(); }));
    connect(BoutonOK, &QPushButton::clicked, this, guarded([this] { BoutonOKClick(); }));
    connect(BoutonAnnuler, &QPushButton::clicked, this, &QDialog::reject);
    connect(BoutonAide, &QPushButton::clicked, this, [this] { ShowHelpContext(helpContext_); });
}

TImpApFournisseurs::~TImpApFournisseurs() = default;

int TImpApFournisseurs::ShowCreateModal(TdmFournisseurs& dm, const TabSelectionFournisseurs& tab, const QString& texte,
                                        const ConditionList& conditions, QWidget* parent) {
    TImpApFournisseurs dlg(dm, tab, texte, conditions, parent);
    return dlg.exec();
}

// Options reads the check boxes whether or not they are enabled, so an option that does not apply
// is unticked as well as disabled. With both ticked, going from liFiches to liLignes keeps cbTiers
// and clears cbOperations; going on to "Opérations globales" clears cbTiers too. Returning to
// liFiches enables both again but does not restore the ticks.
void TImpApFournisseurs::rgListesClick() {
    const int liste = rgListes->checkedId();
    const bool tiers = liste == liFiches || liste == liLignes;
    cbTiers->setEnabled(tiers);
    if (!tiers) cbTiers->setChecked(false);
    cbOperations->setEnabled(liste == liFiches);
    if (liste != liFiches) cbOperations->setChecked(false);
}

// checkedId would be -1 with no button checked; the constructor checks one, and the exclusive
// group then keeps one checked.
OptionsImpressionFournisseurs TImpApFournisseurs::Options() const {
    OptionsImpressionFournisseurs o;
    o.liste = rgListes->checkedId();
    o.seulementSelectionnes = rbSelectionnes->isChecked();
    o.tiers = cbTiers->isChecked();
    o.operationsEtablissement = cbOperations->isChecked();
    return o;
}

void TImpApFournisseurs::BoutonOKClick() {
    auto etat = edition_.Creer(Options(), TEntetePage::Courant());
    // Suppliers that cannot be read were reported by the data module: the dialog stays open.
    if (!etat) return;
    // An empty std::function throws when called, hence the test. Either way the dialog is accepted
    // afterwards.
    if (apercu_)
        apercu_(*etat);
    else
        report::ui::preview(*etat, this);
    accept();
}

}  // namespace qor::pilvo::supplier_list
