/*
 * Builds the three budget prints as in-memory reports: a global list by side and service, a
 * detailed list of budget lines, and a one-page balance. The two lists lay bands over a query's
 * rows and let the report engine group and add them up; the balance has no rows and draws figures
 * worked out beforehand. Each Preparer function gathers title, page header and data from the data
 * module, then hands them to the matching Creer function, which does layout and no reading of its
 * own. For the lists the result carries the query along with the report, because the report's data
 * source is built on that query.
 */
#include "pilvo/budget_view/budget_reports.h"

#include <optional>
#include <vector>

#include "pilvo/shell/main_services.h"
#include "platform/report/dataset_source.h"

namespace qor::pilvo::budget_view {

using report::Band;
using report::BandKind;
using report::RenderContext;

namespace {

// Left part of the detailed list in its report units (a quarter of a millimetre): service, domain
// and activity take the account's room on expense pages.
constexpr double kUnite = 0.25;
// 410 units make 102.5 mm. The text columns to the left must end before this: the expense widths
// add up to 409 units (102.25 mm), the revenue widths to 406 (101.5 mm). The two amount columns
// then run to 182.5 mm.
constexpr double kDebutMontants = 410 * kUnite;
constexpr double kLargeurMontant = 40;

// The common base of the three prints: portrait, equal margins and a 9 point default font. The
// font is taken as a copy, so the new size counts once it is handed back to the report.
std::unique_ptr<report::Report> nouvelEtat(const QString& titre, const QString& nomDocument) {
    auto r = std::make_unique<report::Report>();
    r->setTitle(titre);
    r->setDocumentName(nomDocument);
    r->pageSetup().orientation = report::Orientation::Portrait;
    r->pageSetup().margins = QMarginsF(6.35, 6.35, 6.35, 6.35);
    QFont police = r->defaultFont();
    police.setPointSizeF(9);
    r->setDefaultFont(police);
    return r;
}

// "D" alone means expenses; any other value, an empty one included, is treated as revenue here,
// and so in the choice of amount, subtitle and columns.
bool depense(const RenderContext& c) {
    return c.text(QStringLiteral("UTILISATION")) == QLatin1String("D");
}

// The available amount of the row's side.
Currency disponible(const RenderContext& c) {
    // A row carries both amounts and its side picks one. The same function feeds the printed cells
    // and the sums, so a total adds up exactly what its lines show.
    return c.currency(depense(c) ? QStringLiteral("DISPO_DEP") : QStringLiteral("DISPO_REC"));
}

// Returns the item so that the detailed list can keep it and hide it on pages of the other side.
report::TextItem& titreColonne(Band& b, const QString& t, const QRectF& r, bool droite) {
    auto& i = b.addText(t, r);
    i.setBold(true);
    i.setAlignment((droite ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    return i;
}

// The callable is moved into the item and runs when the band is rendered, after the building
// function has returned, so it must not hold references to that function's locals.
void montantCalcule(Band& b, std::function<Currency(const RenderContext&)> f, const QRectF& r,
                    const QString& masque, bool gras = false) {
    auto& i = b.addComputed(
        [f = std::move(f)](const RenderContext& c) { return report::ComputedValue(f(c)); }, r, masque);
    i.setAlignment(Qt::AlignRight | Qt::AlignTop);
    i.setBold(gras);
}

// Prints the running value of a sum declared with addSum; the name must match that declaration.
// Used for the footers, hence bold.
void montantVariable(Band& b, const QString& variable, const QRectF& r, const QString& masque) {
    auto& i = b.addVariable(variable, report::VariableView::Current, r, masque);
    i.setAlignment(Qt::AlignRight | Qt::AlignTop);
    i.setBold(true);
}

}  // namespace

// The totals restart at each change of UTILISATION, so the rows must arrive with each side in one
// block. The list ends each side with its own total and has none over both sides.
std::unique_ptr<report::Report> CreerEtatGlobal(db::Dataset& lignes, const TEntetePage& entete,
                                                const QString& titre) {
    auto r = nouvelEtat(titre, titre);
    r->setDataSource(std::make_unique<report::DatasetSource>(lignes));
    const QString masque = entete.masqueMontant;
    AjouterEntetePage(*r, entete, titre, QStringLiteral("Exercice "), TStyleEntete::AcademieDeBloc);

    Band& titres = r->addBand(BandKind::ColumnHeader);
    titres.setHeight(8);
    // The title, detail and footer bands repeat the same left edges and widths (80 and 130, each
    // 50 wide), which keeps amounts, titles and totals in line. Change them together.
    titreColonne(titres, QStringLiteral("Service"), QRectF(40, 1, 40, 5), false);
    titreColonne(titres, QStringLiteral("Montant du Budget"), QRectF(80, 1, 50, 5), true);
    titreColonne(titres, QStringLiteral("Disponible"), QRectF(130, 1, 50, 5), true);
    titres.addLine(QLineF(0, 7, 190, 7));

    r->addGroup(QStringLiteral("cote"), QStringLiteral("UTILISATION"));
    r->addSum(QStringLiteral("budget"), QStringLiteral("BUDGET")).resetOnGroup(QStringLiteral("cote"));
    // Summed through the function instead of a column name, since the column to add depends on the
    // row's side.
    r->addSum(QStringLiteral("disponible"), disponible).resetOnGroup(QStringLiteral("cote"));

    Band& ligne = r->addBand(BandKind::Detail);
    ligne.setHeight(5);
    // The side in words on the first line of its group only.
    ligne.addComputed(
        [](const RenderContext& c) {
            const QString cote = c.text(QStringLiteral("UTILISATION"));
            // Row 0 is tested first, so the row before it is never asked for. With sides D, D, R
            // the words appear on rows 0 and 2.
            const bool premiere =
                c.row() == 0 ||
                c.source()->text(c.row() - 1, c.source()->columnIndex(QStringLiteral("UTILISATION"))) != cote;
            return report::ComputedValue(premiere ? MainServices::UtilisationTexte(cote) : QString());
        },
        QRectF(0, 0.5, 40, 4.5));
    ligne.addField(QStringLiteral("CODE"), QRectF(40, 0.5, 40, 4.5));
    auto& budget = ligne.addField(QStringLiteral("BUDGET"), QRectF(80, 0.5, 50, 4.5), masque);
    budget.setAlignment(Qt::AlignRight | Qt::AlignTop);
    montantCalcule(ligne, disponible, QRectF(130, 0.5, 50, 4.5), masque);

    // The last group is the side group added above, so a group added after it would move these
    // totals to its own footer.
    Band& pied = r->groups().back()->footer();
    pied.setHeight(9);
    pied.addLine(QLineF(80, 1, 180, 1));
    montantVariable(pied, QStringLiteral("budget"), QRectF(80, 2, 50, 4.5), masque);
    montantVariable(pied, QStringLiteral("disponible"), QRectF(130, 2, 50, 4.5), masque);
    return r;
}

std::unique_ptr<report::Report> CreerEtatDetail(db::Dataset& lignes, const TEntetePage& entete,
                                                const QString& titre, int selection) {
    auto r = nouvelEtat(titre, titre);
    r->setDataSource(std::make_unique<report::DatasetSource>(lignes));
    const QString masque = entete.masqueMontant;
    // Only the global list numbers its pages.
    for (const auto& i : AjouterEntetePage(*r, entete, titre, QStringLiteral("Exercice "), TStyleEntete::AcademieDeBloc).items())
        if (i->kind() == report::ItemKind::System) i->setVisible(false);

    report::Group& cote = r->addGroup(QStringLiteral("cote"), QStringLiteral("UTILISATION"));
    // The column titles differ between the sides, so each side starts on a page of its own, and
    // its header is printed again on the pages that follow.
    cote.setNewPage(true);
    cote.setReprintHeader(true);
    // Added after the side so that services nest inside it: a service subtotal belongs to one
    // side.
    report::Group& service = r->addGroup(QStringLiteral("service"), QStringLiteral("SERVICE_REFERENCE_ID"));
    r->addSum(QStringLiteral("budget"), QStringLiteral("BUDGET")).resetOnGroup(QStringLiteral("cote"));
    r->addSum(QStringLiteral("disponible"), disponible).resetOnGroup(QStringLiteral("cote"));
    r->addSum(QStringLiteral("budgetService"), QStringLiteral("BUDGET"))
        .resetOnGroup(QStringLiteral("service"));
    r->addSum(QStringLiteral("disponibleService"), disponible).resetOnGroup(QStringLiteral("service"));

    // Expense pages have no account column: their first three columns share its room.
    struct Colonnes {
        std::vector<double> largeurs;
        std::vector<report::Item*> titres, cellules;
    };
    // Widths in report units, so 124 gives 31 mm. The sets are shared pointers because the print
    // handlers below keep them after this function returns; the item pointers inside are plain
    // ones to items held by the bands.
    auto depenses = std::make_shared<Colonnes>(Colonnes{{124, 152, 133}, {}, {}});
    auto recettes = std::make_shared<Colonnes>(Colonnes{{90, 122, 103, 91}, {}, {}});

    Band& tete = cote.header();
    tete.setHeight(15);
    const QString pourService = selection == slService ? QStringLiteral(" pour un service") : QString();
    auto& sousTitre = tete.addComputed(
        [pourService](const RenderContext& c) {
            return report::ComputedValue((depense(c) ? QStringLiteral("Ouvertures de crédits")
                                                     : QStringLiteral("Prévisions de recettes")) +
                                         pourService);
        },
        QRectF(0, 0, 190, 5));
    sousTitre.setBold(true);
    sousTitre.setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    static const char* const noms[] = {"Service", "Domaine", "Activité", "Compte"};
    static const char* const champs[] = {"SCODE", "DCODE", "ACODE", "NUMERO"};
    Band& ligne = r->addBand(BandKind::Detail);
    ligne.setHeight(5);
    // Both sets of columns are laid over the same area of the same bands, and the handlers below
    // show one at a time. The number of widths decides how many names and fields are used: three
    // for expenses, so "Compte" and NUMERO appear for revenue alone. The fourth revenue column
    // starts at (90 + 122 + 103) * 0.25 = 78.75 mm.
    for (const auto& cols : {depenses, recettes}) {
        double x = 0;
        for (size_t i = 0; i < cols->largeurs.size(); ++i) {
            const double l = cols->largeurs[i] * kUnite;
            // The titles hold accented letters and are decoded as UTF-8; Latin-1 would garble
            // "Activité". The field names are plain ASCII.
            cols->titres.push_back(
                &titreColonne(tete, QString::fromUtf8(noms[i]), QRectF(x, 7, l, 5), i == 3));
            auto& f = ligne.addField(QString::fromLatin1(champs[i]), QRectF(x, 0.5, l - 1, 4.5));
            // The service and the domain only where they change (again at the top of a page).
            f.setSuppressRepeated(i < 2);
            if (i == 3) f.setAlignment(Qt::AlignRight | Qt::AlignTop);
            cols->cellules.push_back(&f);
            x += l;
        }
    }
    titreColonne(tete, QStringLiteral("Budget"), QRectF(kDebutMontants, 7, kLargeurMontant, 5), true);
    titreColonne(tete, QStringLiteral("Disponible"),
                 QRectF(kDebutMontants + kLargeurMontant, 7, kLargeurMontant, 5), true);
    tete.addLine(QLineF(0, 13, kDebutMontants + 2 * kLargeurMontant, 13));
    // Sets both the shown and the hidden columns each time, because an item keeps the visibility
    // it was given for the previous band. Amount titles and cells are in neither set and stay
    // visible on both sides.
    const auto montrer = [depenses, recettes](bool estDepense, bool titres) {
        for (report::Item* i : titres ? depenses->titres : depenses->cellules) i->setVisible(estDepense);
        for (report::Item* i : titres ? recettes->titres : recettes->cellules) i->setVisible(!estDepense);
    };
    // Titles and cells are switched separately, each just before its own band prints, from the
    // side of the current row.
    tete.setBeforePrint([montrer](report::BandEvent& e) { montrer(depense(e), true); });
    ligne.setBeforePrint([montrer](report::BandEvent& e) { montrer(depense(e), false); });
    auto& budget =
        ligne.addField(QStringLiteral("BUDGET"), QRectF(kDebutMontants, 0.5, kLargeurMontant, 4.5), masque);
    budget.setAlignment(Qt::AlignRight | Qt::AlignTop);
    montantCalcule(ligne, disponible, QRectF(kDebutMontants + kLargeurMontant, 0.5, kLargeurMontant, 4.5),
                   masque);

    Band& piedService = service.footer();
    piedService.setHeight(8);
    piedService.addLine(QLineF(kDebutMontants, 1, kDebutMontants + 2 * kLargeurMontant, 1));
    montantVariable(piedService, QStringLiteral("budgetService"),
                    QRectF(kDebutMontants, 1.5, kLargeurMontant, 4.5), masque);
    montantVariable(piedService, QStringLiteral("disponibleService"),
                    QRectF(kDebutMontants + kLargeurMontant, 1.5, kLargeurMontant, 4.5), masque);

    Band& pied = cote.footer();
    pied.setHeight(9);
    pied.addLine(QLineF(0, 1, kDebutMontants + 2 * kLargeurMontant, 1));
    // The sums behind this line restart with the side, so it is the total of the side just
    // printed, even when the list holds both.
    auto& total = pied.addText(QStringLiteral("TOTAL GENERAL"), QRectF(0, 2, 80, 4.5));
    total.setBold(true);
    montantVariable(pied, QStringLiteral("budget"), QRectF(kDebutMontants, 2, kLargeurMontant, 4.5), masque);
    montantVariable(pied, QStringLiteral("disponible"),
                    QRectF(kDebutMontants + kLargeurMontant, 2, kLargeurMontant, 4.5), masque);
    return r;
}

// Works from figures already computed and needs no data source. The whole balance is drawn in one
// title band, and each figure is copied into its item, so the report does not depend on the
// caller's structure afterwards.
std::unique_ptr<report::Report> CreerEtatEquilibre(const TEquilibre& e, const TEntetePage& entete) {
    const QString titre = QStringLiteral("Equilibre budgétaire");
    auto r = nouvelEtat(titre, titre);
    const QString masque = entete.masqueMontant;
    Band& entetePage = AjouterEntetePage(*r, entete, titre, QStringLiteral("Exercice "), TStyleEntete::AcademieDeBloc);
    // One page: no page number.
    for (const auto& i : entetePage.items())
        if (i->kind() == report::ItemKind::System) i->setVisible(false);

    Band& corps = r->addBand(BandKind::Title);
    const auto montant = [&](std::optional<Currency> v, double x, double y, bool gras = false) {
        if (!v) return;  // a cell that has no figure stays blank
        // The inset of 1 and width of 43 end the figure at x + 44, the same right edge as the
        // column title above it: 134 for the left column, 179 for the right.
        auto& i = corps.addComputed([v = *v](const RenderContext&) { return report::ComputedValue(v); },
                                    QRectF(x + 1, y + 0.75, 43, 4.5), masque);
        i.setAlignment(Qt::AlignRight | Qt::AlignTop);
        i.setBold(gras);
    };
    // A framed box: its title, the two columns' titles, then one row per (caption, left, right).
    struct Ligne {
        QString libelle;
        std::optional<Currency> gauche, droite;
        bool total = false;
    };
    double y = 4;
    // Moves y down as it draws, so the order of the calls is the order on the page. The first box
    // has its title at 4, its frame from 11 to 35 (a title row and three rows of 6), and leaves y
    // at 43 for the next one.
    const auto boite = [&](const QString& nom, const QString& gauche, const QString& droite,
                           const std::vector<Ligne>& lignes) {
        auto& t = corps.addText(nom, QRectF(10, y, 170, 6));
        t.setBold(true);
        t.setPointSize(10);
        y += 7;
        const double haut = y;
        titreColonne(corps, gauche, QRectF(90, y + 0.75, 44, 4.5), true);
        titreColonne(corps, droite, QRectF(135, y + 0.75, 44, 4.5), true);
        y += 6;
        for (const Ligne& l : lignes) {
            corps.addLine(QLineF(10, y, 180, y));
            auto& c = corps.addText(l.libelle, QRectF(12, y + 0.75, 77, 4.5));
            c.setBold(l.total);
            montant(l.gauche, 90, y, l.total);
            montant(l.droite, 135, y, l.total);
            y += 6;
        }
        // The frame and the column rules come after the rows because their height is known only
        // then.
        corps.addBox(QRectF(10, haut, 170, y - haut));
        corps.addLine(QLineF(90, haut, 90, y));
        corps.addLine(QLineF(135, haut, 135, y));
        y += 8;
    };
    boite(QStringLiteral("Rappel de la section de fonctionnement"), QStringLiteral("Dépenses"),
          QStringLiteral("Recettes"),
          {{QStringLiteral("Section de fonctionnement"), e.depensesFonctionnement, e.recettesFonctionnement},
           // The result and the CAF read down the revenue column: CAF = result + adjustments.
           {QStringLiteral("Résultat prévisionnel "), std::nullopt, e.resultat},
           {QStringLiteral("CAF"), std::nullopt, e.caf}});
    boite(
        QStringLiteral("Tableau prévisonnel de financement"), QStringLiteral("Emplois"),
        QStringLiteral("Ressources"),
        {{QStringLiteral("Opérations d'investissement"), e.emploisInvestissement, e.ressourcesInvestissement},
         {e.estCaf ? QStringLiteral("CAF") : QStringLiteral("IAF"), e.iafEmploi, e.cafRessource},
         {e.augmentationFdr ? QStringLiteral("Augmentation du fonds de roulement")
                            : QStringLiteral("Prélèvements sur fonds de roulement"),
          e.fdrEmploi, e.fdrRessource},
         {QStringLiteral("Total "), e.totalEmplois, e.totalRessources, true}});
    // Set last, once y has passed both boxes: 88 with three and four rows. A row added to either
    // box enlarges the band by itself.
    corps.setHeight(y);
    return r;
}

// The values read for the establishment are the fallback: the session's year replaces the exercise
// when it is above 0, and its working date when it is valid.
TEntetePage EnteteBudget(TdmBudget& dm) {
    TEntetePage e = TEntetePage::Lire(dm.Main().MyConnection(), dm.Session().etablissementId);
    if (dm.Session().anneeExercice > 0) e.exercice = dm.Session().anneeExercice;
    if (dm.Session().dateTravail.isValid()) e.dateTravail = dm.Session().dateTravail;
    return e;
}

TImpressionBudget PreparerGlobal(TdmBudget& dm, int selection) {
    TImpressionBudget i;
    const QString titre = dm.TitreListe(selection);
    const TEntetePage entete = EnteteBudget(dm);
    i.lignes = dm.OuvrirGlobal(selection);
    // The report is built on the query by reference. Returning the structure moves the pointer and
    // not the query, so that reference stays good as long as lignes is kept with the report.
    i.etat = CreerEtatGlobal(*i.lignes, entete, titre);
    return i;
}

TImpressionBudget PreparerDetail(TdmBudget& dm, int selection, const TInfoNode* noeud) {
    TImpressionBudget i;
    const QString titre = dm.TitreListe(selection);
    const TEntetePage entete = EnteteBudget(dm);
    // Without a node the service reference is passed empty; the node's reference is passed
    // whatever the selection.
    i.lignes = dm.OuvrirDetail(selection, noeud ? noeud->ServiceReferenceId : QString());
    i.etat = CreerEtatDetail(*i.lignes, entete, titre, selection);
    return i;
}

TImpressionBudget PreparerEquilibre(TdmBudget& dm) {
    TImpressionBudget i;
    // The figures are read before any layout, so a failing query leaves no half-built report. No
    // query is stored in lignes, as nothing in this report reads rows.
    const TEquilibre e = dm.Equilibre();
    i.etat = CreerEtatEquilibre(e, EnteteBudget(dm));
    return i;
}

}  // namespace qor::pilvo::budget_view
