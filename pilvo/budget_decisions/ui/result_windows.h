#pragma once
// The results of a vote DBM and the imbalance views: the board's wizard (acceptance, modification or
// refusal, and the date of its deliberation), the control authorities' wizard (agreement, partial
// agreement, rejection), the services whose revenue and expense changes differ, and the internal
// contributions (activity 0CINT against account 7588). The wizards write through the decision
// manager inside the caller's transaction; nothing is committed here.
#include <QDialog>

#include "pilvo/budget_decisions/decision_manager.h"

class QDateEdit;
class QLabel;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTableView;
class QTableWidget;

namespace qor {
class DatasetTableModel;
}

namespace qor::pilvo::budget_decisions {

class TfrmResultCA : public QDialog {
    Q_OBJECT
  public:
    TfrmResultCA(TDBMInfos& infos, TDBMGestion& gestion, QWidget* parent = nullptr);
    // 0 without opening for a missing record or one that is not a vote DBM; else the modal result.
    static int ShowCreateModal(TDBMInfos* infos, TDBMGestion& gestion);

    QStackedWidget* pages;
    QRadioButton* rbAcceptation;
    QRadioButton* rbModification;
    QRadioButton* rbRefus;
    QDateEdit* dtpDate;
    QPushButton* btPrecedent;
    QPushButton* btSuivant;
    QPushButton* btEnregistrer;
    void Suivant();
    void Precedent();
    void Enregistrer();
    void reject() override;

  private:
    TDBMInfos& infos_;
    TDBMGestion& gestion_;
    void activer();
};

class TfrmResultAC : public QDialog {
    Q_OBJECT
  public:
    TfrmResultAC(TDBMInfos& infos, TDBMGestion& gestion, QWidget* parent = nullptr);
    // 2 without opening for a missing record or one that is not a vote DBM; else the modal result.
    // After a save the record holds the letter entered.
    static int ShowCreateModal(TDBMInfos* infos, TDBMGestion& gestion);

    QRadioButton* rbAccord;
    QRadioButton* rbPartiel;
    QRadioButton* rbRejet;
    QPushButton* btEnregistrer;
    void Enregistrer();

  private:
    TDBMInfos& infos_;
    TDBMGestion& gestion_;
};

class TfrmVisuDeseqDBM : public QDialog {
    Q_OBJECT
  public:
    TfrmVisuDeseqDBM(bool lectureSeule, const TDBMDeltas& deltas, QWidget* parent = nullptr);
    // 1 when the user chose "Continuer".
    static int ShowCreateModal(bool lectureSeule, const TDBMDeltas& deltas);
    QTableWidget* grille;
    QPushButton* btContinuer;
};

// A read-only grid of the per-service contributions ("Service", "Activité 0CINT", "Compte 7588")
// over `contributions`, which outlives it.
QTableView* GrilleContributions(TDBMGestion& gestion, db::Query& contributions, QWidget* parent);

class TfrmVisuDeseqContribService : public QDialog {
    Q_OBJECT
  public:
    TfrmVisuDeseqContribService(bool lectureSeule, TDBMGestion& gestion, db::Query& contributions, Currency total0CINT,
                                Currency total7588, QWidget* parent = nullptr);
    static int ShowCreateModal(bool lectureSeule, TDBMGestion& gestion, db::Query& contributions, Currency total0CINT,
                               Currency total7588);
    QTableView* grille;
    QLabel* lbTotal0CINT;
    QLabel* lbTotal7588;
    QLabel* lbDifference;
    QPushButton* btContinuer;

};

}  // namespace qor::pilvo::budget_decisions
