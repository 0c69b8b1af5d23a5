/*
 * Turns the refunds of one establishment into text rows and lays out their print, with the total
 * in the footer of the establishment's group. The rows must come with equal settlement dates next
 * to each other, since a date is left blank only when it repeats that of the row before. The total
 * is summed while the rows are filled and then printed as fixed text.
 */
#include "ledrin/direct_debits/history/refund_history_report.h"

#include "framework/tools.h"
#include "platform/report/data_source.h"

namespace qor::ledrin::direct_debits::history {

using report::Band;
using report::BandKind;

namespace {
// Counts rows, not measured height: it sets both the PAGE number of a row and how often a date is
// repeated.
constexpr int kLignesParPage = 41;
}  // namespace

std::unique_ptr<report::Report> CreerEtatRemboursements(const TEntetePage& entete, const QString& etablissement,
                                                        const QString& nom, const std::vector<LigneRemboursement>& lignes) {
    auto source = std::make_unique<report::TableDataSource>(QStringList{QStringLiteral("PAGE"), QStringLiteral("ETAB"),
                                                                        QStringLiteral("ECHEANCE"), QStringLiteral("DEBITEUR"),
                                                                        QStringLiteral("MONTANT")});
    Currency total;
    QDate precedente;
    int rang = 0;
    for (const auto& l : lignes) {
        // A settlement date once for its refunds (again every 41 lines, about a page).
        const bool debutPage = rang % kLignesParPage == 0;
        // `rang` goes up only after `debutPage` was taken from it. Rows 0 to 40 get PAGE 0; row 41
        // gets PAGE 1 and shows its date even when row 40 has the same one.
        source->addRow({QString::number(rang++ / kLignesParPage), etablissement + QStringLiteral(" - ") + nom,
                        l.reglement == precedente && !debutPage ? QString() : l.reglement.toString(QStringLiteral("dd/MM/yyyy")),
                        l.debiteur, MontantToStr(l.montant)});
        // Kept for blanked rows as well, so a run of equal dates is compared row by row.
        precedente = l.reglement;
        total += l.montant;
    }
    auto r = std::make_unique<report::Report>();
    r->setTitle(QString::fromUtf8("Aperçu avant impression des remboursements effectués"));
    r->setDocumentName(QStringLiteral("Historique remboursements"));
    QFont police = r->defaultFont();
    police.setPointSizeF(8);
    r->setDefaultFont(police);
    r->setDataSource(std::move(source));
    AjouterEntetePage(*r, entete, QStringLiteral("REMBOURSEMENTS EFFECTUES"), QStringLiteral("Exercice : "), TStyleEntete::AcademieDe);
    // ETAB holds the same text in each row, so there is one group, and the total of all rows is
    // also the total of that group.
    report::Group& e = r->addGroup(QStringLiteral("etablissement"), QStringLiteral("ETAB"));
    e.setKeepTogether(true);
    e.header().addText(QStringLiteral("ETABLISSEMENT :"), QRectF(0, 1, 30, 4)).setBold(true);
    e.header().addField(QStringLiteral("ETAB"), QRectF(30, 1, 150, 4)).setBold(true);
    e.header().addText(QString::fromUtf8("Echéance"), QRectF(0, 7, 25, 4)).setBold(true);
    e.header().addText(QString::fromUtf8("Débiteur"), QRectF(27, 7, 120, 4)).setBold(true);
    // Title, amounts and total share the same left edge, width and right alignment, so they line
    // up in one column.
    auto& m = e.header().addText(QStringLiteral("Montant"), QRectF(150, 7, 40, 4));
    m.setBold(true);
    m.setAlignment(Qt::AlignRight | Qt::AlignTop);
    e.header().setHeight(12);
    e.footer().addText(QStringLiteral("Total :"), QRectF(100, 1, 40, 4)).setBold(true);
    auto& t = e.footer().addText(MontantToStr(total), QRectF(150, 1, 40, 4));
    t.setBold(true);
    t.setAlignment(Qt::AlignRight | Qt::AlignTop);
    e.footer().setHeight(6);
    // Each page closed by a rule.
    Band& pied = r->addBand(BandKind::PageFooter);
    pied.addLine(QLineF(0, 0.5, 190, 0.5));
    pied.setHeight(1.5);
    Band& d = r->addBand(BandKind::Detail);
    d.addField(QStringLiteral("ECHEANCE"), QRectF(0, 0, 25, 4));
    d.addField(QStringLiteral("DEBITEUR"), QRectF(27, 0, 120, 4));
    d.addField(QStringLiteral("MONTANT"), QRectF(150, 0, 40, 4)).setAlignment(Qt::AlignRight | Qt::AlignTop);
    d.setHeight(4.5);
    return r;
}

}  // namespace qor::ledrin::direct_debits::history
