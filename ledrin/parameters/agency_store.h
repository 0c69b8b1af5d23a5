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
#include "ledrin/parameters/store_common.h"

namespace qor {
class TdmMain;
}

namespace qor::ledrin::parameters {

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
    // Everything the save rewrites, as loaded: the save refuses when another workstation changed it.
    EmpreinteEnregistrement empreinte;
};

// The agency dialog's values at validation.
struct SaisieParamAgence : SaisieCommune {
    QString comptable, libelleComptable;
    QString ministereLibelle, ministereAbrege;  // empty label: no ministry
    QString academieLibelle;                    // empty or unknown: no academy
    ReglageBordereau ccp;
    // The postal account: a blank RIB means none.
    QString ribCcp, emetteurCcp, libelleCcp;
    std::array<QDate, 3> debutTrimestre;
    std::array<int, 3> rangTrimestre{{1, 2, 3}};
    // The issuer identifier that opens the SEPA files' message identifiers (CONSTANTES); empty:
    // left as stored.
    QString identifiantEmetteur;
};

// The issuer identifier's rule: eight capital letters or digits.
bool IdentifiantEmetteurValide(const QString& identifiant);
inline const QString kIdentifiantEmetteurIncorrect =
    QStringLiteral("L'identifiant émetteur doit être composé de 8 lettres majuscules ou chiffres.");

// What the agency dialog shows when it opens, beside the state a save compares with.
struct ValeursAgence {
    ValeursCommunes communes;
    QString libelleComptable;
    QString ministereLibelle, ministereAbrege, academieLibelle;
    std::vector<CodeLibelle> ministeres;  // id, label (with its short label in `abreges`)
    std::vector<QString> abreges;
    std::vector<CodeLibelle> academies;   // by label
    QString ribCcp, libelleCcp, emetteurCcp;
    ReglageBordereau ccp;
    QString identifiantEmetteur;
    // The quarters' starts: stored, else 2 September, 1 January and 15 April of the exercise.
    std::array<QDate, 3> debutTrimestre;
};

class TdmParamAgence {
  public:
    TdmParamAgence(TdmMain& dm, const SessionContext& contexte);

    ParamAgenceCharge Charger();
    ValeursAgence LireValeurs();

    // The dialog's checks.
    bool VerifCreances();
    bool ControlUnicRIBTresor(const QString& rib);
    bool ExistePrelevement();
    bool ExisteDebiteurAutorise();
    bool ExisteEtabSRH(const QString& agence);
    // Pending online receipts of the establishment or of a SACD it supports.
    bool VerifEncaissement();
    bool VerifTransfert();

    // The save of one validation. `saisie.comptesLiaison` is marked written once committed, and
    // `charge` then holds what the save left, for a second save.
    ResultatParam Enregistrer(ParamAgenceCharge& charge, SaisieParamAgence& saisie);

    // Runs after each step of the save with the step's number (tests break the save there).
    std::function<void(int)> sonde;

  private:
    void Etape(int n) {
        if (sonde) sonde(n);
    }
    TdmMain& dm_;
    SessionContext contexte_;
};

}  // namespace qor::ledrin::parameters
