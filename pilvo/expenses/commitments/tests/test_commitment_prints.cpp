// The printed commitment lists and the extraction over rows shaped as the print query gives them:
// the selection line as a table, which information a selection allows, one commitment's lines
// grouped (values printed once, full again on a new page, "Approv." on its first line only), the
// totals, and the files read back by other tools (pdftotext, xmllint, Debian's dbfread).
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "db/testing/test_database.h"
#include "framework/message_dialog.h"
#include "pilvo/testing/gui_application.h"
#include "platform/file/testing/full_disk.h"
#include "framework/report_heading.h"
#include "pilvo/expenses/commitments/commitment_extraction.h"
#include "pilvo/expenses/commitments/commitment_reports.h"
#include "platform/db/query.h"
#include "platform/report/document.h"

using namespace qor::pilvo::commitments;

using namespace qor;
using namespace qor::pilvo;

namespace {

// Reports lay their texts out with the platform's fonts.
const auto* const application =
    ::testing::AddGlobalTestEnvironment(new qor::pilvo::pilvo_test::EnvironnementGui("test_commitment_prints"));

// Opened on the first call and kept for the whole run. The queries built here hold a pointer to
// this connection, so it must not be closed or replaced while one of them is in use.
db::Connection& base() {
    static std::unique_ptr<db::Connection> c = qor::testing::TestDatabase::Instance().ConnectApp();
    return *c;
}

// One general row as the print query gives it, in its column order.
QString ligneGenerale(const char* numero, const char* fournisseur, const char* numFournisseur, const char* total,
                      const char* service, const char* domaine, const char* activite, const char* montant,
                      const char* date, const char* reference, const char* origine) {
    // The markers follow the column order of the SELECT, not the parameter order: the date is %6,
    // the reference %9, the amount %10 and the origin %11. The first arg() call fills %1 to %9 in
    // one pass, so a value already inserted is not scanned again by that call; the second fills
    // the two left, as %10 and %11 are read as two-digit markers. The CASTs give a column the same
    // type in each row of a union, even where the text is empty. Texts go in as they are, so they
    // must hold no apostrophe.
    return QStringLiteral(
               "SELECT CAST('%1' AS CHAR(7)) AS NUMEROENGAGEMENT, CAST('%2' AS CHAR(40)) AS RAISON_SOCIALE, "
               "CAST('%3' AS CHAR(6)) AS NUMEROFOURNISSEUR, CAST(%4 AS DECIMAL(15,4)) AS MTTOTAL, 2024 AS EXERCICE, "
               "CAST('0750001A' AS CHAR(8)) AS ETABLISSEMENT_ID, CAST('%5' AS CHAR(6)) AS CODE_SERVICE, "
               "DATE '%6' AS DATE_SAISIE, CAST('%7' AS CHAR(9)) AS CODE_DOMAINE, CAST('%8' AS CHAR(9)) AS CODE_ACTIVITE, "
               "CAST('%9' AS CHAR(60)) AS REFERENCE, CAST(%10 AS DECIMAL(15,4)) AS MONTANT, "
               "CAST('%11' AS CHAR(7)) AS ORIGINE")
        .arg(QString::fromUtf8(numero), QString::fromUtf8(fournisseur), QString::fromUtf8(numFournisseur),
             QString::fromLatin1(total), QString::fromUtf8(service), QString::fromLatin1(date),
             QString::fromUtf8(domaine), QString::fromUtf8(activite), QString::fromUtf8(reference))
        .arg(QString::fromLatin1(montant), QString::fromUtf8(origine));
}

// One market split row, in the column order of the market query. The supplier number F00001 and
// the service AP are fixed, so rows for different suppliers still share them; tests on this list
// should tell commitments apart by number or supplier name.
QString ligneMarche(const char* numero, const char* fournisseur, const char* total, const char* rubrique,
                    const char* libelle, const char* procedure, const char* epcp, const char* montant) {
    // Eight markers fit a single arg() call, unlike the general row. CodeRubrique, LibRubrique and
    // LibProcedure keep their mixed case, while the XML test expects element names in capitals.
    return QStringLiteral(
               "SELECT CAST('%1' AS CHAR(7)) AS NUMEROENGAGEMENT, CAST('%2' AS CHAR(40)) AS RAISON_SOCIALE, "
               "CAST('F00001' AS CHAR(6)) AS NUMEROFOURNISSEUR, CAST(%3 AS DECIMAL(15,4)) AS MTTOTAL, 2024 AS EXERCICE, "
               "CAST('0750001A' AS CHAR(8)) AS ETABLISSEMENT_ID, CAST('AP' AS CHAR(6)) AS CODE_SERVICE, "
               "CAST('%4' AS CHAR(8)) AS CodeRubrique, CAST('%5' AS CHAR(30)) AS LibRubrique, "
               "CAST('%6' AS CHAR(10)) AS LibProcedure, CAST('%7' AS CHAR(3)) AS EPCP, "
               "CAST(%8 AS DECIMAL(15,4)) AS MONTANTMARCHE")
        .arg(QString::fromUtf8(numero), QString::fromUtf8(fournisseur), QString::fromLatin1(total),
             QString::fromUtf8(rubrique), QString::fromUtf8(libelle), QString::fromUtf8(procedure),
             QString::fromLatin1(epcp), QString::fromLatin1(montant));
}

// UNION ALL keeps two identical rows where a plain UNION would merge them and change the totals.
// There is no ORDER BY: the tests count on rows arriving in the order listed, with the lines of
// one commitment next to each other. The list must not be empty, since it would give an empty
// statement; the test without rows writes its own query for that reason.
std::unique_ptr<db::Query> ouvrir(const QStringList& lignes) {
    auto q = std::make_unique<db::Query>(&base(), lignes.join(QStringLiteral(" UNION ALL ")));
    q->Open();
    return q;
}

// Three commitments: E1 over three budget lines from a supply order, E2 over one, E3 over two.
std::unique_ptr<db::Query> general() {
    // Each row repeats its commitment's total, which equals the sum of its lines: 100 + 200 + 300
    // = 600 for E1, 1234.5 for E2, 15.25 + 24.75 = 40 for E3. Several tests rest on these six
    // rows, so a changed amount, text or order must be carried into their counts, sums and row
    // positions.
    return ouvrir({ligneGenerale("E1", "PAPETERIE DU CENTRE", "F00001", "600", "AP", "PEDA", "0LAB", "100",
                                 "2024-03-01", "Cahiers", "Approv."),
                   ligneGenerale("E1", "PAPETERIE DU CENTRE", "F00001", "600", "AP", "PEDA", "0SOR", "200",
                                 "2024-03-01", "Cahiers", "Approv."),
                   ligneGenerale("E1", "PAPETERIE DU CENTRE", "F00001", "600", "VS", "PEDA", "0SOR", "300",
                                 "2024-03-01", "Cahiers", "Approv."),
                   ligneGenerale("E2", "GARAGE MARTIN", "F00002", "1234.5", "AP", "PEDA", "0LAB", "1234.5",
                                 "2024-03-05", "Réparation", ""),
                   ligneGenerale("E3", "PAPETERIE DU CENTRE", "F00001", "40", "AP", "PEDA", "0LAB", "15.25",
                                 "2024-03-07", "Encre", ""),
                   ligneGenerale("E3", "PAPETERIE DU CENTRE", "F00001", "40", "AP", "SCIE", "0LAB", "24.75",
                                 "2024-03-07", "Encre", "")});
}

// Page heading values shared by the printed lists. The working date, 15 March, differs from the
// dates of all the rows in general(), so counting a row's date in a dump is not disturbed by the
// heading. The mask yields amounts such as 1 234.50, which the expected texts copy.
TEntetePage entete() {
    TEntetePage e;
    e.academie = QStringLiteral("Paris");
    e.etablissementId = QStringLiteral("0750001A");
    e.patronyme = QStringLiteral("LYCEE CONDORCET");
    e.ville = QStringLiteral("PARIS");
    e.exercice = 2024;
    e.dateTravail = QDate(2024, 3, 15);
    e.masqueMontant = QStringLiteral("0,.00");
    return e;
}

// A page's texts with the amounts' thin no-break group separators read as blanks.
QString page(const report::Document& doc, int index) {
    QString t = doc.pageTextDump(index);
    t.replace(QChar(0x202F), QLatin1Char(' '));
    t.replace(QChar(0x00A0), QLatin1Char(' '));
    return t;
}

// The words of a dump's lines, one printed line a string.
QStringList lignesDump(const QString& dump) {
    // simplified() trims the line and turns each run of white space into one blank, so column
    // padding does not matter and a pattern can look for a single blank around a word.
    QStringList out;
    for (const QString& l : dump.split(QLatin1Char('\n'))) out << l.simplified();
    return out;
}

// Runs an outside tool and returns its standard output, read as UTF-8. A tool that is not
// installed, runs over 20 seconds or ends with a code other than 0 fails the test, but the checks
// are EXPECT, so the caller still gets whatever was printed and goes on.
QString lancer(const QString& programme, const QStringList& args) {
    QProcess p;
    p.start(programme, args);
    EXPECT_TRUE(p.waitForFinished(20000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace

// The line is built as origin, selection, sort. The dash after the origin comes with the origin
// and the dash before the sort with the sort: with oeAucune and teServeur neither is there, and
// "Pour tous les engagements " stands alone with its final blank.
TEST(CommitmentPrints, SelectionLineReadsOriginSelectionAndSort) {
    // The flag marche changes two wordings: "sur marché" is added when all commitments are
    // selected, and teService reads "Par ordre d imputation" instead of "Par service". The value
    // "ignoré" is set on an advanced selection to show that it does not reach the line.
    struct Cas {
        int origine, type, tri;
        const char* valeur;
        bool marche;
        const char* attendu;
    } cas[] = {
        {oeApprovisionnement, seService, teMontant, "AP - Activités pédagogiques", false,
         "Origine approvisionnement-Pour le service AP - Activités pédagogiques-Par montant"},
        {oeIndifferente, seTout, teChronologique, "", false, "Toute Origine-Pour tous les engagements -Par ordre chronologique"},
        {oeSaisieManuelle, seTout, teService, "", true,
         "Origine manuelle-Pour tous les engagements sur marché-Par ordre d imputation"},
        {oeAucune, seDomaine, teService, "PEDA - Pédagogie", false, "Pour le domaine PEDA - Pédagogie-Par service"},
        {oeAucune, seActivite, teNumero, "0LAB", false, "Pour l'activité 0LAB-Par numéro d engagement"},
        {oeAucune, seFournisseur, teFournisseur, "GARAGE", false, "Pour le Fournisseur GARAGE-Par fournisseur"},
        {oeIndifferente, seAvancee, teServeur, "ignoré", false, "Toute Origine-"},
        {oeAucune, seTout, teServeur, "", false, "Pour tous les engagements "},
    };
    for (const Cas& c : cas) {
        TEnteteSelectionEngagements s;
        s.origine = c.origine;
        s.type = c.type;
        s.tri = c.tri;
        s.valeur = QString::fromUtf8(c.valeur);
        EXPECT_EQ(LigneSelectionEngagements(s, c.marche), QString::fromUtf8(c.attendu));
    }
    // The conditions of an advanced selection go to a separate memo. Its title ends in a blank and
    // a line break, the first condition follows without indent and the second gets a tab. Once the
    // kind is seService the memo is empty, although the conditions are still filled in.
    TEnteteSelectionEngagements avancee;
    avancee.type = seAvancee;
    avancee.conditions = QStringLiteral("Numéro : égal à 12\nMontant : depuis 100");
    EXPECT_EQ(MemoSelectionAvancee(avancee), QStringLiteral("Sélection avancée : \nNuméro : égal à 12\n\tMontant : depuis 100"));
    avancee.type = seService;
    EXPECT_EQ(MemoSelectionAvancee(avancee), QString());
}

// The expected numbers combine like bits: 5 is 1 + 4. A domain or activity leaves 1, a market
// heading or procedure leaves 4, and a domain together with a heading leaves 0, as 1 & 4 = 0. A
// number or amount condition takes nothing away.
TEST(CommitmentPrints, PossibleInformationFollowsTheSelection) {
    // Operator and value are the same for all conditions, so a difference between two cases can
    // only come from the criterion or the kind of selection.
    const auto condition = [](int critere) {
        objConditionSelection c;
        c.critere = critere;
        c.operateur = opEgal;
        c.valeur1 = QStringLiteral("X");
        return c;
    };
    struct Cas {
        const char* nom;
        int type;
        std::vector<int> criteres;
        int attendu;
    } cas[] = {
        {"all", seTout, {}, 5},
        {"one service", seService, {}, 5},
        {"one domain", seDomaine, {}, 1},
        {"one activity", seActivite, {}, 1},
        {"one supplier", seFournisseur, {}, 5},
        {"advanced on number", seAvancee, {ceNumero}, 5},
        {"advanced on domain", seAvancee, {ceDomaine}, 1},
        {"advanced on activity and amount", seAvancee, {ceActivite, ceMontant}, 1},
        {"advanced on heading", seAvancee, {ceRubriqueMarche}, 4},
        {"advanced on procedure", seAvancee, {ceNumero, ceProcedureAchat}, 4},
        {"domain and heading", seAvancee, {ceDomaine, ceRubriqueMarche}, 0},
        {"conditions ignored outside kind 14", seService, {ceRubriqueMarche}, 5},
    };
    // The last case holds a heading condition under seService and still expects 5, where the same
    // condition under seAvancee gives 4: the kind is what makes the conditions count.
    for (const Cas& c : cas) {
        TSelectionEngagements s;
        s.type = c.type;
        for (int critere : c.criteres) s.conditions.push_back(condition(critere));
        EXPECT_EQ(InfosPossiblesEngagements(s), c.attendu) << c.nom;
    }
}

// Five of the six rows belong to one supplier, yet its name is expected twice, once for E1 and
// once for E3. Grouping therefore goes by commitment, and a supplier met again under another
// number is printed again.
TEST(CommitmentPrints, GeneralListPrintsACommitmentsValuesOnceWithItsTotal) {
    auto q = general();
    TEnteteSelectionEngagements s;
    s.origine = oeIndifferente;
    s.tri = teChronologique;
    auto etat = CreerListeEngagements(*q, entete(), s);
    const auto doc = etat->render();
    ASSERT_EQ(doc->pageCount(), 1);
    const QString dump = page(*doc, 0);
    EXPECT_TRUE(dump.contains(QStringLiteral("Liste des engagements en attente de liquidation")));
    EXPECT_TRUE(dump.contains(QStringLiteral("Toute Origine-Pour tous les engagements -Par ordre chronologique")));
    // Each number, supplier, total, date and reference once; each line's amount.
    EXPECT_EQ(dump.count(QStringLiteral("PAPETERIE DU CENTRE")), 2);
    EXPECT_EQ(dump.count(QStringLiteral("600.00")), 1);
    EXPECT_EQ(dump.count(QStringLiteral("Cahiers")), 1);
    // Dates print day first, so 2024-03-01 becomes 01/03/2024; E1 has it on three rows and it
    // shows once.
    EXPECT_EQ(dump.count(QStringLiteral("01/03/2024")), 1);
    for (const char* montant : {"100.00", "200.00", "300.00", "1 234.50", "15.25", "24.75"})
        EXPECT_TRUE(dump.contains(QString::fromUtf8(montant))) << montant;
    // The origin on the commitment's first line only; the total of the lines' amounts.
    EXPECT_EQ(dump.count(QStringLiteral("Approv.")), 1);
    EXPECT_TRUE(dump.contains(QStringLiteral("Total :")));
    // 600 + 1234.50 + 40 = 1 874.50, from the line amounts. Adding the repeated MTTOTAL of each
    // row would give 3 × 600 + 1234.50 + 2 × 40 = 3 114.50 instead.
    EXPECT_TRUE(dump.contains(QStringLiteral("1 874.50")));
    // A changed code prints, an unchanged one stays blank: E1's second line shows only its activity.
    const QStringList lignes = lignesDump(dump);
    // E1's second and third rows both carry 0SOR, and only the second prints it. The third changes
    // its service to VS, and this does not bring the unchanged activity back.
    EXPECT_EQ(lignes.filter(QStringLiteral("0SOR")).size(), 1);
    EXPECT_EQ(lignes.filter(QStringLiteral("VS")).size(), 1);
}

TEST(CommitmentPrints, ANewPagePrintsTheCommitmentsValuesAgain) {
    QStringList lignes;
    // Sixty lines of one commitment, enough to pass the end of a page. The activities run from
    // A000 to A059, the number being padded to three digits, so no two neighbouring lines are
    // alike. The array behind constData() lives until the end of the whole statement, long enough
    // for the call.
    for (int i = 0; i < 60; ++i)
        lignes << ligneGenerale("LONG", "FOURNISSEUR UNIQUE", "F00009", "6000", "AP", "PEDA",
                                QStringLiteral("A%1").arg(i, 3, 10, QLatin1Char('0')).toUtf8().constData(), "100",
                                "2024-03-02", "Une longue commande", "");
    auto q = ouvrir(lignes);
    auto etat = CreerListeEngagements(*q, entete(), {});
    const auto doc = etat->render();
    // Fatal on purpose: with a single page the loop below would pass without a page change having
    // been tried.
    ASSERT_GE(doc->pageCount(), 2);
    // Exactly one supplier name a page covers both sides of the rule: the name comes back after a
    // page break, and it is not repeated on the page's other lines.
    for (int p = 0; p < doc->pageCount(); ++p)
        EXPECT_EQ(page(*doc, p).count(QStringLiteral("FOURNISSEUR UNIQUE")), 1) << "page " << p;
    // 60 lines of 100 make 6 000.00, which is also the commitment's own total.
    EXPECT_TRUE(page(*doc, doc->pageCount() - 1).contains(QStringLiteral("6 000.00")));
}

// E1 is split over two headings, 450 + 150 = 600, and E2 has one of 1234.50, hence the final 1
// 834.50. The supplier of E1 prints once for its two split rows.
TEST(CommitmentPrints, MarketListShowsTheSplitRowsAndTheirTotal) {
    auto q = ouvrir({ligneMarche("E1", "PAPETERIE DU CENTRE", "600", "FOUR01", "Fournitures", "MAPA", "OUI", "450"),
                     ligneMarche("E1", "PAPETERIE DU CENTRE", "600", "FOUR02", "Papier", "AO", "NON", "150"),
                     ligneMarche("E2", "GARAGE MARTIN", "1234.5", "SERV01", "Entretien", "MAPA", "NON", "1234.5")});
    TEnteteSelectionEngagements s;
    s.tri = teService;
    auto etat = CreerInfosMarcheEngagements(*q, entete(), s);
    EXPECT_EQ(etat->documentName(), QStringLiteral("Engagements - affectations de marches"));
    const auto doc = etat->render();
    const QString dump = page(*doc, 0);
    EXPECT_TRUE(dump.contains(QStringLiteral("AFFECTATION DES ENGAGEMENTS A LA NOMENCLATURE DES MARCHES")));
    EXPECT_TRUE(dump.contains(QStringLiteral("Pour tous les engagements sur marché-Par ordre d imputation")));
    EXPECT_EQ(dump.count(QStringLiteral("PAPETERIE DU CENTRE")), 1);
    // EPCP is not printed as stored: OUI becomes "Oui" and NON a single dash.
    EXPECT_EQ(dump.count(QStringLiteral("Oui")), 1);
    // Only a dash standing alone between blanks or line ends counts, which leaves out the dashes
    // inside the selection line, such as "marché-Par". Two rows hold NON, so two lines match.
    EXPECT_EQ(lignesDump(dump).filter(QRegularExpression(QStringLiteral("(^| )-( |$)"))).size(), 2);
    for (const char* t : {"FOUR01", "FOUR02", "SERV01", "450.00", "150.00", "1 834.50"})
        EXPECT_TRUE(dump.contains(QString::fromUtf8(t))) << t;
}

TEST(CommitmentPrints, PdfTextShowsTheSelectionLineAndTheTotal) {
    QTemporaryDir dir;
    auto q = general();
    TEnteteSelectionEngagements s;
    s.origine = oeApprovisionnement;
    s.type = seService;
    s.valeur = QStringLiteral("AP - Activités pédagogiques");
    s.tri = teMontant;
    auto etat = CreerListeEngagements(*q, entete(), s);
    const QString pdf = dir.filePath(QStringLiteral("engagements.pdf"));
    etat->printToPdf(pdf);
    // The option -layout keeps a label and its amount on the same text line, as the check on the
    // total needs, and the final "-" sends the text to standard output, where lancer() reads it.
    const QString texte = lancer(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(texte.contains(QStringLiteral("Origine approvisionnement-Pour le service AP - Activités pédagogiques-Par montant")))
        << texte.toStdString();
    EXPECT_TRUE(texte.contains(QRegularExpression(QStringLiteral("Total :\\s+1 874.50"))) ) << texte.toStdString();
}

TEST(CommitmentPrints, DbfGeneralExtractionHasItsColumnsInOrder) {
    QTemporaryDir dir;
    auto q = general();
    // The path ends in .xml while the dBase format is asked for (third argument false). The file
    // is then expected as eng.dbf: the format decides the extension, not the name passed in.
    ASSERT_TRUE(ExtraireEngagements(*q, ieGenerale, false, dir.filePath(QStringLiteral("eng.xml"))));
    const QString chemin = dir.filePath(QStringLiteral("eng.dbf"));
    ASSERT_TRUE(QFileInfo::exists(chemin));
    // Prints the field names on one line, then one line a record with its values parted by bars.
    // Text is decoded as cp1252, without which the accent of "Réparation" could not be checked.
    const QString script = QStringLiteral(
        "import sys, dbfread\n"
        "t = dbfread.DBF(sys.argv[1], encoding='cp1252')\n"
        "print(','.join(t.field_names))\n"
        "for r in t: print('|'.join(str(v) for v in r.values()))\n");
    const QStringList sortie =
        lancer(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, chemin}).split(QLatin1Char('\n'));
    EXPECT_EQ(sortie.value(0), QStringLiteral("NUMERO,FOURNIS,N_FOURN,MTTOTAL,EXERCICE,ETAB.,SERVICE,DATE,DOMAINE,"
                                              "ACTIVITE,REFERENCE,MONTANT,ORIGINE"));
    EXPECT_TRUE(sortie.value(4).startsWith(QStringLiteral("E2|GARAGE MARTIN|F00002|1234.5|2024|0750001A|AP|")))
        << sortie.value(4).toStdString();
    // The closing bar with nothing after it is the empty ORIGINE of a commitment that does not
    // come from a supply order.
    EXPECT_TRUE(sortie.value(4).endsWith(QStringLiteral("|PEDA|0LAB|Réparation|1234.5|"))) << sortie.value(4).toStdString();
    EXPECT_EQ(sortie.size(), 8);  // the names, six rows, the final line break
}

TEST(CommitmentPrints, DbfMarketExtractionKeepsOnlyTheMappedColumns) {
    QTemporaryDir dir;
    auto q = ouvrir({ligneMarche("E1", "PAPETERIE", "600", "FOUR01", "Fournitures", "MAPA", "OUI", "450")});
    ASSERT_TRUE(ExtraireEngagements(*q, ieMarche, false, dir.filePath(QStringLiteral("m.dbf"))));
    const QString noms = lancer(QStringLiteral("/usr/bin/python3"),
                                {QStringLiteral("-c"),
                                 QStringLiteral("import sys, dbfread\nprint(','.join(dbfread.DBF(sys.argv[1]).field_names))"),
                                 dir.filePath(QStringLiteral("m.dbf"))});
    // The twelve columns of the market query come out in their order under new names, for instance
    // MONTANTMARCHE as MONTANTEPC. The establishment is ETAB here but "ETAB." in the general
    // extraction. A dBase field name holds ten characters at most, which C.RUBRIQUE and MONTANTEPC
    // just fill.
    EXPECT_EQ(noms.trimmed(), QStringLiteral("NUMERO,FOURNIS,N_FOURN,MTTOTAL,EXERCICE,ETAB,SERVICE,C.RUBRIQUE,RUBRIQUE,"
                                             "PROCEDURE,EPCP,MONTANTEPC"));
}

TEST(CommitmentPrints, XmlExtractionIsWellFormedUtf16) {
    QTemporaryDir dir;
    struct Cas {
        int info;
        std::unique_ptr<db::Query> q;
        const char* contient;
    };
    // Cas owns its query through a unique_ptr and cannot be copied, so the cases are pushed one by
    // one; an initializer list for the vector would need copies.
    std::vector<Cas> cas;
    cas.push_back({ieGenerale, general(),
                   "<ENGAGEMENTS><NUMERO>E1</NUMERO><FOURNIS>PAPETERIE DU CENTRE</FOURNIS><N_FOURN>F00001</N_FOURN>"
                   "<MTTOTAL>600</MTTOTAL><EXERCICE>2024</EXERCICE><ETAB.>0750001A</ETAB.><SERVICE>AP</SERVICE>"});
    // Element names differ by kind. The general extraction uses the short names of the dBase file,
    // while this one mostly keeps the query's column names in capitals, with SERVICE,
    // C.CODERUBRIQUE and MONTANTEPC as exceptions. Amounts lose their trailing zeros: 600, not
    // 600.0000.
    cas.push_back({ieMarche,
                   ouvrir({ligneMarche("E1", "PAPETERIE", "600", "FOUR01", "Fournitures", "MAPA", "OUI", "450")}),
                   "<ENGAGEMENTS><NUMEROENGAGEMENT>E1</NUMEROENGAGEMENT><RAISON_SOCIALE>PAPETERIE</RAISON_SOCIALE>"
                   "<NUMEROFOURNISSEUR>F00001</NUMEROFOURNISSEUR><MTTOTAL>600</MTTOTAL><EXERCICE>2024</EXERCICE>"
                   "<ETABLISSEMENT_ID>0750001A</ETABLISSEMENT_ID><SERVICE>AP</SERVICE>"
                   "<C.CODERUBRIQUE>FOUR01</C.CODERUBRIQUE><LIBRUBRIQUE>Fournitures</LIBRUBRIQUE>"
                   "<LIBPROCEDURE>MAPA</LIBPROCEDURE><EPCP>OUI</EPCP><MONTANTEPC>450</MONTANTEPC></ENGAGEMENTS>"});
    for (Cas& c : cas) {
        const QString chemin = dir.filePath(QStringLiteral("eng%1.xml").arg(c.info));
        ASSERT_TRUE(ExtraireEngagements(*c.q, c.info, true, chemin));
        QFile f(chemin);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // FF FE is the byte order mark of little-endian UTF-16.
        EXPECT_TRUE(f.read(2) == QByteArray("\xFF\xFE", 2));
        // The result is not used: xmllint ends with a code other than 0 on a badly formed file,
        // and lancer() turns that into a failure.
        lancer(QStringLiteral("xmllint"), {QStringLiteral("--noout"), chemin});
        // Conversion to UTF-8 suits the way lancer() decodes output, and --noblanks drops the
        // indentation, so the expected elements can be compared as one unbroken string.
        const QString compact = lancer(QStringLiteral("xmllint"), {QStringLiteral("--encode"), QStringLiteral("UTF-8"),
                                                                   QStringLiteral("--noblanks"), chemin});
        EXPECT_TRUE(compact.contains(QStringLiteral("<EXTRACTION>ENGAGEMENTS</EXTRACTION>")));
        EXPECT_TRUE(compact.contains(QString::fromUtf8(c.contient))) << compact.toStdString();
    }
}

TEST(CommitmentPrints, NoRowWritesNoFile) {
    QTemporaryDir dir;
    // A condition that is never true keeps the columns and yields no row, so the extraction meets
    // a valid, open, empty result rather than a failed query.
    auto q = std::make_unique<db::Query>(&base(), ligneGenerale("E1", "X", "F1", "1", "AP", "D", "A", "1", "2024-01-01",
                                                                "", "") +
                                                      QStringLiteral(" FROM DUAL WHERE 1 = 0"));
    q->Open();
    for (bool xml : {false, true}) {
        const QString chemin = dir.filePath(xml ? QStringLiteral("vide.xml") : QStringLiteral("vide.dbf"));
        EXPECT_FALSE(ExtraireEngagements(*q, ieGenerale, xml, chemin));
        EXPECT_FALSE(QFileInfo::exists(chemin));
    }
}

// Onto a full disk: the user is told the disk is full, nothing says the extraction is done, and no
// empty or partial file is left, in either format.
TEST(CommitmentPrints, AFullDiskSaysSoAndLeavesNoFile) {
    file::testing::FullDisk disque;
    // A machine where the full disk cannot be set up skips the test and gives the reason, instead
    // of failing.
    if (!disque.ready()) GTEST_SKIP() << disque.reason().toStdString();
    for (bool xml : {false, true}) {
        SCOPED_TRACE(xml ? "XML" : "dBase");
        // Stands in for the user's message boxes and records their texts while portee is in scope.
        // It is declared first so that it outlives portee, and it is new for each format, so the
        // count below starts from zero.
        ScriptedMessageDialog messages;
        ScopedMessageDialog portee(messages);
        // A new query for each format, so the second run does not depend on where the first left
        // the cursor.
        auto q = general();
        EXPECT_FALSE(ExtraireEngagements(*q, ieGenerale, xml, disque.filePath(xml ? QStringLiteral("e.xml") : QStringLiteral("e.dbf"))));
        // Exactly one message also rules out a "done" message after the error. The check is fatal
        // because Last() needs a recorded message.
        ASSERT_EQ(messages.Messages().size(), 1u);
        EXPECT_EQ(messages.Last().text, "Espace disque insuffisant");
        EXPECT_TRUE(disque.leftFiles().isEmpty()) << disque.leftFiles().join(QLatin1Char(' ')).toStdString();
    }
}
