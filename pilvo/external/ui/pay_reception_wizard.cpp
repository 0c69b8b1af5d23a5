/*
 * Guides the user through receiving external pay records from a transfer folder, and registers the
 * openers of the external documents' windows. The folder entered on the first page is checked by
 * ControlePage through the data module; the preview then lists the module's records, and Executer
 * has the same module receive them. ChangementPage copies the folder onto the two later pages,
 * where it can no longer be edited. The openers fall into two groups: the wizards, refused without
 * read-write access, and the lists, which receive the access mode and open with it.
 */
#include "pilvo/external/ui/pay_reception_wizard.h"

#include <QDialog>
#include <QTableWidget>
#include <QVBoxLayout>

#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/tools.h"
#include "framework/ui/dialog_runner.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/main_form.h"
#include "framework/ui/session.h"
#include "pilvo/external/ui/pay_list_window.h"
#include "pilvo/external/ui/recext_window.h"
#include "pilvo/external/ui/revenue_pending_window.h"
#include "pilvo/external/ui/revenue_reception_wizard.h"

namespace qor::pilvo::external {

// The order in which the three pages are created gives the numbers 0, 1 and 2 that ChangementPage
// and ControlePage test. NouvellePageAssistant also sets l to the layout of the new page, so each
// l->addWidget goes to the page created last.
TfrmAssistRecepLiqExt::TfrmAssistRecepLiqExt(QWidget* owner)
    : TfrmAssistantDossier(owner), dm_(std::make_unique<TdmAssistRecepLiqExt>(*dmMain(), ContexteSession())) {
    setObjectName(QStringLiteral("frmAssistRecepLiqExt"));
    QVBoxLayout* l = nullptr;
    QWidget* p1 = NouvellePageAssistant(pcReception, l);
    l->addWidget(new QLabel(
        QStringLiteral("Cet assistant va vous guider pour réceptionner les liquidations externes"), p1));
    l->addWidget(new QLabel(QStringLiteral("Indiquez le dossier de transfert ."), p1));
    AjouterLigneDossier(p1, l, QStringLiteral("&Parcourir"));
    l->addStretch();

    QWidget* p2 = NouvellePageAssistant(pcReception, l);
    l->addWidget(new QLabel(
        QStringLiteral("Cliquez sur \"Visualiser\" pour voir les liquidations à réceptionner"), p2));
    l->addWidget(
        new QLabel(QStringLiteral("Cliquez sur \"Terminer\"  pour  réceptionner les liquidations."), p2));
    edRepertoire2 = new QLineEdit(p2);
    // Read-only because the folder was checked on leaving the first page; an edit here would
    // bypass ControlePage.
    edRepertoire2->setReadOnly(true);
    l->addWidget(edRepertoire2);
    btVisualiser = new QPushButton(QStringLiteral("&Visualiser"), p2);
    l->addWidget(btVisualiser);
    l->addStretch();

    QWidget* p3 = NouvellePageAssistant(pcReception, l);
    lbTerminee = new QLabel(QStringLiteral("La réception est terminée "), p3);
    l->addWidget(lbTerminee);
    l->addWidget(new QLabel(QStringLiteral("Pensez à traiter les liquidations en attente"), p3));
    edRepertoire3 = new QLineEdit(p3);
    edRepertoire3->setReadOnly(true);
    l->addWidget(edRepertoire3);
    pnDepassement =
        new QLabel(QStringLiteral("ATTENTION : Dépassement  des crédits sur certaines imputations"), p3);
    pnDepassement->setVisible(false);
    l->addWidget(pnDepassement);
    l->addStretch();

    connect(btVisualiser, &QPushButton::clicked, this, guarded([this] { btVisualiserClick(); }));
    // Comes last, since page changes write to edRepertoire2, edRepertoire3 and pnDepassement,
    // which must exist by then.
    GoToPage(0);
}

TfrmAssistRecepLiqExt::~TfrmAssistRecepLiqExt() = default;

void TfrmAssistRecepLiqExt::ChangementPage(int page) {
    static const int aides[] = {391, 392, 394};
    // The range test protects the array index: page 2 takes 394, while a number outside 0 to 2
    // leaves the help context as it was.
    if (page >= 0 && page < 3) SetHelpContext(aides[page]);
    if (page == 1) edRepertoire2->setText(edDossier->text());
    if (page == 2) {
        edRepertoire3->setText(edDossier->text());
        // The received amounts are not checked against the credits: the warning never shows.
        pnDepassement->setVisible(false);
    }
}

// Returning false refuses the page. Only page 0 has something to check: a refusal text from the
// module ends the check, whereas a transfer already received is put to the user as a question.
bool TfrmAssistRecepLiqExt::ControlePage(int page) {
    if (page != 0) return true;
    const TControlePaye c = dm_->ControlerDossier(edDossier->text());
    if (!c.refus.isEmpty()) {
        MessageDlgQOR(c.refus, mtWarning, mbOKOnly, 0);
        return false;
    }
    // The question is asked only when the module requests it, and any answer other than OK refuses
    // the page.
    if (c.confirmerDejaRecu && MessageDlgQOR(QStringLiteral("Transfert déjà réceptionné."), mtWarning,
                                             TMsgDlgButtons{mbOK, mbCancel}, 0) != mrOk)
        return false;
    return true;
}

// Shows what Executer would receive, without writing anything. The dialog lives on the stack and
// owns the grid, layout and button, so they go when the method returns.
void TfrmAssistRecepLiqExt::btVisualiserClick() {
    QDialog d(this);
    d.setWindowTitle(QStringLiteral("Visualisation des liquidations externes à réceptionner"));
    auto* l = new QVBoxLayout(&d);
    auto* grille = new QTableWidget(&d);
    grille->setObjectName(QStringLiteral("grille"));
    grille->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grille->setColumnCount(5);
    grille->setHorizontalHeaderLabels(
        {QStringLiteral("Chapitre - Compte"), QStringLiteral("                  Montant"),
         QStringLiteral("Référence"), QStringLiteral("Fournisseur"), QStringLiteral("Nb. pièces")});
    std::vector<const TPayeExterne*> payes;
    for (const TPayeExterne& p : dm_->Payes()) payes.push_back(&p);
    // Pointers are sorted, not the records, so the module keeps its own order. The sort is stable:
    // records with the same chapitreCompte stay in the order in which the module gave them.
    std::stable_sort(payes.begin(), payes.end(), [](const TPayeExterne* a, const TPayeExterne* b) {
        return a->chapitreCompte < b->chapitreCompte;
    });
    for (const TPayeExterne* p : payes) {
        // A record can hold several amounts but gets one row: 100.00 and 50.00 show as 150.00, and
        // a record without amounts shows zero.
        Currency total;
        for (const Currency& m : p->montants) total += m;
        const int r = grille->rowCount();
        grille->insertRow(r);
        // mid(3, 7) skips the first three characters and keeps up to seven: "ABC1234567" gives
        // "1234567". A shorter text gives what is left, possibly nothing.
        const QString v[] = {p->Chapitre() + QStringLiteral(" - ") + p->chapitreCompte.mid(3, 7),
                             MontantToStr(total), p->reference, p->fournisseur, QString::number(p->nbPieces)};
        for (int c = 0; c < 5; ++c) grille->setItem(r, c, new QTableWidgetItem(v[c]));
        grille->item(r, 1)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grille->item(r, 3)->setTextAlignment(Qt::AlignCenter);
        grille->item(r, 4)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    l->addWidget(grille);
    auto* fermer = new QPushButton(QStringLiteral("Fermer"), &d);
    QObject::connect(fermer, &QPushButton::clicked, &d, &QDialog::accept);
    l->addWidget(fermer);
    ExecuterDialogue(d);
}

// marque starts false, so the warning is skipped only if Receptionner sets it. A file that could
// not be marked is reported as a warning on a reception that did take place; an exception from
// Receptionner skips both the message and the menu refresh.
void TfrmAssistRecepLiqExt::Executer() {
    bool marque = false;
    dm_->Receptionner(marque);
    if (!marque)
        MessageDlgQOR(
            QStringLiteral(
                "Les liquidations sont réceptionnées, mais le fichier pfcgf.dbf n'a pas pu être marqué : "
                "ces fichiers restent reconnus comme réceptionnés."),
            mtWarning, mbOKOnly, 0);
    RafraichirMenusPrincipaux();
}

void RegisterExternalWindows() {
    // The reception writes: read-write access only, the level checked again when the action runs.
    TMainForm::RegisterOpener(
        QStringLiteral("ActionRecepLiqExt"), [](const ActionDef& action, TFormMode mode) {
            if (mode != fmReadWrite) return;
            TfrmModeleAssistant::ShowCreateModal<TfrmAssistRecepLiqExt>(
                action.windowCaption.isEmpty() ? QStringLiteral("Réception des liquidations externes")
                                               : action.windowCaption);
            // Runs once the modal wizard has closed, whatever its outcome.
            RafraichirMenusPrincipaux();
        });
    TMainForm::RegisterOpener(
        QStringLiteral("ActionRecExtReception"), [](const ActionDef& action, TFormMode mode) {
            if (mode != fmReadWrite) return;
            TfrmModeleAssistant::ShowCreateModal<TfrmAssistRecepRecExt>(
                action.windowCaption.isEmpty() ? QStringLiteral("Réception des recettes externes")
                                               : action.windowCaption);
            RafraichirMenusPrincipaux();
        });
    // The lists open for every level the rights give; their handlers refuse writing to a read-only user.
    TMainForm::RegisterOpener(QStringLiteral("ActionRecExtEnAttente"), [](const ActionDef& action, TFormMode mode) {
        // An empty caption is passed on as it is: Ouvrir replaces it with the window's own title.
        TfrmVisuRecExtEnAttente::Ouvrir(action.windowCaption, mode);
    });
    TMainForm::RegisterOpener(QStringLiteral("ActionRecExtTransfert"), [](const ActionDef& action, TFormMode mode) {
        TfrmVisuTransfertRecExt::Ouvrir(action.windowCaption, mode);
    });
    TMainForm::RegisterOpener(QStringLiteral("ActionLiqExtAttente"), [](const ActionDef& action, TFormMode mode) {
        TfrmVisuLiqExt::Ouvrir(action.windowCaption, mode);
    });
}

}  // namespace qor::pilvo::external
