#pragma once
// The documents of the recovery orders: a tree of the establishments, their waiting orders and their
// slips; "Editer" prints a new slip of the waiting orders (numbered only when the print went out),
// "Rééditer" prints a validated slip again and writes nothing, "Valider" validates a printed slip.
#include <QDialog>
#include <QPushButton>
#include <QTreeWidget>
#include <functional>

#include <QLabel>

#include "framework/form_modes.h"
#include "framework/ui/wizard_window.h"
#include "ledrin/receivables/recovery/recovery_orders.h"

namespace qor::report {
class Document;
class Report;
}

namespace qor::ledrin::recovery {

// The validation of a printed slip: a first page that tells what it does, "Terminer" validates (each
// order dated, one receivable each), the last page tells it went through. A validation that dated no
// order (another user validated the slip first) stays on the first page with message 236.
class TfrmAssistRecouvRenumCreances : public TfrmModeleAssistant {
    Q_OBJECT
  public:
    TfrmAssistRecouvRenumCreances(TdmRecouvrementDocuments& dm, std::int64_t bordereauId, QWidget* owner = nullptr);
    int Valides() const { return valides_; }

    QLabel* lbResultat;

  protected:
    void ChangementPage(int page) override;
    bool ControlePage(int) override { return true; }
    void Executer() override;

  private:
    TdmRecouvrementDocuments& dm_;
    std::int64_t bordereauId_;
    int valides_ = 0;
};

class TfrmVisuRecouvrementDocuments : public QDialog {
    Q_OBJECT
  public:
    TfrmVisuRecouvrementDocuments(TdmMain& dm, const SessionContext& ctx, QStringList etablissements, TFormMode mode,
                                  QWidget* parent = nullptr);
    void RafraichirArbre();
    // The node's establishment, state and slip; state empty for the root and establishment nodes.
    NoeudDocuments NoeudCourant() const;
    bool Editer();
    bool Reediter();
    int Valider();
    // Shows the order forms and their slip (one document) and answers whether it went out; the
    // preview's printingCompleted() when not set.
    using Apercu = std::function<bool(report::Report&, const report::Document&)>;
    void SetApercu(Apercu a) { apercu_ = std::move(a); }
    TdmRecouvrementDocuments& Module() { return dm_; }
    // Runs the validation wizard (exec() when not set). Tests drive it.
    using Assistant = std::function<void(TfrmAssistRecouvRenumCreances&)>;
    void SetAssistant(Assistant a) { assistant_ = std::move(a); }

    QTreeWidget* tvMaitre;
    QPushButton* btEditer;
    QPushButton* btReediter;
    QPushButton* btValider;
    QPushButton* btActualiser;

  private:
    TdmMain& main_;
    TdmRecouvrementDocuments dm_;
    TFormMode mode_;
    Apercu apercu_;
    Assistant assistant_;
    std::vector<NoeudDocuments> noeuds_;
    void actions();
    bool imprimer(const DonneesBordereau& d);
    void selectionner(const QString& etablissementId, std::int64_t bordereauId);
};

void RegisterRecoveryDocumentsWindow();

}  // namespace qor::ledrin::recovery
