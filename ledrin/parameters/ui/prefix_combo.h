#pragma once
// The parameter dialogs' account and establishment combos: typing selects by prefix. The first item
// whose text starts with the typed text (letter case ignored) is selected, its whole text shown
// with the caret after the typed characters and the rest highlighted; none: nothing selected, the
// typed text kept with the caret at its end. The selection is set again once the keystroke is over
// (a queued call), keeping caret and highlight, so that the combo's own handling of the key cannot
// undo it.
#include <QString>

class QComboBox;

namespace qor::ledrin::parameters {

// Makes the combo editable, without the platform's own completion, and connects the rule above.
void BrancherRecherchePrefixe(QComboBox* combo);
// The rule above for a typed text (what a keystroke runs).
void AppliquerPrefixe(QComboBox* combo, const QString& tape);
// The id carried by the selected item (its user data), -1 when none is selected.
qlonglong IdSelectionne(const QComboBox* combo);

}  // namespace qor::ledrin::parameters
