#pragma once
// The re-imputation certificate document over TdmCertificats::DefinirRequeteEdition's rows: one
// certificate a group on its own pages numbered from 1, its title by kind (expenses, revenues), the
// establishment's identity, the operation with its old imputation, one line per new imputation, the
// creditor's or debtor's reference and the authorising officer.
#include <QString>
#include <memory>

#include "framework/report_heading.h"
#include "platform/db/dataset.h"
#include "platform/report/report.h"

namespace qor::pilvo::certificates {

struct TSignataires {
    QString ordonnateur, comptable;
    QString typeCollectivite, collectivite;  // the local authority's kind and name
    // "code name town" of the support establishment, printed when given (an annex with separate
    // accounts that names one).
    QString support;
};

std::unique_ptr<report::Report> CreerCertificats(db::Dataset& lignes, const TEntetePage& entete, const TSignataires& signataires,
                                                 int decimales);

}  // namespace qor::pilvo::certificates
