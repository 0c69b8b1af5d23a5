#pragma once
// The documents of the recovery orders: a tree of the establishments, their waiting orders and their
// slips; "Editer" prints a new slip of the waiting orders (numbered only when the print went out),
// "Rééditer" prints a validated slip again and writes nothing, "Valider" validates a printed slip.
#include <QDialog>
#include <QPushButton>
#include <QTreeWidget>
#include <functional>

#include "framework/form_modes.h"
#include "ledrin/receivables/recovery/recovery_orders.h"

namespace qor::report {
class Report;
}

namespace qor::ledrin::recovery {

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
    // Shows a print and answers whether it went out (the preview's printingCompleted otherwise).
    using Apercu = std::function<bool(report::Report&)>;
    void SetApercu(Apercu a) { apercu_ = std::move(a); }
    TdmRecouvrementDocuments& Module() { return dm_; }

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
    std::vector<NoeudDocuments> noeuds_;
    void actions();
    bool imprimer(report::Report& r);
    void selectionner(const QString& etablissementId, std::int64_t bordereauId);
};

void RegisterRecoveryDocumentsWindow();

}  // namespace qor::ledrin::recovery
