#pragma once
// The installer's wizard: welcome, the install kind, the applications of the catalogue, the summary
// and the progress page. It finds and reads the parameter file of the kind, asks the establishment
// code when the site has none, checks that nobody works on the suite's bases before the summary of a
// server or standalone installation, and runs the installation with its log on the progress page.
#include <QDialog>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "quentar/catalogue/catalogue.h"
#include "quentar/interbase/backup_base.h"
#include "quentar/interbase/ib_manager.h"
#include "quentar/run/installation_run.h"

class QAbstractButton;
class QCheckBox;
class QKeyEvent;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTextEdit;
class QToolButton;

namespace qor::quentar::ui {

class TFormParamInstall;
class TFormParamGroupe;
class TFCopyProgressIB;
class TFormDetail;

// What the wizard asks or tells through boxes; tests put their own answers here.
struct Boites {
    std::function<void(const QString&)> erreur;
    std::function<void(const QString&)> information;
    std::function<void(const QString&)> avertissement;
    std::function<bool(const QString&)> question;  // Yes/No
    // Yes/No, "&Non" answering Enter: a question whose Yes starts something over.
    std::function<bool(const QString&)> questionNon;
    std::function<QString()> saisirCode;
    std::function<QString(const QStringList&)> choisirEtablissement;
    // A drive of that type (of that server when one is given); empty when cancelled.
    std::function<QString(TypeUnite, const QString& message, const QString& serveur)> choisirUnite;
    // The server among those whose units hold a parameter file: an index, kAjouterServeur when the
    // user asks to declare a new one (offered only when `ajout`), or -1 when cancelled.
    std::function<int(const QStringList&, bool ajout)> choisirServeur;
    // The machine of a new server among `machines`, `precedente` chosen when the dialog opens (the
    // machine of a choice the user did not confirm); empty when cancelled.
    std::function<QString(const QStringList& machines, const QString& precedente)> choisirHote;
    // The administrator's password of another machine's server, for this run only (nullopt: cancelled).
    std::function<std::optional<QString>()> motDePasseAdministrateur;
    // "Choix du type de désinstallation": 0 cancelled, 1 the package's own program, 2 complete removal.
    std::function<int(const QString& descriptionProgramme)> choisirTypeDesinstallation;
};

inline constexpr int kAjouterServeur = -2;

// A standalone or administrator workstation: its units are local disks.
inline bool TypeLocalInstall(catalogue::TypeInstall t) {
    return t == catalogue::TypeInstall::Monoposte || t == catalogue::TypeInstall::Admin;
}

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
    // The progress page's "copy files" animation, shown only while the run goes on.
    QProgressBar* animation;
    QLabel* titreSuivi;
    QLabel* texteSuivi;
    // Expert mode: its box (hidden), "&Detail" and the component count; the hidden test button.
    QCheckBox* caseExpert;
    QPushButton* btnDetail;
    QLabel* lblNbComposants;
    QPushButton* btnTestInterbase;
    bool ModeExpert() const;
    void AfficherInformation(const QString& texte);
    void AfficherNbComposants();
    void OuvrirDetail();
    // Tests drive the detail window through this instead of its modal loop.
    std::function<void(TFormDetail&)> ouvrirDetail;

    void Suivant();
    void Precedent();

    // The executable's name: a new server may be declared only by the installer itself.
    QString nomProgramme;
    // The server's maintenance account ("KlvInst"); the tests give one of their own.
    QString compteMaintenance = QStringLiteral("KlvInst");

    // "Paramètres": the parameters dialog over the file's set; tests drive it through
    // `ouvrirParametres` instead of its modal loop.
    void OuvrirParametres();
    std::function<void(TFormParamInstall&)> ouvrirParametres;
    // The group unit question of a group without unit; tests drive it here instead of its modal loop.
    std::function<void(TFormParamGroupe&)> ouvrirParamGroupe;
    // The InterBase tools' error window after a failed tool (the tests read the log instead).
    bool montrerErreursInterBase = true;
    // "&Installer": the run, then what its outcome asks.
    void Installer();
    bool EnCours() const { return enCours_; }
    // "&Imprimer": the progress page's log, printed under "Déroulement de la session d'installation".
    void Imprimer();

  protected:
    // The wizard is left through its buttons only: Escape does not end it behind "&Annuler"'s question.
    void keyPressEvent(QKeyEvent* evenement) override;

  private:
    const Installation& inst_;
    Boites boites_;
    std::unique_ptr<TParamInstall> param_;
    std::unique_ptr<TParamInstall> paramAdmin_;
    std::unique_ptr<catalogue::TListAppliTarsk> cat_;
    QStackedWidget* pages_;
    bool monoposteSeul_ = false;
    bool remplissage_ = false;
    QString dossierCatalogue_;
    std::unique_ptr<run::TSessionInstallation> session_;
    std::unique_ptr<interbase::TDMSvg> svg_;
    std::unique_ptr<TFCopyProgressIB> progressionIB_;
    void preparerInterBase(interbase::TIbManager& m);
    void majDetail();
    bool enCours_ = false;
    std::unique_ptr<run::TComptesServeur> comptes();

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
