#pragma once
#include <functional>
// The entry of budget operations, without widgets: the entry session of one kind (its W_FLAGS flag,
// the transaction one operation is edited in, the domains and activities created meanwhile), the
// operation being edited (its first line creates it, its lines are deleted and renumbered, OK checks
// its totals and writes its reference) and the entry of one line (its checks in order, then its save
// under a savepoint of the operation's transaction, so that a refused or failed save leaves the
// operation exactly as it was and the dialog open).
//
// The windows (ui/) only show these objects and relay the user's choices.
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "framework/transaction_guard.h"
#include "pilvo/budget_decisions/decision_model.h"
#include "pilvo/budget_decisions/decision_panel.h"
#include "pilvo/budget_decisions/operation_code.h"
#include "pilvo/references/references.h"
#include "pilvo/shell/restrictions.h"

namespace qor::pilvo::budget_decisions {

// A domain or an activity created while an operation was open: inserted again after a cancel.
struct TobjDomaine {
    std::int64_t id = -1;
    QString etablissement, code, libelle, predefini = QStringLiteral("N");
};
struct TobjActivite {
    std::int64_t id = -1;
    QString etablissement, code, libelle, subdivision = QStringLiteral("N"), predefini = QStringLiteral("N");
};

class TdmSaisieDBM {
  public:
    // `nature` 0 authorising-officer decisions, 1 budget modification decisions.
    TdmSaisieDBM(TdmMain& dm, const SessionContext& session, int nature);
    ~TdmSaisieDBM();
    TdmSaisieDBM(const TdmSaisieDBM&) = delete;
    TdmSaisieDBM& operator=(const TdmSaisieDBM&) = delete;

    TDBMSaisie& Modele() { return modele_; }
    references::TdmReferences& References() { return references_; }
    TdmMain& Main() { return dm_; }
    const SessionContext& Session() const { return session_; }
    // The user's restriction ids (0: none), from the shell's TRestrictions.
    int RestrictionServiceId = 0, RestrictionDomaineId = 0, RestrictionActiviteId = 0;
    void SetRestrictions(const TRestrictions& r) {
        RestrictionServiceId = r.RestrictionServiceId();
        RestrictionDomaineId = r.RestrictionDomaineId();
        RestrictionActiviteId = r.RestrictionActiviteId();
    }
    int Nature() const { return nature_; }
    // "Décisions de l'ordonnateur" or "DBM".
    QString NomNature() const;
    QString LettreFlag() const { return nature_ == 0 ? QStringLiteral("O") : QStringLiteral("D"); }
    QString TexteFlagOccupe() const;

    // Takes the kind's flag in a short transaction of its own. False after telling the user that
    // another workstation enters or manages the kind.
    bool PrendreFlag();
    bool FlagPris() const { return flag_; }
    // Releases the flag (two tries); false after telling the user.
    bool LibererFlag();

    // ---- the transaction of one operation ----
    void CommencerOperation();
    bool OperationOuverte() const { return static_cast<bool>(transaction_); }
    // Commits; on a refused commit everything is rolled back, the created domains and activities
    // are inserted again and the user is told. True when committed.
    bool ValiderOperation();
    // Rolls back and inserts again the domains and activities created meanwhile.
    void AnnulerOperation();
    // The created domains and activities of the operation open in this session.
    std::vector<TobjDomaine> DomainesCrees;
    std::vector<TobjActivite> ActivitesCrees;
    // Inserts them again in one transaction; false after telling the user (the lists are kept).
    bool RecreerObjetsCrees();

    // Deletes a pending operation in a transaction of its own; false after telling the user.
    bool SupprimerOperation(std::int64_t operationId);
    // Reads the operation again: unchanged, changed (the list is refreshed on the user's yes) or
    // deleted by another user. True when the caller may go on.
    bool VerifierOperation(std::int64_t operationId, const QString& numero, int filtre, int ordre);

    // When the entry window closes: with operations still being entered, an establishment that keeps
    // a procurement forecast is reminded to check it; a kept identifier of activity 0CINT or of
    // account 7588 still missing (-1) is read again, the user may have created it meanwhile.
    void Fermeture();

  private:
    TdmMain& dm_;
    SessionContext session_;
    int nature_;
    TDBMSaisie modele_;
    references::TdmReferences references_;
    bool flag_ = false;
    std::unique_ptr<TransactionGuard> transaction_;
};

// The operation open in the operation dialog.
class TSaisieOperationDBM {
  public:
    // mode 0 creation, 1 modification, 2 view; `operationId` -1 for a new operation.
    TSaisieOperationDBM(TdmSaisieDBM& session, int mode, std::int64_t operationId);

    int Mode() const { return mode_; }
    std::int64_t OperationId() const { return operationId_; }
    int Numero() const { return numero_; }
    const TCodeOperation* Code() const { return code_; }
    void SetCode(const TCodeOperation* code) { code_ = code; }
    // 1 expenses, 2 revenues, 0 none (the code offers no choice).
    int Choix() const { return choix_; }
    void SetChoix(int choix) { choix_ = choix; }
    QString LettreChoix() const;
    bool InscriptionOffice = false;
    QString Reference;

    // Before a line is added: the operation is created on its first line (code, side and switch then
    // frozen). False after telling the user why it could not be.
    bool PreparerAjout();
    void RafraichirLignes();
    // The line of that number on that side: deleted, later lines moved down, its budget line removed
    // when nothing else uses it; in one savepoint.
    void SupprimerLigne(int direction);
    // OK is offered when a code is chosen, every side the code has holds a line and, for a code with
    // both sides, the totals are equal amounts.
    bool OKActif();
    // OK: the reference is required; it is written to the operation. True when the dialog closes.
    bool Valider();

  private:
    TdmSaisieDBM& session_;
    int mode_;
    std::int64_t operationId_;
    int numero_ = 0;
    const TCodeOperation* code_ = nullptr;
    int choix_ = 0;
};

// One line in the line dialog.
class TSaisieLigneDBM {
  public:
    TSaisieLigneDBM(TdmSaisieDBM& session, TDBPanelImputationDBM& panel, const TCodeOperation& code, int mode,
                    TDBMLigne& ligne, bool zeroAccepte);

    // The line's number, the panel prepared for the line and, in modes 1 and 2, the line shown.
    void Preparer();
    int Numero() const { return ligne_.numero; }
    QString Titre() const;
    bool OKActif(Currency montant) const { return montant != Currency() || zeroAccepte_; }
    // Leaving the domain or the activity with a typed code: the matching entry chosen, or the entry
    // created on the user's yes. False when something was created or refused (the user checks).
    bool SortieDomaine();
    bool SortieActivite();
    // The creation of a typed domain or activity once the user said yes: the creation dialog,
    // proposed the typed code and label, which creates it in the open transaction. True when
    // created, with the code, label and identifier it got. Unset, the typed code is created as typed.
    using Creation = std::function<bool(QString& code, QString& libelle, std::int64_t& id)>;
    Creation CreerDomaine, CreerActivite;
    std::function<bool(QString& code, QString& libelle, std::int64_t& id, const QString& utilisation)> SubdiviserActivite;
    // OK: the checks in order, then the save. True when the dialog closes.
    bool Valider(Currency montant);
    // The last OK was refused for its amount (negative where the code forbids it, or above the
    // credit available): the amount is what the user corrects.
    bool MontantRefuse() const { return montantRefuse_; }
    // A row chosen in the grid of existing budget lines: the panel takes its service, domain,
    // activity and account in the cascade (-1 for a missing level).
    void ChoisirLigneBudget(std::int64_t service, std::int64_t domaine, std::int64_t activite, std::int64_t compte);
    // The history's walk through an operation's lines: the snapshot moves to the next row of its list
    // and the panel shows that line under its number. False on the last row (nothing changes).
    bool Suivante();
    // The snapshot's list has a row after the snapshot's.
    bool ASuivante() const {
        return ligne_.dataset && ligne_.dataset->Active() && ligne_.dataset->RecNo() < ligne_.dataset->RecordCount();
    }
    const TDBMLigne& Ligne() const { return ligne_; }
    // What the grid of existing budget lines needs: whether it shows (an emitting line of a code whose
    // emitting line must exist), the counterpart's service (-1 without) and the receiving lines'
    // services.
    // A viewed line shows it too, disabled.
    bool GrilleVisible() const { return emission() && code_.EmettriceExiste; }
    std::int64_t ServiceContrepartie() const { return serviceContrepartie_; }
    const TListeServices& ServicesRecepteurs() const { return recepteurs_; }
    const TCodeOperation& Code() const { return code_; }

  private:
    TdmSaisieDBM& session_;
    TDBMSaisie& modele_;
    TDBPanelImputationDBM& panel_;
    const TCodeOperation& code_;
    int mode_;
    TDBMLigne& ligne_;
    bool zeroAccepte_;
    std::int64_t ancienneImputation_ = -1;
    Currency ancienMontant_;
    std::int64_t serviceContrepartie_ = -1;
    TListeServices recepteurs_;
    bool montantRefuse_ = false;

    bool emission() const { return ligne_.direction == 0; }
    bool controlerDisponible(Currency montant);
    bool enregistrer(Currency montant);
    void afficherLigne();
    bool choisirTexte(TPanelComboBox& combo);
    void vider(TPanelComboBox& combo);
};

}  // namespace qor::pilvo::budget_decisions
