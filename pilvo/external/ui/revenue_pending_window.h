#pragma once
// "Recettes externes en attente" (TfrmVisuRecExtEnAttente): the external invoices and credit notes not
// yet validated, selected (an invoice, a domain, an activity, an account, on reversal or not) and
// sorted (invoice number, imputation), printed, each opened in its detail window
// (TfrmDetailRecetteExterne) and validated one reception at a time by the validation wizard. The
// detail completes a document: its attached documents and comment and, for an invoice, its budget
// line of the current budget (service "FC") or a reversal revenue order of the previous year, whose
// split it shows as the save will make it. Writes go through TdmRecExtEnAttente; no SQL here.
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableWidget>
#include <functional>
#include <memory>
#include <optional>

#include "framework/ui/list_window.h"
#include "pilvo/external/revenues/revenue_pending.h"

namespace qor {
class TBoutonOK;
class TBoutonAnnuler;
class TBoutonSuivant;
namespace report {
class Report;
}
}  // namespace qor

namespace qor::pilvo::budget {
class TRCBCImputationsDBE2;
}

namespace qor::pilvo::external {

// A document of the list: its id (the credit note's for a credit note) and its kind.
struct TDocumentListe {
    std::int64_t id = -1;
    bool avoir = false;
};

class TfrmDetailRecetteExterne : public QDialog {
    Q_OBJECT
  public:
    enum Mode { mModification = 1, mVisualisation = 2 };
    // `suivant`: moves the list to its next row and gives its document; none after the last row.
    using Suivant = std::function<std::optional<TDocumentListe>()>;
    TfrmDetailRecetteExterne(TdmRecExtEnAttente& dm, int mode, Suivant suivant = {}, QWidget* parent = nullptr);
    ~TfrmDetailRecetteExterne() override;

    // Reads the document and shows it modally; 0 when it is gone (told with message 219).
    static int ShowCreateModal(TdmRecExtEnAttente& dm, int mode, const TDocumentListe& document, Suivant suivant,
                               QWidget* parent = nullptr);
    // Reads and shows a document; false when it is gone.
    bool Charger(const TDocumentListe& document);
    void BtOkClick();
    void BtSuivantClick();
    // The order chosen: the split shown as the save will make it.
    void cbOrdreChange();
    void cbSurExtourneClick();
    void cbDebiteurChange();
    // A domain or activity code typed in the picker that names none: its creation offered (an
    // activity under a predefined root is a subdivision, never of "0CAP-" or "0PAR-"; no State
    // activity "1..."), then chosen when the user may see it.
    void CreerDomaine(const QString& code);
    void CreerActivite(const QString& code);

    QLineEdit *edFacture, *edAvoir;
    QCheckBox* cbSurExtourne;
    QLineEdit *edDebiteur, *edAdresse, *edCodePostal, *edVille;
    budget::TRCBCImputationsDBE2* RCBCImp;
    QGroupBox* gbExtourne;
    QComboBox* cbDebiteur;
    QComboBox* cbOrdre;
    QLabel* lbBordereau;
    QLabel* lbReste;
    QTableWidget* grLignes;  // the lines of the split, read-only, with their total
    QLineEdit* edMontant;
    QSpinBox* sePieces;
    QLineEdit* edCommentaire;
    TBoutonSuivant* btSuivant;
    TBoutonOK* btOK;
    TBoutonAnnuler* btAnnuler;

    bool Recalcule() const { return recalcule_; }

  private:
    TdmRecExtEnAttente& dm_;
    int mode_;
    Suivant suivant_;
    TDocumentRecExt doc_;
    bool avoir_ = false;
    bool chargeAuChargement_ = false;
    bool recalcule_ = false;
    std::vector<TOrdreExtourne> ordres_;

    void afficher();
    void preparerImputation();
    void remplirDebiteurs();
    void remplirOrdres(const QString& debiteur);
    void recalculerExtourne(bool message);
    void activerControles();
    bool controler();
    // True once saved (or nothing was to be written).
    bool valider();
    const TOrdreExtourne* ordreChoisi() const;
};

class TfrmVisuRecExtEnAttente : public TfrmModeleVisu {
    Q_OBJECT
  public:
    explicit TfrmVisuRecExtEnAttente(QWidget* parent = nullptr);
    ~TfrmVisuRecExtEnAttente() override;

    static void Ouvrir(const QString& caption, TFormMode mode);
    TdmRecExtEnAttente& Module() { return *dm_; }

    QAction* ActionValider;
    bool TousAdmis() const { return tousAdmis_; }

    void RefreshData() override;
    void Modify() override;
    void View() override;
    void Print() override;
    void ActionValiderExecute();
    void cbSelectionChange();

    // Tests: where the print goes instead of the preview.
    void SetApercu(std::function<void(report::Report&)> a) { apercu_ = std::move(a); }

  protected:
    void dsGrilleVisuDataChange() override;

  private:
    std::unique_ptr<TdmRecExtEnAttente> dm_;
    std::function<void(report::Report&)> apercu_;
    bool tousAdmis_ = false;
    bool remplissage_ = false;
    bool vide() const;
    QString valeurFiltre() const;
    TDocumentListe documentCourant() const;
    void ouvrirDetail(int mode);
};

}  // namespace qor::pilvo::external
