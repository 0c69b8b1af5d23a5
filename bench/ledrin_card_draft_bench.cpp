// The card draft of an account of 50 000 lines (25 000 entries of two lines, 12 500 of three, on no
// card, after a last card), then the opening balances' recovery of a set of 20 000 balance lines over
// 2 000 accounts. Run through scripts/bench.
//   Prints TIME card-draft-5e4 <s> (the table built, every row) and TIME opening-balances-2e4 <s> (the
//   set unzipped, matched and written as four entries in one transaction), and checks their results.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

#include "bench_support.h"
#include "ledrin_support.h"
#include "db/testing/test_database.h"
#include "framework/main_data_module.h"
#include "ledrin/budget_exchange/draft_card.h"
#include "ledrin/budget_exchange/opening_balances/opening_balances.h"
#include "platform/db/statement.h"
#include "platform/dbf/dbf_table.h"
#include "platform/zip/zip_archive.h"

using namespace qor;
using namespace qor::ledrin::budget_exchange;
using qor::bench::Secondes;

// Runs two independent measures on one seeded establishment, sharing the same agency session. The
// first builds the draft of account 5151 from entries inserted directly in SQL. The second writes
// two dBase tables, zips them into a transfer folder and has TdmTransfertRBE turn them into
// entries. The draft comes first, so the entries written by the second measure cannot add rows to
// it. Both results are checked together in the exit code.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    auto& tdb = qor::testing::TestDatabase::Instance();
    auto admin = bench::ConnexionPreparation(tdb);
    bench::AgenceDeLExercice(*admin, 2018);
    // The line inserts find their account by NUMERO alone, which relies on the base holding a
    // single establishment: a second one with the same chart would make each join return two
    // accounts per entry. Every entry balances. Entry 25001, for example, has a debit of 10 +
    // 25001 % 7 = 14 on 5151, against credits of 4 on 7061 and 10 on 4011.
    const char* const preparation[] = {
        "INSERT INTO ETABLISSEMENTS (ETABLISSEMENT_ID, ETAB_ID, AGENCE_ID, PATRONYME, COMPTA_GENE, TYPE_STRUCTURE) "
        "VALUES ('0750001A', 1, '0750001A', 'LYCEE', 'O', 1)",
        // The establishment's chart: every reference account, and 2 000 sub-accounts of 4111.
        "INSERT INTO COMPTES_CG (COMPTE_CG_ID, ETABLISSEMENT_ID, COMPTE_REFERENCE_ID, NUMERO, LIBELLE) "
        "SELECT 700000 + COMPTE_REFERENCE_ID, '0750001A', COMPTE_REFERENCE_ID, NUMERO, LIBELLE FROM COMPTES_REFERENCES_PLAN",
        "INSERT INTO COMPTES_CG (COMPTE_CG_ID, ETABLISSEMENT_ID, COMPTE_REFERENCE_ID, NUMERO, LIBELLE) "
        "SELECT 900000000 + seq, '0750001A', r.COMPTE_REFERENCE_ID, CONCAT('4111', LPAD(seq, 4, '0')), 'CLIENT' "
        "FROM seq_1_to_2000 JOIN COMPTES_REFERENCES_PLAN r ON r.NUMERO = '4111'",
        "INSERT INTO FICHES_DE_COMPTE (FICHE_DE_COMPTE_ID, COMPTE_CG_ID, NUMERO_FICHE, DATE_EDITION, TOTAL_DEBITEUR, "
        "TOTAL_CREDITEUR) SELECT 1, COMPTE_CG_ID, 1, '2018-01-31', 1000, 250 FROM COMPTES_CG WHERE NUMERO = '5151'",
        "INSERT INTO ECRITURES (ECRITURE_ID, ETABLISSEMENT_ID, VALEURS, NUMERO_BROUILLARD, NUMERO_ECRITURE, DATE_SAISIE, "
        "DATE_VALIDATION, ORIGINE) SELECT 1000000 + seq, '0750001A', 'G', 0, seq, '2018-03-01', '2018-03-02', 'OC' "
        "FROM seq_1_to_37500",
        // Two lines: 5151 against 7061; three lines: 5151 against 7061 and 4011.
        "INSERT INTO LIGNES_ECRITURES (LIGNE_ECRITURE_ID, ECRITURE_ID, COMPTE_CG_ID, NUMERO_LIGNE, REFERENCE, DEBIT, CREDIT) "
        "SELECT 2000000 + seq, 1000000 + seq, c.COMPTE_CG_ID, 1, CONCAT('Piece ', seq), 10 + seq % 7, NULL "
        "FROM seq_1_to_37500 JOIN COMPTES_CG c ON c.NUMERO = '5151'",
        "INSERT INTO LIGNES_ECRITURES (LIGNE_ECRITURE_ID, ECRITURE_ID, COMPTE_CG_ID, NUMERO_LIGNE, REFERENCE, DEBIT, CREDIT) "
        "SELECT 3000000 + seq, 1000000 + seq, c.COMPTE_CG_ID, 2, 'Contrepartie', NULL, IF(seq <= 25000, 10 + seq % 7, 4) "
        "FROM seq_1_to_37500 JOIN COMPTES_CG c ON c.NUMERO = '7061'",
        "INSERT INTO LIGNES_ECRITURES (LIGNE_ECRITURE_ID, ECRITURE_ID, COMPTE_CG_ID, NUMERO_LIGNE, REFERENCE, DEBIT, CREDIT) "
        "SELECT 4000000 + seq, 1000000 + seq, c.COMPTE_CG_ID, 3, 'Tiers', NULL, 6 + seq % 7 "
        "FROM seq_25001_to_37500 JOIN COMPTES_CG c ON c.NUMERO = '4011'",
        "ANALYZE TABLE COMPTES_CG, ECRITURES, LIGNES_ECRITURES",
    };
    for (const char* s : preparation) admin->Execute(QString::fromUtf8(s));
    qor::bench::PurgerJournalPreparation(*admin);

    // The session is dated after both the last card of 31 January and the entries of 1 March.
    bench::SessionAgence session(tdb, QDate(2018, 6, 15));
    TdmMain& dm = session.dm;
    SessionContext& s = session.s;
    const std::int64_t compte =
        db::ScalarInteger(dm.MyConnection(), QStringLiteral("SELECT COMPTE_CG_ID FROM COMPTES_CG WHERE NUMERO = '5151'"));
    TdmVisuBrouillard brouillard(dm, s);
    std::vector<TLigneBrouillard> lignes;
    // Each run assigns the vector instead of appending to it, so the row count checked below is
    // that of one draft, however many times the function is called.
    const double t1 = qor::bench::Meilleur([&] { lignes = brouillard.RemplirBrouillard(compte); });
    // 25 000 rows of two-line entries, 2 x 12 500 of three-line ones, the carry-over and the balance.
    const bool juste = lignes.size() == 50002 && lignes.back().reference == QLatin1String("SOLDE");
    std::printf("TIME card-draft-5e4 %.3f\n", t1);
    std::printf("card draft: %zu rows, balance %s debit %s credit %s\n", lignes.size(), juste ? "ok" : "WRONG",
                qPrintable(lignes.back().debit.toString(2)), qPrintable(lignes.back().credit.toString(2)));

    // The opening balances: 20 000 lines over 2 000 client accounts, ten lines each, both sides.
    QTemporaryDir source, transfert, travail;
    {
        // Fields are set by position, in the order in which the columns are declared here. The
        // single record names the establishment and the year 2017, the same pair as in the
        // archive's name, one year before the session's.
        dbf::DbfTable e({{QStringLiteral("CODETABLIS"), 'C', 8, 0}, {QStringLiteral("EXERCICE"), 'C', 4, 0}});
        const int r = e.AppendRecord();
        e.SetString(r, 0, QStringLiteral("0750001A"));
        e.SetString(r, 1, QStringLiteral("2017"));
        e.Save(source.filePath("Etablis.DBF"));
        dbf::DbfTable b({{QStringLiteral("NCMPTE"), 'C', 10, 0}, {QStringLiteral("SOLDE"), 'C', 1, 0},
                         {QStringLiteral("MONTANT"), 'N', 15, 2}});
        for (int i = 0; i < 20000; ++i) {
            const int l = b.AppendRecord();
            // The number is padded to four digits to match the seeded sub-accounts: i = 0 gives
            // 41110001 and i = 1999 gives 41112000, then the series starts again.
            b.SetString(l, 0, QStringLiteral("4111%1").arg(i % 2000 + 1, 4, 10, QLatin1Char('0')));
            // 2000 is not a multiple of 3, so the side changes from one line of an account to the
            // next. Account 41110001 gets i = 0, 2000, 4000 and so on up to 18000, which makes
            // four credits and six debits.
            b.SetString(l, 1, i % 3 == 0 ? QStringLiteral("C") : QStringLiteral("D"));
            // 2000 is a multiple of 50, so the ten lines of an account share one amount, between 1
            // and 50.
            b.SetCurrency(l, 2, Currency::fromUnits(1 + i % 50));
        }
        b.Save(source.filePath("Bilans.DBF"));
        // Both tables must be saved before this call, which reads them from the source folder. The
        // archive goes to a separate folder, so the transfer folder holds nothing but the zip.
        zip::ZipFiles(QDir(transfert.path()).filePath("BILANSRT_0750001A_2017.zip"), source.path(),
                      {"Etablis.DBF", "Bilans.DBF"});
    }
    QElapsedTimer t;
    t.start();
    TdmTransfertRBE rbe(dm, s);
    // Executer receives only the transfer folder, so the working folder is given beforehand.
    rbe.FixeFichiers(travail.path());
    const ResultatRBE r = rbe.Executer(transfert.path());
    const double t2 = Secondes(t);
    std::printf("TIME opening-balances-2e4 %.3f\n", t2);
    // The seeded entries have the origin OC, so filtering on BE counts only lines written by the
    // recovery.
    const long long lignesBE = db::ScalarInteger(
        dm.MyConnection(), QStringLiteral("SELECT COUNT(*) FROM LIGNES_ECRITURES l JOIN ECRITURES e ON e.ECRITURE_ID = "
                                          "l.ECRITURE_ID WHERE e.ORIGINE = 'BE'"));
    std::printf("opening balances: refusal '%s', %d entries, %lld lines (expected 2 entries, 4002 lines)\n",
                qPrintable(r.refus), r.ecritures, lignesBE);
    // An empty refusal means that the set was accepted. The 20 000 source lines come down to 4
    // 002: 2 000 accounts with two sides each make 4 000, plus two more lines.
    return juste && r.refus.isEmpty() && lignesBE == 4002 ? 0 : 1;
}
