#pragma once
// The wizard "Fin de période de la régie": the side chosen on the first page, whose "Suivant" makes
// the checks and opens the closing's transaction (the period written in it); the regularisation of
// the period's receipts or expenses through the other-operation dialog, written into that
// transaction; the periodic statements; the recapitulative sub-journal of the period, when it has
// something to print, printed on the wizard's connection inside the closing's transaction ("Suivant"
// only once its printing completed); the transfer folder (created on request, written into
// under a name of its own) and the previous transfer; the list of the set; "Terminer" writes the set,
// commits, then puts the set in place under its name. Closing the wizard, or
// coming back to the first page, rolls everything back.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <functional>
#include <memory>
#include <optional>

#include "framework/ui/wizard_window.h"
#include "vavuv/closing/end_of_period.h"
#include "vavuv/closing/sub_journal_recap.h"

namespace qor::vavuv::closing {

class TfrmDetailRelevesPeriodiques;

class TfrmAssistFinPeriode : public TfrmModeleAssistant {
    Q_OBJECT
  public:
    explicit TfrmAssistFinPeriode(QWidget* owner = nullptr);
    ~TfrmAssistFinPeriode() override;
    static int ShowCreateModal(const QString& caption);

    TdmAssistFinPeriode& DataModule() { return *dm_; }
    void btRegulariserClick();
    void btRelevesClick();
    void btImprimerClick();
    void btEditeRecapClick();

    // The pages, in order.
    enum Page { pgType = 0, pgRegularisation, pgJournal, pgReleves, pgTransfert, pgEnvoi, pgFin };

    QRadioButton *rbRecettes = nullptr, *rbAvances = nullptr;
    // The first page's word on the general journal still to edit (the check "Suivant" makes again).
    QLabel* lbJournal = nullptr;
    QLabel *lbRegularisation = nullptr, *lbTransfert = nullptr, *lbResultat = nullptr;
    QPushButton *btRegulariser = nullptr, *btReleves = nullptr, *btEditeRecap = nullptr, *btParcourir = nullptr,
                *btImprimer = nullptr;
    QLineEdit* edDossier = nullptr;

    // Tests drive the dialogs instead of showing them: the regularisation (the result of the other
    // operation's dialog, given the module, the mode and the movement), the statements' dialog, the
    // folder creation's question.
    std::function<int(operations::TdmOperationsRegies&, TFormAcces, operations::TGroupeOperation&)> regulariser;
    std::function<int(TfrmDetailRelevesPeriodiques&)> executerReleves;
    std::function<bool(const QString&)> creerDossier;
    // The set's list instead of its preview.
    std::function<void(report::Report&)> apercuListe;
    // The recapitulative sub-journal's preview (the print completes when the preview prints it).
    std::function<void(report::Report&)> apercuRecap;
    // The installation's transfer root (the settings' by default).
    QString racine;

  protected:
    void ChangementPage(int page) override;
    bool ControlePage(int page) override;
    void Executer() override;

  private:
    std::unique_ptr<TdmAssistFinPeriode> dm_;
    std::unique_ptr<TdmHistoJourDivRecap> recap_;  // on the wizard's connection: it sees the period
    bool regularise_ = false;
    bool resterSurEnvoi_ = false;  // "Terminer" failed with the closing kept open: stay on its page
    bool recapImprime_ = false;  // the recapitulative sub-journal's printing completed
    bool relevesOuverts_ = false;  // the statements' dialog was opened in this run
    void avertirJournal();
    bool avant_ = true;  // the page is reached by "Suivant"
    operations::TGroupeOperation regularisation_;
    int cote() const { return rbAvances->isChecked() ? cpAvances : cpRecettes; }
};

void RegisterEndOfPeriod();

}  // namespace qor::vavuv::closing
