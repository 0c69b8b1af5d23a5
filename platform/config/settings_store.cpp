/*
 * Maps registry-style key paths onto the sections of one ini file. The object holds the file's
 * path and the open key but not the file's contents: operations load a fresh IniFile, so stores on
 * the same file see each other's saved writes. Key paths pass through resolve() to become section
 * names, while value names apply to current_, which OpenKey() sets and CloseKey() clears.
 */
#include "platform/config/settings_store.h"

namespace qor::config {

SettingsStore::SettingsStore(QString filePath) : path_(std::move(filePath)) {}

QString SettingsStore::SystemStorePath() {
    return systemConfigDir() + QStringLiteral("/registry.ini");
}

QString SettingsStore::UserStorePath() {
    return userConfigDir() + QStringLiteral("/registry.ini");
}

// Blanks go first, so that a backslash behind them is found. "\A\B\" becomes "A\B"; "\" becomes
// empty, which stands for the root.
QString SettingsStore::normalize(const QString& keyPath) {
    QString p = keyPath.trimmed();
    while (p.startsWith(QLatin1Char('\\'))) p.remove(0, 1);
    while (p.endsWith(QLatin1Char('\\'))) p.chop(1);
    return p;
}

QString SettingsStore::resolve(const QString& keyPath) const {
    // The leading backslash must be tested on the raw path, since normalize() strips it. With
    // "A\B" open, "C" gives "A\B\C" and "\C" gives "C".
    const bool absolute = keyPath.trimmed().startsWith(QLatin1Char('\\')) || !open_;
    const QString rel = normalize(keyPath);
    if (absolute || current_.isEmpty()) return rel;
    return rel.isEmpty() ? current_ : current_ + QLatin1Char('\\') + rel;
}

bool SettingsStore::DeleteKey(const QString& keyPath) {
    const QString key = resolve(keyPath);
    if (key.isEmpty()) return false;  // never the whole store
    IniFile ini(path_);
    // The closing backslash keeps neighbours apart: "A\Temp\" matches "A\Temp\X" but not
    // "A\TempX".
    const QString prefix = key + QLatin1Char('\\');
    for (const QString& s : ini.Sections())
        if (s.compare(key, Qt::CaseInsensitive) == 0 || s.startsWith(prefix, Qt::CaseInsensitive)) ini.EraseSection(s);
    if (open_ && (current_.compare(key, Qt::CaseInsensitive) == 0 || current_.startsWith(prefix, Qt::CaseInsensitive)))
        CloseKey();
    // The key is already resolved; without the leading backslash a key still open would be put in
    // front of it again.
    return !KeyExists(QLatin1Char('\\') + key);
}

bool SettingsStore::KeyExists(const QString& keyPath) const {
    const QString key = resolve(keyPath);
    if (key.isEmpty()) return true;  // the root
    const IniFile ini(path_);
    if (ini.SectionExists(key)) return true;
    const QString prefix = key + QLatin1Char('\\');
    for (const QString& s : ini.Sections())
        if (s.startsWith(prefix, Qt::CaseInsensitive)) return true;
    return false;
}

bool SettingsStore::OpenKey(const QString& keyPath, bool canCreate) {
    const QString key = resolve(keyPath);
    try {
        if (!KeyExists(keyPath)) {
            if (!canCreate) return false;
            IniFile ini(path_);
            ini.AddSection(key);
        }
    } catch (const ConfigError&) {
        return false;
    }
    // Set after the last step that can fail, so a refused open leaves the previous key open.
    current_ = key;
    // Kept apart from current_ because opening the root succeeds with an empty path.
    open_ = true;
    return true;
}

void SettingsStore::CloseKey() {
    current_.clear();
    open_ = false;
}

void SettingsStore::requireOpenKey() const {
    if (!open_) throw ConfigError(QStringLiteral("Aucune clé ouverte dans \"%1\"").arg(path_));
}

bool SettingsStore::ValueExists(const QString& name) const {
    if (!open_) return false;
    return IniFile(path_).ValueExists(current_, name);
}

QString SettingsStore::ReadString(const QString& name) const {
    if (!open_) return QString();
    return IniFile(path_).ReadString(current_, name);
}

int SettingsStore::ReadInteger(const QString& name) const {
    requireOpenKey();
    const IniFile ini(path_);
    // ReadString() gives an empty string for a missing value, so presence is tested first to
    // report the two errors separately.
    if (!ini.ValueExists(current_, name))
        throw ConfigError(
            QStringLiteral("La valeur \"%1\" n'existe pas dans la clé \"%2\"").arg(name, current_));
    bool ok = false;
    const int v = ini.ReadString(current_, name).toInt(&ok);
    if (!ok)
        throw ConfigError(
            QStringLiteral("La valeur \"%1\" de la clé \"%2\" n'est pas un entier").arg(name, current_));
    return v;
}

void SettingsStore::WriteString(const QString& name, const QString& value) {
    requireOpenKey();
    IniFile ini(path_);  // re-read: another program may have written since
    ini.WriteString(current_, name, value);
}

void SettingsStore::WriteInteger(const QString& name, int value) {
    WriteString(name, QString::number(value));
}

bool SettingsStore::DeleteValue(const QString& name) {
    requireOpenKey();
    IniFile ini(path_);
    if (!ini.ValueExists(current_, name)) return false;
    ini.DeleteKey(current_, name);
    return true;
}

}  // namespace qor::config
