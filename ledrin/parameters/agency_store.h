// The accounting agency's parameters: what its dialog loads, the checks it asks, and the save of one
// validation as a single operation over a plain record of the dialog's values, run in one
// transaction (the ministry aside, written just before it) and refused whole when another user
// changed the agency's accounts meanwhile.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include <QDate>
#include <QString>

#include "framework/session_context.h"
#include "ledrin/parameters/due_dates.h"
#include "ledrin/parameters/liaison_accounts.h"
#include "platform/text/currency.h"

namespace qor {
class TdmMain;
}

namespace qor::ledrin::parameters {

// A deposit account's bank details and its keeper.
struct CompteTresor {
    QString rib, titulaire, compensation, guichet, remettant, ics, iban, bic;
    std::int64_t teneurId = 0;  // 0 or -1: a new keeper
    QString teneurLibelle, teneurCodique, teneurIban;
};

// A slip setting of a deposit account ("BANC", "CARTE", "CCP").
struct ReglageBordereau {
    bool coche = false;
    int nbMax = 0;
    std::int64_t compteCgId = 0;
};

// What the dialog opened with: the state a save compares with.
struct ParamAgenceCharge {
    QString etablissementId, agenceId;
    int typeStructure = 0;
    std::int64_t compteDepotId = 0;  // 0: none
    QString ribTresor;
    std::int64_t ccpId = 0;          // 0: none
    QString ribCcp;
    bool bordereauBanc = false, bordereauCarte = false, bordereauCcp = false;
    bool prelevement = false, telepaiement = false, categorieRevenu = false;
    std::int64_t collectiviteId = 0;
    TListeComptesLiaison comptesLiaison;
    TListeEcheances echeances;
};

// The dialog's values at validation. Ids -1: none.
struct SaisieParamAgence {
    QString patronyme, adresse1, adresse2, codePostal, ville, telephone, telecopie, email, patronymeAbrege,
        chefEtablissement, comptable, libelleComptable;
    bool methodeExtourne = false;
    QString ministereLibelle, ministereAbrege;  // empty label: no ministry
    QString academieLibelle;                    // empty or unknown: no academy
    std::int64_t compteDiverses = -1, compteMenues = -1;
    CompteTresor tresor;
    ReglageBordereau banc, carte, ccp;
    bool prelevement = false;
    // The user confirmed that a blank ICS gives up direct debit.
    bool sansIcsConfirme = false;
    std::int64_t compteAvance = -1, compteRemboursement = -1, comptePrelevement = -1, compteRejet = -1,
                 comptePaiement = -1;
    Currency prelevementMin;
    TListeEcheances echeances;  // written with direct debit, marked written once committed
    bool telepaiement = false;
    std::int64_t compteTp = -1;
    TListeComptesLiaison comptesLiaison;
    bool gestionGlobalisee = false, alertePrelevement = false, categorieRevenu = false;
    // The collectivity, when its block is editable: région, département, or another kind typed.
    bool collectiviteEditable = false;
    enum class Collectivite { Region, Departement, Autre } collectivite = Collectivite::Autre;
    QString collectiviteId;  // the région's or département's id chosen
    QString collectiviteLibelle, collectiviteType;
    // The postal account: a blank RIB means none.
    QString ribCcp, emetteurCcp, libelleCcp;
    std::array<QDate, 3> debutTrimestre;
    std::array<int, 3> rangTrimestre{{1, 2, 3}};
};

struct ResultatParam {
    bool enregistre = false;
    int numeroMessage = 0;  // the catalogue's number of a refusal (240, 882), 0 otherwise
    QString message;
    bool comptesLiaisonModifies = false;  // message 881 to show
};

class TdmParamAgence {
  public:
    TdmParamAgence(TdmMain& dm, const SessionContext& contexte);

    ParamAgenceCharge Charger();

    // The dialog's checks.
    bool VerifCreances();
    bool ControlUnicRIBTresor(const QString& rib);
    bool ExistePrelevement();
    bool ExisteDebiteurAutorise();
    bool ExisteEtabSRH(const QString& agence);
    // Pending online receipts of the establishment or of a SACD it supports.
    bool VerifEncaissement();
    bool VerifTransfert();

    // The save of one validation. `saisie.comptesLiaison` is marked written once committed.
    ResultatParam Enregistrer(const ParamAgenceCharge& charge, SaisieParamAgence& saisie);

    // Runs after each step of the save with the step's number (tests break the save there).
    std::function<void(int)> sonde;

  private:
    void Etape(int n) {
        if (sonde) sonde(n);
    }
    TdmMain& dm_;
    SessionContext contexte_;
};

// An ICS whose check characters (positions 3-4) and national part (positions 8-13) are both blank.
bool IcsVide(const QString& ics);

}  // namespace qor::ledrin::parameters
