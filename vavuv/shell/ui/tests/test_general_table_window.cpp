// "Tableau général" and "Documents de saisie" as the régisseur opens them: the side pages and the
// control by authorisation type, the regularisation shown as computed; the sheets offered by type.
#include <gtest/gtest.h>

#include <QApplication>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QLabel>
#include <QTemporaryDir>

#include "framework/globals.h"
#include "framework/tools.h"
#include "vavuv/expenses/tests/support_depenses.h"
#include "vavuv/shell/ui/general_table_window.h"

using namespace depenses_test;

namespace {

QApplication& app() {
    static int argc = 1;
    static char nom[] = "test";
    static char* argv[] = {nom, nullptr};
    static QApplication a(argc, argv);
    return a;
}

class Fenetres : public DepensesBase {
  protected:
    Poste poste;
    QTemporaryDir temp;
    void SetUp() override {
        app();
        setCurrentProgram(qor::vavuv::Program());
        qputenv("TMPDIR", QFile::encodeName(temp.path()));
        DepensesBase::SetUp();
        qor::SetDmMain(poste.dm.get());
        qor::AnneeExercice = 2018;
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
