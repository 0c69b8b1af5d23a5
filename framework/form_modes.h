#pragma once
// Modes shared by the rights and the windows.

namespace qor {

// The access a window receives from the user's rights on its menu action.
enum TFormMode : int {
    fmNone = 0,        // no access: the window closes at once
    fmReadOnly = 1,    // consultation only
    fmModifyOnly = 2,  // modification without creation or deletion (never derived from the rights)
    fmReadWrite = 3,   // full access
};

// Options of a list window.
enum TVisuOption : int { voSelectionner = 1, voTrier = 2, voAtteindre = 4 };
using TVisuOptions = int;

// Modes of a detail dialog.
enum TFormAcces : int { fmAjout, fmModification, fmVisualisation, fmSuppression, fmStandard };

}  // namespace qor
