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
                                                        int decimales, bool historique) {
    auto r = historique ? NouvelleListePaysage(lignes, q("Aperçu avant impression de l'historique des réimputations en attente"),
                                               q("Reimputations historisé"))
                        : NouvelleListePaysage(lignes, q("Aperçu avant impression des réimputations en attente"), q("Reimputations en attente"));
    Band& entete = AjouterEntetePage(*r, e, historique ? q("HISTORIQUE DES REIMPUTATIONS") : q("Liste des réimputations saisies"),
                                     q("Exercice :"), TStyleEntete::AcademieDe);
    entete.addText(titreSelection, QRectF(0, 22, 280, 4.5)).setBold(true);
    entete.setHeight(28);
    // The history narrows the domain and activity columns to hold "Rejet" and the number.
    const double d = historique ? 4 : 0, a = historique ? 8 : 0;
    const double imp = 92 - 2 * (d + a);  // an imputation's four codes
    const double x2 = 56 + imp, x3 = x2 + 26, fin = x3 + imp;

    Band& titres = r->addBand(BandKind::ColumnHeader);
    titreColonne(titres, q("Type de\nRéimputation"), 0, 0, 22, 10);
    titreColonne(titres, q("Bordereau"), 22, 0, 18, 10);
    titreColonne(titres, q("Ordre"), 40, 0, 16, 10);
    titreColonne(titres, q("Imputation d'origine"), 56, 0, imp, 5);
    titreColonne(titres, q(" Service   Domaine      Activité         Compte "), 56, 5, imp, 5);
    titreColonne(titres, q("Montant"), x2, 0, 26, 10);
    titreColonne(titres, q("Nouvelle imputation"), x3, 0, imp, 5);
    titreColonne(titres, q(" Service   Domaine      Activité         Compte  "), x3, 5, imp, 5);
    titreColonne(titres, q("Budgétaire"), fin, 0, 18, 10);
    if (historique) {
        titreColonne(titres, q("Rejet"), fin + 18, 0, 10, 10);
        titreColonne(titres, q("Certificat/\nRéimput. Nb"), fin + 28, 0, 16, 10);
    }
    titres.setHeight(11);

    // A total per slip (of one kind).
    report::Group& g = r->addGroup(q("bordereau"), q("GROUPE"));
    g.setKeepTogether(true);
    r->addSum(q("totalBordereau"), q("MONTANT")).resetOnGroup(q("bordereau"));
    Band& pied = g.footer();
    pied.setHeight(7);
    pied.addText(q("Total  :"), QRectF(x2 - 28, 1, 26, 4.5)).setBold(true);
    auto& v = pied.addVariable(q("totalBordereau"), report::VariableView::Current, QRectF(x2, 1, 25, 4.5), MasqueMontantEdition());
    v.setAlignment(Qt::AlignRight | Qt::AlignTop);
    v.setBold(true);

    Band& ligne = r->addBand(BandKind::Detail);
    calcule(ligne, [](const RenderContext& c) { return c.text(q("TYPE")).trimmed() == q("1") ? q("Dépense") : q("Recettes"); }, 0, 22);
    calcule(ligne, texte("BNUMERO"), 22, 18).setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    calcule(ligne, texte("PIECE"), 40, 16).setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    const double largeurs[] = {20, 22 - d, 28 - a, 22};
    auto codes = [&](double x, const char* s, const char* dd, const char* aa, const char* c) {
        const char* const colonnes[] = {s, dd, aa, c};
        for (int k = 0; k < 4; ++k) {
            calcule(ligne, texte(colonnes[k]), x, largeurs[k]);
            x += largeurs[k];
        }
    };
    codes(56, "SRCODE", "DCODE", "ACODE", "CRNUMERO");
    const int dec = decimales;
    calcule(ligne, [dec](const RenderContext& c) { return MontantToStr(c.currency(q("MONTANT")).rounded(dec)); }, x2, 25)
        .setAlignment(Qt::AlignRight | Qt::AlignTop);
    codes(x3, "SRCODE2", "DCODE2", "ACODE2", "CRNUMERO2");
    calcule(ligne, [](const RenderContext& c) { return c.text(q("BUDGETAIRE")).trimmed() == q("N") ? q("Non") : q("Oui"); }, fin,
            18)
        .setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    if (historique) {
        calcule(ligne, [](const RenderContext& c) { return c.value(q("R_REJET_ID")).isNull() ? QString() : q("O"); }, fin + 18, 10)
            .setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        calcule(ligne, [](const RenderContext& c) {
            return c.text(q("RBUDGETAIRE")).trimmed() == q("O") ? c.text(q("R_NUMERO")) : c.text(q("CER_NUMERO"));
        }, fin + 28, 16)
            .setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    }
    ligne.setHeight(4.5);
    return r;
}

}  // namespace qor::pilvo::reimputations
