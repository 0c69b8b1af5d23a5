#pragma once
// "Saisie du SRH": the catering service's entry window. Four tabs (rationnaire revenues, other
// revenues, expenses, summary) show each line beside its budget-preparation copy, a value that
// differs in red; the grids' popup menu opens the detail dialogs; "Enregistrer et Fermer" makes the
// three checks and has the data module save everything in one transaction. A save refused (another
// user saved meanwhile) or failed keeps the window open with every entry; after a concurrent save
// the button is disabled, so that nothing overwrites the other user's save.
#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <memory>

#include "framework/form_modes.h"
#include "pilvo/catering/catering_service.h"

namespace qor::pilvo::catering {

class TModeleLignes;
class TModeleRecap;
class TfrmDetailDep;

class TfrmSaisieSRH : public QDialog {
    Q_OBJECT
  public:
    TfrmSaisieSRH(TdmMain& dm, const SessionContext& session, QWidget* parent = nullptr);
    ~TfrmSaisieSRH() override;

    // Read-write access enters; any other level only views (closing then asks nothing).
    void SetLectureSeule(TFormMode niveau);
    bool LectureSeule() const { return lectureSeule_; }
    TdmSRH& Module() { return *dm_; }

    // Opens the window for the user's level (none: nothing opens) and shows it modally.
    static void Executer(TFormMode niveau, QWidget* parent = nullptr);

    void tabsSRHChange(int onglet);
    // The table whose grid the menu acts on: the tab's, or the expense grid entered last.
    TTable TableCourante() const;
    void ChoisirTableDepenses(TTable t);
    int LigneCourante() const;
    void MettreAJourMenus();
    void AfficherTotaux();
    void mAddClick();
    void mModifyClick();
    void mViewClick();
    void mSuppClick();
    void btOKClick();
    bool ConfirmerAbandon();
    // Closing without saving: asks once in entry mode; read-only closes at once.
    void reject() override;

    QTabWidget* tabsSRH;
    QTableView *gridRecRat, *gridRecAut, *gridDepChg, *gridDepAut, *gridRecap;
    QLineEdit *edTotRecRat, *edTotRecAut, *edTotDepChg, *edTotDepAut, *edNbRepas, *edPrixMoy;
    QLabel* lbPrixMoy;
    QAction *mAdd, *mModify, *mRepartir, *mSupp, *mView;
    QPushButton *btOK, *btCancel;
    TfrmDetailDep* DetailDep() { return detailDep_; }

  protected:
    // Enter on a grid of tabs 0 to 2 modifies (distributes) its line; it never presses the OK button.
    void keyPressEvent(QKeyEvent* e) override;

  private:
    QTableView* grille(TTable t) const;
    TModeleLignes* modele(TTable t) const;
    void rafraichir();
    void menu(const QPoint& p, QTableView* grille);

    std::unique_ptr<TdmSRH> dm_;
    TModeleLignes *mRecRat_, *mRecAut_, *mDepChg_, *mDepAut_;
    TModeleRecap* mRecap_;
    TfrmDetailDep* detailDep_;
    TTable depenses_ = TTable::DepChg;
    bool lectureSeule_ = false;
    bool enregistrement_ = false;
    bool fermeture_ = false;
    int ongletPrecedent_ = 0;
};

}  // namespace qor::pilvo::catering
