// The pending external revenues: the list and the detail's saves. An invoice charged to a reversal
// order is split from the order's locked row, its realised amount moved by difference; unchecking the
// order gives the share back; two invoices on one order at once share it without passing it.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <thread>

#include "db/testing/books_balanced.h"
#include "db/testing/test_database.h"
#include "framework/data_module.h"
#include "framework/exceptions.h"
#include "framework/tools.h"
#include "framework/user.h"
#include "framework/globals.h"
#include "pilvo/expenses/tests/lock_wait.h"
#include "pilvo/external/revenues/revenue_pending.h"
#include "pilvo/external/revenues/revenue_pending_report.h"
#include "platform/db/statement.h"
#include "support_external.h"

using namespace qor::pilvo::external;
using namespace external_test;

namespace {

// Reception 1 with invoices F1 (1 000, to be modified, no row) and F2 (500, admitted on 986501) and a
// credit note on F2; the reversal order 986901 of 1 000 with 400 realised (600 left).
void Documents() {
    // The inserts run from parent to child: the invoices name reception 986601, row 986802 names
    // invoice 986702 and the credit note names row 986802.
    Sql(QStringLiteral(
        "INSERT INTO RECEPTIONS (RECEPTION_ID, ETABLISSEMENT_ID, ORIGINE, NUMERO, CONFIRME) VALUES "
        "(986601, '0750086R', 'RE', 1, 'N')"));
    Sql(
        QStringLiteral("INSERT INTO FACTURES_EXT (FACTURE_EXT_ID, ETABLISSEMENT_ID, NUMERO, MONTANT, "
                       "RECEPTION_ID, ETAT, DEBITEUR, "
                       "SERVICE, COMPTE_CL7) VALUES (986701, '0750086R', 'F1', 1000, 986601, 'M', "
                       "'ENTREPRISE', 'FC', '98661'), "
                       "(986702, '0750086R', 'F2', 500, 986601, 'A', 'STAGIAIRE', 'FC', '98661')"));
    Sql(
        QStringLiteral("INSERT INTO RECETTES_IMPUTATIONS (RECETTE_IMPUTATION_ID, IMPUTATION_ID, "
                       "FACTURE_EXT_ID, MONTANT) VALUES "
                       "(986802, 986501, 986702, 500)"));
    // The credit note is tied to F2 through row 986802 and not by an invoice id, so changing that
    // id above cuts it off from its invoice.
    Sql(
        QStringLiteral("INSERT INTO AVOIRS_EXT (AVOIR_EXT_ID, RECETTE_IMPUTATION_ID, RECEPTION_ID, NUMERO, "
                       "MONTANT, ETAT, NB_PIECES) "
                       "VALUES (986711, 986802, 986601, 1, 20, 'A', 1)"));
    // The debtor is the one of F1, which is how the restriction test finds this order under
    // ENTREPRISE.
    Sql(
        QStringLiteral("INSERT INTO RECETTES_EXTOURNES (RECETTE_EXTOURNE_ID, ETABLISSEMENT_ID, RECEPTION_ID, "
                       "NUMERO, MONTANT, "
                       "MONTANT_REALISE, IMPUTATION_ID, DEBITEUR) VALUES (986901, '0750086R', 986601, 1, "
                       "1000, 400, 986503, 'ENTREPRISE')"));
}

// Gives an invoice's budget rows as "activity amount excess flag", the "N" row before the "O" row.
// The left join keeps a line without activity, whose text then starts with a space, as in "
// 1000.0000 N". An invoice without rows gives an empty string.
QString Lignes(std::int64_t facture) {
    return Texte(
        QStringLiteral("SELECT GROUP_CONCAT(CONCAT(COALESCE(A.CODE, ''), ' ', RI.MONTANT, ' ', "
                       "RI.DEPASSEMENT) ORDER BY RI.DEPASSEMENT "
                       "SEPARATOR '|') FROM RECETTES_IMPUTATIONS RI JOIN IMPUTATIONS I ON I.IMPUTATION_ID = "
                       "RI.IMPUTATION_ID "
                       "LEFT JOIN ACTIVITES A ON A.ACTIVITE_ID = I.ACTIVITE_ID WHERE RI.FACTURE_EXT_ID = %1")
            .arg(facture));
}
// The amount comes back as the database's text, with four decimals, so the expectations read
// "400.0000" and not "400.00".
QString Realise() {
    return Texte(
        QStringLiteral("SELECT MONTANT_REALISE FROM RECETTES_EXTOURNES WHERE RECETTE_EXTOURNE_ID = 986901"));
}

class RecettesExternesEnAttente : public ::testing::Test {
  protected:
    // The clearing has to come first: it removes the documents of the tests, and Documents()
    // inserts fixed ids that a previous test has already used.
    void SetUp() override {
        PreparerBase();
        Documents();
    }
    // GoogleTest builds a new fixture for each test, so no test inherits the main module of
    // another.
    Poste poste;
};

}  // namespace

TEST_F(RecettesExternesEnAttente, TheListAndItsSelections) {
    TdmRecExtEnAttente dm(*poste.dm, Contexte());
    // Starts at the value opposite to the expected one, so that the check below proves the call
    // wrote it. F1 is in state "M", which is enough to make it false.
    bool admis = true;
    auto l = dm.RemplitGrilleVisu(SelectionRecExt::Tout, QString(), 0, admis);
    ASSERT_EQ(l.size(), 3u);
    EXPECT_FALSE(admis);
    EXPECT_EQ(l[0].facture.toStdString(), "F1");
    // F1 has no budget row yet, hence the empty label; the label of F2 joins service, domain and
    // account.
    EXPECT_EQ(l[0].imputation.toStdString(), "");
    EXPECT_EQ(l[0].etat.toStdString(), "M");
    EXPECT_EQ(l[1].imputation.toStdString(), "FC - STAGE - 98661");
    // The credit note follows its invoice. Its amount is positive here; the minus sign appears in
    // montantImpression, checked in the printed list's test.
    EXPECT_EQ(l[2].avoir, 1);
    EXPECT_EQ(l[2].montant.toString(2).toStdString(), "20.00");
    // Selecting one invoice brings its credit note along: two lines, both in state "A", so admis
    // turns true.
    l = dm.RemplitGrilleVisu(SelectionRecExt::Facture, QStringLiteral("986702"), 0, admis);
    EXPECT_EQ(l.size(), 2u);
    EXPECT_TRUE(admis);
    // No document is charged to a reversal order yet. An empty list sets admis to false, although
    // the previous call had left it true.
    l = dm.RemplitGrilleVisu(SelectionRecExt::SurExtourne, QStringLiteral("0"), 0, admis);
    EXPECT_TRUE(l.empty());
    EXPECT_FALSE(admis);
}

// 1 000 on an order with 600 left: 600 on its "0PAR-" line, 400 on "0PEXP"; saved again it stays;
// unchecked, the order gets its 600 back.
TEST_F(RecettesExternesEnAttente, AnInvoiceOnAReversalOrder) {
    TdmRecExtEnAttente dm(*poste.dm, Contexte());
    EXPECT_EQ(dm.ResteAExtourner(986901, 986701).toString(2).toStdString(), "600.00");
    // The order takes the smaller of the invoice's 1000 and its remaining 600; the other 400
    // become the excess.
    const TRepartitionExtourne r = dm.EnregistrerExtourne(986701, 986901, 2, QStringLiteral("Convention"));
    EXPECT_EQ(r.surOrdre.toString(2).toStdString(), "600.00");
    EXPECT_EQ(r.depassement.toString(2).toStdString(), "400.00");
    EXPECT_EQ(Lignes(986701).toStdString(), "0PAR- 600.0000 N|0PEXP 400.0000 O");
    // 400 already realised plus the 600 of this invoice; the excess of 400 is not counted on the
    // order.
    EXPECT_EQ(Realise().toStdString(), "1000.0000");
    // The save also moves the invoice from "M" to "A" and stores the number of pieces and the
    // comment.
    EXPECT_EQ(Texte(QStringLiteral("SELECT CONCAT(ETAT, NB_PIECES, COMMENTAIRE) FROM FACTURES_EXT WHERE "
                                   "FACTURE_EXT_ID = 986701"))
                  .toStdString(),
              "A2Convention");
    // Reopened, the order still offers this invoice its 600; saved again nothing moves.
    EXPECT_EQ(dm.ResteAExtourner(986901, 986701).toString(2).toStdString(), "600.00");
    // The second save must set the invoice's own 600 aside before splitting again. Counting them
    // as used would leave 0 on the order and put the whole 1000 in excess; adding them again would
    // bring the realised amount to 1600.
    dm.EnregistrerExtourne(986701, 986901, 2, QStringLiteral("Convention"));
    EXPECT_EQ(Lignes(986701).toStdString(), "0PAR- 600.0000 N|0PEXP 400.0000 O");
    EXPECT_EQ(Realise().toStdString(), "1000.0000");
    qor::testing::ExpectBooksBalanced(Base());
    // Unchecked: on the current budget, the order's share given back.
    dm.MajFacture(986701, 1, QString(), 986101, 986401, 0, 986301);
    // The rows of 600 and 400 are replaced by a single one of 1000 on a line without activity.
    EXPECT_EQ(Lignes(986701).toStdString(), " 1000.0000 N");
    // 1000 less the 600 given back, which is the amount the order started with.
    EXPECT_EQ(Realise().toStdString(), "400.0000");
    qor::testing::ExpectBooksBalanced(Base());
}

TEST_F(RecettesExternesEnAttente, SavesOfAnInvoiceAndACreditNote) {
    TdmRecExtEnAttente dm(*poste.dm, Contexte());
    // A line that does not exist yet is created; the row moves there.
    dm.MajFacture(986702, 3, QStringLiteral("Stage"), 986101, 0, 0, 986303);
    EXPECT_EQ(Texte(QStringLiteral("SELECT CONCAT(I.SERVICE_ID, ' ', COALESCE(I.DOMAINE_ID, '-'), ' ', "
                                   "I.COMPTE_ID, ' ', I.VALIDE, ' ', "
                                   "COUNT(*)) FROM RECETTES_IMPUTATIONS RI JOIN IMPUTATIONS I ON "
                                   "I.IMPUTATION_ID = RI.IMPUTATION_ID "
                                   "WHERE RI.FACTURE_EXT_ID = 986702"))
                  .toStdString(),
              "986101 - 986303 O 1");
    // A credit note with no piece saves.
    dm.MajAvoir(986711, 0, QStringLiteral("Sans pièce"));
    EXPECT_EQ(Texte(QStringLiteral(
                        "SELECT CONCAT(NB_PIECES, COMMENTAIRE) FROM AVOIRS_EXT WHERE AVOIR_EXT_ID = 986711"))
                  .toStdString(),
              "0Sans pièce");
    // The state is changed directly in the base after a successful save by the same module, so the
    // refusal shows that MajAvoir goes by the stored state at the time of the save.
    Sql(QStringLiteral("UPDATE AVOIRS_EXT SET ETAT = 'V' WHERE AVOIR_EXT_ID = 986711"));
    EXPECT_THROW(dm.MajAvoir(986711, 1, QString()), qor::EDBMAJImpossible);
    qor::testing::ExpectBooksBalanced(Base());
}

// Two users charge two invoices of 500 to the order's 600 at once: the second waits on the order, then
// takes the 100 left and puts 400 in excess.
TEST_F(RecettesExternesEnAttente, TwoInvoicesOnOneOrderAtOnce) {
    // With 500 each, either invoice fits in the 600 left, but the two together do not.
    Sql(QStringLiteral("UPDATE FACTURES_EXT SET MONTANT = 500 WHERE FACTURE_EXT_ID = 986701"));
    // Row locks belong to a connection's transaction, so the second user needs a main module with
    // its own connection; on a shared one nothing would wait.
    Poste autre;
    TdmRecExtEnAttente premier(*poste.dm, Contexte()), second(*autre.dm, Contexte());
    auto journal = qor::testing::TestDatabase::Instance().ConnectApp();
    qor::TdmModeleModule::SetMainConnection(journal.get());
    auto administrateur = qor::testing::TestDatabase::Instance().ConnectAdmin();
    // The id is read before the thread starts, because that connection is then busy with the
    // blocked save. It tells AttendreVerrou which connection to watch.
    const auto connexion = static_cast<unsigned long>(
        qor::db::ScalarInteger(autre.dm->MyConnection(), QStringLiteral("SELECT CONNECTION_ID()")));
    // Both are declared outside the callback because the thread goes on running after the callback
    // has returned.
    std::thread t;
    TRepartitionExtourne deuxieme;
    premier.SetAvantVerrou([&] {
        // If the callback runs again, the thread must not be started twice: assigning to a
        // joinable std::thread ends the program.
        if (t.joinable()) return;
        // The order's row is locked on the first user's own connection, so his save does not block
        // itself when it reads the row, while the second user's does.
        qor::db::ScalarString(
            poste.dm->MyConnection(),
            QStringLiteral(
                "SELECT MONTANT FROM RECETTES_EXTOURNES WHERE RECETTE_EXTOURNE_ID = 986901 FOR UPDATE"));
        t = std::thread([&] {
            // An exception leaving a thread's function would end the whole program, so it is
            // turned into a test failure.
            try {
                deuxieme = second.EnregistrerExtourne(986702, 986901, 1, QString());
            } catch (const std::exception& e) {
                ADD_FAILURE() << e.what();
            }
        });
        // Returns to the first save once the second is seen waiting. This fixes the order of the
        // two saves and therefore the expected shares.
        EXPECT_TRUE(
            qor::testing::AttendreVerrou(*administrateur, connexion, QStringLiteral("%RECETTES_EXTOURNES%")));
    });
    const TRepartitionExtourne premiere = premier.EnregistrerExtourne(986701, 986901, 1, QString());
    // The join has to follow the first save, whose end frees the row, and precede the reading of
    // deuxieme.
    t.join();
    // The first takes 500 of the 600; the second then finds 100 and puts its other 400 in excess.
    // Had it split from an amount read before the wait, it would have taken 500 too.
    EXPECT_EQ(premiere.surOrdre.toString(2).toStdString(), "500.00");
    EXPECT_EQ(deuxieme.surOrdre.toString(2).toStdString(), "100.00");
    EXPECT_EQ(deuxieme.depassement.toString(2).toStdString(), "400.00");
    EXPECT_EQ(Realise().toStdString(), "1000.0000");
    // The global pointer is withdrawn while journal still owns the connection, so that later tests
    // do not use a destroyed one.
    qor::TdmModeleModule::SetMainConnection(nullptr);
    qor::testing::ExpectBooksBalanced(Base());
}

// The printed list: an invoice on a reversal order prints the order's share, a credit note its
// negated amount, each document once with its state, and the signed total.
TEST_F(RecettesExternesEnAttente, ThePrintedList) {
    // QGuiApplication keeps referring to argc and argv for its whole life, so these are static
    // like the application itself. Being static also keeps it to one instance if the test is
    // repeated in the same process.
    static int argc = 1;
    static char nom[] = "test_revenue_pending";
    static char* argv[] = {nom, nullptr};
    static QGuiApplication app(argc, argv);
    TdmRecExtEnAttente dm(*poste.dm, Contexte());
    // Charges F1 to the order first: it becomes admitted like the two other documents and has a
    // share of 600 to print beside its full 1000.
    dm.EnregistrerExtourne(986701, 986901, 2, QString());
    bool admis = false;
    const auto lignes = dm.RemplitGrilleVisu(SelectionRecExt::Tout, QString(), 0, admis);
    ASSERT_EQ(lignes.size(), 3u);
    EXPECT_EQ(lignes[0].montantImpression.toString(2).toStdString(), "600.00");
    EXPECT_EQ(lignes[0].montant.toString(2).toStdString(), "1000.00");
    EXPECT_EQ(lignes[1].montantImpression.toString(2).toStdString(), "500.00");
    EXPECT_EQ(lignes[2].montantImpression.toString(2).toStdString(), "-20.00");

    qor::TEntetePage entete;
    entete.academie = QStringLiteral("PARIS");
    entete.etablissementId = QString::fromLatin1(kEtab);
    entete.exercice = 2018;
    entete.dateTravail = QDate(2018, 3, 15);
    // The empty text is the selection and the last one the sort, so the page shows a "Tri" line
    // and no "Sélection" line.
    auto etat = EditionRecExtEnAttente(lignes, entete, QString(), QStringLiteral("N° de facture"));
    EXPECT_EQ(etat->documentName().toStdString(), "Recettes externes en attente");
    QTemporaryDir d;
    const QString pdf = d.filePath(QStringLiteral("attente.pdf"));
    etat->printToPdf(pdf);
    QProcess p;
    // The -layout option keeps a printed row on one text line, which the search for the total
    // relies on; the final "-" sends the text to standard output.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString t = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(t.contains(QStringLiteral("LISTE DES RECETTES EXTERNES EN ATTENTE au 15/03/2018"))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("Tri : N° de facture")));
    EXPECT_FALSE(t.contains(QStringLiteral("Sélection")));
    // One per document: F1 counts once although it has two budget rows.
    EXPECT_EQ(t.count(QStringLiteral("Admis")), 3);
    EXPECT_EQ(t.count(QStringLiteral("Oui")), 1);
    // The expected texts go through the same formatting function as amounts elsewhere, so the test
    // does not fix the separators itself.
    for (const char* m : {"600", "500", "-20"})
        EXPECT_TRUE(t.contains(qor::MontantToStr(qor::Currency::parseDecimal(QString::fromLatin1(m)).value()))) << m;
    QString total;
    for (const QString& l : t.split(QLatin1Char('\n')))
        if (l.contains(QStringLiteral("Total général"))) total = l;
    // Ordinary, no-break and narrow no-break spaces are removed on both sides, so the comparison
    // does not depend on which one separates the thousands. The total is 600 + 500 - 20 = 1080.
    total.remove(QLatin1Char(' ')).remove(QChar(0x00A0)).remove(QChar(0x202F));
    EXPECT_TRUE(total.endsWith(QString(qor::MontantToStr(qor::Currency::parseDecimal(QStringLiteral("1080")).value()))
                                   .remove(QLatin1Char(' ')).remove(QChar(0x00A0)).remove(QChar(0x202F))))
        << total.toStdString();
}

// The user's service restriction: restricted to another service than "FC", he is offered neither the
// debtor nor its reversal order, and his save on that order is refused, nothing moved; without the
// restriction both are offered.
TEST_F(RecettesExternesEnAttente, AUserRestrictedToAnotherServiceIsOfferedNoReversalOrder) {
    // The statements can be run again on a base that already holds these rows: existing ones are
    // ignored, replaced or reset to no restriction. The user and the profile come before the
    // access row that names them.
    for (const char* s : {"INSERT IGNORE INTO ETABLISSEMENTS (ETABLISSEMENT_ID) VALUES ('0750086R')",
                          "INSERT IGNORE INTO PROFILS (PROFIL_ID) VALUES (986)",
                          "INSERT IGNORE INTO UTILISATEURS (UTILISATEUR_ID, NOM) VALUES (986, 'RECETTES 986')",
                          "DELETE FROM PROFILS_POUR_SERVICES WHERE RESTRICTION_SERVICE_ID = 9861",
                          "INSERT INTO PROFILS_POUR_SERVICES (RESTRICTION_SERVICE_ID, SERVICE_ID) VALUES (9861, 986002)",
                          "INSERT INTO ACCEDE (UTILISATEUR_ID, ETABLISSEMENT_ID, PROFIL_ID) VALUES (986, '0750086R', 986) "
                          "ON DUPLICATE KEY UPDATE RESTRICTION_SERVICE_ID = NULL"})
        Sql(QString::fromUtf8(s));
    qor::SetDmMain(poste.dm.get());
    {
        qor::TUser utilisateur(986, QStringLiteral("RECETTES"));
        qor::SessionContext contexte = Contexte();
        // The context holds a plain pointer, so the user is declared before it and outlives it.
        contexte.user = &utilisateur;
        // The restricted pass comes first and its refused save leaves the order untouched. The
        // second pass proves that the empty lists came from the restriction and not from missing
        // data.
        for (const bool restreint : {true, false}) {
            SCOPED_TRACE(restreint);
            Sql(restreint ? QStringLiteral("UPDATE ACCEDE SET RESTRICTION_SERVICE_ID = 9861 WHERE UTILISATEUR_ID = 986")
                          : QStringLiteral("UPDATE ACCEDE SET RESTRICTION_SERVICE_ID = NULL WHERE UTILISATEUR_ID = 986"));
            // A new module is built after the update, so nothing read under the other setting is
            // carried over.
            TdmRecExtEnAttente dm(*poste.dm, contexte);
            EXPECT_EQ(dm.GetDebiteurs(-1), restreint ? QStringList() : QStringList{QStringLiteral("ENTREPRISE")});
            EXPECT_EQ(dm.GetRecExtourne(QStringLiteral("ENTREPRISE"), -1).size(), restreint ? 0u : 1u);
            if (restreint) {
                EXPECT_THROW(dm.EnregistrerExtourne(986701, 986901, 2, QString()), qor::EDBMAJImpossible);
                EXPECT_EQ(Realise().toStdString(), "400.0000");
                EXPECT_EQ(Lignes(986701).toStdString(), "");
            }
        }
    }
    // The inner block has already destroyed the user, the context and the modules when the global
    // pointer is cleared.
    qor::SetDmMain(nullptr);
}
