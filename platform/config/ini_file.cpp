/*
 * Holds an ini file in memory as ordered sections and lines, answers lookups from that copy and
 * rewrites the whole file after a change. load() keeps the raw text of each line, so serialize()
 * can give comments, blank lines and untouched entries back as they were and build only the
 * changed ones from key and value. The changing methods end in Save(), which hands the bytes to
 * writeFileAtomically(). Reads do not go back to the disk: Reload() is needed to see what another
 * process wrote. Refused names and failed file operations throw ConfigError.
 */
#include "platform/config/ini_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <cerrno>
#include <cstring>

namespace qor::config {

namespace {

// Reads errno, so it must be called right after the failing call, before anything else can change
// it.
QString systemError() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool hasLineBreak(const QString& s) {
    return s.contains(QLatin1Char('\n')) || s.contains(QLatin1Char('\r'));
}

void checkSectionName(const QString& section) {
    if (section.trimmed().isEmpty() || hasLineBreak(section) || section.contains(QLatin1Char(']')))
        throw ConfigError(
            QStringLiteral("Nom de section incorrect pour un fichier ini : \"%1\"").arg(section));
}

// Refuses keys that load() would read back differently. Key "a=b" with value 1 would be written
// "a=b=1" and read as key "a" with value "b=1"; a leading ';' or '#' would make the entry a
// comment, a leading '[' could make it a header, and outer spaces would be trimmed away.
void checkKey(const QString& key) {
    const QString k = key.trimmed();
    if (k.isEmpty() || k != key || hasLineBreak(key) || key.contains(QLatin1Char('=')) ||
        k.startsWith(QLatin1Char('[')) || k.startsWith(QLatin1Char(';')) || k.startsWith(QLatin1Char('#')))
        throw ConfigError(QStringLiteral("Nom de clé incorrect pour un fichier ini : \"%1\"").arg(key));
}

void checkValue(const QString& key, const QString& value) {
    if (hasLineBreak(value))
        throw ConfigError(
            QStringLiteral(
                "La valeur de la clé \"%1\" contient un saut de ligne, qu'un fichier ini ne peut pas "
                "conserver.")
                .arg(key));
}

// A value is read trimmed and without surrounding double quotes; one that would not survive that is
// written between double quotes.
QString encodeValue(const QString& value) {
    const bool quoted =
        value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"'));
    // The value "abc" with its own quotes is written with two pairs, and decodeValue() takes off
    // one, giving the original back. Without the second pair its own quotes would be lost.
    if (value != value.trimmed() || quoted) return QLatin1Char('"') + value + QLatin1Char('"');
    return value;
}

QString decodeValue(const QString& text) {
    // Trims before looking for quotes, so spaces outside them go and spaces inside them stay. One
    // pair at most is removed, and a lone quote is left as it is.
    QString v = text.trimmed();
    if (v.size() >= 2 && v.startsWith(QLatin1Char('"')) && v.endsWith(QLatin1Char('"')))
        v = v.mid(1, v.size() - 2);
    return v;
}

}  // namespace

IniFile::IniFile(QString path) : IniFile(std::move(path), false) {}

IniFile::IniFile(QString path, bool ownerOnly) : path_(std::move(path)), ownerOnly_(ownerOnly) {
    load();
}

// Gives an IniFile that checks the file's rights at each load and writes it with rights 0600 at
// each save.
IniFile IniFile::OpenSecret(QString path) {
    return IniFile(std::move(path), true);
}

void IniFile::Reload() {
    load();
}

void IniFile::checkPermissions() const {
    struct stat st {};
    if (::stat(QFile::encodeName(path_).constData(), &st) != 0) return;  // missing: created 0600 later
    // 077 covers all rights of the group and of others: 0640 & 077 leaves 040 and is refused, 0600
    // & 077 leaves 0 and is accepted.
    if ((st.st_mode & 077) != 0)
        throw ConfigError(
            QStringLiteral("Le fichier \"%1\" contient un mot de passe et peut être lu ou modifié par "
                           "d'autres utilisateurs que son propriétaire (droits %2) : il est refusé. "
                           "Réservez-le à son propriétaire (chmod 600).")
                .arg(path_)
                .arg(QString::number(st.st_mode & 0777, 8)));
}

void IniFile::load() {
    sections_.clear();
    // A section without header takes the lines that stand before the first "[...]". It also means
    // that sections_.back() below exists from the first line on.
    sections_.push_back(Section{});
    // Checked before the file is opened, so that the contents of a refused file are not read.
    if (ownerOnly_) checkPermissions();
    QFile file(path_);
    // A missing file is not an error: it gives an empty configuration, and the first save creates
    // the file.
    if (!file.exists()) return;
    if (!file.open(QIODevice::ReadOnly))
        throw ConfigError(
            QStringLiteral("Lecture impossible du fichier \"%1\" : %2").arg(path_, file.errorString()));
    QString text = QString::fromUtf8(file.readAll());
    // A byte order mark left in place would belong to the first line, and a "[Base]" there would
    // no longer start with '['.
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const QString& raw = lines[i];
        // A text ending in a line break gives one last empty piece. Keeping it would add a blank
        // line at each save, as serialize() ends every line with a break.
        if (i == lines.size() - 1 && raw.isEmpty()) break;  // the final line break
        const QString t = raw.trimmed();
        if (t.startsWith(QLatin1Char('[')) && t.contains(QLatin1Char(']'))) {
            Section s;
            // In "[Base]" the last ']' is at 5, so 4 characters are taken from position 1: "Base".
            s.name = t.mid(1, t.lastIndexOf(QLatin1Char(']')) - 1).trimmed();
            s.header = true;
            sections_.push_back(std::move(s));
            continue;
        }
        Line line;
        line.raw = raw;
        line.verbatim = true;
        // The first '=' separates, so "a=b=c" gives key "a" and value "b=c". Comments, and lines
        // without '=' or beginning with it, keep an empty key, which is how the other methods know
        // that a line is not an entry.
        const auto eq = t.indexOf(QLatin1Char('='));
        if (eq > 0 && !t.startsWith(QLatin1Char(';')) && !t.startsWith(QLatin1Char('#'))) {
            line.key = t.left(eq).trimmed();
            line.value = decodeValue(t.mid(eq + 1));
        }
        sections_.back().lines.push_back(std::move(line));
    }
}

// Returns the first section with this name, ignoring case; a later one with the same name is not
// reached. The lines before the first header cannot be found by name. The pointer holds only until
// sections_ changes.
IniFile::Section* IniFile::findSection(const QString& name) {
    for (auto& s : sections_)
        if (s.header && sameName(s.name, name)) return &s;
    return nullptr;
}

const IniFile::Section* IniFile::findSection(const QString& name) const {
    // The cast only lets both versions share one search, which modifies nothing.
    return const_cast<IniFile*>(this)->findSection(name);
}

const IniFile::Line* IniFile::findLine(const QString& section, const QString& key) const {
    const Section* s = findSection(section);
    if (!s) return nullptr;
    for (const auto& l : s->lines)
        if (!l.key.isEmpty() && sameName(l.key, key)) return &l;
    return nullptr;
}

// Only changes the copy in memory; the callers save. The name is checked only when a section has
// to be created, and the reference holds until another section is added or removed.
IniFile::Section& IniFile::ensureSection(const QString& name) {
    if (Section* s = findSection(name)) return *s;
    checkSectionName(name);
    Section s;
    s.name = name.trimmed();
    s.header = true;
    sections_.push_back(std::move(s));
    return sections_.back();
}

QStringList IniFile::Sections() const {
    QStringList out;
    for (const auto& s : sections_)
        if (s.header) out << s.name;
    return out;
}

QStringList IniFile::Keys(const QString& section) const {
    QStringList out;
    if (const Section* s = findSection(section))
        for (const auto& l : s->lines)
            if (!l.key.isEmpty()) out << l.key;
    return out;
}

bool IniFile::SectionExists(const QString& section) const {
    return findSection(section) != nullptr;
}

bool IniFile::ValueExists(const QString& section, const QString& key) const {
    return findLine(section, key) != nullptr;
}

QString IniFile::ReadString(const QString& section, const QString& key, const QString& defaultValue) const {
    const Line* l = findLine(section, key);
    // The default is for a missing key only: an entry written "key=" gives an empty string.
    return l ? l->value : defaultValue;
}

int IniFile::ReadInteger(const QString& section, const QString& key, int defaultValue) const {
    const Line* l = findLine(section, key);
    if (!l) return defaultValue;
    bool ok = false;
    const int v = l->value.toInt(&ok);
    // Text that is not entirely a number, or does not fit an int, gives the default, as a missing
    // key does.
    return ok ? v : defaultValue;
}

bool IniFile::ReadBool(const QString& section, const QString& key, bool defaultValue) const {
    // 0 is false and any other integer is true. Words such as "true" are not numbers and so give
    // the default.
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void IniFile::WriteString(const QString& section, const QString& key, const QString& value) {
    // All three checks come before the first change, so a refused call leaves both memory and file
    // as they were.
    checkSectionName(section);
    checkKey(key);
    checkValue(key, value);
    Section& s = ensureSection(section);
    bool found = false;
    for (auto& l : s.lines) {
        if (!l.key.isEmpty() && sameName(l.key, key)) {
            l.value = value;
            // From now on the line is rebuilt from key and value: "Port = 1" set to 2 becomes
            // "Port=2". The key keeps the spelling of the file, not that of the caller.
            l.verbatim = false;
            found = true;
            break;
        }
    }
    if (!found) {
        // After the section's last entry, before its trailing blank lines.
        auto pos = s.lines.end();
        // Comments stop the walk because their raw text is not blank. The key must be tested too:
        // an entry added earlier has no raw text and would otherwise pass for a blank line.
        while (pos != s.lines.begin() && std::prev(pos)->key.isEmpty() &&
               std::prev(pos)->raw.trimmed().isEmpty())
            --pos;
        s.lines.insert(pos, Line{key, value, QString(), false});
    }
    Save();
}

void IniFile::WriteInteger(const QString& section, const QString& key, int value) {
    WriteString(section, key, QString::number(value));
}

void IniFile::WriteBool(const QString& section, const QString& key, bool value) {
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniFile::DeleteKey(const QString& section, const QString& key) {
    Section* s = findSection(section);
    if (!s) return;
    const auto before = s->lines.size();
    // Removes every entry with this key in the section, not just the first. The size comparison
    // avoids rewriting the file, or creating it, when nothing matched.
    std::erase_if(s->lines, [&](const Line& l) { return !l.key.isEmpty() && sameName(l.key, key); });
    if (s->lines.size() != before) Save();
}

void IniFile::EraseSection(const QString& section) {
    const auto before = sections_.size();
    // Removes all sections with this name together with their comments. The part before the first
    // header has no header flag and stays.
    std::erase_if(sections_, [&](const Section& s) { return s.header && sameName(s.name, section); });
    if (sections_.size() != before) Save();
}

void IniFile::AddSection(const QString& section) {
    if (findSection(section)) return;
    ensureSection(section);
    Save();
}

QByteArray IniFile::serialize() const {
    QString out;
    for (const auto& s : sections_) {
        if (s.header) out += QLatin1Char('[') + s.name + QLatin1String("]\n");
        for (const auto& l : s.lines) {
            // Untouched lines go out as read; the others pass through encodeValue(), the
            // counterpart of decodeValue(). Headers are rebuilt from the name, and line ends are
            // always "\n", even if the file had "\r\n".
            if (l.verbatim)
                out += l.raw;
            else
                out += l.key + QLatin1Char('=') + encodeValue(l.value);
            out += QLatin1Char('\n');
        }
    }
    return out.toUtf8();
}

void IniFile::Save() const {
    writeFileAtomically(path_, serialize(), ownerOnly_);
}

// Writes a temporary file next to the target, then renames it over the target. Being in the same
// folder keeps both on one file system, where rename replaces the file in one step: a reader sees
// the old contents or the new, not a half-written file.
void writeFileAtomically(const QString& path, const QByteArray& data, bool ownerOnly) {
    static std::atomic<unsigned> counter{0};
    const QFileInfo info(path);
    const QString dir = info.absolutePath();
    if (!QDir().mkpath(dir))
        throw ConfigError(QStringLiteral("Création impossible du dossier \"%1\"").arg(dir));

    // An ordinary file that exists keeps its rights, so 0640 stays 0640. A secret gets 0600
    // whatever it had before.
    mode_t mode = ownerOnly ? 0600 : 0644;
    struct stat st {};
    const QByteArray target = QFile::encodeName(info.absoluteFilePath());
    const bool existed = ::stat(target.constData(), &st) == 0;
    if (existed && !ownerOnly) mode = st.st_mode & 0777;

    // The process id separates processes and the counter separates calls within one; O_EXCL then
    // refuses a name that is already taken.
    const QByteArray tmp =
        target + ".tmp-" + QByteArray::number(::getpid()) + "-" + QByteArray::number(++counter);
    // A secret is created 0600 at once, so there is no moment before fchmod when others could open
    // it.
    const int fd = ::open(tmp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, ownerOnly ? 0600 : 0666);
    if (fd < 0)
        throw ConfigError(
            QStringLiteral("Ecriture impossible du fichier \"%1\" : %2").arg(path, systemError()));
    auto fail = [&](const QString& what) {
        // The message is taken first because close and unlink may overwrite errno. The lambda
        // always throws, so nothing after a call to it runs.
        const QString err = systemError();
        ::close(fd);
        ::unlink(tmp.constData());
        throw ConfigError(QStringLiteral("%1 \"%2\" : %3").arg(what, path, err));
    };
    // Without a previous file the umask decides, except for secrets, which are always the owner's only.
    if ((existed || ownerOnly) && ::fchmod(fd, mode) != 0)
        fail(QStringLiteral("Droits impossibles à fixer sur"));
    const char* p = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        // write may accept fewer bytes than asked, hence the loop, and one interrupted by a signal
        // before writing anything is simply repeated.
        const ssize_t n = ::write(fd, p, static_cast<size_t>(left));
        if (n < 0) {
            if (errno == EINTR) continue;
            fail(QStringLiteral("Ecriture impossible du fichier"));
        }
        p += n;
        left -= n;
    }
    // Must come before the rename: otherwise a power cut could leave the final name on a file
    // whose data never reached the disk.
    if (::fsync(fd) != 0) fail(QStringLiteral("Ecriture impossible du fichier"));
    // Not handled through `fail`, which would close the descriptor a second time.
    if (::close(fd) != 0) {
        const QString err = systemError();
        ::unlink(tmp.constData());
        throw ConfigError(QStringLiteral("Ecriture impossible du fichier \"%1\" : %2").arg(path, err));
    }
    if (::rename(tmp.constData(), target.constData()) != 0) {
        const QString err = systemError();
        ::unlink(tmp.constData());
        throw ConfigError(QStringLiteral("Ecriture impossible du fichier \"%1\" : %2").arg(path, err));
    }
}

QString systemConfigDir() {
    const QByteArray env = qgetenv("QOR_SYSTEM_CONFIG_DIR");
    // A variable that is set but empty counts as not set.
    return env.isEmpty() ? QStringLiteral("/etc/qor") : QFile::decodeName(env);
}

QString userConfigDir() {
    const QByteArray xdg = qgetenv("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored, as the result would depend on the current folder;
    // ~/.config is used in its place.
    if (!xdg.isEmpty() && QDir::isAbsolutePath(QFile::decodeName(xdg)))
        return QFile::decodeName(xdg) + QStringLiteral("/qor");
    return QDir::homePath() + QStringLiteral("/.config/qor");
}

}  // namespace qor::config
