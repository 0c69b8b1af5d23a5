#pragma once
// The establishment's working capital: the amount at its last financial account and the withdrawals
// already authorised, kept in FONDS_ROULEMENT (one row per establishment), the withdrawals the budget
// already authorises and the one the pending decisions propose, both computed exactly from the budget
// lines and never negative, and the printed sheet "Fonds de roulement saisi".
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

#include "framework/main_data_module.h"
#include "framework/record_fingerprint.h"
#include "framework/report_heading.h"
#include "framework/session_context.h"
#include "platform/report/report.h"
#include "platform/text/currency.h"

namespace qor::pilvo::budget_decisions {

struct TFondsRoulement {
    Currency compteFinancier, prelevAutorise, prelevPropose;
    Currency estime() const { return compteFinancier - prelevAutorise - prelevPropose; }
};

class TdmFondsRoulement {
  public:
    TdmFondsRoulement(TdmMain& dm, const SessionContext& session);

    // Reads the establishment's row; false when it has none (the amount then reads 0).
    bool Lire();
    bool Existe() const { return fondId_ >= 0; }
    Currency CompteFinancier() const { return compteFinancier_; }
    Currency PrelevAutoriseEnregistre() const { return prelevAutorise_; }

    Currency PrelevementsAutorises();
    Currency PrelevementPropose();

    // Inserts or updates the row in one transaction; a row another user inserted meanwhile is updated
    // instead of doubled. False after telling the user.
    // Another workstation's save committed since the row was read (or while this save was under
    // way) is told ("modifiées par un autre utilisateur") and nothing of this save is written; the
    // other's values are then the ones held.
    bool Enregistrer(Currency compteFinancier, Currency prelevAutorise);
    // Run once the save's transaction is open, before its locking read: tests put another
    // workstation's save there.
    void SetSondeSauvegarde(std::function<void()> sonde) { sonde_ = std::move(sonde); }

    static std::unique_ptr<report::Report> CreerEtat(const TFondsRoulement& f, const TEntetePage& entete);

  private:
    std::function<void()> sonde_;
    TdmMain& dm_;
    SessionContext session_;
    std::int64_t fondId_ = -1;
    Currency compteFinancier_, prelevAutorise_;
    EmpreinteEnregistrement empreinte_;  // the row as read, when there was one
    bool lu_ = false;                    // Lire was called: what the dialog shows was read
    db::Connection& connexion() { return dm_.MyConnection(); }
};

}  // namespace qor::pilvo::budget_decisions
