#pragma once
// The régisseur's receipts on screen: the pending receipts' list "Saisie des recettes régisseur"
// (filters, sorts, print), the receipt dialog (amount, drawer, means, cheque slip details and lines)
// and the line dialog (a receivable of the cash office, or a nature and a reference). The dialogs
// work on the list's data module; nothing is written before the receipt is saved, and the data
// module checks again, inside its transaction, what the dialogs checked for comfort. No SQL here.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableWidget>
#include <functional>
#include <memory>
#include <vector>

#include "framework/bank_lists.h"
#include "framework/ui/detail_window.h"
#include "framework/ui/list_window.h"
#include "framework/ui/typed_edit.h"
#include "vavuv/receipts/receipts.h"

namespace qor::report {
class Report;
}
namespace qor {
class TAbandonSaisie;
}

namespace qor::vavuv::receipts {

class TfrmVisuRecetteRegisseur : public TfrmModeleVisu {
    Q_OBJECT
  public:
    explicit TfrmVisuRecetteRegisseur(QWidget* parent = nullptr);
    ~TfrmVisuRecetteRegisseur() override;
    TdmRecetteRegisseur& DataModule() { return *dm_; }
    FiltreRecettes Filtre() const;
    // Shows the value box of the chosen filter kind and fills it; the value chosen stays when offered.
    void PreparerRecherche();

    TCEdit* edMontant = nullptr;
    // The preview of the print (tests replace it).
    std::function<bool(qor::report::Report&)> apercu;
    // The receipt dialog's run (tests drive it instead of showing it modally).
    std::function<int(QDialog&)> executer;

    void RefreshData() override;
    void Add() override;
    void Modify() override { ouvrir(fmModification); }
    void View() override { ouvrir(fmVisualisation); }
    void Delete() override;
    void Print() override { Preview(); }
    void Preview() override;

  protected:
    void dsGrilleVisuDataChange() override;
    // "Actualiser": the filter's values again (a drawer or cheque entered since), then the list.
    void RefreshAction() override;

  private:
    std::unique_ptr<TdmRecetteRegisseur> dm_;
    bool remplissage_ = false;
    void ouvrir(TFormAcces mode);
    const db::Field* champ(const char* nom) const;
    std::int64_t compteCourant() const;
    Currency montantCourant() const;
};

class TfrmDetailLigneRecetteVavuv;

// "Saisie d'une recette régisseur".
class TfrmDetailSaisieRecette : public TfrmCModeleDetailAppliquer {
    Q_OBJECT
  public:
    TfrmDetailSaisieRecette(TdmRecetteRegisseur& dm, TFormAcces mode, QWidget* owner = nullptr);
    // Loads the receipt as listed (modification, view); false, 613 told, when it is gone or changed.
    bool Ouvrir(std::int64_t recetteId, std::int64_t compte, Currency montant);

    void initialiser() override;
    void Charger() override;
    bool ControlerEcran() override;
    void Ajouter() override { enregistrer(); }
    void Modifier() override { enregistrer(); }
    // Removes the line of the selected row (568 asked; a stored line changed by another user: 240).
    void Supprimer() override;

    // The line dialog's opening on the selected row (creation: a new line).
    void OuvrirLigne(TFormAcces mode);
    // Leaving the agency (or town) box with a text not in the list: asks to create it (255, 256).
    void QuitterLieuBancaire(bool agence);
    void RemplirListeView();
    // Reads the branches and towns again; the chosen ones stay.
    void remplirLieux();

    TCEdit* edMontant;
    QLineEdit* edNumero;
    QComboBox* cbTireur;
    QComboBox* cbMoyenReglement;
    QLabel* stTotalNumeraire;
    TCEdit* edTotalNumeraire;
    QWidget* gbBordereau;
    QCheckBox* cbAEditer;
    QComboBox* cbAgencesBancaire;
    QComboBox* cbVillesBancaire;
    QLabel* stAgence;
    QLabel* stVille;
    QLineEdit* edCheque;
    QTableWidget* sgLignesRecette;
    TCEdit* edTotal;
    QAction* ActionAjouter;
    QAction* ActionModifier;
    QAction* ActionVisualiser;
    QAction* ActionSupprimer;

    std::vector<TLigneRecette>& Lignes() { return lignes_; }
    std::vector<TLigneRecette>& Supprimees() { return supprimees_; }
    const TRecette& Recette() const { return recette_; }
    Currency TotalLignes() const { return total_; }
    void SetTotalLignes(Currency total);
    // After a save: what the list should show.
    std::function<void(std::int64_t)> apresEnregistrement;
    // The line dialog's run (tests drive it instead of showing it modally).
    std::function<int(TfrmDetailLigneRecetteVavuv&)> executerLigne;

    // Closing (the close box, Escape, "Annuler") with a typed receipt not saved asks first.
    void reject() override;

  protected:
    // The cashier starts with the amount.
    void FormShow() override;

  private:
    TdmRecetteRegisseur& dm_;
    TAbandonSaisie* abandon_ = nullptr;  // null in view
    TRecette recette_;
    std::vector<TLigneRecette> lignes_, supprimees_;
    std::vector<MoyenRecette> moyens_;
    std::vector<AgenceBancaire> agences_;
    std::vector<VilleBancaire> villes_;
    QString reference_;
    Currency total_;
    bool remplissage_ = false;
    // The cheque number typed before its box was greyed (A éditer unticked, a means without numbers):
    // given back when the box opens again empty.
    QString chequeMisDeCote_;
    void enregistrer();
    void choisirMoyen();
    void aEditer();
    // Why the branch and town are greyed, told in their tooltips.
    QString pourquoiSansBanque() const;
    void banqueParDefaut();
    std::int64_t idLieu(bool agence) const;
    void choisirLieu(bool agence, std::int64_t id);
    int rangeeCourante() const;
};

// "... d'une ligne de Recette régisseur".
class TfrmDetailLigneRecetteVavuv : public TfrmCModeleDetailAppliquer {
    Q_OBJECT
  public:
    TfrmDetailLigneRecetteVavuv(TdmRecetteRegisseur& dm, TFormAcces mode, TfrmDetailSaisieRecette& recette, int index,
                                QWidget* owner = nullptr);
    // False when the line may not be opened (a stored line changed by another user: 240 told).
    bool Pret() const { return pret_; }
    // The index in the receipt's lines of the last line put there by OK or "Appliquer"; -1 when none.
    int Resultat() const { return resultat_; }

    void initialiser() override;
    void Charger() override;
    bool ControlerEcran() override;
    void Valider() override;
    // Puts the working line into the receipt dialog and prepares the next one.
    void Modifier() override;
    // The receivable of the working line shown (its nature, reference, what is left, the amount).
    void refreshData();
    // "sans créance" (false) or "avec créance" (true), as the user's click.
    void ChoisirAvecCreance(bool avec);
    // A receivable chosen by its number (the number box) or its row (the grid).
    void ChoisirNumero(const QString& numero);
    Currency MontantPropose() const;
    const TLigneRecette& Travail() const { return travail_; }
    const std::vector<CreanceOfferte>& Creances() const { return creances_; }

    QRadioButton* rbSansCreance;
    QRadioButton* rbAvecCreance;
    QComboBox* cbNumero;
    QComboBox* cbRefCreance;
    TCEdit* edResteARealiser;
    QLineEdit* edTrimestre;
    QTableWidget* DBGrilleCreances;
    QLineEdit* edRefEnc;
    QComboBox* cbNatureRecette;
    QLineEdit* cbCompte;
    TCEdit* edMontant;
    QCheckBox* cbRecetteExterne;

  protected:
    // A number's first six characters waiting for the rest take the focus, the caret after them.
    void FormShow() override;

  private:
    TdmRecetteRegisseur& dm_;
    TfrmDetailSaisieRecette& recette_;
    int index_;
    TLigneRecette travail_;
    std::vector<CreanceOfferte> creances_;
    std::vector<NatureRecette> natures_;
    bool pret_ = true;
    bool remplissage_ = false;
    int resultat_ = -1;
    void viderChamps();
    void activerChoix(bool avec);
    const CreanceOfferte* creance(const QString& numero) const;
};

// The opener of "ActionRecetteVavuv" and the bank lists' openers.
void RegisterReceiptWindows();

}  // namespace qor::vavuv::receipts
