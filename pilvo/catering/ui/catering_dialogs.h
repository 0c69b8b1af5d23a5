#pragma once
// The catering window's detail dialogs, each editing one line of TdmSRH's working tables (the base is
// written only when the window saves): a rationnaire revenue with one panel per shared charge, an
// other revenue, an operating charge or other expense with its distribution over domains and
// activities, and one imputation of that distribution. Their domain and activity combos filter the
// keys, create a missing code on the fly through the reference windows and test the compatibility
// of domain, activity and account. Modes: 0 add, 1 modify, 2 view, 3 add again after "Appliquer".
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <vector>

#include "framework/ui/numeric_edit.h"
#include "pilvo/catering/catering_service.h"

namespace qor::pilvo::catering {

class TModeleImputations;

// What a code combo holds: a domain or an activity (keys through the code filter, the activity rule
// for the second), or an account number (digits only).
enum class TGenreCode { Domaine, Activite, Compte };

// A code combo: editable, one item per code ("CODE - Libellé", the code as its data).
class TComboCode : public QComboBox {
    Q_OBJECT
  public:
    explicit TComboCode(TGenreCode genre, QWidget* parent = nullptr);
    void Remplir(const std::vector<TCodeLibelle>& liste);
    // The code of the item the text names (its code or its whole text), empty when none.
    QString CodeChoisi() const;
    // A text typed that names no item.
    bool EnAttente() const;
    void ChoisirCode(const QString& code);
};

// Starts the creation on the fly of the typed domain or activity (`usage` "R" or "D"): asks, creates
// through the reference windows, reloads the combo and selects the code. True when the combo then
// holds an existing code.
bool CreerALaVolee(TdmSRH& dm, TComboCode& combo, bool domaine, const QString& usage);

// The share of one charge: a rate or an amount per unit, typing in one clearing the other.
class TChgPanel : public QGroupBox {
    Q_OBJECT
  public:
    TChgPanel(const TChargeRepartie& charge, int decimales, QWidget* parent = nullptr);
    TPart Valeur() const;
    void SetValeur(const TPart& part);
    QString Libelle() const { return libelle_; }
    TNombreCurrency* edTaux;
    TNombreCurrency* edMontant;

  private:
    QString libelle_;
    int decimales_;
    bool ecriture_ = false;
};

class TfrmDetailRecRat : public QDialog {
    Q_OBJECT
  public:
    // `ligne`: the line of the working table (-1 in add mode).
    TfrmDetailRecRat(TdmSRH& dm, int mode, int ligne, QWidget* parent = nullptr);
    void InitDetail(int mode);
    bool Controler();
    void Enregistrer();
    // OK: Controler, Enregistrer, close; "Appliquer": the same, then the add-again mode.
    void btOKClick();
    void btAppliClick();
    void Recalculer();

    QComboBox* cbType;
    QLineEdit *edLibelle, *edNbRepasJour, *edNbJours, *edNombre, *edNbRepas;
    TNombreCurrency *edPrixUnit, *edMontant;
    TComboCode *cbDomaine, *cbActivite, *cbCompte;
    std::vector<TChgPanel*> panneaux;
    QPushButton *btOK, *btAppliquer, *btAnnuler;

  protected:
    void reject() override;

  private:
    TdmSRH& dm_;
    int mode_;
    int ligne_;
};

class TfrmDetailRecAut : public QDialog {
    Q_OBJECT
  public:
    TfrmDetailRecAut(TdmSRH& dm, int mode, int ligne, QWidget* parent = nullptr);
    void InitDetail(int mode);
    bool Controler();
    void Enregistrer();
    void btOKClick();
    void btAppliClick();

    QLineEdit* edLibelle;
    QRadioButton *rbOui, *rbNon;
    TNombreCurrency* edMontant;
    TComboCode *cbDomaine, *cbActivite, *cbCompte;
    QPushButton *btOK, *btAppliquer, *btAnnuler;

  private:
    TdmSRH& dm_;
    int mode_;
    int ligne_;
};

class TfrmDetailImp : public QDialog {
    Q_OBJECT
  public:
    // `ligne`: the imputation's index in TdmSRH::Imputations() (-1 in add mode).
    TfrmDetailImp(TdmSRH& dm, int mode, std::int64_t idDep, int ligne, Currency propose, QWidget* parent = nullptr);
    bool Controler();
    void Enregistrer();
    void btOKClick();
    // "Appliquer": saved, and the dialog closes asking to be opened again.
    void btAppliClick();
    bool Appliquer() const { return appliquer_; }

    TNombreCurrency* edMontant;
    TComboCode *cbDomaine, *cbActivite;
    QPushButton *btOK, *btAppliquer, *btAnnuler;

  private:
    TdmSRH& dm_;
    int mode_;
    std::int64_t idDep_;
    int ligne_;
    QString domaineInitial_, activiteInitial_;
    bool appliquer_ = false;
};

// Created once with the window and shown for each expense; its imputation changes are accepted on OK
// and cancelled otherwise.
class TfrmDetailDep : public QDialog {
    Q_OBJECT
  public:
    TfrmDetailDep(TdmSRH& dm, QWidget* parent = nullptr);
    // Initialises the dialog for line `ligne` of table `table` (DepChg or DepAut), shows it, and cancels
    // the imputation changes unless it closed with OK. Returns the modal result.
    int Afficher(TTable table, int mode, int ligne);
    void Initialiser(TTable table, int mode, int ligne);
    bool Controler();
    void Enregistrer();
    void btOKClick();
    void btAppliClick();
    void mAjouterClick();
    void mModifierClick(bool visualiser = false);
    void mSuppClick();
    void MajMenu();

    QLineEdit* edLibelle;
    TNombreCurrency* edMontant;
    QLabel* lbMontant;
    QTableView* gridImp;
    QLineEdit* edTotal;
    QAction *mAjouter, *mModifier, *mSupp, *mVisualiser;
    QPushButton *btOK, *btAppliquer, *btAnnuler;

  private:
    Currency montant() const;
    void rafraichirTotal();

    TdmSRH& dm_;
    TModeleImputations* modele_;
    TTable table_ = TTable::DepAut;
    int mode_ = 0;
    int ligne_ = -1;
    std::int64_t idDep_ = 0;
    bool verrouille_ = false;
    bool chargeRepartie_ = false;
};

// Creates, shows and frees one dialog; returns its modal result.
int OuvrirRecetteRationnaire(TdmSRH& dm, int mode, int ligne, QWidget* parent);
int OuvrirAutreRecette(TdmSRH& dm, int mode, int ligne, QWidget* parent);
// Returns the modal result, and whether it closed with "Appliquer".
int SaisirImputation(TdmSRH& dm, int mode, std::int64_t idDep, int ligne, Currency propose, bool& appliquer,
                     QWidget* parent);

}  // namespace qor::pilvo::catering
