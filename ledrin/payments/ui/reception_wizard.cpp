/*
 * Runs the wizard that receives payments, either internal ones grouped by establishment or
 * external ones read from a SEPA file or a transfer folder. ChoisirMode orders and shows the pages
 * of the chosen branch, ControlePage decides whether the page being left may be left, and
 * ChangementPage fills the page being entered. ControlePage also loads what the later steps use:
 * the ticked codes and grouping lines on one side, the payments read, the establishment and its
 * accounts on the other. Executer relies on that state, so the page checks have to come before it.
 * Two modal dialogs serve the internal branch: one lists an establishment's payments, the other
 * edits a supplier's grouping in place.
 */
#include "ledrin/payments/ui/reception_wizard.h"

#include <functional>

#include <QAction>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QShortcut>
#include <QTableWidget>
#include <QVBoxLayout>

#include "framework/bank_identifiers.h"
#include "framework/establishments.h"
#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/report_heading.h"
#include "framework/tools.h"
#include "framework/ui/child_window_host.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/list_window.h"
#include "framework/ui/main_form.h"
#include "framework/ui/session.h"
#include "framework/user.h"
#include "ledrin/payments/external_payments_report.h"
#include "ledrin/payments/ui/opening_widths.h"
#include "platform/report/ui/preview_dialog.h"

namespace qor::ledrin::payments {

namespace {

// Decodes a UTF-8 literal; used here for the texts that carry accents.
QString L(const char* s) { return QString::fromUtf8(s); }

// Adds an untitled page and hands its layout back through `layout`, so the constructor can reuse
// one pointer from page to page. The returned widget has to be kept: the rest of the wizard
// recognises a page by its pointer, not by its position or title.
QWidget* nouvellePage(QTabWidget* pages, QVBoxLayout*& layout) {
    auto* p = new QWidget(pages);
    layout = new QVBoxLayout(p);
    pages->addTab(p, QString());
    return p;
}

// Read-only rather than disabled, so the text can still be selected and copied.
QLineEdit* lecture(QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setReadOnly(true);
    return e;
}

// Starts with no rows and as many columns as titles. Cells cannot be typed into and one whole row
// is selected at a time, which lets the handlers work from the current row alone.
QTableWidget* grille(QWidget* parent, const QStringList& titres) {
    auto* g = new QTableWidget(0, static_cast<int>(titres.size()), parent);
    g->setHorizontalHeaderLabels(titres);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->verticalHeader()->setVisible(false);
    return g;
}

// Widens the columns whose title the width set would cut.
void titresEntiers(QTableWidget* g) {
    // The maximum means a column can grow but not shrink: one set to 130 whose title needs 150
    // goes to 150, one whose title needs 100 stays at 130. Call it after the fixed widths are set,
    // or they would overwrite the result.
    const QFontMetrics fm(g->horizontalHeader()->font());
    for (int c = 0; c < g->columnCount(); ++c)
        if (const QTableWidgetItem* t = g->horizontalHeaderItem(c))
            g->setColumnWidth(c, std::max(g->columnWidth(c), LargeurColonne(fm, 0, t->text())));
}

// The action a grid's row offers in its pop-up menu; with `entree`, the Enter key runs it too.
QAction* actionLigne(QTableWidget* g, const QString& titre, bool entree, std::function<void(int)> faire) {
    // The grid owns the action, so both go together.
    auto* a = new QAction(titre, g);
    if (entree) {
        // Return is the main key and Enter the one of the keypad, two distinct keys in Qt. The
        // widget context limits them to the moments when the grid itself has the focus, so Enter
        // pressed in another field does not open a row.
        a->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
        a->setShortcutContext(Qt::WidgetShortcut);
    }
    g->addAction(a);
    g->setContextMenuPolicy(Qt::ActionsContextMenu);
    // The handler is moved into the connection, which lives as long as the grid. Without a current
    // row currentRow() is -1 and nothing runs, so `faire` receives a row that exists.
    QObject::connect(a, &QAction::triggered, g, [g, faire = std::move(faire)] {
        if (g->currentRow() >= 0) faire(g->currentRow());
    });
    return a;
}

// The caller owns the new item until setItem gives it to the table.
QTableWidgetItem* cellule(const QString& t, bool droite = false) {
    auto* c = new QTableWidgetItem(t);
    if (droite) c->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return c;
}

// A session without a user counts as not special, so the right to receive a file twice is refused
// by default.
bool special() {
    const TUser* u = ContexteSession().user;
    return u && u->Special();
}

// Stops at the first candidate selected; a supplier without candidates answers false. Both the
// wizard's grouping column and the detail dialog derive their state from this one test, which
// keeps them in agreement.
bool unCandidatChoisi(const TBeneficiaire& b) {
    for (int i = 0; i < b.Destinataires().Count(); ++i)
        if (b.Destinataires().GetDestinataire(i).Selectionne()) return true;
    return false;
}

}  // namespace

// Builds the nine pages once, in a provisional order that ChoisirMode replaces, then connects the
// handlers and enters the first page.
TfrmAssistRecepPaiements::TfrmAssistRecepPaiements(QWidget* owner) : TfrmModeleAssistant(owner) {
    setObjectName(QStringLiteral("frmAssistRecepPaiements"));
    if (EtablissementsAccessibles)
        for (int i = 0; i < EtablissementsAccessibles->Count(); ++i)
            accessibles_ << EtablissementsAccessibles->Items(i).ETABLISSEMENT_ID;
    // Creates the data modules before any page is entered, because ChangementPage already queries
    // dmInternes_ for the first page.
    SetEtablissementsAccessibles(accessibles_);
    // A replaceable member, so the preview can be swapped without touching ImprimerClick.
    apercu = [this](report::Report& r) { report::ui::preview(r, this); };
    QVBoxLayout* l = nullptr;

    TabSheet1 = nouvellePage(pcReception, l);
    l->addWidget(new QLabel(L("Cet assistant va vous guider pour réceptionner les paiements."), TabSheet1));
    l->addWidget(new QLabel(L("Réception des paiements"), TabSheet1));
    rbInternes = new QRadioButton(QStringLiteral("Internes"), TabSheet1);
    rbExternes = new QRadioButton(QStringLiteral("Externes"), TabSheet1);
    l->addWidget(rbInternes);
    l->addWidget(rbExternes);
    l->addStretch();

    TabSheet2bis = nouvellePage(pcReception, l);
    l->addWidget(new QLabel(L("Réception des paiements internes"), TabSheet2bis));
    grEtablissements = grille(TabSheet2bis, {L("Numéro"), QStringLiteral("Patronyme"), L("Total des paiements à générer")});
    grEtablissements->setColumnWidth(1, 130);
    grEtablissements->setColumnWidth(2, 150);
    titresEntiers(grEtablissements);
    l->addWidget(grEtablissements);
    l->addWidget(new QLabel(L("Cliquez sur \"Visualiser\" (ou clic droit \"Visualiser\") pour voir les paiements de "
                              "l'établissement courant."),
                            TabSheet2bis));
    btVisualiser = new QPushButton(QStringLiteral("Visualiser..."), TabSheet2bis);
    l->addWidget(btVisualiser);

    TabSheet2 = nouvellePage(pcReception, l);
    l->addWidget(new QLabel(L("Réception des paiements externes"), TabSheet2));
    lbIndication = new QLabel(TabSheet2);
    lbFichier = new QLabel(TabSheet2);
    l->addWidget(lbIndication);
    l->addWidget(lbFichier);
    auto* ligne = new QHBoxLayout;
    edDossier = new QLineEdit(TabSheet2);
    edDossier->setObjectName(QStringLiteral("edDossier"));
    btParcourir = new QPushButton(QStringLiteral("Parcourir"), TabSheet2);
    ligne->addWidget(edDossier);
    ligne->addWidget(btParcourir);
    l->addLayout(ligne);
    l->addStretch();

    TabSheet2Sup = nouvellePage(pcReception, l);
    l->addWidget(new QLabel(L("Réception des paiements externes"), TabSheet2Sup));
    l->addWidget(new QLabel(QStringLiteral("Dossier de transfert"), TabSheet2Sup));
    edDossierCompte = lecture(TabSheet2Sup);
    l->addWidget(edDossierCompte);
    l->addWidget(new QLabel(QStringLiteral("Etablissement"), TabSheet2Sup));
    lbEtablissement = new QLabel(TabSheet2Sup);
    l->addWidget(lbEtablissement);
    l->addWidget(new QLabel(QStringLiteral("Compte de paiement"), TabSheet2Sup));
    cbComptes = new QComboBox(TabSheet2Sup);
    l->addWidget(cbComptes);
    l->addStretch();

    TabSheet3Bis = nouvellePage(pcReception, l);
    l->addWidget(new QLabel(L("Réception des paiements internes"), TabSheet3Bis));
    grRegroupement = grille(TabSheet3Bis, {QStringLiteral("Etablissement"), QStringLiteral("Raisons sociale"), QStringLiteral("Regroupement")});
    grRegroupement->setColumnWidth(0, 70);
    grRegroupement->setColumnWidth(1, 225);
    grRegroupement->setColumnWidth(2, 80);
    titresEntiers(grRegroupement);
    l->addWidget(grRegroupement);
    l->addWidget(new QLabel(L("Double-cliquez (ou clic droit \"Modifier\") sur une ligne pour afficher le détail du regroupement"),
                            TabSheet3Bis));

    TabSheet3BSup = nouvellePage(pcReception, l);
    l->addWidget(new QLabel(L("Cliquez sur \"Terminer\" pour réceptionner les paiements internes."), TabSheet3BSup));
    l->addStretch();

    TabSheet4Bis = nouvellePage(pcReception, l);
    l->addWidget(new QLabel(L("La réception des paiements internes est terminée."), TabSheet4Bis));
    l->addStretch();

    TabSheet3 = nouvellePage(pcReception, l);
    l->addWidget(new QLabel(L("Réception des paiements externes"), TabSheet3));
    lbFichierImpression = new QLabel(QStringLiteral("Dossier de transfert"), TabSheet3);
    l->addWidget(lbFichierImpression);
    edDossierImpression = lecture(TabSheet3);
    l->addWidget(edDossierImpression);
    l->addWidget(new QLabel(L("Cliquez sur \"Imprimer\" pour éditer les paiements à réceptionner."), TabSheet3));
    btImprimer = new QPushButton(QStringLiteral("Imprimer"), TabSheet3);
    l->addWidget(btImprimer);
    l->addWidget(new QLabel(L("Cliquez sur \"Terminer\" pour réceptionner les paiements."), TabSheet3));
    l->addStretch();

    TabSheet4 = nouvellePage(pcReception, l);
    l->addWidget(new QLabel(L("La réception est terminée."), TabSheet4));
    lbFichierFin = new QLabel(QStringLiteral("Dossier de transfert"), TabSheet4);
    l->addWidget(lbFichierFin);
    edDossierFin = lecture(TabSheet4);
    l->addWidget(edDossierFin);
    lbMontantNul = new QLabel(L("Le fichier réceptionné contient des paiements de montant nul.\nCes paiements n'ont pas été "
                                "conservés."),
                              TabSheet4);
    l->addWidget(lbMontantNul);
    l->addStretch();

    fdRepCG->SetTitle(L("Sélectionnez le dossier de transfert"));
    // `clicked` also fires when the button already chosen is pressed again, so ChoisirMode has to
    // bear being repeated; it does, since it rebuilds the tabs from index 1 each time.
    connect(rbInternes, &QRadioButton::clicked, this, guarded([this] { ChoisirMode(false); }));
    connect(rbExternes, &QRadioButton::clicked, this, guarded([this] { ChoisirMode(true); }));
    connect(btVisualiser, &QPushButton::clicked, this, guarded([this] { VisualiserClick(); }));
    connect(grRegroupement, &QTableWidget::cellDoubleClicked, this, guarded([this](int r, int) { ModifierRegroupement(r); }));
    actionLigne(grEtablissements, QStringLiteral("Visualiser..."), false, guarded([this](int) { VisualiserClick(); }));
    actionLigne(grRegroupement, QStringLiteral("&Modifier..."), true, guarded([this](int r) { ModifierRegroupement(r); }));
    connect(btImprimer, &QPushButton::clicked, this, guarded([this] { ImprimerClick(); }));
    // SEPA asks for one .xml file, the other mode for a folder. In SEPA mode the field is
    // read-only, so this button is how it gets filled. Cancelling either dialog leaves the
    // previous path in place.
    connect(btParcourir, &QPushButton::clicked, this, guarded([this] {
                if (sepa_) {
                    const QString f = QFileDialog::getOpenFileName(this, QString(), edDossier->text(),
                                                                   QStringLiteral("Fichiers .xml (*.xml)"));
                    if (!f.isEmpty()) edDossier->setText(f);
                } else {
                    fdRepCG->SetDirectory(edDossier->text());
                    if (fdRepCG->Execute()) edDossier->setText(fdRepCG->Directory());
                }
                edDossier->setFocus();
            }));
    // Until a mode is chosen no branch is known, so the pages after the first stay hidden.
    for (int i = 1; i < pcReception->count(); ++i) pcReception->setTabVisible(i, false);
    {
        // Page 0 is already current since the first addTab, so setCurrentIndex could not be relied
        // on to announce it. The signal is blocked and pcReceptionChange() is called by hand just
        // after.
        const QSignalBlocker bloque(pcReception);
        pcReception->setCurrentIndex(0);
    }
    pcReceptionChange();
}

TfrmAssistRecepPaiements::~TfrmAssistRecepPaiements() = default;

// Both modules take the list when they are built, so a new list means new modules. Contents
// already shown on the pages are not reloaded here.
void TfrmAssistRecepPaiements::SetEtablissementsAccessibles(const QStringList& codes) {
    accessibles_ = codes;
    const SessionContext ctx = ContexteSession();
    dmInternes_ = std::make_unique<TdmAssistRecepPaiements>(*dmMain(), ctx, accessibles_);
    dmExternes_ = std::make_unique<TdmReceptionExterne>(*dmMain(), ctx, accessibles_);
}

// Puts the pages of the chosen branch in their walking order and hides those of the other branch.
// The hidden pages are placed so that both branches end alike: externally TabSheet3 and TabSheet4
// stand at indexes 7 and 8, internally TabSheet3BSup and TabSheet4Bis do.
void TfrmAssistRecepPaiements::ChoisirMode(bool externes) {
    externe_ = externes;
    modeChoisi_ = true;
    const std::vector<QWidget*> ordre =
        externes ? std::vector<QWidget*>{TabSheet2, TabSheet2Sup, TabSheet2bis, TabSheet3Bis, TabSheet3BSup, TabSheet4Bis, TabSheet3, TabSheet4}
                 : std::vector<QWidget*>{TabSheet2bis, TabSheet2, TabSheet2Sup, TabSheet3, TabSheet4, TabSheet3Bis, TabSheet3BSup, TabSheet4Bis};
    // Moving tabs can change the current index; blocked signals keep ChangementPage from filling
    // pages during the shuffle. removeTab does not delete the page widget, so the same pages can
    // be added again.
    const QSignalBlocker bloque(pcReception);
    while (pcReception->count() > 1) pcReception->removeTab(1);
    for (QWidget* p : ordre) pcReception->addTab(p, QString());
    // Positions differ between the two modes, hence indexOf. Visibility belongs to the tab and is
    // lost on removal, so it is set anew after the pages are added. TabSheet2Sup and TabSheet3Bis
    // are shown provisionally: the page checks hide them later when there is nothing to choose.
    const auto visible = [&](QWidget* p, bool v) { pcReception->setTabVisible(pcReception->indexOf(p), v); };
    for (QWidget* p : {TabSheet2, TabSheet2Sup, TabSheet3, TabSheet4}) visible(p, externes);
    for (QWidget* p : {TabSheet2bis, TabSheet3Bis, TabSheet3BSup, TabSheet4Bis}) visible(p, !externes);
    pcReception->setCurrentIndex(0);
}

// Prepares the page being entered. The direction is read from the indexes: coming from a higher
// one is a step back. pageAffichee_ has to be updated after that comparison, otherwise no step
// would look like a return.
void TfrmAssistRecepPaiements::ChangementPage(int p) {
    QWidget* page = pcReception->widget(p);
    const bool retour = p < pageAffichee_;
    pageAffichee_ = p;
    // Keyed by page member rather than index, because a page's index depends on the mode.
    static const std::pair<QWidget* TfrmAssistRecepPaiements::*, int> aides[] = {
        {&TfrmAssistRecepPaiements::TabSheet1, 521},    {&TfrmAssistRecepPaiements::TabSheet2, 5231},
        {&TfrmAssistRecepPaiements::TabSheet2bis, 5221}, {&TfrmAssistRecepPaiements::TabSheet2Sup, 5232},
        {&TfrmAssistRecepPaiements::TabSheet3, 5233},    {&TfrmAssistRecepPaiements::TabSheet3Bis, 5223},
        {&TfrmAssistRecepPaiements::TabSheet3BSup, 5225}, {&TfrmAssistRecepPaiements::TabSheet4, 5234},
        {&TfrmAssistRecepPaiements::TabSheet4Bis, 5226}};
    for (const auto& [membre, aide] : aides)
        if (this->*membre == page) SetHelpContext(aide);
    if (page == TabSheet1) {
        // The internal mode is offered when dmInternes_ reports payments to receive. Next is
        // enabled again because the establishments page may have disabled it on an empty list
        // before the user came back here.
        rbInternes->setEnabled(dmInternes_->VerifPtsAReceptionner());
        btNext->setEnabled(true);
    } else if (page == TabSheet2) {
        // Read on entering the page because controlerExterne picks its reader from sepa_ and
        // passes zone_ to the folder reader when the page is left.
        zone_ = dmExternes_->Zone();
        sepa_ = dmExternes_->ModeSEPA();
        lbIndication->setText(sepa_ ? L("Indiquez le fichier à réceptionner") : L("Indiquez le dossier de transfert."));
        lbFichier->setText(sepa_ ? L("Fichier à réceptionner") : QStringLiteral("Dossier de transfert"));
        edDossier->setReadOnly(sepa_);
    } else if (page == TabSheet2bis && retour) {
        // Back from a later page: the ticks and the grouping choices made stay as they are.
        btNext->setEnabled(grEtablissements->rowCount() > 0);
    } else if (page == TabSheet2bis) {
        // Going forward, the list is read again and every row ticked. Clearing coches_ makes the
        // next check see a difference even if the ticks end up identical to last time, so the
        // grouping lines are reloaded to match the fresh list.
        coches_.clear();
        const auto etabs = dmInternes_->SelectEtabPaiementAReceptionner();
        grEtablissements->setRowCount(static_cast<int>(etabs.size()));
        for (int i = 0; i < static_cast<int>(etabs.size()); ++i) {
            auto* code = cellule(etabs[i].etablissementId);
            code->setFlags(code->flags() | Qt::ItemIsUserCheckable);
            code->setCheckState(Qt::Checked);
            grEtablissements->setItem(i, 0, code);
            grEtablissements->setItem(i, 1, cellule(etabs[i].patronyme));
            grEtablissements->setItem(i, 2, cellule(MontantToStr(etabs[i].total), true));
        }
        // With no establishment there is nothing to view or tick, so Next is blocked here rather
        // than by a message in ControlePage.
        const bool rien = etabs.empty();
        grEtablissements->setEnabled(!rien);
        btVisualiser->setEnabled(!rien);
        btNext->setEnabled(!rien);
    } else if (page == TabSheet2Sup) {
        edDossierCompte->setText(edDossier->text().trimmed());
    } else if (page == TabSheet3) {
        lbFichierImpression->setText(sepa_ ? L("Fichier à réceptionner") : QStringLiteral("Dossier de transfert"));
        edDossierImpression->setText(edDossier->text().trimmed());
    } else if (page == TabSheet4) {
        lbFichierFin->setText(sepa_ ? L("Fichier réceptionné") : QStringLiteral("Dossier de transfert"));
        edDossierFin->setText(edDossier->text().trimmed());
        // resultat_ is filled by Executer, which therefore has to run before this page is entered.
        // One payment set aside is enough to show the notice.
        lbMontantNul->setVisible(resultat_.ecartes > 0);
    }
}

// Reads the file or folder, identifies its establishment, settles the question of a second
// reception, then loads the payment accounts. False keeps the user on the page. lus_,
// etablissement_, comptes_ and retraiter_ are left for the printing and for Executer.
bool TfrmAssistRecepPaiements::controlerExterne() {
    try {
        lus_ = sepa_ ? LireFichierXML(edDossier->text()) : LireDossierPaiements(edDossier->text(), zone_);
        etablissement_ = dmExternes_->ControlerEtablissement(lus_);
    } catch (const EFichierPaiements& e) {
        // A SEPA file that is not the message expected leaves a trace for the assistance.
        const QString tag = QStringLiteral("TfrmAssistRecepPaiements.LectureFichierXMLTransfert");
        // The cases are told apart by the exact text of the message, so rewording it where it is
        // thrown would make the log entry disappear here without any error. Other messages are
        // shown to the user without a trace.
        if (sepa_ && e.message == L("Ce fichier n'a pas la structure attendue.")) {
            dmMain()->Log('W', L("LEDRIN : Impossible de récupérer les infos du fichier XML."), tag);
            dmMain()->Log('E', e.message + QLatin1Char('\r') + edDossier->text(), tag);
        } else if (e.message == L("Impossible de récupérer les paiements.")) {
            // A malformed document or an amount that is no number: the same trace as any other read failure.
            dmMain()->Log('W', L("LEDRIN : Impossible de récupérer les paiements."),
                          QStringLiteral("TfrmAssistRecepPaiements.ControlePage"));
        }
        MessageDlgQOR(e.message, mtWarning, mbOKOnly, 0);
        return false;
    } catch (const std::exception& e) {
        // Failures of another kind get a general message on screen, so no technical text reaches
        // the user.
        dmMain()->Log('W', L("LEDRIN : Impossible de récupérer les paiements."), QStringLiteral("TfrmAssistRecepPaiements.ControlePage"));
        MessageDlgQOR(L("Impossible de récupérer les paiements."), mtWarning, mbOKOnly, 0);
        return false;
    }
    // Reset at each check: agreeing to receive one file again must not carry over to the next one
    // chosen.
    retraiter_ = false;
    if (dmExternes_->DejaRecu(lus_)) {
        // An ordinary user is stopped here. A special user may go on after confirming, and the
        // answer is remembered in retraiter_, which Executer passes to the module.
        if (!special()) {
            MessageDlgQOR(sepa_ ? L("Réception impossible, le fichier a déjà été réceptionné.") : dmMain()->GetMessageTexte(50),
                          mtWarning, mbOKOnly, 0);
            return false;
        }
        if (MessageDlgQOR(dmMain()->GetMessageTexte(sepa_ ? 876 : 49), mtConfirmation, mbYesNo, 0) != mrYes) return false;
        retraiter_ = true;
    }
    lbEtablissement->setText(etablissement_.etablissementId + QStringLiteral(" - ") + etablissement_.patronyme);
    try {
        comptes_ = dmExternes_->ListeComptePaiement(etablissement_.etabId);
    } catch (const std::exception&) {
        return false;
    }
    // The combo is filled in the order of comptes_, so its current index is also the index into
    // that vector; Executer depends on this. Sorting or filtering the combo would pay from another
    // account.
    cbComptes->clear();
    for (const auto& c : comptes_) cbComptes->addItem(c.Texte());
    // Without an account Executer would have nothing to post to, so the page is not left.
    if (comptes_.empty()) return false;
    cbComptes->setCurrentIndex(0);
    // One account needs no choice: the page is hidden and the account at index 0, selected just
    // above, is used. From two accounts on, the page appears. It is recomputed at each check
    // because another file may belong to another establishment.
    pcReception->setTabVisible(pcReception->indexOf(TabSheet2Sup), comptes_.size() > 1);
    return true;
}

// Answers whether the page at index `p` may be left. A page without a rule of its own passes.
bool TfrmAssistRecepPaiements::ControlePage(int p) {
    QWidget* page = pcReception->widget(p);
    if (page == TabSheet1) {
        if (!modeChoisi_) {
            MessageDlgQOR(dmMain()->GetMessageTexte(42), mtWarning, mbOKOnly, 0);
            return false;
        }
        // Asked in internal mode alone; the test on externe_ comes first, so the query is not run
        // for an external reception. The question on unvalidated payments below applies to both
        // modes, so an internal reception may ask two questions in a row.
        if (!externe_ && dmInternes_->ExisteMandatsAValider() &&
            MessageDlgQOR(L("Il existe des écritures automatiques de mandatement à valider. Voulez-vous continuer ?"),
                          mtConfirmation, mbYesNo, 0) != mrYes)
            return false;
        if (dmInternes_->ExistePaiementsNonValides() &&
            MessageDlgQOR(L("Il existe des paiements en attente de validation. Voulez-vous continuer ?"), mtConfirmation,
                          mbYesNo, 0) != mrYes)
            return false;
        return true;
    }
    if (page == TabSheet2) return controlerExterne();
    if (page == TabSheet2bis) {
        // Collected in row order, so the same ticks give an equal list and the comparison below is
        // reliable.
        QStringList coches;
        for (int i = 0; i < grEtablissements->rowCount(); ++i)
            if (grEtablissements->item(i, 0)->checkState() == Qt::Checked) coches << grEtablissements->item(i, 0)->text();
        if (coches.isEmpty()) {
            MessageDlgQOR(dmMain()->GetMessageTexte(45), mtWarning, mbOKOnly, 0);
            return false;
        }
        // Going back and forward with the same ticks keeps regroupement_, and with it the OUI/NON
        // choices already made. Any change of ticks rebuilds the lines and drops those choices,
        // since the candidates depend on the establishments kept.
        if (coches != coches_) {
            coches_ = coches;
            const bool candidats = dmInternes_->ChargerFournisRegroup(regroupement_, coches_);
            grRegroupement->setRowCount(static_cast<int>(regroupement_.size()));
            for (int i = 0; i < static_cast<int>(regroupement_.size()); ++i) {
                grRegroupement->setItem(i, 0, cellule(regroupement_[i].etablissementId));
                grRegroupement->setItem(i, 1, cellule(regroupement_[i].raisonSociale));
                grRegroupement->setItem(i, 2, cellule(regroupement_[i].regrouper ? QStringLiteral("OUI") : QStringLiteral("NON")));
            }
            // Without candidates there is nothing to group, so the grouping page is skipped.
            pcReception->setTabVisible(pcReception->indexOf(TabSheet3Bis), candidats);
        }
        return true;
    }
    return true;
}

// Works from what the page checks stored, not from the grids. Internally that is the ticked codes
// with the grouping lines as last edited; externally the payments read and the account chosen.
void TfrmAssistRecepPaiements::Executer() {
    if (!externe_) {
        dmInternes_->Executer(coches_, regroupement_);
        return;
    }
    const int i = cbComptes->currentIndex();
    // currentIndex() is -1 for an empty combo; the test protects the access to comptes_ below.
    if (i < 0 || i >= static_cast<int>(comptes_.size())) throw EQorError(L("Aucun compte de paiement n'est choisi."));
    resultat_ = dmExternes_->Executer(lus_, comptes_[static_cast<size_t>(i)].id, retraiter_);
    // The module has already finished when this warning appears; it informs and undoes nothing.
    if (!resultat_.marque) MessageDlgQOR(dmMain()->GetMessageTexte(369), mtWarning, mbOKOnly, 0);
}

// Concerns the current row, whether it is ticked or not. The dialog lives on the stack and exec()
// blocks, so it is gone on return.
void TfrmAssistRecepPaiements::VisualiserClick() {
    const int r = grEtablissements->currentRow();
    if (r < 0) return;
    const QString code = grEtablissements->item(r, 0)->text();
    TfrmVisuPaiementEtab v(code, dmInternes_->SelectPaiementsEtab(code), this);
    v.exec();
}

// Opens the detail of one line; row numbers are indexes into regroupement_, so the grid must stay
// unsorted. A line without a beneficiary does nothing.
void TfrmAssistRecepPaiements::ModifierRegroupement(int ligne) {
    if (ligne < 0 || ligne >= static_cast<int>(regroupement_.size()) || !regroupement_[static_cast<size_t>(ligne)].beneficiaire) return;
    TLigneRegroupement& l = regroupement_[static_cast<size_t>(ligne)];
    TfrmDetailRegroupement d(*l.beneficiaire, zone_, this);
    // The dialog edits the beneficiary directly, so its result code does not matter: however it
    // closes, the flag is worked out again from the candidates. With two candidates, selecting one
    // gives OUI and deselecting it gives NON.
    d.exec();
    l.regrouper = unCandidatChoisi(*l.beneficiaire);
    grRegroupement->item(ligne, 2)->setText(l.regrouper ? QStringLiteral("OUI") : QStringLiteral("NON"));
}

// Prints the payments as read by controlerExterne, before any reception, under the heading of the
// session's establishment. The report belongs to this method and lasts until the preview returns.
void TfrmAssistRecepPaiements::ImprimerClick() {
    const SessionContext ctx = ContexteSession();
    auto etat = CreerEtatPaiementsExternes(lus_, TEntetePage::Lire(dmMain()->MyConnection(), ctx.etablissementId),
                                           dmExternes_->NbDecimales(), zone_);
    apercu(*etat);
}

// A view of the payments passed in; the rows are copied into the grid, so `pieces` is not needed
// after construction.
TfrmVisuPaiementEtab::TfrmVisuPaiementEtab(const QString& etablissement, const std::vector<TPieceAReceptionner>& pieces,
                                           QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("frmVisuPaiementEtab"));
    setWindowTitle(L("Visualisation des paiements d'un établissement"));
    auto* l = new QVBoxLayout(this);
    edEtablissement = lecture(this);
    edEtablissement->setText(etablissement);
    l->addWidget(edEtablissement);
    grPaiements = grille(this, {QStringLiteral("Origine"), L("Référence"), L("Bénéficiaire"), QStringLiteral("Montant")});
    grPaiements->setColumnWidth(3, 127);
    grPaiements->setRowCount(static_cast<int>(pieces.size()));
    for (int i = 0; i < static_cast<int>(pieces.size()); ++i) {
        grPaiements->setItem(i, 0, cellule(pieces[i].ecrcod));
        grPaiements->setItem(i, 1, cellule(pieces[i].reference));
        grPaiements->setItem(i, 2, cellule(pieces[i].fgrsoc));
        grPaiements->setItem(i, 3, cellule(MontantToStr(pieces[i].montant), true));
    }
    // The names and references whole on one line, the amount at its own width at least.
    grPaiements->setWordWrap(false);
    // Fitting to the contents overwrites the 127 set earlier, so that minimum is applied again: an
    // amount column fitted to 90 returns to 127, one fitted to 160 stays. Wrapping is switched off
    // first so that the texts are measured on one line.
    grPaiements->resizeColumnsToContents();
    grPaiements->setColumnWidth(3, std::max(grPaiements->columnWidth(3), 127));
    titresEntiers(grPaiements);
    MontrerLesColonnes(grPaiements);
    MontrerDuDebut(edEtablissement);
    l->addWidget(grPaiements);
    auto* fermer = new QPushButton(QStringLiteral("Fermer"), this);
    connect(fermer, &QPushButton::clicked, this, &QDialog::accept);
    l->addWidget(fermer);
    connect(new QShortcut(QKeySequence::HelpContents, this), &QShortcut::activated, this,
            guarded([] { ShowHelpContext(kAide); }));
}

// Keeps a reference to the supplier, which has to outlive the dialog. Candidate changes are
// written to it at once, so closing is the only outcome and there is no cancelling.
TfrmDetailRegroupement::TfrmDetailRegroupement(TBeneficiaire& fournisseur, QChar zone, QWidget* parent)
    : QDialog(parent), fournisseur_(fournisseur), zone_(zone) {
    setObjectName(QStringLiteral("frmDetailRegroupement"));
    setWindowTitle(L("Détail du regroupement"));
    auto* l = new QVBoxLayout(this);
    auto* groupe = new QGroupBox(QStringLiteral("Fournisseur"), this);
    auto* champs = new QFormLayout(groupe);
    edRaisonSociale = lecture(groupe);
    edCompte = lecture(groupe);
    edDomiciliation = lecture(groupe);
    edRaisonSociale->setText(fournisseur.raison_sociale());
    // A SEPA supplier shows its IBAN and BIC. Otherwise the first 23 characters of the RIB are
    // shown, raw when the zone is 'E' and formatted for other zones; a value of 25 characters
    // would lose its last two.
    if (fournisseur.SEPA()) {
        edCompte->setText(FormaterIBAN(fournisseur.iban()));
        edDomiciliation->setText(fournisseur.bic());
    } else {
        edCompte->setText(zone == QLatin1Char('E') ? fournisseur.rib().left(23) : FormaterRIB(fournisseur.rib().left(23)));
        edDomiciliation->setText(fournisseur.domiciliation());
    }
    champs->addRow(QStringLiteral("Raison sociale"), edRaisonSociale);
    champs->addRow(QString::fromUtf8("N° de compte"), edCompte);
    champs->addRow(QStringLiteral("Domiciliation"), edDomiciliation);
    l->addWidget(groupe);
    grCandidats = grille(this, {QStringLiteral("Raisons sociale"), QStringLiteral("Domiciliation"), QStringLiteral("Regroupement")});
    grCandidats->setColumnWidth(0, 240);
    grCandidats->setColumnWidth(1, 240);
    grCandidats->setColumnWidth(2, 100);
    titresEntiers(grCandidats);
    MontrerLesColonnes(grCandidats);
    for (QLineEdit* e : {edRaisonSociale, edCompte, edDomiciliation}) MontrerDuDebut(e);
    const TDestinataires& d = fournisseur.Destinataires();
    grCandidats->setRowCount(d.Count());
    for (int i = 0; i < d.Count(); ++i) {
        const TDestinataire& c = d.GetDestinataire(i);
        grCandidats->setItem(i, 0, cellule(c.raison_sociale()));
        // The bank column shows the domiciliation when the candidate's payment mode is 3 and the
        // zone is 'T'. If either condition fails, the BIC is shown.
        grCandidats->setItem(i, 1, cellule(c.mode_paiement_id() == 3 && zone == QLatin1Char('T') ? c.domiciliation() : c.bic()));
        grCandidats->setItem(i, 2, cellule(c.Selectionne() ? QStringLiteral("OUI") : QStringLiteral("NON")));
    }
    l->addWidget(grCandidats);
    // Double-click, the pop-up menu and the Enter key all end in Basculer, so the rules for a
    // change stand in one place.
    connect(grCandidats, &QTableWidget::cellDoubleClicked, this, [this](int r, int) { Basculer(r); });
    actionLigne(grCandidats, QStringLiteral("&Modifier..."), true, [this](int r) { Basculer(r); });
    auto* fermer = new QPushButton(QStringLiteral("Fermer"), this);
    connect(fermer, &QPushButton::clicked, this, &QDialog::accept);
    l->addWidget(fermer);
    connect(new QShortcut(QKeySequence::HelpContents, this), &QShortcut::activated, this,
            guarded([] { ShowHelpContext(kAide); }));
}

// Flips one candidate, then derives the supplier's own selection: it is selected as long as at
// least one candidate is. The order matters, since the test has to see the new state. Deselecting
// the last of two candidates therefore deselects the supplier too.
void TfrmDetailRegroupement::Basculer(int ligne) {
    if (ligne < 0 || ligne >= fournisseur_.Destinataires().Count()) return;
    TDestinataire& c = fournisseur_.Destinataires().GetDestinataire(ligne);
    c.SetSelectionne(!c.Selectionne());
    grCandidats->item(ligne, 2)->setText(c.Selectionne() ? QStringLiteral("OUI") : QStringLiteral("NON"));
    fournisseur_.SetSelectionne(unCandidatChoisi(fournisseur_));
}

// Binds the wizard to its menu action; the form mode is ignored. The main menus are refreshed
// after the modal wizard returns, since a reception may have changed what they offer.
void RegisterPaymentReceptionWindows() {
    TMainForm::RegisterOpener(QStringLiteral("ActionReceptionPaiements"), [](const ActionDef& action, TFormMode) {
        TfrmModeleAssistant::ShowCreateModal<TfrmAssistRecepPaiements>(action.windowCaption);
        RafraichirMenusPrincipaux();
    });
}

}  // namespace qor::ledrin::payments
