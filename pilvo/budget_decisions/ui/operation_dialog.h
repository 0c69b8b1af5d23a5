#pragma once
// The operation dialog ("Détail d'une opération de DBM"): number, inscription d'office switch,
// reference, code, side, and the emitting and receiving lines with their totals. Everything it
// writes belongs to the transaction the entry window opened around it.
#include <QDialog>
#include <functional>
#include <memory>
#include <vector>

#include "pilvo/budget_decisions/decision_entry.h"
#include "platform/db/query.h"

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;

namespace qor {
class DatasetTableModel;
}

namespace qor::pilvo::budget_decisions {

class TfrmDetailDBM : public QDialog {
    Q_OBJECT
  public:
    TfrmDetailDBM(TdmSaisieDBM& session, int mode, std::int64_t operationId, bool zeroAccepte, bool historique,
                  QWidget* parent = nullptr);
    ~TfrmDetailDBM() override;

    static int ShowCreateModal(TdmSaisieDBM& session, int mode, std::int64_t operationId, bool zeroAccepte,
                               bool historique);

    // The line dialog, replaced by tests: mode, code and snapshot in, result out.
    using DialogueLigne = std::function<int(TdmSaisieDBM&, int mode, const TCodeOperation&, TDBMLigne&)>;
    void SetDialogueLigne(DialogueLigne d) { dialogueLigne_ = std::move(d); }

    QLineEdit* edNumero;
    QLineEdit* edReference;
    QCheckBox* cbInscriptionOffice;
    QComboBox* cbCodeOp;
    QRadioButton* rbDepenses;
    QRadioButton* rbRecettes;
    QGroupBox* gbEmettrices;
    QGroupBox* gbReceptrices;
    QTableView* DBGridVisuEmet = nullptr;
    QTableView* DBGridVisuRecept = nullptr;
    QLabel* lbTotalEmet;
    QLabel* lbTotalRecept;
    QPushButton* btOK;
    QAction* ActionAjouter;
    QAction* ActionModifier;
    QAction* ActionSupprimer;
    QAction* ActionVisualiser;
    QAction* ActionActualiser;
    // Each grid's own buttons (0 emitting, 1 receiving): they act on their grid whichever has the focus.
    QPushButton* btAjouter[2];
    QPushButton* btModifier[2];
    QPushButton* btSupprimer[2];
    QPushButton* btVisualiser[2];

    // The side a line action works on: 0 emitting, 1 receiving (the grid that had the focus last).
    int Direction() const { return direction_; }
    void SetDirection(int d) { direction_ = d; }
    void ActionAjouterExecute();
    void ActionModifierExecute() { ouvrirLigne(1); }
    void ActionVisualiserExecute() { ouvrirLigne(2); }
    void ActionSupprimerExecute();
    void btOKClick();
    // Cancel, Escape or the window's close: when lines were written in this dialog, the user is
    // asked first, since the cancel rolls them back.
    void reject() override;
    // The code typed in the combo: completed with the first code it begins, the completed part
    // selected so that the next key replaces it; leaving the combo keeps only an exact item.
    void cbCodeOpTexte(const QString& texte);
    void cbCodeOpExit();
    TSaisieOperationDBM& Operation() { return operation_; }

  protected:
    bool eventFilter(QObject* objet, QEvent* evenement) override;

  private:
    TdmSaisieDBM& session_;
    TSaisieOperationDBM operation_;
    std::vector<TCodeOperation> codes_;
    DatasetTableModel* modeleEmet_;
    DatasetTableModel* modeleRecept_;
    DialogueLigne dialogueLigne_;
    int direction_ = 0;
    // The grid that has the focus (0 emitting, 1 receiving), -1 when none has it: the pop-up's line
    // actions work on its rows only. A pop-up opened on the grid leaves it the focus.
    int grilleFocus_ = -1;
    // The history's view: every code offered, the captions marked "(historique)".
    bool historique_;
    QString texteCode_;  // the combo's text before the last key, to tell a deletion
    bool lignesEcrites_ = false;  // a line added, changed or deleted since the dialog opened
    QTableView* grille(int direction) const { return direction == 0 ? DBGridVisuEmet : DBGridVisuRecept; }
    // The side's list on the row its grid shows as current, so that an action works on the line
    // the user sees highlighted.
    db::Query& ligneCourante(int direction);
    void chargerCodes();
    void cbCodeOpChange();
    void rafraichirLignes();
    void activerControles();
    void ouvrirLigne(int mode);
    void presenter(QTableView* grille, DatasetTableModel* modele, int direction);
};

}  // namespace qor::pilvo::budget_decisions
