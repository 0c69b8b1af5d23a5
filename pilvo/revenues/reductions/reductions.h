#pragma once
// Cancellation-reductions of issued revenue (ANNULS_RECETTES_SAISIES). With a prior revenue a
// reduction names one line (RECETTES_IMPUTATIONS) of a revenue carried by a revenue order of an edited
// 'RC' slip and may not exceed what that line still allows to reduce (the base's MONTANT_AREDUIRE, or
// MONTANT_AREDUIRE_EXT for a line of an external invoice); without one, it sits directly on a revenue
// budget line whose account is an attenuation account, of kind "Variations de stock" or "Rabais,
// remises et ristournes". A reduction waits until a reduction order carries it
// (ORDRE_ANNUL_RECETTE_ID), and can no longer be modified or deleted from then on.
//
// A line is pending while a waiting reduction names it or a re-imputation neither certified nor
// numbered does; a pending line takes no second reduction. Every value typed reaches the base as a
// bound parameter; the restriction ids are bound too. The save frames open, retry and close their
// transaction; the amount still reducible is read again with the revenue line locked, so two users
// reducing one line never pass its amount together.
#include <QDate>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

#include "framework/session_context.h"
#include "pilvo/revenues/revenue_lines.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"
#include "platform/text/currency.h"

namespace qor {
class TdmMain;
}

namespace qor::pilvo::reductions {

using revenues::TRestrictionsUtilisateur;

// One line of the slip, order or revenue combo: its text, the id it carries and, for a revenue line,
// the amount still reducible when it was offered.
struct TLigneCombo {
    QString texte;
    std::int64_t id = -1;
    Currency montant;
};

// The kinds without prior revenue.
enum TSansRecette : int { srVariationsStock = 0, srRabais = 1 };

// What the dialog saves.
struct TSaisieReduction {
    std::int64_t recetteImputationId = -1;  // -1: without prior revenue
    Currency montantOffert;                 // the amount still reducible shown when the line was chosen
    QString debiteur, reference, commentaire;
    int nbPieces = 0;
    Currency montant;
    // Without prior revenue: the picked budget line by its references (-1: no domain / no activity).
    int serviceReferenceId = -1, domaineId = -1, activiteId = -1, compteReferenceId = -1;
};

// One waiting reduction of the list.
struct TReductionListee {
    std::int64_t id = -1;
    std::int64_t recetteImputationId = -1;
    int imputationId = -1, serviceId = -1, serviceReferenceId = -1, domaineId = -1, activiteId = -1, compteId = -1;
    QString codeService, codeDomaine, codeActivite, numeroCompte;
    Currency montant;
    QString debiteur, reference, commentaire;
    int nbPieces = 0;
    QDate dateSaisie;
    bool surOrdre = false;  // a reduction order carries it
};

enum class IssueReduction {
    Sauvee,
    Refusee,  // a check refused the save: its message, nothing written, the dialog stays open
    Epuisee,  // no attempt could be saved (or the write was impossible): its message, OK disabled
};
struct TResultatReduction {
    IssueReduction issue = IssueReduction::Epuisee;
    QString message;
    std::int64_t reductionId = -1;
};

class TdmReductions {
  public:
    TdmReductions(TdmMain& dm, const SessionContext& session, TRestrictionsUtilisateur restrictions);

    // ---- the chain of the prior revenue ----
    // The establishment's edited 'RC' slips, by number: "n° N du JJ/MM/AAAA".
    std::vector<TLigneCombo> RemplirComboBordereaux();
    // The slip's orders that have a line to offer: "n° N : service - compte", one per order, service
    // and account, by order number.
    std::vector<TLigneCombo> RemplirComboOrdres(std::int64_t bordereauId);
    // The order's lines that may be reduced (within the three restrictions), each with the amount still
    // reducible, only those above 0: "service - domaine - activité - compte (montant)".
    std::vector<TLigneCombo> RemplirComboRecettes(std::int64_t ordreId);
    // An existing reduction's slip, order and line texts and the amount still reducible (0 when the
    // line is not visible).
    struct TChaine {
        QString bordereau, ordre;
        TLigneCombo ligne;
        bool trouvee = false;
    };
    TChaine ChargerRecette(std::int64_t recetteImputationId);

    Currency MontantAReduire(std::int64_t recetteImputationId);
    // The line's revenue is on a revenue order not rejected and nothing else holds the line (the given
    // reduction and re-imputation left aside when not -1).
    bool RecetteEstUtilisable(std::int64_t recetteImputationId, std::int64_t reductionId, std::int64_t reimputationId);
    // The debtor of the line's revenue or external invoice, right-trimmed; empty when none.
    QString GetDebiteur(std::int64_t recetteImputationId);
    int GetImputationID(std::int64_t recetteImputationId);

    // ---- without prior revenue ----
    // The budget lines allowed, as "service|domaine|activité|compte|flag" ("_" for no domain or
    // activity), flag "O" for the stock variations' lines and "N" for the rebates'.
    QStringList ChargerLignesAttenuation();
    // What the budget line of a reduction without prior revenue may take, for the kind: the
    // establishment's stocked revenue service references (id the reference), the domains, the
    // activities and the account references (id the reference) the attenuation rules allow.
    std::vector<TLigneCombo> ServicesSansRecette();
    std::vector<TLigneCombo> DomainesSansRecette(int kind);
    std::vector<TLigneCombo> ActivitesSansRecette(int kind);
    std::vector<TLigneCombo> ComptesSansRecette(int kind);
    // Whether a budget line (by its codes) is offered for the kind.
    static bool LigneOfferte(const QStringList& cles, const QString& service, const QString& domaine,
                             const QString& activite, const QString& compte, int kind);
    // The existing revenue budget line of those references, -1 when none (nothing written); inside a
    // save, `verrouiller` keeps the line found from being deleted until the commit.
    int GetNewRecetteImputationID(int serviceReferenceId, int domaineId, int compteReferenceId, int activiteId,
                                  bool verrouiller = false);
    // Opens it (revenue service, account and line, each found or created under lock).
    int CreerImputation(int serviceReferenceId, int domaineId, int compteReferenceId, int activiteId);

    // ---- writes inside the caller's transaction ----
    std::int64_t AjouterReduction(const TSaisieReduction& s, int imputationId);
    // Rewrites a reduction when its stored values are still those read when the dialog loaded it;
    // otherwise EDBMAJImpossible "Informations de la réduction de recettes modifiées par un autre
    // utilisateur".
    void ModifierReduction(std::int64_t id, const TSaisieReduction& s, const TReductionListee& lue);
    bool FaitPartieBordereau(std::int64_t id);
    void SupprimerReduction(std::int64_t id);

    // ---- the save frames (three attempts) ----
    // Mode 0 creates, 1 modifies `lue.id`. `confirmerOuverture` is asked once, before the save's
    // transaction opens, when the budget line without prior revenue is not open: false writes nothing
    // and keeps the dialog open. A line found open then and deleted before the save is refused with
    // LigneFermee(), so that the user is asked on the next save.
    TResultatReduction Enregistrer(int mode, const TSaisieReduction& s, const TReductionListee& lue,
                                   const std::function<bool()>& confirmerOuverture);
    TResultatReduction Supprimer(std::int64_t id);

    // ---- the list ----
    // kind 0 all, 1 service, 2 domain, 3 activity, 4 account of the value's budget line; order 0
    // chronological, 1 imputation.
    // The grid's rows are in tqGrilleVisu (ANNUL_RECETTE_SAISIE_ID first), the same in Liste().
    void PreparerListe(int selection, int imputationValeur, int ordre);
    const std::vector<TReductionListee>& Liste() const { return liste_; }
    db::Query tqGrilleVisu;
    // The print's rows: the list's columns for the same selection and order, read again.
    void PreparerEdition(int selection, int imputationValeur, int ordre);
    db::Query tqEdition;
    // The reduction as stored now, within the restrictions; false when gone.
    bool LireReduction(std::int64_t id, TReductionListee& r);
    // The current row against the base: -1 none; 0 unchanged; 1 changed; 2 gone (or out of the
    // user's restrictions); 3 on a reduction order. `fraiche` receives the stored values.
    int InfosReductionInchangees(const TReductionListee& ligne, TReductionListee& fraiche);
    // The selection values of a kind: code - label of the services, domains, activities or accounts
    // of the establishment's reductions, each with its smallest budget line.
    std::vector<TLigneCombo> RemplirValeursSelection(int selection);

  private:
    TdmMain& dm_;
    SessionContext session_;
    TRestrictionsUtilisateur restrictions_;
    std::vector<TReductionListee> liste_;

    db::NamedValues restrictions() const;
    void ouvrirListe(db::Query& requete, int selection, int imputationValeur, int ordre, bool edition);
    db::Connection& c();
};

// The texts of the reduction checks and frames.
namespace textes {
const QString& DepassementMontant();
const QString& MontantModifie();
const QString& RecetteReservee();
const QString& SurBordereauModification();
const QString& SurBordereauSuppression();
const QString& SauvegardeImpossible();
const QString& LigneFermee();
}  // namespace textes

}  // namespace qor::pilvo::reductions
