// The grouped imputation combo boxes (typing, leaving a combo with a known or unknown code, amounts,
// options) and the budget-line grid widget over the fixture budget.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include "db/testing/printers.h"
#include "framework/exceptions.h"
#include "pilvo/budget/tests/budget_fixture.h"
#include "pilvo/budget/ui/budget_line_grid.h"
#include "pilvo/budget/ui/combo_group.h"
#include "framework/tools.h"
#include "platform/db/statement.h"
#include "framework/ui/tests/support_application.h"

using namespace qor::pilvo::budget;

using namespace qor;
using namespace qor::pilvo;

namespace {

// Makes sure an application exists before handing it out, since Qt cannot build a widget without a
// QApplication.
QApplication& app() {
    qor::testing::EnsureApplication("test");
    return *qApp;
}

// The key code is the capital letter while the event's text keeps the typed case, so capitals seen
// afterwards are the widget's own work. Events go straight to w and are handled at once, whatever
// has the focus.
void taper(QWidget* w, const QString& texte) {
    for (QChar ch : texte) {
        QKeyEvent e(QEvent::KeyPress, ch.toUpper().unicode(), Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &e);
    }
}

class Groupe : public ::testing::Test {
  protected:
    QApplication& a_ = app();  // before any widget
    // Fixture members are built in order of declaration, so the panel has to stay below a_.
    TPanelImputationRCBC g;
    // The first number given to Ref is the id SelectId takes (10 or 11); the second comes back as
    // Service.RefId.
    void remplir() {
        g.AjouterLigne(0, "AP - Activités pédagogiques", TICRecord::Ref(10, 1, "AP"));
        g.AjouterLigne(0, "SRH - Restauration", TICRecord::Ref(11, 2, "SRH"));
        g.AjouterLigne(1, "PEDA - Pédagogie", TICRecord::Res(100, "PEDA", "N"));
    }
};

TEST_F(Groupe, LettersOfTheCodePartAreCapitals) {
    TGroupComboBox* c = g.Combo(1);
    taper(c, "abc - libellé");
    EXPECT_EQ(c->currentText(), "ABC - libellé");
}

TEST_F(Groupe, LeavingAComboReportsAKnownOrANewCode) {
    remplir();
    std::vector<std::pair<TOutputState, QString>> sorties;
    g.OnComboboxChange = [&](TReferenceTypes, TReferenceType, const QString& code, TOutputState etat) {
        sorties.push_back({etat, code});
    };
    // The handler answers through its reference parameters: the id it sets here is the one
    // GetId(1) returns at the end.
    g.OnUnKnownCode = [](TReferenceType, QString& code, QString&, int& id, bool&) {
        EXPECT_EQ(code, "EXAMEN");  // cut to six characters for a domain, upper case
        id = 999;
    };
    TGroupComboBox* d = g.Combo(1);
    d->setEditText("PEDA - Pédagogie");
    QFocusEvent sortie(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(d, &sortie);
    d->setEditText("examens - Examens et concours");
    QApplication::sendEvent(d, &sortie);
    ASSERT_EQ(sorties.size(), 2u);
    EXPECT_EQ(sorties[0].first, osExist);
    // A known code is reported with an empty text; a new one comes with its cut code and its
    // label.
    EXPECT_EQ(sorties[0].second, "");
    EXPECT_EQ(sorties[1].first, osUnknown);
    EXPECT_EQ(sorties[1].second, "EXAMEN - Examens et concours");
    EXPECT_EQ(g.GetId(1), 999);
}

TEST_F(Groupe, SelectionAmountsAndOptions) {
    remplir();
    // loShowCompte brings the fourth combo: without it, at the end of the test, three are left.
    g.SetOptions({loShowAmountPerLine, loShowCompte});
    ASSERT_EQ(g.NombreCombos(), 4);
    remplir();  // the options emptied nothing but the selections; fill anew
    int appels = 0;
    g.SelectId(0, 10);  // no handler: no amount
    EXPECT_EQ(g.MontantLigne(0), Currency());
    // Installed after the selection of id 10, so appels counts just what follows: one for id 11,
    // and still one after the combo is emptied.
    g.OnComboboxSelectItem = [&](TReferenceType t, TReferenceDatas& r, Currency&) {
        ++appels;
        EXPECT_EQ(t, rtService);
        EXPECT_EQ(r.Service.Code, "SRH");
        EXPECT_EQ(r.Service.RefId, 2);
        return Currency::fromUnits(5000);
    };
    g.SelectId(0, 11);
    EXPECT_EQ(appels, 1);
    EXPECT_EQ(g.MontantLigne(0), Currency::fromUnits(5000));
    TReferenceDatas r;
    g.LireReferences(r);
    EXPECT_EQ(r.Renseignes, TReferenceTypes{rtService});
    EXPECT_EQ(r.Service.Montant, Currency::fromUnits(5000));
    EXPECT_EQ(r.Domaine.Id, -1);
    g.SelectId(0, -1);  // empties without a selection event
    EXPECT_EQ(appels, 1);
    EXPECT_EQ(g.GetId(0), -1);
    g.SetOptions({loShowAmountPerLine});
    EXPECT_EQ(g.NombreCombos(), 3);
}

class Grille : public ::testing::Test {
  protected:
    // Held by the fixture, so the connection outlives the grid built in the test body.
    std::unique_ptr<db::Connection> c = qor::testing::TestDatabase::Instance().ConnectApp();
    void SetUp() override {
        // The application must exist before the test body creates its grid.
        app();
        budget_test::CreerBudget(*c);
    }
};

TEST_F(Grille, ShowsTheLinesAndReadsTheChosenRowsIdentifiers) {
    TGrilleImputationRCBC g;
    g.resize(600, 300);
    g.SetConnection(c.get());
    g.EtabId() = budget_test::kEtab;
    g.OnExcludeImputations = [](QStringList& l) { l << "3"; };  // the activity of line 3 (12SOR) is used
    g.SetActive(true);
    ASSERT_TRUE(g.GetActive());
    db::Dataset& d = *g.Donnees();
    QStringList rangees;
    for (d.First(); !d.Eof(); d.Next())
        rangees << d.FieldByName("CODESERVICE").AsString() + "/" + d.FieldByName("CODEACTIVITE").AsString() + " " +
                       d.FieldByName("MTDISPO").DisplayText();
    EXPECT_EQ(rangees, QStringList({"AP/13LAB " + MontantToStr(Currency::fromUnits(200)),   // EPS
                                    "AP/13LAB " + MontantToStr(Currency::fromUnits(1335)),  // PEDA
                                    "SRH/0DENR " + MontantToStr(Currency::fromUnits(3000))}));
    // The hidden first column still holds the identifier: the third row, index 2, gives 5.
    EXPECT_TRUE(g.GrilleImputation()->isColumnHidden(0));
    g.GrilleImputation()->setCurrentIndex(g.GrilleImputation()->model()->index(2, 0));
    EXPECT_EQ(g.GetIdColonne(0), 5);

    // This entry is not an integer, so activation must throw instead of running the query; the
    // grid is then expected to be inactive, although it was active before.
    g.OnExcludeImputations = [](QStringList& l) { l << "3) OR (1 = 1"; };
    try {
        g.SetActive(true);
        FAIL() << "a list that is not of integers reached the statement";
    } catch (const EQorError& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith("Erreur à l'activation / désactivation de la requête - "));
    }
    EXPECT_FALSE(g.GetActive());
    // The setter refuses its list at once, with std::invalid_argument and not the EQorError that
    // wraps an activation failure.
    EXPECT_THROW(g.SetServicesExclus("(10); DROP TABLE IMPUTATIONS"), std::invalid_argument);
}

}  // namespace
