#pragma once
// The suite's message box as a Qt window: built at run time with an icon by kind, French button
// captions, a width that follows the text (300 to 600 pixels), Escape giving the box's cancel answer,
// and kept above the other windows while it is shown. Programs install it at start-up:
//     qor::MessageDialogWindow box;  qor::ScopedMessageDialog installed(box);
#include <QDialog>
#include <functional>
#include <map>
#include <optional>

#include "framework/message_dialog.h"

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace qor {

class TAideEscForm : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kButtonWidth = 80;
    static constexpr int kButtonHeight = 25;
    static constexpr int kButtonStep = 90;
    static constexpr int kMinWidth = 300;
    static constexpr int kMaxWidth = 600;

    // The message box; `request.text` is shown as given (already prepared).
    TAideEscForm(const MessageRequest& request, std::function<void(int)> help, QWidget* parent = nullptr);
    // The list box: the lines in a read-only memo, and a check box when its caption is not empty.
    TAideEscForm(const ListRequest& request, std::function<void(int)> help, QWidget* parent = nullptr);

    int CancelResult() const { return cancelResult_; }
    QPushButton* Button(TMsgDlgBtn button) const;
    // The buttons left to right.
    std::vector<QPushButton*> Buttons() const { return ordered_; }
    QPushButton* FocusButton() const { return focus_; }
    QLabel* Icon() const { return icon_; }
    QLabel* MessageLabel() const { return label_; }
    QPlainTextEdit* Memo() const { return memo_; }
    QCheckBox* CheckBox() const { return check_; }

  public slots:
    void reject() override;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    int cancelResult_ = mrNone;
    int helpContext_ = 0;
    std::function<void(int)> help_;
    std::map<TMsgDlgBtn, QPushButton*> buttons_;
    std::vector<QPushButton*> ordered_;
    QPushButton* focus_ = nullptr;
    QLabel* icon_ = nullptr;
    QLabel* label_ = nullptr;
    QPlainTextEdit* memo_ = nullptr;
    QCheckBox* check_ = nullptr;

    void buildFrame(TMsgDlgType kind, TMsgDlgButtons buttons, int helpContext);
    void createButtons(TMsgDlgButtons buttons, std::optional<TMsgDlgBtn> defaultButton);
    int buttonRowWidth() const { return static_cast<int>(ordered_.size()) * kButtonStep + 10; }
    int textLeft() const;
    // Places the buttons under `contentBottom`; returns the bottom of the first button.
    int placeButtons(int clientWidth, int contentBottom);
};

class MessageDialogWindow : public MessageDialog {
  public:
    // `help` opens the documentation at a help context (the box's help button); none by default.
    explicit MessageDialogWindow(std::function<void(int)> help = {}) : help_(std::move(help)) {}

  protected:
    int Execute(const MessageRequest& request) override;
    ListAnswer ExecuteList(const ListRequest& request) override;

  private:
    std::function<void(int)> help_;
};

}  // namespace qor
