#pragma once
// The history of the validated payments: the list of one establishment's payments over a period, or
// of the payments found by beneficiary, payee, amount, word, invoice number or bank account, with
// their total; its print and its XML or dBase extraction. Opened from the menu's payment-history
// action; it only reads.
#include <QDate>
#include <functional>
#include <memory>
#include <vector>

#include "framework/ui/list_window.h"
#include "ledrin/payments/payment_history.h"
#include "platform/report/report.h"

class QDateEdit;
class QLineEdit;

namespace qor::ledrin::payments {

class TfrmVisuHistoPaiements : public TfrmModeleVisu {
    Q_OBJECT
  public:
    explicit TfrmVisuHistoPaiements(QWidget* parent = nullptr, QStringList etablissements = {});
    ~TfrmVisuHistoPaiements() override;
    static TfrmVisuHistoPaiements* ShowCreate(const QString& caption, TFormMode mode, TVisuOptions options);

    // What opening does once the window exists: the kinds, the establishments, the period from the
    // first validation to the working date, the first establishment's history.
    void Preparer();
    void RafraichirListe();
    // The search as the controls give it.
    TCriteresHisto Criteres() const;
    // Writes the list to `fichier` in the format (1 XML, 0 dBase), then tells the outcome; false on
    // failure (its warning shown, the file left as it was).
    bool Extraire(const QString& fichier, int format);
    TDmHistoPaiements& Module() { return *dm_; }
    // The toolbar offers no adding, changing, deleting or viewing: a history is read only.
    QList<QAction*> ToolBarActions() const override;

    QDateEdit *dtDebut, *dtFin;
    QLineEdit* edTexte;
    TNombreCurrency* edMontant;
    QAction* ActionExtraire;
    // What tests replace: the preview of the print and the extraction dialog.
    std::function<void(report::Report&)> apercu;
    std::function<void(QString& fichier, int& format)> choixExtraction;

  protected:
    void RefreshData() override { RafraichirListe(); }
    void Print() override;
    void dsGrilleVisuDataChange() override;

  private:
    void changerRecherche(int kind);
    void vider();
    // The selection line of the print.
    QString ligneSelection(const std::vector<TLigneHistoPaiement>& lignes) const;

    std::unique_ptr<TDmHistoPaiements> dm_;
    std::unique_ptr<db::PagedQuery> liste_;
    std::vector<TObjComboEtab> etabs_;
    std::vector<TObjComboHisto> personnes_;
    std::vector<TCompteHisto> comptes_;
    bool chargement_ = false;
    bool prepare_ = false;
};

void RegisterPaymentHistoryWindow();

}  // namespace qor::ledrin::payments
