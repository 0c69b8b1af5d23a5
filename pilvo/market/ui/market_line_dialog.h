#pragma once
// One line of a document's split: a heading, a procedure, the forecast flag and the amount. While the
// user chooses the pair the dialog shows what the validated forecast still allows the document on
// it; an amount beyond it is refused, or, for a special profile, accepted after a warning. A heading
// or a procedure typed that does not exist may be created on the spot by a user who keeps the
// procurement headings.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <cstdint>
#include <memory>

#include "framework/ui/detail_window.h"
#include "framework/ui/numeric_edit.h"
#include "pilvo/market/market_assignment.h"
#include "pilvo/market/market_split.h"

namespace qor::pilvo::market {

class TfrmDetailAffectationMarche : public TfrmCModeleDetailAppliquer {
    Q_OBJECT
  public:
    // At most 7 procedures per establishment.
    static constexpr int kMaxProcedures = 7;

    TfrmDetailAffectationMarche(TdmAffectationMarche& dm, QWidget* owner = nullptr);
    ~TfrmDetailAffectationMarche() override;

    // Mode 0 creation (`montant` the amount proposed), 1 modification (`montant` the bound, -1 none).
    // The dialog's copy of the line comes back in `ligne` whatever the result: mrOk, mrYes for
    // "Appliquer" (the caller enters the next line at once), or mrCancel.
    static int ShowCreateModal(int mode, int helpContext, TLigneAffectationMarche& ligne, std::int64_t documentId,
                               const QString& type, bool controleSeuil, Currency montant);

    // Prepares the dialog for one line (what ShowCreateModal does before showing it).
    void Preparer(int mode, const TLigneAffectationMarche& ligne, std::int64_t documentId, const QString& type,
                  bool controleSeuil, Currency montant);
    const TLigneAffectationMarche& Ligne() const { return *ligne_; }

    // Leaving a combo with a text that names none of its items (what the focus change runs).
    void SortieRubriques();
    void SortieProcedures();

    bool ControlerEcran() override;
    void Ajouter() override { appliquer(); }
    void Modifier() override { appliquer(); }

    QComboBox* cbRubriques;
    QComboBox* cbProcedures;
    QCheckBox* cbEPCP;
    QLabel* stLabelDispo;
    QLabel* stMontantDispo;
    TNombreCurrency* ncMontant;
    QLabel* stLabelLimite;
    QLabel* stMontantLimite;

  protected:
    bool Appliquer() override;

  private:
    TdmAffectationMarche& dm_;
    std::unique_ptr<TLigneAffectationMarche> ligne_;
    bool controle_ = false;
    QString type_;
    std::int64_t documentId_ = -1;
    Currency disponible_;
    Currency borne_;
    bool depassement_ = false;
    bool enSortie_ = false;

    std::int64_t rubriqueChoisie() const;
    std::int64_t procedureChoisie() const;
    void remplirRubriques(std::int64_t aSelectionner);
    void remplirProcedures(std::int64_t aSelectionner);
    void rubriqueChangee();
    void epcpChange();
    void calculerDisponible();
    bool peutCreer() const;
    void appliquer();
    void focusChange(QWidget* ancien, QWidget* nouveau);
};

}  // namespace qor::pilvo::market
