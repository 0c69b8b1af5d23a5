/*
 * Leads the user through receiving accounting entries from a transfer folder in four pages:
 * folder, control, confirmation and result. ChangementPage fills a page when it is shown, and
 * ControlePage holds the user on the first one until ControlerDossier has opened the transfer.
 * Executer then receives through the same receptions_ and dm_ objects, so the opening must come
 * before it. What the control page and the reception find out is kept in ecritures_,
 * disquetteDepart_ and bilan_ for the later steps.
 */
#include "ledrin/budget_exchange/ui/entries_reception_wizard.h"

#include <QDir>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/receptions.h"
#include "framework/transfers.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/main_form.h"
#include "framework/ui/session.h"
#include "ledrin/budget_exchange/entries/entries_reception_report.h"
#include "ledrin/budget_exchange/ui/waiting_entries_window.h"
#include "platform/report/ui/preview_dialog.h"

namespace qor::ledrin::budget_exchange {

TfrmAssistRecepEcritures::TfrmAssistRecepEcritures(QWidget* owner)
    : TfrmAssistantDossier(owner),
      receptions_(std::make_unique<TdmReceptions>(*dmMain(), ContexteSession())),
      dm_(std::make_unique<TdmRecepEcritures>(*dmMain(), ContexteSession())) {
    setObjectName(QStringLiteral("frmAssistRecepEcritures"));
    QVBoxLayout* l = nullptr;

    // Each call sets l to the layout of the page it makes, so the widgets that follow go to that
    // page. The order of creation gives the page numbers 0 to 3 used by ChangementPage.
    QWidget* p1 = NouvellePageAssistant(pcReception, l);
    lbBienvenue = new QLabel(QStringLiteral("Cet assistant va vous guider pour réceptionner les écritures automatiques."), p1);
    lbBienvenue->setWordWrap(true);
    l->addWidget(lbBienvenue);
    AjouterOrigineDossier(p1, l, QStringLiteral("- le dossier de transfert"), QString(),
                          QStringLiteral("- le lecteur de disquette"));
    l->addWidget(new QLabel(QStringLiteral("Dossier de transfert"), p1));
    AjouterLigneDossier(p1, l, QStringLiteral("Parcourir"));
    gbAvertissement = new QGroupBox(QStringLiteral("Avertissement"), p1);
    auto* la = new QVBoxLayout(gbAvertissement);
    lbAvertissement = new QLabel(gbAvertissement);
    lbAvertissement->setWordWrap(true);
    la->addWidget(lbAvertissement);
    l->addWidget(gbAvertissement);
    l->addStretch();

    QWidget* p2 = NouvellePageAssistant(pcReception, l);
    l->addWidget(new QLabel(QStringLiteral("Dossier de transfert"), p2));
    edDossierControle = new QLineEdit(p2);
    edDossierControle->setReadOnly(true);
    l->addWidget(edDossierControle);
    lbImprimer = new QLabel(QStringLiteral("Cliquez sur \"Imprimer Ecritures\" pour éditer les écritures à réceptionner."), p2);
    lbImprimer->setWordWrap(true);
    btImprimer = new QPushButton(QStringLiteral("Imprimer Ecritures"), p2);
    l->addWidget(lbImprimer);
    l->addWidget(btImprimer);
    cbDisquette = new QCheckBox(QStringLiteral("Règlements par disquette trésor"), p2);
    l->addWidget(cbDisquette);
    l->addStretch();

    QWidget* p3 = NouvellePageAssistant(pcReception, l);
    lbConfirmation = new QLabel(QStringLiteral("Cliquez sur \"Terminer\"  pour  réceptionner les écritures."), p3);
    lbDossierConfirmation = new QLabel(p3);
    l->addWidget(lbConfirmation);
    l->addWidget(lbDossierConfirmation);
    l->addStretch();

    QWidget* p4 = NouvellePageAssistant(pcReception, l);
    lbTerminee = new QLabel(QStringLiteral("La réception des écritures automatiques est terminée."), p4);
    lbTraiter = new QLabel(QStringLiteral("Vous pouvez maintenant traiter les écritures en attente."), p4);
    lbCoordonnees = new QLabel(p4);
    lbCoordonnees->setWordWrap(true);
    l->addWidget(lbTerminee);
    l->addWidget(lbTraiter);
    l->addWidget(lbCoordonnees);
    l->addStretch();

    connect(btImprimer, &QPushButton::clicked, this, guarded([this] { btImprimerClick(); }));
    // Comes last: showing the first page fills widgets created above.
    GoToPage(0);
}

TfrmAssistRecepEcritures::~TfrmAssistRecepEcritures() = default;

void TfrmAssistRecepEcritures::ChangementPage(int page) {
    // Indexed by page, and not in rising order: page 2 opens topic 324 and page 3 topic 323.
    static const int aides[] = {321, 322, 324, 323};
    if (page >= 0 && page < 4) SetHelpContext(aides[page]);
    switch (page) {
        case 0: AfficherDossier(); break;
        case 1: AfficherControle(); break;
        case 2: lbDossierConfirmation->setText(edDossier->text()); break;
        case 3:
            // Uses the answer taken on the control page, before the reception ran.
            lbTraiter->setEnabled(ecritures_);
            // With no bank details changed the label is emptied and hidden; otherwise it tells how
            // many suppliers or third parties were changed.
            lbCoordonnees->setText(
                bilan_.coordonneesModifiees == 0
                    ? QString()
                    : QStringLiteral("Coordonnées bancaires modifiées par le transfert : %1 fournisseur(s) ou tiers "
                                     "(le détail est dans le journal de l'application).")
                          .arg(bilan_.coordonneesModifiees));
            lbCoordonnees->setVisible(bilan_.coordonneesModifiees != 0);
            break;
        default: break;
    }
}

void TfrmAssistRecepEcritures::AfficherDossier() {
    // Going back to this page starts again from the folder.
    edDossier->clear();
    TdmTransferts transferts(*dmMain(), dm_->Contexte());
    // Proposes the default transfer folder for this kind of transfer; the user may still choose
    // another.
    ProposerDossier(transferts.DossierParDefaut(RepTransfert, QStringLiteral("ECRIT")));
    const QString avertissement = dm_->Avertissement();
    lbAvertissement->setText(avertissement);
    // The whole group disappears when there is nothing to warn about, rather than showing an empty
    // frame.
    gbAvertissement->setVisible(!avertissement.isEmpty());
}

void TfrmAssistRecepEcritures::AfficherControle() {
    edDossierControle->setText(edDossier->text());
    const TdmRecepEcritures::ChoixDisquette choix = dm_->ChoixDisquetteTresor();
    cbDisquette->setVisible(choix.visible);
    cbDisquette->setChecked(choix.coche);
    // Remembers the box as first proposed, so that Executer can tell whether the user changed it.
    disquetteDepart_ = choix.coche;
    // Asked after the folder page has opened the transfer. Without entries the print button and
    // its label are disabled, but the wizard can still go on.
    ecritures_ = dm_->ExisteEcritures();
    btImprimer->setEnabled(ecritures_);
    lbImprimer->setEnabled(ecritures_);
}

bool TfrmAssistRecepEcritures::ControlePage(int page) {
    // The other pages have nothing to check and let the user pass.
    return page == 0 ? ControlerDossier() : true;
}

// Checks in order: a folder is given, the transfer opens without refusal, and the user accepts any
// question it raises. The first failure keeps the user on the page.
bool TfrmAssistRecepEcritures::ControlerDossier() {
    const QString dossier = DossierRenseigne(QStringLiteral("Veuillez renseigner le dossier de transfert."));
    if (dossier.isEmpty()) return false;
    // The set's files are unzipped in a work folder of this wizard's own, removed with the wizard.
    const TdmRecepEcritures::ControleTransfert controle =
        dm_->OuvrirTransfert(*receptions_, dossier, NouveauDossierTravail(QStringLiteral("ECRIT")));
    if (AvertirRefus(controle.refus)) return false;
    // Any answer but Yes, closing the box included, counts as a no.
    if (!controle.question.isEmpty() && MessageDlgQOR(controle.question, mtWarning, mbYesNo, 0) != mrYes) return false;
    return true;
}

void TfrmAssistRecepEcritures::btImprimerClick() {
    // Prints from the data module, so the transfer must have been opened by the folder page first.
    auto etat = CreerEtatEcrituresAReceptionner(*dm_, TEntetePage::Lire(dmMain()->MyConnection(), dm_->Contexte().etablissementId));
    report::ui::preview(*etat, this);
}

void TfrmAssistRecepEcritures::Executer() {
    TdmRecepEcritures::Options options;
    options.disquette = cbDisquette->isChecked();
    // If the box started ticked and is now clear, disquette is false and changerDisquette true.
    // Ticked, cleared and ticked again counts as no change.
    options.changerDisquette = cbDisquette->isChecked() != disquetteDepart_;
    // Kept for the last page, which reports the changed bank details from it.
    bilan_ = dm_->Receptionner(*receptions_, options);
}

void RegisterBudgetExchangeWindows() {
    RegisterWaitingEntriesWindows();
    TMainForm::RegisterOpener(QStringLiteral("ActionEcrAutoReception"), [](const ActionDef& action, TFormMode) {
        TfrmModeleAssistant::ShowCreateModal<TfrmAssistRecepEcritures>(action.windowCaption);
        // Runs when the wizard has closed, whether or not a reception took place, so the main
        // menus are brought up to date in both cases.
        RafraichirMenusPrincipaux();
    });
}

}  // namespace qor::ledrin::budget_exchange
