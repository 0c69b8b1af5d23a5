#pragma once
// The suite's date field: a date picker whose date the user may also type. A long display format
// ("vendredi 15 juin 2018") holds a day's and a month's name, which digits cannot fill, so only the
// calendar could change such a field; while the field has the focus it shows the typing format
// "dd/MM/yyyy" (typed as "15062018" or "15/06/2018"), and its own display format again once left.
#include <QDateEdit>

namespace qor {

class TDateEdit : public QDateEdit {
    Q_OBJECT
  public:
    explicit TDateEdit(QWidget* parent = nullptr);

    // The format shown while the field is not being typed in (Qt's notation).
    void SetFormatAffiche(const QString& format);
    const QString& FormatAffiche() const { return affiche_; }
    static const QString kFormatSaisie;  // "dd/MM/yyyy"

  protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    QString affiche_;
    // The last digit filled a section and moved on to the next: a separator typed now is the one
    // the user meant after that section, not a move past the next one.
    bool separateurAttendu_ = false;
};

}  // namespace qor
