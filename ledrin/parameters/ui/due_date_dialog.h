#pragma once
// The dialog of one direct-debit due date, in creation or modification: its date (a new one tested
// against the day already taken and the Banque de France calendar), advance or adjustment, and for
// an adjustment its quarter and exercise. It edits the schedule list only; the parameter dialog
// writes the list with the rest of its save.
#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>

#include "framework/ui/date_edit.h"
#include "framework/ui/detail_window.h"
#include "ledrin/parameters/due_dates.h"

namespace qor::ledrin::parameters {

class TfrmDetailEcheance : public TfrmCModeleDetail {
    Q_OBJECT
  public:
    // `index`: the due date modified in the list, -1 for a new one. `agence`: the agency's dialog
    // opens it (its help context).
    TfrmDetailEcheance(TdmMain& dm, TListeEcheances& liste, int index, bool agence, QWidget* owner = nullptr);
    // Opens it modally; a due date a run already used is refused with its message. The modal result.
    static int ShowCreateModal(TdmMain& dm, TListeEcheances& liste, int index, bool agence, QWidget* owner = nullptr);

    bool ControlerEcran() override;
    void Ajouter() override;
    void Modifier() override;
    void rgAvanceAjustClick();

    TDateEdit* DTdateEcheance;
    QRadioButton *rbAvance, *rbAjustement;
    QButtonGroup* rgAvanceAjust;
    QLabel *lbTrimestre, *lbExercice;
    QSpinBox* seTrimestre;
    QLineEdit* edExercice;

  private:
    bool ajustement() const { return rbAjustement->isChecked(); }
    int exercice() const { return edExercice->text().trimmed().toInt(); }
    TdmMain& dm_;
    TListeEcheances& liste_;
    int index_;
};

}  // namespace qor::ledrin::parameters
