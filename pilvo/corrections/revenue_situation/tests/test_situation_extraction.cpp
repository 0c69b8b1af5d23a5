// The revenue situation's extraction read back by tools of their own: xmllint against the schema of
// the extraction (UTF-16 with its mark, the reversal rows last, the account ending in a no-break
// space), Debian's dbfread for the dBase table (dotted names, N 15.3, a long service cut to 49); an
// empty selection still a valid file; a write that fails leaves the previous file and is told.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "framework/message_dialog.h"
#include "pilvo/corrections/revenue_situation/situation_extraction.h"
#include "platform/file/testing/full_disk.h"
#include "revenue_situation_fixture.h"

using namespace qor;
using namespace qor::pilvo::revenue_situation;
using namespace revenue_situation_test;

namespace {

class ExtractionSituation : public ::testing::Test {
  protected:
    void SetUp() override {
        CreerBudget();
        state = std::make_unique<qor::testing::ProgramState>();
        // Each log entry is kept as "level|text|detail", so a test can check what a failed write
        // reported. The log is set on the data module that the extractions receive.
        state->dm->SetLog([this](char niveau, const QString& texte, const QString& detail) {
            journal.push_back(QString(QLatin1Char(niveau)) + QLatin1Char('|') + texte + QLatin1Char('|') + detail);
        });
        dm = std::make_unique<TdmSituationRecettes>(*state->dm, state->Context(), TRestrictionsUtilisateur{});
    }
    // Runs a tool for at most 20 seconds, checks its exit code and returns its standard output
    // followed by its errors. The checks are EXPECT because ASSERT cannot be used in a function
    // that returns a value.
    QString lancer(const QString& programme, const QStringList& args, int attendu = 0) {
        QProcess p;
        // The arguments go as a list without a shell, so paths and the multi-line Python scripts
        // need no quoting.
        p.start(programme, args);
        EXPECT_TRUE(p.waitForFinished(20000));
        EXPECT_EQ(p.exitCode(), attendu) << p.readAllStandardError().toStdString();
        return QString::fromUtf8(p.readAllStandardOutput()) + QString::fromUtf8(p.readAllStandardError());
    }
    QString schema() const {
        // QOR_SOURCE_DIR must be set in the environment; without it the path starts at /pilvo and
        // the validation fails.
        return QString::fromLocal8Bit(qgetenv("QOR_SOURCE_DIR")) +
               QStringLiteral("/pilvo/corrections/revenue_situation/situation_recettes.xsd");
    }
    void valider(const QString& xml) {
        // xmllint ends with a non-zero code on an invalid document, which lancer turns into a test
        // failure.
        lancer(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--schema"), schema(), xml});
    }
    QString compact(const QString& xml) {
        // The UTF-16 file is converted to UTF-8, which lancer decodes, and loses its indentation,
        // so a whole row can be searched as one string.
        return lancer(QStringLiteral("xmllint"),
                      {QStringLiteral("--encode"), QStringLiteral("UTF-8"), QStringLiteral("--noblanks"), xml});
    }
    Situation parService() { return dm->PreparerSituationService(OptionsSituation{}); }
    std::unique_ptr<qor::testing::ProgramState> state;
    std::unique_ptr<TdmSituationRecettes> dm;
    std::vector<QString> journal;
    ScriptedMessageDialog messages;
    // Declared after messages, which it refers to, so it is destroyed before it.
    ScopedMessageDialog scope{messages};
    QTemporaryDir dir;
};

TEST_F(ExtractionSituation, TheXmlFollowsTheSchemaWithTheReversalRowsLast) {
    const QString chemin = dir.filePath(QStringLiteral("situation.xml"));
    // ASSERT, since the rest of the test reads the file.
    ASSERT_EQ(ExtractionRecettesExecute(*state->dm, parService(), QStringLiteral("0750001A"), 2024, 2, chemin),
              ResultatExtraction::Ecrite);
    EXPECT_EQ(messages.Last().text, QStringLiteral("La situation des recettes a été extraite avec succès."));
    QFile f(chemin);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // FF FE is the byte order mark of little-endian UTF-16.
    EXPECT_TRUE(f.read(2) == QByteArray("\xFF\xFE", 2));
    valider(chemin);
    const QString c = compact(chemin);
    // Service and account put a dash between code and label, domain and activity just a blank.
    // Amounts have two decimals, and the surplus is 150 - 20 - 100 = 30.
    EXPECT_TRUE(c.contains(QStringLiteral(
        "<RECETTE><SERVICE>AP - Activités pédagogiques</SERVICE><DOMAINE>LABO Laboratoires</DOMAINE>"
        "<ACTIVITE>0SOR Sorties</ACTIVITE><COMPTE>7067 - Participations\u00A0</COMPTE><PREVISIONS_NETTES>100.00"
        "</PREVISIONS_NETTES><RECETTES_BRUTES>150.00</RECETTES_BRUTES><ANNULATIONS_RECETTES>20.00</ANNULATIONS_RECETTES>"
        "<RECETTES_NETTES>130.00</RECETTES_NETTES><LIQUIDATIONS>0.00</LIQUIDATIONS><MOINS_VALUES>0.00</MOINS_VALUES>"
        "<PLUS_VALUE>30.00</PLUS_VALUE><EXTOURNE>N</EXTOURNE></RECETTE>")))
        << c.toStdString();
    // The reversal row closes the list: 200 - 50 - 10 = 140 under. The final line break comes from
    // xmllint.
    EXPECT_TRUE(c.endsWith(QStringLiteral("<MOINS_VALUES>140.00</MOINS_VALUES><PLUS_VALUE>0.00</PLUS_VALUE>"
                                          "<EXTOURNE>O</EXTOURNE></RECETTE></RECETTES></EXTRACTION_QOR>\n")))
        << c.toStdString();
    EXPECT_EQ(c.count(QStringLiteral("<EXTOURNE>O</EXTOURNE>")), 1);
}

TEST_F(ExtractionSituation, ByDomainTheAccountIsABlankAndTheNoBreakSpace) {
    OptionsSituation o;
    o.presentation = Presentation::Domaine;
    const QString chemin = dir.filePath(QStringLiteral("domaine.xml"));
    ASSERT_EQ(ExtractionRecettesExecute(*state->dm, dm->PreparerSituationDomaineActivite(o), QStringLiteral("0750001A"), 2024, 2,
                                        chemin),
              ResultatExtraction::Ecrite);
    valider(chemin);
    const QString c = compact(chemin);
    // XML does not count the no-break space as white space, so --noblanks leaves this text in
    // place.
    EXPECT_TRUE(c.contains(QStringLiteral("<ACTIVITE/><COMPTE> \u00A0</COMPTE>"))) << c.toStdString();
}

TEST_F(ExtractionSituation, TheDbaseTableReadsBackCutToItsColumns) {
    // The label becomes 5 x 13 = 65 characters, too long for the service column once the code is
    // put before it. It must change before parService reads the budget.
    Base().Execute(QStringLiteral("UPDATE SERVICES_REFERENCES SET LIBELLE = REPEAT('Restauration ', 5) WHERE CODE = 'SRH'"));
    // The path given ends in .xml, but the table is read back below as SITUATION.dbf: the
    // extraction replaces the extension.
    ASSERT_EQ(ExtractionRecettesDbfExecute(*state->dm, parService(), QStringLiteral("0750001A"), 2024,
                                           dir.filePath(QStringLiteral("SITUATION.xml"))),
              ResultatExtraction::Ecrite);
    // Prints the column descriptions on the first line, then one line per record with its values
    // separated by bars.
    const QString script = QStringLiteral(
        "import sys, dbfread\n"
        "t = dbfread.DBF(sys.argv[1], encoding='cp1252')\n"
        "print([f.name + f.type + str(f.length) + '.' + str(f.decimal_count) for f in t.fields])\n"
        "for r in t: print('|'.join(str(v) for v in r.values()))\n");
    const QStringList sortie =
        lancer(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, dir.filePath(QStringLiteral("SITUATION.dbf"))})
            .split(QLatin1Char('\n'));
    // The names have at most 10 characters, the limit of a dBase column name.
    EXPECT_EQ(sortie.value(0),
              QStringLiteral("['ETAB.C8.0', 'EXERCICEN15.0', 'SERVICEC49.0', 'DOMAINEC49.0', 'ACTIVITEC52.0', 'COMPTEC43.0', "
                             "'BUDGETN15.3', 'REC.BRUTESN15.3', 'ANNUL.RECN15.3', 'REC.NETTESN15.3', 'LIQUIDN15.3', "
                             "'MS.VALUESN15.3', 'PLS.VALUESN15.3', 'EXTOURNEC1.0']"));
    // The same LABO row as in the XML, but the account comes back without its no-break space.
    EXPECT_EQ(sortie.value(1), QStringLiteral("0750001A|2024|AP - Activités pédagogiques|LABO Laboratoires|0SOR Sorties|"
                                              "7067 - Participations|100.0|150.0|20.0|130.0|0.0|0.0|30.0|N"));
    // "SRH - " takes 6 of the 49 characters; the other 43 hold three times "Restauration " (39)
    // and then "Rest". Trimming matches the reader, which drops trailing blanks.
    const QString srh = QStringLiteral("SRH - ") + QStringLiteral("Restauration ").repeated(5);
    EXPECT_TRUE(sortie.value(3).startsWith(QStringLiteral("0750001A|2024|") + srh.left(49).trimmed() + QLatin1Char('|')))
        << sortie.value(3).toStdString();
    EXPECT_EQ(sortie.value(6).right(1), QStringLiteral("O"));
}

TEST_F(ExtractionSituation, AnEmptySelectionStillWritesAValidFile) {
    OptionsSituation o;
    o.selection = Selection::UnElement;
    // The budget has no service 999, so nothing is selected.
    o.element = {999, -1, -1, -1};
    const Situation vide = dm->PreparerSituationService(o);
    ASSERT_TRUE(vide.IsEmpty());
    const QString xml = dir.filePath(QStringLiteral("vide.xml"));
    ASSERT_EQ(ExtractionRecettesExecute(*state->dm, vide, QStringLiteral("0750001A"), 2024, 2, xml), ResultatExtraction::Ecrite);
    valider(xml);
    // The list element is written even without rows, after the parameters.
    EXPECT_TRUE(compact(xml).contains(QStringLiteral("</PARAMETRES><RECETTES/></EXTRACTION_QOR>")));
    ASSERT_EQ(ExtractionRecettesDbfExecute(*state->dm, vide, QStringLiteral("0750001A"), 2024, dir.filePath(QStringLiteral("vide.dbf"))),
              ResultatExtraction::Ecrite);
    const QString n = lancer(QStringLiteral("/usr/bin/python3"),
                             {QStringLiteral("-c"),
                              QStringLiteral("import sys, dbfread\nt = dbfread.DBF(sys.argv[1])\nprint(len(t.fields), len(list(t)))"),
                              dir.filePath(QStringLiteral("vide.dbf"))});
    // The 14 columns are all described although there is no record.
    EXPECT_EQ(n.trimmed(), QStringLiteral("14 0"));
}

TEST_F(ExtractionSituation, AFailedWriteLeavesThePreviousFileAndIsTold) {
    // The folder "absent" is never created, so the file cannot be opened for writing.
    const QString chemin = dir.filePath(QStringLiteral("absent/situation.xml"));
    EXPECT_EQ(ExtractionRecettesExecute(*state->dm, parService(), QStringLiteral("0750001A"), 2024, 2, chemin),
              ResultatExtraction::Echouee);
    EXPECT_EQ(messages.Last().text, QStringLiteral("Création du fichier impossible. Extraction non effectuée"));
    // ASSERT, because the next line reads the first entry.
    ASSERT_EQ(journal.size(), 1u);
    EXPECT_TRUE(journal[0].endsWith(QStringLiteral("|TfrmSituationRecettes.ExtractionRecettesExecute")));

    file::testing::FullDisk disque(4096);
    // Where the small volume cannot be set up, the test is skipped from here; the missing-folder
    // checks have already run.
    if (!disque.ready()) GTEST_SKIP() << disque.reason().toStdString();
    // A small file fits, the situation's does not: the small one stays as it was.
    const QString plein = disque.filePath(QStringLiteral("situation.xml"));
    OptionsSituation o;
    o.selection = Selection::UnElement;
    o.element = {999, -1, -1, -1};
    // The empty situation gives a file small enough for the volume, and it serves as the previous
    // file.
    ASSERT_EQ(ExtractionRecettesExecute(*state->dm, dm->PreparerSituationService(o), QStringLiteral("0750001A"), 2024, 2, plein),
              ResultatExtraction::Ecrite);
    QFile avant(plein);
    ASSERT_TRUE(avant.open(QIODevice::ReadOnly));
    // The bytes are kept in memory and the file closed before the second extraction goes to the
    // same path.
    const QByteArray contenu = avant.readAll();
    avant.close();
    // Forty more lines on AP and account 7067, with ids 100 to 139 and budgets 1 to 40, without
    // domain or activity.
    for (int i = 0; i < 40; ++i)
        Base().Execute(QStringLiteral("INSERT INTO IMPUTATIONS (IMPUTATION_ID, SERVICE_ID, COMPTE_ID, BUDGETISE) VALUES (%1, 21, 1, %2)")
                           .arg(100 + i)
                           .arg(i + 1));
    EXPECT_EQ(ExtractionRecettesExecute(*state->dm, parService(), QStringLiteral("0750001A"), 2024, 2, plein),
              ResultatExtraction::Echouee);
    // A full disk has its own message, distinct from the one for a file that cannot be created.
    EXPECT_EQ(messages.Last().text, QStringLiteral("Espace disque insuffisant")) << journal.back().toStdString();
    QFile apres(plein);
    ASSERT_TRUE(apres.open(QIODevice::ReadOnly));
    // Compared byte for byte, so even a partial overwrite would show.
    EXPECT_EQ(apres.readAll(), contenu);
    // The table reports a full disk in the same way, here under a new name.
    EXPECT_EQ(ExtractionRecettesDbfExecute(*state->dm, parService(), QStringLiteral("0750001A"), 2024,
                                           disque.filePath(QStringLiteral("grande.xml"))),
              ResultatExtraction::Echouee);
    EXPECT_EQ(messages.Last().text, QStringLiteral("Espace disque insuffisant")) << journal.back().toStdString();
}

}  // namespace
