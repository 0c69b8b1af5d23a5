#pragma once
// The supply orders of the year and the received copies of the previous year's anticipated orders:
// `Tdmapprovisionnement` numbers orders within their series, writes and deletes them with their
// article lines, budget lines and split over the procurement nomenclature, answers the checks of the
// order screens, reads the order list and its lookups, and keeps the supply parameters.
//
// Each window that works on orders owns its module and gives it its mode: normal (the orders of the
// year, APPROVISIONNEMENTS and its companions) or received (the copies waiting for validation,
// APPROV_RECEPT and its companions). A received-mode module always writes the received tables.
//
// Writes: the low-level operations (AjouterApprovisionnementRecep, ModifierApprovisionnement...) run
// inside a transaction that is already open and never commit; the whole saves (Enregistrer...,
// Supprimer...Avec reprises, the parameter writes) open it themselves under the guard, commit with the
// concurrency test and try again on a concurrent change, up to three attempts. A number is read under
// a lock of its series, and a unique key per series and counter backs it, so two users creating in one
// series never share a number.
#include <QDate>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "framework/grid_columns.h"
#include "framework/data_module.h"
#include "framework/main_data_module.h"
#include "framework/record_fingerprint.h"
#include "framework/session_context.h"
#include "pilvo/budget/imputation_lines.h"
#include "pilvo/market/market_assignment.h"
#include "pilvo/market/market_split.h"
#include "pilvo/shell/business_objects.h"
#include "pilvo/shell/save_loop.h"
#include "platform/db/paged_query.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"
#include "platform/text/currency.h"

namespace qor::pilvo::supply_orders {

// The header of an order handed to a creation or a modification. Ids travel as text: "-1" (or "NULL")
// for none; at creation a service code "0" means none too. The split is not owned.
struct TApprovisionnement {
    QString serie;
    bool bon = true;
    bool anticipe = false;
    std::int64_t fournisseur = -1;
    QString reference;
    QString destinataire = QStringLiteral("-1");
    QString codeService = QStringLiteral("-1");
    QString pointLivraison = QStringLiteral("-1");
    QString operation = QStringLiteral("-1");
    QString message = QStringLiteral("-1");
    bool estime = false;
    bool emporte = false;
    bool paye = false;
    bool recu = false;
    bool modele = false;
    QString marche = QStringLiteral("N");
    const market::TAffectationMarche* affectation = nullptr;
    bool editionConnue = false;
    QDate dateEdition;
    QString confirme;
    std::int64_t regroupId = 0;
    QString valide = QStringLiteral("N");
};

// The computed amounts of an article line at the exercise's decimals.
struct TMontantsArticle {
    Currency montantHT, montant, montantTVA, prixUnitaireTTC, prixUnitaireRemise;
};
// Q × P × (1 − R/100) and the rest, each product brought to four decimals, then rounded by
// ArrondirMontant to `decimales`; the VAT amount is the total less the amount before tax.
TMontantsArticle CalculerMontantsArticle(const TLigneArticle& ligne, int decimales);

// One line of a combo the window fills (RemplirCombo): the row's id and its text.
struct TLigneComboAppro {
    QString id;
    QString texte;
};
using TLignesComboAppro = std::vector<TLigneComboAppro>;


// The parameter tables of the family, in the pages' order.
enum class TParametre { PointLivraison, Message, Signataire, Destinataire, CodeService, TauxTVA, Operation, Serie };

// What the parameter print reads: one set of rows per table.
struct TEditionParametres {
    std::vector<QStringList> pointsLivraison, messages, signataires, destinataires, tauxTVA, operations, series,
        codesService;
};

class Tdmapprovisionnement : public TCDataModule {
  public:
    // `recu`: the module works on the received copies. The user's restrictions are read from the
    // session's user (none without a user).
    Tdmapprovisionnement(TdmMain& dm, const SessionContext& session, bool recu = false);
    ~Tdmapprovisionnement() override;

    TdmMain& Main() { return dm_; }
    const SessionContext& Session() const { return session_; }
    bool ModeRecu() const { return recu_; }
    market::TdmAffectationMarche& Affectation() { return *affectation_; }
    // The service, domain and activity restriction ids of the user (0: none).
    void SetRestrictions(int service, int domaine, int activite);
    int RestrictionServiceId() const { return restrictionService_; }
    int RestrictionDomaineId() const { return restrictionDomaine_; }
    int RestrictionActiviteId() const { return restrictionActivite_; }

    // Table names of the mode.
    const QString& TableAppro() const { return tAppro_; }
    const QString& TableArticles() const { return tArticles_; }
    const QString& TableImputations() const { return tImputations_; }
    const QString& TableMarche() const { return tMarche_; }

    // ---- the order list ----
    db::PagedQuery tqGrilleVisuAppros;
    db::Query& tqListeApprovisionnements;
    db::Query& tqInfos;
    db::Query& qrInfosMarche;
    db::PagedQuery tqGrilleVisuArticles;
    db::Query& tqGrilleVisuParam;

    // The order list's statement for a selection kind (0 all ... 8 one series), its filter value, a
    // sort (0 chronological, 1 service, 2 supplier, 3 series) and, for kinds 3 to 6, the filter id
    // the "Montant" column restricts to. The caller opens it.
    void PreparerListe(int selection, const QString& valeur, int tri, const QString& filtreId = QStringLiteral("-1"));
    static std::vector<TColonneGrille> ColonnesListe(bool recu);
    // "code - number", then " (ant.)" for 'O' and 'T'; nothing without a series code.
    static QString NumeroTexte(const QString& codeSerie, const QString& numero, const QString& anticipe);
    static QString EditionTexte(bool edite) { return edite ? QStringLiteral("Oui") : QStringLiteral("Non"); }
    // APPROVISIONNEMENT_ID of the current row; -1 when the list is closed or empty.
    std::int64_t GetApproCourant();
    // Makes the order the current row (read up to it); the first row when it is absent.
    void PositionnerAppro(std::int64_t id);
    void PositionnerApresSuppression();
    TLignesComboAppro RemplirValeursSelectionAppros(int selection);
    // The print of the list: shape 0 general, 1 articles, 2 market split.
    void PreparerEditionListe(int selection, const QString& valeur, int forme, int tri);

    // ---- combos of the order and article-line dialogs ----
    TLignesComboAppro RemplirComboDestinataires();
    TLignesComboAppro RemplirComboMessages();
    TLignesComboAppro RemplirComboOpParticulieres();
    TLignesComboAppro RemplirComboPointsLivraison();
    TLignesComboAppro RemplirComboSeries();
    TLignesComboAppro RemplirComboModeles();
    TLignesComboAppro RemplirComboCodeService();
    TLignesComboAppro RemplirComboTVA();
    TLignesComboAppro RemplirComboSignataire();
    std::vector<TLigneArticle> RemplirComboArticles();

    // ---- numbering ----
    // The next NUMERO of the series' counter as text; "-1" when the series is full (999). Inside the
    // caller's transaction: the series row is locked first, so the number stays this user's until he
    // commits.
    QString NumeroSuivant(const QString& serieId, bool anticipe, bool recu);

    // ---- writes inside the caller's transaction ----
    std::int64_t AjouterApprovisionnementRecep(const TApprovisionnement& a, bool recu);
    // False when the order moves to a full counter of its series (nothing written).
    bool ModifierApprovisionnement(std::int64_t id, bool garderR, const TApprovisionnement& a);
    void MajRegroupId(std::int64_t regroupId);
    void SupprimerApprovisionnement(std::int64_t id);
    void AjouterArticlesAppro(std::int64_t id, const std::vector<TLigneArticle>& lignes);
    void SupprimerArticlesAppro(std::int64_t id);
    void AjouterImputationsAppro(std::int64_t id, const budget::TImputationList& lignes);
    void SupprimerImputationsAppro(std::int64_t id);
    void AjoutAffectationsMarche(const market::TAffectationMarche& affectation, std::int64_t id, bool sansCumul,
                                 bool recu);
    void SupprimerAffectationsMarche(std::int64_t id, bool decrementer);
    void OuvrirInfosMarche(std::int64_t id);

    // ---- whole saves (own transaction, three attempts) ----
    struct TResultatAppro {
        ResultatSauvegarde resultat;
        std::int64_t id = -1;  // the order saved; -1 when the series is full
        bool seriePleine = false;
        bool valide = false;   // modification: the order was validated meanwhile, nothing written
        bool refuse = false;   // the controls refused the order (they told the user), nothing written
    };
    // Creation (id -1) or modification of the order with its lines. `controles`, when given, runs
    // first in each attempt inside the transaction (credit and thresholds): false rolls back and
    // writes nothing. A modification re-reads the order with a locking read and writes nothing when
    // it has been validated meanwhile.
    TResultatAppro EnregistrerApprovisionnement(std::int64_t id, const TApprovisionnement& a,
                                                const std::vector<TLigneArticle>& articles,
                                                const budget::TImputationList& imputations, bool garderR = false,
                                                const std::function<bool()>& controles = {});
    ResultatSauvegarde SupprimerApprovisionnementAvecReprises(std::int64_t id);
    // Received mode: a rejected copy ('R') becomes undecided ('N') again, any other is rejected; in a
    // transaction of its own. False when the copy is gone.
    bool BasculerRejetRecu(std::int64_t id);

    // ---- reading one order ----
    std::vector<TLigneArticle> RemplirListeArticlesAppro(std::int64_t id);
    void RemplirListeImputationsAppro(budget::TImputationList& lignes, std::int64_t id);
    Currency GetDisponible(int service, int domaine, int activite);
    void InitInfosModele(std::int64_t id);
    // -1 no current row; 0 unchanged; 1 changed; 2 gone (or without article line); 3 validated.
    // What the dialog then shows of the order (its row, articles, budget lines and split) is
    // remembered first: its save refuses to overwrite another user's change.
    int InfosApprovisionnementCourantInchangees();
    // The words of that refusal.
    static const QString& TexteModifieParAutre();

    // ---- checks ----
    bool EstConfirme(std::int64_t id);
    std::int64_t RecupRegroupoId(std::int64_t id);
    // The series has orders not yet validated. A failed read is logged and raised: the caller refuses
    // what it asked for rather than assume there is none.
    bool ExisteApprosEnAttente(std::int64_t serieId);
    bool ExisteApprosTransferes();
    // The establishment has anticipated orders to send ('O', or 'T' already sent once).
    bool ExisteApprosATransferer();
    // A received order of the establishment is still undecided (VALIDE 'N').
    bool ExisteRecusIndecis();
    bool controleservices(const budget::TImputationList& lignes);
    // The reference codes of the services the series allows (AUTORISE_LES_SERVICES); a failed read
    // is logged and leaves the list empty, so no budget line is offered.
    QStringList ServicesAutorisesSerie(std::int64_t serieId);
    bool CodeServiceUtiliseAppro(std::int64_t codeServiceId);
    bool ArticlesApproAnticipeAnomalie(const std::vector<TLigneArticle>& lignes);
    bool EtablissementSuitMarche();
    bool approsTransferes = false;

    // ---- the supply parameters ----
    // The parameters dialog's list of one page; answers the index of the widening visible column.
    int PreparerGrilleParam(const QString& page);
    std::int64_t GetParamCourant();
    // Positions the parameter list on that id (after a refresh).
    void PositionnerParam(std::int64_t id);
    // Each add answers the new id; modify and delete act on the list's current row; every write runs
    // in a transaction of its own, retried on a lock wait, and raises EDBKeyViolation (the table's
    // duplicate text) or EDBMAJImpossible ("Mise à jour de la BD impossible") when refused.
    std::int64_t AjouterTauxTVA(const QString& taux);
    void ModifierTauxTVA(const QString& taux);
    std::int64_t AjouterPointLivraison(const QString& libelle);
    void ModifierPointLivraison(const QString& libelle);
    std::int64_t AjouterMessage(const QString& libelle);
    void ModifierMessage(const QString& libelle);
    std::int64_t AjouterDestinataire(const QString& libelle);
    void ModifierDestinataire(const QString& libelle);
    std::int64_t AjouterCodeService(const QString& code, const QString& libelle);
    void ModifierCodeService(const QString& code, const QString& libelle);
    std::int64_t AjouterSignataire(const QString& nom, const QString& grade);
    void ModifierSignataire(const QString& nom, const QString& grade);
    std::int64_t AjouterOperation(const QString& code, const QString& libelle, const QString& commentaire,
                                  Currency montant);
    void ModifierOperation(const QString& code, const QString& libelle, const QString& commentaire, Currency montant);
    // A series with its allowed services (reference codes); in modification the services the user
    // does not see (`caches`, SERVICE_IDs) are kept.
    std::int64_t AjouterSerie(const QString& code, const QString& libelle, bool engagement, int nbExemplaires,
                              bool dateLivraison, const QString& signataire1, const QString& signataire2,
                              const QStringList& servicesCoches);
    void ModifierSerie(const QString& code, const QString& libelle, bool engagement, int nbExemplaires,
                       bool dateLivraison, const QString& signataire1, const QString& signataire2,
                       const QStringList& servicesCoches, const QStringList& caches);
    // Deletes the current row of the page; EDBMAJImpossible when it is still used (told by the
    // caller as "Impossible de supprimer ce paramètre."), or when lock waits outlast the attempts.
    void SupprimerParametre(TParametre p);
    // The family's unchanged-since-displayed check of the page's current row: -1 closed or empty,
    // 0 unchanged, 1 changed, 2 gone. The row stays in tqInfos.
    int InfosParametreCourantInchange(TParametre p);
    // What a detail dialog loaded of the current row of its page (a series with its allowed
    // services), or of the catalogue's current article (of the article chosen in an article line when
    // an id is given): its modification compares it under lock and
    // refuses (EEnregistrementModifie) what another workstation changed meanwhile. Forgotten when the
    // dialog closes; other writes compare nothing.
    void ChargerEmpreinteParametre(TParametre p);
    void ChargerEmpreinteArticle();
    void ChargerEmpreinteArticle(std::int64_t id);
    void OublierEmpreinteParametre();
    bool SerieAvecEngagement(std::int64_t serieId);
    // The establishment's expense services with budget lines (code, "code - label"), by reference id,
    // under the user's service restriction.
    TLignesComboAppro RemplirListBoxServices();
    // The reference codes allowed in the current series that the user sees; the SERVICE_IDs he does
    // not see go to `caches`.
    QStringList CocherListBoxServicesSerieCourante(const TLignesComboAppro& visibles, QStringList& caches);
    int InfosCodeServiceRecherche(const QString& code);
    void MAJnbExemplairesFacture(int nombre);
    // The establishment's number of invoice copies, as stored.
    int NbExemplairesFacture();
    // The establishment's name.
    QString PatronymeEtablissement();
    TEditionParametres OuvrirEditionsParametres();
    // The same rows for the print, one statement: SECTION (1 delivery points ... 8 service codes), an
    // order within the section, then each value in its print slot C1 to C6.
    std::unique_ptr<db::Query> LireEditionParametres();

    // ---- the catalogue ----
    void PreparerGrilleArticles();
    std::int64_t GetArticleCourant();
    void PositionnerArticle(std::int64_t id);
    std::int64_t AjouterArticle(const QString& libelle, const QString& reference, const QString& unite, Currency prix,
                                const QString& tvaId);
    void ModifierArticle(std::int64_t id, const QString& libelle, const QString& reference, const QString& unite,
                         Currency prix, const QString& tvaId, bool tauxToujours);
    void SupprimerArticle();
    int InfosArticleCourantInchangees();
    bool ArticleADesApprovisionnements(std::int64_t articleId);
    // The first article, in the catalogue's order, whose label begins with the text; -1 when none.
    std::int64_t PremierArticleCommencantPar(const QString& texte);
    static QString TauxTVATexte(const db::Field& f);
    std::int64_t articleCourant = -1;

  private:
    TdmMain& dm_;
    SessionContext session_;
    bool recu_;
    market::TInstanceAffectationMarche affectation_;
    int restrictionService_ = 0, restrictionDomaine_ = 0, restrictionActivite_ = 0;
    QString tAppro_, tArticles_, tImputations_, tMarche_, jointureSerie_, jointureFournisseur_;
    TParametre pageParam_ = TParametre::PointLivraison;
    // The order the dialog loaded, as it loaded it.
    EmpreinteEnregistrement empreinte_;
    std::int64_t empreinteId_ = -1;
    // The parameter row or article a detail dialog loaded (its table, its key).
    EmpreinteEnregistrement empreinteParam_;
    QString empreinteParamTable_;
    std::int64_t empreinteParamId_ = -1;
    void verifierEmpreinteParametre(const QString& table, std::int64_t id);

    db::Connection& connexion() { return dm_.MyConnection(); }
    void log(const QString& texte, const QString& tag) const;
    QString conditionRestrictions(const QString& alias) const;
    void lierRestrictions(db::NamedValues& v) const;
    QString conditionFiltre(int selection) const;
    bool noSansCumul(bool anticipe) const;
    std::int64_t ecrireParametre(const QString& sql, db::NamedValues valeurs, TParametre p, bool ajout,
                                 const QString& table);
    TLignesComboAppro combo(const QString& sql, const QString& texte, const QString& tag, db::NamedValues v = {});
};

// ---- the dialogs' checks, in their order; an empty text when the entry is accepted ----
QString ControlerLibelle(const QString& libelle);
QString ControlerSignataire(const QString& nom);
QString ControlerCodeService(const QString& code, const QString& libelle, bool codeExiste);
// The rate as typed: mandatory, at most 100 (two decimals).
QString ControlerTauxTVA(const QString& taux);
QString ControlerOperation(const QString& code, const QString& libelle, Currency montant);
// `signataire1`/`signataire2` the chosen entries (-1 none); `engagementCharge` the box as loaded (for
// a modification), `enAttente` whether the series has orders not yet validated.
QString ControlerSerie(const QString& code, const QString& libelle, int signataire1, int signataire2, bool engagement,
                       int servicesCoches, bool modification, bool engagementCharge, bool enAttente);
QString ControlerArticle(const QString& libelle, const QString& reference, Currency prix,
                         std::optional<Currency> tauxChoisi);

}  // namespace qor::pilvo::supply_orders
