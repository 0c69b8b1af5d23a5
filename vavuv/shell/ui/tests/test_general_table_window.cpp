// "Tableau général", "Documents de saisie" and "Situation de la caisse" as the régisseur opens them:
// the side pages and the control by authorisation type, the regularisation shown as computed; the
// sheets offered by type; the till count stored only equal to the cent, and not in read-only access.
#include <gtest/gtest.h>

#include <QMenu>
#include <QApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QLabel>
#include <QTemporaryDir>

#include "framework/globals.h"
#include "framework/message_dialog.h"
#include "framework/tools.h"
#include "vavuv/expenses/tests/support_depenses.h"
#include "vavuv/shell/ui/availabilities_window.h"
#include "vavuv/shell/ui/cash_count_window.h"
#include "vavuv/shell/ui/general_table_window.h"

using namespace depenses_test;

namespace {

// The application lives from the first test to the end of the run, ended before the statics Qt's own
// exit routines read.
class Application : public ::testing::Environment {
  public:
    void SetUp() override { app_ = std::make_unique<QApplication>(argc_, argv_); }
    void TearDown() override { app_.reset(); }

  private:
    int argc_ = 1;
    char nom_[5] = "test";
    char* argv_[2] = {nom_, nullptr};
    std::unique_ptr<QApplication> app_;
};
const auto* const application = ::testing::AddGlobalTestEnvironment(new Application);

class Fenetres : public DepensesBase {
  protected:
    Poste poste;
    QTemporaryDir temp;
    void SetUp() override {
        setCurrentProgram(qor::vavuv::Program());
        qputenv("TMPDIR", QFile::encodeName(temp.path()));
        DepensesBase::SetUp();
        qor::SetDmMain(poste.dm.get());
        qor::AnneeExercice = 2018;
        qor::NbDecimales = 2;
        qor::DateTravail = QDate(2018, 6, 15);
    }
};

}  // namespace

TEST_F(Fenetres, TheGeneralTableShowsTheAdvancesPageAndTheRegularisation) {
    RecevoirAvance(*poste.dm, 100);  // 100 in the till, 100 of advance received: balanced
    RegieCourante() = RegieTypee();
    {
        qor::vavuv::TfrmTableauGeneral w;
        EXPECT_EQ(w.pcTableau->count(), 2);
        EXPECT_EQ(w.pcTableau->tabText(1), QStringLiteral("Régie d'Avances"));
        EXPECT_EQ(w.tsRecettes, nullptr);
        EXPECT_TRUE(w.rbOK->isChecked());
        EXPECT_EQ(w.lbCaisse->text(), qor::MontantToStr(Currency::fromUnits(100)));
    }
    // 20 more in the till than received: "OK avec régularisation" of 20,00.
    {
        qor::vavuv::posting::TdmRegiesMod m(*poste.dm, Contexte(), Regie());
        qor::TransactionGuard t(*poste.dm);
        m.MouvementerCompte(Compte(531), qor::vavuv::posting::kMoyenRecette, Currency::fromUnits(20), m.CreerOperation(10, 100, 0));
        t.Commit();
    }
    qor::vavuv::TfrmTableauGeneral w;
    EXPECT_TRUE(w.rbRegularisation->isChecked());
    EXPECT_EQ(w.lbRegularisation->text(), qor::MontantToStr(Currency::fromUnits(20)));
    qor::testing::ExpectBooksBalanced(Base());
}

TEST_F(Fenetres, AnAdvancesOnlyOfficeIsOfferedOnlyTheExpensesSheet) {
    RegieCourante() = RegieTypee();
    ASSERT_EQ(RegieCourante().typeHabilitation, 1);
    qor::vavuv::TfrmDocumentsdeSaisie w;
    EXPECT_FALSE(w.rbRecettes->isEnabled());
    EXPECT_TRUE(w.rbDepenses->isEnabled());
    EXPECT_TRUE(w.rbDepenses->isChecked());
    EXPECT_EQ(w.seExemplaires->value(), 1);
    EXPECT_EQ(w.seExemplaires->maximum(), 999);
}

TEST_F(Fenetres, TheTillCountIsStoredOnlyEqualToTheCentAndReadOnlyCountsNothing) {
    RecevoirAvance(*poste.dm, 50);
    RegieCourante() = RegieTypee();
    qor::ScriptedMessageDialog box;
    qor::ScopedMessageDialog scope{box};
    qor::vavuv::TfrmVisuSituationCaisse w(qor::fmReadWrite);
    ASSERT_EQ(w.quantites.size(), 15u);
    EXPECT_FALSE(w.btEditer->isEnabled());  // nothing counted yet
    w.quantites[3]->setValue(1);             // one 50 note...
    w.quantites[14]->setValue(1);            // ...and one cent: 0,01 off
    EXPECT_EQ(w.lbTotalSaisi->text(), qor::MontantToStr(*Currency::parse(QStringLiteral("50.01"))));
    box.QueueAnswer(qor::mrOk);
    EXPECT_FALSE(w.Valider());
    EXPECT_EQ(box.Last().text, poste.dm->GetMessageTexte(483));
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM REGIES_CAISSES WHERE VAVUV_ID = %1").arg(kRegie)), 0);
    w.quantites[14]->setValue(0);
    EXPECT_TRUE(w.Valider());
    EXPECT_TRUE(w.btEditer->isEnabled());
    // A change of quantity needs the count stored again before it prints.
    w.quantites[14]->setValue(1);
    EXPECT_FALSE(w.btEditer->isEnabled());
    // Read only: nothing to count or store.
    qor::vavuv::TfrmVisuSituationCaisse lecture(qor::fmReadOnly);
    EXPECT_FALSE(lecture.quantites[0]->isEnabled());
    EXPECT_FALSE(lecture.btEnregistrer->isEnabled());
    EXPECT_FALSE(lecture.btEditer->isEnabled());
}

TEST_F(Fenetres, TheAvailabilitiesListShowsTheMovedAccountsAndOffersOnlyPrintAndRefresh) {
    RecevoirAvance(*poste.dm, 100);
    RegieCourante() = RegieTypee();
    qor::vavuv::TfrmVisuSituationDispo w;
    w.SetFormMode(qor::fmReadWrite);
    // The window's own menu stands in the main window's menu bar, titled as the window's.
    ASSERT_FALSE(w.OwnMenus().isEmpty());
    EXPECT_EQ(w.OwnMenus()[0]->title(), QString::fromUtf8("Situation des disponibilités"));
    EXPECT_TRUE(w.OwnMenus()[0]->isEnabled());
    ASSERT_EQ(w.dsGrilleVisu->rowCount(), 2);  // 531 and 543
    QStringList comptes;
    for (int c = 0; c < w.dsGrilleVisu->columnCount(); ++c)
        if (w.dsGrilleVisu->headerData(c, Qt::Horizontal).toString() == QStringLiteral("Compte"))
            for (int r = 0; r < 2; ++r) comptes << w.dsGrilleVisu->data(w.dsGrilleVisu->index(r, c)).toString();
    EXPECT_EQ(comptes, QStringList({QStringLiteral("531 - Caisse"), QStringLiteral("543 - Avance")}));
    // Every amount with the base's two decimals, never the four the column stores.
    QStringList montants;
    for (int c = 0; c < w.dsGrilleVisu->columnCount(); ++c) {
        const QString titre = w.dsGrilleVisu->headerData(c, Qt::Horizontal).toString();
        if (titre.startsWith(QStringLiteral("Total")) || titre.startsWith(QStringLiteral("Solde")))
            for (int r = 0; r < 2; ++r) montants << w.dsGrilleVisu->data(w.dsGrilleVisu->index(r, c)).toString();
    }
    ASSERT_EQ(montants.size(), 8);
    EXPECT_TRUE(montants.contains(qor::MontantToStr(Currency::fromUnits(100)))) << qPrintable(montants.join(QLatin1Char('|')));
    EXPECT_FALSE(montants.join(QString()).contains(QStringLiteral("0000")));
    EXPECT_TRUE(w.ActionImprimer->isEnabled());
    EXPECT_FALSE(w.ActionAjouter->isVisible());
    EXPECT_FALSE(w.ActionSupprimer->isVisible());
    // Every account back to nothing meanwhile: the refresh says so and prints nothing.
    Sql(QStringLiteral("UPDATE REGIES_COMPTES SET DEBIT = 0, CREDIT = 0 WHERE VAVUV_ID = %1").arg(kRegie));
    qor::ScriptedMessageDialog box;
    qor::ScopedMessageDialog scope{box};
    box.QueueAnswer(qor::mrOk);
    w.RefreshData();
    EXPECT_EQ(box.Last().text, poste.dm->GetMessageTexte(585));
    EXPECT_FALSE(w.ActionImprimer->isEnabled());
}

TEST_F(Fenetres, OkStoresTheTillCountAndClosesAMismatchKeepsTheDialogOpen) {
    RecevoirAvance(*poste.dm, 50);
    RegieCourante() = RegieTypee();
    qor::ScriptedMessageDialog box;
    qor::ScopedMessageDialog scope{box};
    qor::vavuv::TfrmVisuSituationCaisse w(qor::fmReadWrite);
    ASSERT_NE(w.btOk, nullptr);
    w.quantites[3]->setValue(1);
    w.quantites[14]->setValue(1);  // 50,01 against 50,00
    box.QueueAnswer(qor::mrOk);
    w.btOk->click();
    EXPECT_EQ(w.result(), QDialog::Rejected);  // still open: nothing was accepted
    EXPECT_EQ(box.Last().text, poste.dm->GetMessageTexte(483));
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM REGIES_CAISSES WHERE VAVUV_ID = %1").arg(kRegie)), 0);
    w.quantites[14]->setValue(0);
    w.btOk->click();
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM REGIES_CAISSES WHERE VAVUV_ID = %1").arg(kRegie)), 15);
    // Read only: no OK, the dialog is only closed.
    qor::vavuv::TfrmVisuSituationCaisse lecture(qor::fmReadOnly);
    EXPECT_FALSE(lecture.btOk->isVisibleTo(&lecture));
}

TEST(CaisseFrancsPacifique, TheDenominationsReadAsTheTillsDrawers) {
    struct Cas {
        const char* sorte;
        int valeur;
        const char* devise;
        const char* libelle;
    };
    const Cas cas[] = {
        {"B", 10000, "TOM", "10000 Francs"}, {"B", 5000, "TOM", " 5000 Francs"}, {"B", 500, "TOM", "  500 Francs"},
        {"P", 100, "TOM", "100 Francs"},     {"P", 5, "TOM", "  5 Francs"},      {"P", 1, "TOM", "  1 Franc"},
    };
    for (const Cas& c : cas) {
        qor::vavuv::expenses::Numeraire n;
        n.billetPiece = QString::fromLatin1(c.sorte);
        n.valeur = Currency::fromUnits(c.valeur);
        n.expression = QString::fromLatin1(c.devise);
        EXPECT_EQ(qor::vavuv::LibelleNumeraire(n), QString::fromLatin1(c.libelle)) << c.valeur;
    }
}

TEST_F(Fenetres, TheHelpFollowsThePageShown) {
    RegieCourante() = RegieTypee();  // advances only: "Général" then "Régie d'Avances"
    qor::vavuv::TfrmTableauGeneral w;
    EXPECT_EQ(w.HelpContext(), 811);
    w.pcTableau->setCurrentIndex(1);
    EXPECT_EQ(w.HelpContext(), 813);
}

TEST_F(Fenetres, ATillCountTheServerRefusesIsToldAndKeptAsTyped) {
    RecevoirAvance(*poste.dm, 50);
    RegieCourante() = RegieTypee();
    qor::ScriptedMessageDialog box;
    qor::ScopedMessageDialog scope{box};
    qor::vavuv::TfrmVisuSituationCaisse w(qor::fmReadWrite);
    w.quantites[3]->setValue(1);
    w.Module().avantEcriture = [] { throw std::runtime_error("server gone"); };
    box.QueueAnswer(qor::mrOk);
    EXPECT_FALSE(w.Valider());
    EXPECT_EQ(box.Last().text, poste.dm->GetMessageTexte(249));
    EXPECT_FALSE(box.Last().text.contains(QStringLiteral("server gone")));
    EXPECT_EQ(w.quantites[3]->value(), 1);
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM REGIES_CAISSES WHERE VAVUV_ID = %1").arg(kRegie)), 0);
    w.Module().avantEcriture = nullptr;
}
