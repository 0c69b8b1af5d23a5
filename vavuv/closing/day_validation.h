#pragma once
// The daily validation of a cash office: every operation still pending (receipts, expenses, other
// operations), whatever the date it was entered on, goes into one new numbered day. The pending
// receipts and expenses get their final numbers after the last validated ones, each operation
// becomes entries of the cash office (each entry balanced by construction: its total or common line
// carries the sum of its other lines), the entries are numbered on from the last day's, and the
// day is recorded. The whole work runs in ONE transaction opened by Preparer and kept open while
// the user prints the day's documents (they read it); Terminer commits it, anything else rolls it
// back, so an abandoned validation leaves no trace.
//
// Several workstations: the cash office's row is locked first, so two validations of one cash
// office run one after the other; every read the day is built from is a locking read (the latest
// committed rows, never an older snapshot); the day and entry numbers are unique under keys. A
// receipt or expense saved on another workstation while a validation is open waits for it (or is
// told by the lock's time-out) and lands in the next day.
#include <QDate>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "framework/exceptions.h"
#include "vavuv/posting/cash_office_posting.h"

namespace qor {
class TransactionGuard;
}

namespace qor::vavuv::closing {

// A validation refused: the catalogue number of its message (607, 608), 0 for a text of its own
// (a group that cannot make its entry, another workstation validating the cash office).
class EValidationRefusee : public EQorError {
  public:
    EValidationRefusee(const QString& text, int numero) : EQorError(text), numero_(numero) {}
    int Numero() const { return numero_; }

  private:
    int numero_;
};

// One entry line before it is inserted.
struct TLigneEcriture {
    std::int64_t ligneId = 0, ecritureId = 0, compteId = 0;
    QString reference;
    std::optional<Currency> debit, credit;
    bool total = false;  // the line that carries the entry's total (or the group's common account)
};

// The two sides whose periodicity the validation checks: advances ('D') and receipts ('E').
enum class Cote : char { Avances = 'D', Recettes = 'E' };

// What Terminer found: the sides whose periodicity is exceeded (now marked).
struct TIssueValidation {
    bool avancesDepassees = false;
    bool recettesDepassees = false;
};

class TdmAssistantValiJournee : public posting::TdmRegiesMod {
  public:
    TdmAssistantValiJournee(TdmMain& dm, const SessionContext& ctx, const TVavuv& regie);
    ~TdmAssistantValiJournee() override;

    // The checks made before the wizard opens, in order: something pending (607), no day later than
    // the working date (608), and unless the cash office only makes advances, the first deposit
    // account's balance (debit less credit) against its means' maximum: at or above it, 609 asks
    // whether to go on. A message shown means false.
    bool ControlerPrealables();

    // Opens the validation's transaction and builds the day in it (renumbering, the numbered
    // entries, the day). The checks of the first two prerequisites are made again on the locked
    // cash office (EValidationRefusee). On any failure the transaction is rolled back and the error
    // passes on.
    void Preparer();
    // The steps, inside the open transaction (public for the tests of each rule).
    int ValiderJournee();
    void RenumeroterPieces();
    // The entries of every pending document and group, numbered on from the cash office's last
    // entry, and each document line's link to its entry line: built whole, then written in a few
    // statements (the ids drawn in one block).
    void GenererEcritures();
    int CreerJournee();
    void MarquerJourneeSansJournal(int numeroJournee);
    bool PeriodiciteRespectee(Cote cote);
    void MarquerPeriodeDepassee(Cote cote);

    // "Terminer": marks the exceeded periodicities, then commits. A refused commit (a concurrent
    // change) rolls back and raises; nothing of the validation is kept.
    TIssueValidation Terminer();
    // Rolls back whatever the validation wrote (the wizard closed before "Terminer").
    void Abandonner();
    bool EnCours() const { return transaction_ != nullptr; }

    std::int64_t JourneeId() const { return journeeId_; }
    int NumeroJournee() const { return numeroJournee_; }
    QDateTime MomentValidation() const { return moment_; }

    // Testing: runs inside Preparer's transaction, after the cash office is locked and before its
    // checks are made again.
    void SetAvantEcriture(std::function<void()> hook) { avantEcriture_ = std::move(hook); }

  private:
    std::unique_ptr<TransactionGuard> transaction_;
    std::function<void()> avantEcriture_;
    std::int64_t journeeId_ = 0;
    int numeroJournee_ = 0;
    QDateTime moment_;

    void verrouillerRegie();
    bool existeEnAttente(bool verrou);
    bool journeePosterieure(bool verrou);
};

}  // namespace qor::vavuv::closing
