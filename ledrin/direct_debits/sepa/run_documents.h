#pragma once
// The documents of a direct-debit run printed from its lines in memory: the list of the debtors to
// collect (all of them, or only those whose amount differs from their schedule) and, for each
// sequence with a positive total, the transmission sheet of its SEPA file.
#include <QDate>
#include <memory>

#include "framework/report_heading.h"
#include "ledrin/direct_debits/run/records.h"
#include "ledrin/direct_debits/sepa/run_execution.h"
#include "platform/report/report.h"

namespace qor::ledrin::direct_debits::sepa {

// "PRELEVEMENTS A EFFECTUER"; null when no line is to print.
std::unique_ptr<report::Report> CreerListeAPrelever(const TEntetePage& entete, const PlanPrelevement& plan, int trimestre, int exercice,
                                                    bool differences);
// "DEBITEURS NON PRELEVES" of an adjustment run, with the total to refund; null when none.
std::unique_ptr<report::Report> CreerListeNonPreleves(const TEntetePage& entete, const PlanPrelevement& plan, int trimestre,
                                                      int exercice);
// "BORDEREAU DES PRELEVEMENTS EFFECTUES" of one sequence: its collections (amount rounded not 0).
std::unique_ptr<report::Report> CreerBordereauPrelevements(const PlanPrelevement& plan, const run::TSequence& sequence,
                                                           const QDate& dateTravail);
// "BORDEREAU DE TRANSMISSION D'UN FICHIER DE SDD" of one sequence, the file made on `jour`.
std::unique_ptr<report::Report> CreerBordereauTransmission(const TEntetePage& entete, const PlanPrelevement& plan,
                                                           const run::TSequence& sequence, const QDate& jour);

}  // namespace qor::ledrin::direct_debits::sepa
