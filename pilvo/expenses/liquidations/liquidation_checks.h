#pragma once
// The checks the liquidation dialog runs before it saves (OK and "Appliquer"), without widgets: what the
// user entered comes in, the warnings the dialog shows in order come out, with where the focus goes.
// A failed check stops the later ones marked "still valid"; the market check runs whatever the earlier
// results. Nothing is ever written here.
#include <QString>
#include <functional>
#include <vector>

#include "platform/text/currency.h"

namespace qor::pilvo::budget {
class TImputationList;
}  // namespace qor::pilvo::budget

namespace qor::pilvo::market {
class TAffectationMarche;
}  // namespace qor::pilvo::market

namespace qor::pilvo::liquidations {

struct SaisieLiquidation {
    bool creation = true;
    bool avecEngagement = true;
    bool engagementChoisi = false;
    bool fournisseurChoisi = false;
    Currency montant;
    QString reference;
    int totaleOuPartielle = -1;  // -1 no choice, 0 "Totale", 1 "Partielle"
    bool marcheCoche = false;
    bool etablissementEPCP = false;
    bool exerciceCourant = true;
    bool fournisseurDematerialise = false;
    QString noFacture;
    int nbDecimales = 2;
    const budget::TImputationList* lignes = nullptr;
    // The window's split; in creation with a commitment and a one-line split, that line takes the
    // liquidation's amount (the only change the checks make).
    market::TAffectationMarche* affectation = nullptr;
};

// What the checks ask of the rest of the program.
struct QuestionsControle {
    // The reference account accepts a procurement split.
    std::function<bool(int compteReferenceId)> compteMarche;
    // No other liquidation of the supplier carries this invoice number.
    std::function<bool(const QString& noFacture)> noFactureUnique;
    // Asks a Yes/No question; true for Yes.
    std::function<bool(const QString& question)> demander;
    // All lines share one account (the frame shows its own message when they do not).
    std::function<bool()> comptesIdentiques;
};

enum class FocusControle { Aucun, Engagement, Fournisseur, Montant, Reference, Totale, NoFacture };

struct ResultatControle {
    bool valide = true;
    std::vector<QString> avertissements;  // shown in this order
    FocusControle focus = FocusControle::Aucun;
};

ResultatControle ControlerSaisieLiquidation(const SaisieLiquidation& saisie, const QuestionsControle& questions);

// ---- the picker's filters in the liquidation dialog ----
// A line of the commitment being liquidated, as the filters compare it.
struct LigneEngagementFiltre {
    int serviceId = -1;
    int domaineId = -1;
    int activiteId = -1;
};

// Services: in creation with a commitment, only the service of its first line.
bool ServiceOffert(bool creationAvecEngagement, const std::vector<LigneEngagementFiltre>& engagement, int serviceId);
// Domains: in creation with a commitment, only those among its lines; never "OP-N-1".
bool DomaineOffert(bool creationAvecEngagement, const std::vector<LigneEngagementFiltre>& engagement, int domaineId,
                   const QString& codeDomaine);
// Activity and account pairing: "0CINT" activities only with "6588" accounts and the reverse; for the
// service "SRH", "0DENR" activities only with "6011" accounts. Empty codes are not yet chosen.
bool ActiviteCompteCompatibles(const QString& codeService, const QString& codeActivite, const QString& numeroCompte);
// Activities: in creation with a commitment, only (domain, activity) pairs among its lines; then the
// pairing with the chosen account.
bool ActiviteOfferte(bool creationAvecEngagement, const std::vector<LigneEngagementFiltre>& engagement, int domaineId,
                     int activiteId, const QString& codeService, const QString& codeActivite,
                     const QString& compteChoisi);
// Budget-line grid: in creation with a commitment, the lines of its first service whose (domain,
// activity) it holds; otherwise, with lines, those of the first line's service; never domain "OP-N-1"
// nor activity "0CEXP".
bool LigneGrilleOfferte(bool creationAvecEngagement, const std::vector<LigneEngagementFiltre>& engagement,
                        int premierServiceDocument, int serviceId, int domaineId, int activiteId,
                        const QString& codeService, const QString& codeDomaine, const QString& codeActivite,
                        const QString& numeroCompte, const QString& compteChoisi);

// ---- a budget line entered in the picker ----
// The checks the liquidation and DAO dialogs make of a line before the frame stores it. The message
// is empty when the line passes; an overrun is flagged apart, since a SPECIAL user may confirm it.
enum class ChampLigne { Aucun, Service, Domaine, Activite, Compte, Montant };

struct ResultatLigne {
    QString message;
    ChampLigne focus = ChampLigne::Aucun;
    bool depassement = false;  // the message is the overrun, which a SPECIAL user may go past
    Currency montantDepassement{};  // by how much, for an overrun
    bool Accepte() const { return message.isEmpty(); }
};

struct LigneSaisie {
    QString codeService, codeDomaine, codeActivite, numeroCompte;  // empty: not chosen
    Currency montant;
    // What the budget line still offers, the line's earlier amount in this document added back when
    // the line is being changed.
    Currency disponible;
    // What the commitment being liquidated still holds on this service, domain and activity (0
    // without commitment): that part of the amount was reserved by the commitment already.
    Currency disponibleEngagement;
    const budget::TImputationList* lignes = nullptr;
    int indexEdite = -1;  // the line being changed (-1 for a new one): it is not its own duplicate
};

// Liquidation: service, domain, activity, account chosen; an amount above zero; no other line on the
// same service, domain, activity and account; the amount, net of the commitment's part, within the
// budget line's availability.
ResultatLigne ControlerLigneLiquidation(const LigneSaisie& l);
// DAO: the four choices; an amount above zero; within the availability (a DAO consumes no
// commitment, so `disponibleEngagement` is not looked at); no other line on the same
// service, domain and activity; "SRH" with a "0DENR" activity on a "6011" account.
ResultatLigne ControlerLigneDAO(const LigneSaisie& l);

// How a document's line dialog answers a check, for the liquidation and the DAO alike: accepted, or
// the overrun offered to `accepterDepassement` with its amount (a SPECIAL user may go past it), any other refusal
// told by `avertir`; a refused line puts the focus on the field at fault of the picker `panel`.
template <class Panel, class Accepter, class Avertir>
bool AppliquerControleLigne(const ResultatLigne& r, Panel& panel, Accepter accepterDepassement, Avertir avertir) {
    if (r.Accepte()) return true;
    if (r.depassement) {
        if (accepterDepassement(r.message, r.montantDepassement)) return true;
    } else {
        avertir(r.message);
    }
    switch (r.focus) {
    case ChampLigne::Service:
        panel.FocusService();
        break;
    case ChampLigne::Domaine:
        panel.FocusDomaine();
        break;
    case ChampLigne::Activite:
        panel.FocusActivite();
        break;
    case ChampLigne::Compte:
        panel.FocusCompte();
        break;
    default:
        panel.FocusMontant();
        break;
    }
    return false;
}

}  // namespace qor::pilvo::liquidations
