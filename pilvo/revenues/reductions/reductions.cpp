/*
 * Reads, checks and writes reductions of recorded revenue in a SQL database. The combos lead from
 * a slip to its orders and then to a reducible line or, without a prior revenue, to the service,
 * domain, activity and account that name a budget line. Enregistrer and Supprimer run their checks
 * and writes inside SauverAvecReprises, where EDBMAJCumul marks a write worth another attempt and
 * EDBMAJImpossible a refusal, so helpers must throw the right one. Lists, loads and checks share
 * the SQL fragments and the named values of restrictions(), which must change together. A
 * reduction can be changed or deleted only while it carries no order.
 */
#include "pilvo/revenues/reductions/reductions.h"

#include "framework/amount_decimals.h"
#include "framework/exceptions.h"
#include "framework/main_data_module.h"
#include "framework/server_log.h"
#include "framework/tools.h"
#include "pilvo/shell/main_services.h"
#include "pilvo/shell/save_loop.h"
#include "platform/db/db_error.h"

namespace qor::pilvo::reductions {

using T = QString;

namespace textes {
// Each message is built at its first call and kept for the life of the program, so the returned
// reference stays valid. Enregistrer takes a non-empty text as the sign that a check refused the
// save, so these texts must not become empty.
const QString& DepassementMontant() {
    static const QString t = T("Dépassement du montant à réduire.");
    return t;
}
const QString& MontantModifie() {
    static const QString t = T("Le montant à réduire pour cette recette a été modifié par un autre utilisateur. "
                               "Veuillez annuler votre saisie et rafraîchir votre affichage");
    return t;
}
const QString& RecetteReservee() {
    static const QString t = T("Une annulation-réduction de recette ou une réimputation vient d'être créé par un autre "
                               "utilisateur pour cette recette.Choisissez une autre recette ou annulez votre saisie");
    return t;
}
const QString& SurBordereauModification() {
    static const QString t = T("Cette annulation-réduction de recette a été incluse sur un bordereau et ne peut donc "
                               "plus être modifée.");
    return t;
}
const QString& SurBordereauSuppression() {
    static const QString t = T("Cette annulation-réduction de recette a été incluse sur un bordereau et ne peut donc "
                               "pas être supprimée. Pensez à rafraichir vos données.");
    return t;
}
// Given when the line existed at the first look but is gone under the save's own locking read.
// Validating again then finds it missing at once, and the user is asked whether to open it.
const QString& LigneFermee() {
    static const QString t = T("La ligne budgétaire n'est plus ouverte au budget : un autre utilisateur vient de la "
                               "supprimer. Validez à nouveau votre saisie pour l'ouvrir.");
    return t;
}
// The fallback of Enregistrer, for a save that ended with neither a refusal nor a message of its
// own.
const QString& SauvegardeImpossible() {
    static const QString t = T("Les informations que vous manipulez ont été modifiées par un autre utilisateur et ne "
                               "peuvent pas être sauvegardées. Veuillez annuler votre saisie et rafraîchir votre affichage");
    return t;
}
}  // namespace textes

namespace {

// The reducible amount of a line, whichever document it belongs to.
const char* const kMontant =
    "CASE WHEN RI.FACTURE_EXT_ID IS NULL THEN MONTANT_AREDUIRE(RI.RECETTE_IMPUTATION_ID) "
    "ELSE MONTANT_AREDUIRE_EXT(RI.RECETTE_IMPUTATION_ID) END";

// A revenue line with its document and the order that carries it (alias O), its budget line's codes.
const char* const kLigneOrdonnee =
    " FROM RECETTES_IMPUTATIONS RI "
    "LEFT JOIN RECETTES_SAISIES RS ON RS.RECETTE_SAISIE_ID = RI.RECETTE_SAISIE_ID "
    "LEFT JOIN FACTURES_EXT F ON F.FACTURE_EXT_ID = RI.FACTURE_EXT_ID "
    "JOIN ORDRES_RECETTES O ON O.ORDRE_RECETTES_ID = COALESCE(RS.ORDRE_RECETTES_ID, F.ORDRE_RECETTES_ID) "
    "JOIN IMPUTATIONS I ON I.IMPUTATION_ID = RI.IMPUTATION_ID "
    "JOIN SERVICES S ON S.SERVICE_ID = I.SERVICE_ID "
    "JOIN SERVICES_REFERENCES SR ON SR.SERVICE_REFERENCE_ID = S.SERVICE_REFERENCE_ID "
    "JOIN COMPTES C ON C.COMPTE_ID = I.COMPTE_ID "
    "JOIN COMPTES_REFERENCES CR ON CR.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID "
    "LEFT JOIN DOMAINES D ON D.DOMAINE_ID = I.DOMAINE_ID "
    "LEFT JOIN ACTIVITES A ON A.ACTIVITE_ID = I.ACTIVITE_ID ";

// Neither a waiting reduction (other than :RED) nor an open re-imputation (other than :REIMP) holds
// the line.
const char* const kPasEnInstance =
    " NOT EXISTS (SELECT 1 FROM ANNULS_RECETTES_SAISIES AX WHERE AX.RECETTE_IMPUTATION_ID = RI.RECETTE_IMPUTATION_ID "
    "AND AX.ORDRE_ANNUL_RECETTE_ID IS NULL AND AX.ANNUL_RECETTE_SAISIE_ID <> :RED) "
    "AND NOT EXISTS (SELECT 1 FROM REIMPUTATIONS RX WHERE RX.RECETTE_IMPUTATION_ID = RI.RECETTE_IMPUTATION_ID "
    "AND RX.CERTIFICAT_REIMPUTATION_ID IS NULL AND RX.NUMERO IS NULL AND RX.REIMPUTATION_ID <> :REIMP) ";

// An eligible line: its order not rejected, not realising a reversal order unless beyond it, not
// pending; when a re-imputation made it, that one is not rejected and is certified or numbered.
const char* const kEligible =
    " O.REJET_ID IS NULL AND O.ETABLISSEMENT_ID = :ETAB "
    "AND (RS.ORIGINE IS NULL OR UPPER(RS.ORIGINE) <> 'X' OR UPPER(RI.DEPASSEMENT) = 'O') "
    "AND (RI.REIMPUTATION_ID IS NULL OR EXISTS (SELECT 1 FROM REIMPUTATIONS RM WHERE RM.REIMPUTATION_ID = RI.REIMPUTATION_ID "
    "AND RM.REJET_ID IS NULL AND (RM.CERTIFICAT_REIMPUTATION_ID IS NOT NULL OR RM.NUMERO IS NOT NULL))) AND ";

// The user's three restrictions on a budget line I.
const char* const kRestrictions =
    " EXISTS (SELECT 1 FROM SERVICE_RESTRICTION XS WHERE XS.SERVICE_ID = I.SERVICE_ID AND XS.RESTRICTION_SERVICE_ID = :RS) "
    "AND (I.DOMAINE_ID IS NULL OR EXISTS (SELECT 1 FROM DOMAINE_RESTRICTION XD WHERE XD.DOMAINE_ID = I.DOMAINE_ID "
    "AND XD.RESTRICTION_DOMAINE_ID = :RD)) "
    "AND (I.ACTIVITE_ID IS NULL OR EXISTS (SELECT 1 FROM ACTIVITE_RESTRICTION XA WHERE XA.ACTIVITE_ID = I.ACTIVITE_ID "
    "AND XA.RESTRICTION_ACTIVITE_ID = :RA)) ";

// Builds "service - domain - activity - account (amount)" from the aliases SRCODE, DCODE, ACODE
// and CRNUMERO, so a query passed here must select all four. The amount comes separately because
// the callers also test it or keep it in the row.
QString texteLigne(db::Query& d, Currency montant) {
    return d.FieldByName(T("SRCODE")).AsString().trimmed() + T(" - ") + d.FieldByName(T("DCODE")).AsString().trimmed() +
           T(" - ") + d.FieldByName(T("ACODE")).AsString().trimmed() + T(" - ") +
           d.FieldByName(T("CRNUMERO")).AsString().trimmed() + T(" (") + MontantToStr(montant) + T(")");
}

// A negative id stands for an absent domain, activity or revenue line and becomes SQL NULL; 0 is
// passed on as an id. Paired with the null-safe <=>, a domain of -1 finds the lines whose domain
// is NULL, where a plain = would find none.
db::Value idOuNull(std::int64_t id) { return id < 0 ? db::Value() : db::Value(static_cast<long long>(id)); }

// A write the base refused: a concurrent user's work, worth another attempt.
[[noreturn]] void refusCumul() { throw EDBMAJCumul(T("Mise à jour de cumul impossible")); }

// A list of (id, "code - label") rows read by one statement, the id in the first column.
std::vector<TLigneCombo> lignesIdLibelle(db::Connection& c, const QString& sql, const db::NamedValues& v = {}) {
    // Errors are not caught here, so a failed read of the service, domain, activity or account
    // combo reaches the caller, whereas the slip and order combos log it and return.
    std::vector<TLigneCombo> r;
    auto q = db::OpenStatement(c, sql, v);
    for (q->First(); !q->Eof(); q->Next()) r.push_back({q->Fields(1).AsString(), q->Fields(0).AsLargeInt(), Currency()});
    return r;
}

}  // namespace

// Both queries are given the address of the main module's connection, so that module must outlive
// this object. The user's restrictions are taken once, at construction.
TdmReductions::TdmReductions(TdmMain& dm, const SessionContext& session, TRestrictionsUtilisateur restrictions)
    : tqGrilleVisu(&dm.MyConnection()), tqEdition(&dm.MyConnection()), dm_(dm), session_(session), restrictions_(restrictions) {}

db::Connection& TdmReductions::c() { return dm_.MyConnection(); }

// The names are those written in kRestrictions and kEligible. The list is returned by value, so a
// caller can append its own parameters. Each statement bound with it uses all four names; one that
// needs fewer, such as RemplirComboOrdres, builds its own list.
db::NamedValues TdmReductions::restrictions() const {
    return {{T("RS"), restrictions_.service}, {T("RD"), restrictions_.domaine}, {T("RA"), restrictions_.activite},
            {T("ETAB"), session_.etablissementId}};
}

// ---- the chain of the prior revenue ----

std::vector<TLigneCombo> TdmReductions::RemplirComboBordereaux() {
    // Declared outside the try, so a failure part way returns the rows already read. The error is
    // logged and the caller sees a short or empty list.
    std::vector<TLigneCombo> r;
    try {
        // Slips without an edition date are left out; the label prints that date after the number,
        // and only a slip already edited can be the start of the chain.
        auto q = db::OpenStatement(c(),
                                   T("SELECT BORDEREAU_ID, NUMERO, DATE_EDITION FROM BORDEREAUX WHERE ETABLISSEMENT_ID = :E "
                                     "AND UPPER(ORIGINE) = 'RC' AND DATE_EDITION IS NOT NULL ORDER BY NUMERO"),
                                   {{T("E"), session_.etablissementId}});
        for (q->First(); !q->Eof(); q->Next())
            r.push_back({T("n° ") + q->Fields(1).AsString().trimmed() + T(" du ") +
                             q->Fields(2).AsDate().toString(T("dd/MM/yyyy")),
                         q->Fields(0).AsLargeInt(), Currency()});
    } catch (const std::exception&) {
        dm_.ServerLogClient().AddMsgInfo(T("PILVO : Impossible de remplir la Combo des bordereaux"),
                                         T("TdmReductions.RemplirComboBordereaux"));
    }
    return r;
}

// Lists the orders of one slip that have at least one eligible line nobody holds. Rows are grouped
// by order, service and account, so an order with lines on two accounts appears twice with the
// same id. Only the service restriction applies here; domain, activity and the amount left are
// tested by RemplirComboRecettes, which can therefore offer fewer lines.
std::vector<TLigneCombo> TdmReductions::RemplirComboOrdres(std::int64_t bordereauId) {
    std::vector<TLigneCombo> r;
    try {
        // With -1 for :RED and :REIMP nothing is left out of the search for a holder, since
        // negative ids mean "none" in this class: each waiting reduction or open re-imputation
        // blocks its line.
        const db::NamedValues v{{T("RS"), restrictions_.service},
                                {T("ETAB"), session_.etablissementId},
                                {T("B"), static_cast<long long>(bordereauId)},
                                {T("RED"), -1},
                                {T("REIMP"), -1}};
        auto q = db::OpenStatement(
            c(),
            T("SELECT O.ORDRE_RECETTES_ID, O.NUMERO, SR.CODE, CR.NUMERO") + T::fromLatin1(kLigneOrdonnee) +
                T("WHERE O.BORDEREAU_ID = :B AND") + T::fromLatin1(kEligible) + T::fromLatin1(kPasEnInstance) +
                T("AND EXISTS (SELECT 1 FROM SERVICE_RESTRICTION XS WHERE XS.SERVICE_ID = I.SERVICE_ID "
                  "AND XS.RESTRICTION_SERVICE_ID = :RS) "
                  "GROUP BY O.ORDRE_RECETTES_ID, O.NUMERO, SR.CODE, CR.NUMERO ORDER BY O.NUMERO, SR.CODE, CR.NUMERO"),
            v);
        for (q->First(); !q->Eof(); q->Next())
            r.push_back({T("n° ") + q->Fields(1).AsString().trimmed() + T(" : ") + q->Fields(2).AsString().trimmed() +
                             T(" - ") + q->Fields(3).AsString().trimmed(),
                         q->Fields(0).AsLargeInt(), Currency()});
    } catch (const std::exception&) {
        dm_.ServerLogClient().AddMsgInfo(T("PILVO : Impossible de remplir la Combo des ordres"),
                                         T("TdmReductions.RemplirComboOrdres"));
    }
    return r;
}

// Lists the lines of one order that the user may reduce, each with the amount still open. Unlike
// the slip and order combos, it lets a read error reach the caller.
std::vector<TLigneCombo> TdmReductions::RemplirComboRecettes(std::int64_t ordreId) {
    std::vector<TLigneCombo> r;
    db::NamedValues v = restrictions();
    v.push_back({T("O"), static_cast<long long>(ordreId)});
    v.push_back({T("RED"), -1});
    v.push_back({T("REIMP"), -1});
    auto q = db::OpenStatement(
        c(),
        T("SELECT RI.RECETTE_IMPUTATION_ID, SR.CODE AS SRCODE, D.CODE AS DCODE, A.CODE AS ACODE, CR.NUMERO AS CRNUMERO, ") +
            T::fromLatin1(kMontant) + T(" AS MONTANT") + T::fromLatin1(kLigneOrdonnee) +
            T("WHERE O.ORDRE_RECETTES_ID = :O AND") + T::fromLatin1(kEligible) + T::fromLatin1(kPasEnInstance) + T("AND") +
            T::fromLatin1(kRestrictions) +
            T("ORDER BY COALESCE(RS.NUMERO, F.FACTURE_EXT_ID), RI.RECETTE_IMPUTATION_ID"),
        v);
    for (q->First(); !q->Eof(); q->Next()) {
        const Currency m = q->FieldByName(T("MONTANT")).AsCurrency();
        // A line with nothing left is dropped: an amount of 0 fails the test, 0.01 passes. The
        // amount goes into the row as a figure as well as into its text.
        if (m > Currency()) r.push_back({texteLigne(*q, m), q->Fields(0).AsLargeInt(), m});
    }
    return r;
}

// Rebuilds the slip, order and line texts of a known revenue line. It applies the user's
// restrictions but neither kEligible nor the search for a holder, so a line held by the very
// reduction on display still loads, even with nothing left to reduce. trouvee is set here only
// when a row came back, so it must be tested before the texts are used.
TdmReductions::TChaine TdmReductions::ChargerRecette(std::int64_t recetteImputationId) {
    TChaine ch;
    db::NamedValues v = restrictions();
    v.push_back({T("L"), static_cast<long long>(recetteImputationId)});
    // BORDEREAUX is an inner join: a line whose order is on no slip comes back as not found. The
    // same happens to a line of another establishment or outside the user's restrictions.
    auto q = db::OpenStatement(
        c(),
        T("SELECT RI.RECETTE_IMPUTATION_ID, SR.CODE AS SRCODE, D.CODE AS DCODE, A.CODE AS ACODE, CR.NUMERO AS CRNUMERO, "
          "O.NUMERO AS ONUMERO, B.NUMERO AS BNUMERO, B.DATE_EDITION, ") +
            T::fromLatin1(kMontant) + T(" AS MONTANT") + T::fromLatin1(kLigneOrdonnee) +
            T("JOIN BORDEREAUX B ON B.BORDEREAU_ID = O.BORDEREAU_ID WHERE RI.RECETTE_IMPUTATION_ID = :L AND "
              "O.ETABLISSEMENT_ID = :ETAB AND") +
            T::fromLatin1(kRestrictions),
        v);
    if (q->Eof()) return ch;
    ch.trouvee = true;
    ch.bordereau = T("n° ") + q->FieldByName(T("BNUMERO")).AsString().trimmed() + T(" du ") +
                   q->FieldByName(T("DATE_EDITION")).AsDate().toString(T("dd/MM/yyyy"));
    ch.ordre = T("n° ") + q->FieldByName(T("ONUMERO")).AsString().trimmed() + T(" : ") +
               q->FieldByName(T("SRCODE")).AsString().trimmed() + T(" - ") + q->FieldByName(T("DCODE")).AsString().trimmed() +
               T(" - ") + q->FieldByName(T("ACODE")).AsString().trimmed() + T(" - ") +
               q->FieldByName(T("CRNUMERO")).AsString().trimmed();
    const Currency m = q->FieldByName(T("MONTANT")).AsCurrency();
    ch.ligne = {texteLigne(*q, m), recetteImputationId, m};
    return ch;
}

// Reads the amount still open with the same expression as the lists, so that the figure compares
// equal to the one offered when nothing has changed. kMontant refers to the alias RI, which this
// FROM must keep. Enregistrer calls it only after locking the line.
Currency TdmReductions::MontantAReduire(std::int64_t recetteImputationId) {
    return db::ScalarCurrency(c(),
                              T("SELECT ") + T::fromLatin1(kMontant) +
                                  T(" AS MONTANT FROM RECETTES_IMPUTATIONS RI WHERE RI.RECETTE_IMPUTATION_ID = :ID"),
                              {{T("ID"), static_cast<long long>(recetteImputationId)}});
}

// Says whether a line can carry a reduction: its order is not rejected and no other waiting
// reduction or open re-imputation holds it. The two ids given are left out of that search, so a
// reduction being modified does not block itself. If reduction 7 is the only holder of a line, a
// call with 7 gives true and a call with -1 gives false.
bool TdmReductions::RecetteEstUtilisable(std::int64_t recetteImputationId, std::int64_t reductionId,
                                         std::int64_t reimputationId) {
    try {
        return db::Exists(c(),
                          T("SELECT 1 FROM RECETTES_IMPUTATIONS RI "
                            "LEFT JOIN RECETTES_SAISIES RS ON RS.RECETTE_SAISIE_ID = RI.RECETTE_SAISIE_ID "
                            "LEFT JOIN FACTURES_EXT F ON F.FACTURE_EXT_ID = RI.FACTURE_EXT_ID "
                            "JOIN ORDRES_RECETTES O ON O.ORDRE_RECETTES_ID = COALESCE(RS.ORDRE_RECETTES_ID, F.ORDRE_RECETTES_ID) "
                            "WHERE RI.RECETTE_IMPUTATION_ID = :L AND O.REJET_ID IS NULL AND") +
                              T::fromLatin1(kPasEnInstance),
                          {{T("L"), static_cast<long long>(recetteImputationId)},
                           {T("RED"), static_cast<long long>(reductionId)},
                           {T("REIMP"), static_cast<long long>(reimputationId)}});
    } catch (const std::exception&) {
        dm_.ServerLogClient().AddMsgInfo(T("PILVO : Erreur au contrôle de l'utilisabilité d'une recette dans une réduction."),
                                         T("TdmReductions.RecetteEstUtilisable"));
        // A check that could not be read counts as not usable, so Enregistrer refuses the save
        // instead of going on without the answer.
        return false;
    }
}

// A revenue line hangs from an entry in RECETTES_SAISIES or from an external invoice. Each half of
// the UNION ALL covers one of the two cases, and the first row is taken. An empty name comes back
// for an unknown line and, after a log entry, for a failed read, so the caller cannot tell them
// apart by the result.
QString TdmReductions::GetDebiteur(std::int64_t recetteImputationId) {
    try {
        auto q = db::OpenStatement(
            c(),
            T("SELECT RS.DEBITEUR FROM RECETTES_IMPUTATIONS RI JOIN RECETTES_SAISIES RS ON RS.RECETTE_SAISIE_ID = RI.RECETTE_SAISIE_ID "
              "WHERE RI.RECETTE_IMPUTATION_ID = :L UNION ALL "
              "SELECT F.DEBITEUR FROM RECETTES_IMPUTATIONS RI JOIN FACTURES_EXT F ON F.FACTURE_EXT_ID = RI.FACTURE_EXT_ID "
              "WHERE RI.RECETTE_IMPUTATION_ID = :L"),
            {{T("L"), static_cast<long long>(recetteImputationId)}});
        if (q->Eof()) return {};
        // Only blanks at the end are removed; leading ones stay, which trimmed() would take away
        // too.
        QString d = q->Fields(0).AsString();
        while (d.endsWith(QLatin1Char(' '))) d.chop(1);
        return d;
    } catch (const std::exception&) {
        dm_.ServerLogClient().AddMsgInfo(T("PILVO : Erreur à la lecture du débiteur associé à une recette"),
                                         T("TdmReductions.GetDebiteur"));
        return {};
    }
}

// Gives the budget line on which a revenue line was booked, so that a new reduction of that
// revenue goes to the same one. An unknown line and a logged failure both give -1.
int TdmReductions::GetImputationID(std::int64_t recetteImputationId) {
    try {
        return static_cast<int>(db::ScalarInteger(
            c(), T("SELECT IMPUTATION_ID FROM RECETTES_IMPUTATIONS WHERE RECETTE_IMPUTATION_ID = :L"),
            {{T("L"), static_cast<long long>(recetteImputationId)}}, -1));
    } catch (const std::exception&) {
        dm_.ServerLogClient().AddMsgInfo(T("PILVO : Erreur à la lecture de l'imputation associée à une recette"),
                                         T("TdmReductions.GetImputationID"));
        return -1;
    }
}

// ---- without prior revenue ----

QStringList TdmReductions::ChargerLignesAttenuation() {
    // Joins shared by both halves of the union: revenue services of this establishment whose
    // reference has STOCK at 'O' and a type other than 'Z'. The first half keeps lines the
    // nomenclature marks as attenuations, the second those whose account reference carries the
    // flag itself.
    const T services =
        T(" FROM IMPUTATIONS I JOIN SERVICES S ON S.SERVICE_ID = I.SERVICE_ID AND UPPER(S.UTILISATION) = 'R' "
          "JOIN SERVICES_REFERENCES SR ON SR.SERVICE_REFERENCE_ID = S.SERVICE_REFERENCE_ID AND SR.ETABLISSEMENT_ID = :E "
          "AND UPPER(SR.STOCK) = 'O' AND COALESCE(SR.TYPE_SERVICE, '') <> 'Z' "
          "JOIN COMPTES C ON C.COMPTE_ID = I.COMPTE_ID JOIN COMPTES_REFERENCES CR ON CR.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID "
          "LEFT JOIN DOMAINES D ON D.DOMAINE_ID = I.DOMAINE_ID LEFT JOIN ACTIVITES A ON A.ACTIVITE_ID = I.ACTIVITE_ID ");
    // A key reads service|domain|activity|account|letter, with _ for an absent domain or activity,
    // because CONCAT gives NULL as soon as one part is NULL. Service 21 with no domain, activity
    // A1 and account 7000, found in the nomenclature, gives 21|_|A1|7000|O. LigneOfferte builds
    // the same text, so the two must change together.
    const T cle = T("SELECT CONCAT(SR.CODE, '|', COALESCE(D.CODE, '_'), '|', COALESCE(A.CODE, '_'), '|', CR.NUMERO, '|', ");
    // The null-safe <=> lets a nomenclature row without domain or activity match a budget line
    // that has none; with = those lines would drop out. Activities are compared on their first
    // five characters. The letter in the key keeps a line that qualifies both ways as two rows,
    // which UNION would otherwise merge into one.
    const T sql =
        cle + T("'O') AS CLE, SR.CODE AS S1, COALESCE(D.CODE, '') AS S2, COALESCE(A.CODE, '') AS S3") + services +
        T("WHERE COALESCE(D.UTILISATION, '') <> 'D' AND COALESCE(TRIM(A.UTILISATION), '') IN ('', 'R') "
          "AND EXISTS (SELECT 1 FROM DOMAINES_ACTIVITES_COMPTES DAC WHERE DAC.COMPTE = CR.NUMERO "
          "AND DAC.DOMAINE <=> D.CODE AND DAC.ACTIVITE <=> LEFT(A.CODE, 5) AND UPPER(DAC.UTILISATION) = 'R' "
          "AND UPPER(DAC.ATTENUATION) = 'O') UNION ") +
        cle + T("'N'), SR.CODE, COALESCE(D.CODE, ''), COALESCE(A.CODE, '')") + services +
        T("WHERE UPPER(CR.ATTENUATION) = 'O' AND (D.DOMAINE_ID IS NULL OR (COALESCE(D.UTILISATION, '') <> 'D' "
          "AND COALESCE(D.RESERVE, 'N') = 'N')) AND (A.ACTIVITE_ID IS NULL OR COALESCE(TRIM(A.UTILISATION), '') IN ('', 'R')) "
          "ORDER BY 2, 3, 4, 1");
    QStringList r;
    auto q = db::OpenStatement(c(), sql, {{T("E"), session_.etablissementId}});
    for (q->First(); !q->Eof(); q->Next()) r << q->Fields(0).AsString();
    return r;
}

// Tells whether the four codes form a line that ChargerLignesAttenuation listed for this kind. The
// whole key is compared, so case counts while blanks around a code do not. A rebate looks for the
// N row and another kind for the O row: with only 21|_|A1|7000|O in cles, a rebate on that line is
// not offered.
bool TdmReductions::LigneOfferte(const QStringList& cles, const QString& service, const QString& domaine,
                                 const QString& activite, const QString& compte, int kind) {
    // An empty or blank code becomes the _ that the query writes for NULL.
    auto ou = [](const QString& s) { return s.trimmed().isEmpty() ? T("_") : s.trimmed(); };
    return cles.contains(service.trimmed() + T("|") + ou(domaine) + T("|") + ou(activite) + T("|") + compte.trimmed() +
                         T("|") + (kind == srRabais ? T("N") : T("O")));
}

// Finds the establishment's revenue budget line for four references; callers read a negative
// result as "no such line". A negative domain or activity means none. MIN makes the choice stable
// when several lines match. With verrouiller the rows read stay share-locked until the transaction
// ends, so that form belongs inside a save; Enregistrer first calls the plain form, before its
// transaction opens.
int TdmReductions::GetNewRecetteImputationID(int serviceReferenceId, int domaineId, int compteReferenceId,
                                             int activiteId, bool verrouiller) {
    try {
        return static_cast<int>(db::ScalarInteger(
            c(),
            T("SELECT MIN(I.IMPUTATION_ID) FROM IMPUTATIONS I JOIN SERVICES S ON S.SERVICE_ID = I.SERVICE_ID "
              "JOIN COMPTES C ON C.COMPTE_ID = I.COMPTE_ID WHERE S.SERVICE_REFERENCE_ID = :SR AND UPPER(S.UTILISATION) = 'R' "
              "AND C.COMPTE_REFERENCE_ID = :CR AND C.ETABLISSEMENT_ID = :E AND I.DOMAINE_ID <=> :D AND I.ACTIVITE_ID <=> :A") +
                (verrouiller ? T(" LOCK IN SHARE MODE") : T()),
            {{T("SR"), serviceReferenceId},
             {T("CR"), compteReferenceId},
             {T("E"), session_.etablissementId},
             {T("D"), idOuNull(domaineId)},
             {T("A"), idOuNull(activiteId)}},
            -1));
    } catch (const db::DbError&) {
        dm_.ServerLogClient().AddMsgInfo(T("PILVO : Erreur à la vérification de l'existence d'une imputation"),
                                         T("TdmReductions.GetNewRecetteImputationID"));
        // The database error becomes EDBMAJImpossible, the type Enregistrer uses for its refusals
        // and catches around its first look for the line. EDBMAJCumul would instead ask for
        // another attempt.
        throw EDBMAJImpossible(T("Mise à jour de la BD impossible"));
    }
}

int TdmReductions::CreerImputation(int serviceReferenceId, int domaineId, int compteReferenceId, int activiteId) {
    // The opener locks each level before reading the next: a line another user opened meanwhile is
    // found, never made twice.
    revenues::TOuvertureLigne o(dm_, session_);
    o.TextesLecture({T("PILVO : Erreur à la vérification de l'utilisation d'un service de recette par l'établissement"),
                     T("TdmReductions.AssocierServiceEtablissement")},
                    {T("PILVO : Erreur à la vérification de l'utilisation d'un compte par l'établissement"),
                     T("TdmReductions.AssocierCompteEtablissement")});
    // Service and account are resolved first because ImputationId needs the ids of the
    // establishment's own rows, not the reference ids passed in. Domain and activity are handed
    // over unchanged. The log texts are set before these calls, which do the reads they describe.
    const int service = o.ServiceRecette(serviceReferenceId);
    const int compte = o.CompteDeReference(compteReferenceId);
    return o.ImputationId(service, domaineId, activiteId, compte);
}

// ---- writes ----

std::int64_t TdmReductions::AjouterReduction(const TSaisieReduction& s, int imputationId) {
    // Taken outside the try: only a refused insert is turned into EDBMAJCumul, while an error in
    // numbering keeps its own type.
    const std::int64_t id = dm_.GetNewId();
    try {
        // The entry date is the session's working date, not the clock, and the debtor is stored in
        // upper case. Without a prior revenue, RECETTE_IMPUTATION_ID is NULL.
        // ORDRE_ANNUL_RECETTE_ID is not written: its being NULL is what makes a reduction count as
        // waiting everywhere else in this class.
        db::Run(c(),
                T("INSERT INTO ANNULS_RECETTES_SAISIES (ANNUL_RECETTE_SAISIE_ID, DATE_SAISIE, REFERENCE, NB_PIECES, "
                  "RECETTE_IMPUTATION_ID, DEBITEUR, IMPUTATION_ID, MONTANT, ETABLISSEMENT_ID, COMMENTAIRE) "
                  "VALUES (:ID, :DS, :REF, :NB, :RI, :DEB, :IMP, :MT, :E, :COM)"),
                {{T("ID"), static_cast<long long>(id)},
                 {T("DS"), session_.dateTravail},
                 {T("REF"), s.reference},
                 {T("NB"), s.nbPieces},
                 {T("RI"), idOuNull(s.recetteImputationId)},
                 {T("DEB"), s.debiteur.toUpper()},
                 {T("IMP"), imputationId},
                 {T("MT"), s.montant},
                 {T("E"), session_.etablissementId},
                 {T("COM"), s.commentaire}});
    } catch (const db::DbError&) {
        refusCumul();
    }
    return id;
}

// Reads one reduction of the establishment, within the user's restrictions, whether or not it is
// on an order. When it returns false, r is left untouched, and the reduction may be deleted or
// merely outside the user's restrictions.
bool TdmReductions::LireReduction(std::int64_t id, TReductionListee& r) {
    db::NamedValues v = restrictions();
    v.push_back({T("ID"), static_cast<long long>(id)});
    auto q = db::OpenStatement(
        c(),
        T("SELECT AR.ANNUL_RECETTE_SAISIE_ID, AR.RECETTE_IMPUTATION_ID, AR.IMPUTATION_ID, I.SERVICE_ID, "
          "S.SERVICE_REFERENCE_ID, I.DOMAINE_ID, I.ACTIVITE_ID, I.COMPTE_ID, SR.CODE, D.CODE, A.CODE, CR.NUMERO, "
          "AR.MONTANT, AR.DEBITEUR, AR.REFERENCE, AR.COMMENTAIRE, AR.NB_PIECES, AR.DATE_SAISIE, AR.ORDRE_ANNUL_RECETTE_ID "
          "FROM ANNULS_RECETTES_SAISIES AR JOIN IMPUTATIONS I ON I.IMPUTATION_ID = AR.IMPUTATION_ID "
          "JOIN SERVICES S ON S.SERVICE_ID = I.SERVICE_ID "
          "JOIN SERVICES_REFERENCES SR ON SR.SERVICE_REFERENCE_ID = S.SERVICE_REFERENCE_ID "
          "JOIN COMPTES C ON C.COMPTE_ID = I.COMPTE_ID JOIN COMPTES_REFERENCES CR ON CR.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID "
          "LEFT JOIN DOMAINES D ON D.DOMAINE_ID = I.DOMAINE_ID LEFT JOIN ACTIVITES A ON A.ACTIVITE_ID = I.ACTIVITE_ID "
          "WHERE AR.ANNUL_RECETTE_SAISIE_ID = :ID AND AR.ETABLISSEMENT_ID = :ETAB AND") +
            T::fromLatin1(kRestrictions),
        v);
    if (q->Eof()) return false;
    // NULL ids become -1, the mark that idOuNull turns back into NULL. Fields are read by position
    // because CODE occurs three times without an alias, so a column added to the SELECT anywhere
    // but at its end shifts the numbers below.
    auto i = [&](int k) { return q->Fields(k).IsNull() ? -1 : q->Fields(k).AsInteger(); };
    r.id = q->Fields(0).AsLargeInt();
    r.recetteImputationId = q->Fields(1).IsNull() ? -1 : q->Fields(1).AsLargeInt();
    r.imputationId = i(2);
    r.serviceId = i(3);
    r.serviceReferenceId = i(4);
    r.domaineId = i(5);
    r.activiteId = i(6);
    r.compteId = i(7);
    r.codeService = q->Fields(8).AsString().trimmed();
    r.codeDomaine = q->Fields(9).AsString().trimmed();
    r.codeActivite = q->Fields(10).AsString().trimmed();
    r.numeroCompte = q->Fields(11).AsString().trimmed();
    r.montant = q->Fields(12).AsCurrency();
    r.debiteur = q->Fields(13).AsString();
    r.reference = q->Fields(14).AsString();
    r.commentaire = q->Fields(15).AsString();
    r.nbPieces = q->Fields(16).AsInteger();
    r.dateSaisie = q->Fields(17).AsDate();
    // An order id means that the reduction is no longer waiting. PreparerListe does not fill this
    // member, as its query keeps only rows without an order.
    r.surOrdre = !q->Fields(18).IsNull();
    return true;
}

// Compares a listed row with the database before the user acts on it and leaves the fresh values
// in fraiche. It returns -1 for a row without an id, 0 if unchanged, 1 if the debtor or amount
// differs, 2 if it can no longer be read and 3 if it is on an order. The order is tested before
// the values, so a reduction both changed and ordered gives 3. Reference, comment and number of
// documents are not compared here; ModifierReduction does that.
int TdmReductions::InfosReductionInchangees(const TReductionListee& ligne, TReductionListee& fraiche) {
    if (ligne.id < 0) return -1;
    bool trouvee = false;
    try {
        trouvee = LireReduction(ligne.id, fraiche);
    } catch (const db::DbError&) {
        dm_.Log('I', T("PILVO : Erreur à la lecture des infos d'une réduction de recette"),
                                         T("TdmReductions.InfosReductionCouranteInchangees"));
        throw;
    }
    if (!trouvee) return 2;
    if (fraiche.surOrdre) return 3;
    return fraiche.debiteur.trimmed() == ligne.debiteur.trimmed() && fraiche.montant == ligne.montant ? 0 : 1;
}

// Writes the new values only if the row still holds those in lue. It must run inside a
// transaction: FOR UPDATE keeps the row locked from the comparison to the commit, so nobody can
// change it between the check and the update. The prior revenue, the budget line and the entry
// date are never changed.
void TdmReductions::ModifierReduction(std::int64_t id, const TSaisieReduction& s, const TReductionListee& lue) {
    std::unique_ptr<db::Query> q;
    try {
        q = db::OpenStatement(c(),
                              T("SELECT DEBITEUR, MONTANT, REFERENCE, NB_PIECES, COMMENTAIRE FROM ANNULS_RECETTES_SAISIES "
                                "WHERE ANNUL_RECETTE_SAISIE_ID = :ID FOR UPDATE"),
                              {{T("ID"), static_cast<long long>(id)}});
    } catch (const db::DbError&) {
        dm_.Log('I', T("PILVO : Erreur à la vérification des informations du la réduction de recettes"),
                                         T("TdmReductions.ModifierReduction"));
        throw EDBMAJImpossible(T("Mise à jour de la BD impossible"));
    }
    // A deleted row and a changed one are treated alike. Texts are compared without outer blanks,
    // so padding alone is no change. The exception type is EDBMAJImpossible, because another
    // attempt would meet the same difference.
    if (q->Eof() || q->Fields(0).AsString().trimmed() != lue.debiteur.trimmed() || q->Fields(1).AsCurrency() != lue.montant ||
        q->Fields(2).AsString().trimmed() != lue.reference.trimmed() || q->Fields(3).AsInteger() != lue.nbPieces ||
        q->Fields(4).AsString().trimmed() != lue.commentaire.trimmed())
        throw EDBMAJImpossible(T("Informations de la réduction de recettes modifiées par un autre utilisateur"));
    // From here on a refusal is one of the write itself, hence refusCumul and a possible new
    // attempt, unlike the failures of the read above.
    try {
        db::Run(c(),
                T("UPDATE ANNULS_RECETTES_SAISIES SET DEBITEUR = :DEB, MONTANT = :MT, REFERENCE = :REF, NB_PIECES = :NB, "
                  "COMMENTAIRE = :COM WHERE ANNUL_RECETTE_SAISIE_ID = :ID"),
                {{T("DEB"), s.debiteur.toUpper()},
                 {T("MT"), s.montant},
                 {T("REF"), s.reference},
                 {T("NB"), s.nbPieces},
                 {T("COM"), s.commentaire},
                 {T("ID"), static_cast<long long>(id)}});
    } catch (const db::DbError&) {
        refusCumul();
    }
}

// Tests whether the reduction carries an order, which is what closes it to changes. A reduction
// that no longer exists gives false as well. The locking read sees the latest committed state, and
// the database error is rethrown as it is after the log entry.
bool TdmReductions::FaitPartieBordereau(std::int64_t id) {
    try {
        return db::Exists(c(),
                          T("SELECT 1 FROM ANNULS_RECETTES_SAISIES WHERE ANNUL_RECETTE_SAISIE_ID = :ID "
                            "AND ORDRE_ANNUL_RECETTE_ID IS NOT NULL FOR UPDATE"),
                          {{T("ID"), static_cast<long long>(id)}});
    } catch (const db::DbError&) {
        dm_.Log('I', T("PILVO : Erreur à la vérification de la validation d'une réduction dans un bordereau"),
                                         T("TdmReductions.FaitPartieBordereau"));
        throw;
    }
}

// The condition on the order repeats the check Supprimer makes just before, so even when called on
// its own this statement cannot remove a reduction that is on an order.
void TdmReductions::SupprimerReduction(std::int64_t id) {
    try {
        db::Run(c(), T("DELETE FROM ANNULS_RECETTES_SAISIES WHERE ANNUL_RECETTE_SAISIE_ID = :ID AND ORDRE_ANNUL_RECETTE_ID IS NULL"),
                {{T("ID"), static_cast<long long>(id)}});
    } catch (const db::DbError&) {
        refusCumul();
    }
}

// ---- the save frames ----

TResultatReduction TdmReductions::Enregistrer(int mode, const TSaisieReduction& s, const TReductionListee& lue,
                                              const std::function<bool()>& confirmerOuverture) {
    // Mode 0 adds a reduction, mode 1 changes the one described by lue. The result is Sauvee with
    // the id, Refusee when a rule or the user said no, or Epuisee when the save could not be
    // completed.
    TResultatReduction r;
    QString refus;
    // Whether to open a missing budget line is asked before the save's transaction opens, so that no
    // lock waits on the user's answer; the save looks for the line again under its own locks.
    bool ouvertureAcceptee = false;
    // Only a new reduction without a prior revenue can need a budget line that does not exist; the
    // other cases already have one.
    if (mode == 0 && s.recetteImputationId < 0) {
        try {
            if (GetNewRecetteImputationID(s.serviceReferenceId, s.domaineId, s.compteReferenceId, s.activiteId) < 0) {
                // A missing callback counts as a "no". No message is set, since the user has just
                // answered the question.
                if (!confirmerOuverture || !confirmerOuverture()) {
                    r.issue = IssueReduction::Refusee;
                    return r;
                }
                ouvertureAcceptee = true;
            }
        } catch (const EDBMAJImpossible& e) {
            r.issue = IssueReduction::Epuisee;
            r.message = e.Message();
            return r;
        }
    }
    std::int64_t id = mode == 1 ? lue.id : -1;
    // The body can run more than once, so each pass reads the amounts, the holders and the budget
    // line afresh. refus and id live outside it because the outcome is worked out from them after
    // the loop.
    const ResultatSauvegarde sv = SauverAvecReprises<EDBMAJCumul>(
        dm_, 3,
        [&] {
            // Checked before the first row lock, so a badly typed amount holds up no other user.
            // The text is copied into refus to make the outcome Refusee with that message, and the
            // exception is replaced by the one used for the other refusals.
            try {
                ControlerDecimales(s.montant, session_, T("Montant"));
            } catch (const EMontantDecimales& e) {
                refus = e.Message();
                throw EDBMAJImpossible(refus);
            }
            if (s.recetteImputationId >= 0) {
                // The line is locked before its reducible amount is read: a second user reducing it
                // waits here and then reads what the first one left.
                db::Exists(c(), T("SELECT RECETTE_IMPUTATION_ID FROM RECETTES_IMPUTATIONS WHERE RECETTE_IMPUTATION_ID = :L FOR UPDATE"),
                           {{T("L"), static_cast<long long>(s.recetteImputationId)}});
                const Currency reste = MontantAReduire(s.recetteImputationId);
                // A reduction being modified counts in what it reduced already.
                const Currency plafond = mode == 1 ? reste + lue.montant : reste;
                // The amount offered to the user must still be exact, not merely sufficient. If
                // 100 was offered and another user has since reduced 30, the 70 left differs from
                // it and even an entry of 50 is refused. The ceiling and the holder are tested
                // after that, so the message names the first cause met.
                if (reste != s.montantOffert)
                    refus = textes::MontantModifie();
                else if (s.montant > plafond)
                    refus = textes::DepassementMontant();
                else if (!RecetteEstUtilisable(s.recetteImputationId, id, -1))
                    refus = textes::RecetteReservee();
                if (!refus.isEmpty()) throw EDBMAJImpossible(refus);
            }
            if (mode == 0) {
                int imputation = -1;
                if (s.recetteImputationId >= 0) {
                    // The budget line is taken from the revenue itself; the four references in s
                    // play no part in this case.
                    imputation = GetImputationID(s.recetteImputationId);
                } else {
                    // A locking read: a line deleted meanwhile is not found, one found stays until the commit.
                    imputation = GetNewRecetteImputationID(s.serviceReferenceId, s.domaineId, s.compteReferenceId,
                                                           s.activiteId, true);
                    if (imputation < 0) {
                        // Found before the question was needed, gone since: the user was not asked.
                        if (!ouvertureAcceptee) {
                            refus = textes::LigneFermee();
                            throw EDBMAJImpossible(refus);
                        }
                        // Reached only when the user agreed to the opening. If another user opened
                        // the line since the question, the locking read above has found it and
                        // nothing is created.
                        imputation = CreerImputation(s.serviceReferenceId, s.domaineId, s.compteReferenceId, s.activiteId);
                    }
                }
                id = AjouterReduction(s, imputation);
            } else {
                // ModifierReduction compares values but does not look at the order, so this check
                // has to come first. It also gives the user the precise reason.
                if (FaitPartieBordereau(lue.id)) {
                    refus = textes::SurBordereauModification();
                    throw EDBMAJImpossible(refus);
                }
                ModifierReduction(lue.id, s, lue);
            }
        },
        [this](const QString& m) { dm_.ServerLogClient().AddMsgInfo(m, T("TfrmDetailReduction.ValiderSaisie")); });
    // The three outcomes are tested in this order so that a refusal by a rule, whose text is in
    // refus, is told apart from a save given up for technical reasons.
    if (sv.issue == IssueSauvegarde::Sauvee) {
        r.issue = IssueReduction::Sauvee;
        r.reductionId = id;
    } else if (!refus.isEmpty()) {
        r.issue = IssueReduction::Refusee;
        r.message = refus;
    } else {
        r.issue = IssueReduction::Epuisee;
        // The loop's own message is used only when it stopped on an error that has a text, such as
        // the one ModifierReduction throws for changed values. In the other cases the general text
        // invites the user to cancel and refresh.
        r.message = sv.issue == IssueSauvegarde::Arretee && !sv.message.isEmpty() ? sv.message : textes::SauvegardeImpossible();
    }
    return r;
}

// Deletes a waiting reduction under the same loop as Enregistrer. The check and the deletion share
// one pass, so the state tested is the state acted on.
TResultatReduction TdmReductions::Supprimer(std::int64_t id) {
    TResultatReduction r;
    bool surOrdre = false;
    const ResultatSauvegarde sv = SauverAvecReprises<EDBMAJCumul>(
        dm_, 3,
        [&] {
            if (FaitPartieBordereau(id)) {
                // The flag is set before the throw because the exception ends inside the loop; the
                // flag is what later separates Refusee from Epuisee.
                surOrdre = true;
                throw EDBMAJImpossible(textes::SurBordereauSuppression());
            }
            SupprimerReduction(id);
        },
        [this](const QString& m) { dm_.ServerLogClient().AddMsgInfo(m, T("TfrmVisuReductions.Delete")); });
    r.issue = sv.issue == IssueSauvegarde::Sauvee ? IssueReduction::Sauvee
              : surOrdre                          ? IssueReduction::Refusee
                                                  : IssueReduction::Epuisee;
    // The text for a reduction on an order is given again here instead of relying on what the loop
    // passes back. For other endings its message goes through unchanged.
    r.message = surOrdre ? textes::SurBordereauSuppression() : sv.message;
    r.reductionId = id;
    // The revenue lines left without amounts go, whether the deletion was made or not.
    MainServices(dm_, session_).NettoyerImputationsRecettes();
    return r;
}

// ---- the list ----

void TdmReductions::ouvrirListe(db::Query& requete, int selection, int imputationValeur, int ordre, bool edition) {
    // Both the grid and the printed list open here, so they always show the same rows for the same
    // selection and can differ only in their order. Only reductions without an order are kept,
    // within the establishment and the user's restrictions.
    db::NamedValues v = restrictions();
    T filtre;
    static const char* const colonnes[] = {nullptr, "SERVICE_ID", "DOMAINE_ID", "ACTIVITE_ID", "COMPTE_ID"};
    if (selection >= 1 && selection <= 4) {
        filtre = T(" AND I.") + T::fromLatin1(colonnes[selection]) + T(" <=> (SELECT V.") + T::fromLatin1(colonnes[selection]) +
                 T(" FROM IMPUTATIONS V WHERE V.IMPUTATION_ID = :VAL)");
        v.push_back({T("VAL"), imputationValeur});
    }
    // The printed list by imputation reads as its lines are written: service, domain, activity, account.
    const T tri = ordre != 1 ? T(" ORDER BY AR.DATE_SAISIE, AR.ANNUL_RECETTE_SAISIE_ID")
                  : edition  ? T(" ORDER BY SR.CODE, D.CODE, A.CODE, CR.NUMERO, AR.ANNUL_RECETTE_SAISIE_ID")
                             : T(" ORDER BY S.SERVICE_REFERENCE_ID, CR.NUMERO, AR.ANNUL_RECETTE_SAISIE_ID");
    // The query object is reused from one selection to the next: it is closed before its text
    // changes, and the values are bound after the new text is set and before it opens.
    requete.Close();
    requete.SetSQL(
        T("SELECT AR.ANNUL_RECETTE_SAISIE_ID, AR.RECETTE_IMPUTATION_ID, AR.IMPUTATION_ID, I.SERVICE_ID, S.SERVICE_REFERENCE_ID, "
          "I.DOMAINE_ID, I.ACTIVITE_ID, I.COMPTE_ID, SR.CODE AS SRCODE, D.CODE AS DCODE, A.CODE AS ACODE, "
          "CR.NUMERO AS COREFNUMERO, AR.MONTANT, AR.DEBITEUR, AR.REFERENCE, AR.COMMENTAIRE, AR.NB_PIECES, AR.DATE_SAISIE "
          "FROM ANNULS_RECETTES_SAISIES AR JOIN IMPUTATIONS I ON I.IMPUTATION_ID = AR.IMPUTATION_ID "
          "JOIN SERVICES S ON S.SERVICE_ID = I.SERVICE_ID "
          "JOIN SERVICES_REFERENCES SR ON SR.SERVICE_REFERENCE_ID = S.SERVICE_REFERENCE_ID "
          "JOIN COMPTES C ON C.COMPTE_ID = I.COMPTE_ID JOIN COMPTES_REFERENCES CR ON CR.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID "
          "LEFT JOIN DOMAINES D ON D.DOMAINE_ID = I.DOMAINE_ID LEFT JOIN ACTIVITES A ON A.ACTIVITE_ID = I.ACTIVITE_ID "
          "WHERE AR.ORDRE_ANNUL_RECETTE_ID IS NULL AND AR.ETABLISSEMENT_ID = :ETAB AND") +
        T::fromLatin1(kRestrictions) + filtre + tri);
    db::Bind(requete, v);
    requete.Open();
}

// Leaves tqEdition open on the result, to be read as the rows of the printed list. The grid's
// query and liste_ are not touched, so printing does not move the user's place in the grid.
void TdmReductions::PreparerEdition(int selection, int imputationValeur, int ordre) {
    ouvrirListe(tqEdition, selection, imputationValeur, ordre, true);
}

// Opens the grid's query and copies its rows into liste_, in the same order. References to the
// former elements of liste_ are no longer valid after this call.
void TdmReductions::PreparerListe(int selection, int imputationValeur, int ordre) {
    ouvrirListe(tqGrilleVisu, selection, imputationValeur, ordre, false);
    liste_.clear();
    auto& q = tqGrilleVisu;
    // The same reading by position as in LireReduction: columns 0 to 17 of the two SELECT lists
    // must stay aligned with the members filled below.
    auto i = [&](int k) { return q.Fields(k).IsNull() ? -1 : q.Fields(k).AsInteger(); };
    for (q.First(); !q.Eof(); q.Next()) {
        TReductionListee r;
        r.id = q.Fields(0).AsLargeInt();
        r.recetteImputationId = q.Fields(1).IsNull() ? -1 : q.Fields(1).AsLargeInt();
        r.imputationId = i(2);
        r.serviceId = i(3);
        r.serviceReferenceId = i(4);
        r.domaineId = i(5);
        r.activiteId = i(6);
        r.compteId = i(7);
        r.codeService = q.Fields(8).AsString().trimmed();
        r.codeDomaine = q.Fields(9).AsString().trimmed();
        r.codeActivite = q.Fields(10).AsString().trimmed();
        r.numeroCompte = q.Fields(11).AsString().trimmed();
        r.montant = q.Fields(12).AsCurrency();
        r.debiteur = q.Fields(13).AsString();
        r.reference = q.Fields(14).AsString();
        r.commentaire = q.Fields(15).AsString();
        r.nbPieces = q.Fields(16).AsInteger();
        r.dateSaisie = q.Fields(17).AsDate();
        liste_.push_back(r);
    }
    // The copy has run to the end, so the query is put back on its first row for whoever reads it
    // next.
    q.First();
}

// The service conditions are the same for rebates and for other kinds, hence no kind parameter.
// They repeat those on the service reference in ChargerLignesAttenuation and should change with
// them.
std::vector<TLigneCombo> TdmReductions::ServicesSansRecette() {
    return lignesIdLibelle(c(),
                           T("SELECT SR.SERVICE_REFERENCE_ID, CONCAT(SR.CODE, ' - ', SR.LIBELLE) FROM SERVICES_REFERENCES SR "
                             "WHERE SR.ETABLISSEMENT_ID = :E AND UPPER(SR.STOCK) = 'O' AND COALESCE(SR.TYPE_SERVICE, '') <> 'Z' "
                             "ORDER BY SR.CODE"),
                           {{T("E"), session_.etablissementId}});
}

// Each of these combos filters its own level only, so four values offered separately need not form
// an existing attenuation line; the keys tested by LigneOfferte answer for the combination. For a
// rebate the domain must not be reserved, a NULL RESERVE counting as 'N'; for other kinds the
// nomenclature must contain it with the attenuation flag.
std::vector<TLigneCombo> TdmReductions::DomainesSansRecette(int kind) {
    const T condition = kind == srRabais
                            ? T("COALESCE(D.RESERVE, 'N') = 'N'")
                            : T("EXISTS (SELECT 1 FROM DOMAINES_ACTIVITES_COMPTES DAC WHERE DAC.DOMAINE = D.CODE "
                                "AND UPPER(DAC.ATTENUATION) = 'O')");
    return lignesIdLibelle(c(),
                           T("SELECT D.DOMAINE_ID, CONCAT(D.CODE, ' - ', D.LIBELLE) FROM DOMAINES D WHERE D.ETABLISSEMENT_ID = :E "
                             "AND COALESCE(D.UTILISATION, '') <> 'D' AND ") +
                               condition + T(" ORDER BY D.CODE"),
                           {{T("E"), session_.etablissementId}});
}

// The nomenclature is searched with the first five characters of the code, as in
// ChargerLignesAttenuation: ABCDE12 is looked up as ABCDE. A blank or NULL UTILISATION is accepted
// like 'R', so activities without a stated use are offered too.
std::vector<TLigneCombo> TdmReductions::ActivitesSansRecette(int kind) {
    const T condition = kind == srRabais
                            ? T("COALESCE(A.RESERVE, 'N') = 'N'")
                            : T("EXISTS (SELECT 1 FROM DOMAINES_ACTIVITES_COMPTES DAC WHERE DAC.ACTIVITE = LEFT(A.CODE, 5) "
                                "AND UPPER(DAC.UTILISATION) = 'R' AND UPPER(DAC.ATTENUATION) = 'O')");
    return lignesIdLibelle(c(),
                           T("SELECT A.ACTIVITE_ID, CONCAT(A.CODE, ' - ', A.LIBELLE) FROM ACTIVITES A WHERE A.ETABLISSEMENT_ID = :E "
                             "AND COALESCE(TRIM(A.UTILISATION), '') IN ('', 'R') AND ") +
                               condition + T(" ORDER BY A.CODE"),
                           {{T("E"), session_.etablissementId}});
}

std::vector<TLigneCombo> TdmReductions::ComptesSansRecette(int kind) {
    // A stock variation is an attenuation by the nomenclature of domains, activities and accounts; a
    // rebate by the account reference's own flag.
    const T condition = kind == srRabais
                            ? T("UPPER(CR.ATTENUATION) = 'O'")
                            : T("EXISTS (SELECT 1 FROM DOMAINES_ACTIVITES_COMPTES DAC WHERE DAC.COMPTE = CR.NUMERO "
                                "AND UPPER(DAC.UTILISATION) = 'R' AND UPPER(DAC.ATTENUATION) = 'O')");
    // Account references are read without an establishment condition, so no value is bound here,
    // unlike in the three combos above.
    return lignesIdLibelle(c(),
                           T("SELECT CR.COMPTE_REFERENCE_ID, CONCAT(CR.NUMERO, ' - ', CR.LIBELLE) FROM COMPTES_REFERENCES CR "
                             "WHERE COALESCE(CR.UTILISATION, '') <> 'D' AND ") +
                               condition + T(" ORDER BY CR.NUMERO"));
}

// Fills the value combo for the kind of selection chosen. The id of each row is a budget line
// standing for the value, in the form ouvrirListe expects as imputationValeur, and not the id of a
// service or domain. Selection 0 and unknown kinds have no values and give an empty list without a
// query.
std::vector<TLigneCombo> TdmReductions::RemplirValeursSelection(int selection) {
    std::vector<TLigneCombo> r;
    T libelle;
    switch (selection) {
        case 1: libelle = T("CONCAT(SR.CODE, ' - ', SR.LIBELLE)"); break;
        case 2: libelle = T("CONCAT(D.CODE, ' - ', D.LIBELLE)"); break;
        case 3: libelle = T("CONCAT(A.CODE, ' - ', A.LIBELLE)"); break;
        case 4: libelle = T("CONCAT(CR.NUMERO, ' - ', CR.LIBELLE)"); break;
        default: return r;
    }
    try {
        auto q = db::OpenStatement(
            c(),
            T("SELECT ") + libelle +
                T(" AS LIB, MIN(I.IMPUTATION_ID) FROM ANNULS_RECETTES_SAISIES AR JOIN IMPUTATIONS I ON I.IMPUTATION_ID = AR.IMPUTATION_ID "
                  "JOIN SERVICES S ON S.SERVICE_ID = I.SERVICE_ID AND UPPER(S.UTILISATION) = 'R' "
                  "JOIN SERVICES_REFERENCES SR ON SR.SERVICE_REFERENCE_ID = S.SERVICE_REFERENCE_ID "
                  "JOIN COMPTES C ON C.COMPTE_ID = I.COMPTE_ID JOIN COMPTES_REFERENCES CR ON CR.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID "
                  "LEFT JOIN DOMAINES D ON D.DOMAINE_ID = I.DOMAINE_ID LEFT JOIN ACTIVITES A ON A.ACTIVITE_ID = I.ACTIVITE_ID "
                  "WHERE AR.ETABLISSEMENT_ID = :ETAB AND") +
                T::fromLatin1(kRestrictions) + T("GROUP BY LIB HAVING LIB IS NOT NULL ORDER BY LIB"),
            restrictions());
        for (q->First(); !q->Eof(); q->Next()) r.push_back({q->Fields(0).AsString(), q->Fields(1).AsLargeInt(), Currency()});
    } catch (const std::exception&) {
        dm_.ServerLogClient().AddMsgInfo(T("PILVO : Impossible de remplir la Combo de sélection dans VisuReductions"),
                                         T("TdmReductions.RemplirValeursSelection"));
    }
    return r;
}

}  // namespace qor::pilvo::reductions
