/*
 * Builds the three prints of an import as report objects that the caller then owns. Each public
 * function turns its lines into rows of a table source, with a block number in the PAGE column,
 * picks its columns, and hands both to etat, which lays out heading, page group and detail band.
 * The rows must be complete before that call, because the source is moved into the report. Columns
 * find their values by field name, so the names in the column list and in the source have to
 * agree.
 */
#include "ledrin/direct_debits/import/pupils_import_report.h"

#include "platform/report/data_source.h"

namespace qor::ledrin::direct_debits::import {

using report::Band;
using report::BandKind;

namespace {

// Shared by the three prints as the divisor that turns a row's rank into its PAGE value.
constexpr int kLignesParPage = 34;

// One printed column. The same x and w place the title in the heading and the value in the detail
// band, which keeps them aligned; champ must be a column name of the data source. An empty titre
// prints the values with no heading.
struct Colonne {
    QString titre, champ;
    double x, w;
};

// PAGE numbers the blocks of 34 lines, each a group that starts a page and ends with the rule.
std::unique_ptr<report::Report> etat(const TEntetePage& entete, const QString& etablissement, const QString& titre,
                                     const std::vector<Colonne>& colonnes, std::unique_ptr<report::TableDataSource> source,
                                     const QString& document = QStringLiteral("Responsables a receptionner"),
                                     bool paysage = false) {
    auto r = std::make_unique<report::Report>();
    r->setTitle(QString::fromUtf8("Aperçu avant impression des responsables à réceptionner"));
    r->setDocumentName(document);
    if (paysage) r->pageSetup().orientation = report::Orientation::Landscape;
    // Length of both rules. The last column of each layout ends exactly there: 156 + 34 = 190
    // upright, 254 + 23 = 277 in landscape.
    const double largeur = paysage ? 277 : 190;
    // A local copy: the new size only counts once it is given back through setDefaultFont.
    QFont police = r->defaultFont();
    police.setPointSizeF(8);
    r->setDefaultFont(police);
    r->setDataSource(std::move(source));
    Band& h = AjouterEntetePage(*r, entete, titre, QStringLiteral("Exercice : "), TStyleEntete::AcademieDe);
    // The band returned by the shared heading is extended downwards: establishment at 26, column
    // titles from 33 to 38, rule at 38.5, all within the height of 40 set below.
    h.addText(QStringLiteral("Etablissement : ") + etablissement, QRectF(0, 26, 190, 5)).setBold(true);
    for (const auto& c : colonnes)
        if (!c.titre.isEmpty()) h.addText(c.titre, QRectF(c.x, 33, c.w, 5)).setBold(true);
    h.addLine(QLineF(0, 38.5, largeur, 38.5));
    h.setHeight(40);
    // A group breaks when its field changes value, so PAGE drives the page breaks although no
    // column prints it. The footer also closes a last block that is not full.
    auto& page = r->addGroup(QStringLiteral("page"), QStringLiteral("PAGE"));
    page.setNewPage(true);
    page.footer().addLine(QLineF(0, 0.5, largeur, 0.5));
    page.footer().setHeight(2);
    Band& d = r->addBand(BandKind::Detail);
    for (const auto& c : colonnes) d.addField(c.champ, QRectF(c.x, 0, c.w, 5));
    d.setHeight(5.5);
    return r;
}

}  // namespace

std::unique_ptr<report::Report> CreerEtatResponsables(const TEntetePage& entete, const QString& etablissement,
                                                      const std::vector<LigneEdition>& lignes, bool categories) {
    // Values in addRow go by position and must follow this order. CATEGORIE is filled even when
    // its column is not printed.
    auto source = std::make_unique<report::TableDataSource>(QStringList{QStringLiteral("PAGE"), QStringLiteral("RESPONSABLE"),
                                                                        QStringLiteral("ELEVE"), QStringLiteral("QUALITE"),
                                                                        QStringLiteral("CATEGORIE")});
    bool sansResponsable = false;
    int rang = 0;
    for (const LigneEdition& l : lignes) {
        // Integer division of a rank that starts at 0: rows 0 to 33 give "0", row 34 gives "1".
        source->addRow({QString::number(rang++ / kLignesParPage), l.responsable, l.eleve, l.qualite, l.categorie});
        // Stays true once one line carries the exact marker "(*)"; an empty list leaves it false
        // and prints no note.
        sansResponsable = sansResponsable || l.responsable == QLatin1String("(*)");
    }
    std::vector<Colonne> colonnes{{QStringLiteral("Responsable"), QStringLiteral("RESPONSABLE"), 0, 60},
                                  {QString::fromUtf8("Elève"), QStringLiteral("ELEVE"), 62, 60}};
    // Without categories the quality takes the category's place at the right.
    if (categories) {
        colonnes.push_back({QString::fromUtf8("Qualité"), QStringLiteral("QUALITE"), 124, 30});
        colonnes.push_back({QString::fromUtf8("Catégorie"), QStringLiteral("CATEGORIE"), 156, 34});
    } else {
        colonnes.push_back({QString::fromUtf8("Qualité"), QStringLiteral("QUALITE"), 156, 34});
    }
    auto r = etat(entete, etablissement, QStringLiteral("RESPONSABLES A RECEPTIONNER"), colonnes, std::move(source));
    if (sansResponsable) {
        // Added after etat has built the rest; a summary band prints once, after the last line.
        Band& s = r->addBand(BandKind::Summary);
        s.addText(QString::fromUtf8("(*) Les élèves sans responsable ne sont pas conservés."), QRectF(0, 2, 190, 5));
        s.setHeight(8);
    }
    return r;
}

std::unique_ptr<report::Report> CreerEtatElevesAMettreAJour(const TEntetePage& entete, const QString& etablissement,
                                                            const std::vector<LigneEdition>& lignes) {
    auto source = std::make_unique<report::TableDataSource>(QStringList{QStringLiteral("PAGE"), QStringLiteral("RESPONSABLE"),
                                                                        QStringLiteral("ELEVE"), QStringLiteral("ANCIENNE"),
                                                                        QStringLiteral("NOUVELLE")});
    int rang = 0;
    // Only the part of categorie before the first " - " is printed, so "B - AUTRE" gives "B"; a
    // text without that separator is printed whole.
    for (const LigneEdition& l : lignes)
        source->addRow({QString::number(rang++ / kLignesParPage), l.responsable, l.eleve, l.ancienne,
                        l.categorie.section(QStringLiteral(" - "), 0, 0)});
    return etat(entete, etablissement, QStringLiteral("ELEVES A METTRE A JOUR"),
                {{QStringLiteral("Responsable"), QStringLiteral("RESPONSABLE"), 0, 60},
                 {QString::fromUtf8("Elève"), QStringLiteral("ELEVE"), 62, 60},
                 {QString::fromUtf8("Ancienne catégorie"), QStringLiteral("ANCIENNE"), 124, 33},
                 {QString::fromUtf8("Nouvelle catégorie"), QStringLiteral("NOUVELLE"), 158, 32}},
                std::move(source));
}

std::unique_ptr<report::Report> CreerEtatChangementsBancaires(const TEntetePage& entete, const QString& etablissement,
                                                              const std::vector<LigneBancaire>& lignes) {
    // ANC_IBAN and ANC_BIC hold the old details, IBAN and BIC the new ones. The two BIC columns
    // have an empty title, so "Info QOR" at 113 and "Info Elvanor" at 196 each head a pair.
    auto source = std::make_unique<report::TableDataSource>(QStringList{
        QStringLiteral("PAGE"), QStringLiteral("RESPONSABLE"), QStringLiteral("ELEVE"), QStringLiteral("ANC_IBAN"),
        QStringLiteral("ANC_BIC"), QStringLiteral("IBAN"), QStringLiteral("BIC")});
    int rang = 0;
    for (const LigneBancaire& l : lignes)
        source->addRow({QString::number(rang++ / kLignesParPage), l.responsable, l.eleve, l.ancIban, l.ancBic, l.iban, l.bic});
    // Each heading over its IBAN and BIC.
    return etat(entete, etablissement, QStringLiteral("INFORMATIONS BANCAIRES A METTRE A JOUR"),
                {{QStringLiteral("Responsable"), QStringLiteral("RESPONSABLE"), 0, 55},
                 {QString::fromUtf8("Elève"), QStringLiteral("ELEVE"), 56, 55},
                 {QStringLiteral("Info QOR"), QStringLiteral("ANC_IBAN"), 113, 57},
                 {QString(), QStringLiteral("ANC_BIC"), 171, 24},
                 {QStringLiteral("Info Elvanor"), QStringLiteral("IBAN"), 196, 57},
                 {QString(), QStringLiteral("BIC"), 254, 23}},
                std::move(source), QStringLiteral("Responsables changements bancaires"), true);
}

}  // namespace qor::ledrin::direct_debits::import
