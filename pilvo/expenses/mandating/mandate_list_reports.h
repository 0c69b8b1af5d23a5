#pragma once
// The printed lists of the mandating window: "LISTE DES MANDATS" (one line per mandated liquidation
// or reimputation, rejected rows in parentheses and out of every total, the groups of the sort
// chosen) and "AFFECTATION DES MANDATS A LA NOMENCLATURE DES MARCHES" (one line per market line,
// without the rejection and reaffectation columns when it follows a slip's print). Every printed
// line and group total is computed in code from the module's list rows before the report is built.
#include <QString>
#include <memory>
#include <vector>

#include "pilvo/expenses/mandating/mandate_documents.h"
#include "platform/report/data_source.h"
#include "platform/report/report.h"

namespace qor::pilvo {

// One line of the mandate list as printed.
struct TLigneListeMandat {
    bool rejete = false;
    QString bordereau, mandat, service, domaine, activite, compte, fournisseur, tiers;
    Currency montant;  // the effective amount
    Currency montantReimpute;
    QString date, reference, commentaire, facture, pieces, engagement, origine, liquidation;
    // The amounts as printed: a rejected row's in parentheses.
    QString TexteMontant(const QString& masque) const;
    QString TexteReimpute(const QString& masque) const;
};

std::vector<TLigneListeMandat> LignesListeMandats(const report::DataSource& lignes, const TParametresMandatement& p);

// `tri` the sort index of the list page (its groups), `critere` the criterion line.
std::unique_ptr<report::Report> CreerEtatListeMandats(const report::DataSource& lignes, const TParametresMandatement& p,
                                                      int tri, const QString& critere);

// One line of the market-assignment list as printed.
struct TLigneAffectation {
    bool rejete = false;
    bool premiere = true;  // the first line of its liquidation
    QString bordereau, mandat, service, compte, fournisseur, liquidation, date, reference, reaffectation;
    QString categorie, rubrique, codeRubrique, procedure, epa;
    Currency montant;
};

std::vector<TLigneAffectation> LignesAffectations(const report::DataSource& lignes, const TParametresMandatement& p);

// `apresBordereau`: the list printed after a slip (no "R." nor "REAF" columns, no closing note).
std::unique_ptr<report::Report> CreerEtatAffectationsMarche(const report::DataSource& lignes,
                                                            const TParametresMandatement& p, int tri,
                                                            const QString& critere, bool apresBordereau);

}  // namespace qor::pilvo
