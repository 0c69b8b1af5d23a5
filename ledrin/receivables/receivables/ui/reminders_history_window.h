/*
 * Declares a dialog holding one grid and a private method that fills it from a receivable's id;
 * the static entry point takes the caption too.
 */
#pragma once
// "Relances - Contentieux": the letters edited for one receivable, read only.
#include <QDialog>
#include <QTableWidget>
#include <cstdint>

namespace qor {
class TdmMain;
}

namespace qor::ledrin::receivables {

class TfrmRelanceContentieuxCreance : public QDialog {
    Q_OBJECT
  public:
    TfrmRelanceContentieuxCreance(TdmMain& dm, std::int64_t creanceId, QWidget* parent = nullptr);
    static void ShowCreateModal(TdmMain& dm, const QString& caption, std::int64_t creanceId, QWidget* parent = nullptr);
    QTableWidget* DBGrid_VisuListe;

  private:
    void RemplirGrille(std::int64_t creanceId);
    // Held by reference, so the module must outlive the dialog.
    TdmMain& dm_;
};

}  // namespace qor::ledrin::receivables
