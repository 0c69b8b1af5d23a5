#pragma once
// The printed log of an installation session ("&Imprimer" on the progress page): the document
// titled "Déroulement de la session d'installation", one line of the log per line, as the page shows
// it (passwords already masked), long lines wrapped rather than cut.
#include <QStringList>
#include <memory>

#include "platform/report/report.h"

namespace qor::quentar::run {

inline constexpr const char* kTitreDeroulement = "Déroulement de la session d'installation";

std::unique_ptr<report::Report> RapportDeroulement(const QStringList& lignes);

}  // namespace qor::quentar::run
