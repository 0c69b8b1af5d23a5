#pragma once
// "Assistant de basculement": leads the administrator of the new base through the conditions of
// the change of year, then builds the new year's content in one step and reports the outcome.
// The previous base stays locked from the wizard's opening to its closing.
#include <QLabel>
#include <QStringList>
#include <memory>

#include "framework/session_context.h"
#include "framework/ui/wizard_window.h"
#include "torvane/rollover/ledger_rollover.h"
#include "torvane/rollover/rollover_run.h"
#include "torvane/rollover/year_rollover.h"

namespace qor::torvane::rollover {

class TfrmAssistBasculement : public TfrmModeleAssistant {
    Q_OBJECT
public:
    // The pages, by their index in the page control.
    enum Page { kAccueil = 0, kExtourne = 2, kPaiementsDifferes = 4, kPaiementsManuels = 5, kControles = 10, kCreancesEnAttente = 13, kExecution = 14, kSepa = 15, kFin = 16, kNombrePages = 17 };

    // Opens the previous base at once (connection, reservation, checks, lock); `parametres` replaces
    // the installation's settings (tests).
    explicit TfrmAssistBasculement(QWidget* owner, const std::optional<db::ConnectionParams>& parametres = std::nullopt);
    ~TfrmAssistBasculement() override;

    const EtatOuverture& Etat() const { return etat_; }
    TdmAssistBasculement& Annee() { return *annee_; }
    bool BasculementReussi() const { return reussi_; }
    QLabel* lbAccueil;
    QLabel* lbFin;
    QLabel* lbRestreints;
    QLabel* lbTitreExtourne;
    QPushButton* btEditerExtourne;
    bool ExtourneImprimee() const { return extourneImprimee_; }
    QPushButton* btEditerPD;
    QPushButton* BtPMEA;
    QPushButton* BtEditerCreancesEnAttente;

    // Test seams of the execute step.
    PointsBasculement& Points() { return points_; }

protected:
    void ChangementPage(int page) override;
    bool ControlePage(int page) override;
    void Executer() override;

private:
    SessionContext session_;
    std::unique_ptr<TdmAssistBasculement> annee_;
    std::unique_ptr<TdmAssistBasculementLedrin> ledrin_;
    EtatOuverture etat_;
    QStringList vuren_;
    bool reussi_ = false;
    bool extourneImprimee_ = false;
    PointsBasculement points_;
    QStringList fin_;
    void reglesBoutons(int page);
    void imprimer(PaiementsEnAttente genre);
    void BtEditerCreancesEnAttenteClick();
    void btEditerExtourneClick();
};

// The main menu's "Basculement de la comptabilité" opens the wizard; the menus follow its outcome.
void RegisterRolloverWizard();

}  // namespace qor::torvane::rollover
