#pragma once
// The history of the edited payment orders: every establishment's, one establishment's or one liaison
// account's payments on an order, sorted by establishment or slip date, with their total; the detail
// dialog of a payment (its number of pieces only may change). Opened from the menu and from the
// balance's "Voir &Ordres de Paiements" on one account, read-only and locked for a member
// establishment.
#include <memory>

#include "framework/ui/list_window.h"
#include "ledrin/payments/payment_order_history.h"
#include "platform/report/report.h"

class QComboBox;

namespace qor::ledrin::payments {

class TfrmVisuHistoOrdresPaiement : public TfrmModeleVisu {
    Q_OBJECT
  public:
    explicit TfrmVisuHistoOrdresPaiement(QWidget* parent = nullptr, QStringList etablissements = {});
    ~TfrmVisuHistoOrdresPaiement() override;
    // `modeAppel` 1 pre-selects the account `compte` ("number - label") of the establishment
    // `etablissement` ("code - name"); `verrou` disables the selection and establishment combos.
    static TfrmVisuHistoOrdresPaiement* ShowCreate(const QString& caption, TFormMode mode, bool verrou,
                                                   const QString& compte, const QString& etablissement, int modeAppel);

    // What ShowCreate does once the window exists: false when a pre-selection found nothing (the
    // warning shown; the caller closes the window).
    bool Preparer(bool verrou, const QString& compte, const QString& etablissement, int modeAppel);
    // Selects "Un compte de liaison" for the establishment and account; false (the warning shown, the
    // window to close) when the account has no edited order.
    bool PreSelectionner(const QString& compte, const QString& etablissement);
    void RafraichirListe();
    TdmHistoOrdresPaiement& Module() { return *dm_; }
    QComboBox* cbCompte = nullptr;
    // What tests replace: the detail dialog.
    std::function<void(int mode, std::int64_t paiement)> ouvrirDetail;
    std::function<void(report::Report&)> apercu;

  protected:
    void Modify() override { ouvrir(1); }
    void View() override { ouvrir(2); }
    void RefreshData() override { RafraichirListe(); }
    // The printed history of the selection: nothing when it has no row.
    void Print() override;
    void dsGrilleVisuDataChange() override;

  private:
    void ouvrir(int mode);
    void remplirComptes();
    QString etablissementChoisi() const;

    std::unique_ptr<TdmHistoOrdresPaiement> dm_;
    std::unique_ptr<db::Query> liste_;
    QStringList etablissements_;
    bool chargement_ = false;
};

void RegisterPaymentOrderHistoryWindow();

// The balance's "Voir &Ordres de Paiements". Offered, for its own agency, when the main window's
// "ActionHistoriqueOrdresPaiement" is visible and enabled; for any other establishment when the user's
// level for it is not none.
bool OrdresPaiementVisibles(bool agence, bool actionVisible, bool actionActive, TFormMode niveau);
bool OrdresPaiementVisiblesSession();
bool ExisteOrdresPaiementSession(const QString& compteCgId);
// Opens the history on the account's line of the current establishment: with the user's level for
// its own agency, read-only with the selection locked for any other.
void OuvrirOrdresPaiementDuCompte(const QString& ligneCompte);

}  // namespace qor::ledrin::payments
