// The situation's extraction: the available credit carried from a line's accounts to its part without
// account (and never further), then the files read back by tools of their own: xmllint for the XML,
// Debian's dbfread for the dBase table (dotted field names, N(15,3) amounts exact).
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "db/testing/printers.h"
#include "framework/message_dialog.h"
#include "pilvo/expense_situation/situation_extraction.h"
#include "situation_fixture.h"

using namespace qor::pilvo::expense_situation;

using namespace qor;
using namespace qor::pilvo;
using namespace situation_test;

namespace {

// Shows a missing available credit as "-", so a row without the figure can't be taken for a row
// whose credit is zero.
QString disponible(const LigneExtraite& l) {
    return l.disponible ? TexteMontantExtraction(*l.disponible) : QStringLiteral("-");
}

// Each test gets a fresh budget, program state and data module, with messages and log lines kept
// for inspection. Declaration order matters: scope is built from messages, so it comes after it
// and is destroyed before it.
class Extraction : public ::testing::Test {
  protected:
    void SetUp() override {
        CreerBudget();
        state = std::make_unique<qor::testing::ProgramState>();
        // Joins level, text and detail with bars, as in "W|text|detail", so that a test can check
        // the level at the start and the origin at the end.
        state->dm->SetLog([this](char niveau, const QString& texte, const QString& detail) {
            journal.push_back(QString(QLatin1Char(niveau)) + QLatin1Char('|') + texte + QLatin1Char('|') + detail);
        });
        dm = std::make_unique<TdmSituationDepenses>(*state->dm, state->Context());
    }
    void TearDown() override {
        // dm was built on the state's own data module, so it has to go before the state does.
        dm.reset();
        state.reset();
    }
    // Runs an outside tool and returns its standard output as UTF-8. EXPECT is used because
    // gtest's ASSERT macros can't return from a function that has a result; after a failure the
    // output is still returned and the caller's own checks run too. The tool's standard error
    // becomes the failure message.
    QString lancer(const QString& programme, const QStringList& args) {
        QProcess p;
        p.start(programme, args);
        EXPECT_TRUE(p.waitForFinished(20000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    Situation avecComptes() {
        OptionsSituation o;
        o.avecComptes = true;
        return dm->ConstruireSituationService(o);
    }
    std::unique_ptr<qor::testing::ProgramState> state;
    std::unique_ptr<TdmSituationDepenses> dm;
    std::vector<QString> journal;
    ScriptedMessageDialog messages;
    ScopedMessageDialog scope{messages};
    QTemporaryDir dir;
};

TEST_F(Extraction, AvailableCreditOfALineIsNetOfItsAccountsOnly) {
    const auto lignes = LignesExtraction(avecComptes());
    QStringList obtenu;
    // A row reads "account=credit". The part of a line without account has an empty account here,
    // hence the entries that start with "=". The order of the list is checked along with the
    // figures.
    for (const LigneExtraite& l : lignes) obtenu << l.compte + QLatin1Char('=') + disponible(l);
    // 0LAB: 1000 less the charges (200, 50.125) and liquidations (10) of its accounts. The charges of
    // SCIE/0LAB's account (40, a line without part of its own) reach neither VS's line nor anything
    // else, and INV's account charges (800) never cross into the reversal part, where SRH's line is
    // 150 less its account's 60.
    EXPECT_EQ(obtenu, (QStringList{"6064 Fournitures administratives=-", "6068 Autres fournitures=-", "=739.875", "=220",
                                   "6068 Autres fournitures=-", "=350", "=2350", "2184 Mobilier=-", "6011 Denrées=-",
                                   "=90"}));
    // Row 2 is the 739.875 one, the part without account: it still carries the domain, activity
    // and service labels of its line.
    EXPECT_EQ(lignes[2].domaine, QStringLiteral("PEDA Pédagogie"));
    EXPECT_EQ(lignes[2].activite, QStringLiteral("0LAB Laboratoires"));
    EXPECT_EQ(lignes[2].service, QStringLiteral("AP- Activités pédagogiques"));
}

TEST_F(Extraction, TextsFollowTheOptions) {
    // The four texts expected in the first row, the credit in the form that disponible() gives.
    struct Cas {
        const char* nom;
        Presentation presentation;
        bool comptesUniquement, avecDomaine, avecActivite;
        const char* domaine;
        const char* activite;
        const char* compte;
        const char* disponible;
    };
    // In the first case 709.875 is 1000 less 250.125 of charges, 10 of liquidations and 30 of
    // commitments in progress. The account is then a single blank, not the empty text found beside
    // account rows. The first row also shows which level leads the sort: MOB by domain, 0DEN by
    // activity. The second level stays empty unless its option is set.
    const std::vector<Cas> cas = {
        {"without accounts every row keeps its own credit", Presentation::Service, false, false, false, "PEDA Pédagogie",
         "0LAB Laboratoires", " ", "709.875"},
        {"accounts only: no domain or activity", Presentation::Service, true, false, false, "", "", "6064 Fournitures administratives",
         "-"},
        {"by domain without activity", Presentation::Domaine, false, false, false, "MOB Mobilier", "", " ", "1200"},
        {"by domain with activity", Presentation::Domaine, false, false, true, "MOB Mobilier", "0EQP Equipement", " ", "1200"},
        {"by activity without domain", Presentation::Activite, false, false, false, "", "0DEN Denrées", " ", "2350"},
        {"by activity with domain", Presentation::Activite, false, true, false, "RESTO Restauration", "0DEN Denrées", " ",
         "2350"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        OptionsSituation o;
        o.presentation = c.presentation;
        o.comptesUniquement = c.comptesUniquement;
        o.avecDomaine = c.avecDomaine;
        o.avecActivite = c.avecActivite;
        const auto lignes = LignesExtraction(dm->Construire(o));
        // Stops here when there are no rows, since lignes[0] and lignes.back() would then be read
        // out of range.
        ASSERT_FALSE(lignes.empty());
        EXPECT_EQ(lignes[0].domaine, QString::fromUtf8(c.domaine));
        EXPECT_EQ(lignes[0].activite, QString::fromUtf8(c.activite));
        EXPECT_EQ(lignes[0].compte, QString::fromUtf8(c.compte));
        EXPECT_EQ(disponible(lignes[0]), QString::fromLatin1(c.disponible));
        // Whatever the presentation, the reversal rows come last.
        EXPECT_EQ(lignes.back().extourne, QStringLiteral("O"));
    }
}

TEST_F(Extraction, XmlIsWellFormedUtf16WithEveryRow) {
    const QString chemin = dir.filePath(QStringLiteral("situation.xml"));
    EXPECT_EQ(ExtractionDepensesExecute(*state->dm, avecComptes(), QStringLiteral("0750001A"), 2024, chemin),
              ResultatExtraction::Ecrite);
    EXPECT_EQ(messages.Last().text, QStringLiteral("La situation des dépenses engagées a été extraite avec succès."));
    EXPECT_EQ(messages.Last().kind, mtInformation);
    QFile f(chemin);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // FF FE is the byte order mark of little-endian UTF-16. The length is given so that exactly
    // these two bytes are compared.
    EXPECT_TRUE(f.read(2) == QByteArray("\xFF\xFE", 2));
    // With --noout xmllint just parses; a file that isn't well formed gives a non-zero exit code,
    // which lancer() reports.
    lancer(QStringLiteral("xmllint"), {QStringLiteral("--noout"), chemin});
    // Recoded to UTF-8 and stripped of its indentation, the document can be searched for long runs
    // of adjacent elements.
    const QString compact = lancer(QStringLiteral("xmllint"), {QStringLiteral("--encode"), QStringLiteral("UTF-8"),
                                                               QStringLiteral("--noblanks"), chemin});
    // The text stops at the opening HORODATAGE tag because the time that follows changes from run
    // to run.
    EXPECT_TRUE(compact.contains(QStringLiteral(
        "<PARAMETRES><MODULE>PILVO</MODULE><EXTRACTION>SITUATION DES DEPENSES ENGAGEES</EXTRACTION>"
        "<VERSION>1.1</VERSION><EXERCICE>2024</EXERCICE><ETABLISSEMENT>0750001A</ETABLISSEMENT><HORODATAGE>")))
        << compact.toStdString();
    // An account row: amounts are written without padding zeros (50.125, 10, 0), and the available
    // credit is an empty element, not a 0.
    EXPECT_TRUE(compact.contains(QStringLiteral(
        "<DEPENSE><SERVICE>AP- Activités pédagogiques</SERVICE><DOMAINE>PEDA Pédagogie</DOMAINE>"
        "<ACTIVITE>0LAB Laboratoires</ACTIVITE><COMPTE>6064 Fournitures administratives</COMPTE>"
        "<CREDITS_OUVERTS>0</CREDITS_OUVERTS><CHARGES_BRUTES>50.125</CHARGES_BRUTES><REVERSEMENTS>0</REVERSEMENTS>"
        "<CHARGES_NETTES>50.125</CHARGES_NETTES><ENGAGEMENTS_EN_COURS>0</ENGAGEMENTS_EN_COURS>"
        "<LIQUIDATIONS_EXERCICE>10</LIQUIDATIONS_EXERCICE><DISPONIBLE/><EXTOURNE>Non</EXTOURNE></DEPENSE>")))
        << compact.toStdString();
    EXPECT_TRUE(compact.contains(QStringLiteral("<COMPTE/><CREDITS_OUVERTS>1000</CREDITS_OUVERTS>")));
    EXPECT_TRUE(compact.contains(QStringLiteral("<DISPONIBLE>739.875</DISPONIBLE><EXTOURNE>Non</EXTOURNE>")));
    // The last row belongs to the reversal part, marked "Oui". The final line feed is the one that
    // xmllint adds to its output.
    EXPECT_TRUE(compact.endsWith(QStringLiteral("<DISPONIBLE>90</DISPONIBLE><EXTOURNE>Oui</EXTOURNE></DEPENSE>"
                                                "</DEPENSES_ENGAGES></EXTRACTION_QOR>\n")))
        << compact.toStdString();
    // Ten rows, as many as in the list of the first test. The closing bracket in the pattern keeps
    // DEPENSES_ENGAGES out of the count.
    EXPECT_EQ(compact.count(QStringLiteral("<DEPENSE>")), 10);
}

TEST_F(Extraction, DbfReadsBackWithDottedNamesAndExactAmounts) {
    // The path given ends in .xml, yet the table is looked for as SITUATION.dbf: the function puts
    // its own extension on the name.
    ASSERT_EQ(ExtractionDepensesDbfExecute(*state->dm, avecComptes(), QStringLiteral("0750001A"), 2024,
                                           dir.filePath(QStringLiteral("SITUATION.xml"))),
              ResultatExtraction::Ecrite);
    const QString chemin = dir.filePath(QStringLiteral("SITUATION.dbf"));
    ASSERT_TRUE(QFileInfo::exists(chemin));
    // Prints one line for the field list, then one line per record with its values joined by bars,
    // so record n is found at index n of the output.
    const QString script = QStringLiteral(
        "import sys, dbfread\n"
        "t = dbfread.DBF(sys.argv[1], encoding='cp1252')\n"
        "print([f.name + f.type + str(f.length) + '.' + str(f.decimal_count) for f in t.fields])\n"
        "for r in t: print('|'.join(str(v) for v in r.values()))\n");
    // The interpreter is named by its full path so that another python3 found first in PATH,
    // without dbfread, isn't picked.
    const QStringList sortie =
        lancer(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, chemin}).split(QLatin1Char('\n'));
    // Each entry is name, type, length and decimals run together: 'CH.BRUTESN15.3' is the field
    // CH.BRUTES, type N, 15 wide with 3 decimals. DISPONIBLE uses up the ten characters that dBase
    // allows for a field name.
    EXPECT_EQ(sortie.value(0),
              QStringLiteral("['ETAB.C8.0', 'EXERCICEN15.0', 'SERVICEC49.0', 'DOMAINEC49.0', 'ACTIVITEC52.0', "
                             "'COMPTEC43.0', 'BUDGETN15.3', 'CH.BRUTESN15.3', 'REVERSTN15.3', 'CH.NETTESN15.3', "
                             "'ENGAGTN15.3', 'LIQUIDN15.3', 'DISPONIBLEN15.3', 'EXTOURNEC1.0']"));
    // An account row's missing credit reads back as 0.0 in the table, where the XML has an empty
    // element; the reversal flag is N or O instead of Non or Oui.
    EXPECT_EQ(sortie.value(1), QStringLiteral("0750001A|2024|AP- Activités pédagogiques|PEDA Pédagogie|0LAB Laboratoires|"
                                              "6064 Fournitures administratives|0.0|50.125|0.0|50.125|0.0|10.0|0.0|N"));
    // The part without account: the two adjacent bars are its empty account field.
    EXPECT_EQ(sortie.value(3), QStringLiteral("0750001A|2024|AP- Activités pédagogiques|PEDA Pédagogie|0LAB Laboratoires|"
                                              "|1000.0|0.0|0.0|0.0|0.0|0.0|739.875|N"));
    EXPECT_EQ(sortie.value(10), QStringLiteral("0750001A|2024|SRH- Restauration et hébergement|RESTO Restauration|"
                                               "0DEN Denrées||300.0|120.0|0.0|120.0|0.0|30.0|90.0|O"));
    // Nothing follows the tenth record; the empty text comes from the line feed that ends the
    // output.
    EXPECT_EQ(sortie.value(11), QString());
}

TEST_F(Extraction, AnEmptySituationGivesAnEmptyListOrTable) {
    OptionsSituation o;
    o.selection = Selection::UnElement;
    // No service of the test budget has this identifier, so the selection finds nothing.
    o.element = {999, -1, -1};
    const Situation vide = dm->ConstruireSituationService(o);
    ASSERT_TRUE(vide.IsEmpty());
    const QString xml = dir.filePath(QStringLiteral("vide.xml"));
    ASSERT_EQ(ExtractionDepensesExecute(*state->dm, vide, QStringLiteral("0750001A"), 2024, xml), ResultatExtraction::Ecrite);
    const QString compact = lancer(QStringLiteral("xmllint"), {QStringLiteral("--encode"), QStringLiteral("UTF-8"),
                                                               QStringLiteral("--noblanks"), xml});
    // An empty situation still gives a complete document: the parameters are there and the list is
    // a single empty element.
    EXPECT_TRUE(compact.contains(QStringLiteral("</PARAMETRES><DEPENSES_ENGAGES/></EXTRACTION_QOR>"))) << compact.toStdString();
    ASSERT_EQ(ExtractionDepensesDbfExecute(*state->dm, vide, QStringLiteral("0750001A"), 2024, dir.filePath(QStringLiteral("vide.dbf"))),
              ResultatExtraction::Ecrite);
    const QString n = lancer(QStringLiteral("/usr/bin/python3"),
                             {QStringLiteral("-c"),
                              QStringLiteral("import sys, dbfread\nt = dbfread.DBF(sys.argv[1])\nprint(len(t.fields), len(list(t)))"),
                              dir.filePath(QStringLiteral("vide.dbf"))});
    // The table keeps its 14 fields and has no record.
    EXPECT_EQ(n.trimmed(), QStringLiteral("14 0"));
}

TEST_F(Extraction, AFileThatCannotBeWrittenIsToldAndLogged) {
    // The parent folder doesn't exist, so the file can't be created.
    const QString absent = dir.filePath(QStringLiteral("absent/situation.xml"));
    EXPECT_EQ(ExtractionDepensesExecute(*state->dm, avecComptes(), QStringLiteral("0750001A"), 2024, absent),
              ResultatExtraction::Echouee);
    EXPECT_EQ(messages.Last().text, QStringLiteral("Création du fichier impossible. Extraction non effectuée"));
    EXPECT_EQ(messages.Last().kind, mtWarning);
    // Exactly one log line per failed extraction. The count matters in the second half of the
    // test, where the message text is the same as before and wouldn't show by itself that the
    // second call had reported anything.
    ASSERT_EQ(journal.size(), 1u);
    EXPECT_TRUE(journal[0].startsWith(QStringLiteral("W|PILVO : ")));
    EXPECT_TRUE(journal[0].endsWith(QStringLiteral("|TfrmSituationDepensesEngagees.ExtractionDepensesExecute")));

    EXPECT_EQ(ExtractionDepensesDbfExecute(*state->dm, avecComptes(), QStringLiteral("0750001A"), 2024, absent),
              ResultatExtraction::Echouee);
    EXPECT_EQ(messages.Last().text, QStringLiteral("Création du fichier impossible. Extraction non effectuée"));
    ASSERT_EQ(journal.size(), 2u);
    EXPECT_TRUE(journal[1].endsWith(QStringLiteral("|TfrmSituationDepensesEngagees.ExtractionDepensesDbfExecute")));
    // A failed extraction doesn't create the missing folder either.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("absent"))));
}

}  // namespace
