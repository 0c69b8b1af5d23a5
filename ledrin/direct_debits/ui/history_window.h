#pragma once
// "Historique des prélèvements" (TfrmVisuHistoPrelevements): the establishments and their due dates
// run, the sums of a level or the collections of a due date, and the hand entry of a reject
// ("Rejeter le prélèvement", "Modifier le rejet", "Annuler le rejet") through "Saisie d'un rejet de
// prélèvement" (TfrmDetailRejet). The reject actions show only to a user with read-write access to the
// runs, and are enabled only on the latest SEPA due date of an establishment in the current exercise;
// the data module checks all of it again under lock. "Effectuer un prélèvement" resumes the due
// date's run through the run wizard. No SQL here.
#include <QAction>
#include <QButtonGroup>
#include <QDialog>
#include <QPushButton>
#include <QStandardItemModel>
#include <functional>
#include <memory>
#include <vector>

#include "framework/ui/tree_list_window.h"
#include "ledrin/direct_debits/history/debit_history.h"
#include "platform/report/report.h"

namespace qor::ledrin::direct_debits::ui {

class TfrmAssistPrelevement;

class TfrmDetailRejet : public QDialog {
    Q_OBJECT
  public:
    TfrmDetailRejet(const history::TDetailPrelvt& detail, bool creation, QWidget* parent = nullptr);
    // "A" (AVANT Date de règlement), "P" (APRES) or empty while nothing is chosen.
    QString Etat() const;
    QButtonGroup* rgRejet;
    QPushButton* BoutonOK;
};

class TfrmVisuHistoPrelevements : public TfrmModeleArbreVisu {
    Q_OBJECT
  public:
    explicit TfrmVisuHistoPrelevements(QWidget* parent = nullptr);
    ~TfrmVisuHistoPrelevements() override;

    history::TdmVisuHistoPrelevements& Module() { return *dm_; }
    // Selects the node of that text under the establishment (empty: the root); false when none.
    bool ChoisirNoeud(const QString& etablissement, const QString& texte = QString());
    bool ChoisirLigne(int ligne);
    int LignesDetail() const { return modele_->rowCount(); }
    QString Cellule(int ligne, int colonne) const;

    void ActionImprimerExecute();
    void ActionRejeterExecute();
    void ActionModifierRejetExecute();
    void ActionAnnulerRejetExecute();
    // "Effectuer un prélèvement": the run wizard resumes the due date's run ("Reprise d'un
    // prélèvement"); offered on the latest due date of an establishment until one of its
    // collections is rejected, to a user with read-write access to the runs.
    void ActionRepriseExecute();
    void ActionActualiserExecute() override;

    // Runs the reject dialog (exec() when not set); tests drive it.
    std::function<int(TfrmDetailRejet&)> executeur;
    // Shows a report (the maximised preview when not set); tests collect them.
    std::function<void(report::Report&)> apercu;
    // Runs the resumed run's wizard (exec() when not set); tests drive it.
    std::function<int(TfrmAssistPrelevement&)> reprise;

    QAction* ActionImprimer;
    QAction* ActionRejeter;
    QAction* ActionModifierRejet;
    QAction* ActionAnnulerRejet;
    QAction* ActionReprise;
    QList<QAction*> ToolBarActions() const override;

  protected:
    void RefreshData() override;
    void tvMaitreChange(QTreeWidgetItem* node) override;

  private:
    std::unique_ptr<history::TdmVisuHistoPrelevements> dm_;
    QStandardItemModel* modele_;
    std::vector<history::LigneHistorique> lignes_;
    bool droitRejet_ = false;
    bool rejetsPossibles_ = false;
    bool reprisePossible_ = false;
    const history::TNoeudPrelvt* noeud(QTreeWidgetItem* item) const;
    void actionsRejet();
    void enregistrer(history::ModeRejet mode);
};

}  // namespace qor::ledrin::direct_debits::ui
