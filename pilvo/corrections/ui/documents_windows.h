#pragma once
// The documents of the corrections: the revenue situation dialog (print, with its recapitulation
// chained on the same printer after a whole situation printed on paper, and extraction), the
// mémoires history (paged list, advanced selection "HISTMEM", view-only detail, print, extraction)
// and the two windows of cumulative operations per account. Every window works through its data
// module; the situation and the history keep to the user's restrictions.
#include <QDialog>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "framework/advanced_selection.h"
#include "framework/ui/list_window.h"
#include "pilvo/corrections/cumuls/cumuls.h"
#include "pilvo/corrections/memoire_history/memoire_history.h"
#include "pilvo/corrections/revenue_situation/revenue_situation.h"
#include "platform/db/paged_query.h"
#include "platform/db/query.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace qor::pilvo::corrections {

// The file and format an extraction writes (0 dBase, 1 XML); false when the user cancelled.
using ChoixFichier = std::function<bool(QString& fichier, int& format)>;

class TfrmSituationRecettes : public QDialog {
    Q_OBJECT
  public:
    explicit TfrmSituationRecettes(QWidget* parent = nullptr);
    ~TfrmSituationRecettes() override;

    revenue_situation::TdmSituationRecettes& Module() { return *dm_; }
    revenue_situation::Presentation PresentationCourante() const;
    revenue_situation::Selection SelectionCourante() const;
    revenue_situation::OptionsSituation Options() const;
    void RemplitcbLequel();
    void ChoisirElement(int index);
    void btEditerClick();
    void btExtraireClick();
    void SetChoixFichier(ChoixFichier choix) { choixFichier_ = std::move(choix); }

    QRadioButton* presentation(revenue_situation::Presentation p) const;
    QRadioButton* selection(revenue_situation::Selection s) const;
    QComboBox* cbLequel;
    QLineEdit* EdElement;
    QCheckBox *ChbSautPage, *chbCompteUniquement, *chbDomaine, *chbActivite;
    QPushButton *btEditer, *btExtraire;

  private:
    std::unique_ptr<revenue_situation::TdmSituationRecettes> dm_;
    std::vector<revenue_situation::ElementSituation> elements_;
    int element_ = -1;
    QButtonGroup* presentations_;
    QButtonGroup* selections_;
    ChoixFichier choixFichier_;

    void rgServGestClick();
    void rgSelectClick();
    void boutons(bool actifs);
    void cbLequelChange(const QString& texte);
    bool verifier(const revenue_situation::OptionsSituation& o);
};

// Shows the dialog modally when the user has access to it; the modal result.
int AfficherSituationRecettes(TFormMode niveau, QWidget* parent = nullptr);

class TfrmVisuHistMemoires;

// One document of the mémoires history, read only; its navigator moves the history's list.
class TfrmDetailMemoireHisto : public QDialog {
    Q_OBJECT
  public:
    TfrmDetailMemoireHisto(TfrmVisuHistMemoires& liste, QWidget* parent = nullptr);
    // Only the view mode (2) is served; any other returns the cancel result at once.
    static int ShowCreateModal(TfrmVisuHistMemoires& liste, int mode, std::int64_t id, bool rejete);
    void AfficherDocument(std::int64_t id, bool rectificatif, bool rejete);
    void Deplacer(int pas);  // -2 first, -1 previous, 1 next, 2 last

    QLineEdit *edMemoire, *edDate, *edRectificatif, *edMontantRectification, *edRejet, *edDateRejet, *edClient;
    QPushButton* btDetailClient;  // "Détail": the client's dialog, in view
    void DetailClient();
    QLineEdit *edCommande, *edRefService, *edService, *edDomaine, *edActivite, *edCompte;
    QLineEdit *edBordereau, *edOrdre, *edDateEdition;
    QLabel *lbRectificatif, *lbMontantRectification, *lbRejet, *lbDateRejet, *lbOrdreNonEdite, *lbTotal, *lbOrdre;
    QLineEdit* edTotal;
    QTableWidget* lvPrestations;

  private:
    TfrmVisuHistMemoires& liste_;
    std::int64_t clientId_ = -1;
};

class TfrmVisuHistMemoires : public TfrmModeleVisu {
    Q_OBJECT
  public:
    explicit TfrmVisuHistMemoires(QWidget* parent = nullptr);
    ~TfrmVisuHistMemoires() override;

    memoire_history::TdmHistMemoires& Module() { return *dm_; }
    db::PagedQuery& Liste() { return tqGrilleVisu_; }
    memoire_history::TSelectionMemoires SelectionCourante(bool extraction = false) const;
    void SetConditions(const ConditionList& c) { conditions_ = c; }
    // Who edits the advanced conditions (the framework's dialog when none is set).
    void SetEditeurConditions(std::function<void(ConditionList&)> e) { editeurConditions_ = std::move(e); }
    void ActionExtraireExecute();
    void SetChoixFichier(ChoixFichier choix) { choixFichier_ = std::move(choix); }
    bool Fermee() const { return fermee_; }
    // Whether the list's current row is a correction, and rejected.
    bool RectificatifCourant();
    bool RejeteCourant();

    QList<QAction*> ToolBarActions() const override;

    QDateEdit *deDu, *deAu;
    QAction* ActionExtraire;

  protected:
    void RefreshData() override;
    void View() override;
    void Print() override;
    void dsGrilleVisuDataChange() override;
    // The dates beside the sort combo, as the mémoires' list has them.
    void ResizeRule() override;

  private:
    QLabel* lbDu = nullptr;
    QLabel* lbAu = nullptr;
    std::unique_ptr<memoire_history::TdmHistMemoires> dm_;
    db::PagedQuery tqGrilleVisu_;
    ConditionList conditions_;
    ChoixFichier choixFichier_;
    bool chargement_ = true;
    bool fermee_ = false;

    QString nomSelection_;
    std::function<void(ConditionList&)> editeurConditions_;

    void selectionChangee();
    void ouvrirSelectionAvancee();
    void initialiserDates();
};

// The cumulative operations per account, expenses or revenues.
class TfrmVisuCumul : public TfrmModeleVisu {
    Q_OBJECT
  public:
    TfrmVisuCumul(bool depenses, QWidget* parent);
    ~TfrmVisuCumul() override;
    cumuls::TdmCumuls& Module() { return *dm_; }
    db::Query& Liste() { return qrCumul_; }
    bool UnCompte() const;
    void RemplitcbSearch();

  protected:
    void RefreshData() override;
    void Print() override;

  private:
    bool depenses_;
    std::unique_ptr<cumuls::TdmCumuls> dm_;
    db::Query qrCumul_;
};

class TfrmVisuDepensesCumul : public TfrmVisuCumul {
    Q_OBJECT
  public:
    explicit TfrmVisuDepensesCumul(QWidget* parent = nullptr) : TfrmVisuCumul(true, parent) {}
};
class TfrmVisuRecettesCumul : public TfrmVisuCumul {
    Q_OBJECT
  public:
    explicit TfrmVisuRecettesCumul(QWidget* parent = nullptr) : TfrmVisuCumul(false, parent) {}
};

// The openers of "ActionRecDocSituation", "ActionHistoriqueMemoires", "ActionDepDocOpParCompte" and
// "ActionRecDocCumul".
void RegisterDocumentsWindows();

}  // namespace qor::pilvo::corrections
