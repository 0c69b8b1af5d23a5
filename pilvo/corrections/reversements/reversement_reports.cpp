/*
 * Builds the two printed lists of pending reversements from an already prepared dataset. Each
 * builder creates a landscape report, adds the page heading with its selection line, then column
 * titles, data cells and a closing total. Cells are bound to columns by name, so the names used
 * here must match the aliases of the query that fills the dataset. Positions are laid out by hand:
 * a title and the cells under it have to move together.
 */
#include "pilvo/corrections/reversements/reversement_reports.h"

#include "framework/tools.h"
#include "pilvo/corrections/reversements/report_cells.h"

namespace qor::pilvo::reversements {

namespace {

using report::Band;
using report::BandKind;
using report::ComputedValue;
using report::RenderContext;

using reversements::cellules::calcule;
using reversements::cellules::q;
using reversements::cellules::texte;
using reversements::cellules::titreColonne;

// The selection line sits at 22 and is 4.5 high, so it ends at 26.5, inside the 28 given to the
// band. A lower line needs a larger height too.
Band& entete(report::Report& r, const TEntetePage& e, const QString& titre, const QString& selection) {
    Band& b = AjouterEntetePage(r, e, titre, q("Exercice :"), TStyleEntete::AcademieDe);
    b.addText(selection, QRectF(0, 22, 280, 4.5)).setBold(true);
    b.setHeight(28);
    return b;
}

// "Total" and the sum of a column.
void total(report::Report& r, const char* colonne, double x, int decimales) {
    // The sum is registered on the report under the name "total" and the summary band shows it by
    // that same name, so the two must stay identical. The label ends 2 mm before the amount: with
    // x at 90 it runs from 60 to 88.
    r.addSum(q("total"), q(colonne));
    Band& s = r.addBand(BandKind::Summary);
    s.setHeight(7);
    s.addText(q("Total"), QRectF(x - 30, 1, 28, 4.5)).setBold(true);
    auto& v = s.addVariable(q("total"), report::VariableView::Current, QRectF(x, 1, 29, 4.5), MasqueMontantEdition());
    v.setAlignment(Qt::AlignRight | Qt::AlignTop);
    v.setBold(true);
    (void)decimales;
}

}  // namespace

// Builds for instance "Pour le service X-Par ordre chronologique", or with " - " between the parts
// for the market split. The value is ignored for kind 0. An unknown order gives an empty text even
// when the kind is known.
QString TitreSelectionReversements(int selection, const QString& valeur, int tri, bool marche) {
    QString titre;
    switch (selection) {
        case 0: titre = q("Pour tous les reversements"); break;
        case 1: titre = q("Pour le service ") + valeur; break;
        case 2: titre = q("Pour le domaine ") + valeur; break;
        case 3: titre = (marche ? q("Pour l'activite ") : q("Pour l'activité ")) + valeur; break;
        case 4: titre = q("Pour le compte ") + valeur; break;
        case 5: titre = q("Pour le Fournisseur ") + valeur; break;
        case 6: titre = q("Pour le N° avoir ") + valeur; break;
        default: return {};
    }
    const QString tiret = marche ? q(" - ") : q("-");
    switch (tri) {
        case 0: return titre + tiret + q("Par ordre chronologique");
        case 1: return titre + tiret + q("Par ordre d imputation");
        default: return {};
    }
}

std::unique_ptr<report::Report> CreerListeReversements(db::Dataset& lignes, const TEntetePage& e, const QString& titreSelection,
                                                       int decimales) {
    auto r = NouvelleListePaysage(lignes, q("Aperçu avant impression des reversements en attente"), q("Reversements en attente"));
    entete(*r, e, q("Reversement en attente d'édition"), titreSelection);
    Band& titres = r->addBand(BandKind::ColumnHeader);
    titreColonne(titres, q("Imputation"), 0, 0, 90, 5);
    titreColonne(titres, q("Montant"), 90, 0, 30, 5);
    titreColonne(titres, q("Débiteur"), 120, 0, 70, 5);
    titreColonne(titres, q("Date"), 190, 0, 20, 5);
    titreColonne(titres, q("Référence / N° Avoir"), 210, 0, 55, 5);
    titreColonne(titres, q("N. Pièces"), 265, 0, 19, 5);
    titres.setHeight(6);

    // Each reversement takes two 4.5 mm lines, hence the height of 9: the columns on the first,
    // the credit note number alone on the second, under the reference.
    Band& ligne = r->addBand(BandKind::Detail);
    calcule(ligne, texte("SERVICE"), 0, 22);
    calcule(ligne, texte("DOMAINE"), 22, 22);
    calcule(ligne, texte("ACTIVITE"), 44, 24);
    calcule(ligne, texte("COMPTE"), 68, 22);
    // Captured by value in the cell's function, which the report calls at rendering, once this
    // function has returned.
    const int dec = decimales;
    calcule(ligne, [dec](const RenderContext& c) { return MontantToStr(c.currency(q("MONTANT")).rounded(dec)); }, 90, 29)
        .setAlignment(Qt::AlignRight | Qt::AlignTop);
    calcule(ligne, texte("FOURNISSEUR"), 121, 69);
    calcule(ligne, [](const RenderContext& c) { return c.value(q("DATESAISIE")).toDate().toString(q("dd/MM/yyyy")); }, 190, 20);
    calcule(ligne, texte("REFERENCE"), 211, 54);
    // Added directly because calcule places its cells at the top of the band, and this one goes on
    // the second line.
    ligne.addComputed([](const RenderContext& c) { return ComputedValue(c.text(q("NO_FACTURE")).trimmed()); },
                      QRectF(211, 4.5, 54, 4.5));
    calcule(ligne, texte("NOMBREPIECES"), 265, 18).setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    ligne.setHeight(9);
    total(*r, "MONTANT", 90, decimales);
    return r;
}

std::unique_ptr<report::Report> CreerAffectationsReversements(db::Dataset& lignes, const TEntetePage& e,
                                                              const QString& titreSelection, int decimales) {
    auto r = NouvelleListePaysage(lignes, q("Aperçu avant impression des reversements en attente - affectations de marché"),
                                  q("Reversements - affectations de marches"));
    entete(*r, e, q("Affectation des reversements"), titreSelection);
    Band& titres = r->addBand(BandKind::ColumnHeader);
    titreColonne(titres, q("Imputation"), 0, 0, 80, 10);
    titreColonne(titres, q("Montant"), 80, 0, 25, 10);
    titreColonne(titres, q("Débiteur"), 105, 0, 45, 10);
    // The four titles at height 5 stand under the common title added last: 59 + 31 + 14 + 30 makes
    // its 134 of width. The titles on the left are 10 high to cover both rows.
    titreColonne(titres, q("Rubrique de marché"), 150, 5, 59, 5);
    titreColonne(titres, q("Procédure d'achat"), 209, 5, 31, 5);  // whole in its frame
    titreColonne(titres, q("E.P.A."), 240, 5, 14, 5);
    titreColonne(titres, q("Montant"), 254, 5, 30, 5);
    titreColonne(titres, q("à la nomenclature des marchés"), 150, 0, 134, 5);
    titres.setHeight(11);

    // The reversement's own columns head its market lines, and again at the top of each page they
    // continue on.
    report::Group& g = r->addGroup(q("reversement"), q("REVERSEMENT_ID"));
    // The group breaks when REVERSEMENT_ID changes, so the dataset must bring the market lines of
    // one reversement one after the other; RequeteEdition orders them that way.
    g.setReprintHeader(true);
    Band& tete = g.header();
    calcule(tete, texte("SERVICE"), 0, 20);
    calcule(tete, texte("DOMAINE"), 20, 20);
    calcule(tete, texte("ACTIVITE"), 40, 20);
    calcule(tete, texte("COMPTE"), 60, 20);
    const int dec = decimales;
    calcule(tete, [dec](const RenderContext& c) { return MontantToStr(c.currency(q("MONTANT")).rounded(dec)); }, 80, 24)
        .setAlignment(Qt::AlignRight | Qt::AlignTop);
    calcule(tete, texte("FOURNISSEUR"), 106, 44);
    tete.setHeight(4.5);
    Band& ligne = r->addBand(BandKind::Detail);
    calcule(ligne, [](const RenderContext& c) { return c.text(q("LIBELLE")).trimmed() + q(" (") + c.text(q("CODE")).trimmed() + q(")"); },
            151, 59);
    calcule(ligne, texte("LIBELLE_ABREGE"), 211, 29);
    calcule(ligne, texte("EPCP"), 240, 14).setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    calcule(ligne, [dec](const RenderContext& c) { return MontantToStr(c.currency(q("MONTANTMARCHE")).rounded(dec)); }, 254, 29)
        .setAlignment(Qt::AlignRight | Qt::AlignTop);
    ligne.setHeight(4.5);
    // The total adds up the market amounts, not MONTANT, which the query repeats on each market
    // line. A reversement of 100 split into 60 and 40 gives two rows: MONTANT would add up to 200,
    // MONTANTMARCHE to 100.
    total(*r, "MONTANTMARCHE", 254, decimales);
    return r;
}

}  // namespace qor::pilvo::reversements
