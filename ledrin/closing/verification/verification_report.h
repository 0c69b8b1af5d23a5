// The verification report "Verification periodique": one section per control in catalogue order,
// each from its stored verdict and rows, under the page header of the establishment and the title
// "VERIFICATION AU " and the working date. A4 landscape, margins of 6.35 mm.
#pragma once

#include <memory>
#include <vector>

#include "framework/report_heading.h"
#include "ledrin/closing/verification/periodic_verification.h"
#include "platform/report/report.h"

namespace qor::ledrin::verification {

// One printed line of the report. Kinds: 'T' a section title, 'E' the state, 'B' the blocking label,
// 'L' a line of text, 'H' a table header, 'R' a table row, ' ' a blank line.
struct LigneEtat {
    char type = 'L';
    QString texte;
    std::vector<QString> cellules;  // a header's or a row's cells (up to eight)
};

// The lines of the sections of `lignes` whose selection is "Oui" (all the report), or of the one
// control `seul` (a detail preview). Controls 12 to 15 share one section: in the full report it shows
// each of the four, an unselected one as an empty part; in a detail preview only the one asked.
std::vector<LigneEtat> LignesRapport(const TdmAssistVerifPerio& dm, const std::vector<TLignes>& lignes, int seul = 0);

// The report over those lines.
std::unique_ptr<report::Report> CreerEtatVerification(const TEntetePage& entete, const std::vector<LigneEtat>& lignes);

}  // namespace qor::ledrin::verification
