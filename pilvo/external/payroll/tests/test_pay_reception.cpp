// The reception of external pay liquidations: pfc.dbf and pfcgf.dbf written by python3-dbf, their
// lines and rejection codes, the supplier code and date conversions, the received flag read back by
// dbfread (set after a commit, untouched after a failure), files known by their digest refused, a
// flagged file never received asked about, two users receiving the same files at once.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <thread>

#include "db/testing/books_balanced.h"
#include "db/testing/test_database.h"
#include "framework/data_module.h"
#include "framework/exceptions.h"
#include "pilvo/expenses/tests/lock_wait.h"
#include "pilvo/external/payroll/pay_reception.h"
#include "pilvo/external/revenues/tests/support_external.h"
#include "platform/db/statement.h"
#include "support_payroll.h"

using namespace qor::pilvo::external;
using namespace external_test;
using namespace payroll_test;

namespace {

// Chapter "A1" with account 98661 and management code "PAY": budget line 986504; supplier 012345.
void Structure() {
    // The order matters: pay lines are found through PAYES, and PAYES through RECEPTIONS. Deleting
    // the receptions first would make the subqueries return nothing and leave the old records
    // behind.
    for (const char* s : {
             "DELETE FROM PAYES_IMPUTATIONS WHERE PAYE_ID IN (SELECT PAYE_ID FROM PAYES WHERE RECEPTION_ID "
             "IN (SELECT RECEPTION_ID FROM "
             "RECEPTIONS WHERE ETABLISSEMENT_ID = '0750086R'))",
             "DELETE FROM PAYES WHERE RECEPTION_ID IN (SELECT RECEPTION_ID FROM RECEPTIONS WHERE "
             "ETABLISSEMENT_ID = '0750086R')",
             "DELETE FROM RECEPTIONS WHERE ETABLISSEMENT_ID = '0750086R'",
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
             "INSERT INTO IMPUTATIONS (IMPUTATION_ID, SERVICE_ID, COMPTE_ID, CHAPITRE_ID, CODE_GESTION_ID) "
             "VALUES "
             "(986504, 986102, 986301, 986061, 986071)",
             "INSERT INTO FOURNISSEURS (FOURNISSEUR_ID, NUMERO, RAISON_SOCIALE) VALUES (986081, '012345', "
             "'RECTORAT')",
         })
        Sql(QString::fromUtf8(s));
}

class ReceptionPayes : public ::testing::Test {
  protected:
    // Structure's budget line names service 986102 and account 986301, which it does not create
    // itself, so it runs after the base preparation.
    void SetUp() override {
        PreparerBase();
        Structure();
    }
    // gtest builds a new fixture for each test, so a test starts with a Poste of its own.
    Poste poste;
};

}  // namespace

// Three records side by side: a known supplier with a negative amount, an unknown supplier, and a
// record whose amounts are all zero. The query below prints for each record its supplier number
// and id, error codes, rejection, date and documents, then its lines as amount, error codes,
// budget line and account.
TEST_F(ReceptionPayes, LinesCodesAndTheFlag) {
    // The five-digit "12345" must come out as "012345" to find supplier 986081, and "180315" as
    // 2018-03-15. Of the five amounts, 120 and -5 become lines and the zeros none.
    auto depot = Deposer({Record("A1 98661", {120, -5, 0, 30, 0}, "12345", "180315"),
                          Record("A1 98661", {40, 0, 0, 0, 0}, "99999", ""),
                          Record("A1 98661", {0, 0, 0, 0, 0}, "012345", "")});
    TdmAssistRecepLiqExt dm(*poste.dm, Contexte());
    const TControlePaye c = dm.ControlerDossier(depot->dossier.path());
    ASSERT_EQ(c.refus.toStdString(), "");
    EXPECT_FALSE(c.confirmerDejaRecu);
    // Starts false, so that true afterwards can come from Receptionner alone.
    bool flag = false;
    const auto reception = dm.Receptionner(flag);
    EXPECT_TRUE(flag);
    EXPECT_EQ(Farv(*depot).toStdString(), "RRR");
    // The first record has no error code of its own, yet it is rejected ("/O") because its -5 line
    // carries M. The second has F for the unknown supplier 099999, no supplier id, and is rejected
    // too. The third has no line at all and is still stored, not rejected.
    EXPECT_EQ(Texte(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(P.NUMERO_FOURNISSEUR, ' ', "
                                   "COALESCE(P.FOURNISSEUR_ID, '-'), ' ', P.ERREURS, "
                                   "'/', P.REJET, ' ', COALESCE(P.DATE_SAISIE, '-'), ' ', P.NB_PIECES, ' ', "
                                   "(SELECT COALESCE(GROUP_CONCAT("
                                   "CONCAT(I.MONTANT, ':', I.ERREURS, ':', COALESCE(I.IMPUTATION_ID, '-'), "
                                   "':', COALESCE(I.COMPTE_ID, '-')) "
                                   "ORDER BY I.PAYE_IMPUTATION_ID), '') FROM PAYES_IMPUTATIONS I WHERE "
                                   "I.PAYE_ID = P.PAYE_ID)) ORDER BY "
                                   "P.PAYE_ID SEPARATOR '|') FROM PAYES P WHERE P.RECEPTION_ID = %1")
                        .arg(reception))
                  .toStdString(),
              "012345 986081 /O 2018-03-15 2 120.0000::986504:986301,-5.0000:M:986504:986301|"
              "099999 - F/O - 2 40.0000::986504:986301|012345 986081 /N - 2 ");
    // The comparison NUMERO = RECEPTION_ID yields 1 in SQL, so "PYN1" reads as origin PY, not
    // confirmed, and a number equal to the id.
    EXPECT_EQ(Texte(QStringLiteral("SELECT CONCAT(ORIGINE, CONFIRME, NUMERO = RECEPTION_ID) FROM RECEPTIONS "
                                   "WHERE RECEPTION_ID = %1")
                        .arg(reception)),
              "PYN1");
    // The same files again, flagged or not: known by their digest.
    TdmAssistRecepLiqExt encore(*poste.dm, Contexte());
    // The first reception has since written R into the three records, so the bytes on disk have
    // changed. The refusal shows that a file is still recognised after it has been marked.
    EXPECT_EQ(encore.ControlerDossier(depot->dossier.path()).refus.toStdString(),
              "Transfert déjà réceptionné.");
    qor::testing::ExpectBooksBalanced(Base());
}

// Each refusal is compared as a whole text, so a change of wording in the program has to be made
// here too.
TEST_F(ReceptionPayes, RefusedFolders) {
    struct Cas {
        const char* nom;
        QJsonArray records;
        const char* etab;
        const char* refus;
    };
    // The second case differs from the expected establishment by the case of its last letter. In
    // the third, "181315" would be month 13 of 2018, and the message counts liquidations from 1.
    const std::vector<Cas> cas = {
        {"empty", {}, kEtab, "Le transfert est vide."},
        {"another establishment, letter case", Un(Record("A1 98661", {1, 0, 0, 0, 0}, "012345", "")),
         "0750086r", "Le transfert ne concerne pas cet établissement."},
        {"a date that is none", Un(Record("A1 98661", {1, 0, 0, 0, 0}, "012345", "181315")), kEtab,
         "La date de la liquidation n° 1 est invalide : 181315."},
    };
    for (const Cas& k : cas) {
        // Puts the case's name into the message of a failure inside the loop.
        SCOPED_TRACE(k.nom);
        auto depot = Deposer(k.records, QString::fromLatin1(k.etab));
        TdmAssistRecepLiqExt dm(*poste.dm, Contexte());
        EXPECT_EQ(dm.ControlerDossier(depot->dossier.path()).refus.toStdString(), k.refus);
    }
    // An existing folder without the two files. The message shows the path with a final "/" that
    // vide.path() does not have.
    QTemporaryDir vide;
    TdmAssistRecepLiqExt dm(*poste.dm, Contexte());
    EXPECT_EQ(dm.ControlerDossier(vide.path()).refus.toStdString(),
              (QStringLiteral("Les fichiers à réceptionner sont introuvables en ") + vide.path() +
               QStringLiteral("/"))
                  .toStdString());
    // A path made of spaces counts as not filled in, which gives another message than a folder
    // without files.
    EXPECT_EQ(dm.ControlerDossier(QStringLiteral("  ")).refus.toStdString(),
              "Renseignez le dossier de transfert");
}

// A flagged file no reception knows asks; a failed recording leaves the flag as it was.
TEST_F(ReceptionPayes, AFlaggedUnknownFileAsksAndAFailureLeavesTheFlag) {
    // One record is flagged and the other blank: a single R is enough to make the check ask. The
    // mixture also lets "R-" below show that neither flag was touched.
    auto depot = Deposer({Record("A1 98661", {10, 0, 0, 0, 0}, "012345", "", "R"),
                          Record("A1 98661", {20, 0, 0, 0, 0}, "012345", "")});
    TdmAssistRecepLiqExt dm(*poste.dm, Contexte());
    const TControlePaye c = dm.ControlerDossier(depot->dossier.path());
    EXPECT_EQ(c.refus.toStdString(), "");
    EXPECT_TRUE(c.confirmerDejaRecu);
    // The statement fails on a table that does not exist, so the exception is thrown from inside
    // the reception. The count of 0 receptions below shows that nothing remains of what it had
    // written.
    dm.SetApresReception(
        [&] { qor::db::Run(poste.dm->MyConnection(), QStringLiteral("SELECT * FROM TABLE_ABSENTE_986")); });
    // Starts true, so that false shows Receptionner resets it even when it leaves by an exception.
    bool flag = true;
    EXPECT_ANY_THROW(dm.Receptionner(flag));
    EXPECT_FALSE(flag);
    EXPECT_EQ(Farv(*depot).toStdString(), "R-");
    EXPECT_EQ(Texte(QStringLiteral("SELECT COUNT(*) FROM RECEPTIONS WHERE ETABLISSEMENT_ID = '0750086R'")),
              "0");
    // Hidden files are counted as well, so a working copy left beside pfc.dbf and pfcgf.dbf would
    // fail the test.
    EXPECT_TRUE(QDir(depot->dossier.path()).entryList(QDir::Files | QDir::Hidden).size() == 2);
}

// Only the bytes that were checked are received and marked. A pfcgf.dbf put in place of the checked
// one before the reception is refused whole, nothing stored; one put in its place after the commit,
// before the mark, keeps its own bytes unmarked.
TEST_F(ReceptionPayes, AFileSwappedAfterItsCheckIsNeitherReceivedNorMarked) {
    // Reads the whole file to compare it byte for byte, which catches changes that reading the
    // flag alone would miss.
    const auto octets = [](const QString& chemin) {
        QFile f(chemin);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    // The old file has to be removed first, because QFile::copy does not overwrite an existing
    // one. pfc.dbf stays in place, so pfcgf.dbf is the one file that differs. An ASSERT here
    // leaves the lambda, not the test.
    const auto remplacer = [&](const Depot& cible, const Depot& autre) {
        const QString nom = QDir(cible.dossier.path()).filePath(QStringLiteral("pfcgf.dbf"));
        ASSERT_TRUE(QFile::remove(nom));
        ASSERT_TRUE(QFile::copy(QDir(autre.dossier.path()).filePath(QStringLiteral("pfcgf.dbf")), nom));
    };
    // The amount 999 against 10 in the checked file tells which of the two was read.
    auto autre = Deposer(Un(Record("A1 98661", {999, 0, 0, 0, 0}, "012345", "")));
    {
        auto depot = Deposer(Un(Record("A1 98661", {10, 0, 0, 0, 0}, "012345", "")));
        TdmAssistRecepLiqExt dm(*poste.dm, Contexte());
        ASSERT_EQ(dm.ControlerDossier(depot->dossier.path()).refus.toStdString(), "");
        // The swap falls between the check and the reception, so Receptionner finds other bytes
        // than those ControlerDossier accepted.
        remplacer(*depot, *autre);
        bool flag = true;
        try {
            dm.Receptionner(flag);
            ADD_FAILURE() << "received";
        } catch (const qor::EQorError& e) {
            EXPECT_EQ(e.Message().toStdString(),
                      "Le fichier pfcgf.dbf a changé depuis son contrôle : le transfert n'est pas réceptionné. "
                      "Recommencez la réception.");
        }
        EXPECT_FALSE(flag);
        EXPECT_EQ(Texte(QStringLiteral("SELECT COUNT(*) FROM RECEPTIONS WHERE ETABLISSEMENT_ID = '0750086R'")), "0");
        // This reads the file that was put in place, which must not carry a mark for a reception
        // that did not happen.
        EXPECT_EQ(Farv(*depot).toStdString(), "-");
    }
    {
        // The same record as in the first half. It can be received here because the refused
        // attempt stored no reception that would make it known.
        auto depot = Deposer(Un(Record("A1 98661", {10, 0, 0, 0, 0}, "012345", "")));
        TdmAssistRecepLiqExt dm(*poste.dm, Contexte());
        ASSERT_EQ(dm.ControlerDossier(depot->dossier.path()).refus.toStdString(), "");
        // Taken from the other folder, since these are the bytes that must still be there once the
        // swap is done.
        const QByteArray avant = octets(QDir(autre->dossier.path()).filePath(QStringLiteral("pfcgf.dbf")));
        dm.SetAvantMarquage([&] { remplacer(*depot, *autre); });
        // The reception succeeds without an exception and the flag still turns false: it tells
        // whether the file was marked, not whether the records were stored.
        bool flag = true;
        dm.Receptionner(flag);
        EXPECT_FALSE(flag);
        EXPECT_EQ(octets(QDir(depot->dossier.path()).filePath(QStringLiteral("pfcgf.dbf"))), avant);
        EXPECT_EQ(Farv(*depot).toStdString(), "-");
        // 10 and not 999: the stored line comes from the file that was checked, although another
        // one stood in its place at the end.
        EXPECT_EQ(Texte(QStringLiteral("SELECT GROUP_CONCAT(I.MONTANT) FROM PAYES_IMPUTATIONS I JOIN PAYES P ON "
                                       "P.PAYE_ID = I.PAYE_ID JOIN RECEPTIONS R ON R.RECEPTION_ID = P.RECEPTION_ID "
                                       "WHERE R.ETABLISSEMENT_ID = '0750086R'")),
                  "10.0000");
    }
    qor::testing::ExpectBooksBalanced(Base());
}

// Two users receive the same files at once: the second waits on the digest, then is told.
TEST_F(ReceptionPayes, TwoUsersReceiveTheSameFiles) {
    auto depot = Deposer(Un(Record("A1 98661", {10, 0, 0, 0, 0}, "012345", "")));
    // A second Poste gives the second user a connection and so a transaction of its own; on a
    // shared connection neither would wait for the other.
    Poste autre;
    TdmAssistRecepLiqExt premier(*poste.dm, Contexte()), second(*autre.dm, Contexte());
    // Both checks pass because nothing is stored yet. The refusal of the second user must
    // therefore come from Receptionner itself, which cannot rely on the earlier check.
    ASSERT_EQ(premier.ControlerDossier(depot->dossier.path()).refus.toStdString(), "");
    ASSERT_EQ(second.ControlerDossier(depot->dossier.path()).refus.toStdString(), "");
    auto journal = qor::testing::TestDatabase::Instance().ConnectApp();
    qor::TdmModeleModule::SetMainConnection(journal.get());
    auto administrateur = qor::testing::TestDatabase::Instance().ConnectAdmin();
    // Read before the thread starts, because the second user's connection then belongs to that
    // thread. The id is what lets the administrator's connection watch for its wait.
    const auto connexion = static_cast<unsigned long>(
        qor::db::ScalarInteger(autre.dm->MyConnection(), QStringLiteral("SELECT CONNECTION_ID()")));
    QString refus;
    std::thread t;
    // Runs inside the first reception, before its commit. It starts the second one and returns
    // once the server shows that connection waiting on a statement that contains EMPREINTE.
    // Without this wait the second could start after the commit, and the test would pass without
    // any real overlap.
    premier.SetApresReception([&] {
        // Guards against a second call of the hook, for instance on a repeated attempt: assigning
        // to a std::thread that is still joinable ends the program.
        if (t.joinable()) return;
        t = std::thread([&] {
            // An exception that left the thread's function would end the whole program, so its
            // text is kept for the main thread.
            try {
                bool f = false;
                second.Receptionner(f);
            } catch (const std::exception& e) {
                refus = QString::fromUtf8(e.what());
            }
        });
        EXPECT_TRUE(qor::testing::AttendreVerrou(*administrateur, connexion, QStringLiteral("%EMPREINTE%")));
    });
    bool flag = false;
    premier.Receptionner(flag);
    // The join has to come before refus is read, since the other thread writes it.
    t.join();
    EXPECT_TRUE(flag);
    EXPECT_EQ(refus.toStdString(), "Transfert déjà réceptionné.");
    EXPECT_EQ(Texte(QStringLiteral(
                  "SELECT COUNT(*) FROM PAYES P JOIN RECEPTIONS R ON R.RECEPTION_ID = P.RECEPTION_ID WHERE "
                  "R.ETABLISSEMENT_ID = '0750086R'")),
              "1");
    // The main connection was set from a raw pointer, and journal is destroyed when the test ends,
    // so it is cleared here.
    qor::TdmModeleModule::SetMainConnection(nullptr);
}

// A workstation that holds the pay records' table makes every attempt wait: each wait is a new
// attempt, and after the third the user reads the program's words, nothing stored, nothing marked.
TEST_F(ReceptionPayes, AWaitOnThePayRecordsIsTriedAgainThenToldInFrench) {
    auto depot = Deposer(Un(Record("A1 98661", {10, 0, 0, 0, 0}, "012345", "")));
    TdmAssistRecepLiqExt dm(*poste.dm, Contexte());
    ASSERT_EQ(dm.ControlerDossier(depot->dossier.path()).refus.toStdString(), "");
    auto autre = qor::testing::TestDatabase::Instance().ConnectApp();
    autre->Execute(QStringLiteral("START TRANSACTION"));
    // The locks belong to the transaction and last until the ROLLBACK below, even though the
    // statement's result is not kept. The open range PAYE_ID >= 0 also covers ids above the last
    // record, so inserting new records waits too.
    qor::db::OpenStatement(*autre, QStringLiteral("SELECT PAYE_ID FROM PAYES WHERE PAYE_ID >= 0 FOR UPDATE"));
    // One second for each wait keeps the three attempts to about three seconds, instead of three
    // times the server's default.
    poste.dm->MyConnection().Execute(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 1"));
    // Starts true, so that false below shows the failed reception reset it.
    bool flag = true;
    try {
        dm.Receptionner(flag);
        ADD_FAILURE() << "received while another workstation held the records";
    } catch (const qor::EDBMAJImpossible& e) {
        EXPECT_EQ(e.Message().toStdString(), "Base en cours de modifications. Veuillez re-essayer ultérieurement. ");
    }
    // Frees the records before the checks and before the deletes that the next test's SetUp runs
    // on PAYES.
    autre->Execute(QStringLiteral("ROLLBACK"));
    // The timeout belongs to the session, so it is given back on the same connection that changed
    // it.
    poste.dm->MyConnection().Execute(QStringLiteral("SET SESSION innodb_lock_wait_timeout = DEFAULT"));
    EXPECT_FALSE(flag);
    EXPECT_EQ(Farv(*depot).toStdString(), "-");
    EXPECT_EQ(Texte(QStringLiteral("SELECT COUNT(*) FROM RECEPTIONS WHERE ETABLISSEMENT_ID = '0750086R'")), "0");
}
