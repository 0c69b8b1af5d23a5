#pragma once
// The collection history's list (TfrmVisuHistoEncaissements, a child window of the main window):
// selection kind and its search list, origin, sort, the grid with its total, the detail of a line
// (TfrmDetailHistoEncaissements), the extraction. It only reads. Opened from the menu, or from the
// balance filtered on a payment account.
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "framework/form_modes.h"
#include "framework/session_context.h"
#include "framework/ui/list_window.h"
#include "framework/ui/row_detail_dialog.h"
#include "ledrin/receivables/history/collection_history.h"

namespace qor::report {
class Report;
}

namespace qor::ledrin::history {

class TfrmVisuHistoEncaissements;

class TfrmDetailHistoEncaissements : public TDetailLigneNavigable {
    Q_OBJECT
  public:
    TfrmDetailHistoEncaissements(TfrmVisuHistoEncaissements& liste, QWidget* parent = nullptr);
    // Reads the list's current row again; false when it has no detail any more.
    bool Charger() override;

    QLineEdit *edNumero, *edDate, *edEtablissement, *edCreance, *edReference, *edCompteLiaison, *edMontant, *edTireur,
        *edComptePaiement, *edCheque, *edObservation, *edOrigine, *edFiche1, *edFiche2, *edFicheEcriture;
    QLabel *lbCreance, *lbFiche1, *lbFiche2;
    QCheckBox *cbRecetteExterne, *cbEdite;

  private:
    TfrmVisuHistoEncaissements& liste_;
};

// The list: a child window of the main window on the list template, with its menu "Historique des
// encaissements" (Visualiser, Imprimer, Extraire, Actualiser), the selection and sort rows, the
// origin beside the sort, and the total under the grid.
class TfrmVisuHistoEncaissements : public TfrmModeleVisu, public TLignesNavigables {
    Q_OBJECT
  public:
    // The opener's: the program's main data module and session, the user's establishments.
    explicit TfrmVisuHistoEncaissements(QWidget* parent = nullptr);
    // `etablissements`: the user's establishments.
    TfrmVisuHistoEncaissements(TdmMain& dm, const SessionContext& ctx, QStringList etablissements, TFormMode mode,
                               bool chargerTout = true, QWidget* parent = nullptr);
    ~TfrmVisuHistoEncaissements() override;
    // The selection kind may no longer be changed; the payment accounts offered are the current
    // establishment's.
    void SetVerrou(bool verrou);
    // Opening from the balance: kind 4 on the account line `texte` ("etab - number - label"). False,
    // after the warning "Pas d'encaissement à afficher pour <texte>", when no line has that text.
    bool FiltrerCompte(const QString& texte);
    void ChoisirSelection(int kind, bool parUtilisateur = true);
    void RefreshData() override;
    void Visualiser();
    // "Imprimer": the history of the selection, previewed when it has lines (`apercu` in tests).
    void Imprimer();
    using Apercu = std::function<void(report::Report&)>;
    void SetApercu(Apercu a) { apercu_ = std::move(a); }
    // Extraction to `fichier` in the format (1 XML, 0 dBase), the message at the end; false on failure
    // (its warning shown, the file left as it was).
    bool Extraire(const QString& fichier, int format);

    CriteresHisto Criteres() const;
    TdmHistoEncaissements& Module() { return dm_; }
    // The list's paged query (null before the first read): the rows read so far, the next page read
    // when the grid scrolls to their end.
    db::PagedQuery* Liste() const { return liste_.get(); }
    // The grid's current row (0-based, -1 none), moved by the detail's navigator; a row not read yet
    // is read first.
    int LigneCourante() const override;
    void SetLigneCourante(int ligne) override;
    // The current row as a history line (none without one).
    std::optional<LigneHistorique> LigneCouranteLue() const;
    // The grid as the user reads it: its rows read so far and a cell's text (columns as shown, 0 the
    // hidden id).
    int NombreLignes() const override { return liste_ && liste_->Active() ? liste_->RecordCount() : 0; }
    // Reads the rest of the list; the number of its rows.
    int LireTout() override;
    QString Cellule(int ligne, int colonne) const;
    QString Agence() const { return ctx_.agence; }

    // Runs the detail dialog (exec() when not set) and the advanced-selection dialog (the suite's
    // when not set; it edits the conditions and answers whether they were accepted). Tests drive them.
    using Executeur = std::function<int(TfrmDetailHistoEncaissements&)>;
    void SetExecuteur(Executeur e) { executeur_ = std::move(e); }
    using SelectionAvancee = std::function<bool(ConditionList&)>;
    void SetSelectionAvancee(SelectionAvancee s) { avancee_ = std::move(s); }

    QComboBox* cbRecherche = nullptr;  // the template's search combo
    QComboBox* cbOrigine = nullptr;
    QLabel* lbOrigine = nullptr;
    QPlainTextEdit* mmSelection = nullptr;  // the template's advanced-selection text
    QAction* ActionExtraire = nullptr;

  protected:
    void View() override { Visualiser(); }
    void Print() override { Imprimer(); }
    void dsGrilleVisuDataChange() override;
    void ResizeRule() override;

  private:
    TdmMain& main_;
    SessionContext ctx_;
    TdmHistoEncaissements dm_;
    bool verrou_ = false;
    bool remplissage_ = false;
    std::unique_ptr<db::PagedQuery> liste_;
    int lectures_ = 0;  // the re-reads so far: a total asked before the last one is not shown
    std::vector<LigneRecherche> recherche_;
    ConditionList conditions_;
    Executeur executeur_;
    SelectionAvancee avancee_;
    Apercu apercu_;
    void remplirRecherche(int kind);
};

// The balance's "Voir E&ncaissements": offered when the user may open the history at all; opens it
// on the account line (number " - " label) of the current establishment.
bool EncaissementsVisiblesSession();
void OuvrirEncaissementsDuCompte(const QString& ligneCompte);

void RegisterHistoryWindows();

}  // namespace qor::ledrin::history
