// The reversal-order slips over seeded reversals: one order per reversal numbered by service and
// account and never renumbered, the first slip's earlier totals written 0, a reversal without its
// supplier left pending, the frame's rollbacks, the grid's amount selection and total without the
// rejected order, a reversal whose budget line lacks a domain and an activity listed, detailed and
// extracted like the others, both extractions read back by xmllint and python3-dbfread, the market
// list's supplier total, and the advanced selection on market headings with bound values.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "db/testing/test_database.h"
#include "ledrin/ledger/tests/references_fixture.h"
#include "pilvo/expenses/mandating/tests/documents_fixture.h"
#include "pilvo/orders/order_documents.h"
#include "pilvo/orders/reversal/reversal_slips.h"
#include "platform/report/dataset_source.h"
#include "platform/report/document.h"
#include "platform/report/report_output.h"
#include "platform/db/statement.h"

using namespace qor;
using namespace qor::pilvo::reversal;

namespace {

// The connection is opened at the first call and kept until the program ends, so the seeding, the
// direct updates and the checks of every test go through one database session.
db::Connection& Base() {
    static std::unique_ptr<db::Connection> c = qor::testing::TestDatabase::Instance().ConnectApp();
    return *c;
}

// The text is read as UTF-8 because the seeded labels carry accents ("Pédagogie", "Petit
// matériel").
void Sql(const char* sql) { Base().Execute(QString::fromUtf8(sql)); }
std::int64_t Entier(const char* sql) { return db::ScalarInteger(Base(), QString::fromUtf8(sql)); }
// No row and a NULL first field both come back as an empty string. An aggregate such as
// GROUP_CONCAT over no rows yields NULL, so an unexpectedly empty table shows up as a plain
// mismatch in the comparison.
QString Texte(const char* sql) {
    auto q = db::OpenStatement(Base(), QString::fromUtf8(sql));
    return q->IsEmpty() || q->Fields(0).IsNull() ? QString() : q->Fields(0).AsString();
}
// The argument must be a valid amount written with a decimal point: the parse result is
// dereferenced directly, so this is for literals of the tests only.
Currency M(const char* t) { return *Currency::parse(QString::fromLatin1(t)); }

// Runs a program without a shell, so XPath expressions and the Python script need no quoting. A
// timeout (60 s) or a non-zero exit code marks the test failed, with the program's error output as
// the message, but the standard output is still returned and the caller goes on.
QString Executer(const QString& programme, const QStringList& arguments) {
    QProcess p;
    p.start(programme, arguments);
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Reversal `id` of `montant` on budget line `imputation` by `fournisseur`.
void Reversement(int id, int imputation, const char* montant, int fournisseur = 1, const char* avoir = " ") {
    // No order is given, which leaves the reversal waiting for one. Each reversal has 2 documents
    // and the reference "REV" followed by its id: reversal 1 is REV1. The piece totals and the
    // references the tests look for come from here. The default credit-note number is one blank,
    // not NULL.
    db::Run(Base(),
            QStringLiteral("INSERT INTO REVERSEMENTS (REVERSEMENT_ID, ETABLISSEMENT_ID, FOURNISSEUR_ID, MONTANT, "
                           "IMPUTATION_ID, DATE_SAISIE, REFERENCE, NB_PIECES, NO_FACTURE) VALUES (:ID, '0750001A', :F, :M, "
                           ":I, '2024-03-01', :R, 2, :A)"),
            {{"ID", id}, {"F", fournisseur}, {"M", M(montant)}, {"I", imputation},
             {"R", QStringLiteral("REV%1").arg(id)}, {"A", QString::fromLatin1(avoir)}});
}

// Each test starts from emptied tables, one small chart of services, accounts and markets, and a
// new program state with its own module. The tests add their reversals themselves, then generate a
// slip through EditionBordereau before they read anything issued.
class BordereauxReversement : public ::testing::Test {
  protected:
    // Done once for the whole suite: the application object lives for the process, and the
    // establishments seeded here are not among the tables SetUp empties.
    static void SetUpTestSuite() {
        qor::pilvo::pilvo_test::DemarrerApplicationGui("test_reversal_slips");
        qor::testing::SeedEstablishments();
    }
    void SetUp() override {
        // The tables refer to each other and are emptied in no particular order, so the key checks
        // are off meanwhile. The setting belongs to the database session, which is why the
        // deletions and the switch back on must use the same connection.
        Sql("SET FOREIGN_KEY_CHECKS = 0");
        for (const char* t : {"IMPUTATIONS", "SERVICES", "SERVICES_REFERENCES", "COMPTES", "COMPTES_REFERENCES",
                              "DOMAINES", "ACTIVITES", "REVERSEMENTS", "ORDRES_REVERSEMENT", "REVERSEMENT_SUR_MARCHE",
                              "BORDEREAUX", "REJETS", "NOMENCLATURES_MARCHES", "RUBRIQUES_MARCHES", "PROCEDURES_ACHATS"})
            Base().Execute(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t));
        // Suppliers are not emptied as a whole: only the two ids inserted below are removed, and
        // other rows of the table stay.
        Sql("DELETE FROM FOURNISSEURS WHERE FOURNISSEUR_ID IN (1, 2)");
        // The checks are back on before the seeds go in, so a parent row must be inserted before
        // the rows that refer to it: a service reference before its service, accounts before
        // budget lines.
        Sql("SET FOREIGN_KEY_CHECKS = 1");
        for (const char* s : {
                 "INSERT INTO SERVICES_REFERENCES (SERVICE_REFERENCE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, TYPE_SERVICE, "
                 "ORDRE) VALUES (1, '0750001A', 'AP', 'Activités pédagogiques', 'G', 1)",
                 "INSERT INTO SERVICES (SERVICE_ID, SERVICE_REFERENCE_ID, UTILISATION) VALUES (11, 1, 'D')",
                 "INSERT INTO DOMAINES (DOMAINE_ID, ETABLISSEMENT_ID, CODE, LIBELLE) VALUES (100, '0750001A', 'PEDA', "
                 "'Pédagogie')",
                 "INSERT INTO ACTIVITES (ACTIVITE_ID, ETABLISSEMENT_ID, CODE, LIBELLE) VALUES (200, '0750001A', '0LAB', "
                 "'Laboratoires')",
                 "INSERT INTO COMPTES_REFERENCES (COMPTE_REFERENCE_ID, NUMERO, LIBELLE, UTILISATION) VALUES "
                 "(6061, '6061', 'Fournitures', 'D'), (6063, '6063', 'Petit matériel', 'D')",
                 "INSERT INTO COMPTES (COMPTE_ID, COMPTE_REFERENCE_ID, ETABLISSEMENT_ID) VALUES (1, 6061, '0750001A'), "
                 "(3, 6063, '0750001A')",
                 // Line 2 has neither domain nor activity.
                 "INSERT INTO IMPUTATIONS (IMPUTATION_ID, SERVICE_ID, DOMAINE_ID, ACTIVITE_ID, COMPTE_ID) VALUES "
                 "(1, 11, 100, 200, 1), (2, 11, NULL, NULL, 3), (3, 11, 100, 200, 3)",
                 "INSERT INTO FOURNISSEURS (FOURNISSEUR_ID, NUMERO, RAISON_SOCIALE) VALUES (1, 'RV001A', 'PAPETERIE "
                 "DUPONT'), (2, 'RV002B', 'INFORMATIQUE MARTIN')",
                 "INSERT INTO RUBRIQUES_MARCHES (RUBRIQUE_MARCHE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, CATEGORIE) VALUES "
                 "(1, '0750001A', 'R01', 'Papeterie', 'F'), (2, '0750001A', 'R02', 'Maintenance', 'S')",
                 "INSERT INTO PROCEDURES_ACHATS (PROCEDURE_ACHAT_ID, ETABLISSEMENT_ID, LIBELLE_ABREGE, LIBELLE) VALUES "
                 "(1, '0750001A', 'MAPA', 'Procédure adaptée')",
                 "INSERT INTO NOMENCLATURES_MARCHES (NOMENCLATURE_MARCHE_ID, ETABLISSEMENT_ID, RUBRIQUE_MARCHE_ID, "
                 "PROCEDURE_ACHAT_ID) VALUES (1, '0750001A', 1, 1), (2, '0750001A', 2, 1)",
             })
            Sql(s);
        // The module keeps a reference to the state's TdmMain, so the state is built first and
        // must outlive it.
        state = std::make_unique<qor::testing::ProgramState>();
        dm = std::make_unique<TdmBordereauxReversement>(*state->dm, state->Context());
    }
    // The module goes before the state it refers to; the reverse order would leave it with a
    // dangling reference.
    void TearDown() override {
        dm.reset();
        state.reset();
    }
    // The orders as "order:reversal:account", by number.
    QString Ordres() {
        // The joins are inner ones: an order no reversal points to, or one whose budget line is
        // missing, drops out of the text. An entry "1:2:6061" reads order 1, reversal 2, account
        // 6061.
        return Texte("SELECT GROUP_CONCAT(CONCAT(O.NUMERO, ':', R.REVERSEMENT_ID, ':', CR.NUMERO) ORDER BY O.NUMERO) "
                     "FROM ORDRES_REVERSEMENT O JOIN REVERSEMENTS R ON R.ORDRE_REVERSEMENT_ID = O.ORDRE_REVERSEMENT_ID "
                     "JOIN IMPUTATIONS I ON I.IMPUTATION_ID = R.IMPUTATION_ID JOIN COMPTES C ON C.COMPTE_ID = I.COMPTE_ID "
                     "JOIN COMPTES_REFERENCES CR ON CR.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID");
    }
    std::unique_ptr<qor::testing::ProgramState> state;
    std::unique_ptr<TdmBordereauxReversement> dm;
};

// Runs the frame through its three outcomes in turn on the same data: a printed slip, nothing to
// generate, a slip not printed. It then generates again to see what the rollback left behind.
TEST_F(BordereauxReversement, OneOrderPerReversalByServiceAndAccountAndTheFirstSlipsTotalsAreZero) {
    Reversement(1, 3, "10.00");
    Reversement(2, 1, "20.00");
    Reversement(3, 2, "30.00");
    Reversement(4, 1, "5.00", 99);  // its supplier is missing: it stays pending
    // The callback stands for the printing; returning true lets the frame commit.
    const TResultatGeneration r = dm->EditionBordereau([](std::int64_t) { return true; });
    ASSERT_EQ(r.issue, qor::pilvo::orders::TIssueGeneration::Cree) << r.message.toStdString();
    // Reversal 2 comes first, since 6061 sorts before 6063, although reversal 1 was entered
    // earlier. Of the two on 6063, reversal 1 precedes reversal 3. Reversal 4 has no entry.
    EXPECT_EQ(Ordres(), QStringLiteral("1:2:6061,2:1:6063,3:3:6063"));
    // CONCAT gives NULL as soon as one argument is NULL, and Texte would then return an empty
    // string. The comparison thus also proves that the totals of a first slip are stored as 0 and
    // not left NULL.
    EXPECT_EQ(Texte("SELECT CONCAT(NUMERO, ORIGINE, ' ', TOTAL_ANTERIEURS, '/', TOTAL_NB_PIECES_ANTERIEURS, '/', "
                    "TOTAL_REJETS) FROM BORDEREAUX"),
              QStringLiteral("1RV 0.0000/0/0.0000"));
    // GROUP_CONCAT skips NULLs, so three values mean that each of the three ordered reversals got
    // its modified piece count, equal to the 2 documents it was entered with.
    EXPECT_EQ(Texte("SELECT GROUP_CONCAT(NB_PIECES_MODIFIE ORDER BY REVERSEMENT_ID) FROM REVERSEMENTS "
                    "WHERE ORDRE_REVERSEMENT_ID IS NOT NULL"),
              QStringLiteral("2,2,2"));
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM REVERSEMENTS WHERE REVERSEMENT_ID = 4 AND ORDRE_REVERSEMENT_ID IS NULL"), 1);

    // Only the supplier-less one is left: nothing to generate, nothing stored.
    const TResultatGeneration rien = dm->EditionBordereau([](std::int64_t) { return true; });
    // The frame reports this as an outcome of its own with its own message, distinct from a slip
    // that was generated but not printed.
    EXPECT_EQ(rien.issue, qor::pilvo::orders::TIssueGeneration::Aucune);
    EXPECT_EQ(rien.message, TexteAucunReversement());
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM BORDEREAUX"), 1);

    // Not printed: rolled back, the next slip takes the same number; the earlier slip's totals carry.
    Reversement(5, 3, "7.50");
    // The reversal gets its order and slip inside the transaction, then the callback refuses, and
    // both are undone. Reversal 5 is pending again for the next call.
    EXPECT_EQ(dm->EditionBordereau([](std::int64_t) { return false; }).issue,
              qor::pilvo::orders::TIssueGeneration::NonImprime);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM BORDEREAUX"), 1);
    ASSERT_EQ(dm->EditionBordereau([](std::int64_t) { return true; }).issue, qor::pilvo::orders::TIssueGeneration::Cree);
    // The second slip carries the first one's totals: 10.00 + 20.00 + 30.00 = 60.00, and 3
    // reversals of 2 documents = 6. The pending reversal 4 counts in neither.
    EXPECT_EQ(Texte("SELECT CONCAT(NUMERO, ' ', TOTAL_ANTERIEURS, '/', TOTAL_NB_PIECES_ANTERIEURS) FROM BORDEREAUX "
                    "WHERE NUMERO = 2"),
              QStringLiteral("2 60.0000/6"));
    // Order numbers run on from one slip to the next: 1 to 3 on the first, 4 on the second. The
    // number used by the rolled-back attempt is taken again, so it leaves no gap.
    EXPECT_EQ(Texte("SELECT MAX(NUMERO) FROM ORDRES_REVERSEMENT"), QStringLiteral("4"));
    // None of the paths taken above, commit, rollback or nothing to do, may leave a transaction
    // open on the program's connection.
    EXPECT_FALSE(state->dm->InTransaction());

    // The tree: the pending node, then the slips newest first.
    const auto arbre = dm->ConstruireArbreBordereaux();
    // One pending node plus two slips; the slip that was rolled back must not appear.
    ASSERT_EQ(arbre.enfants.size(), 3u);
    // The pending node stands for no stored slip, and the id -1 is what tells it from the others.
    EXPECT_EQ(arbre.enfants[0].noeud.BordereauID, -1);
    EXPECT_TRUE(arbre.enfants[1].libelle.startsWith(QStringLiteral("2 du 15/03/2024")));
    // Newest first puts slip 1 last, with the sum of its three orders as its amount.
    EXPECT_EQ(arbre.enfants[2].noeud.Montant, M("60.00"));
}

// An order's number is the establishment's own: the base refuses a second order of that number in
// the establishment (two workstations generating at once), another establishment numbers its own.
TEST_F(BordereauxReversement, AnOrderNumberIsTakenOnceInAnEstablishment) {
    Reversement(1, 3, "10.00");
    ASSERT_EQ(dm->EditionBordereau([](std::int64_t) { return true; }).issue,
              qor::pilvo::orders::TIssueGeneration::Cree);
    // A slip that exists is used for the direct insert below, so that its refusal cannot come from
    // a missing slip.
    const std::int64_t bordereau = Entier("SELECT MAX(BORDEREAU_ID) FROM BORDEREAUX");
    // The order's id 9901 is new and the slip is real; what clashes is the pair of establishment
    // and number, since order 1 was just issued there. The insert bypasses the module to show that
    // the rule is held by the database itself.
    EXPECT_THROW(db::Run(Base(),
                         QStringLiteral("INSERT INTO ORDRES_REVERSEMENT (ORDRE_REVERSEMENT_ID, ETABLISSEMENT_ID, "
                                        "BORDEREAU_ID, NUMERO, MONTANT) VALUES (9901, '0750001A', :B, 1, 3)"),
                         {{"B", bordereau}}),
                 std::exception);
    // The same number 1 under another establishment must go in, which shows that the uniqueness
    // covers the pair and not the number alone.
    Sql("INSERT INTO ORDRES_REVERSEMENT (ORDRE_REVERSEMENT_ID, ETABLISSEMENT_ID, NUMERO, MONTANT) "
        "VALUES (9902, '0750002B', 1, 3)");
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM ORDRES_REVERSEMENT WHERE NUMERO = 1"), 2);
}

// The amounts are set one cent apart around 100.00 to find the edges of the amount selection, and
// the order of exactly 100.00 is the rejected one, so that row count and total must differ.
TEST_F(BordereauxReversement, TheGridSelectsByAmountAndLeavesTheRejectedOrderOutOfItsTotal) {
    Reversement(1, 1, "99.99");
    Reversement(2, 1, "100.00");
    Reversement(3, 3, "100.01");
    Reversement(4, 3, "100.02", 2, "AV-2024-17");
    Reversement(5, 2, "40.00");  // a budget line without domain nor activity
    ASSERT_EQ(dm->EditionBordereau([](std::int64_t) { return true; }).issue, qor::pilvo::orders::TIssueGeneration::Cree);
    // What marks an order rejected for the grid is the REJET_ID on the order itself; the table of
    // rejections holds no row 77.
    Sql("UPDATE ORDRES_REVERSEMENT O JOIN REVERSEMENTS R ON R.ORDRE_REVERSEMENT_ID = O.ORDRE_REVERSEMENT_ID "
        "SET O.REJET_ID = 77 WHERE R.REVERSEMENT_ID = 2");

    // Rows count rejected orders, totals do not. For everything: 5 rows, but 99.99 + 100.01 +
    // 100.02 + 40.00 = 340.02. The amount 100.00 takes one cent either side: 99.99, 100.00 and
    // 100.01 make 3 rows and 99.99 + 100.01 = 200.00. The credit note is found from a part of it
    // in another case. Account 3 gives 100.01 + 100.02 + 40.00 = 240.03; domain 100 leaves out the
    // line without domain.
    struct Cas {
        int type;
        QString valeur;
        int lignes;
        const char* total;
    } cas[] = {
        {srTout, QString(), 5, "340.02"},
        {srMontant, QStringLiteral("100.00"), 3, "200.00"},  // 100.00 rejected, 100.02 out
        {srFournisseur, QStringLiteral("2"), 1, "100.02"},
        {srAvoir, QStringLiteral("av-2024"), 1, "100.02"},
        {srCompte, QStringLiteral("3"), 3, "240.03"},
        {srDomaine, QStringLiteral("100"), 4, "300.02"},
        // An identifier that is not a number selects nothing rather than reaching the SQL.
        {srService, QStringLiteral("11 OR 1=1"), 0, "0.00"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.type);
        TSelectionReversements s;
        s.type = c.type;
        s.valeur = c.valeur;
        s.tri = trOrdre;
        dm->DefinirRequeteGrilleVisu(s);
        // DefinirRequeteGrilleVisu opens the query itself and fills TotalGrille in the same call,
        // unlike the list query, which is opened afterwards.
        ASSERT_TRUE(dm->tqGrilleVisu.Active());
        EXPECT_EQ(dm->tqGrilleVisu.RecordCount(), c.lignes);
        EXPECT_EQ(dm->TotalGrille, M(c.total));
    }
    // The rejected order shows "O".
    TSelectionReversements tout;
    // The selection kind stays at its default, everything, so the rejected order is among the five
    // rows walked through.
    tout.tri = trOrdre;
    dm->DefinirRequeteGrilleVisu(tout);
    QStringList rejets;
    for (dm->tqGrilleVisu.First(); !dm->tqGrilleVisu.Eof(); dm->tqGrilleVisu.Next())
        rejets << dm->tqGrilleVisu.FieldByName(QStringLiteral("Rejet")).AsString();
    EXPECT_EQ(rejets.count(QStringLiteral("O")), 1);
}

TEST_F(BordereauxReversement, TheDetailAnswersTheDialogEvenWithoutDomainOrActivity) {
    Reversement(1, 2, "40.00");
    Reversement(2, 1, "12.00");
    ASSERT_EQ(dm->EditionBordereau([](std::int64_t) { return true; }).issue, qor::pilvo::orders::TIssueGeneration::Cree);
    // Called through the base class, as the reversal-order dialog does, so the overrides are what
    // is tested.
    qor::pilvo::mandating::TRequetesReversement& requetes = *dm;
    const auto sans = requetes.Reversedetail(1);
    ASSERT_TRUE(sans.has_value());
    // An absent domain or activity must give an empty text, without a leftover " - " from the
    // "code - label" form the other fields have.
    EXPECT_EQ(sans->codeDomaine, QString());
    EXPECT_EQ(sans->codeActivite, QString());
    EXPECT_EQ(sans->compte, QStringLiteral("6063 - Petit matériel"));
    EXPECT_EQ(sans->montant, M("40.00"));
    EXPECT_FALSE(sans->AvecMandatPrealable());
    const auto avec = requetes.Reversedetail(2);
    ASSERT_TRUE(avec.has_value());
    EXPECT_EQ(avec->codeDomaine, QStringLiteral("PEDA - Pédagogie"));
    // Reversal 2 was entered second but is on account 6061, so it holds order 1 and reversal 1
    // holds order 2.
    EXPECT_EQ(avec->numeroOrdre, QStringLiteral("1"));
    // An unknown reversal gives no value at all rather than a detail with empty fields.
    EXPECT_FALSE(requetes.Reversedetail(999).has_value());
}

TEST_F(BordereauxReversement, BothExtractionsReadBackByXmllintAndDbfread) {
    Reversement(1, 3, "100.00");
    Reversement(2, 2, "25.00");  // no split, no domain nor activity
    // The shares add up to the reversal's 100.00, and only the first follows the procurement
    // forecast.
    Sql("INSERT INTO REVERSEMENT_SUR_MARCHE (REVERSEMENT_ID, NOMENCLATURE_MARCHE_ID, EPCP, MONTANT) VALUES "
        "(1, 1, 'O', 60), (1, 2, 'N', 40)");
    ASSERT_EQ(dm->EditionBordereau([](std::int64_t) { return true; }).issue, qor::pilvo::orders::TIssueGeneration::Cree);
    QTemporaryDir dir;
    // Values are turned into text by Python, so a number field of 25.00 reads "25.0". A null field
    // stays null in the JSON and reads as an empty string. The file is decoded as cp1252, the
    // encoding expected of the table's accented text.
    const auto lireDbf = [&](const QString& nom) {
        return QJsonDocument::fromJson(
                   Executer(QStringLiteral("/usr/bin/python3"),
                            {QStringLiteral("-c"),
                             QStringLiteral("import json,sys,dbfread\n"
                                            "t=dbfread.DBF(sys.argv[1],encoding='cp1252')\n"
                                            "print(json.dumps([{k:(str(v) if v is not None else None) "
                                            "for k,v in r.items()} for r in t]))"),
                             dir.filePath(nom)})
                       .toUtf8())
            .array();
    };

    // General: both reversals, the one without domain with empty codes.
    TSelectionReversements s;
    dm->DefinirRequeteEditionListe(false, s);
    const QString xml = dir.filePath(QStringLiteral("reversements.xml"));
    TResultatExtraction r = dm->ExtractionGeneExecute(xml);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(r.message, QStringLiteral("Les reversements ont été extraits avec succès."));
    EXPECT_EQ(Executer(QStringLiteral("xmllint"), {QStringLiteral("--xpath"), QStringLiteral("count(//REVERSEMENT)"), xml}),
              QStringLiteral("2\n"));
    // The account is written with a no-break space after its number, and the expected text
    // includes it; the final line feed is added by xmllint.
    EXPECT_EQ(Executer(QStringLiteral("xmllint"),
                       {QStringLiteral("--xpath"), QStringLiteral("string(//REVERSEMENT[ORDRE='1']/COMPTE)"), xml}),
              QStringLiteral("6063") + QChar(0x00A0) + QLatin1Char('\n'));
    // Order 2 belongs to the reversal on the line without domain, so nothing but xmllint's line
    // feed comes back.
    EXPECT_EQ(Executer(QStringLiteral("xmllint"),
                       {QStringLiteral("--xpath"), QStringLiteral("string(//REVERSEMENT[ORDRE='2']/DOMAINE)"), xml}),
              QStringLiteral("\n"));
    dm->DefinirRequeteEditionListe(false, s);
    // The dBase extraction needs three calls in this order: define the list query, create the
    // table at its path, then write the rows. The last one takes no path and relies on the one
    // given here.
    dm->CreerTableGeneDbf(dir.filePath(QStringLiteral("general.dbf")));
    r = dm->ExtractionGeneDbfExecute();
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    const QJsonArray general = lireDbf(QStringLiteral("general.dbf"));
    // The rows come in order-number sequence: first the reversal with a domain, then the one
    // without, which must still be there.
    ASSERT_EQ(general.size(), 2);
    EXPECT_EQ(general[0].toObject().value("DOMAINE").toString(), QStringLiteral("PEDA"));
    EXPECT_EQ(general[1].toObject().value("MONTANT").toString(), QStringLiteral("25.0"));
    EXPECT_EQ(general[1].toObject().value("DOMAINE").toString(), QString());

    // Market: the 60/40 split gives two rows, the reversal without split none.
    dm->DefinirRequeteEditionListe(true, s);
    const QString xmlMarche = dir.filePath(QStringLiteral("marche.xml"));
    r = dm->ExtractionMarcheExecute(xmlMarche);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(Executer(QStringLiteral("xmllint"),
                       {QStringLiteral("--xpath"), QStringLiteral("count(//REVERSEMENT)"), xmlMarche}),
              QStringLiteral("2\n"));
    // The second row is the share on heading R02, whose stored category S is written out as a
    // word.
    EXPECT_EQ(Executer(QStringLiteral("xmllint"),
                       {QStringLiteral("--xpath"), QStringLiteral("string(//REVERSEMENT[2]/CATEGORIE)"), xmlMarche}),
              QStringLiteral("Services\n"));
    dm->DefinirRequeteEditionListe(true, s);
    dm->CreerTableMarcheDbf(dir.filePath(QStringLiteral("marche.dbf")));
    r = dm->ExtractionMarcheDbfExecute();
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    const QJsonArray marche = lireDbf(QStringLiteral("marche.dbf"));
    ASSERT_EQ(marche.size(), 2);
    // Each row carries its own share and not the reversal's amount: 60 and 40, out of 100.
    EXPECT_EQ(marche[0].toObject().value("MTEPA").toString(), QStringLiteral("60.0"));
    EXPECT_EQ(marche[1].toObject().value("MTEPA").toString(), QStringLiteral("40.0"));
    EXPECT_EQ(marche[0].toObject().value("C.RUBRIQUE").toString(), QStringLiteral("R01"));
    EXPECT_EQ(marche[0].toObject().value("EPA").toString(), QStringLiteral("O"));
}

TEST_F(BordereauxReversement, TheSlipsDocumentsAndTheMarketListOfASplitReversal) {
    Reversement(1, 3, "100.00");
    Reversement(2, 1, "25.00", 2);
    Sql("UPDATE REVERSEMENTS SET DEMATERIALISE = 'O' WHERE REVERSEMENT_ID = 2");
    Sql("UPDATE REVERSEMENTS SET NO_FACTURE = 'AV-9' WHERE REVERSEMENT_ID = 1");
    Sql("INSERT INTO REVERSEMENT_SUR_MARCHE (REVERSEMENT_ID, NOMENCLATURE_MARCHE_ID, EPCP, MONTANT) VALUES "
        "(1, 1, 'O', 60), (1, 2, 'N', 40)");
    std::int64_t bordereau = 0;
    // The id of the new slip is passed to the printing callback, and the test keeps it from there
    // to lay out the documents after the commit.
    ASSERT_EQ(dm->EditionBordereau([&bordereau](std::int64_t id) {
                  bordereau = id;
                  return true;
              }).issue,
              qor::pilvo::orders::TIssueGeneration::Cree);
    QTemporaryDir dir;
    const auto p = mandating_test::Parametres();
    const auto doc = MettreEnPageBordereauReversement(*dm, bordereau, p);
    report::writePdf(*doc.document, dir.filePath(QStringLiteral("rv.pdf")));
    // Simplifying turns each run of blanks, line breaks and page breaks into one space, so a
    // sentence can be searched for even when the layout wraps it.
    const QString texte = mandating_test::PdfPages(dir.filePath(QStringLiteral("rv.pdf"))).join(QLatin1Char('\f')).simplified();
    EXPECT_EQ(doc.document->pageCount(), 3);  // two orders, then the slip
    EXPECT_TRUE(texte.contains(QStringLiteral("ORDRE DE REVERSEMENT EXECUTOIRE")));
    EXPECT_TRUE(texte.contains(QStringLiteral("BORDEREAU DES ORDRES DE REVERSEMENTS")));
    EXPECT_TRUE(texte.contains(QStringLiteral("Ce créancier utilise Chorus Pro")));
    // The reversal's own headings: its officers without a space before the colon, the edition date first.
    EXPECT_EQ(doc.document->documentName, QStringLiteral("Documents de reversements"));
    EXPECT_TRUE(texte.contains(QStringLiteral("COMPTABLE ASSIGNATAIRE:"))) << texte.toStdString();
    EXPECT_TRUE(texte.contains(QStringLiteral("ORDONNATEUR:")));
    EXPECT_FALSE(texte.contains(QStringLiteral("EXERCICE ORIGINE")));
    EXPECT_LT(texte.indexOf(QStringLiteral("DATE EMISSION")), texte.indexOf(QStringLiteral("EX ORIGINE")));
    EXPECT_TRUE(texte.contains(QStringLiteral("FIGURANT LIGNE A COMPRENANT LES ORDRES 1 A 2 RENDUS EXECUTOIRES")))
        << texte.toStdString();
    // The text runs the piece count and the amount together: 4 documents (2 reversals of 2 each),
    // then 100.00 + 25.00 = 125.00. It is not an amount of four thousand.
    EXPECT_TRUE(texte.contains(QStringLiteral("TOTAL DU PRESENT BORDEREAU A 4 125.00"))) << texte.toStdString();
    // The executory order: its own headings, the credit note under the reference, the ministry and the
    // officers in capitals.
    const QStringList pages = mandating_test::PdfPages(dir.filePath(QStringLiteral("rv.pdf")));
    // Both order pages are joined because the credit note is on reversal 1, whose account 6063
    // puts its order second, behind that of reversal 2.
    const QString ordre = (pages.value(0) + QLatin1Char(' ') + pages.value(1)).simplified();
    EXPECT_TRUE(ordre.contains(QStringLiteral("REFERENCE DU"))) << ordre.toStdString();
    EXPECT_FALSE(ordre.contains(QStringLiteral("REFERENCES DU DEBITEUR")));
    EXPECT_TRUE(ordre.contains(QStringLiteral("AV-9")));
    EXPECT_FALSE(ordre.contains(QStringLiteral("REV1 / AV-9")));
    // The slip's reference column gives the reference alone.
    EXPECT_TRUE(pages.value(2).contains(QStringLiteral("REV1"))) << pages.value(2).toStdString();
    EXPECT_FALSE(texte.contains(QStringLiteral("REV1 /"))) << texte.toStdString();

    // The general list: the credit note's number alone on the line under its order.
    {
        TSelectionReversements g;
        // The general list leaves opening and closing its query to the caller. The lines are built
        // while it is open; the list is drawn after the close, from those lines alone.
        dm->DefinirRequeteEditionListe(false, g);
        db::Query& q = dm->tqEditionListe;
        q.Open();
        const auto liste = ConstruireListeReversements(report::DatasetSource(q), g.tri);
        q.Close();
        report::writePdf(*qor::pilvo::orders::CreerListeOrdres(liste, qor::pilvo::orders::TFamilleOrdres::Reversement,
                                                               QString(), p)->render(),
                         dir.filePath(QStringLiteral("liste.pdf")));
        const QString general =
            mandating_test::PdfPages(dir.filePath(QStringLiteral("liste.pdf"))).join(QLatin1Char('\f')).simplified();
        EXPECT_TRUE(general.contains(QStringLiteral("AV-9"))) << general.toStdString();
        EXPECT_FALSE(general.contains(QStringLiteral("Avoir")));
    }
    EXPECT_TRUE(ordre.contains(p.etablissement.comptable.toUpper())) << ordre.toStdString();
    // The name as entered must be gone, which only tells something as long as the test's
    // parameters hold it in mixed case.
    EXPECT_FALSE(ordre.contains(p.etablissement.comptable));

    // The market list: the 60/40 split on two rows, its total the reversal's amount.
    TSelectionReversements s;
    dm->DefinirRequeteEditionListe(true, s);
    // The query is only defined beforehand; CreerListeMarche opens it itself, unlike the general
    // list above.
    auto liste = CreerListeMarche(*dm, QString(), false, p);
    const auto rendu = liste->render();
    // The reject column draws a check box on each row, and none once it is hidden with a slip.
    const auto boites = [](const report::Document& rendue) {
        // Counts the boxes on the first page, which is enough for the two rows of this list.
        int n = 0;
        for (const report::Element& e : rendue.page(0).elements)
            if (e.kind == report::Element::Kind::Box) ++n;
        return n;
    };
    {
        dm->DefinirRequeteEditionListe(true, s);
        const auto avecBordereau = CreerListeMarche(*dm, QString(), true, p)->render();
        // Two market rows, one check box each. Comparing the two renderings cancels out any other
        // box the page may draw in both.
        EXPECT_EQ(boites(*rendu) - boites(*avecBordereau), 2);
        dm->DefinirRequeteEditionListe(true, s);
    }
    report::writePdf(*rendu, dir.filePath(QStringLiteral("marche.pdf")));
    const QString marche =
        mandating_test::PdfPages(dir.filePath(QStringLiteral("marche.pdf"))).join(QLatin1Char('\f')).simplified();
    EXPECT_TRUE(marche.contains(QStringLiteral("AFFECTATION DES REVERSEMENTS A LA NOMENCLATURE DES MARCHES")));
    EXPECT_TRUE(marche.contains(QStringLiteral("Fournitures R01 Papeterie MAPA O 60.00"))) << marche.toStdString();
    EXPECT_TRUE(marche.contains(QStringLiteral("Services R02 Maintenance MAPA N 40.00")));
    EXPECT_TRUE(marche.contains(QStringLiteral("TOTAL 100.00")));
    // Reversal 2 has no market split, so neither its amount nor a row of its own may show.
    EXPECT_FALSE(marche.contains(QStringLiteral("25.00")));
    // Each row gives the slip's date and the reversal's reference between the account and the supplier.
    EXPECT_TRUE(marche.contains(QStringLiteral("DATE REFERENCES DEBITEUR"))) << marche.toStdString();
    EXPECT_EQ(marche.count(QRegularExpression(QStringLiteral("\\d\\d/\\d\\d/\\d{4} REV1 "))), 2) << marche.toStdString();

    // Sorted by supplier: the two rows close on one supplier total, the reversal's amount.
    s.tri = trFournisseur;
    // The sort is given twice, to the query that orders the rows and to the list that groups them.
    // The two must agree, since a group closes when the supplier changes from one row to the next.
    dm->DefinirRequeteEditionListe(true, s);
    const auto parFournisseur = CreerListeMarche(*dm, QString(), false, p, trFournisseur)->render();
    report::writePdf(*parFournisseur, dir.filePath(QStringLiteral("marche2.pdf")));
    const QString groupe =
        mandating_test::PdfPages(dir.filePath(QStringLiteral("marche2.pdf"))).join(QLatin1Char('\f')).simplified();
    // One total for the single supplier and one general total; a group closed after each row would
    // give three.
    EXPECT_EQ(groupe.count(QStringLiteral("TOTAL ")), 2) << groupe.toStdString();
    const qsizetype pied = groupe.indexOf(QStringLiteral("TOTAL PAPETERIE DUPONT 100.00 TOTAL 100.00"));
    // The supplier's total must follow the last row, whose share is 40.00. A footer that is not
    // found has position -1 and fails here too.
    EXPECT_GT(pied, groupe.indexOf(QStringLiteral("40.00"))) << groupe.toStdString();

    // A rejected order: out of the general total while the reject column shows, in it once that
    // column is hidden with a slip.
    Sql("INSERT INTO REJETS (REJET_ID) VALUES (1)");
    // No condition: both orders of the slip become rejected, so nothing is left to count in a
    // total without rejected orders.
    Sql("UPDATE ORDRES_REVERSEMENT SET REJET_ID = 1");
    // Renders the unsorted market list and returns its text from the last "TOTAL " on, which is
    // the general total. Without a sort there is no supplier total to be mistaken for it.
    const auto totalDe = [&](bool avecBordereau, const char* nom) {
        s.tri = 0;
        dm->DefinirRequeteEditionListe(true, s);
        report::writePdf(*CreerListeMarche(*dm, QString(), avecBordereau, p)->render(), dir.filePath(QString::fromLatin1(nom)));
        const QString t = mandating_test::PdfPages(dir.filePath(QString::fromLatin1(nom))).join(QLatin1Char('\f')).simplified();
        return t.mid(t.lastIndexOf(QStringLiteral("TOTAL ")));
    };
    EXPECT_EQ(totalDe(false, "rejet.pdf"), QStringLiteral("TOTAL 0.00"));
    EXPECT_EQ(totalDe(true, "rejet2.pdf"), QStringLiteral("TOTAL 100.00"));
}

// The advanced selection over the criteria the window offers: a condition on a market heading
// reads the reversals split on it (once each in the grid and the general list, its own lines in
// the market list); a quote in a value matches nothing; each value list is the establishment's.
TEST_F(BordereauxReversement, TheAdvancedSelectionReadsTheMarketHeadingsAndBindsItsValues) {
    Reversement(1, 3, "100.00", 1, "AV-1");
    Reversement(2, 1, "25.00", 2);
    Sql("INSERT INTO REVERSEMENT_SUR_MARCHE (REVERSEMENT_ID, NOMENCLATURE_MARCHE_ID, EPCP, MONTANT) VALUES "
        "(1, 1, 'O', 60), (1, 2, 'N', 40)");
    ASSERT_EQ(dm->EditionBordereau([](std::int64_t) { return true; }).issue,
              qor::pilvo::orders::TIssueGeneration::Cree);
    TSelectionReversements s;
    s.type = srAvancee;
    // The criteria are asked for as an establishment that follows the procurement forecast gets
    // them, since the market heading and the procedure are offered only then.
    s.criteres = dm->CriteresSelection(true);
    s.operateurs = CreerOperateurs();
    // A condition names its criterion by position in the list, so the position is looked up from
    // the label instead of being fixed here. A label not found fails the test but returns 0, and
    // the run goes on with the first criterion.
    const auto critere = [&s](const char* libelle) {
        for (std::size_t i = 0; i < s.criteres.size(); ++i)
            if (s.criteres[i].libelle == QString::fromUtf8(libelle)) return static_cast<int>(i);
        ADD_FAILURE() << libelle;
        return 0;
    };
    // The difference is exactly the market heading and the purchase procedure.
    EXPECT_EQ(dm->CriteresSelection(false).size() + 2, s.criteres.size());
    struct Cas {
        const char* critere;
        int operateur;
        const char* valeur;
        int grille;
        const char* total;
        int marche;  // lines of the market list
    };
    // The heading "r02" matches R02 whatever the case; the grid then totals the whole 100.00, not
    // the 40 share, while the market list keeps one line. The procedure covers both headings, yet
    // its reversal appears once in the grid and twice in the market list. The second supplier's
    // reversal has no split, hence 0 lines. With no order rejected, the last case takes both:
    // 100.00 + 25.00.
    for (const Cas& c : {Cas{"Rubrique de marché", opEgal, "r02", 1, "100.00", 1},
                         Cas{"Procédure d'achat", opEgal, "Procédure adaptée", 1, "100.00", 2},
                         Cas{"Fournisseur", opEgal, "INFORMATIQUE MARTIN", 1, "25.00", 0},
                         Cas{"N° Avoir", opEgal, "AV-1' OR '1'='1", 0, "0.00", 0},
                         Cas{"Ordre rejeté", opNon, "", 2, "125.00", 2}}) {
        SCOPED_TRACE(c.critere);
        s.conditions = {{critere(c.critere), c.operateur, QString::fromUtf8(c.valeur), {}, -1, -1}};
        dm->DefinirRequeteGrilleVisu(s);
        ASSERT_TRUE(dm->tqGrilleVisu.Active());
        EXPECT_EQ(dm->tqGrilleVisu.RecordCount(), c.grille);
        EXPECT_EQ(dm->TotalGrille, M(c.total));
        // The same conditions must select the same reversals in the general list as in the grid,
        // although the two queries are built by different methods.
        dm->DefinirRequeteEditionListe(false, s);
        dm->tqEditionListe.Open();
        EXPECT_EQ(dm->tqEditionListe.RecordCount(), c.grille);
        dm->tqEditionListe.Close();
        dm->DefinirRequeteEditionListe(true, s);
        dm->tqEditionListe.Open();
        // Here a reversal may count several times or not at all, as it gives one line for each of
        // its market shares that meets the condition.
        EXPECT_EQ(dm->tqEditionListe.RecordCount(), c.marche);
        dm->tqEditionListe.Close();
    }
    // The lists the dialog offers.
    // The establishment's code is bound, never written into a list's text.
    for (const objCritereSelection& x : s.criteres)
        EXPECT_FALSE(x.requeteValeurs.contains(QStringLiteral("0750001A"))) << x.libelle.toStdString();
    // Loads the values offered for a criterion and joins them with commas. They are trimmed first,
    // so padding blanks in a stored value do not matter to the comparison.
    const auto valeurs = [&s, &critere](const char* libelle) {
        QStringList l;
        for (const ValeurListe& v : TdmSelectionsAvancees().ValeursCritere(s.criteres[static_cast<std::size_t>(critere(libelle))]))
            l << v.valeur.trimmed();
        return l.join(QLatin1Char(','));
    };
    EXPECT_EQ(valeurs("Rubrique de marché"), QStringLiteral("R01,R02"));
    // The names come in alphabetical order and not by id: PAPETERIE DUPONT is supplier 1 but
    // stands second.
    EXPECT_EQ(valeurs("Fournisseur"), QStringLiteral("INFORMATIQUE MARTIN,PAPETERIE DUPONT"));
    // The other reversal's credit note is one blank; it must not be offered, as it would add an
    // empty entry and a comma here.
    EXPECT_EQ(valeurs("N° Avoir"), QStringLiteral("AV-1"));
}

}  // namespace
