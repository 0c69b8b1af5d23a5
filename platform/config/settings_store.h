#pragma once
// A registry-like store kept in one ini file: a key path such as "\SOFTWARE\Kelvane\QOR\LEDRIN" is a
// section named "SOFTWARE\Kelvane\QOR\LEDRIN", its values are the section's keys. The programs open a
// key, then read and write its string and integer values, as they would in a registry.
// The installation's store is system-wide; each user also has one (see the path helpers).
#include <QString>

#include "platform/config/ini_file.h"

namespace qor::config {

class SettingsStore {
  public:
    explicit SettingsStore(QString filePath);

    // The installation's store (under systemConfigDir()) and the current user's (under userConfigDir()).
    static QString SystemStorePath();
    static QString UserStorePath();

    const QString& FileName() const { return path_; }

    // Opens a key: a path starting with "\" (or any path when no key is open) is absolute, any other is
    // relative to the open key. With canCreate a missing key is created (written at once). False when
    // the key is missing and may not be created, or cannot be created (the file cannot be written).
    bool OpenKey(const QString& keyPath, bool canCreate);
    void CloseKey();
    // The open key, without leading or trailing "\"; empty when none is open.
    const QString& CurrentPath() const { return current_; }
    bool KeyExists(const QString& keyPath) const;
    // Removes the key with its values and sub-keys (the open key is closed when it is among them).
    // True when nothing of it is left; ConfigError when the file cannot be written.
    bool DeleteKey(const QString& keyPath);

    bool ValueExists(const QString& name) const;
    // Empty when the value is missing.
    QString ReadString(const QString& name) const;
    // ConfigError when the value is missing or is not an integer.
    int ReadInteger(const QString& name) const;
    // ConfigError when no key is open or the file cannot be written.
    void WriteString(const QString& name, const QString& value);
    void WriteInteger(const QString& name, int value);
    bool DeleteValue(const QString& name);

  private:
    QString path_;
    QString current_;
    bool open_ = false;

    static QString normalize(const QString& keyPath);
    QString resolve(const QString& keyPath) const;
    void requireOpenKey() const;
};

}  // namespace qor::config
