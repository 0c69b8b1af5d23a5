#pragma once
// The entry window: the debit and credit lines of one entry side by side, with their totals. The
// entry list opens its transaction before showing it and ends it after (commit on OK and
// "Appliquer", rollback otherwise); the lines are written inside it through the line window.
// When the program's error handler has rolled that transaction back meanwhile, the window says so
// and closes instead of writing lines for an entry that no longer exists.
#include <QAction>
#include <QChar>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <cstdint>

#include "framework/ui/dataset_model.h"
#include "platform/db/query.h"
#include "platform/text/currency.h"

namespace qor::ledrin::ledger {

class TdmEcritures;

class TfrmDetailEcriture : public QDialog {
    Q_OBJECT
  public:
    // On the entry list's module.
    explicit TfrmDetailEcriture(TdmEcritures& dm, QWidget* parent = nullptr);
    ~TfrmDetailEcriture() override;

    // Builds the window, prepares it for the mode (0 creation, 1 modification, 2 view) and values,
    // shows it modally and frees it.
    static int ShowCreateModal(TdmEcritures& dm, const QString& caption, int mode, QChar valeurs);

    void Preparer(int mode, QChar valeurs);
    // The origin of the chosen type ('OC', 'BE', or the entry's automatic origin); empty when none.
    QString OrigineChoisie() const;
    bool BilanEntree() const { return rbBilan->isChecked(); }
    std::int64_t EcritureId() const;

    // The line actions and OK/"Appliquer" (also what the buttons and menus run).
    void Ajouter();
    void Modifier();
    void Supprimer();
    void Valider(int resultat);

    QLabel* lbNumero;
    QLineEdit* edNumero;
    QGroupBox* gbType;
    QRadioButton* rbCourante;
    QRadioButton* rbBilan;
    QRadioButton* rbAutomatique;
    QGroupBox* gbDebits;
    QGroupBox* gbCredits;
    QTableView* grDebits;
    QTableView* grCredits;
    QLineEdit* edTotalDebit;
    QLineEdit* edTotalCredit;
    QAction* ActionAjouter;
    QAction* ActionModifier;
    QAction* ActionSupprimer;
    // Under each grid, "Ajouter...", "Modifier..." and "Supprimer" for that grid's side.
    QList<QPushButton*> boutonsDebits;
    QList<QPushButton*> boutonsCredits;
    QPushButton* btAppliquer;
    QPushButton* btOK;
    QPushButton* btAnnuler;
    QPushButton* btAide;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    struct Cote {
        int nombre = 0;
        Currency total;
        std::int64_t ligneMemorisee = -1;
    };

    TdmEcritures& dm_;
    int mode_ = 0;
    QChar valeurs_ = QLatin1Char(' ');
    QString origineCreation_;
    QString origineAutomatique_;
    Cote debit_, credit_;
    DatasetTableModel* dsDebits_;
    DatasetTableModel* dsCredits_;
    QTableView* grilleActive_ = nullptr;

    bool creditActif() const { return grilleActive() == grCredits; }
    QTableView* grilleActive() const;
    db::Query& queryCote(bool credit) const;
    Cote& cote(bool credit) { return credit ? credit_ : debit_; }
    void ChargerLignes(bool credit);
    void ActualiserEtat();
    void synchroniser(QTableView* grille);
    // Closes the window when its transaction is gone; true when it did.
    bool fermerSiInterrompue();
};

}  // namespace qor::ledrin::ledger
