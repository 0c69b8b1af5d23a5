#pragma once
// "Paramètres d'installation": what the site's parameter file holds — the establishment codes, the
// install unit of each group of applications, the site password source, the Linux paths of the
// server's shares — and the move of the file to another unit. Also the group unit question the wizard
// asks when a group has none.
#include <QDialog>
#include <QString>
#include <vector>

#include "quentar/base/param_install.h"
#include "quentar/ui/wizard.h"

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTableWidget;

namespace qor::quentar::ui {

class TFrameCodeEts;

// "\Data\Share\" → "/data/share": lower case, "/" separators, one leading "/", no trailing one.
QString NormaliserCheminLinux(const QString& chemin);

// The group, its unit among those offered and that unit's network name.
class TFrameParamGroupe : public QWidget {
    Q_OBJECT
  public:
    TFrameParamGroupe(const Installation& installation, const QStringList& unites, QWidget* parent = nullptr);
    // Shows the group (nullptr: nothing, the list disabled).
    void Afficher(const TGroupeAppli* groupe);
    QString UniteChoisie() const;
    QLabel* nom;
    QComboBox* unite;
    QLabel* unc;

  private:
    const Installation& inst_;
};

class TFormParamInstall : public QDialog {
    Q_OBJECT
  public:
    // `enUsage` is the set the run uses, `fichier` the parameter file's (the same object but for an
    // administrator workstation). The units offered are local disks for a standalone or administrator
    // workstation, else the network units of the file's server.
    TFormParamInstall(catalogue::TypeInstall type, TParamInstall& enUsage, TParamInstall& fichier, Boites boites,
                      QWidget* parent = nullptr);
    ~TFormParamInstall() override;

    // "Nouveau code :" and its add button; Delete in the list removes the selected code.
    void AjouterCode();
    void SupprimerCode();
    void ChoisirGroupe(int ligne);
    void ModifierSource();
    void ParametresLinux();
    void DeplacerFichier();
    // Writes the file's set; a file that cannot be written is told and the dialog stays.
    void Valider();

    QLabel* lecteurFichier;
    QPushButton* btnDeplacer;
    TFrameCodeEts* nouveauCode;
    QPushButton* btnAjouterCode;
    QListWidget* codes;
    QListWidget* groupes;
    TFrameParamGroupe* cadreGroupe;
    QLabel* source;
    QLabel* serveur;
    QPushButton* btnModifier;
    QPushButton* btnLinux;
    QPushButton* ok;
    QPushButton* annuler;

  protected:
    bool eventFilter(QObject* objet, QEvent* evenement) override;

  private:
    catalogue::TypeInstall type_;
    TParamInstall& enUsage_;
    TParamInstall& fichier_;
    Boites boites_;
    std::vector<TGroupeAppli> travail_;  // the working copy of the groups with their units
    int groupeAffiche_ = -1;
    bool local() const;
    void garderUniteAffichee();
};

// "Paramètres LINUX du serveur …": the server's local path of each share present on this workstation.
class TFormParamLinux : public QDialog {
    Q_OBJECT
  public:
    TFormParamLinux(TParamInstall& param, QWidget* parent = nullptr);
    // Stores each row's path (normalised) into its unit.
    void Valider();
    QTableWidget* grille;

  private:
    TParamInstall& param_;
    std::vector<QString> lettres_;
};

// "Paramètres du groupe …": the unit of a group that has none, asked with the group frame; OK only,
// enabled once a unit is chosen, and no other way out (Escape and the title bar's close do nothing).
class TFormParamGroupe : public QDialog {
    Q_OBJECT
  public:
    TFormParamGroupe(const Installation& installation, const TGroupeAppli& groupe, const QString& message,
                     const QStringList& unites, const QString& preselection, QWidget* parent = nullptr);
    ~TFormParamGroupe() override;
    QString UniteChoisie() const;
    QLabel* lbMessage;
    TFrameParamGroupe* cadreGroupe;
    QLabel* lbNote;
    QPushButton* ok;

  public slots:
    void reject() override;

  protected:
    void closeEvent(QCloseEvent* evenement) override;
};

// The unit of a group that has none: the only one offered is taken at once, otherwise the dialog
// "Paramètres du groupe …" asks, on the group's unit when listed, else "C:" (local) or "F:" (network).
// `executer` runs the dialog (tests script it); empty: its modal loop. False when no unit is offered.
bool DemanderUniteGroupe(const Installation& installation, TParamInstall& param, TGroupeAppli& groupe,
                         catalogue::TypeInstall type, QWidget* parent = nullptr,
                         const std::function<void(TFormParamGroupe&)>& executer = {});

}  // namespace qor::quentar::ui
