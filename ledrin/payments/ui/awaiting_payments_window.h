#pragma once
// The payments awaiting validation: their list (all kinds or one, every establishment of the user or
// one), the detail window of each kind, the deletion of a manual payment, the cancel and recall of an
// external one, and the prints chosen in TfrmEditionPaiementEnAttente.
#include <QDialog>
#include <functional>
#include <map>
#include <memory>

#include "framework/ui/list_window.h"
#include "ledrin/payments/awaiting_payments.h"
#include "ledrin/payments/awaiting_payments_report.h"
#include "ledrin/payments/ui/manual_payment_window.h"

class QRadioButton;

namespace qor::ledrin::payments {

class TfrmEditionPaiementEnAttente : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kAide = 534;
    explicit TfrmEditionPaiementEnAttente(QWidget* parent = nullptr);
    // 0 global, 1 internal, 2 external, 3 manual, 4 ventilation.
    int Choix() const;
    QRadioButton *rbListe, *rbVentilation, *rbGlobale, *rbInternes, *rbExternes, *rbManuels;
};

class TfrmVisuPaiementsEnAttente : public TfrmModeleVisu {
    Q_OBJECT
  public:
    explicit TfrmVisuPaiementsEnAttente(QWidget* parent = nullptr);
    ~TfrmVisuPaiementsEnAttente() override;
    // The one window, opened by the action "ActionPaiementsEnAttente".
    static TfrmVisuPaiementsEnAttente* ShowCreate(const QString& caption, TFormMode mode);

    void RefreshData();
    // The user's establishments as the combo shows them ("code - name"): those listed and counted.
    void SetEtablissements(const QStringList& lignes);
    // The establishment in force: empty for every one the user may access.
    QString EtablissementChoisi() const;
    TdmPaiementsEnAttente& Module() { return *dm_; }
    // Runs one document for the establishment in force; false (message 194) when it has no row.
    bool Imprimer(TDocumentAttente document);
    void AnnulerRappeler();

    QAction* ActionAnnulerRappeler;
    // What tests replace: the print choice, the preview, the detail windows.
    std::function<int(int& choix)> choisirImpression;
    std::function<void(report::Report&)> apercu;
    std::function<int(int mode, std::int64_t& paiement, const QString& origine)> ouvrirDetail;

  protected:
    void Add() override;
    void Delete() override;
    void Modify() override;
    void View() override;
    void Print() override;
    void RefreshAction() override { RefreshData(); }
    void RefreshMessage() override { RefreshData(); }
    void dsGrilleVisuDataChange() override;

  private:
    QString origineCourante() const;
    QString colonne(int c) const;
    // The recipient column's text of the current row, as the grid shows it.
    QString destinataireCourant();
    // The recipient state of a payment, read once per refresh of the list.
    QString destinataireTexte(std::int64_t paiement, const QString& origine, const QString& ecrcod,
                              const QString& aModifier);
    void ouvrir(int mode);

    std::unique_ptr<TdmPaiementsEnAttente> dm_;
    std::unique_ptr<db::PagedQuery> liste_;
    std::map<std::int64_t, QString> destinataires_;
    QStringList etablissements_;
    std::int64_t aMontrer_ = -1;
    bool chargement_ = false;
};

void RegisterPaymentWindows();

}  // namespace qor::ledrin::payments
