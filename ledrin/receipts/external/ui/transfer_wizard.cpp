// The external receipts' transfer wizard. No SQL here: the data module reads and writes.
#include "ledrin/receipts/external/ui/transfer_wizard.h"

#include <QDir>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "framework/exceptions.h"
#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/transfers.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/session.h"
#include "platform/report/report.h"
#include "platform/report/ui/preview_dialog.h"

namespace qor::ledrin::external {

namespace {

// Adds an untitled page and hands its layout back through `layout`, so that the caller puts its
// widgets below the text. The order of the calls fixes the page indexes.
QWidget* nouvellePage(QTabWidget* pages, QVBoxLayout*& layout, const QString& texte) {
    auto* page = new QWidget(pages);
    layout = new QVBoxLayout(page);
    auto* t = new QLabel(texte, page);
    t->setWordWrap(true);
    layout->addWidget(t);
    pages->addTab(page, QString());
    return page;
}

}  // namespace

// Builds four pages whose indexes the other methods rely on: 0 the folder, 1 the printing, 2 the
// confirmation, 3 the outcome. No transfer is started here: `run_` stays null until a report has
// been printed.
TfrmAssistTransfertEncaissements::TfrmAssistTransfertEncaissements(QString etablissementId, QString patronyme, bool attente,
                                                                   std::int64_t transfertId, int numero, QWidget* owner)
    : TfrmModeleAssistant(owner),
      dm_(std::make_unique<TdmEncaissementsTransfert>(*dmMain(), ContexteSession())),
      etablissementId_(std::move(etablissementId)),
      patronyme_(std::move(patronyme)),
      attente_(attente),
      transfertId_(transfertId),
      numero_(numero) {
    setObjectName(QStringLiteral("frmAssistTransfertEncaissements"));
    QVBoxLayout* l = nullptr;
    QWidget* p1 = nouvellePage(pcReception, l,
                               QStringLiteral("Cet assistant va vous guider pour transférer les encaissements\nexternes."));
    l->addWidget(new QLabel(QStringLiteral("Veuillez indiquer le dossier de transfert  :"), p1));
    grpDossier = new QGroupBox(QStringLiteral("Dossier de transfert"), p1);
    auto* ligne = new QHBoxLayout(grpDossier);
    edDossier = new QLineEdit(grpDossier);
    btParcourir = new QPushButton(QStringLiteral("&Parcourir"), grpDossier);
    ligne->addWidget(edDossier);
    ligne->addWidget(btParcourir);
    l->addWidget(grpDossier);
    l->addStretch();
    QWidget* p2 = nouvellePage(pcReception, l,
                               QString::fromUtf8("Vous devez imprimer le rapport d'accompagnement avant de valider le transfert "
                                                 "des encaissements externes."));
    btEditer = new QPushButton(QStringLiteral("Imprimer"), p2);
    l->addWidget(btEditer);
    l->addStretch();
    nouvellePage(pcReception, l, QStringLiteral("Cliquez sur Terminer pour valider le transfert des encaissements externes."));
    l->addStretch();
    QWidget* p4 = nouvellePage(pcReception, l, QString());
    lbReussi = new QLabel(QStringLiteral("Le transfert est correctement effectué."), p4);
    lbEchec = new QLabel(QString::fromUtf8("Le transfert a échoué."), p4);
    lbAbandon = new QLabel(QStringLiteral("Transfert abandonné. Un autre utilisateur manipule les mêmes données."), p4);
    // All three outcomes start hidden; Executer shows the one that applies.
    for (QLabel* x : {lbReussi, lbEchec, lbAbandon}) {
        l->addWidget(x);
        x->hide();
    }
    l->addStretch();
    // Follows typing as well as the setText calls made by the browse button and by ControlePage.
    connect(edDossier, &QLineEdit::textChanged, this, guarded([this](const QString&) { suivantPossible(); }));
    // Cancelling the folder dialog leaves the field as it was.
    connect(btParcourir, &QPushButton::clicked, this, guarded([this] {
                if (fdRepCG->Execute()) edDossier->setText(fdRepCG->Directory());
            }));
    connect(btEditer, &QPushButton::clicked, this, guarded([this] { btEditerClick(); }));
    {
        // Signals are held back while the first page is selected, and pcReceptionChange is then
        // called once by hand, when every widget and connection is in place.
        const QSignalBlocker bloque(pcReception);
        pcReception->setCurrentIndex(0);
    }
    pcReceptionChange();
}

// Members are destroyed in reverse order of declaration, so `run_` goes before `dm_`, the data
// module it was built on. Keep that order in the class.
TfrmAssistTransfertEncaissements::~TfrmAssistTransfertEncaissements() = default;

int TfrmAssistTransfertEncaissements::ShowCreateModal(const QString& caption, const QString& etablissementId, bool attente,
                                                      std::int64_t transfertId, int numero, const QString& patronyme) {
    // The wizard lives on the stack for the length of exec(), so a run still held when the dialog
    // closes is released on return.
    TfrmAssistTransfertEncaissements w(etablissementId, patronyme, attente, transfertId, numero);
    w.setWindowTitle(caption);
    return w.exec();
}

void TfrmAssistTransfertEncaissements::suivantPossible() {
    // Touches the button on the folder page only. A folder made of spaces counts as empty and
    // keeps it disabled.
    if (pcReception->currentIndex() == 0) btNext->setEnabled(!edDossier->text().trimmed().isEmpty());
}

void TfrmAssistTransfertEncaissements::ChangementPage(int page) {
    // Pages 0 to 3 map to help contexts 10331 to 10334.
    if (page >= 0 && page < 4) SetHelpContext(10331 + page);
    // Coming back to the printing page after a successful print keeps the button enabled, because
    // the run is still held.
    if (page == 1) btNext->setEnabled(run_ != nullptr);
    suivantPossible();
}

// Only the folder page can refuse to be left. An empty normalised folder is refused without a
// message, a missing directory with message 206.
bool TfrmAssistTransfertEncaissements::ControlePage(int page) {
    if (page != 0) return true;
    const QString dossier = NormaliserDossierTransfert(edDossier->text());
    if (dossier.isEmpty()) return false;
    // The normalised text replaces the typed one, because Executer later hands the content of this
    // field to Terminer.
    edDossier->setText(dossier);
    if (!QDir(dossier).exists()) {
        MessageDlgQOR(dmMain()->GetMessageTexte(206), mtWarning, mbOKOnly, 0);
        return false;
    }
    return true;
}

// Prepares the transfer in a local `run` and moves it to `run_` only after a print. Each early
// return or caught error destroys the local object and leaves the button disabled.
void TfrmAssistTransfertEncaissements::btEditerClick() {
    run_.reset();  // a second "Imprimer" starts over
    btNext->setEnabled(false);
    auto run = std::make_unique<TransfertEncaissements>(*dm_, attente_, etablissementId_, transfertId_, numero_);
    try {
        // False means that there is nothing to transfer, which is told as a warning and not
        // logged.
        if (!run->Preparer()) {
            MessageDlgQOR(dmMain()->GetMessageTexte(356), mtWarning, mbOKOnly, 0);
            return;
        }
        auto etat = CreerRapportTransfert(run->Liste(), etablissementId_, patronyme_, dm_->Contexte().dateTravail);
        bool imprime = false;
        // Closing the preview without printing leaves `imprime` false. The flag is captured by
        // reference, which holds because the report, and the connection with it, does not outlive
        // this block.
        connect(etat.get(), &report::Report::printingCompleted, this, [&imprime] { imprime = true; });
        report::ui::preview(*etat, this);
        if (!imprime) return;  // rolled back with `run`
    } catch (const ENumeroTransfertPris& e) {
        dmMain()->Log('E', QString::fromUtf8("LEDRIN : Erreur lors de l'édition du transfert : ") + e.Message(), QString());
        MessageDlgQOR(dmMain()->GetMessageTexte(355), mtError, mbOKOnly, 0);
        return;
    } catch (const EDBMAJDeadLock&) {
        // A conflict with another user is only a warning and is not logged. This handler and the
        // one above stand before the std::exception one, since the first handler that matches is
        // taken.
        MessageDlgQOR(dmMain()->GetMessageTexte(240), mtWarning, mbOKOnly, 0);
        return;
    } catch (const std::exception& e) {
        dmMain()->Log('E', QString::fromUtf8("LEDRIN : Erreur lors de l'édition du transfert : ") + QString::fromUtf8(e.what()),
                      QString());
        MessageDlgQOR(dmMain()->GetMessageTexte(355), mtError, mbOKOnly, 0);
        return;
    }
    // From here the transaction stays open while the user moves through the pages, until Terminer,
    // a new print or a cancel.
    run_ = std::move(run);
    btNext->setEnabled(true);
}

void TfrmAssistTransfertEncaissements::Executer() {
    for (QLabel* x : {lbReussi, lbEchec, lbAbandon}) x->hide();
    // Without a prepared run nothing can be written, and the outcome page shows the failure.
    if (!run_) {
        lbEchec->show();
        return;
    }
    // Taken now because the log line needs the number after `run_` has been released.
    const int numero = run_->Numero();
    try {
        run_->Terminer(edDossier->text());
        run_.reset();
        dmMain()->Log('I', QString::fromUtf8("LEDRIN : Transfert des encaissements externes n° ") + QString::number(numero) +
                               QString::fromUtf8(" pour l'établissement ") + etablissementId_ +
                               QString::fromUtf8(" correctement effectué."),
                      QString());
        lbReussi->show();
    } catch (const EDBMAJDeadLock&) {
        // The run is dropped before the message box opens; otherwise the transaction would stay
        // open for as long as the user leaves the message on screen.
        run_.reset();
        MessageDlgQOR(dmMain()->GetMessageTexte(240), mtWarning, mbOKOnly, 0);
        lbAbandon->show();
    } catch (const std::exception& e) {
        run_.reset();
        dmMain()->Log('E', QStringLiteral("LEDR : Impossible de transférer les encaissements : ") + QString::fromUtf8(e.what()),
                      QString());
        MessageDlgQOR(dmMain()->GetMessageTexte(353), mtError, mbOKOnly, 0);
        lbEchec->show();
    }
}

void TfrmAssistTransfertEncaissements::reject() {
    // Rolls back before the dialog closes, without waiting for the window to be destroyed.
    run_.reset();
    TfrmModeleAssistant::reject();
}

}  // namespace qor::ledrin::external
