#pragma once
// Receivables and direct-debit data moved between a main budget and one of its budget annexes: the
// reintegration of an annex into its main budget (TdmAssistReIntegBA) and the move of the catering
// and boarding service's pupil receivables into its annex (TdmAssistTransfertSrhBa). Both move
// receivables the same way: renumbered with the receiver's letter in fourth place, attached to the
// receiver's matching account or made pending, recorded under one reception "BA" of the receiver; a
// receivable whose new number the receiver already holds stays where it is and is listed.
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "framework/main_data_module.h"
#include "platform/db/query.h"
#include "platform/report/report.h"
#include "platform/text/currency.h"

namespace qor::torvane::wizards {

// One receivable to move.
struct TCreance {
    std::int64_t CREANCE_ID = 0, VERSION_CREANCE_ID = 0;
    QString NUMERO;  // its new number
    std::int64_t COMPTE_CG_ID = -1;  // its account in the receiver, -1 for none
    QString compte, compteReference, subdivision;  // its account where it is
};

// Characters 1 to 3, the receiver's letter, characters 5 on.
QString Renumeroter(const QString& numero, const QString& lettre);

// How the receiver's account is matched: the reintegration asks for a non-subdivided account of the
// same number; the catering transfer for the same number and the same subdivision flag. Either way a
// subdivision may land on the first non-subdivided account under its reference account. Accounts
// are walked in their number's order.
enum class RegleCompte { Reintegration, TransfertSrh };
std::int64_t TrouverCompte(db::Connection& c, const QString& recepteur, const TCreance& creance, RegleCompte regle);

// Moves `creances` (their targets computed) to `recepteur` under a new reception "BA" numbered per
// receiver; true when one of them became pending. Inside the caller's transaction, the receiver's
// row locked.
bool DeplacerCreances(TdmMain& dm, const QString& recepteur, const std::vector<TCreance>& creances);

// The establishment a whole move locks first: its row read FOR UPDATE.
void VerrouillerEtablissement(db::Connection& c, const QString& etablissement);

// ---- reintegration of an annex into its main budget ----

struct TAnnexe {
    QString id, patronyme, supportId, supportPatronyme, academie, ville, lettreSupport;
    bool prelevement = false, telepaiementSupport = false, dateReceptDebRenseignee = false;
    bool alertePrelev = false, gestionGlobalisee = false, categorieRevenu = false;
    QDate dateReceptDeb;
    Currency prelevementMin;
    int etabId = 0;
    int recettesExternes = 0;
};

class TdmAssistReIntegBA {
public:
    explicit TdmAssistReIntegBA(TdmMain& dm);
    ~TdmAssistReIntegBA();

    // The annexes keeping general accounts, with their main budget.
    db::Query qrEtablissement;
    void ChargerAnnexe(const QString& annexe);
    const TAnnexe& Annexe() const { return annexe_; }

    bool ExisteCreancesNonTransferables();
    db::Query* CreancesNonTransferees() { return qrCreancesNTransf_.get(); }
    bool ExisteFQEValidees();
    bool ExisteBordereauxEdites();
    bool ExisteEncaissements();
    // The list of the receivables that stay, 25 lines a page; printing it sets ListeImprimee.
    report::Report& ImprimerCreancesNonTransferees();
    bool ListeImprimee = false;

    // The whole reintegration in one transaction; true when a moved receivable became pending.
    // Refused (EDBRemonter, nothing written) when the annex is no longer one to reintegrate.
    bool Reintegrer();

    std::function<void()> avantEcriture;  // between the checks and the first write (tests)

private:
    TdmMain& dm_;
    TAnnexe annexe_;
    std::unique_ptr<db::Query> qrCreancesNTransf_;
    std::unique_ptr<report::Report> rapport_;
};

// ---- catering and boarding service moved to its annex ----

struct TSupport {
    QString id, patronyme, ville, academie, annexeId, annexePatronyme, lettreAnnexe;
    bool telepaiement = false, prelevement = false, alertePrelev = false, gestionGlobalisee = false;
    bool categorieRevenu = false;
    QDate dateReceptDeb;
    Currency prelevementMin;
    bool prelevementMinRenseigne = false;
};

class TdmAssistTransfertSrhBa {
public:
    explicit TdmAssistTransfertSrhBa(TdmMain& dm);
    ~TdmAssistTransfertSrhBa();

    // The main budgets supporting a catering annex.
    db::Query qrEtablissement;
    void ChargerSupport(const QString& support);
    const TSupport& Support() const { return support_; }

    // Reads what would move; `enAttente` when the main budget has pending pupil receivables without
    // receipt. True when there is anything to do.
    bool PreparerTransfertSRH(const QString& support, bool& enAttente);
    db::Query* CreancesATransferer() { return qrCreances_.get(); }
    // Receivables that cannot move because their new number is taken in the annex.
    db::Query* CreancesEnCollision() { return qrCollisions_.get(); }
    report::Report& ImprimerCreancesATransferer();
    bool ListeImprimee = false;

    // The whole transfer in one transaction; true when a moved receivable became pending.
    bool TransfererSRH();

    std::function<void()> avantEcriture;

private:
    TdmMain& dm_;
    TSupport support_;
    std::unique_ptr<db::Query> qrCreances_, qrCollisions_;
    bool echeances_ = false, tarifs_ = false, categories_ = false, debiteurs_ = false;
    std::unique_ptr<report::Report> rapport_;
};

}  // namespace qor::torvane::wizards
