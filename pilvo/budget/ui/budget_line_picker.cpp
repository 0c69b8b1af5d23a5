/*
 * Builds the picker's widgets by hand-computed geometry and turns combo, list and button signals
 * into virtual handlers that the database heir overrides. Saisir lends the rows and the header to
 * the entry window, runs it modally, then takes them back. In the heir, data goes from choix_ into
 * lignes_ and the combos, a choice goes back through ComboChange into choix_, and the host hears
 * of it through OnStateChange. The host calls Charger first and fills the services itself; lower
 * rows follow through suivreCascade or the host's own calls.
 */
#include "pilvo/budget/ui/budget_line_picker.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>

#include "framework/ui/child_window_host.h"
#include "framework/tools.h"
#include "framework/ui/dialog_runner.h"
#include "framework/ui/guarded_handler.h"

namespace qor::pilvo::budget {

namespace {

// Row i starts at 35 + 30 * i, so the four rows sit at y = 35, 65, 95 and 125. MinHeight, placer
// and Saisir share these values and have to stay in step.
constexpr int kHauteurLigne = 30;
constexpr int kHautPremiereLigne = 35;
// Indexed by row number, in the same order as NiveauImputation, because row indexes are cast to
// that enum further down. The text is UTF-8, hence fromUtf8 where the rows are built.
const char* const kLibelles[4] = {"Service", "Domaine", "Activité", "Compte"};

}  // namespace

// ---- rows panel ----

TRCBCPanelImputation::TRCBCPanelImputation(QWidget* parent) : QGroupBox(QStringLiteral("Imputation"), parent) {
    for (int i = 0; i < 4; ++i) lignes_[i] = new TPanelComboDispo(QString::fromUtf8(kLibelles[i]), i + 1, this);
    cadre_ = new QFrame(this);
    cadre_->setFrameShape(QFrame::Box);
    cadre_->setFrameShadow(QFrame::Sunken);
    caption_ = new QLabel(QStringLiteral("Disponible"), this);
    QFont gras = caption_->font();
    gras.setBold(true);
    caption_->setFont(gras);
    caption_->setAlignment(Qt::AlignCenter);
    placer();
}

// Visibility alone would leave the panel's height unchanged; MinHeight reads showCompte_, and
// Saisir sizes the window from it.
void TRCBCPanelImputation::SetShowCompte(bool show) {
    showCompte_ = show;
    lignes_[3]->setVisible(show);
    placer();
}

void TRCBCPanelImputation::SetDispoCompte(bool dispo) {
    dispoCompte_ = dispo;
    lignes_[3]->SetShowDispo(dispo);
    placer();
}

// Three rows are always counted and the account row is added when shown: 35 + 90 = 125 without it,
// 155 when it carries an amount, 165 when it does not, since placer makes that last form 40 high
// instead of 30.
int TRCBCPanelImputation::MinHeight() const {
    return kHautPremiereLigne + 3 * kHauteurLigne + (showCompte_ ? (dispoCompte_ ? 30 : 40) : 0);
}

void TRCBCPanelImputation::resizeEvent(QResizeEvent* event) {
    QGroupBox::resizeEvent(event);
    placer();
}

void TRCBCPanelImputation::placer() {
    for (int i = 0; i < 4; ++i) {
        const int h = i == 3 && !dispoCompte_ ? 40 : kHauteurLigne;
        // The floor of 10 keeps the width positive while the panel is still narrower than its
        // margins. The x offset of 2 is added again in Saisir to line the amount up with the
        // combos.
        lignes_[i]->setGeometry(2, kHautPremiereLigne + i * kHauteurLigne, std::max(10, width() - 4), h);
    }
    cadre_->setGeometry(width() - 159, 5, 159, kHautPremiereLigne - 5);
    // Centres a 20-high label in the 30-high frame: 5 + (35 - 5 - 20) / 2 gives y = 10. The label
    // is inset by 2 on either side of the 159-wide frame.
    caption_->setGeometry(width() - 157, 5 + (kHautPremiereLigne - 5 - 20) / 2, 155, 20);
}

// ---- list of budget lines ----

TRCBCGrilleImputations::TRCBCGrilleImputations(QWidget* parent) : QWidget(parent) {
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    liste_ = new QTreeWidget(this);
    liste_->setRootIsDecorated(false);
    liste_->setAlternatingRowColors(false);
    liste_->setSelectionBehavior(QAbstractItemView::SelectRows);
    liste_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    liste_->setStyleSheet(QStringLiteral("QTreeView::item { border-right: 1px solid #d0d0d0; border-bottom: 1px solid #d0d0d0; }"));
    l->addWidget(liste_);
    colonnes();
}

// A real change rebuilds the columns and so empties the list; the caller refills it. The early
// return keeps the rows when nothing changes.
void TRCBCGrilleImputations::SetAvecCompte(bool avec) {
    if (avec == avecCompte_) return;
    avecCompte_ = avec;
    colonnes();
}

void TRCBCGrilleImputations::SetDispoCaption(const QString& caption) {
    dispoCaption_ = caption;
    // The available amount is the last column with or without the account, so its index is taken
    // from the column count: 4 of five columns, 5 of six.
    liste_->headerItem()->setText(liste_->columnCount() - 1, caption);
}

// Rebuilds the header from avecCompte_ and dispoCaption_. RemplirGrille writes its cells in this
// same order, so a column added here must be added there too. The rows are cleared first because
// their cells were laid out for the former columns.
void TRCBCGrilleImputations::colonnes() {
    QStringList titres{QStringLiteral("Service"), QStringLiteral("Domaine"), QStringLiteral("Activité")};
    QList<int> largeurs{90, 90, 110};
    if (avecCompte_) {
        titres << QStringLiteral("Compte");
        largeurs << 120;
    }
    titres << QStringLiteral("Budget") << dispoCaption_;
    largeurs << 100 << 100;
    liste_->clear();
    liste_->setColumnCount(static_cast<int>(titres.size()));
    liste_->setHeaderLabels(titres);
    for (int i = 0; i < largeurs.size(); ++i) {
        liste_->setColumnWidth(i, largeurs[i]);
        if (i >= titres.size() - 2) liste_->headerItem()->setTextAlignment(i, Qt::AlignRight | Qt::AlignVCenter);
    }
}

// ---- entry window ----

TRCBCWinImputation::TRCBCWinImputation(TRCBCImputations& picker, int largeur) : QDialog(nullptr), picker_(picker) {
    setModal(true);
    resize(largeur, 300);
    boutons_ = new QWidget(this);
    bascule_ = new QToolButton(this);
    bascule_->setText(QStringLiteral("Lignes budgétaires"));
    bascule_->setToolTip(QStringLiteral("Choisir une ligne dans la liste des lignes budgétaires"));
    bascule_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bascule_->setArrowType(Qt::RightArrow);
    bascule_->setCheckable(true);
    bascule_->setAutoRaise(true);
    bascule_->setFocusPolicy(Qt::NoFocus);
    // Stays hidden until Saisir shows it, and then only when the list of budget lines is in use.
    bascule_->hide();
    ligneMontant_ = new QFrame(this);
    libelleMontant_ = new QLabel(QStringLiteral("Montant"), ligneMontant_);
    montant_ = new TNombreCurrency(ligneMontant_);
    montant_->SetValue(Currency());
    ok_ = BoutonGere<TBoutonOK>(boutons_);
    appliquer_ = new TBoutonAppliquer(boutons_);
    suivant_ = new TBoutonSuivant(boutons_);
    annuler_ = new TBoutonAnnuler(boutons_);
    fermer_ = new TBoutonFermer(boutons_);
    aide_ = new TBoutonAide(boutons_);
    for (TBoutonStandard* b : {ok_, appliquer_, suivant_})
        connect(b, &QPushButton::clicked, this, guarded([this, b] { picker_.BoutonClick(b); }));
    connect(aide_, &QPushButton::clicked, this, guarded([this] { picker_.AideClick(); }));
    PlacerBoutons();
}

void TRCBCWinImputation::PlacerBoutons() {
    const int h = 41;
    boutons_->setGeometry(0, height() - h, width(), h);
    // Slots are 85 wide and counted from the right edge. Annuler and Fermer share slot 2,
    // Appliquer and Suivant share slot 4, so the host has to hide one of each pair through
    // SetVisibiliteBoutons. In a 620-wide window slot 1 starts at x = 535 and slot 4 at 280.
    const std::pair<TBoutonStandard*, int> places[] = {{aide_, 1}, {annuler_, 2}, {fermer_, 2},
                                                       {ok_, 3},   {appliquer_, 4}, {suivant_, 4}};
    for (const auto& [b, p] : places) b->setGeometry(width() - p * 85, (h - 25) / 2, 80, 25);
}

void TRCBCWinImputation::ChoisirBoutonParDefaut() {
    // Tests isHidden rather than isVisible because hosts set the buttons up before the window
    // opens, when isVisible is false for each of them.
    const bool appliquer = !appliquer_->isHidden() && appliquer_->isEnabled();
    appliquer_->setDefault(appliquer);
    ok_->setDefault(!appliquer);
}

// Focus asked for before the window was on screen is given here, once its widgets can take it.
void TRCBCWinImputation::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    picker_.fenetreVisible();
}

void TRCBCWinImputation::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    PlacerBoutons();
}

// F1 is consumed here and runs the same handler as the Aide button; other keys, Escape and Enter
// among them, keep the QDialog behaviour. The guarded wrapper is called on the spot, so the key
// goes through the same wrapper as the clicks.
void TRCBCWinImputation::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        guarded([this] { picker_.AideClick(); })();
        return;
    }
    QDialog::keyPressEvent(event);
}

// ---- the picker ----

TRCBCImputations::TRCBCImputations(QWidget* parent) : QFrame(parent) {
    setFrameShape(QFrame::NoFrame);
    entete_ = new TExpandPanel(this);
    entete_->SetCanClose(false);
    entete_->SetShowBars(true);
    entete_->SetState(esCollapse);
    grille_ = new TRCBCGrilleImputations(this);
    grille_->hide();
    // The list is parked far outside the control while folded; AfficherGrille moves it into the
    // top-level window and brings it back here.
    grille_->move(0, -10000);
    panneau_ = new TRCBCPanelImputation(this);
    fenetre_ = std::make_unique<TRCBCWinImputation>(*this, 620);
    connect(entete_, &TCustomExpandPanel::OnExpand, this, guarded([this] { AfficherGrille(true); }));
    connect(entete_, &TCustomExpandPanel::OnCollapse, this, guarded([this] { AfficherGrille(false); }));
    // In the entry window the header is the labelled button above the rows; it follows the header's
    // state whoever changes it.
    QToolButton* bascule = fenetre_->BasculeGrille();
    connect(bascule, &QToolButton::toggled, this, guarded([this](bool deplier) {
                // The state is compared first so that a toggle which merely reflects the header
                // does not set it again. In the other direction suivre blocks the button's
                // signals; together they stop the two from calling each other in a loop.
                if ((entete_->State() == esExpand) != deplier) entete_->SetState(deplier ? esExpand : esCollapse);
            }));
    const auto suivre = [this, bascule] {
        const bool deplie = entete_->State() == esExpand;
        QSignalBlocker bloque(bascule);
        bascule->setChecked(deplie);
        bascule->setArrowType(deplie ? Qt::DownArrow : Qt::RightArrow);
    };
    connect(entete_, &TCustomExpandPanel::OnExpand, this, suivre);
    connect(entete_, &TCustomExpandPanel::OnCollapse, this, suivre);
    connect(grille_->Liste(), &QTreeWidget::itemClicked, this, guarded([this] { GrilleClick(); }));
    for (int i = 0; i < 4; ++i) {
        TComboImputation* c = panneau_->Ligne(i)->Combo();
        // The lambdas call virtual methods when the signal fires, so the heir's overrides are
        // reached although the connections are made in the base constructor.
        connect(c, &TComboImputation::Change, this, guarded([this, c] { ComboChange(c); }));
        // Leaving a row matters for domains and activities alone, the two levels whose typed code
        // may be handed to a creation hook.
        if (i == 1 || i == 2) connect(c, &TComboImputation::Sortie, this, guarded([this, c] { ComboExit(c); }));
    }
    // utilisation_ starts at sDepense, so this call is a real change and sets the caption, the
    // account row and the columns.
    SetUtilisation(sRecette);
    placer();
}

TRCBCImputations::~TRCBCImputations() {
    // The entry window goes first; the rows it may still hold are given back before.
    if (panneau_->parent() != this) panneau_->setParent(this);
    if (entete_->parent() != this) entete_->setParent(this);
    // The rows and the header are children of the picker again by now. Had they stayed in the
    // window, deleting it would have deleted them as well.
    fenetre_.reset();
}

// Derives two settings from the current side: the account row shows an amount on the sRecette
// side, and the list has an account column when that side also displays accounts. Call it after
// changing utilisation_ or afficheCompte_.
void TRCBCImputations::appliquerColonnes() {
    panneau_->SetDispoCompte(utilisation_ == sRecette);
    grille_->SetAvecCompte(afficheCompte_ && utilisation_ == sRecette);
}

void TRCBCImputations::SetUtilisation(TSide side) {
    // The caption is part of the test: if a host has changed it through Panneau(), calling again
    // with the same side puts the standard one back.
    if (side == utilisation_ && panneau_->DispoCaption() == (side == sRecette ? "A recouvrer" : "Disponible")) return;
    utilisation_ = side;
    const QString caption = side == sRecette ? QStringLiteral("A recouvrer") : QStringLiteral("Disponible");
    panneau_->SetDispoCaption(caption);
    grille_->SetDispoCaption(caption);
    // sRecette forces the single imputation type and the account row. Going back to sDepense does
    // not restore the earlier values; the host sets them again if it needs others.
    if (side == sRecette) {
        typeImputation_ = tiMono;
        afficheCompte_ = true;
        panneau_->SetShowCompte(true);
    }
    appliquerColonnes();
    placer();
}

void TRCBCImputations::SetTypeImputation(TTypeImputation type) {
    if (type == typeImputation_) return;
    typeImputation_ = type;
    appliquerColonnes();
    placer();
}

void TRCBCImputations::SetAfficheCompte(bool affiche) {
    // Hiding the accounts is silently refused on the sRecette side, so a host should read
    // AfficheCompte() back rather than assume the call took effect.
    if ((!affiche && utilisation_ == sRecette) || affiche == afficheCompte_) return;
    afficheCompte_ = affiche;
    panneau_->SetShowCompte(affiche);
    appliquerColonnes();
    placer();
}

void TRCBCImputations::SetAfficheGrille(bool affiche) {
    if (affiche == afficheGrille_) return;
    afficheGrille_ = affiche;
    appliquerColonnes();
    placer();
}

void TRCBCImputations::placer() {
    // Saisir has its own layout, which a resize of the now empty control must not overwrite.
    // Saisir calls placer again once the panel is back.
    if (panneau_->parent() != this) return;  // inside the entry window
    if (afficheGrille_) {
        entete_->setParent(this);
        entete_->setGeometry(0, 0, width(), TCustomExpandPanel::kFoldedHeight);
        entete_->show();
        panneau_->setGeometry(0, TCustomExpandPanel::kFoldedHeight, width(), height() - TCustomExpandPanel::kFoldedHeight);
    } else {
        entete_->hide();
        panneau_->setGeometry(0, 0, width(), height());
    }
}

void TRCBCImputations::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    placer();
}

void TRCBCImputations::changeEvent(QEvent* event) {
    QFrame::changeEvent(event);
    if (event->type() != QEvent::EnabledChange) return;
    const bool e = isEnabled();
    // Applies to all four combos, so enabling the control again also enables rows that were
    // disabled one by one; a host that wants a partial state sets it afterwards. The amount needs
    // its own call because it lives in the entry window, not under this widget.
    for (int i = 0; i < 4; ++i) panneau_->Ligne(i)->Combo()->setEnabled(e);
    fenetre_->Montant()->setEnabled(e);
    entete_->setEnabled(e);
    if (!e && afficheGrille_) {
        // While this flag is set, any request to unfold the list is treated as a fold. The
        // explicit AfficherGrille(false) hides the list even when the header was folded already.
        repliInterne_ = true;
        entete_->SetState(esCollapse);
        AfficherGrille(false);
        repliInterne_ = false;
    }
}

int TRCBCImputations::NiveauDe(const QObject* combo) const {
    for (int i = 0; i < 4; ++i)
        if (panneau_->Ligne(i)->Combo() == combo) return i;
    return -1;
}

// The list becomes a child of the top-level window so that it can cover what lies below the header
// instead of being clipped by the control. It reaches to one pixel from the window's right and
// bottom edges, with a floor of 50. For a header at (10, 100) in a 600 x 400 window, the list gets
// x = 10, y = 111, width 589 and height 288.
void TRCBCImputations::AfficherGrille(bool afficher) {
    if (afficher && !repliInterne_) {
        QWidget* fenetre = entete_->window();
        grille_->setParent(fenetre);
        const QPoint haut = entete_->mapTo(fenetre, QPoint(0, 0));
        grille_->setGeometry(haut.x(), haut.y() + 11, std::max(50, fenetre->width() - 1 - haut.x()),
                             std::max(50, fenetre->height() - 1 - haut.y() - 11));
        // Changing the parent of a QWidget hides it, so it is shown again, then raised above its
        // new siblings.
        grille_->show();
        grille_->raise();
    } else {
        grille_->hide();
        grille_->setParent(this);
        grille_->move(0, -10000);
    }
}

// The plain control accepts these events without acting on them; TRCBCImputationsDB supplies the
// behaviour.
void TRCBCImputations::ComboChange(TComboImputation*) {}
void TRCBCImputations::ComboExit(TComboImputation*) {}
void TRCBCImputations::GrilleClick() {}

void TRCBCImputations::AideClick() { ShowHelpContext(helpContext); }

void TRCBCImputations::viderLigne(int niveau) {
    TPanelComboDispo* ligne = panneau_->Ligne(niveau);
    // Without the blocker, emptying the combo would be taken for a user's choice and reach
    // ComboChange, which in the heir can refill lower rows and notify the host.
    QSignalBlocker bloque(ligne->Combo());
    ligne->Combo()->clear();
    ligne->Combo()->lineEdit()->clear();
    ligne->SetDispo(QString());
}

void TRCBCImputations::ViderServices() { viderLigne(0); }
void TRCBCImputations::ViderDomaines() { viderLigne(1); }
void TRCBCImputations::ViderActivites() { viderLigne(2); }
void TRCBCImputations::ViderComptes() { viderLigne(3); }

// Gives the focus at once if the window is visible and the combo enabled; otherwise the combo is
// remembered until the window is next shown. The latest request replaces any earlier one, and a
// request served at once cancels what was waiting.
void TRCBCImputations::focus(int niveau) {
    TComboImputation* c = panneau_->Ligne(niveau)->Combo();
    if (fenetre_->isVisible() && c->isEnabled()) {
        c->setFocus();
        focusEnAttente_ = nullptr;
    } else {
        focusEnAttente_ = c;
    }
}

void TRCBCImputations::FocusMontant() { fenetre_->Montant()->setFocus(); }

void TRCBCImputations::fenetreVisible() {
    if (focusEnAttente_) focusEnAttente_->setFocus();
    focusEnAttente_ = nullptr;
}

bool TRCBCImputations::GetServiceEnabled() const { return panneau_->ComboService()->isEnabled(); }
void TRCBCImputations::SetServiceEnabled(bool e) { panneau_->ComboService()->setEnabled(e); }
void TRCBCImputations::SetDomaineEnabled(bool e) { panneau_->ComboDomaine()->setEnabled(e); }
void TRCBCImputations::SetActiviteEnabled(bool e) { panneau_->ComboActivite()->setEnabled(e); }
void TRCBCImputations::SetCompteEnabled(bool e) { panneau_->ComboCompte()->setEnabled(e); }
void TRCBCImputations::SetMontantEnabled(bool e) { fenetre_->Montant()->setEnabled(e); }
void TRCBCImputations::SetMontant(Currency montant) { fenetre_->Montant()->SetValue(montant); }
Currency TRCBCImputations::Montant() const { return fenetre_->Montant()->GetValue(); }

void TRCBCImputations::SetEtatBoutons(int ok, int appliquer, int suivant) {
    const std::pair<TBoutonStandard*, int> etats[] = {
        {fenetre_->BoutonOK(), ok}, {fenetre_->BoutonAppliquer(), appliquer}, {fenetre_->BoutonSuivant(), suivant}};
    for (const auto& [b, code] : etats)
        if (code == 0 || code == 1) b->setEnabled(code == 0);
    fenetre_->ChoisirBoutonParDefaut();
}

void TRCBCImputations::SetVisibiliteBoutons(int ok, int appliquer, int suivant, int annuler, int fermer) {
    const std::pair<TBoutonStandard*, int> etats[] = {{fenetre_->BoutonOK(), ok},
                                                      {fenetre_->BoutonAppliquer(), appliquer},
                                                      {fenetre_->BoutonSuivant(), suivant},
                                                      {fenetre_->BoutonAnnuler(), annuler},
                                                      {fenetre_->BoutonFermer(), fermer}};
    for (const auto& [b, code] : etats)
        if (code == 0 || code == 1) b->setHidden(code == 1);
    fenetre_->ChoisirBoutonParDefaut();
}

// OnValidate receives accept already true, so a host that leaves it alone accepts. A refusal keeps
// the window and its content; an accepted OK closes it. An accepted Appliquer or Suivant keeps it
// open for another line. Without OnValidate, OK simply closes and the two others have no effect.
void TRCBCImputations::BoutonClick(TBoutonStandard* bouton) {
    TRCBCWinImputation& f = *fenetre_;
    const bool ok = bouton == f.BoutonOK();
    f.setResult(ok ? QDialog::Accepted : 0);
    if (!OnValidate) {
        if (ok) f.done(QDialog::Accepted);
        return;
    }
    bool accepte = true;
    const TValidOrigine origine = ok ? voOK : (bouton == f.BoutonAppliquer() ? voApply : voNext);
    OnValidate(accepte, origine, Montant());
    if (!accepte) return;  // the window stays open
    if (ok) {
        f.done(QDialog::Accepted);
        return;
    }
    DeclencherEtat(scInit);  // the document prepares the next line; the window stays open
}

// Opens the window around the picker's own rows instead of a copy, so choices made there remain in
// the control afterwards. The height is computed from top to bottom: with the list button, the
// account row and its amount it is 30 + 155 + 4 + 30 + 6 + 41 = 266. The calling order matters:
// layout first, then the modal run, then the return of the widgets.
int TRCBCImputations::Saisir(const QString& caption) {
    TRCBCWinImputation& f = *fenetre_;
    f.setWindowTitle(caption);
    f.helpContext = helpContext;
    // The rows and the amount keep a margin from the window's edges; the list of budget lines unfolds
    // from a labelled button above the rows rather than from a bare strip.
    constexpr int marge = 8;
    const int hauteurLigne = kHauteurLigne;
    const int bascule = afficheGrille_ ? 26 : 0;
    const int hauteurPanneau = panneau_->MinHeight() + (afficheCompte_ ? 0 : 2);
    const int haut = bascule + 4;
    const int largeur = f.width() - 2 * marge;
    f.resize(f.width(), haut + hauteurPanneau + 4 + hauteurLigne + 6 + f.PanneauBoutons()->height());
    panneau_->setParent(&f);
    panneau_->setGeometry(marge, haut, largeur, hauteurPanneau);
    panneau_->show();
    f.BasculeGrille()->setVisible(afficheGrille_);
    if (afficheGrille_) {
        f.BasculeGrille()->setGeometry(marge, 2, f.BasculeGrille()->sizeHint().width(), bascule - 4);
        // The header stays out of sight; the list it unfolds starts under the button.
        entete_->setParent(&f);
        // Although hidden, the header still needs a position, because AfficherGrille derives the
        // place of the list from it. Its bottom edge is set at the bottom of the strip reserved
        // for the button.
        entete_->setGeometry(0, bascule - TCustomExpandPanel::kFoldedHeight, f.width(), TCustomExpandPanel::kFoldedHeight);
        entete_->hide();
    }
    f.LigneMontant()->setGeometry(marge, haut + hauteurPanneau + 4, largeur, hauteurLigne);
    // The amount lines up with the combos above it.
    const int debut = 2 + panneau_->Ligne(0)->DebutCombo();
    // Direct children only: the label and the amount field are moved, while widgets nested inside
    // the field keep their own layout.
    const auto enfants = f.LigneMontant()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* w : enfants) {
        const bool libelle = qobject_cast<QLabel*>(w) != nullptr;
        // The size is settled first because the vertical centring uses the height.
        w->adjustSize();
        w->move(libelle ? 7 : debut, (hauteurLigne - w->height()) / 2);
        if (!libelle) w->resize(140, w->height());
    }
    f.PlacerBoutons();
    const int resultat = ExecuterDialogue(f);
    // The list, the header and the rows go back to the control in turn. The panel has to be back
    // before placer, which does nothing while its parent is another widget.
    AfficherGrille(false);
    entete_->setParent(this);
    panneau_->setParent(this);
    panneau_->show();
    placer();
    return resultat;
}

// ---- database heirs ----

TRCBCImputationsDB::TRCBCImputationsDB(db::Connection& connexion, QWidget* parent)
    : TRCBCImputations(parent), choix_(std::make_unique<TChoixImputations>(connexion)) {}

// The display settings are copied into choix_ at this point, so a later change of side, type or
// account display reaches it at the next call. Rows end up empty and scInit is sent last, when the
// host can safely start filling from RemplirServices.
void TRCBCImputationsDB::Charger(bool avecDonnees) {
    TChoixImputations& c = *choix_;
    c.utilisation = Utilisation();
    c.typeImputation = TypeImputation();
    c.afficheCompte = AfficheCompte();
    c.Charger(avecDonnees);
    for (int i = 0; i < 4; ++i) {
        lignes_[i].clear();
        viderLigne(i);
    }
    Panneau()->Ligne(1)->SetMaxLen(c.MaxLenDomaine());
    Panneau()->Ligne(2)->SetMaxLen(c.MaxLenActivite());
    Panneau()->Ligne(2)->SetFreeNum(c.FreeNumActivite());
    for (int i = 0; i < 4; ++i) Panneau()->Ligne(i)->Combo()->regle.restreinte = restreint_;
    AfficherGrille(false);
    Entete()->SetState(esCollapse);
    DeclencherEtat(scInit);
}

// Refills one row and leaves it without a choice. Lower rows are first emptied and disabled if
// asked, since their content depended on the old choice: refilling the domains empties activities
// and accounts. The hook then has the last word on rereading the data, whatever the caller passed.
// The combo items and lignes_[niveau] are filled in the same order, because a combo index is used
// directly as an index into lignes_.
void TRCBCImputationsDB::remplir(NiveauImputation niveau, bool budgetExige, bool viderInferieurs, bool recharger) {
    if (viderInferieurs) {
        for (int n = niveau + 1; n <= nvCompte; ++n) {
            if (n == nvCompte && !AfficheCompte()) continue;
            lignes_[n].clear();
            viderLigne(n);
            choix_->Vider(static_cast<NiveauImputation>(n));
            Panneau()->Ligne(n)->Combo()->setEnabled(false);
        }
    }
    bool relire = recharger;
    if (OnBeforeRefresh) OnBeforeRefresh(static_cast<TRefreshOrigine>(niveau), relire);
    if (relire) choix_->RechargerNiveau(static_cast<TRefreshOrigine>(niveau));
    lignes_[niveau] = choix_->Offerts(niveau, budgetExige);
    viderLigne(niveau);
    choix_->Vider(niveau);
    TComboImputation* combo = Panneau()->Ligne(niveau)->Combo();
    QSignalBlocker bloque(combo);
    for (const LigneOfferte& l : lignes_[niveau]) combo->addItem(l.texte);
    // QComboBox makes the first item added to an empty list current; this returns the row to no
    // choice.
    combo->Positionner(-1);
}

void TRCBCImputationsDB::RemplirServices(bool b, bool v, bool r) { remplir(nvService, b, v, r); }
void TRCBCImputationsDB::RemplirDomaines(bool b, bool v, bool r) { remplir(nvDomaine, b, v, r); }
void TRCBCImputationsDB::RemplirActivites(bool b, bool v, bool r) { remplir(nvActivite, b, v, r); }
// Accounts are the last level, so there is nothing below to empty.
void TRCBCImputationsDB::RemplirComptes(bool b, bool r) { remplir(nvCompte, b, false, r); }

void TRCBCImputationsDB::RemplirGrille(bool avecCompatibilite) {
    QTreeWidget* liste = Grille()->Liste();
    liste->clear();
    const bool compte = Grille()->AvecCompte();
    for (const LigneGrille& l : choix_->Grille(avecCompatibilite)) {
        QStringList cellules{l.grille->CodeService, l.grille->CodeDomaine, l.grille->CodeActivite};
        if (compte) cellules << l.grille->NumeroCompte;
        cellules << MontantToStr(l.grille->Budgetise) << MontantToStr(l.dispo);
        auto* item = new QTreeWidgetItem(liste, cellules);
        // The key stored in the first column is how GrilleClick finds the budget line again; the
        // displayed texts are not parsed.
        item->setData(0, Qt::UserRole, l.cle);
        for (int i = static_cast<int>(cellules.size()) - 2; i < cellules.size(); ++i)
            item->setTextAlignment(i, Qt::AlignRight | Qt::AlignVCenter);
    }
}

// Selection by program: the choice and its amount are set by the same ComboChange as for a user,
// but the counter suppresses the cascade and the notification. Being a counter, it allows nested
// selections.
void TRCBCImputationsDB::selectionner(NiveauImputation niveau, int ligne) {
    TComboImputation* combo = Panneau()->Ligne(niveau)->Combo();
    ++selectionEnCours_;
    combo->Positionner(ligne);
    ComboChange(combo);
    --selectionEnCours_;
}

// Looks among the lines currently offered, so the row must have been filled first. An id of -1
// clears the choice; an id not offered raises EUnknownElement and leaves the row untouched.
void TRCBCImputationsDB::selectionnerId(NiveauImputation niveau, int id) {
    if (id == -1) {
        selectionner(niveau, -1);
        return;
    }
    for (int i = 0; i < static_cast<int>(lignes_[niveau].size()); ++i)
        if (choix_->Element(niveau, lignes_[niveau][i].index).Id == id) {
            selectionner(niveau, i);
            return;
        }
    throw EUnknownElement();
}

// An empty code clears the choice. The comparison is exact, case included. An unknown code either
// raises EUnknownElement or, when accepted, is shown as typed text with no line selected.
void TRCBCImputationsDB::selectionnerCode(NiveauImputation niveau, const QString& code, bool accepterInconnu) {
    if (code.isEmpty()) {
        selectionner(niveau, -1);
        return;
    }
    for (int i = 0; i < static_cast<int>(lignes_[niveau].size()); ++i)
        if (choix_->Element(niveau, lignes_[niveau][i].index).Code == code) {
            selectionner(niveau, i);
            return;
        }
    if (!accepterInconnu) throw EUnknownElement();
    TComboImputation* combo = Panneau()->Ligne(niveau)->Combo();
    combo->Positionner(-1);
    combo->lineEdit()->setText(code);
}

void TRCBCImputationsDB::ComboChange(TComboImputation* combo) {
    const int niveau = NiveauDe(combo);
    if (niveau < 0) return;
    int i = combo->currentIndex();
    // An item left current after its text was erased counts as no choice.
    if (i >= 0 && combo->currentText().isEmpty()) {
        combo->Positionner(-1);
        i = -1;
    }
    const LigneOfferte* ligne = i >= 0 && i < static_cast<int>(lignes_[niveau].size()) ? &lignes_[niveau][i] : nullptr;
    const auto montant = choix_->Choisir(static_cast<NiveauImputation>(niveau), ligne);
    TPanelComboDispo* row = Panneau()->Ligne(niveau);
    row->SetDispo(montant ? MontantToStr(*montant) : QString());
    if (selectionEnCours_ == 0) {
        // The cascade runs before the notification, so the host's handler finds the next row
        // already filled. The state is computed from the level: an activity, level 2, gives
        // scService + 2 = scActivite.
        if (cascadeAutomatique) suivreCascade(static_cast<NiveauImputation>(niveau));
        DeclencherEtat(static_cast<TStateChange>(scService + niveau));
    }
}

// Refills the row just below the choice and enables it; rows further down were emptied and
// disabled by remplir and wait for their own turn. After a new service, the domains are ready
// while activities and accounts are closed.
void TRCBCImputationsDB::suivreCascade(NiveauImputation niveau) {
    if (niveau == nvService) {
        RemplirDomaines(budgetExigeCascade, true, false);
        Panneau()->ComboDomaine()->setEnabled(true);
    } else if (niveau == nvDomaine) {
        RemplirActivites(budgetExigeCascade, true, false);
        Panneau()->ComboActivite()->setEnabled(true);
    } else if (niveau == nvActivite && AfficheCompte()) {
        // A budget line names an account only when the accounts are part of its key; otherwise the
        // accounts are never asked for one (the frame fills them the same way).
        RemplirComptes(budgetExigeCascade && choix_->ComptesDansCles(), false);
        Panneau()->ComboCompte()->setEnabled(true);
    }
}

void TRCBCImputationsDB::ComboExit(TComboImputation* combo) {
    const int niveau = NiveauDe(combo);
    if ((niveau != nvDomaine && niveau != nvActivite) || combo->regle.maxLen <= 0) return;
    const QString texte = combo->currentText();
    if (texte.isEmpty() || combo->currentIndex() >= 0) return;
    // MatchFixedString ignores case, so typing "ab1" selects an offered "AB1" instead of asking
    // for its creation.
    const int egal = combo->findText(texte, Qt::MatchFixedString);
    if (egal >= 0) {
        selectionner(static_cast<NiveauImputation>(niveau), egal);
        return;
    }
    // With the list of budget lines open, a typed code that matches nothing is left alone and no
    // creation is asked for.
    if (grilleAffichee_) return;
    // The reference windows create the typed domain or activity through these hooks.
    if (niveau == nvDomaine && OnCreateDom) OnCreateDom(texte);
    if (niveau == nvActivite && OnCreateAct) OnCreateAct(texte);
}

// With cascadeAutomatique, rows are filled and selected from the top down, because each filling
// empties the rows below. The selections are silent, so the host gets a single scGrille at the
// end; it also gets it when the key finds no line, with GrilleItem() null.
void TRCBCImputationsDB::GrilleClick() {
    QTreeWidgetItem* item = Grille()->Liste()->currentItem();
    if (!item) return;
    grilleItem_ = choix_->GrilleDeCle(item->data(0, Qt::UserRole).toString(), Grille()->AvecCompte());
    if (grilleItem_ && cascadeAutomatique) {
        const TGrilleItem g = *grilleItem_;
        auto essayer = [](const std::function<void()>& f) {
            try {
                f();
            } catch (const EUnknownElement&) {
                // a level the rows do not offer stays empty
            }
        };
        RemplirServices(false, true, false);
        essayer([&] { SelectServiceCode(g.CodeService, false); });
        RemplirDomaines(false, true, false);
        essayer([&] { SelectDomaineCode(g.CodeDomaine, false); });
        RemplirActivites(false, true, false);
        essayer([&] { SelectActiviteCode(g.CodeActivite, false); });
        if (AfficheCompte()) {
            RemplirComptes(false, false);
            essayer([&] { SelectCompteCode(g.NumeroCompte, false); });
        }
        // Filling the upper rows disabled the lower ones, so all are enabled again, including
        // those whose code was not offered.
        for (int i = 0; i < 4; ++i) Panneau()->Ligne(i)->Combo()->setEnabled(true);
    }
    DeclencherEtat(scGrille);
    // The pointer is exposed for the duration of the pick; a host that needs the line later copies
    // it in its handler.
    grilleItem_ = nullptr;
    AfficherGrille(false);
    Entete()->SetState(esCollapse);
}

void TRCBCImputationsDB::AfficherGrille(bool afficher) {
    // The list is recomputed at each unfolding, before it is shown, so it follows the choices made
    // since the last time.
    if (afficher) RemplirGrille(true);
    TRCBCImputations::AfficherGrille(afficher);
    // Read from the widget rather than from the argument, as the base method may refuse to unfold.
    grilleAffichee_ = Grille()->isVisible();
}

// The overrides empty three things together: the combo, the offered lines behind it and the choice
// held by choix_. Emptying one alone would leave indexes pointing at the wrong lines.
void TRCBCImputationsDB::ViderServices() {
    TRCBCImputations::ViderServices();
    lignes_[nvService].clear();
    choix_->Vider(nvService);
}
void TRCBCImputationsDB::ViderDomaines() {
    TRCBCImputations::ViderDomaines();
    lignes_[nvDomaine].clear();
    choix_->Vider(nvDomaine);
}
void TRCBCImputationsDB::ViderActivites() {
    TRCBCImputations::ViderActivites();
    lignes_[nvActivite].clear();
    choix_->Vider(nvActivite);
}
void TRCBCImputationsDB::ViderComptes() {
    TRCBCImputations::ViderComptes();
    lignes_[nvCompte].clear();
    choix_->Vider(nvCompte);
}

TRCBCImputationsDBE2::TRCBCImputationsDBE2(db::Connection& connexion, QWidget* parent)
    : TRCBCImputationsDB(connexion, parent) {
    choix_->avecCouples = true;
    // The flag makes Charger reapply the restriction; the loop below applies it at once, before
    // any loading.
    restreint_ = true;
    for (int i = 0; i < 4; ++i) Panneau()->Ligne(i)->Combo()->regle.restreinte = true;
    Fenetre()->resize(630, Fenetre()->height());
}

void TRCBCImputationsDBE2::FermerGrille() {
    // Does nothing when the list is not shown, so callers need not check.
    if (!grilleAffichee_) return;
    AfficherGrille(false);
    Entete()->SetState(esCollapse);
}

}  // namespace qor::pilvo::budget
