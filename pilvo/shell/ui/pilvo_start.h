#pragma once
// The creation of Pilvo's main window: the suite's (connection, login in module 1, currency settings,
// establishment choice) built from Pilvo's description, its caption naming the current establishment
// and its code after every change of establishment.
#include <QWidget>
#include <memory>

namespace qor {
class TdmMain;
class TMainForm;
}  // namespace qor

namespace qor::pilvo {

// Null when the start must end (the failing step has already told the user).
std::unique_ptr<QWidget> CreateMainWindow(TdmMain& dm);

// "QOR - Comptabilité budgétaire - Version 18.0.2   name - code" for the current establishment.
void MajTitre(TMainForm& form);

}  // namespace qor::pilvo
