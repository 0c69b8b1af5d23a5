#pragma once
// The line window: one debit or credit line of the entry being edited (account, amount, reference).
// It writes through the shared entries data module inside the entry window's transaction and never
// commits.
#include <QChar>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <cstdint>

#include "framework/ui/numeric_edit.h"
#include "platform/text/currency.h"

namespace qor::ledrin::ledger {

class TdmEcritures;

struct TLigneEcritureContexte {
    int mode = 0;  // 0 add, 1 modify
    int nombreDebits = 0, nombreCredits = 0;
    Currency montantPropose;
    QChar valeurs = QLatin1Char('G');
    bool bilanEntree = false;
    bool credit = false;
    std::int64_t ecritureId = -1;
};

class TfrmDetailLigneEcriture : public QDialog {
    Q_OBJECT
  public:
    // On the entry window's module.
    explicit TfrmDetailLigneEcriture(TdmEcritures& dm, QWidget* parent = nullptr);
    ~TfrmDetailLigneEcriture() override;

    // Builds the window, prepares it for the context, shows it modally and frees it.
    static int ShowCreateModal(TdmEcritures& dm, const QString& caption, const TLigneEcritureContexte& contexte);

    // Fills the account list and the fields for the context (also what tests call before driving it).
    void Preparer(const TLigneEcritureContexte& contexte);
    // The account chosen, -1 when no line of the list is selected.
    std::int64_t CompteChoisi() const;
    // OK and "Appliquer": saves the line; the window closes with `resultat` when it was saved.
    void Enregistrer(int resultat);

    QLineEdit* edNumero;
    QComboBox* cbCompte;
    TNumberEdit* edMontant;
    QLineEdit* edReference;
    QPushButton* btAppliquer;
    QPushButton* btOK;
    QPushButton* btAnnuler;
    QPushButton* btAide;

  private:
    TdmEcritures& dm_;
    TLigneEcritureContexte ctx_;
    std::int64_t ligneId_ = -1;

    void actualiserBoutons();
    void compteQuitte();
};

}  // namespace qor::ledrin::ledger
