#pragma once
// The establishment a general-ledger data module works for, and the few of its settings the ledger
// rules read: its agency (the seat of the agency sees the "AG" codes of the accounts) and its
// structure (1 main budget, 2 main budget with annexes, 3 budget annex with separate accounts).
#include <QString>

namespace qor {

struct TEtabCompta {
    QString id;
    QString agence;
    int typeStructure = 0;  // as loaded at login

    bool EstAgence() const { return !id.isEmpty() && id == agence; }
    bool EstSACD() const { return typeStructure == 3; }

    // The program's current establishment (chosen at login); empty when there is none.
    static TEtabCompta Courant();
};

}  // namespace qor
