#pragma once
// The corrections' windows: the pending reversements and re-imputations lists (each over a
// PagedQuery of its data module) with their entry dialogs and prints, and the main menu's
// "Validation des réimputations budgétaires". Every handler checks the window's level again before it
// writes; every save is one call of the data module, which re-checks at the base what the dialog
// showed.
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QSpinBox>
#include <QTableWidget>
#include <memory>

#include "framework/ui/list_window.h"
#include "framework/ui/numeric_edit.h"
#include "pilvo/budget/ui/budget_line_picker.h"
#include "pilvo/budget/ui/imputation_frame.h"
#include "pilvo/corrections/reimputations/reimputations.h"
#include "pilvo/corrections/reversements/reversements.h"
#include "platform/db/paged_query.h"

namespace qor::pilvo {
struct ValidationReimputations;
}
namespace qor::pilvo::suppliers {
class TPanelFournisseurDF;
}
namespace qor::pilvo::market {
class TPanelMarche;
}

namespace qor::pilvo::corrections {

// The session user's service, domain and activity restrictions.
revenues::TRestrictionsUtilisateur RestrictionsSession(TdmMain& dm);

class TfrmDetailReversement : public QDialog {
    Q_OBJECT
  public:
    // Mode 0 create, 1 modify, 2 view `lue`.
    TfrmDetailReversement(reversements::TdmReversements& dm, int mode, const reversements::TReversementLu& lue,
                          QWidget* owner = nullptr);
    // 1 when saved, 2 otherwise (not loaded, cancelled).
    static int ShowCreateModal(reversements::TdmReversements& dm, int mode, const reversements::TReversementLu& lue,
                               QWidget* owner = nullptr);

    QRadioButton *rbAvecMandat, *rbSansMandat, *rbStock, *rbRabais;
    QWidget* pnMandat;         // the mandated line: slip, mandate, liquidation line, "A reverser"
    QGroupBox* rgSansMandat;  // "Reversement sans mandat préalable": the kind of refund
    QComboBox *cbBordereaux, *cbMandats, *cbLiquidations;
    // The supplier: code and name, "Détail", the read-only "Dématérialise" box.
    suppliers::TPanelFournisseurDF* pnFournisseur;
    // The budget line: service, domain, activity and account with the grid of budgeted and available
    // amounts; without mandate it offers only what the kind of refund allows.
    budget::TRCBCImputationsDBE2* RCBCImp;
    QLabel* stMontantAReverser;
    TNombreCurrency* edMontant;
    QLineEdit *edReference, *edCommentaires, *EdDemat;
    QSpinBox* sePieces;
    QTableWidget* twMarche;  // the market split: heading, procedure, forecast flag, bound, amount (read only)
    // "Marché", ticked for a line with a split, and "Détail ..." that opens it in "Affectation à la
    // nomenclature des marchés".
    market::TPanelMarche* pnMarche;
    QPushButton *btOK, *btAnnuler;

    // Saves: true when saved (the dialog closes), false when it stays open (its message shown).
    bool ValiderSaisie();
    reversements::TSaisieReversement Saisie() const;
    // A domain (rebates only) or an activity typed that the picker does not hold: created on the fly
    // when the kind's rules allow it (a subdivision of a predefined activity, never of "0CAP-" or
    // "0PAR-", never a State activity "1...") and chosen; its refusal told.
    void CreerDomaine(const QString& code);
    void CreerActivite(const QString& code);
    // The market split of the liquidation line in its dialog: refused for an amount not strictly
    // positive; only shown when the amount fills it by itself or in view, else its amounts only.
    void AffecterMarche();
    // A supplier's name typed that no supplier has: his creation offered to a user who may create one.
    void FournisseurInconnu();

  private:
    reversements::TdmReversements& dm_;
    int mode_;
    bool ligneAffichee_ = true;
    bool droitFournisseurs() const;
    void ouvrirFournisseur(int mode);
    reversements::TReversementLu lue_;
    reversements::TSplit marche_;
    Currency offert_;
    // Without mandate: the budget lines the grid may show, and the domains, activities and (rebates)
    // account references the kind allows.
    QStringList lignesAutorisees_;
    QSet<qlonglong> domaines_, activites_, comptes_;
    int sorte() const;
    void configurerPicker(bool sansMandat);
    void afficherImputation();
    void genre();
    void sansMandat();
    void bordereau();
    void mandat();
    void liquidation();
    void afficherMarche();
    bool charger();
};

class TfrmVisuReversements : public TfrmModeleVisu {
    Q_OBJECT
  public:
    explicit TfrmVisuReversements(QWidget* parent = nullptr);
    ~TfrmVisuReversements() override;
    reversements::TdmReversements& Module() { return *dm_; }
    QLineEdit* edRecherche;

  protected:
    void RefreshData() override;
    void Add() override;
    void Modify() override;
    void View() override;
    void Delete() override;
    void Print() override;
    void dsGrilleVisuDataChange() override;

  private:
    std::unique_ptr<reversements::TdmReversements> dm_;
    db::PagedQuery tqGrilleVisu_;
    QString valeur() const;
    void selectionChangee();
    void detail(int mode);
};

class TfrmDetailReimputation : public QDialog {
    Q_OBJECT
  public:
    TfrmDetailReimputation(reimputations::TdmReimputations& dm, int mode, const reimputations::TReimputationListee& listee,
                           QWidget* owner = nullptr);
    static int ShowCreateModal(reimputations::TdmReimputations& dm, int mode, const reimputations::TReimputationListee& listee,
                               QWidget* owner = nullptr);

    QRadioButton *rbMandat, *rbRecette;
    QComboBox *cbBordereaux, *cbPieces, *cbLignes;  // slip, mandate or order, liquidation or revenue line
    QLabel *lbPiece, *lbLigne;                      // "Mandat" / "Ordre", "Liquidation" / "Recette"
    QLabel* lbMontant;
    QLabel* lbTiers;     // "Fournisseur" or "Débiteur"
    QLineEdit* edTiers;  // the supplier or the debtor
    // The receiving lines (service, domain, activity, account, amount, available) entered through the
    // budget-line picker's entry window.
    budget::TRCBCImputationsDBE2* PanelReImp;
    budget::TCadreImputation* CadreImputation;
    QPushButton *btOK, *btAnnuler;

    bool ValiderSaisie();
    // The picker's validation of one receiving line (its refusal told): true lets the frame store it.
    bool ControlerLigne(Currency montant);
    // The frame's lines as the data module saves them.
    std::vector<reimputations::TLigneRecue> LignesRecues() const;
    // A code typed in the picker that names no domain or activity (revenue side): its creation offered.
    void CreerDomaine(const QString& code);
    void CreerActivite(const QString& code);

  private:
    reimputations::TdmReimputations& dm_;
    int mode_;
    reimputations::TReimputationListee listee_;
    std::unique_ptr<reversements::TdmReversements> rev_;
    reimputations::TLigneReimputation source_;
    Currency offert_;
    QString cle_;
    std::int64_t sourceId_ = -1;
    int type() const { return rbRecette->isChecked() ? reimputations::trRecette : reimputations::trMandat; }
    void genre();
    void bordereau();
    void piece();
    void ligneSource();
    void viderLignes();
    void configurerPicker();
    void preparerLigne(budget::TStateChange origine);
    bool externe() const;
    void majActions();
    bool charger();
};

class TfrmVisuReimputations : public TfrmModeleVisu {
    Q_OBJECT
  public:
    explicit TfrmVisuReimputations(QWidget* parent = nullptr);
    ~TfrmVisuReimputations() override;
    reimputations::TdmReimputations& Module() { return *dm_; }
    QComboBox* cbType;
    void Rafraichir() { Actualiser(); }

  protected:
    void RefreshData() override;
    void Add() override;
    void Modify() override;
    void View() override;
    void Delete() override;
    void Print() override;
    void dsGrilleVisuDataChange() override;

  private:
    std::unique_ptr<reimputations::TdmReimputations> dm_;
    db::PagedQuery tqGrilleVisu_;
    reimputations::TReimputationListee courante();
    void detail(int mode);
};

// The main menu's run: validates the budgetary re-imputations, refreshes the open lists and says
// how many it validated under which number, and which.
void ValiderReimputationsBudgetaires();
// The run's end message.
QString TexteValidationReimputations(const ValidationReimputations& fait);

// Opens the lists from ActionReversementSaisie and ActionSaisieReimputations, and runs
// ActionValidationReimputations.
void RegisterCorrectionsWindows();

}  // namespace qor::pilvo::corrections
