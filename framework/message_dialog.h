#pragma once
// The suite's message box, behind an interface: every message to the user goes through
// MessageDlgQOR, which hands it to the process-wide implementation (the Qt window installed by the
// program at start-up, or a scripted one in tests).
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <vector>

namespace qor {

// Message kinds, in the order callers number them.
enum TMsgDlgType : int { mtWarning = 0, mtError = 1, mtInformation = 2, mtConfirmation = 3, mtCustom = 4 };

// Buttons, in the order the box lays them out whatever order the caller names them in.
enum TMsgDlgBtn : int {
    mbYes,
    mbNo,
    mbOK,
    mbCancel,
    mbAbort,
    mbRetry,
    mbIgnore,
    mbAll,
    mbNoToAll,
    mbYesToAll,
    mbHelp,
};
inline constexpr int kButtonCount = 11;

// Modal results, as callers compare them.
enum TModalResult : int {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
    mrAll = 8,
    mrNoToAll = 9,
    mrYesToAll = 10,
};

class TMsgDlgButtons {
  public:
    constexpr TMsgDlgButtons() = default;
    constexpr TMsgDlgButtons(std::initializer_list<TMsgDlgBtn> buttons) {
        for (TMsgDlgBtn b : buttons) bits_ |= bit(b);
    }
    constexpr bool Contains(TMsgDlgBtn b) const { return (bits_ & bit(b)) != 0; }
    constexpr TMsgDlgButtons& operator<<(TMsgDlgBtn b) {
        bits_ |= bit(b);
        return *this;
    }
    constexpr bool IsEmpty() const { return bits_ == 0; }
    constexpr bool operator==(const TMsgDlgButtons&) const = default;
    // The requested buttons in layout order.
    std::vector<TMsgDlgBtn> InOrder() const;

  private:
    static constexpr std::uint16_t bit(TMsgDlgBtn b) {
        return static_cast<std::uint16_t>(1u << static_cast<int>(b));
    }
    std::uint16_t bits_ = 0;
};

inline constexpr TMsgDlgButtons mbOKOnly{mbOK};
inline constexpr TMsgDlgButtons mbYesNo{mbYes, mbNo};
inline constexpr TMsgDlgButtons mbYesNoCancel{mbYes, mbNo, mbCancel};

struct ButtonInfo {
    TMsgDlgBtn button;
    const char* caption;  // UTF-8, with "&" before the mnemonic letter
    int modalResult;
};
// The eleven buttons in layout order with their French captions and results.
const std::array<ButtonInfo, kButtonCount>& StandardButtons();
const ButtonInfo& ButtonInfoOf(TMsgDlgBtn button);

// The answer Escape gives: cancel when offered, else no, else OK, else none (Escape does nothing).
int CancelResult(TMsgDlgButtons buttons);
// "Avertissement", "Erreur", "Information", "Confirmation"; the application's title for mtCustom.
QString DialogTitle(TMsgDlgType kind);
// What the box shows: a blank before "?" becomes a no-break space (the question sign never wraps
// alone), then the database's wrapping of a trigger message is removed (NettoyerMessageMySQL).
QString PrepareMessageText(const QString& text);

struct MessageRequest {
    QString text;  // already prepared
    TMsgDlgType kind = mtWarning;
    TMsgDlgButtons buttons;
    int helpContext = 0;
    std::optional<TMsgDlgBtn> defaultButton;  // the button that has the focus when the box opens
};

struct ListRequest {
    QStringList lines;  // shown unchanged
    TMsgDlgType kind = mtWarning;
    TMsgDlgButtons buttons;
    int helpContext = 0;
    QString checkCaption;  // no check box when empty
};

struct ListAnswer {
    int result = mrNone;
    bool checked = false;
};

class MessageDialog {
  public:
    virtual ~MessageDialog() = default;

    // The message box: prepares the text and returns the modal result.
    int MessageDlg(const QString& text, TMsgDlgType kind, TMsgDlgButtons buttons, int helpContext,
                   std::optional<TMsgDlgBtn> defaultButton = std::nullopt);
    // The list box: the lines unchanged, an optional check box whose state comes back in `checked`
    // (false when there is no check box).
    int MessageDlgListe(const QStringList& lines, TMsgDlgType kind, TMsgDlgButtons buttons, int helpContext,
                        const QString& checkCaption, bool& checked);

  protected:
    virtual int Execute(const MessageRequest& request) = 0;
    virtual ListAnswer ExecuteList(const ListRequest& request) = 0;
};

// The process-wide implementation. Without one installed, messages go to the standard error stream
// and get the Escape answer.
MessageDialog& CurrentMessageDialog();
// Installs `dialog` (not owned; nullptr restores the default) and returns the previous one.
MessageDialog* SetMessageDialog(MessageDialog* dialog);

class ScopedMessageDialog {
  public:
    explicit ScopedMessageDialog(MessageDialog& dialog) : previous_(SetMessageDialog(&dialog)) {}
    ~ScopedMessageDialog() { SetMessageDialog(previous_); }
    ScopedMessageDialog(const ScopedMessageDialog&) = delete;
    ScopedMessageDialog& operator=(const ScopedMessageDialog&) = delete;

  private:
    MessageDialog* previous_;
};

int MessageDlgQOR(const QString& text, TMsgDlgType kind, TMsgDlgButtons buttons, int helpContext);
int MessageDlgQOR(const QString& text, TMsgDlgType kind, TMsgDlgButtons buttons, int helpContext,
                  TMsgDlgBtn defaultButton);
int MessageDlgListeQOR(const QStringList& lines, TMsgDlgType kind, TMsgDlgButtons buttons, int helpContext,
                       const QString& checkCaption, bool& checked);

// A message box for tests: answers are queued beforehand, every message is recorded.
// A message with a single closing button is answered with it when nothing is queued; any other
// message without a queued answer, or a queued answer the box does not offer, raises ScriptError.
class ScriptedMessageDialog : public MessageDialog {
  public:
    class ScriptError : public std::logic_error {
      public:
        using std::logic_error::logic_error;
    };

    struct Shown {
        bool isList = false;
        TMsgDlgType kind = mtWarning;
        QString text;       // as the user would read it (prepared)
        QStringList lines;  // list box
        TMsgDlgButtons buttons;
        int helpContext = 0;
        std::optional<TMsgDlgBtn> defaultButton;
        QString checkCaption;
        int result = mrNone;
    };

    void QueueAnswer(int modalResult, bool checked = false);
    std::size_t PendingAnswers() const { return answers_.size(); }
    const std::vector<Shown>& Messages() const { return shown_; }
    const Shown& Last() const;
    void Clear();

  protected:
    int Execute(const MessageRequest& request) override;
    ListAnswer ExecuteList(const ListRequest& request) override;

  private:
    std::deque<ListAnswer> answers_;
    std::vector<Shown> shown_;
    ListAnswer answer(const Shown& shown);
};

}  // namespace qor
