/*
 * Asks for an establishment and a number of copies, then builds the mandate form and shows it. The
 * OK button is enabled only while an establishment is selected, and Valider closes the dialog
 * itself once the form has been shown.
 */
#include "ledrin/direct_debits/ui/mandate_forms_window.h"

#include <QFormLayout>
#include <QVBoxLayout>

#include "framework/session_context.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/standard_buttons.h"
#include "platform/report/ui/preview_dialog.h"

namespace qor::ledrin::direct_debits::ui {

TfrmEditionPrepaPrelevement::TfrmEditionPrepaPrelevement(TdmMain& dm, QWidget* parent)
    : QDialog(parent), dm_(dm, CurrentSessionContext()) {
    setObjectName(QStringLiteral("frmEditionPrepaPrelevement"));
    setWindowTitle(QString::fromUtf8("Impression des demandes et autorisations de prélèvement"));
    auto* l = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    cbEtablissement = new QComboBox(this);
    seExemplaires = new QSpinBox(this);
    seExemplaires->setRange(1, 99);
    seExemplaires->setValue(1);
    f->addRow(QStringLiteral("Etablissement"), cbEtablissement);
    f->addRow(QStringLiteral("Nombre d'exemplaires"), seExemplaires);
    l->addLayout(f);
    auto pied = PiedOKAnnulerAide(this);
    // No modal result on the button: closing is left to Valider, which calls accept() at its end.
    pied.BoutonOK->SetModalResult(0);
    BoutonOK = pied.BoutonOK;
    l->addLayout(pied.ligne);
    for (const auto& e : dm_.Etablissements()) cbEtablissement->addItem(e.code + QLatin1Char('-') + e.patronyme, e.code);
    // Adding items selects the first one; the selection is removed so that the user has to choose.
    // The code kept as item data is what Valider reads back.
    cbEtablissement->setCurrentIndex(-1);
    BoutonOK->setEnabled(false);
    connect(cbEtablissement, &QComboBox::currentIndexChanged, this,
            guarded([this] { BoutonOK->setEnabled(cbEtablissement->currentIndex() >= 0); }));
    connect(BoutonOK, &QPushButton::clicked, this, guarded([this] { Valider(); }));
}

// Without a selection currentData() is invalid and gives an empty code, so nothing happens. If
// opening the creditor or building the form throws, accept() is not reached and the dialog stays
// open.
void TfrmEditionPrepaPrelevement::Valider() {
    const QString code = cbEtablissement->currentData().toString();
    if (code.isEmpty()) return;
    auto r = follow_up::CreerMandatSEPA(dm_.OuvrirCreancier(code), seExemplaires->value());
    if (apercu)
        apercu(*r, seExemplaires->value());
    else
        report::ui::preview(*r, this);
    accept();
}

}  // namespace qor::ledrin::direct_debits::ui
