// One HTTPS exchange at a time over libcurl: the peer's chain and host name verified, TLS 1.2 at
// least, a client certificate and its encrypted key handed over from memory with the pass phrase
// asked through a callback, HTTP (CONNECT) and SOCKS 4/5 proxies, time-outs and a bound on the
// answer's size. Nothing is thrown: every outcome is a code (the HTTP status, or -1 when no answer
// came back) and a text.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QString>

namespace qor::http {

enum class ProxyKind { None, Http, Socks4, Socks5 };

struct Proxy {
    ProxyKind kind = ProxyKind::None;
    QString host;
    int port = 0;  // 0: 8080 for an HTTP proxy, 1080 for SOCKS
    QString user;
    QString password;  // handed to libcurl only; never logged
};

// The client's identity for a server that asks for one. Both are PEM; the key is encrypted and
// its pass phrase is asked only when the TLS layer needs it, then wiped.
struct ClientIdentity {
    QByteArray certificatePem;
    QByteArray keyPem;
    std::function<QByteArray()> passPhrase;
    bool empty() const { return certificatePem.isEmpty(); }
};

struct Options {
    // Trusted authorities in PEM; empty means the workstation's store.
    QByteArray trustedCaPem;
    ClientIdentity identity;
    Proxy proxy;
    // A plain "http:" URL is refused unless the caller's settings allow it.
    bool allowPlainHttp = false;
    std::chrono::milliseconds connectTimeout{15000};
    std::chrono::milliseconds totalTimeout{120000};
    qint64 maxBodyBytes = 64LL * 1024 * 1024;
    // Set from another thread to break off the exchange at once.
    const std::atomic<bool>* cancel = nullptr;
};

struct Request {
    QByteArray method = "GET";
    QString url;
    std::vector<std::pair<QByteArray, QByteArray>> headers;
    QByteArray contentType;
    QByteArray body;
};

struct Response {
    int code = -1;            // HTTP status of the final answer, -1 without one
    QString statusLine;       // "HTTP/1.1 404 Not Found"
    QByteArray contentType;   // as the server gave it
    QByteArray body;
    QString error;            // empty when an answer came back whole
    bool answered() const { return code >= 0 && error.isEmpty(); }
};

// Runs one request to the end (or to its first failure) on the calling thread.
Response Perform(const Request& request, const Options& options);

// Serialises a proxy for a log line without its password.
QString DescribeProxy(const Proxy& proxy);

}  // namespace qor::http
