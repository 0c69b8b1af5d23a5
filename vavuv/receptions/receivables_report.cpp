/*
 * Builds the printed list in three stages: the rows are copied into an in-memory table, the page
 * header and detail line are laid out from one list of columns, then sums registered by name feed
 * the total bands. The table holds dates and amounts as values; the cells turn them into text when
 * the report is rendered. Two things prepared in the table steer those cells: a null amount prints
 * blank, and PREMIERE tells whether a row opens a new receivable number.
 */
#include "vavuv/receptions/receivables_report.h"

#include <QFont>

#include "framework/tools.h"
#include "vavuv/posting/cash_office_posting.h"

namespace qor::vavuv::receptions {

// The cell lambdas capture field names, codes and sum names by value, since `options` and the
// local column list may be gone by the time the report is rendered. Rows keep the order of
// `lignes`, so the blanking of repeats and the nature totals depend on the caller's sort.
std::unique_ptr<report::Report> CreerRapportCreances(posting::TdmRegiesMod& module, const std::vector<LigneRapportCreances>& lignes,
                                                     const OptionsRapportCreances& options) {
    using namespace report;
    auto source = std::make_unique<TableDataSource>(
        QStringList{QStringLiteral("NATURE"), QStringLiteral("ORIGINE"), QStringLiteral("NUMERO"), QStringLiteral("REFERENCE"),
                    QStringLiteral("DEBITEUR"), QStringLiteral("TRIMESTRE"), QStringLiteral("DATE"), QStringLiteral("GLOBAL"),
                    QStringLiteral("RESTE"), QStringLiteral("UTILISEE"), QStringLiteral("PREMIERE")});
    for (std::size_t r = 0; r < lignes.size(); ++r) {
        const LigneRapportCreances& l = lignes[r];
        // Compared with the previous row alone, so the due dates of one number must be adjacent:
        // 12, 12, 15 gives O, N, O, whereas 12, 15, 12 would give O three times.
        const bool premiere = r == 0 || l.numero != lignes[r - 1].numero;
        // A global amount below zero prints as zero; what prints is what is summed.
        const Currency global = l.global < Currency() ? Currency() : l.global;
        // Values go in the order of the field names above. A quarter of "0", which LireCreances
        // stores for a blank one, prints as blank.
        source->addRow({l.nature, l.origine, l.numero, l.reference, l.debiteur,
                        l.trimestre == QLatin1String("0") ? QString() : l.trimestre,
                        l.date.isValid() ? QVariant(l.date) : QVariant(),
                        l.montrerGlobal ? QVariant::fromValue(global) : QVariant(), QVariant::fromValue(l.reste),
                        options.colonneUtilisee && l.utilisee.trimmed() != QLatin1String("N") ? QStringLiteral("Oui") : QString(),
                        premiere ? QStringLiteral("O") : QStringLiteral("N")});
    }
    auto rep = std::make_unique<Report>();
    rep->setTitle(kTitreApercuCreances);
    rep->setDocumentName(QStringLiteral("Creances en attente"));
    rep->pageSetup().orientation = Orientation::Landscape;
    QFont police = rep->defaultFont();
    police.setPointSizeF(8);
    rep->setDefaultFont(police);
    rep->setDataSource(std::move(source));
    module.PreparerDocument(*rep, QStringLiteral("CREANCES EN ATTENTE AU ") +
                                      module.Contexte().dateTravail.toString(QStringLiteral("dd/MM/yyyy")));
    constexpr double h = 4.5;
    struct Colonne {
        const char *titre, *champ;
        double x, w;
        bool montant, premiereSeulement;
    };
    // Columns sit edge to edge, x plus w giving the next x (204 + 32 = 236). Changing a width
    // means shifting the columns after it, and also the total cells and their line, which repeat
    // 204, 236 and 270.
    std::vector<Colonne> cols{{"Nature de\nrecettes", "NATURE", 0, 22, false, true},
                              {"Orig.", "ORIGINE", 22, 10, false, true},
                              {"Numéro de\ncreance", "NUMERO", 32, 28, false, true},
                              {"Référence", "REFERENCE", 60, 54, false, true},
                              {"Débiteur", "DEBITEUR", 114, 60, false, true},
                              {"Trim.", "TRIMESTRE", 174, 10, false, false},
                              {"Date", "DATE", 184, 20, false, false},
                              {"Montant\nGlobal", "GLOBAL", 204, 32, true, false},
                              {"Reste à réaliser", "RESTE", 236, 34, true, false}};
    if (options.colonneUtilisee) cols.push_back({"Util.\nenc.", "UTILISEE", 270, 12, false, false});
    Band& tete = rep->addBand(BandKind::PageHeader);
    double y = 0;
    if (!options.sousTitre.isEmpty()) {
        auto& st = tete.addText(options.sousTitre, QRectF(0, 0, 282, h));
        st.setAlignment(Qt::AlignHCenter);
        y = h + 1;
    }
    for (const Colonne& c : cols) {
        auto& t = tete.addText(QString::fromUtf8(c.titre), QRectF(c.x, y, c.w, 8));
        t.setBold(true);
        t.setAlignment(Qt::AlignHCenter);
        t.setFrame(Frame::all());
    }
    // The titles are 8 high and start at y, so the band is 9 high without a subtitle and 5.5 + 9 =
    // 14.5 with one.
    tete.setHeight(y + 9);

    Band& ligne = rep->addBand(BandKind::Detail);
    for (const Colonne& c : cols) {
        const QString champ = QString::fromLatin1(c.champ);
        const bool premiere = c.premiereSeulement;
        if (c.montant) {
            ligne.addComputed(
                     [champ](const RenderContext& ctx) -> ComputedValue {
                         // The null test keeps a global amount that must not be shown blank, where
                         // a real zero still prints as an amount.
                         return ctx.isNull(champ) ? QString() : MontantToStr(ctx.currency(champ));
                     },
                     QRectF(c.x, 0, c.w - 1, h))
                .setAlignment(Qt::AlignRight);
        } else if (champ == QLatin1String("DATE")) {
            ligne.addComputed(
                [champ](const RenderContext& ctx) -> ComputedValue {
                    const QDate d = ctx.value(champ).toDate();
                    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
                },
                QRectF(c.x + 0.5, 0, c.w - 1, h));
        } else {
            ligne.addComputed(
                [champ, premiere](const RenderContext& ctx) -> ComputedValue {
                    // Depends on the row's own marker, so a receivable whose due dates run over a
                    // page break is not named again at the top of the next page.
                    if (premiere && ctx.text(QStringLiteral("PREMIERE")) != QLatin1String("O")) return QString();
                    return ctx.text(champ);
                },
                QRectF(c.x + 0.5, 0, c.w - 1, h));
        }
    }
    ligne.setHeight(h + 0.5);

    // An empty `code` makes the cell read NATURE at render time, because the nature being totalled
    // is not known while the band is built.
    const auto totaux = [&](Band& b, const QString& libelle, const QString& code, const QString& total, const QString& reste) {
        b.addLine(QLineF(204, 0.5, 270, 0.5), 0.4);
        b.addText(libelle, QRectF(0, 1.5, 58, h)).setBold(true);
        b.addComputed([code](const RenderContext& ctx) -> ComputedValue { return code.isEmpty() ? ctx.text(QStringLiteral("NATURE")) : code; },
                      QRectF(60, 1.5, 54, h))
            .setBold(true);
        for (const auto& [nom, x] : {std::pair{total, 204.0}, std::pair{reste, 236.0}})
            b.addComputed([nom](const RenderContext& ctx) -> ComputedValue { return MontantToStr(ctx.variable(nom)); },
                          QRectF(x, 1.5, 33, h))
                .setAlignment(Qt::AlignRight);
        b.setHeight(h + 3);
    };
    rep->addSum(QStringLiteral("totalEtab"), QStringLiteral("GLOBAL"));
    rep->addSum(QStringLiteral("resteEtab"), QStringLiteral("RESTE"));
    if (options.groupeNature) {
        // The reset names the group added just below, and both must stay "nature". With REPAS 100
        // and 50 then CANT 30, the nature totals are 150 and 30, while the sums without a reset
        // reach 180.
        rep->addSum(QStringLiteral("totalNature"), QStringLiteral("GLOBAL")).resetOnGroup(QStringLiteral("nature"));
        rep->addSum(QStringLiteral("resteNature"), QStringLiteral("RESTE")).resetOnGroup(QStringLiteral("nature"));
        Group& nature = rep->addGroup(QStringLiteral("nature"), QStringLiteral("NATURE"));
        nature.header().setVisible(false);
        totaux(nature.footer(), QStringLiteral("Total nature de recette"), QString(), QStringLiteral("totalNature"),
               QStringLiteral("resteNature"));
    }
    totaux(rep->addBand(BandKind::Summary), QString::fromUtf8("Total établissement"), module.Regie().ETABLISSEMENT_ID,
           QStringLiteral("totalEtab"), QStringLiteral("resteEtab"));
    return rep;
}

}  // namespace qor::vavuv::receptions
