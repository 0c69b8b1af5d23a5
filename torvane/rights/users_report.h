#pragma once
// The printed list "Utilisateurs et profils": the users by module, then the modules and
// establishments of each user, from the two report queries of TdmProfils (which must stay open
// while the report lives).
#include <memory>

#include "platform/db/dataset.h"
#include "platform/report/report.h"

namespace qor::torvane::rights {

std::unique_ptr<report::Report> CreerEtatUtilisateurs(db::Dataset& parModule, db::Dataset& parUtilisateur,
                                                      const QString& exercice);

// The restriction column: for module 3 the cash-office set, else the restriction; "Oui" when set,
// "Non" when empty, nothing for "0".
QString TexteRestriction(int moduleId, const QString& restriction, const QString& restrictionRegie);

}  // namespace qor::torvane::rights
