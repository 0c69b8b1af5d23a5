#pragma once
// "Génération des prélèvements automatiques" (TfrmAssistPrelevement): one run of an establishment for
// its earliest due date not launched. Leaving the first page holds the establishment's flag "E" (a
// second user is told "Un traitement est en cours...") and lets the mandates lapse; the allocation of
// an adjustment run is computed in memory; "Terminer" hands the whole run to its execution, which
// writes it in one transaction and puts its files in place once committed. The flag is released
// when the establishment changes and when the wizard closes. The amount of a line changes only for a
// user with the special profile flag (TfrmDetailPrelevement), and never in a resumed run, which
// only prints the documents of a recorded run and writes its files again.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QFrame>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "framework/ui/numeric_edit.h"
#include "framework/ui/wizard_window.h"
#include "ledrin/direct_debits/run/debit_run.h"
#include "ledrin/direct_debits/sepa/run_execution.h"

namespace qor {
class TdmMain;
namespace report {
class Report;
}
}

namespace qor::ledrin::direct_debits::ui {

class TfrmDetailPrelevement : public QDialog {
    Q_OBJECT
  public:
    TfrmDetailPrelevement(bool ajustement, run::TLigneDebiteur& ligne, Currency minimum, QWidget* parent = nullptr);
    // OK's checks; true when the line took the typed amount.
    bool Valider();
    TNombreCurrency* edMontant;

  private:
    bool ajustement_;
    run::TLigneDebiteur& ligne_;
    Currency minimum_;
};

class TfrmAssistPrelevement : public TfrmModeleAssistant {
    Q_OBJECT
  public:
    enum Page { Debut, Affectation, NonPreleves, Remboursements, APrelever, Dates, Editions, Dossier, Validation, CompteRendu };
    explicit TfrmAssistPrelevement(TdmMain& dm, QWidget* owner = nullptr);
    ~TfrmAssistPrelevement() override;

    // The wizard with its caption; in resume mode ("REPRISE") on the run already recorded for the
    // establishment (its first 8 characters are its code) and the due date (dd/MM/yyyy): nothing is
    // computed nor posted again, its documents are printed and its files written once more.
    static int ShowCreateModal(TdmMain& dm, const QString& caption, bool reprise = false, const QString& echeance = {},
                               const QString& etablissement = {},
                               const std::function<int(TfrmAssistPrelevement&)>& montrer = {});
    // Puts the wizard in resume mode on that run.
    void PreparerReprise(const QString& etablissement, const QDate& echeance);
    bool Reprise() const { return reprise_; }
    QLineEdit *edEtablissementReprise, *edEcheanceReprise;

    void ChoisirEtablissement(int index);
    // Double click on the grids: refund on/off, the amount dialog.
    void BasculerRemboursement(int ligne);
    void ModifierMontant(int ligne);
    bool Reussi() const { return reussi_; }
    // Closing releases the flag.
    void done(int r) override;
    run::TdmAssistPrelevement& Module() { return dm_; }
    const std::vector<run::TLigneDebiteur>& LignesAPrelever() const { return plan_.aPrelever; }
    const std::vector<run::TLigneDebiteur>& LignesNonPrelevees() const { return plan_.nonPreleves; }
    // Runs the amount dialog (exec() when not set); tests drive it.
    std::function<int(TfrmDetailPrelevement&)> executeur;
    // Shows a print (the preview when not set); tests print it.
    std::function<void(report::Report&)> apercu;
    // "Editer" of the documents page: each sequence's transmission sheet and list as checked, then
    // the information letters; "Suivant" comes back once every document printed has gone out
    // whole (the reports' printingCompleted), or at once when none is asked for.
    void EditerDocuments();
    // "Editer" of the refunds page: the refund letters.
    void EditerRemboursements();
    // The grids' pop-up prints: the debtors not collected; the debtors to collect, all or only those
    // whose amount differs from their schedule.
    void ImprimerNonPreleves();
    void ImprimerAPrelever(bool differences);

    QComboBox* cbEtablissement;
    QComboBox* cbEcheance;
    QLabel* lbType;
    QTableWidget* sgNonPreleves;
    QTableWidget* sgAPrelever;
    QDateEdit* dtReglement;
    QLabel* lbPresentation;
    QCheckBox* cbBordereau;
    QCheckBox* cbRapport;
    QCheckBox* cbLettres;
    QPushButton* btEditer;
    QAction* ActionImprimerNonPreleves;
    QAction* ActionImprimerTout;
    QAction* ActionImprimerDifferences;
    QPushButton* btEditerRemboursements;
    QLineEdit* edDossier;
    QLabel* lbResultat;
    // The first page's reminder of an adjustment run (hidden otherwise).
    QFrame* pnCreances;
    QLabel* lbAffectation;
    QProgressBar* pbAffectation;
    // Pages 8 and 9: the dates and the folder, or "AUCUN PRELEVEMENT A EFFECTUER : ...".
    QLabel *lbValidation, *lbCompteRendu;
    // The run's establishment, due date and kind on every page but the first.
    std::vector<QLabel*> lbEntetes;

  protected:
    void ChangementPage(int page) override;
    bool ControlePage(int page) override;
    void Executer() override;

  private:
    TdmMain& main_;
    run::TdmAssistPrelevement dm_;
    std::vector<run::EtablissementRun> etablissements_;
    std::optional<run::EcheanceRun> echeance_;
    QString flague_;
    sepa::PlanPrelevement plan_;
    bool reussi_ = false;
    bool reprise_ = false;
    QString codeReprise_;
    QDate echeanceReprise_;
    QLabel* lbTitreDebut_ = nullptr;
    QString codeChoisi() const;
    void liberer();
    void preparer();
    void remplirGrilles();
    QString texteDebiteur(const run::TLigneDebiteur& l) const;
    QString texteResume() const;
    QString genreRun() const;
};

}  // namespace qor::ledrin::direct_debits::ui
