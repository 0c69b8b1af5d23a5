#pragma once
// The reception wizard of receivables: the kind, the establishment (external revenues, invoices for
// services) or the pupil set's folder, the orders picked in a grid (revenue and reversal orders), the
// existing receivables and the overpayments met, the confirmation and the outcome. Reading, checking
// and recording are the data module's; nothing is written before "Terminer".
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <memory>

#include "framework/ui/wizard_window.h"
#include "ledrin/receivables/reception/receivable_reception.h"

namespace qor::ledrin::receivables_reception {

class TfrmAssistReceptionCreances : public TfrmModeleAssistant {
    Q_OBJECT
  public:
    // Pages in order.
    enum Page { PageGenre, PageEtablissement, PageDossier, PageLecture, PageOrdres, PageControles, PageTerminer, PageFin };

    explicit TfrmAssistReceptionCreances(QWidget* owner = nullptr);
    ~TfrmAssistReceptionCreances() override;

    TdmAssistRecepCreance& DataModule() { return *dm_; }
    // The establishments offered (lines identifier " - " name, those that take receipts) and the
    // receipt letters of the user's establishments; the user's list by default.
    void ChoisirEtablissements(QStringList lignes, std::map<QString, QString> lettres);
    int Genre() const { return genre_; }
    // The order grid: toggles a row, or sets every row.
    void BasculerOrdre(int ligne);
    void SelectionnerTout(bool selection);
    // The prints: mode 0 the receivables to receive, 1 those already existing, 2 on other accounts.
    void ImprimerCreances(int mode);
    void ImprimerTropPercus();

    QRadioButton* rbGenres[5];
    QComboBox* cbEtablissement;
    QLineEdit* edDossierTransfert;
    QPushButton* btParcourir;
    QLabel* lbLecture;
    QPushButton* btVisualiser;
    QPushButton* btExisteDeja;
    QPushButton* btTropPercus;
    QTableWidget* grOrdres;
    QLabel* lbControles;
    QLabel* lbTerminer;
    QLabel* lbResultat1;
    QLabel* lbResultat2;

  protected:
    void ChangementPage(int page) override;
    bool ControlePage(int page) override;
    void Executer() override;

  private:
    std::unique_ptr<TdmAssistRecepCreance> dm_;
    int genre_ = Eleves;
    QString numeroLot_;
    QStringList lignesEtab_;

    void visibilite();
    void remplirGrille();
    void afficherSelection();
    QString etablissementChoisi() const { return cbEtablissement->currentText().left(8).trimmed(); }
};

void RegisterReceptionWindows();

}  // namespace qor::ledrin::receivables_reception
