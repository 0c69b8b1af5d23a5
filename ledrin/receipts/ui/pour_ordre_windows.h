#pragma once
// The pour ordre receipts' list (TfrmVisuEncaissementsPourOrdre): every establishment of the user's or
// one, the deletion, and the printed lists chosen in TfrmEditionEncaissementsPourOrdre (allocated or
// not). No SQL here: TdmEncaissementsPourOrdre reads and writes.
#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QWidget>
#include <memory>

#include "framework/form_modes.h"
#include "ledrin/receipts/pour_ordre.h"

namespace qor::ledrin::receipts {

// The choice of the printed list: allocated receipts (the lines) or not allocated ones.
class TfrmEditionEncaissementsPourOrdre : public QDialog {
    Q_OBJECT
  public:
    explicit TfrmEditionEncaissementsPourOrdre(QWidget* parent = nullptr);
    bool Affectes() const { return rbAffectes->isChecked(); }
    QRadioButton* rbAffectes;
    QRadioButton* rbNonAffectes;
};

// A child window of the main window, one at a time.
class TfrmVisuEncaissementsPourOrdre : public QWidget {
    Q_OBJECT
  public:
    // `etablissements`: the user's establishments, "code - name" lines.
    // Opened from the main window: the one open brought to front, else a new child window.
    static TfrmVisuEncaissementsPourOrdre* ShowCreate(const QString& caption, TFormMode mode);
    TfrmVisuEncaissementsPourOrdre(TdmMain& dm, const SessionContext& ctx, QStringList etablissements, TFormMode mode,
                                   QWidget* parent = nullptr);
    ~TfrmVisuEncaissementsPourOrdre() override;
    void RefreshData();
    std::int64_t Courant() const;
    // 219 when gone; question 254; then deleted, the amounts given back.
    void Supprimer();
    // The chosen printed list, previewed; a warning when it would be empty.
    void Imprimer(bool affectes);
    // The print choice asked, then the list chosen.
    void ChoisirImpression();
    TdmEncaissementsPourOrdre& Module() { return *dm_; }

    QComboBox* cbSelection;
    QComboBox* cbSearch;
    QTableWidget* grille;
    QPushButton* btModifier;
    QPushButton* btVisualiser;
    QPushButton* btSupprimer;
    QPushButton* btImprimer;
    QPushButton* btActualiser;

  private:
    TdmMain& main_;
    std::unique_ptr<TdmEncaissementsPourOrdre> dm_;
    QStringList etablissements_;
    TFormMode mode_;
    std::vector<std::int64_t> ids_;
    QStringList codes() const;
    void ouvrir(bool lecture);
};

void RegisterPourOrdreWindows();

}  // namespace qor::ledrin::receipts
