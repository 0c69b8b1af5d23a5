/*
 * Leads a transfer to Tessaly through four pages: folder, compulsory print, confirmation and
 * outcome. The print opens an edition in the data module, and page 1 lets the user go on only if
 * the lists were printed and that edition is still open. Executer then finishes the transfer and
 * records in reussi_ which message the last page shows. Closing the dialog at any point abandons
 * an edition left open.
 */
#include "ledrin/budget_exchange/ui/external_receipts_wizard.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/session.h"
#include "platform/report/ui/preview_dialog.h"

namespace qor::ledrin::budget_exchange {

TfrmAssistTransfertTessaly::TfrmAssistTransfertTessaly(QWidget* owner, std::int64_t transfertId)
    : TfrmAssistantDossier(owner),
      dm_(std::make_unique<TdmTessalyTransfert>(*dmMain(), ContexteSession())),
      transfertId_(transfertId) {
    setObjectName(QStringLiteral("frmAssistTransfertTessaly"));
    // Returns true only if the report signalled a completed print; closing the preview without
    // printing gives false. The connected lambda writes to a local variable, so the signal has to
    // come before preview returns.
    imprimer = [this](report::Report& etat) {
        bool imprime = false;
        connect(&etat, &report::Report::printingCompleted, this, [&imprime] { imprime = true; });
        report::ui::preview(etat, this);
        return imprime;
    };
    QVBoxLayout* l = nullptr;
    // The order of these calls fixes the page numbers that ChangementPage and ControlePage test,
    // from 0 for the folder to 3 for the outcome.
    QWidget* p1 = NouvellePageAssistant(pcReception, l);
    l->addWidget(new QLabel(QStringLiteral("Assistant de transfert vers Tessaly"), p1));
    l->addWidget(new QLabel(QStringLiteral("Cet assistant va vous guider pour transférer le résultat de la "), p1));
    l->addWidget(new QLabel(QStringLiteral("réception des recettes externes vers Tessaly."), p1));
    l->addWidget(new QLabel(QStringLiteral("Veuillez indiquer le dossier de transfert  :"), p1));
    AjouterLigneDossier(p1, l, QStringLiteral("&Parcourir"));
    l->addStretch();

    QWidget* p2 = NouvellePageAssistant(pcReception, l);
    l->addWidget(new QLabel(QStringLiteral("Edition des listes"), p2));
    auto* edition = new QLabel(QStringLiteral("Vous devez éditer les listes des factures acceptées et rejetées avant de "
                                              "valider le transfert des recettes externes."),
                               p2);
    edition->setWordWrap(true);
    l->addWidget(edition);
    btEditer = new QPushButton(QStringLiteral("Editer"), p2);
    l->addWidget(btEditer);
    l->addStretch();

    QWidget* p3 = NouvellePageAssistant(pcReception, l);
    l->addWidget(new QLabel(QStringLiteral("Validation du transfert"), p3));
    l->addWidget(new QLabel(QStringLiteral("Cliquez sur Terminer pour valider le transfert des recettes externes ."), p3));
    l->addStretch();

    QWidget* p4 = NouvellePageAssistant(pcReception, l);
    l->addWidget(new QLabel(QStringLiteral("Compte-rendu"), p4));
    lbCompteRendu = new QLabel(p4);
    l->addWidget(lbCompteRendu);
    l->addStretch();

    connect(btEditer, &QPushButton::clicked, this, guarded([this] { btEditerClick(); }));
    // Limited to the first page because on the next one the button depends on the print, not on
    // the folder.
    connect(edDossier, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (pcReception->currentIndex() == 0) btNext->setEnabled(!t.trimmed().isEmpty());
    });
    // Leaving without finishing ends the transaction the print opened.
    connect(this, &QDialog::finished, this, [this] { dm_->AbandonnerEdition(); });
    GoToPage(0);
}

TfrmAssistTransfertTessaly::~TfrmAssistTransfertTessaly() = default;

// Runs the wizard modally and destroys it on return. The value is the dialog's exit code; the
// success of the transfer stays in reussi_.
int TfrmAssistTransfertTessaly::ShowCreateModal(const QString& caption, std::int64_t transfertId) {
    auto w = std::make_unique<TfrmAssistTransfertTessaly>(nullptr, transfertId);
    w->setWindowTitle(caption);
    return w->exec();
}

void TfrmAssistTransfertTessaly::ChangementPage(int p) {
    static const int aides[] = {352, 353, 354, 355};
    if (p >= 0 && p < 4) SetHelpContext(aides[p]);
    if (p == 0) {
        if (edDossier->text().trimmed().isEmpty()) edDossier->setText(QDir::rootPath());
        // Set explicitly because coming back to this page with the text unchanged emits no
        // textChanged.
        btNext->setEnabled(!edDossier->text().trimmed().isEmpty());
    } else if (p == 1) {
        // Coming back to this page after a print leaves the button enabled as long as the edition
        // is still open.
        btNext->setEnabled(imprime_ && dm_->EditionOuverte());
    } else if (p == 3) {
        lbCompteRendu->setText(reussi_ ? QStringLiteral("Le transfert est correctement effectué.")
                                       : QStringLiteral("Le transfert a échoué."));
    }
}

bool TfrmAssistTransfertTessaly::ControlePage(int p) {
    if (p == 0) {
        const QString dossier = edDossier->text().trimmed();
        // The empty path is tested apart because QDir takes it for the current directory, which
        // would pass the existence test.
        if (dossier.isEmpty() || !QDir(dossier).exists()) {
            MessageDlgQOR(QStringLiteral("Le répertoire est inexistant."), mtWarning, mbOKOnly, 0);
            return false;
        }
        return true;
    }
    // Tests again what enabled the button, since the edition may have been closed in between.
    if (p == 1) return imprime_ && dm_->EditionOuverte();
    return true;
}

// Opens the edition, builds the report from its lists and prints it. The flag is cleared first, so
// a second attempt that fails or is cancelled cannot rely on an earlier print.
void TfrmAssistTransfertTessaly::btEditerClick() {
    imprime_ = false;
    btNext->setEnabled(false);
    try {
        dm_->SetFiltre(QLatin1Char('T'));
        if (!dm_->OuvrirEdition(transfertId_)) {
            MessageDlgQOR(QStringLiteral("Il n'y a pas de données à transferer vers TESSALY.\r\nEdition impossible."),
                          mtWarning, mbOKOnly, 0);
            return;
        }
        int numero = 0;
        QDate date;
        // Only a transfer being redone has a number and date to read; a first one prints with 0
        // and a null date.
        if (transfertId_ >= 0) std::tie(numero, date) = dm_->LireTransfert(transfertId_);
        auto etat = CreerEtatTessaly(dm_->Acceptees(), dm_->Refusees(), dm_->Filtre(), numero, date,
                                     TEntetePage::Lire(dmMain()->MyConnection(), ContexteSession().etablissementId));
        imprime_ = imprimer(*etat);
        // Without a completed print the edition is given up at once, so its transaction does not
        // stay open while the page waits.
        if (!imprime_) dm_->AbandonnerEdition();
    } catch (const std::exception& e) {
        dm_->AbandonnerEdition();
        dmMain()->Log('E', QStringLiteral("LEDRIN : Erreur lors de l'édition du transfert : ") + QString::fromUtf8(e.what()),
                      QStringLiteral("TfrmAssistTransfertTessaly.btEditerClick"));
        MessageDlgQOR(QStringLiteral("Erreur lors de l'édition du rapport d'accompagnement des transferts. Consultez le "
                                     "journal de l'application pour en savoir plus."),
                      mtError, mbOKOnly, 0);
    }
    // Reached after a print, a cancelled preview or an error alike; the early return above leaves
    // the button already disabled.
    btNext->setEnabled(imprime_);
}

// Finishes the edition opened by the print, using the folder trimmed as ControlePage tested it.
// Exceptions stop here: they are logged and shown, and reussi_ turns false so that the last page
// reports the failure.
void TfrmAssistTransfertTessaly::Executer() {
    try {
        dm_->Terminer(edDossier->text().trimmed(), transfertId_);
        reussi_ = true;
    } catch (const std::exception& e) {
        reussi_ = false;
        dmMain()->Log('E', QStringLiteral("LEDR : Impossible de transférer les encaissements : ") + QString::fromUtf8(e.what()),
                      QStringLiteral("TfrmAssistTransfertTessaly.Executer"));
        MessageDlgQOR(QStringLiteral("Erreur lors du transfert des encaissements. Consultez le journal de l'application "
                                     "pour en savoir plus."),
                      mtError, mbOKOnly, 0);
    }
}

}  // namespace qor::ledrin::budget_exchange
