#pragma once
// The list "Engagements - <code>": the open commitments of the establishment that the user's
// restrictions let him see, one row per commitment and service. From it the user adds, modifies,
// views, deletes (or closes) commitments, filters them by service, domain, activity, supplier, origin
// or an advanced selection, sorts them, sees their total, prints and extracts them, and opens the
// supplier of the current commitment. The window owns the commitments data module and hands it to
// the commitment dialog.
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <cstdint>
#include <functional>
#include <memory>

#include "framework/advanced_selection.h"
#include "framework/ui/list_window.h"
#include "pilvo/expenses/commitments/commitment_reports.h"
#include "pilvo/expenses/commitments/commitments.h"

namespace qor::pilvo::commitments {

// Codes of the list's combos, by item index.
int TypeSelectionDeIndex(int index);  // 0, 1, 2, 3, 13, 14
int TriDeIndex(int index);            // 3, 4, 9, 2, 5
int OrigineDeIndex(int index);        // 5, 4, 6

// Flags of the criteria a selection uses: 1 domain, 2 activity, 4 market heading, 8 purchase
// procedure, 16 amount.
int CriteresUtilises(int type, const ConditionList& conditions);
// The refusal of an advanced selection that mixes a domain or activity condition with a market
// heading, purchase procedure or amount one; empty when the selection may run.
QString CriteresIncompatibles(int flags);

class TfrmVisuEngagements : public TfrmModeleVisu {
    Q_OBJECT
  public:
    explicit TfrmVisuEngagements(QWidget* parent = nullptr);
    ~TfrmVisuEngagements() override;

    TdmEngagements& Module() { return *dm_; }

    // The window's state: selection kind, origin and sort codes (0 until a combo changes).
    int TypeSelection() const { return type_; }
    int Origine() const { return origine_; }
    int Tri() const { return tri_; }
    const ConditionList& Conditions() const { return conditions_; }
    const CritereList& Criteres() const { return criteres_; }
    // What the list, the print and the extraction select now.
    TSelectionEngagements Selection() const;

    // The operations (public so that the program's tests run them as the actions do).
    void Add() override;
    void Delete() override;
    void Modify() override;
    void View() override;
    void Print() override;
    void RefreshData() override;
    void Extraire();
    void VoirFournisseur();
    void VoirLiquidations();
    void VoirMandats();
    void cbSelectionChange();
    void VoletSelectionChange();
    // Rebuilds and opens the print query for an information kind (0 general, 2 market).
    void SelectionEdition(int infoEdition);

    // The advanced-selection dialog; tests replace it (the modal result, the conditions edited).
    using EditeurConditions = std::function<int(TfrmVisuEngagements&, ConditionList&)>;
    void SetEditeurConditions(EditeurConditions editeur) { editeur_ = std::move(editeur); }

    QLabel* stOrigine;
    QComboBox* cbOrigine;
    QAction* ActionVoirFournisseurs;
    QAction* ActionVoirAppro;
    QAction* ActionVoirLiquidations;
    QAction* ActionVoirMandats;
    QAction* ActionExtraire;

  protected:
    void Preview() override {}
    void dsGrilleVisuDataChange() override;
    void ResizeRule() override;

  private:
    std::unique_ptr<TdmEngagements> dm_;
    std::unique_ptr<TdmSelectionsAvancees> selections_;
    int type_ = seTout;
    int origine_ = oeAucune;
    int tri_ = teServeur;
    ConditionList conditions_;
    CritereList criteres_;
    QString nomSelection_;
    EditeurConditions editeur_;
    bool remplissage_ = false;

    void InitialiserCriteres();
    void VisuModif(int mode);
    void presenterColonnes();
    QString valeurChoisie() const;
    TEnteteSelectionEngagements enteteSelection() const;
    QString texteCourant(const QString& colonne) const;
    QString texteEngagement() const;
    TFormMode niveau(const QString& action) const;
    bool vide() const;
};

}  // namespace qor::pilvo::commitments
