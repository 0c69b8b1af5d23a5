/*
 * Builds the printed list of external revenues, either those awaiting transfer or those of one
 * transfer, as a landscape report with one row per instalment and a total per convention.
 * EditionRecExt first flattens what the data module returns into a table held in memory, then lays
 * the page header, column titles, detail rows and group footer over it. The bands find their
 * values by column name, so a name has to be the same in the source, in the column table and in
 * the sum.
 */
#include "pilvo/external/recext/recext_report.h"

#include <QFont>

#include "platform/report/data_source.h"

namespace qor::pilvo::external {

using report::Band;
using report::BandKind;

namespace {

// One entry serves both the title and the field beneath it, so moving a column here moves the two
// together. champ must name a column of the data source, and montant marks the amounts, which are
// right-aligned and masked.
struct Colonne {
    const char* titre;
    const char* champ;
    double x, largeur;
    bool montant;
};

// Each column begins where the one before it ends, for example 34 + 64 = 98, and the last ends at
// 251 + 33 = 284, the length of the line drawn under each group.
const Colonne kColonnes[] = {{"Convention - avenant", "CLE", 0, 34, false},
                             {"Débiteur", "DEBITEUR", 34, 64, false},
                             {"Fin de conv.", "FIN", 98, 20, false},
                             {"Référence", "REFERENCE", 118, 56, false},
                             {"Compte", "COMPTE", 174, 22, false},
                             {"Echéance", "ECHEANCE", 196, 22, false},
                             {"Montant échéance", "MONTANT_ECHEANCE", 218, 33, true},
                             {"Montant", "MONTANT", 251, 33, true}};

}  // namespace

std::unique_ptr<report::Report> EditionRecExt(TdmVisuTransfertRecExt& dm, std::int64_t transfertId,
                                              const TEntetePage& entete) {
    // A negative id asks for the pending revenues. It is passed on unchanged to EnsembleEdition,
    // and here it selects the wording of the titles.
    const bool attente = transfertId < 0;
    auto r = std::make_unique<report::Report>();
    r->setTitle(QStringLiteral("Aperçu/Impression de l'état "));
    r->setDocumentName(attente ? QStringLiteral("Recettes externes en attente de tranfert")
                               : QStringLiteral("Recettes externes transferees"));
    r->pageSetup().orientation = report::Orientation::Landscape;
    r->pageSetup().margins = QMarginsF(6.35, 6.35, 6.35, 6.35);
    QFont police = r->defaultFont();
    police.setPointSizeF(8);
    r->setDefaultFont(police);

    // The convention's values print on its first instalment only; its amount is the instalments' sum.
    auto source = std::make_unique<report::TableDataSource>(
        QStringList{QStringLiteral("GROUPE"), QStringLiteral("CLE"), QStringLiteral("DEBITEUR"), QStringLiteral("FIN"),
                    QStringLiteral("REFERENCE"), QStringLiteral("COMPTE"), QStringLiteral("ECHEANCE"),
                    QStringLiteral("MONTANT_ECHEANCE"), QStringLiteral("MONTANT")});
    // The report breaks its groups on this number and not on CLE, because CLE is blank after a
    // convention's first row and would start a new group there.
    int groupe = 0;
    for (const TLigneRecExt& l : dm.EnsembleEdition(transfertId)) {
        const std::vector<TEcheanceRecExt> echeances = dm.Echeances(l);
        // The sum is made before any row is added, since the first row already shows it.
        // Instalments of 100 and 50 give a first row with 100 and 150, then a second with 50 and
        // an empty amount.
        Currency total;
        for (const TEcheanceRecExt& e : echeances) total += e.montant;
        bool premier = true;
        for (const TEcheanceRecExt& e : echeances) {
            // The amendment number is padded to two digits: 3 gives "03".
            const QString cle = l.convention.trimmed() + QLatin1Char(' ') + QStringLiteral("%1").arg(l.avenant, 2, 10, QLatin1Char('0'));
            // The values follow the order of the column names given to the source. A convention
            // without instalments adds no row and so does not appear in the list.
            source->addRow({groupe, premier ? cle : QString(), premier ? l.debiteur : QString(),
                            premier && l.fin ? QStringLiteral("Oui") : QString(), premier ? l.reference : QString(),
                            premier ? l.compte4 : QString(), e.date, QVariant::fromValue(e.montant),
                            premier ? QVariant::fromValue(total) : QVariant()});
            premier = false;
        }
        ++groupe;
    }
    r->setDataSource(std::move(source));

    Band& tete = AjouterEntetePage(*r, entete,
                                   (attente ? QStringLiteral("LISTE DES RECETTES EXTERNES EN ATTENTE DE TRANSFERT au ")
                                            : QStringLiteral("LISTE DES RECETTES EXTERNES TRANSFEREES au ")) +
                                       entete.DateTravailTexte(),
                                   QStringLiteral("Exercice "), TStyleEntete::AcademieDeAdresse);
    // The establishment with its address, under "Académie de " without the colon of the pending list.
    for (const auto& item : tete.items())
        if (auto* t = dynamic_cast<report::TextItem*>(item.get());
            t && t->text().startsWith(QStringLiteral("Académie de : ")))
            t->setText(QStringLiteral("Académie de ") + entete.academie);
    Band& titres = r->addBand(BandKind::ColumnHeader);
    for (const Colonne& c : kColonnes) {
        auto& t = titres.addText(QString::fromUtf8(c.titre), QRectF(c.x, 1, c.largeur, 5));
        t.setBold(true);
        t.setFrame(report::Frame::all());
        t.setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    }
    titres.setHeight(7);

    // A mask given by the caller takes precedence over the default one.
    const QString masque = entete.masqueMontant.isEmpty() ? MasqueMontantEdition() : entete.masqueMontant;
    report::Group& g = r->addGroup(QStringLiteral("Convention"), QStringLiteral("GROUPE"));
    g.setKeepTogether(true);
    // Adds up the instalments and starts again at zero for each convention, so the footer repeats
    // the amount shown on the convention's first row.
    r->addSum(QStringLiteral("Total"), QStringLiteral("MONTANT_ECHEANCE")).resetOnGroup(QStringLiteral("Convention"));
    Band& d = r->addBand(BandKind::Detail);
    for (const Colonne& c : kColonnes) {
        // The field is set in by 1 on both sides of its column, which keeps the text clear of the
        // edges. Of the columns that are not amounts, ECHEANCE alone gets a format, that of the
        // dates.
        auto& f = d.addField(QString::fromLatin1(c.champ), QRectF(c.x + 1, 0.5, c.largeur - 2, 4.5),
                             c.montant ? masque : (QLatin1String(c.champ) == QLatin1String("ECHEANCE") ? entete.formatDate : QString()));
        if (c.montant) f.setAlignment(Qt::AlignRight | Qt::AlignTop);
    }
    d.setHeight(5);
    g.footer().addText(QStringLiteral("Total"), QRectF(196, 1, 22, 5)).setBold(true);
    // 219 and 31 are the inset bounds of the "Montant échéance" column (218 + 1 and 33 - 2), so
    // the total stands exactly under the amounts it adds up. If that column moves, these figures
    // must follow.
    auto& total = g.footer().addVariable(QStringLiteral("Total"), report::VariableView::Current, QRectF(219, 1, 31, 5), masque);
    total.setAlignment(Qt::AlignRight | Qt::AlignTop);
    total.setBold(true);
    g.footer().addLine(QLineF(0, 7, 284, 7));
    g.footer().setHeight(8);
    return r;
}

}  // namespace qor::pilvo::external
