/*
 * Builds the landscape printed list of waiting revenue reductions and the title that tells which
 * selection and sort it shows. CreerListeReductions lays out a page heading, a row of framed
 * column titles and one detail line, whose cells are functions run on the row being rendered. The
 * dataset must therefore carry the column names asked for here, which are those PreparerEdition
 * selects through ouvrirListe.
 */
#include "pilvo/revenues/reductions/reduction_list_report.h"

#include "framework/tools.h"

namespace qor::pilvo::reductions {

namespace {

using report::Band;
using report::BandKind;
using report::ComputedValue;
using report::RenderContext;

QString q(const char* t) { return QString::fromUtf8(t); }

// Places a computed cell of the detail line's height, 4.5, at x with width l. The function is
// copied into the closure because cells are evaluated at rendering, once CreerListeReductions has
// returned.
template <class F>
report::TextualItem& calcule(Band& b, F f, double x, double l) {
    return b.addComputed([f](const RenderContext& c) { return ComputedValue(f(c)); }, QRectF(x, 0, l, 4.5));
}

}  // namespace

// A valid kind with an unknown order still gives nothing, the text built so far being dropped:
// selection 2, valeur "07" and ordre 1 give "Pour le domaine 07-Par ordre d imputation", while
// ordre 2 gives an empty string.
QString TitreSelectionReductions(int selection, const QString& valeur, int ordre) {
    QString titre;
    switch (selection) {
        case 0: titre = q("Pour toutes les annulations-réductions"); break;
        case 1: titre = q("Pour le service ") + valeur; break;
        case 2: titre = q("Pour le domaine ") + valeur; break;
        case 3: titre = q("Pour l'activité ") + valeur; break;
        case 4: titre = q("Pour le compte ") + valeur; break;
        default: return {};
    }
    switch (ordre) {
        case 0: return titre + q("-Par ordre chronologique");
        case 1: return titre + q("-Par ordre d imputation");
        default: return {};
    }
}

std::unique_ptr<report::Report> CreerListeReductions(db::Dataset& lignes, const TEntetePage& entete,
                                                     const QString& titreSelection, int decimales) {
    auto r = NouvelleListePaysage(lignes, q("Aperçu avant impression des annulations-réductions de recettes"), q("Reductions de recettes en attente"));
    Band& entetePage = AjouterEntetePage(*r, entete, q("Ordres d'annulations-réductions en attente d'édition"),
                                         q("Exercice :"), TStyleEntete::AcademieDe);
    entetePage.addText(titreSelection, QRectF(0, 22, 280, 4.5)).setBold(true);
    entetePage.setHeight(28);

    Band& titres = r->addBand(BandKind::ColumnHeader);
    const auto titreColonne = [&titres](const QString& t, double x, double y, double l, double h) {
        auto& i = titres.addText(t, QRectF(x, y, l, h));
        i.setBold(true);
        i.setFrame(report::Frame::all());
        i.setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    };
    titreColonne(q("Imputation"), 0, 0, 100, 5);
    titreColonne(q("Montant"), 100, 0, 30, 5);
    titreColonne(q("Débiteur"), 130, 0, 60, 5);
    titreColonne(q("Date"), 190, 0, 20, 5);
    titreColonne(q("Référence"), 210, 0, 55, 5);
    titreColonne(q("N. Pièces"), 265, 0, 19, 5);
    titres.setHeight(6);

    Band& ligne = r->addBand(BandKind::Detail);
    const auto texte = [](const char* colonne) {
        return [colonne](const RenderContext& c) { return c.text(q(colonne)).trimmed(); };
    };
    // Four cells of 25 fill the Imputation title, which is 100 wide. The amount ends at 129 and
    // the debtor starts at 131, so the right-aligned figure and the name stay clear of the border
    // at 130.
    calcule(ligne, texte("SRCODE"), 0, 25);
    calcule(ligne, texte("DCODE"), 25, 25);
    calcule(ligne, texte("ACODE"), 50, 25);
    calcule(ligne, texte("COREFNUMERO"), 75, 25);
    const int dec = decimales;
    calcule(ligne, [dec](const RenderContext& c) { return MontantToStr(c.currency(q("MONTANT")).rounded(dec)); }, 100, 29)
        .setAlignment(Qt::AlignRight | Qt::AlignTop);
    calcule(ligne, texte("DEBITEUR"), 131, 59);
    calcule(ligne, [](const RenderContext& c) { return c.value(q("DATE_SAISIE")).toDate().toString(q("dd/MM/yyyy")); }, 190,
            20);
    calcule(ligne, texte("REFERENCE"), 211, 54);
    calcule(ligne, texte("NB_PIECES"), 265, 18).setAlignment(Qt::AlignRight | Qt::AlignTop);
    ligne.setHeight(4.5);
    return r;
}

}  // namespace qor::pilvo::reductions
