#pragma once
// An entry dialog's guard against losing what the user typed: it notes every key, choice or tick the
// user gives the dialog's entries, and closing (the close box, Escape, "Annuler") with such an entry
// not saved asks first, "Non" keeping the entry. Closing an entry left untouched asks nothing.
// A dialog sets it up once its controls are built, routes its closing through `Confirmer` (its
// reject() and its "Annuler" buttons, see RelierAnnuler) and says when the entry is saved (Oublier)
// or changed by its own means, a line added through another dialog (Marquer).
#include <QObject>
#include <QSet>

class QDialog;
class QPushButton;

namespace qor {

class TAbandonSaisie : public QObject {
    Q_OBJECT
  public:
    // Watches the entries of `dialog` (the ones built later too, once it is shown); owned by it.
    explicit TAbandonSaisie(QDialog* dialog);

    // The question asked before a typed entry is dropped.
    static QString Question();

    // Whether the user typed something the dialog has not saved.
    bool Saisie() const { return saisie_; }
    void Marquer() { saisie_ = true; }
    void Oublier() { saisie_ = false; }
    // True when the dialog may close: nothing typed, or the user answered "Oui" to the question.
    bool Confirmer();
    // `annuler` closes through the dialog's reject() (so through Confirmer) instead of what it did.
    void RelierAnnuler(QPushButton* annuler);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QDialog* dialog_;
    QSet<QObject*> surveilles_;
    bool saisie_ = false;
    void surveiller();
};

}  // namespace qor
