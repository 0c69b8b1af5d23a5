/*
 * Lists the reversal orders whose realised amount differs from their initial one, as two queries,
 * the wording that goes with them and a printable report. The two queries name their columns alike
 * wherever the parts agree, because corps lays out both parts from those names and its mandats
 * flag switches the columns that differ. CreerListeExtourne takes the two datasets, prints the
 * payment orders as the main body when there are some, and nests the revenue orders behind them as
 * a sub-report. Columns, aliases and sort order in the SQL therefore have to change together with
 * the layout code.
 */
#include "torvane/rollover/reversal_list.h"

#include "platform/db/statement.h"
#include "platform/report/dataset_source.h"

namespace qor::torvane::rollover {

using report::Band;
using report::BandKind;

namespace {

// The joins both lists share: the order's reception, establishment, imputation with its service and
// account, and the order's own account.
QString jointures(const QString& alias) {
    // These are inner joins, so an order without its reception, service or one of its accounts
    // drops out of the list, as does one whose establishment has COMPTA_BUD other than 'O'. A
    // single arg call replaces all the %1 marks: with "M" the first join reads R.RECEPTION_ID =
    // M.RECEPTION_ID. The aliases SR, CRI and CRO are read by the SELECT of both queries.
    return QStringLiteral(
               "JOIN RECEPTIONS R ON R.RECEPTION_ID = %1.RECEPTION_ID "
               "JOIN ETABLISSEMENTS E ON E.ETABLISSEMENT_ID = %1.ETABLISSEMENT_ID AND E.COMPTA_BUD = 'O' "
               "JOIN IMPUTATIONS I ON I.IMPUTATION_ID = %1.IMPUTATION_ID "
               "JOIN SERVICES S ON S.SERVICE_ID = I.SERVICE_ID "
               "JOIN SERVICES_REFERENCES SR ON SR.SERVICE_REFERENCE_ID = S.SERVICE_REFERENCE_ID "
               "JOIN COMPTES CI ON CI.COMPTE_ID = I.COMPTE_ID "
               "JOIN COMPTES_REFERENCES CRI ON CRI.COMPTE_REFERENCE_ID = CI.COMPTE_REFERENCE_ID "
               "JOIN COMPTES CO ON CO.COMPTE_ID = %1.COMPTE_ID "
               "JOIN COMPTES_REFERENCES CRO ON CRO.COMPTE_REFERENCE_ID = CO.COMPTE_REFERENCE_ID ")
        .arg(alias);
}

QString imputation(const report::RenderContext& c) {
    QString t = c.text(QStringLiteral("CODE")).trimmed() + QStringLiteral(" - ") + c.text(QStringLiteral("CPRI")).trimmed();
    // The order's own account is added only when it differs from the imputation's, compared
    // without padding. CODE "S1" with CPRI "60" and CPR "60 " gives "S1 - 60"; with CPR "65" it
    // gives "S1 - 60 - 65".
    if (c.text(QStringLiteral("CPR")).trimmed() != c.text(QStringLiteral("CPRI")).trimmed())
        t += QStringLiteral(" - ") + c.text(QStringLiteral("CPR")).trimmed();
    return t;
}

// One heading cell. The detail fields repeat these positions as plain numbers, so moving a column
// means changing both places.
struct Colonne {
    const char* titre;
    double x, largeur;
};

// The establishments' groups, columns, rows and totals of one part.
void corps(report::Report& r, const QString& masque, bool mandats) {
    report::Group& etab = r.addGroup(QStringLiteral("Etablissement"), QStringLiteral("ETABLISSEMENT_ID"));
    etab.setReprintHeader(true);
    etab.header()
        .addComputed(
            [](const report::RenderContext& c) -> report::ComputedValue {
                return QStringLiteral("Etablissement : ") + c.text(QStringLiteral("ETABLISSEMENT_ID")).trimmed() +
                       QStringLiteral(" - ") + c.text(QStringLiteral("PATRONYME")).trimmed();
            },
            QRectF(0, 1, 200, 5))
        .setBold(true);
    // The first six columns have the same places in both parts; the rest share out the space from
    // 198 to 284. Columns touch, x plus largeur giving the next x: for revenue orders 198 + 52 =
    // 250, 250 + 16 = 266 and 266 + 18 = 284.
    const std::vector<Colonne> colonnes =
        mandats ? std::vector<Colonne>{{"Numéro", 0, 20},         {"Fournisseur", 20, 50},     {"Initial", 70, 24},
                                       {"Réalisé", 94, 24},       {"Pièce d'origine", 118, 40}, {"Imputation", 158, 40},
                                       {"Réf. Liquidation", 198, 33.5}, {"No Mandat", 231.5, 18.5},  {"No Liquid.", 250, 18},
                                       {"No Bord.", 268, 16}}
                : std::vector<Colonne>{{"Numéro", 0, 20},         {"Débiteur", 20, 50},        {"Initial", 70, 24},
                                       {"Réalisé", 94, 24},       {"Pièce d'origine", 118, 40}, {"Imputation", 158, 40},
                                       {"Référence ordre de recettes", 198, 52}, {"No Bord.", 250, 16},
                                       {"No Ordre", 266, 18}};
    for (const Colonne& c : colonnes) {
        auto& t = etab.header().addText(QString::fromUtf8(c.titre), QRectF(c.x, 7, c.largeur, 5));
        t.setBold(true);
        t.setFrame(report::Frame::all());
    }
    etab.header().setHeight(13);
    // The footer finds these sums by the names "Initial" and "Realise". Both restart with the
    // establishment, otherwise its TOTAL line would include the establishments printed before it.
    r.addSum(QStringLiteral("Initial"), QStringLiteral("MONTANT")).resetOnGroup(QStringLiteral("Etablissement"));
    r.addSum(QStringLiteral("Realise"), QStringLiteral("MONTANT_REALISE")).resetOnGroup(QStringLiteral("Etablissement"));

    Band& d = r.addBand(BandKind::Detail);
    d.addField(QStringLiteral("NUMERO"), QRectF(1, 0, 19, 4.5));
    // RAISON_SOCIALE is selected by the payment query alone and DEBITEUR by the revenue query
    // alone, so the flag must match the dataset the report reads.
    d.addField(mandats ? QStringLiteral("RAISON_SOCIALE") : QStringLiteral("DEBITEUR"), QRectF(21, 0, 49, 4.5));
    d.addField(QStringLiteral("MONTANT"), QRectF(70, 0, 24, 4.5), masque).setAlignment(Qt::AlignRight);
    d.addField(QStringLiteral("MONTANT_REALISE"), QRectF(94, 0, 24, 4.5), masque).setAlignment(Qt::AlignRight);
    d.addComputed(
        [](const report::RenderContext& c) -> report::ComputedValue {
            return c.text(QStringLiteral("SERVCODE")).trimmed() + QStringLiteral(" - ") +
                   c.text(QStringLiteral("COMPTE_IMPUTATION")).trimmed();
        },
        QRectF(119, 0, 39, 4.5));
    d.addComputed([](const report::RenderContext& c) -> report::ComputedValue { return imputation(c); }, QRectF(159, 0, 39, 4.5));
    d.addField(QStringLiteral("REFERENCE"), QRectF(199, 0, mandats ? 33 : 51, 4.5));
    if (mandats) {
        d.addField(QStringLiteral("NO_MANDAT"), QRectF(232, 0, 18, 4.5));
        d.addComputed(
            [](const report::RenderContext& c) -> report::ComputedValue {
                return SansZerosDeTete(c.text(QStringLiteral("NO_LIQUIDATION")));
            },
            QRectF(250, 0, 18, 4.5));
        d.addField(QStringLiteral("NO_BORDEREAU"), QRectF(268, 0, 16, 4.5));
    } else {
        d.addField(QStringLiteral("NO_BORDEREAU"), QRectF(250, 0, 16, 4.5));
        d.addComputed(
            [](const report::RenderContext& c) -> report::ComputedValue {
                return SansZerosDeTete(c.text(QStringLiteral("NO_ORDRE")));
            },
            QRectF(266, 0, 18, 4.5));
    }
    d.setHeight(5);
    etab.footer().addText(QStringLiteral("TOTAL"), QRectF(40, 1, 30, 5)).setBold(true);
    // Same x, width and mask as the amounts in the detail band, which keeps the totals under their
    // columns.
    etab.footer().addVariable(QStringLiteral("Initial"), report::VariableView::Current, QRectF(70, 1, 24, 5), masque)
        .setAlignment(Qt::AlignRight);
    etab.footer().addVariable(QStringLiteral("Realise"), report::VariableView::Current, QRectF(94, 1, 24, 5), masque)
        .setAlignment(Qt::AlignRight);
    etab.footer().setHeight(8);
}

}  // namespace

std::unique_ptr<db::Query> RequeteMandatsExtourne(db::Connection& ancienne) {
    // The establishment comes first in ORDER BY because the report opens a group when
    // ETABLISSEMENT_ID changes; unsorted rows would split one establishment into several groups.
    // The supplier is a LEFT JOIN with an empty name as fallback, so an order without one is still
    // listed. An order of 100 realised for 40 is kept, one realised for 100 is not, and a NULL in
    // either amount excludes the row.
    return db::OpenStatement(
        ancienne,
        QStringLiteral("SELECT M.NUMERO, SR.CODE, CRI.NUMERO AS CPRI, CRO.NUMERO AS CPR, M.MONTANT, M.NO_LIQUIDATION, "
                       "COALESCE(F.RAISON_SOCIALE, '') AS RAISON_SOCIALE, M.SERVCODE, M.COMPTE AS COMPTE_IMPUTATION, M.REFERENCE, "
                       "M.NO_BORDEREAU, M.NO_MANDAT, M.FOURNISSEUR_ID, M.MANDAT_EXTOURNE_ID, M.ETABLISSEMENT_ID, E.PATRONYME, "
                       "M.MONTANT_REALISE FROM MANDATS_EXTOURNES M ") +
            jointures(QStringLiteral("M")) +
            QStringLiteral("LEFT JOIN FOURNISSEURS F ON F.FOURNISSEUR_ID = M.FOURNISSEUR_ID "
                           "WHERE M.MONTANT <> M.MONTANT_REALISE ORDER BY M.ETABLISSEMENT_ID, M.NUMERO"));
}

std::unique_ptr<db::Query> RequeteRecettesExtourne(db::Connection& ancienne) {
    return db::OpenStatement(
        ancienne,
        QStringLiteral("SELECT X.NUMERO, SR.CODE, CRI.NUMERO AS CPRI, CRO.NUMERO AS CPR, X.MONTANT, X.DEBITEUR, X.SERVCODE, "
                       "X.COMPTE AS COMPTE_IMPUTATION, X.REFERENCE, X.NO_BORDEREAU, X.NO_ORDRE, X.ETABLISSEMENT_ID, E.PATRONYME, "
                       "X.MONTANT_REALISE FROM RECETTES_EXTOURNES X ") +
            jointures(QStringLiteral("X")) +
            QStringLiteral("WHERE X.MONTANT <> X.MONTANT_REALISE ORDER BY X.ETABLISSEMENT_ID, X.NUMERO"));
}

QString TitreExtourne(bool mandats, bool recettes) {
    if (mandats && recettes) return QStringLiteral("Il subsiste des mandats et des ordres de recettes d'extourne non réalisés");
    if (mandats) return QStringLiteral("Il subsiste des mandats d'extourne non réalisés");
    if (recettes) return QStringLiteral("Il subsiste des ordres de recettes d'extourne non réalisés");
    return {};
}

QString TitreApercuExtourne(bool mandats, bool recettes) {
    // There is no empty case here, unlike TitreExtourne: with neither kind left, the revenue
    // caption is returned.
    if (mandats && recettes) return QStringLiteral("Aperçu avant impression des mandats et recettes d'extourne non réalisés");
    if (mandats) return QStringLiteral("Aperçu avant impression des mandats d'extourne non réalisés");
    return QStringLiteral("Aperçu avant impression des recettes d'extourne non réalisées");
}

QString SansZerosDeTete(const QString& numero) {
    // Trimming comes first, since a leading space would stop the loop at once: " 0070 " becomes
    // "70", its last zero kept.
    QString n = numero.trimmed();
    while (n.startsWith(QLatin1Char('0'))) n.remove(0, 1);
    return n;
}

std::unique_ptr<report::Report> CreerListeExtourne(db::Dataset& mandats, db::Dataset& recettes, const TEntetePage& entete,
                                                   const QString& masque) {
    const bool avecMandats = !mandats.IsEmpty(), avecRecettes = !recettes.IsEmpty();
    // The main body is the payment orders if there are some, else the revenue orders, and the
    // heading and corps below follow the same choice. With both datasets empty, the report is
    // built over the empty revenue one.
    auto r = NouvelleListePaysage(avecMandats ? mandats : recettes, TitreApercuExtourne(avecMandats, avecRecettes),
                                  QStringLiteral("Basc - Extourne non realisee"));
    AjouterEntetePage(*r, entete,
                      avecMandats ? QStringLiteral("LISTE DES MANDATS D'EXTOURNE NON REALISES")
                                  : QStringLiteral("LISTE DES ORDRES DE RECETTES D'EXTOURNE NON REALISES"),
                      QStringLiteral("Exercice "), TStyleEntete::AcademieDe)
        .addText(QStringLiteral("BASCULEMENT"), QRectF(0, 21, 284, 4))
        .setAlignment(Qt::AlignHCenter);
    corps(*r, masque, avecMandats);
    // Revenue orders on their own are already the main body, so the sub-report is added only when
    // both kinds remain.
    if (avecMandats && avecRecettes) {
        // The revenue orders follow on pages of their own.
        Band& suite = r->addBand(BandKind::Summary);
        auto& sous = suite.addSubReport(0);
        report::Report& s = sous.report();
        s.setDefaultFont(r->defaultFont());
        // The sub-report reads its own dataset and corps gives it its own group and sums, so the
        // names "Initial" and "Realise" are used again without mixing the two totals.
        s.setDataSource(std::make_unique<report::DatasetSource>(recettes));
        Band& titre = s.addBand(BandKind::Title);
        auto& t = titre.addText(QStringLiteral("LISTE DES ORDRES DE RECETTES D'EXTOURNE NON REALISES"), QRectF(0, 1, 284, 6));
        t.setBold(true);
        t.setAlignment(Qt::AlignHCenter);
        titre.setHeight(9);
        corps(s, masque, false);
        suite.setHeight(1);
    }
    return r;
}

}  // namespace qor::torvane::rollover
