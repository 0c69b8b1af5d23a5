// The HTTPS client against scripted local servers: the client certificate's encrypted key is
// handed from memory and its pass phrase asked through the callback; an unknown authority,
// another host, TLS 1.1, a missing identity or a wrong pass phrase fail before any request is
// seen; answers too big, cut short or too slow fail as codes; both kinds of proxy carry the
// exchange and a wrong proxy password fails it.
#include <gtest/gtest.h>

#include <atomic>

#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include "platform/http/http_client.h"
#include "platform/http/testing/local_service.h"

using namespace qor::http;
using namespace qor::http::testing;

namespace {

class HttpClient : public ::testing::Test {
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

    Options Trusting() const {
        Options o;
        o.trustedCaPem = pki_->caPem();
        o.identity.certificatePem = pki_->clientCertPem();
        o.identity.keyPem = pki_->clientKeyPem();
        o.identity.passPhrase = [this] {
            ++asked_;
            return pki_->passPhrase;
        };
        o.totalTimeout = std::chrono::milliseconds(8000);
        return o;
    }
    static QJsonObject Routes() {
        return QJsonObject{{"GET /ping", QJsonArray{Answer(200, "<ok/>")}},
                           {"POST /envoi/", QJsonArray{Answer(202, "<tache id=\"7\"/>")}},
                           {"GET /erreur", QJsonArray{Answer(500, "<html><b>Panne</b></html>", "text/html")}},
                           {"GET /lent", QJsonArray{QJsonObject{{"status", 200}, {"body", "x"}, {"delay", 3}}}},
                           {"GET /gros", QJsonArray{QJsonObject{{"status", 200}, {"size", 5000}}}},
                           {"GET /coupe", QJsonArray{QJsonObject{{"status", 200}, {"body", "<a>"}, {"truncate", true}}}}};
    }

    static QTemporaryDir* dir_;
    static Pki* pki_;
    mutable int asked_ = 0;
};
QTemporaryDir* HttpClient::dir_ = nullptr;
Pki* HttpClient::pki_ = nullptr;

TEST_F(HttpClient, GetsWithTheClientIdentityFromMemoryAndItsPassPhraseByCallback) {
    auto server = LocalServer::Https(*pki_, Routes());
    ASSERT_TRUE(server->started());
    Request req;
    req.url = server->base() + "ping?noCert=false";
    req.headers = {{"Code-Rne", "0750001A"}};
    const Response r = Perform(req, Trusting());
    EXPECT_TRUE(r.answered()) << r.error.toStdString();
    EXPECT_EQ(r.code, 200);
    EXPECT_EQ(r.body, "<ok/>");
    EXPECT_EQ(r.contentType, "application/xml");
    EXPECT_TRUE(r.statusLine.startsWith("HTTP/1.") && r.statusLine.contains("200")) << r.statusLine.toStdString();
    EXPECT_GE(asked_, 1);
    const auto seen = server->requests();
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen[0]["query"].toString(), "noCert=false");
    EXPECT_EQ(seen[0]["headers"].toObject()["Code-Rne"].toString(), "0750001A");
    EXPECT_TRUE(seen[0]["subject"].toString().contains("commonName=0750001A"));
    EXPECT_FALSE(server->logText().contains(QString::fromUtf8(pki_->passPhrase)));
}

TEST_F(HttpClient, PostsItsBodyAndReadsErrorAnswersAsCodes) {
    auto server = LocalServer::Https(*pki_, Routes());
    ASSERT_TRUE(server->started());
    Request post;
    post.method = "POST";
    post.url = server->base() + "envoi/";
    post.contentType = "application/xml";
    post.body = "<?xml version=\"1.0\"?><creances/>";
    const Response sent = Perform(post, Trusting());
    EXPECT_EQ(sent.code, 202) << sent.error.toStdString();
    EXPECT_EQ(sent.body, "<tache id=\"7\"/>");
    const auto seen = server->requests();
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(QByteArray::fromBase64(seen[0]["body"].toString().toLatin1()), post.body);
    EXPECT_EQ(seen[0]["headers"].toObject()["Content-Type"].toString(), "application/xml");

    Request get;
    get.url = server->base() + "erreur";
    const Response failed = Perform(get, Trusting());
    EXPECT_EQ(failed.code, 500);
    EXPECT_TRUE(failed.error.isEmpty());
    EXPECT_TRUE(failed.statusLine.contains("500"));
    EXPECT_EQ(failed.body, "<html><b>Panne</b></html>");
}

TEST_F(HttpClient, RefusesUntrustedPeersBeforeAnyRequest) {
    struct Case {
        const char* name;
        QString cert;
        QString maxTls;
        bool withIdentity;
        bool rightPhrase;
        const char* text;
    };
    const Case cases[] = {
        {"another authority", "other", {}, true, true, "Certificat du serveur 127.0.0.1"},
        {"another host", "wronghost", {}, true, true, "Certificat du serveur 127.0.0.1"},
        {"TLS 1.1 only", "server", "1.1", true, true, ""},
        {"no client certificate", "server", {}, false, true, ""},
        {"wrong pass phrase", "server", {}, true, false, "phrase secrète"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto server = LocalServer::Https(*pki_, Routes(), c.cert, true, c.maxTls);
        ASSERT_TRUE(server->started());
        Options o = Trusting();
        if (!c.withIdentity) o.identity = {};
        if (!c.rightPhrase) o.identity.passPhrase = [] { return QByteArray("mauvaise"); };
        Request req;
        req.url = server->base() + "ping";
        const Response r = Perform(req, o);
        EXPECT_EQ(r.code, -1);
        EXPECT_FALSE(r.error.isEmpty());
        EXPECT_TRUE(r.error.contains(QString::fromUtf8(c.text))) << r.error.toStdString();
        EXPECT_TRUE(r.body.isEmpty());
        EXPECT_TRUE(server->requests().isEmpty());
    }
}

TEST_F(HttpClient, AnswersTooBigCutShortOrTooSlowFail) {
    auto server = LocalServer::Https(*pki_, Routes());
    ASSERT_TRUE(server->started());
    struct Case {
        const char* path;
        const char* text;
    };
    const Case cases[] = {{"gros", "volumineuse"}, {"coupe", ""}, {"lent", "Délai"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Options o = Trusting();
        o.maxBodyBytes = 1000;
        o.totalTimeout = std::chrono::milliseconds(1500);
        Request req;
        req.url = server->base() + c.path;
        const Response r = Perform(req, o);
        EXPECT_EQ(r.code, -1);
        EXPECT_FALSE(r.error.isEmpty());
        EXPECT_TRUE(r.error.contains(QString::fromUtf8(c.text))) << r.error.toStdString();
    }
}

// What a user meets when the service is not there is told in French, naming the server.
TEST_F(HttpClient, AServerThatIsNotThereIsToldInFrench) {
    struct Case {
        QString url;
        const char* text;
    };
    const Case cases[] = {
        {QStringLiteral("https://127.0.0.1:9/ping"), "Connexion impossible au serveur 127.0.0.1:9 : il ne répond pas"},
        {QStringLiteral("https://nom-inconnu.invalid/ping"), "Nom de serveur inconnu : nom-inconnu.invalid"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        Request req;
        req.url = c.url;
        Options o = Trusting();
        o.totalTimeout = std::chrono::milliseconds(5000);
        const Response r = Perform(req, o);
        EXPECT_EQ(r.code, -1);
        EXPECT_TRUE(r.error.startsWith(QString::fromUtf8(c.text))) << r.error.toStdString();
    }
}

TEST_F(HttpClient, PlainHttpOnlyWhenAllowedAndACancelledExchangeStops) {
    Request req;
    req.url = "http://127.0.0.1:9/ping";
    const Response refused = Perform(req, Trusting());
    EXPECT_EQ(refused.code, -1);
    EXPECT_TRUE(refused.error.contains("http:"));
    Request ftp;
    ftp.url = "ftp://127.0.0.1/x";
    EXPECT_EQ(Perform(ftp, Trusting()).code, -1);

    auto server = LocalServer::Https(*pki_, Routes());
    ASSERT_TRUE(server->started());
    std::atomic<bool> cancel{true};
    Options o = Trusting();
    o.cancel = &cancel;
    req.url = server->base() + "lent";
    const Response stopped = Perform(req, o);
    EXPECT_EQ(stopped.code, -1);
    EXPECT_TRUE(stopped.error.contains("interrompu")) << stopped.error.toStdString();
}

TEST_F(HttpClient, ProxiesCarryTheExchangeAndAWrongProxyPasswordFailsIt) {
    auto server = LocalServer::Https(*pki_, Routes());
    auto connect = LocalServer::ConnectProxy(dir_->path(), "agent", "secret-proxy");
    auto socks = LocalServer::Socks5(dir_->path(), "agent", "secret-proxy");
    ASSERT_TRUE(server->started() && connect->started() && socks->started());
    struct Case {
        const char* name;
        ProxyKind kind;
        int port;
        const char* password;
        bool passes;
    };
    const Case cases[] = {
        {"CONNECT", ProxyKind::Http, connect->port(), "secret-proxy", true},
        {"SOCKS 5", ProxyKind::Socks5, socks->port(), "secret-proxy", true},
        {"CONNECT, wrong password", ProxyKind::Http, connect->port(), "faux", false},
        {"SOCKS 5, wrong password", ProxyKind::Socks5, socks->port(), "faux", false},
    };
    int served = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Options o = Trusting();
        o.proxy = {c.kind, "127.0.0.1", c.port, "agent", c.password};
        Request req;
        req.url = server->base() + "ping";
        const Response r = Perform(req, o);
        if (c.passes) {
            EXPECT_EQ(r.code, 200) << r.error.toStdString();
            ++served;
        } else {
            EXPECT_NE(r.code, 200);
        }
        EXPECT_EQ(server->requests().size(), served);
        EXPECT_FALSE(DescribeProxy(o.proxy).contains(c.password));
    }
    EXPECT_TRUE(connect->logText().contains("\"authorised\": true"));
    EXPECT_TRUE(socks->logText().contains("\"authorised\": true"));
}

}  // namespace
