#pragma once
// The print-option dialog of the expense lists: the user chooses what a printed list shows (general
// information, articles, or the split over the procurement nomenclature). Each caller decides
// beforehand which choices make sense and calls one of the four functions with its own caption and
// help context; the rules of each call are in print_option_rules.h.
#include <QDialog>
#include <QList>

#include "pilvo/expenses/print_options/print_option_rules.h"

class QButtonGroup;
class QGroupBox;
class QRadioButton;
class QVBoxLayout;

namespace qor {
class TBoutonOK;
class TBoutonAnnuler;
class TBoutonAide;
}  // namespace qor

namespace qor::pilvo::print_options {

class TfrmImpDepensesEPCP : public QDialog {
    Q_OBJECT
  public:
    // General or market information: the chosen item index (0 general, 1 markets) on OK, -1 otherwise.
    static int ChoixImpression(QWidget* owner, const QString& caption, bool general, bool marches,
                               int helpContext);
    // Lists of expenses paid before authorisation: see PresentationChoixDAO and ResultatChoixDAO;
    // `choix` (0 or 2) is read to preset and replaced on OK.
    static int ChoixImpressionDAO(const QString& caption, int helpContext, int typeListe, int& choix);
    // Supply orders: the items of the flags; `choix` becomes 0, 1 or 2 on OK. Returns the modal result
    // (Cancel, without showing anything, for an empty flag set).
    static int ChoixImpressionAppro(const QString& caption, int helpContext, int& choix, int flags);
    // Printed lists (kind 4): `choix` becomes 0 or 2 on OK. Returns the modal result for kind 4, 0
    // without showing anything for any other kind.
    static int ChoixImpressionListe(const QString& caption, int helpContext, int typeListe, int& choix,
                                    int flags);

    explicit TfrmImpDepensesEPCP(QWidget* parent = nullptr);

    // Lays the radio group out as `p` says.
    void Presenter(const PresentationChoix& p);
    // The code of the checked item (as the presentation gave it), -1 when none is.
    int Choix() const;
    int ItemIndex() const;
    int HelpContext() const { return helpContext_; }
    void SetHelpContext(int context) { helpContext_ = context; }

    QGroupBox* rgInfo;
    QList<QRadioButton*> Items() const { return items_; }
    TBoutonOK* btOK;
    TBoutonAnnuler* btAnnuler;
    TBoutonAide* btAide;

  private:
    QVBoxLayout* itemsLayout_;
    QButtonGroup* choix_;
    QList<QRadioButton*> items_;
    QList<int> codes_;
    int helpContext_ = 0;

    // Shows the dialog modally: 1 on OK, 2 otherwise.
    int Montrer();
};

}  // namespace qor::pilvo::print_options
