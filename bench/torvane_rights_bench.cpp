// The users-and-profiles window on a large agency: 2 000 users and 200 establishments (each user
// with accesses to five of them, a tenth with a cash-office authorisation). Times the window's
// opening (profiles, users, the first user's lists), ">>" for a user without access (200 accesses in
// one transaction, lists read again), and the users report rendered to PDF. Run through scripts/bench
// (QT_QPA_PLATFORM=offscreen).
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

#include "bench_support.h"
#include "db/testing/test_database.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/password.h"
#include "platform/report/report_output.h"
#include "torvane/rights/profiles.h"
#include "torvane/rights/ui/users_profiles_window.h"
#include "torvane/shell/torvane_program.h"

using namespace qor;

namespace {
// Reading leaves the timer running, so two calls without a restart between them give cumulative
// times.
double seconds(const QElapsedTimer& t) { return static_cast<double>(t.nsecsElapsed()) / 1e9; }
}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    setCurrentProgram(torvane::Program());
    auto& tdb = qor::testing::TestDatabase::Instance();
    auto c = tdb.ConnectApp();
    // Hashed once and bound to every inserted user, so preparation pays for one hash and not 2
    // 000.
    const QString hash = HashPassword(QStringLiteral("bienvenue"));
    c->Execute(QStringLiteral("INSERT IGNORE INTO CONSTANTES (CONSTANTES_ID, ANNEE_EXERCICE) VALUES (1, 2018)"));
    // ETAB_ID is the number inside the text key: seq 7 gives 'E0000007' and 7. Odd numbers get
    // COMPTA_GENE 'O'. The REGIES rows below reuse the same number as their id.
    c->Execute(QStringLiteral("INSERT INTO ETABLISSEMENTS (ETABLISSEMENT_ID, ETAB_ID, PATRONYME, COMPTA_BUD, COMPTA_GENE) "
                              "SELECT CONCAT('E', LPAD(seq, 7, '0')), seq, CONCAT('ETABLISSEMENT ', seq), 'O', "
                              "IF(seq MOD 2, 'O', 'N') FROM seq_1_to_200"));
    c->Execute(QStringLiteral("INSERT INTO REGIES (VAVUV_ID, ETABLISSEMENT_ID, REGISSEUR) SELECT seq, "
                              "CONCAT('E', LPAD(seq, 7, '0')), CONCAT('REGISSEUR ', seq) FROM seq_1_to_200"));
    c->Execute(QStringLiteral("INSERT INTO PROFILS (PROFIL_ID, LIBELLE) SELECT seq, CONCAT('Profil ', seq) FROM seq_1_to_20"));
    c->Execute(QStringLiteral("INSERT INTO DONNE_ACCES (PROFIL_ID, LIGNE_MENU_ID, NIVEAU_ACCES) SELECT P.PROFIL_ID, "
                              "L.LIGNE_MENU_ID, P.PROFIL_ID MOD 2 FROM PROFILS P JOIN LIGNES_MENUS L ON "
                              "(L.LIGNE_MENU_ID + P.PROFIL_ID) MOD 3 = 0"));
    db::Query u(c.get(), QStringLiteral("INSERT INTO UTILISATEURS (UTILISATEUR_ID, NOM, MOT_DE_PASSE) SELECT seq, "
                                        "CONCAT('UTILISATEUR', LPAD(seq, 5, '0')), :h FROM seq_1_to_2000"));
    u.ParamByName(QStringLiteral("h")).SetAsString(hash);
    u.ExecSQL();
    c->Execute(QStringLiteral("INSERT INTO RESTRICTIONS_REGIES (RESTRICTION_VAVUV_ID) SELECT seq FROM seq_1_to_200"));
    c->Execute(QStringLiteral("INSERT INTO PROFILS_POUR_REGIES (RESTRICTION_VAVUV_ID, VAVUV_ID) SELECT seq, seq FROM seq_1_to_200"));
    // Users 2..2000 (the first one has none, for ">>").
    c->Execute(QStringLiteral("INSERT INTO ACCEDE (UTILISATEUR_ID, ETABLISSEMENT_ID, PROFIL_ID, RESTRICTION_VAVUV_ID) "
                              "SELECT U.seq, CONCAT('E', LPAD(1 + (U.seq * 7 + K.seq * 37) MOD 200, 7, '0')), 1 + U.seq MOD 20, "
                              "IF(U.seq MOD 10 = 0 AND K.seq = 0, 1 + (U.seq * 7) MOD 200, NULL) "
                              "FROM seq_2_to_2000 U CROSS JOIN seq_0_to_4 K"));
    // A restriction may stay only on the establishment that bears its number. Comparing it with
    // ETAB_ID works because restrictions, REGIES rows and establishments all run from 1 to 200 in
    // step: user 10 has E0000071 and restriction 71.
    c->Execute(QStringLiteral("UPDATE ACCEDE A JOIN ETABLISSEMENTS E ON E.ETABLISSEMENT_ID = A.ETABLISSEMENT_ID SET "
                              "A.RESTRICTION_VAVUV_ID = NULL WHERE A.RESTRICTION_VAVUV_ID IS NOT NULL AND "
                              "A.RESTRICTION_VAVUV_ID <> E.ETAB_ID"));
    qor::bench::PurgerJournalPreparation(*c);

    TdmMain dm;
    dm.SetLockName(QStringLiteral("qor_journal_") + tdb.Name());
    dm.OpenConnection(tdb.AppParams());
    // The pointer refers to a local object, so it is cleared at the end of main, before dm is
    // destroyed.
    SetDmMain(&dm);
    ScriptedMessageDialog messages;
    ScopedMessageDialog scope(messages);

    QElapsedTimer t;
    {
        // The reads the opening makes, alone.
        torvane::rights::TdmProfils lecture(dm, SessionContext{});
        t.start();
        const auto users = lecture.RemplirListeUsers(0, QStringLiteral("-1"));
        std::printf("  the user list read alone (%zu users): %.3f s\n", users.size(), seconds(t));
    }
    // Both window figures count from here: "built" is a part of the opening time printed after it,
    // not to be added to it.
    t.restart();
    auto w = std::make_unique<torvane::rights::TfrmVisuProfils>();
    w->SetFormMode(fmReadWrite);
    w->SetVisuOptions(voSelectionner);
    std::printf("  built: %.3f s\n", seconds(t));
    w->resize(1100, 700);
    w->show();
    // show() leaves layout and painting to the event loop. Without this call the opening time
    // would miss them.
    QCoreApplication::processEvents();
    std::printf("users-and-profiles window opened on %d users: %.3f s\n", w->tsUsers->count(), seconds(t));
    std::printf("TIME torvane_rights_open %.3f\n", seconds(t));

    // The choice is made before the timer restarts, so reading this user's lists for the selection
    // is not charged to ">>".
    w->ChoisirUser(0);
    t.restart();
    w->DonnerAcces(true);
    QCoreApplication::processEvents();
    std::printf("\">>\": %lld accesses given: %.3f s\n",
                static_cast<long long>(w->Module().tqEtabAccessibles.RecordCount()), seconds(t));
    std::printf("TIME torvane_rights_give_all %.3f\n", seconds(t));

    QTemporaryDir dossier;
    // Must come before Print(), so that the report goes into the temporary directory, where the
    // file is looked for afterwards.
    report::setHeadless(report::HeadlessSettings{dossier.path(), true});
    t.restart();
    w->Print();
    const QStringList pdfs = QDir(dossier.path()).entryList({QStringLiteral("*.pdf")});
    // pdfs[0] is read only when the list holds a file; an empty list prints "none" and 0 bytes.
    // The time includes the directory listing.
    std::printf("users report to PDF (%s, %lld bytes): %.3f s\n", pdfs.isEmpty() ? "none" : "written",
                pdfs.isEmpty() ? 0LL : static_cast<long long>(QFileInfo(dossier.filePath(pdfs[0])).size()), seconds(t));
    std::printf("TIME torvane_rights_report_pdf %.3f\n", seconds(t));
    // The window goes first, while the data module is still open and registered.
    w.reset();
    SetDmMain(nullptr);
    // The exit code depends on the PDF alone; slow timings do not make the run fail.
    return pdfs.isEmpty() ? 1 : 0;
}
