/*
 * Runs a prefix search at each edit of a combo's text and writes the outcome back twice, at once
 * and again from a zero-delay timer after the key event. Both writes go through one helper, which
 * sets index, text and highlight together with the combo's signals blocked. The id reader trusts
 * the index just while the shown text is still that item's.
 */
#include "ledrin/parameters/ui/prefix_combo.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QSignalBlocker>
#include <QTimer>

#include "framework/ui/combo_tools.h"

namespace qor::ledrin::parameters {

namespace {

// Selects `index` and shows `texte` with the caret at `curseur` and `longueur` characters
// highlighted after it.
void Montrer(QComboBox* combo, int index, const QString& texte, int curseur, int longueur) {
    const QSignalBlocker bloque(combo);
    combo->setCurrentIndex(index);
    QLineEdit* e = combo->lineEdit();
    e->setText(texte);
    // A negative length selects backwards, leaving the caret at the left end: "51" typed for "5151
    // - X" keeps it at 2.
    if (longueur > 0) e->setSelection(curseur + longueur, -longueur);
    else e->setCursorPosition(curseur);
}

}  // namespace

void AppliquerPrefixe(QComboBox* combo, const QString& tape) {
    const int i = ChercherDansCombo(combo, tape);
    const QString texte = i >= 0 ? combo->itemText(i) : tape;
    const int curseur = static_cast<int>(tape.size());
    const int longueur = i >= 0 ? static_cast<int>(texte.size() - tape.size()) : 0;
    Montrer(combo, i, texte, curseur, longueur);
    // Once the keystroke is handled, the same selection again.
    QPointer<QComboBox> garde(combo);
    QTimer::singleShot(0, combo, [garde, i, texte, curseur, longueur] {
        // Skipped once the text has changed since.
        if (garde && garde->currentText() == texte) Montrer(garde, i, texte, curseur, longueur);
    });
}

void BrancherRecherchePrefixe(QComboBox* combo) {
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setCompleter(nullptr);
    QObject::connect(combo->lineEdit(), &QLineEdit::textEdited, combo,
                     [combo](const QString& tape) { AppliquerPrefixe(combo, tape); });
}

qlonglong IdSelectionne(const QComboBox* combo) {
    const int i = combo->currentIndex();
    if (i < 0 || combo->currentText() != combo->itemText(i)) return -1;
    return combo->itemData(i).toLongLong();
}

}  // namespace qor::ledrin::parameters
