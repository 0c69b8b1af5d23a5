/*
 * Validates the pending payments of a list of establishments: it copies the payees' bank data,
 * numbers certificates, writes the ledger entries, stamps the rows with the run's moment and
 * deletes cancelled external payments. Executer does all of this in one call under generation
 * flags, while DebuterValidation and TerminerValidation spread a run over two calls and keep its
 * transaction open in transaction_. A row is pending while DATE_VALIDATION is null and DIFFERER is
 * 'N', so whatever reads pending rows must run before tamponner. A failure rolls the run back, and
 * echecRun chooses the message the user gets.
 */
#include "ledrin/settlement/payment_validation.h"

#include <algorithm>
#include <tuple>
#include <vector>

#include "framework/exceptions.h"
#include "framework/main_data_module.h"
#include "framework/transaction_guard.h"
#include "ledrin/ledger/accounting_entries.h"
#include "ledrin/settlement/payee_sql.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"

namespace qor::ledrin::settlement {

namespace {

QString L(const char* s) { return QString::fromUtf8(s); }
// A NULL column reads as an empty string, so the comparisons made on these texts treat a missing
// value and an empty one alike.
QString texte(db::Dataset& q, int i) { return q.Fields(i).IsNull() ? QString() : q.Fields(i).AsString(); }

// Laying and releasing the generation flag both use this code; with two different codes a flag
// laid here would not be found again at release.
const QString kFlagE = QStringLiteral("E");
// Reference of the total lines of the manual payments' entries. Its 29 characters fit the 30 that
// ligne() keeps, so it is written uncut.
const QString kSansOrdonnancement = QStringLiteral("Paiements sans ordonnancement");

// One budget operation per internal payment (a replenishment payment carries a slip of them).
const QString kOperation = QStringLiteral(
    "JOIN (SELECT PAIEMENT_ID, MIN(OPERATION_BUDGETAIRE_ID) AS OPERATION_ID FROM OPERATIONS_BUDGETAIRES "
    "WHERE "
    "PAIEMENT_ID IS NOT NULL GROUP BY PAIEMENT_ID) u ON u.PAIEMENT_ID = p.PAIEMENT_ID JOIN "
    "OPERATIONS_BUDGETAIRES o "
    "ON o.OPERATION_BUDGETAIRE_ID = u.OPERATION_ID ");
// Needs a line alias `l` and a PAIEMENTS_ORDO alias `po` earlier in the statement, and supplies
// the `b` and `d` that the current payee's expressions read. Both joins are LEFT: a line has its
// payee in one of the two tables, or in neither when it is pour ordre, and an inner join would
// drop it.
const QString kPayeurs = QStringLiteral(
    "LEFT JOIN BENEFICIAIRES_PAIEMENTS b ON b.BENEFICIAIRE_PAIEMENT_ID = po.BENEFICIAIRE_PAIEMENT_ID LEFT "
    "JOIN "
    "DESTINATAIRES_PAIEMENTS d ON d.DESTINATAIRE_PAIEMENT_ID = l.DESTINATAIRE_PAIEMENT_ID ");

// One line of an entry to write: an internal line or a manual payment, on one side of an annex.
struct Generation {
    // When etabPaiement and etabEcriture are equal the row belongs to an own group, otherwise to a
    // crossed one; ecrituresManuelles branches on this equality.
    QString etabPaiement, etabEcriture, bord, reference;
    // Read from the payment's establishment for an annex row and from the payment account's
    // establishment otherwise. Only the manual payments use it, as a sort key.
    int typeStructure = 0;
    // `credit` and `debit` are account ids, with -1 for one not yet set; `ligne` and `paiement`
    // are row ids that also settle the order inside a group.
    std::int64_t credit = -1, debit = -1, ligne = 0, paiement = 0;
    Currency montant;
};

}  // namespace

TdmValidationPaiements::TdmValidationPaiements(TdmMain& dm, const SessionContext& ctx, QStringList etablissements)
    : dm_(dm), ctx_(ctx), etablissements_(std::move(etablissements)) {}

// Builds the establishment filter and adds the values of its placeholders to `v`. The text begins
// and ends with a blank, so callers can glue it directly between "AND" and the next word. Because
// the placeholders are named, the same text may stand several times in one statement with a single
// `v`, as the UNION statements below do.
QString TdmValidationPaiements::dans(const QString& colonne, db::NamedValues& v) const {
    return QStringLiteral(" %1 IN (%2) ").arg(colonne, db::BoundList(QStringLiteral("e"), etablissements_, v));
}

TdmValidationPaiements::~TdmValidationPaiements() {
    // The open run is dropped first, since an uncommitted guard rolls back when it goes and
    // libereFlagGenAuto then opens a transaction of its own. The release stands in a try because
    // an exception leaving a destructor would end the program.
    transaction_.reset();
    try {
        libereFlagGenAuto();
    } catch (const std::exception&) {
        // Logged; the server frees the flags with this workstation's session.
    }
}

// The run's moment names it: the working date at the current time of day, later than every run
// stamped before on that day (two runs in one second stay apart). A working date set back keeps its
// day: a run of another day already has another moment. The clock is read once: the stored column
// keeps whole seconds, and a moment with milliseconds left over would never equal the rows it
// stamped. Read in the run's transaction.
QDateTime TdmValidationPaiements::momentRun() {
    // Without a valid working date the run takes today's date. The search for earlier runs below
    // covers this same day, not the clock's.
    const QDate jour = ctx_.dateTravail.isValid() ? ctx_.dateTravail : QDate::currentDate();
    const QTime maintenant = QTime::currentTime();
    QDateTime moment(jour, QTime(maintenant.hour(), maintenant.minute(), maintenant.second()));
    QStringList parties;
    for (const char* table : {"LIGNES_PAIEMENTS", "PAIEMENTS_MANUELS", "PAIEMENTS_EXTERNES"})
        parties << QStringLiteral("SELECT MAX(DATE_HEURE_VALIDATION) AS RUN FROM %1 WHERE DATE_HEURE_VALIDATION >= "
                                  ":debut AND DATE_HEURE_VALIDATION < :fin")
                       .arg(QLatin1String(table));
    // The three tables are read without an establishment filter, so the moment also differs from
    // those stamped that day for other establishments. The interval is half open, from midnight to
    // the next midnight excluded. DATE_FORMAT gives the exact shape Qt::ISODate parses; with no
    // run that day MAX is null, the date read back is invalid and the clock's moment stands.
    const QString dernier = db::ScalarString(
        dm_.MyConnection(),
        QStringLiteral("SELECT DATE_FORMAT(MAX(RUN), '%Y-%m-%dT%H:%i:%s') FROM (") +
            parties.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(") r"),
        {{QStringLiteral("debut"), QDateTime(jour, QTime(0, 0))},
         {QStringLiteral("fin"), QDateTime(jour.addDays(1), QTime(0, 0))}});
    const QDateTime avant = QDateTime::fromString(dernier, Qt::ISODate);
    // With a last run at 10:15:30, one begun at 10:15:30, or at 09:00:00 by a clock that is
    // behind, becomes 10:15:31; one begun at 10:15:45 keeps its own time.
    if (avant.isValid() && moment <= avant) moment = avant.addSecs(1);
    return moment;
}

// The payee check and the flags come before the run's transaction, because poserFlagGenAuto opens
// and commits its own. Inside the run, momentRun is read first, the entries are written from rows
// that are still pending, and the cancelled payments go last. The flags are released after both
// success and failure, and only then is the failure raised; on success the moment returned is the
// key that DefinirRequeteGrilleVisu takes to list the run.
QDateTime TdmValidationPaiements::Executer() {
    if (!ControleModifDest()) throw EQorError(dm_.GetMessageTexte(214));
    if (!poserFlagGenAuto()) {
        dm_.Log('I',
                L("LEDRIN : Impossible d'accéder à la génération automatique d'écritures car un autre utilisateur est en "
                  "train d'effectuer une opération semblable"),
                QStringLiteral("TfrmAssistValidationPaiements.ControlePage0"));
        throw EQorError(L("Une génération d'écritures ou validation de session est déjà en cours. Veuillez ré-essayer."));
    }
    QDateTime moment;
    QString echec;
    try {
        TransactionGuard t(dm_);
        moment = momentRun();
        StockageRibDomiciliation();
        NumeroterCertificats();
        ControleGenerationEcriture(moment);
        SupprimerPEAnnules();
        t.Commit();
    } catch (...) {
        // The guard has already been destroyed when this handler runs, so the work is rolled back
        // before anything is logged. The message is kept instead of thrown here, so that the flags
        // are released first.
        echec = echecRun(std::current_exception());
    }
    try {
        libereFlagGenAuto();
    } catch (const std::exception&) {
        // Logged; the flags stay this module's, released again when it goes.
    }
    if (!echec.isEmpty()) throw EQorError(echec);
    return moment;
}

// What the user reads of a failed run, rolled back: another workstation's change or lock gives 240;
// a refusal of the run its own words, any other failure 196, both logged.
QString TdmValidationPaiements::echecRun(std::exception_ptr echec) {
    const QString tag = QStringLiteral("TfrmAssistValidationPaiements.Executer");
    const QString texte = L("LEDRIN : Erreur lors de la validation des paiements en attente : ");
    // Rethrowing the stored exception lets one list of handlers serve both Executer and
    // TerminerValidation. Handlers are tried in order, so the conflict types must stay above the
    // general ones: below std::exception, a DbConflict would be logged and answered with 196
    // instead of 240. The last two handlers only log and fall through to the final return.
    try {
        std::rethrow_exception(echec);
    } catch (const EDBMAJDeadLock&) {
        return dm_.GetMessageTexte(240);
    } catch (const EConcurrence&) {
        return dm_.GetMessageTexte(240);
    } catch (const EQorError& e) {
        dm_.Log('E', texte + e.Message(), tag);
        return e.Message();
    } catch (const db::DbConflict&) {
        return dm_.GetMessageTexte(240);
    } catch (const std::exception& e) {
        dm_.Log('E', texte + QString::fromUtf8(e.what()), tag);
    } catch (...) {
        dm_.Log('E', texte, tag);
    }
    return dm_.GetMessageTexte(196);
}

// First half of a run in two calls: bank data are stored in a transaction left open for
// TerminerValidation to commit or AnnulerValidation to drop. Unlike Executer, these two calls do
// not themselves check the payees, number certificates or lay flags.
void TdmValidationPaiements::DebuterValidation() {
    AnnulerValidation();
    // AnnulerValidation drops only this object's guard; a transaction still open on the main
    // module for another reason is rolled back here, with whatever it held, before the new one
    // begins.
    if (dm_.InTransaction()) dm_.Rollback();
    auto t = std::make_unique<TransactionGuard>(dm_);
    try {
        StockageRibDomiciliation();
    } catch (const EDBMAJDeadLock&) {
        throw EQorError(dm_.GetMessageTexte(240));
    } catch (const std::exception& e) {
        dm_.Log('E', L("LEDRIN : Erreur lors de la mise à jour du RIB et de la Domiciliation : ") + QString::fromUtf8(e.what()),
                QStringLiteral("TfrmAssistValidationPaiements.ControlePage0"));
        throw EQorError(dm_.GetMessageTexte(196));
    }
    // The member takes the guard only once the bank data are stored. On a failure above, the local
    // guard rolls back as it goes and transaction_ stays empty, which TerminerValidation then
    // refuses.
    transaction_ = std::move(t);
}

void TdmValidationPaiements::AnnulerValidation() { transaction_.reset(); }

QDateTime TdmValidationPaiements::TerminerValidation() {
    // No open run means DebuterValidation was not called, did not succeed, or its run was already
    // ended or cancelled.
    if (!transaction_) throw EQorError(dm_.GetMessageTexte(196));
    // The guard leaves the module whatever happens: committed, or rolled back on the way out.
    const std::unique_ptr<TransactionGuard> t = std::move(transaction_);
    try {
        const QDateTime moment = momentRun();
        // The entries are generated and the rows stamped under the moment just read, then the
        // cancelled payments are deleted, all in the transaction that stored the bank data, so one
        // commit makes the whole run visible.
        ControleGenerationEcriture(moment);
        SupprimerPEAnnules();
        t->Commit();
        return moment;
    } catch (...) {
        throw EQorError(echecRun(std::current_exception()));
    }
}

// Lists the internal, manual and external payments of one run, or, when `run` is invalid, those a
// validation would take now. `total` is reset on entry and receives the sum of the amounts really
// paid: rows of 100 and 50 with a cancelled one of 30 give three rows and a total of 150.
std::vector<TdmValidationPaiements::Ligne> TdmValidationPaiements::DefinirRequeteGrilleVisu(const QDateTime& run,
                                                                                         Currency& total) {
    db::NamedValues v;
    const QString in = dans(QStringLiteral("p.ETABLISSEMENT_ID"), v);
    const bool attente = !run.isValid();
    // The value is bound only when the conditions below name :run; the pending grid has no such
    // placeholder.
    if (!attente) v.push_back({QStringLiteral("run"), run});
    const QString ligne = attente ? QStringLiteral("%1.DATE_VALIDATION IS NULL AND %1.DIFFERER = 'N'")
                                  : QStringLiteral("%1.DATE_HEURE_VALIDATION = :run");
    // A pending cancelled payment is listed even when it is deferred, since SupprimerPEAnnules
    // deletes it without looking at DIFFERER. For a past run the stamp alone decides, and
    // tamponner does not put it on cancelled payments.
    const QString externe = attente ? QStringLiteral("x.DATE_VALIDATION IS NULL AND ((x.DIFFERER = 'N' AND x.ANNULE = "
                                                     "'N') OR x.ANNULE = 'O')")
                                    : ligne.arg(QStringLiteral("x"));
    std::vector<Ligne> r;
    total = Currency();
    try {
        // Read on the latest committed data: a transaction left open is ended first.
        TransactionGuard lecture(dm_);
        // The parts are joined with UNION ALL because two payments can have the same
        // establishment, amount, payee, reference and date; a plain UNION could merge two equal
        // lines of one payment and lower the total. The seventh column is 'N' for internal and
        // manual payments, where only external ones carry a cancellation mark. The final ORDER BY
        // sorts the three kinds together.
        auto q = db::OpenStatement(
            dm_.MyConnection(),
            QStringLiteral("SELECT p.ETABLISSEMENT_ID, l.MONTANT, ") + kSqlNomCourant +
                QStringLiteral(", l.REFERENCE, l.DATE_VALIDATION, p.PAIEMENT_ID, 'N' FROM LIGNES_PAIEMENTS l "
                               "JOIN PAIEMENTS "
                               "p ON p.PAIEMENT_ID = l.PAIEMENT_ID JOIN PAIEMENTS_ORDO po ON po.PAIEMENT_ID "
                               "= l.PAIEMENT_ID ") +
                kPayeurs + QStringLiteral("WHERE ") + ligne.arg(QStringLiteral("l")) +
                QStringLiteral(" AND") + in +
                QStringLiteral(
                    "UNION ALL SELECT p.ETABLISSEMENT_ID, m.MONTANT, CASE m.TYPE_DESTINATAIRE_ID WHEN 'B' "
                    "THEN "
                    "b.RAISON_SOCIALE WHEN 'D' THEN d.RAISON_SOCIALE ELSE 'DIVERS CREANCIERS' END, "
                    "m.REFERENCE, "
                    "m.DATE_VALIDATION, p.PAIEMENT_ID, 'N' FROM PAIEMENTS_MANUELS m JOIN PAIEMENTS p ON "
                    "p.PAIEMENT_ID = m.PAIEMENT_ID LEFT JOIN BENEFICIAIRES_PAIEMENTS b ON "
                    "b.BENEFICIAIRE_PAIEMENT_ID = m.BENEFICIAIRE_PAIEMENT_ID LEFT JOIN "
                    "DESTINATAIRES_PAIEMENTS "
                    "d ON d.DESTINATAIRE_PAIEMENT_ID = m.DESTINATAIRE_PAIEMENT_ID WHERE ") +
                ligne.arg(QStringLiteral("m")) + QStringLiteral(" AND") + in +
                QStringLiteral(
                    "UNION ALL SELECT p.ETABLISSEMENT_ID, x.MONTANT, x.DESTINATAIRE, x.REFERENCE_1, "
                    "x.DATE_VALIDATION, p.PAIEMENT_ID, x.ANNULE FROM PAIEMENTS_EXTERNES x JOIN PAIEMENTS p "
                    "ON "
                    "p.PAIEMENT_ID = x.PAIEMENT_ID WHERE ") +
                externe + QStringLiteral(" AND") + in + QStringLiteral("ORDER BY 1, 2, 3, 4, 5, 6"),
            v);
        for (q->First(); !q->Eof(); q->Next()) {
            Ligne l;
            l.etablissement = texte(*q, 0);
            l.montant = q->Fields(1).AsCurrency();
            l.nom = texte(*q, 2);
            l.reference = texte(*q, 3);
            l.date = q->Fields(4).IsNull() ? QDate() : q->Fields(4).AsDateTime().date();
            l.paiement = q->Fields(5).AsLargeInt();
            l.annule = texte(*q, 6);
            // A cancelled payment is listed (it goes with the run) but pays nothing.
            if (l.annule != QLatin1String("O")) total += l.montant;
            r.push_back(l);
        }
    } catch (const std::exception& e) {
        dm_.Log('I', L("LEDRIN : Erreur lors de la récupération des données détail d'un paiement : ") +
                         QString::fromUtf8(e.what()),
                QStringLiteral("TdmValidationPaiements.DefinirRequeteGrilleVisu"));
        throw;
    }
    return r;
}

// Gives the moments of the past runs, newest first, each of them usable as the `run` argument of
// DefinirRequeteGrilleVisu.
std::vector<QDateTime> TdmValidationPaiements::ConstruireArbre() {
    db::NamedValues v;
    const QString in = dans(QStringLiteral("p.ETABLISSEMENT_ID"), v);
    std::vector<QDateTime> r;
    try {
        TransactionGuard lecture(dm_);
        // Each run by the moment it stamped on its rows: a payment split over two runs is in both.
        QStringList parties;
        for (const auto& [table, alias] :
             {std::pair{"LIGNES_PAIEMENTS", "l"}, std::pair{"PAIEMENTS_MANUELS", "m"},
              std::pair{"PAIEMENTS_EXTERNES", "x"}})
            parties << QStringLiteral(
                           "SELECT %2.DATE_HEURE_VALIDATION AS RUN FROM %1 %2 JOIN PAIEMENTS p ON "
                           "p.PAIEMENT_ID = "
                           "%2.PAIEMENT_ID WHERE %2.DATE_HEURE_VALIDATION IS NOT NULL AND")
                               .arg(QLatin1String(table), QLatin1String(alias)) +
                           in;
        // UNION, not UNION ALL, reduces the rows to distinct moments: a run that stamped forty
        // lines and three manual payments appears once.
        auto q = db::OpenStatement(
            dm_.MyConnection(), parties.join(QStringLiteral(" UNION ")) + QStringLiteral(" ORDER BY 1 DESC"),
            v);
        for (q->First(); !q->Eof(); q->Next()) r.push_back(q->Fields(0).AsDateTime());
    } catch (const std::exception& e) {
        dm_.Log('I', L("LEDRIN : Erreur lors de la création de l'arbre des paiements : ") + QString::fromUtf8(e.what()),
                QStringLiteral("TdmValidationPaiements.ConstruireArbre"));
        throw;
    }
    return r;
}

// Every pending payment whose change of payee the budget program asked for must pay someone else than
// the ordered payee (name, RIB, IBAN or BIC) on one of its lines at least.
bool TdmValidationPaiements::ControleModifDest() {
    db::NamedValues v;
    const QString in = dans(QStringLiteral("p.ETABLISSEMENT_ID"), v);
    try {
        // The statement looks for a counterexample: a payment marked for a change of payee, with
        // at least one pending line, none of whose lines differs from the ordered payee. One such
        // payment makes the result false. RTRIM and COALESCE keep trailing blanks and nulls from
        // counting as a difference. The inner test runs over all the payment's lines, validated
        // ones included, so a change already made on an earlier line is enough.
        return !db::Exists(
            dm_.MyConnection(),
            QStringLiteral("SELECT 1 FROM PAIEMENTS p ") + kOperation + QStringLiteral("WHERE") + in +
                QStringLiteral(
                    "AND o.DESTINATAIRE_A_MODIFIER = 'O' AND EXISTS (SELECT 1 FROM LIGNES_PAIEMENTS l0 WHERE "
                    "l0.PAIEMENT_ID = p.PAIEMENT_ID AND l0.DATE_VALIDATION IS NULL AND l0.DIFFERER = 'N') "
                    "AND "
                    "NOT EXISTS (SELECT 1 FROM LIGNES_PAIEMENTS l JOIN PAIEMENTS_ORDO po ON po.PAIEMENT_ID = "
                    "l.PAIEMENT_ID ") +
                kPayeurs +
                QStringLiteral(
                    "WHERE l.PAIEMENT_ID = p.PAIEMENT_ID AND (RTRIM(COALESCE(%1, '')) <> RTRIM(COALESCE(%2, "
                    "'')) "
                    "OR RTRIM(COALESCE(%3, '')) <> RTRIM(COALESCE(%4, '')) OR RTRIM(COALESCE(%5, '')) <> "
                    "RTRIM(COALESCE(%6, '')) OR RTRIM(COALESCE(%7, '')) <> RTRIM(COALESCE(%8, '')))) LIMIT 1")
                    .arg(SqlOrdonne("RSOC"), kSqlNomCourant, SqlOrdonne("RIB"), kSqlRibCourant,
                         SqlOrdonne("IBAN"), kSqlIbanCourant, SqlOrdonne("BIC"), kSqlBicCourant),
            v);
    } catch (const std::exception& e) {
        dm_.Log('I', L("LEDRIN : Erreur lors du contrôle des modifications apportées aux destinataires : ") +
                         QString::fromUtf8(e.what()),
                QStringLiteral("TdmValidationPaiements.ControleModifDest"));
        throw;
    }
}

// Tells how a payment departs from its ordered payee: 1 for another name, 2 for another RIB, 0
// when the lines agree or there are none. IBAN and BIC are not compared here, and the lines are
// not limited to pending ones.
int TdmValidationPaiements::DestAModifier(std::int64_t paiement) {
    try {
        auto q = db::OpenStatement(
            dm_.MyConnection(),
            QStringLiteral(
                "SELECT RTRIM(COALESCE(%1, '')), RTRIM(COALESCE(%2, '')), RTRIM(COALESCE(%3, '')), "
                "RTRIM(COALESCE(%4, '')) FROM LIGNES_PAIEMENTS l JOIN PAIEMENTS p ON p.PAIEMENT_ID = "
                "l.PAIEMENT_ID JOIN PAIEMENTS_ORDO po ON po.PAIEMENT_ID = l.PAIEMENT_ID ")
                    .arg(SqlOrdonne("RSOC"), kSqlNomCourant, SqlOrdonne("RIB"), kSqlRibCourant) +
                kOperation + kPayeurs +
                QStringLiteral("WHERE l.PAIEMENT_ID = :p ORDER BY l.LIGNE_PAIEMENT_ID"),
            {{QStringLiteral("p"), static_cast<long long>(paiement)}});
        for (q->First(); !q->Eof(); q->Next()) {
            if (texte(*q, 0) != texte(*q, 1)) return 1;
            if (texte(*q, 2) != texte(*q, 3)) return 2;
        }
        return 0;
    } catch (const db::DbError& e) {
        dm_.Log('W', L("LEDR : Echec à la lecture des destinataires à modifier.\r") + e.text(),
                QStringLiteral("TdmValidationPaiements.DestAModifier"));
        throw;
    }
}

// The establishments in which the run may write an entry: those of this object, plus those owning
// the payment accounts of pending internal lines and manual payments, because the support side of
// a crossed payment is written there. External payments are absent since they generate no entry.
// The set removes duplicates, so an establishment is flagged once. If the entry methods begin to
// write elsewhere, this list must follow.
std::set<QString> TdmValidationPaiements::EtablissementsEcrits() {
    std::set<QString> r(etablissements_.begin(), etablissements_.end());
    db::NamedValues v;
    const QString in = dans(QStringLiteral("p.ETABLISSEMENT_ID"), v);
    auto q = db::OpenStatement(
        dm_.MyConnection(),
        QStringLiteral("SELECT DISTINCT c.ETABLISSEMENT_ID FROM PAIEMENTS p JOIN LIGNES_PAIEMENTS l ON l.PAIEMENT_ID = "
                       "p.PAIEMENT_ID JOIN COMPTES_CG c ON c.COMPTE_CG_ID = l.COMPTE_CG_ID WHERE") +
            in +
            QStringLiteral("AND l.DATE_VALIDATION IS NULL AND l.DIFFERER = 'N' UNION SELECT DISTINCT c.ETABLISSEMENT_ID "
                           "FROM PAIEMENTS p JOIN PAIEMENTS_MANUELS m ON m.PAIEMENT_ID = p.PAIEMENT_ID JOIN COMPTES_CG c "
                           "ON c.COMPTE_CG_ID = m.COMPTE_PAIEMENT_ID WHERE") +
            in + QStringLiteral("AND m.DATE_VALIDATION IS NULL AND m.DIFFERER = 'N'"),
        v);
    for (q->First(); !q->Eof(); q->Next()) r.insert(q->Fields(0).AsString());
    return r;
}

bool TdmValidationPaiements::poserFlagGenAuto() {
    // Read before the guard below opens the transaction in which the flags are laid.
    const std::set<QString> etablissements = EtablissementsEcrits();
    try {
        // Each way out that returns false leaves through this guard without a commit. A flag
        // already present, a refusal to lay one, and a conflict, duplicate key or concurrency
        // exception all mean the same to Executer: another generation is under way.
        TransactionGuard t(dm_);
        for (const QString& e : etablissements)
            if (dm_.ExisteFlag(e, kFlagE) || !dm_.PoserFlag(e, kFlagE)) return false;
        t.Commit();
    } catch (const db::DbConflict&) {
        return false;
    } catch (const db::DbDuplicateKey&) {
        return false;
    } catch (const EConcurrence&) {
        return false;
    }
    // Filled only after the commit. An empty flags_ is what makes libereFlagGenAuto do nothing, so
    // calling it again, as the destructor does, is harmless after a release.
    flags_ = etablissements;
    return true;
}

// W_FLAGS follows no transaction: a flag deleted is released, whatever the commit then does (a
// deletion refused is told by the main module). A release that could not begin leaves the flags held
// by this module, to be released again (the wizard's closing, the module's end), and is raised.
void TdmValidationPaiements::libereFlagGenAuto() {
    if (flags_.empty()) return;
    try {
        TransactionGuard t(dm_);
        for (const QString& e : flags_) dm_.LibererFlag(e, kFlagE);
        // Emptied after the last release and before the commit, so that the handler below can tell
        // the two failures apart by looking at flags_.
        flags_.clear();
        t.Commit();
    } catch (const std::exception& e) {
        const QString texte = L("Des écritures sont modifiées par un autre utilisateur. [libereFlagGenAuto]");
        dm_.Log('W', texte + QStringLiteral(" ") + QString::fromUtf8(e.what()),
                QStringLiteral("TdmValidationPaiements.libereFlagGenAuto"));
        // Empty here means that only the commit failed: it is logged and goes no further.
        // Otherwise the names are still held for another attempt and the failure is raised, as
        // EDBMAJDeadLock for a duplicate key or a deadlock.
        if (flags_.empty()) return;
        if (dynamic_cast<const db::DbDuplicateKey*>(&e) || dynamic_cast<const db::DbDeadlock*>(&e))
            throw EDBMAJDeadLock(texte);
        throw;
    }
}

// The payee's bank data as they stand now become the payment's: the settlement pays with them.
void TdmValidationPaiements::StockageRibDomiciliation() {
    db::NamedValues v;
    const QString in = dans(QStringLiteral("p.ETABLISSEMENT_ID"), v);
    const auto colonne = [](const char* c, const char* pourOrdre, const char* alias) {
        // Builds one assignment of the SET list. colonne("DOMICILIATION", "'POUR ORDRE'", "m")
        // gives m.DOMICILIATION = CASE m.TYPE_DESTINATAIRE_ID WHEN 'B' THEN RTRIM(b.DOMICILIATION)
        // WHEN 'D' THEN RTRIM(d.DOMICILIATION) ELSE 'POUR ORDRE' END. The column must therefore
        // have the same name in the payment table and in both payee tables.
        return QStringLiteral("%3.%1 = CASE %3.TYPE_DESTINATAIRE_ID WHEN 'B' THEN RTRIM(b.%1) WHEN 'D' THEN RTRIM(d.%1) "
                              "ELSE %2 END")
            .arg(QString::fromLatin1(c), QString::fromLatin1(pourOrdre), QString::fromLatin1(alias));
    };
    const auto ensemble = [&](const char* a) {
        // The payment mode has its own expression: there is no RTRIM, and NULLIF turns a mode of 0
        // into NULL. A payee that is neither 'B' nor 'D' also gets NULL, as its CASE has no ELSE.
        return QStringList{colonne("RIB", "''", a), colonne("DOMICILIATION", "'POUR ORDRE'", a), colonne("IBAN", "''", a),
                           colonne("BIC", "''", a), colonne("SEPA", "''", a),
                           QStringLiteral("%1.MODE_PAIEMENT_ID = NULLIF(CASE %1.TYPE_DESTINATAIRE_ID WHEN 'B' THEN "
                                          "b.MODE_PAIEMENT_ID WHEN 'D' THEN d.MODE_PAIEMENT_ID END, 0)")
                               .arg(QString::fromLatin1(a))}
            .join(QStringLiteral(", "));
    };
    try {
        // Manual payments hold their beneficiary themselves, whereas internal lines reach theirs
        // through PAIEMENTS_ORDO; hence two statements sharing one SET list. Only pending rows are
        // touched, so a validated payment keeps the bank data it was validated with.
        db::Run(dm_.MyConnection(),
                QStringLiteral("UPDATE PAIEMENTS_MANUELS m JOIN PAIEMENTS p ON p.PAIEMENT_ID = m.PAIEMENT_ID LEFT JOIN "
                               "BENEFICIAIRES_PAIEMENTS b ON b.BENEFICIAIRE_PAIEMENT_ID = m.BENEFICIAIRE_PAIEMENT_ID LEFT "
                               "JOIN DESTINATAIRES_PAIEMENTS d ON d.DESTINATAIRE_PAIEMENT_ID = m.DESTINATAIRE_PAIEMENT_ID "
                               "SET ") +
                    ensemble("m") + QStringLiteral(" WHERE m.DATE_VALIDATION IS NULL AND m.DIFFERER = 'N' AND") + in,
                v);
        db::Run(dm_.MyConnection(),
                QStringLiteral("UPDATE LIGNES_PAIEMENTS l JOIN PAIEMENTS p ON p.PAIEMENT_ID = l.PAIEMENT_ID JOIN "
                               "PAIEMENTS_ORDO po ON po.PAIEMENT_ID = l.PAIEMENT_ID ") +
                    kPayeurs + QStringLiteral("SET ") + ensemble("l") +
                    QStringLiteral(" WHERE l.DATE_VALIDATION IS NULL AND l.DIFFERER = 'N' AND") + in,
                v);
    } catch (const db::DbError& e) {
        dm_.Log('I', L("LEDRIN : Erreur lors de la mise à jour du RIB, IBAN, BIC, SEPA et de la Domiciliation : ") + e.text(),
                QStringLiteral("TdmValidationPaiements.StockageRibDomiciliation"));
        // A duplicate key or a deadlock becomes EDBMAJDeadLock, which both callers' error paths
        // answer with message 240 instead of the general 196.
        if (dynamic_cast<const db::DbDuplicateKey*>(&e) || dynamic_cast<const db::DbDeadlock*>(&e))
            throw EDBMAJDeadLock(L("Paiement modifié par un autre utilisateur. [StockageRibDomiciliation]"));
        throw;
    }
}

// Internal lines and external payments share one series per establishment, so the larger of their
// two maxima counts. Each COALESCE is needed because GREATEST returns NULL as soon as one argument
// is NULL; with no certificate at all the result is 0 and the first number given is 1.
int TdmValidationPaiements::DernierNumeroCertificat(const QString& etablissement) {
    try {
        return static_cast<int>(db::ScalarInteger(
            dm_.MyConnection(),
            QStringLiteral("SELECT GREATEST(COALESCE((SELECT MAX(l.NUMERO_CERTIFICAT) FROM LIGNES_PAIEMENTS l JOIN "
                           "PAIEMENTS p ON p.PAIEMENT_ID = l.PAIEMENT_ID WHERE p.ETABLISSEMENT_ID = :e), 0), "
                           "COALESCE((SELECT MAX(x.NUMERO_CERTIFICAT) FROM PAIEMENTS_EXTERNES x JOIN PAIEMENTS p ON "
                           "p.PAIEMENT_ID = x.PAIEMENT_ID WHERE p.ETABLISSEMENT_ID = :e), 0))"),
            {{QStringLiteral("e"), etablissement}}));
    } catch (const db::DbError& e) {
        dm_.Log('I', L("LEDRIN : Erreur lors de la construction de la requête de recherche du numéro de certificat : ") +
                         e.text(),
                QStringLiteral("TdmValidationPaiements.CreationNumeroCertificat"));
        throw;
    }
}

// The payments whose payee is not the one ordered (internal lines) or whose bank data were corrected
// (external payments) get one certificate number each, per establishment, following the last given.
void TdmValidationPaiements::NumeroterCertificats() {
    db::NamedValues v;
    const QString in = dans(QStringLiteral("p.ETABLISSEMENT_ID"), v);
    // Both parts yield the same five columns, the last telling external (1) from internal (0). The
    // order by establishment and then payment is required by the loop below, which recognises a
    // new group only by comparing a row with the one before. The external part compares the
    // present BIC and IBAN with their initial values, nulls counting as empty.
    auto q = db::OpenStatement(
        dm_.MyConnection(),
        QStringLiteral(
            "SELECT e.ADRESSE1, p.ETABLISSEMENT_ID, p.PAIEMENT_ID, l.LIGNE_PAIEMENT_ID, 0 AS EXTERNE FROM "
            "LIGNES_PAIEMENTS l JOIN PAIEMENTS p ON p.PAIEMENT_ID = l.PAIEMENT_ID JOIN ETABLISSEMENTS e ON "
            "e.ETABLISSEMENT_ID = p.ETABLISSEMENT_ID JOIN PAIEMENTS_ORDO po ON po.PAIEMENT_ID = "
            "l.PAIEMENT_ID ") +
            kOperation + kPayeurs +
            QStringLiteral("WHERE l.DATE_VALIDATION IS NULL AND l.DIFFERER = 'N' AND") + in +
            QStringLiteral("AND ") + SqlConditionCertificat() +
            QStringLiteral(
                " UNION ALL SELECT e.ADRESSE1, p.ETABLISSEMENT_ID, p.PAIEMENT_ID, 0, 1 "
                "FROM PAIEMENTS_EXTERNES x JOIN PAIEMENTS p ON p.PAIEMENT_ID = x.PAIEMENT_ID JOIN "
                "ETABLISSEMENTS e ON e.ETABLISSEMENT_ID = p.ETABLISSEMENT_ID WHERE x.DATE_VALIDATION IS NULL "
                "AND x.DIFFERER = 'N' AND x.ANNULE = 'N' AND") +
            in +
            QStringLiteral(
                "AND (NOT (COALESCE(x.BIC, '') <=> COALESCE(x.BIC_INITIAL, '')) OR NOT (COALESCE(x.IBAN, '') "
                "<=> COALESCE(x.IBAN_INITIAL, ''))) ORDER BY 1, 2, 3, 4"),
        v);
    QString courant;
    std::int64_t precedent = 0;
    int compteur = 0;
    for (q->First(); !q->Eof(); q->Next()) {
        const QString etab = texte(*q, 1);
        // At the first row of an establishment the counter restarts from the last number stored
        // there, so numbers written for the previous establishment do not run on into this one.
        if (etab != courant) {
            courant = etab;
            compteur = DernierNumeroCertificat(etab);
        }
        const std::int64_t paiement = q->Fields(2).AsLargeInt();
        // The counter advances per payment, not per line. With 7 as the last number, payment 10
        // with two lines and payment 12 with one give 8, 8 and 9.
        if (paiement != precedent) ++compteur;
        precedent = paiement;
        try {
            // An external payment is updated by its payment id, an internal one by its line id, so
            // only the lines that the statement selected receive the number.
            if (q->Fields(4).AsInteger() == 1)
                db::Run(dm_.MyConnection(),
                        QStringLiteral("UPDATE PAIEMENTS_EXTERNES SET NUMERO_CERTIFICAT = :n WHERE PAIEMENT_ID = :id AND "
                                       "DIFFERER = 'N'"),
                        {{QStringLiteral("n"), compteur}, {QStringLiteral("id"), static_cast<long long>(paiement)}});
            else
                db::Run(dm_.MyConnection(),
                        QStringLiteral("UPDATE LIGNES_PAIEMENTS SET NUMERO_CERTIFICAT = :n WHERE LIGNE_PAIEMENT_ID = :id "
                                       "AND DIFFERER = 'N'"),
                        {{QStringLiteral("n"), compteur}, {QStringLiteral("id"), q->Fields(3).AsLargeInt()}});
        } catch (const db::DbError& e) {
            dm_.Log('I', L("LEDRIN : Erreur lors de la mise à jour du numéro de certificat : ") + e.text(),
                    QStringLiteral("TdmValidationPaiements.CreationNumeroCertificat"));
            if (dynamic_cast<const db::DbDeadlock*>(&e)) throw EDBMAJDeadLock(L("Numero de certificat modifié par un tiers"));
            throw;
        }
    }
}

// The account credited on the annex side of a crossed payment. When several accounts of the
// establishment carry the function, the one with the lowest number is taken, so that the choice is
// the same from run to run. With none, the default of -1 raises an EQorError that stops the whole
// run.
std::int64_t TdmValidationPaiements::compteTresorerieServices(const QString& etablissement) {
    const std::int64_t c = db::ScalarInteger(
        dm_.MyConnection(),
        QStringLiteral("SELECT c.COMPTE_CG_ID FROM COMPTES_CG c JOIN COMPTES_REFERENCES_PLAN r ON r.NUMERO = c.NUMERO JOIN "
                       "FONCTION_COMPTE f ON f.COMPTE_REFERENCE_ID = r.COMPTE_REFERENCE_ID AND f.FONCTION_ID = 'TRSRV' "
                       "WHERE c.ETABLISSEMENT_ID = :e ORDER BY c.NUMERO LIMIT 1"),
        {{QStringLiteral("e"), etablissement}}, -1);
    if (c < 0)
        throw EQorError(L("Validation impossible : l'établissement %1 n'a pas de compte de trésorerie des services.")
                            .arg(etablissement));
    return c;
}

std::int64_t TdmValidationPaiements::nouvelleEcriture(const QString& etablissement) {
    // The session is copied and only its establishment replaced, so that the entry belongs to the
    // establishment asked for while ctx_ keeps the user's own.
    SessionContext autre = ctx_;
    autre.etablissementId = etablissement;
    ledger::TdmEcritures ecritures(dm_, autre);
    try {
        // The draft number is the highest one read plus one, so two workstations can arrive at the
        // same number. A duplicate key or conflict is therefore reported as another user's change
        // rather than as a plain failure.
        return ecritures.CreerEcriture(QLatin1Char('G'), QLatin1Char('N'), QStringLiteral("PT"),
                                       ecritures.GetMaxNumeroBrouillard(QLatin1Char('G')) + 1);
    } catch (const db::DbError& e) {
        dm_.Log('I', L("LEDRIN : Erreur lors de l'insertion des écritures : ") + e.text(),
                QStringLiteral("TdmValidationPaiements.InsertEcritures"));
        if (dynamic_cast<const db::DbDuplicateKey*>(&e) || dynamic_cast<const db::DbConflict*>(&e))
            throw EDBMAJDeadLock(L("Ecriture modifiée par un tiers"));
        throw;
    }
}

// Adds one line to an entry made by nouvelleEcriture and must be given the same establishment.
// `credit` chooses the side, `numero` is the line's place in the entry, and the reference is cut
// to 30 characters.
void TdmValidationPaiements::ligne(const QString& etablissement, std::int64_t ecriture, std::int64_t compte, bool credit,
                                   Currency montant, const QString& reference, int numero) {
    SessionContext autre = ctx_;
    autre.etablissementId = etablissement;
    ledger::TdmEcritures ecritures(dm_, autre);
    try {
        ecritures.CreerLigne(ecriture, compte, credit, montant, reference.left(30), numero);
    } catch (const db::DbError& e) {
        dm_.Log('I', L("LEDRIN : Erreur lors de l'insertion des lignes d'écriture : ") + e.text(),
                QStringLiteral("TdmValidationPaiements.InsertLignesEcritures"));
        if (dynamic_cast<const db::DbDuplicateKey*>(&e) || dynamic_cast<const db::DbDeadlock*>(&e))
            throw EDBMAJDeadLock(L("Ligne d'écriture modifiée par un tiers"));
        throw;
    }
}

namespace {

// Columns 0-11 shared by both readings: id, payment, payment's establishment, amount, payment account,
// its establishment, liaison account's establishment, liaison account, payment's establishment's
// structure, the annex's COMPTE_SACD, that account's establishment, the annex's account in the
// support without documents; then the kind's own columns.
const QString kColonnesCommunes = QStringLiteral(
    "p.PAIEMENT_ID, p.ETABLISSEMENT_ID, %1.MONTANT, cp.COMPTE_CG_ID, cp.ETABLISSEMENT_ID, cl.ETABLISSEMENT_ID, "
    "cl.COMPTE_CG_ID, ep.TYPE_STRUCTURE, ep.COMPTE_SACD, sacd.ETABLISSEMENT_ID, s.COMPTE_CG_ID, ecp.TYPE_STRUCTURE");
// The two establishments are inner joins, but the annex accounts are LEFT joins: most of the logic
// below depends on finding them null when the payment's establishment has no COMPTE_SACD or no
// SACD_SANS_PJ row for the account's establishment.
const QString kJointuresCommunes = QStringLiteral(
    "JOIN ETABLISSEMENTS ep ON ep.ETABLISSEMENT_ID = p.ETABLISSEMENT_ID JOIN ETABLISSEMENTS ecp ON "
    "ecp.ETABLISSEMENT_ID = cp.ETABLISSEMENT_ID LEFT JOIN COMPTES_CG sacd ON sacd.COMPTE_CG_ID = ep.COMPTE_SACD LEFT "
    "JOIN SACD_SANS_PJ s ON s.SACD_ID = p.ETABLISSEMENT_ID AND s.ETABLISSEMENT_ID = cp.ETABLISSEMENT_ID ");

}  // namespace

// Manual payments: per group of one payment establishment, entry establishment and account to credit,
// an own group is one entry (a debit per payment, the credit of the total); crossed groups make one
// entry per pair of establishments, the debit of the pair's total on line 1.
void TdmValidationPaiements::ecrituresManuelles() {
    db::NamedValues v;
    const QString in = dans(QStringLiteral("p.ETABLISSEMENT_ID"), v);
    auto q = db::OpenStatement(
        dm_.MyConnection(),
        QStringLiteral("SELECT m.PAIEMENT_ID, ") + kColonnesCommunes.arg(QStringLiteral("m")) +
            QStringLiteral(", m.REFERENCE FROM PAIEMENTS_MANUELS m JOIN PAIEMENTS p ON p.PAIEMENT_ID = m.PAIEMENT_ID JOIN "
                           "COMPTES_CG cp ON cp.COMPTE_CG_ID = m.COMPTE_PAIEMENT_ID JOIN COMPTES_CG cl ON cl.COMPTE_CG_ID "
                           "= m.COMPTE_LIAISON_ID ") +
            kJointuresCommunes + QStringLiteral("WHERE m.DATE_VALIDATION IS NULL AND m.DIFFERER = 'N' AND") + in,
        v);
    std::vector<Generation> rows;
    for (q->First(); !q->Eof(); q->Next()) {
        Generation g;
        // The statement selects the id ahead of the shared columns, so these stand at 1 to 12 and
        // the reference at 13. A column added to the shared list moves the indexes here and in
        // ecrituresInternes.
        g.paiement = q->Fields(0).AsLargeInt();
        g.etabPaiement = texte(*q, 2);
        g.montant = q->Fields(3).AsCurrency();
        g.credit = q->Fields(4).AsLargeInt();
        g.debit = q->Fields(7).AsLargeInt();
        g.reference = texte(*q, 13);
        g.typeStructure = static_cast<int>(q->Fields(12).IsNull() ? 0 : q->Fields(12).AsInteger());
        // The treasury account is looked up only when the payment and liaison accounts belong to
        // different establishments, so an establishment without one is refused only if it has such
        // a payment.
        const std::int64_t tresorerie =
            texte(*q, 5) == texte(*q, 6) ? -1 : compteTresorerieServices(g.etabPaiement);
        const QString etabCompte = texte(*q, 5), etabLiaison = texte(*q, 6);
        if (etabCompte == etabLiaison) {
            // Both accounts are in one establishment, so that establishment stands for both fields
            // whatever the payment's own, and the row falls into an own group.
            g.etabPaiement = g.etabEcriture = etabCompte;
            rows.push_back(g);
            continue;
        }
        // A crossed payment is entered on two sides. If A's payment uses an account of B and a
        // liaison account of A, the annex row debits the liaison account and credits the treasury
        // account in A, while the support row credits the payment account in B.
        Generation annexe = g;
        annexe.etabEcriture = g.etabPaiement;
        annexe.credit = tresorerie;
        annexe.typeStructure = static_cast<int>(q->Fields(8).IsNull() ? 0 : q->Fields(8).AsInteger());
        rows.push_back(annexe);
        Generation support = g;
        support.etabEcriture = etabCompte;
        // The support side debits the annex's COMPTE_SACD when that account belongs to the
        // establishment of the payment account; otherwise it takes the one SACD_SANS_PJ gives for
        // this pair of establishments.
        if (!q->Fields(9).IsNull() && texte(*q, 10) == etabCompte)
            support.debit = q->Fields(9).AsLargeInt();
        else if (!q->Fields(11).IsNull())
            support.debit = q->Fields(11).AsLargeInt();
        else
            continue;
        rows.push_back(support);
    }
    // The statement has no ORDER BY, so this sort alone makes the groups contiguous, which the
    // loops below rely on since they stop at the first row of another group. The payment id comes
    // last to give the debit lines a steady order.
    std::stable_sort(rows.begin(), rows.end(), [](const Generation& a, const Generation& b) {
        return std::tie(a.etabPaiement, a.typeStructure, a.etabEcriture, a.credit, a.paiement) <
               std::tie(b.etabPaiement, b.typeStructure, b.etabEcriture, b.credit, b.paiement);
    });
    std::size_t i = 0;
    while (i < rows.size()) {
        const Generation& premier = rows[i];
        if (premier.etabEcriture == premier.etabPaiement) {
            // An own group: one entry.
            const std::int64_t e = nouvelleEcriture(premier.etabEcriture);
            int numero = 0;
            Currency total;
            std::size_t j = i;
            for (; j < rows.size() && rows[j].etabPaiement == premier.etabPaiement &&
                   rows[j].etabEcriture == premier.etabEcriture && rows[j].credit == premier.credit;
                 ++j) {
                ligne(premier.etabEcriture, e, rows[j].debit, false, rows[j].montant, rows[j].reference, ++numero);
                total += rows[j].montant;
            }
            ligne(premier.etabEcriture, e, premier.credit, true, total, kSansOrdonnancement, ++numero);
            i = j;
            continue;
        }
        // Crossed groups of one pair of establishments: one entry.
        const std::int64_t e = nouvelleEcriture(premier.etabEcriture);
        int numero = 1;
        Currency totalEcriture;
        std::int64_t liaison = -1;
        std::size_t j = i;
        while (j < rows.size() && rows[j].etabPaiement == premier.etabPaiement &&
               rows[j].etabEcriture == premier.etabEcriture) {
            const std::int64_t credit = rows[j].credit;
            Currency totalGroupe;
            for (; j < rows.size() && rows[j].etabPaiement == premier.etabPaiement &&
                   rows[j].etabEcriture == premier.etabEcriture && rows[j].credit == credit;
                 ++j) {
                totalGroupe += rows[j].montant;
                liaison = rows[j].debit;
            }
            ligne(premier.etabEcriture, e, credit, true, totalGroupe, kSansOrdonnancement, ++numero);
            totalEcriture += totalGroupe;
        }
        ligne(premier.etabEcriture, e, liaison, false, totalEcriture, kSansOrdonnancement, 1);
        i = j;
    }
}

// Internal lines: one entry per payment establishment, slip and account to credit, in the entry
// establishment of its first line; a debit per run of one liaison account, the credit of the total.
void TdmValidationPaiements::ecrituresInternes() {
    // Same reading as for manual payments, except that the liaison account comes from the budget
    // operation and that kOperation keeps a single operation per payment. Joining them all would
    // repeat each line once per operation and multiply its amount.
    db::NamedValues v;
    const QString in = dans(QStringLiteral("p.ETABLISSEMENT_ID"), v);
    auto q = db::OpenStatement(
        dm_.MyConnection(),
        QStringLiteral("SELECT l.LIGNE_PAIEMENT_ID, ") + kColonnesCommunes.arg(QStringLiteral("l")) +
            QStringLiteral(", COALESCE(o.BORD, '') FROM LIGNES_PAIEMENTS l JOIN PAIEMENTS p ON p.PAIEMENT_ID = "
                           "l.PAIEMENT_ID ") +
            kOperation +
            QStringLiteral("JOIN COMPTES_CG cp ON cp.COMPTE_CG_ID = l.COMPTE_CG_ID JOIN COMPTES_CG cl ON cl.COMPTE_CG_ID = "
                           "o.COMPTE_LIAISON_PAIEMENT_ID ") +
            kJointuresCommunes + QStringLiteral("WHERE l.DATE_VALIDATION IS NULL AND l.DIFFERER = 'N' AND") + in,
        v);
    std::vector<Generation> rows;
    for (q->First(); !q->Eof(); q->Next()) {
        Generation g;
        // Here column 0 is the line's id and column 1 the payment's, and column 13 holds the slip
        // instead of a reference.
        g.ligne = q->Fields(0).AsLargeInt();
        g.paiement = q->Fields(1).AsLargeInt();
        g.etabPaiement = texte(*q, 2);
        g.montant = q->Fields(3).AsCurrency();
        g.credit = q->Fields(4).AsLargeInt();
        g.debit = q->Fields(7).AsLargeInt();
        g.bord = texte(*q, 13);
        const QString etabCompte = texte(*q, 5), etabLiaison = texte(*q, 6);
        if (etabCompte == etabLiaison) {
            g.etabPaiement = g.etabEcriture = etabCompte;
            rows.push_back(g);
            continue;
        }
        // The same split into an annex and a support row as in ecrituresManuelles; both rows keep
        // the slip, on which the entries are grouped.
        Generation annexe = g;
        annexe.etabEcriture = g.etabPaiement;
        annexe.credit = compteTresorerieServices(g.etabPaiement);
        rows.push_back(annexe);
        Generation support = g;
        support.etabEcriture = etabCompte;
        if (!q->Fields(9).IsNull() && texte(*q, 10) == etabCompte)
            support.debit = q->Fields(9).AsLargeInt();
        else if (!q->Fields(11).IsNull())
            support.debit = q->Fields(11).AsLargeInt();
        else
            continue;
        rows.push_back(support);
    }
    // The debit account is part of the key, unlike in the manual sort, because consecutive lines
    // with one liaison account are summed into a single debit.
    std::stable_sort(rows.begin(), rows.end(), [](const Generation& a, const Generation& b) {
        return std::tie(a.etabPaiement, a.bord, a.credit, a.debit, a.ligne) <
               std::tie(b.etabPaiement, b.bord, b.credit, b.debit, b.ligne);
    });
    std::size_t i = 0;
    while (i < rows.size()) {
        const Generation& premier = rows[i];
        // A slip "12" whose payment has the single mandate "00045" gives "Bord.  12 Mdt. 45": the
        // slip is cut to three characters, and passing through a number drops the leading zeros.
        const QString bord = QStringLiteral("Bord.  ") + premier.bord.left(3);
        QString reference = bord;
        try {
            auto nord = db::OpenStatement(
                dm_.MyConnection(), QStringLiteral("SELECT DISTINCT NORD FROM OPERATIONS_BUDGETAIRES WHERE PAIEMENT_ID = :p"),
                {{QStringLiteral("p"), static_cast<long long>(premier.paiement)}});
            // The mandate is named only when the payment's operations all share one number; a
            // replenishment payment with several mandates keeps the slip alone.
            if (nord->RecordCount() == 1 && !nord->Fields(0).IsNull())
                reference += QStringLiteral(" Mdt. ") + QString::number(nord->Fields(0).AsString().trimmed().toLongLong());
        } catch (const db::DbError& e) {
            dm_.Log('I', L("LEDRIN : Erreur lors de la construction de la requête de recherche du n° de mandat : ") +
                             e.text(),
                    QStringLiteral("TdmValidationPaiements.RechercheMandat"));
            throw;
        }
        const std::int64_t e = nouvelleEcriture(premier.etabEcriture);
        int numero = 0;
        Currency total;
        std::size_t j = i;
        // The entry establishment is not compared: an account belongs to one establishment, so
        // rows with the same account to credit are entered in the same place, that of the first
        // row.
        while (j < rows.size() && rows[j].etabPaiement == premier.etabPaiement && rows[j].bord == premier.bord &&
               rows[j].credit == premier.credit) {
            const std::int64_t liaison = rows[j].debit;
            Currency run;
            for (; j < rows.size() && rows[j].etabPaiement == premier.etabPaiement && rows[j].bord == premier.bord &&
                   rows[j].credit == premier.credit && rows[j].debit == liaison;
                 ++j)
                run += rows[j].montant;
            ligne(premier.etabEcriture, e, liaison, false, run, reference, ++numero);
            total += run;
        }
        ligne(premier.etabEcriture, e, premier.credit, true, total, reference, ++numero);
        // The mandate was read from the first row's payment, so it cannot describe an entry that
        // groups several rows. All its lines are then given the slip alone as reference; an entry
        // made from a single row keeps its mandate.
        if (j - i > 1) {
            try {
                db::Run(dm_.MyConnection(), QStringLiteral("UPDATE LIGNES_ECRITURES SET REFERENCE = :r WHERE ECRITURE_ID = :e"),
                        {{QStringLiteral("r"), bord}, {QStringLiteral("e"), static_cast<long long>(e)}});
            } catch (const db::DbError& x) {
                dm_.Log('I', L("LEDRIN : Erreur lors de la mise à jour des lignes d'écriture : ") + x.text(),
                        QStringLiteral("TdmValidationPaiements.UpdateReference"));
                if (dynamic_cast<const db::DbDuplicateKey*>(&x) || dynamic_cast<const db::DbDeadlock*>(&x))
                    throw EDBMAJDeadLock(L("Ligne d'écriture modifiée par un tiers"));
                throw;
            }
        }
        i = j;
    }
}

// Wraps the generation and the stamping to log a database failure once more at this level and to
// turn a duplicate key or a deadlock into EDBMAJDeadLock. A step below may already have done so
// with its own words.
void TdmValidationPaiements::ControleGenerationEcriture(const QDateTime& moment) {
    try {
        genererEcritures(moment);
    } catch (const db::DbError& e) {
        dm_.Log('I', L("LEDRIN : Erreur lors de la génération des écritures des paiements en attente : ") + e.text(),
                QStringLiteral("TdmValidationPaiements.ControleGenerationEcriture"));
        if (dynamic_cast<const db::DbDuplicateKey*>(&e) || dynamic_cast<const db::DbDeadlock*>(&e))
            throw EDBMAJDeadLock(L("Paiement modifiée par un autre utilisateur. [ControleGenerationEcriture]"));
        throw;
    }
}

void TdmValidationPaiements::genererEcritures(const QDateTime& moment) {
    // A pending payment whose entry would lack an account is refused before anything is written: it
    // would be stamped validated without its entry.
    db::NamedValues v;
    const QString in = dans(QStringLiteral("p.ETABLISSEMENT_ID"), v);
    // The entry methods use inner joins, which would silently drop a row without an account. Here
    // the operation is a LEFT join, so an internal payment with no operation at all is refused as
    // well, and so is one with any operation lacking its liaison account. One payment id is enough
    // for the message; -1 means none was found.
    const auto sansCompte = db::ScalarInteger(
        dm_.MyConnection(),
        QStringLiteral("SELECT m.PAIEMENT_ID FROM PAIEMENTS_MANUELS m JOIN PAIEMENTS p ON p.PAIEMENT_ID = m.PAIEMENT_ID "
                       "WHERE m.DATE_VALIDATION IS NULL AND m.DIFFERER = 'N' AND (m.COMPTE_PAIEMENT_ID IS NULL OR "
                       "m.COMPTE_LIAISON_ID IS NULL) AND") +
            in +
            QStringLiteral("UNION ALL SELECT p.PAIEMENT_ID FROM LIGNES_PAIEMENTS l JOIN PAIEMENTS p ON p.PAIEMENT_ID = "
                           "l.PAIEMENT_ID LEFT JOIN OPERATIONS_BUDGETAIRES o ON o.PAIEMENT_ID = p.PAIEMENT_ID WHERE "
                           "l.DATE_VALIDATION IS NULL AND l.DIFFERER = 'N' AND (l.COMPTE_CG_ID IS NULL OR "
                           "o.COMPTE_LIAISON_PAIEMENT_ID IS NULL) AND") +
            in + QStringLiteral("LIMIT 1"),
        v, -1);
    if (sansCompte >= 0)
        throw EQorError(L("Validation impossible : le paiement %1 n'a pas de compte de paiement ou de liaison.")
                            .arg(sansCompte));
    // The stamping must come last: both entry methods select rows whose DATE_VALIDATION is null,
    // and would find nothing once it is set.
    ecrituresManuelles();
    ecrituresInternes();
    tamponner(moment);
}

// Every pending row takes the run's date and its moment, which names the run: a payment whose lines
// two runs validate keeps each line with its own. The payment keeps the moment of its last run.
void TdmValidationPaiements::tamponner(const QDateTime& moment) {
    db::NamedValues v;
    const QString in = dans(QStringLiteral("p.ETABLISSEMENT_ID"), v);
    // The lists of values grow step by step so that each statement receives just the names it
    // uses: `w` adds the moment for the payments, `d` also the day for the three detail tables.
    db::NamedValues w = v;
    w.push_back({QStringLiteral("moment"), moment});
    db::NamedValues d = w;
    d.push_back({QStringLiteral("jour"), moment.date()});
    // Each table's stamp logs its own failure; any of them refused by another workstation says so.
    const auto estampiller = [this](const QString& sql, const db::NamedValues& valeurs, const char* texte,
                                    const char* operation) {
        try {
            db::Run(dm_.MyConnection(), sql, valeurs);
        } catch (const db::DbError& e) {
            dm_.Log('I', L(texte) + e.text(), QStringLiteral("TdmValidationPaiements.") + QLatin1String(operation));
            if (dynamic_cast<const db::DbDuplicateKey*>(&e) || dynamic_cast<const db::DbDeadlock*>(&e))
                throw EDBMAJDeadLock(L("Date de Validation modifiée par un tiers"));
            throw;
        }
    };
    const char* const lignes = "LEDRIN : Erreur lors de la mise à jour des dates de validation des lignes de paiement : ";
    // The payments are stamped before their details, because this statement finds them through
    // details that are still pending. Run after the three others, it would match no row. A payment
    // whose only pending detail is a cancelled external one is left out.
    estampiller(QStringLiteral("UPDATE PAIEMENTS p SET p.DATE_VALIDATION = :moment WHERE") + in +
                    QStringLiteral("AND (EXISTS (SELECT 1 FROM LIGNES_PAIEMENTS l WHERE l.PAIEMENT_ID = p.PAIEMENT_ID AND "
                                   "l.DATE_VALIDATION IS NULL AND l.DIFFERER = 'N') OR EXISTS (SELECT 1 FROM "
                                   "PAIEMENTS_MANUELS m WHERE m.PAIEMENT_ID = p.PAIEMENT_ID AND m.DATE_VALIDATION IS NULL "
                                   "AND m.DIFFERER = 'N') OR EXISTS (SELECT 1 FROM PAIEMENTS_EXTERNES x WHERE x.PAIEMENT_ID "
                                   "= p.PAIEMENT_ID AND x.DATE_VALIDATION IS NULL AND x.DIFFERER = 'N' AND x.ANNULE = "
                                   "'N'))"),
                w, lignes, "UpdateDateValidationLP");
    // DATE_VALIDATION takes the day and DATE_HEURE_VALIDATION the full moment. The first ends the
    // pending state; the second is what ConstruireArbre and DefinirRequeteGrilleVisu use to find
    // the run again.
    estampiller(
        QStringLiteral("UPDATE LIGNES_PAIEMENTS l JOIN PAIEMENTS p ON p.PAIEMENT_ID = l.PAIEMENT_ID SET "
                       "l.DATE_VALIDATION = :jour, l.DATE_HEURE_VALIDATION = :moment WHERE l.DATE_VALIDATION "
                       "IS NULL AND l.DIFFERER = 'N' AND") +
            in,
        d, lignes, "UpdateDateValidationLP");
    estampiller(
        QStringLiteral("UPDATE PAIEMENTS_MANUELS m JOIN PAIEMENTS p ON p.PAIEMENT_ID = m.PAIEMENT_ID SET "
                       "m.DATE_VALIDATION = :jour, m.DATE_HEURE_VALIDATION = :moment WHERE m.DATE_VALIDATION "
                       "IS NULL AND m.DIFFERER = 'N' AND") +
            in,
        d, "LEDRIN : Erreur lors de la mise à jour des dates de validation des paiements manuels : ",
        "UpdateDateValidationPM");
    // Cancelled payments are left unstamped, so they are still pending when SupprimerPEAnnules
    // looks for them.
    estampiller(
        QStringLiteral("UPDATE PAIEMENTS_EXTERNES x JOIN PAIEMENTS p ON p.PAIEMENT_ID = x.PAIEMENT_ID SET "
                       "x.DATE_VALIDATION = :jour, x.DATE_HEURE_VALIDATION = :moment WHERE x.DATE_VALIDATION "
                       "IS NULL AND x.DIFFERER = 'N' AND "
                       "x.ANNULE = 'N' AND") +
            in,
        d, "LEDRIN : Erreur lors de la mise à jour des dates de validation des paiements externes : ",
        "UpdateDateValidationPE");
}

// Only the cancelled external payments still awaiting validation go, with their payment row.
void TdmValidationPaiements::SupprimerPEAnnules() {
    db::NamedValues v;
    const QString in = dans(QStringLiteral("p.ETABLISSEMENT_ID"), v);
    try {
        // FOR UPDATE locks the rows read until the transaction ends, so another workstation cannot
        // restore or validate one of these payments between this reading and its deletion.
        auto q = db::OpenStatement(dm_.MyConnection(),
                                   QStringLiteral("SELECT x.PAIEMENT_ID FROM PAIEMENTS_EXTERNES x JOIN PAIEMENTS p ON "
                                                  "p.PAIEMENT_ID = x.PAIEMENT_ID WHERE x.ANNULE = 'O' AND "
                                                  "x.DATE_VALIDATION IS NULL AND") +
                                       in + QStringLiteral("FOR UPDATE"),
                                   v);
        for (q->First(); !q->Eof(); q->Next()) {
            const db::NamedValues p{{QStringLiteral("p"), q->Fields(0).AsLargeInt()}};
            db::Run(dm_.MyConnection(),
                    QStringLiteral("DELETE FROM PAIEMENTS_EXTERNES WHERE PAIEMENT_ID = :p AND ANNULE = 'O' AND "
                                   "DATE_VALIDATION IS NULL"),
                    p);
            // The payment row goes only when its origin is 'E'; a payment of another origin keeps
            // its row even though its external detail has been deleted.
            db::Run(dm_.MyConnection(), QStringLiteral("DELETE FROM PAIEMENTS WHERE PAIEMENT_ID = :p AND ORIGINE_ID = 'E'"), p);
        }
    } catch (const std::exception& e) {
        dm_.Log('E', L("LEDRIN : erreur lors de la suppression des paiements externes annulés : ") +
                         QString::fromUtf8(e.what()),
                QStringLiteral("TdmValidationPaiements.SupprimerPEAnnules"));
        throw;
    }
}

// Counts what is validated but not yet attached to a settlement, as the sum of three counts over
// internal lines, external payments and manual payments. Payments pour ordre, of type 'O', are
// left out.
int TdmValidationPaiements::CompteRglt() {
    db::NamedValues v;
    const QString in = dans(QStringLiteral("p.ETABLISSEMENT_ID"), v);
    try {
        // Internal and manual payments count only when their payment account is of class '5';
        // external ones are counted without looking at an account. COALESCE on the manual
        // payments' type matters because NULL <> 'O' is not true in SQL, and a payment without a
        // type would otherwise be missed.
        return static_cast<int>(db::ScalarInteger(
            dm_.MyConnection(),
            QStringLiteral("SELECT (SELECT COUNT(*) FROM LIGNES_PAIEMENTS l JOIN PAIEMENTS p ON p.PAIEMENT_ID = l.PAIEMENT_ID "
                           "JOIN COMPTES_CG c ON c.COMPTE_CG_ID = l.COMPTE_CG_ID WHERE l.DATE_VALIDATION IS NOT NULL AND "
                           "l.REGLEMENT_ID IS NULL AND l.DIFFERER = 'N' AND l.REGLEMENT = 'O' AND "
                           "l.TYPE_DESTINATAIRE_ID <> 'O' AND c.CLASSE = '5' AND") +
                in +
                QStringLiteral(") + (SELECT COUNT(*) FROM PAIEMENTS_EXTERNES x JOIN PAIEMENTS p ON p.PAIEMENT_ID = "
                               "x.PAIEMENT_ID WHERE x.DATE_VALIDATION IS NOT NULL AND x.REGLEMENT_ID IS NULL AND "
                               "x.DIFFERER = 'N' AND x.ANNULE = 'N' AND x.TYPE_DESTINATAIRE_ID <> 'O' AND") +
                in +
                QStringLiteral(") + (SELECT COUNT(*) FROM PAIEMENTS_MANUELS m JOIN PAIEMENTS p ON p.PAIEMENT_ID = "
                               "m.PAIEMENT_ID JOIN COMPTES_CG c ON c.COMPTE_CG_ID = m.COMPTE_PAIEMENT_ID WHERE "
                               "m.DATE_VALIDATION IS NOT NULL AND m.REGLEMENT_ID IS NULL AND m.DIFFERER = 'N' AND "
                               "COALESCE(m.TYPE_DESTINATAIRE_ID, '') <> 'O' AND c.CLASSE = '5' AND") +
                in + QStringLiteral(")"),
            v));
    } catch (const std::exception& e) {
        dm_.Log('E', L("LEDRIN : erreur lors du calcul du nombre de réglements en attente : ") + QString::fromUtf8(e.what()),
                QStringLiteral("TdmValidationPaiements.CompteRglt"));
        throw;
    }
}

}  // namespace qor::ledrin::settlement
