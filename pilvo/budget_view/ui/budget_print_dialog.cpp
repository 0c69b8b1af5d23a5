/*
 * Lets the user choose a budget print in a modal dialog, then prepares that print and opens it in
 * the preview. The constructor derives the starting choice from the view's current node, and
 * majControles keeps the enabled buttons in step with the document and presentation chosen. On OK,
 * Valider reads the buttons into a plain record through Choix and hands it to ImprimerBudget,
 * which selects the preparation to run. The data module and the node are borrowed from the caller
 * and must outlive the dialog.
 */
#include "pilvo/budget_view/ui/budget_print_dialog.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include "framework/ui/child_window_host.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/standard_buttons.h"
#include "pilvo/budget_view/budget_data.h"
#include "pilvo/budget_view/budget_reports.h"
#include "platform/report/ui/preview_dialog.h"

namespace qor::pilvo::budget_view {

TfrmImpApBudget::TfrmImpApBudget(TdmBudget& dm, const TInfoNode* noeud, bool provisoire, QWidget* parent)
    : QDialog(parent), dm_(dm), noeud_(noeud) {
    setObjectName(QStringLiteral("frmImpApBudget"));
    setWindowTitle(QStringLiteral("Impression/Aperçu du budget"));
    setProperty("helpContext", 282);
    auto* layout = new QVBoxLayout(this);

    auto* gbDocument = new QGroupBox(this);
    auto* document = new QHBoxLayout(gbDocument);
    rbBudget = new QRadioButton(QStringLiteral("Budget"), gbDocument);
    rbEquilibre = new QRadioButton(QStringLiteral("Equilibre budgétaire"), gbDocument);
    document->addWidget(rbBudget);
    document->addWidget(rbEquilibre);
    layout->addWidget(gbDocument);

    gbPresentation = new QGroupBox(QStringLiteral("Présentation"), this);
    auto* presentation = new QHBoxLayout(gbPresentation);
    rbGlobalisee = new QRadioButton(QStringLiteral("Globalisée"), gbPresentation);
    rbDetaillee = new QRadioButton(QStringLiteral("Détaillée"), gbPresentation);
    presentation->addWidget(rbGlobalisee);
    presentation->addWidget(rbDetaillee);
    layout->addWidget(gbPresentation);

    gbServices = new QGroupBox(QStringLiteral("Services"), this);
    auto* services = new QGridLayout(gbServices);
    rbTous = new QRadioButton(QStringLiteral("&Tous"), gbServices);
    rbDepenses = new QRadioButton(QStringLiteral("Dé&penses"), gbServices);
    rbRecettes = new QRadioButton(QStringLiteral("&Recettes"), gbServices);
    rbSelection = new QRadioButton(QStringLiteral("&Sélection"), gbServices);
    lbCode = new QLabel(gbServices);
    lbLibelle = new QLabel(gbServices);
    services->addWidget(rbTous, 0, 0);
    services->addWidget(rbDepenses, 1, 0);
    services->addWidget(rbRecettes, 2, 0);
    services->addWidget(rbSelection, 3, 0);
    services->addWidget(lbCode, 3, 1);
    services->addWidget(lbLibelle, 3, 2);
    services->setColumnStretch(2, 1);
    layout->addWidget(gbServices);

    auto* boutons = new QHBoxLayout;
    boutons->addStretch(1);
    btOK = BoutonGere<TBoutonOK>(this);
    btAnnuler = new TBoutonAnnuler(this);
    btAide = BoutonGere<TBoutonAide>(this);
    boutons->addWidget(btOK);
    boutons->addWidget(btAnnuler);
    boutons->addWidget(btAide);
    layout->addLayout(boutons);

    rbBudget->setChecked(true);
    rbDetaillee->setChecked(true);
    rbEquilibre->setEnabled(!provisoire);
    // "Sélection" needs a node that carries a ServiceId; any other node only steers which of the
    // remaining buttons starts checked.
    serviceMontre_ = noeud && !noeud->ServiceId.isEmpty();
    if (serviceMontre_) {
        lbCode->setText(noeud->Code);
        lbLibelle->setText(noeud->Libelle);
        rbSelection->setChecked(true);
    } else if (noeud && noeud->Utilisation == 0) {
        rbDepenses->setChecked(true);
    } else if (noeud && noeud->Utilisation == 1) {
        rbRecettes->setChecked(true);
    } else {
        rbTous->setChecked(true);
    }
    // Called by hand because the signals are connected only below. The service buttons need no
    // connection, since choosing among them changes nothing that is enabled.
    majControles();

    for (QRadioButton* b : {rbBudget, rbEquilibre, rbGlobalisee, rbDetaillee})
        connect(b, &QRadioButton::toggled, this, guarded([this](bool) { majControles(); }));
    connect(btOK, &QPushButton::clicked, this, guarded([this] { Valider(); }));
    connect(btAide, &QPushButton::clicked, this, [] { ShowHelpContext(214); });
}

void TfrmImpApBudget::majControles() {
    const bool budget = rbBudget->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{gbPresentation, rbGlobalisee, rbDetaillee, gbServices,
                                                      rbTous, rbDepenses, rbRecettes})
        w->setEnabled(budget);
    const bool selection = budget && serviceMontre_ && rbDetaillee->isChecked();
    // The global presentation takes no single service, so a checked "Sélection" moves to "Tous"
    // before it is disabled; otherwise Choix would still return 3 from a greyed button. With the
    // balance chosen the check may stay, as ImprimerBudget ignores the selection there.
    if (rbSelection->isChecked() && rbGlobalisee->isChecked()) rbTous->setChecked(true);
    rbSelection->setEnabled(selection);
    lbCode->setEnabled(selection);
    lbLibelle->setEnabled(selection);
}

TChoixImpressionBudget TfrmImpApBudget::Choix() const {
    TChoixImpressionBudget c;
    c.equilibre = rbEquilibre->isChecked();
    c.detaillee = rbDetaillee->isChecked();
    // These codes are one above the node's Utilisation: an expense node has Utilisation 0 and
    // starts the dialog on selection 1, a revenue node has 1 and gives 2.
    c.selection = rbDepenses->isChecked()    ? 1
                  : rbRecettes->isChecked()  ? 2
                  : rbSelection->isChecked() ? 3
                                             : 0;
    return c;
}

void TfrmImpApBudget::Valider() {
    // The dialog leaves the screen first: the preview opens over the view, not over the dialog.
    const TChoixImpressionBudget c = Choix();
    hide();
    accept();
    ImprimerBudget(dm_, c, noeud_, parentWidget());
}

void ImprimerBudget(TdmBudget& dm, const TChoixImpressionBudget& choix, const TInfoNode* noeud,
                    QWidget* parent) {
    // The balance takes precedence over both other fields. The global print receives no node, so
    // selection 3 falls back to 0, all services, whoever the caller is.
    TImpressionBudget i = choix.equilibre   ? PreparerEquilibre(dm)
                          : choix.detaillee ? PreparerDetail(dm, choix.selection, noeud)
                                            : PreparerGlobal(dm, choix.selection == 3 ? 0 : choix.selection);
    report::ui::preview(*i.etat, parent);
}

void AfficherImpressionBudget(TdmBudget& dm, const TInfoNode* noeud, QWidget* parent) {
    // The dialog lives on the stack: exec() returns only once the OK handler has finished, so dm_
    // and noeud_ are still valid while Valider prepares the print after hiding the dialog.
    TfrmImpApBudget d(dm, noeud, dm.BudgetProvisoire(), parent);
    d.exec();
}

}  // namespace qor::pilvo::budget_view
