#pragma once
// "Historique des journaux divisionnaires": the cash office's days that have a sub-journal, the
// summary of the one chosen (its sections and their amounts) and "Rééditer", which prints it again
// from the base (nothing written). No SQL: its data module does the work.
#include <QDialog>
#include <memory>
#include <vector>

#include "vavuv/closing/sub_journal.h"

class QLabel;
class QAction;
class QMenu;
class QToolBar;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace qor::vavuv::closing {

class TfrmVisuHistoJourDiv : public QDialog {
    Q_OBJECT
  public:
    explicit TfrmVisuHistoJourDiv(QWidget* parent = nullptr);
    ~TfrmVisuHistoJourDiv() override;

    // Rebuilds the tree and selects the day numbered `numero` (0: the root), or nothing when it is
    // gone.
    void RafraichirArbre(int numero = 0);
    void Actualiser();
    void ReEditer();
    // Where the prints go (the preview; tests put their own).
    void SetApercu(TdmHistoJourDiv::TApercu apercu) { apercu_ = std::move(apercu); }

    QTreeWidget* tvMaitre = nullptr;
    QTableWidget* grDetail = nullptr;
    QLabel* lbTitre = nullptr;
    QLabel* lbTotal = nullptr;
    QAction* ActionReEditer = nullptr;
    QAction* ActionActualiser = nullptr;
    QMenu* mmJournaux = nullptr;
    QToolBar* tbOutils = nullptr;

  private:
    std::unique_ptr<TdmHistoJourDiv> dm_;
    std::vector<TJD> jours_;
    TdmHistoJourDiv::TApercu apercu_;
    void montrerNoeud(QTreeWidgetItem* noeud);
    void changerNoeud(QTreeWidgetItem* noeud);
};

// The opener of "Journaux divisionnaires ...".
void RegisterSubJournalHistory();

}  // namespace qor::vavuv::closing
