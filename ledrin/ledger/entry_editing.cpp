// The editing session of TdmEcritures: what the entry list, the entry window and the line window do
// with one entry, one transaction per opening of the entry window.
#include <type_traits>

#include "framework/amount_decimals.h"
#include "framework/transaction_guard.h"
#include "ledrin/ledger/accounting_entries.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"

namespace qor::ledrin::ledger {

namespace {

// An entry holds an account once: when another user put the same account into it meanwhile, the
// line's unique key refuses it, and the user is told so.
template <class F>
auto compteUnique(F&& f) {
    // The lambda runs inside the try and its result is passed straight through, so this wraps
    // value-returning and void operations alike. Errors other than a duplicate key go on
    // unchanged.
    try {
        return f();
    } catch (const db::DbDuplicateKey&) {
        throw ESaisieInvalide(msg::MemeCompte);
    }
}

// A line's amount beyond the year's decimals is told as the line window's other refusals.
void controlerMontant(Currency montant, const SessionContext& session) {
    try {
        ControlerDecimales(montant, session, QStringLiteral("Montant"));
    } catch (const EMontantDecimales& e) {
        throw ESaisieInvalide(e.Message());
    }
}

// While this flag exists for the establishment, creating an entry is refused with
// EValidationEnCours.
const QString kFlagE = QStringLiteral("E");
// The origin that marks an opening entry. It sets the 'O'/'N' mark at creation and selects the
// looser balance rule in ControlerSaisie.
const QString kOrigineBilan = QStringLiteral("BE");

// std::int64_t is not the same built-in type on every platform; the cast settles on one for the
// parameter value.
db::Value id(std::int64_t v) {
    return db::Value(static_cast<long long>(v));
}

// The mark of the session's own transaction: it disappears with a rollback, and a transaction opened
// by someone else afterwards does not have it.
const QString kPointSaisie = QStringLiteral("SAISIE_ECRITURE");
// The mark that makes one line operation all or nothing inside the session.
const QString kPointLigne = QStringLiteral("LIGNE_SAISIE");

}  // namespace

// Must run inside an open transaction, and again after each new StartTrans of the session;
// otherwise SaisieInterrompue takes the session for lost.
void TdmEcritures::poserPointSaisie() {
    connexion().Execute(QStringLiteral("SAVEPOINT ") + kPointSaisie);
}

// Tells whether the session's transaction was lost, by trying to release its savepoint. An open
// transaction is not proof enough, since it may be another one started after a rollback. Without a
// session, nothing is interrupted and the answer is false.
bool TdmEcritures::SaisieInterrompue() {
    if (!saisie_) return false;
    if (!dm_.InTransaction()) return true;
    try {
        connexion().Execute(QStringLiteral("RELEASE SAVEPOINT ") + kPointSaisie);
    } catch (const db::DbError& e) {
        if (e.code() == 1305) return true;  // no such savepoint: not our transaction any more
        throw;
    }
    // The successful release removed the mark, so it is set again; without this the next call
    // would report an interruption.
    poserPointSaisie();
    return false;
}

// Called first by the operations that write in the session, so that nothing is written into a
// transaction that is not its own.
void TdmEcritures::verifierSaisie() {
    if (!saisie_ || SaisieInterrompue()) throw ESaisieInterrompue();
}

void TdmEcritures::finirSaisie() {
    saisie_ = false;
    saisieId_ = -1;
}

// Runs f between a savepoint and its release. When f throws, its changes alone are undone, the
// earlier lines of the session stay, and the same exception reaches the caller.
template <class F>
auto TdmEcritures::atomique(F&& f) -> decltype(f()) {
    connexion().Execute(QStringLiteral("SAVEPOINT ") + kPointLigne);
    try {
        // A void result cannot be held in a variable, hence the two branches. In both, the release
        // comes after f has succeeded.
        if constexpr (std::is_void_v<decltype(f())>) {
            f();
            connexion().Execute(QStringLiteral("RELEASE SAVEPOINT ") + kPointLigne);
        } else {
            auto r = f();
            connexion().Execute(QStringLiteral("RELEASE SAVEPOINT ") + kPointLigne);
            return r;
        }
    } catch (...) {
        try {
            // This undoes the work back to the savepoint but keeps the transaction open. A failure
            // here is swallowed so that the first error is the one rethrown.
            connexion().Execute(QStringLiteral("ROLLBACK TO SAVEPOINT ") + kPointLigne);
        } catch (...) {
            // The whole transaction is gone (a deadlock): the session tells it at its next call.
        }
        throw;
    }
}

// Must be called inside a transaction, as the lock lasts no longer than it. A draft has no
// validation date and a number that is null or 0; an entry numbered 12, or one with a date, is
// refused with the message given by the caller.
void TdmEcritures::verrouillerBrouillard(std::int64_t ecritureId, const QString& siValidee) {
    // A locking read: it sees the last committed state and keeps a session validation from numbering
    // the entry until this transaction ends.
    auto q = db::NewStatement(
        connexion(),
        QStringLiteral("SELECT NUMERO_ECRITURE, DATE_VALIDATION FROM ECRITURES WHERE ECRITURE_ID = :ID AND "
                       "ETABLISSEMENT_ID = :ETABLISSEMENT_ID FOR UPDATE"),
        {{"ID", id(ecritureId)}, {"ETABLISSEMENT_ID", session_.etablissementId}});
    q->Open();
    if (q->IsEmpty()) throw EEcritureSupprimee();
    if (!q->Fields(1).IsNull() || (!q->Fields(0).IsNull() && q->Fields(0).AsLargeInt() != 0))
        throw EEcritureValidee(siValidee);
}

void TdmEcritures::DebuterCreation() {
    // Checked before the transaction starts, so a refusal leaves nothing to roll back.
    if (dm_.ExisteFlag(session_.etablissementId, kFlagE)) throw EValidationEnCours();
    dm_.StartTrans(true);
    poserPointSaisie();
    saisie_ = true;
    // -1 means that no entry is stored yet: CreerEcritureBrouillard creates it later, and until
    // then both sides count as empty.
    saisieId_ = -1;
}

// Creates the session's entry once; later calls return the same id and ignore their arguments. The
// highest draft number is read a single time and the attempts count up from it: with 41 as the
// maximum, they try 42 to 51.
std::int64_t TdmEcritures::CreerEcritureBrouillard(QChar valeurs, const QString& origine) {
    verifierSaisie();
    if (saisieId_ >= 0) return saisieId_;
    const int max = GetMaxNumeroBrouillard(valeurs);
    const QChar bilan = origine == kOrigineBilan ? QLatin1Char('O') : QLatin1Char('N');
    for (int essai = 1; essai <= 10; ++essai) {
        // Checked again here: a session validation may have started since the list opened the entry.
        if (dm_.ExisteFlag(session_.etablissementId, kFlagE)) throw EValidationEnCours();
        try {
            saisieId_ = CreerEcriture(valeurs, bilan, origine, max + essai);
            return saisieId_;
        } catch (const db::DbError& e) {
            // Another user holds the number (committed: a duplicate key; still in his transaction: a lock wait).
            if (!dynamic_cast<const db::DbDuplicateKey*>(&e) && !dynamic_cast<const db::DbLockTimeout*>(&e)) throw;
            // The rollback costs the user nothing, since no line can be added before the entry has
            // its id. The new transaction needs its own session savepoint before the next attempt.
            dm_.Rollback();
            dm_.StartTrans(true);
            poserPointSaisie();
        }
    }
    throw ECreationEcritureImpossible();
}

// Locks the entry first and fills in the session state last, so a refusal leaves no transaction
// open and no half-started session.
void TdmEcritures::DebuterModification(std::int64_t ecritureId) {
    dm_.StartTrans(true);
    try {
        verrouillerBrouillard(ecritureId, msg::ModificationValidee);
        poserPointSaisie();
    } catch (const db::DbConflict&) {
        // Another workstation holds the entry open in modification.
        dm_.Rollback();
        // The rollback comes before the throw, so the caller gets the error with the transaction
        // already ended.
        throw EConcurrence();
    } catch (...) {
        dm_.Rollback();
        throw;
    }
    saisie_ = true;
    saisieId_ = ecritureId;
}

// Debits are numbered before credits. With debits 1 and 2 and a credit 3, a new debit is offered
// 3, which AjouterLigneSaisie frees by moving the credit, and a new credit is offered 4. In an
// empty opening entry a credit is offered 2, leaving 1 to the debit side.
int TdmEcritures::NumeroLignePropose(bool credit, bool bilanEntree) {
    const int toutes = saisieId_ >= 0 ? GetMaxNumeroLigne(saisieId_, true) : 0;
    if (credit) return (bilanEntree && toutes == 0) ? 2 : toutes + 1;
    return (saisieId_ >= 0 ? GetMaxNumeroLigne(saisieId_, false) : 0) + 1;
}

// TotaliserCote returns the total and fills in the number of lines through its last argument.
// Before the entry exists, the default value is returned without a query.
TCoteEcriture TdmEcritures::Cote(bool credit) {
    TCoteEcriture c;
    if (saisieId_ >= 0) c.total = TotaliserCote(saisieId_, credit, c.nombre);
    return c;
}

// Offers what the asked side lacks to match the other: with debits of 100 and credits of 30, a
// credit is offered 70. The result is zero when the sides are equal or the other side is zero, and
// negative when the asked side already exceeds the other.
Currency TdmEcritures::MontantPropose(bool credit) {
    const TCoteEcriture d = Cote(false), c = Cote(true);
    if (credit && c.total != d.total && !d.total.isZero()) return d.total - c.total;
    if (!credit && d.total != c.total && !c.total.isZero()) return c.total - d.total;
    return Currency();
}

// Finds the balancing line of an opening entry by the function of its account, not by a stored
// mark. The lowest line number wins if several match, and -1 means there is none.
std::int64_t TdmEcritures::ligneContrepartie(QChar valeurs) {
    return db::ScalarInteger(
        connexion(),
        QStringLiteral(
            "SELECT L.LIGNE_ECRITURE_ID FROM LIGNES_ECRITURES L "
            "JOIN COMPTES_CG C ON C.COMPTE_CG_ID = L.COMPTE_CG_ID "
            "JOIN FONCTION_COMPTE F ON F.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID "
            "AND F.FONCTION_ID = :FONCTION WHERE L.ECRITURE_ID = :ID ORDER BY L.NUMERO_LIGNE LIMIT 1"),
        {{"FONCTION", valeurs == QLatin1Char('I') ? QStringLiteral("PCHAR") : QStringLiteral("BLOUV")},
         {"ID", id(saisieId_)}},
        -1);
}

namespace {

// The reference reserved for opening entries is refused elsewhere, whatever its case or
// surrounding spaces.
void controlerReference(const QString& reference, bool bilanEntree) {
    if (!bilanEntree && reference.trimmed().toUpper() == msg::ReferenceBilanEntree)
        throw ESaisieInvalide(msg::ReferenceInterdite);
}

}  // namespace

// The entry must already exist. In an opening entry, the first line also creates a counterpart of
// the same amount on the other side, and later lines rebalance that counterpart.
std::int64_t TdmEcritures::AjouterLigneSaisie(bool credit, std::int64_t compteId, Currency montant,
                                              const QString& reference, int numeroLigne, bool bilanEntree,
                                              QChar valeurs) {
    verifierSaisie();
    if (saisieId_ < 0) throw std::logic_error("AjouterLigneSaisie : l'écriture n'est pas créée");
    controlerMontant(montant, session_);
    controlerReference(reference, bilanEntree);
    const std::int64_t ecriture = saisieId_;
    // The savepoint wrapper is the inner one: a duplicate account is first undone in the database,
    // then turned into the user's message.
    return compteUnique([&] { return atomique([&] {
        int nD = 0, nC = 0;
        // Counted before the insertion, because a sum of zero is what identifies the first line
        // below.
        TotaliserCote(ecriture, false, nD);
        TotaliserCote(ecriture, true, nC);
        // Debit lines come first: a debit line moves up the lines from its number.
        if (!credit) DecalerLignes(ecriture, +1, GetMaxNumeroLigne(ecriture, true), numeroLigne);
        // The shift must come before this insertion to free the number: with a debit 1 and credits
        // 2 and 3, a debit added at 2 first turns the credits into 3 and 4.
        const std::int64_t ligne = CreerLigne(ecriture, compteId, credit, montant, reference, numeroLigne);
        if (bilanEntree) {
            if (nD + nC == 0) {
                CreerContrepartieBilan(ecriture, reference, valeurs, !credit, montant);
            } else {
                const std::int64_t contrepartie = ligneContrepartie(valeurs);
                if (contrepartie >= 0) EquilibrerContrepartie(ecriture, contrepartie, !credit);
            }
        }
        DerniereLigneId = ligne;
        return ligne;
    }); });
}

// Changes the account, amount and reference of a line but keeps its side, which is read from the
// database.
void TdmEcritures::ModifierLigneSaisie(std::int64_t ligneId, std::int64_t compteId, Currency montant,
                                       const QString& reference, bool bilanEntree, QChar valeurs) {
    verifierSaisie();
    controlerMontant(montant, session_);
    controlerReference(reference, bilanEntree);
    const std::int64_t ecriture = saisieId_;
    // Gives 1 for a credit, 0 for a debit and -1 when the line is not in this entry.
    const std::int64_t credit =
        db::ScalarInteger(connexion(),
               QStringLiteral("SELECT DEBIT IS NULL FROM LIGNES_ECRITURES WHERE LIGNE_ECRITURE_ID = "
                              ":ID AND ECRITURE_ID = :ECRITURE_ID"),
               {{"ID", id(ligneId)}, {"ECRITURE_ID", id(ecriture)}}, -1);
    if (credit < 0) throw ESaisieInterrompue();
    // The counterpart's amount is computed from the other lines, so it cannot be changed by hand.
    if (bilanEntree && ligneContrepartie(valeurs) == ligneId)
        throw ESaisieInvalide(msg::ContrepartieManuelle);
    compteUnique([&] {
        atomique([&] {
            ModifierLigne(ligneId, compteId, credit != 0, montant, reference);
            if (bilanEntree) {
                // Searched again after the change, as the line may have moved to another account.
                const std::int64_t contrepartie = ligneContrepartie(valeurs);
                if (contrepartie >= 0) EquilibrerContrepartie(ecriture, contrepartie, credit == 0);
            }
        });
    });
}

// Deletes a line, adjusts the counterpart of an opening entry and closes the gap in the numbering,
// all or nothing.
void TdmEcritures::SupprimerLigneSaisie(std::int64_t ligneId, bool bilanEntree, QChar valeurs) {
    verifierSaisie();
    const std::int64_t ecriture = saisieId_;
    auto q = db::NewStatement(
        connexion(),
        QStringLiteral("SELECT NUMERO_LIGNE, DEBIT IS NULL FROM LIGNES_ECRITURES WHERE LIGNE_ECRITURE_ID = "
                       ":ID AND ECRITURE_ID = :ECRITURE_ID"),
        {{"ID", id(ligneId)}, {"ECRITURE_ID", id(ecriture)}});
    q->Open();
    if (q->IsEmpty()) throw ESaisieInterrompue();
    const int numero = q->Fields(0).AsInteger();
    const bool credit = q->Fields(1).AsInteger() != 0;
    if (bilanEntree && ligneContrepartie(valeurs) == ligneId)
        throw ESaisieInvalide(msg::ContrepartieManuelle);
    atomique([&] {
        int memeCote = 0;
        // Counted before the deletion: 1 then means that the line was alone on its side.
        TotaliserCote(ecriture, credit, memeCote);
        SupprimerLigne(ligneId);
        if (bilanEntree) {
            const std::int64_t contrepartie = ligneContrepartie(valeurs);
            if (contrepartie >= 0) {
                // The last typed line takes its counterpart with it.
                if (memeCote == 1)
                    SupprimerLigne(contrepartie);
                else
                    EquilibrerContrepartie(ecriture, contrepartie, !credit);
            }
        }
        DecalerLignes(ecriture, -1, GetMaxNumeroLigne(ecriture, true), numero + 1);
    });
}

// Equal totals are not enough. An ordinary entry needs one side with exactly one line: a debit of
// 100 against credits of 60 and 40 passes, two debits against two credits do not. An opening entry
// only needs a line on each side. An entry without lines fails both rules.
bool TdmEcritures::EcritureEquilibree(bool bilanEntree) {
    const TCoteEcriture d = Cote(false), c = Cote(true);
    if (d.total != c.total) return false;
    if (bilanEntree) return d.nombre != 0 && c.nombre != 0;
    return (d.nombre == 1 && c.nombre != 0) || (d.nombre != 0 && c.nombre == 1);
}

// Makes the last checks and updates inside the still open transaction; TerminerSaisie commits
// them. An entry never created is reported as unbalanced.
void TdmEcritures::ControlerSaisie(Mode mode, const QString& origineChoisie, const QString& origineCreation) {
    verifierSaisie();
    if (saisieId_ < 0) throw EEcritureDesequilibree();
    // The chosen origin counts only in creation; in the other modes the stored one replaces it
    // before the balance rule is picked.
    QString origine = origineChoisie;
    if (mode != Creation) {
        auto q = db::NewStatement(connexion(), QStringLiteral("SELECT ORIGINE FROM ECRITURES WHERE ECRITURE_ID = :ID"),
                         {{"ID", id(saisieId_)}});
        q->Open();
        origine = q->IsEmpty() ? QString() : q->Fields(0).AsString().trimmed();
    }
    if (!EcritureEquilibree(origine == kOrigineBilan)) throw EEcritureDesequilibree();
    const TCoteEcriture d = Cote(false), c = Cote(true);
    // An entry that GenereDAO reports may have two lines at most, one debit and one credit once
    // balanced.
    if (GenereDAO(saisieId_) && d.nombre + c.nombre > 2) throw EContrepartieMultipleDAO();
    if (mode == Creation) {
        if (origineChoisie != origineCreation) ModifierOrigine(saisieId_, origineChoisie);
    } else {
        ToucherDateSaisie(saisieId_);
    }
}

void TdmEcritures::TerminerSaisie() {
    verifierSaisie();
    // The session ends on success or on EConcurrence. Any other error leaves its state set, so
    // AbandonnerSaisie can still close it.
    try {
        dm_.CommitTrans();
    } catch (const EConcurrence&) {
        finirSaisie();  // rolled back by the commit
        throw;
    }
    finirSaisie();
}

void TdmEcritures::ValiderSaisie(Mode mode, const QString& origineChoisie, const QString& origineCreation) {
    ControlerSaisie(mode, origineChoisie, origineCreation);
    TerminerSaisie();
}

// Drops the session's changes since its transaction began, including an entry created in it.
void TdmEcritures::AbandonnerSaisie() {
    dm_.Rollback();
    finirSaisie();
}

// Works in its own transaction, outside the editing session. The lock comes first so the entry
// cannot be validated between the check and the deletion, and the lines go before the entry they
// refer to.
void TdmEcritures::SupprimerEcritureBrouillard(std::int64_t ecritureId) {
    TransactionGuard transaction(dm_);
    verrouillerBrouillard(ecritureId, msg::SuppressionValidee);
    SupprimerLignes(ecritureId);
    SupprimerEcriture(ecritureId);
    transaction.Commit();
}

}  // namespace qor::ledrin::ledger
