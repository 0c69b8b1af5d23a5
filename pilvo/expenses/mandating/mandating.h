#pragma once
// Mandating: the liquidations waiting for a mandate (MANDAT_ID null) are gathered into a numbered
// mandate slip (BORDEREAUX, ORIGINE "MD") made of one mandate (MANDATS) per service and budget
// account, then the slip and its mandates are printed and sent to the accounting officer. This data
// module holds the tree of slips and mandates, the lists behind it, the checks made before a run, the
// run itself with every counter it moves, the print marks, the datasets of the printed slip, the
// mandate-list and market-assignment queries with their selections, and the printed lists' and
// extractions' dataset with its four file writers (mandating_lists.cpp, mandating_extraction.cpp).
//
// The run and the marks write inside a transaction: `Mandater` and `ImprimerBordereau` open it, try
// again on a concurrent change and close it on every path; the lower steps (`CreerBordereau`...)
// write inside the caller's transaction and let every database error through.
#include <QDate>
#include <QString>
#include <Qt>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "framework/advanced_selection.h"
#include "framework/grid_columns.h"
#include "framework/session_context.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"
#include "platform/text/currency.h"

namespace qor {
class TdmMain;
}

namespace qor::pilvo::market {
class TdmAffectationMarche;
}  // namespace qor::pilvo::market

namespace qor::pilvo::mandating {

// The payload of a node of the mandating tree.
struct TNoeudBordereau {
    std::int64_t Identifiant = -1;  // slip id, mandate id, or -1 for the waiting liquidations
    Currency Montant;               // total of the node's liquidation lines
    bool Edite = false;             // slip printed (DATE_EDITION set) or mandate printed (EDITE "O")
};

enum class TNiveauNoeud { Racine, EnAttente, Bordereau, Mandat };

// One node of the tree, children in display order.
struct TNoeudArbre {
    QString libelle;
    TNiveauNoeud niveau = TNiveauNoeud::Racine;
    TNoeudBordereau noeud;  // meaningless on the root
    std::vector<TNoeudArbre> enfants;
};

// The kinds of printing of a slip, in the dialog's order.
enum class TTypeImpression { Ensemble = 0, Mandats = 1, Bordereau = 2 };

enum class TIssueMandatement {
    Cree,         // a slip was made and committed
    Aucune,       // nothing in range: "Il n'y a aucune liquidation en attente d'édition.", no slip left
    Concurrence,  // every attempt met another user's run: the concurrency message, nothing kept
    PrecedentNonEdite,  // another user's slip, made meanwhile, awaits its print: its warning, nothing kept
    Refuse,  // petty expenses to print, an invoice number missing or a later slip, met inside the run: its warning
};

struct TResultatMandatement {
    TIssueMandatement issue = TIssueMandatement::Aucune;
    std::int64_t bordereauId = -1;
    int numeroBordereau = 0;
    int nbMandats = 0;
    int tentatives = 0;
    QString message;  // what the window shows; empty when a slip was made
    // After a slip was made, or none for want of liquidations: liquidations left waiting because their
    // bank data is flagged incorrect.
    bool liquidationsIncorrectes = false;
};

enum class TIssueImpression {
    Imprime,     // printed: the marks were committed
    NonImprime,  // the preview closed without printing: the marks were rolled back
    Refuse,      // slip alone before its mandates: nothing done, `message` says why
    Concurrence,  // another user changed the slip meanwhile: rolled back, `message` says so
};

struct TResultatImpression {
    TIssueImpression issue = TIssueImpression::NonImprime;
    QString message;
};

// What the list pages pass to the list queries and to the printed list and extraction dataset.
enum class TTypeListe { Mandats = 1, Marche = 2 };

struct TSelectionMandats {
    int critere = 0;          // mandate list 0..13, market list 0..8
    QString valeur;           // the value combo's id text or the typed text ("-1": nothing chosen)
    ConditionList conditions;  // advanced selection (criterion 13)
    int tri = 0;              // sort choice
    int origine = 0;          // origin choice (criterion 8 of the mandate list)
    QDate debut, fin;         // the date pickers
};

// One line of a selection combo: the id text and what it shows.
struct TValeurSelection {
    QString id;
    QString texte;
};

// One budget line of the detail of a mandated row.
struct TLigneDetailImputation {
    QString service, domaine, activite, compte;
    Currency montant, montantReimpute, montantReverse;
};

struct TResultatExtraction {
    bool succes = false;
    QString message;  // success text (information) or the warning
};

class TdmMandatement {
  public:
    TdmMandatement(TdmMain& dm, const SessionContext& session);
    ~TdmMandatement();
    TdmMandatement(const TdmMandatement&) = delete;
    TdmMandatement& operator=(const TdmMandatement&) = delete;

    TdmMain& Main() { return dm_; }
    const SessionContext& Session() const { return session_; }
    // The EPCP flag of the establishment (loaded at creation; tests may set it).
    bool SuiviEPCP() const { return epcp_; }
    void SetSuiviEPCP(bool epcp) { epcp_ = epcp; }

    // ---- datasets ----
    db::Query& tqDetail() { return *tqDetail_; }
    db::Query& tqGrilleVisu() { return *tqGrilleVisu_; }
    db::Query& tqGrilleVisuAffect() { return *tqGrilleVisuAffect_; }
    db::Query& tqEditionMandats() { return *tqEditionMandats_; }
    db::Query& tqEditionLiqDef() { return *tqEditionLiqDef_; }
    db::Query& tqEditionListe() { return *tqEditionListe_; }
    db::Query& tqDate() { return *tqDate_; }
    db::Query& tqMandatdetail() { return *tqMandatdetail_; }
    db::Query& tqdetImputation() { return *tqdetImputation_; }
    db::Query& tqDetMontant() { return *tqDetMontant_; }
    db::Query& tqInfosMarche() { return *tqInfosMarche_; }

    Currency TotalGrille;
    Currency TotalGrilleAffect;
    // DATE_MANDATEMENT of the highest-numbered slip; null until the tree is built or without slip.
    QDate DateDernierMandatement;

    // ---- tree and detail lists ----
    TNoeudArbre ConstruireArbreBordereaux();
    void VoirListeBordereaux();
    void VoirListeOrdres(std::int64_t bordereauId);
    void VoirListeLiquidationsMandat(std::int64_t mandatId);
    void VoirListeLiquidationsEnAttente();

    // ---- checks before a run ----
    bool PrecedentBordereauEstEdite();
    // The same test inside the run's transaction, holding the last slip's row until the run ends.
    bool DernierBordereauEditeSousVerrou();
    // Inside the run's transaction, after the last slip's row is held: the message of the first of the
    // other blocking checks (petty expenses to print, invoice numbers, the working date) that fails.
    std::optional<QString> RefusSousVerrou();
    bool ExisteMenueDepenseEnAttente();
    bool DatePremiereLiquidationEnAttente(QDate& date);
    bool ExisteLiquidationSansFacture();
    bool DateTravailValide() const;
    bool ExisteLiquidationsIncorrectes(const QDate& fin);
    // The message of the first of the five checks that fails, in their order; nullopt when all pass.
    std::optional<QString> VerifierAvantMandatement();

    // ---- the run ----
    // Inside the caller's transaction; every database error goes through.
    std::int64_t CreerBordereau(const QDate& debut, const QDate& fin);
    int CreerMandats(std::int64_t bordereauId, const QDate& debut, const QDate& fin);
    int GetNumeroBordereau();
    int GetNumeroMandat();
    void MajCumulsMarche(std::int64_t liquidationId, market::TdmAffectationMarche& marche);
    void RegrouperPiecesMenuesDepenses(std::int64_t bordereauId);
    // The whole run in its own transaction, tried again (at most `nbTentatives` times) when another
    // user's run took the same numbers or liquidations; nothing of a failed attempt remains.
    TResultatMandatement Mandater(const QDate& debut, const QDate& fin, int nbTentatives = 3);

    // ---- print marks ----
    bool CurrentBordereauEstEdite(std::int64_t bordereauId);
    bool CurrentMandatsSontEdite(std::int64_t bordereauId);
    void MarquerBordereauEdite(std::int64_t bordereauId);
    void MarquerMandatsEdites(std::int64_t bordereauId);
    // The printing of a slip: one transaction sets the kind's marks, prepares the print datasets and
    // calls `imprimer` (which opens them, shows the preview and says whether the document was
    // printed; `mandatsDejaEdites` tells it whether the mandates were printed before this print);
    // the marks are committed only when it was.
    using TImprimer = std::function<bool(bool mandatsDejaEdites)>;
    TResultatImpression ImprimerBordereau(std::int64_t bordereauId, TTypeImpression type, const TImprimer& imprimer);

    // ---- datasets of the printed slip ----
    void PreparerEditionBordereau(std::int64_t bordereauId);
    void CalculerRappelAnterieur(int numeroBordereau, std::int64_t serviceId, std::int64_t compteId,
                                 Currency& montant, int& nbPieces);
    Currency GetTotalMontantExtourne(const QString& fournisseur, const QString& codeService, const QString& compte);
    Currency GetResteExtourne(int numeroMandatExtourne);

    // ---- mandate-list and market queries (mandating_lists.cpp) ----
    // The subject the mandate page's advanced selections are saved under.
    static QString GestionSelection() { return QStringLiteral("MANDAT"); }
    // The advanced selection's criteria of the mandate page (positions 0 to 12), for its dialog.
    CritereList CriteresSelectionAvancee() const;
    // The columns of the two list grids, with their captions and display.
    // The columns of the four detail lists under the tree (identifiers hidden).
    static const std::vector<TColonneGrille>& ColonnesDetail();
    static const std::vector<TColonneGrille>& ColonnesGrilleVisu();
    static const std::vector<TColonneGrille>& ColonnesGrilleVisuAffect();
    void DefinirRequeteGrilleVisu(const TSelectionMandats& selection);
    void DefinirRequeteGrilleVisuAffect(const TSelectionMandats& selection);
    std::vector<TValeurSelection> RemplirValeursSelection(int critere, TTypeListe liste);
    QString ClauseWhereSelectionAvancee(const ConditionList& conditions) const;
    QString ClauseHavingSelectionAvancee(const ConditionList& conditions) const;
    // Opens tqDate; out: the extreme dates (null when nothing is mandated).
    void LireDatesExtremes(QDate& minimum, QDate& maximum);
    void Mandatdetail(std::int64_t id, const QString& codeService, const QString& compte);
    void Definirdetcodegest(std::int64_t id, const QString& codeService, const QString& compte);
    void DefinirImputation(std::int64_t id, const QString& codeService, const QString& compte);
    // The lines of tqdetImputation (closed afterwards); `total` their sum of MONTANT.
    std::vector<TLigneDetailImputation> RemplirListeImputations(Currency& total);
    void LireInfosMarche(std::int64_t liquidationId);
    static void AllerLiquidationSuivante(db::Dataset& d);
    static void AllerLiquidationPrecedente(db::Dataset& d);

    // ---- printed lists and extractions (mandating_extraction.cpp) ----
    // Replaces the SQL of tqEditionListe (not opened); bordereauId 0 for none.
    void DefinirRequeteEdition(const TSelectionMandats& selection, std::int64_t bordereauId, TTypeListe liste);
    TResultatExtraction ExtractionMarcheExecute(const QString& fichier);
    TResultatExtraction ExtractionMandatsExecute(const QString& fichier);
    // Create the empty dBase table at the file's folder and name; errors go to the caller.
    void CreerStructureMarcheDbf(const QString& fichier);
    void CreerStructureMandatsDbf(const QString& fichier);
    TResultatExtraction ExtractionMarcheDbfExecute();
    TResultatExtraction ExtractionMandatsDbfExecute();

  private:
    struct Liste;  // the list builders' shared state
    void journaliser(const QString& texte, const QString& tag);
    db::Connection& connexion();
    void ouvrirDetail(const QString& sql, const db::NamedValues& valeurs, const QString& texteErreur,
                      const QString& tag);
    TResultatExtraction extraireDbf(bool marche);

    TdmMain& dm_;
    SessionContext session_;
    bool epcp_ = false;
    std::unique_ptr<db::Query> tqDetail_, tqGrilleVisu_, tqGrilleVisuAffect_, tqEditionMandats_, tqEditionLiqDef_,
        tqEditionListe_, tqDate_, tqMandatdetail_, tqdetImputation_, tqDetMontant_, tqInfosMarche_;
    std::int64_t bordereauEdition_ = 0;  // the slip PreparerEditionBordereau prepared
    QString cheminDbf_;                  // the table CreerStructure*Dbf defined
    bool dbfMarche_ = false;
};

// The texts the run shows.
const QString& TexteAucuneLiquidation();
const QString& TextePrecedentNonEdite();

}  // namespace qor::pilvo::mandating
