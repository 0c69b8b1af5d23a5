#pragma once
// The installer's wizard: welcome, the install kind, the applications of the catalogue, the summary
// and the progress page. It finds and reads the parameter file of the kind, asks the establishment
// code when the site has none and fills the summary. The installation run itself is not part of this
// window yet: "&Installer" stays disabled.
#include <QDialog>
#include <QString>
#include <functional>
#include <memory>

#include "quentar/catalogue/catalogue.h"

class QAbstractButton;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTextEdit;
class QToolButton;

namespace qor::quentar::ui {

// What the wizard asks or tells through boxes; tests put their own answers here.
struct Boites {
    std::function<void(const QString&)> erreur;
    std::function<void(const QString&)> information;
    std::function<void(const QString&)> avertissement;
    std::function<bool(const QString&)> question;  // Yes/No
    std::function<QString()> saisirCode;
    std::function<QString(const QStringList&)> choisirEtablissement;
    // A drive of that type (of that server when one is given); empty when cancelled.
    std::function<QString(TypeUnite, const QString& message, const QString& serveur)> choisirUnite;
    // The server among those whose units hold a parameter file: an index, kAjouterServeur when the
    // user asks to declare a new one (offered only when `ajout`), or -1 when cancelled.
    std::function<int(const QStringList&, bool ajout)> choisirServeur;
    // The machine of a new server among `machines`; empty when cancelled.
    std::function<QString(const QStringList& machines)> choisirHote;
};

inline constexpr int kAjouterServeur = -2;

class TFormMain : public QDialog {
    Q_OBJECT
  public:
    // `catalogue` is the catalog.inf to read; `boites` empty members get the ordinary boxes.
    TFormMain(const Installation& installation, const QString& catalogue, Boites boites = {},
              QWidget* parent = nullptr);
    ~TFormMain() override;

    enum Page { kBienvenue = 0, kTypeInstall, kListeAppli, kResume, kSuivi };
    int PageCourante() const;
    catalogue::TypeInstall Type() const { return cat_->type; }
    catalogue::TListAppliTarsk& Catalogue() { return *cat_; }
    TParamInstall& Parametres() { return *param_; }
    bool MonoposteSeul() const { return monoposteSeul_; }

    QPushButton *btnAnnuler, *btnPrecedent, *btnSuivant, *btnInstaller, *btnParametres, *btnFermer, *btnImprimer;
    QToolButton* btnType[4];
    QLabel* lblType;
    QTextEdit* commentaires;
    QLabel* titreListe;
    QLabel* commentaireListe;
    QListWidget* liste;
    QPlainTextEdit* description;
    QLabel* taille;
    QWidget* panneauEtab;
    QLabel* lblEtab;
    QTextEdit* resume;
    QPlainTextEdit* suivi;

    void Suivant();
    void Precedent();

    // The executable's name: a new server may be declared only by the installer itself.
    QString nomProgramme;

  private:
    const Installation& inst_;
    Boites boites_;
    std::unique_ptr<TParamInstall> param_;
    std::unique_ptr<TParamInstall> paramAdmin_;
    std::unique_ptr<catalogue::TListAppliTarsk> cat_;
    QStackedWidget* pages_;
    bool monoposteSeul_ = false;
    bool remplissage_ = false;

    void construire();
    void AfficherPage(int index);
    bool ControlerPage();
    void ChoisirType(int index);
    bool TestMySQLServerInstalled(catalogue::TypeInstall type);
    bool LoadParam();
    QString ChoisirUniteReseau();
    QString ChoisirUniteLocale();
    QString AjouterServeur(const QStringList& sansFichier);
    bool DemanderUnitesGroupes();
    void RemplirListe();
    void RafraichirEtats();
    void RemplirResume();
    void Annuler();
    void itemChange(QListWidgetItem* item);
    void afficherTaille();
};

}  // namespace qor::quentar::ui
