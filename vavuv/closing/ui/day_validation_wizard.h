#pragma once
// The wizard "Validation de journée": the day is built in its data module's transaction when the
// wizard opens; the user prints the day's cheque deposit slips and sub-journal when there are any
// ("Suivant" only once each was printed), then "Terminer" commits. Closing the wizard before that
// rolls everything back.
#include <QLabel>
#include <QPushButton>
#include <functional>
#include <memory>

#include "framework/ui/wizard_window.h"
#include "vavuv/closing/day_validation.h"
#include "vavuv/closing/deposit_slips.h"
#include "vavuv/closing/sub_journal.h"

namespace qor::vavuv::closing {

// The documents the day prints before it is confirmed. Each print says whether it completed (the
// preview's printing-completed event); a document without a provider has nothing to print and its
// page is left out. By default the wizard makes and prints the day's cheque deposit slips and its
// sub-journal itself, reading the day inside the validation's transaction.
struct TDocumentsJournee {
    std::function<bool()> existeBordereaux;  // slips were prepared for the day
    std::function<bool()> editerBordereaux;  // prints them: true when the step may be left
    std::function<bool()> journalAContenu;   // the day's sub-journal has something to print
    std::function<bool()> imprimerJournal;   // prints it: true when printing completed
};

class TfrmAssistantValiJournee : public TfrmModeleAssistant {
    Q_OBJECT
  public:
    explicit TfrmAssistantValiJournee(QWidget* owner = nullptr);
    ~TfrmAssistantValiJournee() override;

    // The menu's opener: the checks, the preparation, the wizard, and the roll-back of whatever the
    // wizard left open. The wizard's result, 0 when it was not opened.
    static int ShowCreateModal(const QString& caption);

    void SetDocuments(TDocumentsJournee documents) { documents_ = std::move(documents); }
    // Builds the day in the data module's transaction and shows the first page; false (the user was
    // told, nothing kept) when it could not be built.
    bool Preparer();
    TdmAssistantValiJournee& DataModule() { return *dm_; }

    void btVisualiserClick();
    void btEditeJourDivClick();

    QPushButton* btVisualiser = nullptr;
    QPushButton* btEditeJourDiv = nullptr;
    QLabel* lbResultat = nullptr;
    QLabel* lbPeriodicite = nullptr;

  protected:
    void ChangementPage(int page) override;
    bool ControlePage(int page) override;
    void Executer() override;

  private:
    std::unique_ptr<TdmAssistantValiJournee> dm_;
    std::unique_ptr<TdmHistoBordereaux> bordereaux_;
    std::unique_ptr<TdmHistoJourDiv> journal_;
    TDocumentsJournee documents_;
    bool bordereauxSortie_ = true;  // the slips step may be left
    bool journalContenu_ = false;
    bool journalImprime_ = false;
};

// The opener of "Validation de journée".
void RegisterDayValidation();

}  // namespace qor::vavuv::closing
