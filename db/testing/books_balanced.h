#pragma once
// The books check in a test: fails the test, naming each broken invariant of the base with its
// details, when the books of the connection's database do not agree.
#include "db/books_check.h"

namespace qor::testing {

void ExpectBooksBalanced(db::Connection& connection);

}  // namespace qor::testing
