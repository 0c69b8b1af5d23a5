/*
 * Lets the user pick a folder in a QDialog that embeds Qt's own file dialog, with an optional
 * instruction, status line and copy of a caller's button. Execute builds the window, selects the
 * starting folder, places it, runs it modally, then reads the choice back and destroys it. A
 * non-null window_ means the dialog is open: accessors then answer from the live window, setters
 * act on it at once, and selectionChanged keeps current_ up to date. Options are applied through
 * SetOptions, which settles conflicts between them.
 */
#include "framework/ui/folder_dialog.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/file/start_folder.h"

namespace qor {

namespace {

// The folder each root stands for here; empty for the roots that have no place in the file system
// (printers, network, control panel...).
QString locationOf(TShellFolder folder) {
    switch (folder) {
        case sfoDesktop:
        case sfoDesktopDirectory:
        case sfoCommonDesktopDirectory:
            return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
        case sfoPersonal:
            return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        case sfoMyComputer:
            return QDir::rootPath();
        case sfoAppData:
            return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        case sfoFonts:
            return QStandardPaths::writableLocation(QStandardPaths::FontsLocation);
        case sfoPrograms:
        case sfoStartMenu:
        case sfoCommonPrograms:
        case sfoCommonStartMenu:
            return QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
        default:
            return {};
    }
}

// Compares cleaned absolute paths as text, without resolving symbolic links. The added slash keeps
// "/data/ab" from counting as inside "/data/a"; the root "/" already ends with one.
bool isInside(const QString& path, const QString& root) {
    const QString p = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const QString r = QDir::cleanPath(QFileInfo(root).absoluteFilePath());
    return p == r || p.startsWith(r.endsWith(QLatin1Char('/')) ? r : r + QLatin1Char('/'));
}

// Sizes of the standard browse dialog's buttons: 50 x 14 dialog units.
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;

}  // namespace

TFolderDialog::TFolderDialog(QObject* owner) : QObject(owner) {}

TFolderDialog::~TFolderDialog() {
    // Ends the event loop of a running Execute, which then finds this object gone and deletes the
    // dialog itself.
    if (window_) window_->reject();
}

QWidget* TFolderDialog::ownerWindow() const {
    if (auto* widget = qobject_cast<QWidget*>(parent())) return widget->window();
    return QApplication::activeWindow();
}

QString TFolderDialog::Title() const {
    return window_ ? window_->windowTitle().left(256) : title_;
}

void TFolderDialog::SetTitle(const QString& title) {
    title_ = title;
    if (window_) window_->setWindowTitle(title);
}

QString TFolderDialog::Directory() const {
    // While open, the current selection; afterwards the accepted folder, or an empty text after a
    // cancel.
    return window_ ? current_ : directory_;
}

void TFolderDialog::SetDirectory(const QString& directory) {
    // Stored even when no such folder exists; an open window, however, moves only to an existing
    // one.
    directory_ = directory;
    if (!window_) return;
    const QFileInfo info(directory);
    if (!info.isDir()) return;
    chooser_->setDirectory(info.absoluteFilePath());
    selectionChanged(info.absoluteFilePath());
}

void TFolderDialog::SetOptions(const TFolderDialogOptions& wanted) {
    const TFolderDialogOptions old = options_;
    TFolderDialogOptions options = wanted;
    const auto added = [&](TFolderDialogOption o) { return wanted.Contains(o) && !old.Contains(o); };
    // The two centrings exclude each other and the newly requested one wins: if parent centring
    // was already on, it is removed. If neither was on, screen centring is dropped.
    if (options.Contains(bfScreenCenter) && options.Contains(bfParentCenter))
        options >> (old.Contains(bfParentCenter) ? bfParentCenter : bfScreenCenter);
    // Of the two browse modes the computer one wins when both are added at once. It also sets the
    // network root, for which locationOf has no path, so rootPath_ becomes empty.
    if (added(bfBrowseForComputer)) {
        SetRootFolder(sfoNetwork);
        options >> bfFileSysDirsOnly >> bfFileSysAncestors >> bfBrowseForPrinter;
    } else if (added(bfBrowseForPrinter)) {
        options >> bfFileSysDirsOnly >> bfDontGoBelowDomain >> bfFileSysAncestors >> bfBrowseForComputer;
    }
    // Showing the path needs the status line, so adding the first brings in the second, and taking
    // the status line away also removes the path. An open window keeps the status line it was
    // built with, since buildWindow reads the option.
    if (added(bfShowPathInStatusArea)) options << bfStatusText;
    if (old.Contains(bfStatusText) && !wanted.Contains(bfStatusText)) options >> bfShowPathInStatusArea;
    options_ = options;
}

void TFolderDialog::SetRootFolder(TShellFolder folder) {
    rootFolder_ = folder;
    const QString location = locationOf(folder);
    // An empty rootPath_ means no root limits the starting folder.
    rootPath_ = !location.isEmpty() && QFileInfo(location).isDir() ? location : QString();
}

void TFolderDialog::SetTop(int top) {
    top_ = top;
    // Has a visible effect only where position falls through to left_ and top_, that is, when no
    // centring applies.
    if (window_) position(ownerWindow());
}

void TFolderDialog::SetLeft(int left) {
    left_ = left;
    if (window_) position(ownerWindow());
}

QAbstractButton* TFolderDialog::CustomButton() const {
    return window_ && copy_ ? copy_ : customButton_.data();
}

QDialog* TFolderDialog::buildWindow(QWidget* owner) {
    auto* window = new QDialog(owner);
    window->setWindowTitle(title_);
    auto* layout = new QVBoxLayout(window);
    auto* instruction = new QLabel(text_, window);
    instruction->setObjectName(QStringLiteral("instruction"));
    instruction->setWordWrap(true);
    instruction->setVisible(!text_.isEmpty());
    layout->addWidget(instruction);

    chooser_ = new QFileDialog(window);
    // As a plain child widget the file dialog can sit in this layout; changing the flags hides it,
    // hence the explicit show below.
    chooser_->setWindowFlags(Qt::Widget);
    // A native dialog would be a separate system window, impossible to embed and without the item
    // view Execute looks for.
    chooser_->setOption(QFileDialog::DontUseNativeDialog);
    chooser_->setFileMode(QFileDialog::Directory);
    chooser_->setOption(QFileDialog::ShowDirsOnly, !options_.Contains(bfBrowseIncludeFiles));
    chooser_->setSizeGripEnabled(false);
    chooser_->show();
    layout->addWidget(chooser_, 1);
    // The embedded dialog's own buttons end the outer one, and with it the exec in Execute.
    connect(chooser_, &QFileDialog::accepted, window, &QDialog::accept);
    connect(chooser_, &QFileDialog::rejected, window, &QDialog::reject);
    connect(chooser_, &QFileDialog::currentChanged, this, &TFolderDialog::selectionChanged);
    connect(chooser_, &QFileDialog::directoryEntered, this, &TFolderDialog::selectionChanged);

    status_ = nullptr;
    if (options_.Contains(bfStatusText)) {
        status_ = new QLabel(window);
        status_->setObjectName(QStringLiteral("status"));
        // Lets the label become narrower than its text, so a long path does not impose its width
        // on the window.
        status_->setMinimumWidth(1);
        layout->addWidget(status_);
    }
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    layout->addLayout(row);
    copy_ = nullptr;
    copyCustomButton(*window, *row);
    return window;
}

// Copies the caller's button instead of moving it into the window, so the original keeps its
// parent and place. Text, icon and state are taken once, at opening.
void TFolderDialog::copyCustomButton(QDialog& window, QBoxLayout& row) {
    QAbstractButton* source = customButton_;
    if (!source) return;
    QAbstractButton* copy = nullptr;
    if (qobject_cast<QCheckBox*>(source))
        copy = new QCheckBox(&window);
    else if (qobject_cast<QRadioButton*>(source))
        copy = new QRadioButton(&window);
    else if (qobject_cast<QPushButton*>(source))
        copy = new QPushButton(&window);
    if (!copy) return;  // a kind of button that cannot be copied is left out
    copy->setObjectName(QStringLiteral("customButton"));
    copy->setText(source->text());
    copy->setIcon(source->icon());
    copy->setToolTip(source->toolTip());
    copy->setCheckable(source->isCheckable());
    copy->setChecked(source->isChecked());
    copy->setEnabled(source->isEnabled());
    const bool pushButton = qobject_cast<QPushButton*>(source) != nullptr;
    if (options_.Contains(bfResizeCustomButton))
        copy->setFixedSize(kButtonWidth, kButtonHeight);
    else
        copy->setFixedSize(source->width(), pushButton ? kButtonHeight : source->height());
    // Without alignment the copy stays out of the layout, at the coordinates the original has in
    // its own parent.
    if (options_.Contains(bfAlignCustomButton))
        row.insertWidget(0, copy);
    else
        copy->move(source->pos());
    // A click on the copy is the window's button's click.
    QPointer<QAbstractButton> target = source;
    // Only the signal is relayed; the original's checked state is updated by Execute, and only on
    // acceptance. Using source as context drops the connection when it is destroyed.
    connect(copy, &QAbstractButton::clicked, source, [target, copy] {
        if (target) emit target->clicked(copy->isChecked());
    });
    copy_ = copy;
}

void TFolderDialog::position(QWidget* owner) {
    if (!window_) return;
    QDialog& window = *window_;
    // The size must be settled first, since both centrings compute from it.
    window.adjustSize();
    const QSize size = window.size();
    if (options_.Contains(bfParentCenter) && owner) {
        const QRect o = owner->frameGeometry();
        // Centred across the owner, a quarter of the way down: an owner at (100, 40) of 800 x 600
        // puts a dialog 400 wide at (300, 190).
        window.move(o.left() + (o.width() - size.width()) / 2, o.top() + o.height() / 4);
    } else if (options_.Contains(bfScreenCenter)) {
        const QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
        const QRect s = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
        // A third of the free height goes above: on a screen 1080 high starting at 0, a dialog of
        // 480 is placed at 200.
        window.move(s.left() + (s.width() - size.width()) / 2, s.top() + (s.height() - size.height()) / 3);
    } else {
        // left_ and top_ count from the owner's client area, or from the desktop when there is no
        // owner.
        window.move(owner ? owner->mapToGlobal(QPoint(left_, top_)) : QPoint(left_, top_));
    }
}

void TFolderDialog::selectInitialFolder() {
    QString dir = directory_;
    // "/data/." is taken as "/data".
    if (dir.endsWith(QLatin1String("/."))) dir.chop(2);
    const QFileInfo info(dir);
    current_.clear();
    // A relative folder would be the one the program was started from: not a place of the user's.
    if (!dir.isEmpty() && QDir::isAbsolutePath(dir) && info.isDir() && (rootPath_.isEmpty() || isInside(dir, rootPath_))) {
        chooser_->setDirectory(info.absoluteFilePath());
        current_ = info.absoluteFilePath();
    } else {
        // Reached also when the requested folder lies outside the root; the root then takes its
        // place.
        chooser_->setDirectory(rootPath_.isEmpty() ? file::DossierDepart() : rootPath_);
        current_.clear();  // opened on its root without a selection
    }
    // The copy follows the selection only when both options are set, and is never enabled while
    // the original is disabled.
    if (copy_ && options_.Contains(bfSyncCustomButton) && options_.Contains(bfFileSysDirsOnly))
        copy_->setEnabled(!current_.isEmpty() && customButton_ && customButton_->isEnabled());
    if (options_.Contains(bfShowPathInStatusArea)) showStatus(current_);
}

void TFolderDialog::selectionChanged(const QString& path) {
    // Signals sent while buildWindow is still running, or once Execute has cleared window_, are
    // ignored.
    if (!window_) return;
    current_ = path;
    if (copy_ && options_.Contains(bfSyncCustomButton) && options_.Contains(bfFileSysDirsOnly))
        copy_->setEnabled(!path.isEmpty() && customButton_ && customButton_->isEnabled());
    if (!path.isEmpty()) {
        if (options_.Contains(bfShowPathInStatusArea)) showStatus(path);
        emit OnChange();
    } else if (options_.Contains(bfFileSysDirsOnly) || options_.Contains(bfShowPathInStatusArea)) {
        showStatus(QString());
    }
}

void TFolderDialog::showStatus(const QString& path) {
    if (!status_) return;
    // The floor of 240 leaves room for a readable path while the label is still narrow; the
    // tooltip carries the path in full.
    const int width = std::max(status_->width(), 240);
    status_->setText(
        status_->fontMetrics().elidedText(QDir::toNativeSeparators(path), Qt::ElideMiddle, width));
    status_->setToolTip(path);
}

bool TFolderDialog::Execute() {
    QWidget* owner = ownerWindow();
    // exec runs a nested event loop in which this object or the dialog may be destroyed, so both
    // are watched through QPointer.
    const QPointer<TFolderDialog> self(this);
    const QPointer<QDialog> dialog = buildWindow(owner);
    window_ = dialog;
    selectInitialFolder();
    position(owner);
    // Runs once exec has started processing events, so OnShow handlers find the window open. With
    // this as context, the call is dropped if the object goes away first.
    QTimer::singleShot(0, this, [this] {
        if (!window_) return;
        if (auto* tree = chooser_->findChild<QAbstractItemView*>()) tree->setFocus();
        emit OnShow();
    });
    const bool accepted = dialog->exec() == QDialog::Accepted;
    if (!self) {  // the component went away while its dialog was open
        delete dialog.data();
        return false;
    }
    QString chosen;
    if (accepted) {
        chosen = chooser_->selectedFiles().value(0);
        // Falls back on the last folder reported by the chooser's signals.
        if (chosen.isEmpty()) chosen = current_;
        if (copy_ && customButton_ && customButton_->isCheckable())
            customButton_->setChecked(copy_->isChecked());
    }
    // Cleared before the delete, so that signals sent during destruction are ignored and the
    // accessors return to the stored values.
    window_ = nullptr;
    chooser_ = nullptr;
    status_ = nullptr;
    copy_ = nullptr;
    delete dialog.data();
    if (owner) owner->activateWindow();
    // A cancel empties the directory, while lastChosen_ keeps the previous accepted one.
    directory_ = accepted ? chosen : QString();
    if (accepted) {
        lastChosen_ = chosen;
        file::RetenirDossier(chosen);
    }
    // Emitted last, when Directory already gives the final result; only locals are read
    // afterwards.
    emit OnClose();
    return accepted && !chosen.isEmpty();
}

}  // namespace qor
