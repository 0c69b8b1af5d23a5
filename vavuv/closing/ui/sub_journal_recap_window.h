#pragma once
// "Historique des journaux divisionnaires récapitulatifs": a tab per side the cash office holds
// ("Dépenses" first), the side's periods and their days under "Global", the list of the node chosen
// (the periods, a period's days, one day) with its total, and "Rééditer", which prints the chosen
// period's recapitulative sub-journal again. No SQL: its data module does the work.
#include <memory>
#include <vector>

#include "vavuv/closing/sub_journal_recap.h"
#include "vavuv/closing/ui/side_history.h"

class QTreeWidgetItem;

namespace qor::vavuv::closing {

class TfrmVisuHistoJourDivRecap : public TfrmHistoriqueCotes {
    Q_OBJECT
  public:
    explicit TfrmVisuHistoJourDivRecap(QWidget* parent = nullptr);
    ~TfrmVisuHistoJourDivRecap() override;

    // Rebuilds the tree and selects the period (niveau 1) or the first day (niveau 2) of that
    // number; otherwise, and always for niveau 0, the latest period, or the root when there is none.
    void RefreshData(int niveau = 0, int numero = 0);
    // Rebuilds, selecting the node chosen again.
    void Actualiser();
    void Reediter();
    // Where the prints go (the preview; tests put their own).
    void SetApercu(TdmHistoJourDivRecap::TApercu apercu) { apercu_ = std::move(apercu); }

  private:
    std::unique_ptr<TdmHistoJourDivRecap> dm_;
    TdmHistoJourDivRecap::TApercu apercu_;
    void montrerNoeud(QTreeWidgetItem* noeud);
};

// The opener of "Journaux divisionnaires récapitulatifs ...".
void RegisterSubJournalRecapHistory();

}  // namespace qor::vavuv::closing
