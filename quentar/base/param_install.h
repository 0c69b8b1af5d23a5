#pragma once
// The installer parameter file "Klv_Inst.ini" of a site: the site password source, the server
// machine, its InterBase folder and platform, the establishment codes, the server's network units
// with their local paths and the unit of each group of applications. Read with TFileINF, written
// line by line (CP1252, CRLF) whole or not at all. Reads and writes never raise: false and Erreur().
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "quentar/base/installation.h"

namespace qor::quentar {

class TParamInstall;

// One network unit of a parameter set.
struct TLecteurReseau {
    QString lettre;       // normalised, "F:"
    QString cheminLocal;  // the folder it maps on the server, possibly empty
};

struct TGroupeAppli {
    QString nom;
    QString nomLong;
    int ordre = -1;
    QString unite;  // its letter, empty for none
    QString NomAffiche() const { return nomLong.trimmed().isEmpty() ? nom : nomLong; }
};

// The file of a drive and the older location moved on first use.
QString CheminParametres(const QString& lecteur);
QString AncienCheminParametres(const QString& lecteur);

class TParamInstall {
  public:
    explicit TParamInstall(const Installation& installation) : inst_(&installation) {}

    bool Lire(const QString& chemin);
    bool LireDepuisUnite(const QString& lecteur);
    // Without a path the current one is kept.
    bool Ecrire(const QString& chemin = {});
    // The bytes Ecrire writes.
    QByteArray Contenu() const;

    QString CheminInterBase() const;
    // The letter of the file's drive when it is one of the set's units, else empty.
    QString UniteDuFichier() const;
    void OublierUnitesGroupes();
    // Where the uninstall archives of an install kind lie (0 server, 1 client, 2 standalone, 3
    // administrator): on the parameter file's drive for the server, on the recorded local disk
    // otherwise. False with an empty folder when that drive is unknown.
    bool DossierDesinstallation(int type, QString& dossier) const;

    // Units, by letter.
    int AjouterUnite(const QString& lettre);  // -1 for a blank letter
    const std::vector<TLecteurReseau>& Unites() const { return unites_; }
    TLecteurReseau* ChercherUnite(const QString& lettre);
    // Form 0 of a unit: its local path; else its letter without server; "/data/tarsk" on LINUX.
    QString CheminLocal(const TLecteurReseau& unite) const;
    // How the server names a path below the unit; raises std::runtime_error without a set.
    QString CheminServeur(const TLecteurReseau& unite, const QString& relatif) const;

    // Groups, by name.
    int AjouterGroupe(const QString& nom, const QString* nomLong, int ordre);
    TGroupeAppli* ChercherGroupe(const QString& nom);
    const std::vector<TGroupeAppli>& Groupes() const { return groupes_; }
    // Empty: no unit; blank: unchanged; else that unit (added when missing).
    void ChoisirUniteGroupe(TGroupeAppli& groupe, const QString& lettre);

    void AjouterCode(const QString& code);

    const Installation& installation() const { return *inst_; }

    QString chemin;      // the file last read or written; emptied by a failure
    QString erreur;
    QString sourceMdp;   // "SourceMDP", upper-cased
    QString serveur;     // "HostIBServer"
    QString dossierIB;   // "HostIBPath" as read
    QString plateforme = QStringLiteral("NOVELL");
    QStringList codes;   // sorted, no duplicates

  private:
    const Installation* inst_;
    std::vector<TLecteurReseau> unites_;
    std::vector<TGroupeAppli> groupes_;
    bool echec(const QString& message);
};

// The parameter sets found on the network units.
class TListParamInstall {
  public:
    explicit TListParamInstall(const Installation& installation) : inst_(&installation) {}
    // Every network unit's parameter file read (older ones moved); kept when its server is the
    // unit's own and its drive not yet listed. Servers holding several files are named in one
    // message (`information`) and none of their sets is kept. `sansFichier` receives the servers
    // seen that hold no file, sorted.
    void ScannerUnitesReseau(QStringList* sansFichier, const std::function<void(const QString&)>& information);
    TParamInstall* ChercherUnite(const QString& lecteur);
    std::vector<std::unique_ptr<TParamInstall>> ensembles;

  private:
    const Installation* inst_;
};

// The workstation's recorded units: HKLM "\Software\Kelvane\KLV_Inst", value "Local" (type 3) or
// "Reseau" (type 4). Raise std::runtime_error with the message.
QString LireUniteEnregistree(const Installation& installation, int type);
void EcrireUniteEnregistree(const Installation& installation, int type, const QString& lettre);

inline constexpr const char* kCleInstallation = "Software\\Kelvane\\KLV_Inst";

}  // namespace qor::quentar
