#pragma once
// "Paramètres Passation de service": the declaration of the current establishment's handover on two
// tabs ("Général", "Autres"). The checks and the save are TdmParamPassation's; the dialog shows the
// first refusal, activates its tab and focuses its field, and stays open.
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <memory>

#include "framework/ui/date_edit.h"
#include "framework/ui/detail_window.h"
#include "framework/ui/numeric_edit.h"
#include "ledrin/closing/handover/handover_parameters.h"

namespace qor::ledrin::handover {

class TfrmParamPassation : public TfrmCModeleDetail {
    Q_OBJECT
  public:
    explicit TfrmParamPassation(QWidget* owner = nullptr);
    ~TfrmParamPassation() override;

    // The dialog for the access level of its action (1 read-only: viewing, nothing saved).
    static void ShowCreateModal(const QString& caption, int niveauAcces);

    // Reads the handover under way and fills the fields (the access level applied first).
    void initialiser();
    bool ControlerEcran() override;
    void Valider() override;
    void SetNiveauAcces(int niveau) { niveauAcces_ = niveau; }

    void rgTypePassationClick();
    // Leaving the hour or the minute: message 484 and the focus back on a bad value.
    bool edHeureExit();
    bool edMinuteExit();

    SaisiePassation Saisie() const;
    TdmParamPassation& Module() { return *dm_; }
    const ChargementPassation& Charge() const { return charge_; }
    QWidget* Champ(ChampPassation champ) const;

    QLineEdit* edEtablissement;
    QGroupBox* rgTypePassation;
    QRadioButton *rbChangementAgent, *rbChangementCarte, *rbOuverture;
    QTabWidget* PageControlPassation;
    QWidget *tsGeneral, *tsAutres;
    TDateEdit *dtpDATE_REMISE_SERVICE, *dtpDATE_JUSTIF_INVENTAIRE, *dtpDATE_DEV_CPT_TITRES, *dtpDate_AFCM;
    QLineEdit *edHeure, *edMinute, *edCOMPTABLE_ENTRANT, *edGRADE_ENTRANT, *edGestionnaire, *edRepresentant_TPG,
        *edGrade_Sortant, *edNo_AFCM, *edAnnee_Academie, *edAnnee_Collectivite, *edAnnee_Juge;
    TNumberEdit* edGarantie_AFCM;
    QPlainTextEdit* meAvancement;
    QGroupBox *gbRepresentant, *gbEcritures;
    // Mandate, its slip, reversal order, its slip, revenue order, its slip, cancellation, its slip.
    QLineEdit* edDerniers[8];

  private:
    std::unique_ptr<TdmParamPassation> dm_;
    ChargementPassation charge_;
    int niveauAcces_ = 3;
    void remplir(const SaisiePassation& s);
};

}  // namespace qor::ledrin::handover
