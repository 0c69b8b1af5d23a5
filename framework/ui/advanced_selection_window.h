#pragma once
// The advanced-selection dialog: the user edits up to five conditions of a list window (a criterion
// of the window's list, an operator, one or two values), and saves, opens or deletes named sets of
// conditions. The conditions belong to the calling window; the dialog edits them in place and gives
// back the ones it received when it is cancelled.
#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <memory>

#include "framework/advanced_selection.h"
#include "framework/message_dialog.h"

namespace qor {

class TNombreCurrency;

// "Enregistrer la sélection avancée": asks the name a selection is saved under.
class TfrmSauvAdage : public QDialog {
    Q_OBJECT
  public:
    explicit TfrmSauvAdage(QWidget* parent = nullptr);
    QString Nom() const { return edNom->text().trimmed(); }
    void SetNom(const QString& nom) { edNom->setText(nom); }

    QLineEdit* edNom;
    QPushButton* btOk;
    QPushButton* btAnnuler;
    QPushButton* btAide;
};

class TfrmAdage : public QDialog {
    Q_OBJECT
  public:
    TfrmAdage(QWidget* parent, const QString& caption, const OperateurList& operateurs,
              const CritereList& criteres, ConditionList& conditions, TdmSelectionsAvancees& module,
              const QString& gestion, const QString& nom);

    // The name of the saved selection the conditions match, empty when they match none.
    const QString& NomCourant() const { return nom_; }
    bool Editing() const { return editing_; }

    // Editing area.
    void OuvrirEdition(bool ajout);
    void FermerEdition();
    void ChoisirCritere(int index);
    void ChoisirOperateur(int numero);
    // Area OK: check, store, close the area. Appliquer: check, store, keep the area open for the
    // next condition (the fifth closes it). False when the check refused the values.
    bool ValiderEdition();
    bool AppliquerEdition();
    // Grid pop-up.
    void AjouterCondition();
    void ModifierCondition();
    void SupprimerCondition();
    void SupprimerToutesConditions();
    // Saved selections.
    void EnregistrerSelection();
    void OuvrirSelection(const QString& nom);
    void SupprimerSelection(const QString& nom);

    // Grid.
    QTableWidget* grille;
    QAction* actAjouter;
    QAction* actModifier;
    QAction* actSupprimer;
    QAction* actSupprimerTout;
    // Saved-selection menus.
    QMenuBar* menu;
    QAction* actEnregistrer;
    QMenu* mnOuvrir;
    QMenu* mnSupprimer;
    // Editing area.
    QGroupBox* gbEdition;
    QGroupBox* gbCriteres;
    QButtonGroup* rgCriteres;
    QGroupBox* gbOperateurs;
    QButtonGroup* rgOperateurs;
    QLabel* lbValeur1;
    QLabel* lbEt;
    QComboBox* cbValeur1;
    QComboBox* cbValeur2;
    QDateEdit* dtValeur1;
    QDateEdit* dtValeur2;
    TNombreCurrency* edMontant1;
    TNombreCurrency* edMontant2;
    QSpinBox* seEntier1;
    QSpinBox* seEntier2;
    QPushButton* btOkEdition;
    QPushButton* btAppliquer;
    QPushButton* btAnnulerEdition;
    QPushButton* btAideEdition;
    // The dialog's own buttons.
    QPushButton* btOk;
    QPushButton* btAnnuler;
    QPushButton* btAide;

    int HelpContext() const { return helpContext_; }

  public slots:
    // Cancel and any other way out but OK give back the conditions and the name received.
    void reject() override;

  protected:
    // Asks the name to save under (pre-filled); false when the user cancels.
    virtual bool DemanderNom(QString& nom);
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    const OperateurList& operateurs_;
    const CritereList& criteres_;
    ConditionList& conditions_;
    TdmSelectionsAvancees& module_;
    QString gestion_;
    QString nom_;
    QString captionBase_;
    ConditionList conditionsRecues_;
    QString nomRecu_;
    bool editing_ = false;
    bool ajout_ = false;
    int ligneEditee_ = -1;
    int helpContext_ = 950;
    std::vector<ValeurListe> valeurs_;  // the value list of the chosen criterion
    std::vector<QRadioButton*> boutonsOperateurs_;

    void construireMenus();
    void remplirGrille();
    void ecrireLigne(int row);
    void majCaption();
    void majBoutons();
    void majActions();
    void cacherValeurs();
    int critereChoisi() const;
    int operateurChoisi() const;
    QWidget* controleValeur(int n) const;
    bool controler();
    void stocker();
    void remettreValeur(QComboBox* combo, const QString& valeur, int index);
    void montantQuitte(TNombreCurrency* edit);
};

// Edits the conditions in a dialog of class T (TfrmAdage or a heir); the modal result. On OK the
// conditions are the edited ones and `nom` the saved selection they match (or empty); on cancel both
// are as they were.
template <class T = TfrmAdage>
int SelectionAvancee(const QString& caption, const OperateurList& operateurs, const CritereList& criteres,
                     ConditionList& conditions, TdmSelectionsAvancees& module, const QString& gestion,
                     QString& nom) {
    auto dialog =
        std::make_unique<T>(nullptr, caption, operateurs, criteres, conditions, module, gestion, nom);
    const int result = dialog->exec();
    nom = dialog->NomCourant();
    return result;
}

}  // namespace qor
