#pragma once
// "Réception des responsables d'élèves" (TfrmAssistRecepResponsables): the establishment and the
// folder of the student-records export (page 1, which checks that a reception is due and that the
// zip is there), the reading into the work tables (page 2), the reception (page 3). A full reception
// only: the category-update mode of an establishment already received this school year is refused.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "framework/ui/wizard_window.h"
#include "ledrin/direct_debits/import/pupils_import.h"

namespace qor {
class TdmMain;
}

namespace qor::ledrin::direct_debits::ui {

class TfrmAssistRecepResponsables : public TfrmModeleAssistant {
    Q_OBJECT
  public:
    explicit TfrmAssistRecepResponsables(TdmMain& dm, QWidget* owner = nullptr);

    QComboBox* cbEtablissement;
    QLineEdit* edDossierReception;
    QLabel* LabelCliqImprimer;
    QLabel* StSansQualite;
    QLabel* PanelMsg;

  protected:
    void ChangementPage(int page) override;
    bool ControlePage(int page) override;
    void Executer() override;

  private:
    import::TdmAssistRecepResponsables dm_;
    bool categories_ = false, lu_ = false, questionPosee_ = false;
    import::LectureResponsables lecture_;
    QString etablissement() const { return cbEtablissement->currentData().toString(); }
};

}  // namespace qor::ledrin::direct_debits::ui
