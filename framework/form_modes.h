#pragma once
// Modes shared by the rights and the windows.

namespace qor {

// The access a window receives from the user's rights on its menu action.
enum TFormMode : int { fmNone = 0, fmReadOnly = 1, fmModifyOnly = 2, fmReadWrite = 3 };

// Options of a list window.
enum TVisuOption : int { voSelectionner = 1, voTrier = 2, voAtteindre = 4 };
using TVisuOptions = int;

// Modes of a detail dialog.
enum TFormAcces : int { fmAjout, fmModification, fmVisualisation, fmSuppression, fmStandard };

}  // namespace qor
