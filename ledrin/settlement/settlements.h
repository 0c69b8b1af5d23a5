#pragma once
// The settlements: per deposit account, the validated payments that the settlement pays by transfer
// (not deferred, not pour ordre, on a payment account of function "PMTD" for internal lines and manual
// payments) gathered under a number counted per establishment owning the account, and stamped with it.
// The tree of settlements, the detail reads, the checks made before a settlement, the Banque de France
// calendar and the run itself, in one journalled transaction.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <vector>

#include "framework/session_context.h"
#include "platform/db/statement.h"
#include "platform/text/currency.h"

namespace qor {
class TdmMain;
}

namespace qor::ledrin::settlement {

struct TNoeudReglement {
    std::int64_t reglementId = -1;  // -1: the payments awaiting settlement
    QDateTime date;
    int numero = -1;
    int compteDepotId = 0;
    QString Texte() const;
};

struct TNoeudEtablissement {
    QString etablissementId;
    int dernierNumero = 0;
    std::vector<TNoeudReglement> reglements;  // "en attente" first, then by number descending
};

class TdmReglement {
  public:
    TdmReglement(TdmMain& dm, const SessionContext& ctx);

    // The agency's deposit account (the current establishment's), then each establishment owning its
    // own account, by code; an establishment with neither settlement nor awaiting payment has no node.
    std::vector<TNoeudEtablissement> ConstruireArbre();
    // The awaiting payments of a deposit account (-1) or those of a settlement: rows and total.
    struct Detail {
        int lignes = 0;
        Currency total;
    };
    Detail VisuDetailReglement(int compteDepot, std::int64_t reglement);

    // The checks before a settlement. A read that fails stops the settlement (EQorError).
    bool ExisteOrdreNonEdite(int compteDepot);
    bool ExistePtsAttenteValidation(int compteDepot);
    bool InfoTeneurOK(const QString& etablissement);
    bool ReglAvantSEPA(std::int64_t reglement);
    // 'O' open, 'F' closed (also for a day without a row), 'I' not known.
    QChar StatutCalendrierBDF(const QDate& date);

    // In the caller's transaction: the owner's last number read under lock, the settlement inserted
    // with the next one; its id and number.
    struct Reglement {
        std::int64_t id = 0;
        int numero = 0;
    };
    Reglement CreerReglement(int compteDepot, const QDateTime& date);
    int MajLignesPaiements(std::int64_t reglement, int compteDepot);
    int MajPaiementsManuels(std::int64_t reglement, int compteDepot);
    int MajPaiementsExternes(std::int64_t reglement, int compteDepot);

    // A new settlement of the deposit account: the checks, then, in one journalled transaction, the
    // settlement and the stamping of its payments, committed. EQorError with the text to show.
    Reglement Executer(int compteDepot);

  private:
    QString proprietaire(int compteDepot);

    TdmMain& dm_;
    SessionContext ctx_;
};

}  // namespace qor::ledrin::settlement
