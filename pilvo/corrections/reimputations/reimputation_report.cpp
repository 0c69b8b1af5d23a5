#include "pilvo/corrections/reimputations/reimputation_report.h"

#include "framework/tools.h"

namespace qor::pilvo::reimputations {

namespace {

using report::Band;
using report::BandKind;
using report::ComputedValue;
using report::RenderContext;

QString q(const char* t) { return QString::fromUtf8(t); }

template <class F>
report::TextualItem& calcule(Band& b, F f, double x, double l) {
    return b.addComputed([f](const RenderContext& c) { return ComputedValue(f(c)); }, QRectF(x, 0, l, 4.5));
}

auto texte(const char* colonne) {
    return [colonne](const RenderContext& c) { return c.text(q(colonne)).trimmed(); };
}

void titreColonne(Band& b, const QString& t, double x, double y, double l, double h) {
    auto& i = b.addText(t, QRectF(x, y, l, h));
    i.setBold(true);
    i.setFrame(report::Frame::all());
    i.setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
}

}  // namespace

QString TitreSelectionReimputations(int kind, int selection, const QString& valeur, int tri) {
    static const char* const kinds[] = {"Tous types - ", "Réimputations de mandats - ", "Réimputations de recettes - "};
    static const char* const selections[] = {"Pour la totalité", "Pour le service ", "Pour le domaine ", "Pour l'activité ",
                                             "Pour le compte "};
    if (kind < 0 || kind > 2 || selection < 0 || selection > 4 || tri < 0 || tri > 1) return {};
    return q(kinds[kind]) + q(selections[selection]) + (selection > 0 ? valeur : QString()) +
           (tri == 0 ? q(" - Par ordre chronologique") : q(" - Par ordre d'imputation"));
}

std::unique_ptr<report::Report> CreerListeReimputations(db::Dataset& lignes, const TEntetePage& e, const QString& titreSelection,
                                                        int decimales) {
    auto r = NouvelleListePaysage(lignes, q("Aperçu avant impression des réimputations en attente"), q("Reimputations en attente"));
    Band& entete = AjouterEntetePage(*r, e, q("Liste des réimputations saisies"), q("Exercice :"), TStyleEntete::AcademieDe);
    entete.addText(titreSelection, QRectF(0, 22, 280, 4.5)).setBold(true);
    entete.setHeight(28);

    Band& titres = r->addBand(BandKind::ColumnHeader);
    titreColonne(titres, q("Type de\nRéimputation"), 0, 0, 22, 10);
    titreColonne(titres, q("Bordereau"), 22, 0, 18, 10);
    titreColonne(titres, q("Ordre"), 40, 0, 16, 10);
    titreColonne(titres, q("Imputation d'origine"), 56, 0, 92, 5);
    titreColonne(titres, q(" Service   Domaine      Activité         Compte "), 56, 5, 92, 5);
    titreColonne(titres, q("Montant"), 148, 0, 26, 10);
    titreColonne(titres, q("Nouvelle imputation"), 174, 0, 92, 5);
    titreColonne(titres, q(" Service   Domaine      Activité         Compte  "), 174, 5, 92, 5);
    titreColonne(titres, q("Budgétaire"), 266, 0, 18, 10);
    titres.setHeight(11);

    // A total per slip (of one kind).
    report::Group& g = r->addGroup(q("bordereau"), q("GROUPE"));
    g.setKeepTogether(true);
    r->addSum(q("totalBordereau"), q("MONTANT")).resetOnGroup(q("bordereau"));
    Band& pied = g.footer();
    pied.setHeight(7);
    pied.addText(q("Total  :"), QRectF(120, 1, 26, 4.5)).setBold(true);
    auto& v = pied.addVariable(q("totalBordereau"), report::VariableView::Current, QRectF(148, 1, 25, 4.5), MasqueMontantEdition());
    v.setAlignment(Qt::AlignRight | Qt::AlignTop);
    v.setBold(true);

    Band& ligne = r->addBand(BandKind::Detail);
    calcule(ligne, [](const RenderContext& c) { return c.text(q("TYPE")).trimmed() == q("1") ? q("Dépense") : q("Recettes"); }, 0, 22);
    calcule(ligne, texte("BNUMERO"), 22, 18).setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    calcule(ligne, texte("PIECE"), 40, 16).setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    calcule(ligne, texte("SRCODE"), 56, 20);
    calcule(ligne, texte("DCODE"), 76, 22);
    calcule(ligne, texte("ACODE"), 98, 28);
    calcule(ligne, texte("CRNUMERO"), 126, 22);
    const int dec = decimales;
    calcule(ligne, [dec](const RenderContext& c) { return MontantToStr(c.currency(q("MONTANT")).rounded(dec)); }, 148, 25)
        .setAlignment(Qt::AlignRight | Qt::AlignTop);
    calcule(ligne, texte("SRCODE2"), 174, 20);
    calcule(ligne, texte("DCODE2"), 194, 22);
    calcule(ligne, texte("ACODE2"), 216, 28);
    calcule(ligne, texte("CRNUMERO2"), 244, 22);
    calcule(ligne, [](const RenderContext& c) { return c.text(q("BUDGETAIRE")).trimmed() == q("N") ? q("Non") : q("Oui"); }, 266,
            18)
        .setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    ligne.setHeight(4.5);
    return r;
}

}  // namespace qor::pilvo::reimputations
