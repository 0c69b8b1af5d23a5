// The closing of a cash office: a day of 2 000 receipts validated (renumbering, entries, day, entry
// numbers, commit); a day of 25 000 receipts, whose general journal of 50 000 lines is then edited to
// PDF and extracted as XML and dBase; the operations of the cash account moved by them (20 000
// movements at least) listed; a closed receipts period of 20 000 receipts and 50 000 lines written
// as its REGREC set and zipped. Run through scripts/bench.
//   Prints TIME vavuv-validation-2000, vavuv-validation-25000, vavuv-journal-50000-pdf,
//   vavuv-journal-50000-xml, vavuv-journal-50000-dbf, vavuv-operations-compte-25000,
//   vavuv-transfert-regrec-20000 (seconds).
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdio>

#include "bench_support.h"
#include "replay_anchor.h"
#include "vavuv/closing/day_validation.h"
#include "vavuv/closing/general_journal.h"
#include "vavuv/closing/periodic_statements.h"
#include "vavuv/closing/transfer_history.h"
#include "vavuv/expenses/account_operations.h"
#include "vavuv/posting/tests/support_regies.h"
#include "platform/report/report.h"

using qor::bench::Secondes;
using namespace regies_test;
using namespace qor::vavuv::closing;

namespace {

// Fixed identifiers, shared by the inserts and the receipts that refer to them. `kRepas` + 1 is
// taken as well, by the second nature.
constexpr long long kNum = 993100001, kRepas = 993200011;

// Empties the cash office of its receipts, entries, days and journals. The order matters: lines
// carry no cash office of their own here and are found through their entry or receipt, so they
// must go before it, or the join would no longer find them.
void Vider() {
    const QString des = QStringLiteral("VAVUV_ID = %1").arg(kRegie);
    Sql(QStringLiteral("DELETE L FROM LIGNES_ECRITURES_REGIES L JOIN ECRITURES_REGIES E ON E.ECRITURE_VAVUV_ID = L.ECRITURE_VAVUV_ID "
                       "WHERE E.%1").arg(des));
    Sql(QStringLiteral("DELETE FROM ECRITURES_REGIES WHERE %1").arg(des));
    Sql(QStringLiteral("DELETE L FROM LIGNES_RECETTES_REGIES L JOIN RECETTES_REGIES R ON R.RECETTE_REGIE_ID = L.RECETTE_VAVUV_ID "
                       "WHERE R.%1").arg(des));
    Sql(QStringLiteral("DELETE FROM RECETTES_REGIES WHERE %1").arg(des));
    // The operations are detached from their day and journal before those rows are deleted. They
    // are not deleted by this function's own statements.
    Sql(QStringLiteral("UPDATE OPERATIONS_REGIES SET JOURNEE_ID = NULL, JOURNAL_GENERAL_VAVUV_ID = NULL WHERE %1").arg(des));
    Sql(QStringLiteral("DELETE FROM JOURNEES WHERE %1").arg(des));
    Sql(QStringLiteral("DELETE FROM JOURNAUX_GENERAUX_REGIES WHERE %1").arg(des));
    ViderRegies();
}

// `n` pending receipts in cash, each of two lines (meals on 700, in two natures), numbered after `debut`.
void Recettes(int n, long long debut) {
    // The recursive query below needs one iteration for each receipt, and MariaDB stops at this
    // limit, so it must stay above `n`. It holds for the session only.
    Sql("SET SESSION max_recursive_iterations = 1000000");
    // Operations are numbered from 994000000 + `debut` + 1. The second call must therefore start
    // after the first: 2 000 receipts from 0 take up to 994002000, and `debut` = 2000 goes on at
    // 994002001.
    Sql(QStringLiteral("INSERT INTO OPERATIONS_REGIES (OPERATION_VAVUV_ID, VAVUV_ID, MOYEN_REGLEMENT_VAVUV_ID) WITH RECURSIVE S(I) AS "
                       "(SELECT 1 UNION ALL SELECT I + 1 FROM S WHERE I < %1) SELECT 994000000 + %2 + I, %3, %4 FROM S")
            .arg(n).arg(debut).arg(kRegie).arg(kNum));
    // The new operations are recognised by their missing day, here and in the two inserts that
    // follow. Receipts of an earlier call must have been validated first, otherwise they would be
    // picked up and inserted a second time.
    Sql(QStringLiteral("INSERT INTO TYPE_OP_REG (OPERATION_VAVUV_ID, OPERATION_VAVUV_REFERENCE_ID, GROUPE_OPERATION_VAVUV_REF_ID) "
                       "SELECT OPERATION_VAVUV_ID, 100, 10 FROM OPERATIONS_REGIES WHERE VAVUV_ID = %1 AND JOURNEE_ID IS NULL")
            .arg(kRegie));
    // The receipt takes its operation's identifier. Its number is kept above one million until the
    // validation renumbers it: operation 994000001 gives 1000001.
    Sql(QStringLiteral("INSERT INTO RECETTES_REGIES (RECETTE_REGIE_ID, OPERATION_VAVUV_ID, VAVUV_ID, NUMERO, MONTANT, TIREUR, "
                       "DATE_RECETTE, MOYEN_REGLEMENT_VAVUV_ID) SELECT OPERATION_VAVUV_ID, OPERATION_VAVUV_ID, %1, "
                       "OPERATION_VAVUV_ID - 994000000 + 1000000, 12.5, 'ELEVE', '2018-06-15', %2 FROM OPERATIONS_REGIES "
                       "WHERE VAVUV_ID = %1 AND JOURNEE_ID IS NULL").arg(kRegie).arg(kNum));
    // Two lines of 6.25 add up to the receipt's 12.5. Doubling the receipt's identifier and adding
    // 0 or 1 keeps the line identifiers distinct from one receipt to the next.
    for (int k = 0; k < 2; ++k)
        Sql(QStringLiteral("INSERT INTO LIGNES_RECETTES_REGIES (LIGNE_RECETTE_VAVUV_ID, RECETTE_VAVUV_ID, NATURE_RECETTE_VAVUV_ID, MONTANT) "
                           "SELECT RECETTE_REGIE_ID * 2 + %1, RECETTE_REGIE_ID, %2, 6.25 FROM RECETTES_REGIES R JOIN OPERATIONS_REGIES O "
                           "ON O.OPERATION_VAVUV_ID = R.OPERATION_VAVUV_ID WHERE R.VAVUV_ID = %3 AND O.JOURNEE_ID IS NULL")
                .arg(k).arg(kRepas + k).arg(kRegie));
}

// A closed receipts period of `n` receipts numbered from 1, the first half of three lines and the
// others of two (2.5 × n lines), on one validated day; the period's id.
long long PeriodeClose(int n) {
    Sql("SET SESSION max_recursive_iterations = 1000000");
    // The period is written first, then the day that names it, then the operations that name the
    // day.
    Sql(QStringLiteral("INSERT INTO PERIODES_RECETTES (PERIODE_RECETTE_ID, VAVUV_ID, NUMERO_PERIODE, DATE_PERIODE) VALUES "
                       "(995100002, %1, 1, '2018-06-15 18:00:00')").arg(kRegie));
    Sql(QStringLiteral("INSERT INTO JOURNEES (JOURNEE_ID, VAVUV_ID, NUMERO_JOURNEE, DATE_JOURNEE, PERIODE_RECETTE_ID) VALUES "
                       "(995100001, %1, 1, '2018-06-15 17:00:00', 995100002)").arg(kRegie));
    // Written with their day already set, as validated operations, without going through the
    // validation. The last digits of the identifier serve as the receipt's number below.
    Sql(QStringLiteral("INSERT INTO OPERATIONS_REGIES (OPERATION_VAVUV_ID, VAVUV_ID, MOYEN_REGLEMENT_VAVUV_ID, JOURNEE_ID) WITH "
                       "RECURSIVE S(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM S WHERE I < %1) SELECT 995000000 + I, %2, %3, "
                       "995100001 FROM S").arg(n).arg(kRegie).arg(kNum));
    // The amount must equal the sum of the lines written next: 6.25 + 6.25 + 5 = 17.5 for the
    // first half, 6.25 + 6.25 = 12.5 for the rest.
    Sql(QStringLiteral("INSERT INTO RECETTES_REGIES (RECETTE_REGIE_ID, OPERATION_VAVUV_ID, VAVUV_ID, NUMERO, MONTANT, TIREUR, "
                       "DATE_RECETTE, MOYEN_REGLEMENT_VAVUV_ID) SELECT OPERATION_VAVUV_ID, OPERATION_VAVUV_ID, %1, "
                       "OPERATION_VAVUV_ID - 995000000, IF(OPERATION_VAVUV_ID - 995000000 <= %3, 17.5, 12.5), 'ELEVE', "
                       "'2018-06-15', %2 FROM OPERATIONS_REGIES WHERE OPERATION_VAVUV_ID > 995000000 AND VAVUV_ID = %1")
            .arg(kRegie).arg(kNum).arg(n / 2));
    // The first two passes write a line for each receipt and the third only for the first half:
    // for 20 000 receipts, 20 000 + 20 000 + 10 000 = 50 000 lines. The third line goes back to
    // the first nature, and the lines of one receipt share its receivable number.
    for (int k = 0; k < 3; ++k)
        Sql(QStringLiteral("INSERT INTO LIGNES_RECETTES_REGIES (LIGNE_RECETTE_VAVUV_ID, RECETTE_VAVUV_ID, NATURE_RECETTE_VAVUV_ID, "
                           "MONTANT, NUMERO_CREANCE) SELECT RECETTE_REGIE_ID * 3 + %1, RECETTE_REGIE_ID, %2, IF(%1 = 2, 5, 6.25), "
                           "CONCAT('18CB20000', LPAD(NUMERO, 4, '0')) FROM RECETTES_REGIES WHERE VAVUV_ID = %3 AND "
                           "RECETTE_REGIE_ID > 995000000 AND (%1 < 2 OR NUMERO <= %4)")
                .arg(k).arg(kRepas + (k % 2)).arg(kRegie).arg(n / 2));
    // A fixed identifier: a second period can be written only after `ViderPeriode`.
    return 995100002;
}

// Undoes `PeriodeClose`, from the lines up to the period, which nothing refers to any more once
// its day is gone. The operations are only detached from the day; `Vider`, called next, does not
// touch PERIODES_RECETTES.
void ViderPeriode() {
    Sql(QStringLiteral("DELETE L FROM LIGNES_RECETTES_REGIES L JOIN RECETTES_REGIES R ON R.RECETTE_REGIE_ID = L.RECETTE_VAVUV_ID "
                       "WHERE R.VAVUV_ID = %1").arg(kRegie));
    Sql(QStringLiteral("DELETE FROM RECETTES_REGIES WHERE VAVUV_ID = %1").arg(kRegie));
    Sql(QStringLiteral("UPDATE OPERATIONS_REGIES SET JOURNEE_ID = NULL WHERE VAVUV_ID = %1").arg(kRegie));
    Sql(QStringLiteral("DELETE FROM JOURNEES WHERE VAVUV_ID = %1").arg(kRegie));
    Sql(QStringLiteral("DELETE FROM PERIODES_RECETTES WHERE VAVUV_ID = %1").arg(kRegie));
}

// Builds a new assistant for each validation and counts its construction in the time. `Preparer`
// must come before `Terminer`.
double Valider(TdmMain& dm) {
    QElapsedTimer t;
    t.start();
    TdmAssistantValiJournee v(dm, Contexte(), Regie());
    v.Preparer();
    v.Terminer();
    return Secondes(t);
}

}  // namespace

int main(int argc, char** argv) {
    // Unbuffered, so that each time is out as soon as it is measured and is kept if a later step
    // stops the program.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    // Printing the journal to PDF needs Qt's fonts, which a QCoreApplication alone does not
    // provide.
    QGuiApplication app(argc, argv);
    setCurrentProgram(qor::vavuv::Program());
    // Clears what an interrupted run may have left under the same fixed identifiers, which would
    // make the inserts fail.
    Vider();
    CreerRegie();
    // Cash is tied to account 531, the one whose operations are listed further on.
    Sql(QStringLiteral("INSERT INTO MOYENS_REGLEMENTS_REGIES (MOYEN_REGLEMENT_VAVUV_ID, VAVUV_ID, VAVUV_RECETTE_ID, VAVUV_COMPTE_ID, "
                       "MOYEN_REGLEMENT_REFERENCE_ID, CODE, LIBELLE) VALUES (%1, %2, %2, %3, 'NUMER', 'NUM', 'Numéraire')")
            .arg(kNum).arg(kRegie).arg(Compte(531)));
    Sql(QStringLiteral("INSERT INTO NATURES_RECETTES_REGIES (NATURE_RECETTE_VAVUV_ID, VAVUV_ID, VAVUV_COMPTE_ID, CODE, LIBELLE) VALUES "
                       "(%1, %3, %4, 'REPAS', 'Repas'), (%2, %3, %4, 'CANT', 'Cantine')")
            .arg(kRepas).arg(kRepas + 1).arg(kRegie).arg(Compte(700)));
    Poste poste;
    Recettes(2000, 0);
    std::printf("TIME vavuv-validation-2000 %.3f\n", Valider(*poste.dm));
    // Starts after the 2 000 receipts already validated, so that the identifiers do not collide.
    Recettes(25000, 2000);
    {
        // The same rows written set-based in one journalled transaction.
        auto admin = qor::testing::TestDatabase::Instance().ConnectAdminOnBase();
        // Built before the validation, so that its construction is not timed, and used by
        // `Mesurer` afterwards.
        auto rejeu = std::make_unique<qor::bench::RejeuEnsembliste>(*admin);
        const long long questions = qor::bench::StatutSession(poste.dm->MyConnection(), "Questions");
        qor::bench::ProfilSession profil(poste.dm->MyConnection());
        // `Valider` reads its own clock before returning, so neither the profile's printing nor
        // the statement counts enter this time.
        const double validation = Valider(*poste.dm);
        profil.Imprimer("vavuv-validation-25000", 25000);
        std::printf("TIME vavuv-validation-25000 %.3f\n", validation);
        // The difference between the two readings gives the statements sent on this connection
        // since the first one.
        rejeu->Mesurer(*poste.dm, "vavuv-validation-25000", validation,
                       qor::bench::StatutSession(poste.dm->MyConnection(), "Questions") - questions);
    }
    QTemporaryDir dossier;
    {
        TdmJournal j(*poste.dm, Contexte(), Regie());
        QElapsedTimer t;
        t.start();
        // The callback receives the finished report and prints it to PDF, so the time covers both
        // the edition and the printing.
        const TResultatEdition r = j.Editer(true, [&](qor::report::Report& rep) { rep.printToPdf(dossier.filePath("j.pdf")); });
        std::printf("TIME vavuv-journal-50000-pdf %.3f (journal %d, %s)\n", Secondes(t), r.numero,
                    qPrintable(r.total.toString(2)));
        // The lines are read once, between two timings, and serve both extractions: the XML and
        // dBase figures cover the writing alone.
        const auto lignes = j.Liste(TSelection::Tout);
        t.restart();
        j.ExtraireXml(dossier.filePath("j.xml"), lignes);
        std::printf("TIME vavuv-journal-50000-xml %.3f (%zu lines)\n", Secondes(t), lignes.size());
        t.restart();
        j.ExtraireDbf(dossier.filePath("j.dbf"), lignes);
        std::printf("TIME vavuv-journal-50000-dbf %.3f\n", Secondes(t));
    }
    {
        qor::vavuv::expenses::TdmVisuOperationsCompte o(*poste.dm, Contexte(), Regie());
        QElapsedTimer t;
        t.start();
        const auto rangs = o.ChargerOperations(Compte(531));
        std::printf("TIME vavuv-operations-compte-25000 %.3f (%zu rows)\n", Secondes(t), rangs.size());
    }
    // The transfer starts from an empty cash office. This also removes the cash office itself,
    // which is why it is created again below with its means and natures.
    Vider();
    {
        // The set of a period of 20 000 receipts and 50 000 lines, written and zipped.
        CreerRegie();
        Sql(QStringLiteral("INSERT INTO MOYENS_REGLEMENTS_REGIES (MOYEN_REGLEMENT_VAVUV_ID, VAVUV_ID, VAVUV_RECETTE_ID, VAVUV_COMPTE_ID, "
                           "MOYEN_REGLEMENT_REFERENCE_ID, CODE, LIBELLE) VALUES (%1, %2, %2, %3, 'NUMER', 'NUM', 'Numéraire')")
                .arg(kNum).arg(kRegie).arg(Compte(531)));
        Sql(QStringLiteral("INSERT INTO NATURES_RECETTES_REGIES (NATURE_RECETTE_VAVUV_ID, VAVUV_ID, VAVUV_COMPTE_ID, CODE, LIBELLE) "
                           "VALUES (%1, %3, %4, 'REPAS', 'Repas'), (%2, %3, %4, 'CANT', 'Cantine')")
                .arg(kRepas).arg(kRepas + 1).arg(kRegie).arg(Compte(700)));
        // Prepared before the clock starts: only the transfer is timed.
        const long long periode = PeriodeClose(20000);
        QTemporaryDir envoi, travail;
        TdmHistoTransfert h(*poste.dm, Contexte(), Regie());
        // The working directory is set before the transfer and kept apart from the one that
        // receives the set.
        h.SetDossierTravail(travail.path());
        QElapsedTimer t;
        t.start();
        // A failure shows in the printed line, where the transfer's last message takes the place
        // of "sent"; the cleaning below still runs.
        const bool fait = h.EffectuerTransfert(periode, cpRecettes, true, envoi.path());
        std::printf("TIME vavuv-transfert-regrec-20000 %.3f (%s, %lld lines)\n", Secondes(t),
                    fait ? "sent" : qPrintable(h.DernierMessage()),
                    Entier(QStringLiteral("SELECT COUNT(*) FROM LIGNES_RECETTES_REGIES L JOIN RECETTES_REGIES R ON "
                                          "R.RECETTE_REGIE_ID = L.RECETTE_VAVUV_ID WHERE R.VAVUV_ID = %1").arg(kRegie)));
        // Must come before `Vider`, which deletes the days but not the period they belong to.
        ViderPeriode();
        Vider();
    }
    return 0;
}
