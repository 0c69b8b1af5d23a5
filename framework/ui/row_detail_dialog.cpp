/*
 * Turns the four moves, from a button or a key, into one row change on a list it only borrows,
 * followed by a reload; that list must outlive the dialog.
 */
#include "framework/ui/row_detail_dialog.h"

#include <QKeyEvent>
#include <algorithm>

namespace qor {

TDetailLigneNavigable::TDetailLigneNavigable(TLignesNavigables& lignes, QWidget* parent)
    : QDialog(parent), lignes_(lignes) {}

void TDetailLigneNavigable::aller(int ligne) {
    // A row past the ones read is read first; past the list's end, the current row stays.
    if (lignes_.NombreLignes() == 0) return;
    // Precedent from row 0 asks for -1, and from no current row (-1) for -2; both land on row 0.
    lignes_.SetLigneCourante(std::max(ligne, 0));
    Charger();
}
void TDetailLigneNavigable::Premier() { aller(0); }
void TDetailLigneNavigable::Precedent() { aller(lignes_.LigneCourante() - 1); }
void TDetailLigneNavigable::Suivant() { aller(lignes_.LigneCourante() + 1); }
void TDetailLigneNavigable::Dernier() { aller(lignes_.LireTout() - 1); }

ActionsNavigation TDetailLigneNavigable::navigation() {
    return {[this] { Premier(); }, [this] { Precedent(); }, [this] { Suivant(); }, [this] { Dernier(); }};
}

void TDetailLigneNavigable::keyPressEvent(QKeyEvent* e) {
    if (!ToucheNavigation(e, navigation())) QDialog::keyPressEvent(e);
}

}  // namespace qor
