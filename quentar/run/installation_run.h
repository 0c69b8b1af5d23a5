#pragma once
// The installation run behind "&Installer": the server's accounts for a server or standalone
// installation, the uninstall entry and the install kind in the registry store, then every selected
// tool and application, component by component. A component's actions are the InterBase tools'
// built-in ones and programs of the catalogue, run without a shell, whose logs the run takes in; the
// uninstall files the programs leave in the run's temporary folder are kept in a zip per application,
// where the removal of packages finds them. Every step goes to the run's log, saved whole at its end
// to "LogFile.txt" beside the parameter file, and after a failure to "Echecs\mmddNNNN.txt" too.
#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <stdexcept>

#include "quentar/base/zip_container.h"
#include "quentar/catalogue/catalogue.h"
#include "quentar/run/server_accounts.h"

namespace qor::quentar::run {

// A failed step; its text is the line the run logs.
class Echec : public std::runtime_error {
  public:
    explicit Echec(const QString& texte) : std::runtime_error(texte.toStdString()) {}
    QString texte() const { return QString::fromUtf8(what()); }
};

// The built-in actions of a package's base: "RESTAUREDB ..." and "CREERUTIL ...", given the whole
// command. They raise Echec with their message; a missing one fails its component.
struct ActionsInterBase {
    std::function<void(const QString& commande, catalogue::TComposant&)> restaurerBase;
    std::function<void(const QString& commande, catalogue::TComposant&)> creerUtilisateur;
};

// The key of the values written for the programs of one entry while its components run.
inline constexpr const char* kCleTemporaire = "Software\\Kelvane\\KLV_Inst\\Temp";
inline constexpr const char* kCleDesinstallation = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\KLV_Inst";

class TSessionInstallation {
  public:
    // `dossierProgrammes`: the catalogue's folder, where the programs the actions name lie;
    // `installateur`: the installer's own executable, copied below the root as the uninstaller the
    // uninstall entry names.
    TSessionInstallation(catalogue::TListAppliTarsk& catalogue, QString dossierProgrammes, QString installateur);

    // Each log line as it comes (the progress page); the window's events may run there.
    std::function<void(const QString&)> suivi;
    // The server's accounts for a server or standalone installation; none for the other kinds.
    std::unique_ptr<TComptesServeur> comptes;
    ActionsInterBase interbase;
    std::function<QDate()> aujourdhui = [] { return QDate::currentDate(); };

    // True when every selected entry was installed.
    bool Installer();
    // Asked by "&Annuler": honoured after each command, component and entry.
    void Arreter() { arret_ = true; }
    bool ArretDemande() const { return arret_; }
    // The private temporary folder of the entry being installed (empty between entries).
    const QString& DossierTemporaire() const { return temporaire_; }
    // The files the last run wrote its log to.
    const QStringList& FichiersJournal() const { return fichiersJournal_; }

    // A line of the run's log (the built-in actions write theirs).
    void Journaliser(const QString& ligne) { journaliser(ligne); }

    bool InstallerAppli(catalogue::TAppliTarsk& appli);
    bool InstallerComposant(catalogue::TComposant& composant);

  private:
    catalogue::TListAppliTarsk& cat_;
    QString programmes_;
    QString installateur_;
    bool arret_ = false;
    QString temporaire_;
    QStringList fichiersJournal_;

    const Installation& inst() const { return *cat_.installation; }
    void journaliser(const QString& ligne);
    void enregistrerDesinstallation();
    void enregistrerType();
    void ecrireVariables(catalogue::TAppliTarsk& appli);
    void commandeExterne(catalogue::TComposant& composant, const QString& commande);
    void stockerDesinstallation(catalogue::TAppliTarsk& appli, TConteneurZip& zip, const QString& nomZip);
    void enregistrerJournal(bool echec);
};

// The accounts an installation of that kind prepares on the server the parameter set names (none
// for a client or administrator workstation). The server's port, socket and the workstations' host
// pattern are values of HKLM "Software\Kelvane\KLV_Inst": "PortMySQL" (3306), "SocketMySQL"
// ("/run/mysqld/mysqld.sock"), "HotesPostes".
std::unique_ptr<TComptesServeur> ComptesInstallation(const Installation& installation, const TParamInstall& param,
                                                     catalogue::TypeInstall type,
                                                     const QString& compte = QStringLiteral("KlvInst"));
// The maintenance password's owner-only file: beside the parameter file, where every administration
// workstation of the site finds the one password of the site's server. Empty without parameter file.
QString CheminSecretMaintenance(const Installation& installation, const TParamInstall& param);

}  // namespace qor::quentar::run
