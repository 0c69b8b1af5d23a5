#pragma once
// "Mandatement - <code>": the tree of the mandate slips ("En attente de mandatement", then the slips
// from the highest number down with their mandates) and the list under the node chosen; "Préparer"
// gathers the waiting liquidations into a new slip, "Editer" and "Rééditer" print the mandates and the
// slip journal, marking them printed only once the document reached a printer; the pages "Liste des
// mandats" and "Affectations de marché" list every mandate issued with their criteria, print and
// extract them, and open a mandate's detail.
//
// The general-accounting program opens the same window read-only from its balance ("LEDRIN"): no
// "Documents" page, nothing that writes.
#include <QDate>
#include <QList>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "framework/form_modes.h"
#include "framework/advanced_selection.h"
#include "framework/session_context.h"
#include "framework/ui/child_window_host.h"
#include "pilvo/expenses/mandating/mandating.h"

namespace qor::report {
class Report;
class Document;
}  // namespace qor::report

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
class QWidget;

namespace qor {
class DatasetTableModel;
class TNombreCurrency;
class TdmMain;
}  // namespace qor

namespace qor::pilvo::mandating {

class TfrmVisuMandatement : public MergingChildWindow {
    Q_OBJECT
  public:
    enum Page { PageDocuments = 0, PageListe = 1, PageAffectations = 2 };
    // Opening kinds applied at the next activation.
    enum TypeOuverture { AucuneOuverture = 0, UnFournisseur = 1, UnCompte = 2, UnEngagement = 3 };

    // `contexte` "PILVO", "PILVOICON" or "LEDRIN"; `niveauAcces` 0 none, 1 read-only, 3 read-write.
    // On the given module (a new one over the program's main data module and session when null).
    TfrmVisuMandatement(const QString& contexte, int niveauAcces, std::unique_ptr<TdmMandatement> dm = nullptr,
                        QWidget* parent = nullptr);
    ~TfrmVisuMandatement() override;

    // The one mandating window: the existing one takes the opening kind and filter (and, from a list
    // command, its mandate list); else a new one. Access level 0 opens nothing.
    static TfrmVisuMandatement* ShowCreate(const QString& contexte, int niveauAcces, const QString& filtre,
                                           int typeOuverture);
    // The window's access level for the user's rights on its action: 3 full, 1 consultation, 0 none.
    static int NiveauAcces(TFormMode mode) { return mode == fmReadWrite ? 3 : mode == fmReadOnly ? 1 : 0; }

    QList<QAction*> ToolBarActions() const override;
    QList<QMenu*> OwnMenus() const override;

    // Stores the opening kind and its filter text; applied by AppliquerOuverture (the activation).
    void SetOuverture(int typeOuverture, const QString& filtre);
    // Applies the pending opening kind; false when its filter matched no line (the window was warned
    // and closed).
    bool AppliquerOuverture();

    // ---- pages ----
    void ChoisirPage(int page, bool actualiser = true);
    int PageCourante() const;
    // Rebuilds the tree and selects the node of that identifier (-2 the root, -1 the waiting node).
    void RefreshDataDocuments(std::int64_t identifiant);
    void SelectionnerNoeud(QTreeWidgetItem* item);
    void RefreshDataListe();
    void RefreshDataListeAffect();
    void cbSelectionChange();
    void cbSelectionAffectChange();
    int GetCbIndex() const;  // the criterion code of the mandate list's selected line

    // ---- commands ----
    void Mandatement();
    void ActionEditionExecute();
    void ActionVisualiserExecute();
    void ActionEditionListeExecute();
    void ActionEditionListeAffectExecute();
    void ActionExtraireExecute();
    // The extraction of the page's list into `fichier` (XML when `xml`, else dBase).
    void Extraire(const QString& fichier, bool xml);
    void ActionActualiserExecute();

    // ---- state ----
    const QString& Contexte() const { return contexte_; }
    int NiveauAcces() const { return niveauAcces_; }
    std::int64_t NoeudCourant() const;  // identifier of the selected node (-2 root)
    std::int64_t BordereauSelectionne() const;
    TdmMandatement& Module() { return *dm_; }
    TSelectionMandats selectionListe() const;
    TSelectionMandats selectionAffect() const;

    // The dialogs and the preview, which tests replace.
    int DemanderDates(QDate& debut, QDate& fin, const QDate& dateTravail, const QDate& premiere);
    int DemanderImpression(int& choix);
    // `suivant`, when given, is printed after the first wherever the first is printed (its follower).
    void Apercu(report::Report& principal, std::shared_ptr<const report::Document> document,
                report::Report* suivant = nullptr, std::shared_ptr<const report::Document> documentSuivant = {});
    void Visualiser(std::int64_t id, int liste);
    std::function<int(QDate&, QDate&, const QDate&, const QDate&)> demanderDates_;
    std::function<int(int&)> demanderImpression_;
    std::function<void(report::Report&, std::shared_ptr<const report::Document>, report::Report*,
                       std::shared_ptr<const report::Document>)>
        apercu_;
    std::function<void(std::int64_t, int)> visualiser_;

    // ---- controls (named as the window's own components) ----
    QTabWidget* Pages;
    QTreeWidget* tvMaitre;
    QLabel* lbTitreDetail;
    QLabel* lbTotal;
    QTableView* dbgDetail;
    QComboBox* cbSelection;
    QComboBox* cbSearch;
    QComboBox* cbOrigine;
    QComboBox* cbTri;
    TNombreCurrency* edMontant;
    QLineEdit* edFacture;
    QWidget* pnDates;
    QDateEdit* dtpDebut;
    QDateEdit* dtpFin;
    QPlainTextEdit* mmSelection;
    QTableView* dbgListe;
    QLineEdit* edTotal;
    QComboBox* cbSelectionAffect;
    QComboBox* cbSearchAffect;
    QComboBox* cbTriAffect;
    TNombreCurrency* edMontantAffect;
    QWidget* pnDatesAffect;
    QDateEdit* dtpDebutAffect;
    QDateEdit* dtpFinAffect;
    QTableView* dbgListeAffect;
    QLineEdit* edTotalAffect;

    QAction* ActionMandatement;
    QAction* ActionEdition;
    QAction* ActionReedition;
    QAction* ActionVisualiser;
    QAction* ActionEditionListe;
    QAction* ActionEditionListeAffect;
    QAction* ActionExtraire;
    QAction* ActionActualiser;
    QMenu* MenuMandatement;

  private:
    QList<QAction*> separateurs_;  // the tool bar's gaps between its groups of buttons
    std::unique_ptr<TdmMandatement> dm_;
    QString contexte_;
    int niveauAcces_ = 1;
    bool epcp_ = false;
    QDate dateTravail_;
    int nbDecimales_ = 2;
    int typeOuverture_ = AucuneOuverture;
    QString filtre_;
    std::int64_t bordereauEnEdition_ = -1;
    bool remplissage_ = false;
    DatasetTableModel* modeleDetail_ = nullptr;
    DatasetTableModel* modeleListe_ = nullptr;
    DatasetTableModel* modeleAffect_ = nullptr;
    // The advanced selection of the mandate list.
    QString cleSelection_;
    OperateurList operateurs_;
    CritereList criteres_;
    ConditionList conditions_;

    void construirePageDocuments(QWidget* page);
    void construirePageListe(QWidget* page);
    void construirePageAffectations(QWidget* page);
    void creerActions();
    void activerActionsListe();
    void initialiserDates(QDateEdit* debut, QDateEdit* fin);
    void remplirValeurs(QComboBox* combo, int code, int liste);
    QString valeurListe() const;
    QString valeurAffect() const;
    QString ligneCritere() const;
    QString ligneCritereAffect() const;
    // A printed list laid out, or no report when it has no row.
    struct ListeImprimee {
        std::unique_ptr<report::Report> etat;
        std::shared_ptr<const report::Document> document;
    };
    ListeImprimee preparerListe(int liste, std::int64_t bordereau);
    void imprimerListe(int liste, std::int64_t bordereau);
    bool selectionnerValeur(int code, const QString& texte);
};

}  // namespace qor::pilvo::mandating
