// Six workstations saving commitments of one supplier at once. Run through scripts/bench.
//   Each workstation saves 20 commitments of 3 lines on the same supplier and the same 3 budget
//   lines, through the budget documents' save loop (three attempts, "Sauvegarde impossible" after
//   the third): the write reads the budget lines and the supplier's amounts as the save does, then
//   inserts the commitment and its lines, whose triggers move the budget lines' and the supplier's
//   counters by relative updates. Prints the saves per second, the attempts refused, the saves that
//   gave up, whether the counters hold every saved amount, and TIME supplier-saves-6x20; then the
//   same with the supplier's row journalled as before its counters were declared (every relative
//   move a change like a user's), TIME supplier-saves-6x20-counters-as-changes.
#include <QElapsedTimer>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

#include "db/testing/test_database.h"
#include "framework/main_data_module.h"
#include "pilvo/shell/save_loop.h"
#include "platform/db/statement.h"

using namespace qor;
using namespace qor::pilvo;

namespace {

double seconds(const QElapsedTimer& t) { return static_cast<double>(t.nsecsElapsed()) / 1e9; }

constexpr int kPostes = 6, kSauvegardes = 20;

}  // namespace

int main() {
    auto& tdb = qor::testing::TestDatabase::Instance();
    auto admin = tdb.ConnectAdmin();
    admin->Execute("USE `" + tdb.Name() + "`");
    admin->Execute("INSERT INTO SERVICES_REFERENCES (SERVICE_REFERENCE_ID, ETABLISSEMENT_ID, CODE) VALUES (1, '0750001A', 'S1')");
    admin->Execute("INSERT INTO SERVICES (SERVICE_ID, SERVICE_REFERENCE_ID, UTILISATION, CREDITS) VALUES (1, 1, 'D', 1000000)");
    admin->Execute("INSERT INTO IMPUTATIONS (IMPUTATION_ID, SERVICE_ID, BUDGETISE) SELECT seq, 1, 100000 FROM seq_1_to_3");
    admin->Execute("INSERT INTO FOURNISSEURS (FOURNISSEUR_ID, NUMERO, RAISON_SOCIALE) VALUES (7, '00007A', 'FOURNISSEUR')");
    admin->Execute("INSERT INTO FOURNISSEUR_TRAVAILLE_AVEC (ETABLISSEMENT_ID, NUMERO, FOURNISSEUR_ID) "
                   "VALUES ('0750001A', '00007A', 7)");

    const auto run = [&](const char* nom, long long premier) {
        std::atomic<int> sauvees{0}, refusees{0}, abandonnees{0}, erreurs{0};
        std::mutex m;
        std::condition_variable partez;
        int prets = 0;
        QElapsedTimer timer;
        std::vector<std::thread> postes;
        for (int p = 0; p < kPostes; ++p)
            postes.emplace_back([&, p] {
                TdmMain dm;
                dm.OpenConnection(tdb.AppParams());
                {
                    std::unique_lock l(m);
                    if (++prets == kPostes) {
                        timer.start();
                        partez.notify_all();
                    } else {
                        partez.wait(l, [&] { return prets == kPostes; });
                    }
                }
                for (int i = 0; i < kSauvegardes; ++i) {
                    const long long id = premier + p * 100 + i;
                    int tentatives = 0;
                    try {
                        const ResultatSauvegarde r = SauverAvecReprises<EDBMAJCumul>(dm, 3, [&] {
                            ++tentatives;
                            // What the save reads before it writes: the credit left and the supplier's amounts.
                            db::Query credit(&dm.MyConnection(), "SELECT SUM(BUDGETISE - ENGAGEMENTS_EN_COURS) FROM IMPUTATIONS "
                                                                 "WHERE IMPUTATION_ID IN (1, 2, 3)");
                            credit.Open();
                            db::Query fournisseur(&dm.MyConnection(), "SELECT ENGAGE_EN_COURS, SEUIL FROM FOURNISSEUR_TRAVAILLE_AVEC "
                                                                      "WHERE ETABLISSEMENT_ID = '0750001A' AND FOURNISSEUR_ID = 7");
                            fournisseur.Open();
                            db::Run(dm.MyConnection(),
                                    "INSERT INTO ENGAGEMENTS (ENGAGEMENT_ID, ETABLISSEMENT_ID, NUMERO, FOURNISSEUR_ID) "
                                    "VALUES (:ID, '0750001A', :NUMERO, 7)",
                                    {{"ID", id}, {"NUMERO", QStringLiteral("B%1").arg(id)}});
                            for (int ligne = 1; ligne <= 3; ++ligne)
                                db::Run(dm.MyConnection(),
                                        "INSERT INTO ENGAGEMENT_IMPUTE (ENGAGEMENT_ID, IMPUTATION_ID, MONTANT, MONTANT_DISPONIBLE) "
                                        "VALUES (:ID, :IMPUTATION, 10, 10)",
                                        {{"ID", id}, {"IMPUTATION", ligne}});
                        });
                        refusees += tentatives - (r.issue == IssueSauvegarde::Sauvee ? 1 : 0);
                        if (r.issue == IssueSauvegarde::Sauvee) ++sauvees;
                        else ++abandonnees;
                    } catch (const std::exception&) {  // a row wait timed out
                        ++erreurs;
                        refusees += tentatives;
                    }
                }
            });
        for (auto& t : postes) t.join();
        const double s = seconds(timer);
        db::Query q(admin.get(), "SELECT (SELECT ENGAGE_EN_COURS FROM FOURNISSEUR_TRAVAILLE_AVEC WHERE FOURNISSEUR_ID = 7), "
                                 "(SELECT SUM(ENGAGEMENTS_EN_COURS) FROM IMPUTATIONS), "
                                 "(SELECT SUM(MONTANT_DISPONIBLE) FROM ENGAGEMENT_IMPUTE)");
        q.Open();
        std::printf("%s: %d workstations x %d saves on one supplier: %.1f saves/s, %d saved, %d gave up (\"Sauvegarde "
                    "impossible\"), %d other errors, %d attempts refused; supplier %s, budget lines %s, lines %s\n",
                    nom, kPostes, kSauvegardes, sauvees / s, sauvees.load(), abandonnees.load(), erreurs.load(), refusees.load(),
                    qPrintable(q.Fields(0).AsString()), qPrintable(q.Fields(1).AsString()), qPrintable(q.Fields(2).AsString()));
        std::printf("TIME %s %.3f\n", nom, s);
};
    run("supplier-saves-6x20", 1000);
    // The same saves with the supplier's row journalled as it was before: every move of its amounts a
    // change like a user's.
    admin->Execute("DROP TRIGGER jrn_fournisseur_travaille_avec_ai");
    admin->Execute("DROP TRIGGER jrn_fournisseur_travaille_avec_au");
    admin->Execute("DROP TRIGGER jrn_fournisseur_travaille_avec_ad");
    schema::JournalTable(*admin, "FOURNISSEUR_TRAVAILLE_AVEC", {"ETABLISSEMENT_ID", "NUMERO"});
    run("supplier-saves-6x20-counters-as-changes", 5000);
    return 0;
}
