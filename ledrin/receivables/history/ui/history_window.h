#pragma once
// The collection history's list (TfrmVisuHistoEncaissements): selection kind and its search list,
// origin, sort, the grid with its total, the detail of a line (TfrmDetailHistoEncaissements), the
// extraction. It only reads. Opened from the menu, or from the balance filtered on a payment account.
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <functional>
#include <vector>

#include "framework/form_modes.h"
#include "framework/session_context.h"
#include "ledrin/receivables/history/collection_history.h"

namespace qor::report {
class Report;
}

namespace qor::ledrin::history {

class TfrmVisuHistoEncaissements;

class TfrmDetailHistoEncaissements : public QDialog {
    Q_OBJECT
  public:
    TfrmDetailHistoEncaissements(TfrmVisuHistoEncaissements& liste, QWidget* parent = nullptr);
    // Reads the list's current row again; false when it has no detail any more.
    bool Charger();
    // The navigator: moves the list's current row, then reloads.
    void Premier();
    void Precedent();
    void Suivant();
    void Dernier();

    QLineEdit *edNumero, *edDate, *edEtablissement, *edCreance, *edReference, *edCompteLiaison, *edMontant, *edTireur,
        *edComptePaiement, *edCheque, *edObservation, *edOrigine, *edFiche1, *edFiche2, *edFicheEcriture;
    QLabel *lbCreance, *lbFiche1, *lbFiche2;
    QCheckBox *cbRecetteExterne, *cbEdite;

  protected:
    void keyPressEvent(QKeyEvent* e) override;

  private:
    TfrmVisuHistoEncaissements& liste_;
    void aller(int ligne);
};

class TfrmVisuHistoEncaissements : public QDialog {
    Q_OBJECT
  public:
    // `etablissements`: the user's establishments.
    TfrmVisuHistoEncaissements(TdmMain& dm, const SessionContext& ctx, QStringList etablissements, TFormMode mode,
                               bool chargerTout = true, QWidget* parent = nullptr);
    // The selection kind may no longer be changed; the payment accounts offered are the current
    // establishment's.
    void SetVerrou(bool verrou);
    // Opening from the balance: kind 4 on the account line `texte` ("etab - number - label"). False,
    // after the warning "Pas d'encaissement à afficher pour <texte>", when no line has that text.
    bool FiltrerCompte(const QString& texte);
    void ChoisirSelection(int kind, bool parUtilisateur = true);
    void RefreshData();
    void Visualiser();
    // "Imprimer": the history of the selection, previewed when it has lines (`apercu` in tests).
    void Imprimer();
    using Apercu = std::function<void(report::Report&)>;
    void SetApercu(Apercu a) { apercu_ = std::move(a); }
    // Extraction to `fichier` in the format (1 XML, 0 dBase), the message at the end; false on failure
    // (its warning shown, the file left as it was).
    bool Extraire(const QString& fichier, int format);

    CriteresHisto Criteres() const;
    const std::vector<LigneHistorique>& Liste() const { return liste_; }
    TdmHistoEncaissements& Module() { return dm_; }
    int LigneCourante() const { return grille->currentRow(); }
    void SetLigneCourante(int ligne);
    QString Agence() const { return ctx_.agence; }

    // Runs the detail dialog (exec() when not set) and the advanced-selection dialog (the suite's
    // when not set; it edits the conditions and answers whether they were accepted). Tests drive them.
    using Executeur = std::function<int(TfrmDetailHistoEncaissements&)>;
    void SetExecuteur(Executeur e) { executeur_ = std::move(e); }
    using SelectionAvancee = std::function<bool(ConditionList&)>;
    void SetSelectionAvancee(SelectionAvancee s) { avancee_ = std::move(s); }

    QComboBox *cbSelection, *cbRecherche, *cbOrigine, *cbTri;
    QPlainTextEdit* mmSelection;
    QTableWidget* grille;
    QLabel* lbTotal;
    QPushButton *btVisualiser, *btImprimer, *btExtraire, *btActualiser;

  private:
    TdmMain& main_;
    SessionContext ctx_;
    TdmHistoEncaissements dm_;
    TFormMode mode_;
    bool verrou_ = false;
    bool remplissage_ = false;
    std::vector<LigneHistorique> liste_;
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
