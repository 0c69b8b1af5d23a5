#include "pilvo/revenues/edition_flag.h"

#include <utility>

#include "framework/main_data_module.h"

namespace qor::pilvo::revenues {

TFlagEdition::TFlagEdition(TdmMain& dm, QString etablissement, QString flag)
    : dm_(dm), etablissement_(std::move(etablissement)), flag_(std::move(flag)) {
    pose_ = dm_.PoserFlag(etablissement_, flag_);
}

TFlagEdition::~TFlagEdition() {
    if (!pose_) return;
    try {
        dm_.LibererFlag(etablissement_, flag_);
    } catch (...) {
        // A flag left behind is taken back with its connection.
    }
}

}  // namespace qor::pilvo::revenues
