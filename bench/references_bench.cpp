// Pilvo's domains and activities lists of an establishment with 2 000 activities and 200 domains:
// time from opening each window (its shared reference module, the snapshot refresh, the read of the
// list and the "is it used" reads of the current row) to its first painted screen, then a change of
// the activities' selection. Budget lines use a quarter of the activities. Run through scripts/bench
// (QT_QPA_PLATFORM=offscreen).
//   Prints TIME references-domains-open <s>, TIME references-activities-open <s> and
//   TIME references-activities-selection <s>.
#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>

#include "bench_support.h"
#include "db/testing/test_database.h"
#include "framework/establishments.h"
#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "pilvo/references/ui/reference_windows.h"

using namespace qor;

namespace {

template <class T>
double ouvrir(std::unique_ptr<T>& w) {
    QElapsedTimer t;
    t.start();
    w = std::make_unique<T>();
    w->SetFormMode(fmReadWrite);
    w->SetVisuOptions(voSelectionner | voAtteindre);
    w->resize(1000, 700);
    w->show();
    QCoreApplication::processEvents();
    w->DBGrid_VisuListe->viewport()->repaint();
    return bench::Secondes(t);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    auto& tdb = qor::testing::TestDatabase::Instance();
    auto admin = tdb.ConnectAdmin();
    admin->Execute("USE `" + tdb.Name() + "`");
    admin->Execute("INSERT INTO ETABLISSEMENTS (ETABLISSEMENT_ID, ETAB_ID, AGENCE_ID, PATRONYME, COMPTA_BUD, TYPE_STRUCTURE) "
                   "VALUES ('0750001A', 1, '0750001A', 'LYCEE', 'O', 1)");
    admin->Execute("INSERT INTO SERVICES_REFERENCES (SERVICE_REFERENCE_ID, ETABLISSEMENT_ID, CODE, TYPE_SERVICE) "
                   "VALUES (1, '0750001A', 'AP', 'G')");
    admin->Execute("INSERT INTO SERVICES (SERVICE_ID, SERVICE_REFERENCE_ID, UTILISATION) VALUES (1, 1, 'D')");
    admin->Execute("INSERT INTO DOMAINES (DOMAINE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, PREDEFINI) "
                   "SELECT seq, '0750001A', CONCAT('D', LPAD(seq, 4, '0')), CONCAT('Domaine ', seq), "
                   "IF(seq MOD 10 = 0, 'O', 'N') FROM seq_1_to_200");
    admin->Execute("INSERT INTO ACTIVITES (ACTIVITE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, SUBDIVISION, PREDEFINI) "
                   "SELECT seq, '0750001A', CONCAT(seq MOD 3, 'A', LPAD(seq, 5, '0')), CONCAT('Activité ', seq), 'N', "
                   "IF(seq MOD 7 = 0, 'O', 'N') FROM seq_1_to_2000");
    admin->Execute("INSERT INTO IMPUTATIONS (IMPUTATION_ID, SERVICE_ID, DOMAINE_ID, ACTIVITE_ID) "
                   "SELECT seq, 1, 1 + seq MOD 200, seq * 4 FROM seq_1_to_500");
    admin->Execute("ANALYZE TABLE DOMAINES, ACTIVITES, IMPUTATIONS");
    qor::bench::PurgerJournalPreparation(*admin);

    // The lists find the session through the program's globals (the main data module, the establishment).
    bench::SessionPilvo session(tdb);

    std::unique_ptr<pilvo::references::TfrmVisuDomaines> domaines;
    const double d = ouvrir(domaines);
    std::printf("domains list (200), first screen: %.3f s, %d rows\n", d, domaines->Module().QueryDomaines.RecordCount());
    std::unique_ptr<pilvo::references::TfrmVisuActivites> activites;
    const double a = ouvrir(activites);
    std::printf("activities list (2 000), first screen: %.3f s, %d rows\n", a,
                activites->Module().QueryActivites.RecordCount());
    QElapsedTimer t;
    t.start();
    activites->cbSelection->setCurrentIndex(2);
    QCoreApplication::processEvents();
    const double s = bench::Secondes(t);
    std::printf("activities selection \"Liée à l'Etat\": %.3f s, %d rows\n", s,
                activites->Module().QueryActivites.RecordCount());
    std::printf("TIME references-domains-open %.3f\n", d);
    std::printf("TIME references-activities-open %.3f\n", a);
    std::printf("TIME references-activities-selection %.3f\n", s);
    activites.reset();
    domaines.reset();
    return 0;
}
