#include "ledrin/online_payments/ui/online_wizards.h"

#include <QApplication>
#include <QHeaderView>
#include <QInputDialog>
#include <QLineEdit>
#include <QVBoxLayout>

#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "ledrin/online_payments/history/ui/history_window.h"
#include "ledrin/online_payments/posting/ui/posting_sheet_windows.h"
#include "framework/establishments.h"
#include "framework/message_dialog.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/main_form.h"
#include "framework/ui/session.h"
#include "ledrin/online_payments/online_reports.h"
#include "ledrin/online_payments/ui/pending_receipts_window.h"
#include "platform/report/ui/preview_dialog.h"
#include <openssl/crypto.h>

namespace qor::ledrin::online_payments {

namespace {

QWidget* NouvellePage(QTabWidget* pages, QVBoxLayout*& layout) {
    auto* page = new QWidget(pages);
    layout = new QVBoxLayout(page);
    pages->addTab(page, QString());
    return page;
}

QStringList EtablissementsDeLUtilisateur() {
    QStringList lignes;
    if (EtablissementsAccessibles)
        for (int i = 0; i < EtablissementsAccessibles->Count(); ++i) {
            const TEtablissement& e = EtablissementsAccessibles->Items(i);
            lignes << e.ETABLISSEMENT_ID + QStringLiteral(" - ") + e.PATRONYME;
        }
    return lignes;
}

// The pass phrase of the client key, asked once per exchange and wiped once it ends.
QByteArray DemanderPhrase(QWidget* parent) {
    bool ok = false;
    const QString t = QInputDialog::getText(parent, QStringLiteral("Certificat client"),
                                            QStringLiteral("Phrase secrète de la clé du certificat :"),
                                            QLineEdit::Password, QString(), &ok);
    return ok ? t.toUtf8() : QByteArray();
}

struct PhraseTenue {
    QByteArray phrase;
    ~PhraseTenue() {
        if (!phrase.isEmpty()) OPENSSL_cleanse(phrase.data(), static_cast<size_t>(phrase.size()));
    }
};

void Traiter() { QApplication::processEvents(QEventLoop::AllEvents, 50); }

}  // namespace

// ---- send ----

TfrmAssistTransfertCreancesTP::TfrmAssistTransfertCreancesTP(QWidget* owner, const TSynchroParams* params)
    : TfrmModeleAssistant(owner) {
    setObjectName(QStringLiteral("frmAssistTransfertCreancesTP"));
    TSynchroParams p = params ? *params : ParametresSession(*dmMain(), &erreurParametres_);
    dm_ = std::make_unique<TdmCreancesTP>(*dmMain(), ContexteSession(), p);
    QVBoxLayout* l = nullptr;
    QWidget* p0 = NouvellePage(pcReception, l);
    l->addWidget(new QLabel(QStringLiteral("Indiquez l'établissement dont les créances sont à transférer"), p0));
    cbEtablissement = new QComboBox(p0);
    l->addWidget(cbEtablissement);
    lbCompte = new QLabel(p0);
    l->addWidget(lbCompte);
    btVisualiser = new QPushButton(QStringLiteral("Imprimer"), p0);
    l->addWidget(btVisualiser);
    connect(btVisualiser, &QPushButton::clicked, this, guarded([this] { Visualiser(); }));
    lbParametres = new QLabel(p0);
    lbParametres->setWordWrap(true);
    l->addWidget(lbParametres);
    l->addStretch();
    QWidget* p1 = NouvellePage(pcReception, l);
    l->addWidget(new QLabel(QStringLiteral("Cliquez sur Terminer pour transférer les créances au téléservice de paiement."), p1));
    pbTransfert = new QProgressBar(p1);
    l->addWidget(pbTransfert);
    lbEtat = new QLabel(p1);
    l->addWidget(lbEtat);
    l->addStretch();
    QWidget* p2 = NouvellePage(pcReception, l);
    lbResultat = new QLabel(p2);
    lbResultat->setWordWrap(true);
    l->addWidget(lbResultat);
    l->addStretch();
    connect(cbEtablissement, &QComboBox::currentIndexChanged, this, guarded([this] { ChangementPage(PageEtablissement); }));
    ChoisirEtablissements(EtablissementsDeLUtilisateur());
    pcReception->setCurrentIndex(0);
    pcReceptionChange();
}

TfrmAssistTransfertCreancesTP::~TfrmAssistTransfertCreancesTP() = default;

void TfrmAssistTransfertCreancesTP::ChoisirEtablissements(const QStringList& lignes) {
    cbEtablissement->clear();
    cbEtablissement->addItems(lignes);
}

QString TfrmAssistTransfertCreancesTP::Etablissement() const {
    return cbEtablissement->currentText().section(QStringLiteral(" - "), 0, 0).trimmed();
}

void TfrmAssistTransfertCreancesTP::Visualiser() {
    if (Etablissement().isEmpty()) return;
    auto lignes = PreparerListeCreances(*dm_, Etablissement());
    if (lignes->rowCount() == 0) {
        MessageDlgQOR(QStringLiteral("Aucune créance ne répond aux critéres pour le télépaiement."), mtWarning, mbOKOnly, 0);
        return;
    }
    auto etat = EditerListeCreances(*lignes, TEntetePage::Courant());
    if (apercu) apercu(*etat);
    else report::ui::preview(*etat, this);
}

void TfrmAssistTransfertCreancesTP::ChangementPage(int page) {
    if (page != PageEtablissement || Etablissement().isEmpty()) return;
    RunGuarded([this] {
        lbCompte->setText(QStringLiteral("%1 créance(s) à transférer").arg(dm_->CompterCreances(Etablissement())));
    });
    lbParametres->setText(!erreurParametres_.isEmpty() ? erreurParametres_
                          : dm_->Params().url.isEmpty()
                              ? QStringLiteral("Le téléservice de paiement n'est pas paramétré pour ce département.")
                              : QString());
}

bool TfrmAssistTransfertCreancesTP::ControlePage(int page) {
    if (page != PageEtablissement) return true;
    if (Etablissement().isEmpty()) {
        MessageDlgQOR(QStringLiteral("Veuillez choisir un établissement."), mtWarning, mbOKOnly, 0);
        return false;
    }
    if (!erreurParametres_.isEmpty() || dm_->Params().url.isEmpty()) {
        MessageDlgQOR(erreurParametres_.isEmpty()
                          ? QStringLiteral("Le téléservice de paiement n'est pas paramétré pour ce département.")
                          : erreurParametres_,
                      mtWarning, mbOKOnly, 0);
        return false;
    }
    return true;
}

void TfrmAssistTransfertCreancesTP::Executer() {
    PhraseTenue phrase;
    phrase.phrase = demanderPhrase ? demanderPhrase() : DemanderPhrase(this);
    TSynchroParams p = dm_->Params();
    ResultatEnvoi r;
    enCours_ = true;
    const bool ok = RunGuarded([&] {
        TdmCreancesTP envoi(*dmMain(), ContexteSession(), [&] {
            TSynchroParams q = p;
            q.phrase = [&phrase] { return phrase.phrase; };
            return q;
        }());
        envoi.delais = dm_->delais;
        r = envoi.TransfertXML(
            Etablissement(),
            [this](int pos, int max, const QString& texte) {
                pbTransfert->setRange(0, max);
                pbTransfert->setValue(pos);
                lbEtat->setText(texte);
            },
            [this, &envoi] {
                if (dm_->arret.load()) envoi.arret.store(true);
                Traiter();
            });
    });
    enCours_ = false;
    if (!ok) return;
    lbResultat->setText(r.succes ? QStringLiteral("Le transfert n° %1 est terminé : %2 créance(s) transférée(s).")
                                       .arg(r.numero)
                                       .arg(r.creances)
                                 : QStringLiteral("Le transfert a échoué.\n") + r.erreur);
    GoToPage(PageFin);
}

void TfrmAssistTransfertCreancesTP::reject() {
    if (enCours_) dm_->arret.store(true);
    TfrmModeleAssistant::reject();
}

// ---- reception ----

TfrmAssistRecepEncTP::TfrmAssistRecepEncTP(QWidget* owner, const TSynchroParams* params) : TfrmModeleAssistant(owner) {
    setObjectName(QStringLiteral("frmAssistRecepEncTP"));
    params_ = params ? *params : ParametresSession(*dmMain(), &erreurParametres_);
    QVBoxLayout* l = nullptr;
    QWidget* p0 = NouvellePage(pcReception, l);
    l->addWidget(new QLabel(QStringLiteral("Indiquez l'établissement concerné par la réception"), p0));
    cbEtablissement = new QComboBox(p0);
    l->addWidget(cbEtablissement);
    l->addStretch();
    QWidget* p1 = NouvellePage(pcReception, l);
    lbReception = new QLabel(QStringLiteral("Cliquez sur Suivant pour recevoir les paiements du téléservice."), p1);
    lbReception->setWordWrap(true);
    l->addWidget(lbReception);
    l->addStretch();
    QWidget* p2 = NouvellePage(pcReception, l);
    lbControle = new QLabel(p2);
    lbControle->setWordWrap(true);
    l->addWidget(lbControle);
    grEncaissements = new QTableWidget(p2);
    grEncaissements->setColumnCount(7);
    grEncaissements->setHorizontalHeaderLabels({QStringLiteral("Etablissement"), QStringLiteral("Numéro"), QStringLiteral("Date"),
                                                QStringLiteral("Montant"), QStringLiteral("Partie versante"),
                                                QStringLiteral("Créance"), QStringLiteral("Objet")});
    grEncaissements->setEditTriggers(QAbstractItemView::NoEditTriggers);
    l->addWidget(grEncaissements);
    btImprimer = new QPushButton(QStringLiteral("Imprimer"), p2);
    l->addWidget(btImprimer);
    connect(btImprimer, &QPushButton::clicked, this, guarded([this] { Imprimer(); }));
    QWidget* p3 = NouvellePage(pcReception, l);
    lbResultat = new QLabel(p3);
    lbResultat->setWordWrap(true);
    l->addWidget(lbResultat);
    l->addStretch();
    ChoisirEtablissements(EtablissementsDeLUtilisateur());
    pcReception->setCurrentIndex(0);
    pcReceptionChange();
}

TfrmAssistRecepEncTP::~TfrmAssistRecepEncTP() = default;

void TfrmAssistRecepEncTP::ChoisirEtablissements(const QStringList& lignes) {
    cbEtablissement->clear();
    cbEtablissement->addItems(lignes);
}

QString TfrmAssistRecepEncTP::Etablissement() const {
    return cbEtablissement->currentText().section(QStringLiteral(" - "), 0, 0).trimmed();
}

void TfrmAssistRecepEncTP::ChangementPage(int) {}

bool TfrmAssistRecepEncTP::ControlePage(int page) {
    if (page == PageEtablissement) {
        if (Etablissement().isEmpty() || !erreurParametres_.isEmpty() || params_.url.isEmpty()) {
            MessageDlgQOR(Etablissement().isEmpty() ? QStringLiteral("Veuillez choisir un établissement.")
                          : !erreurParametres_.isEmpty()
                              ? erreurParametres_
                              : QStringLiteral("Le téléservice de paiement n'est pas paramétré pour ce département."),
                          mtWarning, mbOKOnly, 0);
            return false;
        }
        SessionContext ctx = ContexteSession();
        ctx.etablissementId = Etablissement();
        dm_ = std::make_unique<TdmAssistRecepEncTP>(*dmMain(), ctx, params_);
        bool attente = false;
        if (!RunGuarded([&] { attente = dm_->ExisteEncaissementsEnAttente(); })) return false;
        if (attente) {
            MessageDlgQOR(QStringLiteral("Des encaissements de télépaiement de cet établissement sont en attente de "
                                         "validation : la réception est impossible."),
                          mtWarning, mbOKOnly, 0);
            return false;
        }
        return true;
    }
    if (page != PageReception) return true;
    PhraseTenue phrase;
    phrase.phrase = demanderPhrase ? demanderPhrase() : DemanderPhrase(this);
    TSynchroParams p = params_;
    p.phrase = [&phrase] { return phrase.phrase; };
    SessionContext ctx = ContexteSession();
    ctx.etablissementId = Etablissement();
    auto module = std::make_unique<TdmAssistRecepEncTP>(*dmMain(), ctx, p);
    module->delais = dm_->delais;
    TdmAssistRecepEncTP* m = module.get();
    enCours_ = true;
    lbReception->setText(QStringLiteral("Synchronisation avec le téléservice de paiement..."));
    QString refus;
    int trouvees = 0;
    bool manque = false;
    const bool ok = RunGuarded([&] {
        try {
            m->ReceptionXML([this, m] {
                if (dm_->arret.load()) m->arret.store(true);
                Traiter();
            });
            manque = m->ControlerCreances(trouvees);
        } catch (const EXmlReceptionVide& e) {
            refus = QString::fromUtf8(e.what());
        }
    });
    enCours_ = false;
    lbReception->setText(QStringLiteral("Cliquez sur Suivant pour recevoir les paiements du téléservice."));
    if (!ok) return false;
    if (!refus.isEmpty()) {
        // Nothing new: nothing to record, and the wizard does not claim a reception.
        MessageDlgQOR(refus, mtInformation, mbOKOnly, 0);
        return false;
    }
    module->delais = dm_->delais;
    dm_ = std::move(module);
    const auto& liste = dm_->Encaissements();
    grEncaissements->setRowCount(static_cast<int>(liste.size()));
    Currency total;
    for (int i = 0; i < static_cast<int>(liste.size()); ++i) {
        const EncaissementTP& e = liste[static_cast<size_t>(i)];
        const QStringList cellules{e.etab, QString::number(e.encId), e.dateEnc.toString(QStringLiteral("dd/MM/yyyy HH:mm")),
                                   MontantTP(e.montant), e.tireur, e.numCreance, e.objet};
        for (int c = 0; c < cellules.size(); ++c) grEncaissements->setItem(i, c, new QTableWidgetItem(cellules[c]));
        total += e.montant;
    }
    lbControle->setText(QStringLiteral("%1 paiement(s) reçu(s) pour un total de %2 ; %3 créance(s) trouvée(s)%4.")
                            .arg(liste.size())
                            .arg(MontantTP(total))
                            .arg(trouvees)
                            .arg(manque ? QStringLiteral(", certaines créances sont inconnues (encaissements à modifier)")
                                        : QString()));
    return true;
}

void TfrmAssistRecepEncTP::Imprimer() {
    if (!dm_) return;
    auto lignes = PreparerEncaissementsRecus(*dm_);
    auto etat = EditerEncaissementsRecus(*lignes, TEntetePage::Courant());
    imprime_ = false;
    imprime_ = apercu ? apercu(*etat) : report::ui::preview(*etat, this);
}

void TfrmAssistRecepEncTP::Executer() {
    if (!dm_) return;
    int nouveaux = 0;
    QString refus;
    const bool ok = RunGuarded([&] {
        try {
            nouveaux = dm_->EnregistrerEncaissements([](int, int) { Traiter(); });
        } catch (const EXmlReceptionVide& e) {
            refus = QString::fromUtf8(e.what());
        }
    });
    if (!ok) return;
    lbResultat->setText(refus.isEmpty()
                            ? QStringLiteral("La réception est terminée : %1 nouveau(x) paiement(s) enregistré(s).").arg(nouveaux)
                            : QStringLiteral("Aucune réception n'a été enregistrée.\n") + refus);
    GoToPage(PageFin);
}

void TfrmAssistRecepEncTP::reject() {
    if (enCours_ && dm_) dm_->arret.store(true);
    TfrmModeleAssistant::reject();
}

void RegisterOnlinePaymentWindows() {
    RegisterPendingReceiptsWindow();
    online_posting::RegisterPostingSheetWindows();
    transfer_history::RegisterTransferHistoryWindow();
    TMainForm::RegisterOpener(QStringLiteral("ActionTransfertCreanceTP"), [](const ActionDef& action, TFormMode mode) {
        if (mode != fmReadWrite) return;
        TfrmModeleAssistant::ShowCreateModal<TfrmAssistTransfertCreancesTP>(action.windowCaption);
    });
    TMainForm::RegisterOpener(QStringLiteral("ActionRecepEncTP"), [](const ActionDef& action, TFormMode mode) {
        if (mode != fmReadWrite) return;
        TfrmModeleAssistant::ShowCreateModal<TfrmAssistRecepEncTP>(action.windowCaption);
    });
}

}  // namespace qor::ledrin::online_payments
