// The print-option dialog driven as a user would, one call of each function: what it shows, what
// OK and Cancel give back, and what the caller's choice becomes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "framework/ui/standard_buttons.h"
#include "pilvo/expenses/print_options/ui/print_option_dialog.h"
#include "framework/ui/tests/support_application.h"

using namespace qor::pilvo::print_options;

using namespace qor;
using namespace qor::pilvo;

namespace {

void app() { qor::testing::EnsureApplication("test_print_option_dialog"); }

// What one run of the dialog showed, written by the timer callback in Piloter. The defaults stand
// for a dialog that never opened: `montre` stays false and `coche` stays -1.
struct Vu {
    bool montre = false;
    QString titre;
    QStringList items;
    int coche = -1;
    bool actif = false;
    int aide = 0;
};

// While the dialog is open: records what it shows, checks item `cliquer` when >= 0 (as a click
// would), then presses OK or Cancel.
void Piloter(Vu& vu, int cliquer, bool ok) {
    // The call under test blocks in its modal loop, so the action must be queued before it and
    // runs once that loop turns. `vu` is captured by reference and has to outlive the timer; if no
    // dialog opens, the test must let the timer run before `vu` goes out of scope.
    QTimer::singleShot(0, [&vu, cliquer, ok] {
        auto* d = qobject_cast<TfrmImpDepensesEPCP*>(QApplication::activeModalWidget());
        if (!d) return;
        vu.montre = true;
        vu.titre = d->windowTitle();
        for (QRadioButton* b : d->Items()) vu.items << b->text();
        vu.coche = d->ItemIndex();
        vu.actif = d->rgInfo->isEnabled();
        vu.aide = d->HelpContext();
        // A disabled group gets no click at all. The point (4, 4) aims at the button's indicator
        // at its left edge rather than at the widget's centre, which may fall outside the
        // clickable part of a wide row.
        if (cliquer >= 0 && d->rgInfo->isEnabled()) QTest::mouseClick(d->Items().at(cliquer), Qt::LeftButton, {}, QPoint(4, 4));
        // The casts give both branches of the conditional one common pointer type.
        QTest::mouseClick(ok ? static_cast<QPushButton*>(d->btOK) : static_cast<QPushButton*>(d->btAnnuler),
                          Qt::LeftButton);
    });
}

const QString G = QStringLiteral("Informations générales");
const QString A = QStringLiteral("Informations sur les articles");
const QString M = QStringLiteral("Informations sur les marchés");

class PrintOptionDialog : public ::testing::Test {
  protected:
    // Widgets cannot be created without a QApplication, so it has to exist before the first test
    // builds one.
    static void SetUpTestSuite() { app(); }
};

}  // namespace

TEST_F(PrintOptionDialog, ChoixImpressionGivesTheItemIndexOrMinusOne) {
    QWidget owner;
    Vu vu;
    Piloter(vu, 1, true);
    EXPECT_EQ(TfrmImpDepensesEPCP::ChoixImpression(&owner, QStringLiteral("Impression des liquidations"), true,
                                                   true, 3401),
              1);
    EXPECT_EQ(vu.titre, QStringLiteral("Impression des liquidations"));
    EXPECT_EQ(vu.items, (QStringList{G, M}));
    EXPECT_EQ(vu.coche, 0);
    EXPECT_TRUE(vu.actif);
    EXPECT_EQ(vu.aide, 3401);

    // One possible choice: shown selected, the group disabled; Cancel gives -1.
    Vu seul;
    // With -1 no item is clicked; the dialog is simply cancelled, so `coche` shows the preset
    // alone.
    Piloter(seul, -1, false);
    EXPECT_EQ(TfrmImpDepensesEPCP::ChoixImpression(&owner, QStringLiteral("X"), false, true, 1), -1);
    EXPECT_EQ(seul.coche, 1);
    EXPECT_FALSE(seul.actif);
}

TEST_F(PrintOptionDialog, ChoixImpressionDAOKeepsTheChoiceOnCancelAndAnswersByKind) {
    // `cliquer` and `cocheVu` are item positions, whereas `choixAvant` and `choixApres` are codes.
    // In "kind 7 ok markets" the code 0 presets position 0, the click checks position 1, and the
    // caller receives code 2 with result 1. Cancel leaves the code alone, but its result depends
    // on the kind: 0 for kind 4, 2 for kind 7.
    struct Cas {
        const char* nom;
        int type, choixAvant, cliquer;
        bool ok;
        int resultat, choixApres, cocheVu;
        bool montre;
    } cas[] = {
        {"kind 4 cancel", 4, 2, 0, false, 0, 2, 1, true},
        {"kind 4 ok general", 4, 2, 0, true, 0, 0, 1, true},
        {"kind 7 cancel", 7, 0, 1, false, 2, 0, 0, true},
        {"kind 7 ok markets", 7, 0, 1, true, 1, 2, 0, true},
        {"other kind", 3, 2, 0, true, 0, 2, -1, false},
    };
    for (const Cas& c : cas) {
        Vu vu;
        Piloter(vu, c.cliquer, c.ok);
        int choix = c.choixAvant;
        EXPECT_EQ(TfrmImpDepensesEPCP::ChoixImpressionDAO(QStringLiteral("Impression des liquidations"), 3551,
                                                          c.type, choix),
                  c.resultat)
            << c.nom;
        EXPECT_EQ(choix, c.choixApres) << c.nom;
        EXPECT_EQ(vu.montre, c.montre) << c.nom;
        if (c.montre) {
            EXPECT_EQ(vu.coche, c.cocheVu) << c.nom;
        }
        // A dialog left unshown would have kept its timer: let it run out before the next case.
        QApplication::processEvents();
    }
}

TEST_F(PrintOptionDialog, ChoixImpressionApproOffersTheFlaggedItems) {
    Vu vu;
    Piloter(vu, 1, true);
    // No item has the code -5, so a choice that was not written is told apart from a real answer.
    int choix = -5;
    EXPECT_EQ(TfrmImpDepensesEPCP::ChoixImpressionAppro(QStringLiteral("Impression des approvisionnements"), 7,
                                                        choix, iiArticles | iiMarches),
              1);
    EXPECT_EQ(vu.items, (QStringList{A, M}));
    EXPECT_EQ(vu.coche, 0);
    // Markets is at position 1 in this two-item list, yet the choice becomes its code, 2.
    EXPECT_EQ(choix, 2);

    Vu annule;
    Piloter(annule, 1, false);
    choix = -5;
    // Flags 7 offer all three items. The 2 returned is the modal result of Cancel, not the code of
    // the item clicked beforehand.
    EXPECT_EQ(TfrmImpDepensesEPCP::ChoixImpressionAppro(QStringLiteral("A"), 7, choix, 7), 2);
    EXPECT_EQ(choix, -5);
    EXPECT_EQ(annule.items, (QStringList{G, A, M}));
}

TEST_F(PrintOptionDialog, ChoixImpressionListeShowsOnlyForKindFour) {
    Vu vu;
    Piloter(vu, 0, true);
    int choix = -1;
    EXPECT_EQ(TfrmImpDepensesEPCP::ChoixImpressionListe(QStringLiteral("Impression des engagements"), 3401, 4, choix,
                                                        iiMarches),
              1);
    EXPECT_EQ(vu.titre, QStringLiteral("Impression des engagements"));
    EXPECT_EQ(vu.coche, 1);  // locked on markets: the click changes nothing
    EXPECT_FALSE(vu.actif);
    EXPECT_EQ(choix, 2);

    Vu rien;
    Piloter(rien, 0, true);
    choix = 7;
    EXPECT_EQ(TfrmImpDepensesEPCP::ChoixImpressionListe(QStringLiteral("X"), 3401, 5, choix, 5), 0);
    EXPECT_FALSE(rien.montre);
    EXPECT_EQ(choix, 7);
    // The timer queued for `rien` has not run, because no modal loop was entered. It runs here,
    // while `rien` still exists, and finds no dialog to drive.
    QApplication::processEvents();
}
