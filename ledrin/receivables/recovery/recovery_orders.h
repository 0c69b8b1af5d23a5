#pragma once
// Recovery orders. An order is entered (no slip, no number), printed with the other waiting orders of
// its establishment on a new slip of recovery orders (BORDEREAUX, ORIGINE 'OR'), which numbers the slip
// and its orders, then validated with its slip, which dates the orders and makes one receivable per
// order. TdmVisuRecouvrement holds the entry list and the order's save; TdmRecouvrementDocuments the
// printing's numbering and the validation.
#include <QDate>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "framework/amount_decimals.h"
#include "framework/business_objects_receivables.h"
#include "framework/exceptions.h"
#include "framework/main_data_module.h"
#include "framework/record_fingerprint.h"
#include "framework/session_context.h"
#include "platform/text/currency.h"

namespace qor::ledrin::recovery {

// One row of the entry list (an order still without number).
struct LigneOrdre {
    std::int64_t id = 0;
    QString etablissementId, patronyme, compte, reference, debiteur, recetteExterne;
    Currency montant;
    int noBordOrigine = 0, noTitreOrigine = 0, nbPieces = 0;
    QDate dateSaisie;
};

// A link account offered for an order (its reference carries the function 'PAR').
struct CompteLiaison {
    std::int64_t id = 0;
    QString numero, libelle;
    QString Ligne() const { return numero.trimmed() + QStringLiteral(" - ") + libelle; }
};

// What the order dialog holds.
struct SaisieOrdre {
    QString etablissementId;     // empty when the typed text is no line of the combo
    std::int64_t compteId = 0;   // 0 when none
    Currency montant;
    QString reference;
    int nbPieces = 0, noTitreOrigine = 0, noBordOrigine = 0;
    bool recetteExterne = false;
    QString debiteur, adresse1, adresse2, codePostal, ville;
};

// The order is numbered (printed) already: it may no longer change (message 319).
class EOrdreEdite : public EQorError {
  public:
    explicit EOrdreEdite(const QString& text) : EQorError(text) {}
};

class TdmVisuRecouvrement {
  public:
    // `etablissements`: the user's establishments; the list and the checks keep to them.
    TdmVisuRecouvrement(TdmMain& dm, const SessionContext& ctx, QStringList etablissements);

    // The waiting orders of the establishments kept in general accounts; `selection` 1: only
    // `etablissementId`'s. `tri` 0: by entry date then id; 1: by establishment, account, id.
    std::vector<LigneOrdre> RemplitGrilleVisu(int selection, const QString& etablissementId, int tri);
    // The establishment's accounts whose reference carries 'PAR', by number.
    std::vector<CompteLiaison> RempirComboCptLiaisons(const QString& etablissementId);
    // The order as stored; nullopt when it is gone. `empreinte` (the dialog that will modify it)
    // receives what that save compares, read first.
    std::optional<SaisieOrdre> GetAOrdreRecouvrement(std::int64_t id, EmpreinteEnregistrement* empreinte = nullptr);
    // True while the order has no number.
    bool VerifSiDocOREdite(std::int64_t id);

    // The dialog's checks in order; the first failure's catalogue number, 0 when all pass.
    int Controler(const SaisieOrdre& s, const std::vector<std::int64_t>& comptesOfferts) const;

    enum class Mode { Creation, Modification, Suppression };
    // The save in one transaction: creation inserts (the new id is returned), modification rewrites the
    // order and its entry date, deletion removes it. A modification or deletion is made only while
    // the order is still without number, read under lock inside the transaction: else EOrdreEdite
    // and nothing written. A modification compares the order with what `empreinte` holds of it (the
    // dialog's load): changed by another workstation since, or nothing loaded, EEnregistrementModifie
    // and nothing written; brought up to date once written. An amount with more decimals than the
    // year keeps raises EMontantDecimales. A lock wait that times out raises EDBMAJDeadLock.
    std::int64_t Enregistrer(Mode mode, std::int64_t id, const SaisieOrdre& s, EmpreinteEnregistrement* empreinte = nullptr);

    TdmMain& Main() { return dm_; }

  private:
    TdmMain& dm_;
    SessionContext ctx_;
    QStringList etablissements_;
};

// A slip of recovery orders and its printed orders, in number order.
struct EditionBordereau {
    std::int64_t bordereauId = 0;
    int numeroBordereau = 0;
    QDate dateEdition;
    QString etablissementId;
    std::vector<std::int64_t> ordres;
    std::vector<int> numeros;
};

// One line of the slip of recovery orders.
struct LigneBordereau {
    std::int64_t id = 0;
    int numero = 0, nbPieces = 0, noBordOrigine = 0, noTitreOrigine = 0;
    QString debiteur, compte, reference, adresse1, adresse2, codePostal, ville;
    Currency montant;
};

// What the slip "BORDEREAU DES ORDRES DE RECOUVREMENT" prints.
struct DonneesBordereau {
    int numeroBordereau = 0, exercice = 0;
    QDate dateEdition;
    QString etablissementId, patronyme, adresse1, adresse2, codePostal, ville, chefEtablissement;
    std::vector<LigneBordereau> lignes;  // by order number
    // What the establishment's orders numbered below the slip's first one amount to (the first
    // page's brought-forward base), and the earlier 'OR' slips' amount and pieces (line B).
    Currency avant, anterieurs;
    int piecesAnterieures = 0;
    // What the order forms print besides: the ministry, the agency's accounting office and
    // accountant, and the treasury account the amount is paid to.
    QString ministere, ministereAbrege, libelleComptable, comptable, ligneTresor;
    // The main establishment of a budget annex (empty for any other establishment), which the order
    // form and the slip name first.
    QString etablissementPrincipal, patronymePrincipal;
    // The establishment as the order form and the slip name it: "<main's name>, pour l'établissement:
    // <own name>" for a budget annex, its own name otherwise; the slip's id likewise.
    QString NomImprime() const;
    QString IdImprime() const;
};

// The treasury account line of an order form: under SEPA the holder, its BIC and its IBAN in groups
// of four; otherwise the holder and the RIB.
QString LigneTresor(const QString& libelle, const QString& rib, const QString& iban, const QString& bic, bool sepa);

// A node of the documents tree below an establishment: its waiting orders ("ATT", or "NOA" when it
// has none) or one of its slips ("AVA" printed, to validate; "VAL" validated).
struct NoeudDocuments {
    QString etablissementId, patronyme, etat;
    std::int64_t bordereauId = -1;
    int numero = -1;
    QDate dateEdition;
    QDate dateSaisie;  // of the slip's earliest-entered order: the date its node shows
};

// A line of the documents window's detail: a slip (its establishment, number, date and the sum of
// its orders) or an order (its number, account, debtor, amount, entry date).
struct LigneDetailDocuments {
    std::int64_t id = 0;
    QString etablissementId, compte, debiteur;
    int numero = 0;
    QDate date;
    Currency montant;
};

class TdmRecouvrementDocuments {
  public:
    TdmRecouvrementDocuments(TdmMain& dm, const SessionContext& ctx, QStringList etablissements);

    // The establishment has a printed slip not yet validated: no new slip before it is (message 430).
    bool ExisteEditionAValider(const QString& etablissementId);
    // First printing of the establishment's waiting orders, in one transaction: a new slip (the
    // establishment's last 'OR' number + 1) and the orders' numbers (its last order number + 1, in
    // entry order); `imprimer` shows the document and answers whether it was printed. Committed only
    // then; otherwise rolled back, the orders still waiting and no number used. Returns the slip
    // (empty when nothing was waiting, a slip waited for validation (430), or the print was abandoned).
    std::optional<EditionBordereau> Editer(const QString& etablissementId,
                                          const std::function<bool(const EditionBordereau&)>& imprimer,
                                          int* refus = nullptr);
    // The slip's orders as stored (re-printing): nothing is written.
    std::optional<EditionBordereau> Reediter(std::int64_t bordereauId);
    // Validation of a printed slip in one transaction: each of its orders still without validation
    // date, taken once from a list read under lock, gets the working date and one receivable with its
    // first version. Returns the number validated; 0 rolls back (message 236).
    int ValiderBordereau(std::int64_t bordereauId);
    // The tree below the root, by establishment: the waiting node first, then the slips by number
    // descending; only the user's establishments kept in general accounts.
    std::vector<NoeudDocuments> ConstruireArbre();
    // The documents window's detail, in a fresh read: every 'OR' slip (`etablissementId` empty) or the
    // establishment's slips with the sum of their orders, by establishment and number; the
    // establishment's orders waiting for a slip, by entry date; a slip's orders, by id.
    std::vector<LigneDetailDocuments> Bordereaux(const QString& etablissementId = QString());
    std::vector<LigneDetailDocuments> OrdresEnAttente(const QString& etablissementId);
    std::vector<LigneDetailDocuments> OrdresDuBordereau(const QString& etablissementId, std::int64_t bordereauId,
                                                        bool valides);
    // The slip's lines and totals, as the current transaction sees them (inside a first printing too).
    std::optional<DonneesBordereau> LireBordereau(std::int64_t bordereauId);

    TdmMain& Main() { return dm_; }

  private:
    TdmMain& dm_;
    SessionContext ctx_;
    QStringList etablissements_;
};

}  // namespace qor::ledrin::recovery
