#pragma once
// The creation of Torvane's main window: its own connection (a base waiting for its change of year
// is opened), the administrator's login, then the framework's main window built from Torvane's
// description, with the operations of its administration menu registered.
#include <QWidget>
#include <memory>

namespace qor {
class TdmMain;
}

namespace qor::torvane {

class TdmAdministration;

// Null when the start must end (the user has been told, or cancelled the login).
std::unique_ptr<QWidget> CreateMainWindow(TdmMain& dm);

// The base update of the main menu: waits until nobody else works on the base (Retry / Cancel),
// runs it, tells the user and logs; true when it ran through.
bool MiseAJourBase(TdmAdministration& admin);

// The administration module of the running main window; null when there is none.
TdmAdministration* AdministrationCourante();

}  // namespace qor::torvane
