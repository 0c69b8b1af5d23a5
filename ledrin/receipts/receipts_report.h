#pragma once
// The printed lists of the receipts: "ENCAISSEMENTS EN ATTENTE" (one row per line of a pending
// receipt, subtotals by payment account under that sort), "ENCAISSEMENTS POUR ORDRE (NON) AFFECTES"
// (30 rows a page, "Total"), and the branch and town lists; all on the one page header.
#include <QString>
#include <QStringList>
#include <memory>

#include "framework/report_heading.h"
#include "ledrin/receipts/receipts.h"
#include "platform/db/query.h"
#include "platform/report/report.h"

namespace qor {
class TdmMain;
}

namespace qor::ledrin::receipts {

// The rows of the receipts list under the list's filter; its columns are those the report prints.
std::unique_ptr<db::Query> RechercherDonneesReport(TdmMain& dm, const FiltreEncaissements& filtre);
// The line under the title that tells the list's selection (`recherche`: the search item's text as
// the list shows it); empty for every receipt.
QString SousTitreEncaissements(const FiltreEncaissements& filtre, const QString& recherche);
// `donnees` stays open while the report lives; `parCompte`: the list's sort by payment account.
std::unique_ptr<report::Report> CreerEtatEncaissements(db::Dataset& donnees, const TEntetePage& entete, bool parCompte,
                                                       const QString& sousTitre = {});

// The rows of a "pour ordre" list: allocated (the lines of the receipts) or not (the receipts without
// origin account). `etablissementId` empty: the user's establishments (`etablissementsUtilisateur`,
// none: all). `total` receives the list's grand total.
std::unique_ptr<db::Query> RechercherDonneesReportPourOrdre(TdmMain& dm, bool affectes, const QString& etablissementId,
                                                           const QStringList& etablissementsUtilisateur, Currency& total);
std::unique_ptr<report::Report> CreerEtatEncaissementsPourOrdre(db::Dataset& donnees, const TEntetePage& entete,
                                                                bool affectes, const QString& sousTitre, Currency total);

}  // namespace qor::ledrin::receipts
