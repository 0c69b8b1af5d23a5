// The proxy the workstation's own settings give for a URL: the session's environment variables
// ("https_proxy", "http_proxy", "all_proxy", "no_proxy", either case), else the desktop's manual
// proxy settings (KDE's "kioslaverc", GNOME's "org.gnome.system.proxy"). Automatic configuration
// (WPAD, proxy scripts) is not run: such settings give no proxy. Only HTTP proxies are taken; user
// names and passwords written in a proxy URL are dropped, never handed on.
#pragma once

#include <functional>

#include <QString>

namespace qor::http {

// Where the settings are read; tests give their own.
struct ProxySources {
    // An environment variable's value, empty when unset.
    std::function<QString(const char*)> variable;
    // The KDE settings file; empty or missing: none.
    QString kdeSettingsFile;
    // A GNOME setting as `gsettings get` prints it ("'manual'", "'proxy.example'", "3128"); empty
    // when there is none.
    std::function<QString(const QString& schema, const QString& key)> gnome;

    // The running session's: its environment, ~/.config/kioslaverc, and `gsettings` when installed.
    static ProxySources Workstation();
};

// "host:port" when one proxy serves both schemes, a per-scheme list "http=host:port;https=host:port"
// otherwise; empty for a direct connection (nothing set, or the URL's host listed as not proxied).
QString WorkstationProxy(const QString& url, const ProxySources& sources);

}  // namespace qor::http
