#pragma once
// The printed entry sheet of a cash office: the lines grouped by credited account, each group's
// "Total", then the "Total établissement"; the heading names the establishment of the user, the
// journal and the régie.
#include <QString>
#include <memory>
#include <vector>

#include "framework/report_heading.h"
#include "ledrin/receipts/posting/entry_sheets.h"
#include "platform/report/report.h"

namespace qor::ledrin::posting {

struct DonneesFicheEcritures {
    TEntetePage entete;    // the establishment chosen at login, the year and the working date
    EnTeteFE regie;        // the régie's establishment and régisseur, its account
    int numeroJournal = 0;
    std::vector<LigneFE> lignes;  // in account order, then receipt order
};

// "Non" for an admitted receipt ('A'), "Oui" otherwise.
QString LibelleModifie(const QString& etat);

std::unique_ptr<report::Report> CreerEtatFicheEcritures(const DonneesFicheEcritures& d);

}  // namespace qor::ledrin::posting
