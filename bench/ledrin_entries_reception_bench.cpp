// The reception of an entries set of 20 000 lines paying 5 000 suppliers, in one transaction: the
// set's eight dBase files are written and zipped as the budget program leaves them (10 services, 10
// accounts, one payee in ten suppliers, 1 000 suppliers already received with other bank details),
// then unzipped and checked as the wizard's first page does, and received. Run through scripts/bench.
//   Prints TIME entries-reception-2e4 <s>, the peak memory of the process, the transactions the
//   reception began and committed, and checks what it stored (20 000 waiting entries, 5 000 suppliers,
//   1 000 bank changes counted, the zip flagged).
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

#include "bench_support.h"
#include "ledrin_support.h"
#include "db/testing/test_database.h"
#include "framework/main_data_module.h"
#include "framework/receptions.h"
#include "framework/transfers.h"
#include "ledrin/budget_exchange/entries/entries_reception.h"
#include "platform/db/statement.h"
#include "platform/dbf/dbf_table.h"

using namespace qor;
using namespace qor::ledrin::budget_exchange;
using qor::bench::PicMemoireKo;
using qor::bench::Secondes;
using qor::bench::StatutSession;

namespace {

// Shorthands for the column types of a dBase file, which keep the long layouts below readable.
// Text takes a length in characters.
dbf::DbfField C(const char* n, int l) { return {QString::fromLatin1(n), 'C', l, 0}; }
// Without d the column holds whole numbers; the amounts use a width of 20 with 4 decimals.
dbf::DbfField N(const char* n, int l, int d = 0) { return {QString::fromLatin1(n), 'N', l, d}; }
// The format stores a date as eight characters, hence the fixed length; the logical type just
// below takes one.
dbf::DbfField D(const char* n) { return {QString::fromLatin1(n), 'D', 8, 0}; }
dbf::DbfField L(const char* n) { return {QString::fromLatin1(n), 'L', 1, 0}; }

// Supplier 12 becomes 00012B, six characters that exactly fill fgnum, so n must stay below 100
// 000. Main builds the same codes in SQL for the suppliers already known; the two must agree for
// the reception to meet them again.
QString fournisseur(int n) { return QStringLiteral("%1").arg(n, 5, 10, QLatin1Char('0')) + QLatin1Char('B'); }

// The set as the budget program writes it (its files' layouts).
void ecrireJeu(const QString& dossier, const QStringList& comptes) {
    // Writes eight files, each table in its own block so that it is saved and released before the
    // next. Three of them, TRLECRI, RCMEMO and FRECEXT, are saved with their columns and no
    // record, so the set is complete although they carry nothing. comptes must hold ten accounts,
    // one per service.
    const QDir d(dossier);
    {
        dbf::DbfTable t({C("etsnum", 8), N("zetstrans", 4), D("zdate")});
        // Columns are addressed by position here. The establishment and the date are those of the
        // session that main opens to receive the set.
        const int r = t.AppendRecord();
        t.SetString(r, 0, QStringLiteral("0750001A"));
        t.SetInteger(r, 1, 1);
        t.SetDate(r, 2, QDate(2024, 3, 15));
        t.Save(d.filePath("NUMERO.DBF"));
    }
    {
        dbf::DbfTable t({N("zexercice", 4)});
        // AppendRecord gives the index of the new record, used directly since the table needs only
        // one.
        t.SetInteger(t.AppendRecord(), 0, 2024);
        t.Save(d.filePath("EXERCICE.DBF"));
    }
    {
        dbf::DbfTable t({C("etsnum", 8),  C("servcode", 6),   C("ncmpte", 10),    N("montant", 20, 4), C("refecrit", 30),
                         C("faci", 1),    C("fgnum", 6),      C("fgdomi", 30),    C("fgvil", 30),      C("fgsepa", 1),
                         C("fgbic", 11),  C("fgiban", 34),    C("fgrib", 30),     C("fgrsoc", 30),     N("modpai", 4),
                         N("tripai", 4),  C("refuse", 1),     C("ecrcod", 2),     C("typDAO", 1),      C("trref", 40),
                         N("fanum", 11),  N("fghfac", 20, 4), L("deja"),          C("ftrsoc", 30),     C("ftsepa", 1),
                         C("ftbic", 11),  C("ftiban", 34),    C("ftrib", 30),     C("ftdomi", 30),     C("bord", 4),
                         C("nord", 5),    N("fantnum", 11),   C("frncert", 5),    L("depchap"),        C("ordvarec", 1),
                         C("c543", 10),   C("ee_montant", 1), C("er_montant", 1), N("ms_montant", 20, 4),
                         C("es_montant", 1), N("mf_montant", 20, 4), C("ef_montant", 1), N("ma_montant", 20, 4),
                         C("chags", 1),   C("demat", 1),      C("no_facture", 40)});
        // This table is too wide for positions to be readable, so its columns are found by name,
        // and the layout above can be reordered without touching the loop.
        const auto f = [&](const char* n) { return t.FieldIndex(QString::fromLatin1(n)); };
        // Liquidation n (1..10 000), two lines; mandate (slip b, service s).
        for (int n = 1; n <= 10000; ++n) {
            for (int l = 0; l < 2; ++l) {
                const int r = t.AppendRecord();
                // The step of 5 puts the two lines of a liquidation on different services: n = 1
                // gives services 2 and 7, n = 12 gives 3 and 8.
                const int s = 1 + (n + l * 5) % 10;
                // Ten mandate numbers are reserved per slip, so a number stands for one slip and
                // one service. For n = 12, the slip is 2 and the mandates are 13 and 18; over the
                // whole set they run from 1 to 100.
                const int slip = 1 + (n - 1) % 10, mandat = (slip - 1) * 10 + s;
                // Liquidations n and n + 5000 share a supplier, so each of the 5 000 has two
                // liquidations and four lines.
                const int fg = 1 + (n - 1) % 5000;
                t.SetString(r, f("etsnum"), QStringLiteral("0750001A"));
                t.SetString(r, f("servcode"), QStringLiteral("S%1").arg(s));
                // Service s is charged to the account of the same rank, so a service always goes
                // with one account.
                t.SetString(r, f("ncmpte"), comptes.at(s - 1));
                t.SetCurrency(r, f("montant"), Currency::fromUnits(10 + n % 90));
                // The numbers are padded with spaces to 4 and 5 places, which gives a fixed length
                // of 27 characters, within the 30 of the column.
                t.SetString(r, f("refecrit"), QStringLiteral("BORDEREAU %1 MANDAT %2").arg(slip, 4).arg(mandat, 5));
                t.SetString(r, f("fgnum"), fournisseur(fg));
                t.SetString(r, f("fgrsoc"), QStringLiteral("FOURNISSEUR %1").arg(fg));
                t.SetString(r, f("fgsepa"), QStringLiteral("O"));
                t.SetString(r, f("fgiban"), QStringLiteral("FR7630001007941234567890185"));
                t.SetString(r, f("fgbic"), QStringLiteral("BDFEFRPPXXX"));
                t.SetString(r, f("fgdomi"), QStringLiteral("BANQUE"));
                t.SetInteger(r, f("modpai"), 2);
                t.SetString(r, f("ecrcod"), QStringLiteral("MD"));
                t.SetString(r, f("trref"), QStringLiteral("Facture %1").arg(n));
                // Both lines carry the liquidation's number, which is what ties them together in
                // the file.
                t.SetInteger(r, f("fanum"), n);
                t.SetCurrency(r, f("fghfac"), Currency::fromUnits(1000));
                t.SetBoolean(r, f("deja"), false);
                // The slip and mandate written in refecrit are repeated here as bare numbers,
                // without padding; the two forms must stay in step.
                t.SetString(r, f("bord"), QString::number(slip));
                t.SetString(r, f("nord"), QString::number(mandat));
                t.SetString(r, f("chags"), QStringLiteral("G"));
                t.SetString(r, f("demat"), QStringLiteral("N"));
            }
        }
        t.Save(d.filePath("TRECRI.DBF"));
    }
    {
        dbf::DbfTable t({C("etsnum", 8), N("montant", 20, 4), C("refecrit", 30), C("ecrcod", 2), N("fanum", 11), C("bord", 4),
                         C("nord", 5), N("fantnum", 11), C("depasse", 1)});
        t.Save(d.filePath("TRLECRI.DBF"));
    }
    {
        dbf::DbfTable t({C("etsnum", 8), C("fgnum", 6), C("fgrsoc", 30), C("fgadr1", 30), C("fgadr2", 30), C("fgcdp", 5),
                         C("fgvil", 30), C("fgcont", 30), C("fgtel", 20), D("fgdate"), N("modpai", 4), C("fgdomi", 30),
                         C("fgsepa", 1), C("fgbic", 11), C("fgiban", 34), C("fgrib", 30), C("fglib", 60), C("fgutil", 1),
                         C("fgcle", 1), C("fgfax", 20), L("fgalim"), L("fgtrans"), L("fgtiers")});
        // Covers every supplier code used by the entries, once each. Fields are set by position,
        // so a column inserted in the layout above shifts the indexes below.
        for (int n = 1; n <= 5000; ++n) {
            const int r = t.AppendRecord();
            t.SetString(r, 0, QStringLiteral("0750001A"));
            t.SetString(r, 1, fournisseur(n));
            t.SetString(r, 2, QStringLiteral("FOURNISSEUR %1").arg(n));
            t.SetString(r, 3, QStringLiteral("%1 rue des Lilas").arg(n));
            t.SetString(r, 5, QStringLiteral("75005"));
            t.SetString(r, 6, QStringLiteral("PARIS"));
            t.SetDate(r, 9, QDate(2024, 1, 2));
            t.SetInteger(r, 10, 2);
            t.SetString(r, 11, QStringLiteral("BANQUE"));
            t.SetString(r, 12, QStringLiteral("O"));
            t.SetString(r, 13, QStringLiteral("BDFEFRPPXXX"));
            // The number on five digits ends the IBAN, so each supplier has his own and the length
            // stays at 27. None equals the IBAN main gives to the thousand suppliers already
            // known, so all of those count as changed.
            t.SetString(r, 14, QStringLiteral("FR76300010079412345678") + QStringLiteral("%1").arg(n, 5, 10, QLatin1Char('0')));
        }
        t.Save(d.filePath("TRGEFO.DBF"));
    }
    {
        dbf::DbfTable t({C("etsnum", 8), C("fgnum", 6), C("ftrsoc", 30), C("ftsepa", 1), C("ftbic", 11), C("ftiban", 34),
                         C("ftrib", 30), C("ftdomi", 30), C("ftvil", 30), N("modpai", 4), C("ftutil", 1), C("ftcle", 1)});
        // Suppliers 10, 20 and so on up to 5000 get a payee, 500 in all, the count main checks at
        // the end. Supplier 10 gets TIERS 1.
        for (int n = 10; n <= 5000; n += 10) {
            const int r = t.AppendRecord();
            t.SetString(r, 0, QStringLiteral("0750001A"));
            t.SetString(r, 1, fournisseur(n));
            t.SetString(r, 2, QStringLiteral("TIERS %1").arg(n / 10));
            t.SetString(r, 3, QStringLiteral("O"));
            t.SetString(r, 5, QStringLiteral("FR7630066100410001057380116"));
            t.SetInteger(r, 9, 2);
        }
        t.Save(d.filePath("TRLGEFO.DBF"));
    }
    {
        dbf::DbfTable t({C("etsnum", 8), C("fmnum", 7), N("fmanex", 4), D("fmdate"), N("fmmont", 20, 4), C("rccl4", 7),
                         C("fcnom", 30), C("fcadr", 30), C("fcville", 30), C("fccdp", 5), C("fmcdref", 30), L("edeja"),
                         C("fmnat", 1), L("fmorc"), C("bord", 4), C("nord", 5), C("fmrefus", 1), C("fantnum", 5)});
        t.Save(d.filePath("RCMEMO.DBF"));
    }
    {
        dbf::DbfTable t({C("ETSNUM", 8), D("REDATE"), C("REFACTN", 13), N("REAVOIR", 11), C("RESERV", 6), C("REDOM", 6),
                         C("REACT", 9), C("RECL7", 10), C("RECL4", 10), C("REBORD", 4), C("REORDRE", 5), N("REMONT", 20, 4),
                         C("REDEB", 40), C("READR", 30), C("RECDP", 5), C("REVIL", 32), C("REEXT", 1)});
        t.Save(d.filePath("FRECEXT.DBF"));
    }
}

}  // namespace

// Prepares the establishment, produces the set as files, zips it through the transfer module, then
// opens and receives it. Only the opening and the reception are timed. The steps before them
// return 1 as soon as one fails, since the next would have nothing to work on.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    auto& tdb = qor::testing::TestDatabase::Instance();
    auto admin = bench::ConnexionPreparation(tdb);
    bench::AgenceDeLExercice(*admin);
    // Run in order: the accounts are copied from the reference chart first, as the link to 4011
    // and the payment account are then looked up among them. The inner query x is there because
    // the server does not accept LIMIT directly inside an IN subquery.
    const char* const preparation[] = {
        "INSERT INTO ETABLISSEMENTS (ETABLISSEMENT_ID, ETAB_ID, AGENCE_ID, PATRONYME, COMPTA_GENE, TYPE_STRUCTURE) "
        "VALUES ('0750001A', 1, '0750001A', 'LYCEE', 'O', 1)",
        // The establishment's chart: ten class-6 accounts linked to 4011, and the mandates' payment account.
        "INSERT INTO COMPTES_CG (COMPTE_CG_ID, ETABLISSEMENT_ID, COMPTE_REFERENCE_ID, NUMERO, LIBELLE) "
        "SELECT 700000 + COMPTE_REFERENCE_ID, '0750001A', COMPTE_REFERENCE_ID, NUMERO, LIBELLE FROM COMPTES_REFERENCES_PLAN "
        "WHERE NUMERO IN ('4011', '5151') OR COMPTE_REFERENCE_ID IN (SELECT * FROM (SELECT COMPTE_REFERENCE_ID FROM "
        "COMPTES_REFERENCES_PLAN WHERE NUMERO LIKE '6%' ORDER BY NUMERO LIMIT 10) x)",
        "UPDATE COMPTES_CG c JOIN COMPTES_CG l ON l.ETABLISSEMENT_ID = c.ETABLISSEMENT_ID AND l.NUMERO = '4011' "
        "SET c.COMPTE_LIAISON = l.COMPTE_CG_ID WHERE c.NUMERO LIKE '6%'",
        "DELETE FROM FONCTION_COMPTE WHERE FONCTION_ID = 'PMECR'",
        "INSERT INTO FONCTION_COMPTE (COMPTE_REFERENCE_ID, FONCTION_ID) SELECT COMPTE_REFERENCE_ID, 'PMECR' FROM COMPTES_CG "
        "WHERE NUMERO = '5151'",
        "INSERT INTO COMPTES_MOUVEMENTES (ETAB_ID, COMPTE_CG_ID) SELECT 1, COMPTE_CG_ID FROM COMPTES_CG WHERE NUMERO = '5151'",
        // A thousand suppliers received before, with other bank details: updated in place, each change logged.
        "INSERT INTO FOURNISSEURS_RECEPTIONNES (FOURNISSEUR_RECEPTIONNE_ID, ETSNUM, FGNUM, FGRSOC, SEPA, IBAN, FGDOMI) "
        "SELECT 900000 + seq, '0750001A', CONCAT(LPAD(seq, 5, '0'), 'B'), CONCAT('FOURNISSEUR ', seq), 'O', "
        "'FR7610107001011234567890129', 'BRED' FROM seq_1_to_1000",
        "ANALYZE TABLE COMPTES_CG, FOURNISSEURS_RECEPTIONNES",
    };
    for (const char* s : preparation) admin->Execute(QString::fromUtf8(s));
    // Done after the last preparation statement and before the receiving connection opens.
    qor::bench::PurgerJournalPreparation(*admin);

    TdmMain dm;
    int changementsJournalises = 0;
    // Counts the bank changes from the log by their wording, so a change to that message would
    // bring this figure to zero. It is printed beside the reception's own count and has no part in
    // the exit code.
    dm.SetLog([&](char, const QString& texte, const QString&) {
        if (texte.contains(QStringLiteral("remplacé par"))) ++changementsJournalises;
    });
    // The name of the test base makes the lock differ from one base to another; it is set before
    // the connection is opened.
    dm.SetLockName(QStringLiteral("qor_journal_") + tdb.Name());
    dm.OpenConnection(tdb.AppParams());
    SessionContext s = SessionContext::ForEstablishment(QStringLiteral("0750001A"), QStringLiteral("0750001A"), 1);
    s.anneeExercice = 2024;
    s.dateTravail = QDate(2024, 3, 15);
    QStringList comptes;
    {
        // Sorting fixes which account each service gets, so the same chart always produces the
        // same set.
        auto q = db::OpenStatement(dm.MyConnection(), QStringLiteral("SELECT NUMERO FROM COMPTES_CG WHERE NUMERO LIKE '6%' ORDER BY NUMERO"));
        for (q->First(); !q->Eof(); q->Next()) comptes << q->Fields(0).AsString();
    }
    // ecrireJeu reads comptes at indexes 0 to 9, so a shorter list would be read out of bounds. It
    // is short when the reference chart has fewer than ten class-6 accounts.
    if (comptes.size() != 10) {
        std::printf("the reference chart gave %lld class-6 accounts, 10 needed\n", static_cast<long long>(comptes.size()));
        return 1;
    }

    // Separate folders for the raw files, the zip and the unzipped copies, so that the reception
    // reads what came out of the zip and not the files written here.
    QTemporaryDir source, transfert, travail;
    ecrireJeu(source.path(), comptes);
    TdmTransferts transferts(dm, s);
    if (!transferts.ZipTransfert(source.path(), transfert.path() + QStringLiteral("/"), FichiersEcritures(), 1,
                                 QStringLiteral("0750001A"), QStringLiteral("ECRIT")))
        return 1;

    TdmReceptions receptions(dm, s);
    TdmRecepEcritures reception(dm, s);
    // A peak never goes down, and this one already includes the making of the set. The later
    // reading therefore shows how far the reception raised it, and stays the same if the reception
    // needed less than that earlier peak.
    const long long memoireAvant = PicMemoireKo();
    QElapsedTimer t;
    t.start();
    // The reception keeps what it opened here, and Receptionner below works on it, so both calls
    // go to the same object.
    const auto controle = reception.OuvrirTransfert(receptions, transfert.path(), travail.path());
    const double dureeControle = Secondes(t);
    // An empty refusal means the set was accepted; otherwise the text gives the reason and nothing
    // is received.
    if (!controle.refus.isEmpty()) {
        std::printf("refused: %s\n", qPrintable(controle.refus));
        return 1;
    }
    // Session counters only grow, so they are read on both sides of the reception and subtracted.
    // Reading them after the opening leaves its transactions out of the count.
    const long long commits = StatutSession(dm.MyConnection(), "Com_commit");
    const long long debuts = StatutSession(dm.MyConnection(), "Com_begin");
    t.restart();
    const BilanReception bilan = reception.Receptionner(receptions, {});
    // Taken before the counters are queried again, so those queries do not add to the time.
    const double duree = Secondes(t);
    const long long commitsFaits = StatutSession(dm.MyConnection(), "Com_commit") - commits;
    const long long debutsFaits = StatutSession(dm.MyConnection(), "Com_begin") - debuts;
    const long long memoireApres = PicMemoireKo();

    const auto compter = [&](const char* sql) { return db::ScalarInteger(dm.MyConnection(), QString::fromLatin1(sql)); };
    // An entry counts only if its three accounts were found. One that was stored without its
    // payment account, for example, would bring the total below 20 000 and fail the bench.
    const long long entrees = compter("SELECT COUNT(*) FROM OPERATIONS_BUDGETAIRES WHERE ETAT_ECRITURE = '' "
                                      "AND COMPTE_PRISE_EN_CHARGE_ID IS NOT NULL AND COMPTE_LIAISON_ID IS NOT NULL "
                                      "AND COMPTE_PAIEMENT_ID IS NOT NULL");
    const long long fournisseurs = compter("SELECT COUNT(*) FROM FOURNISSEURS_RECEPTIONNES");
    const long long tiers = compter("SELECT COUNT(*) FROM TIERS_RECEPTIONNES");
    std::printf("first page (unzip, files and identity checked): %.3f s\n", dureeControle);
    std::printf("entries set of %lld waiting entries with their accounts, %lld suppliers (%d known ones' bank details "
                "changed, %d changes logged), %lld payees: %.3f s, zip %s\n",
                entrees, fournisseurs, bilan.coordonneesModifiees, changementsJournalises, tiers, duree,
                bilan.zipMarque ? "flagged" : "NOT flagged");
    std::printf("transactions begun %lld, commits %lld\n", debutsFaits, commitsFaits);
    std::printf("peak memory of the process: %lld KiB before the reception, %lld KiB after\n", memoireAvant, memoireApres);
    // The sum of both timed parts, the opening and the reception; making and zipping the set are
    // left out.
    std::printf("TIME entries-reception-2e4 %.3f\n", dureeControle + duree);
    // The 500 payees and 1 000 changes follow from the set and the preparation, so changing either
    // means changing these figures. Times, memory and transaction counts are printed for reading
    // and do not decide the result.
    return entrees == 20000 && fournisseurs == 5000 && tiers == 500 && bilan.coordonneesModifiees == 1000 &&
                   bilan.zipMarque
               ? 0
               : 1;
}
