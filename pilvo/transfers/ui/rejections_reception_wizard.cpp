/*
 * Guides a reception of rejections through four pages: choice of folder, view of the rows,
 * printing, and end. ControlerDossier must accept the folder before the first page can be left,
 * and it prepares dm_ for the steps that follow. The reception itself runs from the button of the
 * third page, where btEditionClick has bordereaux_ make and preview the slips inside a callback of
 * dm_. reussi_ records the success and drives the buttons, while resultat_ keeps the outcome and
 * its message.
 */
#include "pilvo/transfers/ui/rejections_reception_wizard.h"

#include "pilvo/transfers/entries_transfer_report.h"

#include <QDialog>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/transfers.h"
#include "framework/ui/dialog_runner.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/list_window.h"
#include "framework/ui/main_form.h"
#include "framework/ui/session.h"
#include "platform/report/ui/preview_dialog.h"

namespace qor::pilvo::transfers {

namespace {

// Builds the read-only folder line of the later pages; ChangementPage copies the chosen folder
// into it.
QLineEdit* dossierLecture(QWidget* page, QVBoxLayout* l) {
    l->addWidget(new QLabel(QStringLiteral("Dossier de Transfert"), page));
    auto* e = new QLineEdit(page);
    e->setReadOnly(true);
    l->addWidget(e);
    return e;
}

}  // namespace

TfrmAssistRecepRejets::TfrmAssistRecepRejets(QWidget* owner)
    : TfrmAssistantDossier(owner),
      dm_(std::make_unique<TdmAssistRecepRejets>(*dmMain(), ContexteSession())),
      bordereaux_(std::make_unique<TdmBordereauxRejets>(*dmMain(), ContexteSession())) {
    setObjectName(QStringLiteral("frmAssistRecepRejets"));
    // The set's files, in a folder of this wizard's own below the work folder, removed with it.
    SetFichiersTravail(FichiersRejets());
    // NouvellePageAssistant points this at the layout of the page it makes, so widgets added after
    // a call land on that page. The creation order gives the page numbers 0 to 3 that
    // ChangementPage and ControlePage test, so moving a page here means changing them as well.
    QVBoxLayout* l = nullptr;

    QWidget* p1 = NouvellePageAssistant(pcReception, l);
    auto* bienvenue = new QLabel(QStringLiteral("Cet assistant va vous guider pour réceptionner les rejets du comptable"), p1);
    bienvenue->setWordWrap(true);
    l->addWidget(bienvenue);
    l->addWidget(new QLabel(QStringLiteral("Indiquez le dossier de transfert :"), p1));
    AjouterOrigineDossier(p1, l, QStringLiteral("- le dossier de Comptabilité Générale"), QStringLiteral("ou"),
                          QStringLiteral("- le  lecteur de disquette"));
    l->addWidget(new QLabel(QStringLiteral("Dossier de Transfert"), p1));
    AjouterLigneDossier(p1, l, QStringLiteral("&Parcourir"));
    l->addStretch();

    QWidget* p2 = NouvellePageAssistant(pcReception, l);
    l->addWidget(new QLabel(QStringLiteral("Cliquez sur \"Visualisation\" pour voir les rejets à réceptionner"), p2));
    edDossier2 = dossierLecture(p2, l);
    btVisualisation = new QPushButton(QStringLiteral("&Visualisation"), p2);
    l->addWidget(btVisualisation);
    l->addStretch();

    QWidget* p3 = NouvellePageAssistant(pcReception, l);
    l->addWidget(new QLabel(QStringLiteral("Cliquez sur \"Edition\" pour imprimer les documents de rejets"), p3));
    l->addWidget(new QLabel(QStringLiteral("puis cliquez sur \"Terminer\" pour réceptionner les rejets."), p3));
    edDossier3 = dossierLecture(p3, l);
    btEdition = new QPushButton(QStringLiteral("&Edition"), p3);
    l->addWidget(btEdition);
    l->addStretch();

    QWidget* p4 = NouvellePageAssistant(pcReception, l);
    l->addWidget(new QLabel(QStringLiteral("La réception est terminée. "), p4));
    edDossier4 = dossierLecture(p4, l);
    l->addStretch();

    connect(btVisualisation, &QPushButton::clicked, this, guarded([this] { btVisualisationClick(); }));
    connect(btEdition, &QPushButton::clicked, this, guarded([this] { btEditionClick(); }));
    connect(edDossier, &QLineEdit::textChanged, this, [this](const QString& t) { edDossier->setToolTip(t); });
    // Comes last, once the fields and buttons used by ChangementPage exist.
    GoToPage(0);
}

TfrmAssistRecepRejets::~TfrmAssistRecepRejets() = default;

// The finish button is turned off at each page change; on page 2 actualiserBoutons then sets it
// from reussi_.
void TfrmAssistRecepRejets::ChangementPage(int page) {
    // Indexed by page number and not in numeric order: page 2 has 525 and page 3 has 523. A page
    // outside 0 to 3 keeps the current help context.
    static const int aides[] = {521, 522, 525, 523};
    if (page >= 0 && page < 4) SetHelpContext(aides[page]);
    btEnd->setEnabled(false);
    if (page == 0) {
        TdmTransferts transferts(*dmMain(), dm_->Contexte());
        const QString propose = transferts.DossierParDefaut(RepTransfert, TypeTransfertRejets());
        ProposerDossier(propose);
    } else {
        for (QLineEdit* e : {edDossier2, edDossier3, edDossier4}) e->setText(edDossier->text());
    }
    if (page == 2) actualiserBoutons();
}

// Only the folder page can hold the user back; the others have nothing to check.
bool TfrmAssistRecepRejets::ControlePage(int page) {
    return page == 0 ? ControlerDossier() : true;
}

// Each check starts in a new work folder, and dm_ is pointed at it before Controler runs. A
// message from the check refuses the folder outright; an unreceived previous transfer only asks
// for confirmation.
bool TfrmAssistRecepRejets::ControlerDossier() {
    dm_->FixeCheminDBF(NouveauDossierTravail(QStringLiteral("REJET")));
    const TControleRejets c = dm_->Controler(edDossier->text());
    if (!c.message.isEmpty()) {
        MessageDlgQOR(c.message, mtWarning, mbOKOnly, 0);
        return false;
    }
    // The question is asked only when the check requests it, and an answer other than OK keeps the
    // user on the page.
    if (c.confirmerPrecedent &&
        MessageDlgQOR(QStringLiteral("Le précédent transfert n'a pas été réceptionné."), mtWarning,
                      TMsgDlgButtons{mbOK, mbCancel}, 0) != mrOk)
        return false;
    // Reset only once the folder is accepted, because a new set still has to be received.
    reussi_ = false;
    return true;
}

// Shows the rows without receiving them. The dialog lives on the stack and owns the grid and the
// button through their parent, so nothing is left to delete after it closes.
void TfrmAssistRecepRejets::btVisualisationClick() {
    QDialog d(this);
    d.setWindowTitle(QStringLiteral("Visualisation des Rejets à réceptionner"));
    auto* l = new QVBoxLayout(&d);
    const std::vector<std::array<QString, 6>> lignes = dm_->LignesVisualisation();
    auto* grille = new QTableWidget(static_cast<int>(lignes.size()), 6, &d);
    grille->setHorizontalHeaderLabels({QStringLiteral("Service"), QStringLiteral("Compte"), QStringLiteral("Montant"),
                                       QStringLiteral("Référence"), QStringLiteral("Motif"), QStringLiteral("Origine")});
    grille->setEditTriggers(QAbstractItemView::NoEditTriggers);
    int r = 0;
    for (const auto& valeurs : lignes) {
        // The six values of a row follow the order of the headings above; index 2 is the amount,
        // hence its right alignment.
        for (int c = 0; c < 6; ++c) {
            auto* item = new QTableWidgetItem(valeurs[c]);
            if (c == 2) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grille->setItem(r, c, item);
        }
        ++r;
    }
    const int largeurs[] = {60, 60, 110, 110, 170, 110};
    for (int c = 0; c < 6; ++c) grille->setColumnWidth(c, largeurs[c]);
    l->addWidget(grille);
    auto* fermer = new QPushButton(QStringLiteral("Fermer"), &d);
    connect(fermer, &QPushButton::clicked, &d, &QDialog::accept);
    l->addWidget(fermer);
    ExecuterDialogue(d);
}

// Makes the reception and its slips in one operation: the callback's result tells Receptionner
// whether the preview was accepted. A reception can succeed without its zip being marked, and the
// message is then shown although reussi_ is true.
void TfrmAssistRecepRejets::btEditionClick() {
    resultat_ = dm_->Receptionner([this](std::int64_t receptionId) {
        // The slips have to be created before Documents is asked for them.
        bordereaux_->CreerBordereaux(receptionId);
        const std::vector<report::Report*> etats = bordereaux_->Documents(receptionId);
        // Without a document to print the slips stand as made.
        if (etats.empty()) return true;
        return report::ui::previewWithFollower(*etats.front(), AssemblerEtats(etats), nullptr, nullptr, this);
    });
    reussi_ = resultat_.issue == TIssueReceptionRejets::Receptionnee;
    if (resultat_.issue == TIssueReceptionRejets::Refusee) MessageDlgQOR(resultat_.message, mtWarning, mbOKOnly, 0);
    if (reussi_ && !resultat_.zipMarque) MessageDlgQOR(resultat_.message, mtWarning, mbOKOnly, 0);
    if (reussi_) {
        // Open windows and menus are refreshed only after a success, because otherwise there is no
        // new reception for them to show.
        PostRefreshAll();
        RafraichirMenusPrincipaux();
    }
    actualiserBoutons();
}

// Once the reception is made, finishing is the only way on: going back, cancelling or receiving a
// second time is blocked. Before that, the finish button is the one blocked.
void TfrmAssistRecepRejets::actualiserBoutons() {
    btEnd->setEnabled(reussi_);
    btEdition->setEnabled(!reussi_);
    btPrevious->setEnabled(!reussi_);
    btCancel->setEnabled(!reussi_);
}

// Receives nothing itself: it reads two independent flags from dm_, so none, one or both of the
// notices may appear.
void TfrmAssistRecepRejets::Executer() {
    if (dm_->ReimputationsSupprimees())
        MessageDlgQOR(QStringLiteral("Les réimputations budgétaires en cours de saisie vont être supprimées"), mtInformation,
                      mbOKOnly, 0);
    if (dm_->ReimputationsRejetees())
        MessageDlgQOR(QStringLiteral("Ce rejet impactant plusieurs opérations effectuées depuis l'opération d'origine, la "
                                     "liste des opérations annulées est consultable depuis le menu \"Rejet\" action "
                                     "\"Imprimer\""),
                      mtInformation, mbOKOnly, 0);
}

}  // namespace qor::pilvo::transfers
