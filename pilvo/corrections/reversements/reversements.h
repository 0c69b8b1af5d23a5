#pragma once
// Reversements: money a supplier pays back on an expense. With a prior mandate a reversement names one
// line of a liquidation mandated on a printed mandate slip (LIQUIDATIONS_IMPUTATIONS), takes that
// line's supplier and budget line, may not exceed what the line can still give (the base's
// MONTANT_REVERSABLE) and, when the liquidation was split over the procurement nomenclature, is split
// over the same market lines within what remains of each; without one it sits on a budget line allowed
// for stock variations or rebates, opened on the fly when needed. A reversement is pending until a
// reversal order carries it (ORDRE_REVERSEMENT_ID), frozen from then on.
//
// The budget line's REVERSEMENTS counter is the base's (routines/55_corrections); the split's counters
// (the nomenclature's REVERSE_EPCP / REVERSE_NON_PREVU through market::TdmAffectationMarche and the
// liquidation's market line REVERSE) are moved here, always relatively, and given back exactly when
// the reversement is deleted. A liquidation line holds one pending reversement or re-imputation at
// most: every save locks the line before it re-reads what the line can give and whether it is free.
// Every typed value and every id reaches the base as a bound parameter; the save frames open, retry
// (three attempts) and close their transaction.
#include <QDate>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

#include "framework/session_context.h"
#include "pilvo/revenues/revenue_lines.h"
#include "platform/db/paged_query.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"
#include "platform/text/currency.h"

namespace qor {
class TdmMain;
}

namespace qor::pilvo::reversements {

using TRestrictionsUtilisateur = revenues::TRestrictionsUtilisateur;

// One line of the slip, mandate or liquidation-line combo: its text, the id it carries and, for a
// liquidation line, the amount still reversable when it was offered and whether the liquidation is
// split over the procurement nomenclature.
struct TLigneCombo {
    QString texte;
    std::int64_t id = -1;
    Currency montant;
    bool marche = false;
};

// One market line of a split: the nomenclature entry (heading and procedure), the forecast flag, the
// amount and its bound (what the liquidation has left there; -1 none).
struct TPartMarche {
    std::int64_t nomenclatureId = -1, rubriqueId = -1, procedureId = -1;
    QString epcp = QStringLiteral("N");
    Currency montant;
    Currency reference = Currency::fromRaw(-10000);
};
using TSplit = std::vector<TPartMarche>;

// What the entry window saves.
struct TSaisieReversement {
    std::int64_t ligneId = -1;  // the liquidation line; -1 without prior mandate
    Currency montantOffert;     // the reversable amount shown when the line was chosen or loaded
    std::int64_t fournisseurId = -1;
    bool dematerialise = false;
    QString noAvoir, reference, commentaire;
    int nbPieces = 0;
    Currency montant;
    bool avecMarche = false;
    TSplit marche;
    // Without prior mandate: the picked budget line (-1 when the four levels form none yet) and its
    // levels (-1 for a service or account the establishment has not opened, for no domain or activity).
    int imputationId = -1;
    int serviceReferenceId = -1, serviceId = -1, domaineId = -1, activiteId = -1, compteReferenceId = -1, compteId = -1;
};

// A reversement as stored (the list's row, the entry window's re-read).
struct TReversementLu {
    std::int64_t id = -1;
    std::int64_t ligneId = -1;
    std::int64_t fournisseurId = -1;
    QString raisonSociale;
    int imputationId = -1;
    QString codeService, codeDomaine, codeActivite, numeroCompte;
    Currency montant;
    QString reference, commentaire, noAvoir;
    int nbPieces = 0;
    bool marche = false, dematerialise = false;
    QDate dateSaisie;
    bool surOrdre = false;
};

enum class Issue {
    Sauvee,
    Refusee,  // a check refused the save: its message, nothing written, the window stays open
    Epuisee,  // no attempt could be saved (or the write was impossible): its message, OK disabled
};
struct TResultat {
    Issue issue = Issue::Epuisee;
    QString message;
    std::int64_t id = -1;
};

// The kinds without prior mandate.
enum TSansMandat : int { smVariationsStock = 0, smRabais = 1 };

class TdmReversements {
  public:
    TdmReversements(TdmMain& dm, const SessionContext& session, TRestrictionsUtilisateur restrictions);

    // The establishment uses the procurement forecast (ETABLISSEMENTS.EPCP "O").
    bool AvecEpcp();

    // ---- choosing what a reversement refunds ----
    // The establishment's printed mandate slips: "n° N du JJ/MM/AAAA" (the mandating date), by number.
    std::vector<TLigneCombo> RemplirComboBordereaux();
    // The slip's mandates that have a free line: "n° N : service - compte", one per mandate, service
    // and account. `depassements`: carried-over lines flagged as overruns are offered too.
    std::vector<TLigneCombo> RemplirComboMandats(std::int64_t bordereauId, bool depassements);
    // The mandate's free lines with what each can still give (only those above 0):
    // "service - domaine[ - activité] - compte (montant)".
    std::vector<TLigneCombo> RemplirComboLiquidations(std::int64_t mandatId, bool depassements);
    // What a liquidation line can still give, rounded to the year's decimals.
    Currency MontantReversable(std::int64_t ligneId);
    std::int64_t GetFournisseurID(std::int64_t ligneId);
    int GetImputationID(std::int64_t ligneId);
    // The line's slip, mandate and line texts and its reversable amount (trouvee false when gone).
    struct TChaine {
        QString bordereau, mandat;
        TLigneCombo ligne;
        bool trouvee = false;
    };
    TChaine ChargerLiquidationReversement(std::int64_t ligneId);

    // The suppliers ("numéro - raison sociale", by name) and whether one receives electronic invoices.
    std::vector<TLigneCombo> Fournisseurs();
    bool Dematerialise(std::int64_t fournisseurId);

    // ---- without prior mandate ----
    // What the budget line may take, for the kind: the establishment's stocked expense service
    // references (id the reference, "code - libellé"), the domains, the activities and the account
    // references (id the reference; none for stock variations, which take the picker's own list).
    std::vector<TLigneCombo> ServicesSansMandat();
    // The budget-line picker's services for a reversement without mandate: the stocked expense
    // service references, those with no expense service yet given the service id -1 (the save opens
    // it); the picker binds :ETAB and :U.
    static QString ServicesSansMandatSQL();
    std::vector<TLigneCombo> DomainesSansMandat(int kind);
    std::vector<TLigneCombo> ActivitesSansMandat(int kind);
    // The accounts: every expense account for stock variations, the attenuation ones for rebates.
    std::vector<TLigneCombo> ComptesSansMandat(int kind);
    // The budget lines allowed, as "service|domaine|activité|_|réservé" ("_" for no domain or activity).
    QStringList ChargerLignesAutorisees();
    // Whether a budget line of the picker's grid is shown for the kind.
    static bool LigneAutorisee(const QStringList& cles, const QString& service, const QString& domaine,
                               const QString& activite, int kind);
    // The expense budget line of those references, -1 when it is not open (nothing written).
    int ChercherImputation(int serviceReferenceId, int domaineId, int activiteId, int compteReferenceId);
    // Why a typed activity code may not be created for the kind (empty: it may, as a subdivision when
    // `racinePredefinie`, its first five characters naming a predefined activity).
    static QString RefusActivite(const QString& code, int kind, bool racinePredefinie);

    // ---- checks inside the caller's transaction ----
    // The line's liquidation is not rejected and nothing else holds the line: no pending reversement
    // other than `reversementIgnore`, no pending re-imputation other than `reimputationIgnore` (-1: none).
    bool LiquidationEstUtilisable(std::int64_t ligneId, std::int64_t reversementIgnore, std::int64_t reimputationIgnore);
    // A reversal order carries it (locking read).
    bool FaitPartieBordereau(std::int64_t id);
    // No other reversement of the establishment and supplier carries that credit-note number (case
    // and surrounding blanks ignored).
    bool NoAvoirLibre(const QString& numero, std::int64_t fournisseurId, std::int64_t id);
    // A market line of the line's liquidation is reversed beyond its amount.
    bool MarcheLiquidationDepassee(std::int64_t ligneId);
    // Why a line of the split may not be saved, empty when every line may: each line's amount lies
    // between zero and what the liquidation has left there (its market lines locked), plus what the
    // reversement `id` (-1 none) already holds there; a line the liquidation has not is refused.
    QString ControlerLignesMarche(const TSplit& split, std::int64_t ligneId, std::int64_t id);

    // ---- the market split ----
    // The liquidation's market lines (current assignment), each bounded by what remains of it; in
    // step with LireMarcheReversement (by entry, then flag).
    TSplit LireMarcheLiquidation(std::int64_t ligneId);
    TSplit LireMarcheReversement(std::int64_t id);
    // The split of an existing reversement with its bounds: what the liquidation has left on each
    // line plus what this reversement already holds there.
    TSplit ChargerMarcheReversement(std::int64_t id, std::int64_t ligneId);
    // The amount spread over the split: one line takes it whole; several lines take their bounds when
    // these add up to it (true), otherwise the user splits by hand (false).
    static bool RepartirMarche(TSplit& split, Currency montant);

    // ---- the entry checks of the window, in order: the first refusal's message, empty when none ----
    // `question` is asked (Yes = true) for a credit-note number already used by the supplier.
    // `id` is the reversement modified (mode 1), left out of the credit-note check.
    QString ControlerSaisie(int mode, std::int64_t id, TSaisieReversement& s, bool avecMandat,
                            const std::function<bool(const QString&)>& question);

    // ---- writes inside the caller's transaction ----
    // The budget line of a reversement without prior mandate, its expense service, account and line
    // opened when missing (found again under lock when another user opened them meanwhile).
    int TrouverOuCreerImputation(int serviceReferenceId, int domaineId, int activiteId, int compteReferenceId);
    // The expense service of a reference, opened when missing.
    int AjouterService(int serviceReferenceId);
    std::int64_t AjouterReversement(const TSaisieReversement& s, int imputationId);
    void ModifierReversement(std::int64_t id, const TSaisieReversement& s, const TReversementLu& lue);
    void SupprimerReversement(std::int64_t id, std::int64_t ligneId);
    void AjoutAffectationsMarche(const TSplit& split, std::int64_t id, std::int64_t ligneId);
    void SupprimerAffectationsMarche(std::int64_t id, std::int64_t ligneId);
    // Adds the amount (negative takes back) to the reversed part of the liquidation's market line.
    void MajReverseLiquidation(std::int64_t liquidationId, std::int64_t nomenclatureId, const QString& epcp,
                               Currency montant);

    // ---- the save frames ----
    // Mode 0 creates, 1 modifies `lue.id`. `confirmerOuverture` is asked once, before the transaction,
    // when the budget line without prior mandate is not open: false writes nothing.
    TResultat Enregistrer(int mode, const TSaisieReversement& s, const TReversementLu& lue,
                          const std::function<bool()>& confirmerOuverture);
    TResultat Supprimer(std::int64_t id);

    // ---- the list ----
    // selection 0 all, 1 service, 2 domain, 3 activity, 4 account (ids), 5 supplier, 6 credit note
    // (typed text contained); tri 0 chronological, 1 imputation. `valeur` "-1" matches nothing.
    // The statement and its values for a PagedQuery, and the same read whole.
    struct TRequete {
        QString sql;
        db::NamedValues valeurs;
    };
    TRequete RequeteListe(int selection, const QString& valeur, int tri);
    std::vector<TReversementLu> Liste(int selection, const QString& valeur, int tri);
    // The list's grid: the same rows read a page at a time.
    void DefinirRequeteGrilleVisu(db::PagedQuery& q, int selection, const QString& valeur, int tri);
    // The values a selection offers: (id as text, "code - libellé").
    std::vector<std::pair<QString, QString>> RemplirValeursSelection(int selection);
    // The reversement as stored now, within the restrictions; false when gone.
    bool LireReversement(std::int64_t id, TReversementLu& r);
    // The listed row against the base: -1 none; 0 unchanged; 1 changed; 2 gone; 3 on an order.
    int InfosReversementCourantInchangees(const TReversementLu& ligne, TReversementLu& fraiche);

    // ---- the prints ----
    // kind 0 the list, 1 the market split (only lines of a non-zero amount); same selection and order.
    struct TLigneEdition {
        std::int64_t id = -1;
        QString service, compte, domaine, activite, fournisseur, reference, noAvoir;
        Currency montant;
        QDate dateSaisie;
        int nbPieces = 0;
        QString rubriqueLibelle, rubriqueCode, procedure, epcp;
        Currency montantMarche;
    };
    std::vector<TLigneEdition> Edition(int kind, int selection, const QString& valeur, int tri);
    // The same rows for the report: REVERSEMENT_ID, SERVICE, COMPTE, DOMAINE, ACTIVITE, MONTANT, DATESAISIE,
    // REFERENCE, NOMBREPIECES, FOURNISSEUR, NO_FACTURE and, for the split, LIBELLE, CODE, LIBELLE_ABREGE,
    // EPCP, MONTANTMARCHE.
    TRequete RequeteEdition(int kind, int selection, const QString& valeur, int tri);
    void PreparerEdition(db::Query& q, int kind, int selection, const QString& valeur, int tri);

  private:
    TdmMain& dm_;
    SessionContext session_;
    TRestrictionsUtilisateur restrictions_;
    db::Connection& c();
    db::NamedValues restrictions() const;
    QString criteres(int selection, const QString& valeur, db::NamedValues& v) const;
};

// The texts of the reversement checks and frames.
namespace textes {
const QString& MontantModifie();
const QString& Depassement();
const QString& LigneReservee();
const QString& SurBordereauModification();
const QString& SurBordereauSuppression();
const QString& MarcheDepasse();
const QString& LigneIncorrecte();
const QString& LigneFermee();
QString LigneMarcheHorsBornes(Currency borne);
}  // namespace textes

}  // namespace qor::pilvo::reversements
