#pragma once
// The reception wizard of receivables: the kind, the establishment (external revenues, invoices for
// services) or the pupil set's folder, the orders picked in a grid (revenue and reversal orders), the
// existing receivables and the overpayments met, the confirmation and the outcome. Reading, checking
// and recording are the data module's; nothing is written before "Terminer".
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <functional>
#include <memory>

namespace qor::report {
class Report;
}

#include "framework/ui/wizard_window.h"
#include "ledrin/receivables/reception/receivable_reception.h"

namespace qor::ledrin::receivables_reception {

class TfrmAssistReceptionCreances : public TfrmModeleAssistant {
    Q_OBJECT
  public:
    // Pages in order. The four report pages (the receivables existing already, those on other
    // financial elements, the state of the external revenues' receivables, the overpayments) show
    // only when what they print exists, each keeping Suivant until its report was printed.
    enum Page {
        PageGenre,
        PageEtablissement,
        PageDossier,
        PageLecture,
        PageOrdres,
        PageExistantes,
        PageAutres,
        PageEtat,
        PageTropPercus,
        PageTerminer,
        PageFin
    };

    explicit TfrmAssistReceptionCreances(QWidget* owner = nullptr);
    ~TfrmAssistReceptionCreances() override;

    TdmAssistRecepCreance& DataModule() { return *dm_; }
    // The establishments offered (lines identifier " - " name, those that take receipts) and the
    // receipt letters of the user's establishments; the user's list by default.
    void ChoisirEtablissements(QStringList lignes, std::map<QString, QString> lettres);
    int Genre() const { return genre_; }
    // The order grid: toggles a row, or sets every row.
    void BasculerOrdre(int ligne);
    void SelectionnerTout(bool selection);
    // Every row of the current row's slip (and establishment), or of its establishment.
    void SelectionnerBordereau(bool selection);
    void SelectionnerEtablissement(bool selection);
    // The grid's popup menu: "Sélectionner un ordre", the slip's and the establishment's pairs, then
    // "Tout sélectionner" and "Tout désélectionner".
    QList<QAction*> ActionsSelection() const { return actionsSelection_; }
    // The prints: mode 0 the receivables to receive, 1 those already existing, 2 on other accounts.
    void ImprimerCreances(int mode);
    void ImprimerTropPercus();
    // External revenues: the state of the existing receivables that carry a litigation letter.
    void ImprimerEtatCreances();
    // Shows a report's preview; true when the user printed it from there (tests replace it).
    using Apercu = std::function<bool(report::Report&)>;
    void SetApercu(Apercu f) { apercu_ = std::move(f); }

    QRadioButton* rbGenres[5];
    QComboBox* cbEtablissement;
    QLineEdit* edDossierTransfert;
    QPushButton* btParcourir;
    QLabel* lbLecture;
    QPushButton* btVisualiser;
    QPushButton* btExisteDeja;
    QPushButton* btAutresElements;
    QPushButton* btTropPercus;
    QPushButton* btEtatCreances;
    QTableWidget* grOrdres;
    QLabel* lbExistantes;
    QLabel* lbAutres;
    QLabel* lbEtat;
    QLabel* lbTropPercus;
    QLabel* lbTerminer;
    QLabel* lbResultat1;
    QLabel* lbResultat2;

  protected:
    void ChangementPage(int page) override;
    bool ControlePage(int page) override;
    void Executer() override;

  private:
    QList<QAction*> actionsSelection_;
    std::unique_ptr<TdmAssistRecepCreance> dm_;
    int genre_ = Eleves;
    QString numeroLot_;
    QStringList lignesEtab_;
    Apercu apercu_;
    // What the checks page found, and which of its reports the user printed: Suivant waits for
    // every report of what was found to be printed (a preview alone is not enough).
    bool besoinExistantes_ = false, besoinAutres_ = false, besoinTropPercus_ = false, besoinEtat_ = false;
    bool existantesImprimees_ = false, autresImprimees_ = false, tropPercusImprimes_ = false, etatImprime_ = false;
    int pagePrecedente_ = PageGenre;
    void majSuivantControles();
    // What the recording will meet, read once the orders are picked (the pages of the reports follow).
    void verifier();
    // The report page's need; an unneeded page is passed in the direction of travel.
    bool besoin(int page) const;
    bool apercu(report::Report& etat);

    void visibilite();
    void remplirGrille();
    void afficherSelection();
    QString etablissementChoisi() const { return cbEtablissement->currentText().left(8).trimmed(); }
};

void RegisterReceptionWindows();

}  // namespace qor::ledrin::receivables_reception
