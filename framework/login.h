#pragma once
// The login: whether any user and any agency exist, the check of a name and password against the
// users and their rights in the running program's module, the OK step of the login dialog, and the
// hiding of the main-window actions that the current profile does not grant.
#include <QString>
#include <QStringList>
#include <functional>

class QObject;

namespace qor {

class TdmMain;

// True when UTILISATEURS holds a row. A database error is logged and counts as no user.
bool ExisteUtilisateurs();
// True when AGENCES holds a row. A database error is logged and counts as no agency.
bool ExisteAgence();

// True when the name and password belong to a user who has rights in the running program's module:
// the name and password are trimmed and upper-cased (letter case never matters), the name is
// compared with the upper-cased NOM, the password with the stored hash. True installs a new current
// user (no profile yet) with the name as typed. Database errors go to the caller.
bool VerifUtilisateur(const QString& nom, const QString& motDePasse);

// What the OK button of the login dialog decided.
enum class LoginOutcome {
    Accepted,  // the dialog closes with OK
    Refused,   // wrong name or password, or no access to the module this year: the dialog stays open
    NoAgency,  // no accounting agency: the dialog closes with the cancel result (the program ends)
    Error,     // the check failed: the dialog stays open
};

// The OK step of the login dialog: the agency check (not in the budget program), the user check,
// the warnings and log entries. On acceptance with `keepUser`, the typed name is handed to
// `saveLastUser` (the per-user ini file by default).
LoginOutcome ValiderConnexion(const QString& nom, const QString& motDePasse, bool keepUser,
                              const std::function<void(const QString&)>& saveLastUser = {});

// The warning the login dialog shows when it opens without any user defined; empty otherwise.
QString AvertissementSansUtilisateur();

// Names of the menu lines of the running program's module that the profile does not grant and whose
// TOUJOURS_ACCES is set and is not "O", trailing blanks removed. A line whose TOUJOURS_ACCES is null is
// not among them: it stays visible, and its window, opened at fmNone, closes at once.
QStringList LignesMenuNonAccordees(int profilId);

// Hides the actions of the main window that the current profile does not grant (action names
// compared without regard to case). A failure is logged and raised again.
void ConstruireMenuProfil(QObject& form);
// The same decision for a main window that computes its menus by rules: the names of the actions the
// current profile does not grant (trailing blanks removed); a failure is logged as the one above and
// raised.
QStringList ConstruireMenuProfil();

}  // namespace qor
