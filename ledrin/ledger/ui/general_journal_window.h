#pragma once
// The general-journal window: on the tabs "Valeurs générales" and "Valeurs inactives", the tree of
// the journals (the entries waiting for a journal first, then the journals from the highest number
// down) and the lines of the node selected; on the third tab, the list of the journals' lines.
// Editing prints the waiting entries as a new journal, stored only once printed.
#include <QChar>
#include <QList>
#include <QPointer>
#include <initializer_list>
#include <memory>

#include "framework/form_modes.h"
#include "framework/ui/child_window_host.h"
#include "ledrin/ledger/general_journal.h"

class QAction;
class QLabel;
class QMenu;
class QStackedWidget;
class QTabBar;
class QTableView;
class QTreeWidget;
class QTreeWidgetItem;

namespace qor {
class DatasetTableModel;
}  // namespace qor

namespace qor::ledrin::ledger {

class TfrmVisuListeJournaux;

class TfrmVisuJournal : public MergingChildWindow {
    Q_OBJECT
  public:
    // On the given data module (the program's, on its current establishment, when null).
    explicit TfrmVisuJournal(QWidget* parent = nullptr, std::unique_ptr<TdmJournal> dm = nullptr,
                             TFormMode mode = fmReadOnly);
    ~TfrmVisuJournal() override;

    static TfrmVisuJournal* ShowCreate(const QString& caption, TFormMode mode);

    void SetFormMode(TFormMode mode);
    QList<QAction*> ToolBarActions() const override;

    // 0 general values, 1 inactive values, 2 the list.
    void ChoisirOnglet(int onglet);
    // Reloads the tree and selects the journal (-1 the waiting node, -2 the root).
    void ChargerArbre(std::int64_t selection);
    void Selectionner(QTreeWidgetItem* item);
    void ActionEditerJournalExecute();
    void ActionReEditerExecute();
    void ActionActualiserExecute();

    QChar Valeurs() const { return valeurs_; }
    QTreeWidget* Arbre() const { return arbre_; }
    QTableView* Grille() const { return grille_; }
    QLabel* Titre() const { return titre_; }
    QLabel* Total() const { return total_; }
    TfrmVisuListeJournaux* Liste() const { return liste_; }
    QAction* ActionEditerJournal;
    QAction* ActionReEditer;
    QAction* ActionActualiser;
    // The window's menu, merged into the main window's bar while the window is active.
    QMenu* MenuJournal;
    TdmJournal& Module() { return *dm_; }

  private:
    std::unique_ptr<TdmJournal> dm_;
    TFormMode mode_ = fmReadOnly;
    QChar valeurs_ = QLatin1Char('G');
    QTabBar* onglets_;
    QStackedWidget* pages_;
    QTreeWidget* arbre_;
    QTableView* grille_;
    DatasetTableModel* modele_;
    QLabel* titre_;
    QLabel* total_;
    TfrmVisuListeJournaux* liste_;
    bool chargement_ = false;
    QList<QAction*> itemsJournal_;
    QList<QAction*> itemsListe_;

    std::int64_t selectionCourante() const;
    void largeurs(std::initializer_list<int> minimales);
};

}  // namespace qor::ledrin::ledger
