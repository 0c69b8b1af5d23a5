// The link with the financial-statement application: the server path as a table, the ini's two CRLF
// lines, the budget checks as a table, and a small Firebird database exported and imported through
// the real gbak, its password passed in gbak's environment only.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "framework/message_dialog.h"
#include "platform/db/statement.h"
#include "platform/file/whole_file.h"
#include "torvane/shell/tests/support_administration.h"
#include "torvane/wizards/account_deletion.h"
#include "torvane/wizards/financial_link.h"

using namespace qor;
using namespace qor::torvane::wizards;

namespace {

// Standard error is merged into the returned text, so a tool's complaint shows up in the failure
// message. The exit code is not looked at: callers judge by the text or by the files left behind.
QString lancer(const QString& programme, const QStringList& arguments, const QByteArray& entree = {}) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(programme, arguments);
    p.write(entree);
    // Closing the input gives the tool its end of file. Without it, isql-fb would keep waiting for
    // more statements after the last one until the 60 seconds ran out.
    p.closeWriteChannel();
    EXPECT_TRUE(p.waitForFinished(60000)) << programme.toStdString();
    return QString::fromUtf8(p.readAll());
}

// Members are destroyed in reverse order, so the Poste goes before the dialog scope, and the scope
// before the scripted dialog it was built on. Keep the declarations in this order.
class Liaison : public ::testing::Test {
protected:
    ScriptedMessageDialog messages;
    std::unique_ptr<ScopedMessageDialog> scope;
    std::unique_ptr<qor::torvane::testing::Poste> poste;
    QTemporaryDir racine;
    void SetUp() override {
        scope = std::make_unique<ScopedMessageDialog>(messages);
        poste = std::make_unique<qor::torvane::testing::Poste>();
        // Deleting first lets the fixture run again on a base that already holds these two codes.
        // One establishment keeps only the budget accounts and the other only the general
        // accounts: the two sides of the link.
        poste->conn().Execute("DELETE FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID IN ('0760080L', '0760081M')");
        poste->conn().Execute("INSERT INTO ETABLISSEMENTS (ETABLISSEMENT_ID, ETAB_ID, PATRONYME, COMPTA_BUD, COMPTA_GENE) VALUES "
                              "('0760080L', 9780, 'BUDGET ICI', 'O', 'N'), ('0760081M', 9781, 'COMPTES ICI', 'N', 'O')");
    }
    // Base and transfer root sit under one temporary folder, with the folder names the server path
    // rule looks for. By that rule the server path comes out as the temporary folder followed by
    // zavora/transfert/vure/, which is also a path on this machine. Nothing is created here; a
    // test that needs the folders makes them.
    ParametresLiaison parametres() {
        ParametresLiaison p;
        p.base = racine.filePath("zuverov/base.fdb");
        p.racine = racine.filePath("zavora/transfert");
        p.dossierGbak = QStringLiteral("/usr/bin");
        p.motDePasse = QStringLiteral("mot-de-passe-ib");
        return p;
    }
};

}  // namespace

TEST(LiaisonRegles, CheminServeurIniEtDisquettes) {
    // The result is the base's path up to zuverov, then the root from zavora onwards, then vure.
    // Row two shows that case is ignored in the search but kept in the result, and that a trailing
    // separator is not doubled. A root without zavora is appended whole, as in row four; a base
    // without zuverov gives an empty path.
    struct {
        const char *base, *racine, *attendu;
    } cas[] = {
        {"srv:D:\\zuverov\\base", "G:\\zavora\\transfert", "srv:D:\\zavora\\transfert\\vure\\"},
        {"srv:D:\\ZUVEROV\\base", "G:\\Zavora\\transfert\\", "srv:D:\\Zavora\\transfert\\vure\\"},
        {"/srv/zuverov/base.fdb", "/mnt/zavora/t", "/srv/zavora/t/vure/"},
        {"srv:D:\\zuverov\\base", "T:\\echanges", "srv:D:\\T:\\echanges\\vure\\"},
        {"srv:D:\\base", "G:\\zavora\\transfert", ""},
    };
    for (const auto& c : cas) EXPECT_EQ(CheminServeurVure(c.base, c.racine), c.attendu) << c.base << " " << c.racine;

    QTemporaryDir d;
    qor::file::WriteWholeFile(d.filePath("pilvovure.ini"), {IniVure("0760080L")});
    // od reads the bytes on disk, so a line ending translated during writing would show. It prints
    // 16 bytes a row: the first line takes 17 bytes and the key 17 more, so the code fills offsets
    // 34 to 41 and its CR and LF follow on the same row, as the last search needs.
    const QString od = lancer("od", {"-c", d.filePath("pilvovure.ini")});
    EXPECT_EQ(od.count("\\r"), 2) << od.toStdString();
    EXPECT_EQ(od.count("\\n"), 2) << od.toStdString();
    EXPECT_TRUE(od.contains("0   L  \\r  \\n")) << od.toStdString();
    EXPECT_EQ(IniVure("0760080L"), QByteArray("[ETABLISSEMENT]\r\nETABLISSEMENT_ID=0760080L\r\n"));
    EXPECT_EQ(EtablissementIniVure(IniVure("0760080L")), "0760080L");
    // The drive letter counts in either case, but only at the start of the path: the same two
    // characters at the end of /mnt/a: do not make it a floppy.
    for (const char* disquette : {"A:\\", "a:\\vure"}) EXPECT_TRUE(EstDisquette(disquette)) << disquette;
    EXPECT_FALSE(EstDisquette("/mnt/a:"));
}

TEST_F(Liaison, ControlesBudgetaires) {
    auto& c = poste->conn();
    // Tables whose rows carry an OPERATION_ID or a DBM_ID are emptied before OPERATIONS and DBM,
    // because foreign keys are still checked at this point.
    for (const char* t : {"OPERATIONS_BI", "OPERATIONS_DBM", "OPERATIONS", "LIQUIDATIONS", "REVERSEMENTS", "DBM"})
        c.Execute(QStringLiteral("DELETE FROM %1").arg(QString::fromLatin1(t)));
    TdmAssistLiaisonVureWin m(*poste->dm, parametres());
    struct Cas {
        const char* nom;
        const char* sql;
        // Empty when the export may go ahead. The trailing space of the other texts is part of the
        // comparison.
        const char* avertissement;
    };
    // The rows build on each other and cannot be reordered: each runs its SQL on what the previous
    // ones left, usually lifting the last obstacle before adding the next. The executable budget
    // of the third row, for example, is what lets the later rows get past the budget messages.
    const Cas cas[] = {
        {"sans budget", "SELECT 1", "Budget non saisi, transfert impossible. "},
        {"budget provisoire",
         "INSERT INTO OPERATIONS (OPERATION_ID, ETABLISSEMENT_ID, ORIGINE) VALUES (1, '0760080L', 'I'); "
         "INSERT INTO OPERATIONS_BI (OPERATION_ID, PROVISOIRE_EXECUTOIRE) VALUES (1, 'P')",
         "Budget non exécutoire, transfert impossible. "},
        {"budget exécutoire", "UPDATE OPERATIONS_BI SET PROVISOIRE_EXECUTOIRE = 'E'", ""},
        {"une liquidation sans mandat",
         "INSERT INTO LIQUIDATIONS (LIQUIDATION_ID, ETABLISSEMENT_ID, NUMERO) VALUES (1, '0760080L', 1)",
         "Il reste des liquidations en attente de mandatement, transfert impossible. "},
        {"un reversement non édité",
         "DELETE FROM LIQUIDATIONS; INSERT INTO REVERSEMENTS (REVERSEMENT_ID, ETABLISSEMENT_ID, MONTANT) VALUES (1, '0760080L', 5)",
         "Il reste des ordres de reversements non édités, transfert impossible. "},
        {"une opération de DBM en attente",
         "DELETE FROM REVERSEMENTS; INSERT INTO OPERATIONS (OPERATION_ID, ETABLISSEMENT_ID, ORIGINE) VALUES (2, '0760080L', 'M'); "
         "INSERT INTO OPERATIONS_DBM (OPERATION_ID, DBM_ID, IO) VALUES (2, NULL, 'N')",
         "Il reste des DBM non validées, transfert impossible. "},
        {"une inscription d'office en attente",
         "UPDATE OPERATIONS_DBM SET DBM_ID = 7 WHERE OPERATION_ID = 2; INSERT INTO OPERATIONS (OPERATION_ID, ETABLISSEMENT_ID, "
         "ORIGINE) VALUES (3, '0760080L', 'O'); INSERT INTO OPERATIONS_DBM (OPERATION_ID, DBM_ID, IO) VALUES (3, NULL, 'O')",
         "Il reste des inscriptions d'office non validées, transfert impossible. "},
        {"une DBM pour vote", "DELETE FROM OPERATIONS_DBM; INSERT INTO DBM (DBM_ID, ETABLISSEMENT_ID, NUMERO, TYPE) VALUES (1, "
                              "'0760080L', 1, 'D')",
         "Il reste des DBM (pour vote) non validées, transfert impossible. "},
    };
    // The rows are kept to the columns the checks need, and some point at nothing: DBM_ID = 7 is
    // set while DBM is still empty. The setting belongs to this session, so the statements must
    // use this same connection.
    c.Execute("SET SESSION foreign_key_checks = 0");
    for (const Cas& k : cas) {
        // The pieces are cut at a semicolon and a space, so no literal in the table may contain
        // that pair. SELECT 1 merely gives the first row something to execute.
        for (const QString& s : QString::fromUtf8(k.sql).split(QStringLiteral("; "))) c.Execute(s);
        EXPECT_EQ(m.ControlesExport("0760080L"), QString::fromUtf8(k.avertissement)) << k.nom;
    }
    c.Execute("SET SESSION foreign_key_checks = 1");
}

// gbak's environment carries the account; its arguments and the log never the password.
TEST_F(Liaison, MotDePasseParLEnvironnementSeulement) {
    QTemporaryDir faux;
    const QString trace = faux.filePath("trace");
    qor::file::WriteWholeFile(faux.filePath("gbak"),
                         {QByteArray("#!/bin/sh\necho \"ARGS $*\" > ") + trace.toUtf8() + "\necho \"USER $ISC_USER PASS $ISC_PASSWORD\" >> " +
                          trace.toUtf8() + "\ntouch \"$3\"\n"});
    QFile::setPermissions(faux.filePath("gbak"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ParametresLiaison p = parametres();
    p.dossierGbak = faux.path();
    TdmAssistLiaisonVureWin m(*poste->dm, p);
    m.Etablissement = "0760080L";
    QTemporaryDir transfert;
    m.ExporterBase(transfert.path());
    QFile f(trace);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString t = QString::fromUtf8(f.readAll());
    // The password must be seen arriving through the environment; otherwise its absence from the
    // arguments and the log below would prove nothing.
    EXPECT_TRUE(t.contains("USER TORVANE PASS mot-de-passe-ib")) << t.toStdString();
    // Only the first line of the trace is searched, since the second holds the password on
    // purpose.
    EXPECT_FALSE(t.section('\n', 0, 0).contains("mot-de-passe-ib"));
    EXPECT_FALSE(m.DerniereExecution().arguments.join(' ').contains("mot-de-passe-ib"));
    for (const auto& l : poste->log) EXPECT_FALSE(l.text.contains("mot-de-passe-ib")) << l.text.toStdString();
    EXPECT_THROW(m.ExporterBase("A:\\"), EControleLiaison);
}

TEST_F(Liaison, ExportEtImportParLeVraiGbak) {
    if (!QFile::exists("/usr/bin/gbak") || !QFile::exists("/usr/bin/isql-fb")) GTEST_SKIP() << "gbak (firebird3.0-utils) missing";
    // Firebird creates the database file but not the folder around it, so both folders must exist
    // beforehand.
    QDir().mkpath(racine.filePath("zuverov"));
    QDir().mkpath(racine.filePath("zavora/transfert"));
    const QString base = racine.filePath("zuverov/base.fdb");
    // The 42 is the value looked for after the restore. It is committed because a backup only sees
    // committed rows.
    const QString creation = lancer("/usr/bin/isql-fb", {"-q"},
                                    QStringLiteral("CREATE DATABASE '%1' USER 'TORVANE'; CREATE TABLE T (A INTEGER); "
                                                   "INSERT INTO T VALUES (42); COMMIT;\n")
                                        .arg(base)
                                        .toUtf8());
    ASSERT_TRUE(QFile::exists(base)) << creation.toStdString();

    TdmAssistLiaisonVureWin exportation(*poste->dm, parametres());
    EXPECT_EQ(exportation.GetEtablissements().RecordCount() > 0, true);
    exportation.Etablissement = "0760080L";
    QTemporaryDir transfert;
    exportation.ExporterBase(transfert.path());
    const QString zip = QDir(transfert.path()).filePath(kZipVure);
    ASSERT_TRUE(QFile::exists(zip));
    // The backup is only a step towards the zip and must not stay beside it.
    EXPECT_FALSE(QFile::exists(QDir(transfert.path()).filePath(kGbkVure)));
    const QString liste = lancer("unzip", {"-l", zip});
    // The space before each name shows that no folder precedes it in the archive.
    EXPECT_TRUE(liste.contains(" pilvovure.ini\n")) << liste.toStdString();
    EXPECT_TRUE(liste.contains(" pilvovure.gbk\n"));
    EXPECT_TRUE(liste.contains("2 files"));
    // The ini, then the backup, under their bare names.
    EXPECT_EQ(lancer("zipinfo", {"-1", zip}), "pilvovure.ini\npilvovure.gbk\n");

    // The accounting side: another establishment refuses the file and empties the work folder.
    TdmAssistLiaisonVureWin importation(*poste->dm, parametres());
    // The ini inside the zip names 0760080L, so an importer working for 0760081M must be turned
    // away even though the backup itself is good.
    importation.Etablissement = "0760081M";
    EXPECT_EQ(importation.PreparerImport(transfert.path()), "La base importée ne correspond pas à l'établissement !");
    EXPECT_TRUE(QDir(importation.DossierTravailImport()).entryList(QDir::Files).isEmpty());
    importation.Etablissement = "0760080L";
    // An assertion, because the restore that follows works on what this preparation left in the
    // work folder.
    ASSERT_EQ(importation.PreparerImport(transfert.path()), "");
    importation.RestaurerBase();
    const QString restauree = QDir(DossierVureEtablissement(parametres().racine, "0760080L")).filePath(kGdbVure);
    ASSERT_TRUE(QFile::exists(restauree));
    EXPECT_TRUE(QDir(importation.DossierTravailImport()).entryList(QDir::Files).isEmpty());
    // Reading the row back shows that the data made the whole trip, which the mere presence of the
    // restored file would not.
    const QString lu = lancer("/usr/bin/isql-fb", {"-q", "-u", "TORVANE", restauree}, "SELECT A FROM T;\n");
    EXPECT_TRUE(lu.contains("42")) << lu.toStdString();
}
