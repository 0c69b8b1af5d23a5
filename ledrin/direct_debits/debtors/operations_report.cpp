/*
 * Reads a debtor's direct debits, refunds, receipts and receivables and prints them, either one
 * kind per statement or all together in a history that ends with a balance. The Lire functions run
 * the queries and return plain lines, the Total functions and HistoriqueDebiteur sum them, and the
 * Creer functions format them into text tables for a report without touching the database.
 * LireHistoriques chains the four reads for each debtor found, and CreerHistoriqueOperations
 * prints its result. Sums are made on Currency values before formatting, so the reports receive
 * finished text and add up nothing themselves.
 */
#include "ledrin/direct_debits/debtors/operations_report.h"

#include "framework/main_data_module.h"
#include "framework/tools.h"
#include "platform/db/statement.h"
#include "platform/report/data_source.h"

#include <map>

namespace qor::ledrin::direct_debits::debtors {

using report::Band;
using report::BandKind;

namespace {
QString L(const char* s) { return QString::fromUtf8(s); }
const QString kDate = QStringLiteral("dd/MM/yyyy");

// Runs a query for one debtor and one exercise on behalf of LirePrelevements and
// LireRemboursements. Columns are read by position, so both queries must select the date, the
// amount, the rejection mark and the adjustment mark in that order, and name their parameters :d
// and :x.
std::vector<LigneOperation> lire(TdmMain& dm, const QString& sql, std::int64_t debiteurId, int exercice) {
    auto q = db::OpenStatement(dm.MyConnection(), sql,
                               {{QStringLiteral("d"), db::Value(static_cast<qint64>(debiteurId))}, {QStringLiteral("x"), exercice}});
    std::vector<LigneOperation> r;
    // A null rejection mark becomes an empty text, which the reports take as "not rejected". The
    // adjustment mark is trimmed because it is later compared exactly with "AJ".
    for (q->First(); !q->Eof(); q->Next())
        r.push_back({q->Fields(0).AsDate(), q->Fields(1).AsCurrency(), q->Fields(2).IsNull() ? QString() : q->Fields(2).AsString(),
                     q->Fields(3).IsNull() ? QString() : q->Fields(3).AsString().trimmed()});
    return r;
}
}  // namespace

// The exercise is decided by the launch date, while the line shows and sorts by the settlement
// date: a run launched in December and settled in January belongs to the year of its launch. The
// LEFT JOIN keeps the debits that have no rejection; an inner join would list the rejected ones
// alone.
std::vector<LigneOperation> LirePrelevements(TdmMain& dm, std::int64_t debiteurId, int exercice) {
    return lire(dm,
                QStringLiteral("SELECT E.DATE_REGLEMENT, P.M_PRELEVE, R.AVANT_APRES_DDR, E.AVANCE_AJUST FROM PRELEVEMENTS P "
                               "JOIN ECHEANCES_PRELEVEMENTS E ON E.ECHEANCE_PRELEVEMENT_ID = P.ECHEANCE_PRELEVEMENT_ID "
                               "LEFT JOIN REJETS_PRELEVEMENTS R ON R.PRELEVEMENT_ID = P.PRELEVEMENT_ID WHERE P.DEBITEUR_ID = :d "
                               "AND P.M_PRELEVE > 0 AND YEAR(E.DATE_LANCEMENT) = :x ORDER BY E.DATE_REGLEMENT"),
                debiteurId, exercice);
}

// Same column layout as LirePrelevements, with a literal NULL in third place because lire expects
// the rejection mark there. A debit qualifies when its due date is an adjustment (AJ) and its
// refunded amount is above zero; the exercise is again that of the launch date.
std::vector<LigneOperation> LireRemboursements(TdmMain& dm, std::int64_t debiteurId, int exercice) {
    return lire(dm,
                QStringLiteral("SELECT E.DATE_REGLEMENT, P.M_REMBOURSE, NULL, E.AVANCE_AJUST FROM PRELEVEMENTS P "
                               "JOIN ECHEANCES_PRELEVEMENTS E ON E.ECHEANCE_PRELEVEMENT_ID = P.ECHEANCE_PRELEVEMENT_ID "
                               "WHERE P.DEBITEUR_ID = :d AND E.AVANCE_AJUST = 'AJ' AND P.M_REMBOURSE > 0 AND "
                               "YEAR(E.DATE_LANCEMENT) = :x ORDER BY E.DATE_REGLEMENT"),
                debiteurId, exercice);
}

// Lines for which AvanceRejetee() holds are listed but not counted: with debits of 100, 50 and 30
// where the 50 is such a line, the total is 130. Solde() relies on this, so these amounts never
// reach the balance.
Currency TotalPrelevements(const std::vector<LigneOperation>& lignes) {
    Currency t;
    for (const auto& l : lignes)
        if (!l.AvanceRejetee()) t += l.montant;
    return t;
}

// The brackets mark the amounts that TotalPrelevements skips. Both functions must keep testing the
// same condition, or the printed lines would no longer explain the total below them.
QString MontantAffiche(const LigneOperation& l) {
    return l.AvanceRejetee() ? QStringLiteral("(") + MontantToStr(l.montant) + QStringLiteral(")") : MontantToStr(l.montant);
}

// The three branches of the query share the text in colonnes, which ends inside the FROM clause,
// so each one adds its own joins and filter after it. The LEFT JOINs in it keep lines that have no
// receivable or no account. The reading is not limited to an exercise.
std::vector<LigneEncaissementDebiteur> LireEncaissements(TdmMain& dm, std::int64_t debiteurId) {
    // The three kinds of receipt a debtor's line comes from: an adjustment run's receipt, a run's
    // "pour ordre" receipt (both of a due date), a settlement of advances' "pour ordre" receipt.
    const QString colonnes = QStringLiteral(
        "C.NUMERO AS NUMCREANCE, L.REFERENCE, G.NUMERO AS CPTE, L.MONTANT FROM LIGNES_ENCAISSEMENTS L LEFT JOIN CREANCES C ON "
        "C.CREANCE_ID = L.CREANCE_ID LEFT JOIN COMPTES_CG G ON G.COMPTE_CG_ID = L.COMPTE_CG_ID ");
    // UNION ALL rather than UNION: two lines alike in every column are still two amounts and must
    // both count. The first branch names the columns for the outer ORDER BY, and the digit heading
    // the type codes sets the order within a date: 1PO, 2AJ, 3SA. The IS NULL test keeps the third
    // branch from repeating rows of the second; with no due date to show, it gives DATE_SAISIE
    // instead. One binding of :d serves the three uses.
    auto q = db::OpenStatement(
        dm.MyConnection(),
        QStringLiteral("SELECT * FROM (SELECT EP.DATE_REGLEMENT AS ECHEANCE, '2AJ' AS TYPE, EC.NUMERO, ") + colonnes +
            QStringLiteral("JOIN ENCAISSEMENTS_COMPTABLES EC ON EC.ENCAISSEMENT_COMPTABLE_ID = L.ENCAISSEMENT_COMPTABLE_ID JOIN "
                           "ECHEANCES_PRELEVEMENTS EP ON EP.ECHEANCE_PRELEVEMENT_ID = EC.ECHEANCE_PRELEVEMENT_ID WHERE "
                           "L.DEBITEUR_ID = :d UNION ALL SELECT EP.DATE_REGLEMENT, '1PO', TP.NUMERO, ") +
            colonnes +
            QStringLiteral("JOIN TROP_PERCUS TP ON TP.TROP_PERCU_ID = L.TROP_PERCU_ID JOIN ECHEANCES_PRELEVEMENTS EP ON "
                           "EP.ECHEANCE_PRELEVEMENT_ID = TP.ECHEANCE_PRELEVEMENT_ID WHERE L.DEBITEUR_ID = :d UNION ALL SELECT "
                           "TP.DATE_SAISIE, '3SA', TP.NUMERO, ") +
            colonnes +
            QStringLiteral("JOIN TROP_PERCUS TP ON TP.TROP_PERCU_ID = L.TROP_PERCU_ID WHERE TP.ECHEANCE_PRELEVEMENT_ID IS NULL AND "
                           "L.DEBITEUR_ID = :d) T ORDER BY ECHEANCE, TYPE, REFERENCE, NUMERO"),
        {{QStringLiteral("d"), db::Value(static_cast<qint64>(debiteurId))}});
    std::vector<LigneEncaissementDebiteur> r;
    // Reads the current row, since q is held by reference; null becomes an empty text.
    const auto t = [&](int i) { return q->Fields(i).IsNull() ? QString() : q->Fields(i).AsString().trimmed(); };
    for (q->First(); !q->Eof(); q->Next())
        r.push_back({q->Fields(0).IsNull() ? QDate() : q->Fields(0).AsDate(), t(1), t(2), t(3), t(4), t(5), q->Fields(6).AsCurrency()});
    return r;
}

// With toutes false, the receivables already realised in full are left out; with true they stay. A
// debtor with no DEBUT_PRELEV has no date limit, otherwise receivables dated before it are
// dropped. The student is matched on establishment and number together, so an equal number in
// another establishment does not bring in a foreign receivable.
std::vector<LigneCreanceDebiteur> LireCreances(TdmMain& dm, std::int64_t debiteurId, const QString& etablissement,
                                               bool toutes) {
    // The text of ConditionCreanceSoumise() is joined directly to the "AND" that follows, so it
    // has to end in a way that keeps the two apart. The SQL written here does not use :e, which is
    // bound for that condition. Two selected columns are called NUMERO, hence the reading by
    // position below.
    auto q = db::OpenStatement(
        dm.MyConnection(),
        QStringLiteral("SELECT G.NUMERO, C.NUMERO, V.REFERENCE, V.MONTANT_TOTAL, C.MONTANT_REALISE FROM CREANCES C JOIN "
                       "VERSIONS_CREANCES V ON V.CREANCE_ID = C.CREANCE_ID JOIN ELEVES EL ON EL.ETABLISSEMENT_ID = "
                       "C.ETABLISSEMENT_ID AND EL.NUMERO = C.NUMERO_ELEVE JOIN DEBITEURS D ON D.DEBITEUR_ID = EL.DEBITEUR_ID "
                       "LEFT JOIN COMPTES_CG G ON G.COMPTE_CG_ID = V.COMPTE_CG_ID WHERE D.DEBITEUR_ID = :d AND ") +
            ConditionCreanceSoumise() +
            QStringLiteral("AND (D.DEBUT_PRELEV IS NULL OR C.DATE_CREANCE >= D.DEBUT_PRELEV) AND (:t = 1 OR C.MONTANT_REALISE < "
                           "V.MONTANT_TOTAL) ORDER BY G.NUMERO, C.NUMERO_ELEVE, C.NUMERO"),
        {{QStringLiteral("d"), db::Value(static_cast<qint64>(debiteurId))}, {QStringLiteral("e"), etablissement},
         {QStringLiteral("t"), toutes ? 1 : 0}});
    std::vector<LigneCreanceDebiteur> r;
    const auto t = [&](int i) { return q->Fields(i).IsNull() ? QString() : q->Fields(i).AsString().trimmed(); };
    for (q->First(); !q->Eof(); q->Next()) r.push_back({t(0), t(1), t(2), q->Fields(3).AsCurrency(), q->Fields(4).AsCurrency()});
    return r;
}

// The types 1PO and 3SA share one label, whose capital differs between the history and other uses.
// An unknown type gives an empty text rather than an error.
QString LibelleTypeEncaissement(const QString& type, bool historique) {
    if (type == QLatin1String("1PO") || type == QLatin1String("3SA")) return historique ? L("Pour Ordre") : L("Pour ordre");
    if (type == QLatin1String("2AJ")) return QStringLiteral("Ajustement");
    return {};
}

Currency TotalEncaissements(const std::vector<LigneEncaissementDebiteur>& lignes) {
    Currency t;
    for (const auto& l : lignes) t += l.montant;
    return t;
}

// Sums Reste() and not montant, so this total belongs under the remainder column; it is also what
// SoldeFinal() deducts.
Currency TotalRestes(const std::vector<LigneCreanceDebiteur>& lignes) {
    Currency t;
    for (const auto& l : lignes) t += l.Reste();
    return t;
}

// Earlier advances plus counted debits, less receipts and refunds. With advances of 100, debits of
// 300, receipts of 250 and refunds of 50, the balance is 100 + 300 - 250 - 50 = 100.
Currency HistoriqueDebiteur::Solde() const {
    Currency remb;
    for (const auto& l : remboursements) remb += l.montant;
    return debiteur.AVANCES_EX_ANT() + TotalPrelevements(prelevements) - TotalEncaissements(encaissements) - remb;
}

// Deducts what remains on the receivables: a balance of 100 with remainders of 80 leaves 20, and
// remainders of 130 would give -30.
Currency HistoriqueDebiteur::SoldeFinal() const { return Solde() - TotalRestes(creances); }

namespace {

// The statements' header: the title, then the debtor.
Band& enteteDebiteur(report::Report& r, const TEntetePage& entete, const QString& titre, const FicheDebiteur& debiteur,
                     const QString& patronyme) {
    // The band is returned without a height because the caller still adds its column titles below
    // and must set the height afterwards. The right half of the line at 36 stays free for
    // etatColonnes' extra text.
    Band& h = AjouterEntetePage(r, entete, titre, QStringLiteral("Exercice : "), TStyleEntete::AcademieDe);
    h.addText(QStringLiteral("Etablissement : ") + debiteur.ETABLISSEMENT_ID + QStringLiteral(" - ") + patronyme,
              QRectF(0, 26, 120, 4));
    h.addText(QStringLiteral("Nom : ") + debiteur.NOM(), QRectF(0, 31, 90, 4));
    h.addText(L("Prénom : ") + debiteur.PRENOM(), QRectF(95, 31, 90, 4));
    h.addText(L("Numéro : ") + debiteur.NUMERO(), QRectF(0, 36, 90, 4));
    return h;
}

// One column of a statement. champ must be the name of a column of the data source, while titre
// may hold accents and is read as UTF-8; x and w place the title and the value alike, and droite
// aligns both to the right.
struct Colonne {
    const char *titre, *champ;
    double x, w;
    bool droite;
};

// Common layout of the receipts and receivables statements. colonnes must not be empty, and its
// last entry must be the column that total sums, since the total is printed at that column's
// place. The report takes over the source, so its rows must be complete before the call.
std::unique_ptr<report::Report> etatColonnes(const TEntetePage& entete, const QString& titre, const FicheDebiteur& debiteur,
                                             const QString& patronyme, const std::vector<Colonne>& colonnes,
                                             std::unique_ptr<report::TableDataSource> source, const QString& libelleTotal,
                                             Currency total, const QString& ligneEnPlus = {}) {
    auto r = std::make_unique<report::Report>();
    r->setTitle(L("Aperçu/Impression de l'état"));
    r->setDocumentName(QStringLiteral("Debiteurs - Historique operations"));
    QFont police = r->defaultFont();
    police.setPointSizeF(8);
    r->setDefaultFont(police);
    r->setDataSource(std::move(source));
    Band& h = enteteDebiteur(*r, entete, titre, debiteur, patronyme);
    // Goes to the right of the debtor's number, on the same line; an empty text adds nothing.
    if (!ligneEnPlus.isEmpty()) h.addText(ligneEnPlus, QRectF(95, 36, 90, 4));
    Band& d = r->addBand(BandKind::Detail);
    // Title and value are added in the same pass, one in the header and one in the detail, so the
    // two bands cannot drift apart when a column moves.
    for (const auto& c : colonnes) {
        auto& t = h.addText(L(c.titre), QRectF(c.x, 43, c.w, 4));
        t.setBold(true);
        auto& f = d.addField(QString::fromLatin1(c.champ), QRectF(c.x, 0, c.w, 4));
        if (c.droite) {
            t.setAlignment(Qt::AlignRight | Qt::AlignTop);
            f.setAlignment(Qt::AlignRight | Qt::AlignTop);
        }
    }
    // The titles end at 43 + 4 = 47, just above this limit.
    h.setHeight(49);
    d.setHeight(5);
    Band& s = r->addBand(BandKind::Summary);
    s.addText(libelleTotal, QRectF(0, 2, 40, 4)).setBold(true);
    // The total takes the position and width of the last column, and its right alignment, so that
    // its digits stand under the amounts.
    const Colonne& derniere = colonnes.back();
    auto& m = s.addText(MontantToStr(total), QRectF(derniere.x, 2, derniere.w, 4));
    m.setBold(true);
    m.setAlignment(Qt::AlignRight | Qt::AlignTop);
    s.setHeight(8);
    return r;
}

}  // namespace

std::unique_ptr<report::Report> CreerEtatEncaissements(const TEntetePage& entete, const FicheDebiteur& debiteur,
                                                       const QString& patronyme,
                                                       const std::vector<LigneEncaissementDebiteur>& lignes) {
    auto source = std::make_unique<report::TableDataSource>(
        QStringList{QStringLiteral("ECHEANCE"), QStringLiteral("TYPE"), QStringLiteral("NUMERO"), QStringLiteral("NUMCREANCE"),
                    QStringLiteral("REFERENCE"), QStringLiteral("CPTE"), QStringLiteral("MONTANT")});
    // Starts empty, while a key always contains the separator, so the first line never counts as a
    // repeat and shows its type and number. The type is part of the key because numbers come from
    // two tables, and an adjustment and a "pour ordre" receipt may carry the same one.
    QString precedent;
    for (const auto& l : lignes) {
        // A receipt's type and number once for its consecutive lines.
        const QString cle = l.numero + QLatin1Char('|') + l.type;
        // Compares with the line just before and no further. LireEncaissements sorts by reference
        // before number, so a receipt whose lines are separated by another's has its type and
        // number printed again.
        const bool meme = cle == precedent;
        precedent = cle;
        source->addRow({l.echeance.toString(kDate), meme ? QString() : LibelleTypeEncaissement(l.type, true),
                        meme ? QString() : l.numero, l.numCreance, l.reference, l.compte, MontantToStr(l.montant)});
    }
    // MONTANT stays last because the total is placed under the last column.
    return etatColonnes(entete, L("Encaissements issus de prélèvements :"), debiteur, patronyme,
                        {{"Dates", "ECHEANCE", 0, 20, false},
                         {"Type", "TYPE", 21, 22, false},
                         {"Numéro", "NUMERO", 44, 14, false},
                         {"Créance", "NUMCREANCE", 59, 30, false},
                         {"Référence", "REFERENCE", 90, 50, false},
                         {"Cpt. Liaison", "CPTE", 141, 20, false},
                         {"Montant", "MONTANT", 162, 28, true}},
                        std::move(source), QStringLiteral("Total "), TotalEncaissements(lignes));
}

std::unique_ptr<report::Report> CreerEtatCreances(const TEntetePage& entete, const FicheDebiteur& debiteur,
                                                  const QString& patronyme, const std::vector<LigneCreanceDebiteur>& lignes) {
    auto source = std::make_unique<report::TableDataSource>(QStringList{QStringLiteral("CPTE"), QStringLiteral("NUMCREANCE"),
                                                                        QStringLiteral("REFERENCE"), QStringLiteral("MONTANT_TOTAL"),
                                                                        QStringLiteral("RESTE")});
    // Both the full amount and the remainder are printed, but the total given below covers the
    // remainders alone, which is why RESTE is the last column.
    for (const auto& l : lignes)
        source->addRow({l.compte, l.numCreance, l.reference, MontantToStr(l.montant), MontantToStr(l.Reste())});
    return etatColonnes(entete, L("Créances soumises à prélèvement"), debiteur, patronyme,
                        {{"Cpt. Liaison", "CPTE", 0, 20, false},
                         {"N° Créance", "NUMCREANCE", 21, 32, false},
                         {"Référence", "REFERENCE", 54, 70, false},
                         {"Montant", "MONTANT_TOTAL", 125, 30, true},
                         {"Reste à réaliser", "RESTE", 157, 33, true}},
                        std::move(source), QStringLiteral("Total"), TotalRestes(lignes),
                        L("OK pour prélèvement : ") + (debiteur.OK_POUR_PRELEVER ? QStringLiteral("OUI") : QStringLiteral("NON")));
}

// Returns the debtors in the order of ids. Ids that match no debtor are skipped, as are debtors
// for whom AOperations() is false, so the result can be shorter than the list and the two must not
// be matched by index.
std::vector<HistoriqueDebiteur> LireHistoriques(TdmMain& dm, const std::vector<std::int64_t>& ids, int exercice) {
    std::vector<HistoriqueDebiteur> r;
    // An empty selection means no debtor here, unlike LireHistoMandats where it means the whole
    // establishment; it also avoids building a condition on an empty list.
    if (ids.empty()) return r;
    db::NamedValues v;
    const QString in = db::InCondition(QStringLiteral("D.DEBITEUR_ID"), QStringLiteral("d"), ids, v);
    auto q = db::OpenStatement(dm.MyConnection(),
                               QStringLiteral("SELECT D.DEBITEUR_ID, D.NUMERO, D.AVANCES_EX_ANT, D.PRENOM, D.NOM, D.ETABLISSEMENT_ID, "
                                              "E.PATRONYME FROM DEBITEURS D JOIN ETABLISSEMENTS E ON E.ETABLISSEMENT_ID = "
                                              "D.ETABLISSEMENT_ID WHERE ") +
                                   in,
                               v);
    // The query has no ORDER BY, so its rows are first stored by id and then taken out in the
    // caller's order.
    std::map<std::int64_t, HistoriqueDebiteur> lus;
    const auto t = [&](int i) { return q->Fields(i).IsNull() ? QString() : q->Fields(i).AsString().trimmed(); };
    for (q->First(); !q->Eof(); q->Next()) {
        HistoriqueDebiteur h;
        // The arguments follow the SELECT, where the first name comes before the surname; swapping
        // the two columns would compile and exchange them in print.
        h.debiteur = FicheDebiteur(q->Fields(0).AsLargeInt(), t(1), q->Fields(2).AsCurrency(), t(3), t(4));
        h.debiteur.ETABLISSEMENT_ID = t(5);
        h.patronyme = t(6);
        lus.emplace(q->Fields(0).AsLargeInt(), std::move(h));
    }
    for (const std::int64_t id : ids) {
        auto it = lus.find(id);
        if (it == lus.end()) continue;
        HistoriqueDebiteur h = std::move(it->second);
        // Once taken, a debtor is removed, so a repeated id yields one history: ids 7, 3, 7 give 7
        // then 3.
        lus.erase(it);
        h.prelevements = LirePrelevements(dm, id, exercice);
        h.remboursements = LireRemboursements(dm, id, exercice);
        h.encaissements = LireEncaissements(dm, id);
        // Asks for the fully realised receivables too. The establishment is the debtor's own, read
        // above, so a selection may span several.
        h.creances = LireCreances(dm, id, h.debiteur.ETABLISSEMENT_ID, true);
        if (h.AOperations()) r.push_back(std::move(h));
    }
    return r;
}

std::unique_ptr<report::Report> CreerHistoriqueOperations(const TEntetePage& entete,
                                                          const std::vector<HistoriqueDebiteur>& historiques) {
    // One row per printed line: a section's title, its column titles or its total in bold cells, its
    // lines in plain ones; the amounts are summed here, exactly.
    const QStringList cellules{QStringLiteral("S1"), QStringLiteral("S2"), QStringLiteral("S3"), QStringLiteral("S4"),
                               QStringLiteral("S5"), QStringLiteral("S6"), QStringLiteral("S7")};
    QStringList colonnes{QStringLiteral("DEBITEUR"), QStringLiteral("ETAB"), QStringLiteral("NOMDEB"), QStringLiteral("TITRE"),
                         QStringLiteral("LIBELLE")};
    // Plain and bold columns alternate (S1, GS1, S2, GS2 and so on), which with the five names
    // before them makes 19 columns. The rows built by ligne must follow the same alternation.
    for (const auto& c : cellules) colonnes << c << QStringLiteral("G") + c;
    auto source = std::make_unique<report::TableDataSource>(colonnes);
    for (const HistoriqueDebiteur& h : historiques) {
        // The group key is the debtor's id, not the printed name, so two debtors with the same
        // heading text are kept apart.
        const QString cle = QString::number(h.debiteur.DEBITEUR_ID());
        const QString etab = QStringLiteral("Etablissement : ") + h.debiteur.ETABLISSEMENT_ID + QStringLiteral(" - ") + h.patronyme;
        const QString nom = L("Débiteur : ") + h.debiteur.NUMERO() + QStringLiteral(" - ") + h.debiteur.NOM() + QLatin1Char(' ') +
                            h.debiteur.PRENOM();
        // Builds one row. The establishment and name are repeated on each row because the group
        // header takes them from the data. A row normally fills normales or grasses, not both,
        // since the two fields of a cell are printed at the same place.
        const auto ligne = [&](const QString& titre, const QString& libelle, const QStringList& normales, const QStringList& grasses) {
            std::vector<QVariant> row{cle, etab, nom, titre, libelle};
            // QStringList::value gives an empty text beyond the end of the list, so callers can
            // pass {} or a short list and still obtain a full row.
            for (int i = 0; i < cellules.size(); ++i) {
                row.push_back(normales.value(i));
                row.push_back(grasses.value(i));
            }
            source->addRow(row);
        };
        // Direct debits.
        ligne(L("Prélèvements :"), {}, {}, {});
        // Seven positions per list: "Rejet" falls in the sixth cell and "Montant" in the seventh,
        // and the lines below must leave the same cells empty to stay under their titles.
        ligne({}, {}, {}, {L("Echéances"), {}, {}, {}, {}, QStringLiteral("Rejet"), QStringLiteral("Montant")});
        for (const auto& l : h.prelevements)
            ligne({}, {}, {l.echeance.toString(kDate), l.avanceAjust == QLatin1String("AJ") ? QStringLiteral("Ajust.") : QString(), {}, {},
                           {}, l.rejet.isEmpty() ? QString() : QStringLiteral("Oui"), MontantAffiche(l)},
                  {});
        // Kept in a variable because the recapitulation prints it again; the other section totals
        // are kept for the same reason.
        const Currency prelevements = TotalPrelevements(h.prelevements);
        ligne({}, {}, {}, {QStringLiteral("Total "), {}, {}, {}, {}, {}, MontantToStr(prelevements)});
        // Receipts.
        ligne(L("Encaissements issus du prélèvement ou du solde des avances :"), {}, {}, {});
        ligne({}, {}, {}, {QStringLiteral("Date"), QStringLiteral("Type"), L("Numéro"), L("Créance"), L("Référence"),
                           QStringLiteral("Cpt. Liaison"), QStringLiteral("Montant")});
        // Declared inside the loop over debtors, so the suppression of repeats starts afresh for
        // each one and its first receipt is shown in full.
        QString precedente, precedent;
        for (const auto& l : h.encaissements) {
            const QString date = l.echeance.toString(kDate), cle2 = l.numero + QLatin1Char('|') + l.type;
            // Date and receipt are suppressed separately: a second receipt on the same date leaves
            // the date blank but shows its own type and number.
            const bool meme = cle2 == precedent;
            ligne({}, {}, {date == precedente ? QString() : date, meme ? QString() : LibelleTypeEncaissement(l.type, true),
                           meme ? QString() : l.numero, l.numCreance, l.reference, l.compte, MontantToStr(l.montant)},
                  {});
            precedente = date;
            precedent = cle2;
        }
        const Currency encaissements = TotalEncaissements(h.encaissements);
        ligne({}, {}, {}, {QStringLiteral("Total "), {}, {}, {}, {}, {}, MontantToStr(encaissements)});
        // Refunds.
        ligne(L("Remboursements des prélèvements :"), {}, {}, {});
        ligne({}, {}, {}, {L("Echéances"), {}, {}, {}, {}, {}, QStringLiteral("Montant")});
        // Summed here from the same lines as in Solde(), so the figure shown agrees with the
        // balance of the recapitulation.
        Currency remboursements;
        for (const auto& l : h.remboursements) {
            ligne({}, {}, {l.echeance.toString(kDate), {}, {}, {}, {}, {}, MontantToStr(l.montant)}, {});
            remboursements += l.montant;
        }
        ligne({}, {}, {}, {QStringLiteral("Total"), {}, {}, {}, {}, {}, MontantToStr(remboursements)});
        // Receivables.
        ligne(L("Créances soumises à prélèvement"), {}, {}, {});
        // The remainder takes the seventh cell and the full amount the sixth, so the total in the
        // seventh cell stands under what it sums.
        ligne({}, {}, {}, {QStringLiteral("Cpt. Liaison"), {}, L("N° Créance"), {}, L("Référence"), QStringLiteral("Montant"),
                           L("Reste à réaliser")});
        for (const auto& l : h.creances)
            ligne({}, {}, {l.compte, {}, l.numCreance, {}, l.reference, MontantToStr(l.montant), MontantToStr(l.Reste())}, {});
        const Currency creances = TotalRestes(h.creances);
        ligne({}, {}, {}, {QStringLiteral("Total"), {}, {}, {}, {}, {}, MontantToStr(creances)});
        // Recapitulation.
        ligne(L("Récapitulatif :"), {}, {}, {});
        // The signs in the label and before the amount are plain text; the calculation itself is
        // made in Solde() and SoldeFinal(). A change to either formula must be carried over to
        // these lines, or the printed steps would not lead to the printed result.
        ligne({}, L("+ Avances exercice antérieur "), {{}, {}, {}, {}, {}, {}, QStringLiteral("+ ") + MontantToStr(h.debiteur.AVANCES_EX_ANT())}, {});
        ligne({}, L("+ Total des prélèvements de l'exercice"), {{}, {}, {}, {}, {}, {}, QStringLiteral("+ ") + MontantToStr(prelevements)}, {});
        ligne({}, L("- Total des encaissements"), {{}, {}, {}, {}, {}, {}, QStringLiteral("- ") + MontantToStr(encaissements)}, {});
        ligne({}, L("- Total des remboursements"), {{}, {}, {}, {}, {}, {}, QStringLiteral("- ") + MontantToStr(remboursements)}, {});
        // Intermediate balance, before the receivables are deducted; the last row below gives the
        // one after.
        ligne({}, {}, {}, {{}, {}, {}, {}, {}, {}, QStringLiteral("= ") + MontantToStr(h.Solde())});
        ligne({}, L("- Total des créances"), {{}, {}, {}, {}, {}, {}, QStringLiteral("- ") + MontantToStr(creances)}, {});
        ligne({}, {}, {}, {{}, {}, {}, {}, {}, {}, QStringLiteral("= ") + MontantToStr(h.SoldeFinal())});
    }
    auto r = std::make_unique<report::Report>();
    r->setTitle(L("Aperçu/Impression de l'historique des opérations de débiteurs"));
    r->setDocumentName(QStringLiteral("Debiteurs - Historique operations"));
    QFont police = r->defaultFont();
    police.setPointSizeF(8);
    r->setDefaultFont(police);
    r->setDataSource(std::move(source));
    Band& h = AjouterEntetePage(*r, entete, QStringLiteral("DEBITEURS : HISTORIQUES DES OPERATIONS"), QStringLiteral("Exercice : "),
                                TStyleEntete::AcademieDe);
    // Lower than in the single statements because the debtor is not named here: one page can hold
    // several, so the name is printed by the group header.
    h.setHeight(25);
    report::Group& g = r->addGroup(QStringLiteral("debiteur"), QStringLiteral("DEBITEUR"));
    g.header().addField(QStringLiteral("ETAB"), QRectF(0, 1, 150, 4)).setBold(true);
    g.header().addField(QStringLiteral("NOMDEB"), QRectF(0, 6, 150, 4)).setBold(true);
    g.header().setHeight(12);
    // Runs to 190, the right edge of the last column (162 + 28).
    g.footer().addLine(QLineF(0, 1, 190, 1));
    g.footer().setHeight(4);
    Band& d = r->addBand(BandKind::Detail);
    d.addField(QStringLiteral("TITRE"), QRectF(0, 0.5, 150, 4)).setBold(true);
    d.addField(QStringLiteral("LIBELLE"), QRectF(0, 0, 140, 4));
    // Same places and widths as the columns of CreerEtatEncaissements. Both arrays need one entry
    // per name in cellules, because the loop below indexes them up to its size.
    const double x[] = {0, 21, 44, 59, 90, 141, 162}, w[] = {20, 22, 14, 30, 50, 20, 28};
    for (int i = 0; i < cellules.size(); ++i) {
        // The plain and the bold field share one rectangle; the bold font is fixed per field, so
        // the choice is made by which of the two columns the row fills.
        auto& n = d.addField(cellules[i], QRectF(x[i], 0, w[i], 4));
        auto& b = d.addField(QStringLiteral("G") + cellules[i], QRectF(x[i], 0, w[i], 4));
        b.setBold(true);
        // The sixth and seventh cells hold the amounts, so they are aligned to the right, whatever
        // else a section puts there.
        if (i >= 5) {
            n.setAlignment(Qt::AlignRight | Qt::AlignTop);
            b.setAlignment(Qt::AlignRight | Qt::AlignTop);
        }
    }
    d.setHeight(4.5);
    return r;
}

// Prints the lines of LirePrelevements when genre is 0 and treats them as refunds for another
// value. The lines must come from the matching read, since nothing in them tells which kind they
// are.
std::unique_ptr<report::Report> CreerEtatOperations(const TEntetePage& entete, const FicheDebiteur& debiteur,
                                                    const QString& patronyme, int genre,
                                                    const std::vector<LigneOperation>& lignes) {
    const bool prelevements = genre == 0;
    auto source = std::make_unique<report::TableDataSource>(
        QStringList{QStringLiteral("ECHEANCE"), QStringLiteral("AJUST"), QStringLiteral("MONTANT"), QStringLiteral("REJET")});
    Currency total;
    // The source keeps its four columns for both kinds. Refunds leave the adjustment and rejection
    // cells empty: LireRemboursements selects adjustments alone, so the mark would tell nothing.
    for (const auto& l : lignes) {
        source->addRow({l.echeance.toString(kDate),
                        prelevements && l.avanceAjust == QLatin1String("AJ") ? QStringLiteral("Ajust.") : QString(),
                        prelevements ? MontantAffiche(l) : MontantToStr(l.montant),
                        prelevements && !l.rejet.isEmpty() ? QStringLiteral("Oui") : QString()});
    }
    // Refunds are added up without exclusion, whereas debits go through TotalPrelevements, which
    // leaves out the amounts printed in brackets.
    total = prelevements ? TotalPrelevements(lignes) : [&] {
        Currency t;
        for (const auto& l : lignes) t += l.montant;
        return t;
    }();
    auto r = std::make_unique<report::Report>();
    r->setTitle(L("Aperçu/Impression de l'état"));
    r->setDocumentName(QStringLiteral("Debiteurs - Historique operations"));
    r->setDataSource(std::move(source));
    Band& h = AjouterEntetePage(*r, entete, prelevements ? L("Prélèvements :") : L("Remboursements de prélèvements :"),
                                QStringLiteral("Exercice : "), TStyleEntete::AcademieDe);
    // These four texts have the same wording and places as in enteteDebiteur; a change to one
    // should be made in the other to keep the statements alike.
    h.addText(QStringLiteral("Etablissement : ") + debiteur.ETABLISSEMENT_ID + QStringLiteral(" - ") + patronyme,
              QRectF(0, 26, 120, 4));
    h.addText(QStringLiteral("Nom : ") + debiteur.NOM(), QRectF(0, 31, 90, 4));
    h.addText(L("Prénom : ") + debiteur.PRENOM(), QRectF(95, 31, 90, 4));
    h.addText(L("Numéro : ") + debiteur.NUMERO(), QRectF(0, 36, 90, 4));
    h.addText(QStringLiteral("Echéances"), QRectF(0, 43, 30, 4)).setBold(true);
    h.addText(QStringLiteral("Montant"), QRectF(50, 43, 30, 4)).setBold(true);
    // Depends on the same flag as the REJET field in the detail band below; without both tests a
    // title would stand over an empty column, or values under no title.
    if (prelevements) h.addText(QStringLiteral("Rejet"), QRectF(85, 43, 20, 4)).setBold(true);
    h.setHeight(49);
    Band& d = r->addBand(BandKind::Detail);
    d.addField(QStringLiteral("ECHEANCE"), QRectF(0, 0, 25, 4));
    if (prelevements) d.addField(QStringLiteral("AJUST"), QRectF(26, 0, 20, 4));
    d.addField(QStringLiteral("MONTANT"), QRectF(50, 0, 30, 4));
    if (prelevements) d.addField(QStringLiteral("REJET"), QRectF(85, 0, 20, 4));
    d.setHeight(5);
    Band& s = r->addBand(BandKind::Summary);
    s.addText((prelevements ? QStringLiteral("Total ") : QStringLiteral("Total")), QRectF(0, 2, 40, 4)).setBold(true);
    // Same x and width as the MONTANT field, so the total stands below the amounts.
    s.addText(MontantToStr(total), QRectF(50, 2, 30, 4)).setBold(true);
    s.setHeight(8);
    return r;
}

}  // namespace qor::ledrin::direct_debits::debtors
