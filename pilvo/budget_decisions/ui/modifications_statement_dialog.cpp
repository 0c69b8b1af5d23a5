/*
 * Asks how the budget modifications are to be grouped, then builds the statement and shows it in a
 * preview. ShowCreateModal first checks that there is something to print, and runs the dialog if
 * so. On OK, btnOKClick reads the page header for the session's establishment, turns the chosen
 * radio button into one flag and hands the finished report to apercu. The dialog is accepted once
 * apercu has returned.
 */
#include "pilvo/budget_decisions/ui/modifications_statement_dialog.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

#include "framework/ui/child_window_host.h"
#include "framework/message_dialog.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/main_form.h"
#include "framework/ui/session.h"
#include "framework/ui/standard_buttons.h"
#include "platform/report/ui/preview_dialog.h"

namespace qor::pilvo::budget_decisions {

TfrmEtatModifications::TfrmEtatModifications(TdmMain& dm, const SessionContext& session, QWidget* parent)
    : QDialog(parent), etat_(dm, session), dm_(dm), session_(session) {
    setObjectName(QStringLiteral("frmEtatModifications"));
    setWindowTitle(QStringLiteral("Etat des modifications apportées au budget"));
    auto* groupe = new QGroupBox(QStringLiteral("Etat "), this);
    rbParDBM = new QRadioButton(QStringLiteral("par DBM"), groupe);
    rbParType = new QRadioButton(QStringLiteral("par DBM et type d'opération"), groupe);
    rbParDBM->setChecked(true);
    auto* g = new QVBoxLayout(groupe);
    g->addWidget(rbParDBM);
    g->addWidget(rbParType);
    auto* ok = BoutonGere<TBoutonOK>(this);  // closes once the statement is shown
    auto* annuler = new TBoutonAnnuler(this);
    auto* boutons = new QHBoxLayout;
    boutons->addStretch();
    boutons->addWidget(ok);
    boutons->addWidget(annuler);
    auto* aide = new TBoutonAide(this);
    aide->setObjectName(QStringLiteral("btHelp"));
    boutons->addWidget(aide);
    connect(aide, &QPushButton::clicked, this, [] { ShowHelpContext(293); });
    auto* tout = new QVBoxLayout(this);
    tout->addWidget(groupe);
    tout->addLayout(boutons);
    // Held in a replaceable function, so a caller can receive the report without the preview
    // window opening.
    apercu = [this](report::Report& r) { report::ui::preview(r, this); };
    // An exception from btnOKClick leaves the lambda before accept(), so a statement that fails
    // does not close the dialog as accepted.
    connect(ok, &QPushButton::clicked, this, guarded([this] {
                btnOKClick();
                accept();
            }));
    connect(annuler, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmEtatModifications::btnOKClick() {
    TEntetePage e = TEntetePage::Lire(dm_.MyConnection(), session_.etablissementId);
    e.exercice = session_.anneeExercice;
    e.dateTravail = session_.dateTravail;
    const bool parType = rbParType->isChecked();
    // The same flag goes to Construire and to CreerEtat, so the data and the report are made for
    // one grouping.
    auto r = TdmEtatModifications::CreerEtat(etat_.Construire(parType), parType, e);
    apercu(*r);
}

// The -1 stays distinct from the results of exec() here, 0 for Cancel and 1 for OK.
int TfrmEtatModifications::ShowCreateModal() {
    TfrmEtatModifications d(*dmMain(), ContexteSession());
    if (!TdmEtatModifications(*dmMain(), ContexteSession()).ExisteModifications()) {
        MessageDlgQOR(QStringLiteral("Vous n'avez pas de modifications à éditer."), mtInformation, mbOKOnly, 0);
        return -1;
    }
    return d.exec();
}

void RegisterModificationsStatementWindow() {
    TMainForm::RegisterOpener(QStringLiteral("ActionEtatModifications"),
                              [](const ActionDef&, TFormMode) { TfrmEtatModifications::ShowCreateModal(); });
}

}  // namespace qor::pilvo::budget_decisions
