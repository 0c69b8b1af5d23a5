#pragma once
// The current establishment's budget as the budget view shows and prints it, read only: the node
// record the view hangs on every tree node and list line (TInfoNode), the tree of sides, services and
// domains with their budget lines, the service lists and the flat table of the view, and the data of
// the three prints (global list, detailed list, budget balance). Every figure is an exact Currency
// summed by the server; nothing here writes.
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "framework/data_module.h"
#include "framework/main_data_module.h"
#include "framework/session_context.h"
#include "platform/db/query.h"
#include "platform/text/currency.h"

namespace qor::pilvo::budget_view {

// Sides of a node: expenses, revenue, both (the root).
enum TCoteBudget : int { cbDepenses = 0, cbRecettes = 1, cbLesDeux = 2 };

// What the lists print and the table shows: 0 all, 1 expenses, 2 revenue, 3 one service.
enum TSelectionListe : int { slTout = 0, slDepenses = 1, slRecettes = 2, slService = 3 };

// A node of the view: a side, a service, a domain or a budget line (a group of budget-line rows of
// one service: per domain and activity on the expense side, per domain, activity and account on the
// revenue side).
struct TInfoNode {
    int ImputationId = -1;  // one row of a budget line's group; -1 on every grouping node
    QString ServiceReferenceId;
    QString ServiceId;
    QString Code;
    QString Libelle;
    QString DomaineId;
    QString DomaineCode;
    QString DomaineLibelle;
    QString ActiviteId;
    QString ActiviteCode;
    QString ActiviteLibelle;
    QString CompteNumero;   // revenue lines only
    QString CompteLibelle;  // revenue lines only
    int Utilisation = cbDepenses;
    Currency Montant;
    Currency Depenses;
    Currency Recettes;
    Currency Disponible;
    std::vector<std::unique_ptr<TInfoNode>> Enfants;

    // Sums over the children of that side (0 or 1); children of both sides never count.
    Currency SommeBudget(int cote) const;
    Currency SommeDisponible(int cote) const;
    TInfoNode& Ajouter(std::unique_ptr<TInfoNode> enfant);
    // A copy without children.
    std::unique_ptr<TInfoNode> CopieSansEnfants() const;
};

// A node of the view's tree: its text, image and level, its record, and the nodes below it.
struct TNoeudArbre {
    enum Image {
        imBudget = 0,
        imDepenses = 1,
        imRecettes = 2,
        imServiceDepense = 3,
        imServiceRecette = 4,
        imDomaine = 5
    };
    QString texte;
    int image = imBudget;
    int niveau = 0;
    std::unique_ptr<TInfoNode> info;
    std::vector<std::unique_ptr<TNoeudArbre>> fils;

    TNoeudArbre& AjouterFils(const QString& texte, int image, std::unique_ptr<TInfoNode> info);
    // The "Dépenses" and "Recettes" nodes under the root.
    TNoeudArbre* Groupe(int cote) const;
};

// A line of the "Tableau" tab's service lists: "code - label" and the service reference.
struct TLigneService {
    QString texte;
    QString serviceReferenceId;
};

// A line of the flat table: the cells in the columns' order and the record it stands for.
struct TLigneTableau {
    const TInfoNode* info = nullptr;
    QStringList cellules;
};

// The figures of the budget balance, every one exact.
struct TEquilibre {
    Currency depensesFonctionnement;    // OD: expense budget of the services other than capital ones
    Currency recettesFonctionnement;    // OR
    Currency resultat;                  // OR - OD
    Currency corrections;               // self-financing adjustments
    Currency caf;                       // corrections + result, as computed (may be negative)
    Currency emploisInvestissement;     // EI: expense budget of the capital services
    Currency ressourcesInvestissement;  // RI: capital revenue lines on the capital accounts
    bool estCaf = true;                 // the row "CAF ou IAF" is captioned "CAF" (else "IAF")
    Currency cafRessource, iafEmploi;   // that row's two sides
    bool augmentationFdr = true;        // "Augmentation du fonds de roulement" (else a drawing on it)
    Currency fdrEmploi, fdrRessource;   // the working-capital row's two sides
    Currency totalEmplois, totalRessources;
};

// The balance from its five sums: operating expenses and revenue, the self-financing adjustments,
// the capital uses and resources.
TEquilibre CalculerEquilibre(Currency od, Currency orr, Currency corrections, Currency ei, Currency ri);

// The service lines for a "&Sélectionner" choice (0 all, 1 expenses, 2 revenue, 3 one service) from
// the rows of ServicesListes(): a line already present is taken once.
struct TServiceListe {
    QString serviceReferenceId, code, libelle, utilisation;
};
std::vector<TLigneService> LignesServices(const std::vector<TServiceListe>& services, int selection);

// The table of the "Tableau" tab from the tree: the services of the selection (for one service, those
// of `serviceReferenceId`; none when it is empty), one line per service ("Niveau global") or per
// budget line ("Niveau détail", with the account column when `comptes`). Amounts as MontantToStr.
std::vector<TLigneTableau> LignesTableau(const TNoeudArbre& racine, int selection,
                                         const QString& serviceReferenceId, bool detail, bool comptes);
// The columns of that table (titles); holding both sides ("Tout", "Un service"), it says each line's
// in "Utilisation".
QStringList ColonnesTableau(int selection, bool detail);
// A side in words: "Dépenses" or "Recettes".
QString TexteCote(int cote);

class TdmBudget : public TCDataModule {
  public:
    TdmBudget(TdmMain& dm, const SessionContext& session);
    ~TdmBudget() override;

    const SessionContext& Session() const { return session_; }
    TdmMain& Main() { return dm_; }

    // The establishment's initial budget is provisional (its balance cannot be printed yet).
    bool BudgetProvisoire();

    // ---- the view ----
    // The tree: "Budget", its "Dépenses" and "Recettes" with their totals, their services, each
    // service's domains and budget lines. Read on one snapshot.
    std::unique_ptr<TNoeudArbre> ConstruireArbre();
    // The services having a budget line in use, for the "Tableau" tab's lists, by service reference
    // then side.
    std::vector<TServiceListe> ServicesListes();

    // ---- the prints ----
    // The title of the list of that selection ("LISTE DU BUDGET EXECUTOIRE EN COURS"...).
    QString TitreListe(int selection);
    // The global list's rows: side, service code, budget and the two available amounts.
    std::unique_ptr<db::Query> OuvrirGlobal(int selection);
    // The detailed list's rows; for selection 3 the service reference gives the service (every side).
    std::unique_ptr<db::Query> OuvrirDetail(int selection, const QString& serviceReferenceId);
    // The balance's figures, read on one snapshot; a failing query raises and nothing is returned.
    TEquilibre Equilibre();

  private:
    TdmMain& dm_;
    SessionContext session_;

    db::Connection& c() { return dm_.MyConnection(); }
    void chargerService(TNoeudArbre& groupe, const TInfoNode& service, int cote);
    std::vector<std::unique_ptr<TInfoNode>> lignes(int cote, const QString& serviceId,
                                                   const QString& condition, const QString& domaineId);
};

}  // namespace qor::pilvo::budget_view
