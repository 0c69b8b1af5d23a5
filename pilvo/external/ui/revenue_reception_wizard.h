#pragma once
// "Réception des recettes externes": the Tessaly zip chosen and checked whole on its page, the lines
// with their states, the reception on "Terminer" and its outcome. A previous reception not finished
// keeps the wizard on its first page.
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <functional>
#include <memory>

#include "framework/ui/wizard_window.h"
#include "pilvo/external/revenues/revenue_reception.h"
#include "platform/report/report.h"

namespace qor::pilvo::external {

class TfrmAssistRecepRecExt : public TfrmModeleAssistant {
    Q_OBJECT
  public:
    explicit TfrmAssistRecepRecExt(QWidget* owner = nullptr);
    ~TfrmAssistRecepRecExt() override;

    TdmAssistRecepRecExt& DataModule() { return *dm_; }
    void btParcourirClick();
    // The grid's "&Imprimer": the list of the lines previewed; a completed print lets rejected
    // credit notes pass the lines page.
    void ImprimerClick();
    bool Imprime() const { return imprime_; }
    // Shows the list and tells whether it went to a printer or a PDF whole (tests replace it).
    std::function<bool(report::Report&)> imprimer;
    bool Bloque() const { return bloque_; }

    QLineEdit* edFichier;
    QPushButton* btParcourir;
    QTableWidget* grille;
    QAction* actImprimer;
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
    QString fichierImprime_;  // the zip whose lines were printed

    void remplirGrille();
    // "Suivant" of the file page: only while a file is named.
    void activerSuivantFichier();
};

}  // namespace qor::pilvo::external
