#pragma once
// The budget-line grid of the imputation and budget-modification dialogs: a collapsible panel whose
// data grid lists every budget line the user may use with its budget and the credit still available
// net of the budget modifications not yet validated. Choosing a row reports it and folds the panel;
// the dialog then reads the row's identifiers.
#include <QStringList>
#include <QTableView>
#include <functional>
#include <memory>

#include "framework/ui/dataset_model.h"
#include "framework/ui/expand_panel.h"
#include "pilvo/budget/budget_grid_query.h"

namespace qor::pilvo::budget {

class TGrilleImputationRCBC : public TCustomExpandPanel {
    Q_OBJECT
  public:
    explicit TGrilleImputationRCBC(QWidget* parent = nullptr);
    ~TGrilleImputationRCBC() override;

    bool GetActive() const;
    // Closes the query, and when `active` builds it again and opens it. Any failure closes it and
    // raises "Erreur à l'activation / désactivation de la requête - " followed by its message.
    void SetActive(bool active);
    void SetConnection(db::Connection* c) { connexion_ = c; }
    db::Connection* GetConnection() const { return connexion_; }
    void SetRestriction(TQORRestriction r, bool avec);
    // The identifier of a field of the current row, -1 when null or when there is no row.
    int GetIdColonne(int champ) const;
    // The excluded services as the dialogs give them: "(1, 2)". Only integers are kept (anything
    // else raises std::invalid_argument).
    void SetServicesExclus(const QString& liste) { p_.servicesExclus = LireListeIdentifiants(liste); }

    TSide Side() const { return p_.side; }
    void SetSide(TSide s) { p_.side = s; }
    TQORRestrictions& QORRestrictions() { return p_.restrictions; }
    QString& EtabId() { return p_.etabId; }
    int& RestrictionServiceId() { return p_.restrictionServiceId; }
    int& RestrictionDomaineId() { return p_.restrictionDomaineId; }
    int& RestrictionActiviteId() { return p_.restrictionActiviteId; }
    int& ServiceId() { return p_.serviceId; }
    int& SerieId() { return p_.serieId; }
    int& EngagementId() { return p_.engagementId; }
    const QString& SQL() const { return sql_; }
    QTableView* GrilleImputation() const { return grille_; }
    db::Dataset* Donnees() const { return requete_.get(); }

    std::function<void()> OnSelectChanged;
    std::function<void(QStringList& imputations)> OnExcludeImputations;

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    db::Connection* connexion_ = nullptr;
    ParametresGrilleImputation p_;
    QString sql_;
    std::unique_ptr<db::Query> requete_;
    QTableView* grille_;
    DatasetTableModel* modele_;
    void presenter();
    void ajuster();
    void selectionChangee();
};

}  // namespace qor::pilvo::budget
