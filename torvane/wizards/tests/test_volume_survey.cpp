// The volume survey over a small previous base on the test server: the files' names, their fields
// (read with awk), CRLF endings, the suppliers working with nobody counted once, amounts at the
// year's decimals, and a missing previous base.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "db/testing/test_database.h"
#include "framework/message_dialog.h"
#include "platform/db/statement.h"
#include "platform/file/testing/full_disk.h"
#include "torvane/shell/tests/support_administration.h"
#include "torvane/wizards/volume_survey.h"

using namespace qor;
using namespace qor::torvane::wizards;

namespace {

// Copies the test server's application parameters and changes only the database name, so the same
// account opens the extra base and, at the end, a base that does not exist.
db::ConnectionParams sur(const QString& base) {
    db::ConnectionParams p = qor::testing::TestDatabase::Instance().AppParams();
    p.database = base;
    return p;
}

// Opened without the Text flag so that CR LF reaches the comparisons unchanged. A file that can't
// be opened records a failure and gives an empty array; the test goes on.
QByteArray lire(const QString& chemin) {
    QFile f(chemin);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << chemin.toStdString();
    return f.readAll();
}

// Runs the system's awk with "|" as the separator. The trim removes awk's final newline, and would
// also remove a CR at the end of the output, so line endings are checked on the raw bytes from
// lire instead.
QString awk(const QString& programme, const QString& chemin) {
    QProcess p;
    p.start(QStringLiteral("awk"), {QStringLiteral("-F|"), programme, chemin});
    EXPECT_TRUE(p.waitForFinished(10000));
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

}  // namespace

// One long scenario on a single base, so the order of the blocks matters: the renamed table is put
// back before the next step, and the change of year comes last because it makes the base unusable
// for a survey.
TEST(Enquete, FichiersDeLAnneeAnterieure) {
    // The last field has its own "|" too, so a line of n fields splits into n + 1.
    EXPECT_EQ(LigneEnquete({"A", "1"}), QByteArray("A|1|\r\n"));
    // Raw amounts hold four decimals: 12345000 / 10000 = 1234.5, written "1234.50" with two
    // decimals. With none, the point goes as well.
    EXPECT_EQ(MontantEnquete(Currency::fromRaw(12345000), 2), "1234.50");
    EXPECT_EQ(MontantEnquete(Currency{}, 0), "0");

    qor::torvane::testing::Poste poste;
    ScriptedMessageDialog messages;
    ScopedMessageDialog scope(messages);
    const QString base = qor::testing::TestDatabase::Instance().CreateExtraDatabase(QStringLiteral("e17"));
    {
        db::Connection a;
        a.Open(sur(base));
        // Lets the few rows below go in without all the parent rows they refer to. It is a session
        // setting, so it ends with this connection.
        a.Execute("SET SESSION foreign_key_checks = 0");
        a.Execute("INSERT INTO CONSTANTES (CONSTANTES_ID, ANNEE_EXERCICE, NB_DECIMALES) VALUES (1, 2017, 2)");
        a.Execute("INSERT INTO ETABLISSEMENTS (ETABLISSEMENT_ID, ETAB_ID, AGENCE_ID, PATRONYME, COMPTA_BUD, COMPTA_GENE, "
                  "TYPE_STRUCTURE, PRELEVEMENT) VALUES ('0760070A', 1, '0760070A', 'LYCEE A', 'O', 'O', 1, 'O'), "
                  "('0760071B', 2, '0760070A', 'ANNEXE B', 'O', 'N', 3, 'N')");
        // This row makes B an annexe of A: B's line is expected to carry "BA" and A's code in
        // field 2, where A has "BP" and its own code.
        a.Execute("INSERT INTO BUDGETS_ANNEXES (BUDGET_ANNEXE, BUDGET_PRINCIPAL) VALUES ('0760071B', '0760070A')");
        a.Execute("INSERT INTO FOURNISSEURS (FOURNISSEUR_ID, NUMERO, RAISON_SOCIALE) VALUES (1, '00001A', 'F1'), (2, '00002B', 'F2')");
        a.Execute("INSERT INTO FOURNISSEUR_TRAVAILLE_AVEC (FOURNISSEUR_ID, ETABLISSEMENT_ID, NUMERO) VALUES (1, '0760070A', '00001A')");
        a.Execute("INSERT INTO DBM (DBM_ID, ETABLISSEMENT_ID, NUMERO, TYPE, DATE_VALIDATION) VALUES "
                  "(1, '0760070A', 1, 'D', '2017-03-01'), (2, '0760070A', 2, 'D', '2017-04-01'), (3, '0760070A', 3, 'I', NULL)");
        // Two rows with 3 + 4 = 7 pieces, found again as fields 13 and 14 of A's PILVO line: "2"
        // and "7.00".
        a.Execute("INSERT INTO LIQUIDATIONS (LIQUIDATION_ID, ETABLISSEMENT_ID, NUMERO, NB_PIECES) VALUES "
                  "(1, '0760070A', 1, 3), (2, '0760070A', 2, 4)");
        a.Execute("INSERT INTO ECRITURES (ECRITURE_ID, ETABLISSEMENT_ID, VALEURS, NUMERO_ECRITURE, NUMERO_BROUILLARD) VALUES "
                  "(1, '0760070A', 'G', 5, 0), (2, '0760070A', 'G', NULL, 3)");
        a.Execute("INSERT INTO PAIEMENTS (PAIEMENT_ID, ETABLISSEMENT_ID, ORIGINE_ID) VALUES (1, '0760070A', 1), (2, '0760070A', 1), "
                  "(3, '0760070A', 2)");
        // Only the first row gives a file, named with the establishment and its NUMERO: 0760070A
        // and 2 make VAVUV0760070A2.TXT. Its advance of 1234.5 comes out as "1234.50".
        a.Execute("INSERT INTO REGIES (VAVUV_ID, ETABLISSEMENT_ID, REGISSEUR, NUMERO, DUREE) VALUES "
                  "(1, '0760070A', 'REGISSEUR', 2, 365), (2, '0760070A', 'TEMPORAIRE', 3, 180)");
        a.Execute("INSERT INTO REGIES_AVANCES (VAVUV_ID, AVANCE) VALUES (1, 1234.5)");
    }
    QTemporaryDir dossier;
    // Files of an earlier run go first.
    for (const char* ancien : {"PILVO0000000Z.TXT", "vavuv99.txt"}) {
        QFile f(dossier.filePath(ancien));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    EXPECT_TRUE(SupprimerFichiersEnquete(dossier.path()));
    EXPECT_TRUE(QDir(dossier.path()).entryList(QDir::Files).isEmpty());

    TdmAssistEnquete m(*poste.dm);
    m.SetParametresAnterieurs(sur(base));
    ASSERT_TRUE(m.lanceEnquete(dossier.path()));
    // The comparison includes the order: the PILVO files of both establishments, then LEDRIN, then
    // VAVUV.
    EXPECT_EQ(m.FichiersEcrits(), (QStringList{"PILVO0760070A.TXT", "PILVO0760071B.TXT", "LEDRIN0760070A.TXT", "VAVUV0760070A2.TXT"}));
    EXPECT_EQ(lire(dossier.filePath("LEDRIN0760070A.TXT")), QByteArray("0760070A|0760070A|BP|LYCEE A|6|3|0|1|0|0|0|0|\r\n"));
    EXPECT_EQ(lire(dossier.filePath("VAVUV0760070A2.TXT")), QByteArray("0760070A|2|1234.50|0.00|0|0.00|0|\r\n"));
    const QString a = dossier.filePath("PILVO0760070A.TXT"), b = dossier.filePath("PILVO0760071B.TXT");
    // 26 fields, each ended by "|": awk sees 27; CR before LF.
    EXPECT_EQ(awk("{print NF}", a), "27");
    EXPECT_EQ(awk("{print $1, $2, $3, $4, $5, $6, $7}", a), "0760070A 0760070A BP LYCEE A 2 0 0");
    // Read from the base rather than written as 1, so that suppliers already present in it would
    // be counted too. A's line carries this figure in field 11 and B's has 0, so adding up the
    // files counts each such supplier once.
    QString seuls;
    {
        db::Connection c;
        c.Open(sur(base));
        seuls = db::ScalarString(c, "SELECT COUNT(*) FROM FOURNISSEURS WHERE FOURNISSEUR_ID NOT IN (SELECT FOURNISSEUR_ID FROM "
                                    "FOURNISSEUR_TRAVAILLE_AVEC)");
    }
    EXPECT_EQ(awk("{print $10, $11, $13, $14}", a), "1 " + seuls + " 2 7.00");
    EXPECT_EQ(awk("{print $1, $2, $3, $11}", b), "0760071B 0760070A BA 0");
    EXPECT_TRUE(lire(b).endsWith("|\r\n"));

    // A full disk: the run fails, and no survey file is left half-written.
    {
        qor::file::testing::FullDisk plein;
        // Where no full disk can be set up, this step is passed over without failing.
        if (plein.ready()) {
            EXPECT_ANY_THROW(m.lanceEnquete(plein.path()));
            EXPECT_TRUE(plein.leftFiles().isEmpty()) << plein.leftFiles().join(' ').toStdString();
        }
    }

    // A count that fails stops the run; the log names the count, the file being built and the run.
    {
        auto admin = qor::testing::TestDatabase::Instance().ConnectAdmin();
        // With its table renamed, the count on FACTURES_EXT raises an SQL error. EXPECT_ANY_THROW
        // catches whatever comes out, so the table gets its name back even if the expectation
        // fails.
        admin->Execute("RENAME TABLE `" + base + "`.FACTURES_EXT TO `" + base + "`.FACTURES_EXT_X");
        QTemporaryDir echec;
        poste.log.clear();
        EXPECT_ANY_THROW(m.lanceEnquete(echec.path()));
        admin->Execute("RENAME TABLE `" + base + "`.FACTURES_EXT_X TO `" + base + "`.FACTURES_EXT");
        // The text must match exactly, but only the end of the tag is compared. The leading space
        // keeps a longer name with the same ending from matching.
        const auto journalise = [&](const QString& texte, const QString& tag) {
            for (const auto& l : poste.log)
                if (l.text == texte && l.tag.endsWith(" " + tag)) return true;
            return false;
        };
        EXPECT_TRUE(journalise("Assistant Enquête : Erreur lors du lancement d'une requête de comptage.",
                               "TdmAssistEnquete.lanceRequeteCount"));
        EXPECT_TRUE(journalise("Assistant Enquête : Erreur lors du chargement du fichier Pilvo.", "TdmAssistEnquete.doFichierPilvo"));
        EXPECT_TRUE(journalise("Assistant Enquête : Erreur lors du traitements des établissements.",
                               "TdmAssistEnquete.rechercheEtablissements"));
        // The PILVO files come first, so a failure there means LEDRIN is not reached.
        EXPECT_FALSE(QFile::exists(QDir(echec.path()).filePath("LEDRIN0760070A.TXT")));
    }

    // A base of another year under last year's name: refused naming both years, nothing written (it
    // used to be counted as last year's).
    QTemporaryDir vide;
    {
        db::Connection c;
        c.Open(sur(base));
        c.Execute("UPDATE CONSTANTES SET ANNEE_EXERCICE = 2016");
    }
    // A refusal returns false with a message, whereas the failures above throw.
    EXPECT_FALSE(m.lanceEnquete(vide.path()));
    EXPECT_EQ(messages.Last().text.toStdString(),
              QStringLiteral("La base %1 contient l'exercice 2016 et non l'exercice 2017. Ce traitement est impossible.")
                  .arg(base)
                  .toStdString());
    EXPECT_TRUE(QDir(vide.path()).entryList(QDir::Files).isEmpty());

    // No previous base: the warning, nothing written.
    m.SetParametresAnterieurs(sur(QStringLiteral("qor_absente_2017")));
    EXPECT_FALSE(m.lanceEnquete(vide.path()));
    EXPECT_EQ(messages.Last().text, "La base de l'année 2017 est inexistante. Ce traitement est impossible.");
    EXPECT_TRUE(QDir(vide.path()).entryList(QDir::Files).isEmpty());
}
