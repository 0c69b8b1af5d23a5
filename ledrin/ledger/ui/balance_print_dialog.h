#pragma once
// The choice of what the balance prints: the whole balance, one class, one account, or the balance
// through one of the establishment's custom layouts (class by class: its accounts, its total alone,
// nothing, or the accounts the layout lists). The dialog only chooses; the balance window prints.
#include <QDialog>
#include <vector>

#include "ledrin/ledger/balance_report.h"
#include "ledrin/ledger/balances.h"

class QCheckBox;
class QFrame;
class QLabel;
class QRadioButton;
class QTableWidget;

namespace qor {
class TComboPositionAuto;
class TBoutonAide;
class TBoutonAnnuler;
class TBoutonOK;
}  // namespace qor

namespace qor::ledrin::ledger {

class TfrmImpBalancesPersos : public QDialog {
    Q_OBJECT
  public:
    explicit TfrmImpBalancesPersos(TdmBalances& dm, QWidget* parent = nullptr);

    // The whole choice: the dialog for the value kind ('G', 'I') and the node selected (type "CLA"
    // with the class digit, "CPT" with the account number, or empty), shown modally. Returns the
    // modal result; on OK `choix` holds what was chosen, otherwise it is left as it was.
    static int Executer(TdmBalances& dm, QChar valeurs, const QString& typeNoeud, const QString& cleNoeud,
                        TChoixImpression& choix, QWidget* parent = nullptr);

    // Reads the layouts and the lists, then sets the dialog up for the value kind and preselects the
    // node's choice.
    void Preparer(QChar valeurs, const QString& typeNoeud, const QString& cleNoeud);
    // The class and account lists, from the accounts that have lines in the value kind.
    void RemplirListes();
    // The check of OK: a class or an account must be chosen when the choice asks for one.
    bool Controler();
    // What the dialog holds now (meaningful once Controler accepted it).
    TChoixImpression Choix() const;

    QRadioButton* rbTout;
    QRadioButton* rbClasse;
    QRadioButton* rbCompte;
    QRadioButton* rbPerso;
    TComboPositionAuto* cbClasse;
    TComboPositionAuto* cbCompte;
    QCheckBox* chkSautPage;
    QFrame* pnlPerso;
    QLabel* lbPerso;
    QTableWidget* grPerso;
    TBoutonOK* btnOK;
    TBoutonAnnuler* btnAnnuler;
    TBoutonAide* btnAide;

  private:
    TdmBalances& dm_;
    QChar valeurs_ = QLatin1Char('G');
    std::vector<TBalancePerso> balances_;

    void remplirBalances();
    void choisirTout();
    void choisirClasse();
    void choisirCompte();
    void choisirPerso();
    static void vider(TComboPositionAuto* combo);
};

}  // namespace qor::ledrin::ledger
