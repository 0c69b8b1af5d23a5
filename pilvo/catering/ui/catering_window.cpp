/*
 * Builds and runs the modal entry dialog on a TdmSRH of its own, loaded in the constructor and
 * written back only by btOKClick(). User actions, from menu, double click or Enter, follow one
 * path: MettreAJourMenus() works out what is allowed, the handler tests the action's enabled
 * state, a detail dialog works on the module, then AfficherTotaux() recalculates and resets the
 * models. TableCourante() and LigneCourante() say which line a command acts on, from the current
 * tab and, among the expenses, from depenses_. Leaving without saving goes through reject(), which
 * asks for confirmation in entry mode.
 */
#include "pilvo/catering/ui/catering_window.h"

#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QVBoxLayout>

#include "framework/globals.h"
#include "framework/message_dialog.h"
#include "framework/ui/dialog_runner.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/session.h"
#include "framework/ui/standard_buttons.h"
#include "pilvo/catering/ui/catering_dialogs.h"
#include "pilvo/catering/ui/catering_models.h"
#include "platform/text/formats.h"

namespace qor::pilvo::catering {

namespace {

// The literals in this file hold accented letters in UTF-8, so they must be decoded as such.
QString q(const char* t) { return QString::fromUtf8(t); }

// Whole-row single selection lets the current index stand for one line. In-place editing is off,
// so values change only through the detail dialogs and a double click stays free to open them. The
// custom menu policy is what makes the grid emit customContextMenuRequested.
QTableView* nouvelleGrille(QWidget* parent, QAbstractItemModel* m) {
    auto* g = new QTableView(parent);
    g->setModel(m);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->verticalHeader()->hide();
    g->setContextMenuPolicy(Qt::CustomContextMenu);
    return g;
}

QLineEdit* total(QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setReadOnly(true);
    e->setAlignment(Qt::AlignRight);
    return e;
}

// The layouts take the grid and the total field over as children of the new widget, so the parent
// they were created with no longer matters.
QWidget* avecTotal(QWidget* parent, QTableView* grille, QLineEdit* edit, const QString& libelle = q("Montant total")) {
    auto* w = new QWidget(parent);
    auto* v = new QVBoxLayout(w);
    v->addWidget(grille);
    auto* h = new QHBoxLayout;
    h->addStretch();
    h->addWidget(new QLabel(libelle, w));
    h->addWidget(edit);
    v->addLayout(h);
    return w;
}

}  // namespace

TfrmSaisieSRH::TfrmSaisieSRH(TdmMain& dm, const SessionContext& session, QWidget* parent)
    : QDialog(parent), dm_(std::make_unique<TdmSRH>(dm, session)) {
    setObjectName(QStringLiteral("frmSaisieSRH"));
    setWindowTitle(q("Saisie du SRH"));
    // The tables are loaded before any model or grid exists, because a view queries its model as
    // soon as it is attached.
    dm_->Charger();
    mRecRat_ = new TModeleLignes(*dm_, TTable::RecRat, this);
    mRecAut_ = new TModeleLignes(*dm_, TTable::RecAut, this);
    mDepChg_ = new TModeleLignes(*dm_, TTable::DepChg, this);
    mDepAut_ = new TModeleLignes(*dm_, TTable::DepAut, this);
    mRecap_ = new TModeleRecap(*dm_, this);
    gridRecRat = nouvelleGrille(this, mRecRat_);
    gridRecAut = nouvelleGrille(this, mRecAut_);
    gridDepChg = nouvelleGrille(this, mDepChg_);
    gridDepAut = nouvelleGrille(this, mDepAut_);
    gridRecap = nouvelleGrille(this, mRecap_);
    // TModeleRecap supplies no titles, so the header is hidden and two labels above the grid name
    // its halves. The summary has no line to act on, hence no popup menu.
    gridRecap->horizontalHeader()->hide();
    gridRecap->setContextMenuPolicy(Qt::NoContextMenu);
    edTotRecRat = total(this);
    edTotRecAut = total(this);
    edTotDepChg = total(this);
    edTotDepAut = total(this);
    edNbRepas = total(this);
    edPrixMoy = total(this);
    // Column widths of the grids.
    gridRecRat->setColumnWidth(0, 50);
    gridRecRat->setColumnWidth(2, 55);
    gridRecRat->setColumnWidth(3, 25);
    gridRecRat->setColumnWidth(4, 65);
    gridRecRat->setColumnWidth(5, 50);
    gridRecRat->setColumnWidth(6, session.codeMetropole == QLatin1Char('M') ? 75 : 120);
    gridRecRat->setColumnWidth(7, 60);
    gridRecRat->setColumnWidth(8, 85);
    gridRecAut->setColumnWidth(2, 120);
    gridRecAut->setColumnWidth(3, 60);
    gridRecAut->setColumnWidth(4, 85);
    gridDepChg->setColumnWidth(1, 120);
    gridDepAut->setColumnWidth(1, 120);

    // The order of the addTab calls is a contract: 0 rationnaire revenues, 1 other revenues, 2
    // expenses, 3 summary. TableCourante(), MettreAJourMenus(), tabsSRHChange(), btOKClick() and
    // the handlers compare against these numbers, so a tab inserted or moved here means changing
    // them all.
    tabsSRH = new QTabWidget(this);
    tabsSRH->addTab(avecTotal(tabsSRH, gridRecRat, edTotRecRat), q("Recettes rationnaires"));
    tabsSRH->addTab(avecTotal(tabsSRH, gridRecAut, edTotRecAut), q("Autres recettes"));
    auto* dep = new QWidget(tabsSRH);
    auto* dh = new QHBoxLayout(dep);
    auto* gChg = new QGroupBox(q("Charges de fonctionnement"), dep);
    (new QVBoxLayout(gChg))->addWidget(avecTotal(gChg, gridDepChg, edTotDepChg));
    auto* gAut = new QGroupBox(q("Autres dépenses"), dep);
    (new QVBoxLayout(gAut))->addWidget(avecTotal(gAut, gridDepAut, edTotDepAut));
    dh->addWidget(gChg);
    dh->addWidget(gAut);
    tabsSRH->addTab(dep, q("Dépenses"));
    auto* recap = new QWidget(tabsSRH);
    auto* rv = new QVBoxLayout(recap);
    auto* titres = new QHBoxLayout;
    titres->addWidget(new QLabel(q("Recettes"), recap));
    titres->addWidget(new QLabel(q("Dépenses"), recap));
    rv->addLayout(titres);
    rv->addWidget(gridRecap);
    auto* rh = new QHBoxLayout;
    rh->addWidget(new QLabel(q("Nombre total de repas"), recap));
    rh->addWidget(edNbRepas);
    lbPrixMoy = new QLabel(q("Coût unitaire moyen restauration/hébergement"), recap);
    rh->addWidget(lbPrixMoy);
    rh->addWidget(edPrixMoy);
    rv->addLayout(rh);
    tabsSRH->addTab(recap, q("Récapitulatif"));

    mAdd = new QAction(q("&Ajouter"), this);
    mAdd->setShortcut(QKeySequence(Qt::Key_Insert));
    mModify = new QAction(q("&Modifier"), this);
    mRepartir = new QAction(q("R&épartir"), this);
    mSupp = new QAction(q("&Supprimer"), this);
    mSupp->setShortcut(QKeySequence(Qt::Key_Delete));
    mView = new QAction(q("&Visualiser"), this);
    connect(mAdd, &QAction::triggered, this, guarded([this] { mAddClick(); }));
    connect(mModify, &QAction::triggered, this, guarded([this] { mModifyClick(); }));
    // Distributing and modifying share one handler; the two actions differ in their wording and in
    // the tabs where they are visible.
    connect(mRepartir, &QAction::triggered, this, guarded([this] { mModifyClick(); }));
    connect(mSupp, &QAction::triggered, this, guarded([this] { mSuppClick(); }));
    connect(mView, &QAction::triggered, this, guarded([this] { mViewClick(); }));
    for (QTableView* g : {gridRecRat, gridRecAut, gridDepChg, gridDepAut}) {
        connect(g, &QTableView::customContextMenuRequested, this, guarded([this, g](const QPoint& p) { menu(p, g); }));
        connect(g, &QTableView::doubleClicked, this, guarded([this] {
                    // The action states are brought up to date before being tested, so a double
                    // click does nothing where the menu entry would be disabled, as in read-only
                    // mode.
                    MettreAJourMenus();
                    if (tabsSRH->currentIndex() == 2 ? mRepartir->isEnabled() : mModify->isEnabled()) mModifyClick();
                }));
        // This must come after setModel(), which gives the view a new selection model; a
        // connection made earlier would listen to the old one.
        connect(g->selectionModel(), &QItemSelectionModel::currentRowChanged, this, guarded([this] { MettreAJourMenus(); }));
    }
    // The expense tab holds two grids, so the tab index alone cannot tell which one is meant. The
    // press arrives before the double click, so depenses_ is already right when the handler runs.
    connect(gridDepChg, &QTableView::pressed, this, [this] { ChoisirTableDepenses(TTable::DepChg); });
    connect(gridDepAut, &QTableView::pressed, this, [this] { ChoisirTableDepenses(TTable::DepAut); });
    // Connected once all tabs and actions exist: adding the first tab already emits
    // currentChanged, and the handler uses the actions.
    connect(tabsSRH, &QTabWidget::currentChanged, this, guarded([this](int i) { tabsSRHChange(i); }));

    btOK = BoutonGere<TBoutonOK>(this);
    btOK->setText(q("Enregistrer et Fermer"));
    btCancel = BoutonGere<TBoutonAnnuler>(this);
    connect(btOK, &QPushButton::clicked, this, guarded([this] { btOKClick(); }));
    // Cancel goes through the overridden reject(), so the button, Escape and the window's close
    // box meet the same question.
    connect(btCancel, &QPushButton::clicked, this, guarded([this] { reject(); }));
    auto* pied = new QHBoxLayout;
    pied->addStretch();
    pied->addWidget(btOK);
    pied->addWidget(btCancel);
    pied->addWidget(new TBoutonAide(this));
    auto* v = new QVBoxLayout(this);
    v->addWidget(tabsSRH);
    v->addLayout(pied);
    resize(800, 540);
    // One detail dialog serves both expense tables for the window's whole life; the table is
    // passed at each Afficher() call. The two calls that follow need every widget and action above
    // to exist.
    detailDep_ = new TfrmDetailDep(*dm_, this);
    AfficherTotaux();
    MettreAJourMenus();
}

TfrmSaisieSRH::~TfrmSaisieSRH() = default;

// Does nothing without a main data module. The window starts in entry mode, so SetLectureSeule()
// must be called before the dialog is shown. The window and its TdmSRH are destroyed on return,
// and entries not saved go with them.
void TfrmSaisieSRH::Executer(TFormMode niveau, QWidget* parent) {
    if (niveau == fmNone || !dmMain()) return;
    TfrmSaisieSRH f(*dmMain(), ContexteSession(), parent);
    f.SetLectureSeule(niveau);
    ExecuterDialogue(f);
}

void TfrmSaisieSRH::SetLectureSeule(TFormMode niveau) {
    lectureSeule_ = niveau != fmReadWrite;
    btOK->setVisible(!lectureSeule_);
    btCancel->setText(lectureSeule_ ? q("Fermer") : q("Annuler"));
    MettreAJourMenus();
}

QTableView* TfrmSaisieSRH::grille(TTable t) const {
    switch (t) {
        case TTable::RecRat: return gridRecRat;
        case TTable::RecAut: return gridRecAut;
        case TTable::DepChg: return gridDepChg;
        case TTable::DepAut: return gridDepAut;
    }
    // Reached only for a value outside the four enumerators.
    return gridRecRat;
}

TModeleLignes* TfrmSaisieSRH::modele(TTable t) const {
    switch (t) {
        case TTable::RecRat: return mRecRat_;
        case TTable::RecAut: return mRecAut_;
        case TTable::DepChg: return mDepChg_;
        case TTable::DepAut: return mDepAut_;
    }
    return mRecRat_;
}

// Tabs 2 and 3 both give depenses_, which is DepChg until another expense grid is chosen, so the
// result names a real table on every tab.
TTable TfrmSaisieSRH::TableCourante() const {
    switch (tabsSRH->currentIndex()) {
        case 0: return TTable::RecRat;
        case 1: return TTable::RecAut;
        default: return depenses_;
    }
}

void TfrmSaisieSRH::ChoisirTableDepenses(TTable t) {
    depenses_ = t;
    MettreAJourMenus();
}

// Gives the current row, row 0 when the grid has lines but none is current, and -1 when it is
// empty. The fallback matters after a model reset, which clears the current index: with 5 lines
// and row 3 current the result is 3, and just after a refresh it is 0.
int TfrmSaisieSRH::LigneCourante() const {
    const QModelIndex i = grille(TableCourante())->currentIndex();
    if (i.isValid()) return i.row();
    return dm_->NombreLignes(TableCourante()) > 0 ? 0 : -1;
}

// The single place where rights, tab and table contents decide what is allowed; the handlers only
// test the resulting enabled state, so call this first. For example, in entry mode on the expense
// tab with 3 lines in DepChg, Répartir and Visualiser are enabled, while Ajouter and Supprimer are
// not, because charge lines can be neither added nor removed here.
void TfrmSaisieSRH::MettreAJourMenus() {
    const int onglet = tabsSRH->currentIndex();
    const TTable t = TableCourante();
    const bool vide = dm_->NombreLignes(t) == 0;
    const bool charges = onglet == 2 && t == TTable::DepChg;
    mAdd->setEnabled(!charges && !lectureSeule_ && onglet <= 2);
    mModify->setVisible(onglet <= 1);
    mModify->setEnabled(!vide && !lectureSeule_);
    mRepartir->setVisible(onglet == 2);
    mRepartir->setEnabled(!vide && !lectureSeule_);
    // The order of the tests matters: PeutSupprimer() is asked last, once the table is known to
    // have lines, so LigneCourante() cannot be -1 there.
    mSupp->setEnabled(!charges && !vide && !lectureSeule_ && dm_->PeutSupprimer(t, LigneCourante()));
    mView->setEnabled(!vide && onglet <= 2);
}

void TfrmSaisieSRH::menu(const QPoint& p, QTableView* g) {
    // The table is chosen before the states are computed, since both expense grids share the same
    // actions and charges follow other rules.
    if (g == gridDepChg) ChoisirTableDepenses(TTable::DepChg);
    if (g == gridDepAut) ChoisirTableDepenses(TTable::DepAut);
    MettreAJourMenus();
    QMenu m(this);
    m.addAction(mAdd);
    if (mModify->isVisible()) m.addAction(mModify);
    if (mRepartir->isVisible()) m.addAction(mRepartir);
    m.addAction(mSupp);
    m.addAction(mView);
    // For a scrolling view the requested position is relative to the viewport, not to the grid's
    // outer frame, so the viewport must do the conversion.
    m.exec(g->viewport()->mapToGlobal(p));
}

void TfrmSaisieSRH::rafraichir() {
    for (TModeleLignes* m : {mRecRat_, mRecAut_, mDepChg_, mDepAut_}) m->Rafraichir();
    mRecap_->Rafraichir();
}

// Recalculates before resetting the models, so that the grids, the summary and the total fields
// all show the same state. The reset drops the current rows silently, which is why callers that
// edit lines call MettreAJourMenus() afterwards.
void TfrmSaisieSRH::AfficherTotaux() {
    const TTotaux& t = dm_->Recalculer();
    const int n = dm_->Decimales();
    rafraichir();
    edTotRecRat->setText(formatAmount(t.R, n));
    edTotRecAut->setText(formatAmount(t.CN + t.HCN, n));
    edTotDepChg->setText(formatAmount(t.C, n));
    edTotDepAut->setText(formatAmount(t.E, n));
    edNbRepas->setText(QString::number(t.M));
    edPrixMoy->setText(formatAmount(t.P, n));
    edPrixMoy->setVisible(dm_->CalculCoutMoyen());
    lbPrixMoy->setVisible(dm_->CalculCoutMoyen());
}

void TfrmSaisieSRH::tabsSRHChange(int onglet) {
    // Leaving the expenses for another tab with a charge not wholly distributed.
    if (ongletPrecedent_ == 2 && onglet != 2 && dm_->ImputationsIncompletes())
        MessageDlgQOR(q("La saisie  des domaines et activités pour les dépenses \"Charges de fonctionnement\" n'a pas été "
                        "effectuée ou est incomplète."),
                      mtWarning, mbOKOnly, 0);
    ongletPrecedent_ = onglet;
    if (onglet == 2) {
        // Runs at each arrival on the expense tab, and the models are reset after it because it
        // may have altered the tables.
        dm_->MettreAZeroImputations();
        rafraichir();
    }
    MettreAJourMenus();
}

void TfrmSaisieSRH::mAddClick() {
    MettreAJourMenus();
    if (!mAdd->isEnabled()) return;
    const TTable t = TableCourante();
    // The number passed to the detail dialogs is the operation: 0 adds, 1 modifies, 2 views.
    // Adding has no line yet, hence -1. No result is examined, so the totals are recalculated even
    // if the user gave up.
    if (t == TTable::RecRat) OuvrirRecetteRationnaire(*dm_, 0, -1, this);
    else if (t == TTable::RecAut) OuvrirAutreRecette(*dm_, 0, -1, this);
    else detailDep_->Afficher(t, 0, -1);
    AfficherTotaux();
    MettreAJourMenus();
}

void TfrmSaisieSRH::mModifyClick() {
    MettreAJourMenus();
    // The expense tab depends on mRepartir and the revenue tabs on mModify, matching the action
    // visible there.
    if (!(tabsSRH->currentIndex() == 2 ? mRepartir->isEnabled() : mModify->isEnabled())) return;
    const TTable t = TableCourante();
    const int l = LigneCourante();
    if (l < 0) return;
    if (t == TTable::RecRat) OuvrirRecetteRationnaire(*dm_, 1, l, this);
    else if (t == TTable::RecAut) OuvrirAutreRecette(*dm_, 1, l, this);
    else detailDep_->Afficher(t, 1, l);
    AfficherTotaux();
    MettreAJourMenus();
}

// Viewing recalculates nothing afterwards, so the grids are not reset and keep their current line.
void TfrmSaisieSRH::mViewClick() {
    MettreAJourMenus();
    if (!mView->isEnabled()) return;
    const TTable t = TableCourante();
    const int l = LigneCourante();
    if (l < 0) return;
    if (t == TTable::RecRat) OuvrirRecetteRationnaire(*dm_, 2, l, this);
    else if (t == TTable::RecAut) OuvrirAutreRecette(*dm_, 2, l, this);
    else detailDep_->Afficher(t, 2, l);
}

void TfrmSaisieSRH::mSuppClick() {
    MettreAJourMenus();
    if (!mSupp->isEnabled()) return;
    const TTable t = TableCourante();
    const QString question = t == TTable::RecRat || t == TTable::RecAut ? q("Voulez-vous supprimer cette recette ?")
                                                                          : q("Voulez-vous supprimer cette dépense ?");
    // Any answer but Yes, closing the question included, leaves the line in place.
    if (MessageDlgQOR(question, mtConfirmation, mbYesNo, 0) != mrYes) return;
    dm_->SupprimerLigne(t, LigneCourante());
    AfficherTotaux();
    MettreAJourMenus();
}

void TfrmSaisieSRH::btOKClick() {
    // The handler is public, so it tests again what the button shows: hidden in read-only mode,
    // disabled after a concurrent save.
    if (lectureSeule_ || !btOK->isEnabled()) return;
    enregistrement_ = true;
    const TTotaux& t = dm_->Recalculer();
    AfficherTotaux();
    // The one check that cannot be waived: with E = 120 and HCN = 100 the save stops here,
    // whatever the user would answer to the later questions.
    if (t.E != t.HCN) {
        MessageDlgQOR(q("Le montant total des dépenses autres doit être égal au montant total des recettes non liées au "
                        "Crédit Nourriture. \r\nVous devez corriger votre saisie. "),
                      mtWarning, mbOKOnly, 0);
        enregistrement_ = false;
        return;
    }
    // The next two checks only ask. Both questions are put even if the first was answered Yes, so
    // the user hears of both problems at once; a single Yes keeps the window open, and No to each
    // lets the save go on. A value of exactly 0 for F raises no question.
    bool resterOuvert = false;
    if (t.F < Currency() &&
        MessageDlgQOR(q("Le crédit nourriture est négatif. \r\nVoulez-vous corriger votre saisie ?"), mtConfirmation, mbYesNo,
                      0) == mrYes)
        resterOuvert = true;
    if (dm_->ImputationsIncompletes() &&
        MessageDlgQOR(q("La saisie  des domaines et activités pour les dépenses \"Charges de fonctionnement\" n'a pas été "
                        "effectuée ou est incomplète.\r\nVoulez-vous corriger votre saisie ?"),
                      mtConfirmation, mbYesNo, 0) == mrYes) {
        resterOuvert = true;
        // Brings the user to the expense tab, where charges are distributed; if another tab was
        // current, tabsSRHChange() runs through the signal.
        tabsSRH->setCurrentIndex(2);
    }
    if (resterOuvert) {
        enregistrement_ = false;
        return;
    }
    QString message;
    const TResultatSauvegarde r = dm_->Enregistrer(message);
    enregistrement_ = false;
    if (r == TResultatSauvegarde::Enregistre) {
        // Closes through the base class, so the question about losing entries is not asked.
        QDialog::accept();
        return;
    }
    // The window stays open with every entry; after another user's save this one may not overwrite it.
    if (r == TResultatSauvegarde::Concurrence) {
        MessageDlgQOR(message, mtWarning, mbOKOnly, 0);
        btOK->setEnabled(false);
    } else {
        MessageDlgQOR(message, mtError, mbOKOnly, 0);
    }
}

void TfrmSaisieSRH::keyPressEvent(QKeyEvent* e) {
    const bool entree = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    QWidget* focus = focusWidget();
    // The summary grid is left out because it has no line to modify. Other keys, and Enter
    // elsewhere, keep QDialog's handling, including Escape, which leads to reject().
    const bool surGrille = focus == gridRecRat || focus == gridRecAut || focus == gridDepChg || focus == gridDepAut;
    if (!entree || !surGrille) {
        QDialog::keyPressEvent(e);
        return;
    }
    // Marks the key as handled even when the action turns out to be disabled, so Enter on a grid
    // does nothing in that case.
    e->accept();
    RunGuarded([this] {
        MettreAJourMenus();
        if (tabsSRH->currentIndex() == 2 ? mRepartir->isEnabled() : mModify->isEnabled()) mModifyClick();
    });
}

// Asks whether or not anything was changed, since no record of modifications is consulted.
bool TfrmSaisieSRH::ConfirmerAbandon() {
    if (lectureSeule_) return true;
    return MessageDlgQOR(q("Attention, vous allez perdre tout ce que vous venez de saisir.\r\nVoulez-vous vraiment abandonner "
                           "votre saisie ?"),
                         mtConfirmation, mbYesNo, 0) == mrYes;
}

void TfrmSaisieSRH::reject() {
    // The question runs its own event loop, so another close request can arrive while it is open;
    // the flag drops it instead of stacking a second question. It is cleared before the answer is
    // used, so a refused close can be tried again.
    if (fermeture_) return;
    fermeture_ = true;
    const bool ok = ConfirmerAbandon();
    fermeture_ = false;
    if (!ok) {
        if (tabsSRH->currentIndex() == 2) tabsSRH->setFocus();
        return;
    }
    QDialog::reject();
}

}  // namespace qor::pilvo::catering
