// The due-date dialog driven through its OK button: a new due date's checks in their order as a
// table (the day taken, the Banque de France closed or unknown, undetermined with Yes and No, the
// adjustment's exercise around the year and its double), each refusal keeping the dialog open on
// its field with the list untouched; a modification that keeps its quarter; one a run used refused
// before it opens; the new date's bounds.
#include <gtest/gtest.h>

#include <QApplication>

#include "framework/globals.h"
#include "framework/message_dialog.h"
#include "ledrin/parameters/ui/due_date_dialog.h"
#include "ledrin/receivables/receivables/tests/support_receivables.h"
#include "framework/ui/tests/support_application.h"

using namespace receivables_test;
using namespace qor::ledrin::parameters;
using Etat = TLignesEcheance::Etat;

namespace {

// A QApplication must exist before any widget is built, so SetUp calls this ahead of everything
// else, once for each test.
void app() { qor::testing::EnsureApplication("test_due_date_dialog"); }

// The college's 2024 schedule: an advance on 2024-01-10, an adjustment of quarter 2 of 2024 on
// 2024-03-10 (launched), an adjustment of quarter 1 of 2024 on 2024-04-10. The calendar: 2024-05-02
// open, 2024-05-03 undetermined, 2024-05-04 closed, 2024-05-05 unknown.
class DetailEcheance : public ::testing::Test {
  protected:
    // Runs before each test on a new fixture object, so no test sees another's list. The exercise
    // 2024 and the working date 2024-05-02 are process-wide globals: the expected bounds, the
    // accepted exercises and the initial date all follow from them, and changing either one means
    // changing those expectations too.
    void SetUp() override {
        app();
        PreparerBase();
        qor::SetDmMain(poste.dm.get());
        qor::AnneeExercice = 2024;
        qor::DateTravail = QDate(2024, 5, 2);
        Sql("DELETE FROM ECHEANCES_PRELEVEMENTS");
        // The whole month is cleared first because 2024-05-05 must have no row at all: that
        // absence is the "unknown" case, and a row left there would turn it into another one.
        Sql("DELETE FROM CALENDRIER_BDF WHERE DATE_BDF BETWEEN '2024-05-01' AND '2024-05-31'");
        Sql("INSERT INTO CALENDRIER_BDF (DATE_BDF, STATUT) VALUES ('2024-05-02', 'O'), ('2024-05-03', 'I'), "
            "('2024-05-04', 'F')");
        // Only 990002 carries a DATE_LANCEMENT, which is what makes it the one a run used. The
        // advance has quarter 0 and no exercise, the same shape the tests expect of an advance
        // saved by the dialog.
        Sql("INSERT INTO ECHEANCES_PRELEVEMENTS (ECHEANCE_PRELEVEMENT_ID, ETABLISSEMENT_ID, DATE_REGLEMENT, AVANCE_AJUST, "
            "TRIMESTRE, EXERCICE, DATE_LANCEMENT) VALUES (990001, '0750002B', '2024-01-10', 'AV', 0, NULL, NULL), "
            "(990002, '0750002B', '2024-03-10', 'AJ', 2, 2024, '2024-03-01'), "
            "(990003, '0750002B', '2024-04-10', 'AJ', 1, 2024, NULL)");
        // Loaded last so that it holds the three rows just inserted. The tests then address them
        // by position: 0 is the advance, 1 the launched adjustment, 2 the adjustment of quarter 1.
        liste = ChargerEcheances(*poste.dm, QString::fromLatin1(kCollege), 2024);
    }
    // The global points into poste, which is destroyed with the fixture after this call; clearing
    // it here avoids leaving a dangling pointer between tests.
    void TearDown() override { qor::SetDmMain(nullptr); }
    Poste poste;
    TListeEcheances liste;
};

TEST_F(DetailEcheance, ANewDueDatesChecksInTheirOrder) {
    enum Champ { Aucun, Date, Trimestre, Exercice };
    struct Cas {
        const char* nom;
        QDate date;
        bool ajustement;
        int trimestre;
        const char* exercice;
        // Answers queued in the message box before OK is pressed. Only the undetermined day asks a
        // question, so the other rows leave this empty.
        std::vector<int> reponses;
        const char* message;  // the last one shown, empty: none
        Champ focus;           // Aucun: accepted
    };
    // Each refused row has one failing field, or a failing one behind a question answered Yes, so
    // the message identifies the check that stopped it. The first row uses the free quarter 3 and
    // a valid exercise, leaving only the date to blame. Texts are compared whole, including the
    // no-break space and the trailing space of the question.
    const Cas cas[] = {
        {"a day taken, whatever its kind", QDate(2024, 1, 10), true, 3, "2024", {}, "Cette date a déjà été saisie.", Date},
        {"closed", QDate(2024, 5, 4), false, 1, "", {}, "La Banque de France est fermée ce jour là.", Date},
        {"a day the calendar does not know is closed", QDate(2024, 5, 5), false, 1, "", {},
         "La Banque de France est fermée ce jour là.", Date},
        {"undetermined, No", QDate(2024, 5, 3), false, 1, "", {qor::mrNo},
         "A cette date nous ne savons pas si la Banque de France est ouverte. Validez-vous cette date\u00A0? ", Date},
        {"undetermined, Yes", QDate(2024, 5, 3), false, 1, "", {qor::mrYes},
         "A cette date nous ne savons pas si la Banque de France est ouverte. Validez-vous cette date\u00A0? ", Aucun},
        {"undetermined, Yes, then its exercise missing", QDate(2024, 5, 3), true, 3, "", {qor::mrYes},
         "Vous devez saisir l'exercice du trimestre de l'ajustement.", Exercice},
        {"an adjustment without exercise", QDate(2024, 5, 2), true, 3, "", {},
         "Vous devez saisir l'exercice du trimestre de l'ajustement.", Exercice},
        {"2022", QDate(2024, 5, 2), true, 3, "2022", {}, "L'exercice du trimestre de l'ajustement doit être 2023, 2024 ou 2025",
         Exercice},
        {"2026", QDate(2024, 5, 2), true, 3, "2026", {}, "L'exercice du trimestre de l'ajustement doit être 2023, 2024 ou 2025",
         Exercice},
        {"2023", QDate(2024, 5, 2), true, 3, "2023", {}, "", Aucun},
        {"2025", QDate(2024, 5, 2), true, 3, "2025", {}, "", Aucun},
        {"a second adjustment of quarter 1", QDate(2024, 5, 2), true, 1, "2024", {},
         "Un ajustement a déjà été saisi pour ce trimestre et cette année d'exercice.", Trimestre},
        {"an advance beside it", QDate(2024, 5, 2), false, 1, "2024", {}, "", Aucun},
    };
    for (const Cas& c : cas) {
        // Each case works on its own copy because an accepted one adds to it. With a shared list,
        // the "2023" row would add 2024-05-02 and the "2025" row, on the same day, would be
        // refused as a day already taken.
        TListeEcheances l = liste;
        qor::ScriptedMessageDialog b;
        qor::ScopedMessageDialog s{b};
        for (int r : c.reponses) b.QueueAnswer(r);
        // Position -1 asks for a creation; a position in the list asks for the modification of
        // that entry.
        TfrmDetailEcheance d(*poste.dm, l, -1, false, nullptr);
        // Needed before the visibility checks: isVisible() is false for a child of a window that
        // has not been shown, whatever the dialog decided about the field.
        d.show();
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Création d'une échéance")) << c.nom;
        d.DTdateEcheance->setDate(c.date);
        (c.ajustement ? d.rbAjustement : d.rbAvance)->click();
        EXPECT_EQ(d.edExercice->isVisible(), c.ajustement) << c.nom;
        d.seTrimestre->setValue(c.trimestre);
        d.edExercice->setText(QString::fromUtf8(c.exercice));
        d.btOk->click();
        const QString attendu = QString::fromUtf8(c.message);
        if (attendu.isEmpty()) {
            EXPECT_TRUE(b.Messages().empty()) << c.nom;
        } else {
            ASSERT_FALSE(b.Messages().empty()) << c.nom;
            // The last message is the one compared because a case can show two: on the
            // undetermined day answered Yes without an exercise, the question comes first and the
            // refusal after it.
            EXPECT_EQ(b.Messages().back().text, attendu) << c.nom;
        }
        // Tested apart from the message, since acceptance does not imply silence: the undetermined
        // day answered Yes shows its question and is still saved.
        if (c.focus == Aucun) {
            EXPECT_EQ(d.result(), qor::mrOk) << c.nom;
            ASSERT_EQ(l.echeances.size(), liste.echeances.size() + 1) << c.nom;
            // The new entry is looked up by its state, not by its position, so the test does not
            // depend on where the list puts it. The three loaded entries are not Nouveau.
            const auto it = std::find_if(l.echeances.begin(), l.echeances.end(),
                                         [](const TLignesEcheance& e) { return e.etat == Etat::Nouveau; });
            ASSERT_NE(it, l.echeances.end()) << c.nom;
            EXPECT_EQ(it->dateReglement, c.date) << c.nom;
            EXPECT_EQ(it->avanceAjust, c.ajustement ? "AJ" : "AV") << c.nom;
            // The quarter box is ignored for an advance: the last case leaves it at 1 and the
            // entry must still hold 0.
            EXPECT_EQ(it->trimestre, c.ajustement ? c.trimestre : 0) << c.nom;
        } else {
            EXPECT_NE(d.result(), qor::mrOk) << c.nom;
            EXPECT_TRUE(d.isVisible()) << c.nom;
            EXPECT_EQ(l.echeances.size(), liste.echeances.size()) << c.nom;
            // The casts give the three branches one common pointer type, which the conditional
            // operator needs because the fields are of different widget classes.
            QWidget* attenduFocus = c.focus == Date ? static_cast<QWidget*>(d.DTdateEcheance)
                                    : c.focus == Trimestre ? static_cast<QWidget*>(d.seTrimestre)
                                                           : static_cast<QWidget*>(d.edExercice);
            // focusWidget() gives the child that last received setFocus() in this dialog, even
            // when the window is not the active one, so the check also holds offscreen.
            EXPECT_EQ(d.focusWidget(), attenduFocus) << c.nom;
        }
    }
}

// Reads the initial state only, nothing being shown or clicked. With the exercise 2024 the dates
// run from its first day to the last day of the following year, and the starting date is the
// working date, not today's.
TEST_F(DetailEcheance, ANewDatesBoundsAndTheWorkingDate) {
    TfrmDetailEcheance d(*poste.dm, liste, -1, true, nullptr);
    EXPECT_EQ(d.HelpContext(), 9250);
    EXPECT_EQ(d.DTdateEcheance->minimumDate(), QDate(2024, 1, 1));
    EXPECT_EQ(d.DTdateEcheance->maximumDate(), QDate(2025, 12, 31));
    EXPECT_EQ(d.DTdateEcheance->date(), QDate(2024, 5, 2));
    EXPECT_TRUE(d.rbAvance->isChecked());
    EXPECT_EQ(d.seTrimestre->value(), 1);
}

TEST_F(DetailEcheance, AModificationKeepsItsOwnQuarterAndOneARunUsedNeverOpens) {
    // An earlier due date removed: the modified one is still found by its own place.
    ASSERT_TRUE(liste.Supprimer(0));
    // Removing entry 0 has not shifted the others: position 2 still designates the adjustment of
    // 2024-04-10, which the rest of the test relies on.
    ASSERT_EQ(liste.echeances[2].dateReglement, QDate(2024, 4, 10));
    {
        qor::ScriptedMessageDialog b;
        qor::ScopedMessageDialog s{b};
        TfrmDetailEcheance d(*poste.dm, liste, 2, false, nullptr);
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Modification d'une échéance"));
        EXPECT_FALSE(d.DTdateEcheance->isEnabled());
        EXPECT_TRUE(d.rbAjustement->isChecked());
        EXPECT_EQ(d.seTrimestre->value(), 1);
        EXPECT_EQ(d.edExercice->text(), "2024");
        // OK without any change. The entry already holds quarter 1 of 2024, so the search for a
        // double has to leave the entry itself out, or this would be refused.
        d.btOk->click();
        EXPECT_EQ(d.result(), qor::mrOk);
        EXPECT_TRUE(b.Messages().empty());
        EXPECT_EQ(liste.echeances[2].etat, Etat::Inchange);  // nothing changed: nothing to write

        // Quarter 2 of 2024 is the launched one's.
        TfrmDetailEcheance d2(*poste.dm, liste, 2, false, nullptr);
        d2.seTrimestre->setValue(2);
        d2.btOk->click();
        EXPECT_NE(d2.result(), qor::mrOk);
        EXPECT_EQ(b.Messages().back().text,
                  QStringLiteral("Un ajustement a déjà été saisi pour ce trimestre et cette année d'exercice."));
        // A refused change stays in the dialog: the entry keeps quarter 1 although the box shows
        // 2.
        EXPECT_EQ(liste.echeances[2].trimestre, 1);

        // Turning the adjustment into an advance resets its quarter from 1 to 0 and marks the
        // entry as modified, in contrast with the unchanged OK above.
        TfrmDetailEcheance d3(*poste.dm, liste, 2, false, nullptr);
        d3.rbAvance->click();
        d3.btOk->click();
        EXPECT_EQ(liste.echeances[2].avanceAjust, "AV");
        EXPECT_EQ(liste.echeances[2].trimestre, 0);
        EXPECT_EQ(liste.echeances[2].etat, Etat::Modifie);
    }
    // A new box, so that the count of exactly one message below covers the refused opening alone.
    qor::ScriptedMessageDialog b;
    qor::ScopedMessageDialog s{b};
    const TListeEcheances avant = liste;
    // Position 1 is the launched adjustment. The call returns mrCancel after its message without
    // waiting for a click, and the entry's state is compared with the copy taken just before.
    EXPECT_EQ(TfrmDetailEcheance::ShowCreateModal(*poste.dm, liste, 1, false, nullptr), qor::mrCancel);
    ASSERT_EQ(b.Messages().size(), 1u);
    EXPECT_EQ(b.Messages()[0].text, kEcheanceLancee);
    EXPECT_EQ(liste.echeances[1].etat, avant.echeances[1].etat);
}

}  // namespace
