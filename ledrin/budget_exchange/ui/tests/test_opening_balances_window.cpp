// The opening balances' window as a user drives it: an empty folder refused, a folder without the
// set told, then the recovery, its message and the window closed; a second run refused.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>

#include "framework/establishments.h"
#include "framework/globals.h"
#include "framework/message_dialog.h"
#include "ledrin/budget_exchange/tests/support_reception.h"
#include "ledrin/budget_exchange/ui/opening_balances_window.h"
#include "platform/dbf/dbf_table.h"
#include "platform/zip/zip_archive.h"
#include "framework/ui/tests/support_application.h"

using namespace reception_test;
using qor::ledrin::budget_exchange::TfrmTransfertRBE;

namespace {

// Runs the opening balances' window against a test database and a zipped set of two DBF tables,
// one naming the establishment and year, the other listing the balances. The fixture prepares a
// valid set; tests that need other balances save the second table again and rebuild the zip under
// the same name. Each test types a folder, clicks OK, then checks the message, the dialog's result
// and the entries written, which carry the origin 'BE'.
void app() { qor::testing::EnsureApplication("test"); }

class FenetreRBE : public ::testing::Test {
  protected:
    void SetUp() override {
        app();
        // Lines go before the entries they belong to. Both tables must start empty: the tests
        // count their rows, and entries left by an earlier recovery would have a new one refused.
        Sql("DELETE FROM LIGNES_ECRITURES");
        Sql("DELETE FROM ECRITURES");
        PreparerBase();
        // 4111 is the account in the set; 890 takes the other side of the entry, as the last test
        // shows.
        for (const char* n : {"890", "4111"}) CreerCompte(QString::fromLatin1(n));
        qor::SetDmMain(poste.dm.get());
        etablissement.Load(QStringLiteral("0750002B"));
        qor::EtablissementCourant = &etablissement;
        qor::ExerciceCourant = true;
        qor::dbf::DbfTable e({{"CODETABLIS", 'C', 8, 0}, {"EXERCICE", 'C', 4, 0}});
        // The row comes straight from AppendRecord; as the first of the table it is row 0, which
        // the next line uses.
        e.SetString(e.AppendRecord(), 0, "0750002B");
        e.SetString(0, 1, "2017");
        e.Save(source.filePath("Etablis.DBF"));
        qor::dbf::DbfTable b({{"NCMPTE", 'C', 10, 0}, {"SOLDE", 'C', 1, 0}, {"MONTANT", 'N', 15, 2}});
        const int r = b.AppendRecord();
        b.SetString(r, 0, "4111");
        b.SetString(r, 1, "D");
        b.SetCurrency(r, 2, qor::Currency::fromUnits(25));
        b.Save(source.filePath("Bilans.DBF"));
        qor::zip::ZipFiles(QDir(transfert.path()).filePath("BILANSRT_0750002B_2017.zip"), source.path(),
                           {"Etablis.DBF", "Bilans.DBF"});
    }
    void TearDown() override {
        qor::EtablissementCourant = nullptr;
        qor::SetDmMain(nullptr);
    }
    Poste poste;
    qor::TEtablissement etablissement;
    // Three separate folders: the loose DBF files, the zip as the user receives it, and one that
    // stays empty to play the folder without a set.
    QTemporaryDir source, transfert, vide;
    qor::ScriptedMessageDialog box;
    qor::ScopedMessageDialog scope{box};
};

}  // namespace

TEST_F(FenetreRBE, RecoversOnceFromTheFolder) {
    TfrmTransfertRBE w(*poste.dm, College());
    w.Initialiser();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Reprise des bilans d’entrée"));
    // Spaces alone count as no folder.
    w.edRepertoire()->setText("  ");
    w.btOKRBEClick();
    EXPECT_EQ(box.Last().text, QStringLiteral("Vous devez renseigner le dossier de transfert"));
    w.edRepertoire()->setText(vide.path());
    w.btOKRBEClick();
    EXPECT_TRUE(box.Last().text.startsWith(QStringLiteral("Les fichiers zip  à réceptionner sont introuvables dans :")));
    EXPECT_TRUE(box.Last().text.endsWith(vide.path()));
    // Neither refusal has accepted the dialog, so the same window can be used for the real run.
    EXPECT_NE(w.result(), QDialog::Accepted);

    w.edRepertoire()->setText(transfert.path());
    w.btOKRBEClick();
    EXPECT_EQ(box.Last().text, QStringLiteral("Réception effectuée avec succès."));
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM ECRITURES WHERE ORIGINE = 'BE'"), 1);
    // After a success the working folder keeps none of the unpacked tables.
    EXPECT_TRUE(QDir(w.RepTravail()).entryList({"*.DBF", "*.dbf"}, QDir::Files).isEmpty());

    // A new window on the same folder: the refusal cannot come from something the first window
    // remembered, and the count stays at 1.
    TfrmTransfertRBE encore(*poste.dm, College());
    encore.Initialiser();
    encore.edRepertoire()->setText(transfert.path());
    encore.btOKRBEClick();
    EXPECT_EQ(box.Last().text, QStringLiteral("La reprise des bilans d'entrée a déjà été effectuée pour cet établissement."));
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM ECRITURES WHERE ORIGINE = 'BE'"), 1);
}

// A balance of a side other than credit or debit refuses the set whole: the warning, nothing written,
// the window open, and the log names the account.
TEST_F(FenetreRBE, ABalanceOfUnknownSideRefusesTheSet) {
    qor::dbf::DbfTable b({{"NCMPTE", 'C', 10, 0}, {"SOLDE", 'C', 1, 0}, {"MONTANT", 'N', 15, 2}});
    // The first balance is valid and the second has the side "X". Were the set treated line by
    // line, the first would leave an entry behind; the zero counts below exclude that.
    const struct {
        const char* compte;
        const char* solde;
    } lignes[] = {{"4111", "D"}, {"4111", "X"}};
    for (const auto& l : lignes) {
        const int r = b.AppendRecord();
        b.SetString(r, 0, l.compte);
        b.SetString(r, 1, l.solde);
        b.SetCurrency(r, 2, qor::Currency::fromUnits(25));
    }
    // Replaces the valid balances prepared by SetUp; the zip has to be rebuilt as well, since the
    // window reads the archive's folder and not this one.
    b.Save(source.filePath("Bilans.DBF"));
    qor::zip::ZipFiles(QDir(transfert.path()).filePath("BILANSRT_0750002B_2017.zip"), source.path(),
                       {"Etablis.DBF", "Bilans.DBF"});
    QStringList journal;
    // The callback holds a reference to the local journal, which is why the log is taken off again
    // at the end of the test.
    poste.dm->SetLog([&](char, const QString& texte, const QString&) { journal << texte; });

    TfrmTransfertRBE w(*poste.dm, College());
    w.Initialiser();
    w.edRepertoire()->setText(transfert.path());
    w.btOKRBEClick();
    EXPECT_EQ(box.Last().text, QStringLiteral("Erreur : TdmTransfertRBE.GenerationEcritureRBE."));
    EXPECT_EQ(box.Last().kind, qor::mtWarning);
    EXPECT_NE(w.result(), QDialog::Accepted);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM ECRITURES WHERE ORIGINE = 'BE'"), 0);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM LIGNES_ECRITURES"), 0);
    // The message box names just the step that failed; the account to look at is found in the log.
    EXPECT_TRUE(journal.join('\n').contains(QStringLiteral("4111"))) << journal.join('\n').toStdString();
    poste.dm->SetLog({});
}

// Accounts settled at year end come with a balance of zero: they are left out, the other balances
// recovered; a set of settled accounts only writes nothing and still succeeds.
TEST_F(FenetreRBE, SettledAccountsAreLeftOut) {
    CreerCompte("4081");
    const struct {
        std::vector<std::pair<const char*, const char*>> lignes;  // account, side; amount 25 on 4111 D only
        long long ecritures;
        // In the first case three balances come in but only 4111 has an amount: one entry with two
        // lines, 4111 and its counterpart 890. In the second the sole balance is zero, so there is
        // no entry and no line, yet the run succeeds.
        long long lignesEcrites;
    } cas[] = {{{{"4111", "D"}, {"4081", "C"}, {"4081", "D"}}, 1, 2}, {{{"4081", "C"}}, 0, 0}};
    for (const auto& c : cas) {
        // Each case starts from empty tables, otherwise the second would be refused as a recovery
        // already made.
        Sql("DELETE FROM LIGNES_ECRITURES");
        Sql("DELETE FROM ECRITURES");
        qor::dbf::DbfTable b({{"NCMPTE", 'C', 10, 0}, {"SOLDE", 'C', 1, 0}, {"MONTANT", 'N', 15, 2}});
        for (const auto& [compte, solde] : c.lignes) {
            const int r = b.AppendRecord();
            b.SetString(r, 0, compte);
            b.SetString(r, 1, solde);
            // Wrapped in a QByteArray to compare the text; == on two char pointers would compare
            // addresses.
            const bool solde25 = QByteArray(compte) == "4111";
            b.SetCurrency(r, 2, solde25 ? qor::Currency::fromUnits(25) : qor::Currency());
        }
        b.Save(source.filePath("Bilans.DBF"));
        qor::zip::ZipFiles(QDir(transfert.path()).filePath("BILANSRT_0750002B_2017.zip"), source.path(),
                           {"Etablis.DBF", "Bilans.DBF"});
        TfrmTransfertRBE w(*poste.dm, College());
        w.Initialiser();
        w.edRepertoire()->setText(transfert.path());
        w.btOKRBEClick();
        EXPECT_EQ(box.Last().text, QStringLiteral("Réception effectuée avec succès."));
        EXPECT_EQ(w.result(), QDialog::Accepted);
        EXPECT_EQ(Entier("SELECT COUNT(*) FROM ECRITURES WHERE ORIGINE = 'BE'"), c.ecritures);
        EXPECT_EQ(Entier("SELECT COUNT(*) FROM LIGNES_ECRITURES"), c.lignesEcrites);
        // Skipped for the settled case: with no lines, GROUP_CONCAT gives NULL and there is
        // nothing to compare.
        if (c.ecritures) {
            // Puts the whole entry into one string, in line order: account, side, amount. A line
            // with no DEBIT is read as a credit, and COALESCE takes whichever amount is filled.
            // The debit of 25 on 4111 gives "4111 D 25.00", balanced by "890 C 25.00".
            EXPECT_EQ(
                Texte("SELECT GROUP_CONCAT(CONCAT(c.NUMERO, ' ', IF(l.DEBIT IS NULL, 'C', 'D'), ' ', "
                      "CAST(COALESCE(l.DEBIT, l.CREDIT) AS DECIMAL(15,2))) ORDER BY l.NUMERO_LIGNE SEPARATOR "
                      "'|') FROM LIGNES_ECRITURES l JOIN COMPTES_CG c ON c.COMPTE_CG_ID = l.COMPTE_CG_ID")
                    .toStdString(),
                "4111 D 25.00|890 C 25.00");
        }
    }
}
