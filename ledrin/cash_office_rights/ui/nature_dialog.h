#pragma once
// "Ajout d'une nature de recettes" / "Ajout d'une nature de dépenses.": the account (one of the
// establishment's accounts authorised for the kind), code, label and, for expenses, the maximum per
// operation; OK runs the natures' checks and adds the nature to the authorisation in memory (the
// authorisation's save writes it). No SQL.
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <functional>
#include <vector>

#include "ledrin/cash_office_rights/nature_checks.h"

namespace qor {
class THabilVavuv;
class TdmMain;
}

namespace qor::ledrin::cash_office_rights {

class TfrmDetailNature : public QDialog {
    Q_OBJECT
  public:
    TfrmDetailNature(TdmMain& dm, THabilVavuv& habilitation, GenreNature genre, QWidget* parent = nullptr);
    // The checks, then the nature added; true when added.
    bool btOKClick();
    // Shows a refusal (the message box when not set).
    void SetAvertissement(std::function<void(int message, const QString& texte)> a) { avertir_ = std::move(a); }

    QComboBox* cbCompte;
    QLineEdit *edCode, *edLibelle, *edMontantMax;

  private:
    TdmMain& main_;
    TdmNaturesDepRec dm_;
    THabilVavuv& h_;
    GenreNature genre_;
    std::vector<CompteCandidat> comptes_;
    std::function<void(int, const QString&)> avertir_;
};

}  // namespace qor::ledrin::cash_office_rights
