#pragma once
// The cheque slips' parameters as the accounting agency sets them: for the establishment's treasury
// account the "BANC" (cheques) and "CARTE" (bank cards) slips, for the agency's postal account the
// "CCP" slips, and the agency's Farpi treasury account with its "FARPI" slips. Each kind names the
// payment account whose receipts go on it and the most receipts on one slip. One save writes every
// kind in one transaction, or nothing.
#include <QString>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "framework/session_context.h"

namespace qor {
class TdmMain;
}

namespace qor::ledrin::slips {

struct ParametreBordereau {
    bool actif = false;
    std::int64_t compteCgId = 0;
    int nbMax = 0;
};

struct ParametresBordereaux {
    ParametreBordereau tresor, carte, ccp, farpi;
    // 'O' in AGENCES.FARPI: the agency uses Farpi slips on the deposit account FARPI_ID.
    bool supportFarpi = false;
    std::int64_t compteFarpiId = 0;
};

// The field a refusal puts the focus on.
enum class ChampBordereau { CompteTresor, NbTresor, CompteCarte, NbCarte, CompteCCP, NbCCP, CompteFarpi, NbFarpi, DepotFarpi };

struct RefusBordereaux {
    QString message;
    ChampBordereau champ;
};

// Most receipts a slip may take, by kind.
constexpr int kNbMaxTresor = 200;
constexpr int kNbMaxAutres = 10000;

class TdmParametresBordereaux {
  public:
    TdmParametresBordereaux(TdmMain& dm, const SessionContext& ctx);

    ParametresBordereaux Charger();
    // The establishment's payment accounts a slip may name (class 5): id and number.
    std::vector<std::pair<std::int64_t, QString>> ComptesPaiement();
    // The agency's deposit accounts a Farpi account may be: id and bank details.
    std::vector<std::pair<std::int64_t, QString>> ComptesDepot();
    // The first refusal of the input, nullopt when it may be saved.
    static std::optional<RefusBordereaux> Controler(const ParametresBordereaux& p);
    // Checks, then writes every kind in one transaction: a kind ticked gets its row (inserted or
    // updated), a kind unticked loses it. Throws EBordereau with the refusal's text.
    void Enregistrer(const ParametresBordereaux& p);

  private:
    TdmMain& dm_;
    SessionContext ctx_;
    std::int64_t depotTresor();
    std::int64_t depotCCP();
    ParametreBordereau lire(const QString& type, std::int64_t depot);
    void ecrire(const QString& type, std::int64_t depot, const ParametreBordereau& p);
};

}  // namespace qor::ledrin::slips
