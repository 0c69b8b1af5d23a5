#pragma once
// The session validation wizard: choice of the values, validation date, confirmation (with the
// draft journal's print), result. The validation itself is the data module's (one transaction under
// the establishment's flag "E").
#include <QDateEdit>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <memory>

#include "framework/ui/wizard_window.h"

namespace qor::ledrin::ledger {

class TdmAssistValidSession;

class TfrmAssistValidSession : public TfrmModeleAssistant {
    Q_OBJECT
  public:
    explicit TfrmAssistValidSession(QWidget* owner = nullptr);
    ~TfrmAssistValidSession() override;

    TdmAssistValidSession& DataModule() { return *dm_; }
    QChar Valeurs() const;
    bool Succes() const { return succes_; }
    // Prints the draft journal of the chosen values to the screen.
    void btBrouillardClick();

    // Page 1
    QLabel* lbBienvenue;
    QRadioButton* rbGenerales;
    QRadioButton* rbInactives;
    QFrame* pnPassation;
    // Page 2
    QLabel* lbValeursDate;
    QLabel* lbDerniereValidation;
    QLabel* lbDerniereDate;
    QDateEdit* dtpValidation;
    // Page 3
    QLabel* lbValeursConfirmation;
    QPushButton* btBrouillard;
    // Page 4
    QLabel* lbResultat;
    QPlainTextEdit* mmDAO;

  protected:
    void ChangementPage(int page) override;
    bool ControlePage(int page) override;
    void Executer() override;

  private:
    std::unique_ptr<TdmAssistValidSession> dm_;
    bool succes_ = true;
    bool passationNonValidee_ = false;

    void InitialiserChoix();
    void InitialiserDate();
    void InitialiserConfirmation();
    void AfficherResultat();
    bool ControlerDate();
};

}  // namespace qor::ledrin::ledger
