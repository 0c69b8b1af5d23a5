/*
 * Lets the user pick an establishment from an editable combo that completes what is typed. The
 * constructor fills the list, then connects the text signal and shows the current establishment;
 * from then on each edit goes through textChanged, which also decides whether OK is enabled. OK
 * hands the combo's text to ValiderChoixEtablissement, and the dialog closes only if that returns
 * true. Afficher wraps the whole in a modal call.
 */
#include "framework/ui/search_combo.h"
#include "framework/ui/establishment_choice_window.h"

#include <QGuiApplication>
#include <QScreen>

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <stdexcept>

#include "framework/establishment_choice.h"
#include "framework/establishments.h"
#include "framework/globals.h"
#include "framework/message_dialog.h"
#include "framework/program_description.h"
#include "framework/ui/combo_tools.h"
#include "framework/ui/guarded_handler.h"
#include "framework/user.h"
#include "framework/ui/standard_buttons.h"

namespace qor {

TfrmSelectEtab::TfrmSelectEtab(QWidget* parent, HelpHandler help) : QDialog(parent), help_(std::move(help)) {
    setWindowTitle(QStringLiteral("Sélection d'un établissement"));
    setObjectName(QStringLiteral("frmSelectEtab"));

    auto* group = new QGroupBox(QStringLiteral("Liste des établissements disponibles"), this);
    cbListEtab = new QComboBox(group);
    cbListEtab->setObjectName(QStringLiteral("cbListEtab"));
    cbListEtab->setEditable(true);
    cbListEtab->setInsertPolicy(QComboBox::NoInsert);
    cbListEtab->setCompleter(nullptr);  // the completion is ours (textChanged)
    BrancherEffacementCombo(cbListEtab);  // Backspace erases a typed character, as in every typed combo
    cbListEtab->setMinimumContentsLength(40);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(cbListEtab);

    const TPiedDialogue pied = CadreGroupeOKAnnulerAide(this, group, [this] {
        if (help_) help_(currentProgram().establishmentChoiceHelpContext);
    });
    btOK = pied.BoutonOK;
    btOK->setEnabled(false);
    btCancel = pied.BoutonAnnuler;
    btHelp = pied.BoutonAide;
    connect(btOK, &QPushButton::clicked, this, guarded([this] { btOKClick(); }));

    RunGuarded([this] {
        // With no current user the list is asked for with the id -1.
        const int utilisateur = UtilisateurCourant != nullptr ? UtilisateurCourant->UtilisateurId() : -1;
        for (const EtablissementPropose& e : EtablissementsProposes(utilisateur))
            cbListEtab->addItem(TexteEtablissementPropose(e));
    });
    // Connected after the filling, because the first item added to an empty combo changes its edit
    // text and would start a completion.
    connect(cbListEtab, &QComboBox::editTextChanged, this,
            guarded([this](const QString& text) { textChanged(text); }));
    if (EtablissementCourant != nullptr && !EtablissementCourant->ETABLISSEMENT_ID.isEmpty())
        cbListEtab->setEditText(TexteEtablissementPropose(
            {EtablissementCourant->ETABLISSEMENT_ID, EtablissementCourant->PATRONYME}));
    // Called directly as well, since setEditText may not run or may leave the text unchanged, and
    // OK must get its state in those cases too.
    textChanged(cbListEtab->currentText());
}

void TfrmSelectEtab::textChanged(const QString& typed) {
    // The changes made below raise editTextChanged again; the flag stops those nested calls from
    // completing the completion.
    if (completing_) return;
    completing_ = true;
    const int found = ChercherDansCombo(cbListEtab, typed);
    if (found >= 0) {
        // The item's text is shown and the part after what was typed is selected, so that further
        // typing replaces the completion.
        const QString item = cbListEtab->itemText(found);
        cbListEtab->setCurrentIndex(found);
        if (QLineEdit* edit = cbListEtab->lineEdit()) {
            edit->setText(item);
            // With "PAR" typed and "PARIS" found, the selection starts at 3 and covers 2
            // characters, "IS".
            edit->setSelection(static_cast<int>(typed.length()),
                               static_cast<int>(item.length() - typed.length()));
        }
    } else if (cbListEtab->count() > 0) {
        // Text that matches nothing is replaced by the first item, so it does not stay in the
        // edit.
        cbListEtab->setCurrentIndex(0);
        // Needed besides setCurrentIndex, which leaves the typed text alone when item 0 is already
        // the current one.
        cbListEtab->setEditText(cbListEtab->itemText(0));
    }
    btOK->setEnabled(cbListEtab->currentIndex() >= 0 && cbListEtab->count() > 0);
    completing_ = false;
}

void TfrmSelectEtab::btOKClick() {
    if (EtablissementCourant == nullptr) throw std::logic_error("Aucun établissement courant à charger");
    // On false the dialog stays open with the choice as it was.
    if (ValiderChoixEtablissement(cbListEtab->currentText(), *EtablissementCourant)) accept();
}

int TfrmSelectEtab::Afficher(QWidget* parent, HelpHandler help) {
    TfrmSelectEtab dialog(parent, std::move(help));
    // Over a main window not shown yet (the first choice) Qt would place it at that window's corner.
    if (!parent || !parent->isVisible()) {
        dialog.adjustSize();
        // The parent's screen is preferred; without one the primary screen is used, and with no
        // screen at all the dialog is not moved.
        if (QScreen* screen = parent && parent->screen() ? parent->screen() : QGuiApplication::primaryScreen())
            dialog.move(screen->availableGeometry().center() - dialog.rect().center());
    }
    return dialog.exec() == QDialog::Accepted ? mrOk : mrCancel;
}

}  // namespace qor
