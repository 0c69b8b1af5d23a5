#include "ledrin/budget_exchange/draft_card.h"

#include <algorithm>

#include "framework/main_data_module.h"
#include "ledrin/ledger/card_carry_forward.h"
#include "platform/db/statement.h"

namespace qor::ledrin::budget_exchange {

TdmVisuBrouillard::TdmVisuBrouillard(TdmMain& dm, const SessionContext& ctx) : dm_(dm), ctx_(ctx) {}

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
            r.debit = l.credit;
            r.credit = l.debit;
            lignes.push_back(r);
        }
        return;
    }
    // Another line shares the account's side: one row of the account's own sums, its counterpart the
    // last line of the opposite side.
    TLigneBrouillard r = base(*dernierePropre);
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
    // Every line of every entry that has a line of the account on no card, in entry order: one
    // statement for the whole table.
    auto q = db::OpenStatement(
        dm_.MyConnection(),
        QStringLiteral(
            "SELECT e.ECRITURE_ID, e.NUMERO_ECRITURE, e.NUMERO_BROUILLARD, e.DATE_SAISIE, e.DATE_VALIDATION, "
            "e.JOURNAL_GENERAL_ID, l.COMPTE_CG_ID, c.NUMERO, l.NUMERO_LIGNE, l.REFERENCE, l.DEBIT, l.CREDIT "
            "FROM (SELECT DISTINCT ECRITURE_ID FROM LIGNES_ECRITURES WHERE COMPTE_CG_ID = :c "
            "AND FICHE_DE_COMPTE_ID IS NULL) a JOIN ECRITURES e ON e.ECRITURE_ID = a.ECRITURE_ID "
            "JOIN LIGNES_ECRITURES l ON l.ECRITURE_ID = e.ECRITURE_ID "
            "LEFT JOIN COMPTES_CG c ON c.COMPTE_CG_ID = l.COMPTE_CG_ID "
            "ORDER BY e.ECRITURE_ID, l.NUMERO_LIGNE, l.LIGNE_ECRITURE_ID"),
        {{QStringLiteral("c"), static_cast<long long>(compteId)}});
    Ecriture courante;
    std::int64_t id = -1;
    for (q->First(); !q->Eof(); q->Next()) {
        const std::int64_t ecriture = q->Fields(0).AsLargeInt();
        if (ecriture != id) {
            AjouterEcriture(courante, compteId, lignes);
            courante = Ecriture();
            id = ecriture;
            const bool validee = !q->Fields(4).IsNull();
            const bool journal = validee && !q->Fields(5).IsNull();
            courante.etat = journal ? QStringLiteral("Journal général")
                            : validee ? QStringLiteral("Validée")
                                      : QStringLiteral("Brouillard");
            courante.date = validee ? q->Fields(4).AsDate() : q->Fields(3).AsDate();
            const auto& numero = validee ? q->Fields(1) : q->Fields(2);
            courante.numero = numero.IsNull() ? QString() : numero.AsString();
        }
        LigneEcriture l;
        l.compteId = q->Fields(6).IsNull() ? 0 : q->Fields(6).AsLargeInt();
        l.compte = q->Fields(7).AsString();
        l.numeroLigne = q->Fields(8).AsInteger();
        l.reference = q->Fields(9).AsString();
        l.estDebit = !q->Fields(10).IsNull();
        l.debit = q->Fields(10).IsNull() ? Currency() : q->Fields(10).AsCurrency();
        l.credit = q->Fields(11).IsNull() ? Currency() : q->Fields(11).AsCurrency();
        courante.lignes.push_back(l);
    }
    AjouterEcriture(courante, compteId, lignes);
    CalculerSoldes(lignes);
    return lignes;
}

}  // namespace qor::ledrin::budget_exchange
