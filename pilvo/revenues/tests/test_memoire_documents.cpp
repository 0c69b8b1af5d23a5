// The mémoire document as printed: a mémoire of three pages with its payment reference, the column
// titles then "Report" and the amount carried, pages 1/3 to 3/3, the stored net amount, the legal
// mentions and the IBAN in groups; a copy after the first carries the duplicate mention.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "framework/globals.h"
#include "pilvo/revenues/catalogue_reports.h"
#include "pilvo/revenues/clients.h"
#include "pilvo/revenues/memoire_documents.h"
#include "pilvo/revenues/memoires.h"
#include "pilvo/revenues/services_catalogue.h"
#include "pilvo/revenues/tests/revenues_fixture.h"
#include "pilvo/testing/gui_application.h"
#include "platform/report/report_output.h"

using namespace qor;
using namespace qor::pilvo::revenues;
using namespace qor::pilvo::revenues::testing;

namespace {

// `pdftotext -layout` of a PDF, one string per page.
QStringList pages(const QString& pdf) {
    QProcess p;
    // The final "-" sends the text to standard output, and -layout keeps the columns side by side,
    // which the patterns below need to find a label and its amount on one line.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(60000);
    // The PDF's ligatures come back as single characters: read them as their letters.
    QString texte = QString::fromUtf8(p.readAllStandardOutput());
    texte.replace(QChar(0xFB01), QStringLiteral("fi")).replace(QChar(0xFB02), QStringLiteral("fl")).replace(QChar(0xFB00), QStringLiteral("ff"));
    // pdftotext ends each page with a form feed, so three pages split into four pieces and the
    // last, empty one must go for the size to be the page count. Without any output the list ends
    // up empty, and the tests that check the page count stop there.
    QStringList l = texte.split(QLatin1Char('\f'));
    if (!l.isEmpty() && l.last().trimmed().isEmpty()) l.removeLast();
    return l;
}

// The report lays text out with the platform's fonts, which need an application.
void app() {
    qor::pilvo::pilvo_test::DemarrerApplicationGui("test_memoire_documents");
}

// Builds one establishment, one client and mémoire 500 with ninety lines, then prints to a
// temporary folder and reads the text back. The tests add their own rows on top, so changing an
// amount here moves the expected totals in several of them.
class DocumentsMemoires : public ::testing::Test {
  protected:
    // Run once before the first test of the suite, since the application must exist before any
    // report is rendered.
    static void SetUpTestSuite() { app(); }
    void SetUp() override {
        CreerBudgetRecettes();
        // This identity is read back from the database when a report is built, so the bank details
        // and the SIRET have to be stored before printing. A doubled quote is one apostrophe in
        // SQL.
        Sql("UPDATE ETABLISSEMENTS SET SIRET = '19750001400018', IBAN = 'FR7612345678901234567890189', BIC = 'TRPUFRP1', "
            "DOMICILIATION = 'TRESOR PUBLIC', CHEF_ETABLISSEMENT = 'M. LE PROVISEUR', LIBELLE_COMPTABLE = "
            "'L''AGENT COMPTABLE' WHERE ETABLISSEMENT_ID = '0750001A'");
        Sql("INSERT INTO CLIENTS_MEMOIRE (CLIENT_MEMOIRE_ID, NOM, ADRESSE, CODE_POSTAL, VILLE, REFERENCE, DEMATERIALISE, "
            "IDENTIFIANT) VALUES (1, 'GRETA', '1 rue', '75011', 'PARIS', 'G-75', 'O', 'ID-99')");
        // Two priced services, then 88 free ones: three pages, all the amount on the first.
        Sql("INSERT INTO PRESTATIONS (PRESTATION_ID, NOM, COUT_UNITAIRE) VALUES (1, 'A repas', 10.25), (2, 'B nuitée', 5.30)");
        // The recursion counts from 3 to 90. The number is padded to three digits so that the
        // names sort as the numbers do: "Z gratuit 003" comes before "Z gratuit 010".
        Sql("INSERT INTO PRESTATIONS (PRESTATION_ID, NOM, COUT_UNITAIRE) WITH RECURSIVE n (i) AS "
            "(SELECT 3 UNION ALL SELECT i + 1 FROM n WHERE i < 90) SELECT i, CONCAT('Z gratuit ', LPAD(i, 3, '0')), 0 FROM n");
        // The stored amount, 16, is not the 15.55 of the lines; that gap lets a test tell whether
        // a total was read from the mémoire or added up again.
        Sql("INSERT INTO MEMOIRES (MEMOIRE_ID, ETABLISSEMENT_ID, NUMERO, MONTANT, IMPUTATION_ID, CLIENT_MEMOIRE_ID, COMMANDE, "
            "SERVICE, CODE, EDITION) VALUES (500, '0750001A', 42, 16, 1, 1, 'BC 12', 'Compta', 'SC7', ' ')");
        // One line of quantity 1 for each service present at this point, so it has to come after
        // both inserts into PRESTATIONS. Services added later by a test are not billed by mémoire
        // 500.
        Sql("INSERT INTO MEMOIRES_PRESTATIONS (MEMOIRE_ID, PRESTATION_ID, NOMBRE) SELECT 500, PRESTATION_ID, 1 FROM PRESTATIONS");
        state = std::make_unique<qor::testing::ProgramState>();
        dm = std::make_unique<TdmMemoires>(*state->dm, state->Context(), TRestrictionsUtilisateur{});
    }
    // The module is released before the state whose data module it was built on.
    void TearDown() override {
        dm.reset();
        state.reset();
    }
    // The whole path of a printed document: select mémoire 500, open the report on the module's
    // query, render it, write the PDF and return its text by page. The selection has to come
    // first, because the report reads the rows it leaves in tqDocMemoires.
    QStringList Imprimer(bool duplicata) {
        dm->SelectionnerDocuments({500});
        TOptionsDocument o;
        // The year gives the first two digits of the payment reference, here "24C"; the working
        // date below is the one printed next to the place.
        o.annee = 2024;
        o.dateTravail = QDate(2024, 3, 15);
        o.duplicata = duplicata;
        auto r = CreerDocumentsMemoires(dm->tqDocMemoires, TIdentiteEtablissement::Lire(Base(), QStringLiteral("0750001A")), o);
        // One file name per kind of copy, inside the temporary folder that is removed with the
        // fixture.
        const QString pdf = dossier.filePath(duplicata ? QStringLiteral("copie2.pdf") : QStringLiteral("copie1.pdf"));
        report::writePdf(*r->render(), pdf);
        return pages(pdf);
    }
    QTemporaryDir dossier;
    std::unique_ptr<qor::testing::ProgramState> state;
    std::unique_ptr<TdmMemoires> dm;
};

TEST(ReferencesDocument, PaymentReferenceAndBankDetails) {
    // The reference is made of the last two digits of the year, "C", a space, "500", then the
    // number padded to five digits: 42 gives 00042. A longer number is not cut, so 123456 simply
    // makes the reference longer.
    EXPECT_EQ(ReferenceVirement(2018, 42), QStringLiteral("18C 50000042"));
    EXPECT_EQ(ReferenceVirement(2024, 123456), QStringLiteral("24C 500123456"));
    TIdentiteEtablissement e;
    e.domiciliation = QStringLiteral(" TRESOR ");
    e.bic = QStringLiteral("TRPUFRP1");
    e.iban = QStringLiteral("FR7612345678901234567890189");
    e.rib = QStringLiteral("123 ");
    // The flag chooses the form: true prints the BIC and the IBAN in groups of four, the last one
    // shorter (189), false prints the account number from the RIB. Spaces around the stored values
    // are dropped before they are joined.
    EXPECT_EQ(CoordonneesBancaires(e, true),
              QStringLiteral("TRESOR     BIC : TRPUFRP1     IBAN :  FR76 1234 5678 9012 3456 7890 189  "));
    EXPECT_EQ(CoordonneesBancaires(e, false), QStringLiteral("TRESOR   N°   123"));
}

TEST_F(DocumentsMemoires, AThreePageMemoireCarriesItsAmountAndEndsWithTheNetAmount) {
    const QStringList p = Imprimer(false);
    // Fatal because the pages are indexed below; the message then prints the text of all pages, to
    // show where the breaks fell.
    ASSERT_EQ(p.size(), 3) << p.join(QStringLiteral("\n====\n")).toStdString();
    // The spaces are left free because the layout mode of pdftotext may add some between the words
    // and the figures.
    const QRegularExpression numerotation(QStringLiteral("Page n°\\s*(\\d)\\s*/\\s*(\\d)"));
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i + 1);
        const auto m = numerotation.match(p[i]);
        ASSERT_TRUE(m.hasMatch());
        EXPECT_EQ(m.captured(1).toInt(), i + 1);
        EXPECT_EQ(m.captured(2).toInt(), 3);
        EXPECT_TRUE(p[i].contains(QStringLiteral("24C 50000042 0750001A")));
        EXPECT_TRUE(p[i].contains(QStringLiteral("MEMOIRE N° 42")));
        EXPECT_TRUE(p[i].contains(QStringLiteral("Identifiant client : ID-99")));
        EXPECT_FALSE(p[i].contains(QStringLiteral("DUPLICATA")));
    }
    EXPECT_TRUE(p[0].contains(QStringLiteral("PRESTATION")));
    EXPECT_FALSE(p[0].contains(QStringLiteral("Report")));
    EXPECT_TRUE(p[0].contains(QStringLiteral("10.25")));
    for (int i = 1; i < 3; ++i) {
        // Pages 2 and 3 carry the same 15.55: both priced services are on page 1 and the free ones
        // add nothing.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("Report\\s+15.55")).match(p[i]).hasMatch()) << i;
        EXPECT_FALSE(p[i].contains(QStringLiteral("PRIX UNITAIRE"))) << i;
    }
    const QString fin = p[2];
    // 16.00 is the amount stored in the mémoire, not the 15.55 carried from page to page.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("Montant net à payer\\s+16.00")).match(fin).hasMatch()) << fin.toStdString();
    EXPECT_TRUE(fin.contains(QStringLiteral("L252 A")));
    EXPECT_TRUE(fin.contains(QStringLiteral("R421-68")));
    EXPECT_TRUE(fin.contains(QStringLiteral("FR76 1234 5678 9012 3456 7890 189")));
    EXPECT_TRUE(fin.contains(QStringLiteral("A PARIS, le 15/03/2024")) || fin.contains(QStringLiteral(", le 15/03/2024")));
    EXPECT_FALSE(p[0].contains(QStringLiteral("Montant net à payer")));
}

TEST_F(DocumentsMemoires, TheListTotalsEachMemoireAndAll) {
    // 501 is pending ('N') and 502 validated ('O'). The lines of 501 come to 2 x 10.25 = 20.50
    // while 21 is stored, so a total of 21.00 can only come from the mémoire.
    Sql("INSERT INTO MEMOIRES (MEMOIRE_ID, ETABLISSEMENT_ID, NUMERO, MONTANT, IMPUTATION_ID, CLIENT_MEMOIRE_ID, COMMANDE, "
        "EDITION) VALUES (501, '0750001A', 43, 21, 1, 1, 'BC 13', 'N'), (502, '0750001A', 44, 99, 1, 1, 'BC 14', 'O')");
    Sql("INSERT INTO MEMOIRES_PRESTATIONS (MEMOIRE_ID, PRESTATION_ID, NOMBRE) VALUES (501, 1, 2), (502, 1, 1)");
    // Called without a selection it takes the mémoires in waiting: 500, whose EDITION is a space,
    // is listed like 501.
    dm->SelectionnerListeMemoires();
    TEntetePage entete = TEntetePage::Lire(Base(), QStringLiteral("0750001A"));
    TTitreListeMemoires titre;
    titre.selection = QStringLiteral("L'ensemble");
    titre.tri = QStringLiteral("Client");
    titre.du = QDate(2024, 1, 1);
    titre.au = QDate(2024, 12, 31);
    auto r = CreerListeMemoires(dm->tqListeMemoires, entete, titre, 2);
    const QString pdf = dossier.filePath(QStringLiteral("liste.pdf"));
    report::writePdf(*r->render(), pdf);
    const QString t = pages(pdf).join(QLatin1Char('\n'));
    EXPECT_TRUE(t.contains(QStringLiteral("Liste des mémoires en attente")));
    EXPECT_TRUE(t.contains(QStringLiteral("L'ensemble - Par Client - Du 01/01/2024 au 31/12/2024"))) << t.toStdString();
    // In its column the title runs over two lines, "Commande" above "Service", so the pattern must
    // cross one line break.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("Commande[^\\n]*\\n[^\\n]*Service")).match(t).hasMatch());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("Total :\\s+16.00")).match(t).hasMatch());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("Total :\\s+21.00")).match(t).hasMatch());
    // 16.00 + 21.00 = 37.00; the 99 of the validated mémoire would show here if it were counted.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("Total mémoires :\\s+37.00")).match(t).hasMatch()) << t.toStdString();
    EXPECT_FALSE(t.contains(QStringLiteral("BC 14")));  // validated: not listed
}

TEST_F(DocumentsMemoires, TheListByOneServiceTotalsThatServicesLines) {
    Sql("INSERT INTO MEMOIRES (MEMOIRE_ID, ETABLISSEMENT_ID, NUMERO, MONTANT, IMPUTATION_ID, CLIENT_MEMOIRE_ID, COMMANDE, "
        "EDITION) VALUES (501, '0750001A', 43, 26, 1, 1, 'BC 13', 'N')");
    // 501 bills the chosen service twice and another one once, so its second line has to be left
    // out of both the list and the totals.
    Sql("INSERT INTO MEMOIRES_PRESTATIONS (MEMOIRE_ID, PRESTATION_ID, NOMBRE) VALUES (501, 1, 2), (501, 2, 1)");
    TSelectionMemoires s;
    // The service is chosen by its id, passed as text; the title's fields below only say what was
    // chosen and do not filter anything.
    s.selection = smPrestation;
    s.id = QStringLiteral("1");
    dm->SelectionnerListeMemoires(s);
    TTitreListeMemoires titre;
    titre.selection = QStringLiteral("Une prestation");
    titre.recherche = QStringLiteral("A repas");
    titre.tri = QStringLiteral("Numéro de mémoire");
    // Tells the report to total the lines of the service instead of the amounts stored in the
    // mémoires.
    titre.parPrestation = true;
    auto r = CreerListeMemoires(dm->tqListeMemoires, TEntetePage::Lire(Base(), QStringLiteral("0750001A")), titre, 2);
    const QString pdf = dossier.filePath(QStringLiteral("liste_service.pdf"));
    report::writePdf(*r->render(), pdf);
    const QString t = pages(pdf).join(QLatin1Char('\n'));
    EXPECT_TRUE(t.contains(QStringLiteral("Une prestation \"A repas \" - Par Numéro de mémoire"))) << t.toStdString();
    // The stored totals (16, 26) are not those of the service's lines (10.25, 20.50).
    EXPECT_TRUE(QRegularExpression(QStringLiteral("Total :\\s+10.25")).match(t).hasMatch()) << t.toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("Total :\\s+20.50")).match(t).hasMatch());
    // 10.25 for mémoire 500 and 2 x 10.25 = 20.50 for 501.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("Total mémoires :\\s+30.75")).match(t).hasMatch());
    EXPECT_FALSE(t.contains(QStringLiteral("B nuitée")));
}

TEST_F(DocumentsMemoires, TheSecondCopyIsADuplicate) {
    const QStringList p = Imprimer(true);
    // Without this check an empty document would pass, since the loop below would have no page to
    // test.
    ASSERT_FALSE(p.isEmpty());
    for (const QString& page : p) EXPECT_TRUE(page.contains(QStringLiteral("DUPLICATA Certifié conforme à l'original")));
}

}  // namespace

namespace {

// Counts the refusals given before printing. With the SEPA flag the IBAN is required, without it
// the RIB, even when an IBAN is present. With everything empty the bank details and the SIRET give
// two refusals, and zone 'E' brings them down to one.
TEST(ControlesImpression, BankDetailsAndSiretBeforePrinting) {
    // Shared by all the cases, which is harmless only because each one sets the five fields again;
    // a field added to the check must be set in the loop too.
    TIdentiteEtablissement e;
    struct Cas {
        const char *iban, *bic, *rib, *domiciliation, *siret;
        bool sepa;
        char zone;
        int refus;
    };
    for (const Cas& c : std::vector<Cas>{{"FR76", "B", "", "", "1", true, ' ', 0},
                                         {"", "B", "", "", "1", true, ' ', 1},
                                         {"", "", "", "", "", true, ' ', 2},
                                         {"", "", "", "", "", true, 'E', 1},
                                         {"", "", "123", "TRESOR", "1", false, ' ', 0},
                                         {"FR76", "B", "", "TRESOR", "1", false, ' ', 1}}) {
        e.iban = QString::fromLatin1(c.iban);
        e.bic = QString::fromLatin1(c.bic);
        e.rib = QString::fromLatin1(c.rib);
        e.domiciliation = QString::fromLatin1(c.domiciliation);
        e.siret = QString::fromLatin1(c.siret);
        EXPECT_EQ(ControlesAvantImpression(e, c.sepa, QLatin1Char(c.zone)).size(), c.refus)
            << c.iban << "|" << c.bic << "|" << c.rib << "|" << c.siret << " " << c.sepa << c.zone;
    }
}

// The catalogue's printed list: each service once, in name order, with the establishment's turnover
// at the current cost (a mémoire corrected counts through its last rectificatif, another
// establishment's not at all), "Oui" when temporary and "Non" when no line bills it.
TEST_F(DocumentsMemoires, TheServicesListPrintsTurnoverTemporaryAndUse) {
    // The lines go before the services they name, so no line is left pointing to a missing
    // service. Mémoire 500 keeps one line for each of the two priced services.
    Sql("DELETE FROM MEMOIRES_PRESTATIONS WHERE PRESTATION_ID > 2");
    Sql("DELETE FROM PRESTATIONS WHERE PRESTATION_ID > 2");
    Sql("INSERT INTO PRESTATIONS (PRESTATION_ID, NOM, COUT_UNITAIRE, CONDITIONNEMENT, TEMPORAIRE) VALUES "
        "(3, 'C location', 7.50, 'la journée', 'O')");
    Sql("UPDATE PRESTATIONS SET CONDITIONNEMENT = 'le repas', TEMPORAIRE = 'N' WHERE PRESTATION_ID = 1");
    // Mémoire 500 bills one of each of 1 and 2; 501 bills 4 of 1 but its rectificatif makes it 6;
    // another establishment's mémoire bills 100 of 2.
    Sql("INSERT INTO MEMOIRES (MEMOIRE_ID, ETABLISSEMENT_ID, NUMERO, MONTANT, IMPUTATION_ID, CLIENT_MEMOIRE_ID, EDITION) VALUES "
        "(501, '0750001A', 43, 41, 1, 1, 'O'), (502, '0750002B', 1, 530, 1, 1, 'O')");
    // Service 1 is billed 4 times by 501, and service 2 is billed 100 times by the other
    // establishment; neither figure may reach the printed turnover.
    Sql("INSERT INTO MEMOIRES_PRESTATIONS (MEMOIRE_ID, PRESTATION_ID, NOMBRE) VALUES (501, 1, 4), (502, 2, 100)");
    Sql("INSERT INTO RECTIFS_MEMOIRE (RECTIFS_MEMOIRE_ID, MEMOIRE_ID, NUMERO, MONTANT, NOUVEAU_MONTANT, DATE_SAISIE, "
        "ETABLISSEMENT_ID, EDITION) VALUES (1, 501, 1, 20, 61, '2024-03-01', '0750001A', ' ')");
    // The rectificatif's quantity replaces the billed one: 6 counts, not 4 and not 4 + 6 = 10.
    // With the one from mémoire 500 that makes 7.
    Sql("INSERT INTO RECTIFS_PRESTATIONS (RECTIFS_MEMOIRE_ID, PRESTATION_ID, NOMBRE) VALUES (1, 1, 6)");
    TdmPrestations prestations(*state->dm, state->Context());
    prestations.PreparerEdition(0);
    auto r = CreerListePrestations(prestations.tqListePrestations, TEntetePage::Lire(Base(), QStringLiteral("0750001A")),
                                   QStringLiteral("L'ensemble des prestations"), 2);
    EXPECT_EQ(r->title(), QStringLiteral("Aperçu avant impression des Prestations"));
    const QString pdf = dossier.filePath(QStringLiteral("prestations.pdf"));
    report::writePdf(*r->render(), pdf);
    const QString t = pages(pdf).join(QLatin1Char('\n'));
    // The turnover's title wraps on two lines in its column.
    for (const char* attendu : {"Liste des prestations", "L'ensemble des prestations", "Conditionnement", "Coût unitaire",
                                "Montant cumulé pour", "l'établissement", "Prestation", "Temporaire", "Utilisée"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(attendu))) << attendu << "\n" << t.toStdString();
    // 1 + 6 repas at 10.25; one nuitée at 5.30 here (both used, permanent: blank); the location,
    // temporary, never billed.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("A repas\\s+le repas\\s+10.25\\s+71.75\\s*\\n")).match(t).hasMatch()) << t.toStdString();
    // Unit cost and turnover are both 5.30, for a single nuitée; the other establishment's 100
    // would have added 530.00. The line must end right after the amount, which proves that the
    // last two columns are blank.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("B nuitée\\s+5.30\\s+5.30\\s*\\n")).match(t).hasMatch()) << t.toStdString();
    // Nothing but spaces between 7.50 and "Oui": a service never billed leaves its turnover blank
    // and does not print 0.00.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("C location\\s+la journée\\s+7.50\\s+Oui\\s+Non")).match(t).hasMatch()) << t.toStdString();
    EXPECT_LT(t.indexOf(QStringLiteral("A repas")), t.indexOf(QStringLiteral("B nuitée")));

    prestations.PreparerEdition(2);  // the temporary ones
    // Only the location holds 'O': service 1 was set to 'N' and service 2 never had a value, so an
    // unset one counts as permanent.
    EXPECT_EQ(prestations.tqListePrestations.RecordCount(), 1);
}

// The clients' printed list: two lines per client, the turnover here (mémoires plus the differences of
// their rectificatifs, blank without a mémoire here) and "Non" for a client no mémoire names.
TEST_F(DocumentsMemoires, TheClientsListPrintsTwoLinesPerClient) {
    Sql("UPDATE CLIENTS_MEMOIRE SET TELEPHONE = '0102030405', TELECOPIE = '0102030406', CORRESPONDANT = 'M. DUPONT' "
        "WHERE CLIENT_MEMOIRE_ID = 1");
    // This client has no mémoire at all, which leaves its turnover blank and its use at "Non".
    Sql("INSERT INTO CLIENTS_MEMOIRE (CLIENT_MEMOIRE_ID, NOM, ADRESSE, CODE_POSTAL, VILLE, REFERENCE, TEMPORAIRE) VALUES "
        "(2, 'AMICALE', '3 place', '75012', 'PARIS', 'AM-1', 'O')");
    // MONTANT is the difference, -4, and NOUVEAU_MONTANT the result, 16 - 4 = 12. The turnover
    // adds the differences to the stored amounts; adding the new amount instead would give 28.00.
    Sql("INSERT INTO RECTIFS_MEMOIRE (RECTIFS_MEMOIRE_ID, MEMOIRE_ID, NUMERO, MONTANT, NOUVEAU_MONTANT, DATE_SAISIE, "
        "ETABLISSEMENT_ID, EDITION) VALUES (1, 500, 1, -4, 12, '2024-03-01', '0750001A', ' ')");
    TdmClients clients(*state->dm, state->Context());
    clients.PreparerEdition(0);
    auto r = CreerListeClients(clients.tqListeClients, TEntetePage::Lire(Base(), QStringLiteral("0750001A")),
                               QStringLiteral("L'ensemble des clients"), 2);
    // The preview title and the document name are properties of the report and are checked on it
    // directly, not in the PDF's text.
    EXPECT_EQ(r->title(), QStringLiteral("Aperçu avant impression des clients"));
    EXPECT_EQ(r->documentName(), QStringLiteral("Clients"));
    const QString pdf = dossier.filePath(QStringLiteral("clients.pdf"));
    report::writePdf(*r->render(), pdf);
    const QString t = pages(pdf).join(QLatin1Char('\n'));
    for (const char* attendu : {"Liste des clients", "L'ensemble des clients", "Chiffre d'affaires", "Téléphone", "Télécopie",
                                "Correspondant", "Référence", "Utilisé"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(attendu))) << attendu << "\n" << t.toStdString();
    // AMICALE first (by name): temporary, named by no mémoire, no turnover.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("AMICALE\\s+3 place\\s+Oui\\s+Non")).match(t).hasMatch()) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("75012 PARIS")));
    // GRETA: 16.00 less the rectificatif's 4.00.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("GRETA\\s+12.00\\s+1 rue\\s+0102030405\\s+M. DUPONT")).match(t).hasMatch())
        << t.toStdString();
    // The client's second printed line: the town, the fax under the telephone and the reference
    // under the correspondent.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("75011 PARIS\\s+0102030406\\s+G-75")).match(t).hasMatch()) << t.toStdString();
    // The clients are listed by name and not by id: AMICALE has id 2 but comes before GRETA, id 1.
    EXPECT_LT(t.indexOf(QStringLiteral("AMICALE")), t.indexOf(QStringLiteral("GRETA")));
}

}  // namespace
