#pragma once
// The button of the "C" family: one of nine standard roles sets its caption, glyph, default and
// cancel roles and the result it gives its dialog.
#include <QPushButton>

class QShortcut;

namespace qor {

enum TTypeButton {
    tbNormal,
    tbAide,
    tbAnnuler,
    tbAppliquer,
    tbEnregistrerFermer,
    tbFermer,
    tbOk,
    tbPrecedent,
    tbSuivant,
    tbTerminer,
};

class TCButton : public QPushButton {
    Q_OBJECT
  public:
    explicit TCButton(QWidget* parent = nullptr);

    TTypeButton TypeButton() const { return typeButton_; }
    void SetTypeButton(TTypeButton type);

    // The result a click gives the dialog that holds the button (mrNone: the dialog stays open).
    int ModalResult() const { return modalResult_; }
    void SetModalResult(int result) { modalResult_ = result; }
    // Escape in the button's window clicks it.
    bool Cancel() const { return cancel_; }
    void SetCancel(bool cancel);

  private:
    TTypeButton typeButton_ = tbOk;
    int modalResult_ = 0;
    bool cancel_ = false;
    QShortcut* escape_ = nullptr;

    void clickedByUser();
};

}  // namespace qor
