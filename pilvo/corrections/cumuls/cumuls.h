#pragma once
// The cumulative operations of the year per account (compte par nature) of the current establishment,
// read only: on the expense side the mandated liquidation lines, those of reversal mandates and the
// reversements on an order; on the revenue side the totals of the server procedure recettes_cumul.
// A re-imputed amount counts once: on its receiving line once the re-imputation is validated or
// certified (and not rejected), and no longer on its source line; while it is pending, on the source
// line only.
#include <QString>
#include <optional>
#include <vector>

#include "framework/session_context.h"
#include "platform/db/query.h"
#include "platform/text/currency.h"

namespace qor {
class TdmMain;
}

namespace qor::pilvo::cumuls {

// One row of the expense window: an empty sum stays empty in the grid and counts 0 in the net.
struct TLigneCumulDepenses {
    QString compte;
    std::optional<Currency> mandats, mandatsExtourne, reversements;
    Currency MontantNet() const;
};

// One row of the revenue window, as recettes_cumul gives it.
struct TLigneCumulRecettes {
    QString compte, libelle;
    int compteId = -1;
    std::optional<Currency> recettes, recettesExtourne, reductions;
    Currency montantNet;
};

// A line of the account drop-down: its text ("number - label") and what it selects (the expense
// window: the account number; the revenue window: the account's id).
struct TCompteCumul {
    QString texte, valeur;
};

class TdmCumuls {
  public:
    TdmCumuls(TdmMain& dm, const SessionContext& session);

    // The windows' lists: the expense query (columns COMPTE, MANDATS, MANDATSEXT, REVERSEMENTS,
    // LIBELLE) and the call of recettes_cumul, their values bound; the caller opens them.
    void DefinirRequeteDepenses(db::Query& q, const QString& numero = {});
    void DefinirRequeteRecettes(db::Query& q, int compteId = -1);
    // The expense rows, every account or (`numero` not empty) that account number only.
    std::vector<TLigneCumulDepenses> CumulDepenses(const QString& numero = {});
    // The accounts the expense window lists, by number.
    std::vector<TCompteCumul> ComptesDepenses();
    // The revenue rows, every account or (`compteId` >= 0) that account only.
    std::vector<TLigneCumulRecettes> CumulRecettes(int compteId = -1);
    std::vector<TCompteCumul> ComptesRecettes();

  private:
    TdmMain& dm_;
    SessionContext session_;
};

// The column totals a print ends with.
struct TTotauxCumul {
    Currency a, b, c, net;
};
TTotauxCumul Totaux(const std::vector<TLigneCumulDepenses>& lignes);
TTotauxCumul Totaux(const std::vector<TLigneCumulRecettes>& lignes);

}  // namespace qor::pilvo::cumuls
