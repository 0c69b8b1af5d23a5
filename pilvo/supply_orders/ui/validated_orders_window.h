#pragma once
// "Approvisionnements - <establishment>": the supply orders validated into commitments, shown in the
// documents window's page "Liste des approvisionnements". Ordinary selections and the advanced
// selection "APPRO", the sorts, the total of the listed orders' articles, the view of an order, and
// the extraction of the listed orders (XML or dBase). Nothing here writes to the base.
#include <QAction>
#include <functional>

#include "framework/ui/extraction_window.h"
#include "framework/ui/list_window.h"
#include "pilvo/supply_orders/validated_orders.h"

namespace qor {
class TdmSelectionsAvancees;
}

namespace qor::pilvo::supply_orders {

class TfrmVisuApprosListe : public TfrmModeleVisu {
    Q_OBJECT
  public:
    // The window inside `page` (borderless, filling it), with the user's level of "ActionApproSaisie".
    static TfrmVisuApprosListe* ShowCreate(QWidget* page, const QString& caption, TFormMode niveau);

    explicit TfrmVisuApprosListe(QWidget* parent = nullptr);
    ~TfrmVisuApprosListe() override;

    TdmapprosListe& Module() { return *dm_; }
    TSelectionAppros Selection() const;

    // What the tests put in place of the dialogs: the advanced-selection editor, the extraction
    // dialog (returns mrOk or mrCancel and fills the choices) and the order view.
    using EditeurConditions = std::function<int(ConditionList&)>;
    using ChoixExtraction = std::function<int(int offered, TExtractionInfos&)>;
    using Visionneuse = std::function<void(std::int64_t)>;
    void SetEditeurConditions(EditeurConditions e) { editeur_ = std::move(e); }
    void SetChoixExtraction(ChoixExtraction c) { choix_ = std::move(c); }
    void SetVisionneuse(Visionneuse v) { visionneuse_ = std::move(v); }

    void cbSelectionChange();
    void Extraire();

    QAction* ActionExtraire;

  protected:
    void RefreshData() override;
    void View() override;
    void Print() override;
    void dsGrilleVisuDataChange() override;

  private:
    TdmapprosListe* dm_ = nullptr;
    std::unique_ptr<TdmSelectionsAvancees> selections_;
    ConditionList conditions_;
    QString nomSelection_;
    std::vector<std::pair<QString, QString>> valeurs_;
    EditeurConditions editeur_;
    ChoixExtraction choix_;
    Visionneuse visionneuse_;
    bool remplissage_ = false;

    // The warning an advanced selection's combination of criteria gets; empty when it is allowed.
    QString combinaisonRefusee() const;
};

}  // namespace qor::pilvo::supply_orders
