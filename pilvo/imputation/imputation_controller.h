#pragma once
// The imputation controllers of the line dialogs: a controller fills the grouped combo boxes of a
// dialog from the database, computes the amounts shown beside them (service credits, domain and
// activity availability), exchanges a reference record with its owner through events and turns the
// user's choice into a budget-line id. `TCustomRecetteControler` fixes the order of the steps of
// insert, edit, read and post and fires the owner's events between them; its heirs fill the steps in
// for one document kind (commitment_controllers.h, expense_controllers.h).
//
// The controllers hold no widget: they drive the combos and the budget-line grid through the two
// small interfaces below, which the dialogs implement over their widgets and which a headless
// group implements for the programs and tests that need no window (headless_group.h).
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "pilvo/budget/budget_grid_query.h"
#include "pilvo/budget/reference_data.h"
#include "platform/db/statement.h"
#include "platform/text/currency.h"

namespace qor::pilvo::imputation {

// The grouped combo boxes as a controller sees them: rows 0 service, 1 domain, 2 activity and
// 3 account, each a list of lines "code - label" carrying a record.
class TGroupeCombos {
  public:
    virtual ~TGroupeCombos() = default;
    virtual int NombreLignes() const = 0;
    virtual void AjouterLigne(int ligne, const QString& texte, const budget::TICRecord& record) = 0;
    // Empties a row: its lines, its selection and its text.
    virtual void ViderLigne(int ligne) = 0;
    virtual void ViderTout() = 0;
    // The row loses its selection (and its text); its lines stay.
    virtual void EffacerLigne(int ligne) = 0;
    virtual int GetId(int ligne) const = 0;
    virtual budget::TReferenceTypes GetRenseignes() const = 0;
    virtual void LireReferences(budget::TReferenceDatas& ref) const = 0;
    // Selects the line whose record has this id and reports the selection as a user's choice would
    // (the select-item hook runs and its amount is shown on the row); -1 clears the selection.
    virtual void SelectId(int ligne, int id) = 0;
    virtual void ActiverLigne(int ligne, bool actif) = 0;
    virtual bool LigneActive(int ligne) const = 0;
    virtual void SetActif(bool actif) = 0;
    // Clears every row's selection and enables the service row alone.
    virtual void AppliquerActivation() = 0;

    // The hooks a controller sets when it takes the group (HookCombobox).
    std::function<Currency(budget::TReferenceType, budget::TReferenceDatas&)> OnComboboxSelectItem;
    std::function<void(budget::TReferenceType)> OnComboboxEnter;
    std::function<void(budget::TReferenceType)> OnComboboxChange;
};

// The budget-line grid as a controller sees it.
class TGrilleLignes {
  public:
    virtual ~TGrilleLignes() = default;
    virtual void Montrer(bool visible) = 0;
    virtual budget::TQORRestrictions& Restrictions() = 0;
    virtual int& ServiceId() = 0;
    virtual int& SerieId() = 0;
    virtual int& EngagementId() = 0;
    void SetRestriction(budget::TQORRestriction r, bool avec) {
        if (avec)
            Restrictions().insert(r);
        else
            Restrictions().erase(r);
    }
};

// The program-wide compatibility of domain x activity x account prefix, read once from
// DOMAINES_ACTIVITES_COMPTES and seen by every controller of the running program.
class TableCompatibilite {
  public:
    static TableCompatibilite& Instance();
    void Charger(db::Connection& c);
    // Each lookup empties the shared result, appends every matching account prefix once, in table
    // order, and returns how many it holds. Codes compare trimmed, exactly and case-sensitively.
    int ComptesPourDomaine(const QString& domaine);
    int ComptesPourDomaineActivite(const QString& domaine, const QString& activite);
    int ComptesPourActivite(const QString& activite);
    const QStringList& Resultat() const { return resultat_; }
    int NombreLignes() const { return static_cast<int>(lignes_.size()); }

  private:
    struct Ligne {
        QString domaine, activite, compte;
    };
    std::vector<Ligne> lignes_;
    QStringList resultat_;
    template <class Garde>
    int chercher(Garde garde);
};

class TCustomRecetteControler;
using TReferenceDataNotifyEvent = std::function<void(TCustomRecetteControler&, budget::TReferenceDatas&, int&)>;
using TExcludeImputationsEvent = std::function<void(TCustomRecetteControler&, QStringList&)>;
using TFillComboboxNotifyEvent = std::function<void(budget::TReferenceType, budget::TReferenceDatas&, int&)>;

// An event of a controller (for the ones that care to follow the sequence: the dialogs' logs, tests).
enum class EvenementControleur {
    BeforeEdit,
    AfterEdit,
    BeforeInsert,
    BeforePost,
    AfterPost,
    BeforeRead,
    ReadExternalData,
    BeforeFillCombobox,
    AfterFillCombobox,
    ExcludeImputations
};

// Stops a post without a message: the choice is complete but names no budget line; the dialog stays
// open on the line.
class EArretSilencieux : public std::exception {
  public:
    const char* what() const noexcept override { return "arret"; }
};

class TCustomRecetteControler {
  public:
    enum TMode : unsigned char { mdModification = 0, mdCreation = 1, mdVisualisation = 2 };
    enum TSource { srcGroupe, srcGrille };

    explicit TCustomRecetteControler(db::Connection& connexion);
    virtual ~TCustomRecetteControler();
    TCustomRecetteControler(const TCustomRecetteControler&) = delete;
    TCustomRecetteControler& operator=(const TCustomRecetteControler&) = delete;

    // Taking a group hooks its events; nullptr releases the one held (its hooks are cleared).
    void SetGroupCombobox(TGroupeCombos* groupe);
    TGroupeCombos* GroupCombobox() const { return groupe_; }
    void SetGrilleImputation(TGrilleLignes* grille) { grille_ = grille; }
    TGrilleLignes* GrilleImputation() const { return grille_; }
    db::Connection& Connection() const { return connexion_; }

    TReferenceDataNotifyEvent OnBeforeEdit, OnAfterEdit, OnBeforeInsert, OnBeforePost, OnAfterPost, OnBeforeRead,
        OnReadExternalData;
    TExcludeImputationsEvent OnExcludeImputations;
    TFillComboboxNotifyEvent OnBeforeFillCombobox, OnAfterFillCombobox;
    // Told of every event fired, before the owner's handler runs.
    std::function<void(EvenementControleur)> OnTrace;

    // Set by the owning dialog.
    QString etablissementId;
    QString typeService;  // TYPE_SERVICE of the service last chosen ("Z": capital operations)
    int restrictionServiceId = 0, restrictionDomaineId = 0, restrictionActiviteId = 0;
    unsigned char typeDocument = 4;
    TMode mode = mdCreation;
    TSource source = srcGroupe;
    int recordCount = 0;

    budget::TReferenceDatas& Travail() { return travail_; }
    budget::TReferenceDatas& Externe() { return externe_; }

    // ---- the steps ----
    virtual bool CheckSelection() = 0;
    virtual int GetCompteId();
    virtual Currency GetDisponible(budget::TReferenceType niveau, const budget::TReferenceDatas& record);
    virtual Currency GetCreditsService(QString& typeServiceLu);
    virtual void FillServices() = 0;
    virtual void FillDomaines() = 0;
    virtual void FillComptes() = 0;
    virtual void FillActivites() = 0;
    virtual void LoadCombos() {}
    virtual void SelectCompte(int id);
    virtual void ComboboxEnter(budget::TReferenceType type) = 0;
    virtual void ComboboxChange(budget::TReferenceType) {}
    virtual Currency ComboboxSelectItem(budget::TReferenceType type, budget::TReferenceDatas& record) = 0;
    virtual void Clear();
    void Edit();
    void Post();
    void Insert();
    virtual void Read();
    // The budget line of the record's service, domain and activity: the smallest id when several
    // rows have them, -1 when none. The working record keeps it.
    virtual int GetImputationId(const budget::TReferenceDatas& record);
    virtual void Reposition(const budget::TReferenceDatas&) {}
    // Forgets the lists and amounts kept since the line dialog opened: the next fills read them again.
    virtual void OublierLectures() { listes_.clear(); }

    // ---- shared helpers ----
    void LoadCompatibility();
    int GetSelectedId(int ligne) const;
    void SelectById(int ligne, int id);
    void SetReferences(const budget::TReferenceDatas& record) { travail_ = record; }
    // Single-value fills: the row holds at most the one line of that id (-1: the working id).
    void FillService(int id);
    void FillDomaine(int id);
    void FillActivite(int id);
    void FillCompteReference(int referenceId);

  protected:
    TGroupeCombos& groupe() const;
    void declencher(EvenementControleur e, const TReferenceDataNotifyEvent& evenement);
    // The available amount of the service, of its domain or of its domain and activity.
    Currency disponibleNiveau(budget::TReferenceType niveau, const budget::TReferenceDatas& record);
    // CREDITS - MOUVEMENTS of a service of the establishment; 0 without a row.
    Currency creditsDuService(int serviceId, QString& typeServiceLu);
    // The budget lines the owner lists (the activities of the document's other lines).
    QStringList imputationsExclues();
    // The exclusion condition of the activities the owner lists ("" when none).
    QString conditionExclusion();
    // The shapes of the rows a fill reads: (id, code, label, reference id) for services, (id, code,
    // label, reserve) for domains and activities, (account id, number, label, reference id, reserve)
    // for accounts, whose lines carry the reference account.
    enum class Forme { Service, Reserve, Compte };
    // Adds every row of the query to a row of the group as a line "CODE - LIBELLE" (rows whose first
    // column is null are left out, but for accounts); `premiereSeulement` keeps the first row only.
    void remplirLigne(int ligne, Forme forme, const QString& sql, const db::NamedValues& valeurs,
                      bool premiereSeulement = false);
    // One row a fill read, in the shape of its form.
    struct LigneListe {
        bool idNul = false;
        int id = -1;
        QString code, libelle;
        QString texte;  // the line as the combo shows it, "CODE - LIBELLE"
        bool troisiemeNul = false;
        int troisiemeEntier = -1;
        QString troisieme, quatrieme;
    };
    // The rows of a fill's query: read from the server, or, once the controller keeps its reads
    // (`memoriserListes_`), read the first time and then kept until OublierLectures.
    const std::vector<LigneListe>& lireListe(Forme forme, const QString& sql, const db::NamedValues& valeurs);
    // Adds the rows, as remplirLigne does; `garder` chooses among them (all when empty).
    void remplirDepuis(int ligne, Forme forme, const std::vector<LigneListe>& lignes, bool premiereSeulement,
                       const std::function<bool(const LigneListe&)>& garder = {});

    bool memoriserListes_ = false;

    db::Connection& connexion_;
    std::map<QString, std::vector<LigneListe>> listes_;  // kept reads, by form, statement and values
    std::vector<LigneListe> lue_;                         // the last read, when reads are not kept
    std::unique_ptr<db::Query> imputationLigne_;          // GetImputationId's statement, prepared once
    TGroupeCombos* groupe_ = nullptr;
    TGrilleLignes* grille_ = nullptr;
    budget::TReferenceDatas travail_, externe_;
};

}  // namespace qor::pilvo::imputation
