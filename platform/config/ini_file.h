#pragma once
// A small ini-format file of our own: "[section]" headers and "key=value" lines, names kept exactly as
// written (backslashes included, "QOR\USER" is a section name like any other) and looked up ignoring
// case, as the Windows profile functions do. Comments and unknown lines survive a rewrite.
// Every write goes to disk at once, atomically (temporary file then rename), so a crash never leaves
// half a file behind.
#include <QString>
#include <QStringList>
#include <stdexcept>
#include <vector>

namespace qor::config {

// A settings file that cannot be read or written, or a name or value that an ini file cannot hold.
class ConfigError : public std::runtime_error {
  public:
    explicit ConfigError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString text() const { return QString::fromUtf8(what()); }
};

class IniFile {
  public:
    // Loads the file when it exists; a missing file is an empty one (created by the first write).
    // An existing file that cannot be read raises ConfigError.
    explicit IniFile(QString path);

    // A file holding a secret (the database account's password): refused with ConfigError when its
    // permissions let anyone but its owner read or write it; always written with mode 0600.
    static IniFile OpenSecret(QString path);

    const QString& FileName() const { return path_; }
    bool OwnerOnly() const { return ownerOnly_; }

    // Re-reads the file from disk (changes made by another program become visible).
    void Reload();

    QStringList Sections() const;
    QStringList Keys(const QString& section) const;
    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& key) const;

    QString ReadString(const QString& section, const QString& key, const QString& defaultValue = {}) const;
    // The default when the key is missing or its value is not an integer.
    int ReadInteger(const QString& section, const QString& key, int defaultValue) const;
    bool ReadBool(const QString& section, const QString& key, bool defaultValue) const;

    // Each write is saved at once. ConfigError for a name or value the format cannot hold (line breaks,
    // "]" in a section, "=" in a key, empty key) or when the file cannot be written.
    void WriteString(const QString& section, const QString& key, const QString& value);
    void WriteInteger(const QString& section, const QString& key, int value);
    void WriteBool(const QString& section, const QString& key, bool value);
    void DeleteKey(const QString& section, const QString& key);
    void EraseSection(const QString& section);
    // Adds an empty section (used by the registry-like store for keys without values).
    void AddSection(const QString& section);

    // Writes the whole file atomically. Called by every write; public for callers that build a file
    // with several writes and want to be sure it is on disk.
    void Save() const;

  private:
    struct Line {
        QString key;  // empty for a comment or unparsed line
        QString value;
        QString raw;  // the line as read, written back unchanged while `verbatim`
        bool verbatim = false;
    };
    struct Section {
        QString name;  // empty for the lines before the first header
        bool header = false;
        std::vector<Line> lines;
    };

    QString path_;
    bool ownerOnly_ = false;
    std::vector<Section> sections_;

    IniFile(QString path, bool ownerOnly);
    void load();
    void checkPermissions() const;
    Section* findSection(const QString& name);
    const Section* findSection(const QString& name) const;
    const Line* findLine(const QString& section, const QString& key) const;
    Section& ensureSection(const QString& name);
    QByteArray serialize() const;
};

// Where the settings live: the installation's settings (system-wide, $QOR_SYSTEM_CONFIG_DIR or
// /etc/qor) and each user's ($XDG_CONFIG_HOME/qor or ~/.config/qor).
QString systemConfigDir();
QString userConfigDir();

// Writes `data` to `path` atomically: a temporary file in the same folder, flushed, then renamed over
// the target. The permissions of an existing target are kept; `ownerOnly` forces 0600. Creates the
// missing folders. ConfigError on failure (the target is then unchanged).
void writeFileAtomically(const QString& path, const QByteArray& data, bool ownerOnly);

}  // namespace qor::config
