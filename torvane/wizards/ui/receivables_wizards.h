/*
 * Two wizard windows share one scheme: each owns a TdmAssistCreancesGRETA that does the work and
 * overrides ChangementPage to set a page up, ControlePage to allow or refuse leaving it, and
 * Executer for the final run. The widgets and the module are public, and the tests drive the
 * wizards through them.
 */
#pragma once
// "Exportation des créances" and "Importation des créances": the two GRETA wizards over
// TdmAssistCreancesGRETA, four pages each (introduction, choices, confirmation, report).
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <memory>

#include "framework/ui/typed_combo.h"
#include "framework/ui/wizard_window.h"
#include "torvane/wizards/receivables_transfer.h"

namespace qor::torvane::wizards {

class TfrmAssistExportCreances : public TfrmModeleAssistant {
    Q_OBJECT
public:
    explicit TfrmAssistExportCreances(QWidget* owner = nullptr);
    ~TfrmAssistExportCreances() override;

    TCComboBox* cbEtablissement;
    QLineEdit* edRepertoire;
    QPushButton* btnParcourir;
    QWidget* pnSelection;
    QLabel* lblMessage;
    QLabel* lblCompteRendu;
    // Lends the module while the wizard keeps ownership, so the reference ends with the window.
    TdmAssistCreancesGRETA& Module() { return *dm_; }

protected:
    void ChangementPage(int page) override;
    bool ControlePage(int page) override;
    void Executer() override;

private:
    void verifier();
    std::unique_ptr<TdmAssistCreancesGRETA> dm_;
};

class TfrmAssistImportCreances : public TfrmModeleAssistant {
    Q_OBJECT
public:
    explicit TfrmAssistImportCreances(QWidget* owner = nullptr);
    ~TfrmAssistImportCreances() override;

    TCComboBox* cbEtablissement;
    QLineEdit* edFichier;
    QPushButton* btnParcourir;
    QCheckBox* chkConversion;
    // Amounts above 900 000 are refused: 900001 gives back the last accepted text. Ticking
    // chkConversion hides the field and resets it to 0, which remains after unticking.
    QLineEdit* edIncrement;
    QLabel* lblIncrement;
    QWidget* pnSelection;
    QLabel* lblMessage;
    QLabel* lblCompteRendu;
    QLabel* lblCompteRendu2;
    TdmAssistCreancesGRETA& Module() { return *dm_; }

protected:
    void ChangementPage(int page) override;
    bool ControlePage(int page) override;
    void Executer() override;

private:
    void verifier();
    std::int64_t increment() const;
    std::unique_ptr<TdmAssistCreancesGRETA> dm_;
};

// Registers the openers of "Exportation des créances" and "Importation des créances".
void RegisterReceivablesWizards();

}  // namespace qor::torvane::wizards
