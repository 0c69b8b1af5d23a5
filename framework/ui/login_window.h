#pragma once
// The login dialog: the user's name and password; OK (enabled while both are typed) checks them
// against the users and their rights in the running program's module.
#include <QDialog>
#include <functional>

#include "framework/ui/whole_titles.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace qor {

class TfrmConnexion : public QDialog {
    Q_OBJECT
  public:
    using HelpHandler = std::function<void(int helpContext)>;

    explicit TfrmConnexion(QWidget* parent = nullptr, HelpHandler help = {});

    // Shows the dialog filled with the name and password, modally; returns mrOk when the user was
    // accepted (the program-wide current user is then set), mrCancel otherwise. The arguments receive
    // what the boxes hold at the end. Warns first when no user is defined at all.
    static int Demander(QString& nom, QString& motDePasse, QWidget* parent = nullptr, HelpHandler help = {});

    int HelpContext() const;
    // The width that shows the whole title in a title bar: its text in bold and room for the window
    // manager's icon and buttons (the dialog is never narrower).
    int LargeurPourTitre() const { return LargeurTitreFenetre(*this); }
    static constexpr int kMargeTitre = kMargeTitreFenetre;
    // Where a successful login with the box ticked writes the name (the per-user ini file by default).
    void SetSaveLastUser(std::function<void(const QString&)> save) { saveLastUser_ = std::move(save); }

    QLineEdit* edUserName = nullptr;
    QLineEdit* edPassword = nullptr;
    QCheckBox* cbKeepUser = nullptr;
    QPushButton* btOK = nullptr;
    QPushButton* btCancel = nullptr;
    QPushButton* btHelp = nullptr;

  private:
    HelpHandler help_;
    std::function<void(const QString&)> saveLastUser_;

    void updateOk();
    void btOKClick();
};

}  // namespace qor
