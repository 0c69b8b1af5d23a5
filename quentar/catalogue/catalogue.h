#pragma once
// The catalogue "catalog.inf" of the installer and the description file of each of its entries:
// the groups, tools and applications, their components and install kinds, and the rules by which
// the wizard selects them (requirements, markers, update test, required tools). A dependency cycle,
// between entries or between the components of one entry, is refused when the catalogue is read.
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "quentar/base/installation.h"
#include "quentar/base/param_install.h"
#include "quentar/base/tools.h"

namespace qor::quentar::catalogue {

// The install kind, program-wide; the order matters (Serveur and Client are the network side).
enum class TypeInstall { Aucun = -1, Serveur = 0, Client = 1, Monoposte = 2, Admin = 3 };

class TListAppliTarsk;
class TAppliTarsk;

// What the rules ask of the person in front of the wizard.
struct Interactions {
    std::function<void(const QString&)> avertissement;  // warning box, OK
    std::function<void(const QString&)> information;    // information box, OK
    // The removal of an older package offered before the selection of `appli`: false refuses it.
    std::function<bool(const TAppliTarsk& appli, const QString& paquet)> proposerSuppression;
    // The establishment choice among several codes (empty when cancelled) and the first code's entry.
    std::function<QString(const QStringList&)> choisirEtablissement;
    std::function<QString()> saisirCode;
    // Told just before a tool an application requires is selected for it, with why (expert mode shows it).
    std::function<void(const QString&)> outilRequis;
    std::function<void(const QString&)> etablissementChoisi;
    std::function<void()> etablissementOublie;
};

class TBasicItem {
  public:
    virtual ~TBasicItem() = default;
    QString nom, nomLong, description, signature;
    std::vector<TBasicItem*> requiert;
    QString refus;  // of the last Installable test

    QString NomAffiche() const { return nomLong.trimmed().isEmpty() ? nom : nomLong; }
    virtual int Etat() const = 0;
    virtual void ChoisirEtat(int etat) = 0;
    virtual TAppliTarsk& Application() = 0;
    virtual bool Installe() const;
    virtual bool Installable();
    // The description and signature with "{Unite}", "{Code}" (and "{reg:...}" for the signature).
    QString DescriptionDeveloppee() const;
    QString SignatureDeveloppee() const;
};

class TComposant : public TBasicItem {
  public:
    explicit TComposant(TAppliTarsk& a) : appli(&a) {}
    TAppliTarsk* appli;
    QString action;
    bool unique = false;
    bool selectionne = false;
    int Etat() const override { return selectionne ? 1 : 0; }
    void ChoisirEtat(int etat) override;
    TAppliTarsk& Application() override { return *appli; }
    bool Installable() override;
    // The action list with every placeholder replaced.
    QString ActionDeveloppee() const;
};

struct TInstallDetail {
    bool present = false;  // the description file has this kind's section
    QString description;
    qint64 taille = 0;
    QString zipUnst, avantUnst, apresUnst;
    std::vector<TComposant*> composants;
    std::vector<TAppliTarsk*> outils;
    QString requiertTexte;  // the "Requiert" value, resolved into `outils` once every entry is read
};

struct TAppliTemoin {
    QString paquet;
    QString expression;
};

struct TAppliRegVar {
    QString nom, valeur;
};

class TAppliTarsk : public TBasicItem {
  public:
    explicit TAppliTarsk(TListAppliTarsk& c) : catalogue(&c) {}
    TListAppliTarsk* catalogue;
    std::vector<TAppliTemoin> suppressions;
    std::vector<TAppliRegVar> variablesRegistre;
    QStringList pourVersion;
    bool pourVersionDonne = false;
    TAppliTemoin obligatoire, conseillee;
    QString avertissement, cheminDescription, zipUnst, version, groupe;
    bool controleVersion = false, outil = false, suppressionLibre = false;
    int ordreChargement = 0;
    std::vector<std::unique_ptr<TComposant>> composants;
    TInstallDetail details[4];

    TInstallDetail* DetailCourant();
    const TInstallDetail* DetailCourant() const;
    bool AComposants() const;
    int Etat() const override;
    void ChoisirEtat(int etat) override;
    TAppliTarsk& Application() override { return *this; }
    bool Installe() const override;
    bool Installable() override;
    // "{Unite}" of the entry: its group's unit ("F:"), empty without group.
    QString Unite() const;
    // The version of the signature file, "?.?.?" when it has none.
    QString VersionInstallee() const;
    // Shown by the wizard for the entry.
    QString TexteDescription();
    QString NomsComposantsSelectionnes() const;
    // Whether the marker's expression holds (the expression counts only with a group unit).
    bool TemoinVrai(const TAppliTemoin& t) const;

    // A tool that is not installed and that a kind section with a selected component requires: it
    // cannot be unticked. An application is never locked.
    bool OutilVerrouille() const;
    // Why a required tool is about to be selected (the missing registry value, the file's version, the
    // missing file); empty when it would not be.
    QString RaisonOutilRequis() const;

    bool LireDescription(const QString& chemin, QString& erreur);
    bool TestMiseAJour();
    bool ControleSuppressions();
    void SelectionnerOutilsRequis();
    bool SelectionnerAvecRequis(TComposant& c, int profondeur = 0);
};

class TListAppliTarsk {
  public:
    TListAppliTarsk(const Installation& inst, TParamInstall& param) : installation(&inst), parametres(&param) {}

    bool LireCatalogue(const QString& chemin);
    const QString& Erreur() const { return erreur_; }
    void Vider();

    std::vector<std::unique_ptr<TAppliTarsk>> entrees;  // in display order
    TypeInstall type = TypeInstall::Aucun;
    const Installation* installation;
    TParamInstall* parametres;  // the set in use
    Interactions interactions;
    QStringList journal;

    TAppliTarsk* ChercherEntree(const QString& nom);
    void SelectionnerTout(int etat);
    bool MonoposteSeul() const;
    int NombreComposantsSelectionnes() const;
    qint64 TailleSelection() const;
    void AbandonnerSelectionsImpossibles();
    // Whether a marker, path or registry lookup found a file: placeholders expanded then the unit
    // path resolved below the installation root; a path left with "{reg:" names nothing.
    bool FichierExiste(const QString& cheminUnite) const;
    QString CheminLocal(const QString& cheminUnite) const;
    QString DevelopperReg(const QString& texte) const;

    QString CodeEtablissement();
    const QString& Code() const { return code_; }
    void OublierCode();
    // A line of the run's log; the passwords a command carries are masked here, once for every log,
    // page and file the line reaches.
    void Journaliser(const QString& texte) { journal << MasquerMotDePasse(texte); }

  private:
    QString erreur_;
    QString code_;
    bool verifierCycles();
};

// Deselects, pass after pass, every selected component of the entry that cannot be installed.
void DeselectionnerImpossibles(TAppliTarsk& appli);

// "1,5 MO" → 1 572 864 bytes; an unknown unit gives 0.
qint64 TailleEnOctets(const QString& texte);
// Reads "FileVersion" from the version file beside `fichier` ("x.version"); "?.?.?.?" without it.
QString VersionFichier(const QString& fichier, bool avecBuild = false);

}  // namespace qor::quentar::catalogue
