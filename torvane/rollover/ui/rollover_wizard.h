#pragma once
// "Assistant de basculement": leads the administrator of the new base through the conditions of
// the change of year, then builds the new year's content in one step and reports the outcome.
// The previous base stays locked from the wizard's opening to its closing.
#include <QLabel>
#include <QPlainTextEdit>
#include <QStringList>
#include <QTableWidget>
#include <memory>
#include <vector>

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
    enum Page {
        kAccueil = 0,
        kFournisseurs = 1,
        kExtourne = 2,
        kCreances = 3,
        kPaiementsDifferes = 4,
        kPaiementsManuels = 5,
        kCloturesValidees = 6,
        kFinPeriode = 7,
        kCloturesTransferees = 8,
        kNaturesRecettes = 9,
        kControles = 10,
        kFarpi = 11,
        kSubdivisions = 12,
        kCreancesEnAttente = 13,
        kExecution = 14,
        kSepa = 15,
        kFin = 16,
        kNombrePages = 17
    };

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
    QLabel* lbMemosFin;  // what to do next, after a success
    QLabel* lbTitreExtourne;
    QPushButton* btEditerExtourne;
    bool ExtourneImprimee() const { return extourneImprimee_; }
    QPushButton* btEditerPD;
    QPushButton* BtPMEA;
    QPushButton* BtEditerCreancesEnAttente;
    QPushButton* btEditListeFournisseurs;
    QPushButton* BtEditControles;
    QPushButton* btIBAN;
    QLabel* lbControlesBloquants;  // the blocking controls' memo
    QPlainTextEdit* mmControlesBloquants;  // what they found, read only
    QLabel* lbEditerControles;     // "Vous pouvez les éditer en cliquant sur Imprimer. "
    // The grids of pages 6 to 9 and 12.
    QTableWidget* grHabilA;
    QTableWidget* grHabilB;
    QTableWidget* grHabilC;
    QTableWidget* grHabilD;
    QTableWidget* grSubdivisions;
    // The welcome page's reminder of the receivables to generate from external revenues and memoirs.
    bool recettesExterieures_ = false;
    bool ControlesBloquantsTrouves() const { return controlesBloquants_; }
    // The lists the user answers on.
    std::vector<THabilVavuv>& HabilA() { return habilA_; }
    std::vector<THabilVavuv>& HabilB() { return habilB_; }
    std::vector<THabilVavuv>& HabilC() { return habilC_; }
    std::vector<THabilVavuv>& HabilD() { return habilD_; }
    std::vector<TCptesSubdivises>& Subdivisions() { return subdivisions_; }
    // "Modifier" (or a double click) on a data row of the page shown: the answer toggles.
    void ActionModifierExecute(int ligne);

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
    void btEditListeFournisseursClick();
    void BtEditControlesClick();
    void btIBANClick();
    void apercu(report::Report& etat, const QString& titre);
    // The blocking checks of the three accountings (an error counts as blocking), then the others.
    bool ControlesBloquants();
    void controlerAvantPage();
    void RemplirGrille(int page);
    QTableWidget* grille(int page, const QStringList& titres, const std::vector<int>& largeurs, const QString& texte);
    std::vector<THabilVavuv> habilA_, habilB_, habilC_, habilD_;
    std::vector<TCptesSubdivises> subdivisions_;
    std::vector<std::size_t> lignes_[kNombrePages];  // the list entry behind each grid row
    bool grilleRemplie_[kNombrePages] = {};
    bool controlesBloquants_ = false;
};

// The main menu's "Basculement de la comptabilité" opens the wizard; the menus follow its outcome.
void RegisterRolloverWizard();

}  // namespace qor::torvane::rollover
