#pragma once
// "Calendrier Banque de France" (TfrmVisuCalendrierBDF): the days of a period filtered by weekday and
// status, one day's status changed in "Modification du calendrier" (TfrmDetailCalendrierBDF), every
// listed day at once by the group actions. The data module refuses to close a day carrying a due date.
#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QPushButton>
#include <QTableWidget>
#include <QAction>
#include <functional>
#include <vector>

#include "framework/form_modes.h"
#include "ledrin/direct_debits/calendar/bdf_calendar.h"

namespace qor {
class TdmMain;
namespace report {
class Report;
}
}  // namespace qor

namespace qor::ledrin::direct_debits::ui {

class TfrmDetailCalendrierBDF : public QDialog {
    Q_OBJECT
  public:
    explicit TfrmDetailCalendrierBDF(QWidget* parent = nullptr);
    void Afficher(const calendar::TObjetDayCal& jour);
    calendar::TObjetDayCal::Statut Statut() const;
    QDateEdit* dtDate;
    QButtonGroup* rgStatut;
};

class TfrmVisuCalendrierBDF : public QDialog {
    Q_OBJECT
  public:
    TfrmVisuCalendrierBDF(TdmMain& dm, TFormMode mode, QWidget* parent = nullptr);
    void AfficherJours();
    void Modifier();
    void Groupe(calendar::TObjetDayCal::Statut statut);
    // "Im&primer...": the print of the listed days over the chosen period.
    void Imprimer();
    const std::vector<calendar::TObjetDayCal>& Listes() const { return liste_; }
    // Runs the day dialog (exec() when not set); tests drive it.
    std::function<int(TfrmDetailCalendrierBDF&)> executeur;
    // Shows the print (the preview when not set); tests read it.
    std::function<void(report::Report&)> apercu;

    QComboBox* cbJour;
    QComboBox* cbStatut;
    QDateEdit* dtDebut;
    QDateEdit* dtFin;
    QTableWidget* sgCalendrier;
    QPushButton* btModifier;
    QPushButton* btOuvre;
    QPushButton* btFerme;
    QPushButton* btInconnu;
    QPushButton* btImprimer;
    QAction* ActionImprimer;

  private:
    TdmMain& main_;
    calendar::TdmVisuCalendrier dm_;
    TFormMode mode_;
    std::vector<calendar::TObjetDayCal> tous_, liste_;
    void actions();
};

}  // namespace qor::ledrin::direct_debits::ui
