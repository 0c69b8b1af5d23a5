#pragma once
// The small dialogs that ask for an establishment code or a drive.
#include <QDialog>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <memory>

#include "quentar/base/installation.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace qor::quentar::ui {

// A box for an establishment code: seven digits then a letter, the letter shown as a capital;
// "Code invalide" shows once 8 characters are typed and they do not form a code.
class TFrameCodeEts : public QWidget {
    Q_OBJECT
  public:
    explicit TFrameCodeEts(QWidget* parent = nullptr);
    QString Code() const;
    bool CodeValide() const;
    QLineEdit* edit;
    QLabel* invalide;
  signals:
    void codeChange();
};

class TFormCreateEts : public QDialog {
    Q_OBJECT
  public:
    explicit TFormCreateEts(QWidget* parent = nullptr);
    TFrameCodeEts* frame;
    QPushButton* ok;
    QPushButton* annuler;
};

class TFormSelectEts : public QDialog {
    Q_OBJECT
  public:
    explicit TFormSelectEts(const QStringList& codes, QWidget* parent = nullptr);
    QString Choisi() const;
    QListWidget* liste;
    QPushButton* ok;

  public slots:
    // The choice applies to the whole session: OK is the one way out, Escape does nothing.
    void reject() override {}
};

class TFormSelectUnite : public QDialog {
    Q_OBJECT
  public:
    TFormSelectUnite(const QString& message, TypeUnite type, const QStringList& lecteurs, QWidget* parent = nullptr);
    QComboBox* liste;
    QPushButton* ok;
};

// "Serveurs MySQL disponibles": the servers whose units hold a parameter file (the only one selected),
// and the button that declares a new one when that is possible. exec() answers Accepted, Rejected or
// kAjout.
class TFormSelectDriveParam : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kAjout = 2;
    TFormSelectDriveParam(const QStringList& serveurs, bool ajout, QWidget* parent = nullptr);
    int Choisi() const;
    QListWidget* liste;
    QPushButton* ok;
    QPushButton* ajouter;
};

// "Serveur MySQL": the machine of a new server and its platform (Linux, the only one offered).
class TFormSelectHost : public QDialog {
    Q_OBJECT
  public:
    explicit TFormSelectHost(const QStringList& machines, QWidget* parent = nullptr);
    QComboBox* liste;
    QPushButton* ok;
};

// "Choix du type de désinstallation": the package's own uninstall program (the first choice, the
// default) or the complete removal. Choix(): 1 or 2.
class TFormSelectUnst : public QDialog {
    Q_OBJECT
  public:
    explicit TFormSelectUnst(const QString& descriptionProgramme, QWidget* parent = nullptr);
    int Choix() const;
    QRadioButton* programme;
    QRadioButton* complete;
    QPushButton* ok;
};

// The installer's Yes/No question box, its buttons in French ("&Oui", "&Non"), `defaut` (Yes or No) the
// button Enter answers.
std::unique_ptr<QMessageBox> BoiteQuestion(QWidget* parent, const QString& titre, const QString& texte,
                                           QMessageBox::StandardButton defaut = QMessageBox::Yes);

// The code typed, or empty when cancelled.
QString SaisirCodeEtablissement(QWidget* parent);
// The only drive at once; otherwise the dialog; empty when cancelled.
QString ChoisirUnite(const Installation& installation, const QString& message, TypeUnite type,
                     const QString& serveur, QWidget* parent);

}  // namespace qor::quentar::ui
