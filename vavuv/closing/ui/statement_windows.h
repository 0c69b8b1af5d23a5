#pragma once
// The periodic statements on screen: the choice dialog "Sélection et édition des relevés
// périodiques" (every nature or some of them, the observations column's title, "Editer") and the
// history "Historique des relevés périodiques" (a tab per side the cash office holds, the periods'
// tree, the periods or one period's natures with their totals, "Rééditer"). No SQL here.
#include <QDialog>
#include <functional>
#include <memory>
#include <vector>

#include "vavuv/closing/periodic_statements.h"
#include "vavuv/closing/ui/side_history.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace qor::vavuv::closing {

using TApercuReleves = std::function<void(report::Report&)>;

class TfrmDetailRelevesPeriodiques : public QDialog {
    Q_OBJECT
  public:
    // `dm`: the caller's module (the end of period's, inside its transaction, or the history's).
    TfrmDetailRelevesPeriodiques(TdmRelevesPeriodiques& dm, int cote, std::int64_t periode, TApercuReleves apercu,
                                 QWidget* parent = nullptr);
    // The caption, the side, the help context and the period; the modal result (`executer` in tests).
    static int ShowCreateModal(TdmRelevesPeriodiques& dm, const QString& caption, int cote, int aide, std::int64_t periode,
                               TApercuReleves apercu, const std::function<int(TfrmDetailRelevesPeriodiques&)>& executer = {});

    void ChoisirCertaines(bool certaines);
    // Toggles "Oui" on a row (the grid's double-click and "&Modifier").
    void Basculer(int ligne);
    void Editer();
    const std::vector<TLigneNature>& Natures() const { return natures_; }

    QRadioButton *rbToutes = nullptr, *rbCertaines = nullptr;
    QTableWidget* grNatures = nullptr;
    QLineEdit* edObservations = nullptr;
    QPushButton *btEditer = nullptr, *btModifier = nullptr;

  private:
    TdmRelevesPeriodiques& dm_;
    int cote_;
    std::int64_t periode_;
    TApercuReleves apercu_;
    std::vector<TLigneNature> natures_;
    void remplir();
    void etat();
};

class TfrmVisuHistoRelevePerio : public TfrmHistoriqueCotes {
    Q_OBJECT
  public:
    explicit TfrmVisuHistoRelevePerio(QWidget* parent = nullptr);
    ~TfrmVisuHistoRelevePerio() override;

    // Rebuilds the tree; selects the period numbered `numero` again, else the root.
    void RefreshData();
    void Reediter();

    void SetApercu(TApercuReleves a) { apercu_ = std::move(a); }
    std::function<int(TfrmDetailRelevesPeriodiques&)> executerChoix;

  private:
    std::unique_ptr<TdmRelevesPeriodiques> dm_;
    TApercuReleves apercu_;
    void montrerNoeud(QTreeWidgetItem* noeud);
};

void RegisterStatementWindows();

}  // namespace qor::vavuv::closing
