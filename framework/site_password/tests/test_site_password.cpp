// The site password rules are shared with other installations and with the support centre's answer
// tool: the tables below pin their exact outputs, computed independently of this code.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include "framework/site_password/site_password.h"

using namespace qor;

namespace {

struct LetterCase {
    std::int64_t n;
    char letter;
};

TEST(LettreCle, LetterOfTheRemainderBy23) {
    const LetterCase cases[] = {
        {0, 'A'},       {1, 'B'},       {8, 'J'},  // I is skipped
        {13, 'P'},      {14, 'R'},                 // O and Q are skipped
        {22, 'Z'},      {23, 'A'},      {46, 'A'}, {1234567, 'W'}, {123456, 'S'},
        {9999999, 'P'}, {1000000, 'G'}, {-1, 'Z'}, {-23, 'A'},
    };
    for (const auto& c : cases) EXPECT_EQ(LettreCle(c.n), QLatin1Char(c.letter)) << c.n;
}

TEST(LettreCle, NeverGivesALetterOutsideTheAlphabet) {
    const QString alphabet = QString::fromLatin1(kAlphabetLettreCle);
    EXPECT_EQ(alphabet.size(), 23);
    for (const char excluded : {'I', 'O', 'Q'}) EXPECT_FALSE(alphabet.contains(QLatin1Char(excluded)));
    for (std::int64_t n = 0; n < 100; ++n) EXPECT_TRUE(alphabet.contains(LettreCle(n)));
}

struct CodeCase {
    const char16_t* code;
    bool valid;
};

TEST(CodeEtabValide, WellFormedCodesOnly) {
    const CodeCase cases[] = {
        {u"1234567W", true},
        {u"0000000A", true},  // leading zeros: number 0
        {u"0123456S", true},
        {u"9999999P", true},
        {u"1234567X", false},  // wrong check letter
        {u"1234567w", false},  // check letter must be a capital
        {u"1234567", false},   // no check letter
        {u"", false},
        {u"1234567WA", false},  // nothing may follow the check letter
        {u"1234567W ", false},
        {u" 123456S", false},  // a space is not a digit, even where a number reader would skip it
        {u"+123456S", false},  // nor a sign
        {u"-123456S", false},
        {u"12E4567W", false},
        {u"\u0661234567W", false},  // an Arabic-Indic digit is not an ASCII digit
        {u"12345670", false},       // the 8th character must be a letter
    };
    for (const auto& c : cases)
        EXPECT_EQ(CodeEtabValide(QString::fromUtf16(c.code)), c.valid)
            << QString::fromUtf16(c.code).toStdString();
}

struct DerivationCase {
    const char* source;
    const char* password;
};

TEST(DeriverMotDePasse, GoldenValues) {
    const DerivationCase cases[] = {
        {"1234567W", "WNPNPHRM"}, {"0000000A", "WWWWWWWK"}, {"9999999P", "TP3TP3TP"},
        {"0123456S", "HWKCNT4K"}, {"7654321P", "R34NKRWR"}, {"0000005F", "WWWWWWHT"},
        {"1000000G", "CC9NC9NM"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DeriverMotDePasse(QString::fromLatin1(c.source)), QString::fromLatin1(c.password))
            << c.source;
}

TEST(DeriverMotDePasse, EveryCodeGivesEightCharactersOfTheOutputAlphabet) {
    const QString alphabet = QString::fromLatin1(kAlphabetSortie);
    EXPECT_EQ(alphabet.size(), 15);
    EXPECT_EQ(QSet<QChar>(alphabet.begin(), alphabet.end()).size(), 15);
    for (std::int64_t n = 0; n < 10'000'000; n += 99'991) {
        const QString code = QStringLiteral("%1").arg(n, 7, 10, QLatin1Char('0')) + LettreCle(n);
        const QString mdp = DeriverMotDePasse(code);
        ASSERT_EQ(mdp.size(), 8) << code.toStdString();
        for (const QChar c : mdp) EXPECT_TRUE(alphabet.contains(c)) << code.toStdString();
    }
}

TEST(DeriverMotDePasse, MalformedSourceGivesTheEmptyText) {
    for (const char* source : {"1234567X", "1234567w", "1234567", "", "1234567WA", "ERREUR"})
        EXPECT_EQ(DeriverMotDePasse(QString::fromLatin1(source)), QString()) << source;
}

// An installation tree holding an installer parameter file with the given content.
class LireSourceMdpTest : public ::testing::Test {
  protected:
    QTemporaryDir root;

    QString writeParameters(const QByteArray& content, const QString& relative = QStringLiteral(
                                                           "RevOzara/KLV_Inst/Param/Klv_Inst.ini")) {
        const QString path = root.filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
        return path;
    }
};

struct SourceCase {
    const char* name;
    QByteArray content;
    const char* expected;
};

TEST_F(LireSourceMdpTest, ReadsTheSourceUpperCased) {
    const SourceCase cases[] = {
        {"as the installer writes it", "[General]\r\nSourceMDP=1234567W\r\n", "1234567W"},
        {"lower-case check letter", "[General]\nSourceMDP=1234567w\n", "1234567W"},
        {"names in capitals, spaces", "[GENERAL]\nSOURCEMDP = 0123456s \n", "0123456S"},
        {"among other keys", "[Serveur]\nSourceMDP=9999999P\n[General]\nUnite=F\nSourceMDP=7654321P\n",
         "7654321P"},
        {"key missing", "[General]\nUnite=F\n", "ERREUR"},
        {"key in another section", "[Serveur]\nSourceMDP=1234567W\n", "ERREUR"},
        {"blank value", "[General]\nSourceMDP=\n", "ERREUR"},
        {"empty file", "", "ERREUR"},
    };
    for (const auto& c : cases) {
        writeParameters(c.content);
        EXPECT_EQ(LireSourceMdp(root.path()), QString::fromLatin1(c.expected)) << c.name;
        EXPECT_EQ(LireSourceMdp(root.path() + QLatin1Char('/')), QString::fromLatin1(c.expected)) << c.name;
    }
}

TEST_F(LireSourceMdpTest, LowerCaseSourceDerivesTheSamePassword) {
    writeParameters("[General]\nSourceMDP=1234567w\n");
    EXPECT_EQ(DeriverMotDePasse(LireSourceMdp(root.path())), QStringLiteral("WNPNPHRM"));
}

TEST_F(LireSourceMdpTest, FoldersAreFoundWhateverTheirLetterCase) {
    writeParameters("[General]\nSourceMDP=1234567W\n",
                    QStringLiteral("revozara/klv_inst/PARAM/KLV_INST.INI"));
    EXPECT_EQ(LireSourceMdp(root.path()), QStringLiteral("1234567W"));
}

TEST_F(LireSourceMdpTest, NoFileOrNoRootGivesErreur) {
    EXPECT_EQ(LireSourceMdp(root.path()), QStringLiteral("ERREUR"));
    EXPECT_EQ(LireSourceMdp(QString()), QStringLiteral("ERREUR"));
    EXPECT_EQ(LireSourceMdp(root.filePath(QStringLiteral("absent"))), QStringLiteral("ERREUR"));
    // A folder where the file should be.
    QDir().mkpath(root.filePath(QStringLiteral("RevOzara/KLV_Inst/Param/Klv_Inst.ini")));
    EXPECT_EQ(LireSourceMdp(root.path()), QStringLiteral("ERREUR"));
}

TEST_F(LireSourceMdpTest, UnreadableFileGivesErreur) {
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
    const QString path = writeParameters("[General]\nSourceMDP=1234567W\n");
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0), 0);
    EXPECT_EQ(LireSourceMdp(root.path()), QStringLiteral("ERREUR"));
}

struct ChallengeCase {
    const char* challenge;
    const char* answer;
};

TEST(ReponseDefi, GoldenValues) {
    const ChallengeCase cases[] = {
        {"1234567W", "0778494P"}, {"0000000A", "4242421C"}, {"9999999P", "4234502V"},
        {"0123456S", "1890485A"}, {"7654321P", "8810420U"}, {"0000005F", "4282016R"},
        {"1000000G", "3242421W"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReponseDefi(QString::fromLatin1(c.challenge)), QString::fromLatin1(c.answer))
            << c.challenge;
}

TEST(ReponseDefi, MalformedChallengeHasNoAnswer) {
    for (const char* challenge : {"1234567X", "", "1234567", "1234567WA"})
        EXPECT_EQ(ReponseDefi(QString::fromLatin1(challenge)), QString()) << challenge;
}

TEST(GenererDefi, ChallengeIsACodeAndItsAnswerFollowsTheRule) {
    QSet<QString> seen;
    for (int i = 0; i < 20; ++i) {
        const Defi d = GenererDefi();
        EXPECT_TRUE(CodeEtabValide(d.defi)) << d.defi.toStdString();
        EXPECT_TRUE(CodeEtabValide(d.reponse)) << d.reponse.toStdString();
        EXPECT_EQ(d.reponse, ReponseDefi(d.defi));
        EXPECT_NE(d.reponse, d.defi);
        seen.insert(d.defi);
    }
    // Drawn from ten million: twenty draws repeat one only by a rare accident, a fixed or badly seeded
    // generator repeats at once.
    EXPECT_GE(seen.size(), 19);
}

}  // namespace
