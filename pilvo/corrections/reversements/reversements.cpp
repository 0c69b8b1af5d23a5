/*
 * Reads, checks and writes reversements, taken either on a mandated liquidation line or, without
 * prior mandate, directly on a budget line. The choice lists and ControlerSaisie prepare an entry;
 * Enregistrer then checks it again under row locks, because other users may have changed the data
 * since, and writes it. A write keeps the market rows of the reversement, the market totals and
 * the REVERSE amount of the liquidation in step. A reversement can be changed or deleted only
 * while its ORDRE_REVERSEMENT_ID is null. An id of -1 stands for none throughout, and the lists
 * and prints share the user's restrictions.
 */
#include "pilvo/corrections/reversements/reversements.h"

#include "framework/amount_decimals.h"
#include "framework/exceptions.h"
#include "framework/main_data_module.h"
#include "framework/server_log.h"
#include "framework/tools.h"
#include "pilvo/expenses/liquidations/lookups.h"
#include "pilvo/market/market_assignment.h"
#include "pilvo/references/reference_checks.h"
#include "pilvo/shell/main_services.h"
#include "pilvo/shell/save_loop.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"

namespace qor::pilvo::reversements {

using T = QString;

namespace textes {
// The constant texts are built at the first call and live until the program ends, so the returned
// references stay valid. The '\r' inside a text is its line break.
const QString& MontantModifie() {
    static const QString t = T("Le montant reversable pour ce mandat a été modifié par un autre utilisateur.\r"
                               "Veuillez annuler votre saisie et rafraîchir votre affichage");
    return t;
}
const QString& Depassement() {
    static const QString t = T("Dépassement du montant à reverser.");
    return t;
}
const QString& LigneReservee() {
    static const QString t = T("Un reversement ou une réimputation vient d'être créé par un autre utilisateur pour ce "
                               "mandat.Choisissez une autre liquidation ou annulez votre saisie");
    return t;
}
const QString& SurBordereauModification() {
    static const QString t = T("Ce reversement a été inclus sur un bordereau de reversements et ne peut donc plus être "
                               "modifié.");
    return t;
}
const QString& SurBordereauSuppression() {
    static const QString t = T("Ce reversement a été inclus sur un bordereau de reversements et ne peut donc pas être "
                               "supprimé. Pensez à rafraîchir vos données.");
    return t;
}
const QString& MarcheDepasse() {
    static const QString t = T("Affectation(s) de marché de la liquidation utilisée(s) par un autre utilisateur. Vous ne "
                               "pouvez pas valider votre saisie");
    return t;
}
const QString& LigneIncorrecte() {
    static const QString t = T("Ligne budgétaire incorrecte");
    return t;
}
// Returned by value, unlike the constant texts, because it carries the bound computed for one
// market line.
QString LigneMarcheHorsBornes(Currency borne) {
    return T("le montant doit être compris entre zéro et ") + MontantToStr(borne);
}
const QString& LigneFermee() {
    static const QString t = T("La ligne budgétaire n'est plus ouverte au budget : un autre utilisateur vient de la "
                               "supprimer. Validez à nouveau votre saisie pour l'ouvrir.");
    return t;
}
}  // namespace textes

namespace {

db::Value id64(std::int64_t id) { return db::Value(static_cast<long long>(id)); }
// Turns the "none" id into SQL NULL. A reversement without prior mandate has a ligneId of -1 and
// is stored with a null LIQUIDATION_IMPUTATION_ID; ChercherImputation uses the same conversion to
// look for a budget line without domain or activity.
db::Value idOuNull(std::int64_t id) { return id < 0 ? db::Value() : id64(id); }

// EDBMAJCumul is the exception type that Enregistrer and Supprimer give to SauverAvecReprises.
// Conflicts are turned into it, while a refusal that a new attempt would not change goes out as
// EDBMAJImpossible.
[[noreturn]] void refusCumul() { throw EDBMAJCumul(T("Mise à jour de cumul impossible")); }

// The user's three restrictions on a budget line I.
const char* const kRestrictions =
    " EXISTS (SELECT 1 FROM SERVICE_RESTRICTION XS WHERE XS.SERVICE_ID = I.SERVICE_ID AND XS.RESTRICTION_SERVICE_ID = :RS) "
    "AND (I.DOMAINE_ID IS NULL OR EXISTS (SELECT 1 FROM DOMAINE_RESTRICTION XD WHERE XD.DOMAINE_ID = I.DOMAINE_ID "
    "AND XD.RESTRICTION_DOMAINE_ID = :RD)) "
    "AND (I.ACTIVITE_ID IS NULL OR EXISTS (SELECT 1 FROM ACTIVITE_RESTRICTION XA WHERE XA.ACTIVITE_ID = I.ACTIVITE_ID "
    "AND XA.RESTRICTION_ACTIVITE_ID = :RA)) ";

// A liquidation line with its liquidation L, its budget line I and the line's codes.
const char* const kLigne =
    " FROM LIQUIDATIONS_IMPUTATIONS LI JOIN LIQUIDATIONS L ON L.LIQUIDATION_ID = LI.LIQUIDATION_ID "
    "JOIN IMPUTATIONS I ON I.IMPUTATION_ID = LI.IMPUTATION_ID "
    "JOIN SERVICES S ON S.SERVICE_ID = I.SERVICE_ID "
    "JOIN SERVICES_REFERENCES SR ON SR.SERVICE_REFERENCE_ID = S.SERVICE_REFERENCE_ID "
    "JOIN COMPTES C ON C.COMPTE_ID = I.COMPTE_ID JOIN COMPTES_REFERENCES CR ON CR.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID "
    "LEFT JOIN DOMAINES D ON D.DOMAINE_ID = I.DOMAINE_ID LEFT JOIN ACTIVITES A ON A.ACTIVITE_ID = I.ACTIVITE_ID ";

// Nothing pending on the line: no reversement without order (other than :REV), no re-imputation
// neither numbered nor certified (other than :REIMP).
const char* const kLibre =
    " NOT EXISTS (SELECT 1 FROM REVERSEMENTS RX WHERE RX.LIQUIDATION_IMPUTATION_ID = LI.LIQUIDATION_IMPUTATION_ID "
    "AND RX.ORDRE_REVERSEMENT_ID IS NULL AND RX.REVERSEMENT_ID <> :REV) "
    "AND NOT EXISTS (SELECT 1 FROM REIMPUTATIONS MX WHERE MX.LIQUIDATION_IMPUTATION_ID = LI.LIQUIDATION_IMPUTATION_ID "
    "AND MX.CERTIFICAT_REIMPUTATION_ID IS NULL AND MX.NUMERO IS NULL AND MX.REIMPUTATION_ID <> :REIMP) ";

// A carried-over line only when flagged as an overrun and those are allowed (:DEP 1).
const char* const kReporte = " (LI.MANDAT_EXTOURNE_ID IS NULL OR (:DEP = 1 AND LI.DEPASSEMENT = 'O')) ";

// Gives for instance "S1 - D1 - A1 - 601" followed by the amount in brackets. The activity is left
// out when its code equals the domain's, and an empty account leaves no trailing dash.
QString texteLigne(const QString& service, const QString& domaine, const QString& activite, const QString& compte,
                   Currency montant) {
    QString t = service.trimmed() + T(" - ") + domaine.trimmed();
    if (activite.trimmed() != domaine.trimmed()) t += T(" - ") + activite.trimmed();
    if (!compte.trimmed().isEmpty()) t += T(" - ") + compte.trimmed();
    return t + T(" (") + MontantToStr(montant) + T(")");
}

}  // namespace

TdmReversements::TdmReversements(TdmMain& dm, const SessionContext& session, TRestrictionsUtilisateur restrictions)
    : dm_(dm), session_(session), restrictions_(restrictions) {}

db::Connection& TdmReversements::c() { return dm_.MyConnection(); }

// Binds the three parameters of kRestrictions plus :ETAB, so a statement that uses this list has
// to name all four. It is returned by value, and callers add their own parameters to their copy.
db::NamedValues TdmReversements::restrictions() const {
    return {{T("RS"), restrictions_.service}, {T("RD"), restrictions_.domaine}, {T("RA"), restrictions_.activite},
            {T("ETAB"), session_.etablissementId}};
}

// Tells whether the establishment keeps market assignments for its reversements. Enregistrer
// checks the split only when this holds, and the insert and update write market rows only then.
bool TdmReversements::AvecEpcp() {
    return db::Exists(c(), T("SELECT 1 FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = :E AND UPPER(EPCP) = 'O'"),
                      {{T("E"), session_.etablissementId}});
}

// ---- choosing ----

std::vector<TLigneCombo> TdmReversements::RemplirComboBordereaux() {
    std::vector<TLigneCombo> r;
    try {
        // Offers only the slips of origin 'MD' that carry an edition date, in number order. The
        // label joins number and date; the id travels beside it, with a zero amount that has no
        // meaning here.
        auto q = db::OpenStatement(c(),
                                   T("SELECT BORDEREAU_ID, NUMERO, DATE_MANDATEMENT FROM BORDEREAUX WHERE ETABLISSEMENT_ID = :E "
                                     "AND UPPER(ORIGINE) = 'MD' AND DATE_EDITION IS NOT NULL ORDER BY NUMERO"),
                                   {{T("E"), session_.etablissementId}});
        for (q->First(); !q->Eof(); q->Next())
            r.push_back({T("n° ") + q->Fields(1).AsString().trimmed() + T(" du ") +
                             q->Fields(2).AsDate().toString(T("dd/MM/yyyy")),
                         q->Fields(0).AsLargeInt(), Currency(), false});
    } catch (const std::exception&) {
        // A failed read is logged and not passed on: the caller gets the entries read before the
        // failure, possibly none.
        dm_.ServerLogClient().AddMsgInfo(T("PILVO : Impossible de remplir la Combo des bordereaux"),
                                         T("TdmReversements.RemplirComboBordereaux"));
    }
    return r;
}

std::vector<TLigneCombo> TdmReversements::RemplirComboMandats(std::int64_t bordereauId, bool depassements) {
    std::vector<TLigneCombo> r;
    try {
        db::NamedValues v = restrictions();
        v.push_back({T("B"), id64(bordereauId)});
        // Read by kReporte: with 0 a line that has a MANDAT_EXTOURNE_ID is left out; with 1 it is
        // kept if its DEPASSEMENT is 'O'. Other lines are not affected.
        v.push_back({T("DEP"), depassements ? 1 : 0});
        // No row has a negative id, so -1 in :REV and :REIMP makes kLibre ignore nothing: any
        // pending reversement or re-imputation on the line keeps it out of the choice.
        v.push_back({T("REV"), -1});
        v.push_back({T("REIMP"), -1});
        // The grouping folds the lines of a mandate that share service and account into one entry.
        // A mandate with two lines on account 601 and one on 602 appears twice, both entries with
        // the same mandate id. Only mandates that still have at least one free line within the
        // user's restrictions come out.
        auto q = db::OpenStatement(
            c(),
            T("SELECT M.MANDAT_ID, M.NUMERO, SR.CODE, CR.NUMERO") + T::fromLatin1(kLigne) +
                T("JOIN MANDATS M ON M.MANDAT_ID = L.MANDAT_ID WHERE M.BORDEREAU_ID = :B AND M.ETABLISSEMENT_ID = :ETAB "
                  "AND L.REJET_ID IS NULL AND LI.REIMPUTATION_ID IS NULL AND") +
                T::fromLatin1(kReporte) + T("AND") + T::fromLatin1(kLibre) + T("AND") + T::fromLatin1(kRestrictions) +
                T("GROUP BY M.MANDAT_ID, M.NUMERO, SR.CODE, CR.NUMERO ORDER BY M.NUMERO, SR.CODE, CR.NUMERO"),
            v);
        for (q->First(); !q->Eof(); q->Next())
            r.push_back({T("n° ") + q->Fields(1).AsString().trimmed() + T(" : ") + q->Fields(2).AsString().trimmed() +
                             T(" - ") + q->Fields(3).AsString().trimmed(),
                         q->Fields(0).AsLargeInt(), Currency(), false});
    } catch (const std::exception&) {
        dm_.ServerLogClient().AddMsgInfo(T("PILVO : Impossible de remplir la Combo des mandats"),
                                         T("TdmReversements.RemplirComboMandats"));
    }
    return r;
}

std::vector<TLigneCombo> TdmReversements::RemplirComboLiquidations(std::int64_t mandatId, bool depassements) {
    std::vector<TLigneCombo> r;
    // Unlike the two lists above, this one does not catch errors: a failed read reaches the
    // caller.
    db::NamedValues v = restrictions();
    v.push_back({T("M"), id64(mandatId)});
    v.push_back({T("DEP"), depassements ? 1 : 0});
    v.push_back({T("REV"), -1});
    v.push_back({T("REIMP"), -1});
    v.push_back({T("AN"), session_.anneeExercice});
    // One statement reads each line with what it can give: the server's function once per line of the
    // mandate, within its own read.
    auto q = db::OpenStatement(
        c(),
        T("SELECT LI.LIQUIDATION_IMPUTATION_ID, SR.CODE, D.CODE, A.CODE, CR.NUMERO, MONTANT_REVERSABLE(LI.LIQUIDATION_IMPUTATION_ID), "
          "LA.MARCHE") +
            T::fromLatin1(kLigne) +
            T("JOIN LIQUIDATIONS_AFFECTATIONS LA ON LA.LIQUIDATION_ID = L.LIQUIDATION_ID AND LA.DONNE_A_REAFFECTATION_ID IS NULL "
              "JOIN FOURNISSEURS F ON F.FOURNISSEUR_ID = L.FOURNISSEUR_ID "
              "LEFT JOIN RECOUVRE RC ON RC.FOURNISSEUR_ID = L.FOURNISSEUR_ID AND RC.TIERS_ID = L.TIERS_ID "
              "JOIN MANDATS M ON M.MANDAT_ID = L.MANDAT_ID JOIN BORDEREAUX B ON B.BORDEREAU_ID = M.BORDEREAU_ID "
              "LEFT JOIN REIMPUTATIONS RM ON RM.REIMPUTATION_ID = LI.REIMPUTATION_ID "
              "WHERE L.MANDAT_ID = :M AND L.ETABLISSEMENT_ID = :ETAB AND L.REJET_ID IS NULL AND") +
            T::fromLatin1(kReporte) +
            T("AND (LI.REIMPUTATION_ID IS NULL OR (RM.REJET_ID IS NULL AND (RM.CERTIFICAT_REIMPUTATION_ID IS NOT NULL "
              "OR RM.NUMERO IS NOT NULL))) AND") +
            T::fromLatin1(kLibre) +
            T("AND IFNULL(LA.RECOIT_DE_REAFFECTATION_ID, -2) NOT IN (SELECT IFNULL(RA.REAFFECTATION_ID, -1) FROM REAFFECTATIONS RA "
              "WHERE RA.DATE_VALIDATION IS NULL) "
              "AND NOT (YEAR(B.DATE_EDITION) > :AN AND COALESCE(IF(L.TIERS_ID IS NULL, F.MODE_PAIEMENT_ID, RC.MODE_PAIEMENT_ID), 0) <> 8) "
              "AND") +
            T::fromLatin1(kRestrictions) + T("ORDER BY L.NUMERO, D.CODE, A.CODE, LI.LIQUIDATION_IMPUTATION_ID"),
        v);
    for (q->First(); !q->Eof(); q->Next()) {
        // The amount is rounded before the test, so a remainder that vanishes at the session's
        // decimals does not offer a line: 0.004 with two decimals becomes 0 and is skipped.
        const Currency m = ArrondirMontant(session_.nbDecimales, q->Fields(5).AsCurrency());
        if (m <= Currency()) continue;
        // The entry carries the rounded amount and whether the liquidation is on a market, so the
        // caller has both without another read.
        r.push_back({texteLigne(q->Fields(1).AsString(), q->Fields(2).AsString(), q->Fields(3).AsString(),
                                q->Fields(4).AsString(), m),
                     q->Fields(0).AsLargeInt(), m, q->Fields(6).AsString().trimmed().toUpper() == T("O")});
    }
    return r;
}

// Rounded in the same way as in RemplirComboLiquidations. Enregistrer compares this result with
// the amount offered by a strict inequality, so a different rounding on either side would look
// like a change made by another user.
Currency TdmReversements::MontantReversable(std::int64_t ligneId) {
    return ArrondirMontant(session_.nbDecimales,
                           db::ScalarCurrency(c(), T("SELECT MONTANT_REVERSABLE(:ID)"), {{T("ID"), id64(ligneId)}}));
}

// Returns -1 when the line is not found as well as when the read fails; only the failure leaves a
// trace in the log.
std::int64_t TdmReversements::GetFournisseurID(std::int64_t ligneId) {
    try {
        return db::ScalarInteger(c(),
                                 T("SELECT L.FOURNISSEUR_ID FROM LIQUIDATIONS_IMPUTATIONS LI JOIN LIQUIDATIONS L "
                                   "ON L.LIQUIDATION_ID = LI.LIQUIDATION_ID WHERE LI.LIQUIDATION_IMPUTATION_ID = :L"),
                                 {{T("L"), id64(ligneId)}}, -1);
    } catch (const std::exception&) {
        dm_.ServerLogClient().AddMsgInfo(T("PILVO : Erreur à la lecture du fournisseur associé à une liquidation"),
                                         T("TdmReversements.GetFournisseurID"));
        return -1;
    }
}

// Same convention as GetFournisseurID: -1 for a missing line and for a logged read error.
// Enregistrer calls it for a new reversement on a liquidation line, whose budget line is taken
// from there and not from the entry.
int TdmReversements::GetImputationID(std::int64_t ligneId) {
    try {
        return static_cast<int>(db::ScalarInteger(
            c(), T("SELECT IMPUTATION_ID FROM LIQUIDATIONS_IMPUTATIONS WHERE LIQUIDATION_IMPUTATION_ID = :L"),
            {{T("L"), id64(ligneId)}}, -1));
    } catch (const std::exception&) {
        dm_.ServerLogClient().AddMsgInfo(T("PILVO : Erreur à la lecture de l'imputation associée à une liquidation"),
                                         T("TdmReversements.GetImputationID"));
        return -1;
    }
}

// Rebuilds the three labels (slip, mandate, line) for one known line. It does not apply kLibre or
// kReporte, because the line of an existing reversement is by definition already used and must
// still be shown. The restrictions do apply: for a line outside them `trouvee` stays as TChaine
// initialises it and the labels stay empty.
TdmReversements::TChaine TdmReversements::ChargerLiquidationReversement(std::int64_t ligneId) {
    TChaine ch;
    db::NamedValues v = restrictions();
    v.push_back({T("L"), id64(ligneId)});
    auto q = db::OpenStatement(
        c(),
        T("SELECT B.NUMERO, B.DATE_EDITION, M.NUMERO, SR.CODE, CR.NUMERO, D.CODE, A.CODE, LA.MARCHE") +
            T::fromLatin1(kLigne) +
            T("JOIN LIQUIDATIONS_AFFECTATIONS LA ON LA.LIQUIDATION_ID = L.LIQUIDATION_ID AND LA.DONNE_A_REAFFECTATION_ID IS NULL "
              "JOIN MANDATS M ON M.MANDAT_ID = L.MANDAT_ID JOIN BORDEREAUX B ON B.BORDEREAU_ID = M.BORDEREAU_ID "
              "WHERE LI.LIQUIDATION_IMPUTATION_ID = :L AND L.ETABLISSEMENT_ID = :ETAB AND") +
            T::fromLatin1(kRestrictions),
        v);
    if (q->Eof()) return ch;
    ch.trouvee = true;
    ch.bordereau = T("n° ") + q->Fields(0).AsString().trimmed() + T(" du ") + q->Fields(1).AsDate().toString(T("dd/MM/yyyy"));
    ch.mandat = T("n° ") + q->Fields(2).AsString().trimmed() + T(" : ") + q->Fields(3).AsString().trimmed() + T(" - ") +
                q->Fields(4).AsString().trimmed();
    // Read by the same method as the check in Enregistrer, so the amount shown in the label and
    // the one tested at the save are obtained alike.
    const Currency m = MontantReversable(ligneId);
    ch.ligne = {texteLigne(q->Fields(3).AsString(), q->Fields(5).AsString(), q->Fields(6).AsString(), q->Fields(4).AsString(), m),
                ligneId, m, q->Fields(7).AsString().trimmed().toUpper() == T("O")};
    return ch;
}

// The id as second sort key keeps suppliers of the same name in a steady order.
std::vector<TLigneCombo> TdmReversements::Fournisseurs() {
    std::vector<TLigneCombo> r;
    auto q = db::OpenStatement(c(), T("SELECT FOURNISSEUR_ID, CONCAT(NUMERO, ' - ', RAISON_SOCIALE) FROM FOURNISSEURS "
                                      "ORDER BY RAISON_SOCIALE, FOURNISSEUR_ID"));
    for (q->First(); !q->Eof(); q->Next()) r.push_back({q->Fields(1).AsString(), q->Fields(0).AsLargeInt(), Currency(), false});
    return r;
}

bool TdmReversements::Dematerialise(std::int64_t fournisseurId) {
    return db::Exists(c(), T("SELECT 1 FROM FOURNISSEURS WHERE FOURNISSEUR_ID = :F AND UPPER(DEMATERIALISE) = 'O'"),
                      {{T("F"), id64(fournisseurId)}});
}

// ---- without prior mandate ----

namespace {
// A compatibility row of the expenses on an attenuation account (the stock variations' rows).
const char* const kDacAttenuation =
    " UPPER(DAC.UTILISATION) = 'D' AND EXISTS (SELECT 1 FROM COMPTES_REFERENCES CRA WHERE CRA.NUMERO = DAC.COMPTE "
    "AND UPPER(CRA.ATTENUATION) = 'O') ";

// Runs a statement whose first column is the id and second the label; the order of the columns is
// the whole contract with the callers. The amount and the market flag of the entries are left at
// zero and false.
std::vector<TLigneCombo> lignesIdLibelle(db::Connection& c, const QString& sql, const db::NamedValues& v) {
    std::vector<TLigneCombo> r;
    auto q = db::OpenStatement(c, sql, v);
    for (q->First(); !q->Eof(); q->Next()) r.push_back({q->Fields(1).AsString(), q->Fields(0).AsLargeInt(), Currency(), false});
    return r;
}
}  // namespace

// The ids are those of the service references, not of SERVICES rows: the expense service may not
// be open yet, and AjouterService opens it during the save. The COALESCE keeps references without
// a type, since NULL <> 'Z' would not be true and would drop them.
std::vector<TLigneCombo> TdmReversements::ServicesSansMandat() {
    return lignesIdLibelle(c(),
                           T("SELECT SR.SERVICE_REFERENCE_ID, CONCAT(SR.CODE, ' - ', SR.LIBELLE) FROM SERVICES_REFERENCES SR "
                             "WHERE SR.ETABLISSEMENT_ID = :E AND UPPER(SR.STOCK) = 'O' AND COALESCE(SR.TYPE_SERVICE, '') <> 'Z' "
                             "ORDER BY SR.CODE"),
                           {{T("E"), session_.etablissementId}});
}

// Same services as ServicesSansMandat, as a text for the caller to run, who has to bind :U and
// :ETAB. A reference without a service for that use comes out with SERVICE_ID -1; the :U test
// stands in the join and not in the WHERE, otherwise those references would disappear.
QString TdmReversements::ServicesSansMandatSQL() {
    return T("SELECT IFNULL(S.SERVICE_ID, -1) AS SERVICE_ID, SR.SERVICE_REFERENCE_ID, SR.CODE, SR.LIBELLE, SR.TYPE_SERVICE, SR.STOCK "
             "FROM SERVICES_REFERENCES SR LEFT JOIN SERVICES S ON S.SERVICE_REFERENCE_ID = SR.SERVICE_REFERENCE_ID "
             "AND S.UTILISATION = :U WHERE SR.ETABLISSEMENT_ID = :ETAB AND UPPER(SR.STOCK) = 'O' "
             "AND COALESCE(SR.TYPE_SERVICE, '') <> 'Z' ORDER BY SR.CODE");
}

std::vector<TLigneCombo> TdmReversements::DomainesSansMandat(int kind) {
    // Rebates take the domains that are not reserved, a null RESERVE counting as 'N'. Other kinds
    // take the domains named by at least one expense rule on an attenuation account.
    const T condition = kind == smRabais ? T("COALESCE(D.RESERVE, 'N') = 'N'")
                                         : T("EXISTS (SELECT 1 FROM DOMAINES_ACTIVITES_COMPTES DAC WHERE DAC.DOMAINE = D.CODE "
                                             "AND") + T::fromLatin1(kDacAttenuation) + T(")");
    return lignesIdLibelle(c(),
                           T("SELECT D.DOMAINE_ID, CONCAT(D.CODE, ' - ', D.LIBELLE) FROM DOMAINES D WHERE D.ETABLISSEMENT_ID = :E "
                             "AND COALESCE(D.UTILISATION, '') <> 'R' AND ") +
                               condition + T(" ORDER BY D.CODE"),
                           {{T("E"), session_.etablissementId}});
}

std::vector<TLigneCombo> TdmReversements::ActivitesSansMandat(int kind) {
    // The rules hold activity codes of at most five characters to compare with, so only the first
    // five of the code are matched: a subdivision 12345AB is allowed by a rule on 12345. Rebates
    // look only at the RESERVE flag.
    const T condition = kind == smRabais ? T("COALESCE(A.RESERVE, 'N') = 'N'")
                                         : T("EXISTS (SELECT 1 FROM DOMAINES_ACTIVITES_COMPTES DAC WHERE DAC.ACTIVITE = LEFT(A.CODE, 5) "
                                             "AND") + T::fromLatin1(kDacAttenuation) + T(")");
    return lignesIdLibelle(c(),
                           T("SELECT A.ACTIVITE_ID, CONCAT(A.CODE, ' - ', A.LIBELLE) FROM ACTIVITES A WHERE A.ETABLISSEMENT_ID = :E "
                             "AND COALESCE(TRIM(A.UTILISATION), '') IN ('', 'D') AND ") +
                               condition + T(" ORDER BY A.CODE"),
                           {{T("E"), session_.etablissementId}});
}

// The ids are those of the reference accounts. TrouverOuCreerImputation asks for the
// establishment's own account when the reversement is saved.
std::vector<TLigneCombo> TdmReversements::ComptesSansMandat(int kind) {
    // Stock variations take any expense account (the budget-line picker's own list), rebates the
    // attenuation accounts only.
    return lignesIdLibelle(c(),
                           T("SELECT CR.COMPTE_REFERENCE_ID, CONCAT(CR.NUMERO, ' - ', CR.LIBELLE) FROM COMPTES_REFERENCES CR "
                             "WHERE COALESCE(CR.UTILISATION, '') <> 'R'") +
                               (kind == smRabais ? T(" AND UPPER(CR.ATTENUATION) = 'O'") : QString()) + T(" ORDER BY CR.NUMERO"),
                           {});
}

// Each key reads service|domain|activity|_|reserve flag, with "_" for a missing domain or
// activity, for example S1|D1|A1|_|N. LigneAutorisee builds its key in the same form and compares
// whole strings, so a change of format must be made in both. A line of a reserved domain enters
// only if a rule on an attenuation account covers its domain and activity; a line of any other
// domain enters without that condition.
QStringList TdmReversements::ChargerLignesAutorisees() {
    QStringList r;
    auto q = db::OpenStatement(
        c(),
        T("SELECT DISTINCT CONCAT(SR.CODE, '|', COALESCE(D.CODE, '_'), '|', COALESCE(A.CODE, '_'), '|_|', "
          "COALESCE(D.RESERVE, 'N')) FROM IMPUTATIONS I JOIN SERVICES S ON S.SERVICE_ID = I.SERVICE_ID AND UPPER(S.UTILISATION) = 'D' "
          "JOIN SERVICES_REFERENCES SR ON SR.SERVICE_REFERENCE_ID = S.SERVICE_REFERENCE_ID AND SR.ETABLISSEMENT_ID = :E "
          "AND UPPER(SR.STOCK) = 'O' AND COALESCE(SR.TYPE_SERVICE, '') <> 'Z' "
          "LEFT JOIN DOMAINES D ON D.DOMAINE_ID = I.DOMAINE_ID LEFT JOIN ACTIVITES A ON A.ACTIVITE_ID = I.ACTIVITE_ID "
          "WHERE EXISTS (SELECT 1 FROM DOMAINES_ACTIVITES_COMPTES DAC WHERE DAC.DOMAINE = D.CODE "
          "AND DAC.ACTIVITE = LEFT(A.CODE, 5) AND") + T::fromLatin1(kDacAttenuation) +
            T(") OR COALESCE(D.RESERVE, 'N') = 'N' ORDER BY 1"),
        {{T("E"), session_.etablissementId}});
    for (q->First(); !q->Eof(); q->Next()) r << q->Fields(0).AsString();
    return r;
}

// The operator <=> is MySQL's null-safe equality: a domaineId of -1 is bound as NULL and finds the
// budget lines without domain, which a plain "=" would never match. When several lines fit, MIN
// takes the lowest id, so the answer does not depend on the order of reading.
int TdmReversements::ChercherImputation(int serviceReferenceId, int domaineId, int activiteId, int compteReferenceId) {
    return static_cast<int>(db::ScalarInteger(
        c(),
        T("SELECT MIN(I.IMPUTATION_ID) FROM IMPUTATIONS I JOIN SERVICES S ON S.SERVICE_ID = I.SERVICE_ID "
          "JOIN COMPTES C ON C.COMPTE_ID = I.COMPTE_ID WHERE S.SERVICE_REFERENCE_ID = :SR AND UPPER(S.UTILISATION) = 'D' "
          "AND C.COMPTE_REFERENCE_ID = :CR AND C.ETABLISSEMENT_ID = :E AND I.DOMAINE_ID <=> :D AND I.ACTIVITE_ID <=> :A"),
        {{T("SR"), serviceReferenceId},
         {T("CR"), compteReferenceId},
         {T("E"), session_.etablissementId},
         {T("D"), idOuNull(domaineId)},
         {T("A"), idOuNull(activiteId)}},
        -1));
}

bool TdmReversements::LigneAutorisee(const QStringList& cles, const QString& service, const QString& domaine,
                                     const QString& activite, int kind) {
    // An empty code becomes "_", the mark that the SQL keys use for a null domain or activity.
    auto ou = [](const QString& x) { return x.trimmed().isEmpty() ? T("_") : x.trimmed(); };
    // Stock variations take the allowed lines of reserved domains, rebates those of the others.
    return cles.contains(service.trimmed() + T("|") + ou(domaine) + T("|") + ou(activite) + T("|_|") +
                         (kind == smRabais ? T("N") : T("O")));
}

QString TdmReversements::RefusActivite(const QString& code, int kind, bool racinePredefinie) {
    // Stock variations take only subdivisions of the predefined activities their rules allow.
    if (!racinePredefinie && kind != smRabais) return T("Cette activité n'est pas autorisée.");
    // Reached by rebates whatever the root, and by the other kinds once the root is predefined;
    // the general rule on activities created at entry then decides, and an empty text means
    // accepted.
    return references::RefusActiviteALaVolee(code, racinePredefinie);
}

// ---- checks ----

bool TdmReversements::LiquidationEstUtilisable(std::int64_t ligneId, std::int64_t reversementIgnore,
                                               std::int64_t reimputationIgnore) {
    // Checks again, for one line, what the choice lists checked when they were filled: liquidation
    // not rejected and nothing else pending. The two ids exclude the caller's own document, so a
    // reversement being modified does not block itself; -1 excludes nothing.
    try {
        return db::Exists(c(),
                          T("SELECT 1 FROM LIQUIDATIONS_IMPUTATIONS LI JOIN LIQUIDATIONS L ON L.LIQUIDATION_ID = LI.LIQUIDATION_ID "
                            "WHERE LI.LIQUIDATION_IMPUTATION_ID = :L AND L.REJET_ID IS NULL AND") +
                              T::fromLatin1(kLibre),
                          {{T("L"), id64(ligneId)}, {T("REV"), id64(reversementIgnore)}, {T("REIMP"), id64(reimputationIgnore)}});
    } catch (const std::exception&) {
        dm_.ServerLogClient().AddMsgInfo(T("PILVO : Erreur au contrôle de l'utilisabilité d'une liquidation dans un reversement."),
                                         T("TdmReversements.LiquidationEstUtilisable"));
        // A check that could not be made counts as "not usable", so the save is refused and does
        // not go on without an answer.
        return false;
    }
}

// Tells whether the reversement is already on an order. FOR UPDATE makes it a locking read, which
// in MySQL sees the latest committed row and not the transaction's earlier snapshot, so an order
// attached a moment ago by another user is noticed.
bool TdmReversements::FaitPartieBordereau(std::int64_t id) {
    try {
        return db::Exists(c(),
                          T("SELECT 1 FROM REVERSEMENTS WHERE REVERSEMENT_ID = :ID AND ORDRE_REVERSEMENT_ID IS NOT NULL "
                            "FOR UPDATE"),
                          {{T("ID"), id64(id)}});
    } catch (const db::DbConflict&) {
        // A conflict goes up as it is and unlogged; the other errors are logged first and then go
        // up too. Neither is turned into true or false, because either answer would decide the
        // save without knowing.
        throw;
    } catch (const std::exception&) {
        dm_.ServerLogClient().AddMsgInfo(T("PILVO : Erreur à la vérification de la validation d'un reversement dans un bordereau"),
                                         T("TdmReversements.FaitPartieBordereau"));
        throw;
    }
}

// A credit note number is compared without regard to case, within one supplier and one
// establishment. The reversement's own id is left out so that a modification does not meet its own
// number; a creation passes -1.
bool TdmReversements::NoAvoirLibre(const QString& numero, std::int64_t fournisseurId, std::int64_t id) {
    return !db::Exists(c(),
                       T("SELECT 1 FROM REVERSEMENTS WHERE UPPER(NO_FACTURE) = :N AND ETABLISSEMENT_ID = :E "
                         "AND FOURNISSEUR_ID = :F AND REVERSEMENT_ID <> :ID"),
                       {{T("N"), numero.trimmed().toUpper()},
                        {T("E"), session_.etablissementId},
                        {T("F"), id64(fournisseurId)},
                        {T("ID"), id64(id)}});
}

// True as soon as one market line of the liquidation has more reversed than it holds. Enregistrer
// calls it after its writes, so the REVERSE amounts it reads already include the reversement being
// saved.
bool TdmReversements::MarcheLiquidationDepassee(std::int64_t ligneId) {
    return db::Exists(c(),
                      T("SELECT 1 FROM LIQUIDATIONS_IMPUTATIONS LI JOIN LIQUIDATIONS_AFFECTATIONS LA ON LA.LIQUIDATION_ID = "
                        "LI.LIQUIDATION_ID AND LA.DONNE_A_REAFFECTATION_ID IS NULL JOIN LIQUIDATION_SUR_MARCHE LM "
                        "ON LM.LIQUIDATION_AFFECTATION_ID = LA.LIQUIDATION_AFFECTATION_ID "
                        "WHERE LI.LIQUIDATION_IMPUTATION_ID = :L AND LM.REVERSE > LM.MONTANT"),
                      {{T("L"), id64(ligneId)}});
}

QString TdmReversements::ControlerLignesMarche(const TSplit& split, std::int64_t ligneId, std::int64_t id) {
    // The liquidation's market lines are locked: a reversement of another of its lines waits here
    // and bounds its split by what this one leaves.
    TSplit bornes;
    // Nomenclature and EPCP together identify a market line. TRIM matters: the split's EPCP comes
    // from reads that trim it as well, and the comparisons below are on exact strings.
    auto q = db::OpenStatement(
        c(),
        T("SELECT LM.NOMENCLATURE_MARCHE_ID, TRIM(LM.EPCP), LM.MONTANT - LM.REVERSE "
          "FROM LIQUIDATIONS_IMPUTATIONS LI JOIN LIQUIDATIONS_AFFECTATIONS LA ON LA.LIQUIDATION_ID = LI.LIQUIDATION_ID "
          "AND LA.DONNE_A_REAFFECTATION_ID IS NULL JOIN LIQUIDATION_SUR_MARCHE LM "
          "ON LM.LIQUIDATION_AFFECTATION_ID = LA.LIQUIDATION_AFFECTATION_ID "
          "WHERE LI.LIQUIDATION_IMPUTATION_ID = :L FOR UPDATE"),
        {{T("L"), id64(ligneId)}});
    for (q->First(); !q->Eof(); q->Next()) {
        TPartMarche b;
        b.nomenclatureId = q->Fields(0).AsLargeInt();
        b.epcp = q->Fields(1).AsString();
        b.reference = q->Fields(2).AsCurrency();
        bornes.push_back(b);
    }
    // For a modification the reversement's own stored amounts are added back, since REVERSE still
    // includes them. With 100 on the line, 70 reversed and 30 of these by this reversement, 100 -
    // 70 gives 30, and adding its 30 back gives a bound of 60.
    if (id >= 0)
        for (const TPartMarche& p : LireMarcheReversement(id))
            for (TPartMarche& b : bornes)
                if (b.nomenclatureId == p.nomenclatureId && b.epcp == p.epcp) b.reference += p.montant;
    for (const TPartMarche& p : split) {
        // Starts at zero, so a split line that matches no market line of the liquidation accepts
        // only an amount of zero.
        Currency borne;
        for (const TPartMarche& b : bornes)
            if (b.nomenclatureId == p.nomenclatureId && b.epcp == p.epcp) borne = b.reference;
        // A line already reversed beyond its amount would give a negative bound; it is brought
        // back to zero so that the message shows a valid range.
        if (borne < Currency()) borne = Currency();
        // Within what the window showed but no longer within what is left: another workstation took
        // that market share meanwhile.
        if (p.montant > borne && p.reference >= Currency() && p.montant <= p.reference) return textes::MarcheDepasse();
        // Covers negative amounts and those above the bound. Example: the window showed 60,
        // another user leaves 40. An entry of 50 fitted the 60 and gets the message about another
        // user above; an entry of 70 never fitted and gets this one with the bound 40.
        if (p.montant < Currency() || p.montant > borne) return textes::LigneMarcheHorsBornes(borne);
    }
    return {};
}

// ---- the market split ----

TSplit TdmReversements::LireMarcheLiquidation(std::int64_t ligneId) {
    // Each line starts with what is left on it, the amount less what is reversed, both as its
    // reference and as its proposed amount: 100 with 30 reversed gives 70 and 70. The reference
    // then serves as the bound shown to the user, while the amount is the part that can be edited.
    TSplit s;
    auto q = db::OpenStatement(
        c(),
        T("SELECT LM.NOMENCLATURE_MARCHE_ID, N.RUBRIQUE_MARCHE_ID, N.PROCEDURE_ACHAT_ID, TRIM(LM.EPCP), LM.MONTANT - LM.REVERSE "
          "FROM LIQUIDATIONS_IMPUTATIONS LI JOIN LIQUIDATIONS_AFFECTATIONS LA ON LA.LIQUIDATION_ID = LI.LIQUIDATION_ID "
          "AND LA.DONNE_A_REAFFECTATION_ID IS NULL JOIN LIQUIDATION_SUR_MARCHE LM "
          "ON LM.LIQUIDATION_AFFECTATION_ID = LA.LIQUIDATION_AFFECTATION_ID "
          "JOIN NOMENCLATURES_MARCHES N ON N.NOMENCLATURE_MARCHE_ID = LM.NOMENCLATURE_MARCHE_ID "
          "WHERE LI.LIQUIDATION_IMPUTATION_ID = :L ORDER BY LM.NOMENCLATURE_MARCHE_ID, LM.EPCP"),
        {{T("L"), id64(ligneId)}});
    for (q->First(); !q->Eof(); q->Next())
        s.push_back({q->Fields(0).AsLargeInt(), q->Fields(1).AsLargeInt(), q->Fields(2).AsLargeInt(), q->Fields(3).AsString(),
                     q->Fields(4).AsCurrency(), q->Fields(4).AsCurrency()});
    return s;
}

TSplit TdmReversements::LireMarcheReversement(std::int64_t id) {
    TSplit s;
    auto q = db::OpenStatement(
        c(),
        T("SELECT RS.NOMENCLATURE_MARCHE_ID, N.RUBRIQUE_MARCHE_ID, N.PROCEDURE_ACHAT_ID, TRIM(RS.EPCP), RS.MONTANT "
          "FROM REVERSEMENT_SUR_MARCHE RS JOIN NOMENCLATURES_MARCHES N ON N.NOMENCLATURE_MARCHE_ID = RS.NOMENCLATURE_MARCHE_ID "
          "WHERE RS.REVERSEMENT_ID = :R ORDER BY RS.NOMENCLATURE_MARCHE_ID, RS.EPCP"),
        {{T("R"), id64(id)}});
    // The reference is set negative to mean "not known": the table holds only the reversed amount.
    // ControlerLignesMarche tests for it, and an excess on such a line is reported as out of
    // bounds, not as taken by another user. ChargerMarcheReversement replaces it where it can.
    for (q->First(); !q->Eof(); q->Next())
        s.push_back({q->Fields(0).AsLargeInt(), q->Fields(1).AsLargeInt(), q->Fields(2).AsLargeInt(), q->Fields(3).AsString(),
                     q->Fields(4).AsCurrency(), Currency::fromRaw(-10000)});
    return s;
}

// Gives each stored line the amount it could take if this reversement were withdrawn: what is left
// on the liquidation plus its own part. With 60 left and 40 stored the reference is 100. A line
// without a counterpart in the liquidation keeps the negative reference.
TSplit TdmReversements::ChargerMarcheReversement(std::int64_t id, std::int64_t ligneId) {
    TSplit s = LireMarcheReversement(id);
    const TSplit l = LireMarcheLiquidation(ligneId);
    for (TPartMarche& p : s)
        for (const TPartMarche& x : l)
            if (x.nomenclatureId == p.nomenclatureId && x.epcp == p.epcp) p.reference = x.reference + p.montant;
    return s;
}

// Fills the split when there is only one way to do it. References of 60 and 40 with an amount of
// 100 give 60 and 40; with an amount of 80 the parts cannot be guessed, so it returns false and
// leaves the amounts as they were. A single line takes the whole amount, without a look at its
// bound, which ControlerLignesMarche checks at the save. An empty split has nothing to fill and
// returns true.
bool TdmReversements::RepartirMarche(TSplit& split, Currency montant) {
    if (split.empty()) return true;
    Currency total;
    for (const TPartMarche& p : split) total += p.reference;
    if (total != montant) {
        if (split.size() != 1) return false;
        split[0].montant = montant;
        return true;
    }
    for (TPartMarche& p : split) p.montant = p.reference;
    return true;
}

// ---- entry checks ----

QString TdmReversements::ControlerSaisie(int mode, std::int64_t id, TSaisieReversement& s, bool avecMandat,
                                         const std::function<bool(const QString&)>& question) {
    // The checks run in order and the first refusal is returned as a text; an empty text accepts
    // the entry. Line and budget codes are asked for only at creation (mode 0), because a
    // modification does not move the reversement to another line.
    if (mode == 0 && avecMandat && s.ligneId < 0)
        return T("Sélectionnez une liquidation mandatée ou cochez \"Sans mandat préalable\"");
    if (s.fournisseurId < 0) return T("Vous devez choisir un fournisseur");
    if (!avecMandat && mode == 0) {
        if (s.serviceReferenceId < 0) return T("Vous devez préciser un service d'imputation");
        if (s.domaineId < 0) return T("Vous devez préciser un domaine d'imputation");
        if (s.activiteId < 0) return T("Vous devez préciser une activité");
        if (s.compteReferenceId < 0) return T("Vous devez préciser un compte d'imputation");
    }
    if (s.montant <= Currency()) return T("Le montant du reversement doit être strictement positif");
    if (s.avecMarche && !s.marche.empty()) {
        // May change s.marche, which is why the entry is passed by non-const reference. The
        // returned value is not needed: when the amount cannot be shared out, the typed parts stay
        // and the total below judges them.
        RepartirMarche(s.marche, s.montant);
        Currency total;
        for (const TPartMarche& p : s.marche) total += p.montant;
        // Both sides are rounded to the session's decimals before they are compared, so digits
        // beyond them do not cause a refusal.
        if (ArrondirMontant(session_.nbDecimales, total) != ArrondirMontant(session_.nbDecimales, s.montant))
            return T("Le total des affectations de marché est différent du montant du reversement");
    }
    if (session_.exerciceCourant && s.dematerialise && s.noAvoir.trimmed().isEmpty())
        return T("Le fournisseur utilise la dématérialisation des factures. Vous devez renseigner le N° d'avoir.");
    // Only in the current financial year, like the check above. A modification gives its own id to
    // NoAvoirLibre so that its unchanged number is not taken as a duplicate.
    if (session_.exerciceCourant && !s.noAvoir.trimmed().isEmpty() &&
        !NoAvoirLibre(s.noAvoir, s.fournisseurId, mode == 1 ? id : -1)) {
        // A number already used is a warning, not a ban. Answering yes means the user wants to
        // correct it, so the entry is refused; answering no, or passing no question function, lets
        // it through.
        if (question && question(T("Ce numéro d'avoir a déjà été utilisé pour ce fournisseur. Voulez-vous le modifier ?")))
            return T("Ce numéro d'avoir a déjà été utilisé pour ce fournisseur.");
    }
    return {};
}

// ---- writes ----

int TdmReversements::AjouterService(int serviceReferenceId) {
    // The reference row is locked first: two users opening its expense service queue here, and the
    // second finds the first one's row.
    if (!db::Exists(c(), T("SELECT 1 FROM SERVICES_REFERENCES WHERE SERVICE_REFERENCE_ID = :R AND ETABLISSEMENT_ID = :E FOR UPDATE"),
                    {{T("R"), serviceReferenceId}, {T("E"), session_.etablissementId}}))
        throw EDBMAJImpossible(T("Mise à jour de la BD impossible"));
    // Reads the service again once the reference row is locked. MIN gives one answer even if
    // several expense rows exist for the reference, and FOR UPDATE reads the latest committed
    // state, so a row added by the user who held the lock before is found.
    const int existant = static_cast<int>(db::ScalarInteger(
        c(), T("SELECT MIN(SERVICE_ID) FROM SERVICES WHERE SERVICE_REFERENCE_ID = :R AND UTILISATION = 'D' FOR UPDATE"),
        {{T("R"), serviceReferenceId}}, -1));
    if (existant > 0) return existant;
    // Reached only when the reference has no expense service: the new one starts with its credits
    // and movements at zero.
    const std::int64_t id = dm_.GetNewId();
    try {
        db::Run(c(),
                T("INSERT INTO SERVICES (SERVICE_ID, SERVICE_REFERENCE_ID, UTILISATION, CREDITS, MOUVEMENTS, CREDITS_COMPTABLE, "
                  "MOUVEMENTS_COMPTABLE) VALUES (:ID, :R, 'D', 0, 0, 0, 0)"),
                {{T("ID"), id64(id)}, {T("R"), serviceReferenceId}});
    } catch (const db::DbConflict&) {
        // A conflict takes the EDBMAJCumul path, while any other database error is logged with its
        // text and ends as EDBMAJImpossible.
        refusCumul();
    } catch (const db::DbError& e) {
        dm_.ServerLogClient().AddMsgInfo(T("PILVO : Erreur à la création d'un service : ") + QString::fromUtf8(e.what()),
                                         T("TdmReversements.AjouterService"));
        throw EDBMAJImpossible(T("Mise à jour de la BD impossible"));
    }
    return static_cast<int>(id);
}

int TdmReversements::TrouverOuCreerImputation(int serviceReferenceId, int domaineId, int activiteId, int compteReferenceId) {
    // The service comes first, then the account, then the budget line, which needs both ids. This
    // is called from inside the save, so what it opens belongs to the same transaction as the
    // reversement.
    const int service = AjouterService(serviceReferenceId);
    // The account another user opened meanwhile is read back, never taken as missing.
    const int compte = MainServices(dm_, session_).CompteEtablissement(compteReferenceId);
    // Without a service or an account there is no line to look for: -1 makes Enregistrer refuse
    // the entry with the "incorrect line" text.
    if (service < 0 || compte < 0) return -1;
    // Filled by RechercheImputation through its last argument; -1 remains the answer if nothing is
    // put there.
    int imputation = -1;
    liquidations::RechercheImputation(dm_, service, domaineId, activiteId, compte, true, imputation);
    return imputation;
}

// Inserts the reversement first, then its market rows, which carry its id. The entry date is the
// session's working date, not the system clock. ORDRE_REVERSEMENT_ID is not among the columns
// written, and the lists take a reversement as pending as long as it is null.
std::int64_t TdmReversements::AjouterReversement(const TSaisieReversement& s, int imputationId) {
    const std::int64_t id = dm_.GetNewId();
    try {
        db::Run(c(),
                T("INSERT INTO REVERSEMENTS (REVERSEMENT_ID, DATE_SAISIE, REFERENCE, NB_PIECES, LIQUIDATION_IMPUTATION_ID, "
                  "FOURNISSEUR_ID, IMPUTATION_ID, MONTANT, ETABLISSEMENT_ID, COMMENTAIRE, MARCHE, NO_FACTURE, DEMATERIALISE) "
                  "VALUES (:ID, :DS, :REF, :NB, :LI, :F, :IMP, :MT, :E, :COM, :MA, :NF, :DEM)"),
                {{T("ID"), id64(id)},
                 {T("DS"), session_.dateTravail},
                 {T("REF"), s.reference},
                 {T("NB"), s.nbPieces},
                 {T("LI"), idOuNull(s.ligneId)},
                 {T("F"), id64(s.fournisseurId)},
                 {T("IMP"), imputationId},
                 {T("MT"), s.montant},
                 {T("E"), session_.etablissementId},
                 {T("COM"), s.commentaire},
                 {T("MA"), s.avecMarche ? T("O") : T("N")},
                 {T("NF"), s.noAvoir.trimmed()},
                 {T("DEM"), s.dematerialise ? T("O") : T("N")}});
    } catch (const db::DbValueRefused&) {
        // A value refused by the database goes up unchanged, because trying again with the same
        // entry would fail in the same way. The handler has to stand before the general one, as
        // C++ takes the first that matches.
        throw;
    } catch (const db::DbError&) {
        refusCumul();
    }
    // The split is written only if the entry is on a market and the establishment keeps such
    // assignments; otherwise the reversement stands alone.
    if (s.avecMarche && AvecEpcp()) AjoutAffectationsMarche(s.marche, id, s.ligneId);
    return id;
}

// Locks the row and compares it with what the window had read before it writes, so that one user
// does not overwrite the other's change unseen. `s` holds the new values and `lue` the old ones.
void TdmReversements::ModifierReversement(std::int64_t id, const TSaisieReversement& s, const TReversementLu& lue) {
    std::unique_ptr<db::Query> q;
    try {
        q = db::OpenStatement(c(),
                              T("SELECT FOURNISSEUR_ID, MONTANT, REFERENCE, NB_PIECES, COMMENTAIRE FROM REVERSEMENTS "
                                "WHERE REVERSEMENT_ID = :ID FOR UPDATE"),
                              {{T("ID"), id64(id)}});
    } catch (const db::DbConflict&) {
        refusCumul();
    } catch (const db::DbError&) {
        dm_.ServerLogClient().AddMsgInfo(T("PILVO : Erreur à la vérification des informations du reversement"),
                                         T("TdmReversements.ModifierReversement"));
        throw EDBMAJImpossible(T("Mise à jour de la BD impossible"));
    }
    // A row that has disappeared counts as changed. The texts are compared trimmed, so padding or
    // trailing blanks in the database do not pass for another user's change.
    if (q->Eof() || q->Fields(0).AsLargeInt() != lue.fournisseurId || q->Fields(1).AsCurrency() != lue.montant ||
        q->Fields(2).AsString().trimmed() != lue.reference.trimmed() || q->Fields(3).AsInteger() != lue.nbPieces ||
        q->Fields(4).AsString().trimmed() != lue.commentaire.trimmed())
        throw EDBMAJImpossible(T("Informations du reversement modifiées par un autre utilisateur"));
    try {
        // The null test on ORDRE_REVERSEMENT_ID keeps a reversement already on an order from being
        // altered. Such an update would match no row and raise no error, so Enregistrer calls
        // FaitPartieBordereau beforehand to be able to tell the user.
        db::Run(c(),
                T("UPDATE REVERSEMENTS SET FOURNISSEUR_ID = :F, MONTANT = :MT, REFERENCE = :REF, NB_PIECES = :NB, "
                  "COMMENTAIRE = :COM, NO_FACTURE = :NF, DEMATERIALISE = :DEM WHERE REVERSEMENT_ID = :ID "
                  "AND ORDRE_REVERSEMENT_ID IS NULL"),
                {{T("F"), id64(s.fournisseurId)},
                 {T("MT"), s.montant},
                 {T("REF"), s.reference},
                 {T("NB"), s.nbPieces},
                 {T("COM"), s.commentaire},
                 {T("NF"), s.noAvoir.trimmed()},
                 {T("DEM"), s.dematerialise ? T("O") : T("N")},
                 {T("ID"), id64(id)}});
    } catch (const db::DbValueRefused&) {
        throw;
    } catch (const db::DbError&) {
        refusCumul();
    }
    // The old split is taken back in full before the new one is written. When a line goes from 40
    // to 55, the totals first lose 40 and then gain 55, a net change of 15. In the reverse order
    // the removal would read the new rows along with the old ones and undo both.
    SupprimerAffectationsMarche(id, lue.ligneId);
    // Whether the reversement is on a market comes from the stored row, as does its line: the
    // MARCHE column is not updated above, so the entry's flag must not decide here.
    if (lue.marche && AvecEpcp()) AjoutAffectationsMarche(s.marche, id, lue.ligneId);
}

void TdmReversements::SupprimerReversement(std::int64_t id, std::int64_t ligneId) {
    // Must come before the delete: the amounts to give back are read from the reversement's market
    // rows.
    SupprimerAffectationsMarche(id, ligneId);
    try {
        db::Run(c(), T("DELETE FROM REVERSEMENTS WHERE REVERSEMENT_ID = :ID AND ORDRE_REVERSEMENT_ID IS NULL"),
                {{T("ID"), id64(id)}});
    } catch (const db::DbError&) {
        refusCumul();
    }
}

void TdmReversements::AjoutAffectationsMarche(const TSplit& split, std::int64_t id, std::int64_t ligneId) {
    // Without a liquidation line there is no REVERSE amount to keep up to date; -1 makes the loop
    // write only the market totals and the reversement's own rows.
    const std::int64_t liquidation =
        ligneId < 0 ? -1
                    : db::ScalarInteger(c(), T("SELECT LIQUIDATION_ID FROM LIQUIDATIONS_IMPUTATIONS WHERE LIQUIDATION_IMPUTATION_ID = :L"),
                                        {{T("L"), id64(ligneId)}}, -1);
    market::TInstanceAffectationMarche marche(dm_, session_);
    for (const TPartMarche& p : split) {
        std::int64_t nomenclature = -1;
        try {
            // Adds the part to the market total, in the column chosen by the line's EPCP, and
            // returns the nomenclature id used by the two writes that follow.
            // SupprimerAffectationsMarche takes back from the column chosen in the same way, so
            // the two calls must stay symmetrical.
            nomenclature = marche->IncrementerCumul(p.rubriqueId, p.procedureId,
                                                    market::ColonneCumul(market::CumulMarche::Reverse, p.epcp), p.montant);
        } catch (const db::DbConflict&) {
            throw EDBMAJCumul(T("Mise à jour cumul impossible"));
        } catch (const db::DbDuplicateKey&) {
            // A duplicate key is treated like a conflict here, with the same exception, and not
            // like an ordinary database error.
            throw EDBMAJCumul(T("Mise à jour cumul impossible"));
        }
        // Without a nomenclature there is nothing to attach the part to: neither the liquidation
        // nor the reversement gets a row for it.
        if (nomenclature == -1) continue;
        // A zero part changes nothing on the liquidation and is skipped there, yet its row is
        // still inserted below. It is thus found again by LireMarcheReversement, while the print
        // leaves it out.
        if (liquidation != -1 && !p.montant.isZero()) MajReverseLiquidation(liquidation, nomenclature, p.epcp, p.montant);
        try {
            db::Run(c(),
                    T("INSERT INTO REVERSEMENT_SUR_MARCHE (REVERSEMENT_ID, NOMENCLATURE_MARCHE_ID, MONTANT, EPCP) "
                      "VALUES (:R, :N, :M, :E)"),
                    {{T("R"), id64(id)}, {T("N"), id64(nomenclature)}, {T("M"), p.montant}, {T("E"), p.epcp}});
        } catch (const db::DbConflict&) {
            throw EDBMAJCumul(T("Mise à jour cumul impossible"));
        } catch (const db::DbError& e) {
            dm_.ServerLogClient().AddMsgWarning(T("PILVO : Erreur à la création d'un reversement sur marché ") +
                                                    QString::fromUtf8(e.what()) + T(" TdmReversements.AjoutAffectationsMarche"),
                                                T("TdmReversements.AjoutAffectationsMarche"));
            // Logged with the database's text, then passed on unchanged so that the save fails;
            // continuing would leave the totals raised without the matching row.
            throw;
        }
    }
}

// Undoes what AjoutAffectationsMarche did, from the stored rows and not from the window's amounts,
// so what is given back is what was taken.
void TdmReversements::SupprimerAffectationsMarche(std::int64_t id, std::int64_t ligneId) {
    try {
        const TSplit lignes = LireMarcheReversement(id);
        // No market rows, nothing to undo: reversements without a market leave here without
        // touching the totals.
        if (lignes.empty()) return;
        const std::int64_t liquidation =
            ligneId < 0 ? -1
                        : db::ScalarInteger(c(),
                                            T("SELECT LIQUIDATION_ID FROM LIQUIDATIONS_IMPUTATIONS WHERE LIQUIDATION_IMPUTATION_ID = :L"),
                                            {{T("L"), id64(ligneId)}}, -1);
        market::TInstanceAffectationMarche marche(dm_, session_);
        for (const TPartMarche& p : lignes) {
            // For each row the market total goes down, then the liquidation's REVERSE by the same
            // amount, passed with a minus sign. The rows themselves are deleted only after the
            // loop, once their amounts have been used.
            marche->DecrementerCumul(p.nomenclatureId, market::ColonneCumul(market::CumulMarche::Reverse, p.epcp), p.montant);
            if (liquidation != -1 && !p.montant.isZero()) MajReverseLiquidation(liquidation, p.nomenclatureId, p.epcp, -p.montant);
        }
        db::Run(c(), T("DELETE FROM REVERSEMENT_SUR_MARCHE WHERE REVERSEMENT_ID = :R"), {{T("R"), id64(id)}});
    } catch (const db::DbConflict&) {
        refusCumul();
    } catch (const db::DbError&) {
        throw EDBMAJImpossible(T("Erreur lors de la mise à jour des informations de marche"));
    }
}

void TdmReversements::MajReverseLiquidation(std::int64_t liquidationId, std::int64_t nomenclatureId, const QString& epcp,
                                            Currency montant) {
    // A relative update: another user's reversement of the same market line counts too.
    try {
        // Only the assignment not given to a re-assignment is updated, the same condition as in
        // the reads of the bounds. A positive amount takes from the market line and a negative one
        // gives back: REVERSE 70 with 30 becomes 100, and with -30 becomes 40.
        db::Run(c(),
                T("UPDATE LIQUIDATION_SUR_MARCHE LM JOIN LIQUIDATIONS_AFFECTATIONS LA ON LA.LIQUIDATION_AFFECTATION_ID = "
                  "LM.LIQUIDATION_AFFECTATION_ID SET LM.REVERSE = LM.REVERSE + :M WHERE LA.LIQUIDATION_ID = :L "
                  "AND LA.DONNE_A_REAFFECTATION_ID IS NULL AND LM.NOMENCLATURE_MARCHE_ID = :N AND LM.EPCP = :E"),
                {{T("M"), montant}, {T("L"), id64(liquidationId)}, {T("N"), id64(nomenclatureId)}, {T("E"), epcp}});
    } catch (const db::DbConflict&) {
        refusCumul();
    } catch (const db::DbError&) {
        throw EDBMAJImpossible(T("Erreur à la mise à jour de la liquidation sur marche"));
    }
}

// ---- the save frames ----

TResultat TdmReversements::Enregistrer(int mode, const TSaisieReversement& s, const TReversementLu& lue,
                                       const std::function<bool()>& confirmerOuverture) {
    TResultat r;
    // A modification whose budget line could not be shown has no line to check again: refused.
    if (mode == 1 && lue.ligneId >= 0 && s.ligneId < 0) {
        // A message goes with this refusal, whereas the refused opening further down returns none,
        // since the user has just answered that question himself.
        r.issue = Issue::Refusee;
        r.message = textes::LigneIncorrecte();
        return r;
    }
    // The question on a budget line not open is asked before the save's transaction opens.
    bool ouvertureAcceptee = false;
    // Only a creation with neither a liquidation line nor an existing budget line needs a line to
    // be opened. A missing confirmation function counts as a no, so nothing is opened without
    // consent.
    if (mode == 0 && s.ligneId < 0 && s.imputationId < 0) {
        if (!confirmerOuverture || !confirmerOuverture()) {
            r.issue = Issue::Refusee;
            return r;
        }
        ouvertureAcceptee = true;
    }
    const bool epcp = AvecEpcp();
    QString refus;
    std::int64_t id = mode == 1 ? lue.id : -1;
    // Keeps the text in `refus` before it throws. After the frame, a non-empty `refus` is what
    // separates a refusal with a reason from a save that could not be completed.
    const auto refuser = [&](const QString& m) {
        refus = m;
        throw EDBMAJImpossible(m);
    };
    // The checks and the writes share one body, so the locks taken by the first protect what the
    // second relies on. The body may run again after a conflict, and so must not depend on
    // anything a failed run has left behind.
    const ResultatSauvegarde sv = SauverAvecReprises<EDBMAJCumul>(
        dm_, 3,
        [&] {
            // Set again at the start of each run: a creation that failed had put the id of its
            // abandoned insert there, and LiquidationEstUtilisable below must not ignore that one.
            id = mode == 1 ? lue.id : -1;
            try {
                // Amounts with more decimals than the session allows are refused before any lock
                // is taken, for the reversement and for each part of its split.
                ControlerDecimales(s.montant, session_, T("Montant"));
                for (const TPartMarche& p : s.marche) ControlerDecimales(p.montant, session_, T("Montant du marché"));
            } catch (const EMontantDecimales& e) {
                refuser(e.Message());
            }
            if (s.ligneId >= 0) {
                // The line is locked first: a second user's save on it waits here, then reads what the
                // first one left.
                db::Exists(c(), T("SELECT 1 FROM LIQUIDATIONS_IMPUTATIONS WHERE LIQUIDATION_IMPUTATION_ID = :L FOR UPDATE"),
                           {{T("L"), id64(s.ligneId)}});
                const Currency reste = MontantReversable(s.ligneId);
                QString m;
                // A changed remainder is reported first, even if the amount would still fit:
                // offered 100, now 80, entered 60 is refused so that the user refreshes. With 100
                // offered and still left, an entry of 120 gives the overrun text.
                if (reste != s.montantOffert)
                    m = textes::MontantModifie();
                else if (reste < s.montant)
                    m = textes::Depassement();
                // Added to the previous message and not put in its place: another user's pending
                // reversement is often also the cause of the changed amount, and the user then
                // sees both.
                if (!LiquidationEstUtilisable(s.ligneId, id, -1))
                    m = m.isEmpty() ? textes::LigneReservee() : m + QLatin1Char('\r') + textes::LigneReservee();
                if (!m.isEmpty()) refuser(m);
                // Each line of the split within its bound, not only their total: a negative line
                // would give back to the market line what no reversement took from it.
                if (epcp && s.avecMarche) {
                    const QString horsBornes = ControlerLignesMarche(s.marche, s.ligneId, mode == 1 ? lue.id : -1);
                    if (!horsBornes.isEmpty()) refuser(horsBornes);
                }
            }
            if (mode == 0) {
                // Three sources for the budget line of a new reversement: that of the liquidation
                // line, the one chosen in the window, which is checked again under a lock, or one
                // opened now with the user's consent.
                int imputation = s.imputationId;
                if (s.ligneId >= 0) {
                    imputation = GetImputationID(s.ligneId);
                } else if (imputation >= 0) {
                    // A locking read: the line found stays until the commit; one deleted meanwhile is not found.
                    if (!db::Exists(c(), T("SELECT 1 FROM IMPUTATIONS WHERE IMPUTATION_ID = :I LOCK IN SHARE MODE"),
                                    {{T("I"), imputation}}))
                        refuser(textes::LigneFermee());
                } else if (ouvertureAcceptee) {
                    // Done within the save, not when the question was asked, so a save that fails
                    // does not leave an empty budget line behind.
                    imputation = TrouverOuCreerImputation(s.serviceReferenceId, s.domaineId, s.activiteId, s.compteReferenceId);
                    if (imputation < 0) refuser(textes::LigneIncorrecte());
                }
                id = AjouterReversement(s, imputation);
            } else {
                // Checked before the update, and with its own text, since the slip may have been
                // made after the window was opened.
                if (FaitPartieBordereau(lue.id)) refuser(textes::SurBordereauModification());
                ModifierReversement(lue.id, s, lue);
            }
            // The last check comes after the writes, on the REVERSE amounts they have just raised.
            // With 100 on the market line, 90 reversed and 20 added, 110 > 100 throws and the
            // writes are not kept.
            if (epcp && s.ligneId >= 0 && MarcheLiquidationDepassee(s.ligneId)) refuser(textes::MarcheDepasse());
        },
        [this](const QString& m) { dm_.ServerLogClient().AddMsgInfo(m, T("TfrmDetailReversement.ValiderSaisie")); });
    // The id is returned only for a successful save; for a modification it is that of the
    // reversement read.
    if (sv.issue == IssueSauvegarde::Sauvee) {
        r.issue = Issue::Sauvee;
        r.id = id;
    } else if (!refus.isEmpty()) {
        r.issue = Issue::Refusee;
        r.message = refus;
    } else {
        r.issue = Issue::Epuisee;
        // The save was given up without a refusal of ours: the frame's own message is used, or a
        // general text if it has none, so the user never gets an empty explanation.
        r.message = sv.message.isEmpty() ? TexteSauvegardeImpossible() : sv.message;
    }
    return r;
}

TResultat TdmReversements::Supprimer(std::int64_t id) {
    TResultat r;
    // Set just before the throw, because the frame's result alone does not say that the failure
    // was this refusal.
    bool surOrdre = false;
    const ResultatSauvegarde sv = SauverAvecReprises<EDBMAJCumul>(
        dm_, 3,
        [&] {
            if (FaitPartieBordereau(id)) {
                surOrdre = true;
                throw EDBMAJImpossible(textes::SurBordereauSuppression());
            }
            // Reads the liquidation line from the database, under a lock, as the caller gives only
            // the id. A reversement without prior mandate has none and gives -1, so only its
            // market totals are restored.
            const std::int64_t ligne = db::ScalarInteger(
                c(), T("SELECT COALESCE(LIQUIDATION_IMPUTATION_ID, -1) FROM REVERSEMENTS WHERE REVERSEMENT_ID = :ID FOR UPDATE"),
                {{T("ID"), id64(id)}}, -1);
            SupprimerReversement(id, ligne);
        },
        [this](const QString& m) { dm_.ServerLogClient().AddMsgInfo(m, T("TfrmVisuReversements.Delete")); });
    // Success first, then the refusal because of an order, and any other failure as Epuisee with
    // the frame's message.
    r.issue = sv.issue == IssueSauvegarde::Sauvee ? Issue::Sauvee : surOrdre ? Issue::Refusee : Issue::Epuisee;
    r.message = surOrdre ? textes::SurBordereauSuppression() : sv.message;
    r.id = id;
    return r;
}

// ---- the list ----

QString TdmReversements::criteres(int selection, const QString& valeur, db::NamedValues& v) const {
    // Indexed by the selection kind, so the positions must follow the kinds used by the list; slot
    // 0 means "all" and is never read, thanks to the range test below.
    static const char* const colonnes[] = {nullptr, "I.SERVICE_ID", "I.DOMAINE_ID", "I.ACTIVITE_ID", "I.COMPTE_ID",
                                           "R.FOURNISSEUR_ID"};
    if (selection >= 1 && selection <= 5) {
        // "-1", nothing chosen, matches no row (no id is negative).
        bool ok = false;
        const long long n = valeur.trimmed().toLongLong(&ok);
        v.push_back({T("VAL"), ok ? n : -1LL});
        return T(" AND ") + T::fromLatin1(colonnes[selection]) + T(" = :VAL");
    }
    // The credit note search is a "contains" without regard to case: both the column and the value
    // are put in upper case. LikePattern and LikeCondition are used as a pair.
    if (selection == 6) {
        v.push_back({T("VAL"), db::LikePattern(valeur.toUpper(), db::LikeMatch::Contains)});
        return T(" AND ") + db::LikeCondition(T("UPPER(COALESCE(R.NO_FACTURE, ''))"), T("VAL"));
    }
    // For "all" and unknown kinds there is no filter, and no :VAL has been added either: the
    // parameter is bound only when the returned condition names it.
    return {};
}

namespace {
// The reversements with their budget line's codes and supplier, within the user's restrictions.
QString selectReversements(const QString& condition) {
    // lireLigne reads these columns by position, so adding or moving one here means changing the
    // indexes there. The aliases are used too, as sort keys of the paged grid. Domain, activity
    // and supplier are outer joins, so a reversement that lacks one of them is not lost. The text
    // ends with the restrictions, and callers may add further AND conditions after it.
    return T("SELECT R.REVERSEMENT_ID, SR.CODE AS SCODE, D.CODE AS DCODE, A.CODE AS ACODE, CR.NUMERO AS CNUMERO, R.MONTANT, "
             "F.RAISON_SOCIALE, R.DEMATERIALISE, R.LIQUIDATION_IMPUTATION_ID, R.FOURNISSEUR_ID, R.IMPUTATION_ID, R.REFERENCE, "
             "R.COMMENTAIRE, R.NO_FACTURE, R.NB_PIECES, R.MARCHE, R.DATE_SAISIE, R.ORDRE_REVERSEMENT_ID "
             "FROM REVERSEMENTS R JOIN IMPUTATIONS I ON I.IMPUTATION_ID = R.IMPUTATION_ID "
             "JOIN SERVICES S ON S.SERVICE_ID = I.SERVICE_ID "
             "JOIN SERVICES_REFERENCES SR ON SR.SERVICE_REFERENCE_ID = S.SERVICE_REFERENCE_ID "
             "JOIN COMPTES C ON C.COMPTE_ID = I.COMPTE_ID JOIN COMPTES_REFERENCES CR ON CR.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID "
             "LEFT JOIN DOMAINES D ON D.DOMAINE_ID = I.DOMAINE_ID LEFT JOIN ACTIVITES A ON A.ACTIVITE_ID = I.ACTIVITE_ID "
             "LEFT JOIN FOURNISSEURS F ON F.FOURNISSEUR_ID = R.FOURNISSEUR_ID WHERE ") +
           condition + T(" AND R.ETABLISSEMENT_ID = :ETAB AND") + T::fromLatin1(kRestrictions);
}
}  // namespace

TdmReversements::TRequete TdmReversements::RequeteListe(int selection, const QString& valeur, int tri) {
    TRequete q;
    q.valeurs = restrictions();
    const QString filtre = criteres(selection, valeur, q.valeurs);
    // The id closes both orders, so reversements entered on the same day, or on the same budget
    // line, keep the same sequence at each reading.
    q.sql = selectReversements(T("R.ORDRE_REVERSEMENT_ID IS NULL")) + filtre +
            (tri == 1 ? T(" ORDER BY SR.CODE, D.CODE, A.CODE, CR.NUMERO, R.REVERSEMENT_ID")
                      : T(" ORDER BY R.DATE_SAISIE, R.REVERSEMENT_ID"));
    return q;
}

namespace {
// The indexes follow the column order of selectReversements. A null line, supplier or budget line
// becomes -1, the value the rest of the class tests for, and a non-null order id becomes the flag
// surOrdre.
TReversementLu lireLigne(db::Query& q) {
    TReversementLu r;
    r.id = q.Fields(0).AsLargeInt();
    r.codeService = q.Fields(1).AsString().trimmed();
    r.codeDomaine = q.Fields(2).AsString().trimmed();
    r.codeActivite = q.Fields(3).AsString().trimmed();
    r.numeroCompte = q.Fields(4).AsString().trimmed();
    r.montant = q.Fields(5).AsCurrency();
    r.raisonSociale = q.Fields(6).AsString();
    r.dematerialise = q.Fields(7).AsString().trimmed().toUpper() == T("O");
    r.ligneId = q.Fields(8).IsNull() ? -1 : q.Fields(8).AsLargeInt();
    r.fournisseurId = q.Fields(9).IsNull() ? -1 : q.Fields(9).AsLargeInt();
    r.imputationId = q.Fields(10).IsNull() ? -1 : q.Fields(10).AsInteger();
    r.reference = q.Fields(11).AsString();
    r.commentaire = q.Fields(12).AsString();
    r.noAvoir = q.Fields(13).AsString();
    r.nbPieces = q.Fields(14).AsInteger();
    r.marche = q.Fields(15).AsString().trimmed().toUpper() == T("O");
    r.dateSaisie = q.Fields(16).AsDate();
    r.surOrdre = !q.Fields(17).IsNull();
    return r;
}
}  // namespace

// Gives the grid the same rows as RequeteListe, but hands the order over as a list of keys and not
// as SQL text, since the paged query needs it apart from the statement. The two must be kept
// alike.
void TdmReversements::DefinirRequeteGrilleVisu(db::PagedQuery& q, int selection, const QString& valeur, int tri) {
    db::NamedValues v = restrictions();
    const QString filtre = criteres(selection, valeur, v);
    std::vector<db::OrderKey> ordre;
    if (tri == 1)
        ordre = {{T("SCODE")}, {T("DCODE")}, {T("ACODE")}, {T("CNUMERO")}};
    else
        ordre = {{T("DATE_SAISIE")}};
    // The id makes the order unique: with equal dates alone, a page boundary could fall between
    // rows that have no fixed sequence.
    ordre.push_back({T("REVERSEMENT_ID")});
    q.Close();
    q.SetSQL(selectReversements(T("R.ORDRE_REVERSEMENT_ID IS NULL")) + filtre, ordre);
    for (const db::NamedValue& x : v) q.ParamByName(x.name).SetValue(x.value);
    q.Open();
}

std::vector<TReversementLu> TdmReversements::Liste(int selection, const QString& valeur, int tri) {
    const TRequete rq = RequeteListe(selection, valeur, tri);
    std::vector<TReversementLu> l;
    auto q = db::OpenStatement(c(), rq.sql, rq.valeurs);
    for (q->First(); !q->Eof(); q->Next()) l.push_back(lireLigne(*q));
    return l;
}

std::vector<std::pair<QString, QString>> TdmReversements::RemplirValeursSelection(int selection) {
    std::vector<std::pair<QString, QString>> r;
    // `pending` keeps only the values met on reversements without an order; the supplier case
    // empties it.
    QString id, libelle, ordre, pending = T(" AND R.ORDRE_REVERSEMENT_ID IS NULL");
    switch (selection) {
        case 1: id = T("I.SERVICE_ID"), libelle = T("CONCAT(SR.CODE, ' - ', SR.LIBELLE)"), ordre = T("SR.CODE"); break;
        case 2: id = T("I.DOMAINE_ID"), libelle = T("CONCAT(D.CODE, ' - ', D.LIBELLE)"), ordre = T("D.CODE"); break;
        case 3: id = T("I.ACTIVITE_ID"), libelle = T("CONCAT(A.CODE, ' - ', A.LIBELLE)"), ordre = T("A.CODE"); break;
        case 4: id = T("I.COMPTE_ID"), libelle = T("CONCAT(CR.NUMERO, ' - ', CR.LIBELLE)"), ordre = T("CR.NUMERO"); break;
        case 5:
            id = T("R.FOURNISSEUR_ID"), libelle = T("F.RAISON_SOCIALE"), ordre = T("F.RAISON_SOCIALE");
            pending.clear();  // the suppliers of all the establishment's reversements
            break;
        // "All" and the credit note have no list of values to choose from.
        default: return r;
    }
    try {
        // The sort expression is selected as a third column because DISTINCT allows ordering only
        // by what is selected; ORDER BY 3 refers to it. The IS NOT NULL on the id leaves out the
        // reversements without domain or activity, which would otherwise give an empty choice.
        auto q = db::OpenStatement(
            c(),
            T("SELECT DISTINCT ") + id + T(", ") + libelle + T(", ") + ordre +
                T(" FROM REVERSEMENTS R JOIN IMPUTATIONS I ON I.IMPUTATION_ID = R.IMPUTATION_ID "
                  "JOIN SERVICES S ON S.SERVICE_ID = I.SERVICE_ID "
                  "JOIN SERVICES_REFERENCES SR ON SR.SERVICE_REFERENCE_ID = S.SERVICE_REFERENCE_ID "
                  "JOIN COMPTES C ON C.COMPTE_ID = I.COMPTE_ID JOIN COMPTES_REFERENCES CR ON CR.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID "
                  "LEFT JOIN DOMAINES D ON D.DOMAINE_ID = I.DOMAINE_ID LEFT JOIN ACTIVITES A ON A.ACTIVITE_ID = I.ACTIVITE_ID "
                  "JOIN FOURNISSEURS F ON F.FOURNISSEUR_ID = R.FOURNISSEUR_ID WHERE R.ETABLISSEMENT_ID = :ETAB AND ") +
                id + T(" IS NOT NULL") + pending + T(" AND") + T::fromLatin1(kRestrictions) + T("ORDER BY 3"),
            restrictions());
        for (q->First(); !q->Eof(); q->Next()) r.emplace_back(q->Fields(0).AsString(), q->Fields(1).AsString());
    } catch (const std::exception&) {
        dm_.ServerLogClient().AddMsgInfo(T("PILVO : Impossible de remplir la Combo de sélection dans VisuReversements"),
                                         T("TdmReversements.RemplirValeursSelection"));
    }
    return r;
}

// Also finds a reversement already on an order, with surOrdre set, so that the caller can tell
// this case from a deleted one. False means deleted or outside the user's restrictions, and `r` is
// then left as it was.
bool TdmReversements::LireReversement(std::int64_t id, TReversementLu& r) {
    db::NamedValues v = restrictions();
    v.push_back({T("ID"), id64(id)});
    auto q = db::OpenStatement(c(), selectReversements(T("R.REVERSEMENT_ID = :ID")), v);
    if (q->Eof()) return false;
    r = lireLigne(*q);
    return true;
}

// Returns -1 without a current row, 0 unchanged, 1 changed, 2 no longer found, 3 put on an order.
// Only the supplier's name and the amount are compared. `fraiche` is filled for 0, 1 and 3, so the
// caller can show the new state.
int TdmReversements::InfosReversementCourantInchangees(const TReversementLu& ligne, TReversementLu& fraiche) {
    if (ligne.id < 0) return -1;
    try {
        if (!LireReversement(ligne.id, fraiche)) return 2;
    } catch (const std::exception&) {
        dm_.ServerLogClient().AddMsgInfo(T("PILVO : Erreur à la lecture des infos d'un reversement"),
                                         T("TdmReversements.InfosReversementCourantInchangees"));
        // Passed on after logging: none of the codes means "could not read".
        throw;
    }
    if (fraiche.surOrdre) return 3;
    return fraiche.raisonSociale.trimmed() == ligne.raisonSociale.trimmed() && fraiche.montant == ligne.montant ? 0 : 1;
}

// ---- the prints ----

TdmReversements::TRequete TdmReversements::RequeteEdition(int kind, int selection, const QString& valeur, int tri) {
    db::NamedValues v = restrictions();
    const QString filtre = criteres(selection, valeur, v);
    // The market version gives one row per non-zero market line and so repeats the reversement's
    // own columns; a reversement with two such lines comes out twice, and one without any does not
    // come out at all. The id stands before the market sort keys, which keeps the rows of one
    // reversement together for the report's grouping.
    const bool marche = kind == 1;
    QString sql =
        T("SELECT R.REVERSEMENT_ID, SR.CODE AS SERVICE, CR.NUMERO AS COMPTE, D.CODE AS DOMAINE, A.CODE AS ACTIVITE, R.MONTANT, "
          "R.DATE_SAISIE AS DATESAISIE, R.REFERENCE, R.NB_PIECES AS NOMBREPIECES, F.RAISON_SOCIALE AS FOURNISSEUR, R.NO_FACTURE") +
        (marche ? T(", RM.LIBELLE, RM.CODE, PA.LIBELLE_ABREGE, RS.EPCP, RS.MONTANT AS MONTANTMARCHE") : T()) +
        T(" FROM REVERSEMENTS R JOIN IMPUTATIONS I ON I.IMPUTATION_ID = R.IMPUTATION_ID "
          "JOIN SERVICES S ON S.SERVICE_ID = I.SERVICE_ID "
          "JOIN SERVICES_REFERENCES SR ON SR.SERVICE_REFERENCE_ID = S.SERVICE_REFERENCE_ID "
          "JOIN COMPTES C ON C.COMPTE_ID = I.COMPTE_ID JOIN COMPTES_REFERENCES CR ON CR.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID "
          "LEFT JOIN DOMAINES D ON D.DOMAINE_ID = I.DOMAINE_ID LEFT JOIN ACTIVITES A ON A.ACTIVITE_ID = I.ACTIVITE_ID "
          "LEFT JOIN FOURNISSEURS F ON F.FOURNISSEUR_ID = R.FOURNISSEUR_ID ") +
        (marche ? T("JOIN REVERSEMENT_SUR_MARCHE RS ON RS.REVERSEMENT_ID = R.REVERSEMENT_ID AND RS.MONTANT <> 0 "
                    "JOIN NOMENCLATURES_MARCHES N ON N.NOMENCLATURE_MARCHE_ID = RS.NOMENCLATURE_MARCHE_ID "
                    "LEFT JOIN RUBRIQUES_MARCHES RM ON RM.RUBRIQUE_MARCHE_ID = N.RUBRIQUE_MARCHE_ID "
                    "LEFT JOIN PROCEDURES_ACHATS PA ON PA.PROCEDURE_ACHAT_ID = N.PROCEDURE_ACHAT_ID ")
                : T()) +
        // The print keeps to the list's restrictions: a user never prints what he may not see.
        T("WHERE R.ORDRE_REVERSEMENT_ID IS NULL AND R.ETABLISSEMENT_ID = :ETAB AND") + T::fromLatin1(kRestrictions) + filtre +
        (tri == 1 ? T(" ORDER BY SR.CODE, CR.NUMERO, R.REVERSEMENT_ID") : T(" ORDER BY R.DATE_SAISIE, R.REVERSEMENT_ID")) +
        (marche ? T(", RM.CODE, PA.LIBELLE_ABREGE, RS.EPCP") : T());
    return {sql, v};
}

// Loads the caller's query for the reports, which read the columns by alias. The SQL must be set
// before the values are bound, as these belong to the parameters of the new text.
void TdmReversements::PreparerEdition(db::Query& q, int kind, int selection, const QString& valeur, int tri) {
    const TRequete rq = RequeteEdition(kind, selection, valeur, tri);
    q.Close();
    q.SetSQL(rq.sql);
    db::Bind(q, rq.valeurs);
    q.Open();
}

// The same rows as PreparerEdition, returned as plain structures. They are read by position, so
// the order of the columns in RequeteEdition counts here, while the reports depend on the names.
std::vector<TdmReversements::TLigneEdition> TdmReversements::Edition(int kind, int selection, const QString& valeur, int tri) {
    const bool marche = kind == 1;
    const TRequete rq = RequeteEdition(kind, selection, valeur, tri);
    std::vector<TLigneEdition> l;
    auto q = db::OpenStatement(c(), rq.sql, rq.valeurs);
    for (q->First(); !q->Eof(); q->Next()) {
        TLigneEdition e;
        e.id = q->Fields(0).AsLargeInt();
        e.service = q->Fields(1).AsString().trimmed();
        e.compte = q->Fields(2).AsString().trimmed();
        e.domaine = q->Fields(3).AsString().trimmed();
        e.activite = q->Fields(4).AsString().trimmed();
        e.montant = q->Fields(5).AsCurrency();
        e.dateSaisie = q->Fields(6).AsDate();
        e.reference = q->Fields(7).AsString();
        e.nbPieces = q->Fields(8).AsInteger();
        e.fournisseur = q->Fields(9).AsString();
        e.noAvoir = q->Fields(10).AsString();
        // Columns 11 to 15 exist only in the market version of the statement; for the other kind
        // the fields keep their initial values.
        if (marche) {
            e.rubriqueLibelle = q->Fields(11).AsString();
            e.rubriqueCode = q->Fields(12).AsString();
            e.procedure = q->Fields(13).AsString();
            e.epcp = q->Fields(14).AsString();
            e.montantMarche = q->Fields(15).AsCurrency();
        }
        l.push_back(e);
    }
    return l;
}

}  // namespace qor::pilvo::reversements
