// Edition of a large general journal. Run through scripts/bench.
//   10 000 validated entries (20 000 lines) wait for a journal; one edition numbers them, stamps
//   them and prints the journal to PDF (headless preview), committing on printing completed. The
//   time of the whole edition, of the rendering alone, and the page count.
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdio>

#include "db/testing/test_database.h"
#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "ledrin/ledger/general_journal.h"
#include "platform/report/document.h"
#include "platform/report/report_output.h"

using namespace qor::ledrin::ledger;

using namespace qor;

namespace {

// The order matters: the procedure is called for an establishment already inserted, and the lines
// look up their accounts by number, so they come after it.
void preparer(db::Connection& admin) {
    admin.Execute(
        "INSERT INTO CONSTANTES (CONSTANTES_ID, EXPRESSION_EURO_ID, NOMENCLATURE_REFERENCE, ANNEE_EXERCICE, "
        "NB_DECIMALES) VALUES (1, 'E', 'O', 2018, 2)");
    admin.Execute(
        "INSERT INTO ETABLISSEMENTS (ETABLISSEMENT_ID, ETAB_ID, AGENCE_ID, PATRONYME, COMPTA_GENE, "
        "TYPE_STRUCTURE) "
        "VALUES ('0750001A', 1, '0750001A', 'LYCEE', 'O', 1)");
    admin.Execute("CALL creer_comptes_cg('0750001A', 1)");
    // Numbers run from 1 to 10 000 and dates from 1 January to 30 May 2018, before the working
    // date of 15 June set in the main function.
    admin.Execute(
        "INSERT INTO ECRITURES (ECRITURE_ID, ETABLISSEMENT_ID, VALEURS, NUMERO_BROUILLARD, NUMERO_ECRITURE, "
        "DATE_VALIDATION, ORIGINE) SELECT 1000000000 + seq, '0750001A', 'G', 0, seq, "
        "'2018-01-01' + INTERVAL (seq MOD 150) DAY, 'OC' FROM seq_1_to_10000");
    // Line identifiers are 2000000000 + seq * 2 + %1, with 0 for the debit and 1 for the credit:
    // entry 1 has the lines ending in 2 and 3, entry 2 those ending in 4 and 5, so the two inserts
    // never collide.
    const QString lignes = QStringLiteral(
        "INSERT INTO LIGNES_ECRITURES (LIGNE_ECRITURE_ID, ECRITURE_ID, COMPTE_CG_ID, NUMERO_LIGNE, "
        "REFERENCE, DEBIT, CREDIT) "
        "SELECT 2000000000 + seq * 2 + %1, 1000000000 + seq, (SELECT COMPTE_CG_ID FROM COMPTES_CG WHERE "
        "NUMERO = '%2'), "
        "%3, CONCAT('PIECE ', seq), %4, %5 FROM seq_1_to_10000");
    // Each arg call fills the lowest marker left, and the last one fills %4 and %5 together. Debit
    // and credit use the same formula, so an entry balances; the 0.25 keeps the amount above zero
    // when seq is a multiple of 997.
    admin.Execute(lignes.arg(0).arg("6064").arg(1).arg("seq MOD 997 + 0.25", "NULL"));
    admin.Execute(lignes.arg(1).arg("4011").arg(2).arg("NULL", "seq MOD 997 + 0.25"));
}

}  // namespace

int main(int argc, char** argv) {
    // Must come before the application object, whose constructor chooses the platform plugin. A
    // value set by the caller is kept; an empty one counts as unset.
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    auto& tdb = qor::testing::TestDatabase::Instance();
    auto admin = tdb.ConnectAdmin();
    admin->Execute("USE `" + tdb.Name() + "`");
    preparer(*admin);
    // These globals are copied into the session further down. The copy is made once, so a later
    // change to a global would leave the two apart.
    AnneeExercice = 2018;
    NbDecimales = 2;
    DecimalesMonetaires = 2;
    DateTravail = QDate(2018, 6, 15);

    TdmMain dm;
    dm.OpenConnection(tdb.AppParams());
    // A failed run says why.
    dm.SetLog([](char, const QString& texte, const QString&) { std::fprintf(stderr, "%s\n", qPrintable(texte)); });
    SessionContext session =
        SessionContext::ForEstablishment(QStringLiteral("0750001A"), QStringLiteral("0750001A"), 1);
    session.anneeExercice = AnneeExercice;
    session.nbDecimales = NbDecimales;
    session.dateTravail = DateTravail;
    TdmJournal journal(dm, session);
    QTemporaryDir dossier;
    // The page header is read before the total timer starts and is not part of the edition's time.
    const TEntetePage entete = TEntetePage::Lire(dm.MyConnection(), QStringLiteral("0750001A"));
    // The workstation was working before: the journal rows the preparation wrote are purged by one
    // earlier start, not by the edition.
    {
        QElapsedTimer t;
        t.start();
        // Nothing is done between start and rollback, so the time printed is that of the pair
        // alone. It has to stay ahead of the total timer.
        dm.StartTrans(true);
        dm.Rollback();
        std::printf("purge of the preparation's journal rows by an earlier start: %.2f s\n",
                    static_cast<double>(t.nsecsElapsed()) / 1e9);
    }
    // Zero at the start because the callback that fills them may not run if the edition stops
    // early; the figures printed then stay defined.
    double rendu = 0, pdf = 0, liste = 0;
    int pages = 0;
    QElapsedTimer total;
    total.start();
    // Loads the waiting entries first: the total handed to the edition is asked of the same module
    // just after.
    journal.VoirListeEcrituresEnAttente(QLatin1Char('G'));
    liste = static_cast<double>(total.nsecsElapsed()) / 1e9;
    // The callback does the printing inside the edition, between its reading and its commit. It
    // writes its times into the locals captured by reference.
    const TResultatEdition r = journal.EditerJournal(
        QLatin1Char('G'), journal.TotalEnAttente(), true, entete, [&](report::Report& etat) {
            QElapsedTimer t;
            t.start();
            const auto doc = etat.render();
            rendu = static_cast<double>(t.nsecsElapsed()) / 1e9;
            pages = doc->pageCount();
            // Restarted so that the PDF time excludes the rendering. The document rendered above
            // is the one written out below.
            t.restart();
            // QOR_BENCH_OUT keeps the text dump and the PDF (to compare two builds' output).
            const QString garde = qEnvironmentVariable("QOR_BENCH_OUT");
            report::runHeadless(etat, *doc, {garde.isEmpty() ? dossier.path() : garde, true});
            pdf = static_cast<double>(t.nsecsElapsed()) / 1e9;
        });
    // The total timer has run through the list, the edition and the callback, so the partial times
    // are shares of this figure.
    const double secondes = static_cast<double>(total.nsecsElapsed()) / 1e9;
    std::printf(
        "journal n° %d of 10 000 entries (20 000 lines) edited to PDF: %.2f s (rendering %.2f s, %d pages), "
        "%s\n",
        r.numero, secondes, rendu, pages, r.issue == TIssueEdition::Imprime ? "committed" : "NOT committed");
    // The rest is found by subtraction: a total of 5.0 s with 0.5 for the list, 2.0 for rendering
    // and 1.5 for the PDF leaves 1.0 s.
    std::printf("of which: waiting list %.2f s, PDF written %.2f s, the rest (numbering, reading, commit) %.2f s\n",
                liste, pdf, secondes - liste - rendu - pdf);
    std::printf("TIME journal-1e4 %.3f\n", secondes);
    // Status 0 requires the edition to end as printed; the TIME line above appears in either case.
    return r.issue == TIssueEdition::Imprime ? 0 : 1;
}
