#pragma once
// The controllers of the commitment and supply-order line dialogs: a line is chosen by service,
// domain and activity (no account) among the budget lines the user may see; beside each choice the
// credit left at that level (service credits, domain and budget-line availability).
//   TImputationEngagControler  commitments: choosing another service restarts the domain and activity
//   TImputationApproControler  supply orders: only the services the order's series authorises, and a
//                              new service keeps the domain and activity chosen
// Both read what a line dialog offers once for the dialog's life (until OublierLectures): the lists,
// a service's budget lines' sums in one GROUP BY (the availability at each level is added up from
// them) and its credits; posting a line then reads nothing but its budget line.
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "pilvo/budget/available_credit.h"
#include "pilvo/imputation/imputation_controller.h"

namespace qor::pilvo::imputation {

class TImputationEngagControler : public TCustomRecetteControler {
  public:
    explicit TImputationEngagControler(db::Connection& connexion);

    bool CheckSelection() override;
    Currency GetDisponible(budget::TReferenceType niveau, const budget::TReferenceDatas& record) override;
    Currency GetCreditsService(QString& typeServiceLu) override;
    void OublierLectures() override;
    void FillServices() override;
    void FillDomaines() override;
    void FillComptes() override {}  // no account on these documents
    void FillActivites() override;
    void LoadCombos() override;
    void ComboboxEnter(budget::TReferenceType type) override;
    Currency ComboboxSelectItem(budget::TReferenceType type, budget::TReferenceDatas& record) override;
    void Clear() override;
    void Read() override;
    bool EnLecture() const { return lecture_; }

  protected:
    // The service query; the supply-order controller narrows it to the series' services.
    virtual QString requeteServices(db::NamedValues& valeurs) const;

  private:
    // The sums of a service's budget lines of one domain and activity (either may be null).
    struct SommesLignes {
        std::optional<int> domaine, activite;
        bool budgetiseNul = true;
        budget::CompteursLigne compteurs;
    };
    struct CreditsLus {
        bool trouve = false;
        QString typeService;
        Currency credits;
    };
    bool lecture_ = false;
    std::map<int, std::vector<SommesLignes>> sommes_;        // by service
    std::map<int, CreditsLus> credits_;                       // by service
    std::map<int, std::optional<std::optional<int>>> activiteDeLigne_;  // budget line: absent, or its activity
    std::set<int> servicesLus_;                                // services whose lines' activities are known

    const std::vector<SommesLignes>& sommesService(int serviceId);
    // The activities of the listed budget lines (nullopt: a list the controller cannot read alone).
    std::optional<std::vector<std::optional<int>>> activitesDesLignes(const QStringList& ids, int serviceId);
};

class TImputationApproControler : public TImputationEngagControler {
  public:
    using TImputationEngagControler::TImputationEngagControler;
    int serieId = -1;

    Currency ComboboxSelectItem(budget::TReferenceType type, budget::TReferenceDatas& record) override;
    void Read() override { TCustomRecetteControler::Read(); }

  protected:
    QString requeteServices(db::NamedValues& valeurs) const override;
};

}  // namespace qor::pilvo::imputation
