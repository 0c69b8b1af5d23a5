#pragma once
// The user dialog: one name, typed in capitals (at most 30 characters); it checks nothing itself.
#include <QDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <functional>

namespace qor::torvane::rights {

class TfrmDetailUser : public QDialog {
    Q_OBJECT
public:
    enum Mode { Creation, Modification };
    TfrmDetailUser(Mode mode, const QString& caption, const QString& nom, QWidget* parent = nullptr);
    // mrOk or mrCancel; `nom` receives the edit's text. With `enregistrer`, OK saves through it and
    // a refusal (false, already told) shows the dialog again with what was typed.
    static int ShowCreateModal(Mode mode, const QString& caption, QString& nom, QWidget* parent = nullptr,
                               const std::function<bool(const QString&)>& enregistrer = {});

    QGroupBox* gbNom;
    QLineEdit* edNom;
    QPushButton* btOk;
};

}  // namespace qor::torvane::rights
