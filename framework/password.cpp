#include "framework/password.h"

#include <sodium.h>

#include <QByteArray>

#include "framework/exceptions.h"

namespace qor {

namespace {

void initSodium() {
    // Idempotent and thread-safe; -1 only when the library cannot work at all.
    if (sodium_init() < 0) throw EQorError(QStringLiteral("Bibliothèque de chiffrement indisponible"));
}

}  // namespace

bool MotDePasseTropLong(const QString& typed) { return typed.trimmed().size() > kLongueurMaxMotDePasse; }

QString NormalizePassword(const QString& typed) {
    return typed.trimmed().toUpper();
}

QString HashPassword(const QString& typed) {
    initSodium();
    const QByteArray plain = NormalizePassword(typed).toUtf8();
    char out[crypto_pwhash_STRBYTES];
    // Interactive costs: a login waits a fraction of a second; enough to make guessing slow.
    if (crypto_pwhash_str(out, plain.constData(), static_cast<unsigned long long>(plain.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw EQorError(QStringLiteral("Calcul de l'empreinte du mot de passe impossible"));
    return QString::fromLatin1(out);
}

bool CheckPassword(const QString& typed, const QString& stored) {
    initSodium();
    const QByteArray hash = stored.trimmed().toLatin1();
    if (hash.isEmpty() || hash.size() >= static_cast<int>(crypto_pwhash_STRBYTES)) return false;
    const QByteArray plain = NormalizePassword(typed).toUtf8();
    return crypto_pwhash_str_verify(hash.constData(), plain.constData(),
                                    static_cast<unsigned long long>(plain.size())) == 0;
}

}  // namespace qor
