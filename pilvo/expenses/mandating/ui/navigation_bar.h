#pragma once
// What the read-only detail dialogs that browse a list (a mandate's liquidations, the reversal orders)
// share: their shown-only fields, and the bottom row: first, previous, next and last, then "Fermer" and
// "Aide".
#include <QBoxLayout>
#include <QDialog>
#include <QLineEdit>
#include <QToolButton>
#include <functional>

namespace qor::pilvo::mandating {

// A field that shows a value and takes no input.
QLineEdit* ChampLecture(QWidget* parent);

struct TBarreNavigation {
    QToolButton *premier, *precedent, *suivant, *dernier;
};

// Adds the row under `racine`; a browse button calls `naviguer` with 0 first, 1 previous, 2 next,
// 3 last; "Fermer" rejects the dialog.
TBarreNavigation AjouterBarreNavigation(QDialog* dialogue, QBoxLayout* racine, std::function<void(int)> naviguer,
                                        std::function<void()> aide);

}  // namespace qor::pilvo::mandating
