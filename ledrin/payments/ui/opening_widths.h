#pragma once

#include <QString>

class QLineEdit;
class QTableView;

namespace qor::ledrin::payments {

// The width a line edit needs to show `texte` whole, its frame and inner margins included.
int LargeurPourTexte(const QLineEdit* e, const QString& texte);

// Widens a field to what its text needs and shows that text from its first character: a read-only
// field keeps the caret where setText left it, at the end, which hides the start of a long text.
void MontrerDuDebut(QLineEdit* e);

// Widens a masked field to what its mask needs once every position is filled.
void ElargirAuMasque(QLineEdit* e);

// The width of a grid whose every visible column shows whole, with room for the vertical scroll bar.
int LargeurDesColonnes(const QTableView* t);

// Keeps a grid at least that wide, so that its window opens with every column in sight.
void MontrerLesColonnes(QTableView* t);

}  // namespace qor::ledrin::payments
