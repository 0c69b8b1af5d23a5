// Which older sets a sending deletes: only files of exactly a set's name (the kind, the part taken
// as written — "*" is a character, not a pattern —, the year, the optional number, ".zip" in any
// case), never a folder or a link of such a name, never in a folder named like a diskette drive
// anything else; a later period's set left in the folder stops a sending that asks for it, is named
// and stays.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "framework/main_data_module.h"
#include "framework/transfers.h"
#include "platform/file/whole_file.h"

using namespace qor;

namespace {

class SuppressionTransferts : public ::testing::Test {
  protected:
    QTemporaryDir racine;
    TdmMain dm;
    std::vector<QString> journal;
    std::unique_ptr<TdmTransferts> module;

    void SetUp() override {
        ASSERT_TRUE(racine.isValid());
        dm.SetLog([this](char, const QString& t, const QString&) { journal.push_back(t); });
        SessionContext c = SessionContext::ForEstablishment(QStringLiteral("0751234K"), QStringLiteral("0751234K"), 1);
        c.anneeExercice = 2018;
        module = std::make_unique<TdmTransferts>(dm, c);
    }
    QString dossier(const QString& nom) {
        const QString d = racine.filePath(nom) + QLatin1Char('/');
        EXPECT_TRUE(QDir().mkpath(d));
        return d;
    }
    static void fichier(const QString& chemin) { file::WriteWholeFile(chemin, {QByteArrayView("zip")}); }
    static QStringList contenu(const QString& d) {
        return QDir(d).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    }
};

TEST(NumeroZipDuGenre, OnlyExactNamesOfTheKindPartAndYear) {
    const struct {
        const char* nom;
        const char* partie;
        int numero;
    } cas[] = {
        {"REGREC_0751234K_R2_18_4.zip", "0751234K_R2", 4},
        {"REGREC_0751234K_R2_18_4.ZIP", "0751234K_R2", 4},
        {"regrec_0751234k_r2_18_12.zip", "0751234K_R2", 12},
        {"REGREC_0751234K_R2_18.zip", "0751234K_R2", 0},
        {"REGREC_0751234K_R2_18_.zip", "0751234K_R2", -1},
        {"REGREC_0751234K_R2_18_4a.zip", "0751234K_R2", -1},
        {"REGREC_0751234K_R2_18_4_copie.zip", "0751234K_R2", -1},
        {"REGREC_0751234K_R2_184.zip", "0751234K_R2", -1},
        {"REGREC_0751234K_R2_17_4.zip", "0751234K_R2", -1},
        {"REGREC_0751234K_R22_18_4.zip", "0751234K_R2", -1},
        {"REGREC_0751234K_R2_18_4.zip.tmp", "0751234K_R2", -1},
        {".REGREC_0751234K_R2_18_4.envoi", "0751234K_R2", -1},
        {"REGDEP_0751234K_R2_18_4.zip", "0751234K_R2", -1},
        // A part holding "*" or "?" is a name like another: it matches itself only.
        {"REGREC_0751234K_R2_18_4.zip", "*", -1},
        {"REGREC_*_18_4.zip", "*", 4},
        {"REGREC_0751234K_R2_18_4.zip", "0751234K_R?", -1},
        {"REGREC_0751234K_R2_18_4.zip", "", -1},
    };
    for (const auto& c : cas)
        EXPECT_EQ(NumeroZipDuGenre(QString::fromUtf8(c.nom), QStringLiteral("REGREC"), QString::fromUtf8(c.partie), 2018), c.numero)
            << c.nom << " / " << c.partie;
}

// What one deletion leaves in a folder holding sets of the cash office, of another one, of another
// kind and year, a folder and a link named like sets, a user's file: a table of names.
TEST_F(SuppressionTransferts, OnlyTheOlderSetsOfExactlyTheKindAndPartGo) {
    const QString d = dossier(QStringLiteral("A:"));
    const QString ailleurs = dossier(QStringLiteral("ailleurs"));
    fichier(ailleurs + QStringLiteral("REGREC_0751234K_R2_18_1.zip"));
    const struct {
        const char* nom;
        bool reste;
    } noms[] = {
        {"REGREC_0751234K_R2_18_1.zip", false},
        {"REGREC_0751234K_R2_18_2.ZIP", false},
        {"REGREC_0751234K_R2_18.zip", false},
        {"REGREC_0751234K_R2_18_3.zip", true},  // the set being sent
        {"REGREC_0751234K_R2_18_1_copie.zip", true},
        {"REGREC_0751234K_R22_18_1.zip", true},  // another cash office
        {"REGREC_0751234K_R2_17_1.zip", true},   // another year
        {"REGDEP_0751234K_R2_18_1.zip", true},   // another kind
        {"essais", true},
        {"notes.zip", true},
    };
    for (const auto& n : noms) fichier(d + QString::fromUtf8(n.nom));
    ASSERT_TRUE(QDir(d).mkdir(QStringLiteral("REGREC_0751234K_R2_18_0.zip")));
    ASSERT_TRUE(QFile::link(ailleurs + QStringLiteral("REGREC_0751234K_R2_18_1.zip"), d + QStringLiteral("REGREC_0751234K_R2_18_9.zip")));

    EXPECT_TRUE(module->supprimerTransfertsPrecedents(d, QStringLiteral("REGREC"), QStringLiteral("0751234K_R2"),
                                                      QStringLiteral("REGREC_0751234K_R2_18_3.zip")));
    QStringList attendus{QStringLiteral("REGREC_0751234K_R2_18_0.zip"), QStringLiteral("REGREC_0751234K_R2_18_9.zip")};
    for (const auto& n : noms)
        if (n.reste) attendus << QString::fromUtf8(n.nom);
    attendus.sort();
    EXPECT_EQ(contenu(d), attendus);
    EXPECT_TRUE(QFileInfo(d + QStringLiteral("REGREC_0751234K_R2_18_0.zip")).isDir()) << "a folder is never deleted";
    EXPECT_TRUE(QFileInfo::exists(ailleurs + QStringLiteral("REGREC_0751234K_R2_18_1.zip"))) << "nor what a link points to";

    // A "*" in the establishment's code deletes nothing but its own exact names.
    EXPECT_TRUE(module->supprimerTransfertsPrecedents(d, QStringLiteral("REGREC"), QStringLiteral("*")));
    EXPECT_EQ(contenu(d), attendus);
}

// A re-sending of period 3 while period 4's set waits: asked, the deletion stops, names it and
// deletes nothing; the search finds it before anything is written. Without the question the other
// senders' behaviour stays: every older set but the one kept goes.
TEST_F(SuppressionTransferts, ALaterPeriodsSetStopsTheSendingThatAsksAndStays) {
    const QString d = dossier(QStringLiteral("REGREC"));
    for (const char* n : {"REGREC_0751234K_R2_18_2.zip", "REGREC_0751234K_R2_18_3.zip", "REGREC_0751234K_R2_18_4.zip"})
        fichier(d + QString::fromUtf8(n));
    EXPECT_EQ(TdmTransferts::TransfertSuivant(d, QStringLiteral("REGREC"), QStringLiteral("0751234K_R2"), 2018, 3),
              QStringLiteral("REGREC_0751234K_R2_18_4.zip"));
    EXPECT_EQ(TdmTransferts::TransfertSuivant(d, QStringLiteral("REGREC"), QStringLiteral("0751234K_R2"), 2018, 4), QString());
    QString suivant;
    EXPECT_FALSE(module->supprimerTransfertsPrecedents(d, QStringLiteral("REGREC"), QStringLiteral("0751234K_R2"),
                                                       QStringLiteral("REGREC_0751234K_R2_18_3.zip"), &suivant));
    EXPECT_EQ(suivant, QStringLiteral("REGREC_0751234K_R2_18_4.zip"));
    EXPECT_EQ(contenu(d).size(), 3);
    ASSERT_FALSE(journal.empty());
    EXPECT_TRUE(journal.back().contains(QStringLiteral("REGREC_0751234K_R2_18_4.zip")));

    EXPECT_TRUE(module->supprimerTransfertsPrecedents(d, QStringLiteral("REGREC"), QStringLiteral("0751234K_R2"),
                                                      QStringLiteral("REGREC_0751234K_R2_18_4.zip"), &suivant));
    EXPECT_EQ(contenu(d), QStringList{QStringLiteral("REGREC_0751234K_R2_18_4.zip")});
}

}  // namespace
