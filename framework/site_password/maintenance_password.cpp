#include "framework/site_password/maintenance_password.h"

#include <QFileInfo>

#include "platform/config/ini_file.h"

namespace qor {

QString LireMotDePasseMaintenance(const QString& chemin) {
    QString raison;
    return LireMotDePasseMaintenance(chemin, raison);
}

QString LireMotDePasseMaintenance(const QString& chemin, QString& raison) {
    raison.clear();
    if (chemin.trimmed().isEmpty()) {
        raison = QStringLiteral("Aucun fichier de mot de passe de maintenance n'est indiqué.");
        return kErreur;
    }
    const QFileInfo info(chemin);
    if (!info.exists()) {
        raison =
            QStringLiteral("Le fichier de mot de passe de maintenance \"%1\" est introuvable.").arg(chemin);
        return kErreur;
    }
    if (!info.isFile()) {
        raison = QStringLiteral("\"%1\" n'est pas un fichier de mot de passe de maintenance.").arg(chemin);
        return kErreur;
    }
    try {
        // Refuses a file that anyone but its owner may read or write: a secret others could read is
        // no longer one, and one others could write would let them choose the account's password.
        const auto ini = config::IniFile::OpenSecret(chemin);
        const QString mdp = ini.ReadString(QStringLiteral("MAINTENANCE"), QStringLiteral("MOT_DE_PASSE"));
        if (mdp.isEmpty()) {
            raison = QStringLiteral(
                         "Le fichier \"%1\" ne contient pas de mot de passe de maintenance "
                         "(section MAINTENANCE, clé MOT_DE_PASSE).")
                         .arg(chemin);
            return kErreur;
        }
        return mdp;
    } catch (const config::ConfigError& e) {
        raison = e.text();
    } catch (const std::exception&) {
        raison = QStringLiteral("Lecture impossible du fichier \"%1\".").arg(chemin);
    }
    return kErreur;
}

}  // namespace qor
