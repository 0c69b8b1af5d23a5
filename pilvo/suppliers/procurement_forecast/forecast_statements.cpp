/*
 * Builds the printed statements of public purchasing: the forecast or market summary, the
 * comparative table with its optional summary of all procedures, and the breakdown of expenses.
 * Each one reads its rows inside a LectureCoherente callback, gathers them in memory, then lays
 * out a landscape report over a table data source. The first two share the qrImpEP and qrImpTC
 * queries and the procedure list, which has to be loaded before amounts are matched to procedures.
 * The forecast's subtitle depends on the group names left behind by the fill, so it is built
 * afterwards.
 */
#include "pilvo/suppliers/procurement_forecast/forecast_statements.h"

#include <QImage>
#include <QPainter>

#include "framework/exceptions.h"
#include "framework/tools.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"
#include "platform/report/data_source.h"

namespace qor::pilvo::procurement_forecast {

using db::Value;
using report::Band;
using report::BandKind;

namespace {

// Width shared by the full-width texts and the limit for the tables below. The forecast table
// takes 70 + 7 x 26 + 30 = 282, the comparative one 40 + 9 x 26.5 = 278.5 and the breakdown 80 + 6
// x 34 = 284, so widening a column of the last one overruns it.
constexpr double kLargeurPaysage = 284;

// An absent amount prints as a blank, which keeps it distinct from an amount that is present and
// equal to zero.
QString montant(const std::optional<Currency>& m) { return m ? MontantToStr(*m) : QStringLiteral(" "); }

// The unformatted counterpart of montant, for the columns that are summed: an absent amount
// becomes a null cell instead of a text.
QVariant cellule(const std::optional<Currency>& m) { return m ? QVariant::fromValue(*m) : QVariant(); }

// Settings common to every report built here. The default font is read back and only its size
// changed, so its family and other attributes stay as they were. The report passed in is the one
// returned.
report::Report& nouvelEtat(report::Report& r, const QString& apercu, const QString& document) {
    r.setTitle(apercu);
    r.setDocumentName(document);
    r.pageSetup().orientation = report::Orientation::Landscape;
    r.pageSetup().margins = QMarginsF(6.35, 6.35, 6.35, 6.35);
    QFont police = r.defaultFont();
    police.setPointSizeF(8);
    r.setDefaultFont(police);
    return r;
}

// Returns the item it was given, so that a caller can go on setting it, as the titles do with word
// wrap. Bold and alignment are set on each call, so a value given to the item beforehand is
// overwritten.
report::TextualItem& cadre(report::TextualItem& t, bool gras = false, Qt::Alignment a = Qt::AlignHCenter | Qt::AlignVCenter) {
    t.setFrame(report::Frame::all());
    t.setBold(gras);
    t.setAlignment(a);
    return t;
}

// A total shown only when it is not zero.
report::ComputedItem::Function totalNonNul(const QString& variable) {
    // The variable's name is captured by value because the function is kept by the report and runs
    // at print time, after this call has returned.
    return [variable](const report::RenderContext& c) -> report::ComputedValue {
        const Currency v = c.variable(variable);
        return v == Currency() ? QString() : MontantToStr(v);
    };
}

// The corner of the forecast statement: a diagonal from top left to bottom right, drawn for the
// cell's size.
QImage coin(int largeur, int hauteur) {
    // Sizes are in pixels; the caller asks for ten per layout unit, so a corner of 70 by 12 gives
    // an image of 700 by 120 and the diagonal keeps the cell's proportions. The transparent
    // background leaves the box and the two titles of the corner visible.
    QImage image(largeur, hauteur, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setPen(QPen(Qt::black, 2));
    p.drawLine(0, 0, largeur, hauteur);
    return image;
}

}  // namespace

TdmEditionCommandePublique::TdmEditionCommandePublique(TdmMain& dm, const SessionContext& session)
    : qrImpEP(NewQuery()), qrImpTC(NewQuery()), main_(dm), session_(session) {
    DataModuleCreate();
    for (auto& q : queries_) q->SetConnection(&dm.MyConnection());
}

TdmEditionCommandePublique::~TdmEditionCommandePublique() { DataModuleDestroy(); }

// Keeps unaccented letters, digits and the dot, and drops every other character, accented letters
// and spaces included: "Réf. 12-A" becomes "Rf.12A".
QString TdmEditionCommandePublique::EpureChaineFormateeBis(const QString& texte) {
    QString r;
    for (const QChar ch : texte) {
        const ushort u = ch.unicode();
        if ((u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '.') r += ch;
    }
    return r;
}

// Opens the caller's request in the chosen order and leaves it open for the fill methods. The sort
// keys are positions in the select list, so moving a column in the request changes the sort. A tri
// outside 0 to 3 adds no clause. With 3, the same request is opened a second time in qrImpTC,
// ordered by category first, because the comparative table needs both orders at once.
void TdmEditionCommandePublique::RequeteImpEtatPrev(const TRequeteLignes& requete, int tri, std::int64_t version) {
    static const char* const ordres[] = {" ORDER BY 2,3,4 ", " ORDER BY 3,4", " ORDER BY 4,3", " ORDER BY 11,2,3 "};
    // Shared by both queries so that they read with the same values. It runs after SetSQL, since
    // the parameters are those of the text just set, and before Open. The request must contain a
    // VERSION_EPCP parameter besides the ones listed in its values.
    const auto lier = [&](db::Query& q) {
        db::Bind(q, requete.valeurs);
        q.ParamByName(QStringLiteral("VERSION_EPCP")).SetAsInteger(version);
    };
    qrImpEP.Close();
    qrImpEP.SetSQL(requete.sql + (tri >= 0 && tri <= 3 ? QString::fromLatin1(ordres[tri]) : QString()));
    lier(qrImpEP);
    qrImpEP.Open();
    if (tri == 3) {
        qrImpTC.Close();
        qrImpTC.SetSQL(requete.sql + QStringLiteral(" ORDER BY 2,3,4 "));
        lier(qrImpTC);
        qrImpTC.Open();
    }
}

// Loads three parallel lists in which the rank of a procedure, by ascending id, is also its column
// in the forecast. A failure is logged and goes no further: the statement is still produced, with
// whatever entries were read before it.
void TdmEditionCommandePublique::ChargerListeProcedures() {
    procedures_ = {};
    try {
        auto q = db::OpenStatement(c(),
                                   QStringLiteral("SELECT PROCEDURE_ACHAT_ID, LIBELLE, LIBELLE_ABREGE FROM PROCEDURES_ACHATS "
                                                  "WHERE ETABLISSEMENT_ID = :AETAB ORDER BY PROCEDURE_ACHAT_ID"),
                                   {{QStringLiteral("AETAB"), Value(session_.etablissementId)}});
        for (q->First(); !q->Eof(); q->Next()) {
            procedures_.ids << q->Fields(0).AsString();
            procedures_.libelles << q->Fields(1).AsString();
            procedures_.abreges << q->Fields(2).AsString();
        }
    } catch (const std::exception&) {
        main_.Log('I', QStringLiteral("PILVO : Erreur à la constitution de la liste des procedures."),
                  QStringLiteral("TdmEditionCommandePublique.RequeteImpEtatPrev"));
    }
    // Brings each list to at least seven entries, so the seven columns always have one. The id "0"
    // marks a rank without a procedure, which TitresProcedures tests: with three procedures, ranks
    // 3 to 6 hold "0". Longer lists are not cut, so readers must limit themselves to the first
    // seven.
    for (QStringList* l : {&procedures_.ids, &procedures_.libelles, &procedures_.abreges})
        while (l->size() < 7) *l << QStringLiteral("0");
}

// Merges consecutive rows of the same category and heading into one line, spreading their amounts
// over the procedure columns. Rows (A, x, 10), (A, x, 5) and (A, y, 3) give two lines, with totals
// of 15 and 3. Only neighbours are merged, so the result depends on the order chosen in
// RequeteImpEtatPrev: if equal pairs are not adjacent, the same heading comes out on several
// lines.
std::vector<TLigneEtatPrev> TdmEditionCommandePublique::remplirPipelineEtatPrev(const QString& type) {
    std::vector<TLigneEtatPrev> lignes;
    db::Query& q = qrImpEP;
    const auto col = [&q](int n) -> db::Field& { return q.FieldByName(QStringLiteral("COLUMN") + QString::number(n)); };
    q.First();
    while (!q.Eof()) {
        // Kept in a member and not a local because InitSousTitre names the last category read once
        // the fill is over; the heading and the procedure below are kept for the same reason.
        categorieCourante_ = col(2).AsString();
        while (!q.Eof() && col(2).AsString() == categorieCourante_) {
            rubriqueCourante_ = col(3).AsString();
            TLigneEtatPrev l;
            l.libelleRubrique = rubriqueCourante_;
            l.categorie = LibelleCategorie(categorieCourante_.trimmed());
            // Both keys are tested, so a heading that ends one category and also begins the next
            // is not merged across them. End of data is tested first because the fields can only
            // be read on a current row.
            while (!q.Eof() && col(3).AsString() == rubriqueCourante_ && col(2).AsString() == categorieCourante_) {
                // The summary of markets, type "R", adds two columns of the request; the other
                // types take the single amount in COLUMN5.
                const Currency m = type == QLatin1String("R") ? col(6).AsCurrency() + col(7).AsCurrency() : col(5).AsCurrency();
                l.total += m;
                const QString proc = col(11).AsString();
                // The amount is already in the line's total, so one whose procedure is not among
                // the first seven ranks still counts there without appearing in a procedure
                // column.
                for (int n = 0; n < 7; ++n) {
                    if (procedures_.ids.value(n) == proc) {
                        // The first amount turns an empty cell into a number. A procedure without
                        // any row for this heading stays empty and prints blank, not zero.
                        l.procedures[static_cast<size_t>(n)] = l.procedures[static_cast<size_t>(n)].value_or(Currency()) + m;
                        procedureCourante_ = procedures_.libelles.value(n);
                        break;
                    }
                }
                // The only place where the query advances; the two outer loops rely on it to reach
                // the next group and to end.
                q.Next();
            }
            lignes.push_back(l);
        }
    }
    return lignes;
}

QStringList TdmEditionCommandePublique::TitresProcedures(const TTableProcedures& procedures) {
    QStringList titres;
    // The form's own titles stand over a column no procedure of the establishment fills: the amounts
    // of a procedure always go under its own label, whatever its rank.
    static const char* const kTitresForme[7] = {"MAPNF",       "MAPA+PA",     "MAPA+PF",    "MAPFO",
                                                "Groupements\ncommandes", "Procédure 1", "Procédure 2"};
    for (int n = 0; n < 7; ++n) {
        // The default "0" makes a list shorter than seven behave like one padded by
        // ChargerListeProcedures, so the method also works on a list that has not been through it.
        const bool existe = procedures.ids.value(n, QStringLiteral("0")) != QLatin1String("0");
        const QString abrege = procedures.abreges.value(n).trimmed();
        // The title is chosen in this order: the form's own when the rank has no procedure, the
        // full label when the abbreviation is blank, otherwise the abbreviation.
        titres << (!existe          ? QString::fromUtf8(kTitresForme[n])
                   : abrege.isEmpty() ? procedures.libelles.value(n).trimmed()
                                      : abrege);
    }
    return titres;
}

// Has to be called after remplirPipelineEtatPrev, which leaves the names of the last group read.
// Those names describe the whole statement only when the request is limited to the selected
// category, heading or procedure. Selection 1 with tri 1, for instance, gives the category's name
// followed by "trié par rubrique.".
QString TdmEditionCommandePublique::InitSousTitre(int tri, int selection) const {
    const QString nom = LibelleCategorie(categorieCourante_.trimmed());
    QString s = QStringLiteral(" ");
    switch (selection) {
        case 1: s = QStringLiteral("Pour la catégorie : ") + nom + QStringLiteral(", "); break;
        case 2: s = QStringLiteral("Pour la rubrique : ") + rubriqueCourante_ + QStringLiteral(", "); break;
        case 3: s = QStringLiteral("Pour la procédure : ") + procedureCourante_ + QStringLiteral(", "); break;
        case 4: s = QStringLiteral("Rubriques état previsionnel : "); break;
        default: break;
    }
    // A tri other than 0, 1 or 2 adds nothing, so the subtitle then stops after the selection
    // part.
    if (tri == 0) s += QStringLiteral("trié par catégorie.");
    if (tri == 1) s += QStringLiteral("trié par rubrique.");
    if (tri == 2) s += QStringLiteral("trié par procédure.");
    return s;
}

// Any type other than "T", "P" and "R" is taken as a past version, and only then does the
// version's label appear in the title.
QString TdmEditionCommandePublique::Titre(const QString& type, const QString& libelleVersion) {
    if (type == QLatin1String("T")) return QStringLiteral("ETAT PREVISIONNEL DES ACHATS - version en préparation");
    if (type == QLatin1String("P")) return QStringLiteral("                ETAT PREVISIONNEL DES ACHATS");
    if (type == QLatin1String("R")) return QStringLiteral("ETAT RECAPITULATIF DES MARCHES DE LA COMMANDE PUBLIQUE");
    return QStringLiteral("ETAT PREVISIONNEL DES ACHATS - VERSION ") + libelleVersion;
}

// Reads everything first, then composes the report from the lines in memory. The type decides
// which amounts are summed, the title and the document name; tri and selection decide the order,
// the subtitle and whether the lines are grouped by category.
std::unique_ptr<report::Report> TdmEditionCommandePublique::InitialiseEtatPrev(
    const TRequeteLignes& requete, const QString& type, const QString& libelleVersion, std::int64_t version, int tri,
    int selection, const TEntetePage& entete) {
    std::vector<TLigneEtatPrev> lignes;
    // These members outlive a statement. Without the reset, a request that returns no row would
    // print the names left by the previous one in its subtitle.
    categorieCourante_.clear();
    rubriqueCourante_.clear();
    procedureCourante_.clear();
    main_.LectureCoherente([&] {
        RequeteImpEtatPrev(requete, tri, version);
        // Must come before the fill, which finds an amount's column by looking up its procedure id
        // in this list.
        ChargerListeProcedures();
        lignes = remplirPipelineEtatPrev(type);
    });
    qrImpEP.Close();

    // Each amount is carried twice: Proc1 to Proc7 and TotRubrique hold the formatted texts that
    // are printed, while M1 to M8 hold the numbers the category totals add up, M8 being the line's
    // total.
    QStringList colonnes{QStringLiteral("Categorie"), QStringLiteral("LibelleRubrique")};
    for (int n = 1; n <= 7; ++n) colonnes << QStringLiteral("Proc%1").arg(n);
    colonnes << QStringLiteral("TotRubrique");
    for (int n = 1; n <= 8; ++n) colonnes << QStringLiteral("M%1").arg(n);
    auto source = std::make_unique<report::TableDataSource>(colonnes);
    for (const TLigneEtatPrev& l : lignes) {
        // Cells are placed by position, so they must follow the order of the column names above: 2
        // labels, 7 texts, the total's text, 7 amounts and the total's amount, 18 in all.
        std::vector<QVariant> cells{l.categorie, l.libelleRubrique};
        for (const auto& p : l.procedures) cells.emplace_back(montant(p));
        cells.emplace_back(MontantToStr(l.total));
        for (const auto& p : l.procedures) cells.push_back(cellule(p));
        cells.push_back(QVariant::fromValue(l.total));
        source->addRow(std::move(cells));
    }

    auto r = std::make_unique<report::Report>();
    QString document = QStringLiteral("EPA - version en cours");
    // Follows the same choice of types as Titre; the two have to be changed together if a type is
    // added.
    if (type == QLatin1String("R")) document = QStringLiteral("Etat récapitulatif des marchés");
    else if (type == QLatin1String("T")) document = QStringLiteral("EPA - version en preparation");
    else if (type != QLatin1String("P")) document = QStringLiteral("EPA - version historisee ") + libelleVersion;
    nouvelEtat(*r,
               type == QLatin1String("R")
                   ? QStringLiteral("Aperçu/impression du récapitulatif des marchés de la commande publique")
                   : QStringLiteral("Aperçu/impression de l'état prévisionnel de la commande publique"),
               document);
    r->setDataSource(std::move(source));

    Band& haut = AjouterEntetePage(*r, entete, Titre(type, libelleVersion), QStringLiteral("Exercice : "),
                                    TStyleEntete::Etat);
    auto& annee = haut.addText(QStringLiteral("AU TITRE DE L'ANNEE ") + QString::number(entete.exercice),
                               QRectF(0, 22, kLargeurPaysage, 5));
    annee.setAlignment(Qt::AlignHCenter);
    annee.setBold(true);
    auto& sousTitre = haut.addText(InitSousTitre(tri, selection), QRectF(0, 27, kLargeurPaysage, 5));
    sousTitre.setAlignment(Qt::AlignHCenter);
    // Leaves room for the subtitle, which ends at 27 + 5 = 32.
    haut.setHeight(33);

    // Column titles: the corner, then the establishment's procedures in their order, each over the
    // column its amounts fill; a column no procedure fills keeps the form's title.
    constexpr double kCoin = 70, kProc = 26, kTot = 30, kHaut = 12;
    const QStringList titres = TitresProcedures(procedures_);
    Band& entetes = r->addBand(BandKind::ColumnHeader);
    entetes.addBox(QRectF(0, 0, kCoin, kHaut));
    entetes.addImage(coin(static_cast<int>(kCoin * 10), static_cast<int>(kHaut * 10)), QRectF(0, 0, kCoin, kHaut));
    auto& haut1 = entetes.addText(QStringLiteral("Procédures"), QRectF(kCoin - 30, 0.5, 29, 5));
    haut1.setAlignment(Qt::AlignRight | Qt::AlignTop);
    entetes.addText(QStringLiteral("Nomenclature(*)"), QRectF(1, kHaut - 5.5, 35, 5));
    for (int n = 0; n < 7; ++n) {
        // Column n starts at 70 + 26n, so rank 2 begins at 122. The detail fields and category
        // totals use the same arithmetic, which keeps amounts under their titles.
        auto& t = entetes.addText(titres[n], QRectF(kCoin + n * kProc, 0, kProc, kHaut));
        cadre(t, true).setWordWrap(true);
    }
    cadre(entetes.addText(QStringLiteral("Total"), QRectF(kCoin + 7 * kProc, 0, kTot, kHaut)), true);
    entetes.setHeight(kHaut);

    // Groups break when the category changes, so they need the lines sorted by category, which
    // only tri 0 puts first. The detail band does not print the category; without groups it can
    // appear only in the subtitle.
    const bool groupe = tri == 0 && (selection == 0 || selection == 1);
    if (groupe) {
        report::Group& g = r->addGroup(QStringLiteral("Categorie"), QStringLiteral("Categorie"));
        g.setKeepTogether(true);
        auto& cat = g.header().addField(QStringLiteral("Categorie"), QRectF(0, 0, kCoin, 5.5));
        cadre(cat, true, Qt::AlignLeft | Qt::AlignVCenter);
        g.header().setHeight(5.5);
        cadre(g.footer().addText(QStringLiteral("Total"), QRectF(0, 0, 20, 5.5)), true, Qt::AlignLeft | Qt::AlignVCenter);
        cadre(g.footer().addField(QStringLiteral("Categorie"), QRectF(20, 0, kCoin - 20, 5.5)), true,
              Qt::AlignLeft | Qt::AlignVCenter);
        for (int n = 1; n <= 8; ++n) {
            const QString nom = QStringLiteral("TotCat%1").arg(n);
            // Each sum adds the numeric column M of the same rank and restarts with every
            // category, so a footer shows that category alone.
            r->addSum(nom, QStringLiteral("M%1").arg(n)).resetOnGroup(QStringLiteral("Categorie"));
            // The eighth total falls at 70 + 7 x 26 = 252, under the "Total" title, and takes that
            // column's width of 30 instead of 26.
            const double x = kCoin + (n - 1) * kProc;
            cadre(g.footer().addComputed(totalNonNul(nom), QRectF(x, 0, n == 8 ? kTot : kProc, 5.5)), true,
                  Qt::AlignRight | Qt::AlignVCenter);
        }
        g.footer().setHeight(5.5);
    }

    Band& detail = r->addBand(BandKind::Detail);
    auto& lib = detail.addField(QStringLiteral("LibelleRubrique"), QRectF(0, 0, kCoin, 5));
    cadre(lib, false, Qt::AlignLeft | Qt::AlignVCenter).setWordWrap(true);
    // Wrapping and stretching go together, for headings too long for one line of the column.
    lib.setStretch(true);
    for (int n = 1; n <= 7; ++n)
        cadre(detail.addField(QStringLiteral("Proc%1").arg(n), QRectF(kCoin + (n - 1) * kProc, 0, kProc, 5)), false,
              Qt::AlignRight | Qt::AlignVCenter);
    cadre(detail.addField(QStringLiteral("TotRubrique"), QRectF(kCoin + 7 * kProc, 0, kTot, 5)), true,
          Qt::AlignRight | Qt::AlignVCenter);
    detail.setHeight(5);

    Band& resume = r->addBand(BandKind::Summary);
    resume.addText(QStringLiteral("(*) Il s'agit pour les fournitures et les services, d'une nomenclature adaptée aux "
                                  "besoins de l'établissement."),
                   QRectF(0, 3, kLargeurPaysage, 5));
    // With groups, the last footer's frames close the table; without them this line does, over the
    // full 282 of the table's width.
    if (!groupe) resume.addLine(QLineF(0, 0.5, kCoin + 7 * kProc + kTot, 0.5), 0.4);
    resume.setHeight(9);
    return r;
}

// Merges the rows of qrImpTC into one line per category and heading, all procedures together. It
// relies on that query being ordered by category then heading, which RequeteImpEtatPrev does only
// when called with tri 3.
std::vector<TLigneRecapTC> TdmEditionCommandePublique::remplirPipelineRecapTabComp() {
    std::vector<TLigneRecapTC> lignes;
    db::Query& q = qrImpTC;
    const auto col = [&q](int n) -> db::Field& { return q.FieldByName(QStringLiteral("COLUMN") + QString::number(n)); };
    q.First();
    while (!q.Eof()) {
        const QString cat = col(2).AsString();
        while (!q.Eof() && col(2).AsString() == cat) {
            // Headings are told apart by COLUMN3, while the text printed is COLUMN12, taken from
            // the first row of the group before the inner loop moves past it.
            const QString rub = col(3).AsString();
            TLigneRecapTC l;
            l.categorie = LibelleCategorie(cat.trimmed());
            l.rubrique = col(12).AsString();
            while (!q.Eof() && col(2).AsString() == cat && col(3).AsString() == rub) {
                l.previsionnel += col(5).AsCurrency();
                l.engage += col(8).AsCurrency();
                l.engageNP += col(13).AsCurrency();
                l.liquide += col(9).AsCurrency();
                l.liquideNP += col(14).AsCurrency();
                l.mandate += col(10).AsCurrency();
                l.mandateNP += col(15).AsCurrency();
                q.Next();
            }
            const Currency depense = l.engage + l.engageNP + l.liquide + l.liquideNP + l.mandate + l.mandateNP;
            l.disponible = l.previsionnel - depense;
            // The total covers the three stages of spending, both within and outside the forecast:
            // engaged 10 and 2, liquidated 5 and 1, and charged 20 and 0 give 38.
            l.total = depense;
            lignes.push_back(l);
        }
    }
    return lignes;
}

namespace {

constexpr double kColRub = 40, kColTC = 26.5;
// Left edge of amount column i, from 0 to 8, after the heading column: column 0 starts at 40 and
// column 8 at 252.
double colX(int i) { return kColRub + i * kColTC; }

const char* const kNotes[] = {"(1) Y compris les approvisionnements en attente de validation.",
                              "(2) Y compris les dépenses avant ordonnancement  en attente de validation.",
                              "(3) Y compris les réaffectations en attente de validation."};

// The marks (1) to (3) answer those in the column titles, so the two lists of texts have to stay
// in step. The third note ends at 12 + 4.5 = 16.5, within the band's height of 17.
void notes(Band& b) {
    for (int i = 0; i < 3; ++i) b.addText(QString::fromUtf8(kNotes[i]), QRectF(0, 3 + i * 4.5, kLargeurPaysage, 4.5));
    b.setHeight(17);
}

// Draws the nine titles at a given height, since they stand below the procedure's name in one
// report and at the top of the column band in the other. Their order is that of the amount fields
// in both detail bands, which are placed by index.
void titresTC(Band& b, double y) {
    static const char* const t1[] = {"Prévisionnel", "Engagé (1)", "Engagé (1)", "Liquidé (2)", "Liquidé (2)",
                                     "Mandaté (3)", "Mandaté (3)", "Disponible", "Total"};
    static const char* const t2[] = {"", "EPA", "Non EPA", "EPA", "Non EPA", "EPA", "Non EPA", "", "EPA + Non EPA"};
    for (int i = 0; i < 9; ++i) {
        // The second line is added only when there is one, so "Prévisionnel" and "Disponible" stay
        // on a single line centred in the cell.
        const QString texte =
            QString::fromUtf8(t1[i]) + (t2[i][0] ? QStringLiteral("\n") + QString::fromUtf8(t2[i]) : QString());
        auto& t = b.addText(texte, QRectF(colX(i), y, kColTC, 9));
        cadre(t, true).setWordWrap(true);
    }
}

// Returns the band so that the summary report can add its own line below and raise the height set
// here.
report::Band& enteteTC(report::Report& r, const TEntetePage& entete, const QString& ligne2) {
    Band& haut = AjouterEntetePage(r, entete, QStringLiteral("TABLEAU COMPARATIF"), QStringLiteral("Exercice : "),
                                    TStyleEntete::Etat);
    auto& t = haut.addText(ligne2, QRectF(0, 22, kLargeurPaysage, 5));
    t.setAlignment(Qt::AlignHCenter);
    t.setBold(true);
    haut.setHeight(29);
    return haut;
}

}  // namespace

// Produces one report by procedure and, unless a single procedure is selected, a second one adding
// all procedures together. Their rows come from the same request opened in two orders, so both are
// read in the same callback and the queries are closed before any layout.
TdmEditionCommandePublique::TableauComparatif TdmEditionCommandePublique::InitialiseTabComp(
    const TRequeteLignes& requete, int selection, std::int64_t version, const TEntetePage& entete) {
    std::vector<TLigneRecapTC> recap;
    // The procedure lines in the order procedure, category, heading, each with its procedure's label
    // (the previous group's when its id is not among the seven).
    QStringList colonnes{QStringLiteral("PROC"), QStringLiteral("LIBPROC"), QStringLiteral("CAT"),
                         QStringLiteral("CATLIB"), QStringLiteral("RUB")};
    for (const char* n : {"C5", "C8", "C13", "C9", "C14", "C10", "C15", "DISPO", "TOTAL"}) colonnes << QString::fromLatin1(n);
    auto source = std::make_unique<report::TableDataSource>(colonnes);
    main_.LectureCoherente([&] {
        // The value 3 is needed here: it sorts qrImpEP by procedure, category and heading for the
        // first report, and it is the only one that opens qrImpTC for the summary.
        RequeteImpEtatPrev(requete, 3, version);
        ChargerListeProcedures();
        recap = remplirPipelineRecapTabComp();
        // Declared outside the loop so that the label carries over from row to row; it is empty
        // until a first known procedure is met.
        QString libelle;
        db::Query& q = qrImpEP;
        const auto col = [&q](int n) -> db::Field& { return q.FieldByName(QStringLiteral("COLUMN") + QString::number(n)); };
        for (q.First(); !q.Eof(); q.Next()) {
            const int i = procedures_.ids.indexOf(col(11).AsString());
            if (i >= 0 && i < 7) libelle = procedures_.libelles.value(i);
            const Currency c5 = col(5).AsCurrency(), c8 = col(8).AsCurrency(), c9 = col(9).AsCurrency(),
                           c10 = col(10).AsCurrency(), c13 = col(13).AsCurrency(), c14 = col(14).AsCurrency(),
                           c15 = col(15).AsCurrency();
            // One line is added for each row of the request, without merging. The cells must
            // follow the order of the column names: after the five labels, each stage is given
            // within the forecast and then outside it, which is why C13 comes right after C8. The
            // total adds those six amounts.
            source->addRow({col(11).AsString(), libelle, col(2).AsString(), LibelleCategorie(col(2).AsString().trimmed()),
                            col(12).AsString(), MontantToStr(c5), MontantToStr(c8), MontantToStr(c13),
                            MontantToStr(c9), MontantToStr(c14), MontantToStr(c10), MontantToStr(c15),
                            MontantToStr(c5 - c8 - c9 - c10), MontantToStr(c8 + c9 + c10 + c13 + c14 + c15)});
        }
    });
    qrImpEP.Close();
    qrImpTC.Close();
    // Same order as the titles drawn by titresTC: the field at index i is printed under the title
    // at index i.
    static const char* const champs[] = {"C5", "C8", "C13", "C9", "C14", "C10", "C15", "DISPO", "TOTAL"};

    TableauComparatif t;
    t.tableau = std::make_unique<report::Report>();
    report::Report& r = *t.tableau;
    nouvelEtat(r, QStringLiteral("Aperçu/impression du tableau comparatif avec EPA"), QStringLiteral("Tableau comparatif avec EPA"));
    r.setDataSource(std::move(source));
    enteteTC(r, entete, QStringLiteral("AVEC L'ETAT PREVISIONNEL DES ACHATS  "));
    // The outer group follows the first sort key of qrImpEP and the inner one its second.
    // Reversing them, or changing that sort, would split a procedure into several groups.
    report::Group& gp = r.addGroup(QStringLiteral("GpProc"), QStringLiteral("PROC"));
    gp.setNewPage(true);
    auto& lp = gp.header().addField(QStringLiteral("LIBPROC"), QRectF(0, 1, kLargeurPaysage, 5.5));
    lp.setBold(true);
    // Titles belong to the group's header here, at 7 below the procedure's name; with their height
    // of 9 they end at 16, the height given to the band.
    titresTC(gp.header(), 7);
    gp.header().setHeight(16);
    // Breaks on the category's code, while the header prints its label.
    report::Group& gn = r.addGroup(QStringLiteral("GpNom"), QStringLiteral("CAT"));
    gn.setKeepTogether(true);
    cadre(gn.header().addField(QStringLiteral("CATLIB"), QRectF(0, 0, kColRub, 5)), true, Qt::AlignLeft | Qt::AlignVCenter);
    gn.header().setHeight(5);
    Band& d = r.addBand(BandKind::Detail);
    cadre(d.addField(QStringLiteral("RUB"), QRectF(0, 0, kColRub, 5)), false, Qt::AlignLeft | Qt::AlignVCenter);
    for (int i = 0; i < 9; ++i)
        cadre(d.addField(QString::fromLatin1(champs[i]), QRectF(colX(i), 0, kColTC, 5)), false,
              Qt::AlignRight | Qt::AlignVCenter);
    d.setHeight(5);
    // The notes close whichever report comes last: this one when a single procedure is selected,
    // otherwise the summary.
    if (selection == 3) notes(r.addBand(BandKind::Summary));

    // For a single procedure the summary is not built and t.recap stays null, which a caller has
    // to test before using it.
    if (selection != 3) {
        QStringList cr{QStringLiteral("Categorie"), QStringLiteral("LibelleRubrique")};
        for (const char* n : {"Previsionnel", "Engage", "EngageNEPCP", "Liquide", "LiquideNEPCP", "Mandate",
                              "MandateNEPCP", "Disponible", "Total"})
            cr << QString::fromLatin1(n);
        auto rs = std::make_unique<report::TableDataSource>(cr);
        for (const TLigneRecapTC& l : recap)
            rs->addRow({l.categorie, l.rubrique, MontantToStr(l.previsionnel), MontantToStr(l.engage),
                        MontantToStr(l.engageNP), MontantToStr(l.liquide), MontantToStr(l.liquideNP),
                        MontantToStr(l.mandate), MontantToStr(l.mandateNP), MontantToStr(l.disponible),
                        MontantToStr(l.total)});
        t.recap = std::make_unique<report::Report>();
        report::Report& rr = *t.recap;
        nouvelEtat(rr, QStringLiteral("Aperçu/impression du tableau comparatif avec EPA"),
                   QStringLiteral("Récapitulatif toutes procédures"));
        rr.setDataSource(std::move(rs));
        Band& h = enteteTC(rr, entete, QStringLiteral("AVEC L'ETAT PREVISIONNEL DES ACHATS   "));
        // Placed under the line written by enteteTC; it ends at 28 + 5 = 33, hence the height
        // raised from 29 to 34.
        auto& tr = h.addText(QStringLiteral("Récapitulatif toutes procédures"), QRectF(0, 28, kLargeurPaysage, 5));
        tr.setBold(true);
        h.setHeight(34);
        Band& ch = rr.addBand(BandKind::ColumnHeader);
        titresTC(ch, 0);
        ch.setHeight(9);
        report::Group& g = rr.addGroup(QStringLiteral("Categorie"), QStringLiteral("Categorie"));
        cadre(g.header().addField(QStringLiteral("Categorie"), QRectF(0, 0, kColRub, 5)), true,
              Qt::AlignLeft | Qt::AlignVCenter);
        g.header().setHeight(5);
        Band& dr = rr.addBand(BandKind::Detail);
        cadre(dr.addField(QStringLiteral("LibelleRubrique"), QRectF(0, 0, kColRub, 5)), false, Qt::AlignLeft | Qt::AlignVCenter);
        // Skips the two label columns, so field i goes to amount column i - 2: "Previsionnel" at
        // index 2 starts at 40, and "Total" at index 10 starts at 252.
        for (int i = 2; i < cr.size(); ++i)
            cadre(dr.addField(cr[i], QRectF(colX(i - 2), 0, kColTC, 5)), false, Qt::AlignRight | Qt::AlignVCenter);
        dr.setHeight(5);
        notes(rr.addBand(BandKind::Summary));
    }
    return t;
}

namespace {

// The account range of a budget line, on the ten-character reference account number compared as
// text: 0 outside the operating expenses (below "6000000000" or from "6900000000" on), 1 market
// imputation (from "6000000000" to below "6300000000", and every "6511..."), 2 non-market imputation.
const QString kTranche = QStringLiteral(
    "CASE WHEN CR.NUMERO LIKE '6511%' THEN 1 WHEN RPAD(CR.NUMERO, 10, '0') < '6000000000' "
    "OR RPAD(CR.NUMERO, 10, '0') >= '6900000000' THEN 0 WHEN RPAD(CR.NUMERO, 10, '0') < '6300000000' THEN 1 "
    "ELSE 2 END");

// Leads from an imputation to its reference account. The %1 takes the alias of the table that
// holds IMPUTATION_ID, and the joins define the alias CR that kTranche needs, so the two are used
// together.
const QString kCompte = QStringLiteral(
    " JOIN IMPUTATIONS I ON I.IMPUTATION_ID = %1.IMPUTATION_ID JOIN COMPTES C ON C.COMPTE_ID = I.COMPTE_ID"
    " JOIN COMPTES_REFERENCES CR ON CR.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID");

// The lines of liquidations outside procurement (their assignment in force not on a market), not on a
// reversal mandate, by range and mandated or not, read in one pass: a mandated line counts unless
// reimputed, every waiting line counts.
QString requeteLiquidations() {
    // Returns range, mandated flag and amount in the order sommesParTranche reads them, by
    // position. The amount is net of the part reimputed: a line of 100 with 20 reimputed counts
    // for 80. If its liquidation is mandated and the line carries a reimputation, it counts for 0.
    return QStringLiteral("SELECT ") + kTranche +
           QStringLiteral(" AS TRANCHE, IF(L.MANDAT_ID IS NULL, 0, 1) AS MANDATE, "
                          "SUM(IF(L.MANDAT_ID IS NOT NULL AND LI.REIMPUTATION_ID IS NOT NULL, 0, "
                          "LI.MONTANT - LI.MONTANT_REIMPUTE)) AS MONTANT FROM LIQUIDATIONS L"
                          " JOIN LIQUIDATIONS_IMPUTATIONS LI ON LI.LIQUIDATION_ID = L.LIQUIDATION_ID"
                          " JOIN LIQUIDATIONS_AFFECTATIONS LA ON LA.LIQUIDATION_ID = L.LIQUIDATION_ID AND LA.MARCHE = 'N'"
                          " AND LA.DONNE_A_REAFFECTATION_ID IS NULL") +
           kCompte.arg(QStringLiteral("LI")) +
           QStringLiteral(" WHERE L.ETABLISSEMENT_ID = :E AND LI.MANDAT_EXTOURNE_ID IS NULL GROUP BY 1, 2");
}

// Expenses paid before authorisation off the market, received and not confirmed, cash offices' aside.
QString requeteDao() {
    // The constant 0 as second column gives this request the same shape as the liquidations, so
    // its sums land in the first three slots of sommesParTranche.
    return QStringLiteral("SELECT ") + kTranche +
           QStringLiteral(" AS TRANCHE, 0 AS MANDATE, SUM(DI.MONTANT) AS MONTANT FROM DAO D"
                          " JOIN RECEPTIONS RC ON RC.RECEPTION_ID = D.RECEPTION_ID"
                          " JOIN DAO_IMPUTATIONS DI ON DI.DAO_ID = D.DAO_ID") +
           kCompte.arg(QStringLiteral("DI")) +
           QStringLiteral(" WHERE RC.ETABLISSEMENT_ID = :E AND RC.CONFIRME = 'N' AND D.MARCHE = 'N' AND D.TYPE <> 'R'"
                          " GROUP BY 1");
}

// Reversements off the market on a slip and not rejected. The slip's issue and the accountant's
// rejection both mark the reversal order, never the reversement itself.
QString requeteReversements() {
    // Also returns 0 as the mandated flag, so only the first three slots are ever filled for these
    // amounts.
    return QStringLiteral("SELECT ") + kTranche +
           QStringLiteral(" AS TRANCHE, 0 AS MANDATE, SUM(RV.MONTANT) AS MONTANT FROM REVERSEMENTS RV"
                          " JOIN ORDRES_REVERSEMENT O ON O.ORDRE_REVERSEMENT_ID = RV.ORDRE_REVERSEMENT_ID") +
           kCompte.arg(QStringLiteral("RV")) +
           QStringLiteral(" WHERE RV.ETABLISSEMENT_ID = :E AND RV.MARCHE = 'N' AND O.REJET_ID IS NULL"
                          " AND O.BORDEREAU_ID IS NOT NULL GROUP BY 1");
}

}  // namespace

// Spreads the sums of a request over six slots: 0 to 2 for the account ranges of lines not
// mandated, 3 to 5 for the same ranges once mandated. Range 2 with the flag at 1 goes to 2 + 3 x 1
// = 5. Slots without a row stay at zero.
std::array<Currency, 6> TdmEditionCommandePublique::sommesParTranche(const QString& sql) {
    std::array<Currency, 6> s{};
    auto q = db::OpenStatement(c(), sql, {{QStringLiteral("E"), Value(session_.etablissementId)}});
    for (q->First(); !q->Eof(); q->Next()) {
        const int i = q->Fields(0).AsInteger() + 3 * q->Fields(1).AsInteger();
        if (i >= 0 && i < 6) s[static_cast<size_t>(i)] += q->Fields(2).AsCurrency();
    }
    return s;
}

// The request passed in becomes a subquery, so it must name its amount column MONTANT and use the
// parameter E. A sum over no row is null in SQL; COALESCE turns it into 0.
Currency TdmEditionCommandePublique::sommeVentilation(const QString& sql) {
    return db::ScalarCurrency(c(), QStringLiteral("SELECT COALESCE(SUM(MONTANT), 0) FROM (") + sql + QStringLiteral(") V"),
                              {{QStringLiteral("E"), Value(session_.etablissementId)}});
}

// Fills the seven rows of the breakdown: markets within the forecast, markets outside it, three
// account ranges, carried-over credits, then the grand total. An empty optional marks a column
// that has no meaning for a row and prints blank.
std::array<TLigneVentilation, 7> TdmEditionCommandePublique::remplirPipelineVentDepenses(std::int64_t version) {
    std::array<TLigneVentilation, 7> l;
    Currency totEng, totLiq, totMand, totRev;
    // Called once for each row except the last, it builds the grand total. Empty cells count as
    // zero; forecast and available amounts are left out, as the last row does not show them.
    const auto cumul = [&](const TLigneVentilation& x) {
        totEng += x.engage.value_or(Currency());
        totLiq += x.liquide.value_or(Currency());
        totMand += x.mandate.value_or(Currency());
        totRev += x.reverse.value_or(Currency());
    };
    try {
        main_.LectureCoherente([&] {
            // One row per forecast line of the version for this establishment. Mandated amounts
            // come net of reassignments and rejections, and reversed ones net of rejections, so
            // the sums below need no further correction.
            auto q = db::OpenStatement(
                c(),
                QStringLiteral(
                    "SELECT NV.SEUIL_EPCP AS PREVISIONNEL, NM.ENGAGE_EPCP AS ENGAGE, NM.LIQUIDE_EPCP AS LIQUIDE, "
                    "NM.MANDATE_EPCP - NM.REAFFECTE_EPCP - NM.REJET_MANDAT_EPCP AS MANDATE, "
                    "NM.REVERSE_EPCP - NM.REJET_REV_EPCP AS REVERSE, NM.ENGAGE_NON_PREVU AS ENGAGENP, "
                    "NM.LIQUIDE_NON_PREVU AS LIQUIDENP, "
                    "NM.MANDATE_NON_PREVU - NM.REAFFECTE_NON_PREVU - NM.REJET_MANDAT_NON_PREVU AS MANDATENP, "
                    "NM.REVERSE_NON_PREVU - NM.REJET_REV_NON_PREVU AS REVERSENP FROM NOMENCLATURES_VERSIONS NV "
                    "JOIN NOMENCLATURES_MARCHES NM ON NM.NOMENCLATURE_MARCHE_ID = NV.NOMENCLATURE_MARCHE_ID "
                    "JOIN RUBRIQUES_MARCHES R ON R.RUBRIQUE_MARCHE_ID = NM.RUBRIQUE_MARCHE_ID "
                    "JOIN PROCEDURES_ACHATS P ON P.PROCEDURE_ACHAT_ID = NM.PROCEDURE_ACHAT_ID "
                    "WHERE NV.VERSION_EPCP_ID = :VERSION_EPCP AND R.ETABLISSEMENT_ID = :E"),
                {{QStringLiteral("VERSION_EPCP"), Value(static_cast<long long>(version))},
                 {QStringLiteral("E"), Value(session_.etablissementId)}});
            Currency prev, eng, liq, mand, rev, dispo, engNP, liqNP, mandNP, revNP;
            const auto f = [&q](const char* n) { return q->FieldByName(QString::fromLatin1(n)).AsCurrency(); };
            for (q->First(); !q->Eof(); q->Next()) {
                prev += f("PREVISIONNEL");
                eng += f("ENGAGE");
                liq += f("LIQUIDE");
                mand += f("MANDATE");
                rev += f("REVERSE");
                // A line used beyond its forecast leaves nothing available, and takes nothing from the others.
                const Currency reste = f("PREVISIONNEL") - (f("LIQUIDE") + f("ENGAGE") + f("MANDATE")) + f("REVERSE");
                // With a forecast of 100, 130 used and 10 reversed, the remainder is -20 and
                // nothing is added; a second line leaving 50 then gives 50 available, not 30. The
                // available amount can therefore exceed what the printed totals would give by
                // subtraction.
                if (reste > Currency()) dispo += reste;
                engNP += f("ENGAGENP");
                liqNP += f("LIQUIDENP");
                mandNP += f("MANDATENP");
                revNP += f("REVERSENP");
            }
            l[0] = {prev, eng, liq, mand, rev, dispo};
            cumul(l[0]);
            l[1] = {std::nullopt, engNP, liqNP, mandNP, revNP, std::nullopt};
            cumul(l[1]);
            // Rows 3 to 5, by account range: liquidated (waiting liquidations and expenses paid before
            // authorisation), mandated, reversed.
            const std::array<Currency, 6> liquidations = sommesParTranche(requeteLiquidations());
            const std::array<Currency, 6> dao = sommesParTranche(requeteDao());
            const std::array<Currency, 6> reversements = sommesParTranche(requeteReversements());
            for (size_t i = 0; i < 3; ++i) {
                // For range 1, row index 3 receives slot 1 of both waiting liquidations and
                // advance payments as liquidated, and slot 4 as mandated. An account falls in
                // exactly one range, so adding the three rows to the totals counts no amount
                // twice.
                l[2 + i] = {std::nullopt, std::nullopt, liquidations[i] + dao[i], liquidations[3 + i], reversements[i],
                            std::nullopt};
                cumul(l[2 + i]);
            }
            // Start of the two requests on lines tied to a reversal mandate, waiting then
            // mandated. requeteLiquidations leaves out these same lines, so they are counted in
            // this row alone.
            const QString extourne = QStringLiteral(
                "SELECT LI.MONTANT FROM LIQUIDATIONS L JOIN LIQUIDATIONS_IMPUTATIONS LI ON LI.LIQUIDATION_ID = "
                "L.LIQUIDATION_ID");
            l[5] = {std::nullopt,
                    std::nullopt,
                    sommeVentilation(extourne + QStringLiteral(" WHERE L.ETABLISSEMENT_ID = :E AND L.MANDAT_ID IS NULL "
                                                               "AND LI.MANDAT_EXTOURNE_ID IS NOT NULL")),
                    // The reception of rejections marks the rejected mandate's liquidation, not the mandate.
                    sommeVentilation(extourne + QStringLiteral(" WHERE L.ETABLISSEMENT_ID = :E AND L.MANDAT_ID IS NOT NULL "
                                                               "AND L.REJET_ID IS NULL "
                                                               "AND LI.MANDAT_EXTOURNE_ID IS NOT NULL")),
                    std::nullopt,
                    std::nullopt};
            cumul(l[5]);
            // Has to remain after the last call to cumul, as the totals are copied at this point.
            l[6] = {std::nullopt, totEng, totLiq, totMand, totRev, std::nullopt};
        });
    } catch (const db::DbError& e) {
        // The database's message goes to the log, while the exception raised carries only the
        // general sentence. Errors of other types pass through unchanged, and in neither case is a
        // partly filled table returned.
        main_.Log('W',
                  QStringLiteral("PILVO : Echec à la lecture des informations relatives à l'édition de la ventilation "
                                 "des dépenses [") +
                      QString::fromUtf8(e.what()) + QStringLiteral("]."),
                  QStringLiteral("TdmEditionCommandePublique.RequeteImpVentDep"));
        throw EQorError(
            QStringLiteral("Echec à la lecture des informations relatives à l'édition de la ventilation des dépenses"));
    }
    return l;
}

std::unique_ptr<report::Report> TdmEditionCommandePublique::InitialiseVentDep(std::int64_t version,
                                                                              const TEntetePage& entete) {
    // Read before any report is created, so a failed read leaves nothing half built.
    const std::array<TLigneVentilation, 7> lignes = remplirPipelineVentDepenses(version);
    // Matched by index with the rows from remplirPipelineVentDepenses and with the flags below;
    // inserting a row means changing all three.
    static const char* const libelles[7][2] = {{"Total des marchés sur EPA", ""},
                                               {"Total des marchés hors EPA", ""},
                                               {"Total des dépenses non marchés", ""},
                                               {"     - Sur imputation de marché *", ""},
                                               {"     - Sur imputation hors marché *", ""},
                                               {"Total des dépenses ", "sur crédits d'extourne "},
                                               {"Total général", ""}};
    // Tells under which rows a rule is drawn. The third and fourth have none, which keeps the
    // three account range rows together as one block.
    static const bool traits[7] = {true, true, false, false, true, true, true};
    auto source = std::make_unique<report::TableDataSource>(
        QStringList{QStringLiteral("LIBELLE1"), QStringLiteral("LIBELLE2"), QStringLiteral("TRAIT"),
                    QStringLiteral("PREVISIONNEL"), QStringLiteral("ENGAGE"), QStringLiteral("LIQUIDE"),
                    QStringLiteral("MANDATE"), QStringLiteral("REVERSE"), QStringLiteral("DISPONIBLE")});
    for (int i = 0; i < 7; ++i) {
        const TLigneVentilation& l = lignes[static_cast<size_t>(i)];
        source->addRow({QString::fromUtf8(libelles[i][0]), QString::fromUtf8(libelles[i][1]),
                        traits[i] ? QStringLiteral("O") : QStringLiteral("N"), montant(l.previsionnel),
                        montant(l.engage), montant(l.liquide), montant(l.mandate), montant(l.reverse),
                        montant(l.disponible)});
    }
    auto r = std::make_unique<report::Report>();
    nouvelEtat(*r, QStringLiteral("Aperçu/impression de la ventilation des dépenses"),
               QStringLiteral("Ventilation des dépenses"));
    r->setDataSource(std::move(source));
    AjouterEntetePage(*r, entete, QStringLiteral("VENTILATION DES DEPENSES"), QStringLiteral("Exercice : "),
                                    TStyleEntete::Etat);
    constexpr double kLib = 80, kCol = 34;
    Band& ch = r->addBand(BandKind::ColumnHeader);
    static const char* const titres[] = {"Prévisionnel", "Engagé", "Liquidé", "Mandaté", "Reversé", "Disponible"};
    static const char* const champs[] = {"PREVISIONNEL", "ENGAGE", "LIQUIDE", "MANDATE", "REVERSE", "DISPONIBLE"};
    // Six columns of 34 after a label column of 80 end at 284, the full width.
    for (int i = 0; i < 6; ++i) cadre(ch.addText(QString::fromUtf8(titres[i]), QRectF(kLib + i * kCol, 0, kCol, 6)), true);
    ch.setHeight(6);
    Band& d = r->addBand(BandKind::Detail);
    d.addField(QStringLiteral("LIBELLE1"), QRectF(0, 0.5, kLib, 4.5));
    // Only the carried-over credits row has text here; the band keeps the same height for the
    // others.
    d.addField(QStringLiteral("LIBELLE2"), QRectF(0, 5, kLib, 4.5));
    for (int i = 0; i < 6; ++i) {
        // One unit narrower than its column, so that a right-aligned amount does not touch the
        // next one.
        auto& f = d.addField(QString::fromLatin1(champs[i]), QRectF(kLib + i * kCol, 0.5, kCol - 1, 4.5));
        f.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    auto& trait = d.addLine(QLineF(0, 9.8, kLib + 6 * kCol, 9.8), 0.3);
    // The name is what the hook below uses to find the line.
    trait.setName(QStringLiteral("Trait"));
    // Runs for each detail row. The same line item serves them all, so visibility is set both
    // ways: only hiding it would keep it hidden for the rows that follow.
    d.setBeforePrint([](report::BandEvent& e) {
        if (auto* t = e.band().findItem(QStringLiteral("Trait"))) t->setVisible(e.text(QStringLiteral("TRAIT")) == QLatin1String("O"));
    });
    d.setHeight(10);
    Band& s = r->addBand(BandKind::Summary);
    // These two notes put the boundaries of kTranche into words: up to below "6300000000" plus
    // 6511 for markets, then up to below "6900000000" for the rest. A change to the expression has
    // to be carried over here.
    s.addText(QStringLiteral("(*) Imputation de marché = comptes 60 à 62 et compte 6511"), QRectF(0, 3, kLargeurPaysage, 4.5));
    s.addText(QStringLiteral("    Imputation hors marché = comptes 63 à 68 sauf 6511"), QRectF(0, 7.5, kLargeurPaysage, 4.5));
    s.setHeight(13);
    return r;
}

}  // namespace qor::pilvo::procurement_forecast
