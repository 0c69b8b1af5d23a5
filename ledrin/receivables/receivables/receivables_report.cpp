/*
 * Describes the printed list of receivables as bands of one report::Report, which the caller then
 * renders. Nothing is computed here: amounts come ready from the dataset, and the computed cells
 * are lambdas handed the row's values through a RenderContext. Sums and groups are tied together
 * by name, so a sum's name, its reset group and the footer cell printing it have to agree.
 * Horizontal positions are shared the same way: headings, detail cells and totals line up only
 * because they use the same x values. Rows are not sorted here, so the dataset has to arrive in
 * establishment order, and in account order within it when account totals are asked for.
 */
#include "ledrin/receivables/receivables/receivables_report.h"

#include "ledrin/receivables/receivables/receivables.h"
#include "platform/report/dataset_source.h"

namespace qor::ledrin::receivables {

using report::Band;
using report::BandKind;
using report::VariableView;

std::unique_ptr<report::Report> CreerEtatCreances(db::Dataset& creances, const TEntetePage& entete, bool soldees,
                                                  const QString& selectionAvancee, const FiltresEtatCreances& filtres) {
    auto r = std::make_unique<report::Report>();
    r->setTitle(QStringLiteral("Aperçu avant impression des créances"));
    r->setDocumentName(QStringLiteral("Créances"));
    r->pageSetup().orientation = report::Orientation::Landscape;
    r->pageSetup().margins = QMarginsF(6.35, 6.35, 6.35, 5.588);
    QFont police = r->defaultFont();
    police.setPointSizeF(8);
    r->setDefaultFont(police);
    r->setDataSource(std::make_unique<report::DatasetSource>(creances));
    // One mask serves detail cells and totals alike, so their decimals line up under each other. A
    // heading without a mask falls back on the edition default.
    const QString masque = entete.masqueMontant.isEmpty() ? MasqueMontantEdition() : entete.masqueMontant;
    // Usable width of the page: the last column starts at 270 and is 14 wide, which ends exactly
    // at 284. Title, rules and the memo of conditions are measured from it.
    constexpr double largeur = 284;
    constexpr double h = 4.5;

    Band& tete = r->addBand(BandKind::PageHeader);
    tete.addText(QStringLiteral("Académie de ") + entete.academie, QRectF(0, 0, 120, 4));
    tete.addText(QStringLiteral("Exercice ") + QString::number(entete.exercice), QRectF(230, 0, 54, 4));
    tete.addText(QStringLiteral("ETABLISSEMENT :"), QRectF(0, 5, 30, 4));
    tete.addText(entete.Etablissement(), QRectF(31, 5, 150, 4));
    tete.addText(QStringLiteral("Le ") + entete.DateTravailTexte(), QRectF(230, 5, 54, 4));
    tete.addText(QStringLiteral("Page : "), QRectF(230, 10, 14, 4));
    tete.addSystem(report::SystemValue::PageNumber, QRectF(244, 10, 20, 4));
    // `soldees` changes only this wording. The rows are those the dataset already holds, so the
    // flag has to match the selection used to open it.
    auto& titre = tete.addText(soldees ? QStringLiteral("CREANCES (y compris créances soldées)") : QStringLiteral("CREANCES EN COURS"),
                               QRectF(0, 16, largeur, 6));
    titre.setAlignment(Qt::AlignHCenter);
    titre.setBold(true);
    titre.setPointSize(12);
    tete.setHeight(24);
    // The conditions may run over several lines: the band grows with them.
    if (!selectionAvancee.trimmed().isEmpty()) {
        // The text starts at 24, just where the plain header ends, and the header then becomes 29
        // high. Without the larger height the memo would lie outside the band.
        tete.addText(QStringLiteral("Sélection avancée : "), QRectF(0, 24, 32, 4)).setBold(true);
        tete.addMemo(selectionAvancee.trimmed(), QRectF(32, 24, largeur - 32, 4));
        tete.setHeight(29);
    }

    struct Colonne {
        const char* titre;
        double x, w;
    };
    // Used for the headings only. The detail cells below repeat these x and width values, so
    // moving a column means changing both. Each column starts where the previous one ends: Origine
    // at 20 with width 14 gives Numéro at 34.
    const Colonne cols[] = {{"Compte de liaison", 0, 20},   {"Origine", 20, 14},          {"Numéro", 34, 26},
                            {"Montant", 60, 24},            {"Référence", 84, 40},        {"Responsable ou débiteur", 124, 40},
                            {"Date  Trimestre", 164, 24},  {"Reste à réaliser", 188, 24}, {"Relances - contentieux", 212, 40},
                            {"Délai paiement", 252, 18}};
    // The amounts stop short of the next column, so that they never run into its text.
    constexpr double xMontant = 60, xReste = 188, wMontant = 22.5;

    // Two pairs over the same columns: the etab pair starts again with each establishment, the tot
    // pair has no reset and so runs to the end of the report. The group is named here before it is
    // added below.
    r->addSum(QStringLiteral("etabMontant"), QStringLiteral("MONTANT_TOTAL")).resetOnGroup(QStringLiteral("etab"));
    r->addSum(QStringLiteral("etabReste"), QStringLiteral("RESTE_EDITION")).resetOnGroup(QStringLiteral("etab"));
    r->addSum(QStringLiteral("totMontant"), QStringLiteral("MONTANT_TOTAL"));
    r->addSum(QStringLiteral("totReste"), QStringLiteral("RESTE_EDITION"));

    report::Group& g = r->addGroup(QStringLiteral("etab"), QStringLiteral("ETABLISSEMENT_ID"));
    Band& gt = g.header();
    gt.addText(QStringLiteral("ETABLISSEMENT :"), QRectF(0, 1, 30, h)).setBold(true);
    gt.addField(QStringLiteral("ETABLISSEMENT_ID"), QRectF(31, 1, 20, h)).setBold(true);
    gt.addField(QStringLiteral("PATRONYME"), QRectF(52, 1, 120, h)).setBold(true);
    // Running height inside the group header. It starts at 5.5, under the establishment line, and
    // each printed filter adds 4.5. With two filters the column headings start at 5.5 + 9 + 1.5 =
    // 16 and the band ends up 25 high.
    double y = 1 + h;
    // A blank filter prints nothing and takes no room, because the return comes before `y` is
    // advanced. The header therefore has no gaps, whichever filters are chosen.
    const auto filtre = [&](const QString& libelle, const QString& valeur) {
        if (valeur.trimmed().isEmpty()) return;
        gt.addText(libelle, QRectF(0, y, 36, h)).setBold(true);
        gt.addText(valeur.trimmed(), QRectF(36, y, 150, h));
        y += h;
    };
    filtre(QStringLiteral("DEBITEUR :"), filtres.debiteur);
    filtre(QStringLiteral("COMPTE DE LIAISON"), filtres.compte);
    filtre(QStringLiteral("ORIGINE"), filtres.origine);
    filtre(QStringLiteral("TRIMESTRE"), filtres.trimestre);
    y += 1.5;
    for (const Colonne& c : cols) {
        // Two lines where a heading is wider than its column.
        auto& t = gt.addMemo(QString::fromUtf8(c.titre), QRectF(c.x, y, c.w, 8));
        t.setBold(true);
        t.setFrame(report::Frame::all());
    }
    // "Recouv./" over "Prélev.", in one framed heading.
    for (const auto& [texte, dy] : {std::pair{"Recouv./", 0.0}, std::pair{"Prélev.", 4.0}}) {
        auto& t = gt.addText(QString::fromUtf8(texte), QRectF(270, y + dy, 14, 4));
        t.setPointSize(7);
        t.setBold(true);
        report::Frame cadre = report::Frame::all();
        // The edge where the boxes meet is left out on both sides, otherwise a line would cut the
        // heading in two.
        if (dy == 0) cadre.bottom = false;
        else cadre.top = false;
        t.setFrame(cadre);
    }
    // The heading boxes are 8 high; the ninth unit is the gap before the first detail line.
    gt.setHeight(y + 9);

    Band& ligne = r->addBand(BandKind::Detail);
    ligne.addField(QStringLiteral("NUMERO_COMPTE"), QRectF(0, 0, 20, h));
    // The column holds a code, and the reader gets its short label: origin "4" prints as
    // "Rec.Ext.".
    ligne.addComputed(
        [](const report::RenderContext& ctx) -> report::ComputedValue {
            return TdmCreances::LibelleOrigineEdition(ctx.text(QStringLiteral("ORIGINE")));
        },
        QRectF(20, 0, 14, h));
    ligne.addField(QStringLiteral("NUMERO"), QRectF(34, 0, 26, h));
    // Right-aligned in 22.5 rather than the column's 24, so the digits end at 82.5 and the
    // reference starts at 84.
    ligne.addField(QStringLiteral("MONTANT_TOTAL"), QRectF(xMontant, 0, wMontant, h), masque).setAlignment(Qt::AlignRight);
    ligne.addField(QStringLiteral("REFERENCE"), QRectF(84, 0, 40, h));
    ligne.addField(QStringLiteral("DEBITEUR"), QRectF(124, 0, 40, h));
    ligne.addComputed(
        [](const report::RenderContext& ctx) -> report::ComputedValue {
            // A null date gives an invalid QDate, whose text is empty, so the cell does not show a
            // made-up date.
            QString t = ctx.value(QStringLiteral("DATE_CREANCE")).toDate().toString(QStringLiteral("dd/MM/yyyy"));
            // The quarter is added only for origin "1" with a blank NATURE. A receivable of 15
            // June 2018 in quarter 3 prints "15/06/2018 - 3"; the others show the date alone.
            if (ctx.text(QStringLiteral("ORIGINE")) == QLatin1String("1") && ctx.text(QStringLiteral("NATURE")).trimmed().isEmpty())
                t += QStringLiteral(" - ") + ctx.text(QStringLiteral("TRIMESTRE_ID"));
            return t;
        },
        QRectF(164, 0, 24, h));
    ligne.addField(QStringLiteral("RESTE_EDITION"), QRectF(xReste, 0, wMontant, h), masque).setAlignment(Qt::AlignRight);
    ligne.addField(QStringLiteral("LIBELLE_RELANCE"), QRectF(212, 0, 40, h));
    ligne.addField(QStringLiteral("DELAI_EDITION"), QRectF(252, 0, 18, h));
    ligne.addComputed(
        [](const report::RenderContext& ctx) -> report::ComputedValue {
            // The two marks exclude each other, since each is tied to one origin. Origin "2" needs
            // a recovery order id, origin "1" needs the whole value "O-FRSCO": a plain "O" leaves
            // the cell empty.
            const QString origine = ctx.text(QStringLiteral("ORIGINE"));
            if (origine == QLatin1String("2") && !ctx.text(QStringLiteral("ORDRE_RECOUVREMENT_ID")).isEmpty())
                return QStringLiteral("Recouv.");
            if (origine == QLatin1String("1") && ctx.text(QStringLiteral("OK_POUR_PRELEVER")) == QLatin1String("O-FRSCO"))
                return QStringLiteral("Prelev.");
            return QString();
        },
        QRectF(270, 0, 14, h));
    ligne.setHeight(h + 0.5);

    // Account totals make sense only when the rows come sorted by account; the sums, the group and
    // its footer are therefore declared together or not at all.
    if (filtres.parCompte) {
        r->addSum(QStringLiteral("compteMontant"), QStringLiteral("MONTANT_TOTAL")).resetOnGroup(QStringLiteral("compte"));
        r->addSum(QStringLiteral("compteReste"), QStringLiteral("RESTE_EDITION")).resetOnGroup(QStringLiteral("compte"));
        report::Group& c = r->addGroup(QStringLiteral("compte"), QStringLiteral("NUMERO_COMPTE"));
        // The group exists for its footer: a header of height 0 keeps accounts from being
        // separated by blank space.
        c.header().setHeight(0);
        Band& pc = c.footer();
        pc.addText(QStringLiteral(" TOTAL COMPTE "), QRectF(0, 0.5, 30, h)).setBold(true);
        pc.addField(QStringLiteral("NUMERO_COMPTE"), QRectF(30, 0.5, 24, h)).setBold(true);
        pc.addVariable(QStringLiteral("compteMontant"), VariableView::Current, QRectF(xMontant, 0.5, wMontant, h), masque)
            .setAlignment(Qt::AlignRight);
        pc.addVariable(QStringLiteral("compteReste"), VariableView::Current, QRectF(xReste, 0.5, wMontant, h), masque)
            .setAlignment(Qt::AlignRight);
        pc.setHeight(h + 1.5);
    }

    // `g` was obtained before the account group was added and is used again here, so it relies on
    // addGroup leaving earlier groups in place.
    Band& pied = g.footer();
    pied.addLine(QLineF(0, 0.3, largeur, 0.3));
    pied.addText(QStringLiteral("TOTAL ETABLISSEMENT "), QRectF(0, 1, 40, h)).setBold(true);
    pied.addField(QStringLiteral("ETABLISSEMENT_ID"), QRectF(40, 1, 24, h)).setBold(true);
    pied.addVariable(QStringLiteral("etabMontant"), VariableView::Current, QRectF(xMontant, 1, wMontant, h), masque)
        .setAlignment(Qt::AlignRight);
    pied.addVariable(QStringLiteral("etabReste"), VariableView::Current, QRectF(xReste, 1, wMontant, h), masque)
        .setAlignment(Qt::AlignRight);
    pied.setHeight(h + 3);

    // Prints the two sums that no group resets, in the same amount columns as the lines above.
    Band& resume = r->addBand(BandKind::Summary);
    resume.addLine(QLineF(0, 0.5, largeur, 0.5), 0.4);
    resume.addText(QStringLiteral("TOTAL GENERAL"), QRectF(0, 1.5, 40, h)).setBold(true);
    resume.addVariable(QStringLiteral("totMontant"), VariableView::Current, QRectF(xMontant, 1.5, wMontant, h), masque)
        .setAlignment(Qt::AlignRight);
    resume.addVariable(QStringLiteral("totReste"), VariableView::Current, QRectF(xReste, 1.5, wMontant, h), masque)
        .setAlignment(Qt::AlignRight);
    resume.setHeight(h + 3);
    return r;
}

}  // namespace qor::ledrin::receivables
