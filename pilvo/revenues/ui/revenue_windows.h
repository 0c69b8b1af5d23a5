#pragma once
// "Recettes Internes": the list of the internal revenues waiting for their revenue order and the
// revenue dialog, which splits the amount over revenue budget lines through the imputation frame and
// the budget-line picker. A line beyond the forecasts is only warned about; a line on a budget line
// not open yet is confirmed, and the save opens it.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <memory>

#include "framework/ui/detail_window.h"
#include "framework/ui/list_window.h"
#include "framework/ui/numeric_edit.h"
#include "pilvo/budget/ui/budget_line_picker.h"
#include "pilvo/budget/ui/imputation_frame.h"
#include "pilvo/revenues/internal_revenues.h"

namespace qor::pilvo::revenues {

class TfrmVisuRecint;

class TfrmDetailRecInt : public TfrmCModeleDetailAppliquer {
    Q_OBJECT
  public:
    // Mode 0 create, 1 modify, 2 view the list's current revenue.
    TfrmDetailRecInt(TdmRecettes& dm, int mode, TfrmVisuRecint* liste, QWidget* owner = nullptr);
    // 1 (mrOk) when a revenue was saved with OK, 2 otherwise (not loaded, cancelled).
    static int ShowCreateModal(TdmRecettes& dm, int mode, TfrmVisuRecint* liste, QWidget* owner = nullptr);

    QComboBox* cbDebiteur;
    TNombreCurrency* edMontant;
    QLineEdit *edReference, *edCommentaire;
    // Says which text reached the most its column holds, when a key or a paste went beyond it.
    QLabel* lbLongueur;
    QSpinBox* sePieces;
    budget::TRCBCImputationsDBE2* RCBCImp;
    budget::TCadreImputation* CadreImputation;

    bool ControlerEcran() override;
    // The warning a validated line gets against the forecasts; for a budget line not open, whether the
    // user confirms it.
    bool ControlerLigne(Currency montant);
    bool avertirPrevisions(Currency montant);

  protected:
    bool Appliquer() override;

  private:
    TdmRecettes& dm_;
    int mode_;
    TfrmVisuRecint* liste_;
    std::int64_t recetteId_ = -1;
    Currency montantCharge_;
    int charger();
    TSaisieRecette saisie() const;
    bool sauver();
    // A domain or activity code typed that does not exist: created on the fly when the user agrees.
    void creerDomaine(const QString& texte);
    void creerActivite(const QString& texte);
};

class TfrmVisuRecint : public TfrmModeleVisu {
    Q_OBJECT
  public:
    explicit TfrmVisuRecint(QWidget* parent = nullptr);
    ~TfrmVisuRecint() override;
    TdmRecettes& Module() { return *dm_; }
    void Rafraichir() { Actualiser(); }
    // The conditions of the advanced selection (kind srAvancee), edited in its dialog.
    const ConditionList& Conditions() const { return conditions_; }

  protected:
    void RefreshData() override;
    void Add() override;
    void Modify() override;
    void View() override;
    void Delete() override;
    void Print() override;
    void dsGrilleVisuDataChange() override;

  private:
    std::unique_ptr<TdmRecettes> dm_;
    int pieces_ = 0;
    OperateurList operateurs_ = CreerOperateurs();
    ConditionList conditions_;
    QString nomSelection_;
    void detail(int mode);
    void remplirValeurs();
};

}  // namespace qor::pilvo::revenues
