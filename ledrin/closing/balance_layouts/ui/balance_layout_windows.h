#pragma once
// The windows of the custom balance layouts: the list of the establishment's layouts (add, modify,
// view, delete, go to a code) and the dialog of one layout (its code, the mode of each of the eight
// classes, the accounts of the classes printed as a selection). The list owns the data module and
// hands it to the dialog; no transaction stays open while the user types (the save checks again).
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QToolButton>
#include <array>
#include <memory>
#include <vector>

#include "framework/ui/detail_window.h"
#include "framework/ui/list_window.h"
#include "framework/ui/text_rows_dataset.h"
#include "ledrin/closing/balance_layouts/balance_layouts.h"

namespace qor::ledrin::balance_layouts {

class TfrmVisuBalancesPersos : public TfrmModeleVisu {
    Q_OBJECT
  public:
    explicit TfrmVisuBalancesPersos(QWidget* parent = nullptr);
    ~TfrmVisuBalancesPersos() override;

    TdmBalancesPersos& DataModule() { return *dm_; }
    const std::vector<TBalancePerso>& Balances() const { return balances_; }
    // The layout of the current row; null when the list is empty.
    const TBalancePerso* BalanceCourante() const;
    bool Ecriture() const { return FormMode() == fmReadWrite; }

    // Add (0), modify (1) or view (2) through the dialog; the list is read again on OK.
    void VisuModif(int mode);
    void Add() override;
    void Modify() override;
    void View() override;
    void Delete() override;
    void RefreshData() override;
    // The first layout whose code begins with the text (letter case ignored) becomes current.
    void ChercherCode(const QString& texte);

  protected:
    void Print() override {}
    void dsGrilleVisuDataChange() override;

  private:
    std::unique_ptr<TdmBalancesPersos> dm_;
    TLignesTexte lignes_;
    std::vector<TBalancePerso> balances_;
    std::int64_t aRetrouver_ = -1;
    void relire();
};

class TfrmDetailBalancePerso : public TfrmCModeleDetail {
    Q_OBJECT
  public:
    // Mode 0 create, 1 modify, 2 view (layout `id`).
    TfrmDetailBalancePerso(TdmBalancesPersos& dm, int mode, std::int64_t id, QWidget* owner = nullptr);
    ~TfrmDetailBalancePerso() override;

    // Shows the dialog modally; `nouvelId` receives the new layout's id after a creation, -1
    // otherwise. mrOk once saved; mrCancel when there is no data module or for any other mode.
    static int Executer(TdmBalancesPersos* dm, int mode, std::int64_t id, std::int64_t& nouvelId,
                        QWidget* owner = nullptr);

    int Mode() const { return mode_; }
    int ClasseCourante() const { return courante_; }  // 0 for class 1
    // The class's stored mode as the dialog holds it (1 all accounts, 2 class, 3 not printed, 4 selection).
    int ModeClasse(int classe) const { return modes_[static_cast<std::size_t>(classe)]; }
    const ListesComptes& Disponibles() const { return disponibles_; }
    const ListesComptes& Selectionnes() const { return selectionnes_; }
    std::int64_t NouvelId() const { return nouvelId_; }

    // The user's moves: a class group entered, one of its buttons chosen (0, 1, 2), the tick box,
    // the four move buttons.
    void rgClasseEnter(int classe);
    void ChoisirBouton(int classe, int bouton);
    void cbTousComptesClick();
    void sbAjoutClick();
    void sbAjoutTousClick();
    void sbSuppClick();
    void sbSuppTousClick();

    QLineEdit* edCode;
    QLabel* lbClasse;
    std::array<QGroupBox*, 8> rgClasse{};
    std::array<std::array<QRadioButton*, 3>, 8> rbClasse{};
    QCheckBox* cbTousComptes;
    QListWidget* lsbDisponibles;
    QListWidget* lsbSelectionnes;
    QToolButton* sbAjout;
    QToolButton* sbAjoutTous;
    QToolButton* sbSupp;
    QToolButton* sbSuppTous;
    QFrame* pnHaut;

  protected:
    void Valider() override;
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    TdmBalancesPersos& dm_;
    int mode_;
    std::int64_t id_;
    std::int64_t nouvelId_ = -1;
    int courante_ = 0;
    std::array<int, 8> modes_{1, 1, 1, 1, 1, 1, 1, 1};
    ListesComptes disponibles_, selectionnes_;
    TBalancePerso lu_;
    ListesComptes luSelection_;

    void Charger();
    void ShowComptes();
    void SavComptes();
    void remplir(QListWidget* liste, const std::vector<TObjComptes>& comptes);
    void deplacer(QListWidget* de, bool tous);
    void afficherBoutons();
    bool ControlerSaisie();
    bool ValiderSaisie();
};

void RegisterBalanceLayoutWindows();

}  // namespace qor::ledrin::balance_layouts
