#pragma once
// The receivables list ("Saisie des Créances", or "Consultation des Créances" from the balance): the
// outstanding receivables of the user's establishments (settled ones on request), filtered by
// establishment, account or debtor and by origin, sorted, found by reference, created, modified,
// viewed and cancelled through the detail window. The rows are read page by page.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <functional>
#include <memory>

#include "framework/ui/list_window.h"
#include "ledrin/receivables/receivables/receivables.h"
#include "ledrin/receivables/receivables/ui/print_choice_dialog.h"
#include "ledrin/receivables/receivables/ui/receivable_detail_window.h"

namespace qor::report {
class Report;
}

namespace qor::ledrin::receivables {

class TfrmVisuCreances : public TfrmModeleVisu {
    Q_OBJECT
  public:
    explicit TfrmVisuCreances(QWidget* parent = nullptr);
    ~TfrmVisuCreances() override;

    // The menu's opener; `verrou` disables the selection; mode 1 opens on the account line of the
    // establishment line (the balance's drill-down) and closes with a warning when the account has
    // no receivable.
    static TfrmVisuCreances* ShowCreate(const QString& caption, TFormMode mode, bool verrou,
                                        const QString& ligneCompte, const QString& ligneEtablissement, int modeOuverture);

    // Opens on the account line of the establishment line; false (warning shown) when the account
    // is not among the accounts of the establishment's receivables.
    bool PreselectionnerCompte(const QString& ligneEtablissement, const QString& ligneCompte);
    void RefreshData() override;
    TdmCreances& Module() const { return *dm_; }
    FiltreListe Filtre() const;
    // "Extraire": the print query's rows into `fichier`, XML (format 1) or dBase (0); false with the
    // message shown when the file could not be written (nothing is left then), and false without a
    // message when an XML extraction has no row to write.
    bool Extraire(const QString& fichier, int format);
    QAction* ActionExtraire = nullptr;

    // The advanced selection's conditions (shown in mSelAvancee while that selection is chosen).
    const ConditionList& Conditions() const { return conditions_; }
    // What tests replace: the advanced-selection dialog (modal result, conditions edited), the run of
    // the print-choice dialog (its modal result) and the report's preview.
    using EditeurConditions = std::function<int(TfrmVisuCreances&, ConditionList&)>;
    using ExecuteurEdition = std::function<int(TfrmEditionCreances&)>;
    using Apercu = std::function<void(report::Report&)>;
    void SetEditeurConditions(EditeurConditions f) { editeur_ = std::move(f); }
    void SetExecuteurEdition(ExecuteurEdition f) { executeurEdition_ = std::move(f); }
    void SetApercu(Apercu f) { apercu_ = std::move(f); }
    // Runs the visualisation window (exec when none).
    using Visualiseur = std::function<void(TfrmDetailCreance&)>;
    void SetVisualiseur(Visualiseur f) { visualiseur_ = std::move(f); }
    // Moves the list's current row (0 first, 1 prior, 2 next, 3 last); the id of the new current row.
    std::int64_t Parcourir(int sens);

    QComboBox* CbSelCompteLiaison;
    QComboBox* cbDeb;
    QComboBox* CbOrigine;
    QCheckBox* cbSoldees;
    QLabel* lbOrigine = nullptr;

    void Print() override;

  protected:
    void Add() override;
    void Delete() override;
    void Modify() override;
    void View() override;
    void dsGrilleVisuDataChange() override;
    void ResizeRule() override;

  private:
    std::unique_ptr<TdmCreances> dm_;
    std::vector<CompteLiaison> comptes_;
    QStringList etablissements_;
    QString etabCreation_, origineCreation_;
    std::int64_t compteCreation_ = 0;
    bool chargement_ = false;
    std::unique_ptr<TdmSelectionsAvancees> selections_;
    ConditionList conditions_;
    QString cleSelection_;
    EditeurConditions editeur_;
    ExecuteurEdition executeurEdition_;
    Apercu apercu_;
    Visualiseur visualiseur_;

    void selectionChangee();
    QStringList etablissementsUtilisateur() const;
    void chargerComptes();
    void atteindre(const QString& texte);
    void presenterColonnes();
};

}  // namespace qor::ledrin::receivables
