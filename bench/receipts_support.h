#pragma once
// What the receipts benches share: the receipts tests' base (an agency, a college and its accounts)
// with a workstation on it, and a setup connection that numbers a fixture of up to a million rows by
// a recursive sequence.
#include <QString>

#include "ledrin/receipts/tests/support_receipts.h"

namespace qor::bench {

namespace detail {

struct BaseDesEncaissements {
    BaseDesEncaissements() { receipts_test::PreparerBase(); }
};

}  // namespace detail

// The base prepared first, then the workstation opened on it, then the setup's session given room
// for the recursive sequences of its fixture.
struct PosteEncaissements : private detail::BaseDesEncaissements, public receipts_test::Poste {
    PosteEncaissements() {
        receipts_test::Sql(QStringLiteral("SET SESSION max_recursive_iterations = 1000000"));
    }
};

}  // namespace qor::bench
