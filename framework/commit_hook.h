#pragma once
// What a transaction must have done outside the base before it may commit: a file written whole
// beside the rows that say it was written. For the scope of an AvantValidation, every commit of the
// module runs its action first; a throw leaves the transaction uncommitted, for its guard to roll
// back, and reaches the writer like any failure of its transaction.
// And what a program does once a save is in the base (DefinirApresValidation).
#include <functional>

namespace qor {

class TdmMain;

class AvantValidation {
  public:
    AvantValidation(TdmMain& dm, std::function<void()> action);
    ~AvantValidation();
    AvantValidation(const AvantValidation&) = delete;
    AvantValidation& operator=(const AvantValidation&) = delete;

    // Run by the module's commit (transactions.cpp) before it commits; nothing when none is set.
    static void Executer(const TdmMain& dm);

  private:
    TdmMain& dm_;
    std::function<void()> precedente_;  // an enclosing scope's action, back when this one ends
};

// After each commit of the module that went through, `action` runs (its open lists re-read what the
// save changed); an empty action takes it off. One action per module. A failure of it is logged and
// goes no further: the save is already in the base.
void DefinirApresValidation(TdmMain& dm, std::function<void()> action);

}  // namespace qor
