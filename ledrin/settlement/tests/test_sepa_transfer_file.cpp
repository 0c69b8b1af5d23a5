// The SEPA transfer file of a settlement: the lines it pays, the file checked by the published schema
// and by an outside reader of the banks' rules, the daily counter drawn by two workstations, a value
// that fails its check (an IBAN's check digits, an amount under one cent) leaving no file and no
// counter, the remittance text's cuts, amounts rounded once, the installation's issuer identifier and
// a full disk settling nothing.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <thread>

#include "framework/exceptions.h"
#include "framework/transaction_guard.h"
#include "ledrin/payments/tests/support_payments.h"
#include "ledrin/settlement/sepa_transfer_file.h"
#include "db/testing/books_balanced.h"
#include "db/testing/test_database.h"
#include "ledrin/settlement/settlements.h"
#include "platform/file/testing/full_disk.h"

using namespace payments_test;
using qor::ledrin::settlement::TdmReglementXML;
using qor::ledrin::settlement::TEnteteVirements;

namespace {

const char* const kXsd = "/usr/lib/python3/dist-packages/trytond/modules/account_payment_sepa/tests/pain.001.001.03.xsd";

// An outside reader of the file: the banks' rules, one line of findings (empty when all hold) and the
// figures the test compares.
const char* const kLecteur = R"PY(
import sys, re, xml.etree.ElementTree as ET
from decimal import Decimal
from stdnum import iban, bic
ns = {'p': 'urn:iso:std:iso:20022:tech:xsd:pain.001.001.03'}
raw = open(sys.argv[1], 'rb').read()
bad = []
if raw.startswith(b'\xef\xbb\xbf'): bad.append('BOM')
if not raw.startswith(b'<?xml version="1.0" encoding="UTF-8"?>\n'): bad.append('declaration')
root = ET.fromstring(raw)
latin = re.compile(r"^[A-Za-z0-9/\-?:().,' +]*$")
for e in root.iter():
    if e.text and e.text.strip() and not latin.match(e.text): bad.append('charset:' + e.text)
def t(node, path): return node.find(path, ns).text
def length(node, path, n):
    for x in node.findall(path, ns):
        if len(x.text) > n: bad.append('length:' + path)
g = root.find('p:CstmrCdtTrfInitn/p:GrpHdr', ns)
pis = root.findall('p:CstmrCdtTrfInitn/p:PmtInf', ns)
if len(pis) != 1: bad.append('pmtinf')
pi = pis[0]
txs = pi.findall('p:CdtTrfTxInf', ns)
length(g, 'p:MsgId', 35); length(g, 'p:InitgPty/p:Nm', 70)
if int(t(g, 'p:NbOfTxs')) != len(txs): bad.append('NbOfTxs')
total = Decimal(0)
for x in txs:
    a = t(x, 'p:Amt/p:InstdAmt')
    d = Decimal(a)
    if d <= 0 or d.as_tuple().exponent < -2: bad.append('amount:' + a)
    total += d
    for p in ('p:CdtrAcct/p:Id/p:IBAN',):
        if not iban.is_valid(t(x, p)): bad.append('iban:' + t(x, p))
    if not bic.is_valid(t(x, 'p:CdtrAgt/p:FinInstnId/p:BIC')): bad.append('bic')
    length(x, 'p:PmtId/p:EndToEndId', 35); length(x, 'p:Cdtr/p:Nm', 70); length(x, 'p:UltmtCdtr/p:Nm', 70)
    length(x, 'p:UltmtDbtr/p:Nm', 70); length(x, 'p:RmtInf/p:Ustrd', 140)
if Decimal(t(g, 'p:CtrlSum')) != total: bad.append('CtrlSum')
if t(pi, 'p:PmtTpInf/p:SvcLvl/p:Cd') != 'SEPA': bad.append('SvcLvl')
if not iban.is_valid(t(pi, 'p:DbtrAcct/p:Id/p:IBAN')): bad.append('debtor iban')
if not bic.is_valid(t(pi, 'p:DbtrAgt/p:FinInstnId/p:BIC')): bad.append('debtor bic')
print(';'.join(bad))
print(t(g, 'p:MsgId'))
print(t(g, 'p:NbOfTxs') + ' ' + t(g, 'p:CtrlSum'))
for x in txs:
    u = x.find('p:UltmtCdtr/p:Nm', ns)
    print('|'.join([t(x, 'p:PmtId/p:EndToEndId'), t(x, 'p:Amt/p:InstdAmt'), t(x, 'p:Cdtr/p:Nm'),
                    u.text if u is not None else '-', t(x, 'p:RmtInf/p:Ustrd')]))
)PY";

QString executer(const QString& programme, const QStringList& args, int* code = nullptr) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(programme, args);
    p.waitForFinished(120000);
    if (code) *code = p.exitCode();
    return QString::fromUtf8(p.readAll());
}

// The file against the published schema.
void validerSchema(const QString& chemin) {
    if (!QFile::exists(QString::fromLatin1(kXsd))) {
        ADD_FAILURE() << "the pain.001.001.03 schema is not installed (scripts/setup installs "
                         "tryton-modules-account-payment-sepa): the schema check did not run";
        return;
    }
    int code = -1;
    const QString sortie = executer(QStringLiteral("xmllint"),
                                    {QStringLiteral("--noout"), QStringLiteral("--schema"), QString::fromLatin1(kXsd), chemin}, &code);
    EXPECT_EQ(code, 0) << sortie.toStdString();
}

// What the outside reader says of the file, line by line.
QStringList lire(const QString& chemin) {
    int code = -1;
    const QStringList sortie =
        executer(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromLatin1(kLecteur), chemin}, &code)
            .split(QLatin1Char('\n'));
    EXPECT_EQ(code, 0) << sortie.join(QLatin1Char('\n')).toStdString();
    return sortie;
}

QString blancs30(const QString& t) { return t.leftJustified(30, QLatin1Char(' ')); }

void paiement(int id, const char* origine) {
    Sql(QStringLiteral("INSERT INTO PAIEMENTS (PAIEMENT_ID, ETABLISSEMENT_ID, ORIGINE_ID, ETAB_ID) VALUES (%1, "
                       "'0750002B', '%2', 2)")
            .arg(id)
            .arg(QString::fromLatin1(origine)));
}

// A validated line of an internal payment on the treasury account 5150, mode `mode`.
void ligne(int id, const char* montant, int mode, const char* type = "B", const char* reconstitution = "N",
           const char* bic = "BNPAFRPPXXX") {
    paiement(id, "I");
    Sql(QStringLiteral("INSERT INTO OPERATIONS_BUDGETAIRES (OPERATION_BUDGETAIRE_ID, ETSNUM, MONTANT, PAIEMENT_ID, "
                       "RECONSTITUTION_AVANCE) VALUES (%1, '0750002B', %2, %1, '%3')")
            .arg(id)
            .arg(QString::fromLatin1(montant), QString::fromLatin1(reconstitution)));
    Sql(QStringLiteral("INSERT INTO PAIEMENTS_ORDO (PAIEMENT_ID, BENEFICIAIRE_PAIEMENT_ID) VALUES (%1, 1)").arg(id));
    Sql(QStringLiteral("INSERT INTO LIGNES_PAIEMENTS (LIGNE_PAIEMENT_ID, PAIEMENT_ID, MONTANT, DIFFERER, REGLEMENT, "
                       "TYPE_DESTINATAIRE_ID, DESTINATAIRE_PAIEMENT_ID, COMPTE_CG_ID, DATE_VALIDATION, MODE_PAIEMENT_ID, "
                       "IBAN, BIC, REFERENCE) VALUES (%1, %1, %2, 'N', 'O', '%3', %4, %5, '2018-06-10', %6, "
                       "'FR7630006000011234567890189', %7, 'MANDAT %1')")
            .arg(id)
            .arg(QString::fromLatin1(montant), QString::fromLatin1(type),
                 QString::fromLatin1(type) == QLatin1String("D") ? QStringLiteral("1") : QStringLiteral("NULL"))
            .arg(Compte(QStringLiteral("0750002B"), QStringLiteral("5150")))
            .arg(mode)
            .arg(bic ? QStringLiteral("'%1'").arg(QString::fromLatin1(bic)) : QStringLiteral("NULL")));
}

void manuel(int id, const char* montant) {
    paiement(id, "M");
    Sql(QStringLiteral("INSERT INTO PAIEMENTS_MANUELS (PAIEMENT_MANUEL_ID, PAIEMENT_ID, MONTANT, BENEFICIAIRE_PAIEMENT_ID, "
                       "TYPE_DESTINATAIRE_ID, COMPTE_PAIEMENT_ID, COMPTE_LIAISON_ID, DIFFERER, DATE_VALIDATION, "
                       "MODE_PAIEMENT_ID, IBAN, BIC, REFERENCE) VALUES (%1, %1, %2, 1, 'B', %3, %4, 'N', '2018-06-10', 1, "
                       "'DE89370400440532013000', 'DEUTDEFF', 'LOYER JUIN')")
            .arg(id)
            .arg(QString::fromLatin1(montant))
            .arg(Compte(QStringLiteral("0750002B"), QStringLiteral("5150")))
            .arg(Compte(QStringLiteral("0750002B"), QStringLiteral("4011"))));
}

// An outside application's payment with an IBAN and no RIB.
void externe(int id, const char* montant) {
    paiement(id, "E");
    Sql(QStringLiteral("INSERT INTO PAIEMENTS_EXTERNES (PAIEMENT_EXTERNE_ID, PAIEMENT_ID, MONTANT, ANNULE, DATE_VALIDATION, "
                       "DESTINATAIRE, IBAN, BIC, SEPA, REFERENCE_1, REFERENCE_2, COMPTE_PAIEMENT_ID) VALUES (%1, %1, %2, "
                       "'N', '2018-06-10', 'BOURSE MARTIN', 'GB29NWBK60161331926819', 'NWBKGB2L', 'O', 'BOURSE', "
                       "'TRIMESTRE 3', %3)")
            .arg(id)
            .arg(QString::fromLatin1(montant))
            .arg(Compte(QStringLiteral("0750002B"), QStringLiteral("5150"))));
}

class FichierSEPA : public ::testing::Test {
  protected:
    void SetUp() override {
        PreparerBase();
        Sql("UPDATE ETABLISSEMENTS SET COMPTE_DEPOT_ID = NULL");
        Sql("UPDATE AGENCES SET CCP_ID = NULL");
        Sql("DELETE FROM COMPTES_DEPOTS");
        Sql("DELETE FROM TENEURS_COMPTES");
        Sql("INSERT INTO TENEURS_COMPTES (TENEUR_ID, LIBELLE, CODIQUE, IBAN) VALUES (1, 'DRFIP PARIS', '0750090', "
            "'FR1420041010050500013M02606')");
        Sql("INSERT INTO COMPTES_DEPOTS (COMPTE_DEPOT_ID, ETABLISSEMENT_ID, LIBELLE, IBAN, TENEUR_ID) VALUES (1, "
            "'0750001A', 'TRESOR', 'FR7610071750000000100012345', 1)");
        Sql("UPDATE ETABLISSEMENTS SET COMPTE_DEPOT_ID = 1");
        Sql("INSERT IGNORE INTO CLASSEMENTS_REGLEMENTS (CLASSEMENT_REGLEMENT_ID, LIBELLE) VALUES (8, 'Cheque Tresor'), "
            "(98, 'Autres bancaires'), (99, 'Etranger')");
        Sql("INSERT IGNORE INTO MODES_PAIEMENTS (MODE_PAIEMENT_ID, LIBELLE, CLASSEMENT_SUR_PLACE, CLASSEMENT_EXTERNE) "
            "VALUES (81, 'CHEQUE TRESOR', 8, 8), (86, 'CHEQUE OU VIREMENT', 8, 6)");
        Sql(QString::fromUtf8("INSERT INTO BENEFICIAIRES_PAIEMENTS (BENEFICIAIRE_PAIEMENT_ID, ETABLISSEMENT_ID, NUMERO, "
                              "RAISON_SOCIALE, ORIGINE) VALUES (1, '0750002B', 'F00001', 'Hôtel Dupré & Fils – Noël', 'O')"));
        Sql("INSERT INTO DESTINATAIRES_PAIEMENTS (DESTINATAIRE_PAIEMENT_ID, BENEFICIAIRE_PAIEMENT_ID, RAISON_SOCIALE) "
            "VALUES (1, 1, 'AFFACTURAGE NORD')");
        ligne(1, "1234.50", 1);           // to the beneficiary
        ligne(2, "0.40", 1, "D");         // to the factor: its name pays, the beneficiary's stays as ultimate
        ligne(3, "99", 81);               // Treasury cheque on both sides: not a transfer
        ligne(4, "10", 86);               // cheque on site only: in the file
        manuel(11, "300");
        externe(21, "45.67");
    }
    // A settlement stamped on every pending line, in the caller's transaction.
    static void regler(long long id, int numero) {
        Sql(QStringLiteral("INSERT INTO REGLEMENTS (REGLEMENT_ID, ETABLISSEMENT_ID, NUMERO, DATE_REGLEMENT, "
                           "COMPTE_DEPOT_ID) VALUES (%1, '0750001A', %2, '2018-06-15', 1)")
                .arg(id)
                .arg(numero));
        for (const char* t : {"LIGNES_PAIEMENTS", "PAIEMENTS_MANUELS", "PAIEMENTS_EXTERNES"})
            Sql(QStringLiteral("UPDATE %1 SET REGLEMENT_ID = %2 WHERE REGLEMENT_ID IS NULL").arg(QString::fromLatin1(t)).arg(id));
    }
    TEnteteVirements entete(int numero) const {
        TEnteteVirements e;
        e.dateReglement = QDate(2018, 6, 18);
        e.creation = QDateTime(QDate(2018, 3, 5), QTime(14, 7, 9));
        e.numeroReglement = numero;
        e.etablissementId = QStringLiteral("0750001A");
        e.patronyme = QStringLiteral("LYCEE AGENCE");
        return e;
    }
    Poste poste;
    qor::SessionContext ctx = College();
    QTemporaryDir dossier;
};

}  // namespace

TEST_F(FichierSEPA, PendingSelectionTakesTransfersOnlyInTheirOrder) {
    TdmReglementXML dm(*poste.dm, ctx);
    QStringList vus;
    for (const auto& l : dm.SelectPaiementsXML(1, -1))
        vus << QStringLiteral("%1%2:%3").arg(l.tp).arg(l.id).arg(l.reference.size());
    // By kind (outside, internal, manual), then payee and beneficiary; the outside payment's two
    // references make 61 characters.
    EXPECT_EQ(vus.join(QLatin1Char(' ')), "E21:61 I2:30 I1:30 I4:30 M11:30");
    // The papers show an outside payment's second reference on its own.
    QStringList secondes;
    for (const auto& l : dm.SelectPaiementsXML(1, -1)) secondes << QStringLiteral("%1%2:%3").arg(l.tp).arg(l.id).arg(l.reference2);
    EXPECT_EQ(secondes.join(QLatin1Char(' ')), "E21:TRIMESTRE 3 I2: I1: I4: M11:");
}

TEST_F(FichierSEPA, FileOfASettlementPassesTheSchemaAndTheBanksRules) {
    TdmReglementXML dm(*poste.dm, ctx);
    QString chemin;
    regler(900, 1234);
    {
        qor::TransactionGuard t(*poste.dm);
        chemin = dm.FichierReglement(1, 900, true, dossier.path(), entete(1234));
        t.Commit();
    }
    EXPECT_EQ(QFileInfo(chemin).fileName(), "Virements_0750001A_234_20180305.xml");
    EXPECT_EQ(Lignes("SELECT CONCAT(INC_JOUR, ' ', DATE_XML) FROM REGLEMENTS WHERE REGLEMENT_ID = 900"), "1 2018-03-05");
    EXPECT_EQ(Lignes("SELECT CONCAT(LIGNE_PAIEMENT_ID, ':', COALESCE(NUMERO_VIREMENT, '-')) FROM LIGNES_PAIEMENTS "
                     "ORDER BY LIGNE_PAIEMENT_ID"),
              "1:3\n2:2\n3:-\n4:4");
    EXPECT_EQ(Lignes("SELECT m.NUMERO_VIREMENT, x.NUMERO_VIREMENT FROM PAIEMENTS_MANUELS m, PAIEMENTS_EXTERNES x"), "5|1");

    if (QFile::exists(QString::fromLatin1(kXsd))) {
        int code = -1;
        const QString sortie = executer(QStringLiteral("xmllint"),
                                        {QStringLiteral("--noout"), QStringLiteral("--schema"), QString::fromLatin1(kXsd), chemin}, &code);
        EXPECT_EQ(code, 0) << sortie.toStdString();
    } else {
        ADD_FAILURE() << "the pain.001.001.03 schema is not installed (scripts/setup installs "
                         "tryton-modules-account-payment-sepa): the schema check did not run";
    }
    int code = -1;
    const QStringList sortie =
        executer(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromLatin1(kLecteur), chemin}, &code)
            .split(QLatin1Char('\n'));
    ASSERT_EQ(code, 0) << sortie.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(sortie.value(0), QString()) << "rules broken";
    EXPECT_EQ(sortie.value(1), "FR25ZZZ0-DFT-SCT-18064-001-F0750001");
    EXPECT_EQ(sortie.value(2), "5 1590.57");
    const auto sur30 = [](const char* t) { return QString::fromLatin1(t).leftJustified(30, QLatin1Char(' ')); };
    const QString etab = QLatin1Char('-') + sur30("COLLEGE VOLTAIRE") + QStringLiteral("-0750002B");
    const QString hotel = QStringLiteral("Hotel Dupre  Fils  Noel");
    EXPECT_EQ(sortie.value(3), "1D0750090-QOR18-0750001A-234-0001|45.67|BOURSE MARTIN|-|" + sur30("BOURSE") + "-" +
                                   sur30("TRIMESTRE 3") + etab)
        << "an outside payment has no ultimate creditor";
    EXPECT_EQ(sortie.value(4), "1D0750090-QOR18-0750001A-234-0002|.4|AFFACTURAGE NORD|" + hotel + "|" + sur30("MANDAT 2") + etab);
    EXPECT_EQ(sortie.value(5), "1D0750090-QOR18-0750001A-234-0003|1234.5|" + hotel + "|" + hotel + "|" + sur30("MANDAT 1") + etab);
}

// The first file of a day is 001, the next of that day 002 whatever the establishment, another day 001.
TEST_F(FichierSEPA, DailyCounterFollowsTheDay) {
    TdmReglementXML dm(*poste.dm, ctx);
    regler(901, 1);
    Sql("INSERT INTO REGLEMENTS (REGLEMENT_ID, ETABLISSEMENT_ID, NUMERO, DATE_REGLEMENT, COMPTE_DEPOT_ID) VALUES "
        "(902, '0750002B', 1, '2018-06-15', 1), (903, '0750001A', 2, '2018-06-15', 1)");
    qor::TransactionGuard t(*poste.dm);
    EXPECT_EQ(dm.ProchainIncJour(901, QDate(2018, 3, 5)), 1);
    EXPECT_EQ(dm.ProchainIncJour(902, QDate(2018, 3, 5)), 2);
    EXPECT_EQ(dm.ProchainIncJour(903, QDate(2018, 3, 6)), 1);
    EXPECT_EQ(dm.ProchainIncJour(901, QDate(2018, 3, 5)), 3) << "a redo the same day takes a further counter";
    t.Commit();
}

// Two workstations making files at once: the second waits for the first and draws the next counter.
TEST_F(FichierSEPA, TwoWorkstationsDrawDistinctCounters) {
    Sql("INSERT INTO REGLEMENTS (REGLEMENT_ID, ETABLISSEMENT_ID, NUMERO, DATE_REGLEMENT, COMPTE_DEPOT_ID) VALUES "
        "(904, '0750001A', 1, '2018-06-15', 1), (905, '0750002B', 1, '2018-06-15', 1)");
    Poste autre;
    TdmReglementXML a(*poste.dm, ctx), b(*autre.dm, ctx);
    std::atomic<int> compteurB{0};
    {
        qor::TransactionGuard ta(*poste.dm);
        EXPECT_EQ(a.ProchainIncJour(904, QDate(2018, 3, 5)), 1);
        std::thread tb([&] {
            qor::TransactionGuard t(*autre.dm);
            compteurB = b.ProchainIncJour(905, QDate(2018, 3, 5));
            t.Commit();
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        EXPECT_EQ(compteurB.load(), 0) << "the second workstation waits for the first";
        ta.Commit();
        tb.join();
    }
    EXPECT_EQ(compteurB.load(), 2);
    EXPECT_EQ(Lignes("SELECT CONCAT(REGLEMENT_ID, ':', INC_JOUR) FROM REGLEMENTS ORDER BY 1"), "904:1\n905:2");
}

// A value that fails its check stops the file: the message names it, no file, the counter rolled back.
TEST_F(FichierSEPA, FailedCheckLeavesNoFileAndNoCounter) {
    Sql("UPDATE LIGNES_PAIEMENTS SET BIC = NULL WHERE LIGNE_PAIEMENT_ID = 4");
    TdmReglementXML dm(*poste.dm, ctx);
    regler(906, 7);
    try {
        qor::TransactionGuard t(*poste.dm);
        dm.FichierReglement(1, 906, true, dossier.path(), entete(7));
        t.Commit();
        FAIL() << "the file was written";
    } catch (const qor::EQorError& e) {
        // The payee and the field, in the program's words (the element's tag and type told the user nothing).
        EXPECT_EQ(e.Message().toStdString(), std::string("Virement à « Hôtel Dupré & Fils – Noël » : le BIC de la banque du bénéficiaire "
                                                 "n'est pas renseigné. Le fichier de virements n'est pas écrit."));
    }
    EXPECT_TRUE(QDir(dossier.path()).isEmpty());
    EXPECT_EQ(Texte("SELECT INC_JOUR FROM REGLEMENTS WHERE REGLEMENT_ID = 906"), QString());
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM LIGNES_PAIEMENTS WHERE NUMERO_VIREMENT IS NOT NULL"), 0);
}

// A settlement without any line writes nothing and changes no counter.
TEST_F(FichierSEPA, SettlementWithoutLinesWritesNothing) {
    TdmReglementXML dm(*poste.dm, ctx);
    Sql("INSERT INTO REGLEMENTS (REGLEMENT_ID, ETABLISSEMENT_ID, NUMERO, DATE_REGLEMENT, COMPTE_DEPOT_ID) VALUES "
        "(907, '0750001A', 5, '2018-06-15', 1)");
    qor::TransactionGuard t(*poste.dm);
    EXPECT_EQ(dm.FichierReglement(1, 907, true, dossier.path(), entete(5)), QString());
    EXPECT_EQ(Texte("SELECT INC_JOUR FROM REGLEMENTS WHERE REGLEMENT_ID = 907"), QString());
    EXPECT_TRUE(QDir(dossier.path()).isEmpty());
    t.Commit();
}

// A new settlement in SEPA: its file under its final name once committed, nothing else left in the
// folder; a redo draws the day's next counter and keeps the transfer numbers.
TEST_F(FichierSEPA, SettlementRunWritesItsFileAfterTheCommit) {
    // The settlement takes the lines of a transfer account.
    Sql("INSERT INTO FONCTION_COMPTE (COMPTE_REFERENCE_ID, FONCTION_ID) SELECT COMPTE_REFERENCE_ID, 'PMTD' FROM "
        "COMPTES_REFERENCES_PLAN WHERE NUMERO = '5150'");
    qor::ledrin::settlement::TdmReglement dm(*poste.dm, ctx);
    qor::ledrin::settlement::TDemandeReglement d;
    d.compteDepot = 1;
    d.mode = qor::ledrin::settlement::TModeReglement::Sepa;
    d.presentation = QDate(2018, 6, 18);
    d.dossier = dossier.path();
    const auto issue = dm.ExecuterReglement(d);
    ASSERT_FALSE(issue.fichier.isEmpty());
    EXPECT_EQ(QDir(dossier.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QFileInfo(issue.fichier).fileName()});
    EXPECT_TRUE(QFileInfo(issue.fichier).fileName().startsWith(QStringLiteral("Virements_0750001A_001_")));
    const auto numeros = [] {
        return Lignes("SELECT CONCAT(LIGNE_PAIEMENT_ID, ':', COALESCE(NUMERO_VIREMENT, '-')) FROM LIGNES_PAIEMENTS "
                      "ORDER BY LIGNE_PAIEMENT_ID");
    };
    const QString avant = numeros();
    EXPECT_EQ(avant, "1:3\n2:2\n3:-\n4:4");
    EXPECT_EQ(Entier(QStringLiteral("SELECT INC_JOUR FROM REGLEMENTS WHERE REGLEMENT_ID = %1").arg(issue.reglement.id)), 1);
    auto redo = d;
    redo.reglement = issue.reglement.id;
    redo.numero = issue.reglement.numero;
    dm.ExecuterReglement(redo);
    EXPECT_EQ(Entier(QStringLiteral("SELECT INC_JOUR FROM REGLEMENTS WHERE REGLEMENT_ID = %1").arg(issue.reglement.id)), 2);
    EXPECT_EQ(numeros(), avant) << "the transfers keep their numbers";
}

// Each value a bank would refuse stops the file, naming whose it is: nothing written, no counter.
TEST_F(FichierSEPA, ValuesABankRefusesStopTheFileNamingThePayee) {
    TdmReglementXML dm(*poste.dm, ctx);
    regler(908, 8);
    struct Cas {
        const char* modifier;
        const char* retablir;
        const char* qui;
        const char* motif;
    } cas[] = {
        {"UPDATE LIGNES_PAIEMENTS SET IBAN = 'FR7630006000011234567890188' WHERE LIGNE_PAIEMENT_ID = 2",
         "UPDATE LIGNES_PAIEMENTS SET IBAN = 'FR7630006000011234567890189' WHERE LIGNE_PAIEMENT_ID = 2",
         "AFFACTURAGE NORD", "FR7630006000011234567890188 de « AFFACTURAGE NORD » est incorrect (clé de contrôle)"},
        {"UPDATE TENEURS_COMPTES SET IBAN = 'FR1420041010050500013M02607'",
         "UPDATE TENEURS_COMPTES SET IBAN = 'FR1420041010050500013M02606'", "DRFIP PARIS", "(clé de contrôle)"},
        {"UPDATE PAIEMENTS_EXTERNES SET MONTANT = 0", "UPDATE PAIEMENTS_EXTERNES SET MONTANT = 45.67", "BOURSE MARTIN",
         "a un montant de 0.00 : un virement doit être d'au moins 0.01"},
        {"UPDATE PAIEMENTS_EXTERNES SET MONTANT = -5", "UPDATE PAIEMENTS_EXTERNES SET MONTANT = 45.67", "BOURSE MARTIN",
         "a un montant de -5.00"},
        // A name with no letter of the SEPA set was written as blanks.
        {"UPDATE DESTINATAIRES_PAIEMENTS SET RAISON_SOCIALE = 'Ελληνικά' WHERE DESTINATAIRE_PAIEMENT_ID = 1",
         "UPDATE DESTINATAIRES_PAIEMENTS SET RAISON_SOCIALE = 'AFFACTURAGE NORD' WHERE DESTINATAIRE_PAIEMENT_ID = 1", "Ελληνικά",
         "le nom du bénéficiaire « Ελληνικά » ne contient aucun caractère admis dans un fichier SEPA"},
        // Less than half a cent is paid nothing once rounded.
        {"UPDATE LIGNES_PAIEMENTS SET MONTANT = 0.004 WHERE LIGNE_PAIEMENT_ID = 2",
         "UPDATE LIGNES_PAIEMENTS SET MONTANT = 0.40 WHERE LIGNE_PAIEMENT_ID = 2", "AFFACTURAGE NORD",
         "d'au moins 0.01"},
    };
    for (const Cas& c : cas) {
        Sql(QString::fromUtf8(c.modifier));
        try {
            qor::TransactionGuard t(*poste.dm);
            dm.FichierReglement(1, 908, true, dossier.path(), entete(8));
            t.Commit();
            ADD_FAILURE() << "written: " << c.modifier;
        } catch (const qor::EQorError& e) {
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8("« ") + QString::fromUtf8(c.qui) + QString::fromUtf8(" »")))
                << e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.motif))) << e.Message().toStdString();
        }
        Sql(QString::fromUtf8(c.retablir));
        EXPECT_TRUE(QDir(dossier.path()).isEmpty()) << c.modifier;
        EXPECT_EQ(Texte("SELECT INC_JOUR FROM REGLEMENTS WHERE REGLEMENT_ID = 908"), QString()) << c.modifier;
        EXPECT_EQ(Entier("SELECT COUNT(*) FROM LIGNES_PAIEMENTS WHERE NUMERO_VIREMENT IS NOT NULL"), 0) << c.modifier;
    }
    // Restored, the same settlement gives its file.
    qor::TransactionGuard t(*poste.dm);
    EXPECT_FALSE(dm.FichierReglement(1, 908, true, dossier.path(), entete(8)).isEmpty());
    t.Commit();
}

// Texts with characters outside the message's set: each reference is filtered before it is made 30
// long, so the "-" after it stays at character 31 (and at 62 after an outside payment's second one),
// where the return reader cuts. A third decimal is rounded once, the control sum adding what the
// transfers pay. The message identifier opens with the installation's issuer identifier.
TEST_F(FichierSEPA, RemittanceCutsAmountsAndIssuerAsTheBankReadsThem) {
    Sql(QString::fromUtf8("UPDATE PAIEMENTS_EXTERNES SET REFERENCE_1 = 'BOURSE «ÉTÉ» & co'"));
    Sql(QString::fromUtf8("UPDATE LIGNES_PAIEMENTS SET REFERENCE = 'FACT n° 12 & 13 – été' WHERE LIGNE_PAIEMENT_ID = 1"));
    Sql("UPDATE LIGNES_PAIEMENTS SET MONTANT = 100.125 WHERE LIGNE_PAIEMENT_ID = 4");
    Sql("UPDATE LIGNES_PAIEMENTS SET MONTANT = 0.405 WHERE LIGNE_PAIEMENT_ID = 2");
    Sql(QString::fromUtf8("UPDATE ETABLISSEMENTS SET PATRONYME = 'COLLÈGE & LYCÉE' WHERE ETABLISSEMENT_ID = '0750002B'"));
    Sql("UPDATE CONSTANTES SET IDENTIFIANT_EMETTEUR = 'FR72ZZZ1'");
    TdmReglementXML dm(*poste.dm, ctx);
    EXPECT_EQ(dm.IdentifiantEmetteur(), "FR72ZZZ1");
    regler(909, 9);
    QString chemin;
    {
        qor::TransactionGuard t(*poste.dm);
        chemin = dm.FichierReglement(1, 909, true, dossier.path(), entete(9));
        t.Commit();
    }
    Sql("UPDATE CONSTANTES SET IDENTIFIANT_EMETTEUR = 'FR25ZZZ0'");
    Sql("UPDATE ETABLISSEMENTS SET PATRONYME = 'COLLEGE VOLTAIRE' WHERE ETABLISSEMENT_ID = '0750002B'");
    validerSchema(chemin);
    const QStringList sortie = lire(chemin);
    EXPECT_EQ(sortie.value(0), QString()) << "rules broken";
    EXPECT_EQ(sortie.value(1), "FR72ZZZ1-DFT-SCT-18064-001-F0750001");
    EXPECT_EQ(sortie.value(2), "5 1680.71") << "45.67 + .41 + 1234.5 + 100.13 + 300";
    const QString etab = QLatin1Char('-') + blancs30(QStringLiteral("COLLEGE  LYCEE")) + QStringLiteral("-0750002B");
    const auto ustrd = [&sortie](int i) { return sortie.value(i).section(QLatin1Char('|'), 4); };
    EXPECT_EQ(ustrd(3), blancs30(QStringLiteral("BOURSE ETE  co")) + "-" + blancs30(QStringLiteral("TRIMESTRE 3")) + etab);
    EXPECT_EQ(sortie.value(4).section(QLatin1Char('|'), 1, 1), ".41");
    EXPECT_EQ(ustrd(5), blancs30(QStringLiteral("FACT n 12  13  ete")) + etab);
    EXPECT_EQ(sortie.value(6).section(QLatin1Char('|'), 1, 1), "100.13") << "100.125 paid 100.13, as the 240 file pays it";
    for (int i = 3; i <= 7; ++i) EXPECT_EQ(ustrd(i).mid(30, 1), "-") << sortie.value(i).toStdString();
    // The slips that go with the file read the same lines: they add what the file pays.
    qor::Currency total;
    for (const auto& l : dm.SelectPaiementsXML(1, 909)) total += l.montant;
    EXPECT_EQ(total.toString(4), "1680.7100");
}

// A disk that cannot take the file settles nothing: no settlement, no stamp, no counter, nothing left
// in the folder, and the user is told the file by its own name.
TEST_F(FichierSEPA, FullDiskSettlesNothing) {
    qor::file::testing::FullDisk disque;
    if (!disque.ready()) GTEST_SKIP() << disque.reason().toStdString();
    Sql("INSERT INTO FONCTION_COMPTE (COMPTE_REFERENCE_ID, FONCTION_ID) SELECT COMPTE_REFERENCE_ID, 'PMTD' FROM "
        "COMPTES_REFERENCES_PLAN WHERE NUMERO = '5150'");
    qor::ledrin::settlement::TdmReglement dm(*poste.dm, ctx);
    qor::ledrin::settlement::TDemandeReglement d;
    d.compteDepot = 1;
    d.mode = qor::ledrin::settlement::TModeReglement::Sepa;
    d.presentation = QDate(2018, 6, 18);
    d.dossier = disque.path();
    try {
        const auto issue = dm.ExecuterReglement(d);
        ADD_FAILURE() << "settled onto a full disk: " << issue.fichier.toStdString();
    } catch (const qor::EQorError& e) {
        const QString m = e.Message();
        EXPECT_TRUE(m.startsWith(QString::fromUtf8("Espace disque insuffisant : le fichier « ") + disque.path() +
                                 QStringLiteral("/Virements_0750001A_001_")))
            << m.toStdString();
        EXPECT_TRUE(m.endsWith(QString::fromUtf8("Le règlement n'est pas effectué"))) << m.toStdString();
    }
    EXPECT_EQ(disque.leftFiles(), QStringList());
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM REGLEMENTS"), 0);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM LIGNES_PAIEMENTS WHERE REGLEMENT_ID IS NOT NULL OR NUMERO_VIREMENT IS NOT NULL"), 0);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM PAIEMENTS_MANUELS WHERE REGLEMENT_ID IS NOT NULL"), 0);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM PAIEMENTS_EXTERNES WHERE REGLEMENT_ID IS NOT NULL"), 0);
    qor::testing::ExpectBooksBalanced(poste.dm->MyConnection());
}

// A base made before the issuer identifier was a setting (a restored older year): its files keep the
// identifier they always had, and the log says why.
TEST_F(FichierSEPA, BaseWithoutTheSettingKeepsTheBuiltInIdentifier) {
    auto admin = qor::testing::TestDatabase::Instance().ConnectAdminOnBase();
    admin->Execute(QStringLiteral("ALTER TABLE CONSTANTES DROP COLUMN IDENTIFIANT_EMETTEUR"));
    TdmReglementXML dm(*poste.dm, ctx);
    const QString lu = dm.IdentifiantEmetteur();
    admin->Execute(QStringLiteral("ALTER TABLE CONSTANTES ADD COLUMN IDENTIFIANT_EMETTEUR VARCHAR(8) NOT NULL DEFAULT "
                                  "'FR25ZZZ0' AFTER SEPA"));
    EXPECT_EQ(lu, "FR25ZZZ0");
    ASSERT_FALSE(poste.log.empty());
    EXPECT_EQ(poste.log.back().tag, "TdmReglementXML.IdentifiantEmetteur");
    EXPECT_EQ(dm.IdentifiantEmetteur(), "FR25ZZZ0");
}
