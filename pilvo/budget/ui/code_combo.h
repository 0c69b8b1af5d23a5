#pragma once
// The rows of the budget-line picker: a combo box that positions itself on the first line whose
// code begins with what is typed, compared with the program's folding of codes (so "etu" finds
// "ÉTUDE - Études"), and that applies the picker's typing rules before it takes a key; and the row
// that shows it with its caption and the available amount of its choice.
#include <QComboBox>
#include <QFrame>
#include <QLabel>

#include "pilvo/budget/code_order.h"

namespace qor::pilvo::budget {

class TComboImputation : public QComboBox {
    Q_OBJECT
  public:
    explicit TComboImputation(QWidget* parent = nullptr);

    RegleSaisieCode regle;
    // First line whose text begins with `texte` (folded; every line begins with an empty text).
    int ChercherPrefixe(const QString& texte) const;
    // The line "code - label" whose code is exactly `code` (folded); -1 when none.
    int ChercherCode(const QString& code) const;
    // Selects a line (-1: none, text cleared) without reporting a change.
    void Positionner(int index);

  signals:
    // The selection or the text changed by the user.
    void Change();
    // The combo lost the focus.
    void Sortie();

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

  private:
    bool changing_ = false;
    void texteEdite();
    QString texteApresSuppression(bool avant) const;
};

class TPanelComboDispo : public QFrame {
    Q_OBJECT
  public:
    TPanelComboDispo(const QString& libelle, int tag, QWidget* parent = nullptr);

    TComboImputation* Combo() const { return combo_; }
    int Tag() const { return tag_; }
    // Where the combo starts: after the widest caption of the picker's rows.
    int DebutCombo() const;
    QString Dispo() const { return montant_->text(); }
    void SetDispo(const QString& texte) { montant_->setText(showDispo_ ? texte : QString()); }
    bool ShowDispo() const { return showDispo_; }
    void SetShowDispo(bool show);
    int MaxLen() const { return combo_->regle.maxLen; }
    void SetMaxLen(int n) { combo_->regle.maxLen = n; }
    bool FreeNum() const { return combo_->regle.freeNum; }
    void SetFreeNum(bool f) { combo_->regle.freeNum = f; }

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    int tag_;
    bool showDispo_ = true;
    QLabel* libelle_;
    TComboImputation* combo_;
    QFrame* separateur_;
    QLabel* montant_;
    void placer();
};

}  // namespace qor::pilvo::budget
