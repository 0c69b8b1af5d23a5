#pragma once
// The habilitation parameters of the current cash office as the last reception left them: its
// receipts side, its advances side, their natures, its means of payment with the deposit account; and
// their print, a portrait document of one section per side and one for the means.
#include <QString>
#include <memory>
#include <vector>

#include "vavuv/posting/cash_office_posting.h"

namespace qor::report {
class Report;
}

namespace qor::vavuv::receptions {

struct ParametresHabilitation {
    int periodiciteRecettes = 0;
    Currency recettesMois, encaisseMax, fondsCaisse;
    int periodiciteAvance = 0;
    Currency depensesMois, avance;
    QString serviceUnique;
    struct Nature {
        QString code, libelle;
        Currency maximum;
    };
    std::vector<Nature> naturesRecettes, naturesDepenses;
    struct Moyen {
        QString code, libelle;
        bool recettes = false, avances = false;
        QString nbCheques;
    };
    std::vector<Moyen> moyens;  // one line per code, both sides joined
    // The treasury deposit account ("DEPOTT"), when it has bank details.
    bool depot = false;
    QString depotRib, depotIban, depotBic;
    Currency depotMaximum;
};

// The grid's "Habilité": "En Recettes", "En Avances", "En Recettes et Avances" (blank for neither).
QString HabiliteGrille(const ParametresHabilitation::Moyen& m);
// The print's: "En Recettes", "En Avances", "En Avances et Recettes".
QString HabiliteEdition(const ParametresHabilitation::Moyen& m);

class TdmParamHabilitation : public posting::TdmRegiesMod {
  public:
    using posting::TdmRegiesMod::TdmRegiesMod;
    ParametresHabilitation Lire();
    // The portrait document: the general page, then a section per side of the type, then the means.
    // `sepa`: the deposit account is shown by its IBAN (in groups of four) and BIC, else its RIB.
    std::unique_ptr<report::Report> Document(const ParametresHabilitation& p, bool sepa);

  private:
    ParametresHabilitation lireDonnees();
};

}  // namespace qor::vavuv::receptions
