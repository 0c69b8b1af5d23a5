#pragma once
// "Encaissements TP en attente": the pending online receipts of one establishment over a period, read
// a page at a time, by number or by payer. One window at a time; its access is that of the cash-office
// pending receipts ("ActionEncRegisseurAttente"). The window has its own selection row (establishment,
// period, sort): the template's selection and sort rows stay hidden.
#include <functional>
#include <memory>

#include "framework/ui/date_edit.h"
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

    // The selection row.
    QComboBox* cbEtablissement;
    TDateEdit* dtpDebut;
    TDateEdit* dtpFin;
    QComboBox* cbOrdre;  // "Numéro d'encaissement", "Partie versante"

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
    QDate aujourdhui() const;
    // The start date: the oldest pending receipt of the establishment, else today; the end date is
    // never before it.
    void initialiserPeriode();
    void caler();
    std::unique_ptr<TdmEncaissementTP> dm_;
    bool remplissage_ = false;
};

void RegisterPendingReceiptsWindow();

}  // namespace qor::ledrin::online_payments
