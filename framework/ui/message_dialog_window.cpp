/*
 * Builds a modal box from a request and returns the modal result of the button that closed it.
 * Both constructors follow the same order: frame and icon, buttons, content, then button
 * placement, which needs the content's bottom edge, and last the fixed size. The icon and button
 * list set up first decide where the text starts and what placeButtons lays out. Execute and
 * ExecuteList run such a box on the stack, so it is gone when they return.
 */
#include "framework/ui/message_dialog_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <algorithm>

namespace qor {

namespace {

constexpr int kIconSize = 32;
constexpr int kMargin = 8;

QStyle::StandardPixmap iconOf(TMsgDlgType kind) {
    switch (kind) {
        case mtWarning:
            return QStyle::SP_MessageBoxWarning;
        case mtError:
            return QStyle::SP_MessageBoxCritical;
        case mtInformation:
            return QStyle::SP_MessageBoxInformation;
        case mtConfirmation:
            return QStyle::SP_MessageBoxQuestion;
        case mtCustom:
            break;
    }
    return QStyle::SP_CustomBase;
}

// Messages carry "\r\n" line breaks; the label shows plain text with "\n".
QString displayText(QString text) {
    // Pairs go first: replacing single carriage returns before them would turn each pair into two
    // line breaks.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

}  // namespace

TAideEscForm::TAideEscForm(const MessageRequest& request, std::function<void(int)> help, QWidget* parent)
    : QDialog(parent), help_(std::move(help)) {
    buildFrame(request.kind, request.buttons, request.helpContext);
    createButtons(request.buttons, request.defaultButton);

    const QString text = displayText(request.text);
    label_ = new QLabel(this);
    label_->setTextFormat(Qt::PlainText);  // a message is never interpreted as markup
    label_->setObjectName(QStringLiteral("message"));
    // The box is as wide as its longest line beside the icon, within its bounds: a short message
    // stays on one line, a longer one wraps at the largest width. The label measures its own lines
    // unwrapped, as its layout will set them.
    label_->setText(text);
    const int left = textLeft();
    // The wider of text and button row decides, cut to kMaxWidth and then raised to at least
    // kMinWidth.
    const int clientWidth = std::max(
        kMinWidth, std::min(kMaxWidth, std::max(left + label_->sizeHint().width() + kMargin, buttonRowWidth())));
    const int width = clientWidth - left - kMargin;
    // Wrapping is turned on only after the natural width was measured, because a wrapping label
    // hints at a narrower size. The height is then taken from the wrapped lines.
    label_->setWordWrap(true);
    label_->setGeometry(left, kMargin, width, label_->heightForWidth(width));
    label_->setMinimumWidth(width);

    const int firstBottom = placeButtons(clientWidth, label_->geometry().bottom() + 1);
    setFixedSize(clientWidth, firstBottom + 16);
}

TAideEscForm::TAideEscForm(const ListRequest& request, std::function<void(int)> help, QWidget* parent)
    : QDialog(parent), help_(std::move(help)) {
    buildFrame(request.kind, request.buttons, request.helpContext);
    // A list request names no default button, so the first one takes the focus.
    createButtons(request.buttons, std::nullopt);

    const int clientWidth = std::min(kMaxWidth, std::max(kMaxWidth, buttonRowWidth()));
    const int left = textLeft();
    const int width = clientWidth - left - kMargin;
    memo_ = new QPlainTextEdit(this);
    memo_->setObjectName(QStringLiteral("lines"));
    memo_->setReadOnly(true);
    memo_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    memo_->setPlainText(request.lines.join(QLatin1Char('\n')));
    memo_->setEnabled(false);
    memo_->setGeometry(left, kMargin, width, 89);
    memo_->setMinimumWidth(width);

    // bottom() is the last row inside the rectangle, so one more gives the first free row below
    // the memo.
    const int firstBottom = placeButtons(clientWidth, memo_->geometry().bottom() + 1);
    int height = firstBottom + 16;
    if (!request.checkCaption.isEmpty()) {
        check_ = new QCheckBox(request.checkCaption, this);
        // The check box goes below the button row, whose y is known only after placeButtons;
        // without buttons it starts where the row would have ended.
        const int top = ordered_.empty() ? firstBottom : ordered_.back()->y() + 30;
        check_->setGeometry(kMargin, top, kMaxWidth, check_->sizeHint().height());
        height += check_->height();
    }
    setFixedSize(clientWidth, height);
}

void TAideEscForm::buildFrame(TMsgDlgType kind, TMsgDlgButtons buttons, int helpContext) {
    setWindowTitle(DialogTitle(kind));
    setModal(true);
    // Kept above every other window while shown.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    cancelResult_ = qor::CancelResult(buttons);
    helpContext_ = helpContext;
    // A custom box keeps icon_ null, and textLeft and placeButtons test that to lay it out without
    // the icon's space.
    if (kind != mtCustom) {
        icon_ = new QLabel(this);
        icon_->setObjectName(QStringLiteral("icon"));
        icon_->setPixmap(style()->standardIcon(iconOf(kind)).pixmap(kIconSize, kIconSize));
        icon_->setGeometry(kMargin, kMargin, kIconSize, kIconSize);
    }
}

void TAideEscForm::createButtons(TMsgDlgButtons buttons, std::optional<TMsgDlgBtn> defaultButton) {
    for (TMsgDlgBtn b : buttons.InOrder()) {
        const ButtonInfo& info = ButtonInfoOf(b);
        auto* button = new QPushButton(QString::fromUtf8(info.caption), this);
        button->setObjectName(QStringLiteral("button%1").arg(static_cast<int>(b)));
        // Push buttons in a QDialog are auto-default, which makes Enter follow the focus from
        // button to button. With that off, Enter stays with the default set at the end.
        button->setAutoDefault(false);
        const int result = info.modalResult;
        // Help calls the handler and leaves the box open; the other buttons close it with their
        // result, copied into the lambda.
        if (b == mbHelp)
            connect(button, &QPushButton::clicked, this, [this] {
                if (help_) help_(helpContext_);
            });
        else
            connect(button, &QPushButton::clicked, this, [this, result] { done(result); });
        buttons_[b] = button;
        ordered_.push_back(button);
    }
    if (ordered_.empty()) return;
    focus_ = ordered_.front();
    // A default that is not among the box's buttons is ignored and the first button keeps the
    // focus.
    if (defaultButton && buttons_.count(*defaultButton)) focus_ = buttons_.at(*defaultButton);
    // The focused button comes first in the tab order and answers Enter.
    QWidget* previous = focus_;
    // With buttons A, B, C and the focus on B, the chain becomes B, A, C.
    for (QPushButton* b : ordered_) {
        if (b == focus_) continue;
        setTabOrder(previous, b);
        previous = b;
    }
    focus_->setDefault(true);
}

// The icon covers columns 8 to 39, so text starting at 48 leaves a margin of 8 between them.
int TAideEscForm::textLeft() const {
    return icon_ ? kIconSize + 16 : kMargin;
}

// The row goes 16 pixels below the lower of content and icon: a text ending at 28 beside an icon
// ending at 40 puts the buttons at 56. Returns the row's bottom edge, from which the constructors
// compute the height.
int TAideEscForm::placeButtons(int clientWidth, int contentBottom) {
    int top = contentBottom;
    if (icon_) top = std::max(top, icon_->geometry().bottom() + 1);
    top += 16;
    int left = (clientWidth - buttonRowWidth()) / 2 + 10;
    for (QPushButton* b : ordered_) {
        b->setGeometry(left, top, kButtonWidth, kButtonHeight);
        left += kButtonStep;
    }
    return top + kButtonHeight;
}

// Null when the box was built without that button.
QPushButton* TAideEscForm::Button(TMsgDlgBtn button) const {
    const auto it = buttons_.find(button);
    return it == buttons_.end() ? nullptr : it->second;
}

void TAideEscForm::reject() {
    // Escape (and the close button) give the cancel answer; without one the box stays open.
    if (cancelResult_ != mrNone) done(cancelResult_);
}

void TAideEscForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The size was fixed in the constructor, so the centre computed here is final; the available
    // geometry leaves out the task bar.
    if (const QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
    if (focus_) focus_->setFocus(Qt::OtherFocusReason);
}

int MessageDialogWindow::Execute(const MessageRequest& request) {
    TAideEscForm box(request, help_, QApplication::activeWindow());
    return box.exec();
}

ListAnswer MessageDialogWindow::ExecuteList(const ListRequest& request) {
    TAideEscForm box(request, help_, QApplication::activeWindow());
    const int result = box.exec();
    // The box must still exist here, as the check state is read from it; without a check caption
    // there is no check box and the answer is false.
    return {result, box.CheckBox() && box.CheckBox()->isChecked()};
}

}  // namespace qor
