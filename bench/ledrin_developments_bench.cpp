// The balance developments of a large establishment: the developments list over 5 000 accounts and
// 100 000 development lines (both tabs, the development check run first as at every refresh), the
// carry-over set of 50 000 lines written and zipped, then checked and received in the next year, and
// 2 000 statements printed to PDF. Run through scripts/bench. Prints TIME <name> <seconds>.
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdio>

#include "bench_support.h"
#include "db/testing/test_database.h"
#include "framework/main_data_module.h"
#include "framework/program_description.h"
#include "ledrin/closing/developments/balance_developments.h"
#include "ledrin/closing/developments/carry_over.h"
#include "ledrin/shell/ledrin_program.h"
#include "platform/report/document.h"
#include "platform/report/report.h"
#include "platform/report/report_output.h"

using namespace qor;
using namespace qor::ledrin::developments;

namespace {
// Runs f once and gives its wall time in seconds. f returns nothing, so callers bring results out
// through captured references. It serves the steps that write or use up their data, where a second
// run would not start from the same state.
double Duree(const std::function<void()>& f) {
    QElapsedTimer t;
    t.start();
    f();
    return static_cast<double>(t.nsecsElapsed()) / 1e9;
}
}  // namespace

// Builds one data set and cuts it down as it goes: the lists read it whole, the set is sent from
// half the lines, the tables are emptied and refilled by the reception, and the statements print
// what is left of that. Each stage depends on the state left by the one before, so they cannot be
// reordered freely.
int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    setCurrentProgram(ledrin::Program());
    auto& tdb = qor::testing::TestDatabase::Instance();
    auto admin = tdb.ConnectAdmin();
    // The statements below name their tables without a schema, so the connection needs its default
    // base first.
    admin->Execute(QStringLiteral("USE `%1`").arg(tdb.Name()));
    admin->Execute(
        "INSERT INTO ETABLISSEMENTS (ETABLISSEMENT_ID, ETAB_ID, AGENCE_ID, PATRONYME, COMPTA_GENE, TYPE_STRUCTURE) "
        "VALUES ('0750001A', 1, '0750001A', 'LYCEE', 'O', 1)");
    // Accounts 1 to 5 000 on one ZJUST reference account (numbered as it, so that the set is taken
    // over as it is), 5 001 the counterpart.
    admin->Execute("INSERT INTO COMPTES_REFERENCES_PLAN (COMPTE_REFERENCE_ID, NUMERO, LIBELLE) VALUES (900001, '99990', 'Dev')");
    admin->Execute("INSERT INTO AUTORISE_COMPTE (COMPTE_REFERENCE_ID, AUTORISATION_ID) VALUES (900001, 'ZJUST')");
    // Account 1 gets number 400001 and account 5000 gets 405000, all on reference account 900001.
    // Account 5001 takes 58100 and has no reference account.
    admin->Execute(
        "INSERT INTO COMPTES_CG (COMPTE_CG_ID, ETABLISSEMENT_ID, COMPTE_REFERENCE_ID, NUMERO, LIBELLE, CLASSE) "
        "SELECT seq, '0750001A', IF(seq <= 5000, 900001, NULL), IF(seq <= 5000, CONCAT('4', LPAD(seq, 5, '0')), '58100'), "
        "CONCAT('Compte ', seq), IF(seq <= 5000, '4', '5') FROM seq_1_to_5001");
    admin->Execute("UPDATE COMPTES_REFERENCES_PLAN SET NUMERO = '99990' WHERE COMPTE_REFERENCE_ID = 900001");
    {
        // The block bounds the life of masse: it covers the entries, their lines and the
        // RecopierEcritures call, and ends before the developments are inserted.
        qor::bench::EnMasse masse(*admin, {QStringLiteral("ECRITURES"), QStringLiteral("LIGNES_ECRITURES")});
        admin->Execute(QStringLiteral("INSERT INTO ECRITURES (ECRITURE_ID, ETABLISSEMENT_ID, VALEURS, ORIGINE) "
                                      "SELECT seq, '0750001A', 'G', 'OC' FROM seq_1_to_5000"));
        // Each account 25,00 debit: twenty development lines of 1,25.
        qor::bench::InsererLignesEcritures(
            *admin, QStringLiteral("LIGNE_ECRITURE_ID, ECRITURE_ID, COMPTE_CG_ID, NUMERO_LIGNE, DEBIT, CREDIT"),
            QStringLiteral("SELECT seq, 1 + (seq - 1) DIV 2, IF(seq MOD 2 = 1, 1 + (seq - 1) DIV 2, 5001), 1 + (seq - 1) MOD 2, "
                           "IF(seq MOD 2 = 1, 25, NULL), IF(seq MOD 2 = 0, 25, NULL) FROM seq_1_to_10000"));
        qor::bench::RecopierEcritures(*admin);
    }
    // A development takes the id of its account, which lets the line insert below compute its
    // parent directly.
    admin->Execute("INSERT INTO DEVELOPPEMENTS (DEVELOPPEMENT_ID, COMPTE_CG_ID, EDITE, COMPTE_REFERENCE_ID, ETABLISSEMENT_ID) "
                   "SELECT seq, seq, 'N', 900001, '0750001A' FROM seq_1_to_5000");
    admin->Execute("INSERT INTO LIGNES_DEVELOPPEMENTS (LIGNE_DEVELOPPEMENT_ID, DEVELOPPEMENT_ID, ANNEE_EXERCICE, NUMERO, "
                   "LIBELLE, DEBIT, CREDIT) SELECT 10000000 + seq, 1 + (seq - 1) DIV 20, 2017, 1 + (seq - 1) MOD 20, "
                   "CONCAT('Facture ', seq), 1.25, 0 FROM seq_1_to_100000");
    // Refreshes the optimizer's statistics after the bulk inserts, so that the timed queries are
    // planned on the real table sizes.
    admin->Execute(QStringLiteral("ANALYZE TABLE LIGNES_ECRITURES, COMPTES_CG, DEVELOPPEMENTS, LIGNES_DEVELOPPEMENTS"));

    TdmMain dm;
    dm.OpenConnection(tdb.AppParams());
    SessionContext s = SessionContext::ForEstablishment(QStringLiteral("0750001A"), QStringLiteral("0750001A"), 1);
    s.anneeExercice = 2018;
    s.dateTravail = QDate(2018, 6, 15);
    s.exerciceCourant = false;
    TdmEtatDevSoldeCompte dev(dm, s, 1);
    std::size_t n = 0;
    // The lambda overwrites n at each run, so the printed count is that of the last run.
    const double saisie = qor::bench::Meilleur([&] { n = dev.SelectionnerComptes(OngletDev::Saisie).size(); });
    std::printf("TIME developments-list-5000-100000-entry-tab %.3f (%zu accounts)\n", saisie, n);
    const double document = qor::bench::Meilleur([&] { n = dev.SelectionnerComptes(OngletDev::Document).size(); });
    std::printf("TIME developments-list-5000-100000-document-tab %.3f (%zu accounts)\n", document, n);

    // The carry-over set: ten lines per account.
    admin->Execute("DELETE FROM LIGNES_DEVELOPPEMENTS WHERE NUMERO > 10");
    admin->Execute("UPDATE LIGNES_DEVELOPPEMENTS SET DEBIT = 2.5");
    // Three separate folders keep the working files, the zipped set and the files unpacked at
    // reception apart; the first also takes the PDF at the end.
    QTemporaryDir travail, envoi, recu;
    TdmDevSoldeReport report(dm, s, dev);
    bool envoye = false;
    const double envoiS = Duree([&] { envoye = report.Envoyer(travail.path(), envoi.path()); });
    std::printf("TIME developments-set-50000-send %.3f (%s)\n", envoiS, envoye ? "zipped" : "FAILED");
    // Once sent, the set exists only in the envoi folder. Both tables are emptied, lines before
    // their parents, so that the reception has to write everything again.
    admin->Execute("DELETE FROM LIGNES_DEVELOPPEMENTS");
    admin->Execute("DELETE FROM DEVELOPPEMENTS");
    // The receiving session is a copy that differs in the year and the current-year flag alone; it
    // needs its own modules, since the earlier ones were built on s.
    SessionContext suivant = s;
    suivant.anneeExercice = 2019;
    suivant.exerciceCourant = true;
    TdmEtatDevSoldeCompte devSuivant(dm, suivant, 1);
    TdmDevSoldeReport reception(dm, suivant, devSuivant);
    std::vector<LigneReceptionDev> lignes;
    // Checking and receiving are timed apart, and lignes carries the result of the first into the
    // second, so the check must run before Recuperer.
    const double controle = Duree([&] { lignes = reception.ControlerReception(envoi.path(), recu.path()); });
    std::printf("TIME developments-set-50000-check %.3f (%zu lines)\n", controle, lignes.size());
    ResultatRecuperation res;
    const double ecriture = Duree([&] { res = reception.Recuperer(lignes); });
    std::printf("TIME developments-set-50000-receive %.3f (%d developments, %d lines)\n", ecriture, res.developpements,
                res.lignes);

    // 2 000 statements.
    admin->Execute("DELETE L FROM LIGNES_DEVELOPPEMENTS L JOIN DEVELOPPEMENTS D ON D.DEVELOPPEMENT_ID = L.DEVELOPPEMENT_ID "
                   "JOIN COMPTES_CG C ON C.COMPTE_CG_ID = D.COMPTE_CG_ID WHERE C.COMPTE_CG_ID > 2000");
    admin->Execute("DELETE D FROM DEVELOPPEMENTS D WHERE D.COMPTE_CG_ID > 2000");
    TEntetePage entete;
    entete.etablissementId = s.etablissementId;
    entete.exercice = 2019;
    entete.dateTravail = suivant.dateTravail;
    entete.masqueMontant = QStringLiteral("0,.00");
    devSuivant.PremierePage = 1;
    int pages = 0;
    const double editer = Duree([&] {
        // Editer hands the report to this callback. The document is rendered once, then both
        // counted and written, so the time covers whatever Editer does, the layout and the PDF.
        devSuivant.Editer(false, entete, [&](report::Report& r) {
            const auto doc = r.render();
            pages = doc->pageCount();
            report::writePdf(*doc, travail.filePath(QStringLiteral("etats.pdf")));
        });
    });
    std::printf("TIME developments-2000-statements-pdf %.3f (%d pages)\n", editer, pages);
    return 0;
}
