#pragma once
// What the sending windows of general accounting's sets share over the framework's template: the
// outcome of their writer told as the template expects it, the check of the previous set left in
// the work folder, and the proposed folder shown whole in its box's tip.
#include <functional>

#include "framework/ui/transfer_window.h"
#include "ledrin/budget_exchange/transfer_stamps.h"

namespace qor::ledrin::budget_exchange {

class TfrmEnvoiJeuCG : public TfrmModeleTransfertCB_CG {
  public:
    using TfrmModeleTransfertCB_CG::TfrmModeleTransfertCB_CG;

  protected:
    // The proposed work folder, its whole path also in the box's tip (a long one does not fit).
    void ProposerDossier() override;
    // The set's number once written (the open windows read again, the menus are computed again), or
    // -1: nothing to send is told here as a warning, a failure by the template.
    int IssueEnvoi(const TResultatJeuTransfert& r);
    // True when one of `fichiers` is missing from the work folder or `lire` (the writer's read of the
    // previous set, true when received) says so; a set that cannot be read is told and stops the
    // sending (its zip is kept); otherwise `demander` decides.
    bool PrecedentAccepte(const QStringList& fichiers, const std::function<bool()>& lire,
                          const std::function<bool()>& demander);
};

}  // namespace qor::ledrin::budget_exchange
