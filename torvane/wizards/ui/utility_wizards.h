/*
 * Declares five wizard windows derived from TfrmModeleAssistant, along with the function that
 * registers their openers. Each window owns one data module through dm_ and lends it out by
 * Module(), and each overrides the same three hooks: ChangementPage and ControlePage, which take a
 * page number, and Executer. The nested Page enums give those numbers names, window by window.
 * Widgets are public raw pointers without initial values, so a constructor has to set them before
 * anything reads them.
 */
#pragma once
// The administration's other utility wizards over their data modules: the reintegration of a budget
// annex, the catering transfer, the deletion of a financial statement, the volume survey and the
// link with the financial-statement application.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <memory>

#include "framework/session_context.h"
#include "framework/ui/typed_combo.h"
#include "framework/ui/wizard_window.h"
#include "torvane/wizards/account_deletion.h"
#include "torvane/wizards/annex_moves.h"
#include "torvane/wizards/financial_link.h"
#include "torvane/wizards/volume_survey.h"

namespace qor::torvane::wizards {

class TfrmAssistReIntegBA : public TfrmModeleAssistant {
    Q_OBJECT
public:
    explicit TfrmAssistReIntegBA(QWidget* owner = nullptr);
    // Values run from 0 to 4 and convert implicitly to the int page of the hooks, so a page
    // inserted here renumbers those after it.
    enum Page { kIntro, kSelection, kNonTransferees, kConfirmation, kFin };
    TCComboBox* cbEtablissement;
    QLineEdit* edSupport;
    QLabel *lbGreta, *lbFin, *LblAttente, *LblPrelevement, *LblTelepaiement;
    QPushButton* BtnEditer;
    TdmAssistReIntegBA& Module() { return *dm_; }

protected:
    void ChangementPage(int page) override;
    bool ControlePage(int page) override;
    void Executer() override;

private:
    void cbEtablissementChange();
    // Sole owner of the module: a reference obtained from Module() is valid no longer than the
    // window, and Module() needs dm_ to be set.
    std::unique_ptr<TdmAssistReIntegBA> dm_;
};

class TfrmAssistantTransfertSrhBa : public TfrmModeleAssistant {
    Q_OBJECT
public:
    explicit TfrmAssistantTransfertSrhBa(QWidget* owner = nullptr);
    enum Page { kIntro, kSelection, kListe, kFin };
    TCComboBox* cbEtablissement;
    QLineEdit* edAnnexe;
    QPushButton* BtnEditer;
    QLabel *lbFin, *LblAttente, *LblTelepaiement;
    TdmAssistTransfertSrhBa& Module() { return *dm_; }

protected:
    void ChangementPage(int page) override;
    bool ControlePage(int page) override;
    void Executer() override;

private:
    std::unique_ptr<TdmAssistTransfertSrhBa> dm_;
    // Belongs to the window, not to the module, and starts at false for each new window.
    bool aucuneCreance_ = false;
};

class TfrmAssistantSuppCompteFin : public TfrmModeleAssistant {
    Q_OBJECT
public:
    explicit TfrmAssistantSuppCompteFin(QWidget* owner = nullptr);
    enum Page { kIntro, kSelection, kConfirmation, kFin };
    TCComboBox* cbEtablissement;
    QLabel *lbNotice, *lbFin;
    // The chosen establishment, code and name, read only on the confirmation and final pages.
    QLineEdit *edEtabConfirmation, *edEtabFin;
    TdmAssistSuppCompteFin& Module() { return *dm_; }

protected:
    void ChangementPage(int page) override;
    bool ControlePage(int page) override;
    void Executer() override;

private:
    // Declared before dm_, so it is constructed first and destroyed last; swapping the two would
    // let the module outlive the session.
    SessionContext session_;
    std::unique_ptr<TdmAssistSuppCompteFin> dm_;
};

class TfrmAssistEnquete : public TfrmModeleAssistant {
    Q_OBJECT
public:
    explicit TfrmAssistEnquete(QWidget* owner = nullptr);
    enum Page { kIntro, kDossier, kConfirmation, kFin };
    QLineEdit* edRepertoire;
    QPushButton* btnParcourir;
    QLineEdit* edRepertoireConfirmation;  // the folder chosen, read only
    QLabel *lblCompteRendu, *lbMail;
    TdmAssistEnquete& Module() { return *dm_; }
    // The collecting service's address (an installation setting).
    static QString AdresseCollecte();

protected:
    void ChangementPage(int page) override;
    bool ControlePage(int page) override;
    void Executer() override;

private:
    std::unique_ptr<TdmAssistEnquete> dm_;
};

class TfrmAssistantLiaisonVureWin : public TfrmModeleAssistant {
    Q_OBJECT
public:
    explicit TfrmAssistantLiaisonVureWin(QWidget* owner = nullptr, std::optional<ParametresLiaison> parametres = std::nullopt);
    // Export and import have separate pages, 2 and 3, with their own combos and folder fields;
    // exporter() tells which side is chosen.
    enum Page { kIntro, kGenre, kExport, kImport, kConfirmation, kFin };
    QRadioButton *rbExport, *rbImport;
    TCComboBox *cbEtablissementExport, *cbxEtablissementAImporter;
    QLineEdit *edDossierTransfertExtr, *edDossierTransfertImport;
    QLabel *lbConfirmation, *lbFin;
    TdmAssistLiaisonVureWin& Module() { return *dm_; }

protected:
    void ChangementPage(int page) override;
    bool ControlePage(int page) override;
    void Executer() override;

private:
    // Read from the radio button at each call, so it follows the user's choice. False stands for
    // import and is also the answer while neither button is checked.
    bool exporter() const { return rbExport->isChecked(); }
    std::unique_ptr<TdmAssistLiaisonVureWin> dm_;
};

// Registers the openers of the five wizards' actions and menu items.
void RegisterUtilityWizards();

}  // namespace qor::torvane::wizards
