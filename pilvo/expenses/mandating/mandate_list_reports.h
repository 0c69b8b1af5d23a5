#pragma once
// The printed mandate lists: "Liste des mandats" (the mandated liquidations and reimputations) and
// "Mandats - affectations de marches" (their split over the procurement nomenclature), both A4
// landscape on the suite's page header, from the dataset DefinirRequeteEdition prepared. Every line,
// group total and general total is computed before the report is built: a rejected row prints its
// amount between brackets and counts in no total.
#include <QString>
#include <memory>
#include <vector>

#include "framework/report_heading.h"
#include "platform/db/dataset.h"
#include "platform/report/report.h"

namespace qor::pilvo::mandating {

struct LigneListeMandats {
    enum Genre : char { Ligne = 'R', Reimputation = 'I', Total = 'T', TotalGeneral = 'G', Legende = 'L' };
    Genre genre = Ligne;
    bool rejet = false;
    // The printed columns: bordereau, mandat, service, domaine, activite, compte, fournisseur (tiers),
    // montant, date, reference / commentaire / facture, pieces, engagement, origine, liquidation.
    QString bordereau, mandat, service, domaine, activite, compte, fournisseur, montant, date, reference, pieces,
        engagement, origine, liquidation;
};

struct OptionsListeMandats {
    int tri = 0;                // the sort choice: its groups (service, service and account, account, supplier, origin)
    QString ligneCritere;       // the criterion line under the title
    bool exerciceCourant = true;  // the invoice number is printed for the current year only
    QString masque;             // the amount mask
};

// Every printed line of the mandate list, from the rows of tqEditionListe (list kind 1).
std::vector<LigneListeMandats> LignesListeMandats(db::Dataset& lignes, const OptionsListeMandats& options);
std::unique_ptr<report::Report> CreerListeMandats(db::Dataset& lignes, const OptionsListeMandats& options,
                                                  const TEntetePage& entete);

struct LigneListeMarche {
    enum Genre : char { Ligne = 'R', Total = 'T', TotalGeneral = 'G', Note = 'N' };
    Genre genre = Ligne;
    bool rejet = false;
    QString bordereau, mandat, service, compte, fournisseur, liquidation, date, reference, reaffectation, categorie,
        rubrique, procedure, epa, montant;
};

struct OptionsListeMarche {
    // The sort choice and its groups: service with service and account inside (1), account (2),
    // supplier (3), category (5), heading (6), procedure (7); none for the others.
    int tri = 0;
    QString ligneCritere;
    bool apresBordereau = false;  // printed after a slip: no "R." nor "REAF" column, no closing note
    QString masque;
};

// Every printed line of the market-assignment list, from the rows of tqEditionListe (list kind 2), with
// each group of the sort closed by "TOTAL", its key and its total. A rejected row counts in no service
// total; in the other totals it counts only when the "R." column is left out (after a slip).
std::vector<LigneListeMarche> LignesListeMarche(db::Dataset& lignes, const OptionsListeMarche& options);
std::unique_ptr<report::Report> CreerListeMarche(db::Dataset& lignes, const OptionsListeMarche& options,
                                                 const TEntetePage& entete);

}  // namespace qor::pilvo::mandating
