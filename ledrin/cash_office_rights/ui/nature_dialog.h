#pragma once
// The receipt-nature and expense-nature dialog in its four modes (add, modify, view, delete): the
// account (one of the establishment's accounts authorised for the kind), code, label and, for
// expenses, the maximum per operation; OK runs the natures' checks and changes the authorisation's
// natures in memory (the authorisation's save writes them). A deletion asks for confirmation and runs
// no entry check: the fields it shows cannot be changed. No SQL.
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <functional>
#include <vector>

#include "framework/ui/numeric_edit.h"
#include "ledrin/cash_office_rights/nature_checks.h"

namespace qor {
class THabilVavuv;
class TNatureRegie;
class TdmMain;
}

namespace qor::ledrin::cash_office_rights {

class TfrmDetailNature : public QDialog {
    Q_OBJECT
  public:
    TfrmDetailNature(TdmMain& dm, THabilVavuv& habilitation, GenreNature genre, QWidget* parent = nullptr);
    // `nature`: one of the authorisation's natures of that kind (modes 1 to 3). `service`: the
    // authorised service code of the advances (abroad, a "6..." service narrows the expense accounts).
    TfrmDetailNature(TdmMain& dm, THabilVavuv& habilitation, GenreNature genre, int mode, TNatureRegie* nature,
                     const QString& service = {}, QWidget* parent = nullptr);
    // The checks, then the mode's change; true when done (a deletion answered No included).
    bool btOKClick();
    // "Appliquer" (add mode): as OK, then the dialog stays open for the next nature.
    bool btAppliquerClick();
    std::function<void()> apresAppliquer;
    // Shows a refusal (the message box when not set).
    void SetAvertissement(std::function<void(int message, const QString& texte)> a) { avertir_ = std::move(a); }

    QComboBox* cbCompte;
    QLineEdit *edCode, *edLibelle;
    TNombreCurrency* edMontantMax;
    QPushButton *btOK, *btAppliquer, *btAnnuler, *btAide;
    // The help page of the dialog: receipts' natures or expenses'.
    int AideContexte() const { return genre_ == GenreNature::Depense ? 714 : 713; }

  private:
    TdmMain& main_;
    TdmNaturesDepRec dm_;
    THabilVavuv& h_;
    GenreNature genre_;
    int mode_ = 0;
    TNatureRegie* nature_ = nullptr;
    QString service_;
    std::vector<CompteCandidat> comptes_;
    void remplirComptes();
    std::function<void(int, const QString&)> avertir_;
};

}  // namespace qor::ledrin::cash_office_rights
