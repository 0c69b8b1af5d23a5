/*
 * Runs a modal dialog that picks a budget side and one service or all of them, then previews the
 * matching history. Choosing the side refills the service list and returns the selection to the
 * whole set, which in turn updates the list's state and the OK button. OK reads these widgets
 * again, has dm_ compute the table, builds the report from it and shows the preview.
 */
#include "pilvo/statements/ui/history_window.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "framework/main_data_module.h"
#include "framework/ui/child_window_host.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/session.h"
#include "framework/ui/standard_buttons.h"
#include "pilvo/statements/statement_reports.h"
#include "platform/report/document.h"
#include "platform/report/report.h"
#include "platform/report/ui/preview_dialog.h"

namespace qor::pilvo::statements {

namespace {
constexpr int kAideHistoriques = 292;
}  // namespace

TfrmHistorique::TfrmHistorique(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Aperçu / Impression des Historiques du Budget"));
    const SessionContext contexte = ContexteSession();
    dm_ = std::make_unique<TdmEtatsBudget>(*dmMain(), contexte);
    entete_ = TEntetePage::Lire(dmMain()->MyConnection(), contexte.etablissementId);

    rgHistorique = new TGroupeChoix(QStringLiteral("Historique"), this);
    rgHistorique->DefinirItems({QStringLiteral("Ouvertures de crédits"), QStringLiteral("Prévisions de recettes")});
    rgSelect = new TGroupeChoix(QStringLiteral("Sélectionner"), this);
    rgSelect->DefinirItems({QStringLiteral("Un élément"), QStringLiteral("L'ensemble")});
    cbLequel = new TComboElements(this);
    btnOK = BoutonGere<TBoutonOK>(this);
    btnOK->setDefault(true);
    btnAnnuler = new TBoutonAnnuler(this);
    btnAide = new TBoutonAide(this);

    auto* principal = new QVBoxLayout(this);
    principal->addWidget(rgHistorique);
    principal->addWidget(rgSelect);
    principal->addWidget(cbLequel);
    auto* boutons = new QHBoxLayout;
    boutons->addStretch();
    boutons->addWidget(btnOK);
    boutons->addWidget(btnAnnuler);
    boutons->addWidget(btnAide);
    principal->addLayout(boutons);

    connect(rgHistorique, &TGroupeChoix::changement, this, guarded([this] { historiqueChange(); }));
    connect(rgSelect, &TGroupeChoix::changement, this, [this] { selectionChange(); });
    connect(cbLequel, &TComboElements::choixChange, this, [this] { rafraichirOK(); });
    connect(btnOK, &QPushButton::clicked, this, guarded([this] { ok(); }));
    connect(btnAnnuler, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnAide, &QPushButton::clicked, this, guarded([] { ShowHelpContext(kAideHistoriques); }));

    setFixedWidth(356);
    // Comes after the connections because its signal starts the chain that fills the list, chooses
    // "L'ensemble" and sets the OK button.
    rgHistorique->SetItemIndex(0);
}

TfrmHistorique::~TfrmHistorique() = default;

int TfrmHistorique::AfficherHistoriquesBudget() {
    TfrmHistorique f;
    return f.exec();
}

// Any index other than 1, including -1 when nothing is checked, gives 'D'.
QChar TfrmHistorique::Utilisation() const {
    return rgHistorique->ItemIndex() == 1 ? QLatin1Char('R') : QLatin1Char('D');
}

void TfrmHistorique::historiqueChange() {
    cbLequel->Remplir(dm_->ServicesHistorique(Utilisation()));
    // SetItemIndex emits its signal even if this item is already checked, so selectionChange runs
    // again over the new list.
    rgSelect->SetItemIndex(1);
}

void TfrmHistorique::selectionChange() {
    const bool un = rgSelect->ItemIndex() == 0;
    cbLequel->setEnabled(un);
    if (!un) cbLequel->setEditText(QString());
    rafraichirOK();
}

void TfrmHistorique::rafraichirOK() {
    // Item 0 is "Un élément", which needs a chosen line; "L'ensemble" needs nothing more.
    btnOK->setEnabled(rgSelect->ItemIndex() != 0 || cbLequel->LigneChoisie());
}

// Computes first and closes last: an exception from the table or the report leaves before
// accept(), so the dialog stays open. Once the preview returns, the dialog closes whether or not
// the user printed.
void TfrmHistorique::ok() {
    ChoixHistorique c;
    std::tie(c.statutMinuscule, c.statutMajuscule) = dm_->LibellesStatutBudget();
    c.utilisation = Utilisation();
    c.unService = rgSelect->ItemIndex() == 0;
    // -1 stands for all services.
    const int service = c.unService ? cbLequel->ElementChoisi() : -1;
    auto table = dm_->RemplirHistorique(c.utilisation, service);
    // The report is built on the table, which is declared first and therefore destroyed after it.
    auto etat = CreerEtatHistorique(*table, entete_, c);
    report::ui::preview(*etat, this);
    accept();
}

}  // namespace qor::pilvo::statements
