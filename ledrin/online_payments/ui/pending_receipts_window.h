#pragma once
// "Encaissements TP en attente": the pending online receipts of one establishment, read a page at a
// time, by number or by payer. One window at a time; its access is that of the cash-office pending
// receipts ("ActionEncRegisseurAttente").
#include <functional>
#include <memory>

#include "framework/ui/list_window.h"
#include "ledrin/online_payments/pending_receipts.h"

namespace qor::report {
class Report;
}

namespace qor::ledrin::online_payments {

class TfrmVisuEncaissementsTP : public TfrmModeleVisu {
    Q_OBJECT
  public:
    explicit TfrmVisuEncaissementsTP(QWidget* parent = nullptr);
    ~TfrmVisuEncaissementsTP() override;
    TdmEncaissementTP& DataModule() { return *dm_; }
    // The establishments offered ("id - name").
    void ChoisirEtablissements(const QStringList& lignes);
    void Imprimer() { Preview(); }

    // The preview of the printed list (tests replace it).
    std::function<bool(qor::report::Report&)> apercu;
    // The receipt dialog runs through it (tests work the dialog there).
    std::function<void(class TfrmDetailEncaissementTP&)> executerDetail;

  protected:
    void RefreshData() override;
    void Print() override { Preview(); }
    void Preview() override;
    void Modify() override;
    void View() override;

  private:
    void ouvrir(bool lecture);
    QString etablissement() const;
    std::unique_ptr<TdmEncaissementTP> dm_;
    bool remplissage_ = false;
};

void RegisterPendingReceiptsWindow();

}  // namespace qor::ledrin::online_payments
