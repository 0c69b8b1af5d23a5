#pragma once
// The validation of the waiting DAOs of an establishment: every completed other expense and cash-office
// expense becomes one liquidation of its own kind ("D", "R"), the petty expenses are grouped by chosen
// service and account (and market flag) into one liquidation each ("M") that carries the next
// petty-expense slip number in its reference; rejected DAOs are not liquidated. It runs inside the
// transaction TdmDAO::ValiderDepenses opened, after the receptions to confirm were read and locked,
// and reads only the DAOs of those receptions, with locking reads (what others committed counts).
#include <QString>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/text/currency.h"

#include "pilvo/expenses/dao/dao.h"

namespace qor::pilvo::liquidations {
class TdmLiquidations;
class TObjLiquidation;
}  // namespace qor::pilvo::liquidations

namespace qor::pilvo::budget {
class TImputationList;
}  // namespace qor::pilvo::budget

namespace qor::pilvo::market {
class TAffectationMarche;
}  // namespace qor::pilvo::market

namespace qor::pilvo::dao {

class TValiderDAO {
  public:
    TValiderDAO(TdmDAO& dao, liquidations::TdmLiquidations& liquidations);
    ~TValiderDAO();
    TValiderDAO(const TValiderDAO&) = delete;
    TValiderDAO& operator=(const TValiderDAO&) = delete;

    // Kind 2 the completed "D" DAOs, kind 3 the completed "R" ones.
    void ValiderDepensesDuType(int genre);
    // The petty expenses on market, then off market.
    void ValiderMenuesDepenses();
    void ValiderMenuesSurMarche() { validerMenues(QStringLiteral("O")); }
    void ValiderMenuesHorsMarche() { validerMenues(QStringLiteral("N")); }

    // The liquidations created so far.
    int NbLiquidations() const { return nbLiquidations_; }

  private:
    // What one liquidation of the validation is made of, beside its lines and split.
    struct TInfosLiquidation {
        QString origine;
        std::int64_t fournisseurId = -1;
        Currency montant;
        int nbPieces = 0;
        QString reference;
        QString commentaire;
        QString marche = QStringLiteral("N");
    };

    // A liquidation waiting in the batch: its infos and its lines (budget line, amount).
    struct TEnAttente {
        TInfosLiquidation infos;
        std::vector<std::pair<int, Currency>> lignes;
    };

    TdmDAO& dao_;
    liquidations::TdmLiquidations& liquidations_;
    std::unique_ptr<liquidations::TObjLiquidation> objet_;
    std::unique_ptr<budget::TImputationList> lignes_;
    std::unique_ptr<market::TAffectationMarche> affectation_;
    bool epcp_ = false;
    int nbLiquidations_ = 0;
    int bordereauMenue_ = -1;         // the petty-expense slip number, read once
    std::vector<TEnAttente> enAttente_;  // liquidations not yet written, in creation order

    // The batch written: a few multi-row statements for all the waiting liquidations, their lines
    // and their market-flag rows, their identifiers drawn in one block and their numbers following
    // the greatest, read once.
    void ecrireEnAttente();

    void validerMenues(const QString& marche);
    // A liquidation of the validation: one without a procurement split waits in the batch; one with a
    // split is inserted at once by the liquidation object, after the batch (numbers keep their order).
    void inserer(const TInfosLiquidation& infos, bool avecAffectation = true);
    void chargerAffectations(int daoId);
    void chargerAffectationsMenues(int serviceId, int compteId);
    int compteReference(int compteId);
};

}  // namespace qor::pilvo::dao
