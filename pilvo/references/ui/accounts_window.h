#pragma once
// The chart of reference accounts ("Plan comptable"), shared by every establishment: the list with
// its selection, and the account dialog. Editing is closed under the reference nomenclature; without
// an initial budget no revenue account is listed or created.
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include "framework/ui/detail_window.h"
#include "pilvo/references/ui/reference_windows.h"

namespace qor::pilvo::references {

struct TCompteSaisi {
    QString code, libelle;
    QChar utilisation = QLatin1Char(' '), capital = QLatin1Char('N'), attenuation = QLatin1Char('N');
};

class TfrmDetailCompte : public TfrmCModeleDetail {
    Q_OBJECT
  public:
    TfrmDetailCompte(TdmReferences& dm, QWidget* owner = nullptr);
    void Preparer(ModeSaisie mode, std::int64_t id, const TCompteSaisi& compte);
    TCompteSaisi Valeurs() const;

    QLineEdit* edCode;
    QLineEdit* edLib;
    QGroupBox* rgTypeUtilisation;
    QRadioButton* rbUtilisation[3];
    QCheckBox* cbOperationCapital;
    QCheckBox* cbAttenuation;

  private:
    TdmReferences& dm_;
    ModeSaisie mode_ = ModeSaisie::Creation;
    bool deuxChoix_ = false;  // without an initial budget: "Dépenses" and "Recettes et dépenses" only
    void majSaisie();
};

// Shows the account dialog; the values come back whatever the button. Returns the modal result.
int SaisirCompte(TdmReferences& dm, ModeSaisie mode, std::int64_t id, TCompteSaisi& compte);

class TfrmVisuComptes : public TfrmVisuReference {
    Q_OBJECT
  public:
    explicit TfrmVisuComptes(QWidget* parent = nullptr);
    void VisuModif(ModeSaisie mode);

  protected:
    db::Query& liste() const override { return dm_->QueryComptes; }
    QString colonneId() const override { return QStringLiteral("COMPTE_REFERENCE_ID"); }
    QString colonneCode() const override { return QStringLiteral("NUMERO"); }
    void ouvrir() override { dm_->OuvrirComptes(std::max(0, cbSelection->currentIndex())); }
    void presenterColonnes() override;
    void majActions() override;
    void Add() override;
    void Delete() override;
    void Modify() override { VisuModif(ModeSaisie::Modification); }
    void View() override { VisuModif(ModeSaisie::Visualisation); }
    void Print() override;

  private:
    bool budgetInitial_ = true;
};

}  // namespace qor::pilvo::references
