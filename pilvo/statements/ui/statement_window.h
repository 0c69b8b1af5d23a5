#pragma once
// "Aperçu / Impression des Etats du Budget": the statement of credit openings or of revenue
// forecasts, for one element, the activities starting with a code, every element, or the
// recapitulation by element. Printing every element from the preview sends the recapitulation at
// once to the same output.
#include <QButtonGroup>
#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <memory>

#include "framework/report_heading.h"
#include "pilvo/statements/statement_reports.h"
#include "pilvo/statements/statement_tables.h"
#include "pilvo/statements/ui/element_combo.h"

namespace qor {
class TBoutonStandard;
}

namespace qor::pilvo::statements {

// A titled group of exclusive choices whose items can be replaced.
class TGroupeChoix : public QGroupBox {
    Q_OBJECT
  public:
    TGroupeChoix(const QString& titre, QWidget* parent = nullptr);
    void DefinirItems(const QStringList& items, int colonnes = 1);
    int ItemIndex() const;
    void SetItemIndex(int index);
    int Nombre() const { return static_cast<int>(boutons_.size()); }
    QRadioButton* Bouton(int index) const { return boutons_.at(static_cast<size_t>(index)); }

  signals:
    void changement(int index);

  private:
    QButtonGroup groupe_;
    std::vector<QRadioButton*> boutons_;
};

class TfrmEtatBudget : public QDialog {
    Q_OBJECT
  public:
    explicit TfrmEtatBudget(QWidget* parent = nullptr);
    ~TfrmEtatBudget() override;

    // Shows the dialog modally; its modal result.
    static int AfficherEtatsBudget();

    // 0 one element, 1 activities starting with the code, 2 all, 3 the recapitulation.
    int ChoixSelection() const;
    QChar Utilisation() const;
    int Niveau() const { return rgPresentation->ItemIndex(); }

    // Builds and prints the detailed statement; true when it had rows. With `puisRecapitulatif`, the
    // recapitulation (computed before anything prints) follows on the same output when the user
    // printed the statement from the preview.
    bool ImprimerEtatDetail(int elementId, const QString& prefixe, bool puisRecapitulatif = false);
    bool ImprimerRecapEtat();

    TGroupeChoix* rgEtat;
    TGroupeChoix* rgPresentation;
    TGroupeChoix* rgSelect;
    TComboElements* cbLequel;
    QLineEdit* txtCode;
    QCheckBox* chbSautPage;
    TBoutonStandard* btnOK;
    TBoutonStandard* btnAnnuler;
    TBoutonStandard* btnAide;

  private:
    void etatChange();
    void presentationChange();
    void selectionChange();
    void rafraichirOK();
    void ok();
    ChoixEtat choix(bool unElement) const;

    std::unique_ptr<TdmEtatsBudget> dm_;
    TEntetePage entete_;
    QString statutMin_, statutMaj_;
};

}  // namespace qor::pilvo::statements
