#pragma once
// The definitive liquidation of a reversal mandate (origin "X"): the mandates a supplier can still
// realise, the liquidation with its lines, and its writes inside the caller's transaction and retry
// loop. The main line (DEPASSEMENT "N") never exceeds what remains of the mandate, so its realised
// amount never exceeds its amount; what the user liquidates beyond goes on an overrun line
// (DEPASSEMENT "O") of the budget line (service, "OP-N-1", "0CEXP", account). A mandate is held by at
// most one liquidation not yet mandated: a second one, in creation as in modification, meets the
// conflict and the save is attempted again. Every write that does not happen fails the whole save:
// nothing is half-saved. The budget counters are kept by the base's triggers on the lines.
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "framework/session_context.h"
#include "pilvo/shell/restrictions.h"
#include "platform/db/statement.h"
#include "platform/text/currency.h"

namespace qor {
class TdmMain;
namespace db {
class Query;
}
namespace report {
class Report;
}
}  // namespace qor

namespace qor::pilvo {
class TLiquidation;
class TMandatExtourne;
class TLigneImputation;
namespace market {
class TdmAffectationMarche;
}
}  // namespace qor::pilvo

namespace qor::pilvo::reversals {

class TLignesSurExtourne;

// The slip and the provisional mandate as the list prints them: each on 4 characters (7 blanks when
// there is none), " - " between them when both are given.
QString BordereauEtMandat(const QString& bordereau, const QString& mandat);

// One reversal mandate the combo offers.
struct TComboExtourne1 {
    std::int64_t id = 0;
    int numero = 0;
    Currency montant, montantRealise, aRecouvrer;
    QString reference;
    int imputationId = 0, noMandat = 0, noBordereau = 0;
    int serviceId = 0, domaineId = 0, activiteId = 0, compteId = 0;
    QString serviceCode, domaineCode, activiteCode, compteNumero;
    // "n° 3 : A1 - 60947"
    QString Texte() const;
    // What remains to realise.
    Currency Reste() const { return montant - montantRealise; }
};

// The domain "OP-N-1" and activity "0CEXP" of the establishment (ids 0, codes empty when absent).
struct TDomActDepassement {
    QString domaineCode, activiteCode;
    int domaineId = 0, activiteId = 0;
};

// One payee of the supplier, as the payee combo shows it.
struct TTiersFournisseur {
    std::int64_t id = -1;
    QString raisonSociale, ville;
    bool ribOk = true;
    // "raison - ville", "***Incomplet***" after it when the bank data is incomplete.
    QString Texte() const;
};

// What the checks before a save found; the window shows the messages and asks.
enum class TControleNoFacture { Accepte, Manquant, DejaUtilise };
struct TControleMontant {
    bool nonPositif = false;     // "Le montant de la liquidation doit être strictement positif !"
    bool depassement = false;    // part of the amount goes to the current budget ("OP-N-1"/"0CEXP")
    bool creditDepasse = false;  // "ATTENTION : dépassement du crédit disponible de la ligne budgétaire"
    bool serviceOPC = false;     // a line on the service "OPC": credits may need a DBM
};

const QString& TexteMontantNonPositif();
const QString& TexteDepassementExtourne();
const QString& TexteCreditDepasse();
const QString& TexteDepassementOPC();
const QString& TexteNoFactureDemat();
const QString& TexteNoFactureDejaUtilise();

class TdmDetailLiqExtourne {
  public:
    TdmDetailLiqExtourne(TdmMain& dm, const SessionContext& contexte, TRestrictions restrictions);
    ~TdmDetailLiqExtourne();
    TdmDetailLiqExtourne(const TdmDetailLiqExtourne&) = delete;
    TdmDetailLiqExtourne& operator=(const TdmDetailLiqExtourne&) = delete;

    // The supplier's reversal mandates that this liquidation holds or that are not fully realised,
    // leaving out those another pending liquidation holds and those outside the user's
    // restrictions, by budget line. A failure is logged; the mandates read so far stay.
    std::vector<TComboExtourne1> RemplitComboMandat(std::int64_t fournisseurId, std::int64_t liquidationId);
    // The liquidation's lines with their mandates (COLUMN1...), the input of ChargerMandats.
    std::unique_ptr<db::Query> GetMELiquide(std::int64_t liquidationId);
    // The liquidation, the input of TLiquidation::Charger; no row when it no longer exists.
    std::unique_ptr<db::Query> GetALiquidation(std::int64_t liquidationId);
    TDomActDepassement GetDomAct();
    // The payees linked to the supplier, by name; empty (logged) on failure.
    std::vector<TTiersFournisseur> TiersDuFournisseur(std::int64_t fournisseurId);
    // The establishment follows the procurement nomenclature (false when it cannot be read).
    bool EtablissementEPCP();
    Currency GetDisponibleBudget(int serviceId, int domaineId, int compteId, int activiteId);
    Currency GetDisponibleExtourne(int serviceId, int domaineId, int compteId, int activiteId);

    // The lines of a liquidation of `total` on `mandat`: the main line up to what remains of the
    // mandate (the liquidation's own stored main line given back), the rest on the overrun line of
    // (service, `depassement`, account); a stored line brought to zero is to be deleted. The mandate's
    // record shows the realised amount the save will leave.
    static void Repartir(TLiquidation& liquidation, const TComboExtourne1& mandat, Currency total,
                         const TDomActDepassement& depassement);

    // The checks of OK on the lines Repartir built for `total`: a total not above zero is refused;
    // an overrun beyond the current budget's available credit of its line (its stored amount given
    // back) asks the user.
    TControleMontant ControlerMontant(const TLiquidation& liquidation, Currency total);
    // The invoice number of a supplier that dematerialises its invoices: required, and not already
    // given to another of its liquidations (the user may keep it).
    TControleNoFacture ControlerNoFacture(const QString& numero, bool dematerialise, std::int64_t liquidationId,
                                          std::int64_t fournisseurId);

    // The writes, inside the caller's transaction. EDBMAJDeadLock asks for another attempt (a lock
    // wait, a number taken meanwhile, the mandate held or realised by another liquidation);
    // EDBMAJImpossible stops the save. The liquidation takes its id and number on creation.
    void InsererLiquidation(TLiquidation& liquidation);
    void ModifierLiquidation(TLiquidation& liquidation);
    void SupprimerLiquidation(TLiquidation& liquidation);

  private:
    TdmMain& dm_;
    SessionContext contexte_;
    TRestrictions restrictions_;
    market::TdmAffectationMarche* marche_ = nullptr;

    // The lines on reversal mandates, written by the rules every definitive document on reversal
    // items shares.
    TLignesSurExtourne lignes();
    std::int64_t executer(const QString& sql, const db::NamedValues& valeurs, const QString& doublon);
    void verifierMandat(std::int64_t liquidationId, std::int64_t mandatId);
    void supprimerMarche(std::int64_t liquidationId);
};

// The definitive liquidations not yet mandated, one row per liquidation (COLUMN1 id, COLUMN2
// number, COLUMN3 "service - account", COLUMN4 total of its lines, COLUMN5 supplier, COLUMN6
// reference, COLUMN7 documents, COLUMN8 service, COLUMN9 account, COLUMN10 reversal mandate,
// COLUMN11 provisional mandate, COLUMN12 slip, COLUMN13 dematerialised, COLUMN14 invoice). A
// liquidation with any line outside the user's restrictions is left out.
enum TSelectionLiqExtourne { slTout = 0, slImputation = 1, slFournisseur = 2, slFacture = 3 };
enum TTriLiqExtourne { trNumero = 0, trImputation = 1, trFournisseur = 2 };

class TdmLiqExtourne {
  public:
    TdmLiqExtourne(TdmMain& dm, const SessionContext& contexte, TRestrictions restrictions);
    ~TdmLiqExtourne();

    // Opens the list; the value "-1" filters nothing. The invoice filter finds the typed text
    // anywhere in the number, whatever the case, as typed. An error is logged and raised.
    db::Query& ExecReqGrilleVisu(TSelectionLiqExtourne selection, const QString& valeur, TTriLiqExtourne tri);
    db::Query* Liste() const { return liste_.get(); }
    // The establishment follows the procurement nomenclature (false when it cannot be read).
    bool EtablissementEPCP();
    // The choices of a selection: (id, text) of the budget lines of the main lines, or of the
    // suppliers, of the listed liquidations. Empty (logged) on failure.
    std::vector<std::pair<QString, QString>> RemplirValeursSelection(TSelectionLiqExtourne selection);
    // "LISTE DES LIQUIDATIONS DEFINITIVES SUR MANDAT D'EXTOURNE" of the list as last opened: per
    // liquidation its mandate, what remains to realise of it, its amount, reference, invoice and
    // budget lines; then "TOTAL GENERAL". Null when the list is not open.
    std::unique_ptr<report::Report> ImprimerListe();

  private:
    TdmMain& dm_;
    SessionContext contexte_;
    TRestrictions restrictions_;
    std::unique_ptr<db::Query> liste_;

    QString horsRestrictions() const;
    void lier(db::Query& q) const;
};

}  // namespace qor::pilvo::reversals
