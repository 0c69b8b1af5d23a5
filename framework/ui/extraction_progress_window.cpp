/*
 * Shows a small progress window while a long job keeps the GUI thread busy. OuvrirAvancement
 * builds the widget, lays it out through Arrange, centres and shows it; each Avancer moves the bar
 * and handles pending events itself, because the job does not return to the event loop meanwhile.
 * FermerAvancement destroys the window. ExtractionProgressWindow maps the writer's Open, Step and
 * Close onto these functions and owns one window at a time.
 */
#include "framework/ui/extraction_progress_window.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <cstdlib>

namespace qor {

namespace {

constexpr int kMargin = 8;
constexpr int kBarTop = 8;
constexpr int kBarHeight = 17;
constexpr int kLabelTop = 32;
constexpr int kLabelHeight = 15;
constexpr int kButtonTop = 64;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;
// What each hidden part takes off the window.
constexpr int kRowShift = 24;
constexpr int kCancelRow = 33;

// Qt stacks override cursors, so each set needs one restore; the destructor gives it on every way
// out, and a copy would restore twice.
class WaitCursor {
  public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace

TfrmProgress::TfrmProgress()
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint),
      bar_(new QProgressBar(this)),
      label_(new QLabel(this)),
      cancel_(new QPushButton(QStringLiteral("&Annuler"), this)) {
    bar_->setObjectName(QStringLiteral("pbBarre"));
    bar_->setTextVisible(false);
    label_->setObjectName(QStringLiteral("lblInfo"));
    cancel_->setObjectName(QStringLiteral("btn_Fermer"));
    cancel_->setToolTip(QStringLiteral("Annuler"));
    Arrange(true, true, true);
}

// Starts from the full layout and takes off what each hidden part used. With the bar alone the
// height is 115 - 24 - 33 = 58; without the bar the label moves up from 32 to 8, the bar's own
// place.
void TfrmProgress::Arrange(bool showLabel, bool showBar, bool showCancel) {
    const int inner = kWidth - 2 * kMargin;
    int height = kHeight;
    int labelTop = kLabelTop;
    int buttonTop = kButtonTop;
    if (!showBar) {
        labelTop -= kRowShift;
        buttonTop -= kRowShift;
        height -= kRowShift;
    }
    if (!showLabel) {
        height -= kRowShift;
        buttonTop -= showBar ? kRowShift - 2 : kRowShift;
    }
    if (!showCancel) height -= kCancelRow;

    bar_->setGeometry(kMargin, kBarTop, inner, kBarHeight);
    label_->setGeometry(kMargin, labelTop, inner, kLabelHeight);
    cancel_->setGeometry((kWidth - kButtonWidth) / 2, buttonTop, kButtonWidth, kButtonHeight);
    bar_->setVisible(showBar);
    label_->setVisible(showLabel);
    cancel_->setVisible(showCancel);
    setFixedSize(kWidth, height);
}

void TfrmProgress::Avancer(const QString& text) {
    // Steps beyond the maximum change only the text.
    if (bar_->value() < bar_->maximum()) bar_->setValue(bar_->value() + 1);
    label_->setText(text);
    // Handlers of waiting events run inside this call, so the code reporting progress can be
    // re-entered from here.
    QCoreApplication::processEvents();
}

std::unique_ptr<TfrmProgress> OuvrirAvancement(int maximum, bool showLabel, const QString& caption,
                                               bool showBar, bool showCancel, QWidget* owner) {
    WaitCursor busy;
    auto window = std::make_unique<TfrmProgress>();
    // A maximum of 0 gives Qt's busy bar, which the steps then leave alone.
    window->pbBarre()->setRange(0, std::abs(maximum));
    window->pbBarre()->setValue(0);
    window->setWindowTitle(caption);
    window->Arrange(showLabel, showBar, showCancel);

    if (!owner) owner = QApplication::activeWindow();
    QPoint centre;
    if (owner)
        centre = owner->frameGeometry().center();
    else if (const QScreen* screen = QGuiApplication::primaryScreen())
        centre = screen->availableGeometry().center();
    // Uses the size Arrange has just fixed, so it must come after it.
    window->move(centre - window->rect().center());
    window->show();
    return window;
}

void Avancer(TfrmProgress* window, const QString& text) {
    if (window) window->Avancer(text);
}

void FermerAvancement(std::unique_ptr<TfrmProgress>& window) {
    if (!window) return;
    window->close();
    window.reset();
    QCoreApplication::processEvents();
}

// A writer that failed has already closed the window through its guard; this only frees a window
// left open by a caller that never closed it.
ExtractionProgressWindow::~ExtractionProgressWindow() = default;

void ExtractionProgressWindow::Open(int maximum, const QString& caption) {
    // Opening twice without Close replaces the first window. A destroyed owner reads as null from
    // owner_, and the active window is then used for centring.
    FermerAvancement(window_);
    window_ = OuvrirAvancement(maximum, false, caption, true, false, owner_.data());
}

void ExtractionProgressWindow::Step(const QString& text) {
    Avancer(window_.get(), text);
}

void ExtractionProgressWindow::Close() {
    FermerAvancement(window_);
}

}  // namespace qor
