// The date field takes a typed date whatever its display format: a long format with the day's and
// the month's names shows while the field is left, the typing format while it has the focus.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include "framework/ui/date_edit.h"
#include "framework/ui/tests/support_application.h"

using namespace qor;

namespace {

class DateEdit : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { qor::testing::EnsureApplication(); }
    void SetUp() override {
        auto* l = new QVBoxLayout(&window);
        date = new TDateEdit(&window);
        date->SetFormatAffiche(QStringLiteral("dddd dd MMMM yyyy"));
        date->setDate(QDate(2018, 6, 1));
        autre = new QLineEdit(&window);
        l->addWidget(date);
        l->addWidget(autre);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        autre->setFocus();
        QApplication::processEvents();
    }
    QWidget window;
    TDateEdit* date = nullptr;
    QLineEdit* autre = nullptr;
};

}  // namespace

TEST_F(DateEdit, ATypedDateIsTakenAndShownInTheLongFormat) {
    EXPECT_EQ(date->text(), QStringLiteral("vendredi 01 juin 2018"));
    struct Cas {
        const char* frappe;
        QDate attendue;
    };
    for (const Cas& c : {Cas{"15062018", QDate(2018, 6, 15)}, Cas{"03/02/2019", QDate(2019, 2, 3)}}) {
        date->setFocus();
        QApplication::processEvents();
        EXPECT_EQ(date->displayFormat(), TDateEdit::kFormatSaisie);
        QTest::keyClicks(date, QString::fromLatin1(c.frappe));
        autre->setFocus();
        QApplication::processEvents();
        EXPECT_EQ(date->date(), c.attendue) << c.frappe;
        EXPECT_EQ(date->displayFormat(), QStringLiteral("dddd dd MMMM yyyy"));
    }
    EXPECT_EQ(date->text(), QStringLiteral("dimanche 03 février 2019"));
}

// The program's own change of format while the field is being typed in waits for it to be left.
TEST_F(DateEdit, AFormatSetWhileTypingShowsOnceLeft) {
    date->setFocus();
    QApplication::processEvents();
    date->SetFormatAffiche(QStringLiteral("dd MMMM yyyy"));
    EXPECT_EQ(date->displayFormat(), TDateEdit::kFormatSaisie);
    autre->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(date->text(), QStringLiteral("01 juin 2018"));
}
