#pragma once
// The prints of the supply parameters and of the article catalogue, under the suite's page header.
#include <map>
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

// What the order form prints besides its rows: letterhead paper (no establishment block), a duplicate,
// the regroupments' references (" 12/13", MiseEnFormeReference) and the establishment's invoice copies.
struct TOptionsBonCommande {
    bool papierEntete = false;
    bool duplicata = false;
    std::map<long long, QString> references;
    int nbFactures = 1;
};

// "Bon de commande": one form per regroupment (a new page numbered from 1), the article lines, then the
// totals over the form, message, delivery, validity, signatories, invoicing and bank blocks. A form of
// 17 to 39 lines prints its footer at the top of the next page.
std::unique_ptr<report::Report> CreerBonCommande(db::Dataset& bons, const TEntetePage& entete,
                                                 const TOptionsBonCommande& options);

// The last date an order form is valid: 15 February of the next year for an anticipated order ('O'),
// of the year for a received one ('R'), otherwise the edition date plus 45 days, at most 31 December.
QDate DateValiditeBon(const QString& anticipe, const QDate& edition, int exercice);
// An IBAN in groups of four.
QString TexteIban(const QString& iban);

// A rate as the parameter print shows it: two decimals and "%".
QString TexteTauxPourcent(const QString& taux);

}  // namespace qor::pilvo::supply_orders
