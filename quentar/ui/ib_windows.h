#pragma once
// The windows of the InterBase tools: "Interbase Manager", the progress of a tool with its output
// shown on demand, and "Echec de l'opération", a failed tool's command (password masked) and output.
#include <QDialog>
#include <QString>
#include <QStringList>

class QCloseEvent;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;

namespace qor::quentar::interbase {
class TIbManager;
}

namespace qor::quentar::ui {

class TFCopyProgressIB : public QDialog {
    Q_OBJECT
  public:
    explicit TFCopyProgressIB(QWidget* parent = nullptr);
    void Commencer(const QString& action, const QString& base);
    void Ligne(const QString& ligne);
    QLabel* action;
    QLabel* base;
    QLabel* ligne;
    QListWidget* sortie;
    QPushButton* detail;
    // The "copy files" animation, moving while the tool runs.
    QProgressBar* animation;
    // Hidden, as the tool's window has always had it: it stops the running tool.
    QPushButton* annuler;

  public slots:
    // The user cannot close it: it goes when its tool has ended (Escape does nothing).
    void reject() override {}

  protected:
    void closeEvent(QCloseEvent* evenement) override;
};

class TFormIbErrorMessage : public QDialog {
    Q_OBJECT
  public:
    TFormIbErrorMessage(const QString& description, const QString& commande, const QStringList& sortie,
                        QWidget* parent = nullptr);
    QListWidget* details;
};

// Binds a manager to a progress window shown while its tools run, and to the error window after a
// failure (`montrerErreur` false: the tests read the manager instead).
void LierFenetres(interbase::TIbManager& m, TFCopyProgressIB& progression, QWidget* parent, bool montrerErreur = true);

}  // namespace qor::quentar::ui
