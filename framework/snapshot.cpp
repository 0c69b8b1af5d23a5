// Snapshots the windows read: the connection works in repeatable read, so a list must end the
// transaction it may hold before it reads again, and a print reads all its queries in one.
#include "framework/main_data_module.h"

namespace qor {

void TdmMain::RafraichirInstantane() {
    if (!connection_ || !connection_->Connected()) return;
    StartTrans(true);
    Rollback();
}

void TdmMain::LectureCoherente(const std::function<void()>& read) {
    StartTrans(true);
    try {
        read();
    } catch (...) {
        Rollback();
        throw;
    }
    Rollback();
}

}  // namespace qor
