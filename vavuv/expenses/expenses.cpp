/*
 * Keeps the expenses of a cash office that no validated day has taken yet: lists them, checks and
 * saves them with their lines, deletes them, maintains the suppliers and builds the printed list.
 * A dialog first loads an expense, which records the means, amounts, natures and a fingerprint as
 * they were stored; the save locks the rows, compares them with that record, repeats the checks
 * and then writes. Amounts go hand in hand with signed postings: the means' account follows the
 * expense, the nature's account follows each line, and a change posts only the difference.
 * Suppliers work the same way, with the loaded fingerprint and id held in the module between
 * loading and saving.
 */
#include "vavuv/expenses/expenses.h"

#include <map>

#include "framework/amount_decimals.h"
#include "framework/exceptions.h"
#include "framework/main_data_module.h"
#include "framework/tools.h"
#include "framework/transaction_guard.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"
#include "platform/report/data_source.h"
#include "platform/report/report.h"
#include "platform/report/report_items.h"

namespace qor::vavuv::expenses {

using posting::ECompteVavuv;

namespace {

// The shared body of the pending queries: an expense is pending while its operation has no
// JOURNEE_ID. The joins are inner, so an expense lacking its operation, means or supplier is not
// listed. Callers append conditions and an order, rely on the aliases D, O, M and F, and must bind
// :regie. DocumentDepenses cuts this text at its first " WHERE ", so that word must stay
// surrounded by spaces and appear once.
const QString kEnAttente = QStringLiteral(
    "FROM DEPENSES_REGIES D JOIN OPERATIONS_REGIES O ON O.OPERATION_VAVUV_ID = D.OPERATION_VAVUV_ID "
    "JOIN MOYENS_REGLEMENTS_REGIES M ON M.MOYEN_REGLEMENT_VAVUV_ID = D.MOYEN_REGLEMENT_VAVUV_ID "
    "JOIN FOURNISSEURS_REGIES F ON F.FOURNISSEUR_VAVUV_ID = D.FOURNISSEUR_VAVUV_ID "
    "WHERE D.VAVUV_ID = :regie AND O.JOURNEE_ID IS NULL");

// Floors a balance at zero: -20 gives 0, 35 stays 35.
Currency plancher(Currency c) { return c < Currency() ? Currency() : c; }

}  // namespace

// The ceiling of one card-paid line, chosen by the geographic code in either case. A code other
// than M, D or T gives zero, and since controler refuses a line above the ceiling, a positive card
// line is then refused.
Currency LimiteCarte(QChar code) {
    const QChar c = code.toUpper();
    if (c == QLatin1Char('M') || c == QLatin1Char('D')) return Currency::fromUnits(5000);
    if (c == QLatin1Char('T')) return Currency::fromUnits(600000);
    return Currency();
}

// What is left to share out for the next line. With an amount of 100 and lines of 30, 20 and a
// deleted 50, the deleted one is ignored and 50 is proposed; with lines reaching 120 the remainder
// of -20 becomes 0.
Currency MontantPropose(Currency montant, const std::vector<TLignedepense>& lignes) {
    Currency reste = montant;
    for (const TLignedepense& l : lignes)
        if (l.etat != TLignedepense::kSupprimee) reste -= l.montant;
    return plancher(reste);
}

// Selection 1 filters on the means' code, 2 on the supplier's name, 3 on the exact amount, and
// another value keeps the whole pending list; only the argument that the selection needs is read.
// Sort 1 goes by means, 2 by supplier, another value by number. DocumentDepenses uses the same
// codes, so the two must change together for the print to match the list.
std::vector<DepenseListee> TdmdepenseRegisseur::ChargerDepenses(int selection, int tri, Currency montant,
                                                                const QString& valeur) {
    // The values are bound by name and added along with their condition, so the list holds just
    // the parameters that the final text mentions.
    db::NamedValues v{{QStringLiteral("regie"), regie_.VAVUV_ID}};
    QString sql = QStringLiteral(
                      "SELECT D.DEPENSE_VAVUV_ID, D.NUMERO, F.RAISON_SOCIALE, D.MONTANT, M.CODE, D.DATE_DEPENSE, M.LIBELLE, "
                      "M.VAVUV_COMPTE_ID, D.MOYEN_REGLEMENT_VAVUV_ID, D.OPERATION_VAVUV_ID ") +
                  kEnAttente;
    if (selection == 1) {
        sql += QStringLiteral(" AND M.CODE = :valeur");
        v.push_back({QStringLiteral("valeur"), valeur});
    } else if (selection == 2) {
        sql += QStringLiteral(" AND F.RAISON_SOCIALE = :valeur");
        v.push_back({QStringLiteral("valeur"), valeur});
    } else if (selection == 3) {
        sql += QStringLiteral(" AND D.MONTANT = :montant");
        v.push_back({QStringLiteral("montant"), montant});
    }
    // The number closes each order, so that expenses of one means or one supplier keep a steady
    // sequence.
    sql += tri == 1   ? QStringLiteral(" ORDER BY M.CODE, M.LIBELLE, D.NUMERO")
           : tri == 2 ? QStringLiteral(" ORDER BY F.RAISON_SOCIALE, D.NUMERO")
                      : QStringLiteral(" ORDER BY D.NUMERO");
    std::vector<DepenseListee> rows;
    auto q = db::OpenStatement(dm_.MyConnection(), sql, v);
    for (q->First(); !q->Eof(); q->Next()) {
        DepenseListee r;
        // Fields are read by position: a column added to the SELECT above anywhere but at its end
        // shifts these indexes.
        r.DEPENSE_VAVUV_ID = q->Fields(0).AsLargeInt();
        r.NUMERO = q->Fields(1).AsInteger();
        r.RAISON_SOCIALE = q->Fields(2).AsString();
        r.MONTANT = q->Fields(3).AsCurrency();
        r.codeMoyen = q->Fields(4).AsString();
        r.DATE_DEPENSE = q->Fields(5).AsDateTime();
        r.libelleMoyen = q->Fields(6).AsString();
        r.compteMoyen = q->Fields(7).AsLargeInt();
        r.MOYEN_REGLEMENT_VAVUV_ID = q->Fields(8).AsLargeInt();
        r.OPERATION_VAVUV_ID = q->Fields(9).AsLargeInt();
        rows.push_back(r);
    }
    return rows;
}

// Reads the whole pending list without filter and scans it, so false means not pending any more as
// well as unknown. The result pointer may be null when only the existence matters, and it is left
// untouched when nothing is found.
bool TdmdepenseRegisseur::ChercherDepense(std::int64_t id, DepenseListee* trouvee) {
    for (const DepenseListee& r : ChargerDepenses(0, 0, Currency(), QString()))
        if (r.DEPENSE_VAVUV_ID == id) {
            if (trouvee) *trouvee = r;
            return true;
        }
    return false;
}

// Loads the lines by nature code, in the unchanged state. The amount and the nature are each
// stored twice: the dialog edits one copy, while montantCharge and natureCharge keep the stored
// values that verifierInchangee compares and ecrireLignes posts back.
Lignes TdmdepenseRegisseur::ChargerLignes(std::int64_t depense) {
    Lignes lignes;
    auto q = db::OpenStatement(dm_.MyConnection(),
                               QStringLiteral("SELECT L.LIGNE_DEPENSE_VAVUV_ID, N.CODE, L.MONTANT, L.LIBELLE, L.SERVICE, "
                                              "L.NATURE_DEPENSE_VAVUV_ID FROM LIGNES_DEPENSES_REGIES L JOIN "
                                              "NATURES_DEPENSES_REGIES N ON N.NATURE_DEPENSE_VAVUV_ID = L.NATURE_DEPENSE_VAVUV_ID "
                                              "WHERE L.DEPENSE_VAVUV_ID = :d ORDER BY N.CODE"),
                               {{QStringLiteral("d"), depense}});
    for (q->First(); !q->Eof(); q->Next()) {
        TLignedepense l;
        l.etat = TLignedepense::kInchangee;
        l.LIGNE_DEPENSE_VAVUV_ID = q->Fields(0).AsLargeInt();
        l.code = q->Fields(1).AsString();
        l.montant = l.montantCharge = q->Fields(2).AsCurrency();
        l.reference = q->Fields(3).AsString();
        l.service = q->Fields(4).AsString();
        l.NATURE_DEPENSE_VAVUV_ID = l.natureCharge = q->Fields(5).AsLargeInt();
        lignes.push_back(l);
    }
    return lignes;
}

// Refreshes the caller's row when the expense is still pending; otherwise the row stays as it was
// and a later save is refused by verifierInchangee. The expense is reset, then receives its
// identity and the loaded means and amount; the amount, means and supplier being edited are not
// filled here.
Lignes TdmdepenseRegisseur::ChargerDepense(DepenseListee& ligne, TDepense& d) {
    DepenseListee stockee;
    if (ChercherDepense(ligne.DEPENSE_VAVUV_ID, &stockee)) ligne = stockee;
    d = TDepense{};
    d.DEPENSE_VAVUV_ID = ligne.DEPENSE_VAVUV_ID;
    d.moyenCharge = ligne.MOYEN_REGLEMENT_VAVUV_ID;
    d.montantCharge = ligne.MONTANT;
    d.OPERATION_VAVUV_ID = ligne.OPERATION_VAVUV_ID;
    d.NUMERO = ligne.NUMERO;
    // The whole expense row and its lines: a supplier, a service or a reference another
    // workstation changed since is seen by the save, not only the means, amount and natures.
    const db::NamedValues v{{QStringLiteral("d"), ligne.DEPENSE_VAVUV_ID}};
    // Taken before the lines are read: a line changed between the two reads then differs from the
    // fingerprint and the save refuses it. In the reverse order the fingerprint would already hold
    // the change while the dialog showed the old line.
    d.empreinte.Charger(dm_.MyConnection(),
                        {{QStringLiteral("SELECT * FROM DEPENSES_REGIES WHERE DEPENSE_VAVUV_ID = :d"), v},
                         {QStringLiteral("SELECT * FROM LIGNES_DEPENSES_REGIES WHERE DEPENSE_VAVUV_ID = :d ORDER BY "
                                         "LIGNE_DEPENSE_VAVUV_ID"),
                          v}});
    return ChargerLignes(ligne.DEPENSE_VAVUV_ID);
}

// The difference is not floored here: a negative result means that the figure of account 600
// exceeds that of account 543.
Currency TdmdepenseRegisseur::SoldeDisponibleAvance() {
    return GetSoldeCompte(543, 1) - GetSoldeCompte(600, 0);
}

namespace {

// The balances the advance check reads: locked inside a save, so that two expenses saved at once
// are checked one after the other, each on what the other committed.
struct SoldesAvance {
    Currency debit600, credit543;
};

// Returns the credit balance of account 543 and the debit balance of account 600, each floored at
// zero. With 543 at debit 200 and credit 1000, and 600 at debit 300 and credit 50, it gives 800
// and 250. An account that is missing leaves its balance at zero. Locking has a use only inside a
// transaction, which would hold the rows until the commit.
SoldesAvance lireSoldes(db::Connection& c, int regie, bool verrou) {
    SoldesAvance s;
    auto q = db::OpenStatement(c,
                               QStringLiteral("SELECT NUMERO, DEBIT, CREDIT FROM REGIES_COMPTES WHERE VAVUV_ID = :regie "
                                              "AND NUMERO IN (543, 600) ORDER BY VAVUV_COMPTE_ID") +
                                   (verrou ? QStringLiteral(" FOR UPDATE") : QString()),
                               {{QStringLiteral("regie"), regie}});
    // Several accounts may carry the same number: the one with the lowest id counts and the
    // following ones are ignored. The query's order by id makes that choice the same at each call.
    bool vu543 = false, vu600 = false;
    for (q->First(); !q->Eof(); q->Next()) {
        const int numero = q->Fields(0).AsInteger();
        const Currency debit = q->Fields(1).AsCurrency(), credit = q->Fields(2).AsCurrency();
        if (numero == 543 && !vu543) {
            s.credit543 = plancher(credit - debit);
            vu543 = true;
        } else if (numero == 600 && !vu600) {
            s.debit600 = plancher(debit - credit);
            vu600 = true;
        }
    }
    return s;
}

// Applies the rules in a fixed order and returns the first refusal only; an empty Refus means
// accepted. Called without locks for the dialog and with locked balances by the save, so both give
// the same message for the same data.
Refus controler(TdmMain& dm, TdmdepenseRegisseur& dep, const TDepense& d, const Lignes& lignes, bool modification,
                const SoldesAvance& soldes, QChar codeGeo) {
    // Pairs the message number with its text, so that the caller can show one and test the other.
    const auto refus = [&](int n) { return Refus{n, dm.GetMessageTexte(n)}; };
    // Deleted lines stay in the list until the save, so they are left out of both the total and
    // the test that at least one line remains.
    bool uneLigne = false;
    Currency total;
    for (const TLignedepense& l : lignes)
        if (l.etat != TLignedepense::kSupprimee) {
            uneLigne = true;
            total += l.montant;
        }
    if (!uneLigne) return refus(549);
    if (d.FOURNISSEUR_VAVUV_ID <= 0) return refus(557);
    if (d.MOYEN_REGLEMENT_VAVUV_ID <= 0) return refus(567);
    if (d.MONTANT == Currency()) return refus(376);
    // The lines must add up exactly to the expense: 60 and 40 pass for 100, 60 and 39.99 do not.
    // Means and lines are posted to different accounts, and this equality keeps the two sides
    // level.
    if (total != d.MONTANT) return refus(611);
    // A modification weighs only what it adds, because the stored amount is already in the
    // balances. With balances of 250 and 800, a new expense of 600 gives 850 and is refused; an
    // expense going from 500 to 600 counts for 100, gives 350 and passes. Reaching the balance
    // exactly is accepted.
    const Currency hausse = modification ? d.MONTANT - d.montantCharge : d.MONTANT;
    if (soldes.debit600 + hausse > soldes.credit543) return refus(555);
    // The two ceilings exclude each other: a card payment is held to the ceiling of the geographic
    // code, another means to the maximum of each line's nature. Both apply line by line, not to
    // the expense's total, and a line equal to its ceiling passes.
    if (dep.EstCarte(d.MOYEN_REGLEMENT_VAVUV_ID)) {
        const Currency limite = LimiteCarte(codeGeo);
        for (const TLignedepense& l : lignes)
            if (l.etat != TLignedepense::kSupprimee && l.montant > limite)
                return Refus{0, QStringLiteral("Le montant par opération des paiements par carte bancaire ne doit pas excéder ") +
                                    MontantToStr(limite)};
    } else {
        for (const TLignedepense& l : lignes)
            if (l.etat != TLignedepense::kSupprimee && l.montant > dep.GetMontantMaxNature(l.NATURE_DEPENSE_VAVUV_ID))
                return refus(556);
    }
    return {};
}

}  // namespace

// A check for the dialog, on balances read without a lock: another save may change them before
// this one is confirmed. An acceptance here is therefore provisional, and enregistrer runs the
// same rules again on locked rows.
Refus TdmdepenseRegisseur::ControlerDepense(const TDepense& d, const Lignes& lignes, bool modification) {
    return controler(dm_, *this, d, lignes, modification, lireSoldes(dm_.MyConnection(), regie_.VAVUV_ID, false),
                     ctx_.codeMetropole);
}

// Compares the stored expense with what was loaded and locks its rows, so it must run inside the
// save's transaction for the comparison to hold until the writes. It throws EConcurrence rather
// than returning a refusal: message 543 when the expense is gone, validated or of another cash
// office, 240 when its content differs.
void TdmdepenseRegisseur::verifierInchangee(TDepense& d, const Lignes& lignes) {
    const auto change = [&] { return EConcurrence(dm_.GetMessageTexte(240)); };
    auto q = db::OpenStatement(dm_.MyConnection(),
                               QStringLiteral("SELECT D.MOYEN_REGLEMENT_VAVUV_ID, D.MONTANT, D.OPERATION_VAVUV_ID, D.NUMERO FROM DEPENSES_REGIES D JOIN "
                                              "OPERATIONS_REGIES O ON O.OPERATION_VAVUV_ID = D.OPERATION_VAVUV_ID "
                                              "WHERE D.DEPENSE_VAVUV_ID = :d AND D.VAVUV_ID = :regie AND O.JOURNEE_ID IS NULL "
                                              "FOR UPDATE"),
                               {{QStringLiteral("d"), d.DEPENSE_VAVUV_ID}, {QStringLiteral("regie"), regie_.VAVUV_ID}});
    if (q->IsEmpty()) throw EConcurrence(dm_.GetMessageTexte(543));
    // These two values are the base of the differences posted later. If the stored amount were 120
    // while the dialog had loaded 100, raising it to 130 would post 30 instead of 10.
    if (q->Fields(0).AsLargeInt() != d.moyenCharge || q->Fields(1).AsCurrency() != d.montantCharge) throw change();
    // The operation and the number are the stored ones, whatever the caller held.
    d.OPERATION_VAVUV_ID = q->Fields(2).AsLargeInt();
    d.NUMERO = q->Fields(3).AsInteger();
    // Stored lines by id, each with its nature and amount, to be matched with the loaded ones
    // whatever their order.
    std::map<std::int64_t, std::pair<std::int64_t, Currency>> stockees;
    auto l = db::OpenStatement(dm_.MyConnection(),
                               QStringLiteral("SELECT LIGNE_DEPENSE_VAVUV_ID, NATURE_DEPENSE_VAVUV_ID, MONTANT FROM "
                                              "LIGNES_DEPENSES_REGIES WHERE DEPENSE_VAVUV_ID = :d FOR UPDATE"),
                               {{QStringLiteral("d"), d.DEPENSE_VAVUV_ID}});
    for (l->First(); !l->Eof(); l->Next())
        stockees[l->Fields(0).AsLargeInt()] = {l->Fields(1).AsLargeInt(), l->Fields(2).AsCurrency()};
    // Counts the lines that came from the database. A line marked deleted still counts here, so
    // the dialog must mark it and not drop it from the list: with three stored lines and only two
    // handed back, the counts differ and the save is refused.
    std::size_t chargees = 0;
    for (const TLignedepense& x : lignes) {
        // A negative id belongs to a line never stored, or one whose deletion is already written;
        // neither has a stored row to match.
        if (x.LIGNE_DEPENSE_VAVUV_ID < 0) continue;
        ++chargees;
        const auto it = stockees.find(x.LIGNE_DEPENSE_VAVUV_ID);
        if (it == stockees.end() || it->second.first != x.natureCharge || it->second.second != x.montantCharge)
            throw change();
    }
    // A line another user added meanwhile is a change too.
    if (chargees != stockees.size()) throw change();
}

// One more than the highest number of this cash office, and 1 when it has no expense. Gaps are not
// filled: after 1, 2 and 5 comes 6. Once the last expense is deleted its number can be given
// again. enregistrer calls it while holding the cash office's row.
int TdmdepenseRegisseur::numeroSuivant() {
    return static_cast<int>(db::ScalarInteger(dm_.MyConnection(),
                                              QStringLiteral("SELECT COALESCE(MAX(NUMERO), 0) + 1 FROM DEPENSES_REGIES "
                                                             "WHERE VAVUV_ID = :regie FOR UPDATE"),
                                              {{QStringLiteral("regie"), regie_.VAVUV_ID}}));
}

// Writes each line according to its state and posts the matching movement on the nature's account.
// The expense must already have its id and its operation, since both are used here. In the switch,
// break leads to the refresh of the loaded values at the bottom, while continue goes straight to
// the next line.
void TdmdepenseRegisseur::ecrireLignes(const TDepense& d, Lignes& lignes) {
    for (TLignedepense& l : lignes) {
        switch (l.etat) {
            case TLignedepense::kNouvelle:
                // The id is drawn before the insert and kept in the line, so that a later save of
                // the same dialog finds the stored row.
                l.LIGNE_DEPENSE_VAVUV_ID = dm_.GetNewId();
                db::Run(dm_.MyConnection(),
                        QStringLiteral("INSERT INTO LIGNES_DEPENSES_REGIES (LIGNE_DEPENSE_VAVUV_ID, DEPENSE_VAVUV_ID, "
                                       "NATURE_DEPENSE_VAVUV_ID, MONTANT, SERVICE, LIBELLE) VALUES (:id, :d, :n, :m, :s, :l)"),
                        {{QStringLiteral("id"), l.LIGNE_DEPENSE_VAVUV_ID},
                         {QStringLiteral("d"), d.DEPENSE_VAVUV_ID},
                         {QStringLiteral("n"), l.NATURE_DEPENSE_VAVUV_ID},
                         {QStringLiteral("m"), l.montant},
                         {QStringLiteral("s"), l.service},
                         {QStringLiteral("l"), l.reference}});
                // A new line has nothing posted yet, so its whole amount goes to the account.
                MouvementerCompte(GetCompteNature(l.NATURE_DEPENSE_VAVUV_ID), posting::kNatureDepense, l.montant,
                                  d.OPERATION_VAVUV_ID);
                break;
            case TLignedepense::kSupprimee:
                // Typed then deleted before any save, or deleted by an earlier one: there is no
                // row to delete and nothing to give back.
                if (l.LIGNE_DEPENSE_VAVUV_ID < 0) continue;
                db::Run(dm_.MyConnection(), QStringLiteral("DELETE FROM LIGNES_DEPENSES_REGIES WHERE LIGNE_DEPENSE_VAVUV_ID = :id"),
                        {{QStringLiteral("id"), l.LIGNE_DEPENSE_VAVUV_ID}});
                // Gives back the loaded amount to the loaded nature's account. The line may have
                // been edited before it was deleted, and its current amount and nature were never
                // posted.
                MouvementerCompte(GetCompteNature(l.natureCharge), posting::kNatureDepense, -l.montantCharge,
                                  d.OPERATION_VAVUV_ID);
                // The line stays in the list as deleted; the negative id keeps a second save from
                // deleting and posting it back again.
                l.LIGNE_DEPENSE_VAVUV_ID = -1;
                continue;
            case TLignedepense::kModifiee:
                db::Run(dm_.MyConnection(),
                        QStringLiteral("UPDATE LIGNES_DEPENSES_REGIES SET NATURE_DEPENSE_VAVUV_ID = :n, MONTANT = :m, "
                                       "SERVICE = :s, LIBELLE = :l WHERE LIGNE_DEPENSE_VAVUV_ID = :id"),
                        {{QStringLiteral("id"), l.LIGNE_DEPENSE_VAVUV_ID},
                         {QStringLiteral("n"), l.NATURE_DEPENSE_VAVUV_ID},
                         {QStringLiteral("m"), l.montant},
                         {QStringLiteral("s"), l.service},
                         {QStringLiteral("l"), l.reference}});
                // Same nature, same account: going from 100 to 120 posts 20, and from 100 to 70
                // posts -30.
                if (l.NATURE_DEPENSE_VAVUV_ID == l.natureCharge) {
                    MouvementerCompte(GetCompteNature(l.natureCharge), posting::kNatureDepense, l.montant - l.montantCharge,
                                      d.OPERATION_VAVUV_ID);
                } else {
                    // Another nature: the former account gives back the old amount and the new one
                    // takes the new amount in full. A line of 100 moved to another nature as 120
                    // posts -100 on the first and 120 on the second.
                    MouvementerCompte(GetCompteNature(l.natureCharge), posting::kNatureDepense, -l.montantCharge,
                                      d.OPERATION_VAVUV_ID);
                    MouvementerCompte(GetCompteNature(l.NATURE_DEPENSE_VAVUV_ID), posting::kNatureDepense, l.montant,
                                      d.OPERATION_VAVUV_ID);
                }
                break;
            // An unchanged line has neither a row to write nor a movement to post.
            default: continue;
        }
        // What was just written becomes the new base, so a second save from the same dialog posts
        // only what changes from here on.
        l.etat = TLignedepense::kInchangee;
        l.montantCharge = l.montant;
        l.natureCharge = l.NATURE_DEPENSE_VAVUV_ID;
    }
}

// The entry for callers: the work is handed to Ecrire, and the private method of the same name in
// lower case opens and commits the transaction. On return the expense and its lines carry their
// new ids, number and loaded values.
void TdmdepenseRegisseur::Enregistrer(TDepense& depense, Lignes& lignesDialogue) {
    Ecrire(QStringLiteral("TfrmDetailDepenseRegisseur.Modifier"), [&] { enregistrer(depense, lignesDialogue); });
}

// Takes only the id: the amounts and accounts to give back are looked up by the private method.
void TdmdepenseRegisseur::SupprimerDepense(std::int64_t id) {
    Ecrire(QStringLiteral("TfrmVisuDepenseRegisseur.Delete"), [&] { supprimerDepense(id); });
}

// The order matters: lock the cash office, prove the stored rows unchanged, check the advance,
// then write. Each refusal is an exception thrown before the commit. An expense with a positive id
// is modified, another one is created.
void TdmdepenseRegisseur::enregistrer(TDepense& depense, Lignes& lignesDialogue) {
    // Worked on copies: a refused save leaves the dialog's expense and lines as typed.
    TDepense d = depense;
    Lignes lignes = lignesDialogue;
    const bool modification = d.DEPENSE_VAVUV_ID > 0;
    TransactionGuard t(dm_);
    ControlerDecimales(d.MONTANT, ctx_, QStringLiteral("Montant"));
    // Deleted lines are passed over: their amount is not written, so its decimals do not matter.
    for (const TLignedepense& l : lignes)
        if (l.etat != TLignedepense::kSupprimee) ControlerDecimales(l.montant, ctx_, QStringLiteral("Montant de la ligne"));
    // The cash office's row serialises its expense saves: the number and the advance are read after
    // the other workstation's save committed.
    db::Run(dm_.MyConnection(), QStringLiteral("SELECT VAVUV_ID FROM REGIES WHERE VAVUV_ID = :regie FOR UPDATE"),
            {{QStringLiteral("regie"), regie_.VAVUV_ID}});
    // Comes before the advance check, which works out the increase from montantCharge: that value
    // has to be proved equal to the stored amount first. It also sets the operation and number
    // that the postings below use.
    if (modification) {
        verifierInchangee(d, lignes);
        d.empreinte.Verifier(dm_.MyConnection(), dm_.GetMessageTexte(240));
    }
    // The balances must be read before the first posting of this save. Read later, they would
    // already contain the expense and controler would add it a second time.
    const Refus r = controler(dm_, *this, d, lignes, modification, lireSoldes(dm_.MyConnection(), regie_.VAVUV_ID, true),
                              ctx_.codeMetropole);
    // The refusal becomes an exception carrying the same text and number that ControlerDepense
    // gives the dialog.
    if (!r.Accepte()) throw ECompteVavuv(r.texte, r.message);
    // An optional hook, run inside the transaction once the expense is accepted and before its
    // first write. An exception thrown by it abandons the save.
    if (avantEcriture) avantEcriture();
    // What the list's opening checked, again on the committed rows: a period found exceeded, or a
    // day validated past the working date, on another workstation meanwhile refuses the expense.
    ControlerPeriodeOuverte(posting::CoteSaisie::Avances);
    // Still ahead of the first write, so that a refusal on the date comes before an operation is
    // created or an account moved.
    ControlerDateTravail();
    if (!modification) {
        // The operation comes first, because the expense row and the postings carry its id.
        d.OPERATION_VAVUV_ID = CreerOperation(20, 200, d.MOYEN_REGLEMENT_VAVUV_ID);
        d.DEPENSE_VAVUV_ID = dm_.GetNewId();
        // The expense is dated on the working date at midnight, not on the machine's clock.
        d.DATE_DEPENSE = QDateTime(ctx_.dateTravail, QTime(0, 0));
        d.NUMERO = numeroSuivant();
        // At most eleven inserts: starting from 12, the numbers 12 to 22 are tried, and a
        // duplicate on the last is passed on to the caller. Only the number changes between tries;
        // the ids stay the same.
        for (int essai = 0;; ++essai) {
            try {
                db::Run(dm_.MyConnection(),
                        QStringLiteral("INSERT INTO DEPENSES_REGIES (DEPENSE_VAVUV_ID, OPERATION_VAVUV_ID, "
                                       "MOYEN_REGLEMENT_VAVUV_ID, FOURNISSEUR_VAVUV_ID, VAVUV_ID, NUMERO, MONTANT, DATE_DEPENSE) "
                                       "VALUES (:id, :op, :moyen, :f, :regie, :numero, :m, :date)"),
                        {{QStringLiteral("id"), d.DEPENSE_VAVUV_ID},
                         {QStringLiteral("op"), d.OPERATION_VAVUV_ID},
                         {QStringLiteral("moyen"), d.MOYEN_REGLEMENT_VAVUV_ID},
                         {QStringLiteral("f"), d.FOURNISSEUR_VAVUV_ID},
                         {QStringLiteral("regie"), regie_.VAVUV_ID},
                         {QStringLiteral("numero"), d.NUMERO},
                         {QStringLiteral("m"), d.MONTANT},
                         {QStringLiteral("date"), d.DATE_DEPENSE}});
                break;
            } catch (const db::DbDuplicateKey&) {
                // A number another save took meanwhile: the next one.
                if (essai >= 10) throw;
                ++d.NUMERO;
            }
        }
        // The means' account takes the total once, while ecrireLignes spreads the same total over
        // the natures' accounts.
        MouvementerCompte(GetCompteMoyenReglement(d.MOYEN_REGLEMENT_VAVUV_ID), posting::kMoyenDepense, d.MONTANT,
                          d.OPERATION_VAVUV_ID);
    } else {
        // The number, the date and the operation are not part of the update: they stay those given
        // at creation.
        db::Run(dm_.MyConnection(),
                QStringLiteral("UPDATE DEPENSES_REGIES SET MONTANT = :m, FOURNISSEUR_VAVUV_ID = :f, "
                               "MOYEN_REGLEMENT_VAVUV_ID = :moyen WHERE DEPENSE_VAVUV_ID = :id"),
                {{QStringLiteral("id"), d.DEPENSE_VAVUV_ID},
                 {QStringLiteral("m"), d.MONTANT},
                 {QStringLiteral("f"), d.FOURNISSEUR_VAVUV_ID},
                 {QStringLiteral("moyen"), d.MOYEN_REGLEMENT_VAVUV_ID}});
        // With the same means only the difference is posted: 100 becoming 130 posts 30.
        if (d.MOYEN_REGLEMENT_VAVUV_ID == d.moyenCharge) {
            MouvementerCompte(GetCompteMoyenReglement(d.MOYEN_REGLEMENT_VAVUV_ID), posting::kMoyenDepense,
                              d.MONTANT - d.montantCharge, d.OPERATION_VAVUV_ID);
        } else {
            // Another means: its account takes the whole amount, the former one gives back what it had.
            MouvementerCompte(GetCompteMoyenReglement(d.moyenCharge), posting::kMoyenDepense, -d.montantCharge,
                              d.OPERATION_VAVUV_ID);
            // With the example of 100 paid by one means becoming 130 by another, the former
            // account has just received -100 and the new one receives 130, not 30.
            MouvementerCompte(GetCompteMoyenReglement(d.MOYEN_REGLEMENT_VAVUV_ID), posting::kMoyenDepense, d.MONTANT,
                              d.OPERATION_VAVUV_ID);
            // The means is stored on the operation as well as on the expense, and the two must
            // name the same one.
            db::Run(dm_.MyConnection(),
                    QStringLiteral("UPDATE OPERATIONS_REGIES SET MOYEN_REGLEMENT_VAVUV_ID = :moyen WHERE OPERATION_VAVUV_ID = :op"),
                    {{QStringLiteral("moyen"), d.MOYEN_REGLEMENT_VAVUV_ID}, {QStringLiteral("op"), d.OPERATION_VAVUV_ID}});
        }
    }
    // Runs after both branches, when the operation id is known: created above for a new expense,
    // read from the stored row for a modified one.
    ecrireLignes(d, lignes);
    // A new expense read nothing when loaded and reads nothing here.
    const QByteArray apres = d.empreinte.Relire(dm_.MyConnection());
    // The fingerprint is read again just before the commit, inside the transaction, so it includes
    // this save's own writes. Read after it, it could take in another workstation's change, which
    // the next save would then fail to notice.
    t.Commit();
    d.empreinte.Adopter(apres);
    // The saved means and amount become the base of the next save, as ecrireLignes did for the
    // lines.
    d.moyenCharge = d.MOYEN_REGLEMENT_VAVUV_ID;
    d.montantCharge = d.MONTANT;
    // The caller's objects are replaced only once the commit has succeeded. A new expense now has
    // a positive id, so saving the same dialog again is a modification.
    depense = d;
    lignesDialogue = lignes;
}

// Undoes an expense completely: gives back the lines' and the means' amounts, then removes the
// rows that depend on others before those they depend on. It does not compare with what the user
// saw; it refuses only an expense that is gone, validated or of another cash office.
void TdmdepenseRegisseur::supprimerDepense(std::int64_t id) {
    TransactionGuard t(dm_);
    // The amounts taken back are those stored, read under lock, never those a list showed.
    auto q = db::OpenStatement(dm_.MyConnection(),
                               QStringLiteral("SELECT D.OPERATION_VAVUV_ID, D.MONTANT, D.MOYEN_REGLEMENT_VAVUV_ID FROM "
                                              "DEPENSES_REGIES D JOIN OPERATIONS_REGIES O ON O.OPERATION_VAVUV_ID = "
                                              "D.OPERATION_VAVUV_ID WHERE D.DEPENSE_VAVUV_ID = :d AND D.VAVUV_ID = :regie "
                                              "AND O.JOURNEE_ID IS NULL FOR UPDATE"),
                               {{QStringLiteral("d"), id}, {QStringLiteral("regie"), regie_.VAVUV_ID}});
    if (q->IsEmpty()) throw EConcurrence(dm_.GetMessageTexte(543));
    // Copied now, because the row they come from is deleted further down.
    const std::int64_t operation = q->Fields(0).AsLargeInt();
    const Currency montant = q->Fields(1).AsCurrency();
    const std::int64_t moyen = q->Fields(2).AsLargeInt();
    // Each line is read with its nature's account, and the amounts are taken back before the lines
    // are deleted: afterwards nothing would tell which accounts they had moved.
    auto l = db::OpenStatement(dm_.MyConnection(),
                               QStringLiteral("SELECT L.LIGNE_DEPENSE_VAVUV_ID, N.VAVUV_COMPTE_ID, L.MONTANT FROM "
                                              "LIGNES_DEPENSES_REGIES L JOIN NATURES_DEPENSES_REGIES N ON "
                                              "N.NATURE_DEPENSE_VAVUV_ID = L.NATURE_DEPENSE_VAVUV_ID WHERE "
                                              "L.DEPENSE_VAVUV_ID = :d ORDER BY L.LIGNE_DEPENSE_VAVUV_ID FOR UPDATE"),
                               {{QStringLiteral("d"), id}});
    // Two lines of 60 and 40 post -60 and -40 on their natures' accounts.
    for (l->First(); !l->Eof(); l->Next())
        MouvementerCompte(l->Fields(1).AsLargeInt(), posting::kNatureDepense, -l->Fields(2).AsCurrency(), operation);
    db::Run(dm_.MyConnection(), QStringLiteral("DELETE FROM LIGNES_DEPENSES_REGIES WHERE DEPENSE_VAVUV_ID = :d"),
            {{QStringLiteral("d"), id}});
    db::Run(dm_.MyConnection(), QStringLiteral("DELETE FROM DEPENSES_REGIES WHERE DEPENSE_VAVUV_ID = :d"),
            {{QStringLiteral("d"), id}});
    // The counterpart of the lines: the same 100 is taken back from the means' account in one
    // movement. It has to precede the deletion of the postings' record, as it is made under the
    // same operation.
    MouvementerCompte(GetCompteMoyenReglement(moyen), posting::kMoyenDepense, -montant, operation);
    // The postings' record goes with its operation: the accounts' cumulatives are back where they were.
    db::Run(dm_.MyConnection(), QStringLiteral("DELETE FROM ECRITURES_COMPTES_REGIES WHERE OPERATION_VAVUV_ID = :op"),
            {{QStringLiteral("op"), operation}});
    // The operation goes last, since the expense and the postings' record referred to it.
    SupprimerOperation(operation);
    t.Commit();
}

// Trimmed, so a column filled with blanks reads as an empty service.
QString TdmdepenseRegisseur::GetServiceUnique() {
    return db::ScalarString(dm_.MyConnection(),
                            QStringLiteral("SELECT SERVICE_UNIQUE FROM REGIES_AVANCES WHERE VAVUV_ID = :regie"),
                            {{QStringLiteral("regie"), regie_.VAVUV_ID}})
        .trimmed();
}

// The account that the expense's total moves. The search is limited to this cash office, whose id
// is held by VAVUV_AVANCE_ID in this table and not by VAVUV_ID.
std::int64_t TdmdepenseRegisseur::GetCompteMoyenReglement(std::int64_t moyen) {
    return db::ScalarInteger(dm_.MyConnection(),
                             QStringLiteral("SELECT VAVUV_COMPTE_ID FROM MOYENS_REGLEMENTS_REGIES WHERE "
                                            "MOYEN_REGLEMENT_VAVUV_ID = :id AND VAVUV_AVANCE_ID = :regie"),
                             {{QStringLiteral("id"), moyen}, {QStringLiteral("regie"), regie_.VAVUV_ID}});
}

// The account that a line's amount moves, looked up among this cash office's natures only.
// ecrireLignes asks for the loaded nature when giving back and for the current one when posting.
std::int64_t TdmdepenseRegisseur::GetCompteNature(std::int64_t nature) {
    return db::ScalarInteger(dm_.MyConnection(),
                             QStringLiteral("SELECT VAVUV_COMPTE_ID FROM NATURES_DEPENSES_REGIES WHERE "
                                            "NATURE_DEPENSE_VAVUV_ID = :id AND VAVUV_ID = :regie"),
                             {{QStringLiteral("id"), nature}, {QStringLiteral("regie"), regie_.VAVUV_ID}});
}

// The ceiling of one line for means other than a card. controler queries it once per live line and
// refuses an amount strictly above it.
Currency TdmdepenseRegisseur::GetMontantMaxNature(std::int64_t nature) {
    return db::ScalarCurrency(dm_.MyConnection(),
                              QStringLiteral("SELECT MONTANT_MAX FROM NATURES_DEPENSES_REGIES WHERE NATURE_DEPENSE_VAVUV_ID = :id"),
                              {{QStringLiteral("id"), nature}});
}

// Recognised by the means' reference, not by the code or label that the user sees. The answer
// decides which ceiling controler applies.
bool TdmdepenseRegisseur::EstCarte(std::int64_t moyen) {
    return db::Exists(dm_.MyConnection(),
                      QStringLiteral("SELECT 1 FROM MOYENS_REGLEMENTS_REGIES WHERE MOYEN_REGLEMENT_VAVUV_ID = :id "
                                     "AND MOYEN_REGLEMENT_REFERENCE_ID = 'CARDEP'"),
                      {{QStringLiteral("id"), moyen}});
}

// The same test as EstCarte with another reference; it too looks at the id alone, without the cash
// office.
bool TdmdepenseRegisseur::EstCaisse(std::int64_t moyen) {
    return db::Exists(dm_.MyConnection(),
                      QStringLiteral("SELECT 1 FROM MOYENS_REGLEMENTS_REGIES WHERE MOYEN_REGLEMENT_VAVUV_ID = :id "
                                     "AND MOYEN_REGLEMENT_REFERENCE_ID = 'NUMER'"),
                      {{QStringLiteral("id"), moyen}});
}

// Offers the active natures that no other live line uses, so that an expense has one line per
// nature. When a line is modified, its own nature is offered as well, even if it has become
// inactive. With lines A, B and a deleted C, modifying B excludes only A: B and C are offered.
std::vector<NatureOfferte> TdmdepenseRegisseur::PreparerNatures(const Lignes& lignes, const QString& code,
                                                                bool modification) {
    db::NamedValues v{{QStringLiteral("regie"), regie_.VAVUV_ID}};
    QStringList exclus;
    for (const TLignedepense& l : lignes)
        if (l.etat != TLignedepense::kSupprimee && !(modification && l.code == code)) exclus << l.code;
    QString sql = QStringLiteral("SELECT NATURE_DEPENSE_VAVUV_ID, CODE, LIBELLE, VAVUV_COMPTE_ID, MONTANT_MAX FROM "
                                 "NATURES_DEPENSES_REGIES WHERE VAVUV_ID = :regie AND ((ACTIF = 'O'");
    // InCondition takes the parameter list along with the codes, so this must come before the
    // query is opened. With nothing to exclude the condition is left out altogether.
    if (!exclus.isEmpty()) sql += QStringLiteral(" AND NOT ") + db::InCondition(QStringLiteral("CODE"), QStringLiteral("x"), exclus, v);
    // Closes the group of active natures. The OR added next stays inside the outer parenthesis, so
    // that the line's own code is still searched in this cash office only.
    sql += QLatin1Char(')');
    if (modification) {
        sql += QStringLiteral(" OR CODE = :code");
        v.push_back({QStringLiteral("code"), code});
    }
    sql += QStringLiteral(") ORDER BY CODE");
    std::vector<NatureOfferte> natures;
    auto q = db::OpenStatement(dm_.MyConnection(), sql, v);
    for (q->First(); !q->Eof(); q->Next())
        natures.push_back({q->Fields(0).AsLargeInt(), q->Fields(1).AsString(), q->Fields(2).AsString(),
                           q->Fields(3).AsLargeInt(), q->Fields(4).AsCurrency()});
    return natures;
}

// The active means offered when typing an expense. A means without a reference gives an empty
// string instead of a null.
std::vector<MoyenSaisie> TdmdepenseRegisseur::MoyensSaisie() {
    std::vector<MoyenSaisie> moyens;
    auto q = db::OpenStatement(dm_.MyConnection(),
                               QStringLiteral("SELECT MOYEN_REGLEMENT_VAVUV_ID, CODE, LIBELLE, VAVUV_COMPTE_ID, "
                                              "COALESCE(MOYEN_REGLEMENT_REFERENCE_ID, '') FROM MOYENS_REGLEMENTS_REGIES "
                                              "WHERE ACTIF = 'O' AND VAVUV_AVANCE_ID = :regie ORDER BY CODE"),
                               {{QStringLiteral("regie"), regie_.VAVUV_ID}});
    for (q->First(); !q->Eof(); q->Next())
        moyens.push_back({q->Fields(0).AsLargeInt(), q->Fields(1).AsString(), q->Fields(2).AsString(),
                          q->Fields(3).AsLargeInt(), q->Fields(4).AsString()});
    return moyens;
}

// Not limited to the cash office, since the suppliers are shared. The id settles the order of
// equal names.
std::vector<Fournisseur> TdmdepenseRegisseur::Fournisseurs() {
    std::vector<Fournisseur> f;
    auto q = db::OpenStatement(dm_.MyConnection(),
                               QStringLiteral("SELECT FOURNISSEUR_VAVUV_ID, RAISON_SOCIALE, ADRESSE, CODE_POSTAL, VILLE FROM "
                                              "FOURNISSEURS_REGIES ORDER BY RAISON_SOCIALE, FOURNISSEUR_VAVUV_ID"));
    for (q->First(); !q->Eof(); q->Next())
        f.push_back({q->Fields(0).AsLargeInt(), q->Fields(1).AsString(), q->Fields(2).AsString(), q->Fields(3).AsString(),
                     q->Fields(4).AsString()});
    return f;
}

// The names that have at least one pending expense, hence the values that give a result with
// selection 2 of ChargerDepenses.
std::vector<QString> TdmdepenseRegisseur::FournisseursEnAttente() {
    std::vector<QString> noms;
    auto q = db::OpenStatement(dm_.MyConnection(),
                               QStringLiteral("SELECT DISTINCT F.RAISON_SOCIALE ") + kEnAttente +
                                   QStringLiteral(" ORDER BY F.RAISON_SOCIALE"),
                               {{QStringLiteral("regie"), regie_.VAVUV_ID}});
    for (q->First(); !q->Eof(); q->Next()) noms.push_back(q->Fields(0).AsString());
    return noms;
}

// The code and label of the means used by pending expenses, for selection 1. Two means sharing a
// code but not a label make two entries, yet the selection compares the code alone and returns the
// expenses of both.
std::vector<std::pair<QString, QString>> TdmdepenseRegisseur::MoyensEnAttente() {
    std::vector<std::pair<QString, QString>> moyens;
    auto q = db::OpenStatement(dm_.MyConnection(),
                               QStringLiteral("SELECT DISTINCT M.CODE, M.LIBELLE ") + kEnAttente +
                                   QStringLiteral(" ORDER BY M.CODE, M.LIBELLE"),
                               {{QStringLiteral("regie"), regie_.VAVUV_ID}});
    for (q->First(); !q->Eof(); q->Next()) moyens.emplace_back(q->Fields(0).AsString(), q->Fields(1).AsString());
    return moyens;
}

// Looks at the expenses of any cash office, pending or validated, because the supplier is common
// to them.
bool TdmdepenseRegisseur::FournisseurUtilise(std::int64_t fournisseur) {
    return db::Exists(dm_.MyConnection(), QStringLiteral("SELECT 1 FROM DEPENSES_REGIES WHERE FOURNISSEUR_VAVUV_ID = :f"),
                      {{QStringLiteral("f"), fournisseur}});
}

// Refuses a blank name with 551 and a name already taken with 552. The comparison ignores case and
// outer spaces, so " abc " meets "ABC". The id leaves the supplier itself out of the search; a
// creation passes -1.
Refus TdmdepenseRegisseur::ControlerFournisseur(std::int64_t id, const QString& nom) {
    if (nom.trimmed().isEmpty()) return {551, dm_.GetMessageTexte(551)};
    if (db::Exists(dm_.MyConnection(),
                   QStringLiteral("SELECT 1 FROM FOURNISSEURS_REGIES WHERE UPPER(RAISON_SOCIALE) = UPPER(:nom) "
                                  "AND FOURNISSEUR_VAVUV_ID <> :id"),
                   {{QStringLiteral("nom"), nom.trimmed()}, {QStringLiteral("id"), id}}))
        return {552, dm_.GetMessageTexte(552)};
    return {};
}

// Prepares a modification: the module remembers one supplier at a time, so loading a second one
// makes a save of the first refused. False means that the supplier no longer exists, and the
// caller's object is then left as it was.
bool TdmdepenseRegisseur::ChargerFournisseur(std::int64_t id, Fournisseur& f) {
    const db::NamedValues v{{QStringLiteral("id"), static_cast<long long>(id)}};
    // The fingerprint is taken before the displayed values are read: a change falling between the
    // two makes the save refuse, instead of passing unseen.
    empreinteFournisseur_.Charger(dm_.MyConnection(),
                                  {{QStringLiteral("SELECT * FROM FOURNISSEURS_REGIES WHERE FOURNISSEUR_VAVUV_ID = :id"), v}});
    fournisseurCharge_ = id;
    auto q = db::OpenStatement(dm_.MyConnection(),
                               QStringLiteral("SELECT RAISON_SOCIALE, ADRESSE, CODE_POSTAL, VILLE FROM FOURNISSEURS_REGIES WHERE "
                                              "FOURNISSEUR_VAVUV_ID = :id"),
                               v);
    if (q->IsEmpty()) return false;
    f = {id, q->Fields(0).AsString(), q->Fields(1).AsString(), q->Fields(2).AsString(), q->Fields(3).AsString()};
    return true;
}

// Mode 0 creates and ignores the id received, mode 1 modifies that id, and another mode writes
// nothing and returns the id. The value returned is the supplier's id, new or not. A modification
// expects ChargerFournisseur to have been called for the same supplier.
std::int64_t TdmdepenseRegisseur::EnregistrerFournisseur(int mode, std::int64_t id, const Fournisseur& f, bool ecriture) {
    return Ecrire(QStringLiteral("TdmdepenseRegisseur.EnregistrerFournisseur"), [&]() -> std::int64_t {
        if (mode != 0 && mode != 1) return id;
        // The table serves every cash office of the base: a change needs the right to write expenses.
        if (mode == 1 && !ecriture)
            throw ECompteVavuv(QStringLiteral("Vous n'avez pas le droit de modifier les fournisseurs."), 0);
        // The name is stored trimmed and in capitals; the check, the comparison with the old name
        // and the log use this same form.
        const QString nom = f.raisonSociale.trimmed().toUpper();
        TransactionGuard t(dm_);
        // The name's unique key is the guard between workstations (of any cash office): the check below
        // gives the message, the key refuses what two saves at once would both pass.
        const Refus r = ControlerFournisseur(mode == 0 ? -1 : id, nom);
        if (!r.Accepte()) throw ECompteVavuv(r.texte, r.message);
        const std::int64_t nouveau = mode == 0 ? dm_.GetNewId() : id;
        const db::NamedValues v{{QStringLiteral("id"), static_cast<long long>(nouveau)},
                                {QStringLiteral("nom"), nom},
                                {QStringLiteral("adresse"), f.adresse.trimmed()},
                                {QStringLiteral("cp"), f.codePostal.trimmed()},
                                {QStringLiteral("ville"), f.ville.trimmed()}};
        // Runs either statement and turns a duplicate key into the message that the check gives,
        // so the user reads the same text whether the name was taken earlier or at this very
        // moment.
        const auto ecrire = [&](const QString& sql) {
            try {
                db::Run(dm_.MyConnection(), sql, v);
            } catch (const db::DbDuplicateKey&) {
                throw ECompteVavuv(dm_.GetMessageTexte(552), 552);
            }
        };
        if (mode == 0) {
            ecrire(QStringLiteral("INSERT INTO FOURNISSEURS_REGIES (FOURNISSEUR_VAVUV_ID, RAISON_SOCIALE, ADRESSE, "
                                  "CODE_POSTAL, VILLE) VALUES (:id, :nom, :adresse, :cp, :ville)"));
        } else {
            // Locks the supplier before comparing it, so that it cannot change between the
            // comparison and the update. A supplier deleted meanwhile is reported as a change.
            auto q = db::OpenStatement(dm_.MyConnection(),
                                       QStringLiteral("SELECT RAISON_SOCIALE FROM FOURNISSEURS_REGIES WHERE "
                                                      "FOURNISSEUR_VAVUV_ID = :id FOR UPDATE"),
                                       {{QStringLiteral("id"), id}});
            if (q->IsEmpty()) throw EConcurrence(dm_.GetMessageTexte(240));
            // Its address or town another workstation changed since the dialog opened: nothing written.
            // A supplier the dialog did not load has nothing to compare: refused the same way.
            EmpreinteEnregistrement::VerifierModification(
                dm_.MyConnection(), id == fournisseurCharge_ ? &empreinteFournisseur_ : nullptr, dm_.GetMessageTexte(240));
            const QString ancien = q->Fields(0).AsString();
            // A supplier an expense names keeps its name: the expenses printed under it stay true.
            if (ancien != nom && FournisseurUtilise(id))
                throw ECompteVavuv(QStringLiteral("La raison sociale d'un fournisseur utilisé ne peut pas être modifiée."), 0);
            ecrire(QStringLiteral("UPDATE FOURNISSEURS_REGIES SET RAISON_SOCIALE = :nom, ADRESSE = :adresse, "
                                  "CODE_POSTAL = :cp, VILLE = :ville WHERE FOURNISSEUR_VAVUV_ID = :id"));
        }
        // A creation has no loaded fingerprint to refresh. After a modification the dialog's
        // supplier gets the new one, which lets it be saved again without reloading.
        const bool charge = mode == 1 && id == fournisseurCharge_;
        const QByteArray apres = charge ? empreinteFournisseur_.Relire(dm_.MyConnection()) : QByteArray();
        // The fingerprint is adopted and the log written only after the commit, so neither speaks
        // of a change that was not kept.
        t.Commit();
        if (charge) empreinteFournisseur_.Adopter(apres);
        dm_.Log('I',
                QStringLiteral("Fournisseur de régie %1 %2 par %3 : %4")
                    .arg(nouveau)
                    .arg(mode == 0 ? QStringLiteral("créé") : QStringLiteral("modifié"), ctx_.login, nom),
                QStringLiteral("TdmdepenseRegisseur.EnregistrerFournisseur"));
        return nouveau;
    });
}

// Builds the printed list with the selection and sort codes of ChargerDepenses, but one row per
// expense line. It returns a report ready to render, and throws when the selection is empty.
std::unique_ptr<report::Report> TdmdepenseRegisseur::DocumentDepenses(int selection, int tri, Currency montant,
                                                                      const QString& valeur) {
    using namespace report;
    db::NamedValues v{{QStringLiteral("regie"), regie_.VAVUV_ID}};
    // The lines and natures have to be joined before the WHERE, so the shared text is cut there:
    // its joins, then the two added ones, then its conditions, after which the selection can still
    // append its own. The joins are inner, so an expense without lines is not printed.
    QString sql = QStringLiteral("SELECT D.NUMERO, D.MONTANT, D.DATE_DEPENSE, M.CODE, F.RAISON_SOCIALE, N.CODE, L.MONTANT, "
                                 "L.LIBELLE, L.SERVICE ") +
                  kEnAttente.left(kEnAttente.indexOf(QStringLiteral(" WHERE "))) +
                  QStringLiteral(" JOIN LIGNES_DEPENSES_REGIES L ON L.DEPENSE_VAVUV_ID = D.DEPENSE_VAVUV_ID JOIN "
                                 "NATURES_DEPENSES_REGIES N ON N.NATURE_DEPENSE_VAVUV_ID = L.NATURE_DEPENSE_VAVUV_ID") +
                  kEnAttente.mid(kEnAttente.indexOf(QStringLiteral(" WHERE ")));
    // Stays empty without a selection; the title band is then printed with no text.
    QString sousTitre;
    if (selection == 1) {
        sql += QStringLiteral(" AND M.CODE = :valeur");
        v.push_back({QStringLiteral("valeur"), valeur});
        sousTitre = QStringLiteral("Moyen de règlement ") + valeur;
    } else if (selection == 2) {
        sql += QStringLiteral(" AND F.RAISON_SOCIALE = :valeur");
        v.push_back({QStringLiteral("valeur"), valeur});
        sousTitre = QStringLiteral("Fournisseur ") + valeur;
    } else if (selection == 3) {
        sql += QStringLiteral(" AND D.MONTANT = :montant");
        v.push_back({QStringLiteral("montant"), montant});
        sousTitre = QStringLiteral("Montant ") + MontantToStr(montant);
    }
    // The nature's code comes after the number, which keeps the lines of one expense next to each
    // other. The detection of the first line below depends on it.
    sql += tri == 1   ? QStringLiteral(" ORDER BY M.CODE, M.LIBELLE, D.NUMERO, N.CODE")
           : tri == 2 ? QStringLiteral(" ORDER BY F.RAISON_SOCIALE, D.NUMERO, N.CODE")
                      : QStringLiteral(" ORDER BY D.NUMERO, N.CODE");
    // The order of these names must follow that of the values passed to addRow. PREMIERE is not a
    // database column: it is worked out while reading.
    const QStringList colonnes{QStringLiteral("NUMERO"), QStringLiteral("TOTAL"),    QStringLiteral("DATE"),
                               QStringLiteral("MOYEN"),  QStringLiteral("FOURNISSEUR"), QStringLiteral("NATURE"),
                               QStringLiteral("MONTANT"), QStringLiteral("REFERENCE"), QStringLiteral("SERVICE"),
                               QStringLiteral("PREMIERE")};
    auto source = std::make_unique<TableDataSource>(colonnes);
    auto q = db::OpenStatement(dm_.MyConnection(), sql, v);
    // Numbers are given from 1 upwards, so -1 makes the first row read count as the start of an
    // expense.
    int dernier = -1;
    for (q->First(); !q->Eof(); q->Next()) {
        const int numero = q->Fields(0).AsInteger();
        // An expense counts once in the totals, whatever its number of lines: only its first line
        // carries its total.
        const bool premiere = numero != dernier;
        dernier = numero;
        // An expense of 100 with lines of 60 and 40 gives a first row with total 100 and "O", then
        // a second with total 0 and "N". Summing the total column gives 100, not 200.
        source->addRow({QString::number(numero), QVariant::fromValue(premiere ? q->Fields(1).AsCurrency() : Currency()),
                        q->Fields(2).AsDateTime().date().toString(QStringLiteral("dd/MM/yyyy")), q->Fields(3).AsString(),
                        q->Fields(4).AsString(), q->Fields(5).AsString(), QVariant::fromValue(q->Fields(6).AsCurrency()),
                        q->Fields(7).AsString(), q->Fields(8).AsString(), premiere ? QStringLiteral("O") : QStringLiteral("N")});
    }
    // Tested here because the source is handed over to the report further down and can no longer
    // be used from this function.
    if (source->rowCount() == 0) throw EQorError(QStringLiteral("Aucune dépense en attente : il n'y a rien à imprimer."));
    auto r = std::make_unique<Report>();
    r->pageSetup().orientation = Orientation::Landscape;
    r->pageSetup().margins = QMarginsF(10, 6.35, 10, 10);
    r->setTitle(QStringLiteral("Aperçu/Impression des dépenses saisies"));
    r->setDocumentName(QStringLiteral("Depenses regisseur en attente"));
    PreparerDocument(*r, QStringLiteral("LISTE DES DEPENSES EN ATTENTE AU ") +
                             ctx_.dateTravail.toString(QStringLiteral("dd/MM/yyyy")));
    r->setDataSource(std::move(source));
    Band& titre = r->addBand(BandKind::Title);
    titre.add<TextItem>(sousTitre, QRectF(0, 0, 277, 5)).setAlignment(Qt::AlignHCenter);
    // Ten edges for nine columns: column i goes from x[i] to x[i + 1], less 1 as a gap. The
    // supplier's column runs from 100 to 160, a width of 59. The detail cells repeat these widths
    // as plain numbers, so moving an edge means correcting them too.
    const double x[] = {0, 16, 40, 70, 100, 160, 190, 215, 262, 277};
    const QString entetes[] = {QStringLiteral("Num."),        QStringLiteral("Date"),    QStringLiteral("Montant Total"),
                               QStringLiteral("Moyen de règlement"), QStringLiteral("Fournisseur"),
                               QStringLiteral("Nature de dépense"), QStringLiteral("Montant"), QStringLiteral("Référence"),
                               QStringLiteral("Service")};
    Band& h = r->addBand(BandKind::ColumnHeader);
    for (int i = 0; i < 9; ++i) {
        // A title wider than its column goes on two lines, never cut.
        auto& t = h.add<TextItem>(entetes[i], QRectF(x[i], 1, x[i + 1] - x[i] - 1, 5));
        t.setBold(true);
        t.setWordWrap(true);
        t.setStretch(true);
        // The headings of the two amount columns go to the right, like the figures below them.
        if (i == 2 || i == 6) t.setAlignment(Qt::AlignRight);
    }
    // Adds a cell whose text is computed at rendering, optionally set to the right or wrapped. The
    // function is moved into the cell, because the report is rendered after this method has
    // returned.
    const auto cellule = [](Band& b, std::function<QString(const RenderContext&)> f, QRectF rect, bool droite = false,
                            bool plie = false) {
        auto& item = b.add<ComputedItem>([f = std::move(f)](const RenderContext& c) { return ComputedValue(f(c)); }, rect);
        if (droite) item.setAlignment(Qt::AlignRight);
        // A long supplier's name or reference wraps in its column rather than being cut.
        if (plie) {
            item.setWordWrap(true);
            item.setStretch(true);
        }
    };
    // Prints a column on the first line of an expense and leaves it blank on the others, so the
    // number, date, means and supplier appear once. The column's name is captured by copy, as the
    // function outlives this call.
    const auto surPremiere = [](const QString& col) {
        return [col](const RenderContext& c) {
            return c.text(QStringLiteral("PREMIERE")) == QLatin1String("O") ? c.text(col) : QString();
        };
    };
    Band& d = r->addBand(BandKind::Detail);
    cellule(d, surPremiere(QStringLiteral("NUMERO")), QRectF(x[0], 0.5, 15, 5));
    cellule(d, surPremiere(QStringLiteral("DATE")), QRectF(x[1], 0.5, 23, 5));
    // The total follows the same rule but needs the money format, which surPremiere does not
    // apply; without the test, the zero of the following lines would be printed.
    cellule(d,
            [](const RenderContext& c) {
                return c.text(QStringLiteral("PREMIERE")) == QLatin1String("O") ? MontantToStr(c.currency(QStringLiteral("TOTAL")))
                                                                                : QString();
            },
            QRectF(x[2], 0.5, 29, 5), true);
    cellule(d, surPremiere(QStringLiteral("MOYEN")), QRectF(x[3], 0.5, 29, 5));
    cellule(d, surPremiere(QStringLiteral("FOURNISSEUR")), QRectF(x[4], 0.5, 59, 5), false, true);
    cellule(d, [](const RenderContext& c) { return c.text(QStringLiteral("NATURE")); }, QRectF(x[5], 0.5, 29, 5));
    cellule(d, [](const RenderContext& c) { return MontantToStr(c.currency(QStringLiteral("MONTANT"))); },
            QRectF(x[6], 0.5, 24, 5), true);
    cellule(d, [](const RenderContext& c) { return c.text(QStringLiteral("REFERENCE")); }, QRectF(x[7], 0.5, 46, 5), false,
            true);
    cellule(d, [](const RenderContext& c) { return c.text(QStringLiteral("SERVICE")); }, QRectF(x[8], 0.5, 15, 5));
    // Sums the total column over the whole report. It is right only because the lines after the
    // first carry zero.
    r->addSum(QStringLiteral("general"), QStringLiteral("TOTAL"));
    // The subtotals exist only when sorting by means: the group follows the value of MOYEN, and in
    // another order the same means would come back in several groups.
    if (tri == 1) {
        Group& g = r->addGroup(QStringLiteral("moyen"), QStringLiteral("MOYEN"));
        // Restarted at each means, while the general sum runs on. With expenses of 100 and 50 by
        // one means and 30 by another, the footers show 150 and 30 and the summary 180.
        r->addSum(QStringLiteral("moyen"), QStringLiteral("TOTAL")).resetOnGroup(QStringLiteral("moyen"));
        cellule(g.footer(),
                [](const RenderContext& c) { return QStringLiteral("Total ") + c.text(QStringLiteral("MOYEN")); },
                QRectF(x[0], 1, 40, 5));
        // Placed under the total column, since it adds expenses and not lines.
        cellule(g.footer(), [](const RenderContext& c) { return MontantToStr(c.variable(QStringLiteral("moyen"))); },
                QRectF(x[2], 1, 29, 5), true);
    }
    Band& s = r->addBand(BandKind::Summary);
    s.add<TextItem>(QStringLiteral("Total général"), QRectF(x[0], 2, 40, 5)).setBold(true);
    // Printed once at the end, in the same column as the subtotals that it adds up.
    cellule(s, [](const RenderContext& c) { return MontantToStr(c.variable(QStringLiteral("general"))); },
            QRectF(x[2], 2, 29, 5), true);
    return r;
}

}  // namespace qor::vavuv::expenses
