#pragma once
// The cash office's other operations: payments from the accounting officer (E), to him (D) and
// internal movements (I), each entered under an operation group as amounts in up to six payment
// columns. A group's pending operation is one OPERATIONS_REGIES row per reference used, each with its
// AUTRES_OPERATIONS_REGIES row and two lines (debit and credit of the same amount); groups 24 and 61
// add a companion (240/249, 610/619) moving the total from the receipts account to the payment-back
// account. Creation, modification and deletion are one rule over the table of the seventeen groups:
// each reference's lines are brought from their stored amount to the new one, and every line's change
// is posted to its account (means lines on the means' account), so that the cumulatives always equal
// the lines. A cash office holds at most one pending operation per group.
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "framework/record_fingerprint.h"
#include "platform/text/currency.h"
#include "vavuv/posting/cash_office_posting.h"

namespace qor::report {
class Report;
}

namespace qor::vavuv::operations {

// The payment columns of the dialog and the lists.
enum Colonne : int { kCaisse = 0, kDepot, kCheque, kCarte, kChequeVacances, kAutre, kNombreColonnes };

// The reference code of cash among the means of payment of this base.
inline const QString kReferenceCaisse = QStringLiteral("NUMER");

// One group's pending operation as the lists and the dialog see it.
struct TGroupeOperation {
    int Groupe = 0;  // -1 after a load that found nothing
    Currency MontantCaisse, MontantDepot, MontantCheque, MontantChequePostal, MontantCarte, MontantChequeVacances,
        MontantAutre;
    QString PartieVersante, Libelle;
    // Loaded for a modification or a deletion: the group's pending rows and lines as read, so that
    // the save refuses (240) when another workstation changed any of them meanwhile.
    EmpreinteEnregistrement empreinte;
    Currency& Montant(Colonne c);
    Currency Montant(Colonne c) const;
    Currency Total() const;
};

// One active means of payment of the cash office.
struct TMR {
    std::int64_t MoyenReglementID = 0;
    QString Code;  // its MOYEN_REGLEMENT_REFERENCE_ID
};

// One side of a reference's lines: a means line (`moyen` a reference code) or an account line.
struct Cote {
    QString moyen;
    int compte = 0;
};
struct ReferenceGroupe {
    int reference;
    Colonne colonne;
    Cote debit, credit;
};
struct DefinitionGroupe {
    int groupe;
    char sens;  // 'E', 'D', 'I'
    std::vector<ReferenceGroupe> references;
    int compagnon = 0, referenceCompagnon = 0;
};
// The table of the groups the system knows; nullptr for another number.
const DefinitionGroupe* Definition(int groupe);
const std::vector<DefinitionGroupe>& Groupes();

// The outcome of the dialog's checks: `message` 0 accepted; `question` when the user may go on.
struct Controle {
    int message = 0;
    QString texte;
    bool question = false;
    Colonne focus = kCaisse;
    bool Accepte() const { return message == 0 && texte.isEmpty(); }
};

// What groups 24 and 61 show beside a payment column: the receipts still to pay back through the
// column's means account and that account's balance (DEBIT - CREDIT), before any amount typed.
struct FigureReversement {
    bool visible = false;
    Currency aReverser, solde;
};
// Cash, deposit, bank cheque, bank card and holiday vouchers (the other amount has none).
using FiguresReversement = std::array<FigureReversement, kAutre>;

// The row a list selects after deleting `groupe`'s: the row before the first one of a greater group
// (row 0 when that is the first), else the last row.
int LigneApresSuppression(const std::vector<TGroupeOperation>& lignes, int groupe);
// The row of a group after an addition or modification; -1 when none holds it.
int LigneDuGroupe(const std::vector<TGroupeOperation>& lignes, int groupe);

class TdmOperationsRegies : public posting::TdmRegiesMod {
  public:
    using TdmRegiesMod::TdmRegiesMod;

    // The active means of the cash office (receipts or advances side), by reference code.
    std::map<QString, TMR> ListeMoyensReglement();
    // The groups offered for a creation in that direction: known, of the authorisation type, without
    // a pending operation, and whose means the cash office has (30/32 need cash and DEPOTT, 53 DEPOTT,
    // 51 CARREC and DEPOTT, 52 CARDEP and DEPOTT).
    std::vector<std::pair<int, QString>> GroupesOfferts(int direction, bool finDePeriode);
    // One row per group with a pending operation of the direction (end-of-period groups left out), in
    // group order; an empty list gives one row of group 0.
    std::vector<TGroupeOperation> RemplirGrille(int direction);
    // The list of a direction as printed: the rows in their order, each group's paying party, an
    // empty cell wherever the list has one. An empty list prints nothing: EQorError saying so.
    std::unique_ptr<report::Report> Document(int direction, const std::vector<TGroupeOperation>& lignes);
    // The stored amounts of the group's pending operation, by column; Groupe -1 when there is none.
    // `edition`: opened to be changed or deleted, with the fingerprint of its pending rows and lines.
    TGroupeOperation ChargerGroupe(int groupe, bool edition = false);
    // The group's label in the reference list (empty for a group it does not hold).
    QString LibelleGroupe(int groupe);

    // The dialog's checks of the typed amounts against what was stored (zeros in creation).
    // `confirme`: the user answered Yes to 599 or Ignore to the receipts question.
    Controle Controler(const TGroupeOperation& saisi, const TGroupeOperation& stocke, bool creation, bool confirme = false);

    // In one transaction (or the caller's when one is open): creation when `stocke` is null, else
    // the change from `stocke` (the amounts the dialog loaded) to `saisi`. The stored amounts are read
    // again under lock and must be those loaded (240), and so must every pending row and line of the
    // group when `stocke` was loaded for edition (240), the group must still be pending (618); a
    // creation finds no pending operation of the group (240: another user created it). The limits
    // 619 and 588 are checked again on locked rows. A refusal raises ECompteVavuv.
    void Ajouter(const TGroupeOperation& saisi);
    void Modifier(const TGroupeOperation& saisi, const TGroupeOperation& stocke);
    void Supprimer(const TGroupeOperation& stocke);

    Currency GetAvance();
    Currency GetFondsCaisseMax();
    Currency GetSoldeAvance();
    // The receipts to pay back through a means account (the figures of groups 24 and 61): received
    // on it less what the two references paid back from it.
    Currency RecettesAReverser(int compte, int reference1, int reference2);
    // The figures of each column for groups 24 and 61 (61: the end-of-period references): cash always;
    // deposit and card with DEPOTT (the card's figures with CARREC, zeros without; the card amounts
    // moved to the deposit account count among the deposit's receipts); cheque with CBENC; holiday
    // vouchers with CHVAC. The dialog shows them and its check compares the amounts with them.
    FiguresReversement Figures();
    // 700's credit balance: the most groups 24 and 61 may pay back.
    Currency Limite(const TGroupeOperation& stocke);

    // Called inside the save's transaction once its checks passed, before its first write.
    std::function<void()> avantEcriture;

  private:
    Currency recettesSaisies(int compte);
    Currency recettesReversees(int compte, int reference1, int reference2);
    // The pending rows of a reference: its AUTRES_OPERATIONS_REGIES row and its operation.
    using Rangees = std::map<int, std::pair<std::int64_t, std::int64_t>>;
    // The amounts stored per reference of the group's pending operation, read with a lock; with
    // `rangees`, the rows that hold them.
    std::map<int, Currency> lireStocke(int groupe, bool verrou, Rangees* rangees = nullptr);
    // `rangees` null: a creation (the group has no pending row, checked under lock).
    void appliquer(const DefinitionGroupe& g, const TGroupeOperation& saisi, const std::map<int, Currency>& stocke,
                   const Rangees* rangees);
    // The cash office's account of that number, read once per module (an account's id never changes).
    std::int64_t compte(int numero);
    std::map<int, std::int64_t> comptes_;
    void controlerLimites(const TGroupeOperation& saisi, const TGroupeOperation& stocke);
};

}  // namespace qor::vavuv::operations
