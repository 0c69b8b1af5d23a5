#pragma once
// What the layout tests share on top of the handover tests' base (its establishments, accounts and
// workstations): two class-6 accounts of the college, no layout at the start, and on leaving the
// books check and the layouts' own rule (accounts only in a selection class of their layout, of its
// establishment and of that class).
#include <gtest/gtest.h>

#include <QStringList>

#include "ledrin/closing/balance_layouts/balance_layouts.h"
#include "ledrin/closing/handover/tests/support_handover.h"

namespace balance_layouts_test {

using namespace handover_test;

// The college's class-6 accounts "6061" and "6063".
inline long long Compte6(int n) { return 990290 + n; }

// Empties the layouts, prepares the handover base and adds the class-6 accounts.
void PreparerLayouts();
// The stored layouts' accounts that break the rule above (0 when the rule holds).
long long ComptesHorsSelection();
// "code:m1,...,m8" of each stored layout by code, and its number of accounts.
QStringList Stockees();
// The lists with these accounts (ids) in class `classe` (1 to 8), the others empty.
qor::ledrin::balance_layouts::ListesComptes Selection(int classe, std::vector<long long> ids);

class BaseLayouts : public ::testing::Test {
  protected:
    void SetUp() override { PreparerLayouts(); }
    void TearDown() override;
    Poste poste;
};

}  // namespace balance_layouts_test
