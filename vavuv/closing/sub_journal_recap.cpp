/*
 * Reads the documents of one side of a cash office back as sums by period, by day and by nature,
 * and lays one period out as a printable report. ConstruireArbre, SelectVisuDetail and Preparer
 * each refresh the snapshot first, then share the query built by liste. Preparer stores the
 * period's number, dates, handover, days and natures in members; Document calls it and turns those
 * members into two sub-reports driven by a two-row master. Imprimer passes the finished report to
 * the caller's preview callback. A new call of Preparer or Document replaces what the accessors
 * return.
 */
#include "vavuv/closing/sub_journal_recap.h"

#include <QFont>

#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/tools.h"
#include "platform/db/statement.h"
#include "platform/report/report.h"
#include "vavuv/closing/end_of_period.h"

namespace qor::vavuv::closing {

namespace {

// For the names spliced into the SQL and the field names. Texts with accents must go through
// fromUtf8 instead, since their bytes would be read here as Latin-1.
QString N(const char* t) { return QString::fromLatin1(t); }
// An invalid date gives an empty string, which is how a day without a date prints.
QString date(const QDate& d) { return d.toString(QStringLiteral("dd/MM/yyyy")); }

// What the sub-journal adds to the side's names: its kind, the operation group of its documents
// and the groups that hand its money over during the period (beside the end-of-period one).
struct NomsRecap {
    const char* genre;
    int groupeDocuments;
    // Goes as it stands between the parentheses of an SQL IN, so several groups would be written
    // with commas.
    const char* groupesDansPeriode;  // empty: none
};
const NomsRecap kRecapRecettes{"RECETTES", 10, "24"};
const NomsRecap kRecapAvances{"DEPENSES", 20, ""};
// Any value other than cpAvances is taken as the receipts' side.
const NomsRecap& NomsDuGenre(int cote) { return cote == cpAvances ? kRecapAvances : kRecapRecettes; }

constexpr int kCopies = 2;
// Used for the four page margins and again as the height of the band that carries the natures.
constexpr double kMarge = 6.35;

}  // namespace

QString GenreRecap(int cote) { return N(NomsDuGenre(cote).genre); }

void TdmHistoJourDivRecap::instantane() {
    // Refreshing is skipped inside a transaction so that its own uncommitted rows stay in view.
    // liste and lireTransfert do not call this themselves: their callers must have done so.
    if (!dm_.InTransaction()) dm_.RafraichirInstantane();
}

// Type 0: the periods; 1: the days of the period `id` (every period's when `id` is negative);
// 2: the day `id`. Only the days holding documents of the side, on a period of the side.
std::vector<TLigneJourDivRecap> TdmHistoJourDivRecap::liste(int type, int cote, std::int64_t id, bool croissant) {
    const NomsCote& n = Noms(cote);
    const QString cle = N(n.clePeriode);
    const QString sens = croissant ? QStringLiteral(" ASC") : QStringLiteral(" DESC");
    db::NamedValues v{{QStringLiteral("R"), regie_.VAVUV_ID}};
    // The same text serves the SELECT and the GROUP BY, which keeps the plain columns and the
    // grouping in step.
    const QString periode = QStringLiteral("P.%1, P.NUMERO_PERIODE, P.DATE_PERIODE").arg(cle);
    const QString jour = QStringLiteral("J.JOURNEE_ID, J.NUMERO_JOURNEE, J.DATE_JOURNEE");
    // Type 0 fills the three day columns with constants, so that the reading loop finds the amount
    // in column 6 whatever the type. The arg call applies to the last literal only, not to the
    // column lists before it. The inner joins drop an operation that has no day yet and a day that
    // no period of this side holds.
    QString sql = QStringLiteral("SELECT ") + periode + QStringLiteral(", ") +
                  (type == 0 ? QStringLiteral("0, 0, NULL") : jour) +
                  QStringLiteral(", SUM(D.MONTANT) FROM %1 D JOIN OPERATIONS_REGIES O ON O.OPERATION_VAVUV_ID = "
                                 "D.OPERATION_VAVUV_ID JOIN JOURNEES J ON J.JOURNEE_ID = O.JOURNEE_ID JOIN %2 P ON P.%3 = "
                                 "J.%3 WHERE O.VAVUV_ID = :R AND J.VAVUV_ID = :R AND P.VAVUV_ID = :R")
                      .arg(N(n.documents), N(n.periodes), cle);
    // Type 1 with a negative id adds no condition and binds no ID, and so returns the days of all
    // the periods.
    if (type == 1 && id >= 0) {
        sql += QStringLiteral(" AND P.%1 = :ID").arg(cle);
        v.push_back({QStringLiteral("ID"), id});
    } else if (type == 2) {
        sql += QStringLiteral(" AND J.JOURNEE_ID = :ID");
        v.push_back({QStringLiteral("ID"), id});
    }
    // The period's number sorts first, so the days of one period come out next to each other;
    // ConstruireArbre groups on that. Both numbers follow the same direction.
    sql += QStringLiteral(" GROUP BY ") + periode + (type == 0 ? QString() : QStringLiteral(", ") + jour) +
           QStringLiteral(" ORDER BY P.NUMERO_PERIODE") + sens + (type == 0 ? QString() : QStringLiteral(", J.NUMERO_JOURNEE") + sens);
    std::vector<TLigneJourDivRecap> lignes;
    auto q = db::OpenStatement(dm_.MyConnection(), sql, v);
    for (q->First(); !q->Eof(); q->Next()) {
        TLigneJourDivRecap l;
        l.periodeId = q->Fields(0).AsLargeInt();
        l.numeroPeriode = static_cast<int>(q->Fields(1).AsInteger());
        l.datePeriode = q->Fields(2).AsDateTime();
        l.journeeId = q->Fields(3).AsLargeInt();
        l.numeroJournee = static_cast<int>(q->Fields(4).AsInteger());
        // NULL for type 0, where the row stands for a whole period: the day's date then stays
        // invalid.
        if (!q->Fields(5).IsNull()) l.dateJournee = q->Fields(5).AsDateTime();
        l.montant = q->Fields(6).AsCurrency();
        lignes.push_back(std::move(l));
    }
    return lignes;
}

std::vector<TPeriodeRecap> TdmHistoJourDivRecap::ConstruireArbre(int cote) {
    instantane();
    std::vector<TPeriodeRecap> arbre;
    // One query gives the whole tree, as a new period node opens whenever the number differs from
    // the last node's. Rows (period 3, day 7), (3, 6), (2, 5) give period 3 with days 7 and 6,
    // then period 2 with day 5. A period without documents of the side has no row and hence no
    // node.
    for (const TLigneJourDivRecap& l : liste(1, cote, -1, false)) {
        if (arbre.empty() || arbre.back().periode.numero != l.numeroPeriode)
            arbre.push_back({TNoeudJourDiv{1, l.numeroPeriode, l.periodeId, l.datePeriode}, {}});
        arbre.back().jours.push_back(TNoeudJourDiv{2, l.numeroJournee, l.journeeId, l.dateJournee});
    }
    return arbre;
}

TGrilleRecap TdmHistoJourDivRecap::SelectVisuDetail(const TNoeudJourDiv& noeud, int cote) {
    instantane();
    TGrilleRecap g;
    // The node's level is passed as the list's type, so the two numberings must stay equal: 0
    // lists the periods, 1 a period's days, 2 the single day.
    g.lignes = liste(noeud.niveau, cote, noeud.niveau == 0 ? -1 : noeud.id, false);
    for (const TLigneJourDivRecap& l : g.lignes) g.total += l.montant;
    return g;
}

// Sums the credit lines of the operations that handed the period's money over, in one query with
// two alternatives: the end-of-period group, found through the following period, and the groups
// dated within the period itself. `numero` must be the number of `periode`, since the following
// period is looked up as numero + 1.
Currency TdmHistoJourDivRecap::lireTransfert(std::int64_t periode, int numero, int cote) {
    const NomsCote& n = Noms(cote);
    const NomsRecap& r = NomsDuGenre(cote);
    const QString cle = N(n.clePeriode);
    db::NamedValues v{{QStringLiteral("R"), regie_.VAVUV_ID}, {QStringLiteral("FIN"), TdmAssistFinPeriode::GroupeRegularisation(cote)}};
    // The end-of-period operation made when this period closed: in the next period once that is
    // closed, else on a day no period holds yet or still pending.
    const std::int64_t suivante = db::ScalarInteger(
        dm_.MyConnection(),
        QStringLiteral("SELECT COALESCE(MAX(P.%1), 0) FROM %2 P WHERE P.VAVUV_ID = :R AND P.NUMERO_PERIODE = :N AND "
                       "EXISTS (SELECT 1 FROM JOURNEES J WHERE J.%1 = P.%1)")
            .arg(cle, N(n.periodes)),
        {{QStringLiteral("R"), regie_.VAVUV_ID}, {QStringLiteral("N"), numero + 1}});
    // For period 4, `suivante` is the key of period 5 if that period exists and holds at least one
    // day, and 0 otherwise. The condition chosen here and its bound value must go together, so
    // SUIVANTE is added only in the branch whose text names it.
    QString ou;
    if (suivante != 0) {
        ou = QStringLiteral("J.%1 = :SUIVANTE").arg(cle);
        v.push_back({QStringLiteral("SUIVANTE"), suivante});
    } else {
        // Covers both a day that no period holds and an operation without a day, because the LEFT
        // JOIN below gives the latter a row of NULLs.
        ou = QStringLiteral("J.%1 IS NULL").arg(cle);
    }
    // JOURNEES has to be a LEFT JOIN: an inner one would lose the pending operation while the
    // closing runs. The double opening parenthesis holds the two alternatives together, so that
    // the OR added below cannot escape the cash office's condition.
    QString sql = QStringLiteral(
                      "SELECT COALESCE(SUM(LA.MONTANT_CREDIT), 0) FROM LIGNES_AUTRES_OPERATIONS LA JOIN AUTRES_OPERATIONS_REGIES A "
                      "ON A.AUTRE_OPERATION_VAVUV_ID = LA.AUTRE_OPERATION_VAVUV_ID JOIN OPERATIONS_REGIES O ON "
                      "O.OPERATION_VAVUV_ID = A.OPERATION_VAVUV_ID JOIN TYPE_OP_REG T ON T.OPERATION_VAVUV_ID = "
                      "O.OPERATION_VAVUV_ID LEFT JOIN JOURNEES J ON J.JOURNEE_ID = O.JOURNEE_ID WHERE O.VAVUV_ID = :R AND "
                      "((T.GROUPE_OPERATION_VAVUV_REF_ID = :FIN AND ") +
                  ou + QLatin1Char(')');
    // An empty list would leave "IN ()", which is not valid SQL, so the expenses' side gets
    // neither this alternative nor its value P.
    if (*r.groupesDansPeriode) {
        sql += QStringLiteral(" OR (T.GROUPE_OPERATION_VAVUV_REF_ID IN (%1) AND J.%2 = :P)").arg(N(r.groupesDansPeriode), cle);
        v.push_back({QStringLiteral("P"), periode});
    }
    // Closes the outer parenthesis, whether or not the second alternative was added.
    sql += QLatin1Char(')');
    return db::ScalarCurrency(dm_.MyConnection(), sql, v);
}

bool TdmHistoJourDivRecap::Preparer(std::int64_t periode, int cote) {
    instantane();
    const NomsCote& n = Noms(cote);
    const QString cle = N(n.clePeriode);
    // Cleared before the first query, so that a period that is not found does not leave the days,
    // natures or handover of the one read before.
    jours_.clear();
    natures_.clear();
    transfert_ = Currency();
    premier_ = dernier_ = QDate();
    auto p = db::OpenStatement(dm_.MyConnection(),
                               QStringLiteral("SELECT NUMERO_PERIODE FROM %1 WHERE %2 = :P AND VAVUV_ID = :R").arg(N(n.periodes), cle),
                               {{QStringLiteral("P"), periode}, {QStringLiteral("R"), regie_.VAVUV_ID}});
    // The query also asks for the cash office, so another office's period counts as not found.
    if (p->IsEmpty()) return false;
    numeroPeriode_ = static_cast<int>(p->Fields(0).AsInteger());
    const db::NamedValues v{{QStringLiteral("R"), regie_.VAVUV_ID}, {QStringLiteral("P"), periode}};
    // The dates of the titles: the first and the last day holding the side's documents.
    auto d = db::OpenStatement(
        dm_.MyConnection(),
        QStringLiteral("SELECT MIN(J.DATE_JOURNEE), MAX(J.DATE_JOURNEE) FROM JOURNEES J JOIN OPERATIONS_REGIES O ON "
                       "O.JOURNEE_ID = J.JOURNEE_ID JOIN %1 D ON D.OPERATION_VAVUV_ID = O.OPERATION_VAVUV_ID JOIN TYPE_OP_REG T "
                       "ON T.OPERATION_VAVUV_ID = O.OPERATION_VAVUV_ID WHERE J.VAVUV_ID = :R AND J.%2 = :P AND "
                       "T.GROUPE_OPERATION_VAVUV_REF_ID = %3")
            .arg(N(n.documents), cle)
            .arg(NomsDuGenre(cote).groupeDocuments),
        v);
    // MIN and MAX without a GROUP BY return one row even when nothing matches, with NULLs in it;
    // testing for an empty result alone would not be enough.
    if (!d->IsEmpty() && !d->Fields(0).IsNull()) {
        premier_ = d->Fields(0).AsDate();
        dernier_ = d->Fields(1).AsDate();
    }
    // Needs numeroPeriode_, which the first query has just set.
    transfert_ = lireTransfert(periode, numeroPeriode_, cote);
    // Ascending, unlike the history's lists: Document builds its running total in this order and
    // puts the balance on the last row.
    jours_ = liste(1, cote, periode, true);
    // Sums the documents' lines, not the documents' own amounts, because one document may spread
    // over several natures. Grouping by the key as well as the code keeps two natures with the
    // same code on separate rows.
    auto q = db::OpenStatement(
        dm_.MyConnection(),
        QStringLiteral("SELECT N.%1, N.CODE, N.LIBELLE, SUM(L.MONTANT) FROM %2 D JOIN OPERATIONS_REGIES O ON "
                       "O.OPERATION_VAVUV_ID = D.OPERATION_VAVUV_ID JOIN JOURNEES J ON J.JOURNEE_ID = O.JOURNEE_ID "
                       "JOIN %3 L ON L.%4 = D.%5 JOIN %6 N ON N.%1 = L.%1 WHERE O.VAVUV_ID = :R AND J.%7 = :P "
                       "GROUP BY N.%1, N.CODE, N.LIBELLE ORDER BY N.CODE, N.%1")
            .arg(N(n.cleNature), N(n.documents), N(n.lignes), N(n.lienLigne), N(n.cleDocument), N(n.natures), cle),
        v);
    for (q->First(); !q->Eof(); q->Next())
        natures_.push_back({q->Fields(0).AsLargeInt(), q->Fields(1).AsString().trimmed(), q->Fields(2).AsString().trimmed(),
                            q->Fields(3).AsCurrency()});
    // A handover alone is not enough to print: both sections need at least one row.
    return !jours_.empty() && !natures_.empty();
}

Currency TdmHistoJourDivRecap::Total() const {
    // Zero when no day was read.
    Currency t;
    for (const TLigneJourDivRecap& j : jours_) t += j.montant;
    return t;
}

std::unique_ptr<report::Report> TdmHistoJourDivRecap::Document(std::int64_t periode, int cote) {
    using namespace qor::report;
    // Always reads again, even just after a call of Preparer for the same period.
    if (!Preparer(periode, cote)) return nullptr;
    const QString genre = GenreRecap(cote);
    const QString dates = QStringLiteral("DU ") + date(premier_) + QStringLiteral(" AU ") + date(dernier_);

    auto rep = std::make_unique<Report>();
    rep->setTitle(QString::fromUtf8("Aperçu/Impression du journal divisionnaire récapitulatif"));
    rep->setDocumentName(QStringLiteral("Journal divisionnaire recapitulatif"));
    rep->pageSetup().orientation = Orientation::Landscape;
    rep->pageSetup().margins = QMarginsF(kMarge, kMarge, kMarge, kMarge);
    QFont police = rep->defaultFont();
    police.setPointSizeF(10);
    rep->setDefaultFont(police);
    // Two copies go to the printer; the preview shows the document once.
    rep->setCopies(kCopies);
    // The master rows: the two sections, each on pages of its own (the natures go on with the
    // journal's numbering).
    auto maitre = std::make_unique<TableDataSource>(QStringList{QStringLiteral("SECTION")});
    // These values are the section numbers compared in each band's before-print handler; a third
    // section would need a third row here.
    for (int s = 1; s <= 2; ++s) maitre->addRow({s});
    rep->setDataSource(std::move(maitre));
    // The page header without a title: each section's title heads its own pages.
    PreparerDocument(*rep, QString());
    Group& sections = rep->addGroup(QStringLiteral("section"), QStringLiteral("SECTION"));
    sections.setNewPage(true);
    // Its header prints nothing: hidden, it starts no page of its own.
    sections.header().setVisible(false);

    // Height of one text line, on which the other vertical positions are built: the titles stand
    // at 0 and 5.027, and the headings' frame starts at 3 * 5.027 = 15.081.
    constexpr double h = 5.027;
    // A section: the sub-report of its rows, its two-line title and framed headings on each of its
    // pages, one ruled line a row.
    struct Colonne {
        const char* titre;  // the heading; none for a field under another's heading
        // Must be one of the column names given to the section's data source.
        const char* champ;
        double x, w;
        Qt::Alignment a;
        double largeurTitre = 0;  // the heading's width when it spans more than its field
    };
    // Adds one section to the master and returns its sub-report, so that the caller can append a
    // summary. `regles` holds the x of the vertical rules from left to right and must not be
    // empty: its first and last values are also the ends of the horizontal ones.
    const auto section = [&](int numero, double y0, std::unique_ptr<TableDataSource> source, const QString& ligne1,
                             const std::vector<Colonne>& colonnes, const std::vector<double>& regles) -> Report& {
        Band& b = rep->addBand(BandKind::Detail);
        b.setHeight(y0);
        // The master has two rows and two detail bands, so each row would print both; this leaves
        // visible just the band whose number matches. The number is captured by value because the
        // handler runs when the report is printed, after this function has returned.
        b.setBeforePrint([numero](BandEvent& e) { e.band().setVisible(e.value(QStringLiteral("SECTION")).toInt() == numero); });
        Report& s = b.addSubReport(0).report();
        // The 10-point font set on the main report is passed on explicitly, so that both sections
        // print alike.
        s.setDefaultFont(rep->defaultFont());
        s.setDataSource(std::move(source));
        Band& tete = s.addBand(BandKind::ColumnHeader);
        for (const auto& [t, y] : {std::pair{ligne1, 0.0}, std::pair{dates, h}}) {
            auto& item = tete.addText(t, QRectF(0, y, 270, h));
            item.setBold(true);
            item.setAlignment(Qt::AlignHCenter);
        }
        constexpr double y = 3 * h;
        const double gauche = regles.front(), droite = regles.back();
        for (const Colonne& c : colonnes) {
            // A field without a heading of its own lies under the wider heading of its neighbour.
            if (!c.titre) continue;
            // Two lines of the bold title fit between the rules.
            auto& t = tete.addText(QString::fromUtf8(c.titre), QRectF(c.x, y + 0.8, c.largeurTitre > 0 ? c.largeurTitre : c.w, 8.6));
            t.setBold(true);
            t.setAlignment(Qt::AlignHCenter);
        }
        tete.addLine(QLineF(gauche, y, droite, y), 0.3);
        tete.addLine(QLineF(gauche, y + 10, droite, y + 10), 0.3);
        for (double x : regles) tete.addLine(QLineF(x, y, x, y + 10), 0.3);
        tete.setHeight(y + 10);
        Band& ligne = s.addBand(BandKind::Detail);
        // The field is inset by 0.5 on each side to keep the text off the rules: a column at
        // 43.392, 25.4 wide, gets a field at 43.892, 24.4 wide.
        for (const Colonne& c : colonnes) ligne.addField(N(c.champ), QRectF(c.x + 0.5, 0, c.w - 1, h)).setAlignment(c.a);
        // Each row draws its own pieces of the vertical rules and its bottom line; stacked without
        // gaps, the rows make the grid, closed at the top by the headings' lower line.
        for (double x : regles) ligne.addLine(QLineF(x, 0, x, h), 0.1);
        ligne.addLine(QLineF(gauche, h, droite, h), 0.1);
        ligne.setHeight(h);
        return s;
    };
    // Uses the same inset as the detail fields, so that a total lines up with the amounts above
    // it.
    const auto montant = [&](Band& b, Currency m, double x, double w, double y) {
        auto& item = b.addText(MontantToStr(m), QRectF(x + 0.5, y, w - 1, h));
        item.setAlignment(Qt::AlignRight);
        item.setBold(true);
    };

    // The journal of the period: the day's amount, the running total, and on the last line only
    // what was handed over and the balance left.
    {
        auto source = std::make_unique<TableDataSource>(QStringList{QStringLiteral("NUMERO_JOURNEE"), QStringLiteral("DATE_JOURNEE"),
                                                                    QStringLiteral("MONTANT"), QStringLiteral("CUMUL"),
                                                                    QStringLiteral("TRANSFERT"), QStringLiteral("SOLDE")});
        Currency cumul;
        for (std::size_t i = 0; i < jours_.size(); ++i) {
            const TLigneJourDivRecap& j = jours_[i];
            cumul += j.montant;
            const bool dernier = i + 1 == jours_.size();
            // The amounts go in as formatted text, which lets the last two columns stay blank
            // before the last day. Days of 10 and 20.50 with 25 handed over give 10 and 10, then
            // 20.50, 30.50, 25 and a balance of 5.50.
            source->addRow({j.numeroJournee, date(j.dateJournee.date()), MontantToStr(j.montant), MontantToStr(cumul),
                            dernier ? MontantToStr(transfert_) : QString(), dernier ? MontantToStr(cumul - transfert_) : QString()});
        }
        const std::vector<Colonne> colonnes{{"Journal\ndivisionnaire", "NUMERO_JOURNEE", 8.731, 33.867, Qt::AlignHCenter},
                                            {"Journée", "DATE_JOURNEE", 43.392, 25.4, Qt::AlignHCenter},
                                            {"Montant", "MONTANT", 69.586, 40.746, Qt::AlignRight},
                                            {"Cumul période", "CUMUL", 111.125, 40.746, Qt::AlignRight},
                                            {"Transfert", "TRANSFERT", 152.665, 40.746, Qt::AlignRight},
                                            {"Solde", "SOLDE", 194.205, 40.746, Qt::AlignRight}};
        // Seven rules frame the six columns; when a column moves, its rules must move with it.
        Report& s = section(1, 0, std::move(source),
                            QStringLiteral("JOURNAL DIVISIONNAIRE RECAPITULATIF DES ") + genre + QString::fromUtf8(" N°") +
                                QString::number(numeroPeriode_),
                            colonnes, {8.202, 42.863, 69.056, 110.596, 152.136, 193.675, 235.215});
        // The summary always shows the handover and the balance.
        Band& fin = s.addBand(BandKind::Summary);
        const Currency total = Total();
        fin.addText(QStringLiteral("TOTAUX"), QRectF(colonnes[1].x, 1, colonnes[1].w, h)).setBold(true);
        // The numbers are positions in `colonnes`: Montant, Transfert and Solde. The running total
        // is left out because its last row already equals the total.
        for (const auto& [m, c] : {std::pair{total, 2}, std::pair{transfert_, 4}, std::pair{total - transfert_, 5}})
            montant(fin, m, colonnes[static_cast<std::size_t>(c)].x, colonnes[static_cast<std::size_t>(c)].w, 1);
        fin.addText(QString::fromUtf8("Le Régisseur"), QRectF(194.205, 3 * h, 40.746, h)).setAlignment(Qt::AlignRight);
        // Wider than the line above it but with the same right edge: 152.665 + 82.286 and 194.205
        // + 40.746 both give 234.951.
        fin.addText(regie_.REGISSEUR.trimmed(), QRectF(152.665, 4 * h + 1, 82.286, h)).setAlignment(Qt::AlignRight);
        fin.setHeight(5 * h + 2);
    }

    // The period's amounts by nature.
    {
        auto source = std::make_unique<TableDataSource>(
            QStringList{QStringLiteral("CODE"), QStringLiteral("LIBELLE"), QStringLiteral("MONTANT")});
        // Added up from the natures' rows and not taken from Total(), which sums the documents.
        Currency total;
        for (const TNatureRecap& n : natures_) {
            source->addRow({n.code, n.libelle, MontantToStr(n.montant)});
            total += n.montant;
        }
        // The "Nature" heading spans the code and the label: it runs from 58.208 to about 173.3,
        // where the label's field ends, so no rule separates the two.
        Report& s = section(2, kMarge, std::move(source), QStringLiteral("MONTANTS CUMULES PAR NATURE DE ") + genre,
                            {{"Nature", "CODE", 58.208, 21.96, Qt::AlignLeft, 115.094},
                             {nullptr, "LIBELLE", 80.963, 92.34, Qt::AlignLeft},
                             {"Montant", "MONTANT", 174.096, 40.746, Qt::AlignRight}},
                            {57.679, 173.567, 215.371});
        Band& fin = s.addBand(BandKind::Summary);
        fin.addText(QStringLiteral("TOTAL"), QRectF(58.708, 1, 40, h)).setBold(true);
        montant(fin, total, 174.096, 40.746, 1);
        fin.setHeight(h + 2);
    }
    return rep;
}

bool TdmHistoJourDivRecap::Imprimer(std::int64_t periode, int cote, const TApercu& apercu) {
    auto document = Document(periode, cote);
    if (!document) {
        MessageDlgQOR(dm_.GetMessageTexte(622), mtInformation, mbOKOnly, 0);
        return false;
    }
    // The report is destroyed when this method returns, so the callback must not keep the
    // reference, and it must have finished with the preview before Imprime() is read.
    apercu(*document);
    return Imprime();
}

}  // namespace qor::vavuv::closing
