/*
 * Lists what moved one account of the cash office, from the amounts carried forward to the new
 * balance, and turns that list into a printable report. ChargerComptes gives the accounts to
 * choose from. ChargerOperations gathers rows in a fixed order: carry-forward, pending receipts,
 * pending expenses, other pending operations, entries waiting for their journal, entries in one. A
 * last pass adds the running balances and the "SOLDE" row. Document depends on that layout: it
 * prints the last row as the summary and groups the others by state, so rows of one state must
 * stay together.
 */
#include "vavuv/expenses/account_operations.h"

#include <QFont>
#include <map>

#include "framework/main_data_module.h"
#include "framework/tools.h"
#include "platform/db/statement.h"
#include "platform/report/report.h"

namespace qor::vavuv::expenses {

namespace {

QString N(const char* s) { return QString::fromLatin1(s); }

// One line of an operation or entry, cut down to what the row rule in ChargerOperations needs.
// `ligne` stays 0 for other pending operations, whose query reads no line number.
struct LigneEcriture {
    int ligne = 0;
    QString compte, reference;
    // Filled in two ways: from a non-zero debit for pending operations, from a non-null debit for
    // entries. An entry line with a debit of 0.00 is therefore still on the debit side.
    bool auDebit = false;  // its debit is set (a null debit is the credit side)
    Currency debit, credit;
};

}  // namespace

// Note the order: credit comes before debit. With credit 30 and debit 100, 'D' gives 70 and 'C'
// gives 0, so at most one of the two balances is non-zero. Another letter gives zero.
Currency TdmVisuOperationsCompte::CalculerSolde(QChar cote, Currency credit, Currency debit) {
    const Currency zero;
    if (cote == QLatin1Char('D')) return debit - credit > zero ? debit - credit : zero;
    if (cote == QLatin1Char('C')) return credit - debit > zero ? credit - debit : zero;
    return zero;
}

std::vector<Tcompte> TdmVisuOperationsCompte::ChargerComptes() {
    // Done only when no transaction is open; a transaction begun by the caller is left alone.
    if (!dm_.InTransaction()) dm_.RafraichirInstantane();
    // Accounts whose debit and credit are both zero are left out. The outer join keeps an account
    // whose number has no label in the nomenclature, with an empty text.
    auto q = db::OpenStatement(dm_.MyConnection(),
                               QStringLiteral("SELECT C.VAVUV_COMPTE_ID, C.NUMERO, COALESCE(N.LIBELLE, '') FROM REGIES_COMPTES C "
                                              "LEFT JOIN NOMENCLATURE_REGIES N ON N.NUMERO = C.NUMERO WHERE C.VAVUV_ID = :r AND "
                                              "(C.DEBIT <> 0 OR C.CREDIT <> 0) ORDER BY C.NUMERO"),
                               {{N("r"), regie_.VAVUV_ID}});
    std::vector<Tcompte> v;
    for (q->First(); !q->Eof(); q->Next())
        v.push_back({q->Fields(0).AsLargeInt(), q->Fields(1).AsString(), q->Fields(2).AsString().trimmed()});
    return v;
}

// `compte` is the account's id, not its number. The sources are read one after the other and the
// balances are worked out at the end, because they follow the order of the rows.
std::vector<TLigneOperationCompte> TdmVisuOperationsCompte::ChargerOperations(std::int64_t compte) {
    auto& c = dm_.MyConnection();
    if (!dm_.InTransaction()) dm_.RafraichirInstantane();
    std::vector<TLigneOperationCompte> lignes;
    // Shared by the queries that bind just these two names. The receipts and expenses query binds
    // its own set, as it needs the account twice.
    const db::NamedValues rc{{N("r"), regie_.VAVUV_ID}, {N("c"), static_cast<long long>(compte)}};
    {
        // Added even when the account is not found, with its amounts left unset, so the list
        // starts with this row in every case. With "SOLDE" at the end, an account without
        // operations gives two rows, which is what Document tests for.
        TLigneOperationCompte report;
        report.reference = QStringLiteral("REPORT ex. ant.");
        auto q = db::OpenStatement(c, QStringLiteral("SELECT DEBIT_EX_ANT, CREDIT_EX_ANT FROM REGIES_COMPTES WHERE VAVUV_ID = :r AND "
                                                     "VAVUV_COMPTE_ID = :c"),
                                   rc);
        if (!q->IsEmpty()) {
            report.debit = q->Fields(0).AsCurrency();
            report.credit = q->Fields(1).AsCurrency();
        }
        lignes.push_back(report);
    }

    // Pending receipts: on the means' account, one debit row per nature account of their lines; on a
    // nature's account, the credit of their lines of that account against the means' account. The
    // expenses the other way round.
    struct Piece {
        // The names that differ between receipts and expenses, so that one query text serves both.
        // They are pasted into the SQL as they stand and must remain constants of the code, not
        // outside input.
        const char* table;
        const char* lignes;
        const char* cle;
        const char* natures;
        const char* natureLigne;
        const char* date;
        // The expenses' expression uses the alias F, which exists only through the supplier join
        // added as %9 below. Change the two together.
        const char* tiers;
        // Chooses the debit or credit side of the rows, the state, the link column and the
        // supplier join.
        bool recette;
    };
    const Piece pieces[] = {
        {"RECETTES_REGIES", "LIGNES_RECETTES_REGIES", "RECETTE_REGIE_ID", "NATURES_RECETTES_REGIES", "NATURE_RECETTE_VAVUV_ID",
         "P.DATE_RECETTE", "P.TIREUR", true},
        {"DEPENSES_REGIES", "LIGNES_DEPENSES_REGIES", "DEPENSE_VAVUV_ID", "NATURES_DEPENSES_REGIES", "NATURE_DEPENSE_VAVUV_ID",
         "P.DATE_DEPENSE", "COALESCE(F.RAISON_SOCIALE, '')", false}};
    for (const Piece& p : pieces) {
        // The column of the lines' table that points to its receipt or expense. For receipts it is
        // not named like the key in `cle`, hence a separate value.
        const QString lien = QLatin1String(p.recette ? "RECETTE_VAVUV_ID" : "DEPENSE_VAVUV_ID");
        // A null JOURNEE_ID marks what no day has taken yet. Take a receipt of 41.50 with lines of
        // 30.00 and 11.50 on two nature accounts: the means' account gets two rows, 30.00 and
        // 11.50, while the first nature account gets one of 30.00, since the filter then keeps
        // only its own lines.
        auto q = db::OpenStatement(
            c,
            QStringLiteral("SELECT P.%3, P.NUMERO, %6, %7, M.VAVUV_COMPTE_ID, CM.NUMERO, N.VAVUV_COMPTE_ID, CN.NUMERO, SUM(L.MONTANT) "
                           "FROM %1 P JOIN OPERATIONS_REGIES O ON O.OPERATION_VAVUV_ID = P.OPERATION_VAVUV_ID "
                           "JOIN %2 L ON L.%8 = P.%3 JOIN %4 N ON N.%5 = L.%5 "
                           "JOIN MOYENS_REGLEMENTS_REGIES M ON M.MOYEN_REGLEMENT_VAVUV_ID = P.MOYEN_REGLEMENT_VAVUV_ID "
                           "LEFT JOIN REGIES_COMPTES CM ON CM.VAVUV_COMPTE_ID = M.VAVUV_COMPTE_ID "
                           "LEFT JOIN REGIES_COMPTES CN ON CN.VAVUV_COMPTE_ID = N.VAVUV_COMPTE_ID "
                           "%9 WHERE P.VAVUV_ID = :r AND O.JOURNEE_ID IS NULL AND (M.VAVUV_COMPTE_ID = :c OR N.VAVUV_COMPTE_ID = :c2) "
                           "GROUP BY P.%3, P.NUMERO, %6, %7, M.VAVUV_COMPTE_ID, CM.NUMERO, N.VAVUV_COMPTE_ID, CN.NUMERO "
                           "ORDER BY P.%3 DESC, CN.NUMERO")
                .arg(QLatin1String(p.table), QLatin1String(p.lignes), QLatin1String(p.cle), QLatin1String(p.natures),
                     QLatin1String(p.natureLigne), QLatin1String(p.date), QLatin1String(p.tiers), lien,
                     p.recette ? QString()
                               : QStringLiteral("LEFT JOIN FOURNISSEURS_REGIES F ON F.FOURNISSEUR_VAVUV_ID = P.FOURNISSEUR_VAVUV_ID")),
            {{N("r"), regie_.VAVUV_ID}, {N("c"), static_cast<long long>(compte)}, {N("c2"), static_cast<long long>(compte)}});
        for (q->First(); !q->Eof(); q->Next()) {
            TLigneOperationCompte l;
            l.date = q->Fields(2).AsDate();
            l.numero = QString::number(q->Fields(1).AsInteger());
            l.reference = q->Fields(3).AsString();
            l.etat = p.recette ? kRecetteSaisie : kDepenseSaisie;
            const Currency m = q->Fields(8).AsCurrency();
            // The debit is chosen when surMoyen equals p.recette: a receipt seen from the means'
            // account (true, true) or an expense seen from the nature's (false, false). The two
            // mixed cases go to the credit.
            const bool surMoyen = q->Fields(4).AsLargeInt() == compte;
            // The means' side: a receipt debits it, an expense credits it; the nature's the reverse.
            l.contrepartie = surMoyen ? q->Fields(7).AsString() : q->Fields(5).AsString();
            ((surMoyen == p.recette) ? l.debit : l.credit) = m;
            lignes.push_back(l);
        }
    }

    // Pending other operations: each operation once, its lines by the rule of the entries below.
    const auto rangs = [&](const std::vector<LigneEcriture>& toutes, const LigneEcriture* choisie, TLigneOperationCompte base,
                           bool avecLigne) {
        // Turns one operation into rows for the chosen account. `choisie` must point into
        // `toutes`, because it is recognised by its address. Lines on the same account are kept
        // out of `autres`, since an account is not its own counterpart; those on the same side are
        // counted, as they decide which case applies below.
        std::vector<LigneEcriture> autres;
        int memeCote = 0;
        for (const LigneEcriture& x : toutes) {
            if (&x == choisie) continue;
            if (x.compte == choisie->compte) {
                if (x.auDebit == choisie->auDebit) ++memeCote;
                continue;
            }
            autres.push_back(x);
        }
        // Every line is on the chosen account: there is no counterpart, so no row.
        if (autres.empty()) return;
        // The plain case: the account's own amounts and reference, with the other line as
        // counterpart.
        if (toutes.size() == 2) {
            base.contrepartie = autres.front().compte;
            if (avecLigne) base.ligne = QString::number(autres.front().ligne);
            base.reference = choisie->reference;
            base.debit = choisie->debit;
            base.credit = choisie->credit;
            lignes.push_back(base);
            return;
        }
        const bool seulDeSonCote =
            memeCote == 0 && std::none_of(autres.begin(), autres.end(), [&](const LigneEcriture& x) { return x.auDebit == choisie->auDebit; });
        // The account stands alone on its side, so it gets one row per counterpart with the
        // amounts swapped: a debit of 100 against credits of 60 and 40 gives two debit rows, 60
        // and 40. Reference and line number come from the counterpart's line.
        if (seulDeSonCote) {
            for (const LigneEcriture& x : autres) {
                TLigneOperationCompte r = base;
                if (avecLigne) r.ligne = QString::number(x.ligne);
                r.reference = x.reference;
                r.contrepartie = x.compte;
                r.debit = x.credit;
                r.credit = x.debit;
                lignes.push_back(r);
            }
            return;
        }
        // Several lines on the chosen side: the split between counterparts cannot be told, so the
        // account gets a single row with its summed amounts. If it has debits of 70 and 5 in the
        // operation, the row shows 75.
        Currency debit, credit;
        for (const LigneEcriture& x : toutes)
            if (x.compte == choisie->compte) {
                debit += x.debit;
                credit += x.credit;
            }
        const LigneEcriture* oppose = nullptr;
        // The loop overwrites, so the last line on the opposite side becomes the counterpart. When
        // there is none, the counterpart and the line number stay empty.
        for (const LigneEcriture& x : autres)
            if (x.auDebit != choisie->auDebit) oppose = &x;
        base.reference = choisie->reference;
        base.debit = debit;
        base.credit = credit;
        if (oppose) {
            base.contrepartie = oppose->compte;
            if (avecLigne) base.ligne = QString::number(oppose->ligne);
        }
        lignes.push_back(base);
    };
    {
        // The inner select finds the operations with a line on the account; the outer one brings
        // back all their lines, which the row rule needs to find the counterparts. A line without
        // an account of its own takes that of its means of payment.
        auto q = db::OpenStatement(
            c,
            QStringLiteral("SELECT A.AUTRE_OPERATION_VAVUV_ID, COALESCE(G.LIBELLE, ''), C.VAVUV_COMPTE_ID, C.NUMERO, L.MONTANT_DEBIT, "
                           "L.MONTANT_CREDIT FROM AUTRES_OPERATIONS_REGIES A JOIN OPERATIONS_REGIES O ON O.OPERATION_VAVUV_ID = "
                           "A.OPERATION_VAVUV_ID JOIN LIGNES_AUTRES_OPERATIONS L ON L.AUTRE_OPERATION_VAVUV_ID = "
                           "A.AUTRE_OPERATION_VAVUV_ID LEFT JOIN MOYENS_REGLEMENTS_REGIES M ON M.MOYEN_REGLEMENT_VAVUV_ID = "
                           "L.MOYEN_REGLEMENT_VAVUV_ID JOIN REGIES_COMPTES C ON C.VAVUV_COMPTE_ID = COALESCE(L.VAVUV_COMPTE_ID, "
                           "M.VAVUV_COMPTE_ID) LEFT JOIN TYPE_OP_REG T ON T.OPERATION_VAVUV_ID = O.OPERATION_VAVUV_ID LEFT JOIN "
                           "GROUPES_OPERATIONS_REGIES_REF G ON G.GROUPE_OPERATION_VAVUV_REF_ID = T.GROUPE_OPERATION_VAVUV_REF_ID "
                           "WHERE O.VAVUV_ID = :r AND O.JOURNEE_ID IS NULL AND A.AUTRE_OPERATION_VAVUV_ID IN (SELECT "
                           "L2.AUTRE_OPERATION_VAVUV_ID FROM LIGNES_AUTRES_OPERATIONS L2 LEFT JOIN MOYENS_REGLEMENTS_REGIES M2 ON "
                           "M2.MOYEN_REGLEMENT_VAVUV_ID = L2.MOYEN_REGLEMENT_VAVUV_ID WHERE COALESCE(L2.VAVUV_COMPTE_ID, "
                           "M2.VAVUV_COMPTE_ID) = :c) ORDER BY A.AUTRE_OPERATION_VAVUV_ID DESC, L.LIGNE_AUTRE_OPERATION_ID"),
            rc);
        // Sorted from the highest id down, as in the query; a default map would turn the order
        // round.
        std::map<std::int64_t, std::vector<LigneEcriture>, std::greater<>> operations;
        // The lines keep the account's number while the caller gives its id, so the matching
        // number is noted per operation.
        std::map<std::int64_t, QString> compteChoisi;
        for (q->First(); !q->Eof(); q->Next()) {
            LigneEcriture x;
            x.compte = q->Fields(3).AsString();
            x.reference = q->Fields(1).AsString();
            x.debit = q->Fields(4).AsCurrency();
            x.credit = q->Fields(5).AsCurrency();
            // A zero debit puts the line on the credit side: 0.00 and 15.00 make a credit of
            // 15.00.
            x.auDebit = x.debit != Currency();
            operations[q->Fields(0).AsLargeInt()].push_back(x);
            if (q->Fields(2).AsLargeInt() == compte) compteChoisi[q->Fields(0).AsLargeInt()] = x.compte;
        }
        for (const auto& [id, toutes] : operations) {
            // The first line on the account stands for the operation; further lines on that
            // account are dealt with by the row rule.
            const auto choisie = std::find_if(toutes.begin(), toutes.end(), [&](const LigneEcriture& x) { return x.compte == compteChoisi[id]; });
            if (choisie == toutes.end()) continue;
            TLigneOperationCompte base;
            base.etat = kOpDiverses;
            // False because no line number was read. The date and number stay unset in `base` too.
            rangs(toutes, &*choisie, base, false);
        }
    }

    // The entries of the validated days, waiting for their journal, then in one.
    for (const bool journal : {false, true}) {
        // The first pass takes operations with no journal and dates them by the entry, the second
        // those in a journal and dates them by its edition. %2 becomes nothing or NOT, giving IS
        // NULL or IS NOT NULL. The outer join on the journals is what lets the first pass return
        // rows.
        auto q = db::OpenStatement(
            c,
            QStringLiteral("SELECT E.ECRITURE_VAVUV_ID, E.NUMERO_ECRITURE, %1, L.NUMERO_LIGNE, L.REFERENCE, L.DEBIT, L.CREDIT, "
                           "C.NUMERO, L.VAVUV_COMPTE_ID FROM ECRITURES_REGIES E JOIN OPERATIONS_REGIES O ON O.OPERATION_VAVUV_ID = "
                           "E.OPERATION_VAVUV_ID LEFT JOIN JOURNAUX_GENERAUX_REGIES J ON J.JOURNAL_GENERAL_VAVUV_ID = "
                           "O.JOURNAL_GENERAL_VAVUV_ID JOIN LIGNES_ECRITURES_REGIES L ON L.ECRITURE_VAVUV_ID = E.ECRITURE_VAVUV_ID "
                           "JOIN REGIES_COMPTES C ON C.VAVUV_COMPTE_ID = L.VAVUV_COMPTE_ID WHERE E.VAVUV_ID = :r AND "
                           "O.JOURNAL_GENERAL_VAVUV_ID IS %2 NULL AND E.ECRITURE_VAVUV_ID IN (SELECT ECRITURE_VAVUV_ID FROM "
                           "LIGNES_ECRITURES_REGIES WHERE VAVUV_COMPTE_ID = :c) ORDER BY E.NUMERO_ECRITURE DESC, L.NUMERO_LIGNE")
                .arg(journal ? QStringLiteral("J.DATE_EDITION") : QStringLiteral("E.DATE_ECRITURE"),
                     journal ? QStringLiteral("NOT") : QString()),
            rc);
        // The map sorts by entry id, while the rows must come by entry number, highest first. This
        // vector keeps the query's order.
        std::vector<std::pair<std::int64_t, QDate>> ordre;
        std::map<std::int64_t, std::vector<LigneEcriture>> ecritures;
        std::map<std::int64_t, int> numeros, choisies;
        for (q->First(); !q->Eof(); q->Next()) {
            const std::int64_t id = q->Fields(0).AsLargeInt();
            // Must come before the entry's vector is touched below: operator[] creates it, and the
            // entry would then look already seen.
            if (!ecritures.count(id)) ordre.emplace_back(id, q->Fields(2).AsDateTime().date());
            LigneEcriture x;
            x.ligne = static_cast<int>(q->Fields(3).AsInteger());
            x.reference = q->Fields(4).AsString();
            // Null is tested, not zero: the side depends on which column is filled.
            x.auDebit = !q->Fields(5).IsNull();
            if (x.auDebit) x.debit = q->Fields(5).AsCurrency();
            if (!q->Fields(6).IsNull()) x.credit = q->Fields(6).AsCurrency();
            x.compte = q->Fields(7).AsString();
            numeros[id] = static_cast<int>(q->Fields(1).AsInteger());
            // The size before push_back is the index this line is about to get, so the order of
            // the two statements matters. An index is kept because a pointer would dangle when the
            // vector grows. The first line on the account wins.
            if (q->Fields(8).AsLargeInt() == compte && !choisies.count(id)) choisies[id] = static_cast<int>(ecritures[id].size());
            ecritures[id].push_back(x);
        }
        for (const auto& [id, date] : ordre) {
            TLigneOperationCompte base;
            base.date = date;
            base.numero = QString::number(numeros[id]);
            base.etat = journal ? kJournalGeneral : kValidee;
            const auto& toutes = ecritures[id];
            // The vectors no longer change here, so the address handed over stays good. The index
            // exists because the query selects only entries with a line on the account.
            rangs(toutes, &toutes[static_cast<std::size_t>(choisies[id])], base, true);
        }
    }

    // The running balances from the amounts, then the new balance.
    Currency debit, credit;
    // A carry-forward of 50 on the debit side followed by a credit of 80 gives a debit balance of
    // 50, then a credit balance of 30. A row added after this loop would miss the balances.
    for (TLigneOperationCompte& l : lignes) {
        debit += l.debit;
        credit += l.credit;
        l.soldeDebiteur = CalculerSolde(QLatin1Char('D'), credit, debit);
        l.soldeCrediteur = CalculerSolde(QLatin1Char('C'), credit, debit);
    }
    // Appended after the loop so that the totals are not counted a second time.
    TLigneOperationCompte solde;
    solde.reference = QStringLiteral("SOLDE");
    solde.debit = debit;
    solde.credit = credit;
    solde.soldeDebiteur = CalculerSolde(QLatin1Char('D'), credit, debit);
    solde.soldeCrediteur = CalculerSolde(QLatin1Char('C'), credit, debit);
    lignes.push_back(solde);
    return lignes;
}

// Expects the list as ChargerOperations returns it. Throws EQorError when it holds no operation,
// so the caller must be ready for that.
std::unique_ptr<report::Report> TdmVisuOperationsCompte::Document(const Tcompte& compte, const std::vector<TLigneOperationCompte>& lignes) {
    using namespace qor::report;
    // Two rows are the carry-forward and "SOLDE" alone.
    if (lignes.size() <= 2) throw EQorError(QStringLiteral("Aucune opération à imprimer."));
    // A zero amount prints as an empty cell.
    const auto texte = [](Currency m) { return m == Currency() ? QString() : MontantToStr(m); };
    // The names are matched by text with `champ` in the columns below and with the group's field,
    // so a rename has to be made in both places.
    auto source = std::make_unique<TableDataSource>(QStringList{N("DATEECRITURE"), N("ECRITURE"), N("REFERENCE"), N("CONTREPARTIE"),
                                                                N("DEBIT"), N("CREDIT"), N("SOLDED"), N("SOLDEC"), N("ETAT"),
                                                                N("GROUPE")});
    // Stops before the last row, which goes into the summary band.
    for (std::size_t i = 0; i + 1 < lignes.size(); ++i) {
        const TLigneOperationCompte& l = lignes[i];
        const QString numero = l.numero.isEmpty() && l.ligne.isEmpty() ? QString() : l.numero + QLatin1Char('-') + l.ligne;
        // Maps the state to the heading of its group. The carry-forward row, whose state is not
        // set here, falls through to an empty heading.
        const QString groupe = l.etat == kJournalGeneral ? QStringLiteral("Ecritures des journaux")
                               : l.etat == kValidee      ? QStringLiteral("Ecritures du journal  en attente d'édition")
                               : l.etat == kRecetteSaisie ? QStringLiteral("Recettes en attente de validation de journée")
                               : l.etat == kDepenseSaisie ? QStringLiteral("Dépenses en attente de validation de journée")
                               : l.etat == kOpDiverses    ? QStringLiteral("Opérations en attente de validation de journée")
                                                          : QString();
        // The values go by position, so they must follow the order of the names given to the
        // source.
        source->addRow({l.date.isValid() ? l.date.toString(QStringLiteral("dd/MM/yyyy")) : QString(), numero, l.reference,
                        l.contrepartie, texte(l.debit), texte(l.credit), texte(l.soldeDebiteur), texte(l.soldeCrediteur), l.etat,
                        groupe});
    }
    auto rep = std::make_unique<Report>();
    rep->setTitle(QStringLiteral("Aperçu avant impression des opérations détaillées d'un compte"));
    rep->setDocumentName(QStringLiteral("Operations detaillees d'un compte"));
    QFont police = rep->defaultFont();
    police.setPointSizeF(7);
    rep->setDefaultFont(police);
    rep->setDataSource(std::move(source));
    PreparerDocument(*rep, QStringLiteral("Opérations détaillées du compte ") + compte.Texte());
    constexpr double h = 4;
    struct Colonne {
        const char *titre, *champ;
        double x, w;
        bool droite;
    };
    // Each column starts where the one before ends: 79 + 17 = 96, then four amount columns of 24
    // up to 192. The summary band repeats these figures, so a change of width must be made there
    // too.
    const Colonne cols[] = {{"Date", "DATEECRITURE", 0, 17, false},      {"Numéro", "ECRITURE", 17, 12, false},
                            {"Référence", "REFERENCE", 29, 50, false},   {"Contrepartie", "CONTREPARTIE", 79, 17, false},
                            {"Montant débit", "DEBIT", 96, 24, true},    {"Montant crédit", "CREDIT", 120, 24, true},
                            {"Solde débiteur", "SOLDED", 144, 24, true}, {"Solde créditeur", "SOLDEC", 168, 24, true}};
    Band& tete = rep->addBand(BandKind::PageHeader);
    for (const Colonne& c : cols) {
        auto& t = tete.addText(QString::fromUtf8(c.titre), QRectF(c.x, 0, c.w, 7));
        t.setBold(true);
        t.setAlignment(Qt::AlignHCenter);
        t.setFrame(Frame::all());
    }
    tete.setHeight(8);
    // A new heading is printed per state; the footer is hidden as there are no subtotals.
    Group& etat = rep->addGroup(QStringLiteral("etat"), QStringLiteral("GROUPE"));
    etat.header().addField(QStringLiteral("GROUPE"), QRectF(0, 1, 120, h)).setBold(true);
    etat.header().setHeight(h + 1.5);
    etat.footer().setVisible(false);
    Band& ligne = rep->addBand(BandKind::Detail);
    for (const Colonne& c : cols) {
        // Inset by 0.5 on both sides: the column at 96 of width 24 prints from 96.5 over 23, the
        // same box as the summary's amounts.
        auto& t = ligne.addField(QString::fromLatin1(c.champ), QRectF(c.x + 0.5, 0, c.w - 1, h));
        if (c.droite) t.setAlignment(Qt::AlignRight);
    }
    ligne.setHeight(h + 0.5);
    const TLigneOperationCompte& solde = lignes.back();
    Band& fin = rep->addBand(BandKind::Summary);
    // Drawn from 96 to 192, across the four amount columns.
    fin.addLine(QLineF(96, 0.5, 192, 0.5), 0.4);
    fin.addText(QStringLiteral("Nouveau solde"), QRectF(29, 1.5, 50, h)).setBold(true);
    // In the order of the amount columns: index 0 lands at 96.5 under the debit, index 3 at 168.5
    // under the credit balance.
    const Currency montants[] = {solde.debit, solde.credit, solde.soldeDebiteur, solde.soldeCrediteur};
    for (int i = 0; i < 4; ++i)
        fin.addText(texte(montants[i]), QRectF(96.5 + 24 * i, 1.5, 23, h)).setAlignment(Qt::AlignRight);
    fin.setHeight(h + 3);
    return rep;
}

}  // namespace qor::vavuv::expenses
