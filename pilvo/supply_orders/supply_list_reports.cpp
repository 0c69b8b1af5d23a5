/*
 * Builds the printable reports of the supply-order lists from the rows of a print query.
 * CreerEtatListeAppros picks one of three builders, and each builder finds its columns by name,
 * copies the rows into a table of ready-to-print text, gives that table to the report, then adds
 * the heading, the columns and any totals. The small readers at the top turn a missing column into
 * an empty value, so the builders hold no error handling for it. Repeated values are found by
 * comparing a row with the one just before it, so rows of one order have to arrive next to each
 * other to print as one block.
 */
#include "pilvo/supply_orders/supply_list_reports.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <initializer_list>
#include <map>
#include <vector>

#include "framework/tools.h"

namespace qor::pilvo::supply_orders {

using report::Band;
using report::BandKind;
using report::ComputedValue;
using report::RenderContext;

namespace {

// The first of `noms` the rows have (the lists' queries name a few columns differently); -1 for none.
int colonne(const report::DataSource& s, std::initializer_list<const char*> noms) {
    // The order of the names is the order of preference: with {"MONTANT_IMPSEL", "MONTANT_SEL"}
    // the second is looked up only when the rows lack the first.
    for (const char* n : noms) {
        const int k = s.columnIndex(QString::fromLatin1(n));
        if (k >= 0) return k;
    }
    // texte and montant both accept -1, so a column that a query does not supply prints as blank
    // instead of stopping the report.
    return -1;
}

// The k < 0 test has to come first, since it keeps -1 from reaching isNull and text. A missing
// column and a NULL both give an empty string, and other text is trimmed so that padded codes
// compare equal between rows.
QString texte(const report::DataSource& s, int ligne, int k) {
    return k < 0 || s.isNull(ligne, k) ? QString() : s.text(ligne, k).trimmed();
}

// Only the missing column is handled here, as a default Currency; a NULL cell is left to the data
// source's own conversion.
Currency montant(const report::DataSource& s, int ligne, int k) { return k < 0 ? Currency() : s.currency(ligne, k); }

// "AB" and "12" give "AB - 12". Without a series code the result is empty even when a number is
// present.
QString numeroTexte(const QString& codeSerie, const QString& numero) {
    return codeSerie.isEmpty() ? QString() : codeSerie + QStringLiteral(" - ") + numero;
}

// The comparison is case-sensitive, so callers pass the flag through toUpper() first.
bool anticipe(const QString& a) { return a == QLatin1String("O") || a == QLatin1String("T"); }

// Whether an order's number is printed with "ANTICIPE": a validated order sent to the next year ('T')
// is no longer waiting there, so only 'O' is told in the validated lists.
bool ditAnticipe(const QString& a, bool validees) { return validees ? a == QLatin1String("O") : anticipe(a); }

// Keeps the amount itself in the row, beside the text made by MontantToStr. The report's sums run
// on this value, as the formatted text is only for display.
QVariant argent(Currency c) { return QVariant::fromValue(c); }

// The two texts go to different places: `apercu` becomes the report's title and `document` its
// document name. The margins take 12.7 of the width, so the 284 used by the landscape reports
// needs a page at least 296.7 wide.
std::unique_ptr<report::Report> nouveau(const QString& document, const QString& apercu, bool paysage) {
    auto r = std::make_unique<report::Report>();
    r->setTitle(apercu);
    r->setDocumentName(document);
    r->pageSetup().orientation = paysage ? report::Orientation::Landscape : report::Orientation::Portrait;
    r->pageSetup().margins = QMarginsF(6.35, 6.35, 6.35, 6.35);
    // The default font is changed through a copy, so the size has no effect until setDefaultFont
    // hands it back.
    QFont police = r->defaultFont();
    police.setPointSizeF(8);
    r->setDefaultFont(police);
    return r;
}

// The shared header, then the selection line under the title.
void entete(report::Report& r, const TEntetePage& e, const QString& titre, const QString& exercice,
            const TSelectionEdition& selection, double largeur) {
    // Whatever follows is placed at b.height(), the current bottom of the shared heading. Each
    // addition therefore has to raise the height before the next one is placed, or the two would
    // overlap.
    Band& b = AjouterEntetePage(r, e, titre, exercice, TStyleEntete::AcademieDe);
    if (!selection.avancee.isEmpty()) {
        const QStringList conditions = selection.avancee.split(QLatin1Char('\n'));
        const QString memo = QStringLiteral("Sélection avancée : \n") + conditions.join(QStringLiteral("\n\t"));
        // One row of 4.0 for each condition and one for the memo's own title: three conditions
        // give 16, and the band grows by 17 with the gap. The tab comes from the join, so it
        // stands before every condition but the first.
        const double hauteur = 4.0 * (conditions.size() + 1);
        auto& m = b.addText(memo, QRectF(0, b.height(), largeur, hauteur));
        m.setWordWrap(true);
        m.setAlignment(Qt::AlignLeft | Qt::AlignTop);
        b.setHeight(b.height() + hauteur + 1);
    }
    // The height is read again here, so the line lands under the memo when there is one and
    // directly under the title otherwise.
    auto& l = b.addText(LigneSelectionEdition(selection), QRectF(0, b.height(), largeur, 4.5));
    l.setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    b.setHeight(b.height() + 6);
}

// One printed column. `champ` is both the field read from the row and the name given to the detail
// item; left empty, the column gets a heading and no value. `droite` concerns the values only, as
// headings are centred.
struct Colonne {
    QString titre;
    double largeur;
    QString champ;
    bool droite = false;
    bool petit = false;  // a heading too long for its narrow column prints smaller
};

// Headings boxed in one band, the detail's fields below them at the same positions.
// `vide`, when given, tells which fields print blank on the current line.
void colonnes(report::Report& r, Band& detail, const std::vector<Colonne>& cs, double hauteurTitres,
              const std::function<bool(const RenderContext&, const QString&)>& vide = {}) {
    Band& titres = r.addBand(BandKind::ColumnHeader);
    // Left edge of the current column, moved on by each width: widths of 24, 18 and 22 start at 0,
    // 24 and 42. Code that places items by hand must follow the same sums.
    double x = 0;
    for (const Colonne& c : cs) {
        auto& t = titres.addText(c.titre, QRectF(x, 0, c.largeur, hauteurTitres));
        t.setBold(true);
        t.setWordWrap(true);
        t.setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        t.setFrame(report::Frame::all());
        if (c.petit) t.setPointSize(6);
        if (!c.champ.isEmpty()) {
            // The lambda runs when the report is laid out, long after this loop and the caller's
            // vector are gone, so it holds its own copy of the field name, and of `vide` too.
            const QString champ = c.champ;
            // A computed item is used instead of plain text so that `vide` is asked for each line
            // with its row and page known. An empty `vide` is tested before the call, because
            // calling an empty std::function throws.
            auto& v = detail.addComputed(
                [champ, vide](const RenderContext& ctx) {
                    return ComputedValue(vide && vide(ctx, champ) ? QString() : ctx.text(champ));
                },
                                         QRectF(x + 0.5, 0.5, c.largeur - 1, 4));
            // Some values hold several lines, such as a number followed by "ANTICIPE", and do not
            // fit the cell's height of 4.
            v.setWordWrap(true);
            v.setStretch(true);
            // etatArticles looks its tick cells up by this name once the columns are built.
            v.setName(champ);
            v.setAlignment((c.droite ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop);
        }
        x += c.largeur;
    }
    // The boxes get a gap of 1 below them, and the detail height of 5 holds the fields, which run
    // from 0.5 to 4.5.
    titres.setHeight(hauteurTitres + 1);
    detail.setHeight(5);
}

// A total line: `libelle` right-aligned before the sum of `variable`.
void ligneTotal(Band& b, const QString& libelle, const QString& variable, double xMontant, double largeur) {
    // The label ends 1 before the amount: with xMontant at 262 it runs from 222 to 261. An
    // xMontant under 40 would start it left of the page area.
    auto& l = b.addText(libelle, QRectF(xMontant - 40, 0.5, 39, 4.5));
    l.setBold(true);
    l.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The variable is read when the band prints, so a group footer shows the sum reached at the
    // end of that group. Its name is captured by value because the lambda outlives this call.
    auto& v = b.addComputed([variable](const RenderContext& c) { return ComputedValue(MontantToStr(c.variable(variable))); },
                            QRectF(xMontant, 0.5, largeur, 4.5));
    v.setBold(true);
    v.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    b.addLine(QLineF(xMontant, 0.2, xMontant + largeur, 0.2));
    // Sets the height outright instead of adding to it, so a caller with more to put in the band
    // has to do it after this call.
    b.setHeight(6);
}

// General information, one line for each budget line. Blanking is decided here while the rows are
// copied, and not at print time, so it takes no account of page breaks.
std::unique_ptr<report::Report> etatGeneral(const report::DataSource& s, const TEntetePage& e, TListeAppros liste,
                                            const TSelectionEdition& sel) {
    const bool attente = liste == TListeAppros::Attente;
    const bool validees = liste == TListeAppros::Validees;
    auto r = nouveau(attente    ? QStringLiteral("Approvisionnements anticipés en attente")
                     : validees ? QStringLiteral("Approvisionnements validés")
                                : QStringLiteral("Approvisionnements en attente"),
                     QStringLiteral("Aperçu avant impression des imputations d'approvisionnement"), false);
    // Positions are looked up once, before the loop. VALIDE may be absent from the rows; its cells
    // are then empty.
    const int cId = colonne(s, {"APPROVISIONNEMENT_ID"}), cAnt = colonne(s, {"ANTICIPE"}),
              cServ = colonne(s, {"SERVICE"}), cDom = colonne(s, {"DOMAINE"}), cAct = colonne(s, {"ACTIVITE"}),
              cFour = colonne(s, {"RAISON_SOCIALE"}), cNum = colonne(s, {"NUMERO"}),
              cSerie = colonne(s, {"CODESERIE"}), cMont = colonne(s, {"MONTANT"}),
              cTotal = colonne(s, {"MONTANT_IMPSEL", "MONTANT_SEL"}), cValide = colonne(s, {"VALIDE"});
    // addRow below fills these columns by position, so names and values must be kept in the same
    // order.
    auto t = std::make_unique<report::TableDataSource>(QStringList{
        QStringLiteral("ORDRE"), QStringLiteral("NUMERO"), QStringLiteral("SERVICE"), QStringLiteral("DOMAINE"),
        QStringLiteral("ACTIVITE"), QStringLiteral("FOURNISSEUR"), QStringLiteral("MONTANT"),
        QStringLiteral("TOTAL"), QStringLiteral("VALIDE"), QStringLiteral("MONTANT_VAL")});
    // Two kinds of memory are kept: the values of the row just read, and the service and domain
    // that were last really printed.
    QString ordre, service, domaine, activite, fournisseur, total, numero, serviceImprime, domaineImprime;
    for (int i = 0; i < s.rowCount(); ++i) {
        const QString id = texte(s, i, cId);
        QString num = numeroTexte(texte(s, i, cSerie), texte(s, i, cNum));
        if (ditAnticipe(texte(s, i, cAnt).toUpper(), validees)) num += QStringLiteral("\nANTICIPE");
        const QString serv = texte(s, i, cServ), dom = texte(s, i, cDom), act = texte(s, i, cAct),
                      four = texte(s, i, cFour), tot = MontantToStr(montant(s, i, cTotal));
        QString pServ, pDom, pAct, pFour, pTot, pNum;
        // A new order prints all its values, even those equal to the last line of the order
        // before.
        if (id != ordre) {
            pNum = num;
            pServ = serv;
            pTot = tot;
            pFour = four;
            pDom = dom;
            pAct = act;
            serviceImprime = serv;
            domaineImprime = dom;
        } else {
            pNum = num == numero ? QString() : num;
            pServ = serv == service ? QString() : serv;
            pTot = tot == total ? QString() : tot;
            pFour = four == fournisseur ? QString() : four;
            // A change of service prints domain and activity again, even unchanged. In one order,
            // the lines S1/D1/A1, S1/D1/A2 and S2/D1/A2 print S1 D1 A1, then A2 alone, then S2 D1
            // A2 in full.
            const bool autreService = serv != serviceImprime;
            pDom = autreService || dom != domaine ? dom : QString();
            // domaineImprime still holds the domain printed above at this point, so a new domain
            // brings its activity back with it. Updating it before this line would lose that.
            pAct = autreService || dom != domaineImprime || act != activite ? act : QString();
            // Only a value that was printed replaces the remembered one; a blank leaves it as it
            // was.
            if (!pServ.isEmpty()) serviceImprime = serv;
            if (!pDom.isEmpty()) domaineImprime = dom;
        }
        t->addRow({id, pNum, pServ, pDom, pAct, pFour, MontantToStr(montant(s, i, cMont)), pTot, texte(s, i, cValide),
                   argent(montant(s, i, cMont))});
        // The full values are remembered, not the blanked ones, so a value repeated over three
        // lines stays blank on the third as well.
        ordre = id;
        service = serv;
        domaine = dom;
        activite = act;
        fournisseur = four;
        total = tot;
        numero = num;
    }
    r->setDataSource(std::move(t));
    entete(*r, e,
           attente    ? QStringLiteral("Approvisionnements anticipés en attente de validation : informations générales")
           : validees ? QStringLiteral("Approvisionnements validés : informations générales")
                      : QStringLiteral("Approvisionnements en attente de documents : Informations générales"),
           QStringLiteral("EXERCICE : "), sel, 190);
    // The group prints nothing, since header and footer have no height; it is there to keep the
    // lines of an order together.
    report::Group& g = r->addGroup(QStringLiteral("ordre"), QStringLiteral("ORDRE"));
    g.setKeepTogether(true);
    g.header().setHeight(0);
    g.footer().setHeight(0);
    Band& d = r->addBand(BandKind::Detail);
    std::vector<Colonne> cs{{QStringLiteral("Numéro"), 24, QStringLiteral("NUMERO")},
                            {QStringLiteral("Service"), 18, QStringLiteral("SERVICE")},
                            {QStringLiteral("Domaine"), 22, QStringLiteral("DOMAINE")},
                            {QStringLiteral("Activité"), 24, QStringLiteral("ACTIVITE")},
                            {QStringLiteral("Fournisseur"), 42, QStringLiteral("FOURNISSEUR")},
                            {QStringLiteral("Montant"), 24, QStringLiteral("MONTANT"), true},
                            {QStringLiteral("Montant total"), 24, QStringLiteral("TOTAL"), true}};
    // The seven columns above take 178 and this one 12, which makes the 190 given to the heading.
    if (attente) cs.push_back({QStringLiteral("Valide"), 12, QStringLiteral("VALIDE")});
    colonnes(*r, d, cs, 6);
    return r;
}

// Article lines, with a total for each order and one for the list. Order-level values are written
// on an order's first line only, and PREMIERE records which line that is for the print-time step
// below.
std::unique_ptr<report::Report> etatArticles(const report::DataSource& s, const TEntetePage& e, TListeAppros liste,
                                             const TSelectionEdition& sel) {
    const bool attente = liste == TListeAppros::Attente;
    const bool validees = liste == TListeAppros::Validees;
    auto r = nouveau(attente    ? QStringLiteral("Approvisionnements anticipés sur les articles")
                     : validees ? QStringLiteral("Liste des approvisionnements validés sur les articles")
                                : QStringLiteral("Approvisionnements saisis sur les articles"),
                     validees ? QStringLiteral("Aperçu avant impression de la liste des Approvisionnements")
                              : QStringLiteral("Aperçu avant impression des Approvisionnements en attente de document"),
                     true);
    const int cId = colonne(s, {"APPROVISIONNEMENT_ID"}), cNum = colonne(s, {"NUMERO"}),
              cSerie = colonne(s, {"CODESERIE"}), cAnt = colonne(s, {"ANTICIPE"}), cServ = colonne(s, {"SERVICE"}),
              cFour = colonne(s, {"RAISON_SOCIALE"}), cOp = colonne(s, {"OPERATION"}),
              cDest = colonne(s, {"DESTINATAIRE"}), cPoint = colonne(s, {"POINT_LIVRAISON", "POINT"}),
              cDate = colonne(s, {"DATE_LIVRAISON"}), cArt = colonne(s, {"ARTICLE", "LIBELLE"}),
              cRemise = colonne(s, {"REMISE"}), cPrix = colonne(s, {"PRIXUNITAIRETTC"}),
              cQte = colonne(s, {"QUANTITE"}), cMont = colonne(s, {"MONTANT"});
    // The position in this array gives the number in CASE0 to CASE3, and also the place in
    // `gauches` and `largeurs` further down.
    const int cCases[4] = {colonne(s, {"BON"}), colonne(s, {"ESTIME"}), colonne(s, {"EMPORTE"}), colonne(s, {"PAYE"})};
    // The pushes in the loop follow this order: two values at creation, three for the order, four
    // ticks, two more for the order, then the article with its amounts.
    auto t = std::make_unique<report::TableDataSource>(QStringList{
        QStringLiteral("ORDRE"), QStringLiteral("PREMIERE"), QStringLiteral("NUMERO"), QStringLiteral("SERVICE"),
        QStringLiteral("FOURNISSEUR"), QStringLiteral("CASE0"), QStringLiteral("CASE1"), QStringLiteral("CASE2"),
        QStringLiteral("CASE3"), QStringLiteral("DESTINATAIRE"), QStringLiteral("DATE"), QStringLiteral("ARTICLE"),
        QStringLiteral("REMISE"), QStringLiteral("PRIX"), QStringLiteral("QUANTITE"), QStringLiteral("MONTANT_T"),
        QStringLiteral("MONTANT")});
    QString ordre;
    for (int i = 0; i < s.rowCount(); ++i) {
        const QString id = texte(s, i, cId);
        // Depends on the previous row alone, so an order met again after another one starts
        // afresh.
        const bool premiere = id != ordre;
        ordre = id;
        std::vector<QVariant> l{id, premiere ? QStringLiteral("O") : QStringLiteral("N")};
        QString num = numeroTexte(texte(s, i, cSerie), texte(s, i, cNum));
        if (ditAnticipe(texte(s, i, cAnt).toUpper(), validees)) num += QStringLiteral("\nANTICIPE");
        // Both pairs are joined by a line break and trimmed when pushed, so a missing half leaves
        // no empty line behind.
        const QString four = texte(s, i, cFour) + QLatin1Char('\n') + texte(s, i, cOp);
        const QString dest = texte(s, i, cDest) + QLatin1Char('\n') + texte(s, i, cPoint);
        l.push_back(premiere ? num : QString());
        l.push_back(premiere ? texte(s, i, cServ) : QString());
        l.push_back(premiere ? four.trimmed() : QString());
        // The ticks are filled on every line, whatever `premiere` says; the boxes of the later
        // lines are hidden when the band prints. Only "O" in either case ticks a box.
        for (int k : cCases) l.push_back(texte(s, i, k).toUpper() == QLatin1String("O") ? QStringLiteral("X") : QString());
        l.push_back(premiere ? dest.trimmed() : QString());
        l.push_back(premiere ? texte(s, i, cDate) : QString());
        l.push_back(texte(s, i, cArt));
        l.push_back(MontantToStr(montant(s, i, cRemise)));
        l.push_back(MontantToStr(montant(s, i, cPrix)));
        l.push_back(MontantToStr(montant(s, i, cQte)));
        l.push_back(MontantToStr(montant(s, i, cMont)));
        l.push_back(argent(montant(s, i, cMont)));
        t->addRow(std::move(l));
    }
    r->setDataSource(std::move(t));
    entete(*r, e,
           attente    ? QStringLiteral("Approvisionnements anticipés en attente de validation : informations détaillées")
           : validees ? QStringLiteral("Liste des approvisionnements validés à la nomenclature des articles")
                      : QStringLiteral("Approvisionnements en attente de documents : informations détaillées"),
           QStringLiteral("EXERCICE : "), sel, 284);
    // The group is declared before the sum that resets on it by name. Its header stays at no
    // height, while its footer gets one from ligneTotal.
    report::Group& g = r->addGroup(QStringLiteral("ordre"), QStringLiteral("ORDRE"));
    g.header().setHeight(0);
    // Both sums read the raw MONTANT. With lines of 10 and 20 in one order and 5 in the next,
    // TOTAL_ORDRE prints 30 then 5 and TOTAL_GENERAL ends at 35.
    r->addSum(QStringLiteral("TOTAL_ORDRE"), QStringLiteral("MONTANT")).resetOnGroup(QStringLiteral("ordre"));
    r->addSum(QStringLiteral("TOTAL_GENERAL"), QStringLiteral("MONTANT"));
    Band& d = r->addBand(BandKind::Detail);
    const std::vector<Colonne> cs{{QStringLiteral("Numéro"), 24, QStringLiteral("NUMERO")},
                                  {QStringLiteral("Service"), 16, QStringLiteral("SERVICE")},
                                  {QStringLiteral("Fournisseur\nOpération particulière"), 36, QStringLiteral("FOURNISSEUR")},
                                  {QStringLiteral("Bon original"), 10, QStringLiteral("CASE0"), false, true},
                                  {QStringLiteral("Bon non chiffré"), 10, QStringLiteral("CASE1"), false, true},
                                  {QStringLiteral("C.emportée"), 15, QStringLiteral("CASE2"), false, true},
                                  {QStringLiteral("C.payée"), 11, QStringLiteral("CASE3"), false, true},
                                  {QStringLiteral("Destinataire\nPoint de livraison"), 36, QStringLiteral("DESTINATAIRE")},
                                  {QStringLiteral("Date\nLivraison"), 16, QStringLiteral("DATE")},
                                  {QStringLiteral("Articles"), 36, QStringLiteral("ARTICLE")},
                                  {QStringLiteral("Remise\n(%)"), 14, QStringLiteral("REMISE"), true},
                                  {QStringLiteral("Prix unitaire \nTTC "), 20, QStringLiteral("PRIX"), true},
                                  {QStringLiteral("Quantité"), 16, QStringLiteral("QUANTITE"), true},
                                  {QStringLiteral("Montant\nTTC"), 22, QStringLiteral("MONTANT_T"), true}};
    colonnes(*r, d, cs, 10);
    // The check boxes: a framed cell ticked "X" in the middle of its column ("C.emportée" and
    // "C.payée" are wider than the others to hold their titles), on the first line of an order only.
    const double gauches[4] = {76, 86, 96, 111}, largeurs[4] = {10, 10, 15, 11};
    for (int k = 0; k < 4; ++k) {
        // The item exists because colonnes named it after its field, so the CASE names must stay
        // in `cs`; the pointer is used at once.
        auto* c = d.find<report::ComputedItem>(QStringLiteral("CASE%1").arg(k));
        // Centres a square of 4 in the column: for CASE2, 96 + (15 - 4) / 2 = 101.5.
        c->setRect(QRectF(gauches[k] + (largeurs[k] - 4) / 2, 0.5, 4, 4));
        c->setAlignment(Qt::AlignCenter);
        // Undoes the wrapping and stretching set by colonnes, which could pull the framed square
        // out of shape.
        c->setWordWrap(false);
        c->setStretch(false);
        c->setFrame(report::Frame::all());
    }
    // An empty value would still print its frame, so the item itself is hidden. Visibility is set
    // both ways on each line, which brings the boxes back for the next order.
    d.setBeforePrint([](report::BandEvent& ev) {
        const bool premiere = ev.text(QStringLiteral("PREMIERE")) == QLatin1String("O");
        for (int k = 0; k < 4; ++k)
            if (auto* c = ev.band().findItem(QStringLiteral("CASE%1").arg(k))) c->setVisible(premiere);
    });
    ligneTotal(g.footer(), QStringLiteral("Total :"), QStringLiteral("TOTAL_ORDRE"), 262, 22);
    ligneTotal(r->addBand(BandKind::Summary), QStringLiteral("Total général :"), QStringLiteral("TOTAL_GENERAL"), 262, 22);
    return r;
}

std::unique_ptr<report::Report> etatMarches(const report::DataSource& s, const TEntetePage& e, TListeAppros liste,
                                            const TSelectionEdition& sel) {
    const bool validees = liste == TListeAppros::Validees;
    auto r = nouveau(validees ? QStringLiteral("Approvisionnements - affectations de marches")
                              : QStringLiteral("Approvisionnements saisis - affectations de marches"),
                     QStringLiteral("Aperçu avant impression des Affectations des approvisionnements à la "
                                    "nomenclature des marchés"),
                     true);
    const int cId = colonne(s, {"APPROVISIONNEMENT_ID"}), cNum = colonne(s, {"NUMERO"}),
              cSerie = colonne(s, {"CODESERIE"}), cAnt = colonne(s, {"ANTICIPE"}), cServ = colonne(s, {"SERVICE"}),
              cFour = colonne(s, {"RAISON_SOCIALE"}), cTot = colonne(s, {"TOTAL_MARCHE", "Column6"}),
              cRub = colonne(s, {"CODERUB"}), cLibRub = colonne(s, {"LIBELLERUB"}), cProc = colonne(s, {"LIBELLEPROC"}),
              cEpcp = colonne(s, {"EPCP"}), cMont = colonne(s, {"MONTANTAPPRO"});
    // The "_C" ending marks the values that belong to the order; the blanking function below picks
    // them out by that ending. The rows keep every value in full, since page breaks are not known
    // yet.
    auto t = std::make_unique<report::TableDataSource>(QStringList{
        QStringLiteral("ORDRE"), QStringLiteral("NUMERO_C"), QStringLiteral("SERVICE_C"),
        QStringLiteral("FOURNISSEUR_C"), QStringLiteral("TOTAL_C"), QStringLiteral("RUBRIQUE"),
        QStringLiteral("PROCEDURE"), QStringLiteral("EPA"), QStringLiteral("MONTANT_T"), QStringLiteral("MONTANT"),
        QStringLiteral("MEME_ORDRE")});
    // Becomes true with the first starred row and stays so; it decides whether the summary
    // explains the star.
    bool etoile = false;
    QString ordre;
    for (int i = 0; i < s.rowCount(); ++i) {
        const bool ant = !validees && anticipe(texte(s, i, cAnt).toUpper());
        etoile = etoile || ant;
        const QString num = (ant ? QStringLiteral("*") : QString()) +
                            numeroTexte(texte(s, i, cSerie), texte(s, i, cNum));
        // MEME_ORDRE compares with the row before, so the first row is "N" and prints all its
        // fields. `ordre` is updated after the row is added, or every row would match itself.
        t->addRow({texte(s, i, cId), num, texte(s, i, cServ), texte(s, i, cFour), MontantToStr(montant(s, i, cTot)),
                   (texte(s, i, cRub) + QLatin1Char(' ') + texte(s, i, cLibRub)).trimmed(), texte(s, i, cProc),
                   texte(s, i, cEpcp).toUpper() == QLatin1String("O") ? QStringLiteral("OUI") : QStringLiteral("-"),
                   MontantToStr(montant(s, i, cMont)), argent(montant(s, i, cMont)),
                   i > 0 && texte(s, i, cId) == ordre ? QStringLiteral("O") : QStringLiteral("N")});
        ordre = texte(s, i, cId);
    }
    r->setDataSource(std::move(t));
    entete(*r, e,
           validees ? QStringLiteral("Affectation des approvisionnements validés à la nomenclature des marchés")
                    : QStringLiteral("Affectation des approvisionnements en attente à la nomenclature des marchés"),
           QStringLiteral("Exercice : "), sel, 284);
    r->addSum(QStringLiteral("TOTAL_GENERAL"), QStringLiteral("MONTANT"));
    Band& d = r->addBand(BandKind::Detail);
    const std::vector<Colonne> cs{{QStringLiteral("Numéro"), 28, QStringLiteral("NUMERO_C")},
                                  {QStringLiteral("Service"), 18, QStringLiteral("SERVICE_C")},
                                  {QStringLiteral("Fournisseur"), 50, QStringLiteral("FOURNISSEUR_C")},
                                  {validees ? QStringLiteral("Montant total") : QStringLiteral("Montant"), 26,
                                   QStringLiteral("TOTAL_C"), true},
                                  {QStringLiteral("Rubrique"), 80, QStringLiteral("RUBRIQUE")},
                                  {QStringLiteral("Procédure"), 36, QStringLiteral("PROCEDURE")},
                                  {QStringLiteral("E.P.A."), 16, QStringLiteral("EPA")},
                                  {QStringLiteral("Montant"), 26, QStringLiteral("MONTANT_T"), true}};
    // The order's fields are blank while the order is that of the line above on the same page. The
    // fields are computed again when the line moves to a new page, so the page each line was last
    // laid out on is the one it printed on.
    auto pages = std::make_shared<std::map<int, int>>();
    // The lambda shares ownership of the map, which so lives as long as the report, and every
    // column's copy of it writes to the same map.
    colonnes(*r, d, cs, 6, [pages](const RenderContext& c, const QString& champ) {
        // The page is noted for all fields, before the "_C" test. If rows 4 and 5 share an order
        // and both sit on page 2, row 5 is blank; once row 5 moves to page 3, row 4 is still noted
        // on page 2 and the values print again.
        const int ligne = c.row();
        (*pages)[ligne] = c.pageIndex();
        if (!champ.endsWith(QLatin1String("_C")) || c.text(QStringLiteral("MEME_ORDRE")) != QLatin1String("O")) return false;
        const auto precedente = pages->find(ligne - 1);
        return precedente != pages->end() && precedente->second == c.pageIndex();
    });
    Band& resume = r->addBand(BandKind::Summary);
    ligneTotal(resume, QStringLiteral("Total :"), QStringLiteral("TOTAL_GENERAL"), 258, 26);
    if (etoile) {
        // Placed at 7, under the total line's height of 6, and the band is raised to 12 because
        // ligneTotal has just fixed it at 6.
        resume.addText(QStringLiteral("* Approvisionnement anticipé"), QRectF(0, 7, 80, 4.5));
        resume.setHeight(12);
    }
    return r;
}

}  // namespace

QString LigneSelectionEdition(const TSelectionEdition& s) {
    // An advanced selection leaves out the selection and search texts altogether.
    if (!s.avancee.isEmpty()) return QStringLiteral("Tri par ") + s.tri;
    // Each part is added only when present: "Service", "INF" and "Numéro" give: Service "INF" -
    // Par Numéro.
    QString l = s.selection;
    if (!s.recherche.isEmpty()) l += QStringLiteral(" \"") + s.recherche + QLatin1Char('"');
    if (!s.tri.isEmpty()) l += QStringLiteral(" - Par ") + s.tri;
    return l;
}

// Any kind other than 1 or 2 gives the general report. The builders copy what they need, so the
// result keeps no reference to `lignes`.
std::unique_ptr<report::Report> CreerEtatListeAppros(int kind, const report::DataSource& lignes,
                                                     const TEntetePage& entete, TListeAppros liste,
                                                     const TSelectionEdition& selection) {
    if (kind == 1) return etatArticles(lignes, entete, liste, selection);
    if (kind == 2) return etatMarches(lignes, entete, liste, selection);
    return etatGeneral(lignes, entete, liste, selection);
}

}  // namespace qor::pilvo::supply_orders
