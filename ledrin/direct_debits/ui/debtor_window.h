#pragma once
// The debtor form (TfrmDetailDebiteur) in creation, modification and view, with its tabs "Général",
// "Elèves", "Opérations" and "Mandat", and the read-only history of the debtor's mandates
// (TfrmMandatsDebiteur) with the recall of its newest version. Nothing is written before OK: the
// save is one transaction of `TdmDebiteurs::Enregistrer`.
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <functional>

#include "framework/ui/numeric_edit.h"
#include "framework/business_objects_direct_debits.h"
#include "framework/form_modes.h"
#include "framework/ui/standard_buttons.h"
#include "ledrin/direct_debits/debtors/debtor_list.h"
#include "ledrin/direct_debits/debtors/operations_report.h"

namespace qor {
class TdmMain;
namespace report {
class Report;
}
}  // namespace qor

namespace qor::ledrin::direct_debits::ui {

class TfrmDetailEleve;

// The schedule letters of these debtors of the establishment (the debtor form and the list): refused
// without a due date or when none of them has a schedule to print; once printed, the amounts and
// date recorded on them. `apercu` shows the print (the preview when unset) and says whether it went
// out.
void EditerEcheanciersDebiteurs(TdmMain& dm, const QString& etablissement, const std::vector<std::int64_t>& ids,
                                const std::function<bool(report::Report&)>& apercu, QWidget* parent);

using EtablissementDebiteur = debtors::EtablissementDebiteurs;

class TfrmDetailDebiteur : public QDialog {
    Q_OBJECT
  public:
    enum Onglet { General = 0, Eleves = 1, Operations = 2, Mandat = 3 };
    // `etablissement`: the one preselected for a new debtor.
    TfrmDetailDebiteur(TdmMain& dm, debtors::TdmDebiteurs& debiteurs, TFormAcces mode, std::int64_t debiteurId,
                       const QString& etablissement = QString(), QWidget* parent = nullptr);
    // OK's checks and save; true when the form is to close.
    bool Valider();
    // The mandate state chosen (also run when the establishment changes).
    void ChoisirEtat();
    // The pupil actions; `executeur` shows the pupil form (exec() when unset).
    void AjouterEleve();
    void ModifierEleve();
    void SupprimerEleve();
    void VoirHistorique();
    // "Suivant" of a modification from the list: `suivant` gives the list's row after a debtor (-1 for
    // none), `localiser` puts the list on a debtor. Saves, then shows the next debtor.
    void ActiverSuivant(std::function<std::int64_t(std::int64_t)> suivant, std::function<void(std::int64_t)> localiser);
    void Suivant();
    QPushButton* btSuivant;
    // Shows the schedule letters asked after a save (the preview when unset); true when printed.
    std::function<bool(report::Report&)> apercuEcheancier;
    std::function<int(TfrmDetailEleve&)> executeur;
    std::function<void(class TfrmMandatsDebiteur&)> historique;  // shows the history (exec() when unset)
    std::int64_t DebiteurId() const { return id_; }
    const debtors::TEleves& ListeEleves() const { return eleves_; }

    QComboBox* cbEtablissement;
    QLineEdit *edNumero, *edMaj, *edNom, *edPrenom;
    QTabWidget* onglets;
    QLineEdit *edAdresse1, *edAdresse2, *edCodePostal, *edVille, *edTitulaire, *edIBAN, *edBIC, *edCommentaire;
    QCheckBox* cbOkPrelevement;
    QDateEdit* dtDebut;
    QLineEdit *edDateEdition, *edMontantEdite, *edMontantActuel;
    QTableWidget* sgEleves;
    QLineEdit* edTotalPrelevement;
    TNombreCurrency *edAvancesExAnt, *edVerse, *edUtilise, *edDegage;
    QLineEdit *edTotalAvances, *edTotalCreances, *edSoldeAvances;
    QRadioButton *rbSigne, *rbMigre, *rbSansMandat;
    QDateEdit *dtSignature, *dtMigration;
    QLineEdit *edRUM, *edUtilisation;
    TBoutonOK* btOK;
    QPushButton *btPrelevements, *btEncaissements, *btRemboursements, *btCreances;
    std::function<void(class TfrmOperationsDebiteur&)> operations;  // shows the dialog (exec() when unset)
    QPushButton *btHistorique, *btAjouterEleve, *btModifierEleve, *btSupprimerEleve, *btVoirEleve;

  private:
    TdmMain& main_;
    debtors::TdmDebiteurs& dm_;
    TFormAcces mode_;
    std::int64_t id_;
    QString numero_;
    std::vector<EtablissementDebiteur> etablissements_;
    debtors::FicheDebiteur charge_;
    debtors::TMandatSEPA mandat_;
    // What the save compares: the debtor, his pupils and his mandates as this form loaded them.
    EmpreinteEnregistrement empreinte_;
    debtors::TEleves eleves_;
    TQualites qualites_;
    TCategories categories_;
    TTarifsPrelev tarifs_;
    Currency totalCreances_;
    bool chargement_ = false;
    std::function<std::int64_t(std::int64_t)> suivant_;
    std::function<void(std::int64_t)> localiser_;
    void majSuivant();
    // After a save: the question of printing the debtor's schedule, and its print.
    void proposerEcheancier(bool nouveau, Currency actuel, Currency edite);

    void afficher();
    void remplirEleves();
    void recalculer();
    void appliquerOk();
    void etablissementChoisi();
    const EtablissementDebiteur* etablissement() const;
    debtors::EtatChoisi etat() const;
    int ouvrirEleve(TfrmDetailEleve& f);
    bool refuser(const QString& texte, int onglet, QWidget* focus);
};

// The four dialogs of a debtor's operations, read-only, each with its total and its print ("Imprimer",
// Ctrl+P): "Prélèvements d'un débiteur" (genre 0, the year's), "Encaissements issus de prélèvement
// pour un débiteur" (1), "Remboursements d'un débiteur" (2, the year's) and "Créances soumises à
// prélèvement pour un débiteur" (3, those still to collect, or all with "Créances soldées").
class TfrmOperationsDebiteur : public QDialog {
    Q_OBJECT
  public:
    // Shows nothing but the message when the debtor has no such line; false then.
    static bool ShowCreateModal(TdmMain& dm, debtors::TdmDebiteurs& debiteurs, std::int64_t debiteurId, int genre,
                                const std::function<void(TfrmOperationsDebiteur&)>& montrer = {});
    TfrmOperationsDebiteur(TdmMain& dm, debtors::TdmDebiteurs& debiteurs, std::int64_t debiteurId, int genre,
                           QWidget* parent = nullptr);
    // Reads the lines again (the receivables as "Créances soldées" asks).
    void Remplir();
    bool Vide() const;
    void Imprimer();
    // Shows the print (the preview when not set); tests read it.
    std::function<void(report::Report&)> apercu;
    QTableWidget* grille;
    QLineEdit* edTotal;
    QCheckBox *cbOkPrelevement, *cbSoldees;
    QAction* ActionImprimer;

  private:
    TdmMain& main_;
    std::int64_t id_;
    int genre_;
    debtors::FicheDebiteur debiteur_;
    QString patronyme_;
    std::vector<debtors::LigneOperation> operations_;
    std::vector<debtors::LigneEncaissementDebiteur> encaissements_;
    std::vector<debtors::LigneCreanceDebiteur> creances_;
};

class TfrmMandatsDebiteur : public QDialog {
    Q_OBJECT
  public:
    // Shows nothing and returns false when the debtor has no history (the message said so).
    static bool ShowCreateModal(debtors::TdmDebiteurs& dm, std::int64_t debiteurId, bool lectureSeule,
                                const std::function<void(TfrmMandatsDebiteur&)>& montrer = {});
    TfrmMandatsDebiteur(debtors::TdmDebiteurs& dm, std::int64_t debiteurId, bool lectureSeule, QWidget* parent = nullptr);
    void Remplir();
    // Whether "Rappeler" is offered and enabled on `ligne`.
    bool RappelVisible(int ligne) const;
    bool RappelPossible(int ligne) const;
    void Rappeler(int ligne);
    // "Imprimer" (Ctrl+P, shown on a row): the debtor's mandates' history.
    void Imprimer();
    QAction* ActionImprimer;
    // Shows the print (the preview when not set); tests read it.
    std::function<void(report::Report&)> apercu;
    int Lignes() const { return static_cast<int>(versions_.size()); }

    QLineEdit* edDebiteur;
    QTableWidget* grille;

  private:
    debtors::TdmDebiteurs& dm_;
    std::int64_t id_;
    bool lectureSeule_;
    std::vector<debtors::TMandatSEPA> versions_;
    bool actifUtilise_ = false;
};

}  // namespace qor::ledrin::direct_debits::ui
