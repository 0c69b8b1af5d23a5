#pragma once
// Entry sheets ("fiches d'écritures", FE) of a cash office's receipts: the accounting officer prints
// the pending receipts of one régie (establishment and régisseur's name) grouped by credited account
// and, in the same transaction, writes the draft entries of the general ledger (origin 'EN'), the
// sheet row, the lines' attachment to the sheet and the receipts' validation date. The transaction
// is opened before the print and committed only once the print completed and the user finished.
//
// Safe against a second workstation: the flag 'E' of every establishment the posting writes in (the
// régie's, and its support for an annex service) is taken together or not at all; the draft numbers
// are those the ledger gives (a number another user holds refuses at once); what is posted is
// re-read under lock and must be what was printed.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "framework/session_context.h"
#include "framework/transaction_guard.h"
#include "platform/text/currency.h"

namespace qor {
class TdmMain;
}

namespace qor::ledrin::posting {

// One node of the tree: kind 0 root, 1 régie, 2 pending receipts, 3 edited sheets, 4 one sheet.
struct TNoeudFE {
    QString etablissement, regisseur;
    int numero = -1;
    int type = 0;
    std::int64_t fiche = -1;
    QString libelle;
    int parent = -1;  // index of the parent node in the list, -1 for the root
};

// One row of the pending lines or of a sheet's lines, as printed and posted.
struct LigneFE {
    int numeroEncaissement = 0;
    Currency montant;
    QString numeroCreance, numeroCompte, reference, tireur, etat;
    int numeroJournal = 0;
    QDate dateSaisie;
    std::int64_t receptionId = 0, compteId = 0, compteSuiviId = 0, compteHabilitationId = 0;
    std::int64_t versionCreanceId = 0, ligneId = 0, encaissementId = 0;
    int marqueur = 0;  // 1 for a line without receivable
};

// One row of a sheet list (root, régie, "édité").
struct FicheFE {
    QString etablissement, regisseur;
    int numero = 0;
    std::int64_t fiche = 0;
    Currency totalJournal;
};

struct GrilleFE {
    bool fiches = false;  // a list of sheets (else of lines)
    std::vector<FicheFE> listeFiches;
    std::vector<LigneFE> lignes;
    Currency total;
};

// The posting accumulator: one object per credited account in account order, then the total.
struct TFEReport {
    bool estTotal = false;
    Currency totalGeneral, totalGroupe;
    std::int64_t compte = 0;
    QString numeroCompte, etablissement, regisseur;
    std::int64_t compteRegie = 0, compteSuivi = 0, reception = 0;
};

struct EnTeteFE {
    QString etablissement, patronyme, regisseur, numeroCompteRegie;
    QString adresse1, adresse2, codePostal, ville;
};

class TdmVisuEncFichesEcritures {
  public:
    TdmVisuEncFichesEcritures(TdmMain& dm, const SessionContext& session);
    ~TdmVisuEncFichesEcritures();

    // The régie the wizard works on.
    QString Etablissement, NomRegisseur;

    std::vector<TNoeudFE> ConstruireArbre();
    // The rows of a node's grid and their total (the journals' totals of sheet lists, the lines'
    // amounts otherwise). A pending node also makes its régie the current one.
    GrilleFE OuvrirGrille(const TNoeudFE& noeud);

    // ---- checks before an edition, in this order (false: refused) ----
    // 262: a general session validated after the working date.
    bool ControleValidationSession(const QString& etablissement);
    // 398: a receipt of the régie is to be corrected.
    bool ControleEncaissementsAModifier();
    // 523: a sheet of the régie, or a daily sheet of the establishment, printed after the working date.
    bool ControleDateFiches(const QString& etablissement, const QString& regisseur);
    // The receipts of one reception only may be pending: a sheet records one reception and validates
    // its receipts. Empty when allowed, else the message.
    QString ControleReceptionUnique();
    // An annex service posts through its support: the support, its account without documents and
    // its own 'TRSRV' account must exist, as must the régie's and follow-up accounts. Empty when
    // allowed, else the message naming what is missing.
    QString ControleComptes();

    // ---- generation flag ----
    // The establishments the posting writes in: the régie's, then its support for an annex service.
    QStringList EtablissementsEcrits();
    // Takes 'E' on each of them, all or none (its own transaction, committed).
    bool PoserFlagGenAuto();
    // Frees what PoserFlagGenAuto took (its own transaction). Never throws on a lost flag.
    void libereFlagGenAuto();
    bool FlagPose() const { return !flags_.isEmpty(); }

    // ---- edition ----
    bool OuvrirEdition();                     // the pending lines of the régie
    bool OuvrirReedition(std::int64_t fiche);  // the lines of one sheet
    const std::vector<LigneFE>& LignesImpression() const { return lignes_; }
    EnTeteFE EnTete(const QString& etablissement, const QString& regisseur);
    int NumeroJournalImpression() const;

    // ---- the held edition: what is printed is posted in the same transaction ----
    // Gives up any edition held, then reads the pending lines (false: nothing to print); the
    // transaction then stays open across the preview, until ValiderEdition or AbandonnerEdition.
    bool OuvrirEditionTenue();
    bool EditionTenue() const { return edition_.has_value(); }
    // Posts what was printed and commits; on any failure nothing of the edition is kept.
    void ValiderEdition();
    // Rolls the held edition back; harmless when none is held.
    void AbandonnerEdition();

    // ---- posting, in the caller's transaction (the held edition's, opened before the print) ----
    void PreparerComptes();
    void GenererEcritures();
    std::int64_t insertFicheEncaissement(const QString& etablissement, const QString& type);
    void ValiderEncaissementsVavuv();
    // The four steps above in order, after checking under lock that the pending lines are those printed.
    void Poster();
    const std::vector<TFEReport>& Comptes() const { return comptes_; }
    // The entries written by the last posting, in writing order.
    const std::vector<std::int64_t>& EcrituresEcrites() const { return ecritures_; }

    bool ExisteCreanceTelepaiement(const QString& etablissement, const QString& regisseur);
    const SessionContext& Session() const { return session_; }
    TdmMain& Main() { return dm_; }

  private:
    TdmMain& dm_;
    SessionContext session_;
    std::vector<LigneFE> lignes_;
    std::vector<TFEReport> comptes_;
    std::vector<std::int64_t> ecritures_;
    QStringList flags_;
    std::optional<TransactionGuard> edition_;

    std::vector<LigneFE> lireLignesEnAttente(bool verrou, bool parEncaissement = false);
    QStringList etablissementsEcrits(const QString& etablissement);
    std::int64_t nouvelleEcriture(const QString& etablissement);
    void ligne(const QString& etablissement, std::int64_t ecriture, std::int64_t compte, bool credit, Currency montant,
               const QString& reference, int numero);
};

}  // namespace qor::ledrin::posting
