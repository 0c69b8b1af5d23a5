#pragma once
// The list of the automatic entries waiting for the accountant, one page per family of kinds, from
// which he opens an entry's detail window to confirm, reject or correct it. The window owns the data
// module that the detail windows work through.
#include <QAction>
#include <array>
#include <memory>

#include "framework/ui/list_window_tabbed.h"
#include "ledrin/budget_exchange/entries/waiting_entries.h"

namespace qor::ledrin::budget_exchange {

class TfrmVisuEcritureAttente : public TfrmModeleVisuAOnglet {
    Q_OBJECT
  public:
    explicit TfrmVisuEcritureAttente(QWidget* parent = nullptr);
    ~TfrmVisuEcritureAttente() override;

    TdmVisuEcritureAttente& DataModule() { return *dm_; }

    // The detail window that shows a kind, its caption and help context.
    enum class Famille { Aucune, Mandat, DepenseAvantOrdonnancement, Automatique, Reimputation };
    static Famille FamilleDe(const QString& ecrcod);
    static QString Titre(const QString& ecrcod, bool surExtourne, bool modification);
    static int AideDe(const QString& ecrcod);
    // Column that takes the grid's spare width (the last shown one) and help context of a page.
    static int ColonneAjustee(int page);
    static int AidePage(int page);

    // The list's current row.
    QString EcrcodCourant() const;
    QString ChampCourant(const QString& champ) const;
    // Moves the list to its next row; false (the row unchanged) at the end.
    bool AllerSuivante();
    // After a detail window's save: the list re-read, on the row that followed the saved one (even
    // when the saved row left the selection); false, the list re-read, when the saved row was the last.
    bool PasserASuivante();
    // Re-reads the page and comes back to the same entry (to the same certificate on the
    // re-imputations' page).
    void RafraichirPosition(int page);

    // The operations (public so that the program and its tests run them as the actions do).
    void Modify() override;
    void View() override;
    void Print() override;
    void RefreshData(int page) override;
    void OngletChange(int page) override;

    std::array<QWidget*, 7> pages{};

  protected:
    void Add() override {}
    void Delete() override {}
    void Preview() override {}
    void dsGrilleVisuDataChange() override;
    void closeEvent(QCloseEvent* event) override;

  private:
    std::unique_ptr<TdmVisuEcritureAttente> dm_;
    bool remplissage_ = false;

    int page() const { return pcVisuOnglet->currentIndex(); }
    void ouvrir(bool modification);
    void appliquerColonnes();
};

// Opens the list and the validation wizard from the main window's actions.
void RegisterWaitingEntriesWindows();

}  // namespace qor::ledrin::budget_exchange
