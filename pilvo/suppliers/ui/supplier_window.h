#pragma once
// The supplier dialog (create, modify, view one supplier: identity, address, bank details, payees and
// what the current establishment records), the payee dialog it opens from its "Tiers" page, and the
// small list of the suppliers or payees already using a bank account being typed. The dialogs work
// on the supplier data module and its payee cache; nothing reaches the base before the supplier's
// OK, which writes the supplier and his payees in the editing transaction.
#include <functional>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <memory>

#include "framework/ui/detail_window.h"
#include "pilvo/suppliers/suppliers.h"

namespace qor {
class DatasetTableModel;
}

namespace qor::pilvo::suppliers {

// The bank details group shared by the two dialogs: mode, RIB, IBAN, BIC, domiciliation and the
// hidden SEPA box, laid out by the selected mode's classification.
struct TGroupeBanque {
    QGroupBox* gbRIB = nullptr;
    QLabel* lbMode = nullptr;
    QComboBox* cbModePaiement = nullptr;
    QCheckBox* cbSEPA = nullptr;
    QLabel* lbRib = nullptr;
    QLineEdit* edRib = nullptr;
    QLabel* lbIban = nullptr;
    QLineEdit* edIban = nullptr;
    QLabel* lbBic = nullptr;
    QLineEdit* edBic = nullptr;
    QLabel* lbDomiciliation = nullptr;
    QLineEdit* edDomiciliation = nullptr;

    void Creer(QWidget* parent, const QString& libelleMode);
    void RemplirModes(const TabModesPaiement& modes);
    // -1 when no mode line (or the empty first one) is selected.
    int ModeId() const;
    // A mode typed that matches no line.
    bool ModeIncorrect() const;
    bool ModeSaisi() const;
    void SelectionnerMode(int id);
    // Selects the first line whose code (before "-") or whole text equals what was typed.
    void AppliquerSaisieMode();
    void Disposer(const TdmFournisseurs& dm);
    void ViderCoordonnees();
    QString Rib() const;
    QString Iban() const;
    QString Bic() const { return edBic->text().trimmed(); }
    void SetRib(const QString& rib, QChar codeMetropole, bool masqueFrancais);
    void SetIban(const QString& iban);
    // Leaving the IBAN with SEPA on: the RIB derived from it.
    void DeriverRib(const TdmFournisseurs& dm);
};

class TfrmFournisseursDeMemeRib : public QDialog {
    Q_OBJECT
  public:
    TfrmFournisseursDeMemeRib(db::Query& query, QChar genre, const QString& libelle, const QString& compte,
                              QWidget* owner = nullptr);
    ~TfrmFournisseursDeMemeRib() override;
    QLabel* Label1;
    QLineEdit* edRib;
    QTableView* DBGrid1;
    QPushButton* btAnnuler;
    QPushButton* btIgnorer;

  private:
    std::unique_ptr<DatasetTableModel> model_;
};

// Cancel (2) or Ignore (5); the matching query of the data module must be open.
// The dialog's help: its Help button and F1 open the context `contexte` gives at that moment.
void BrancherAide(QDialog& dialogue, QPushButton* aide, std::function<int()> contexte);

int ShowModalMemeCompte(TdmFournisseurs& dm, QChar genre, const QString& libelle, const QString& compte,
                        QWidget* owner = nullptr);

class TfrmDetailTiers : public TfrmModeleDetail {
    Q_OBJECT
  public:
    TfrmDetailTiers(TdmFournisseurs& dm, QWidget* owner = nullptr);
    // mode 0 addition, 1 modification, 2 view; the cache changes only on OK (result 1).
    static int ShowCreateModal(TdmFournisseurs& dm, int mode, std::int64_t tiersId, const QString& nomFournisseur,
                               const QString& compteFournisseur, bool sepaFournisseur, QWidget* owner = nullptr);
    void Preparer(int mode, std::int64_t tiersId, const QString& nomFournisseur, const QString& compteFournisseur,
                  bool sepaFournisseur);
    bool ControlerTiers();
    bool AjouterTiers();
    bool ModifierTiers();
    void Valider();

    QGroupBox* gbTiers;
    QComboBox* cbRaison;
    QLineEdit* edVille;
    TGroupeBanque banque;
    QPushButton* btOK;
    QPushButton* btAnnuler;
    QPushButton* btFermer;

  private:
    void charger(const TTypeTiers& e);
    void nomChange();
    TdmFournisseurs& dm_;
    int mode_ = 0;
    std::int64_t tiersId_ = -1;
    QString nomFournisseur_, compteFournisseur_;
    bool sepaFournisseur_ = false;
};

class TPanelFournisseur;

// The card of the supplier a panel shows (mode 0 a new one, 1 modification, 2 view), opened by the
// panel's "Détail" button in every window that has one. The name is looked up without what the panel
// shows after ": ". After a save the panel reads its list again and stays on the card's supplier;
// true then.
bool OuvrirFicheFournisseur(TdmFournisseurs& dm, TPanelFournisseur& panneau, int mode, QWidget* owner);

class TfrmDetailFournisseur : public TfrmModeleDetail {
    Q_OBJECT
  public:
    TfrmDetailFournisseur(TdmFournisseurs& dm, QWidget* owner = nullptr);
    ~TfrmDetailFournisseur() override;

    // mode 0 creation, 1 modification, 2 view. Returns 1 when a supplier was saved; 0 without showing
    // the dialog when the supplier of the code cannot be found. `code` receives the dialog's code.
    // In view mode the navigator moves along the data module's supplier list (unless locked), or,
    // when `parcours` is given, along the rows of the window that opened it: `parcours` moves that
    // window's current row (0 first, 1 previous, 2 next, 3 last) and answers the row's code.
    using Parcours = std::function<QString(int sens)>;
    static int ShowCreateModal(TdmFournisseurs& dm, int mode, QString& code, const QString& nom,
                               QWidget* owner = nullptr, bool navigateurBloque = false, Parcours parcours = {});
    void SetParcours(Parcours parcours) { parcours_ = std::move(parcours); }
    // Prepares the dialog; false (after the warning) when the supplier cannot be found.
    bool Preparer(int mode, const QString& code, const QString& nom, bool navigateurBloque = false);
    // View mode: 0 first, 1 previous, 2 next, 3 last supplier of the list, then shows it.
    void Naviguer(int sens);
    // The OK step: the checks and the writes; true when the supplier was saved.
    bool Enregistrer();
    void Annuler();
    QString CodeCourant() const { return code_; }
    void RemplirTiers();
    void ActionsTiers();
    void AjouterTiers();
    void ModifierTiersCourant();
    void SupprimerTiersCourant();
    void VisualiserTiersCourant();

    QLineEdit* edNoFournisseur;
    QLineEdit* edRaison;
    QCheckBox* cbDemat;
    QLineEdit* edIdentifiant;
    QTabWidget* pcDetailFrs;
    QWidget* tsGeneral;
    QWidget* tsTiers;
    QWidget* tsEtablissement;
    QGroupBox* gbAdresse;
    QLineEdit* edAdresse1;
    QLineEdit* edAdresse2;
    QLineEdit* edCodePostal;
    QLineEdit* edVille;
    QLineEdit* edTelephone;
    QLineEdit* edFax;
    QLineEdit* edEMail;
    QGroupBox* gbAlimentaire;
    QLineEdit* edDateMaj;
    QLineEdit* edDateMandat;
    QCheckBox* cbAlimentaire;
    TGroupeBanque banque;
    QGroupBox* gbContact;
    QLineEdit* edContact;
    QLineEdit* edCommentaire;
    QTableWidget* sgTiers;
    QAction* ActionAjouter;
    QAction* ActionModifier;
    QAction* ActionSupprimer;
    QAction* ActionVisualiser;
    QLineEdit* edEngCours;
    QLineEdit* edEngExercice;
    QLineEdit* edLiqCours;
    QLineEdit* edLiqExercice;
    QLineEdit* edReferenceClt;
    QGroupBox* gbSeuil;
    QCheckBox* cbSoumis;
    QRadioButton* rbStandard;
    QRadioButton* rbExceptionnel;
    QLineEdit* edSupplement;
    QPushButton* btOK;
    QPushButton* btAnnuler;
    QPushButton* btFermer;
    QWidget* DBNavigator;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    Parcours parcours_;
    void charger();
    void viderChamps();
    bool ajouterFournisseur();
    bool modifierFournisseur();
    bool controlesBancaires(bool creation, std::int64_t idExclu);
    TFournisseur saisie() const;
    QString compteFournisseur() const;
    std::int64_t tiersCourant() const;
    void refuser(QWidget* champ, const QString& texte, int type = 0);

    TdmFournisseurs& dm_;
    int mode_ = 0;
    std::int64_t id_ = 0;
    QString code_;
    TFournisseur charge_;
    int modeCharge_ = -1;
    bool nomModifiable_ = true;
    bool ribOk_ = false;
    bool ibanOk_ = false;
};

}  // namespace qor::pilvo::suppliers
