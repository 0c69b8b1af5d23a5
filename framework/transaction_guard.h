#pragma once
// A write's transaction on the main data module, closed on every path: Commit() commits under the
// multi-workstation protocol; leaving the scope without committing (an early return, an exception,
// a refused commit) rolls back.
#include "framework/main_data_module.h"

namespace qor {

class TransactionGuard {
  public:
    explicit TransactionGuard(TdmMain& dm, bool journalise = true) : dm_(dm) { dm_.StartTrans(journalise); }
    ~TransactionGuard() {
        if (open_) {
            try {
                dm_.Rollback();
            } catch (...) {
                // A rollback that fails leaves nothing more to undo here.
            }
        }
    }
    TransactionGuard(const TransactionGuard&) = delete;
    TransactionGuard& operator=(const TransactionGuard&) = delete;

    void Commit() {
        dm_.CommitTrans();
        open_ = false;
    }

  private:
    TdmMain& dm_;
    bool open_ = true;
};

}  // namespace qor
