#pragma once
// "Mémoires": the page "Saisie" lists the mémoires not yet validated with their dialog; the page
// "Documents" shows the mémoires by state in a tree and runs the edition (numbered, then printed with
// its copies, committed only once printed), the validation, the re-edition of edited mémoires and
// the duplicates of validated ones.
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTreeWidget>
#include <memory>

#include "framework/ui/detail_window.h"
#include "framework/ui/list_window.h"
#include "pilvo/revenues/memoires.h"
#include "pilvo/revenues/services_catalogue.h"
#include "pilvo/revenues/ui/documents_window.h"

namespace qor::pilvo::revenues {

// Prints the documents of these mémoires: copy 1 through the preview, then, with two copies or more,
// copies 2 to `exemplaires`, each a duplicate, through the preview's follower on the printer copy 1
// used. True only when the preview signalled the printing completed.
bool ImprimerDocumentsMemoires(TdmMemoires& dm, const std::vector<std::int64_t>& ids, bool duplicata,
                               bool papierEntete = false, int exemplaires = 2, QWidget* parent = nullptr);

class TfrmDetailMemoire : public TfrmCModeleDetailAppliquer {
    Q_OBJECT
  public:
    // `ecritureCatalogue`: the user may write the services catalogue from a line.
    TfrmDetailMemoire(TdmMemoires& dm, int mode, std::int64_t memoireId, bool ecritureCatalogue, QWidget* owner = nullptr);
    // Modes 1 and 2 read the mémoire afresh: gone, or edited in mode 1, it is not shown; changed since
    // the entry list (of this selection) was read, the user is asked whether to go on with its new values.
    static int ShowCreateModal(TdmMemoires& dm, int mode, std::int64_t memoireId, bool ecritureCatalogue,
                               QWidget* owner = nullptr, int selection = smEnsemble);

    // The clients (name + " (" + town + ")", the id in the line's data); typed upper-cased.
    QComboBox *cbClient, *cbImputation;
    // The budget line: an existing one picked in cbImputation, or its service, domain, activity and
    // account chosen here (a line not open yet is opened with the mémoire, after a question).
    QComboBox *cbService, *cbDomaine, *cbActivite, *cbCompte;
    QPushButton* btDetailClient;
    QCheckBox* cbDematerialise;  // read-only: the chosen client's
    QLineEdit *edCommande, *edService, *edCode;
    QTreeWidget* lvPrestations;
    // The lines' popup menu: Ajouter (Insert), Modifier (Enter, double click), Supprimer (Delete),
    // Visualiser, Actualiser (F5, nothing to do: the lines are the dialog's own).
    QAction *acAjouter = nullptr, *acModifier = nullptr, *acSupprimer = nullptr, *acVisualiser = nullptr,
            *acActualiser = nullptr;
    QLabel* lbTotal;
    std::vector<TLigneMemoire> lignes;

    // Adds (or sets the quantity of) a line from the catalogue and recomputes the total.
    void AjouterLigne(std::int64_t prestationId, Currency nombre);
    void AfficherLignes();
    bool ControlerEcran() override;
    // The warnings of a revenue forecast overrun, and for a line not open yet its question: false
    // when the user declines to open the line (an overrun only warns).
    bool ControlerPrevisions(const TImputationMemoire& imputation, Currency total);

    // The client the combo's text names (a line's text or a client's name), -1 when none.
    std::int64_t ClientChoisi() const;
    // Leaving the client combo: a text naming a client selects it; another text asks to create the
    // client (Yes opens the client dialog with the typed name, No clears the text).
    void ClientQuitte();
    // Leaving the domain or activity combo on a code that does not exist: asks, then creates it (an
    // activity under a predefined root is a subdivision) and chooses it when the user may use it.
    void ElementQuitte(QComboBox* combo);
    // "Détail": the chosen client's dialog, in modification.
    void DetailClient();
    // The domains and activities the chosen service may take, keeping the chosen ones it allows.
    void RemplirElements();
    // Refills the combo and selects this client (-1: none).
    void RemplirClients(std::int64_t selection);

  protected:
    // Creation only: saves, refreshes the mémoires window and clears the references and the lines
    // for the next mémoire of the same client and budget line.
    bool Appliquer() override;

  private:
    TdmMemoires& dm_;
    TdmPrestations prestations_;
    int mode_;
    std::int64_t id_;
    Currency totalCharge_;  // the total as loaded (0 in creation)
    bool ecriture_;
    void ajouterParDialogue();
    // The service dialog on the selected line: modification, or view only.
    void modifierLigne(bool visualiser);
    void activerLignes();
    std::vector<QPushButton*> boutonsLignes_;
    void creerClient(const QString& nom);
    void ligneChoisie();
    void elementsChoisis();
    void clientChange();
};

class TfrmMemoires : public TfrmModeleVisu {
    Q_OBJECT
  public:
    explicit TfrmMemoires(QWidget* parent = nullptr);
    ~TfrmMemoires() override;
    TdmMemoires& Module() { return *dm_; }
    void Rafraichir() { Actualiser(); }
    QAction* ActionEditer = nullptr;
    QAction* ActionReediter = nullptr;
    QAction* ActionValider = nullptr;
    QAction* ActionDuplicatas = nullptr;
    void Editer();
    void Valider();
    // Print again the selected rows of the documents grid: the edited ones (Rééditer), or the
    // validated ones as duplicates (Duplicatas). Nothing is written.
    void Reediter();
    void Duplicatas();

    // The pages "Saisie" and "Documents".
    QTabWidget* pcMemoires = nullptr;
    QWidget* tsSaisie;
    QWidget* tsDocuments;
    // The tree of states: the root "Les mémoires", then "En attente d'édition", "Edités", "Validés".
    QTreeWidget* tvEtats;
    QLabel* lbTitreDocuments;
    // The mémoires of the chosen node (MEMOIRE_ID in the first column's user data), several selectable.
    QTreeWidget* lvDocuments;
    // Rebuilds the documents page: -1 chooses the root, 0 to 2 the child of that rank, 4 nothing.
    void RefreshDataDocuments(int noeud);
    // The buttons lent to the main tool bar while the window is active: the documents' actions
    // first (Editer, Rééditer, Valider, Duplicatas), then the list's.
    QList<QAction*> ToolBarActions() const override;
    // The entry dates "Du" and "Au" beside the sort.
    QLabel* lbDu = nullptr;
    QLabel* lbAu = nullptr;
    QDateEdit* deDu = nullptr;
    QDateEdit* deAu = nullptr;
    // The entry list's choice as the panel shows it.
    TSelectionMemoires Selection() const;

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
    std::unique_ptr<TdmMemoires> dm_;
    bool ecritureCatalogue_ = true;
    void detail(int mode);
    QAction* separateurDocuments_ = nullptr;
    QMenu* menu_ = nullptr;  // the window's own menu
    void noeudChange();
    void reimprimer(bool duplicata);
    bool chargement_ = true;
    // The dates' bounds from the mémoires not validated (both pinned to the working date without any).
    void initialiserDates();
    void selectionChangee();
    // What each page shows of the actions for the user's access.
    void pageChangee(int page);
    void visibilitePage();
    TActionsDocuments actionsDocuments() const;
};

}  // namespace qor::pilvo::revenues
