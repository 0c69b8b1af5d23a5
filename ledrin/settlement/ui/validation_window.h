#pragma once
// The validation of the payments: the tree "Global", "en attente" and one node "validés le <date>"
// per run, the payments of the node in the grid with their total; "Valider" opens the wizard on the
// pending node, "Rééditer" prints again the documents of a run.
#include <QAction>
#include <QCheckBox>
#include <QDateTime>
#include <QDialog>
#include <QStandardItemModel>
#include <memory>

#include "framework/ui/tree_list_window.h"
#include "ledrin/settlement/payment_validation.h"

namespace qor::ledrin::settlement {

// The object of a run's node, and of the pending one (invalid moment).
class TNoeudValidationPaiement : public TreeNodeData {
  public:
    explicit TNoeudValidationPaiement(const QDateTime& d) : date(d) {}
    QDateTime date;
};

class TfrmVisuValidPaiements : public TfrmModeleArbreVisu {
    Q_OBJECT
  public:
    static const QString kEnAttente;  // "en attente"

    explicit TfrmVisuValidPaiements(QWidget* parent = nullptr);
    ~TfrmVisuValidPaiements() override;
    static void ShowCreate(const QString& caption, TFormMode mode);

    TdmValidationPaiements& dmValidationPaiements() { return *dm_; }
    // The establishments whose payments the window validates (the user's accessible ones at first).
    void SetEtablissements(const QStringList& ids);
    enum class TGenre { Racine, Noeud };
    void RafraichirArbre(TGenre genre, bool enAttente, const QDateTime& date);
    void ActionValiderExecute();
    void ActionReprendreValidationExecute();
    void ActionDoActualiser();
    QList<QAction*> ToolBarActions() const override;
    QStandardItemModel* Grille() const { return grille_; }

    QAction* ActionValider;
    QAction* ActionReprendreValidation;
    // What "Valider" and "Rééditer" print through (the screen preview unless a test puts its own).
    TApercuValidation apercu;

  protected:
    void RefreshData() override { ActionDoActualiser(); }
    void tvMaitreChange(QTreeWidgetItem* node) override;

  private:
    std::unique_ptr<TdmValidationPaiements> dm_;
    QStandardItemModel* grille_;
};

class TfrmEditionPaiementsValides : public QDialog {
    Q_OBJECT
  public:
    TfrmEditionPaiementsValides(TdmValidationPaiements& dm, const QDateTime& run, QWidget* parent = nullptr);
    static int ShowCreateModal(TdmValidationPaiements& dm, const QDateTime& run, const TApercuValidation& apercu = {});
    void btOKClick();

    QCheckBox* cbModifications;
    QCheckBox* cbCertificats;
    QCheckBox* cbDecomptes;
    TApercuValidation apercu;

  private:
    TdmValidationPaiements& dm_;
    QDateTime run_;
};

// The screen preview of the validation documents.
TApercuValidation ApercuEcran(QWidget* parent);

// The main menu's openers of the validation and settlement windows.
void RegisterSettlementWindows();

}  // namespace qor::ledrin::settlement
