// Checking the reception list against the stored receivables, the overpayments it causes, and its
// recording. The first error ends the recording; the caller's transaction then rolls everything back.
#include <algorithm>
#include <map>
#include <set>

#include "framework/main_data_module.h"
#include "framework/transaction_guard.h"
#include "ledrin/receivables/reception/receivable_reception.h"
#include "platform/db/db_error.h"
#include "platform/db/json_rows.h"
#include "platform/db/statement.h"

namespace qor::ledrin::receivables_reception {

namespace {

// The literals passed here hold accented letters in UTF-8, which the Latin-1 conversions used
// elsewhere for plain column names would garble.
QString L(const char* s) { return QString::fromUtf8(s); }

// Ids are positive, so 0 or a negative id means "none" and is stored as NULL rather than as a
// number that refers to nothing.
db::Value idOuNul(std::int64_t id) { return id > 0 ? db::Value(static_cast<long long>(id)) : db::Value(); }
// Blank text becomes NULL, but other text goes in untrimmed: "  " gives NULL and " a " keeps both
// its spaces.
db::Value texteOuNul(const QString& t) { return t.trimmed().isEmpty() ? db::Value() : db::Value(t); }
db::Value dateOuNul(QDate d) { return d.isValid() ? db::Value(d) : db::Value(); }

// A lock time-out or a duplicate key: another user is writing the same rows.
template <class F>
auto concurrent(const char* message, F f) {
    // Both errors end as the same EDBMAJDeadLock carrying the caller's message, so the screen can
    // tell the user who to blame for the refusal: a concurrent write. Other database errors pass
    // through unchanged. The value of f is returned, which lets a step hand back the id it made.
    try {
        return f();
    } catch (const db::DbDuplicateKey&) {
        throw EDBMAJDeadLock(L(message));
    } catch (const db::DbConflict&) {
        throw EDBMAJDeadLock(L(message));
    }
}

// The stored flags are text. " oui " and "o" count as true; an empty text, "N" or anything else
// counts as false.
bool oui(const QString& v) {
    const QString u = v.trimmed().toUpper();
    return u == QLatin1String("O") || u == QLatin1String("OUI");
}

}  // namespace

// ---- existence check ----

namespace {

// What is compared and computed from one stored receivable: its id, the id of its current version,
// the amount collected (realise), the current version's total (montant) and the two state flags.
// Ids of 0 stand for "not stored".
struct Existante {
    std::int64_t creance = 0, version = 0;
    Currency realise, montant;
    bool attente = false, annulee = false;
};

}  // namespace

// Gives one new id without asking the server each time: ids are drawn 500 at once into ids_ and
// handed out from there. What remains in ids_ serves later calls, so the numbers may have gaps.
// The id is known before its row is written, which is what lets rows wait in memory and refer to
// one another.
std::int64_t TdmAssistRecepCreance::nouvelId() {
    if (ids_.empty()) {
        // The server hands the rows of one INSERT ... SELECT consecutive auto-increment values (the
        // increment apart) unless its lock mode is "interleaved" (2): then each is drawn alone.
        db::Connection& c = Main().MyConnection();
        // The block can only be computed from its first id if the server gives out consecutive
        // values, so its settings are read each time the reserve is empty, before any arithmetic
        // on ids.
        auto mode = db::OpenStatement(c, QStringLiteral("SELECT @@innodb_autoinc_lock_mode, @@auto_increment_increment"));
        if (mode->Fields(0).AsInteger() == 2) return Main().GetNewId();
        const std::int64_t pas = mode->Fields(1).AsLargeInt() > 0 ? mode->Fields(1).AsLargeInt() : 1;
        constexpr int kBloc = 500;
        // The sequence table yields 500 rows, and each NULL makes the server draw one
        // auto-increment value.
        db::Query q(&c, QStringLiteral("INSERT INTO gen_identifiant (ID) SELECT NULL FROM seq_1_to_%1").arg(kBloc));
        q.ExecSQL();
        // After an insert of several rows the server reports the first value drawn, not the last,
        // so the block is counted upwards from it.
        const auto premier = static_cast<std::int64_t>(q.LastInsertId());
        // Pushed from the highest to the lowest because ids are taken from the back. With a first
        // id of 1001 and a step of 1, 1500 goes in first and 1001 last, so 1001 is the first
        // handed out.
        for (int i = kBloc - 1; i >= 0; --i) ids_.push_back(premier + i * pas);
    }
    const std::int64_t id = ids_.back();
    ids_.pop_back();
    return id;
}

namespace {

// The stored receivables of the list's numbers, read in a few statements (the first by id counts);
// with `verrouiller`, with a locking read that holds them, and the numbers not found, until the end
// of the transaction.
std::map<QString, Existante> lireExistantes(db::Connection& c, const std::deque<TCreanceAReceptionner>& liste,
                                            bool verrouiller) {
    std::map<QString, Existante> existantes;
    // An IN list takes at most 500 numbers: a list of 1200 is read in three statements of 500, 500
    // and 200. An empty list runs no statement and gives an empty map.
    for (std::size_t debut = 0; debut < liste.size(); debut += 500) {
        // The parameter names start again at n0 in each batch, so both the values and the markers
        // are made anew here.
        db::NamedValues v;
        QStringList marques;
        for (std::size_t i = debut; i < std::min(liste.size(), debut + 500); ++i) {
            marques << QStringLiteral(":n%1").arg(i - debut);
            v.push_back({QStringLiteral("n%1").arg(i - debut), liste[i].Creance.Numero});
        }
        // The join keeps only the version not archived, the current one. A receivable without such
        // a version is absent from the result and is treated as not found by the callers.
        auto q = db::OpenStatement(c,
                                   QStringLiteral("SELECT C.NUMERO, C.CREANCE_ID, C.MONTANT_REALISE, C.EN_ATTENTE, "
                                                  "V.VERSION_CREANCE_ID, V.ANNULEE, V.MONTANT_TOTAL FROM CREANCES C JOIN "
                                                  "VERSIONS_CREANCES V ON V.CREANCE_ID = C.CREANCE_ID AND V.ARCHIVE = 'N' "
                                                  "WHERE C.NUMERO IN (") +
                                       marques.join(QStringLiteral(", ")) + QStringLiteral(") ORDER BY C.CREANCE_ID DESC") +
                                       (verrouiller ? QStringLiteral(" FOR UPDATE") : QString()),
                                   v);
        // The rows come with the highest id first and each assignment replaces the one before, so
        // the lowest id stays. For a number stored under ids 12 and 40, 40 is written first, then
        // 12 takes its place. Changing the sort order would change which receivable is received.
        for (q->First(); !q->Eof(); q->Next())
            existantes[q->Fields(0).AsString()] = {q->Fields(1).AsLargeInt(), q->Fields(4).AsLargeInt(),
                                                   q->Fields(2).AsCurrency(), q->Fields(6).AsCurrency(),
                                                   oui(q->Fields(3).AsString()), oui(q->Fields(5).AsString())};
    }
    return existantes;
}

}  // namespace

// Reads the receivables again, this time locked, and compares them with what
// VerifierCreancesExistantes noted in the list. It must run inside the recording's transaction, or
// the locks would not last until the writes. It must also come before the receptionner methods,
// because some of them overwrite the noted values as they go through the list.
void TdmAssistRecepCreance::ControlerCreancesInchangees() {
    const auto existantes = lireExistantes(Main().MyConnection(), liste_, true);
    for (const auto& e : liste_) {
        const auto it = existantes.find(e.Creance.Numero);
        // A number not found must also have been absent at the check, that is noted with id 0. A
        // number found must match on all six values: a collection made meanwhile changes realise
        // without making a new version, so comparing the version's id alone would miss it.
        const bool inchangee =
            it == existantes.end()
                ? e.CreanceExistante == 0
                : it->second.creance == e.CreanceExistante && it->second.version == e.VersionExistante &&
                      it->second.realise == e.RealiseExistant && it->second.montant == e.MontantExistant &&
                      it->second.attente == e.EnAttenteExistante && it->second.annulee == e.AnnuleeExistante;
        if (!inchangee)
            throw EDBMAJDeadLock(L("Créance modifiée par un autre utilisateur. [ControlerCreancesInchangees]"));
    }
}

// Notes in each row the stored state of its receivable and sets the default selection of the rows
// found. The result is true when at least one row found falls in the case its kind singles out
// below. The read takes no locks, so the state may change before the recording;
// ControlerCreancesInchangees deals with that.
bool TdmAssistRecepCreance::VerifierCreancesExistantes(int genre) {
    const auto existantes = lireExistantes(Main().MyConnection(), liste_, false);
    bool resultat = false;
    for (auto& e : liste_) {
        const auto it = existantes.find(e.Creance.Numero);
        if (it == existantes.end()) {
            e.Existe = false;
            // The values are cleared because the check may run again on the same list, and a
            // receivable found the first time must not leave its amounts behind.
            e.CreanceExistante = e.VersionExistante = 0;
            e.RealiseExistant = e.MontantExistant = Currency();
            e.EnAttenteExistante = e.AnnuleeExistante = false;
            continue;
        }
        const Existante& x = it->second;
        // For pupils, a row marked as another financial element is handled as new even if its
        // number is stored. The stored values are still noted below, so the locked comparison at
        // the recording covers such a row too.
        e.Existe = !(genre == Eleves && e.AutreElementFinancier);
        e.CreanceExistante = x.creance;
        e.RealiseExistant = x.realise;
        e.EnAttenteExistante = x.attente;
        e.VersionExistante = x.version;
        e.AnnuleeExistante = x.annulee;
        e.MontantExistant = x.montant;
        switch (genre) {
            case Eleves:
                if (e.AutreElementFinancier) break;
                // Type C creates a receivable, so one whose number is already stored is deselected
                // and reported through the result. The other types act on a stored receivable and
                // stay selected.
                e.AReceptionner = e.TypeCreance != QLatin1String("C");
                if (!e.AReceptionner) resultat = true;
                break;
            case Recettes:
            case Reversements:
                // The selection is left as it was for orders; only a selected order whose number
                // is already stored is reported.
                if (e.AReceptionner) resultat = true;
                break;
            case RecettesExternes:
                // A row found stays selected in both cases. Only the invoice itself (Avoir at 0)
                // is reported, since a credit note is expected to find its receivable.
                e.AReceptionner = true;
                if (e.Avoir == 0) resultat = true;
                break;
            case Memoires:
                // Only a rectification (type R) may act on an invoice already stored; a row of
                // another type is deselected and reported.
                e.AReceptionner = e.TypeCreance == QLatin1String("R");
                if (!e.AReceptionner) resultat = true;
                break;
            default: break;
        }
    }
    // Rows not found are settled apart, since the loop above leaves them before the switch. A
    // total of 0 or more can create a receivable and is selected; a negative one has nothing to
    // lower and is deselected, which CalculerTropPercus reads as an overpayment.
    if (genre == Memoires)
        for (auto& e : liste_)
            if (!e.Existe) e.AReceptionner = e.Version.MONTANT_TOTAL() >= Currency();
    return resultat;
}

// ---- overpayments ----

bool TdmAssistRecepCreance::CalculerTropPercus(int genre) {
    // Works out for each row the amount its recording would give back, and writes nothing to the
    // database. It relies on the state noted by VerifierCreancesExistantes, so that method must
    // have run on the same list. The result is true as soon as one row has an overpayment above 0.
    bool trouve = false;
    auto noter = [&](TCreanceAReceptionner& e, Currency tp) {
        e.TropPercu = tp;
        if (tp > Currency()) trouve = true;
    };
    // Every amount is reset first, since the branches below write only the rows that have an
    // overpayment.
    for (auto& e : liste_) e.TropPercu = Currency();
    if (genre == Eleves) {
        for (auto& e : liste_) {
            const Currency m = e.Version.MONTANT_TOTAL();
            // Only a rectification that lowers a pupil's receivable can cause an overpayment;
            // creations and increases cannot.
            if (e.AutreElementFinancier || e.TypeCreance != QLatin1String("R") || m >= Currency()) continue;
            // With no live receivable to lower, the whole reduction is owed back: -30 gives 30.
            if (!e.Existe || e.AnnuleeExistante)
                noter(e, -m);
            else if (e.EnAttenteExistante)
                continue;  // a pending receivable is lowered in place, nothing was collected on it
            else {
                // x is what would remain to collect after the reduction. With a total of 100, 80
                // collected and a reduction of -30, x is 100 - 80 - 30 = -10, so 10 was paid too
                // much. With 50 collected, x is 20 and nothing is noted.
                const Currency x = e.MontantExistant - e.RealiseExistant + m;
                if (x < Currency()) noter(e, -x);
            }
        }
    } else if (genre == RecettesExternes) {
        for (auto& e : liste_) {
            // Only selected credit notes on a live receivable with a positive total are looked at;
            // invoices have Avoir at 0 and leave here.
            if (!e.AReceptionner || e.Avoir <= 0 || e.EnAttenteExistante || e.AnnuleeExistante ||
                e.MontantExistant <= Currency())
                continue;
            // A credit note carries its amount as a positive number, so the signs are the reverse
            // of those for pupils. With 80 collected on 100 and a credit of 30, x is 80 - 100 + 30
            // = 10, the overpayment.
            const Currency x = e.RealiseExistant - e.MontantExistant + e.Version.MONTANT_TOTAL();
            if (x > Currency()) noter(e, x);
        }
    } else if (genre == Memoires) {
        // These four carry the state of the receivable from one row to the next: b is its total
        // before the current row, ex whether it exists, k whether it is cancelled and p whether it
        // is pending. They hold good only if the rows of one number follow each other in the list.
        Currency b;
        bool ex = false, k = false, p = false;
        for (std::size_t i = 0; i < liste_.size(); ++i) {
            auto& e = liste_[i];
            const Currency m = e.Version.MONTANT_TOTAL();
            // The first row of a number starts from the stored state, and a receivable not found
            // starts at 0.
            if (i == 0 || liste_[i - 1].Creance.Numero != e.Creance.Numero) {
                ex = e.Existe;
                k = e.AnnuleeExistante;
                p = e.EnAttenteExistante;
                b = ex ? e.MontantExistant : Currency();
            } else {
                const auto& prec = liste_[i - 1];
                // The total left by the row before, never under what was collected, because the
                // recording stops the total there. Stored at 100 with 60 collected, a first row of
                // -70 gives 30 and an overpayment of 30; the next starts from 60, not 30, so -10
                // adds 10 and not 40.
                b = std::max(prec.Version.MONTANT_TOTAL() + b, prec.RealiseExistant);
                // A row of type M creates the receivable, so the rows after it count as acting on
                // an existing one even though the database did not hold it at the check.
                ex = prec.TypeCreance == QLatin1String("M") ? true : prec.Existe;
                k = prec.AnnuleeExistante;
                p = prec.EnAttenteExistante;
            }
            // Three cases give money back: a reduction with no receivable, for its whole amount; a
            // total falling under what was collected, for the difference; a reduction on a
            // cancelled receivable, again for its whole amount. A live pending receivable gives
            // none.
            if (!ex && !e.AReceptionner && m < Currency())
                noter(e, -m);
            else if (ex && !k && !p && m + b < e.RealiseExistant)
                noter(e, e.RealiseExistant - (m + b));
            else if (ex && k && m < Currency())
                noter(e, -m);
        }
    }
    return trouve;
}

// ---- writes ----

// The receivables and versions made by the recording wait in two sets of rows and go to the server in
// one insert each (ecrireEnAttente), before any statement that reads or changes stored receivables or
// versions, and at the end of the recording; a set refused is told as its single insert was.
const char* const kColonnesCreance =
    "'$[*]' COLUMNS (ID BIGINT PATH '$[0]', ETAB VARCHAR(4000) PATH '$[1]', NUMERO VARCHAR(4000) PATH '$[2]', "
    "ATTENTE VARCHAR(4000) PATH '$[3]', DATE_CREANCE DATE PATH '$[4]', ORIGINE VARCHAR(4000) PATH '$[5]', "
    "COMPTE VARCHAR(4000) PATH '$[6]', REALISE DECIMAL(30,4) PATH '$[7]', EXERCICE BIGINT PATH '$[8]', "
    "TRIMESTRE BIGINT PATH '$[9]', ELEVE VARCHAR(4000) PATH '$[10]', NATURE VARCHAR(4000) PATH '$[11]', "
    "OPERATION BIGINT PATH '$[12]', BORDEREAU BIGINT PATH '$[13]', ORDRE BIGINT PATH '$[14]', "
    "FACTURE VARCHAR(4000) PATH '$[15]', ETAB_ELEVE VARCHAR(4000) PATH '$[16]', ANNEE VARCHAR(4000) PATH '$[17]')";
// The paths are positions in the array that inserVersionCreance adds, from 0 to 20. A value added,
// removed or moved there must be changed here too, and in the column lists of the insert, or
// values would land in the wrong columns.
const char* const kColonnesVersion =
    "'$[*]' COLUMNS (ID BIGINT PATH '$[0]', CREANCE BIGINT PATH '$[1]', ANNULEE VARCHAR(4000) PATH '$[2]', "
    "ARCHIVE VARCHAR(4000) PATH '$[3]', DATE_VERSION DATE PATH '$[4]', MONTANT DECIMAL(30,4) PATH '$[5]', "
    "REFERENCE VARCHAR(4000) PATH '$[6]', DEBITEUR VARCHAR(4000) PATH '$[7]', NO BIGINT PATH '$[8]', "
    "COMPTE BIGINT PATH '$[9]', RECEPTION BIGINT PATH '$[10]', DIVISION VARCHAR(4000) PATH '$[11]', "
    "ADRESSE_1 VARCHAR(4000) PATH '$[12]', ADRESSE_2 VARCHAR(4000) PATH '$[13]', CP VARCHAR(4000) PATH '$[14]', "
    "VILLE VARCHAR(4000) PATH '$[15]', DELAI DATETIME PATH '$[16]', RECEXT BIGINT PATH '$[17]', "
    "MEMOIRE BIGINT PATH '$[18]', CONSTATATION BIGINT PATH '$[19]', DATE_PAIEMENT DATE PATH '$[20]')";

// Rows a set holds at most before it goes (a version's row is a few hundred bytes).
constexpr int kLotEnAttente = 5000;

// Sends the waiting rows, receivables first because the versions carry their ids. With nothing
// waiting it runs no statement, so it can be called before any read or change at no cost.
void TdmAssistRecepCreance::ecrireEnAttente() {
    if (!creancesEnAttente_.Empty()) {
        // The text is taken and the set emptied before the insert runs, so rows refused by the
        // server are not sent a second time by the next call.
        const QString lignes = creancesEnAttente_.Text();
        creancesEnAttente_ = db::JsonRows();
        concurrent("Créance modifiée par un autre utilisateur. [insereCreance]", [&] {
            db::Run(Main().MyConnection(),
                    QStringLiteral("INSERT INTO CREANCES (CREANCE_ID, ETABLISSEMENT_ID, NUMERO, EN_ATTENTE, DATE_CREANCE, "
                                   "ORIGINE, COMPTE_RECEPTIONNE, MONTANT_REALISE, EXERCICE, TRIMESTRE_ID, NUMERO_ELEVE, NATURE, "
                                   "OPERATION_BUDGETAIRE_ID, BORDEREAU, ORDRE, FACTURE, ETAB_ELEVE, ANNEE_SCOLAIRE) SELECT ID, "
                                   "ETAB, NUMERO, ATTENTE, DATE_CREANCE, ORIGINE, COMPTE, REALISE, EXERCICE, TRIMESTRE, ELEVE, "
                                   "NATURE, OPERATION, BORDEREAU, ORDRE, FACTURE, ETAB_ELEVE, ANNEE FROM JSON_TABLE(:c, ") +
                        QLatin1String(kColonnesCreance) + QStringLiteral(") J"),
                    {{QStringLiteral("c"), lignes}});
        });
    }
    if (!versionsEnAttente_.Empty()) {
        const QString lignes = versionsEnAttente_.Text();
        versionsEnAttente_ = db::JsonRows();
        concurrent("Version de créance modifiée par un autre utilisateur. [inserVersionCreance]", [&] {
            db::Run(Main().MyConnection(),
                    QStringLiteral("INSERT INTO VERSIONS_CREANCES (VERSION_CREANCE_ID, CREANCE_ID, ANNULEE, ARCHIVE, "
                                   "DATE_VERSION, MONTANT_TOTAL, REFERENCE, DEBITEUR, NO_VERSION, COMPTE_CG_ID, RECEPTION_ID, "
                                   "DIVISION_ELEVE, ADRESSE_1, ADRESSE_2, CODE_POSTAL, VILLE, DELAI, RECETTE_EXT_RECEPT_ID, "
                                   "MEMOIRE_RECEPT_ID, CONSTATATION, DATE_PAIEMENT) SELECT ID, CREANCE, ANNULEE, ARCHIVE, "
                                   "DATE_VERSION, MONTANT, REFERENCE, DEBITEUR, NO, COMPTE, RECEPTION, DIVISION, ADRESSE_1, "
                                   "ADRESSE_2, CP, VILLE, DELAI, RECEXT, MEMOIRE, CONSTATATION, DATE_PAIEMENT FROM "
                                   "JSON_TABLE(:v, ") +
                        QLatin1String(kColonnesVersion) + QStringLiteral(") J"),
                    {{QStringLiteral("v"), lignes}});
        });
    }
}

// Puts a receivable in the waiting set and returns its id at once; the row is in the table only
// after ecrireEnAttente. The columns filled depend on the origin: "1" gets the term, the pupil and
// the nature, the others get the budget operation, the slip and the order, and the unused side is
// NULL.
std::int64_t TdmAssistRecepCreance::insereCreance(TCreance& c) {
    const std::int64_t id = nouvelId();
    const bool eleve = c.Origine == QLatin1String("1");
    // The order of the values is that of the paths in kColonnesCreance: the number is third here
    // and is read there as '$[2]'.
    creancesEnAttente_.Add({static_cast<long long>(id), c.EtablissementID, c.Numero,
                            c.EnAttente ? QStringLiteral("O") : QStringLiteral("N"), dateOuNul(c.DateCreance), c.Origine,
                            texteOuNul(c.CompteReceptionne), c.MontantRealise, c.Exercice,
                            eleve && c.TrimestreID > 0 ? db::Value(c.TrimestreID) : db::Value(),
                            eleve ? texteOuNul(c.NumeroEleve) : db::Value(), eleve ? texteOuNul(c.Nature) : db::Value(),
                            eleve ? db::Value() : idOuNul(c.OperationBudgetaireID),
                            eleve ? db::Value() : db::Value(c.Bordereau), eleve ? db::Value() : db::Value(c.Ordre),
                            c.Origine == QLatin1String("4") ? texteOuNul(c.Facture) : db::Value(),
                            texteOuNul(c.EtabEleve), texteOuNul(c.AnneeScolaire)});
    // The id is written back into the caller's object because inserer copies it into the version
    // that goes with it.
    c.CreanceID = id;
    return id;
}

// Puts a version in the waiting set and returns its id at once. The version must already hold the
// id of its receivable. Empty ANNULEE and ARCHIVE are stored as 'N', which makes the row the
// current version that lireExistantes and majVersionCreance look for.
std::int64_t TdmAssistRecepCreance::inserVersionCreance(TVersionCreance& v) {
    const std::int64_t id = nouvelId();
    versionsEnAttente_.Add({static_cast<long long>(id), static_cast<long long>(v.CREANCE_ID()),
                            v.ANNULEE().isEmpty() ? QStringLiteral("N") : v.ANNULEE(),
                            v.ARCHIVE().isEmpty() ? QStringLiteral("N") : v.ARCHIVE(), dateOuNul(v.DATE_VERSION()),
                            v.MONTANT_TOTAL(), texteOuNul(v.REFERENCE()), texteOuNul(v.DEBITEUR()), v.NO_VERSION(),
                            idOuNul(v.COMPTE_CG_ID()), v.RECEPTION_ID() ? idOuNul(*v.RECEPTION_ID()) : db::Value(),
                            texteOuNul(v.DIVISION_ELEVE()), texteOuNul(v.ADRESSE_1()), texteOuNul(v.ADRESSE_2()),
                            texteOuNul(v.CODE_POSTAL()), texteOuNul(v.VILLE()),
                            v.DELAI().isValid() ? db::Value(v.DELAI().startOfDay()) : db::Value(),
                            idOuNul(v.RECETTE_EXT_RECEPT_ID()), idOuNul(v.MEMOIRE_RECEPT_ID()),
                            v.CONSTATATION() > 0 ? db::Value(v.CONSTATATION()) : db::Value(),
                            dateOuNul(v.DATE_PAIEMENT())});
    // Kept in the object so that later rows of the list can find the version just made, as
    // receptionnerMemoires does.
    v.SetVersionCreanceID(id);
    // A set's statement stays well within the server's packet size.
    if (versionsEnAttente_.Count() >= kLotEnAttente) ecrireEnAttente();
    return id;
}

// Makes the next version of a receivable by copying the given one and replacing some values. A
// negative montant, receptionId or recetteExtId means "keep the old value", while 0 is a real
// value: a montant of 0 gives a total of 0. The constatation and the payment date are not
// inherited; they come from the arguments. Returns the new version's id, or -1 if the given
// version is not found.
std::int64_t TdmAssistRecepCreance::NouvelleVersionCreance(std::int64_t versionId, Currency montant,
                                                            std::int64_t receptionId, std::int64_t recetteExtId,
                                                            int constatation, QDate datePaiement) {
    // The version to copy may have been made earlier in the same recording and still be waiting in
    // memory, where the SELECT would not see it.
    ecrireEnAttente();
    auto q = db::OpenStatement(Main().MyConnection(),
                               QStringLiteral("SELECT COMPTE_CG_ID, CREANCE_ID, RECEPTION_ID, DATE_VERSION, REFERENCE, "
                                              "DIVISION_ELEVE, DELAI, DEBITEUR, ADRESSE_1, ADRESSE_2, CODE_POSTAL, VILLE, "
                                              "RECETTE_EXT_RECEPT_ID, NO_VERSION, MONTANT_TOTAL, MEMOIRE_RECEPT_ID, COMMENTAIRE "
                                              "FROM VERSIONS_CREANCES WHERE VERSION_CREANCE_ID = :v"),
                               {{QStringLiteral("v"), static_cast<long long>(versionId)}});
    if (q->IsEmpty()) return -1;
    auto f = [&](const char* n) -> db::Field& { return q->FieldByName(QString::fromLatin1(n)); };
    TVersionCreance v;
    v.SetCompteCGID(f("COMPTE_CG_ID").IsNull() ? 0 : f("COMPTE_CG_ID").AsLargeInt());
    v.SetCreanceID(f("CREANCE_ID").AsLargeInt());
    v.SetDateVersion(f("DATE_VERSION").AsDate());
    v.SetReference(f("REFERENCE").AsString());
    v.SetDivisionEleve(f("DIVISION_ELEVE").AsString().trimmed());
    v.SetDelai(f("DELAI").IsNull() ? QDate() : f("DELAI").AsDateTime().date());
    v.SetDebiteur(f("DEBITEUR").AsString());
    v.SetAdresse1(f("ADRESSE_1").AsString());
    v.SetAdresse2(f("ADRESSE_2").AsString());
    v.SetCodePostal(f("CODE_POSTAL").AsString().trimmed());
    v.SetVille(f("VILLE").AsString());
    // The versions of a receivable are numbered in sequence: a copy of version 3 becomes version
    // 4.
    v.SetNoVersion(f("NO_VERSION").AsInteger() + 1);
    v.SetAnnulee(QStringLiteral("N"));
    v.SetArchive(QStringLiteral("N"));
    v.SetMontantTotal(montant < Currency() ? f("MONTANT_TOTAL").AsCurrency() : montant);
    const std::int64_t ancienneReception = f("RECEPTION_ID").IsNull() ? 0 : f("RECEPTION_ID").AsLargeInt();
    // A receptionId of 0 or more replaces the old one, and 0 ends up as NULL when the row is
    // added.
    v.SetReceptionID(receptionId >= 0 ? receptionId : ancienneReception);
    const std::int64_t ancienneRecExt = f("RECETTE_EXT_RECEPT_ID").IsNull() ? 0 : f("RECETTE_EXT_RECEPT_ID").AsLargeInt();
    v.SetRecetteExtReceptID(recetteExtId >= 0 ? recetteExtId : ancienneRecExt);
    // The invoice for services stays with every version of its receivable.
    v.SetMemoireReceptID(f("MEMOIRE_RECEPT_ID").IsNull() ? 0 : f("MEMOIRE_RECEPT_ID").AsLargeInt());
    // A value of 0 or less is stored as NULL, which is why callers without one pass -1 along with
    // an empty date.
    v.SetConstatation(constatation);
    v.SetDatePaiement(datePaiement);
    return inserVersionCreance(v);
}

// Changes a version in place, without making a new one. Each argument has a value that leaves its
// column alone: an empty archive, a recetteExtId of 0 or less, montantDonne at false. The amount
// needs its own flag because 0 is a total that can really be written.
void TdmAssistRecepCreance::majVersionCreance(std::int64_t versionId, const QString& archive, std::int64_t recetteExtId,
                                              Currency montant, bool montantDonne) {
    // A version still waiting in memory would match no row in the update, and the count test below
    // would refuse the reception wrongly.
    ecrireEnAttente();
    concurrent("Version de créance modifiée par un autre utilisateur. [majVersionCreance]", [&] {
        QStringList sets;
        // The version's id is always bound; each column added to the SET list brings its own
        // value, so the statement and its parameters stay in step.
        db::NamedValues valeurs{{QStringLiteral("v"), static_cast<long long>(versionId)}};
        if (!archive.isEmpty()) {
            sets << QStringLiteral("ARCHIVE = :archive");
            valeurs.push_back({QStringLiteral("archive"), archive});
        }
        if (recetteExtId > 0) {
            sets << QStringLiteral("RECETTE_EXT_RECEPT_ID = :recext");
            valeurs.push_back({QStringLiteral("recext"), static_cast<long long>(recetteExtId)});
        }
        if (montantDonne) {
            sets << QStringLiteral("MONTANT_TOTAL = :montant");
            valeurs.push_back({QStringLiteral("montant"), montant});
        }
        // Without a column to change the statement would be malformed, so nothing is run.
        if (sets.isEmpty()) return;
        // Only the current version changes: another user's version meanwhile refuses the reception.
        if (db::Run(Main().MyConnection(),
                    QStringLiteral("UPDATE VERSIONS_CREANCES SET ") + sets.join(QStringLiteral(", ")) +
                        QStringLiteral(" WHERE VERSION_CREANCE_ID = :v AND ARCHIVE = 'N'"),
                    valeurs) != 1)
            throw EDBMAJDeadLock(L("Version de créance modifiée par un autre utilisateur. [majVersionCreance]"));
    });
}

// Replaces the amount collected on a receivable; the amount is not added to the old one. The
// recording uses it to start again from 0 when a cancelled receivable comes back into use.
void TdmAssistRecepCreance::majCreance(std::int64_t creanceId, Currency montant) {
    ecrireEnAttente();
    concurrent("Créance modifiée par un autre utilisateur. [majCreance]", [&] {
        db::Run(Main().MyConnection(), QStringLiteral("UPDATE CREANCES SET MONTANT_REALISE = :m WHERE CREANCE_ID = :c"),
                {{QStringLiteral("m"), montant}, {QStringLiteral("c"), static_cast<long long>(creanceId)}});
    });
}

// Records an overpayment under the next number of its establishment. The amount is expected as a
// positive number, so callers change the sign of a reduction first. A negative avoir means the
// overpayment comes from no credit note and is stored as NULL.
void TdmAssistRecepCreance::insereTropPercu(const QString& etablissement, const QString& tireur, Currency montant,
                                            std::int64_t avoir, const QString& facture) {
    concurrent("Trop perçu modifié par un autre utilisateur. [insereTropPercu]", [&] {
        const std::int64_t id = Main().GetNewId();
        // The last number is read with a lock held to the end of the transaction, so two
        // receptions cannot both go from 41 to 42. One that still collides is reported as a
        // concurrent change by concurrent.
        const std::int64_t numero =
            db::ScalarInteger(Main().MyConnection(),
                              QStringLiteral("SELECT NUMERO FROM TROP_PERCUS WHERE ETABLISSEMENT_ID = :e ORDER BY NUMERO "
                                             "DESC LIMIT 1 FOR UPDATE"),
                              {{QStringLiteral("e"), etablissement}}) +
            1;
        db::Run(Main().MyConnection(),
                QStringLiteral("INSERT INTO TROP_PERCUS (TROP_PERCU_ID, ETABLISSEMENT_ID, NUMERO, MONTANT, TIREUR, FACTURE, "
                               "AVOIR) VALUES (:id, :e, :n, :m, :tireur, :facture, :avoir)"),
                {{QStringLiteral("id"), static_cast<long long>(id)},
                 {QStringLiteral("e"), etablissement},
                 {QStringLiteral("n"), static_cast<long long>(numero)},
                 {QStringLiteral("m"), montant},
                 {QStringLiteral("tireur"), texteOuNul(tireur)},
                 {QStringLiteral("facture"), texteOuNul(facture)},
                 {QStringLiteral("avoir"), avoir >= 0 ? db::Value(static_cast<long long>(avoir)) : db::Value()}});
    });
}

// Enters the receivable's budget operation in the transfer register and links the operation to
// that entry. A receivable without an operation is left alone, so callers need not test for it.
// The entry is made first because the operation must point to its id.
void TdmAssistRecepCreance::transfertOperation(const TCreanceAReceptionner& e) {
    if (e.Creance.OperationBudgetaireID <= 0) return;
    const std::int64_t id = concurrent("Numéro de transfert CG dupliqué !", [&] {
        const std::int64_t nouveau = Main().GetNewId();
        // The register numbers each establishment's transfers of one origin.
        const std::int64_t numero =
            db::ScalarInteger(Main().MyConnection(),
                              QStringLiteral("SELECT NUMERO FROM TRANSFERTS_CG WHERE ETABLISSEMENT_ID = :e AND ORIGINE = 'CA' "
                                             "ORDER BY NUMERO DESC LIMIT 1 FOR UPDATE"),
                              {{QStringLiteral("e"), e.Creance.EtablissementID}}) +
            1;
        db::Run(Main().MyConnection(),
                QStringLiteral("INSERT INTO TRANSFERTS_CG (TRANSFERT_CG_ID, ETABLISSEMENT_ID, ORIGINE, NUMERO, DATE_TRANSFERT) "
                               "VALUES (:id, :e, 'CA', :n, :d)"),
                {{QStringLiteral("id"), static_cast<long long>(nouveau)},
                 {QStringLiteral("e"), e.Creance.EtablissementID},
                 {QStringLiteral("n"), static_cast<long long>(numero)},
                 {QStringLiteral("d"), Contexte().dateTravail}});
        return nouveau;
    });
    // If the operation is already taken, the exception ends the recording, and the register entry
    // just inserted goes with the transaction's rollback.
    concurrent("Opération budgétaire modifiée par un autre utilisateur !", [&] {
        // An operation another reception took meanwhile is not taken twice.
        if (db::Run(Main().MyConnection(),
                    QStringLiteral("UPDATE OPERATIONS_BUDGETAIRES SET TRANSFERT_CG_ID = :t WHERE OPERATION_BUDGETAIRE_ID = :o "
                                   "AND TRANSFERT_CG_ID IS NULL"),
                    {{QStringLiteral("t"), static_cast<long long>(id)},
                     {QStringLiteral("o"), static_cast<long long>(e.Creance.OperationBudgetaireID)}}) != 1)
            throw EDBMAJDeadLock(L("Opération budgétaire modifiée par un autre utilisateur !"));
    });
}

// Creates the reception's own row, dated with the working date and not yet confirmed, and returns
// the id that its versions will carry. The number comes from the caller: the lot's number for
// pupils, the next free one for the other kinds. A duplicate here is reported as another user
// making the same reception.
std::int64_t TdmAssistRecepCreance::insereReception(const QString& etablissement, const QString& origine, int numero) {
    return concurrent("Un autre utilisateur est en train d'effectuer la même réception", [&] {
        const std::int64_t id = Main().GetNewId();
        db::Run(Main().MyConnection(),
                QStringLiteral("INSERT INTO RECEPTIONS (RECEPTION_ID, NUMERO, DATE_RECEPTION, CONFIRME, ETABLISSEMENT_ID, "
                               "ORIGINE, ETAB_ORIGINE) VALUES (:id, :n, :d, 'N', :e, :o, '')"),
                {{QStringLiteral("id"), static_cast<long long>(id)},
                 {QStringLiteral("n"), numero},
                 {QStringLiteral("d"), Contexte().dateTravail},
                 {QStringLiteral("e"), etablissement},
                 {QStringLiteral("o"), origine}});
        return id;
    });
}

// Adds a new receivable with its version number 1. The receivable goes first because the version
// needs the id it is given. A receptionId of 0 leaves the version without a reception, as
// receptionnerOrdres wants.
void TdmAssistRecepCreance::inserer(TCreanceAReceptionner& e, std::int64_t receptionId) {
    insereCreance(e.Creance);
    e.Version.SetCreanceID(e.Creance.CreanceID);
    e.Version.SetNoVersion(1);
    e.Version.SetReceptionID(receptionId > 0 ? std::optional<std::int64_t>(receptionId) : std::nullopt);
    inserVersionCreance(e.Version);
}

// ---- recording ----

void TdmAssistRecepCreance::ReceptionnerCreances(int genre, const QString& numeroLot) {
    // Rows left waiting by a recording that failed went with its rollback.
    creancesEnAttente_ = db::JsonRows();
    versionsEnAttente_ = db::JsonRows();
    // The kinds share the two waiting sets, emptied above, but each has its own way through the
    // list. An unknown kind is refused before anything is written.
    switch (genre) {
        case Eleves: receptionnerEleves(numeroLot); break;
        case Recettes:
        case Reversements: receptionnerOrdres(); break;
        case RecettesExternes: receptionnerRecettesExternes(); break;
        case Memoires: receptionnerMemoires(); break;
        default: throw EQorError(QStringLiteral("Genre de réception inconnu : %1").arg(genre));
    }
    // The last rows are still in memory here, and the caller's commit would not include them
    // without this call.
    ecrireEnAttente();
}

// Runs the whole recording in one transaction. The locked comparison comes first so that the
// amounts used afterwards are those still stored. An exception from any step skips the Commit, and
// the success message is logged only once the data is committed.
void TdmAssistRecepCreance::Enregistrer(int genre, const QString& numeroLot) {
    TransactionGuard trans(Main());
    ControlerCreancesInchangees();
    ReceptionnerCreances(genre, numeroLot);
    trans.Commit();
    Main().Log('I', L("Réception des créances ") + LibelleGenre(genre) + L(" correctement effectuée."),
               QStringLiteral("TdmAssistRecepCreance.Enregistrer"));
}

// Records the pupils' list under one reception, taken from the first row's establishment and the
// lot's number. Rows create a receivable, change it through a new version, or give an overpayment;
// the addresses are gathered on the way and written together at the end. An empty list creates no
// reception.
void TdmAssistRecepCreance::receptionnerEleves(const QString& numeroLot) {
    if (liste_.empty()) return;
    const std::int64_t reception =
        insereReception(liste_.front().Creance.EtablissementID, QStringLiteral("CE"), numeroLot.trimmed().toInt());
    db::JsonRows adresses;  // the addresses to spread, in list order
    // The pupils that have receivables stored: only theirs can carry another address.
    std::set<QString> eleves;
    {
        // The set also grows during the loop. A pupil not in it is added by his first row, which
        // sends no address since the version made there already has it; his later rows do send
        // theirs. The set covers only the first row's establishment, so rows of another one always
        // send their address.
        auto q = db::OpenStatement(Main().MyConnection(),
                                   QStringLiteral("SELECT DISTINCT NUMERO_ELEVE FROM CREANCES WHERE ETABLISSEMENT_ID = :e "
                                                  "AND NUMERO_ELEVE IS NOT NULL"),
                                   {{QStringLiteral("e"), liste_.front().Creance.EtablissementID}});
        for (q->First(); !q->Eof(); q->Next()) eleves.insert(q->Fields(0).AsString());
    }
    for (auto& e : liste_) {
        if (!e.AReceptionner) continue;
        const Currency m = e.Version.MONTANT_TOTAL();
        const QDate paiement = e.Version.DATE_PAIEMENT();
        const int constat = e.Version.CONSTATATION();
        if (e.TypeCreance == QLatin1String("C")) {
            inserer(e, reception);
        } else if (e.TypeCreance == QLatin1String("R")) {
            // With no receivable to change, a rectification of 0 or more creates one, and a
            // negative one becomes an overpayment for its whole amount.
            if (!e.Existe) {
                if (m >= Currency())
                    inserer(e, reception);
                else
                    insereTropPercu(e.Creance.EtablissementID, e.Version.REFERENCE(), -m, -1, QString());
            } else if (e.EnAttenteExistante) {
                // Nothing is collected on a pending receivable: its total never goes below 0.
                majVersionCreance(e.VersionExistante, QString(), 0, std::max(Currency(), e.MontantExistant + m), true);
            } else if (e.AnnuleeExistante) {
                // A cancelled receivable comes back into use with the rectification as its whole
                // total: the old total is not added. Its collected amount starts again from 0, so
                // that nothing collected before the cancellation counts against the new total.
                if (m >= Currency()) {
                    archiver(e.VersionExistante);
                    NouvelleVersionCreance(e.VersionExistante, m, reception, -1, constat, paiement);
                    majCreance(e.CreanceExistante, Currency());
                } else
                    insereTropPercu(e.Creance.EtablissementID, e.Version.REFERENCE(), -m, -1, QString());
            } else {
                // The total falls no lower than what was collected. With a total of 100, 80
                // collected and -30, x is -10: 10 goes to an overpayment and the new version holds
                // 80, not 70. This is the same sum as in CalculerTropPercus, and the two must be
                // changed together.
                Currency nouveau = e.MontantExistant + m;
                if (m < Currency()) {
                    const Currency x = e.MontantExistant - e.RealiseExistant + m;
                    if (x < Currency()) {
                        insereTropPercu(e.Creance.EtablissementID, e.Version.REFERENCE(), -x, -1, QString());
                        nouveau = e.RealiseExistant;
                    }
                }
                archiver(e.VersionExistante);
                // The old version is read again by its id alone, so it can be copied even though
                // it is no longer the current one.
                NouvelleVersionCreance(e.VersionExistante, nouveau, reception, -1, constat, paiement);
            }
        } else
            continue;
        // The last address sent for a pupil and a responsible person wins on every version.
        if (!eleves.insert(e.Creance.NumeroEleve).second ||
            e.Creance.EtablissementID != liste_.front().Creance.EtablissementID)
            adresses.Add({static_cast<long long>(adresses.Count()), e.Creance.EtablissementID, e.Creance.NumeroEleve,
                          texteOuNul(e.Version.REFERENCE()), texteOuNul(e.Version.DEBITEUR()),
                          texteOuNul(e.Version.ADRESSE_1()), texteOuNul(e.Version.ADRESSE_2()),
                          texteOuNul(e.Version.CODE_POSTAL()), texteOuNul(e.Version.VILLE())});
    }
    // With no address gathered, the update is not run; the remaining rows are sent by
    // ReceptionnerCreances.
    if (adresses.Empty()) return;
    // The addresses go on at the end, in one statement: each version of a pupil and a responsible person
    // takes the last address sent for them, as if each had been written in its turn (a version made or
    // copied later in the run carries the pupil's and the person's reference and debtor, so it is
    // matched too). Keys compare as the base compares them.
    ecrireEnAttente();
    // RANG 1 is the row with the highest K: if rows 0 and 4 give an address for the same pupil,
    // reference and debtor, row 4 wins. The <=> comparison treats two NULLs as equal, so a missing
    // reference or debtor still matches and versions already at the right address are left alone.
    // The straight joins start from the few addresses rather than from the whole table.
    db::Run(Main().MyConnection(), QStringLiteral(
        "UPDATE (SELECT A.*, ROW_NUMBER() OVER (PARTITION BY A.E, A.ELEVE, A.REF, A.DEB ORDER BY A.K DESC) AS RANG "
        "FROM JSON_TABLE(:a, '$[*]' COLUMNS (K INT PATH '$[0]', E VARCHAR(4000) PATH '$[1]', ELEVE VARCHAR(4000) PATH '$[2]', "
        "REF VARCHAR(4000) PATH '$[3]', DEB VARCHAR(4000) PATH '$[4]', A1 VARCHAR(4000) PATH '$[5]', A2 VARCHAR(4000) "
        "PATH '$[6]', CP VARCHAR(4000) PATH '$[7]', VILLE VARCHAR(4000) PATH '$[8]')) A) D "
        "STRAIGHT_JOIN CREANCES C ON C.ETABLISSEMENT_ID = D.E AND C.NUMERO_ELEVE = D.ELEVE "
        "STRAIGHT_JOIN VERSIONS_CREANCES V ON V.CREANCE_ID = C.CREANCE_ID "
        "SET V.ADRESSE_1 = D.A1, V.ADRESSE_2 = D.A2, V.CODE_POSTAL = D.CP, V.VILLE = D.VILLE "
        "WHERE D.RANG = 1 AND V.REFERENCE <=> D.REF AND V.DEBITEUR <=> D.DEB AND NOT (V.ADRESSE_1 <=> D.A1 AND "
        "V.ADRESSE_2 <=> D.A2 AND V.CODE_POSTAL <=> D.CP AND V.VILLE <=> D.VILLE)"),
        {{QStringLiteral("a"), adresses.Text()}});
}

// Orders have no reception row of their own. A new order creates its receivable, with the
// version's reception left NULL; one already stored is not written again, and only its budget
// operation is transferred.
void TdmAssistRecepCreance::receptionnerOrdres() {
    for (auto& e : liste_) {
        // An order left unselected stays unreceived and is offered again by the next reception.
        if (!e.AReceptionner) continue;
        if (!e.Existe) inserer(e, 0);
        transfertOperation(e);
    }
}

// Records invoices and credit notes under the next reception number of the establishment. The rows
// of one invoice must follow each other, the invoice before its credit notes, because each credit
// note takes over the state left by the row before it.
void TdmAssistRecepCreance::receptionnerRecettesExternes() {
    if (liste_.empty()) return;
    const QString etab = liste_.front().Creance.EtablissementID;
    const int numero = static_cast<int>(db::ScalarInteger(
                           Main().MyConnection(),
                           QStringLiteral("SELECT MAX(NUMERO) FROM RECEPTIONS WHERE ETABLISSEMENT_ID = :e AND ORIGINE = 'CR'"),
                           {{QStringLiteral("e"), etab}})) +
                       1;
    const std::int64_t reception = insereReception(etab, QStringLiteral("CR"), numero);
    for (std::size_t i = 0; i < liste_.size(); ++i) {
        auto& e = liste_[i];
        if (!e.AReceptionner) continue;
        const Currency m = e.Version.MONTANT_TOTAL();
        // An Avoir of 0 marks the invoice itself; other values mark a credit note that lowers it.
        if (e.Avoir == 0) {
            // An invoice received again keeps its receivable: only its operation's transfer is recorded.
            if (!e.Existe) {
                inserer(e, reception);
                // The new receivable is noted as if it had been read from the database, so that a
                // credit note on the next row finds it. Without this the credit note would see no
                // receivable and become an overpayment for its whole amount.
                e.CreanceExistante = e.Creance.CreanceID;
                e.VersionExistante = e.Version.VERSION_CREANCE_ID();
                e.EnAttenteExistante = e.Creance.EnAttente;
                e.AnnuleeExistante = false;
                e.MontantExistant = m;
                e.RealiseExistant = Currency();
            }
        } else {
            // The stored values noted at the check are out of date once a previous row has changed
            // the receivable. With an invoice of 100 and two credit notes of 30, the second must
            // start from the version holding 70 to reach 40, and not from 100.
            if (i > 0 && liste_[i - 1].Facture == e.Facture) {
                const auto& p = liste_[i - 1];
                e.VersionExistante = p.VersionExistante;
                e.CreanceExistante = p.CreanceExistante;
                e.AnnuleeExistante = p.AnnuleeExistante;
                e.EnAttenteExistante = p.EnAttenteExistante;
                e.MontantExistant = p.MontantExistant;
                e.RealiseExistant = p.RealiseExistant;
            }
            if (e.CreanceExistante > 0) {
                if (e.AnnuleeExistante) {
                    // nothing on a cancelled receivable
                } else if (e.EnAttenteExistante) {
                    // A pending receivable is lowered in place and stops at 0: a credit of 80 on
                    // 50 gives 0 and no overpayment.
                    const Currency total = std::max(Currency(), e.MontantExistant - m);
                    majVersionCreance(e.VersionExistante, QString(), e.Version.RECETTE_EXT_RECEPT_ID(), total, true);
                    e.MontantExistant = total;
                } else {
                    // x is the part of the credit that was already collected. With 80 collected on
                    // 100 and a credit of 30, x is 10: it becomes an overpayment tied to the
                    // credit note, and the total stays at 80 rather than 70.
                    const Currency x = e.RealiseExistant - e.MontantExistant + m;
                    Currency nouveau = e.MontantExistant - m;
                    if (x > Currency()) {
                        insereTropPercu(e.Creance.EtablissementID, e.Version.REFERENCE(), x, e.Avoir, e.Facture);
                        nouveau = e.RealiseExistant;
                    }
                    archiver(e.VersionExistante);
                    // The new version's id replaces the old one in the row, so the next credit
                    // note on this invoice builds on it.
                    e.VersionExistante = NouvelleVersionCreance(e.VersionExistante, nouveau, reception,
                                                                e.Version.RECETTE_EXT_RECEPT_ID(), -1, QDate());
                    e.MontantExistant = nouveau;
                }
            } else
                insereTropPercu(e.Creance.EtablissementID, e.Version.REFERENCE(), m, e.Avoir, e.Facture);
        }
        // Reached by invoices and credit notes alike, even when the receivable itself was left
        // unchanged.
        transfertOperation(e);
    }
}

// Records invoices for services and their rectifications under the next reception number. As in
// CalculerTropPercus, the rows of one number must follow each other, since each starts from the
// state the previous row left in the list.
void TdmAssistRecepCreance::receptionnerMemoires() {
    if (liste_.empty()) return;
    const QString etab = liste_.front().Creance.EtablissementID;
    const int numero = static_cast<int>(db::ScalarInteger(
                           Main().MyConnection(),
                           QStringLiteral("SELECT MAX(NUMERO) FROM RECEPTIONS WHERE ETABLISSEMENT_ID = :e AND ORIGINE = 'CM'"),
                           {{QStringLiteral("e"), etab}})) +
                       1;
    const std::int64_t reception = insereReception(etab, QStringLiteral("CM"), numero);
    for (std::size_t i = 0; i < liste_.size(); ++i) {
        auto& e = liste_[i];
        const Currency m = e.Version.MONTANT_TOTAL();
        // The previous row may have created the receivable or given it a new version, so its
        // results come before the values noted at the check. If it did neither, the noted values
        // are passed on.
        if (i > 0 && liste_[i - 1].Creance.Numero == e.Creance.Numero) {
            const auto& p = liste_[i - 1];
            // A previous row that only gave an overpayment has no receivable id of either kind, so
            // this row is still handled as having none.
            e.Existe = p.Existe || p.Creance.CreanceID > 0 || p.CreanceExistante > 0;
            e.CreanceExistante = p.CreanceExistante > 0 ? p.CreanceExistante : p.Creance.CreanceID;
            e.VersionExistante = p.Version.VERSION_CREANCE_ID() > 0 ? p.Version.VERSION_CREANCE_ID() : p.VersionExistante;
            e.AnnuleeExistante = p.AnnuleeExistante;
            e.EnAttenteExistante = p.CreanceExistante > 0 ? p.EnAttenteExistante : p.Creance.EnAttente;
            // After an invoice of 500 created by the previous row, a rectification of -100 starts
            // from 500 and leads to a version of 400.
            e.MontantExistant = p.Version.VERSION_CREANCE_ID() > 0 ? p.Version.MONTANT_TOTAL() : p.MontantExistant;
            e.RealiseExistant = p.RealiseExistant;
            e.Version.SetCreanceID(e.CreanceExistante);
        }
        if (!e.Existe) {
            if (m >= Currency())
                inserer(e, reception);
            else
                insereTropPercu(e.Creance.EtablissementID, e.Version.REFERENCE(), -m, -1, QString());
        } else if (e.TypeCreance == QLatin1String("R")) {
            if (e.EnAttenteExistante) {
                const Currency total = std::max(Currency(), e.MontantExistant + m);
                majVersionCreance(e.VersionExistante, QString(), 0, total, true);
                // No new version is made here, so the version changed and its new total are put in
                // the row by hand; the next row of the same number reads them from there.
                e.Version.SetVersionCreanceID(e.VersionExistante);
                e.Version.SetMontantTotal(total);
            } else if (e.AnnuleeExistante) {
                // Nothing is left to collect on a cancelled invoice: what its rectification takes off
                // is an overpayment, as shown before the recording; the receivable stays cancelled.
                if (m < Currency()) insereTropPercu(e.Creance.EtablissementID, e.Version.REFERENCE(), -m, -1, QString());
            } else {
                // With 450 collected on 500 and -100, the total would be 400, under what was
                // collected: it is held at 450. The overpayment written is the one
                // CalculerTropPercus left in the row, here 50, so that method must have run on the
                // list beforehand.
                Currency nouveau = e.MontantExistant + m;
                if (m < Currency() && e.RealiseExistant > nouveau) {
                    nouveau = e.RealiseExistant;
                    if (e.TropPercu > Currency())
                        insereTropPercu(e.Creance.EtablissementID, e.Version.REFERENCE(), e.TropPercu, -1, QString());
                }
                archiver(e.VersionExistante);
                e.Version.SetVersionCreanceID(
                    NouvelleVersionCreance(e.VersionExistante, nouveau, reception, -1, -1, QDate()));
                // The row keeps the total really recorded, which may differ from the amount
                // received, because the next row of this number starts from it.
                e.Version.SetMontantTotal(nouveau);
            }
        }
        // The row's own flag takes the state of the stored receivable, which may differ from the
        // one it was received with.
        if (e.CreanceExistante > 0) e.Creance.EnAttente = e.EnAttenteExistante;
        transfertOperation(e);
    }
}

}  // namespace qor::ledrin::receivables_reception
