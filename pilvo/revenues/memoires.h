#pragma once
// Mémoires, the establishment's invoices for services (MEMOIRES with their lines
// MEMOIRES_PRESTATIONS): one client, one revenue budget line, the client's references and catalogue
// services with quantities. A mémoire awaits its edition (EDITION " "), is edited (numbered and
// printed, "N") in batches, then validated ("O"); the revenue-order slips take it from there.
//
// Numbers are unique per establishment. A new mémoire takes the highest number plus one; an edition
// numbers exactly the mémoires it prints after the highest edited or validated number, and moves any
// other awaiting mémoire whose number it takes (another service's, out of a restricted user's sight)
// to the next free number. The edition stays in its transaction while the documents print and is
// committed only once they printed.
//
// The lists keep the mémoires whose budget line passes the user's restrictions. AjouterMemoire,
// ModifierMemoire and SupprimerMemoire write inside the caller's transaction (the reception of
// rejected revenue orders calls AjouterMemoire so); Enregistrer, Supprimer, Editer and Valider are
// the frames that open, retry and close it.
#include <QDate>
#include <QString>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "framework/record_fingerprint.h"
#include "framework/session_context.h"
#include "pilvo/revenues/revenue_lines.h"
#include "pilvo/shell/save_loop.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"
#include "platform/db/statement.h"
#include "platform/text/currency.h"

namespace qor {
class TdmMain;
}

namespace qor::pilvo::revenues {

// A line: the service, its quantity and the unit cost the dialog showed (checked at the save).
struct TLigneMemoire {
    std::int64_t prestationId = -1;
    Currency nombre;
    Currency coutUnitaire;
    QString nom;
};

// Each line's amount rounded to the exercise's decimals, the sum rounded to a whole unit.
Currency TotalMemoire(const std::vector<TLigneMemoire>& lignes, int decimales);

// Why a service's quantity may not be billed, empty when it may: it is zero or positive.
QString RefusNombrePrestation(Currency nombre);
const QString& TexteNombrePrestation();

// The budget line of a new mémoire: an existing line, or what to open (ouvrir): the revenue service
// (or its reference when -1), the account (or its reference when -1), the domain and activity (-1).
struct TImputationMemoire {
    bool ouvrir = false;
    int imputationId = -1;
    int serviceId = -1, serviceReferenceId = -1;
    int domaineId = -1, activiteId = -1;
    int compteId = -1, compteReferenceId = -1;
};

// A service reference, domain, activity or account reference a new mémoire's line may take.
struct TElementLigne {
    int id = -1;
    QString code, libelle;
};

struct TSaisieMemoire {
    std::int64_t clientId = -1;
    QString commande, service, code;
    Currency total;
};

struct TMemoireListe {
    std::int64_t id = -1;
    int numero = 0;
    QString edition;  // " ", "N" or "O"
    Currency montant;
    QString client, codeService, codeCompte;
    int imputationId = -1;
    QDate dateSaisie;
};

enum class EtatMemoires { AEditer, Edites, Valides, Tous };

// The entry list's choice: the selection kind ("L'ensemble", "Un client", "Une prestation",
// "Un service-compte", "Un domaine", "Une activité") with the search combo's identifier, the entry
// dates (bounds included; an invalid date does not bound) and the sort ("Numéro de mémoire",
// "Imputation", "Client").
enum TSelectionMemoire : int { smEnsemble = 0, smClient, smPrestation, smServiceCompte, smDomaine, smActivite };
enum TTriMemoire : int { tmNumero = 0, tmImputation, tmClient };
struct TSelectionMemoires {
    int selection = smEnsemble;
    QString id;
    QDate du, au;
    int tri = tmNumero;
};
// The condition a document list's selection puts on mémoire M and its budget line I (the corrections'
// list follows the same selections), with the values it binds: `prestation` the condition of a
// prestation selection (its value bound as :SEL), `dates` the alias whose DATE_SAISIE the "Du" and
// "Au" dates bound, bounds included; an unknown selection is refused naming `unite`.
// SQL padding `expression` with blanks on the right to `longueur` characters, never cutting it (the
// search lines of the document lists show long codes and labels whole).
QString CompleterDroiteSQL(const QString& expression, int longueur);
QString ConditionSelectionDocuments(const TSelectionMemoires& s, const QString& prestation, const QString& dates,
                                    const char* unite, db::NamedValues& v);

enum class IssueMemoire {
    Sauve,
    Refuse,    // a rule refused it before anything was written: the message, the dialog stays open
    Echoue,    // the save loop gave up or stopped: the message, the dialog disables OK
};
struct TResultatMemoire {
    IssueMemoire issue = IssueMemoire::Echoue;
    QString message;
    std::int64_t id = -1;
};

// What the dialog loads of one mémoire, read fresh.
struct TInfosMemoire {
    std::int64_t id = -1;
    std::int64_t clientId = -1;
    int imputationId = -1;
    Currency montant;
    QString client, commande, service, code, edition;
};

// A client of the dialog's combo: its name + " (" + its town + ")".
struct TClientCombo {
    std::int64_t id = -1;
    QString nom, ville;
};

enum class IssueEdition { Editee, NonImprimee, Aucun, Occupee, Echouee };
struct TResultatEdition {
    IssueEdition issue = IssueEdition::Aucun;
    QString message;
    std::vector<std::int64_t> memoires;  // printed, in number order
};

class TdmMemoires {
  public:
    TdmMemoires(TdmMain& dm, const SessionContext& session, TRestrictionsUtilisateur restrictions);

    // ---- lists ----
    std::vector<TMemoireListe> Memoires(EtatMemoires etat);
    std::vector<TLigneMemoire> ChargerLignes(std::int64_t memoireId);
    TMemoireListe Lire(std::int64_t memoireId);  // id -1 when gone or out of sight
    // The rows of the documents of these mémoires (one per line, by number then service name), in
    // the user's sight, into tqDocMemoires.
    void SelectionnerDocuments(const std::vector<std::int64_t>& ids);
    db::Query tqDocMemoires;
    // The entry list: the mémoires not validated, in the user's sight, chosen and sorted as the window
    // asks (MEMOIRE_ID first); by a service of the catalogue, each mémoire's amount is that service's.
    void SelectionnerMemoires(const TSelectionMemoires& selection = {});
    db::Query tqGrilleVisu;
    // The list print: one row per line of the same mémoires, in the same order, then by service name.
    void SelectionnerListeMemoires(const TSelectionMemoires& selection = {});
    db::Query tqListeMemoires;
    // The values of a selection kind (empty for "L'ensemble").
    std::vector<TValeurSelection> ValeursSelection(int selection);
    // The first and last entry dates of the establishment's mémoires not validated (invalid without any).
    std::pair<QDate, QDate> PlageDates();

    // ---- writes inside the caller's transaction ----
    std::int64_t AjouterMemoire(const TImputationMemoire& imputation, const TSaisieMemoire& saisie,
                                const std::vector<TLigneMemoire>* lignes);
    void ModifierMemoire(std::int64_t memoireId, const TSaisieMemoire& saisie, const std::vector<TLigneMemoire>& lignes);
    void SupprimerMemoire(std::int64_t memoireId);

    // ---- the dialog's reads ----
    // Reads the mémoire fresh (in the user's sight) into InfosMemoire() and compares it with the entry
    // list's row when the list stands on it: 2 gone, 3 edited or validated, 1 its client, budget line
    // or (unless the list shows one service's amount, selection smPrestation) its amount changed since
    // the list was read, 0 unchanged (also when the list does not stand on it).
    int InfosMemoireCourantInchangees(std::int64_t memoireId, int selection);
    const TInfosMemoire& InfosMemoire() const { return infos_; }
    // Every client, by name then town.
    std::vector<TClientCombo> Clients();
    // The establishment's revenue budget lines in the user's sight (id, "service - domain - activity
    // - account"), in the budget's order.
    std::vector<TElementLigne> LignesBudget();

    // ---- reads ----
    bool EstEdite(std::int64_t memoireId);
    bool ExisteMemoireEditeNonValide();
    bool IsClientDematerialise(std::int64_t clientId);
    int GetImputationId(int serviceId, int domaineId, int activiteId, int compteId);

    // ---- the budget line of a new mémoire ----
    // The establishment's service references in the user's sight, its domains (not "D") and
    // activities in sight, and the revenue account references, by code.
    std::vector<TElementLigne> ServicesPossibles();
    // The domains and activities a line of this reference service may take (all services: -1):
    // never a domain kept for expenses, nor one the service refuses (SERVICES_DOMAINES,
    // SERVICES_ACTIVITES by codes); activities of revenue, of both sides or unmarked.
    std::vector<TElementLigne> DomainesPossibles(int serviceReferenceId = -1);
    std::vector<TElementLigne> ActivitesPossibles(int serviceReferenceId = -1);
    std::vector<TElementLigne> ComptesPossibles();
    // The line of these references (domain and activity -1 when none): the existing line, or what
    // AjouterMemoire opens (ouvrir) with the service and account it knows already.
    TImputationMemoire ResoudreImputation(int serviceReferenceId, int domaineId, int activiteId, int compteReferenceId);
    // The references of an existing line (serviceReferenceId, domaineId, activiteId, compteReferenceId).
    TImputationMemoire LireImputation(int imputationId);

    // ---- frames ----
    // Mode 0 adds, 1 modifies `memoireId`.
    TResultatMemoire Enregistrer(int mode, std::int64_t memoireId, const TImputationMemoire& imputation,
                                 const TSaisieMemoire& saisie, const std::vector<TLigneMemoire>& lignes);
    TResultatMemoire Supprimer(std::int64_t memoireId);
    // Numbers and marks the awaiting mémoires in the user's sight, hands them to `imprimer` (true when
    // printed) and commits only then. Another user at it (a lock wait, a deadlock, a number taken) is
    // Occupee with TexteEditionOccupee(); any other failure, of the base or of the printing, is Echouee
    // with TexteEditionImpossible() and its cause. Nothing is kept of a failed or unprinted edition.
    TResultatEdition Editer(const std::function<bool(const std::vector<std::int64_t>&)>& imprimer);
    // Every edited mémoire of the establishment becomes validated.
    TResultatMemoire Valider();

  private:
    TdmMain& dm_;
    SessionContext session_;
    TRestrictionsUtilisateur restrictions_;
    TInfosMemoire infos_;
    // What the dialog loaded of the mémoire it modifies (its row and lines), compared under lock by the save.
    EmpreinteEnregistrement empreinte_;
    std::int64_t empreinteId_ = -1;

    QString visibilite() const;
    db::NamedValues valeursVisibilite() const;
    void insererLignes(std::int64_t memoireId, const std::vector<TLigneMemoire>& lignes, const char* tag);
};

const QString& TexteEditionOccupee();
const QString& TexteEditionImpossible();
const QString& TexteMemoiresEditesNonValides();
const QString& TexteMemoireEditeEntreTemps();
// The refusal of deleting a mémoire edited or validated meanwhile.
const QString& TexteMemoireEditeNonSupprimable();

}  // namespace qor::pilvo::revenues
