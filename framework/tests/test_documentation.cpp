// The documentation helpers: the folder beside the programs, the PDF association read from a
// desktop's XDG files laid out in a temporary folder, and the opening of documents (the viewer is
// replaced by a recorder, so no program is launched).
#include <gtest/gtest.h>

#include "db/testing/printers.h"

#include <QDir>
#include <QFile>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <vector>

#include "framework/documentation.h"
#include "framework/message_dialog.h"

using namespace qor;


namespace {

// Temporary folders hold the programs, desktop files and PDFs that the cases need, and write()
// creates them, missing parent folders included. The reader cases describe a desktop in a
// DesktopAssociations and hand it to LecteurPdfPresent. The opening cases call OuvrirDocument with
// a recorder and a scripted dialog installed by the fixture, then look at both. An open failure in
// write() is a fatal assertion, but it leaves only write() itself and the calling test goes on.
void write(const QString& path, const QByteArray& text) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

}  // namespace

TEST(DocumentationFolder, SitsUnderTheRootOfTheProgramsVolume) {
    QTemporaryDir dir;
    const QString program = dir.filePath("bin/ledrin");
    // The program has to exist on disk: a path that cannot be resolved gets "/" instead of the
    // root of its volume.
    write(program, "");
    QString root = QStorageInfo(dir.path()).rootPath();
    // The root "/" already ends with a slash, while a mount point such as "/tmp" does not; without
    // this test the expected path would start with "//" or miss a separator.
    if (!root.endsWith('/')) root += '/';
    EXPECT_EQ(DossierAideDe(program), root + "zavora/zedeve/qor2018/aide/");
    EXPECT_EQ(DossierAideDe(program, DocumentationTree::BackupProgram), root + "zavora/zedeve/mirelo/aide/");
}

TEST(DocumentationFolder, AProgramPathThatCannotBeResolvedFallsBackToTheFileSystemRoot) {
    EXPECT_EQ(DossierAideDe("/no/such/folder/pilvo"), "/zavora/zedeve/qor2018/aide/");
}

class PdfReader : public ::testing::Test {
  protected:
    QTemporaryDir dir;
    // Both lists run from the user's folder to the system's, the XDG order of precedence.
    DesktopAssociations where;

    void SetUp() override {
        where.configDirs = {dir.filePath("home-config"), dir.filePath("etc-xdg")};
        where.applicationDirs = {dir.filePath("home-apps"), dir.filePath("usr-apps")};
    }
    // exec is copied as it stands, so a blank command gives an Exec key that is present but has no
    // program.
    void entry(const QString& folder, const QString& name, const QByteArray& exec) {
        write(dir.filePath(folder + "/" + name),
              "[Desktop Entry]\nType=Application\nName=Lecteur\nExec=" + exec + "\n");
    }
};

TEST_F(PdfReader, NoAssociationAtAll) {
    EXPECT_FALSE(LecteurPdfPresent(where));
}

TEST_F(PdfReader, TheDefaultProgramWithAnOpenCommand) {
    entry("usr-apps", "evince.desktop", "evince %U");
    write(dir.filePath("home-config/mimeapps.list"),
          "[Default Applications]\napplication/pdf=evince.desktop;\n");
    EXPECT_TRUE(LecteurPdfPresent(where));
}

TEST_F(PdfReader, ADefaultProgramWithABlankOpenCommandIsNoReader) {
    entry("usr-apps", "vide.desktop", "   ");
    entry("usr-apps", "evince.desktop", "evince %U");
    // The first installed default decides: vide.desktop exists, so its blank command gives the
    // answer and evince.desktop, second in the list, is not tried.
    write(dir.filePath("etc-xdg/mimeapps.list"),
          "[Default Applications]\napplication/pdf=vide.desktop;evince.desktop\n");
    EXPECT_FALSE(LecteurPdfPresent(where));
}

TEST_F(PdfReader, AnAssociationToAProgramThatIsNotInstalledIsSkipped) {
    write(dir.filePath("home-config/mimeapps.list"),
          "[Default Applications]\napplication/pdf=absent.desktop\n");
    EXPECT_FALSE(LecteurPdfPresent(where));
    // The absent association stays in place. The answer changes because the cache in usr-apps
    // names okular.desktop, whose entry lies in the other application folder.
    entry("home-apps", "okular.desktop", "okular %U");
    write(dir.filePath("usr-apps/mimeinfo.cache"), "[MIME Cache]\napplication/pdf=okular.desktop;\n");
    EXPECT_TRUE(LecteurPdfPresent(where));
}

TEST_F(PdfReader, AnAssociationTheUserRemovedDoesNotCount) {
    entry("usr-apps", "evince.desktop", "evince %U");
    write(dir.filePath("usr-apps/mimeinfo.cache"), "[MIME Cache]\napplication/pdf=evince.desktop;\n");
    // The system cache still links evince to PDF and the program is installed; the removal in the
    // user's configuration wins over both.
    write(dir.filePath("home-config/mimeapps.list"),
          "[Removed Associations]\napplication/pdf=evince.desktop;\n");
    EXPECT_FALSE(LecteurPdfPresent(where));
}

TEST_F(PdfReader, OtherTypesDoNotCount) {
    entry("usr-apps", "gimp.desktop", "gimp %U");
    write(dir.filePath("home-config/mimeapps.list"), "[Default Applications]\nimage/png=gimp.desktop\n");
    EXPECT_FALSE(LecteurPdfPresent(where));
}

class OpeningDocuments : public ::testing::Test {
  protected:
    QTemporaryDir dir;
    // Declared before the opener, whose function uses this list and the flag below, so both
    // outlive it when the fixture is destroyed.
    std::vector<QUrl> opened;
    bool viewerAccepts = true;
    // The flag is read at the time of the call, so a test can change the viewer's answer halfway.
    ScopedDocumentOpener opener{[this](const QUrl& url) {
        opened.push_back(url);
        return viewerAccepts;
    }};
    ScriptedMessageDialog box;
    ScopedMessageDialog installed{box};
};

TEST_F(OpeningDocuments, AnExistingDocumentGoesToTheViewer) {
    // The spaces and the '#' matter: in a URL parsed from plain text the '#' would start a
    // fragment and cut the file name.
    const QString path = dir.filePath("manuel utilisateur #1.pdf");
    write(path, "%PDF-1.4\n");
    EXPECT_TRUE(OuvrirDocument(path));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(path));
    EXPECT_EQ(opened[0].toLocalFile(), path);
    EXPECT_TRUE(box.Messages().empty());
}

TEST_F(OpeningDocuments, AMissingDocumentOrARefusingViewerReportsNothing) {
    EXPECT_FALSE(OuvrirDocument(dir.filePath("ledrin.pdf")));
    EXPECT_FALSE(OuvrirDocument(dir.path()));  // a folder is no document
    EXPECT_TRUE(opened.empty());

    const QString path = dir.filePath("ledrin.pdf");
    write(path, "%PDF-1.4\n");
    viewerAccepts = false;
    EXPECT_FALSE(OuvrirDocument(path));
    // The single record comes from the refused call; the missing file and the folder never reached
    // the viewer.
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_TRUE(box.Messages().empty());
}
