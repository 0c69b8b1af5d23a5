#pragma once
// The authorisation sheet ("Habilitation de vavuv"): the summary of one authorisation, the annex the
// creation decision refers to. A receipt section and an advance section (a mixed authorisation has
// both, the advance one on a new page), each with its dates, object, duration, régisseur, surety and
// indemnity, its limits, its means of payment (a deposit means with its bank details) and its natures.
// Built from what one authorisation prints, read whole beforehand.
#include <QDate>
#include <QString>
#include <memory>
#include <vector>

#include "platform/text/currency.h"

namespace qor::report {
class Report;
}

namespace qor::ledrin::cash_office_rights {

struct FicheHabilitation {
    QString academie, etablissementId, patronyme, ville;
    int exercice = 0;
    QDate dateTravail;
    QString type;  // "RR", "RA", "RRA"
    QDate dateHabilitation, debut, fin;
    QString objet;
    int duree = 365;
    QString regisseur, grade, suppleant;
    Currency caution, indemnite;
    QString compteRecettes, compteAvances;  // the numbers of each part's authorisation account
    Currency recettesMensuelles, encaisseMax, fondsCaisse;
    int periodiciteRecettes = 0;
    Currency depensesMensuelles, avance;
    int periodiciteAvances = 0;
    QString service;  // its code; empty for every service
    struct Moyen {
        QString code, libelle, compte, cote;  // cote: AVANCE_RECETTE
        bool depot = false, bordereau = false;
        int cheques = 0;
    };
    std::vector<Moyen> moyens;
    QString rib, bic, iban;  // the authorisation's deposit account
    struct Nature {
        QString code, libelle, compte;
        Currency maximum;
    };
    std::vector<Nature> naturesRecettes, naturesDepenses;
};

// "Permanente", or "Du <start> au <end> (<n> jours)" (" jour)" for one day or less).
QString TexteDureeFiche(int duree, QDate debut, QDate fin);
// "<n> Jour" below 2, "<n> Jours" from 2.
QString TextePeriodicite(int jours);
// `sepa`: a deposit means shows its BIC and IBAN in place of its RIB; `zone` "E": the RIB as stored.
std::unique_ptr<report::Report> RapportFiche(const FicheHabilitation& f, bool sepa, QChar zone);

}  // namespace qor::ledrin::cash_office_rights
