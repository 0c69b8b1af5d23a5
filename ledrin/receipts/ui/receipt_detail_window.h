#pragma once
// The receipt entry window (TfrmDetailEncaissement) and its line window (TfrmDetailLigneEncaissement):
// the header typed by the user, the lines edited in memory, and one save in one transaction through
// TdmEncaissements. No SQL here.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <functional>
#include <optional>
#include <vector>

#include "ledrin/receipts/pour_ordre.h"
#include "ledrin/receipts/receipt_lines.h"
#include "ledrin/receipts/receipts.h"

namespace qor {
class TAbandonSaisie;
class TNombreCurrency;
class TExpandPanel;
}

namespace qor::ledrin::receipts {

// One line, with or without a receivable; `resteADistribuer`: the document's amount minus its lines.
// `memoire`: the values the document's data module remembers for the next line (none: nothing
// proposed). In creation, a line validated by "Appliquer" or OK goes to the parent at once through
// the `SurAjout` handler and "Appliquer" keeps the window open for the next one.
class TfrmDetailLigneEncaissement : public QDialog {
    Q_OBJECT
  public:
    TfrmDetailLigneEncaissement(TdmMain& dm, const SessionContext& ctx, const EditionLignes& edition,
                                const LigneEncaissement* ligne, const QString& etablissementId, std::int64_t compteId,
                                Currency resteADistribuer, bool documentStocke, QWidget* parent = nullptr,
                                bool pourOrdre = false, MemoireLigne* memoire = nullptr);
    // The amount check and the line's checks; the record in `Ligne()` when true.
    bool Valider();
    const LigneEncaissement& Ligne() const { return ligne_; }
    void SurAjout(std::function<void(const LigneEncaissement&)> f) { surAjout_ = std::move(f); }
    // "Appliquer": the line validated, handed to the parent and the window made ready for the next.
    bool Appliquer();
    Currency ResteADistribuer() const { return reste_; }
    // The receivable chosen in the number combo, the reference combo or the grid (-1: none), as an
    // index of the grid's rows.
    int CreanceChoisie() const { return courante_; }
    void ChoisirCreance(int index);
    // View: every control disabled, only "Fermer" left.
    void Visualisation();

    QRadioButton* rbAvecCreance;
    QRadioButton* rbSansCreance;
    QGroupBox* grpCreance;
    QComboBox* cbCreance;            // numbers, sorted
    QComboBox* cbReferenceCreance;   // references
    TNombreCurrency* nbcResteARealiser;
    QLineEdit* edTrimestre;
    QLabel* lbPrelevement;
    TExpandPanel* pnlCreances;
    QTableWidget* grdCreances;
    QComboBox* cbCompte;
    QLineEdit* edReference;
    TNombreCurrency* nbcMontant;
    QCheckBox* chkRecetteExterne;
    QPushButton* btAppliquer;
    QPushButton* btOK;
    QPushButton* btAnnuler;

  private:
    TdmMain& main_;
    TdmLignesEncaissement dm_;
    const EditionLignes& edition_;
    QString etablissementId_;
    std::vector<CreanceOfferte> creances_;
    std::vector<ElementListe> comptes_;
    LigneEncaissement ligne_;
    const LigneEncaissement* editee_;
    std::int64_t compteId_;
    Currency reste_;
    bool stocke_;
    bool pourOrdre_;
    MemoireLigne* memoire_;
    std::function<void(const LigneEncaissement&)> surAjout_;
    int courante_ = -1;
    bool synchro_ = false;
    void chargerCreances();
    void basculer();
    void effacerCreance();
    bool valider(bool appliquer);
};

class TfrmDetailEncaissement : public QDialog {
    Q_OBJECT
  public:
    // `id` 0: a new receipt; `lecture`: view only.
    TfrmDetailEncaissement(TdmEncaissements& dm, std::int64_t id, bool lecture, const QStringList& etablissements,
                           QWidget* parent = nullptr);
    bool Pret() const { return pret_; }
    // Saves; the refusal shown, false when nothing was saved.
    bool Enregistrer();
    // The receipt saved last by this window (0 when none was).
    std::int64_t DernierEnregistre() const { return dernier_; }
    EditionLignes& Lignes() { return edition_; }
    void AfficherLignes();
    // Leaving the branch (town) box with a label no branch (town) has: question 255 (256), then
    // the branch (town) dialog; false when refused or abandoned.
    bool AgenceQuittee();
    bool VilleQuittee();
    // For a receipt "A éditer" with a drawer and a payment account: the branch and town of the
    // drawer's latest such receipt (both cleared when there is none).
    void ProposerAgenceVille();
    // Line `r` shown in the line window, every control disabled (347 on a cancelled receivable);
    // false when it was not shown.
    bool VisualiserLigne(int r);
    // Line `r` changed through the line window (302 on a cancelled receivable) or removed after
    // question 257 (258); false when nothing changed.
    bool ModifierLigne(int r);
    bool SupprimerLigne(int r);

    TNombreCurrency* nbcMontant;
    QComboBox* cbTireur;
    QComboBox* cbEtablissement;
    QComboBox* cbComptePaiement;
    QCheckBox* chkAEditer;
    QComboBox* cbAgence;
    QComboBox* cbVille;
    QLineEdit* edCheque;
    QGroupBox* grpLignes;
    QTableWidget* lvLignes;
    QLineEdit* edTotal;  // the lines' total, read-only
    QPushButton* btAjouter;
    QPushButton* btModifier;
    QPushButton* btSupprimer;
    QPushButton* btVisualiser;
    QPushButton* btOK;
    // Creation only: saves and clears the entry for the next receipt, the window staying open.
    QPushButton* btAppliquer;
    QLineEdit* edNumero;  // the receipt's number, read-only
    // Closing (the close box, Escape, "Annuler") with a typed receipt not saved asks first.
    void reject() override;
    // What the user typed and has not saved (null in view).
    TAbandonSaisie* Abandon() const { return abandon_; }

  private:
    bool creancePlusRecente(std::size_t index);
    TdmEncaissements& dm_;
    std::int64_t id_;
    std::int64_t dernier_ = 0;
    TAbandonSaisie* abandon_ = nullptr;
    bool lecture_;
    bool pret_ = true;
    bool enCreation_ = false;  // a branch or town dialog is open: leaving a box asks nothing more
    std::optional<Encaissement> charge_;
    EditionLignes edition_;
    std::vector<ElementListe> comptes_, agences_, villes_;
    void chargerComptes();
    // A branch or town typed that the list does not hold: created on the fly when the user agrees
    // (again at the save, for a box the user never left).
    bool agenceVilleSaisies();
    // The branch or town typed in `box` when no line of `liste` holds it: `question` asked, then
    // `creer` makes it through its own dialog (its id, -1 when given up) and `relire` reads the list
    // again, the box showing the one made. False when refused or given up.
    bool saisieNouvelle(QComboBox* box, std::vector<ElementListe>& liste, int question,
                        const std::function<std::int64_t(const QString&)>& creer,
                        const std::function<std::vector<ElementListe>()>& relire);
    void compteChange();
    // "A éditer": branch, town and cheque number are open only on a checked cheque-slip account
    // ("BANC", "FARPI"), cleared otherwise (unless `effacer` is false: a stored receipt loaded).
    void aEditerChange(bool effacer = true);
    // After a saved creation with "Appliquer": what the next receipt does not keep is cleared.
    void preparerSuivant();
    QString typeBordereau_;  // the payment account's slip kind, empty when none
    // While the branch or the town box has the focus, Enter saves nothing (no default button).
    bool eventFilter(QObject* objet, QEvent* e) override;
    void activerActionsLignes();
    std::int64_t choisi(const QComboBox* c, const std::vector<ElementListe>& l) const;
};

// A pour ordre receipt: its origin account and its lines, saved through TdmEncaissementsPourOrdre.
class TfrmDetailEncaissementPourOrdre : public QDialog {
    Q_OBJECT
  public:
    TfrmDetailEncaissementPourOrdre(TdmEncaissementsPourOrdre& dm, std::int64_t id, bool lecture, QWidget* parent = nullptr);
    bool Pret() const { return pret_; }
    // 259 asked; the refusal shown; false when nothing was saved. A receipt validated meanwhile (276)
    // closes the dialog, one gone meanwhile (281) leaves it open.
    bool Enregistrer();
    EditionLignes& Lignes() { return edition_; }
    void AfficherLignes();

    // Line `r` changed through the line window (302 on a cancelled receivable) or removed after
    // question 257 (258); false when nothing changed.
    bool ModifierLigne(int r);
    bool SupprimerLigne(int r);
    // Line `r` shown with every control disabled (347 on a cancelled receivable); false when not shown.
    bool VisualiserLigne(int r);
    // A line added through the line window.
    void AjouterLigne();
    // A double click or Enter on the lines: in modification the selected line changed, or a line
    // added when none is selected; in view the selected line shown. Nothing on an empty list.
    void LignesActivees();
    // The selected line, -1 when none.
    int LigneChoisie() const;

    QComboBox* cbCompte;
    QGroupBox* grpLignes;
    QTableWidget* lvLignes;
    QLineEdit* edTotal;
    QAction* actAjouter = nullptr;
    QAction* actModifier = nullptr;
    QAction* actSupprimer = nullptr;
    QAction* actVisualiser = nullptr;
    QPushButton* btAjouter;
    QPushButton* btModifier;
    QPushButton* btSupprimer;
    QPushButton* btVisualiser;
    QPushButton* btOK;

  protected:
    bool eventFilter(QObject* objet, QEvent* e) override;

  private:
    TdmEncaissementsPourOrdre& dm_;
    bool pret_ = true;
    bool lecture_ = false;
    void activerActionsLignes();
    EncaissementPourOrdre charge_;
    EditionLignes edition_;
    std::vector<ElementListe> comptes_;
    std::int64_t compte() const;
};

}  // namespace qor::ledrin::receipts
