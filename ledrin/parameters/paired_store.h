// A paired establishment's parameters (an establishment whose general accounts the agency keeps): a
// principal budget, or a budget annex of a main establishment, recorded as a SACD of it with a
// treasury-operation account and a liaison account. What its dialog loads, the checks it asks, the
// chart rebuilt when it changes kind, and the save of one validation over a plain record of the
// dialog's values in one transaction, refused whole when another user changed it meanwhile.
#pragma once

#include <cstdint>
#include <functional>

#include <QString>

#include "framework/session_context.h"
#include "ledrin/parameters/store_common.h"

namespace qor {
class TdmMain;
}

namespace qor::ledrin::parameters {

// The refusal of a change of budget kind for an establishment that worked since the dialog opened.
inline const QString kNatureFigee = QStringLiteral(
    "Cet établissement a déjà travaillé (écritures, services ou paiements) : son type de budget ne peut plus être modifié.");

// What the dialog opened with.
struct ParamEtabJumeleCharge {
    QString etablissementId;
    int typeStructure = 0;
    bool annexe = false;  // a budget annex when it opened (kind 3 or 0)
    std::int64_t compteDepotId = 0;
    QString ribTresor;
    bool bordereauBanc = false, bordereauCarte = false;
    bool prelevement = false, telepaiement = false, categorieRevenu = false;
    std::int64_t collectiviteId = 0;
    QString etabPrincipal;           // its main establishment, empty when none
    bool dansSacdSupports = false;   // listed as a SACD of a support
    bool aucunCompte = false;        // no general-ledger account yet
    bool aRefaire = false;           // the accounts it may move are to be listed again
    TListeComptesLiaison comptesLiaison;
    TListeEcheances echeances;
    // Everything the save rewrites, as loaded: the save refuses when another workstation changed it.
    EmpreinteEnregistrement empreinte;
};

// The paired dialog's values at validation.
struct SaisieParamEtabJumele : SaisieCommune {
    QString gestionnaire;
    bool natureEditable = false;  // the dialog lets the user choose the budget kind
    bool annexe = false;          // a budget annex is chosen
    bool srh = false;             // its catering box, ticked and shown
    QString etabPrincipal;        // the main establishment chosen
    std::int64_t compteTresorerie = 0, compteLiaison = 0;  // "TRSRV" and "LIAET" accounts of it
    bool pageDepot = true;        // the deposit-account page is shown
};

// What the paired dialog shows when it opens, beside the state a save compares with.
struct ValeursEtabJumele {
    ValeursCommunes communes;
    QString comptableAgence;             // the accounting officer, from the agency's row
    std::vector<CodeLibelle> principaux; // the main establishments an annex may hang on, by id
    std::int64_t compteTresorerie = 0, compteLiaison = 0;  // the SACD link's accounts as stored
    bool srh = false;                    // a catering annex
    bool creancesEnCours = false;
    bool vierge = false, mouvements = false;
};

class TdmParamEtabJumele {
  public:
    TdmParamEtabJumele(TdmMain& dm, const SessionContext& contexte);

    ParamEtabJumeleCharge Charger();
    ValeursEtabJumele LireValeurs();
    // Still blank: no entry line on its class-5 or liaison ("18") accounts, no service, and no
    // payment, receipt (accountant's or cash office's), usable cash-office means, direct debit or
    // overpayment. Only a blank establishment may change its budget kind.
    bool EstEtabVierge();
    // An entry line on its class-5 or liaison accounts, or any of the payments above.
    bool ExisteMouvementsEtab();

    // The dialog's checks.
    bool ControlUnicRIBresor(const QString& rib);
    bool ExistCompteSacd(std::int64_t compte);
    bool ExistEcritures(std::int64_t compte);
    bool ExisteCompteLiaison(std::int64_t compte, const QString& principal);
    bool ExisteBudAnnexeSRH(const QString& principal);
    bool BAtypeSRH(const QString& etablissement);
    bool CreancesEnCours(const QString& etablissement);
    QString ChercheEtabPrincip(const QString& etablissement);
    bool ExistICSEtabPrincip(const QString& etablissement);
    bool ExisteSacdSupport(const QString& etablissement);
    std::int64_t GetCompteDepotEtab(const QString& etablissement);
    bool VerifEncaissement() { return parameters::VerifEncaissement(dm_, contexte_.etablissementId); }
    bool VerifTransfert() { return parameters::VerifTransfert(dm_, contexte_.etablissementId); }

    // Deletes the establishment's liaison ("INTET") accounts, then its class-5 accounts but "581",
    // and creates them again from the reference chart. False, with `message` saying which, when
    // one carries entries (only a refusal of the base's references counts as "in use"); the caller
    // rolls back. Inside the caller's transaction.
    bool ReInitComptesCG(bool subdivision, QString* message);
    // The liaison accounts (and, with subdivision, the class-5 accounts but "581", numbered with a
    // trailing "0" when their reference is authorised "SUB") from the reference chart, once the
    // nomenclature is the national one or locked.
    void RecreerComptesCG(bool subdivision);

    // `charge` then holds what the save left, for a second save.
    ResultatParam Enregistrer(ParamEtabJumeleCharge& charge, SaisieParamEtabJumele& saisie);

    // Runs after each step of the save with the step's number (tests break the save there).
    std::function<void(int)> sonde;

  private:
    void Etape(int n) {
        if (sonde) sonde(n);
    }
    void MAJSacd(bool principal, const QString& etabPrincipal, std::int64_t tresorerie, std::int64_t liaison,
                 bool annexeAOuverture, std::int64_t propreDepot);
    TdmMain& dm_;
    SessionContext contexte_;
};

}  // namespace qor::ledrin::parameters
