/*
 * Turns a list of pending receivables into a landscape report. LignesImpression first flattens the
 * receivables into a six-column table. CreerEtatCreancesEnAttente then builds the bands, whose
 * fields find their values by the column names of that table, so the names must agree in both
 * functions. The second function does no rendering and keeps no copy of the rows: the caller
 * renders or previews the result while the table still exists.
 */
#include "ledrin/receivables/pending/pending_report.h"

namespace qor::ledrin::pending_receivables {

using report::Band;
using report::BandKind;

std::unique_ptr<report::TableDataSource> LignesImpression(const std::vector<CreanceEnAttente>& liste) {
    auto t = std::make_unique<report::TableDataSource>(
        QStringList{"ANNEE", "MONTANT", "REFERENCE", "DEBITEUR", "COMPTE", "ADMIS"});
    // Only origin "1" takes the year column from Annee(); the other origins have nothing there, so
    // their date is printed instead, for example 01/06/2018.
    for (const auto& c : liste)
        t->addRow({c.origine == QLatin1String("1") ? c.Annee() : c.dateCreance.toString(QStringLiteral("dd/MM/yyyy")),
                   QVariant::fromValue(c.montant), c.reference, c.debiteur, c.Compte(), c.Admis()});
    return t;
}

std::unique_ptr<report::Report> CreerEtatCreancesEnAttente(const report::TableDataSource& lignes, const TEntetePage& entete,
                                                           const QString& origine, const QString& nature,
                                                           const QString& etablissement, bool eleve) {
    auto r = std::make_unique<report::Report>();
    r->setTitle(QStringLiteral("Aperçu avant impression des créances en attente"));
    r->setDocumentName(QStringLiteral("Creances en attente"));
    r->pageSetup().orientation = report::Orientation::Landscape;
    r->pageSetup().margins = QMarginsF(6.35, 6.35, 6.35, 6.35);
    QFont police = r->defaultFont();
    police.setPointSizeF(8);
    r->setDefaultFont(police);
    // The report receives the address of the caller's table, so the table must outlive the
    // rendering.
    r->setDataSource(&lignes);
    const QString masque = entete.masqueMontant.isEmpty() ? MasqueMontantEdition() : entete.masqueMontant;
    constexpr double largeur = 284;
    Band& tete = r->addBand(BandKind::PageHeader);
    tete.addText(QStringLiteral("Académie de ") + entete.academie, QRectF(0, 0, 120, 4));
    tete.addText(QStringLiteral("Exercice ") + QString::number(entete.exercice), QRectF(230, 0, 54, 4));
    tete.addText(QStringLiteral("ETABLISSEMENT :"), QRectF(0, 5, 30, 4));
    tete.addText(entete.Etablissement(), QRectF(31, 5, 150, 4));
    tete.addText(QStringLiteral("Le ") + entete.DateTravailTexte(), QRectF(230, 5, 54, 4));
    tete.addText(QStringLiteral("Page n°"), QRectF(230, 10, 14, 4));
    tete.addSystem(report::SystemValue::PageNumber, QRectF(244, 10, 20, 4));
    auto& titre = tete.addText(QStringLiteral("CREANCES EN ATTENTE"), QRectF(0, 16, largeur, 6));
    titre.setAlignment(Qt::AlignHCenter);
    titre.setBold(true);
    titre.setPointSize(12);
    tete.addText(QStringLiteral("ORIGINE :"), QRectF(0, 24, 20, 4));
    // The nature counts only for pupils. The window passes the text of its nature box whatever the
    // origin, so it is dropped here for the others.
    tete.addText(eleve ? origine + QLatin1Char(' ') + nature : origine, QRectF(21, 24, 120, 4));
    tete.addText(QStringLiteral("ETABLISSEMENT :"), QRectF(150, 24, 30, 4));
    tete.addText(etablissement, QRectF(181, 24, 100, 4));
    tete.setHeight(30);
    struct Col {
        QString titre, champ;
        double w;
        bool montant;
    };
    // Follows the same rule as Annee(): a pupil receivable without nature shows "2018 - 2", one
    // with a nature shows its date, and the heading has to match.
    const bool trimestre = eleve && (nature.isEmpty() || nature == kFraisScolaires);
    const std::vector<Col> cols{{trimestre ? QStringLiteral("Année - Trimestre") : QStringLiteral("Date"), "ANNEE", 32, false},
                                {QStringLiteral("Montant"), "MONTANT", 32, true},
                                {QStringLiteral("Référence"), "REFERENCE", 80, false},
                                {eleve ? QStringLiteral("Responsable") : QStringLiteral("Débiteur"), "DEBITEUR", 80, false},
                                {QStringLiteral("Compte"), "COMPTE", 30, false},
                                {QStringLiteral("Admis"), "ADMIS", 20, false}};
    Band& titres = r->addBand(BandKind::ColumnHeader);
    Band& ligne = r->addBand(BandKind::Detail);
    double x = 0;
    for (const Col& c : cols) {
        auto& t = titres.addText(c.titre, QRectF(x, 0, c.w, 6));
        t.setBold(true);
        t.setFrame(report::Frame::all());
        // Each field is inset by 0.5 on both sides of its heading's frame. x adds up the widths
        // and ends at 274, which is also the length of the line above the total.
        auto& f = ligne.addField(c.champ, QRectF(x + 0.5, 0, c.w - 1, 4.5), c.montant ? masque : QString());
        if (c.montant) f.setAlignment(Qt::AlignRight);
        x += c.w;
    }
    titres.setHeight(7);
    ligne.setHeight(5);
    r->addSum(QStringLiteral("total"), QStringLiteral("MONTANT"));
    Band& resume = r->addBand(BandKind::Summary);
    resume.addLine(QLineF(0, 0.5, x, 0.5));
    resume.addText(QStringLiteral("TOTAL"), QRectF(0, 1.5, 32, 4.5)).setBold(true);
    // Placed under the amount column: that column starts at 32 and is 32 wide, so its fields also
    // run from 32.5 over a width of 31.
    resume.addVariable(QStringLiteral("total"), report::VariableView::Current, QRectF(32.5, 1.5, 31, 4.5), masque)
        .setAlignment(Qt::AlignRight);
    resume.setHeight(7);
    return r;
}

}  // namespace qor::ledrin::pending_receivables
