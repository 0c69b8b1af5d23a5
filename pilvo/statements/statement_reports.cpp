/*
 * Builds three landscape reports over an in-memory table: the detailed statement, its
 * recapitulation and the history. Each builder follows the same path: page setup, print date and
 * data source, page header, running sums, one group, then the bands with their fields. The amount
 * columns are shared, so headings, row amounts and totals take their positions from one helper and
 * their data from one list of column names. Most cells are lambdas that run later, while the
 * report is rendered, so they capture by value what they need. Titles, captions and job names are
 * put together from the window's choices by small text functions.
 */
#include "pilvo/statements/statement_reports.h"

#include <vector>

#include "platform/text/formats.h"

namespace qor::pilvo::statements {

using report::Band;
using report::BandKind;
using report::ComputedValue;
using report::RenderContext;

namespace {

constexpr double kLargeur = 277;  // A4 landscape inside 10 mm margins
// Nine columns of 22 take 198 of the 277 mm, which leaves 79 mm on the left for the element
// columns. Widening an amount column narrows that zone by nine times as much.
constexpr double kMontant = 22;
constexpr double kLigne = 4;

// Each name serves twice: as the column read from the table and, after a prefix, as the name of a
// running sum. The order is the print order and has to agree with the headings placed by
// titresMontants, which are written out by hand.
const char* const kMontants[] = {"BUD_INI",    "BUD_OPTYP1", "BUD_OPTYP2", "BUD_OPTYP3", "BUD_OPTYP4",
                                 "BUD_OPTYP5", "BUD_OPTYP6", "BUD_OPTYP7", "TOTAL"};
// Must equal the number of names above: the printing loops index the array up to this count, while
// sommes walks the array itself. It also fixes where the first amount column starts.
constexpr int kNbMontants = 9;

// The mask of the page header wins; an empty one falls back to the general edition mask.
QString masqueDe(const TEntetePage& entete) {
    return entete.masqueMontant.isEmpty() ? MasqueMontantEdition() : entete.masqueMontant;
}

// The page header of the prints, stretched over the landscape page: what sat at the right edge of the
// portrait header moves to the right edge of this one, the title is centred over the whole width.
Band& entete(report::Report& r, const TEntetePage& e, const QString& titre) {
    Band& b = AjouterEntetePage(r, e, titre, QStringLiteral("Exercice "), TStyleEntete::AcademieDe);
    for (const auto& item : b.items()) {
        QRectF rect = item->rect();
        // Only items that touch the old right edge at 190 are changed. One running from 0 to 190
        // is widened to 277, which keeps a centred text centred; one running from 150 to 190 keeps
        // its width of 40 and moves to 237, ending at 277. The fuzzy comparison is there because
        // the edges are doubles.
        if (qFuzzyCompare(rect.right(), 190.0)) {
            if (qFuzzyCompare(rect.width(), 190.0))
                rect.setWidth(kLargeur);
            else
                rect.moveLeft(rect.left() + kLargeur - 190);
            item->setRect(rect);
        }
    }
    return b;
}

// Common setup of the three reports. The margins of 10 mm left and right are what leaves the 277
// mm that all positions here are counted in, so the two must change together.
void preparer(report::Report& r, const QString& apercu, const QString& document) {
    r.setTitle(apercu);
    r.setDocumentName(document);
    r.pageSetup().orientation = report::Orientation::Landscape;
    r.pageSetup().margins = QMarginsF(10, 8, 10, 8);
    QFont police = r.defaultFont();
    police.setPointSizeF(7);
    r.setDefaultFont(police);
}

// Hands back the new item so that a caller can go on styling it, as in texte(...).setBold(true).
report::TextItem& texte(Band& b, const QString& t, double x, double y, double w, double h,
                        Qt::Alignment a = Qt::AlignLeft | Qt::AlignTop) {
    auto& item = b.addText(t, QRectF(x, y, w, h));
    item.setAlignment(a);
    return item;
}

// An amount blank when zero.
QString montantOuRien(Currency m, const QString& masque) {
    return m == Currency() ? QString() : formatMask(m, masque);
}

// Columns are counted back from the right edge, so the last one ends exactly at 277: column 0
// starts at 277 - 22 * 9 = 79 and column 8 at 277 - 22 = 255.
double xMontant(int i) { return kLargeur - kMontant * (kNbMontants - i); }

// The headings of the nine amount columns, from `y`, two lines high.
void titresMontants(Band& b, double y) {
    // One framed heading cell. The small type and the word wrap let the longer captions fit in a
    // column 22 mm wide.
    const auto titre = [&](const QString& t, double x, double yy, double w, double h) {
        auto& item = texte(b, t, x, yy, w, h, Qt::AlignHCenter | Qt::AlignVCenter);
        item.setBold(true);
        item.setPointSize(6);
        item.setWordWrap(true);
        item.setFrame(report::Frame::all());
    };
    // A split heading is 3.5 mm for the band title plus 7.5 mm for the caption below, which
    // together match the 11 mm of the unsplit ones.
    constexpr double haut = 3.5, total = 11;  // the band's top line, the whole heading
    titre(QStringLiteral("BUDGET INITIAL"), xMontant(0), y, kMontant, total);
    titre(QStringLiteral("DO"), xMontant(1), y, kMontant, haut);
    titre(QStringLiteral("Décision de l'ordonnateur"), xMontant(1), y + haut, kMontant, total - haut);
    // Spans columns 2 and 3, from 123 to 167; their own captions follow on the second line.
    titre(QStringLiteral("DBM Type 2"), xMontant(2), y, 2 * kMontant, haut);
    titre(QStringLiteral("21 - 22"), xMontant(2), y + haut, kMontant, total - haut);
    titre(QStringLiteral("291 - 292 - 293"), xMontant(3), y + haut, kMontant, total - haut);
    // Spans columns 4 to 7, from 167 to 255, where the total column begins.
    titre(QStringLiteral("DBM Type 3"), xMontant(4), y, 4 * kMontant, haut);
    titre(QStringLiteral("31"), xMontant(4), y + haut, kMontant, total - haut);
    titre(QStringLiteral("32"), xMontant(5), y + haut, kMontant, total - haut);
    titre(QStringLiteral("33"), xMontant(6), y + haut, kMontant, total - haut);
    titre(QStringLiteral("391 - 392 - 393"), xMontant(7), y + haut, kMontant, total - haut);
    titre(QStringLiteral("TOTAL BUDGET INITIAL + MODIFICATIONS"), xMontant(8), y, kMontant, total);
}

// The nine amounts of the row.
void montantsLigne(Band& b, const QString& masque) {
    for (int i = 0; i < kNbMontants; ++i) {
        const QString col = QString::fromLatin1(kMontants[i]);
        // The lambda runs once rendering reaches a row, long after this loop has ended, so the
        // column name and the mask are copied into it. The cell is 1 mm narrower than its column,
        // which keeps right-aligned amounts off the next one.
        auto& item = b.addComputed(
            [col, masque](const RenderContext& c) { return ComputedValue(montantOuRien(c.currency(col), masque)); },
            QRectF(xMontant(i), 0, kMontant - 1, kLigne));
        item.setAlignment(Qt::AlignRight | Qt::AlignTop);
    }
}

// The nine sums of the variables `prefixe` + column.
void montantsSommes(Band& b, const QString& prefixe, const QString& masque, double y) {
    // Reads variables that sommes must have registered under the same prefix. With "g_" the first
    // cell shows g_BUD_INI, with "t_" it shows t_BUD_INI. A sum of zero prints blank, like a row
    // amount.
    for (int i = 0; i < kNbMontants; ++i) {
        const QString var = prefixe + QString::fromLatin1(kMontants[i]);
        auto& item = b.addComputed(
            [var, masque](const RenderContext& c) { return ComputedValue(montantOuRien(c.variable(var), masque)); },
            QRectF(xMontant(i), y, kMontant - 1, kLigne));
        item.setAlignment(Qt::AlignRight | Qt::AlignTop);
        item.setBold(true);
    }
}

// Registers one running sum per amount column. Given a group name, the sums start again with each
// group and serve its footer; given an empty name they are not reset and build up the grand total.
void sommes(report::Report& r, const QString& prefixe, const QString& groupe) {
    for (const char* m : kMontants) {
        auto& v = r.addSum(prefixe + QString::fromLatin1(m), QString::fromLatin1(m));
        if (!groupe.isEmpty()) v.resetOnGroup(groupe);
    }
}

// The result is glued straight onto the text of portee, so it carries its own leading space. For
// one activity it starts with "e" instead, turning "pour un" into "pour une activité". Levels
// other than 0, 1 and 2 read as the account.
QString mot(const ChoixEtat& c, bool majuscule) {
    QString m;
    switch (c.niveau) {
        case 0: m = QStringLiteral(" service"); break;
        case 1: m = QStringLiteral(" domaine"); break;
        case 2: m = c.unElement ? QStringLiteral("e activité") : QStringLiteral(" activité"); break;
        default: m = QStringLiteral(" compte"); break;
    }
    return majuscule ? m.toUpper() : m;
}

// First half of the scope wording, completed by mot: "pour un" for one chosen element, "par" for a
// statement that runs through them.
QString portee(bool un, bool majuscule) {
    const QString p = un ? QStringLiteral("pour un") : QStringLiteral("par");
    return majuscule ? p.toUpper() : p;
}

// Anything other than 'R' counts as credit openings, so an unexpected value gets the expenditure
// wording and layout.
bool depenses(const ChoixEtat& c) { return c.utilisation != QLatin1Char('R'); }

// Pairs the heading of an element column with the table column that fills it. Both point to string
// literals, so nothing has to be kept alive.
struct ColonneElement {
    const char* titre;
    const char* champ;
};

}  // namespace

// No space stands between %2 and %3 because mot brings its own. One activity, provisional, gives
// "... DU BUDGET PROVISOIRE POUR UNE ACTIVITÉ"; by activity it ends in "PAR ACTIVITÉ".
QString TitreEtatDetail(const ChoixEtat& c) {
    return (depenses(c) ? QStringLiteral("ETATS DES OUVERTURES DE CREDITS DU BUDGET %1 %2%3")
                        : QStringLiteral("ETATS DES PREVISIONS DE RECETTES DU BUDGET %1 %2%3"))
        .arg(c.statutMajuscule, portee(c.unElement, true), mot(c, true));
}

// A recapitulation lists the elements side by side, so its wording uses "PAR" even if one element
// was chosen. The flag is cleared on a copy because mot would otherwise return "E ACTIVITÉ" and
// the title would read "PARE ACTIVITÉ".
QString TitreRecapEtat(const ChoixEtat& c) {
    ChoixEtat par = c;
    par.unElement = false;
    return (depenses(c) ? QStringLiteral("RECAPITULATIF DES OUVERTURES DE CREDITS DU BUDGET %1 %2%3")
                        : QStringLiteral("RECAPITULATIF DES PREVISIONS DE RECETTES DU BUDGET %1 %2%3"))
        .arg(c.statutMajuscule, portee(false, true), mot(par, true));
}

QString ApercuEtatDetail(const ChoixEtat& c) {
    return (depenses(c) ? QStringLiteral("Aperçu / Impression des ouvertures de credits du budget %1 %2%3")
                        : QStringLiteral("Aperçu / Impression des previsions de recettes du budget %1 %2%3"))
        .arg(c.statutMinuscule, portee(c.unElement, false), mot(c, false));
}

// Clears the flag on a copy for the same reason as TitreRecapEtat. Unlike the printed title, this
// caption is the same for credits and revenue.
QString ApercuRecapEtat(const ChoixEtat& c) {
    ChoixEtat par = c;
    par.unElement = false;
    return QStringLiteral("Aperçu / Impression du récapitulatif de l'état du budget %1 %2%3")
        .arg(c.statutMinuscule, portee(false, false), mot(par, false));
}

// The job name depends on the usage alone; level, scope and status appear in the title and the
// caption.
QString DocumentEtatDetail(const ChoixEtat& c) {
    return depenses(c) ? QStringLiteral("Etat des ouvertures de crédits") : QStringLiteral("Etat des prévisions de recettes");
}

QString DocumentRecapEtat(const ChoixEtat& c) {
    return depenses(c) ? QStringLiteral("Récapitulatif des ouvertures de crédits")
                       : QStringLiteral("Récapitulatif des prévisions de recettes");
}

std::unique_ptr<report::Report> CreerEtatDetail(const TableTravail& table, const TEntetePage& e, const ChoixEtat& c) {
    auto r = std::make_unique<report::Report>();
    preparer(*r, ApercuEtatDetail(c), DocumentEtatDetail(c));
    r->setPrintDate(e.dateTravail);
    r->setDataSource(&table);
    const QString masque = masqueDe(e);
    entete(*r, e, TitreEtatDetail(c));

    // The element columns each presentation shows beside the amounts.
    std::vector<ColonneElement> colonnes;
    const bool recettes = !depenses(c);
    // The element the statement is grouped by is left out here, since its label already heads the
    // group.
    switch (c.niveau) {
        case 0: colonnes = {{"DOMAINE", "DOMAINE"}, {"ACTIVITE", "ACTIVITE"}}; break;
        case 1: colonnes = {{"SERVICE", "SERVICE"}, {"ACTIVITE", "ACTIVITE"}}; break;
        case 2: colonnes = {{"SERVICE", "SERVICE"}, {"DOMAINE", "DOMAINE"}}; break;
        default: colonnes = {{"SERVICE", "SERVICE"}}; break;
    }
    // Revenue rows also show their account, except at the account level, where it is the group
    // itself.
    if (recettes && c.niveau <= 2) colonnes.push_back({"COMPTE", "COMPTE"});
    const double zone = xMontant(0);
    std::vector<double> largeurs;
    // Three columns occur only when the account has been added last, and its short number gets the
    // narrow remainder: 31 + 31 + 17 = 79. Otherwise the zone is shared equally, 39.5 each for two
    // columns or 79 for one.
    if (colonnes.size() == 3)
        largeurs = {31, 31, zone - 62};
    else
        for (size_t i = 0; i < colonnes.size(); ++i) largeurs.push_back(zone / static_cast<double>(colonnes.size()));

    // Group key for each level. RemplirEtatCreditsDetail sorts its rows by the same element first,
    // so the rows of one group come one after another.
    static const char* const cles[] = {"SERVICE_LIB", "DOMAINE_LIB", "ACTIVITE_LIB", "COMPTE_LIB"};
    const QString cle = QString::fromLatin1(cles[c.niveau < 0 || c.niveau > 3 ? 0 : c.niveau]);
    // Two sets of sums over the same columns: "g_" starts again with each group called "element",
    // the name used for the group just below, and "t_" runs through the whole report.
    sommes(*r, QStringLiteral("g_"), QStringLiteral("element"));
    sommes(*r, QStringLiteral("t_"), QString());

    report::Group& g = r->addGroup(QStringLiteral("element"), cle);
    g.setNewPage(c.sautPage);
    // The column headings belong to the group header, so an element that continues on another page
    // would have none there without the reprint.
    g.setReprintHeader(true);
    Band& tete = g.header();
    auto& libelle = tete.addField(cle, QRectF(0, 1, kLargeur, 4.5));
    libelle.setBold(true);
    libelle.setPointSize(8);
    double x = 0;
    for (size_t i = 0; i < colonnes.size(); ++i) {
        auto& t = texte(tete, QString::fromLatin1(colonnes[i].titre), x, 6, largeurs[i], 11,
                        Qt::AlignHCenter | Qt::AlignVCenter);
        t.setBold(true);
        t.setFrame(report::Frame::all());
        x += largeurs[i];
    }
    titresMontants(tete, 6);
    tete.setHeight(18);

    Band& ligne = r->addBand(BandKind::Detail);
    x = 0;
    for (size_t i = 0; i < colonnes.size(); ++i) {
        // Fields sit half a millimetre inside the heading frames on either side. Long labels wrap
        // and the field grows with them, so a row can become higher than its nominal 4 mm.
        auto& f = ligne.addField(QString::fromLatin1(colonnes[i].champ), QRectF(x + 0.5, 0, largeurs[i] - 1, kLigne));
        f.setWordWrap(true);
        f.setStretch(true);
        x += largeurs[i];
    }
    montantsLigne(ligne, masque);
    ligne.setHeight(kLigne);

    Band& pied = g.footer();
    pied.addLine(QLineF(0, 0.3, kLargeur, 0.3));
    // The caption comes from the data: AjouterLigneEtatCredits writes the wording for the level
    // into each row, for instance "TOTAL DU DOMAINE".
    auto& total = pied.addField(QStringLiteral("LIBELLE_TOTAL"), QRectF(0, 0.8, zone, kLigne));
    total.setBold(true);
    montantsSommes(pied, QStringLiteral("g_"), masque, 0.8);
    pied.setHeight(7);

    // The grand total closes the statement of one element only.
    if (c.unElement) {
        Band& resume = r->addBand(BandKind::Summary);
        resume.addLine(QLineF(0, 0.5, kLargeur, 0.5));
        texte(resume, QStringLiteral("TOTAL GENERAL"), 0, 1, zone, kLigne).setBold(true);
        montantsSommes(resume, QStringLiteral("t_"), masque, 1);
        resume.setHeight(6);
    }
    return r;
}

// One row per element, with the column headings in a band of their own instead of in the group
// header, so they do not depend on the groups.
std::unique_ptr<report::Report> CreerRecapEtat(const TableTravail& table, const TEntetePage& e, const ChoixEtat& c) {
    auto r = std::make_unique<report::Report>();
    preparer(*r, ApercuRecapEtat(c), DocumentRecapEtat(c));
    r->setPrintDate(e.dateTravail);
    r->setDataSource(&table);
    const QString masque = masqueDe(e);
    entete(*r, e, TitreRecapEtat(c));
    const double zone = xMontant(0);
    // Only the heading changes with the level. The data column stays SERVICE, as explained at the
    // detail band.
    static const char* const premieres[] = {"SERVICE", "DOMAINE", "ACTIVITE", "COMPTE"};

    Band& titres = r->addBand(BandKind::ColumnHeader);
    auto& t = texte(titres, QString::fromLatin1(premieres[c.niveau < 0 || c.niveau > 3 ? 0 : c.niveau]), 0, 0, zone, 11,
                    Qt::AlignHCenter | Qt::AlignVCenter);
    t.setBold(true);
    t.setFrame(report::Frame::all());
    titresMontants(titres, 0);
    titres.setHeight(12);

    sommes(*r, QStringLiteral("g_"), QStringLiteral("type"));
    sommes(*r, QStringLiteral("t_"), QString());
    // By service, one group per service type; the other presentations carry no type, so their one
    // group's total is the statement's.
    report::Group& g = r->addGroup(QStringLiteral("type"), QStringLiteral("TYPE_SERVICE"));
    if (c.niveau == 0) {
        auto& type = g.header().addField(QStringLiteral("TYPE_SERVICE"), QRectF(0, 1, zone, 4.5));
        type.setBold(true);
        type.setPointSize(8);
        g.header().setHeight(6);
    }

    Band& ligne = r->addBand(BandKind::Detail);
    // Reads SERVICE at every level: RemplirEtatCreditsParNiveau passes the code and label of the
    // element, be it a domain, an activity or an account, through the service parameters.
    auto& element = ligne.addField(QStringLiteral("SERVICE"), QRectF(0.5, 0, zone - 1, kLigne));
    element.setWordWrap(true);
    element.setStretch(true);
    montantsLigne(ligne, masque);
    ligne.setHeight(kLigne);

    Band& pied = g.footer();
    pied.addLine(QLineF(0, 0.3, kLargeur, 0.3));
    texte(pied, QStringLiteral("TOTAL"), 0, 0.8, zone, kLigne).setBold(true);
    montantsSommes(pied, QStringLiteral("g_"), masque, 0.8);
    pied.setHeight(7);

    // Service types give several group totals, so a grand total is added. At the other levels the
    // single footer already shows it and a summary would print the same amounts twice.
    if (c.niveau == 0) {
        Band& resume = r->addBand(BandKind::Summary);
        resume.addLine(QLineF(0, 0.5, kLargeur, 0.5));
        texte(resume, QStringLiteral("TOTAL GENERAL"), 0, 1, zone, kLigne).setBold(true);
        montantsSommes(resume, QStringLiteral("t_"), masque, 1);
        resume.setHeight(6);
    }
    return r;
}

// ---- history ----

QString TitreHistorique(const ChoixHistorique& c) {
    // Here 'R' is tested first, with the same effect as in the statements: every other value is
    // worded as credit openings.
    return (c.utilisation == QLatin1Char('R')
                ? QStringLiteral("HISTORIQUES DES PREVISIONS DE RECETTES DU BUDGET %1 %2 SERVICE")
                : QStringLiteral("HISTORIQUES DES OUVERTURES DE CREDITS DU BUDGET %1 %2 SERVICE"))
        .arg(c.statutMajuscule, portee(c.unService, true));
}

QString ApercuHistorique(const ChoixHistorique& c) {
    return QStringLiteral("Aperçu / Impression des historiques du budget %1 %2 service")
        .arg(c.statutMinuscule, portee(c.unService, false));
}

QString DocumentHistorique(const ChoixHistorique& c) {
    return c.utilisation == QLatin1Char('R') ? QStringLiteral("Historique prévisions de recettes")
                                             : QStringLiteral("Historique ouvertures de crédits");
}

std::unique_ptr<report::Report> CreerEtatHistorique(const TableTravail& table, const TEntetePage& e,
                                                    const ChoixHistorique& c) {
    auto r = std::make_unique<report::Report>();
    preparer(*r, ApercuHistorique(c), DocumentHistorique(c));
    r->setPrintDate(e.dateTravail);
    r->setDataSource(&table);
    const QString masque = masqueDe(e);
    entete(*r, e, TitreHistorique(c));
    const bool recettes = c.utilisation == QLatin1Char('R');

    struct Col {
        QString titre;
        double largeur;
    };
    // The activity column takes the account's room when there is none.
    std::vector<Col> cols{{QStringLiteral("DOMAINE"), 42}, {QStringLiteral("ACTIVITE"), recettes ? 42.0 : 57.0}};
    // Both layouts fill the page. 42 + 42 + 15 and 42 + 57 each make 99, and the six fixed columns
    // add 178, which gives 277. A change to one width has to be made up in another.
    if (recettes) cols.push_back({QStringLiteral("COMPTE"), 15});
    for (const Col& col : std::vector<Col>{{QStringLiteral("DATE"), 18},
                                           {QStringLiteral("TYPE OP."), 14},
                                           {QStringLiteral("LIBELLE"), 54},
                                           {QStringLiteral("N°"), 14},
                                           {QStringLiteral("REFERENCE"), 44},
                                           {QStringLiteral("MONTANT"), 34}})
        cols.push_back(col);
    // Left edge of each column as the running sum of the widths before it: the date starts at 99
    // in both layouts and the amount at 243.
    std::vector<double> xs;
    double x = 0;
    for (const Col& col : cols) {
        xs.push_back(x);
        x += col.largeur;
    }
    // Cell of column i in the detail band, inset by half a millimetre on each side like the fields
    // of the statements.
    const auto place = [&](int i) {
        return QRectF(xs[static_cast<size_t>(i)] + 0.5, 0, cols[static_cast<size_t>(i)].largeur - 1, kLigne);
    };

    // The sum and the group share the name "service"; the footer reads the sum by it, and the
    // reset refers to the group.
    r->addSum(QStringLiteral("service"), QStringLiteral("MONTANT")).resetOnGroup(QStringLiteral("service"));
    report::Group& g = r->addGroup(QStringLiteral("service"), QStringLiteral("SERVICE"));
    g.setReprintHeader(true);
    Band& tete = g.header();
    auto& service = tete.addField(QStringLiteral("SERVICE"), QRectF(0, 1, kLargeur, 4.5));
    service.setPrefix(QStringLiteral("SERVICE : "));
    service.setBold(true);
    service.setPointSize(8);
    for (size_t i = 0; i < cols.size(); ++i) {
        auto& t = texte(tete, cols[i].titre, xs[i], 6, cols[i].largeur, 5, Qt::AlignHCenter | Qt::AlignVCenter);
        t.setBold(true);
        t.setFrame(report::Frame::all());
    }
    tete.setHeight(12);

    // What the row before this one printed, read from the table itself (rows print in its order).
    const auto precedent = [](const RenderContext& ctx, const char* colonne) {
        const int row = ctx.row();
        // The first row has nothing before it. The empty string cannot be told from an empty cell,
        // so the callers test the row number as well.
        if (row <= 0) return QString();
        const int col = ctx.source()->columnIndex(QString::fromLatin1(colonne));
        return ctx.source()->text(row - 1, col);
    };

    Band& ligne = r->addBand(BandKind::Detail);
    // Steps through the columns as the fields are added, so the fields must be added in the order
    // of cols. The account moves it on only when that column exists, which keeps the later fields
    // under their headings.
    int i = 0;
    // Domain: printed at each change within the service, always on the service's first row.
    auto& dom = ligne.addComputed(
        [precedent](const RenderContext& ctx) {
            const QString d = ctx.text(QStringLiteral("DOMAINE"));
            // The service is compared too, because the last row of one service and the first of
            // the next may carry the same domain; the name is then printed again.
            const bool premier = ctx.row() == 0 || precedent(ctx, "SERVICE") != ctx.text(QStringLiteral("SERVICE"));
            return ComputedValue(premier || precedent(ctx, "DOMAINE") != d ? d : QString());
        },
        place(i++));
    dom.setWordWrap(true);
    dom.setStretch(true);
    // Activity: printed unless domain and activity both repeat the row before, across services too.
    auto& act = ligne.addComputed(
        [precedent](const RenderContext& ctx) {
            const QString a = ctx.text(QStringLiteral("ACTIVITE"));
            const bool repete = ctx.row() > 0 && precedent(ctx, "DOMAINE") == ctx.text(QStringLiteral("DOMAINE")) &&
                                precedent(ctx, "ACTIVITE") == a;
            return ComputedValue(repete ? QString() : a);
        },
        place(i++));
    act.setWordWrap(true);
    act.setStretch(true);
    if (recettes) ligne.addField(QStringLiteral("COMPTE"), place(i++));
    ligne.addComputed(
        [e](const RenderContext& ctx) {
            // Rows with an operation code show the validation date, those with none or with 0 the
            // entry date. The initial budget has code 0 and decisions of the authorising officer
            // leave the column unset, so both show the entry date. The page header is captured by
            // copy for its date format.
            const bool code = !ctx.isNull(QStringLiteral("TYPE_OP")) && ctx.text(QStringLiteral("TYPE_OP")) != QLatin1String("0");
            const QVariant d = ctx.value(code ? QStringLiteral("DATE_VALID") : QStringLiteral("DATE_SAISIE"));
            return ComputedValue(d.isValid() ? e.Date(d.toDate()) : QString());
        },
        place(i++));
    auto& type = ligne.addComputed(
        [](const RenderContext& ctx) {
            const QString t = ctx.text(QStringLiteral("TYPE_OP"));
            return ComputedValue(t == QLatin1String("0") ? QString() : t);
        },
        place(i++));
    type.setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    auto& lib = ligne.addField(QStringLiteral("LIBELLE"), place(i++));
    lib.setWordWrap(true);
    lib.setStretch(true);
    auto& numero = ligne.addComputed(
        [](const RenderContext& ctx) {
            // The "O" mark replaces the number altogether. Otherwise NO_DBM is printed as stored,
            // such as "12" or "DO 12", and a plain "0" stays blank.
            if (ctx.text(QStringLiteral("INFO_VOTE")) == QLatin1String("O")) return ComputedValue(QStringLiteral("I.O."));
            const QString n = ctx.text(QStringLiteral("NO_DBM"));
            return ComputedValue(n == QLatin1String("0") ? QString() : n);
        },
        place(i++));
    numero.setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    auto& ref = ligne.addField(QStringLiteral("REF_DBM"), place(i++));
    ref.setWordWrap(true);
    ref.setStretch(true);
    auto& montant = ligne.addComputed(
        [masque](const RenderContext& ctx) {
            // Unlike the amounts of the statements, a zero is printed here.
            return ComputedValue(formatMask(ctx.currency(QStringLiteral("MONTANT")), masque));
        },
        place(i++));
    montant.setAlignment(Qt::AlignRight | Qt::AlignTop);
    ligne.setHeight(kLigne);

    Band& pied = g.footer();
    pied.addLine(QLineF(0, 0.3, kLargeur, 0.3));
    // Ends 1 mm before the amount column: from 243 - 60 = 183, 59 wide, to 242.
    texte(pied, QStringLiteral("TOTAL DU SERVICE :"), xs.back() - 60, 0.8, 59, kLigne, Qt::AlignRight | Qt::AlignTop)
        .setBold(true);
    auto& somme = pied.addComputed(
        [masque](const RenderContext& ctx) {
            return ComputedValue(formatMask(ctx.variable(QStringLiteral("service")), masque));
        },
        QRectF(xs.back() + 0.5, 0.8, cols.back().largeur - 1, kLigne));
    somme.setAlignment(Qt::AlignRight | Qt::AlignTop);
    somme.setBold(true);
    pied.setHeight(7);

    // Nothing but a closing rule at the foot of each page.
    Band& bas = r->addBand(BandKind::PageFooter);
    bas.addLine(QLineF(0, 0, kLargeur, 0));
    bas.setHeight(1);
    return r;
}

}  // namespace qor::pilvo::statements
