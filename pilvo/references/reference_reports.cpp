/*
 * Builds the printable lists from datasets the caller has opened: no query is run here, so the
 * print shows the rows already selected. Each CreerEtat function picks the titles, the subtitle
 * and the columns, then hands them to etatListe, which lays out the page header, the column titles
 * and one detail line. The column widths of each list add up to kLargeur, for instance 20 + 70 +
 * 36 + 32 + 32 = 190 for the accounts. Computed cells get their text at rendering time, from the
 * row in the RenderContext.
 */
#include "pilvo/references/reference_reports.h"

#include <vector>

#include "pilvo/shell/main_services.h"
#include "platform/report/dataset_source.h"

namespace qor::pilvo::references {

using report::Band;
using report::BandKind;

namespace {

// Width shared by the columns and the centred subtitle: a column can be widened only by taking as
// much from another.
constexpr double kLargeur = 190;

// When `texte` is set it wins and `champ` is not looked at; otherwise the dataset column named by
// `champ` is printed.
struct Colonne {
    QString titre;
    double largeur;
    QString champ;                                              // a column printed as it is
    std::function<QString(const report::RenderContext&)> texte;  // or a text computed from the row
};

// Places the columns from left to right, x growing by each width: columns of 25, 115 and 50 start
// at 0, 25 and 140. The data source is built on the caller's dataset, not on a new query.
std::unique_ptr<report::Report> etatListe(db::Dataset& lignes, const TEntetePage& entete, const QString& nomDocument,
                                          const QString& apercu, const QString& titre, const QString& sousTitre,
                                          const std::vector<Colonne>& colonnes,
                                          const QString& exercice = QStringLiteral("Exercice ")) {
    auto r = std::make_unique<report::Report>();
    r->setTitle(apercu);
    r->setDocumentName(nomDocument);
    r->pageSetup().orientation = report::Orientation::Portrait;
    r->pageSetup().margins = QMarginsF(6.35, 6.35, 6.35, 6.35);
    QFont police = r->defaultFont();
    police.setPointSizeF(9);
    r->setDefaultFont(police);
    r->setDataSource(std::make_unique<report::DatasetSource>(lignes));

    Band& haut = AjouterEntetePage(*r, entete, titre, exercice, TStyleEntete::AcademieDe);
    // The subtitle starts at 21 and is 5 high, so it ends at 26 and the header is set to 27 to
    // hold it. Without a subtitle the header keeps the height AjouterEntetePage left it with.
    if (!sousTitre.isEmpty()) {
        auto& s = haut.addText(sousTitre, QRectF(0, 21, kLargeur, 5));
        s.setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        haut.setHeight(27);
    }

    Band& titres = r->addBand(BandKind::ColumnHeader);
    Band& ligne = r->addBand(BandKind::Detail);
    double x = 0;
    for (const Colonne& c : colonnes) {
        auto& t = titres.addText(c.titre, QRectF(x, 0, c.largeur, 6));
        t.setBold(true);
        t.setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        t.setFrame(report::Frame::all());
        // The cell is inset by 1 on both sides: a column of 20 placed at 0 prints its text from 1
        // to 19.
        const QRectF place(x + 1, 0.5, c.largeur - 2, 4.5);
        // The text function is copied into the lambda because `colonnes` is a temporary of the
        // calling function, gone by the time the report is rendered. The casts give both branches
        // one reference type, which the conditional operator needs.
        report::TextualItem& item =
            c.texte ? static_cast<report::TextualItem&>(ligne.addComputed(
                          [f = c.texte](const report::RenderContext& ctx) { return report::ComputedValue(f(ctx)); }, place))
                    : static_cast<report::TextualItem&>(ligne.addField(c.champ, place));
        item.setWordWrap(true);
        item.setStretch(true);
        x += c.largeur;
    }
    titres.setHeight(7);
    ligne.setHeight(5.5);
    return r;
}

// The rows' columns may carry the list's display texts ("Oui", "Spécial"...): both forms are read.
QString ouiOuRien(const report::RenderContext& c, const char* colonne) {
    const QString v = c.text(QString::fromLatin1(colonne));
    // Only a yes is printed; a no, an empty value or any other text leaves the cell blank.
    return v == QLatin1String("O") || v == QLatin1String("Oui") ? QStringLiteral("Oui") : QString();
}

// Derived from the first character of CODE: an activity "1ABC" passes "1" to CRFinancierTexte, and
// an empty code passes an empty string.
QString crFinancier(const report::RenderContext& c) {
    return MainServices::CRFinancierTexte(c.text(QStringLiteral("CODE")).left(1));
}

}  // namespace

// Selections 1 and 2 change the title and add a subtitle, 3 keeps the general title and adds a
// subtitle, and another value prints the general title alone.
std::unique_ptr<report::Report> CreerEtatComptes(db::Dataset& comptes, const TEntetePage& entete, int selection) {
    QString titre = QStringLiteral("Nomenclature des comptes de dépenses et de recettes"), sousTitre;
    if (selection == 1) {
        titre = QStringLiteral("Nomenclature des comptes de dépenses");
        sousTitre = QStringLiteral("Hors opérations en capital");
    } else if (selection == 2) {
        titre = QStringLiteral("Nomenclature des comptes de recettes");
        sousTitre = QStringLiteral("Hors opérations en capital");
    } else if (selection == 3) {
        sousTitre = QStringLiteral("Opérations en capital");
    }
    // Accepts the stored letter as well as the display text. An empty or blank use stands for both
    // directions, and a value that matches nothing is printed as it is.
    const auto utilisation = [](const report::RenderContext& c) {
        const QString u = c.text(QStringLiteral("UTILISATION")).trimmed();
        if (u == QLatin1String("D") || u == QStringLiteral("Dépenses")) return QStringLiteral("Dépenses");
        if (u == QLatin1String("R") || u == QLatin1String("Recettes")) return QStringLiteral("Recettes");
        if (u.isEmpty() || u == QStringLiteral("Recettes et dépenses")) return QStringLiteral("Recettes et Dépenses");
        return u;
    };
    return etatListe(comptes, entete, QStringLiteral("Plan comptable"),
                     QStringLiteral("Aperçu avant impression du plan comptable"), titre, sousTitre,
                     {{QStringLiteral("Code"), 20, QStringLiteral("NUMERO"), {}},
                      {QStringLiteral("Libellé"), 70, QStringLiteral("LIBELLE"), {}},
                      {QStringLiteral("Type d'utilisation"), 36, {}, utilisation},
                      {QStringLiteral("Opérations en capital"), 32, {},
                       [](const report::RenderContext& c) { return ouiOuRien(c, "OPERATION_EN_CAPITAL"); }},
                      {QStringLiteral("Rabais, remises et ristournes"), 32, {},
                       [](const report::RenderContext& c) { return ouiOuRien(c, "ATTENUATION"); }}},
                     QStringLiteral("Exercice : "));
}

std::unique_ptr<report::Report> CreerEtatServices(db::Dataset& services, const TEntetePage& entete, int selection) {
    static const char* const filtres[] = {"", "Sélection des services généraux", "Sélection des services spéciaux",
                                          "Sélection des opérations en capital"};
    // Entry 0 only fills the table so that the selection can index it directly: 2 gives the
    // special services. Outside 1..3 the subtitle stays empty and the table is not read.
    const QString filtre = selection >= 1 && selection <= 3 ? QString::fromUtf8(filtres[selection]) : QString();
    // Unlike the use of an account, a type that is not recognised leaves the cell blank.
    const auto type = [](const report::RenderContext& c) {
        const QString v = c.text(QStringLiteral("TYPE_SERVICE"));
        if (v == QLatin1String("S") || v == QStringLiteral("Spécial")) return QStringLiteral("Service spécial");
        if (v == QLatin1String("G") || v == QStringLiteral("Général")) return QStringLiteral("Service général");
        if (v == QLatin1String("Z") || v == QStringLiteral("Opérations en capital"))
            return QStringLiteral("Opération en capital");
        return QString();
    };
    return etatListe(services, entete, QStringLiteral("Services"),
                     QStringLiteral("Aperçu avant impression des services"), QStringLiteral("Nomenclature des services"),
                     filtre,
                     {{QStringLiteral("Code"), 25, QStringLiteral("CODE"), {}},
                      {QStringLiteral("Libellé"), 115, QStringLiteral("LIBELLE"), {}},
                      {QStringLiteral("Service"), 50, {}, type}});
}

// This list has no selection, so the empty subtitle leaves the header at its usual height.
std::unique_ptr<report::Report> CreerEtatDomaines(db::Dataset& domaines, const TEntetePage& entete) {
    return etatListe(domaines, entete, QStringLiteral("Domaines"),
                     QStringLiteral("Aperçu avant impression des domaines"), QStringLiteral("Nomenclature des domaines"),
                     QString(),
                     {{QStringLiteral("Code"), 30, QStringLiteral("CODE"), {}},
                      {QStringLiteral("Libellé"), 160, QStringLiteral("LIBELLE"), {}}});
}

std::unique_ptr<report::Report> CreerEtatActivites(db::Dataset& activites, const TEntetePage& entete, int selection) {
    static const char* const filtres[] = {"", "Liée à l'établissement", "Liée à l'Etat",
                                          "Liée aux collectivités territoriales de rattachement"};
    // The numbering follows TdmReferences::OuvrirActivites, where 1, 2 and 3 keep the codes
    // starting with 0, 1 and 2: selection 2 prints "Liée à l'Etat" above codes "1...". The range
    // test also keeps -1 from indexing the table.
    const QString filtre = selection >= 1 && selection <= 3 ? QString::fromUtf8(filtres[selection]) : QString();
    return etatListe(activites, entete, QStringLiteral("Activités"),
                     QStringLiteral("Aperçu avant impression des activités"), QStringLiteral("Nomenclature des activités"),
                     filtre,
                     {{QStringLiteral("Code"), 30, QStringLiteral("CODE"), {}},
                      {QStringLiteral("Libellé"), 110, QStringLiteral("LIBELLE"), {}},
                      {QStringLiteral("CR Financier"), 50, {}, crFinancier}});
}

// The code of a procedure is stored in LIBELLE_ABREGE, which is why the Code column reads that
// field.
std::unique_ptr<report::Report> CreerEtatProcAchats(db::Dataset& procedures, const TEntetePage& entete) {
    return etatListe(procedures, entete, QStringLiteral("Procédures d'achats"),
                     QStringLiteral("Aperçu avant impression des Procédures d'achats"),
                     QStringLiteral("Procédures d'achats"), QString(),
                     {{QStringLiteral("Code"), 40, QStringLiteral("LIBELLE_ABREGE"), {}},
                      {QStringLiteral("Libellé"), 150, QStringLiteral("LIBELLE"), {}}});
}

}  // namespace qor::pilvo::references
