#pragma once
// The maintenance account's password. Each installation gives the account "KlvInst" a random password
// of its own, kept in an owner-only ini file (the installation settings name it): section "MAINTENANCE",
// key "MOT_DE_PASSE". Nothing derives it; nothing but this file holds it. Never log the result.
#include <QString>

#include "framework/site_password/site_password.h"

namespace qor {

// The password kept in the secret file at `chemin`, or "ERREUR" (kErreur) when the path is empty, the
// file is missing, is not a readable file, lets its group or others read or write it, or holds no
// value (or a blank one) for the key. Never raises.
QString LireMotDePasseMaintenance(const QString& chemin);

// The same, and when the result is "ERREUR", `raison` receives why, in French, for the log or a
// message: it names the file, never its content. Cleared on success.
QString LireMotDePasseMaintenance(const QString& chemin, QString& raison);

}  // namespace qor
