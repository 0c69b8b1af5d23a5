// The ledger's documents and extractions written onto a full disk: the user is told the disk is
// full, nothing claims success, no file is left, and a general journal that could not be written
// is not stored as printed.
#include <gtest/gtest.h>

#include <functional>

#include "framework/globals.h"
#include "framework/message_dialog.h"
#include "journal_fixtures.h"
#include "ledrin/ledger/general_journal.h"
#include "ledrin/ledger/journal_list.h"
#include "platform/file/testing/full_disk.h"
#include "platform/report/report.h"

using namespace qor::ledrin::ledger;

using namespace qor;
using namespace ledger_test;
using namespace journal_test;

namespace {

// Creating the variable registers the environment before the tests run. The framework then owns
// the object and deletes it, so nothing here may do so.
[[maybe_unused]] auto* const gui = ::testing::AddGlobalTestEnvironment(new GuiEnvironment);

const QChar G = QLatin1Char('G');

class DisquePlein : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        PreparerExercice();
        CreerEtablissements();
    }
    // Leaves one entry already in journal 1 and one still waiting. A failed edition must therefore
    // leave exactly one journal and one waiting entry.
    void SetUp() override {
        PreparerExercice();
        ViderJournaux();
        CreerComptes(Agence());
        Sql("INSERT INTO JOURNAUX_GENERAUX VALUES (1, '0750001A', 'G', 1, '2018-04-01', 0)");
        // Amounts are in hundredths and balance to zero: 10000 is 100.00 in debit and -10000 the
        // same in credit.
        const long long imprimee = Ecriture(1, {{"6064", 10000, "F1"}, {"4011", -10000, "F1"}});
        Sql(QStringLiteral("UPDATE ECRITURES SET JOURNAL_GENERAL_ID = 1 WHERE ECRITURE_ID = %1").arg(imprimee));
        Ecriture(2, {{"6064", 3000}, {"4011", -3000}});  // waiting for the next journal
    }
    // Counts numbered entries that belong to no journal; an entry with number 0 is left out.
    static long long attente() {
        return Entier("SELECT COUNT(*) FROM ECRITURES WHERE NUMERO_ECRITURE > 0 AND JOURNAL_GENERAL_ID IS NULL");
    }

    Poste poste;
    // Declared before the scope that refers to it, so it is destroyed after that scope has ended.
    ScriptedMessageDialog dialogue;
    ScopedMessageDialog scope{dialogue};
};

}  // namespace

TEST_F(DisquePlein, NothingWrittenOntoAFullDiskIsToldAsDoneNorLeftBehind) {
    file::testing::FullDisk disque;
    // Where a full disk cannot be set up the test is skipped with the reason, not failed.
    if (!disque.ready()) GTEST_SKIP() << disque.reason().toStdString();
    TdmListeJournaux liste{*poste.dm, Agence()};
    TdmJournal journal{*poste.dm, Agence()};
    const TEntetePage entete = TEntetePage::Lire(poste.dm->MyConnection(), Agence().etablissementId);
    // The actions capture the objects above by reference and run later in the loop, so those
    // objects must outlive the table.
    struct Cas {
        const char* nom;
        std::function<void()> ecrire;
    } cas[] = {
        {"XML extraction of the journal list",
         [&] {
             liste.RefreshData(slTout, {});
             EXPECT_FALSE(liste.Extraction(disque.filePath("journaux.xml")));
             EXPECT_EQ(dialogue.Last().text, QStringLiteral("Espace disque insuffisant"));
         }},
        {"dBase extraction of the journal list",
         [&] {
             liste.RefreshData(slTout, {});
             EXPECT_FALSE(liste.ExtractionDbf(disque.filePath("journaux.xml")));
             EXPECT_EQ(dialogue.Last().text, QStringLiteral("Espace disque insuffisant"));
         }},
        {"PDF of the journal list",
         [&] {
             liste.RefreshData(slTout, {});
             auto etat = liste.CreerEtatListe(QString(), entete);
             bool imprime = false;
             // The completion signal is what would announce success, so it is watched as well as
             // the exception: a report could send it and still throw.
             QObject::connect(etat.get(), &report::Report::printingCompleted, [&] { imprime = true; });
             EXPECT_THROW(etat->printToPdf(disque.filePath("liste.pdf")), report::ReportError);
             EXPECT_FALSE(imprime);
         }},
        {"general journal printed from its preview",
         [&] {
             journal.VoirListeEcrituresEnAttente(G);
             // The preview is asked to print, so the failure comes while the edition is under way.
             // The checks that follow show that its transaction was rolled back.
             EXPECT_THROW(journal.EditerJournal(G, journal.TotalEnAttente(), true, entete,
                                                Apercu(disque.path(), true)),
                          report::ReportError);
             // Not printed, so not stored: no journal 2, its entry still waiting, nothing left open.
             EXPECT_FALSE(poste.dm->InTransaction());
             EXPECT_EQ(Entier("SELECT COUNT(*) FROM JOURNAUX_GENERAUX"), 1);
             EXPECT_EQ(attente(), 1);
         }},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        // Without this, a disk-full message from the case before could satisfy the check on the
        // last message.
        dialogue.Clear();
        c.ecrire();
        for (const auto& m : dialogue.Messages())
            EXPECT_FALSE(m.text.contains(QStringLiteral("avec succès"))) << m.text.toStdString();
        // Checked after each case, so a file left behind is reported under the name of the case
        // that wrote it.
        EXPECT_EQ(disque.leftFiles(), QStringList());
    }
}
