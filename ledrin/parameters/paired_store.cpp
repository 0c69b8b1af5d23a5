/*
 * Loads, checks and saves the parameters of a paired establishment, which is either a main budget
 * or an annex attached to one. Charger takes the state shown to the user together with a
 * fingerprint of the rows behind it, and LireValeurs adds the choices and activity indicators.
 * Enregistrer takes that state back with the user's input, verifies the fingerprint, locks the
 * rows it depends on and writes everything in one transaction. Its steps are ordered, since later
 * ones use ids or links settled by earlier ones. The in-memory lists and the fingerprint are
 * updated only after the commit, so a refused save leaves their pending changes in place.
 */
#include "ledrin/parameters/paired_store.h"

#include "framework/bank_identifiers.h"
#include "framework/exceptions.h"
#include "framework/main_data_module.h"
#include "framework/transaction_guard.h"
#include "ledrin/ledger/chart_helpers.h"
#include "platform/db/db_error.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"

namespace qor::ledrin::parameters {

namespace {

// Null and blank columns both come back as an empty string, so comparisons with loaded text need
// no null case.
QString Texte(db::Query& q, int i) { return q.Fields(i).IsNull() ? QString() : q.Fields(i).AsString().trimmed(); }
// Null becomes 0, which the code below treats as "no id". IdOuNull or an explicit test is used
// when such an id is written back.
std::int64_t Entier(db::Query& q, int i) { return q.Fields(i).IsNull() ? 0 : q.Fields(i).AsLargeInt(); }
// The messages hold accented letters, so the bytes are decoded as UTF-8 rather than Latin-1.
QString L(const char* s) { return QString::fromUtf8(s); }
QString Op(const char* operation) { return QStringLiteral("TdmParamEtabJumele.") + QLatin1String(operation); }
const char* const kErreurEtablissement = "LEDRIN : erreur en modification de l'établissement";

}  // namespace

TdmParamEtabJumele::TdmParamEtabJumele(TdmMain& dm, const SessionContext& contexte) : dm_(dm), contexte_(contexte) {}

// Builds the state that Enregistrer later compares with the database. The flags and ids kept here
// decide which save steps run, so they must describe the same moment as the fingerprint.
ParamEtabJumeleCharge TdmParamEtabJumele::Charger() {
    // Inside a transaction the caller's view of the data is kept; outside one it is refreshed, so
    // that reopening the dialog shows recent saves.
    if (!dm_.InTransaction()) dm_.RafraichirInstantane();
    ParamEtabJumeleCharge p;
    p.etablissementId = contexte_.etablissementId;
    // The left join keeps an establishment that has no deposit account yet; its account id then
    // reads as 0 and its RIB as empty.
    auto q = db::OpenStatement(dm_.MyConnection(),
                               QStringLiteral("SELECT E.TYPE_STRUCTURE, E.COMPTE_DEPOT_ID, D.RIB, E.PRELEVEMENT, E.TELEPAIEMENT, "
                                              "E.CATEGORIE_REVENU, E.COLLECTIVITE_ID FROM ETABLISSEMENTS E LEFT JOIN "
                                              "COMPTES_DEPOTS D ON D.COMPTE_DEPOT_ID = E.COMPTE_DEPOT_ID WHERE "
                                              "E.ETABLISSEMENT_ID = :E"),
                               {{QStringLiteral("E"), p.etablissementId}});
    // An unknown establishment yields a result holding only its id, with no fingerprint loaded.
    if (q->IsEmpty()) return p;
    p.typeStructure = static_cast<int>(Entier(*q, 0));
    // Types 3 and 0 are annexes, and a null type counts as one too because Entier turns it into 0.
    // Type 1, for instance, is a main budget.
    p.annexe = p.typeStructure == 3 || p.typeStructure == 0;
    p.compteDepotId = Entier(*q, 1);
    p.ribTresor = Texte(*q, 2);
    p.prelevement = Texte(*q, 3) == QLatin1String("O");
    p.telepaiement = Texte(*q, 4) == QLatin1String("O");
    p.categorieRevenu = Texte(*q, 5) == QLatin1String("O");
    p.collectiviteId = Entier(*q, 6);
    // Slips are looked up by deposit account, so for an annex these two flags describe the account
    // it shares. Enregistrer therefore ignores them when the establishment opened as an annex.
    p.bordereauBanc = ExisteBordereau(dm_, QStringLiteral("BANC"), p.compteDepotId);
    p.bordereauCarte = ExisteBordereau(dm_, QStringLiteral("CARTE"), p.compteDepotId);
    p.etabPrincipal = ChercheEtabPrincip(p.etablissementId);
    p.dansSacdSupports = ExisteSacdSupport(p.etablissementId);
    p.aucunCompte = AucunCompteCG(dm_, p.etablissementId);
    p.aRefaire = ComptesMouvementesARefaire(dm_, p.etablissementId);
    p.comptesLiaison = ChargerComptesTelepaiement(dm_, p.etablissementId);
    p.echeances = ChargerEcheances(dm_, p.etablissementId, contexte_.anneeExercice);
    // The fingerprint must cover the rows whose change by someone else should block the save. A
    // new step that relies on another table needs its read added to this list.
    LecturesEnregistrement lectures = LecturesParametres(p.etablissementId, contexte_.anneeExercice);
    // Its link with its main establishment, as a SACD of it.
    const db::NamedValues e{{QStringLiteral("E"), p.etablissementId}};
    lectures.push_back({QStringLiteral("SELECT * FROM SACD_SANS_PJ WHERE SACD_ID = :E"), e});
    lectures.push_back({QStringLiteral("SELECT * FROM SACD_SUPPORTS WHERE SACD_ID = :E"), e});
    p.empreinte.Charger(dm_.MyConnection(), std::move(lectures));
    return p;
}

ValeursEtabJumele TdmParamEtabJumele::LireValeurs() {
    db::Connection& c = dm_.MyConnection();
    const QString etab = contexte_.etablissementId;
    ValeursEtabJumele v;
    v.communes = LireValeursCommunes(dm_, etab);
    // The accountant comes from the agency's own row, reached by joining ETABLISSEMENTS to itself
    // through AGENCE_ID.
    v.comptableAgence = db::ScalarString(
        c, QStringLiteral("SELECT A.COMPTABLE FROM ETABLISSEMENTS E JOIN ETABLISSEMENTS A ON A.ETABLISSEMENT_ID = E.AGENCE_ID "
                          "WHERE E.ETABLISSEMENT_ID = :E"),
        {{QStringLiteral("E"), etab}}).trimmed();
    // Candidates for main establishment share the agency, keep general accounts and are not
    // annexes. COALESCE excludes a null type along with 0, in line with how Charger reads it. The
    // establishment itself is left out, so it cannot be attached to itself.
    auto q = db::OpenStatement(c,
                               QStringLiteral("SELECT ETABLISSEMENT_ID, PATRONYME FROM ETABLISSEMENTS WHERE AGENCE_ID = (SELECT "
                                              "AGENCE_ID FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = :E) AND ETABLISSEMENT_ID "
                                              "<> :E AND COMPTA_GENE = 'O' AND COALESCE(TYPE_STRUCTURE, 0) NOT IN (0, 3) ORDER "
                                              "BY ETABLISSEMENT_ID"),
                               {{QStringLiteral("E"), etab}});
    for (; !q->Eof(); q->Next()) v.principaux.push_back({q->Fields(0).AsString().trimmed(), q->Fields(1).AsString().trimmed()});
    auto l = db::OpenStatement(c, QStringLiteral("SELECT COMPTE_CG_ID, COMPTE_LIAISON_ID FROM SACD_SANS_PJ WHERE SACD_ID = :E"),
                               {{QStringLiteral("E"), etab}});
    // With no link row, both account ids keep the defaults of ValeursEtabJumele.
    if (!l->IsEmpty()) {
        v.compteTresorerie = l->Fields(0).IsNull() ? 0 : l->Fields(0).AsLargeInt();
        v.compteLiaison = l->Fields(1).IsNull() ? 0 : l->Fields(1).AsLargeInt();
    }
    v.srh = BAtypeSRH(etab);
    v.creancesEnCours = CreancesEnCours(etab);
    v.vierge = EstEtabVierge();
    v.mouvements = ExisteMouvementsEtab();
    return v;
}

namespace {

// The establishment's activity that ties it to its budget kind, each read as one existence test;
// `verrou` makes them locking reads, so that none of it can appear before the save commits.
struct Activite {
    bool lignes = false;     // entry lines on its class-5 or liaison ("18") accounts
    bool services = false;   // services of its budget
    bool paiements = false;  // payments, receipts, usable cash-office means, direct debits, overpayments
};

Activite LireActivite(db::Connection& c, const QString& etab, bool verrou) {
    // The suffix ends each query, so a query passed here must not carry its own LIMIT. Under
    // InnoDB a locking read also sees the latest committed rows, not the transaction's earlier
    // snapshot, which is what the check during a save needs.
    const QString fin = verrou ? QStringLiteral(" LIMIT 1 LOCK IN SHARE MODE") : QStringLiteral(" LIMIT 1");
    const db::NamedValues e{{QStringLiteral("E"), etab}};
    const auto existe = [&](const char* sql) { return db::Exists(c, QLatin1String(sql) + fin, e); };
    // The two ENCAISSEMENTS tables are keyed by ETAB_ID, so the id is translated by a subquery
    // that still uses `:E`.
    const QString etabId = QStringLiteral("(SELECT ETAB_ID FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = :E)");
    Activite a;
    a.lignes = existe("SELECT 1 FROM LIGNES_ECRITURES L JOIN COMPTES_CG G ON G.COMPTE_CG_ID = L.COMPTE_CG_ID WHERE "
                      "G.ETABLISSEMENT_ID = :E AND (G.NUMERO LIKE '5%' OR G.NUMERO LIKE '18%')");
    a.services = existe("SELECT 1 FROM SERVICES S JOIN SERVICES_REFERENCES R ON R.SERVICE_REFERENCE_ID = "
                        "S.SERVICE_REFERENCE_ID WHERE R.ETABLISSEMENT_ID = :E");
    // The tests stop at the first hit, so later tables are neither read nor locked. That is enough
    // for a save, since one hit already refuses the change of kind; when nothing is found, all six
    // have run.
    a.paiements =
        existe("SELECT 1 FROM PAIEMENTS WHERE ETABLISSEMENT_ID = :E") ||
        db::Exists(c, QStringLiteral("SELECT 1 FROM ENCAISSEMENTS_COMPTABLES WHERE ETAB_ID = ") + etabId + fin, e) ||
        db::Exists(c, QStringLiteral("SELECT 1 FROM ENCAISSEMENTS_VAVUV WHERE ETAB_ID = ") + etabId + fin, e) ||
        existe("SELECT 1 FROM HABILITATIONS_REGIES H JOIN MOYENS_REGLEMENT M ON M.HABILITATION_VAVUV_ID = "
               "H.HABILITATION_VAVUV_ID WHERE H.ETABLISSEMENT_ID = :E AND M.UTILISABLE = 'O'") ||
        existe("SELECT 1 FROM PRELEVEMENTS P JOIN DEBITEURS D ON D.DEBITEUR_ID = P.DEBITEUR_ID WHERE D.ETABLISSEMENT_ID = :E") ||
        existe("SELECT 1 FROM TROP_PERCUS WHERE ETABLISSEMENT_ID = :E");
    return a;
}

}  // namespace

// Blank means none of the three kinds of activity. The read takes no locks and only informs the
// dialog, so Enregistrer repeats the test with locks before it changes the budget kind.
bool TdmParamEtabJumele::EstEtabVierge() {
    const Activite a = LireActivite(dm_.MyConnection(), contexte_.etablissementId, false);
    return !a.lignes && !a.services && !a.paiements;
}

// Services are not counted as movements. An establishment with one service and nothing else is
// therefore neither blank nor moved.
bool TdmParamEtabJumele::ExisteMouvementsEtab() {
    const Activite a = LireActivite(dm_.MyConnection(), contexte_.etablissementId, false);
    return a.lignes || a.paiements;
}

// True means the RIB is free. Left out of the comparison are the establishment itself, type 3
// annexes, which share their main establishment's account, and rows that are their own agency.
bool TdmParamEtabJumele::ControlUnicRIBresor(const QString& rib) {
    return Journalise(dm_, L(kErreurEtablissement), Op("ControlUnicRIBresor"), [&] {
        return !db::Exists(
            dm_.MyConnection(),
            QStringLiteral(
                "SELECT 1 FROM ETABLISSEMENTS E JOIN COMPTES_DEPOTS D ON D.COMPTE_DEPOT_ID = "
                "E.COMPTE_DEPOT_ID WHERE COALESCE(E.TYPE_STRUCTURE, 0) <> 3 AND E.ETABLISSEMENT_ID "
                "<> :E AND E.ETABLISSEMENT_ID <> COALESCE(E.AGENCE_ID, '') AND ") +
                IdentifiantSql(QStringLiteral("D.RIB")) + QStringLiteral(" = :R"),
            {{QStringLiteral("E"), contexte_.etablissementId},
             {QStringLiteral("R"), NormaliserIdentifiantBancaire(rib)}});
    });
}

// Tells whether another establishment already uses this account as its COMPTE_SACD, the column
// MAJSacd fills with the treasury account. The establishment's own use does not count, so saving
// it again unchanged raises no conflict.
bool TdmParamEtabJumele::ExistCompteSacd(std::int64_t compte) {
    return db::Exists(dm_.MyConnection(),
                      QStringLiteral("SELECT 1 FROM ETABLISSEMENTS WHERE COMPTE_SACD = :C AND ETABLISSEMENT_ID <> :E"),
                      {{QStringLiteral("C"), compte}, {QStringLiteral("E"), contexte_.etablissementId}});
}

bool TdmParamEtabJumele::ExistEcritures(std::int64_t compte) {
    return db::Exists(dm_.MyConnection(), QStringLiteral("SELECT 1 FROM LIGNES_ECRITURES WHERE COMPTE_CG_ID = :C LIMIT 1"),
                      {{QStringLiteral("C"), compte}});
}

// The search is limited to the annexes of `principal`, and the establishment's own link is
// ignored. The same account id linked under another main establishment is not reported.
bool TdmParamEtabJumele::ExisteCompteLiaison(std::int64_t compte, const QString& principal) {
    return db::Exists(dm_.MyConnection(),
                      QStringLiteral("SELECT 1 FROM SACD_SANS_PJ WHERE COMPTE_LIAISON_ID = :C AND ETABLISSEMENT_ID = :P AND "
                                     "SACD_ID <> :E"),
                      {{QStringLiteral("C"), compte}, {QStringLiteral("P"), principal},
                       {QStringLiteral("E"), contexte_.etablissementId}});
}

// Looks for a catering annex other than this one under the same main establishment. TYPE_SRH is
// read from the annex's own row, reached through its link.
bool TdmParamEtabJumele::ExisteBudAnnexeSRH(const QString& principal) {
    return Journalise(dm_, L("LEDRIN : erreur en vérification d'existence d'un établissement suivant le SRH"), Op("ExisteBudAnnexeSRH"), [&] {
        return db::Exists(dm_.MyConnection(),
                      QStringLiteral("SELECT 1 FROM SACD_SANS_PJ S JOIN ETABLISSEMENTS E ON E.ETABLISSEMENT_ID = S.SACD_ID "
                                     "WHERE S.ETABLISSEMENT_ID = :P AND E.TYPE_SRH = 'O' AND S.SACD_ID <> :E"),
                      {{QStringLiteral("P"), principal}, {QStringLiteral("E"), contexte_.etablissementId}});
    });
}

// Both flags are needed: an establishment marked TYPE_SRH without general accounts answers false.
bool TdmParamEtabJumele::BAtypeSRH(const QString& etablissement) {
    return Journalise(dm_, L("LEDRIN : erreur en vérification du type de budget annexe (SRH ou non)."), Op("BAtypeSRH"), [&] {
        return db::Exists(dm_.MyConnection(),
                      QStringLiteral("SELECT 1 FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = :E AND TYPE_SRH = 'O' AND "
                                     "COMPTA_GENE = 'O'"),
                      {{QStringLiteral("E"), etablissement}});
    });
}

// One version that is neither cancelled nor archived is enough. A receivable whose versions are
// all cancelled or archived does not count.
bool TdmParamEtabJumele::CreancesEnCours(const QString& etablissement) {
    return Journalise(dm_, L("LEDRIN : erreur en vérification d'existence de créances en cours."), Op("CreancesEnCours"), [&] {
        return db::Exists(dm_.MyConnection(),
                      QStringLiteral("SELECT 1 FROM CREANCES C JOIN VERSIONS_CREANCES V ON V.CREANCE_ID = C.CREANCE_ID WHERE "
                                     "C.ETABLISSEMENT_ID = :E AND V.ANNULEE = 'N' AND V.ARCHIVE = 'N'"),
                      {{QStringLiteral("E"), etablissement}});
    });
}

// The link is read from SACD_SANS_PJ, the table MAJSacd rewrites. Charger keeps the result, and
// Enregistrer compares it with the user's choice to see whether the annex changes main
// establishment.
QString TdmParamEtabJumele::ChercheEtabPrincip(const QString& etablissement) {
    return Journalise(dm_, L("LEDRIN : erreur en vérification d'existence de l'établissement principal"),
                      Op("ChercheEtabPrincip"), [&] {
                          return db::ScalarString(dm_.MyConnection(),
                                                  QStringLiteral("SELECT ETABLISSEMENT_ID FROM SACD_SANS_PJ WHERE SACD_ID = :E"),
                                                  {{QStringLiteral("E"), etablissement}})
                              .trimmed();
                      });
}

// A null ICS and one made of spaces both count as missing.
bool TdmParamEtabJumele::ExistICSEtabPrincip(const QString& etablissement) {
    return Journalise(dm_, L("LEDRIN : erreur en vérification d'existence de l'ICS de l'établissement principal"), Op("ExistICSEtabPrincip"), [&] {
        return db::Exists(dm_.MyConnection(),
                      QStringLiteral("SELECT 1 FROM ETABLISSEMENTS E JOIN COMPTES_DEPOTS D ON D.COMPTE_DEPOT_ID = "
                                     "E.COMPTE_DEPOT_ID WHERE E.ETABLISSEMENT_ID = :E AND TRIM(COALESCE(D.ICS, '')) <> ''"),
                      {{QStringLiteral("E"), etablissement}});
    });
}

bool TdmParamEtabJumele::ExisteSacdSupport(const QString& etablissement) {
    return db::Exists(dm_.MyConnection(), QStringLiteral("SELECT 1 FROM SACD_SUPPORTS WHERE SACD_ID = :E"),
                      {{QStringLiteral("E"), etablissement}});
}

// Returns 0 both for an unknown establishment and for one without a deposit account, so callers
// cannot tell the two apart.
std::int64_t TdmParamEtabJumele::GetCompteDepotEtab(const QString& etablissement) {
    auto q = db::OpenStatement(dm_.MyConnection(),
                               QStringLiteral("SELECT COMPTE_DEPOT_ID FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = :E"),
                               {{QStringLiteral("E"), etablissement}});
    return q->IsEmpty() ? 0 : Entier(*q, 0);
}

// Puts back the accounts that ReInitComptesCG deletes, from the reference chart. While the chart
// is not locked it does nothing. With `subdivision` false only the INTET accounts return, so an
// establishment turned annex gets no class 5 accounts here.
void TdmParamEtabJumele::RecreerComptesCG(bool subdivision) {
    if (!ledger::IsNomenclatureVerrouillee(dm_)) return;
    db::Connection& c = dm_.MyConnection();
    const QString etab = contexte_.etablissementId;
    // The class is the first character of the final number: "5150" gives "5". An added trailing
    // "0" therefore does not affect it.
    const auto creer = [&](std::int64_t reference, const QString& numero, const QString& libelle, bool subdivise) {
        db::Run(c, QStringLiteral("INSERT INTO COMPTES_CG (COMPTE_CG_ID, ETABLISSEMENT_ID, COMPTE_REFERENCE_ID, NUMERO, LIBELLE, "
                                  "SUBDIVISION, CLASSE) VALUES (:ID, :E, :R, :N, :L, :S, :C)"),
                {{QStringLiteral("ID"), dm_.GetNewId()},
                 {QStringLiteral("E"), etab},
                 {QStringLiteral("R"), reference},
                 {QStringLiteral("N"), numero},
                 {QStringLiteral("L"), libelle},
                 {QStringLiteral("S"), subdivise ? QStringLiteral("O") : QStringLiteral("N")},
                 {QStringLiteral("C"), numero.left(1)}});
    };
    {
        auto q = db::OpenStatement(c, QStringLiteral("SELECT R.COMPTE_REFERENCE_ID, R.NUMERO, R.LIBELLE FROM FONCTION_COMPTE F "
                                                     "JOIN COMPTES_REFERENCES_PLAN R ON R.COMPTE_REFERENCE_ID = "
                                                     "F.COMPTE_REFERENCE_ID WHERE UPPER(F.FONCTION_ID) = 'INTET' ORDER BY "
                                                     "R.NUMERO"));
        // The rows are collected first, so the inserts do not run while the result is still being
        // walked.
        std::vector<std::tuple<std::int64_t, QString, QString>> comptes;
        for (; !q->Eof(); q->Next()) comptes.emplace_back(Entier(*q, 0), Texte(*q, 1), Texte(*q, 2));
        // With subdivision, a reference account "181" is created as "1810" and marked as a
        // subdivision; without it, the number stays "181".
        for (const auto& [r, n, l] : comptes) creer(r, subdivision ? n + QStringLiteral("0") : n, l, subdivision);
    }
    if (!subdivision) return;
    // The fourth column is a truth value saying whether the account has the SUB authorisation. The
    // left join keeps accounts that lack it. Numbers starting with 581 are excluded here and in
    // the matching deletion of ReInitComptesCG, and the two filters must stay alike.
    auto q = db::OpenStatement(c, QStringLiteral("SELECT R.COMPTE_REFERENCE_ID, R.NUMERO, R.LIBELLE, A.AUTORISATION_ID IS NOT "
                                                 "NULL FROM COMPTES_REFERENCES_PLAN R LEFT JOIN AUTORISE_COMPTE A ON "
                                                 "A.COMPTE_REFERENCE_ID = R.COMPTE_REFERENCE_ID AND A.AUTORISATION_ID = 'SUB' "
                                                 "WHERE R.NUMERO LIKE '5%' AND R.NUMERO NOT LIKE '581%' ORDER BY R.NUMERO"));
    std::vector<std::tuple<std::int64_t, QString, QString, bool>> comptes;
    for (; !q->Eof(); q->Next()) comptes.emplace_back(Entier(*q, 0), Texte(*q, 1), Texte(*q, 2), q->Fields(3).AsInteger() != 0);
    // Only accounts authorised SUB get the extra "0": "515" becomes "5150" if authorised and stays
    // "515" otherwise. Both are marked as subdivisions.
    for (const auto& [r, n, l, sub] : comptes) creer(r, sub ? n + QStringLiteral("0") : n, l, true);
}

// Replaces the liaison and class 5 accounts when the budget kind changes. On false, `message`
// holds the reason and some accounts may already be deleted, so the caller must leave without
// committing, as Enregistrer does.
bool TdmParamEtabJumele::ReInitComptesCG(bool subdivision, QString* message) {
    db::Connection& c = dm_.MyConnection();
    const QString etab = contexte_.etablissementId;
    const auto supprimer = [&](const QString& choix, const QString& refus) {
        auto q = db::OpenStatement(c, choix, {{QStringLiteral("E"), etab}});
        std::vector<std::int64_t> ids;
        for (; !q->Eof(); q->Next()) ids.push_back(Entier(*q, 0));
        // Deleting one account at a time lets the database's foreign keys decide whether it is in
        // use, so no list of referring tables has to be kept here.
        for (std::int64_t id : ids) {
            try {
                db::Run(c, QStringLiteral("DELETE FROM COMPTES_CG WHERE COMPTE_CG_ID = :C"), {{QStringLiteral("C"), id}});
            } catch (const db::DbForeignKey&) {
                // Only an account other rows still refer to is "in use"; any other failure is raised.
                if (message) *message = refus;
                return false;
            }
        }
        return true;
    };
    // The liaison accounts go first, so if both groups are in use the user is told about the
    // liaison accounts.
    if (!supprimer(QStringLiteral("SELECT G.COMPTE_CG_ID FROM COMPTES_CG G JOIN FONCTION_COMPTE F ON F.COMPTE_REFERENCE_ID = "
                                  "G.COMPTE_REFERENCE_ID WHERE G.ETABLISSEMENT_ID = :E AND UPPER(F.FONCTION_ID) = 'INTET'"),
                   QStringLiteral("Certains comptes de liaison ont déjà travaillé, mise à jour des paramètres impossible.")))
        return false;
    if (!supprimer(QStringLiteral("SELECT COMPTE_CG_ID FROM COMPTES_CG WHERE ETABLISSEMENT_ID = :E AND NUMERO LIKE '5%' AND "
                                  "NUMERO NOT LIKE '581%'"),
                   QStringLiteral("Certains comptes de la classe 5 ont déjà travaillé, mise à jour des paramètres impossible.")))
        return false;
    RecreerComptesCG(subdivision);
    return true;
}

// Rewrites the establishment's side of its link to a main establishment. A main budget passes 0
// for both accounts, which clears the columns and leaves no link row. An annex passes the accounts
// the user chose.
void TdmParamEtabJumele::MAJSacd(bool principal, const QString& etabPrincipal, std::int64_t tresorerie, std::int64_t liaison,
                                 bool annexeAOuverture, std::int64_t propreDepot) {
    db::Connection& c = dm_.MyConnection();
    const QString etab = contexte_.etablissementId;
    db::Run(c, QStringLiteral("UPDATE ETABLISSEMENTS SET COMPTE_SACD = :T, COMPTE_ETJUM_ID = :T, COMPTE_LIAISON_ETJUM_ID = :L "
                              "WHERE ETABLISSEMENT_ID = :E"),
            {{QStringLiteral("T"), IdOuNull(tresorerie)}, {QStringLiteral("L"), IdOuNull(liaison)}, {QStringLiteral("E"), etab}});
    // Deleting before inserting keeps at most one link per SACD, whether the establishment is
    // saved again or changes main establishment.
    db::Run(c, QStringLiteral("DELETE FROM SACD_SANS_PJ WHERE SACD_ID = :E"), {{QStringLiteral("E"), etab}});
    if (liaison > 0)
        db::Run(c, QStringLiteral("INSERT INTO SACD_SANS_PJ (SACD_ID, ETABLISSEMENT_ID, COMPTE_CG_ID, COMPTE_LIAISON_ID) VALUES "
                                  "(:E, :P, :T, :L)"),
                {{QStringLiteral("E"), etab}, {QStringLiteral("P"), etabPrincipal}, {QStringLiteral("T"), IdOuNull(tresorerie)},
                 {QStringLiteral("L"), liaison}});
    // True only for an establishment that opened as a main budget and is saved as an annex. One
    // that was already an annex must not enter here, since the deposit account it had loaded is
    // its main establishment's.
    if (!principal && !annexeAOuverture) {
        // A principal budget turned annex gives up its own deposit account and its due dates.
        if (propreDepot > 0) {
            // The slips refer to the deposit account, so they are deleted before it.
            db::Run(c, QStringLiteral("DELETE FROM BORDEREAUX_CHEQUES WHERE COMPTE_DEPOT_ID = :D"), {{QStringLiteral("D"), propreDepot}});
            SupprimerCompteDepotLibre(dm_, propreDepot);
        }
        db::Run(c, QStringLiteral("DELETE FROM ECHEANCES_PRELEVEMENTS WHERE ETABLISSEMENT_ID = :E"), {{QStringLiteral("E"), etab}});
    }
}

// Saves in numbered steps within one transaction. Refusals come back as a result with a code and a
// message, while other errors are thrown. Each return before the commit abandons the whole save,
// including steps already written. `s` is modified too: its lists are marked as saved at the end.
ResultatParam TdmParamEtabJumele::Enregistrer(ParamEtabJumeleCharge& charge, SaisieParamEtabJumele& s) {
    db::Connection& c = dm_.MyConnection();
    const QString etab = charge.etablissementId;
    // The input's kind counts only when the dialog allowed it to be edited; otherwise the loaded
    // kind stands.
    const bool annexe = s.natureEditable ? s.annexe : charge.annexe;
    const bool srh = annexe && s.srh;
    // Every annex, catering or not, shares its main establishment's Treasury account.
    const bool rattachee = annexe;
    const QString ics = IcsVide(s.tresor.ics) ? QString() : s.tresor.ics;
    bool prelevement = s.prelevement;
    // Tested on the kind at opening, so an establishment that opened as an annex is not asked for
    // an ICS here, even if it is becoming a main budget.
    const bool sansIcs = !charge.annexe && ics.isEmpty();
    // The first attempt is refused before any transaction starts. Once the user has confirmed, the
    // save goes ahead with direct debit switched off, and `s.prelevement` itself is left
    // untouched.
    if (prelevement && sansIcs) {
        if (!s.sansIcsConfirme)
            return RefusParam(0, QStringLiteral("L'ICS n'est pas renseigné : le prélèvement automatique ne peut pas être "
                                                "conservé sans votre confirmation."));
        prelevement = false;
    }
    if (annexe && !charge.annexe) s.compteDiverses = s.compteMenues = -1;

    TransactionGuard tg(dm_);
    try {
        // Verified before anything is written, since the save's own changes would alter the
        // fingerprint.
        charge.empreinte.Verifier(c, kModifieParAutre);
    } catch (const EEnregistrementModifie&) {
        return RefusParam(240, kModifieParAutre);
    }
    // What the dialog loaded, read again under lock; the main establishment's row too, so that its
    // deposit account cannot move between the read below and the commit.
    auto lu = db::OpenStatement(c,
                                QStringLiteral("SELECT E.COMPTE_DEPOT_ID, D.RIB, E.TYPE_STRUCTURE FROM ETABLISSEMENTS E LEFT JOIN "
                                               "COMPTES_DEPOTS D ON D.COMPTE_DEPOT_ID = E.COMPTE_DEPOT_ID WHERE "
                                               "E.ETABLISSEMENT_ID = :E FOR UPDATE"),
                                {{QStringLiteral("E"), etab}});
    // A different deposit account, RIB or type means the decisions below would rest on outdated
    // values, so the save is refused as modified by someone else.
    if (lu->IsEmpty() || Entier(*lu, 0) != charge.compteDepotId || Texte(*lu, 1) != charge.ribTresor ||
        static_cast<int>(Entier(*lu, 2)) != charge.typeStructure)
        return RefusParam(240, kModifieParAutre);
    // The budget kind was free when the dialog opened; another workstation may since have given the
    // establishment services, payments or entries, which tie it to its kind for good.
    if (s.natureEditable && annexe != charge.annexe) {
        const Activite a = LireActivite(c, etab, true);
        // These two accounts are tested by id because LireActivite looks only at accounts held by
        // the establishment itself. The column name is inserted as text, since SQL cannot bind an
        // identifier; it comes from the two literals below. A null column matches no line and
        // gives false.
        const auto mouvemente = [&](const char* colonne) {
            return db::Exists(c, QStringLiteral("SELECT 1 FROM LIGNES_ECRITURES WHERE COMPTE_CG_ID = (SELECT %1 FROM "
                                                "ETABLISSEMENTS WHERE ETABLISSEMENT_ID = :E) LIMIT 1 LOCK IN SHARE MODE")
                                     .arg(QLatin1String(colonne)),
                              {{QStringLiteral("E"), etab}});
        };
        if (a.lignes || a.services || a.paiements || mouvemente("COMPTE_SACD") || mouvemente("COMPTE_LIAISON_ETJUM_ID"))
            return RefusParam(0, kNatureFigee);
    }
    std::int64_t depotPrincipal = 0;
    if (annexe) {
        auto p = db::OpenStatement(c, QStringLiteral("SELECT COMPTE_DEPOT_ID FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = :P FOR "
                                                     "UPDATE"),
                                   {{QStringLiteral("P"), s.etabPrincipal}});
        // The chosen main establishment no longer exists, so the user's choice is out of date.
        if (p->IsEmpty()) return RefusParam(240, kModifieParAutre);
        depotPrincipal = Entier(*p, 0);
    }
    // An annex's deposit account is its main establishment's: made a main budget, it opens one of its
    // own, whatever RIB is typed, and never writes the main establishment's row.
    const std::int64_t depotOuverture = charge.annexe ? 0 : charge.compteDepotId;
    const QString ribOuverture = charge.annexe ? QString() : charge.ribTresor;
    // The uniqueness check runs only when the RIB differs from the one at opening. For a former
    // annex the opening RIB is taken as empty, so the shared RIB it displayed is checked like any
    // newly typed one.
    if (s.pageDepot && !annexe && !MemeIdentifiant(s.tresor.rib, ribOuverture) &&
        !ControlUnicRIBresor(s.tresor.rib))
        return RefusParam(0, kRibUtilise);
    // Online payment cannot be switched off while collections are pending. This is the last check
    // before the first write.
    if (!s.telepaiement && charge.telepaiement && VerifEncaissement()) return RefusParam(882, kEncaissementsTPEnAttente);

    // 4. The own Treasury account, when its page is shown.
    std::int64_t propre = depotOuverture;
    if (s.pageDepot && !rattachee)
        propre = Journalise(dm_, L(kErreurEtablissement), Op("MAJComptesDEPOTS"), [&] {
            // For a former annex the slip flags and the last argument are forced to false, because
            // what was loaded concerns the main establishment's account and not the one about to
            // be opened.
            return EcrireCompteTresor(dm_, etab, depotOuverture, ribOuverture,
                                      !charge.annexe && charge.bordereauBanc,
                                      !charge.annexe && charge.bordereauCarte, s, ics, !charge.annexe);
        });
    Etape(4);
    // 5. The collectivity.
    const std::int64_t collectivite = Journalise(dm_, L("LEDRIN : erreur en modification de la collectivité"),
                                                 Op("MAJCollectivite"),
                                                 [&] { return EcrireCollectivite(dm_, charge.collectiviteId, s); });
    Etape(5);

    // 7. The establishment's row and its SACD links.
    if (rattachee && depotPrincipal == 0) {
        // The main establishment has no Treasury account yet: a placeholder stands for it.
        depotPrincipal = -dm_.GetNewId();
        // The account row is inserted first so that the main establishment has something to refer
        // to.
        db::Run(c, QStringLiteral("INSERT INTO COMPTES_DEPOTS (COMPTE_DEPOT_ID, RIB) VALUES (:D, '')"),
                {{QStringLiteral("D"), depotPrincipal}});
        db::Run(c, QStringLiteral("UPDATE ETABLISSEMENTS SET COMPTE_DEPOT_ID = :D WHERE ETABLISSEMENT_ID = :P"),
                {{QStringLiteral("D"), depotPrincipal}, {QStringLiteral("P"), s.etabPrincipal}});
    }
    const std::int64_t depot = rattachee ? depotPrincipal : propre;
    // An editable kind is stored as 3 for an annex or 1 for a main budget. Otherwise the loaded
    // type is kept, so a type 0 annex is not silently turned into type 3.
    const int typeStructure = s.natureEditable ? (annexe ? 3 : 1) : charge.typeStructure;
    Journalise(dm_, L(kErreurEtablissement), Op("MAJEtablissement"), [&] {
        EcrireEtablissement(
            dm_, etab, s, prelevement, depot, typeStructure, collectivite,
            {{QStringLiteral("GESTIONNAIRE"), db::Value(s.gestionnaire)},
             {QStringLiteral("TYPE_SRH"), db::Value(srh ? QStringLiteral("O") : QStringLiteral("N"))}},
            Op("MAjDebiteurs"));
    });
    // Its own annexes share its Treasury account.
    db::Run(c, QStringLiteral("UPDATE ETABLISSEMENTS SET COMPTE_DEPOT_ID = :D WHERE ETABLISSEMENT_ID IN (SELECT SACD_ID FROM "
                              "SACD_SANS_PJ WHERE ETABLISSEMENT_ID = :E)"),
            {{QStringLiteral("D"), depot == 0 ? db::Value() : db::Value(static_cast<long long>(depot))},
             {QStringLiteral("E"), etab}});
    Journalise(dm_, L("LEDRIN : erreur en modification de sacd"), Op("MAJSacd"), [&] {
        // The loaded deposit account is passed, not `depot`, which is the main establishment's and
        // must survive. MAJSacd uses it only when the establishment did not open as an annex.
        if (rattachee) MAJSacd(false, s.etabPrincipal, s.compteTresorerie, s.compteLiaison, charge.annexe, charge.compteDepotId);
        else MAJSacd(true, QString(), 0, 0, true, 0);
    });
    Etape(7);

    // 8. The due dates; a principal budget turned annex has none left.
    const bool devientAnnexe = rattachee && !charge.annexe;
    // For an establishment that has just become an annex, MAJSacd has deleted the due dates and
    // this call is skipped so that none are put back. In other cases a false result refuses the
    // whole save.
    if (!devientAnnexe && !Journalise(dm_, L("LEDRIN : erreur en mise à) jour des echeances de prélévement"),
                                      Op("InsererEcheance"), [&] { return InsererEcheance(dm_, etab, s.echeances); }))
        return RefusParam(0, kEcheanceLancee);
    Etape(8);
    // 9. Revenue categories given up.
    if (charge.categorieRevenu && !s.categorieRevenu) ReinitCategoriesRevenus(dm_, etab);
    Etape(9);

    // 10. The links with the main establishment and the chart.
    const bool verrouillee = ledger::IsNomenclatureVerrouillee(dm_);
    // The chart helpers take their establishment from a context, so a copy is pointed at the one
    // that was loaded and the store's own context stays as it is.
    SessionContext ctx = contexte_;
    ctx.etablissementId = etab;
    QString refus;
    if (annexe) {
        // The support link is rewritten when it is missing, when the kind changes or when another
        // main establishment is chosen. An annex that is already linked and keeps its main
        // establishment keeps its row.
        if ((charge.annexe && !charge.dansSacdSupports) || annexe != charge.annexe || s.etabPrincipal != charge.etabPrincipal) {
            db::Run(c, QStringLiteral("DELETE FROM SACD_SUPPORTS WHERE SACD_ID = :E"), {{QStringLiteral("E"), etab}});
            db::Run(c, QStringLiteral("INSERT INTO SACD_SUPPORTS (SACD_ID, SUPPORT_ID, COMPTE_SACD_ID) VALUES (:E, :P, :C)"),
                    {{QStringLiteral("E"), etab}, {QStringLiteral("P"), s.etabPrincipal},
                     {QStringLiteral("C"), IdOuNull(s.compteLiaison)}});
        }
        if (charge.annexe) {
            // An annex that has no accounts gets them only once the chart is locked, and its moved
            // accounts are initialised after that. In other cases initialisation is skipped only
            // when it is due to be redone and the chart is still unlocked.
            if (charge.aucunCompte && verrouillee) {
                ledger::CreerComptesCG(dm_, ctx, false);
                ledger::InitComptesMouvementes(dm_, ctx, QLatin1Char('C'));
            } else if (!charge.aRefaire || verrouillee) {
                ledger::InitComptesMouvementes(dm_, ctx, QLatin1Char('C'));
            }
        } else {
            // A main budget becoming an annex has its accounts rebuilt without subdivisions. With
            // no account at opening there is nothing to replace. A refusal here also undoes the
            // steps already written.
            if (!charge.aucunCompte && !ReInitComptesCG(false, &refus)) return RefusParam(0, refus);
            if (!charge.aRefaire || verrouillee) ledger::InitComptesMouvementes(dm_, ctx, QLatin1Char('C'));
        }
    } else {
        if (charge.annexe) {
            // The reverse change rebuilds the accounts with subdivisions, then drops the support
            // link, which only an annex has.
            if (!charge.aucunCompte && !ReInitComptesCG(true, &refus)) return RefusParam(0, refus);
            db::Run(c, QStringLiteral("DELETE FROM SACD_SUPPORTS WHERE SACD_ID = :E"), {{QStringLiteral("E"), etab}});
        }
        // The count is read again instead of using `charge.aucunCompte`, because the rebuild just
        // above may have deleted or created accounts.
        if (AucunCompteCG(dm_, etab) && verrouillee) ledger::CreerComptesCG(dm_, ctx, true);
        // A former annex is initialised again even if nothing was to be redone, since its accounts
        // now follow the main budget's layout.
        if ((charge.aRefaire || charge.annexe) && verrouillee) ledger::InitComptesMouvementes(dm_, ctx, QLatin1Char('P'));
    }
    Etape(10);

    // 11. The liaison accounts.
    ResultatParam r;
    // Placed after the chart step, which can delete and recreate rows of COMPTES_CG, the table
    // that holds the online payment flags. Both the new and the opening state of online payment
    // are passed.
    r.comptesLiaisonModifies =
        EcrireComptesLiaison(dm_, Op("MajComptesTelepaiement"), etab, s.telepaiement, charge.telepaiement, s.comptesLiaison);
    Etape(11);

    // 12. Direct debit given up for want of an ICS: its catering annex gives it up too.
    if (sansIcs)
        Journalise(dm_, L("LEDRIN : erreur en MAJ du budget Annexe si prélèvement"), Op("PrelevBudAnnexe"), [&] {
        // MySQL does not let an UPDATE read its own target table in a plain subquery, hence the
        // derived table X. The ordering with LIMIT 1 gives the equality a single value, the lowest
        // SACD_ID when several annexes qualify.
        db::Run(c, QStringLiteral("UPDATE ETABLISSEMENTS SET PRELEVEMENT = 'N', PRELEVEMENT_MIN = 0 WHERE ETABLISSEMENT_ID = "
                                  "(SELECT SACD_ID FROM (SELECT S.SACD_ID FROM SACD_SANS_PJ S JOIN ETABLISSEMENTS A ON "
                                  "A.ETABLISSEMENT_ID = S.SACD_ID WHERE S.ETABLISSEMENT_ID = :E AND A.TYPE_SRH = 'O' AND "
                                  "A.COMPTA_GENE = 'O' AND A.PRELEVEMENT = 'O' ORDER BY S.SACD_ID LIMIT 1) X)"),
                {{QStringLiteral("E"), etab}});
        });
    Etape(12);
    // Read inside the transaction, so it describes exactly what this save leaves behind. Read
    // after the commit, it could take in another user's later change and hide it from the next
    // check.
    const QByteArray apres = charge.empreinte.Relire(c);
    try {
        tg.Commit();
    } catch (const EConcurrence&) {
        // Another user's save changed what this one wrote: nothing of it stays.
        return RefusParam(240, kModifieParAutre);
    }
    // Reached only once the commit has succeeded. Within `charge` only the fingerprint is brought
    // up to date; its other fields still describe the state at loading.
    charge.empreinte.Adopter(apres);
    s.comptesLiaison.Enregistree();
    // The due dates of an establishment turned annex were deleted, so its list is emptied instead
    // of being marked as stored.
    if (devientAnnexe) s.echeances = TListeEcheances{};
    else s.echeances.Enregistree();
    r.enregistre = true;
    return r;
}

}  // namespace qor::ledrin::parameters
