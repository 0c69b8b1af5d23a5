/*
 * Builds a five-page assistant that takes a zip file, checks it, lists the lines read from it and
 * records their reception through dm_. ControlePage answers whether a page's input is acceptable,
 * ChangementPage prepares a page when it is shown, and Executer does the recording. The three
 * share a few flags: bloque_ holds the wizard on its first page, imprime_ and fichierImprime_
 * remember which file's list was printed, and reussie_ picks the message of the end page. Both
 * page methods go by page number, so they depend on the order in which the constructor creates the
 * pages.
 */
#include "pilvo/external/ui/revenue_reception_wizard.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>

#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/tools.h"
#include "framework/ui/file_dialogs.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/list_window.h"
#include "framework/ui/main_form.h"
#include "framework/ui/session.h"
#include "pilvo/external/revenues/revenue_reception_report.h"
#include "platform/report/ui/preview_dialog.h"

namespace qor::pilvo::external {

namespace {
// Works on a copy of the label's font, so setFont is needed for the bold to show. The label
// belongs to `parent`.
QLabel* gras(const QString& texte, QWidget* parent) {
    auto* l = new QLabel(texte, parent);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}
}  // namespace

TfrmAssistRecepRecExt::TfrmAssistRecepRecExt(QWidget* owner)
    : TfrmModeleAssistant(owner), dm_(std::make_unique<TdmAssistRecepRecExt>(*dmMain(), ContexteSession())) {
    setObjectName(QStringLiteral("frmAssistRecepRecExt"));
    // By default the list goes to the preview; ImprimerClick counts a true result as printed.
    imprimer = [this](report::Report& etat) { return report::ui::preview(etat, this); };
    // NouvellePageAssistant points `l` at the layout of the page it has just made, so each block
    // below must add its widgets before the next call.
    QVBoxLayout* l = nullptr;
    QWidget* p1 = NouvellePageAssistant(pcReception, l);
    l->addWidget(new QLabel(
        QStringLiteral("Cet assistant va vous guider pour réceptionner des recettes externes, issues de "
                       "l'application Tessaly. "),
        p1));
    l->addStretch();

    QWidget* p2 = NouvellePageAssistant(pcReception, l);
    l->addWidget(new QLabel(QStringLiteral("Veuillez indiquer le fichier Tessaly à réceptionner"), p2));
    l->addWidget(new QLabel(QStringLiteral("Fichier Tessaly à réceptionner"), p2));
    auto* ligne = new QHBoxLayout;
    edFichier = new QLineEdit(p2);
    edFichier->setReadOnly(true);
    btParcourir = new QPushButton(QStringLiteral("&Parcourir"), p2);
    ligne->addWidget(edFichier);
    ligne->addWidget(btParcourir);
    l->addLayout(ligne);
    l->addStretch();

    QWidget* p3 = NouvellePageAssistant(pcReception, l);
    l->addWidget(new QLabel(QStringLiteral("Recettes externes à réceptionner :"), p3));
    grille = new QTableWidget(p3);
    grille->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grille->setColumnCount(6);
    grille->setHorizontalHeaderLabels({QStringLiteral("Facture"), QStringLiteral("Avoir"),
                                       QStringLiteral("Imputation"), QStringLiteral("Montant"),
                                       QStringLiteral("Débiteur"), QStringLiteral("Etat")});
    l->addWidget(grille);
    // With ActionsContextMenu, the actions added to the grid form its right-click menu, so no menu
    // is built by hand.
    actImprimer = new QAction(QStringLiteral("&Imprimer"), grille);
    grille->setContextMenuPolicy(Qt::ActionsContextMenu);
    grille->addAction(actImprimer);
    connect(actImprimer, &QAction::triggered, this, guarded([this] { ImprimerClick(); }));
    // State "A" has no legend here because remplirGrille leaves its cell blank.
    for (const char* e : {"I", "B", "P", "C", "E"})
        l->addWidget(new QLabel(LegendeEtat(QString::fromLatin1(e)), p3));
    lbRejetes = gras(QStringLiteral("Des avoirs ont été rejetés."), p3);
    l->addWidget(lbRejetes);

    QWidget* p4 = NouvellePageAssistant(pcReception, l);
    l->addWidget(new QLabel(QStringLiteral("Cliquez sur Terminer pour effectuer la réception."), p4));
    lbAttention =
        gras(QStringLiteral(
                 "Attention l'imputation de certains avoirs va être modifiée afin de correspondre à celle de "
                 "leur facture de rattachement."),
             p4);
    lbAttention->setWordWrap(true);
    l->addWidget(lbAttention);
    l->addStretch();

    QWidget* p5 = NouvellePageAssistant(pcReception, l);
    lbReussie =
        new QLabel(QStringLiteral("La réception des recettes externes s'est correctement effectuée."), p5);
    lbEchec = new QLabel(
        QStringLiteral("La réception des recettes externes ne s'est pas correctement effectuée."), p5);
    l->addWidget(lbReussie);
    l->addWidget(lbEchec);
    l->addStretch();

    connect(btParcourir, &QPushButton::clicked, this, guarded([this] { btParcourirClick(); }));
    // Restricted to page 1: on the other pages the Next button must not depend on the file name.
    connect(edFichier, &QLineEdit::textChanged, this, [this] {
        if (pcReception->currentIndex() == 1) activerSuivantFichier();
    });
    {
        // Signals are blocked so that setting the first page triggers nothing before bloque_ is
        // known; pcReceptionChange() is then called by hand.
        const QSignalBlocker b(pcReception);
        pcReception->setCurrentIndex(0);
    }
    // A previous reception not finished keeps the wizard on its first page.
    const QString attente = dm_->ControleLancement();
    if (!attente.isEmpty()) {
        bloque_ = true;
        MessageDlgQOR(attente, mtWarning, mbOKOnly, 0);
    }
    pcReceptionChange();
}

TfrmAssistRecepRecExt::~TfrmAssistRecepRecExt() = default;

void TfrmAssistRecepRecExt::ChangementPage(int page) {
    // Help contexts by page number, 0 for the end page; the range test covers an index of -1.
    static const int aides[] = {461, 462, 463, 464, 0};
    if (page >= 0 && page < 5) SetHelpContext(aides[page]);
    // The tab of page 1 is disabled as well as the buttons, otherwise a click on it would get
    // round them.
    if (bloque_) {
        btNext->setEnabled(false);
        btPrevious->setEnabled(false);
        pcReception->setTabEnabled(1, false);
    }
    if (page == 1) activerSuivantFichier();
    // Refilled on each entry, since another file may have been chosen in between.
    if (page == 2) remplirGrille();
    if (page == 3) lbAttention->setVisible(dm_->AvoirsRattaches());
    if (page == 4) {
        lbReussie->setVisible(reussie_);
        lbEchec->setVisible(!reussie_);
    }
}

// Tests bloque_ again because it runs after ChangementPage has disabled the button and would
// otherwise enable it. A name made only of spaces counts as empty.
void TfrmAssistRecepRecExt::activerSuivantFichier() {
    btNext->setEnabled(!bloque_ && !edFichier->text().trimmed().isEmpty());
}

void TfrmAssistRecepRecExt::remplirGrille() {
    // Emptying the grid loses the current row, so its number is kept and restored if it still
    // exists: row 4 is restored among 6 new lines, but not among 3.
    const int courante = grille->currentRow();
    grille->setRowCount(0);
    for (const TObjFact& f : dm_->Lignes()) {
        const int r = grille->rowCount();
        grille->insertRow(r);
        // One value per column, in the order of the headers; the credit note number is left blank
        // for an invoice.
        const QString v[] = {f.facture,      f.EstAvoir() ? QString::number(f.avoir) : QString(),
                             f.Imputation(), MontantToStr(f.montant),
                             f.debiteur,     f.etat == QLatin1String("A") ? QString() : f.etat};
        for (int c = 0; c < 6; ++c) grille->setItem(r, c, new QTableWidgetItem(v[c]));
        grille->item(r, 3)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    if (courante >= 0 && courante < grille->rowCount()) grille->setCurrentCell(courante, 0);
    lbRejetes->setVisible(dm_->AvoirsRejetes());
    actImprimer->setEnabled(grille->rowCount() > 0);
}

void TfrmAssistRecepRecExt::ImprimerClick() {
    if (dm_->Lignes().empty()) return;
    const std::unique_ptr<report::Report> etat = EditionListeReception(dm_->Lignes(), TEntetePage::Courant());
    // Set by the report's signal if printing completes while `imprimer` runs, so a print counts
    // even when `imprimer` returns false.
    bool fait = false;
    connect(etat.get(), &report::Report::printingCompleted, this, [&fait] { fait = true; });
    // Once printed, the flag stays for this reception.
    if (imprimer(*etat) || fait) {
        imprime_ = true;
        // Ties the print to its file: print A, then validate B on page 1, and imprime_ drops to
        // false; going back to A does not restore it, the list must be printed again.
        fichierImprime_ = edFichier->text();
    }
}

// The checks of dm_ return the refusal text, empty when accepted. Page 1 must pass before page 2,
// as it also decides whether an earlier print still counts.
bool TfrmAssistRecepRecExt::ControlePage(int page) {
    if (bloque_) return false;
    if (page == 1) {
        if (edFichier->text().trimmed().isEmpty()) {
            MessageDlgQOR(QStringLiteral("Le fichier choisi n'existe pas."), mtWarning, mbOKOnly, 0);
            return false;
        }
        const QString refus = dm_->ControleFichier(edFichier->text(), dm_->DossierReception(RepTransfert));
        if (!refus.isEmpty()) {
            MessageDlgQOR(refus, mtWarning, mbOKOnly, 0);
            return false;
        }
        // A print of another set's lines does not stand for this one's.
        if (edFichier->text() != fichierImprime_) imprime_ = false;
    }
    if (page == 2) {
        // Rejected credit notes never reach the base: their list must have been printed first.
        const QString refus = dm_->ControleRejets(imprime_);
        if (!refus.isEmpty()) {
            MessageDlgQOR(refus, mtWarning, mbOKOnly, 0);
            return false;
        }
    }
    return true;
}

void TfrmAssistRecepRecExt::btParcourirClick() {
    const QString f = ChoisirFichierOuverture(this, QStringLiteral("Parcourir à la recherche d'un fichier"),
                                              edFichier->text(), QStringLiteral("Fichier zip (*.zip)"));
    // An empty result keeps the previous choice; otherwise setText fires textChanged, which
    // updates the Next button.
    if (!f.isEmpty()) edFichier->setText(f);
}

void TfrmAssistRecepRecExt::Executer() {
    // Reset first, so a failed run cannot leave the end page showing an earlier success.
    reussie_ = false;
    try {
        dm_->Receptionner();
    } catch (...) {
        // The error is shown (the recording logged it), nothing of it stays written, and the end page
        // says the reception failed.
        const QString texte = ExceptionText(std::current_exception());
        // The failed transaction is closed before the message, which waits for the user and would
        // otherwise keep it open.
        CloseFailedTransaction();
        MessageDlgQOR(texte, mtWarning, mbOKOnly, 0);
        return;
    }
    // Reached only when Receptionner() returned without throwing, so the windows and menus are
    // refreshed only after a successful reception.
    reussie_ = true;
    PostRefreshAll();
    RafraichirMenusPrincipaux();
}

}  // namespace qor::pilvo::external
