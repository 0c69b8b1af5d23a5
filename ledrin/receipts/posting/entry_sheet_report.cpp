// The printed entry sheet: A4 landscape, one group per account number.
#include "ledrin/receipts/posting/entry_sheet_report.h"

#include "framework/tools.h"
#include "platform/report/data_source.h"

namespace qor::ledrin::posting {

using report::Band;
using report::BandKind;
using report::ComputedValue;
using report::RenderContext;

// Builds the printed entry sheet: the lines become rows of a table source, then the page heading,
// the detail row, the account footer and the closing total are laid out over it. One column table
// drives both the titles and the detail cells, so they stay aligned. The two totals are sums over
// the same amount column and differ by the group reset. A receipt's state becomes its printed word
// after trimming, so a padded "A " still gives "Non".
QString LibelleModifie(const QString& etat) {
    return etat.trimmed() == QLatin1String("A") ? QStringLiteral("Non") : QStringLiteral("Oui");
}

std::unique_ptr<report::Report> CreerEtatFicheEcritures(const DonneesFicheEcritures& d) {
    auto r = std::make_unique<report::Report>();
    r->setTitle(QString::fromUtf8("Aperçu/Impression de la Fiche d'écritures"));
    r->setDocumentName(QStringLiteral("Fiche d ecritures"));
    r->pageSetup().orientation = report::Orientation::Landscape;
    r->pageSetup().margins = QMarginsF(6.35, 6.35, 6.35, 6.35);
    QFont police = r->defaultFont();
    police.setPointSizeF(8);
    r->setDefaultFont(police);

    // The bands below bind fields by these names, while addRow fills them by position: a new
    // column needs its name here and its value at the same place in the row.
    auto lignes = std::make_unique<report::TableDataSource>(
        QStringList{QStringLiteral("TIREUR"), QStringLiteral("REFERENCE"), QStringLiteral("CREANCE"),
                    QStringLiteral("MONTANT"), QStringLiteral("COMPTE"), QStringLiteral("DATE"), QStringLiteral("NUMERO"),
                    QStringLiteral("MODIFIE")});
    // Rows go in as given, unsorted: the lines must arrive in account order for the groups on
    // COMPTE to hold together. An invalid date prints as an empty cell.
    for (const LigneFE& l : d.lignes)
        lignes->addRow({l.tireur, l.reference, l.numeroCreance, QVariant::fromValue(l.montant), l.numeroCompte,
                        l.dateSaisie.isValid() ? d.entete.Date(l.dateSaisie) : QString(), l.numeroEncaissement,
                        LibelleModifie(l.etat)});
    r->setDataSource(std::move(lignes));
    const QString masque = MasqueMontantEdition();
    // Landscape A4 is 297 mm wide; less two margins of 6.35 that leaves 284.3, hence a working
    // width of 284. `slot` is the height of a detail row.
    constexpr double largeur = 284, slot = 5;

    Band& tete = r->addBand(BandKind::PageHeader);
    tete.addText(QString::fromUtf8("Académie de ") + d.entete.academie, QRectF(0, 0, 90, 4));
    tete.addText(QStringLiteral("Exercice ") + QString::number(d.entete.exercice), QRectF(0, 5, 90, 4));
    tete.addText(QStringLiteral("ETABLISSEMENT :"), QRectF(95, 0, 30, 4)).setBold(true);
    tete.addText(d.entete.etablissementId + QLatin1Char(' ') + d.entete.patronyme, QRectF(125, 0, 110, 4));
    tete.addText(d.entete.adresse1 + QLatin1Char(' ') + d.entete.adresse2, QRectF(125, 5, 110, 4));
    tete.addText(d.entete.codePostal + QLatin1Char(' ') + d.entete.ville, QRectF(125, 10, 110, 4));
    tete.addText(QString::fromUtf8("Page n°"), QRectF(250, 0, 16, 4));
    tete.addSystem(report::SystemValue::PageNumber, QRectF(266, 0, 18, 4));
    auto& titre = tete.addText(QStringLiteral("FICHE D'ECRITURES DU JOURNAL DIVISIONNAIRE RECAPITULATIF N° ") +
                                   QString::number(d.numeroJournal) + QStringLiteral(" AU ") +
                                   d.entete.DateTravailTexte(),
                               QRectF(0, 17, largeur, 6));
    titre.setBold(true);
    titre.setPointSize(11);
    titre.setAlignment(Qt::AlignHCenter);
    tete.addText(QStringLiteral("Etablissement : ") + d.regie.etablissement + QLatin1Char(' ') + d.regie.patronyme,
                 QRectF(0, 25, 140, 4));
    tete.addText(QString::fromUtf8("Régie : ") + d.regie.numeroCompteRegie + QLatin1Char(' ') + d.regie.regisseur,
                 QRectF(145, 25, 139, 4));
    struct Colonne {
        const char* titre;
        const char* colonne;
        double x, w;
    };
    // Left edges are the running sum of the widths: 62 + 50 = 112, then 112 + 32 = 144, up to 256
    // + 28 = 284. The two totals below repeat the 144 and 32 of the amount column as literals, so
    // moving that column means moving them too.
    const std::vector<Colonne> cols = {{"Partie versante", "TIREUR", 0, 62},  {"Référence", "REFERENCE", 62, 50},
                                       {"Créance", "CREANCE", 112, 32},        {"Montant", "MONTANT", 144, 32},
                                       {"Imputation", "COMPTE", 176, 30},      {"Date", "DATE", 206, 26},
                                       {"N°\nEnc.", "NUMERO", 232, 24},        {"Modif.\nA.C.", "MODIFIE", 256, 28}};
    for (const Colonne& c : cols) {
        auto& t = tete.addText(QString::fromUtf8(c.titre), QRectF(c.x, 31, c.w, 8));
        t.setBold(true);
        t.setAlignment(Qt::AlignHCenter);
        t.setFrame(report::Frame::all());
    }
    tete.setHeight(40);

    report::Group& compte = r->addGroup(QStringLiteral("compte"), QStringLiteral("COMPTE"));
    r->addSum(QStringLiteral("TotalCompte"), QStringLiteral("MONTANT")).resetOnGroup(QStringLiteral("compte"));
    // With no reset, this sum runs across the accounts: for groups of 100 and 50, TotalCompte
    // gives 100 then 50, and this one 150.
    r->addSum(QStringLiteral("TotalEtablissement"), QStringLiteral("MONTANT"));

    Band& detail = r->addBand(BandKind::Detail);
    // Frames are drawn apart from the values because a right-aligned field is narrower than its
    // cell: the amount ends at 174, its box at 176.
    for (const Colonne& c : cols) detail.addBox(QRectF(c.x, 0, c.w, slot));
    for (const Colonne& c : cols) {
        const QString colonne = QString::fromLatin1(c.colonne);
        const bool montant = colonne == QLatin1String("MONTANT");
        const bool droite = montant || colonne == QLatin1String("NUMERO");
        // A right-aligned value keeps a margin from the next column.
        auto& f = detail.addField(colonne, QRectF(c.x, 0, droite ? c.w - 2 : c.w, slot), montant ? masque : QString());
        if (droite) f.setAlignment(Qt::AlignRight);
    }
    detail.setHeight(slot);

    Band& pied = compte.footer();
    pied.addText(QStringLiteral("Total"), QRectF(62, 1, 20, slot)).setBold(true);
    pied.addField(QStringLiteral("COMPTE"), QRectF(82, 1, 50, slot)).setBold(true);
    auto& totalCompte = pied.addVariable(QStringLiteral("TotalCompte"), report::VariableView::Current,
                                         QRectF(144, 1, 32, slot), masque);
    totalCompte.setAlignment(Qt::AlignRight);
    totalCompte.setBold(true);
    pied.setHeight(1 + slot);

    Band& resume = r->addBand(BandKind::Summary);
    resume.addText(QString::fromUtf8("Total établissement"), QRectF(62, 2, 70, slot)).setBold(true);
    auto& total = resume.addVariable(QStringLiteral("TotalEtablissement"), report::VariableView::Current,
                                     QRectF(144, 2, 32, slot), masque);
    total.setAlignment(Qt::AlignRight);
    total.setBold(true);
    resume.setHeight(2 + slot);
    return r;
}

}  // namespace qor::ledrin::posting
