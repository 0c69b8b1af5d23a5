#include "platform/zip/zip_archive.h"

#include <zip.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cstdlib>
#include <cstring>

namespace qor::zip {
namespace {

QString shown(const QString& path) {
    return QDir::toNativeSeparators(path);
}

zip_uint16_t methodOf(ZipEncryption e) {
    switch (e) {
        case ZipEncryption::None:
            return ZIP_EM_NONE;
        case ZipEncryption::Traditional:
            return ZIP_EM_TRAD_PKWARE;
        case ZipEncryption::Aes128:
            return ZIP_EM_AES_128;
        case ZipEncryption::Aes192:
            return ZIP_EM_AES_192;
        case ZipEncryption::Aes256:
            return ZIP_EM_AES_256;
    }
    return ZIP_EM_NONE;
}

ZipEncryption encryptionOf(zip_uint16_t method) {
    switch (method) {
        case ZIP_EM_NONE:
            return ZipEncryption::None;
        case ZIP_EM_TRAD_PKWARE:
            return ZipEncryption::Traditional;
        case ZIP_EM_AES_128:
            return ZipEncryption::Aes128;
        case ZIP_EM_AES_192:
            return ZipEncryption::Aes192;
        default:
            return ZipEncryption::Aes256;
    }
}

bool isPasswordError(int code) {
    return code == ZIP_ER_WRONGPASSWD || code == ZIP_ER_NOPASSWD;
}

QString existingNoCase(const QDir& dir, const QString& name) {
    if (QFileInfo(dir.filePath(name)).exists()) return dir.filePath(name);
    for (const QString& e : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (e.compare(name, Qt::CaseInsensitive) == 0) return dir.filePath(e);
    return dir.filePath(name);
}

}  // namespace

bool IsBareFileName(const QString& name) {
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return false;
    for (QChar c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.unicode() < 0x20)
            return false;
    return true;
}

std::unique_ptr<ZipArchive> ZipArchive::Open(const QString& path, Mode mode) {
    int flags = 0;
    switch (mode) {
        case Mode::Read:
            flags = ZIP_RDONLY | ZIP_CHECKCONS;
            break;
        case Mode::Create:
            flags = ZIP_CREATE | ZIP_TRUNCATE;
            break;
        case Mode::Update:
            flags = ZIP_CHECKCONS;
            break;
    }
    int code = 0;
    ::zip* za = zip_open(QFile::encodeName(path).constData(), flags, &code);
    if (!za) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        const QString why = QString::fromUtf8(zip_error_strerror(&error));
        zip_error_fini(&error);
        throw ZipError(QStringLiteral("Ouverture de l'archive %1 impossible : %2").arg(shown(path), why));
    }
    return std::unique_ptr<ZipArchive>(new ZipArchive(za, path));
}

ZipArchive::~ZipArchive() {
    if (za_) zip_discard(za_);
}

void ZipArchive::raise(const QString& what) const {
    zip_error_t* error = zip_get_error(za_);
    const QString why = QString::fromUtf8(zip_error_strerror(error));
    if (isPasswordError(zip_error_code_zip(error)))
        throw ZipPasswordError(QStringLiteral("Mot de passe incorrect pour l'archive %1.").arg(shown(path_)));
    throw ZipError(QStringLiteral("%1 (%2) : %3").arg(what, shown(path_), why));
}

std::vector<ZipEntryInfo> ZipArchive::Entries() const {
    std::vector<ZipEntryInfo> out;
    const zip_int64_t n = zip_get_num_entries(za_, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(za_, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS, &st) != 0)
            continue;  // deleted
        ZipEntryInfo e;
        e.name = QString::fromUtf8(st.name);
        e.size = static_cast<qint64>(st.size);
        e.compressedSize = static_cast<qint64>(st.comp_size);
        e.modified = QDateTime::fromSecsSinceEpoch(st.mtime);
        e.encryption = encryptionOf(st.encryption_method);
        zip_uint32_t length = 0;
        const char* c = zip_file_get_comment(za_, static_cast<zip_uint64_t>(i), &length, ZIP_FL_ENC_GUESS);
        if (c) e.comment = QString::fromUtf8(c, static_cast<qsizetype>(length));
        out.push_back(std::move(e));
    }
    return out;
}

int ZipArchive::IndexOf(const QString& name) const {
    const QByteArray utf8 = name.toUtf8();
    const zip_int64_t exact = zip_name_locate(za_, utf8.constData(), ZIP_FL_ENC_GUESS);
    if (exact >= 0) return static_cast<int>(exact);
    const zip_int64_t anyCase = zip_name_locate(za_, utf8.constData(), ZIP_FL_ENC_GUESS | ZIP_FL_NOCASE);
    return anyCase >= 0 ? static_cast<int>(anyCase) : -1;
}

int ZipArchive::requireIndex(const QString& name) const {
    const int i = IndexOf(name);
    if (i < 0)
        throw ZipError(QStringLiteral("L'archive %1 ne contient pas le fichier %2.").arg(shown(path_), name));
    return i;
}

QByteArray ZipArchive::Read(const QString& name, const QByteArray& password) const {
    const auto index = static_cast<zip_uint64_t>(requireIndex(name));
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(za_, index, 0, &st) != 0) raise(QStringLiteral("Lecture de %1 impossible").arg(name));
    const bool encrypted = st.encryption_method != ZIP_EM_NONE;
    zip_file_t* file = encrypted ? zip_fopen_index_encrypted(
                                       za_, index, 0, password.isEmpty() ? nullptr : password.constData())
                                 : zip_fopen_index(za_, index, 0);
    if (!file) raise(QStringLiteral("Lecture de %1 impossible").arg(name));
    QByteArray data;
    if (st.valid & ZIP_STAT_SIZE) data.reserve(static_cast<qsizetype>(st.size));
    char buffer[65536];
    for (;;) {
        const zip_int64_t got = zip_fread(file, buffer, sizeof buffer);
        if (got < 0) {
            zip_error_t* error = zip_file_get_error(file);
            const int code = zip_error_code_zip(error);
            const QString why = QString::fromUtf8(zip_error_strerror(error));
            zip_fclose(file);
            // With the traditional scheme a wrong password can pass the one-byte check and only
            // show as a bad checksum or as data the decompressor cannot read.
            if (isPasswordError(code) || (encrypted && (code == ZIP_ER_CRC || code == ZIP_ER_ZLIB)))
                throw ZipPasswordError(
                    QStringLiteral("Mot de passe incorrect pour l'archive %1.").arg(shown(path_)));
            throw ZipError(QStringLiteral("Lecture de %1 dans l'archive %2 impossible : %3")
                               .arg(name, shown(path_), why));
        }
        if (got == 0) break;
        data.append(buffer, static_cast<qsizetype>(got));
    }
    zip_fclose(file);
    return data;
}

void ZipArchive::AddData(const QString& name, const QByteArray& data, const ZipWriteOptions& options) {
    if (name.isEmpty())
        throw ZipError(QStringLiteral("Nom d'entrée vide pour l'archive %1.").arg(shown(path_)));
    void* copy = std::malloc(static_cast<size_t>(std::max<qsizetype>(data.size(), 1)));
    if (!copy) throw std::bad_alloc();
    std::memcpy(copy, data.constData(), static_cast<size_t>(data.size()));
    zip_source_t* source = zip_source_buffer(za_, copy, static_cast<zip_uint64_t>(data.size()), 1);
    if (!source) {
        std::free(copy);
        raise(QStringLiteral("Ajout de %1 impossible").arg(name));
    }
    const int existing = IndexOf(name);
    zip_int64_t index = -1;
    if (existing >= 0) {
        index = existing;
        if (zip_file_replace(za_, static_cast<zip_uint64_t>(existing), source, 0) != 0) {
            zip_source_free(source);
            raise(QStringLiteral("Remplacement de %1 impossible").arg(name));
        }
    } else {
        index = zip_file_add(za_, name.toUtf8().constData(), source, ZIP_FL_ENC_GUESS);
        if (index < 0) {
            zip_source_free(source);
            raise(QStringLiteral("Ajout de %1 impossible").arg(name));
        }
    }
    const auto i = static_cast<zip_uint64_t>(index);
    const int level = std::clamp(options.compressionLevel, 1, 9);
    if (zip_set_file_compression(za_, i, ZIP_CM_DEFLATE, static_cast<zip_uint32_t>(level)) != 0)
        raise(QStringLiteral("Compression de %1 impossible").arg(name));
    if (options.encryption != ZipEncryption::None) {
        const zip_uint16_t method = methodOf(options.encryption);
        if (!zip_encryption_method_supported(method, 1))
            throw ZipError(
                QStringLiteral("Méthode de chiffrement non disponible pour l'archive %1.").arg(shown(path_)));
        if (options.password.isEmpty())
            throw ZipPasswordError(QStringLiteral("Mot de passe manquant pour chiffrer %1.").arg(name));
        if (zip_file_set_encryption(za_, i, method, options.password.constData()) != 0)
            raise(QStringLiteral("Chiffrement de %1 impossible").arg(name));
    }
    if (!options.comment.isEmpty()) SetEntryComment(name, options.comment);
}

void ZipArchive::AddFile(const QString& name, const QString& sourcePath, const ZipWriteOptions& options) {
    QFile file(sourcePath);
    if (!file.open(QIODevice::ReadOnly))
        throw ZipError(QStringLiteral("Lecture du fichier %1 impossible : %2")
                           .arg(shown(sourcePath), file.errorString()));
    AddData(name, file.readAll(), options);
    const QDateTime modified = QFileInfo(sourcePath).lastModified();
    if (modified.isValid())
        zip_file_set_mtime(za_, static_cast<zip_uint64_t>(requireIndex(name)),
                           static_cast<time_t>(modified.toSecsSinceEpoch()), 0);
}

void ZipArchive::Remove(const QString& name) {
    if (zip_delete(za_, static_cast<zip_uint64_t>(requireIndex(name))) != 0)
        raise(QStringLiteral("Suppression de %1 impossible").arg(name));
}

void ZipArchive::SetEntryComment(const QString& name, const QString& comment) {
    const QByteArray c = comment.toUtf8();
    if (zip_file_set_comment(za_, static_cast<zip_uint64_t>(requireIndex(name)),
                             c.isEmpty() ? nullptr : c.constData(), static_cast<zip_uint16_t>(c.size()),
                             ZIP_FL_ENC_GUESS) != 0)
        raise(QStringLiteral("Commentaire de %1 impossible").arg(name));
}

QString ZipArchive::EntryComment(const QString& name) const {
    zip_uint32_t length = 0;
    const char* c =
        zip_file_get_comment(za_, static_cast<zip_uint64_t>(requireIndex(name)), &length, ZIP_FL_ENC_GUESS);
    return c ? QString::fromUtf8(c, static_cast<qsizetype>(length)) : QString();
}

void ZipArchive::SetArchiveComment(const QString& comment) {
    const QByteArray c = comment.toUtf8();
    if (zip_set_archive_comment(za_, c.isEmpty() ? nullptr : c.constData(),
                                static_cast<zip_uint16_t>(c.size())) != 0)
        raise(QStringLiteral("Commentaire de l'archive impossible"));
}

QString ZipArchive::ArchiveComment() const {
    int length = 0;
    const char* c = zip_get_archive_comment(za_, &length, ZIP_FL_ENC_GUESS);
    return c ? QString::fromUtf8(c, length) : QString();
}

void ZipArchive::Commit() {
    if (zip_get_num_entries(za_, 0) == 0)
        throw ZipError(QStringLiteral("L'archive %1 ne contiendrait aucun fichier.").arg(shown(path_)));
    if (zip_close(za_) != 0) raise(QStringLiteral("Écriture de l'archive impossible"));
    za_ = nullptr;
}

void ZipFiles(const QString& zipPath, const QString& folder, const QStringList& files,
              const ZipWriteOptions& options) {
    auto archive = ZipArchive::Open(zipPath, ZipArchive::Mode::Create);
    const QDir dir(folder);
    for (const QString& f : files) {
        if (!IsBareFileName(f))
            throw ZipError(QStringLiteral("Nom de fichier refusé dans une archive : « %1 ».").arg(f));
        archive->AddFile(f, existingNoCase(dir, f), options);
    }
    archive->Commit();
}

QStringList ExtractFiles(const QString& zipPath, const QString& targetFolder, const QByteArray& password,
                         const QStringList& expected) {
    auto archive = ZipArchive::Open(zipPath, ZipArchive::Mode::Read);
    const std::vector<ZipEntryInfo> entries = archive->Entries();
    // Every name is checked before anything is written.
    for (size_t i = 0; i < entries.size(); ++i) {
        if (!IsBareFileName(entries[i].name))
            throw ZipError(QStringLiteral("L'archive %1 contient une entrée refusée : « %2 » "
                                          "(seuls des noms de fichiers simples sont admis).")
                               .arg(shown(zipPath), entries[i].name));
        for (size_t j = 0; j < i; ++j)
            if (entries[j].name.compare(entries[i].name, Qt::CaseInsensitive) == 0)
                throw ZipError(QStringLiteral("L'archive %1 contient deux fois le fichier %2.")
                                   .arg(shown(zipPath), entries[i].name));
    }
    const QDir dir(targetFolder);
    if (!dir.exists()) throw ZipError(QStringLiteral("Dossier introuvable : %1").arg(shown(targetFolder)));
    std::vector<std::unique_ptr<QSaveFile>> pending;
    QStringList written;
    for (const ZipEntryInfo& e : entries) {
        if (!expected.isEmpty() && !expected.contains(e.name, Qt::CaseInsensitive)) continue;
        const QByteArray data = archive->Read(e.name, password);
        const QString target = existingNoCase(dir, e.name);
        auto file = std::make_unique<QSaveFile>(target);
        if (!file->open(QIODevice::WriteOnly) || file->write(data) != data.size())
            throw ZipError(QStringLiteral("Écriture du fichier %1 impossible : %2")
                               .arg(shown(target), file->errorString()));
        pending.push_back(std::move(file));
        written << target;
    }
    for (auto& file : pending)
        if (!file->commit())
            throw ZipError(QStringLiteral("Écriture du fichier %1 impossible : %2")
                               .arg(shown(file->fileName()), file->errorString()));
    return written;
}

}  // namespace qor::zip
