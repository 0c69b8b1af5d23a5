#pragma once
// "Historiques des créances transférées": the receivables sent to the online-payment service with
// their transfer, the selection and its search lists, the sort, the total; the detail dialog of a
// receivable (TfrmDetailCreanceTP) with every transfer of its versions; the print. It only reads.
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <functional>
#include <memory>
#include <vector>

#include "framework/ui/list_window.h"
#include "ledrin/online_payments/history/transfer_history.h"

namespace qor::report {
class Report;
}

class QFormLayout;

namespace qor::ledrin::transfer_history {

class TfrmVisuHistoCreancesTP;

class TfrmDetailCreanceTP : public QDialog {
    Q_OBJECT
  public:
    TfrmDetailCreanceTP(TfrmVisuHistoCreancesTP& liste, QWidget* parent = nullptr);
    // Reads the list's current receivable; false when it has no current version any more.
    bool Charger();
    void Suivant();
    void Precedent();

    QLabel *lbNumero, *lbAnneeScolaire, *lbTrimestre, *lbOrigine, *lbEtablissement, *lbCompte, *lbMontant, *lbReference,
        *lbDivision, *lbNumeroEleve, *lbNature, *lbConstatation, *lbReste, *lbDateLimite, *lbDebiteur, *lbAdresse1,
        *lbAdresse2, *lbCodePostal, *lbVille, *lbPrelevement;
    QTableWidget* grTransferts;
    QPushButton *btSuivant, *btPrecedent;

  private:
    QFormLayout* formeCreance_ = nullptr;
    TfrmVisuHistoCreancesTP& liste_;
};

class TfrmVisuHistoCreancesTP : public TfrmModeleVisu {
    Q_OBJECT
  public:
    explicit TfrmVisuHistoCreancesTP(QWidget* parent = nullptr);
    ~TfrmVisuHistoCreancesTP() override;
    TdmHistoCreancesTP& DataModule() { return *dm_; }
    CriteresHistoTP Criteres() const;
    void ChoisirSelection(int kind);
    // The advanced selection's editing (tests give it): true when accepted.
    std::function<bool(ConditionList&)> avancee;
    // The preview of the print (tests replace it).
    std::function<void(report::Report&)> apercu;
    // The detail dialog runs through it (tests work it there).
    std::function<void(TfrmDetailCreanceTP&)> executerDetail;
    void Imprimer() { Print(); }
    void Visualiser() { View(); }

    QComboBox* cbSearch2;
    QPlainTextEdit* mmSelection;

  protected:
    void RefreshData() override;
    void View() override;
    void Print() override;
    void dsGrilleVisuDataChange() override;

  private:
    std::unique_ptr<TdmHistoCreancesTP> dm_;
    std::vector<ElementRecherche> recherche_, recherche2_;
    ConditionList conditions_;
    bool chargement_ = false;
    std::int64_t dernier_ = 0;
    void remplirRecherche2();
    QString sousTitre() const;
};

void RegisterTransferHistoryWindow();

}  // namespace qor::ledrin::transfer_history
