#pragma once
// The installer's small text, size and path functions, and the expansion of the "{reg:...}" and
// "{%name%}" expressions of its catalogue files. Nothing here raises.
#include <QString>
#include <QStringList>
#include <functional>

#include "platform/text/versions.h"

namespace qor::quentar {

// Upper-cased, with the accented small letters of the installer's files folded (à â ä → A, ç → C,
// è é ê ë → E, î ï → I, ô ö → O, ù û ü → U); other letters by the ASCII rule only; same length.
QString MajSansAccent(const QString& texte);
// Empty or only spaces (a tab is not a space).
bool EstVide(const QString& texte);
bool EstNumerique(const QString& texte);
// Every occurrence replaced, left to right, without re-reading what was inserted; without case,
// both sides are compared after MajSansAccent.
QString Remplacer(const QString& texte, const QString& cherche, const QString& remplacement, bool casse);
// The trimmed part before the first separator; `texte` keeps the trimmed rest (empty without one).
QString Extraire(QString& texte, QChar separateur);
// n + " " + the text, each "@" becoming "s" for n >= 2 and removed otherwise.
QString Pluriel(qint64 n, const QString& texte);
// Fixed-point with a point as decimal mark.
QString ReelEnTexte(double x, int decimales);
// A size for people: "5.0 Ko", "0.98 Go"; empty past 900 To.
QString TailleEnClair(qint64 octets);
// The path with a final "\" unless empty or ending with "\" or ":".
QString AjouterSeparateur(const QString& chemin);

// Looks up a registry string: root ("HKLM", "HKCU", ...), key path and value name; false when the
// root, the key or the value does not exist.
using LecteurRegistre = std::function<bool(const QString& racine, const QString& cle, const QString& valeur,
                                           QString& resultat)>;
// Expands every "{reg:ROOT\key,value}" whose value exists; at the first that does not, the rest of
// the text stays as written. A value ending with the "\" or "/" that follows the expression loses one.
QString DevelopperRegistre(const QString& texte, const LecteurRegistre& registre);
// "{%name%}" becomes the environment variable (empty when unset).
QString DevelopperEnvironnement(const QString& texte);

// A relative path read from an installer file, checked so that it can never leave the folder it is
// taken under: "\" and "/" both separate; empty, absolute, drive-carrying or ".."-holding paths are
// refused (false). `resultat` gets the path with "/" separators.
bool CheminRelatifSur(const QString& chemin, QString& resultat);

// Starts a program with an argument list (never through a shell, so no argument is ever split or
// interpreted). Only a program named by an absolute path to an existing executable regular file is
// started. With `attendre`, waits for its end, letting the program's events run meanwhile unless
// `sansMessages`, and gives its exit code in `code`. False when it could not be started.
bool Executer(const QString& programme, const QStringList& arguments, bool attendre, bool sansMessages,
              int* code = nullptr);
// Executer with waiting: the exit code, -1 when it could not be started or did not end normally.
int ExecuterEtAttendre(const QString& programme, const QStringList& arguments, bool sansMessages = true);
// The same, the child's environment being this one with `environnement` ("NOM=valeur") added: how a
// secret reaches a child, never through its arguments, which every user of the machine can read.
int ExecuterEtAttendre(const QString& programme, const QStringList& arguments, const QStringList& environnement,
                       bool sansMessages);

// Executer with waiting, in `dossier` as the child's current folder: the exit code, -1 when it could
// not be started or did not end normally.
int ExecuterDansDossier(const QString& programme, const QStringList& arguments, const QString& dossier);
// Removes `dossier` and then its parents, up to `jusqua` excluded, as long as they hold nothing.
void SupprimerDossiersVides(const QString& dossier, const QString& jusqua);

// A line that may carry a command, as the logs, pages and windows show it: the word after "-pw" or
// "-pa" (any case; a quoted word whole) and the password of "CREERUTIL user password" are masked.
// Every line of a run goes through it, so a catalogue's command never writes a password in clear.
QString MasquerMotDePasse(const QString& ligne);

// Deletes the folder tree; a symbolic link inside is removed itself, never followed; a link given
// as the folder is removed, its target left alone. Always true: failures are ignored.
bool SupprimerDossier(const QString& dossier);
// A new private (0700) temporary folder named prefix + a unique part under `parent`; empty on failure.
QString CreerDossierTemporaire(const QString& parent, const QString& prefixe);

}  // namespace qor::quentar
