#pragma once
// Lets the user choose a folder (the transfer folder of the reception and transfer wizards) in Qt's
// folder chooser, with an instruction text above it, the current path in a status area under it, a
// position of its own, and optionally a copy of one of the window's buttons placed inside it.
//
// While the dialog is open (from OnShow on), Directory reads the current selection and writing it
// selects another folder; Window() gives the dialog, so that a program or a test can accept or reject it.
#include <QAbstractButton>
#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <initializer_list>

class QBoxLayout;
class QFileDialog;
class QLabel;

namespace qor {

enum TFolderDialogOption {
    bfFileSysDirsOnly,
    bfDontGoBelowDomain,
    bfStatusText,
    bfFileSysAncestors,
    bfBrowseForComputer,
    bfBrowseForPrinter,
    bfBrowseIncludeFiles,
    bfShowPathInStatusArea,
    bfSyncCustomButton,
    bfAlignCustomButton,
    bfScreenCenter,
    bfParentCenter,
    bfResizeCustomButton,
};

class TFolderDialogOptions {
  public:
    constexpr TFolderDialogOptions() = default;
    constexpr TFolderDialogOptions(std::initializer_list<TFolderDialogOption> options) {
        for (TFolderDialogOption o : options) bits_ |= bit(o);
    }
    constexpr bool Contains(TFolderDialogOption o) const { return (bits_ & bit(o)) != 0; }
    constexpr TFolderDialogOptions& operator<<(TFolderDialogOption o) {
        bits_ |= bit(o);
        return *this;
    }
    constexpr TFolderDialogOptions& operator>>(TFolderDialogOption o) {
        bits_ &= ~bit(o);
        return *this;
    }
    constexpr bool operator==(const TFolderDialogOptions&) const = default;

  private:
    static constexpr std::uint32_t bit(TFolderDialogOption o) { return 1u << static_cast<int>(o); }
    std::uint32_t bits_ = 0;
};

// Top of the folder tree.
enum TShellFolder {
    sfoDesktopExpanded,
    sfoDesktop,
    sfoPrograms,
    sfoControlPanel,
    sfoPrinters,
    sfoPersonal,
    sfoFavorites,
    sfoStartup,
    sfoRecent,
    sfoSendto,
    sfoRecycleBin,
    sfoStartMenu,
    sfoDesktopDirectory,
    sfoMyComputer,
    sfoNetwork,
    sfoNetworkNeighborhood,
    sfoFonts,
    sfoTemplates,
    sfoCommonStartMenu,
    sfoCommonPrograms,
    sfoCommonStartup,
    sfoCommonDesktopDirectory,
    sfoAppData,
    sfoPrintHood,
};

class TFolderDialog : public QObject {
    Q_OBJECT
  public:
    static inline const QString kDefaultTitle = QStringLiteral("Parcourir à la recherche d'un dossier");

    // `owner`: the window (or a widget of it) the dialog belongs to; without one, the active window.
    explicit TFolderDialog(QObject* owner = nullptr);
    // Closes an open dialog first.
    ~TFolderDialog() override;

    // Shows the dialog modally; true when the user chose a folder, then in Directory. Cancelling
    // empties Directory.
    bool Execute();
    // The open dialog, or nullptr.
    QDialog* Window() const { return window_; }

    QString Title() const;
    void SetTitle(const QString& title);
    // Folder selected first; after Execute, the chosen folder; while open, the current selection.
    QString Directory() const;
    void SetDirectory(const QString& directory);
    // Instruction shown above the folders.
    QString Text() const { return text_; }
    void SetText(const QString& text) { text_ = text; }
    TFolderDialogOptions Options() const { return options_; }
    // Normalised: of the two centring options the one added last wins; browsing for computers or
    // printers drops the options that cannot go with it; the path in the status area needs the status text.
    void SetOptions(const TFolderDialogOptions& options);
    TShellFolder RootFolder() const { return rootFolder_; }
    void SetRootFolder(TShellFolder folder);
    // The folder the tree starts at; empty when the root is none or has no place in the file system.
    QString RootPath() const { return rootPath_; }
    // Position relative to the owner window's client area, used without a centring option.
    int Top() const { return top_; }
    void SetTop(int top);
    int Left() const { return left_; }
    void SetLeft(int left);
    bool Ctl3D() const { return ctl3D_; }
    void SetCtl3D(bool on) { ctl3D_ = on; }
    // A button of the window copied into the dialog; while open, the copy.
    QAbstractButton* CustomButton() const;
    void SetCustomButton(QAbstractButton* button) { customButton_ = button; }

  signals:
    void OnShow();
    void OnClose();
    // The user selected a folder of the file system.
    void OnChange();

  private:
    QString title_ = kDefaultTitle;
    QString directory_;
    QString text_;
    TFolderDialogOptions options_{bfFileSysDirsOnly,  bfStatusText,        bfShowPathInStatusArea,
                                  bfSyncCustomButton, bfAlignCustomButton, bfParentCenter};
    TShellFolder rootFolder_ = sfoDesktopExpanded;
    QString rootPath_;
    int top_ = 0;
    int left_ = 0;
    bool ctl3D_ = true;
    QPointer<QAbstractButton> customButton_;
    QString lastChosen_;

    // While open.
    QPointer<QDialog> window_;
    QFileDialog* chooser_ = nullptr;
    QLabel* status_ = nullptr;
    QAbstractButton* copy_ = nullptr;
    QString current_;

    QWidget* ownerWindow() const;
    QDialog* buildWindow(QWidget* owner);
    void copyCustomButton(QDialog& window, QBoxLayout& row);
    void position(QWidget* owner);
    void selectInitialFolder();
    void selectionChanged(const QString& path);
    void showStatus(const QString& path);
};

}  // namespace qor
