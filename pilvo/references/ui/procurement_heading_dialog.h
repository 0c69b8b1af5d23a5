#pragma once
// The procurement heading dialog: category, code (capitals, no leading blank) and label. OK writes in
// a transaction of its own: a new heading, or the label of the current one; a code that exists keeps
// the dialog open with what was typed, as does a heading another user changed since the dialog
// loaded it.
#include <QComboBox>
#include <QLineEdit>

#include "framework/ui/detail_window.h"
#include "pilvo/references/procurement_headings.h"
#include "pilvo/references/reference_checks.h"

namespace qor::pilvo::references {

class TfrmDetailRubriqueMarche : public TfrmCModeleDetail {
    Q_OBJECT
  public:
    TfrmDetailRubriqueMarche(TdmRubriqueMarche& dm, QWidget* owner = nullptr);
    void Preparer(ModeSaisie mode, const QString& code);
    bool ControlerEcran() override;

    QComboBox* cbcategorie;
    QLineEdit* EdCode;
    QLineEdit* edLibelle;

  private:
    TdmRubriqueMarche& dm_;
    ModeSaisie mode_ = ModeSaisie::Creation;
    EmpreinteEnregistrement empreinte_;  // the heading as loaded, compared by the modification
    void SaisieComplete();
};

// Needs the shared heading module: Cancel at once without one. In modification and view the current
// row of its list is shown as the base holds it. The code, label and category letter come back whatever the result.
int SaisirRubriqueMarche(ModeSaisie mode, QString& code, QString& libelle, QString& categorie);

}  // namespace qor::pilvo::references
