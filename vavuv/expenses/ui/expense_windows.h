#pragma once
// The expense windows of an advance cash office: the list of pending expenses, which owns the data
// module and lends it to the expense dialog, the expense dialog with its lines grid, the line dialog
// and the supplier dialog. The dialogs check for comfort; the data module checks again inside the
// save's transaction, so a refusal there keeps the dialog open with what was typed.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "framework/ui/detail_window.h"
#include "framework/ui/list_window.h"
#include "framework/ui/numeric_edit.h"
#include "framework/ui/text_rows_dataset.h"
#include "vavuv/expenses/expenses.h"

namespace qor {
class TAbandonSaisie;
}
namespace qor::report {
class Report;
}

namespace qor::vavuv::expenses {

class TfrmDetailSaisieDepenseRegisseur;

// "Saisie des dépenses régisseurs": the pending expenses of the current cash office, selected by
// means, supplier or amount and sorted three ways.
class TfrmVisuDepenseRegisseur : public TfrmModeleVisu {
    Q_OBJECT
  public:
    explicit TfrmVisuDepenseRegisseur(QWidget* parent = nullptr);
    ~TfrmVisuDepenseRegisseur() override;

    TdmdepenseRegisseur& DataModule() { return *dm_; }
    // The rows the grid shows, in its order.
    const std::vector<DepenseListee>& Depenses() const { return depenses_; }
    std::optional<DepenseListee> DepenseCourante() const;
    // The expense the data module works on (the last one saved after a creation).
    std::int64_t DepenseCouranteId() const { return courante_; }

    // Shows the value controls of the chosen selection, then reads the list again.
    void AppliquerSelection();

    void RefreshData() override;
    void Add() override;
    void Modify() override;
    void View() override;
    void Delete() override;
    void Print() override;
    void dsGrilleVisuDataChange() override;

    QComboBox* cbValSelection = nullptr;
    TNombreCurrency* edMontant = nullptr;
    // The preview of the print (tests replace it).
    std::function<void(report::Report&)> apercu;

  protected:
    // "Actualiser" applies the selection again: its values as they stand, then the list.
    void RefreshAction() override { AppliquerSelection(); }

  private:
    friend class TfrmDetailSaisieDepenseRegisseur;
    std::unique_ptr<TdmdepenseRegisseur> dm_;
    TLignesTexte lignes_;
    std::vector<DepenseListee> depenses_;
    std::int64_t courante_ = -1;
    bool remplissage_ = false;
    bool lecture_ = false;

    int selection() const;
    QString valeur() const;
    void remplirValeurs();
    // Opens the expense dialog in that mode on the current row; false when the row is gone (543).
    bool ouvrir(int mode);
};

// The expense dialog: supplier, means of payment, amount and the lines by nature. Mode 0 creation,
// 1 modification, 2 view.
class TfrmDetailSaisieDepenseRegisseur : public TfrmCModeleDetailAppliquer {
    Q_OBJECT
  public:
    // `ligne`: the list's row for a modification or a view; `ecriture`: the user may change suppliers.
    TfrmDetailSaisieDepenseRegisseur(TdmdepenseRegisseur& dm, int mode, const DepenseListee* ligne, bool ecriture,
                                     QWidget* owner = nullptr);
    ~TfrmDetailSaisieDepenseRegisseur() override;

    int Mode() const { return mode_; }
    TdmdepenseRegisseur& DataModule() { return dm_; }
    Lignes& LignesDepense() { return lignes_; }
    const TDepense& Depense() const { return depense_; }
    bool Carte() const { return carte_; }
    Currency MontantSaisi() const;
    Currency Total() const { return total_; }
    // The line of the lines grid's current row; -1 when the grid holds none.
    int LigneCourante() const;

    void initialiser() override;
    // Rebuilds the grid from the lines (sorted by nature code) and selects the line of that nature
    // code (else the current row, at most the last one).
    void initialiserGrille(const QString& codeASelectionner = {});
    // The supplier combo's text: a name of no supplier asks 550 (Yes creates it); "Détail" opens the
    // chosen one.
    void GererFournisseur(bool detail);
    bool ControlerEcran() override;
    void Ajouter() override { enregistrer(); }
    void Modifier() override { enregistrer(); }
    void Valider() override;

    void AjouterLigne();
    void ModifierLigne();
    void SupprimerLigne();

    QComboBox* cbFournisseur;
    QPushButton* btDetail;
    QComboBox* cbMoyenReglement;
    QLineEdit* edNumero;
    TNombreCurrency* edMontantDepense;
    QLabel* lbTotalNumeraire;
    QLineEdit* edTotalNumeraire;
    QTableWidget* sgLignes;
    QLineEdit* edTotal;
    QAction* ActionAjouter;
    QAction* ActionModifier;
    QAction* ActionSupprimer;

    // Run after "Appliquer" saved an expense (the list reads itself again).
    std::function<void(std::int64_t)> apresAppliquer;

    // Closing (the close box, Escape, "Annuler") with a typed expense not saved asks first.
    void reject() override;

  protected:
    bool Appliquer() override;
    void FormActivate() override;

  private:
    TdmdepenseRegisseur& dm_;
    int mode_;
    TAbandonSaisie* abandon_ = nullptr;  // null in view
    std::optional<DepenseListee> ligne_;
    bool ecriture_;
    TDepense depense_;
    Lignes lignes_;
    bool carte_ = false;
    Currency limiteCarte_;
    Currency total_;
    std::vector<Fournisseur> fournisseurs_;
    std::vector<MoyenSaisie> moyens_;
    bool dansFournisseur_ = false;
    bool active_ = false;
    QString texteDemande_;  // the last unknown name asked about (550 once per name)

    std::int64_t fournisseurChoisi() const;
    std::int64_t moyenChoisi() const;
    void remplirFournisseurs(const QString& aChoisir);
    void moyenChange();
    void enregistrer();
};

// One line of the expense: nature, amount, reference and service. Mode 0 adds, 1 modifies the
// expense grid's current row.
class TfrmDetailLigneDepenseRegisseur : public TfrmCModeleDetailAppliquer {
    Q_OBJECT
  public:
    TfrmDetailLigneDepenseRegisseur(TfrmDetailSaisieDepenseRegisseur& depense, int mode, QWidget* owner = nullptr);

    void initialiser() override;
    bool ControlerEcran() override;
    void Ajouter() override;
    void Modifier() override;
    void Valider() override;

    QComboBox* cbNature;
    TNombreCurrency* edMontant;
    QLineEdit* edReference;
    QLineEdit* edService;

  protected:
    bool Appliquer() override;
    void FormShow() override;

  private:
    TfrmDetailSaisieDepenseRegisseur& depense_;
    int mode_;
    bool controle_ = false;
    std::vector<NatureOfferte> natures_;
    const NatureOfferte* natureChoisie() const;
};

// A supplier of the régies: name, address, postal code and town. Mode 0 creation, 1 modification,
// 2 view.
class TfrmDetailFournisseur : public TfrmCModeleDetail {
    Q_OBJECT
  public:
    TfrmDetailFournisseur(TdmdepenseRegisseur& dm, int mode, std::int64_t id, const QString& nom, bool ecriture,
                          QWidget* owner = nullptr);

    // The name saved (to choose in the expense dialog); the given one when nothing was saved.
    const QString& NomRetour() const { return nomRetour_; }

    void initialiser() override;
    bool ControlerEcran() override;
    void Ajouter() override { Modifier(); }
    void Modifier() override;

    QLineEdit* edRaisonSociale;
    QLineEdit* edAdresse;
    QLineEdit* edCodePostal;
    QLineEdit* edVille;

  protected:
    void FormShow() override;

  private:
    TdmdepenseRegisseur& dm_;
    int mode_;
    std::int64_t id_;
    QString nom_;
    QString nomRetour_;
    bool ecriture_;
};

// The main window's opener of the expenses' list.
void RegisterExpenseWindows();

}  // namespace qor::vavuv::expenses
