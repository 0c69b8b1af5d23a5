/*
 * Runs the recovery of the opening entries from a window derived from the sending template. The
 * constructor replaces the template's OK handling with btOKRBEClick, which checks the folder,
 * gives the data module its work folder, has it execute on the chosen folder and shows the
 * outcome. The registration at the end ties the window to its menu action.
 */
#include "ledrin/budget_exchange/ui/opening_balances_window.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/transfers.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/main_form.h"
#include "framework/ui/session.h"
#include "framework/ui/standard_buttons.h"

namespace qor::ledrin::budget_exchange {

namespace {
constexpr int kAide = 3112;
// The installation section of the previous yearly release, whose transfer root holds the balances.
const QString kSectionPrecedente = QStringLiteral("LEDRIN2017");
}  // namespace

TfrmTransfertRBE::TfrmTransfertRBE(TdmMain& dm, const SessionContext& contexte, std::int64_t transfertARefaire,
                                   QWidget* parent)
    : TfrmModeleTransfertCB_CG(dm, contexte, transfertARefaire, parent),
      dm_(std::make_unique<TdmTransfertRBE>(dm, contexte)) {
    setObjectName(QStringLiteral("frmTransfertRBE"));
    setWindowTitle(QStringLiteral("Reprise des bilans d’entrée"));
    SetContexteAide(kAide);
    // Drops all that the template connected from this signal to the window, so its sending can't
    // run beside the recovery. It has to come before the connect below, whose handler also has
    // this window as its context and would be removed with the rest.
    disconnect(btOK(), &QPushButton::clicked, this, nullptr);
    connect(btOK(), &QPushButton::clicked, this, guarded([this] { btOKRBEClick(); }));
}

TfrmTransfertRBE::~TfrmTransfertRBE() = default;

void TfrmTransfertRBE::InitialiserTransfert() {
    DefinirGenre(QStringLiteral("BILANSRT"), PartieEtablissementTransfert(Contexte().etablissementId),
                 TdmTransfertRBE::FichiersBilans());
}

// Only a proposal: btOKRBEClick reads the field again, so a folder typed over it is the one used.
void TfrmTransfertRBE::ProposerDossier() {
    edRepertoire()->setText(dm_->DossierParDefaut(Main().RepTmpPrecedent(kSectionPrecedente), RepTransfert));
}

void TfrmTransfertRBE::btOKRBEClick() {
    // Trimmed, so a folder made of blanks counts as empty and stops here, before the buttons and
    // cursor are touched.
    const QString dossier = edRepertoire()->text().trimmed();
    if (dossier.isEmpty()) {
        MessageDlgQOR(QStringLiteral("Vous devez renseigner le dossier de transfert"), mtWarning, mbOKOnly, 0);
        return;
    }
    ResultatRBE r;
    btOK()->setEnabled(false);
    btAnnuler()->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Restores the cursor and buttons on each way out once it is built, a refusal or an exception
    // from Executer included. Its destructor runs after accept(), so the window must outlive that
    // call.
    struct Fin {
        TfrmTransfertRBE* w;
        ~Fin() {
            QApplication::restoreOverrideCursor();
            w->btOK()->setEnabled(true);
            w->btAnnuler()->setEnabled(true);
            // The set's files never stay in the work folder after the run.
            TdmTransferts::SupprimeFichiers(w->RepTravail(), TdmTransfertRBE::FichiersBilans());
        }
    } fin{this};
    dm_->FixeFichiers(RepTravail());
    r = dm_->Executer(dossier);
    // A filled refus is the sign of failure; avertissement only chooses between the warning and
    // the error icon.
    if (!r.refus.isEmpty()) {
        MessageDlgQOR(r.refus, r.avertissement ? mtWarning : mtError, mbOKOnly, 0);
        return;
    }
    MessageDlgQOR(QStringLiteral("Réception effectuée avec succès."), mtInformation, mbOKOnly, 0);
    accept();
}

void RegisterOpeningBalancesWindow() {
    TMainForm::RegisterOpener(QStringLiteral("ActionRBE"), [](const ActionDef&, TFormMode mode) {
        // The recovery writes, so a read-only opening shows nothing.
        if (mode != fmReadWrite) return;
        TfrmModeleTransfertCB_CG::ShowCreateModal<TfrmTransfertRBE>(*dmMain(), ContexteSession(), -1);
        RafraichirMenusPrincipaux();
    });
}

}  // namespace qor::ledrin::budget_exchange
