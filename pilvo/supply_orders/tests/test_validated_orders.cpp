// The validated orders against the base: which orders the list shows under the ordinary and the
// advanced selections (values bound, marked criteria as tests on the order's own lines), which kinds a
// selection allows, and the extraction files read back by xmllint and python3-dbfread, written whole
// or not at all.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include "framework/advanced_selection.h"
#include "framework/extraction_writer.h"
#include "framework/tools.h"
#include "pilvo/supply_orders/tests/supply_orders_fixture.h"
#include "pilvo/supply_orders/validated_orders.h"

using namespace qor;
using namespace qor::pilvo::supply_orders;
using namespace qor::testing;

namespace {

// Runs a program to its end and returns its standard output as UTF-8. The write channel is closed
// even when there is no input, so a program that reads its input sees the end of it and does not
// wait. A run longer than 60 seconds or a non-zero exit code fails the test, with the program's
// error output in the message.
QString Executer(const QString& programme, const QStringList& arguments, const QByteArray& entree = {}) {
    QProcess p;
    p.start(programme, arguments);
    if (!entree.isEmpty()) p.write(entree);
    p.closeWriteChannel();
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// An XPath over an extraction, read as UTF-8 after iconv.
QString XPath(const QString& fichier, const QString& chemin) {
    // Opened only to see that the extraction exists. The marker returned instead makes the
    // caller's comparison fail with a readable cause.
    QFile f(fichier);
    if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("<absent>");
    const QString utf8 = Executer(QStringLiteral("iconv"), {QStringLiteral("-f"), QStringLiteral("UTF-16"),
                                                            QStringLiteral("-t"), QStringLiteral("UTF-8"), fichier});
    // The folder is deleted when the function returns, which is after xmllint has read the copy.
    QTemporaryDir dir;
    const QString copie = dir.filePath(QStringLiteral("x.xml"));
    QFile c(copie);
    if (!c.open(QIODevice::WriteOnly)) return QStringLiteral("<copie>");
    // The declaration still names UTF-16: the copy says what it now is.
    QString texte = utf8;
    texte.replace(QStringLiteral("encoding=\"UTF-16\""), QStringLiteral("encoding=\"UTF-8\""));
    c.write(texte.toUtf8());
    // Closed before xmllint starts, so that the whole text is on disk and not partly in the
    // buffer.
    c.close();
    return Executer(QStringLiteral("xmllint"), {QStringLiteral("--xpath"), chemin, copie}).trimmed();
}

// The records of a dBase file as python3-dbfread reads them, and its field names with their types.
struct LectureDbf {
    // One JSON object per record, with each value as text, or null where the field is empty.
    QJsonArray lignes;
    // Each entry reads "name type length,decimals", for example "QUANTITE F 16,4", so one
    // comparison covers a whole column definition.
    QStringList champs;
};
// A short Python script prints fields and records as JSON, which is parsed here. Each value passes
// through str(), so a number loses its padding and closing zeros: a quantity of 1.5 reads "1.5"
// whatever the number of decimals in its column. A missing value stays null, and toString() turns
// it into an empty text.
LectureDbf LireDbf(const QString& fichier) {
    const QString sortie = Executer(
        QStringLiteral("/usr/bin/python3"),
        {QStringLiteral("-c"),
         QStringLiteral("import json,sys,dbfread\n"
                        "t=dbfread.DBF(sys.argv[1],encoding='cp1252')\n"
                        "print(json.dumps({'champs':['%s %s %d,%d'%(f.name,f.type,f.length,f.decimal_count) for f in "
                        "t.fields],'lignes':[{k:(str(v) if v is not None else None) for k,v in r.items()} for r in t]}))"),
         fichier});
    const QJsonObject o = QJsonDocument::fromJson(sortie.toUtf8()).object();
    LectureDbf l;
    l.lignes = o.value(QStringLiteral("lignes")).toArray();
    for (const auto& c : o.value(QStringLiteral("champs")).toArray()) l.champs << c.toString();
    return l;
}

// One advanced condition with one value.
objConditionSelection Condition(int critere, int operateur, const QString& valeur) {
    objConditionSelection c;
    c.critere = critere;
    c.operateur = operateur;
    c.valeur1 = valeur;
    return c;
}

class ValidatedOrders : public ::testing::Test {
  protected:
    // The validated orders are added on top of the common rows, so the seeding order cannot be
    // turned round. The module is built last, on a base that is already complete.
    void SetUp() override {
        SemerApprovisionnements(base());
        SemerApprosValides(base());
        state = std::make_unique<ProgramState>();
        dm = std::make_unique<TdmapprosListe>(*state->dm, state->Context());
    }
    void TearDown() override {
        // The module goes first because it was built on the data of state.
        dm.reset();
        state.reset();
    }

    // Opens the list under a selection and returns the order ids in the order shown. It leaves the
    // list open with its cursor past the last row, which some tests use: they call it only to open
    // the list, then move the cursor themselves.
    QStringList ids(const TSelectionAppros& s, int tri = 0) {
        dm->OuvrirListe(s, tri);
        QStringList l;
        for (dm->tqGrilleVisuAppros.First(); !dm->tqGrilleVisuAppros.Eof(); dm->tqGrilleVisuAppros.Next())
            l << dm->tqGrilleVisuAppros.FieldByName(QStringLiteral("APPROVISIONNEMENT_ID")).AsString();
        return l;
    }
    static TSelectionAppros avancee(ConditionList c) {
        TSelectionAppros s;
        s.index = kSelectionAvancee;
        s.conditions = std::move(c);
        return s;
    }

    std::unique_ptr<ProgramState> state;
    std::unique_ptr<TdmapprosListe> dm;
};

TEST_F(ValidatedOrders, OrdinarySelectionsListOnlyValidatedOrdersWithArticles) {
    struct Cas {
        int index;
        const char* valeur;
        const char* attendu;
    };
    // Selection 0 ignores its value and shows every order that may be listed, here 1 and 2. The
    // other selections need an entry id, and the value -1 under selection 1 stands for an empty
    // choice, which must not fall back to showing everything.
    const Cas cas[] = {
        {0, "-1", "1,2"},       {1, "68002", "2"},      {2, "68001", "2"},  {3, "68001", "1"},
        {4, "68001", "1,2"},    {5, "68002", "2"},      {6, "68001", "1"},  {8, "68002", ""},
        {1, "-1", ""},  // no entry chosen selects nothing
    };
    for (const Cas& c : cas) {
        TSelectionAppros s;
        s.index = c.index;
        s.valeur = QString::fromLatin1(c.valeur);
        EXPECT_EQ(ids(s).join(QLatin1Char(',')), QString::fromLatin1(c.attendu)) << c.index << " " << c.valeur;
    }
    // The total column reads the whole order; sort 5 is by edition date, then the newest order first.
    ids(TSelectionAppros{}, 5);
    // The list was opened just above by ids() with sort 5, and its cursor is past the end, hence
    // the return to the first row.
    dm->tqGrilleVisuAppros.First();
    EXPECT_EQ(dm->tqGrilleVisuAppros.FieldByName(QStringLiteral("APPROVISIONNEMENT_ID")).AsInteger(), 2);
    // The order's line is 1.5 units at 12345.678, which is 18518.517 and is rounded to 18518.52.
    EXPECT_EQ(dm->tqGrilleVisuAppros.FieldByName(QStringLiteral("MONTANT_ART")).AsCurrency(), montant("18518.52"));
    EXPECT_EQ(dm->tqGrilleVisuAppros.FieldByName(QStringLiteral("SERVICE")).AsString(), QStringLiteral("VS"));
}

// The advanced selection's value lists run with the establishment bound, never written into their
// query: the order numbers offered are the establishment's validated orders.
TEST_F(ValidatedOrders, TheAdvancedSelectionsValueListsTakeTheEstablishmentAsAParameter) {
    const QString etablissement = state->Context().etablissementId;
    // An empty id would be found in every query text and make the check in the loop meaningless,
    // so the test stops here in that case.
    ASSERT_FALSE(etablissement.isEmpty());
    TdmSelectionsAvancees selections;
    int listes = 0;
    for (const objCritereSelection& c : dm->Criteres()) {
        // A criterion without a query has no list of values to offer, so there is nothing to run
        // for it.
        if (c.requeteValeurs.isEmpty()) continue;
        ++listes;
        EXPECT_FALSE(c.requeteValeurs.contains(etablissement)) << c.libelle.toStdString();
        EXPECT_NO_THROW(selections.ValeursCritere(c)) << c.libelle.toStdString();
    }
    // Keeps the loop from passing without having tested anything, should the criteria lose their
    // queries.
    EXPECT_GE(listes, 8);
    QStringList numeros;
    for (const ValeurListe& v : selections.ValeursCritere(dm->Criteres()[0])) numeros << v.valeur;
    // Three numbers against the two orders shown under selection 0: this value list is wider than
    // the list of orders itself. They are joined with a bar because the numbers contain blanks.
    EXPECT_EQ(numeros.join(QLatin1Char('|')), QStringLiteral("BC - 1|BC - 2|FS - 1"));
}

TEST_F(ValidatedOrders, AdvancedConditionsAreBoundAndMarkedCriteriaTestTheOrdersLines) {
    struct Cas {
        int critere;
        int operateur;
        const char* valeur;
        const char* attendu;
    };
    // The value with quotes would match every order if it were pasted into the query; bound as a
    // parameter it is just an article name that does not exist. "amet" is found inside "Ramette",
    // and the amount case keeps order 2 while order 1 falls below 20.
    const Cas cas[] = {
        {caArticle, opEgal, "Ramette - R80", "2"},
        {caArticle, opAvecCaracteres, "amet", "2"},
        {caArticle, opEgal, "x' OR '1'='1", ""},
        {caRubrique, opEgal, "FOUR1", "2"},
        {caRubrique, opEgal, "ENTR1", ""},
        {caProcedure, opEgal, "MAPA", "2"},
        {caMontant, opDepuis, "20", "2"},
        {caService, opEgal, "AP", "1"},
        {caFournisseur, opCommencePar, "PAP", "1"},
        {caNumero, opEgal, "BC - 2", "2"},
    };
    for (const Cas& c : cas) {
        objConditionSelection k;
        k.critere = c.critere;
        k.operateur = c.operateur;
        k.valeur1 = QString::fromUtf8(c.valeur);
        EXPECT_EQ(ids(avancee({k})).join(QLatin1Char(',')), QString::fromLatin1(c.attendu))
            << c.critere << " " << c.valeur;
    }
    // Two conditions together, one marked: both must hold.
    const objConditionSelection article = Condition(caArticle, opEgal, QStringLiteral("Ramette - R80"));
    const objConditionSelection service = Condition(caService, opEgal, QStringLiteral("AP"));
    // The article alone gives order 2 and the service alone gives order 1, so no order meets both.
    // Joined by OR, the two conditions would have listed both orders.
    EXPECT_TRUE(ids(avancee({article, service})).isEmpty());
}

TEST_F(ValidatedOrders, KindsASelectionAllows) {
    // attendu is a sum of bits, one per kind of information: 7 is 1 + 2 + 4, all three. An article
    // criterion leaves only 2 and a caRubrique criterion only 4, while an amount restricts
    // nothing.
    struct Cas {
        int index;
        std::vector<int> criteres;
        int attendu;
    };
    const Cas cas[] = {
        {0, {}, 7},  {3, {}, 7},  {8, {}, 7},  {2, {}, 2},         {4, {}, 1},
        {kSelectionAvancee, {caMontant}, 7},   {kSelectionAvancee, {caDomaine, caService}, 1},
        {kSelectionAvancee, {caRubrique}, 4},  {kSelectionAvancee, {caArticle}, 2},
    };
    for (const Cas& c : cas) {
        TSelectionAppros s;
        s.index = c.index;
        for (int k : c.criteres) s.conditions.push_back(Condition(k, opEgal, QStringLiteral("X")));
        EXPECT_EQ(dm->KindsPossibles(s), c.attendu) << c.index;
    }
    // The setting is changed after dm was built, so a second module is created to work with the
    // new value.
    base().Execute("UPDATE ETABLISSEMENTS SET EPCP = 'N' WHERE ETABLISSEMENT_ID = '0750001A'");
    TdmapprosListe sansMarche(*state->dm, state->Context());
    TSelectionAppros article;
    article.index = 2;
    EXPECT_EQ(sansMarche.KindsPossibles(article), 2);
    // The same amount condition gave 7 above; without bit 4 it gives 1 + 2 = 3.
    EXPECT_EQ(sansMarche.KindsPossibles(avancee({Condition(caMontant, opDepuis, QStringLiteral("1"))})), 3);
    // The criteria stop just before caRubrique, so those that remain keep their numbers and can
    // still be used as indexes.
    EXPECT_EQ(sansMarche.Criteres().size(), static_cast<std::size_t>(caRubrique));
}

TEST_F(ValidatedOrders, XmlExtractionsReadBackByXmllint) {
    QTemporaryDir dir;
    const QString general = dir.filePath(QStringLiteral("general.xml"));
    // PreparerEdition loads the rows for one kind and Extraire then writes them, so each
    // extraction needs its own call first with the same kind. The second argument of Extraire
    // chooses XML when true and dBase when false.
    dm->PreparerEdition(TSelectionAppros{}, iaGenerales, 0);
    const TResultatExtractionAppros r = dm->Extraire(iaGenerales, true, general);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(r.message, QStringLiteral("Les approvisionnements ont été extraits avec succès."));
    EXPECT_EQ(XPath(general, QStringLiteral("count(//APPROVISIONNEMENT)")), QStringLiteral("2"));
    EXPECT_EQ(XPath(general, QStringLiteral("string(/EXTRACTION_QOR/PARAMETRES/EXTRACTION)")),
              QStringLiteral("APPROVISIONNEMENTS"));
    // The file writes the number without blanks, BC-2, where the screen lists show "BC - 2". Order
    // 2 comes second under sort 0.
    EXPECT_EQ(XPath(general, QStringLiteral("string(//APPROVISIONNEMENT[2]/@NUMERO)")), QStringLiteral("BC-2"));
    EXPECT_EQ(XPath(general, QStringLiteral("string(//APPROVISIONNEMENT[2]/MTLIGNEBUD)")),
              MontantToStr(montant("18518.52")));

    const QString articles = dir.filePath(QStringLiteral("articles.xml"));
    dm->PreparerEdition(TSelectionAppros{}, iaArticles, 0);
    ASSERT_TRUE(dm->Extraire(iaArticles, true, articles).ok);
    // Quantities are written with four decimals, so 1.5 becomes 1.5000. The order is found by its
    // number here, which does not depend on the position of its lines.
    EXPECT_EQ(XPath(articles, QStringLiteral("string(//APPROVISIONNEMENT[@NUMERO='BC-2']/QUANTITE)")),
              QStringLiteral("1.5000"));
    EXPECT_EQ(XPath(articles, QStringLiteral("string(//APPROVISIONNEMENT[@NUMERO='BC-2']/DESTINATAIRE)")),
              QStringLiteral("Intendance"));

    const QString marches = dir.filePath(QStringLiteral("marches.xml"));
    dm->PreparerEdition(TSelectionAppros{}, iaMarches, 0);
    ASSERT_TRUE(dm->Extraire(iaMarches, true, marches).ok);
    // Only one of the two listed orders has an entry in this kind of extraction, as its count in
    // the dBase test confirms.
    EXPECT_EQ(XPath(marches, QStringLiteral("count(//APPROVISIONNEMENT)")), QStringLiteral("1"));
    EXPECT_EQ(XPath(marches, QStringLiteral("string(//APPROVISIONNEMENT/CODE_RUBRIQUE)")), QStringLiteral("FOUR1"));
    EXPECT_EQ(XPath(marches, QStringLiteral("string(//APPROVISIONNEMENT/EPA)")), QStringLiteral("OUI"));
}

TEST_F(ValidatedOrders, DbaseLayoutsReadBackByDbfread) {
    QTemporaryDir dir;
    struct Cas {
        InformationAppro kind;
        const char* fichier;
        const char* champ;  // one field with its type and width as dbfread reads them
        int lignes;
    };
    // The names are cut to fit the ten characters that a dBase field name can have; MTLIGNEBUD and
    // P.UNITAIRE fill them exactly.
    const Cas cas[] = {{iaGenerales, "general.dbf", "MTLIGNEBUD F 15,3", 2},
                       {iaArticles, "articles.dbf", "P.UNITAIRE F 15,3", 2},
                       {iaMarches, "marches.dbf", "C.RUBRIQUE C 8,0", 1}};
    for (const Cas& c : cas) {
        const QString f = dir.filePath(QString::fromLatin1(c.fichier));
        dm->PreparerEdition(TSelectionAppros{}, c.kind, 0);
        const TResultatExtractionAppros r = dm->Extraire(c.kind, false, f);
        // Stops before the file is read, so a refused extraction is reported with its own message
        // and not as a Python error.
        ASSERT_TRUE(r.ok) << r.message.toStdString();
        const LectureDbf l = LireDbf(f);
        EXPECT_TRUE(l.champs.contains(QString::fromLatin1(c.champ))) << l.champs.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(l.lignes.size(), c.lignes) << c.fichier;
    }
    // The article with its decimal quantity and a unit price wider than the old 8 characters.
    const LectureDbf a = LireDbf(dir.filePath(QStringLiteral("articles.dbf")));
    QJsonObject ligne;
    // Finds the record by its number, whatever its place in the table. If it is missing, ligne
    // stays empty and the comparisons below fail.
    for (const auto& v : a.lignes)
        if (v.toObject().value(QStringLiteral("NUMERO")).toString() == QLatin1String("BC-2")) ligne = v.toObject();
    EXPECT_EQ(ligne.value(QStringLiteral("QUANTITE")).toString(), QStringLiteral("1.5"));
    EXPECT_EQ(ligne.value(QStringLiteral("P.UNITAIRE")).toString(), QStringLiteral("12345.678"));
    // Order 2 has no special operation. A null value and an empty text both pass, since Qt counts
    // them as equal.
    EXPECT_EQ(ligne.value(QStringLiteral("OP.PARTI")).toString(), QString());
    EXPECT_EQ(ligne.value(QStringLiteral("ETABLIS")).toString(), QStringLiteral("0750001A"));
    EXPECT_TRUE(a.champs.contains(QStringLiteral("QUANTITE F 16,4")));
}

TEST_F(ValidatedOrders, AFailedExtractionLeavesThePreviousFile) {
    QTemporaryDir dir;
    const QString f = dir.filePath(QStringLiteral("general.dbf"));
    dm->PreparerEdition(TSelectionAppros{}, iaGenerales, 0);
    // A first extraction that succeeds provides the file which the failing one must leave
    // untouched.
    ASSERT_TRUE(dm->Extraire(iaGenerales, false, f).ok);
    QFile avant(f);
    ASSERT_TRUE(avant.open(QIODevice::ReadOnly));
    const QByteArray octets = avant.readAll();
    // Closed before the next extraction, so that the test itself does not hold the file open while
    // it might be replaced.
    avant.close();
    // An amount too wide for its dBase column stops the table after a first good record.
    base().Execute("UPDATE APPROV_IMPUTATIONS SET MONTANT = -99999999999.99 WHERE APPRO_IMPUTATION_ID = 2");
    // Prepared again so that the changed amount is among the rows. Written with three decimals it
    // is -99999999999.990, 16 characters, one more than a column of 15 can hold; without its sign
    // it would just fit.
    dm->PreparerEdition(TSelectionAppros{}, iaGenerales, 0);
    const TResultatExtractionAppros r = dm->Extraire(iaGenerales, false, f);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, QStringLiteral("Création de fichier impossible.Extraction non effectuée"));
    QFile apres(f);
    ASSERT_TRUE(apres.open(QIODevice::ReadOnly));
    // Compared byte for byte with the first extraction: a table cut off after its first record
    // would differ.
    EXPECT_EQ(apres.readAll(), octets);
    // A folder that does not exist: nothing written, the same message.
    const TResultatExtractionAppros x = dm->Extraire(iaGenerales, true, dir.filePath(QStringLiteral("absent/a.xml")));
    EXPECT_FALSE(x.ok);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("absent/a.xml"))));
}

TEST_F(ValidatedOrders, LireInfosReadsOnlyValidatedOrders) {
    // An argument of -1 means the current row of the list, so this call has to come before
    // anything opens it. The result is 0 when an order was read and -1 when not.
    EXPECT_EQ(dm->LireInfos(-1), -1);  // list closed
    EXPECT_EQ(dm->LireInfos(2), 0);
    EXPECT_EQ(dm->tqInfos.FieldByName(QStringLiteral("CODE")).AsString(), QStringLiteral("BC"));
    EXPECT_EQ(dm->tqInfos.FieldByName(QStringLiteral("MONTANT_ART")).AsCurrency(), montant("18518.52"));
    EXPECT_EQ(dm->LireInfos(3), -1);  // still edited
    // Called only to open the list, so that -1 has a current row to refer to.
    ids(TSelectionAppros{});
    // Needed because ids() leaves the cursor past the last row; the next call must then read order
    // 2 without being given its id.
    dm->Positionner(2);
    EXPECT_EQ(dm->LireInfos(-1), 0);
    EXPECT_EQ(dm->tqInfos.FieldByName(QStringLiteral("NUMERO")).AsString(), QStringLiteral("2"));
}

}  // namespace
