#pragma once
// What the read-only detail dialogs that browse a list (a mandate's liquidations, the reversal orders,
// the revenue orders' documents) share: their shown-only fields and the values they show, and the
// bottom row: first, previous, next and last, then "Fermer" and "Aide".
#include <QBoxLayout>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <functional>

#include "platform/db/dataset.h"
#include "platform/text/currency.h"

namespace qor::pilvo::mandating {

// A field that shows a value and takes no input.
QLineEdit* ChampLecture(QWidget* parent);
// Field `nom` of the row as shown: its text trimmed, its date "dd/MM/yyyy"; empty when the row has
// no such field or it is null.
QString ChampTexte(db::Dataset& d, const char* nom);
QString ChampDate(db::Dataset& d, const char* nom);
// An amount edit: readable when the amount is not zero, greyed to unreadable otherwise.
void MontantGrise(QLineEdit* e, QLabel* l, Currency montant, int decimales);

struct TBarreNavigation {
    QToolButton *premier, *precedent, *suivant, *dernier;
};

// Adds the row under `racine`; a browse button calls `naviguer` with 0 first, 1 previous, 2 next,
// 3 last; "Fermer" rejects the dialog.
TBarreNavigation AjouterBarreNavigation(QDialog* dialogue, QBoxLayout* racine, std::function<void(int)> naviguer,
                                        std::function<void()> aide);

// The dialog sees each key pressed in its window before the control that has the focus (a button or
// a list would otherwise take Up and Down, and a button Enter): `touche` gets the key and answers
// whether it took it; a key it leaves goes on to the focused control.
void ToucheAvantLesControles(QDialog* dialogue, std::function<bool(int cle)> touche);

}  // namespace qor::pilvo::mandating
