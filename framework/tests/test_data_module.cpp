/*
 * Checks the query services of the data modules in three settings: on a test database, without a
 * connection, and on a folder of dBase files. The static calls of TdmModeleModule take no module,
 * so the database tests first build a TdmMain and open its connection. T_LISTE and CONSTANTES are
 * refilled before each of those tests, because some of them change the rows. Without a connection
 * the same calls must return fixed values instead of throwing. The dBase test writes its own
 * table, then reads it back through a module pointed at that folder.
 */
#include <gtest/gtest.h>

#include "db/testing/test_database.h"
#include <QTemporaryDir>

#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/server_log.h"
#include "platform/dbf/dbf_error.h"
#include "platform/dbf/dbf_query.h"
#include "platform/dbf/dbf_table.h"

using namespace qor;

namespace {

class DataModule : public ::testing::Test {
protected:
    void SetUp() override {
        dm = std::make_unique<TdmMain>();
        dm->OpenConnection(qor::testing::TestDatabase::Instance().AppParams());
        auto& c = dm->MyConnection();
        c.Execute("DELETE FROM CONSTANTES");
        c.Execute("INSERT INTO CONSTANTES (CONSTANTES_ID, ANNEE_EXERCICE, NB_DECIMALES) VALUES (1, 2018, 2)");
        // Created through the administrator's connection and kept from one test to the next, hence
        // IF NOT EXISTS here and the DELETE before the rows are inserted.
        qor::testing::TestDatabase::Instance().ConnectAdminOnBase()->Execute("CREATE TABLE IF NOT EXISTS T_LISTE (A INT, B VARCHAR(10))");
        c.Execute("DELETE FROM T_LISTE");
        c.Execute("INSERT INTO T_LISTE VALUES (1, 'x'), (2, 'y'), (3, 'z')");
    }
    std::unique_ptr<TdmMain> dm;
};

}  // namespace

// Uses no fixture, as the fixture would open a connection. The failure values differ by call: -1
// for a command, which keeps it apart from 0 rows touched, and a null pointer for a list or query,
// which callers must test.
TEST(DataModuleOffline, FixedResultsWhenNotConnected) {
    TdmMain dm;  // connection not open
    EXPECT_FALSE(TdmModeleModule::Connected());
    EXPECT_EQ(TdmModeleModule::GetNbDecimales(), 2);
    EXPECT_FALSE(TdmModeleModule::ExisteSQL("SELECT 1"));
    EXPECT_EQ(TdmModeleModule::ExecSQL("DELETE FROM T"), -1);
    EXPECT_EQ(TdmModeleModule::ExecSQLSilencieux("DELETE FROM T"), -1);
    EXPECT_EQ(TdmModeleModule::SQLVersListe("SELECT 1"), nullptr);
    EXPECT_EQ(TdmModeleModule::GetSQLString("SELECT 1"), QString());
    EXPECT_EQ(TdmModeleModule::GetSQLInteger("SELECT 1"), 0);
    EXPECT_EQ(TdmModeleModule::GetSQLCurrency("SELECT 1"), Currency());
    EXPECT_EQ(TdmModeleModule::OpenSQL("SELECT 1"), nullptr);
    EXPECT_EQ(TdmModeleModule::CreerRequeteParam("SELECT :a", {1}), nullptr);
    dm.DataModuleCreate();
    EXPECT_EQ(dm.GetFormatMontant(), "0.00");  // created before the connection: two decimals
}

// A read the base refuses (its table is gone) is told to the user in the program's words, naming the
// support centre; the server's own words go to the log only.
TEST_F(DataModule, AFailedReadIsToldInTheProgramsWordsAndLoggedInTheServers) {
    QTemporaryDir journal;
    TServerLog& log = dm->ServerLogClient();
    log.SetFileName(journal.filePath(QStringLiteral("ledrin.log")));
    log.SetActive(true);
    // The scripted dialog has to be in place before the error is handled, so that the message is
    // recorded rather than shown.
    ScriptedMessageDialog dialog;
    ScopedMessageDialog scoped(dialog);
    QString serveur;
    try {
        dm->MyConnection().Execute("SELECT A FROM T_LISTE_ABSENTE");
        FAIL() << "the read should fail";
    } catch (const std::exception& e) {
        serveur = QString::fromUtf8(e.what());
        dm->GererErreur(e, kTexteErreur, MessageJournal(381), QStringLiteral("TfrmX.RefreshData"));
    }
    // Makes sure the server's text does name the table; otherwise its absence from the dialog,
    // checked below, would prove nothing.
    ASSERT_TRUE(serveur.contains(QStringLiteral("T_LISTE_ABSENTE"), Qt::CaseInsensitive)) << serveur.toStdString();
    ASSERT_EQ(dialog.Messages().size(), 1u);
    EXPECT_EQ(dialog.Last().kind, mtWarning);
    EXPECT_TRUE(dialog.Last().text.startsWith(QStringLiteral("Une erreur imprévue est survenue.")));
    EXPECT_FALSE(dialog.Last().text.contains(QStringLiteral("T_LISTE_ABSENTE"), Qt::CaseInsensitive));
    const QStringList lignes = log::LogFile(log.LogFilePath()).ReadLines();
    ASSERT_FALSE(lignes.isEmpty());
    // The log line joins the program's text for message 381 to the server's words, separated by "
    // : ".
    EXPECT_TRUE(lignes.back().contains(dm->GetMessageTexte(381) + QStringLiteral(" : ") + serveur));
}

TEST_F(DataModule, ClassServices) {
    EXPECT_TRUE(TdmModeleModule::ExisteSQL("   select A from T_LISTE"));
    EXPECT_FALSE(TdmModeleModule::ExisteSQL("SHOW TABLES"));  // not run at all
    EXPECT_FALSE(TdmModeleModule::ExisteSQL("SELECT A FROM T_LISTE WHERE A > 10"));
    auto list = TdmModeleModule::SQLVersListe("SELECT A, B FROM T_LISTE ORDER BY A");
    ASSERT_TRUE(list);
    // With several columns the list describes the first row alone, as NAME=value. With one column,
    // as in the next query, it holds the bare value of each row.
    EXPECT_EQ(*list, QStringList({"A=1", "B=x"}));
    auto one = TdmModeleModule::SQLVersListe("SELECT B FROM T_LISTE ORDER BY A");
    EXPECT_EQ(*one, QStringList({"x", "y", "z"}));
    EXPECT_EQ(TdmModeleModule::GetSQLInteger("SELECT A FROM T_LISTE WHERE A > 10"), 0);
    EXPECT_EQ(TdmModeleModule::GetSQLString("SELECT B FROM T_LISTE WHERE A = 2"), "y");
    EXPECT_EQ(TdmModeleModule::GetSQLCurrency("SELECT 12.345"), *Currency::parse(QStringLiteral("12.345")));
    EXPECT_EQ(TdmModeleModule::ExecSQL("UPDATE T_LISTE SET B = 'w' WHERE A >= 2"), 2);
    EXPECT_EQ(TdmModeleModule::ExecSQLSilencieux("UPDATE NO_SUCH_TABLE SET X = 1"), -1);
    // The same faulty statement gives -1 in the silent form and an exception in this one.
    EXPECT_THROW(TdmModeleModule::ExecSQL("UPDATE NO_SUCH_TABLE SET X = 1"), db::DbError);

    // The values are matched to the parameters in order: 1 goes to :min and "w" to :b. The query
    // is not open yet, hence Open below. It finds two rows because the UPDATE above set B to "w"
    // in rows 2 and 3.
    auto q = TdmModeleModule::CreerRequeteParam("SELECT A FROM T_LISTE WHERE A > :min AND B = :b ORDER BY A",
                                                {1, QStringLiteral("w")});
    q->Open();
    EXPECT_EQ(q->RecordCount(), 2);
    TdmModeleModule::ReouvrirSQL(*q, "SELECT COUNT(*) FROM T_LISTE");
    EXPECT_EQ(q->Fields(0).AsInteger(), 3);
}

TEST_F(DataModule, AmountMaskFollowsTheDecimalsOfTheYear) {
    TCDataModule two;
    EXPECT_EQ(two.GetFormatMontant(), "0.00");
    dm->MyConnection().Execute("UPDATE CONSTANTES SET NB_DECIMALES = 0");
    // A second module is built after the update, so that its mask is worked out from the new
    // setting; with no decimals the mask has no point either.
    TCDataModule none;
    EXPECT_EQ(none.GetFormatMontant(), "0");
    EXPECT_EQ(TdmModeleModule::GetNbDecimales(), 0);
}

// The module's dBase services work on its dBase folder: a query reads the files its statement names
// (amounts exact), and a table is found by the file name given with its extension made ".DBF".
TEST(DataModuleDbf, QueryAndTableOnTheModulesFolder) {
    // Declared before the module, so the folder is removed after the module has been destroyed.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    {
        dbf::DbfTable t({{"NUMERO", 'C', 10, 0}, {"MONTANT", 'N', 20, 4}});
        for (const auto& [numero, montant] : {std::pair{"4011", "0.1000"}, std::pair{"5151", "1234.5600"}}) {
            const int r = t.AppendRecord();
            t.SetString(r, 0, QString::fromLatin1(numero));
            t.SetCurrency(r, 1, *Currency::parse(QString::fromLatin1(montant)));
        }
        t.Save(dir.filePath(QStringLiteral("COMPTES.DBF")));
    }
    TCDataModule module;
    module.SetDossierDBF(dir.path());

    // The statement names the file in small letters although it was saved as COMPTES.DBF, so the
    // name is found whatever its case.
    dbf::TQueryDBF& q = module.OpenQueryDBF(QStringLiteral("select NUMERO, MONTANT from comptes.dbf order by NUMERO"));
    ASSERT_TRUE(q.Active());
    ASSERT_EQ(q.RecordCount(), 2);
    q.First();
    EXPECT_EQ(q.FieldByName(QStringLiteral("NUMERO")).AsString(), "4011");
    EXPECT_EQ(q.FieldByName(QStringLiteral("MONTANT")).AsCurrency(), *Currency::parse(QStringLiteral("0.1")));
    q.Next();
    EXPECT_EQ(q.FieldByName(QStringLiteral("MONTANT")).AsCurrency(), *Currency::parse(QStringLiteral("1234.56")));

    // Whatever the extension given, the table is the ".DBF" of that name (only the last extension goes).
    const std::pair<const char*, bool> noms[] = {
        {"COMPTES.DBF", true}, {"comptes.txt", true}, {"COMPTES", true}, {"Comptes.export.tmp", false}};
    for (const auto& [nom, trouve] : noms) {
        // "comptes.txt" becomes COMPTES.DBF and is found. "Comptes.export.tmp" loses only ".tmp"
        // and leads to Comptes.export.DBF, which does not exist.
        if (!trouve) {
            EXPECT_THROW(module.OpenDBF(QString::fromLatin1(nom)), dbf::DbfError) << nom;
            continue;
        }
        dbf::DbfTable& t = module.OpenDBF(QString::fromLatin1(nom));
        EXPECT_EQ(t.RecordCount(), 2) << nom;
        // Records count from 0, so record 1 is the second one written, 5151.
        EXPECT_EQ(t.AsString(1, t.FieldIndex(QStringLiteral("NUMERO"))), "5151") << nom;
    }
    EXPECT_THROW(module.OpenQueryDBF(QStringLiteral("select * from absent.dbf")), dbf::DbfError);
    EXPECT_THROW(module.OpenDBF(QStringLiteral("absent.xls")), dbf::DbfError);
}
