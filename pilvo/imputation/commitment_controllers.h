#pragma once
// The controllers of the commitment and supply-order line dialogs: a line is chosen by service,
// domain and activity (no account) among the budget lines the user may see; beside each choice the
// credit left at that level (service credits, domain and budget-line availability).
//   TImputationEngagControler  commitments: choosing another service restarts the domain and activity
//   TImputationApproControler  supply orders: only the services the order's series authorises, and a
//                              new service keeps the domain and activity chosen
#include "pilvo/imputation/imputation_controller.h"

namespace qor::pilvo {

class TImputationEngagControler : public TCustomRecetteControler {
  public:
    using TCustomRecetteControler::TCustomRecetteControler;

    bool CheckSelection() override;
    void FillServices() override;
    void FillDomaines() override;
    void FillComptes() override {}  // no account on these documents
    void FillActivites() override;
    void LoadCombos() override;
    void ComboboxEnter(TReferenceType type) override;
    Currency ComboboxSelectItem(TReferenceType type, TReferenceDatas& record) override;
    void Clear() override;
    void Read() override;
    bool EnLecture() const { return lecture_; }

  protected:
    // The service query; the supply-order controller narrows it to the series' services.
    virtual QString requeteServices(db::NamedValues& valeurs) const;

  private:
    bool lecture_ = false;
};

class TImputationApproControler : public TImputationEngagControler {
  public:
    using TImputationEngagControler::TImputationEngagControler;
    int serieId = -1;

    Currency ComboboxSelectItem(TReferenceType type, TReferenceDatas& record) override;
    void Read() override { TCustomRecetteControler::Read(); }

  protected:
    QString requeteServices(db::NamedValues& valeurs) const override;
};

}  // namespace qor::pilvo
