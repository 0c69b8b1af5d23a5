// The printed lists of the receipts. The queries bind every value; the reports only lay out rows.
#include "ledrin/receipts/receipts_report.h"

#include "framework/main_data_module.h"
#include "framework/tools.h"
#include "ledrin/receipts/receipts.h"
#include "platform/db/statement.h"
#include "platform/report/dataset_source.h"

namespace qor::ledrin::receipts {

using report::Band;
using report::BandKind;
using report::ComputedValue;
using report::RenderContext;
using report::VariableView;

namespace {

// std::int64_t is long on some platforms and long long on others; the explicit cast settles on one
// type, so the same db::Value constructor is picked everywhere.
db::Value I(std::int64_t id) { return db::Value(static_cast<long long>(id)); }

// Returns a fragment to append after an existing WHERE and adds its values to `v`. With two
// establishments and T.ETABLISSEMENT_ID it gives " AND T.ETABLISSEMENT_ID IN (:u0,:u1)" and binds
// u0 and u1. The names restart at u0 on each call, so one statement can take this fragment once.
// `colonne` goes into the SQL as it stands: pass a column name written in the code, not typed
// text.
QString etablissements(const QString& colonne, const QStringList& etabs, db::NamedValues& v) {
    // An empty list means no restriction, and "IN ()" would not be valid SQL, so the condition is
    // left out altogether.
    if (etabs.isEmpty()) return {};
    QStringList noms;
    for (int i = 0; i < etabs.size(); ++i) {
        noms << QStringLiteral(":u%1").arg(i);
        v.push_back({QStringLiteral("u%1").arg(i), etabs[i]});
    }
    return QStringLiteral(" AND ") + colonne + QStringLiteral(" IN (") + noms.join(QLatin1Char(',')) + QLatin1Char(')');
}

std::unique_ptr<report::Report> nouvelEtat(const QString& document, const QString& apercu, bool paysage) {
    auto r = std::make_unique<report::Report>();
    r->setTitle(apercu);
    r->setDocumentName(document);
    r->pageSetup().orientation = paysage ? report::Orientation::Landscape : report::Orientation::Portrait;
    r->pageSetup().margins = QMarginsF(6.35, 6.35, 6.35, 6.35);
    // `police` is a copy: changing its size has no effect on the report until it is handed back
    // with setDefaultFont.
    QFont police = r->defaultFont();
    police.setPointSizeF(8);
    r->setDefaultFont(police);
    return r;
}

// One column heading: its UTF-8 title, where a line break starts a second row of text, then its
// left edge and width on the band.
struct Colonne {
    const char* titre;
    double x, w;
};

// Draws the heading cells only. The detail cells repeat the same positions as literals, so a
// column moved or resized here must be moved in the detail band too.
void titres(Band& b, const Colonne* cols, std::size_t n, double y, double h) {
    for (std::size_t i = 0; i < n; ++i) {
        auto& t = b.addText(QString::fromUtf8(cols[i].titre), QRectF(cols[i].x, y, cols[i].w, h));
        t.setBold(true);
        t.setAlignment(Qt::AlignHCenter);
        t.setFrame(report::Frame::all());
    }
}

// A receipt's column, printed on its first row only.
report::ComputedItem::Function premiere(const QString& colonne) {
    // The function runs when the report is rendered, long after the caller's string is gone, so
    // `colonne` is captured by value. The query must supply RANG, the row's position within its
    // receipt: a receipt with three lines has ranks 1, 2 and 3 and prints its number once, with
    // blanks below.
    return [colonne](const RenderContext& ctx) -> ComputedValue {
        return ctx.value(QStringLiteral("RANG")).toInt() == 1 ? ctx.text(colonne).trimmed() : QString();
    };
}

}  // namespace

// ---- receipts awaiting validation ----

std::unique_ptr<db::Query> RechercherDonneesReport(TdmMain& dm, const FiltreEncaissements& f) {
    // A name is added to `v` together with the condition that uses it, which keeps the bound
    // values and the placeholders of the final text in step.
    db::NamedValues v;
    // Only receipts not yet validated are listed. This first condition also supplies the WHERE, so
    // the fragments added later can all begin with AND.
    QString where = QStringLiteral(" WHERE E.DATE_VALIDATION IS NULL");
    switch (f.selection) {
        case 1:
            where += QStringLiteral(" AND E.COMPTE_CG_ID = :compte");
            // With no account chosen the id is 0 and -1 is bound instead, so the list comes out
            // empty rather than unfiltered.
            v.push_back({QStringLiteral("compte"), I(f.compteId >= 1 ? f.compteId : -1)});
            break;
        case 2:
            where += QStringLiteral(" AND E.TIREUR = :texte");
            v.push_back({QStringLiteral("texte"), f.texte});
            break;
        case 3:
            where += QStringLiteral(" AND E.MONTANT = :montant");
            // The comparison is an exact equality on the amount: "10,50" finds receipts of 10.50
            // and no near values. Text that is no amount binds a negative value, meant to match no
            // receipt.
            v.push_back({QStringLiteral("montant"), MontantSaisi(f.texte).value_or(Currency::fromUnits(-1))});
            break;
        case 4:
            where += QStringLiteral(" AND ET.ETABLISSEMENT_ID = :texte");
            // ET is the establishment of the receipt itself. The establishment of the payment
            // account is a separate column, selected as ETAB_COMPTE.
            v.push_back({QStringLiteral("texte"), f.texte});
            break;
        case 5:
            where += QStringLiteral(" AND E.NUMERO_CHEQUE = :texte");
            v.push_back({QStringLiteral("texte"), f.texte});
            break;
        default:
            break;
    }
    where += etablissements(QStringLiteral("ET.ETABLISSEMENT_ID"), f.etablissementsUtilisateur, v);
    // Whatever the sort, the receipt number and then the line id come last. This keeps a receipt's
    // rows together with its RANG 1 row on top; otherwise the receipt's columns would print in the
    // middle of its lines or away from them.
    QString ordre;
    // The first two keys are the two parts of CLE_COMPTE, so the rows of one account follow one
    // another, as the subtotals by account need.
    if (f.tri == 1) ordre = QStringLiteral("G.ETABLISSEMENT_ID, G.NUMERO, E.NUMERO, L.LIGNE_ENCAISSEMENT_ID");
    else if (f.tri == 2) ordre = QStringLiteral("E.TIREUR, E.NUMERO, L.LIGNE_ENCAISSEMENT_ID");
    else ordre = QStringLiteral("E.NUMERO, L.LIGNE_ENCAISSEMENT_ID");
    // The outer joins keep a receipt without lines as a single row whose line columns are null. A
    // line without a receivable shows its own account and reference, and quarter 0. The ARCHIVE =
    // 'N' test sits in the join, since in the WHERE it would drop those rows. The query counts on
    // one current version per receivable: a second would repeat the line and its amount.
    const QString sql = QStringLiteral(
        "SELECT E.ENCAISSEMENT_COMPTABLE_ID, E.NUMERO, E.MONTANT AS MONTANT_TOTAL, E.DATE_SAISIE, E.COMPTE_CG_ID, "
        "G.NUMERO AS NUMERO_COMPTE, E.TIREUR, ET.ETABLISSEMENT_ID, C.NUMERO AS NUMERO_CREANCE, "
        "CASE WHEN L.CREANCE_ID IS NULL THEN 0 ELSE C.TRIMESTRE_ID END AS TRIMESTRE_ID, "
        "CASE WHEN L.CREANCE_ID IS NULL THEN GL.NUMERO ELSE GV.NUMERO END AS COMPTE_LIAISON, L.MONTANT, "
        "CASE WHEN L.CREANCE_ID IS NULL THEN L.REFERENCE ELSE V.REFERENCE END AS REFERENCE, L.RECETTE_EXTERNE, "
        "L.LIGNE_ENCAISSEMENT_ID, G.ETABLISSEMENT_ID AS ETAB_COMPTE, E.NUMERO_CHEQUE, "
        "CONCAT(G.ETABLISSEMENT_ID, ' - C. ', G.NUMERO) AS CLE_COMPTE, "
        "ROW_NUMBER() OVER (PARTITION BY E.ENCAISSEMENT_COMPTABLE_ID ORDER BY L.LIGNE_ENCAISSEMENT_ID) AS RANG "
        "FROM ENCAISSEMENTS_COMPTABLES E JOIN ETABLISSEMENTS ET ON ET.ETAB_ID = E.ETAB_ID "
        "JOIN COMPTES_CG G ON G.COMPTE_CG_ID = E.COMPTE_CG_ID "
        "LEFT JOIN LIGNES_ENCAISSEMENTS L ON L.ENCAISSEMENT_COMPTABLE_ID = E.ENCAISSEMENT_COMPTABLE_ID "
        "LEFT JOIN CREANCES C ON C.CREANCE_ID = L.CREANCE_ID "
        "LEFT JOIN VERSIONS_CREANCES V ON V.CREANCE_ID = L.CREANCE_ID AND V.ARCHIVE = 'N' "
        "LEFT JOIN COMPTES_CG GV ON GV.COMPTE_CG_ID = V.COMPTE_CG_ID "
        "LEFT JOIN COMPTES_CG GL ON GL.COMPTE_CG_ID = L.COMPTE_CG_ID") +
                        where + QStringLiteral(" ORDER BY ") + ordre;
    // Lecture runs the function before it returns, which is why `sql` and `v` can be captured by
    // reference. It logs and rethrows a failure to open the statement; errors raised later, while
    // the report reads the rows, do not pass through it.
    return Lecture(
        dm,
        "LEDRIN : Erreur lors de la construction de la requête de recherche des données pour la liste "
        "des encaissements. ",
        "TdmEncaissements.RechercherDonneesReport",
        [&] { return db::OpenStatement(dm.MyConnection(), sql, v); });
}

// The selection codes are those RechercherDonneesReport switches on and the two must change
// together. `recherche` is the wording to display, supplied by the caller; without a known
// selection the subtitle is empty.
QString SousTitreEncaissements(const FiltreEncaissements& filtre, const QString& recherche) {
    switch (filtre.selection) {
        case 1: return QStringLiteral("COMPTE DE PAIEMENT : ") + recherche;
        case 2: return QStringLiteral("TIREUR : ") + recherche;
        // The amount is parsed again from the typed text so that it prints in the usual format
        // however the user wrote it: "1 200" and "1200" give the same subtitle.
        case 3: return QStringLiteral("MONTANT EGAL A : ") + MontantToStr(MontantSaisi(filtre.texte).value_or(Currency()));
        case 4: return QStringLiteral("ETABLISSEMENT : ") + recherche;
        case 5: return QStringLiteral("NUMERO DE CHEQUE : ") + recherche;
        default: return {};
    }
}

// Builds the layout without reading any row. The cells fetch their columns by name at rendering,
// so `donnees` must carry the names selected by RechercherDonneesReport, RANG and CLE_COMPTE
// included. `parCompte` adds subtotals and expects rows sorted by account (tri 1).
std::unique_ptr<report::Report> CreerEtatEncaissements(db::Dataset& donnees, const TEntetePage& entete, bool parCompte,
                                                       const QString& sousTitre) {
    auto r = nouvelEtat(QStringLiteral("Encaissements en attente"),
                        QStringLiteral("Aperçu avant impression de la liste des encaissements en attente"), true);
    r->setDataSource(std::make_unique<report::DatasetSource>(donnees));
    // The mask of the page header wins over the default one. It applies to the line amounts,
    // subtotals and total; the receipt's own amount is formatted by MontantToStr and does not
    // follow it.
    const QString masque = entete.masqueMontant.isEmpty() ? MasqueMontantEdition() : entete.masqueMontant;
    // `largeur` is the right edge of the last column (274 + 10) and the length of the closing
    // rules; `h` is the height of a detail cell.
    constexpr double largeur = 284, h = 4.5;
    Band& tete = AjouterEntetePage(*r, entete, QStringLiteral("ENCAISSEMENTS EN ATTENTE"), QStringLiteral("Exercice "),
                                   TStyleEntete::AcademieDe);
    // Each column starts where the previous one ends: 0 + 18 = 18, 18 + 14 = 32, 32 + 24 = 56, and
    // so on up to 284. Widening one means shifting all those after it, here and in the detail
    // band.
    const Colonne cols[] = {{"Num.\nEtab.", 0, 18},          {"Numéro\nEncais.", 18, 14}, {"Montant\ntotal", 32, 24},
                            {"Date", 56, 18},                {"Compte de\npaiement", 74, 18}, {"Nom du\nTireur", 92, 40},
                            {"Numéro\nChèque", 132, 20},     {"Numéro\nCréance", 152, 26}, {"Trim", 178, 8},
                            {"Compte \nde liaison", 186, 18}, {"Montant", 204, 24},        {"Référence", 228, 46},
                            {"Rec\nExt", 274, 10}};
    // Centred under the title, which the page header centres on the header's own width.
    tete.addText(sousTitre, QRectF(0, 21, 190, 4)).setAlignment(Qt::AlignHCenter);
    titres(tete, cols, std::size(cols), 25.5, 8);
    // The headings end at 25.5 + 8 = 33.5, which leaves 1 before the first row.
    tete.setHeight(34.5);

    Band& ligne = r->addBand(BandKind::Detail);
    ligne.addComputed(premiere(QStringLiteral("ETABLISSEMENT_ID")), QRectF(0, 0, 18, h));
    // The cell is 12 wide in a column of 14, so the right-aligned number stops 2 short of the next
    // column. The amounts below keep the same gap, 22 in 24.
    ligne.addComputed(premiere(QStringLiteral("NUMERO")), QRectF(18, 0, 12, h)).setAlignment(Qt::AlignRight);
    ligne.addComputed(
             [](const RenderContext& ctx) -> ComputedValue {
                 // This is the amount stored on the receipt, not the sum of its lines. The join
                 // repeats it on every row of the receipt, hence the test on the rank.
                 return ctx.value(QStringLiteral("RANG")).toInt() == 1 ? MontantToStr(ctx.currency(QStringLiteral("MONTANT_TOTAL")))
                                                                        : QString();
             },
             QRectF(32, 0, 22, h))
        .setAlignment(Qt::AlignRight);
    // `entete` is captured by value because the cell is computed at rendering, when the caller's
    // object may no longer exist.
    ligne.addComputed(
        [entete](const RenderContext& ctx) -> ComputedValue {
            return ctx.value(QStringLiteral("RANG")).toInt() == 1 ? entete.Date(ctx.value(QStringLiteral("DATE_SAISIE")).toDate())
                                                                   : QString();
        },
        QRectF(56, 0, 18, h));
    ligne.addComputed(premiere(QStringLiteral("NUMERO_COMPTE")), QRectF(74, 0, 18, h));
    ligne.addComputed(premiere(QStringLiteral("TIREUR")), QRectF(92, 0, 40, h));
    ligne.addComputed(premiere(QStringLiteral("NUMERO_CHEQUE")), QRectF(132, 0, 20, h));
    // From here on the cells describe the line, so they print on every row and not just on the
    // first one of the receipt.
    ligne.addField(QStringLiteral("NUMERO_CREANCE"), QRectF(152, 0, 26, h));
    ligne.addComputed(
        [](const RenderContext& ctx) -> ComputedValue {
            // The query gives 0 both for a line on an account and for a receipt without lines;
            // neither has a quarter to show, so the cell stays blank.
            const int t = ctx.value(QStringLiteral("TRIMESTRE_ID")).toInt();
            return t == 0 ? QString() : QString::number(t);
        },
        QRectF(178, 0, 8, h));
    ligne.addField(QStringLiteral("COMPTE_LIAISON"), QRectF(186, 0, 18, h));
    ligne.addField(QStringLiteral("MONTANT"), QRectF(204, 0, 22, h), masque).setAlignment(Qt::AlignRight);
    ligne.addField(QStringLiteral("REFERENCE"), QRectF(228, 0, 46, h));
    ligne.addComputed(
        [](const RenderContext& ctx) -> ComputedValue {
            // A null line id marks a receipt without lines. Without this test RECETTE_EXTERNE
            // would differ from "O" and the cell would print "Non" for a line that does not exist.
            if (ctx.isNull(QStringLiteral("LIGNE_ENCAISSEMENT_ID"))) return QString();
            return ctx.text(QStringLiteral("RECETTE_EXTERNE")) == QLatin1String("O") ? QStringLiteral("Oui") : QStringLiteral("Non");
        },
        QRectF(274, 0, 10, h));
    ligne.setHeight(h + 0.5);

    // The total adds line amounts, which occur once each. Take a receipt of 100 with lines of 60
    // and 40: MONTANT adds up to 100, whereas MONTANT_TOTAL, repeated on both rows, would give
    // 200.
    r->addSum(QStringLiteral("total"), QStringLiteral("MONTANT"));
    if (parCompte) {
        // The sum is tied by name to the group declared just below; if the two names differed, the
        // subtotal would not restart with each account.
        r->addSum(QStringLiteral("compte"), QStringLiteral("MONTANT")).resetOnGroup(QStringLiteral("compte"));
        // A group closes when its key changes from one row to the next. Rows not sorted by account
        // would therefore give several footers, with partial subtotals, for the same account.
        report::Group& g = r->addGroup(QStringLiteral("compte"), QStringLiteral("CLE_COMPTE"));
        Band& pied = g.footer();
        pied.addLine(QLineF(150, 0.3, largeur, 0.3));
        pied.addField(QStringLiteral("CLE_COMPTE"), QRectF(150, 1, 50, h)).setBold(true);
        pied.addVariable(QStringLiteral("compte"), VariableView::Current, QRectF(204, 1, 24, h), masque)
            .setAlignment(Qt::AlignRight);
        pied.setHeight(h + 3);
    }
    Band& resume = r->addBand(BandKind::Summary);
    resume.addLine(QLineF(0, 0.5, largeur, 0.5), 0.4);
    resume.addText(QStringLiteral("Total"), QRectF(150, 1.5, 40, h)).setBold(true);
    resume.addVariable(QStringLiteral("total"), VariableView::Current, QRectF(204, 1.5, 24, h), masque)
        .setAlignment(Qt::AlignRight);
    resume.setHeight(h + 3);
    return r;
}

// ---- pour ordre receipts ----

std::unique_ptr<db::Query> RechercherDonneesReportPourOrdre(TdmMain& dm, bool affectes, const QString& etablissementId,
                                                           const QStringList& etablissementsUtilisateur, Currency& total) {
    // The same values serve two statements, the rows and the total. `filtre` is appended whole to
    // both, so its conditions may use only the alias T, which both define, and each bound name
    // appears in both.
    db::NamedValues v;
    QString filtre;
    // A chosen establishment takes the place of the list; the list applies when none is given.
    if (!etablissementId.isEmpty()) {
        filtre = QStringLiteral(" AND T.ETABLISSEMENT_ID = :e");
        v.push_back({QStringLiteral("e"), etablissementId});
    } else {
        filtre = etablissements(QStringLiteral("T.ETABLISSEMENT_ID"), etablissementsUtilisateur, v);
    }
    // The COMPTE_LIAISON and REFERENCE expressions are searched for word for word further down,
    // for the allocated list. QString::replace does nothing when it finds no match, so a change
    // here, even of a space, must be made in the search texts too or the substitution silently
    // stops.
    const QString colonnes = QStringLiteral(
        "T.TROP_PERCU_ID, T.NUMERO, T.MONTANT AS MONTANT_TOTAL, T.DATE_SAISIE, T.COMPTE_CG_ID, G.NUMERO AS COMPTE_ORIGINE, T.TIREUR, "
        "T.ETABLISSEMENT_ID, C.NUMERO AS NUMERO_CREANCE, "
        "CASE WHEN L.CREANCE_ID IS NULL THEN 0 ELSE C.TRIMESTRE_ID END AS TRIMESTRE_ID, "
        "CASE WHEN L.CREANCE_ID IS NULL THEN NULL ELSE GV.NUMERO END AS COMPTE_LIAISON, L.MONTANT, "
        "CASE WHEN L.CREANCE_ID IS NULL THEN NULL ELSE V.REFERENCE END AS REFERENCE, L.RECETTE_EXTERNE, "
        "L.LIGNE_ENCAISSEMENT_ID");
    // %1 receives the kind of join on the lines: nothing for an inner join, LEFT to keep receipts
    // without lines. WHERE 1 = 1 lets all the conditions that follow begin with AND.
    const QString joints = QStringLiteral(
        " FROM TROP_PERCUS T JOIN ETABLISSEMENTS E ON E.ETABLISSEMENT_ID = T.ETABLISSEMENT_ID AND E.COMPTA_GENE = 'O' "
        "LEFT JOIN COMPTES_CG G ON G.COMPTE_CG_ID = T.COMPTE_CG_ID "
        "%1 JOIN LIGNES_ENCAISSEMENTS L ON L.TROP_PERCU_ID = T.TROP_PERCU_ID "
        "LEFT JOIN CREANCES C ON C.CREANCE_ID = L.CREANCE_ID "
        "LEFT JOIN VERSIONS_CREANCES V ON V.CREANCE_ID = L.CREANCE_ID AND V.ARCHIVE = 'N' "
        "LEFT JOIN COMPTES_CG GV ON GV.COMPTE_CG_ID = V.COMPTE_CG_ID WHERE 1 = 1");
    QString sql;
    if (affectes) {
        // The lines of receipts a validated daily sheet posted are no longer the officer's to allocate.
        filtre += QStringLiteral(" AND T.DATE_VALIDATION IS NULL");
        // An empty argument leaves a plain JOIN, so a receipt appears in the allocated list only
        // if it has at least one line.
        sql = QStringLiteral("SELECT ") + colonnes + joints.arg(QString()) + filtre;
        // A line on an account prints that account and its own reference.
        sql.replace(QStringLiteral("CASE WHEN L.CREANCE_ID IS NULL THEN NULL ELSE GV.NUMERO END"),
                    QStringLiteral("CASE WHEN L.CREANCE_ID IS NULL THEN (SELECT A.NUMERO FROM COMPTES_CG A WHERE "
                                   "A.COMPTE_CG_ID = L.COMPTE_CG_ID) ELSE GV.NUMERO END"));
        sql.replace(QStringLiteral("CASE WHEN L.CREANCE_ID IS NULL THEN NULL ELSE V.REFERENCE END"),
                    QStringLiteral("CASE WHEN L.CREANCE_ID IS NULL THEN L.REFERENCE ELSE V.REFERENCE END"));
        // The total is computed by the server under the same filter as the rows and handed back
        // through `total`, because the report prints it as ready text. COALESCE turns the null sum
        // of an empty list into 0.
        total = db::ScalarCurrency(dm.MyConnection(),
                                   QStringLiteral("SELECT COALESCE(SUM(L.MONTANT), 0) FROM TROP_PERCUS T JOIN ETABLISSEMENTS E "
                                                  "ON E.ETABLISSEMENT_ID = T.ETABLISSEMENT_ID AND E.COMPTA_GENE = 'O' "
                                                  "JOIN LIGNES_ENCAISSEMENTS L ON L.TROP_PERCU_ID = T.TROP_PERCU_ID WHERE 1 = 1") +
                                       filtre,
                                   v);
    } else {
        // LEFT keeps a receipt that has no line as one row, with its line columns null; the layout
        // recognises it by its null LIGNE_ENCAISSEMENT_ID.
        sql = QStringLiteral("SELECT ") + colonnes + joints.arg(QStringLiteral("LEFT")) + QStringLiteral(" AND T.COMPTE_CG_ID IS NULL") +
              filtre;
        total = db::ScalarCurrency(dm.MyConnection(),
                                   QStringLiteral("SELECT COALESCE(SUM(T.MONTANT), 0) FROM TROP_PERCUS T JOIN ETABLISSEMENTS E "
                                                  "ON E.ETABLISSEMENT_ID = T.ETABLISSEMENT_ID AND E.COMPTA_GENE = 'O' "
                                                  "WHERE T.COMPTE_CG_ID IS NULL AND NOT EXISTS (SELECT 1 FROM "
                                                  "LIGNES_ENCAISSEMENTS L WHERE L.TROP_PERCU_ID = T.TROP_PERCU_ID)") +
                                       filtre,
                                   v);
    }
    // Each receipt's first row, its lines' total, and the page of 30 rows each row falls on.
    const QString enveloppe = QStringLiteral(
        "SELECT X.*, ROW_NUMBER() OVER (PARTITION BY X.TROP_PERCU_ID ORDER BY X.LIGNE_ENCAISSEMENT_ID) AS RANG, "
        "SUM(X.MONTANT) OVER (PARTITION BY X.TROP_PERCU_ID) AS TOTAL_LIGNES, "
        "FLOOR((ROW_NUMBER() OVER (ORDER BY X.TROP_PERCU_ID, X.LIGNE_ENCAISSEMENT_ID) - 1) / 30) AS PAGE "
        "FROM (") + sql + QStringLiteral(") X ORDER BY X.TROP_PERCU_ID, X.LIGNE_ENCAISSEMENT_ID");
    // The wrapper numbers the rows in the very order it returns them, which keeps pages and ranks
    // in sequence: row 30 gives FLOOR(29 / 30) = 0 and row 31 gives FLOOR(30 / 30) = 1. A new sort
    // order must be applied to the PAGE window as well as to the final ORDER BY, or page numbers
    // would jump back and forth.
    return db::OpenStatement(dm.MyConnection(), enveloppe, v);
}

// `donnees` and `total` come from one call of RechercherDonneesReportPourOrdre, made with the same
// `affectes`: here the flag changes nothing but the title.
std::unique_ptr<report::Report> CreerEtatEncaissementsPourOrdre(db::Dataset& donnees, const TEntetePage& entete,
                                                                bool affectes, const QString& sousTitre, Currency total) {
    const QString titre = affectes ? QStringLiteral("ENCAISSEMENTS POUR ORDRE AFFECTES")
                                   : QStringLiteral("ENCAISSEMENTS POUR ORDRE NON AFFECTES");
    auto r = nouvelEtat(titre, QStringLiteral("Aperçu avant impression de la liste des encaissements pour ordre"), true);
    r->setDataSource(std::make_unique<report::DatasetSource>(donnees));
    const QString masque = entete.masqueMontant.isEmpty() ? MasqueMontantEdition() : entete.masqueMontant;
    constexpr double largeur = 284, h = 4.5;
    Band& tete = AjouterEntetePage(*r, entete, titre, QStringLiteral("Exercice "), TStyleEntete::AcademieDe);
    tete.addText(sousTitre, QRectF(0, 22, 190, 4)).setAlignment(Qt::AlignHCenter);
    // As in the other list the columns touch one another, from 0 to 266 + 18 = 284, and the detail
    // band repeats their positions.
    const Colonne cols[] = {{"Montant total", 0, 24},    {"Num.", 24, 12},           {"Date", 36, 18},
                            {"Compte\norigine", 54, 20}, {"Nom du Tireur", 74, 36}, {"Numéro\nEtablis.", 110, 22},
                            {"Numéro Créance", 132, 28}, {"Trim.", 160, 10},         {"Compte de\nliaison", 170, 22},
                            {"Référence", 192, 46},      {"Montant", 238, 28},       {"Rec. Ext.", 266, 18}};
    for (const Colonne& c : cols) {
        auto& t = tete.addText(QString::fromUtf8(c.titre), QRectF(c.x, 28, c.w, 8));
        t.setBold(true);
        t.setAlignment(Qt::AlignHCenter);
        t.setFrame(report::Frame::all());
    }
    tete.setHeight(37);

    // A page of 30 rows, closed by a rule.
    report::Group& pages = r->addGroup(QStringLiteral("page"), QStringLiteral("PAGE"));
    // A change of PAGE starts a new sheet. Thirty rows of 5 (h + 0.5), the header of 37 and the
    // footer of 1 add up to 188 in height; with taller rows or more of them, a group could
    // overflow its sheet, so the 30 in the query and these heights go together.
    pages.setNewPage(true);
    pages.footer().addLine(QLineF(0, 0.5, largeur, 0.5));
    pages.footer().setHeight(1);

    Band& ligne = r->addBand(BandKind::Detail);
    ligne.addComputed(
             [](const RenderContext& ctx) -> ComputedValue {
                 if (ctx.value(QStringLiteral("RANG")).toInt() != 1) return QString();
                 // A receipt without lines shows its own amount, one with lines shows what they
                 // add up to: a receipt of 100 with lines of 30 and 50 prints 80. TOTAL_LIGNES is
                 // the same on all rows of the receipt, so the first row already has the full sum.
                 return MontantToStr(ctx.isNull(QStringLiteral("LIGNE_ENCAISSEMENT_ID")) ? ctx.currency(QStringLiteral("MONTANT_TOTAL"))
                                                                                          : ctx.currency(QStringLiteral("TOTAL_LIGNES")));
             },
             QRectF(0, 0, 22, h))
        .setAlignment(Qt::AlignRight);
    ligne.addComputed(premiere(QStringLiteral("NUMERO")), QRectF(24, 0, 10, h)).setAlignment(Qt::AlignRight);
    ligne.addComputed(
        [entete](const RenderContext& ctx) -> ComputedValue {
            // A receipt without an entry date prints a blank instead of passing a null date to the
            // formatter.
            if (ctx.value(QStringLiteral("RANG")).toInt() != 1 || ctx.isNull(QStringLiteral("DATE_SAISIE"))) return QString();
            return entete.Date(ctx.value(QStringLiteral("DATE_SAISIE")).toDate());
        },
        QRectF(36, 0, 18, h));
    ligne.addComputed(premiere(QStringLiteral("COMPTE_ORIGINE")), QRectF(54, 0, 20, h));
    ligne.addComputed(premiere(QStringLiteral("TIREUR")), QRectF(74, 0, 36, h));
    ligne.addComputed(premiere(QStringLiteral("ETABLISSEMENT_ID")), QRectF(110, 0, 22, h));
    ligne.addField(QStringLiteral("NUMERO_CREANCE"), QRectF(132, 0, 28, h));
    ligne.addComputed(
        [](const RenderContext& ctx) -> ComputedValue {
            const int t = ctx.value(QStringLiteral("TRIMESTRE_ID")).toInt();
            return t == 0 ? QString() : QString::number(t);
        },
        QRectF(160, 0, 10, h));
    ligne.addField(QStringLiteral("COMPTE_LIAISON"), QRectF(170, 0, 22, h));
    ligne.addField(QStringLiteral("REFERENCE"), QRectF(192, 0, 46, h));
    // The cell is empty for a receipt without lines, whose amount shows in the first column alone.
    ligne.addField(QStringLiteral("MONTANT"), QRectF(238, 0, 26, h), masque).setAlignment(Qt::AlignRight);
    ligne.addComputed(
        [](const RenderContext& ctx) -> ComputedValue {
            // As in the other list, a row without a line stays blank instead of printing "Non".
            if (ctx.isNull(QStringLiteral("LIGNE_ENCAISSEMENT_ID"))) return QString();
            return ctx.text(QStringLiteral("RECETTE_EXTERNE")) == QLatin1String("O") ? QStringLiteral("Oui") : QStringLiteral("Non");
        },
        QRectF(266, 0, 18, h));
    ligne.setHeight(h + 0.5);

    Band& resume = r->addBand(BandKind::Summary);
    resume.addText(QStringLiteral("Total"), QRectF(192, 1.5, 40, h)).setBold(true);
    // The total is fixed text, set when the report is built. A running sum of MONTANT would miss
    // the receipts without lines, whose line amount is null.
    resume.addText(MontantToStr(total), QRectF(238, 1.5, 28, h)).setAlignment(Qt::AlignRight);
    resume.setHeight(h + 3);
    return r;
}

}  // namespace qor::ledrin::receipts
