// The general table: its figures from the accounts, the regularisation of 21.107's example, a
// receipts-only office, the control line the same on screen and print; the blank entry sheets by
// authorisation type and copies.
#include <QRegularExpression>

#include "framework/tools.h"
#include "pdf_texte.h"
#include "support_depenses.h"
#include "vavuv/expenses/general_table.h"

using namespace depenses_test;
using namespace qor::vavuv::expenses;
namespace posting = qor::vavuv::posting;

namespace {

const auto* const gui = ::testing::AddGlobalTestEnvironment(new Gui);

// The base's cash office is given a receipts side besides its advances, so that one office shows
// both halves of the table.
class TableauGeneralTest : public DepensesBase {
  protected:
    Poste poste;
    void SetUp() override {
        DepensesBase::SetUp();
        // The reception date and the period of 15 days are the source of the first dates expected:
        // 12 January, then 27 January.
        Sql(QStringLiteral("INSERT INTO REGIES_RECETTES (VAVUV_ID, FONDS_CAISSE_MAX, PERIODICITE_RECETTES, DATE_RECEPTION) "
                           "VALUES (%1, 300, 15, '2018-01-12')").arg(kRegie));
        // The first value fills both columns marked %1, the office and its receipts side; the
        // second ties this means of payment to account 5151.
        Sql(QStringLiteral("INSERT INTO MOYENS_REGLEMENTS_REGIES (MOYEN_REGLEMENT_VAVUV_ID, VAVUV_ID, VAVUV_RECETTE_ID, "
                           "VAVUV_COMPTE_ID, MOYEN_REGLEMENT_REFERENCE_ID, CODE, LIBELLE) VALUES (993100003, %1, %1, %2, "
                           "'DEPOTT', 'DEP', 'Compte de dépôt')").arg(kRegie).arg(Compte(5151)));
    }
};

}  // namespace

TEST_F(TableauGeneralTest, UsesAgainstResourcesGiveTheRegularisationAndTheControlLine) {
    {
        // The movements are posted straight to the accounts, in a transaction that keeps nothing
        // without its Commit. The debits make 100 + 400 = 500 and the credits 300 + 150 = 450: the
        // gap of 50 is the regularisation expected below.
        posting::TdmRegiesMod m(*poste.dm, Contexte(), Regie());
        TransactionGuard t(*poste.dm);
        const auto op = m.CreerOperation(10, 100, 0);
        m.MouvementerCompte(Compte(531), posting::kMoyenDebit, Currency::fromUnits(100), op);
        m.MouvementerCompte(Compte(5151), posting::kMoyenDebit, Currency::fromUnits(400), op);
        m.MouvementerCompte(Compte(544), posting::kCompteCredit, Currency::fromUnits(300), op);
        m.MouvementerCompte(Compte(700), posting::kCompteCredit, Currency::fromUnits(150), op);
        t.Commit();
    }
    TdmTableauGeneral dm(*poste.dm, Contexte(), RegieTypee());
    const TableauGeneral t = dm.Lire();
    EXPECT_TRUE(t.recettes.montre);
    EXPECT_TRUE(t.avances.montre);
    EXPECT_EQ(t.caisse, Currency::fromUnits(100));
    EXPECT_EQ(t.compteCourant, Currency::fromUnits(400));
    EXPECT_EQ(t.avisAttendus, Currency());
    EXPECT_EQ(t.recettes.recu, Currency::fromUnits(300));
    EXPECT_EQ(t.recettes.nonRegularise, Currency::fromUnits(150));
    EXPECT_EQ(t.recettes.derniere, QDate(2018, 1, 12));
    // With no closed period yet, the count starts from the reception date: 12 January plus 15
    // days.
    EXPECT_EQ(t.recettes.prochaine, QDate(2018, 1, 27));
    // Cash and current account, 100 + 400, against the credits of 544 and 700, 300 + 150.
    EXPECT_EQ(t.Emplois(), Currency::fromUnits(500));
    EXPECT_EQ(t.Ressources(), Currency::fromUnits(450));
    EXPECT_EQ(t.LigneControle(),
              QStringLiteral("OK avec régularisation") + QString(19, QLatin1Char(' ')) + qor::MontantToStr(Currency::fromUnits(50)));
    auto document = dm.Document(t);
    const QString texte = TexteDuPdf(*document);
    for (const char* attendu : {"SITUATION A LA DATE DU : 15/06/2018", "VAVUV DE RECETTES", "VAVUV D'AVANCES", "DISPONIBILITES",
                                "OK avec régularisation", "27/01/2018"})
        EXPECT_TRUE(texte.contains(QString::fromUtf8(attendu))) << attendu << "\n" << texte.toStdString();
    // Once a receipts' period is closed, its date is the last regularisation and counts for the next.
    Sql(QStringLiteral("INSERT INTO PERIODES_RECETTES (PERIODE_RECETTE_ID, VAVUV_ID, NUMERO_PERIODE, DATE_PERIODE) VALUES "
                       "(993801, %1, 1, '2018-03-01 10:00:00')").arg(kRegie));
    // A new module reads the base again; t still has the figures from before the closing.
    const TableauGeneral apres = TdmTableauGeneral(*poste.dm, Contexte(), RegieTypee()).Lire();
    EXPECT_EQ(apres.recettes.derniere, QDate(2018, 3, 1));
    // 1 March plus 15 days; the time of the closing, 10:00, plays no part.
    EXPECT_EQ(apres.recettes.prochaine, QDate(2018, 3, 16));
    // Removed so that the receipts-only case below starts again from the reception date.
    Sql("DELETE FROM PERIODES_RECETTES WHERE PERIODE_RECETTE_ID = 993801");
    // A receipts-only office: no advances side, its control without it.
    Sql(QStringLiteral("DELETE FROM REGIES_AVANCES WHERE VAVUV_ID = %1").arg(kRegie));
    // The office is read again as well, since its type has changed with the deletion of its
    // advances.
    TdmTableauGeneral recettes(*poste.dm, Contexte(), RegieTypee());
    const TableauGeneral r = recettes.Lire();
    EXPECT_TRUE(r.recettes.montre);
    EXPECT_FALSE(r.avances.montre);
    // The accounts have not moved, so it is still 500 - 450, now without an advances side.
    EXPECT_EQ(r.Regularisation(), Currency::fromUnits(50));
    EXPECT_FALSE(TexteDuPdf(*recettes.Document(r)).contains(QStringLiteral("VAVUV D'AVANCES")));
    qor::testing::ExpectBooksBalanced(Base());
}

TEST_F(TableauGeneralTest, TheControlLineIsTheSameOnScreenAndInPrintForLargeAmounts) {
    TdmTableauGeneral dm(*poste.dm, Contexte(), Regie());
    // Filled by hand and never read from the base: with the cash alone set, the whole amount is
    // the gap to regularise.
    TableauGeneral t;
    t.caisse = *Currency::parse(QStringLiteral("1234567.89"));
    EXPECT_TRUE(t.LigneControle().endsWith(qor::MontantToStr(t.caisse)));
    // The printed text with its thousands separators read as plain spaces.
    const auto espaces = [](QString s) { return s.replace(QChar(0x202F), QLatin1Char(' ')).replace(QChar(0x00A0), QLatin1Char(' ')); };
    // The print and the expected amount go through the same replacement, otherwise a narrow or
    // no-break space would make equal figures differ.
    const QString texte = espaces(TexteDuPdf(*dm.Document(t)));
    EXPECT_TRUE(texte.contains(QStringLiteral("OK avec régularisation") + QString(8, QLatin1Char(' ')) +
                               espaces(qor::MontantToStr(t.caisse))))
        << texte.toStdString();
    // All amounts at zero: uses equal resources, so the line has neither the regularisation nor an
    // amount.
    TableauGeneral egal;
    EXPECT_EQ(egal.LigneControle(), QStringLiteral("OK"));
}

TEST_F(TableauGeneralTest, TheBlankSheetsFollowTheAuthorisationTypeAndTheCopies) {
    TVavuv regie = Regie();
    // Set on a local copy: the type changes for the modules built from it, not in the base.
    regie.typeHabilitation = 1;
    TdmDocumentsdeSaisie avances(*poste.dm, Contexte(), regie);
    const QString texte = TexteDuPdf(*avances.Document(true, true, 1));
    EXPECT_TRUE(texte.contains(QStringLiteral("DEPENSES")));
    EXPECT_TRUE(texte.contains(QStringLiteral("(5) Indiquer ESPECES ou CHEQUE ou CARTE BANCAIRE.")));
    EXPECT_FALSE(texte.contains(QStringLiteral("PARTIE VERSANTE")));
    regie.typeHabilitation = 2;
    TdmDocumentsdeSaisie deux(*poste.dm, Contexte(), regie);
    // The last argument is the number of copies. Each has one title and one payer's part, hence 3
    // of each, and no supplier column for this type.
    const QString trois = TexteDuPdf(*deux.Document(true, false, 3));
    EXPECT_EQ(trois.count(QStringLiteral("FICHE DE SAISIE MANUELLE")), 3);
    EXPECT_EQ(trois.count(QStringLiteral("PARTIE VERSANTE")), 3);
    EXPECT_FALSE(trois.contains(QStringLiteral("FOURNISSEUR")));
}

TEST_F(TableauGeneralTest, TheRegionsStandTwoInchesAndAQuarterApart) {
    TdmTableauGeneral dm(*poste.dm, Contexte(), RegieTypee());
    auto document = dm.Document(dm.Lire());
    // The folder and the PDF in it are deleted when the test ends.
    QTemporaryDir dossier;
    const QString pdf = dossier.filePath(QStringLiteral("tableau.pdf"));
    document->printToPdf(pdf);
    QProcess p;
    // pdftotext must be on the path. If it cannot run, the output is empty, no title is found, and
    // the check that the first position is above zero stops the test.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    p.waitForFinished(60000);
    const QString boites = QString::fromUtf8(p.readAllStandardOutput());
    // The top of a region's title word, in points from the top of the page.
    const auto haut = [&](const QString& mot) {
        // Takes yMin from the tag that encloses the word, [^>]* skipping the tag's other
        // attributes. Only the first occurrence counts, and -1 means that the word was not found.
        const QRegularExpression re(QStringLiteral("yMin=\"([0-9.]+)\"[^>]*>") + QRegularExpression::escape(mot) + QStringLiteral("<"));
        const auto m = re.match(boites);
        return m.hasMatch() ? m.captured(1).toDouble() : -1.0;
    };
    // The output with -bbox is XHTML, so the apostrophe has to be looked for in its escaped form.
    const double recettes = haut(QStringLiteral("RECETTES")), avances = haut(QStringLiteral("D&apos;AVANCES")),
                 dispo = haut(QStringLiteral("DISPONIBILITES"));
    ASSERT_GT(recettes, 0) << boites.toStdString();
    // 2.25 inches at 72 points each make 162 points, with one point allowed for rounding.
    EXPECT_NEAR(avances - recettes, 2.25 * 72, 1.0);
    EXPECT_NEAR(dispo - avances, 2.25 * 72, 1.0);
}
