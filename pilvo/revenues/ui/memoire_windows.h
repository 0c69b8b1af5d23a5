#pragma once
// "Mémoires": the list of the mémoires not yet validated, their dialog, the edition (numbered, then
// printed with its copies, committed only once printed) and the validation.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>
#include <memory>

#include "framework/ui/detail_window.h"
#include "framework/ui/list_window.h"
#include "pilvo/revenues/memoires.h"
#include "pilvo/revenues/services_catalogue.h"

namespace qor::pilvo::revenues {

// Prints the documents of these mémoires: copy 1, then, with two copies or more, copy 2 (a
// duplicate) through the preview's follower on the printer copy 1 used. True only when the preview
// signalled the printing completed.
bool ImprimerDocumentsMemoires(TdmMemoires& dm, const std::vector<std::int64_t>& ids, bool duplicata,
                               bool papierEntete = false, int exemplaires = 2, QWidget* parent = nullptr);

class TfrmDetailMemoire : public TfrmCModeleDetail {
    Q_OBJECT
  public:
    // `ecritureCatalogue`: the user may write the services catalogue from a line.
    TfrmDetailMemoire(TdmMemoires& dm, int mode, std::int64_t memoireId, bool ecritureCatalogue, QWidget* owner = nullptr);
    static int ShowCreateModal(TdmMemoires& dm, int mode, std::int64_t memoireId, bool ecritureCatalogue,
                               QWidget* owner = nullptr);

    QComboBox *cbClient, *cbImputation;
    QLineEdit *edCommande, *edService, *edCode;
    QTreeWidget* lvPrestations;
    QLabel* lbTotal;
    std::vector<TLigneMemoire> lignes;

    // Adds (or sets the quantity of) a line from the catalogue and recomputes the total.
    void AjouterLigne(std::int64_t prestationId, Currency nombre);
    void AfficherLignes();
    bool ControlerEcran() override;

  private:
    TdmMemoires& dm_;
    TdmPrestations prestations_;
    int mode_;
    std::int64_t id_;
    bool ecriture_;
    void ajouterParDialogue();
};

class TfrmMemoires : public TfrmModeleVisu {
    Q_OBJECT
  public:
    explicit TfrmMemoires(QWidget* parent = nullptr);
    ~TfrmMemoires() override;
    TdmMemoires& Module() { return *dm_; }
    QAction* ActionEditer;
    QAction* ActionValider;
    void Editer();
    void Valider();

  protected:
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
};

}  // namespace qor::pilvo::revenues
