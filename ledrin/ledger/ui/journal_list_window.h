#pragma once
// The list of the general journals' lines, shown on the third tab of the journal window: a selection
// (origin, journal, entry, account on a side, amount), the grid, its print and its extractions.
#include <QWidget>
#include <memory>

#include "framework/form_modes.h"
#include "ledrin/ledger/journal_list.h"

class QAction;
class QComboBox;
class QTableView;

namespace qor {
class DatasetTableModel;
class TNombreCurrency;
}  // namespace qor

namespace qor::ledrin::ledger {

class TfrmVisuListeJournaux : public QWidget {
    Q_OBJECT
  public:
    TfrmVisuListeJournaux(QWidget* parent, std::unique_ptr<TdmListeJournaux> dm, TFormMode mode);
    ~TfrmVisuListeJournaux() override;

    void RefreshData();
    void Print();
    // Asks for the file and format, then extracts.
    void ActionExtraireExecute();
    // format: 0 dBase, 1 XML.
    void Extraire(const QString& fichier, int format);
    // Enables print and extraction when the list holds a row.
    void dsGrilleVisuDataChange();
    // The heading line of the print for the current selection.
    QString LigneSelection() const;

    QComboBox* cbSelection;
    QComboBox* cbSearch;
    TNombreCurrency* edMontant;
    QTableView* grille;
    QAction* ActionImprimer;
    QAction* ActionExtraire;
    QAction* ActionActualiser;
    TdmListeJournaux& Module() { return *dm_; }

  private:
    std::unique_ptr<TdmListeJournaux> dm_;
    DatasetTableModel* modele_;
    TFormMode mode_;
    bool remplissage_ = false;

    void cbSelectionChange();
};

}  // namespace qor::ledrin::ledger
