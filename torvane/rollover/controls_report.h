#pragma once
// The report of the checks made before the change of year ("Basc - Resultat controles"): one
// section per accounting that found something (general accounting, budget accounting, cash
// offices), each in its blocking and non-blocking parts, every check that found something under its
// title with the lines its results give.
#include <memory>

#include "framework/report_heading.h"
#include "platform/report/report.h"
#include "torvane/rollover/rollover_checks.h"

namespace qor::torvane::rollover {

// What the report shows: `typeBase` 0 or 2 the general accounting, 1 or 2 the budget accounting,
// `regies` the cash offices; each section only when one of its checks found something.
std::unique_ptr<report::Report> CreerEtatControles(const ResultatsControles& resultats, int typeBase, bool regies,
                                                   const TEntetePage& entete);

// An account number as the list of suppliers sharing one prints it: an IBAN (its first character a
// capital letter) in groups of four characters separated by blanks, the last group what remains; any
// other number as stored.
QString CompteEnGroupes(const QString& compte);
// A RIB as the non-SEPA lists print it: bank (1-5), branch (6-10), account (11-21) and key (22-23)
// separated by blanks.
QString RibDecoupe(const QString& rib);

}  // namespace qor::torvane::rollover
