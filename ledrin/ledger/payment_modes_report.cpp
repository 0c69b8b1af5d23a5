#include "ledrin/ledger/payment_modes_report.h"

#include "platform/report/dataset_source.h"

namespace qor::ledrin::ledger {

using report::Band;
using report::BandKind;

std::unique_ptr<report::Report> CreerEtatModesPaiement(db::Dataset& modes, const TEntetePage& entete) {
    auto r = std::make_unique<report::Report>();
    r->setTitle(QStringLiteral("Aperçu avant impression des modes de paiement"));
    r->setDocumentName(QStringLiteral("Modes de paiement"));
    r->pageSetup().orientation = report::Orientation::Portrait;
    r->pageSetup().margins = QMarginsF(6.35, 6.35, 6.35, 6.35);
    QFont police = r->defaultFont();
    police.setPointSizeF(9);
    r->setDefaultFont(police);
    r->setDataSource(std::make_unique<report::DatasetSource>(modes));
    constexpr double largeur = 197;

    Band& entetePage = r->addBand(BandKind::PageHeader);
    entetePage.addText(QStringLiteral("Académie :"), QRectF(0, 0, 20, 4));
    entetePage.addText(entete.academie, QRectF(21, 0, 100, 4));
    entetePage.addText(QStringLiteral("Exercice :"), QRectF(150, 0, 20, 4));
    entetePage.addText(QString::number(entete.exercice), QRectF(171, 0, 26, 4));
    entetePage.addText(QStringLiteral("ETABLISSEMENT :"), QRectF(0, 5, 30, 4));
    entetePage.addText(entete.Etablissement(), QRectF(31, 5, 113, 4));
    entetePage.addText(QStringLiteral("Le"), QRectF(150, 5, 20, 4));
    entetePage.addText(entete.DateTravailTexte(), QRectF(171, 5, 26, 4));
    entetePage.addText(QStringLiteral("Page n°"), QRectF(150, 10, 20, 4));
    entetePage.addSystem(report::SystemValue::PageNumber, QRectF(171, 10, 26, 4));
    auto& titre =
        entetePage.addText(QStringLiteral("Liste des modes de paiement"), QRectF(0, 17, largeur, 6));
    titre.setAlignment(Qt::AlignHCenter);
    titre.setBold(true);
    titre.setPointSize(12);
    entetePage.setHeight(26);

    Band& titres = r->addBand(BandKind::ColumnHeader);
    const auto titreColonne = [&](const QString& texte, const QRectF& place) {
        auto& t = titres.addText(texte, place);
        t.setBold(true);
        t.setAlignment(Qt::AlignHCenter);
        t.setFrame(report::Frame::all());
    };
    titreColonne(QStringLiteral("Code"), QRectF(0, 0, 15, 10));
    titreColonne(QStringLiteral("Libellé"), QRectF(15, 0, 62, 10));
    titreColonne(QStringLiteral("Classement règlement"), QRectF(77, 0, 120, 5));
    titreColonne(QStringLiteral("Dans la place"), QRectF(77, 5, 60, 5));
    titreColonne(QStringLiteral("Hors la place"), QRectF(137, 5, 60, 5));
    titres.setHeight(11);

    Band& ligne = r->addBand(BandKind::Detail);
    ligne.addField(QStringLiteral("Mode_Paiement_id"), QRectF(0, 0, 13, 4.5)).setAlignment(Qt::AlignRight);
    ligne.addField(QStringLiteral("Libelle"), QRectF(17, 0, 60, 4.5));
    ligne.addField(QStringLiteral("classement_sur_place"), QRectF(77, 0, 8, 4.5))
        .setAlignment(Qt::AlignRight);
    ligne.addField(QStringLiteral("libelleP"), QRectF(87, 0, 50, 4.5));
    ligne.addField(QStringLiteral("classement_externe"), QRectF(137, 0, 8, 4.5)).setAlignment(Qt::AlignRight);
    ligne.addField(QStringLiteral("LibelleE"), QRectF(147, 0, 50, 4.5));
    ligne.setHeight(5);

    // The rule that closes each page, except the last one.
    Band& piedPage = r->addBand(BandKind::PageFooter);
    piedPage.addLine(QLineF(0, 1, largeur, 1)).setName(QStringLiteral("FiletPied"));
    piedPage.setHeight(3);
    piedPage.setBeforePrint([](report::BandEvent& e) {
        if (auto* filet = e.band().findItem(QStringLiteral("FiletPied"))) filet->setVisible(!e.isLastPage());
    });
    return r;
}

}  // namespace qor::ledrin::ledger
