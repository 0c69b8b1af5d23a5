#pragma once
// The slip "BORDEREAU DES ORDRES DE RECOUVREMENT": one line per order in twenty slots a page; each
// page after the first opens with "REPORT" (the establishment's orders numbered below its first
// line), each but the last closes with " A REPORTER" (those up to its last line, earlier slips
// included); the last closes with line A (this slip), B (the earlier slips) and C (A + B).
#include <memory>

#include "ledrin/receivables/recovery/recovery_orders.h"
#include "platform/report/document.h"
#include "platform/report/report.h"

namespace qor::ledrin::recovery {

inline constexpr int kLignesParPage = 20;

std::unique_ptr<report::Report> CreerBordereauRecouvrement(const DonneesBordereau& d);
// The order forms "ORDRE DE RECOUVREMENT", one page per order of the slip, before the slip itself.
std::unique_ptr<report::Report> CreerOrdresRecouvrement(const DonneesBordereau& d);

// The order forms followed by their slip as one document: one preview, one print job, one
// printingCompleted() (on `report`), so the numbers the forms carry are kept or dropped with the slip.
struct DocumentsRecouvrement {
    std::unique_ptr<report::Report> report;
    std::shared_ptr<const report::Document> document;
};
DocumentsRecouvrement CreerDocumentsRecouvrement(const DonneesBordereau& d);
// The pages of `b` after those of `a`, in one document named and titled as `a`.
std::shared_ptr<const report::Document> Enchainer(const report::Document& a, const report::Document& b);

// The entry list's print "ORDRES DE RECOUVREMENTS": the waiting orders as listed, with the whole
// entry date; sorted by account (`parCompte`), totals per account and, for all establishments
// (`tous`), per establishment; always the general total. `entete`: academy, exercise and the
// current establishment's line.
struct EnteteListe {
    QString academie, etablissement;
    int exercice = 0;
    QDate dateTravail;
};
std::unique_ptr<report::Report> CreerListeOrdres(const std::vector<LigneOrdre>& lignes, bool tous, bool parCompte,
                                                 const EnteteListe& entete);

}  // namespace qor::ledrin::recovery
