#pragma once
// "Documents de Recettes - <code>" and "Documents des réductions de recettes": the tree of the slips
// ("En attente d'édition", then the slips from the highest number down) with the list under the node
// chosen; "Editer" turns every pending item into a new slip and prints its documents, committing the
// slip only when the document reached a printer or a file; "Rééditer" prints an earlier slip and
// writes nothing; the page "Liste ordres ..." lists the year's orders by a selection, prints and
// extracts that list, and opens an order's detail.
//
// The general-accounting program opens the same windows read-only from its balance ("LEDRIN"): list
// page only, nothing that writes.
#include <QDate>
#include <QList>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "framework/advanced_selection.h"
#include "framework/form_modes.h"
#include "framework/ui/child_window_host.h"
#include "pilvo/orders/order_documents.h"
#include "pilvo/orders/reduction/reduction_slips.h"
#include "pilvo/orders/revenue/revenue_slips.h"

class QAction;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QTabWidget;
class QTableView;
class QTreeWidget;
class QTreeWidgetItem;

namespace qor {
class DatasetTableModel;
class TNombreCurrency;
}  // namespace qor

namespace qor::pilvo::orders {

// How a line of the selection combo is given its value.
enum class TGenreCritere { Aucun, Valeurs, Montant, Dates, Origine, Avancee, Texte };
struct TEntreeSelection {
    QString libelle;
    int code = 0;  // the selection kind the module reads
    TGenreCritere genre = TGenreCritere::Aucun;
    QString prefixe;  // what the printed list's selection line puts before the value
    QString prefixeInformation;  // the same on a list of the second kind of information, when it differs
};

// The lists of the Documents page, as the chosen node is.
enum class TListeDetail { Bordereaux, EnAttente, Ordres };

// What differs between the families: their module's operations and their texts.
class TFamilleBordereaux {
  public:
    virtual ~TFamilleBordereaux() = default;
    // The selection combo's lines and the sorts (text, code), the revenue family's by default.
    virtual std::vector<TEntreeSelection> Selections() const;
    virtual std::vector<std::pair<QString, int>> Tris() const;
    // The selection kinds an opening on an account or on a supplier picks (-1: none).
    virtual int CodeCompte() const { return slCompte; }
    virtual int CodeFournisseur() const { return -1; }
    // The extraction dialog offers the information kind (general or market).
    virtual bool AvecInformation() const { return false; }
    // Whether the extraction may still be of the general information under the selection `s` (the
    // choice is otherwise locked on the second kind).
    virtual bool ExtractionGeneralePossible(const TSelectionOrdres&) const { return true; }
    virtual void ChoisirInformation(int) {}
    // The information kind chosen last (0 general).
    virtual int Information() const { return 0; }
    // Before the list print, the information it prints (general or market); false when the user
    // gave the print up.
    virtual bool ChoisirListe(const TSelectionOrdres&) {
        ChoisirInformation(0);
        return true;
    }
    // What the window says when the list has no row; empty for the family's text.
    virtual QString AucuneLigne() const { return {}; }
    // The printed list of the selection; null when it has no row.
    virtual std::unique_ptr<report::Report> ListeImprimee(const TSelectionOrdres& s, const QString& ligneCritere,
                                                          const TParametresMandatement& p);
    // Whether a list of the slip follows its documents, after a generation's commit and after a
    // reprint; that list of slip `bordereauId` under the selection `s` (null when it has no row, told
    // by AucuneLigneBordereau).
    virtual bool ListeApresBordereau() const { return false; }
    virtual std::unique_ptr<report::Report> ListeDuBordereau(std::int64_t, const TSelectionOrdres&, const QString&,
                                                             const TParametresMandatement&) {
        return nullptr;
    }
    virtual QString AucuneLigneBordereau() const { return {}; }
    // The general-accounting program extracts the family's list too.
    virtual bool ExtraitDansLedrin() const { return false; }
    virtual TFamilleOrdres Famille() const = 0;
    virtual TdmMain& Main() = 0;
    virtual const SessionContext& Session() const = 0;
    virtual TNoeudArbre ConstruireArbre() = 0;
    virtual void VoirListeBordereaux() = 0;
    virtual void VoirListeOrdres(std::int64_t id) = 0;
    virtual void VoirListeEnAttente() = 0;
    virtual db::Query& Detail() = 0;
    virtual TResultatGeneration Generer(const std::function<bool(std::int64_t)>& imprimer) = 0;
    virtual TDocumentOrdres Documents(std::int64_t bordereauId, const TParametresMandatement& p, bool reedition) = 0;
    virtual void DefinirGrille(const TSelectionOrdres& s) = 0;
    virtual db::Dataset& Grille() = 0;
    virtual Currency& TotalGrille() = 0;
    virtual void DefinirListe(const TSelectionOrdres& s) = 0;
    virtual db::Query& Liste() = 0;
    virtual std::vector<TValeurSelection> Valeurs(int type) = 0;
    virtual TBornesDates Bornes(int type) = 0;
    virtual CritereList Criteres() const = 0;
    virtual TResultatExtraction ExtraireXml(const QString& fichier) = 0;
    virtual void CreerDbf(const QString& fichier) = 0;
    virtual TResultatExtraction ExtraireDbf() = 0;
    virtual void Visualiser(bool ledrin, QWidget* owner) = 0;
    // Shows the Documents page's list (the slips, the awaiting items or one slip's orders, as the
    // node is) or the issued orders' grid with the family's titles, widths and display texts; by
    // default the query's own column names, its identifiers hidden and its amounts formatted.
    virtual void MontrerDetail(QTableView* grille, DatasetTableModel* modele, TListeDetail liste);
    virtual void MontrerGrille(QTableView* grille, DatasetTableModel* modele);
};

class TfrmVisuBordereauxOrdres : public MergingChildWindow {
    Q_OBJECT
  public:
    enum Page { PageDocuments = 0, PageListe = 1 };
    enum TypeOuverture { AucuneOuverture = 0, UnCompte = 1, UnFournisseur = 2 };
    // The texts and help topics of a family's window.
    struct Textes {
        QString racine, attente, ordresDu, aucunAImprimer, pasAAfficher, titreSelection, cleSelection,
            titreExtraction, menu, ongletDocuments, ongletListe, ouverture, tagOuverture, erreurReedition,
            logReedition, tagReedition;
        QString aucunAExtraire;  // checked before an extraction when set
        QString rienAVisualiser;  // told when Visualiser finds no row, when set
        // The list actions' hints, when the family has its own.
        QString bulleListe, bulleVisualiser, bulleExtraire, bulleActualiser;
        // The window menu's hint, and the Visualiser entry's own hint when it differs from the button's.
        QString bulleMenu, bulleMenuVisualiser;
        // A failed list print's log line and tag; a failed dBase extraction's tag, and its tag when the
        // second kind of information was extracted (when it differs).
        QString logListe, tagListe, tagExtraire, tagExtraireInformation;
        // The window menu's entries the family leaves out (the actions stay on the tool bar, the
        // pop-ups and their shortcuts).
        bool menuEditer = true, menuVisualiser = true, menuImprimer = true;
        // Separators around Extraire on the tool bar, and between the grid pop-up's groups.
        bool separateursBarre = false, separateursPopup = false;
        // Leaving the amount edit refreshes the list.
        bool montantEnQuittant = false;
        // The grid column that takes the width the others leave.
        QString colonneAbsorbante = QStringLiteral("DEBITEUR");
        QStringList origines;
        int aideDocuments = 0, aideListe = 0, aideLedrin = 0, aideExtraction = 0;
    };

    ~TfrmVisuBordereauxOrdres() override;

    // The window's access level for the user's rights on its action: 3 full, 1 consultation, 0 none.
    static int NiveauAcces(TFormMode mode) { return mode == fmReadWrite ? 3 : mode == fmReadOnly ? 1 : 0; }

    QList<QAction*> ToolBarActions() const override;
    QList<QMenu*> OwnMenus() const override;

    void SetOuverture(int typeOuverture, const QString& filtre);
    // Applies the pending opening; false when the account was not listed (warned, window closed).
    bool AppliquerOuverture();

    void ChoisirPage(int page, bool actualiser = true);
    int PageCourante() const;
    void RefreshDataDocuments(std::int64_t identifiant);
    void SelectionnerNoeud(QTreeWidgetItem* item);
    void RefreshDataListe();
    void cbSelectionChange();

    // ---- commands; each one checks again that the window may do it ----
    void EditionBordereau();
    void ActionReEditionExecute();
    void ActionEditionListeExecute();
    void ActionExtraireExecute();
    void Extraire(const QString& fichier, bool xml);
    void ActionVisualiserExecute();
    // The list that follows a slip's documents, when the family has one.
    void imprimerListeDuBordereau(std::int64_t bordereauId);
    void ActionActualiserExecute();
    // The order grid's debtor column takes the width the other columns leave, never under 64 pixels.
    void AjusterColonneDebiteur();

    const QString& Contexte() const { return contexte_; }
    int NiveauAcces() const { return niveauAcces_; }
    std::int64_t NoeudCourant() const;
    std::int64_t BordereauSelectionne() const;
    TSelectionOrdres Selection(bool pourEdition) const;
    // The printed list's selection line; information 1 is the second kind (the market list).
    QString LigneCritere(int information = 0) const;
    TFamilleBordereaux& Famille() { return *famille_; }

    // The preview, which tests replace (headless mode serves them too).
    void Apercu(report::Report& principal, std::shared_ptr<const report::Document> document);
    std::function<void(report::Report&, std::shared_ptr<const report::Document>)> apercu_;

    QTabWidget* Pages;
    QTreeWidget* tvMaitre;
    QLabel* pnTitreDetail;
    QLabel* lbTotal;
    QTableView* DBGrilleDetail;
    QComboBox* cbSelection;
    QComboBox* cbSearch;
    QComboBox* cbOrigine;
    QComboBox* cbTri;
    TNombreCurrency* edMontant;
    QLineEdit* edTexte;
    QWidget* pnDates;
    QDateEdit* edDateDebut;
    QDateEdit* edDateFin;
    QPlainTextEdit* mSelAvancee;
    QTableView* DBGrid_VisuListe;
    QLineEdit* edTotalgrille;

    QAction* ActionEditionBordereau;
    QAction* ActionReEdition;
    QAction* ActionVisualiser;
    QAction* ActionEditionListe;
    QAction* ActionExtraire;
    QAction* ActionActualiser;
    QMenu* MenuDocuments;
    QList<QAction*> barre_;  // the tool bar's buttons and separators, in order

  protected:
    TfrmVisuBordereauxOrdres(std::unique_ptr<TFamilleBordereaux> famille, Textes textes, const QString& contexte,
                             int niveauAcces, QWidget* parent);
    void resizeEvent(QResizeEvent* e) override;

    template <class W>
    static W* Ouvrir(const QString& contexte, int niveauAcces, const QString& filtre, int typeOuverture,
                     const std::function<W*()>& creer);

  private:
    std::unique_ptr<TFamilleBordereaux> famille_;
    Textes textes_;
    QString contexte_;
    int niveauAcces_ = 1;
    int nbDecimales_ = 2;
    int typeOuverture_ = AucuneOuverture;
    QString filtre_;
    bool remplissage_ = false;
    DatasetTableModel* modeleDetail_ = nullptr;
    DatasetTableModel* modeleListe_ = nullptr;
    OperateurList operateurs_;
    CritereList criteres_;
    ConditionList conditions_;
    QString cleSelection_;

    bool ledrin() const { return contexte_ == QLatin1String("LEDRIN"); }
    bool ecriture() const { return niveauAcces_ >= 3 && !ledrin(); }
    void construire();
    void creerActions();
    void activerActionsListe();
    void initialiserDates();
    int codeSelection() const;
    TGenreCritere genreSelection() const;
    std::vector<TEntreeSelection> selections_;
    TParametresMandatement parametres();
};

class TfrmVisuBordereauxRecette : public TfrmVisuBordereauxOrdres {
    Q_OBJECT
  public:
    // `contexte` "PILVO", "PILVOICON" or "LEDRIN"; on the given module (a new one over the program's
    // main data module and session when null).
    TfrmVisuBordereauxRecette(const QString& contexte, int niveauAcces, std::unique_ptr<TdmBordereauxRecette> dm = nullptr,
                              QWidget* parent = nullptr);
    static TfrmVisuBordereauxRecette* ShowCreate(const QString& contexte, int niveauAcces, const QString& filtre,
                                                 int typeOuverture);
    TdmBordereauxRecette& Module();
};

class TfrmVisuBordereauxReduction : public TfrmVisuBordereauxOrdres {
    Q_OBJECT
  public:
    TfrmVisuBordereauxReduction(const QString& contexte, int niveauAcces,
                                std::unique_ptr<TdmBordereauxReduction> dm = nullptr, QWidget* parent = nullptr);
    static TfrmVisuBordereauxReduction* ShowCreate(const QString& contexte, int niveauAcces, const QString& filtre,
                                                   int typeOuverture);
    TdmBordereauxReduction& Module();
};

template <class W>
inline W* TfrmVisuBordereauxOrdres::Ouvrir(const QString& contexte, int niveauAcces, const QString& filtre, int typeOuverture,
                                    const std::function<W*()>& creer) {
    ChildWindowHost* host = CurrentChildWindowHost();
    if (W* existant = FindChildWindow<W>()) {
        existant->SetOuverture(typeOuverture, filtre);
        if (contexte == QLatin1String("PILVOICON")) existant->ChoisirPage(PageListe, true);
        if (host) host->ShowChild(existant);
        existant->AppliquerOuverture();
        return existant;
    }
    if (niveauAcces <= 0) return nullptr;
    W* w = creer();
    w->SetOuverture(typeOuverture, filtre);
    host ? host->AddChild(w) : w->show();
    if (!w->AppliquerOuverture()) return nullptr;
    return w;
}

// The openers of the menu actions and of the tool bar's two list buttons.
void RegisterSlipWindows();

}  // namespace qor::pilvo::orders
