/*
 * Builds the printed list from the checked lines: a table gets one row per line, a page group
 * repeats the column titles, and the detail and summary bands read the table by field name. One
 * array of columns drives both the titles and the detail fields, so the two stay aligned. Page
 * numbers, signs and state texts are worked out while the rows are filled; the bands only place
 * them.
 */
#include "pilvo/external/revenues/revenue_reception_report.h"

#include <QFont>

#include "framework/tools.h"
#include "platform/report/data_source.h"

namespace qor::pilvo::external {

using report::Band;
using report::BandKind;

namespace {

// `champ` must be one of the names given to the data source below. `droite` right-aligns the value
// only; every title is centred.
struct Colonne {
    const char* titre;
    const char* champ;
    double x, largeur;
    bool droite;
};

// Each column starts where the previous one ends, and the last ends at 228 + 56 = 284, the width
// also used by the rule and the closing note.
const Colonne kColonnes[] = {{"Facture", "FACTURE", 0, 32, false},       {"Avoir", "AVOIR", 32, 16, false},
                             {"Imputation", "IMPUTATION", 48, 80, false}, {"Montant", "MONTANT", 128, 30, true},
                             {"Débiteur", "DEBITEUR", 158, 70, false},     {"Etat", "ETAT", 228, 56, false}};

}  // namespace

std::unique_ptr<report::Report> EditionListeReception(const std::vector<TObjFact>& lignes, const TEntetePage& entete) {
    const QString titre = QStringLiteral("Liste des recettes externes réceptionnées");
    auto r = std::make_unique<report::Report>();
    r->setTitle(titre);
    r->setDocumentName(titre);
    r->pageSetup().orientation = report::Orientation::Landscape;
    r->pageSetup().margins = QMarginsF(6.35, 6.35, 6.35, 6.35);
    QFont police = r->defaultFont();
    police.setPointSizeF(8);
    r->setDefaultFont(police);

    // The amount is kept signed and exact for the total; its text is the screen's (blank when zero).
    auto source = std::make_unique<report::TableDataSource>(
        QStringList{QStringLiteral("PAGE"), QStringLiteral("FACTURE"), QStringLiteral("AVOIR"),
                    QStringLiteral("IMPUTATION"), QStringLiteral("MONTANT"), QStringLiteral("SIGNE"),
                    QStringLiteral("DEBITEUR"), QStringLiteral("ETAT"), QStringLiteral("FIN_PAGE")});
    int n = 0;
    for (const TObjFact& f : lignes) {
        // Rejected lines are listed and totalled like the others. An invoice of 100 and a credit
        // note of 30 give 100 and -30, so a total of 70.
        const Currency signe = f.EstAvoir() ? -f.montant : f.montant;
        // The values must follow the order of the names above. With 30 lines, indexes 0 to 24 get
        // PAGE 0 and 25 to 29 get PAGE 1; only index 24 has FIN_PAGE true, as (24 + 1) % 25 is 0.
        source->addRow({n / kLignesParPageReception, f.facture,
                        f.EstAvoir() ? QString::number(f.avoir) : QString(), f.Imputation(),
                        signe.isZero() ? QString() : MontantToStr(signe), QVariant::fromValue(signe), f.debiteur,
                        TexteImpressionEtat(f.etat), (n + 1) % kLignesParPageReception == 0});
        ++n;
    }
    r->setDataSource(std::move(source));

    AjouterEntetePage(*r, entete,
                      QStringLiteral("LISTE DES RECETTES EXTERNES RECEPTIONNEES au ") + entete.DateTravailTexte(),
                      QStringLiteral("Exercice : "), TStyleEntete::AcademieDe);

    // A page holds a fixed number of lines: each block of them is a group that starts its own page.
    report::Group& page = r->addGroup(QStringLiteral("Page"), QStringLiteral("PAGE"));
    page.setNewPage(true);
    for (const Colonne& c : kColonnes) {
        auto& t = page.header().addText(QString::fromUtf8(c.titre), QRectF(c.x, 1, c.largeur, 5));
        t.setBold(true);
        t.setFrame(report::Frame::all());
        t.setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    }
    page.header().setHeight(7);

    Band& d = r->addBand(BandKind::Detail);
    for (const Colonne& c : kColonnes) {
        auto& f = d.addField(QString::fromLatin1(c.champ), QRectF(c.x + 1, 0.5, c.largeur - 2, 4.5));
        if (c.droite) f.setAlignment(Qt::AlignRight | Qt::AlignTop);
    }
    auto& trait = d.addLine(QLineF(0, 5.5, 284, 5.5));
    trait.setName(QStringLiteral("trait"));
    d.setHeight(6);
    // The handler keeps a reference to the rule, so the rule must stay in the band for as long as
    // the report can print.
    d.setBeforePrint([&trait](report::BandEvent& e) { trait.setVisible(e.value(QStringLiteral("FIN_PAGE")).toBool()); });

    // Sums SIGNE because MONTANT holds formatted text, blank for a zero amount.
    r->addSum(QStringLiteral("Total"), QStringLiteral("SIGNE"));
    Band& s = r->addBand(BandKind::Summary);
    s.addText(QStringLiteral("Total général : "), QRectF(60, 2, 66, 5)).setAlignment(Qt::AlignRight | Qt::AlignTop);
    auto& total = s.addComputed(
        [](const report::RenderContext& c) -> report::ComputedValue {
            return MontantToStr(c.variable(QStringLiteral("Total")));
        },
        QRectF(128, 2, 30, 5));
    total.setAlignment(Qt::AlignRight | Qt::AlignTop);
    total.setBold(true);
    s.addText(QStringLiteral("Les recettes dont l'état est \" Pièce d'origine manquante \" ou \" Avoir sur facture "
                             "définitive \" sont rejetées."),
              QRectF(0, 9, 284, 5));
    s.setHeight(15);
    return r;
}

}  // namespace qor::pilvo::external
