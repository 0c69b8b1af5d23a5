#pragma once
// The bank branch and town lists (TfrmVisuAgencesBancaires, TfrmVisuVillesBancaires) and their
// dialogs (TfrmDetailAgencesBancaires, TfrmDetailVillesBancaires), which the receipt windows of both
// programs also open to create a branch or a town on the fly. No SQL here: the data modules read and write.
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <array>
#include <memory>
#include <vector>

#include "framework/form_modes.h"
#include "framework/bank_lists.h"

namespace qor {

// mode 0 create, 1 modify, 2 view.
class TfrmDetailAgencesBancaires : public QDialog {
    Q_OBJECT
  public:
    TfrmDetailAgencesBancaires(TdmAgencesBancaires& dm, int mode, const QString& libelle, std::int64_t id,
                               QWidget* parent = nullptr);
    // False when the branch may not be shown (219 gone, 221 on a slip in modification; told).
    bool Pret() const { return pret_; }
    // OK: the checks, then written; true when the dialog may close.
    bool Valider();
    std::int64_t Id() const { return agence_.id; }
    // The branch created (or the record shown), -1 when none.
    static std::int64_t ShowCreateModal(TdmAgencesBancaires& dm, const QString& caption, int mode,
                                        const QString& libelle, std::int64_t id, QWidget* parent = nullptr);

    QLineEdit* edCode;
    QLineEdit* edLibelle;
    std::array<QRadioButton*, 4> rgLieu;
    QPushButton* btOK;
    QPushButton* btAnnuler;

  private:
    TdmAgencesBancaires& dm_;
    AgenceBancaire agence_;
    int mode_;
    bool pret_ = true;
};

class TfrmDetailVillesBancaires : public QDialog {
    Q_OBJECT
  public:
    TfrmDetailVillesBancaires(TdmVillesBancaires& dm, int mode, const QString& libelle, std::int64_t id,
                              QWidget* parent = nullptr);
    bool Pret() const { return pret_; }
    bool Valider();
    std::int64_t Id() const { return ville_.id; }
    static std::int64_t ShowCreateModal(TdmVillesBancaires& dm, const QString& caption, int mode, const QString& libelle,
                                        std::int64_t id, QWidget* parent = nullptr);

    QLineEdit* edCode;
    QLineEdit* edLibelle;
    QPushButton* btOK;
    QPushButton* btAnnuler;

  private:
    TdmVillesBancaires& dm_;
    VilleBancaire ville_;
    int mode_;
    bool pret_ = true;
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
// holds the two lists.
void RegisterBankListWindows();

}  // namespace qor
