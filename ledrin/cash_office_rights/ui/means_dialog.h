#pragma once
// "Saisie d'un moyen de règlement" (TfrmDetailMoyensReglement): one means of payment of the
// authorisation the detail window edits, on the receipt side ("MRRRC") or the advance side
// ("MRRAV"): its account, code, label, cheque remittance and, for a deposit means, the
// authorisation's deposit account (a new one to open, or an existing free one with its RIB or IBAN and
// BIC, label, holder and maximum). Four modes: create, modify, view, delete. It changes the objects in
// memory only; the authorisation's save writes them. No SQL.
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <functional>
#include <vector>

#include "framework/ui/numeric_edit.h"
#include "ledrin/cash_office_rights/means.h"

namespace qor {
class TdmMain;
class THabilVavuv;
class TMoyenReglement;
}

namespace qor::ledrin::cash_office_rights {

class TfrmDetailMoyensReglement : public QDialog {
    Q_OBJECT
  public:
    // `moyen`: the means of the authorisation's list (null in creation). `sepa`: IBAN and BIC in
    // place of the RIB; `zone`: "E" abroad.
    TfrmDetailMoyensReglement(TdmMain& dm, THabilVavuv& habilitation, TMoyenReglement* moyen, int mode,
                              const QString& cote, bool sepa, const QString& zone, QWidget* parent = nullptr);
    // OK: the checks, then the means applied to the objects; true when applied.
    bool btOKClick();
    // "Appliquer" (creation): as OK, then the dialog stays open for the next means.
    bool btAppliquerClick();
    // Leaving the account box: cheque box, deposit group, and the other side's cash or deposit
    // account of a mixed authorisation shared (message 80 or 270).
    void cbCpteExit();
    void SetAvertissement(std::function<void(int message, const QString& texte)> a) { avertir_ = std::move(a); }
    // After each "Appliquer" (the detail window refreshes its lists).
    std::function<void()> apresAppliquer;

    QComboBox* cbCpte;
    QLineEdit *edCode, *edLibelle;
    QCheckBox* cbCheque;
    QSpinBox* seCheque;
    QLabel* lbCheque;  // "Nb chèques par bordereau"
    QGroupBox* gbDepot;
    QRadioButton *rbOuverture, *rbCompteDepot;
    QComboBox *cbRIB, *cbIban, *cbTeneurCpt;
    QLineEdit *edBic, *edLibelleCptDep;
    TNombreCurrency* edMaxAuto;
    QPushButton *btOK, *btAnnuler, *btAppliquer;

  private:
    TdmMain& main_;
    TdmVisuMoyensReglement dm_;
    THabilVavuv& h_;
    TMoyenReglement* moyen_;
    int mode_;
    QString cote_;
    bool sepa_;
    QString zone_;
    bool partage_ = false;
    // The account text the last exit looked at (the exit runs once per change).
    QString dernierCompte_;
    bool sorti_ = false;
    std::vector<CompteOffert> comptes_;
    std::vector<DepotLibre> libres_;
    std::vector<Teneur> teneurs_;
    std::function<void(int, const QString&)> avertir_;

    void avertir(int message, const QString& texte = {});
    void chargerComptes();
    void charger();
    const CompteOffert* compteChoisi() const;
    const DepotLibre* depotChoisi() const;
    void verrouillerDepot(bool options, bool champs);
    void valider();
};

}  // namespace qor::ledrin::cash_office_rights
