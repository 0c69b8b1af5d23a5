#pragma once
// "Transfert des Encaissements Externes" (TfrmAssistTransfertEncaissements): the transfer folder,
// then "Imprimer" prepares the transfer in its transaction and prints the accompanying report
// (Suivant only once it went out), then "Terminer" writes QORRCEXT and FHCREXT and commits; the
// report of the run last. Annuler, Fermer, a second "Imprimer" or any failure roll back.
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <memory>

#include "framework/ui/wizard_window.h"
#include "ledrin/receipts/external/receipts_transfer.h"

namespace qor::ledrin::external {

class TfrmAssistTransfertEncaissements : public TfrmModeleAssistant {
    Q_OBJECT
public:
    TfrmAssistTransfertEncaissements(QString etablissementId, QString patronyme, bool attente, std::int64_t transfertId,
                                     int numero, QWidget* owner = nullptr);
    ~TfrmAssistTransfertEncaissements() override;
    static int ShowCreateModal(const QString& caption, const QString& etablissementId, bool attente,
                               std::int64_t transfertId, int numero, const QString& patronyme);

    QGroupBox* grpDossier;
    QLineEdit* edDossier;
    QPushButton* btParcourir;
    QPushButton* btEditer;
    QLabel* lbReussi;
    QLabel* lbEchec;
    QLabel* lbAbandon;

    void btEditerClick();
    bool TransactionOuverte() const { return run_ != nullptr; }

protected:
    void ChangementPage(int page) override;
    bool ControlePage(int page) override;
    void Executer() override;
    void reject() override;

private:
    std::unique_ptr<TdmEncaissementsTransfert> dm_;
    std::unique_ptr<TransfertEncaissements> run_;
    QString etablissementId_, patronyme_;
    bool attente_;
    std::int64_t transfertId_;
    int numero_;
    void suivantPossible();
};

}  // namespace qor::ledrin::external
