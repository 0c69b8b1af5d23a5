#pragma once
// The print dialog of the waiting entries: every page or the list's current one, for the list's
// selection and sort; from the validation wizard, every waiting entry at once without a dialog.
#include <QDialog>
#include <QGroupBox>
#include <QRadioButton>

#include "framework/session_context.h"

namespace qor {
class TdmMain;
}

namespace qor::ledrin::budget_exchange {

class TdmVisuEcritureAttente;

class TfrmEcritureAttenteImpression : public QDialog {
    Q_OBJECT
  public:
    TfrmEcritureAttenteImpression(TdmVisuEcritureAttente& dm, QWidget* parent = nullptr);
    // From the list: the dialog, "Onglet courant" proposed.
    static int ShowCreateModal(TdmVisuEcritureAttente& dm, int selection, const QString& texteSelection, int tri,
                               const QString& texteTri, const QString& titrePage, int page, QWidget* parent);

    // OK: prints the chosen pages (nothing when no choice is ticked).
    void BoutonOKClick();

    QGroupBox* gbChoix;
    QRadioButton* rbToutes;
    QRadioButton* rbOnglet;

    int selection = 0, tri = 0, page = 0;
    QString texteSelection, texteTri, titrePage;
    bool assistant = false;

  private:
    TdmVisuEcritureAttente& dm_;
};

// From the validation wizard: every waiting entry of every page, printed at once.
void ImprimerEcrituresAttente(TdmMain& main, const SessionContext& ctx, QWidget* parent);

}  // namespace qor::ledrin::budget_exchange
