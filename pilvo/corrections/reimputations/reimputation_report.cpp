#include "pilvo/corrections/reimputations/reimputation_report.h"

#include "framework/tools.h"
#include "pilvo/corrections/reversements/report_cells.h"

namespace qor::pilvo::reimputations {

namespace {

using report::Band;
using report::BandKind;
using report::ComputedValue;
using report::RenderContext;

using reversements::cellules::calcule;
using reversements::cellules::q;
using reversements::cellules::texte;
using reversements::cellules::titreColonne;

// The history's page header: the ministry, académie, year, region and department, the page number and
// the establishment with its address (the second line, or the town in its place when it is blank).
Band& enteteHistorique(report::Report& r, const TEntetePage& e) {
    Band& b = r.addBand(BandKind::PageHeader);
    auto ligne = [&](const QString& etiquette, const QString& valeur, double x, double y) {
        b.addText(etiquette, QRectF(x, y, 28, 4.5)).setBold(true);
        b.addText(valeur, QRectF(x + 28, y, 100, 4.5));
    };
    ligne(q("Ministère :"), e.ministere, 0, 0);
    ligne(q("Académie de : "), e.academie, 0, 5);
    ligne(q("REGION :"), e.region, 0, 10);
    if (!e.departement.trimmed().isEmpty()) ligne(q("DEPARTEMENT :"), e.departement, 0, 15);
    ligne(q("Exercice :"), QString::number(e.exercice), 150, 0);
    auto& page = b.addSystem(report::SystemValue::PageNumber, QRectF(240, 0, 40, 4.5));
    page.setPrefix(q("Page n°"));
    page.setAlignment(Qt::AlignRight | Qt::AlignTop);
    const QString ville = (e.codePostal + q(" ") + e.ville).trimmed();
    const bool sansLigne2 = e.adresse2.trimmed().isEmpty();
    ligne(q("Etablissement :"), (e.etablissementId + q(" ") + e.patronyme).trimmed(), 150, 5);
    b.addText(e.adresse1, QRectF(178, 10, 102, 4.5));
    b.addText(sansLigne2 ? ville : e.adresse2 + q(" ") + ville, QRectF(178, 15, 102, 4.5));
    auto& t = b.addText(q("HISTORIQUE DES REIMPUTATIONS"), QRectF(0, 21, 280, 6));
    t.setBold(true);
    t.setPointSize(11);
    t.setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    return b;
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
    Band& entete = historique ? enteteHistorique(*r, e)
                              : AjouterEntetePage(*r, e, q("Liste des réimputations saisies"), q("Exercice :"), TStyleEntete::AcademieDe);
    const double ySelection = historique ? 28 : 22;
    entete.addText(titreSelection, QRectF(0, ySelection, 280, 4.5)).setBold(true);
    entete.setHeight(ySelection + 6);
    // The domain and activity columns give way to the kind's and the budgetary one's titles, and in the
    // history to "Rejet" and the number, so that every title reads whole within the page's width.
    const double d = historique ? 2.5 : 0.5, a = historique ? 7.2 : 0.5;
    const double imp = 92 - 2 * (d + a);  // an imputation's four codes
    const double xb = historique ? 24 : 23;  // the slip's column, after the kind's
    const double xo = xb + 18, xi = xo + 16;
    const double x2 = xi + imp, x3 = x2 + 26, fin = x3 + imp;
    const double lb = historique ? 22.5 : 19, ln = 21;  // the budgetary one's and the number's widths

    Band& titres = r->addBand(BandKind::ColumnHeader);
    titreColonne(titres, historique ? q("Type de\nréimputations") : q("Type de\nRéimputation"), 0, 0, xb, 10);
    titreColonne(titres, q("Bordereau"), xb, 0, 18, 10);
    titreColonne(titres, q("Ordre"), xo, 0, 16, 10);
    titreColonne(titres, q("Imputation d'origine"), xi, 0, imp, 5);
    titreColonne(titres, q(" Service   Domaine      Activité         Compte "), xi, 5, imp, 5);
    titreColonne(titres, q("Montant"), x2, 0, 26, 10);
    titreColonne(titres, q("Nouvelle imputation"), x3, 0, imp, 5);
    titreColonne(titres, q(" Service   Domaine      Activité         Compte  "), x3, 5, imp, 5);
    titreColonne(titres, historique ? q("Réimputation\nBudgétaire") : q("Budgétaire"), fin, 0, lb, 10);
    if (historique) {
        titreColonne(titres, q("Rejet"), fin + lb, 0, 10, 10);
        titreColonne(titres, q("Certificat/\nRéimput. Nb"), fin + lb + 10, 0, ln, 10);
    }
    titres.setHeight(11);

    // Groups break on the origin service, then the order, then the slip (of one kind), then the kind,
    // each kept together on a page; only the slip's footer prints, with its total.
    const char* const cles[] = {"SRCODE", "PIECE", "GROUPE", "TYPE"};
    const char* const noms[] = {"service", "ordre", "bordereau", "type"};
    for (int k = 0; k < 4; ++k) r->addGroup(q(noms[k]), q(cles[k])).setKeepTogether(true);
    report::Group& g = *r->groups()[2];
    r->addSum(q("totalBordereau"), q("MONTANT")).resetOnGroup(q("bordereau"));
    Band& pied = g.footer();
    pied.setHeight(7);
    pied.addText(q("Total  :"), QRectF(x2 - 28, 1, 26, 4.5)).setBold(true);
    auto& v = pied.addVariable(q("totalBordereau"), report::VariableView::Current, QRectF(x2, 1, 25, 4.5), MasqueMontantEdition());
    v.setAlignment(Qt::AlignRight | Qt::AlignTop);
    v.setBold(true);

    // The first line after the start or after a slip total: every group opens on it, since the slip's
    // footer prints whenever one of the groups breaks.
    const auto premiere = [cles](const RenderContext& c) {
        const report::DataSource* s = c.source();
        if (!s || c.row() <= 0) return true;
        for (const char* cle : cles) {
            const int col = s->columnIndex(q(cle));
            if (s->text(c.row(), col) != s->text(c.row() - 1, col)) return true;
        }
        return false;
    };
    // The slip, the order and the origin's codes are left out when they repeat the line above, and
    // shown again after each slip total (and at the top of a page).
    const auto repete = [](Band& b, const char* colonne, double x, double l) -> report::TextualItem& {
        auto& f = b.addField(q(colonne), QRectF(x, 0, l, 4.5));
        f.setSuppressRepeated(true);
        return f;
    };

    Band& ligne = r->addBand(BandKind::Detail);
    calcule(ligne, [premiere](const RenderContext& c) {
        if (!premiere(c)) return QString();
        return c.text(q("TYPE")).trimmed() == q("1") ? q("Dépense") : q("Recettes");
    }, 0, xb);
    repete(ligne, "BNUMERO", xb, 18).setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    repete(ligne, "PIECE", xo, 16).setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    const double largeurs[] = {20, 22 - d, 28 - a, 22};
    auto codes = [&](double x, const char* s, const char* dd, const char* aa, const char* c, bool origine) {
        const char* const colonnes[] = {s, dd, aa, c};
        for (int k = 0; k < 4; ++k) {
            if (origine)
                repete(ligne, colonnes[k], x, largeurs[k]);
            else
                calcule(ligne, texte(colonnes[k]), x, largeurs[k]);
            x += largeurs[k];
        }
    };
    codes(xi, "SRCODE", "DCODE", "ACODE", "CRNUMERO", true);
    const int dec = decimales;
    calcule(ligne, [dec](const RenderContext& c) { return MontantToStr(c.currency(q("MONTANT")).rounded(dec)); }, x2, 25)
        .setAlignment(Qt::AlignRight | Qt::AlignTop);
    codes(x3, "SRCODE2", "DCODE2", "ACODE2", "CRNUMERO2", false);
    calcule(ligne, [premiere](const RenderContext& c) {
        if (!premiere(c)) return QString();
        return c.text(q("BUDGETAIRE")).trimmed() == q("N") ? q("Non") : q("Oui");
    }, fin, lb)
        .setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    if (historique) {
        calcule(ligne, [](const RenderContext& c) { return c.value(q("R_REJET_ID")).isNull() ? QString() : q("O"); }, fin + lb, 10)
            .setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        calcule(ligne, [](const RenderContext& c) {
            return c.text(q("RBUDGETAIRE")).trimmed() == q("O") ? c.text(q("R_NUMERO")) : c.text(q("CER_NUMERO"));
        }, fin + lb + 10, ln)
            .setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    }
    ligne.setHeight(4.5);
    return r;
}

}  // namespace qor::pilvo::reimputations
