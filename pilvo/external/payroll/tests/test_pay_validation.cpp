// The validation of received pay liquidations: incomplete records block it; groups by chapter,
// account, nature account, the reference's first 30 characters, accounts and supplier, one
// liquidation of origin "P" each, documents counted once per record; rejected records confirmed and
// turned into nothing; only the pay receptions read are confirmed; two validations at once.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <thread>

#include "db/testing/books_balanced.h"
#include "db/testing/test_database.h"
#include "framework/data_module.h"
#include "pilvo/expenses/tests/lock_wait.h"
#include "pilvo/external/payroll/pay_list_report.h"
#include "pilvo/external/payroll/pay_validation.h"
#include "pilvo/external/revenues/tests/support_external.h"
#include "platform/db/statement.h"

using namespace qor::pilvo::external;
using namespace external_test;

namespace {

// Budget line 986504 (chapter A1, account 98661, code PAY); reception 986611 holding: two records
// whose references differ after the 30th character, one with two lines; a rejected record.
void Payes() {
    // Records 986901 and 986902 agree in supplier, accounts and budget line. Their references
    // differ from the 31st character on: both begin with "Paye de mars 2018 personnels A",
    // followed by "ED" or "ESH". Record 986903 is rejected, has no supplier, and its line has no
    // nature account. Lines of liquidations are deleted before the liquidations through which they
    // are found.
    for (const char* s : {
             "DELETE FROM LIQUIDATIONS_IMPUTATIONS WHERE LIQUIDATION_ID IN (SELECT LIQUIDATION_ID FROM "
             "LIQUIDATIONS WHERE "
             "ETABLISSEMENT_ID = '0750086R')",
             "DELETE FROM LIQUIDATIONS_AFFECTATIONS WHERE LIQUIDATION_ID IN (SELECT LIQUIDATION_ID FROM "
             "LIQUIDATIONS WHERE "
             "ETABLISSEMENT_ID = '0750086R')",
             "DELETE FROM LIQUIDATIONS WHERE ETABLISSEMENT_ID = '0750086R'",
             "DELETE FROM PAYES_IMPUTATIONS WHERE PAYE_ID BETWEEN 986000 AND 986999",
             "DELETE FROM PAYES WHERE PAYE_ID BETWEEN 986000 AND 986999",
             "DELETE FROM CHAPITRES WHERE CHAPITRE_ID = 986061",
             "DELETE FROM CODES_GESTIONS WHERE CODE_GESTION_ID = 986071",
             "DELETE FROM FOURNISSEURS WHERE FOURNISSEUR_ID = 986081",
             "INSERT INTO CHAPITRES_REFERENCES (CHAPITRE_REFERENCE_ID, CODE, LIBELLE) VALUES (986051, 'A1', "
             "'Activités') "
             "ON DUPLICATE KEY UPDATE CODE = 'A1'",
             "INSERT INTO CHAPITRES (CHAPITRE_ID, ETABLISSEMENT_ID, CHAPITRE_REFERENCE_ID) VALUES (986061, "
             "'0750086R', 986051)",
             "INSERT INTO CODES_GESTIONS (CODE_GESTION_ID, ETABLISSEMENT_ID, CODE_GESTION) VALUES (986071, "
             "'0750086R', 'PAY')",
             "INSERT INTO IMPUTATIONS (IMPUTATION_ID, SERVICE_ID, COMPTE_ID, CHAPITRE_ID, CODE_GESTION_ID, "
             "BUDGETISE) VALUES "
             "(986504, 986102, 986301, 986061, 986071, 10000)",
             "INSERT INTO FOURNISSEURS (FOURNISSEUR_ID, NUMERO, RAISON_SOCIALE) VALUES (986081, '012345', "
             "'RECTORAT')",
             "INSERT INTO RECEPTIONS (RECEPTION_ID, ETABLISSEMENT_ID, ORIGINE, NUMERO, CONFIRME) VALUES "
             "(986611, '0750086R', 'PY', "
             "986611, 'N')",
             "INSERT INTO PAYES (PAYE_ID, RECEPTION_ID, FOURNISSEUR_ID, REFERENCE, COMPTE_REGLEMENT, "
             "COMPTE_LIAISON, NB_PIECES, REJET) "
             "VALUES (986901, 986611, 986081, 'Paye de mars 2018 personnels AED', '5151', '4721', 2, 'N'), "
             "(986902, 986611, 986081, 'Paye de mars 2018 personnels AESH', '5151', '4721', 3, 'N'), "
             "(986903, 986611, NULL, 'Inconnu', '5151', '4721', 1, 'O')",
             "INSERT INTO PAYES_IMPUTATIONS (PAYE_IMPUTATION_ID, PAYE_ID, IMPUTATION_ID, COMPTE_ID, MONTANT, "
             "CHAPITRE, COMPTE, "
             "CODE_GESTION) VALUES (986921, 986901, 986504, 986302, 100, 'A1', '98661', 'PAY'), "
             "(986922, 986901, 986504, 986302, 50, 'A1', '98661', 'PAY'), (986923, 986902, 986504, 986302, "
             "25.5, 'A1', '98661', 'PAY'), "
             "(986924, 986903, 986504, NULL, 70, 'A1', '98661', 'PAY')",
         })
        Sql(QString::fromUtf8(s));
}

class ValidationPayes : public ::testing::Test {
  protected:
    // Payes inserts reception 986611 without deleting it first, so the base must already be free
    // of that id when it runs.
    void SetUp() override {
        PreparerBase();
        Payes();
    }
    Poste poste;
};

}  // namespace

// Goes from a blocked validation to a successful one on the same object, and then checks the one
// liquidation that results and which receptions were confirmed.
TEST_F(ValidationPayes, GroupsIntoLiquidations) {
    TdmLiqExt dm(*poste.dm, Contexte());
    // A line without nature account blocks, unless its record is rejected.
    Sql(QStringLiteral("UPDATE PAYES_IMPUTATIONS SET COMPTE_ID = NULL WHERE PAYE_IMPUTATION_ID = 986923"));
    EXPECT_FALSE(dm.ToutesCompletes());
    // Valider makes the completeness check again itself, so a caller that skipped ToutesCompletes
    // is still stopped. It answers with a message, not with an exception.
    EXPECT_EQ(dm.Valider().message.toStdString(),
              "Il reste des liquidations incomplètes : la Validation n'est pas autorisée.");
    Sql(QStringLiteral("UPDATE PAYES_IMPUTATIONS SET COMPTE_ID = 986302 WHERE PAYE_IMPUTATION_ID = 986923"));
    ASSERT_TRUE(dm.ToutesCompletes());
    // A reception of another kind is not confirmed with them.
    Sql(QStringLiteral(
        "INSERT INTO RECEPTIONS (RECEPTION_ID, ETABLISSEMENT_ID, ORIGINE, NUMERO, CONFIRME) VALUES (986612, "
        "'0750086R', 'RE', 1, 'N')"));
    const TResultatValidationPaye r = dm.Valider();
    ASSERT_TRUE(r.validee) << r.message.toStdString();
    // Two records give one liquidation, since their references are equal once cut to 30
    // characters. The rejected record gives none.
    EXPECT_EQ(r.liquidations, 1);
    // The sum is 100 + 50 + 25.5 = 175.5, without the 70 of the rejected record. The documents are
    // 2 + 3 = 5: counting them once per line would give 2 + 2 + 3 = 7, because record 986901 has
    // two lines.
    EXPECT_EQ(
        Texte(QStringLiteral("SELECT CONCAT(COUNT(*), ' ', MAX(L.ORIGINE), ' ', (SELECT SUM(LI.MONTANT) FROM "
                             "LIQUIDATIONS_IMPUTATIONS LI JOIN LIQUIDATIONS X ON X.LIQUIDATION_ID = "
                             "LI.LIQUIDATION_ID WHERE "
                             "X.ETABLISSEMENT_ID = '0750086R'), ' ', MAX(L.NB_PIECES), ' ', "
                             "MAX(L.REFERENCE)) FROM LIQUIDATIONS L "
                             "WHERE L.ETABLISSEMENT_ID = '0750086R'"))
            .toStdString(),
        "1 P 175.5000 5 Paye de mars 2018 personnels A");
    // Reception 986611 is confirmed although one of its records was rejected. Reception 986612, of
    // origin RE, stays at N.
    EXPECT_EQ(Texte(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(RECEPTION_ID, CONFIRME) ORDER BY "
                                   "RECEPTION_ID) FROM RECEPTIONS WHERE "
                                   "ETABLISSEMENT_ID = '0750086R'"))
                  .toStdString(),
              "986611O,986612N");
    qor::testing::ExpectBooksBalanced(Base());
}

TEST_F(ValidationPayes, TwoValidationsAtOnce) {
    // The second user needs a connection of its own: it is the lock held by the first transaction
    // that makes it wait.
    Poste autre;
    TdmLiqExt premier(*poste.dm, Contexte()), second(*autre.dm, Contexte());
    auto journal = qor::testing::TestDatabase::Instance().ConnectApp();
    qor::TdmModeleModule::SetMainConnection(journal.get());
    auto administrateur = qor::testing::TestDatabase::Instance().ConnectAdmin();
    // Asked before the thread exists, because the thread will be using this connection when the
    // wait is looked for.
    const auto connexion = static_cast<unsigned long>(
        qor::db::ScalarInteger(autre.dm->MyConnection(), QStringLiteral("SELECT CONNECTION_ID()")));
    TResultatValidationPaye deuxieme;
    std::thread t;
    // Called while the first validation holds its lock. The second is started there, and the first
    // goes on once the server shows the other waiting on a statement that reads RECEPTIONS. This
    // order makes sure that the two really overlap.
    premier.SetApresVerrou([&] {
        // If the hook is called again, the thread already started is kept; replacing a joinable
        // std::thread would end the program.
        if (t.joinable()) return;
        t = std::thread([&] { deuxieme = second.Valider(); });
        EXPECT_TRUE(
            qor::testing::AttendreVerrou(*administrateur, connexion, QStringLiteral("%FROM RECEPTIONS%")));
    });
    EXPECT_TRUE(premier.Valider().validee);
    // deuxieme is written by the other thread, so it is read after the join and not before.
    t.join();
    // Once the lock is released, the second validation no longer finds anything to confirm and
    // says so by its result. The single liquidation counted below shows that the records were not
    // turned into liquidations twice.
    EXPECT_FALSE(deuxieme.validee);
    EXPECT_EQ(deuxieme.message.toStdString(), "Validation effectuée par un autre utilisateur");
    EXPECT_EQ(Texte(QStringLiteral("SELECT COUNT(*) FROM LIQUIDATIONS WHERE ETABLISSEMENT_ID = '0750086R'")),
              "1");
    // Cleared while journal still exists, since what was set is a raw pointer to it.
    qor::TdmModeleModule::SetMainConnection(nullptr);
    qor::testing::ExpectBooksBalanced(Base());
}

// The detail's nature account: given to every line of the record, the establishment's account opened
// when missing; refused once the record's reception is validated.
TEST_F(ValidationPayes, TheNatureAccount) {
    // Without an account of the establishment for reference 986209, the assignment below cannot
    // find one and has to open it.
    Sql(QStringLiteral(
        "DELETE FROM COMPTES WHERE COMPTE_REFERENCE_ID = 986209 AND ETABLISSEMENT_ID = '0750086R'"));
    Sql(
        QStringLiteral("INSERT INTO COMPTES_REFERENCES (COMPTE_REFERENCE_ID, NUMERO, LIBELLE, UTILISATION) "
                       "VALUES (986209, '98669', "
                       "'Traitements', 'D') ON DUPLICATE KEY UPDATE UTILISATION = 'D'"));
    TdmLiqExt dm(*poste.dm, Contexte());
    // The second argument is the id of a reference account, not of an establishment's account,
    // which is why the check below goes through COMPTES to find 986209 again.
    dm.AffecterCompteNature(986901, 986209);
    // Record 986901 has two lines, 986921 and 986922. One distinct account means that both
    // received the same one.
    EXPECT_EQ(Texte(QStringLiteral("SELECT CONCAT(COUNT(DISTINCT PI.COMPTE_ID), ' ', "
                                   "MAX(C.COMPTE_REFERENCE_ID)) FROM PAYES_IMPUTATIONS PI "
                                   "JOIN COMPTES C ON C.COMPTE_ID = PI.COMPTE_ID WHERE PI.PAYE_ID = 986901"))
                  .toStdString(),
              "1 986209");
    // Stands in for another user's validation. Record 986902 belongs to this reception too, so its
    // change must now be refused.
    Sql(QStringLiteral("UPDATE RECEPTIONS SET CONFIRME = 'O' WHERE RECEPTION_ID = 986611"));
    try {
        dm.AffecterCompteNature(986902, 986209);
        ADD_FAILURE() << "saved";
    } catch (const qor::EDBMAJImpossible& e) {
        EXPECT_EQ(
            e.Message().toStdString(),
            "La liquidation a été validée par un autre utilisateur. \rPensez à actualiser vos données. ");
    }
    EXPECT_EQ(
        Texte(QStringLiteral("SELECT COMPTE_ID FROM PAYES_IMPUTATIONS WHERE PAYE_IMPUTATION_ID = 986923")),
        "986302");
}

// The printed list under each selection, read back by pdftotext: a record once with its lines, its
// faults told; nothing to print gives no report.
TEST_F(ValidationPayes, ThePrintedList) {
    // Qt keeps references to argc and argv for as long as the application object lives, so they
    // are static like the object itself. The report needs that object for its fonts.
    static int argc = 1;
    static char nom[] = "test_pay_validation";
    static char* argv[] = {nom, nullptr};
    static QGuiApplication app(argc, argv);
    Sql(QStringLiteral("UPDATE PAYES SET ERREURS = 'F' WHERE PAYE_ID = 986903"));
    Sql(QStringLiteral("UPDATE PAYES_IMPUTATIONS SET ERREURS = 'I' WHERE PAYE_IMPUTATION_ID = 986924"));
    qor::TEntetePage entete;
    entete.academie = QStringLiteral("PARIS");
    entete.etablissementId = QString::fromLatin1(kEtab);
    entete.exercice = 2018;
    entete.dateTravail = QDate(2018, 3, 15);
    QTemporaryDir d;
    // Prints the list for one selection and returns its text, or an empty string when there is no
    // report. Each call writes over the same liste.pdf, so the text is read before the next call.
    // The -layout option keeps the columns apart, on which the search for " PAY " with its spaces
    // depends, and "-" sends the text to standard output.
    const auto texte = [&](int selection) {
        auto r = EditionLiqExt(Base(), QString::fromLatin1(kEtab), selection, entete);
        if (!r) return QString();
        const QString pdf = d.filePath(QStringLiteral("liste.pdf"));
        r->printToPdf(pdf);
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        EXPECT_TRUE(p.waitForFinished(60000));
        return QString::fromUtf8(p.readAllStandardOutput());
    };
    const QString toutes = texte(0);
    EXPECT_TRUE(toutes.contains(QStringLiteral("LIQUIDATIONS EXTERNES EN ATTENTE"))) << toutes.toStdString();
    EXPECT_TRUE(toutes.contains(QStringLiteral("Toutes les liquidations")));
    // Record 986901 has two lines but its reference must appear once. The lines are counted by
    // their code further down: two for 986901, one for 986902 and one for 986903 make 4.
    EXPECT_EQ(toutes.count(QStringLiteral("Paye de mars 2018 personnels AED")), 1);
    EXPECT_EQ(toutes.count(QStringLiteral("Paye de mars 2018 personnels AESH")), 1);
    EXPECT_EQ(toutes.count(QStringLiteral("Inconnu")), 1);
    EXPECT_EQ(toutes.count(QStringLiteral(" PAY ")), 4);  // one per amount line
    EXPECT_TRUE(toutes.contains(QStringLiteral("Fournisseur inconnu")));
    EXPECT_TRUE(toutes.contains(QStringLiteral("Imputation incorrecte")));
    EXPECT_TRUE(toutes.contains(QStringLiteral("012345")));
    // Selection 2 holds the rejected records, here 986903 alone. The absence of "AED" shows that
    // the others are left out.
    const QString rejetees = texte(2);
    EXPECT_TRUE(rejetees.contains(QStringLiteral("Liquidations rejetées")));
    EXPECT_TRUE(rejetees.contains(QStringLiteral("Inconnu")));
    EXPECT_FALSE(rejetees.contains(QStringLiteral("AED")));
    // No line holds a class heading: nothing to complete, no report.
    EXPECT_EQ(EditionLiqExt(Base(), QString::fromLatin1(kEtab), 1, entete), nullptr);
}
