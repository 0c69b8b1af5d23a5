/*
 * Turns a reception's in-memory list into printable reports, in two stages. A Preparer function
 * flattens the entries of the list into a table of named columns, and the matching Editer function
 * lays out page header, column titles and detail band over that table, finding each value by
 * column name. The names are therefore a contract between the two halves of each pair. The report
 * is given the address of the table, so the caller keeps the table alive until rendering is over.
 * What is printed depends on the checks and the overpayment calculation having been run on the
 * list beforehand, since the flags and amounts they leave there are read as they stand.
 */
#include "ledrin/receivables/reception/reception_report.h"

#include "framework/main_data_module.h"
#include "platform/db/statement.h"

namespace qor::ledrin::receivables_reception {

using report::Band;
using report::BandKind;
using report::VariableView;

namespace {

// Captions with accents go through here because the narrow literals are decoded as UTF-8; plain
// ASCII ones use QStringLiteral directly.
QString L(const char* s) { return QString::fromUtf8(s); }
// Keeps the amount as a Currency inside the QVariant instead of text, so that the mask is applied
// by the report field and not when the row is built.
QVariant montant(Currency c) { return QVariant::fromValue(c); }

// Everything on the right is placed from `largeur`, so the same code serves both orientations:
// with 284 the right-hand block starts at 234, with 197 at 147. `le` is the text put before the
// working date; the state of receivables passes a shorter one without the colon.
void entetePage(report::Report& r, const TEntetePage& entete, const QString& titre, const QString& sousTitre,
                double largeur, const QString& le = QStringLiteral("le : ")) {
    Band& b = r.addBand(BandKind::PageHeader);
    b.addText(QStringLiteral("Académie de ") + entete.academie, QRectF(0, 0, 120, 4));
    b.addText(QStringLiteral("Exercice ") + QString::number(entete.exercice), QRectF(largeur - 50, 0, 50, 4));
    b.addText(QStringLiteral("ETABLISSEMENT :"), QRectF(0, 5, 30, 4));
    b.addText(entete.Etablissement(), QRectF(31, 5, 130, 4));
    b.addText(le + entete.DateTravailTexte(), QRectF(largeur - 50, 5, 50, 4));
    b.addText(QStringLiteral("Page n°"), QRectF(largeur - 50, 10, 14, 4));
    // Starts exactly where the 14-wide label before it ends: largeur - 50 + 14 = largeur - 36.
    b.addSystem(report::SystemValue::PageNumber, QRectF(largeur - 36, 10, 20, 4));
    auto& t = b.addText(titre, QRectF(0, 16, largeur, 6));
    t.setAlignment(Qt::AlignHCenter);
    t.setBold(true);
    t.setPointSize(11);
    // The title ends at 16 + 6 = 22, so 24 is enough without a subtitle. With one, which ends at
    // 23 + 5 = 28, the band grows to 29; a band left at 24 would be shorter than its own contents.
    double hauteur = 24;
    if (!sousTitre.isEmpty()) {
        b.addText(sousTitre, QRectF(0, 23, largeur, 5)).setAlignment(Qt::AlignHCenter);
        hauteur = 29;
    }
    b.setHeight(hauteur);
}

// One printed column: its title, the name of the table column it shows, and its width. `montant`
// brings both the amount mask and right alignment.
struct Colonne {
    QString titre, champ;
    double w;
    bool montant = false;
    bool droite = false;  // right-aligned without being an amount
};

// A rule under the detail row only when the rows printed reach `rang`, as the paper forms expect.
void regleAuRang(Band& ligne, double largeur, int rang) {
    // The pointer is captured by the callback below and used at each row during rendering, long
    // after this function has returned, so the line must stay in the band as long as the report
    // exists.
    report::LineItem* regle = &ligne.addLine(QLineF(0, 4.8, largeur, 4.8));
    // Rows count from 0, hence the + 1: with `rang` 28 the line shows on row index 27. Visibility
    // is set on every row, not just switched on, because the same line object is reused and has to
    // be hidden again from the 29th row. The captures are by value since both locals are gone by
    // then.
    ligne.setBeforePrint([regle, rang](report::BandEvent& e) { regle->setVisible(e.row() + 1 == rang); });
}

// Common layout of the receivables list and of the overpayments: framed titles, one detail row per
// table row, and a closing total. `champTotal` must be the field of one of `cols`, since the total
// takes its position and width from that column; otherwise both would stay at 0.
std::unique_ptr<report::Report> tableau(const report::TableDataSource& lignes, const TEntetePage& entete,
                                        const QString& titre, const QString& sousTitre, const std::vector<Colonne>& cols,
                                        bool paysage, const QString& document, const QString& total,
                                        const QString& champTotal, const QString& apercu, int rangRegle) {
    auto r = std::make_unique<report::Report>();
    r->setDocumentName(document);
    r->setTitle(apercu);
    r->pageSetup().orientation = paysage ? report::Orientation::Landscape : report::Orientation::Portrait;
    r->pageSetup().margins = QMarginsF(6.35, 6.35, 6.35, 6.35);
    // Works on a copy of the default font and gives it back; the page title sets its own size of
    // 11 and does not follow this 8.
    QFont police = r->defaultFont();
    police.setPointSizeF(8);
    r->setDefaultFont(police);
    r->setDataSource(&lignes);
    const double largeur = paysage ? 284 : 197;
    // A mask supplied with the heading wins over the general one. The same mask serves the amounts
    // and the total, so their decimals line up.
    const QString masque = entete.masqueMontant.isEmpty() ? MasqueMontantEdition() : entete.masqueMontant;
    entetePage(*r, entete, titre, sousTitre, largeur);
    Band& titres = r->addBand(BandKind::ColumnHeader);
    Band& ligne = r->addBand(BandKind::Detail);
    // `x` is the left edge of the next column and, after the loop, the width of the whole table.
    double x = 0, xTotal = 0, wTotal = 0;
    for (const Colonne& c : cols) {
        auto& t = titres.addText(c.titre, QRectF(x, 0, c.w, 8));
        t.setWordWrap(true);  // a title may take two lines
        t.setBold(true);
        t.setFrame(report::Frame::all());
        // The value is inset by 0.5 on each side so that it does not touch the column's edges: a
        // column 24 wide at 0 prints from 0.5 to 23.5.
        auto& f = ligne.addField(c.champ, QRectF(x + 0.5, 0, c.w - 1, 4.5), c.montant ? masque : QString());
        if (c.montant || c.droite) f.setAlignment(Qt::AlignRight);
        // Remembers where the summed column falls. In the pupils' list the amount follows columns
        // of 24 and 30, so xTotal is 54 and wTotal 32, and the total is printed at 54.5 over a
        // width of 31, just under the amounts.
        if (c.champ == champTotal) {
            xTotal = x;
            wTotal = c.w;
        }
        x += c.w;
    }
    titres.setHeight(9);
    ligne.setHeight(5);
    // Takes `x`, not `largeur`: the rule stops at the last column even when the table is narrower
    // than the page.
    regleAuRang(ligne, x, rangRegle);
    // The sum is found again by this name in the summary band, so the two literals must stay
    // equal. It adds the values of the table column, signs included.
    r->addSum(QStringLiteral("total"), champTotal);
    Band& resume = r->addBand(BandKind::Summary);
    resume.addLine(QLineF(0, 0.5, x, 0.5));
    // The label occupies 0 to 40. In each table laid out here the summed column starts at 48 or
    // further right, so label and amount do not overlap.
    resume.addText(total, QRectF(0, 1.5, 40, 4.5)).setBold(true);
    resume.addVariable(QStringLiteral("total"), VariableView::Current, QRectF(xTotal + 0.5, 1.5, wTotal - 1, 4.5), masque)
        .setAlignment(Qt::AlignRight);
    resume.setHeight(7);
    return r;
}

}  // namespace

// Mode 0 applies no filter and takes the whole list. Modes 1 and 2 rely on the `Existe` and
// `AutreElementFinancier` marks already set on the entries.
std::unique_ptr<report::TableDataSource> PreparerVisuCreances(const TdmAssistRecepCreance& dm, int mode, int genre) {
    // The order of these names is the order of the values given to addRow below; a column added
    // here needs its value at the same place there.
    auto t = std::make_unique<report::TableDataSource>(QStringList{
        "V_ETABLISSEMENT_ID", "V_COLONNE2", "V_MONTANT", "V_REFERENCE", "V_DEBITEUR", "V_COMPTE", "V_TYPE_CREANCE",
        "V_FACTURE", "V_AVOIR", "V_VOYAGE"});
    for (const auto& e : dm.Liste()) {
        // For pupils, an existing receivable is only remarkable under a "C" entry. An "R" entry is
        // meant to act on an existing receivable, so it is left out of the already existing ones.
        if (mode == 1 && (!e.Existe || (genre == Eleves && e.TypeCreance != QLatin1String("C")))) continue;
        if (mode == 2 && !e.AutreElementFinancier) continue;
        QString col2, type;
        // The name of the trip is kept in `Nature`, which makes an empty nature the mark of
        // ordinary school fees.
        const bool voyage = !e.Creance.Nature.isEmpty();
        switch (genre) {
            case Eleves:
                // School fees give year and quarter, as in "2018 - 3"; a trip gives the year
                // alone, "2018".
                col2 = QString::number(e.Creance.Exercice) +
                       (voyage ? QString() : QStringLiteral(" - ") + QString::number(e.Creance.TrimestreID));
                type = voyage ? QStringLiteral("Voyage")
                       : e.TypeCreance == QLatin1String("R") ? (mode == 1 ? QString() : QStringLiteral("Reconstatation"))
                                                             : QStringLiteral("Constatation");
                break;
            case RecettesExternes:
                col2 = e.Creance.DateValidation.toString(QStringLiteral("dd/MM/yyyy"));
                // This text does more than fill the type column: the sign of the amount is decided
                // below by comparing with it. Rewording it here alone would make a credit note of
                // 40 count as +40, and an invoice of 100 with that note would total 140 instead of
                // 60.
                type = e.Avoir >= 1 ? QStringLiteral("Avoir") : QString();
                break;
            case Memoires:
                col2 = e.Creance.DateCreance.toString(QStringLiteral("dd/MM/yyyy"));
                type = e.TypeCreance == QLatin1String("R") ? QStringLiteral("Rectificatif") : QString();
                break;
            default: col2 = e.Creance.DateValidation.toString(QStringLiteral("dd/MM/yyyy"));
        }
        // A credit note is shown, and counted, as what it takes off.
        const Currency m = type == QLatin1String("Avoir") ? -e.Version.MONTANT_TOTAL() : e.Version.MONTANT_TOTAL();
        // An entry without an invoice number falls back on the number of its invoice for services.
        // The credit note number is written as text, and as empty text for 0, so that a plain
        // invoice shows a blank and not a zero.
        t->addRow({e.Creance.EtablissementID, col2, montant(m), e.Version.REFERENCE(), e.Version.DEBITEUR(),
                   e.Creance.CompteReceptionne, type, e.Facture.isEmpty() ? e.NumeroMemoire : e.Facture,
                   e.Avoir > 0 ? QVariant(QString::number(e.Avoir)) : QVariant(QString()), e.Creance.Nature});
    }
    return t;
}

std::unique_ptr<report::Report> EditerVisuCreances(const report::TableDataSource& lignes, int mode, int genre,
                                                   const TEntetePage& entete) {
    // Indexed directly by `genre`, so the entries must keep their places; the empty ones at 0 and
    // 5 hold the positions of values without a subject.
    static const char* const sujets[] = {"", "ELEVES", "RECETTES", "REVERSEMENTS", "RECETTES EXTERNES", "", "RECETTES MEMOIRES"};
    // A kind outside 1 to 6 yields an empty subject instead of reading past the table.
    const QString sujet = QString::fromLatin1(genre >= 1 && genre <= 6 ? sujets[genre] : "");
    const QString titre = mode == 2   ? QStringLiteral("CREANCES ELEVES NON TRAITEES (AUTRES ELEMENTS FINANCIERS)")
                          : mode == 1 ? QStringLiteral("CREANCES %1 NON TRAITEES (DEJA EXISTANTES)").arg(sujet)
                                      : QStringLiteral("CREANCES %1 RECEPTIONNEES").arg(sujet);
    std::vector<Colonne> cols{{QStringLiteral("Etablissement"), QStringLiteral("V_ETABLISSEMENT_ID"), 24}};
    QString sousTitre;
    // Appends to `cols`, which already holds the establishment column common to all the lists;
    // each branch below adds the columns of its own kind.
    const auto fin = [&](std::initializer_list<Colonne> c) { cols.insert(cols.end(), c); };
    if (genre == Eleves) {
        // A travel set names its trip and has no quarter nor type.
        const int v = lignes.columnIndex(QStringLiteral("V_VOYAGE"));
        // The first row speaks for the whole set, and only in mode 0. An empty table or an absent
        // column gives an empty name, and the list is then presented as school fees.
        const QString voyage = mode == 0 && lignes.rowCount() > 0 && v >= 0 ? lignes.value(0, v).toString() : QString();
        if (mode == 0) sousTitre = voyage.isEmpty() ? QStringLiteral("FRAIS SCOLAIRES") : voyage;
        fin({{voyage.isEmpty() ? L("Année - Trimestre") : L("Année "), QStringLiteral("V_COLONNE2"), 30},
             {L("Montant de la créance"), QStringLiteral("V_MONTANT"), 32, true},
             {L("Référence"), QStringLiteral("V_REFERENCE"), 60},
             {L("Responsable"), QStringLiteral("V_DEBITEUR"), 60},
             {L("Compte de créance"), QStringLiteral("V_COMPTE"), 32}});
        // Dropped for a trip, whose name already stands in the subtitle.
        if (voyage.isEmpty()) fin({{L("Type"), QStringLiteral("V_TYPE_CREANCE"), 30}});
    } else if (genre == RecettesExternes && mode == 0) {
        // Every column but the establishment's is right-aligned in this list.
        fin({{L("Facture"), QStringLiteral("V_FACTURE"), 34, false, true},
             {L("Avoir"), QStringLiteral("V_AVOIR"), 16, false, true},
             {L("Montant"), QStringLiteral("V_MONTANT"), 32, true},
             {L("Débiteur"), QStringLiteral("V_DEBITEUR"), 80, false, true},
             {L("Compte de créance"), QStringLiteral("V_COMPTE"), 32, false, true}});
    } else if (genre == RecettesExternes) {
        fin({{L("Date"), QStringLiteral("V_COLONNE2"), 24},
             {L("Montant de la recette externe"), QStringLiteral("V_MONTANT"), 48, true},
             {L("Référence"), QStringLiteral("V_REFERENCE"), 64},
             {L("Débiteur"), QStringLiteral("V_DEBITEUR"), 64},
             {L("Compte de créance"), QStringLiteral("V_COMPTE"), 32},
             {L("Type"), QStringLiteral("V_TYPE_CREANCE"), 30}});
    } else if (genre == Memoires) {
        fin({{L("Date"), QStringLiteral("V_COLONNE2"), 24},
             {L("Montant du mémoire\nou du rectificatif"), QStringLiteral("V_MONTANT"), 36, true},
             {L("Référence"), QStringLiteral("V_REFERENCE"), 65},
             {L("Débiteur"), QStringLiteral("V_DEBITEUR"), 65},
             {L("Compte de créance"), QStringLiteral("V_COMPTE"), 32},
             {L("Rectificatif"), QStringLiteral("V_TYPE_CREANCE"), 30}});
    } else {
        // Revenues and reversals: no type.
        fin({{L("Date"), QStringLiteral("V_COLONNE2"), 24},
             {L("Montant de la recette"), QStringLiteral("V_MONTANT"), 40, true},
             {L("Référence"), QStringLiteral("V_REFERENCE"), 75},
             {L("Débiteur"), QStringLiteral("V_DEBITEUR"), 75},
             {L("Compte de créance"), QStringLiteral("V_COMPTE"), 32}});
    }
    // Landscape, with the rule at the 28th row. The document name distinguishes only mode 1; modes
    // 0 and 2 share the other one.
    return tableau(lignes, entete, titre, sousTitre, cols, true,
                   mode == 1 ? QStringLiteral("Creances deja existantes") : QStringLiteral("Reception creances"),
                   QStringLiteral("Total"), QStringLiteral("V_MONTANT"),
                   L("Aperçu avant impression de la visualisation des créances."), 28);
}

// Unlike the two other preparations this one reads the database, with one query per entry that has
// an existing receivable. It thus shows the stored state at the time of the call, not the amounts
// the reception is bringing.
std::unique_ptr<report::TableDataSource> PreparerEtatCreances(TdmAssistRecepCreance& dm) {
    auto t = std::make_unique<report::TableDataSource>(QStringList{
        "E_COMPTE", "E_ORIGINE", "E_CREANCE", "E_MONTANT_GLOBAL", "E_REFERENCE", "E_DEBITEUR", "E_DATE_CREANCE", "E_MONTANT",
        "E_EDITION_LETTRE"});
    // Declared outside the loop on purpose: an invoice and its credit note can point to the same
    // receivable in consecutive entries, and the version printed for the first must not be printed
    // again for the second.
    std::int64_t derniereVersion = 0;
    for (const auto& e : dm.Liste()) {
        if (e.CreanceExistante <= 0) continue;
        // The fields are read by position below, so the SELECT order matters. The outer joins keep
        // a receivable without any letter, with a null step in field 7. The due date falls back on
        // the receivable's date when the version has no deadline. Among the letters of a version
        // the highest step comes first.
        auto q = db::OpenStatement(
            dm.Main().MyConnection(),
            QStringLiteral("SELECT V.VERSION_CREANCE_ID, G.NUMERO, V.MONTANT_TOTAL, V.REFERENCE, V.DEBITEUR, "
                           "COALESCE(DATE(V.DELAI), C.DATE_CREANCE) AS ECHEANCE, T.LIBELLE, E.ETAPE_CONTENTIEUX_ID "
                           "FROM CREANCES C JOIN VERSIONS_CREANCES V ON V.CREANCE_ID = C.CREANCE_ID AND V.ARCHIVE = 'N' "
                           "LEFT JOIN COMPTES_CG G ON G.COMPTE_CG_ID = V.COMPTE_CG_ID "
                           "LEFT JOIN EDITIONS_CONTENTIEUX E ON E.CREANCE_ID = C.CREANCE_ID "
                           "LEFT JOIN ETAPES_CONTENTIEUX T ON T.ETAPE_CONTENTIEUX_ID = E.ETAPE_CONTENTIEUX_ID "
                           "WHERE C.CREANCE_ID = :c ORDER BY ECHEANCE DESC, C.CREANCE_ID, E.ETAPE_CONTENTIEUX_ID DESC"),
            {{QStringLiteral("c"), static_cast<long long>(e.CreanceExistante)}});
        q->First();
        // Looking at the first row is enough: in descending order nulls come last, so a null step
        // there means that no row has one.
        if (q->Eof() || q->Fields(7).IsNull()) continue;  // no letter yet: nothing to show
        for (; !q->Eof(); q->Next()) {
            const std::int64_t version = q->Fields(0).AsLargeInt();
            // The join repeats the version once per letter. With letters at steps 3, 2 and 1, only
            // the row of step 3 is kept, and its label is the one printed.
            if (version == derniereVersion) continue;
            derniereVersion = version;
            // The origin is the constant 4 in every row, and both amount columns receive the same
            // field 2.
            t->addRow({q->Fields(1).AsString().trimmed(), QVariant(4), e.Creance.Numero, montant(q->Fields(2).AsCurrency()),
                       q->Fields(3).AsString().trimmed(), q->Fields(4).AsString().trimmed(),
                       q->Fields(5).AsDate().toString(QStringLiteral("dd/MM/yyyy")), montant(q->Fields(2).AsCurrency()),
                       q->Fields(6).AsString().trimmed()});
        }
    }
    return t;
}

// Lays out its own bands instead of going through tableau(): there is no sum and no summary band,
// and the heading writes the date with another prefix.
std::unique_ptr<report::Report> EditerEtatCreances(const report::TableDataSource& lignes, const TEntetePage& entete) {
    auto r = std::make_unique<report::Report>();
    r->setDocumentName(QStringLiteral("Etat creances"));
    r->setTitle(L("Aperçu avant impression de l'état des créances."));
    r->pageSetup().orientation = report::Orientation::Landscape;
    r->pageSetup().margins = QMarginsF(6.35, 6.35, 6.35, 6.35);
    QFont police = r->defaultFont();
    police.setPointSizeF(8);
    r->setDefaultFont(police);
    r->setDataSource(&lignes);
    constexpr double largeur = 284;
    const QString masque = entete.masqueMontant.isEmpty() ? MasqueMontantEdition() : entete.masqueMontant;
    entetePage(*r, entete, QStringLiteral("ETAT DES CREANCES RECETTES EXTERNES (AVANT MODIFICATION)"), QString(), largeur,
               QStringLiteral("le "));
    // The widths add up to exactly 284, the printable width used for the heading, so widening one
    // column means narrowing another.
    const std::vector<Colonne> cols{{QStringLiteral("Compte"), QStringLiteral("E_COMPTE"), 22},
                                    {QStringLiteral("Origine"), QStringLiteral("E_ORIGINE"), 14},
                                    {L("Numéro de\nla créance"), QStringLiteral("E_CREANCE"), 30},
                                    {QStringLiteral("Montant global"), QStringLiteral("E_MONTANT_GLOBAL"), 28, true},
                                    {L("Référence"), QStringLiteral("E_REFERENCE"), 48},
                                    {L("Nom du débiteur"), QStringLiteral("E_DEBITEUR"), 50},
                                    {L("Date échéance"), QStringLiteral("E_DATE_CREANCE"), 24},
                                    {QStringLiteral("Montant"), QStringLiteral("E_MONTANT"), 28, true},
                                    {QStringLiteral("Edition lettre"), QStringLiteral("E_EDITION_LETTRE"), 40}};
    Band& titres = r->addBand(BandKind::ColumnHeader);
    Band& ligne = r->addBand(BandKind::Detail);
    double x = 0;
    for (const Colonne& c : cols) {
        auto& t = titres.addText(c.titre, QRectF(x, 0, c.w, 8));
        t.setWordWrap(true);
        t.setBold(true);
        t.setFrame(report::Frame::all());
        auto& f = ligne.addField(c.champ, QRectF(x + 0.5, 0, c.w - 1, 4.5), c.montant ? masque : QString());
        if (c.montant) f.setAlignment(Qt::AlignRight);
        x += c.w;
    }
    titres.setHeight(9);
    ligne.setHeight(5);
    // The rule falls one row earlier here than in the receivables list: on the 27th.
    regleAuRang(ligne, x, 27);
    return r;
}

// The kind is ignored: the table carries the columns of all three layouts, and EditerTropPercus
// picks those it needs. Entries whose overpayment was never computed as positive are left out.
std::unique_ptr<report::TableDataSource> PreparerTropPercus(const TdmAssistRecepCreance& dm, int) {
    auto t = std::make_unique<report::TableDataSource>(QStringList{
        "TP_ETABLISSEMENT_ID", "TP_ELEVE", "TP_MONTANT_ANCIENNE_CREANCE", "TP_ENCAISSEMENT", "TP_RECONSTATATION",
        "TP_TROP_PERCU", "TP_DEBITEUR", "TP_CREANCE", "TP_FACTURE", "TP_MEMOIRE", "TP_RECTIF"});
    for (const auto& e : dm.Liste()) {
        if (e.TropPercu <= Currency()) continue;
        // A cancelled receivable counts as a former amount of zero, whatever its version still
        // says. The invoice column joins number and credit note, as in "F2018-1 - 1". For invoices
        // for services the number is cut out of the receivable's: mid(5, 7) of "18CB500012000" is
        // "0001200".
        t->addRow({e.Creance.EtablissementID, e.Version.REFERENCE(),
                   montant(e.AnnuleeExistante ? Currency() : e.MontantExistant), montant(e.RealiseExistant),
                   montant(e.Version.MONTANT_TOTAL()), montant(e.TropPercu), e.Version.DEBITEUR(), e.Creance.Numero,
                   e.Facture + QStringLiteral(" - ") + QString::number(e.Avoir),
                   // The invoice's number within the receivable's, and the rectification's own.
                   e.Creance.Numero.mid(5, 7), e.NumeroMemoire});
    }
    return t;
}

std::unique_ptr<report::Report> EditerTropPercus(const report::TableDataSource& lignes, int genre, const TEntetePage& entete) {
    std::vector<Colonne> cols;
    QString titre;
    if (genre == Eleves) {
        titre = QStringLiteral("TROP-PERCUS ELEVES");
        // These widths total 197, the full portrait width.
        cols = {{L("Etablissement"), QStringLiteral("TP_ETABLISSEMENT_ID"), 24},
                {L("Nom Elève"), QStringLiteral("TP_ELEVE"), 53},
                {L("Ancienne Créance"), QStringLiteral("TP_MONTANT_ANCIENNE_CREANCE"), 30, true},
                {L("Encaissement"), QStringLiteral("TP_ENCAISSEMENT"), 30, true},
                {L("Reconstatation"), QStringLiteral("TP_RECONSTATATION"), 30, true},
                {L("Trop-perçu"), QStringLiteral("TP_TROP_PERCU"), 30, true}};
    } else if (genre == RecettesExternes) {
        titre = QStringLiteral("TROP-PERCUS DES CREANCES RECETTES EXTERNES");
        cols = {{L("Facture - Avoir"), QStringLiteral("TP_FACTURE"), 45},
                {L("Débiteur"), QStringLiteral("TP_DEBITEUR"), 70},
                {L("Trop Perçu"), QStringLiteral("TP_TROP_PERCU"), 32, true},
                {L("N° Créance"), QStringLiteral("TP_CREANCE"), 40}};
    } else {
        // Reached by every kind other than pupils and external revenues, not just by invoices for
        // services.
        titre = QStringLiteral("TROP-PERCUS RECETTES MEMOIRES");
        cols = {{L("Mémoire"), QStringLiteral("TP_MEMOIRE"), 22},
                {L("Rectif."), QStringLiteral("TP_RECTIF"), 22},
                {L("Débiteur"), QStringLiteral("TP_DEBITEUR"), 70},
                {L("Trop Perçu"), QStringLiteral("TP_TROP_PERCU"), 32, true},
                {L("Créance"), QStringLiteral("TP_CREANCE"), 40}};
    }
    // Portrait, hence a rule at the 43rd row instead of the 28th. The total runs over the
    // overpayments only; the other amount columns of the pupils' layout are not summed.
    return tableau(lignes, entete, titre, QString(), cols, false, QStringLiteral("Reception trop percu"),
                   QStringLiteral("TOTAL "), QStringLiteral("TP_TROP_PERCU"), L("Aperçu avant impression des trop-perçus."), 43);
}

}  // namespace qor::ledrin::receivables_reception
