/*
 * Declares three windows that lean on each other in one direction. The detail dialog holds a
 * reference to the list and takes its account, data module and right to write from there. The
 * ticket dialog knows neither of them: it fills one ticket through Saisir and leaves storing it to
 * the caller.
 */
#pragma once
// The windows of the inactive-value developments: the list of the accounts with a debit balance (tabs
// "Saisie" and "Document"), the development dialog with its ticket lines, and the ticket dialog. The
// list owns the data module; each save reads the development again.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <memory>
#include <vector>

#include "framework/ui/detail_window.h"
#include "framework/ui/list_window_tabbed.h"
#include "framework/ui/text_rows_dataset.h"
#include "ledrin/closing/developments/title_developments.h"

namespace qor {
class TNombreCurrency;
}

namespace qor::ledrin::developments {

class TfrmVisuEtatDevSoldeCteTitres : public TfrmModeleVisuAOnglet {
    Q_OBJECT
  public:
    explicit TfrmVisuEtatDevSoldeCteTitres(QWidget* parent = nullptr);
    ~TfrmVisuEtatDevSoldeCteTitres() override;
    static void ShowCreate(const QString& caption, TFormMode mode, int origine);
    void SetOrigine(int origine);

    TdmEtatDevSoldeCompteTitre& DataModule() { return *dm_; }
    // Null when no listed account is current; the pointer holds until the next RafraichirSur.
    const CompteDevTitre* CompteCourant() const;
    // The dialogs ask this before each change, on top of their own access mode. fmModifyOnly
    // counts as writing.
    bool Ecriture() const { return FormMode() == fmModifyOnly || FormMode() == fmReadWrite; }
    void RafraichirSur(std::int64_t id);
    std::int64_t Suivant(std::int64_t id) const;

    void Modify() override;
    void View() override;
    void Print() override;
    void EditerTout();
    void RefreshData(int page) override;
    void OngletChange(int page) override;

    QAction* ActionEditerTout;

  protected:
    // Empty because the rows are accounts selected by the data module, which this window neither
    // creates nor removes.
    void Add() override {}
    void Delete() override {}
    void Preview() override {}
    void dsGrilleVisuDataChange() override;

  private:
    std::unique_ptr<TdmEtatDevSoldeCompteTitre> dm_;
    QMenu* menu_ = nullptr;
    TLignesTexte lignes_;
    // The accounts behind the rows of lignes_, both refilled together by RafraichirSur.
    std::vector<CompteDevTitre> comptes_;
    int onglet() const { return pcVisuOnglet->currentIndex(); }
    void editer(bool seul);
};

class TfrmDetailDevSoldeCteTitres : public TfrmCModeleDetail {
    Q_OBJECT
  public:
    TfrmDetailDevSoldeCteTitres(TfrmVisuEtatDevSoldeCteTitres& liste, QWidget* owner = nullptr);
    static int ShowCreateModal(TfrmVisuEtatDevSoldeCteTitres& liste, TFormAcces mode);

    void initialiser() override;
    bool ControlerEcran() override;
    void Modifier() override;
    // Includes the lines marked deleted (Etat 1), which the grid does not show.
    std::vector<TOperationDevTitre>& Lignes() { return lignes_; }
    void RemplirGrille();
    void AjouterTicket();
    void ModifierTicket();
    void SupprimerTicket();

    QLabel *lbCompte, *lbTotal;
    QTableWidget* grille;
    QPushButton *btAjouter, *btModifier, *btSupprimer;

  private:
    // Not owned; ShowCreateModal also makes the list the dialog's parent widget.
    TfrmVisuEtatDevSoldeCteTitres& liste_;
    CompteDevTitre compte_;
    // lues_ stays as loaded, lignes_ carries the edits.
    std::vector<TOperationDevTitre> lues_, lignes_;
    int indexTicket() const;
};

class TfrmDetailTicketsDevSoldeCteTitres : public TfrmCModeleDetail {
    Q_OBJECT
  public:
    explicit TfrmDetailTicketsDevSoldeCteTitres(QWidget* owner = nullptr);
    static bool Saisir(QWidget* owner, TFormAcces mode, TOperationDevTitre& ticket);
    bool ControlerEcran() override;
    // The typed number, 0 when the text is not a whole number.
    int Nombre() const;

    QLineEdit *edNature, *edNombre;
    TNombreCurrency* edValeur;
    QLabel* lbMontant;
};

// The openers of the inactive-value developments (other documents and handover).
void RegisterTitleDevelopmentWindows();

}  // namespace qor::ledrin::developments
