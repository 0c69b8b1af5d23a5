// Pilvo's budget-line picker over a budget of 5 000 lines (20 services, 50 domains, 100 activities,
// 25 accounts): the first level shown (the budget, the levels and the keys loaded, the service row
// filled) and a typed code resolved (service, domain, activity and account typed key by key in the
// rows, the cascade refilling each row below, until the budget line is chosen). Both in the
// configuration of the commitments (several lines, no account) and of the revenue documents (one
// line, accounts). Run through scripts/bench (QT_QPA_PLATFORM=offscreen).
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench_support.h"
#include "db/testing/test_database.h"
#include "pilvo/budget/ui/budget_line_picker.h"
#include "platform/db/statement.h"

using namespace qor::pilvo::budget;

using namespace qor;
using namespace qor::pilvo;

namespace {

// Fills one establishment with 5 000 expense and 5 000 revenue budget lines, then drives a real
// picker widget over them. For each of the two configurations five runs are made, each with a
// newly built picker, so no run inherits the widget state of the one before. A run loads the
// budget, sends the typed code to the combos as key events and reads back the budget line the
// picker settled on. That line is checked after the fifth run, and the medians are printed only
// when the check passes.
const QString kEtab = QStringLiteral("0759999B");

void creerBudget(db::Connection& c) {
    // The loop below runs the list in order, and rows come before the rows that refer to them.
    // Expense and revenue have their own service rows (90001 to 90020 and 91001 to 91020) over the
    // same 20 references, while domains, activities and accounts are shared. The establishment is
    // spelled out in the SQL, so a change of kEtab has to be made here too.
    const QStringList sql{
        "INSERT INTO SERVICES_REFERENCES (SERVICE_REFERENCE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, TYPE_SERVICE) "
        "SELECT 90000 + seq, '0759999B', CONCAT('S', LPAD(seq, 2, '0')), CONCAT('Service n° ', seq), 'G' FROM seq_1_to_20",
        "INSERT INTO SERVICES (SERVICE_ID, SERVICE_REFERENCE_ID, UTILISATION, CREDITS, MOUVEMENTS) "
        "SELECT 90000 + seq, 90000 + seq, 'D', 1000000, 1000 FROM seq_1_to_20",
        "INSERT INTO SERVICES (SERVICE_ID, SERVICE_REFERENCE_ID, UTILISATION, CREDITS, MOUVEMENTS) "
        "SELECT 91000 + seq, 90000 + seq, 'R', 1000000, 0 FROM seq_1_to_20",
        "INSERT INTO DOMAINES (DOMAINE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, RESERVE, UTILISATION) "
        "SELECT 90000 + seq, '0759999B', CONCAT('D', LPAD(seq, 3, '0')), CONCAT('Domaine éducatif ', seq), 'N', ' ' "
        "FROM seq_1_to_50",
        "INSERT INTO ACTIVITES (ACTIVITE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, UTILISATION, RESERVE) "
        "SELECT 90000 + seq, '0759999B', CONCAT('1', LPAD(seq, 4, '0')), CONCAT('Activité ', seq), ' ', 'N' "
        "FROM seq_1_to_100",
        "INSERT IGNORE INTO COMPTES_REFERENCES (COMPTE_REFERENCE_ID, NUMERO, LIBELLE, UTILISATION, RESERVE) "
        "SELECT 90000 + seq, CONCAT('60', LPAD(seq, 2, '0')), CONCAT('Compte ', seq), ' ', 'N' FROM seq_1_to_25",
        "INSERT INTO COMPTES (COMPTE_ID, COMPTE_REFERENCE_ID, ETABLISSEMENT_ID) "
        "SELECT 90000 + seq, 90000 + seq, '0759999B' FROM seq_1_to_25",
        // Line n: service n mod 20, domain n mod 50, activity (n div 50) mod 100, account n mod 25, so the
        // 5 000 lines are 5 000 different (service, domain, activity, account) and every level has budget.
        "INSERT INTO IMPUTATIONS (IMPUTATION_ID, SERVICE_ID, DOMAINE_ID, ACTIVITE_ID, COMPTE_ID, VALIDE, BUDGETISE, "
        "CHARGES_BRUTES, ENGAGEMENTS_EN_COURS) SELECT 90000 + seq, 90001 + MOD(seq, 20), 90001 + MOD(seq, 50), "
        "90001 + MOD(seq DIV 50, 100), 90001 + MOD(seq, 25), 'O', 1000 + seq, MOD(seq, 7) * 10, MOD(seq, 3) * 5 "
        "FROM seq_0_to_4999",
        "INSERT INTO IMPUTATIONS (IMPUTATION_ID, SERVICE_ID, DOMAINE_ID, ACTIVITE_ID, COMPTE_ID, VALIDE, BUDGETISE) "
        "SELECT 100000 + seq, 91001 + MOD(seq, 20), 90001 + MOD(seq, 50), 90001 + MOD(seq DIV 50, 100), "
        "90001 + MOD(seq, 25), 'O', 500 + seq FROM seq_0_to_4999",
    };
    for (const QString& s : sql) c.Execute(s);
}

// Types a text one key press at a time. The key code is the upper-case character, which for plain
// letters and digits equals Qt's key value, while the event keeps the text as given: 's' arrives
// as Qt::Key_S with the text s. sendEvent delivers before it returns, so an event on the stack is
// enough.
void taper(QWidget* w, const QString& texte) {
    for (QChar ch : texte) {
        QKeyEvent e(QEvent::KeyPress, ch.toUpper().unicode(), Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &e);
    }
}

// The times are in seconds; imputation stays at -1 until the id of the chosen line is read.
struct Mesure {
    double premierNiveau = 0, codeResolu = 0;
    int services = 0, lignes = 0, imputation = -1;
};

// Line 4321: service S02 (4321 mod 20 = 1), domain D022, activity 10087, account 6022.
Mesure mesurer(db::Connection& c, bool recette) {
    Mesure m;
    TRCBCImputationsDBE2 p(c);
    p.SetUtilisation(recette ? sRecette : sDepense);
    p.SetTypeImputation(recette ? tiMono : tiMulti);
    p.SetAfficheCompte(recette);
    p.Choix().etabId = kEtab;
    p.cascadeAutomatique = true;
    p.budgetExigeCascade = true;
    p.resize(600, 170);
    p.show();
    QElapsedTimer t;
    // Building, configuring and showing the widget stay outside the first-level time.
    t.start();
    p.Charger(true);
    p.RemplirServices(true, true, false);
    // Pending events are handled inside the timed span so that their cost counts.
    QApplication::processEvents();
    m.premierNiveau = t.nsecsElapsed() / 1e9;
    m.services = p.Panneau()->ComboService()->count();
    // Setting PICKER_DETAIL to any value, even an empty one, adds a breakdown. It runs before t
    // restarts, so it enters neither figure, though it loads the budget and the keys again before
    // the code is typed.
    if (std::getenv("PICKER_DETAIL")) {
        QElapsedTimer d;
        d.start();
        auto q = db::OpenStatement(c, p.Choix().LignesBudgetSQL(), {{"ETAB", kEtab}, {"U", recette ? "R" : "D"}});
        const double requete = d.nsecsElapsed() / 1e6;
        d.restart();
        p.Choix().ChargerBudget();
        const double budget = d.nsecsElapsed() / 1e6;
        d.restart();
        p.Choix().ChargerCompatibilites();
        p.Choix().ChargerCouples();
        p.Choix().ChargerRestrictions();
        const double cles = d.nsecsElapsed() / 1e6;
        std::printf("  budget query %.1f ms (%d rows), budget entries with the query %.1f ms, keys %.1f ms\n", requete,
                    q->RecordCount(), budget, cles);
    }
    t.restart();
    TRCBCPanelImputation& r = *p.Panneau();
    // Typed from the top row down, since each choice refills the rows below. Domain and activity
    // alone single out the line (86 * 50 + 21 = 4321), so expense can do without the account.
    taper(r.ComboService(), "s02");
    taper(r.ComboDomaine(), "d022");
    taper(r.ComboActivite(), "10087");
    if (recette) taper(r.ComboCompte(), "6022");
    QApplication::processEvents();
    m.codeResolu = t.nsecsElapsed() / 1e9;
    m.imputation = p.Imputation().ImputationId;
    // The grid is filled after the time and the chosen line are taken, so it affects neither.
    p.RemplirGrille(false);
    m.lignes = p.Grille()->Liste()->topLevelItemCount();
    return m;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    auto c = qor::testing::TestDatabase::Instance().ConnectApp();
    creerBudget(*c);
    qor::bench::PurgerJournalPreparation(*c);
    const long long lignes = db::ScalarInteger(*c, "SELECT COUNT(*) FROM IMPUTATIONS WHERE SERVICE_ID >= 90000");
    std::printf("budget: %lld budget lines (5 000 expense, 5 000 revenue)\n", lignes);
    for (bool recette : {false, true}) {
        const char* nom = recette ? "revenue" : "expense";
        std::vector<double> premier, resolu;
        // Overwritten by each run: the checks after the loop see the fifth run.
        Mesure m;
        for (int run = 0; run < 5; ++run) {
            m = mesurer(*c, recette);
            premier.push_back(m.premierNiveau);
            resolu.push_back(m.codeResolu);
            std::printf("%s run %d: first level %.1f ms (%d services), typed code resolved %.1f ms (line %d; %d lines "
                        "in the list)\n",
                        nom, run + 1, m.premierNiveau * 1000, m.services, m.codeResolu * 1000, m.imputation, m.lignes);
        }
        const int attendu = recette ? 104321 : 94321;
        if (!recette && m.imputation < 90000) {
            std::fprintf(stderr, "pilvo_picker_bench: the typed code did not choose a budget line\n");
            return 1;
        }
        if (recette && m.imputation != attendu) {
            std::fprintf(stderr, "pilvo_picker_bench: the typed code chose line %d, not %d\n", m.imputation, attendu);
            return 1;
        }
        // Seconds here, whereas the run lines above are in milliseconds.
        std::printf("TIME pilvo_picker_%s_first_level %.3f\n", nom, bench::median(premier));
        std::printf("TIME pilvo_picker_%s_typed_code %.3f\n", nom, bench::median(resolu));
    }
    return 0;
}
