#pragma once
// The payment modes (MODES_PAIEMENTS): the ways a payment can be made, each with its settlement
// classification "dans la place" and "hors la place" (CLASSEMENTS_REGLEMENTS). TdmModesPaiement holds
// the queries of the list window and of its dialog; the windows compose the writes inside a
// transaction of this module (EnTransaction). A modification's dialog loads the mode with what its
// save compares (ChargerModePaiement with an EmpreinteEnregistrement), and the save refuses a mode
// another user changed meanwhile.
//
// A mode whose STANDARD is not exactly "N" is the suite's own and stays fixed. A mode is used once a
// validated, settled, non-deferred payment with a bank account carries it: it can then be neither
// modified nor deleted. The write operations check both again inside the caller's transaction.
#include <QString>
#include <functional>
#include <vector>

#include "framework/data_module.h"
#include "framework/main_data_module.h"
#include "framework/session_context.h"
#include "framework/exceptions.h"
#include "framework/record_fingerprint.h"
#include "platform/db/query.h"

namespace qor::ledrin::ledger {

// The stored mode no longer allows the modification (another user changed it, deleted it, or a
// payment now uses it).
// The help topics of the list and of its dialog: Pilvo opens the same window under topics of its own.
int AideListeModesPaiement();
int AideDetailModePaiement();

class EModePaiementModifie : public EDBMAJImpossible {
  public:
    EModePaiementModifie();
};

// The mode is used (or is one of the suite's own) and cannot be deleted.
class EModePaiementUtilise : public EDBMAJImpossible {
  public:
    EModePaiementUtilise();
};

// A mode as stored now; `existe` false (and every value empty) when there is none with that code.
struct TModePaiementStocke {
    bool existe = false;
    QString libelle;
    int externe = 0;  // "hors la place" classification, 0 for none
    QString libelleExterne;
    int surPlace = 0;  // "dans la place" classification, 0 for none
    QString libelleSurPlace;
    QString standard;
};

struct TClassementReglement {
    int id = 0;
    QString libelle;
};

class TdmModesPaiement : public TCDataModule {
  public:
    // Owned by the list window, which hands it to its dialog; its queries run on `dm`'s connection.
    TdmModesPaiement(TdmMain& dm, const SessionContext& session);
    ~TdmModesPaiement() override;

    // Editing is open when the base does not work with the national reference nomenclature, or when
    // the installation's metropolitan code is "T" or "E".
    bool EditionOuverte() const;

    db::Query& qrGrilleVisu;
    db::Query& qrEdition;
    db::Query& qrPrint;
    db::Query& qrAddModePaiement;
    db::Query& qrModifyModePaiement;
    db::Query& qrDeleteModePaiement;
    db::Query& qrCountUtilisationModePaiement;
    db::Query& qrModePaiementChoisi;
    db::Query& qrClassement;
    db::Query& qrExistModePaiement;

    // ---- the list ----
    void OuvrirGrille();
    // Moves to the mode whose code begins with that code's digits; false when the list is closed or
    // none matches.
    bool Positionner(int code);
    bool GrilleVide();
    // The current row; 0 / empty when the list is closed or empty.
    int CodeCourant();
    QString LibelleCourant();
    int ExterneCourant();
    int SurPlaceCourant();
    QString StandardCourant();

    // ---- reads ----
    // Validated, settled, non-deferred payments with a bank account carry the code; false for 0.
    bool ModeEstUtilise(int code);
    // Some agency's postal deposit account bears that label.
    bool LibelleEstCompteCCP(const QString& libelle);
    TModePaiementStocke ChargerModePaiement(int code);
    // The same, remembering in `empreinte` what a modification of the mode compares.
    TModePaiementStocke ChargerModePaiement(int code, EmpreinteEnregistrement& empreinte);
    std::vector<TClassementReglement> Classements();

    // ---- writes, inside the caller's transaction; a classification 0 is written as null ----
    // Inserts a mode with STANDARD "N". A code outside 1..99 or an empty label: EQorError.
    void AjouterModePaiement(int code, int surPlace, const QString& libelle, int externe);
    // Updates label and classifications of a mode that is still what `chargee` holds (loaded by
    // ChargerModePaiement; null when nothing was): EEnregistrementModifie (229) otherwise, checked
    // under lock before the write. A mode that is the suite's own or used: EModePaiementModifie.
    void ModifierModePaiement(int code, int surPlace, const QString& libelle, int externe,
                              const EmpreinteEnregistrement* chargee);
    // Deletes a mode that is neither the suite's own nor used (EModePaiementUtilise otherwise). A row
    // that still refers to the mode makes the base refuse (db::DbError 1451).
    void SupprimerModePaiement(int code);

    // Runs `travail` (the writes above) in one transaction of this module: committed when it returns
    // true, rolled back when it returns false or throws. The one way the list window and its dialog
    // write.
    bool EnTransaction(const std::function<bool()>& travail);

    // ---- print: qrPrint takes qrEdition's statement while the report prints ----
    void OuvrirImpression();
    void FermerImpression();

  private:
    SessionContext session_;
    TdmMain& main_;

    static void checkSaisie(int code, const QString& libelle);
};

}  // namespace qor::ledrin::ledger
