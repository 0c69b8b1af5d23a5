/*
 * Finds the previous year's receivables still pending on accounts without an authorised
 * counterpart in the new year, and lays them out in a two-section landscape report.
 * ListerCreancesNonSoldees yields the soldees list that the account search and both queries take
 * as their exclusions; the two account lists found by the search then choose the rows of those
 * queries. CreerEtatCreancesEnAttente reads both results to the end, works out the pages of the
 * external revenues itself and gives the report a table of finished rows. Flags computed in those
 * rows steer the bands' callbacks at printing, so column names, row positions and band heights
 * have to change together.
 */
#include "torvane/rollover/pending_receivables.h"

#include <algorithm>
#include <vector>

#include "platform/db/statement.h"
#include "platform/report/data_source.h"

namespace qor::torvane::rollover {

using report::Band;
using report::BandKind;

namespace {

// The establishments of one block: the agency itself, or every other one (an establishment attached
// to no agency is among the others).
QString bloc(bool agence) {
    // The two conditions are complementary, so an establishment falls in exactly one block. The
    // null-safe <=> makes this hold without an agency: 12 <=> NULL is 0 and its NOT is 1, whereas
    // NOT (12 = NULL) would be null and the establishment would drop out of both.
    return agence ? QStringLiteral("E.ETABLISSEMENT_ID = E.AGENCE_ID")
                  : QStringLiteral("NOT (E.ETABLISSEMENT_ID <=> E.AGENCE_ID)");
}

// The receivables and their current version, of the establishments keeping general accounts.
const QString kJointures = QStringLiteral(
    "FROM CREANCES C JOIN ETABLISSEMENTS E ON E.ETABLISSEMENT_ID = C.ETABLISSEMENT_ID AND E.COMPTA_GENE = :oui "
    "JOIN VERSIONS_CREANCES V ON V.CREANCE_ID = C.CREANCE_ID AND V.ANNULEE = :non AND V.ARCHIVE = :non "
    "JOIN COMPTES_CG G ON G.COMPTE_CG_ID = V.COMPTE_CG_ID ");

// The suite keeps no schedule of its own for a receivable: its one due date is its date, for its current
// version's total, as in the receivables the cash offices are sent and Ledrin's list of receivables.
// An external revenue received from the budget names its invoice, which stands for the convention
// when none was recorded.
const QString kEcheanceRE = QStringLiteral(
    "COALESCE(C.CONVENTION, C.FACTURE) AS CONVENTION, C.DATE_CREANCE, C.DATE_CREANCE AS DATE_ECHEANCE, "
    "V.MONTANT_TOTAL AS MONTANT, ");

// kJointures names :oui and :non, so a query built on it starts from these two values and appends
// its own to the returned list.
db::NamedValues valeursFixes() {
    return {{QStringLiteral("oui"), QStringLiteral("O")},
            {QStringLiteral("non"), QStringLiteral("N")}};
}

// The blocks of `select` (one per non-empty account list), joined by UNION, ordered by `ordre`.
std::unique_ptr<db::Query> deuxBlocs(db::Connection& ancienne, const QString& select, const QString& conditions,
                                     const ComptesSansCorrespondance& comptes, const QStringList& soldees,
                                     const QString& ordre) {
    // One list of values serves the whole UNION, as its blocks form a single statement.
    db::NamedValues v = valeursFixes();
    v.push_back({QStringLiteral("externe"), QStringLiteral("4")});
    QStringList blocs;
    const auto ajouter = [&](bool agence, const QStringList& liste) {
        if (liste.isEmpty()) return;
        // Both blocks draw on the same v, so the parameter prefixes differ between them (ka and
        // sa, kb and sb); a shared prefix would make the second block's names collide with the
        // first's.
        const QString p = agence ? QStringLiteral("ka") : QStringLiteral("kb");
        blocs << select + kJointures + QStringLiteral("WHERE ") + bloc(agence) + QStringLiteral(" AND ") + conditions +
                     QStringLiteral(" AND ") + db::InCondition(QStringLiteral("G.COMPTE_REFERENCE_ID"), p, liste, v) +
                     QStringLiteral(" AND NOT ") +
                     db::InCondition(QStringLiteral("C.CREANCE_ID"), agence ? QStringLiteral("sa") : QStringLiteral("sb"), soldees, v);
    };
    ajouter(true, comptes.agence);
    ajouter(false, comptes.autres);
    // Nothing to look for: an empty result of the same columns.
    if (blocs.isEmpty()) blocs << select + kJointures + QStringLiteral("WHERE 1 = 0 AND ") + conditions;
    // The order is given by column position because it applies to the result of the UNION, not to
    // one block's tables. Inserting a column in a caller's select shifts these positions. The
    // empty variant still names :oui, :non and :externe, so the fixed values in v keep their
    // places in the text.
    return db::OpenStatement(ancienne, blocs.join(QStringLiteral(" UNION ")) + QStringLiteral(" ORDER BY ") + ordre, v);
}

}  // namespace

// The server picks the receivables whose two amounts differ, then the amounts are compared again
// as Currency. Those that turn out equal at that precision go to soldees, so that later queries,
// which repeat the server's comparison, can leave them out. A receivable the server already finds
// equal enters neither list, nor does one with a null amount, since <> then gives null. Both lists
// are appended to, not cleared.
void ListerCreancesNonSoldees(db::Connection& ancienne, QStringList& nonSoldees, QStringList& soldees) {
    auto q = db::OpenStatement(ancienne,
                               QStringLiteral("SELECT C.CREANCE_ID, C.MONTANT_REALISE, V.MONTANT_TOTAL ") + kJointures +
                                   QStringLiteral("WHERE C.MONTANT_REALISE <> V.MONTANT_TOTAL ORDER BY C.CREANCE_ID"),
                               valeursFixes());
    for (q->First(); !q->Eof(); q->Next()) {
        const QString id = q->Fields(0).AsString();
        (q->Fields(1).AsCurrency() != q->Fields(2).AsCurrency() ? nonSoldees : soldees) << id;
    }
}

// Takes the reference accounts carrying unsettled receivables, once for the agency and once for
// the other establishments, and keeps those the new year does not authorise. The match is made by
// account number, but the result holds the previous year's COMPTE_REFERENCE_ID, since deuxBlocs
// filters that year's accounts on it.
ComptesSansCorrespondance ChercherComptesSansCorrespondance(db::Connection& ancienne, db::Connection& nouvelle,
                                                            const QStringList& soldees) {
    ComptesSansCorrespondance resultat;
    for (const bool agence : {true, false}) {
        db::NamedValues v = valeursFixes();
        auto q = db::OpenStatement(
            ancienne,
            QStringLiteral("SELECT DISTINCT R.NUMERO, R.COMPTE_REFERENCE_ID, R.COMPTE_EX_ANT ") + kJointures +
                QStringLiteral("JOIN COMPTES_REFERENCES_PLAN R ON R.COMPTE_REFERENCE_ID = G.COMPTE_REFERENCE_ID WHERE ") +
                bloc(agence) + QStringLiteral(" AND C.MONTANT_REALISE <> V.MONTANT_TOTAL AND NOT ") +
                db::InCondition(QStringLiteral("C.CREANCE_ID"), QStringLiteral("s"), soldees, v) +
                QStringLiteral(" ORDER BY R.NUMERO"),
            v);
        QStringList& liste = agence ? resultat.agence : resultat.autres;
        for (q->First(); !q->Eof(); q->Next()) {
            // A renumbered account is looked for under the number of the account it replaced.
            QString numero = q->Fields(0).AsString().trimmed();
            if (!q->Fields(2).IsNull()) {
                numero = db::ScalarString(
                             ancienne, QStringLiteral("SELECT NUMERO FROM COMPTES_REFERENCES_PLAN WHERE COMPTE_REFERENCE_ID = :id"),
                             {{QStringLiteral("id"), static_cast<long long>(q->Fields(2).AsLargeInt())}})
                             .trimmed();
            }
            db::NamedValues a{{QStringLiteral("numero"), numero}};
            // An agency account passes with either authorisation, another establishment's account
            // with CREET alone. One number can therefore be missing for the others and present for
            // the agency, which is why the two lists are kept apart.
            const QStringList autorisations = agence ? QStringList{QStringLiteral("CREET"), QStringLiteral("CREAG")}
                                                     : QStringList{QStringLiteral("CREET")};
            // Number and authorisation must belong to the same account: a number that exists in
            // the new year without a suitable authorisation still counts as not found.
            const bool trouve = db::Exists(
                nouvelle,
                QStringLiteral("SELECT 1 FROM COMPTES_REFERENCES_PLAN R JOIN AUTORISE_COMPTE A "
                               "ON A.COMPTE_REFERENCE_ID = R.COMPTE_REFERENCE_ID WHERE R.NUMERO = :numero AND ") +
                    db::InCondition(QStringLiteral("A.AUTORISATION_ID"), QStringLiteral("aut"), autorisations, a),
                a);
            const QString id = q->Fields(1).AsString();
            // DISTINCT covers three columns, not the identifier alone, so the list is checked
            // before an identifier is added.
            if (!trouve && !liste.contains(id)) liste << id;
        }
    }
    return resultat;
}

// A fully realised external receivable stays pending until its convention is marked ended: 500
// realised out of 500 is kept while FIN_CONVENTION is 'N' or null, and dropped once it is 'O'.
// With 400 realised it is kept in either case. The order is establishment, receivable date, due
// date, identifier.
std::unique_ptr<db::Query> RequeteCreancesEnAttenteRE(db::Connection& ancienne, const ComptesSansCorrespondance& comptes,
                                                      const QStringList& soldees) {
    return deuxBlocs(
        ancienne,
        QStringLiteral("SELECT C.CREANCE_ID, C.EXERCICE, ") + kEcheanceRE +
            QStringLiteral("V.MONTANT_TOTAL, V.AVENANT, V.FIN_CONVENTION, V.REFERENCE, V.DEBITEUR, V.COMPTE_CG_ID, G.NUMERO, "
                           "C.ETABLISSEMENT_ID, E.PATRONYME "),
        QStringLiteral("C.ORIGINE = :externe AND (NOT (V.FIN_CONVENTION <=> :oui) OR C.MONTANT_REALISE <> V.MONTANT_TOTAL)"),
        comptes, soldees, QStringLiteral("14, 4, 5, 1"));
}

// The null-safe test sends a receivable without an origin here rather than losing it from both
// queries. Unlike the external revenues, a difference between the amounts is required whatever the
// state of the convention. Rows come by establishment, then origin, as the report's groups need
// them.
std::unique_ptr<db::Query> RequeteCreancesEnAttenteAutres(db::Connection& ancienne,
                                                          const ComptesSansCorrespondance& comptes,
                                                          const QStringList& soldees) {
    return deuxBlocs(
        ancienne,
        QStringLiteral("SELECT C.CREANCE_ID, C.EXERCICE, C.TRIMESTRE_ID, C.DATE_CREANCE, V.MONTANT_TOTAL AS MONTANT, "
                       "V.REFERENCE, V.DEBITEUR, V.COMPTE_CG_ID, G.NUMERO, C.ORIGINE, C.ETABLISSEMENT_ID, E.PATRONYME "),
        QStringLiteral("NOT (C.ORIGINE <=> :externe) AND C.MONTANT_REALISE <> V.MONTANT_TOTAL"), comptes, soldees,
        QStringLiteral("11, 10, 4, 1"));
}

// The comparison ignores surrounding blanks, but an unknown code is returned as received. Code 4
// has no label because RequeteCreancesEnAttenteAutres excludes it.
QString LibelleOrigine(const QString& code) {
    const QString c = code.trimmed();
    if (c == QLatin1String("1")) return QStringLiteral("Elève");
    if (c == QLatin1String("2")) return QStringLiteral("Recettes");
    if (c == QLatin1String("3")) return QStringLiteral("Reversements");
    if (c == QLatin1String("5")) return QStringLiteral("Recettes mémoires");
    return code;
}

namespace {

// A band's height as the report engine places it: never less than its lowest item, shown or not.
double hauteur(const Band& b) {
    double h = b.height();
    // The page layout adds up these heights, so an item reaching below its band has to count. The
    // detail band, set to 5 with its line at 4.9, gives 5; an item ending at 6 would give 6 for
    // each due date.
    for (const auto& i : b.items()) h = std::max(h, i->rect().bottom());
    return h;
}

// The heights the external-revenue section lays its pages out with.
struct HauteursRE {
    double utile = 0;           // the page less its margins
    double entete = 0;          // page header and the section's title
    double etablissement = 0;   // an establishment's header and captions
    double ligne = 0;           // one due date
    double total = 0;           // a receivable's TOTAL
};

// An establishment starts on the next page when less than this is left on the current one.
constexpr double kPlaceMinEtablissement = 50.8;

}  // namespace

// Builds the bands first, then measures them, lays out the external rows and fills the source.
// Rows in re must arrive grouped by establishment, with the due dates of a receivable next to each
// other; autres must be grouped by establishment and origin. Both datasets are consumed here,
// their values being copied into the rows. An empty dataset merely contributes no rows.
std::unique_ptr<report::Report> CreerEtatCreancesEnAttente(db::Dataset& re, db::Dataset& autres,
                                                           const TEntetePage& entete, const QString& masque) {
    auto r = std::make_unique<report::Report>();
    r->setTitle(QStringLiteral("Aperçu/Impression de l'état"));
    r->setDocumentName(QStringLiteral("Basc - Creances avec cptes ss correspondance"));
    r->pageSetup().orientation = report::Orientation::Landscape;
    r->pageSetup().margins = QMarginsF(6.35, 6.35, 6.35, 6.35);
    QFont police = r->defaultFont();
    police.setPointSizeF(8);
    r->setDefaultFont(police);

    // The page header; each section's title follows it on every page, from the section's page group.
    Band& tete = AjouterEntetePage(*r, entete, QString(), QStringLiteral("Exercice "), TStyleEntete::AcademieDe);
    // Acts on whichever item AjouterEntetePage placed last, so nothing may be added to the header
    // before this call. The hidden item still counts in hauteur.
    tete.items().back()->setVisible(false);
    tete.setHeight(15);
    // Each section, and each page of 18 due dates of the first, on pages of their own.
    report::Group& page = r->addGroup(QStringLiteral("Page"), QStringLiteral("PAGE"));
    // A new PAGE value starts a sheet. The external rows receive RE/0, RE/1 and so on from the
    // layout below, while the other receivables share the single value AU and flow over as many
    // sheets as they need, with the title reprinted.
    page.setNewPage(true);
    page.setReprintHeader(true);
    auto& titre = page.header().addComputed(
        [](const report::RenderContext& c) -> report::ComputedValue {
            return c.text(QStringLiteral("SECTION")) == QLatin1String("RE")
                       ? QStringLiteral("CREANCES RECETTES EXTERNES EN ATTENTE")
                       : QStringLiteral("CREANCES EN ATTENTE");
        },
        QRectF(0, 0, 190, 6));
    titre.setBold(true);
    titre.setPointSize(11);
    titre.setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    page.header().setHeight(9);
    report::Group& etab = r->addGroup(QStringLiteral("Etablissement"), QStringLiteral("ETABLISSEMENT_ID"));
    // For external revenues the key is page number and receivable, so the footer can close a
    // receivable; for the others it is the origin, whose header carries the captions.
    report::Group& sous = r->addGroup(QStringLiteral("SousGroupe"), QStringLiteral("SOUS_GROUPE"));

    struct Colonne {
        const char* titre;
        double x, largeur;
    };
    Band& h = etab.header();
    h.addComputed(
         [](const report::RenderContext& c) -> report::ComputedValue {
             return QStringLiteral("ETABLISSEMENT : ") + c.text(QStringLiteral("ETABLISSEMENT_ID")) + QLatin1Char(' ') +
                    c.text(QStringLiteral("PATRONYME"));
         },
         QRectF(0, 1, 200, 5))
        .setBold(true);
    // "Fin de convention" whole: the reference's column gives it the room.
    const Colonne colonnesRE[] = {{"Convention", 0, 24},     {"Exercice", 24, 14},           {"Avenant", 38, 14},
                                  {"Fin de convention", 52, 31}, {"Montant", 83, 26},       {"Référence", 109, 39},
                                  {"Débiteur", 148, 50},     {"Compte", 198, 20},            {"Date de l'échéance", 218, 32},
                                  {"Montant échéance", 250, 34}};
    std::vector<report::TextItem*> titresRE;
    for (const Colonne& c : colonnesRE) {
        auto& t = h.addText(QString::fromUtf8(c.titre), QRectF(c.x, 7, c.largeur, 5));
        t.setBold(true);
        t.setFrame(report::Frame::all());
        titresRE.push_back(&t);
    }
    // The band serves both sections, so visibility and height are set both ways each time. The
    // establishment's name ends at 6 and the captions run from 7 to 12: without them a height of 7
    // is enough, with them it takes 13.
    h.setBeforePrint([titresRE](report::BandEvent& e) {
        const bool externe = e.text(QStringLiteral("SECTION")) == QLatin1String("RE");
        for (report::TextItem* t : titresRE) t->setVisible(externe);
        e.band().setHeight(externe ? 13 : 7);
    });
    // This is the external section's height, and the one hauteur reads for the layout; the
    // callback's 7 applies at printing to the other section.
    h.setHeight(13);

    // The origin's header and captions of the other receivables.
    Band& o = sous.header();
    o.addComputed(
         [](const report::RenderContext& c) -> report::ComputedValue {
             return QStringLiteral("ORIGINE : ") + LibelleOrigine(c.text(QStringLiteral("ORIGINE")));
         },
         QRectF(0, 1, 120, 5))
        .setBold(true);
    // Date and quarter share one rectangle, as do debtor and person responsible further on. The
    // callback shows one of each pair, according to whether the origin is 1.
    auto& date = o.addText(QStringLiteral("Date"), QRectF(0, 7, 30, 5));
    auto& trimestre = o.addText(QStringLiteral("Année - Trimestre"), QRectF(0, 7, 30, 5));
    auto& debiteur = o.addText(QStringLiteral("Débiteur"), QRectF(130, 7, 80, 5));
    auto& responsable = o.addText(QStringLiteral("Responsable"), QRectF(130, 7, 80, 5));
    for (report::TextItem* t : {&date, &trimestre, &debiteur, &responsable,
                                &o.addText(QStringLiteral("Montant"), QRectF(30, 7, 30, 5)),
                                &o.addText(QStringLiteral("Référence"), QRectF(60, 7, 70, 5)),
                                &o.addText(QStringLiteral("Compte"), QRectF(210, 7, 30, 5))}) {
        t->setBold(true);
        t->setFrame(report::Frame::all());
    }
    // The captured references designate the report's items themselves, not this function's local
    // names, so they remain usable when printing takes place later. The band is hidden for
    // external rows, which is why the page layout counts no height for it.
    o.setBeforePrint([&date, &trimestre, &debiteur, &responsable](report::BandEvent& e) {
        const bool eleve = e.text(QStringLiteral("ORIGINE")) == QLatin1String("1");
        date.setVisible(!eleve);
        debiteur.setVisible(!eleve);
        trimestre.setVisible(eleve);
        responsable.setVisible(eleve);
        e.band().setVisible(e.text(QStringLiteral("SECTION")) == QLatin1String("AU"));
    });
    o.setHeight(13);

    // A receivable's total under its last due date.
    Band& f = sous.footer();
    f.addText(QStringLiteral("TOTAL"), QRectF(218, 1, 32, 5)).setBold(true);
    f.addField(QStringLiteral("TOTAL"), QRectF(250, 1, 34, 5), masque).setAlignment(Qt::AlignRight);
    // The other receivables carry AVEC_TOTAL false, so this footer prints in the external section
    // alone.
    f.setBeforePrint([](report::BandEvent& e) { e.band().setVisible(e.value(QStringLiteral("AVEC_TOTAL")).toBool()); });
    f.setHeight(7);

    Band& d = r->addBand(BandKind::Detail);
    std::vector<report::Item*> externes, colonnesCreance;
    const auto champ = [&](const char* nom, const QRectF& place, const QString& format = {}) -> report::FieldItem& {
        return d.addField(QString::fromLatin1(nom), place, format);
    };
    colonnesCreance = {&champ("CONVENTION", QRectF(1, 0, 23, 4.5)),    &champ("EXERCICE", QRectF(25, 0, 13, 4.5)),
                       &champ("AVENANT", QRectF(39, 0, 13, 4.5)),      &champ("FIN_CONVENTION", QRectF(53, 0, 30, 4.5)),
                       &champ("MONTANT_TOTAL", QRectF(83, 0, 25, 4.5), masque)};
    // The last element is MONTANT_TOTAL at this point; the insertion below changes what back()
    // returns, so the alignment has to come first.
    static_cast<report::FieldItem*>(colonnesCreance.back())->setAlignment(Qt::AlignRight);
    auto& refRE = champ("REFERENCE", QRectF(110, 0, 38, 4.5));
    auto& debRE = champ("DEBITEUR", QRectF(149, 0, 49, 4.5));
    auto& cptRE = champ("NUMERO", QRectF(199, 0, 19, 4.5));
    colonnesCreance.insert(colonnesCreance.end(), {&refRE, &debRE, &cptRE});
    // DATE holds text already formatted, because the other section puts either a date or a year
    // and quarter in the same column.
    auto& echeance = champ("DATE", QRectF(219, 0, 31, 4.5));
    auto& montantRE = champ("MONTANT", QRectF(250, 0, 34, 4.5), masque);
    montantRE.setAlignment(Qt::AlignRight);
    auto& trait = d.addLine(QLineF(0, 4.9, 284, 4.9));
    externes = colonnesCreance;
    externes.insert(externes.end(), {&echeance, &montantRE});
    std::vector<report::Item*> autresItems = {&champ("DATE", QRectF(1, 0, 29, 4.5)),
                                              &champ("MONTANT", QRectF(30, 0, 29, 4.5), masque),
                                              &champ("REFERENCE", QRectF(61, 0, 69, 4.5)),
                                              &champ("DEBITEUR", QRectF(131, 0, 79, 4.5)),
                                              &champ("NUMERO", QRectF(211, 0, 29, 4.5))};
    static_cast<report::FieldItem*>(autresItems[1])->setAlignment(Qt::AlignRight);
    // Both sets of fields overlap in one band, so each row switches one on and the other off. The
    // receivable's own columns are hidden after that, since the first loop has just shown them
    // again.
    d.setBeforePrint([externes, colonnesCreance, autresItems, &trait](report::BandEvent& e) {
        const bool externe = e.text(QStringLiteral("SECTION")) == QLatin1String("RE");
        for (report::Item* i : externes) i->setVisible(externe);
        for (report::Item* i : autresItems) i->setVisible(!externe);
        // The receivable's own columns on its first line of each page.
        if (externe && !e.value(QStringLiteral("PREMIERE")).toBool()) {
            for (report::Item* i : colonnesCreance) i->setVisible(false);
        }
        trait.setVisible(externe && e.value(QStringLiteral("FIN_PAGE")).toBool());
    });
    d.setHeight(5);
    // The two sections' rows in one source: a section, its page, and per external receivable its key on
    // the page, whether a line repeats its columns, whether its group closes it with its total and
    // whether the line is the last of a page the section goes on after.
    auto source = std::make_unique<report::TableDataSource>(QStringList{
        QStringLiteral("SECTION"), QStringLiteral("PAGE"), QStringLiteral("ETABLISSEMENT_ID"), QStringLiteral("PATRONYME"),
        QStringLiteral("SOUS_GROUPE"), QStringLiteral("PREMIERE"), QStringLiteral("AVEC_TOTAL"), QStringLiteral("FIN_PAGE"),
        QStringLiteral("CONVENTION"), QStringLiteral("EXERCICE"), QStringLiteral("AVENANT"), QStringLiteral("FIN_CONVENTION"),
        QStringLiteral("MONTANT_TOTAL"), QStringLiteral("REFERENCE"), QStringLiteral("DEBITEUR"), QStringLiteral("NUMERO"),
        QStringLiteral("DATE"), QStringLiteral("MONTANT"), QStringLiteral("TOTAL"), QStringLiteral("ORIGINE")});
    const auto texte = [](db::Dataset& ds, const char* nom) { return ds.FieldByName(QString::fromLatin1(nom)).AsString().trimmed(); };
    // Measured once the bands are complete: a height or an item changed after this point would
    // print differently from what the layout reckoned.
    HauteursRE hr;
    hr.utile = r->pageSetup().size().height() - r->pageSetup().margins.top() - r->pageSetup().margins.bottom();
    hr.entete = hauteur(tete) + hauteur(page.header());
    hr.etablissement = hauteur(h);
    hr.ligne = hauteur(d);
    hr.total = hauteur(f);
    {
        // The receivables, each with its due dates, establishment by establishment.
        struct Creance {
            QString id, etablissement;
            std::vector<std::vector<QVariant>> lignes;
        };
        std::vector<Creance> creances;
        for (re.First(); !re.Eof(); re.Next()) {
            const QString id = texte(re, "CREANCE_ID");
            // Compared with the last receivable alone, hence the need for adjacent rows: an
            // identifier coming back later would open a second receivable with a total of its own.
            if (creances.empty() || creances.back().id != id) creances.push_back({id, texte(re, "ETABLISSEMENT_ID"), {}});
            const QDate le = re.FieldByName(QStringLiteral("DATE_ECHEANCE")).AsDate();
            // Values follow the order of the source's columns, and the layout fills some in by
            // index: 1 PAGE, 4 SOUS_GROUPE, 5 PREMIERE, 6 AVEC_TOTAL, 7 FIN_PAGE, 18 TOTAL, with
            // 17 MONTANT read for the sum. Moving a column means changing these indexes too.
            creances.back().lignes.push_back(
                {QStringLiteral("RE"), QString(), texte(re, "ETABLISSEMENT_ID"), texte(re, "PATRONYME"), QString(), false, false,
                 false, texte(re, "CONVENTION"), texte(re, "EXERCICE"), texte(re, "AVENANT"), texte(re, "FIN_CONVENTION"),
                 QVariant::fromValue(re.FieldByName(QStringLiteral("MONTANT_TOTAL")).AsCurrency()), texte(re, "REFERENCE"),
                 texte(re, "DEBITEUR"), texte(re, "NUMERO"), le.isValid() ? entete.Date(le) : QString(),
                 QVariant::fromValue(re.FieldByName(QStringLiteral("MONTANT")).AsCurrency()), QVariant(), QString()});
        }
        // The pages, laid out as the paper holds them: at most 18 due dates a page; an establishment
        // kept together and never begun in the last 50.8 mm; a receivable kept together; a page the
        // section goes on after closed by a line under its last due date. A group longer than a page flows over.
        const double vide = hr.utile - hr.entete - hr.etablissement;
        // Starts at -1 because the first call of nouvellePage, made before the loop, brings it to
        // 0.
        int numero = -1, lignesPage = 0;
        double reste = 0;
        bool vierge = true;  // nothing printed yet on the page but its headers
        std::vector<QVariant>* derniere = nullptr;
        const auto nouvellePage = [&]() {
            // The row ending the page being left gets its closing line; on the first call there is
            // none. The pointer stays valid because no receivable or row is added or moved during
            // the layout.
            if (derniere) (*derniere)[7] = true;
            ++numero;
            // The establishment's header is not deducted here: callers do it, once for a new
            // establishment and once more whenever one continues on a fresh page, where its header
            // prints again.
            reste = hr.utile - hr.entete;
            lignesPage = 0;
            vierge = true;
        };
        nouvellePage();
        QString etablissement;
        for (size_t i = 0; i < creances.size(); ++i) {
            Creance& c = creances[i];
            const auto hauteurCreance = [&](const Creance& x) {
                return static_cast<double>(x.lignes.size()) * hr.ligne + hr.total;
            };
            // The test on i covers a first establishment whose code is empty: it would equal the
            // initial empty string and its header would go uncounted.
            if (c.etablissement != etablissement || i == 0) {
                double groupe = hr.etablissement;
                for (size_t j = i; j < creances.size() && creances[j].etablissement == c.etablissement; ++j)
                    groupe += hauteurCreance(creances[j]);
                // A whole establishment moves to the next page only if it would fit there. With
                // 170 free under the headers and 60 left, four receivables of one due date need 13
                // + 4 x 12 = 61 and move; fifteen need 193, more than any page holds, and start
                // where they are.
                if (!vierge && (reste < kPlaceMinEtablissement || (groupe > reste && groupe <= hr.utile - hr.entete)))
                    nouvellePage();
                etablissement = c.etablissement;
                reste -= hr.etablissement;
            }
            // The same rule for one receivable, measured against a page that already bears the
            // establishment's header. A longer one begins here and is split line by line below.
            if (!vierge && hauteurCreance(c) > reste && hauteurCreance(c) <= vide) {
                nouvellePage();
                reste -= hr.etablissement;
            }
            Currency total;
            for (const auto& l : c.lignes) total += l[17].value<Currency>();
            int pagePrecedente = -1;
            for (size_t k = 0; k < c.lignes.size(); ++k) {
                const bool dernier = k + 1 == c.lignes.size();
                // The last due date must leave room for the total as well, so the two stay
                // together: with 11.9 left an ordinary line (5) fits, a last one (5 + 7) does not.
                // The 1e-6 absorbs rounding from the repeated subtractions. Requiring a page
                // already begun guarantees at least one line per page, even if a line were too
                // tall.
                if (!vierge && (lignesPage == kLignesParPageCreancesRE ||
                                reste + 1e-6 < hr.ligne + (dernier ? hr.total : 0))) {
                    nouvellePage();
                    reste -= hr.etablissement;
                }
                std::vector<QVariant>& l = c.lignes[k];
                l[1] = QStringLiteral("RE/") + QString::number(numero);
                // The page number is part of the key, so a receivable running over two pages forms
                // a group on each, and its columns print again on the second.
                l[4] = QString::number(numero) + QLatin1Char('/') + c.id;
                l[5] = numero != pagePrecedente;
                l[6] = dernier;
                // The sum of the whole receivable, not of the lines on this page.
                l[18] = QVariant::fromValue(total);
                pagePrecedente = numero;
                reste -= hr.ligne;
                ++lignesPage;
                vierge = false;
                derniere = &l;
            }
            reste -= hr.total;
        }
        // The total prints in the footer of the receivable's last page, after its last due date.
        for (Creance& c : creances) {
            // With due dates on pages 0 and 1, receivable 7 has the keys 0/7 and 1/7; the rows
            // under 1/7 all get the total flag, so the footer finds it on whichever row of the
            // group it reads. The key is copied before the rows are moved out. Rows leave only now
            // because a later page change may still mark an earlier row as closing its page.
            const QString fin = c.lignes.back()[4].toString();
            for (auto& l : c.lignes) {
                l[6] = l[4].toString() == fin;
                source->addRow(std::move(l));
            }
        }
    }
    for (autres.First(); !autres.Eof(); autres.Next()) {
        const QString origine = texte(autres, "ORIGINE");
        const QDate creee = autres.FieldByName(QStringLiteral("DATE_CREANCE")).AsDate();
        // Origin 1 is dated by year and quarter: EXERCICE 2030 and TRIMESTRE_ID 2 give "2030 - 2".
        // The others show their date, or nothing when it is not valid.
        const QString jour = origine == QLatin1String("1")
                                 ? QString::number(autres.FieldByName(QStringLiteral("EXERCICE")).AsInteger()) +
                                       QStringLiteral(" - ") +
                                       QString::number(autres.FieldByName(QStringLiteral("TRIMESTRE_ID")).AsInteger())
                                 : (creee.isValid() ? entete.Date(creee) : QString());
        // Same column order as the external rows. The O/ prefix keeps the origin's group key
        // non-empty even for a receivable without an origin.
        source->addRow({QStringLiteral("AU"), QStringLiteral("AU"), texte(autres, "ETABLISSEMENT_ID"), texte(autres, "PATRONYME"),
                        QStringLiteral("O/") + origine, true, false, false, QString(), texte(autres, "EXERCICE"), QString(),
                        QString(), QVariant(), texte(autres, "REFERENCE"), texte(autres, "DEBITEUR"), texte(autres, "NUMERO"),
                        jour, QVariant::fromValue(autres.FieldByName(QStringLiteral("MONTANT")).AsCurrency()), QVariant(),
                        origine});
    }
    r->setDataSource(std::move(source));
    return r;
}

}  // namespace qor::torvane::rollover
