/*
 * Builds two modal dialogs in code and runs each through a static ShowCreateModal: the dialog
 * lives on the stack, its widgets are set up for the call, ExecuterDialogue blocks, and the
 * widgets are then copied into the caller's references. Since that copy also follows a cancel, a
 * caller has to test for mrOk before it uses the values.
 */
#include "pilvo/revenues/ui/print_options_dialogs.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QVBoxLayout>

#include "framework/message_dialog.h"
#include "framework/ui/dialog_runner.h"

namespace qor::pilvo::revenues {

namespace {
QString q(const char* t) { return QString::fromUtf8(t); }
}  // namespace

TfrmPapierEntete::TfrmPapierEntete(QWidget* owner) : TfrmCModeleDetail(owner) {
    setObjectName(q("frmPapierEntete"));
    auto* racine = new QVBoxLayout(PanelDetail);
    auto* papier = new QGroupBox(PanelDetail);
    cbPapierEntete = new QCheckBox(q("Papier à entête"), papier);
    cbPapierEntete->setObjectName(q("cbPapierEntete"));
    (new QVBoxLayout(papier))->addWidget(cbPapierEntete);
    racine->addWidget(papier);
    auto* copies = new QGroupBox(PanelDetail);
    copies->setObjectName(q("gbExemplaires"));
    seExemplaires = new QSpinBox(copies);
    seExemplaires->setObjectName(q("seExemplaires"));
    seExemplaires->setRange(1, 99);
    seExemplaires->setValue(2);
    (new QFormLayout(copies))->addRow(q("Nombre d'exemplaires"), seExemplaires);
    racine->addWidget(copies);
    auto* type = new QGroupBox(PanelDetail);
    type->setObjectName(q("gbType"));
    rbBonCommande = new QRadioButton(q("Bon de commande"), type);
    rbFiche = new QRadioButton(q("Fiche d'approvisionnement"), type);
    // Radio buttons under one parent exclude each other, so checking one here means exactly one is
    // checked from then on, and ShowCreateModal need only test rbFiche.
    rbBonCommande->setChecked(true);
    auto* lt = new QVBoxLayout(type);
    lt->addWidget(rbBonCommande);
    lt->addWidget(rbFiche);
    racine->addWidget(type);
}

int TfrmPapierEntete::ShowCreateModal(const QString& titre, bool& papierEntete, int& exemplaires, bool avecType,
                                      int& typeImpression, int aide, QWidget* owner) {
    TfrmPapierEntete d(owner);
    d.setWindowTitle(titre);
    d.SetHelpContext(aide);
    // Only zero or non-zero counts in the incoming value: 5 still opens the spin box at 2, and 0
    // hides the group yet brings 2 back.
    d.findChild<QGroupBox*>(q("gbExemplaires"))->setVisible(exemplaires != 0);
    d.findChild<QGroupBox*>(q("gbType"))->setVisible(avecType);
    const int r = ExecuterDialogue(d) == QDialog::Accepted ? mrOk : mrCancel;
    papierEntete = d.cbPapierEntete->isChecked();
    exemplaires = d.seExemplaires->value();
    if (avecType) typeImpression = d.rbFiche->isChecked() ? 1 : 0;
    return r;
}

TfrmDetailCodeGestion::TfrmDetailCodeGestion(int mode, QWidget* owner) : TfrmCModeleDetail(owner), mode_(mode) {
    setObjectName(q("frmDetailCodeGestion"));
    SetHelpContext(131);
    edCode = new QLineEdit(PanelDetail);
    edCode->setObjectName(q("edCode"));
    edCode->setMaxLength(5);
    edLibelle = new QLineEdit(PanelDetail);
    edLibelle->setObjectName(q("edLibelle"));
    edLibelle->setMaxLength(30);
    auto* f = new QFormLayout(PanelDetail);
    f->addRow(q("&Code"), edCode);
    f->addRow(q("&Libellé "), edLibelle);
    // textEdited fires on the user's typing, not on setText, so putting the capitals back does not
    // call this handler again.
    connect(edCode, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (t != t.toUpper()) edCode->setText(t.toUpper());
        majOk();
    });
    connect(edLibelle, &QLineEdit::textEdited, this, [this](const QString&) { majOk(); });
}

void TfrmDetailCodeGestion::majOk() { btOk->setEnabled(!edCode->text().isEmpty() && !edLibelle->text().isEmpty()); }

int TfrmDetailCodeGestion::ShowCreateModal(int mode, QString& code, QString& libelle, QWidget* owner) {
    // An unknown mode leaves before the dialog exists, the one path on which code and libelle stay
    // untouched.
    if (mode < 0 || mode > 2) return mrCancel;
    TfrmDetailCodeGestion d(mode, owner);
    d.SetFormAcces(mode == 0 ? fmAjout : mode == 1 ? fmModification : fmVisualisation);
    d.AppliquerFormAcces();
    d.setWindowTitle(mode == 0   ? q("Création d'un code de gestion")
                     : mode == 1 ? q("Modification d'un code de gestion")
                                 : q("Visualisation d'un code de gestion"));
    d.edCode->setText(code);
    d.edLibelle->setText(libelle);
    // Set after AppliquerFormAcces so that these two lines have the last word on which field can
    // be edited.
    d.edCode->setEnabled(mode == 0);
    d.edLibelle->setEnabled(mode != 2);
    // The setText calls above do not fire textEdited, so majOk has not run: OK stays off until the
    // user edits a field, even if both came in filled.
    if (mode == 0) d.btOk->setEnabled(false);
    const int r = ExecuterDialogue(d) == QDialog::Accepted ? mrOk : mrCancel;
    code = d.edCode->text().trimmed();
    libelle = d.edLibelle->text();
    return r;
}

}  // namespace qor::pilvo::revenues
