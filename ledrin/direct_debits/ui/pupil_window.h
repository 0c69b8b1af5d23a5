#pragma once
// The pupil form (TfrmDetailEleve) the debtor window opens in creation, modification or view: number,
// name and first name of a new pupil; quality and income category (the latter only where the
// establishment uses categories). A missing field keeps the form open; a pupil whose quality and
// category have no tariff is only warned about.
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include "framework/business_objects_direct_debits.h"
#include "ledrin/direct_debits/debtors/debtors.h"

namespace qor::ledrin::direct_debits::ui {

class TfrmDetailEleve : public QDialog {
    Q_OBJECT
  public:
    enum Mode { Creation, Modification, Visualisation };
    explicit TfrmDetailEleve(Mode mode, QWidget* parent = nullptr);
    void Preparer(const QString& etablissement, const QString& patronyme, bool categories, const QString& debiteur,
                  const debtors::TEleve* eleve, const TQualites& qualites, const TCategories& categories_,
                  const TTarifsPrelev& tarifs);
    // OK's checks; true when the form is to close.
    bool Valider();
    QString GetNumero() const { return edNumero->text().trimmed(); }
    QString GetNom() const { return edNom->text().trimmed(); }
    QString GetPrenom() const { return edPrenom->text().trimmed(); }
    QString GetQualite() const { return cbQualite->currentData().toString(); }
    int GetCategorie() const { return cbCategorie->currentData().isValid() ? cbCategorie->currentData().toInt() : -1; }

    QLineEdit* edEtablissement;
    QLineEdit* edDebiteur;
    QLineEdit* edNumero;
    QLineEdit* edNom;
    QLineEdit* edPrenom;
    QComboBox* cbQualite;
    QComboBox* cbCategorie;
    QLabel* lbCategorie;
    // The quality box's type-ahead: up to two digits select the first quality beginning with them;
    // emptied a second after the last digit.
    QTimer* tmQualite;
    const QString& TamponQualite() const { return tampon_; }

  protected:
    bool eventFilter(QObject* objet, QEvent* evenement) override;

  private:
    QString tampon_;
    Mode mode_;
    const TTarifsPrelev* tarifs_ = nullptr;
};

}  // namespace qor::ledrin::direct_debits::ui
