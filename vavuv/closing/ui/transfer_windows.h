#pragma once
// The end-of-period sets on screen: the history "Historique des transferts" (a tab per side the
// cash office holds, the sent periods' tree, the periods or one period's documents with their total,
// "Imprimer" the set's list again, "Transférer" the set again into a folder) and the re-sending's
// folder dialog "Transfert de fin de période". No SQL here.
#include <QDialog>
#include <functional>
#include <memory>
#include <vector>

#include "vavuv/closing/periodic_statements.h"
#include "vavuv/closing/transfer_history.h"
#include "vavuv/closing/ui/side_history.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace qor::vavuv::closing {

class TfrmTransfertFinPeriode : public QDialog {
    Q_OBJECT
  public:
    // `racine`: the installation's transfer root; the side's standard folder is proposed when the
    // establishment keeps that side's accounts.
    TfrmTransfertFinPeriode(const QString& caption, int cote, const TVavuv& regie, const QString& racine,
                            QWidget* parent = nullptr);
    // The chosen folder, empty when cancelled (`executer` drives the dialog in tests).
    static QString ShowCreateModal(const QString& caption, int cote,
                                   const std::function<int(TfrmTransfertFinPeriode&)>& executer = {});

    // "OK": a blank folder refused, the final separator added, a missing folder created on "Oui"
    // (refused on "Non"); a diskette drive's letter is a folder like any other, never erased.
    bool Valider();
    QString Dossier() const { return dossier_; }

    QLineEdit* edDossier = nullptr;
    QPushButton *btOK = nullptr, *btParcourir = nullptr;
    // The creation's question (a message box by default).
    std::function<bool(const QString&)> creerDossier;

  private:
    QString dossier_;
};

class TfrmVisuHistoTransfert : public TfrmHistoriqueCotes {
    Q_OBJECT
  public:
    explicit TfrmVisuHistoTransfert(QWidget* parent = nullptr);
    ~TfrmVisuHistoTransfert() override;

    // Rebuilds the tree; selects the period of the same number again, else the most recent one (the
    // root when the side has none, or when the root was selected).
    void RefreshData();
    void Imprimer();
    void Transferer();

    // Tests: the list's preview, the folder dialog.
    void SetApercu(std::function<void(report::Report&)> a) { apercu_ = std::move(a); }
    std::function<QString()> choisirDossier;

    // The frame's first button prints the period's list here.
    QPushButton *btImprimer = nullptr, *btTransferer = nullptr;

  private:
    std::unique_ptr<TdmHistoTransfert> dm_;
    std::function<void(report::Report&)> apercu_;
    bool premiere_ = true;
    void montrerNoeud(QTreeWidgetItem* noeud);
};

void RegisterTransferWindows();

}  // namespace qor::vavuv::closing
