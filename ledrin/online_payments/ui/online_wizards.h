#pragma once
// The two wizards of the online payments: sending an establishment's receivables to the exchange
// service, and receiving the payments made online. The exchange runs on its worker thread while the
// window keeps answering; closing the window stops it. Nothing is recorded before "Terminer".
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <memory>

#include "framework/ui/wizard_window.h"
#include "ledrin/online_payments/payments_received.h"
#include "ledrin/online_payments/receivables_sent.h"

namespace qor::report {
class Report;
}

namespace qor::ledrin::online_payments {

class TfrmAssistTransfertCreancesTP : public TfrmModeleAssistant {
    Q_OBJECT
  public:
    enum Page { PageEtablissement, PageTerminer, PageFin };
    // `params` empty: the session's settings.
    explicit TfrmAssistTransfertCreancesTP(QWidget* owner = nullptr, const TSynchroParams* params = nullptr);
    ~TfrmAssistTransfertCreancesTP() override;
    TdmCreancesTP& DataModule() { return *dm_; }
    void ChoisirEtablissements(const QStringList& lignes);
    // Asked on the window's thread before the exchange; the tests give it.
    std::function<QByteArray()> demanderPhrase;

    QComboBox* cbEtablissement;
    QPushButton* btVisualiser;
    // The preview of the list before transfer (tests replace it).
    std::function<bool(qor::report::Report&)> apercu;
    QLabel* lbCompte;
    QLabel* lbParametres;
    QProgressBar* pbTransfert;
    QLabel* lbEtat;
    QLabel* lbResultat;

  public slots:
    void reject() override;

  protected:
    void ChangementPage(int page) override;
    bool ControlePage(int page) override;
    void Executer() override;

  private:
    QString Etablissement() const;
    void Visualiser();
    std::unique_ptr<TdmCreancesTP> dm_;
    QString erreurParametres_;
    bool enCours_ = false;
};

class TfrmAssistRecepEncTP : public TfrmModeleAssistant {
    Q_OBJECT
  public:
    enum Page { PageEtablissement, PageReception, PageEncaissements, PageFin };
    explicit TfrmAssistRecepEncTP(QWidget* owner = nullptr, const TSynchroParams* params = nullptr);
    ~TfrmAssistRecepEncTP() override;
    TdmAssistRecepEncTP* DataModule() { return dm_.get(); }
    void ChoisirEtablissements(const QStringList& lignes);
    std::function<QByteArray()> demanderPhrase;

    QComboBox* cbEtablissement;
    QLabel* lbReception;
    QTableWidget* grEncaissements;
    QPushButton* btImprimer;
    QLabel* lbControle;
    // The preview of the list of payments received (tests replace it); true when printed to the end.
    std::function<bool(qor::report::Report&)> apercu;
    bool Imprime() const { return imprime_; }
    QLabel* lbResultat;

  public slots:
    void reject() override;

  protected:
    void ChangementPage(int page) override;
    bool ControlePage(int page) override;
    void Executer() override;

  private:
    QString Etablissement() const;
    TSynchroParams params_;
    QString erreurParametres_;
    std::unique_ptr<TdmAssistRecepEncTP> dm_;
    bool enCours_ = false;
    bool imprime_ = false;
    void Imprimer();
};

// The openers of "Transfert des créances vers le télépaiement" and "Réception encaissements
// télépaiement"; both only at read-write access.
void RegisterOnlinePaymentWindows();

}  // namespace qor::ledrin::online_payments
