// The external documents: a Tessaly zip of 5 000 lines (4 000 invoices, 1 000 credit notes on invoices
// already received) extracted, checked whole and recorded; 5 000 pay records validated into
// liquidations in one transaction; a RECEXT set of 2 000 conventions and 10 000 instalments written.
// Run through scripts/bench.
//   Prints TIME external-reception-5e3, external-pay-validation-5e3 and external-recext-2e3, and
//   checks the counts.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

#include "bench_support.h"
#include "pilvo/external/payroll/pay_validation.h"
#include "pilvo/external/recext/recext_transfer.h"
#include "pilvo/external/revenues/revenue_reception.h"
#include "platform/db/statement.h"
#include "platform/dbf/dbf_table.h"
#include "platform/zip/zip_archive.h"

using namespace qor;
using qor::bench::Secondes;

// Runs three independent workloads in turn on one seeded database: a zip built here is checked and
// received, pending pay records are validated, and conventions are written out as a set. All three
// work through the same session, while a second connection does the seeding and counts the
// received rows. One timer is restarted for each stage, with the zip built before it first starts.
// The exit code combines the counts of all three stages.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    auto& tdb = qor::testing::TestDatabase::Instance();
    auto admin = bench::ConnexionPreparation(tdb);
    // Each stage has its own rows: reception 10 with invoices V1 to V1000, reception 11 with the
    // pay records, and the conventions. Instalment 7 belongs to convention 500000 + 6 DIV 5 + 1 =
    // 500002 and falls two months after 2024-01-31, on 2024-03-31; instalment 6, one month after,
    // falls on 2024-02-29 because DATE_ADD stops at the month's last day. Five instalments of 100
    // make up the convention's 500.
    const char* const preparation[] = {
        "INSERT INTO ETABLISSEMENTS (ETABLISSEMENT_ID, ETAB_ID, AGENCE_ID, PATRONYME, COMPTA_GENE, "
        "COMPTA_BUD, "
        "TYPE_STRUCTURE) VALUES ('0750001A', 1, '0750001A', 'GRETA', 'O', 'O', 3)",
        "INSERT INTO SERVICES_REFERENCES (SERVICE_REFERENCE_ID, ETABLISSEMENT_ID, CODE, LIBELLE, "
        "TYPE_SERVICE, ORDRE) VALUES "
        "(1, '0750001A', 'FC', 'Formation continue', 'A', 1)",
        "INSERT INTO SERVICES (SERVICE_ID, SERVICE_REFERENCE_ID, UTILISATION) VALUES (11, 1, 'R'), (12, 1, "
        "'D')",
        "INSERT INTO DOMAINES (DOMAINE_ID, ETABLISSEMENT_ID, CODE, LIBELLE) VALUES (100, '0750001A', "
        "'STAGE', 'Stages')",
        "INSERT IGNORE INTO COMPTES_REFERENCES (COMPTE_REFERENCE_ID, NUMERO, LIBELLE, UTILISATION) VALUES "
        "(7061, '7061', 'Stages', "
        "'R'), (6411, '6411', 'Salaires', 'D')",
        "INSERT INTO COMPTES (COMPTE_ID, COMPTE_REFERENCE_ID, ETABLISSEMENT_ID) VALUES (1, 7061, "
        "'0750001A'), (2, 6411, '0750001A')",
        "INSERT INTO CHAPITRES_REFERENCES (CHAPITRE_REFERENCE_ID, CODE, LIBELLE) VALUES (1, 'A1', "
        "'Activités')",
        "INSERT INTO CHAPITRES (CHAPITRE_ID, ETABLISSEMENT_ID, CHAPITRE_REFERENCE_ID) VALUES (1, '0750001A', "
        "1)",
        "INSERT INTO IMPUTATIONS (IMPUTATION_ID, SERVICE_ID, DOMAINE_ID, COMPTE_ID, BUDGETISE) VALUES (1, "
        "11, 100, 1, 10000000)",
        "INSERT INTO IMPUTATIONS (IMPUTATION_ID, SERVICE_ID, COMPTE_ID, CHAPITRE_ID, BUDGETISE) VALUES (2, "
        "12, 2, 1, 10000000)",
        "INSERT IGNORE INTO FOURNISSEURS (FOURNISSEUR_ID, NUMERO, RAISON_SOCIALE, MODE_PAIEMENT_ID) VALUES "
        "(900001, '00001A', "
        "'RECTORAT', 2)",
        // 1 000 invoices already received and validated, which the file's credit notes reduce.
        "INSERT INTO RECEPTIONS (RECEPTION_ID, ETABLISSEMENT_ID, ORIGINE, NUMERO, CONFIRME) VALUES (10, "
        "'0750001A', 'RE', 1, 'O')",
        "INSERT INTO ORDRES_RECETTES (ORDRE_RECETTES_ID, ETABLISSEMENT_ID, NUMERO, MONTANT) VALUES (20, "
        "'0750001A', 1, 0)",
        "INSERT INTO FACTURES_EXT (FACTURE_EXT_ID, ETABLISSEMENT_ID, NUMERO, MONTANT, RECEPTION_ID, ETAT, "
        "ORDRE_RECETTES_ID) "
        "SELECT 100000 + seq, '0750001A', CONCAT('V', seq), 100, 10, 'V', 20 FROM seq_1_to_1000",
        "INSERT INTO RECETTES_IMPUTATIONS (RECETTE_IMPUTATION_ID, IMPUTATION_ID, FACTURE_EXT_ID, MONTANT) "
        "SELECT 200000 + seq, 1, "
        "100000 + seq, 100 FROM seq_1_to_1000",
        // 5 000 pay records of one line each, complete, in one pending reception.
        "INSERT INTO RECEPTIONS (RECEPTION_ID, ETABLISSEMENT_ID, ORIGINE, NUMERO, CONFIRME) VALUES (11, "
        "'0750001A', 'PY', 11, 'N')",
        "INSERT INTO PAYES (PAYE_ID, RECEPTION_ID, FOURNISSEUR_ID, REFERENCE, COMPTE_REGLEMENT, "
        "COMPTE_LIAISON, NB_PIECES, REJET) "
        "SELECT 300000 + seq, 11, 900001, CONCAT('Paye ', seq), '5151', '4721', 1, 'N' FROM seq_1_to_5000",
        "INSERT INTO PAYES_IMPUTATIONS (PAYE_IMPUTATION_ID, PAYE_ID, IMPUTATION_ID, COMPTE_ID, MONTANT, "
        "CHAPITRE, COMPTE) SELECT "
        "400000 + seq, 300000 + seq, 2, 2, 10 + seq MOD 50, 'A1', '6411' FROM seq_1_to_5000",
        // 2 000 conventions on an order, five instalments each.
        "INSERT INTO CONVENTIONS (CONVENTION_ID, ETABLISSEMENT_ID, NUMERO, MONTANT, IMPUTATION_ID, "
        "COMPTE_CL4, DEBITEUR, REFERENCE, "
        "EN_ATTENTE, ORDRE_RECETTES_ID) SELECT 500000 + seq, '0750001A', CONCAT('C', seq), 500, 1, '4111', "
        "CONCAT('ENTREPRISE ', seq), "
        "'Formation', 'N', 20 FROM seq_1_to_2000",
        "INSERT INTO ECHEANCES (ECHEANCE_ID, CONVENTION_ID, DATE_ECHEANCE, MONTANT) SELECT 600000 + seq, "
        "500000 + (seq - 1) DIV 5 + 1, "
        "DATE_ADD('2024-01-31', INTERVAL (seq MOD 5) MONTH), 100 FROM seq_1_to_10000",
    };
    // The literals hold accented text such as 'Activités', so they are decoded as UTF-8. Order
    // counts too: invoices, pay records and conventions name ids inserted earlier in the array.
    for (const char* s : preparation) admin->Execute(QString::fromUtf8(s));
    bench::PurgerJournalPreparation(*admin);

    bench::SessionPilvo session(tdb);
    TdmMain& dm = session.dm;
    // Same value as the TYPE_STRUCTURE seeded for the establishment. It is set before any of the
    // three stage objects is built from this session.
    session.s.typeStructure = 3;

    // The zip, as Tessaly would send it.
    QTemporaryDir source, reception, travail;
    {
        // The setters below address columns by position, from 0 for ETSNUM to 13 for FVIL.
        // Inserting or moving a column here shifts every index after it.
        dbf::DbfTable f({{QStringLiteral("ETSNUM"), 'C', 8, 0},
                         {QStringLiteral("FACTN"), 'C', 13, 0},
                         {QStringLiteral("AVOIR"), 'N', 3, 0},
                         {QStringLiteral("FDATE"), 'D', 8, 0},
                         {QStringLiteral("SERVICE"), 'C', 10, 0},
                         {QStringLiteral("DOMAINE"), 'C', 10, 0},
                         {QStringLiteral("ACTIVITE"), 'C', 10, 0},
                         {QStringLiteral("COMPTE7"), 'C', 10, 0},
                         {QStringLiteral("COMPTE4"), 'C', 10, 0},
                         {QStringLiteral("FMONT"), 'N', 15, 2},
                         {QStringLiteral("FDEB"), 'C', 60, 0},
                         {QStringLiteral("FADR"), 'C', 60, 0},
                         {QStringLiteral("FCDP"), 'C', 5, 0},
                         {QStringLiteral("FVIL"), 'C', 40, 0}},
                        dbf::DbfLevel::DBase4);
        for (int i = 1; i <= 5000; ++i) {
            const int r = f.AppendRecord();
            const bool avoir = i > 4000;
            f.SetString(r, 0, QStringLiteral("0750001A"));
            f.SetString(r, 1, avoir ? QStringLiteral("V%1").arg(i - 4000) : QStringLiteral("F%1").arg(i));
            f.SetInteger(r, 2, avoir ? 1 : 0);
            f.SetDate(r, 3, QDate(2024, 3, 1));
            f.SetString(r, 4, QStringLiteral("FC"));
            f.SetString(r, 5, QStringLiteral("STAGE"));
            f.SetString(r, 7, QStringLiteral("7061"));
            f.SetString(r, 8, QStringLiteral("4111"));
            // Amounts are parsed from decimal text, so 123.45 never passes through a binary
            // floating-point value. A credit note of 10 stays below the 100 of the invoice it
            // reduces.
            f.SetCurrency(
                r, 9,
                Currency::parseDecimal(avoir ? QStringLiteral("10") : QStringLiteral("123.45")).value());
            f.SetString(r, 10, QStringLiteral("STAGIAIRE %1").arg(i));
        }
        // Both tables must be on disk before ZipFiles is called, since it is given file names and
        // not the tables in memory.
        f.Save(QDir(source.path()).filePath(QStringLiteral("FACTURES.DBF")));
        // The companion table has a single record, with the same establishment as the lines and
        // the year 2024.
        dbf::DbfTable e({{QStringLiteral("XETSNUM"), 'C', 8, 0},
                         {QStringLiteral("XEANEX"), 'N', 4, 0},
                         {QStringLiteral("XENDK"), 'N', 5, 0}},
                        dbf::DbfLevel::DBase4);
        const int r = e.AppendRecord();
        e.SetString(r, 0, QStringLiteral("0750001A"));
        e.SetInteger(r, 1, 2024);
        e.SetInteger(r, 2, 2);
        e.Save(QDir(source.path()).filePath(QStringLiteral("FACTURESC.DBF")));
    }
    const QString zip = QDir(source.path()).filePath(QStringLiteral("tessaly.zip"));
    // The archive is created in the directory it reads from; naming the two members explicitly
    // keeps it from being taken as one of them.
    zip::ZipFiles(zip, source.path(), {QStringLiteral("FACTURES.DBF"), QStringLiteral("FACTURESC.DBF")});

    // Started once the zip exists, so the first stage measures extraction, checking and recording
    // only.
    QElapsedTimer t;
    t.start();
    pilvo::external::TdmAssistRecepRecExt recep(dm, session.s);
    // An empty string means the file was accepted. The check has to come before Receptionner,
    // which is skipped on a refusal; the invoice and credit note counts then stay at 0 and the
    // exit code is 1.
    const QString refus = recep.ControleFichier(zip, reception.path());
    if (!refus.isEmpty()) std::printf("reception refused: %s\n", refus.toUtf8().constData());
    const std::size_t lues = recep.Lignes().size();
    if (refus.isEmpty()) recep.Receptionner();
    // Read before the two counting queries, to keep them out of the stage's time.
    const double tReception = Secondes(t);
    // Reception 10 holds the 1 000 seeded invoices, so leaving it out counts just the new ones.
    // The query goes through admin, a different connection from the one that did the recording, so
    // it depends on that work having been committed.
    const long long factures = db::ScalarInteger(
        *admin, QStringLiteral("SELECT COUNT(*) FROM FACTURES_EXT WHERE RECEPTION_ID <> 10"));
    // Needs no filter: the preparation puts nothing in this table.
    const long long avoirs = db::ScalarInteger(*admin, QStringLiteral("SELECT COUNT(*) FROM AVOIRS_EXT"));
    std::printf(
        "external revenues: %zu lines checked and recorded (%lld invoices, %lld credit notes): %.3f s\n",
        lues, factures, avoirs, tReception);

    t.restart();
    pilvo::external::TdmLiqExt liq(dm, session.s);
    // The work waiting here is reception 11, seeded with CONFIRME 'N' and 5 000 records of one
    // line each. Building the object is part of the measured time.
    const auto v = liq.Valider();
    const double tPayes = Secondes(t);
    std::printf(
        "pay liquidations: 5 000 records validated into %d liquidations in one transaction: %.3f s %s\n",
        v.liquidations, tPayes, v.message.toUtf8().constData());

    t.restart();
    pilvo::external::TdmVisuTransfertRecExt recext(dm, session.s);
    // Returns the number of the set. 1 is expected below, as the preparation inserts no earlier
    // set.
    const int numero = recext.EffectuerTransfert(travail.path(), -1);
    const double tRecext = Secondes(t);
    // Opened after the time has been read. The table is kept because both the message and the
    // final check ask for its record count.
    const auto feche = dbf::DbfTable::Open(QDir(travail.path()).filePath(QStringLiteral("FECHE.DBF")));
    std::printf("RECEXT set %d: 2 000 conventions and %d instalments written: %.3f s\n", numero,
                feche->RecordCount(), tRecext);

    // The timings are printed before the counts are tested, so a run that fails its checks still
    // shows them.
    std::printf("TIME external-reception-5e3 %.3f\n", tReception);
    std::printf("TIME external-pay-validation-5e3 %.3f\n", tPayes);
    std::printf("TIME external-recext-2e3 %.3f\n", tRecext);
    // Every stage must match: 4 000 + 1 000 lines received, one liquidation per pay record, and 2
    // 000 * 5 = 10000 instalments in the file. The number of conventions appears only as fixed
    // text in the message above and is not checked.
    return lues == 5000 && factures == 4000 && avoirs == 1000 && v.liquidations == 5000 && numero == 1 &&
                   feche->RecordCount() == 10000
               ? 0
               : 1;
}
