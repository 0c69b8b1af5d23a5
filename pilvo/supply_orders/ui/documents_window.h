#pragma once
// "Documents des Approvisionnements": a tree of the orders' document states (awaiting edition, edited,
// validated) over a grid of the node's orders. "Editer" numbers, groups and prints the order forms of the
// entered orders in one transaction committed only when the print went out; "Rééditer" and "Editer
// Duplicatas" print the forms of the selected orders again and write nothing; "Valider" turns the edited
// orders into commitments. Each handler checks the level again.
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QWidget>
#include <functional>
#include <memory>

#include "framework/form_modes.h"
#include "framework/ui/child_window_host.h"
#include "pilvo/supply_orders/order_documents.h"

namespace qor::report {
class Document;
class Report;
}

namespace qor::pilvo::supply_orders {

class TfrmVisuApprosListe;

// Its actions are its tool buttons on the main tool bar and its menu "&Documents appro." in the main
// menu bar while it is the active child, and the pop-up menus of its tree and grid.
class TfrmVisuDocAppros : public MergingChildWindow {
    Q_OBJECT
  public:
    // The one window, brought forward, or a new one with the user's level (none closes it at once).
    static TfrmVisuDocAppros* ShowCreate(TFormMode niveau);

    TfrmVisuDocAppros(TdmMain& dm, const SessionContext& session, TFormMode niveau, QWidget* parent = nullptr);

    // 0 root, 1 awaiting edition, 2 edited, 3 validated.
    void SelectionnerNoeud(int noeud);
    void Actualiser();
    bool Editer();
    bool Reediter(bool duplicata);
    TResultatValidation Valider();

    // Shows a print and answers whether it went out (the preview's printingCompleted otherwise).
    using Apercu = std::function<bool(report::Report&)>;
    void SetApercu(Apercu a) { apercu_ = std::move(a); }
    // Shows a print whose copies follow it wherever it goes (`suivant` null without copies) and answers
    // whether the first went out; the preview with its follower otherwise.
    using ApercuSuivi = std::function<bool(report::Report& premier, report::Report* suivant,
                                           const std::shared_ptr<report::Document>& copies)>;
    void SetApercuSuivi(ApercuSuivi a) { apercuSuivi_ = std::move(a); }
    // Asks the letterhead choice; false when cancelled (TfrmPapierEntete otherwise).
    using Options = std::function<bool(bool& papierEntete)>;
    void SetOptions(Options o) { options_ = std::move(o); }
    // The same with the print type of a reprint (0 "Bon de commande", 1 "Fiche d'approvisionnement");
    // without it a reprint asks the letterhead only and prints the order forms.
    using OptionsType = std::function<bool(bool& papierEntete, int& type)>;
    void SetOptionsType(OptionsType o) { optionsType_ = std::move(o); }
    TdmDocAppros& Module() { return dm_; }

    QTabWidget* pcDocuments;
    QTreeWidget* tvDocuments;
    QLabel* lbTitre;
    QTableWidget* grille;
    QAction *ActionEditer, *ActionReediter, *ActionValider, *ActionDuplicatas, *ActionActualiser;
    QMenu* MenuDocuments;
    // The documents' menu and buttons, or the validated orders' while their page is shown.
    QList<QAction*> ToolBarActions() const override;
    QList<QMenu*> OwnMenus() const override;

  private:
    TdmMain& main_;
    SessionContext session_;
    TdmDocAppros dm_;
    TFormMode niveau_;
    Apercu apercu_;
    ApercuSuivi apercuSuivi_;
    Options options_;
    OptionsType optionsType_;
    TfrmVisuApprosListe* liste_ = nullptr;
    QList<QAction*> actions_;  // the validated orders' page, made when first shown

    int noeud() const;
    bool pageListe() const;
    // A change of page: the main bar takes the shown page's menu and buttons, and its help topic.
    void changerPage();
    bool reediter(bool duplicata);
    QList<long long> idsSelectionnes(int colonne) const;
    bool imprimer(report::Report& r);
    bool imprimerAvecCopies(report::Report& premier, report::Report* suivant,
                            const std::shared_ptr<report::Document>& copies);
    bool demanderOptions(bool& papierEntete, int* type = nullptr);
    TOptionsBonCommande optionsDocuments(bool papierEntete);
    // The supply sheets of an edition: a series' first copy previewed, its other copies and every
    // following series' copies following it; a series left unprinted gives way to the next one.
    bool imprimerFiches(std::vector<TLotFiches>& lots, const TOptionsBonCommande& base);
};

}  // namespace qor::pilvo::supply_orders
