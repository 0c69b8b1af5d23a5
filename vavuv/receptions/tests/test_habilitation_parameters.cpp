// The habilitation parameters as the last reception left them, and their print read back by
// pdftotext: a permanent authorisation, a means on both sides, the treasury deposit account by its
// IBAN in groups of four, every service authorised.
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include "platform/report/report.h"
#include "support_gui.h"
#include "support_jeux.h"
#include "vavuv/receptions/authorisation_reception.h"
#include "vavuv/receptions/habilitation_parameters.h"

using namespace regies_test;
using namespace qor::vavuv::receptions;

namespace {

// SetUp receives a complete authorisation set, so each test starts from what a real reception has
// stored and not from rows inserted by hand.
class Parametres : public RegiesBase {
  protected:
    void SetUp() override {
        RegiesBase::SetUp();
        // Points temporary files at a folder that is removed with the fixture.
        qputenv("TMPDIR", QFile::encodeName(temp.path()));
        Sql("INSERT IGNORE INTO CONSTANTES (CONSTANTES_ID, ANNEE_EXERCICE, SEPA) VALUES (1, 2018, 'O')");
        Jeu j;
        // The INSERT IGNORE above leaves an existing row alone, so SEPA is read back instead of
        // being taken as 'O', and the set carries the base's own value.
        j.sepa = Texte("SELECT SEPA FROM CONSTANTES").left(1);
        j.nbccp = QStringLiteral("12");
        // CHQ has an account on each side, 5112 and 5117, and so serves receipts and advances.
        // DEPT is marked R for receipts only, NUM is marked D for advances only. The three cover
        // each wording the tests expect.
        j.moyens = {{QStringLiteral("CHQ"), QStringLiteral("Chèques"), QStringLiteral("5112"), {}, QStringLiteral("5117"), {}, {}},
                    {QStringLiteral("DEPT"), QStringLiteral("Dépôt Trésor"), QStringLiteral("5151"), QStringLiteral("R"), {},
                     QStringLiteral("10071 69000 00002000002 90"), QStringLiteral("FR7610071690000000200000290")},
                    {QStringLiteral("NUM"), QStringLiteral("Numéraire"), QStringLiteral("531"), QStringLiteral("D"), {}, {}, {}}};
        Zipper(j, dossier.path(), NomZip(7));
        Poste p;
        TdmAssistReceptHR dm(*p.dm, Contexte(), Regie(), QString());
        // A fatal failure in SetUp keeps the test body from running, so no test reads parameters
        // that were never received.
        ASSERT_TRUE(dm.ControlerPage0(dossier.path(), {}));
        dm.Executer();
    }
    // Completes the base's cash office with the type and the two accounts that the reception
    // stored. It must therefore be called after SetUp has received the set.
    TVavuv regie() {
        Poste p;
        TVavuv r = Regie();
        const TypeHabilitation t = TdmRegies(*p.dm, Contexte()).selectTypeHabilVavuv(kRegie);
        r.typeHabilitation = t.type;
        r.compteRecette = t.compteRecette;
        r.compteAvance = t.compteAvance;
        return r;
    }
    QTemporaryDir temp, dossier;
};


// The form feed that pdftotext puts after each page is kept, and the print test splits on it. The
// exit code is not checked here: a failed run gives a text without the expected headings.
QString pdftotext(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace

TEST_F(Parametres, TheDialogsLinesJoinBothSidesOfAMeans) {
    Poste p;
    TdmParamHabilitation dm(*p.dm, Contexte(), regie());
    const ParametresHabilitation h = dm.Lire();
    // Three means give three lines: the two sides of CHQ are joined into one.
    ASSERT_EQ(h.moyens.size(), 3u);
    EXPECT_EQ(HabiliteGrille(h.moyens[0]), QStringLiteral("En Recettes et Avances"));
    // The dialog and the print name the two sides in opposite order, so each has its own function.
    EXPECT_EQ(HabiliteEdition(h.moyens[0]), QStringLiteral("En Avances et Recettes"));
    EXPECT_EQ(HabiliteGrille(h.moyens[1]), QStringLiteral("En Recettes"));
    EXPECT_EQ(HabiliteGrille(h.moyens[2]), QStringLiteral("En Avances"));
    EXPECT_EQ(h.moyens[0].nbCheques, QStringLiteral("12"));
    EXPECT_TRUE(h.depot);
    EXPECT_EQ(h.depotMaximum, Currency::fromUnits(2000));
    // Empty when no single service is imposed; the print then says "Tous".
    EXPECT_EQ(h.serviceUnique, QString());
    ASSERT_EQ(h.naturesRecettes.size(), 2u);
    EXPECT_EQ(h.naturesRecettes[0].code, QStringLiteral("INDETER"));
}

TEST_F(Parametres, ThePrintShowsTheAuthorisationAsReceived) {
    Poste p;
    TdmParamHabilitation dm(*p.dm, Contexte(), regie());
    auto document = dm.Document(dm.Lire(), true);
    QTemporaryDir sortie;
    const QString pdf = sortie.filePath(QStringLiteral("habilitation.pdf"));
    bool complete = false;
    // Connected before printing, as the signal is sent in the course of printToPdf and would
    // otherwise be missed.
    QObject::connect(document.get(), &qor::report::Report::printingCompleted, [&] { complete = true; });
    document->printToPdf(pdf);
    EXPECT_TRUE(complete);
    EXPECT_TRUE(dm.Imprime());
    const QString texte = pdftotext(pdf);
    // The IBAN received without spaces, FR7610071690000000200000290, has 27 characters and is
    // printed as six groups of four and one of three. The literals go through fromUtf8 because
    // some of them have accents.
    for (const char* attendu : {"CONSTANTES DE LA VAVUV AU 15/06/2018", "Permanente", "VAVUV DE RECETTES AU 15/06/2018",
                                "VAVUV D'AVANCES AU 15/06/2018", "MOYENS DE REGLEMENTS AU 15/06/2018", "En Avances et Recettes",
                                "FR76 1007 1690 0000 0020 0000 290", "Tous", "REGISSEUR : M. TESTEUR", "5412 - 5411",
                                "Compte de dépôt TRESOR"})
        EXPECT_TRUE(texte.contains(QString::fromUtf8(attendu))) << attendu << "\n" << texte.toStdString();
    EXPECT_FALSE(texte.contains(QStringLiteral("Temporaire")));
    // The general page, then each section on a page of its own under its own heading, numbered from 1.
    const QStringList pages = texte.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    // Stops the test before the loop reads four pages by index. Skipping empty parts drops the one
    // after the last form feed.
    ASSERT_GE(pages.size(), 4) << texte.toStdString();
    const char* const sections[] = {"CONSTANTES DE LA VAVUV AU", "VAVUV DE RECETTES AU", "VAVUV D'AVANCES AU", "MOYENS DE REGLEMENTS AU"};
    for (int i = 0; i < 4; ++i) {
        // The -layout option pads columns with runs of spaces; reducing them to one lets a heading
        // match whatever its position.
        const QString page = pages[i].simplified();
        EXPECT_TRUE(page.contains(QString::fromUtf8(sections[i]))) << i << page.toStdString();
        // Page numbers restart with each section, so the fourth page of the document also shows 1.
        EXPECT_TRUE(page.contains(QStringLiteral("PAGE : 1"))) << i << page.toStdString();
        EXPECT_TRUE(page.contains(QStringLiteral("REGISSEUR : M. TESTEUR"))) << i;
        // The general page is left out; the authorisation date is looked for only on the three
        // sections after it.
        if (i > 0) {
            EXPECT_TRUE(page.contains(QStringLiteral("Date habilitation : "))) << i;
        }
    }
}
