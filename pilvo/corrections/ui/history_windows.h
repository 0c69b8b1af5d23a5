#pragma once
// The windows of the histories: the four lists of printed documents with their detail dialog (the
// one value they change is a document's supporting documents), the history of closed
// re-imputations with its view-only detail, and the certificates' window ("En attente", "Edités",
// "Editer", "Rééditer"). Each list owns its data module and hands it to its dialog by reference.
// The writes ("&Modifier...", "&Editer...") need read-write, checked again in their handlers.
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTreeWidget>
#include <memory>

#include "framework/ui/list_window.h"
#include "pilvo/corrections/certificates/certificates.h"
#include "pilvo/corrections/histories/histories.h"
#include "pilvo/corrections/reimputation_history/reimputation_history.h"
#include "platform/db/paged_query.h"

namespace qor::pilvo::corrections {

// One document of a history: mode 1 modifies its number of supporting documents, 2 views it.
class TfrmDetailHistorique : public QDialog {
    Q_OBJECT
  public:
    TfrmDetailHistorique(histories::TdmHistorique& dm, int mode, std::int64_t id, int sorte, int nbListe, QWidget* owner = nullptr);
    // 1 when saved, 2 otherwise (not loaded, the question answered No, cancelled).
    static int ShowCreateModal(histories::TdmHistorique& dm, int mode, std::int64_t id, int sorte, int nbListe,
                               QWidget* owner = nullptr);
    QLineEdit *EdNoBordereau, *edNoDocument, *edService, *edCompte, *edNatureOperation, *edMontant;
    QSpinBox* seNbPieces;
    QPushButton *btOK, *btCancel;
    // True when saved (the dialog closes); false when it stays open (its message shown, OK disabled
    // after another user's change).
    bool btOKClick();
    // 6 to show the dialog, another answer to stop.
    int Charger();

  private:
    histories::TdmHistorique& dm_;
    int mode_, sorte_, nbListe_;
    std::int64_t id_;
};

class TfrmVisuHistorique : public TfrmModeleVisu {
    Q_OBJECT
  public:
    TfrmVisuHistorique(histories::TMembre membre, QWidget* parent);
    ~TfrmVisuHistorique() override;
    histories::TdmHistorique& Module() { return *dm_; }

  protected:
    void RefreshData() override;
    void Modify() override;
    void View() override;
    void Print() override;
    void dsGrilleVisuDataChange() override;

  private:
    histories::TMembre membre_;
    std::unique_ptr<histories::TdmHistorique> dm_;
    db::PagedQuery tqGrilleVisu_;
    QString code() const;
    void VisuModif(int mode);
};

class TfrmVisuHistoMandats : public TfrmVisuHistorique {
    Q_OBJECT
  public:
    explicit TfrmVisuHistoMandats(QWidget* parent = nullptr) : TfrmVisuHistorique(histories::TMembre::Mandats, parent) {}
};
class TfrmVisuHistoRecettes : public TfrmVisuHistorique {
    Q_OBJECT
  public:
    explicit TfrmVisuHistoRecettes(QWidget* parent = nullptr) : TfrmVisuHistorique(histories::TMembre::Recettes, parent) {}
};
class TfrmVisuHistoReversements : public TfrmVisuHistorique {
    Q_OBJECT
  public:
    explicit TfrmVisuHistoReversements(QWidget* parent = nullptr) : TfrmVisuHistorique(histories::TMembre::Reversements, parent) {}
};
class TfrmVisuHistoReductions : public TfrmVisuHistorique {
    Q_OBJECT
  public:
    explicit TfrmVisuHistoReductions(QWidget* parent = nullptr) : TfrmVisuHistorique(histories::TMembre::Reductions, parent) {}
};

// A closed re-imputation, view only: its origin line and its receiving lines.
class TfrmDetailReimputationHistorique : public QDialog {
    Q_OBJECT
  public:
    TfrmDetailReimputationHistorique(reimputation_history::TdmReimputationsHistorique& dm,
                                     const reimputation_history::TReimputationHistorique& h, QWidget* owner = nullptr);
    static int ShowCreateModal(reimputation_history::TdmReimputationsHistorique& dm,
                               const reimputation_history::TReimputationHistorique& h, QWidget* owner = nullptr);
    QLineEdit *edNature, *edNumero, *edDate, *edTiers, *edOrigine;
    // The origin: its slip, its mandate or order, its liquidation or revenue line, what it had to
    // re-impute, and its budget line's four codes.
    QLineEdit *edBordereau, *edPiece, *edLigne, *edMontant, *edService, *edDomaine, *edActivite, *edCompte;
    QTableWidget* twLignes;  // "Service", "Domaine", "Activité", "Compte", "Montant", "Disponible"
    QPushButton* btFermer;
    int Charger();

  private:
    reimputation_history::TdmReimputationsHistorique& dm_;
    reimputation_history::TReimputationHistorique h_;
};

class TfrmHistoriqueReimputations : public TfrmModeleVisu {
    Q_OBJECT
  public:
    explicit TfrmHistoriqueReimputations(QWidget* parent = nullptr);
    ~TfrmHistoriqueReimputations() override;
    reimputation_history::TdmReimputationsHistorique& Module() { return *dm_; }

  protected:
    void RefreshData() override;
    void View() override;
    void Print() override;
    void dsGrilleVisuDataChange() override;

  private:
    std::unique_ptr<reimputation_history::TdmReimputationsHistorique> dm_;
    db::PagedQuery tqGrilleVisu_;
    QString valeur() const;
    reimputation_history::TReimputationHistorique courante();
};

class TfrmVisuCertificats : public TfrmModeleVisu {
    Q_OBJECT
  public:
    explicit TfrmVisuCertificats(QWidget* parent = nullptr);
    ~TfrmVisuCertificats() override;
    // The one window, brought forward, or a new one; a failure to open it is logged as the
    // certificates' own.
    static TfrmVisuCertificats* ShowCreate(const QString& caption, TFormMode mode);
    QLabel* lbMaitre;       // the left panel's title
    certificates::TdmCertificats& Module() { return *dm_; }
    QTreeWidget* tvMaitre;  // "En attente", "Edités"
    QLabel* lbTitre;        // the list's title for the chosen node
    QAction *ActionEditionCertificats, *ActionReEdition;
    void ActionEditionCertificatsExecute();
    void ActionReEditionExecute();

  protected:
    void RefreshData() override;
    void dsGrilleVisuDataChange() override;

  private:
    std::unique_ptr<certificates::TdmCertificats> dm_;
    db::PagedQuery tqGrilleVisu_;
    bool edites() const;
};

// Opens the histories and the certificates from ActionDepDocHistoMandats, ActionDepDocHistoReversements,
// ActionRecDocHistoRecettes, ActionRecDocHistoReductions, ActionHistoriqueDesReimputations and
// ActionDocumentsReimputations.
void RegisterHistoryWindows();

}  // namespace qor::pilvo::corrections
