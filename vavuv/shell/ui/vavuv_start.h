#pragma once
// The creation of Vavuv's main window: the connection and the year's checks, the login, the status
// bar, then the choice of the cash office (in place of the establishment choice), which loads the
// user's rights for its establishment and recomputes the menus; the main window itself is the
// framework's, built from Vavuv's description.
#include <QWidget>
#include <memory>

namespace qor {
class TdmMain;
class TMainForm;
}  // namespace qor

namespace qor::vavuv {

// Null when the start must end (the user was told, cancelled, or no cash office was chosen).
std::unique_ptr<QWidget> CreateMainWindow(TdmMain& dm);

// "Sélectionner une Régie": closes the child windows (abandoned when one refuses), asks, loads the
// chosen cash office, the rights and the menus. True when a cash office is current afterwards.
bool ChoisirRegie(TMainForm& form, TdmMain& dm);

// "Actualiser Menus": reads the cash office again; recomputes the menus once every child window
// agreed to close.
void ActualiserMenus(TMainForm& form, TdmMain& dm);

}  // namespace qor::vavuv
