#pragma once
// The read-only detail dialog shown over a list's current row (the collection histories of Ledrin
// and Vavuv): its navigator and the arrow, Home and End keys move the list's row, a row not read yet
// read first and past the list's end the current row kept, then the dialog shows the row again.
#include <QDialog>

#include "framework/ui/record_navigator.h"

class QKeyEvent;

namespace qor {

// What the dialog moves: the list window's rows as the user reads them.
class TLignesNavigables {
  public:
    virtual ~TLignesNavigables() = default;
    // The rows read so far.
    virtual int NombreLignes() const = 0;
    // The current row (0-based, -1 none).
    virtual int LigneCourante() const = 0;
    virtual void SetLigneCourante(int ligne) = 0;
    // Reads the rest of the list; the number of its rows.
    virtual int LireTout() = 0;
};

class TDetailLigneNavigable : public QDialog {
    Q_OBJECT
  public:
    explicit TDetailLigneNavigable(TLignesNavigables& lignes, QWidget* parent = nullptr);
    // Shows the list's current row; false without one.
    virtual bool Charger() = 0;
    // The navigator: moves the list's current row, then shows it.
    void Premier();
    void Precedent();
    void Suivant();
    void Dernier();

  protected:
    // The moves above, for the button row (BarreNavigation) and the keys.
    ActionsNavigation navigation();
    void keyPressEvent(QKeyEvent* e) override;

  private:
    TLignesNavigables& lignes_;
    void aller(int ligne);
};

}  // namespace qor
