/*
 * Asks which waiting entries to print and opens the report's preview. The dialog's fields are
 * filled by its caller: ShowCreateModal copies the list's selection, sort and page into them,
 * while ImprimerEcrituresAttente shows no dialog and calls BoutonOKClick itself. Both routes end
 * in BoutonOKClick, which has the data module prepare the rows and then builds the report on that
 * same module, so the module has to live until the preview returns.
 */
#include "ledrin/budget_exchange/ui/waiting_entries_print.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "framework/main_data_module.h"
#include "framework/report_heading.h"
#include "framework/ui/child_window_host.h"
#include "framework/ui/dialog_runner.h"
#include "framework/ui/guarded_handler.h"
#include "ledrin/budget_exchange/entries/waiting_entries.h"
#include "ledrin/budget_exchange/entries/waiting_entries_report.h"
#include "platform/report/ui/preview_dialog.h"

namespace qor::ledrin::budget_exchange {

TfrmEcritureAttenteImpression::TfrmEcritureAttenteImpression(TdmVisuEcritureAttente& dm, QWidget* parent)
    : QDialog(parent), dm_(dm) {
    setObjectName(QStringLiteral("frmEcritureAttenteImpression"));
    setWindowTitle(QStringLiteral("Impression des écritures en attente"));
    auto* l = new QVBoxLayout(this);
    gbChoix = new QGroupBox(QStringLiteral("Choix des écritures à imprimer"), this);
    auto* lc = new QVBoxLayout(gbChoix);
    rbToutes = new QRadioButton(QStringLiteral("Toutes les écritures"), gbChoix);
    rbOnglet = new QRadioButton(QStringLiteral("Onglet courant"), gbChoix);
    lc->addWidget(rbToutes);
    lc->addWidget(rbOnglet);
    l->addWidget(gbChoix);
    auto* b = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    auto* annuler = new QPushButton(QStringLiteral("Annuler"), this);
    auto* aide = new QPushButton(QStringLiteral("Aide"), this);
    b->addStretch();
    b->addWidget(ok);
    b->addWidget(annuler);
    b->addWidget(aide);
    l->addLayout(b);
    // The print comes before accept(): an exception thrown while preparing or previewing skips the
    // closing.
    connect(ok, &QPushButton::clicked, this, guarded([this] {
                BoutonOKClick();
                accept();
            }));
    connect(annuler, &QPushButton::clicked, this, &QDialog::reject);
    connect(aide, &QPushButton::clicked, this, [] { ShowHelpContext(336); });
}

void TfrmEcritureAttenteImpression::BoutonOKClick() {
    int imprimee;
    // -1 asks for all pages, another value is the index of one page. With neither button ticked
    // the method returns before anything is prepared.
    if (rbToutes->isChecked()) imprimee = -1;
    else if (rbOnglet->isChecked()) imprimee = page;
    else return;
    dm_.PreparerImpression(selection, tri, imprimee);
    const QString sousTitre =
        SousTitreImpression(selection, texteSelection, texteTri, imprimee, titrePage, assistant, page);
    auto etat = CreerEtatEcrituresAttente(
        dm_, TEntetePage::Lire(dm_.Main().MyConnection(), dm_.Contexte().etablissementId), tri, sousTitre);
    report::ui::preview(*etat, parentWidget());
}

int TfrmEcritureAttenteImpression::ShowCreateModal(TdmVisuEcritureAttente& dm, int selection,
                                                   const QString& texteSelection, int tri, const QString& texteTri,
                                                   const QString& titrePage, int page, QWidget* parent) {
    TfrmEcritureAttenteImpression d(dm, parent);
    d.selection = selection;
    d.texteSelection = texteSelection;
    d.tri = tri;
    d.texteTri = texteTri;
    d.titrePage = titrePage;
    d.page = page;
    d.rbOnglet->setChecked(true);
    return ExecuterDialogue(d);
}

// Works on a data module of its own, with selection and sort left at their default 0 and their
// texts empty. The button must be ticked although its group is hidden, because BoutonOKClick
// prints nothing when neither choice is ticked.
void ImprimerEcrituresAttente(TdmMain& main, const SessionContext& ctx, QWidget* parent) {
    TdmVisuEcritureAttente dm(main, ctx);
    TfrmEcritureAttenteImpression d(dm, parent);
    d.assistant = true;
    d.page = -1;
    d.gbChoix->setVisible(false);
    d.rbToutes->setChecked(true);
    d.BoutonOKClick();
}

}  // namespace qor::ledrin::budget_exchange
