/*
 * Reads, checks, saves, deletes, lists and prints re-imputations, which move all or part of the
 * amount of an expense line or a revenue line onto other budget lines. The combos and line
 * readings offer a source with its remaining amount, the two Controler methods test the entry, and
 * Enregistrer writes the header, then its receiving lines, then the budgetary flag. Every save or
 * deletion runs in SauverAvecReprises: EDBMAJCumul asks for another attempt, EDBMAJImpossible ends
 * them. A change to an existing re-imputation needs InfosReimputationCouranteInchangees called
 * first, because it takes the fingerprint that Enregistrer compares under lock. The list, the
 * grid, the selection values and the print all build their SQL from Parties, so a change of scope
 * or restriction there reaches them all.
 */
#include "pilvo/corrections/reimputations/reimputations.h"

#include <set>

#include "framework/exceptions.h"
#include "framework/main_data_module.h"
#include "framework/server_log.h"
#include "framework/tools.h"
#include "pilvo/corrections/reversements/reversements.h"
#include "pilvo/expenses/liquidations/lookups.h"
#include "pilvo/shell/main_services.h"
#include "pilvo/shell/save_loop.h"
#include "platform/db/db_error.h"

namespace qor::pilvo::reimputations {

using T = QString;

namespace textes {
// Each of these accessors builds its text on the first call and then hands out a reference to the
// same object, so a caller may keep the reference.
const QString& Depassement() {
    static const QString t = T("Dépassement du montant à réimputer.");
    return t;
}
// Enregistrer gives this text when the amount read under lock differs from the one the window
// offered, whether it went up or down.
const QString& MontantModifie() {
    static const QString t = T("Le montant à réimputer a été modifié par un autre utilisateur.\rVeuillez annuler votre "
                               "saisie et rafraîchir votre affichage");
    return t;
}
// The reversals' own text is reused because Enregistrer tests a mandate source with the reversals'
// module, where a pending reversal and a pending re-imputation compete for the same line.
const QString& MandatReserve() { return reversements::textes::LigneReservee(); }
const QString& RecetteReservee() {
    static const QString t = T("Une réduction de recette ou une réimputation vient d'être créé par un autre utilisateur "
                               "pour cette recette.Choisissez une autre recette ou annulez votre saisie");
    return t;
}
// Certification is tested before validation in Enregistrer, so a re-imputation that has both a
// certificate and a number gets this text and not the next one.
const QString& Certifiee() {
    static const QString t = T("La réimputation a été incluse sur un certificat de réimputation et ne peut donc plus être "
                               "modifiée ! Pensez à rafraîchir votre affichage.");
    return t;
}
const QString& Validee() {
    static const QString t = T("La réimputation a été validée et ne peut donc plus être modifiée ! Pensez à rafraîchir "
                               "votre affichage.");
    return t;
}
const QString& Supprimee() {
    static const QString t = T("La réimputation a été supprimée par un autre utilisateur !\rPensez à rafraîchir votre "
                               "affichage.");
    return t;
}
const QString& CertifieeSuppression() {
    static const QString t = T("Cette réimputation a été incluse sur un certificat de réimputation et ne peut donc pas "
                               "être supprimée. Pensez à rafraichir vos données.");
    return t;
}
const QString& ValideeSuppression() {
    static const QString t = T("Cette réimputation a été validée et ne peut donc pas être supprimée. Pensez à rafraichir "
                               "vos données.");
    return t;
}
// Serves two cases in Enregistrer: the fingerprint no longer matches what the window loaded, or
// the attempts ran out on concurrent updates.
const QString& SauvegardeImpossible() {
    static const QString t = T("Les informations que vous manipulez ont été modifiées par un autre utilisateur et ne "
                               "peuvent pas être sauvegardées. Veuillez annuler votre saisie et rafraîchir votre affichage");
    return t;
}
const QString& RecetteExterneUneLigne() {
    static const QString t = T("Une recette externe se réimpute en une seule ligne, sur son service et son compte, pour "
                               "tout le montant à réimputer.");
    return t;
}
}  // namespace textes

namespace {

// std::int64_t is long on some platforms and long long on others; the cast gives db::Value the
// same type everywhere.
db::Value id64(std::int64_t id) { return db::Value(static_cast<long long>(id)); }
// The structures use -1 for "no domain", "no activity" or "no source"; here it becomes an SQL
// null. Zero is kept as an id.
db::Value idOuNull(std::int64_t id) { return id < 0 ? db::Value() : id64(id); }

// The user's three restrictions on a budget line of alias `i` (a missing domain or activity passes).
QString restriction(const QString& i) {
    // Needs :RS, :RD, :RA bound, which restrictions() supplies. The service has no null branch, so
    // a budget line without a service is excluded. The text starts and ends with a space, which
    // lets callers glue a bare AND to either side.
    return T(" EXISTS (SELECT 1 FROM SERVICE_RESTRICTION XS WHERE XS.SERVICE_ID = %1.SERVICE_ID AND XS.RESTRICTION_SERVICE_ID = :RS) "
             "AND (%1.DOMAINE_ID IS NULL OR EXISTS (SELECT 1 FROM DOMAINE_RESTRICTION XD WHERE XD.DOMAINE_ID = %1.DOMAINE_ID "
             "AND XD.RESTRICTION_DOMAINE_ID = :RD)) "
             "AND (%1.ACTIVITE_ID IS NULL OR EXISTS (SELECT 1 FROM ACTIVITE_RESTRICTION XA WHERE XA.ACTIVITE_ID = %1.ACTIVITE_ID "
             "AND XA.RESTRICTION_ACTIVITE_ID = :RA)) ")
        .arg(i);
}

// The codes of the budget line `ligne` (an IMPUTATION_ID expression) under the alias suffix `n`.
QString codes(const QString& ligne, const QString& n) {
    // Domain and activity are left joins because a budget line may have neither; the service and
    // account joins are inner, so a line lacking one of them drops out of the result. An empty
    // suffix gives the aliases I, S, SR, C, CR, D, A and "2" gives I2, S2 and so on, so both ends
    // of a re-imputation can be joined in one statement.
    return T(" JOIN IMPUTATIONS I%2 ON I%2.IMPUTATION_ID = %1 JOIN SERVICES S%2 ON S%2.SERVICE_ID = I%2.SERVICE_ID "
             "JOIN SERVICES_REFERENCES SR%2 ON SR%2.SERVICE_REFERENCE_ID = S%2.SERVICE_REFERENCE_ID "
             "JOIN COMPTES C%2 ON C%2.COMPTE_ID = I%2.COMPTE_ID "
             "JOIN COMPTES_REFERENCES CR%2 ON CR%2.COMPTE_REFERENCE_ID = C%2.COMPTE_REFERENCE_ID "
             "LEFT JOIN DOMAINES D%2 ON D%2.DOMAINE_ID = I%2.DOMAINE_ID LEFT JOIN ACTIVITES A%2 ON A%2.ACTIVITE_ID = I%2.ACTIVITE_ID ")
        .arg(ligne, n);
}

// A revenue line RI with its revenue or invoice and the order O that carries it.
const char* const kRecetteOrdonnee =
    " FROM RECETTES_IMPUTATIONS RI LEFT JOIN RECETTES_SAISIES RS ON RS.RECETTE_SAISIE_ID = RI.RECETTE_SAISIE_ID "
    "LEFT JOIN FACTURES_EXT F ON F.FACTURE_EXT_ID = RI.FACTURE_EXT_ID "
    "JOIN ORDRES_RECETTES O ON O.ORDRE_RECETTES_ID = COALESCE(RS.ORDRE_RECETTES_ID, F.ORDRE_RECETTES_ID) ";

// No pending reduction (other than :RED) nor pending re-imputation (other than :REIMP) on RI.
const char* const kRecetteLibre =
    " NOT EXISTS (SELECT 1 FROM ANNULS_RECETTES_SAISIES AX WHERE AX.RECETTE_IMPUTATION_ID = RI.RECETTE_IMPUTATION_ID "
    "AND AX.ORDRE_ANNUL_RECETTE_ID IS NULL AND AX.ANNUL_RECETTE_SAISIE_ID <> :RED) "
    "AND NOT EXISTS (SELECT 1 FROM AVOIRS_EXT VX WHERE VX.RECETTE_IMPUTATION_ID = RI.RECETTE_IMPUTATION_ID "
    "AND VX.ORDRE_ANNUL_RECETTE_ID IS NULL) "
    "AND NOT EXISTS (SELECT 1 FROM REIMPUTATIONS RX WHERE RX.RECETTE_IMPUTATION_ID = RI.RECETTE_IMPUTATION_ID "
    "AND RX.CERTIFICAT_REIMPUTATION_ID IS NULL AND RX.NUMERO IS NULL AND RX.REIMPUTATION_ID <> :REIMP) ";

// An order's line that may start a re-imputation: not rejected, not of a reversal revenue ("X") or
// an external order sent back ("T"); a receiving line only of a re-imputation frozen and not rejected.
const char* const kRecetteEligible =
    " O.REJET_ID IS NULL AND O.ETABLISSEMENT_ID = :ETAB AND (RS.ORIGINE IS NULL OR UPPER(RS.ORIGINE) <> 'X') "
    "AND (F.FACTURE_EXT_ID IS NULL OR O.ORIGINE IS NULL OR UPPER(O.ORIGINE) <> 'T') "
    "AND (RI.REIMPUTATION_ID IS NULL OR EXISTS (SELECT 1 FROM REIMPUTATIONS RM WHERE RM.REIMPUTATION_ID = RI.REIMPUTATION_ID "
    "AND RM.REJET_ID IS NULL AND (RM.CERTIFICAT_REIMPUTATION_ID IS NOT NULL OR RM.NUMERO IS NOT NULL))) AND ";

// The list's columns over the parts' aliases.
const char* const kColonnesListe =
    "R.REIMPUTATION_ID, :TYPE AS TYPE, R.BUDGETAIRE AS RBUDGETAIRE, B.NUMERO AS BNUMERO, M.NUMERO AS NUMERO_PIECE, "
    "I.SERVICE_ID, SR.CODE AS SRCODE, I.DOMAINE_ID, D.CODE AS DCODE, I.ACTIVITE_ID, A.CODE AS ACODE, "
    "I.COMPTE_ID, CR.NUMERO AS COREFNUMERO, SUM(X.MONTANT) AS SOMME";

// A line that comes from an external invoice has its own stored function for the amount left. The
// expression reads the alias RI, so the statement that embeds it must name RECETTES_IMPUTATIONS
// that way.
const char* const kMontantRecette =
    "CASE WHEN RI.FACTURE_EXT_ID IS NULL THEN MONTANT_AREDUIRE(RI.RECETTE_IMPUTATION_ID) "
    "ELSE MONTANT_AREDUIRE_EXT(RI.RECETTE_IMPUTATION_ID) END";

// Takes four consecutive columns starting at `service`, in the order service, domain, activity,
// account: called with 1, it reads columns 1 to 4. A query that feeds it must keep that order.
QString texteLigne(db::Query& q, int service, Currency montant) {
    return q.Fields(service).AsString().trimmed() + T(" - ") + q.Fields(service + 1).AsString().trimmed() + T(" - ") +
           q.Fields(service + 2).AsString().trimmed() + T(" - ") + q.Fields(service + 3).AsString().trimmed() + T(" (") +
           MontantToStr(montant) + T(")");
}

// The order key "id-kind" split; kind 1 entered revenues, 2 external invoices.
std::pair<std::int64_t, int> cle(const QString& k) {
    // "9001-2" has its hyphen at 4, so the left part gives order 9001 and the rest gives kind 2. A
    // key without a hyphen, the empty one included, gives order -1 and kind 0;
    // RecetteEstUtilisable takes such a negative order as "whatever the order".
    const int tiret = k.indexOf(QLatin1Char('-'));
    if (tiret < 0) return {-1, 0};
    return {k.left(tiret).toLongLong(), k.mid(tiret + 1).toInt()};
}

// A write the base refused: the source gone (a missing parent) ends the attempts; another refusal is
// worth another attempt.
[[noreturn]] void refusEcriture(const db::DbError& e) {
    // The cast is made on a pointer, so another kind of error gives null and falls through to the
    // retry instead of throwing. As the function does not return, a method with a result may end
    // on a call to it.
    if (dynamic_cast<const db::DbForeignKey*>(&e)) throw EDBMAJImpossible(T("Réimputation supprimée par un autre utilisateur"));
    throw EDBMAJCumul(T("Mise à jour de cumul impossible"));
}

// A receiving line's budget line with its codes, from the first nine columns a reading selects
// (imputation, then service, domain, activity and account, each id with its code); a null id is -1.
TLigneRecue ligneLue(db::Query& q) {
    // Columns 0 to 8 must come in this order in each query that uses it. The amount and the
    // available balance are not set here: the callers fill them from later columns or from a
    // second query.
    auto i = [&](int k) { return q.Fields(k).IsNull() ? -1 : q.Fields(k).AsInteger(); };
    TLigneRecue l;
    l.imputationId = i(0);
    l.serviceId = i(1);
    l.codeService = q.Fields(2).AsString().trimmed();
    l.domaineId = i(3);
    l.codeDomaine = q.Fields(4).AsString().trimmed();
    l.activiteId = i(5);
    l.codeActivite = q.Fields(6).AsString().trimmed();
    l.compte = i(7);
    l.numeroCompte = q.Fields(8).AsString().trimmed();
    return l;
}

}  // namespace

TdmReimputations::TdmReimputations(TdmMain& dm, const SessionContext& session, TRestrictionsUtilisateur restrictions)
    : dm_(dm), session_(session), restrictions_(restrictions) {}

// The same module is handed to SauverAvecReprises, so the row locks and the re-reads made during a
// save go through the connection that does the writing.
db::Connection& TdmReimputations::c() { return dm_.MyConnection(); }

int TdmReimputations::EtabId() {
    // The numeric key is read once and kept. A negative value means not read yet, so an
    // establishment that is not found is looked up again at the next call.
    if (etabId_ < 0)
        etabId_ = static_cast<int>(db::ScalarInteger(c(), T("SELECT ETAB_ID FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = :E"),
                                                     {{T("E"), session_.etablissementId}}, -1));
    return etabId_;
}

db::NamedValues TdmReimputations::restrictions() {
    // The names match the placeholders of restriction() and of the establishment filters. Callers
    // add their own values to the returned copy, and each name must stay the one written in the
    // SQL.
    return {{T("RS"), restrictions_.service}, {T("RD"), restrictions_.domaine}, {T("RA"), restrictions_.activite},
            {T("ETAB"), session_.etablissementId}};
}

// ---- choosing a revenue source ----

std::vector<TLigneCombo> TdmReimputations::RemplirComboBordereaux() {
    std::vector<TLigneCombo> r;
    // The test on DATE_EDITION keeps out slips not yet issued, and it also guarantees that the
    // date formatted below is not null.
    auto q = db::OpenStatement(c(),
                               T("SELECT BORDEREAU_ID, NUMERO, DATE_EDITION FROM BORDEREAUX WHERE ETABLISSEMENT_ID = :E "
                                 "AND UPPER(ORIGINE) = 'RC' AND DATE_EDITION IS NOT NULL ORDER BY NUMERO"),
                               {{T("E"), session_.etablissementId}});
    for (q->First(); !q->Eof(); q->Next())
        r.push_back({T("n° ") + q->Fields(1).AsString().trimmed() + T(" du ") + q->Fields(2).AsDate().toString(T("dd/MM/yyyy")),
                     q->Fields(0).AsLargeInt(), Currency(), QString()});
    return r;
}

std::vector<TLigneCombo> TdmReimputations::RemplirComboOrdres(std::int64_t bordereauId) {
    std::vector<TLigneCombo> r;
    try {
        // An order that carries both entered revenues and external invoices gives an entry for
        // each kind, because the kind is part of the grouping and of the key: order 55 yields
        // "55-1" and "55-2". The amount left is not tested here; RemplirComboRecettes drops the
        // lines that have none.
        db::NamedValues v = restrictions();
        v.push_back({T("B"), id64(bordereauId)});
        // :RED and :REIMP name a reduction and a re-imputation to leave out of the pending test.
        // With -1 no record is exempted, so each pending one blocks its line.
        v.push_back({T("RED"), -1});
        v.push_back({T("REIMP"), -1});
        auto q = db::OpenStatement(
            c(),
            T("SELECT O.ORDRE_RECETTES_ID, IF(RI.FACTURE_EXT_ID IS NULL, 1, 2), O.NUMERO, SR.CODE, CR.NUMERO") +
                T::fromLatin1(kRecetteOrdonnee) + codes(T("RI.IMPUTATION_ID"), QString()) +
                T("WHERE O.BORDEREAU_ID = :B AND RI.REIMPUTATION_ID IS NULL AND") + T::fromLatin1(kRecetteEligible) +
                T::fromLatin1(kRecetteLibre) + T("AND") + restriction(T("I")) +
                T("GROUP BY 1, 2, 3, 4, 5 ORDER BY O.NUMERO, 2, SR.CODE, CR.NUMERO"),
            v);
        for (q->First(); !q->Eof(); q->Next())
            r.push_back({T("n° ") + q->Fields(2).AsString().trimmed() + T(" : ") + q->Fields(3).AsString().trimmed() + T(" - ") +
                             q->Fields(4).AsString().trimmed(),
                         q->Fields(0).AsLargeInt(), Currency(), q->Fields(0).AsString() + T("-") + q->Fields(1).AsString()});
    } catch (const std::exception&) {
        // A failed reading is logged and the combo gets what was gathered before it, possibly
        // nothing; the caller sees no exception.
        dm_.ServerLogClient().AddMsgInfo(T("PILVO : Impossible de remplir la Combo des ordres"),
                                         T("TdmReimputations.RemplirComboOrdres"));
    }
    return r;
}

std::vector<TLigneCombo> TdmReimputations::RemplirComboRecettes(const QString& cleOrdre) {
    std::vector<TLigneCombo> r;
    // The key made by RemplirComboOrdres is split again here. Kind 2 restricts the lines to
    // external invoices, while another value, including the 0 of a key that cannot be split, takes
    // the entered revenues.
    const auto [ordre, kind] = cle(cleOrdre);
    db::NamedValues v = restrictions();
    v.push_back({T("O"), id64(ordre)});
    v.push_back({T("RED"), -1});
    v.push_back({T("REIMP"), -1});
    auto q = db::OpenStatement(
        c(),
        T("SELECT RI.RECETTE_IMPUTATION_ID, SR.CODE, D.CODE, A.CODE, CR.NUMERO, ") + T::fromLatin1(kMontantRecette) +
            T::fromLatin1(kRecetteOrdonnee) + codes(T("RI.IMPUTATION_ID"), QString()) + T("WHERE O.ORDRE_RECETTES_ID = :O AND ") +
            (kind == 2 ? T("RI.FACTURE_EXT_ID IS NOT NULL AND") : T("RI.RECETTE_SAISIE_ID IS NOT NULL AND")) +
            T::fromLatin1(kRecetteEligible) + T::fromLatin1(kRecetteLibre) + T("AND") + restriction(T("I")) +
            T("ORDER BY COALESCE(RS.NUMERO, F.NUMERO), RI.RECETTE_IMPUTATION_ID"),
        v);
    for (q->First(); !q->Eof(); q->Next()) {
        // The remaining amount is computed per line by the stored functions. A line with 0.00 left
        // is not offered, as there would be nothing to move.
        const Currency m = q->Fields(5).AsCurrency();
        if (m > Currency()) r.push_back({texteLigne(*q, 1, m), q->Fields(0).AsLargeInt(), m, cleOrdre});
    }
    return r;
}

// Finds the source line again from its id, for display. Unlike the combos it does not ask that the
// line be eligible or free, so the source of a pending re-imputation can be shown although that
// very re-imputation makes it busy. The user's restrictions still apply.
TdmReimputations::TChaine TdmReimputations::ChargerRecetteReimputation(std::int64_t recetteImputationId) {
    TChaine ch;
    db::NamedValues v = restrictions();
    v.push_back({T("L"), id64(recetteImputationId)});
    auto q = db::OpenStatement(
        c(),
        T("SELECT RI.RECETTE_IMPUTATION_ID, SR.CODE, D.CODE, A.CODE, CR.NUMERO, B.NUMERO, B.DATE_EDITION, O.NUMERO, "
          "O.ORDRE_RECETTES_ID, IF(RI.FACTURE_EXT_ID IS NULL, 1, 2)") +
            T::fromLatin1(kRecetteOrdonnee) + T("JOIN BORDEREAUX B ON B.BORDEREAU_ID = O.BORDEREAU_ID") +
            codes(T("RI.IMPUTATION_ID"), QString()) + T("WHERE RI.RECETTE_IMPUTATION_ID = :L AND O.ETABLISSEMENT_ID = :ETAB AND") +
            restriction(T("I")),
        v);
    // A line that is gone, belongs to another establishment or lies outside the restrictions
    // leaves the result as constructed; the caller must look at `trouvee` before using the rest.
    if (q->Eof()) return ch;
    ch.trouvee = true;
    ch.bordereau = T("n° ") + q->Fields(5).AsString().trimmed() + T(" du ") + q->Fields(6).AsDate().toString(T("dd/MM/yyyy"));
    ch.ordre = T("n° ") + q->Fields(7).AsString().trimmed() + T(" : ") + q->Fields(1).AsString().trimmed() + T(" - ") +
               q->Fields(2).AsString().trimmed() + T(" - ") + q->Fields(3).AsString().trimmed() + T(" - ") +
               q->Fields(4).AsString().trimmed();
    // The query above brings labels and keys only, so the amount comes from a second statement,
    // the one Enregistrer uses when it compares under lock.
    const Currency m = MontantAReimputerRecette(recetteImputationId);
    // Columns 8 and 9 rebuild the "order-kind" key in the form cle() splits, so this line can
    // stand in for one chosen from the combos.
    ch.ligne = {texteLigne(*q, 1, m), recetteImputationId, m, q->Fields(8).AsString() + T("-") + q->Fields(9).AsString()};
    return ch;
}

// The base is asked rather than the key's kind, so ControlerSaisie does not depend on what the
// window put in `cleOrdre`.
bool TdmReimputations::EstRecetteExterne(std::int64_t recetteImputationId) {
    return db::Exists(c(), T("SELECT 1 FROM RECETTES_IMPUTATIONS WHERE RECETTE_IMPUTATION_ID = :L AND FACTURE_EXT_ID IS NOT NULL"),
                      {{T("L"), id64(recetteImputationId)}});
}

Currency TdmReimputations::MontantAReimputerRecette(std::int64_t recetteImputationId) {
    // The amount comes back as the stored function gives it. Enregistrer rounds it to the
    // session's decimals before comparing it with the amount offered; another comparison has to do
    // the same.
    return db::ScalarCurrency(c(),
                              T("SELECT ") + T::fromLatin1(kMontantRecette) +
                                  T(" FROM RECETTES_IMPUTATIONS RI WHERE RI.RECETTE_IMPUTATION_ID = :L"),
                              {{T("L"), id64(recetteImputationId)}});
}

bool TdmReimputations::RecetteEstUtilisable(std::int64_t recetteImputationId, std::int64_t reductionIgnore,
                                            const QString& cleOrdre, std::int64_t reimputationIgnore) {
    // Tells whether the line still has a live order and no pending operation besides the two ids
    // passed to be ignored. It checks neither the restrictions nor the eligibility conditions of
    // the combos, which filtered the line when it was offered.
    try {
        // An empty key gives order -1, which the :O < 0 branch of the condition lets through for
        // any order. A real key also requires that the line still belong to that order.
        const auto [ordre, kind] = cle(cleOrdre);
        (void)kind;
        return db::Exists(c(),
                          T("SELECT 1") + T::fromLatin1(kRecetteOrdonnee) +
                              T("WHERE RI.RECETTE_IMPUTATION_ID = :L AND O.REJET_ID IS NULL AND (:O < 0 OR O.ORDRE_RECETTES_ID = :O) AND") +
                              T::fromLatin1(kRecetteLibre),
                          {{T("L"), id64(recetteImputationId)},
                           {T("O"), id64(ordre)},
                           {T("RED"), id64(reductionIgnore)},
                           {T("REIMP"), id64(reimputationIgnore)}});
    } catch (const std::exception&) {
        // When the check itself fails, the answer is "not usable", so Enregistrer refuses the
        // source instead of saving on a state nobody could read.
        dm_.ServerLogClient().AddMsgInfo(T("PILVO : Erreur au contrôle de l'utilisabilité d'une recette dans une réduction."),
                                         T("TdmReimputations.RecetteEstUtilisable"));
        return false;
    }
}

// ---- reads ----

bool TdmReimputations::FillLigneReimputation(TLigneReimputation& l, std::int64_t sourceId, const QString& kind) {
    // "D" reads an expense line and any other kind a revenue line. Both queries select the same
    // eleven columns, so the assignments below serve the two.
    const bool depense = kind == T("D");
    try {
        auto q = db::OpenStatement(
            c(),
            T("SELECT I.IMPUTATION_ID, I.SERVICE_ID, S.SERVICE_REFERENCE_ID, SR.CODE, I.COMPTE_ID, C.COMPTE_REFERENCE_ID, "
              "CR.NUMERO, I.DOMAINE_ID, D.CODE, I.ACTIVITE_ID, A.CODE FROM ") +
                (depense ? T("LIQUIDATIONS_IMPUTATIONS X") : T("RECETTES_IMPUTATIONS X")) + codes(T("X.IMPUTATION_ID"), QString()) +
                (depense ? T("WHERE X.LIQUIDATION_IMPUTATION_ID = :L") : T("WHERE X.RECETTE_IMPUTATION_ID = :L")),
            {{T("L"), id64(sourceId)}});
        // With the source line gone, `l` keeps what the caller had in it and the result is false.
        if (q->Eof()) return false;
        // Null ids become 0 here, whereas ligneLue gives -1 for them. This source is compared with
        // the receiving lines by its codes, so the two conventions do not meet in the checks.
        auto i = [&](int k) { return q->Fields(k).IsNull() ? 0 : q->Fields(k).AsInteger(); };
        l.imputationId = i(0);
        l.serviceId = i(1);
        l.serviceReferenceId = q->Fields(2).AsString();
        // The codes are trimmed on reading because ControlerSaisie compares source.codeService and
        // source.numeroCompte as they are with trimmed codes from the entry.
        l.codeService = q->Fields(3).AsString().trimmed();
        l.compteId = i(4);
        l.compteReferenceId = i(5);
        l.numeroCompte = q->Fields(6).AsString().trimmed();
        l.domaineId = i(7);
        l.codeDomaine = q->Fields(8).AsString().trimmed();
        l.activiteId = i(9);
        l.codeActivite = q->Fields(10).AsString().trimmed();
        return true;
    } catch (const std::exception&) {
        dm_.ServerLogClient().AddMsgInfo(depense ? T("PILVO : Erreur sur D") : T("PILVO : Erreur sur R"),
                                         T("TdmReimputations.FillLigneReimputation"));
        // Rethrown with its type intact: without its source codes the entry could not be checked,
        // so the caller must not go on as if the line had been read.
        throw;
    }
}

QString TdmReimputations::GetFournisseur(std::int64_t liquidationImputationId) {
    try {
        // CONCAT is null as soon as one of its parts is null, so the label needs both the number
        // and the name. This text is for display, hence the empty string and no exception when the
        // reading fails.
        return db::ScalarString(c(),
                                T("SELECT CONCAT(F.NUMERO, ' - ', F.RAISON_SOCIALE) FROM LIQUIDATIONS_IMPUTATIONS LI "
                                  "JOIN LIQUIDATIONS L ON L.LIQUIDATION_ID = LI.LIQUIDATION_ID "
                                  "JOIN FOURNISSEURS F ON F.FOURNISSEUR_ID = L.FOURNISSEUR_ID WHERE LI.LIQUIDATION_IMPUTATION_ID = :L"),
                                {{T("L"), id64(liquidationImputationId)}});
    } catch (const std::exception&) {
        dm_.ServerLogClient().AddMsgInfo(T("PILVO : Erreur à la lecture du fournisseur associé à une liquidation"),
                                         T("TdmReimputations.GetFournisseur"));
        return {};
    }
}

QString TdmReimputations::GetDebiteur(std::int64_t recetteImputationId) {
    // A revenue line hangs on an entered revenue or on an external invoice, so both joins are left
    // joins and COALESCE takes the debtor from the side that exists.
    return db::ScalarString(c(),
                            T("SELECT TRIM(TRAILING ' ' FROM COALESCE(RS.DEBITEUR, F.DEBITEUR)) FROM RECETTES_IMPUTATIONS RI "
                              "LEFT JOIN RECETTES_SAISIES RS ON RS.RECETTE_SAISIE_ID = RI.RECETTE_SAISIE_ID "
                              "LEFT JOIN FACTURES_EXT F ON F.FACTURE_EXT_ID = RI.FACTURE_EXT_ID WHERE RI.RECETTE_IMPUTATION_ID = :L"),
                            {{T("L"), id64(recetteImputationId)}});
}

// Returns the sum of the receiving lines and appends them to `lignes` without clearing it. Lines
// of 40 and 20 add two entries and return 60; a vector already filled would keep its old entries
// without their being counted in the total.
Currency TdmReimputations::ChargerLignesReimputation(std::int64_t id, int type, std::vector<TLigneRecue>& lignes) {
    Currency total;
    try {
        auto q = db::OpenStatement(
            c(),
            T("SELECT X.IMPUTATION_ID, I.SERVICE_ID, SR.CODE, I.DOMAINE_ID, D.CODE, I.ACTIVITE_ID, A.CODE, I.COMPTE_ID, CR.NUMERO, "
              "X.MONTANT, C.COMPTE_REFERENCE_ID FROM ") +
                (type == trMandat ? T("LIQUIDATIONS_IMPUTATIONS X") : T("RECETTES_IMPUTATIONS X")) +
                codes(T("X.IMPUTATION_ID"), QString()) +
                (type == trMandat ? T("WHERE X.REIMPUTATION_ID = :R ORDER BY X.LIQUIDATION_IMPUTATION_ID")
                                  : T("WHERE X.REIMPUTATION_ID = :R ORDER BY X.RECETTE_IMPUTATION_ID")),
            {{T("R"), id64(id)}});
        for (q->First(); !q->Eof(); q->Next()) {
            auto i = [&](int k) { return q->Fields(k).IsNull() ? -1 : q->Fields(k).AsInteger(); };
            // ligneLue consumes columns 0 to 8. The amount is column 9, and column 10 is the
            // account reference, which DisponibleRecette needs and the structure does not hold.
            TLigneRecue l = ligneLue(*q);
            l.montant = q->Fields(9).AsCurrency();
            // An expense balance is shared by all the accounts of a service, domain and activity,
            // while a revenue balance belongs to one account; hence the extra argument for
            // revenues.
            l.disponible = type == trMandat ? DisponibleDepense(l.serviceId, l.domaineId, l.activiteId)
                                            : DisponibleRecette(l.serviceId, l.domaineId, i(10), l.activiteId);
            total += l.montant;
            lignes.push_back(l);
        }
    } catch (const std::exception&) {
        // The log names the mandate or the revenue reading. As the error goes on to the caller,
        // `lignes` may then hold part of the lines and should not be used.
        dm_.ServerLogClient().AddMsgInfo(T("PILVO : Erreur à la lecture des lignes d'une réimputation"),
                                         type == trMandat ? T("TdmReimputations.ChargerLignesReimputationMandat")
                                                          : T("TdmReimputations.ChargerLignesReimputationRecette"));
        throw;
    }
    return total;
}

std::vector<TLigneRecue> TdmReimputations::LignesBudgetaires(int type) {
    std::vector<TLigneRecue> r;
    // Offers the budget lines that can receive an amount, limited to the services used for
    // expenses ("D") or revenues ("R") according to the type, and to the user's restrictions.
    db::NamedValues v = restrictions();
    v.push_back({T("U"), type == trMandat ? T("D") : T("R")});
    // I0 is the table being listed and codes() joins the same row again as I. This lets the shared
    // joins and restriction(I) be used unchanged.
    auto q = db::OpenStatement(
        c(),
        T("SELECT I.IMPUTATION_ID, I.SERVICE_ID, SR.CODE, I.DOMAINE_ID, D.CODE, I.ACTIVITE_ID, A.CODE, I.COMPTE_ID, CR.NUMERO, "
          "C.COMPTE_REFERENCE_ID FROM IMPUTATIONS I0") +
            codes(T("I0.IMPUTATION_ID"), QString()) +
            T("WHERE SR.ETABLISSEMENT_ID = :ETAB AND UPPER(S.UTILISATION) = :U AND") + restriction(T("I")) +
            T("ORDER BY SR.CODE, D.CODE, A.CODE, CR.NUMERO"),
        v);
    for (q->First(); !q->Eof(); q->Next()) {
        auto i = [&](int k) { return q->Fields(k).IsNull() ? -1 : q->Fields(k).AsInteger(); };
        TLigneRecue l = ligneLue(*q);
        // There is no amount column in this query, so the account reference is column 9, not 10 as
        // in ChargerLignesReimputation. Each row costs one more query for its balance.
        l.disponible = type == trMandat ? DisponibleDepense(l.serviceId, l.domaineId, l.activiteId)
                                        : DisponibleRecette(l.serviceId, l.domaineId, i(9), l.activiteId);
        r.push_back(l);
    }
    return r;
}

Currency TdmReimputations::DisponibleDepense(int serviceId, int domaineId, int activiteId) {
    // Sums over the accounts of the service, domain and activity: 100 budgeted, 30 charged, 20
    // committed, 10 being liquidated and 5 reversed leave 100 - 30 - 20 - 10 + 5 = 45. With no
    // budget line SUM is null and COALESCE gives 0. The <=> operator makes a null domain or
    // activity match a null one, where = would match nothing.
    return db::ScalarCurrency(c(),
                              T("SELECT COALESCE(SUM(BUDGETISE) - SUM(CHARGES_BRUTES) - SUM(ENGAGEMENTS_EN_COURS) - "
                                "SUM(LIQUIDATIONS_EN_COURS) + SUM(REVERSEMENTS), 0) FROM IMPUTATIONS WHERE SERVICE_ID = :S "
                                "AND DOMAINE_ID <=> :D AND ACTIVITE_ID <=> :A"),
                              {{T("S"), serviceId}, {T("D"), idOuNull(domaineId)}, {T("A"), idOuNull(activiteId)}});
}

Currency TdmReimputations::DisponibleRecette(int serviceId, int domaineId, int compteReferenceId, int activiteId) {
    // Works on one budget line: 200 budgeted, 80 received, 20 in progress and 10 cancelled give
    // 200 - 80 - 20 + 10 = 110. The account is reached through its reference within the session's
    // establishment. If several lines fit, the ordering makes the lowest id the one read each
    // time.
    return db::ScalarCurrency(c(),
                              T("SELECT I.BUDGETISE - I.RECETTES_BRUTES - I.RECETTES_EN_COURS + I.ANNULATIONS_RECETTES "
                                "FROM IMPUTATIONS I JOIN COMPTES C ON C.COMPTE_ID = I.COMPTE_ID WHERE I.SERVICE_ID = :S "
                                "AND C.COMPTE_REFERENCE_ID = :C AND C.ETABLISSEMENT_ID = :E AND I.DOMAINE_ID <=> :D "
                                "AND I.ACTIVITE_ID <=> :A ORDER BY I.IMPUTATION_ID LIMIT 1"),
                              {{T("S"), serviceId},
                               {T("C"), compteReferenceId},
                               {T("E"), session_.etablissementId},
                               {T("D"), idOuNull(domaineId)},
                               {T("A"), idOuNull(activiteId)}});
}

int TdmReimputations::InfosReimputationCouranteInchangees(const TReimputationListee& ligne) {
    // Results: -1 no re-imputation selected, 0 unchanged, 1 total changed, 2 deleted, 3 validated
    // or certified. Deletion is tested first and the frozen state next, so the total is compared
    // just for a re-imputation that can still be modified.
    if (ligne.id < 0) return -1;
    try {
        // Before the reads the window shows: a change in between is refused at the save, never missed.
        const db::NamedValues cle{{T("R"), id64(ligne.id)}};
        // The fingerprint covers the header and both tables of receiving lines; the table of the
        // other kind reads empty. The ORDER BY matters: the same rows returned in another order
        // could otherwise look like a change.
        empreinte_.Charger(c(), {{T("SELECT * FROM REIMPUTATIONS WHERE REIMPUTATION_ID = :R"), cle},
                                 {T("SELECT * FROM LIQUIDATIONS_IMPUTATIONS WHERE REIMPUTATION_ID = :R "
                                    "ORDER BY LIQUIDATION_IMPUTATION_ID"),
                                  cle},
                                 {T("SELECT * FROM RECETTES_IMPUTATIONS WHERE REIMPUTATION_ID = :R ORDER BY RECETTE_IMPUTATION_ID"),
                                  cle}});
        // Records which re-imputation the fingerprint belongs to, whatever this method then
        // answers. Enregistrer uses the fingerprint only when the id to save is this one.
        empreinteId_ = ligne.id;
        // The total adds both tables, with COALESCE turning the empty one into 0; without it the
        // null would make the whole sum null.
        auto q = db::OpenStatement(
            c(),
            T("SELECT R.CERTIFICAT_REIMPUTATION_ID, R.NUMERO, COALESCE((SELECT SUM(X.MONTANT) FROM LIQUIDATIONS_IMPUTATIONS X "
              "WHERE X.REIMPUTATION_ID = R.REIMPUTATION_ID), 0) + COALESCE((SELECT SUM(X.MONTANT) FROM RECETTES_IMPUTATIONS X "
              "WHERE X.REIMPUTATION_ID = R.REIMPUTATION_ID), 0) FROM REIMPUTATIONS R WHERE R.REIMPUTATION_ID = :R"),
            {{T("R"), id64(ligne.id)}});
        if (q->Eof()) return 2;
        // A validated re-imputation is as frozen as a certified one.
        if (!q->Fields(0).IsNull() || !q->Fields(1).IsNull()) return 3;
        // The comparison is exact. If the list showed 61 and the lines now add up to 60, the
        // result is 1 and the list is out of date.
        return q->Fields(2).AsCurrency() != ligne.somme ? 1 : 0;
    } catch (const std::exception&) {
        dm_.ServerLogClient().AddMsgInfo(T("PILVO : Erreur à la lecture des infos d'une réimputation"),
                                         T("TdmReimputations.InfosReimputationCouranteInchangees"));
        throw;
    }
}

bool TdmReimputations::FaitPartieCertificat(std::int64_t id) {
    try {
        // Looks at the certificate alone: a re-imputation that is validated, with a number but no
        // certificate, answers false.
        return db::Exists(c(), T("SELECT 1 FROM REIMPUTATIONS WHERE REIMPUTATION_ID = :R AND CERTIFICAT_REIMPUTATION_ID IS NOT NULL"),
                          {{T("R"), id64(id)}});
    } catch (const std::exception&) {
        dm_.ServerLogClient().AddMsgInfo(T("PILVO : Erreur à la vérification de la validation d'une réimputation dans un certificat"),
                                         T("TdmReimputations.FaitPartieCertificat"));
        throw;
    }
}

std::int64_t TdmReimputations::SourceReimputation(std::int64_t id, int type) {
    // A re-imputation keeps its source in one of two columns, so the type must be the one it was
    // created with. The fallback handed to the reading is -1.
    return db::ScalarInteger(c(),
                             type == trMandat ? T("SELECT LIQUIDATION_IMPUTATION_ID FROM REIMPUTATIONS WHERE REIMPUTATION_ID = :R")
                                              : T("SELECT RECETTE_IMPUTATION_ID FROM REIMPUTATIONS WHERE REIMPUTATION_ID = :R"),
                             {{T("R"), id64(id)}}, -1);
}

QString TdmReimputations::GetBudgetaire(std::int64_t id) {
    // Returns the flag as stored, "O" or "N" once MajBudgetaire has written it.
    return db::ScalarString(c(), T("SELECT BUDGETAIRE FROM REIMPUTATIONS WHERE REIMPUTATION_ID = :R"), {{T("R"), id64(id)}});
}

// ---- checks ----

QString TdmReimputations::ControlerLigne(const TLigneRecue& l, const std::vector<TLigneRecue>& lignes, int index,
                                         const TLigneReimputation& source, int type) {
    // Returns the first failing rule's message, or an empty string when the line is acceptable. A
    // service without an id is accepted if it has a code, because GetImputationId can open the
    // service from that code during the save.
    if (l.serviceId < 0 && l.codeService.trimmed().isEmpty()) return T("Vous devez sélectionner un service");
    // Domain and activity are compulsory for expenses alone; a revenue line may go without them,
    // in which case they are stored as null.
    if (type == trMandat && l.domaineId < 0) return T("Vous devez sélectionner un domaine");
    if (type == trMandat && l.activiteId < 0) return T("Vous devez sélectionner une activité");
    if (l.compte < 0) return T("Vous devez sélectionner un compte");
    if (l.montant <= Currency()) return T("Le montant doit être strictement positif");
    // Codes are compared and not ids: a line without a budget line holds an account reference in
    // `compte`, whereas an existing one holds an account id, so equal numbers would prove nothing.
    // Trimming stops padded codes from looking different.
    const auto memes = [](const TLigneRecue& a, const QString& s, const QString& d, const QString& ac, const QString& c) {
        return a.codeService.trimmed() == s.trimmed() && a.codeDomaine.trimmed() == d.trimmed() &&
               a.codeActivite.trimmed() == ac.trimmed() && a.numeroCompte.trimmed() == c.trimmed();
    };
    // `index` is the line's own place in the list, skipped so that it is not found to be its own
    // duplicate. An index outside the list, such as -1 for a line not yet added, compares it with
    // every entry.
    for (int k = 0; k < static_cast<int>(lignes.size()); ++k)
        if (k != index && memes(l, lignes[k].codeService, lignes[k].codeDomaine, lignes[k].codeActivite, lignes[k].numeroCompte))
            return T("Cette ligne d'imputation existe déjà");
    // Moving an amount onto the same four codes would change nothing. A difference in one code is
    // enough, for example the same service and account under another domain.
    if (memes(l, source.codeService, source.codeDomaine, source.codeActivite, source.numeroCompte))
        return T("Vous ne pouvez pas réimputer sur les mêmes infos que la ligne d'origine");
    return {};
}

QString TdmReimputations::ControlerSaisie(const TSaisieReimputation& s, const TLigneReimputation& source) {
    // Checks the entry as a whole and returns the first message found, empty if all is well.
    // Enregistrer does not repeat these rules, apart from the ceiling on the total, so the caller
    // must run this before saving.
    if (s.sourceId < 0)
        return s.type == trMandat ? T("Vous devez sélectionner une liquidation mandatée") : T("Vous devez sélectionner une recette");
    if (s.lignes.empty()) return T("Vous devez préciser au moins une ligne de réimputation");
    Currency total;
    // Each line is checked against the whole list with its own index, so a pair of identical lines
    // is reported on the first of the two.
    for (int k = 0; k < static_cast<int>(s.lignes.size()); ++k) {
        const QString m = ControlerLigne(s.lignes[k], s.lignes, k, source, s.type);
        if (!m.isEmpty()) return m;
        total += s.lignes[k].montant;
    }
    if (total <= Currency()) return T("Le montant de la réimputation doit être strictement positif");
    // For an external invoice offered at 30, one line of 30 on the same service and account
    // passes, while 20 + 10 on two lines, or a single line of 20, is refused. As ControlerLigne
    // already forbids the source's four codes, what is left to change is the domain or the
    // activity.
    if (s.type == trRecette && EstRecetteExterne(s.sourceId) &&
        (s.lignes.size() != 1 || s.lignes[0].codeService.trimmed() != source.codeService ||
         s.lignes[0].numeroCompte.trimmed() != source.numeroCompte || s.lignes[0].montant != s.montantOffert))
        return textes::RecetteExterneUneLigne();
    return {};
}

// ---- writes ----

std::int64_t TdmReimputations::AjouterReimputation(std::int64_t liquidationImputationId, std::int64_t recetteImputationId) {
    // Creates the header alone, before its lines, since those carry its id. The budgetary flag is
    // not written here: MajBudgetaire sets it once the receiving lines are known.
    const std::int64_t id = dm_.GetNewId();
    try {
        // One source column is filled and the other null. If both ids were given, the liquidation
        // would win, because the revenue is written as null as soon as the liquidation id is not
        // negative.
        db::Run(c(),
                T("INSERT INTO REIMPUTATIONS (REIMPUTATION_ID, LIQUIDATION_IMPUTATION_ID, RECETTE_IMPUTATION_ID, ETAB_ID) "
                  "VALUES (:ID, :LI, :RI, :E)"),
                {{T("ID"), id64(id)},
                 {T("LI"), idOuNull(liquidationImputationId)},
                 {T("RI"), liquidationImputationId >= 0 ? db::Value() : idOuNull(recetteImputationId)},
                 {T("E"), EtabId()}});
    } catch (const db::DbDuplicateKey&) {
        // Another user's pending re-imputation on the same source (the key on the pending source).
        throw EDBMAJCumul(T("Mise à jour de cumul impossible"));
    } catch (const db::DbError& e) {
        // Any refusal other than a duplicate key is logged with the base's message and ends the
        // attempts, since trying the same insert again is not expected to help.
        dm_.ServerLogClient().AddMsgInfo(T("PILVO : Erreur à la création d'une réimputation : ") + QString::fromUtf8(e.what()),
                                         T("TdmReimputations.AjouterReimputation"));
        throw EDBMAJImpossible(T("Mise à jour de la BD impossible"));
    }
    return id;
}

int TdmReimputations::GetCompteId(int compte, const QString& utilisation, int imputationId) {
    // A line of an existing budget line carries its account; another carries the account reference,
    // whose establishment account is found or opened (read back under lock when another user has just
    // opened it).
    if (imputationId >= 0) return compte;
    // From here on `compte` is an account reference. Revenues and expenses open the
    // establishment's account through different modules, so `utilisation` must be that of the
    // source's kind.
    int id = -1;
    try {
        id = utilisation == T("R") ? revenues::TOuvertureLigne(dm_, session_).CompteDeReference(compte)
                                   : MainServices(dm_, session_).CompteEtablissement(compte);
    } catch (const db::DbConflict&) {
        // A conflict with another user's update leads to another attempt, in which the account is
        // looked up again from the start.
        throw EDBMAJCumul(T("Mise à jour de cumul impossible"));
    } catch (const EDBMAJImpossible&) {
        // Passed on unchanged so that the caller's message stays the precise one and the attempts
        // stop.
        throw;
    } catch (const db::DbError& e) {
        refusEcriture(e);
    }
    // Without an account no budget line can be looked up or opened, so a negative id is turned
    // into an error here and does not reach the insert.
    if (id < 0) {
        dm_.ServerLogClient().AddMsgInfo(T("PILVO : Erreur sur la détermination de CompteId"), T("TdmReimputations.GetCompteId"));
        throw EDBMAJImpossible(T("Détermination de CompteId impossible"));
    }
    return id;
}

int TdmReimputations::GetNewServiceId(const QString& codeService) {
    // Gives -1 for a blank code or one without a service reference; GetImputationId turns that
    // into its own error. Otherwise the reference is handed to the revenue opening module.
    if (codeService.trimmed().isEmpty()) return -1;
    revenues::TOuvertureLigne o(dm_, session_);
    const int reference = o.ServiceReferenceDuCode(codeService.trimmed());
    if (reference < 0) return -1;
    try {
        return o.ServiceRecette(reference);
    } catch (const db::DbConflict&) {
        throw EDBMAJCumul(T("Mise à jour de cumul impossible"));
    } catch (const db::DbError& e) {
        // refusEcriture throws in both of its branches, so no path leaves the function without a
        // value.
        refusEcriture(e);
    }
}

int TdmReimputations::GetImputationId(int serviceId, int domaineId, const QString& utilisation, const QString& codeService,
                                      int compteId, int activiteId) {
    // Finds or opens the budget line for a receiving line that has none. `compteId` must already
    // be an establishment account, as returned by GetCompteId, so the account is resolved first by
    // the callers.
    int id = -1;
    try {
        if (utilisation == T("R")) {
            // An unknown service id is resolved from its code first, because the budget line is
            // identified by the service, domain, activity and account together.
            if (serviceId < 0) serviceId = GetNewServiceId(codeService);
            if (serviceId < 0) throw EDBMAJImpossible(T("Détermination de ServiceId impossible"));
            id = revenues::TOuvertureLigne(dm_, session_).ImputationId(serviceId, domaineId, activiteId, compteId);
        } else {
            if (serviceId < 0) {
                const int reference = revenues::TOuvertureLigne(dm_, session_).ServiceReferenceDuCode(codeService.trimmed());
                if (reference < 0) throw EDBMAJImpossible(T("Détermination de ServiceId impossible"));
                // An expense service missing from the budget is added through the reversals'
                // module, from the service reference found for the code.
                serviceId = reversements::TdmReversements(dm_, session_, {}).AjouterService(reference);
            }
            // The result comes back through the last argument. `id` was set to -1 beforehand so
            // that the common test below notices when nothing was found.
            liquidations::RechercheImputation(dm_, serviceId, domaineId, activiteId, compteId, true, id);
        }
    } catch (const db::DbConflict&) {
        throw EDBMAJCumul(T("Mise à jour de cumul impossible"));
    } catch (const db::DbError& e) {
        refusEcriture(e);
    }
    // Shared by both branches: a receiving line must have a budget line, so the save stops here if
    // none could be determined.
    if (id < 0) {
        dm_.ServerLogClient().AddMsgInfo(T("PILVO : Erreur sur la détermination de ImputationId"),
                                         T("TdmReimputations.GetImputationId"));
        throw EDBMAJImpossible(T("Détermination de ImputationId impossible"));
    }
    return id;
}

void TdmReimputations::AjouterLignesMandat(std::int64_t id, std::int64_t sourceId, const std::vector<TLigneRecue>& lignes) {
    // The new lines belong to the same liquidation as the source and are told apart by their
    // REIMPUTATION_ID. The source line keeps its row and its amount.
    const std::int64_t liquidation = db::ScalarInteger(
        c(), T("SELECT LIQUIDATION_ID FROM LIQUIDATIONS_IMPUTATIONS WHERE LIQUIDATION_IMPUTATION_ID = :L"), {{T("L"), id64(sourceId)}},
        -1);
    // The source was deleted in the meantime. Another attempt would not bring it back, so the
    // error is the one that ends them.
    if (liquidation < 0) throw EDBMAJImpossible(T("Réimputation supprimée par un autre utilisateur"));
    for (const TLigneRecue& l : lignes) {
        // With an existing budget line both steps return at once with what the entry holds.
        // Otherwise the account comes first and the budget line second. The ids found are not
        // written back into `lignes`, so a repeated attempt resolves them afresh.
        const int compte = GetCompteId(l.compte, T("D"), l.imputationId);
        const int imputation =
            l.imputationId >= 0 ? l.imputationId : GetImputationId(l.serviceId, l.domaineId, T("D"), l.codeService, compte, l.activiteId);
        try {
            db::Run(c(),
                    T("INSERT INTO LIQUIDATIONS_IMPUTATIONS (LIQUIDATION_IMPUTATION_ID, LIQUIDATION_ID, REIMPUTATION_ID, "
                      "IMPUTATION_ID, MONTANT) VALUES (:ID, :L, :R, :I, :M)"),
                    {{T("ID"), id64(dm_.GetNewId())}, {T("L"), id64(liquidation)}, {T("R"), id64(id)}, {T("I"), imputation},
                     {T("M"), l.montant}});
        } catch (const db::DbError& e) {
            // A missing parent, such as a source deleted by another user, ends the save; another
            // refusal gives it one more attempt.
            refusEcriture(e);
        }
    }
}

void TdmReimputations::AjouterLignesRecette(std::int64_t id, std::int64_t sourceId, const std::vector<TLigneRecue>& lignes) {
    // Both parents are copied from the source, so a receiving line hangs on the same entered
    // revenue or external invoice as the line it comes from.
    auto q = db::OpenStatement(c(),
                               T("SELECT RECETTE_SAISIE_ID, FACTURE_EXT_ID FROM RECETTES_IMPUTATIONS WHERE RECETTE_IMPUTATION_ID = :L"),
                               {{T("L"), id64(sourceId)}});
    if (q->Eof()) throw EDBMAJImpossible(T("Réimputation supprimée par un autre utilisateur"));
    // The null parent is copied as null, not as 0 or -1, because queries such as kMontantRecette
    // choose by testing FACTURE_EXT_ID for null.
    const db::Value saisie = q->Fields(0).IsNull() ? db::Value() : id64(q->Fields(0).AsLargeInt());
    const db::Value facture = q->Fields(1).IsNull() ? db::Value() : id64(q->Fields(1).AsLargeInt());
    for (const TLigneRecue& l : lignes) {
        const int compte = GetCompteId(l.compte, T("R"), l.imputationId);
        const int imputation =
            l.imputationId >= 0 ? l.imputationId : GetImputationId(l.serviceId, l.domaineId, T("R"), l.codeService, compte, l.activiteId);
        try {
            db::Run(c(),
                    T("INSERT INTO RECETTES_IMPUTATIONS (RECETTE_IMPUTATION_ID, RECETTE_SAISIE_ID, FACTURE_EXT_ID, REIMPUTATION_ID, "
                      "IMPUTATION_ID, MONTANT) VALUES (:ID, :S, :F, :R, :I, :M)"),
                    {{T("ID"), id64(dm_.GetNewId())}, {T("S"), saisie}, {T("F"), facture}, {T("R"), id64(id)},
                     {T("I"), imputation}, {T("M"), l.montant}});
        } catch (const db::DbError& e) {
            refusEcriture(e);
        }
    }
}

void TdmReimputations::MajBudgetaire(std::int64_t id, const QString& codeService, const std::vector<TLigneRecue>& lignes,
                                     const QString& numeroCompte) {
    // A re-imputation is budgetary ("O") when every receiving line keeps the source's service and
    // account, so that only domain or activity changes. Two lines on the same service and account
    // and a third on another service make the whole of it "N". The pending-certificate scope of
    // Parties selects the "N" ones, so the flag decides which way a re-imputation is closed.
    bool budgetaire = true;
    for (const TLigneRecue& l : lignes)
        if (l.codeService.trimmed() != codeService.trimmed() || l.numeroCompte.trimmed() != numeroCompte.trimmed()) budgetaire = false;
    try {
        db::Run(c(), T("UPDATE REIMPUTATIONS SET BUDGETAIRE = :B WHERE REIMPUTATION_ID = :R"),
                {{T("B"), budgetaire ? T("O") : T("N")}, {T("R"), id64(id)}});
    } catch (const db::DbError&) {
        throw EDBMAJImpossible(T("Mise à jour champ budgetaire de la table REIMPUTATIONS impossible."));
    }
}

void TdmReimputations::SupprimerLignesMandat(std::int64_t id) {
    // Deletes the receiving lines alone. The source line is not concerned: the header points to
    // it, and its own REIMPUTATION_ID is null or that of an earlier re-imputation.
    try {
        db::Run(c(), T("DELETE FROM LIQUIDATIONS_IMPUTATIONS WHERE REIMPUTATION_ID = :R"), {{T("R"), id64(id)}});
    } catch (const db::DbError&) {
        throw EDBMAJCumul(T("Mise à jour de cumul impossible"));
    }
}

void TdmReimputations::SupprimerLignesRecette(std::int64_t id) {
    // Revenue counterpart of the deletion above, with the same retry when the base refuses.
    try {
        db::Run(c(), T("DELETE FROM RECETTES_IMPUTATIONS WHERE REIMPUTATION_ID = :R"), {{T("R"), id64(id)}});
    } catch (const db::DbError&) {
        throw EDBMAJCumul(T("Mise à jour de cumul impossible"));
    }
}

void TdmReimputations::SupprimerReimputation(std::int64_t id) {
    // The kind is not passed, so both tables are cleared and the one that does not apply deletes
    // no row. The lines go before the header they refer to. Call it after the check under lock
    // made by Supprimer, since the line deletions do not look at the state themselves.
    SupprimerLignesMandat(id);
    SupprimerLignesRecette(id);
    try {
        db::Run(c(), T("DELETE FROM REIMPUTATIONS WHERE REIMPUTATION_ID = :R AND NUMERO IS NULL AND CERTIFICAT_REIMPUTATION_ID IS NULL"),
                {{T("R"), id64(id)}});
    } catch (const db::DbError&) {
        dm_.ServerLogClient().AddMsgInfo(T("PILVO : Erreur à la suppression d'une réimputation"),
                                         T("TdmReimputations.SupprimerReimputation"));
        throw EDBMAJImpossible(T("Mise à jour de la BD impossible"));
    }
}

// ---- the save frames ----

TResultat TdmReimputations::Enregistrer(int mode, const TSaisieReimputation& s, const TLigneReimputation& source,
                                        const TReimputationListee& listee) {
    // Mode 0 creates from s.sourceId; mode 1 replaces the lines of listee.id. The outcome is
    // Sauvee with the id, Refusee with a message meant for the user, or Epuisee when the attempts
    // ran out or a technical error stopped them. No exception is needed to report a refusal to the
    // caller.
    TResultat r;
    QString refus;
    std::int64_t id = -1;
    // The text is stored before throwing because a refusal and a technical failure both leave as
    // EDBMAJImpossible; after the loop, a non-empty `refus` is what tells them apart.
    const auto refuser = [&](const QString& m) {
        refus = m;
        throw EDBMAJImpossible(m);
    };
    // The entry does not change between attempts, so its total is worked out once, outside the
    // block that may be run again.
    Currency total;
    for (const TLigneRecue& l : s.lignes) total += l.montant;
    QByteArray apres;  // what the commit leaves of the re-imputation the window loaded
    // Up to three attempts. The block may be run from its beginning again, so whatever it decides
    // must be read inside it, after the locks, and not kept from an earlier attempt.
    const ResultatSauvegarde sv = SauverAvecReprises<EDBMAJCumul>(
        dm_, 3,
        [&] {
            if (mode == 1) {
                // The re-imputation is locked and read again: a validated or certified one is frozen.
                auto q = db::OpenStatement(c(),
                                           T("SELECT CERTIFICAT_REIMPUTATION_ID, NUMERO FROM REIMPUTATIONS WHERE REIMPUTATION_ID = :R "
                                             "FOR UPDATE"),
                                           {{T("R"), id64(listee.id)}});
                // The order sets the message: deleted first, then certified, then validated. The
                // fingerprint is compared after these tests, so the user gets the precise reason
                // before the general one.
                if (q->Eof()) refuser(textes::Supprimee());
                if (!q->Fields(0).IsNull()) refuser(textes::Certifiee());
                if (!q->Fields(1).IsNull()) refuser(textes::Validee());
                // What the window loaded, compared under lock: another user's save of its lines meanwhile
                // is not overwritten.
                // One the window did not load has nothing to compare: refused the same way.
                EmpreinteEnregistrement::VerifierModification(c(), listee.id == empreinteId_ ? &empreinte_ : nullptr,
                                                              textes::SauvegardeImpossible());
            } else {
                // The source line is locked first: a second user's save on it waits here, then reads
                // what the first one left.
                QString m;
                Currency reste;
                if (s.type == trMandat) {
                    // Called for its FOR UPDATE, not for its answer. The lock must precede the
                    // reading of the amount and of the pending operations; otherwise two users
                    // could both find the same amount free.
                    db::Exists(c(), T("SELECT 1 FROM LIQUIDATIONS_IMPUTATIONS WHERE LIQUIDATION_IMPUTATION_ID = :L FOR UPDATE"),
                               {{T("L"), id64(s.sourceId)}});
                    reversements::TdmReversements rev(dm_, session_, restrictions_);
                    reste = rev.MontantReversable(s.sourceId);
                    if (!rev.LiquidationEstUtilisable(s.sourceId, -1, -1)) m = textes::MandatReserve();
                } else {
                    db::Exists(c(), T("SELECT 1 FROM RECETTES_IMPUTATIONS WHERE RECETTE_IMPUTATION_ID = :L FOR UPDATE"),
                               {{T("L"), id64(s.sourceId)}});
                    // The entry's offered amount is compared exactly just below, so the computed
                    // one is first brought to the session's number of decimals.
                    reste = ArrondirMontant(session_.nbDecimales, MontantAReimputerRecette(s.sourceId));
                    // The ignored ids are -1 because a re-imputation being created has no record
                    // yet, so each pending operation found on the line belongs to another entry.
                    if (!RecetteEstUtilisable(s.sourceId, -1, s.cleOrdre, -1)) m = textes::RecetteReservee();
                }
                // Both causes may apply at once, for instance when another user's pending
                // operation has also lowered the amount; the two texts are then joined by a
                // carriage return and shown together.
                if (reste != s.montantOffert) m = m.isEmpty() ? textes::MontantModifie() : m + QLatin1Char('\r') + textes::MontantModifie();
                if (!m.isEmpty()) refuser(m);
            }
            // A partial move is allowed: with 60 offered, lines of 40 and 15 pass and 5 stays on
            // the source, while 40 and 21 are refused.
            if (s.montantOffert < total) refuser(textes::Depassement());
            if (mode == 0) {
                id = AjouterReimputation(s.type == trMandat ? s.sourceId : -1, s.type == trMandat ? -1 : s.sourceId);
            } else {
                // A change deletes the receiving lines and inserts the new ones. The header keeps
                // its id, while the lines get new ones.
                id = listee.id;
                if (s.type == trMandat)
                    SupprimerLignesMandat(id);
                else
                    SupprimerLignesRecette(id);
            }
            if (s.type == trMandat)
                AjouterLignesMandat(id, s.sourceId, s.lignes);
            else
                AjouterLignesRecette(id, s.sourceId, s.lignes);
            // Comes after the lines because the flag describes them as a whole; on a change it
            // must be worked out again, since a budgetary re-imputation may have become one onto
            // another service.
            MajBudgetaire(id, source.codeService, s.lignes, source.numeroCompte);
            // Read before the commit while the row is still locked, so that no other user's change
            // can slip into the new reference.
            if (mode == 1 && listee.id == empreinteId_) apres = empreinte_.Relire(c());
        },
        [this](const QString& m) { dm_.ServerLogClient().AddMsgInfo(m, T("TfrmDetailReimputation.ValiderSaisie")); });
    // The new fingerprint is adopted only after a successful save. After a failure the old one
    // stays, and it still describes what the window loaded. With it, the same window can save a
    // second time without being refused over its own change.
    if (sv.issue == IssueSauvegarde::Sauvee && mode == 1 && listee.id == empreinteId_) empreinte_.Adopter(apres);
    if (sv.issue == IssueSauvegarde::Sauvee) {
        r.issue = Issue::Sauvee;
        r.id = id;
    } else if (!refus.isEmpty()) {
        r.issue = Issue::Refusee;
        r.message = refus;
    } else {
        r.issue = Issue::Epuisee;
        // A real failure is told as itself; the concurrency text only after the attempts ran out.
        r.message = sv.issue == IssueSauvegarde::Epuisee || sv.message.isEmpty() ? textes::SauvegardeImpossible() : sv.message;
    }
    return r;
}

TResultat TdmReimputations::Supprimer(std::int64_t id) {
    // Deletes a pending re-imputation and its lines. A record that is already gone is not refused:
    // the deletions find no row and the outcome is Sauvee, the result the user wanted.
    TResultat r;
    QString refus;
    const ResultatSauvegarde sv = SauverAvecReprises<EDBMAJCumul>(
        dm_, 3,
        [&] {
            // Locks the header so that it cannot be validated or certified between this test and
            // the deletion.
            auto q = db::OpenStatement(
                c(), T("SELECT CERTIFICAT_REIMPUTATION_ID, NUMERO FROM REIMPUTATIONS WHERE REIMPUTATION_ID = :R FOR UPDATE"),
                {{T("R"), id64(id)}});
            // Certified takes precedence, and the next test excludes it explicitly, so a
            // re-imputation with both a certificate and a number keeps the certificate's message.
            if (!q->Eof() && !q->Fields(0).IsNull()) refus = textes::CertifieeSuppression();
            if (!q->Eof() && q->Fields(0).IsNull() && !q->Fields(1).IsNull()) refus = textes::ValideeSuppression();
            if (!refus.isEmpty()) throw EDBMAJImpossible(refus);
            SupprimerReimputation(id);
        },
        [this](const QString& m) { dm_.ServerLogClient().AddMsgInfo(m, T("TfrmVisuReimputations.Delete")); });
    // `refus` is filled for a frozen re-imputation alone, so an unsuccessful outcome without it is
    // a technical failure or exhausted attempts, and the message then comes from the save loop.
    r.issue = sv.issue == IssueSauvegarde::Sauvee ? Issue::Sauvee : !refus.isEmpty() ? Issue::Refusee : Issue::Epuisee;
    r.message = !refus.isEmpty() ? refus : sv.message;
    r.id = id;
    // The revenue lines left without amounts go, whether the deletion was made or not.
    MainServices(dm_, session_).NettoyerImputationsRecettes();
    return r;
}

// ---- the list and the print ----

QString TdmReimputations::criteres(int selection, const QString& valeur, db::NamedValues& v) const {
    static const char* const colonnes[] = {nullptr, "SR.CODE", "D.CODE", "A.CODE", "CR.NUMERO"};
    // Selection 0, or one out of range, adds neither condition nor value, so the bound names stay
    // in step with the SQL. The null at index 0 is therefore not read.
    if (selection < 1 || selection > 4) return {};
    v.push_back({T("VAL"), valeur.trimmed()});
    // The column is one of the source's, without the suffix "2": choosing a service lists what
    // leaves it, not what arrives on it.
    return T(" AND ") + T::fromLatin1(colonnes[selection]) + T(" = :VAL");
}

// The union of the parts of `kind` (0 all, 1 mandates, 2 revenues): each one the pending
// re-imputations of the establishment from one kind of source, wholly within the user's
// restrictions (the source's budget line and every receiving one), joined to the source's slip and
// document number and codes (aliases I, S, SR, C, CR, D, A) and to the receiving lines X with their
// codes (aliases I2...). `colonnes` uses the aliases, :TYPE for the kind number; `parLigne` false
// groups by re-imputation.
QString TdmReimputations::Parties(int kind, const QString& colonnes, bool parLigne, const QString& filtre, TPortee portee,
                                   const QString& groupe) const {
    // `type` numbers the parts internally, 1 mandates, 2 entered revenues, 3 external invoices,
    // while the :TYPE that the rows show is 1 for the first and 2 for both others. Each `source`
    // text must end with the aliases M for the document and B for the slip.
    struct Partie {
        int type;
        const char* source;  // from REIMPUTATIONS R to the slip B, the document number as PIECE
        const char* recues;
    };
    static const Partie toutes[] = {
        {1,
         " JOIN LIQUIDATIONS_IMPUTATIONS S0 ON S0.LIQUIDATION_IMPUTATION_ID = R.LIQUIDATION_IMPUTATION_ID "
         "JOIN LIQUIDATIONS L ON L.LIQUIDATION_ID = S0.LIQUIDATION_ID JOIN MANDATS M ON M.MANDAT_ID = L.MANDAT_ID "
         "JOIN BORDEREAUX B ON B.BORDEREAU_ID = M.BORDEREAU_ID ",
         "LIQUIDATIONS_IMPUTATIONS"},
        {2,
         " JOIN RECETTES_IMPUTATIONS S0 ON S0.RECETTE_IMPUTATION_ID = R.RECETTE_IMPUTATION_ID "
         "JOIN RECETTES_SAISIES RS ON RS.RECETTE_SAISIE_ID = S0.RECETTE_SAISIE_ID "
         "JOIN ORDRES_RECETTES M ON M.ORDRE_RECETTES_ID = RS.ORDRE_RECETTES_ID JOIN BORDEREAUX B ON B.BORDEREAU_ID = M.BORDEREAU_ID ",
         "RECETTES_IMPUTATIONS"},
        {3,
         " JOIN RECETTES_IMPUTATIONS S0 ON S0.RECETTE_IMPUTATION_ID = R.RECETTE_IMPUTATION_ID "
         "JOIN FACTURES_EXT FX ON FX.FACTURE_EXT_ID = S0.FACTURE_EXT_ID "
         "JOIN ORDRES_RECETTES M ON M.ORDRE_RECETTES_ID = FX.ORDRE_RECETTES_ID JOIN BORDEREAUX B ON B.BORDEREAU_ID = M.BORDEREAU_ID ",
         "RECETTES_IMPUTATIONS"},
    };
    QStringList sql;
    for (const Partie& p : toutes) {
        // `kind` also takes 3 for entered revenues alone and 4 for external invoices alone. So 0
        // keeps the three parts, 2 keeps parts 2 and 3, and 4 keeps part 3.
        if ((kind == 1 && p.type != 1) || (kind == 2 && p.type == 1) || (kind == 3 && p.type != 2) || (kind == 4 && p.type != 3))
            continue;
        const QString recues = T::fromLatin1(p.recues);
        QString etat;
        switch (portee) {
        case TPortee::EnCours:
            // The double negation means that no receiving line may lie outside the restrictions. A
            // re-imputation from an allowed service with one line of two on a forbidden service is
            // hidden entirely, not shown with one line less.
            etat = T("R.NUMERO IS NULL AND R.CERTIFICAT_REIMPUTATION_ID IS NULL AND") + restriction(T("I")) +
                   T("AND NOT EXISTS (SELECT 1 FROM ") + recues +
                   T(" XR JOIN IMPUTATIONS IR ON IR.IMPUTATION_ID = XR.IMPUTATION_ID WHERE XR.REIMPUTATION_ID = R.REIMPUTATION_ID "
                     "AND NOT (") +
                   restriction(T("IR")) + T("))");
            break;
        case TPortee::Historique:
            // For closed re-imputations the origin alone is tested: a user limited to one service
            // still sees what left it for another, but not what came to it from elsewhere.
            etat = T("(R.NUMERO IS NOT NULL OR R.CERTIFICAT_REIMPUTATION_ID IS NOT NULL) AND") + restriction(T("I"));
            break;
        case TPortee::EnAttenteCertificat:
            // No restriction of the user applies to this scope or to the next. The budgetary ones
            // are left out, so what remains are the changes of service or account.
            etat = T("R.NUMERO IS NULL AND R.CERTIFICAT_REIMPUTATION_ID IS NULL AND R.BUDGETAIRE = 'N'");
            break;
        case TPortee::Certifiees: etat = T("R.CERTIFICAT_REIMPUTATION_ID IS NOT NULL"); break;
        }
        // :TYPE and :RECUES are replaced in the text before any binding, so they must not be among
        // the bound values. The join on X is inner, so a re-imputation without receiving lines
        // does not appear; the certificate is a left join, which keeps those that have none.
        QString s = T("SELECT ") +
                    QString(colonnes).replace(T(":TYPE"), QString::number(p.type == 1 ? 1 : 2)).replace(T(":RECUES"), recues) +
                    T(" FROM REIMPUTATIONS R") + T::fromLatin1(p.source) + codes(T("S0.IMPUTATION_ID"), QString()) + T(" JOIN ") +
                    recues + T(" X ON X.REIMPUTATION_ID = R.REIMPUTATION_ID") + (parLigne ? codes(T("X.IMPUTATION_ID"), T("2")) : T()) +
                    T(" LEFT JOIN CERTIFICATS_REIMPUTATION CE ON CE.CERTIFICAT_REIMPUTATION_ID = R.CERTIFICAT_REIMPUTATION_ID") +
                    T(" WHERE R.ETAB_ID = :EID AND B.ETABLISSEMENT_ID = :ETAB AND ") + etat + filtre;
        // Without the detail by line, the columns may aggregate X, as kColonnesListe does with its
        // sum. Another plain column added to such a list must also be added to the grouping,
        // through `groupe`.
        if (!parLigne)
            s += T(" GROUP BY R.REIMPUTATION_ID, R.BUDGETAIRE, B.NUMERO, M.NUMERO, I.SERVICE_ID, SR.CODE, I.DOMAINE_ID, D.CODE, "
                   "I.ACTIVITE_ID, A.CODE, I.COMPTE_ID, CR.NUMERO") + groupe;
        sql << s;
    }
    // A re-imputation has a single source and falls into one part, so UNION ALL loses nothing by
    // not removing duplicates. The parts share one column list, so their positions agree.
    return sql.join(T(" UNION ALL "));
}

TdmReimputations::TRequete TdmReimputations::RequeteListe(int selection, const QString& valeur, int kind, int tri) {
    TRequete q;
    q.valeurs = restrictions();
    q.valeurs.push_back({T("EID"), EtabId()});
    // criteres() also appends :VAL to the values when a selection applies, so it must receive the
    // very list that is bound to this statement.
    const QString filtre = criteres(selection, valeur, q.valeurs);
    // The ordering applies to the whole union and thus uses the column aliases, not the tables'
    // names. The id comes last and settles ties between rows with equal codes.
    q.sql = Parties(kind,
                    T::fromLatin1(kColonnesListe),
                    false, filtre) +
            (tri == 1 ? T(" ORDER BY TYPE, SRCODE, DCODE, ACODE, COREFNUMERO, REIMPUTATION_ID")
                      : T(" ORDER BY TYPE, REIMPUTATION_ID"));
    return q;
}

void TdmReimputations::DefinirRequeteGrilleVisu(db::PagedQuery& q, int selection, const QString& valeur, int kind, int tri) {
    // Same rows and same order as RequeteListe, but the order is given to the paged query as
    // separate keys. A change of sort must be made in both.
    db::NamedValues v = restrictions();
    v.push_back({T("EID"), EtabId()});
    const QString filtre = criteres(selection, valeur, v);
    std::vector<db::OrderKey> ordre{{T("TYPE")}};
    if (tri == 1)
        for (const char* k : {"SRCODE", "DCODE", "ACODE", "COREFNUMERO"}) ordre.push_back({T::fromLatin1(k)});
    // A unique last key gives the rows a total order. Without it, rows with equal codes could
    // change places between two pages and be shown twice or skipped.
    ordre.push_back({T("REIMPUTATION_ID")});
    q.Close();
    q.SetSQL(Parties(kind,
                     T::fromLatin1(kColonnesListe),
                     false, filtre),
             ordre);
    // The values are set after SetSQL, which defines the parameters, and before Open, which runs
    // the query.
    for (const db::NamedValue& x : v) q.ParamByName(x.name).SetValue(x.value);
    q.Open();
}

std::vector<TReimputationListee> TdmReimputations::Liste(int selection, const QString& valeur, int kind, int tri) {
    // Rows are read by position from kColonnesListe, columns 0 to 13; a column inserted there
    // shifts the indexes below.
    const TRequete rq = RequeteListe(selection, valeur, kind, tri);
    std::vector<TReimputationListee> l;
    auto q = db::OpenStatement(c(), rq.sql, rq.valeurs);
    for (q->First(); !q->Eof(); q->Next()) {
        auto i = [&](int k) { return q->Fields(k).IsNull() ? -1 : q->Fields(k).AsInteger(); };
        TReimputationListee r;
        r.id = q->Fields(0).AsLargeInt();
        r.type = q->Fields(1).AsInteger();
        // Just "O" counts as budgetary here; a blank flag reads as false.
        r.budgetaire = q->Fields(2).AsString() == T("O");
        r.bordereau = q->Fields(3).AsString();
        r.piece = q->Fields(4).AsString();
        r.serviceId = i(5);
        r.codeService = q->Fields(6).AsString().trimmed();
        r.domaineId = i(7);
        r.codeDomaine = q->Fields(8).AsString().trimmed();
        r.activiteId = i(9);
        r.codeActivite = q->Fields(10).AsString().trimmed();
        r.compteId = i(11);
        r.numeroCompte = q->Fields(12).AsString().trimmed();
        // This total is the one InfosReimputationCouranteInchangees later compares with the base
        // to tell that the list is out of date.
        r.somme = q->Fields(13).AsCurrency();
        l.push_back(r);
    }
    return l;
}

std::vector<std::pair<QString, QString>> TdmReimputations::RemplirValeursSelection(int selection) {
    // Each pair is a code and its label. The code goes back to criteres() as the value, so the
    // columns here must stay in the same order as there.
    static const char* const code[] = {nullptr, "SR.CODE", "D.CODE", "A.CODE", "CR.NUMERO"};
    static const char* const libelle[] = {nullptr, "SR.LIBELLE", "D.LIBELLE", "A.LIBELLE", "CR.LIBELLE"};
    std::vector<std::pair<QString, QString>> r;
    if (selection < 1 || selection > 4) return r;
    try {
        db::NamedValues v = restrictions();
        v.push_back({T("EID"), EtabId()});
        // Parties is asked for the detail by line to avoid its grouping; DISTINCT then reduces the
        // repeated rows within each part.
        const QString colonnes = T("DISTINCT ") + T::fromLatin1(code[selection]) + T(" AS CODE, CONCAT(") + T::fromLatin1(code[selection]) +
                                 T(", ' - ', ") + T::fromLatin1(libelle[selection]) + T(") AS LIB");
        // The outer grouping merges what the parts have in common: a service used both by mandates
        // and by revenues comes out of the union twice and is listed once.
        auto q = db::OpenStatement(
            c(),
            T("SELECT CODE, LIB FROM (") + Parties(0, colonnes, true, T(" AND ") + T::fromLatin1(code[selection]) + T(" IS NOT NULL")) +
                T(") V GROUP BY CODE, LIB ORDER BY LIB"),
            v);
        for (q->First(); !q->Eof(); q->Next()) r.emplace_back(q->Fields(0).AsString(), q->Fields(1).AsString());
    } catch (const std::exception&) {
        // The combo is an aid to filtering, so a failure is logged and the list stays at what was
        // read.
        dm_.ServerLogClient().AddMsgInfo(T("PILVO : Impossible de remplir la Combo de sélection dans VisuReimputations"),
                                         T("TdmReimputations.RemplirValeursSelection"));
    }
    return r;
}

TdmReimputations::TRequete TdmReimputations::RequeteEdition(int selection, const QString& valeur, int kind, int tri) {
    // Gives one row per receiving line, with the source's codes repeated on each. GROUPE joins the
    // kind and the slip number, so that slip 12 of the mandates ("1-12") and slip 12 of the
    // revenues ("2-12") do not share a total.
    db::NamedValues v = restrictions();
    v.push_back({T("EID"), EtabId()});
    const QString filtre = criteres(selection, valeur, v);
    // Both lines' codes by aliased joins of the budget-line tables (I for the source, I2 for the
    // receiving line); the print keeps to the list's restrictions.
    const QString sql =
        Parties(kind,
                T("R.REIMPUTATION_ID AS ID, :TYPE AS TYPE, R.BUDGETAIRE, B.NUMERO AS BNUMERO, M.NUMERO AS PIECE, SR.CODE AS SRCODE, "
                  "CR.NUMERO AS CRNUMERO, D.CODE AS DCODE, A.CODE AS ACODE, SR2.CODE AS SRCODE2, CR2.NUMERO AS CRNUMERO2, "
                  "D2.CODE AS DCODE2, A2.CODE AS ACODE2, X.MONTANT, CONCAT(:TYPE, '-', B.NUMERO) AS GROUPE"),
                true, filtre) +
        (tri == 1 ? T(" ORDER BY TYPE, SRCODE, DCODE, ACODE, CRNUMERO, BNUMERO, ID") : T(" ORDER BY TYPE, BNUMERO, ID"));
    // The report starts a group when a value differs from the row above, so the order decides the
    // totals. Sorted by kind, slip and id, a slip's rows follow one another; sorted by codes, one
    // slip may come back under several imputations with a total each time.
    return {sql, v};
}

void TdmReimputations::PreparerEdition(db::Query& q, int selection, const QString& valeur, int kind, int tri) {
    // Leaves the caller's query open on the print's rows, ready for CreerListeReimputations, so
    // the query must outlive the report that reads it.
    const TRequete rq = RequeteEdition(selection, valeur, kind, tri);
    q.Close();
    q.SetSQL(rq.sql);
    db::Bind(q, rq.valeurs);
    q.Open();
}

std::vector<TdmReimputations::TLigneEdition> TdmReimputations::Edition(int selection, const QString& valeur, int kind, int tri) {
    // The same statement as the print, read into memory by column position; the indexes follow the
    // column list of RequeteEdition, without GROUPE at the end.
    const TRequete rq = RequeteEdition(selection, valeur, kind, tri);
    std::vector<TLigneEdition> l;
    auto q = db::OpenStatement(c(), rq.sql, rq.valeurs);
    for (q->First(); !q->Eof(); q->Next()) {
        TLigneEdition e;
        e.id = q->Fields(0).AsLargeInt();
        e.type = q->Fields(1).AsInteger();
        // All but "N" reads as budgetary, a blank flag included, in line with the printed list,
        // which shows "Non" for "N" and "Oui" for the rest.
        e.budgetaire = q->Fields(2).AsString() != T("N");
        e.bordereau = q->Fields(3).AsString();
        e.piece = q->Fields(4).AsString();
        e.service = q->Fields(5).AsString().trimmed();
        e.compte = q->Fields(6).AsString().trimmed();
        e.domaine = q->Fields(7).AsString().trimmed();
        e.activite = q->Fields(8).AsString().trimmed();
        e.serviceRecu = q->Fields(9).AsString().trimmed();
        e.compteRecu = q->Fields(10).AsString().trimmed();
        e.domaineRecu = q->Fields(11).AsString().trimmed();
        e.activiteRecu = q->Fields(12).AsString().trimmed();
        e.montant = q->Fields(13).AsCurrency();
        l.push_back(e);
    }
    return l;
}

}  // namespace qor::pilvo::reimputations
