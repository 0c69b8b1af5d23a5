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
    // Takes the place of the process-wide error handler while in scope, so the test collects the
    // texts instead of a message being shown.
    ScopedApplicationErrorHandler handler([&](std::exception_ptr e) { reported << ExceptionText(e); });
    QSpinBox spin;
    int seen = 0;
    QObject::connect(&spin, &QSpinBox::valueChanged, &spin, guarded([&](int value) {
        // Thrown before the assignment, so `seen` stays at 2 when the value becomes 3.
        if (value == 3) throw EQorError("trois refusé");
        seen = value;
    }));
    int calls = 0;
    // A second slot on the same signal, taking no argument. It reaches 2 calls because the
    // exception in the first slot does not stop the emission.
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
    // Declared after `messages`, so the redirection ends before the object it points to is
    // destroyed.
    ScopedMessageDialog scoped(messages);
    const struct {
        std::function<void()> raise;
        TMsgDlgType kind;
        QString text;
    } cases[] = {
        {[] { throw std::runtime_error("boom"); }, mtError, UnexpectedErrorText()},
        {[] { throw EQorError("Le compte est soldé"); }, mtError, "Le compte est soldé"},
        {[] {
             // Only the part between the '$*$' marks is meant for the user: the server's long
             // sentence comes down to "Montant négatif".
             throw db::DbError(
                 1644, "45000",
                 "#HY000Incorrect integer value: '$*$Montant négatif$*$' for column 'F' at row 1");
         },
         mtError, "Montant négatif"},
        {[] { throw db::DbDeadlock(1213, "40001", "Deadlock found when trying to get lock"); }, mtWarning,
         EConcurrence::Texte()},
        // A value the base refused is told by its field, alone or under the message it was turned into.
        {[] { throw db::DbValueRefused(1406, "22001", "Data too long for column 'NUMERO' at row 1"); }, mtError,
         QStringLiteral("La valeur donnée au champ « NUMERO » est plus longue que ce qu'il peut contenir : données non mises à "
                        "jour.")},
        {[] {
             try {
                 throw db::DbValueRefused(1048, "23000", "Column 'REFERENCE' cannot be null");
             } catch (const db::DbError&) {
                 // Thrown while the refusal is still being handled; the expected text carries
                 // both, the new message first, then the field's sentence after a "\r".
                 throw EQorError("Mise à jour de la BD impossible");
             }
         },
         mtError, QStringLiteral("Mise à jour de la BD impossible\rLe champ « REFERENCE » doit être renseigné : données non mises à jour.")},
        {[] { throw 42; }, mtError, UnexpectedErrorText()},
    };
    for (const auto& c : cases) {
        // False means that the callable threw, whatever the type, even a plain int; the call
        // without a throw after the loop gives true.
        EXPECT_FALSE(RunGuarded(c.raise));
        EXPECT_EQ(messages.Last().kind, c.kind);
        // The expected text goes through PrepareMessageText too, since the dialog receives the
        // prepared form.
        EXPECT_EQ(messages.Last().text, PrepareMessageText(c.text));
    }
    EXPECT_TRUE(RunGuarded([] {}));
}

TEST(GuardedHandler, AFailingHandlerIsContained) {
    ScopedApplicationErrorHandler handler(
        [](std::exception_ptr) { throw std::runtime_error("handler broken"); });
    // Two exceptions are in play: "first" goes to the error handler, which throws its own, and
    // RunGuarded must let neither out.
    EXPECT_NO_THROW(RunGuarded([] { throw std::runtime_error("first"); }));
}
