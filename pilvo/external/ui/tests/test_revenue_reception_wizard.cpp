// "Réception des recettes externes" as a user drives it: blocked on its first page while invoices
// wait; a zip of another exercise refused on the file page; a good zip shown line by line and
// received on "Terminer".
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include "framework/establishments.h"
#include "framework/globals.h"
#include "framework/message_dialog.h"
#include "framework/tools.h"
#include "framework/ui/main_form.h"
#include "pilvo/external/revenues/tests/support_external.h"
#include "pilvo/external/ui/pay_reception_wizard.h"
#include "pilvo/external/ui/revenue_reception_wizard.h"
#include "platform/db/statement.h"
#include "platform/dbf/dbf_table.h"
#include "platform/zip/zip_archive.h"
#include "framework/ui/tests/support_application.h"

using namespace qor;
using namespace qor::pilvo::external;
using namespace external_test;

namespace {

// Needed before any wizard is built, since Qt widgets require a live application object.
void app() { qor::testing::EnsureApplication("test_revenue_reception_wizard"); }

// A zip of two invoices (and a credit note on an invoice never received), written by our dBase
// writer and zipper.
QString Zip(const QString& dossier, int exercice, bool avoirOrphelin = false) {
    // The cells below are filled by column position, so the order here matters: 0 establishment, 1
    // invoice, 2 credit note, 4 service, 5 domain, 7 class 7 account, 9 amount, 10 debtor. Moving
    // a column means renumbering the calls.
    dbf::DbfTable f({{QStringLiteral("ETSNUM"), 'C', 8, 0},
                     {QStringLiteral("FACTN"), 'C', 13, 0},
                     {QStringLiteral("AVOIR"), 'N', 3, 0},
                     {QStringLiteral("FDATE"), 'D', 8, 0},
                     {QStringLiteral("SERVICE"), 'C', 10, 0},
                     {QStringLiteral("DOMAINE"), 'C', 10, 0},
                     {QStringLiteral("ACTIVITE"), 'C', 10, 0},
                     {QStringLiteral("COMPTE7"), 'C', 10, 0},
                     {QStringLiteral("COMPTE4"), 'C', 10, 0},
                     {QStringLiteral("FMONT"), 'N', 15, 2},
                     {QStringLiteral("FDEB"), 'C', 60, 0},
                     {QStringLiteral("FADR"), 'C', 60, 0},
                     {QStringLiteral("FCDP"), 'C', 5, 0},
                     {QStringLiteral("FVIL"), 'C', 40, 0}},
                    dbf::DbfLevel::DBase4);
    // Two plain invoices of 250 each. The credit note number, date, activity, second account and
    // address stay unset, so the reception must cope with these being blank.
    for (const char* n : {"W1", "W2"}) {
        const int r = f.AppendRecord();
        f.SetString(r, 0, QString::fromLatin1(kEtab));
        f.SetString(r, 1, QString::fromLatin1(n));
        f.SetString(r, 4, QStringLiteral("FC"));
        f.SetString(r, 5, QStringLiteral("STAGE"));
        f.SetString(r, 7, QStringLiteral("98661"));
        f.SetCurrency(r, 9, Currency::parseDecimal(QStringLiteral("250")).value());
        f.SetString(r, 10, QStringLiteral("STAGIAIRE"));
    }
    // Credit note 1 refers to invoice W9, which is neither in this table nor in the database, so
    // it has no original to attach to. Its amount is written as a positive 40 and comes out as -40
    // in the printed list.
    if (avoirOrphelin) {
        const int r = f.AppendRecord();
        f.SetString(r, 0, QString::fromLatin1(kEtab));
        f.SetString(r, 1, QStringLiteral("W9"));
        f.SetInteger(r, 2, 1);
        f.SetString(r, 4, QStringLiteral("FC"));
        f.SetString(r, 5, QStringLiteral("STAGE"));
        f.SetString(r, 7, QStringLiteral("98661"));
        f.SetCurrency(r, 9, Currency::parseDecimal(QStringLiteral("40")).value());
        f.SetString(r, 10, QStringLiteral("PARTENAIRE"));
    }
    f.Save(QDir(dossier).filePath(QStringLiteral("FACTURES.DBF")));
    // The companion table says which establishment and exercise the transfer belongs to. The
    // exercise is the value the tests vary to have a zip refused or accepted.
    dbf::DbfTable e({{QStringLiteral("XETSNUM"), 'C', 8, 0},
                     {QStringLiteral("XEANEX"), 'N', 4, 0},
                     {QStringLiteral("XENDK"), 'N', 5, 0}},
                    dbf::DbfLevel::DBase4);
    const int r = e.AppendRecord();
    e.SetString(r, 0, QString::fromLatin1(kEtab));
    e.SetInteger(r, 1, exercice);
    e.SetInteger(r, 2, 1);
    e.Save(QDir(dossier).filePath(QStringLiteral("FACTURESC.DBF")));
    // The name ends in 2017, 2018 or 2018a, so the archives of one folder do not replace each
    // other. The two DBF files beside them are overwritten at each call, which does no harm
    // because they are zipped before the function returns.
    const QString zip =
        QDir(dossier).filePath(QStringLiteral("tessaly%1%2.zip").arg(exercice).arg(avoirOrphelin ? "a" : ""));
    zip::ZipFiles(zip, dossier, {QStringLiteral("FACTURES.DBF"), QStringLiteral("FACTURESC.DBF")});
    return zip;
}

// Holds what the wizard reads through globals. Each test builds its wizard as a local, so it is
// destroyed before TearDown clears them.
class AssistantRecettesExternes : public ::testing::Test {
  protected:
    void SetUp() override {
        app();
        PreparerBase();
        etablissement.ETABLISSEMENT_ID = QString::fromLatin1(kEtab);
        etablissement.AGENCE_ID = QString::fromLatin1(kEtab);
        etablissement.TYPE_STRUCTURE = 3;
        EtablissementCourant = &etablissement;
        SetDmMain(poste.dm.get());
        // The exercise a received zip is checked against: one made for 2017 is refused, one for
        // 2018 goes through.
        AnneeExercice = 2018;
        DateTravail = QDate(2018, 3, 15);
        NbDecimales = 2;
        // Received files are unpacked below this temporary root, apart from the source folder
        // where the zips are made.
        RepTransfert = racine.path();
    }
    void TearDown() override {
        EtablissementCourant = nullptr;
        SetDmMain(nullptr);
    }
    Poste poste;
    TEtablissement etablissement;
    QTemporaryDir racine, source;
    qor::ScriptedMessageDialog box;
    qor::ScopedMessageDialog scope{box};
};

}  // namespace

TEST_F(AssistantRecettesExternes, TheActionHasItsOpener) {
    RegisterExternalWindows();
    EXPECT_TRUE(TMainForm::HasOpener(QStringLiteral("ActionRecExtReception")));
}

TEST_F(AssistantRecettesExternes, BlockedWhileInvoicesWait) {
    // A single invoice in state A is enough to block. It is inserted before the wizard is built,
    // since the test expects the wizard blocked as soon as it is constructed.
    Sql(QStringLiteral(
        "INSERT INTO FACTURES_EXT (FACTURE_EXT_ID, ETABLISSEMENT_ID, NUMERO, MONTANT, ETAT) VALUES (986799, "
        "'0750086R', 'X', 1, 'A')"));
    TfrmAssistRecepRecExt w;
    EXPECT_TRUE(w.Bloque());
    EXPECT_EQ(box.Last().text.toStdString(),
              "Vous devez valider et éditer toutes les factures en attente avant de réceptionner un nouveau "
              "transfert.");
    EXPECT_FALSE(w.btNext->isEnabled());
    // The handler is called although its button is disabled, and the page must still not change.
    w.btNextClick();
    EXPECT_EQ(w.pcReception->currentIndex(), 0);
}

TEST_F(AssistantRecettesExternes, RefusesThenReceives) {
    TfrmAssistRecepRecExt w;
    ASSERT_FALSE(w.Bloque());
    w.btNextClick();
    ASSERT_EQ(w.pcReception->currentIndex(), 1);
    // "Suivant" waits for a file to be named.
    EXPECT_FALSE(w.btNext->isEnabled());
    // Blanks alone do not count as a file name.
    w.edFichier->setText(QStringLiteral("  "));
    EXPECT_FALSE(w.btNext->isEnabled());
    w.edFichier->setText(Zip(source.path(), 2017));
    EXPECT_TRUE(w.btNext->isEnabled());
    w.btNextClick();
    // A refused zip leaves the user on the file page, where another can be named without
    // restarting the wizard.
    EXPECT_EQ(w.pcReception->currentIndex(), 1);
    EXPECT_EQ(box.Last().text.toStdString(), "Ce transfert ne concerne pas l'exercice.");
    w.edFichier->setText(Zip(source.path(), 2018));
    w.btNextClick();
    ASSERT_EQ(w.pcReception->currentIndex(), 2);
    ASSERT_EQ(w.grille->rowCount(), 2);
    // Service, domain and account are joined; the blank activity leaves no empty part between the
    // separators.
    EXPECT_EQ(w.grille->item(0, 2)->text().toStdString(), "FC - STAGE - 98661");
    EXPECT_EQ(w.grille->item(0, 5)->text().toStdString(), "");
    // The wizard is never shown, so isVisible() would be false for every label. isVisibleTo tells
    // whether the label would appear if the window were shown, which also requires its page to be
    // the current one.
    EXPECT_FALSE(w.lbRejetes->isVisibleTo(&w));
    w.btNextClick();
    ASSERT_EQ(w.pcReception->currentIndex(), 3);
    EXPECT_FALSE(w.lbAttention->isVisibleTo(&w));
    // Only this step records the invoices; the pages before it prepare and display them.
    w.btEndClick();
    EXPECT_EQ(w.pcReception->currentIndex(), 4);
    EXPECT_TRUE(w.lbReussie->isVisibleTo(&w));
    // Both invoices arrive in state A, the same state that blocks the next reception in the test
    // above.
    EXPECT_EQ(Texte(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(NUMERO, ETAT) ORDER BY NUMERO) FROM "
                                   "FACTURES_EXT WHERE ETABLISSEMENT_ID = "
                                   "'0750086R'"))
                  .toStdString(),
              "W1A,W2A");
    // The unpacked table stays under the transfer root, in a folder named after the establishment.
    EXPECT_TRUE(QFileInfo::exists(
        QDir(racine.path()).filePath(QStringLiteral("TRANSF/0750086R/RECEXT/FACTURES.DBF"))));
}

TEST_F(AssistantRecettesExternes, AReceptionThatFailsShowsWhyAndEndsOnTheFailure) {
    // Both wizards are given this same zip, so the second reception meets exactly what the first
    // one recorded.
    const QString fichier = Zip(source.path(), 2018);
    TfrmAssistRecepRecExt w;
    w.btNextClick();
    w.edFichier->setText(fichier);
    w.btNextClick();
    w.btNextClick();
    // This wizard has already passed every check when the other one starts; the conflict can only
    // be noticed at the final step.
    ASSERT_EQ(w.pcReception->currentIndex(), 3);
    {  // another workstation receives the same transfer meanwhile
        TfrmAssistRecepRecExt autre;
        autre.btNextClick();
        autre.edFichier->setText(fichier);
        autre.btNextClick();
        autre.btNextClick();
        autre.btEndClick();
        // The other reception must have succeeded, or the failure below would prove nothing.
        ASSERT_TRUE(autre.lbReussie->isVisibleTo(&autre));
    }
    w.btEndClick();
    EXPECT_EQ(box.Last().text.toStdString(), "Un autre utilisateur est en train d'effectuer la même réception");
    // Success and failure share the last page, and only the visible label tells them apart.
    EXPECT_EQ(w.pcReception->currentIndex(), 4);
    EXPECT_TRUE(w.lbEchec->isVisibleTo(&w));
    EXPECT_FALSE(w.lbReussie->isVisibleTo(&w));
    // Two invoices and not four: the failed reception added nothing to those of the first.
    EXPECT_EQ(Texte(QStringLiteral("SELECT COUNT(*) FROM FACTURES_EXT WHERE ETABLISSEMENT_ID = '0750086R'")).toStdString(),
              "2");
}

TEST_F(AssistantRecettesExternes, RejectedCreditNotesPassOnceTheirListIsPrinted) {
    TfrmAssistRecepRecExt w;
    ASSERT_FALSE(w.Bloque());
    w.btNextClick();
    w.edFichier->setText(Zip(source.path(), 2018, true));
    w.btNextClick();
    ASSERT_EQ(w.pcReception->currentIndex(), 2);
    // The rejected credit note is listed along with the two invoices, so the user sees it before
    // going on.
    ASSERT_EQ(w.grille->rowCount(), 3);
    EXPECT_TRUE(w.lbRejetes->isVisibleTo(&w));
    EXPECT_TRUE(w.actImprimer->isEnabled());
    w.btNextClick();
    // A rejected line keeps this page shut until the list has been printed, even though the rest
    // could be received.
    EXPECT_EQ(w.pcReception->currentIndex(), 2);
    EXPECT_EQ(box.Last().text.toStdString(), "Vous devez éditer la liste des recettes externes.");

    // A preview closed without printing leaves the page shut.
    w.imprimer = [](report::Report&) { return false; };
    w.ImprimerClick();
    w.btNextClick();
    EXPECT_EQ(w.pcReception->currentIndex(), 2);

    // Printed into a PDF whole: the list names the rejected credit note, and the page opens.
    const QString pdf = QDir(source.path()).filePath(QStringLiteral("liste.pdf"));
    QString titre;
    // Prints for real but still returns false, so Imprime() can only become true through the
    // completed print.
    w.imprimer = [&](report::Report& etat) {
        titre = etat.title();
        etat.printToPdf(pdf);
        return false;  // the completed print alone sets the flag
    };
    w.ImprimerClick();
    EXPECT_EQ(titre.toStdString(), "Liste des recettes externes réceptionnées");
    EXPECT_TRUE(w.Imprime());
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // pdftotext must be on the machine: if it cannot start, waitForFinished returns false and the
    // test stops here. The final "-" argument sends the text to standard output.
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString texte = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(texte.contains(QStringLiteral("Pièce d'origine manquante"))) << texte.toStdString();
    EXPECT_TRUE(texte.contains(MontantToStr(Currency::parseDecimal(QStringLiteral("-40")).value()))) << texte.toStdString();
    w.btNextClick();
    ASSERT_EQ(w.pcReception->currentIndex(), 3);
    w.btEndClick();
    EXPECT_TRUE(w.lbReussie->isVisibleTo(&w));
    // The rejected credit note does not hold back the invoices that came with it.
    EXPECT_EQ(Texte(QStringLiteral("SELECT GROUP_CONCAT(NUMERO ORDER BY NUMERO) FROM FACTURES_EXT WHERE "
                                   "ETABLISSEMENT_ID = '0750086R'"))
                  .toStdString(),
              "W1,W2");
    // This count has no establishment filter, so it relies on the prepared base holding no credit
    // note at all.
    EXPECT_EQ(Texte(QStringLiteral("SELECT COUNT(*) FROM AVOIRS_EXT")).toStdString(), "0");
}

TEST_F(AssistantRecettesExternes, APrintOfAnotherSetDoesNotStandForThisOne) {
    TfrmAssistRecepRecExt w;
    w.btNextClick();
    w.edFichier->setText(Zip(source.path(), 2018, true));
    w.btNextClick();
    ASSERT_EQ(w.pcReception->currentIndex(), 2);
    // Here the preview itself reports a print by returning true, which is enough to open the page.
    w.imprimer = [](report::Report&) { return true; };
    w.ImprimerClick();
    w.btPreviousClick();
    ASSERT_EQ(w.pcReception->currentIndex(), 1);
    // The same set again keeps its print; another one asks for its own.
    w.btNextClick();
    ASSERT_EQ(w.pcReception->currentIndex(), 2);
    w.btNextClick();
    ASSERT_EQ(w.pcReception->currentIndex(), 3);
    // Two steps back, from page 3 through the list to the file page.
    w.btPreviousClick();
    w.btPreviousClick();
    ASSERT_EQ(w.pcReception->currentIndex(), 1);
    // The second zip has the same name and the same rows, but lies in another folder. It must
    // still count as a different set, so the earlier print no longer opens the page.
    QDir(source.path()).mkdir(QStringLiteral("autre"));
    w.edFichier->setText(Zip(QDir(source.path()).filePath(QStringLiteral("autre")), 2018, true));
    w.btNextClick();
    ASSERT_EQ(w.pcReception->currentIndex(), 2);
    w.btNextClick();
    EXPECT_EQ(w.pcReception->currentIndex(), 2);
    EXPECT_EQ(box.Last().text.toStdString(), "Vous devez éditer la liste des recettes externes.");
}
