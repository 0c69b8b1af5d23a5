#pragma once
// Asks where the per-user ini file goes when the user's settings do not name one yet.
#include <QDialog>

class QLineEdit;

namespace qor {

class TfrmFichIni : public QDialog {
    Q_OBJECT
public:
    explicit TfrmFichIni(QWidget* parent = nullptr);
    // Shows the dialog pre-filled with `path`; on OK `path` holds the edited path.
    static int Demander(QString& path, QWidget* parent = nullptr);
    QLineEdit* edFichier() const { return edit_; }

private:
    QLineEdit* edit_;
    void choose();
};

}  // namespace qor
