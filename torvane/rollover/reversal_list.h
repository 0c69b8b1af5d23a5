#pragma once
// The list of the previous year's reversal orders not fully realised, payment orders then revenue
// orders, by establishment with their initial and realised totals: the change of year of a budget
// base goes on only once it has printed.
#include <QString>
#include <memory>

#include "framework/report_heading.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/report/report.h"

namespace qor::torvane::rollover {

std::unique_ptr<db::Query> RequeteMandatsExtourne(db::Connection& ancienne);
std::unique_ptr<db::Query> RequeteRecettesExtourne(db::Connection& ancienne);

// The page's title for what remains; empty when nothing remains.
QString TitreExtourne(bool mandats, bool recettes);
// The preview's caption for what remains.
QString TitreApercuExtourne(bool mandats, bool recettes);

// A number without its leading zeros (only zeros: empty).
QString SansZerosDeTete(const QString& numero);

// The list over both queries; a part whose query is empty is left out.
std::unique_ptr<report::Report> CreerListeExtourne(db::Dataset& mandats, db::Dataset& recettes, const TEntetePage& entete,
                                                   const QString& masque);

}  // namespace qor::torvane::rollover
