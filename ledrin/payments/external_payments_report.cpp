/*
 * Converts the payments read from a file into a table of printable rows, then builds a landscape
 * report with a heading, framed column titles, one detail line per payment and a total. The file
 * type decides how amounts are read and whether the IBAN and BIC or the RIB and bank name are
 * shown. One table of columns places both the titles and the values, so the two cannot drift
 * apart.
 */
#include "ledrin/payments/external_payments_report.h"

#include "framework/bank_identifiers.h"
#include "ledrin/payments/report_rules.h"
#include "platform/report/data_source.h"

namespace qor::ledrin::payments {

using report::Band;
using report::BandKind;

// XML amounts are decimal text; the others are whole numbers of the smallest unit, divided by a
// power of ten. With 2 decimals, "0000012345" becomes 12345 / 100 = 123.45. Unreadable text gives
// zero in both cases. TdmReceptionExterne::Executer makes the same computation when storing, so a
// change here must be made there too, or the print would no longer match what is recorded.
Currency MontantLu(const TPaiementsLus& lus, qsizetype i, int nbDecimales) {
    if (lus.typeFichier == QLatin1String("XML")) return Currency::parseDecimal(lus.montants.value(i)).value_or(Currency());
    std::int64_t diviseur = 1;
    for (int k = 0; k < nbDecimales; ++k) diviseur *= 10;
    return Currency::fromUnits(lus.montants.value(i).toLongLong()).dividedBy(diviseur);
}

std::unique_ptr<report::Report> CreerEtatPaiementsExternes(const TPaiementsLus& lus, const TEntetePage& entete,
                                                           int nbDecimales, QChar zone) {
    const bool sepa = lus.typeFichier == QLatin1String("XML");
    auto lignes = std::make_unique<report::TableDataSource>(
        QStringList{QStringLiteral("REFERENCE"), QStringLiteral("MONTANT"), QStringLiteral("DESTINATAIRE"),
                    QStringLiteral("COMPTE"), QStringLiteral("DOMICILIATION")});
    // The lists of lus are parallel: index i is the same payment in all of them, and each list
    // read here needs at least Nombre() entries.
    for (qsizetype i = 0; i < lus.Nombre(); ++i) {
        const Currency m = MontantLu(lus, i, nbDecimales);
        const QString compte = sepa ? FormaterIBAN(lus.ibans[i])
                                    : (zone == QLatin1Char('E') ? lus.ribs[i] : FormaterRIB(lus.ribs[i]));
        // A payment of no amount prints blank: it will not be kept.
        lignes->addRow({lus.reference1[i].trimmed(), m.isZero() ? QVariant() : QVariant::fromValue(m), lus.noms[i].trimmed(),
                        compte, sepa ? lus.bics[i] : lus.domiciliations[i].trimmed()});
    }

    auto r = std::make_unique<report::Report>();
    r->setTitle(QStringLiteral("Aperçu avant impression des paiements externes"));
    r->setDocumentName(QStringLiteral("Reception paiements externes"));
    r->pageSetup().orientation = report::Orientation::Landscape;
    r->setDataSource(std::move(lignes));
    const QString masque = MasqueMontantEdition();
    // Right edge of the last column, 232 + 52; the total's rule is drawn to it.
    constexpr double largeur = 284;

    Band& tete = AjouterEntetePage(*r, entete, QStringLiteral("PAIEMENTS EXTERNES EN ATTENTE DE RECEPTION"),
                                   QStringLiteral("Exercice "), TStyleEntete::AcademieDe);
    const qsizetype n = lus.Nombre();
    // Both texts stand at the heading's present bottom edge, so the height must be enlarged after
    // they are placed, not before.
    tete.addText(QStringLiteral("ETABLISSEMENT : ") + lus.etablissementId, QRectF(0, tete.height(), 140, 5));
    // None or one takes the singular: "0 VIREMENT", "1 VIREMENT", "2 VIREMENTS".
    tete.addText(QString::number(n) + (n < 2 ? QStringLiteral(" VIREMENT") : QStringLiteral(" VIREMENTS")),
                 QRectF(150, tete.height(), 134, 5))
        .setAlignment(Qt::AlignRight);
    tete.setHeight(tete.height() + 6);

    Band& titres = r->addBand(BandKind::ColumnHeader);
    struct Colonne {
        const char *titre, *champ;
        double x, w;
    };
    // Each column starts 1 mm after the end of the one before: 0 + 62, then 63. The titles hold
    // accents and are decoded as UTF-8, while the field names must match those of the data source
    // above.
    const Colonne colonnes[] = {{"Référence", "REFERENCE", 0, 62},
                                {"Montant", "MONTANT", 63, 32},
                                {"Destinataire", "DESTINATAIRE", 96, 62},
                                {"N° Compte", "COMPTE", 159, 72},
                                {"Domiciliation", "DOMICILIATION", 232, 52}};
    for (const Colonne& c : colonnes) {
        auto& t = titres.addText(QString::fromUtf8(c.titre), QRectF(c.x, 0, c.w, 5));
        t.setBold(true);
        t.setAlignment(Qt::AlignHCenter);
        t.setFrame(report::Frame::all());
    }
    titres.setHeight(6);

    Band& ligne = r->addBand(BandKind::Detail);
    for (const Colonne& c : colonnes) {
        const bool montant = QLatin1String(c.champ) == QLatin1String("MONTANT");
        // The value is inset by 1 mm on each side so that it stays clear of the edges of the
        // title's frame.
        auto& f = ligne.addField(QString::fromLatin1(c.champ), QRectF(c.x + 1, 0, c.w - 2, 4.5), montant ? masque : QString());
        if (montant) f.setAlignment(Qt::AlignRight | Qt::AlignTop);
    }
    ligne.setHeight(5);
    // The row that follows the page's first 19 is ruled, where the paper forms expect it.
    RegleApresLignesDeLaPage(ligne, largeur, 19);

    r->addSum(QStringLiteral("total"), QStringLiteral("MONTANT"));
    Band& resume = r->addBand(BandKind::Summary);
    resume.setHeight(7);
    resume.addLine(QLineF(0, 0.5, largeur, 0.5));
    resume.addText(QStringLiteral("TOTAL"), QRectF(1, 1, 60, 4.5)).setBold(true);
    // Takes the position and width of the amount field, 63 + 1 and 32 - 2, so that the total lines
    // up under the amounts. The name must be that given to addSum.
    auto& total = resume.addVariable(QStringLiteral("total"), report::VariableView::Current, QRectF(64, 1, 30, 4.5), masque);
    total.setAlignment(Qt::AlignRight | Qt::AlignTop);
    total.setBold(true);
    return r;
}

}  // namespace qor::ledrin::payments
