#pragma once
// The prints of what a reading will receive: "RESPONSABLES A RECEPTIONNER" (every person and pupil,
// the category column only when the establishment manages categories, the note on the pupils without
// a person) and, in update mode, "ELEVES A METTRE A JOUR" (old and new category) and, landscape,
// "INFORMATIONS BANCAIRES A METTRE A JOUR" (the base's IBAN and BIC, then the file's); 34 lines a
// page, each page closed by a rule.
#include <memory>
#include <vector>

#include "framework/report_heading.h"
#include "ledrin/direct_debits/import/pupils_import.h"
#include "platform/report/report.h"

namespace qor::ledrin::direct_debits::import {

std::unique_ptr<report::Report> CreerEtatResponsables(const TEntetePage& entete, const QString& etablissement,
                                                      const std::vector<LigneEdition>& lignes, bool categories);
std::unique_ptr<report::Report> CreerEtatElevesAMettreAJour(const TEntetePage& entete, const QString& etablissement,
                                                            const std::vector<LigneEdition>& lignes);
std::unique_ptr<report::Report> CreerEtatChangementsBancaires(const TEntetePage& entete, const QString& etablissement,
                                                              const std::vector<LigneBancaire>& lignes);

}  // namespace qor::ledrin::direct_debits::import
