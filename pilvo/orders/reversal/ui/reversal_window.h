#pragma once
// "Documents de reversement": the slip windows' design over the reversal orders: the tree of the
// reversal slips, "Editer" generating a slip committed only once its documents were printed,
// "Rééditer", the list of the issued orders by service, domain, activity, account, supplier, amount,
// date or credit-note number, its printed list, the general and market extractions, and each order's
// detail in the reversal-order dialog. Ledrin opens it read-only from its balance.
#include <memory>

#include "pilvo/orders/reversal/reversal_slips.h"
#include "pilvo/orders/ui/slip_windows.h"

namespace qor::pilvo::reversal {

class TfrmVisuBordereauxReversement : public orders::TfrmVisuBordereauxOrdres {
    Q_OBJECT
  public:
    TfrmVisuBordereauxReversement(const QString& contexte, int niveauAcces,
                                  std::unique_ptr<TdmBordereauxReversement> dm = nullptr, QWidget* parent = nullptr);
    // The one reversal window (an existing one takes the opening); access level 0 opens nothing.
    static TfrmVisuBordereauxReversement* ShowCreate(const QString& contexte, int niveauAcces, const QString& filtre,
                                                     int typeOuverture);
    TdmBordereauxReversement& Module();
};

// The openers of "&Ordres reversement..." and of the tool bar's "Liste des ordres de reversements".
void RegisterReversalWindows();

}  // namespace qor::pilvo::reversal
