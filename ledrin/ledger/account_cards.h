#pragma once
// Account cards: the printed ledger sheets of one account, numbered per account. The lines of
// validated entries already carried by a journal wait for a card; editing prints them as the next
// card and, once the print has completed, stores the card with the account's cumulative totals and
// stamps the lines, in one transaction (all the cards of a batch or none). Re-edition prints a
// stored card, or every card of a date, again from the base and writes nothing. After new cards, the
// carry-forward chain of their accounts is recomputed from the base.
#include <QChar>
#include <QDate>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "framework/data_module.h"
#include "framework/main_data_module.h"
#include "ledrin/ledger/account_cards_report.h"
#include "ledrin/ledger/general_journal.h"
#include "framework/session_context.h"

namespace qor::ledrin::ledger {

namespace account_cards {
// What a tree node below the root carries (its own type, apart from the balances' node of the same
// name). A waiting node: the account only; a card node: all; a date node of the presentation by
// date: the date only; its waiting node: nothing.
struct TnoeudCompte {
    QString numero;
    std::int64_t compteId = -1;
    QDate dateEdition;
    int numeroFiche = 0;
    std::int64_t ficheId = -1;
};
}  // namespace account_cards

struct TNoeudFiches {
    QString texte;
    account_cards::TnoeudCompte noeud;
    std::vector<TNoeudFiches> enfants;
};

struct TDerniereFiche {
    int numero = 0;
    Currency totalDebit, totalCredit;
};

// One line of an entry as the cards read it.
struct TLigneEcriture {
    std::int64_t compteId = -1;
    QDate date;
    int numeroEcriture = 0, numeroLigne = 0;
    QString reference, compte;
    std::optional<Currency> debit, credit;
};

// The grid of a card: carry-forward row first, then the movements, balances computed; the entries
// a waiting card will take.
struct TGrilleFiche {
    TFicheImprimee fiche;
    std::vector<std::int64_t> ecritures;
    bool AMouvements() const { return fiche.lignes.size() > 1; }
};

enum class TIssueFiche { Imprimee, NonImprimee, Reeditee, Refusee, AucuneLigne, Echec };

class TdmVisuFicheCompte : public TdmModeleModule {
  public:
    TdmVisuFicheCompte(TdmMain& dm, const SessionContext& etablissement);

    // `classe`: 0 for every class, 1 to 8 for one (general values only).
    std::vector<TNoeudFiches> ConstruireArbreParCompte(QChar valeurs, int classe);
    std::vector<TNoeudFiches> ConstruireArbreParDate(QChar valeurs, int classe);
    std::optional<TDerniereFiche> DerniereFiche(std::int64_t compteId);
    TGrilleFiche AfficherLignesEnAttente(const account_cards::TnoeudCompte& noeud);
    TGrilleFiche AfficherLignesFiche(const account_cards::TnoeudCompte& noeud);

    // Balance of cumulative totals: side 'D' max(D - C, 0), 'C' max(C - D, 0), any other 0.
    static Currency Solde(QChar cote, Currency credit, Currency debit);
    // The rows one entry gives on the card of `compteId` (lines in line order).
    static std::vector<TLigneFiche> LignesEcriture(const std::vector<TLigneEcriture>& lignes,
                                                   std::int64_t compteId);
    // Running balances from the carry-forward row on.
    static void CalculerSoldes(std::vector<TLigneFiche>& lignes);

    // Edits the card of a second-level node (a new card for a waiting node) and, for a new card,
    // recomputes the account's carry-forward chain afterwards.
    TIssueFiche EditerFiche(const account_cards::TnoeudCompte& noeud, QChar valeurs, bool lectureEcriture,
                            const TEntetePage& entete, const TApercu& apercu);
    // The batch of a first-level node of the presentation by date ("En attente d'édition": the next
    // card of every child account; a date: its cards again). `enAttente` tells which.
    TIssueFiche EditerTout(const TNoeudFiches& noeud, bool enAttente, QChar valeurs,
                           const TEntetePage& entete, const TApercu& apercu);

  private:
    TdmMain& dm_;
    SessionContext session_;

    db::Connection& connexion() { return dm_.MyConnection(); }
    TLigneFiche ligneReport(std::optional<TDerniereFiche> precedente);
    std::optional<TDerniereFiche> fiche(std::int64_t compteId, int numero);
    void ajouterLignes(TGrilleFiche& grille, std::int64_t compteId, const QString& condition,
                       const db::Value& valeur);
    QString libelle(std::int64_t compteId);
    // Stores the cards in one transaction; false (rolled back, user warned) on failure.
    bool creerFiches(const std::vector<const TGrilleFiche*>& grilles, const QString& avertissement);
};

}  // namespace qor::ledrin::ledger
