/*
 * Builds the printed list of pending internal revenues and the title line describing its selection
 * and order. The dataset has one row per budget line of a revenue, so a revenue may cover several
 * rows; its own columns print on the first of them, and a rule closes the group. That works only
 * if the rows of one revenue are adjacent and RECETTE_SAISIE_ID is the first column. Cell contents
 * are closures stored in the report, which read the current row when it is rendered.
 */
#include "pilvo/revenues/revenue_list_report.h"

#include "framework/tools.h"
#include "pilvo/revenues/internal_revenues.h"

namespace qor::pilvo::revenues {

namespace {

using T = QString;
using report::Band;
using report::BandKind;
using report::ComputedValue;
using report::RenderContext;

// The literals hold accented letters in UTF-8, so they must be decoded as such.
QString q(const char* t) { return QString::fromUtf8(t); }

// The closure is copied into the report and outlives the function that made it, so it must capture
// by value. Cells made here start at the top of the band and are 4.5 high.
template <class F>
report::TextualItem& calcule(Band& b, F f, double x, double l) {
    return b.addComputed([f](const RenderContext& c) { return ComputedValue(f(c)); }, QRectF(x, 0, l, 4.5));
}

// RECETTE_SAISIE_ID is the rows' first column: a revenue's own columns print on its first line.
bool premiereLigne(const RenderContext& c) {
    // Row 0 is tested first so that the previous row is read only when there is one.
    return c.row() == 0 || c.source()->text(c.row() - 1, 0) != c.text(q("RECETTE_SAISIE_ID"));
}

}  // namespace

// The two parts are chosen independently and joined: srService with "210" and orMontant gives
// "Pour le service 210-Par montant". The value is ignored for an advanced selection and for the
// default, and unknown codes fall back to all revenues in chronological order.
QString TitreSelectionRecettes(int selection, const QString& valeur, int ordre) {
    QString titre;
    switch (selection) {
        case srService: titre = q("Pour le service ") + valeur; break;
        case srDomaine: titre = q("Pour le domaine ") + valeur; break;
        case srActivite: titre = q("Pour l'activité ") + valeur; break;
        case srCompte: titre = q("Pour le compte ") + valeur; break;
        case srDebiteur: titre = q("Pour le débiteur ") + valeur; break;
        case srAvancee: titre = q("Sélection avancée : "); break;
        default: titre = q("Pour toutes les recettes"); break;
    }
    switch (ordre) {
        case orServiceCompte: return titre + q("-Par ordre Service-Compte");
        case orCompte: return titre + q("-Par compte");
        case orDebiteur: return titre + q("-Par débiteur");
        case orMontant: return titre + q("-Par montant");
        default: return titre + q("-Par ordre chronologique");
    }
}

report::TextualItem& TitreColonneListe(report::Band& titres, const QString& texte, double x, double y, double l, double h) {
    auto& i = titres.addText(texte, QRectF(x, y, l, h));
    i.setBold(true);
    i.setFrame(report::Frame::all());
    i.setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    i.setWordWrap(true);
    return i;
}

std::unique_ptr<report::Report> CreerListeRecettes(db::Dataset& lignes, const TEntetePage& entete,
                                                   const TTitreListeRecettes& titre, int decimales) {
    auto r = NouvelleListePaysage(lignes, q("Aperçu avant impression des recettes en attente"), q("Recettes en attente"));
    Band& entetePage = AjouterEntetePage(*r, entete, q("Liste des recettes internes  en attente d' édition"),
                                         q("EXERCICE : "), TStyleEntete::AcademieDe);
    entetePage.addText(titre.selection, QRectF(0, 22, 280, 4.5)).setBold(true);
    if (!titre.conditions.isEmpty()) {
        // The header grows with the line breaks in the conditions. Two breaks make 3 lines, so the
        // text is 12 high and the band 40; the text starts at 27 and ends at 39, inside the band.
        const int lignesConditions = static_cast<int>(titre.conditions.count(QLatin1Char('\n'))) + 1;
        auto& c = entetePage.addText(titre.conditions, QRectF(0, 27, 280, 4.0 * lignesConditions));
        c.setWordWrap(true);
        entetePage.setHeight(28 + 4.0 * lignesConditions);
    } else {
        entetePage.setHeight(28);
    }

    const int dec = decimales;
    // The total adds MONTANT, the share on each row, and not MONTANTRECETTE, which repeats on the
    // rows of one revenue. A revenue of 100 split into 60 and 40 adds 100, not 200.
    r->addSum(q("TOTAL"), q("MONTANT"));
    Band& titres = r->addBand(BandKind::ColumnHeader);
    const auto titreColonne = [&titres](const QString& t, double x, double y, double l, double h) {
        TitreColonneListe(titres, t, x, y, l, h);
    };
    // Imputation spans 80 above four headings of 20, while the other headings take the full height
    // of 9. A change of width must be carried over to the detail cells, the footer rule and the
    // summary, which use their own coordinates.
    titreColonne(q("Imputation"), 0, 0, 80, 4.5);
    titreColonne(q("Service"), 0, 4.5, 20, 4.5);
    titreColonne(q("Domaine"), 20, 4.5, 20, 4.5);
    titreColonne(q("Activité"), 40, 4.5, 20, 4.5);
    titreColonne(q("Compte"), 60, 4.5, 20, 4.5);
    titreColonne(q("Montant"), 80, 0, 25, 9);
    titreColonne(q("P.J."), 105, 0, 10, 9);
    titreColonne(q("Débiteur"), 115, 0, 50, 9);
    titreColonne(q("Date"), 165, 0, 18, 9);
    titreColonne(q("Référence"), 183, 0, 66, 9);
    titreColonne(q("Montant total\nde la recette"), 249, 0, 35, 9);
    titres.setHeight(10);

    // The group uses the same key as premiereLigne, so the closing rule and the blanked columns
    // agree on where a revenue ends.
    report::Group& g = r->addGroup(q("recette"), q("RECETTE_SAISIE_ID"));
    Band& ligne = r->addBand(BandKind::Detail);
    const auto siPremiere = [](const char* colonne) {
        // Only the pointer is captured, so the column name must be a string literal or live as
        // long as the report.
        return [colonne](const RenderContext& c) { return premiereLigne(c) ? c.text(q(colonne)) : QString(); };
    };
    // The texts wrap within their own cells (the band grows to show them), so that a debtor, a
    // reference or a code as long as its column holds never prints over the next column.
    const auto memo = [](report::TextualItem& i) -> report::TextualItem& {
        i.setWordWrap(true);
        i.setStretch(true);
        return i;
    };
    // Service and account print once per revenue, domain and activity on each row. Cells are
    // slightly narrower than their headings, 19.5 against 20, which leaves a gap between
    // neighbours.
    memo(calcule(ligne, siPremiere("CODESERVICE"), 0, 19.5));
    memo(calcule(ligne, [](const RenderContext& c) { return c.text(q("CODEDOMAINE")); }, 20, 19.5));
    memo(calcule(ligne, [](const RenderContext& c) { return c.text(q("CODEACTIVITE")); }, 40, 19.5));
    memo(calcule(ligne, siPremiere("CODECOMPTE"), 60, 19.5));
    calcule(ligne, [dec](const RenderContext& c) { return MontantToStr(c.currency(q("MONTANT")).rounded(dec)); }, 80, 24)
        .setAlignment(Qt::AlignRight | Qt::AlignTop);
    calcule(ligne, siPremiere("NB_PIECES"), 105, 9).setAlignment(Qt::AlignRight | Qt::AlignTop);
    memo(calcule(ligne, siPremiere("DEBITEUR"), 116, 48.5));
    // A missing date becomes an invalid QDate, whose text is empty, so the cell stays blank.
    calcule(ligne, [](const RenderContext& c) {
        return premiereLigne(c) ? c.value(q("DATE_SAISIE")).toDate().toString(q("dd/MM/yyyy")) : QString();
    }, 165, 18);
    memo(calcule(ligne, siPremiere("REFERENCE"), 183, 65.5));
    calcule(ligne, [](const RenderContext& c) {
        return premiereLigne(c) ? c.currency(q("MONTANTRECETTE")).toString(2) : QString();
    }, 249, 34).setAlignment(Qt::AlignRight | Qt::AlignTop);
    ligne.setHeight(4.5);
    Band& pied = g.footer();
    pied.addLine(QLineF(0, 0.5, 284, 0.5));
    pied.setHeight(1.5);

    Band& fin = r->addBand(BandKind::Summary);
    fin.addText(q(" TOTAL GENERAL"), QRectF(0, 2, 60, 5)).setBold(true);
    // The right edge, 70 + 34 = 104, matches that of the amount cells, 80 + 24, so the total lines
    // up under them.
    auto& general = fin.addComputed(
        [dec](const RenderContext& c) { return ComputedValue(MontantToStr(c.variable(q("TOTAL")).rounded(dec))); },
        QRectF(70, 2, 34, 5));
    general.setBold(true);
    general.setAlignment(Qt::AlignRight | Qt::AlignTop);
    // The number of documents comes from the caller's title data and is not added up from the
    // rows.
    auto& pieces = fin.addText(QString::number(titre.pieces), QRectF(105, 2, 9, 5));
    pieces.setBold(true);
    pieces.setAlignment(Qt::AlignRight | Qt::AlignTop);
    fin.setHeight(8);
    return r;
}

}  // namespace qor::pilvo::revenues
