#pragma once
// The entry list "Saisie des Ecritures": the draft lines of general values (first page) and of
// inactive values (second page), from which entries are added, changed, deleted, viewed, and the
// draft journal printed. Each opening of the entry window is one transaction, started here before
// it opens and committed (OK, "Appliquer") or rolled back here after it closes.
#include <array>
#include <cstdint>
#include <memory>

#include "framework/ui/list_window_tabbed.h"
#include "framework/ui/main_form.h"  // RafraichirMenusPrincipaux

namespace qor::ledrin::ledger {

class TdmEcritures;

class TfrmVisuEcritures : public TfrmModeleVisuAOnglet {
    Q_OBJECT
  public:
    explicit TfrmVisuEcritures(QWidget* parent = nullptr);
    ~TfrmVisuEcritures() override;

    QWidget* tsPage2;

    // Values of the active page ('G' first page, 'I' second), origin chosen in the selection combo.
    QChar Valeurs() const;
    QString Origine() const;

    // The operations (public so that the program and its tests can run them as the actions do).
    void Add() override;
    void Delete() override;
    void Modify() override;
    void View() override;
    void Print() override;
    void RefreshData(int page) override;
    void OngletChange(int page) override;
    void ActualiserEcritures();

  protected:
    void Preview() override {}
    void dsGrilleVisuDataChange() override;
    void closeEvent(QCloseEvent* event) override;

  private:
    // The list owns the entries' module and hands it to the entry window, which hands it to the line window.
    std::unique_ptr<TdmEcritures> module_;
    TdmEcritures& dm_;
    std::array<std::int64_t, 2> memorise_{-1, -1};
    bool remplissage_ = false;

    int page() const;
    void ouvrirDetail(int mode);
};

}  // namespace qor::ledrin::ledger
