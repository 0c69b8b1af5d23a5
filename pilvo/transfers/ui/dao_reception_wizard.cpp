/*
 * Guides the user through receiving a set of expenses in five pages: origin, régie, folder,
 * summary and outcome. ControlePage checks a page's input, ChangementPage prepares the page being
 * shown, and Executer performs the reception. The data module holds the set read by
 * ControlerDossier, which the preview and the reception then use. Executer leaves its outcome in
 * resultat_, and the last page reads it from there. The preview is a free function that works from
 * the data module alone.
 */
#include "pilvo/transfers/ui/dao_reception_wizard.h"

#include <QButtonGroup>
#include <QDialog>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QStyle>
#include <QHBoxLayout>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/tools.h"
#include "framework/transfers.h"
#include "framework/ui/dialog_runner.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/list_window.h"
#include "framework/ui/main_form.h"
#include "framework/ui/session.h"

namespace qor::pilvo::transfers {

// The main data module must already exist, because dmMain() is dereferenced while the members are
// being initialised.
TfrmAssistRecepDAO::TfrmAssistRecepDAO(QWidget* owner)
    : TfrmAssistantDossier(owner), dm_(std::make_unique<TdmAssistRecepDAO>(*dmMain(), ContexteSession())) {
    setObjectName(QStringLiteral("frmAssistRecepDAO"));
    // The set's files, in a folder of this wizard's own below the work folder, removed with it.
    SetFichiersTravail(FichiersDAOComptable() + FichiersDAORegie());
    QVBoxLayout* l = nullptr;

    // The order in which the pages are created gives them their indexes 0 to 4. ChangementPage,
    // ControlePage and the setTabVisible(1, ...) calls rely on these numbers, so inserting or
    // moving a page means changing them too.
    QWidget* p1 = NouvellePageAssistant(pcReception, l);
    l->addWidget(new QLabel(QStringLiteral("Cet assistant va vous guider pour réceptionner les Dépenses Avant Ordonnancement "), p1));
    auto* groupe = new QGroupBox(QStringLiteral("Réception des dépenses"), p1);
    auto* lg = new QVBoxLayout(groupe);
    rbComptable = new QRadioButton(QStringLiteral("du  &comptable"), groupe);
    rbRegisseur = new QRadioButton(QStringLiteral("du  &régisseur"), groupe);
    lg->addWidget(rbComptable);
    lg->addWidget(rbRegisseur);
    l->addWidget(groupe);
    l->addStretch();

    QWidget* p2 = NouvellePageAssistant(pcReception, l);
    l->addWidget(new QLabel(QStringLiteral("Indiquez la régie concernée :"), p2));
    l->addWidget(new QLabel(QStringLiteral("Objet de la régie"), p2));
    // Each item carries the régie's number as its data, and the code reads that rather than the
    // displayed text.
    cbRegie = new QComboBox(p2);
    // Each open advance régie as "number - purpose", then any other cash office's set ("autre
    // vavuv": the régie is then read from the set itself).
    for (const TRegieDAO& r : dm_->Rechercheregie())
        cbRegie->addItem(QString::number(r.numero) + QStringLiteral(" - ") + r.objet, r.numero);
    // This item must stay last and keep the data 0, which means that no régie is imposed.
    // choixRegie counts it: one régie gives 2 items and no choice to make, two régies give 3 items
    // and the régie page appears.
    cbRegie->addItem(QStringLiteral("autre vavuv"), 0);
    l->addWidget(cbRegie);
    l->addStretch();

    QWidget* p3 = NouvellePageAssistant(pcReception, l);
    l->addWidget(new QLabel(QStringLiteral("Indiquez le dossier de transfert :"), p3));
    AjouterOrigineDossier(p3, l, QStringLiteral("- le dossier de Comptabilité Générale"), QStringLiteral("ou"),
                          QStringLiteral("- le  lecteur de disquette"));
    AjouterLigneDossier(p3, l, QStringLiteral("&Parcourir"));
    edChoix3 = new QLineEdit(p3);
    l->addWidget(edChoix3);
    l->addStretch();

    QWidget* p4 = NouvellePageAssistant(pcReception, l);
    l->addWidget(new QLabel(QStringLiteral("Cliquez sur \"Visualisation\" pour voir les dépenses à réceptionner"), p4));
    l->addWidget(new QLabel(QStringLiteral("Cliquez sur \"Terminer\"  pour  réceptionner les dépenses."), p4));
    edChoix4 = new QLineEdit(p4);
    l->addWidget(edChoix4);
    edDossier2 = new QLineEdit(p4);
    edDossier2->setReadOnly(true);
    l->addWidget(edDossier2);
    // Both fields only display the choice; ChangementPage rewrites their text on each page change.
    for (QLineEdit* e : {edChoix3, edChoix4}) e->setReadOnly(true);
    btVisualisation = new QPushButton(QStringLiteral("&Visualisation"), p4);
    l->addWidget(btVisualisation);
    l->addStretch();

    QWidget* p5 = NouvellePageAssistant(pcReception, l);
    lbTerminee = new QLabel(QStringLiteral("La réception est terminée "), p5);
    lbPensez = new QLabel(QStringLiteral("Pensez à traiter les dépenses en attente"), p5);
    lbNonEffectuee = new QLabel(QStringLiteral("Réception non effectuée"), p5);
    lbChangements = new QLabel(p5);
    lbChangements->setWordWrap(true);
    // All four outcome labels are placed here, and ChangementPage decides which of them are
    // visible once the result is known.
    for (QLabel* x : {lbTerminee, lbPensez, lbNonEffectuee, lbChangements}) l->addWidget(x);
    l->addStretch();

    connect(btVisualisation, &QPushButton::clicked, this, guarded([this] { btVisualisationClick(); }));
    // The tooltip gives the whole path when it is too long for the field.
    connect(edDossier, &QLineEdit::textChanged, this, [this](const QString& t) { edDossier->setToolTip(t); });
    // Shows or hides the régie page as soon as the origin changes, without waiting for the next
    // page change. choixRegie reads cbRegie, so the list has to be filled before this can fire.
    connect(rbRegisseur, &QRadioButton::toggled, this,
            [this](bool regie) { pcReception->setTabVisible(1, regie && choixRegie()); });
    // Comes after every control has been created, because ChangementPage reads and writes controls
    // belonging to several pages.
    GoToPage(0);
}

TfrmAssistRecepDAO::~TfrmAssistRecepDAO() = default;

// Prepares the page about to be shown. The régie tab, the repeated choice and the help context are
// updated for whichever page it is, while the folder, summary and outcome pages get their own
// treatment below.
void TfrmAssistRecepDAO::ChangementPage(int page) {
    static const int aides[] = {351, 3510, 352, 353, 354};
    // The array has one entry per page, so the bounds test must follow any change in the number of
    // pages.
    if (page >= 0 && page < 5) SetHelpContext(aides[page]);
    // The régie page only for a cash office's set, and only with a choice to make.
    pcReception->setTabVisible(1, rbRegisseur->isChecked() && choixRegie());
    // The choice made on page 1 (and the régie), repeated where the set is looked for.
    const QString choix =
        QStringLiteral("Réception des dépenses ") +
        (rbRegisseur->isChecked() ? QStringLiteral("du régisseur") +
                                        (choixRegie() ? QStringLiteral(" : ") + cbRegie->currentText() : QString())
                                  : QStringLiteral("du comptable"));
    for (QLineEdit* e : {edChoix3, edChoix4}) e->setText(choix);
    // The proposal is worked out again each time this page is shown, since the origin or the régie
    // may have changed on an earlier page.
    if (page == 2) {
        // A cash office's set is not in general accounting's folder.
        lbDossier->setText(genre() == grComptable ? QStringLiteral("- le dossier de Comptabilité Générale")
                                                  : QStringLiteral("- le dossier"));
        TdmTransferts transferts(*dmMain(), dm_->Contexte());
        // A cash office's set waits in its régie's standard folder, where Vavuv writes it.
        const int regie = choixRegie() ? cbRegie->currentData().toInt() : cbRegie->count() == 2 ? cbRegie->itemData(0).toInt() : 0;
        // The accountant's set has one default folder; a cash office's depends on the régie. If
        // the list holds régie 3 and "autre vavuv", there are 2 items, so régie 3 is taken without
        // asking. With "autre vavuv" selected, or as the sole item, the number is 0 and the
        // proposal is empty.
        const QString propose =
            genre() == grComptable ? transferts.DossierParDefaut(RepTransfert, TypeTransfertDAOComptable())
            : regie > 0 ? DossierStandardRegie(RepTransfert, dm_->Contexte().etablissementId, regie, TypeTransfertDAORegie())
                        : QString();
        ProposerDossier(propose);
    }
    // The summary page repeats the folder that ControlerDossier has just accepted.
    if (page == 3) edDossier2->setText(edDossier->text());
    if (page == 4) {
        // Only Receptionnee counts as done; any other outcome shows the "non effectuée" label
        // instead.
        const bool fait = resultat_.issue == TIssueReceptionDAO::Receptionnee;
        lbTerminee->setVisible(fait);
        lbPensez->setVisible(fait);
        lbNonEffectuee->setVisible(!fait);
        lbChangements->setText(dm_->ChangementsRegisseur().join(QLatin1Char('\n')));
        // The changes appear only after a successful reception that really produced some, so no
        // blank label takes up room.
        lbChangements->setVisible(fait && !dm_->ChangementsRegisseur().isEmpty());
    }
}

// Returns false when the page's input cannot be accepted, after telling the user why. Pages
// without a test of their own are accepted as they are.
bool TfrmAssistRecepDAO::ControlePage(int page) {
    if (page == 0 && !rbComptable->isChecked() && !rbRegisseur->isChecked()) {
        MessageDlgQOR(QStringLiteral("Choisissez le type de dépense à réceptionner"), mtInformation, mbOKOnly, 0);
        return false;
    }
    if (page == 1 && cbRegie->currentIndex() < 0) {
        MessageDlgQOR(QStringLiteral("Choisissez la régie concernée à réceptionner"), mtInformation, mbOKOnly, 0);
        return false;
    }
    // The folder page is where the set is actually read and checked, so the later pages can count
    // on a loaded data module.
    if (page == 2) return ControlerDossier();
    return true;
}

// Checks the folder, reads the set through the data module and asks for confirmation if the
// previous set was not received. It returns true only when nothing was refused, and this is what
// prepares the module for the preview and Executer.
bool TfrmAssistRecepDAO::ControlerDossier() {
    if (edDossier->text().trimmed().isEmpty()) {
        MessageDlgQOR(QStringLiteral("Renseignez le dossier de transfert"), mtWarning, mbOKOnly, 0);
        return false;
    }
    // The work folder has to be set before Controler runs. It is requested again at each check,
    // but not when the folder field is blank, since that case has already returned.
    dm_->FixerDossier(NouveauDossierTravail(QStringLiteral("DAO")));
    // Without a choice to make, the set found in the folder names its régie.
    const TControleDAO c =
        dm_->Controler(edDossier->text(), genre(), choixRegie() ? cbRegie->currentData().toInt() : 0);
    // An empty message means that the set was accepted; any text is the reason for refusal and is
    // shown as it stands.
    if (!c.message.isEmpty()) {
        MessageDlgQOR(c.message, mtWarning, mbOKOnly, 0);
        return false;
    }
    // A gap in the sequence is a warning and not a refusal. Only OK continues; Cancel or closing
    // the box leaves the set unaccepted.
    if (c.confirmerPrecedent &&
        MessageDlgQOR(QStringLiteral("Le précédent transfert n'a pas été réceptionné."), mtWarning,
                      TMsgDlgButtons{mbOK, mbCancel}, 0) != mrOk)
        return false;
    // Clears the outcome of an earlier reception, so that the last page cannot show it for the set
    // just checked. It is done only once every check has passed.
    resultat_ = TResultatReceptionDAO{};
    return true;
}

void TfrmAssistRecepDAO::btVisualisationClick() { VisualiserRecepDAO(*dm_, this); }

// Receives the set checked by ControlerDossier. The result is stored before any message is shown,
// because the last page is built from it.
void TfrmAssistRecepDAO::Executer() {
    resultat_ = dm_->Receptionner();
    // A refusal stops here: the reason is displayed and neither the windows nor the menus are
    // refreshed.
    if (resultat_.issue == TIssueReceptionDAO::Refusee) {
        MessageDlgQOR(resultat_.message, mtWarning, mbOKOnly, 0);
        return;
    }
    // This is a warning about a reception that was not refused, so the refresh below still takes
    // place.
    if (!resultat_.zipMarque) MessageDlgQOR(resultat_.message, mtWarning, mbOKOnly, 0);
    PostRefreshAll();
    RafraichirMenusPrincipaux();
}

// Displays what the data module already holds and reads nothing from the folder, so the set must
// have been checked beforehand.
void VisualiserRecepDAO(const TdmAssistRecepDAO& dm, QWidget* parent) {
    // The dialog lives on the stack and the widgets below end up as its children, so they are all
    // destroyed when the function returns.
    QDialog d(parent);
    d.setWindowTitle(QStringLiteral("Visualisation des Dépenses Avant Ordonnancement à réceptionner"));
    auto* l = new QVBoxLayout(&d);
    // The kind comes from the loaded set and not from the wizard's radio buttons, so the view
    // always matches the data it lists.
    const bool regie = dm.Genre() == grRegie;
    auto* groupe = new QGroupBox(regie ? QStringLiteral("Dépenses du régisseur ") : QStringLiteral("D.A.O. du comptable"), &d);
    auto* lg = new QVBoxLayout(groupe);
    if (regie) {
        const TEnteteRegie& e = dm.EnteteRegie();
        lg->addWidget(new QLabel(QStringLiteral("Régie : %1").arg(e.regnum), groupe));
        lg->addWidget(new QLabel(QStringLiteral("Régisseur : ") + e.regreg, groupe));
        lg->addWidget(new QLabel(QStringLiteral("Transfert n° : %1").arg(e.ntrcb), groupe));
        if (e.reprise) lg->addWidget(new QLabel(QStringLiteral("Disquette de reprise"), groupe));
    } else {
        lg->addWidget(new QLabel(QStringLiteral("Transfert n° : %1").arg(dm.Numero()), groupe));
    }
    l->addWidget(groupe);
    auto* grille = new QTableWidget(&d);
    grille->setEditTriggers(QAbstractItemView::NoEditTriggers);
    if (regie) {
        grille->setColumnCount(4);
        grille->setHorizontalHeaderLabels({QStringLiteral("Imputation  "), QStringLiteral("Libelle"), QStringLiteral("Montant"),
                                           QStringLiteral("Nature")});
        for (const TDepenseRegie& x : dm.Depenses()) {
            // The row count before the insertion is the index of the new row: 0 for the first
            // expense, 1 for the second.
            const int r = grille->rowCount();
            grille->insertRow(r);
            // The values must follow the order of the headers above. The amount is at index 2
            // here, and the right alignment below uses that same index.
            const QString v[] = {ImputationDAO(x.servcode, x.compte), x.fgrsoc, MontantToStr(x.montant), x.deplib};
            for (int c = 0; c < 4; ++c) grille->setItem(r, c, new QTableWidgetItem(v[c]));
            grille->item(r, 2)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        }
        // Three widths for four columns: the last one is left to the sizing loop and to the
        // stretch set further down.
        const int largeurs[] = {120, 110, 180};
        for (int c = 0; c < 3; ++c) grille->setColumnWidth(c, largeurs[c]);
    } else {
        grille->setColumnCount(4);
        grille->setHorizontalHeaderLabels({QStringLiteral("Imputation  "), QStringLiteral("Montant"), QStringLiteral("Libelle"),
                                           QStringLiteral("  Type  ")});
        for (const TDAORecue& x : dm.Lignes()) {
            const int r = grille->rowCount();
            grille->insertRow(r);
            // The amount comes before the label in this layout, so it is column 1 that gets
            // aligned to the right, unlike in the régisseur's grid.
            const QString v[] = {ImputationDAO(x.servcode, x.ncmpte), MontantToStr(x.depmont), x.depnat,
                                 TypeDAORecue(x.typdao) == QLatin1String("M") ? QStringLiteral("Menue") : QStringLiteral("Diverse")};
            for (int c = 0; c < 4; ++c) grille->setItem(r, c, new QTableWidgetItem(v[c]));
            grille->item(r, 1)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grille->item(r, 3)->setTextAlignment(Qt::AlignCenter);
        }
        const int largeurs[] = {120, 110, 180, 110};
        for (int c = 0; c < 4; ++c) grille->setColumnWidth(c, largeurs[c]);
    }
    // The dialog opens wide enough to show every column whole, its header and its widest value.
    for (int c = 0; c < grille->columnCount(); ++c) {
        // The width set above acts as a minimum. A column set to 120 whose content needs 150
        // becomes 150, while one whose content needs 60 goes back to 120.
        const int largeur = grille->columnWidth(c);
        grille->resizeColumnToContents(c);
        grille->setColumnWidth(c, std::max(largeur, grille->columnWidth(c)));
    }
    // Adds up everything that takes width besides the columns: the row numbers, the frame on both
    // sides and a vertical scroll bar, which is counted even when none is shown. The columns are
    // added next; at their minimum widths the accountant's grid needs 120 + 110 + 180 + 110 = 520
    // for them.
    int largeur = grille->verticalHeader()->sizeHint().width() + 2 * grille->frameWidth() +
                  grille->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    for (int c = 0; c < grille->columnCount(); ++c) largeur += grille->columnWidth(c);
    grille->setMinimumWidth(largeur);
    // Set after the widths have been measured and summed, so that the stretch does not distort the
    // total.
    grille->horizontalHeader()->setStretchLastSection(true);
    l->addWidget(grille);
    auto* fermer = new QPushButton(QStringLiteral("Fermer"), &d);
    QObject::connect(fermer, &QPushButton::clicked, &d, &QDialog::accept);
    l->addWidget(fermer);
    // The width follows the grid's minimum through the size hint, and the height is at least 420
    // so that a short list still opens at a usable size.
    d.resize(d.sizeHint().width(), std::max(d.sizeHint().height(), 420));
    ExecuterDialogue(d);
}

}  // namespace qor::pilvo::transfers
