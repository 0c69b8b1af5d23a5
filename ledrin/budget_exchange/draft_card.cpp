/*
 * Builds, in memory, the table that shows what an account's next card would hold.
 * RemplirBrouillard drives it: it opens the table with the row from ChargerReport, reads the
 * account's pending entries and all their lines with two parallel cursors, and hands each entry to
 * AjouterEcriture, which turns it into rows seen from the account. CalculerSoldes runs last,
 * because it accumulates from the first row and appends the balance row that the print expects at
 * the end. ChargerComptes stands apart and supplies the accounts to choose from.
 */
#include "ledrin/budget_exchange/draft_card.h"

#include <algorithm>
#include <unordered_map>

#include "framework/main_data_module.h"
#include "ledrin/ledger/card_carry_forward.h"
#include "platform/db/statement.h"

namespace qor::ledrin::budget_exchange {

TdmVisuBrouillard::TdmVisuBrouillard(TdmMain& dm, const SessionContext& ctx) : dm_(dm), ctx_(ctx) {}

// EXISTS keeps each account to one row however many of its lines match. The line on no card and
// the wanted VALEURS must belong to the same line and entry, so a carded line of that kind does
// not bring the account in.
std::vector<Tcompte> TdmVisuBrouillard::ChargerComptes(QChar valeurs) {
    auto q = db::OpenStatement(
        dm_.MyConnection(),
        QStringLiteral("SELECT c.COMPTE_CG_ID, c.NUMERO, c.LIBELLE FROM COMPTES_CG c WHERE c.ETABLISSEMENT_ID = :e "
                       "AND EXISTS (SELECT 1 FROM LIGNES_ECRITURES l JOIN ECRITURES e ON e.ECRITURE_ID = l.ECRITURE_ID "
                       "WHERE l.COMPTE_CG_ID = c.COMPTE_CG_ID AND l.FICHE_DE_COMPTE_ID IS NULL AND e.VALEURS = :v) "
                       "ORDER BY c.NUMERO"),
        {{QStringLiteral("e"), ctx_.etablissementId}, {QStringLiteral("v"), QString(valeurs)}});
    std::vector<Tcompte> r;
    for (q->First(); !q->Eof(); q->Next())
        r.push_back({q->Fields(0).AsLargeInt(), q->Fields(1).AsString(), q->Fields(2).AsString()});
    return r;
}

// Both results are cut at zero, so for the same totals at most one side is above zero: debit 120
// and credit 150 give 0 for 'D' and 30 for 'C'. The credit comes before the debit in the
// parameters, and since both are Currency a swapped call would still compile.
Currency TdmVisuBrouillard::Solde(QChar cote, Currency totalCredit, Currency totalDebit) {
    if (cote == QLatin1Char('D')) return std::max(totalDebit - totalCredit, Currency());
    if (cote == QLatin1Char('C')) return std::max(totalCredit - totalDebit, Currency());
    return Currency();
}

TLigneBrouillard TdmVisuBrouillard::ChargerReport(std::int64_t compteId) {
    TLigneBrouillard report;
    report.reference = QStringLiteral("REPORT");
    const int derniere = static_cast<int>(db::ScalarInteger(
        dm_.MyConnection(), QStringLiteral("SELECT MAX(NUMERO_FICHE) FROM FICHES_DE_COMPTE WHERE COMPTE_CG_ID = :c"),
        {{QStringLiteral("c"), static_cast<long long>(compteId)}}));
    // MAX over no card is NULL in SQL, so the totals are read only for a number above zero.
    // Otherwise debit and credit keep their initial values and the row is still returned, since
    // CalculerSoldes starts from it.
    if (derniere > 0) {
        // The totals as the ledger's cards keep them.
        ledger::TdmMAJFichesDeComptes fiches(dm_, ctx_);
        const auto [debit, credit] = fiches.TotauxFichePrecedente(derniere, compteId);
        report.debit = debit;
        report.credit = credit;
    }
    report.soldeD = Solde(QLatin1Char('D'), report.credit, report.debit);
    report.soldeC = Solde(QLatin1Char('C'), report.credit, report.debit);
    return report;
}

// Picks one of three shapes: a two-line entry gives one row, an entry where the account is alone
// on its side gives one row per counterpart, and an entry where the side is shared gives one
// summed row. An entry without a line of the account adds nothing.
void TdmVisuBrouillard::AjouterEcriture(const Ecriture& e, std::int64_t compteId, std::vector<TLigneBrouillard>& lignes) {
    if (e.lignes.size() < 2) return;
    auto base = [&](const LigneEcriture& l) {
        TLigneBrouillard r;
        r.date = e.date;
        r.ecriture = e.numero;
        r.etat = e.etat;
        r.reference = l.reference;
        return r;
    };
    if (e.lignes.size() == 2) {
        const LigneEcriture* propre = nullptr;
        const LigneEcriture* autre = nullptr;
        for (const LigneEcriture& l : e.lignes) (l.compteId == compteId ? propre : autre) = &l;
        if (!propre) return;
        TLigneBrouillard r = base(*propre);
        if (autre) {
            r.contrepartie = autre->compte;
            // The row shows the line number of the counterpart, while its reference and amounts
            // come from the account's own line.
            r.ligne = QString::number(autre->numeroLigne);
        }
        r.debit = propre->debit;
        r.credit = propre->credit;
        lignes.push_back(r);
        return;
    }
    const LigneEcriture* dernierePropre = nullptr;
    for (const LigneEcriture& l : e.lignes)
        if (l.compteId == compteId) dernierePropre = &l;
    if (!dernierePropre) return;
    // The account's last line decides which side it is on. That side is then compared with the
    // lines of the other accounts to see whether it is shared.
    const bool debit = dernierePropre->estDebit;
    bool partage = false;
    for (const LigneEcriture& l : e.lignes)
        if (l.compteId != compteId && l.estDebit == debit) partage = true;
    if (!partage) {
        // One row per counterpart line, its amounts seen from the account.
        for (const LigneEcriture& l : e.lignes) {
            if (l.compteId == compteId) continue;
            TLigneBrouillard r = base(l);
            r.ligne = QString::number(l.numeroLigne);
            r.contrepartie = l.compte;
            // Debit and credit are swapped because the amount is read on the opposite line. An
            // account credited 100 against debits of 60 and 40 gets two rows, credit 60 and credit
            // 40, which add up to its own 100.
            r.debit = l.credit;
            r.credit = l.debit;
            lignes.push_back(r);
        }
        return;
    }
    // Another line shares the account's side: one row of the account's own sums, its counterpart the
    // last line of the opposite side.
    TLigneBrouillard r = base(*dernierePropre);
    // Here the opposite amounts cannot be attributed to the account. With the account debited 30,
    // another account debited 70 and a third credited 100, the row shows debit 30 and names the
    // credited account.
    for (const LigneEcriture& l : e.lignes) {
        if (l.compteId == compteId) {
            r.debit += l.debit;
            r.credit += l.credit;
        } else if (l.estDebit != debit) {
            r.contrepartie = l.compte;
            r.ligne = QString::number(l.numeroLigne);
        }
    }
    lignes.push_back(r);
}

// The first row must be the carry-over: it feeds the totals but keeps the balances it came with.
// Carry-over debit 100 and credit 40, then a row of credit 80, make 100 against 120, a credit
// balance of 20. Call it once per table, since a second call would add the SOLDE row into the
// totals.
void TdmVisuBrouillard::CalculerSoldes(std::vector<TLigneBrouillard>& lignes) {
    if (lignes.empty()) return;
    Currency d = lignes.front().debit;
    Currency c = lignes.front().credit;
    for (std::size_t i = 1; i < lignes.size(); ++i) {
        d += lignes[i].debit;
        c += lignes[i].credit;
        lignes[i].soldeD = Solde(QLatin1Char('D'), c, d);
        lignes[i].soldeC = Solde(QLatin1Char('C'), c, d);
    }
    TLigneBrouillard solde;
    solde.reference = QStringLiteral("SOLDE");
    solde.debit = d;
    solde.credit = c;
    solde.soldeD = Solde(QLatin1Char('D'), c, d);
    solde.soldeC = Solde(QLatin1Char('C'), c, d);
    lignes.push_back(solde);
}

std::vector<TLigneBrouillard> TdmVisuBrouillard::RemplirBrouillard(std::int64_t compteId) {
    std::vector<TLigneBrouillard> lignes{ChargerReport(compteId)};
    // Three statements for the whole table, whatever its length: the entries that have a line of the
    // account on no card, all their lines, and the numbers of the accounts those lines are on. Both
    // lists come in entry order and are merged here.
    const QString entreesDuCompte = QStringLiteral(
        "(SELECT ECRITURE_ID FROM LIGNES_ECRITURES WHERE COMPTE_CG_ID = :c AND FICHE_DE_COMPTE_ID IS NULL)");
    const db::NamedValues compte{{QStringLiteral("c"), static_cast<long long>(compteId)}};
    auto qe = db::OpenStatement(dm_.MyConnection(),
                                QStringLiteral("SELECT ECRITURE_ID, NUMERO_ECRITURE, NUMERO_BROUILLARD, DATE_SAISIE, "
                                               "DATE_VALIDATION, JOURNAL_GENERAL_ID FROM ECRITURES WHERE ECRITURE_ID IN ") +
                                    entreesDuCompte + QStringLiteral(" ORDER BY ECRITURE_ID"),
                                compte);
    auto ql = db::OpenStatement(dm_.MyConnection(),
                                QStringLiteral("SELECT ECRITURE_ID, COMPTE_CG_ID, NUMERO_LIGNE, REFERENCE, DEBIT, CREDIT FROM "
                                               "LIGNES_ECRITURES WHERE ECRITURE_ID IN ") +
                                    entreesDuCompte + QStringLiteral(" ORDER BY ECRITURE_ID, NUMERO_LIGNE, LIGNE_ECRITURE_ID"),
                                compte);
    std::unordered_map<std::int64_t, QString> numeros;
    auto qc = db::OpenStatement(dm_.MyConnection(),
                                QStringLiteral("SELECT COMPTE_CG_ID, NUMERO FROM COMPTES_CG WHERE COMPTE_CG_ID IN (SELECT "
                                               "COMPTE_CG_ID FROM LIGNES_ECRITURES WHERE ECRITURE_ID IN ") +
                                    entreesDuCompte + QStringLiteral(")"),
                                compte);
    for (qc->First(); !qc->Eof(); qc->Next()) numeros.emplace(qc->Fields(0).AsLargeInt(), qc->Fields(1).AsString());

    // Rewound once, before the loop: from here the lines cursor only moves forward, in step with
    // the entries. This works because both statements sort on ECRITURE_ID first.
    ql->First();
    for (qe->First(); !qe->Eof(); qe->Next()) {
        const std::int64_t id = qe->Fields(0).AsLargeInt();
        Ecriture e;
        const bool validee = !qe->Fields(4).IsNull();
        const bool journal = validee && !qe->Fields(5).IsNull();
        e.etat = journal ? QStringLiteral("Journal général") : validee ? QStringLiteral("Validée") : QStringLiteral("Brouillard");
        e.date = validee ? qe->Fields(4).AsDate() : (qe->Fields(3).IsNull() ? QDate() : qe->Fields(3).AsDate());
        // A validated entry shows NUMERO_ECRITURE (column 1), a draft one NUMERO_BROUILLARD
        // (column 2). The date follows the same choice, validation date or entry date.
        const int colonne = validee ? 1 : 2;
        e.numero = qe->Fields(colonne).IsNull() ? QString() : qe->Fields(colonne).AsString();
        while (!ql->Eof() && ql->Fields(0).AsLargeInt() < id) ql->Next();
        for (; !ql->Eof() && ql->Fields(0).AsLargeInt() == id; ql->Next()) {
            LigneEcriture l;
            l.compteId = ql->Fields(1).IsNull() ? 0 : ql->Fields(1).AsLargeInt();
            const auto n = numeros.find(l.compteId);
            if (n != numeros.end()) l.compte = n->second;
            l.numeroLigne = ql->Fields(2).IsNull() ? 0 : ql->Fields(2).AsInteger();
            l.reference = ql->Fields(3).IsNull() ? QString() : ql->Fields(3).AsString();
            // The side comes from the presence of a DEBIT value, not from its amount, so a stored
            // debit of zero still counts as a debit line.
            l.estDebit = !ql->Fields(4).IsNull();
            l.debit = ql->Fields(4).IsNull() ? Currency() : ql->Fields(4).AsCurrency();
            l.credit = ql->Fields(5).IsNull() ? Currency() : ql->Fields(5).AsCurrency();
            e.lignes.push_back(std::move(l));
        }
        AjouterEcriture(e, compteId, lignes);
    }
    CalculerSoldes(lignes);
    return lignes;
}

}  // namespace qor::ledrin::budget_exchange
