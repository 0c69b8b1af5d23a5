/*
 * Builds two printable reports: payment orders with their slips, and the list of payments still
 * awaiting an order. For the first, PaginerOrdres decides on which page a payment falls,
 * CreerDocumentOrdres flattens payments and slip lines into one table whose rows already carry
 * headings, totals and signatures, and the bands then read its columns. Orders and slips share
 * these bands: items named "o_" or "s_" overlap, and callbacks show one set according to the row's
 * TYPE. Neighbouring rows are compared to find where an order or establishment ends, so the print
 * list must arrive grouped by establishment, then by order.
 */
#include "ledrin/payments/payment_order_documents.h"

#include <map>

#include "framework/tools.h"
#include "platform/db/query.h"
#include "platform/report/data_source.h"

namespace qor::ledrin::payments {

using report::Band;
using report::BandKind;

namespace {

QString L(const char* s) { return QString::fromUtf8(s); }
// Keeps the amount numeric inside the variant for the report's sums; the printed amounts are text
// from MontantToStr.
QVariant M(Currency c) { return QVariant::fromValue(c); }

// Both limits apply and the first one reached closes the page: eight payments of two lines take 16
// of the 18 lines, but six payments of three lines already fill all 18.
constexpr int kPaiementsParPage = 8;
constexpr int kLignesParPage = 18;

// A payment made on someone else's behalf prints a third line naming the beneficiary. The line
// count and the text block in CreerDocumentOrdres both go by this test; if they differed, the
// pages would no longer match what is printed.
bool pourLeCompte(const TPMEditionOrdre& o) { return o.nomBeneficiaire != o.nomDestinataire; }
int lignes(const TPMEditionOrdre& o) { return pourLeCompte(o) ? 3 : 2; }
// Applied to neighbours only, so an order whose payments were separated in the list would count as
// two orders.
bool memeOrdre(const TPMEditionOrdre& a, const TPMEditionOrdre& b) {
    return a.etablissementId == b.etablissementId && a.compteNumero == b.compteNumero && a.ordreId == b.ordreId;
}

// The date printed on orders and slips: the working date, or the year's last day when later.
QString dateOrdre(const TEntetePage& entete) {
    // For the year 2023, a working date of 15 January 2024 prints as 31 December 2023, while 10
    // March 2023 stays as it is. An invalid date is not capped and goes to entete.Date unchanged.
    const QDate fin(entete.exercice, 12, 31);
    const QDate d = entete.dateTravail.isValid() && entete.dateTravail > fin ? fin : entete.dateTravail;
    return entete.Date(d);
}

// Rows are filled by position, so this order binds the code that builds them. The first nine
// columns are common to both row types, S_ORDRE to S_ORDONNATEUR are filled for slips only, and
// SIGNE closes both. Inserting or moving a name means changing both row builders. The two columns
// ending in _V hold the values to sum, beside those to print.
const QStringList kColonnes{
    QStringLiteral("TYPE"),        QStringLiteral("SECTION"),     QStringLiteral("PAGE"),
    QStringLiteral("ETAB_HAUT"),   QStringLiteral("ETAB_BAS"),    QStringLiteral("ANNEXE"),
    QStringLiteral("ADRESSE1"),    QStringLiteral("ADRESSE2"),    QStringLiteral("CP_VILLE"),
    QStringLiteral("ORDRE_NO"),    QStringLiteral("BORD_NO"),     QStringLiteral("BORD_ID"),
    QStringLiteral("COMPTE"),      QStringLiteral("INTITULE"),    QStringLiteral("BLOC"),
    QStringLiteral("MONTANT"),     QStringLiteral("PIECES"),      QStringLiteral("OBJET"),
    QStringLiteral("MONTANT_V"),   QStringLiteral("PIECES_V"),    QStringLiteral("REPORT"),
    QStringLiteral("REPORT_M"),    QStringLiteral("REPORT_P"),    QStringLiteral("FIN_PAGE"),
    QStringLiteral("ORD_M"),       QStringLiteral("ORD_P"),       QStringLiteral("ANT_M"),
    QStringLiteral("ANT_P"),       QStringLiteral("GEN_M"),       QStringLiteral("GEN_P"),
    QStringLiteral("ORDONNATEUR"), QStringLiteral("S_ORDRE"),     QStringLiteral("S_COMPTE"),
    QStringLiteral("S_MONTANT"),   QStringLiteral("BORD_A"),      QStringLiteral("BORD_B"),
    QStringLiteral("BORD_C"),      QStringLiteral("S_ORDONNATEUR"), QStringLiteral("SIGNE")};

// An item given an empty name belongs to both documents, since montrer only touches prefixed
// names. The returned reference lets the caller go on to set alignment or wrapping.
report::TextItem& texte(Band& b, const QString& nom, const QString& t, const QRectF& r, bool gras = false) {
    auto& i = b.addText(t, r);
    i.setName(nom);
    i.setBold(gras);
    return i;
}
// Counterpart of texte for a data column; `colonne` has to be a name from kColonnes.
report::FieldItem& champ(Band& b, const QString& nom, const QString& colonne, const QRectF& r, bool gras = false) {
    auto& i = b.addField(colonne, r);
    i.setName(nom);
    i.setBold(gras);
    return i;
}
// Shows the items whose name starts with `prefixe`, hides those of the other document.
void montrer(Band& b, const QString& prefixe) {
    // Visibility is set both ways at each call because one band object prints orders and slips in
    // turn: what was hidden for a slip has to come back for the next order.
    for (const auto& i : b.items()) {
        const QString n = i->name();
        if (n.startsWith(QLatin1String("o_")) || n.startsWith(QLatin1String("s_"))) i->setVisible(n.startsWith(prefixe));
    }
}

}  // namespace

// Walks the list once, tracking the lines and payments used on the current page and the order's
// amount and pieces so far. With ten two-line payments in one order, the first eight go on page 0
// and the ninth opens page 1, carrying forward the total of those eight. An empty list gives an
// empty result.
std::vector<TPageOrdre> PaginerOrdres(const std::vector<TPMEditionOrdre>& ordres) {
    std::vector<TPageOrdre> r(ordres.size());
    int page = 0, compteur = 0, nombre = 0;
    Currency cumul;
    int cumulPieces = 0;
    for (std::size_t i = 0; i < ordres.size(); ++i) {
        const bool nouvelOrdre = i == 0 || !memeOrdre(ordres[i - 1], ordres[i]);
        if (nouvelOrdre) {
            // The running total restarts with the order and not with the page, which is what lets
            // it serve as the carry-forward.
            cumul = Currency();
            cumulPieces = 0;
        }
        // Tested before the payment is counted, so a payment moves whole to the next page instead
        // of being split. A new order opens a page even if the previous one has room left.
        const bool nouvellePage = i == 0 || nouvelOrdre || compteur + lignes(ordres[i]) > kLignesParPage ||
                                  nombre >= kPaiementsParPage;
        if (nouvellePage) {
            // The first payment stays on page 0; the numbering then runs on across orders and
            // establishments.
            if (i > 0) ++page;
            compteur = 0;
            nombre = 0;
            if (!nouvelOrdre) {
                // Taken before the current payment is added, so the carried values cover only the
                // order's earlier pages.
                r[i].report = true;
                r[i].reportMontant = cumul;
                r[i].reportPieces = cumulPieces;
                // The carry-forward line uses one of the 18 lines. A continued page therefore
                // holds five payments of three lines (1 + 15 = 16), as a sixth would make 19.
                compteur = 1;
            }
        }
        r[i].page = page;
        compteur += lignes(ordres[i]);
        ++nombre;
        cumul += ordres[i].montant;
        cumulPieces += ordres[i].nbPieces;
        // Looks ahead to the next payment; the last one of the list always ends its order.
        r[i].finOrdre = i + 1 == ordres.size() || !memeOrdre(ordres[i], ordres[i + 1]);
    }
    return r;
}

// Goes through the payments twice: first for the order totals and the pages where an order ends,
// then for the rows, because a row repeats totals that are known only after its order's last
// payment.
std::unique_ptr<report::Report> CreerDocumentOrdres(TdmOrdresDePaiement& dm, const TEntetePage& entete,
                                                    const QString& comptable) {
    const auto& ordres = dm.ListeOrdres();
    const auto pages = PaginerOrdres(ordres);
    auto lignesSource = std::make_unique<report::TableDataSource>(kColonnes);
    // The order totals, and whether an order's last page is the page of a row.
    std::map<std::int64_t, std::pair<Currency, int>> totaux;
    // A new order always opens a page, so a page holds payments of a single order and one flag per
    // page is enough.
    std::map<int, bool> finSurPage;
    for (std::size_t i = 0; i < ordres.size(); ++i) {
        auto& t = totaux[ordres[i].ordreId];
        t.first += ordres[i].montant;
        t.second += ordres[i].nbPieces;
        if (pages[i].finOrdre) finSurPage[pages[i].page] = true;
    }
    // Supplies the six values from ETAB_HAUT to CP_VILLE. With a `support`, it goes on top and the
    // establishment's id and name go below; without one, the id is on top and the name alone
    // below. The boolean feeds ANNEXE, which later shows or hides the "Budget annexe :" label.
    const auto enTete = [&](const TPMEditionOrdre& o) {
        const bool annexe = !o.support.isEmpty();
        return std::vector<QVariant>{annexe ? o.support : o.etablissementId,
                                     annexe ? o.etablissementId + QStringLiteral(" - ") + o.patronyme : o.patronyme,
                                     annexe, o.adresse1, o.adresse2, o.codePostal + QLatin1Char(' ') + o.ville};
    };
    // Slips are counted apart from order pages; the letters P and S in the PAGE key keep "P0" and
    // "S0" distinct.
    int pageSlip = 0;
    for (std::size_t i = 0; i < ordres.size(); ++i) {
        const TPMEditionOrdre& o = ordres[i];
        const TPageOrdre& p = pages[i];
        // The payee on the first line, the bank details on the second: BIC and IBAN when sepa is
        // "O", the RIB otherwise. These two lines and the optional third are what `lignes` counts.
        QString bloc = o.nomDestinataire + QLatin1Char('\n') +
                       (o.sepa != QLatin1String("O") ? o.rib
                                                     : QStringLiteral("BIC : ") + o.bic + QStringLiteral("     IBAN : ") + o.iban);
        if (pourLeCompte(o)) bloc += QStringLiteral("\nPour le compte de ") + o.nomBeneficiaire;
        // Looked up again for each payment, since every row of an order holds the complete figures
        // for the order's foot.
        const auto ant = dm.RechercheTotauxOrdres(o.etablissementId, o.numeroBordereau, o.compteNumero);
        const auto& tot = totaux[o.ordreId];
        // The O or S inside the SECTION key makes an order and a slip with the same id two
        // separate groups.
        std::vector<QVariant> row{QStringLiteral("P"), QStringLiteral("%1|O|%2").arg(o.etablissementId).arg(o.ordreId),
                                  QStringLiteral("P%1").arg(p.page)};
        for (auto& v : enTete(o)) row.push_back(v);
        // Values for ORDRE_NO to ORDONNATEUR, in column order. GEN_M adds the order and the
        // earlier ones: 300.00 now and 1,200.00 before give 1,500.00. Reading finSurPage for a
        // page where no order ends yields false.
        for (QVariant v : std::vector<QVariant>{
                 o.numeroOrdre, o.numeroBordereau, QString::number(o.bordereauId), o.compteNumero, o.compteLibelle, bloc,
                 MontantToStr(o.montant), o.nbPieces, o.reference, M(o.montant), o.nbPieces, p.report,
                 MontantToStr(p.reportMontant), p.reportPieces, finSurPage[p.page], MontantToStr(tot.first), tot.second,
                 MontantToStr(ant.montant), ant.nbPieces, MontantToStr(tot.first + ant.montant), tot.second + ant.nbPieces,
                 o.fonction == QLatin1String("PMLOS") ? o.chefEtablissement : QString()})
            row.push_back(v);
        // Who signs goes by the account's function, whether or not the head's name is known.
        while (static_cast<int>(row.size()) < kColonnes.indexOf(QStringLiteral("SIGNE"))) row.push_back(QVariant());
        // The padding has left the slip columns null up to here, so this value lands in SIGNE.
        row.push_back(o.fonction == QLatin1String("PMLOS") ? QStringLiteral("O") : QString());
        lignesSource->addRow(row);
        // After the establishment's last order, its slip: the lines of the slip of that last payment.
        if (i + 1 == ordres.size() || ordres[i + 1].etablissementId != o.etablissementId) {
            // The slip's own total and its signature are worked out before any of its rows is
            // built, because each row repeats them. One line with `signature` set is enough for
            // the whole slip to be signed.
            Currency a;
            bool signature = false;
            for (const auto& l : dm.ListeBordereaux())
                if (l.bordereauId == o.bordereauId) {
                    a += l.montant;
                    signature = signature || l.signature;
                }
            // Printed as B, the earlier slips. C is A + B, so 500.00 on this slip and 2,000.00
            // before give 2,500.00.
            const Currency b = dm.RechercheTotauxBordereau(o.etablissementId, o.numeroBordereau);
            for (const auto& l : dm.ListeBordereaux()) {
                if (l.bordereauId != o.bordereauId) continue;
                // The lines of a slip share one SECTION and one PAGE key and so form a single
                // group. If no line matches the slip, no row is added and nothing is printed for
                // it.
                std::vector<QVariant> s{QStringLiteral("S"), QStringLiteral("%1|S|%2").arg(o.etablissementId).arg(o.bordereauId),
                                        QStringLiteral("S%1").arg(pageSlip)};
                for (auto& v : enTete(o)) s.push_back(v);
                // ORDRE_NO stays null: its heading item is hidden on slips, where each line gives
                // its own order number.
                s.push_back(QVariant());
                s.push_back(o.numeroBordereau);
                s.push_back(QString::number(o.bordereauId));
                while (static_cast<int>(s.size()) < kColonnes.indexOf(QStringLiteral("S_ORDRE"))) s.push_back(QVariant());
                // Eight values, from S_ORDRE to SIGNE, which complete the row exactly.
                for (QVariant v : std::vector<QVariant>{l.numeroOrdre, l.compteNumero, MontantToStr(l.montant),
                                                        MontantToStr(a), MontantToStr(b), MontantToStr(a + b),
                                                        signature ? o.chefEtablissement : QString(),
                                                        signature ? QStringLiteral("O") : QString()})
                    s.push_back(v);
                lignesSource->addRow(s);
            }
            ++pageSlip;
        }
    }

    auto r = std::make_unique<report::Report>();
    r->setTitle(L("Aperçu avant impression des ordres de paiements"));
    r->setDocumentName(QStringLiteral("Ordres de paiement"));
    r->pageSetup().orientation = report::Orientation::Landscape;
    // Landscape A4 is 297 mm wide; less two margins of 8 that leaves 281, where the titles and the
    // last column end.
    r->pageSetup().margins = QMarginsF(8, 8, 8, 8);
    QFont police = r->defaultFont();
    police.setPointSizeF(8);
    r->setDefaultFont(police);
    // Ownership of the table passes to the report, so all rows must have been added before this
    // line.
    r->setDataSource(std::move(lignesSource));
    const QString date = dateOrdre(entete);
    const QString typeCourant = QStringLiteral("TYPE");
    // The column name is captured by value because the callbacks run when the report is rendered,
    // after this function's locals are gone.
    const auto estSlip = [typeCourant](const report::RenderContext& c) { return c.text(typeCourant) == QLatin1String("S"); };

    // Every page repeats the order's (or slip's) heading above the column titles, so that a page
    // continued from an earlier one still reads whose order it is.
    auto& section = r->addGroup(QStringLiteral("SECTION"), QStringLiteral("SECTION"));
    // This outer group serves for its footer and for resetting the sums; the visible headings sit
    // in the page group inside it.
    section.header().setVisible(false);
    auto& page = r->addGroup(QStringLiteral("PAGE"), QStringLiteral("PAGE"));
    // A change of PAGE key starts a new sheet, which is how the breaks chosen by PaginerOrdres
    // reach the paper.
    page.setNewPage(true);
    Band& h = page.header();
    texte(h, {}, L("Ministère : ") + entete.ministere, QRectF(0, 0, 120, 4));
    texte(h, {}, L("Académie :") + entete.academie,
          QRectF(0, 4, 120, 4));
    texte(h, {}, QStringLiteral("Ex :") + QString::number(entete.exercice), QRectF(240, 0, 40, 4));
    texte(h, {}, QStringLiteral("Etablissement :"), QRectF(0, 10, 28, 4), true);
    champ(h, {}, QStringLiteral("ETAB_HAUT"), QRectF(28, 10, 120, 4), true);
    // Looked up by this name in the callback below, which shows it only when ANNEXE is true.
    texte(h, QStringLiteral("annexe"), QStringLiteral("Budget annexe :"), QRectF(0, 14, 28, 4));
    champ(h, {}, QStringLiteral("ETAB_BAS"), QRectF(28, 14, 120, 4));
    champ(h, {}, QStringLiteral("ADRESSE1"), QRectF(28, 18, 120, 4));
    champ(h, {}, QStringLiteral("ADRESSE2"), QRectF(28, 22, 120, 4));
    champ(h, {}, QStringLiteral("CP_VILLE"), QRectF(28, 26, 120, 4));
    texte(h, {}, QStringLiteral("Date  :  ") + date, QRectF(200, 10, 80, 4));
    champ(h, QStringLiteral("o_ordre"), QStringLiteral("ORDRE_NO"), QRectF(200, 14, 80, 4)).setPrefix(L("N° Ordre :"));
    champ(h, {}, QStringLiteral("BORD_NO"), QRectF(200, 18, 80, 4)).setPrefix(L("N° Bordereau :"));
    champ(h, {}, QStringLiteral("BORD_ID"), QRectF(200, 22, 80, 4));
    texte(h, QStringLiteral("o_c1"), QStringLiteral("COMPTE"), QRectF(0, 32, 22, 4), true);
    texte(h, QStringLiteral("o_c2"), QStringLiteral(" : "), QRectF(22, 32, 6, 4));
    champ(h, QStringLiteral("o_c3"), QStringLiteral("COMPTE"), QRectF(28, 32, 60, 4), true);
    texte(h, QStringLiteral("o_i1"), QStringLiteral("INTITULE"), QRectF(0, 36, 22, 4), true);
    texte(h, QStringLiteral("o_i2"), QStringLiteral(" : "), QRectF(22, 36, 6, 4));
    champ(h, QStringLiteral("o_i3"), QStringLiteral("INTITULE"), QRectF(28, 36, 150, 4));
    // Both titles occupy the same rectangle; montrer leaves one of them visible.
    auto& t1 = texte(h, QStringLiteral("o_titre"), QStringLiteral("ORDRE DE PAIEMENT"), QRectF(0, 41, 281, 6), true);
    t1.setAlignment(Qt::AlignHCenter);
    t1.setPointSize(12);
    auto& t2 = texte(h, QStringLiteral("s_titre"), QStringLiteral("BORDEREAU JOURNAL DES ORDRES DE PAIEMENT"),
                     QRectF(0, 41, 281, 6), true);
    t2.setAlignment(Qt::AlignHCenter);
    t2.setPointSize(12);
    // The column titles of every page, and the carry-forward line of a continued order.
    Band& ph = h;
    // Top of the column titles, which take the first 12 units from here; the carry-forward line
    // takes the next 4, so the band ends at 48 + 16 = 64.
    constexpr double y0 = 48;
    texte(ph, QStringLiteral("o_t1"), QStringLiteral("NOM DES CREANCIERS\nCOMPTES A CREDITER"), QRectF(0, y0 + 0, 110, 8), true)
        .setWordWrap(true);
    texte(ph, QStringLiteral("o_t2"), QStringLiteral("SOMMES NETTES REVENANT AUX CREANCIERS"), QRectF(110, y0 + 0, 50, 8), true)
        .setWordWrap(true);
    texte(ph, QStringLiteral("o_t3"), QStringLiteral("PIECES JOINTES"), QRectF(160, y0 + 0, 25, 8), true).setWordWrap(true);
    texte(ph, QStringLiteral("o_t4"), QStringLiteral("OBJET DE LA DEPENSE"), QRectF(185, y0 + 0, 96, 8), true);
    texte(ph, QStringLiteral("o_n1"), QStringLiteral("1"), QRectF(0, y0 + 8, 110, 4)).setAlignment(Qt::AlignHCenter);
    texte(ph, QStringLiteral("o_n2"), QStringLiteral("2"), QRectF(110, y0 + 8, 50, 4)).setAlignment(Qt::AlignHCenter);
    texte(ph, QStringLiteral("o_report"), QStringLiteral("Report"), QRectF(0, y0 + 12, 110, 4), true);
    champ(ph, QStringLiteral("o_report_m"), QStringLiteral("REPORT_M"), QRectF(110, y0 + 12, 48, 4)).setAlignment(Qt::AlignRight);
    champ(ph, QStringLiteral("o_report_p"), QStringLiteral("REPORT_P"), QRectF(160, y0 + 12, 25, 4)).setAlignment(Qt::AlignHCenter);
    texte(ph, QStringLiteral("s_t1"), L("Numéro \nde l'ordre\n1"),
          QRectF(0, y0 + 0, 50, 12), true)
        .setWordWrap(true);
    texte(ph, QStringLiteral("s_t2"), QStringLiteral("Imputation \nCompte\n2"), QRectF(50, y0 + 0, 60, 12), true).setWordWrap(true);
    texte(ph, QStringLiteral("s_t3"), QStringLiteral("Montant des\nordres de paiements\n3"), QRectF(110, y0 + 0, 60, 12), true)
        .setWordWrap(true);
    ph.setHeight(y0 + 16);
    ph.setBeforePrint([estSlip](report::BandEvent& e) {
        const bool slip = estSlip(e);
        // Must come before the loop below: montrer turns on every "o_" item, the carry-forward
        // line included, and the loop then hides that line again unless the page continues an
        // order.
        montrer(e.band(), slip ? QStringLiteral("s_") : QStringLiteral("o_"));
        if (auto* a = e.band().findItem(QStringLiteral("annexe"))) a->setVisible(e.value(QStringLiteral("ANNEXE")).toBool());
        // REPORT is true only on the payment that opens a continued page, which is the first row
        // of its PAGE group.
        const bool report = !slip && e.value(QStringLiteral("REPORT")).toBool();
        for (const char* n : {"o_report", "o_report_m", "o_report_p"})
            if (auto* i = e.band().findItem(QString::fromLatin1(n))) i->setVisible(report);
    });

    // The lines: a payment (payee, bank account, on whose behalf), or an order of the slip.
    Band& d = r->addBand(BandKind::Detail);
    // The block has two or three lines in a field one line high, so without wrapping and
    // stretching the bank details would be cut off.
    auto& bloc = champ(d, QStringLiteral("o_bloc"), QStringLiteral("BLOC"), QRectF(0, 0, 110, 4));
    bloc.setWordWrap(true);
    bloc.setStretch(true);
    champ(d, QStringLiteral("o_m"), QStringLiteral("MONTANT"), QRectF(110, 0, 48, 4)).setAlignment(Qt::AlignRight);
    champ(d, QStringLiteral("o_p"), QStringLiteral("PIECES"), QRectF(160, 0, 25, 4)).setAlignment(Qt::AlignHCenter);
    champ(d, QStringLiteral("o_objet"), QStringLiteral("OBJET"), QRectF(185, 0, 96, 4));
    // The slip's three fields lie over the order's; the callback below picks the set for each row,
    // as orders and slips alternate in the same table.
    champ(d, QStringLiteral("s_o"), QStringLiteral("S_ORDRE"), QRectF(0, 0, 50, 4));
    champ(d, QStringLiteral("s_c"), QStringLiteral("S_COMPTE"), QRectF(50, 0, 60, 4));
    champ(d, QStringLiteral("s_m"), QStringLiteral("S_MONTANT"), QRectF(110, 0, 58, 4)).setAlignment(Qt::AlignRight);
    d.setHeight(5);
    d.setBeforePrint([estSlip](report::BandEvent& e) { montrer(e.band(), estSlip(e) ? QStringLiteral("s_") : QStringLiteral("o_")); });

    // "TOTAUX   A": the order's running totals at the foot of a page it continues past.
    r->addSum(QStringLiteral("cumul_m"), QStringLiteral("MONTANT_V")).resetOnGroup(QStringLiteral("SECTION"));
    r->addSum(QStringLiteral("cumul_p"), QStringLiteral("PIECES_V")).resetOnGroup(QStringLiteral("SECTION"));
    Band& pf = page.footer();
    texte(pf, {}, QStringLiteral("TOTAUX   A "), QRectF(0, 1, 110, 4), true);
    pf.addComputed([](const report::RenderContext& c) -> report::ComputedValue {
          return MontantToStr(c.variable(QStringLiteral("cumul_m")));
      }, QRectF(110, 1, 48, 4))
        .setAlignment(Qt::AlignRight);
    pf.addComputed([](const report::RenderContext& c) -> report::ComputedValue {
          // The sum comes back as a Currency, whose raw value counts ten-thousandths: 7 pieces are
          // 70000 raw, and the division restores 7.
          return QString::number(c.variable(QStringLiteral("cumul_p")).raw() / 10000);
      }, QRectF(160, 1, 25, 4))
        .setAlignment(Qt::AlignHCenter);
    pf.setHeight(6);
    pf.setBeforePrint([estSlip](report::BandEvent& e) {
        // Hidden on the page where the order ends, since the section footer prints the final total
        // there. FIN_PAGE is the same on all payments of a page, so it does not matter which row
        // is read.
        e.band().setVisible(!estSlip(e) && !e.value(QStringLiteral("FIN_PAGE")).toBool());
    });

    // The order's foot with its earlier orders and signatures, or the slip's with A, B and C.
    Band& f = section.footer();
    // Nothing is added up in this footer: the figures come ready-made from the row, for the order
    // as for the slip's A, B and C, which use the same heights.
    texte(f, QStringLiteral("o_tot"), QStringLiteral("TOTAL"), QRectF(0, 1, 110, 4), true);
    champ(f, QStringLiteral("o_tot_m"), QStringLiteral("ORD_M"), QRectF(110, 1, 48, 4)).setAlignment(Qt::AlignRight);
    champ(f, QStringLiteral("o_tot_p"), QStringLiteral("ORD_P"), QRectF(160, 1, 25, 4)).setAlignment(Qt::AlignHCenter);
    texte(f, QStringLiteral("o_ant"), QStringLiteral("RAPPEL DES ORDRES ANTERIEURS "), QRectF(0, 5, 110, 4), true);
    champ(f, QStringLiteral("o_ant_m"), QStringLiteral("ANT_M"), QRectF(110, 5, 48, 4)).setAlignment(Qt::AlignRight);
    champ(f, QStringLiteral("o_ant_p"), QStringLiteral("ANT_P"), QRectF(160, 5, 25, 4)).setAlignment(Qt::AlignHCenter);
    texte(f, QStringLiteral("o_gen"), QStringLiteral("TOTAL GENERAL DEPUIS LE 1ER JANVIER "), QRectF(0, 9, 110, 4), true);
    champ(f, QStringLiteral("o_gen_m"), QStringLiteral("GEN_M"), QRectF(110, 9, 48, 4)).setAlignment(Qt::AlignRight);
    champ(f, QStringLiteral("o_gen_p"), QStringLiteral("GEN_P"), QRectF(160, 9, 25, 4)).setAlignment(Qt::AlignHCenter);
    texte(f, QStringLiteral("o_arrete"),
          QStringLiteral("ARRETE LE PRESENT ETAT DES ORDRES\nDE PAIEMENT A LA SOMME TOTALE\nFIGURANT EN COLONNE 2"),
          QRectF(0, 15, 110, 12))
        .setWordWrap(true);
    texte(f, QStringLiteral("s_a"), QStringLiteral("TOTAL DU BORDEREAU A"), QRectF(0, 1, 110, 4), true);
    champ(f, QStringLiteral("s_a_m"), QStringLiteral("BORD_A"), QRectF(110, 1, 58, 4)).setAlignment(Qt::AlignRight);
    texte(f, QStringLiteral("s_b"), QStringLiteral("TOTAL DES BORDEREAUX ANTERIEURS B"), QRectF(0, 5, 110, 4), true);
    champ(f, QStringLiteral("s_b_m"), QStringLiteral("BORD_B"), QRectF(110, 5, 58, 4)).setAlignment(Qt::AlignRight);
    texte(f, QStringLiteral("s_c"), QStringLiteral("TOTAL DES BORDEREAUX EMIS C"), QRectF(0, 9, 110, 4), true);
    champ(f, QStringLiteral("s_c_m"), QStringLiteral("BORD_C"), QRectF(110, 9, 58, 4)).setAlignment(Qt::AlignRight);
    texte(f, QStringLiteral("s_ref"), QStringLiteral("REFERENCE DU PAIEMENT :"), QRectF(0, 15, 110, 4));
    texte(f, QStringLiteral("s_arrete"), QStringLiteral("ARRETE LE PRESENT BORDEREAU A LA\nSOMME FIGURANT COLONNE 3"),
          QRectF(0, 20, 110, 8))
        .setWordWrap(true);
    // Without a prefix, this title and the name below print on orders and slips alike.
    texte(f, {}, QStringLiteral("L'Agent comptable,"), QRectF(130, 15, 70, 4), true);
    texte(f, {}, comptable, QRectF(130, 19, 70, 4));
    // The name has no "o_" or "s_" prefix, so montrer leaves it alone and SIGNE alone decides
    // whether it shows.
    texte(f, QStringLiteral("ordonnateur"), QStringLiteral("L'Ordonnateur,"), QRectF(210, 15, 70, 4), true);
    champ(f, QStringLiteral("o_ordo_nom"), QStringLiteral("ORDONNATEUR"), QRectF(210, 19, 70, 4));
    champ(f, QStringLiteral("s_ordo_nom"), QStringLiteral("S_ORDONNATEUR"), QRectF(210, 19, 70, 4));
    f.setHeight(30);
    // The authorising officer signs a "PMLOS" order, and a slip that carries one.
    f.setBeforePrint([estSlip](report::BandEvent& e) {
        const bool slip = estSlip(e);
        montrer(e.band(), slip ? QStringLiteral("s_") : QStringLiteral("o_"));
        const bool signe = e.text(QStringLiteral("SIGNE")) == QLatin1String("O");
        if (auto* o = e.band().findItem(QStringLiteral("ordonnateur"))) o->setVisible(signe);
    });
    return r;
}

// Copies the query into a table of its own, so the report does not read the query later. The
// cursor is moved: reading starts at the first record whatever its position, and ends past the
// last one. An empty query still gives a report, without detail rows.
std::unique_ptr<report::Report> CreerListeEnAttente(db::Query& attente, const TEntetePage& entete,
                                                    const QString& etablissement, const QString& patronyme,
                                                    const QString& ville, QChar zone) {
    auto t = std::make_unique<report::TableDataSource>(
        QStringList{QStringLiteral("COMPTE"), QStringLiteral("MONTANT"), QStringLiteral("REFERENCE"), QStringLiteral("DATE"),
                    QStringLiteral("DESTINATAIRE"), QStringLiteral("BANQUE"), QStringLiteral("PIECES")});
    for (attente.First(); !attente.Eof(); attente.Next()) {
        // Null becomes an empty text and surrounding blanks are dropped, so the comparison with
        // "O" and the joined bank text below need not handle either.
        const auto s = [&](const char* n) {
            db::Field& f = attente.FieldByName(QString::fromLatin1(n));
            return f.IsNull() ? QString() : f.AsString().trimmed();
        };
        // Two lines in both cases: the grouped RIB and the bank's domiciliation, or, when SEPA is
        // "O", the BIC and the grouped IBAN.
        const QString banque = s("SEPA") != QLatin1String("O")
                                   ? TdmOrdresDePaiement::RibRegroupe(s("RIB"), s("MODE_PAIEMENT_ID"), zone) +
                                         QLatin1Char('\n') + s("DOMICILIATION")
                                   : s("BIC") + QLatin1Char('\n') + TdmOrdresDePaiement::IbanRegroupe(s("IBAN"));
        // A null validation date is passed on as an invalid QDate instead of being read from the
        // field.
        const QDate date = attente.FieldByName(QStringLiteral("DATE_VALIDATION")).IsNull()
                               ? QDate()
                               : attente.FieldByName(QStringLiteral("DATE_VALIDATION")).AsDate();
        // Seven values, in the order of the column names given to the table above.
        t->addRow({s("NUMERO"), MontantToStr(attente.FieldByName(QStringLiteral("MONTANT")).AsCurrency()), s("REFERENCE"),
                   entete.Date(date), s("DESTINATAIRE"), banque, s("NB_PIECES")});
    }
    auto r = std::make_unique<report::Report>();
    r->setTitle(L("Aperçu avant impression des ordres de paiements en attente"));
    r->setDocumentName(QStringLiteral("Ordres de paiement en attente"));
    QFont police = r->defaultFont();
    police.setPointSizeF(8);
    r->setDefaultFont(police);
    r->setDataSource(std::move(t));
    Band& h = r->addBand(BandKind::PageHeader);
    auto& titre = h.addText(L("ORDRES DE PAIEMENTS EN ATTENTE D'EDITION"), QRectF(0, 0, 190, 6));
    titre.setBold(true);
    titre.setAlignment(Qt::AlignHCenter);
    h.addText(QStringLiteral("ETABLISSEMENT :"), QRectF(0, 8, 30, 4)).setBold(true);
    h.addText(etablissement + QLatin1Char(' ') + patronyme, QRectF(30, 8, 110, 4));
    h.addText(ville, QRectF(30, 12, 110, 4));
    h.addText(L("Académie de ") + entete.academie, QRectF(0, 16, 110, 4));
    h.addText(QStringLiteral("Exercice ") + QString::number(entete.exercice), QRectF(145, 8, 45, 4));
    // This date does not go through dateOrdre, so the year-end cap used on orders and slips is not
    // applied here.
    h.addText(QStringLiteral("Le ") + entete.DateTravailTexte(), QRectF(145, 12, 45, 4));
    h.addText(L("Page n°"), QRectF(145, 16, 14, 4));
    h.addSystem(report::SystemValue::PageNumber, QRectF(159, 16, 20, 4));
    // Columns laid edge to edge: each x is the previous x plus its width, up to 180 + 10 = 190,
    // the width of the title. Widening one means shifting all that follow.
    const struct {
        const char* titre;
        const char* champ;
        double x, l;
    } cols[] = {{"Compte", "COMPTE", 0, 16},       {"Montant", "MONTANT", 16, 24},
                {"Référence", "REFERENCE", 40, 38}, {"Date", "DATE", 78, 18},
                {"Destinataire", "DESTINATAIRE", 96, 40}, {"Références bancaires", "BANQUE", 136, 44},
                {"Pièces", "PIECES", 180, 10}};
    Band& d = r->addBand(BandKind::Detail);
    for (const auto& c : cols) {
        auto& ti = h.addText(L(c.titre), QRectF(c.x, 22, c.l, 5));
        ti.setBold(true);
        ti.setFrame(report::Frame::all());
        // Inset by half a unit on each side to keep the text off the column's edges: MONTANT, 16
        // to 40 wide, prints from 16.5 to 39.5.
        auto& f = d.addField(QString::fromLatin1(c.champ), QRectF(c.x + 0.5, 0, c.l - 1, 4));
        f.setWordWrap(true);
        f.setStretch(true);
        // Wrapped in QLatin1String to compare the characters; a bare == would compare two
        // pointers.
        if (QLatin1String(c.champ) == QLatin1String("MONTANT")) f.setAlignment(Qt::AlignRight);
    }
    h.setHeight(28);
    // Leaves room for the two lines of BANQUE at 4 each; the fields stretch for longer texts.
    d.setHeight(9);
    return r;
}

}  // namespace qor::ledrin::payments
