#pragma once
// The list of pending market reaffectations of the establishment ("Réaffectations de marché - "
// code): creation, modification, view and deletion through the entry window, and the print of the
// pending list "EN ATTENTE". The window owns the data module the entry window works through.
#include <memory>

#include "framework/ui/list_window.h"
#include "pilvo/suppliers/reaffectations/reaffectation_data.h"
#include "pilvo/suppliers/reaffectations/reaffectation_documents.h"

namespace qor::pilvo::reaffectations {

class TfrmVisuReaffectMarche : public TfrmModeleVisu {
    Q_OBJECT
  public:
    explicit TfrmVisuReaffectMarche(QWidget* parent = nullptr);
    ~TfrmVisuReaffectMarche() override;

    TdmReaffectMarche& Module() { return *dm_; }
    // The entry window, replaced by tests: mode and liquidation id in, result out (the id of a creation
    // comes back in the variable).
    using Saisie = std::function<int(TdmReaffectMarche&, int mode, std::int64_t& liquidationId)>;
    void SetSaisie(Saisie s) { saisie_ = std::move(s); }
    // How the printed list is shown; the preview unless a test puts its own.
    void SetApercu(TApercuReaff a) { apercu_ = std::move(a); }

    void Add() override;
    void Delete() override;
    void Modify() override;
    void View() override;
    void Print() override { ActionImprimerExecute(); }
    void RefreshData() override;
    void ActionImprimerExecute();
    void cbSelectionChange();
    void VoletSelectionChange();

  protected:
    void dsGrilleVisuDataChange() override;

  private:
    std::unique_ptr<TdmReaffectMarche> dm_;
    Saisie saisie_;
    TApercuReaff apercu_;
    bool remplissage_ = false;

    // The entry window on the current row, when the reaffectation is still pending.
    bool ouvrirCourante(int mode);
    void presenterColonnes();
    QString valeurRecherche() const;
};

}  // namespace qor::pilvo::reaffectations
