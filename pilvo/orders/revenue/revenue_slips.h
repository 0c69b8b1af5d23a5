#pragma once
// Revenue slips: every item of the establishment still waiting for a revenue order (input revenues,
// edited mémoires, positive mémoire corrections, external invoices of a confirmed reception) is
// turned into revenue orders (ORDRES_RECETTES) on one new numbered slip (BORDEREAUX, ORIGINE "RC"),
// the orders numbered in the budget nomenclature's order and their amounts moved from the counters
// of revenues awaiting an order to those of revenues issued.
//
// `GenererBordereau` and the steps below it write inside the caller's transaction and let every
// database error through; `EditionBordereau` is the frame that opens the transaction, hands the new
// slip to the printing and commits only what was printed.
#include <QDate>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

#include "framework/advanced_selection.h"
#include "framework/session_context.h"
#include "platform/db/connection.h"
#include "platform/db/paged_query.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"
#include "platform/text/currency.h"

namespace qor {
class TdmMain;
}

namespace qor::pilvo::orders {

// The payload of a slip node: the slip's id (-1 for the items awaiting a slip) and its orders' total.
struct TNoeudBordereau {
    std::int64_t BordereauID = -1;
    Currency Montant;
    TNoeudBordereau() = default;
    TNoeudBordereau(std::int64_t id, Currency montant) : BordereauID(id), Montant(montant) {}
};

// One node of the slip tree, children in display order.
struct TNoeudArbre {
    QString libelle;
    TNoeudBordereau noeud;
    std::vector<TNoeudArbre> enfants;
};

enum class TIssueGeneration {
    Cree,        // a slip was generated, printed and committed
    NonImprime,  // generated but not printed: rolled back, every item pending again
    Aucune,      // nothing pending: rolled back
    DateRefusee, // the working date is before the last slip's: nothing started
    Concurrence, // another user was generating (1062 or 1205): rolled back
    Erreur,      // any other failure: logged, rolled back
};

struct TResultatGeneration {
    TIssueGeneration issue = TIssueGeneration::Aucune;
    std::int64_t bordereauId = -1;
    QString message;  // the warning the window shows; empty when a slip was made
};

// The selection of the issued orders' grid, of its printed list and of its extraction.
enum TTypeSelection : int {
    slTout = 0,
    slService = 1,
    slDomaine = 2,
    slActivite = 3,
    slCompte = 4,
    slMontant = 5,
    slDate = 6,
    slOrigine = 7,
    slAvancee = 8,
};
enum TTypeTri : int {
    trNumero = 0,
    trServiceCompte = 1,
    trDomaine = 2,
    trActivite = 3,
    trCompte = 4,
    trDate = 5,
    trDebiteur = 6,
    trMontant = 7,
};
struct TSelectionOrdres {
    int type = slTout;
    QString valeur;  // the chosen identifier, or the amount as typed ("." decimals; empty reads 0.00)
    ConditionList conditions;
    CritereList criteres;
    OperateurList operateurs;
    int tri = trNumero;
    int origine = 0;  // 0 to 4: I, X, M, E, T
    QDate debut, fin;
};

// A line of the selection combo: the identifier as text and what the line shows.
struct TValeurSelection {
    QString id;
    QString texte;
    bool operator==(const TValeurSelection&) const = default;
};

struct TBornesDates {
    bool lues = false;
    QDate min, max;
};

struct TResultatExtraction {
    bool ok = false;
    QString message;  // what the window tells
};

class TdmBordereauxRecette {
  public:
    TdmBordereauxRecette(TdmMain& dm, const SessionContext& session);

    // The mandate date of the establishment's highest-numbered revenue slip, as last read by
    // ConstruireArbreBordereaux (invalid before or when there is none).
    QDate DateDernierBordereau;

    // Root "Bordereaux de Recettes", child 0 the pending node, then the slips with orders, newest
    // first. Failures are logged and the tree keeps what was built.
    TNoeudArbre ConstruireArbreBordereaux();

    int NumeroBordereauSuivant();
    int NumeroOrdreSuivant();
    bool ControlerDateTravail() const;

    // The new slip's id, or -1 when nothing was pending (the caller rolls back).
    std::int64_t GenererBordereau();
    int GenererOrdresRecettesSaisies(std::int64_t bordereauId);
    int GenererOrdresMemoires(std::int64_t bordereauId);
    int GenererOrdresRectificatifs(std::int64_t bordereauId);
    int GenererOrdresFacturesExt(std::int64_t bordereauId);
    void MettreAJourImputations(std::int64_t bordereauId);
    void RenumeroterOrdres(std::int64_t bordereauId);

    // The generation frame: date check, transaction, generation, `imprimer` (true when the slip was
    // printed), then commit when printed and roll back on every other path.
    TResultatGeneration EditionBordereau(const std::function<bool(std::int64_t)>& imprimer);

    // ---- lists, grid and selection (revenue_lists.cpp). A failed query is logged at information
    // level and left closed; the grid then stays empty with a 0 total.
    db::Query tqDetail;
    db::PagedQuery tqGrilleVisu;
    db::Query tqDate;
    Currency TotalGrille;  // the grid's amounts that are not rejected, summed by the server

    void VoirListeBordereaux();
    void VoirListeOrdres(std::int64_t bordereauId);
    void VoirListeRecettesEnAttente();
    // Builds and opens the grid; adds its non-rejected total to TotalGrille (set to 0 by the caller).
    void DefinirRequeteGrilleVisu(const TSelectionOrdres& selection);
    // The advanced conditions of one block, each criterion's placeholders first replaced by the
    // block's own columns; empty without condition.
    static QString ConditionSelectionAvancee(const ConditionList& conditions, const CritereList& criteres,
                                             const OperateurList& operateurs);
    // The criteria the advanced-selection dialog offers over the grid.
    // The advanced selection's criteria, their value lists the establishment's.
    static CritereList CriteresSelection(const QString& etablissement);
    TBornesDates LireBornesDates(int type);
    std::vector<TValeurSelection> RemplirValeursSelection(int type);
    static QString OrigineAttenteGetText(int code);

    // ---- one row of the grid in detail (revenue_lists.cpp): the grid row's id and kind (1 to 4 an
    // order, 6 a reimputation line), its service code and account number. A reduction counts while
    // its reduction order is not rejected (none yet counts).
    db::Query tqRecettedetail;
    db::Query tqDetMontant;
    db::Query tqDetMontantAttenue;
    db::Query tqGrilleImput;
    void DefinirRecettedetail(std::int64_t id, int genre, const QString& service, const QString& compte);
    void Definirdetmontant(std::int64_t id, int genre);
    // Raises again what it logs.
    void ChargerLignesImputationRecette(std::int64_t id, int genre);

    // ---- print queries and extraction (revenue_prints.cpp)
    db::Query tqEditionOrdre;
    db::Query tqEditionEtatRecap;
    db::Query tqEditionEtatRecapConv;
    db::Query tqEditionRecDef;
    db::Query tqResteExtourne;
    db::Query tqEditionListe;

    // Rewrites the slip's four document queries (the caller opens them) and the remainder query.
    void PreparerEditionBordereau(std::int64_t bordereauId);
    // What the within-amount lines of input revenues realised on the reversal revenue order of that
    // number, over the establishment's revenue slips up to the prepared one (0 when none).
    Currency ResteExtourne(int numero);
    // The printed list and the extraction of the grid's selection; the caller opens it.
    void DefinirRequeteEditionListe(const TSelectionOrdres& selection);
    // "LISTE DES ORDRES DE RECETTES": the XML file, or the dBase table (CreerTableDBF first), of the
    // list query's rows, written whole or not at all.
    TResultatExtraction ExtractionOrdreRecetteExecute(const QString& fichier);
    void CreerTableDBF(const QString& fichier);
    TResultatExtraction ExtractionOrdreRecetteDbfExecute();

    TdmMain& Main() { return dm_; }
    const SessionContext& Session() const { return session_; }

  private:
    db::Connection& connexion();
    void lierSelection(db::Query& q, const TSelectionOrdres& s, const QString& sql) const;
    void lierSelection(db::PagedQuery& q, const TSelectionOrdres& s, const QString& sql) const;
    db::NamedValues valeursSelection(const TSelectionOrdres& s, const QString& sql) const;
    QString cheminDbf_;
    int prochainOrdre_ = 0;  // the next order number while a generation runs, 0 otherwise
    std::int64_t nouvelOrdre(std::int64_t bordereauId, const QString& origine);
    int prendreNumero();
    void lier(const char* table, const char* cle, std::int64_t item, std::int64_t ordre);

    TdmMain& dm_;
    SessionContext session_;
};

const QString& TexteDateTravailRecettes();
const QString& TexteAucuneRecette();
const QString& TexteConcurrenceRecettes();
const QString& TexteErreurRecettes();

}  // namespace qor::pilvo::orders
