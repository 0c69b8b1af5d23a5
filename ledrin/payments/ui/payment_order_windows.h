#pragma once
// The payment-order window: the validated manual payments awaiting an order (one establishment at a
// time), their number of pieces, the list's print, the tree of awaiting and edited documents with
// their detail grids, and "Editer", which issues every awaiting order or reprints an edited slip.
// The modal detail dialog of one payment serves the window and the order history.
#include <QDialog>
#include <functional>
#include <memory>

#include "framework/form_modes.h"
#include "framework/ui/child_window_host.h"
#include "ledrin/payments/payment_orders.h"
#include "platform/report/report.h"

class QAbstractButton;
class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QSpinBox;
class QTabWidget;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace qor::ledrin::payments {

class TfrmDetailOrdreDePaiement : public QDialog {
    Q_OBJECT
  public:
    // `appelant` 0 the payment-order window, 1 the history; `mode` 1 modify, 2 view.
    TfrmDetailOrdreDePaiement(TdmOrdresDePaiement& dm, int appelant, int mode, std::int64_t paiement,
                              QWidget* parent = nullptr);
    // Opens the dialog; from the payment-order window a payment no longer awaiting is refused with
    // message 168 and nothing opens. Always answers the cancel result.
    static int ShowCreateModal(TdmOrdresDePaiement& dm, int appelant, int mode, std::int64_t paiement,
                               QWidget* parent = nullptr);
    // False when the payment could not be read (or, from the window, no longer awaits).
    bool Charge() const { return charge_; }
    // OK: saves the number of pieces; a failed save shows message 249 and keeps the dialog open.
    void Valider();

    QSpinBox* sePieces = nullptr;
    QLabel *lbEtablissement = nullptr, *lbCompte = nullptr, *lbBordereau = nullptr, *lbOrdre = nullptr,
           *lbEdite = nullptr, *lbMontant = nullptr, *lbDestinataire = nullptr, *lbReference = nullptr;
    QAbstractButton *btOk = nullptr, *btAnnuler = nullptr;

  private:
    TdmOrdresDePaiement& dm_;
    std::int64_t paiement_;
    bool charge_ = false;
    int piecesLues_ = 0;  // the number of pieces as loaded, compared by the save
};

class TfrmVisuOrdresDePaiement : public MergingChildWindow {
    Q_OBJECT
  public:
    explicit TfrmVisuOrdresDePaiement(QWidget* parent = nullptr, QStringList etablissements = {});
    ~TfrmVisuOrdresDePaiement() override;
    // The one window of the action "ActionOrdrePaiement".
    static TfrmVisuOrdresDePaiement* ShowCreate(const QString& caption, TFormMode mode);
    // The window open, else null: the history's detail dialog borrows its data module.
    static TfrmVisuOrdresDePaiement* Instance();

    void SetFormMode(TFormMode mode);
    TFormMode FormMode() const { return mode_; }
    // Actualiser, Modifier, Visualiser, Imprimer and Editer, a separator after Modifier and one after
    // Visualiser.
    QList<QAction*> ToolBarActions() const override;
    QAction* Action(const QString& name) const;
    TdmOrdresDePaiement& Module() { return *dm_; }

    void RafraichirListe();
    // Rebuilt, then the node of that level (0 the root … 4 an order) standing for `donne` selected:
    // by default "En attente d'édition".
    void RafraichirArbre(int niveau = 1, const TNoeudOrdre& donne = {});
    void ChoisirPage(int page);
    void SelectionnerNoeud(QTreeWidgetItem* item);
    void Modifier();
    void Visualiser();
    void Imprimer();
    void Editer();

    QTabWidget* pcOrdres = nullptr;
    QComboBox *cbEtablissement = nullptr, *cbTri = nullptr;
    QTableWidget* grille = nullptr;
    QTreeWidget* arbre = nullptr;
    QTableWidget* detail = nullptr;
    QLabel* titreDetail = nullptr;
    QMenu* popup = nullptr;  // "Ordres de paiements", over the grid and the tree
    // What tests replace: the preview (true when the document was printed) and the detail dialog.
    std::function<bool(report::Report&)> apercu;
    std::function<void(int mode, std::int64_t paiement)> ouvrirDetail;

  private:
    std::int64_t paiementCourant() const;
    void remplirNoeud(QTreeWidgetItem* parent, const TNoeudArbre& n);

    std::unique_ptr<TdmOrdresDePaiement> dm_;
    QStringList etablissements_;
    TFormMode mode_ = fmReadOnly;
    QList<QAction*> actions_;
    QAction *separateurModifier_ = nullptr, *separateurVisualiser_ = nullptr;
    // The awaiting list the grid shows, which Imprimer prints.
    std::unique_ptr<db::Query> attente_;
    std::int64_t aMontrer_ = -1;
    std::vector<TNoeudOrdre> noeuds_;  // the payloads, by the index each item holds
};

void RegisterPaymentOrderWindows();

}  // namespace qor::ledrin::payments
