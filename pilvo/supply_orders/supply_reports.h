#pragma once
// The prints of the supply parameters and of the article catalogue, under the suite's page header.
#include <QStringList>
#include <map>
#include <memory>

#include "framework/report_heading.h"
#include "platform/db/dataset.h"
#include "platform/report/document.h"
#include "platform/report/report.h"

namespace qor::pilvo::supply_orders {

// "Liste des paramètres approvisionnement": one boxed section per table, in the order of the rows of
// Tdmapprovisionnement::LireEditionParametres (SECTION 1 to 8; a table without rows has no section).
std::unique_ptr<report::Report> CreerEtatParametres(db::Dataset& lignes, const TEntetePage& entete);
// "Liste des articles": the catalogue as listed (LIBELLE, REFERENCE, UNITE, PRIX_UNITAIRE, TAUX),
// "0" for an article whose rate is zero or absent.
std::unique_ptr<report::Report> CreerEtatArticles(db::Dataset& articles, const TEntetePage& entete);

// What the documents print of the establishment besides the page header's identity: its contacts, its
// SIRET, the main budget's name for a budget annex, and the zone (first letter of CODE_METROPOLE:
// 'T' hides the SIRET on letterhead paper, 'E' prints the RIB as stored).
struct TCoordonneesEtablissement {
    QString telephone, telecopie, email, siret, budgetPrincipal;
    bool annexe = false;
    QChar zone = QLatin1Char(' ');
};

// What the order form and the supply sheet print besides their rows: letterhead paper (no establishment
// block), a duplicate, the regroupments' references (" 12/13", MiseEnFormeReference), the
// establishment's invoice copies; for a supply sheet its internal copy number (0: none) and each
// order's budget lines, one text line each.
struct TOptionsBonCommande {
    bool papierEntete = false;
    bool duplicata = false;
    std::map<long long, QString> references;
    int nbFactures = 1;
    TCoordonneesEtablissement etablissement;
    int copie = 0;
    std::map<long long, QStringList> imputations;
};

// "Bon de commande": one form per regroupment (a new page numbered from 1), the article lines, then the
// totals over the form, message, delivery, validity, signatories, invoicing and bank blocks. A form of
// 17 to 39 lines prints its footer at the top of the next page.
std::unique_ptr<report::Report> CreerBonCommande(db::Dataset& bons, const TEntetePage& entete,
                                                 const TOptionsBonCommande& options);

// "Fiche d'approvisionnement": one sheet per order (a new page numbered from 1, "Page n° x/y"), its
// budget lines, the article lines with their HT amount, the totals, the internal observations and
// recipient, and "Duplicata interne  n° <copy>" for a numbered copy.
std::unique_ptr<report::Report> CreerFicheAppro(db::Dataset& fiches, const TEntetePage& entete,
                                                const TOptionsBonCommande& options);
// The copies 2 to `exemplaires` of the supply sheets, each with its number, as one document that
// follows the first copy wherever it is printed; null below two copies. The report it was laid out
// from is left in `rapport` (the follower's document name).
std::shared_ptr<report::Document> CopiesFiche(db::Dataset& fiches, const TEntetePage& entete,
                                              const TOptionsBonCommande& options, int exemplaires,
                                              std::unique_ptr<report::Report>& rapport);

// The copies `de` to `a` of the supply sheets, each with its number, as one document (null when `a` is
// below `de`); the report of the first is left in `rapport`.
std::shared_ptr<report::Document> ExemplairesFiche(db::Dataset& fiches, const TEntetePage& entete,
                                                   const TOptionsBonCommande& options, int de, int a,
                                                   std::unique_ptr<report::Report>& rapport);
// Appends the pages of `source` to `cible`, its fonts and images carried over.
void AjouterPages(report::Document& cible, const report::Document& source);

// The SIRET in groups of 3, 3, 3 and 5.
QString TexteSiret(const QString& siret);
// A RIB as bank code, branch code, account and key separated by blanks, as stored in zone 'E'.
QString TexteRib(const QString& rib, QChar zone);

// The last date an order form is valid: 15 February of the next year for an anticipated order ('O'),
// of the year for a received one ('R'), otherwise the edition date plus 45 days, at most 31 December.
QDate DateValiditeBon(const QString& anticipe, const QDate& edition, int exercice);
// An IBAN in groups of four.
QString TexteIban(const QString& iban);

// A rate as the parameter print shows it: two decimals and "%".
QString TexteTauxPourcent(const QString& taux);

}  // namespace qor::pilvo::supply_orders
