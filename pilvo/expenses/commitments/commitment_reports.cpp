/*
 * Turns a selection of commitments into the wording printed above a list, decides which kinds of
 * information that selection allows, and builds two landscape reports over a dataset the caller
 * has opened. Each report factory only lays down a table of columns and one drawing callback; a
 * shared builder does the rest, adding the page header, titles, a gap between commitments, the
 * detail lines, the total and the closing rule. Dataset columns are found by name, and rows of one
 * commitment must follow each other, since gaps, blanked repeats and the origin mark all compare
 * neighbouring rows.
 */
#include "pilvo/expenses/commitments/commitment_reports.h"

#include <vector>

#include "platform/report/dataset_source.h"

namespace qor::pilvo::commitments {

using report::Band;
using report::BandKind;

// Three independent parts are joined without further separators, because the dashes belong to the
// origin and sort texts. An unlisted value leaves its part empty: origin oeIndifferente, type
// seService with valeur "S1" and sort teMontant give "Toute Origine-Pour le service S1-Par
// montant", and without an origin the line starts at "Pour".
QString LigneSelectionEngagements(const TEnteteSelectionEngagements& s, bool marche) {
    QString origine;
    switch (s.origine) {
        case oeApprovisionnement: origine = QStringLiteral("Origine approvisionnement-"); break;
        case oeIndifferente: origine = QStringLiteral("Toute Origine-"); break;
        case oeSaisieManuelle: origine = QStringLiteral("Origine manuelle-"); break;
        default: break;
    }
    QString selection;
    switch (s.type) {
        case seTout:
            selection = marche ? QStringLiteral("Pour tous les engagements sur marché")
                               : QStringLiteral("Pour tous les engagements ");
            break;
        case seService: selection = QStringLiteral("Pour le service ") + s.valeur; break;
        case seDomaine: selection = QStringLiteral("Pour le domaine ") + s.valeur; break;
        case seActivite: selection = QStringLiteral("Pour l'activité ") + s.valeur; break;
        case seFournisseur: selection = QStringLiteral("Pour le Fournisseur ") + s.valeur; break;
        // seAvancee ends up here: the line names no selection, and the conditions are printed
        // below it by MemoSelectionAvancee.
        default: break;
    }
    QString tri;
    switch (s.tri) {
        case teFournisseur: tri = QStringLiteral("-Par fournisseur"); break;
        case teChronologique: tri = QStringLiteral("-Par ordre chronologique"); break;
        case teService: tri = marche ? QStringLiteral("-Par ordre d imputation") : QStringLiteral("-Par service"); break;
        case teMontant: tri = QStringLiteral("-Par montant"); break;
        case teNumero: tri = QStringLiteral("-Par numéro d engagement"); break;
        default: break;
    }
    return origine + selection + tri;
}

QString MemoSelectionAvancee(const TEnteteSelectionEngagements& s) {
    if (s.type != seAvancee) return QString();
    QString conditions = s.conditions;
    // Line ends are first reduced to a single \n, so that the next step adds one tab per break:
    // "A\r\nB" becomes "A\nB", then "A\n\tB". The first condition gets no tab, since the break
    // after the heading is added only afterwards.
    conditions.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    conditions.replace(QLatin1Char('\n'), QLatin1String("\n\t"));
    return QStringLiteral("Sélection avancée : \n") + conditions;
}

int InfosPossiblesEngagements(const TSelectionEngagements& selection) {
    const auto condition = [&](int critere) {
        if (selection.type != seAvancee) return false;
        for (const objConditionSelection& c : selection.conditions)
            if (c.critere == critere) return true;
        return false;
    };
    // Both flags are set to begin with, giving 5. A domain or activity narrows that to 1, and a
    // market condition clears bit 1, so 5 becomes 4. With both sorts of condition the two steps
    // run one after the other and leave 0, no flag at all.
    int infos = 1 | 4;
    if (selection.type == seDomaine || selection.type == seActivite || condition(ceDomaine) ||
        condition(ceActivite))
        infos = 1;
    if (condition(ceRubriqueMarche) || condition(ceProcedureAchat)) infos &= ~1;
    return infos;
}

namespace {

// 297 - 2 x 6.35 gives 284.3, rounded down. The column widths of each list below add up to exactly
// 284, so a column widened in one place must be matched by a narrower one to stay within the rules
// drawn at this width.
constexpr double kLargeur = 284;  // A4 landscape inside 6.35 mm margins

// One printed column. The tables fill it by position, so the order of these members matters, and
// the order of the entries is the order on paper. An empty champ means that no dataset column is
// printed directly and the list's callback draws the cell.
struct Colonne {
    QString titre;
    double largeur;
    QString champ;
    bool montant = false;
    bool repete = false;  // printed again on each line of a commitment even when unchanged
    Qt::Alignment alignement = Qt::AlignLeft;
};

QString masque(const TEntetePage& entete) {
    return entete.masqueMontant.isEmpty() ? MasqueMontantEdition() : entete.masqueMontant;
}

// Whether the row starts a commitment: the first row, or a number other than the row above's.
bool DebutEngagement(const report::RenderContext& c) {
    // Row 0 is settled before anything is read, as there is no row -1 to compare with. For the
    // numbers 12, 12, 15 the rows 0 and 2 start a commitment and row 1 does not; a number that
    // came back further down would start one again.
    const report::DataSource* s = c.source();
    if (!s || c.row() <= 0) return true;
    const int col = s->columnIndex(QStringLiteral("NUMEROENGAGEMENT"));
    return s->text(c.row() - 1, col) != s->text(c.row(), col);
}

// The parts both lists share: page setup, data, header with the selection, column titles, the detail
// band whose unchanged values are left blank within a commitment (printed again at the top of a
// page), a gap before each commitment, the total and the footer rule.
std::unique_ptr<report::Report> liste(db::Dataset& edition, const TEntetePage& entete,
                                      const TEnteteSelectionEngagements& selection, bool marche,
                                      const std::vector<Colonne>& colonnes, const QString& colonneTotal,
                                      const std::function<void(Band&, double x, const Colonne&)>& special = {}) {
    auto r = std::make_unique<report::Report>();
    r->setDocumentName(marche ? QStringLiteral("Engagements - affectations de marches") : QStringLiteral("Engagements"));
    r->setTitle(marche ? QStringLiteral("Aperçu avant impression des engagements - affectations de marché ")
                       : QStringLiteral("Aperçu avant impression des engagements"));
    r->pageSetup().orientation = report::Orientation::Landscape;
    r->pageSetup().margins = QMarginsF(6.35, 6.35, 6.35, 6.35);
    QFont police = r->defaultFont();
    police.setPointSizeF(8);
    r->setDefaultFont(police);
    r->setDataSource(std::make_unique<report::DatasetSource>(edition));

    Band& haut = AjouterEntetePage(*r, entete,
                                   marche ? QStringLiteral("AFFECTATION DES ENGAGEMENTS A LA NOMENCLATURE DES MARCHES")
                                          : QStringLiteral("Liste des engagements en attente de liquidation"),
                                   QStringLiteral("Exercice :"), TStyleEntete::AcademieDeBloc);
    auto& ligneSelection = haut.addText(LigneSelectionEngagements(selection, marche), QRectF(0, 22, kLargeur, 4.5));
    ligneSelection.setName(QStringLiteral("ppSelection"));
    double hauteur = 27.5;
    const QString memo = MemoSelectionAvancee(selection);
    // Only an advanced selection has this text. It sits at 27 and ends at 31.5, hence a header of
    // 32 instead of 27.5, and it may stretch because the number of conditions is not known here.
    if (!memo.isEmpty()) {
        auto& m = haut.addMemo(memo, QRectF(0, 27, kLargeur, 4.5));
        m.setName(QStringLiteral("mSelAvancee"));
        m.setStretch(true);
        hauteur = 32;
    }
    haut.setHeight(hauteur);

    Band& titres = r->addBand(BandKind::ColumnHeader);
    Band& ecart = r->addGroup(QStringLiteral("Engagement"), QStringLiteral("NUMEROENGAGEMENT")).header();
    ecart.setHeight(2.5);
    // No gap before the first commitment, only between two.
    ecart.setBeforePrint([](report::BandEvent& e) { e.band().setVisible(e.row() > 0); });
    Band& ligne = r->addBand(BandKind::Detail);
    const QString picture = masque(entete);
    double x = 0;
    for (const Colonne& c : colonnes) {
        // "Imputation" heads the three code columns.
        const double largeurTitre = c.champ == QLatin1String("CODE_SERVICE") && !marche ? 3 * c.largeur : c.largeur;
        // In the general list the service column starts at 111 with width 16, so its title box is
        // 48 wide and reaches 159, the end of the activity column.
        auto& t = titres.addText(c.titre, QRectF(x, 0, largeurTitre, 8));
        t.setBold(true);
        t.setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        t.setWordWrap(true);
        t.setFrame(report::Frame{false, true, false, true, 0.2, Qt::black});
        // Texts keep a small gap from the amount printed right-aligned before them.
        const QRectF place(c.montant ? x + 0.5 : x + 1.5, 0.3, c.montant ? c.largeur - 1 : c.largeur - 2, 4);
        if (special && c.champ.isEmpty()) {
            special(ligne, x, c);
        } else {
            auto& f = ligne.addField(c.champ, place, c.montant ? picture : QString());
            f.setName(c.champ);
            // Values marked repete print on each line: two lines of 50 must both show, or the
            // column would not add up to the total.
            f.setSuppressRepeated(!c.repete);
            f.setAlignment(c.montant ? Qt::AlignRight | Qt::AlignTop : c.alignement | Qt::AlignTop);
            if (c.champ.compare(QLatin1String("DATE_SAISIE"), Qt::CaseInsensitive) == 0)
                f.setDisplayFormat(entete.formatDate);
        }
        x += c.largeur;
    }
    titres.setHeight(9);
    ligne.setHeight(4.6);

    // The sum runs over the line amount and not MTTOTAL, which is the same on each row of a
    // commitment: lines of 30 and 70 add up to 100, where MTTOTAL would count 100 twice.
    r->addSum(QStringLiteral("Total"), colonneTotal);
    Band& resume = r->addBand(BandKind::Summary);
    resume.addLine(QLineF(0, 0.5, kLargeur, 0.5));
    auto& libelle = resume.addText(QStringLiteral("Total :"), QRectF(kLargeur - 90, 1.5, 40, 5));
    libelle.setBold(true);
    libelle.setAlignment(Qt::AlignRight | Qt::AlignTop);
    auto& total = resume.addVariable(QStringLiteral("Total"), report::VariableView::Current,
                                     QRectF(kLargeur - 50, 1.5, 50, 5), picture);
    total.setName(QStringLiteral("ppTotal"));
    total.setBold(true);
    total.setAlignment(Qt::AlignRight | Qt::AlignTop);
    resume.setHeight(7);

    // The rule closes every page but the last, which ends with the total.
    Band& bas = r->addBand(BandKind::PageFooter);
    bas.addLine(QLineF(0, 1, kLargeur, 1));
    bas.setHeight(2);
    bas.setBeforePrint([](report::BandEvent& e) { e.band().setVisible(!e.isLastPage()); });
    return r;
}

}  // namespace

std::unique_ptr<report::Report> CreerListeEngagements(db::Dataset& edition, const TEntetePage& entete,
                                                      const TEnteteSelectionEngagements& selection) {
    const std::vector<Colonne> colonnes = {
        {QStringLiteral("Numéro"), 18, QStringLiteral("NUMEROENGAGEMENT")},
        {QString(), 15, QStringLiteral("NUMEROFOURNISSEUR")},
        {QStringLiteral("Fournisseur"), 50, QStringLiteral("RAISON_SOCIALE")},
        {QStringLiteral("Total Engagement"), 28, QStringLiteral("MTTOTAL"), true},
        {QStringLiteral("Imputation"), 16, QStringLiteral("CODE_SERVICE")},
        {QString(), 16, QStringLiteral("CODE_DOMAINE")},
        {QString(), 16, QStringLiteral("CODE_ACTIVITE")},
        {QStringLiteral("Montant"), 28, QStringLiteral("MONTANT"), true, true},
        {QStringLiteral("Date"), 20, QStringLiteral("DATE_SAISIE"), false, false, Qt::AlignHCenter},
        {QStringLiteral("Référence"), 61, QStringLiteral("REFERENCE")},
        {QStringLiteral("Origine"), 16, QString()},
    };
    return liste(edition, entete, selection, false, colonnes, QStringLiteral("MONTANT"),
                 [](Band& ligne, double x, const Colonne& c) {
                     auto& o = ligne.addComputed(
                         [](const report::RenderContext& ctx) {
                             // A computed item gets no suppression of repeats here, so
                             // DebutEngagement does that job and the mark appears on the first
                             // line of a commitment only.
                             const bool appro = !ctx.text(QStringLiteral("ORIGINE")).trimmed().isEmpty();
                             return report::ComputedValue(appro && DebutEngagement(ctx) ? QStringLiteral("Approv.")
                                                                                        : QString());
                         },
                         QRectF(x + 0.5, 0.3, c.largeur - 1, 4));
                     o.setName(QStringLiteral("ppLOrigine"));
                     o.setAlignment(Qt::AlignHCenter | Qt::AlignTop);
                 });
}

std::unique_ptr<report::Report> CreerInfosMarcheEngagements(db::Dataset& edition, const TEntetePage& entete,
                                                            const TEnteteSelectionEngagements& selection) {
    const std::vector<Colonne> colonnes = {
        {QStringLiteral("Numéro"), 18, QStringLiteral("NUMEROENGAGEMENT")},
        {QString(), 15, QStringLiteral("NUMEROFOURNISSEUR")},
        {QStringLiteral("Fournisseur"), 55, QStringLiteral("RAISON_SOCIALE")},
        {QStringLiteral("Code Service"), 18, QStringLiteral("CODE_SERVICE")},
        {QStringLiteral("Total Engagement"), 28, QStringLiteral("MTTOTAL"), true},
        {QStringLiteral("Rubrique "), 18, QStringLiteral("CODERUBRIQUE"), false, true},
        {QString(), 60, QStringLiteral("LIBRUBRIQUE"), false, true},
        {QStringLiteral("Procédure"), 28, QStringLiteral("LIBPROCEDURE"), false, true},
        {QStringLiteral("E.P.A."), 14, QString()},
        {QStringLiteral("Montant"), 30, QStringLiteral("MONTANTMARCHE"), true, true},
    };
    return liste(edition, entete, selection, true, colonnes, QStringLiteral("MONTANTMARCHE"),
                 [](Band& ligne, double x, const Colonne& c) {
                     auto& e = ligne.addComputed(
                         [](const report::RenderContext& ctx) {
                             // Anything but OUI after trimming, a blank included, prints a dash.
                             // The flag belongs to the split row, so it is shown on each line and
                             // not just the first.
                             return report::ComputedValue(ctx.text(QStringLiteral("EPCP")).trimmed() ==
                                                                  QLatin1String("OUI")
                                                              ? QStringLiteral("Oui ")
                                                              : QStringLiteral("-"));
                         },
                         QRectF(x + 0.5, 0.3, c.largeur - 1, 4));
                     e.setName(QStringLiteral("ppDBText7"));
                     e.setAlignment(Qt::AlignHCenter | Qt::AlignTop);
                 });
}

}  // namespace qor::pilvo::commitments
