#pragma once
// "Aide" at the foot of Vavuv's own dialogs: the help of the page the user is on when the dialog has
// pages, of the dialog otherwise.
#include <functional>

class QDialogButtonBox;
class QPushButton;
class QTabWidget;

namespace qor::vavuv {

// Adds the button to `boutons`; a click opens the help at `contexte()`.
QPushButton* AjouterAide(QDialogButtonBox* boutons, std::function<int()> contexte);

// The help context of page `index` of `pages`: `premier` for the first page, then one more per page.
int ContexteDePage(const QTabWidget* pages, int premier);

}  // namespace qor::vavuv
