#pragma once
// The user dialog: one name, typed in capitals (at most 30 characters); it checks nothing itself.
#include <QDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

namespace qor::torvane::rights {

class TfrmDetailUser : public QDialog {
    Q_OBJECT
public:
    enum Mode { Creation, Modification };
    TfrmDetailUser(Mode mode, const QString& caption, const QString& nom, QWidget* parent = nullptr);
    // mrOk or mrCancel; `nom` receives the edit's text.
    static int ShowCreateModal(Mode mode, const QString& caption, QString& nom, QWidget* parent = nullptr);

    QGroupBox* gbNom;
    QLineEdit* edNom;
    QPushButton* btOk;
};

}  // namespace qor::torvane::rights
