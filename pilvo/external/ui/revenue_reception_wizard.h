#pragma once
// "Réception des recettes externes": the Tessaly zip chosen and checked whole on its page, the lines
// with their states, the reception on "Terminer" and its outcome. A previous reception not finished
// keeps the wizard on its first page.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <memory>

#include "framework/ui/wizard_window.h"
#include "pilvo/external/revenues/revenue_reception.h"

namespace qor::pilvo::external {

class TfrmAssistRecepRecExt : public TfrmModeleAssistant {
    Q_OBJECT
  public:
    explicit TfrmAssistRecepRecExt(QWidget* owner = nullptr);
    ~TfrmAssistRecepRecExt() override;

    TdmAssistRecepRecExt& DataModule() { return *dm_; }
    void btParcourirClick();
    bool Bloque() const { return bloque_; }

    QLineEdit* edFichier;
    QPushButton* btParcourir;
    QTableWidget* grille;
    QLabel* lbRejetes;
    QLabel* lbAttention;
    QLabel* lbReussie;
    QLabel* lbEchec;

  protected:
    void ChangementPage(int page) override;
    bool ControlePage(int page) override;
    void Executer() override;

  private:
    std::unique_ptr<TdmAssistRecepRecExt> dm_;
    bool bloque_ = false, imprime_ = false, reussie_ = false;

    void remplirGrille();
};

}  // namespace qor::pilvo::external
