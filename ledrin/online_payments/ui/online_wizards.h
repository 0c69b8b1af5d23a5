#pragma once
// The two wizards of the online payments: sending an establishment's receivables to the exchange
// service, and receiving the payments made online. The exchange runs on its worker thread while the
// window keeps answering; closing the window stops it. Nothing is recorded before "Terminer".
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <memory>

#include "framework/ui/wizard_window.h"
#include "ledrin/online_payments/payments_received.h"
#include "ledrin/online_payments/receivables_sent.h"

namespace qor::report {
class Report;
}

namespace qor::ledrin::online_payments {

// What both wizards share: the exchange service's configuration shown on the welcome page, the
// establishment chosen on the second page and shown again on the third, the pass phrase asked before
// an exchange and the preview of the list printed.
class TfrmAssistTP : public TfrmModeleAssistant {
    Q_OBJECT
  public:
    // Asked on the window's thread before the exchange; the tests give it.
    std::function<QByteArray()> demanderPhrase;
    // The preview of the wizard's list (tests replace it); true when printed to the end.
    std::function<bool(qor::report::Report&)> apercu;

    QLabel* lbBarvelSynchro = nullptr;
    QComboBox* cbEtablissement = nullptr;
    QLineEdit* edVisuEtablissement = nullptr;

  protected:
    using TfrmModeleAssistant::TfrmModeleAssistant;
    // The establishment page, `texte` over "Etablissement" and its combo.
    void AjouterPageEtablissement(const QString& texte);
    // "Etablissement" over the read-only box that repeats the choice, on `page`.
    void AjouterRappelEtablissement(QWidget* page, QVBoxLayout* layout);
    QString Etablissement() const;
    // The configuration in use, or why there is none (`sansConfiguration` ends the text); true
    // when there is one.
    bool AfficherConfiguration(const TSynchroParams& p, const QString& sansConfiguration);

    // The key's pass phrase when the exchange opens it (an "https:" service), else nothing.
    QByteArray PhraseEchange(const TSynchroParams& p);

    QString erreurParametres_;
    // Where the service's address is set, told when the session's settings give none.
    QString lieuParametres_;
    bool enCours_ = false;
};

// Five pages: welcome and the configuration in use (blocked while receivables await their class-4
// account), the establishment, the list to print, "Terminer", the outcome.
class TfrmAssistTransfertCreancesTP : public TfrmAssistTP {
    Q_OBJECT
  public:
    enum Page { PageBienvenue, PageEtablissement, PageImpression, PageTerminer, PageFin };
    // `params` empty: the session's settings.
    explicit TfrmAssistTransfertCreancesTP(QWidget* owner = nullptr, const TSynchroParams* params = nullptr);
    ~TfrmAssistTransfertCreancesTP() override;
    TdmCreancesTP& DataModule() { return *dm_; }

    QLabel* mmCreanceEnAttente;
    QPushButton* btVisualiser;
    QProgressBar* UProgress;
    QLabel* lbProgress;
    QLabel* stTransfertOk;
    QLabel* stTransfertNonOk;
    QLabel* stErreurSynchro;

  public slots:
    void reject() override;

  protected:
    void ChangementPage(int page) override;
    bool ControlePage(int page) override;
    void Executer() override;

  private:
    void Visualiser();
    std::unique_ptr<TdmCreancesTP> dm_;
};

// Five pages: welcome and the configuration in use, the establishment (refused while its receipts
// await validation), the fetch and the list to print, "Terminer", the outcome.
class TfrmAssistRecepEncTP : public TfrmAssistTP {
    Q_OBJECT
  public:
    enum Page { PageBienvenue, PageEtablissement, PageEncaissements, PageTerminer, PageFin };
    explicit TfrmAssistRecepEncTP(QWidget* owner = nullptr, const TSynchroParams* params = nullptr);
    ~TfrmAssistRecepEncTP() override;
    TdmAssistRecepEncTP* DataModule() { return dm_.get(); }
    bool Imprime() const { return imprime_; }
    // The exchange's delays for every fetch (tests shorten them).
    TSynchroDelais delais;

    QLabel* LabelImp;
    QPushButton* btVisualiser;
    QWidget* pnProgress;
    QProgressBar* UProgress;
    QProgressBar* ProgressBar;
    QLabel* lTermine1;
    QLabel* lTermine2;
    QLabel* lTermineErreur;

  public slots:
    void reject() override;

  protected:
    void ChangementPage(int page) override;
    bool ControlePage(int page) override;
    void Executer() override;

  private:
    bool ReceptionXML();
    void Imprimer();
    TSynchroParams params_;
    std::unique_ptr<TdmAssistRecepEncTP> dm_;
    TdmAssistRecepEncTP* enReception_ = nullptr;  // the module of the fetch under way
    bool imprime_ = false;
};

// The openers of "Transfert des créances vers le télépaiement" and "Réception encaissements
// télépaiement"; both only at read-write access.
void RegisterOnlinePaymentWindows();

}  // namespace qor::ledrin::online_payments
