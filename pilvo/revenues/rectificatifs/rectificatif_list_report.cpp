/*
 * Lays out the landscape list of rectificatifs, with one detail line per dataset row, that is per
 * service. Columns that belong to the rectificatif as a whole are repeated on its rows, so
 * premiere looks at the previous row to show or count them once. Two sums share the same function:
 * one restarts with each rectificatif and prints in the group footer, the other runs to the
 * summary at the end. This works only if the rows of a rectificatif are contiguous and its id is
 * the first column.
 */
#include "pilvo/revenues/rectificatifs/rectificatif_list_report.h"

#include "framework/tools.h"
#include "pilvo/revenues/revenue_list_report.h"

namespace qor::pilvo::rectificatifs {

namespace {

using report::Band;
using report::BandKind;
using report::ComputedValue;
using report::RenderContext;

QString q(const char* t) { return QString::fromUtf8(t); }

template <class F>
report::TextualItem& calcule(Band& b, F f, double x, double y, double l) {
    return b.addComputed([f](const RenderContext& c) { return ComputedValue(f(c)); }, QRectF(x, y, l, 4.5));
}

// RECTIFS_MEMOIRE_ID is the rows' first column: a rectificatif's own columns print on its first line.
bool premiere(const RenderContext& c) {
    // Row 0 is tested first, so the row before it is not read. With ids 7, 7, 9, rows 0 and 2 are
    // first lines.
    return c.row() == 0 || c.source()->text(c.row() - 1, 0) != c.text(q("RECTIFS_MEMOIRE_ID"));
}

// The quantity's column is a parameter, so the old and the new amounts follow the same rule: unit
// cost times quantity, rounded once on the product.
Currency montant(const RenderContext& c, const char* nombre, int decimales) {
    return c.currency(q("COUT_UNITAIRE")).multipliedBy(c.currency(q(nombre))).rounded(decimales);
}

QString quantite(Currency n) {
    // The point is looked for again on each pass, which stops the cut in time: "100.000" shrinks
    // to "100." and then "100", and its last zeros stay because no point is left.
    QString t = n.toString(3);
    while (t.contains(QLatin1Char('.')) && (t.endsWith(QLatin1Char('0')) || t.endsWith(QLatin1Char('.')))) t.chop(1);
    return t;
}

}  // namespace

// The search text is put in quotes; when it is empty, the quotes and the space before them go with
// it.
QString TTitreListeRectificatifs::Texte() const {
    QString t = selection;
    if (!recherche.isEmpty()) t += q(" \"") + recherche + q("\"");
    return t + q(" - Par ") + tri + q(" - Du ") + du.toString(q("dd/MM/yyyy")) + q(" au ") + au.toString(q("dd/MM/yyyy"));
}

// The heading's texts are composed while the report is built; the closures keep copies of the
// number of decimals and of the totalling mode, so the title object need not live until rendering.
std::unique_ptr<report::Report> CreerListeRectificatifs(db::Dataset& lignes, const TEntetePage& entete,
                                                        const TTitreListeRectificatifs& titre, int decimales) {
    auto r = NouvelleListePaysage(lignes, q("Aperçu avant impression des rectificatifs de mémoires en attente de document"), q("Rectificatifs en attente"));
    Band& entetePage = AjouterEntetePage(*r, entete, q("Liste des rectificatifs de mémoires  en attente de documents"),
                                         q("EXERCICE :"), TStyleEntete::AcademieDe);
    entetePage.addText(titre.Texte(), QRectF(0, 22, 280, 4.5)).setBold(true);
    // Makes room for the selection line just added, which ends at 26.5.
    entetePage.setHeight(28);

    const int dec = decimales;
    const bool parPrestation = titre.parPrestation;
    // A rectificatif's total: its printed lines by service, else its corrected total once.
    const auto totalLigne = [dec, parPrestation](const RenderContext& c) {
        // By service, each row counts for its own amount. Otherwise NOUVEAU_MONTANT is repeated on
        // the rows and must count once: three rows carrying 150.00 add 150.00, not 450.00.
        if (parPrestation) return montant(c, "NOMBRE", dec);
        return premiere(c) ? c.currency(q("NOUVEAU_MONTANT")).rounded(dec) : Currency();
    };
    r->addSum(q("TOTAL"), totalLigne);
    // The group is found by its name, which must stay the one given to addGroup further down.
    r->addSum(q("TOTAL_RECTIFICATIF"), totalLigne).resetOnGroup(q("rectificatif"));

    Band& titres = r->addBand(BandKind::ColumnHeader);
    // The reference to the band is fine here because the lambda is used only while the function
    // runs. Titles fill a grid 13.5 high in steps of 4.5: "Ancien" takes the first step and its
    // two sub-titles the other two.
    const auto titreColonne = [&titres](const QString& t, double x, double y, double l, double h) {
        revenues::TitreColonneListe(titres, t, x, y, l, h);
    };
    titreColonne(q("N°"), 0, 0, 14, 13.5);
    titreColonne(q("Imputation"), 14, 0, 48, 13.5);
    titreColonne(q("Client"), 62, 0, 40, 4.5);
    titreColonne(q("Commande"), 62, 4.5, 40, 4.5);
    titreColonne(q("Service"), 62, 9, 40, 4.5);
    titreColonne(q("Date"), 102, 0, 18, 13.5);
    titreColonne(q("Prestations"), 120, 0, 54, 13.5);
    titreColonne(q("Coût unitaire"), 174, 0, 22, 13.5);
    titreColonne(q("Ancien"), 196, 0, 44, 4.5);
    titreColonne(q("Nombre"), 196, 4.5, 18, 9);
    titreColonne(q("Montant"), 214, 4.5, 26, 9);
    titreColonne(q("Nouveau"), 240, 0, 44, 4.5);
    titreColonne(q("Nombre"), 240, 4.5, 18, 9);
    titreColonne(q("Montant"), 258, 4.5, 26, 9);
    titres.setHeight(14);

    // The group gets no header; it serves to restart the sum and to carry the footer with the
    // total.
    report::Group& g = r->addGroup(q("rectificatif"), q("RECTIFS_MEMOIRE_ID"));
    Band& ligne = r->addBand(BandKind::Detail);
    // Wraps a text so that it is empty after the rectificatif's first line. The wrapped function
    // must return a QString, the type of the other branch.
    const auto siPremiere = [](auto f) { return [f](const RenderContext& c) { return premiere(c) ? f(c) : QString(); }; };
    calcule(ligne, siPremiere([](const RenderContext& c) { return c.text(q("MNUMERO")) + q(" - ") + c.text(q("RNUMERO")); }), 0,
            0, 14);
    calcule(ligne, siPremiere([](const RenderContext& c) {
                // Domain, activity and account can be absent, which would leave runs of blanks;
                // simplified() reduces them, so "S1", "", "", "706" prints as "S1 706".
                return (c.text(q("SRCODE")).trimmed() + q(" ") + c.text(q("DOCODE")).trimmed() + q(" ") +
                        c.text(q("ACCODE")).trimmed() + q(" ") + c.text(q("COMPTE")).trimmed())
                    .simplified();
            }),
            14, 0, 48);
    calcule(ligne, siPremiere([](const RenderContext& c) { return c.text(q("NOM")).trimmed(); }), 62, 0, 40);
    calcule(ligne, siPremiere([](const RenderContext& c) { return c.value(q("DATE_SAISIE")).toDate().toString(q("dd/MM/yyyy")); }),
            102, 0, 18);
    calcule(ligne, [](const RenderContext& c) { return c.text(q("PRESTATION")).trimmed(); }, 120, 0, 54);
    calcule(ligne, [](const RenderContext& c) { return MontantToStr(c.currency(q("COUT_UNITAIRE"))); }, 174, 0, 21)
        .setAlignment(Qt::AlignRight | Qt::AlignTop);
    // The base's quantity and amount, empty when the service was not in it.
    calcule(ligne, [](const RenderContext& c) {
        // Null is tested on the raw value so that a quantity of 0 in the base prints "0", while a
        // service the base did not have prints nothing.
        return c.value(q("NOMBREPRECEDENT")).isNull() ? QString() : quantite(c.currency(q("NOMBREPRECEDENT")));
    }, 196, 0, 17).setAlignment(Qt::AlignRight | Qt::AlignTop);
    calcule(ligne, [dec](const RenderContext& c) {
        return c.value(q("NOMBREPRECEDENT")).isNull() ? QString() : MontantToStr(montant(c, "NOMBREPRECEDENT", dec));
    }, 214, 0, 25).setAlignment(Qt::AlignRight | Qt::AlignTop);
    calcule(ligne, [](const RenderContext& c) { return quantite(c.currency(q("NOMBRE"))); }, 240, 0, 17)
        .setAlignment(Qt::AlignRight | Qt::AlignTop);
    calcule(ligne, [dec](const RenderContext& c) { return MontantToStr(montant(c, "NOMBRE", dec)); }, 258, 0, 25)
        .setAlignment(Qt::AlignRight | Qt::AlignTop);
    ligne.setHeight(4.5);

    Band& pied = g.footer();
    calcule(pied, [](const RenderContext& c) { return c.text(q("SERVICEMEMOIRE")).trimmed(); }, 62, 0, 58);
    calcule(pied, [](const RenderContext& c) { return c.text(q("COMMANDE")).trimmed(); }, 120, 0, 54);
    pied.addText(q("Total :"), QRectF(214, 0, 30, 4.5)).setBold(true);
    // The sum adds amounts already rounded line by line, so the total equals what a reader gets by
    // adding the printed figures.
    auto& total = pied.addComputed(
        [dec](const RenderContext& c) { return ComputedValue(MontantToStr(c.variable(q("TOTAL_RECTIFICATIF")).rounded(dec))); },
        QRectF(244, 0, 39, 4.5));
    total.setBold(true);
    total.setAlignment(Qt::AlignRight | Qt::AlignTop);
    pied.addLine(QLineF(0, 5.5, 284, 5.5));
    pied.setHeight(6.5);

    Band& fin = r->addBand(BandKind::Summary);
    fin.addText(q("Total  des rectificatifs de mémoires :"), QRectF(170, 2, 70, 5)).setBold(true);
    auto& general = fin.addComputed(
        [dec](const RenderContext& c) { return ComputedValue(MontantToStr(c.variable(q("TOTAL")).rounded(dec))); },
        QRectF(244, 2, 39, 5));
    general.setBold(true);
    general.setAlignment(Qt::AlignRight | Qt::AlignTop);
    fin.setHeight(8);
    return r;
}

}  // namespace qor::pilvo::rectificatifs
