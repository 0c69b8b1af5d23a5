#pragma once
// "Réception des responsables d'élèves" (TfrmAssistRecepResponsables): the establishment and the
// folder of the student-records export (page 1, which checks that a reception is due and that the
// zip is there), the reading into the work tables (page 2, "Imprimer" prints what will be received),
// the reception (page 3). An establishment already received this school year is refused, unless it
// manages income categories and the user accepts the update of the pupils' categories and of their
// persons' bank details only.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <functional>

#include "framework/ui/wizard_window.h"
#include "ledrin/direct_debits/import/pupils_import.h"

namespace qor {
class TdmMain;
namespace report {
class Report;
}
}  // namespace qor

namespace qor::ledrin::direct_debits::ui {

class TfrmAssistRecepResponsables : public TfrmModeleAssistant {
    Q_OBJECT
  public:
    explicit TfrmAssistRecepResponsables(TdmMain& dm, QWidget* owner = nullptr);

    QComboBox* cbEtablissement;
    QLineEdit* edDossierReception;
    QLabel* LabelCliqImprimer;
    QLabel* LblMessageTerminer;
    QPushButton* btEdition;
    // Prints the list of what will be received, in update mode the pupils whose category changes.
    void Imprimer();
    // Update mode, "Changements bancaires": the persons whose bank details change.
    QPushButton* btEdition2;
    void ImprimerChangementsBancaires();
    bool MiseAJour() const { return miseAJour_; }
    // Shows the print (the preview when not set); tests read it.
    std::function<void(report::Report&)> apercu;
    QLabel* StSansQualite;
    QLabel* PanelMsg;

  public slots:
    // Closing after an update reminds that the schedules must be printed again.
    void reject() override;

  protected:
    void ChangementPage(int page) override;
    bool ControlePage(int page) override;
    void Executer() override;

  private:
    import::TdmAssistRecepResponsables dm_;
    bool categories_ = false, lu_ = false, questionPosee_ = false, miseAJour_ = false;
    import::LectureResponsables lecture_;
    QString etablissement() const { return cbEtablissement->currentData().toString(); }
};

}  // namespace qor::ledrin::direct_debits::ui
