#pragma once
// The wizard "Editer les documents de relances et du contentieux": the document, the template of a
// friendly reminder, printed or not yet, the criteria, the receivables picked among those due, then
// the print; the steps are recorded only once it went out. TfrmDetailEnvoiAvis records the date a
// notice before legal action was sent outside the suite.
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <functional>
#include <vector>

#include "framework/ui/wizard_window.h"
#include "ledrin/receivables/reminders/letter_templates.h"
#include "ledrin/receivables/reminders/reminders_selection.h"

namespace qor::report {
class Report;
}
namespace qor::ledrin::receivables {
class TfrmDetailCreance;
}

namespace qor::ledrin::reminders {

class TfrmDetailEnvoiAvis : public QDialog {
    Q_OBJECT
  public:
    // `ligne`: the receivable; its date of sending, when it has one, is changed, else one is made.
    TfrmDetailEnvoiAvis(TdmAssistEditRelancesContentieux& dm, const LigneRelance& ligne, const QString& etablissement,
                        QWidget* parent = nullptr);
    // OK: the date may not be after the working date (message 351, the dialog stays); then saved in
    // one transaction. True once saved.
    bool btOkClick();
    QDate DateSaisie() const { return saisie_; }

    QLineEdit *edEtablissement, *edReference, *edEcheance, *edMontant;
    QDateEdit* deEnvoi;
    QPushButton *btOK, *btAnnuler;

  private:
    TdmAssistEditRelancesContentieux& dm_;
    std::int64_t creanceId_;
    QDate saisie_;
};

class TfrmAssistEditRelancesContentieux : public TfrmModeleAssistant {
    Q_OBJECT
  public:
    TfrmAssistEditRelancesContentieux(TdmMain& dm, const SessionContext& ctx, QStringList etablissements,
                                      QWidget* owner = nullptr);

    enum Page { pAccueil = 0, pDocument, pModele, pChoix, pCriteres, pCreances, pConfirmation, pResultat };
    int Genre() const;  // 1, 2, 4 or 5
    CriteresRelance Criteres() const;
    const std::vector<LigneRelance>& Lignes() const { return lignes_; }
    std::vector<LigneRelance> LignesChoisies() const;
    // "Modifier" on the current line: the date of sending (kinds 4 and 5, a line at step 0, 1 or 3).
    bool ModifierPossible() const;
    void Modifier();
    // "Visualiser": the current line's receivable in its detail window, read only.
    void Visualiser();
    // Whether "Suivant" may leave the criteria or the receivables page, as it is enabled.
    bool SuivantPossible(int page) const;

    // Shows a print and answers whether it went out; the dialog runner of the date of sending. Tests
    // drive them.
    using Apercu = std::function<bool(report::Report&)>;
    void SetApercu(Apercu a) { apercu_ = std::move(a); }
    using Executeur = std::function<int(TfrmDetailEnvoiAvis&)>;
    void SetExecuteur(Executeur e) { executeur_ = std::move(e); }
    using Visualiseur = std::function<int(receivables::TfrmDetailCreance&)>;
    void SetVisualiseur(Visualiseur v) { visualiseur_ = std::move(v); }
    TdmAssistEditRelancesContentieux& Module() { return dm_; }

    QRadioButton *rbRelance, *rbAvis, *rbAutorisation, *rbPoursuite;
    QListWidget* lbModeles;
    QLabel *lbAvertissement, *lbResultat;
    QRadioButton *rbEnAttente, *rbEdite;
    QComboBox *cbEtablissement, *cbOrigine, *cbCompte;
    QDateEdit *deDebut, *deFin;
    QTableWidget* lvCreances;
    QMenu* pmCreances;
    QAction *acModifier, *acVisualiser, *acSelectionnerTout;
    std::vector<QLabel*> titres;

  protected:
    void ChangementPage(int page) override;
    bool ControlePage(int page) override;
    void Executer() override;

  private:
    TdmMain& main_;
    SessionContext ctx_;
    TdmAssistEditRelancesContentieux dm_;
    std::vector<LettreRelance> modeles_;
    std::vector<ChoixCritere> etablissements_, origines_, comptes_;
    std::vector<LigneRelance> lignes_;
    Apercu apercu_;
    Executeur executeur_;
    Visualiseur visualiseur_;
    void majSuivant();
    void menuCreances(const QPoint& pos);
    void remplirComptes();
    void remplirListe();
    bool imprimer(report::Report& r);
};

void RegisterRemindersWizard();

}  // namespace qor::ledrin::reminders
