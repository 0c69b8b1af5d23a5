#include "ledrin/online_payments/online_reports.h"

namespace qor::ledrin::online_payments {

using report::Band;
using report::BandKind;

std::unique_ptr<report::TableDataSource> PreparerEncaissementsRecus(const TdmAssistRecepEncTP& dm) {
    auto t = std::make_unique<report::TableDataSource>(
        QStringList{"ETAB", "ENC_ID", "DATE_ENC", "MONTANT", "TIREUR", "NUM_CREANCE", "OBJET"});
    for (const EncaissementTP& e : dm.Encaissements())
        t->addRow({e.etab, e.encId, e.dateEnc.toString(QStringLiteral("dd/MM/yyyy HH:mm")), QVariant::fromValue(e.montant),
                   e.tireur, e.numCreance, e.objet});
    return t;
}

std::unique_ptr<report::Report> EditerEncaissementsRecus(const report::TableDataSource& lignes, const TEntetePage& entete) {
    auto r = std::make_unique<report::Report>();
    r->setDocumentName(QStringLiteral("Reception encaissements télépaiements"));
    r->setTitle(QStringLiteral("Aperçu/Impression des encaissements de télépaiement"));
    r->pageSetup().orientation = report::Orientation::Landscape;
    r->pageSetup().margins = QMarginsF(6.35, 6.35, 6.35, 6.35);
    QFont police = r->defaultFont();
    police.setPointSizeF(8);
    r->setDefaultFont(police);
    r->setDataSource(&lignes);
    AjouterEntetePage(*r, entete,
                      QStringLiteral("LISTE DES ENCAISSEMENTS DU TELEPAIEMENT RECEPTIONNES au ") + entete.DateTravailTexte(),
                      QStringLiteral("Exercice "), TStyleEntete::AcademieDe);
    const QString masque = entete.masqueMontant.isEmpty() ? MasqueMontantEdition() : entete.masqueMontant;
    struct Colonne {
        const char* titre;
        const char* champ;
        double w;
        bool montant;
    };
    const Colonne cols[] = {{"Etablissement", "ETAB", 25, false}, {"Numéro", "ENC_ID", 20, false},
                            {"Date", "DATE_ENC", 30, false},      {"Montant", "MONTANT", 28, true},
                            {"Partie versante", "TIREUR", 62, false}, {"Créance", "NUM_CREANCE", 40, false},
                            {"Objet", "OBJET", 79, false}};
    Band& titres = r->addBand(BandKind::ColumnHeader);
    Band& ligne = r->addBand(BandKind::Detail);
    double x = 0, xMontant = 0;
    for (const Colonne& c : cols) {
        auto& t = titres.addText(QString::fromUtf8(c.titre), QRectF(x, 0, c.w, 5));
        t.setBold(true);
        t.setFrame(report::Frame::all());
        auto& f = ligne.addField(QString::fromLatin1(c.champ), QRectF(x + 0.5, 0, c.w - 1, 4.5),
                                 c.montant ? masque : QString());
        if (c.montant) {
            f.setAlignment(Qt::AlignRight);
            xMontant = x;
        }
        x += c.w;
    }
    titres.setHeight(6);
    ligne.setHeight(5);
    r->addSum(QStringLiteral("total"), QStringLiteral("MONTANT"));
    Band& resume = r->addBand(BandKind::Summary);
    resume.addLine(QLineF(0, 0.5, x, 0.5));
    resume.addText(QStringLiteral("Total général"), QRectF(0, 1.5, 40, 4.5)).setBold(true);
    resume.addVariable(QStringLiteral("total"), report::VariableView::Current, QRectF(xMontant + 0.5, 1.5, 27, 4.5), masque)
        .setAlignment(Qt::AlignRight);
    resume.setHeight(7);
    return r;
}

}  // namespace qor::ledrin::online_payments
