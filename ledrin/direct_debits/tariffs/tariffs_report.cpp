/*
 * Copies the open tariff list into an in-memory table, then lays out bands that refer to the
 * table's columns by name. Page breaks are settled while copying: the PAGE value computed for a
 * row is what the page group later breaks on. The query is read from its first row to its end and
 * left there.
 */
#include "ledrin/direct_debits/tariffs/tariffs_report.h"

#include "framework/tools.h"
#include "platform/report/data_source.h"

namespace qor::ledrin::direct_debits::tariffs {

using report::Band;
using report::BandKind;

namespace {
// Tied to the band heights set below: 41 details of 5.5 take 225.5, and with the group's header of
// 17 and footer of 2 a block is 244.5 high, before the page heading. Raising one of these heights
// means lowering this number.
constexpr int kLignesParPage = 41;
}  // namespace

std::unique_ptr<report::Report> CreerEtatTarifs(const TEntetePage& entete, db::Query& liste) {
    // PAGE keys each establishment's blocks of 41 lines: a block starts a page under the
    // establishment's heading and ends with the closing rule. TITRE_CAT is empty for an establishment
    // without income categories, which so prints no category column.
    auto source = std::make_unique<report::TableDataSource>(QStringList{QStringLiteral("PAGE"), QStringLiteral("ETAB"),
                                                                        QStringLiteral("TITRE_CAT"), QStringLiteral("QUALITE"),
                                                                        QStringLiteral("MONTANT"), QStringLiteral("CATEGORIE")});
    QString etablissement;
    // The rank restarts when the establishment code changes, so the list has to arrive grouped by
    // establishment. A code coming back later would start again at block 0 and reuse a key already
    // given.
    int rang = 0;
    for (liste.First(); !liste.Eof(); liste.Next()) {
        const QString e = liste.Fields(0).AsString();
        if (e != etablissement) {
            etablissement = e;
            rang = 0;
        }
        const bool categories = liste.Fields(6).AsString() == QLatin1String("O");
        // A missing amount prints as 0 here, unlike the window's empty cell.
        const QString montant = liste.Fields(9).AsString().trimmed() == QLatin1String("O") ? QStringLiteral("A saisir")
                                                                                          : MontantToStr(liste.Fields(4).AsCurrency());
        // Integer division numbers the blocks: ranks 0 to 40 give "0750002B/0", rank 41, the 42nd
        // row, gives "0750002B/1". The increment comes after the use, so the first row has rank 0.
        source->addRow({e + QLatin1Char('/') + QString::number(rang++ / kLignesParPage), e + QStringLiteral(" - ") + liste.Fields(5).AsString(),
                        categories ? QStringLiteral("CATEGORIE DE REVENUS") : QString(), liste.Fields(2).AsString(), montant,
                        categories ? liste.Fields(3).AsString() : QString()});
    }
    auto r = std::make_unique<report::Report>();
    r->setTitle(QString::fromUtf8("Aperçu avant impression de la tarification des prélèvements d'avance"));
    r->setDocumentName(QStringLiteral("Tarification des prelevements"));
    r->setDataSource(std::move(source));
    AjouterEntetePage(*r, entete, QStringLiteral("TARIFICATION DES PRELEVEMENTS D'AVANCE"), QStringLiteral("Exercice : "),
                      TStyleEntete::AcademieDe);
    auto& page = r->addGroup(QStringLiteral("page"), QStringLiteral("PAGE"));
    page.setNewPage(true);
    Band& h = page.header();
    h.addText(QStringLiteral("Etablissement : "), QRectF(0, 2, 30, 5)).setBold(true);
    h.addField(QStringLiteral("ETAB"), QRectF(30, 2, 160, 5)).setBold(true);
    h.addText(QStringLiteral("QUALITE"), QRectF(0, 10, 90, 5)).setBold(true);
    h.addText(QStringLiteral("MONTANT"), QRectF(95, 10, 30, 5)).setBold(true);
    h.addField(QStringLiteral("TITRE_CAT"), QRectF(135, 10, 60, 5)).setBold(true);
    h.addLine(QLineF(0, 15.5, 190, 15.5));
    h.setHeight(17);
    page.footer().addLine(QLineF(0, 0.5, 190, 0.5));
    page.footer().setHeight(2);
    Band& d = r->addBand(BandKind::Detail);
    // The left edges 0, 95 and 135 repeat those of the titles in the group's header; a column
    // moves only if both are changed.
    d.addField(QStringLiteral("QUALITE"), QRectF(0, 0, 90, 5));
    d.addField(QStringLiteral("MONTANT"), QRectF(95, 0, 30, 5)).setAlignment(Qt::AlignRight);
    d.addField(QStringLiteral("CATEGORIE"), QRectF(135, 0, 60, 5));
    d.setHeight(5.5);
    return r;
}

}  // namespace qor::ledrin::direct_debits::tariffs
