#pragma once
// The beneficiaries' list: every beneficiary of the user's establishments kept in the general
// accounts, or one establishment's filtered by turnover; created, changed, viewed and deleted
// through the beneficiary window; printed with or without its payees. The miscellaneous creditors
// "00000A" are only viewed.
#include <QDialog>
#include <functional>
#include <memory>

#include "framework/ui/list_window.h"
#include "ledrin/payments/beneficiaries.h"
#include "platform/report/report.h"

class QCheckBox;

namespace qor::ledrin::payments {

// "Impression des bénéficiaires": whether the payees are printed too.
class TfrmImpressionDestinataires : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kAide = 516;
    explicit TfrmImpressionDestinataires(QWidget* parent = nullptr);
    // The modal result; `destinataires` the box's state.
    static int ShowCreateModal(bool& destinataires, QWidget* parent = nullptr);
    QCheckBox* cbDestinataires;
};

class TfrmVisuBenef : public TfrmModeleVisu {
    Q_OBJECT
  public:
    explicit TfrmVisuBenef(QWidget* parent = nullptr, QStringList etablissements = {});
    ~TfrmVisuBenef() override;
    static TfrmVisuBenef* ShowCreate(const QString& caption, TFormMode mode);

    void RafraichirListe();
    TdmBeneficiaire& Module() { return *dm_; }

    QComboBox* cbEtab;
    // What tests replace: the beneficiary window (mode 0 creation, 1 change, 2 view; returns the modal
    // result, passes back the id and establishment), the print choice and the preview.
    std::function<int(int mode, std::int64_t& id, QString& etablissement)> ouvrirDetail;
    std::function<bool(bool& destinataires)> choixImpression;
    std::function<void(report::Report&)> apercu;

  protected:
    void Add() override;
    void Modify() override { ouvrir(1); }
    void View() override { ouvrir(2); }
    void Delete() override;
    void Print() override;
    void RefreshData() override { RafraichirListe(); }
    void dsGrilleVisuDataChange() override;

  private:
    void ouvrir(int mode);
    QString etablissementChoisi() const;
    int selectionChoisie() const;
    QString numeroCourant() const;

    std::unique_ptr<TdmBeneficiaire> dm_;
    std::unique_ptr<db::Query> liste_;
    QStringList lignesEtabs_;
    std::int64_t aRetrouver_ = -1;
    bool chargement_ = false;
};

void RegisterBeneficiaryListWindow();

}  // namespace qor::ledrin::payments
