/*
 * Builds the sub-journal of one day of a cash office. PreparerJournal loads the three sections,
 * the movements by means of payment and, on request, what earlier days carry forward. Document
 * then flattens this into one row table, where nature rows and means rows share columns, and lays
 * out a report that shows or hides its items according to the row's kind. TTableauReport does the
 * arithmetic of the means table between the two. Resume uses the same loading without the amounts
 * brought forward, and the loaded data stays in members that the next preparation replaces.
 */
#include "vavuv/closing/sub_journal.h"

#include <QFont>
#include <algorithm>
#include <map>

#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/tools.h"
#include "platform/db/statement.h"
#include "platform/report/report.h"

namespace qor::vavuv::closing {

namespace {

QString N(const char* s) { return QString::fromLatin1(s); }

// The day (or the days before it) of the cash office that have a sub-journal.
QString jours(bool anterieurs) {
    // Both texts use :r and :n, so a query binds the same two values whichever one is chosen. For
    // day 12 the first takes the days numbered below 12 and the second day 12 alone.
    return anterieurs ? QStringLiteral("J.VAVUV_ID = :r AND J.JD_EDITE = 'O' AND J.NUMERO_JOURNEE < :n")
                      : QStringLiteral("J.VAVUV_ID = :r AND J.JD_EDITE = 'O' AND J.NUMERO_JOURNEE = :n");
}

// Opening of the section and movement queries, one row per entry line. It fixes the aliases J, O,
// E and LE that the joins and conditions added after it rely on, and ends with a space for that
// purpose.
const QString kDebutLignes = QStringLiteral(
    "FROM JOURNEES J JOIN OPERATIONS_REGIES O ON O.JOURNEE_ID = J.JOURNEE_ID "
    "JOIN ECRITURES_REGIES E ON E.OPERATION_VAVUV_ID = O.OPERATION_VAVUV_ID "
    "JOIN LIGNES_ECRITURES_REGIES LE ON LE.ECRITURE_VAVUV_ID = E.ECRITURE_VAVUV_ID ");

const char* const kCaptions[] = {"Par nature de recettes :", "Par nature de dépenses :", "Pour opérations diverses :"};

QString texteMontant(Currency m) { return m == Currency() ? QString() : MontantToStr(m); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// The table by means of payment

TTableauReport::TTableauReport(std::vector<TMoyen> moyens, const std::vector<TMouvementMoyen>& mouvements,
                               const std::vector<TMouvementMoyen>& reports,
                               const std::vector<std::pair<std::int64_t, std::pair<Currency, Currency>>>& exAnt)
    : moyens_(std::move(moyens)) {
    // All the amounts below are indexed by a means' position in moyens_, not by its identifier, so
    // each vector has n elements and follows the order of the columns.
    const std::size_t n = moyens_.size();
    reportDebit_.assign(n, Currency());
    reportCredit_.assign(n, Currency());
    totalDebit_.assign(n, Currency());
    totalCredit_.assign(n, Currency());
    // A means that has no column gives -1, and the loops skip it: its amounts appear neither in
    // the rows nor in the totals.
    auto indice = [&](std::int64_t moyen) -> int {
        for (std::size_t i = 0; i < n; ++i)
            if (moyens_[i].id == moyen) return static_cast<int>(i);
        return -1;
    };
    // The amount brought forward has two sources added together: the movements in reports and the
    // pair of amounts given per means in exAnt.
    for (const TMouvementMoyen& r : reports) {
        const int m = indice(r.moyen);
        if (m < 0) continue;
        reportDebit_[m] += r.debit;
        reportCredit_[m] += r.credit;
    }
    for (const auto& [moyen, montants] : exAnt) {
        const int m = indice(moyen);
        if (m < 0) continue;
        reportDebit_[m] += montants.first;
        reportCredit_[m] += montants.second;
    }
    // One row per (entry line, other-operation) pair, in entry and line order; its cells sum the
    // movements of each means of payment on it.
    std::vector<std::vector<Currency>> debits, credits;
    std::vector<std::vector<bool>> trouve;
    for (const TMouvementMoyen& mv : mouvements) {
        const int m = indice(mv.moyen);
        if (m < 0) continue;
        // Only the last row is compared, which requires movements sorted by entry line, then other
        // operation, as lireMouvements delivers them. One entry line with other operations 8 and 9
        // gives two rows; two means on the same pair share one row with a cell each.
        if (rangees_.empty() || rangees_.back().ligneEcriture != mv.ligneEcriture ||
            rangees_.back().autreOperation != mv.autreOperation) {
            Rangee r;
            r.ecriture = mv.ecriture;
            r.ligne = mv.ligne;
            r.ligneEcriture = mv.ligneEcriture;
            r.autreOperation = mv.autreOperation;
            r.partie = mv.partie;
            rangees_.push_back(std::move(r));
            debits.emplace_back(n, Currency());
            credits.emplace_back(n, Currency());
            trouve.emplace_back(n, false);
        }
        debits.back()[m] += mv.debit;
        credits.back()[m] += mv.credit;
        trouve.back()[m] = true;
    }
    for (std::size_t i = 0; i < rangees_.size(); ++i) {
        rangees_[i].debits.assign(n, QString());
        rangees_[i].credits.assign(n, QString());
        for (std::size_t m = 0; m < n; ++m) {
            if (!trouve[i][m]) continue;
            rangees_[i].debits[m] = texteMontant(debits[i][m]);
            rangees_[i].credits[m] = texteMontant(credits[i][m]);
            totalDebit_[m] += debits[i][m];
            totalCredit_[m] += credits[i][m];
        }
    }
    // The totals include the amounts brought forward. With 100 brought forward in debit, 50
    // received and 30 paid out on the day, TOTAUX shows 150 and 30 and SOLDES shows 120.
    for (std::size_t m = 0; m < n; ++m) {
        totalDebit_[m] += reportDebit_[m];
        totalCredit_[m] += reportCredit_[m];
    }
    // genre tells Document which kind of row it has: 2 for the totals and 3 for the balances,
    // while it tests for -1 on the movement rows.
    Rangee totaux;
    totaux.genre = 2;
    totaux.partie = QStringLiteral("TOTAUX  ");
    Rangee soldes;
    soldes.genre = 3;
    soldes.partie = QStringLiteral("SOLDES  ");
    // The balance is debit less credit and can be negative. It sits on the debit side, with an
    // empty credit text so that both vectors keep n elements.
    for (std::size_t m = 0; m < n; ++m) {
        totaux.debits.push_back(MontantToStr(totalDebit_[m]));
        totaux.credits.push_back(MontantToStr(totalCredit_[m]));
        soldes.debits.push_back(MontantToStr(totalDebit_[m] - totalCredit_[m]));
        soldes.credits.push_back(QString());
    }
    rangees_.push_back(std::move(totaux));
    rangees_.push_back(std::move(soldes));
}

// Splits the columns over as many pages as needed, in order: with three per page, seven means give
// 0 1 2, then 3 4 5, then 6. Without means there is no page at all.
std::vector<std::vector<int>> TTableauReport::Pages() const {
    std::vector<std::vector<int>> pages;
    for (int m = 0; m < static_cast<int>(moyens_.size()); ++m) {
        if (m % kColonnesParPage == 0) pages.emplace_back();
        pages.back().push_back(m);
    }
    return pages;
}

// ---------------------------------------------------------------------------------------------
// Reading

std::vector<TJD> TdmHistoJourDiv::Journees() {
    // Outside a transaction, the latest days committed by other workstations.
    if (!dm_.InTransaction()) dm_.RafraichirInstantane();
    std::vector<TJD> jd;
    auto q = db::OpenStatement(dm_.MyConnection(),
                               QStringLiteral("SELECT JOURNEE_ID, NUMERO_JOURNEE, DATE_JOURNEE FROM JOURNEES WHERE VAVUV_ID = :r "
                                              "AND JD_EDITE = 'O' ORDER BY NUMERO_JOURNEE DESC"),
                               {{N("r"), regie_.VAVUV_ID}});
    for (q->First(); !q->Eof(); q->Next())
        jd.push_back(TJD{q->Fields(0).AsLargeInt(), static_cast<int>(q->Fields(1).AsInteger()), q->Fields(2).AsDate()});
    return jd;
}

// The three queries return their columns in the same order, so one loop reads them all. Receipts
// take the debit of the entry line, expenses its credit, other operations the two added. An entry
// line that backs several document lines of one nature must count once, hence DISTINCT. The code
// is selected because a DISTINCT query should select what it sorts by; the loop does not read it.
std::vector<TLigneSectionJournee> TdmHistoJourDiv::lireSection(TSection s, int numero, bool anterieurs) {
    QString sql;
    if (s == NatRec)
        sql = QStringLiteral(
                  "SELECT DISTINCT LE.LIGNE_ECRITURE_VAVUV_ID, N.LIBELLE, R.TIREUR, E.NUMERO_ECRITURE, LE.NUMERO_LIGNE, "
                  "N.NATURE_RECETTE_VAVUV_ID, COALESCE(LE.DEBIT, 0), N.CODE ") +
              kDebutLignes +
              QStringLiteral("JOIN RECETTES_REGIES R ON R.OPERATION_VAVUV_ID = O.OPERATION_VAVUV_ID "
                             "JOIN LIGNES_RECETTES_REGIES LR ON LR.RECETTE_VAVUV_ID = R.RECETTE_REGIE_ID AND "
                             "LR.LIGNE_ECRITURE_VAVUV_ID = LE.LIGNE_ECRITURE_VAVUV_ID "
                             "JOIN NATURES_RECETTES_REGIES N ON N.NATURE_RECETTE_VAVUV_ID = LR.NATURE_RECETTE_VAVUV_ID WHERE ") +
              jours(anterieurs) + QStringLiteral(" ORDER BY N.LIBELLE, N.CODE, E.NUMERO_ECRITURE, LE.NUMERO_LIGNE");
    else if (s == NatDep)
        sql = QStringLiteral(
                  "SELECT DISTINCT LE.LIGNE_ECRITURE_VAVUV_ID, N.LIBELLE, F.RAISON_SOCIALE, E.NUMERO_ECRITURE, LE.NUMERO_LIGNE, "
                  "N.NATURE_DEPENSE_VAVUV_ID, COALESCE(LE.CREDIT, 0), N.CODE ") +
              kDebutLignes +
              QStringLiteral("JOIN DEPENSES_REGIES D ON D.OPERATION_VAVUV_ID = O.OPERATION_VAVUV_ID "
                             "JOIN FOURNISSEURS_REGIES F ON F.FOURNISSEUR_VAVUV_ID = D.FOURNISSEUR_VAVUV_ID "
                             "JOIN LIGNES_DEPENSES_REGIES LD ON LD.DEPENSE_VAVUV_ID = D.DEPENSE_VAVUV_ID AND "
                             "LD.LIGNE_ECRITURE_VAVUV_ID = LE.LIGNE_ECRITURE_VAVUV_ID "
                             "JOIN NATURES_DEPENSES_REGIES N ON N.NATURE_DEPENSE_VAVUV_ID = LD.NATURE_DEPENSE_VAVUV_ID WHERE ") +
              jours(anterieurs) + QStringLiteral(" ORDER BY N.LIBELLE, N.CODE, E.NUMERO_ECRITURE, LE.NUMERO_LIGNE");
    else
        // Each class-47 entry line once, however many lines its other operation has.
        sql = QStringLiteral(
                  "SELECT LE.LIGNE_ECRITURE_VAVUV_ID, LEFT(G.LIBELLE, 80), LEFT(G.PARTIE_VERSANTE, 30), E.NUMERO_ECRITURE, "
                  "LE.NUMERO_LIGNE, G.GROUPE_OPERATION_VAVUV_REF_ID, COALESCE(LE.DEBIT, 0) + COALESCE(LE.CREDIT, 0), '' ") +
              kDebutLignes +
              QStringLiteral("JOIN REGIES_COMPTES C ON C.VAVUV_COMPTE_ID = LE.VAVUV_COMPTE_ID "
                             "JOIN TYPE_OP_REG T ON T.OPERATION_VAVUV_ID = O.OPERATION_VAVUV_ID "
                             "JOIN GROUPES_OPERATIONS_REGIES_REF G ON G.GROUPE_OPERATION_VAVUV_REF_ID = T.GROUPE_OPERATION_VAVUV_REF_ID "
                             "WHERE CAST(C.NUMERO AS CHAR) LIKE '47%' AND EXISTS (SELECT 1 FROM AUTRES_OPERATIONS_REGIES A JOIN "
                             "LIGNES_AUTRES_OPERATIONS LA ON LA.AUTRE_OPERATION_VAVUV_ID = A.AUTRE_OPERATION_VAVUV_ID WHERE "
                             "A.OPERATION_VAVUV_ID = O.OPERATION_VAVUV_ID) AND ") +
              jours(anterieurs) + QStringLiteral(" ORDER BY G.LIBELLE, E.NUMERO_ECRITURE, LE.NUMERO_LIGNE");
    // Rows of one nature are expected next to each other: Document finds the first and last row of
    // a nature by looking at its neighbours.
    std::vector<TLigneSectionJournee> lignes;
    auto q = db::OpenStatement(dm_.MyConnection(), sql, {{N("r"), regie_.VAVUV_ID}, {N("n"), numero}});
    for (q->First(); !q->Eof(); q->Next()) {
        TLigneSectionJournee l;
        l.ligneEcriture = q->Fields(0).AsLargeInt();
        l.libelle = q->Fields(1).AsString();
        l.partie = q->Fields(2).AsString();
        l.ecriture = static_cast<int>(q->Fields(3).AsInteger());
        l.ligne = static_cast<int>(q->Fields(4).AsInteger());
        l.nature = q->Fields(5).AsLargeInt();
        l.montant = q->Fields(6).AsCurrency();
        lignes.push_back(std::move(l));
    }
    return lignes;
}

std::vector<TMouvementMoyen> TdmHistoJourDiv::lireMouvements(int numero, bool anterieurs) {
    const QString moyen = QStringLiteral("(M.VAVUV_RECETTE_ID = :r OR M.VAVUV_AVANCE_ID = :r)");
    // Three branches: receipts, expenses and other operations. The first two take the amounts of
    // the entry line posted to the account of the document's means and put 0 as other operation.
    // The third takes the amounts and the identifier from the operation's own lines, because one
    // entry line can be split among several. UNION ALL is needed since two equal movements must
    // both count, and UNION would merge them. The final sort, by entry, line, entry line key,
    // other operation and means, is the order TTableauReport groups on.
    const QString sql =
        QStringLiteral("SELECT E.NUMERO_ECRITURE, LE.NUMERO_LIGNE, M.MOYEN_REGLEMENT_VAVUV_ID, COALESCE(LE.DEBIT, 0), "
                       "COALESCE(LE.CREDIT, 0), LE.LIGNE_ECRITURE_VAVUV_ID, 0, R.TIREUR ") +
        kDebutLignes +
        QStringLiteral("JOIN RECETTES_REGIES R ON R.OPERATION_VAVUV_ID = O.OPERATION_VAVUV_ID "
                       "JOIN MOYENS_REGLEMENTS_REGIES M ON M.MOYEN_REGLEMENT_VAVUV_ID = R.MOYEN_REGLEMENT_VAVUV_ID AND "
                       "M.VAVUV_COMPTE_ID = LE.VAVUV_COMPTE_ID WHERE EXISTS (SELECT 1 FROM LIGNES_RECETTES_REGIES LR WHERE "
                       "LR.RECETTE_VAVUV_ID = R.RECETTE_REGIE_ID AND LR.LIGNE_ECRITURE_VAVUV_ID = LE.LIGNE_ECRITURE_VAVUV_ID) AND ") +
        moyen + QStringLiteral(" AND ") + jours(anterieurs) +
        QStringLiteral(" UNION ALL SELECT E.NUMERO_ECRITURE, LE.NUMERO_LIGNE, M.MOYEN_REGLEMENT_VAVUV_ID, COALESCE(LE.DEBIT, 0), "
                       "COALESCE(LE.CREDIT, 0), LE.LIGNE_ECRITURE_VAVUV_ID, 0, F.RAISON_SOCIALE ") +
        kDebutLignes +
        QStringLiteral("JOIN DEPENSES_REGIES D ON D.OPERATION_VAVUV_ID = O.OPERATION_VAVUV_ID "
                       "JOIN FOURNISSEURS_REGIES F ON F.FOURNISSEUR_VAVUV_ID = D.FOURNISSEUR_VAVUV_ID "
                       "JOIN MOYENS_REGLEMENTS_REGIES M ON M.MOYEN_REGLEMENT_VAVUV_ID = D.MOYEN_REGLEMENT_VAVUV_ID AND "
                       "M.VAVUV_COMPTE_ID = LE.VAVUV_COMPTE_ID WHERE EXISTS (SELECT 1 FROM LIGNES_DEPENSES_REGIES LD WHERE "
                       "LD.DEPENSE_VAVUV_ID = D.DEPENSE_VAVUV_ID AND LD.LIGNE_ECRITURE_VAVUV_ID = LE.LIGNE_ECRITURE_VAVUV_ID) AND ") +
        moyen + QStringLiteral(" AND ") + jours(anterieurs) +
        QStringLiteral(" UNION ALL SELECT E.NUMERO_ECRITURE, LE.NUMERO_LIGNE, M.MOYEN_REGLEMENT_VAVUV_ID, LA.MONTANT_DEBIT, "
                       "LA.MONTANT_CREDIT, LE.LIGNE_ECRITURE_VAVUV_ID, LA.AUTRE_OPERATION_VAVUV_ID, "
                       "IF(T.GROUPE_OPERATION_VAVUV_REF_ID IN (10, 20), '', G.PARTIE_VERSANTE) ") +
        kDebutLignes +
        QStringLiteral("JOIN LIGNES_AUTRES_OPERATIONS LA ON LA.LIGNE_ECRITURE_VAVUV_ID = LE.LIGNE_ECRITURE_VAVUV_ID "
                       "JOIN MOYENS_REGLEMENTS_REGIES M ON M.MOYEN_REGLEMENT_VAVUV_ID = LA.MOYEN_REGLEMENT_VAVUV_ID "
                       "LEFT JOIN TYPE_OP_REG T ON T.OPERATION_VAVUV_ID = O.OPERATION_VAVUV_ID "
                       "LEFT JOIN GROUPES_OPERATIONS_REGIES_REF G ON G.GROUPE_OPERATION_VAVUV_REF_ID = T.GROUPE_OPERATION_VAVUV_REF_ID "
                       "WHERE ") +
        moyen + QStringLiteral(" AND ") + jours(anterieurs) + QStringLiteral(" ORDER BY 1, 2, 6, 7, 3");
    std::vector<TMouvementMoyen> mv;
    auto q = db::OpenStatement(dm_.MyConnection(), sql, {{N("r"), regie_.VAVUV_ID}, {N("n"), numero}});
    for (q->First(); !q->Eof(); q->Next()) {
        TMouvementMoyen m;
        m.ecriture = static_cast<int>(q->Fields(0).AsInteger());
        m.ligne = static_cast<int>(q->Fields(1).AsInteger());
        m.moyen = q->Fields(2).AsLargeInt();
        m.debit = q->Fields(3).AsCurrency();
        m.credit = q->Fields(4).AsCurrency();
        m.ligneEcriture = q->Fields(5).AsLargeInt();
        m.autreOperation = q->Fields(6).AsLargeInt();
        m.partie = q->Fields(7).AsString();
        mv.push_back(std::move(m));
    }
    return mv;
}

// Replaces the sections, movements, means and amounts brought forward, so nothing of a previously
// prepared day remains. Only NUMERO_JOURNEE is read from jour. Without avecReports the amounts
// brought forward stay empty. Returns false when the day has neither a section line nor a
// movement.
bool TdmHistoJourDiv::PreparerJournal(const TJD& jour, bool avecReports) {
    for (int s = 0; s < 3; ++s) {
        sections_[s] = lireSection(static_cast<TSection>(s), jour.NUMERO_JOURNEE, false);
        reports_[s].clear();
    }
    // Must be read before the list of means, which looks into it to keep a deactivated means that
    // moved.
    mouvements_ = lireMouvements(jour.NUMERO_JOURNEE, false);
    reportsMoyens_.clear();
    exAnt_.clear();
    // The means of the cash office in use, and those the day (or an earlier one) moved even if
    // deactivated since: a reprint keeps its columns.
    moyens_.clear();
    {
        auto q = db::OpenStatement(
            dm_.MyConnection(),
            QStringLiteral("SELECT M.MOYEN_REGLEMENT_VAVUV_ID, M.LIBELLE, M.ACTIF FROM MOYENS_REGLEMENTS_REGIES M WHERE "
                           "(M.VAVUV_RECETTE_ID = :r OR M.VAVUV_AVANCE_ID = :r) ORDER BY M.LIBELLE, M.MOYEN_REGLEMENT_VAVUV_ID"),
            {{N("r"), regie_.VAVUV_ID}});
        for (q->First(); !q->Eof(); q->Next()) {
            const std::int64_t id = q->Fields(0).AsLargeInt();
            const bool bouge = std::any_of(mouvements_.begin(), mouvements_.end(), [&](const TMouvementMoyen& m) { return m.moyen == id; });
            if (q->Fields(2).AsString() == QLatin1String("O") || bouge) moyens_.push_back(TMoyen{id, q->Fields(1).AsString()});
        }
    }
    if (avecReports) {
        for (int s = 0; s < 3; ++s) {
            if (sections_[s].empty()) continue;
            // Sums the earlier lines by nature. Natures without a line today also get an entry,
            // but Document asks Report only for those it prints.
            std::map<std::int64_t, Currency> sommes;
            for (const TLigneSectionJournee& l : lireSection(static_cast<TSection>(s), jour.NUMERO_JOURNEE, true)) sommes[l.nature] += l.montant;
            reports_[s].assign(sommes.begin(), sommes.end());
        }
        if (!mouvements_.empty()) {
            // The same query as for the day's own movements, run for the days before it. exAnt_
            // then adds the two amounts kept on each means' account, and the table sums both.
            reportsMoyens_ = lireMouvements(jour.NUMERO_JOURNEE, true);
            auto q = db::OpenStatement(
                dm_.MyConnection(),
                QStringLiteral("SELECT M.MOYEN_REGLEMENT_VAVUV_ID, C.DEBIT_EX_ANT, C.CREDIT_EX_ANT FROM MOYENS_REGLEMENTS_REGIES M "
                               "JOIN REGIES_COMPTES C ON C.VAVUV_COMPTE_ID = M.VAVUV_COMPTE_ID AND C.VAVUV_ID = :r WHERE "
                               "(M.VAVUV_RECETTE_ID = :r OR M.VAVUV_AVANCE_ID = :r)"),
                {{N("r"), regie_.VAVUV_ID}});
            for (q->First(); !q->Eof(); q->Next())
                exAnt_.push_back({q->Fields(0).AsLargeInt(), {q->Fields(1).AsCurrency(), q->Fields(2).AsCurrency()}});
        }
    }
    return !sections_[0].empty() || !sections_[1].empty() || !sections_[2].empty() || !mouvements_.empty();
}

// A nature with nothing on earlier days counts as zero, so the caller can add the result without a
// test. It is also zero for all natures unless PreparerJournal was called with avecReports.
Currency TdmHistoJourDiv::Report(TSection s, std::int64_t nature) const {
    for (const auto& [n, m] : reports_[s])
        if (n == nature) return m;
    return Currency();
}

std::vector<TResumeJournee> TdmHistoJourDiv::Resume(int numeroJournee) {
    try {
        return resumer(numeroJournee);
    } catch (const std::exception& e) {
        dm_.Log('E', QStringLiteral("VAVUV : Erreur lors de la récupération des informations de la grille : ") + QString::fromUtf8(e.what()),
                QStringLiteral("TdmHistoJourDiv.SelectVisuDetail"));
        throw;
    }
}

std::vector<TResumeJournee> TdmHistoJourDiv::resumer(int numeroJournee) {
    if (!dm_.InTransaction()) dm_.RafraichirInstantane();
    // The result is not needed here: sections without lines are skipped one by one below. This
    // call also replaces the sections and movements of any day prepared before.
    PreparerJournal(TJD{-1, numeroJournee, QDate()}, false);
    std::vector<TResumeJournee> r;
    const char* const libelles[] = {"Natures de recettes", "Natures de dépenses", "Opérations diverses"};
    for (int s = 0; s < 3; ++s) {
        if (sections_[s].empty()) continue;
        TResumeJournee l;
        l.libelle = QString::fromUtf8(libelles[s]);
        Currency a, b;
        for (const TLigneSectionJournee& x : sections_[s]) a += x.montant;
        // lireSection adds debit and credit together for this section, so the two are read again
        // from the entry lines. Lines of 40 in debit and 25 in credit sum to 65 in the section but
        // give 40 and 25 here. The IN list cannot be empty, as empty sections were skipped above,
        // and a sum without grouping gives exactly one row.
        if (s == AutresOpe) {
            // Debits and credits apart.
            a = b = Currency();
            auto q = db::OpenStatement(
                dm_.MyConnection(),
                QStringLiteral("SELECT COALESCE(SUM(COALESCE(DEBIT, 0)), 0), COALESCE(SUM(COALESCE(CREDIT, 0)), 0) FROM "
                               "LIGNES_ECRITURES_REGIES WHERE LIGNE_ECRITURE_VAVUV_ID IN (%1)")
                    .arg([&] {
                        QStringList ids;
                        for (const TLigneSectionJournee& x : sections_[s]) ids << QString::number(x.ligneEcriture);
                        return ids.join(QLatin1Char(','));
                    }()),
                {});
            a = q->Fields(0).AsCurrency();
            b = q->Fields(1).AsCurrency();
        }
        l.montant1 = a;
        l.montant2 = b;
        r.push_back(std::move(l));
    }
    if (!mouvements_.empty()) r.push_back(TResumeJournee{QStringLiteral("Moyens de règlements"), std::nullopt, std::nullopt});
    return r;
}

// ---------------------------------------------------------------------------------------------
// The print

std::unique_ptr<report::Report> TdmHistoJourDiv::Document(const TJD& jour) {
    using namespace qor::report;
    if (!PreparerJournal(jour, true)) return nullptr;
    const TTableauReport tableau(moyens_, mouvements_, reportsMoyens_, exAnt_);
    // The table ends with its totals and balances rows even without movements; leaving pages empty
    // then keeps those two rows from being printed alone.
    const auto pages = mouvements_.empty() ? std::vector<std::vector<int>>() : tableau.Pages();

    // One table feeds two kinds of row, told apart by GENRE: N for a nature line, T for a row of
    // the means table. The order of these twenty names matters, because rows below are filled by
    // position, for example 16 for PREM_NATURE and 18 for TYPE.
    QStringList colonnes{N("SECTION"), N("GENRE"), N("CAPTION"), N("PREMIERE"), N("LIBELLE"), N("PARTIE"), N("ECRITURE"),
                         N("LIGNE"),   N("MONTANT"), N("FIN"), N("CUMUL"), N("REPORT"), N("AREPORTER"), N("TOT_MONTANT"),
                         N("TOT_REPORT"), N("TOT_AREPORTER"), N("PREM_NATURE"), N("NOUVELLE_ECRITURE"), N("TYPE"), N("COMPTE")};
    for (int j = 0; j < TTableauReport::kColonnesParPage; ++j)
        colonnes << QStringLiteral("MR%1").arg(j) << QStringLiteral("RD%1").arg(j) << QStringLiteral("RC%1").arg(j)
                 << QStringLiteral("D%1").arg(j) << QStringLiteral("C%1").arg(j);
    auto source = std::make_unique<TableDataSource>(colonnes);
    // Position of the first of the columns per means, 20 here; the cells of the page's second
    // means start at base + 5 = 25.
    const int base = static_cast<int>(colonnes.size()) - 5 * TTableauReport::kColonnesParPage;

    // The header's account is the section's side: receipts and other operations under the receipts
    // account, expenses under the advances account; the table by means under the cash office's.
    const QString compteRegie = CompteEntete(regie_);
    const auto compteDe = [&](int s) {
        const QString c = s == 1 ? regie_.compteAvance : regie_.compteRecette;
        return c.isEmpty() ? compteRegie : c;
    };
    // Counts the sections actually printed. Each value is a new group and so a new page; an empty
    // section takes no number.
    int section = 0;
    for (int s = 0; s < 3; ++s) {
        const auto& lignes = sections_[s];
        if (lignes.empty()) continue;
        ++section;
        // A first pass is needed because each row carries the section's totals, which the footer
        // reads from a row. At the last row of a nature its lines are added up going backwards.
        // Natures A 10, A 20 and B 5, with 100 brought forward for A, give totals of 35, 100 and
        // 135.
        Currency totMontant, totReport, totAReporter;
        for (std::size_t i = 0; i < lignes.size(); ++i) {
            totMontant += lignes[i].montant;
            if (i + 1 == lignes.size() || lignes[i + 1].nature != lignes[i].nature) {
                Currency cumul;
                // k starts one past i and is decremented after the test, so the loop covers index
                // 0 and ends without the wrapped value being used as an index.
                for (std::size_t k = i + 1; k-- > 0 && lignes[k].nature == lignes[i].nature;) cumul += lignes[k].montant;
                const Currency rep = Report(static_cast<TSection>(s), lignes[i].nature);
                totReport += rep;
                totAReporter += cumul + rep;
            }
        }
        Currency cumul;
        // The second pass writes the rows. The running cumul restarts with each nature and shows
        // only on its last row, with the amount brought forward and their sum; A above prints 30,
        // 100 and 130.
        for (std::size_t i = 0; i < lignes.size(); ++i) {
            const TLigneSectionJournee& l = lignes[i];
            const bool premiere = i == 0 || lignes[i - 1].nature != l.nature;
            if (premiere) cumul = Currency();
            cumul += l.montant;
            const bool fin = i + 1 == lignes.size() || lignes[i + 1].nature != l.nature;
            const Currency rep = Report(static_cast<TSection>(s), l.nature);
            std::vector<QVariant> row{section, N("N"), QString::fromUtf8(kCaptions[s]), i == 0 ? N("O") : N("N"), l.libelle,
                                      l.partie, l.ecriture, QStringLiteral(".") + QString::number(l.ligne), MontantToStr(l.montant),
                                      fin ? N("O") : N("N"), fin ? MontantToStr(cumul) : QString(), fin ? MontantToStr(rep) : QString(),
                                      fin ? MontantToStr(cumul + rep) : QString(), MontantToStr(totMontant), MontantToStr(totReport),
                                      MontantToStr(totAReporter), premiere ? N("O") : N("N"),
                                      i == 0 || lignes[i - 1].ecriture != l.ecriture ? N("O") : N("N"), -1, compteDe(s)};
            source->addRow(std::move(row));
        }
    }
    // Each page of columns repeats all the rows of the table under a new section number, so seven
    // means at three per page print the same rows three times with different columns.
    for (const auto& page : pages) {
        ++section;
        const auto& rangees = tableau.Rangees();
        for (std::size_t i = 0; i < rangees.size(); ++i) {
            const auto& r = rangees[i];
            // Starts as a full-width row of invalid values. A page with fewer means leaves its
            // last MR columns null, and the handlers below hide those columns by testing that.
            std::vector<QVariant> row(static_cast<std::size_t>(colonnes.size()));
            row[0] = section;
            row[1] = N("T");
            row[2] = QStringLiteral("Par moyens de règlements :");
            row[3] = i == 0 ? N("O") : N("N");
            row[5] = r.partie;
            row[6] = r.genre == -1 ? QVariant(r.ecriture) : QVariant();
            row[7] = r.genre == -1 ? QVariant(QStringLiteral(".") + QString::number(r.ligne)) : QVariant();
            row[16] = N("N");
            row[17] = r.genre == -1 && (i == 0 || rangees[i - 1].ecriture != r.ecriture) ? N("O") : N("N");
            row[18] = r.genre;
            row[19] = compteRegie;
            for (std::size_t j = 0; j < page.size(); ++j) {
                const int m = page[j];
                const std::size_t c = static_cast<std::size_t>(base) + 5 * j;
                row[c] = tableau.Moyens()[m].libelle;
                row[c + 1] = MontantToStr(tableau.ReportDebit(m));
                row[c + 2] = MontantToStr(tableau.ReportCredit(m));
                row[c + 3] = r.debits[m];
                row[c + 4] = r.credits[m];
            }
            source->addRow(std::move(row));
        }
    }

    auto rep = std::make_unique<report::Report>();
    rep->setTitle(QStringLiteral("Aperçu avant impression du Journal divisionnaire"));
    rep->setDocumentName(QStringLiteral("Journal divisionnaire"));
    rep->pageSetup().orientation = Orientation::Landscape;
    rep->pageSetup().margins = QMarginsF(6.35, 6.35, 6.35, 6.35);
    QFont police = rep->defaultFont();
    police.setPointSizeF(8);
    rep->setDefaultFont(police);
    rep->setDataSource(std::move(source));
    constexpr double h = 4.233;

    // The first row printed on each page shows its nature and entry again: the page each row went
    // on is kept as the rows are laid out (a row laid out again after a page break overwrites it).
    auto pageDeLigne = std::make_shared<std::map<int, int>>();
    // The map is shared because the lambda is copied into several fields that are rendered after
    // this function returns. A row is at the top when the row before it has no recorded page or
    // another one: rows 0 to 9 on page 0 and row 10 on page 1 give true for 0 and 10.
    auto hautDePage = [pageDeLigne](const RenderContext& x) {
        (*pageDeLigne)[x.row()] = x.pageIndex();
        const auto it = pageDeLigne->find(x.row() - 1);
        return it == pageDeLigne->end() || it->second != x.pageIndex();
    };
    auto estNature = [](const RenderContext& x) { return x.text(N("GENRE")) == QLatin1String("N"); };

    Group& g = rep->addGroup(N("section"), N("SECTION"));
    g.setNewPage(true);
    g.setReprintHeader(true);
    Band& tete = g.header();
    // The name given to each item is a code the print handlers read: n: shows it on nature rows,
    // t: on the means table, and a number after t: ties it to a column of the page. CAPTION has no
    // such name, so the handler leaves it visible in both.
    auto texteTete = [&](const QString& nom, const QString& t, double x, double y, double w, Qt::Alignment a = Qt::AlignHCenter) {
        auto& item = tete.addText(t, QRectF(x, y, w, h));
        item.setName(nom);
        item.setAlignment(a);
        item.setBold(true);
        return &item;
    };
    tete.addField(N("CAPTION"), QRectF(0, 0, 120, h)).setBold(true);
    // The nature sections' headings.
    const struct {
        const char* t;
        double x, w;
    } titres[] = {{"NATURE", 0, 86}, {"PARTIE VERSANTE", 86, 73.8}, {"NUM.", 159.8, 12.2}, {"MONTANT", 172, 25.1},
                  {"CUMUL JOUR", 197.1, 25.4}, {"REPORT", 222.5, 25.1}, {"A REPORTER", 247.6, 23.3}};
    for (const auto& t : titres) texteTete(N("n:titre"), QString::fromUtf8(t.t), t.x, 6, t.w)->setFrame(Frame::all());
    // The table's headings: its means' labels, their two columns, the carried-forward row on the
    // first page of each column page.
    constexpr double T = 6;
    // "NUMERO" takes 15.5 mm so that it reads whole on screen too; the payer's column gives them.
    texteTete(N("t:titre"), QStringLiteral("NUMERO"), 0, T, 15.5)->setFrame(Frame::all());
    texteTete(N("t:titre"), QStringLiteral("PARTIE VERSANTE"), 15.5, T, 68.5)->setFrame(Frame::all());
    texteTete(N("t:report"), QStringLiteral("REPORT"), 15.5, T + 2 * h, 68.5, Qt::AlignRight);
    for (int j = 0; j < TTableauReport::kColonnesParPage; ++j) {
        const double x = 84 + 60 * j;
        const QString sfx = QString::number(j);
        auto& mr = tete.addField(QStringLiteral("MR") + sfx, QRectF(x, T, 60, h));
        mr.setName(QStringLiteral("t:%1:mr").arg(j));
        mr.setAlignment(Qt::AlignHCenter);
        mr.setBold(true);
        mr.setFrame(Frame::all());
        texteTete(QStringLiteral("t:%1:enc").arg(j), QStringLiteral("ENCAISSEMENT"), x, T + h, 30)->setFrame(Frame::all());
        texteTete(QStringLiteral("t:%1:dec").arg(j), QStringLiteral("DECAISSEMENT"), x + 30, T + h, 30)->setFrame(Frame::all());
        auto& rd = tete.addField(QStringLiteral("RD") + sfx, QRectF(x, T + 2 * h, 29.5, h));
        rd.setName(QStringLiteral("t:report:%1:rd").arg(j));
        rd.setAlignment(Qt::AlignRight);
        auto& rc = tete.addField(QStringLiteral("RC") + sfx, QRectF(x + 30, T + 2 * h, 29.5, h));
        rc.setName(QStringLiteral("t:report:%1:rc").arg(j));
        rc.setAlignment(Qt::AlignRight);
    }
    // Each section heads its pages with the cash office's header, its own account in it.
    for (const auto& it : tete.items()) it->setRect(it->rect().translated(0, kHauteurEntete));
    tete.setHeight(kHauteurEntete + T + 3 * h + 1);
    PreparerDocument(*rep, QStringLiteral("JOURNAL DIVISIONNAIRE N°%1 au %2")
                               .arg(jour.NUMERO_JOURNEE)
                               .arg(jour.DATE_JOURNEE.toString(QStringLiteral("dd/MM/yyyy"))),
                     tete, [](const RenderContext& x) { return x.text(N("COMPTE")); });
    // Runs before the header prints and sets visibility both ways, since the same items serve all
    // sections. For t:report:1:rd the column is the third part, for t:1:mr the second, and t:titre
    // has none, so toInt fails and only the section kind decides. The amounts brought forward show
    // only while the current row is the section's first.
    tete.setBeforePrint([](BandEvent& e) {
        const bool nature = e.text(N("GENRE")) == QLatin1String("N");
        const bool premiere = e.text(N("PREMIERE")) == QLatin1String("O");
        for (const auto& it : e.band().items()) {
            const QString& nom = it->name();
            if (nom.startsWith(QLatin1String("n:"))) it->setVisible(nature);
            if (!nom.startsWith(QLatin1String("t:"))) continue;
            bool visible = !nature;
            const QStringList parts = nom.split(QLatin1Char(':'));
            // "t:<column>:..." or "t:report:<column>:...": a column the page does not have is hidden.
            const QString colonne = parts.size() > 2 ? (parts[1] == QLatin1String("report") ? parts[2] : parts[1]) : QString();
            bool estColonne = false;
            const int j = colonne.toInt(&estColonne);
            if (estColonne && e.isNull(QStringLiteral("MR%1").arg(j))) visible = false;
            if (parts.size() > 1 && parts[1] == QLatin1String("report") && !premiere) visible = false;
            it->setVisible(visible);
        }
    });

    // The nature sections' totals.
    Band& pied = g.footer();
    // The means table has its totals as rows, so this footer is for nature sections only.
    pied.setBeforePrint([](BandEvent& e) { e.band().setVisible(e.text(N("GENRE")) == QLatin1String("N")); });
    // Ending where the amounts start, so that it reads whole under "NUM.".
    auto& totauxTexte = pied.addText(QStringLiteral("TOTAUX"), QRectF(146, 0.5, 26, h));
    totauxTexte.setBold(true);
    totauxTexte.setAlignment(Qt::AlignRight);
    // TOT_MONTANT appears twice because the day's amounts and the natures' cumulated amounts add
    // up to the same figure, one under each column.
    const struct {
        const char* champ;
        double x;
    } totaux[] = {{"TOT_MONTANT", 172.5}, {"TOT_MONTANT", 197.6}, {"TOT_REPORT", 223}, {"TOT_AREPORTER", 248}};
    for (const auto& t : totaux) pied.addField(N(t.champ), QRectF(t.x, 0.5, 23.3, h)).setAlignment(Qt::AlignRight);
    pied.addLine(QLineF(0, 0.2, 271, 0.2), 0.3);
    pied.addLine(QLineF(0, h + 1, 271, h + 1), 0.3);
    pied.setHeight(h + 1.5);

    Band& d = rep->addBand(BandKind::Detail);
    auto nomme = [](auto& item, const QString& nom) -> auto& {
        item.setName(nom);
        return item;
    };
    // Nature sections.
    nomme(d.addComputed([hautDePage](const RenderContext& x) -> ComputedValue {
        // hautDePage is called before the test, not inside it, because it also records this row's
        // page. With a short-circuit, a row that starts a nature could go unrecorded and the next
        // one would take itself for the top of a page.
        const bool haut = hautDePage(x);
        return x.text(N("PREM_NATURE")) == QLatin1String("O") || haut ? x.text(N("LIBELLE")) : QString();
    }, QRectF(0.8, 0, 84.4, h)), N("n:libelle"));
    nomme(d.addField(N("PARTIE"), QRectF(87, 0, 72, h)), N("n:partie"));
    nomme(d.addComputed([hautDePage](const RenderContext& x) -> ComputedValue {
        const bool haut = hautDePage(x);
        return x.text(N("NOUVELLE_ECRITURE")) == QLatin1String("O") || haut ? x.text(N("ECRITURE")) : QString();
    }, QRectF(160.3, 0, 6.6, h)), N("n:ecriture")).setAlignment(Qt::AlignRight);
    nomme(d.addField(N("LIGNE"), QRectF(167.2, 0, 5, h)), N("n:ligne"));
    const struct {
        const char* champ;
        double x;
    } montants[] = {{"MONTANT", 172.8}, {"CUMUL", 197.9}, {"REPORT", 223.3}, {"AREPORTER", 248.4}};
    for (const auto& m : montants) nomme(d.addField(N(m.champ), QRectF(m.x, 0, 22.3, h)), N("n:montant")).setAlignment(Qt::AlignRight);
    nomme(d.addLine(QLineF(0, h, 271, h), 0.1), N("n:regle"));
    // The table.
    nomme(d.addComputed([hautDePage](const RenderContext& x) -> ComputedValue {
        const bool haut = hautDePage(x);
        // At the top of a page only a movement row repeats its entry number; the totals and
        // balances rows have TYPE 2 and 3 and no entry.
        return x.text(N("NOUVELLE_ECRITURE")) == QLatin1String("O") || (haut && x.text(N("TYPE")) == QLatin1String("-1"))
                   ? x.text(N("ECRITURE"))
                   : QString();
    }, QRectF(1, 0.4, 7, h)), N("t:ecriture")).setAlignment(Qt::AlignRight);
    nomme(d.addField(N("LIGNE"), QRectF(8, 0.4, 6, h)), N("t:ligne"));
    nomme(d.addComputed([](const RenderContext& x) -> ComputedValue { return x.text(N("PARTIE")); }, QRectF(16.5, 0.4, 67, h)),
          N("t:partie"));
    // The D column is placed twice: once in the debit half, once centred over the full 60. The
    // handler shows the second, named s, only on the balances row, where the amount belongs to the
    // means as a whole, and the halves on the other rows.
    for (int j = 0; j < TTableauReport::kColonnesParPage; ++j) {
        const double x = 84 + 60 * j;
        nomme(d.addField(QStringLiteral("D%1").arg(j), QRectF(x, 0.4, 29.5, h)), QStringLiteral("t:%1:d").arg(j)).setAlignment(Qt::AlignRight);
        nomme(d.addField(QStringLiteral("C%1").arg(j), QRectF(x + 30, 0.4, 29.5, h)), QStringLiteral("t:%1:c").arg(j))
            .setAlignment(Qt::AlignRight);
        nomme(d.addField(QStringLiteral("D%1").arg(j), QRectF(x, 0.4, 60, h)), QStringLiteral("t:%1:s").arg(j))
            .setAlignment(Qt::AlignHCenter);
        nomme(d.addLine(QLineF(x + 30, 0, x + 30, h + 1), 0.1), QStringLiteral("t:%1:sep").arg(j));
        nomme(d.addLine(QLineF(x + 60, 0, x + 60, h + 1), 0.1), QStringLiteral("t:%1:bord").arg(j));
    }
    nomme(d.addLine(QLineF(0, 0, 0, h + 1), 0.1), N("t:bord"));
    nomme(d.addLine(QLineF(15.5, 0, 15.5, h + 1), 0.1), N("t:bord14"));
    nomme(d.addLine(QLineF(84, 0, 84, h + 1), 0.1), N("t:bord"));
    nomme(d.addLine(QLineF(0, h + 1, 264, h + 1), 0.1), N("t:regle"));
    d.setHeight(h + 1);
    // Sets visibility again for each row, as the band is reused. t:0:d has three parts and gives
    // column 0; t:regle has two, so it is not a column and follows the section kind alone. With
    // four means at three per page, columns 1 and 2 of the second page have a null MR and vanish
    // with their lines.
    d.setBeforePrint([estNature](BandEvent& e) {
        const bool nature = estNature(e);
        const int type = e.value(N("TYPE")).toInt();
        for (const auto& it : e.band().items()) {
            const QString& nom = it->name();
            if (nom.startsWith(QLatin1String("n:"))) it->setVisible(nature);
            if (!nom.startsWith(QLatin1String("t:"))) continue;
            bool visible = !nature;
            const QStringList parts = nom.split(QLatin1Char(':'));
            bool estColonne = false;
            const int j = parts.size() > 2 ? parts[1].toInt(&estColonne) : 0;
            if (estColonne) {
                if (e.isNull(QStringLiteral("MR%1").arg(j))) visible = false;
                const QString quoi = parts[2];
                // The balances row: one centred amount per means, no debit/credit separator.
                if (quoi == QLatin1String("s")) visible = visible && type == 3;
                if (quoi == QLatin1String("d") || quoi == QLatin1String("c") || quoi == QLatin1String("sep"))
                    visible = visible && type != 3;
            }
            // The line between entry number and payer is drawn on movement rows only, leaving the
            // label of the totals and balances in one wide cell.
            if (nom == QLatin1String("t:bord14")) visible = visible && type == -1;
            it->setVisible(visible);
        }
    });
    return rep;
}

// False covers both a day with nothing to print, after a message, and a failure, which is handled
// here and not passed on, unlike in Resume. The document is destroyed on return, so apercu must
// have finished with it by then. Otherwise the result comes from Imprime.
bool TdmHistoJourDiv::Imprimer(const TJD& jour, const TApercu& apercu) {
    try {
        auto document = Document(jour);
        if (!document) {
            MessageDlgQOR(QStringLiteral("Le journal divisionnaire de cette journée n'a rien à imprimer."), mtInformation, mbOKOnly, 0);
            return false;
        }
        apercu(*document);
        return Imprime();
    } catch (const std::exception& e) {
        dm_.GererErreur(e, MessageAffiche(596), MessageJournal(597), QStringLiteral("TdmHistoJourDiv.Imprimer"));
        return false;
    }
}

}  // namespace qor::vavuv::closing
