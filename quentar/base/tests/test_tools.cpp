/*
 * Checks the installer's free helper functions, for the most part with tables of inputs and
 * expected results run in one loop. The tests that create or delete files work in a QTemporaryDir,
 * so the links and their targets stay in a place of their own. The registry is played by a small
 * function, which keeps the results independent of a real store.
 */
#include "quentar/base/tools.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>

using namespace qor::quentar;

TEST(QuentarTools, TextsAndSizes) {
    struct Cas {
        QString obtenu, attendu;
    };
    // The sizes stand on both sides of the limits: 10 Ko is the first value without a decimal, and
    // 2^60 bytes lie past the largest unit and give an empty text. Replacing "a" by "aa" in "aaa"
    // gives six letters, since text put in is not searched again.
    const Cas cas[] = {
        {MajSansAccent("Unités"), "UNITES"},
        {MajSansAccent("é"), "E"},
        {MajSansAccent("àâäçèéêëîïôöùûü"), "AAACEEEEIIOOUUU"},
        {MajSansAccent("€ ß"), "€ ß"},  // characters not listed keep their form
        {Pluriel(0, "fichier@"), "0 fichier"},
        {Pluriel(1, "fichier@"), "1 fichier"},
        {Pluriel(3, "fichier@"), "3 fichiers"},
        {TailleEnClair(0), "0.0 Ko"},
        {TailleEnClair(5120), "5.0 Ko"},
        {TailleEnClair(10 * 1024), "10 Ko"},
        {TailleEnClair(1048576000), "0.98 Go"},
        {TailleEnClair(qint64(1) << 30), "1.00 Go"},
        {TailleEnClair(qint64(1) << 60), ""},
        {AjouterSeparateur("C:"), "C:"},
        {AjouterSeparateur("C:\\A"), "C:\\A\\"},
        {AjouterSeparateur(""), ""},
        {Remplacer("{rep}\\Bin {REP}", "{Rep}", "x", false), "x\\Bin x"},
        {Remplacer("aaa", "a", "aa", true), "aaaaaa"},
    };
    for (const Cas& c : cas) EXPECT_EQ(c.obtenu, c.attendu);
    // Extraire shortens its argument: the first part is returned and t keeps the rest, without the
    // separator.
    QString t = "HKLM\\Software\\X";
    EXPECT_EQ(Extraire(t, '\\'), "HKLM");
    EXPECT_EQ(t, "Software\\X");
    EXPECT_TRUE(EstVide("   "));
    // Only the space counts as empty; a tab is content.
    EXPECT_FALSE(EstVide("\t"));
}

TEST(QuentarTools, RegistryExpressions) {
    // Two values are known here. Ref holds an expression itself, so it takes two rounds to reach
    // C:\Prog\Bin.
    const LecteurRegistre reg = [](const QString& r, const QString& k, const QString& v, QString& out) {
        if (r == "HKLM" && k == "Software\\X" && v == "Dir") {
            out = "C:\\Prog\\";
            return true;
        }
        if (r == "HKLM" && k == "Software\\X" && v == "Ref") {
            out = "{reg:HKLM\\Software\\X,Dir}Bin";
            return true;
        }
        return false;
    };
    struct Cas {
        QString texte, attendu;
    };
    // An expression that cannot be read stays as text, while those expanded before it keep their
    // value, as in the fourth case. Spaces around the root, the key and the value name are
    // trimmed.
    const Cas cas[] = {
        {"{reg:HKLM\\Software\\X,Dir}\\a.exe", "C:\\Prog\\a.exe"},  // one of the two "\" dropped
        {"{reg: HKLM\\Software\\X , Dir }a", "C:\\Prog\\a"},
        {"{reg:HKLM\\Software\\Y,Dir}\\a.exe", "{reg:HKLM\\Software\\Y,Dir}\\a.exe"},  // missing key: kept as text
        {"{reg:HKLM\\Software\\X,Dir}{reg:HKLM\\Software\\Y,V}", "C:\\Prog\\{reg:HKLM\\Software\\Y,V}"},
        {"{reg:HKXX\\Software\\X,Dir}", "{reg:HKXX\\Software\\X,Dir}"},
        {"}{reg:HKLM\\Software\\X,Dir}", "}{reg:HKLM\\Software\\X,Dir}"},  // first "}" before "{reg:"
        {"{reg:HKLM\\Software\\X,Ref}", "C:\\Prog\\Bin"},
    };
    for (const Cas& c : cas) EXPECT_EQ(DevelopperRegistre(c.texte, reg), c.attendu) << c.texte.toStdString();
    // The variable is set for the whole test process, hence a name of its own. The one that is not
    // set expands to nothing.
    qputenv("QUENTAR_ESSAI", "valeur");
    EXPECT_EQ(DevelopperEnvironnement("a{%QUENTAR_ESSAI%}b{%QUENTAR_ABSENT%}c"), "avaleurbc");
}

TEST(QuentarTools, RelativePathsNeverLeaveTheirRoot) {
    struct Cas {
        QString chemin;
        bool accepte;
        QString resultat;
    };
    // Accepted paths come out with "/" between their parts. "C:x" has no separator but is refused
    // for its colon, and "./x" for its dot part.
    const Cas cas[] = {
        {"Apps\\Ledrin.inf", true, "Apps/Ledrin.inf"},
        {"a/b/c", true, "a/b/c"},
        {"..\\x", false, {}},
        {"a\\..\\..\\x", false, {}},
        {"/etc/passwd", false, {}},
        {"\\x", false, {}},
        {"C:\\x", false, {}},
        {"C:x", false, {}},
        {"", false, {}},
        {"./x", false, {}},
    };
    for (const Cas& c : cas) {
        QString r;
        EXPECT_EQ(CheminRelatifSur(c.chemin, r), c.accepte) << c.chemin.toStdString();
        // r is written only on success, so there is a result to compare for accepted paths alone.
        if (c.accepte) {
            EXPECT_EQ(r, c.resultat);
        }
    }
}

TEST(QuentarTools, FolderDeletionNeverFollowsALink) {
    QTemporaryDir tmp;
    const QString dehors = tmp.path() + "/dehors";
    QDir().mkpath(dehors);
    QFile f(dehors + "/garde.txt");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    const QString arbre = tmp.path() + "/arbre/sous";
    QDir().mkpath(arbre);
    // Two links lead out of the tree, one to a folder and one to a file; both must be removed
    // without touching what they point to.
    ASSERT_TRUE(QFile::link(dehors, arbre + "/lien"));
    ASSERT_TRUE(QFile::link(dehors + "/garde.txt", arbre + "/lienFichier"));
    EXPECT_TRUE(SupprimerDossier(tmp.path() + "/arbre"));
    EXPECT_FALSE(QFileInfo::exists(tmp.path() + "/arbre"));
    EXPECT_TRUE(QFileInfo::exists(dehors + "/garde.txt"));
    // A link given as the folder itself: the link goes, its target stays.
    ASSERT_TRUE(QFile::link(dehors, tmp.path() + "/lienRacine"));
    SupprimerDossier(tmp.path() + "/lienRacine");
    EXPECT_TRUE(QFileInfo::exists(dehors + "/garde.txt"));
}

TEST(QuentarTools, TemporaryFoldersArePrivate) {
    QTemporaryDir tmp;
    const QString d = CreerDossierTemporaire(tmp.path(), "ZIP");
    ASSERT_FALSE(d.isEmpty());
    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(d).constData(), &st), 0);
    // The mask 0777 drops the file type and keeps the permissions: the owner has full access, the
    // others none.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // The same parent and prefix used twice must give two different folders.
    EXPECT_NE(CreerDossierTemporaire(tmp.path(), "ZIP"), d);
}

TEST(QuentarTools, ProgramsRunWithAnArgumentListAndNoShell) {
    QTemporaryDir tmp;
    struct Cas {
        QString programme;
        QStringList arguments;
        int code;
    };
    // In this table -1 marks a program that was not started; the other numbers are exit codes.
    const Cas cas[] = {
        {"/bin/sh", {"-c", "exit 3"}, 3},
        // Each argument arrives whole: spaces, ";" and "$" are not read by any shell on the way.
        {"/bin/sh", {"-c", "[ \"$1\" = 'a b;$HOME' ] && exit $#", "x", "a b;$HOME"}, 1},
        {"/nonexistent/programme", {}, -1},
        {"sh", {"-c", "exit 0"}, -1},     // a bare name is never looked up in the PATH
        {tmp.path(), {}, -1},             // a folder
    };
    for (const Cas& c : cas) EXPECT_EQ(ExecuterEtAttendre(c.programme, c.arguments), c.code) << c.programme.toStdString();
    // A file that is not executable is not started.
    QFile f(tmp.path() + "/script");
    // QFile creates the script without an execute bit, so its valid content is not enough to start
    // it.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\nexit 0\n");
    f.close();
    EXPECT_EQ(ExecuterEtAttendre(tmp.path() + "/script", {}), -1);
}

TEST(QuentarTools, PasswordsInACommandAreMasked) {
    struct Cas {
        const char* ligne;
        const char* attendu;
    };
    // The option needs a space or the line start before it and a space after it, so "copie-pw" and
    // "-password" stay as they are, and "-P 4096" is another option. After CREERUTIL it is the
    // second word that is hidden.
    const Cas cas[] = {
        {"gsec -add u -pw s3cret -database x", "gsec -add u -pw ******** -database x"},
        {"RESTAUREDB A.GBK B.GDB -U LEDRIN -PA mdp -P 4096 -R", "RESTAUREDB A.GBK B.GDB -U LEDRIN -PA ******** -P 4096 -R"},
        {"setup -Pw \"deux mots\" /S", "setup -Pw ******** /S"},
        {"Echec : (CmdLine=CREERUTIL LEDRIN mdp /UNST) x", "Echec : (CmdLine=CREERUTIL LEDRIN ******** /UNST) x"},
        {"-pw a -pa b", "-pw ******** -pa ********"},
        {"copie-pw x et -password y", "copie-pw x et -password y"},  // neither is the option
        {"CREERUTIL LEDRIN", "CREERUTIL LEDRIN"},
    };
    for (const Cas& k : cas) EXPECT_EQ(MasquerMotDePasse(QString::fromUtf8(k.ligne)), QString::fromUtf8(k.attendu)) << k.ligne;
}
