#pragma once
// The choice of the establishment to work on: the establishments where the user has rights, in the
// running program's order; typing in the list completes to the first item that starts with what was
// typed. Help opens the program's help context of the choice.
#include <QDialog>
#include <functional>

class QComboBox;
class QPushButton;

namespace qor {

class TfrmSelectEtab : public QDialog {
    Q_OBJECT
  public:
    using HelpHandler = std::function<void(int helpContext)>;

    // Fills the list for the current user and shows the current establishment's item.
    explicit TfrmSelectEtab(QWidget* parent = nullptr, HelpHandler help = {});

    // Shows the dialog modally; mrOk when an establishment became the current one, mrCancel otherwise.
    static int Afficher(QWidget* parent = nullptr, HelpHandler help = {});

    QComboBox* cbListEtab = nullptr;
    QPushButton* btOK = nullptr;
    QPushButton* btCancel = nullptr;
    QPushButton* btHelp = nullptr;

  private:
    HelpHandler help_;
    bool completing_ = false;

    void textChanged(const QString& typed);
    void btOKClick();
};

}  // namespace qor
