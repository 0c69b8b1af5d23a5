#pragma once
// The programs' PDF documentation (online help and user manual): the folder the documents are
// installed in, whether the desktop has a program that opens PDF files, and the opening of a document
// with that program. The main window enables its "Documentation PDF" menu from LecteurPdfPresent and
// each document's action when the document is a file of DossierAide.
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

namespace qor {

// Which documentation tree a program reads: the suite's year tree, or the database backup program's
// own one.
enum class DocumentationTree { Suite, BackupProgram };

// The documentation folder for a program whose executable is `programFile`: the root of the volume
// holding it (its "drive": the mount point) followed by "zavora/zedeve/qor2018/aide/", or
// "zavora/zedeve/mirelo/aide/" for the backup program. Always ends with "/".
QString DossierAideDe(const QString& programFile, DocumentationTree tree = DocumentationTree::Suite);
// The running program's documentation folder.
QString DossierAide(DocumentationTree tree = DocumentationTree::Suite);

// Where the desktop keeps its file associations (the XDG layout): the folders that may hold a
// "mimeapps.list", most important first, and the "applications" folders holding the programs'
// ".desktop" entries (and their "mimeapps.list" and "mimeinfo.cache").
struct DesktopAssociations {
    QStringList configDirs;
    QStringList applicationDirs;
    // The current user's and the system's folders.
    static DesktopAssociations System();
};

// True when the desktop names a program for PDF files whose open command is not blank: the first
// associated program that is installed decides. False when no association or no entry can be read.
bool LecteurPdfPresent();
bool LecteurPdfPresent(const DesktopAssociations& where);

// Hands a document to the desktop's viewer. Returns whether the viewer accepted it.
using DocumentOpener = std::function<bool(const QUrl&)>;
// Installs `opener` for the process (empty restores the desktop's) and returns the previous one.
DocumentOpener SetDocumentOpener(DocumentOpener opener);

class ScopedDocumentOpener {
  public:
    explicit ScopedDocumentOpener(DocumentOpener opener) : previous_(SetDocumentOpener(std::move(opener))) {}
    ~ScopedDocumentOpener() { SetDocumentOpener(std::move(previous_)); }
    ScopedDocumentOpener(const ScopedDocumentOpener&) = delete;
    ScopedDocumentOpener& operator=(const ScopedDocumentOpener&) = delete;

  private:
    DocumentOpener previous_;
};

// Opens the file at `path` with the program the desktop associates with it. A missing file is not
// handed to the viewer. Nothing is shown to the user on failure; the result tells whether the viewer
// took the document.
bool OuvrirDocument(const QString& path);

}  // namespace qor
