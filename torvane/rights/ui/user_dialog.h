#pragma once
// The user dialog: one name, typed in capitals, as long as the base's column holds (the edit says so
// when the limit is met). OK checks the name and saves it through the caller while the dialog is
// open: a refusal is told and the dialog stays open with what was typed, the focus on the name.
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
    // `longueur`: the most characters the name may have (the column's width); `enregistrer` saves
    // the name and returns false when it refused it (already told).
    TfrmDetailUser(Mode mode, const QString& caption, const QString& nom, int longueur,
                   std::function<bool(const QString&)> enregistrer, QWidget* parent = nullptr);
    // mrOk once `enregistrer` saved the name, or mrCancel; `nom` receives the edit's text.
    static int ShowCreateModal(Mode mode, const QString& caption, QString& nom, int longueur,
                               const std::function<bool(const QString&)>& enregistrer, QWidget* parent = nullptr);

    // OK: an empty name is refused, then the save; the dialog closes only once it went through.
    void Valider();

    QGroupBox* gbNom;
    QLineEdit* edNom;
    QPushButton* btOk;

private:
    std::function<bool(const QString&)> enregistrer_;
    void refuser();
};

}  // namespace qor::torvane::rights
