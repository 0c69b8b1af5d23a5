#pragma once
// The InterBase tools a package's bases need: gbak restores a base from its backup, gfix shuts a base
// down, gsec adds and deletes users. Here they are Firebird's (Debian's firebird3.0-utils), run as
// child processes without a shell. The administrator's credentials reach a tool through its own
// environment only (ISC_USER, ISC_PASSWORD), and a user's password through gsec's standard input:
// never through an argument, which every user of the machine can read, nor a log line.
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>

#include "quentar/base/installation.h"
#include "quentar/base/param_install.h"
#include "quentar/base/tools.h"

namespace qor::quentar::interbase {

// The output a tool gave: each line as "-> " + line, the last 51 kept, the last such line apart.
class SortieOutil {
  public:
    void Ajouter(const QString& ligne);
    // A tool's output, cut at any line end ("\r\n", "\n" or "\r").
    void AjouterTexte(const QString& texte);
    const QStringList& Lignes() const { return lignes_; }
    const QString& DerniereLigne() const { return derniere_; }
    bool Contient(const QString& texte) const;

  private:
    QStringList lignes_;
    QString derniere_;
};

// The result of a run: 0 when it succeeded. A gfix whose last line says "shutdown unsuccessful", a
// verbose gbak that never said it was "finishing, closing", a gsec whose dialogue reported an error,
// fail whatever their exit code.
int ResultatOutil(int codeSortie, const QString& outil, const SortieOutil& sortie);

// The folder of the tools: HKLM "Software\InterBase Corp\InterBase\CurrentVersion" value
// "RootDirectory" + "bin", else Debian's Firebird (/usr/bin) when its gbak is there; empty when none.
QString DossierOutils(const Installation& installation);
// The security base gsec works on, as the old servers place it (empty without host when
// the tools' folder does not end with "bin").
QString CheminBaseSecurite(const QString& hote, const QString& plateforme, const QString& dossierOutils,
                           const QString& dossierIB);
// How the server names a base file "F:\QOR\BDD\QOR.GDB" of a unit whose local path the parameter file
// records.
QString CheminServeurBase(const Installation& installation, const QString& hote, const QString& plateforme,
                          const QString& fichier, const QString& cheminLocalUnite);

// SYSDBA's password for the site's InterBase server: an owner-only file beside the parameter file
// ("sysdba.secret", section INTERBASE, key MOT_DE_PASSE). Empty when there is none (a server on this
// workstation needs none); `raison` says why a file that is there cannot be used.
QString MotDePasseSysdba(const Installation& installation, const TParamInstall& param, QString* raison = nullptr);

class TIbManager {
  public:
    TIbManager(const Installation& installation, QString hote, QString plateforme, QString dossierIB);

    QString utilisateur = QStringLiteral("SYSDBA");
    QString motDePasse;  // never logged
    QString fichierSauvegarde, fichierBase, taillePage;
    bool uneTableALaFois = false;
    // The security base gsec works on; empty: the server's own.
    QString baseSecurite;

    // Each output line as it comes (the progress window); the caption of the action first.
    std::function<void(const QString& libelle)> debut;
    std::function<void(const QString& ligne)> suivi;
    // The end of a tool's run: the progress window closes, a failure shows the error window.
    std::function<void(bool reussi, const QString& libelle)> fin;
    // Asked when the base could not be copied before its restore: true to go on all the same.
    std::function<bool(const QString& question)> confirmerSansCopie;
    // Asks the running tool to stop (SIGINT, as Ctrl+C would).
    void Annuler() { annule_ = true; }
    bool AnnulationDemandee() const { return annule_; }
    bool EnCours() const { return enCours_; }

    bool AjouterUtilisateur(const QString& nom, const QString& mdp, const QString& nomFamille = {},
                            const QString& deuxiemePrenom = {}, const QString& prenom = {});
    bool SupprimerUtilisateur(const QString& nom);
    // Shuts the base of that unit path down once its users have left.
    bool FermerBase(const QString& cheminLocalUnite);
    bool CopierBase();
    bool Restaurer(const QString& cheminLocalUnite);

    const QString& Erreur() const { return erreur_; }
    const SortieOutil& Sortie() const { return sortie_; }
    // The command line of the last run, as shown: the password masked.
    const QString& DerniereCommande() const { return commande_; }

  private:
    const Installation& inst_;
    QString hote_, plateforme_, dossierIB_;
    QString erreur_;
    SortieOutil sortie_;
    QString commande_;
    bool enCours_ = false;
    std::atomic<bool> annule_{false};

    bool lancer(const QString& libelle, const QString& outil, const QStringList& arguments, const QByteArray& entree = {});
    bool echec(const QString& texte) {
        erreur_ = texte;
        return false;
    }
};

}  // namespace qor::quentar::interbase
