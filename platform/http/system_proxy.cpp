#include "platform/http/system_proxy.h"

#include <optional>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>
#include <QUrl>

namespace qor::http {

namespace {

QString Sans(QString v) {
    v = v.trimmed();
    if (v.size() >= 2 && (v.startsWith(QLatin1Char('\'')) || v.startsWith(QLatin1Char('"')))) v = v.mid(1, v.size() - 2);
    return v.trimmed();
}

// "http://user:secret@host:3128/" -> "host:3128"; another scheme than HTTP(S) gives nothing.
QString HoteEtPort(QString v) {
    v = v.trimmed();
    const qsizetype sep = v.indexOf(QStringLiteral("://"));
    if (sep >= 0) {
        const QString schema = v.left(sep).toLower();
        if (schema != QLatin1String("http") && schema != QLatin1String("https")) return {};
        v = v.mid(sep + 3);
    }
    const qsizetype barre = v.indexOf(QLatin1Char('/'));
    if (barre >= 0) v = v.left(barre);
    const qsizetype arobase = v.lastIndexOf(QLatin1Char('@'));
    if (arobase >= 0) v = v.mid(arobase + 1);
    // KDE writes "host 8080".
    v = v.simplified().replace(QLatin1Char(' '), QLatin1Char(':'));
    return v;
}

bool NonProxie(const QString& hote, const QString& liste) {
    if (hote.isEmpty()) return false;
    for (QString e : liste.split(QRegularExpression(QStringLiteral("[,\\s]+")), Qt::SkipEmptyParts)) {
        e = Sans(e).toLower();
        if (e.startsWith(QLatin1Char('['))) e = e.mid(1);
        if (e.endsWith(QLatin1Char(']'))) e.chop(1);
        e = Sans(e);
        if (e == QLatin1String("*")) return true;
        if (e.startsWith(QLatin1String("*."))) e = e.mid(1);
        if (e.isEmpty()) continue;
        if (hote == e || (e.startsWith(QLatin1Char('.')) ? hote.endsWith(e) : hote.endsWith(QLatin1Char('.') + e)))
            return true;
    }
    return false;
}

QString Liste(const QString& http, const QString& https) {
    if (http.isEmpty() && https.isEmpty()) return {};
    if (http == https) return http;
    QStringList r;
    if (!http.isEmpty()) r << QStringLiteral("http=") + http;
    if (!https.isEmpty()) r << QStringLiteral("https=") + https;
    return r.join(QLatin1Char(';'));
}

QString Variable(const ProxySources& s, const char* minuscule, const char* majuscule) {
    if (!s.variable) return {};
    const QString v = s.variable(minuscule).trimmed();
    return v.isEmpty() ? s.variable(majuscule).trimmed() : v;
}

// Empty optional when the environment names no proxy; an empty text when it says to go direct.
std::optional<QString> DepuisEnvironnement(const QString& hote, const ProxySources& s) {
    const QString tous = HoteEtPort(Variable(s, "all_proxy", "ALL_PROXY"));
    QString http = HoteEtPort(Variable(s, "http_proxy", "HTTP_PROXY"));
    QString https = HoteEtPort(Variable(s, "https_proxy", "HTTPS_PROXY"));
    if (http.isEmpty()) http = tous;
    if (https.isEmpty()) https = tous;
    if (http.isEmpty() && https.isEmpty()) return std::nullopt;
    if (NonProxie(hote, Variable(s, "no_proxy", "NO_PROXY"))) return QString();
    return Liste(http, https);
}

// KDE: [Proxy Settings] ProxyType 1 manual, 4 from the environment; any other gives none here.
QString DepuisKde(const QString& hote, const ProxySources& s, bool* lu) {
    *lu = false;
    if (s.kdeSettingsFile.isEmpty()) return {};
    QFile f(s.kdeSettingsFile);
    if (!f.open(QIODevice::ReadOnly)) return {};
    bool section = false;
    QString type, http, https, exclus;
    for (const QString& brute : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
        const QString ligne = brute.trimmed();
        if (ligne.startsWith(QLatin1Char('['))) {
            section = ligne == QLatin1String("[Proxy Settings]");
            continue;
        }
        const qsizetype egal = ligne.indexOf(QLatin1Char('='));
        if (!section || egal <= 0) continue;
        const QString cle = ligne.left(egal).trimmed();
        const QString valeur = ligne.mid(egal + 1).trimmed();
        if (cle == QLatin1String("ProxyType")) type = valeur;
        else if (cle == QLatin1String("httpProxy")) http = valeur;
        else if (cle == QLatin1String("httpsProxy")) https = valeur;
        else if (cle == QLatin1String("NoProxyFor")) exclus = valeur;
    }
    if (type.isEmpty()) return {};
    *lu = true;
    if (type == QLatin1String("4")) return DepuisEnvironnement(hote, s).value_or(QString());
    if (type != QLatin1String("1") || NonProxie(hote, exclus)) return {};
    return Liste(HoteEtPort(http), HoteEtPort(https));
}

QString DepuisGnome(const QString& hote, const ProxySources& s) {
    if (!s.gnome) return {};
    const QString base = QStringLiteral("org.gnome.system.proxy");
    if (Sans(s.gnome(base, QStringLiteral("mode"))) != QLatin1String("manual")) return {};
    if (NonProxie(hote, s.gnome(base, QStringLiteral("ignore-hosts")))) return {};
    const auto entree = [&](const char* schema) {
        const QString sous = base + QLatin1Char('.') + QLatin1String(schema);
        const QString h = Sans(s.gnome(sous, QStringLiteral("host")));
        const QString p = Sans(s.gnome(sous, QStringLiteral("port")));
        if (h.isEmpty()) return QString();
        return p.isEmpty() || p == QLatin1String("0") ? h : h + QLatin1Char(':') + p;
    };
    return Liste(entree("http"), entree("https"));
}

}  // namespace

ProxySources ProxySources::Workstation() {
    ProxySources s;
    s.variable = [](const char* nom) { return qEnvironmentVariable(nom); };
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (!config.isEmpty()) s.kdeSettingsFile = QDir(config).filePath(QStringLiteral("kioslaverc"));
    const QString gsettings = QStandardPaths::findExecutable(QStringLiteral("gsettings"));
    if (!gsettings.isEmpty())
        s.gnome = [gsettings](const QString& schema, const QString& cle) {
            QProcess p;
            p.start(gsettings, {QStringLiteral("get"), schema, cle});
            if (!p.waitForFinished(2000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
                p.kill();
                p.waitForFinished(500);
                return QString();
            }
            return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
        };
    return s;
}

QString WorkstationProxy(const QString& url, const ProxySources& sources) {
    const QString hote = QUrl(url.trimmed()).host().toLower();
    if (const auto env = DepuisEnvironnement(hote, sources)) return *env;
    bool kde = false;
    const QString k = DepuisKde(hote, sources, &kde);
    if (kde) return k;
    return DepuisGnome(hote, sources);
}

}  // namespace qor::http
