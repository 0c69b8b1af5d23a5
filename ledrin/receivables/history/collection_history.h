#pragma once
// The collection history: every validated receipt line already posted on an establishment sheet,
// whatever way the money came in (accounting officer's receipts, cash-office receipts, online
// payments, receipts "pour ordre" of overpayments), with or without a receivable. It only reads: the
// lists start from the latest committed data and every chosen or typed value is a bound parameter.
// The lines keep to the user's establishments.
#include <QDate>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "framework/advanced_selection.h"
#include "framework/main_data_module.h"
#include "platform/db/paged_query.h"
#include "platform/db/statement.h"
#include "platform/text/currency.h"

namespace qor::ledrin::history {

// One history row, in the order the sorts refer to (positions 1 to 21).
struct LigneHistorique {
    std::int64_t encaissementId = 0;  // 1: the receipt, in its own table
    QString etablissementId;          // 2
    QString numeroCreance;            // 3: empty without receivable
    QString numeroVavuv;              // 4: empty, the cash office's account, "T.P." or "P.O."
    int numero = 0;                   // 5: the receipt's number
    QString ficheAgence;              // 6: agency sheet number (empty when none)
    QString ficheEtablissement;       // 7: establishment sheet number
    QString compteLiaison;            // 8
    QString comptePaiement;           // 9
    QDate dateSaisie;                 // 10
    Currency montant;                 // 11
    QString reference;                // 12
    QString recetteExterne;           // 13: "O" / "N"
    int numeroJournal = 0;            // 14: the cash-office reception's journal, else 0
    QString libelleEtatAnnexe;        // 15
    QString origine;                  // 16: the receivable's origin code, empty without receivable
    std::int64_t compteCgId = 0;      // 17: the payment account
    QString tireur;                   // 18
    std::int64_t ligneId = 0;         // 19
    QString numeroCheque;             // 20
    QString typeEncais;               // 21: the kind of the establishment sheet ("FQE", "FQEPO", "FE", "FETP")
};

// Selection kinds, origins and sorts, by their combo index.
enum SelectionHisto { shTout = 0, shEtablissement, shCreance, shTireur, shComptePaiement, shCheque, shAvancee };
enum OrigineHisto { ohTout = 0, ohEleve, ohRecette, ohReversement, ohRecetteExterne, ohRecetteMemoire };
QStringList LibellesSelections();
QStringList LibellesOrigines();
QStringList LibellesTris();

struct CriteresHisto {
    int selection = shTout;
    QString valeur;  // the search value of kinds 1 to 5 (kind 4: the account id as text)
    int origine = ohTout;
    int tri = 0;
    ConditionList conditions;  // kind 6
};

// A line of a search list: the value kept and the text shown.
struct LigneRecherche {
    QString valeur;
    QString texte;
};

// The read-only detail of one line.
struct DetailHisto {
    int numero = 0;
    QDate dateSaisie;
    QString etablissementId, patronyme, numeroCreance, reference, numeroCompteLiaison, libelleCompteLiaison;
    QString recetteExterne, tireur, numeroComptePaiement, libelleComptePaiement, editionEtatAnnexe,
        libelleEtatAnnexe, numeroCheque;
    Currency montant;
    QString ficheAgence, ficheEtablissement, support;      // every kind but "FE"
    QString numeroVavuv, libelleVavuv, ficheEcriture;      // "FE"
};

// The two sheet columns by the display rules: for a line of another establishment than the agency,
// the agency sheet then the line's establishment sheet; for the agency's own lines, its establishment
// sheet then nothing. A sheet numbered 0 is empty.
QString FicheSupport(const LigneHistorique& l, const QString& agence);
QString FicheEtablissementAffichee(const LigneHistorique& l, const QString& agence);
// The list's second sheet column: the journal number for cash-office receipts and receipts "pour
// ordre" (0, so empty), else the establishment sheet as above.
QString FicheEtablissementListe(const LigneHistorique& l, const QString& agence);

// The output columns a sort orders by, in order: the lines' copies of the sort keys, which each sort
// reads in one index, then the line's id (every order is total).
QStringList ColonnesTri(int tri);
std::vector<db::OrderKey> OrdreTri(int tri);

// The current row of a read of the list's statement as a history row.
LigneHistorique LireLigneHistorique(db::Dataset& q);

// One page of the history: its lines in the sort's order, the sort keys of its last line (what the
// next page starts after) and whether no line follows.
struct PageHistorique {
    std::vector<LigneHistorique> lignes;
    std::vector<db::Value> suite;
    bool complete = false;
};

class TdmHistoEncaissements {
  public:
    // `etablissements`: the user's establishments; nothing of another one is listed or offered.
    TdmHistoEncaissements(TdmMain& dm, QStringList etablissements);

    // The history for a selection, sorted; the lines of receipt kinds this base does not hold yet are
    // simply absent.
    std::vector<LigneHistorique> DefinirRequeteGlobale(const CriteresHisto& criteres);
    // The statement DefinirRequeteGlobale runs (for its tests and the benchmark's plan).
    QString TexteRequete(const CriteresHisto& criteres, db::NamedValues& valeurs);
    // The history of a selection as one SELECT without order: the line's id first, the columns of
    // LigneHistorique, the
    // list's two sheet columns FQE_SUPPORT and FQE_ETAB (by the agency rule, for the agency bound to
    // :AGENCE) and the sort keys' copies. Driven by the receipt lines, so that a sort reads its index.
    QString TexteListe(const CriteresHisto& criteres, db::NamedValues& valeurs);
    // The list of the window: the history a page at a time in the sort's order, opened on its first
    // page (a fresh snapshot first); `agence`: the current establishment's agency.
    std::unique_ptr<db::PagedQuery> OuvrirListe(const CriteresHisto& criteres, const QString& agence);
    // The same on the window's own query, re-run in place (its listener and display handlers kept).
    void OuvrirListe(db::PagedQuery& liste, const CriteresHisto& criteres, const QString& agence);
    // The same history a page at a time: the `taille` lines that follow the sort keys `apres` (a
    // page's `suite`; empty for the first page, which also takes a fresh snapshot), read in the sort's
    // index. The pages, one after the other, are DefinirRequeteGlobale's lines in its order.
    PageHistorique LirePage(const CriteresHisto& criteres, const std::vector<db::Value>& apres, int taille);
    QString TexteRequetePage(const CriteresHisto& criteres, const std::vector<db::Value>& apres, int taille,
                             db::NamedValues& valeurs);

    std::vector<LigneRecherche> RechercherNumeroCreances();                              // number, "number - reference"
    QStringList RechercherTireurs();
    std::vector<LigneRecherche> RechercherListeComptesPaiement(const QString& etablissementId);  // id, "etab - number - label"
    QStringList RechercherListeNumeroCheque();
    std::vector<LigneRecherche> RemplirComboEtabsYCExtrait();                            // id, "id - name"

    // The detail of one line by its sheet kind; nothing when the line is no longer listed.
    std::optional<DetailHisto> Detail(std::int64_t ligneId, const QString& numeroCreance, const QString& typeEncais);

    // The extractions of the lines shown: XML ("HISTORIQUE DES ENCAISSEMENTS") or dBase IV, the whole
    // file or nothing (ExtractionError, dbf errors). `agence`: the current establishment's agency.
    static void ExtractionExecute(const QString& fichier, const std::vector<LigneHistorique>& lignes,
                                  const QString& agence, const QString& etablissement, int exercice);
    static void ExtractionDbfExecute(const QString& fichier, const std::vector<LigneHistorique>& lignes,
                                     const QString& agence, int exercice);

    // The advanced selection's criteria, in the dialog's order, and its operators.
    const CritereList& Criteres() const { return criteres_; }
    const OperateurList& Operateurs() const { return operateurs_; }

    TdmMain& Main() { return dm_; }

    struct Source;

  private:
    TdmMain& dm_;
    QStringList etablissements_;
    CritereList criteres_;
    OperateurList operateurs_;
    std::optional<std::vector<bool>> presentes_;
    const std::vector<bool>& sourcesPresentes();
    template <class F>
    void lire(const CriteresHisto& c, bool instantane, const QString& sql, const db::NamedValues& v, F ligne);
    void lierSelection(const CriteresHisto& c, const QString& sql, const db::NamedValues& v,
                       const std::function<void(const QString&, const db::Value&)>& lier) const;
    QString restriction(const QString& colonne, db::NamedValues& v) const;
};

// Whether a payment account (its COMPTE_CG_ID) received validated accounting or cash-office receipts:
// the balance's "Voir E&ncaissements".
bool ExisteEncaissements(TdmMain& dm, const QString& compteCgId);

}  // namespace qor::ledrin::history
