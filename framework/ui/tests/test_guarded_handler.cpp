// Handlers never let an exception reach Qt: it goes to the process-wide error handler.
#include <gtest/gtest.h>

#include "framework/ui/tests/support_application.h"

#include <QApplication>
#include <QSpinBox>

#include "framework/exceptions.h"
#include "framework/message_dialog.h"
#include "framework/ui/guarded_handler.h"
#include "platform/db/db_error.h"

using namespace qor;

namespace {

void ensureApplication() {
    qor::testing::EnsureApplication();
}

}  // namespace

TEST(GuardedHandler, SignalArgumentsReachTheHandlerAndExceptionsTheErrorHandler) {
    ensureApplication();
    QStringList reported;
    ScopedApplicationErrorHandler handler([&](std::exception_ptr e) { reported << ExceptionText(e); });
    QSpinBox spin;
    int seen = 0;
    QObject::connect(&spin, &QSpinBox::valueChanged, &spin, guarded([&](int value) {
        if (value == 3) throw EQorError("trois refusé");
        seen = value;
    }));
    int calls = 0;
    QObject::connect(&spin, &QSpinBox::valueChanged, &spin, guarded([&] { ++calls; }));
    spin.setValue(2);
    EXPECT_EQ(seen, 2);
    EXPECT_NO_THROW(spin.setValue(3));
    EXPECT_EQ(seen, 2);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(reported, QStringList{"trois refusé"});
}

TEST(GuardedHandler, OneHandlerShowsTheConcurrencyWarningTheUsersMessageOrTheUnexpectedError) {
    ScriptedMessageDialog messages;
    ScopedMessageDialog scoped(messages);
    const struct {
        std::function<void()> raise;
        TMsgDlgType kind;
        QString text;
    } cases[] = {
        {[] { throw std::runtime_error("boom"); }, mtError, UnexpectedErrorText()},
        {[] { throw EQorError("Le compte est soldé"); }, mtError, "Le compte est soldé"},
        {[] {
             throw db::DbError(
                 1644, "45000",
                 "#HY000Incorrect integer value: '$*$Montant négatif$*$' for column 'F' at row 1");
         },
         mtError, "Montant négatif"},
        {[] { throw db::DbError(1213, "40001", "Deadlock found when trying to get lock"); }, mtWarning,
         EConcurrence::Texte()},
        {[] { throw 42; }, mtError, UnexpectedErrorText()},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(RunGuarded(c.raise));
        EXPECT_EQ(messages.Last().kind, c.kind);
        EXPECT_EQ(messages.Last().text, PrepareMessageText(c.text));
    }
    EXPECT_TRUE(RunGuarded([] {}));
}

TEST(GuardedHandler, AFailingHandlerIsContained) {
    ScopedApplicationErrorHandler handler(
        [](std::exception_ptr) { throw std::runtime_error("handler broken"); });
    EXPECT_NO_THROW(RunGuarded([] { throw std::runtime_error("first"); }));
}
