// The online payments at a large college's scale, on the test base: 20 000 qualifying pupil
// receivables selected and written as the document sent; 5 000 payments read from a received
// document, checked, printed and recorded in one transaction; the pending list paged over 50 000
// receipts (first page and total). Run through scripts/bench.
//   Prints TIME online-<step> <s> and the counts; fails when a count or the books disagree.
#include <QElapsedTimer>
#include <QGuiApplication>
#include <cstdio>

#include "bench_support.h"
#include "db/books_check.h"
#include "db/testing/test_database.h"
#include "framework/main_data_module.h"
#include "ledrin/online_payments/online_reports.h"
#include "ledrin/online_payments/payments_received.h"
#include "ledrin/online_payments/pending_receipts.h"
#include "ledrin/online_payments/receivables_sent.h"
#include "ledrin/shell/ledrin_program.h"
#include "platform/report/document.h"

using namespace qor;
using namespace qor::ledrin::online_payments;

namespace {

// An expected count only: the rows come from the literal seq_1_to_20000 in the seeding SQL, so the
// two must change together.
constexpr int kCreances = 20000;
// Sets the size of the received document and the expected results. The 45 000 rows added later
// bring the pending list to 50 000, and that number is written out separately in the SQL and in
// the expected total.
constexpr int kPaiements = 5000;

// Seeds one establishment, one account open to online payment and 20 000 receivables with a
// version each, all on that account, neither on hold, archived nor cancelled, since main expects
// every one to be selected. Versions cycle through 25, 30, 35 and 40 (row 3 gives 40), so a
// payment of 12.50 stays below any of them.
void preparer(db::Connection& c) {
    const char* const sql[] = {
        "DELETE FROM CONSTANTES",
        "INSERT INTO CONSTANTES (CONSTANTES_ID, EXPRESSION_EURO_ID, ANNEE_EXERCICE, NB_DECIMALES) VALUES (1, 'E', 2018, 2)",
        "INSERT INTO AGENCES (AGENCE_ID) VALUES ('0750001A')",
        "INSERT INTO ETABLISSEMENTS (ETABLISSEMENT_ID, ETAB_ID, AGENCE_ID, PATRONYME, COMPTA_GENE, TELEPAIEMENT) VALUES "
        "('0750001A', 1, '0750001A', 'LYCEE DU BANC', 'O', 'O')",
        "INSERT INTO COMPTES_REFERENCES_PLAN (COMPTE_REFERENCE_ID, NUMERO, LIBELLE) VALUES (99903, 'B4112', 'F')",
        "INSERT INTO FONCTION_COMPTE (COMPTE_REFERENCE_ID, FONCTION_ID) VALUES (99903, 'FRSCO')",
        "INSERT INTO AUTORISE_COMPTE (COMPTE_REFERENCE_ID, AUTORISATION_ID) VALUES (99903, 'TP')",
        "INSERT INTO COMPTES_CG (COMPTE_CG_ID, ETABLISSEMENT_ID, COMPTE_REFERENCE_ID, NUMERO, LIBELLE, TELEPAIEMENT) VALUES "
        "(99903, '0750001A', 99903, '4112', 'Frais scolaires', 'O')",
        "INSERT INTO TRIMESTRES (TRIMESTRE_ID, DEBUT) VALUES (1, '2017-09-01')",
        "INSERT INTO CREANCES (CREANCE_ID, NUMERO, DATE_CREANCE, TRIMESTRE_ID, ORIGINE, NUMERO_ELEVE, ETAB_ELEVE, "
        "ETABLISSEMENT_ID, EN_ATTENTE, EXERCICE) SELECT 400000 + seq, CONCAT('18C', LPAD(seq, 8, '0')), '2018-01-10', 1, '1', "
        "LPAD(seq, 5, '0'), '0750001A', '0750001A', 'N', 2018 FROM seq_1_to_20000",
        "INSERT INTO VERSIONS_CREANCES (VERSION_CREANCE_ID, CREANCE_ID, COMPTE_CG_ID, ARCHIVE, ANNULEE, MONTANT_TOTAL, REFERENCE) "
        "SELECT 500000 + seq, 400000 + seq, 99903, 'N', 'N', 25 + MOD(seq, 4) * 5, CONCAT('ELEVE ', seq) FROM seq_1_to_20000",
        "ANALYZE TABLE CREANCES, VERSIONS_CREANCES",
    };
    // Runs in array order: reference accounts come before the account that uses them, receivables
    // before their versions, and ANALYZE last, once the tables are full.
    for (const char* s : sql) c.Execute(QString::fromUtf8(s));
}

// Builds the received document as text and returns it as the list of lines that Charger takes.
// Receivable numbers follow the pattern seeded by preparer, so payment 42 names 18C00000042; an n
// above 20 000 would name receivables that do not exist. The amount has a decimal comma and the
// payer an escaped ampersand, so reading has to cope with both.
QStringList documentRecu(int n) {
    QString x = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<r><parametres><uaj>0750001A</uaj></parametres>"
                               "<donnees><encaissements>\n");
    // The first arg fills %1 in its three places; the second fills %2 with the same number padded
    // to eight digits.
    for (int i = 1; i <= n; ++i)
        x += QStringLiteral("<encaissement><enc-id>%1</enc-id><etab>0750001A</etab><num-creance>18C%2</num-creance>"
                            "<date-enc>2018-06-10T09:15:00</date-enc><objet>Frais Scolaires</objet><montant>12,5</montant>"
                            "<tireur>FAMILLE %1 &amp; FILS</tireur><eleve>ELEVE %1</eleve></encaissement>\n")
                 .arg(i)
                 .arg(i, 8, 10, QLatin1Char('0'));
    // Each payment ends with a line break, so the split gives one line per payment plus two
    // opening lines and a closing one: 5 003 for 5 000 payments.
    return (x + QStringLiteral("</encaissements></donnees></r>")).split('\n');
}

}  // namespace

// Runs sending, receiving and the pending list in turn on one session, then checks the books.
// Mismatches are added up in fautes instead of stopping the run, so all the figures are printed
// before the exit code tells success from failure.
int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    qor::setCurrentProgram(qor::ledrin::Program());
    auto& tdb = qor::testing::TestDatabase::Instance();
    auto admin = bench::BasePreparee(tdb, preparer);
    // Declared ahead of the modules that use its data module and context, and therefore destroyed
    // after them.
    bench::SessionAgence session(tdb, QDate(2018, 6, 15), 2);
    TdmMain& dm = session.dm;
    SessionContext& ctx = session.s;
    int fautes = 0;

    TdmCreancesTP envoi(dm, ctx, TSynchroParams{});
    QElapsedTimer t;
    t.start();
    const auto creances = envoi.Creances(QStringLiteral("0750001A"));
    const QStringList doc = envoi.Document(QStringLiteral("0750001A"), creances, QDateTime::currentDateTime());
    std::printf("TIME online-send-document-20000 %.3f\n", bench::Secondes(t));
    std::printf("online: %zu receivables, %lld lines sent\n", creances.size(), static_cast<long long>(doc.size()));
    // The comparison is evaluated first and adds 0 or 1.
    fautes += static_cast<int>(creances.size()) != kCreances;

    TdmAssistRecepEncTP reception(dm, ctx, TSynchroParams{});
    // Built before the timer restarts, so generating the text is not counted as reading it.
    const QStringList recu = documentRecu(kPaiements);
    t.restart();
    reception.Charger(recu);
    int trouvees = 0;
    reception.ControlerCreances(trouvees);
    std::printf("TIME online-read-check-5000 %.3f\n", bench::Secondes(t));
    t.restart();
    auto lignes = PreparerEncaissementsRecus(reception);
    TEntetePage entete;
    entete.exercice = 2018;
    entete.dateTravail = ctx.dateTravail;
    // This step stops at the laid-out pages: nothing is written to disk, and the page count is all
    // that is taken from the result.
    auto etat = EditerEncaissementsRecus(*lignes, entete);
    const int pages = etat->render()->pageCount();
    std::printf("TIME online-print-5000 %.3f\n", bench::Secondes(t));
    std::printf("online: %d receivables found, %d pages\n", trouvees, pages);
    t.restart();
    const int nouveaux = reception.EnregistrerEncaissements();
    std::printf("TIME online-record-5000 %.3f\n", bench::Secondes(t));
    // All 5 000 must be both matched to a receivable and recorded as new; failing either or both
    // adds one fault.
    fautes += nouveaux != kPaiements || trouvees != kPaiements;

    // Added after the recording step, so these rows do not weigh on its time. They carry 1.00 each
    // and a date inside the year asked for below.
    admin->Execute(QStringLiteral("INSERT INTO ENCAISSEMENTS_TP (ENCAISSEMENT_TP_ID, ETAB_ID, NUMERO, ETAT, MONTANT, TIREUR, "
                                  "DATE_SAISIE) SELECT 900000 + seq, 1, 100000 + seq, 'R', 1, CONCAT('T', seq), '2018-06-12' "
                                  "FROM seq_1_to_45000"));
    TdmEncaissementTP attente(dm, ctx);
    t.restart();
    db::PagedQuery& q = attente.OuvrirGrilleVisu(QStringLiteral("0750001A"), QDate(2018, 1, 1), QDate(2018, 12, 31), true);
    std::printf("TIME online-pending-first-page-50000 %.3f\n", bench::Secondes(t));
    t.restart();
    // The sum covers the whole list and not the page just opened, as the expected total below
    // requires.
    const Currency total = q.Sum(QStringLiteral("MONTANT"));
    std::printf("TIME online-pending-total-50000 %.3f\n", bench::Secondes(t));
    std::printf("online: pending total %s\n", total.toString(2).toUtf8().constData());
    // 45 000 rows at 1.00 plus 5 000 payments at 12.50 make 107 500. Writing 12.50 as 125 divided
    // by 10 keeps the calculation in Currency, with no floating-point rounding.
    fautes += total != Currency::fromUnits(45000) + Currency::fromUnits(125 * kPaiements).dividedBy(10);

    const auto casses = db::CheckBooks(*admin);
    std::printf("online: %zu broken invariants\n", casses.size());
    for (const auto& c : casses) std::printf("  %s %s\n", c.name.toUtf8().constData(), c.details.toUtf8().constData());
    // Counts as one fault however many invariants are broken; the loop above has printed each of
    // them.
    fautes += !casses.empty();
    return fautes == 0 ? 0 : 1;
}
