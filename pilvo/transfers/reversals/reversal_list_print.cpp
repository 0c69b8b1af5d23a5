/*
 * Builds a printed list in two calls made in order. NouvelleListeExtourne creates the report with
 * its data source, total, page header and document group; TerminerListeExtourne then writes the
 * column titles in the group's header and adds the detail and summary bands. The struct passed
 * between them owns the report, and its group pointer refers into it. A caller's own fields for
 * the document fit in the group header above position 44, where the column titles start.
 */
#include "pilvo/transfers/reversals/reversal_list_print.h"

#include <QRectF>

#include "platform/report/data_source.h"
#include "platform/report/report.h"

namespace qor::pilvo::reversals {

TListeExtourne NouvelleListeExtourne(db::Connection& c, const SessionContext& contexte,
                                     std::unique_ptr<report::TableDataSource> source, const QString& document,
                                     const QString& champTotal, const QString& titre, const QString& groupe,
                                     const QString& cle) {
    TListeExtourne l;
    l.entete = TEntetePage::Lire(c, contexte.etablissementId);
    l.entete.exercice = contexte.anneeExercice;
    l.entete.dateTravail = contexte.dateTravail;
    l.report = std::make_unique<report::Report>();
    l.report->setTitle(QStringLiteral("Aperçu de l'état"));
    l.report->setDocumentName(document);
    l.report->setDataSource(std::move(source));
    l.report->addSum(QStringLiteral("total"), champTotal);
    AjouterEntetePage(*l.report, l.entete, titre, QStringLiteral("Exercice "), TStyleEntete::AcademieDe);
    // The pointer stays good when the struct is returned or moved, because the report itself sits
    // on the heap and does not change address.
    l.groupe = &l.report->addGroup(groupe, cle);
    l.groupe->setKeepTogether(true);
    return l;
}

void TerminerListeExtourne(TListeExtourne& liste, const QString& libelleImputation) {
    using report::Band;
    using report::BandKind;
    report::Report& r = *liste.report;
    const QString& masque = liste.entete.masqueMontant;
    Band& h = liste.groupe->header();
    h.addText(libelleImputation, QRectF(0, 44, 40, 5)).setBold(true);
    // Titles and detail fields share these positions, which keeps the columns aligned. The last
    // column ends at 160 + 30 = 190, the same right edge as the grand total at 150 + 40.
    const double x[] = {40, 70, 100, 130, 160};
    const char* titres[] = {"Service", "Domaine", "Activité", "Compte", "Montant liquidé"};
    for (int i = 0; i < 5; ++i) h.addText(QString::fromUtf8(titres[i]), QRectF(x[i], 44, 30, 5)).setBold(true);
    h.setHeight(50);
    Band& d = r.addBand(BandKind::Detail);
    const char* champs[] = {"L_SERVICE", "L_DOMAINE", "L_ACTIVITE", "L_COMPTE"};
    for (int i = 0; i < 4; ++i) d.addField(QString::fromLatin1(champs[i]), QRectF(x[i], 0, 29, 5));
    d.addField(QStringLiteral("L_MONTANT"), QRectF(x[4], 0, 30, 5), masque).setAlignment(Qt::AlignRight);
    d.setHeight(5);
    liste.groupe->footer().setHeight(4);
    Band& fin = r.addBand(BandKind::Summary);
    fin.addText(QStringLiteral("TOTAL GENERAL"), QRectF(100, 2, 50, 5)).setBold(true);
    fin.addVariable(QStringLiteral("total"), report::VariableView::Current, QRectF(150, 2, 40, 5), masque)
        .setAlignment(Qt::AlignRight);
    fin.setHeight(9);
}

}  // namespace qor::pilvo::reversals
