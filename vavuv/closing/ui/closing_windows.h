#pragma once
// The closing's list windows: "Journal général" (the journals' tree with the lines of the one chosen,
// "Editer" committed only once printed, "Rééditer"; the list of every journal's lines by selection
// with its XML and dBase extractions) and "Opérations détaillées des comptes" (everything that moved
// one account, printable). No SQL: their data modules do the work.
#include <QDialog>
#include <functional>
#include <memory>

#include "framework/form_modes.h"
#include "vavuv/closing/deposit_slips.h"
#include "vavuv/closing/general_journal.h"
#include "vavuv/expenses/account_operations.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabBar;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace qor::vavuv::closing {

class TfrmVisuJournal : public QDialog {
    Q_OBJECT
  public:
    TfrmVisuJournal(TFormMode mode, QWidget* parent = nullptr);
    ~TfrmVisuJournal() override;

    // Rebuilds the tree and selects the journal `numero` (0: "En attente").
    void RefreshData(int numero = 0);
    void Editer();
    void Reediter();
    void RafraichirListe();
    void Extraire(const QString& fichier, bool dbase);
    // Where the prints go (the preview; tests put their own).
    void SetApercu(TApercu apercu) { apercu_ = std::move(apercu); }

    QTreeWidget* tvMaitre = nullptr;
    QLabel* lbTitre = nullptr;
    QTableWidget* grDetail = nullptr;
    QLabel* lbTotal = nullptr;
    QPushButton* btEditer = nullptr;
    QPushButton* btReediter = nullptr;
    QComboBox* cbSelection = nullptr;
    QComboBox* cbValeur = nullptr;
    QLineEdit* edMontant = nullptr;
    QTableWidget* grListe = nullptr;
    // Enabled while the list is not empty.
    QPushButton* btImprimer = nullptr;
    QPushButton* btExtraire = nullptr;

  private:
    std::unique_ptr<TdmJournal> dm_;
    TFormMode mode_;
    TApercu apercu_;
    std::vector<TLigneJournal> liste_;
    void montrerNoeud(QTreeWidgetItem* noeud);
    void remplirValeurs();
};

class TfrmVisuOperationsCompte : public QDialog {
    Q_OBJECT
  public:
    explicit TfrmVisuOperationsCompte(QWidget* parent = nullptr);
    ~TfrmVisuOperationsCompte() override;

    void Actualiser();
    void ChargerOperations();
    void Imprimer();
    void SetApercu(TApercu apercu) { apercu_ = std::move(apercu); }

    QComboBox* cbCompte = nullptr;
    QTableWidget* grOperations = nullptr;
    QPushButton* btImprimer = nullptr;

  private:
    std::unique_ptr<expenses::TdmVisuOperationsCompte> dm_;
    std::vector<expenses::Tcompte> comptes_;
    std::vector<expenses::TLigneOperationCompte> lignes_;
    TApercu apercu_;
};

// "Historique des bordereaux": a tab per kind of slip, the printed slips, the receipts of the one
// chosen, "Rééditer" printing it again (nothing written).
class TfrmVisuHistoBordereaux : public QDialog {
    Q_OBJECT
  public:
    explicit TfrmVisuHistoBordereaux(QWidget* parent = nullptr);
    ~TfrmVisuHistoBordereaux() override;

    void RefreshData();
    void Reediter();
    void SetApercu(TApercu apercu) { apercu_ = std::move(apercu); }

    QTabBar* tbOnglets = nullptr;
    QTreeWidget* tvMaitre = nullptr;
    QTableWidget* grDetail = nullptr;
    QLabel* lbTitre = nullptr;
    QLabel* lbTotal = nullptr;
    QPushButton* btReediter = nullptr;

  private:
    std::unique_ptr<TdmHistoBordereaux> dm_;
    std::vector<std::pair<QString, QStringList>> onglets_;
    TApercu apercu_;
    void montrerNoeud(QTreeWidgetItem* noeud);
};

// The openers of "Journal général ...", "Opérations détaillées sur un compte" and "Bordereaux ...".
void RegisterClosingWindows();

}  // namespace qor::vavuv::closing
