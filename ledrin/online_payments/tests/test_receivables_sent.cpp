// The receivables sent to the online-payment service: which receivables qualify, the document (it
// passes the schema, amounts with the French comma, optional elements left out, school years by
// their rule), the send recorded only once the service says "REUSSI", refusals leaving nothing,
// and two users sending one establishment: one POST, the other told before it posts anything.
#include <gtest/gtest.h>

#include <thread>

#include <QGuiApplication>
#include <QJsonArray>
#include <QRegularExpression>
#include <QProcess>
#include <QTemporaryDir>

#include "db/testing/books_balanced.h"
#include "framework/exceptions.h"
#include "ledrin/online_payments/online_reports.h"
#include "ledrin/online_payments/receivables_sent.h"
#include "ledrin/receivables/receivables/tests/support_receivables.h"
#include "pilvo/expenses/tests/lock_wait.h"
#include "platform/file/whole_file.h"
#include "platform/http/testing/local_service.h"

using namespace qor;
using namespace qor::ledrin::online_payments;
using namespace qor::http::testing;
using namespace receivables_test;

namespace {

// Task document with the fixed id T9, so the client's polls land on the "GET /tache/T9" route
// below.
QString Tache(const QString& statut) {
    return QStringLiteral("<?xml version=\"1.0\"?><tache id=\"T9\"><statut>%1</statut><timeStamp>t</timeStamp></tache>")
        .arg(statut);
}

// The default service accepts the POST with 202, answers the first poll EN_COURS and the second
// REUSSI. One successful send therefore costs three requests, a number the tests below count on.
QJsonObject Routes(const QJsonArray& post = QJsonArray{Answer(202, Tache("EN_ATTENTE"))}) {
    return QJsonObject{{"POST /envoi/async/ts-tpa-creances/", post},
                       {"GET /tache/T9", QJsonArray{Answer(200, Tache("EN_COURS")), Answer(200, Tache("REUSSI"))}}};
}

// College receivables: E001 school fees, 100 of which 30 realised (10 online in the college, 99 under
// the same number in the agency), trimester 2, constatation 7, a debtor paying by direct debit;
// E002 12.5 on an account without function, no constatation, no trimester, no nature; then four
// that do not qualify: realised, cancelled, of a revenue, on an account closed to online payment.
void Preparer() {
    // Must run first: the statements below update accounts and establishments that nothing in this
    // function inserts.
    PreparerBase();
    for (const char* s : {"DELETE FROM TELEPAIEMENTS", "DELETE FROM ELEVES", "DELETE FROM DEBITEURS"})
        Sql(QString::fromLatin1(s));
    // Opens 990001 and 990002 to online payment and closes the other accounts from 990000 up. E006
    // sits on 990003, so the account alone rules it out.
    Sql("UPDATE COMPTES_CG SET TELEPAIEMENT = CASE WHEN COMPTE_CG_ID IN (990001, 990002) THEN 'O' ELSE 'N' END "
        "WHERE COMPTE_CG_ID >= 990000");
    // Online payment is opened everywhere, but direct debit only for the college, one of the
    // conditions behind E001's prelev of 1.
    Sql("UPDATE ETABLISSEMENTS SET PRELEVEMENT = IF(ETABLISSEMENT_ID = '0750002B', 'O', 'N'), TELEPAIEMENT = 'O'");
    Sql("INSERT INTO DEBITEURS (DEBITEUR_ID, ETABLISSEMENT_ID, OK_POUR_PRELEVER, DEBUT_PRELEV) VALUES "
        "(1, '0750002B', 'O', '2018-01-01')");
    // Pupil 12345 ties E001 to debtor 1. E002 names pupil 12346, who has no row, so no debtor can
    // be found and its direct debit stays off.
    Sql("INSERT INTO ELEVES (ELEVE_ID, ETABLISSEMENT_ID, NUMERO, DEBITEUR_ID) VALUES (1, '0750002B', '12345', 1)");
    // E003 is ruled out by its realised 50, equal to its total, and E005 by its ORIGINE '2'. The
    // cancellation of E004 is set on its version, not here.
    Sql("INSERT INTO CREANCES (CREANCE_ID, NUMERO, ORIGINE, ETABLISSEMENT_ID, ETAB_ELEVE, NUMERO_ELEVE, DATE_CREANCE, "
        "TRIMESTRE_ID, EXERCICE, MONTANT_REALISE, NATURE) VALUES "
        "(1, 'E001', '1', '0750002B', '0750002B', '12345', '2018-02-01', 2, 2018, 30, 'CANTINE'), "
        "(2, 'E002', '1', '0750002B', '0750002B', '12346', '2018-03-01', NULL, 2018, 0, NULL), "
        "(3, 'E003', '1', '0750002B', '0750002B', '12347', '2018-03-01', 1, 2018, 50, NULL), "
        "(4, 'E004', '1', '0750002B', '0750002B', '12348', '2018-03-01', 1, 2018, 0, NULL), "
        "(5, 'E005', '2', '0750002B', '0750002B', '12349', '2018-03-01', 1, 2018, 0, NULL), "
        "(6, 'E006', '1', '0750002B', '0750002B', '12350', '2018-03-01', 1, 2018, 0, NULL)");
    // Version ids start at 11 while receivable ids start at 1, so a transfer row holding the wrong
    // kind of id shows at once. E002 has no DATE_PAIEMENT, which makes the document fall back on
    // the receivable's own date for its limit.
    Sql("INSERT INTO VERSIONS_CREANCES (VERSION_CREANCE_ID, CREANCE_ID, COMPTE_CG_ID, MONTANT_TOTAL, CONSTATATION, "
        "DATE_PAIEMENT, REFERENCE, DEBITEUR, ANNULEE) VALUES "
        "(11, 1, 990001, 100, 7, '2018-07-01', 'T2 & pension', 'DUPONT', 'N'), "
        "(12, 2, 990002, 12.5, NULL, NULL, 'Sortie', 'MARTIN', 'N'), "
        "(13, 3, 990001, 50, NULL, NULL, 'Réglée', 'X', 'N'), (14, 4, 990001, 40, NULL, NULL, 'Annulée', 'X', 'O'), "
        "(15, 5, 990001, 40, NULL, NULL, 'Recette', 'X', 'N'), (16, 6, 990003, 40, NULL, NULL, 'Fermé', 'X', 'N')");
    // Two online payments carry the number E001 under different ETAB_ID values. Only the 10 of
    // ETAB_ID 2 belongs to the college; matching on the number alone would give 109.
    Sql("INSERT INTO TELEPAIEMENTS (TELEPAIEMENT_ID, RECEPTION_ID, ENC_ID, ETAB_ID, NUMERO_CREANCE, MONTANT) VALUES "
        "(1, 1, 1, 2, 'E001', 10), (2, 1, 2, 1, 'E001', 99)");
}

// The keys and certificates are made once for the suite, while the database rows are prepared
// again before each test. A test may thus leave transfers behind without spoiling the next one's
// receivables.
class CreancesTP : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The directory comes before the PKI, which is generated inside it; the teardown deletes
        // them in the opposite order.
        dir_ = new QTemporaryDir;
        pki_ = new Pki(MakePki(dir_->path()));
    }
    static void TearDownTestSuite() {
        delete pki_;
        delete dir_;
    }
    void SetUp() override {
        // A fatal failure in SetUp makes the framework skip the test body, so no test runs with
        // unusable certificates.
        ASSERT_TRUE(pki_->ok) << pki_->error.toStdString();
        Preparer();
    }
    // The certificate, the key and the pass phrase are handed over as functions, read from the
    // shared PKI when they are called. pki_ must therefore outlive the objects built from these
    // parameters.
    static TSynchroParams Params(const QString& url) {
        TSynchroParams p;
        p.url = url;
        p.autorites = pki_->caPem();
        p.certificat = [] { return pki_->clientCertPem(); };
        p.cle = [] { return pki_->clientKeyPem(); };
        p.phrase = [] { return pki_->passPhrase; };
        return p;
    }
    // Polls every 20 ms and without pause, to keep the tests short. The module is built on the
    // data module of the Poste, so each test declares its Poste first and destroys it last.
    static std::unique_ptr<TdmCreancesTP> Module(Poste& poste, const QString& url) {
        auto m = std::make_unique<TdmCreancesTP>(*poste.dm, College(), Params(url));
        m->delais.sondage = std::chrono::milliseconds(20);
        m->delais.pause = std::chrono::milliseconds(0);
        return m;
    }
    static QTemporaryDir* dir_;
    static Pki* pki_;
};
QTemporaryDir* CreancesTP::dir_ = nullptr;
Pki* CreancesTP::pki_ = nullptr;

// Trailing zeros go (-3.20 gives -3,2), a whole amount has no comma, four decimals are kept, and
// thousands are not separated.
TEST(MontantTP, ShortestFormWithTheFrenchComma) {
    const std::pair<const char*, const char*> cases[] = {
        {"100", "100"}, {"12.5", "12,5"}, {"0.0001", "0,0001"}, {"-3.20", "-3,2"}, {"0", "0"}, {"1234567.89", "1234567,89"}};
    for (const auto& [in, out] : cases) EXPECT_EQ(MontantTP(*Currency::parse(in)), QString(out)) << in;
}

TEST_F(CreancesTP, QualifyingReceivablesAndTheirDocument) {
    Poste poste;
    // No service is started in this test: selecting receivables and building the document must
    // work without any exchange.
    auto m = Module(poste, "https://127.0.0.1:9/");
    const auto creances = m->Creances(kCollege);
    // Fatal on purpose, since the lines below index both elements.
    ASSERT_EQ(creances.size(), 2u);
    EXPECT_EQ(creances[0].numero, "E001");
    EXPECT_EQ(creances[0].objet, "Frais Scolaires");
    ASSERT_TRUE(creances[0].montantTP.has_value());
    // 10 and not 109: the payment of the other establishment with the same number is left out.
    EXPECT_EQ(*creances[0].montantTP, Currency::fromUnits(10));
    EXPECT_EQ(creances[1].numero, "E002");
    EXPECT_EQ(m->AnneeScolaireCreance(creances[0]), 2017);  // school fees of trimester 2
    // Without a trimester the school year is 0 rather than a guess from the date.
    EXPECT_EQ(m->AnneeScolaireCreance(creances[1]), 0);
    // A school year already present takes precedence over the rule, as long as it is a plain
    // number: "2019" is returned as it is, "2019-2020" throws.
    CreanceTP present = creances[1];
    present.anneeScolaire = "2019";
    EXPECT_EQ(m->AnneeScolaireCreance(present), 2019);
    present.anneeScolaire = "2019-2020";
    EXPECT_THROW(m->AnneeScolaireCreance(present), std::exception);

    // A fixed timestamp with one-digit hours and seconds in its parts shows that the horodatage is
    // padded with zeros and carries no time zone.
    const QStringList doc = m->Document(kCollege, creances, QDateTime(QDate(2019, 9, 2), QTime(14, 5, 9)));
    const QString text = doc.join('\n');
    EXPECT_TRUE(text.contains("<horodatage>2019-09-02T14:05:09</horodatage>"));
    // The four-space indent before the next element pins this to the document's own school year,
    // 2018, not to that of E001, which is 2017.
    EXPECT_TRUE(text.contains("<annee-scolaire>2018</annee-scolaire>\n    <application-source>"));
    // enc-qor is what was realised outside online payment: 30 realised less 10 paid online leaves
    // 20.
    EXPECT_TRUE(text.contains("<montant>100</montant>\n        <enc-qor>20</enc-qor>\n        <objet>Frais Scolaires"));
    EXPECT_TRUE(text.contains("<trim>2</trim>\n        <limite>2018-07-01</limite>\n        <prelev>1</prelev>"));
    // E002 shows the defaults: year 0, an object of one space when there is no nature, the
    // receivable's date as limit, and no direct debit.
    EXPECT_TRUE(text.contains("<annee-scolaire>0</annee-scolaire>\n        <montant>12,5</montant>\n        "
                              "<enc-qor>0</enc-qor>\n        <objet> </objet>\n        <limite>2018-03-01</limite>\n"
                              "        <prelev>0</prelev>"));
    // With two receivables in the document, a count of one proves that E002 leaves the element out
    // instead of writing it empty.
    EXPECT_EQ(text.count("<n-consta>"), 1);
    EXPECT_EQ(text.count("<trim>"), 1);

    QTemporaryDir work;
    const QString xml = work.filePath("creances.xml");
    file::WriteWholeFile(xml, {text.toUtf8()});
    QProcess lint;
    // xmllint reports schema errors on its error stream; merging the channels lets the failure
    // message below show them.
    lint.setProcessChannelMode(QProcess::MergedChannels);
    // The schema is found through QOR_SOURCE_DIR. If the variable is unset, the path starts at the
    // root of the disk and the validation fails.
    lint.start("xmllint", {"--noout", "--schema",
                           qEnvironmentVariable("QOR_SOURCE_DIR") + "/ledrin/online_payments/qor-creances.xsd", xml});
    ASSERT_TRUE(lint.waitForFinished(30000));
    EXPECT_EQ(lint.exitCode(), 0) << lint.readAll().toStdString();

    // Before trimester 1 starts, the document's school year is the previous one.
    SessionContext avant = College();
    avant.dateTravail = QDate(2017, 8, 20);
    TdmCreancesTP tot(*poste.dm, avant, Params("https://127.0.0.1:9/"));
    // An empty list still gives a document with its header, which is all this check needs.
    EXPECT_TRUE(tot.Document(kCollege, {}, QDateTime::currentDateTime()).join('\n').contains(
        "<annee-scolaire>2017</annee-scolaire>"));
}

TEST_F(CreancesTP, TheSendIsRecordedOnceTheServiceSucceeds) {
    auto server = LocalServer::Https(*pki_, Routes());
    ASSERT_TRUE(server->started());
    Poste poste;
    auto m = Module(poste, server->base());
    // The stored date has whole seconds, so it can differ from the clock by a fraction. One second
    // on each side absorbs this.
    const QTime debut = QTime::currentTime().addMSecs(-1000);
    const ResultatEnvoi r = m->TransfertXML(kCollege);
    const QTime fin = QTime::currentTime().addMSecs(1000);
    ASSERT_TRUE(r.succes) << r.erreur.toStdString();
    EXPECT_EQ(r.numero, 1);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM TRANSFERTS_CG WHERE ORIGINE = 'TP' AND ETABLISSEMENT_ID = '0750002B' "
                     "AND NUMERO = 1"), 1);
    // The working date with the time of day of the send.
    const QDateTime date = QDateTime::fromString(
        Texte("SELECT DATE_TRANSFERT FROM TRANSFERTS_CG WHERE ORIGINE = 'TP' AND NUMERO = 1"), "yyyy-MM-dd HH:mm:ss");
    EXPECT_EQ(date.date(), College().dateTravail);
    // QTime wraps at midnight: a send at 23:59:59.5 would give a start later than the end, and the
    // range would mean nothing.
    if (debut < fin) {  // not across midnight
        EXPECT_GE(date.time(), debut) << date.toString().toStdString();
        EXPECT_LE(date.time(), fin) << date.toString().toStdString();
    }
    // Each row reads version, realised in all, realised online, direct debit. E001 gives
    // 11:30:10:O and E002 12:0:0:N; the four receivables that do not qualify leave no row.
    EXPECT_EQ(Texte("SELECT GROUP_CONCAT(CONCAT(VERSION_CREANCE_ID, ':', REALISE_TOTAL, ':', REALISE_TP, ':', "
                    "PRELEVEMENT) ORDER BY VERSION_CREANCE_ID) FROM TRANSFERTS_TP"),
              "11:30.0000:10.0000:O,12:0.0000:0.0000:N");
    // One POST and two polls, the second of which brings REUSSI.
    const auto seen = server->requests();
    ASSERT_EQ(seen.size(), 3);
    // The service records bodies in base64, so the document has to be decoded before it is
    // searched.
    const QString body = QString::fromUtf8(QByteArray::fromBase64(seen[0]["body"].toString().toLatin1()));
    EXPECT_TRUE(body.contains("<uaj>0750002B</uaj>"));
    EXPECT_TRUE(body.contains("<reference>") == false);
    EXPECT_EQ(seen[0]["headers"].toObject()["Code-Rne"].toString(), "0750002B");
    int logged = 0;
    // Every log line is checked for the pass phrase, whatever its tag; only the exchange's own
    // lines are counted, one for each of the three requests.
    for (const auto& l : poste.log) {
        if (l.tag == "TdmCreancesTP.LogBarvelSynchro") ++logged;
        EXPECT_FALSE(l.texte.contains(QString::fromUtf8(pki_->passPhrase)));
    }
    EXPECT_EQ(logged, 3);
    // A second send numbers the next transfer.
    EXPECT_EQ(m->TransfertXML(kCollege).numero, 2);
    qor::testing::ExpectBooksBalanced(Connexion());
}

TEST_F(CreancesTP, ARefusedSendLeavesNoTransfer) {
    // This error type is turned into a sentence for the user, while other types are shown with
    // their HTTP code and raw fields.
    const QString disabled = "<?xml version=\"1.0\"?><erreur><type>TPA_DISABLED</type><message>m</message></erreur>";
    const QString xsd = "<?xml version=\"1.0\"?><erreur><type>XSD</type><message>invalide</message><detail>l 3"
                        "</detail></erreur>";
    struct Case {
        const char* name;
        QJsonArray post;
        QString text;
    };
    // The texts are compared whole, line ends included. In the TIMEOUT case the POST is accepted
    // and the failure comes with a poll answered 200, hence "code http 200" in a refusal.
    const Case cases[] = {
        {"TPA_DISABLED", QJsonArray{Answer(500, disabled)}, "Le téléservice n'est pas ouvert pour cet établissement"},
        {"500 in XML", QJsonArray{Answer(500, xsd)},
         "code http 500 : \r\nerreur/type : XSD erreur/message : invalide\r\n erreur/detail : l 3"},
        {"TIMEOUT", QJsonArray{Answer(202, Tache("EN_ATTENTE"))}, "code http 200 : \r\nerreur/type : TIMEOUT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QJsonObject routes = Routes(c.post);
        // The refusal is in the polls here, so this case keeps the usual POST and replaces the
        // task's route.
        if (QString(c.name) == "TIMEOUT")
            routes["GET /tache/T9"] = QJsonArray{Answer(200, "<?xml version=\"1.0\"?><tache><statut>TIMEOUT</statut></tache>")};
        auto server = LocalServer::Https(*pki_, routes);
        ASSERT_TRUE(server->started());
        Poste poste;
        auto m = Module(poste, server->base());
        const ResultatEnvoi r = m->TransfertXML(kCollege);
        EXPECT_FALSE(r.succes);
        EXPECT_EQ(r.erreur, c.text);
        // The rows are not prepared again between cases, so a transfer left by one case would also
        // fail the following ones.
        EXPECT_EQ(Entier("SELECT COUNT(*) FROM TRANSFERTS_CG WHERE ORIGINE = 'TP'"), 0);
        EXPECT_EQ(Entier("SELECT COUNT(*) FROM TRANSFERTS_TP"), 0);
    }
    Poste poste;
    // Parameters without URL or certificates: the send must report an error and record nothing.
    TSynchroParams none;
    TdmCreancesTP m(*poste.dm, College(), none);
    EXPECT_FALSE(m.TransfertXML(kCollege).erreur.isEmpty());
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM TRANSFERTS_CG WHERE ORIGINE = 'TP'"), 0);
}

TEST_F(CreancesTP, TwoUsersSendingOneEstablishmentMakeOnePost) {
    auto server = LocalServer::Https(*pki_, Routes());
    ASSERT_TRUE(server->started());
    // Each user has a Poste of their own, and so a separate database connection; on a shared one
    // the second insert would not wait for the first.
    Poste premier, second;
    auto a = Module(premier, server->base());
    auto b = Module(second, server->base());
    auto admin = qor::testing::TestDatabase::Instance().ConnectAdmin();
    std::thread autre;
    QString refus;
    bool bAbouti = false;
    // The callback runs inside the first user's transfer. While it has not returned, that transfer
    // stays open and keeps its lock.
    const ResultatEnvoi r = a->TransfertXML(kCollege, {}, {}, [&] {
        // The first user holds the transfer's number; the second reaches the same insert and waits.
        autre = std::thread([&] {
            // An exception that leaves a thread's function ends the whole program, so the expected
            // refusal is caught here and kept as text.
            try {
                bAbouti = b->TransfertXML(kCollege).succes;
            } catch (const EDBMAJImpossible& e) {
                refus = QString::fromUtf8(e.what());
            }
        });
        // Returning before the second user is blocked would let the first finish alone, and the
        // test would pass without any conflict. The administrator's connection watches for the
        // waiting insert.
        EXPECT_TRUE(qor::testing::AttendreVerrou(*admin, second.dm->MyConnection().ConnectionId(),
                                                 "%INSERT INTO TRANSFERTS_CG%"));
    });
    // The join comes before refus and bAbouti are read, since the other thread writes them without
    // a lock.
    autre.join();
    EXPECT_TRUE(r.succes) << r.erreur.toStdString();
    EXPECT_FALSE(bAbouti);
    EXPECT_EQ(refus, QString::fromUtf8("Un autre utilisateur est en train d'effectuer le transfert."));
    int posts = 0;
    for (const auto& q : server->requests()) posts += q["method"].toString() == "POST";
    // The second user is refused before any POST, so the service never receives the same
    // receivables twice.
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM TRANSFERTS_CG WHERE ORIGINE = 'TP'"), 1);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM TRANSFERTS_TP"), 2);
}

}  // namespace

namespace {

TEST_F(CreancesTP, TheListBeforeTransferTotalsEachLiaisonAccount) {
    // Rendering text to PDF needs a QGuiApplication, and only one may exist. It keeps a reference
    // to argc and uses argv for its whole life, so both are static.
    if (!qApp) {
        static int argc = 1;
        static char name[] = "test_receivables_sent";
        static char* argv[] = {name, nullptr};
        new QGuiApplication(argc, argv);
    }
    Poste poste;
    auto m = Module(poste, "https://127.0.0.1:9/");
    auto lignes = PreparerListeCreances(*m, kCollege);
    qor::TEntetePage entete;
    entete.academie = "PARIS";
    entete.exercice = 2018;
    entete.dateTravail = QDate(2018, 6, 15);
    entete.masqueMontant = "0,.00";
    auto r = EditerListeCreances(*lignes, entete);
    QTemporaryDir dir;
    const QString pdf = dir.filePath("creances.pdf");
    r->printToPdf(pdf);
    QProcess p;
    // The -layout option keeps a printed row on one line of text, so a label and its amounts can
    // be matched together; "-" sends the text to standard output.
    p.start("pdftotext", {"-layout", pdf, "-"});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QStringList texte = QString::fromUtf8(p.readAllStandardOutput()).split('\n');
    // One total for each liaison account: 41191 carries 100 and the 70 left after 30 realised,
    // 41192 carries 12.50 twice as nothing was realised. The patterns accept a comma or a point.
    const QStringList comptes = texte.filter("Total compte de liaison");
    ASSERT_EQ(comptes.size(), 2);
    EXPECT_TRUE(comptes[0].contains("41191") && comptes[0].contains(QRegularExpression("100[.,]00.*70[.,]00")))
        << comptes[0].toStdString();
    EXPECT_TRUE(comptes[1].contains("41192") && comptes[1].contains(QRegularExpression("12[.,]50.*12[.,]50")))
        << comptes[1].toStdString();
    // The grand total adds both accounts: 100 + 12.50 = 112.50, and 70 + 12.50 = 82.50 left to
    // collect.
    const QStringList general = texte.filter(QString::fromUtf8("Total général"));
    ASSERT_EQ(general.size(), 1);
    EXPECT_TRUE(general[0].contains(QRegularExpression("112[.,]50.*82[.,]50"))) << general[0].toStdString();
    EXPECT_EQ(texte.filter("CREANCES DU TELEPAIEMENT").size(), 1);
}

}  // namespace
