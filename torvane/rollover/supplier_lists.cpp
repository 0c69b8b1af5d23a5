/*
 * Supplies the data and the printed layout of the lists of suppliers and payees checked at the
 * change of year: those sharing an account number, and those whose bank details are not SEPA. The
 * queries and the report builders are separate and meet only through column names, so an alias
 * changed in a query must be changed in the matching builder. The caller opens a query, passes its
 * dataset to the builder and receives a report ready to render. The two non-SEPA lists share their
 * landscape header and their RIB formatting.
 */
#include "torvane/rollover/supplier_lists.h"

#include <memory>

#include "platform/db/statement.h"
#include "platform/report/dataset_source.h"
#include "torvane/rollover/controls_report.h"

namespace qor::torvane::rollover {

using report::Band;
using report::BandKind;

// The self-join keeps a supplier only if a different one has the same account: IBAN against IBAN
// among SEPA suppliers, RIB against RIB among the others. With three suppliers on one account,
// each meets two partners, and DISTINCT brings it back to one line. Blank accounts are excluded,
// or all suppliers without one would match each other. Sorting by account first puts those who
// share it next to each other.
std::unique_ptr<db::Query> RequeteFournisseursMemeCompte(db::Connection& ancienne) {
    return db::OpenStatement(
        ancienne,
        QStringLiteral("SELECT DISTINCT F.NUMERO, F.RAISON_SOCIALE, F.IBAN AS COMPTE, F.MODE_PAIEMENT_ID FROM FOURNISSEURS F "
                       "JOIN FOURNISSEURS G ON G.IBAN = F.IBAN AND G.FOURNISSEUR_ID <> F.FOURNISSEUR_ID AND G.SEPA = 'O' "
                       "WHERE F.SEPA = 'O' AND TRIM(COALESCE(F.IBAN, '')) <> '' "
                       "UNION SELECT DISTINCT F.NUMERO, F.RAISON_SOCIALE, F.RIB, F.MODE_PAIEMENT_ID FROM FOURNISSEURS F "
                       "JOIN FOURNISSEURS G ON G.RIB = F.RIB AND G.FOURNISSEUR_ID <> F.FOURNISSEUR_ID AND G.SEPA = 'N' "
                       "WHERE F.SEPA = 'N' AND TRIM(COALESCE(F.RIB, '')) <> '' ORDER BY 3, 1"));
}

// The first half lists suppliers' own details, the second those held in RECOUVRE for a supplier
// and a tiers, so one supplier can appear several times. Both halves must keep the same columns in
// the same order: names come from the first, and ORDER BY counts positions (supplier name, tiers
// name, number). The left joins keep a row whose payment mode is not found. The excluded supplier
// number is filtered in the first half only.
std::unique_ptr<db::Query> RequeteFournisseursSansIban(db::Connection& nouvelle) {
    // A tiers' row shows its own bank details: they are the ones that are not SEPA.
    return db::OpenStatement(
        nouvelle,
        QStringLiteral("SELECT F.FOURNISSEUR_ID, F.NUMERO, F.RAISON_SOCIALE, F.DOMICILIATION, M.LIBELLE AS MODE_PAIEMENT, "
                       "F.MODE_PAIEMENT_ID, F.RIB, '' AS RAISON_SOCIALET, F.DATE_MAJ, F.DATE_MANDAT FROM FOURNISSEURS F "
                       "LEFT JOIN MODES_PAIEMENTS M ON M.MODE_PAIEMENT_ID = F.MODE_PAIEMENT_ID "
                       "WHERE F.NUMERO <> '00000A' AND F.SEPA = 'N' AND F.RIB <> ' ' "
                       "UNION ALL SELECT F.FOURNISSEUR_ID, F.NUMERO, F.RAISON_SOCIALE, R.DOMICILIATION, M.LIBELLE, "
                       "R.MODE_PAIEMENT_ID, R.RIB, T.RAISON_SOCIALE, F.DATE_MAJ, F.DATE_MANDAT FROM RECOUVRE R "
                       "JOIN FOURNISSEURS F ON F.FOURNISSEUR_ID = R.FOURNISSEUR_ID JOIN TIERS T ON T.TIERS_ID = R.TIERS_ID "
                       "LEFT JOIN MODES_PAIEMENTS M ON M.MODE_PAIEMENT_ID = R.MODE_PAIEMENT_ID "
                       "WHERE R.SEPA = 'N' AND R.RIB <> ' ' ORDER BY 3, 8, 2"));
}

// Built like the supplier query, with payees first and their DESTINATAIRES_PAIEMENTS rows second.
// The establishment has to lead the sort, because the report prints it only when it changes from
// one row to the next; another order would scatter and repeat it. A null RIB is left out as well,
// since comparing it with a blank is not true.
std::unique_ptr<db::Query> RequeteBeneficiairesSansIban(db::Connection& nouvelle) {
    return db::OpenStatement(
        nouvelle,
        QStringLiteral("SELECT B.BENEFICIAIRE_PAIEMENT_ID, B.ETABLISSEMENT_ID AS NUMETAB, B.NUMERO, B.RAISON_SOCIALE, "
                       "B.DOMICILIATION, M.LIBELLE AS MODE_PAIEMENT, B.MODE_PAIEMENT_ID, B.RIB, '' AS RAISON_SOCIALED "
                       "FROM BENEFICIAIRES_PAIEMENTS B LEFT JOIN MODES_PAIEMENTS M ON M.MODE_PAIEMENT_ID = "
                       "B.MODE_PAIEMENT_ID WHERE B.SEPA = 'N' AND B.RIB <> ' ' "
                       "UNION ALL SELECT B.BENEFICIAIRE_PAIEMENT_ID, B.ETABLISSEMENT_ID, B.NUMERO, B.RAISON_SOCIALE, "
                       "D.DOMICILIATION, M.LIBELLE, D.MODE_PAIEMENT_ID, D.RIB, D.RAISON_SOCIALE FROM DESTINATAIRES_PAIEMENTS D "
                       "JOIN BENEFICIAIRES_PAIEMENTS B ON B.BENEFICIAIRE_PAIEMENT_ID = D.BENEFICIAIRE_PAIEMENT_ID "
                       "LEFT JOIN MODES_PAIEMENTS M ON M.MODE_PAIEMENT_ID = D.MODE_PAIEMENT_ID "
                       "WHERE D.SEPA = 'N' AND D.RIB <> ' ' ORDER BY 2, 4, 9, 3"));
}

namespace {

// `x` and `largeur` share the unit of the report's rectangles. Each list's widths add up to its
// full printable width: 25 + 80 + 92 = 197 in portrait, 284 in landscape.
struct Colonne {
    const char* titre;
    double x, largeur;
};

// Draws the framed titles 5 high from `y`, so the band needs a height of at least y + 5: 31 within
// 32 for the portrait list, 32 within 33 for the landscape ones. The titles are read as UTF-8
// because some have accents.
void titres(Band& b, const std::vector<Colonne>& colonnes, double y) {
    for (const Colonne& c : colonnes) {
        auto& t = b.addText(QString::fromUtf8(c.titre), QRectF(c.x, y, c.largeur, 5));
        t.setBold(true);
        t.setFrame(report::Frame::all());
    }
}

// The RIB of a row, split unless its payment mode keeps it whole.
QString rib(const report::RenderContext& c) {
    // Reads two columns of the current row, so a query feeding a non-SEPA list must return
    // MODE_PAIEMENT_ID even though it is not printed.
    const QString r = c.text(QStringLiteral("RIB")).trimmed();
    return c.text(QStringLiteral("MODE_PAIEMENT_ID")).trimmed() == QLatin1String("99") ? r : RibDecoupe(r);
}

// A landscape non-SEPA list: its header and column titles.
std::unique_ptr<report::Report> listeNonSepa(db::Dataset& lignes, const TEntetePage& entete, const QString& titre,
                                             const QString& apercu, const QString& document,
                                             const std::vector<Colonne>& colonnes) {
    auto r = NouvelleListePaysage(lignes, apercu, document);
    Band& h = AjouterEntetePage(*r, entete, titre, QStringLiteral("Exercice "), TStyleEntete::AcademieDe);
    // Sits between the common page header and the column titles at 27; moving either one means
    // checking this offset and the band height together.
    h.addText(QStringLiteral("BASCULEMENT"), QRectF(0, 21, 284, 4)).setAlignment(Qt::AlignHCenter);
    titres(h, colonnes, 27);
    h.setHeight(33);
    return r;
}

}  // namespace

// Lays out its own portrait header instead of using the shared landscape one. It expects NUMERO,
// RAISON_SOCIALE and COMPTE, where COMPTE holds either an IBAN or a RIB depending on the half of
// the query the row came from.
std::unique_ptr<report::Report> CreerListeFournisseursMemeCompte(db::Dataset& lignes, const TEntetePage& entete) {
    auto r = std::make_unique<report::Report>();
    r->setTitle(QStringLiteral("Aperçu avant impression de la liste des fournisseurs de même numéro de compte"));
    r->setDocumentName(QStringLiteral("Basc - Fournisseurs meme compte"));
    r->pageSetup().orientation = report::Orientation::Portrait;
    r->pageSetup().margins = QMarginsF(6.35, 6.35, 6.35, 6.35);
    QFont police = r->defaultFont();
    police.setPointSizeF(8);
    r->setDefaultFont(police);
    r->setDataSource(std::make_unique<report::DatasetSource>(lignes));

    Band& h = r->addBand(BandKind::PageHeader);
    h.addText(QStringLiteral("Basculement"), QRectF(0, 0, 197, 5)).setAlignment(Qt::AlignHCenter);
    auto& titre = h.addText(QStringLiteral("Liste des fournisseurs de même numéro de compte"), QRectF(0, 6, 197, 6));
    titre.setBold(true);
    titre.setAlignment(Qt::AlignHCenter);
    // A blank name gives an empty line and not a dangling "Académie de".
    h.addText(entete.academie.trimmed().isEmpty() ? QString() : QStringLiteral("Académie de ") + entete.academie.trimmed(),
              QRectF(0, 14, 120, 5));
    h.addText(QStringLiteral("Exercice %1").arg(entete.exercice), QRectF(0, 19, 120, 5));
    // The page number and the page total are two boxes that touch at 183: this one ends with the
    // slash and is right-aligned, so the total printed by the next box reads as its continuation.
    h.addComputed(
         [](const report::RenderContext& c) -> report::ComputedValue {
             return QStringLiteral("Page : %1/").arg(c.pageNumber());
         },
         QRectF(150, 14, 33, 5))
        .setAlignment(Qt::AlignRight);
    h.addSystem(report::SystemValue::PageCount, QRectF(183, 14, 14, 5));
    titres(h, {{"NUMERO", 0, 25}, {"RAISON SOCIALE", 25, 80}, {"NUMERO DE COMPTE", 105, 92}}, 26);
    h.setHeight(32);

    Band& d = r->addBand(BandKind::Detail);
    // Each field starts 1 to the right of its title's frame and ends on the same edge, so 25 to
    // 105 for the title becomes 26 to 105 here.
    d.addField(QStringLiteral("NUMERO"), QRectF(1, 0, 24, 4.5));
    d.addField(QStringLiteral("RAISON_SOCIALE"), QRectF(26, 0, 79, 4.5));
    d.addComputed(
        [](const report::RenderContext& c) -> report::ComputedValue {
            return CompteEnGroupes(c.text(QStringLiteral("COMPTE")).trimmed());
        },
        QRectF(106, 0, 91, 4.5));
    d.setHeight(5);
    return r;
}

// A row from the supplier's own details and one from a tiers have the same shape, so a single
// detail band prints both; the RIB is computed because its grouping depends on the payment mode.
std::unique_ptr<report::Report> CreerListeFournisseursNonSepa(db::Dataset& lignes, const TEntetePage& entete) {
    auto r = listeNonSepa(lignes, entete, QStringLiteral("Liste des fournisseurs et tiers non SEPA"),
                          QStringLiteral("Aperçu avant impression de la Liste des fournisseurs et des tiers non SEPA"),
                          QStringLiteral("Basc - Fournisseurs non SEPA "),
                          {{"Numéro", 0, 16},
                           {"Raison sociale", 16, 56},
                           {"Tiers", 72, 56},
                           {"Mode de paiement", 128, 40},
                           {"Domiciliation", 168, 52},
                           {"RIB", 220, 64}});
    Band& d = r->addBand(BandKind::Detail);
    d.addField(QStringLiteral("NUMERO"), QRectF(1, 0, 15, 4.5));
    d.addField(QStringLiteral("RAISON_SOCIALE"), QRectF(17, 0, 55, 4.5));
    d.addField(QStringLiteral("RAISON_SOCIALET"), QRectF(73, 0, 55, 4.5));
    d.addField(QStringLiteral("MODE_PAIEMENT"), QRectF(129, 0, 39, 4.5));
    d.addField(QStringLiteral("DOMICILIATION"), QRectF(169, 0, 51, 4.5));
    d.addComputed([](const report::RenderContext& c) -> report::ComputedValue { return rib(c); }, QRectF(221, 0, 63, 4.5));
    d.setHeight(5);
    return r;
}

std::unique_ptr<report::Report> CreerListeBeneficiairesNonSepa(db::Dataset& lignes, const TEntetePage& entete) {
    auto r = listeNonSepa(lignes, entete, QStringLiteral("Liste des bénéficiaires et destinataires non SEPA"),
                          QStringLiteral("Aperçu avant impression de la Liste des bénéficiaires et des destinataires non SEPA"),
                          QStringLiteral("Basc - Beneficiaires non SEPA"),
                          {{"Etablissement", 0, 24},
                           {"Numéro", 24, 16},
                           {"Bénéficiaire", 40, 48},
                           {"Destinataire", 88, 48},
                           {"Mode de paiement", 136, 36},
                           {"Domiciliation", 172, 48},
                           {"RIB", 220, 64}});
    Band& d = r->addBand(BandKind::Detail);
    // The establishment when it changes, and again at the top of each page.
    struct Precedent {
        int page = -1;
        QString etablissement;
    };
    // Shared ownership keeps this state alive after the builder returns, and lets the const lambda
    // and its copies update the same object.
    auto precedent = std::make_shared<Precedent>();
    d.addComputed(
        [precedent](const report::RenderContext& c) -> report::ComputedValue {
            const QString etab = c.text(QStringLiteral("NUMETAB")).trimmed();
            // For establishments 3, 3, 5 on one page this prints 3, nothing, 5; if the page breaks
            // before the second row, 3 is printed again. The test on row 0 restarts the display
            // when the report is rendered again, since the state still holds the end of the
            // previous pass.
            const bool montrer = c.row() == 0 || c.pageIndex() != precedent->page || etab != precedent->etablissement;
            // Updated on each row, shown or not. The result depends on rows being evaluated in
            // order, and a second evaluation of the same row after the first would return an empty
            // text.
            precedent->page = c.pageIndex();
            precedent->etablissement = etab;
            return montrer ? etab : QString();
        },
        QRectF(1, 0, 19, 4.5));
    d.addField(QStringLiteral("NUMERO"), QRectF(21, 0, 15, 4.5));
    d.addField(QStringLiteral("RAISON_SOCIALE"), QRectF(37, 0, 51, 4.5));
    d.addField(QStringLiteral("RAISON_SOCIALED"), QRectF(89, 0, 47, 4.5));
    d.addField(QStringLiteral("MODE_PAIEMENT"), QRectF(137, 0, 35, 4.5));
    d.addField(QStringLiteral("DOMICILIATION"), QRectF(173, 0, 47, 4.5));
    d.addComputed([](const report::RenderContext& c) -> report::ComputedValue { return rib(c); }, QRectF(221, 0, 63, 4.5));
    d.setHeight(5);
    return r;
}

}  // namespace qor::torvane::rollover
