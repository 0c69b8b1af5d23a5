// The cheque slips' window and its edition wizard. No SQL here.
#include "ledrin/receipts/slips/ui/slips_window.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "framework/establishments.h"
#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/report_heading.h"
#include "framework/tools.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/main_form.h"
#include "framework/ui/session.h"
#include "ledrin/receipts/slips/slip_report.h"
#include "ledrin/receipts/slips/ui/slip_settings_dialog.h"
#include "platform/db/statement.h"
#include "platform/report/ui/preview_dialog.h"

namespace qor::ledrin::slips {

namespace {

// The order must match TypesBordereau(): one index serves for the kind, its caption, its tab and
// its page in onglets_.
const QStringList& captionsOnglets() {
    static const QStringList c{QString::fromUtf8("Chèques postaux"), QString::fromUtf8("Chèques bancaires"),
                               QStringLiteral("Cartes bancaires"), QString::fromUtf8("Chèques bancaires Farpi")};
    return c;
}

// A tree node's payload: the establishment (or agency) and the run, none for the establishment
// node and "En attente".
struct DonneeNoeud : TreeNodeData {
    QString etablissementId;
    std::optional<QDateTime> edition;
};

// The code is taken from the first eight characters of each combo line, the length of an id such
// as 0750002B. Without a list of accessible establishments, the result is empty.
QStringList etablissementsUtilisateur() {
    QStringList r;
    if (EtablissementsAccessibles)
        for (const QString& l : EtablissementsAccessibles->LignesCombo()) r << l.left(8).trimmed();
    return r;
}

}  // namespace

TfrmVisuBordereaux::TfrmVisuBordereaux(QWidget* parent) : TfrmModeleVisuArbreAOnglet(parent) {
    setObjectName(QStringLiteral("frmVisuBordereaux"));
    dm_ = std::make_unique<TdmBordereaux>(*dmMain(), ContexteSession(), etablissementsUtilisateur());
    ActionEditer = new QAction(QStringLiteral("&Editer"), this);
    AppliquerConseil(ActionEditer, QStringLiteral("Editer|Editer les bordereaux"));
    ActionReEditer = new QAction(QString::fromUtf8("&Rééditer"), this);
    AppliquerConseil(ActionReEditer, QString::fromUtf8("Rééditer|Rééditer les bordereaux"));
    connect(ActionEditer, &QAction::triggered, this, guarded([this] { ActionEditerExecute(); }));
    connect(ActionReEditer, &QAction::triggered, this, guarded([this] { ActionReEditerExecute(); }));
    // The tree's pop-up holds them before Actualiser.
    tvMaitre->insertActions(ActionActualiser, {ActionEditer, ActionReEditer});
    modele_ = new QStandardItemModel(this);
    DBGrilleDetail->setModel(modele_);
    // One page per kind; the tree and the grid move to the page shown.
    onglets_.push_back(tsOnglet1);
    pcDocument->setTabText(0, captionsOnglets()[0]);
    // Starts at 1 because page 0 comes from the base form. Each added page needs a layout of its
    // own, since ongletChange puts the splitter into it.
    for (int i = 1; i < captionsOnglets().size(); ++i) {
        auto* page = new QWidget(pcDocument);
        auto* l = new QVBoxLayout(page);
        l->setContentsMargins(0, 0, 0, 0);
        pcDocument->addTab(page, captionsOnglets()[i]);
        onglets_.push_back(page);
    }
    const auto parametres = dm_->ChargerParametres();
    const bool farpi = dm_->IsSupportFarpi();
    // All tabs are hidden first, so a kind without a parameter row stays hidden. The tab signal is
    // connected further down, so hiding and showing here loads nothing.
    for (int i = 0; i < TypesBordereau().size(); ++i) pcDocument->setTabVisible(i, false);
    // The last row of a kind decides its tab.
    for (const auto& p : parametres) {
        const int i = static_cast<int>(TypesBordereau().indexOf(p.TypeBordereau));
        // A row of a kind that has no tab is passed over.
        if (i < 0) continue;
        // A tab needs both an account and a limit above 0; a limit of 0 hides it even with an
        // account. Farpi also needs the agency's flag.
        pcDocument->setTabVisible(i, p.CompteCgId > 0 && p.NbChequesMax > 0 &&
                                         (p.TypeBordereau != QLatin1String("FARPI") || farpi));
    }
    connect(pcDocument, &QTabWidget::currentChanged, this, guarded([this](int i) { ongletChange(i); }));
    // With no tab to show, the constructor ends here: no kind is chosen and no tree is loaded.
    if (TypesVisibles().isEmpty()) {
        MessageDlgQOR(dmMain()->GetMessageTexte(385), mtWarning, mbOKOnly, 0);
        SetFormMode(fmNone);
        return;
    }
    for (int i = 0; i < TypesBordereau().size(); ++i)
        if (pcDocument->isTabVisible(i)) {
            // setCurrentIndex emits nothing when the index is already current, so in that case the
            // page is loaded by a direct call. Otherwise the signal calls ongletChange, and
            // calling it here too would load the page twice.
            if (pcDocument->currentIndex() == i) ongletChange(i);
            else pcDocument->setCurrentIndex(i);
            break;
        }
}

TfrmVisuBordereaux::~TfrmVisuBordereaux() = default;

QList<QAction*> TfrmVisuBordereaux::ToolBarActions() const {
    QList<QAction*> a{ActionEditer, ActionReEditer};
    a << TfrmModeleVisuArbreAOnglet::ToolBarActions();
    return a;
}

// The kinds whose tab is shown, in tab order. The constructor uses an empty result to tell that
// nothing is set up.
QStringList TfrmVisuBordereaux::TypesVisibles() const {
    QStringList r;
    for (int i = 0; i < TypesBordereau().size(); ++i)
        if (pcDocument->isTabVisible(i)) r << TypesBordereau()[i];
    return r;
}

// An unknown kind or a hidden tab is ignored. The loading comes from the tab signal, so choosing
// the kind already shown does not reload it.
void TfrmVisuBordereaux::ChoisirType(const QString& type) {
    const int i = static_cast<int>(TypesBordereau().indexOf(type));
    if (i >= 0 && pcDocument->isTabVisible(i)) pcDocument->setCurrentIndex(i);
}

// Qt gives -1 when no tab is current, hence the range check.
void TfrmVisuBordereaux::ongletChange(int index) {
    if (index < 0 || index >= static_cast<int>(onglets_.size())) return;
    // There is one splitter for all kinds: adding it to this page's layout takes it out of the
    // page that held it. type_ must be set before RefreshData, which loads the tree for that kind.
    onglets_[static_cast<std::size_t>(index)]->layout()->addWidget(splitter());
    type_ = TypesBordereau()[index];
    lbTitreMaitre->setText(QStringLiteral("Bordereaux ") + captionsOnglets()[index]);
    RefreshData();
}

// Rebuilds the tree with the root at level 0, the establishments at level 1, and "En attente" and
// the runs at level 2; noeud and tvMaitreChange rely on these depths. The old items are gone
// afterwards and the root is selected, so a caller that wants to keep the selection takes its
// Noeud first and calls ChoisirNoeud after.
void TfrmVisuBordereaux::RefreshData() {
    ViderArbre();
    modele_->clear();
    auto* racine = new QTreeWidgetItem(tvMaitre, {QStringLiteral("Bordereaux")});
    for (const auto& n : dm_->ConstruireArbre(type_)) {
        auto* e = new QTreeWidgetItem(racine, {n.etablissementId});
        auto de = std::make_unique<DonneeNoeud>();
        de->etablissementId = n.etablissementId;
        SetNodeData(e, std::move(de));
        // Added for each establishment, even when nothing is waiting; the empty grid then leaves
        // the print action disabled.
        auto* attente = new QTreeWidgetItem(e, {QStringLiteral("En attente")});
        auto da = std::make_unique<DonneeNoeud>();
        da->etablissementId = n.etablissementId;
        SetNodeData(attente, std::move(da));
        for (const QDateTime& d : n.editions) {
            auto* r = new QTreeWidgetItem(e, {QString::fromUtf8("Edité le ") + TexteDateExercice(d.date())});
            auto dr = std::make_unique<DonneeNoeud>();
            dr->etablissementId = n.etablissementId;
            dr->edition = d;
            SetNodeData(r, std::move(dr));
        }
    }
    racine->setExpanded(true);
    tvMaitre->setCurrentItem(racine);
    tvMaitreChange(racine);
}

// Turns an item into its depth and payload, as values that remain usable after the tree is
// rebuilt.
TfrmVisuBordereaux::Noeud TfrmVisuBordereaux::noeud(QTreeWidgetItem* item) const {
    Noeud n;
    // Counts the ancestors: none for the root, two for a run. A null item also gives 0 and is
    // treated like the root.
    for (QTreeWidgetItem* p = item; p && p->parent(); p = p->parent()) ++n.niveau;
    if (auto* d = dynamic_cast<DonneeNoeud*>(item ? NodeData(item) : nullptr)) {
        n.etablissementId = d->etablissementId;
        n.edition = d->edition;
    }
    return n;
}

void TfrmVisuBordereaux::tvMaitreChange(QTreeWidgetItem* item) {
    // Both actions are turned off first, and only the level 2 branch turns one back on: print
    // again for a run, print for "En attente", each on condition that the grid has lines.
    ActionEditer->setEnabled(false);
    ActionReEditer->setEnabled(false);
    modele_->clear();
    const Noeud n = noeud(item);
    Currency total;
    if (n.niveau == 2) {
        const auto lignes = dm_->ChargerGrilleDetail(type_, n.etablissementId, n.edition, &total);
        // The bank and its town are shown for the two kinds of bank cheques. Headers and cells
        // test the same flag, so the columns stay aligned.
        const bool banque = type_ == QLatin1String("BANC") || type_ == QLatin1String("FARPI");
        QStringList titres;
        if (banque) titres << QStringLiteral("Banque") << QStringLiteral("Ville bancaire");
        titres << QStringLiteral("Montant") << QStringLiteral("Tireur");
        modele_->setHorizontalHeaderLabels(titres);
        for (const auto& l : lignes) {
            QList<QStandardItem*> r;
            if (banque) r << new QStandardItem(l.agence) << new QStandardItem(l.ville);
            auto* m = new QStandardItem(MontantToStr(l.montant));
            m->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            r << m << new QStandardItem(l.tireur);
            modele_->appendRow(r);
        }
        // mid(5) drops the five letters of "Edité" from the node's text, so "Edité le " and its
        // date become "Bordereaux édités le " and the date.
        lbTitreDetail->setText(n.edition ? QString::fromUtf8("Bordereaux édités") + item->text(0).mid(5)
                                         : QString::fromUtf8("Bordereaux en attente d'édition"));
        (n.edition ? ActionReEditer : ActionEditer)->setEnabled(!lignes.empty());
    } else if (n.niveau == 1) {
        // Every printed receipt of the establishment, newest run first.
        const auto lignes = dm_->ChargerGrilleEditees(type_, n.etablissementId, &total);
        const bool banque = type_ == QLatin1String("BANC") || type_ == QLatin1String("FARPI");
        QStringList titres{QString::fromUtf8("Date d'édition")};
        if (banque) titres << QStringLiteral("Banque") << QStringLiteral("Ville bancaire");
        titres << QStringLiteral("Montant") << QStringLiteral("Tireur");
        modele_->setHorizontalHeaderLabels(titres);
        for (const auto& l : lignes) {
            QList<QStandardItem*> r{new QStandardItem(TexteDateExercice(l.dateEdition.date()))};
            if (banque) r << new QStandardItem(l.agence) << new QStandardItem(l.ville);
            auto* m = new QStandardItem(MontantToStr(l.montant));
            m->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            r << m << new QStandardItem(l.tireur);
            modele_->appendRow(r);
        }
        lbTitreDetail->setText(QString::fromUtf8("Bordereaux édités par l'établissement ") + item->text(0));
    } else {
        // The runs of the kind with their totals.
        const auto totaux = dm_->TotauxEditions(type_, &total);
        modele_->setHorizontalHeaderLabels(
            {QStringLiteral("Etablissement"), QString::fromUtf8("Date d'édition"), QStringLiteral("Montant")});
        for (const auto& t : totaux) {
            auto* m = new QStandardItem(MontantToStr(t.montant));
            m->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            modele_->appendRow({new QStandardItem(t.etablissementId),
                                new QStandardItem(TexteDateExercice(t.dateEdition.date())), m});
        }
        // Clearing the model removed its columns, so the widths have to be given again after each
        // fill.
        if (!totaux.empty()) {
            DBGrilleDetail->setColumnWidth(0, 90);
            DBGrilleDetail->setColumnWidth(2, 140);
        }
        lbTitreDetail->setText(QString::fromUtf8("Bordereaux édités"));
    }
    // total was filled by whichever query ran above, so it matches the rows in the grid.
    lbValeurTotal->setText(MontantToStr(total));
}

// Selects a level 2 node and fills the grid. A null edition matches "En attente", a date matches
// the run of exactly that time. False when there is no such node, and the selection then stays as
// it was.
bool TfrmVisuBordereaux::ChoisirNoeud(const QString& etablissementId, const std::optional<QDateTime>& edition) {
    for (QTreeWidgetItemIterator it(tvMaitre); *it; ++it) {
        const Noeud n = noeud(*it);
        // The level has to be tested too: the establishment's own node has the same id and no
        // edition, and comes before "En attente" in the walk.
        if (n.niveau == 2 && n.etablissementId == etablissementId && n.edition == edition) {
            tvMaitre->setCurrentItem(*it);
            tvMaitreChange(*it);
            return true;
        }
    }
    return false;
}

// Gathers the heading, the deposit account and the lines of one run, then shows the preview. True
// only if the printing was completed; closing the preview without printing gives false.
bool TfrmVisuBordereaux::imprimer(const QString& etablissementId, const QDateTime& edition, bool premiere) {
    DonneesImpressionBordereaux d;
    d.type = type_;
    d.entete = TEntetePage::Lire(dmMain()->MyConnection(), etablissementId);
    // A heading without a valid work date takes that of the session.
    if (!d.entete.dateTravail.isValid()) d.entete.dateTravail = dm_->Session().dateTravail;
    // A first printing asks for the deposit account without naming a run, as the check in
    // ActionEditerExecute does; a reprint asks for the one that goes with the run's date.
    d.depot = dm_->RIBBordereau(type_, etablissementId, premiere ? std::nullopt : std::optional<QDateTime>(edition));
    // Anything but "N" turns SEPA on, an empty value included.
    d.sepa = db::ScalarString(dmMain()->MyConnection(), QStringLiteral("SELECT SEPA FROM CONSTANTES ORDER BY CONSTANTES_ID LIMIT 1"))
                 .trimmed() != QLatin1String("N");
    // The lines are found by the run's date, so for a first printing the EditionBordereaux must
    // exist before this call.
    d.lignes = dm_->LignesImpression(type_, etablissementId, edition);
    auto etat = CreerEtatBordereaux(d);
    bool imprime = false;
    connect(etat.get(), &report::Report::printingCompleted, this, [&imprime] { imprime = true; });
    report::ui::preview(*etat, this);
    return imprime;
}

// Opens a run on the waiting receipts and prints it. On success the run is kept in run_, still
// uncommitted, until TerminerEdition or AbandonnerEdition.
bool TfrmVisuBordereaux::EditerBordereaux() {
    run_.reset();  // "Editer" again discards the previous numbering
    const Noeud n = noeud(tvMaitre->currentItem());
    // Only "En attente" can be printed for the first time: it is the level 2 node without an
    // edition date.
    if (n.niveau != 2 || n.edition) return false;
    auto run = std::make_unique<EditionBordereaux>(*dm_, type_, n.etablissementId);
    if (!imprimer(n.etablissementId, run->DateEdition(), true)) return false;  // rolled back with `run`
    run_ = std::move(run);
    return true;
}

// Does nothing when no run is held. The run is released after Terminer returns, so if that throws,
// run_ still holds it for AbandonnerEdition to drop.
void TfrmVisuBordereaux::TerminerEdition() {
    if (!run_) return;
    run_->Terminer();
    run_.reset();
}

// Destroying a run that was not finished rolls its numbering back. With no run held this does
// nothing, so the wizard can call it at any point.
void TfrmVisuBordereaux::AbandonnerEdition() { run_.reset(); }

void TfrmVisuBordereaux::ActionEditerExecute() {
    if (FormMode() != fmReadWrite) {
        MessageDlgQOR(QString::fromUtf8("Votre profil ne vous permet pas d'éditer les bordereaux."), mtWarning, mbOKOnly, 0);
        return;
    }
    // Taken before the wizard opens, because RefreshData below destroys the tree's items.
    const Noeud n = noeud(tvMaitre->currentItem());
    // Without a deposit account for this kind, the wizard is not opened.
    if (!dm_->RIBBordereau(type_, n.etablissementId, std::nullopt)) {
        MessageDlgQOR(dmMain()->GetMessageTexte(371), mtWarning, mbOKOnly, 0);
        return;
    }
    {
        // The inner block destroys the wizard before the tree is read again. Its destructor drops
        // a run left unfinished, so RefreshData sees the receipts either committed or waiting
        // again.
        TfrmAssistEditBordereaux assistant(*this, this);
        assistant.setWindowTitle(QStringLiteral("Edition des bordereaux"));
        assistant.exec();
    }
    RefreshData();
    // Back to the establishment's "En attente" node, which now holds what is still to be printed.
    ChoisirNoeud(n.etablissementId, std::nullopt);
}

void TfrmVisuBordereaux::ActionReEditerExecute() {
    const Noeud n = noeud(tvMaitre->currentItem());
    if (n.niveau != 2 || !n.edition) return;
    // A reprint opens no run and has nothing to commit, so the result is not used.
    imprimer(n.etablissementId, *n.edition, false);
    RefreshData();
    ChoisirNoeud(n.etablissementId, n.edition);
}

void TfrmVisuBordereaux::ActionActualiserExecute() {
    const Noeud n = noeud(tvMaitre->currentItem());
    RefreshData();
    // From the root or an establishment, the refresh ends on the root. A run that no longer exists
    // is not found, and the root stays selected there too.
    if (n.niveau == 2) ChoisirNoeud(n.etablissementId, n.edition);
}

// ---- the wizard ----

TfrmAssistEditBordereaux::TfrmAssistEditBordereaux(TfrmVisuBordereaux& fenetre, QWidget* owner)
    : TfrmModeleAssistant(owner), fenetre_(fenetre) {
    setObjectName(QStringLiteral("frmAssistEditBordereaux"));
    SetHelpContext(10411);
    const QStringList textes{QString::fromUtf8("Cet assistant va vous guider pour éditer les bordereaux."),
                             QString::fromUtf8("Cliquez sur \"Editer\" pour éditer les bordereaux"),
                             QString::fromUtf8("Cliquez sur Terminer pour achever l'édition des bordereaux."),
                             QString::fromUtf8("L'édition des bordereaux est correctement effectuée.")};
    // The index of each text is its page number, which ChangementPage relies on: page 1 carries
    // the print button.
    for (int i = 0; i < textes.size(); ++i) {
        auto* page = new QWidget(pcReception);
        auto* l = new QVBoxLayout(page);
        l->addWidget(new QLabel(textes[i], page));
        if (i == 1) {
            btEditer = new QPushButton(QStringLiteral("Editer"), page);
            l->addWidget(btEditer);
        }
        l->addStretch();
        pcReception->addTab(page, QString());
    }
    connect(btEditer, &QPushButton::clicked, this, guarded([this] {
                // Turned off before printing because EditerBordereaux first discards the earlier
                // run. If the new printing is given up or throws, the button stays off and a
                // previous success cannot lead on to the last pages.
                btNext->setEnabled(false);
                btNext->setEnabled(fenetre_.EditerBordereaux());
            }));
    // Comes last, once the four pages and the print button exist.
    GoToPage(0);
}

// After TerminerEdition there is no run left and this changes nothing; after a cancel it rolls
// back the printed one. The window must therefore outlive the wizard.
TfrmAssistEditBordereaux::~TfrmAssistEditBordereaux() { fenetre_.AbandonnerEdition(); }

void TfrmAssistEditBordereaux::ChangementPage(int page) {
    // The four pages have consecutive help contexts: page 2 gives 10411 + 2 = 10413.
    if (page >= 0 && page < 4) SetHelpContext(10411 + page);
    if (page == 1) {
        // Coming back here discards a run printed but not committed.
        fenetre_.AbandonnerEdition();
        // The button comes back on when a printing succeeds, so page 2 is reached with a run in
        // hand.
        btNext->setEnabled(false);
    }
}

// The commit happens here and not when the slips are printed: until then, leaving the wizard
// undoes the numbering.
void TfrmAssistEditBordereaux::Executer() { fenetre_.TerminerEdition(); }

// Ties the menu actions to their windows. The parameters' action is registered only if it has no
// opener yet, so one registered earlier is kept.
void RegisterSlipWindows() {
    TMainForm::RegisterOpener(QStringLiteral("ActionEncBordereaux"), [](const ActionDef& action, TFormMode mode) {
        TfrmModeleVisuArbreAOnglet::ShowCreate<TfrmVisuBordereaux>(action.windowCaption, mode);
        // The window is looked up again after ShowCreate and may not be found, hence the test.
        if (auto* w = FindChildWindow<TfrmVisuBordereaux>()) w->SetHelpContext(10410);
    });
    // Until the agency's parameters have their whole dialog, its action opens the slips' part of it.
    if (!TMainForm::HasOpener(QStringLiteral("ActionParamAgenceComptable")))
        TMainForm::RegisterOpener(QStringLiteral("ActionParamAgenceComptable"), [](const ActionDef&, TFormMode mode) {
            // Any mode other than read-write opens the parameters read-only.
            TfrmParamBordereaux d(*dmMain(), ContexteSession(), mode != fmReadWrite, TMainForm::Instance());
            d.exec();
        });
}

}  // namespace qor::ledrin::slips
