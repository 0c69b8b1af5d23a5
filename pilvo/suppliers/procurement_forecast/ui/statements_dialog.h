#pragma once
// The statements of the validated forecast, chosen in one dialog ("Impression des états de la commande
// publique"): the forecast statement, the comparative table with its recap, the recap of the markets and
// the expense breakdown. Each statement goes to the preview.
#include <QRadioButton>
#include <QButtonGroup>

#include "framework/ui/detail_window.h"
#include "pilvo/suppliers/procurement_forecast/forecast_statements.h"

namespace qor::pilvo::procurement_forecast {

// Shows a laid-out statement in the preview (with its follower, the comparative table's recap).
void ApercuEtat(report::Report& etat, report::Report* suivant = nullptr, QWidget* parent = nullptr);

class TfrmEditionCommandePublique : public QDialog {
    Q_OBJECT
  public:
    TfrmEditionCommandePublique(TdmEditionCommandePublique& dm, QWidget* parent = nullptr);
    // The dialog for the lines of `requete` (the documents window's selection and sort) in `version`;
    // on OK the chosen statement is printed. The modal result.
    static int ShowCreateModal(TdmMain& main, const SessionContext& session, const TRequeteLignes& requete,
                               int selection, int tri, std::int64_t version);
    void Preparer(const TRequeteLignes& requete, int selection, int tri, std::int64_t version);
    // Prints the statement chosen (0 forecast statement, 1 comparative table, 2 recap, 3 breakdown).
    void ImprimerEtat();

    QButtonGroup* rgSelectionEtat;

  private:
    TdmEditionCommandePublique& dm_;
    TRequeteLignes requete_;
    int selection_ = 0, tri_ = 0;
    std::int64_t version_ = -1;
};

}  // namespace qor::pilvo::procurement_forecast
