/*
 * Asks a host for its database version by connecting and reading the greeting, sending nothing
 * itself. VersionServeur tries the resolved addresses in turn until one gives a version. The delay
 * bounds each wait, not the whole call, so several addresses or a slow sender can take longer.
 */
#include "quentar/base/server_probe.h"

#include <QByteArray>

#include <arpa/inet.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <fcntl.h>

namespace qor::quentar {

namespace {

// Closes the descriptor on each way out of a loop turn, "continue" included; copying is barred so
// it is closed once.
class Socket {
  public:
    explicit Socket(int fd) : fd_(fd) {}
    ~Socket() {
        if (fd_ >= 0) ::close(fd_);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int fd() const { return fd_; }

  private:
    int fd_;
};

// A timeout, a poll error or a hang-up without the wanted event all give false.
bool attendre(int fd, short evenement, int delaiMs) {
    pollfd p{fd, evenement, 0};
    return ::poll(&p, 1, delaiMs) == 1 && (p.revents & evenement);
}

}  // namespace

QString VersionServeur(const QString& hote, int port, int delaiMs) {
    if (port <= 0 || port > 65535) return {};
    addrinfo indice{};
    indice.ai_family = AF_UNSPEC;
    indice.ai_socktype = SOCK_STREAM;
    addrinfo* adresses = nullptr;
    const QByteArray h = hote.toUtf8();
    const QByteArray p = QByteArray::number(port);
    if (::getaddrinfo(h.constData(), p.constData(), &indice, &adresses) != 0) return {};
    QString version;
    for (addrinfo* a = adresses; a && version.isEmpty(); a = a->ai_next) {
        Socket s(::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol));
        if (s.fd() < 0) continue;
        if (::connect(s.fd(), a->ai_addr, a->ai_addrlen) != 0) {
            // A non-blocking connect is still under way here; writable means finished, and
            // SO_ERROR tells whether it succeeded.
            if (errno != EINPROGRESS || !attendre(s.fd(), POLLOUT, delaiMs)) continue;
            int erreur = 0;
            socklen_t l = sizeof erreur;
            if (::getsockopt(s.fd(), SOL_SOCKET, SO_ERROR, &erreur, &l) != 0 || erreur != 0) continue;
        }
        QByteArray recu;
        // The greeting may come in pieces. The search for the NUL starts at 5 because header bytes
        // can be zero.
        while (recu.size() < 128 && attendre(s.fd(), POLLIN, delaiMs)) {
            char tampon[256];
            const ssize_t n = ::recv(s.fd(), tampon, sizeof tampon, 0);
            if (n <= 0) break;
            recu.append(tampon, n);
            if (recu.size() > 5 && recu.indexOf('\0', 5) > 0) break;
        }
        // A greeting packet: 3 bytes of length, a sequence byte, protocol 10, the version, a NUL.
        if (recu.size() < 6 || recu[4] != 10) continue;
        const qsizetype fin = recu.indexOf('\0', 5);
        if (fin < 0) continue;
        // "8.0.36" fills bytes 5 to 10 with its NUL at 11, so 6 characters are taken.
        version = QString::fromLatin1(recu.mid(5, fin - 5));
        if (version.startsWith(QStringLiteral("5.5.5-"))) version = version.mid(6);
    }
    ::freeaddrinfo(adresses);
    return version;
}

}  // namespace qor::quentar
