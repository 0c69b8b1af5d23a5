#pragma once
// "Dépenses avant ordonnancement en attente": the waiting DAO by kind ("Diverses dépenses", "Menues
// dépenses") and state, and the dialog in which the accountant completes one (nature, service,
// account by nature, comment) or views it, with "Suivant" moving on to the next DAO.
#include <QDialog>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "framework/form_modes.h"
#include "framework/ui/child_window_host.h"
#include "ledrin/budget_exchange/dao/dao_waiting.h"

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabBar;
class QTableWidget;

namespace qor::ledrin::budget_exchange {

class TfrmDetailDAOenAttente : public QDialog {
    Q_OBJECT
  public:
    // Mode 1 modify, 2 view.
    TfrmDetailDAOenAttente(TdmDAOenAttente& dm, const TDAOenAttente& dao, int mode, QWidget* parent = nullptr);
    // The checks in their order, each refusal a warning; true when the DAO may be saved.
    bool ControlerSaisie();
    // The save; false (told) when another user sent the DAO meanwhile or the save failed.
    bool ValiderSaisie();
    void btOKClick();
    void btSuivantClick();

    QLineEdit* edNature;
    QComboBox* cbService;
    QComboBox* cbCompte;
    QLineEdit* edCommentaire;
    QPushButton* btOK;
    QPushButton* btSuivant;
    QPushButton* btAnnuler;

  private:
    bool eventFilter(QObject* watched, QEvent* e) override;
    TdmDAOenAttente& dm_;
    TDAOenAttente dao_;
    EmpreinteEnregistrement empreinte_;
    std::vector<TServiceDAO> services_;
    std::vector<TCompteDAO> comptes_;
    void chargerComptes();
    int serviceChoisi() const;     // index in services_, -1 none
    int compteChoisi() const;      // index in comptes_, -1 none
};

class TfrmVisuDAOenAttente : public MergingChildWindow {
    Q_OBJECT
  public:
    explicit TfrmVisuDAOenAttente(QWidget* parent = nullptr, TFormMode mode = fmReadOnly);
    ~TfrmVisuDAOenAttente() override;
    static TfrmVisuDAOenAttente* ShowCreate(const QString& caption, TFormMode mode);
    QList<QAction*> ToolBarActions() const override;

    void RefreshData();
    void Modify();
    void View();
    void Delete();
    // The list of the active page, landscape, with its total.
    void Print();
    TdmDAOenAttente& DataModule() { return *dm_; }
    const std::vector<TDAOenAttente>& Lignes() const { return lignes_; }

    QTabBar* Onglets;
    QComboBox* cbSelection;
    QTableWidget* Liste;
    QAction* ActionModifier;
    QAction* ActionSupprimer;
    QAction* ActionVisualiser;
    QAction* ActionImprimer;
    QAction* ActionActualiser;

    // Tests: shows the detail dialog for a DAO in a mode and returns its result (default: modal).
    std::function<int(TfrmDetailDAOenAttente&)> executerDetail;

  private:
    std::unique_ptr<TdmDAOenAttente> dm_;
    TFormMode mode_;
    std::vector<TDAOenAttente> lignes_;
    int selections_[2] = {0, 0};
    // Each tab's row when it was left (-1: none yet), and the tab shown.
    std::int64_t memorisees_[2] = {-1, -1};
    int onglet_ = 0;
    bool eventFilter(QObject* watched, QEvent* e) override;
    // Enter or a double click: the DAO opened for modification where allowed, else shown.
    void ouvrir();
    void rafraichir(std::int64_t retour);
    void visuModif(int mode);
    void parcourir(int mode);
    int ligneCourante() const;
};

}  // namespace qor::ledrin::budget_exchange
