// Test support: a throw-away certification authority made by openssl, and scripted local servers
// (HTTPS with a required client certificate, an HTTP CONNECT proxy, a SOCKS 5 relay) run by
// python3 on a free port of 127.0.0.1, each stopped with its owner. Every request they see is
// recorded for the test to read back.
#pragma once

#include <memory>

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace qor::http::testing {

// Files of a throw-away PKI in `dir`: ca, server (127.0.0.1), client (key encrypted by
// `passPhrase`), and for hostile cases a server signed by another CA and one naming another host.
struct Pki {
    QString dir;
    QByteArray passPhrase = "phrase-de-test";
    bool ok = false;
    QString error;
    QString file(const QString& name) const { return dir + QStringLiteral("/") + name; }
    QByteArray read(const QString& name) const;
    QByteArray caPem() const { return read(QStringLiteral("ca.crt")); }
    QByteArray clientCertPem() const { return read(QStringLiteral("client.crt")); }
    QByteArray clientKeyPem() const { return read(QStringLiteral("client.key")); }
};
Pki MakePki(const QString& dir);

class LocalServer {
public:
    ~LocalServer();
    LocalServer(const LocalServer&) = delete;
    LocalServer& operator=(const LocalServer&) = delete;

    // HTTPS on `certName`/`keyName` of the PKI, asking for a client certificate of its CA unless
    // `requireClient` is false; `maxTls` "1.1" serves only TLS 1.0/1.1.
    static std::unique_ptr<LocalServer> Https(const Pki& pki, const QJsonObject& routes,
                                              const QString& certName = QStringLiteral("server"),
                                              bool requireClient = true, const QString& maxTls = {});
    // The same scripted answers without TLS (a test service on "http:").
    static std::unique_ptr<LocalServer> Plain(const Pki& pki, const QJsonObject& routes);
    static std::unique_ptr<LocalServer> ConnectProxy(const QString& dir, const QString& user = {},
                                                     const QString& password = {});
    static std::unique_ptr<LocalServer> Socks5(const QString& dir, const QString& user = {},
                                               const QString& password = {});

    int port() const { return port_; }
    bool started() const { return port_ > 0; }
    QString base() const { return QStringLiteral("%1://127.0.0.1:%2/").arg(plain_ ? "http" : "https").arg(port_); }
    void setRoutes(const QJsonObject& routes) const;
    QList<QJsonObject> requests() const;  // one per request seen, in order
    QString logText() const;              // the raw record, to check that no secret reached it

private:
    LocalServer() = default;
    static std::unique_ptr<LocalServer> Start(const QStringList& args, const QString& log, const QString& routes);
    QProcess process_;
    QString log_;
    QString routes_;
    int port_ = 0;
    bool plain_ = false;
};

// {"METHOD /path": [answer...]} helpers for the routes object.
QJsonObject Answer(int status, const QString& body, const QString& type = QStringLiteral("application/xml"));

}  // namespace qor::http::testing
