#pragma once
// The controllers of the line dialogs whose lines carry an account: expenses paid before
// authorisation (the document's service and account are imposed on every list through the fill
// events) and liquidations (on a commitment, only the commitment's budget lines).
//   TImputationDAOControler     service, domain, activity and the accounts compatible with them
//   TImputationLiquidControler  the same steps; kind 8 lists the commitment's lines only, and the
//                               combos are enabled one after the other as the user chooses
#include "pilvo/imputation/imputation_controller.h"

namespace qor::pilvo::imputation {

class TImputationDAOControler : public TCustomRecetteControler {
  public:
    using TCustomRecetteControler::TCustomRecetteControler;

    bool CheckSelection() override;
    void FillServices() override;
    void FillDomaines() override;
    void FillComptes() override;
    void FillActivites() override;
    void LoadCombos() override;
    void ComboboxEnter(budget::TReferenceType type) override;
    Currency ComboboxSelectItem(budget::TReferenceType type, budget::TReferenceDatas& record) override;
    void Clear() override;
    void Reposition(const budget::TReferenceDatas& record) override;

  protected:
    // The record the owner gives for a fill (OnBeforeFillCombobox), and the end of the fill.
    budget::TReferenceDatas avantRemplissage(budget::TReferenceType type);
    void apresRemplissage(budget::TReferenceType type, budget::TReferenceDatas& r);
    // The expense services of types "G" and "S" the user may see.
    void remplirServicesDepense();
    void remplirDomainesDepense(const budget::TReferenceDatas& r);
    void remplirActivitesDepense(const budget::TReferenceDatas& r, const QString& exclusion);
    // The accounts, with conditions of the heir inserted after the use condition.
    void remplirComptes(const budget::TReferenceDatas& r, const QString& conditions, const db::NamedValues& valeurs);
};

class TImputationLiquidControler : public TImputationDAOControler {
  public:
    using TImputationDAOControler::TImputationDAOControler;
    int engagementId = -1;

    void FillServices() override;
    void FillDomaines() override;
    void FillComptes() override;
    void FillActivites() override;
    void LoadCombos() override;
    Currency ComboboxSelectItem(budget::TReferenceType type, budget::TReferenceDatas& record) override;
};

}  // namespace qor::pilvo::imputation
