#pragma once
// "Débiteurs du prélèvement automatique" (TfrmVisuDebiteurs): the debtors of one establishment, by
// selection kind 0-9 and sort 0-2, a page at a time; it owns the debtors data module the debtor form
// works on. Each refresh first lapses the mandates unused too long, one debtor per transaction, but
// only for a user who may write: a read-only user's refresh writes nothing.
#include <functional>
#include <memory>

#include "framework/ui/list_window.h"
#include "ledrin/direct_debits/debtors/debtor_list.h"
#include "platform/db/paged_query.h"

namespace qor::ledrin::direct_debits::ui {

class TfrmDetailDebiteur;

class TfrmVisuDebiteurs : public TfrmModeleVisu {
    Q_OBJECT
  public:
    explicit TfrmVisuDebiteurs(QWidget* parent = nullptr);
    ~TfrmVisuDebiteurs() override;
    static TfrmVisuDebiteurs* ShowCreate(const QString& caption, TFormMode mode);

    // Re-reads the list (after the lapse check) and puts the row of `id` current (-1: keeps the row).
    void RefreshdataAndLocate(std::int64_t id);
    debtors::TdmDebiteurs& Debiteurs() { return *dm_; }
    // Shows the debtor form (exec() when unset); its result is the dialog's.
    std::function<int(TfrmDetailDebiteur&)> executeur;

    QComboBox* cbEtablissement;
    db::PagedQuery qrListe;

    void Add() override;
    void Delete() override;
    void Modify() override;
    void View() override;

  protected:
    void RefreshData() override { RefreshdataAndLocate(-1); }

  private:
    std::unique_ptr<debtors::TdmDebiteurs> dm_;
    std::vector<debtors::EtablissementDebiteurs> etablissements_;
    bool chargement_ = true;
    QString etablissement() const;
    void selectionChangee();
    int ouvrir(TfrmDetailDebiteur& f);
};

// The opener of the menu action "ActionPASuiviDebiteurs".
void RegisterDebtorWindows();

}  // namespace qor::ledrin::direct_debits::ui
