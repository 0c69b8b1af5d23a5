// The settlement run with its file: the presentation date and folder refused with their texts, the
// 240-character file given its name only after the commit, paper orders without file, transfers the
// file cannot carry, a folder gone
// at the run and a second user's run refused, neither leaving a settlement nor a file, a full disk
// settling nothing; the slip of other payments of a split mandate.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "framework/exceptions.h"
#include "db/testing/books_balanced.h"
#include "framework/transaction_guard.h"
#include "ledrin/payments/tests/support_payments.h"
#include "ledrin/settlement/settlement_reports.h"
#include "ledrin/settlement/settlements.h"
#include "platform/file/testing/full_disk.h"
#include "platform/report/document.h"

using namespace payments_test;
using qor::ledrin::settlement::TDemandeReglement;
using qor::ledrin::settlement::TdmReglement;
using qor::ledrin::settlement::TModeReglement;

namespace {

// The payments belong to this establishment, while the deposit account that settles them belongs
// to 0750001A.
const QString kCollege = QStringLiteral("0750002B");

// What the folder holds, hidden entries included.
QStringList contenu(const QString& dossier) {
    // Hidden entries count so that a temporary file with a dotted name would be seen too. Dot and
    // dot-dot are left out, so an empty folder gives an empty list, and sorting by name keeps
    // comparisons stable.
    return QDir(dossier).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// Prepares one payment line of 10, validated and due by transfer on deposit account 1. Tests
// change single settings from there, so a refusal can be traced to the piece they changed.
class Execution : public ::testing::Test {
  protected:
    void SetUp() override {
        PreparerBase();
        Sql("DELETE FROM CALENDRIER_BDF");
        // 15 June, 30 July and 31 July are open, so that the rules on the work date and on the 45
        // days decide alone for those dates. 20 June has no row on purpose: a date absent from the
        // calendar must count as closed.
        Sql("INSERT INTO CALENDRIER_BDF (DATE_BDF, STATUT) VALUES ('2018-06-18', 'O'), ('2018-06-16', 'F'), "
            "('2018-06-19', 'I'), ('2018-07-30', 'O'), ('2018-07-31', 'O'), ('2018-06-15', 'O')");
        // The references to deposit accounts are emptied before the accounts are deleted, so that
        // no establishment or agency points to a row that is gone.
        Sql("UPDATE ETABLISSEMENTS SET COMPTE_DEPOT_ID = NULL");
        Sql("UPDATE AGENCES SET CCP_ID = NULL");
        Sql("DELETE FROM COMPTES_DEPOTS");
        // The account has a RIB and both Banque de France codes, enough for the bank file, but no
        // account holder. That gap is what makes the SEPA run refuse below.
        Sql("INSERT INTO COMPTES_DEPOTS (COMPTE_DEPOT_ID, ETABLISSEMENT_ID, LIBELLE, RIB, GUICHET_BDF, REMETTANT_BDF) "
            "VALUES (1, '0750001A', 'TRESOR', '30004 00001 00000000001 12', '75000', '123456')");
        Sql("UPDATE ETABLISSEMENTS SET COMPTE_DEPOT_ID = 1");
        Sql("UPDATE COMPTES_CG SET CLASSE = LEFT(NUMERO, 1)");
        Sql("UPDATE CONSTANTES SET SEPA = 'N'");
        Sql("INSERT INTO FONCTION_COMPTE (COMPTE_REFERENCE_ID, FONCTION_ID) SELECT COMPTE_REFERENCE_ID, 'PMECR' FROM "
            "COMPTES_REFERENCES_PLAN WHERE NUMERO = '5151'");
        Sql("INSERT IGNORE INTO CLASSEMENTS_REGLEMENTS (CLASSEMENT_REGLEMENT_ID, LIBELLE) VALUES (6, 'Classe 6'), (7, "
            "'Classe 7')");
        // The mode may already exist in the base, so its two classes are forced either way. The
        // line below has branch 00001, as the deposit account has, which puts it in class 6 rather
        // than 7.
        Sql("INSERT INTO MODES_PAIEMENTS (MODE_PAIEMENT_ID, LIBELLE, CLASSEMENT_SUR_PLACE, CLASSEMENT_EXTERNE) VALUES (66, "
            "'VIREMENT', 6, 7) ON DUPLICATE KEY UPDATE CLASSEMENT_SUR_PLACE = 6, CLASSEMENT_EXTERNE = 7");
        Sql("INSERT INTO BENEFICIAIRES_PAIEMENTS (BENEFICIAIRE_PAIEMENT_ID, ETABLISSEMENT_ID, NUMERO, RAISON_SOCIALE, "
            "ORIGINE) VALUES (1, '0750002B', 'F00001', 'PAPETERIE', 'O')");
        Sql("INSERT INTO PAIEMENTS (PAIEMENT_ID, ETABLISSEMENT_ID, ORIGINE_ID, ETAB_ID) VALUES (1, '0750002B', 'I', 2)");
        Sql("INSERT INTO PAIEMENTS_ORDO (PAIEMENT_ID, BENEFICIAIRE_PAIEMENT_ID) VALUES (1, 1)");
        Sql("INSERT INTO OPERATIONS_BUDGETAIRES (OPERATION_BUDGETAIRE_ID, ETSNUM, MONTANT, REFECRIT, ECRCOD, PAIEMENT_ID, "
            "ETAT_ECRITURE) VALUES (1, '0750002B', 10, 'MANDAT 2018 BORD 0007 00042', 'MD', 1, 'OK')");
        // Validated, not deferred and marked for settlement on account 5151: this is the one line
        // the runs can stamp. The account's id is looked up by its number.
        Sql(QStringLiteral("INSERT INTO LIGNES_PAIEMENTS (LIGNE_PAIEMENT_ID, PAIEMENT_ID, MONTANT, DIFFERER, REGLEMENT, "
                           "TYPE_DESTINATAIRE_ID, COMPTE_CG_ID, DATE_VALIDATION, RIB, REFERENCE, MODE_PAIEMENT_ID) VALUES (1, 1, "
                           "10, 'N', 'O', 'B', %1, '2018-06-10', '10107000019999999999944', 'FACT 1', 66)")
                .arg(Compte(kCollege, QStringLiteral("5151"))));
    }
    // The setting is a row of the base and outlives the fixture. This also runs after a failed
    // assertion or a skipped test.
    void TearDown() override { Sql("UPDATE CONSTANTES SET SEPA = 'O'"); }
    // A request valid as it stands: 18 June is later than the work date of 15 June and open in the
    // calendar. The settlement id and number keep their defaults, which asks for a new settlement;
    // a redo fills them in.
    TDemandeReglement demande(TModeReglement mode) const {
        TDemandeReglement d;
        d.compteDepot = 1;
        d.mode = mode;
        d.presentation = QDate(2018, 6, 18);
        d.dossier = dossier.path();
        return d;
    }
    Poste poste;
    qor::SessionContext ctx = College();
    // Created empty for each test and removed with its contents afterwards, so whatever contenu
    // lists was left by the test itself.
    QTemporaryDir dossier;
};

}  // namespace

// The expected text tells which check answered, and an empty text means that the date and folder
// are accepted.
TEST_F(Execution, PresentationDateAndFolderRefusedWithTheirTexts) {
    TdmReglement dm(*poste.dm, ctx);
    // The cases are counted from this date, so nothing below would hold with another. 15 June plus
    // 45 days is 30 July, the last date accepted under SEPA; 31 July is the 46th day and passes
    // without SEPA.
    ASSERT_EQ(ctx.dateTravail, QDate(2018, 6, 15));
    const QString absent = dossier.filePath(QStringLiteral("absent"));
    struct Cas {
        QDate date;
        QString dossier;
        bool sepa;
        const char* texte;
    };
    // A date equal to the work date is refused, so the rule is strictly later. 6 January 2020 has
    // no calendar row either, yet the financial year is what gets told: that check comes before
    // the calendar. A folder of blanks is refused as not entered, while a null string passes.
    const Cas cas[] = {
        {QDate(2018, 6, 15), dossier.path(), false, "La date de règlement doit être postérieure à la date de travail."},
        {QDate(2018, 7, 31), dossier.path(), true,
         "La date de règlement ne doit pas être postérieure de plus de 45 jours à la date de travail."},
        {QDate(2018, 7, 30), dossier.path(), true, ""},
        {QDate(2018, 7, 31), dossier.path(), false, ""},
        {QDate(2020, 1, 6), dossier.path(), false, "La date de règlement doit appartenir à l'exercice courant (ou suivant)."},
        {QDate(2018, 6, 16), dossier.path(), false, "La Banque de France est fermée ce jour là."},
        {QDate(2018, 6, 20), dossier.path(), false, "La Banque de France est fermée ce jour là."},
        {QDate(2018, 6, 19), dossier.path(), false, "A cette date nous ne savons pas si la Banque de France est ouverte."},
        {QDate(2018, 6, 18), QStringLiteral("  "), false, "Le répertoire n'a pas été saisi"},
        {QDate(2018, 6, 18), absent, false, "Le répertoire est inexistant."},
        {QDate(2018, 6, 18), QString(), false, ""},  // paper orders: no folder asked
    };
    // toStdString gives UTF-8, so the accented texts match as long as the compiler keeps the
    // literals of this source in UTF-8.
    for (const Cas& c : cas)
        EXPECT_EQ(dm.ControleDateDossier(c.date, c.dossier, c.sepa).toStdString(), c.texte)
            << c.date.toString(Qt::ISODate).toStdString() << " " << c.dossier.toStdString();
}

TEST_F(Execution, BankFileNamedOnlyAfterTheCommit) {
    TdmReglement dm(*poste.dm, ctx);
    const auto issue = dm.ExecuterReglement(demande(TModeReglement::Bdf));
    EXPECT_EQ(issue.reglement.numero, 1);
    EXPECT_TRUE(issue.avertissement.isEmpty());
    EXPECT_EQ(issue.fichier, dossier.filePath(QStringLiteral("0750001A.BDF")));
    // The whole folder is compared, not just the presence of the file, so a leftover under another
    // name fails here.
    EXPECT_EQ(contenu(dossier.path()), QStringList{QStringLiteral("0750001A.BDF")}) << "no temporary file left";
    QFile f(issue.fichier);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The records follow one another without line ends: 720 bytes exactly.
    EXPECT_EQ(f.size(), 3 * 240) << "header, one transfer, total";
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM LIGNES_PAIEMENTS WHERE REGLEMENT_ID IS NOT NULL"), 1);
    // A redo of that settlement writes its file again, in place of the old one.
    f.close();
    // Closed first because Windows refuses to remove an open file. With the file gone, finding it
    // again proves that the redo wrote it.
    QFile::remove(issue.fichier);
    // The id and number name an existing settlement, so the redo must reuse it: the count of
    // settlements stays at 1.
    auto redo = demande(TModeReglement::Bdf);
    redo.reglement = issue.reglement.id;
    redo.numero = issue.reglement.numero;
    EXPECT_EQ(dm.ExecuterReglement(redo).fichier, issue.fichier);
    EXPECT_TRUE(QFile::exists(issue.fichier));
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM REGLEMENTS"), 1);
}

// A line of 10.005: the slips' list and the file both pay 10.00, the fraction of a cent dropped, and
// the file's total adds it.
TEST_F(Execution, SlipsAndFilePayOneTruncatedAmount) {
    // The third decimal is the point of the test: rounding would give 10.01 and truncation gives
    // 10.00.
    Sql("UPDATE LIGNES_PAIEMENTS SET MONTANT = 10.005");
    TdmReglement dm(*poste.dm, ctx);
    ASSERT_TRUE(dm.InfoBDFOK(1, 1, QStringLiteral("0750001A")));
    const auto bre = dm.ChargerListeBRE(true, 1, -1, true);
    ASSERT_EQ(bre.size(), 1u);
    // Four decimals are shown because a remaining 10.0050 could be hidden by a display in two.
    EXPECT_EQ(bre[0].montant.toString(4), "10.0000");
    const auto issue = dm.ExecuterReglement(demande(TModeReglement::Bdf));
    QFile f(issue.fichier);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray octets = f.readAll();
    ASSERT_EQ(octets.size(), 3 * 240);
    // The amount fills the last 12 characters of a 240-character record, from offset 228, in cents
    // padded with zeros: 10.00 gives 000000001000, where a rounded amount would end in 1001. The
    // transfer is the second record, starting at 240, and the total is the third, starting at 480.
    EXPECT_EQ(octets.mid(240 + 228, 12), "000000001000");
    EXPECT_EQ(octets.mid(480 + 228, 12), "000000001000");
}

TEST_F(Execution, PaperOrdersWriteNoFile) {
    TdmReglement dm(*poste.dm, ctx);
    auto d = demande(TModeReglement::Papier);
    // clear() leaves a null string, the value that ControleDateDossier accepts as no folder asked,
    // unlike a string of blanks.
    d.dossier.clear();
    const auto issue = dm.ExecuterReglement(d);
    EXPECT_TRUE(issue.fichier.isEmpty());
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM REGLEMENTS"), 1);
    EXPECT_TRUE(contenu(dossier.path()).isEmpty());
}

TEST_F(Execution, FolderGoneRefusesTheRun) {
    TdmReglement dm(*poste.dm, ctx);
    auto d = demande(TModeReglement::Bdf);
    // This folder is never created. ControleDateDossier is not called here, so the refusal has to
    // come from the run itself.
    d.dossier = dossier.filePath(QStringLiteral("retire"));
    try {
        dm.ExecuterReglement(d);
        // Reached when the run throws nothing. The failure is not fatal, so the counts below are
        // still checked and show what was written.
        ADD_FAILURE() << "settled without its file";
    } catch (const qor::EQorError& e) {
        EXPECT_TRUE(e.Message().endsWith(QString::fromUtf8("Le règlement n'est pas effectué"))) << e.Message().toStdString();
    }
    // The settlement row and the stamp on the line are separate writes, so both are checked to be
    // undone.
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM REGLEMENTS"), 0);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM LIGNES_PAIEMENTS WHERE REGLEMENT_ID IS NOT NULL"), 0);
}

// The bank file onto a disk that cannot take it: the run is refused before its commit, telling the
// file by its own name; nothing settled, nothing left in the folder.
TEST_F(Execution, FullDiskSettlesNothing) {
    qor::file::testing::FullDisk disque;
    // Without such a disk the test proves nothing, so it is skipped with the reason instead of
    // passing.
    if (!disque.ready()) GTEST_SKIP() << disque.reason().toStdString();
    TdmReglement dm(*poste.dm, ctx);
    auto d = demande(TModeReglement::Bdf);
    d.dossier = disque.path();
    try {
        const auto issue = dm.ExecuterReglement(d);
        ADD_FAILURE() << "settled onto a full disk: " << issue.fichier.toStdString();
    } catch (const qor::EQorError& e) {
        // The path told must end in the final name, although the final name is given only after
        // the commit; a temporary name would mean nothing to the user. The carriage return parts
        // the cause from its consequence.
        EXPECT_EQ(e.Message(), QString::fromUtf8("Espace disque insuffisant : le fichier « ") + disque.filePath("0750001A.BDF") +
                                   QString::fromUtf8(" » n'a pas pu être écrit.\rLe règlement n'est pas effectué"));
    }
    EXPECT_EQ(disque.leftFiles(), QStringList());
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM REGLEMENTS"), 0);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM LIGNES_PAIEMENTS WHERE REGLEMENT_ID IS NOT NULL"), 0);
    qor::testing::ExpectBooksBalanced(poste.dm->MyConnection());
}

// A transfer file whose deposit account has no account holder cannot carry the transfers: the run
// is refused whole rather than counting the supplier paid without an order to the bank.
TEST_F(Execution, TransfersTheFileCannotCarryRefuseTheRun) {
    // Turns on the SEPA setting that the fixture had put off; the fixture's account still has no
    // holder.
    Sql("UPDATE CONSTANTES SET SEPA = 'O'");
    TdmReglement dm(*poste.dm, ctx);
    try {
        const auto issue = dm.ExecuterReglement(demande(TModeReglement::Sepa));
        ADD_FAILURE() << "settled without its file: " << issue.fichier.toStdString();
    } catch (const qor::EQorError& e) {
        EXPECT_EQ(e.Message(), QString::fromUtf8("Vous devez renseigner ou compléter les informations du teneur de compte."));
    }
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM REGLEMENTS"), 0);
    // The transfer number is a stamp of its own: a line that kept one would look sent to the bank
    // although it has no settlement.
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM LIGNES_PAIEMENTS WHERE REGLEMENT_ID IS NOT NULL OR NUMERO_VIREMENT IS NOT NULL"), 0);
    EXPECT_TRUE(contenu(dossier.path()).isEmpty()) << contenu(dossier.path()).join(' ').toStdString();
}

// Two users settle the one deposit account: the second is rolled back and leaves no file.
TEST_F(Execution, SecondUserRolledBackLeavesNoFile) {
    // A second workstation with its own connection, since a transaction does not wait for locks it
    // holds itself.
    Poste autre;
    TdmReglement premier(*autre.dm, ctx);
    TdmReglement second(*poste.dm, ctx);
    {
        qor::TransactionGuard t(*autre.dm);
        // The settlement is created by hand because a complete run would commit at once, and the
        // account must still be locked when the second user starts.
        premier.CreerReglement(1, QDateTime(QDate(2018, 6, 15), QTime(0, 0)));
        // Both users run in one thread, so the first cannot commit while the second waits: the
        // second run has to end by itself with an error.
        EXPECT_THROW(second.ExecuterReglement(demande(TModeReglement::Bdf)), qor::EQorError);
        EXPECT_TRUE(contenu(dossier.path()).isEmpty()) << contenu(dossier.path()).join(' ').toStdString();
        t.Commit();
    }
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM REGLEMENTS"), 1);
}

// A mandate paid in two equal lines by a mode of class 2: the slip of other payments lists both,
// each with its own amount, and totals them; the line of the bank file is not on it.
TEST_F(Execution, OtherPaymentsOfASplitMandateTotalTheirLines) {
    Sql("INSERT IGNORE INTO CLASSEMENTS_REGLEMENTS (CLASSEMENT_REGLEMENT_ID, LIBELLE) VALUES (2, 'Autres')");
    // Both classes are 2, so the place of the bank does not matter and the lines need no RIB.
    Sql("INSERT INTO MODES_PAIEMENTS (MODE_PAIEMENT_ID, LIBELLE, CLASSEMENT_SUR_PLACE, CLASSEMENT_EXTERNE) VALUES (62, "
        "'NUMERAIRE', 2, 2) ON DUPLICATE KEY UPDATE CLASSEMENT_SUR_PLACE = 2, CLASSEMENT_EXTERNE = 2");
    Sql("INSERT INTO PAIEMENTS (PAIEMENT_ID, ETABLISSEMENT_ID, ORIGINE_ID, ETAB_ID) VALUES (2, '0750002B', 'I', 2)");
    Sql("INSERT INTO PAIEMENTS_ORDO (PAIEMENT_ID, BENEFICIAIRE_PAIEMENT_ID) VALUES (2, 1)");
    Sql("INSERT INTO OPERATIONS_BUDGETAIRES (OPERATION_BUDGETAIRE_ID, ETSNUM, MONTANT, REFECRIT, ECRCOD, PAIEMENT_ID, "
        "ETAT_ECRITURE) VALUES (2, '0750002B', 60, 'MANDAT 2018 BORD 0007 00050', 'MD', 2, 'OK')");
    for (int id : {21, 22})
        Sql(QStringLiteral("INSERT INTO LIGNES_PAIEMENTS (LIGNE_PAIEMENT_ID, PAIEMENT_ID, MONTANT, DIFFERER, REGLEMENT, "
                           "TYPE_DESTINATAIRE_ID, COMPTE_CG_ID, DATE_VALIDATION, REFERENCE, MODE_PAIEMENT_ID) VALUES (%1, 2, "
                           "30, 'N', 'O', 'B', %2, '2018-06-10', 'FACT 50', 62)")
                .arg(id)
                .arg(Compte(kCollege, QStringLiteral("5151"))));
    TdmReglement dm(*poste.dm, ctx);
    // -1 asks for the payments still due; a settlement id asks for those it has paid.
    const auto autres = dm.SelectAutresPaiements(1, -1, true);
    ASSERT_EQ(autres.size(), 2u) << "equal lines are not merged";
    EXPECT_EQ(autres[0].montant.toString(2), "30.00") << "each line's own amount, not the mandate's";
    auto r = qor::ledrin::settlement::CreerBordereauAutresPaiements(autres, qor::TEntetePage{}, QStringLiteral("LYC AGENCE"));
    const QString page = r->render()->textDump();
    EXPECT_TRUE(page.contains(QStringLiteral("BORDEREAU DES AUTRES PAIEMENTS")));
    EXPECT_EQ(page.count(QStringLiteral("FACT 50")), 2) << page.toStdString();
    EXPECT_FALSE(page.contains(QStringLiteral("FACT 1"))) << "the bank file's line";
    // The decimal mark may be a comma or a point, so both are accepted.
    EXPECT_TRUE(page.contains(QStringLiteral("60,00")) || page.contains(QStringLiteral("60.00"))) << page.toStdString();
    // Settled, the same slip reads the settlement's payments.
    const auto issue = dm.ExecuterReglement(demande(TModeReglement::Bdf));
    // The run made for the bank file also settles these class 2 lines: they move from the due list
    // to the settlement's.
    EXPECT_EQ(dm.SelectAutresPaiements(1, issue.reglement.id, true).size(), 2u);
    EXPECT_TRUE(dm.SelectAutresPaiements(1, -1, true).empty());
}
