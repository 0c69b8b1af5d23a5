#pragma once
// The budget reception wizard: the folder of the archive and its checks, the letter to the
// accounting officer (executory budget only, to print before going on), the print of the lines
// about to be received, and "Terminer" running the whole reception in one transaction. The
// extracted files live in a folder of their own below the work folder and go with the wizard.
#include <QDialog>
#include <functional>
#include <memory>

#include "pilvo/budget_decisions/reception/budget_reception.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace qor::pilvo::budget_reception {

class TfrmAssistRecepPrepaBud : public QDialog {
    Q_OBJECT
  public:
    TfrmAssistRecepPrepaBud(TdmMain& dm, const SessionContext& session, const QString& dossierTravail,
                            QWidget* parent = nullptr);
    ~TfrmAssistRecepPrepaBud() override;
    // Needs read-write access to the action; the establishment and the menus are reloaded after.
    static int ShowCreateModal();

    TdmAssistRecepPrepaBud& Module() { return *module_; }
    QStackedWidget* pages;
    QLineEdit* edDossier;
    QLineEdit* edEtablissement;
    QLabel* lbLettre;
    QLabel* lbFin;
    QLabel* lbLancer;
    QPushButton* btParcourir;
    QPushButton* btEditerLettre;
    QPushButton* btImprimer;
    QPushButton* btPrecedent;
    QPushButton* btSuivant;
    QPushButton* btTerminer;
    QPushButton* btFermer;
    QPushButton* btAnnuler;
    // The preview, replaced by tests.
    std::function<void(report::Report&)> apercu;

    void ChoisirDossier(const QString& dossier);
    void Suivant();
    void Precedent();
    void EditerLettre();
    void Imprimer();
    void Terminer();
    void reject() override;
    int Page() const;

  private:
    std::unique_ptr<TdmAssistRecepPrepaBud> module_;
    bool autorise_ = false;
    bool termine_ = false;
    void activer();
};

// The opener of "ActionBudgetInitialReception".
void RegisterBudgetReceptionWindow();

}  // namespace qor::pilvo::budget_reception
