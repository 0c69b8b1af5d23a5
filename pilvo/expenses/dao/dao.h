#pragma once
// Expenses paid before authorisation (DAO): the waiting ones of the establishment (their reception
// not yet confirmed), their completion (budget lines, supplier, reference, split over the procurement
// nomenclature), the rejection and recall of a cash office's expense, and the validation that turns
// every waiting DAO into liquidations and confirms the receptions it read.
//
// Every write runs here, in a transaction of its own with the save loop of the expense documents: a
// concurrent change rolls back and tries again (three attempts), a stop is told to the user with its
// message, and nothing is ever half-written. The windows read the results and show the messages.
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "framework/main_data_module.h"
#include "framework/record_fingerprint.h"
#include "framework/session_context.h"
#include "pilvo/shell/restrictions.h"
#include "pilvo/shell/save_loop.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"
#include "platform/text/currency.h"

namespace qor::pilvo::budget {
class TImputationList;
class TChoixImputations;
}  // namespace qor::pilvo::budget

namespace qor::pilvo::market {
class TAffectationMarche;
}  // namespace qor::pilvo::market

namespace qor::pilvo::dao {

// The kinds of DAO as the receptions write them in TYPE.
enum GenreDAO { DaoMenue = 1, DaoDiverse = 2, DaoRegisseur = 3 };
// TYPE of a kind ("M", "D", "R"), and the kind of a TYPE (0 for another letter).
QString TypeDuGenre(int genre);
int GenreDuType(const QString& type);

// Which origins a list keeps: every one, the accounting officer's ("M", "D"), the cash offices' ("R").
enum class FiltreOrigine { Toutes = 0, Comptable = 1, Regisseur = 2 };

// The printed lists: 0 the general list, 2 the market assignments, 4 the rejected expenses.
enum ChoixImpressionDAO { ImpressionGenerale = 0, ImpressionMarches = 2, ImpressionRejets = 4 };

// A completed DAO as the detail window hands it to the save (it points to the lines and the split).
struct TDAO_Info {
    int daoId = -1;
    std::int64_t fournisseurId = -1;
    Currency montantLiquidation;
    int wCompteId = -1;
    int wServiceId = -1;
    QString commentaire;
    QString reference;
    int nbPieces = 0;
    QString marche = QStringLiteral("N");
    const budget::TImputationList* lignes = nullptr;
    const market::TAffectationMarche* affectation = nullptr;
};

// What a DAO as the list showed it has become: 0 the same, 1 changed meanwhile, 2 deleted, 3 validated.
enum ComparaisonDAO { DaoIdentique = 0, DaoModifiee = 1, DaoSupprimee = 2, DaoValidee = 3 };

// The values of a list row ComparerDAO compares with the DAO read again.
struct TLigneListeDAO {
    int daoId = -1;
    QString type;
    int wServiceId = -1;
    int wCompteId = -1;
    QString raisonSociale;
    QString validite;
    QString marche;
};

// The outcome of a validation or of a reject/recall, with the warning to show (empty when done).
struct ResultatDAO {
    bool fait = false;
    QString message;
};

// The detail window's check of the screen before a save, in the order it refuses: the first
// message, empty when the DAO may be saved. `fournisseurDemande`: a supplier must be chosen (kind 2);
// `referenceDemandee`: the reference box is shown and editable.
struct TControleEcranDAO {
    bool fournisseurDemande = false;
    std::int64_t fournisseurId = -1;
    Currency montantDAO;
    Currency totalLignes;
    int nbLignes = 0;
    bool referenceDemandee = false;
    QString reference;
    bool marche = false;
    bool compteAutoriseMarche = true;
    bool suitEpcp = false;
    Currency totalAffectation;
    int nbDecimales = 2;
};
QString ControlerEcranDAO(const TControleEcranDAO& e);

// The picker's pair rule of a DAO's line: an activity beginning with "0CINT" goes exactly with an
// account beginning with "6588", and the catering service "SRH" charges an activity beginning with
// "0DENR" only to an account beginning with "6011". A code not yet picked (empty) passes.
bool PaireAutoriseeDAO(const QString& codeService, const QString& codeActivite, const QString& numeroCompte);

// The budget-line picker's setting for a DAO's lines: expense side, several lines, accounts shown,
// the establishment, and the user's own service, domain and activity restrictions (what he may not see
// he may not charge); the capital-operations service "OPC" is never offered.
void PreparerChoixDAO(budget::TChoixImputations& choix, const QString& etablissementId, const TRestrictions& restrictions);

// Why a save refuses a DAO whose lines are not all on one service and one account.
const QString& TexteUnServiceUnCompte();

class TdmDAO {
  public:
    // The restrictions are the user's in the establishment (the picker's lists follow them).
    TdmDAO(TdmMain& dm, const SessionContext& session, TRestrictions restrictions = {});
    ~TdmDAO();
    TdmDAO(const TdmDAO&) = delete;
    TdmDAO& operator=(const TdmDAO&) = delete;

    TdmMain& Main() { return dm_; }
    const TRestrictions& Restrictions() const { return restrictions_; }
    const SessionContext& Session() const { return session_; }

    // The list (the grid), one DAO, the print list and the split of one DAO.
    db::Query qrGrilleVisu;
    db::Query qrDAO;
    db::Query qrListe;
    db::Query qrInfosMarche;

    // The list's statement: parameter ETABLISSEMENT_ID only; waiting DAOs without budget line, then
    // one row per DAO and service-account (detailed: per budget line), ordered by DAO_ID.
    static QString DefinirRequeteGrilleVisu(FiltreOrigine filtre, bool rejeteesSeules, bool detaillee);
    // Sets the print list's statement for a choice (the caller opens it with OuvrirListeImpression).
    void DefinirRequeteListe(int choix, FiltreOrigine filtre);
    void OuvrirListeImpression();
    // Re-reads the list on a fresh snapshot and comes back to the DAO that was current.
    void OuvrirListe(FiltreOrigine filtre);
    // -1 when the list is closed or empty; SetCurrentDAO moves to the row of that DAO.
    int GetCurrentDAO() const;
    bool SetCurrentDAO(int daoId);
    // The list's current row as ComparerDAO and the windows read it.
    TLigneListeDAO LigneCourante() const;
    // Moves past the current row to the next one that is not rejected; false at the end.
    bool SuivantNonRejete();

    // The list's display texts: "service - account", the origin and validity words, the amount.
    static QString OrigineGetText(const QString& type);
    static QString ValiditeGetText(const QString& validite);
    void qrGrilleVisuAfterOpen();

    // Reads one DAO into qrDAO, on a fresh snapshot, and compares it with the list row.
    // Also remembers what the detail window is about to show of the DAO (its row, lines and split):
    // its save refuses to overwrite another user's change.
    void OuvrirDAO(int daoId);
    int ComparerDAO(const TLigneListeDAO& ligne);
    // Inside a save: the DAO validated or rejected by another user stops it (EDBRemonter).
    void RelireDAO(int daoId);

    // The save of a completed DAO inside the caller's transaction, and the save loop around it.
    // `controle` (the overrun and threshold checks of the dialog) runs inside each attempt's
    // transaction before the write; false stops the save, the check having told the user why
    // (an empty message then).
    void EnregistrerDAO(const TDAO_Info& info, int genre);
    ResultatSauvegarde Enregistrer(const TDAO_Info& info, int genre, const std::function<bool()>& controle = {});

    // Reject ("R") or recall a cash office's DAO, inside the caller's transaction; the split leaves the
    // liquidated totals when rejected and comes back when recalled.
    void Rejeter(int daoId);
    void Rappeler(int daoId);
    // The list's action: reject a row that is not rejected, recall one that is; three attempts.
    ResultatDAO RejeterRappeler(int daoId, bool rejetee);

    // No DAO of the establishment still to complete ("I").
    bool ToutesDAOCorrectes();
    // A waiting DAO of the establishment is rejected.
    bool ExisteRejets();
    // Something waits: a DAO in an unconfirmed reception of the establishment.
    bool IsDAOenAttente();
    // The next petty-expense slip number (origin "MN"), 1 when none.
    int NumeroBordereauMenue();
    // The available credit of a service, domain and activity, whatever the account.
    Currency Disponible(int serviceId, int domaineId, int activiteId);
    // The DAO's budget lines appended to `lignes` (daoId -1: the list's current DAO); without line, the
    // list's preset service and account come from the received codes. Never raises (logs instead).
    void RemplirListeImputations(budget::TImputationList& lignes, int daoId);
    // The split of one DAO (NOMENCLATURE_MARCHE_ID, EPCP, MONTANT, RUBRIQUE_MARCHE_ID, PROCEDURE_ACHAT_ID).
    void OuvrirInfosMarche(int daoId);

    // The picker's lists for the user: expense services of his service restriction with a valid
    // budget line (code "OPC" left out), domains of his domain restriction with a valid line, and the
    // activities of his activity restriction with a valid line for the service and domain. Each query
    // returns id, CODE, LIBELLE ordered by code.
    std::unique_ptr<db::Query> ServicesAutorises();
    std::unique_ptr<db::Query> DomainesAutorises();
    std::unique_ptr<db::Query> ActivitesAutorisees(int serviceId, int domaineId);

    // The validation of every waiting DAO of the establishment into liquidations, in one transaction
    // with three attempts. Only the receptions read at the start are confirmed: one recorded meanwhile
    // stays waiting.
    ResultatDAO ValiderDepenses();

    // The receptions the running validation confirms (read and locked at its start).
    const std::vector<int>& ReceptionsLues() const { return receptions_; }
    // Reads the waiting receptions of the establishment (origins "AO" and "RG") and locks them; a
    // lock held by another validation stops with "Un autre utilisateur effectue la même validation".
    void LireReceptions();
    void ConfirmerReceptions();
    // The SQL conditions "column IN (...)" over the receptions read and their DAOs (integers only).
    QString ConditionReceptions(const QString& colonne) const;
    QString ConditionDAO(const QString& colonne) const;

    // For tests: called with a step's name while a validation runs ("receptions" once they are read).
    std::function<void(const char*)> etapeValidation;

    // The split's totals taken off (rejection) or given back (recall) for one DAO.
    void DecrementerCumulsMarche(int daoId);
    void IncrementerCumulsMarche(int daoId);

  private:
    TdmMain& dm_;
    SessionContext session_;
    TRestrictions restrictions_;
    std::vector<int> receptions_;
    std::vector<int> daos_;
    // The DAO the detail window loaded, as it loaded it, and what its save leaves once committed.
    EmpreinteEnregistrement empreinte_;
    int empreinteId_ = -1;
    QByteArray apres_;

    db::Connection& c() { return dm_.MyConnection(); }
    void log(char niveau, const QString& texte, const QString& detail);
    // A write with the module's error mapping: a duplicate key stops with `remonter`, a lock-wait
    // retries, anything else is logged and passed on.
    std::int64_t executer(const QString& sql, const db::NamedValues& valeurs, const QString& texteLog,
                          const QString& remonter);
    void updateDAO(const TDAO_Info& info, int genre);
    void supprDaoImputations(int daoId);
    void insertInDaoImputations(const TDAO_Info& info, int ligne);
    void supprimerDaoSurMarche(int daoId);
    void insererDaoSurMarche(const TDAO_Info& info);
    bool suitEpcp();
    void verifierAttente(int daoId);
};

}  // namespace qor::pilvo::dao
