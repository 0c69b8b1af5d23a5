/*
 * Turns the list from CheckBooks into one GoogleTest failure, one line per broken invariant; the
 * failure is non-fatal, so the calling test goes on.
 */
#include "db/testing/books_balanced.h"

#include <gtest/gtest.h>

namespace qor::testing {

void ExpectBooksBalanced(db::Connection& connection) {
    const std::vector<db::BrokenInvariant> broken = db::CheckBooks(connection);
    QString list;
    for (const db::BrokenInvariant& b : broken) list += QStringLiteral("\n  %1 — %2").arg(b.name, b.details);
    EXPECT_TRUE(broken.empty()) << "Les comptes ne s'accordent pas :" << list.toStdString();
}

}  // namespace qor::testing
