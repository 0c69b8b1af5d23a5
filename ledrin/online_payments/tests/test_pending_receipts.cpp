// The correction of a pending online receipt: lines that do not add up are refused (313) until
// the missing amount is added, a line moved from one receivable to another moves both realised
// amounts, a deleted line gives its amount back, the receipt's state follows its lines, a
// cancelled receivable or one paid past its remainder stops the save, and of two users correcting
// one receipt the second is refused (240) with nothing written.
#include <gtest/gtest.h>

#include <thread>

#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "db/testing/books_balanced.h"
#include "framework/report_heading.h"
#include "ledrin/online_payments/online_reports.h"
#include "ledrin/online_payments/pending_receipts.h"
#include "ledrin/receivables/receivables/tests/support_receivables.h"
#include "pilvo/expenses/tests/lock_wait.h"
#include "platform/db/paged_query.h"

using namespace qor;
using namespace qor::ledrin::online_payments;
using namespace receivables_test;
using Maj = LigneEncaissementTP::Maj;

namespace {

// X (E001) 100 realised 60 by line 1 of receipt 1; Y (E002) 80; Z (E003) cancelled. Receipt 1 of
// 100 is to be corrected: line 1 of 60 on X (admitted), line 2 of 40 without receivable (to correct).
void Preparer() {
    // Lines are deleted before their receipts, children first.
    for (const char* s : {"DELETE FROM LIGNES_ENCAISSEMENTS", "DELETE FROM ENCAISSEMENTS_TP", "DELETE FROM TELEPAIEMENTS"})
        Sql(QString::fromLatin1(s));
    PreparerBase();
    Sql("INSERT INTO CREANCES (CREANCE_ID, NUMERO, ORIGINE, ETABLISSEMENT_ID, MONTANT_REALISE) VALUES "
        "(1, 'E001', '1', '0750002B', 60), (2, 'E002', '1', '0750002B', 0), (3, 'E003', '1', '0750002B', 0)");
    Sql("INSERT INTO VERSIONS_CREANCES (VERSION_CREANCE_ID, CREANCE_ID, COMPTE_CG_ID, MONTANT_TOTAL, ANNULEE) VALUES "
        "(11, 1, 990001, 100, 'N'), (12, 2, 990001, 80, 'N'), (13, 3, 990001, 30, 'O')");
    Sql("INSERT INTO ENCAISSEMENTS_TP (ENCAISSEMENT_TP_ID, ETAB_ID, NUMERO, ETAT, MONTANT, TIREUR, DATE_SAISIE) VALUES "
        "(1, 2, 7, 'R', 100, 'DUPONT', '2018-06-10'), (2, 2, 8, 'A', 5, 'MARTIN', '2018-06-11')");
    Sql("INSERT INTO LIGNES_ENCAISSEMENTS (LIGNE_ENCAISSEMENT_ID, ENCAISSEMENT_TP_ID, CREANCE_ID, COMPTE_CG_ID, MONTANT, "
        "ETAT) VALUES (1, 1, 1, 990001, 60, 'A'), (2, 1, NULL, 990004, 40, 'R'), (3, 2, NULL, 990004, 5, 'A')");
}

// The identifier and the change mark keep their defaults, as for a line the user has just added.
// The amount must be readable text, since the parse result is used without a test.
LigneEncaissementTP Nouvelle(std::int64_t creance, const char* numero, const char* montant) {
    LigneEncaissementTP l;
    l.creanceId = creance;
    l.numeroCreance = QString::fromLatin1(numero);
    l.compteId = 990001;
    l.montant = *Currency::parse(montant);
    return l;
}

// All the receivables in one string, so a comparison also catches a movement on one that should
// not have changed.
std::string Realises() {
    return Texte("SELECT GROUP_CONCAT(CONCAT(NUMERO, ':', MONTANT_REALISE) ORDER BY NUMERO) FROM CREANCES").toStdString();
}

// The module is built on the station's data module, so poste must stay declared before dm: members
// are built in that order and destroyed in reverse.
class Correction : public ::testing::Test {
protected:
    void SetUp() override { Preparer(); }
    Poste poste;
    TdmEncaissementTP dm{*poste.dm, College()};
};

TEST_F(Correction, TheListAndTheLinesOfAReceipt) {
    const auto liste = dm.EncaissementsEnAttente(kCollege, QDate(2018, 6, 1), QDate(2018, 6, 30), true);
    ASSERT_EQ(liste.size(), 2u);
    EXPECT_EQ(liste[0].tireur, "DUPONT");
    EXPECT_EQ(LibelleEtat(liste[0].etat), "A modifier");
    // Starting on 11 June leaves out receipt 1, dated the 10th, and keeps receipt 2, dated on the
    // bound itself.
    EXPECT_TRUE(dm.EncaissementsEnAttente(kCollege, QDate(2018, 6, 11), QDate(2018, 6, 30)).size() == 1);
    const auto lignes = dm.Lignes(1);
    ASSERT_EQ(lignes.size(), 2u);
    EXPECT_EQ(lignes[0].numeroCreance, "E001");
    // The amount the stored line has already placed on its receivable is read along with it.
    EXPECT_EQ(lignes[0].montantAffecte, Currency::fromUnits(60));
    // A line stored with a null receivable is read back with 0.
    EXPECT_EQ(lignes[1].creanceId, 0);
}

TEST_F(Correction, LinesShortOfTheAmountAreRefusedUntilTheMissingAmountIsAdded) {
    auto lignes = dm.Lignes(1);
    // A deletion is told twice: the line leaves the list to keep and goes into the list of deleted
    // ones, which is how the save knows which row to remove.
    const std::vector<LigneEncaissementTP> supprimees{lignes[1]};
    lignes.pop_back();
    // Only 60 of the 100 is covered. The refusal must come before anything is written, so both
    // stored lines, including the one to delete, are still there.
    ResultatCorrection r = dm.Corriger(1, Currency::fromUnits(100), lignes, supprimees);
    EXPECT_FALSE(r.enregistre);
    EXPECT_EQ(r.numeroMessage, 313);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM LIGNES_ENCAISSEMENTS WHERE ENCAISSEMENT_TP_ID = 1"), 2);
    lignes.push_back(Nouvelle(2, "E002", "40"));
    r = dm.Corriger(1, Currency::fromUnits(100), lignes, supprimees);
    ASSERT_TRUE(r.enregistre) << r.message.toStdString();
    EXPECT_EQ(r.etat, "M");
    EXPECT_EQ(Realises(), "E001:60.0000,E002:40.0000,E003:0.0000");
    // The untouched line keeps its 'A' and the added one is 'M', which makes the receipt 'M'.
    EXPECT_EQ(Texte("SELECT GROUP_CONCAT(CONCAT(COALESCE(CREANCE_ID, '-'), ':', ETAT, ':', MONTANT) ORDER BY "
                    "LIGNE_ENCAISSEMENT_ID) FROM LIGNES_ENCAISSEMENTS WHERE ENCAISSEMENT_TP_ID = 1").toStdString(),
              "1:A:60.0000,2:M:40.0000");
    EXPECT_EQ(Texte("SELECT ETAT FROM ENCAISSEMENTS_TP WHERE ENCAISSEMENT_TP_ID = 1"), "M");
    // A zero amount with no lines gets its own message, not the one for a missing amount.
    EXPECT_EQ(dm.Corriger(1, Currency(), {}, {}).numeroMessage, 161);
    qor::testing::ExpectBooksBalanced(Connexion());
}

TEST_F(Correction, ALineMovedFromOneReceivableToAnotherMovesBothAndTheStateFollowsTheLines) {
    auto lignes = dm.Lignes(1);
    lignes[0].creanceId = 2;
    lignes[0].numeroCreance = "E002";
    // The identifier is unchanged, so the same row is updated; the mark tells the save that it
    // differs from what is stored. E001 gives back 60 and falls to 0, and E002 rises to 60.
    lignes[0].maj = Maj::Modifiee;
    // The line moved is 'M', the line left without receivable is still 'R': the receipt is 'R'.
    const ResultatCorrection r = dm.Corriger(1, Currency::fromUnits(100), lignes, {});
    ASSERT_TRUE(r.enregistre) << r.message.toStdString();
    EXPECT_EQ(r.etat, "R");
    EXPECT_EQ(Realises(), "E001:0.0000,E002:60.0000,E003:0.0000");
    // The line without receivable deleted, its amount put on X: the lines are 'M' and 'M'.
    auto apres = dm.Lignes(1);
    const std::vector<LigneEncaissementTP> supprimees{apres[1]};
    apres.pop_back();
    apres.push_back(Nouvelle(1, "E001", "40"));
    const ResultatCorrection r2 = dm.Corriger(1, Currency::fromUnits(100), apres, supprimees);
    ASSERT_TRUE(r2.enregistre) << r2.message.toStdString();
    EXPECT_EQ(r2.etat, "M");
    EXPECT_EQ(Realises(), "E001:40.0000,E002:60.0000,E003:0.0000");
    // Deleting a line that bore a receivable gives its amount back.
    auto encore = dm.Lignes(1);
    // This is the line of 60 moved to E002 earlier. Its 60 goes to E001, which then holds 40 + 60
    // = 100, exactly its total: a receivable may be filled to the last unit.
    const std::vector<LigneEncaissementTP> retirees{encore[0]};
    encore.erase(encore.begin());
    encore.push_back(Nouvelle(1, "E001", "60"));
    ASSERT_TRUE(dm.Corriger(1, Currency::fromUnits(100), encore, retirees).enregistre);
    EXPECT_EQ(Realises(), "E001:100.0000,E002:0.0000,E003:0.0000");
    qor::testing::ExpectBooksBalanced(Connexion());
}

TEST_F(Correction, ACancelledReceivableOrOnePaidPastItsRemainderStopsTheSave) {
    struct Case {
        const char* name;
        std::int64_t creance;
        const char* numero;
        const char* montant;
        int numeroMessage;
        const char* texte;
    };
    // A cancelled receivable is refused with a text naming it and no message number. One without
    // enough left gets 240, the message for data changed by another user, since the amount fitted
    // when the lines were read.
    const Case cases[] = {
        {"cancelled", 3, "E003", "40", 0, "La créance E003 a été annulée."},
        {"past the remainder", 1, "E001", "40", 240, "modifiées par un autre utilisateur"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto lignes = dm.Lignes(1);
        const std::vector<LigneEncaissementTP> supprimees{lignes[1]};
        lignes.pop_back();
        lignes.push_back(Nouvelle(c.creance, c.numero, c.montant));
        // With 70 realised out of 100 only 30 is left, less than the 40 being added.
        if (c.creance == 1) Sql("UPDATE CREANCES SET MONTANT_REALISE = 70 WHERE CREANCE_ID = 1");  // another receipt took 10
        const ResultatCorrection r = dm.Corriger(1, Currency::fromUnits(100), lignes, supprimees);
        EXPECT_FALSE(r.enregistre);
        EXPECT_EQ(r.numeroMessage, c.numeroMessage);
        EXPECT_TRUE(r.message.contains(QString::fromUtf8(c.texte))) << r.message.toStdString();
        EXPECT_EQ(Entier("SELECT COUNT(*) FROM LIGNES_ENCAISSEMENTS WHERE ENCAISSEMENT_TP_ID = 1"), 2);
        EXPECT_EQ(Texte("SELECT ETAT FROM ENCAISSEMENTS_TP WHERE ENCAISSEMENT_TP_ID = 1"), "R");
    }
}

TEST_F(Correction, OfTwoUsersCorrectingOneReceiptTheSecondIsRefused) {
    // The other user needs a station of their own, as a lock only makes a different connection
    // wait.
    Poste autrePoste;
    TdmEncaissementTP autre(*autrePoste.dm, College());
    auto miennes = dm.Lignes(1);
    auto siennes = autre.Lignes(1);
    miennes[0].creanceId = 2;
    miennes[0].numeroCreance = "E002";
    miennes[0].maj = Maj::Modifiee;
    // 50 + 50 still makes 100, so the second save passes the check on the total and gets as far as
    // the lock.
    siennes[0].montant = Currency::fromUnits(50);
    siennes[1].montant = Currency::fromUnits(50);
    siennes[0].maj = siennes[1].maj = Maj::Modifiee;
    auto admin = qor::testing::TestDatabase::Instance().ConnectAdmin();
    std::thread fil;
    ResultatCorrection second;
    dm.sonde = [&] {
        // Checks passed and the receipt locked: the other user's save reaches the same receipt.
        fil = std::thread([&] { second = autre.Corriger(1, Currency::fromUnits(100), siennes, {}); });
        // The first save goes on only once the other is seen waiting for the receipt's row, which
        // fixes the order of the two without relying on timing.
        EXPECT_TRUE(qor::testing::AttendreVerrou(*admin, autrePoste.dm->MyConnection().ConnectionId(),
                                                 "%ENCAISSEMENTS_TP%FOR UPDATE%"));
    };
    const ResultatCorrection premier = dm.Corriger(1, Currency::fromUnits(100), miennes, {});
    // The second save can finish only after the first has released the receipt, and its result may
    // be read only after the join.
    fil.join();
    EXPECT_TRUE(premier.enregistre) << premier.message.toStdString();
    EXPECT_FALSE(second.enregistre);
    // The lines it read before waiting are no longer those stored, so it is refused even though
    // its own amounts add up.
    EXPECT_EQ(second.numeroMessage, 240);
    EXPECT_EQ(Realises(), "E001:0.0000,E002:60.0000,E003:0.0000");
    // The first user's 60 and 40 remain, not the second's 50 and 50.
    EXPECT_EQ(Texte("SELECT GROUP_CONCAT(MONTANT ORDER BY LIGNE_ENCAISSEMENT_ID) FROM LIGNES_ENCAISSEMENTS WHERE "
                    "ENCAISSEMENT_TP_ID = 1").toStdString(), "60.0000,40.0000");
    qor::testing::ExpectBooksBalanced(Connexion());
}

}  // namespace

namespace {

TEST_F(Correction, TheListIsReadAPageAtATime) {
    // The sequence table of MariaDB supplies 450 rows; adding 1000 keeps their identifiers and
    // numbers clear of receipts 1 and 2. With those two, the period holds 452 receipts.
    Sql("INSERT INTO ENCAISSEMENTS_TP (ENCAISSEMENT_TP_ID, ETAB_ID, NUMERO, ETAT, MONTANT, TIREUR, DATE_SAISIE) "
        "SELECT 1000 + seq, 2, 1000 + seq, 'A', 1, 'LISTE', '2018-06-12' FROM seq_1_to_450");
    db::PagedQuery& q = dm.OuvrirGrilleVisu(kCollege, QDate(2018, 6, 1), QDate(2018, 6, 30));
    // The count covers the rows fetched so far, one page, and not the 452 that match.
    EXPECT_EQ(q.RecordCount(), db::PagedQuery::kDefaultPageSize);
    EXPECT_TRUE(q.CanFetchMore());
    q.First();
    // Receipt 1 has the earliest date and comes first, and its stored 'R' is shown as a label.
    EXPECT_EQ(q.FieldByName("NUMERO").AsInteger(), 7);
    EXPECT_EQ(q.FieldByName("ETAT").DisplayText(), "A modifier");
    // The sum covers the whole period although only one page has been fetched.
    EXPECT_EQ(q.Sum("MONTANT"), Currency::fromUnits(555));  // 100 + 5 + 450 × 1
    // The plain list, unlike the grid, reads every receipt at once.
    EXPECT_EQ(dm.EncaissementsEnAttente(kCollege, QDate(2018, 6, 1), QDate(2018, 6, 30)).size(), 452u);
}

}  // namespace

namespace {

TEST_F(Correction, ThePrintedListCountsAThreeLineReceiptOnce) {
    // Printing needs an application object and a process may hold only one, so an existing one is
    // kept. The static arguments must last as long as it does.
    if (!qApp) {
        static int argc = 1;
        static char name[] = "test_pending_receipts";
        static char* argv[] = {name, nullptr};
        new QGuiApplication(argc, argv);
    }
    // Receipt 1 in three lines: 60 on X, 25 and 15 without receivable.
    Sql("UPDATE LIGNES_ENCAISSEMENTS SET MONTANT = 25 WHERE LIGNE_ENCAISSEMENT_ID = 2");
    // 60 + 25 + 15 still makes the receipt's 100.
    Sql("INSERT INTO LIGNES_ENCAISSEMENTS (LIGNE_ENCAISSEMENT_ID, ENCAISSEMENT_TP_ID, COMPTE_CG_ID, MONTANT, ETAT) VALUES "
        "(4, 1, 990004, 15, 'M')");
    auto lignes = PreparerListeEncaissements(*poste.dm, kCollege, QDate(2018, 6, 1), QDate(2018, 6, 30), false);
    // One row per line and not per receipt: three for receipt 1 and one for receipt 2.
    EXPECT_EQ(lignes->rowCount(), 4);
    qor::TEntetePage entete;
    entete.academie = "PARIS";
    entete.exercice = 2018;
    entete.dateTravail = QDate(2018, 6, 15);
    entete.masqueMontant = "0,.00";
    auto r = EditerListeEncaissements(*lignes, entete, "0750002B    COLLEGE VOLTAIRE");
    QTemporaryDir dir;
    const QString pdf = dir.filePath("attente.pdf");
    r->printToPdf(pdf);
    QProcess p;
    p.start("pdftotext", {"-layout", pdf, "-"});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QStringList texte = QString::fromUtf8(p.readAllStandardOutput()).split('\n');
    const QStringList general = texte.filter(QString::fromUtf8("Total général"));
    ASSERT_EQ(general.size(), 1);
    // 100 + 5. Adding the receipt's amount on each of its rows would give 3 × 100 + 5 = 305.
    EXPECT_TRUE(general[0].contains(QRegularExpression("105[.,]00"))) << general[0].toStdString();
    // The receipt's state is printed once for its three lines.
    EXPECT_EQ(texte.filter("A modifier").size(), 1);
    EXPECT_EQ(texte.filter("LISTES DES ENCAISSEMENTS DE TELEPAIEMENT EN ATTENTE").size(), 1);
}

}  // namespace
