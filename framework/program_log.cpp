#include "framework/program_log.h"

#include "framework/main_data_module.h"
#include "framework/program_description.h"

namespace qor {

void ProgramLog(char level, const QString& text, const QString& detail) {
    try {
        if (TdmMain* dm = dmMain()) dm->Log(level, text, detail);
    } catch (...) {
        // The log never stops the work it reports on.
    }
}

QString LogPrefix() {
    return currentProgram().logPrefix;
}

QString LongLogPrefix() {
    return currentProgram().longLogPrefix;
}

}  // namespace qor
