// The two mandating dialogs: the dates of a run bounded by the waiting liquidations and the working
// date, the OK button following the start date, the warning that stops a run before any dialog, and
// the kind of printing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDateEdit>
#include <QRadioButton>
#include <QTimer>

#include "framework/message_dialog.h"
#include "framework/ui/standard_buttons.h"
#include "pilvo/expenses/mandating/ui/mandating_dialogs.h"

using namespace qor::pilvo::mandating;

using namespace qor;
using namespace qor::pilvo;

namespace {

int argc = 1;
char nom[] = "test";
char* argv[] = {nom, nullptr};
QApplication& App() {
    static QApplication app(argc, argv);
    return app;
}

// Runs `action` on the modal dialog once it is shown.
void QuandOuvert(const std::function<void(QDialog&)>& action) {
    QTimer::singleShot(0, [action] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        action(*d);
    });
}

const QDate kTravail(2024, 3, 15);

}  // namespace

TEST(DateMandatement, PickersRunFromTheEarliestWaitingDateToTheWorkingDate) {
    App();
    TfrmDateMandatement d(kTravail, QDate(2024, 2, 1));
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Sélection des liquidations à mandater"));
    EXPECT_EQ(d.edDateSaisieDeb->date(), QDate(2024, 2, 1));
    EXPECT_EQ(d.edDateSaisieFin->date(), kTravail);
    for (QDateEdit* e : {d.edDateSaisieDeb, d.edDateSaisieFin}) {
        EXPECT_EQ(e->minimumDate(), QDate(2024, 2, 1));
        EXPECT_EQ(e->maximumDate(), kTravail);
    }
    EXPECT_TRUE(d.BoutonOK->isEnabled());
    // The start moved after the end disables OK; moved back, it enables it again. The end picker
    // has no handler of its own.
    d.edDateSaisieFin->setDate(QDate(2024, 2, 10));
    d.edDateSaisieDeb->setDate(QDate(2024, 3, 1));
    EXPECT_FALSE(d.BoutonOK->isEnabled());
    d.edDateSaisieDeb->setDate(QDate(2024, 2, 5));
    EXPECT_TRUE(d.BoutonOK->isEnabled());
    d.edDateSaisieFin->setDate(QDate(2024, 2, 2));
    EXPECT_TRUE(d.BoutonOK->isEnabled());
}

TEST(DateMandatement, AskReturnsThePickersDatesAndTheResult) {
    App();
    ScriptedMessageDialog boite;
    ScopedMessageDialog installe{boite};
    // Same day: both pickers fixed to it.
    QuandOuvert([](QDialog& dlg) {
        auto& d = static_cast<TfrmDateMandatement&>(dlg);
        EXPECT_EQ(d.edDateSaisieDeb->minimumDate(), kTravail);
        EXPECT_EQ(d.edDateSaisieDeb->maximumDate(), kTravail);
        d.BoutonOK->click();
    });
    QDate debut, fin;
    EXPECT_EQ(TfrmDateMandatement::Demander(debut, fin, kTravail, kTravail), mrOk);
    EXPECT_EQ(debut, kTravail);
    EXPECT_EQ(fin, kTravail);

    QuandOuvert([](QDialog& dlg) {
        auto& d = static_cast<TfrmDateMandatement&>(dlg);
        d.edDateSaisieDeb->setDate(QDate(2024, 1, 20));
        d.BoutonAnnuler->click();
    });
    EXPECT_EQ(TfrmDateMandatement::Demander(debut, fin, kTravail, QDate(2024, 1, 3)), mrCancel);
    EXPECT_EQ(debut, QDate(2024, 1, 20));
    EXPECT_EQ(fin, kTravail);
    EXPECT_TRUE(boite.Messages().empty());
}

TEST(DateMandatement, AWaitingLiquidationLaterThanTheWorkingDateStopsTheRunWithoutDialog) {
    App();
    ScriptedMessageDialog boite;
    ScopedMessageDialog installe{boite};
    QDate debut, fin;
    EXPECT_EQ(TfrmDateMandatement::Demander(debut, fin, kTravail, QDate(2024, 3, 16)), mrCancel);
    ASSERT_EQ(boite.Messages().size(), 1u);
    EXPECT_EQ(boite.Messages()[0].kind, mtWarning);
    EXPECT_EQ(boite.Messages()[0].text,
              QStringLiteral("La date de travail est antérieure à celle de la dernière liquidation non mandatée. "
                             "Il est impossible de procéder au nouveau mandatement."));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(ImpressionMandatement, KindIsTheChosenItemAndTheWholeByDefault) {
    App();
    struct Cas {
        QRadioButton* TfrmImpressionMandatement::*bouton;
        int type;
    };
    for (const Cas& c : {Cas{nullptr, 0}, Cas{&TfrmImpressionMandatement::rbMandats, 1},
                         Cas{&TfrmImpressionMandatement::rbBordereau, 2}}) {
        QuandOuvert([c](QDialog& dlg) {
            auto& d = static_cast<TfrmImpressionMandatement&>(dlg);
            EXPECT_EQ(d.windowTitle(), QStringLiteral("Impression Mandatement"));
            if (c.bouton) (d.*c.bouton)->setChecked(true);
            d.btOK->click();
        });
        int type = -1;
        EXPECT_EQ(TfrmImpressionMandatement::Demander(type), mrOk);
        EXPECT_EQ(type, c.type);
    }
    QuandOuvert([](QDialog& dlg) { static_cast<TfrmImpressionMandatement&>(dlg).btCancel->click(); });
    int type = -1;
    EXPECT_EQ(TfrmImpressionMandatement::Demander(type), mrCancel);
}
