#pragma once
// The removal of an installed package, from what its installation kept in its uninstall zip: the
// package's description file, the list of its databases and InterBase users, the uninstall programs
// its components left and its before- and after-removal commands. A removal that stops on an error or
// a "No" leaves the zip, so that the package is still listed and can be removed later; only a complete
// removal deletes it.
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "quentar/base/installation.h"
#include "quentar/base/param_install.h"
#include "quentar/base/zip_container.h"
#include "quentar/catalogue/catalogue.h"

namespace qor::quentar::removal {

// One installed package, as its zip describes it.
struct TFichierZip {
    QString chemin;   // the zip
    QString nom;      // "Nom" of its stored description file
    QString libelle;  // the kind's zip name, else the application's, else its display name
    QStringList avant, apres;  // the before- and after-removal commands
    QString dossier;  // the zip's folder named like the package
};

// What a removal asks or tells.
struct Boites {
    std::function<void(const QString&)> erreur;
    std::function<bool(const QString&)> question;       // confirmation, Yes/No
    std::function<bool(const QString&)> avertissement;  // warning, Yes/No
    // "Choix du type de désinstallation": 0 cancelled, 1 the package's own program, 2 complete removal.
    std::function<int(const QString& descriptionProgramme)> choisirType;
};

// The InterBase side of a removal, given by the InterBase tools: the deletion of a user (a failure is
// shown by the tools and the removal goes on) and the backup base's deactivation (errors ignored).
struct OutilsInterBase {
    std::function<void(const TParamInstall&, const QString& utilisateur)> supprimerUtilisateur;
    std::function<void(const TParamInstall&, const QString& base)> desactiverBase;
};

class TUnInstalleur {
  public:
    // `param`: the installer's parameter set (may be null: nothing can be listed); `catalogue`: the
    // catalogue's folder, whose programs a package's commands may also name.
    TUnInstalleur(const Installation& installation, TParamInstall* param, catalogue::TypeInstall type, Boites boites,
                  QString catalogue = {});
    // Removes the Windows uninstall entry when no install kind is recorded any more.
    ~TUnInstalleur();

    bool Lister();
    int Trouver(const QString& nom) const;
    bool Retirer(int index);

    std::vector<TFichierZip> paquets;
    OutilsInterBase interbase;
    // A client's package whose kept parameter file is gone: the drive of the network's parameter
    // file, found as the wizard finds it (empty: none).
    std::function<QString()> uniteReseau;

  private:
    const Installation& inst_;
    TParamInstall* param_;
    catalogue::TypeInstall type_;
    Boites boites_;
    QString catalogue_;

    bool retirer(const TFichierZip& paquet);
    std::unique_ptr<TParamInstall> parametresPaquet(TConteneurZip& zip, bool& echec);
};

// Offered when a selection needs an older package removed: true when the removal was started (the
// selection goes on, whatever its outcome), false when the user declined it or it could not start.
bool RetirerAncienPaquet(TUnInstalleur& u, TParamInstall* param, const QString& nomLongAppli, const QString& paquet,
                         const Boites& boites);

}  // namespace qor::quentar::removal
