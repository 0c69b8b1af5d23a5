/*
 * Builds the two printed charts of accounts as report objects that the caller receives and owns.
 * Both start from the same page setup, then add a page header with column titles and one detail
 * band whose fields are bound by name to a data source. The free plan reads the caller's dataset
 * directly, while the validated plan first turns parallel lists into an in-memory table. For that
 * second print, one array of columns drives the source, the cell order, the titles and the
 * positions, so they stay in step.
 */
#include "ledrin/ledger/chart_report.h"

#include "ledrin/ledger/chart_of_accounts.h"
#include "platform/db/dataset.h"
#include "platform/report/dataset_source.h"

namespace qor::ledrin::ledger {

using report::Band;
using report::BandKind;

namespace {

// A4 portrait with 6.35 mm margins: 197.3 mm of width.
std::unique_ptr<report::Report> nouveauPlan(const QString& document, const QString& apercu,
                                            const QDate& date) {
    auto r = std::make_unique<report::Report>();
    r->pageSetup().orientation = report::Orientation::Portrait;
    r->pageSetup().margins = QMarginsF(6.35, 6.35, 6.35, 6.35);
    r->setDocumentName(document);
    r->setTitle(apercu);
    r->setPrintDate(date);
    // The font is a local copy, so the new size counts only once it is set back. At 8 points,
    // about 2.8 mm, the text fits the 4 mm rows.
    QFont police = r->defaultFont();
    police.setPointSizeF(8);
    r->setDefaultFont(police);
    return r;
}

void titre(Band& b, const QString& texte, double x, double y, double largeur) {
    auto& t = b.addText(texte, QRectF(x, y, largeur, 4));
    t.setBold(true);
}

}  // namespace

std::unique_ptr<report::Report> CreerPlanComptableLibre(db::Dataset& comptes,
                                                        const TEntetePage& entete) {
    auto r =
        nouveauPlan(QStringLiteral("Plan comptable"),
                    QStringLiteral("Aperçu avant impression de la nomenclature validée"), entete.dateTravail);
    r->setDataSource(std::make_unique<report::DatasetSource>(comptes));
    Band& e = AjouterEntetePage(*r, entete, QStringLiteral("PLAN COMPTABLE AVANT VALIDATION"));
    // The titles start at 25 mm and are 4 mm high, which leaves 1 mm before the first row.
    e.setHeight(30);
    titre(e, QStringLiteral("COMPTE"), 0, 25, 30);
    titre(e, QStringLiteral("LIBELLE"), 32, 25, 120);
    Band& d = r->addBand(BandKind::Detail);
    d.setHeight(4);
    d.addField(QStringLiteral("NUMERO"), QRectF(0, 0, 30, 4));
    d.addField(QStringLiteral("LIBELLE"), QRectF(32, 0, 150, 4));
    return r;
}

std::unique_ptr<report::Report> CreerPlanComptableValide(const TEditionNomenclature& ed,
                                                         const TEntetePage& entete) {
    auto r = nouveauPlan(QStringLiteral("Plan comptable verrouille"),
                         QStringLiteral("Aperçu avant impression du Plan comptable"), entete.dateTravail);
    // The pointers refer to the lists of ed, so the array is usable only during this call; the
    // rows receive the texts themselves.
    struct Champ {
        const char* nom;
        const QStringList* valeurs;
        const char* titre;
        double x, largeur;
    };
    const Champ champs[] = {
        {"NO_COMPTE", &ed.numeros, "Compte", 0, 20},
        {"LIB_COMPTE", &ed.libelles, "Libellé", 21, 66},
        {"NO_COMPTE_AFFECTATION", &ed.affectations, "Affectation", 88, 22},
        {"CREANCE", &ed.creances, "CRE.", 112, 12},
        {"ENCAISSEMENT", &ed.encaissements, "ENC.", 124, 12},
        {"VAVUV_RECETTE", &ed.regiesRecettes, "ZID.", 136, 12},
        {"TROP_PERCU", &ed.tropPercus, "T.P.", 148, 12},
        {"COMPTE_PAIEMENT", &ed.paiements, "PMT", 160, 12},
        {"COMPTE_LIAISON", &ed.liaisons, "LIAI.", 172, 12},
        {"ORDRE_PAIEMENT", &ed.ordresPaiement, "O.P.", 184, 12},
    };
    QStringList colonnes;
    for (const Champ& c : champs) colonnes << QString::fromLatin1(c.nom);
    auto source = std::make_unique<report::TableDataSource>(colonnes);
    // The account numbers set the row count: what another list holds beyond it is not printed.
    for (int i = 0; i < ed.Count(); ++i) {
        std::vector<QVariant> ligne;
        // Each value is shown right-trimmed; a list shorter than the others gives an empty cell.
        for (const Champ& c : champs) {
            QString v = i < c.valeurs->size() ? c.valeurs->at(i) : QString();
            while (!v.isEmpty() && v.back().isSpace()) v.chop(1);
            // Cells follow the order of champs, as colonnes does; that shared order ties each
            // value to its column name.
            ligne.push_back(v);
        }
        source->addRow(std::move(ligne));
    }
    r->setDataSource(std::move(source));

    Band& e = AjouterEntetePage(*r, entete, QStringLiteral("PLAN COMPTABLE"));
    e.setHeight(34);
    // Spans the seven use columns: 7 x 12 mm = 84 mm, from 112 to 196.
    auto& utilisation = e.addText(QStringLiteral(" Utilisation en :"), QRectF(112, 24, 84, 4));
    utilisation.setBold(true);
    Band& d = r->addBand(BandKind::Detail);
    d.setHeight(4);
    for (const Champ& c : champs) {
        titre(e, QString::fromUtf8(c.titre), c.x, 29, c.largeur);
        auto& f = d.addField(QString::fromLatin1(c.nom), QRectF(c.x, 0, c.largeur, 4));
        // The left edge decides the alignment: the use columns, from 112 on, are centred, and the
        // three text columns before them keep the default. Moving a column across 112 changes its
        // alignment too.
        if (c.x >= 112) f.setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    }
    Band& pied = r->addBand(BandKind::PageFooter);
    pied.setHeight(9);
    pied.addText(
        QStringLiteral("CRE = CREANCE, ENC = ENCAISSEMENT, ZID = VAVUV DE RECETTE, T.P. = TROP PERCU"),
        QRectF(0, 0, 196, 4));
    pied.addText(QStringLiteral("PMT = COMPTE DE PAIEMENT, LIAI = COMPTE DE LIAISON, O.P. = ORDRE PAIEMENT"),
                 QRectF(0, 4.5, 196, 4));
    return r;
}

}  // namespace qor::ledrin::ledger
