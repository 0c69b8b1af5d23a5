#pragma once
// Accounting entries of the general accounts: a header row in ECRITURES and its lines in
// LIGNES_ECRITURES, recorded as drafts (a draft number, no entry number) until a session validation
// numbers and dates them. TdmEcritures holds every query of the entry list, the entry window and the
// line window; the list window owns it and hands it to the two others.
//
// Two layers:
// - the plain operations (CreerEcriture, CreerLigne, DecalerLignes...) run inside the caller's
//   transaction and let the server's errors through;
// - the editing session: what the list and the two windows do with an entry, one transaction per
//   opening of the entry window. DebuterCreation/DebuterModification open it (the modification locks
//   the entry and re-checks it is still a draft), the line operations write inside it (each one atomic),
//   ValiderSaisie checks and commits it, AbandonnerSaisie rolls it back. When the program's error
//   handler rolls the transaction back behind the window's back, every later call of the session
//   raises ESaisieInterrompue (SaisieInterrompue() tells it without raising): the window closes
//   instead of writing lines for an entry that no longer exists. SupprimerEcritureBrouillard deletes a
//   draft in its own transaction, after the same re-check.
#include <QChar>
#include <QDate>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "framework/data_module.h"
#include "framework/main_data_module.h"
#include "framework/session_context.h"
#include "ledrin/ledger/ledger_errors.h"
#include "platform/db/paged_query.h"
#include "platform/db/query.h"

namespace qor::ledrin::ledger {

// How a list column is shown by the grids (hidden columns have no title).
struct TColonneEcriture {
    QString champ;
    QString titre;
    bool visible = true;
    int largeur = 0;  // in characters; 0 = the grid's choice
};

// The largest amount, in absolute value, a line's DEBIT or CREDIT column (DECIMAL(15,4)) holds: a bigger
// one is refused before it reaches the server, whose refusal would end the entry's transaction.
inline constexpr Currency MontantLigneMaximal = Currency::fromRaw(999'999'999'999'999);
// Whether a typed amount fits a line.
inline bool MontantLigneAdmissible(Currency montant) {
    return montant >= -MontantLigneMaximal && montant <= MontantLigneMaximal;
}

// The totals of one side of an entry.
struct TCoteEcriture {
    int nombre = 0;
    Currency total;
};

class TdmEcritures : public TdmModeleModule {
  public:
    enum Mode { Creation = 0, Modification = 1, Visualisation = 2 };

    TdmEcritures(TdmMain& dm, const SessionContext& etablissement);
    ~TdmEcritures() override;

    // ---- queries ----
    // The entry list, read a page at a time (the grid asks for the next pages as it scrolls).
    db::PagedQuery& QueryEcritures() { return *queryEcritures_; }
    db::Query& QueryListeEcritures() { return *queryListeEcritures_; }
    db::Query& QueryLignesDebits() { return *lignes_[0]; }
    db::Query& QueryLignesCredits() { return *lignes_[1]; }
    db::Query& qrLignesDebitsInactives() { return *lignes_[2]; }
    db::Query& qrLignesCreditsInactives() { return *lignes_[3]; }
    // The line query of one side of an entry of those values.
    db::Query& QueryLignes(QChar valeurs, bool credit);
    static std::vector<TColonneEcriture> ColonnesEcritures();
    static std::vector<TColonneEcriture> ColonnesLignes();

    std::int64_t DerniereEcritureId = -1;
    std::int64_t DerniereLigneId = -1;

    // ---- lists ----
    // Draft lines of the establishment and values, of the origin when one is given.
    void OuvrirEcritures(QChar valeurs, const QString& origine);
    // The same rows for the printed draft journal (Numero, NumLigne, DateSaisie, Compte, LibCompte,
    // Reference, Debit, Credit, Origine).
    void OuvrirListeEcritures(QChar valeurs, const QString& origine);
    void OuvrirLignes(db::Query& query, std::int64_t ecritureId);
    std::int64_t GetEcritureCourante();
    static std::int64_t GetIdLigne(db::Query& query);
    static std::int64_t GetIdPrecedent(db::Query& query);

    // ---- plain operations (caller's transaction) ----
    int GetMaxNumeroBrouillard(QChar valeurs);
    // A draft entry with the working date as entry date. Fails at once (never waits) when another
    // user holds the draft number, so that the caller can try the next one.
    std::int64_t CreerEcriture(QChar valeurs, QChar bilanEntree, const QString& origine,
                               int numeroBrouillard);
    void ModifierOrigine(std::int64_t ecritureId, const QString& origine);
    std::int64_t CreerLigne(std::int64_t ecritureId, std::int64_t compteId, bool credit, Currency montant,
                            const QString& reference, int numeroLigne);
    void ModifierLigne(std::int64_t ligneId, std::int64_t compteId, bool credit, Currency montant,
                       const QString& reference);
    void SupprimerLigne(std::int64_t ligneId);
    void SupprimerLignes(std::int64_t ecritureId);
    void SupprimerEcriture(std::int64_t ecritureId);
    int GetMaxNumeroLigne(std::int64_t ecritureId, bool toutesLignes);
    void DecalerLignes(std::int64_t ecritureId, int decalage, int plusHaut, int premier);
    Currency TotaliserCote(std::int64_t ecritureId, bool credit, int& nombre);
    // The automatic counterpart of an opening entry on the 'BLOUV' ('G') or 'PCHAR' ('I') account;
    // its identifier, -1 when the establishment has no such account.
    std::int64_t CreerContrepartieBilan(std::int64_t ecritureId, const QString& reference, QChar valeurs,
                                        bool credit, Currency montant);
    void EquilibrerContrepartie(std::int64_t ecritureId, std::int64_t ligneId, bool credit);
    bool GenereDAO(std::int64_t ecritureId);
    bool EstValidee(std::int64_t ecritureId);
    void ToucherDateSaisie(std::int64_t ecritureId);

    // ---- editing session ----
    // Opens the transaction of a new entry. EValidationEnCours while the flag "E" is held.
    void DebuterCreation();
    // Creates the entry row at the first line: draft numbers max+1 to max+10, each failure in a fresh
    // transaction. EValidationEnCours, ECreationEcritureImpossible.
    std::int64_t CreerEcritureBrouillard(QChar valeurs, const QString& origine);
    // Opens the transaction of a change of the entry, locks it and checks it is still a draft (the
    // transaction is rolled back on failure). EEcritureValidee, EEcritureSupprimee,
    // EConcurrence when another workstation holds the entry.
    void DebuterModification(std::int64_t ecritureId);
    std::int64_t EcritureSaisie() const { return saisieId_; }
    bool SaisieEnCours() const { return saisie_; }
    // True when the session's transaction was rolled back behind its back.
    bool SaisieInterrompue();
    // The number a new line of the side is proposed.
    int NumeroLignePropose(bool credit, bool bilanEntree);
    // The amount a new line of the side is proposed (what balances the entry, 0 when nothing).
    Currency MontantPropose(bool credit);
    // Each line operation is atomic: on failure nothing of it stays. ESaisieInvalide for a bad value;
    // the server's refusals (duplicate line number, "Cumul du compte") come through as db::DbError.
    std::int64_t AjouterLigneSaisie(bool credit, std::int64_t compteId, Currency montant,
                                    const QString& reference, int numeroLigne, bool bilanEntree,
                                    QChar valeurs);
    void ModifierLigneSaisie(std::int64_t ligneId, std::int64_t compteId, Currency montant,
                             const QString& reference, bool bilanEntree, QChar valeurs);
    void SupprimerLigneSaisie(std::int64_t ligneId, bool bilanEntree, QChar valeurs);
    TCoteEcriture Cote(bool credit);
    // The state in which OK may be pressed: the sides balance and, for an ordinary entry, one side has
    // a single line (both sides have lines in an opening entry).
    bool EcritureEquilibree(bool bilanEntree);
    // The checks and last writes of OK: EEcritureDesequilibree, EContrepartieMultipleDAO (the session
    // stays open). Creation: the origin chosen last; modification: the entry date is touched.
    void ControlerSaisie(Mode mode, const QString& origineChoisie, const QString& origineCreation);
    // Commits the session (EConcurrence when another user changed the same rows: rolled back).
    void TerminerSaisie();
    void ValiderSaisie(Mode mode, const QString& origineChoisie, const QString& origineCreation);
    void AbandonnerSaisie();
    // Deletes a draft and its lines in one transaction, after locking it and checking it is still a
    // draft. EEcritureValidee (validated meanwhile), EEcritureSupprimee; server errors as db::DbError.
    void SupprimerEcritureBrouillard(std::int64_t ecritureId);

  private:
    TdmMain& dm_;
    SessionContext session_;
    std::unique_ptr<db::PagedQuery> queryEcritures_;
    std::unique_ptr<db::Query> queryListeEcritures_, qrDAO_, qrEcritureValidee_;
    std::unique_ptr<db::Query> lignes_[4];
    bool saisie_ = false;
    std::int64_t saisieId_ = -1;

    db::Connection& connexion() { return dm_.MyConnection(); }
    void ouvrirBrouillard(db::Query& q, const QString& colonnes, QChar valeurs, const QString& origine);
    void poserPointSaisie();
    void verifierSaisie();
    void finirSaisie();
    // Locks the entry; throws when it is gone or no longer a draft.
    void verrouillerBrouillard(std::int64_t ecritureId, const QString& siValidee);
    std::int64_t ligneContrepartie(QChar valeurs);
    template <class F>
    auto atomique(F&& f) -> decltype(f());
};

}  // namespace qor::ledrin::ledger
