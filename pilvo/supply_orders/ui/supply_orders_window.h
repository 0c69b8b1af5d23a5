#pragma once
// "Approvisionnements": the list of the supply orders not yet validated into commitments, in one of two
// modes fixed at creation. Entry ("Saisie"): the establishment's orders being entered or edited, added,
// changed, viewed and deleted through the order dialog. Awaiting ("Attente"): the copies received from
// the previous exercise, each checked and accepted through the dialog, or rejected and recalled. The
// window owns its supply-order data module (received mode in awaiting mode); every handler checks the
// user's level again, whatever the state of its action.
#include <QAction>
#include <functional>
#include <memory>

#include "framework/ui/list_window.h"
#include "pilvo/supply_orders/supply_orders.h"

namespace qor::pilvo::supply_orders {

class TfrmVisuAppros : public TfrmModeleVisu {
    Q_OBJECT
  public:
    // The mode a new window is created in ("Saisie": entry, anything else: awaiting).
    static void SetModeCreation(bool attente) { attenteCreation_ = attente; }
    // The one window, brought forward (its mode stays that of its creation), or a new one in `attente`
    // with the user's level on its menu action.
    static TfrmVisuAppros* ShowCreate(bool attente, TFormMode niveau);

    explicit TfrmVisuAppros(QWidget* parent = nullptr);
    ~TfrmVisuAppros() override;

    bool Attente() const { return attente_; }
    Tdmapprovisionnement& Module() { return *appro_; }
    // Opens the order dialog: 0 creation, 1 modification, 2 view.
    void VisuModif(int mode);

    // Awaiting mode: the accepted received orders become orders of the year, every received order
    // goes (after the user's confirmation).
    QAction* ActionValider = nullptr;
    bool PeutValider();
    void ValiderAttente();
    // Entry mode in a previous exercise: the sending of the anticipated orders to the next one.
    QAction* ActionTransferer = nullptr;
    // What opens the sending window (the program's own; tests put theirs).
    static void SetOuvreurTransfert(std::function<void(QWidget*)> ouvreur) { ouvreurTransfert_ = std::move(ouvreur); }

  protected:
    void RefreshData() override;
    void Add() override;
    void Modify() override;
    void View() override;
    void Delete() override;
    void Print() override;
    void dsGrilleVisuDataChange() override;

  private:
    static inline bool attenteCreation_ = false;
    static inline std::function<void(QWidget*)> ouvreurTransfert_;
    bool attente_;
    std::unique_ptr<Tdmapprovisionnement> appro_;
    std::int64_t approAAfficher_ = -1;
    TLignesComboAppro valeurs_;

    void cbSelectionChange();
    QString filtreSelection() const;
    QString idSelection() const;
    void rejeterRappeler();
};

}  // namespace qor::pilvo::supply_orders
