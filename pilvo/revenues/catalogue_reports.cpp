/*
 * Builds two printed tables, one of services and one of clients, by placing bands on a new report
 * and handing it back to the caller. Each builder adds the page heading first, then the column
 * titles, then one detail band. The detail cells are callbacks that read their columns by name
 * from the render context, so a renamed dataset column must be renamed here too. Titles and cells
 * share hand-written coordinates: moving a column means changing both bands.
 */
#include "pilvo/revenues/catalogue_reports.h"

#include "framework/tools.h"

namespace qor::pilvo::revenues {

namespace {

using report::Band;
using report::BandKind;
using report::ComputedValue;
using report::RenderContext;

QString q(const char* t) { return QString::fromUtf8(t); }

void titreColonne(Band& b, const QString& t, double x, double y, double l, double h) {
    auto& i = b.addText(t, QRectF(x, y, l, h));
    i.setBold(true);
    i.setFrame(report::Frame::all());
    i.setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    i.setWordWrap(true);
}

// The callable is copied into the callback, so a lambda passed as a temporary stays valid. The
// item comes back by reference so that callers can chain an alignment.
template <class F>
report::TextualItem& cellule(Band& b, F f, double x, double y, double l, double h = 5) {
    auto& i = b.addComputed([f](const RenderContext& c) { return ComputedValue(f(c)); }, QRectF(x, y, l, h));
    i.setFrame(report::Frame::all());
    return i;
}

// Only N, after trimming and upper-casing, leaves the cell blank: " n " prints nothing, while any
// other text, even an empty one, prints "Oui".
QString oui(const RenderContext& c, const char* colonne) {
    return c.text(q(colonne)).trimmed().toUpper() == QLatin1String("N") ? QString() : q("Oui");
}

// The selection text occupies 22 to 26.5 vertically, so the height of 28 leaves a 1.5 gap before
// the next band.
Band& entete(report::Report& r, const TEntetePage& e, const QString& titre, const QString& selection) {
    Band& b = AjouterEntetePage(r, e, titre, q("EXERCICE : "), TStyleEntete::AcademieDe);
    b.addText(selection, QRectF(0, 22, 280, 4.5)).setBold(true);
    b.setHeight(28);
    return b;
}

}  // namespace

std::unique_ptr<report::Report> CreerListePrestations(db::Dataset& lignes, const TEntetePage& e, const QString& selection,
                                                      int decimales) {
    auto r = NouvelleListePaysage(lignes, q("Aperçu avant impression des Prestations"), q("Prestations"));
    entete(*r, e, q("Liste des prestations"), selection);
    Band& titres = r->addBand(BandKind::ColumnHeader);
    titreColonne(titres, q("Nom"), 0, 0, 95, 10);
    titreColonne(titres, q("Conditionnement"), 95, 0, 60, 10);
    titreColonne(titres, q("Coût unitaire"), 155, 0, 30, 10);
    titreColonne(titres, q("Montant cumulé pour l'établissement"), 185, 0, 45, 10);
    // A group title over two half-height ones: 54 wide, it spans the 27 + 27 below, and 5 + 5
    // matches the 10 of the other titles.
    titreColonne(titres, q("Prestation"), 230, 0, 54, 5);
    titreColonne(titres, q("Temporaire"), 230, 5, 27, 5);
    titreColonne(titres, q("Utilisée"), 257, 5, 27, 5);
    titres.setHeight(10);
    Band& ligne = r->addBand(BandKind::Detail);
    const int dec = decimales;
    cellule(ligne, [](const RenderContext& c) { return c.text(q("NOM")); }, 0, 0, 95);
    cellule(ligne, [](const RenderContext& c) { return c.text(q("CONDITIONNEMENT")); }, 95, 0, 60);
    cellule(ligne, [dec](const RenderContext& c) { return MontantToStr(c.currency(q("COUT_UNITAIRE")).rounded(dec)); }, 155, 0, 30)
        .setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The turnover: the quantities the establishment billed, at the current cost.
    cellule(ligne, [dec](const RenderContext& c) {
        // Rounding comes after the product: 1.26 by 3 at one decimal gives 3.8, whereas rounding
        // the cost first would give 3.9. The zero test follows, so an amount that rounds to zero
        // is blank too.
        const Currency montant = c.currency(q("COUT_UNITAIRE")).multipliedBy(c.currency(q("QUANTITE"))).rounded(dec);
        return montant.isZero() ? QString() : MontantToStr(montant);
    }, 185, 0, 45).setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    cellule(ligne, [](const RenderContext& c) { return oui(c, "TEMPORAIRE"); }, 230, 0, 27).setAlignment(Qt::AlignCenter);
    cellule(ligne, [](const RenderContext& c) {
        // The reverse of the temporary column: the exception is what gets printed. The match is
        // exact, without trimming or case folding, so anything but "O" prints "Non".
        return c.text(q("UTILISEE")) == QLatin1String("O") ? QString() : q("Non");
    }, 257, 0, 27).setAlignment(Qt::AlignCenter);
    ligne.setHeight(5);
    return r;
}

std::unique_ptr<report::Report> CreerListeClients(db::Dataset& lignes, const TEntetePage& e, const QString& selection,
                                                  int decimales) {
    auto r = NouvelleListePaysage(lignes, q("Aperçu avant impression des clients"), q("Clients"));
    entete(*r, e, q("Liste des clients"), selection);
    Band& titres = r->addBand(BandKind::ColumnHeader);
    titreColonne(titres, q("Nom"), 0, 0, 60, 10);
    titreColonne(titres, q("Chiffre d'affaires"), 60, 0, 30, 10);
    titreColonne(titres, q("Adresse"), 90, 0, 70, 10);
    titreColonne(titres, q("Téléphone"), 160, 0, 35, 5);
    titreColonne(titres, q("Télécopie"), 160, 5, 35, 5);
    titreColonne(titres, q("Correspondant"), 195, 0, 45, 5);
    titreColonne(titres, q("Référence"), 195, 5, 45, 5);
    titreColonne(titres, q("Client"), 240, 0, 22, 5);
    titreColonne(titres, q("Temporaire"), 240, 5, 22, 5);
    titreColonne(titres, q("Utilisé"), 262, 0, 22, 10);
    titres.setHeight(10);
    Band& ligne = r->addBand(BandKind::Detail);
    const int dec = decimales;
    // The inner lambda keeps only the pointer, so pass string literals, which outlive the report.
    const auto texte = [](const char* colonne) { return [colonne](const RenderContext& c) { return c.text(q(colonne)); }; };
    cellule(ligne, texte("NOM"), 0, 0, 60, 10);
    // The turnover here: the mémoires plus their corrections' differences; blank without a mémoire here.
    // Its figures stop short of the address column, so that they never run into it.
    ligne.addText(QString(), QRectF(60, 0, 30, 10)).setFrame(report::Frame::all());
    // Added directly rather than through cellule, which would draw a second frame, 28 wide, inside
    // the 30 wide one.
    ligne.addComputed([dec](const RenderContext& c) {
        // Only a null caMemoire blanks the cell; a zero total is still printed. Otherwise the sum
        // is rounded once: 1000 with a correction of -150 gives 850.
        if (c.isNull(q("caMemoire"))) return ComputedValue(QString());
        return ComputedValue(MontantToStr((c.currency(q("caMemoire")) + c.currency(q("caRectificatif"))).rounded(dec)));
    }, QRectF(60, 0, 28, 10)).setAlignment(Qt::AlignRight | Qt::AlignTop);
    cellule(ligne, texte("ADRESSE"), 90, 0, 70);
    cellule(ligne, [](const RenderContext& c) {
        // The outer trim removes the joining space when either part is empty.
        return (c.text(q("CODE_POSTAL")).trimmed() + QLatin1Char(' ') + c.text(q("VILLE")).trimmed()).trimmed();
    }, 90, 5, 70);
    cellule(ligne, texte("TELEPHONE"), 160, 0, 35);
    cellule(ligne, texte("TELECOPIE"), 160, 5, 35);
    cellule(ligne, texte("CORRESPONDANT"), 195, 0, 45);
    cellule(ligne, texte("REFERENCE"), 195, 5, 45);
    cellule(ligne, [](const RenderContext& c) { return oui(c, "TEMPORAIRE"); }, 240, 0, 22, 10).setAlignment(Qt::AlignCenter);
    cellule(ligne, [](const RenderContext& c) {
        // Text that is empty or not a number converts to 0, and so prints "Non" as well.
        return c.text(q("UTILISATION")).toLongLong() == 0 ? q("Non") : QString();
    }, 262, 0, 22, 10).setAlignment(Qt::AlignCenter);
    // Holds the two stacked rows of 5; cells without a second row pass a height of 10 to keep the
    // frames level.
    ligne.setHeight(10);
    return r;
}

}  // namespace qor::pilvo::revenues
