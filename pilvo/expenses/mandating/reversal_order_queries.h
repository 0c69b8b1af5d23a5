#pragma once
// What the reversal-order detail dialog reads of one reversal: its order, slip, rejection, budget
// line, the liquidation line it reverses and its split over the procurement nomenclature. The
// reversal slips have no data module of their own in this program yet: the dialog reads through this
// interface, and `TRequetesReversementSemees` answers from rows given to it (the reversal-documents
// window will hand its own module's answers the same way).
#include <QDate>
#include <QString>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "platform/text/currency.h"

namespace qor::pilvo::mandating {

struct TDetailReversement {
    QString numeroOrdre, numeroBord;
    QDate dateMandatement;  // the reversal slip's print date
    QString libelleRejet;
    QDate dateEditionRejet;
    QString codeService, codeDomaine, codeActivite, compte;  // each "code - label"
    std::int64_t liquidationImputationId = 0;                // 0: no prior mandate
    QString numeroOrigBord, numeroOrigLiq, numeroOrigMandat;
    std::int64_t fournisseurId = -1;
    Currency montant;
    QDate dateSaisie;
    int nbPiecesModifie = 0;
    QString reference, marche, commentaire, noFacture;

    bool AvecMandatPrealable() const { return liquidationImputationId != 0; }
};

// One line of a reversal's split.
struct TLigneMarcheReversement {
    std::int64_t nomenclatureId = -1;
    QString epcp;
    Currency montant;
    std::int64_t rubriqueId = -1;
    std::int64_t procedureId = -1;
    int reaffectation = 0;
};

class TRequetesReversement {
  public:
    virtual ~TRequetesReversement() = default;
    // The reversal of the current establishment; nullopt when there is none with that identifier.
    virtual std::optional<TDetailReversement> Reversedetail(std::int64_t reversementId) = 0;
    virtual std::vector<TLigneMarcheReversement> LireInfosMarche(std::int64_t reversementId) = 0;
};

class TRequetesReversementSemees : public TRequetesReversement {
  public:
    void Ajouter(std::int64_t id, TDetailReversement detail, std::vector<TLigneMarcheReversement> marche = {});
    std::optional<TDetailReversement> Reversedetail(std::int64_t reversementId) override;
    std::vector<TLigneMarcheReversement> LireInfosMarche(std::int64_t reversementId) override;

  private:
    std::map<std::int64_t, TDetailReversement> details_;
    std::map<std::int64_t, std::vector<TLigneMarcheReversement>> marches_;
};

}  // namespace qor::pilvo::mandating
