#pragma once
// A régisseur's receipt: one drawer, one means of payment, one amount split into lines, each on a
// receipt nature and perhaps settling a received receivable. Saving posts the receipt to the account
// of its means and each line to the account of its nature, and moves the collected amount of the
// receivables concerned; deleting takes back exactly what saving posted. Every check that guards the
// write (the receipt and its stored lines as the user read them, pending, not on a cheque slip) is
// made again on the locked rows inside the transaction; the receipt's number is unique per cash
// office under a key, and a save that meets a number taken meanwhile takes the next.
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "framework/exceptions.h"
#include "platform/text/currency.h"
#include "vavuv/posting/cash_office_posting.h"

namespace qor::report {
class Report;
}

namespace qor::vavuv::receipts {

// 240: what the user read was changed by another user; 280: the receipt is on a cheque slip.
class ERecetteRefusee : public EQorError {
  public:
    ERecetteRefusee(const QString& text, int numero) : EQorError(text), numero_(numero) {}
    int Numero() const { return numero_; }

  private:
    int numero_;
};

enum class EtatLigne { Nouvelle, Modifiee, Inchangee };

struct TLigneRecette {
    EtatLigne etat = EtatLigne::Nouvelle;
    bool recetteExterne = false;
    Currency montant, montantInitial;
    std::int64_t ligneRecetteId = -1, recetteId = 0;
    std::int64_t vavuvCompteId = 0, vavuvCompteIdInitial = 0;
    std::int64_t natureRecetteId = 0, natureRecetteIdInitiale = 0;
    QString code, numeroCreance, numeroCreanceInitial, reference;
};

struct TRecette {
    std::int64_t recetteId = 0, operationVavuvId = 0;
    Currency montant, montantInitial;
    std::int64_t agenceBancaireId = 0, villeBancaireId = 0, moyenReglementId = 0;
    std::int64_t vavuvCompteId = 0, vavuvCompteIdInitial = 0;
    int numero = 0;
    QString tireur, numeroCheque;
    bool bordereau = false;
};

class TdmRecetteRegisseur : public posting::TdmRegiesMod {
  public:
    using posting::TdmRegiesMod::TdmRegiesMod;

    // Loads a pending receipt as listed (its means' account and amount); false when it is gone,
    // validated or changed since.
    bool Charger(std::int64_t recetteId, std::int64_t compte, Currency montant, TRecette& recette,
                 std::vector<TLigneRecette>& lignes);
    // Saves a new receipt (recetteId 0) or a loaded one with the dialog's lines and the stored lines
    // it removed, in one transaction; the receipt gets its id and number. Raises (nothing written).
    void Enregistrer(TRecette& recette, std::vector<TLigneRecette>& lignes, const std::vector<TLigneRecette>& supprimees);
    // Deletes a pending receipt as listed, with its lines, postings and receivable amounts.
    void Supprimer(std::int64_t recetteId, std::int64_t compte, Currency montant);

    // The bank agency and town of the drawer's latest receipt for a slip, looked for only in the cash
    // offices the user may open (`regies`, as the cash-office choice offers them: a drawer's bank is
    // never learnt from a cash office the user has no access to); false when there is none.
    bool DernierChequeTireur(const QString& tireur, const std::vector<int>& regies, std::int64_t& agence, std::int64_t& ville);

    // The pending receipts' list, one line per receipt line, "RECETTES EN ATTENTE au <date>": by
    // number, or grouped by means of payment with a total per means; each receipt's amount is
    // printed and counted on its first line only. EQorError "Aucune recette à imprimer." when there
    // is none.
    std::unique_ptr<report::Report> ImprimerRecettesEnAttente(bool parMoyen, const QString& sousTitre = QString());

    // Testing: runs inside the writing transaction, before its own checks.
    void SetAvantEcriture(std::function<void()> hook) { avantEcriture_ = std::move(hook); }

  private:
    std::function<void()> avantEcriture_;
    void controlerRecette(std::int64_t recetteId, std::int64_t compte, Currency montant);
    void controlerLigne(const TLigneRecette& l);
    void inserer(TRecette& r);
    void majCreance(const QString& numero, bool utilisee, Currency montant);
};

}  // namespace qor::vavuv::receipts
