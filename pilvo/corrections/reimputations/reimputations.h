#pragma once
// Re-imputations: all or part of what a printed document charged to one budget line moved onto one or
// several others, the document untouched. Type 1 starts from a line of a liquidation mandated on a
// printed slip (its receiving lines are new lines of that liquidation), type 2 from a line of a revenue
// order on a printed slip, of an entered revenue or of an external invoice (new lines of that revenue
// or invoice). A re-imputation is budgetary ("O") when every receiving line keeps the source's service
// and account; the authorising officer validates those by numbered runs, the others go to the
// accountant on a certificate. Pending until then, frozen after: a validated one is refused to a
// modification or a deletion exactly as a certified one is.
//
// What a source line can still give bounds the re-imputation: MONTANT_REVERSABLE for a liquidation
// line, MONTANT_AREDUIRE(_EXT) for a revenue line. A source line takes one pending re-imputation (and
// no pending reversement or reduction besides): every save locks the source line before it re-reads
// its amount and whether it is free. The budget lines' counters move in the base, once, when the
// re-imputation is validated or certified (routines/55_corrections); the validation raises the
// source line's MONTANT_REIMPUTE once (MainServices::ValiderReimputation).
// Every value reaches the base as a bound parameter; the save frames open, retry (three attempts)
// and close their transaction.
#include <QDate>
#include <QString>
#include <cstdint>
#include <vector>

#include "framework/record_fingerprint.h"
#include "framework/session_context.h"
#include "pilvo/revenues/revenue_lines.h"
#include "platform/db/paged_query.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"
#include "platform/text/currency.h"

namespace qor {
class TdmMain;
}

namespace qor::pilvo::reimputations {

using TRestrictionsUtilisateur = revenues::TRestrictionsUtilisateur;

enum TTypeReimputation : int { trMandat = 1, trRecette = 2 };

// One line of the slip, order or revenue-line combo: its text, the id it carries (an order's is its
// key "ordre-kind", kind 1 an entered revenue, 2 an external invoice) and, for a revenue line, the
// amount still re-imputable when it was offered.
struct TLigneCombo {
    QString texte;
    std::int64_t id = -1;
    Currency montant;
    QString cle;
};

// The source line's budget line, as the entry window shows and checks it.
struct TLigneReimputation {
    int imputationId = 0, serviceId = 0, compteId = 0, compteReferenceId = 0, domaineId = 0, activiteId = 0;
    QString serviceReferenceId, codeService, numeroCompte, codeDomaine, codeActivite;
};

// A receiving line in memory: `compte` is the account id when the budget line exists (imputationId
// set), the account reference id when it is still to be opened; -1 ids for no domain or activity, a
// service the establishment has not opened for the use.
struct TLigneRecue {
    int imputationId = -1, serviceId = -1, domaineId = -1, activiteId = -1, compte = -1;
    QString codeService, codeDomaine, codeActivite, numeroCompte;
    Currency montant, disponible;
};

// What the entry window saves.
struct TSaisieReimputation {
    int type = trMandat;
    std::int64_t sourceId = -1;  // the liquidation line or the revenue line
    QString cleOrdre;            // type 2: the chosen order's key
    Currency montantOffert;      // the amount to re-impute shown when the source was chosen or loaded
    std::vector<TLigneRecue> lignes;
};

// A pending re-imputation of the list.
struct TReimputationListee {
    std::int64_t id = -1;
    int type = trMandat;
    bool budgetaire = true;
    QString bordereau, piece;
    int serviceId = -1, domaineId = -1, activiteId = -1, compteId = -1;
    QString codeService, codeDomaine, codeActivite, numeroCompte;
    Currency somme;
};

enum class Issue { Sauvee, Refusee, Epuisee };
struct TResultat {
    Issue issue = Issue::Epuisee;
    QString message;
    std::int64_t id = -1;
};

class TdmReimputations {
  public:
    TdmReimputations(TdmMain& dm, const SessionContext& session, TRestrictionsUtilisateur restrictions);

    // The current establishment's integer key.
    int EtabId();

    // ---- choosing a revenue source line (the mandate side is the reversements') ----
    // The establishment's printed revenue-order slips: "n° N du JJ/MM/AAAA".
    std::vector<TLigneCombo> RemplirComboBordereaux();
    // The slip's orders that have a free line: "n° N : service - compte", key in `cle`.
    std::vector<TLigneCombo> RemplirComboOrdres(std::int64_t bordereauId);
    // The order's free lines with their amount to re-impute, only those above 0:
    // "service - domaine - activité - compte (montant)".
    std::vector<TLigneCombo> RemplirComboRecettes(const QString& cleOrdre);
    struct TChaine {
        QString bordereau, ordre;
        TLigneCombo ligne;
        bool trouvee = false;
    };
    TChaine ChargerRecetteReimputation(std::int64_t recetteImputationId);
    bool EstRecetteExterne(std::int64_t recetteImputationId);
    // The source line of a re-imputation (its liquidation line for a mandate, its revenue line
    // otherwise), -1 when it is gone.
    std::int64_t SourceReimputation(std::int64_t id, int type);
    Currency MontantAReimputerRecette(std::int64_t recetteImputationId);
    // The order is not rejected, and no pending reduction (other than `reductionIgnore`) nor pending
    // re-imputation (other than `reimputationIgnore`) holds the line.
    bool RecetteEstUtilisable(std::int64_t recetteImputationId, std::int64_t reductionIgnore, const QString& cleOrdre,
                              std::int64_t reimputationIgnore);

    // ---- reads ----
    // The source line's budget line; kind "D" a liquidation line, "R" a revenue line. False when gone.
    bool FillLigneReimputation(TLigneReimputation& l, std::int64_t sourceId, const QString& kind);
    QString GetFournisseur(std::int64_t liquidationImputationId);
    QString GetDebiteur(std::int64_t recetteImputationId);
    // The receiving lines of a re-imputation, with each line's available credit; their total.
    Currency ChargerLignesReimputation(std::int64_t id, int type, std::vector<TLigneRecue>& lignes);
    // The existing budget lines a receiving line may take: the establishment's lines of the use
    // (type 1 expenses, 2 revenues) within the user's restrictions, with their available credit.
    std::vector<TLigneRecue> LignesBudgetaires(int type);
    Currency DisponibleDepense(int serviceId, int domaineId, int activiteId);
    Currency DisponibleRecette(int serviceId, int domaineId, int compteReferenceId, int activiteId);
    // The listed row against the base: -1 none; 0 unchanged; 1 its amount changed; 2 gone; 3 frozen
    // (validated or on a certificate). What the entry window then shows of it (its row and receiving
    // lines) is remembered first: its modification refuses to overwrite another user's change.
    int InfosReimputationCouranteInchangees(const TReimputationListee& ligne);
    bool FaitPartieCertificat(std::int64_t id);
    QString GetBudgetaire(std::int64_t id);

    // ---- checks ----
    // One receiving line against the others (`index` the line being modified, -1 a new one) and the
    // source: the first refusal's message, empty when accepted.
    static QString ControlerLigne(const TLigneRecue& l, const std::vector<TLigneRecue>& lignes, int index,
                                  const TLigneReimputation& source, int type);
    // The whole entry before its save.
    QString ControlerSaisie(const TSaisieReimputation& s, const TLigneReimputation& source);

    // ---- writes inside the caller's transaction ----
    std::int64_t AjouterReimputation(std::int64_t liquidationImputationId, std::int64_t recetteImputationId);
    void AjouterLignesMandat(std::int64_t id, std::int64_t sourceId, const std::vector<TLigneRecue>& lignes);
    void AjouterLignesRecette(std::int64_t id, std::int64_t sourceId, const std::vector<TLigneRecue>& lignes);
    int GetCompteId(int compte, const QString& utilisation, int imputationId);
    int GetNewServiceId(const QString& codeService);
    int GetImputationId(int serviceId, int domaineId, const QString& utilisation, const QString& codeService, int compteId,
                        int activiteId);
    void MajBudgetaire(std::int64_t id, const QString& codeService, const std::vector<TLigneRecue>& lignes,
                       const QString& numeroCompte);
    void SupprimerLignesMandat(std::int64_t id);
    void SupprimerLignesRecette(std::int64_t id);
    void SupprimerReimputation(std::int64_t id);

    // ---- the save frames ----
    // Mode 0 creates, 1 modifies `listee.id`.
    TResultat Enregistrer(int mode, const TSaisieReimputation& s, const TLigneReimputation& source,
                          const TReimputationListee& listee);
    TResultat Supprimer(std::int64_t id);

    // ---- the list ----
    // selection 0 all, 1 service, 2 domain, 3 activity (codes), 4 account (number) of the source line;
    // kind 0 all, 1 mandates, 2 revenues; tri 0 chronological, 1 imputation.
    struct TRequete {
        QString sql;
        db::NamedValues valeurs;
    };
    TRequete RequeteListe(int selection, const QString& valeur, int kind, int tri);
    std::vector<TReimputationListee> Liste(int selection, const QString& valeur, int kind, int tri);
    // The list's grid: the same rows read a page at a time.
    void DefinirRequeteGrilleVisu(db::PagedQuery& q, int selection, const QString& valeur, int kind, int tri);
    std::vector<std::pair<QString, QString>> RemplirValeursSelection(int selection);

    // ---- the print: one row per receiving line, with the source's and the receiving line's codes ----
    struct TLigneEdition {
        std::int64_t id = -1;
        int type = trMandat;
        bool budgetaire = true;
        QString bordereau, piece;
        QString service, compte, domaine, activite;                  // the source's
        QString serviceRecu, compteRecu, domaineRecu, activiteRecu;  // the receiving line's
        Currency montant;
    };
    std::vector<TLigneEdition> Edition(int selection, const QString& valeur, int kind, int tri);
    // The same rows for the report: ID, TYPE, BUDGETAIRE, BNUMERO, PIECE, SRCODE, CRNUMERO, DCODE, ACODE,
    // their receiving-line twins SRCODE2 ... ACODE2, MONTANT; by kind, slip, then as the list.
    TRequete RequeteEdition(int selection, const QString& valeur, int kind, int tri);
    void PreparerEdition(db::Query& q, int selection, const QString& valeur, int kind, int tri);

    // ---- the union the lists and prints of re-imputations read ----
    // Which re-imputations: pending (the entry's, wholly within the user's restrictions), closed (the
    // history's: validated or certified, the source's budget line within the restrictions), waiting
    // for their certificate, certified (these two for every user).
    enum class TPortee { EnCours, Historique, EnAttenteCertificat, Certifiees };
    // The parts of `kind` (0 all, 1 mandates, 2 revenues, 3 entered revenues, 4 external invoices),
    // each from REIMPUTATIONS R through the source line S0 to the slip B (the document M, its number
    // M.NUMERO), the source's budget line and codes (aliases I, S, SR, C, CR, D, A), the receiving
    // lines X (their codes I2 ... when `parLigne`) and the certificate CE. `colonnes` may use :TYPE
    // (1 a mandate, 2 a revenue) and :RECUES (the receiving lines' table); without `parLigne` a part
    // is grouped by re-imputation, `groupe` adding columns to the grouping. Binds :EID, :ETAB and,
    // for the two user scopes, :RS, :RD, :RA.
    QString Parties(int kind, const QString& colonnes, bool parLigne, const QString& filtre, TPortee portee = TPortee::EnCours,
                    const QString& groupe = QString()) const;
    db::NamedValues Restrictions() { return restrictions(); }

  private:
    TdmMain& dm_;
    SessionContext session_;
    TRestrictionsUtilisateur restrictions_;
    int etabId_ = -1;
    // The re-imputation the entry window loaded, as it loaded it.
    EmpreinteEnregistrement empreinte_;
    std::int64_t empreinteId_ = -1;
    db::Connection& c();
    db::NamedValues restrictions();
    QString criteres(int selection, const QString& valeur, db::NamedValues& v) const;
};

namespace textes {
const QString& Depassement();
const QString& MontantModifie();
const QString& MandatReserve();
const QString& RecetteReservee();
const QString& Certifiee();
const QString& Validee();
const QString& Supprimee();
const QString& CertifieeSuppression();
const QString& ValideeSuppression();
const QString& SauvegardeImpossible();
const QString& RecetteExterneUneLigne();
}  // namespace textes

}  // namespace qor::pilvo::reimputations
