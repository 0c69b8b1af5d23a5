#pragma once
// Where the installer finds the workstation: one installation root ("/" on a real workstation, a
// throw-away folder in the tests) under which every system path lies; the registry, kept as keys of
// the installation's ini-format store (HKLM) and of the user's (HKCU); and the units, the drive
// letters the installer's files speak of, each mapped to a folder: the local file systems from C:
// on, then the nfs and cifs mounts of /proc/self/mountinfo from F: on at the earliest (then A:, B:).
#include <QString>
#include <QStringList>
#include <vector>

#include "quentar/base/tools.h"

namespace qor::quentar {

// The unit types of the installer's dialogs: any, a local disk, a network unit.
enum TypeUnite { kUniteToutes = 0, kUniteLocale = 3, kUniteReseau = 4 };

struct Unite {
    QString lettre;  // "C:", "F:"
    TypeUnite type = kUniteLocale;
    QString dossier;  // the folder it is mapped to, below the installation root
    QString serveur;  // network units: the server, as the mount's source names it
    QString chemin;   // network units: the share and the rest, "\" separated ("tarsk", "data\tarsk")
};

class Installation {
  public:
    explicit Installation(QString racine = QStringLiteral("/"));
    const QString& Racine() const { return racine_; }
    // An absolute system path taken below the root.
    QString CheminSysteme(const QString& absolu) const;

    // Registry strings. HKLM is the installation's store, HKCU the user's; other roots hold nothing.
    bool LireRegistre(const QString& racine, const QString& cle, const QString& valeur, QString& resultat) const;
    // False when the root cannot be written or the store cannot be saved.
    bool EcrireRegistre(const QString& racine, const QString& cle, const QString& valeur, const QString& texte) const;
    // Removes one value of a key (the key opened without being created); false when it was not there.
    bool SupprimerValeurRegistre(const QString& racine, const QString& cle, const QString& valeur) const;
    // Removes a key with its values and sub-keys; false when it could not be removed.
    bool SupprimerCleRegistre(const QString& racine, const QString& cle) const;
    LecteurRegistre Registre() const;
    QString MagasinMachine() const;
    QString MagasinUtilisateur() const;
    // The store of a root ("HKLM", "HKCU"); empty for a root that holds nothing.
    QString Magasin(const QString& racine) const;

    // The units, read again from the mount table at each call (a mount may come or go).
    std::vector<Unite> Unites() const;
    // The drive letters of that type (kUniteToutes: every one), and when a server is given only
    // those whose server form names it (compared after MajSansAccent).
    QStringList ListerLecteurs(TypeUnite type, const QString& serveur = {}) const;
    // A path "F:\a\b" as its network name "\\server\share\a\b"; a bare "F:" without final "\"; a
    // local path unchanged.
    QString CheminUNC(const QString& chemin) const;
    // The server form "server:share:\rest" (bare unit: "server:share:"); a local path as CheminUNC.
    QString FormeServeur(const QString& chemin) const;
    // The folder a unit path "F:\a\b" stands for; empty for an unknown unit or a path that could
    // leave its unit ("..", a second drive, or a symbolic link on the way whose target lies outside
    // the unit's folder, or a link that leads nowhere). Every file the installer reads, writes,
    // copies or removes on a unit is named through it.
    QString Resoudre(const QString& chemin) const;

  private:
    QString racine_;
    static bool estReseau(const QString& type);
    static bool estLocal(const QString& type);
};

// The program a catalogue or a package names, as the folder it lies in: a bare relative name is taken
// in the first of `dossiers`; a unit path ("C:\x\setup") is resolved below the root. Empty when it
// does not lie inside one of `dossiers` once links and ".." are resolved, or when someone other than
// its owner may change it (the program or its folder): such a program is never run.
QString ProgrammePermis(const Installation& installation, const QString& programme, const QStringList& dossiers,
                        QString* raison = nullptr);

// Whether the local path `chemin` (existing or not) stays in `dossier` (or is it) once every symbolic
// link on both is followed; false when a link on the way leads nowhere.
bool ResteSous(const QString& chemin, const QString& dossier);

// The server part of a network path: the leading "\\" removed, up to the next "\".
QString ServeurUNC(const QString& chemin);
bool EstLecteur(const QString& texte);

}  // namespace qor::quentar
