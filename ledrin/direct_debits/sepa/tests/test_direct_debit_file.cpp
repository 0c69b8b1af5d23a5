// A direct-debit run's execution and its pain.008 files: the files checked against the published
// schema and by an outside reader of the banks' rules (IBAN, BIC and creditor identifier), written
// only once the run committed (a refused commit leaves no row and no file), the day's counter in the
// message identifier, a second file of the day beside the first, the amendments of a mandate, a
// mandate without signature date stopping the run, and the books balanced after each run.
#include <gtest/gtest.h>

#include <QDir>
#include <functional>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "db/testing/books_balanced.h"
#include "framework/exceptions.h"
#include "ledrin/direct_debits/run/debit_run.h"
#include "ledrin/direct_debits/sepa/pain008.h"
#include "ledrin/direct_debits/sepa/run_execution.h"
#include "ledrin/direct_debits/testing/direct_debits_base.h"
#include "db/testing/test_database.h"
#include "platform/file/testing/full_disk.h"

using namespace debits_test;
using namespace qor::ledrin::direct_debits;
using qor::Currency;

namespace {

// Each test runs ExecuterPrelevement on a test database with a fixed creation time, then compares
// the files in a temporary folder and the rows in the tables with exact expected texts. Debtors,
// pupils and the due date go into the database first, because the plan is built from the rows
// present when planAvance or LignesReprise is called. Earlier collections added by precedent
// decide whether a debtor falls in the FRST or the RCUR file and which amendment his line carries.
// The files then pass through two outside programs: validerSchema checks their structure, and lire
// turns their content into lines a test can compare.
const char* const kXsd = "/usr/lib/python3/dist-packages/trytond/modules/account_payment_sepa/tests/pain.008.001.02.xsd";

// An outside reader: the schema's namespace, the banks' rules, then the figures the test compares.
const char* const kLecteur = R"PY(
import sys
from lxml import etree
from decimal import Decimal
from stdnum import iban, bic
from stdnum.eu import at_02
ns = {'p': 'urn:iso:std:iso:20022:tech:xsd:pain.008.001.02'}
raw = open(sys.argv[1], 'rb').read()
bad = []
if not raw.startswith(b'<?xml version="1.0" encoding="UTF-8"?>'): bad.append('declaration')
root = etree.fromstring(raw, etree.XMLParser(resolve_entities=False, no_network=True))
def t(n, p): return n.find(p, ns).text
g = root.find('p:CstmrDrctDbtInitn/p:GrpHdr', ns)
pi = root.find('p:CstmrDrctDbtInitn/p:PmtInf', ns)
txs = pi.findall('p:DrctDbtTxInf', ns)
if int(t(g, 'p:NbOfTxs')) != len(txs): bad.append('NbOfTxs')
if Decimal(t(g, 'p:CtrlSum')) != sum(Decimal(t(x, 'p:InstdAmt')) for x in txs): bad.append('CtrlSum')
if not at_02.is_valid(t(pi, 'p:CdtrSchmeId/p:Id/p:PrvtId/p:Othr/p:Id')): bad.append('ics')
if not iban.is_valid(t(pi, 'p:CdtrAcct/p:Id/p:IBAN')): bad.append('creditor iban')
if not bic.is_valid(t(pi, 'p:CdtrAgt/p:FinInstnId/p:BIC')): bad.append('creditor bic')
for x in txs:
    if not iban.is_valid(t(x, 'p:DbtrAcct/p:Id/p:IBAN')): bad.append('iban')
    if not bic.is_valid(t(x, 'p:DbtrAgt/p:FinInstnId/p:BIC')): bad.append('bic')
print(';'.join(bad))
print(t(g, 'p:MsgId') + ' ' + t(pi, 'p:PmtTpInf/p:SeqTp') + ' ' + t(g, 'p:NbOfTxs') + ' ' + t(g, 'p:CtrlSum'))
for x in txs:
    m = x.find('p:DrctDbtTx/p:MndtRltdInf', ns)
    d = m.find('p:AmdmntInfDtls', ns)
    det = '' if d is None else etree.tostring(d).decode()
    det = det.replace(' xmlns="urn:iso:std:iso:20022:tech:xsd:pain.008.001.02"', '').replace(' xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"', '').replace('\n', '').replace(' ', '')
    print('|'.join([t(x, 'p:InstdAmt'), t(m, 'p:MndtId'), t(m, 'p:DtOfSgntr'), t(m, 'p:AmdmntInd'), det, t(x, 'p:Dbtr/p:Nm')]))
)PY";

// Runs a program to its end and returns what it printed, with standard error merged into standard
// output so that a tool's complaints can serve as the failure message of an expectation. The
// arguments go as a list and no shell is involved, so a path with spaces stays one argument. The
// wait is bounded at 120000 ms. The exit code is handed back through the pointer when the caller
// gives one.
QString executer(const QString& programme, const QStringList& args, int* code = nullptr) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(programme, args);
    p.waitForFinished(120000);
    if (code) *code = p.exitCode();
    return QString::fromUtf8(p.readAll());
}

// The function returns void because an ASSERT macro leaves its function with a plain return. A
// failed assertion therefore ends this helper and marks the test failed, while the calling test
// goes on with its next line.
void validerSchema(const QString& chemin) {
    ASSERT_TRUE(QFile::exists(QString::fromLatin1(kXsd)))
        << "the pain.008.001.02 schema is not installed (scripts/setup installs tryton-modules-account-payment-sepa)";
    int code = -1;
    // With --noout, xmllint does not echo the document, so the captured text is its verdict and
    // its error messages; its exit code is not 0 when the file does not validate.
    const QString sortie = executer(QStringLiteral("xmllint"),
                                    {QStringLiteral("--noout"), QStringLiteral("--schema"), QString::fromLatin1(kXsd), chemin}, &code);
    EXPECT_EQ(code, 0) << sortie.toStdString();
}

// The position of each returned line matters to the callers. Index 0 holds the faults found,
// joined by semicolons, and is empty when there are none; index 1 holds the message identifier,
// sequence, count and control sum; from index 2 there is one line per transaction. Hence value(1)
// for the header, value(2) for the first transaction and mid(2) for all the transactions.
QStringList lire(const QString& chemin) {
    int code = -1;
    QStringList sortie =
        executer(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromLatin1(kLecteur), chemin}, &code)
            .split(QLatin1Char('\n'));
    EXPECT_EQ(code, 0) << sortie.join(QLatin1Char('\n')).toStdString();
    // Python ends its last line with a newline, so the split leaves one empty element at the end.
    // Just that element is dropped: the empty one at index 0 means that no fault was found and
    // must keep its place, otherwise the indexes the tests use would shift by one.
    if (!sortie.isEmpty() && sortie.last().isEmpty()) sortie.removeLast();
    return sortie;
}

class FichierPrelevement : public ::testing::Test {
  protected:
    // The members below are already constructed when this runs, since googletest calls SetUp after
    // the fixture's constructor. The two rates fix the amounts of the tests: a pupil added with
    // code "2" makes 1234.50 to collect, one with code "3" makes 0.50, an amount below one that
    // shows how the file writes it.
    void SetUp() override {
        PreparerBase();
        ASSERT_TRUE(dossier.isValid());
        AjouterTarif(QStringLiteral("0750002B"), QStringLiteral("2"), 1, QStringLiteral("1234.50"));
        AjouterTarif(QStringLiteral("0750002B"), QStringLiteral("3"), 1, QStringLiteral("0.50"));
    }
    Poste poste;
    // Declared after poste because it is built from poste.dm: members are initialised in the order
    // of their declaration and destroyed in the reverse order.
    run::TdmAssistPrelevement dm{*poste.dm, College()};
    QTemporaryDir dossier;
    // A fixed moment keeps file names and identifiers predictable. 15 June 2018 is day 166 of the
    // year (151 days to the end of May, plus 15), which gives 18166 in the message identifier and
    // 20180615 in the file names.
    const QDateTime creation{QDate(2018, 6, 15), QTime(10, 30, 0)};

    // Builds an advance run's plan from the database as it stands, so call it after the debtors,
    // their pupils and the due date have been added. A row added later is not in the plan. One
    // date serves as both due date and settlement date.
    sepa::PlanPrelevement planAvance(const QDate& echeance) {
        sepa::PlanPrelevement p;
        p.type = run::TypeRun::Avance;
        p.etab = dm.OuvrirEtabAPrelever(QStringLiteral("0750002B"));
        p.echeance = p.reglement = echeance;
        // Finds the due date's identifier by its settlement date. Without a match, echeanceId
        // keeps its default; with two on the same day, the last one listed wins.
        for (const auto& e : dm.OuvrirEcheances(QStringLiteral("0750002B")))
            if (e.reglement == echeance) p.echeanceId = e.id;
        p.dossier = dossier.path();
        p.aPrelever = dm.LignesAvance(QStringLiteral("0750002B"));
        return p;
    }
    // Hidden files are listed too, so a working file left under a dotted name would make an
    // expectation fail. QDir sorts by name by default, which puts FRST before RCUR in the
    // comparisons.
    QStringList fichiers() const { return QDir(dossier.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot); }
};

// A collection recorded before: on a launched due date, under a mandate version of its own.
void precedent(long long debiteur, long long echeance, const QString& rum, const QString& iban, const QString& bic,
               const QString& preleve = QStringLiteral("10"), const QString& rembourse = QStringLiteral("0")) {
    // The counter is static, so identifiers keep growing across the tests of the process. Each
    // call takes two: the first call uses 950001 for the mandate and 950002 for the collection.
    // The range stays apart from 970001, which another test inserts by hand.
    static long long id = 950000;
    const long long m = ++id, p = ++id;
    // The mandate goes in with state 'M', not the 'A' of a version in force, and the debtor's own
    // row is left alone. His current mandate therefore stays the one AjouterDebiteur gave him, and
    // the run has two versions to compare.
    Sql(QStringLiteral("INSERT INTO MANDATS_SEPA (MANDAT_SEPA_ID, DEBITEUR_ID, ETAT, ORIGINE, SIGNATURE, RUM, IBAN, BIC) VALUES "
                       "(%1, %2, 'M', 'S', '2017-09-01', '%3', '%4', '%5')").arg(m).arg(debiteur).arg(rum, iban, bic));
    // The two amounts tell a collection from a refund: the defaults record 10 collected and 0
    // refunded, while a caller passing 0 and 5 records a refund. The debtor's paid total is not
    // updated, so it starts from zero in the run under test.
    Sql(QStringLiteral("INSERT INTO PRELEVEMENTS (PRELEVEMENT_ID, DEBITEUR_ID, ECHEANCE_PRELEVEMENT_ID, MANDAT_SEPA_ID, M_PRELEVE, "
                       "M_REMBOURSE) VALUES (%1, %2, %3, %4, %5, %6)").arg(p).arg(debiteur).arg(echeance).arg(m).arg(preleve, rembourse));
}

// Adds a due date and marks it as already launched on its own day, with the creditor name that run
// used. The identifier returned is what precedent attaches its collection to. The creditor name
// matters because a later run compares it with the current one to decide on an amendment.
long long echeanceLancee(const QDate& d, const QString& creancier) {
    const long long e = AjouterEcheance(QStringLiteral("0750002B"), d);
    Sql(QStringLiteral("UPDATE ECHEANCES_PRELEVEMENTS SET DATE_LANCEMENT = '%1', SEPA = 'O', CREANCIER = '%2' WHERE "
                       "ECHEANCE_PRELEVEMENT_ID = %3").arg(d.toString(Qt::ISODate), creancier).arg(e));
    return e;
}

// One debtor for each sequence: the first has no earlier collection and goes to FRST, the second
// has one under the same reference, account and creditor name and goes to RCUR without amendment.
TEST_F(FichierPrelevement, AnAdvanceRunsFilesAppearOnceCommitted) {
    const long long a = AjouterDebiteur(Debiteur(QStringLiteral("ARNAUD"), QStringLiteral("RUMA")));
    AjouterEleve(a, QStringLiteral("00001"), QStringLiteral("2"));
    const long long b = AjouterDebiteur(Debiteur(QStringLiteral("BERNARD"), QStringLiteral("RUMB")));
    AjouterEleve(b, QStringLiteral("00002"), QStringLiteral("3"));
    precedent(b, echeanceLancee(QDate(2018, 3, 20), QStringLiteral("COLLEGE VOLTAIRE")), QStringLiteral("RUMB"),
              QStringLiteral("FR7630001007941234567890185"), QStringLiteral("BDFEFRPPCCT"));
    AjouterEcheance(QStringLiteral("0750002B"), QDate(2018, 6, 20));

    const auto r = sepa::ExecuterPrelevement(dm, planAvance(QDate(2018, 6, 20)), creation);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(fichiers(), QStringList({QStringLiteral("Prelev_FRST_0750002B_20180615.xml"),
                                       QStringLiteral("Prelev_RCUR_0750002B_20180615.xml")}));
    const QString frst = dossier.filePath(QStringLiteral("Prelev_FRST_0750002B_20180615.xml"));
    const QString rcur = dossier.filePath(QStringLiteral("Prelev_RCUR_0750002B_20180615.xml"));
    validerSchema(frst);
    validerSchema(rcur);
    // The amounts come out without trailing zeros, 1234.50 as 1234.5 and 0.50 as .5, so the
    // expected texts must be written that way. The counter inside the identifier runs over the
    // day's files of both sequences: 001 for FRST, 002 for RCUR.
    EXPECT_EQ(lire(frst), QStringList({QString(), QStringLiteral("200475AC-DFT-SDD-18166-001-F0750002 FRST 1 1234.5"),
                                       QStringLiteral("1234.5|RUMA|2017-09-01|false||ARNAUD Jean")}));
    EXPECT_EQ(lire(rcur), QStringList({QString(), QStringLiteral("200475AC-DFT-SDD-18166-002-F0750002 RCUR 1 .5"),
                                       QStringLiteral(".5|RUMB|2017-09-01|false||BERNARD Jean")}));
    // ISO 20022 limits a message identifier to 35 characters, and this one uses them all: a longer
    // part anywhere in it would no longer fit.
    EXPECT_EQ(QStringLiteral("200475AC-DFT-SDD-18166-001-F0750002").size(), 35);

    // The launch date recorded is the day of creation, 15 June, not the due date of 20 June.
    EXPECT_EQ(Lignes("SELECT DATE_LANCEMENT, SEPA, CREANCIER FROM ECHEANCES_PRELEVEMENTS WHERE DATE_REGLEMENT = '2018-06-20'"),
              QStringLiteral("2018-06-15|O|COLLEGE VOLTAIRE"));
    // The join goes through the debtor's last collection, so it shows the rows this run wrote and
    // not the earlier 10 recorded for the second debtor. The sequence is stored as one letter, F
    // or R, and the mandate's date of use is the due date.
    EXPECT_EQ(Lignes(QStringLiteral("SELECT D.NOM, D.VERSE, P.M_PRELEVE, P.TYPE_SEQUENCE, M.DATE_UTILISATION FROM DEBITEURS D JOIN "
                                    "PRELEVEMENTS P ON P.PRELEVEMENT_ID = D.PRELEVEMENT_DER_ID JOIN MANDATS_SEPA M ON "
                                    "M.MANDAT_SEPA_ID = P.MANDAT_SEPA_ID ORDER BY D.NOM")),
              QStringLiteral("ARNAUD|1234.5000|1234.5000|F|2018-06-20\nBERNARD|0.5000|0.5000|R|2018-06-20"));
    EXPECT_EQ(Texte("SELECT ICS_UTILISE FROM COMPTES_DEPOTS WHERE COMPTE_DEPOT_ID = 2"), QStringLiteral("O"));
    // Both files share one entry of two lines: 1234.50 + 0.50 = 1235.00, debited to 5117 and
    // credited to 4191.
    EXPECT_EQ(Lignes(QStringLiteral("SELECT G.NUMERO, COALESCE(L.DEBIT, 0), COALESCE(L.CREDIT, 0) FROM LIGNES_ECRITURES L JOIN "
                                    "COMPTES_CG G ON G.COMPTE_CG_ID = L.COMPTE_CG_ID ORDER BY L.NUMERO_LIGNE")),
              QStringLiteral("5117|1235.0000|0.0000\n4191|0.0000|1235.0000"));
    qor::testing::ExpectBooksBalanced(*qor::testing::TestDatabase::Instance().ConnectApp());

    // A second run of the same day: its file takes the day's next counter, the first stays as it was.
    const QByteArray premier = [&] { QFile f(rcur); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    // The first run recorded a collection for each debtor, so both are recurrent now. The second
    // run therefore writes a single RCUR file with two lines, and the folder goes from two files
    // to three.
    AjouterEcheance(QStringLiteral("0750002B"), QDate(2018, 6, 27));
    const auto r2 = sepa::ExecuterPrelevement(dm, planAvance(QDate(2018, 6, 27)), creation);
    ASSERT_TRUE(r2.ok) << r2.message.toStdString();
    EXPECT_EQ(fichiers().size(), 3);
    // The plain RCUR name of that day is taken by the first run, so the new file adds the day's
    // counter, _003, to its name. The same 003 appears in its message identifier.
    const QString troisieme = dossier.filePath(QStringLiteral("Prelev_RCUR_0750002B_20180615_003.xml"));
    ASSERT_TRUE(QFile::exists(troisieme));
    validerSchema(troisieme);
    EXPECT_EQ(lire(troisieme).value(1), QStringLiteral("200475AC-DFT-SDD-18166-003-F0750002 RCUR 2 1235"));
    // Reads the first run's file again and compares it byte for byte with the copy taken before
    // the second run, which would reveal an overwrite or an append.
    QFile f(rcur);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), premier);
}

// A run resumed from the history writes its files again from the rows recorded, each line under the
// mandate the collection used (its reference and its signature date), and records no direct debit.
TEST_F(FichierPrelevement, AResumedRunWritesItsFilesAgain) {
    const long long a = AjouterDebiteur(Debiteur(QStringLiteral("ARNAUD"), QStringLiteral("RUMA")));
    AjouterEleve(a, QStringLiteral("00001"), QStringLiteral("2"));
    AjouterEcheance(QStringLiteral("0750002B"), QDate(2018, 6, 20));
    // This first run records the collection under RUMA, signed on 2017-09-01. It must come before
    // the mandate changes below, as those rows are what the resumed run reads back.
    ASSERT_TRUE(sepa::ExecuterPrelevement(dm, planAvance(QDate(2018, 6, 20)), creation).ok);
    // The debtor's mandate changed since: a new version in force, signed later.
    Sql(QStringLiteral("UPDATE MANDATS_SEPA SET ETAT = 'M' WHERE DEBITEUR_ID = %1").arg(a));
    Sql(QStringLiteral("INSERT INTO MANDATS_SEPA (MANDAT_SEPA_ID, DEBITEUR_ID, ETAT, ORIGINE, SIGNATURE, RUM, TITULAIRE_COMPTE, IBAN, "
                       "BIC) VALUES (970001, %1, 'A', 'S', '2018-06-01', 'RUMA2', 'ARNAUD Jean', 'FR7630001007941234567890185', "
                       "'BDFEFRPPCCT')").arg(a));
    // The debtor now points at the new version. If the resumed run took its mandate from the
    // debtor instead of from the recorded collection, the line would carry RUMA2 and 2018-06-01.
    Sql(QStringLiteral("UPDATE DEBITEURS SET MANDAT_SEPA_ID = 970001 WHERE DEBITEUR_ID = %1").arg(a));

    // A second folder keeps the resumed run's files apart from those of the first run, whose names
    // would otherwise be taken already.
    QTemporaryDir autreDossier;
    sepa::PlanPrelevement p;
    p.type = run::TypeRun::Reprise;
    p.etab = dm.OuvrirEtabAPrelever(QStringLiteral("0750002B"));
    p.echeance = QDate(2018, 6, 20);
    p.reglement = QDate(2018, 6, 21);
    p.dossier = autreDossier.path();
    // A resumed run takes its lines from the collections recorded at the due date, not from
    // LignesAvance. The date must be that of the first run, 20 June; the settlement date may
    // differ, here by one day.
    p.aPrelever = dm.LignesReprise(QStringLiteral("0750002B"), QDate(2018, 6, 20));
    ASSERT_EQ(p.aPrelever.size(), 1u);
    // The number of collections is taken before the resumed run so that the comparison afterwards
    // shows that no row was added.
    const long long avant = Entier("SELECT COUNT(*) FROM PRELEVEMENTS");
    const auto r = sepa::ExecuterPrelevement(dm, p, creation);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM PRELEVEMENTS"), avant);
    ASSERT_EQ(r.fichiers.size(), 1);
    validerSchema(r.fichiers[0]);
    EXPECT_EQ(lire(r.fichiers[0]).value(2), QStringLiteral("1234.5|RUMA|2017-09-01|false||ARNAUD Jean"));
}

TEST_F(FichierPrelevement, ARefusedCommitLeavesNoRowAndNoFile) {
    const long long a = AjouterDebiteur(Debiteur(QStringLiteral("ARNAUD"), QStringLiteral("RUMA")));
    AjouterEleve(a, QStringLiteral("00001"), QStringLiteral("2"));
    AjouterEcheance(QStringLiteral("0750002B"), QDate(2018, 6, 20));
    // The callable passed last throws the concurrency exception during the run, which plays the
    // part of a commit refused because another user changed the data. ExecuterPrelevement does not
    // let it out: it returns ok false with the message meant for the user.
    const auto r = sepa::ExecuterPrelevement(dm, planAvance(QDate(2018, 6, 20)), creation,
                                             [] { throw qor::EConcurrence(); });
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, QString::fromUtf8("Les informations que vous manipulez ont été modifiées par un autre utilisateur."));
    EXPECT_TRUE(fichiers().isEmpty()) << fichiers().join(QLatin1Char(',')).toStdString();
    // Counts cannot be negative, so a sum of 0 proves that each of them is 0: no collection, no
    // file record, no accounting entry and no launched due date.
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM PRELEVEMENTS") + Entier("SELECT COUNT(*) FROM FICHIERS_PRELEVEMENTS") +
                  Entier("SELECT COUNT(*) FROM ECRITURES") + Entier("SELECT COUNT(*) FROM ECHEANCES_PRELEVEMENTS WHERE "
                                                                   "DATE_LANCEMENT IS NOT NULL"),
              0);
    // The debtor's paid total is an update of an existing row, which the counts above cannot show,
    // so it is checked on its own.
    EXPECT_EQ(Texte(QStringLiteral("SELECT VERSE FROM DEBITEURS WHERE DEBITEUR_ID = %1").arg(a)), QStringLiteral("0.0000"));
    EXPECT_TRUE(poste.Journal(QString::fromUtf8("LEDR : Erreur à l'execution du prélèvement : ")));
}

// A full disk: the file cannot be written before the commit, so the run is rolled back whole and the
// folder holds nothing the run wrote.
TEST_F(FichierPrelevement, AFullDiskRunsNothing) {
    qor::file::testing::FullDisk disque;
    // When the full disk cannot be set up on this machine, the test is reported as skipped with
    // the reason, not as failed.
    if (!disque.ready()) GTEST_SKIP() << disque.reason().toStdString();
    const long long a = AjouterDebiteur(Debiteur(QStringLiteral("ARNAUD"), QStringLiteral("RUMA")));
    AjouterEleve(a, QStringLiteral("00001"), QStringLiteral("2"));
    AjouterEcheance(QStringLiteral("0750002B"), QDate(2018, 6, 20));
    auto p = planAvance(QDate(2018, 6, 20));
    // Just the folder changes. The rest of the plan is that of a run that succeeds, so the refusal
    // can be put down to the disk.
    p.dossier = disque.path();
    const auto r = sepa::ExecuterPrelevement(dm, p, creation);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(disque.leftFiles().isEmpty()) << disque.leftFiles().join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM PRELEVEMENTS") + Entier("SELECT COUNT(*) FROM ECHEANCES_PRELEVEMENTS WHERE "
                                                                   "DATE_LANCEMENT IS NOT NULL"),
              0);
}

TEST_F(FichierPrelevement, AMandateWithoutSignatureStopsTheRunNamingTheDebtor) {
    const long long a = AjouterDebiteur(Debiteur(QStringLiteral("SANSDATE"), QStringLiteral("RUMS")));
    AjouterEleve(a, QStringLiteral("00001"), QStringLiteral("2"));
    // The signature is removed before planAvance is called, as the plan's lines are read from the
    // database at that moment.
    Sql(QStringLiteral("UPDATE MANDATS_SEPA SET SIGNATURE = NULL WHERE DEBITEUR_ID = %1").arg(a));
    AjouterEcheance(QStringLiteral("0750002B"), QDate(2018, 6, 20));
    const auto r = sepa::ExecuterPrelevement(dm, planAvance(QDate(2018, 6, 20)), creation);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, QString::fromUtf8("Le mandat du débiteur D%1 - SANSDATE Jean n'a pas de date de signature : le "
                                           "prélèvement ne peut être effectué.").arg(a));
    EXPECT_TRUE(fichiers().isEmpty());
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM PRELEVEMENTS"), 0);
}

// Each debtor differs from his previous collection in one respect, or, for the last one, in a
// previous creditor name left unrecorded. The file he lands in and his amendment text can thus be
// traced to that single difference.
TEST_F(FichierPrelevement, AmendmentsOfTheMandates) {
    const QString iban = QStringLiteral("FR7630001007941234567890185");
    const long long ancienne = echeanceLancee(QDate(2018, 3, 20), QStringLiteral("COLLEGE VOLTAIRE"));
    // This earlier run went out under another creditor name; the debtor attached to it is the one
    // whose line must tell the former name.
    const long long renommee = echeanceLancee(QDate(2018, 3, 21), QStringLiteral("ANCIEN NOM"));
    const long long remboursement = echeanceLancee(QDate(2018, 4, 20), QStringLiteral("COLLEGE VOLTAIRE"));
    const long long sansCreancier = echeanceLancee(QDate(2018, 3, 22), QString());
    // Adds a debtor with one pupil at the 0.50 rate, so that all the lines of this test show .5
    // and differ by mandate alone. The pupil number is "0" followed by the last four characters of
    // the name: AMD1 gives 0AMD1.
    const auto debiteur = [&](const char* nom, const char* rum) {
        const long long d = AjouterDebiteur(Debiteur(QString::fromLatin1(nom), QString::fromLatin1(rum)));
        AjouterEleve(d, QStringLiteral("0") + QString::fromLatin1(nom).right(4), QStringLiteral("3"));
        return d;
    };
    precedent(debiteur("AMD1", "NEW1"), ancienne, QStringLiteral("OLD1"), iban, QStringLiteral("BDFEFRPPCCT"));
    const long long d2 = debiteur("AMD2", "RUM2");
    // The account is the same and the BIC alone differs. Both IBANs carry bank code 30001, so this
    // does not count as a change of bank and the line stays in RCUR without amendment.
    precedent(d2, ancienne, QStringLiteral("RUM2"), iban, QStringLiteral("CCBPFRPPXXX"));
    // A later refund under another reference is no collection: the sequence stays recurrent.
    precedent(d2, remboursement, QStringLiteral("AUTRE"), QStringLiteral("FR7610107001011234567890129"),
              QStringLiteral("CCBPFRPPXXX"), QStringLiteral("0"), QStringLiteral("5"));
    // The reverse case: the BIC is the same, but the earlier IBAN carries bank code 10107 where
    // the current one has 30001. That is another bank, so the collection starts again in FRST with
    // the SMNDA mark.
    precedent(debiteur("AMD3", "RUM3"), ancienne, QStringLiteral("RUM3"), QStringLiteral("FR7610107001011234567890129"),
              QStringLiteral("BDFEFRPPCCT"));
    // Both IBANs have bank code 30001 and the account number differs, so the line stays recurrent
    // and quotes the former IBAN in full.
    precedent(debiteur("AMD4", "RUM4"), ancienne, QStringLiteral("RUM4"), QStringLiteral("FR9630001007940000000000079"),
              QStringLiteral("BDFEFRPPCCT"));
    precedent(debiteur("AMD5", "RUM5"), renommee, QStringLiteral("RUM5"), iban, QStringLiteral("BDFEFRPPCCT"));
    // A previous run that recorded no creditor: no change to tell (an empty name cannot be sent).
    precedent(debiteur("AMD6", "RUM6"), sansCreancier, QStringLiteral("RUM6"), iban, QStringLiteral("BDFEFRPPCCT"));
    AjouterEcheance(QStringLiteral("0750002B"), QDate(2018, 6, 20));

    const auto r = sepa::ExecuterPrelevement(dm, planAvance(QDate(2018, 6, 20)), creation);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    const QString frst = dossier.filePath(QStringLiteral("Prelev_FRST_0750002B_20180615.xml"));
    const QString rcur = dossier.filePath(QStringLiteral("Prelev_RCUR_0750002B_20180615.xml"));
    validerSchema(frst);
    validerSchema(rcur);
    // mid(2) leaves out the fault line and the header line. The lists are joined into one text so
    // that a failure prints the two versions in readable form.
    EXPECT_EQ(lire(frst).mid(2).join(QLatin1Char('\n')).toStdString(), QStringList({
        QStringLiteral(".5|NEW1|2017-09-01|false||AMD1 Jean"),  // another reference: first collection, no amendment
        QStringLiteral(".5|RUM3|2017-09-01|true|<AmdmntInfDtls><OrgnlDbtrAgt><FinInstnId><Othr><Id>SMNDA</Id></Othr>"
                       "</FinInstnId></OrgnlDbtrAgt></AmdmntInfDtls>|AMD3 Jean"),  // another bank: in FRST only
    }).join(QLatin1Char('\n')).toStdString());
    // The reader removes blanks from the amendment text, which is why the former name ANCIEN NOM
    // is expected as ANCIENNOM. The holder's name is not treated this way and keeps its blank.
    EXPECT_EQ(lire(rcur).mid(2).join(QLatin1Char('\n')).toStdString(), QStringList({
        QStringLiteral(".5|RUM2|2017-09-01|false||AMD2 Jean"),  // a BIC corrected within the same bank
        QStringLiteral(".5|RUM4|2017-09-01|true|<AmdmntInfDtls><OrgnlDbtrAcct><Id><IBAN>FR9630001007940000000000079</IBAN>"
                       "</Id></OrgnlDbtrAcct></AmdmntInfDtls>|AMD4 Jean"),
        QStringLiteral(".5|RUM5|2017-09-01|true|<AmdmntInfDtls><OrgnlCdtrSchmeId><Nm>ANCIENNOM</Nm></OrgnlCdtrSchmeId>"
                       "</AmdmntInfDtls>|AMD5 Jean"),
        QStringLiteral(".5|RUM6|2017-09-01|false||AMD6 Jean"),
    }).join(QLatin1Char('\n')).toStdString());
}

// Every line a bank would refuse stops the run before anything is written, and the refusal names the
// debtor and the field: before, a wrong IBAN key went into the file and was posted collected, a Greek
// holder name was written as blanks, a 10.005 amount was rounded in the file but not in the books, a
// line without sequence was posted and written to no file, and a bad BIC was told as an XML tag.
TEST_F(FichierPrelevement, ALineABankWouldRefuseStopsTheRunNamingTheDebtor) {
    // The due date is added once and serves all the cases. It stays open because each run is
    // refused, so the next case can build its plan on it again.
    AjouterEcheance(QStringLiteral("0750002B"), QDate(2018, 6, 20));
    const QString suite = QString::fromUtf8(". Le prélèvement ne peut être effectué.");
    struct Cas {
        const char* nom;
        // Changes the line in the plan, in memory, and not the debtor's row. The checks must
        // therefore bear on the lines handed to the run, whatever the database holds.
        std::function<void(run::TLigneDebiteur&)> changer;
        const char* motif;  // after "Débiteur <numéro> - <nom> Jean : "
    } cas[] = {
        {"CLE", [](run::TLigneDebiteur& l) { l.iban = QStringLiteral("FR7630001007941234567890186"); },
         "l'IBAN du compte à débiter « FR7630001007941234567890186 » est incorrect (clé de contrôle)"},
        {"FORME", [](run::TLigneDebiteur& l) { l.iban = QStringLiteral("FR76 3000"); },
         "l'IBAN du compte à débiter « FR76 3000 » n'a pas la forme d'un IBAN"},
        {"BANQUE", [](run::TLigneDebiteur& l) { l.bic = QStringLiteral("BDFEFR"); },
         "le BIC de la banque du débiteur « BDFEFR » n'a pas la forme d'un BIC (8 ou 11 lettres et chiffres)"},
        {"GREC", [](run::TLigneDebiteur& l) { l.titulaire = QString::fromUtf8("Δημήτρης Παπαδόπουλος"); },
         "le nom du titulaire du compte « Δημήτρης Παπαδόπουλος » ne contient aucun caractère admis dans un fichier "
         "SEPA (lettres latines, chiffres)"},
        {"DECIMALES", [](run::TLigneDebiteur& l) { l.aPrelever = *Currency::parseDecimal(QStringLiteral("10.005")); },
         "le montant à prélever 10.005 a plus de deux décimales"},
        {"NEGATIF", [](run::TLigneDebiteur& l) { l.aPrelever = *Currency::parseDecimal(QStringLiteral("-3")); },
         "le montant à prélever -3.00 n'est pas positif"},
        {"SANSSEQ", [](run::TLigneDebiteur& l) { l.sequence = QChar(); },
         "la séquence (premier prélèvement ou prélèvement récurrent) ne peut être déterminée : le débiteur n'a pas de "
         "mandat en vigueur"},
    };
    // Debtors of earlier cases stay in the database, so the plan of a later case also holds their
    // unaltered lines. One bad line among good ones is enough to refuse the whole run, and the
    // message must name the right debtor.
    for (const Cas& k : cas) {
        SCOPED_TRACE(k.nom);
        const long long d = AjouterDebiteur(Debiteur(QString::fromLatin1(k.nom), QStringLiteral("RUM") + QString::fromLatin1(k.nom)));
        // The pupil number is made of the last five digits of the debtor's identifier, padded with
        // zeros: 42 would give 00042. This gives each case its own pupil.
        AjouterEleve(d, QString::number(d % 100000).rightJustified(5, QLatin1Char('0')), QStringLiteral("3"));
        auto p = planAvance(QDate(2018, 6, 20));
        bool trouve = false;
        for (run::TLigneDebiteur& l : p.aPrelever)
            if (l.debiteurId == d) {
                k.changer(l);
                trouve = true;
            }
        // Without this check, a debtor absent from the plan would leave all lines unaltered, and
        // the failure would show up further down as a run that was accepted.
        ASSERT_TRUE(trouve);
        const auto r = sepa::ExecuterPrelevement(dm, p, creation);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.message.toStdString(),
                  (QStringLiteral("Débiteur D%1 - %2 Jean : ").arg(d).arg(QString::fromLatin1(k.nom)) + QString::fromUtf8(k.motif) +
                   suite).toStdString());
        EXPECT_TRUE(fichiers().isEmpty());
        // The database is not reset between cases, so a row written by one of them would also make
        // the following ones fail; SCOPED_TRACE names the case in each failure.
        EXPECT_EQ(Entier("SELECT COUNT(*) FROM PRELEVEMENTS") + Entier("SELECT COUNT(*) FROM ECRITURES") +
                      Entier("SELECT COUNT(*) FROM ECHEANCES_PRELEVEMENTS WHERE DATE_LANCEMENT IS NOT NULL"),
                  0);
    }
}

// Names keep their ligatures spelled out ("CŒUR" was written "CUR"), and the control sum is the sum
// of the amounts the lines carry, as the published schema and an outside reader see the file.
TEST_F(FichierPrelevement, LigaturesAreSpelledOutAndTheControlSumAddsTheLines) {
    // 33.33 a pupil gives amounts with cents that must add up exactly: two pupils make 66.66, one
    // makes 33.33, and the control sum must be 99.99.
    AjouterTarif(QStringLiteral("0750002B"), QStringLiteral("9"), 1, QStringLiteral("33.33"));
    Debiteur a(QString::fromUtf8("CŒUR"), QStringLiteral("RUMA"));
    // The holder is set apart from the debtor's name, so the expected text also shows that the
    // name in the file is the account holder's.
    a.titulaire = QString::fromUtf8("CŒUR Æsa");
    Debiteur b(QString::fromUtf8("STRAßE"), QStringLiteral("RUMB"));
    b.titulaire = QString::fromUtf8("STRAßE Lætitia");
    const long long da = AjouterDebiteur(a), db = AjouterDebiteur(b);
    AjouterEleve(da, QStringLiteral("00001"), QStringLiteral("9"));
    AjouterEleve(da, QStringLiteral("00002"), QStringLiteral("9"));
    AjouterEleve(db, QStringLiteral("00003"), QStringLiteral("9"));
    AjouterEcheance(QStringLiteral("0750002B"), QDate(2018, 6, 20));
    const auto r = sepa::ExecuterPrelevement(dm, planAvance(QDate(2018, 6, 20)), creation);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    const QString frst = dossier.filePath(QStringLiteral("Prelev_FRST_0750002B_20180615.xml"));
    validerSchema(frst);
    // Œ becomes OE, Æ becomes AE, æ becomes ae and ß becomes ss, in lower case even within
    // capitals, hence STRAssE. The whole output is compared, so the empty first line also requires
    // that the reader found no fault.
    EXPECT_EQ(lire(frst).join(QLatin1Char('\n')).toStdString(), QStringList({QString(), QStringLiteral("200475AC-DFT-SDD-18166-001-F0750002 FRST 2 99.99"),
                                       QStringLiteral("66.66|RUMA|2017-09-01|false||COEUR AEsa"),
                                       QStringLiteral("33.33|RUMB|2017-09-01|false||STRAssE Laetitia")}).join(QLatin1Char('\n')).toStdString());
    qor::testing::ExpectBooksBalanced(*qor::testing::TestDatabase::Instance().ConnectApp());
}

}  // namespace
