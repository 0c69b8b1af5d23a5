/*
 * Checks TFileINF on small files built in memory and on one read from disk. A section is chosen
 * first, then lines, items or values are read from the current one. Sections, keys and variables
 * are found without regard to case, and accents in section and variable names do not count either.
 * A load that fails returns false and leaves its reason in Erreur().
 */
#include "quentar/base/inf_file.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "platform/file/whole_file.h"
#include "platform/text/codepage.h"

using namespace qor::quentar;

namespace {

// The file as the installer's files are written: CP1252 bytes, CRLF line ends.
QByteArray Octets(const QStringList& lignes) {
    return qor::encodeCodePage(lignes.join("\r\n") + "\r\n", "CP1252");
}

}  // namespace

TEST(QuentarInf, SectionsKeysAndItems) {
    TFileINF inf;
    // Comment lines and lines of nothing but spaces are dropped, so they do not add to a section's
    // line count. Content under a repeated header joins the section already there.
    ASSERT_TRUE(inf.ChargerOctets(Octets({
        "; un commentaire",
        "[Groupes]",
        "Nom: Compta ; Ordre: 1",
        "",
        "   ",
        "[unités]",
        "Lettre: F ; CheminLocal: D:\\Partage",
        "PreNom: Jean ; Nom: Dupont",
        "[GROUPES]",
        "Nom: Paie ; Ordre: 2",
        "[Application]",
        "Version=1.2.0",
        " Decale=1",
        "Espace =1",
        "Vide=   ",
        "Desc=a;b ; c",
        "Version=9.9.9",
        "[Faux] ",
    }), "catalog.inf")) << inf.Erreur().toStdString();

    ASSERT_TRUE(inf.ChoisirSection("Groupes"));
    ASSERT_EQ(inf.NombreLignes(), 2);  // both headers, one section, in file order
    EXPECT_EQ(inf.LireItem(0, "Nom"), "Compta");
    EXPECT_EQ(inf.LireItem(1, "Nom"), "Paie");

    ASSERT_TRUE(inf.ChoisirSection("UNITES"));  // "[unités]" read under its normalised name
    EXPECT_EQ(inf.LireItem(0, "Lettre"), "F");
    EXPECT_EQ(inf.LireItem(0, "CheminLocal"), "D:\\Partage");  // last item, read to the end of the line
    EXPECT_EQ(inf.LireItem(1, "Nom"), "Jean");                // "Nom" found inside "PreNom"
    EXPECT_EQ(inf.LireItem(0, "Absent", "def"), "def");
    EXPECT_EQ(inf.LireItem(9, "Lettre", "def"), "def");

    ASSERT_TRUE(inf.ChoisirSection("application"));
    struct Cas {
        QString cle, attendu;
    };
    // The first of two equal keys wins, so Version gives 1.2.0 and not 9.9.9. A space before the
    // key or before "=" hides the key, a value of spaces alone counts as absent, and ";" stays
    // part of a value.
    const Cas cas[] = {{"Version", "1.2.0"}, {"VERSION", "1.2.0"}, {"Decale", "d"},
                       {"Espace", "d"},      {"Vide", "d"},         {"Desc", "a;b ; c"}};
    for (const Cas& c : cas) EXPECT_EQ(inf.LireValeur(c.cle, "d"), c.attendu) << c.cle.toStdString();
    // The header with a space after its bracket is a content line of [Application].
    EXPECT_EQ(inf.Ligne(inf.NombreLignes() - 1), "[Faux] ");
    // A failed choice also drops the section that was current.
    EXPECT_FALSE(inf.ChoisirSection("Faux"));
    EXPECT_EQ(inf.LireValeur("Version", "d"), "d");  // no current section
}

// Autre needs two steps: {Sous}\x becomes {Rép}\Sous\x, then C:\Prog\Sous\x. The [Variables] lines
// are expanded as well as the values that use them.
TEST(QuentarInf, VariablesBeforeOrAfterTheirUse) {
    TFileINF inf;
    ASSERT_TRUE(inf.ChargerOctets(Octets({
        "[Application]",
        "Signature={rep}\\Bin\\ledrin",
        "Autre={Sous}\\x",
        "[Variables]",
        "Nom: Sous ; Valeur: {Rép}\\Sous",  // uses a variable declared after it
        "Nom: Rep ; Valeur: C:\\Prog",
    }), "x.inf"));
    ASSERT_TRUE(inf.ChoisirSection("Application"));
    EXPECT_EQ(inf.LireValeur("Signature"), "C:\\Prog\\Bin\\ledrin");
    EXPECT_EQ(inf.LireValeur("Autre"), "C:\\Prog\\Sous\\x");
    ASSERT_TRUE(inf.ChoisirSection("Variables"));
    EXPECT_EQ(inf.LireItem(0, "Valeur"), "C:\\Prog\\Sous");
}

TEST(QuentarInf, FailuresAndEmptyFiles) {
    TFileINF inf;
    // A content line ahead of the first header makes the file corrupt. The name passed beside the
    // bytes is there for the message.
    EXPECT_FALSE(inf.ChargerOctets(Octets({"Version=1", "[A]"}), "C:\\cat.inf"));
    EXPECT_EQ(inf.Erreur(), "Fichier C:\\cat.inf corrompu");

    TFileINF vide;
    // A file without a single section still loads.
    ASSERT_TRUE(vide.ChargerOctets(Octets({"; rien", "", "  "}), "v.inf"));
    EXPECT_FALSE(vide.ChoisirSection("A"));
    EXPECT_EQ(vide.NombreLignes(), 0);

    TFileINF absent;
    EXPECT_FALSE(absent.Charger("/nonexistent/catalog.inf"));
    EXPECT_FALSE(absent.Erreur().isEmpty());
}

TEST(QuentarInf, ReadsCp1252FromDisk) {
    QTemporaryDir tmp;
    const QString chemin = tmp.path() + "/desc.inf";
    // The bytes are written raw: \xe9 is "é" in CP1252. The escape ends where it does because "n"
    // and "r" are not hex digits.
    qor::file::WriteWholeFile(chemin, {QByteArray("[Application]\r\nNomLong=Comptabilit\xe9 g\xe9n\xe9rale\r\n")});
    TFileINF inf;
    ASSERT_TRUE(inf.Charger(chemin));
    ASSERT_TRUE(inf.ChoisirSection("APPLICATION"));
    EXPECT_EQ(inf.LireValeur("NomLong"), "Comptabilité générale");
}
