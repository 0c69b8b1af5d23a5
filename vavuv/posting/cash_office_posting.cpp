/*
 * Posts debits and credits to the accounts of one cash office within the caller's transaction, and
 * refuses a posting that breaks an account's rules. A lone posting first tries the amounts
 * remembered in memoire_ through one server call; a list, or a lone posting that call did not
 * settle, locks the account rows, tests each movement in turn, then writes the totals and one
 * record per movement. Both paths apply the same two rules, with the senses cached in sens_.
 * Beside this stand the checks of period and working date that throw to stop an entry, the balance
 * reads, and the header of printed documents.
 */
#include "vavuv/posting/cash_office_posting.h"

#include <QDateTime>
#include <QObject>
#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>

#include "framework/id_blocks.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "vavuv/shell/start_checks.h"
#include "platform/db/statement.h"
#include "platform/report/report.h"
#include "platform/report/report_items.h"

namespace qor::vavuv::posting {

namespace {

using db::NamedValues;

// The message of a refused cumulative, by kind.
int messageCumul(int type) {
    switch (type) {
        case kMoyenRecette:
        case kMoyenDebit: return 559;
        case kMoyenDepense:
        case kMoyenCredit: return 561;
        case kNatureRecette: return 560;
        case kNatureDepense: return 562;
        case kCompteDebit: return 580;
        default: return 581;
    }
}

}  // namespace

// Tells which column a movement adds to: types 0, 3, 4 and 6 go to DEBIT, any other value to
// CREDIT. The rules, the totals and the recorded side all rest on this one test, so a new type has
// to be placed here first.
bool MouvementDebit(int type) { return type == 0 || type == 3 || type == 4 || type == 6; }

// Gives the message for a balance on the wrong side, by account number: 531 gives 816, for
// instance. The number returned also travels in the refusal itself (refusSurLigne), not just its
// text.
int MessageSens(int numero) {
    static const std::map<int, int> messages{{470, 812},  {471, 813},  {472, 814}, {4123, 815}, {531, 816},
                                             {5112, 817}, {5113, 784}, {5159, 818}, {5115, 819}, {512, 820},
                                             {514, 821},  {5151, 822}, {542, 823}, {543, 824},  {544, 825},
                                             {545, 826},  {600, 827},  {700, 828}};
    const auto it = messages.find(numero);
    // An account outside the table refuses with the generic message, never silently.
    return it == messages.end() ? 582 : it->second;
}

TdmRegiesMod::TdmRegiesMod(TdmMain& dm, const SessionContext& ctx, const TVavuv& regie)
    : dm_(dm), ctx_(ctx), regie_(regie) {}

TdmRegiesMod::~TdmRegiesMod() = default;

// Writes the operation and its type under one new id, which postings then carry as their
// operation. The transaction is required so that the two rows are kept or dropped together.
std::int64_t TdmRegiesMod::CreerOperation(int groupe, int reference, std::int64_t moyen) {
    if (!dm_.InTransaction()) throw std::logic_error("CreerOperation hors transaction");
    const std::int64_t id = dm_.GetNewId();
    db::Run(dm_.MyConnection(),
            QStringLiteral("INSERT INTO OPERATIONS_REGIES (OPERATION_VAVUV_ID, VAVUV_ID, MOYEN_REGLEMENT_VAVUV_ID) "
                           "VALUES (:id, :regie, :moyen)"),
            {{QStringLiteral("id"), id}, {QStringLiteral("regie"), regie_.VAVUV_ID}, {QStringLiteral("moyen"), moyen}});
    db::Run(dm_.MyConnection(),
            QStringLiteral("INSERT INTO TYPE_OP_REG (OPERATION_VAVUV_ID, OPERATION_VAVUV_REFERENCE_ID, "
                           "GROUPE_OPERATION_VAVUV_REF_ID) VALUES (:id, :reference, :groupe)"),
            {{QStringLiteral("id"), id}, {QStringLiteral("reference"), reference}, {QStringLiteral("groupe"), groupe}});
    return id;
}

// Deletes in the reverse order of the creation, so that no TYPE_OP_REG row is left pointing at an
// operation already gone. The statements here leave the account totals and the recorded postings
// as they are.
void TdmRegiesMod::SupprimerOperation(std::int64_t operation) {
    const NamedValues v{{QStringLiteral("id"), operation}};
    db::Run(dm_.MyConnection(), QStringLiteral("DELETE FROM TYPE_OP_REG WHERE OPERATION_VAVUV_ID = :id"), v);
    db::Run(dm_.MyConnection(), QStringLiteral("DELETE FROM OPERATIONS_REGIES WHERE OPERATION_VAVUV_ID = :id"), v);
}

// Reads one account of this cash office with its sense. An id that is unknown, or belongs to
// another cash office, comes back with existe not set rather than as an error; with verrou the row
// stays locked until the transaction ends.
TdmRegiesMod::Ligne TdmRegiesMod::lire(std::int64_t compte, bool verrou) {
    Ligne l;
    auto q = db::OpenStatement(dm_.MyConnection(),
                               QStringLiteral("SELECT NUMERO, DEBIT, CREDIT FROM REGIES_COMPTES "
                                              "WHERE VAVUV_COMPTE_ID = :id AND VAVUV_ID = :regie") +
                                   (verrou ? QStringLiteral(" FOR UPDATE") : QString()),
                               {{QStringLiteral("id"), compte}, {QStringLiteral("regie"), regie_.VAVUV_ID}});
    if (q->IsEmpty()) return l;
    l.existe = true;
    l.numero = q->Fields(0).AsInteger();
    l.debit = q->Fields(1).AsCurrency();
    l.credit = q->Fields(2).AsCurrency();
    lireSens({l.numero});
    l.sens = sens_[l.numero];
    return l;
}

// Makes sure sens_ has an entry for each number given, asking the database in one query for just
// those not yet cached. Callers may then read sens_[n] directly.
void TdmRegiesMod::lireSens(const std::vector<int>& numeros) {
    // Keyed by the number's text, which is how the rows are matched below; a number given twice is
    // asked for once.
    std::map<QString, int> manquants;
    for (int n : numeros)
        if (sens_.find(n) == sens_.end()) manquants.emplace(QString::number(n), n);
    if (manquants.empty()) return;
    QStringList textes;
    for (const auto& [texte, n] : manquants) textes << texte;
    NamedValues v;
    auto q = db::OpenStatement(dm_.MyConnection(),
                               QStringLiteral("SELECT NUMERO, SENS FROM NOMENCLATURE_REGIES WHERE ") +
                                   db::InCondition(QStringLiteral("NUMERO"), QStringLiteral("n"), textes, v),
                               v);
    // A number the nomenclature does not hold has no sense: any balance passes.
    std::set<int> lus;
    for (q->First(); !q->Eof(); q->Next()) {
        const auto it = manquants.find(q->Fields(0).AsString().trimmed());
        // When the nomenclature returns several rows for one number, the first one read gives the
        // sense and the others are skipped.
        if (it == manquants.end() || !lus.insert(it->second).second) continue;
        sens_[it->second] = q->Fields(1).AsString().trimmed().toUpper();
    }
    // emplace leaves the senses just read alone and gives the other numbers an empty one. That
    // also caches the absence, so the same number is not queried again at the next posting.
    for (const auto& [texte, n] : manquants) sens_.emplace(n, QString());
}

namespace {

// The two rules of a posting on an account's running amounts, as the window's checks and the
// posting's own refusal read them: the side's cumulative never below zero; the balance on the side
// the nomenclature's sense gives ("D" or "C"; any other sense holds nothing, none passes).
bool CumulTient(Currency debit, Currency credit, int type, Currency montant) {
    // The amount may be negative, which is how a total comes down: a debit total of 50 with a
    // movement of -60 gives -10 and fails, while -50 gives zero and passes.
    return ((MouvementDebit(type) ? debit : credit) + montant) >= Currency();
}

bool SensTient(const QString& sens, Currency debit, Currency credit, int type, Currency montant) {
    if (sens.isEmpty()) return true;
    // The balance as it would stand after the movement, always debit minus credit. With sense "D",
    // debit 100 and credit 80, a credit of 30 gives 100 - 110 = -10 and fails; a credit of 20
    // gives zero, which passes for either sense.
    const Currency solde = MouvementDebit(type) ? (debit + montant) - credit : debit - (credit + montant);
    if (sens == QLatin1String("D")) return solde >= Currency();
    if (sens == QLatin1String("C")) return solde <= Currency();
    return false;
}

}  // namespace

// An early answer for a window, read without a lock, so the row may change before the posting;
// MouvementerComptes tests again on the locked row. An account that does not exist passes here and
// is refused there.
bool TdmRegiesMod::ControlerCumul(std::int64_t compte, int type, Currency montant) {
    const Ligne l = lire(compte, false);
    return !l.existe || CumulTient(l.debit, l.credit, type, montant);
}

bool TdmRegiesMod::ControlerSens(std::int64_t compte, int type, Currency montant) {
    const Ligne l = lire(compte, false);
    return !l.existe || SensTient(l.sens, l.debit, l.credit, type, montant);
}

// Returns nothing when the posting may go. The cumulative is tested first, so a posting that
// breaks both rules is refused with that message and numero 0; a refusal on the sense carries its
// message number in both fields.
std::optional<TdmRegiesMod::RefusLigne> TdmRegiesMod::refusSurLigne(const Ligne& l, int type, Currency montant) {
    if (!CumulTient(l.debit, l.credit, type, montant)) return RefusLigne{messageCumul(type), 0};
    if (SensTient(l.sens, l.debit, l.credit, type, montant)) return std::nullopt;
    const int n = MessageSens(l.numero);
    return RefusLigne{n, n};
}

ECompteVavuv TdmRegiesMod::exceptionRefus(const RefusLigne& r) {
    return ECompteVavuv(dm_.GetMessageTexte(r.message), r.numero);
}

// Has the server move the account and record the posting in one round trip. debit and credit are
// what to add to the two columns, while side and montant describe the record. With lue, the
// amounts the caller believes the row holds go along as :ld and :lk; without it both are null.
// True means the procedure answered 1.
bool TdmRegiesMod::appelerMouvementer(const TMouvementCompte& m, Currency debit, Currency credit, const Ligne* lue) {
    auto q = db::OpenStatement(dm_.MyConnection(), QStringLiteral("CALL regie_mouvementer(:c, :d, :k, :o, :s, :m, :ld, :lk)"),
                               {{QStringLiteral("c"), m.compte},
                                {QStringLiteral("d"), debit},
                                {QStringLiteral("k"), credit},
                                {QStringLiteral("o"), m.operation},
                                {QStringLiteral("s"), MouvementDebit(m.type) ? QStringLiteral("D") : QStringLiteral("C")},
                                {QStringLiteral("m"), m.montant},
                                {QStringLiteral("ld"), lue ? db::Value(lue->debit) : db::Value()},
                                {QStringLiteral("lk"), lue ? db::Value(lue->credit) : db::Value()}});
    return !q->IsEmpty() && q->Fields(0).AsInteger() == 1;
}

// Tries a posting on remembered amounts, without a locking read first. False means that this path
// did not settle it, and the caller goes on to the locking read. With debit 100 and credit 40
// remembered, a debit of 25 sends 100 and 40 as the expected amounts; on success the memory holds
// 125 and 40.
bool TdmRegiesMod::posterSurMemoire(const TMouvementCompte& m) {
    const auto it = memoire_.find(m.compte);
    if (it == memoire_.end()) return false;
    // A copy, not a reference: the entry is erased just below, and the copy goes back with its new
    // total once the call has succeeded.
    Ligne l = it->second;
    // Forgotten until the call says the row held these amounts: whatever fails on the way (a rule, a
    // row moved elsewhere, a lock wait) leaves the account to the locking read.
    memoire_.erase(it);
    // A rule failing on the remembered amounts refuses nothing by itself: the row may have moved
    // since, and only its locked state may refuse.
    if (refusSurLigne(l, m.type, m.montant)) return false;
    const bool debit = MouvementDebit(m.type);
    if (!appelerMouvementer(m, debit ? m.montant : Currency(), debit ? Currency() : m.montant, &l)) return false;
    Currency& cumul = debit ? l.debit : l.credit;
    cumul = cumul + m.montant;
    memoire_[m.compte] = l;
    return true;
}

void TdmRegiesMod::MouvementerCompte(std::int64_t compte, int type, Currency montant, std::int64_t operation) {
    MouvementerComptes({TMouvementCompte{compte, type, montant, operation}});
}

// Posts a list as a whole: a movement refused halfway throws before anything is written, so none
// of the list reaches the database. The transaction must already be open, since the row locks have
// to last from the checks to the caller's commit.
void TdmRegiesMod::MouvementerComptes(const std::vector<TMouvementCompte>& mouvements) {
    if (!dm_.InTransaction()) throw std::logic_error("MouvementerCompte hors transaction");
    std::vector<std::int64_t> comptes;
    for (const TMouvementCompte& m : mouvements) {
        // Types are checked for the whole list before any posting is tried. Without this, a type
        // such as 8 would count as a credit, MouvementDebit taking any unlisted value for one.
        if (m.type < 0 || m.type > 7) throw std::invalid_argument("MouvementerCompte : type de mouvement inconnu");
        // Ids of zero or less are left out of the locking read; the loop over the movements
        // refuses them with the same message as an account that was not found.
        if (m.compte > 0) comptes.push_back(m.compte);
    }
    if (mouvements.empty()) return;
    if (mouvements.size() == 1 && posterSurMemoire(mouvements.front())) return;
    std::sort(comptes.begin(), comptes.end());
    // Several movements may name one account; unique needs the sorted order, and each id is then
    // bound once in the condition.
    comptes.erase(std::unique(comptes.begin(), comptes.end()), comptes.end());
    // Remembered again from the locking read only: an error before it leaves them forgotten.
    for (std::int64_t c : comptes) memoire_.erase(c);
    // The rows are locked until the caller's commit: another cashier's posting to them waits, then
    // reads what this one committed. One read locks them all, in key order, so that two lists
    // sharing accounts never lock them crosswise; through the key only, so that the cash office's
    // other accounts stay free for the other cashiers.
    std::map<std::int64_t, Ligne> lignes;
    if (!comptes.empty()) {
        NamedValues v{{QStringLiteral("regie"), regie_.VAVUV_ID}};
        auto q = db::OpenStatement(dm_.MyConnection(),
                                   QStringLiteral("SELECT NUMERO, DEBIT, CREDIT, VAVUV_COMPTE_ID FROM REGIES_COMPTES "
                                                  "FORCE INDEX (PRIMARY) WHERE VAVUV_ID = :regie AND ") +
                                       db::InCondition(QStringLiteral("VAVUV_COMPTE_ID"), QStringLiteral("c"), comptes, v) +
                                       QStringLiteral(" ORDER BY VAVUV_COMPTE_ID FOR UPDATE"),
                                   v);
        std::vector<int> numeros;
        for (q->First(); !q->Eof(); q->Next()) {
            Ligne& l = lignes[q->Fields(3).AsLargeInt()];
            l.existe = true;
            l.numero = q->Fields(0).AsInteger();
            l.debit = q->Fields(1).AsCurrency();
            l.credit = q->Fields(2).AsCurrency();
            numeros.push_back(l.numero);
        }
        // Senses are fetched for all the locked rows at once, after the rows have been read,
        // instead of one query per account.
        lireSens(numeros);
        for (auto& [id, l] : lignes) l.sens = sens_[l.numero];
    }
    // The rows as they stand under their locks: what a refusal below rests on.
    for (const auto& [id, l] : lignes) memoire_[id] = l;
    // Each posting checked in its order on the row as the earlier ones left it; the net move of
    // each account's two columns gathered for the update.
    std::map<std::int64_t, std::pair<Currency, Currency>> nets;
    // The order of the list matters. On a "D" account with a zero balance, a debit of 30 then a
    // credit of 30 passes, but the credit first is refused at once, although the net is the same.
    for (const TMouvementCompte& m : mouvements) {
        const auto it = lignes.find(m.compte);
        if (m.compte <= 0 || it == lignes.end())
            throw ECompteVavuv(QStringLiteral("Le compte de régie n° %1 n'existe pas pour la régie : l'opération n'est pas "
                                              "enregistrée.")
                                   .arg(m.compte),
                               0);
        // A reference, so that the next movement on the same account is tested on the total this
        // one leaves. memoire_ holds its own copies and still has the amounts as read if a later
        // movement is refused.
        Ligne& l = it->second;
        const bool debit = MouvementDebit(m.type);
        if (const auto r = refusSurLigne(l, m.type, m.montant)) throw exceptionRefus(*r);
        Currency& cumul = debit ? l.debit : l.credit;
        cumul = cumul + m.montant;
        Currency& net = debit ? nets[m.compte].first : nets[m.compte].second;
        net = net + m.montant;
    }
    try {
        ecrireMouvements(mouvements, nets);
    } catch (...) {
        // A failed write leaves it unknown what the rows now hold, so the accounts are forgotten
        // and the next posting reads them again under lock.
        for (std::int64_t c : comptes) memoire_.erase(c);
        throw;
    }
    // The rows as this list left them, under the locks this transaction keeps.
    for (const auto& [id, l] : lignes) memoire_[id] = l;
}

// Writes movements already checked on rows already locked; it tests no rule itself. nets holds the
// debit and credit to add per account, mouvements the detail to record.
void TdmRegiesMod::ecrireMouvements(const std::vector<TMouvementCompte>& mouvements,
                                    const std::map<std::int64_t, std::pair<Currency, Currency>>& nets) {
    if (mouvements.size() == 1) {
        // A single posting, the commonest, goes in one call: the move and the record written on the
        // server (regie_mouvementer), the record's id drawn there.
        const TMouvementCompte& m = mouvements.front();
        // The entry exists: the caller's loop created one for each movement it accepted.
        const auto& net = nets.at(m.compte);
        // No expected amounts are sent, as they were read under the lock this transaction still
        // holds.
        appelerMouvementer(m, net.first, net.second, nullptr);
        return;
    }
    // One id per movement, in list order: ids[n] belongs to mouvements[n].
    const std::vector<std::int64_t> ids = NouveauxIdentifiants(dm_, static_cast<int>(mouvements.size()));
    // A relative move of both columns of every account in one statement: the change journal takes it
    // as a counter move, so two cashiers' postings to one account never make each other's commit fail.
    QString debits = QStringLiteral("DEBIT = DEBIT + CASE VAVUV_COMPTE_ID"),
            credits = QStringLiteral("CREDIT = CREDIT + CASE VAVUV_COMPTE_ID");
    NamedValues valeurs;
    std::vector<std::int64_t> bouges;
    for (const auto& [compte, net] : nets) {
        // Movements that cancel out, such as +50 and -50 on the same column, need no update of the
        // totals; their records are still inserted below.
        if (net.first == Currency() && net.second == Currency()) continue;
        // Numbered by the accounts kept, not by their place in nets, so a skipped account leaves
        // no gap. With 100 to debit on account 12 and 40 to credit on account 15, :cd0 is 12 and
        // :d0 is 100, :cc1 is 15 and :k1 is 40, and :k0 and :d1 are zero.
        const QString i = QString::number(bouges.size());
        debits += QStringLiteral(" WHEN :cd%1 THEN :d%1").arg(i);
        credits += QStringLiteral(" WHEN :cc%1 THEN :k%1").arg(i);
        valeurs.push_back({QStringLiteral("cd") + i, compte});
        valeurs.push_back({QStringLiteral("d") + i, net.first});
        valeurs.push_back({QStringLiteral("cc") + i, compte});
        valeurs.push_back({QStringLiteral("k") + i, net.second});
        bouges.push_back(compte);
    }
    // With every net at zero there would be no WHEN branch and no account for the condition, so
    // the statement is left out.
    if (!bouges.empty()) {
        const QString condition = db::InCondition(QStringLiteral("VAVUV_COMPTE_ID"), QStringLiteral("w"), bouges, valeurs);
        db::Run(dm_.MyConnection(), QStringLiteral("SET @qor_journal_cumul = 1"));
        try {
            db::Run(dm_.MyConnection(),
                    QStringLiteral("UPDATE REGIES_COMPTES SET %1 ELSE 0 END, %2 ELSE 0 END WHERE %3").arg(debits, credits, condition),
                    valeurs);
        } catch (...) {
            // The variable belongs to the session and a rollback does not reset it. It is cleared
            // on failure as well, or later updates on this connection would still run with it set.
            db::Run(dm_.MyConnection(), QStringLiteral("SET @qor_journal_cumul = NULL"));
            throw;
        }
        db::Run(dm_.MyConnection(), QStringLiteral("SET @qor_journal_cumul = NULL"));
    }
    // Every posting recorded against its operation, in one insert.
    QStringList lignesEcritures;
    NamedValues ecritures;
    for (std::size_t n = 0; n < mouvements.size(); ++n) {
        const TMouvementCompte& m = mouvements[n];
        const QString i = QString::number(n);
        lignesEcritures << QStringLiteral("(:id%1, :o%1, :c%1, :s%1, :m%1)").arg(i);
        ecritures.push_back({QStringLiteral("id") + i, ids[n]});
        ecritures.push_back({QStringLiteral("o") + i, m.operation});
        ecritures.push_back({QStringLiteral("c") + i, m.compte});
        ecritures.push_back({QStringLiteral("s") + i, MouvementDebit(m.type) ? QStringLiteral("D") : QStringLiteral("C")});
        ecritures.push_back({QStringLiteral("m") + i, m.montant});
    }
    db::Run(dm_.MyConnection(),
            QStringLiteral("INSERT INTO ECRITURES_COMPTES_REGIES (ECRITURE_COMPTE_VAVUV_ID, OPERATION_VAVUV_ID, "
                           "VAVUV_COMPTE_ID, SENS, MONTANT) VALUES ") +
                lignesEcritures.join(QStringLiteral(", ")),
            ecritures);
}

int TdmRegiesMod::GetNumeroCompte(std::int64_t compte) {
    return static_cast<int>(db::ScalarInteger(dm_.MyConnection(),
                                              QStringLiteral("SELECT NUMERO FROM REGIES_COMPTES WHERE VAVUV_COMPTE_ID = :id"),
                                              {{QStringLiteral("id"), compte}}));
}

// Should two accounts bear the same number, the lowest id is taken. GetSoldeCompte picks its row
// by the same rule, so the id and the balance speak of one account.
std::int64_t TdmRegiesMod::CompteDeNumero(int numero) {
    return db::ScalarInteger(dm_.MyConnection(),
                             QStringLiteral("SELECT VAVUV_COMPTE_ID FROM REGIES_COMPTES WHERE VAVUV_ID = :regie "
                                            "AND NUMERO = :n ORDER BY VAVUV_COMPTE_ID LIMIT 1"),
                             {{QStringLiteral("regie"), regie_.VAVUV_ID}, {QStringLiteral("n"), numero}});
}

// Tells the user, by a message, that the period must be closed before an entry is begun. It locks
// nothing; ControlerPeriodeOuverte is the check that throws. With no data module there is nothing
// to ask, and the answer is yes.
bool PeriodeOuverte(CoteSaisie cote) {
    TdmMain* dm = dmMain();
    if (!dm) return true;
    const TVavuv& regie = RegieCourante();
    // The snapshot is renewed only outside a transaction; within one, the caller's reads stay as
    // they are.
    if (!dm->InTransaction()) dm->RafraichirInstantane();
    TdmRegies regies(*dm, ContexteVavuv(regie));
    const bool ouverte = cote == CoteSaisie::Avances ? regies.PeriodeAvancesNonDepassee(regie.VAVUV_ID)
                                                     : regies.PeriodeRecettesNonDepassee(regie.VAVUV_ID);
    if (!ouverte) MessageDlgQOR(TdmRegiesMod::TextePeriodeDepassee(cote), mtInformation, mbOKOnly, 0);
    return ouverte;
}

QString TdmRegiesMod::TextePeriodeDepassee(CoteSaisie cote) {
    return cote == CoteSaisie::Avances ? QString::fromUtf8("Vous devez effectuer la fin de période d'avances.")
                                       : QString::fromUtf8("Vous devez effectuer la fin de période de recettes.");
}

// Stops an entry by exception when the side's period is exceeded or its row cannot be had. The
// shared lock lets several workstations pass together, yet inside a transaction it keeps a closing
// from changing the row until they have committed.
void TdmRegiesMod::ControlerPeriodeOuverte(CoteSaisie cote) {
    const bool avances = cote == CoteSaisie::Avances;
    QString depassee;
    try {
        // The row a closing of this side holds from its first page to its end (it sets the flag back
        // there), and a day's validation while it marks the period exceeded: read past the snapshot
        // so that what the other workstation committed meanwhile counts.
        depassee = db::ScalarString(dm_.MyConnection(),
                                    avances ? QStringLiteral("SELECT PERIODE_DEPASSEE FROM REGIES_AVANCES WHERE VAVUV_ID = :r "
                                                             "LOCK IN SHARE MODE WAIT 5")
                                            : QStringLiteral("SELECT PERIODE_DEPASSEE FROM REGIES_RECETTES WHERE VAVUV_ID = :r "
                                                             "LOCK IN SHARE MODE WAIT 5"),
                                    {{QStringLiteral("r"), regie_.VAVUV_ID}});
    } catch (const db::DbConflict& e) {
        const QString texte = avances ? QString::fromUtf8("La régie est en cours de fin de période d'avances sur un autre poste : "
                                                          "rien n'a été enregistré. Veuillez recommencer plus tard.")
                                      : QString::fromUtf8("La régie est en cours de fin de période de recettes sur un autre poste : "
                                                          "rien n'a été enregistré. Veuillez recommencer plus tard.");
        dm_.Log('W', QStringLiteral("ZID : ") + texte + QStringLiteral(" (") + e.text() + QLatin1Char(')'),
                QStringLiteral("TdmRegiesMod.ControlerPeriodeOuverte"));
        throw ERegieOccupee(texte);
    }
    // Only "O" refuses; any other content of the flag lets the entry through.
    if (depassee.trimmed() == QLatin1String("O")) throw EPeriodeDepassee(TextePeriodeDepassee(cote));
}

void TdmRegiesMod::ControlerDateTravail() {
    // A document bears the working date: one dated before a validated day would fall in a day
    // already closed. The refusal names the last validated day, so that the user knows which date to
    // take (read once the locking read found one).
    const db::NamedValues valeurs{{QStringLiteral("r"), regie_.VAVUV_ID},
                                  {QStringLiteral("fin"), QDateTime(ctx_.dateTravail, QTime(23, 59, 59))}};
    if (!db::Exists(dm_.MyConnection(),
                    QStringLiteral("SELECT 1 FROM JOURNEES WHERE VAVUV_ID = :r AND DATE_JOURNEE > :fin LIMIT 1 LOCK IN SHARE MODE"),
                    valeurs))
        return;
    const QString derniere = db::ScalarString(
        dm_.MyConnection(),
        QStringLiteral("SELECT DATE_FORMAT(MAX(DATE_JOURNEE), '%d/%m/%Y') FROM JOURNEES WHERE VAVUV_ID = :r AND DATE_JOURNEE > :fin"),
        valeurs);
    throw EQorError(dm_.GetMessageTexte(608) + QStringLiteral(" Dernière journée validée : %1.").arg(derniere));
}

// Gives the date the side's current period starts from and its periodicity. existe is set only
// when the cash office has a row for that side, so callers should test it before using the other
// fields.
TPeriodeCote TdmRegiesMod::LirePeriode(CoteSaisie cote) {
    // Before the side's first closing, its period runs from the reception of its habilitation.
    auto q = db::OpenStatement(
        dm_.MyConnection(),
        cote == CoteSaisie::Avances
            ? QStringLiteral("SELECT COALESCE((SELECT MAX(DATE_PERIODE) FROM PERIODES_AVANCES P WHERE P.VAVUV_ID = A.VAVUV_ID), "
                             "DATE_RECEPTION), PERIODICITE_AVANCE FROM REGIES_AVANCES A WHERE VAVUV_ID = :r")
            : QStringLiteral("SELECT COALESCE((SELECT MAX(DATE_PERIODE) FROM PERIODES_RECETTES P WHERE P.VAVUV_ID = R.VAVUV_ID), "
                             "DATE_RECEPTION), PERIODICITE_RECETTES FROM REGIES_RECETTES R WHERE VAVUV_ID = :r"),
        {{QStringLiteral("r"), regie_.VAVUV_ID}});
    TPeriodeCote p;
    if (q->IsEmpty()) return p;
    p.existe = true;
    p.derniere = q->Fields(0).AsDate();
    p.periodicite = static_cast<int>(q->Fields(1).AsInteger());
    return p;
}

// Turns a database conflict into the exception shown to the user, and logs the cause under the
// caller's tag. It returns the exception without throwing it: the throw is left to the caller.
ERegieOccupee TdmRegiesMod::regieOccupee(const db::DbConflict& e, const QString& tag) {
    const QString texte =
        dynamic_cast<const db::DbDeadlock*>(&e)
            ? QString::fromUtf8("Un autre poste enregistrait au même moment sur la régie : rien n'a été enregistré. "
                                "Veuillez recommencer.")
            : QString::fromUtf8("La régie est en cours de fin de période, de validation de journée ou d'édition du journal "
                                "général sur un autre poste : rien n'a été enregistré. Veuillez recommencer plus tard.");
    dm_.Log('W', QStringLiteral("ZID : ") + texte + QStringLiteral(" (") + e.text() + QLatin1Char(')'), tag);
    return ERegieOccupee(texte);
}

// Mode 2 gives the signed balance of account 531, debit minus credit, so the result can be
// negative.
Currency TdmRegiesMod::GetSoldeCaisse() { return GetSoldeCompte(531, 2); }

Currency TdmRegiesMod::GetSoldeCompte(int numero, int mode) {
    auto q = db::OpenStatement(dm_.MyConnection(),
                               QStringLiteral("SELECT DEBIT, CREDIT FROM REGIES_COMPTES WHERE VAVUV_ID = :regie "
                                              "AND NUMERO = :n ORDER BY VAVUV_COMPTE_ID LIMIT 1"),
                               {{QStringLiteral("regie"), regie_.VAVUV_ID}, {QStringLiteral("n"), numero}});
    if (q->IsEmpty()) return CalculerSolde(mode, Currency(), Currency());
    // CalculerSolde takes the credit first while the query returns the debit first, hence field 1
    // before field 0. Swapping them would reverse the sign in mode 2 and exchange modes 0 and 1.
    return CalculerSolde(mode, q->Fields(1).AsCurrency(), q->Fields(0).AsCurrency());
}

// Mode 0 is the debit balance and mode 1 the credit balance, both floored at zero; mode 2 is debit
// minus credit with its sign. With debit 120 and credit 500 they give 0, 380 and -380. An unknown
// mode gives zero.
Currency TdmRegiesMod::CalculerSolde(int mode, Currency credit, Currency debit) {
    const Currency zero;
    switch (mode) {
        case 0: return debit - credit > zero ? debit - credit : zero;
        case 1: return credit - debit > zero ? credit - debit : zero;
        case 2: return debit - credit;
        default: return zero;
    }
}

// The account shown in the header follows the kind of habilitation: receipts for 0, advances for
// 1, both joined by a dash for 2, nothing otherwise.
QString TdmRegiesMod::CompteEntete(const TVavuv& r) {
    switch (r.typeHabilitation) {
        case 0: return r.compteRecette;
        case 1: return r.compteAvance;
        case 2: return r.compteRecette + QStringLiteral(" - ") + r.compteAvance;
        default: return QString();
    }
}

// The plain form: it adds its own page header band and passes no function, so the account line is
// the fixed text of CompteEntete.
void TdmRegiesMod::PreparerDocument(report::Report& r, const QString& titre) {
    report::Band& entete = r.addBand(report::BandKind::PageHeader);
    entete.setHeight(kHauteurEntete);
    PreparerDocument(r, titre, entete, {});
}

// Lays out the header in a band the caller supplies. When compte is given, the account line is
// computed at rendering from the render context and can differ from one place in the document to
// another.
void TdmRegiesMod::PreparerDocument(report::Report& r, const QString& titre, report::Band& entete,
                                    std::function<QString(const report::RenderContext&)> compte) {
    using namespace report;
    // Positions are fractions of the width between the margins. On a page 210 wide with margins of
    // 10, that is 190: the right-hand column starts at 133 and the year, 25 further, at 158.
    const double largeur = r.pageSetup().size().width() - r.pageSetup().margins.left() - r.pageSetup().margins.right();
    const auto texte = [&](const QString& t, double x, double y, double w, bool gras = false) -> TextItem& {
        auto& item = entete.add<TextItem>(t, QRectF(x, y, w, 5));
        item.setBold(gras);
        return item;
    };
    texte(QStringLiteral("Académie de ") + regie_.academie, 0, 0, largeur * 0.6, true);
    texte(QStringLiteral("EXERCICE"), largeur * 0.7, 0, 25, true);
    texte(QString::number(ctx_.anneeExercice), largeur * 0.7 + 25, 0, 20);
    texte(QStringLiteral("ETABLISSEMENT : ") + regie_.ETABLISSEMENT_ID + QLatin1Char(' ') + regie_.PATRONYME +
              QLatin1Char(' ') + regie_.VILLE,
          0, 6, largeur * 0.7);
    const QString vavuv = QStringLiteral("VAVUV          :") + QLatin1Char(' ');
    if (compte)
        entete.addComputed([vavuv, compte = std::move(compte)](const RenderContext& x) -> ComputedValue { return vavuv + compte(x); },
                           QRectF(0, 12, largeur * 0.7, 5));
    else
        texte(vavuv + CompteEntete(regie_), 0, 12, largeur * 0.7);
    texte(QStringLiteral("REGISSEUR : ") + regie_.REGISSEUR, 0, 18, largeur * 0.7);
    texte(QStringLiteral("PAGE : "), largeur * 0.7, 18, 15);
    entete.add<SystemItem>(SystemValue::PageNumber, QRectF(largeur * 0.7 + 15, 18, 15, 5));
    auto& t = texte(titre, 0, 26, largeur, true);
    t.setAlignment(Qt::AlignHCenter);
    t.setStretch(true);
    *imprime_ = false;
    // The caller that commits only once the print completed reads the flag.
    QObject::connect(&r, &Report::printingCompleted, &r, [flag = imprime_] { *flag = true; });
}

}  // namespace qor::vavuv::posting
