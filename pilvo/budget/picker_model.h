#pragma once
// The budget-line picker's database layer without widgets: it loads the establishment's services,
// domains, activities and accounts, the budget amounts of every budget line, the user's
// restrictions, the domain x activity x account compatibility and the service x domain and
// service x activity pairs a service may not use; from the current choice it computes, level by
// level, the elements each row offers (service -> domain -> activity -> account), the list of
// budget lines, and the selection record the documents read.
//
// Every level is read once per load and ordered in the program by `ComparerCodes`, never by the
// server's collation; budget entries, restriction, compatibility and pair keys are hashed so that a
// refill only filters memory.
#include <QHash>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "pilvo/budget/reference_data.h"
#include "platform/text/currency.h"

namespace qor::db {
class Connection;
}

namespace qor::pilvo::budget {

enum TTypeImputation { tiMono, tiMulti };
enum TRefreshOrigine { roServices, roDomaines, roActivites, roComptes };
enum TDacOrigine { doDomaines, doActivites, doComptes, doGrille };
enum NiveauImputation { nvService = 0, nvDomaine = 1, nvActivite = 2, nvCompte = 3 };

class EUnknownElement : public std::runtime_error {
  public:
    EUnknownElement() : std::runtime_error("Elément introuvable") {}
};

struct TBaseItem {
    virtual ~TBaseItem() = default;
    int Id = -1;
    QString Code;
    QString Libelle;
    QString Texte() const { return Code + QStringLiteral(" - ") + Libelle; }
};
struct TReserveItem : TBaseItem {
    QString Reserve;  // "M", "O", "N" or other
};
struct TDomaineItem : TReserveItem {};
struct TActiviteItem : TReserveItem {};
struct TServiceItem : TBaseItem {
    int ServiceReferenceId = -1;
    QString TypeService;
    bool Stock = false;
};
struct TCompteItem : TReserveItem {
    int CompteReferenceId = -1;
    bool OperationEnCapital = false;
};

// One budget line found by the budget query ("_" read from the base is kept as empty).
struct TGrilleItem {
    int ServiceId = -1, ServiceRefId = -1, DomaineId = -1, ActiviteId = -1, CompteId = -1;
    QString CodeService, CodeDomaine, CodeActivite, NumeroCompte;
    Currency Budgetise;
};

// What a combo line or a budget entry carries.
struct TComboItem {
    int ImputationId = -1;
    int Index = -1;
    Currency Dispo;
    const TGrilleItem* Grille = nullptr;
    bool AvecDispo = false;
};

// The current choice, as the documents read it.
struct TImputation {
    int ImputationId = -1, ServiceId = -1, ServiceRefId = -1, DomaineId = -1, ActiviteId = -1, CompteId = -1,
        CompteRefId = -1;
    Currency Dispo;
};

// One element a row offers: its position in the loaded level, its text "code - label", its budget.
struct LigneOfferte {
    int index = -1;
    QString texte;
    TComboItem item;
};

// One line of the list of budget lines.
struct LigneGrille {
    const TGrilleItem* grille = nullptr;
    QString cle;
    Currency dispo;
};

class TChoixImputations {
  public:
    explicit TChoixImputations(db::Connection& connexion) : connexion_(connexion) {}

    // ---- configuration, set before Charger ----
    TSide utilisation = sRecette;
    TTypeImputation typeImputation = tiMono;
    bool afficheCompte = true;
    // The service x domain and service x activity pairs are loaded and refused.
    bool avecCouples = false;
    QString etabId;
    int restrictionServiceId = 0, restrictionDomaineId = 0, restrictionActiviteId = 0;
    bool createDom = false, createAct = false;
    // Replacement queries (used when their first 30 characters hold "SELECT "), with their values.
    QString servicesSQL, domainesSQL, activitesSQL, comptesSQL, budgetSQL;
    std::function<void(bool&, const TServiceItem&)> OnServicesFilter;
    std::function<void(bool&, const TDomaineItem&)> OnDomainesFilter;
    std::function<void(bool&, const TActiviteItem&)> OnActivitesFilter;
    std::function<void(bool&, const TCompteItem&)> OnComptesFilter;
    std::function<void(bool&, const TGrilleItem&)> OnGrilleFilter;
    std::function<void(TDacOrigine, QString&, QString&, QString&)> OnTestDac;

    // Accounts take part in the keys (revenue side, or accounts shown in single-line mode).
    bool ComptesDansCles() const { return utilisation == sRecette || (afficheCompte && typeImputation == tiMono); }

    // ---- loading ----
    // Keys always; the levels and the budget entries when `avecDonnees`. The choice is cleared.
    void Charger(bool avecDonnees);
    void RechargerNiveau(TRefreshOrigine niveau);
    void ChargerRestrictions();
    void ChargerCompatibilites();
    void ChargerCouples();
    void ChargerBudget();

    // The default queries (their values: ETAB and U). The budget is read as its lines
    // (`LignesBudgetSQL`) and summed into the four kinds of `BudgetSQLDefaut` in the program; the
    // four-kind form is what a document's replacement budget query returns.
    QString BudgetSQLDefaut() const;
    QString LignesBudgetSQL() const;
    QString ServicesSQLDefaut() const;
    QString DomainesSQLDefaut() const;
    QString ActivitesSQLDefaut() const;
    QString ComptesSQLDefaut() const;

    // ---- the rows ----
    std::vector<LigneOfferte> Offerts(NiveauImputation niveau, bool budgetExige) const;
    std::vector<LigneGrille> Grille(bool avecCompatibilite) const;

    // The element of a row's line.
    const TBaseItem& Element(NiveauImputation niveau, int index) const;
    int NombreElements(NiveauImputation niveau) const;

    // ---- the choice ----
    // Records the row's choice (nullptr: nothing chosen) and updates the selection record as a
    // selection change does; returns the amount the row shows (nullopt: none).
    std::optional<Currency> Choisir(NiveauImputation niveau, const LigneOfferte* ligne);
    // Empties the choice of a level and resets the matching fields of the selection record.
    void Vider(NiveauImputation niveau);
    const TServiceItem* ServiceChoisi() const;
    const TDomaineItem* DomaineChoisi() const;
    const TActiviteItem* ActiviteChoisie() const;
    const TCompteItem* CompteChoisi() const;
    const TImputation& Imputation() const { return imputation_; }

    // ---- the rules ----
    bool TestDac(QString codeDom, QString codeAct, QString codeCpt, TDacOrigine origine) const;
    bool CoupleAutorise(const QString& cle) const { return !avecCouples || !couples_.contains(cle); }
    bool ChercherBudget(const QString& cle, TComboItem& item, bool budgetExige) const;
    // The entry of a key of the list of budget lines (or, without accounts, the next one below it).
    const TGrilleItem* GrilleDeCle(const QString& cle, bool avecCompte) const;

    int MaxLenDomaine() const { return createDom && restrictionDomaineId == 0 ? 6 : 0; }
    int MaxLenActivite() const { return createAct && restrictionActiviteId == 0 ? 9 : 0; }
    bool FreeNumActivite() const { return createAct && restrictionActiviteId == 0; }

    // The line of `lignes` a typed code designates: the line whose code is the text (folded), else
    // the first whose text begins with it; -1 when none.
    static int ResoudreCode(const std::vector<LigneOfferte>& lignes, const TChoixImputations& choix,
                            NiveauImputation niveau, const QString& saisi);

    std::size_t NombreEntreesBudget() const { return entrees_.size(); }

  private:
    db::Connection& connexion_;
    std::vector<std::unique_ptr<TServiceItem>> services_;
    std::vector<std::unique_ptr<TDomaineItem>> domaines_;
    std::vector<std::unique_ptr<TActiviteItem>> activites_;
    std::vector<std::unique_ptr<TCompteItem>> comptes_;
    struct Entree {
        QString cle;
        TComboItem item;
        std::unique_ptr<TGrilleItem> grille;
    };
    std::vector<Entree> entrees_;       // ordered by key
    QHash<QString, int> indexEntrees_;  // key -> position
    QSet<QString> clesAvecLigne_;       // keys that have a budget line (ImputationId != -1) at or below them
    QSet<QString> restrictions_, compatibilites_, couples_;
    int choix_[4] = {-1, -1, -1, -1};
    TImputation imputation_;

    QString codeChoisi(NiveauImputation niveau) const;
    bool restreint(NiveauImputation niveau, const TBaseItem& e) const;
    void chargerServices();
    void chargerDomaines();
    void chargerActivites();
    void chargerComptes();
    QString U() const { return utilisation == sDepense ? QStringLiteral("D") : QStringLiteral("R"); }
};

}  // namespace qor::pilvo::budget
