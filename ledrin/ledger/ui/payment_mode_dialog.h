#pragma once
// The dialog of one payment mode: its code (1 to 99), its label and its two settlement
// classifications, in creation, modification or view.
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMetaType>
#include <functional>
#include <memory>

#include "framework/ui/detail_window.h"

namespace qor::ledrin::ledger {

class TdmModesPaiement;

// What a line of the classification lists carries: the classification's identifier.
struct TCRObject {
    int id = 0;
};

}  // namespace qor::ledrin::ledger

Q_DECLARE_METATYPE(qor::ledrin::ledger::TCRObject)

namespace qor::ledrin::ledger {

class TfrmDetailModesPaiement : public TfrmCModeleDetail {
    Q_OBJECT
  public:
    enum Mode : int { Creation = 0, Modification = 1, Visualisation = 2 };

    // On the list window's data module.
    explicit TfrmDetailModesPaiement(TdmModesPaiement& dm, QWidget* owner = nullptr);
    ~TfrmDetailModesPaiement() override;

    // Shows the dialog modally in the mode with the values given; whatever the result, the values are
    // read back when it closes: the code as the integer of its field, the label as typed and the
    // identifiers of the lines chosen (unchanged when none is). Returns the modal result.
    // `enregistrer`, when given, is OK's save (code, label, "hors la place", "dans la place"): a
    // refusal (EDBMAJImpossible, a base error) is told and keeps the dialog open with what was typed.
    using Enregistrement = std::function<void(int code, const QString& libelle, int externe, int surPlace)>;
    static int ShowCreateModal(TdmModesPaiement& dm, int mode, int& code, QString& libelle, int& externe, int& surPlace,
                               Enregistrement enregistrer = {});

    // Fills the lists, selects the lines of the identifiers given and applies the mode.
    void Preparer(int mode, int code, const QString& libelle, int externe, int surPlace);
    // The values as the dialog holds them (see ShowCreateModal).
    void LireValeurs(int& code, QString& libelle, int& externe, int& surPlace) const;

    bool ControlerEcran() override;

    QLabel* lbCode;
    QLineEdit* edCode;
    QLabel* lbLibelle;
    QLineEdit* edLibelle;
    QGroupBox* gbClassement;
    QComboBox* cbSurPlace;  // "Dans la place"
    QComboBox* cbExterne;   // "Hors la place"

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    TdmModesPaiement& dm_;
    Enregistrement enregistrer_;
    TdmModesPaiement& module() { return dm_; }
    void remplirListe(QComboBox* combo, int idASelectionner);
    void majOk();
    // The line whose identifier part or whole text equals the typed text (letter case ignored) is
    // selected, and what follows the typed part highlighted.
    void chercherLigne(QComboBox* combo, const QString& tape);
    // Leaving a list with no line (or the first) chosen: the line whose text is the list's text.
    void quitterListe(QComboBox* combo);
    static int idLigne(const QComboBox* combo);
};

}  // namespace qor::ledrin::ledger
