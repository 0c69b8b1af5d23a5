// The payments received from the online-payment service: the document read (entities, amounts
// with either separator, dates, duplicates), refused whole when it is not this establishment's or
// holds an unreadable date or amount, recorded once (payments not above the last one ignored, a
// replayed document recording nothing), each receipt and line in its state, the receivables'
// realised amounts moved, and two users receiving at once recording the payments once.
#include <gtest/gtest.h>

#include <thread>

#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>

#include <QJsonArray>
#include <QTemporaryDir>

#include "db/testing/books_balanced.h"
#include "framework/exceptions.h"
#include "ledrin/online_payments/online_reports.h"
#include "ledrin/online_payments/payments_received.h"
#include "ledrin/receivables/receivables/tests/support_receivables.h"
#include "pilvo/expenses/tests/lock_wait.h"
#include "platform/http/testing/local_service.h"

using namespace qor;
using namespace qor::ledrin::online_payments;
using namespace qor::http::testing;
using namespace receivables_test;

namespace {

// Declared in positional order, so a test gives only the number, receivable and amount and adds
// payer, date and establishment when they matter. The amount and the date stay text, which lets
// unreadable values and either decimal separator reach the reader unchanged.
struct Paiement {
    int id;
    const char* creance;
    const char* montant;
    const char* tireur = "DUPONT";
    const char* date = "2019-10-03T09:15:00";
    const char* etab = "0750002B";
};

// Values go in unescaped, so a test writes its own entities, such as "Dupont &amp; Fils". The
// number fills %1, then one call fills %2 to %6 in the order establishment, receivable, date,
// amount, payer, which is not the order of the struct's fields.
QStringList Document(const std::vector<Paiement>& paiements, const char* uaj = "0750002B") {
    QString s = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<qor-transactions>\n<parametres><uaj>%1"
                               "</uaj></parametres>\n<donnees><encaissements>\n")
                    .arg(uaj);
    for (const Paiement& p : paiements)
        s += QStringLiteral("<encaissement><enc-id>%1</enc-id><etab>%2</etab><num-creance>%3</num-creance><date-enc>%4"
                            "</date-enc><objet>Frais Scolaires</objet><montant>%5</montant><tireur>%6</tireur><eleve>"
                            "LEO</eleve></encaissement>\n")
                 .arg(p.id)
                 .arg(p.etab, p.creance, p.date, p.montant, p.tireur);
    // The empty element beside the payments is no payment: it must not be counted or stop the
    // read.
    s += QStringLiteral("<autre/></encaissements></donnees>\n</qor-transactions>");
    return s.split('\n');
}

// Lines go before receipts and receipts before payments, children first. The establishment's
// online account and last payment number are cleared before the base data is rebuilt, then set
// again below.
void Preparer() {
    for (const char* s : {"DELETE FROM LIGNES_ENCAISSEMENTS", "DELETE FROM ENCAISSEMENTS_TP", "DELETE FROM TELEPAIEMENTS",
                          "UPDATE ETABLISSEMENTS SET COMPTE_TP_ID = NULL, NUM_MAX_TP = 0"})
        Sql(QString::fromLatin1(s));
    PreparerBase();
    Sql("INSERT INTO AUTORISE_COMPTE (COMPTE_REFERENCE_ID, AUTORISATION_ID) VALUES (990001, 'tp')");
    // 100 is the highest payment number already taken: 101 and above are new, 99 is ignored.
    Sql("UPDATE ETABLISSEMENTS SET COMPTE_TP_ID = 990004, NUM_MAX_TP = 100 WHERE ETABLISSEMENT_ID = '0750002B'");
    // One receivable for each outcome. E001 has its school year, E002 only a term and a financial
    // year, E003 and E004 neither, and E005 is already realised for its full 20.
    Sql("INSERT INTO CREANCES (CREANCE_ID, NUMERO, ORIGINE, ETABLISSEMENT_ID, ETAB_ELEVE, NUMERO_ELEVE, MONTANT_REALISE, "
        "ANNEE_SCOLAIRE, TRIMESTRE_ID, EXERCICE) VALUES "
        "(1, 'E001', '1', '0750002B', '0750002B', '1', 0, '2017', 1, 2018), "
        "(2, 'E002', '1', '0750002B', '0750002B', '2', 0, NULL, 2, 2018), "
        "(3, 'E003', '1', '0750002B', '0750002B', '3', 0, NULL, NULL, NULL), "
        "(4, 'E004', '1', '0750002B', '0750002B', '4', 0, NULL, NULL, NULL), "
        "(5, 'E005', '1', '0750002B', '0750002B', '5', 20, NULL, NULL, NULL)");
    // The totals and flags settle what each receivable can take: E002 holds 50 at most, E003 is
    // cancelled, and E004 sits on account 990002, which the grant above does not name.
    Sql("INSERT INTO VERSIONS_CREANCES (VERSION_CREANCE_ID, CREANCE_ID, COMPTE_CG_ID, MONTANT_TOTAL, REFERENCE, ANNULEE, "
        "ARCHIVE, NO_VERSION) VALUES (11, 1, 990001, 100, 'Cantine', 'N', 'N', 1), (12, 2, 990001, 50, 'Internat', 'N', 'N', 1), "
        "(13, 3, 990001, 30, 'Sortie', 'O', 'N', 1), (14, 4, 990002, 30, 'Voyage', 'N', 'N', 1), "
        "(15, 5, 990001, 20, 'Soldée', 'N', 'N', 1)");
}

// Short delays keep the polling of the service from slowing the test. Only the test that fetches
// passes connection settings; the others hand their document straight to Charger.
std::unique_ptr<TdmAssistRecepEncTP> Module(Poste& poste, const TSynchroParams& p = {}) {
    auto m = std::make_unique<TdmAssistRecepEncTP>(*poste.dm, College(), p);
    m->delais.sondage = std::chrono::milliseconds(20);
    m->delais.pause = std::chrono::milliseconds(0);
    return m;
}

// The tables are refilled before each test, so no test depends on the payments or the last number
// left by another.
class Reception : public ::testing::Test {
protected:
    void SetUp() override { Preparer(); }
};

TEST(DecoderContenuXML, EntitiesAndReferences) {
    // What cannot be decoded stays as written: an unknown name, a bare ampersand, a reference
    // without its semicolon, and numbers that are no character (0, and 55296, which is D800 in
    // hexadecimal, a surrogate). The dash and the curly apostrophe become their plain keyboard
    // forms.
    const std::pair<const char*, const char*> cases[] = {
        {"Dupont &amp; Fils", "Dupont & Fils"}, {"&eacute;t&eacute;", "été"},     {"&euro; 5", "€ 5"},
        {"caf&#233;", "café"},                  {"&#xE9;", "é"},                  {"&ndash;&rsquo;", "-'"},
        {"&zzz; reste", "&zzz; reste"},         {"A & B", "A & B"},               {"fin &amp", "fin &amp"},
        {"&lt;b&gt;", "<b>"},                   {"&#0; &#55296;", "&#0; &#55296;"}};
    for (const auto& [in, out] : cases) EXPECT_EQ(DecoderContenuXML(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}

TEST_F(Reception, EveryPaymentGetsItsStateAndTheReceivablesMove) {
    Poste poste;
    auto m = Module(poste);
    // Payment 102 brings 60 to a receivable with 50 left, 103 goes to a cancelled one, 105 to a
    // number that does not exist and 106 to one already settled. These four must end to be
    // corrected, while 101 and 104 are admitted.
    m->Charger(Document({{101, "E001", "40"},
                         {102, "E002", "60,00"},
                         {102, "E002", "1"},  // listed twice: the first wins
                         {103, "E003", "5"},
                         {104, "E004", "10.5"},
                         {105, "E999", "7"},
                         {106, "E005", "3", "Dupont &amp; Fils &eacute;t&eacute; &euro; &#233; &zzz;"}}));
    ASSERT_EQ(m->Encaissements().size(), 6u);
    int trouvees = 0;
    EXPECT_TRUE(m->ControlerCreances(trouvees));
    // Only E999 is not found. The cancelled and the settled receivables count as found, and the
    // check still returns true with one missing.
    EXPECT_EQ(trouvees, 5);
    EXPECT_EQ(m->EnregistrerEncaissements(), 6);
    // A receipt keeps the whole amount paid even when its receivable cannot take it: 102 stays at
    // 60 although only 50 can be placed.
    EXPECT_EQ(Texte("SELECT GROUP_CONCAT(CONCAT(NUMERO, ':', ETAT, ':', MONTANT) ORDER BY NUMERO) FROM ENCAISSEMENTS_TP").toStdString(),
              "101:A:40.0000,102:R:60.0000,103:R:5.0000,104:A:10.5000,105:R:7.0000,106:R:3.0000");
    // The inner join shows only lines that bear a receivable, so 103, 105 and 106 do not appear.
    // The states of line and receipt are separate: the line of E002 is admitted in a receipt to
    // correct, and that of E004 is to correct in an admitted receipt.
    EXPECT_EQ(Texte("SELECT GROUP_CONCAT(CONCAT(C.NUMERO, ':', L.ETAT, ':', L.MONTANT, ':', L.REFERENCE) ORDER BY C.NUMERO) "
                    "FROM LIGNES_ENCAISSEMENTS L JOIN CREANCES C ON C.CREANCE_ID = L.CREANCE_ID").toStdString(),
              "E001:A:40.0000:Cantine,E002:A:50.0000:Internat,E004:R:10.5000:Voyage");
    // The realised amount moves with the line whatever its state, as E004 shows. A missing school
    // year is filled only on a receivable that took money: E002, term 2 of 2018, gets 2017, while
    // E003 and E005 keep none.
    EXPECT_EQ(Texte("SELECT GROUP_CONCAT(CONCAT(NUMERO, ':', MONTANT_REALISE, ':', COALESCE(ANNEE_SCOLAIRE, '-')) "
                    "ORDER BY NUMERO) FROM CREANCES").toStdString(),
              "E001:40.0000:2017,E002:50.0000:2017,E003:0.0000:-,E004:10.5000:2018,E005:20.0000:-");
    EXPECT_EQ(Texte("SELECT TIREUR FROM TELEPAIEMENTS WHERE ENC_ID = 106"), QString::fromUtf8("Dupont & Fils été € é &zzz;"));
    EXPECT_EQ(Texte("SELECT DATE_SAISIE FROM TELEPAIEMENTS WHERE ENC_ID = 101"), "2019-10-03 09:15:00");
    EXPECT_EQ(Entier("SELECT COUNT(DISTINCT COMPTE_CG_ID) FROM ENCAISSEMENTS_TP WHERE COMPTE_CG_ID = 990004"), 1);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM RECEPTIONS WHERE ORIGINE = 'TP' AND NUMERO = 1"), 1);
    EXPECT_TRUE(m->ExisteEncaissementsEnAttente());
    EXPECT_EQ(m->DernierNumeroPaiement(), 106);

    // The same document again records nothing and numbers no reception.
    EXPECT_THROW(m->EnregistrerEncaissements(), EXmlReceptionVide);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM RECEPTIONS WHERE ORIGINE = 'TP'"), 1);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM TELEPAIEMENTS"), 6);

    // A payment not above the highest recorded is ignored, even one never recorded.
    m->Charger(Document({{99, "E001", "1"}, {104, "E001", "1"}, {107, "E001", "2"}}));
    m->ControlerCreances(trouvees);
    EXPECT_EQ(m->EnregistrerEncaissements(), 1);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM TELEPAIEMENTS"), 7);
    // 40 from the first document plus 2 from payment 107; the two ignored payments of 1 add
    // nothing.
    EXPECT_EQ(Texte("SELECT MONTANT_REALISE FROM CREANCES WHERE NUMERO = 'E001'").toStdString(), "42.0000");
    // Number 2 follows 1 directly, since the refused replay used up no number.
    EXPECT_EQ(Entier("SELECT MAX(NUMERO) FROM RECEPTIONS WHERE ORIGINE = 'TP'"), 2);
    qor::testing::ExpectBooksBalanced(Connexion());
}

TEST_F(Reception, AnUnreadableDocumentIsRefusedWhole) {
    struct Case {
        const char* name;
        QStringList doc;
        QString text;
    };
    // Each document has one thing wrong, so the message shows which check stopped it. Amounts must
    // be above zero and, as 1,23456 shows, may not carry five decimals.
    const Case cases[] = {
        {"wrong uaj", Document({{101, "E001", "1"}}, "0750001A"), "Le fichier ne concerne pas l'établissement."},
        {"date 03/10/2019", Document({{101, "E001", "1", "X", "03/10/2019"}}), "Erreur de conversion de la date encaissement."},
        {"amount abc", Document({{101, "E001", "abc"}}), "Montant incorrect « abc »"},
        {"amount -5", Document({{101, "E001", "-5"}}), "Montant incorrect « -5 »"},
        {"amount 0", Document({{101, "E001", "0"}}), "Montant incorrect « 0 »"},
        {"amount 1,23456", Document({{101, "E001", "1,23456"}}), "Montant incorrect « 1,23456 »"},
        {"no payment", Document({}), "Pas de nouveau paiement depuis la précédente réception."},
        {"no parametres", QStringList{"<?xml version=\"1.0\"?><r><donnees/></r>"}, "paramètres attendus"},
        {"DOCTYPE", QStringList{"<?xml version=\"1.0\"?><!DOCTYPE r><r/>"}, "type de document"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new module for each case, so that the empty list checked below cannot come from an
        // earlier load.
        Poste poste;
        auto m = Module(poste);
        try {
            m->Charger(c.doc);
            // Records the failure and goes on, so one accepted document does not hide the cases
            // after it.
            ADD_FAILURE() << "accepted";
        } catch (const EQorError& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(c.text)) << e.what();
        }
        EXPECT_TRUE(m->Encaissements().empty());
    }
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM TELEPAIEMENTS"), 0);
}

TEST_F(Reception, FetchedFromTheServiceAfterTheLastPaymentNumber) {
    QTemporaryDir dir;
    const Pki pki = MakePki(dir.path());
    ASSERT_TRUE(pki.ok) << pki.error.toStdString();
    const QString tache = "<?xml version=\"1.0\"?><tache id=\"R1\"><statut>%1</statut><timeStamp>t</timeStamp></tache>";
    // The exchange has three steps: the request is answered 202 with task R1, the task is polled
    // until its status goes from EN_COURS to REUSSI, and the document is then read under the
    // task's number.
    auto server = LocalServer::Https(
        pki, QJsonObject{{"GET /recup/async/ts-tpa-transactions", QJsonArray{Answer(202, tache.arg("EN_ATTENTE"))}},
                         {"GET /tache/R1", QJsonArray{Answer(200, tache.arg("EN_COURS")), Answer(200, tache.arg("REUSSI"))}},
                         {"GET /recup/async/ts-tpa-transactions/R1",
                          QJsonArray{Answer(200, Document({{101, "E001", "40"}}).join('\n'))}}});
    ASSERT_TRUE(server->started());
    TSynchroParams p;
    p.url = server->base();
    p.autorites = pki.caPem();
    const QByteArray cert = pki.clientCertPem(), key = pki.clientKeyPem(), phrase = pki.passPhrase;
    // The certificate, key and pass phrase are given as functions; each captures its own copy, so
    // it stays valid whenever the module calls it.
    p.certificat = [cert] { return cert; };
    p.cle = [key] { return key; };
    p.phrase = [phrase] { return phrase; };
    Poste poste;
    auto m = Module(poste, p);
    m->ReceptionXML();
    ASSERT_EQ(m->Encaissements().size(), 1u);
    // The first request carries the last number taken, 100 from Preparer, so the service can
    // answer with what came after it.
    EXPECT_EQ(server->requests()[0]["headers"].toObject()["From-Transaction-Id"].toString(), "100");
    EXPECT_EQ(server->requests()[0]["headers"].toObject()["Code-Rne"].toString(), "0750002B");
    for (const auto& l : poste.log) EXPECT_FALSE(l.texte.contains(QString::fromUtf8(phrase)));

    // The same module is used again with one payment still loaded, which makes the final check
    // meaningful: a failed fetch must also empty the earlier list.
    server->setRoutes(QJsonObject{{"GET /recup/async/ts-tpa-transactions",
                                   QJsonArray{Answer(500, "<?xml version=\"1.0\"?><e><type>TPA_DISABLED</type></e>")}}});
    try {
        m->ReceptionXML();
        ADD_FAILURE() << "accepted";
    } catch (const EXmlBarvelSynchro& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith("Code http 500 : \r\nerreur/type : TPA_DISABLED")) << e.what();
    }
    EXPECT_TRUE(m->Encaissements().empty());
}

TEST_F(Reception, TwoUsersReceivingAtOnceRecordThePaymentsOnce) {
    Poste premier, second;
    auto a = Module(premier);
    auto b = Module(second);
    const QStringList doc = Document({{101, "E001", "40"}, {102, "E002", "10"}});
    // Both users load and check before either records, so each believes the payments are new.
    a->Charger(doc);
    b->Charger(doc);
    int n = 0;
    a->ControlerCreances(n);
    b->ControlerCreances(n);
    auto admin = qor::testing::TestDatabase::Instance().ConnectAdmin();
    std::thread autre;
    QString refus;
    // The hook may be reached more than once, and assigning to a std::thread that is still
    // joinable would end the program.
    bool premiereFois = true;
    a->sonde = [&] {
        if (!premiereFois) return;
        premiereFois = false;
        autre = std::thread([&] {
            // An exception leaving a thread's function ends the program, so the refusal is kept as
            // text for the main thread, which reads it only after the join.
            try {
                b->EnregistrerEncaissements();
            } catch (const EQorError& e) {
                refus = QString::fromUtf8(e.what());
            }
        });
        // Waits until the second user is really blocked on the first one's lock. Joining here
        // instead would deadlock, as the lock is only released once the first save goes on.
        EXPECT_TRUE(qor::testing::AttendreVerrou(*admin, second.dm->MyConnection().ConnectionId(), "%RECEPTIONS%"));
    };
    EXPECT_EQ(a->EnregistrerEncaissements(), 2);
    autre.join();
    EXPECT_TRUE(refus.contains("Un autre utilisateur")) << refus.toStdString();
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM TELEPAIEMENTS"), 2);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM LIGNES_ENCAISSEMENTS"), 2);
    // 40 and not 80: the second save left no trace.
    EXPECT_EQ(Texte("SELECT MONTANT_REALISE FROM CREANCES WHERE NUMERO = 'E001'"), "40.0000");
    qor::testing::ExpectBooksBalanced(Connexion());
}

}  // namespace

namespace {

TEST_F(Reception, TheListOfPaymentsReceivedPrintsTheirTotal) {
    // A process may hold only one application object, so one made by another test is reused. Its
    // argument count and strings are static because Qt refers to them for as long as the object
    // lives.
    if (!qApp) {
        static int argc = 1;
        static char name[] = "test_payments_received";
        static char* argv[] = {name, nullptr};
        new QGuiApplication(argc, argv);
    }
    Poste poste;
    auto m = Module(poste);
    // The list is built from the loaded payments alone; nothing is recorded. Its total is 40 +
    // 60.5 + 1234.25 = 1334.75, with both separators read.
    m->Charger(Document({{101, "E001", "40"}, {102, "E002", "60,5"}, {103, "E003", "1234.25", "Dupont &amp; Fils"}}));
    auto lignes = PreparerEncaissementsRecus(*m);
    qor::TEntetePage entete;
    entete.academie = "PARIS";
    entete.etablissementId = "0750002B";
    entete.patronyme = "COLLEGE VOLTAIRE";
    entete.exercice = 2018;
    entete.dateTravail = QDate(2018, 6, 15);
    entete.masqueMontant = "0,.00";
    auto r = EditerEncaissementsRecus(*lignes, entete);
    QTemporaryDir dir;
    const QString pdf = dir.filePath("recus.pdf");
    r->printToPdf(pdf);
    QProcess p;
    // The layout option keeps a printed row on one text line, so the total can be looked for
    // beside its label.
    p.start("pdftotext", {"-layout", pdf, "-"});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString texte = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(texte.contains("LISTE DES ENCAISSEMENTS DU TELEPAIEMENT RECEPTIONNES au 15/06/2018")) << texte.toStdString();
    EXPECT_TRUE(texte.contains("Dupont & Fils")) << texte.toStdString();
    EXPECT_TRUE(texte.contains("Partie versante"));
    const QStringList total = texte.split('\n').filter("Total général");
    ASSERT_EQ(total.size(), 1);
    EXPECT_TRUE(total[0].contains(QRegularExpression("1 334[.,]75"))) << total[0].toStdString();
}

}  // namespace
