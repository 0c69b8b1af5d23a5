#pragma once
// "Rectificatifs de mémoires": the list of the rectificatifs not validated, their dialog, and the
// edition, validation and duplicates of their documents. The dialog shows the chosen mémoire's
// lines in the state the rectificatif starts from; an inherited service can only be set to 0, a
// service added here can be removed; OK stays disabled until something changed.
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <memory>

#include "framework/ui/list_window.h"
#include "pilvo/revenues/rectificatifs/rectificatifs.h"
#include "pilvo/revenues/ui/documents_window.h"

namespace qor::pilvo::rectificatifs {

class TfrmDetailRectificatif : public QDialog {
    Q_OBJECT
  public:
    // Mode 0 create, 1 modify, 2 view rectificatif `id`.
    TfrmDetailRectificatif(TdmRectificatifs& dm, int mode, std::int64_t id, QWidget* owner = nullptr);
    // 1 when a rectificatif was saved, 2 otherwise.
    // Modes 1 and 2 read the correction afresh: gone, or printed in mode 1, it is not shown; changed
    // since the entry list (of this selection) was read, the user is asked whether to edit its new values.
    static int ShowCreateModal(TdmRectificatifs& dm, int mode, std::int64_t id, QWidget* owner = nullptr,
                               int selection = srEnsemble);

    QComboBox* cbMemoire;
    QTableWidget* lvPrestations;  // service, unit cost, quantity (editable), amount
    // Ajouter and Modifier open the service dialog; Supprimer removes a service added here.
    QPushButton *btAjouter, *btModifier, *btSupprimer, *btOK, *btAnnuler, *btAide;
    // The list's popup menu: Ajouter (Insert), Modifier (Enter, double click), Supprimer (Delete, only on a
    // service added here), Visualiser, Actualiser (F5, nothing to do: the lines are the dialog's own).
    QAction *acAjouter, *acModifier, *acSupprimer, *acVisualiser, *acActualiser;
    QLabel* lbTotal;

    const std::vector<TLigneRectificatif>& Lignes() const { return lignes_; }
    bool ValiderSaisie();

  private:
    TdmRectificatifs& dm_;
    int mode_;
    std::int64_t id_;
    TEtatRectificatif etat_;
    std::vector<TLigneRectificatif> lignes_;
    bool remplissage_ = false;
    // The corrected total right after loading: the forecast check weighs what the save adds to it.
    Currency totalOuverture_;
    // The user may write the catalogue from the service dialog.
    bool ecritureCatalogue_ = false;
    // A service's cost as the catalogue gives it now, when it was read again after the service
    // dialog; the line keeps the cost it was loaded with, which the save compares with the catalogue.
    std::vector<std::pair<std::int64_t, Currency>> coutsRelus_;
    void memoire();
    void memoireTapee();
    // The service dialog on the selected line: modification, or view only.
    void modifier(bool visualiser);
    void activerActions();
    // The revenue forecast of the mémoire's budget line against the change of total: false when the
    // user cancels on an overrun.
    bool controlerPrevisions();
    void afficher();
    void quantiteChangee(int ligne, int colonne);
    void ajouter();
    void supprimer();
};

class TfrmRectificatifs : public TfrmModeleVisu {
    Q_OBJECT
  public:
    explicit TfrmRectificatifs(QWidget* parent = nullptr);
    ~TfrmRectificatifs() override;
    TdmRectificatifs& Module() { return *dm_; }
    void Rafraichir() { Actualiser(); }
    QAction *ActionEditer = nullptr, *ActionReediter = nullptr, *ActionValider = nullptr, *ActionDuplicatas = nullptr;
    void Editer();
    void Valider();
    // Print again the selected rows of the documents list: the edited ones (Rééditer), or the
    // validated ones as duplicates (Duplicatas). Nothing is written.
    void Reediter();
    void Duplicatas();

    // The pages "Saisie" and "Documents".
    QTabWidget* pcRectificatifs = nullptr;
    QWidget *tsSaisie = nullptr, *tsDocuments = nullptr;
    // The tree of states: the root "Les rectificatifs", then "En attente d'édition", "Edités", "Validés".
    QTreeWidget* tvEtats = nullptr;
    QLabel* lbTitreDocuments = nullptr;
    // The rectificatifs of the chosen node (RECTIFS_MEMOIRE_ID in the first column's user data).
    QTreeWidget* lvDocuments = nullptr;
    // Rebuilds the documents page: -1 chooses the root, 0 to 2 the child of that rank, 4 nothing.
    void RefreshDataDocuments(int noeud);
    QList<QAction*> ToolBarActions() const override;
    // The entry dates "Du" and "Au" beside the sort.
    QLabel *lbDu = nullptr, *lbAu = nullptr;
    QDateEdit *deDu = nullptr, *deAu = nullptr;
    TSelectionRectificatifs Selection() const;

  protected:
    void ResizeRule() override;
    void RefreshData() override;
    void Add() override;
    void Modify() override;
    void View() override;
    void Delete() override;
    void Print() override;
    void dsGrilleVisuDataChange() override;

  private:
    std::unique_ptr<TdmRectificatifs> dm_;
    QAction* separateurDocuments_ = nullptr;
    QMenu* menu_ = nullptr;  // the window's own menu
    bool chargement_ = true;
    void detail(int mode);
    void colonnes();
    void noeudChange();
    void reimprimer(bool duplicata);
    void initialiserDates();
    void selectionChangee();
    void pageChangee(int page);
    void visibilitePage();
    revenues::TActionsDocuments actionsDocuments() const;
    // The bank and identity checks before any document, each refusal shown; true when none.
    bool controler();
};

// Prints the rectificatifs' documents: the first copy through the preview, the others following it
// on the same printer as duplicates. True when the first copy was printed whole.
bool ImprimerDocumentsRectificatifs(TdmRectificatifs& dm, const std::vector<std::int64_t>& ids, bool duplicata,
                                    bool papierEntete, int exemplaires, QWidget* parent);

// Opens the window from ActionRectificatifs.
void RegisterRectificatifWindows();

}  // namespace qor::pilvo::rectificatifs
