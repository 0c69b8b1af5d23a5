#pragma once
// The uninstall archives: a zip whose files are stored under folders of the archive ("Docs/x.txt"),
// added, replaced, extracted one by one or by folder. Stored names are checked both ways: an entry
// named with "..", an absolute name or a drive, or one that is a link or a folder, is refused and
// nothing is ever written outside the folder extracted to.
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

#include "platform/zip/zip_archive.h"

namespace qor::quentar {

class TConteneurZip {
  public:
    // The work folder, private to this container, is made under `dossierTemporaire` and removed
    // with everything in it when the container goes.
    explicit TConteneurZip(const QString& dossierTemporaire);
    ~TConteneurZip();
    TConteneurZip(const TConteneurZip&) = delete;
    TConteneurZip& operator=(const TConteneurZip&) = delete;

    // Opens the archive, creating it when it does not exist; false with "Fichier ZIP non valide".
    bool Ouvrir(const QString& fichierZip);
    // Closes without saving; an archive holding nothing leaves no file.
    void Fermer();
    void DefinirDossier(const QString& dossier);
    const QString& Dossier() const { return dossier_; }
    int Chercher(const QString& nom) const;
    QStringList Noms() const;
    // Into the work folder: the extracted file's path, or empty and false with Erreur().
    QString Extraire(const QString& nom);
    // Every file stored right under `dossierArchive`, under its bare name in `cible`.
    bool ExtraireTout(const QString& cible, const QString& dossierArchive);
    // Stores the file under the archive folder (the current one when none is given), replacing a
    // copy already there.
    bool Ajouter(const QString& fichier);
    bool AjouterListe(const QStringList& fichiers);
    // Writes the archive whole; false with Erreur() (a full disk included).
    bool Enregistrer();
    const QString& Erreur() const { return erreur_; }
    const QString& DossierTravail() const { return travail_; }

  private:
    std::unique_ptr<zip::ZipArchive> zip_;
    QString fichier_;
    QString travail_;
    QString dossier_;
    QString erreur_;
    bool echec(const QString& m) {
        erreur_ = m;
        return false;
    }
    bool nomSur(const QString& nom, QString* relatif) const;
    // The archive's entries, read once and kept in step with what this container adds and removes:
    // reading them again for each name made an archive of n files cost n² reads.
    mutable std::optional<std::vector<zip::ZipEntryInfo>> entrees_;
    const std::vector<zip::ZipEntryInfo>& entrees() const;
    void oublier(const QString& nom);
};

}  // namespace qor::quentar
