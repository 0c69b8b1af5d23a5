#pragma once
// Corrections (rectificatifs) of a mémoire already carried into a revenue order (RECTIFS_MEMOIRE and
// their lines RECTIFS_PRESTATIONS). A correction never changes the mémoire: it records the whole
// corrected list of services and total, and the difference (MONTANT) with the state it started from.
// That state, its base, is chosen when the correction is created — the mémoire's latest correction
// carried into an order that is not rejected, or the mémoire itself — and kept with it
// (BASE_RECTIFS_MEMOIRE_ID): its modification, its list and its document compare with that same
// state, whatever happens to the orders afterwards.
//
// States (EDITION): blank entered, 'N' printed awaiting validation, 'O' validated. A mémoire takes a
// new correction when its order is not rejected, when its latest correction went into an order (or
// made no difference), and while no correction of the establishment awaits validation.
//
// The save frames open, retry and close their transaction; a refusal writes nothing and keeps the
// dialog open. The edition moves to 'N' exactly the corrections it printed, by id.
#include <QDate>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "framework/record_fingerprint.h"
#include "framework/session_context.h"
#include "pilvo/revenues/memoires.h"
#include "pilvo/revenues/revenue_lines.h"
#include "platform/db/query.h"
#include "platform/text/currency.h"

namespace qor {
class TdmMain;
}

namespace qor::pilvo::rectificatifs {

using revenues::TLigneMemoire;
using revenues::TRestrictionsUtilisateur;
using revenues::TValeurSelection;

// The entry list's choice: the kind ("L'ensemble", "Un client", "Une prestation", "Un service-compte",
// "Un domaine", "Une activité") with the search combo's id, the entry dates (bounds included; an
// invalid date does not bound) and the sort ("Numéro de rectificatif", "Imputation", "Client").
enum TSelectionRectificatif : int { srEnsemble = 0, srClient, srPrestation, srServiceCompte, srDomaine, srActivite };
enum TTriRectificatif : int { trNumero = 0, trImputation, trClient };
struct TSelectionRectificatifs {
    int selection = srEnsemble;
    QString id;
    QDate du, au;
    int tri = trNumero;
};

// The documents page's nodes.
enum class EtatRectificatifs { AEditer, Edites, Valides, Tous };

// A mémoire offered for a new correction.
struct TMemoireEligible {
    std::int64_t memoireId = -1;
    int numero = 0;
    QString client;
    std::int64_t dernierRectificatifId = 0;  // 0: none yet
    QString Texte() const { return QString::number(numero) + QStringLiteral(" - ") + client; }
};

// A service line with the quantity it had in the base (0 and `ajoutee` for a service added here).
struct TLigneRectificatif : TLigneMemoire {
    Currency nombrePrecedent;
    bool ajoutee = false;
};

// The state a correction starts from and its lines.
struct TEtatRectificatif {
    std::int64_t memoireId = -1;
    std::int64_t baseId = 0;  // 0: the mémoire itself
    Currency totalPrecedent;
    std::vector<TLigneRectificatif> lignes;  // by service name
};

struct TRectificatifListe {
    std::int64_t id = -1, memoireId = -1, baseId = 0;
    int numero = 0, numeroMemoire = 0;
    Currency montant, nouveauMontant;
    QString client, edition;
    QDate dateSaisie;
};

enum class IssueRectificatif {
    Sauve,
    Refuse,  // a check refused it: its message, nothing written, the dialog stays open
    Echoue,  // the write was impossible or every attempt met another user: its message, OK disabled
};
struct TResultatRectificatif {
    IssueRectificatif issue = IssueRectificatif::Echoue;
    QString message;
    std::int64_t id = -1;
};

enum class IssueEditionRectificatifs { Editee, NonImprimee, Aucun, Occupee, Echouee };
struct TResultatEditionRectificatifs {
    IssueEditionRectificatifs issue = IssueEditionRectificatifs::Aucun;
    QString message;
    std::vector<std::int64_t> rectificatifs;
};

class TdmRectificatifs {
  public:
    TdmRectificatifs(TdmMain& dm, const SessionContext& session, TRestrictionsUtilisateur restrictions);

    // ---- reading ----
    std::vector<TMemoireEligible> MemoiresEligibles();
    // The services of the catalogue a correction may add, by name: (PRESTATION_ID, NOM).
    std::vector<std::pair<std::int64_t, QString>> PrestationsOffertes();
    // The catalogue's unit cost of a service now; nullopt when it is gone.
    std::optional<Currency> CoutUnitaire(std::int64_t prestationId);
    // The mémoire's budget line as ids (-1 for no domain or activity), for the forecast check.
    struct TLigneBudgetaire {
        int serviceId = -1, domaineId = -1, activiteId = -1, compteId = -1;
    };
    TLigneBudgetaire LigneDuMemoire(std::int64_t memoireId);
    // The base of a new correction: the latest one when carried into an order not rejected, else the
    // highest so carried, 0 for none.
    std::int64_t DernierRectificatifTransmis(std::int64_t memoireId, std::int64_t dernierId);
    // The state a new correction of the mémoire starts from (its base chosen now).
    TEtatRectificatif EtatPourCreation(std::int64_t memoireId);
    // A correction's own lines compared with its kept base.
    TEtatRectificatif EtatDuRectificatif(std::int64_t rectificatifId);
    // The corrections not validated, by mémoire then correction number, within the restrictions.
    std::vector<TRectificatifListe> Liste();
    // The same for the list window: RECTIFS_MEMOIRE_ID first, then NUMERO ("mémoire - n"), the
    // service code, the account number, the corrected total, the client and the state's label.
    void PreparerListe(const TSelectionRectificatifs& selection = {});
    db::Query tqGrilleVisu;
    // The printed list's rows: one per service line of the corrections of the selection, with the
    // quantity the service had in the correction's base (NOMBREPRECEDENT, null when it was not there).
    void SelectionnerListe(const TSelectionRectificatifs& selection);
    db::Query tqListeRectificatifs;
    // The search combo's lines of a kind (id, text), from the corrections not validated.
    std::vector<TValeurSelection> ValeursSelection(int selection);
    // The earliest and latest entry dates of the corrections not validated (invalid when none).
    std::pair<QDate, QDate> PlageDates();
    // The corrections of a state within the user's sight, by mémoire then correction number.
    std::vector<TRectificatifListe> Documents(EtatRectificatifs etat);
    // One correction, within the restrictions; id -1 when gone.
    TRectificatifListe Lire(std::int64_t id);
    // Reads the correction fresh and compares it with the entry list's row when the list stands on
    // it: 2 gone, 3 edited or validated, 1 its client or (unless the list shows one service's amount,
    // srPrestation) its corrected total changed since the list was read, 0 unchanged.
    int InfosRectificatifCourantInchangees(std::int64_t id, int selection);
    bool EstEdite(std::int64_t id);
    bool ExisteRectifEditeNonValide();
    bool MemoireEstUtilisable(std::int64_t memoireId, std::int64_t sauf);

    // ---- writes inside the caller's transaction ----
    std::int64_t AjouterRectificatif(const TEtatRectificatif& base, Currency nouveauTotal,
                                     const std::vector<TLigneRectificatif>& lignes);
    void ModifierRectificatif(std::int64_t id, Currency nouveauTotal, const std::vector<TLigneRectificatif>& lignes);
    void SupprimerRectificatif(std::int64_t id);

    // ---- the frames ----
    // Mode 0 creates on `etat` (from EtatPourCreation), 1 modifies `id`.
    TResultatRectificatif Enregistrer(int mode, std::int64_t id, const TEtatRectificatif& etat,
                                      const std::vector<TLigneRectificatif>& lignes);
    TResultatRectificatif Supprimer(std::int64_t id);
    // The corrections awaiting their document within the user's sight go to 'N' and are handed to
    // `imprimer` (true when printed); committed only then. Exactly those printed move. Another user at
    // it is Occupee with EditionOccupee(); any other failure, of the base or of the printing, is
    // Echouee with EditionImpossible() and its cause; nothing is kept then.
    TResultatEditionRectificatifs Editer(const std::function<bool(const std::vector<std::int64_t>&)>& imprimer);
    // Every printed correction of the establishment becomes validated.
    TResultatRectificatif Valider();

    static Currency Total(const std::vector<TLigneRectificatif>& lignes, int decimales);

    // The document's rows of those corrections within the user's sight: one per service line, with
    // the quantity the service had in the correction's base (null when it was not there), the base's
    // total (MONTANTPRECEDENT) and the difference (MONTANTDIFFERENTIEL); by mémoire, correction and
    // service name.
    void SelectionnerDocuments(const std::vector<std::int64_t>& ids);
    db::Query tqDocRectificatifs;

  private:
    TdmMain& dm_;
    SessionContext session_;
    TRestrictionsUtilisateur restrictions_;
    // What the dialog loaded of the rectificatif it modifies (its row and lines), compared under lock by the save.
    EmpreinteEnregistrement empreinte_;
    std::int64_t empreinteId_ = -1;

    db::NamedValues visibilite() const;
    std::vector<TLigneRectificatif> lignesDe(std::int64_t memoireId, std::int64_t rectificatifId);
    void insererLignes(std::int64_t id, const std::vector<TLigneRectificatif>& lignes, const char* tag);
};

namespace textes {
const QString& RectificatifCree();
const QString& EditesNonValides();
const QString& EditeEntreTemps();
const QString& EditionOccupee();
const QString& EditionImpossible();
}  // namespace textes

}  // namespace qor::pilvo::rectificatifs
