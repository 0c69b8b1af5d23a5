// The workstation's proxy for a URL: the environment first (either case, credentials dropped, hosts
// left out by "no_proxy"), else KDE's or GNOME's manual settings; automatic modes and SOCKS give
// no proxy here.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <map>

#include "platform/file/whole_file.h"
#include "platform/http/system_proxy.h"

using qor::http::ProxySources;
using qor::http::WorkstationProxy;

namespace {

ProxySources Environnement(std::map<std::string, QString> valeurs) {
    ProxySources s;
    s.variable = [valeurs](const char* nom) {
        const auto it = valeurs.find(nom);
        return it == valeurs.end() ? QString() : it->second;
    };
    return s;
}

TEST(ProxyPoste, FromTheEnvironment) {
    struct Cas {
        const char* nom;
        std::map<std::string, QString> env;
        const char* url;
        const char* attendu;
    };
    const Cas cas[] = {
        {"nothing set", {}, "https://tpa.example/", ""},
        {"one proxy, its password dropped", {{"https_proxy", "http://jean:secret@p1.example:3128/"}},
         "https://tpa.example/", "https=p1.example:3128"},
        {"upper case, both schemes alike", {{"HTTP_PROXY", "p2:8080"}, {"HTTPS_PROXY", "p2:8080"}}, "https://tpa.example/",
         "p2:8080"},
        {"one per scheme", {{"http_proxy", "p1:3128"}, {"https_proxy", "p2:8443"}}, "https://tpa.example/",
         "http=p1:3128;https=p2:8443"},
        {"all_proxy for both", {{"all_proxy", "http://p3:81"}}, "https://tpa.example/", "p3:81"},
        {"host left out by suffix", {{"https_proxy", "p1:3128"}, {"no_proxy", "localhost, .example"}},
         "https://tpa.example/", ""},
        {"host left out by name", {{"https_proxy", "p1:3128"}, {"NO_PROXY", "tpa.example"}}, "https://tpa.example/", ""},
        {"another host kept", {{"https_proxy", "p1:3128"}, {"no_proxy", "other.example"}}, "https://tpa.example/",
         "https=p1:3128"},
        {"everything left out", {{"https_proxy", "p1:3128"}, {"no_proxy", "*"}}, "https://tpa.example/", ""},
        {"a SOCKS proxy is not taken", {{"https_proxy", "socks5://s:1080"}}, "https://tpa.example/", ""},
    };
    for (const Cas& c : cas)
        EXPECT_EQ(WorkstationProxy(QString::fromLatin1(c.url), Environnement(c.env)), c.attendu) << c.nom;
}

TEST(ProxyPoste, FromTheDesktop) {
    QTemporaryDir dir;
    const QString kde = dir.filePath("kioslaverc");
    struct Cas {
        const char* nom;
        QByteArray fichier;
        std::map<std::string, QString> env;
        const char* attendu;
    };
    const Cas cas[] = {
        {"KDE manual", "[General]\nProxyType=0\n[Proxy Settings]\nProxyType=1\nhttpProxy=http://k1 8080\n"
                       "httpsProxy=http://k2:8443\nNoProxyFor=localhost\n", {}, "http=k1:8080;https=k2:8443"},
        {"KDE manual, host left out", "[Proxy Settings]\nProxyType=1\nhttpsProxy=http://k2:8443\nNoProxyFor=.example\n", {},
         ""},
        {"KDE none", "[Proxy Settings]\nProxyType=0\nhttpsProxy=http://k2:8443\n", {}, ""},
        {"KDE automatic script: not run", "[Proxy Settings]\nProxyType=2\nProxy Config Script=http://wpad/x.pac\n", {}, ""},
        {"the environment comes first", "[Proxy Settings]\nProxyType=1\nhttpsProxy=http://k2:8443\n",
         {{"https_proxy", "e1:3128"}}, "https=e1:3128"},
    };
    for (const Cas& c : cas) {
        qor::file::WriteWholeFile(kde, {c.fichier});
        ProxySources s = Environnement(c.env);
        s.kdeSettingsFile = kde;
        // GNOME would say otherwise: a KDE setting read decides.
        s.gnome = [](const QString&, const QString& cle) {
            return cle == QLatin1String("mode") ? QStringLiteral("'manual'") : QStringLiteral("'g1'");
        };
        EXPECT_EQ(WorkstationProxy("https://tpa.example/", s), c.attendu) << c.nom;
    }
    // GNOME alone.
    std::map<QString, QString> gnome{{"org.gnome.system.proxy/mode", "'manual'"},
                                     {"org.gnome.system.proxy/ignore-hosts", "['localhost', '127.0.0.0/8']"},
                                     {"org.gnome.system.proxy.http/host", "'g1.example'"},
                                     {"org.gnome.system.proxy.http/port", "3128"},
                                     {"org.gnome.system.proxy.https/host", "''"},
                                     {"org.gnome.system.proxy.https/port", "0"}};
    ProxySources s;
    s.gnome = [&gnome](const QString& schema, const QString& cle) { return gnome[schema + "/" + cle]; };
    EXPECT_EQ(WorkstationProxy("https://tpa.example/", s), "http=g1.example:3128");
    EXPECT_EQ(WorkstationProxy("https://localhost/", s), "");
    gnome["org.gnome.system.proxy/mode"] = "'auto'";
    EXPECT_EQ(WorkstationProxy("https://tpa.example/", s), "");
    EXPECT_EQ(WorkstationProxy("https://tpa.example/", ProxySources{}), "");
}

}  // namespace
