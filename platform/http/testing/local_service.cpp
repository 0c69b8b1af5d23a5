#include "platform/http/testing/local_service.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QThread>

#include "platform/file/whole_file.h"

namespace qor::http::testing {

namespace {

QString Script() {
    return qEnvironmentVariable("QOR_SOURCE_DIR", QStringLiteral(".")) +
           QStringLiteral("/platform/http/testing/service.py");
}

bool Openssl(const QString& dir, const QStringList& args, QString* error) {
    QProcess p;
    p.setWorkingDirectory(dir);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("openssl"), args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *error = QStringLiteral("openssl ") + args.join(' ') + QStringLiteral(": ") + QString::fromUtf8(p.readAll());
        return false;
    }
    return true;
}

void WriteText(const QString& path, const QByteArray& text) {
    file::WriteWholeFile(path, {text});
}

// A certificate `name` for `san`, signed by `ca`; its key encrypted when `phrase` is given.
bool Issue(const QString& dir, const QString& name, const QString& ca, const QString& subject, const QString& san,
           const QByteArray& phrase, QString* error) {
    WriteText(dir + "/" + name + ".ext", ("subjectAltName=" + san + "\nbasicConstraints=CA:FALSE\n").toUtf8());
    QStringList req{"req", "-new", "-newkey", "rsa:2048", "-subj", subject, "-keyout", name + ".key", "-out",
                    name + ".csr"};
    if (phrase.isEmpty()) req << "-nodes";
    else req << "-passout" << "pass:" + QString::fromUtf8(phrase);
    return Openssl(dir, req, error) &&
           Openssl(dir, {"x509", "-req", "-in", name + ".csr", "-CA", ca + ".crt", "-CAkey", ca + ".key",
                         "-CAcreateserial", "-days", "2", "-extfile", name + ".ext", "-out", name + ".crt"},
                   error);
}

}  // namespace

QByteArray Pki::read(const QString& name) const {
    QFile f(file(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

Pki MakePki(const QString& dir) {
    Pki pki;
    pki.dir = dir;
    QString* e = &pki.error;
    auto makeCa = [&](const QString& name, const QString& cn) {
        return Openssl(dir, {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=" + cn,
                             "-keyout", name + ".key", "-out", name + ".crt"},
                       e);
    };
    pki.ok = makeCa("ca", "Autorite de test") && makeCa("other-ca", "Autre autorite") &&
             Issue(dir, "server", "ca", "/CN=127.0.0.1", "IP:127.0.0.1,DNS:localhost", {}, e) &&
             Issue(dir, "client", "ca", "/O=Etablissement de test/CN=0750001A", "DNS:client", pki.passPhrase, e) &&
             Issue(dir, "other", "other-ca", "/CN=127.0.0.1", "IP:127.0.0.1", {}, e) &&
             Issue(dir, "wronghost", "ca", "/CN=autre.example", "DNS:autre.example", {}, e);
    return pki;
}

QJsonObject Answer(int status, const QString& body, const QString& type) {
    return QJsonObject{{"status", status}, {"body", body}, {"type", type}};
}

std::unique_ptr<LocalServer> LocalServer::Start(const QStringList& args, const QString& log, const QString& routes) {
    std::unique_ptr<LocalServer> s(new LocalServer);
    s->log_ = log;
    s->routes_ = routes;
    QFile::remove(log);
    s->process_.setProcessChannelMode(QProcess::SeparateChannels);
    s->process_.start(QStringLiteral("python3"), QStringList{Script()} + args);
    if (!s->process_.waitForStarted(10000)) return s;
    for (int i = 0; i < 200 && s->port_ == 0; ++i) {
        if (!s->process_.waitForReadyRead(100) && s->process_.state() != QProcess::Running) break;
        const QByteArray line = s->process_.readLine().trimmed();
        if (line.startsWith("PORT ")) s->port_ = line.mid(5).toInt();
    }
    return s;
}

std::unique_ptr<LocalServer> LocalServer::Https(const Pki& pki, const QJsonObject& routes, const QString& certName,
                                                bool requireClient, const QString& maxTls) {
    const QString tag = QString::number(QRandomGenerator::global()->generate(), 16);
    const QString routesFile = pki.file("routes-" + tag + ".json");
    const QString logFile = pki.file("requests-" + tag + ".jsonl");
    file::WriteWholeFile(routesFile, {QJsonDocument(routes).toJson()});
    QStringList args{"https", routesFile, logFile, "--cert", pki.file(certName + ".crt"), "--key",
                     pki.file(certName + ".key")};
    if (requireClient) args << "--client-ca" << pki.file("ca.crt");
    if (!maxTls.isEmpty()) args << "--max-tls" << maxTls;
    return Start(args, logFile, routesFile);
}

std::unique_ptr<LocalServer> LocalServer::Plain(const Pki& pki, const QJsonObject& routes) {
    const QString tag = QString::number(QRandomGenerator::global()->generate(), 16);
    const QString routesFile = pki.file("routes-" + tag + ".json");
    const QString logFile = pki.file("requests-" + tag + ".jsonl");
    file::WriteWholeFile(routesFile, {QJsonDocument(routes).toJson()});
    auto s = Start({"https", routesFile, logFile, "--cert", pki.file("server.crt"), "--key", pki.file("server.key"),
                    "--plain"},
                   logFile, routesFile);
    s->plain_ = true;
    return s;
}

std::unique_ptr<LocalServer> LocalServer::ConnectProxy(const QString& dir, const QString& user,
                                                       const QString& password) {
    const QString logFile = dir + "/connect-" + QString::number(QRandomGenerator::global()->generate(), 16) + ".jsonl";
    QStringList args{"connect", logFile};
    if (!user.isEmpty()) args << "--user" << user << "--password" << password;
    return Start(args, logFile, {});
}

std::unique_ptr<LocalServer> LocalServer::Socks5(const QString& dir, const QString& user, const QString& password) {
    const QString logFile = dir + "/socks-" + QString::number(QRandomGenerator::global()->generate(), 16) + ".jsonl";
    QStringList args{"socks5", logFile};
    if (!user.isEmpty()) args << "--user" << user << "--password" << password;
    return Start(args, logFile, {});
}

LocalServer::~LocalServer() {
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished(5000);
    }
}

void LocalServer::setRoutes(const QJsonObject& routes) const {
    file::WriteWholeFile(routes_, {QJsonDocument(routes).toJson()});
}

QString LocalServer::logText() const {
    QFile f(log_);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

QList<QJsonObject> LocalServer::requests() const {
    QList<QJsonObject> out;
    for (const QString& line : logText().split('\n', Qt::SkipEmptyParts))
        out << QJsonDocument::fromJson(line.toUtf8()).object();
    return out;
}

}  // namespace qor::http::testing
