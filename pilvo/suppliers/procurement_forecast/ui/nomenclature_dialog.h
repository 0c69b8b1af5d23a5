#pragma once
// One line of the purchase forecast: a couple (market heading, purchase procedure) with its forecast
// amount in the version in preparation, and, for an existing line, what the expenses already used on
// the couple. A heading or a procedure typed that does not exist may be created on the way (seven
// procedures at most); leaving the amount suggests the procedure the reference bands call for. The
// forecast may not fall below what was already spent on it, and a couple appears once per version.
//
// In modification the default button "Suivant" saves a changed line as OK does before the list moves
// on to the next line; an unchanged line moves on without writing.
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cstdint>

#include "framework/ui/detail_window.h"
#include "framework/ui/numeric_edit.h"
#include "pilvo/suppliers/procurement_forecast/nomenclature_forecast.h"

namespace qor::pilvo::procurement_forecast {

// The grid's current row as the dialog reads it (modes 1 and 2).
struct TLigneNomenclature {
    std::int64_t id = -1;             // COLUMN1
    QString categorie;                // COLUMN2 (letter)
    QString rubrique;                 // COLUMN3
    QString abrege, libelleProcedure; // COLUMN4, COLUMN12
    std::int64_t procedureId = -1;    // COLUMN11
    Currency prevision, nonEpa, engage, liquide, mandate;  // COLUMN5, 7, 8, 9, 10
    bool derniere = true;             // no line follows in the list
};

class TfrmDetailNomenclatureMarche : public TfrmCModeleDetailAppliquer {
    Q_OBJECT
  public:
    static constexpr int kMaxProcedures = 7;
    static constexpr int mrSuivant = 6;  // "Appliquer" in creation, "Suivant" in modification

    TfrmDetailNomenclatureMarche(TdmNomenclatureMarche& dm, QWidget* owner = nullptr);

    // Mode 0 or 4 creation, 1 modification, 2 view; 2 (Cancel) at once for another mode. The line's
    // id comes back in `idCourant` after a creation.
    static int ShowCreateModal(TdmNomenclatureMarche& dm, int mode, int utilise, std::int64_t version,
                               std::int64_t& idCourant, bool saisie, const TLigneNomenclature& ligne);
    void Preparer(int mode, int utilise, std::int64_t version, bool saisie, const TLigneNomenclature& ligne);
    std::int64_t IdCourant() const { return idCourant_; }

    bool SaisieValide();
    bool ValiderSaisie();
    // Leaving a box (what the focus change runs).
    void SortieRubrique();
    void SortieProcedure();
    void SortieMontant();
    void btSuivantClick();

    bool ControlerEcran() override;

    QGroupBox *gbNomenclature, *gbPrevision, *gbProcedure, *gbUtilisation, *gbTotal;
    QComboBox* cbListRubrique;
    QLineEdit* edCategorie;
    TNombreCurrency* edMontant;
    QComboBox* cbProcedure;
    QLabel *lbTotalUtilise, *lbEngage, *lbLiquide, *lbMandate, *lbDisponible, *lbTotalMarches, *lbNonEpa;
    QPushButton* btSuivant;

  protected:
    bool Appliquer() override;

  private:
    TdmNomenclatureMarche& dm_;
    int mode_ = 0;
    int utilise_ = 0;
    bool saisie_ = true;
    std::int64_t version_ = -1;
    std::int64_t idCourant_ = -1;
    TLigneNomenclature ligne_;
    QString procedureInitiale_;
    Currency montantInitial_;
    Currency totalUtilise_, totalMarches_;
    bool enSortie_ = false;

    bool itemDe(const QComboBox* combo) const;
    void majOk();
    bool enregistrer();
    void focusChange(QWidget* ancien, QWidget* nouveau);
};

}  // namespace qor::pilvo::procurement_forecast
