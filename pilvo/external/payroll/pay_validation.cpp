/*
 * Lists pending payroll records, reads and completes them one by one, and turns all of them into
 * liquidations in a single validation. The list query and LireLiquidation give the screen its
 * data, and AffecterCompteNature fills in the nature account that ToutesCompletes later demands.
 * Valider locks the pending receptions, checks completeness, has validerLiquidations group and
 * insert, then marks those receptions confirmed, all in one transaction. The CONFIRME flag of
 * RECEPTIONS is the shared state: both writing paths lock that row before touching anything else,
 * so they run one after the other on the same reception.
 */
#include "pilvo/external/payroll/pay_validation.h"

#include <set>

#include "framework/exceptions.h"
#include "framework/main_data_module.h"
#include "framework/server_log.h"
#include "framework/transaction_guard.h"
#include "pilvo/budget/imputation_lines.h"
#include "pilvo/expenses/liquidations/liquidation_object.h"
#include "pilvo/expenses/liquidations/liquidations.h"
#include "pilvo/shell/save_loop.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"
#include "framework/tools.h"

namespace qor::pilvo::external {

namespace {
QString T(const char* s) {
    return QString::fromUtf8(s);
}
const int kTentatives = 3;
// Returned when the locking read finds no pending reception.
const QString kAutre = QStringLiteral("Validation effectuée par un autre utilisateur");
}  // namespace

TdmLiqExt::TdmLiqExt(TdmMain& dm, const SessionContext& contexte)
    : qrGrilleVisu(&dm.MyConnection()), dm_(dm), contexte_(contexte) {
    // A null sum shows as a blank cell, not as a zero amount.
    qrGrilleVisu.SetDisplayHandler(QStringLiteral("MONTANT"),
                                   [](const db::Field& f) { return f.IsNull() ? QString() : MontantToStr(f.AsCurrency()); });
}

bool TLiqExt::ImputationIncorrecte() const {
    for (const TLigneLiqExt& l : lignes)
        if (l.erreurs.contains(QLatin1Char('I'))) return true;
    return false;
}

// A zero line counts as well as a negative one, and each line is tested, not the sum: lines of
// 120.00 and 0.00 answer true although the record totals 120.00. A record without lines answers
// false.
bool TLiqExt::MontantNegatif() const {
    for (const TLigneLiqExt& l : lignes)
        if (l.montant <= Currency()) return true;
    return false;
}

// Any selection other than 1 or 2 leaves the filter empty and lists everything pending. Selection
// 1 keeps the lines whose account text contains a dot, whether or not they already have a nature
// account.
void TdmLiqExt::DefinirRequeteGrilleVisu(int selection) {
    QString filtre;
    if (selection == 1) filtre = T(" AND PI.COMPTE LIKE '%.%' AND P.REJET = 'N'");
    if (selection == 2) filtre = T(" AND P.REJET = 'O'");
    qrGrilleVisu.Close();
    // The last argument names the columns that order the pages. PAYE_ID with COMPTE_ID identifies
    // one row of the GROUP BY, so the order has no ties. COMPTE_ID is turned from null into -1 and
    // NUMERO_TRI into an empty text, which keeps the keys comparable; NUMERO_TRI also holds the
    // number on rows where NUMERO is shown blank.
    qrGrilleVisu.SetSQL(
        T("SELECT P.PAYE_ID AS PAYE_ID, MAX(CONCAT(COALESCE(PI.CHAPITRE, ''), ' - ', COALESCE(PI.COMPTE, ''))) AS "
          "CHAPITRE_COMPTE, CASE WHEN MAX(PI.COMPTE) LIKE '%.%' THEN COALESCE(N.NUMERO, '') ELSE '' END AS NUMERO, "
          "SUM(PI.MONTANT) AS MONTANT, MAX(CASE WHEN FO.FOURNISSEUR_ID IS NULL THEN '' ELSE CONCAT(FO.NUMERO, ' - ', "
          "COALESCE(FO.RAISON_SOCIALE, '')) END) AS FOURNISSEUR, CASE WHEN P.REJET = 'O' THEN 'Oui' ELSE '' END AS "
          "REJET, COALESCE(PI.COMPTE_ID, -1) AS COMPTE_ID, P.REJET AS CODE_REJET, COALESCE(N.NUMERO, '') AS "
          "NUMERO_TRI FROM PAYES P JOIN RECEPTIONS R ON R.RECEPTION_ID = P.RECEPTION_ID JOIN PAYES_IMPUTATIONS PI ON "
          "PI.PAYE_ID = P.PAYE_ID LEFT JOIN COMPTES C ON C.COMPTE_ID = PI.COMPTE_ID LEFT JOIN COMPTES_REFERENCES N "
          "ON N.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID LEFT JOIN FOURNISSEURS FO ON FO.FOURNISSEUR_ID = "
          "P.FOURNISSEUR_ID WHERE R.ETABLISSEMENT_ID = :E AND R.ORIGINE = 'PY' AND R.CONFIRME = 'N'") +
            filtre + T(" GROUP BY P.PAYE_ID, N.NUMERO, P.REJET, PI.COMPTE_ID"),
        {{T("CHAPITRE_COMPTE")}, {T("NUMERO_TRI")}, {T("PAYE_ID")}, {T("COMPTE_ID")}});
    if (db::Param* p = qrGrilleVisu.FindParam(QStringLiteral("E"))) p->SetValue(contexte_.etablissementId);
    qrGrilleVisu.Open();
}

std::int64_t TdmLiqExt::GetCurrentPaye() {
    if (!qrGrilleVisu.Active() || qrGrilleVisu.IsEmpty()) return -1;
    return qrGrilleVisu.FieldByName(QStringLiteral("PAYE_ID")).AsLargeInt();
}

// Searches on PAYE_ID alone, although a record with several nature accounts has several rows.
// Nothing is reported when the record is not in the list.
void TdmLiqExt::SetCurrentPaye(std::int64_t payeId) {
    if (qrGrilleVisu.Active()) qrGrilleVisu.LocateRow(QStringLiteral("PAYE_ID"), db::Value(static_cast<long long>(payeId)));
}

std::optional<TLiqExt> TdmLiqExt::LireLiquidation(std::int64_t payeId) {
    db::Connection& c = dm_.MyConnection();
    // The lines are grouped by chapter, account and nature account, and one group is kept. Nulls
    // sort first, so a record still lacking an account on some lines shows that gap: with 100.00
    // on no account and 50.00 on account 42, the result is compteId -1 and montant 100.00.
    auto q = db::OpenStatement(
        c,
        T("SELECT P.PAYE_ID, P.FOURNISSEUR_ID, P.REJET, P.REFERENCE, P.DATE_SAISIE, P.ERREURS, P.NUMERO_FOURNISSEUR, "
          "P.PARTIELLE, P.ORIGINE, P.NB_PIECES, MIN(PI.IMPUTATION_ID), PI.CHAPITRE, PI.COMPTE, PI.COMPTE_ID, "
          "SUM(PI.MONTANT), R.CONFIRME, R.DATE_RECEPTION, MAX(CASE WHEN FO.FOURNISSEUR_ID IS NULL THEN '' ELSE "
          "CONCAT(FO.NUMERO, ' - ', COALESCE(FO.RAISON_SOCIALE, '')) END) FROM PAYES P JOIN RECEPTIONS R ON "
          "R.RECEPTION_ID = P.RECEPTION_ID JOIN PAYES_IMPUTATIONS PI ON PI.PAYE_ID = P.PAYE_ID LEFT JOIN "
          "FOURNISSEURS FO ON FO.FOURNISSEUR_ID = P.FOURNISSEUR_ID WHERE P.PAYE_ID = :P AND R.ETABLISSEMENT_ID = :E "
          "GROUP BY P.PAYE_ID, P.FOURNISSEUR_ID, P.REJET, P.REFERENCE, P.DATE_SAISIE, P.ERREURS, "
          "P.NUMERO_FOURNISSEUR, P.PARTIELLE, P.ORIGINE, P.NB_PIECES, R.CONFIRME, R.DATE_RECEPTION, PI.CHAPITRE, "
          "PI.COMPTE, PI.COMPTE_ID ORDER BY PI.COMPTE_ID LIMIT 1"),
        {{QStringLiteral("P"), payeId}, {QStringLiteral("E"), contexte_.etablissementId}});
    if (q->IsEmpty()) return std::nullopt;
    TLiqExt l;
    l.payeId = q->Fields(0).AsLargeInt();
    // Null identifiers become -1 here and below, the value the rest of the class uses for "none".
    l.fournisseurId = q->Fields(1).IsNull() ? -1 : q->Fields(1).AsLargeInt();
    l.rejet = q->Fields(2).AsString() == QLatin1String("O");
    l.reference = q->Fields(3).AsString();
    l.dateSaisie = q->Fields(4).AsDate();
    l.erreurs = q->Fields(5).AsString();
    l.numeroFournisseur = q->Fields(6).AsString();
    l.partielle = q->Fields(7).AsString();
    l.origine = q->Fields(8).AsString();
    l.nbPieces = q->Fields(9).AsInteger();
    l.imputationId = q->Fields(10).IsNull() ? -1 : q->Fields(10).AsInteger();
    l.chapitre = q->Fields(11).AsString();
    l.compte = q->Fields(12).AsString();
    l.compteId = q->Fields(13).IsNull() ? -1 : q->Fields(13).AsInteger();
    l.montant = q->Fields(14).AsCurrency();
    // Anything but "N" counts as confirmed, so an unexpected value blocks changes instead of
    // allowing them.
    l.confirme = q->Fields(15).AsString() != QLatin1String("N");
    l.dateReception = q->Fields(16).AsDate();
    l.fournisseur = q->Fields(17).AsString();
    // All the record's lines are read, not just those of the group kept above, so their sum can
    // exceed montant. No establishment test is needed here because the first query already made
    // it.
    auto lignes = db::OpenStatement(c,
                                    T("SELECT COALESCE(CODE_GESTION, ''), MONTANT, ERREURS FROM PAYES_IMPUTATIONS "
                                      "WHERE PAYE_ID = :P ORDER BY PAYE_IMPUTATION_ID"),
                                    {{QStringLiteral("P"), payeId}});
    for (lignes->First(); !lignes->Eof(); lignes->Next())
        l.lignes.push_back({lignes->Fields(0).AsString(), lignes->Fields(1).AsCurrency(), lignes->Fields(2).AsString()});
    return l;
}

db::Connection& TdmLiqExt::Connexion() {
    return dm_.MyConnection();
}

int TdmLiqExt::CompteDeReference(int compteReferenceId) {
    return static_cast<int>(db::ScalarInteger(
        dm_.MyConnection(), T("SELECT COMPTE_ID FROM COMPTES WHERE COMPTE_REFERENCE_ID = :R AND ETABLISSEMENT_ID = :E"),
        {{QStringLiteral("R"), compteReferenceId}, {QStringLiteral("E"), contexte_.etablissementId}}, -1));
}

// Only chapters whose UTILISATION is D are considered, and the lowest identifier wins if several
// match.
int TdmLiqExt::RechercheChapitre(const QString& code) {
    return static_cast<int>(db::ScalarInteger(
        dm_.MyConnection(),
        T("SELECT CH.CHAPITRE_ID FROM CHAPITRES CH JOIN CHAPITRES_REFERENCES CR ON CR.CHAPITRE_REFERENCE_ID = "
          "CH.CHAPITRE_REFERENCE_ID WHERE CH.ETABLISSEMENT_ID = :E AND UPPER(CH.UTILISATION) = 'D' AND CR.CODE = :C "
          "ORDER BY CH.CHAPITRE_ID LIMIT 1"),
        {{QStringLiteral("E"), contexte_.etablissementId}, {QStringLiteral("C"), code.trimmed()}}, -1));
}

// Goes through IMPUTATIONS, so an account the establishment has but which no budget line of this
// chapter uses is not found. Several budget lines may carry the same account, hence the LIMIT.
int TdmLiqExt::RechercheCompteChapitre(int chapitreId, const QString& numero) {
    return static_cast<int>(db::ScalarInteger(
        dm_.MyConnection(),
        T("SELECT C.COMPTE_ID FROM IMPUTATIONS I JOIN COMPTES C ON C.COMPTE_ID = I.COMPTE_ID JOIN COMPTES_REFERENCES "
          "CR ON CR.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID WHERE I.CHAPITRE_ID = :CH AND CR.NUMERO = :N "
          "ORDER BY C.COMPTE_ID LIMIT 1"),
        {{QStringLiteral("CH"), chapitreId}, {QStringLiteral("N"), numero.trimmed()}}, -1));
}

int TdmLiqExt::EtatLiquidation(std::int64_t payeId, int compteIdListe) {
    const std::optional<TLiqExt> l = LireLiquidation(payeId);
    // Tested before the account, so a record both confirmed and changed answers 3.
    if (!l || l->confirme) return 3;
    return l->compteId != compteIdListe ? 1 : 0;
}

// Searches for one counterexample, so it is also true when nothing is pending; Valider therefore
// tests for an empty list first. Rejected records do not hold up the others.
bool TdmLiqExt::ToutesCompletes() {
    return !db::Exists(dm_.MyConnection(),
                       T("SELECT 1 FROM PAYES P JOIN RECEPTIONS R ON R.RECEPTION_ID = P.RECEPTION_ID JOIN "
                         "PAYES_IMPUTATIONS PI ON "
                         "PI.PAYE_ID = P.PAYE_ID WHERE R.ETABLISSEMENT_ID = :E AND R.ORIGINE = 'PY' AND "
                         "R.CONFIRME = 'N' AND "
                         "P.REJET = 'N' AND PI.COMPTE_ID IS NULL LIMIT 1"),
                       {{QStringLiteral("E"), contexte_.etablissementId}});
}

// Rejected records count here, unlike in ToutesCompletes, while a reception without any pay record
// does not.
bool TdmLiqExt::LiqExtEnAttente() {
    return db::Exists(dm_.MyConnection(),
                      T("SELECT 1 FROM RECEPTIONS R JOIN PAYES P ON P.RECEPTION_ID = R.RECEPTION_ID WHERE "
                        "R.ETABLISSEMENT_ID = :E "
                        "AND R.CONFIRME = 'N' LIMIT 1"),
                      {{QStringLiteral("E"), contexte_.etablissementId}});
}

// Must run inside Valider's transaction, with the receptions locked and a non-empty list. Returns
// the number of liquidations inserted.
int TdmLiqExt::validerLiquidations(const std::vector<std::int64_t>& receptions) {
    db::NamedValues v;
    const QString dans = db::BoundList(QStringLiteral("R"), receptions, v);
    // The ORDER BY starts with the same columns as the key built below, because a group ends as
    // soon as the key changes: rows of one group must follow each other or they would give several
    // liquidations. The inner joins drop lines without a budget line or a nature account, which is
    // why ToutesCompletes is checked beforehand.
    auto q = db::OpenStatement(
        dm_.MyConnection(),
        T("SELECT P.PAYE_ID, P.FOURNISSEUR_ID, COALESCE(P.REFERENCE, ''), COALESCE(P.COMPTE_REGLEMENT, ''), "
          "COALESCE(P.COMPTE_LIAISON, ''), P.NB_PIECES, PI.IMPUTATION_ID, PI.MONTANT, I.CHAPITRE_ID, "
          "I.COMPTE_ID, PI.COMPTE_ID, "
          "I.CODE_GESTION_ID, I.SERVICE_ID, I.DOMAINE_ID, I.ACTIVITE_ID FROM PAYES P JOIN PAYES_IMPUTATIONS "
          "PI ON PI.PAYE_ID = P.PAYE_ID "
          "JOIN IMPUTATIONS I ON I.IMPUTATION_ID = PI.IMPUTATION_ID JOIN COMPTES N ON N.COMPTE_ID = "
          "PI.COMPTE_ID "
          "WHERE P.REJET = 'N' AND P.RECEPTION_ID IN (") +
            dans +
            T(") ORDER BY I.CHAPITRE_ID, I.COMPTE_ID, PI.COMPTE_ID, P.FOURNISSEUR_ID, "
              "LEFT(COALESCE(P.REFERENCE, ''), 30), "
              "P.COMPTE_LIAISON, P.COMPTE_REGLEMENT, I.CODE_GESTION_ID, P.PAYE_ID, PI.PAYE_IMPUTATION_ID"),
        v);
    liquidations::TdmLiquidations liq(dm_, contexte_);
    liquidations::TObjLiquidation objet(liq);
    budget::TImputationList lignes(dm_.MyConnection());
    // Joins the grouping values with a control character, so that "12" then "3" cannot be confused
    // with "1" then "23". A missing supplier becomes an empty text, which puts records without
    // supplier together. The management code is left out on purpose of the key: it separates lines
    // within a liquidation, not liquidations.
    auto cle = [&](db::Query& r) {
        return QStringList{r.Fields(8).AsString(),
                           r.Fields(9).AsString(),
                           r.Fields(10).AsString(),
                           r.Fields(2).AsString().left(30),
                           r.Fields(4).AsString(),
                           r.Fields(3).AsString(),
                           r.Fields(1).IsNull() ? QString() : r.Fields(1).AsString()}
            .join(QChar(0x1f));
    };
    int n = 0;
    q->First();
    // Only the inner loop advances the query; each turn here starts on the first row of a new
    // group. The supplier and reference are taken from that row before it is passed, being the
    // same for the whole group.
    while (!q->Eof()) {
        const QString groupe = cle(*q);
        const std::int64_t fournisseur = q->Fields(1).IsNull() ? -1 : q->Fields(1).AsLargeInt();
        const QString reference = q->Fields(2).AsString().left(30);
        lignes.Clear();
        Currency total;
        int pieces = 0;
        std::set<std::int64_t> comptes;
        // One liquidation line per budget line met in the group (one per management code, or the
        // group's one line when it has none), in order.
        while (!q->Eof() && cle(*q) == groupe) {
            const std::int64_t paye = q->Fields(0).AsLargeInt();
            // NB_PIECES is repeated on every line of a record, so it is added only when the record
            // is first met in the group: a record with 3 documents and two lines adds 3, not 6.
            if (comptes.insert(paye).second) pieces += q->Fields(5).AsInteger();
            const int imputation = q->Fields(6).AsInteger();
            const Currency montant = q->Fields(7).AsCurrency();
            total += montant;
            budget::TUneLigneImputation* ligne = nullptr;
            for (int i = 0; i < lignes.Count(); ++i)
                if (lignes.GetLigne(i).ImputationId() == imputation) ligne = &lignes.GetLigne(i);
            // The first row met for a budget line sets its service, domain and activity; later
            // rows only add their amount.
            if (!ligne) {
                ligne = &lignes.AddLigne();
                ligne->SetImputationId(imputation);
                ligne->SetServiceId(q->Fields(12).AsInteger());
                ligne->SetDomaineId(q->Fields(13).IsNull() ? -1 : q->Fields(13).AsInteger());
                ligne->SetActiviteId(q->Fields(14).IsNull() ? -1 : q->Fields(14).AsInteger());
            }
            ligne->SetMontant(ligne->Montant() + montant);
            q->Next();
        }
        objet.Renseigner(-1, -1, QStringLiteral("P"), -1, liquidations::kLiquidationTotale, fournisseur, -1,
                         total, pieces, reference, QString(), QString(), QString(), QString(), Currency(),
                         QString(), Currency(), QStringLiteral("N"), nullptr, &lignes, QString(), QString());
        // The object holds the values of this group until Renseigner is called again, and the list
        // it was given is cleared only on the next turn, after the insertion.
        objet.Inserer();
        ++n;
    }
    return n;
}

// Each attempt starts over with a new guard and a new read of the receptions. A normal refusal
// returns at once, and leaving the block without a commit undoes the attempt.
TResultatValidationPaye TdmLiqExt::Valider() {
    for (int tentative = 0; tentative < kTentatives; ++tentative) {
        TransactionGuard t(dm_);
        try {
            std::vector<std::int64_t> receptions;
            // FOR UPDATE makes a second validation wait here; once the first commits, its
            // receptions no longer match CONFIRME = 'N'.
            auto r = db::OpenStatement(
                dm_.MyConnection(),
                T("SELECT RECEPTION_ID FROM RECEPTIONS WHERE ETABLISSEMENT_ID = :E AND ORIGINE = 'PY' AND "
                  "CONFIRME = 'N' ORDER BY RECEPTION_ID FOR UPDATE"),
                {{QStringLiteral("E"), contexte_.etablissementId}});
            for (r->First(); !r->Eof(); r->Next()) receptions.push_back(r->Fields(0).AsLargeInt());
            if (apresVerrou_) apresVerrou_();
            if (receptions.empty()) return {false, kAutre, 0};
            // Checked after the lock and before any insertion.
            if (!ToutesCompletes())
                return {false,
                        T("Il reste des liquidations incomplètes : la Validation n'est pas autorisée."), 0};
            const int n = validerLiquidations(receptions);
            db::NamedValues v{{QStringLiteral("D"), contexte_.dateTravail}};
            // Adds the reception identifiers to the values that already hold the date, so one set
            // serves the whole UPDATE.
            const QString dans = db::BoundList(QStringLiteral("R"), receptions, v);
            // Exactly the receptions read and locked above: one received meanwhile waits for its own
            // validation.
            try {
                db::Run(
                    dm_.MyConnection(),
                    T("UPDATE RECEPTIONS SET CONFIRME = 'O', DATE_CONFIRMATION = :D WHERE RECEPTION_ID IN (") +
                        dans + T(")"),
                    v);
            } catch (const db::DbConflict&) {
                // Caught ahead of the general error so that a lock conflict reaches the outer
                // handler unchanged and is not logged as a marking error.
                throw;
            } catch (const db::DbError& e) {
                // Any other refusal of the marking is logged and tried again like a wait.
                dm_.ServerLogClient().AddMsgInfo(T("PILVO : Erreur au marquage de la réception"),
                                                 e.text() + T("(TdmLiqExt.MarquerReception"));
                // Turns the refusal into the type the attempt loop retries; the liquidations
                // inserted in this attempt are rolled back with it.
                throw EDBRetenter(T("Mise à jour impossible"));
            }
            dm_.CommitTransEx(EDBRetenter(EConcurrence::Texte()));
            return {true, QString(), n};
        } catch (const EDBRetenter&) {
            // rolled back by the guard; next attempt
        } catch (const db::DbConflict&) {
            // a lock wait or a deadlock: the same as a retry
        } catch (const EDBRemonter& e) {
            // This one is final: the message goes back to the user without a further attempt.
            return {false, T("Validation impossible\r") + e.Message(), 0};
        }
    }
    // Reached only when every attempt ended in a retry.
    return {false,
            T("La validation ne peut pas être éffectuée pour l'instant \r(autres utilisateurs en "
              "liquidation)\rVeuillez re-essayer "
              "ultèrieurement."),
            0};
}

// Locks the reception, makes sure the account exists, then updates the lines, all within each
// attempt of the save loop.
void TdmLiqExt::AffecterCompteNature(std::int64_t payeId, int compteReferenceId) {
    db::Connection& c = dm_.MyConnection();
    const ResultatSauvegarde r = SauverAvecReprises<EDBMAJCumul>(
        dm_, 3,
        [&] {
            // The record's reception, locked: a validation running now finishes before this reads it.
            const QString confirme = db::ScalarString(
                c,
                T("SELECT R.CONFIRME FROM RECEPTIONS R JOIN PAYES P ON P.RECEPTION_ID = R.RECEPTION_ID WHERE "
                  "P.PAYE_ID = :P AND "
                  "R.ETABLISSEMENT_ID = :E FOR UPDATE"),
                {{QStringLiteral("P"), payeId}, {QStringLiteral("E"), contexte_.etablissementId}});
            // Tested under the lock, so the answer cannot change before the update is committed.
            if (confirme != QLatin1String("N"))
                throw EDBMAJImpossible(
                    T("La liquidation a été validée par un autre utilisateur. \rPensez à actualiser vos "
                      "données. "));
            // The establishment's account of that reference; its unique key settles two users opening it at
            // once.
            db::Run(c,
                    T("INSERT IGNORE INTO COMPTES (COMPTE_ID, COMPTE_REFERENCE_ID, ETABLISSEMENT_ID) VALUES "
                      "(:ID, :R, :E)"),
                    {{QStringLiteral("ID"), dm_.GetNewId()},
                     {QStringLiteral("R"), compteReferenceId},
                     {QStringLiteral("E"), contexte_.etablissementId}});
            // The account is read back instead of using the new identifier, because INSERT IGNORE
            // keeps an existing row and the identifier generated above is then unused.
            const std::int64_t compte = db::ScalarInteger(
                c,
                T("SELECT COMPTE_ID FROM COMPTES WHERE COMPTE_REFERENCE_ID = :R AND ETABLISSEMENT_ID = :E"),
                {{QStringLiteral("R"), compteReferenceId}, {QStringLiteral("E"), contexte_.etablissementId}},
                -1);
            try {
                // Sets the account on all the record's lines at once, replacing any they had.
                db::Run(c, T("UPDATE PAYES_IMPUTATIONS SET COMPTE_ID = :C WHERE PAYE_ID = :P"),
                        {{QStringLiteral("C"), compte}, {QStringLiteral("P"), payeId}});
            } catch (const db::DbConflict&) {
                // Another workstation holds the record's lines: a new attempt, then the detail's words.
                throw EDBMAJCumul(TexteCompteNatureConcurrent());
            }
        },
        [this](const QString& texte) {
            dm_.Log('E', texte, QStringLiteral("TdmLiqExt.AffecterCompteNature"));
        });
    // Running out of attempts has its own text; other failures give the message that stopped the
    // save, or a general text when there is none.
    if (r.issue == IssueSauvegarde::Epuisee) throw EDBMAJImpossible(TexteCompteNatureConcurrent());
    if (r.issue != IssueSauvegarde::Sauvee)
        throw EDBMAJImpossible(r.issue == IssueSauvegarde::Arretee && !r.message.isEmpty()
                                   ? r.message
                                   : TexteEchecSauvegarde(r));
}

// The text is built once and kept for the life of the program, so the returned reference stays
// valid.
const QString& TdmLiqExt::TexteCompteNatureConcurrent() {
    static const QString t =
        T("Les informations que vous manipulez ont été modifiées par un autre utilisateur et ne peuvent pas être "
          "sauvegardées.\rVeuillez annuler votre saisie et actualiser votre affichage");
    return t;
}

}  // namespace qor::pilvo::external
