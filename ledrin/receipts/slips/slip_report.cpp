// The printed remittance slips. The pages are cut here, so that each row knows its slip, its page
// within the slip and what is carried into and out of its page; the report only lays them out.
#include "ledrin/receipts/slips/slip_report.h"

#include "framework/bank_identifiers.h"
#include "framework/tools.h"
#include "platform/report/data_source.h"

namespace qor::ledrin::slips {

using report::Band;
using report::BandKind;
using report::ComputedValue;
using report::RenderContext;

namespace {

// Names the account type in the title and on the account line. A type that matches none of the
// tests gets the same wording as "BANC".
QString libelleType(const QString& type, bool second) {
    if (type == QLatin1String("CCP")) return QString::fromUtf8("Chèques Postaux");
    if (type == QLatin1String("CARTE")) return second ? QString() : QStringLiteral("Cartes Bancaires");
    if (type == QLatin1String("FARPI")) return QString::fromUtf8("Chèques Bancaires FARPI");
    return QString::fromUtf8("Chèques Bancaires");
}

// The types whose slips are split by place. This one test decides the grouping, the column set,
// the sub-totals and whether BIC and IBAN may be printed.
bool cheques(const QString& type) { return type == QLatin1String("BANC") || type == QLatin1String("FARPI"); }

}  // namespace

// Place 1 and any value other than 2 or 3 read as METROPOLE-DOM, so a receipt with no place set
// (0) is labelled that way too.
QString LibelleLieu(int ordreTri) {
    if (ordreTri == 2) return QStringLiteral("TOM");
    if (ordreTri == 3) return QStringLiteral("ETRANGER");
    return QStringLiteral("METROPOLE-DOM");
}

// Works in two stages: rows are cut into pages with their totals already computed, then bands are
// laid out that read those values by column name. `d.lignes` must arrive sorted by slip number,
// then by place for the types split by place, because slips and groups are found as runs of
// adjacent lines. With no lines the report is still built, without rows.
std::unique_ptr<report::Report> CreerEtatBordereaux(const DonneesImpressionBordereaux& d) {
    auto r = std::make_unique<report::Report>();
    r->setTitle(QString::fromUtf8("Aperçu/Impression des bordereaux chèques"));
    r->setDocumentName(QStringLiteral("Bordereaux"));
    r->pageSetup().orientation = report::Orientation::Portrait;
    r->pageSetup().margins = QMarginsF(6.35, 6.35, 6.35, 12.7);
    QFont police = r->defaultFont();
    police.setPointSizeF(8);
    r->setDefaultFont(police);
    const bool parLieu = cheques(d.type);
    // At least 1, since the page loop advances by this amount and would not move forward on 0.
    const int parPage = std::max(1, d.lignesParPage);

    // The order of these names must match the order of the values given to `addRow` below; a
    // column added here needs its value at the same position there.
    auto lignes = std::make_unique<report::TableDataSource>(QStringList{
        QStringLiteral("PAGE"), QStringLiteral("BORDEREAU"), QStringLiteral("PAGE_BORDEREAU"), QStringLiteral("DATE"),
        QStringLiteral("LIGNE"), QStringLiteral("ETAB_PAYEUR"), QStringLiteral("LOCALITE"), QStringLiteral("TIREUR"),
        QStringLiteral("NUMERO_CHEQUE"), QStringLiteral("MONTANT"), QStringLiteral("REPORT"), QStringLiteral("A_REPORTER"),
        QStringLiteral("DEBUT_GROUPE"), QStringLiteral("FIN_GROUPE"), QStringLiteral("FIN_BORDEREAU"), QStringLiteral("LIEU"),
        QStringLiteral("SOUS_TOTAL"), QStringLiteral("TOTAL")});
    // Supplies the year of the printed slip number, and the date of receipts that have no run date
    // yet.
    const QDate travail = d.entete.dateTravail.isValid() ? d.entete.dateTravail : QDate::currentDate();
    // Counts through the whole document and does not restart per slip, so no two pages share a
    // PAGE value; the page group breaks on it.
    int page = 0;
    for (std::size_t debut = 0; debut < d.lignes.size();) {
        // One slip: [debut, fin).
        std::size_t fin = debut;
        Currency totalBordereau;
        // Summed before any row is written, because each row carries the total of its slip. A slip
        // number that came back after another one would start a second slip.
        while (fin < d.lignes.size() && d.lignes[fin].numeroBordereau == d.lignes[debut].numeroBordereau)
            totalBordereau = totalBordereau + d.lignes[fin++].montant;
        int pageBordereau = 0, ligne = 0;
        for (std::size_t g = debut; g < fin;) {
            // One group: a place for bank cheques, the whole slip otherwise.
            std::size_t gf = g;
            Currency totalGroupe;
            while (gf < fin && (!parLieu || d.lignes[gf].ordreTri == d.lignes[g].ordreTri))
                totalGroupe = totalGroupe + d.lignes[gf++].montant;
            // Starts from nothing for each group, so no amount is carried from one place to the
            // next.
            Currency cumul;
            // Pages are cut inside a group, so a change of place starts a new page even when the
            // previous one is not full. With 2 lines per page, 3 receipts of place 1 and 2 of
            // place 2 take pages of 2, 1 and 2 lines.
            for (std::size_t p = g; p < gf; p += static_cast<std::size_t>(parPage)) {
                const std::size_t pf = std::min(gf, p + static_cast<std::size_t>(parPage));
                const Currency report = cumul;
                // A separate pass before the rows are added, so that all rows of a page hold the
                // same carried amounts and the head and foot can read them from any of them. With
                // 2 lines per page and amounts 10, 20 and 30, the first page has REPORT 0 and
                // A_REPORTER 30, the second 30 and 60, the latter equal to the sub-total.
                for (std::size_t i = p; i < pf; ++i) cumul = cumul + d.lignes[i].montant;
                ++pageBordereau;
                for (std::size_t i = p; i < pf; ++i) {
                    const LigneBordereau& l = d.lignes[i];
                    const QDate date = l.dateEdition.isValid() ? l.dateEdition.date() : travail;
                    // FIN_BORDEREAU needs both the last page of the group and the last group of
                    // the slip; FIN_GROUPE alone marks the end of a place. Types not split by
                    // place leave the paying establishment and locality blank, though their
                    // columns are still drawn.
                    lignes->addRow({page, NumeroBordereauImprime(travail.year(), l.numeroBordereau), pageBordereau,
                                    d.entete.Date(date), ++ligne, parLieu ? l.agence : QString(),
                                    parLieu ? l.ville : QString(), l.tireur, l.numeroCheque, QVariant::fromValue(l.montant),
                                    QVariant::fromValue(report), QVariant::fromValue(cumul), p == g ? 1 : 0,
                                    pf == gf ? 1 : 0, pf == gf && gf == fin ? 1 : 0, LibelleLieu(l.ordreTri),
                                    QVariant::fromValue(totalGroupe), QVariant::fromValue(totalBordereau)});
                }
                ++page;
            }
            g = gf;
        }
        debut = fin;
    }
    // `lignes` is empty after the move, so rows have to be added before this point.
    r->setDataSource(std::move(lignes));
    const QString masque = MasqueMontantEdition();
    // `largeur` is the right edge of the last column (167 + 30); `slot` is the height of a detail
    // row and of each carried or total line.
    constexpr double largeur = 197, slot = 5;

    // The head of every page, inside the page's group so that it reads the slip of its rows.
    report::Group& groupe = r->addGroup(QStringLiteral("page"), QStringLiteral("PAGE"));
    groupe.setNewPage(true);
    Band& tete = groupe.header();
    tete.addText(QString::fromUtf8("Académie : ") + d.entete.academie, QRectF(0, 0, 120, 4));
    tete.addText(QStringLiteral("Exercice : ") + QString::number(d.entete.exercice), QRectF(150, 0, 47, 4));
    tete.addText(QStringLiteral("ETABLISSEMENT : ") + d.entete.etablissementId + QLatin1Char(' ') + d.entete.patronyme +
                     QLatin1Char(' ') + d.entete.ville,
                 QRectF(0, 5, 197, 4));
    auto champ = [&](const char* libelle, const QString& colonne, double x) {
        tete.addText(QString::fromLatin1(libelle), QRectF(x, 11, 22, 4)).setBold(true);
        tete.addField(colonne, QRectF(x + 22, 11, 30, 4));
    };
    champ("DATE", QStringLiteral("DATE"), 0);
    champ("BORDEREAU", QStringLiteral("BORDEREAU"), 65);
    champ("PAGE", QStringLiteral("PAGE_BORDEREAU"), 135);
    auto& titre = tete.addText(QStringLiteral("BORDEREAU DES CHEQUES REMIS A L'ENCAISSEMENT ") + libelleType(d.type, false),
                               QRectF(0, 18, largeur, 6));
    titre.setBold(true);
    titre.setPointSize(11);
    titre.setAlignment(Qt::AlignHCenter);
    if (d.type != QLatin1String("CARTE")) {
        QString compte;
        // Without a deposit account the line still prints, with its label and nothing after it.
        // "CCP" shows the RIB even when `sepa` is set.
        if (d.depot) {
            if (parLieu && d.sepa)
                compte = QStringLiteral("  BIC  ") + d.depot->bic + QStringLiteral("   IBAN  ") + FormaterIBAN(d.depot->iban);
            else
                compte = d.depot->rib;
        }
        tete.addText(QStringLiteral("NUMERO DE COMPTE ") + libelleType(d.type, true) + QLatin1Char(' ') + compte,
                     QRectF(0, 25, largeur, 5))
            .setAlignment(Qt::AlignHCenter);
    }
    struct Colonne {
        const char* titre;
        double x, w;
    };
    // Both layouts fill the same 197 and keep the amount at 167, where the carried amounts and
    // totals are placed too. Without places, the cheque number is dropped and its width goes to
    // the other text columns.
    std::vector<Colonne> cols;
    if (parLieu)
        cols = {{"LIGNE", 0, 14},           {"ETABLISSEMENT PAYEUR", 14, 45}, {"LOCALITE", 59, 35},
                {"NOM DU TIREUR", 94, 45}, {"N° DE CHEQUE", 139, 28},         {"MONTANT", 167, 30}};
    else
        cols = {{"LIGNE", 0, 14}, {"ETABLISSEMENT PAYEUR", 14, 50}, {"LOCALITE", 64, 40}, {"NOM DU TIREUR", 104, 63},
                {"MONTANT", 167, 30}};
    for (const Colonne& c : cols) {
        auto& t = tete.addText(QString::fromUtf8(c.titre), QRectF(c.x, 32, c.w, 6));
        t.setBold(true);
        t.setAlignment(Qt::AlignHCenter);
        t.setFrame(report::Frame::all());
    }
    // What the page brings forward: not on a slip's first page nor when the place changes.
    tete.addComputed([](const RenderContext& c) -> ComputedValue {
        return c.value(QStringLiteral("DEBUT_GROUPE")).toInt() ? QString() : QStringLiteral("REPORT");
    }, QRectF(94, 39, 45, slot)).setBold(true);
    tete.addComputed([](const RenderContext& c) -> ComputedValue {
        return c.value(QStringLiteral("DEBUT_GROUPE")).toInt() ? QString()
                                                               : MontantToStr(c.currency(QStringLiteral("REPORT")));
    }, QRectF(167, 39, 30, slot)).setAlignment(Qt::AlignRight);
    tete.setHeight(39 + slot);

    Band& detail = r->addBand(BandKind::Detail);
    for (std::size_t i = 0; i < cols.size(); ++i) {
        // Matched to `cols` by index: each list needs the same length and order as its layout
        // above, or a field lands under the wrong title or is read past the end.
        static const char* const avecLieu[] = {"LIGNE", "ETAB_PAYEUR", "LOCALITE", "TIREUR", "NUMERO_CHEQUE", "MONTANT"};
        static const char* const sansLieu[] = {"LIGNE", "ETAB_PAYEUR", "LOCALITE", "TIREUR", "MONTANT"};
        const QString colonne = QString::fromLatin1(parLieu ? avecLieu[i] : sansLieu[i]);
        auto& f = detail.addField(colonne, QRectF(cols[i].x, 0, cols[i].w, slot),
                                  colonne == QLatin1String("MONTANT") ? masque : QString());
        f.setFrame(report::Frame::all());
        if (colonne == QLatin1String("MONTANT") || colonne == QLatin1String("LIGNE")) f.setAlignment(Qt::AlignRight);
    }
    detail.setHeight(slot);

    // The foot of a page: the amount carried, or the place's sub-total, then the slip's total.
    Band& pied = groupe.footer();
    // Page flags, identical on all rows of a page, so the answer does not depend on which row the
    // footer is evaluated with.
    auto finGroupe = [](const RenderContext& c) { return c.value(QStringLiteral("FIN_GROUPE")).toInt() != 0; };
    auto finBordereau = [](const RenderContext& c) { return c.value(QStringLiteral("FIN_BORDEREAU")).toInt() != 0; };
    // Captured by copy because the report keeps these functions after this one has returned;
    // references to the locals would dangle.
    pied.addComputed([=](const RenderContext& c) -> ComputedValue {
        if (!finGroupe(c)) return QStringLiteral("A REPORTER");
        return parLieu ? QStringLiteral("SOUS-TOTAL ") + c.text(QStringLiteral("LIEU")) : QString();
    }, QRectF(94, 1, 73, slot)).setBold(true);
    pied.addComputed([=](const RenderContext& c) -> ComputedValue {
        // On the last page of a group the carried amount gives way to the sub-total, or to nothing
        // when the slip is not split by place, since the slip's total follows just below.
        if (!finGroupe(c)) return MontantToStr(c.currency(QStringLiteral("A_REPORTER")));
        return parLieu ? MontantToStr(c.currency(QStringLiteral("SOUS_TOTAL"))) : QString();
    }, QRectF(167, 1, 30, slot)).setAlignment(Qt::AlignRight);
    pied.addComputed([=](const RenderContext& c) -> ComputedValue {
        // Filled on the last page of the slip and blank on the others. A slip with a single place
        // shows the same amount twice, as sub-total and as total.
        return finBordereau(c) ? QStringLiteral("TOTAL") : QString();
    }, QRectF(94, 1 + slot, 73, slot)).setBold(true);
    pied.addComputed([=](const RenderContext& c) -> ComputedValue {
        return finBordereau(c) ? MontantToStr(c.currency(QStringLiteral("TOTAL"))) : QString();
    }, QRectF(167, 1 + slot, 30, slot)).setAlignment(Qt::AlignRight);
    pied.setHeight(1 + 2 * slot);
    return r;
}

}  // namespace qor::ledrin::slips
