#pragma once
// Torvane's two dialogs: the administrator's login (the name is fixed, OK checks nothing itself) and
// the administrator's password change.
#include <QDialog>

class QLineEdit;
class QPushButton;

namespace qor::torvane {

class TdmAdministration;

class TfrmConnexionAdmin : public QDialog {
    Q_OBJECT
public:
    explicit TfrmConnexionAdmin(const QString& nom, QWidget* parent = nullptr);
    QString Nom() const;
    QString MotDePasse() const;
    QLineEdit* EditNom() const { return nom_; }
    QLineEdit* EditMotDePasse() const { return motDePasse_; }
    QPushButton* BoutonOK() const { return ok_; }

private:
    QLineEdit* nom_;
    QLineEdit* motDePasse_;
    QPushButton* ok_;
};

class TfrmChangeMDP : public QDialog {
    Q_OBJECT
public:
    TfrmChangeMDP(TdmAdministration& admin, QWidget* parent = nullptr);
    // Creates the dialog with OK disabled, shows it modally; the modal result.
    static int Executer(TdmAdministration& admin, QWidget* parent = nullptr);
    QLineEdit* EditAncien() const { return ancien_; }
    QLineEdit* EditNouveau() const { return nouveau_; }
    QLineEdit* EditConfirmation() const { return confirmation_; }
    QPushButton* BoutonOK() const { return ok_; }
    void Valider();

private:
    TdmAdministration& admin_;
    QLineEdit* ancien_;
    QLineEdit* nouveau_;
    QLineEdit* confirmation_;
    QPushButton* ok_;
};

}  // namespace qor::torvane
