#pragma once
// The prints of the supply parameters and of the article catalogue, under the suite's page header.
#include <memory>

#include "framework/report_heading.h"
#include "platform/db/dataset.h"
#include "platform/report/report.h"

namespace qor::pilvo::supply_orders {

// "Liste des paramètres approvisionnement": one boxed section per table, in the order of the rows of
// Tdmapprovisionnement::LireEditionParametres (SECTION 1 to 8; a table without rows has no section).
std::unique_ptr<report::Report> CreerEtatParametres(db::Dataset& lignes, const TEntetePage& entete);
// "Liste des articles": the catalogue as listed (LIBELLE, REFERENCE, UNITE, PRIX_UNITAIRE, TAUX),
// "0" for an article whose rate is zero or absent.
std::unique_ptr<report::Report> CreerEtatArticles(db::Dataset& articles, const TEntetePage& entete);

// A rate as the parameter print shows it: two decimals and "%".
QString TexteTauxPourcent(const QString& taux);

}  // namespace qor::pilvo::supply_orders
