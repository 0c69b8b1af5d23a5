// The collection history's windows as the régisseur drives them: the list with its total, a kind
// chosen and its values offered (the value kept when the new list offers it), the origin, the
// advanced selection's text, the detail's documents and its navigator, and the print (nothing to
// print is told, not printed).
#include <gtest/gtest.h>

#include <QApplication>

#include "framework/globals.h"
#include "framework/tools.h"
#include "framework/ui/numeric_edit.h"
#include "vavuv/receipts/tests/support_historique.h"
#include "vavuv/receipts/ui/history_windows.h"
#include "framework/ui/tests/support_application.h"

using namespace historique_test;

namespace {

// Widgets need a QApplication, so SetUp calls this before it does anything else. EnsureApplication
// puts one in place, and only then is qApp dereferenced.
QApplication& app() {
    qor::testing::EnsureApplication("test");
    return *qApp;
}

// The window under test is built without arguments, so its data module, year, working date,
// decimals and cash office come from globals. This fixture sets them on top of the Historique data
// and takes them away again after the test.
class FenetreHistorique : public Historique {
  protected:
    void SetUp() override {
        app();
        Historique::SetUp();
        // The base SetUp runs before poste.dm and regie() are used. poste keeps ownership of the
        // module; the global receives a plain pointer.
        qor::SetDmMain(poste.dm.get());
        qor::AnneeExercice = 2018;
        qor::DateTravail = QDate(2018, 6, 15);
        qor::NbDecimales = 2;
        RegieCourante() = regie();
    }
    void TearDown() override {
        // The globals are reset before the base fixture is torn down, so the data module's global
        // pointer does not outlive what it points to.
        RegieCourante() = qor::vavuv::TVavuv();
        qor::SetDmMain(nullptr);
        Historique::TearDown();
    }
    // Returns the box's texts in display order, so a comparison also catches values offered in the
    // wrong order.
    static QStringList valeurs(const QComboBox* c) {
        QStringList r;
        for (int i = 0; i < c->count(); ++i) r << c->itemText(i);
        return r;
    }
};

// A history: no access mode, read-write included, offers to add, change or delete.
TEST_F(FenetreHistorique, NoModeOffersToAddChangeOrDelete) {
    TfrmVisuHistoEncaissements w;
    // Read-write comes twice, the second time after read-only, so going back to it from another
    // mode is covered as well.
    for (qor::TFormMode mode : {qor::fmReadWrite, qor::fmReadOnly, qor::fmReadWrite}) {
        w.SetFormMode(mode);
        for (QAction* a : {w.ActionAjouter, w.ActionModifier, w.ActionSupprimer})
            EXPECT_FALSE(a->isVisible()) << a->text().toStdString() << " " << mode;
    }
}

TEST_F(FenetreHistorique, KindsOriginsAndTheAdvancedSelectionFilterTheList) {
    TfrmVisuHistoEncaissements w;
    w.SetFormMode(qor::fmReadOnly);
    w.RefreshData();
    EXPECT_EQ(w.NombreLignes(), 4);
    // The row count is checked at once, but the total only after the pending events have run: the
    // test does not require it to be current when RefreshData returns.
    QApplication::processEvents();
    // The four lines are 10, 20.50, 5 and 7, which make 42.50.
    EXPECT_EQ(w.nbcTotal->Value(), M("42.50"));
    EXPECT_TRUE(w.ActionImprimer->isEnabled());
    EXPECT_FALSE(w.ActionAjouter->isVisible());

    w.cbSelection->setCurrentIndex(shrJournee);
    EXPECT_FALSE(w.cbSearch->isHidden());
    // The latest day comes first and is chosen at once: day 2 has one line. Index 1 is then day 1,
    // with the three others.
    EXPECT_EQ(valeurs(w.cbSearch), (QStringList{QStringLiteral("2"), QStringLiteral("1")}));
    EXPECT_EQ(w.NombreLignes(), 1);
    w.cbSearch->setCurrentIndex(1);
    EXPECT_EQ(w.NombreLignes(), 3);
    // Day 1 stays chosen in the periods' list only if offered there: period "1" is.
    w.cbSelection->setCurrentIndex(shrPeriode);
    EXPECT_EQ(w.cbSearch->currentText(), QStringLiteral("1"));
    EXPECT_EQ(w.NombreLignes(), 3);
    // The origin is applied on top of the chosen period: of period 1's three lines one is left,
    // then none with the next origin.
    w.cbOrigine->setCurrentIndex(ohrEleve);
    EXPECT_EQ(w.NombreLignes(), 1);
    w.cbOrigine->setCurrentIndex(ohrReversement);
    EXPECT_EQ(w.NombreLignes(), 0);
    EXPECT_FALSE(w.ActionImprimer->isEnabled());
    EXPECT_FALSE(w.ActionVisualiser->isEnabled());
    // Printed anyway, nothing to print is said, nothing previewed.
    bool apercu = false;
    // This handler takes the place of the preview. The flag proves that Imprimer stops before
    // reaching it when the list is empty.
    w.apercu = [&](qor::report::Report&) { apercu = true; };
    // The answer is queued before the call because the message is shown, and answered, inside
    // Imprimer.
    boite.QueueAnswer(qor::mrOk);
    w.Imprimer();
    EXPECT_FALSE(apercu);
    EXPECT_EQ(boite.Last().text, TdmHistoEncaissements::kRienAImprimer);

    // The origin goes back to everything first; otherwise the previous one would still empty the
    // list under the advanced selection.
    w.cbOrigine->setCurrentIndex(ohrTout);
    // Takes the place of the selection dialog and must be set before shrAvancee is chosen, since
    // that change already applies the conditions.
    w.selectionAvancee = [&](qor::ConditionList& c) {
        // Between 6 and 15 keeps 10 and 7 and drops 5 and 20.50: two rows, and the printed total
        // of 17 checked below.
        c = {condition(w.Module(), QStringLiteral("Montant"), qor::opComprisEntre, QStringLiteral("6"), QStringLiteral("15"))};
        return true;
    };
    w.cbSelection->setCurrentIndex(shrAvancee);
    EXPECT_TRUE(w.cbSearch->isHidden());
    EXPECT_FALSE(w.mSelAvancee->isHidden());
    EXPECT_TRUE(w.mSelAvancee->toPlainText().startsWith(QStringLiteral("Montant"))) << w.mSelAvancee->toPlainText().toStdString();
    EXPECT_EQ(w.NombreLignes(), 2);
    QString texte;
    w.apercu = [&](qor::report::Report& r) { texte = depenses_test::TexteDuPdf(r); };
    w.Imprimer();
    EXPECT_TRUE(texte.contains(QString::fromUtf8("Sélection avancée :"))) << texte.toStdString();
    // simplified() folds the runs of spaces in the PDF's text, so the label and its amount can be
    // matched with a single space between them.
    EXPECT_TRUE(texte.simplified().contains(QStringLiteral("Total ") + qor::MontantToStr(M("17"))));
}

// A list the base cannot read is told to the user, not left empty without a word.
TEST_F(FenetreHistorique, AListTheBaseCannotReadIsToldToTheUser) {
    auto admin = qor::testing::TestDatabase::Instance().ConnectAdminOnBase();
    // RENAME TABLE waits for a metadata lock, by default for a very long time. With ten seconds, a
    // table held by another connection makes the test fail instead of hang.
    admin->Execute("SET SESSION lock_wait_timeout = 10");
    admin->Execute("RENAME TABLE LIGNES_RECETTES_REGIES TO LIGNES_RECETTES_REGIES_CACHEE");
    // The count is taken beforehand so that Last() below is known to be a message of this window
    // and not an earlier one.
    const std::size_t avant = boite.Messages().size();
    {
        // Building the window is enough to make it read the list, which fails while the table
        // bears another name.
        TfrmVisuHistoEncaissements w;
        // The table gets its name back before the assertions, so one that fails cannot leave the
        // following tests without it.
        admin->Execute("RENAME TABLE LIGNES_RECETTES_REGIES_CACHEE TO LIGNES_RECETTES_REGIES");
    }
    ASSERT_GT(boite.Messages().size(), avant);
    EXPECT_EQ(boite.Last().kind, qor::mtWarning);
    EXPECT_FALSE(boite.Last().text.isEmpty());
}

TEST_F(FenetreHistorique, TheDetailShowsTheLinesDocumentsAndMovesInTheList) {
    TfrmVisuHistoEncaissements w;
    w.SetFormMode(qor::fmReadOnly);
    w.RefreshData();
    w.SetLigneCourante(0);
    QStringList vus;
    // Runs in place of the dialog's own loop and moves through the list with the navigator. The
    // texts are gathered in vus and compared once Visualiser has returned.
    w.executerDetail = [&](TfrmDetailHistoEncaissements& d) {
        // Joins nine fields into one string. A dash stands for a disabled receivable or an empty
        // journal, so neither can be confused with a blank field.
        const auto ligne = [&] {
            return QStringList{d.edNumero->text(), d.edNature->text(), d.edCreance->isEnabled() ? d.edCreance->text() : QStringLiteral("-"),
                               d.cbRecetteExterne->isChecked() ? QStringLiteral("ext") : QString(), d.edMontant->text(),
                               d.edJournee->text(), d.edPeriode->text(), d.edDatePeriode->text(),
                               d.edJournal->text().isEmpty() ? QStringLiteral("-") : d.edJournal->text()}
                .join(QLatin1Char('|'));
        };
        vus << ligne();
        // The field shows the identifier, then " - " and more text; section() keeps what precedes
        // the first separator. The stored identifier is trimmed because it may be padded.
        EXPECT_EQ(d.edEtablissement->text().section(QStringLiteral(" - "), 0, 0), regie().ETABLISSEMENT_ID.trimmed());
        d.Suivant();
        vus << ligne();
        d.Dernier();
        vus << ligne();
        d.Suivant();  // past the end the last line stays
        vus << ligne();
        d.Premier();
        vus << ligne();
        return 0;
    };
    w.Visualiser();
    const QString m10 = qor::MontantToStr(M("10")), m20 = qor::MontantToStr(M("20.50")), m7 = qor::MontantToStr(M("7"));
    // The third and fourth entries are equal because Suivant on the last line does not move. That
    // line belongs to day 2 and has no period, date or journal yet, hence its blanks and dashes.
    EXPECT_EQ(vus, (QStringList{
                       QStringLiteral("1|REPAS - Repas|2018100000001||") + m10 + QStringLiteral("|1|1|10/06/2018|1"),
                       QStringLiteral("1|CANT - Cantine|2018400000002|ext|") + m20 + QStringLiteral("|1|1|10/06/2018|1"),
                       QStringLiteral("3|REPAS - Repas|-||") + m7 + QStringLiteral("|2|||-"),
                       QStringLiteral("3|REPAS - Repas|-||") + m7 + QStringLiteral("|2|||-"),
                       QStringLiteral("1|REPAS - Repas|2018100000001||") + m10 + QStringLiteral("|1|1|10/06/2018|1"),
                   }));
}

}  // namespace
