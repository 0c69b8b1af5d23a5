#pragma once
// The four printed documents of the revenue situation: the situation by service or budget line, its
// recapitulation by service, the situation by domain or activity and its recapitulation. A4
// landscape, the suite's page header, the amounts blank when zero (but the totals of the
// recapitulation by domain or activity). Every printed line, totals included, is computed before the
// report is built; the layout is the committed-expense situation's (expense_situation::CreerEtatLignes).
#include <QString>
#include <memory>
#include <vector>

#include "framework/report_heading.h"
#include "pilvo/corrections/revenue_situation/revenue_situation.h"
#include "pilvo/expense_situation/situation_reports.h"
#include "platform/report/report.h"

namespace qor::pilvo::revenue_situation {

using expense_situation::LigneEdition;

QString TitreSituation(const Situation& situation);
QString PresentationSituation(const Situation& situation);
QString ApercuSituation(const Situation& situation);
QString DocumentSituation(const Situation& situation);

std::vector<LigneEdition> LignesEdition(const Situation& situation, const QString& masque);
std::unique_ptr<report::Report> CreerEtatSituation(const Situation& situation, const TEntetePage& entete);

}  // namespace qor::pilvo::revenue_situation
