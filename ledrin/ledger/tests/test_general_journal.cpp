// The general journal against the real server: edition printed to PDF, preview closed without
// printing, numbering per kind of values, carry-forward, re-edition, and two users at once.
#include <gtest/gtest.h>

#include <thread>

#include "db/testing/test_database.h"
#include "framework/globals.h"
#include "framework/message_dialog.h"
#include "framework/transaction_guard.h"
#include "journal_fixtures.h"
#include "print_checks.h"
#include "ledrin/ledger/general_journal.h"
#include "platform/db/db_error.h"

using namespace qor::ledrin::ledger;

using namespace qor;
using namespace ledger_test;
using namespace journal_test;

namespace {

[[maybe_unused]] auto* const gui = ::testing::AddGlobalTestEnvironment(new GuiEnvironment);

const QChar G = QLatin1Char('G');
const QChar I = QLatin1Char('I');

class Journal : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        PreparerExercice();
        CreerEtablissements();
    }
    void SetUp() override {
        PreparerExercice();
        ViderJournaux();
        CreerComptes(Agence());
    }

    Poste poste;
    TdmJournal dm{*poste.dm, Agence()};
    ScriptedMessageDialog dialogue;
    ScopedMessageDialog scope{dialogue};
    QTemporaryDir dossier;
    TEntetePage entete = TEntetePage::Lire(poste.dm->MyConnection(), Agence().etablissementId);

    TResultatEdition editer(QChar valeurs, bool imprimer, std::vector<QString>* pdfs = nullptr) {
        dm.VoirListeEcrituresEnAttente(valeurs);
        return dm.EditerJournal(valeurs, dm.TotalEnAttente(), true, entete,
                                Apercu(dossier.path(), imprimer, pdfs));
    }
    static long long attente(QChar valeurs = G) {
        return Entier(
            QStringLiteral("SELECT COUNT(*) FROM ECRITURES WHERE VALEURS = '%1' AND NUMERO_ECRITURE > 0 "
                           "AND JOURNAL_GENERAL_ID IS NULL")
                .arg(valeurs));
    }
};

}  // namespace

TEST_F(Journal, PrintedEditionStoresTheNumberedJournalAndPrintsCarryForwardAndTotals) {
    Ecriture(1, {{"6064", 3000}, {"4011", -3000}});
    std::vector<QString> pdfs;
    const TResultatEdition premier = editer(G, true, &pdfs);
    ASSERT_EQ(premier.issue, TIssueEdition::Imprime);
    EXPECT_EQ(premier.numero, 1);

    Ecriture(2, {{"6064", 10000, "FACT 12"}, {"4011", -10000, "FACT 12"}});
    Ecriture(3, {{"5151", 5025}, {"7061", -5025}});
    const TResultatEdition second = editer(G, true, &pdfs);
    ASSERT_EQ(second.issue, TIssueEdition::Imprime);
    EXPECT_EQ(second.numero, 2);
    EXPECT_EQ(attente(), 0);
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM ECRITURES WHERE JOURNAL_GENERAL_ID = %1")
                         .arg(second.journalId)),
              2);
    EXPECT_EQ(Entier(QStringLiteral("SELECT TOTAL * 100 FROM JOURNAUX_GENERAUX WHERE JOURNAL_GENERAL_ID = %1")
                         .arg(second.journalId)),
              15025);
    EXPECT_EQ(dm.TotalReport(second.journalId, G), Currency::fromUnits(30));
    EXPECT_EQ(dm.TotalJournaux(G), Currency::fromRaw(1802500));

    ASSERT_EQ(pdfs.size(), 2u);
    const QString un = TextePdf(pdfs[0]);
    EXPECT_TRUE(un.contains("JOURNAL GENERAL DES VALEURS GENERALES N° 1")) << un.toStdString();
    EXPECT_TRUE(un.contains("REPORT DEBIT 0.00")) << un.toStdString();
    EXPECT_TRUE(un.contains("TOTAL DEBIT 30.00")) << un.toStdString();
    const QString deux = TextePdf(pdfs[1]);
    EXPECT_TRUE(deux.contains("JOURNAL GENERAL DES VALEURS GENERALES N° 2")) << deux.toStdString();
    EXPECT_TRUE(deux.contains("REPORT DEBIT 30.00")) << deux.toStdString();
    EXPECT_TRUE(deux.contains("REPORT CREDIT 30.00")) << deux.toStdString();
    EXPECT_TRUE(deux.contains("TOTAL DEBIT 180.25")) << deux.toStdString();
    EXPECT_TRUE(deux.contains("TOTAL CREDIT 180.25")) << deux.toStdString();
    // The debit line's account in the debit column, the credit line's in the credit column; the date
    // and entry number on the entry's first line only.
    EXPECT_TRUE(deux.contains("01/03/2018 2.1 6064")) << deux.toStdString();
    EXPECT_TRUE(deux.contains(".2 4011")) << deux.toStdString();
    EXPECT_TRUE(deux.contains("FACT 12 100.00")) << deux.toStdString();
    EXPECT_TRUE(deux.contains("ETABLISSEMENT : 0750001A LYCEE AGENCE")) << deux.toStdString();
    EXPECT_TRUE(deux.contains("Page n°1")) << deux.toStdString();
    EXPECT_TRUE(deux.contains("Le 15/06/2018")) << deux.toStdString();
    EXPECT_TRUE(dialogue.Messages().empty());
}

TEST_F(Journal, PreviewClosedWithoutPrintingStoresNothingAndLeavesTheEntriesWaiting) {
    Ecriture(1, {{"6064", 3000}, {"4011", -3000}});
    const TResultatEdition r = editer(G, false);
    EXPECT_EQ(r.issue, TIssueEdition::NonImprime);
    EXPECT_FALSE(poste.dm->InTransaction());
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM JOURNAUX_GENERAUX"), 0);
    EXPECT_EQ(attente(), 1);
    // The next printed edition still takes number 1.
    EXPECT_EQ(editer(G, true).numero, 1);
}

TEST_F(Journal, NothingWaitingOrReadOnlyProfileWarnsAndStoresNothing) {
    Ecriture(1, {{"6064", 3000}, {"4011", -3000}}, G, QDate(2018, 3, 1));
    Sql("UPDATE ECRITURES SET NUMERO_ECRITURE = 0");  // still a draft
    EXPECT_EQ(editer(G, true).issue, TIssueEdition::AucuneEcriture);
    EXPECT_EQ(dialogue.Last().text, QStringLiteral("Il n'y a aucune écriture en attente de journal."));

    Sql("UPDATE ECRITURES SET NUMERO_ECRITURE = 1");
    EXPECT_EQ(dm.EditerJournal(G, Currency(), false, entete, Apercu(dossier.path(), true)).issue,
              TIssueEdition::Refuse);
    EXPECT_EQ(dialogue.Last().text, QStringLiteral("Votre profil ne vous permet pas d'éditer le journal."));
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM JOURNAUX_GENERAUX"), 0);
    EXPECT_FALSE(poste.dm->InTransaction());
}

TEST_F(Journal, KindsAreNumberedApartAndTheStoredTotalIsTheRealSumNotTheDisplayedOne) {
    Ecriture(1, {{"6064", 3000}, {"4011", -3000}});
    ASSERT_EQ(editer(G, true).numero, 1);
    Ecriture(2, {{"6064", 1000}, {"4011", -1000}});
    ASSERT_EQ(editer(G, true).numero, 2);

    Ecriture(1, {{"861", 2000}, {"862", -2000}}, I);
    dm.VoirListeEcrituresEnAttente(I);
    const Currency affiche = dm.TotalEnAttente();
    EXPECT_EQ(affiche, Currency::fromUnits(20));
    Ecriture(2, {{"861", 500}, {"862", -500}}, I);  // validated after the list was shown
    const TResultatEdition r = dm.EditerJournal(I, affiche, true, entete, Apercu(dossier.path(), true));
    ASSERT_EQ(r.issue, TIssueEdition::Imprime);
    EXPECT_EQ(r.numero, 1);
    EXPECT_EQ(attente(I), 0);
    EXPECT_EQ(Entier(QStringLiteral("SELECT TOTAL * 100 FROM JOURNAUX_GENERAUX WHERE JOURNAL_GENERAL_ID = %1")
                         .arg(r.journalId)),
              2500);
    EXPECT_EQ(dm.TotalReport(r.journalId, I), Currency());
    // The tree: the waiting node first, then the journals from the highest number down.
    const TArbreJournaux arbre = dm.ConstruireArbreJournaux(G);
    ASSERT_EQ(arbre.enfants.size(), 3u);
    EXPECT_EQ(arbre.enfants[0].texte, QStringLiteral("En attente d'édition"));
    EXPECT_EQ(arbre.enfants[0].noeud.id, -1);
    EXPECT_EQ(arbre.enfants[1].texte, QStringLiteral("2 du 15/06/2018"));
    EXPECT_EQ(arbre.enfants[2].noeud.total, Currency::fromUnits(30));
}

TEST_F(Journal, ReEditionPrintsTheSameJournalAgainAndWritesNothing) {
    Ecriture(1, {{"6064", 3000}, {"4011", -3000}});
    ASSERT_EQ(editer(G, true).issue, TIssueEdition::Imprime);
    Ecriture(2, {{"6064", 1000}, {"4011", -1000}});
    std::vector<QString> pdfs;
    const TResultatEdition deux = editer(G, true, &pdfs);
    Ecriture(3, {{"6064", 700}, {"4011", -700}});  // waiting: must stay so

    // A later working date: the re-edition keeps the journal as it was printed.
    DateTravail = QDate(2018, 7, 1);
    SessionContext juillet = Agence();
    juillet.dateTravail = QDate(2018, 7, 1);
    TdmJournal plusTard{*poste.dm, juillet};
    const auto avant = Entier("SELECT COUNT(*) FROM JOURNAUX_GENERAUX");
    plusTard.ReEditerJournal(deux.journalId, G, TEntetePage::Lire(poste.dm->MyConnection(), Agence().etablissementId),
                       Apercu(dossier.path(), true, &pdfs));
    ASSERT_EQ(pdfs.size(), 2u);
    const QString texte = TextePdf(pdfs[1]);
    EXPECT_TRUE(texte.contains("N° 2")) << texte.toStdString();
    EXPECT_TRUE(texte.contains("REPORT DEBIT 30.00")) << texte.toStdString();
    EXPECT_TRUE(texte.contains("TOTAL DEBIT 40.00")) << texte.toStdString();
    EXPECT_TRUE(texte.contains("Le 01/07/2018")) << texte.toStdString();
    EXPECT_FALSE(texte.contains("3.1")) << texte.toStdString();
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM JOURNAUX_GENERAUX"), avant);
    EXPECT_EQ(attente(), 1);
}

TEST_F(Journal, TwoUsersEditingAtOnceNeverStoreTwoJournalsOfOneNumber) {
    Ecriture(1, {{"6064", 3000}, {"4011", -3000}});
    Poste autre;
    TdmJournal dmAutre(*autre.dm, Agence());
    unsigned erreurAutre = 0;
    std::int64_t idAutre = 0;
    std::thread concurrent;
    // A statement waiting on a row of a journalled table holds the change journal's work table, so
    // the first user's commit waits for the other's lock time-out: keep it short.
    autre.sql("SET SESSION innodb_lock_wait_timeout = 2");
    auto apercu = [&](report::Report& r) {
        // While this journal is in the preview, the other user edits too: it reads the same number
        // and waits on the row of this uncommitted journal.
        concurrent = std::thread([&] {
            try {
                TransactionGuard t(*autre.dm, true);
                idAutre = dmAutre.GenererJournal(G, Currency());
                t.Commit();
            } catch (const db::DbError& e) {
                erreurAutre = e.code();
            }
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        Apercu(dossier.path(), true)(r);
    };
    dm.VoirListeEcrituresEnAttente(G);
    const TResultatEdition r = dm.EditerJournal(G, dm.TotalEnAttente(), true, entete, apercu);
    concurrent.join();
    EXPECT_EQ(r.issue, TIssueEdition::Imprime);
    // Refused by the server: the duplicate number, or the lock time-out while waiting for it.
    EXPECT_TRUE(erreurAutre == 1062u || erreurAutre == 1205u) << erreurAutre;
    EXPECT_EQ(idAutre, 0);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM JOURNAUX_GENERAUX WHERE NUMERO_JOURNAL = 1"), 1);
    EXPECT_EQ(
        Entier(
            QStringLiteral("SELECT COUNT(*) FROM ECRITURES WHERE JOURNAL_GENERAL_ID = %1").arg(r.journalId)),
        1);

    // The server itself refuses a second journal of a number, whoever writes it.
    EXPECT_THROW(
        Sql("INSERT INTO JOURNAUX_GENERAUX (JOURNAL_GENERAL_ID, ETABLISSEMENT_ID, VALEURS, NUMERO_JOURNAL, "
            "DATE_EDITION, TOTAL) VALUES (1, '0750001A', 'G', 1, '2018-06-15', 0)"),
        db::DbError);

    // The user whose edition failed is told to refresh, and nothing of his edition remains.
    Ecriture(2, {{"6064", 1000}, {"4011", -1000}});
    TransactionGuard tient(*poste.dm, true);
    ASSERT_NE(dm.GenererJournal(G, Currency()), -1);
    dmAutre.VoirListeEcrituresEnAttente(G);
    EXPECT_EQ(dmAutre.EditerJournal(G, Currency(), true, entete, Apercu(dossier.path(), true)).issue,
              TIssueEdition::Echec);
    EXPECT_TRUE(dialogue.Last().text.startsWith("Les informations que vous manipulez ont été modifiées"));
    EXPECT_FALSE(autre.dm->InTransaction());
}

// An establishment attached to an agency of another académie prints the agency's; dates follow the
// year's format; a reference as wide as its column allows wraps instead of being cut.
TEST_F(Journal, PrintedJournalNamesTheAgencysAcademieInTheYearsDateFormatAndCutsNothing) {
    AcademiesDistinctes academies;
    FormatDateExercice format(QStringLiteral("dd.mm.yyyy"));
    const TEntetePage college = TEntetePage::Lire(poste.dm->MyConnection(), College().etablissementId);
    EXPECT_EQ(college.academie, QString::fromLatin1(AcademiesDistinctes::kAgence));
    EXPECT_EQ(TEntetePage::Lire(poste.dm->MyConnection(), Agence().etablissementId).academie,
              QString::fromLatin1(AcademiesDistinctes::kAgence));

    Ecriture(1, {{"6064", 3000, QStringLiteral("WWWWWWWWWWWWWWWWWWWWWWWWWWWWWW")},
                 {"4011", -3000, QStringLiteral("FACTURE 2018 FOURNISSEUR DUPON")}});
    dm.VoirListeEcrituresEnAttente(G);
    std::shared_ptr<const report::Document> document;
    dm.EditerJournal(G, dm.TotalEnAttente(), true, college,
                     [&](report::Report& r) { document = r.render(); });
    ASSERT_TRUE(document);
    const QStringList textes = Textes(*document);
    EXPECT_TRUE(textes.contains(QStringLiteral("Académie : ACADEMIE DE L AGENCE"))) << textes.join('|').toStdString();
    EXPECT_FALSE(textes.join('|').contains(QLatin1String(AcademiesDistinctes::kCollege)));
    EXPECT_TRUE(textes.contains(QStringLiteral("Le 15.06.2018"))) << textes.join('|').toStdString();
    EXPECT_TRUE(textes.contains(QStringLiteral("01.03.2018"))) << textes.join('|').toStdString();
    EXPECT_TRUE(TextesCoupes(*document).isEmpty()) << TextesCoupes(*document).join(QLatin1Char('\n')).toStdString();
    // "COMPTE CREDITEUR" and the other titles whole on screen too, where fonts take whole pixels.
    EXPECT_EQ(document->cutTexts(), QStringList());
    EXPECT_TRUE(textes.join(QString()).contains(QStringLiteral("WWWWWWWWWWWWWWWWWWWWWWWWWWWWWW")));
}
