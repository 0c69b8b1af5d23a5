/*
 * Turns the table built by TdmVisuBrouillard into a printable report. The rows are first copied
 * into a data source with two computed columns, a page number and a group number, which drive the
 * page breaks and the state titles. The bands are then laid out on one shared set of column edges,
 * so headings, details and the final balance line up. The last row is kept out of the details and
 * printed in the summary, so the table must arrive complete and in order.
 */
#include "ledrin/budget_exchange/draft_card_report.h"

#include <QVariant>

#include "framework/report_heading.h"
#include "platform/report/data_source.h"

namespace qor::ledrin::budget_exchange {

namespace {

using report::Band;
using report::BandKind;
using report::ComputedValue;
using report::RenderContext;

// The comparisons are with the exact state texts set in RemplirBrouillard; a wording changed there
// must be changed here too. Any other state, such as the empty one of the carry-over, gives an
// empty title.
QString titreEtat(const QString& etat) {
    if (etat == QStringLiteral("Journal général")) return QStringLiteral("Ecritures du journal général");
    if (etat == QStringLiteral("Validée")) return QStringLiteral("Ecritures du journal général en attente d'édition");
    if (etat == QLatin1String("Brouillard")) return QStringLiteral("Brouillard des écritures");
    return QString();
}

}  // namespace

std::unique_ptr<report::Report> CreerEtatBrouillard(const std::vector<TLigneBrouillard>& lignes, const Tcompte& compte,
                                                    const TEntetePage& entete) {
    auto r = std::make_unique<report::Report>();
    r->setTitle(QStringLiteral("Aperçu avant impression du brouillard de la fiche de compte"));
    r->setDocumentName(QStringLiteral("Brouillard fiche de compte"));
    r->pageSetup().margins = QMarginsF(6.35, 6.35, 6.35, 6.35);
    QFont police = r->defaultFont();
    police.setPointSizeF(8);
    r->setDefaultFont(police);

    // Every row but the balance; "page" numbers the pages of 22 rows, "groupe" a run of one state
    // within a page (a state that comes back later starts a group of its own).
    auto source = std::make_unique<report::TableDataSource>(
        QStringList{"dateEcriture", "Ecriture", "Ligne", "reference", "Contrepartie", "debit", "credit", "soldeD",
                    "soldeC", "Etat", "page", "groupe"});
    // The empty case is tested first because size() is unsigned: 0 - 1 would wrap to a huge count
    // and the loop would read past the end.
    const std::size_t n = lignes.empty() ? 0 : lignes.size() - 1;
    int groupe = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const TLigneBrouillard& l = lignes[i];
        // The group changes with the state and also at each page start. Row index 22 opens page 1
        // with a new group even when the state is unchanged, so the title is printed again at the
        // top of that page.
        if (i > 0 && (l.etat != lignes[i - 1].etat || i % kLignesParPageBrouillard == 0)) ++groupe;
        source->addRow({l.date.isValid() ? QVariant(entete.Date(l.date)) : QVariant(), l.ecriture, l.ligne, l.reference,
                        l.contrepartie, QVariant::fromValue(l.debit), QVariant::fromValue(l.credit),
                        QVariant::fromValue(l.soldeD), QVariant::fromValue(l.soldeC), l.etat,
                        static_cast<int>(i / kLignesParPageBrouillard), groupe});
    }
    r->setDataSource(std::move(source));
    const QString masque = MasqueMontantEdition();
    // Nine edges bound eight columns. Column 4, for instance, runs from 92 to 117 and is 25 wide.
    // The header, detail and summary bands take their positions from here, so moving one edge
    // moves the column in all three.
    constexpr double x[] = {0, 17, 35, 70, 92, 117, 142, 167, 197};
    auto colonne = [&](int i, double y, double h) { return QRectF(x[i], y, x[i + 1] - x[i], h); };

    Band& tete = r->addBand(BandKind::PageHeader);
    tete.addText(QStringLiteral("ACADEMIE : ") + entete.academie, QRectF(0, 0, 120, 4));
    tete.addText(QStringLiteral("EXERCICE : ") + QString::number(entete.exercice), QRectF(147, 0, 50, 4))
        .setAlignment(Qt::AlignRight);
    tete.addText(QStringLiteral("ETABLISSEMENT : ") + entete.Etablissement(), QRectF(0, 5, 140, 4));
    auto& page = tete.addSystem(report::SystemValue::PageNumber, QRectF(147, 5, 50, 4));
    page.setPrefix(QStringLiteral("PAGE : "));
    page.setAlignment(Qt::AlignRight);
    tete.addText(QStringLiteral("Brouillard de la fiche de compte: ") + compte.numero + QStringLiteral(" - ") +
                     compte.libelle,
                 QRectF(0, 11, 140, 5))
        .setBold(true);
    tete.addText(QStringLiteral("DATE : ") + entete.DateTravailTexte(), QRectF(147, 11, 50, 4))
        .setAlignment(Qt::AlignRight);
    const QStringList titres{"Date",          "Numéro",         "Référence",      "Contrepartie",
                             "Montant débit", "Montant crédit", "Solde débiteur", "Solde créditeur"};
    for (int i = 0; i < 8; ++i) {
        auto& t = tete.addText(titres[i], colonne(i, 18, 4));
        t.setBold(true);
        if (i >= 4) t.setAlignment(Qt::AlignRight);
    }
    tete.addLine(QLineF(0, 23, 197, 23));
    tete.setHeight(24);

    // A page of 22 rows, closed by a rule.
    report::Group& pages = r->addGroup(QStringLiteral("page"), QStringLiteral("page"));
    pages.setNewPage(true);
    pages.footer().addLine(QLineF(0, 0.5, 197, 0.5));
    pages.footer().setHeight(1);

    // Grouped on the computed number and not on the state itself, so that two separate runs of the
    // same state each keep their own title.
    report::Group& etats = r->addGroup(QStringLiteral("etat"), QStringLiteral("groupe"));
    Band& titreGroupe = etats.header();
    titreGroupe.addComputed([](const RenderContext& c) { return ComputedValue{titreEtat(c.text("Etat"))}; },
                            QRectF(0, 0.5, 140, 4))
        .setBold(true);
    titreGroupe.setHeight(5);
    // The carry-over has no state and sits alone in group 0 when entries follow, since their state
    // differs from its empty one. Its title band is hidden instead of leaving a blank strip.
    titreGroupe.setBeforePrint([](report::BandEvent& e) { e.band().setVisible(!e.text("Etat").isEmpty()); });

    Band& ligne = r->addBand(BandKind::Detail);
    ligne.addField(QStringLiteral("dateEcriture"), colonne(0, 0, 4));
    ligne.addComputed(
        [](const RenderContext& c) {
            // The entry number and line number are joined, 125 and 3 giving "125-3". A row without
            // an entry number shows the line number alone, without a leading dash.
            const QString e = c.text("Ecriture");
            return ComputedValue{e.isEmpty() ? c.text("Ligne") : e + QLatin1Char('-') + c.text("Ligne")};
        },
        colonne(1, 0, 4));
    auto& reference = ligne.addField(QStringLiteral("reference"), colonne(2, 0, 4));
    // A long reference wraps onto further lines instead of being cut at the column width of 35.
    reference.setWordWrap(true);
    reference.setStretch(true);
    ligne.addField(QStringLiteral("Contrepartie"), colonne(3, 0, 4));
    const QStringList montants{"debit", "credit", "soldeD", "soldeC"};
    for (int i = 0; i < 4; ++i) ligne.addField(montants[i], colonne(4 + i, 0, 4), masque).setAlignment(Qt::AlignRight);
    ligne.setHeight(4.5);

    Band& fin = r->addBand(BandKind::Summary);
    // The label spans the reference and counterpart columns, from 35 to 92, and ends where the
    // first amount column begins.
    fin.addText(QStringLiteral("Nouveau solde"), QRectF(x[2], 1.5, x[4] - x[2], 4)).setBold(true);
    if (!lignes.empty()) {
        const TLigneBrouillard& s = lignes.back();
        const Currency valeurs[] = {s.debit, s.credit, s.soldeD, s.soldeC};
        for (int i = 0; i < 4; ++i) {
            const Currency v = valeurs[i];
            // The amount is captured by value: the function stays in the report, which is returned
            // to the caller and may be rendered after `lignes` is gone.
            fin.addComputed([v](const RenderContext&) { return ComputedValue{v}; }, colonne(4 + i, 1.5, 4), masque)
                .setAlignment(Qt::AlignRight);
        }
    }
    fin.setHeight(7);
    return r;
}

}  // namespace qor::ledrin::budget_exchange
