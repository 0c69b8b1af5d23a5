/*
 * Drives two modal wizards for online payments: one sends receivables to the payment service, the
 * other receives payments from it. Both build their pages in the constructor; then ChangementPage
 * prepares the page being entered, ControlePage decides whether a page may be left, and Executer
 * does the final work. The send makes its exchange inside Executer, with a module created for it,
 * whereas the reception makes it on entering the receipts page, and its Executer records what dm_
 * then holds. Exchanges run on the interface thread and pump events, so reject() can arrive in the
 * middle of one and raises a stop flag.
 */
#include "ledrin/online_payments/ui/online_wizards.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QVBoxLayout>

#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/user.h"
#include "platform/db/db_error.h"
#include "ledrin/online_payments/history/ui/history_window.h"
#include "ledrin/online_payments/posting/ui/posting_sheet_windows.h"
#include "framework/establishments.h"
#include "framework/exceptions.h"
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

// The combo of a wizard: the establishments the current user may open that the wizard serves.
void RemplirEtablissements(QComboBox* combo, UsageTP usage) {
    combo->clear();
    const SessionContext ctx = ContexteSession();
    // With no session user the id passed is -1, and the lookup still runs.
    const int utilisateur = ctx.user ? ctx.user->UtilisateurId() : -1;
    // Qt selects the first item added to an empty combo and emits currentIndexChanged, so no
    // explicit selection is needed. With no establishment to serve, the combo stays empty and
    // Etablissement() returns an empty string.
    for (const EtablissementTP& e : EtablissementsTP(*dmMain(), utilisateur, usage)) combo->addItem(e.Libelle());
}

QLabel* Texte(const QString& texte, QWidget* parent) {
    auto* l = new QLabel(texte, parent);
    l->setWordWrap(true);
    return l;
}

// The configuration in use, or why there is none (`sansConfiguration`, then where it is set).
bool TexteConfiguration(QLabel* label, const TSynchroParams& p, const QString& erreurParametres,
                        const QString& sansConfiguration, const QString& lieu) {
    // An error met while reading the parameters comes first: p may then be empty as well, and the
    // "introuvable" text would hide the real cause.
    if (!erreurParametres.isEmpty()) {
        label->setText(erreurParametres);
        return false;
    }
    // A URL made of blanks counts as missing. The location paragraph is added only when `lieu` is
    // known, which spares the label a trailing gap.
    if (p.url.trimmed().isEmpty()) {
        label->setText(QStringLiteral("La configuration pour BarvelSynchro est introuvable. \r\n\r\n") + sansConfiguration +
                       (lieu.isEmpty() ? QString() : QStringLiteral("\r\n\r\n") + lieu));
        return false;
    }
    QString t = QStringLiteral("*** Configuration pour BarvelSynchro ***\r\n\r\nUrl : ") + p.url;
    if (!p.proxyServer.trimmed().isEmpty()) t += QStringLiteral("\r\n\r\nProxy : ") + p.proxyServer;
    // The port goes straight after the server on the same line: server "relais" and port "8080"
    // read "Proxy : relais:8080".
    if (!p.proxyPort.trimmed().isEmpty()) t += QStringLiteral(":") + p.proxyPort;
    label->setText(t);
    return true;
}

// The pass phrase of the client key, asked once per exchange and wiped once it ends.
QByteArray DemanderPhrase(QWidget* parent) {
    bool ok = false;
    const QString t = QInputDialog::getText(parent, QStringLiteral("Certificat client"),
                                            QStringLiteral("Phrase secrète de la clé du certificat :"),
                                            QLineEdit::Password, QString(), &ok);
    // Cancelling the prompt and confirming an empty field both give an empty array; callers cannot
    // tell them apart.
    return ok ? t.toUtf8() : QByteArray();
}

// Holds the phrase for the duration of a scope, so the destructor wipes the buffer on normal
// return and on an exception alike. OPENSSL_cleanse is needed because a compiler may drop a plain
// memset on memory that is about to be freed.
struct PhraseTenue {
    QByteArray phrase;
    ~PhraseTenue() {
        if (!phrase.isEmpty()) OPENSSL_cleanse(phrase.data(), static_cast<size_t>(phrase.size()));
    }
};

// Lets the window repaint and take clicks during a long exchange, for at most about 50 ms a call.
// User input is included, which is how Cancel reaches reject() while the exchange is still on the
// stack; code after a call must allow for that.
void Traiter() { QApplication::processEvents(QEventLoop::AllEvents, 50); }

}  // namespace

// ---- what both share ----

void TfrmAssistTP::AjouterPageEtablissement(const QString& texte) {
    // Both constructors call this between p0 and p2, so the page comes second in creation order.
    // It also creates cbEtablissement, and therefore has to run before the combo is connected or
    // filled.
    QVBoxLayout* l = nullptr;
    QWidget* page = NouvellePageAssistant(pcReception, l);
    l->addWidget(Texte(texte, page));
    l->addWidget(new QLabel(QStringLiteral("Etablissement"), page));
    cbEtablissement = new QComboBox(page);
    l->addWidget(cbEtablissement);
    l->addStretch();
}

// Creates the read-only reminder but leaves it blank. The send fills it when its print page is
// entered; the reception does so whenever the selection changes.
void TfrmAssistTP::AjouterRappelEtablissement(QWidget* page, QVBoxLayout* layout) {
    layout->addWidget(new QLabel(QStringLiteral("Etablissement"), page));
    edVisuEtablissement = new QLineEdit(page);
    edVisuEtablissement->setReadOnly(true);
    layout->addWidget(edVisuEtablissement);
}

// The code is what precedes the first " - " of the label: "12 - Centre - Annexe" gives "12". A
// label without that separator is returned whole, and an empty combo gives an empty string, which
// callers treat as "nothing chosen". A change to the label format would therefore change the
// identifier passed to the modules.
QString TfrmAssistTP::Etablissement() const {
    return cbEtablissement->currentText().section(QStringLiteral(" - "), 0, 0).trimmed();
}

// Returns true when there is a URL to work with, and callers tie "Suivant" to that result. The
// error and location members are filled by the constructors when the parameters come from the
// session, not when the caller supplies them.
bool TfrmAssistTP::AfficherConfiguration(const TSynchroParams& p, const QString& sansConfiguration) {
    return TexteConfiguration(lbBarvelSynchro, p, erreurParametres_, sansConfiguration, lieuParametres_);
}

QByteArray TfrmAssistTP::PhraseEchange(const TSynchroParams& p) {
    // A plain "http:" test service asks for no certificate: there is no key to open.
    if (!p.url.trimmed().startsWith(QLatin1String("https:"), Qt::CaseInsensitive)) return {};
    // A demanderPhrase callback, when set, replaces the dialog, so an exchange can run without a
    // prompt.
    return demanderPhrase ? demanderPhrase() : DemanderPhrase(this);
}

// ---- send ----

TfrmAssistTransfertCreancesTP::TfrmAssistTransfertCreancesTP(QWidget* owner, const TSynchroParams* params)
    : TfrmAssistTP(owner) {
    setObjectName(QStringLiteral("frmAssistTransfertCreancesTP"));
    // Parameters given by the caller are copied and win over those of the session. The location
    // hint is looked up only for session parameters, as it tells where those are set.
    TSynchroParams p = params ? *params : ParametresSession(*dmMain(), &erreurParametres_);
    if (!params) lieuParametres_ = LieuParametresSynchro(RepTransfert);
    // This module lives as long as the wizard and serves its queries, the printed list and the
    // stop flag. The exchange itself uses another one, created in Executer.
    dm_ = std::make_unique<TdmCreancesTP>(*dmMain(), ContexteSession(), p);
    QVBoxLayout* l = nullptr;
    QWidget* p0 = NouvellePageAssistant(pcReception, l);
    l->addWidget(Texte(QStringLiteral("Cet assistant va vous guider pour transférer des créances vers le télépaiement."), p0));
    // Shares the first page with the configuration label; ChangementPage shows one or the other.
    mmCreanceEnAttente = Texte(QStringLiteral("Au moins un établissement utilise les télépaiements pour lequel des créances "
                                              "sont en attente d'affectation de compte de classe 4."),
                               p0);
    l->addWidget(mmCreanceEnAttente);
    lbBarvelSynchro = Texte(QString(), p0);
    l->addWidget(lbBarvelSynchro);
    l->addStretch();

    AjouterPageEtablissement(QStringLiteral("Indiquez l'établissement pour lequel vous voulez transférer les créances"));

    QWidget* p2 = NouvellePageAssistant(pcReception, l);
    l->addWidget(Texte(QStringLiteral("Cliquez sur \"Imprimer\" pour imprimer les créances à tranférer."), p2));
    AjouterRappelEtablissement(p2, l);
    btVisualiser = new QPushButton(QStringLiteral("Imprimer"), p2);
    btVisualiser->setDefault(true);
    l->addWidget(btVisualiser);
    connect(btVisualiser, &QPushButton::clicked, this, guarded([this] { Visualiser(); }));
    l->addStretch();

    QWidget* p3 = NouvellePageAssistant(pcReception, l);
    l->addWidget(Texte(QStringLiteral("Cliquez sur Terminer pour effectuer le transfert."), p3));
    UProgress = new QProgressBar(p3);
    UProgress->hide();
    l->addWidget(UProgress);
    lbProgress = new QLabel(p3);
    lbProgress->hide();
    l->addWidget(lbProgress);
    l->addStretch();

    QWidget* p4 = NouvellePageAssistant(pcReception, l);
    stTransfertOk = Texte(QStringLiteral("Le transfert des créances est correctement effectué."), p4);
    stTransfertNonOk = Texte(QStringLiteral("Le transfert des créances a échoué."), p4);
    stTransfertNonOk->hide();
    stErreurSynchro = Texte(QString(), p4);
    for (QLabel* x : {stTransfertOk, stTransfertNonOk, stErreurSynchro}) l->addWidget(x);
    l->addStretch();

    // Connected before the combo is filled, so the selection made by filling already updates
    // "Suivant". GoToPage comes last because the welcome branch of ChangementPage needs dm_ and
    // the labels of the first page.
    connect(cbEtablissement, &QComboBox::currentIndexChanged, this,
            [this] { btNext->setEnabled(!Etablissement().isEmpty()); });
    RunGuarded([this] { RemplirEtablissements(cbEtablissement, UsageTP::Envoi); });
    GoToPage(PageBienvenue);
}

TfrmAssistTransfertCreancesTP::~TfrmAssistTransfertCreancesTP() = default;

// Prints the receivables of the chosen establishment, or warns and prints nothing when the list
// has no rows. The result of the preview is ignored: unlike in the reception wizard, printing is
// not a condition for going on.
void TfrmAssistTransfertCreancesTP::Visualiser() {
    if (Etablissement().isEmpty()) return;
    try {
        auto lignes = PreparerListeCreances(*dm_, Etablissement());
        if (lignes->rowCount() == 0) {
            MessageDlgQOR(QStringLiteral("Aucune créance ne répond aux critéres pour le télépaiement."), mtWarning, mbOKOnly, 0);
            return;
        }
        auto etat = EditerListeCreances(*lignes, TEntetePage::Courant());
        if (apercu) apercu(*etat);
        else report::ui::preview(*etat, this);
    } catch (const std::exception& e) {
        dmMain()->GererErreur(e, kTexteErreur, MessageJournal(416), QStringLiteral("frmAssistTransfertCreancesTP.btVisualiserClick"));
    }
}

void TfrmAssistTransfertCreancesTP::ChangementPage(int page) {
    SetHelpContext(11011 + page);
    // The page just left may have disabled "Suivant", so it is enabled again first and the cases
    // below restrict it where needed.
    btNext->setEnabled(true);
    switch (page) {
        case PageBienvenue: {
            bool attente = false;
            RunGuarded([&] { attente = dm_->ExisteCreancesTPEnAttente(); });
            mmCreanceEnAttente->setVisible(attente);
            lbBarvelSynchro->setVisible(!attente);
            // Pending receivables block the wizard by themselves: the && then skips
            // AfficherConfiguration, whose label is hidden in that case anyway. Otherwise a usable
            // configuration decides.
            btNext->setEnabled(!attente &&
                               AfficherConfiguration(dm_->Params(), QStringLiteral("Le transfert des créances vers le "
                                                                                   "téléservice n'est donc pas possible.")));
            break;
        }
        case PageEtablissement:
            btNext->setEnabled(!Etablissement().isEmpty());
            cbEtablissement->setFocus();
            break;
        case PageImpression:
            // Copied on each entry, so going back to choose another establishment refreshes the
            // reminder.
            edVisuEtablissement->setText(cbEtablissement->currentText());
            break;
        default:
            break;
    }
}

// Reads the button state left by ChangementPage instead of testing the conditions again, so
// whatever changes btNext on these two pages also changes whether they can be left.
bool TfrmAssistTransfertCreancesTP::ControlePage(int page) {
    // "Suivant" is disabled where a page cannot be left; the same rule holds for any other way out.
    if (page == PageBienvenue || page == PageEtablissement) return btNext->isEnabled();
    return true;
}

void TfrmAssistTransfertCreancesTP::Executer() {
    // The result page starts out as a success; the failure paths below switch the labels.
    stTransfertOk->show();
    stTransfertNonOk->hide();
    stErreurSynchro->clear();
    UProgress->show();
    lbProgress->show();
    // Declared before p and the sending module because the callback set in p refers to it. Locals
    // are destroyed in reverse order, so the phrase outlives both.
    PhraseTenue phrase;
    phrase.phrase = PhraseEchange(dm_->Params());
    TSynchroParams p = dm_->Params();
    p.phrase = [&phrase] { return phrase.phrase; };
    // Read once, so that the transfer and the count made after it concern the same establishment.
    const QString etablissement = Etablissement();
    // From here reject() raises the stop flag. It is lowered again as soon as the exchange ends,
    // by return or by exception, before a message box can open.
    enCours_ = true;
    try {
        TdmCreancesTP envoi(*dmMain(), ContexteSession(), p);
        envoi.delais = dm_->delais;
        const ResultatEnvoi r = envoi.TransfertXML(
            etablissement,
            [this](int pos, int max, const QString& texte) {
                UProgress->setRange(0, max);
                UProgress->setValue(pos);
                lbProgress->setText(texte);
            },
            [this, &envoi] {
                // reject() knows only dm_, while the exchange watches the flag of the local
                // module, so the request is relayed here. The flag is read before events are
                // pumped: a Cancel handled by Traiter is passed on at the next call.
                if (dm_->arret.load()) envoi.arret.store(true);
                Traiter();
            });
        enCours_ = false;
        if (r.succes) {
            dmMain()->GetLog(423, QString(), QStringLiteral("frmAssistTransfertCreancesTP.Executer"));
            // A count of 0 adds a warning, but the page keeps its success text.
            if (dm_->CompterCreances(etablissement) == 0)
                MessageDlgQOR(QStringLiteral("Aucune créance ne répond aux critéres pour le télépaiement."), mtWarning, mbOKOnly, 0);
        } else {
            // A failure reported by the result, not by an exception, shows its text on the page
            // itself and opens no message box.
            stTransfertOk->hide();
            stTransfertNonOk->show();
            stErreurSynchro->setText(r.erreur);
        }
    } catch (const std::exception& e) {
        // The send is rolled back; the user is told in the program's words, the log keeps the detail.
        enCours_ = false;
        UProgress->hide();
        lbProgress->hide();
        stTransfertOk->hide();
        stTransfertNonOk->show();
        // Three cases: a program error shows its own message; one exact stream-write text is
        // turned into a disk space message; anything else gets a general text. Only the last one
        // logs e.what(). The middle case compares text, so rewording that error where it is raised
        // would send it to the general case.
        const auto* qor = dynamic_cast<const EQorError*>(&e);
        QString texte;
        if (qor)
            texte = qor->Message();
        else if (QString::fromUtf8(e.what()).trimmed() == QStringLiteral("Erreur d'écriture dans le flux"))
            texte = QStringLiteral("Espace disque insuffisant");
        else {
            texte = QStringLiteral("Création du fichier impossible. Extraction non effectuée.");
            dmMain()->Log('W', QStringLiteral("LEDRIN : ") + QString::fromUtf8(e.what()),
                          QStringLiteral("dmCreancesTP.TransfertXML"));
        }
        MessageDlgQOR(texte, mtWarning, mbOKOnly, 0);
    }
    UProgress->hide();
    lbProgress->hide();
}

// Only asks the transfer to stop: TransfertXML is still on the stack below this call and has to
// return by itself.
void TfrmAssistTransfertCreancesTP::reject() {
    if (enCours_) dm_->arret.store(true);
    TfrmModeleAssistant::reject();
}

// ---- reception ----

TfrmAssistRecepEncTP::TfrmAssistRecepEncTP(QWidget* owner, const TSynchroParams* params) : TfrmAssistTP(owner) {
    setObjectName(QStringLiteral("frmAssistRecepEncTP"));
    // Kept as parameters rather than as a module, because each reception creates a module bound to
    // the establishment chosen at that moment.
    params_ = params ? *params : ParametresSession(*dmMain(), &erreurParametres_);
    if (!params) lieuParametres_ = LieuParametresSynchro(RepTransfert);
    QVBoxLayout* l = nullptr;
    QWidget* p0 = NouvellePageAssistant(pcReception, l);
    l->addWidget(Texte(QStringLiteral("Cet assistant va vous guider pour réceptionner les encaissements du télépaiement."), p0));
    lbBarvelSynchro = Texte(QString(), p0);
    l->addWidget(lbBarvelSynchro);
    l->addStretch();

    AjouterPageEtablissement(QStringLiteral("Indiquez l'établissement pour lequel vous voulez effectuer la réception."));

    QWidget* p2 = NouvellePageAssistant(pcReception, l);
    AjouterRappelEtablissement(p2, l);
    LabelImp = Texte(QStringLiteral("Cliquez sur \"Imprimer\" pour éditer les encaissements à réceptionner"), p2);
    l->addWidget(LabelImp);
    btVisualiser = new QPushButton(QStringLiteral("Imprimer"), p2);
    btVisualiser->setDefault(true);
    // Stays disabled until ReceptionXML has brought back at least one payment.
    btVisualiser->setEnabled(false);
    l->addWidget(btVisualiser);
    connect(btVisualiser, &QPushButton::clicked, this, guarded([this] { Imprimer(); }));
    pnProgress = new QWidget(p2);
    auto* lp = new QVBoxLayout(pnProgress);
    UProgress = new QProgressBar(pnProgress);
    lp->addWidget(UProgress);
    lp->addWidget(new QLabel(QStringLiteral("Synchronisation avec le téléservice de paiement..."), pnProgress));
    pnProgress->hide();
    l->addWidget(pnProgress);
    l->addStretch();

    QWidget* p3 = NouvellePageAssistant(pcReception, l);
    l->addWidget(Texte(QStringLiteral("Cliquez sur Terminer pour effectuer la réception"), p3));
    ProgressBar = new QProgressBar(p3);
    ProgressBar->hide();
    l->addWidget(ProgressBar);
    l->addStretch();

    QWidget* p4 = NouvellePageAssistant(pcReception, l);
    lTermine1 = Texte(QStringLiteral("La réception des encaissements est correctement effectuée."), p4);
    lTermine2 = Texte(QStringLiteral("Traitez les encaissements en attente."), p4);
    lTermineErreur = Texte(QStringLiteral("La réception des encaissements a échoué."), p4);
    lTermineErreur->hide();
    for (QLabel* x : {lTermine1, lTermine2, lTermineErreur}) l->addWidget(x);
    l->addStretch();

    connect(cbEtablissement, &QComboBox::currentIndexChanged, this, [this] {
        btNext->setEnabled(!Etablissement().isEmpty());
        edVisuEtablissement->setText(cbEtablissement->currentText());
    });
    RunGuarded([this] { RemplirEtablissements(cbEtablissement, UsageTP::Reception); });
    edVisuEtablissement->setText(cbEtablissement->currentText());
    GoToPage(PageBienvenue);
}

TfrmAssistRecepEncTP::~TfrmAssistRecepEncTP() = default;

// Prepares the page being entered. For the receipts page this includes the whole exchange with the
// service, so the call returns only once that has ended.
void TfrmAssistRecepEncTP::ChangementPage(int page) {
    SetHelpContext(11131 + page);
    switch (page) {
        case PageBienvenue:
            btNext->setEnabled(AfficherConfiguration(
                params_, QStringLiteral("La réception des encaissements depuis le téléservice n'est donc pas possible.")));
            if (btNext->isEnabled()) btNext->setFocus();
            break;
        case PageEtablissement:
            btNext->setEnabled(!Etablissement().isEmpty());
            cbEtablissement->setFocus();
            break;
        case PageEncaissements: {
            // A new reception brings a new list, so an earlier printing no longer counts.
            imprime_ = false;
            LabelImp->hide();
            pnProgress->show();
            UProgress->setRange(0, 0);  // marquee while the service answers
            // Events are pumped during the reception, so both buttons are disabled to keep the
            // user from changing page halfway through it.
            btPrevious->setEnabled(false);
            btNext->setEnabled(false);
            const bool recu = ReceptionXML();
            btPrevious->setEnabled(true);
            LabelImp->show();
            pnProgress->hide();
            UProgress->setRange(0, 100);
            if (!recu) {
                // Return at once: the rest of this case concerns a page that is being left.
                btPreviousClick();  // back to the establishment, to try again
                return;
            }
            // When the reception succeeded but brought nothing, the print button is disabled too,
            // and this page then offers no way forward.
            btVisualiser->setFocus();
            // "Suivant" waits for the list to be printed.
            break;
        }
        default:
            btNext->setEnabled(true);
            break;
    }
}

// Returns true when the exchange succeeded, even with no payment received, and false after an
// error already shown to the user. dm_ is replaced on success alone; after a failure it keeps its
// former content, but the print button stays disabled.
bool TfrmAssistRecepEncTP::ReceptionXML() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    btVisualiser->setEnabled(false);
    PhraseTenue phrase;
    phrase.phrase = PhraseEchange(params_);
    TSynchroParams p = params_;
    p.phrase = [&phrase] { return phrase.phrase; };
    SessionContext ctx = ContexteSession();
    ctx.etablissementId = Etablissement();
    auto module = std::make_unique<TdmAssistRecepEncTP>(*dmMain(), ctx, p);
    module->delais = delais;
    // Until it is handed to dm_, the module is reachable only through this pointer, which reject()
    // uses to stop it.
    enReception_ = module.get();
    enCours_ = true;
    // Every way out below calls this before its closing message: the override cursor must be
    // popped once for each push, and enReception_ must not outlive a module destroyed on return.
    auto fin = [this] {
        enCours_ = false;
        enReception_ = nullptr;
        QApplication::restoreOverrideCursor();
    };
    try {
        module->ReceptionXML([] { Traiter(); });
        int trouvees = 0;
        // A warning only: the reception goes on, and it is up to the user to cancel.
        if (module->ControlerCreances(trouvees))
            MessageDlgQOR(QStringLiteral("Des télépaiements portent sur des créances qui n'ont pas été retrouvées dans QOR. \r\n"
                                         "Cela peut être la conséquence d'une restauration d'une sauvegarde QOR . \r\n"
                                         "Si c'est le cas, vous devez réceptionner les créances élèves manquantes, faute de "
                                         "quoi, les encaissements de télépaiement ne pourront être affectés automatiquement à "
                                         "leur créance. \r\n"
                                         "Cliquez sur \" Annuler \" pour quitter la réception des télépaiements."),
                          mtWarning, mbOKOnly, 0);
    } catch (const EXmlBarvelSynchro& e) {
        // Handlers are tried in order, so the specific types stand before std::exception. Their
        // text is meant for the user and shown; the general handler logs the detail and shows a
        // fixed sentence.
        fin();
        MessageDlgQOR(QStringLiteral("Erreur lors de la synchronisation avec le téléservice :\r\n") + QString::fromUtf8(e.what()),
                      mtWarning, mbOKOnly, 0);
        return false;
    } catch (const EXmlAnneeEx& e) {
        fin();
        MessageDlgQOR(QString::fromUtf8(e.what()), mtWarning, mbOKOnly, 0);
        return false;
    } catch (const EXmlEtab& e) {
        fin();
        MessageDlgQOR(QString::fromUtf8(e.what()), mtWarning, mbOKOnly, 0);
        return false;
    } catch (const EXmlReceptionVide& e) {
        fin();
        MessageDlgQOR(QString::fromUtf8(e.what()), mtWarning, mbOKOnly, 0);
        return false;
    } catch (const std::exception& e) {
        fin();
        dmMain()->Log('E', QString::fromUtf8(e.what()), QStringLiteral("TfrmAssistRecepEncTP.ReceptionXML"));
        MessageDlgQOR(QStringLiteral("Erreur lors de la lecture du fichier."), mtError, mbOKOnly, 0);
        return false;
    }
    fin();
    dm_ = std::move(module);
    if (dm_->Encaissements().empty())
        MessageDlgQOR(QStringLiteral("Pas de nouveau paiement depuis la précédente réception."), mtWarning, mbOKOnly, 0);
    else
        btVisualiser->setEnabled(true);
    return true;
}

bool TfrmAssistRecepEncTP::ControlePage(int page) {
    switch (page) {
        case PageBienvenue:
            return btNext->isEnabled();
        case PageEtablissement: {
            if (Etablissement().isEmpty()) return false;
            bool attente = false;
            try {
                SessionContext ctx = ContexteSession();
                ctx.etablissementId = Etablissement();
                // A temporary module bound to the chosen establishment, used for this single
                // query. Receipts still waiting there keep the user on the page, with message 884.
                attente = TdmAssistRecepEncTP(*dmMain(), ctx, params_).ExisteEncaissementsEnAttente();
            } catch (const std::exception& e) {
                dmMain()->GererErreur(e, kTexteErreur, kJournalErreur, QStringLiteral("frmAssistRecepEncTP.ControlePage"));
                // If the check itself fails, the error is reported and the user may still go on.
                return true;
            }
            if (attente) dmMain()->GetMessage(884);
            return !attente;
        }
        case PageEncaissements:
            return imprime_;
        default:
            return true;
    }
}

void TfrmAssistRecepEncTP::Imprimer() {
    // dm_ is null until a first reception has succeeded.
    if (!dm_) return;
    auto lignes = PreparerEncaissementsRecus(*dm_);
    auto etat = EditerEncaissementsRecus(*lignes, TEntetePage::Courant());
    // The last preview decides: if one returns true and a second returns false, "Suivant" is
    // disabled again and ControlePage refuses to leave the page.
    imprime_ = apercu ? apercu(*etat) : report::ui::preview(*etat, this);
    btNext->setEnabled(imprime_);
}

void TfrmAssistRecepEncTP::Executer() {
    lTermine1->show();
    lTermine2->show();
    lTermineErreur->hide();
    ProgressBar->show();
    if (!dm_) return;
    try {
        // The inner try absorbs an empty reception, so control carries on to the journal entry and
        // the success texts stay. Without it the outer handler would report a failure.
        try {
            dm_->EnregistrerEncaissements([this](int position, int total) {
                ProgressBar->setRange(0, total);
                ProgressBar->setValue(position);
                // enCours_ is false by now, so closing the wizard during the recording raises no
                // stop flag.
                Traiter();
            });
        } catch (const EXmlReceptionVide&) {
            // Nothing new: the recording rolled back, no reception is numbered.
            MessageDlgQOR(QStringLiteral("Pas de nouveau paiement depuis la précédente version."), mtWarning, mbOKOnly, 0);
        }
        dmMain()->GetLog(888, QString(), QStringLiteral("frmAssistRecepEncTP.executer"));
    } catch (const db::DbDuplicateKey&) {
        // A duplicate key has its own message, 368, and must be caught ahead of the general
        // handler, which journals the error.
        lTermine1->hide();
        lTermine2->hide();
        lTermineErreur->show();
        dmMain()->GetMessage(368);
    } catch (const std::exception& e) {
        lTermine1->hide();
        lTermine2->hide();
        lTermineErreur->show();
        dmMain()->GererErreur(e, kTexteErreur, MessageJournal(404), QStringLiteral("TfrmAssistRecepEncTP.executer"));
    }
    ProgressBar->hide();
}

void TfrmAssistRecepEncTP::reject() {
    // enReception_ is set only while ReceptionXML is running; the test avoids following a null
    // pointer.
    if (enCours_ && enReception_) enReception_->arret.store(true);
    TfrmModeleAssistant::reject();
}

// Ties each window to the name of the action that opens it. The two wizards write data, so their
// openers do nothing in a mode other than fmReadWrite.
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
