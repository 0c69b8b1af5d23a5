#pragma once
// "Débiteurs du prélèvement automatique" (TfrmVisuDebiteurs): the debtors of one establishment, by
// selection kind 0-9 and sort 0-2, a page at a time; it owns the debtors data module the debtor form
// works on. Each refresh first lapses the mandates unused too long, one debtor per transaction, but
// only for a user who may write: a read-only user's refresh writes nothing.
#include <functional>
#include <memory>

#include "framework/ui/list_window.h"
#include "ledrin/direct_debits/debtors/debtor_list.h"
#include "platform/db/paged_query.h"
#include "platform/report/report.h"

namespace qor::ledrin::direct_debits::ui {

class TfrmDetailDebiteur;
class TfrmImpDebiteurs;
class TfrmOperationsDebiteur;
class TfrmMandatsDebiteur;

class TfrmVisuDebiteurs : public TfrmModeleVisu {
    Q_OBJECT
  public:
    explicit TfrmVisuDebiteurs(QWidget* parent = nullptr);
    ~TfrmVisuDebiteurs() override;
    static TfrmVisuDebiteurs* ShowCreate(const QString& caption, TFormMode mode);

    // Re-reads the list (after the lapse check) and puts the row of `id` current (-1: keeps the row).
    void RefreshdataAndLocate(std::int64_t id);
    debtors::TdmDebiteurs& Debiteurs() { return *dm_; }
    // Shows the debtor form (exec() when unset); its result is the dialog's.
    std::function<int(TfrmDetailDebiteur&)> executeur;

    QComboBox* cbEtablissement;
    db::PagedQuery qrListe;

    void Add() override;
    void Delete() override;
    void Modify() override;
    void View() override;
    // "Im&primer...": the print dialog on the rows selected (or shown).
    void Print() override;
    // The search box typed into: the first value (in list order) that begins with `texte`, case
    // ignored, is chosen and shown whole, its completed part selected, and the list refreshed; none:
    // nothing is chosen and the typed text stays.
    void CompleterRecherche(const QString& texte);
    // Moves to the first row whose name begins with `texte` (case ignored); none: the row stays.
    void Atteindre(const QString& texte);
    // "Extraire Historique des Mandats...": the history of the selected (or shown) debtors.
    void ExtraireHistorique();
    // "Editer Echéancier...": the schedule letters of the selected debtors; once printed, their
    // amount and date recorded (on them only).
    void EditerEcheancier();
    // The id of the list's row after that debtor's (-1: none).
    std::int64_t IdApres(std::int64_t id);
    // The ids of the rows selected in the grid, in the grid's order of selection.
    std::vector<std::int64_t> IdsSelectionnes() const;

    // The menu "Suivi des débiteurs" besides the template's actions.
    QAction *ActionVoirPrelevements = nullptr, *ActionVoirEncaissements = nullptr, *ActionVoirRemboursements = nullptr,
            *ActionVoirCreances = nullptr, *ActionVoirHistorique = nullptr, *ActionExtraire = nullptr,
            *ActionEditerEcheancier = nullptr;
    // Hooks of the dialogs (exec() when unset) and of the extraction's file choice (the extraction
    // dialog when unset; false: cancelled).
    std::function<void(TfrmImpDebiteurs&)> impression;
    std::function<void(TfrmOperationsDebiteur&)> operations;
    std::function<void(TfrmMandatsDebiteur&)> historique;
    std::function<bool(QString& fichier, int& format)> choixFichier;
    // Shows the schedule letters (the preview when unset); true when they were printed.
    std::function<bool(report::Report&)> apercuEcheanciers;

  protected:
    void RefreshData() override { RefreshdataAndLocate(-1); }
    void dsGrilleVisuDataChange() override;

  private:
    void appliquerColonnes();
    std::unique_ptr<debtors::TdmDebiteurs> dm_;
    std::vector<debtors::EtablissementDebiteurs> etablissements_;
    bool chargement_ = true;
    QString etablissement() const;
    QString valeurRecherche() const;
    void selectionChangee();
    int ouvrir(TfrmDetailDebiteur& f);
};

// The opener of the menu action "ActionPASuiviDebiteurs".
void RegisterDebtorWindows();

}  // namespace qor::ledrin::direct_debits::ui
