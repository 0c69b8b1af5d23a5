// The print choice of the receivables list. No SQL: the caller gives the establishments and quarters.
#include "ledrin/receivables/receivables/ui/print_choice_dialog.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "framework/ui/child_window_host.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/standard_buttons.h"

namespace qor::ledrin::receivables {

namespace {
constexpr int kHelp = 10234;
}

// The radio buttons get their starting state before their signals are connected, so the combos'
// first visibility comes from the explicit majVisibilite call at the end.
TfrmEditionCreances::TfrmEditionCreances(const QStringList& etablissements, const QString& etablissement,
                                         bool trimestreAutorise, const std::vector<int>& trimestres, QWidget* parent)
    : QDialog(parent), trimestreAutorise_(trimestreAutorise) {
    setObjectName(QStringLiteral("frmEditionCreances"));
    setWindowTitle(QStringLiteral("Impression des créances"));
    auto* layout = new QVBoxLayout(this);

    rgEtab = new QGroupBox(this);
    // Qt makes sibling radio buttons exclusive per parent, so giving each pair its own group box
    // lets the establishment and quarter choices vary independently.
    rbUnEtab = new QRadioButton(QStringLiteral("Un établissement"), rgEtab);
    rbTousEtabs = new QRadioButton(QStringLiteral("L'ensemble"), rgEtab);
    cbEtab = new QComboBox(rgEtab);
    cbEtab->addItems(etablissements);
    auto* le = new QVBoxLayout(rgEtab);
    le->addWidget(rbUnEtab);
    le->addWidget(cbEtab);
    le->addWidget(rbTousEtabs);
    layout->addWidget(rgEtab);

    rgSelection = new QGroupBox(QStringLiteral("Sélectionner"), this);
    rbUnTrimestre = new QRadioButton(QStringLiteral("Un trimestre"), rgSelection);
    rbTousTrimestres = new QRadioButton(QStringLiteral("L'ensemble"), rgSelection);
    cbTrimestre = new QComboBox(rgSelection);
    auto* lt = new QVBoxLayout(rgSelection);
    lt->addWidget(rbUnTrimestre);
    lt->addWidget(cbTrimestre);
    lt->addWidget(rbTousTrimestres);
    layout->addWidget(rgSelection);

    // The dialog closes itself through its handlers: the one way of the suite's dialogs.
    btOk = BoutonGere<TBoutonOK>(this);
    btAnnuler = BoutonGere<TBoutonAnnuler>(this);
    btAide = BoutonGere<TBoutonAide>(this);
    auto* boutons = new QHBoxLayout;
    for (QPushButton* b : {btOk, btAnnuler, btAide}) boutons->addWidget(b);
    layout->addLayout(boutons);
    connect(btOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btAnnuler, &QPushButton::clicked, this, &QDialog::reject);
    connect(btAide, &QPushButton::clicked, this, guarded([] { ShowHelpContext(kHelp); }));

    // A preset establishment (the list's own) cannot be changed here.
    const int preset = etablissement.isEmpty() ? -1 : [&] {
        // An entry carries its code in its first 8 characters, padded with spaces: "AB12    Nord"
        // yields "AB12" and matches a preset "AB12". The first match wins.
        for (int i = 0; i < etablissements.size(); ++i)
            if (etablissements.at(i).left(8).trimmed() == etablissement) return i;
        return -1;
    }();
    if (!etablissement.isEmpty()) {
        if (preset >= 0)
            cbEtab->setCurrentIndex(preset);
        else {
            // A preset absent from the list is appended as a bare entry, so the combo still shows
            // it and EtablissementChoisi can read it back.
            cbEtab->addItem(etablissement);
            cbEtab->setCurrentIndex(cbEtab->count() - 1);
        }
        rbUnEtab->setChecked(true);
        // Disabling the widgets keeps their checked state and current text, so the getters still
        // return the preset.
        rbUnEtab->setEnabled(false);
        rbTousEtabs->setEnabled(false);
        cbEtab->setEnabled(false);
    } else {
        rbTousEtabs->setChecked(true);
    }

    if (trimestreAutorise_) {
        // The number is stored as item data as well as text; TrimestreChoisi reads the data and
        // parses no label.
        for (int t : trimestres) cbTrimestre->addItem(QString::number(t), t);
        cbTrimestre->setCurrentIndex(cbTrimestre->count() ? 0 : -1);
        rbUnTrimestre->setChecked(true);
    } else {
        rbTousTrimestres->setChecked(true);
        // With quarters not allowed, the whole range stays checked in a disabled group and the
        // combo is left empty.
        rgSelection->setEnabled(false);
    }
    for (QRadioButton* b : {rbUnEtab, rbTousEtabs, rbUnTrimestre, rbTousTrimestres})
        connect(b, &QRadioButton::toggled, this, [this](bool) { majVisibilite(); });
    majVisibilite();
}

// Safe to call repeatedly, since it only reads the radio states; one click toggles two buttons and
// so runs it twice.
void TfrmEditionCreances::majVisibilite() {
    cbEtab->setVisible(rbUnEtab->isChecked());
    cbTrimestre->setVisible(trimestreAutorise_ && rbUnTrimestre->isChecked());
}

// An empty result means all establishments. Otherwise the code is cut from the entry by the same
// 8-character rule the constructor uses for matching.
QString TfrmEditionCreances::EtablissementChoisi() const {
    return rbUnEtab->isChecked() ? cbEtab->currentText().left(8).trimmed() : QString();
}

// 0 stands for no particular quarter: quarters not allowed, the whole range chosen, or nothing
// selected in the combo.
int TfrmEditionCreances::TrimestreChoisi() const {
    if (!trimestreAutorise_ || !rbUnTrimestre->isChecked() || cbTrimestre->currentIndex() < 0) return 0;
    return cbTrimestre->currentData().toInt();
}

// Returns 1 when accepted, 2 for any other outcome, and kSansTrimestre when a quarter is allowed
// but none is supplied, in which case no dialog is built. A non-empty etablissement on entry locks
// that choice. When executer is set it replaces exec() and must return a QDialog result code.
int TfrmEditionCreances::ShowCreateModal(QString& etablissement, bool trimestreAutorise, int& trimestre,
                                         const QStringList& etablissements, const std::vector<int>& trimestres,
                                         QWidget* parent, const std::function<int(TfrmEditionCreances&)>& executer) {
    // Reset first, so trimestre is 0 on every path except an accepted choice of one quarter.
    trimestre = 0;
    if (trimestreAutorise && trimestres.empty()) return kSansTrimestre;
    TfrmEditionCreances f(etablissements, etablissement, trimestreAutorise, trimestres, parent);
    const int r = (executer ? executer(f) : f.exec()) == QDialog::Accepted ? 1 : 2;
    // Only acceptance writes back, so etablissement keeps the caller's value after a cancel;
    // accepting all establishments empties it.
    if (r == 1) {
        etablissement = f.EtablissementChoisi();
        trimestre = f.TrimestreChoisi();
    }
    return r;
}

}  // namespace qor::ledrin::receivables
