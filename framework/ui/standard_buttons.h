#pragma once
// The suite's standard buttons: each carries its caption, its picture and the modal result that
// closes the dialog it sits in (0: the button closes nothing, the window decides).
// A button's result closes the dialog only while the dialog does not handle the click itself: a
// dialog that connects clicked() (its checks, its save) closes itself once they pass, so that a
// refused entry stays open as typed. A dialog with checks on OK builds it with BoutonGere (below).
#include <QPushButton>
#include <functional>

class QDialog;
class QHBoxLayout;

namespace qor {

class TBoutonStandard : public QPushButton {
    Q_OBJECT
public:
    int ModalResult() const { return modalResult_; }
    void SetModalResult(int result) { modalResult_ = result; }

protected:
    TBoutonStandard(const QString& caption, int modalResult, QWidget* parent);
    void setPicture(const QIcon& icon, bool onTheRight = false);

private:
    int modalResult_;
    // True once something besides the button's own closing handler is connected to clicked() (a
    // test's signal spy counts too): the dialog then decides what a click does, and the result closes
    // nothing by itself.
    bool ClicGereParLaFenetre() const;
};

class TBoutonAide : public TBoutonStandard {
    Q_OBJECT
public:
    explicit TBoutonAide(QWidget* parent = nullptr);
};
class TBoutonAnnuler : public TBoutonStandard {
    Q_OBJECT
public:
    explicit TBoutonAnnuler(QWidget* parent = nullptr);
};
class TBoutonAppliquer : public TBoutonStandard {
    Q_OBJECT
public:
    explicit TBoutonAppliquer(QWidget* parent = nullptr);
};
class TBoutonFermer : public TBoutonStandard {
    Q_OBJECT
public:
    explicit TBoutonFermer(QWidget* parent = nullptr);
};
class TBoutonOK : public TBoutonStandard {
    Q_OBJECT
public:
    explicit TBoutonOK(QWidget* parent = nullptr);
};
class TBoutonPrecedent : public TBoutonStandard {
    Q_OBJECT
public:
    explicit TBoutonPrecedent(QWidget* parent = nullptr);
};
class TBoutonSuivant : public TBoutonStandard {
    Q_OBJECT
public:
    explicit TBoutonSuivant(QWidget* parent = nullptr);
};
class TBoutonTerminer : public TBoutonStandard {
    Q_OBJECT
public:
    explicit TBoutonTerminer(QWidget* parent = nullptr);
};

// A standard button (caption, picture) whose dialog decides itself what a click does: a check before
// closing, a result of its own, an action that keeps the dialog open. The button then closes nothing
// by itself; the dialog connects its clicked() signal and closes (accept(), done()) once its checks
// pass. The one way of an OK with checks: `btOK = BoutonGere<TBoutonOK>(this);`.
template <class Button>
Button* BoutonGere(QWidget* parent) {
    auto* button = new Button(parent);
    button->SetModalResult(0);
    return button;
}

// The foot of a dialog: OK, Annuler and Aide on the right, as the suite's dialogs lay them out.
struct TPiedDialogue {
    QHBoxLayout* ligne;
    TBoutonOK* BoutonOK;
    TBoutonAnnuler* BoutonAnnuler;
    TBoutonAide* BoutonAide;
};
TPiedDialogue PiedOKAnnulerAide(QWidget* dialogue);

// The frame of the start-up dialogs (login, establishment choice): `groupe` above the foot, whose
// buttons (btOK the default, btCancel, btHelp) close nothing by themselves: the dialog connects OK to
// its own check, Annuler rejects and Aide calls `aide`.
TPiedDialogue CadreGroupeOKAnnulerAide(QDialog* dialogue, QWidget* groupe, std::function<void()> aide);

}  // namespace qor
