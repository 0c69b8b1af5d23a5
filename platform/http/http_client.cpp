#include "platform/http/http_client.h"

#include <curl/curl.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <QUrl>
#include <cstring>
#include <memory>
#include <mutex>

namespace qor::http {

namespace {

void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Exchange {
    const Options* options = nullptr;
    Response* response = nullptr;
    bool oversize = false;
    bool identityFailed = false;
    QString identityError;
};

size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* ex = static_cast<Exchange*>(user);
    const size_t n = size * count;
    if (ex->response->body.size() + static_cast<qint64>(n) > ex->options->maxBodyBytes) {
        ex->oversize = true;
        return 0;  // libcurl stops with a write error
    }
    ex->response->body.append(data, static_cast<qsizetype>(n));
    return n;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* ex = static_cast<Exchange*>(user);
    const size_t n = size * count;
    const QByteArray line = QByteArray(data, static_cast<qsizetype>(n)).trimmed();
    // A new status line starts a new answer (an interim 100, or the final one): keep the last.
    if (line.startsWith("HTTP/")) ex->response->statusLine = QString::fromLatin1(line);
    return n;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* ex = static_cast<Exchange*>(user);
    return ex->options->cancel && ex->options->cancel->load() ? 1 : 0;
}

int OnPassPhrase(char* buf, int size, int, void* user) {
    auto* ex = static_cast<Exchange*>(user);
    if (!ex->options->identity.passPhrase || size <= 0) return 0;
    QByteArray phrase = ex->options->identity.passPhrase();
    const int n = static_cast<int>(std::min<qsizetype>(phrase.size(), size));
    std::memcpy(buf, phrase.constData(), static_cast<size_t>(n));
    OPENSSL_cleanse(phrase.data(), static_cast<size_t>(phrase.size()));
    return n;
}

struct BioFree {
    void operator()(BIO* b) const { BIO_free(b); }
};
using BioPtr = std::unique_ptr<BIO, BioFree>;

// Loads the client's certificate (and any chain that follows it) and its encrypted key into the
// connection's TLS context, from memory: neither ever touches a file.
CURLcode OnSslContext(CURL*, void* sslctx, void* user) {
    auto* ex = static_cast<Exchange*>(user);
    const ClientIdentity& id = ex->options->identity;
    if (id.empty()) return CURLE_OK;
    auto* ctx = static_cast<SSL_CTX*>(sslctx);
    BioPtr certBio(BIO_new_mem_buf(id.certificatePem.constData(), static_cast<int>(id.certificatePem.size())));
    X509* cert = certBio ? PEM_read_bio_X509(certBio.get(), nullptr, nullptr, nullptr) : nullptr;
    if (!cert || SSL_CTX_use_certificate(ctx, cert) != 1) {
        if (cert) X509_free(cert);
        ex->identityFailed = true;
        ex->identityError = QStringLiteral("Certificat client illisible");
        return CURLE_SSL_CERTPROBLEM;
    }
    X509_free(cert);
    while (X509* extra = PEM_read_bio_X509(certBio.get(), nullptr, nullptr, nullptr)) {
        if (SSL_CTX_add0_chain_cert(ctx, extra) != 1) X509_free(extra);
    }
    ERR_clear_error();
    BioPtr keyBio(BIO_new_mem_buf(id.keyPem.constData(), static_cast<int>(id.keyPem.size())));
    EVP_PKEY* key = keyBio ? PEM_read_bio_PrivateKey(keyBio.get(), nullptr, OnPassPhrase, ex) : nullptr;
    const bool used = key && SSL_CTX_use_PrivateKey(ctx, key) == 1 && SSL_CTX_check_private_key(ctx) == 1;
    if (key) EVP_PKEY_free(key);
    ERR_clear_error();
    if (!used) {
        ex->identityFailed = true;
        ex->identityError = QStringLiteral("Clé privée du certificat client illisible (phrase secrète incorrecte ?)");
        return CURLE_SSL_CERTPROBLEM;
    }
    return CURLE_OK;
}

struct CurlFree {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct ListFree {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

long ProxyType(ProxyKind kind) {
    switch (kind) {
        case ProxyKind::Socks4: return CURLPROXY_SOCKS4;
        case ProxyKind::Socks5: return CURLPROXY_SOCKS5_HOSTNAME;
        default: return CURLPROXY_HTTP;
    }
}

Response Failed(const QString& text) {
    Response r;
    r.error = text;
    return r;
}

}  // namespace

QString DescribeProxy(const Proxy& proxy) {
    if (proxy.kind == ProxyKind::None || proxy.host.isEmpty()) return QStringLiteral("aucun");
    const char* kind = proxy.kind == ProxyKind::Http ? "http" : proxy.kind == ProxyKind::Socks4 ? "socks4" : "socks5";
    return QStringLiteral("%1://%2%3:%4")
        .arg(QLatin1String(kind), proxy.user.isEmpty() ? QString() : proxy.user + QStringLiteral("@"), proxy.host)
        .arg(proxy.port);
}

namespace {

// The failures a user meets, told in French and naming the server; the others keep the client's own
// text (rare, and only its wording says what went wrong).
QString TexteEchec(CURLcode rc, const QString& url, const char* errorBuffer) {
    const QUrl u(url);
    const QString serveur = u.port() > 0 ? QStringLiteral("%1:%2").arg(u.host()).arg(u.port()) : u.host();
    switch (rc) {
    case CURLE_COULDNT_CONNECT:
        return QStringLiteral("Connexion impossible au serveur %1 : il ne répond pas ou refuse la connexion").arg(serveur);
    case CURLE_COULDNT_RESOLVE_HOST:
        return QStringLiteral("Nom de serveur inconnu : %1").arg(u.host());
    case CURLE_COULDNT_RESOLVE_PROXY:
        return QStringLiteral("Nom du serveur mandataire (proxy) inconnu");
    case CURLE_OPERATION_TIMEDOUT:
        return QStringLiteral("Délai d'attente dépassé : le serveur %1 n'a pas répondu à temps").arg(serveur);
    case CURLE_PEER_FAILED_VERIFICATION:
        return QStringLiteral("Certificat du serveur %1 refusé : il n'est pas signé par une autorité reconnue, "
                              "ne porte pas le nom du serveur ou n'est plus valide").arg(serveur);
    case CURLE_SSL_CONNECT_ERROR:
        return QStringLiteral("Échec de la connexion sécurisée avec le serveur %1").arg(serveur);
    case CURLE_GOT_NOTHING:
        return QStringLiteral("Le serveur %1 a fermé la connexion sans répondre").arg(serveur);
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE:
        return QStringLiteral("Connexion interrompue pendant l'échange avec le serveur %1").arg(serveur);
    default:
        return QString::fromUtf8(errorBuffer[0] ? errorBuffer : curl_easy_strerror(rc));
    }
}

}  // namespace

Response Perform(const Request& request, const Options& options) {
    GlobalInit();
    const QString lowered = request.url.trimmed().toLower();
    const bool plain = lowered.startsWith(QStringLiteral("http:"));
    if (!plain && !lowered.startsWith(QStringLiteral("https:")))
        return Failed(QStringLiteral("Adresse du service incorrecte : ") + request.url);
    if (plain && !options.allowPlainHttp)
        return Failed(QStringLiteral("Adresse non chiffrée refusée (http:) : ") + request.url);

    std::unique_ptr<CURL, CurlFree> curl(curl_easy_init());
    if (!curl) return Failed(QStringLiteral("Initialisation du client HTTP impossible"));
    CURL* c = curl.get();
    Response response;
    Exchange ex;
    ex.options = &options;
    ex.response = &response;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    const QByteArray url = request.url.trimmed().toUtf8();
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, options.allowPlainHttp ? "http,https" : "https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options.connectTimeout.count()));
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(options.totalTimeout.count()));
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.maxBodyBytes));
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &ex);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &ex);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &ex);
    curl_easy_setopt(c, CURLOPT_FORBID_REUSE, 1L);

    // TLS: the chain must lead to a trusted authority and name the host; nothing below 1.2.
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(c, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(c, CURLOPT_SSL_SESSIONID_CACHE, 0L);
    if (!options.trustedCaPem.isEmpty()) {
        curl_blob ca{const_cast<char*>(options.trustedCaPem.constData()),
                     static_cast<size_t>(options.trustedCaPem.size()), CURL_BLOB_COPY};
        curl_easy_setopt(c, CURLOPT_CAINFO_BLOB, &ca);
        curl_easy_setopt(c, CURLOPT_CAPATH, nullptr);
    }
    if (!options.identity.empty()) {
        curl_easy_setopt(c, CURLOPT_SSL_CTX_FUNCTION, OnSslContext);
        curl_easy_setopt(c, CURLOPT_SSL_CTX_DATA, &ex);
    }

    // Proxy: none means none, whatever the environment says.
    QByteArray proxyHost, proxyUser, proxyPassword;
    if (options.proxy.kind == ProxyKind::None || options.proxy.host.trimmed().isEmpty()) {
        curl_easy_setopt(c, CURLOPT_PROXY, "");
    } else {
        const bool socks = options.proxy.kind != ProxyKind::Http;
        proxyHost = options.proxy.host.trimmed().toUtf8();
        curl_easy_setopt(c, CURLOPT_PROXY, proxyHost.constData());
        curl_easy_setopt(c, CURLOPT_PROXYTYPE, ProxyType(options.proxy.kind));
        curl_easy_setopt(c, CURLOPT_PROXYPORT, static_cast<long>(options.proxy.port > 0 ? options.proxy.port
                                                                  : socks ? 1080 : 8080));
        if (!socks) {
            curl_easy_setopt(c, CURLOPT_HTTPPROXYTUNNEL, 1L);
            curl_easy_setopt(c, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
        }
        if (!options.proxy.user.isEmpty()) {
            proxyUser = options.proxy.user.toUtf8();
            proxyPassword = options.proxy.password.toUtf8();
            curl_easy_setopt(c, CURLOPT_PROXYUSERNAME, proxyUser.constData());
            curl_easy_setopt(c, CURLOPT_PROXYPASSWORD, proxyPassword.constData());
            if (!socks) curl_easy_setopt(c, CURLOPT_PROXYAUTH, CURLAUTH_ANY);
        }
    }

    std::unique_ptr<curl_slist, ListFree> headers;
    auto addHeader = [&](const QByteArray& line) {
        headers.reset(curl_slist_append(headers.release(), line.constData()));
    };
    addHeader("Expect:");
    for (const auto& [name, value] : request.headers) addHeader(name + ": " + value);
    if (!request.contentType.isEmpty()) addHeader("Content-Type: " + request.contentType);
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());

    const QByteArray method = request.method.toUpper();
    if (method == "POST") {
        curl_easy_setopt(c, CURLOPT_POST, 1L);
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, request.body.constData());
    } else if (method != "GET") {
        curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, method.constData());
        if (!request.body.isEmpty()) {
            curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
            curl_easy_setopt(c, CURLOPT_POSTFIELDS, request.body.constData());
        }
    }

    const CURLcode rc = curl_easy_perform(c);
    // The proxy password's copy is wiped once libcurl is done with it.
    if (!proxyPassword.isEmpty()) OPENSSL_cleanse(proxyPassword.data(), static_cast<size_t>(proxyPassword.size()));
    if (rc != CURLE_OK) {
        Response failed;
        failed.statusLine = response.statusLine;
        if (ex.oversize || rc == CURLE_FILESIZE_EXCEEDED)
            failed.error = QStringLiteral("Réponse du service trop volumineuse (plus de %1 octets)").arg(options.maxBodyBytes);
        else if (rc == CURLE_ABORTED_BY_CALLBACK)
            failed.error = QStringLiteral("Échange interrompu");
        else if (ex.identityFailed)
            failed.error = ex.identityError;
        else
            failed.error = TexteEchec(rc, request.url, errorBuffer);
        return failed;
    }
    long code = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &code);
    response.code = static_cast<int>(code);
    char* type = nullptr;
    if (curl_easy_getinfo(c, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type) response.contentType = type;
    return response;
}

}  // namespace qor::http
