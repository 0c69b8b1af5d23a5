#pragma once
// "Affectation à la nomenclature des marchés": a document's split as a grid of lines (heading,
// procedure, forecast flag, amount) that must add up to the document's amount, each pair and flag
// once. The dialog works on a copy: the document's split changes only on OK.
#include <QAction>
#include <QLabel>
#include <QTableWidget>
#include <cstdint>

#include "framework/ui/detail_window.h"
#include "framework/ui/numeric_edit.h"
#include "pilvo/market/market_assignment.h"
#include "pilvo/market/market_split.h"

namespace qor::pilvo::market {

class TfrmVisuAffectationMarche : public TfrmCModeleDetail {
    Q_OBJECT
  public:
    // Mode 1 view, 2 amounts of the existing lines only (each within its line's bound), any other
    // value full editing.
    static constexpr int kModeVisu = 1;
    static constexpr int kModeMontants = 2;
    static constexpr int kModeComplet = 3;

    TfrmVisuAffectationMarche(TdmAffectationMarche& dm, QWidget* owner = nullptr);

    // The document's split (`affectation`) is replaced by what the user entered only when he
    // confirms with OK. `documentId` -1 and `type` "" for a new document; `reaffectation` is a free
    // text shown above the grid.
    static int ShowCreateModal(int top, int left, const QString& reaffectation, TAffectationMarche& affectation,
                               std::int64_t documentId, const QString& type, bool controleSeuil, Currency montant,
                               int mode, int helpLigne, int helpContext);

    void Preparer(const QString& reaffectation, const TAffectationMarche& affectation, std::int64_t documentId,
                  const QString& type, bool controleSeuil, Currency montant, int mode, int helpLigne);
    const TAffectationMarche& Travail() const { return travail_; }
    bool ControlerEcran() override;

    QTableWidget* stAffectations;
    TNombreCurrency* ncAAffecter;
    TNombreCurrency* ncTotal;
    QLabel* stLabelAAffecter;
    QLabel* stReaffectation;
    QAction* ActionAjouter;
    QAction* ActionModifier;
    QAction* ActionSupprimer;

  private:
    TdmAffectationMarche& dm_;
    TAffectationMarche travail_;
    int mode_ = kModeComplet;
    QString type_;
    std::int64_t documentId_ = -1;
    bool controle_ = false;
    int helpLigne_ = 0;
    Currency montant_;

    void remplirGrille();
    int ligneChoisie() const;
    void choisirLigne(int index);
    void majActions();
    void ajouter();
    void modifier();
    void supprimer();
};

}  // namespace qor::pilvo::market
