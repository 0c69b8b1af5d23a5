#pragma once
// The report "Ecritures automatiques en attente" over the print query of the waiting entries
// (TdmVisuEcritureAttente::PreparerImpression first).
#include <memory>

#include "framework/report_heading.h"
#include "platform/report/report.h"

namespace qor::ledrin::budget_exchange {

class TdmVisuEcritureAttente;

// The subtitle: the page's caption when one page is printed, the selection's text unless "Tous",
// " par " and the sort; a blank line from the validation wizard. The selection's ending agrees with
// the tab the print was asked from (`onglet`), whether that tab or every tab is printed.
QString SousTitreImpression(int selection, const QString& texteSelection, const QString& texteTri, int page,
                            const QString& titrePage, bool assistant, int onglet);
std::unique_ptr<report::Report> CreerEtatEcrituresAttente(TdmVisuEcritureAttente& dm, const TEntetePage& entete,
                                                          int tri, const QString& sousTitre);

}  // namespace qor::ledrin::budget_exchange
