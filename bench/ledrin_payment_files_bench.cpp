// The payment files at a large agency's scale: a SEPA credit-transfer file of 5 000 transfers written
// and validated against the pain.001.001.03 schema (xmllint, when the schema is installed), and a
// 240-character file of 5 000 detail records read and received in one transaction. Run through
// scripts/bench.
//   Prints TIME sepa-file-write-5e3 <s>, TIME sepa-file-xsd-5e3 <s> and TIME bank-file-reception-5e3 <s>,
//   and checks what was stored (5 000 external payments).
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

#include "bench_support.h"
#include "db/testing/test_database.h"
#include "framework/main_data_module.h"
#include "ledrin/payments/external_reception.h"
#include "ledrin/settlement/bank_file_writer.h"
#include "ledrin/settlement/sepa_transfer_file.h"
#include "platform/db/statement.h"

using namespace qor;
using qor::bench::Secondes;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Removed with its contents when main returns, so the SEPA file is still on disk for xmllint
    // and for the size printed at the end.
    QTemporaryDir dossier;

    std::vector<ledrin::settlement::TLigneVirement> virements;
    for (int i = 1; i <= 5000; ++i) {
        ledrin::settlement::TLigneVirement l;
        l.codique = QStringLiteral("0750090");
        l.libelle = QStringLiteral("DRFIP PARIS");
        l.ibanTc = QStringLiteral("FR1420041010050500013M02606");
        l.etablissementId = QStringLiteral("0750002B");
        l.id = i;
        l.numeroVirement = i;
        l.patronyme = QStringLiteral("COLLEGE VOLTAIRE");
        l.ibanCd = QStringLiteral("FR7610071750000000100012345");
        l.bicDest = QStringLiteral("BNPAFRPPXXX");
        l.ibanDest = QStringLiteral("FR7630006000011234567890189");
        // The name holds accents, a dash and an ampersand. XML cannot hold a bare ampersand, so
        // the file passes the schema check only if the writer escapes it.
        l.raisonDest = QString::fromUtf8("Hôtel Dupré & Fils – Noël %1").arg(i);
        l.raisonBenef = l.raisonDest;
        // Pads the reference with spaces to 30 characters: MANDAT 1 gets 22 of them, MANDAT 5000
        // gets 19.
        l.reference = QStringLiteral("MANDAT %1").arg(i).leftJustified(30, QLatin1Char(' '));
        // Raw amounts run from 12500 to 9972500 and start over every 997 transfers: i = 1 gives
        // 22500, i = 996 gives 9972500, i = 997 gives 12500. The added 2500 keeps every amount off
        // a multiple of 10000.
        l.montant = Currency::fromRaw(10000LL * (i % 997 + 1) + 2500);
        l.tp = QLatin1Char('I');
        virements.push_back(l);
    }
    ledrin::settlement::TEnteteVirements e;
    e.dateReglement = QDate(2024, 3, 18);
    e.creation = QDateTime(QDate(2024, 3, 15), QTime(10, 0, 0));
    e.numeroReglement = 12;
    e.etablissementId = QStringLiteral("0750001A");
    e.patronyme = QStringLiteral("LYCEE AGENCE");
    QElapsedTimer t;
    t.start();
    // Only the writing is timed, since the rows are built beforehand. The returned path is what
    // xmllint and the size check use below.
    const QString sepa = ledrin::settlement::TdmReglementXML::GenereFichierXML(dossier.path(), virements, e);
    const double dureeSepa = Secondes(t);
    const QString xsd = QStringLiteral(
        "/usr/lib/python3/dist-packages/trytond/modules/account_payment_sepa/tests/pain.001.001.03.xsd");
    // A negative duration stands for a schema that is not installed. As xsdOk starts at true, that
    // case prints no schema time and does not fail the run.
    double dureeXsd = -1;
    bool xsdOk = true;
    if (QFile::exists(xsd)) {
        t.restart();
        QProcess p;
        p.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--schema"), xsd, sepa});
        p.waitForFinished(120000);
        dureeXsd = Secondes(t);
        xsdOk = p.exitCode() == 0;
    }

    auto& tdb = qor::testing::TestDatabase::Instance();
    auto admin = bench::ConnexionPreparation(tdb);
    // CONSTANTES is emptied first so that the inserted row is its only one. The account copies
    // plan number 5151 under the fixed identifier 700001, which Executer is given below; LIMIT 1
    // keeps a plan with several such rows from producing the same identifier twice.
    const char* const preparation[] = {
        "DELETE FROM CONSTANTES",
        "INSERT INTO CONSTANTES (CONSTANTES_ID, EXPRESSION_EURO_ID, ANNEE_EXERCICE, NB_DECIMALES) VALUES (1, 'E', 2024, 2)",
        "INSERT INTO AGENCES (AGENCE_ID) VALUES ('0750001A')",
        "INSERT INTO ETABLISSEMENTS (ETABLISSEMENT_ID, ETAB_ID, AGENCE_ID, PATRONYME, COMPTA_GENE, TYPE_STRUCTURE) VALUES "
        "('0750002B', 2, '0750001A', 'COLLEGE VOLTAIRE', 'O', 1)",
        "INSERT INTO COMPTES_CG (COMPTE_CG_ID, ETABLISSEMENT_ID, COMPTE_REFERENCE_ID, NUMERO, LIBELLE) SELECT 700001, "
        "'0750002B', COMPTE_REFERENCE_ID, NUMERO, LIBELLE FROM COMPTES_REFERENCES_PLAN WHERE NUMERO = '5151' LIMIT 1",
    };
    for (const char* s : preparation) admin->Execute(QString::fromUtf8(s));
    bench::PurgerJournalPreparation(*admin);

    std::vector<ledrin::settlement::TLigneBDF> lignes;
    for (int i = 1; i <= 5000; ++i) {
        ledrin::settlement::TLigneBDF l;
        l.patronyme = QStringLiteral("COLLEGE VOLTAIRE");
        l.patronymeAbrege = QStringLiteral("CLG VOLTAIRE");
        l.reference = QStringLiteral("MANDAT %1").arg(i);
        l.montant = Currency::fromRaw(10000LL * (i % 997 + 1));
        l.rib = QStringLiteral("30004000010000000000136");
        l.domiciliation = QStringLiteral("BNP PARIS");
        l.nom = QStringLiteral("FOURNISSEUR %1").arg(i);
        l.origine = QStringLiteral("I");
        lignes.push_back(l);
    }
    ledrin::settlement::TEmetteurBDF emetteur{QStringLiteral("75000"), QStringLiteral("1234"),
                                              QStringLiteral("30001007500000012345611"), QStringLiteral("LYC AGENCE"),
                                              QLatin1Char('M')};
    QTemporaryDir disquette;
    {
        // The inner block matters: QFile flushes and closes when f is destroyed, so the records
        // are on disk before the folder is read. The file is named after the establishment
        // inserted above, the one the reception is given.
        QFile f(disquette.filePath(QStringLiteral("0750002B.BDF")));
        if (!f.open(QIODevice::WriteOnly)) return 1;
        f.write(ledrin::settlement::DisquetteBDF(lignes, emetteur, QDate(2024, 3, 18)));
    }

    TdmMain dm;
    dm.SetLockName(QStringLiteral("qor_journal_") + tdb.Name());
    dm.OpenConnection(tdb.AppParams());
    SessionContext s = SessionContext::ForEstablishment(QStringLiteral("0750001A"), QStringLiteral("0750001A"), 1);
    s.anneeExercice = 2024;
    ledrin::payments::TdmReceptionExterne reception(dm, s, {QStringLiteral("0750002B")});
    // Restarted once the connection and the reception object are ready, so the time covers reading
    // the folder and storing its payments. The letter M passed to the reader is the one the sender
    // record was built with.
    t.restart();
    const auto lus = ledrin::payments::LireDossierPaiements(disquette.path(), QLatin1Char('M'));
    const auto r = reception.Executer(lus, 700001, false);
    const double dureeReception = Secondes(t);
    const auto stockes = db::ScalarInteger(dm.MyConnection(), QStringLiteral("SELECT COUNT(*) FROM PAIEMENTS_EXTERNES"));

    std::printf("sepa file %lld bytes, schema %s; external payments %lld\n", static_cast<long long>(QFile(sepa).size()),
                dureeXsd < 0 ? "not installed" : (xsdOk ? "valid" : "INVALID"), static_cast<long long>(stockes));
    std::printf("TIME sepa-file-write-5e3 %.3f\n", dureeSepa);
    if (dureeXsd >= 0) std::printf("TIME sepa-file-xsd-5e3 %.3f\n", dureeXsd);
    std::printf("TIME bank-file-reception-5e3 %.3f\n", dureeReception);
    // Two counts must reach 5 000, the one the reception returns and the one read back from the
    // table, so a payment reported as received but not stored fails the run.
    return xsdOk && stockes == 5000 && r.recus == 5000 ? 0 : 1;
}
