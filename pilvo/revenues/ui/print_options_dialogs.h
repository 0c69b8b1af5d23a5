#pragma once
// Two small dialogs of the revenue documents: the print options of a batch of documents (letterhead
// paper, number of copies, optionally the kind of supply-order document) and a management code with
// its label (which writes nothing).
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>

#include "framework/ui/detail_window.h"

namespace qor::pilvo::revenues {

class TfrmPapierEntete : public TfrmCModeleDetail {
    Q_OBJECT
  public:
    explicit TfrmPapierEntete(QWidget* owner = nullptr);
    // `exemplaires` in: 0 hides the number of copies; out: 1 to 99 (2 unless changed). `typeImpression`
    // out, only with `avecType`: 0 "Bon de commande", 1 "Fiche d'approvisionnement". The out values are
    // written whatever the result.
    static int ShowCreateModal(const QString& titre, bool& papierEntete, int& exemplaires, bool avecType,
                               int& typeImpression, int aide, QWidget* owner = nullptr);
    QCheckBox* cbPapierEntete;
    QSpinBox* seExemplaires;
    QRadioButton *rbBonCommande, *rbFiche;
};

class TfrmDetailCodeGestion : public TfrmCModeleDetail {
    Q_OBJECT
  public:
    explicit TfrmDetailCodeGestion(int mode, QWidget* owner = nullptr);
    // Mode 0 create, 1 modify (the code fixed), 2 view. The code comes back trimmed, the label as
    // typed, whatever the result.
    static int ShowCreateModal(int mode, QString& code, QString& libelle, QWidget* owner = nullptr);
    QLineEdit *edCode, *edLibelle;

  private:
    int mode_;
    void majOk();
};

}  // namespace qor::pilvo::revenues
