/*
 * Lays out the pending documents as a printable report and hands it to the caller without printing
 * it. The rows are first copied, already formatted, into a table source; the bands then name that
 * table's columns, so a column name has to agree in both places. One array of columns drives both
 * the titles and the detail fields, which keeps them aligned. The total is summed from a separate
 * numeric column, since the printed amount is text.
 */
#include "pilvo/external/revenues/revenue_pending_report.h"

#include <QFont>

#include "framework/tools.h"
#include "platform/report/data_source.h"

namespace qor::pilvo::external {

using report::Band;
using report::BandKind;

namespace {

struct Colonne {
    const char* titre;
    const char* champ;
    double x, largeur;
    bool droite;
};

// Each x is the previous x plus its width (24 + 14 = 38, 38 + 46 = 84), and the last column ends
// at 174 + 16 = 190, the width of the closing rule. Widening one column means shifting all those
// after it.
const Colonne kColonnes[] = {{"N° facture", "FACTURE", 0, 24, false},   {"N° Avoir", "AVOIR", 24, 14, false},
                             {"Imputation", "IMPUTATION", 38, 46, false}, {"Montant", "MONTANT", 84, 24, true},
                             {"Débiteur", "DEBITEUR", 108, 40, false},    {"Etat", "ETAT", 148, 16, false},
                             {"Nb Pj.", "NB_PJ", 164, 10, true},          {"Extourne", "EXTOURNE", 174, 16, false}};

}  // namespace

std::unique_ptr<report::Report> EditionRecExtEnAttente(const std::vector<TLigneRecExtAttente>& lignes,
                                                       const TEntetePage& entete, const QString& selection,
                                                       const QString& tri) {
    auto r = std::make_unique<report::Report>();
    r->setTitle(QStringLiteral("Aperçu/Impression de l'état des recettes en attente"));
    r->setDocumentName(QStringLiteral("Recettes externes en attente"));
    QFont police = r->defaultFont();
    police.setPointSizeF(8);
    r->setDefaultFont(police);

    auto source = std::make_unique<report::TableDataSource>(
        QStringList{QStringLiteral("DOCUMENT"), QStringLiteral("FACTURE"), QStringLiteral("AVOIR"),
                    QStringLiteral("IMPUTATION"), QStringLiteral("MONTANT"), QStringLiteral("SIGNE"),
                    QStringLiteral("DEBITEUR"), QStringLiteral("ETAT"), QStringLiteral("NB_PJ"),
                    QStringLiteral("EXTOURNE")});
    // DOCUMENT is the group key: invoice F12 gives "F12(0)" and its credit note 3 "F12(3)", so the
    // two stay separate groups. Values follow the order of the column names above. Rows are
    // printed in the order received.
    for (const TLigneRecExtAttente& l : lignes)
        source->addRow({l.facture + QStringLiteral("(%1)").arg(l.avoir), l.facture,
                        l.avoir == 0 ? QString() : QString::number(l.avoir), l.imputation,
                        MontantToStr(l.montantImpression), QVariant::fromValue(l.montantImpression), l.debiteur,
                        l.etat == QLatin1String("M") ? QStringLiteral("A modifier") : QStringLiteral("Admis"),
                        l.nbPieces, l.surExtourne ? QStringLiteral("Oui") : QString()});
    r->setDataSource(std::move(source));

    AjouterEntetePage(*r, entete, QStringLiteral("LISTE DES RECETTES EXTERNES EN ATTENTE au ") + entete.DateTravailTexte(),
                      QStringLiteral("Exercice : "), TStyleEntete::AcademieDeAdresse);
    Band& choix = r->addBand(BandKind::Title);
    if (!selection.isEmpty()) choix.addText(QStringLiteral("Sélection : ") + selection, QRectF(0, 0, 190, 4.5));
    choix.addText(QStringLiteral("Tri : ") + tri, QRectF(0, 5, 190, 4.5));
    choix.setHeight(11);

    Band& titres = r->addBand(BandKind::ColumnHeader);
    for (const Colonne& c : kColonnes) {
        auto& t = titres.addText(QString::fromUtf8(c.titre), QRectF(c.x, 1, c.largeur, 5));
        t.setBold(true);
        t.setFrame(report::Frame::all());
        t.setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    }
    titres.setHeight(7);

    report::Group& g = r->addGroup(QStringLiteral("Document"), QStringLiteral("DOCUMENT"));
    g.setKeepTogether(true);
    Band& d = r->addBand(BandKind::Detail);
    for (const Colonne& c : kColonnes) {
        // Inset by 1 on both sides, so a column 24 wide holds 22 of text and neighbouring values
        // do not touch.
        auto& f = d.addField(QString::fromLatin1(c.champ), QRectF(c.x + 1, 0.5, c.largeur - 2, 4.5));
        if (c.droite) f.setAlignment(Qt::AlignRight | Qt::AlignTop);
    }
    d.setHeight(5);

    r->addSum(QStringLiteral("Total"), QStringLiteral("SIGNE"));
    Band& s = r->addBand(BandKind::Summary);
    s.addText(QStringLiteral("Total général"), QRectF(38, 2, 46, 5)).setBold(true);
    // Placed at 84 with width 24, exactly under the Montant column. "Total" is the name given to
    // addSum.
    auto& total = s.addComputed(
        [](const report::RenderContext& c) -> report::ComputedValue {
            return MontantToStr(c.variable(QStringLiteral("Total")));
        },
        QRectF(84, 2, 24, 5));
    total.setAlignment(Qt::AlignRight | Qt::AlignTop);
    total.setBold(true);
    s.setHeight(8);

    // The closing rule of every page but the last.
    Band& pied = r->addBand(BandKind::PageFooter);
    auto& trait = pied.addLine(QLineF(0, 1, 190, 1));
    pied.setHeight(3);
    // The handler keeps a reference to the line and runs at print time, so the line must live as
    // long as its band.
    pied.setBeforePrint([&trait](report::BandEvent& e) { trait.setVisible(!e.isLastPage()); });
    return r;
}

}  // namespace qor::pilvo::external
