#pragma once
// "Bordereaux chèques": the cheque slips' parameters of the establishment and its agency, one row
// per kind ("Trésor", "Carte bancaire", "CCP") with its payment account and its most receipts a
// slip, and the agency's Farpi account with its slips. OK checks, saves in one transaction and
// closes; a refusal keeps the dialog and its input, the focus on the field concerned. No SQL here:
// TdmParametresBordereaux reads and writes.
#include <QDialog>
#include <memory>

#include "ledrin/receipts/slips/slip_settings.h"

class QCheckBox;
class QComboBox;
class QSpinBox;

namespace qor::ledrin::slips {

class TfrmParamBordereaux : public QDialog {
    Q_OBJECT
  public:
    TfrmParamBordereaux(TdmMain& dm, const SessionContext& ctx, bool lectureSeule, QWidget* parent = nullptr);
    ~TfrmParamBordereaux() override;

    // One kind's row: "Trésor", "Carte bancaire", "CCP", then the Farpi slips.
    struct Ligne {
        QCheckBox* coche;
        QComboBox* compte;
        QSpinBox* nombre;
    };
    Ligne tresor, carte, ccp, farpi;
    QCheckBox* chbFarpi;
    QComboBox* cbDepotFarpi;

    ParametresBordereaux Saisie() const;
    // OK: true when saved (the dialog then accepts).
    bool Valider();

  private:
    std::unique_ptr<TdmParametresBordereaux> dm_;
    std::vector<std::pair<std::int64_t, QString>> comptes_;
    ParametresBordereaux charges_;

    Ligne nouvelleLigne(int plafond);
    void afficher(Ligne& l, const ParametreBordereau& p);
    void cocher(Ligne& l, const ParametreBordereau& stocke, bool coche);
    void majFarpi();
    QWidget* champ(ChampBordereau c) const;
};

}  // namespace qor::ledrin::slips
