// The payment history window: opening on the first establishment over the period from the first
// validation; an end before the start (message 210, both dates reset); the amount search ignoring
// letters and waiting for Enter; an empty word searching everyone; the print read back by pdftotext;
// an extraction that cannot be written says so and one that can tells its success.
#include <gtest/gtest.h>

#include <algorithm>

#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include "framework/globals.h"
#include "framework/message_dialog.h"
#include "framework/ui/numeric_edit.h"
#include "ledrin/payments/payment_orders.h"
#include "ledrin/payments/tests/support_payments.h"
#include "ledrin/payments/ui/tests/support_payments_ui.h"
#include "ledrin/payments/ui/payment_history_window.h"
#include "platform/report/document.h"

using namespace payments_test;
using namespace qor;
using namespace qor::ledrin::payments;

namespace {

// Runs the payment history window on a database refilled for each test, where payments 1 and 2
// belong to the college 0750002B and payment 3 to the agency 0750001A. The data and the session
// must be in place before the window is built, as it reads them while preparing itself. Tests then
// act on its widgets and actions and compare the grid's first column as one string, so a change of
// order fails as surely as a missing row. Replies to message boxes are queued before the step that
// raises them, and callbacks on the window stand in for the print preview and the choice of a
// file.
class FenetreHisto : public FenetrePaiements {
  protected:
    void SetUp() override {
        ViderBase();
        AjouterPaiements(true);
        // The college's payments go on an order of an edited slip.
        TdmOrdresDePaiement dm(*poste.dm, College(), {QStringLiteral("0750002B")});
        // The callback answers that the preview was printed, which makes the run commit; answering
        // false would leave the payments without an order or a slip. The fatal assertion keeps the
        // test body from running on such half-made data.
        ASSERT_EQ(dm.Editer(-1, [] { return true; }), TdmOrdresDePaiement::TResultatEdition::Imprime);
        OuvrirSession();
    }
    static std::unique_ptr<TfrmVisuHistoPaiements> ouvrir() {
        // Without a Qt parent, the returned pointer is the window's sole owner.
        auto w = std::make_unique<TfrmVisuHistoPaiements>(nullptr, kTous);
        w->SetFormMode(fmReadWrite);
        w->SetVisuOptions(voSelectionner | voTrier);
        w->Preparer();
        return w;
    }
    static QString lignes(TfrmVisuHistoPaiements& w) {
        QStringList r;
        QAbstractItemModel* m = w.DBGrid_VisuListe->model();
        // An empty grid gives an empty string, which the tests use to mean that nothing is listed.
        for (int i = 0; i < m->rowCount(); ++i) r << m->index(i, 0).data().toString();
        return r.join(QLatin1Char(' '));
    }
};

}  // namespace

TEST_F(FenetreHisto, OpensOnTheFirstEstablishmentAndResetsAWrongPeriod) {
    auto w = ouvrir();
    EXPECT_EQ(w->cbSearch->currentText().toStdString(), "0750001A - LYCEE AGENCE");
    // The row listed here was validated on 13/06, so the start of 11/06 does not come from the
    // rows on display.
    EXPECT_EQ(w->dtDebut->date(), QDate(2018, 6, 11));
    EXPECT_EQ(w->dtFin->date(), QDate(2018, 6, 15));
    EXPECT_EQ(lignes(*w).toStdString(), "3");
    EXPECT_EQ(w->nbcTotal->GetValue(), Currency::fromUnits(3));
    QAbstractItemModel* m = w->DBGrid_VisuListe->model();
    EXPECT_EQ(m->index(0, chMontant).data().toString().toStdString(), "3.00");
    EXPECT_EQ(m->index(0, chValidation).data().toString().toStdString(), "13/06/2018");
    // The validation date and its caption are not cut.
    QHeaderView* h = w->DBGrid_VisuListe->horizontalHeader();
    const int date = QFontMetrics(w->DBGrid_VisuListe->font()).horizontalAdvance(QStringLiteral("13/06/2018"));
    const int titre = QFontMetrics(h->font()).horizontalAdvance(QStringLiteral("Validation"));
    // Cells and header may use different fonts, so each text is measured in its own and the column
    // must exceed the wider one.
    EXPECT_GT(h->sectionSize(chValidation), std::max(date, titre));
    EXPECT_TRUE(w->ActionImprimer->isEnabled());
    EXPECT_TRUE(w->ActionExtraire->isEnabled());
    // The toolbar prints and extracts but offers nothing that would change the history.
    const QList<QAction*> barre = w->ToolBarActions();
    EXPECT_TRUE(barre.contains(w->ActionImprimer));
    EXPECT_EQ(w->ActionActualiser->text(), "A&ctualiser");
    EXPECT_EQ(w->ActionImprimer->text(), "Im&primer...");
    EXPECT_EQ(w->ActionExtraire->text(), "&Extraire");
    for (QAction* a : {w->ActionAjouter, w->ActionModifier, w->ActionSupprimer, w->ActionVisualiser})
        EXPECT_FALSE(barre.contains(a)) << a->text().toStdString();

    box.QueueAnswer(mrOk);
    // 12/06 still precedes the end of 15/06, so the period turns wrong only with the next call.
    // One answer is queued and exactly one message is expected.
    w->dtDebut->setDate(QDate(2018, 6, 12));
    w->dtFin->setDate(QDate(2018, 6, 1));
    w->RafraichirListe();
    ASSERT_EQ(box.Messages().size(), 1u);
    EXPECT_EQ(box.Last().text.toStdString(),
              "La date de fin doit obligatoirement être égale ou postérieure à la date de début !");
    // Both dates return to their opening values, including the start, which was valid by itself.
    EXPECT_EQ(w->dtDebut->date(), QDate(2018, 6, 11));
    EXPECT_EQ(w->dtFin->date(), QDate(2018, 6, 15));
    EXPECT_EQ(lignes(*w).toStdString(), "3");
}

TEST_F(FenetreHisto, AnAmountWaitsForEnterAndAnEmptyWordFindsEveryone) {
    auto w = ouvrir();
    w->cbSelection->setCurrentIndex(rhMontant);
    EXPECT_FALSE(w->edMontant->isHidden());
    EXPECT_TRUE(w->cbSearch->isHidden());
    // Changing the criterion drops the previous result, and with no rows there is nothing to print
    // or extract.
    EXPECT_EQ(lignes(*w).toStdString(), "");
    EXPECT_FALSE(w->ActionImprimer->isEnabled());
    EXPECT_FALSE(w->ActionExtraire->isEnabled());
    // Real key presses pass through the field's own filter: of a, 2 and z only 2 stays, and the
    // list does not move yet.
    QTest::keyClicks(w->edMontant, QStringLiteral("a2z"));
    EXPECT_EQ(w->edMontant->text().toStdString(), "2");
    EXPECT_EQ(lignes(*w).toStdString(), "");
    QTest::keyClick(w->edMontant, Qt::Key_Return);
    EXPECT_EQ(lignes(*w).toStdString(), "2");

    w->cbSelection->setCurrentIndex(rhMotBeneficiaire);
    EXPECT_FALSE(w->edTexte->isHidden());
    // Switching to the word search does not search by itself, although the field is empty; only a
    // later change of the text does, without Enter.
    EXPECT_EQ(lignes(*w).toStdString(), "");
    w->edTexte->setText(QStringLiteral("dupont"));
    // The search crosses establishments: the agency's payment 3 comes first, then the college's 1
    // and 2.
    EXPECT_EQ(lignes(*w).toStdString(), "3 1 2");
    w->edTexte->setText(QStringLiteral("x"));
    EXPECT_EQ(lignes(*w).toStdString(), "");
    w->edTexte->clear();
    EXPECT_EQ(lignes(*w).toStdString(), "3 1 2");
    EXPECT_TRUE(box.Messages().empty());
}

TEST_F(FenetreHisto, PrintsTheSelectionWithSlipsAndTotals) {
    auto w = ouvrir();
    w->cbSearch->setCurrentIndex(1);
    // Checked first because the total cannot tell the establishments apart: the college's 1 + 2
    // and the agency's single payment both make 3.
    ASSERT_EQ(lignes(*w).toStdString(), "1 2");
    QString texte;
    QStringList coupes;
    // Called at each print in place of the preview, it overwrites both captured variables, so the
    // checks below read the latest report.
    w->apercu = [&](report::Report& r) {
        texte = PdfEnTexte(r);
        coupes = r.render()->cutTexts();
    };
    w->ActionImprimer->trigger();
    EXPECT_TRUE(texte.contains(QStringLiteral("HISTORIQUE DES PAIEMENTS"))) << texte.toStdString();
    EXPECT_EQ(coupes.join(QLatin1Char('\n')).toStdString(), "") << "every title whole";
    EXPECT_TRUE(texte.contains(QStringLiteral("Etablissement : 0750002B - COLLEGE VOLTAIRE")));
    EXPECT_TRUE(texte.contains(QStringLiteral("Période du 11/06/2018 au 15/06/2018"))) << texte.toStdString();
    // The numbers are matched as digits after any run of spaces, so neither their values nor the
    // column spacing matter.
    EXPECT_TRUE(texte.contains(QRegularExpression(QStringLiteral("BORDEREAU +\\d+ ORDRE +\\d+")))) << texte.toStdString();
    EXPECT_TRUE(texte.contains(QRegularExpression(QStringLiteral("Total général +3")))) << texte.toStdString();

    w->cbSelection->setCurrentIndex(rhBeneficiaire);
    w->ActionImprimer->trigger();
    EXPECT_TRUE(texte.contains(QStringLiteral("Bénéficiaire : Tous"))) << texte.toStdString();
}

TEST_F(FenetreHisto, AnExtractionTellsItsOutcome) {
    auto w = ouvrir();
    QTemporaryDir dir;
    // The folder "absent" is never created, so the file cannot be opened for writing. The callback
    // captures the path by reference, and assigning it again redirects the next extraction.
    QString cible = dir.filePath(QStringLiteral("absent/histo.xml"));
    w->choixExtraction = [&](QString& fichier, int& format) {
        fichier = cible;
        format = 1;
    };
    box.QueueAnswer(mrOk);
    w->ActionExtraire->trigger();
    ASSERT_EQ(box.Messages().size(), 1u);
    EXPECT_EQ(box.Last().text.toStdString(), "Création du fichier impossible. Extraction non effectuée.");
    EXPECT_FALSE(QFile::exists(cible));

    cible = dir.filePath(QStringLiteral("histo.xml"));
    box.QueueAnswer(mrOk);
    w->ActionExtraire->trigger();
    // Messages accumulate over the test, so success brings the count to 2, and the cancelled
    // extraction at the end must leave it there.
    ASSERT_EQ(box.Messages().size(), 2u);
    EXPECT_EQ(box.Last().text.toStdString(), "Les paiements ont été extraits avec succès.");
    EXPECT_TRUE(QFile::exists(cible));

    // No file chosen: nothing written, nothing said.
    cible.clear();
    w->ActionExtraire->trigger();
    EXPECT_EQ(box.Messages().size(), 2u);
}
