// The printed document "REAFFECTATIONS DE MARCHE": A4 landscape, one group per reaffectation kept on
// one page, its slip, mandate, imputation and supplier printed on its first line only, then the old
// and the new market line side by side.
#include <QFont>

#include "pilvo/suppliers/reaffectations/reaffectation_documents.h"

namespace qor::pilvo::reaffectations {

using report::Band;
using report::BandKind;

namespace {

constexpr double kLargeur = 284;  // 297 mm less the margins

struct Colonne {
    const char* champ;
    double gauche, largeur;
    Qt::Alignment alignement;
    bool supprimeRepetition;
};

// Widens the shared page header (laid out for portrait pages) to the landscape width: what stands on
// its right moves to the right edge, what spans it spans the whole width.
void elargirEntete(Band& haut) {
    for (const auto& item : haut.items()) {
        QRectF r = item->rect();
        if (r.width() >= 189) {
            r.setWidth(kLargeur);
        } else if (r.x() >= 140) {
            r.moveLeft(r.x() + kLargeur - 190);
        } else if (r.x() >= 28 && r.width() > 100) {
            r.setWidth(r.width() + kLargeur - 190);
        }
        item->setRect(r);
    }
}

}  // namespace

std::unique_ptr<report::Report> CreerEtatReaffectations(const TLignesDocReaff& lignes, const QString& mode,
                                                        const QString& selection, const QString& dateTexte,
                                                        const TEntetePage& entete) {
    const bool valide = mode == QLatin1String("V");
    auto r = std::make_unique<report::Report>();
    r->setTitle(valide ? QStringLiteral("Aperçu avant impression des réaffectations de marché")
                       : QStringLiteral("Aperçu avant impression des réaffectations de marché en attente"));
    r->setDocumentName(valide ? QStringLiteral("Reaffectations de marches")
                              : QStringLiteral("Reaffectations de marches en attente"));
    r->pageSetup().orientation = report::Orientation::Landscape;
    r->pageSetup().margins = QMarginsF(6.35, 6.35, 6.35, 6.35);
    QFont police = r->defaultFont();  // the report font, the same on every workstation
    police.setPointSizeF(8);
    r->setDefaultFont(police);
    r->setDataSource(lignes.Source());

    const QString titre = QStringLiteral("REAFFECTATIONS DE MARCHE ") +
                          (valide ? QStringLiteral("du ") + dateTexte : QStringLiteral("EN ATTENTE"));
    Band& haut = AjouterEntetePage(*r, entete, titre, QStringLiteral("Exercice :"), TStyleEntete::AcademieDeBloc);
    elargirEntete(haut);
    if (!selection.trimmed().isEmpty()) {
        auto& s = haut.addText(selection, QRectF(0, 21, kLargeur, 5));
        s.setBold(true);
        s.setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    }
    haut.setHeight(27);

    const Colonne colonnes[] = {
        // The first three columns wide enough for their titles, the service's giving the room.
        {valide ? "REAFFECTATION" : "LIQUIDATION", 1.3, 20.4, Qt::AlignHCenter, false},
        {"BORDEREAU", 23.0, 8.5, Qt::AlignHCenter, true},
        {"MANDAT", 31.5, 13.0, Qt::AlignHCenter, true},
        {"SERVICE", 44.5, 16.4, Qt::AlignLeft, true},
        {"COMPTE", 60.9, 18.0, Qt::AlignLeft, true},
        {"RAISON_SOCIALE", 81.5, 42.1, Qt::AlignLeft, true},
        {"CODED", 126.2, 18.5, Qt::AlignLeft, false},
        {"LIBELD", 146.8, 22.2, Qt::AlignLeft, false},
        {"EPCPD", 170.9, 11.6, Qt::AlignLeft, false},
        {"MONTANTD", 179.9, 22.2, Qt::AlignRight, false},
        {"CODER", 203.5, 18.5, Qt::AlignLeft, false},
        {"LIBELR", 223.6, 21.2, Qt::AlignLeft, false},
        {"EPCPR", 245.5, 13.0, Qt::AlignLeft, false},
        {"MONTANTR", 259.0, 18.0, Qt::AlignRight, false},
    };

    // Column headings between rules.
    Band& titres = r->addBand(BandKind::ColumnHeader);
    titres.setHeight(11);
    titres.addLine(QLineF(0, 0, kLargeur, 0));
    auto titreColonne = [&titres](const QString& texte, double x, double y, double l) {
        auto& t = titres.addText(texte, QRectF(x, y, l, 4.5));
        t.setBold(true);
        t.setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    };
    titreColonne(valide ? QStringLiteral("Réaffectation") : QStringLiteral("Liquidation"), 0, 3, 23.0);
    titreColonne(QStringLiteral("Bord."), 23.0, 3, 8.5);
    titreColonne(QStringLiteral("Mandat"), 31.5, 3, 13.0);
    titreColonne(QStringLiteral("Imputation"), 44.5, 3, 34.4);
    titreColonne(QStringLiteral("Fournisseur"), 81.5, 3, 42.1);
    titreColonne(QStringLiteral("Ancienne affectation"), 126.2, 0.5, 75.9);
    titreColonne(QStringLiteral("Nouvelle affectation"), 203.5, 0.5, 73.5);
    const double sousX[] = {126.2, 146.8, 170.9, 179.9, 203.5, 223.6, 245.5, 259.0};
    const double sousL[] = {18.5, 22.2, 11.6, 22.2, 18.5, 21.2, 13.0, 18.0};
    const char* const sousTitres[] = {"Rubrique", "Procédure", "E.P.A.", "Montant"};
    for (int i = 0; i < 8; ++i) titreColonne(QString::fromUtf8(sousTitres[i % 4]), sousX[i], 5.5, sousL[i]);
    titres.addLine(QLineF(0, 10.5, kLargeur, 10.5));

    report::Group& groupe = r->addGroup(QStringLiteral("reaffectation"), QStringLiteral("REAFFECTATIONID"));
    groupe.setKeepTogether(true);
    groupe.footer().setHeight(1);
    groupe.footer().addLine(QLineF(0, 0.5, kLargeur, 0.5));

    Band& detail = r->addBand(BandKind::Detail);
    detail.setHeight(4.5);
    for (const Colonne& c : colonnes) {
        auto& f = detail.addField(QString::fromLatin1(c.champ), QRectF(c.gauche, 0.3, c.largeur, 4));
        f.setAlignment(c.alignement | Qt::AlignTop);
        f.setSuppressRepeated(c.supprimeRepetition);
    }
    // Rules between the groups of columns.
    for (double x : {0.5, 17.6, 41.4, 80.4, 125.0, 202.8, kLargeur}) {
        detail.addLine(QLineF(x, 0, x, 4.5)).setStretchWithBand(true);
    }
    return r;
}

}  // namespace qor::pilvo::reaffectations
