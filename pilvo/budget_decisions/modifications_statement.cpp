/*
 * Gathers one establishment's initial budget and validated decisions per service, lays them out as
 * pages of four columns in a work table, and builds the landscape report that prints it.
 * ExisteModifications and Construire run the same query. Construire folds its rows into one state
 * per service, cuts the services into runs of one type, and writes a budget row and the decision
 * rows for each page. CreerEtat takes over that table and must get the same parTypeOperation,
 * which decides whether the operation code is printed. The page numbers set by Construire are what
 * the report breaks on.
 */
#include "pilvo/budget_decisions/modifications_statement.h"

#include <QFont>
#include <algorithm>
#include <map>
#include <tuple>
#include <utility>

#include "framework/tools.h"
#include "pilvo/statements/statement_tables.h"
#include "platform/db/statement.h"

namespace qor::pilvo::budget_decisions {

namespace {

// A decision row's key within a kind: number, validation date, operation code (-1 all together).
using TCle = std::tuple<int, QDate, int>;

// Credits and revenue are carried together through all the sums; one query row adds to one of the
// two sides, chosen by its UTILISATION.
struct TMontants {
    Currency credits, recettes;
    void ajouter(const TMontants& m) {
        credits += m.credits;
        recettes += m.recettes;
    }
};

// The index into decisions is the genre worked out in Construire, and the genres array there uses
// the same order, so the two must change together. Query rows that share a key are added up in one
// map entry.
struct TServiceEtat {
    QString code, typeService;
    TMontants budget;
    std::map<TCle, TMontants> decisions[3];  // vote, information, inscription d'office
};

// Stands in the table's service code fields for a column of the page that has no service.
const QString kVide = QStringLiteral("@@");

}  // namespace

TdmEtatModifications::TdmEtatModifications(TdmMain& dm, const SessionContext& session) : dm_(dm), session_(session) {}

// The decision tables are joined with LEFT JOIN, so an operation without a decision still gives a
// row, with number 0 and a null date. The test on code 11 names null apart because a plain <>
// would drop those rows. The ORDER BY puts services of one type side by side, which the paging in
// Construire relies on.
QString TdmEtatModifications::sql() const {
    return QStringLiteral(
        "SELECT O.ORIGINE, SUM(L.MONTANT) AS MONTANT, L.SENS, CO.EMETTEUR_PLUS_MOINS AS EMETTEUR, OD.CODE_OPERATION_ID AS "
        "TYPE_OP, CASE WHEN D.NUMERO < 0 THEN 0 ELSE COALESCE(D.NUMERO, 0) END AS NO_DBM, D.DATE_VALIDATION AS DATE_VALID, "
        "D.TYPE AS INFO_VOTE, SR.CODE AS SCODE, SR.TYPE_SERVICE, S.UTILISATION "
        "FROM LIGNES_OPERATIONS L JOIN OPERATIONS O ON O.OPERATION_ID = L.OPERATION_ID "
        "LEFT JOIN OPERATIONS_DBM OD ON OD.OPERATION_ID = O.OPERATION_ID LEFT JOIN DBM D ON D.DBM_ID = OD.DBM_ID "
        "LEFT JOIN CODES_OPERATIONS CO ON CO.CODE_OPERATION_ID = OD.CODE_OPERATION_ID "
        "JOIN IMPUTATIONS I ON I.IMPUTATION_ID = L.IMPUTATION_ID JOIN SERVICES S ON S.SERVICE_ID = I.SERVICE_ID "
        "JOIN SERVICES_REFERENCES SR ON SR.SERVICE_REFERENCE_ID = S.SERVICE_REFERENCE_ID "
        "WHERE SR.ETABLISSEMENT_ID = :ETAB AND (OD.CODE_OPERATION_ID IS NULL OR OD.CODE_OPERATION_ID <> 11) AND "
        "(I.VALIDE = 'O' OR I.BUDGETISE <> 0 OR I.CHARGES_BRUTES <> 0 OR I.REVERSEMENTS <> 0 OR I.ENGAGEMENTS_EN_COURS <> 0 "
        "OR I.ENGAGEMENTS_EXERCICE <> 0 OR I.LIQUIDATIONS_EN_COURS <> 0 OR I.RECETTES_BRUTES <> 0 OR "
        "I.ANNULATIONS_RECETTES <> 0) "
        "GROUP BY O.ORIGINE, L.SENS, CO.EMETTEUR_PLUS_MOINS, OD.CODE_OPERATION_ID, NO_DBM, D.DATE_VALIDATION, D.TYPE, SR.CODE, "
        "SR.TYPE_SERVICE, SR.ORDRE, S.UTILISATION ORDER BY SR.TYPE_SERVICE, SR.ORDRE, SR.CODE, O.ORIGINE, NO_DBM, S.UTILISATION");
}

// Runs the query of Construire, so true means that Construire has at least one row to read.
bool TdmEtatModifications::ExisteModifications() {
    auto q = db::OpenStatement(dm_.MyConnection(), sql(), {{"ETAB", session_.etablissementId}});
    return !q->IsEmpty();
}

// Works in two passes: the query's rows are folded into services, in the order these first appear,
// then each run of one service type is cut into pages. Without rows the table comes back empty.
std::unique_ptr<statements::TableTravail> TdmEtatModifications::Construire(bool parTypeOperation) {
    std::vector<TServiceEtat> services;
    {
        auto q = db::OpenStatement(dm_.MyConnection(), sql(), {{"ETAB", session_.etablissementId}});
        for (q->First(); !q->Eof(); q->Next()) {
            const QString code = q->FieldByName("SCODE").AsString();
            // Codes that differ only in letter case share one column, under the spelling and the
            // type met first.
            auto it = std::find_if(services.begin(), services.end(),
                                   [&](const TServiceEtat& s) { return s.code.compare(code, Qt::CaseInsensitive) == 0; });
            if (it == services.end()) {
                services.push_back({code, q->FieldByName("TYPE_SERVICE").AsString(), {}, {}});
                it = services.end() - 1;
            }
            const bool depense = q->FieldByName("UTILISATION").AsString() == QLatin1String("D");
            Currency montant = q->FieldByName("MONTANT").AsCurrency();
            const QString origine = q->FieldByName("ORIGINE").AsString();
            // The initial budget goes to the budget row and skips the date and sign rules that
            // follow.
            if (origine == QLatin1String("I")) {
                (depense ? it->budget.credits : it->budget.recettes) += montant;
                continue;
            }
            if ((origine != QLatin1String("M") && origine != QLatin1String("O")) || q->FieldByName("DATE_VALID").IsNull())
                continue;
            // A sum of side E is turned round when its operation code carries M: 100.00 is added
            // as -100.00. Both conditions must hold, otherwise the sign stays.
            if (q->FieldByName("SENS").AsString() == QLatin1String("E") &&
                q->FieldByName("EMETTEUR").AsString() == QLatin1String("M"))
                montant = -montant;
            const QString type = q->FieldByName("INFO_VOTE").AsString();
            const int genre = type == QLatin1String("I") ? 1 : type == QLatin1String("O") ? 2 : 0;
            // With -1 as the code, rows of one number and date meet under one key whatever their
            // operation code. Decision 3 with codes 5 and 7 gives one row that way, and two when
            // the codes are kept.
            const TCle cle{q->FieldByName("NO_DBM").AsInteger(), q->FieldByName("DATE_VALID").AsDate(),
                           parTypeOperation ? q->FieldByName("TYPE_OP").AsInteger() : -1};
            TMontants& m = it->decisions[genre][cle];
            (depense ? m.credits : m.recettes) += montant;
        }
    }
    auto table = statements::TdmEtatsBudget::CreerTableEtatBudget();
    // Runs on across the service types without a reset, since the report starts a page at each
    // change of NUM_PAGE.
    int page = 0;
    const char* genres[3] = {"V", "N", "O"};
    std::size_t debut = 0;
    while (debut < services.size()) {
        std::size_t fin = debut;
        while (fin < services.size() && services[fin].typeService == services[debut].typeService) ++fin;
        const int a = static_cast<int>(fin - debut);
        // Four columns a page, the type's totals in the last page's fourth; a type of a multiple of
        // four services shows three a page, so that the totals never stand alone, on as many pages
        // as its services need (the last one holds what remains, one to three, beside the totals).
        const int parPage = a % 4 == 0 ? 3 : 4;
        // Five services give 5 / 4 + 1 = 2 pages, of four and one. Four give (4 + 2) / 3 = 2
        // pages, of three and one. Eight give (8 + 2) / 3 = 3 pages, of three, three and two.
        const int pages = a % 4 == 0 ? (a + 2) / 3 : a / 4 + 1;
        for (int p = 0; p < pages; ++p) {
            const bool derniere = p == pages - 1;
            std::vector<const TServiceEtat*> colonnes;
            const int premier = p * parPage;
            const int nombre = derniere ? a - premier : parPage;
            // The pointers hold because services no longer grows at this point; their addresses
            // are compared below to tell which services the page shows.
            for (int k = 0; k < nombre; ++k) colonnes.push_back(&services[debut + static_cast<std::size_t>(premier + k)]);
            while (colonnes.size() < 4) colonnes.push_back(nullptr);
            const QString typeService = services[debut].typeService;
            // The totals test must come first: the fourth slot of a last page holds a null pointer
            // and would otherwise print as an empty column.
            auto codes = [&](int k) {
                if (k == 3 && derniere) return QStringLiteral("TOTAUX");
                return colonnes[static_cast<std::size_t>(k)] ? colonnes[static_cast<std::size_t>(k)]->code : kVide;
            };
            // Runs over the whole type, not just the page, so the last page's totals include the
            // services of the earlier pages.
            auto total = [&](const std::function<TMontants(const TServiceEtat&)>& f) {
                TMontants t;
                for (std::size_t s = debut; s < fin; ++s) t.ajouter(f(services[s]));
                return t;
            };
            // Writes one table row: f gives the pair of amounts of a service and is asked for each
            // filled column, then again for the totals on the last page.
            auto ligne = [&](const QString& genre, int numero, int code, const QDate& date,
                             const std::function<TMontants(const TServiceEtat&)>& f) {
                TMontants m[4];
                for (int k = 0; k < 4; ++k)
                    if (colonnes[static_cast<std::size_t>(k)]) m[k] = f(*colonnes[static_cast<std::size_t>(k)]);
                if (derniere) m[3] = total(f);
                statements::TdmEtatsBudget::AjouterLigneEtatBudget(
                    *table, page, typeService, genre, numero, code, date.isValid() ? QDateTime(date, QTime()) : QDateTime(),
                    codes(0), codes(1), codes(2), codes(3), m[0].credits, m[0].recettes, m[1].credits, m[1].recettes,
                    m[2].credits, m[2].recettes, m[3].credits, m[3].recettes);
            };
            ligne(QStringLiteral("I"), -1, -1, QDate(), [](const TServiceEtat& s) { return s.budget; });
            for (int g = 0; g < 3; ++g) {
                // The decisions of the page's services, or of the whole type when it spans pages; in
                // their numbers' order, then by date and code.
                std::vector<TCle> cles;
                for (std::size_t s = debut; s < fin; ++s) {
                    // When a type spans pages, a decision is listed on all of them, even where no
                    // service of the page has it. The rows then line up from page to page, and the
                    // totals on the last page have a row for each decision.
                    const bool surLaPage = std::find(colonnes.begin(), colonnes.end(), &services[s]) != colonnes.end();
                    if (pages > 1 || surLaPage)
                        for (const auto& [k, v] : services[s].decisions[g]) cles.push_back(k);
                }
                // A decision shared by three services is in the list three times; unique removes
                // only neighbours, so the sort has to come first.
                std::sort(cles.begin(), cles.end());
                cles.erase(std::unique(cles.begin(), cles.end()), cles.end());
                for (const TCle& k : cles)
                    ligne(QString::fromLatin1(genres[g]), std::get<0>(k) <= 0 ? -1 : std::get<0>(k), std::get<2>(k),
                          std::get<1>(k), [&](const TServiceEtat& s) {
                              // A service that lacks the decision counts as a default pair; find
                              // leaves its map as it is.
                              const auto it = s.decisions[g].find(k);
                              return it == s.decisions[g].end() ? TMontants{} : it->second;
                          });
            }
            ++page;
        }
        debut = fin;
    }
    return table;
}

// The table moves into the report, which owns it from here on. The service codes are fields of the
// group header because they change with each page.
std::unique_ptr<report::Report> TdmEtatModifications::CreerEtat(std::unique_ptr<statements::TableTravail> table,
                                                                bool parTypeOperation, const TEntetePage& entete) {
    auto r = std::make_unique<report::Report>();
    r->setTitle(QStringLiteral("Etat des modifications apportées au budget"));
    r->setDocumentName(QStringLiteral("Etat modifications apportées au budget"));
    r->pageSetup().orientation = report::Orientation::Landscape;
    r->pageSetup().margins = QMarginsF(6, 6, 6, 6);
    QFont police = r->defaultFont();  // the report font, the same on every workstation
    police.setPointSizeF(7.5);
    r->setDefaultFont(police);
    r->setDataSource(std::move(table));
    report::Band& haut = AjouterEntetePage(*r, entete, QStringLiteral("ETAT  DES  MODIFICATIONS  APPORTEES  AU  BUDGET"),
                                           QStringLiteral("Exercice "), TStyleEntete::AcademieDeEtablissement);
    haut.setHeight(std::max(haut.height(), 24.0));
    report::Group& g = r->addGroup(QStringLiteral("page"), QStringLiteral("NUM_PAGE"));
    g.setNewPage(true);
    report::Band& t = g.header();
    // The page's service type under the title: the group's first row carries it.
    t.setHeight(20);
    t.addField(QStringLiteral("TYPE_SERVICE"), QRectF(0, 0, 285, 5)).setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    t.addText(QStringLiteral("DESIGNATION DES OPERATIONS"), QRectF(0, 6, 90, 4)).setBold(true);
    t.addText(QStringLiteral("Vote / Info"), QRectF(0, 11, 40, 4));
    t.addText(QStringLiteral("N° DBM"), QRectF(42, 11, 14, 4));
    t.addText(QStringLiteral("Date"), QRectF(57, 11, 18, 4));
    if (parTypeOperation) t.addText(QStringLiteral("Type"), QRectF(76, 11, 12, 4));
    t.addText(QStringLiteral("SERVICES"), QRectF(90, 6, 190, 4)).setBold(true);
    const QString masque = entete.masqueMontant.isEmpty() ? MasqueMontantEdition() : entete.masqueMontant;
    report::Band& d = r->addBand(report::BandKind::Detail);
    d.setHeight(4.5);
    d.addField(QStringLiteral("VOTE_INFO"), QRectF(0, 0.3, 41, 4));
    d.addField(QStringLiteral("NO_DBM"), QRectF(42, 0.3, 14, 4));
    d.addField(QStringLiteral("DATE_VALID"), QRectF(57, 0.3, 18, 4), QStringLiteral("dd/MM/yyyy"));
    if (parTypeOperation) d.addField(QStringLiteral("TYPE_OP"), QRectF(76, 0.3, 12, 4));
    for (int i = 0; i < 4; ++i) {
        // The blocks start at 90, 138, 186 and 234; in each, credits stand at x and revenue at x +
        // 23.
        const double x = 90 + i * 48;
        t.addField(QStringLiteral("SCODE%1").arg(i + 1), QRectF(x, 11, 46, 4)).setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        // Each on two lines when its column is too narrow for one, the heading growing with them.
        for (const auto& [titre, dx] : {std::pair{QStringLiteral("Ouverture de crédits"), 0.0},
                                        std::pair{QStringLiteral(" Prév. de  recettes"), 23.0}}) {
            auto& item = t.addText(titre, QRectF(x + dx, 15.5, 23, 4));
            item.setWordWrap(true);
            item.setStretch(true);
        }
        d.addField(QStringLiteral("CREDIT%1").arg(i + 1), QRectF(x, 0.3, 22.5, 4), masque).setAlignment(Qt::AlignRight | Qt::AlignTop);
        d.addField(QStringLiteral("RECETTE%1").arg(i + 1), QRectF(x + 23, 0.3, 22.5, 4), masque)
            .setAlignment(Qt::AlignRight | Qt::AlignTop);
        // The sums restart with each page group, so the footer adds the budget row and the
        // decisions of that page alone, including its totals column.
        r->addSum(QStringLiteral("c%1").arg(i + 1), QStringLiteral("CREDIT%1").arg(i + 1)).resetOnGroup(QStringLiteral("page"));
        r->addSum(QStringLiteral("r%1").arg(i + 1), QStringLiteral("RECETTE%1").arg(i + 1)).resetOnGroup(QStringLiteral("page"));
        g.footer().addVariable(QStringLiteral("c%1").arg(i + 1), report::VariableView::Current, QRectF(x, 0.5, 22.5, 4), masque)
            .setAlignment(Qt::AlignRight | Qt::AlignTop);
        g.footer().addVariable(QStringLiteral("r%1").arg(i + 1), report::VariableView::Current, QRectF(x + 23, 0.5, 22.5, 4),
                               masque)
            .setAlignment(Qt::AlignRight | Qt::AlignTop);
    }
    g.footer().setHeight(5);
    g.footer().addText(QStringLiteral("TOTAUX"), QRectF(0, 0.5, 40, 4)).setBold(true);
    return r;
}

}  // namespace qor::pilvo::budget_decisions
