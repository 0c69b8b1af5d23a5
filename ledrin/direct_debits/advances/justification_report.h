#pragma once
// The prints of the advance account's justification: the recapitulation (with its footnote when the
// balance differs from the debtors' advances) and the list of the debtors holding an advance (with its
// footnote when they differ once rounded).
#include <memory>

#include "framework/report_heading.h"
#include "ledrin/direct_debits/advances/justification.h"
#include "platform/report/report.h"

namespace qor::ledrin::direct_debits::advances {

std::unique_ptr<report::Report> CreerRecapitulatif(const TEntetePage& entete, const EtablissementJustification& etab,
                                                   const Justification& j);
// The list behind one figure (Justification::Liste*: 0 advances brought forward, 1 advance
// collections, 2 receipts on advance, 3 refunds), with its total.
std::unique_ptr<report::Report> CreerListeFigure(const TEntetePage& entete, const EtablissementJustification& etab,
                                                 const Justification& j, int figure);
std::unique_ptr<report::Report> CreerListeAvances(const TEntetePage& entete, const EtablissementJustification& etab,
                                                  const Justification& j, int decimales);

}  // namespace qor::ledrin::direct_debits::advances
