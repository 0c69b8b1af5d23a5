#pragma once
// The window "Bordereaux des Dépenses Avant Ordonnancement": for petty expenses ("Menues Dépenses")
// and cash-office expenses ("Dépenses Régisseur"), the tree of issued slips and of the expenses
// waiting for one, the grid of what the chosen node holds, "&Editer..." (read-write only, checked
// again by the data module) issuing and printing a new slip, kept only once printed, and
// "&Rééditer..." printing an issued slip again without writing.
#include <QString>
#include <memory>

#include "framework/ui/child_window_host.h"
#include "pilvo/expenses/dao/dao_slips.h"

class QAction;
class QLabel;
class QMenu;
class QTabBar;
class QTableWidget;
class QTreeWidget;

namespace qor::pilvo::dao {

class TfrmVisuBordereauxDAO : public MergingChildWindow {
    Q_OBJECT
  public:
    TfrmVisuBordereauxDAO(int niveauAcces, QWidget* parent = nullptr);
    ~TfrmVisuBordereauxDAO() override;

    // The one window, brought forward; otherwise a new one (none without access).
    static TfrmVisuBordereauxDAO* ShowCreate(const QString& caption, int niveauAcces);

    QList<QAction*> ToolBarActions() const override;
    QList<QMenu*> OwnMenus() const override;
    TdmBordereauxDAO& Module() { return *dm_; }
    const QString& Origine() const { return origine_; }

    // The tree rebuilt, then the node of that slip selected (-1 "En attente d'édition", -2 the root).
    void ReconstruireArbre(std::int64_t bordereauId);
    void ChoisirOnglet(int onglet);
    void ActionEditionBordereauExecute();
    void ActionReEditionExecute();
    void ActionActualiserExecute();

    QTabBar* pcDocument;
    QTreeWidget* tvMaitre;
    QLabel* lbTitre;
    QTableWidget* DBGrilleDetail;
    QLabel* lbTotal;
    QAction* ActionEditionBordereau;
    QAction* ActionReEdition;
    QAction* ActionActualiser;
    QMenu* MenuDocuments;

  private:
    std::unique_ptr<TdmBordereauxDAO> dm_;
    int niveauAcces_;
    QString origine_ = QStringLiteral("MN");
    QList<QAction*> actions_;

    void noeudChoisi();
    void montrerDepenses(const std::vector<TDepenseDAO>& depenses);
    std::int64_t noeudCourant() const;
    bool imprimer(int numero, const std::vector<TDepenseDAO>& depenses);
};

// The opener of "ActionDocumentDAO".
void RegisterDaoSlipWindows();

}  // namespace qor::pilvo::dao
