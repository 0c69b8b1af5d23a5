#include "ledrin/receivables/receivables/receivables_report.h"

#include "ledrin/receivables/receivables/receivables.h"
#include "platform/report/dataset_source.h"

namespace qor::ledrin::receivables {

using report::Band;
using report::BandKind;
using report::VariableView;

std::unique_ptr<report::Report> CreerEtatCreances(db::Dataset& creances, const TEntetePage& entete, bool soldees,
                                                  const QString& selectionAvancee) {
    auto r = std::make_unique<report::Report>();
    r->setTitle(QStringLiteral("Aperçu avant impression des créances"));
    r->setDocumentName(QStringLiteral("Créances"));
    r->pageSetup().orientation = report::Orientation::Landscape;
    r->pageSetup().margins = QMarginsF(6.35, 6.35, 6.35, 5.588);
    QFont police = r->defaultFont();
    police.setPointSizeF(8);
    r->setDefaultFont(police);
    r->setDataSource(std::make_unique<report::DatasetSource>(creances));
    const QString masque = entete.masqueMontant.isEmpty() ? MasqueMontantEdition() : entete.masqueMontant;
    constexpr double largeur = 284;
    constexpr double h = 4.5;

    Band& tete = r->addBand(BandKind::PageHeader);
    tete.addText(QStringLiteral("Académie de ") + entete.academie, QRectF(0, 0, 120, 4));
    tete.addText(QStringLiteral("Exercice ") + QString::number(entete.exercice), QRectF(230, 0, 54, 4));
    tete.addText(QStringLiteral("ETABLISSEMENT :"), QRectF(0, 5, 30, 4));
    tete.addText(entete.Etablissement(), QRectF(31, 5, 150, 4));
    tete.addText(QStringLiteral("Le ") + entete.DateTravailTexte(), QRectF(230, 5, 54, 4));
    tete.addText(QStringLiteral("Page : "), QRectF(230, 10, 14, 4));
    tete.addSystem(report::SystemValue::PageNumber, QRectF(244, 10, 20, 4));
    auto& titre = tete.addText(soldees ? QStringLiteral("CREANCES (y compris créances soldées)") : QStringLiteral("CREANCES EN COURS"),
                               QRectF(0, 16, largeur, 6));
    titre.setAlignment(Qt::AlignHCenter);
    titre.setBold(true);
    titre.setPointSize(12);
    tete.setHeight(24);
    // The conditions may run over several lines: the band grows with them.
    if (!selectionAvancee.trimmed().isEmpty()) {
        tete.addText(QStringLiteral("Sélection avancée : "), QRectF(0, 24, 32, 4)).setBold(true);
        tete.addMemo(selectionAvancee.trimmed(), QRectF(32, 24, largeur - 32, 4));
        tete.setHeight(29);
    }

    struct Colonne {
        const char* titre;
        double x, w;
    };
    const Colonne cols[] = {{"Compte de liaison", 0, 22},  {"Origine", 22, 16},      {"Numéro", 38, 28},
                            {"Montant", 66, 26},           {"Référence", 94, 48},   {"Responsable ou débiteur", 142, 48},
                            {"Date  Trimestre", 190, 24}, {"Reste à réaliser", 214, 26}, {"Relances - contentieux", 240, 44}};

    r->addSum(QStringLiteral("etabMontant"), QStringLiteral("MONTANT_TOTAL")).resetOnGroup(QStringLiteral("etab"));
    r->addSum(QStringLiteral("etabReste"), QStringLiteral("RESTE")).resetOnGroup(QStringLiteral("etab"));
    r->addSum(QStringLiteral("totMontant"), QStringLiteral("MONTANT_TOTAL"));
    r->addSum(QStringLiteral("totReste"), QStringLiteral("RESTE"));

    report::Group& g = r->addGroup(QStringLiteral("etab"), QStringLiteral("ETABLISSEMENT_ID"));
    Band& gt = g.header();
    gt.addText(QStringLiteral("ETABLISSEMENT :"), QRectF(0, 1, 30, h)).setBold(true);
    gt.addField(QStringLiteral("ETABLISSEMENT_ID"), QRectF(31, 1, 20, h)).setBold(true);
    gt.addField(QStringLiteral("PATRONYME"), QRectF(52, 1, 120, h)).setBold(true);
    for (const Colonne& c : cols) {
        auto& t = gt.addText(QString::fromUtf8(c.titre), QRectF(c.x, 7, c.w, 8));
        t.setBold(true);
        t.setFrame(report::Frame::all());
    }
    gt.setHeight(16);

    Band& ligne = r->addBand(BandKind::Detail);
    ligne.addField(QStringLiteral("NUMERO_COMPTE"), QRectF(0, 0, 22, h));
    ligne.addComputed(
        [](const report::RenderContext& ctx) -> report::ComputedValue {
            return TdmCreances::LibelleOrigineEdition(ctx.text(QStringLiteral("ORIGINE")));
        },
        QRectF(22, 0, 16, h));
    ligne.addField(QStringLiteral("NUMERO"), QRectF(38, 0, 28, h));
    ligne.addField(QStringLiteral("MONTANT_TOTAL"), QRectF(66, 0, 26, h), masque).setAlignment(Qt::AlignRight);
    ligne.addField(QStringLiteral("REFERENCE"), QRectF(94, 0, 48, h));
    ligne.addField(QStringLiteral("DEBITEUR"), QRectF(142, 0, 48, h));
    ligne.addComputed(
        [](const report::RenderContext& ctx) -> report::ComputedValue {
            QString t = ctx.value(QStringLiteral("DATE_CREANCE")).toDate().toString(QStringLiteral("dd/MM/yyyy"));
            if (ctx.text(QStringLiteral("ORIGINE")) == QLatin1String("1") && ctx.text(QStringLiteral("NATURE")).trimmed().isEmpty())
                t += QStringLiteral(" - ") + ctx.text(QStringLiteral("TRIMESTRE_ID"));
            return t;
        },
        QRectF(190, 0, 24, h));
    ligne.addField(QStringLiteral("RESTE"), QRectF(214, 0, 26, h), masque).setAlignment(Qt::AlignRight);
    ligne.addField(QStringLiteral("LIBELLE_RELANCE"), QRectF(240, 0, 44, h));
    ligne.setHeight(h + 0.5);

    Band& pied = g.footer();
    pied.addLine(QLineF(0, 0.3, largeur, 0.3));
    pied.addText(QStringLiteral("TOTAL ETABLISSEMENT "), QRectF(0, 1, 40, h)).setBold(true);
    pied.addField(QStringLiteral("ETABLISSEMENT_ID"), QRectF(40, 1, 24, h)).setBold(true);
    pied.addVariable(QStringLiteral("etabMontant"), VariableView::Current, QRectF(66, 1, 26, h), masque)
        .setAlignment(Qt::AlignRight);
    pied.addVariable(QStringLiteral("etabReste"), VariableView::Current, QRectF(214, 1, 26, h), masque)
        .setAlignment(Qt::AlignRight);
    pied.setHeight(h + 3);

    Band& resume = r->addBand(BandKind::Summary);
    resume.addLine(QLineF(0, 0.5, largeur, 0.5), 0.4);
    resume.addText(QStringLiteral("TOTAL GENERAL"), QRectF(0, 1.5, 40, h)).setBold(true);
    resume.addVariable(QStringLiteral("totMontant"), VariableView::Current, QRectF(66, 1.5, 26, h), masque)
        .setAlignment(Qt::AlignRight);
    resume.addVariable(QStringLiteral("totReste"), VariableView::Current, QRectF(214, 1.5, 26, h), masque)
        .setAlignment(Qt::AlignRight);
    resume.setHeight(h + 3);
    return r;
}

}  // namespace qor::ledrin::receivables
