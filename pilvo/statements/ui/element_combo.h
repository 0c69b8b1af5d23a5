#pragma once
// The element list of the statement and history dialogs: each line an element's code, " - " and
// label with the element's identifier. Typing completes it: the first line whose code (the text before
// the first "-") equals the typed text, letter case ignored, or whose whole text equals it, becomes the
// chosen line, its completed part selected so that typing goes on. Leaving the list chooses the line
// whose text equals what was typed.
#include <QComboBox>
#include <vector>

#include "pilvo/statements/statement_tables.h"

namespace qor::pilvo::statements {

class TComboElements : public QComboBox {
    Q_OBJECT
  public:
    explicit TComboElements(QWidget* parent = nullptr);

    void Remplir(const std::vector<ElementEtat>& elements);
    void Vider();
    // The chosen line's element identifier; -1 when no line is chosen.
    int ElementChoisi() const;
    bool LigneChoisie() const { return ElementChoisi() != -1; }

  signals:
    void choixChange();

  protected:
    void focusOutEvent(QFocusEvent* e) override;

  private:
    void completer(const QString& tape);
};

}  // namespace qor::pilvo::statements
