#pragma once
// The suite's typed combos: what the user types searches the items by their start. The first item
// whose text starts with the typed text (letter case ignored; the selected item kept when its text is
// the typed text) is selected and shown whole, the caret after the typed characters and the rest
// highlighted, so that the next character replaces the highlight and narrows the search. None: nothing
// selected, the typed text kept with the caret at its end. Backspace over a highlighted tail that does
// not start the text takes the last typed character with it, so that it erases what was typed instead
// of finding the same item again. The selection is set again once the keystroke is over (a queued
// call), keeping caret and highlight, so that the combo's own handling of the key cannot undo it.
#include <QString>

class QComboBox;

namespace qor {

enum class CasseRecherche { Telle, Capitales };

// Makes the combo editable, without insertion nor the platform's own completion, and connects the rule
// above (the typed text turned to upper case first with Capitales). A handler the caller connects
// afterwards to the line edit's textEdited runs once the search has selected.
void BrancherRechercheCombo(QComboBox* combo, CasseRecherche casse = CasseRecherche::Telle);
// Backspace alone, for a combo that runs the search itself (its own options around it).
void BrancherEffacementCombo(QComboBox* combo);
// The rule above for a typed text (what a keystroke runs).
void AppliquerRechercheCombo(QComboBox* combo, const QString& tape);
// The id carried by the selected item (its user data) when the combo shows that item's text exactly,
// -1 otherwise.
qlonglong IdSelectionneCombo(const QComboBox* combo);

}  // namespace qor
