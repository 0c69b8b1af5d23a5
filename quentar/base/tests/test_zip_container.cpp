/*
 * Checks TConteneurZip on archives it writes itself and on archives built directly with libzip,
 * where the test chooses the entry names and kinds. A container is opened on a path, given a
 * folder for its new entries, filled with Ajouter and saved with Enregistrer before its entries
 * are extracted. Refusals are checked twice: by the value returned, and by what is on disk
 * afterwards.
 */
#include "quentar/base/zip_container.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <zip.h>

#include "platform/file/whole_file.h"

using namespace qor::quentar;

namespace {

void Fichier(const QString& chemin, const QByteArray& octets) {
    QDir().mkpath(QFileInfo(chemin).path());
    qor::file::WriteWholeFile(chemin, {octets});
}

// A missing file and an empty one both read as empty, so the tests compare with a text that is
// not.
QByteArray Contenu(const QString& chemin) {
    QFile f(chemin);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// An archive made by another tool, with names and entry kinds the container must refuse.
void ArchiveHostile(const QString& chemin, const char* nom, bool lien) {
    int err = 0;
    // Truncating drops the archive that the previous case left at the same path.
    zip_t* z = zip_open(QFile::encodeName(chemin).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    ASSERT_NE(z, nullptr);
    static const char donnees[] = "/etc/passwd";
    // The final 0 leaves the buffer with the caller. libzip reads it as late as zip_close, so it
    // must live until then; the size leaves out the closing zero byte.
    zip_source_t* s = zip_source_buffer(z, donnees, sizeof donnees - 1, 0);
    const zip_int64_t i = zip_file_add(z, nom, s, ZIP_FL_ENC_UTF_8);
    ASSERT_GE(i, 0);
    // For Unix entries the file mode sits in the upper 16 bits of the attributes. S_IFLNK there
    // makes the entry a link, and its data, /etc/passwd, the link's target.
    if (lien) zip_file_set_external_attributes(z, zip_uint64_t(i), 0, ZIP_OPSYS_UNIX, zip_uint32_t(S_IFLNK | 0777) << 16);
    // On failure an ASSERT macro leaves this helper only; the test that called it goes on.
    ASSERT_EQ(zip_close(z), 0);
}

}  // namespace

TEST(QuentarZip, StoresUnderAFolderThenReplaces) {
    QTemporaryDir tmp;
    const QString zip = tmp.path() + "/Ledrin.zip";
    {
        TConteneurZip c(tmp.path());
        // Opening a path where no file stands yet succeeds.
        ASSERT_TRUE(c.Ouvrir(zip));
        c.Fermer();
        EXPECT_FALSE(QFileInfo::exists(zip));  // nothing added, no file left
    }
    Fichier(tmp.path() + "/Prog/Lisezmoi.txt", "premier");
    QString travail;
    {
        TConteneurZip c(tmp.path());
        ASSERT_TRUE(c.Ouvrir(zip));
        c.DefinirDossier("Docs");
        EXPECT_EQ(c.Dossier(), "Docs/");
        ASSERT_TRUE(c.Ajouter(tmp.path() + "/Prog/Lisezmoi.txt")) << c.Erreur().toStdString();
        // Saved here so that "premier" is in the archive before the file on disk changes; the
        // second Ajouter then has an entry to replace.
        ASSERT_TRUE(c.Enregistrer()) << c.Erreur().toStdString();
        Fichier(tmp.path() + "/Prog/Lisezmoi.txt", "second");
        ASSERT_TRUE(c.Ajouter(tmp.path() + "/Prog/Lisezmoi.txt"));
        ASSERT_TRUE(c.Enregistrer());
        EXPECT_EQ(c.Noms(), QStringList({"Docs/Lisezmoi.txt"}));
        const QString extrait = c.Extraire("Docs/Lisezmoi.txt");
        ASSERT_FALSE(extrait.isEmpty()) << c.Erreur().toStdString();
        EXPECT_EQ(Contenu(extrait), "second");
        EXPECT_TRUE(c.Extraire("Absent.txt").isEmpty());
        EXPECT_EQ(c.Erreur(), "Fichier non trouvé dans l'archive");
        // The folder is taken off the names: Docs/Lisezmoi.txt lands as Cible/Lisezmoi.txt.
        ASSERT_TRUE(c.ExtraireTout(tmp.path() + "/Cible", "Docs"));
        EXPECT_EQ(Contenu(tmp.path() + "/Cible/Lisezmoi.txt"), "second");
        travail = c.DossierTravail();
        EXPECT_TRUE(QFileInfo::exists(travail));
    }
    EXPECT_FALSE(QFileInfo::exists(travail));  // the work folder goes with the container
    // Where the machine has unzip, another tool confirms that the replaced entry is not listed
    // beside the new one.
    const QString unzip = QStandardPaths::findExecutable("unzip");
    if (!unzip.isEmpty()) {
        QProcess p;
        p.start(unzip, {"-l", zip});
        ASSERT_TRUE(p.waitForFinished());
        const QString liste = QString::fromUtf8(p.readAllStandardOutput());
        EXPECT_TRUE(liste.contains("Docs/Lisezmoi.txt"));
        EXPECT_TRUE(liste.contains("1 file")) << liste.toStdString();
    }
}

TEST(QuentarZip, RefusesNamesAndLinksThatLeaveTheTarget) {
    QTemporaryDir tmp;
    struct Cas {
        const char* nom;
        bool lien;
    };
    const Cas cas[] = {{"Docs/../../x", false}, {"/Docs/x", false}, {"Docs/x", true}, {"Docs\\..\\x", false}};
    for (const Cas& c : cas) {
        const QString zip = tmp.path() + "/hostile.zip";
        ArchiveHostile(zip, c.nom, c.lien);
        // The target is removed before each round, so a file found there can only come from this
        // archive.
        QDir(tmp.path() + "/Cible").removeRecursively();
        TConteneurZip z(tmp.path());
        // The archive itself opens; the refusal comes at extraction, both for the entry by name
        // and for the whole folder.
        ASSERT_TRUE(z.Ouvrir(zip));
        EXPECT_TRUE(z.Extraire(c.nom).isEmpty()) << c.nom;
        EXPECT_FALSE(z.ExtraireTout(tmp.path() + "/Cible", "Docs")) << c.nom;
        EXPECT_FALSE(QFileInfo::exists(tmp.path() + "/x"));
        EXPECT_TRUE(QDir(tmp.path() + "/Cible").isEmpty()) << c.nom;
        z.Fermer();
    }
    // A link standing in the target is never written through.
    const QString zip = tmp.path() + "/sain.zip";
    Fichier(tmp.path() + "/src/a.txt", "donnees");
    {
        TConteneurZip z(tmp.path());
        ASSERT_TRUE(z.Ouvrir(zip));
        z.DefinirDossier("Docs");
        ASSERT_TRUE(z.Ajouter(tmp.path() + "/src/a.txt"));
        ASSERT_TRUE(z.Enregistrer());
    }
    Fichier(tmp.path() + "/garde.txt", "garde");
    QDir().mkpath(tmp.path() + "/Cible2");
    // The link bears the name of the entry to extract, so writing through it would change
    // garde.txt.
    ASSERT_TRUE(QFile::link(tmp.path() + "/garde.txt", tmp.path() + "/Cible2/a.txt"));
    TConteneurZip z(tmp.path());
    ASSERT_TRUE(z.Ouvrir(zip));
    EXPECT_FALSE(z.ExtraireTout(tmp.path() + "/Cible2", "Docs"));
    EXPECT_EQ(Contenu(tmp.path() + "/garde.txt"), "garde");
}

TEST(QuentarZip, AnInvalidFileIsRefused) {
    QTemporaryDir tmp;
    Fichier(tmp.path() + "/pas_un.zip", "ceci n'est pas une archive");
    TConteneurZip z(tmp.path());
    // A file that exists but is no archive fails at opening, unlike a path without a file.
    EXPECT_FALSE(z.Ouvrir(tmp.path() + "/pas_un.zip"));
    EXPECT_EQ(z.Erreur(), "Fichier ZIP non valide");
}
