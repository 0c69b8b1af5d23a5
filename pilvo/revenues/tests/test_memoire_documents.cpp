// The mémoire document as printed: a mémoire of three pages with its payment reference, the column
// titles then "Report" and the amount carried, pages 1/3 to 3/3, the stored net amount, the legal
// mentions and the IBAN in groups; a copy after the first carries the duplicate mention.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "framework/globals.h"
#include "pilvo/revenues/memoire_documents.h"
#include "pilvo/revenues/memoires.h"
#include "pilvo/revenues/tests/revenues_fixture.h"
#include "platform/report/report_output.h"

using namespace qor;
using namespace qor::pilvo::revenues;
using namespace qor::pilvo::revenues::testing;

namespace {

// `pdftotext -layout` of a PDF, one string per page.
QStringList pages(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(60000);
    // The PDF's ligatures come back as single characters: read them as their letters.
    QString texte = QString::fromUtf8(p.readAllStandardOutput());
    texte.replace(QChar(0xFB01), QStringLiteral("fi")).replace(QChar(0xFB02), QStringLiteral("fl"));
    QStringList l = texte.split(QLatin1Char('\f'));
    if (!l.isEmpty() && l.last().trimmed().isEmpty()) l.removeLast();
    return l;
}

// The report lays text out with the platform's fonts, which need an application.
void app() {
    if (qApp) return;
    static int argc = 1;
    static char name[] = "test_memoire_documents";
    static char* argv[] = {name, nullptr};
    new QGuiApplication(argc, argv);
}

class DocumentsMemoires : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { app(); }
    void SetUp() override {
        CreerBudgetRecettes();
        Sql("UPDATE ETABLISSEMENTS SET SIRET = '19750001400018', IBAN = 'FR7612345678901234567890189', BIC = 'TRPUFRP1', "
            "DOMICILIATION = 'TRESOR PUBLIC', CHEF_ETABLISSEMENT = 'M. LE PROVISEUR', LIBELLE_COMPTABLE = "
            "'L''AGENT COMPTABLE' WHERE ETABLISSEMENT_ID = '0750001A'");
        Sql("INSERT INTO CLIENTS_MEMOIRE (CLIENT_MEMOIRE_ID, NOM, ADRESSE, CODE_POSTAL, VILLE, REFERENCE, DEMATERIALISE, "
            "IDENTIFIANT) VALUES (1, 'GRETA', '1 rue', '75011', 'PARIS', 'G-75', 'O', 'ID-99')");
        // Two priced services, then 88 free ones: three pages, all the amount on the first.
        Sql("INSERT INTO PRESTATIONS (PRESTATION_ID, NOM, COUT_UNITAIRE) VALUES (1, 'A repas', 10.25), (2, 'B nuitée', 5.30)");
        Sql("INSERT INTO PRESTATIONS (PRESTATION_ID, NOM, COUT_UNITAIRE) WITH RECURSIVE n (i) AS "
            "(SELECT 3 UNION ALL SELECT i + 1 FROM n WHERE i < 90) SELECT i, CONCAT('Z gratuit ', LPAD(i, 3, '0')), 0 FROM n");
        Sql("INSERT INTO MEMOIRES (MEMOIRE_ID, ETABLISSEMENT_ID, NUMERO, MONTANT, IMPUTATION_ID, CLIENT_MEMOIRE_ID, COMMANDE, "
            "SERVICE, CODE, EDITION) VALUES (500, '0750001A', 42, 16, 1, 1, 'BC 12', 'Compta', 'SC7', ' ')");
        Sql("INSERT INTO MEMOIRES_PRESTATIONS (MEMOIRE_ID, PRESTATION_ID, NOMBRE) SELECT 500, PRESTATION_ID, 1 FROM PRESTATIONS");
        state = std::make_unique<qor::testing::ProgramState>();
        dm = std::make_unique<TdmMemoires>(*state->dm, state->Context(), TRestrictionsUtilisateur{});
    }
    void TearDown() override {
        dm.reset();
        state.reset();
    }
    QStringList Imprimer(bool duplicata) {
        dm->SelectionnerDocuments({500});
        TOptionsDocument o;
        o.annee = 2024;
        o.dateTravail = QDate(2024, 3, 15);
        o.duplicata = duplicata;
        auto r = CreerDocumentsMemoires(dm->tqDocMemoires, TIdentiteEtablissement::Lire(Base(), QStringLiteral("0750001A")), o);
        const QString pdf = dossier.filePath(duplicata ? QStringLiteral("copie2.pdf") : QStringLiteral("copie1.pdf"));
        report::writePdf(*r->render(), pdf);
        return pages(pdf);
    }
    QTemporaryDir dossier;
    std::unique_ptr<qor::testing::ProgramState> state;
    std::unique_ptr<TdmMemoires> dm;
};

TEST(ReferencesDocument, PaymentReferenceAndBankDetails) {
    EXPECT_EQ(ReferenceVirement(2018, 42), QStringLiteral("18C 50000042"));
    EXPECT_EQ(ReferenceVirement(2024, 123456), QStringLiteral("24C 500123456"));
    TIdentiteEtablissement e;
    e.domiciliation = QStringLiteral(" TRESOR ");
    e.bic = QStringLiteral("TRPUFRP1");
    e.iban = QStringLiteral("FR7612345678901234567890189");
    e.rib = QStringLiteral("123 ");
    EXPECT_EQ(CoordonneesBancaires(e, true),
              QStringLiteral("TRESOR     BIC : TRPUFRP1     IBAN :  FR76 1234 5678 9012 3456 7890 189  "));
    EXPECT_EQ(CoordonneesBancaires(e, false), QStringLiteral("TRESOR   N°   123"));
}

TEST_F(DocumentsMemoires, AThreePageMemoireCarriesItsAmountAndEndsWithTheNetAmount) {
    const QStringList p = Imprimer(false);
    ASSERT_EQ(p.size(), 3) << p.join(QStringLiteral("\n====\n")).toStdString();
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
        EXPECT_TRUE(QRegularExpression(QStringLiteral("Report\\s+15.55")).match(p[i]).hasMatch()) << i;
        EXPECT_FALSE(p[i].contains(QStringLiteral("PRIX UNITAIRE"))) << i;
    }
    const QString fin = p[2];
    EXPECT_TRUE(QRegularExpression(QStringLiteral("Montant net à payer\\s+16.00")).match(fin).hasMatch()) << fin.toStdString();
    EXPECT_TRUE(fin.contains(QStringLiteral("L252 A")));
    EXPECT_TRUE(fin.contains(QStringLiteral("R421-68")));
    EXPECT_TRUE(fin.contains(QStringLiteral("FR76 1234 5678 9012 3456 7890 189")));
    EXPECT_TRUE(fin.contains(QStringLiteral("A PARIS, le 15/03/2024")) || fin.contains(QStringLiteral(", le 15/03/2024")));
    EXPECT_FALSE(p[0].contains(QStringLiteral("Montant net à payer")));
}

TEST_F(DocumentsMemoires, TheListTotalsEachMemoireAndAll) {
    Sql("INSERT INTO MEMOIRES (MEMOIRE_ID, ETABLISSEMENT_ID, NUMERO, MONTANT, IMPUTATION_ID, CLIENT_MEMOIRE_ID, COMMANDE, "
        "EDITION) VALUES (501, '0750001A', 43, 21, 1, 1, 'BC 13', 'N'), (502, '0750001A', 44, 99, 1, 1, 'BC 14', 'O')");
    Sql("INSERT INTO MEMOIRES_PRESTATIONS (MEMOIRE_ID, PRESTATION_ID, NOMBRE) VALUES (501, 1, 2), (502, 1, 1)");
    dm->SelectionnerListeMemoires();
    TEntetePage entete = TEntetePage::Lire(Base(), QStringLiteral("0750001A"));
    auto r = CreerListeMemoires(dm->tqListeMemoires, entete, 2);
    const QString pdf = dossier.filePath(QStringLiteral("liste.pdf"));
    report::writePdf(*r->render(), pdf);
    const QString t = pages(pdf).join(QLatin1Char('\n'));
    EXPECT_TRUE(t.contains(QStringLiteral("Liste des mémoires en attente")));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("Total :\\s+16.00")).match(t).hasMatch());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("Total :\\s+21.00")).match(t).hasMatch());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("Total mémoires :\\s+37.00")).match(t).hasMatch()) << t.toStdString();
    EXPECT_FALSE(t.contains(QStringLiteral("BC 14")));  // validated: not listed
}

TEST_F(DocumentsMemoires, TheSecondCopyIsADuplicate) {
    const QStringList p = Imprimer(true);
    ASSERT_FALSE(p.isEmpty());
    for (const QString& page : p) EXPECT_TRUE(page.contains(QStringLiteral("DUPLICATA Certifié conforme à l'original")));
}

}  // namespace

namespace {

TEST(ControlesImpression, BankDetailsAndSiretBeforePrinting) {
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

}  // namespace
