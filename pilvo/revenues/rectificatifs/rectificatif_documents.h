#pragma once
// The rectificatif document sent to the client: one group of pages per rectificatif, numbered on its
// own, the lines that changed against the state it started from (a new service with its quantity,
// a changed one with the difference of quantity and its amount, an unchanged one not printed), then
// the difference to add to the mémoire or the reduction to make, what is left to pay, the legal
// mentions and the ways of paying. A copy after the first (or a duplicate) carries "DUPLICATA
// Certifié conforme à l'original".
#include <memory>

#include "pilvo/revenues/memoire_documents.h"
#include "platform/db/dataset.h"
#include "platform/report/report.h"

namespace qor::pilvo::rectificatifs {

using revenues::TIdentiteEtablissement;
using revenues::TOptionsDocument;

// The report over the rows of TdmRectificatifs::SelectionnerDocuments (which must outlive it).
std::unique_ptr<report::Report> CreerDocumentsRectificatifs(db::Dataset& lignes, const TIdentiteEtablissement& etablissement,
                                                            const TOptionsDocument& options);

}  // namespace qor::pilvo::rectificatifs
