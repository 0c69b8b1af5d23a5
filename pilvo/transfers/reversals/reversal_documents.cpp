/*
 * Builds the printable lists of one numbered reversal reception: a report for the mandates and one
 * for the revenue orders, each left out when it has no rows. DocumentsExtourne runs both queries,
 * copies the rows into in-memory tables and hands each table, with its columns, to Liste, which
 * lays out the bands common to both reports. Page breaks are decided in the data: PageDeLigne
 * stamps a page index on every row and the report breaks when it changes. The totals printed as
 * REPORT, A REPORTER and TOTAL all come from a single report sum over MONTANT.
 */
#include "pilvo/transfers/reversals/reversal_documents.h"

#include "framework/main_data_module.h"
#include "framework/report_heading.h"
#include "platform/db/statement.h"
#include "platform/report/data_source.h"
#include "platform/report/report.h"

namespace qor::pilvo::reversals {

namespace {

// These counts go with the heights set in Liste (5 per line, plus header and footer): if a band
// grows, a block of lines may no longer fit its page and would spill onto an extra one.
constexpr int kPremierePage = 14;
constexpr int kPageSuivante = 13;

int PageDeLigne(int ligne) {
    return ligne < kPremierePage ? 0 : 1 + (ligne - kPremierePage) / kPageSuivante;
}

// `champ` must name a field of the data source. `montant` marks the column that is right-aligned,
// printed with the amount mask and used to place the totals.
struct Colonne {
    const char* titre;
    const char* champ;
    double largeur;
    bool montant = false;
};

// Takes ownership of `source`, which must carry PAGE and MONTANT besides the fields named by the
// columns. `colonnes` needs at least four entries, because the first four widths place a heading.
std::unique_ptr<report::Report> Liste(const QString& titre, const std::vector<Colonne>& colonnes,
                                      std::unique_ptr<report::TableDataSource> source, const TEntetePage& entete,
                                      const QString& ordonnateur) {
    using report::Band;
    using report::BandKind;
    auto r = std::make_unique<report::Report>();
    r->setTitle(QStringLiteral("Aperçu de l'historique des extournes"));
    r->setDocumentName(QStringLiteral("Documents des extournes"));
    r->pageSetup().orientation = report::Orientation::Landscape;
    r->pageSetup().margins = QMarginsF(6.35, 6.35, 6.35, 6.35);
    r->setDataSource(std::move(source));
    // Each band shows this sum through its own view: carried in at the top of a page, carried out
    // at the bottom, current in the summary.
    r->addSum(QStringLiteral("cumul"), QStringLiteral("MONTANT"));
    Band& h = AjouterEntetePage(*r, entete, titre, QStringLiteral("Exercice "), TStyleEntete::AcademieDe);
    // The common heading has already given the band its height, so the list's own items go below
    // it: the group heading at y0, the column titles at y0 + 5, the carried total at y0 + 11.
    const double y0 = h.height();
    double x = 0;
    double xMontant = 0, wMontant = 0;
    Band& detail = r->addBand(BandKind::Detail);
    for (const Colonne& c : colonnes) {
        h.addText(QString::fromUtf8(c.titre), QRectF(x, y0 + 5, c.largeur, 5)).setBold(true);
        // The field is 1 narrower than its column, which keeps neighbouring texts apart.
        auto& f = detail.addField(QString::fromLatin1(c.champ), QRectF(x, 0, c.largeur - 1, 5),
                                  c.montant ? entete.masqueMontant : QString());
        if (c.montant) {
            f.setAlignment(Qt::AlignRight);
            // Remembered so that the totals in the header, footer and summary line up with the
            // amounts. If several columns were marked as amounts, the last one would place them.
            xMontant = x;
            wMontant = c.largeur - 1;
        }
        x += c.largeur;
    }
    // Starts at the fifth column, 16 + 62 + 52 + 28 = 158 in both lists. It also tells apart the
    // two columns titled "Imputation": the second belongs to the original document.
    h.addText(QStringLiteral("Pièce d'origine"), QRectF(colonnes[0].largeur + colonnes[1].largeur + colonnes[2].largeur +
                                                             colonnes[3].largeur,
                                                         y0, 120, 5))
        .setBold(true);
    auto& texteReport = h.addText(QStringLiteral("REPORT"), QRectF(0, y0 + 11, 40, 5));
    texteReport.setBold(true);
    texteReport.setName(QStringLiteral("report"));
    auto& reportMontant = h.addVariable(QStringLiteral("cumul"), report::VariableView::CarriedIn,
                                        QRectF(xMontant, y0 + 11, wMontant, 5), entete.masqueMontant);
    reportMontant.setAlignment(Qt::AlignRight);
    reportMontant.setName(QStringLiteral("reportMontant"));
    h.setHeight(y0 + 17);
    // Nothing is carried into page 1, so both items are hidden there. The handler finds them by
    // name, so these names must stay equal to those given to setName.
    h.setBeforePrint([](report::BandEvent& e) {
        const bool suite = e.pageNumber() > 1;
        e.band().findItem(QStringLiteral("report"))->setVisible(suite);
        e.band().findItem(QStringLiteral("reportMontant"))->setVisible(suite);
    });
    detail.setHeight(5);
    // A page per block of lines: 14 on the first, 13 on each next one.
    report::Group& page = r->addGroup(QStringLiteral("page"), QStringLiteral("PAGE"));
    // A group breaks whenever its value changes, so the rows must arrive with equal PAGE values
    // side by side.
    page.setNewPage(true);
    Band& pied = r->addBand(BandKind::PageFooter);
    pied.setHeight(7);
    auto& aReporter = pied.addText(QStringLiteral("A REPORTER"), QRectF(0, 1, 40, 5));
    aReporter.setBold(true);
    aReporter.setName(QStringLiteral("aReporter"));
    auto& aReporterMontant = pied.addVariable(QStringLiteral("cumul"), report::VariableView::CarriedOut,
                                              QRectF(xMontant, 1, wMontant, 5), entete.masqueMontant);
    aReporterMontant.setAlignment(Qt::AlignRight);
    aReporterMontant.setName(QStringLiteral("aReporterMontant"));
    // The last page ends with the summary's TOTAL, so it carries nothing forward.
    pied.setBeforePrint([](report::BandEvent& e) {
        const bool suite = !e.isLastPage();
        e.band().findItem(QStringLiteral("aReporter"))->setVisible(suite);
        e.band().findItem(QStringLiteral("aReporterMontant"))->setVisible(suite);
    });
    Band& fin = r->addBand(BandKind::Summary);
    fin.addText(QStringLiteral("TOTAL"), QRectF(0, 2, 40, 5)).setBold(true);
    fin.addVariable(QStringLiteral("cumul"), report::VariableView::Current, QRectF(xMontant, 2, wMontant, 5),
                    entete.masqueMontant)
        .setAlignment(Qt::AlignRight);
    fin.addText(QStringLiteral("L'Ordonnateur,"), QRectF(200, 10, 60, 5)).setBold(true);
    fin.addText(ordonnateur, QRectF(200, 16, 80, 5));
    fin.setHeight(24);
    return r;
}

}  // namespace

// The size test spares the last character: "000123" gives "123", "000" gives "0", and a blank text
// gives an empty one.
QString NumeroLiquidationImprime(const QString& numero) {
    QString t = numero.trimmed();
    while (t.size() > 1 && t.front() == QLatin1Char('0')) t.remove(0, 1);
    return t;
}

// The vector holds zero, one or two reports, the mandates first. `fournisseurPlanifie` may be an
// empty function.
std::vector<std::unique_ptr<report::Report>> DocumentsExtourne(
    TdmMain& dm, const SessionContext& contexte, int numero, const QString& etabOrigine,
    const std::function<QString(std::int64_t)>& fournisseurPlanifie) {
    auto& c = dm.MyConnection();
    // Both queries share these values. The reception date is not one of them, so receptions with
    // the same number and sender are listed together.
    const db::NamedValues v{{QStringLiteral("N"), numero},
                            {QStringLiteral("E"), contexte.etablissementId},
                            {QStringLiteral("O"), etabOrigine}};
    // The tail of both SELECTs, from the last column to ORDER BY, so the text put before it must
    // end with a comma. %1 is the document table, aliased X, and %2 an optional extra join. The
    // inner joins leave out a document whose budget line, or that line's account, is not found.
    const QString imputation = QStringLiteral(
        "CONCAT(SR.CODE, ' - ', D.CODE, ' - ', A.CODE, ' - ', CR.NUMERO) AS IMPUTATION FROM %1 X "
        "JOIN RECEPTIONS R ON R.RECEPTION_ID = X.RECEPTION_ID JOIN IMPUTATIONS I ON I.IMPUTATION_ID = X.IMPUTATION_ID "
        "JOIN SERVICES S ON S.SERVICE_ID = I.SERVICE_ID JOIN SERVICES_REFERENCES SR ON SR.SERVICE_REFERENCE_ID = "
        "S.SERVICE_REFERENCE_ID JOIN DOMAINES D ON D.DOMAINE_ID = I.DOMAINE_ID JOIN ACTIVITES A ON A.ACTIVITE_ID = "
        "I.ACTIVITE_ID JOIN COMPTES C ON C.COMPTE_ID = I.COMPTE_ID JOIN COMPTES_REFERENCES CR ON CR.COMPTE_REFERENCE_ID "
        "= C.COMPTE_REFERENCE_ID %2 WHERE R.NUMERO = :N AND R.ETABLISSEMENT_ID = :E AND R.ETAB_ORIGINE = :O "
        "ORDER BY X.NUMERO");
    // The LEFT JOIN keeps a mandate without a supplier in the list, with a null RAISON_SOCIALE
    // that is replaced below.
    auto mandats = db::OpenStatement(
        c,
        QStringLiteral("SELECT X.NUMERO, X.MONTANT, X.SERVCODE, X.COMPTE, X.REFERENCE, X.NO_BORDEREAU, X.NO_MANDAT, "
                       "X.NO_LIQUIDATION, X.MANDAT_EXTOURNE_ID, F.RAISON_SOCIALE, ") +
            imputation.arg(QStringLiteral("MANDATS_EXTOURNES"),
                           QStringLiteral("LEFT JOIN FOURNISSEURS F ON F.FOURNISSEUR_ID = X.FOURNISSEUR_ID")),
        v);
    auto recettes = db::OpenStatement(
        c,
        QStringLiteral("SELECT X.NUMERO, X.MONTANT, X.SERVCODE, X.COMPTE, X.REFERENCE, X.NO_BORDEREAU, X.NO_ORDRE, "
                       "X.DEBITEUR, ") +
            imputation.arg(QStringLiteral("RECETTES_EXTOURNES"), QString()),
        v);
    std::vector<std::unique_ptr<report::Report>> etats;
    // Tested before the page heading and the signatory are read, which are needed only when
    // something prints.
    if (mandats->IsEmpty() && recettes->IsEmpty()) return etats;
    const TEntetePage entete = TEntetePage::Lire(c, contexte.etablissementId);
    const QString ordonnateur = db::ScalarString(
        c, QStringLiteral("SELECT COALESCE(CHEF_ETABLISSEMENT, '') FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = :E"),
        {{QStringLiteral("E"), contexte.etablissementId}});
    const auto texte = [](db::Field& f) { return f.IsNull() ? QString() : f.AsString().trimmed(); };
    // A null amount becomes zero, so every row gives the sum a Currency.
    const auto montant = [](db::Field& f) { return QVariant::fromValue(f.IsNull() ? Currency() : f.AsCurrency()); };

    if (!mandats->IsEmpty()) {
        auto source = std::make_unique<report::TableDataSource>(
            QStringList{"PAGE", "NUMERO", "IMPUTATION", "FOURNISSEUR", "MONTANT", "ORIGINE", "REFERENCE", "NO_BORDEREAU",
                        "NO_MANDAT", "NO_LIQUIDATION"});
        int ligne = 0;
        // `ligne` moves with the cursor and starts again at 0 for the second list, so each list
        // has its own page blocks.
        for (mandats->First(); !mandats->Eof(); mandats->Next(), ++ligne) {
            QString fournisseur = texte(mandats->FieldByName(QStringLiteral("RAISON_SOCIALE")));
            // The planned name is asked for only when the supplier's own name is null or blank.
            if (fournisseur.isEmpty() && fournisseurPlanifie)
                fournisseur = fournisseurPlanifie(mandats->FieldByName(QStringLiteral("MANDAT_EXTOURNE_ID")).AsLargeInt()).trimmed();
            // Values match the source's field names by position, so a field added to that list
            // needs its value at the same rank here.
            source->addRow({PageDeLigne(ligne), texte(mandats->FieldByName(QStringLiteral("NUMERO"))),
                            texte(mandats->FieldByName(QStringLiteral("IMPUTATION"))), fournisseur,
                            montant(mandats->FieldByName(QStringLiteral("MONTANT"))),
                            texte(mandats->FieldByName(QStringLiteral("SERVCODE"))) + QStringLiteral(" - ") +
                                texte(mandats->FieldByName(QStringLiteral("COMPTE"))),
                            texte(mandats->FieldByName(QStringLiteral("REFERENCE"))),
                            texte(mandats->FieldByName(QStringLiteral("NO_BORDEREAU"))),
                            texte(mandats->FieldByName(QStringLiteral("NO_MANDAT"))),
                            NumeroLiquidationImprime(texte(mandats->FieldByName(QStringLiteral("NO_LIQUIDATION"))))});
        }
        // The widths add up to 284, as they do for the revenue orders; widening one column means
        // narrowing another to keep the list as wide.
        etats.push_back(Liste(QStringLiteral("LISTE DES MANDATS D'EXTOURNE"),
                              {{"Numéro", "NUMERO", 16},
                               {"Imputation", "IMPUTATION", 62},
                               {"Fournisseur", "FOURNISSEUR", 52},
                               {"Montant", "MONTANT", 28, true},
                               {"Imputation", "ORIGINE", 30},
                               {"Réf. Liquidation", "REFERENCE", 48},
                               {"No Bord.", "NO_BORDEREAU", 16},
                               {"No Mandat", "NO_MANDAT", 16},
                               {"No Liquid.", "NO_LIQUIDATION", 16}},
                              std::move(source), entete, ordonnateur));
    }
    if (!recettes->IsEmpty()) {
        // The debtor's name is stored with the order, so no planned name is needed. There is no
        // liquidation column either, and its 16 of width goes to the reference: 48 + 16 = 64.
        auto source = std::make_unique<report::TableDataSource>(QStringList{
            "PAGE", "NUMERO", "IMPUTATION", "DEBITEUR", "MONTANT", "ORIGINE", "REFERENCE", "NO_BORDEREAU", "NO_ORDRE"});
        int ligne = 0;
        for (recettes->First(); !recettes->Eof(); recettes->Next(), ++ligne)
            source->addRow({PageDeLigne(ligne), texte(recettes->FieldByName(QStringLiteral("NUMERO"))),
                            texte(recettes->FieldByName(QStringLiteral("IMPUTATION"))),
                            texte(recettes->FieldByName(QStringLiteral("DEBITEUR"))),
                            montant(recettes->FieldByName(QStringLiteral("MONTANT"))),
                            texte(recettes->FieldByName(QStringLiteral("SERVCODE"))) + QStringLiteral(" - ") +
                                texte(recettes->FieldByName(QStringLiteral("COMPTE"))),
                            texte(recettes->FieldByName(QStringLiteral("REFERENCE"))),
                            texte(recettes->FieldByName(QStringLiteral("NO_BORDEREAU"))),
                            texte(recettes->FieldByName(QStringLiteral("NO_ORDRE")))});
        etats.push_back(Liste(QStringLiteral("LISTE DES ORDRES DE RECETTES D'EXTOURNE"),
                              {{"Numéro", "NUMERO", 16},
                               {"Imputation", "IMPUTATION", 62},
                               {"Débiteur", "DEBITEUR", 52},
                               {"Montant", "MONTANT", 28, true},
                               {"Imputation", "ORIGINE", 30},
                               {"Référence ordre de recettes", "REFERENCE", 64},
                               {"No Bord.", "NO_BORDEREAU", 16},
                               {"No Ordre", "NO_ORDRE", 16}},
                              std::move(source), entete, ordonnateur));
    }
    return etats;
}

}  // namespace qor::pilvo::reversals
