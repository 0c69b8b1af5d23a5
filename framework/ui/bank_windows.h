#pragma once
// The bank branch and town lists (TfrmVisuAgencesBancaires, TfrmVisuVillesBancaires) and their
// dialogs (TfrmDetailAgencesBancaires, TfrmDetailVillesBancaires: one dialog, TfrmDetailBanque, told
// apart by its description), which the receipt windows of both programs also open to create a branch
// or a town on the fly. No SQL here: the data modules read and write.
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "framework/form_modes.h"
#include "framework/bank_lists.h"

namespace qor {

// What differs between the programs that hold the two lists: the help contexts of the lists and
// dialogs, and where the town list stands after "&Ajouter..." (on the town created, or on the row
// that was current before).
struct ProfilFenetresBanques {
    int aideListeAgences = 21;
    int aideFicheAgences = 22;
    int aideListeVilles = 25;
    int aideFicheVilles = 26;
    bool villesSurCreee = false;
};
// The program's profile (the cash office's until a program installs its own).
const ProfilFenetresBanques& ProfilBanques();

// A branch or a town as its dialog edits it (`lieu`: branches only).
struct FicheBanque {
    std::int64_t id = 0;
    QString code, libelle, lieu;
};

// What tells the branch dialog from the town dialog: its object name, whether it has the "Lieu"
// group, and its data module's opening check, read and write.
struct DescriptionFicheBanque {
    QString nomObjet;
    bool lieu = false;
    // 0, or the message that refuses opening a stored record (219 gone, or on a slip in modification).
    std::function<int(std::int64_t id, bool modification)> controlerOuverture;
    // `empreinte`: what the dialog's save compares, taken by the read and brought up to date by the write.
    std::function<std::optional<FicheBanque>(std::int64_t id, EmpreinteEnregistrement* empreinte)> lire;
    // 0 once written (a new record's id set), else the refusal's message.
    std::function<int(FicheBanque&, EmpreinteEnregistrement* empreinte)> enregistrer;
};

// The dialog of a branch or a town: code and label upper-cased as typed, the code read-only once
// stored. mode 0 create, 1 modify, 2 view.
class TfrmDetailBanque : public QDialog {
    Q_OBJECT
  public:
    // False when the record may not be shown (told).
    bool Pret() const { return pret_; }
    // OK: the checks, then written; true when the dialog may close.
    bool Valider();
    std::int64_t Id() const { return fiche_.id; }

    QLineEdit* edCode;
    QLineEdit* edLibelle;
    QPushButton* btOK;
    QPushButton* btAnnuler;
    QPushButton* btAide;
    int HelpContext() const { return aide_; }

  protected:
    TfrmDetailBanque(DescriptionFicheBanque description, int mode, const QString& libelle, std::int64_t id,
                     QWidget* parent);
    // Shown modally under `caption`: the record created (or the record shown), -1 when none.
    std::int64_t Executer(const QString& caption, int mode, std::int64_t id);
    std::array<QRadioButton*, 4> rgLieu{};  // with the "Lieu" group only

  private:
    DescriptionFicheBanque description_;
    FicheBanque fiche_;
    // The stored record as the dialog loaded it (modification).
    EmpreinteEnregistrement empreinte_;
    int mode_;
    int aide_ = 0;
    bool pret_ = true;
};

class TfrmDetailAgencesBancaires : public TfrmDetailBanque {
    Q_OBJECT
  public:
    TfrmDetailAgencesBancaires(TdmAgencesBancaires& dm, int mode, const QString& libelle, std::int64_t id,
                               QWidget* parent = nullptr);
    // The branch created (or the record shown), -1 when none.
    static std::int64_t ShowCreateModal(TdmAgencesBancaires& dm, const QString& caption, int mode,
                                        const QString& libelle, std::int64_t id, QWidget* parent = nullptr);

    using TfrmDetailBanque::rgLieu;
};

class TfrmDetailVillesBancaires : public TfrmDetailBanque {
    Q_OBJECT
  public:
    TfrmDetailVillesBancaires(TdmVillesBancaires& dm, int mode, const QString& libelle, std::int64_t id,
                              QWidget* parent = nullptr);
    static std::int64_t ShowCreateModal(TdmVillesBancaires& dm, const QString& caption, int mode, const QString& libelle,
                                        std::int64_t id, QWidget* parent = nullptr);
};

// The list of branches or of towns: selection (branches: by place), "Atteindre", and the actions by
// access level.
class TfrmVisuBanques : public QDialog {
    Q_OBJECT
  public:
    QComboBox* cbSelection;
    QLineEdit* edAtteindre;
    QTableWidget* grille;
    QPushButton* btAjouter;
    QPushButton* btModifier;
    QPushButton* btSupprimer;
    QPushButton* btVisualiser;
    QPushButton* btImprimer;
    QPushButton* btActualiser;

    void RefreshData();
    // The id of the current row, 0 when none.
    std::int64_t Courant() const;
    // Supprimer: refused when used (220/222), else asked (73) and deleted.
    void Supprimer();
    int HelpContext() const { return aide_; }

  protected:
    TfrmVisuBanques(TdmMain& dm, const SessionContext& ctx, TFormMode mode, bool agences, QWidget* parent);
    TdmMain& main_;
    SessionContext ctx_;
    TFormMode mode_;
    bool agences_;
    std::unique_ptr<TdmAgencesBancaires> dmAgences_;
    std::unique_ptr<TdmVillesBancaires> dmVilles_;

  private:
    struct Ligne {
        std::int64_t id;
        QString code, libelle, lieu;
    };
    std::vector<Ligne> lignes_;
    int aide_ = 0;
    bool eventFilter(QObject* objet, QEvent* evenement) override;
    void positionner(std::int64_t id);
    void ouvrir(int mode);
    void imprimer();
    void actions();
};

class TfrmVisuAgencesBancaires : public TfrmVisuBanques {
    Q_OBJECT
  public:
    TfrmVisuAgencesBancaires(TdmMain& dm, const SessionContext& ctx, TFormMode mode, QWidget* parent = nullptr);
    TdmAgencesBancaires& Module() { return *dmAgences_; }
};

class TfrmVisuVillesBancaires : public TfrmVisuBanques {
    Q_OBJECT
  public:
    TfrmVisuVillesBancaires(TdmMain& dm, const SessionContext& ctx, TFormMode mode, QWidget* parent = nullptr);
    TdmVillesBancaires& Module() { return *dmVilles_; }
};

// The openers of "ActionAgencesBancaires" and "ActionVillesBancaires", the same in every program that
// holds the two lists, and the program's profile.
void RegisterBankListWindows(const ProfilFenetresBanques& profil = {});

}  // namespace qor
