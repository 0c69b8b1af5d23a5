#pragma once
// Mirelo's windows over its data modules: the main window (base list and the five operations), the
// backup and restore windows, the history, and the access lock before a restore or a deletion.
#include <QDialog>
#include <QMainWindow>
#include <functional>

#include "framework/ui/wizard_window.h"
#include "mirelo/mirelo_main.h"
#include "mirelo/operation_history.h"

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProcess;
class QPushButton;
class QTableWidget;

namespace qor::mirelo {

// Runs a handler so that no exception reaches Qt: a failure is shown as an error message.
void Garde(const std::function<void()>& f);


// The access lock: a new challenge at every opening; OK only with the answer to that challenge. The
// support centre's answer tool, when installed, is started with the challenge and shows beside it.
class TfrmPassword : public QDialog {
  public:
    TfrmPassword(const TdmMain& dm, QWidget* parent = nullptr);
    ~TfrmPassword() override;
    const QString& Defi() const { return defi_; }
    void accept() override;
    void done(int r) override;
    // The answer tool's run, null when none is installed.
    QProcess* Outil() const { return outil_; }

  private:
    QString defi_, reponse_;
    QLineEdit* saisie_;
    QProcess* outil_ = nullptr;
    void finirOutil();
};

class TfrmSauvegarde : public QDialog {
  public:
    TfrmSauvegarde(TdmMain& dm, QWidget* parent = nullptr);

  private:
    TdmMain& dm_;
    QLineEdit *dossier_, *description_;
    QLabel* etat_;
    QPushButton* sauvegarder_;
    void sauvegarder();
};

// Answers 1 when a restore was started, whatever its outcome.
class TfrmRestauration : public QDialog {
  public:
    TfrmRestauration(TdmMain& dm, QWidget* parent = nullptr);

  private:
    TdmMain& dm_;
    QLineEdit* dossier_;
    QListWidget* liste_;
    QLabel* etat_;
    QPushButton* restaurer_;
    QString listeDe_;
    bool listeFaite_ = false;
    void rafraichir();
    void restaurer();
};

// One operation of the history, every field read-only and shown whole: a long file path or
// description wraps within the window, a short field is as wide as its text.
class TfrmDetailOperation : public QDialog {
  public:
    TfrmDetailOperation(const Operation& o, const QString& base, const QString& serveur, QWidget* parent = nullptr);
    // Kilobytes rounded to the nearest, halves to even (1,535 bytes are 1, 1,536 are 2).
    static qint64 Koctets(qint64 octets);
};

class TfrmVisuHistoriqueOp : public QDialog {
  public:
    TfrmVisuHistoriqueOp(TdmMain& dm, QWidget* parent = nullptr);

  private:
    TdmMain& dm_;
    QComboBox *selection_, *tri_;
    QTableWidget* grille_;
    QPushButton* voir_;
    QAction* voirMenu_ = nullptr;
    std::vector<Operation> operations_;
    void rafraichir();
    void visualiser(int ligne);
};

// The initialisation of an absent base from its image: a restore that records nothing; the last page
// tells the outcome.
class TfrmAssistInitialisation : public TfrmModeleAssistant {
  public:
    TfrmAssistInitialisation(TdmMain& dm, QWidget* parent = nullptr);
    bool Reussie() const { return reussie_; }

  protected:
    void ChangementPage(int page) override;
    bool ControlePage(int) override { return true; }
    void Executer() override;

  private:
    TdmMain& dm_;
    bool reussie_ = false;
    QLabel *resultat_, *conseil_;
};

class TMainForm : public QMainWindow {
  public:
    explicit TMainForm(TdmMain& dm, QWidget* parent = nullptr);
    ~TMainForm() override;
    void ActiverBoutons(bool actifs);

  private:
    TdmMain& dm_;
    std::vector<TListBase> bases_;
    QComboBox* combo_;
    QPushButton *sauvegarde_, *restaure_, *histo_, *init_, *supp_;
    bool pret_ = false;
    void choisirBase(int index);
    void restauration();
    void initialisation();
    void suppression();
    void rafraichirExiste();
};

}  // namespace qor::mirelo
