// The exchange service's client against a scripted local service: its settings file (first key,
// an empty URL winning, a file others may write or read with a password refused), both flows from
// 202 through EN_ATTENTE and EN_COURS to REUSSI with the requests the service sees, hostile answers
// each failing with its text, both proxies, and a closed window or the bound on the wait ending a
// task that never ends. No log line holds a secret.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <sys/resource.h>

#include "ledrin/online_payments/synchro.h"
#include "platform/file/whole_file.h"
#include "platform/http/testing/local_service.h"
#include "platform/zip/zip_archive.h"

using namespace qor::ledrin::online_payments;
using namespace qor::http::testing;

namespace {

QJsonObject Ok(const QString& body) { return Answer(200, body); }
// The id is a parameter so that a test can also serve one the client must refuse. The timestamp is
// fixed because some log lines are compared whole.
QString Tache(const QString& id, const QString& statut) {
    return QStringLiteral("<?xml version=\"1.0\"?><tache id=\"%1\"><statut>%2</statut><timeStamp>2019-09-02T14:05:09"
                          "</timeStamp></tache>")
        .arg(id, statut);
}
const QString kPaiements = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<paiements>\n<p n=\"1\"/>\n</paiements>");

// The id given in the opening answer is also part of the polling and result paths, so the client
// only gets through if it reads the id from the answer. A send takes four requests (the POST and
// three polls), a reception five, with the final fetch.
QJsonObject Routes(const QString& id = QStringLiteral("T1")) {
    return QJsonObject{
        {"POST /envoi/async/ts-tpa-creances/", QJsonArray{Answer(202, Tache(id, "EN_ATTENTE"))}},
        {"GET /recup/async/ts-tpa-transactions", QJsonArray{Answer(202, Tache(id, "EN_ATTENTE"))}},
        {"GET /tache/" + id, QJsonArray{Ok(Tache(id, "EN_ATTENTE")), Ok(Tache(id, "EN_COURS")), Ok(Tache(id, "REUSSI"))}},
        {"GET /recup/async/ts-tpa-transactions/" + id, QJsonArray{Ok(kPaiements)}}};
}

// Builds an archive on disk and returns its bytes, ready to be served as an answer.
QByteArray Zip(const QString& dir, const QList<QPair<QString, QByteArray>>& entries) {
    const QString path = dir + "/z.zip";
    // The same path serves for every call; removing the file first keeps entries of the previous
    // archive out of this one.
    QFile::remove(path);
    auto z = qor::zip::ZipArchive::Open(path, qor::zip::ZipArchive::Mode::Create);
    for (const auto& [n, d] : entries) z->AddData(n, d);
    // The archive has to be committed before the file is read back.
    z->Commit();
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// The certificates are made once and shared by the tests, each of which starts its own local
// service. No database is involved.
class Synchro : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new QTemporaryDir;
        pki_ = new Pki(MakePki(dir_->path()));
    }
    static void TearDownTestSuite() {
        delete pki_;
        delete dir_;
    }
    void SetUp() override { ASSERT_TRUE(pki_->ok) << pki_->error.toStdString(); }

    // The secrets are passed as functions that read the shared PKI when called, so pki_ has to
    // stay alive as long as a worker may connect.
    TSynchroParams Params(const QString& url) const {
        TSynchroParams p;
        p.url = url;
        p.autorites = pki_->caPem();
        p.certificat = [] { return pki_->clientCertPem(); };
        p.cle = [] { return pki_->clientKeyPem(); };
        p.phrase = [] { return pki_->passPhrase; };
        return p;
    }
    // Short delays for the tests: a poll every 20 ms, no pause, and at most 5 seconds for a
    // request, so that a blocked exchange fails instead of hanging.
    static TSynchroDelais Vite() {
        TSynchroDelais d;
        d.sondage = std::chrono::milliseconds(20);
        d.pause = std::chrono::milliseconds(0);
        d.requete = std::chrono::milliseconds(5000);
        return d;
    }
    // Waits for the worker and collects the log lines it hands over. The tests read the worker's
    // result, code and document only after this call.
    static QStringList Drain(TSynchroAsynch& w) {
        QStringList lines;
        w.Attendre([&](const QString& l) { lines << l; });
        return lines;
    }
    static QTemporaryDir* dir_;
    static Pki* pki_;
};
QTemporaryDir* Synchro::dir_ = nullptr;
Pki* Synchro::pki_ = nullptr;

// Writes the settings at the place where the reader looks under the given folder.
void WriteSettings(const QString& folder, const QByteArray& text, QFileDevice::Permissions perms) {
    QDir().mkpath(folder + "/Telepaiement");
    const QString path = folder + "/Telepaiement/config_ws.ini";
    qor::file::WriteWholeFile(path, {text});
    // Set after the write, so the mode is exactly the one asked for, whatever the process's
    // default for new files.
    QFile::setPermissions(path, perms);
}

TEST(SynchroSettings, FileFirstKeyEmptyUrlAndDepartementUrl) {
    // The mode of a file that its owner alone can use; the cases add one right at a time to it.
    const auto owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    struct Case {
        const char* name;
        QByteArray file;  // empty: no file
        QFileDevice::Permissions perms;
        QString departement;
        QString url, base, proxy, port, error;
    };
    // In the first case "URL_WS =" is passed over because of its space, so the lower-case
    // "url_ws=" is the first match, its value is trimmed, and the later URL_WS is ignored. Reading
    // by others is accepted there as the file holds no password. A refused file gives an empty
    // URL, not the departement's: the exchange does not quietly go elsewhere. BaseUrl adds a final
    // slash only when one is lacking, hence "/" for an empty URL.
    const Case cases[] = {
        {"first key wins, case ignored, key must touch =", "[ws]\nURL_WS =https://ignored/\nurl_ws= https://a.example/flux\nURL_WS=https://b/\n"
         "PROXY_SERVER =ignored\nPROXY_SERVER= p1 \nPROXY_PORT=3128\nsans egal\n", owner | QFileDevice::ReadOther,
         "https://dep", "https://a.example/flux", "https://a.example/flux/", "p1", "3128", ""},
        {"an empty URL_WS wins over the departement's", "URL_WS=\n", owner, "https://dep", "", "/", "", "", ""},
        {"departement URL ending with a slash", {}, owner, "https://dep.example/", "https://dep.example//barvel/api/flux/",
         "https://dep.example//barvel/api/flux/", "", "", ""},
        {"nothing at all", {}, owner, "", "", "/", "", "", ""},
        {"others may write it", "URL_WS=https://a/\n", owner | QFileDevice::WriteGroup, "https://dep", "", "/", "", "",
         "modifiable"},
        {"others may read its password", "URL_WS=https://a/\nPROXY_PWD=secret\n", owner | QFileDevice::ReadOther,
         "https://dep", "", "/", "", "", "mot de passe"},
        {"a password its owner alone reads", "URL_WS=https://a/\nPROXY_PWD=secret\n", owner, "https://dep",
         "https://a/", "https://a/", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        // An empty text means no file at all, which is not the same as a file with an empty
        // URL_WS: the departement's URL is used only in the former case.
        if (!c.file.isEmpty()) WriteSettings(folder.path(), c.file, c.perms);
        QString error;
        const TSynchroParams p = LireParametresSynchro(folder.path(), c.departement, &error, qor::http::ProxySources{});
        EXPECT_EQ(p.url, c.url);
        EXPECT_EQ(TBarvelSynchro(QString(), p).BaseUrl(), c.base);
        EXPECT_EQ(p.proxyServer, c.proxy);
        EXPECT_EQ(p.proxyPort, c.port);
        // The else belongs to this if although there are no braces, because the framework's macros
        // are written to be used this way.
        if (c.error.isEmpty()) EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        else EXPECT_TRUE(error.contains(c.error)) << error.toStdString();
        // The error may name the reason for the refusal but must not quote the password.
        EXPECT_FALSE(error.contains("secret"));
    }
}

// Without a settings file the workstation's proxy is asked for the département's URL.
TEST(SynchroSettings, TheWorkstationsProxyForTheDepartementsUrl) {
    struct Case {
        const char* name;
        const char* http;
        const char* https;
        const char* url;
        const char* host;
        const char* port;
    };
    // The scheme of the URL picks the entry, and an empty https entry falls back on the http one.
    // A port that is not a number becomes 8080, while a missing port stays empty.
    const Case cases[] = {
        {"the https entry for an https URL", "p1:3128", "p2:8443", "https://dep", "p2", "8443"},
        {"the http entry when the https one is empty", "p1:3128", "", "https://dep", "p1", "3128"},
        {"the http entry for an http URL", "p1:3128", "p2:8443", "http://dep", "p1", "3128"},
        {"a port that is not a number", "p3:abc", "p3:abc", "https://dep", "p3", "8080"},
        {"a host without port", "p4", "p4", "https://dep", "p4", ""},
        {"no proxy", "", "", "https://dep", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qor::http::ProxySources sources;
        // Stands in for the environment, so the result does not depend on the machine running the
        // tests. Names other than these two lower-case ones read as empty.
        sources.variable = [&c](const char* name) {
            const std::string n(name);
            return QString::fromLatin1(n == "http_proxy" ? c.http : n == "https_proxy" ? c.https : "");
        };
        QTemporaryDir folder;
        QString error;
        const TSynchroParams p = LireParametresSynchro(folder.path(), c.url, &error, sources);
        EXPECT_EQ(p.proxyServer, c.host);
        EXPECT_EQ(p.proxyPort, c.port);
        // A settings file is taken as it is: no lookup.
        WriteSettings(folder.path(), "URL_WS=https://a/\n", QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        EXPECT_TRUE(LireParametresSynchro(folder.path(), c.url, &error, sources).proxyServer.isEmpty());
    }
}

// Runs of spaces become one space and runs of line ends one line end. The space that opens the
// second paragraph is kept, as a single one.
TEST(SynchroSettings, VisibleTextOfAnHtmlPage) {
    EXPECT_EQ(TexteSansBalises("<html><body><h1>Erreur  interne</h1>\n\n\n<p> du   serveur</p></body></html>"),
              QString("Erreur interne\n du serveur"));
}

TEST_F(Synchro, SendGoesThroughEveryStatusToSuccess) {
    auto server = LocalServer::Https(*pki_, Routes());
    ASSERT_TRUE(server->started());
    // The document is given as lines; the body must be these joined by a line end, with none after
    // the last.
    const QStringList document{"<?xml version=\"1.0\" encoding=\"UTF-8\"?>", "<qor-creances schemaVersion=\"1.0\"/>"};
    TEnvoiAsynch worker(Params(server->base()), document, "0750001A", Vite());
    const QStringList log = Drain(worker);
    EXPECT_TRUE(worker.Resultat()) << worker.MessageErreur().toStdString();
    // The code is that of the last poll, not the 202 that opened the task.
    EXPECT_EQ(worker.CodeHttp(), 200);
    EXPECT_TRUE(worker.MessageErreur().isEmpty());
    const auto seen = server->requests();
    ASSERT_EQ(seen.size(), 4);
    EXPECT_EQ(seen[0]["method"].toString(), "POST");
    EXPECT_EQ(seen[0]["path"].toString(), "/envoi/async/ts-tpa-creances/");
    EXPECT_EQ(seen[0]["query"].toString(), "");
    const QJsonObject headers = seen[0]["headers"].toObject();
    EXPECT_EQ(headers["Code-Rne"].toString(), "0750001A");
    EXPECT_EQ(headers["Compression-Zip"].toString(), "false");
    EXPECT_EQ(headers["Content-Type"].toString(), "application/xml");
    EXPECT_EQ(QByteArray::fromBase64(seen[0]["body"].toString().toLatin1()), document.join('\n').toUtf8());
    // The subject comes from the certificate presented by the client, so this shows that the
    // service really received one.
    EXPECT_TRUE(seen[0]["subject"].toString().contains("0750001A"));
    for (int i = 1; i < 4; ++i) EXPECT_EQ(seen[i]["path"].toString(), "/tache/T1");
    ASSERT_EQ(log.size(), 4);
    // Only the opening line carries the task's id; the polling lines end with an empty pair of
    // quotes.
    EXPECT_EQ(log[0], "ENVOI INIT : http >> 202 time >> 2019-09-02T14:05:09 statut >> EN_ATTENTE \"tache_id >> T1\"");
    EXPECT_EQ(log[2], "ENVOI POOLING : http >> 200 time >> 2019-09-02T14:05:09 statut >> EN_COURS \"\"");
    EXPECT_TRUE(log[3].contains("statut >> REUSSI"));
    for (const QString& l : log) EXPECT_FALSE(l.contains(QString::fromUtf8(pki_->passPhrase)));
}

TEST_F(Synchro, ReceptionFetchesTheResultOfItsTask) {
    auto server = LocalServer::Https(*pki_, Routes("T2"));
    ASSERT_TRUE(server->started());
    // "1234" travels in the From-Transaction-Id header of the opening request, and the path stays
    // the same.
    TRecupAsynch worker(Params(server->base()), "1234", "0750001A", Vite());
    const QStringList log = Drain(worker);
    EXPECT_TRUE(worker.Resultat()) << worker.MessageErreur().toStdString();
    EXPECT_EQ(worker.DocumentRecu(), kPaiements.toUtf8());
    const auto seen = server->requests();
    ASSERT_EQ(seen.size(), 5);
    EXPECT_EQ(seen[0]["path"].toString(), "/recup/async/ts-tpa-transactions");
    EXPECT_EQ(seen[0]["headers"].toObject()["From-Transaction-Id"].toString(), "1234");
    // The result is asked for only after REUSSI, under the id given by the opening answer.
    EXPECT_EQ(seen[4]["path"].toString(), "/recup/async/ts-tpa-transactions/T2");
    EXPECT_TRUE(log.last().startsWith("RECUP GET : http >> 200"));
}

TEST_F(Synchro, PlainHttpOnlyWhenAllowedAndThenWithoutCertificate) {
    QJsonObject routes = Routes("42");
    // The opening answer is already EN_COURS and the only poll brings REUSSI, so the allowed
    // exchange takes two requests.
    routes["POST /envoi/async/ts-tpa-creances/"] = QJsonArray{Answer(202, Tache("42", "EN_COURS"))};
    // Over plain HTTP the polling path ends with a slash before its query, so it needs a route
    // beside the one from Routes.
    routes["GET /tache/42/"] = QJsonArray{Ok(Tache("42", "REUSSI"))};
    auto server = LocalServer::Plain(*pki_, routes);
    ASSERT_TRUE(server->started());
    TSynchroParams p = Params(server->base());
    {
        // By default a plain URL is refused before anything is sent: the service sees no request
        // and the code is -1.
        TEnvoiAsynch refused(p, {"<a/>"}, "0750001A", Vite());
        Drain(refused);
        EXPECT_FALSE(refused.Resultat());
        EXPECT_EQ(refused.CodeHttp(), -1);
        EXPECT_TRUE(server->requests().isEmpty());
    }
    p.httpAutorise = true;
    TEnvoiAsynch worker(p, {"<a/>"}, "0750001A", Vite());
    Drain(worker);
    EXPECT_TRUE(worker.Resultat()) << worker.MessageErreur().toStdString();
    const auto seen = server->requests();
    ASSERT_EQ(seen.size(), 2);
    // Both requests carry noCert=true, which tells the service that no client certificate comes
    // with them.
    EXPECT_EQ(seen[0]["path"].toString() + "?" + seen[0]["query"].toString(), "/envoi/async/ts-tpa-creances/?noCert=true");
    EXPECT_EQ(seen[1]["path"].toString() + "?" + seen[1]["query"].toString(), "/tache/42/?noCert=true");
}

TEST_F(Synchro, HostileAnswersFailWithTheirText) {
    const QString xml500 = "<?xml version=\"1.0\"?><erreur><type>TPA_DISABLED</type><message>fermé</message>"
                           "<detail>d</detail></erreur>";
    const QString timeout = "<?xml version=\"1.0\"?><tache id=\"T1\"><statut>TIMEOUT</statut></tache>";
    const QString echec = "<?xml version=\"1.0\"?><tache id=\"T1\"><acquittement><erreur><type>XSD</type><message>m"
                          "</message><detail>ligne 3</detail></erreur></acquittement><statut>ECHEC</statut></tache>";
    const QByteArray twoEntries = Zip(dir_->path(), {{"a.xml", "<a/>"}, {"b.xml", "<b/>"}});
    const QByteArray climbing = Zip(dir_->path(), {{"../x", "<a/>"}});
    const QByteArray single = Zip(dir_->path(), {{"r.xml", kPaiements.toUtf8()}});
    // The number of requests tells at which stage the client stopped: 1 at the opening, 2 at the
    // first poll, 5 at the result. The code is the HTTP status when the service reported the
    // failure, and -1 when the client itself rejected the answer or lost it.
    struct Case {
        const char* name;
        const char* route;
        QJsonArray answers;
        bool zipped;
        int code;
        QString text;
        int requests;
    };
    // An external entity pointing to a local file. The document has to be refused for its type
    // declaration alone, before any entity is resolved.
    const QJsonObject doctype = Ok("<?xml version=\"1.0\"?><!DOCTYPE p [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><p>&e;</p>");
    // The scripted answers are JSON, which cannot hold raw bytes, so the archive travels in
    // base64.
    auto zipAnswer = [](const QByteArray& z) {
        return QJsonObject{{"status", 200}, {"type", "application/zip"}, {"body_b64", QString::fromLatin1(z.toBase64())}};
    };
    // The truncated case has an empty text, which any message contains: it only requires that
    // there be a message. The id "../../x" must be refused before it is placed in a polling path,
    // hence a single request. An entry named "../x" gets the same message as an archive with two
    // entries.
    const Case cases[] = {
        {"500 in HTML", "GET /recup/async/ts-tpa-transactions",
         QJsonArray{Answer(500, "<html><body><h1>Panne</h1>\n\n<p>du service</p></body></html>", "text/html")}, false,
         500, "Panne\ndu service", 1},
        {"500 in XML", "GET /recup/async/ts-tpa-transactions", QJsonArray{Answer(500, xml500)}, false, 500,
         "erreur/type : TPA_DISABLED erreur/message : fermé\r\n erreur/detail : d", 1},
        {"TIMEOUT", "GET /tache/T1", QJsonArray{Ok(timeout)}, false, 200, "erreur/type : TIMEOUT", 2},
        {"a task in error", "GET /tache/T1", QJsonArray{Ok(echec)}, false, 200,
         "erreur/type : XSD erreur/message : m\r\n erreur/detail : ligne 3", 2},
        {"404 on a poll", "GET /tache/T1", QJsonArray{Answer(404, "absent")}, false, 404, "404 Not Found", 2},
        {"truncated", "GET /recup/async/ts-tpa-transactions/T1",
         QJsonArray{QJsonObject{{"status", 200}, {"body", "<p>"}, {"truncate", true}}}, false, -1, "", 5},
        {"oversize", "GET /recup/async/ts-tpa-transactions/T1", QJsonArray{QJsonObject{{"status", 200}, {"size", 3000}}},
         false, -1, "volumineuse", 5},
        {"DOCTYPE", "GET /recup/async/ts-tpa-transactions/T1", QJsonArray{doctype}, false, -1, "type de document", 5},
        {"DOCTYPE on the task", "GET /recup/async/ts-tpa-transactions",
         QJsonArray{Answer(202, "<?xml version=\"1.0\"?><!DOCTYPE t><tache id=\"T1\"/>")}, false, -1, "type de document", 1},
        {"a two-entry zip", "GET /recup/async/ts-tpa-transactions/T1", QJsonArray{zipAnswer(twoEntries)}, true, -1,
         "L'archive est vide ou contient plus d'un élément", 5},
        {"a zip entry named ../x", "GET /recup/async/ts-tpa-transactions/T1", QJsonArray{zipAnswer(climbing)}, true, -1,
         "L'archive est vide ou contient plus d'un élément", 5},
        {"task id ../../x", "GET /recup/async/ts-tpa-transactions", QJsonArray{Answer(202, Tache("../../x", "EN_COURS"))},
         false, -1, "Identifiant de tâche refusé", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QJsonObject routes = Routes();
        // Only the route under test changes; the others keep their normal answers, so the client
        // reaches the intended stage.
        routes[c.route] = c.answers;
        auto server = LocalServer::Https(*pki_, routes);
        ASSERT_TRUE(server->started());
        TBarvelSynchro client(dir_->path(), Params(server->base()));
        client.delais = Vite();
        // Below the 3000 bytes of the oversize case, so that small answer is enough to pass the
        // bound.
        client.delais.tailleMax = 2000;
        client.compression = c.zipped;
        QStringList log;
        client.journal = [&](const QString& l) { log << l; };
        EXPECT_FALSE(client.Recuperer(kFluxTransactions));
        EXPECT_EQ(client.CodeHttp(), c.code);
        EXPECT_FALSE(client.MessageErreur().isEmpty());
        EXPECT_TRUE(client.MessageErreur().contains(c.text)) << client.MessageErreur().toStdString();
        // No part of a refused or cut answer may remain for a caller to take as a result.
        EXPECT_TRUE(client.document.isEmpty());
        EXPECT_EQ(server->requests().size(), c.requests);
        EXPECT_FALSE(log.isEmpty());
    }
    // The same zipped answer with a single entry is read, and no temporary file is left behind.
    QJsonObject routes = Routes();
    routes["GET /recup/async/ts-tpa-transactions/T1"] = QJsonArray{zipAnswer(single)};
    auto server = LocalServer::Https(*pki_, routes);
    // A directory of its own, because the shared one already holds the certificates and the test
    // archive. It must be empty again after the reception.
    QTemporaryDir work;
    TBarvelSynchro client(work.path(), Params(server->base()));
    client.delais = Vite();
    client.compression = true;
    EXPECT_TRUE(client.Recuperer(kFluxTransactions)) << client.MessageErreur().toStdString();
    EXPECT_EQ(client.document, kPaiements.toUtf8());
    EXPECT_TRUE(QDir(work.path()).isEmpty());
    // Compression is asked for in the opening request, not only when the result is fetched.
    EXPECT_EQ(server->requests()[0]["headers"].toObject()["Compression-Zip"].toString(), "true");
}

TEST_F(Synchro, AnotherAuthorityIsRefusedBeforeAnyRequest) {
    // The server's certificate comes from an authority that the parameters do not include.
    auto server = LocalServer::Https(*pki_, Routes(), "other");
    ASSERT_TRUE(server->started());
    TEnvoiAsynch worker(Params(server->base()), {"<a/>"}, "0750001A", Vite());
    const QStringList log = Drain(worker);
    EXPECT_FALSE(worker.Resultat());
    EXPECT_EQ(worker.CodeHttp(), -1);
    // The exchange stops during the TLS handshake, so neither the document nor the establishment's
    // code is sent.
    EXPECT_TRUE(server->requests().isEmpty());
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].startsWith("ENVOI INIT : erreur >> "));
}

TEST_F(Synchro, ProxiesFromTheSettingsCarryTheExchangeAndNoLogHoldsTheirPassword) {
    auto server = LocalServer::Https(*pki_, Routes());
    auto connect = LocalServer::ConnectProxy(dir_->path(), "agent", "mdp-proxy");
    auto socks = LocalServer::Socks5(dir_->path(), "agent", "mdp-proxy");
    ASSERT_TRUE(server->started() && connect->started() && socks->started());
    struct Case {
        const char* name;
        QString type, version;
        int port;
    };
    // Type "0" is an HTTP proxy reached by CONNECT and needs no version; type "1" is SOCKS, with
    // its version given apart.
    const Case cases[] = {{"CONNECT", "0", "", connect->port()}, {"SOCKS 5", "1", "5", socks->port()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TSynchroParams p = Params(server->base());
        p.proxyServer = "127.0.0.1";
        p.proxyPort = QString::number(c.port);
        p.proxyUser = "agent";
        p.proxyPassword = "mdp-proxy";
        p.proxyType = c.type;
        p.socksVersion = c.version;
        TRecupAsynch worker(p, "0", "0750001A", Vite());
        const QStringList log = Drain(worker);
        EXPECT_TRUE(worker.Resultat()) << worker.MessageErreur().toStdString();
        for (const QString& l : log) EXPECT_FALSE(l.contains("mdp-proxy"));
    }
    // A direct connection would also have made the receptions succeed. The proxies' own logs prove
    // that the traffic went through them and that the credentials were accepted.
    EXPECT_TRUE(connect->logText().contains("\"authorised\": true"));
    EXPECT_TRUE(socks->logText().contains("\"authorised\": true"));
}

TEST_F(Synchro, AClosedWindowOrTheBoundOnTheWaitEndsATaskThatNeverEnds) {
    QJsonObject routes = Routes();
    // A single answer is served again at each poll, so the task stays EN_COURS for as long as the
    // client asks.
    routes["GET /tache/T1"] = QJsonArray{Ok(Tache("T1", "EN_COURS"))};
    auto server = LocalServer::Https(*pki_, routes);
    ASSERT_TRUE(server->started());
    {
        TSynchroDelais d = Vite();
        // A longer interval makes it likely that the stop arrives while the worker is waiting
        // between two polls.
        d.sondage = std::chrono::milliseconds(200);
        // The worker starts as soon as it is built. The loop below waits for the opening and the
        // first poll, so that the stop hits a task under way.
        auto worker = std::make_unique<TRecupAsynch>(Params(server->base()), "0", "0750001A", d);
        while (server->requests().size() < 2) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const auto start = std::chrono::steady_clock::now();
        worker->Arreter();
        // The destruction is part of the measured time: closing the window must not wait for a
        // task that goes on.
        worker.reset();
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500));
    }
    TSynchroDelais d = Vite();
    // With a poll every 20 ms, 300 ms leave room for several polls before the bound on the whole
    // wait ends the task.
    d.attenteTotale = std::chrono::milliseconds(300);
    TRecupAsynch worker(Params(server->base()), "0", "0750001A", d);
    Drain(worker);
    EXPECT_FALSE(worker.Resultat());
    EXPECT_EQ(worker.CodeHttp(), -1);
    EXPECT_TRUE(worker.MessageErreur().contains("délai")) << worker.MessageErreur().toStdString();
}

}  // namespace

// Each request is bounded by what its answer can be: a task's opening or status of 50 MB is refused
// after its first KiB with the client's French message, and is never held whole in memory; the
// payments document may be far larger than a status.
TEST_F(Synchro, EachAnswerIsBoundedByWhatItsRequestCanBring) {
    // The envoi field chooses between the two flows, as both open a task and both openings need
    // the bound.
    struct Case {
        const char* name;
        const char* route;
        QJsonArray answers;
        bool envoi;
        int requests;
    };
    // The size asks the service for a body of that length, which avoids holding 50 MB in the
    // test's own script.
    const QJsonObject enorme{{"status", 200}, {"size", 50 * 1024 * 1024}};
    const QJsonObject enorme202{{"status", 202}, {"size", 50 * 1024 * 1024}};
    const Case cases[] = {
        {"the send's task", "POST /envoi/async/ts-tpa-creances/", QJsonArray{enorme202}, true, 1},
        {"the reception's task", "GET /recup/async/ts-tpa-transactions", QJsonArray{enorme202}, false, 1},
        {"a task's status", "GET /tache/T1", QJsonArray{enorme}, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QJsonObject routes = Routes();
        routes[c.route] = c.answers;
        auto server = LocalServer::Https(*pki_, routes);
        ASSERT_TRUE(server->started());
        TBarvelSynchro client(dir_->path(), Params(server->base()));
        client.delais = Vite();
        // Only the send uses these lines; a reception leaves them aside.
        client.lignes = {"<a/>"};
        // ru_maxrss is the highest memory use the process has reached. It never goes down, so the
        // difference shows whether the request raised that peak.
        rusage avant{};
        ::getrusage(RUSAGE_SELF, &avant);
        EXPECT_FALSE(c.envoi ? client.Envoyer(kFluxCreances) : client.Recuperer(kFluxTransactions));
        rusage apres{};
        ::getrusage(RUSAGE_SELF, &apres);
        EXPECT_EQ(client.CodeHttp(), -1);
        // The bound of 16384 bytes applies although this test sets no maximum size of its own.
        EXPECT_EQ(client.MessageErreur(), "Réponse du service trop volumineuse (plus de 16384 octets)");
        // On Linux the value is in KiB, so the limit is 32 MiB: well above ordinary variation, yet
        // below the 50 MB that a body held whole would add.
        EXPECT_LT(apres.ru_maxrss - avant.ru_maxrss, 32 * 1024) << "KiB";  // 50 MB never read whole
        EXPECT_EQ(server->requests().size(), c.requests);
        EXPECT_TRUE(client.document.isEmpty());
    }
    // A document of 200 KiB, far past a status's bound, is received whole.
    const QByteArray grand = "<p>" + QByteArray(200 * 1024, 'x') + "</p>";
    QJsonObject routes = Routes();
    routes["GET /recup/async/ts-tpa-transactions/T1"] = QJsonArray{Ok(QString::fromLatin1(grand))};
    auto server = LocalServer::Https(*pki_, routes);
    ASSERT_TRUE(server->started());
    TBarvelSynchro client(dir_->path(), Params(server->base()));
    client.delais = Vite();
    EXPECT_TRUE(client.Recuperer(kFluxTransactions)) << client.MessageErreur().toStdString();
    EXPECT_EQ(client.document, grand);
}

// The search is for "<!doctype" in any case and anywhere in the text, even after an element or
// without its closing bracket. The bare word in a text, a cut "<!DOCTYP" and an empty text do not
// count.
TEST(SynchroTexte, ADocumentTypeIsFoundWhateverItsCase) {
    const std::pair<const char*, bool> cases[] = {
        {"<?xml version=\"1.0\"?><!DOCTYPE p><p/>", true}, {"<!doctype p>", true}, {"<a/><!DocType", true},
        {"<!-- a comment --><p>DOCTYPE</p>", false},      {"<!DOCTYP", false},    {"", false},
    };
    for (const auto& [texte, attendu] : cases) EXPECT_EQ(DeclareTypeDocument(QByteArray(texte)), attendu) << texte;
}
