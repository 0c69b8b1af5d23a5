/*
 * Runs the modal dialog that creates, edits or displays one liquidation with its supplier, payee,
 * budget lines and procurement split. ShowCreateModal calls Preparer, which adapts the widgets to
 * the mode and, outside creation, reads the record through RechargerLiquidation and InitForm; in
 * creation, ChoisirEngagement fills the lines from the chosen commitment. Saving runs
 * ControlerEcran first, then Enregistrer, which copies the screen into liquidation_ and passes it
 * to the data module along with ControleDepassement. Several vectors mirror the combos index by
 * index, so combo and vector must be filled together. While remplissage_ is set, the commitment
 * handlers do nothing.
 */
#include "pilvo/expenses/liquidations/ui/liquidation_dialog.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>
#include <algorithm>

#include "framework/column_length.h"
#include "framework/message_dialog.h"
#include "framework/tools.h"
#include "framework/ui/search_combo.h"
#include "framework/ui/combo_tools.h"
#include "framework/ui/entry_limit.h"
#include "framework/ui/guarded_handler.h"
#include "framework/user.h"
#include "pilvo/budget/imputation_lines.h"
#include "pilvo/budget/ui/budget_line_picker.h"
#include "pilvo/budget/ui/imputation_frame.h"
#include "pilvo/market/market_assignment.h"
#include "pilvo/market/market_split.h"
#include "pilvo/market/ui/market_panel.h"
#include "pilvo/market/ui/market_split_dialog.h"
#include "pilvo/suppliers/suppliers.h"
#include "pilvo/suppliers/ui/supplier_panel.h"
#include "pilvo/suppliers/ui/supplier_window.h"

using namespace qor::pilvo::budget;
using namespace qor::pilvo::market;
using namespace qor::pilvo::suppliers;

namespace qor::pilvo::liquidations {

namespace {

// Document kinds of the budget-line list.
constexpr unsigned char kSansEngagement = 6;
// Creation starts with this kind. A liquidation opened for modification stays on kSansEngagement
// even when it has a commitment, whereas viewing that same liquidation switches back to this one
// in InitForm.
constexpr unsigned char kAvecEngagement = 8;

QLabel* libelle(const QString& texte, QWidget* parent) { return new QLabel(texte, parent); }

}  // namespace

// affectation_ is created only for an EPCP establishment. Elsewhere it stays null, so code that
// dereferences it must test it first. construire comes last because it reads the session and the
// connection through dm_.
TfrmDetailLiquidation::TfrmDetailLiquidation(TdmLiquidations& dm, QWidget* owner)
    : QDialog(owner), dm_(dm), liquidation_(std::make_unique<TObjLiquidation>(dm)) {
    setWindowTitle(QStringLiteral("Liquidation"));
    if (dm_.EtablissementEPCP()) affectation_ = std::make_unique<TAffectationMarche>();
    construire();
}

TfrmDetailLiquidation::~TfrmDetailLiquidation() = default;

// The supplier module is created on first use and then kept for the dialog's lifetime. The
// supplier forms and the invoice-number check share this one instance.
TdmFournisseurs& TfrmDetailLiquidation::fournisseurs() {
    if (!fournisseurs_) fournisseurs_ = std::make_unique<TdmFournisseurs>(dm_.Main(), dm_.Session());
    return *fournisseurs_;
}

void TfrmDetailLiquidation::avertir(const QString& texte) { MessageDlgQOR(texte, mtWarning, mbOKOnly, 0); }

// Widgets are built once, whatever the mode, and Preparer later hides or disables those the mode
// does not use. They are children of the dialog, so Qt deletes them with it.
void TfrmDetailLiquidation::construire() {
    auto* principal = new QVBoxLayout(this);

    auto* entete = new QHBoxLayout;
    entete->addWidget(libelle(QStringLiteral("Numéro"), this));
    edNumero = new QLineEdit(this);
    edNumero->setReadOnly(true);
    edNumero->setMaximumWidth(80);
    entete->addWidget(edNumero);
    entete->addWidget(libelle(QStringLiteral("Origine : "), this));
    stOrigine = libelle(QString(), this);
    entete->addWidget(stOrigine, 1);
    entete->addWidget(libelle(QStringLiteral("Date de saisie"), this));
    edDateSaisie = new QLineEdit(this);
    edDateSaisie->setReadOnly(true);
    edDateSaisie->setMaximumWidth(100);
    entete->addWidget(edDateSaisie);
    principal->addLayout(entete);

    auto* engagement = new QHBoxLayout;
    rbAvec = new QRadioButton(QStringLiteral("&Avec engagement"), this);
    rbSans = new QRadioButton(QStringLiteral("&Sans engagement"), this);
    // Creation relies on this default: Preparer sets the frame up with kAvecEngagement and does
    // not touch the radio buttons.
    rbAvec->setChecked(true);
    engagement->addWidget(rbAvec);
    engagement->addWidget(rbSans);
    cbEngagement = new QComboBox(this);
    // This has to precede the connection to cbEngagement->lineEdit() further down, because Qt
    // returns null for the line edit of a combo that is not editable.
    BrancherRechercheCombo(cbEngagement);
    cbEngagement->setMinimumWidth(320);
    // The drop-down shows every commitment's whole text, wider than the box if need be.
    cbEngagement->view()->setTextElideMode(Qt::ElideNone);
    // The size hint then follows the minimum of 30 characters instead of the longest item, so a
    // long commitment text does not widen the whole dialog.
    cbEngagement->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cbEngagement->setMinimumContentsLength(30);
    engagement->addWidget(cbEngagement, 1);
    stEngagement = libelle(QStringLiteral("Montant engagement : "), this);
    engagement->addWidget(stEngagement);
    edMontantEngagement = new TNombreCurrency(this);
    edMontantEngagement->setReadOnly(true);
    edMontantEngagement->setFixedWidth(130);
    engagement->addWidget(edMontantEngagement);
    // Hidden without commitment, they keep their place so that nothing moves.
    for (QWidget* w : std::initializer_list<QWidget*>{cbEngagement, stEngagement, edMontantEngagement}) {
        QSizePolicy p = w->sizePolicy();
        p.setRetainSizeWhenHidden(true);
        w->setSizePolicy(p);
    }
    principal->addLayout(engagement);

    pnFournisseur = new TPanelFournisseurDF(this);
    pnFournisseur->setTitle(QStringLiteral("Fournisseur"));
    pnFournisseur->SetRIBVisible(true);
    // The panel places its own children: "Dématérialise" under the name and "Détail" at the right
    // need the panel's whole height and the room the name with its bank details takes.
    pnFournisseur->setMinimumHeight(pnFournisseur->height() + 14);
    pnFournisseur->setMinimumWidth(760);
    principal->addWidget(pnFournisseur);

    auto* grille = new QGridLayout;
    auto* lMontant = libelle(QStringLiteral("&Montant"), this);
    grille->addWidget(lMontant, 0, 0);
    edMontant = new TNombreCurrency(this);
    lMontant->setBuddy(edMontant);
    edMontant->SetDecimalCount(dm_.Session().nbDecimales);
    edMontant->setMaxLength(14);
    grille->addWidget(edMontant, 0, 1);
    auto* lPieces = libelle(QStringLiteral("&Pièces jointes"), this);
    grille->addWidget(lPieces, 0, 2);
    sePieces = new QSpinBox(this);
    sePieces->setRange(0, 9999);
    lPieces->setBuddy(sePieces);
    grille->addWidget(sePieces, 0, 3);
    auto* lReference = libelle(QStringLiteral("&Référence"), this);
    grille->addWidget(lReference, 1, 0);
    edReferences = new QLineEdit(this);
    TLimiteSaisie::Poser(edReferences, LongueurColonne(dm_.Connexion(), QStringLiteral("LIQUIDATIONS"), QStringLiteral("REFERENCE"), 40),
                         QStringLiteral("La référence"));
    lReference->setBuddy(edReferences);
    grille->addWidget(edReferences, 1, 1, 1, 3);
    auto* lCommentaire = libelle(QStringLiteral("&Commentaire"), this);
    grille->addWidget(lCommentaire, 2, 0);
    edCommentaires = new QLineEdit(this);
    TLimiteSaisie::Poser(edCommentaires,
                         LongueurColonne(dm_.Connexion(), QStringLiteral("LIQUIDATIONS"), QStringLiteral("COMMENTAIRE"), 60),
                         QStringLiteral("Le commentaire"));
    lCommentaire->setBuddy(edCommentaires);
    grille->addWidget(edCommentaires, 2, 1, 1, 3);
    lbTiers = libelle(QStringLiteral("&Tiers"), this);
    grille->addWidget(lbTiers, 3, 0);
    cbTiers = new QComboBox(this);
    lbTiers->setBuddy(cbTiers);
    grille->addWidget(cbTiers, 3, 1, 1, 2);
    ImTiers = libelle(QStringLiteral("!"), this);
    ImTiers->setToolTip(QStringLiteral("Coordonnées bancaires incomplètes"));
    grille->addWidget(ImTiers, 3, 3);
    // The "!" warns of the chosen payee's incomplete bank data, and of nothing else.
    connect(cbTiers, &QComboBox::currentIndexChanged, this, [this](int i) {
        // The index is -1 once the combo is cleared, and the signal can fire while the list is
        // being refilled, hence both bounds are tested before the flag is read.
        ImTiers->setVisible(i >= 0 && i < static_cast<int>(tiersIncomplets_.size()) &&
                            tiersIncomplets_[static_cast<std::size_t>(i)]);
    });
    rgTotale = new QGroupBox(QStringLiteral("Liquidation"), this);
    auto* totale = new QHBoxLayout(rgTotale);
    rbTotale = new QRadioButton(QStringLiteral("T&otale"), rgTotale);
    rbPartielle = new QRadioButton(QStringLiteral("Part&ielle"), rgTotale);
    totale->addWidget(rbTotale);
    totale->addWidget(rbPartielle);
    grille->addWidget(rgTotale, 0, 4, 2, 1);
    pnMarche = new TPanelMarche(this);
    // The panel places its box and button by hand and keeps the button to its right: given its own
    // height and the width its box's text and the button need, neither is cut nor covered. It spans
    // the comment and payee rows, being taller than one line of the grid.
    QCheckBox* marche = pnMarche->cbMarche;
    marche->resize(marche->sizeHint().width(), marche->height());
    pnMarche->setMinimumSize(std::max(pnMarche->minimumWidth(), marche->geometry().right() + 5 + 80),
                             pnMarche->height());
    grille->addWidget(pnMarche, 2, 4, 2, 1, Qt::AlignTop);
    LblDemat = libelle(QStringLiteral("N° de facture"), this);
    grille->addWidget(LblDemat, 4, 0);
    EdDemat = new QLineEdit(this);
    TLimiteSaisie::Poser(EdDemat, LongueurColonne(dm_.Connexion(), QStringLiteral("LIQUIDATIONS"), QStringLiteral("NO_FACTURE"), 40),
                         QStringLiteral("Le numéro de facture"));
    LblDemat->setBuddy(EdDemat);
    grille->addWidget(EdDemat, 4, 1, 1, 3);
    principal->addLayout(grille);

    PanelImp = new TRCBCImputationsDBE2(dm_.Connexion(), this);
    PanelImp->SetUtilisation(sDepense);
    PanelImp->SetTypeImputation(tiMulti);
    PanelImp->SetAfficheCompte(true);
    PanelImp->SetAfficheGrille(false);
    PanelImp->helpContext = 3413;
    PanelImp->Choix().etabId = dm_.Etablissement();
    // The picker stays hidden here and is handed to CadreImputation by initialiserCadre. The
    // dialog keeps using it directly to read the chosen service, domain, activity and account and
    // to install the filters.
    PanelImp->hide();
    CadreImputation = new TCadreImputation(dm_.Connexion(), dm_.Etablissement(), this);
    CadreImputation->setMinimumHeight(170);
    principal->addWidget(CadreImputation, 1);

    auto* boutons = new QHBoxLayout;
    DBNavigator = new QWidget(this);
    auto* navigation = new QHBoxLayout(DBNavigator);
    navigation->setContentsMargins(0, 0, 0, 0);
    navigation->setSpacing(2);
    const char* const fleches[] = {"|<", "<", ">", ">|"};
    const char* const bulles[] = {"Premier", "Précédent", "Suivant", "Dernier"};
    // The loop index doubles as the direction code understood by DBNavigatorClick: 0 first, 1
    // previous, 2 next, 3 last. keyPressEvent sends the same codes, so the three places must
    // agree.
    for (int sens = 0; sens < 4; ++sens) {
        btNavigation[sens] = new QToolButton(DBNavigator);
        btNavigation[sens]->setText(QString::fromLatin1(fleches[sens]));
        btNavigation[sens]->setToolTip(QString::fromUtf8(bulles[sens]));
        // Clicking an arrow leaves the keyboard focus where it was.
        btNavigation[sens]->setFocusPolicy(Qt::NoFocus);
        navigation->addWidget(btNavigation[sens]);
        connect(btNavigation[sens], &QToolButton::clicked, this, guarded([this, sens] { DBNavigatorClick(sens); }));
    }
    DBNavigator->hide();
    boutons->addWidget(DBNavigator);
    boutons->addStretch(1);
    // The dialog decides its own close: a refused check or save keeps it open.
    btOK = BoutonGere<TBoutonOK>(this);
    btAppliquer = BoutonGere<TBoutonAppliquer>(this);
    btAnnuler = BoutonGere<TBoutonAnnuler>(this);
    btFermer = BoutonGere<TBoutonFermer>(this);
    btAide = BoutonGere<TBoutonAide>(this);
    for (QPushButton* b : {static_cast<QPushButton*>(btOK), static_cast<QPushButton*>(btAppliquer),
                           static_cast<QPushButton*>(btAnnuler), static_cast<QPushButton*>(btFermer),
                           static_cast<QPushButton*>(btAide)}) {
        // Push buttons in a QDialog are auto-default, which would let whichever one has the focus
        // answer Enter. Turning that off leaves the choice to the setDefault calls in Preparer.
        b->setAutoDefault(false);
        boutons->addWidget(b);
    }
    principal->addLayout(boutons);
    // Never below what the layouts need: a dialog squeezed under it lays its rows over one another.
    setMinimumSize(principal->minimumSize().expandedTo(QSize(900, 660)));
    resize(minimumSize());

    // The clicked signal comes from the user and not from setChecked. That lets InitForm tick
    // these buttons without running handlers that would empty the supplier and the lines.
    connect(rbAvec, &QRadioButton::clicked, this, guarded([this] { rbAvecClick(); }));
    connect(rbSans, &QRadioButton::clicked, this, guarded([this] { rbSansClick(); }));
    // activated is not emitted by setCurrentIndex, so code that selects a commitment itself must
    // call ChoisirEngagement afterwards, as cbEngagementExit does.
    connect(cbEngagement, qOverload<int>(&QComboBox::activated), this,
            guarded([this](int index) { ChoisirEngagement(index); }));
    // Fires on Enter or when the box loses the focus, which is when a text typed by hand is
    // matched against the list.
    connect(cbEngagement->lineEdit(), &QLineEdit::editingFinished, this, guarded([this] { cbEngagementExit(); }));
    connect(pnFournisseur, &TPanelFournisseur::fournisseurChange, this,
            guarded([this] { pnFournisseurFournisseurChange(); }));
    connect(pnFournisseur, &TPanelFournisseur::unknownRaisonSociale, this,
            guarded([this] { pnFournisseurUnknownRaisonSociale(); }));
    connect(pnMarche, &TPanelMarche::OnbtDetailClick, this, guarded([this] { pnMarchebtDetailClick(); }));
    connect(pnFournisseur, &TPanelFournisseur::btDetailClick, this, guarded([this] { pnFournisseurbtDetailClick(); }));
    connect(rbTotale, &QRadioButton::clicked, this, guarded([this] {
                if (EdDemat->isEnabled()) EdDemat->setFocus();
            }));
    connect(rbPartielle, &QRadioButton::clicked, this, guarded([this] {
                if (EdDemat->isEnabled()) EdDemat->setFocus();
            }));
    connect(btOK, &QPushButton::clicked, this, guarded([this] { btOKClick(); }));
    connect(btAppliquer, &QPushButton::clicked, this, guarded([this] { btAppliquerClick(); }));
    connect(btAnnuler, &QPushButton::clicked, this, [this] { reject(); });
    connect(btFermer, &QPushButton::clicked, this, [this] { reject(); });
}

// Escape and the window's close box also arrive here through QDialog, so the refusal during a save
// covers them too. In view mode btAnnuler is hidden and the dialog closes freely.
void TfrmDetailLiquidation::reject() {
    // Closing by Cancel is refused while "Annuler" is disabled (a save is running).
    if (btAnnuler->isVisible() && !btAnnuler->isEnabled()) return;
    QDialog::reject();
}

// Moves the cursor of the list held by dm_, then reloads the form from the row reached. The form
// has no position of its own: the current row of qrGrilleVisu decides what is shown.
void TfrmDetailLiquidation::DBNavigatorClick(int sens) {
    if (mode_ != mVisualisation) return;
    db::PagedQuery& liste = dm_.qrGrilleVisu;
    if (!liste.Active() || liste.IsEmpty()) return;
    // The list holds its rows a page at a time: the rows past the ones held are read as they are reached.
    switch (sens) {
    case 0:
        liste.First();
        break;
    case 1:
        liste.Prior();
        break;
    case 2:
        // With 50 rows held and the cursor on row 50, the next page is read first so that Next can
        // reach row 51. On row 49 nothing is fetched.
        if (liste.RecNo() >= liste.RecordCount() && liste.CanFetchMore()) liste.FetchMore();
        liste.Next();
        break;
    default:
        // Last goes to the last row held, so the remaining pages have to be read first or the move
        // would stop short of the real end.
        liste.FetchAll();
        liste.Last();
        break;
    }
    RechargerLiquidation();
    majNavigateur();
}

// RecNo counts from 1. On row 50 of 50 held, the forward arrows stay enabled as long as more rows
// can be fetched; on row 1 both backward arrows are disabled. An inactive or empty list disables
// all four.
void TfrmDetailLiquidation::majNavigateur() {
    db::PagedQuery& liste = dm_.qrGrilleVisu;
    const bool lignes = liste.Active() && !liste.IsEmpty();
    const bool avant = lignes && liste.RecNo() > 1;
    const bool apres = lignes && (liste.RecNo() < liste.RecordCount() || liste.CanFetchMore());
    btNavigation[0]->setEnabled(avant);
    btNavigation[1]->setEnabled(avant);
    btNavigation[2]->setEnabled(apres);
    btNavigation[3]->setEnabled(apres);
}

// The keyboard equivalents of the arrows apply in view mode alone. In the other modes, and for
// other keys, Qt's own handling is kept, including Enter and Escape.
void TfrmDetailLiquidation::keyPressEvent(QKeyEvent* event) {
    if (mode_ == mVisualisation) {
        switch (event->key()) {
        case Qt::Key_Home:
            DBNavigatorClick(0);
            return;
        case Qt::Key_Up:
            DBNavigatorClick(1);
            return;
        case Qt::Key_Down:
            DBNavigatorClick(2);
            return;
        case Qt::Key_End:
            DBNavigatorClick(3);
            return;
        default:
            break;
        }
    }
    QDialog::keyPressEvent(event);
}

// The order matters: the frame receives the picker first, and brancherFiltres comes last because
// it wraps the OnStateChange handler it finds on the picker at that moment. mode_ must already be
// set.
void TfrmDetailLiquidation::initialiserCadre(unsigned char typeDocument) {
    const int modeCadre = mode_ == mVisualisation ? TCadreImputation::kModeVisualisation : mode_;
    CadreImputation->Initialiser(modeCadre, typeDocument, PanelImp);
    const bool special = dm_.Restrictions().Special();
    CadreImputation->BrancherSaisie(true, special);
    CadreImputation->ControleLigne = [this](Currency montant) { return controlerLigne(montant); };
    brancherFiltres();
}

// Gathers the line being entered from the picker and the frame, then leaves the verdict to
// ControlerLigneLiquidation. An item not chosen yet gives an empty code. The two callbacks let the
// verdict ask for an overrun to be accepted or display a warning.
bool TfrmDetailLiquidation::controlerLigne(Currency montant) {
    const auto code = [](const TBaseItem* e) { return e ? e->Code : QString(); };
    const TServiceItem* s = PanelImp->GetServiceItem();
    const TDomaineItem* d = PanelImp->GetDomaineItem();
    const TActiviteItem* a = PanelImp->GetActiviteItem();
    const bool modification = CadreImputation->ActionCourante() == TCadreImputation::acModification;
    // rbAvec can also be ticked in modification, but the commitment's limits apply to creation
    // alone, in line with the document kind InitForm chooses.
    const bool avecEngagement = mode_ == mCreation && rbAvec->isChecked();
    LigneSaisie l;
    l.codeService = code(s);
    l.codeDomaine = code(d);
    l.codeActivite = code(a);
    l.numeroCompte = code(PanelImp->GetCompteItem());
    l.montant = montant;
    // On a commitment being liquidated the earlier lines are the commitment's own: its part of the
    // line counts once, whether the line was proposed by the commitment or added again.
    l.disponible = CadreImputation->DisponibleSaisie(modification && !avecEngagement);
    // The two vectors run in parallel: the index whose service, domain and activity all match
    // gives the amount the commitment offered for that line. With no match, or an incomplete
    // choice, disponibleEngagement keeps its initial value.
    if (avecEngagement && s && d && a)
        for (std::size_t i = 0; i < lignesEngagement_.size(); ++i) {
            const LigneEngagementFiltre& e = lignesEngagement_[i];
            if (e.serviceId == s->Id && e.domaineId == d->Id && e.activiteId == a->Id)
                l.disponibleEngagement = disponiblesEngagement_[i];
        }
    l.lignes = &CadreImputation->Lignes();
    // -1 marks a line being added, which has no place in the list yet; otherwise this is the
    // position of the line under edit.
    l.indexEdite = modification ? CadreImputation->IndexCourant() : -1;
    return AppliquerControleLigne(
        ControlerLigneLiquidation(l), *PanelImp, [this](const QString& m, Currency depasse) { return CadreImputation->AccepterDepassement(m, depasse); },
        [this](const QString& m) { avertir(m); });
}

// These callbacks outlive this function, so the small lambdas are captured by value. They read the
// radio buttons, the picker and lignesEngagement_ at each call, and a later change of commitment
// or choice therefore takes effect without wiring them again.
void TfrmDetailLiquidation::brancherFiltres() {
    TChoixImputations& choix = PanelImp->Choix();
    // Negative restriction ids are brought to 0: -1 becomes 0, while 12 stays 12.
    choix.restrictionServiceId = std::max(0, dm_.Restrictions().RestrictionServiceId());
    choix.restrictionDomaineId = std::max(0, dm_.Restrictions().RestrictionDomaineId());
    choix.restrictionActiviteId = std::max(0, dm_.Restrictions().RestrictionActiviteId());
    auto avecEngagement = [this] { return mode_ == mCreation && rbAvec->isChecked(); };
    auto compteChoisi = [this] {
        const TCompteItem* c = PanelImp->GetCompteItem();
        return c ? c->Code : QString();
    };
    auto serviceChoisi = [this] {
        const TServiceItem* s = PanelImp->GetServiceItem();
        return s ? s->Code : QString();
    };
    choix.OnServicesFilter = [this, avecEngagement](bool& accepte, const TServiceItem& s) {
        accepte = ServiceOffert(avecEngagement(), lignesEngagement_, s.Id);
    };
    choix.OnDomainesFilter = [this, avecEngagement](bool& accepte, const TDomaineItem& d) {
        accepte = DomaineOffert(avecEngagement(), lignesEngagement_, d.Id, d.Code);
    };
    // The account already chosen is passed along here, and OnComptesFilter passes the activity in
    // return, so the two can be picked in either order. A missing domain counts as -1 and a
    // missing service or account as an empty code.
    choix.OnActivitesFilter = [this, avecEngagement, compteChoisi, serviceChoisi](bool& accepte,
                                                                                 const TActiviteItem& a) {
        const TDomaineItem* d = PanelImp->GetDomaineItem();
        accepte = ActiviteOfferte(avecEngagement(), lignesEngagement_, d ? d->Id : -1, a.Id, serviceChoisi(), a.Code,
                                  compteChoisi());
    };
    choix.OnComptesFilter = [this, serviceChoisi](bool& accepte, const TCompteItem& c) {
        const TActiviteItem* a = PanelImp->GetActiviteItem();
        accepte = ActiviteCompteCompatibles(serviceChoisi(), a ? a->Code : QString(), c.Code);
    };
    choix.OnGrilleFilter = [this, avecEngagement, compteChoisi](bool& accepte, const TGrilleItem& g) {
        TImputationList& l = CadreImputation->Lignes();
        // The service of the first line already entered goes to the filter with each candidate
        // row; -1 says there is no line yet.
        const int premier = l.Count() > 0 ? l.GetLigne(0).ServiceId() : -1;
        accepte = LigneGrilleOfferte(avecEngagement(), lignesEngagement_, premier, g.ServiceId, g.DomaineId,
                                     g.ActiviteId, g.CodeService, g.CodeDomaine, g.CodeActivite, g.NumeroCompte,
                                     compteChoisi());
    };
    // A new line proposes what the liquidation still lacks.
    auto etatCadre = PanelImp->OnStateChange;
    PanelImp->OnStateChange = [this, etatCadre](TStateChange etat) {
        // The handler found earlier runs first, so the amount set below is not overwritten by it.
        if (etatCadre) etatCadre(etat);
        if (etat == scInit && CadreImputation->ActionCourante() == TCadreImputation::acAjout) {
            // For a liquidation of 1000 with lines totalling 600, a new line proposes 400. With
            // lines totalling 1200 the difference is negative and 0 is proposed. Opening an
            // existing line for modification leaves its amount alone.
            const Currency reste = edMontant->GetValue() - CadreImputation->Lignes().GetTotal();
            PanelImp->SetMontant(reste > Currency() ? reste : Currency());
        }
    };
}

// Returns Rejected without showing anything when Preparer fails. createdId is -1 if nothing was
// created. In creation, "Appliquer" followed by Cancel returns Rejected although createdId holds
// the last liquidation saved, so callers should not rely on the result alone.
int TfrmDetailLiquidation::ShowCreateModal(TdmLiquidations& dm, int mode, int selectionKind, std::int64_t& createdId,
                                           const std::function<void()>& rafraichirListe, QWidget* owner) {
    TfrmDetailLiquidation f(dm, owner);
    f.rafraichirListe_ = rafraichirListe;
    createdId = -1;
    if (!f.Preparer(mode, selectionKind)) return QDialog::Rejected;
    const int r = f.exec();
    createdId = f.CreeId();
    return r;
}

// mode_ is set before anything else because initialiserCadre, InitForm and RemplirTiers read it. A
// false result means there is nothing to show and the dialog must not be run. The creation branch
// returns early, as it has no record to load.
bool TfrmDetailLiquidation::Preparer(int mode, int selectionKind) {
    mode_ = mode;
    selectionKind_ = selectionKind;
    creeId_ = -1;
    // The supplier list is loaded before InitForm or ChoisirEngagement selects a supplier by id.
    pnFournisseur->ChargerFournisseurs();
    pnMarche->setVisible(dm_.EtablissementEPCP());
    if (mode == mCreation) {
        setWindowTitle(QStringLiteral("Création d'une liquidation"));
        helpContext_ = 341;
        btAppliquer->show();
        // Enter saves and stays in the dialog, ready for the next liquidation; in modification the
        // default button is btOK, which closes.
        btAppliquer->setDefault(true);
        btOK->show();
        btAnnuler->show();
        btFermer->hide();
        edNumero->clear();
        stOrigine->setText(QStringLiteral("Interne"));
        // The entry date shown is the session's working date, not the computer's clock.
        edDateSaisie->setText(dm_.Session().dateTravail.toString(QStringLiteral("dd/MM/yyyy")));
        // The supplier comes from the commitment and cannot be chosen by hand; rbSansClick opens
        // it for entry.
        pnFournisseur->SetAcces(TAcces::AccesVisu);
        initialiserCadre(kAvecEngagement);
        RemplirEngagements();
        CadreImputation->AfficherLignes();
        // Adding a line stays impossible until ChoisirEngagement has loaded a commitment or
        // rbSansClick has dropped the need for one.
        CadreImputation->ActionAjouterImputation()->setEnabled(false);
        edMontant->SetValue(Currency());
        // pnFournisseurFournisseurChange enables the invoice number again once a supplier is set.
        EdDemat->setEnabled(false);
        cbTiers->setEnabled(false);
        lbTiers->setEnabled(false);
        ImTiers->hide();
        cbEngagement->setFocus();
        return true;
    }
    btAppliquer->hide();
    if (mode == mModification) {
        setWindowTitle(QStringLiteral("Modification d'une liquidation"));
        helpContext_ = 341;
        btOK->show();
        btOK->setDefault(true);
        btAnnuler->show();
        btFermer->hide();
        // Whether a liquidation has a commitment, which one, and whether it is total or partial
        // are settled at creation, so these controls are locked in modification.
        rbAvec->setEnabled(false);
        rbSans->setEnabled(false);
        rgTotale->setEnabled(false);
        cbEngagement->setEnabled(false);
    } else {
        setWindowTitle(QStringLiteral("Visualisation d'une liquidation "));
        helpContext_ = 345;
        btOK->hide();
        btAnnuler->hide();
        btFermer->show();
        for (QWidget* w : std::initializer_list<QWidget*>{rbAvec, rbSans, cbEngagement, edMontant, sePieces,
                                                          edReferences, edCommentaires, cbTiers, rgTotale, EdDemat})
            w->setEnabled(false);
        pnFournisseur->SetAcces(TAcces::AccesVisu);
        pnMarche->SetAcces(TPanelMarche::AVisu);
        DBNavigator->show();
    }
    // The frame has to be ready before the reload, because InitForm loads the budget lines
    // straight into its list. The kind given here is provisional: InitForm sets it again once the
    // commitment is known.
    initialiserCadre(kSansEngagement);
    // Fails when the liquidation has been deleted or "mandatée" meanwhile, or when the user
    // declines to see the modified values.
    if (!RechargerLiquidation()) return false;
    if (mode == mVisualisation) majNavigateur();
    if (mode == mModification) {
        const bool avec = liquidation_->EngagementId() != -1;
        // With a commitment the supplier is imposed and stays read-only; without one it may be
        // changed.
        pnFournisseur->SetAcces(avec ? TAcces::AccesVisu : TAcces::AccesMAJ);
        // This test follows the general supplier access so that its lock prevails. EdDemat is not
        // in the list and keeps the state InitForm gave it.
        if (liquidation_->CodeOrigine() == kOrigineDAOComptable) {
            // Made from an expense paid before authorisation: only the header may change.
            pnFournisseur->SetAcces(TAcces::AccesVisu);
            pnMarche->SetAcces(TPanelMarche::AVisu);
            for (QWidget* w : std::initializer_list<QWidget*>{edMontant, sePieces, edReferences, edCommentaires,
                                                              cbTiers, CadreImputation})
                w->setEnabled(false);
        }
    }
    return true;
}

// Rereads the current row's liquidation and compares it with what the list held before the form is
// touched. The refusals return ahead of viderLignes, so the previous content stays on screen.
bool TfrmDetailLiquidation::RechargerLiquidation() {
    liquidation_->RetenirChargement(dm_.GetCurrentLiquidation());
    dm_.RelireLiquidation();
    switch (dm_.ComparerLiquidationCourante(selectionKind_)) {
        // Answering yes goes on with the values just reread; any other answer abandons the load.
        case clModifiee:
            if (MessageDlgQOR(QStringLiteral("La liquidation a été modifiée !\rVoulez-vous éditer ses nouvelles "
                                             "valeurs ?"),
                              mtWarning, mbYesNo, 0) != mrYes)
                return false;
            break;
        case clSupprimee:
            avertir(QStringLiteral("La liquidation a été supprimée par un autre utilisateur !\rPensez à rafraîchir "
                                   "votre affichage"));
            return false;
        case clMandatee:
            avertir(QStringLiteral("La liquidation a été mandatée par un autre utilisateur !\rPensez à rafraîchir "
                                   "votre affichage"));
            return false;
        default:
            break;
    }
    // The list is emptied first because InitForm loads the new lines into the same object.
    viderLignes();
    InitForm();
    TImputationList& lignes = CadreImputation->Lignes();
    // The copy is taken before RegrouperParDomaine, so it holds the lines as loaded and not as
    // grouped.
    CadreImputation->LignesPrecedentes().Clear();
    lignes.CopierVers(CadreImputation->LignesPrecedentes());
    if (affectation_ && liquidation_->Marche() == QLatin1String("O")) {
        dm_.OuvrirInfosMarche();
        affectation_->ChargerDepuis(dm_.qrInfosMarche);
        liquidation_->SetAffectation(affectation_.get());
    }
    if (lignes.Count() > 0) {
        // The first line's service and account become the list's preselection. An empty list has
        // no first line to read, hence the test on Count.
        lignes.servicePreselectionneId = lignes.GetLigne(0).ServiceId();
        lignes.comptePreselectionneId = lignes.GetLigne(0).compteId;
        lignes.codeComptePreselectionne = lignes.GetLigne(0).codeCompte;
        lignes.RegrouperParDomaine();
    }
    CadreImputation->AfficherLignes();
    return true;
}

// Carries the loaded record to the widgets. It reads mode_ and expects the lines to have been
// emptied and dm_'s datasets to be on the right record.
void TfrmDetailLiquidation::InitForm() {
    TObjLiquidation& o = *liquidation_;
    // The object must be given the frame's list before Charger, which then fills that list
    // directly.
    o.SetImputations(&CadreImputation->Lignes());
    o.Charger();
    db::Dataset& liste = dm_.qrGrilleVisu;
    edNumero->setText(QString::number(o.Numero()));
    stOrigine->setText(o.Origine());
    // The entry date comes from the current row of the list and not from the object; without an
    // open, non-empty list the field is left as it was.
    if (liste.Active() && !liste.IsEmpty())
        edDateSaisie->setText(liste.FieldByName(QStringLiteral("DateSaisie")).AsDate().toString(QStringLiteral("dd/MM/yyyy")));
    // Raised while the combo and the other fields are filled, so that cbEngagementExit and
    // ChoisirEngagement return at once instead of reloading lines.
    remplissage_ = true;
    if (o.EngagementId() == -1) {
        rbSans->setChecked(true);
        cbEngagement->hide();
        stEngagement->hide();
        edMontantEngagement->hide();
        CadreImputation->Lignes().SetTypeDocument(kSansEngagement);
    } else {
        rbAvec->setChecked(true);
        cbEngagement->show();
        cbEngagement->clear();
        cbEngagement->setToolTip(QString());
        db::Dataset& d = dm_.qrLiquidation;
        // A single descriptive item is added and engagements_ stays empty, so engagementChoisi()
        // gives -1 outside creation. Code that needs the commitment there must ask
        // liquidation_->EngagementId().
        cbEngagement->addItem(d.FieldByName(QStringLiteral("NumEngagement")).AsString() + QStringLiteral(" - ") +
                              d.FieldByName(QStringLiteral("RefEngagement")).AsString());
        // In modification the lines are handled as if there were no commitment, with engagementId
        // at -1; viewing keeps the real kind and id.
        CadreImputation->Lignes().SetTypeDocument(mode_ == mModification ? kSansEngagement : kAvecEngagement);
        CadreImputation->Lignes().engagementId = mode_ == mModification ? -1 : static_cast<int>(o.EngagementId());
    }
    pnFournisseur->SetFournisseurId(o.FournisseurId());
    edMontant->SetValue(o.Montant());
    sePieces->setValue(o.NbPieces());
    edReferences->setText(o.Reference());
    edCommentaires->setText(o.Commentaire());
    // Must follow SetFournisseurId, since the payees listed are those of the supplier currently in
    // the panel.
    RemplirTiers();
    // Any value other than kLiquidationTotale is shown as partial, so exactly one button is meant
    // to be ticked.
    rbTotale->setChecked(o.Partielle() == kLiquidationTotale);
    rbPartielle->setChecked(o.Partielle() != kLiquidationTotale);
    pnMarche->SetIsMarche(dm_.EtablissementEPCP() && o.Marche() == QLatin1String("O"));
    EdDemat->setText(o.NoFacture());
    // The invoice number can be entered only outside view mode and when the session is on the
    // current financial year.
    EdDemat->setEnabled(mode_ != mVisualisation && dm_.Session().exerciceCourant);
    remplissage_ = false;
}

// The grid is redrawn at once so that it does not go on showing lines that have been removed.
void TfrmDetailLiquidation::viderLignes() {
    TCadreImputation::ViderListe(CadreImputation->Lignes());
    CadreImputation->AfficherLignes();
}

// ---- commitment ----

void TfrmDetailLiquidation::RemplirEngagements() {
    remplissage_ = true;
    cbEngagement->clear();
    cbEngagement->setToolTip(QString());
    engagements_.clear();
    dm_.OuvrirEngagements();
    db::Query& q = dm_.qrEngagements;
    for (q.First(); !q.Eof(); q.Next()) {
        const Currency disponible = q.FieldByName(QStringLiteral("MontantEngagement")).AsCurrency();
        // A commitment with nothing left, 0 or less, is not offered. Skipping it before both
        // insertions keeps combo item i and engagements_[i] on the same commitment.
        if (disponible <= Currency()) continue;
        engagements_.push_back({q.FieldByName(QStringLiteral("engagement_id")).AsLargeInt(),
                                q.FieldByName(QStringLiteral("marche")).AsString() == QLatin1String("O"),
                                q.FieldByName(QStringLiteral("fournisseur_id")).AsLargeInt(), disponible});
        cbEngagement->addItem(q.FieldByName(QStringLiteral("numero")).AsString() + QStringLiteral(" - ") +
                              q.FieldByName(QStringLiteral("raison_sociale")).AsString() + QStringLiteral(" - ") +
                              q.FieldByName(QStringLiteral("reference")).AsString());
    }
    // Qt selects the first item added to an empty combo. This undoes that, so no commitment looks
    // chosen before the user picks one.
    cbEngagement->setCurrentIndex(-1);
    cbEngagement->setEditText(QString());
    // The list opens as wide as its longest text.
    cbEngagement->view()->setMinimumWidth(cbEngagement->view()->sizeHintForColumn(0) + 24);
    remplissage_ = false;
}

// Gives the id of the commitment really selected, or -1.
std::int64_t TfrmDetailLiquidation::engagementChoisi() const {
    const int i = cbEngagement->currentIndex();
    if (i < 0 || i >= static_cast<int>(engagements_.size())) return -1;
    // Typing changes the text without moving the index. If item 3 was chosen and its text then
    // altered, the index still says 3, and this comparison makes the answer -1 instead of the
    // earlier commitment.
    if (cbEngagement->currentText() != cbEngagement->itemText(i)) return -1;
    return engagements_[static_cast<std::size_t>(i)].engagementId;
}

// Settles a text typed by hand when the box is left. An empty text is accepted silently here;
// ControlerEcran reports to the checks that no commitment is chosen.
void TfrmDetailLiquidation::cbEngagementExit() {
    if (remplissage_ || mode_ != mCreation || !rbAvec->isChecked()) return;
    const QString texte = cbEngagement->currentText();
    if (texte.isEmpty()) return;
    // A whole-text match ignoring case is tried first, and the looser search of ChercherDansCombo
    // only when that fails.
    int trouve = cbEngagement->findText(texte, Qt::MatchFixedString);
    if (trouve < 0) trouve = ChercherDansCombo(cbEngagement, texte);
    if (trouve < 0) {
        avertir(QStringLiteral("Cet engagement n'existe pas, veuillez en sélectionner un dans la liste."));
        cbEngagement->setCurrentIndex(-1);
        cbEngagement->setEditText(QString());
        // The limits of the previous commitment go with its lines, otherwise controlerLigne and
        // the filters would still apply them.
        lignesEngagement_.clear();
        disponiblesEngagement_.clear();
        viderLignes();
        CadreImputation->ActionAjouterImputation()->setEnabled(false);
        return;
    }
    // Leaving the box on the commitment already selected must not reload it, as that would discard
    // the amounts the user has changed in its lines. The reload takes place when the text or the
    // index differs from the match.
    if (cbEngagement->itemText(trouve) != texte || engagementChoisi() == -1 ||
        cbEngagement->currentIndex() != trouve) {
        cbEngagement->setCurrentIndex(trouve);
        ChoisirEngagement(trouve);
    }
}

// Loads everything that depends on the commitment: supplier, payees, budget lines, limits and
// procurement split. It replaces the lines present, so callers should avoid it when the selection
// has not changed.
void TfrmDetailLiquidation::ChoisirEngagement(int index) {
    if (remplissage_ || index < 0 || index >= static_cast<int>(engagements_.size())) return;
    cbEngagement->setCurrentIndex(index);
    // A text longer than the box shows from its number on, and whole in its tip.
    cbEngagement->lineEdit()->setCursorPosition(0);
    cbEngagement->setToolTip(cbEngagement->currentText());
    // This refers into engagements_ and is used to the end of the method, so nothing called below
    // may refill that vector.
    const TObjCbEngagement& e = engagements_[static_cast<std::size_t>(index)];
    edMontantEngagement->SetValue(e.disponible);
    pnFournisseur->SetFournisseurId(e.fournisseurId);
    // Called outright to list the new supplier's payees and unlock the invoice number.
    pnFournisseurFournisseurChange();
    dm_.OuvrirImputationsEngagement(e.engagementId);
    viderLignes();
    lignesEngagement_.clear();
    disponiblesEngagement_.clear();
    TImputationList& lignes = CadreImputation->Lignes();
    lignes.engagementId = static_cast<int>(e.engagementId);
    lignes.comptePreselectionneId = -1;
    lignes.codeComptePreselectionne.clear();
    db::Query& q = dm_.qrImputationsEngagement;
    for (q.First(); !q.Eof(); q.Next()) {
        TUneLigneImputation& l = lignes.AddLigne();
        // A null column becomes -1, the value used for "none" throughout this dialog, rather than
        // 0.
        const auto entier = [&q](const char* nom) {
            const db::Field& f = q.FieldByName(QString::fromLatin1(nom));
            return f.IsNull() ? -1 : f.AsInteger();
        };
        l.SetImputationId(entier("Imputation_id"));
        l.SetServiceId(entier("ServiceId"));
        l.SetDomaineId(entier("DomaineId"));
        l.SetActiviteId(entier("ActiviteId"));
        l.compteId = entier("CompteReferenceId");
        l.codeService = q.FieldByName(QStringLiteral("ServiceCode")).AsString();
        l.codeDomaine = q.FieldByName(QStringLiteral("DomaineCode")).AsString();
        l.codeActivite = q.FieldByName(QStringLiteral("ActiviteCode")).AsString();
        l.codeCompte = q.FieldByName(QStringLiteral("CompteNumero")).AsString();
        // The line proposes everything its commitment still offers, and keeps the same figure as
        // MontantDisponible. SetDisponible receives a different figure, obtained from dm_ for the
        // service, domain and activity. A commitment line of 500 thus starts at 500, whatever the
        // budget's own credit.
        l.SetMontant(q.FieldByName(QStringLiteral("MontantEngagement")).AsCurrency());
        l.SetMontantDisponible(l.Montant());
        l.SetDisponible(dm_.DisponibleImputation(l.ServiceId(), l.DomaineId(), l.ActiviteId()));
        // Both vectors grow together so that index i means the same line in each. The amount is
        // kept apart from the line because the user may edit the line, while the commitment's
        // share must not follow.
        lignesEngagement_.push_back({l.ServiceId(), l.DomaineId(), l.ActiviteId()});
        disponiblesEngagement_.push_back(l.Montant());
    }
    lignes.servicePreselectionneId = lignesEngagement_.empty() ? -1 : lignesEngagement_.front().serviceId;
    CadreImputation->LignesPrecedentes().Clear();
    // Keeps the commitment's lines as proposed, before any edit. AfficherLignes comes after, once
    // the list is complete.
    lignes.CopierVers(CadreImputation->LignesPrecedentes());
    CadreImputation->AfficherLignes();
    CadreImputation->ActionAjouterImputation()->setEnabled(true);
    if (affectation_) {
        pnMarche->SetIsMarche(e.marche);
        if (e.marche) {
            dm_.OuvrirInfosMarcheEng(e.engagementId);
            affectation_->ChargerDepuis(dm_.qrInfosMarcheEng);
        }
    }
    // When neither button is ticked yet, the focus invites the user to choose between total and
    // partial, which has no default with a commitment.
    if (!rbTotale->isChecked() && !rbPartielle->isChecked()) rbTotale->setFocus();
}

// Goes back to entry with a commitment: supplier, lines and the total or partial choice are reset
// because they will depend on the commitment picked.
void TfrmDetailLiquidation::rbAvecClick() {
    cbEngagement->show();
    cbEngagement->setEnabled(true);
    stEngagement->show();
    edMontantEngagement->show();
    pnFournisseur->SetAcces(TAcces::AccesVisu);
    rgTotale->setEnabled(true);
    // Qt refuses to untick the checked button of an auto-exclusive pair. Taking rbTotale out of
    // the pair for a moment lets both be cleared, leaving the question open.
    rbTotale->setAutoExclusive(false);
    rbTotale->setChecked(false);
    rbPartielle->setChecked(false);
    rbTotale->setAutoExclusive(true);
    CadreImputation->Lignes().SetTypeDocument(kAvecEngagement);
    pnFournisseur->SetFournisseurId(-1);
    viderLignes();
    // rbSansClick dropped the selection, so after switching back, lines cannot be added until a
    // commitment is chosen.
    if (engagementChoisi() == -1) CadreImputation->ActionAjouterImputation()->setEnabled(false);
}

// Forgets all that came from a commitment, including the limits used by the filters and the
// earlier lines held by the frame, then opens the supplier and the lines to free entry.
void TfrmDetailLiquidation::rbSansClick() {
    cbEngagement->hide();
    cbEngagement->setCurrentIndex(-1);
    cbEngagement->setEditText(QString());
    stEngagement->hide();
    edMontantEngagement->hide();
    edMontantEngagement->SetValue(Currency());
    lignesEngagement_.clear();
    disponiblesEngagement_.clear();
    CadreImputation->Lignes().engagementId = -1;
    CadreImputation->LignesPrecedentes().Clear();
    pnFournisseur->SetAcces(TAcces::AccesMAJ);
    // Without a commitment there is nothing to liquidate in part, so "Totale" is imposed and the
    // group locked.
    rbTotale->setChecked(true);
    rgTotale->setEnabled(false);
    CadreImputation->Lignes().SetTypeDocument(kSansEngagement);
    if (affectation_) {
        // The split may come from the commitment being abandoned, so it is emptied before the
        // procurement box is ticked.
        affectation_->Clear();
        pnMarche->SetIsMarche(true);
    }
    pnFournisseur->SetFournisseurId(-1);
    viderLignes();
    CadreImputation->ActionAjouterImputation()->setEnabled(true);
}

// ---- supplier and payees ----

void TfrmDetailLiquidation::pnFournisseurFournisseurChange() {
    // Payees belong to a supplier, so the list is rebuilt at each change of supplier.
    RemplirTiers();
    if (mode_ != mVisualisation && dm_.Session().exerciceCourant) EdDemat->setEnabled(true);
}

// Offers to create the supplier whose typed name is not in the list, subject to the user's right
// on ActionFournisseurs. Refusing the question or leaving the supplier form without OK changes
// nothing here.
void TfrmDetailLiquidation::pnFournisseurUnknownRaisonSociale() {
    const TUser* u = dm_.Session().user;
    if (u && u->GetNiveauAcces(QStringLiteral("ActionFournisseurs")) != fmReadWrite) {
        avertir(QStringLiteral("Vous n'êtes pas autorisé à créer de nouveaux fournisseurs."));
        return;
    }
    if (MessageDlgQOR(QStringLiteral("Ce fournisseur n'existe pas, voulez-vous le créer ?"), mtWarning, mbYesNo, 0) !=
        mrYes)
        return;
    QString code;
    if (TfrmDetailFournisseur::ShowCreateModal(fournisseurs(), 0, code, pnFournisseur->GetRaisonSociale(), this) ==
        mrOk) {
        // The list is reloaded before SetCode so that the new supplier's code can be found in it.
        pnFournisseur->ChargerFournisseurs();
        pnFournisseur->SetCode(code);
        pnFournisseurFournisseurChange();
    }
}

void TfrmDetailLiquidation::pnFournisseurbtDetailClick() {
    const TUser* u = dm_.Session().user;
    const bool ecriture = u && u->GetNiveauAcces(QStringLiteral("ActionFournisseurs")) == fmReadWrite;
    // Mode 1 needs both the write right and a dialog that is not in view mode; in the other cases
    // the supplier form gets mode 2.
    const int mode = !ecriture || mode_ == mVisualisation ? 2 : 1;
    OuvrirFicheFournisseur(fournisseurs(), *pnFournisseur, mode, this);
    // The payees may have been changed in the supplier form, so they are read again.
    if (mode == 1) RemplirTiers();
}

void TfrmDetailLiquidation::RemplirTiers() {
    // Read before the combo is cleared, since tiersChoisi() depends on its index and text; this is
    // how a refill keeps the user's choice.
    std::int64_t garder = tiersChoisi();
    if (mode_ != mCreation && liquidation_->TiersId() != -1) garder = liquidation_->TiersId();
    cbTiers->clear();
    tiers_.clear();
    tiersIncomplets_.clear();
    ImTiers->hide();
    const std::int64_t fournisseur = pnFournisseur->GetFournisseurId();
    // Without a supplier both the combo and the vectors stay empty, and tiersChoisi() gives -1.
    if (fournisseur == -1) return;
    dm_.OuvrirTiers(fournisseur);
    db::Query& q = dm_.qrTiersduFournisseur;
    for (q.First(); !q.Eof(); q.Next()) {
        QString texte = q.FieldByName(QStringLiteral("RAISON_SOCIALE")).AsString() + QStringLiteral(" - ") +
                        q.FieldByName(QStringLiteral("VILLE")).AsString();
        const bool incomplet = q.FieldByName(QStringLiteral("RIB_OK")).AsString() == QLatin1String("N");
        if (incomplet) texte += QStringLiteral("***Incomplet***");
        // Id and flag are stored before addItem because adding the first item makes Qt select it,
        // which fires currentIndexChanged and reads the flag straight away.
        tiers_.push_back(q.FieldByName(QStringLiteral("TIERS_ID")).AsLargeInt());
        tiersIncomplets_.push_back(incomplet);
        cbTiers->addItem(texte);
    }
    // Has to be worked out before the blank entry is added, after which the vector is no longer
    // empty.
    const bool aucun = tiers_.empty();
    // A blank last entry with id -1 lets the user choose no payee. choisirTiers relies on it being
    // last.
    tiers_.push_back(-1);
    tiersIncomplets_.push_back(false);
    cbTiers->addItem(QString());
    cbTiers->setEnabled(!aucun && mode_ != mVisualisation);
    lbTiers->setEnabled(!aucun);
    choisirTiers(garder);
}

// With payees 7 and 9 followed by the blank entry, id 9 selects index 1, while -1 or an unknown id
// selects index 2, the blank one.
void TfrmDetailLiquidation::choisirTiers(std::int64_t tiersId) {
    for (std::size_t i = 0; i < tiers_.size(); ++i)
        if (tiers_[i] == tiersId && tiersId != -1) {
            cbTiers->setCurrentIndex(static_cast<int>(i));
            return;
        }
    cbTiers->setCurrentIndex(cbTiers->count() - 1);
}

// Returns -1 for no selection, for the blank entry and for an index with no matching id.
std::int64_t TfrmDetailLiquidation::tiersChoisi() const {
    const int i = cbTiers->currentIndex();
    if (i < 0 || i >= static_cast<int>(tiers_.size()) || cbTiers->currentText().isEmpty()) return -1;
    return tiers_[static_cast<std::size_t>(i)];
}

// ---- procurement split ----

void TfrmDetailLiquidation::pnMarchebtDetailClick() {
    if (!affectation_) return;
    const Currency montant = edMontant->GetValue();
    // The split distributes the liquidation's amount, so the detail window is not opened for zero
    // or a negative amount.
    if (montant <= Currency()) {
        avertir(QStringLiteral("Le montant de la liquidation doit être strictement positif"));
        edMontant->setFocus();
        return;
    }
    const std::int64_t engagement = engagementChoisi();
    // When the commitment's split has a single line, that line takes the whole amount typed. With
    // several lines the distribution is left to the user.
    if (mode_ == mCreation && engagement != -1 && affectation_->Count() == 1)
        affectation_->GetLigne(0).SetMontant(montant);
    QString type;
    // "L" goes with the liquidation's id and "E" with the commitment's id. The type stays empty in
    // view mode and in creation without a commitment, and the window is told so through
    // !type.isEmpty().
    std::int64_t document = -1;
    if (mode_ == mModification) {
        type = QStringLiteral("L");
        document = liquidation_->LiquidationId();
    } else if (mode_ == mCreation && engagement != -1) {
        type = QStringLiteral("E");
        document = engagement;
    }
    // Places the window relative to the dialog's bottom right corner, in screen coordinates. For a
    // dialog of 900 by 660 the local point is (419, 450).
    const QPoint coin = mapToGlobal(QPoint(width() - 481, height() - 210));
    TfrmVisuAffectationMarche::ShowCreateModal(coin.y(), coin.x(), QString(), *affectation_, document, type,
                                               !type.isEmpty(), montant, mode_ == mVisualisation ? 1 : 0, 3412, 3411);
}

// ---- checks and save ----

bool TfrmDetailLiquidation::ControlerEcran() {
    // The screen is copied into a plain structure so that the rules in ControlerSaisieLiquidation
    // work without widgets. What they must look up or ask goes through the callbacks in q.
    SaisieLiquidation s;
    s.creation = mode_ == mCreation;
    s.avecEngagement = rbAvec->isChecked();
    s.engagementChoisi = engagementChoisi() != -1;
    s.fournisseurChoisi = pnFournisseur->GetFournisseurId() != -1;
    s.montant = edMontant->GetValue();
    s.reference = edReferences->text();
    // -1 means neither button is ticked, which happens with a commitment because both are cleared
    // on purpose.
    s.totaleOuPartielle = rbTotale->isChecked() ? 0 : rbPartielle->isChecked() ? 1 : -1;
    // The box counts only while its panel is visible, and Preparer shows the panel for an EPCP
    // establishment alone.
    s.marcheCoche = pnMarche->isVisible() && pnMarche->GetIsMarche();
    s.etablissementEPCP = dm_.EtablissementEPCP();
    s.exerciceCourant = dm_.Session().exerciceCourant;
    s.fournisseurDematerialise = pnFournisseur->GetDematerialise();
    s.noFacture = EdDemat->text();
    s.nbDecimales = dm_.Session().nbDecimales;
    s.lignes = &CadreImputation->Lignes();
    s.affectation = affectation_.get();
    QuestionsControle q;
    // An account passes if either of the panel's two tests accepts it.
    q.compteMarche = [this](int compteReferenceId) {
        return pnMarche->CompteReferenceAutorise(compteReferenceId) || pnMarche->CompteAutorise(compteReferenceId);
    };
    q.noFactureUnique = [this](const QString& numero) {
        // The liquidation's own id is passed so that its number does not count as a duplicate of
        // itself.
        return fournisseurs().NoFactureUnique(numero, liquidation_->LiquidationId(), pnFournisseur->GetFournisseurId());
    };
    q.demander = [](const QString& question) { return MessageDlgQOR(question, mtWarning, mbYesNo, 0) == mrYes; };
    q.comptesIdentiques = [this] { return CadreImputation->ControleComptes(); };
    const ResultatControle r = ControlerSaisieLiquidation(s, q);
    // Warnings are shown whether or not the entry is valid, and before the focus moves, so that
    // closing a message box does not take the focus away from the field to correct.
    for (const QString& m : r.avertissements) avertir(m);
    switch (r.focus) {
        case FocusControle::Engagement:
            cbEngagement->setFocus();
            break;
        case FocusControle::Fournisseur:
            pnFournisseur->SetFocus();
            break;
        case FocusControle::Montant:
            edMontant->setFocus();
            break;
        case FocusControle::Reference:
            edReferences->setFocus();
            break;
        case FocusControle::Totale:
            rbTotale->setFocus();
            break;
        case FocusControle::NoFacture:
            EdDemat->setFocus();
            break;
        default:
            break;
    }
    return r.valide;
}

// True means the save may go on. The call on the lines has the opposite sense, true for an
// overrun, hence the early false. Enregistrer hands this method to dm_, which decides when to run
// it.
bool TfrmDetailLiquidation::ControleDepassement() {
    if (CadreImputation->Lignes().ControleDepassement()) return false;
    if (affectation_ && pnMarche->GetIsMarche()) {
        QString type;
        std::int64_t document = -1;
        // Same type and document pairing as in pnMarchebtDetailClick. Without a commitment in
        // creation, the thresholds are tested with an empty type and -1.
        if (mode_ == mModification) {
            type = QStringLiteral("L");
            document = liquidation_->LiquidationId();
        } else if (engagementChoisi() != -1) {
            type = QStringLiteral("E");
            document = engagementChoisi();
        }
        if (!affectation_->ControleSeuils(dm_.AffectationMarche(), type, document)) return false;
    }
    return true;
}

// Copies the whole screen into liquidation_. Arguments are positional and several neighbours share
// a type, so an exchange of two would compile unnoticed.
void TfrmDetailLiquidation::RenseignerLiquidation() {
    const bool marche = dm_.EtablissementEPCP() && pnMarche->GetIsMarche();
    // Kept before Renseigner, which is given kOrigineInterne when the code is empty. In
    // modification the saved value is put back at the end, so even an empty origin survives the
    // save.
    const QString code = liquidation_->CodeOrigine();
    // In modification the commitment's id is taken from the object, because the combo gives -1
    // there.
    liquidation_->Renseigner(
        mode_ == mModification ? dm_.GetCurrentLiquidation() : -1, -1,
        mode_ == mModification && !code.isEmpty() ? code : kOrigineInterne,
        rbAvec->isChecked() && mode_ == mCreation ? engagementChoisi() : liquidation_->EngagementId(),
        rbTotale->isChecked() ? kLiquidationTotale : kLiquidationPartielle, pnFournisseur->GetFournisseurId(),
        tiersChoisi(), edMontant->GetValue(), sePieces->value(), edReferences->text(), edCommentaires->text(), QString(),
        QString(), QString(), Currency(), QString(), Currency(), marche ? QStringLiteral("O") : QStringLiteral("N"),
        affectation_.get(), &CadreImputation->Lignes(), EdDemat->text(),
        pnFournisseur->GetDematerialise() && dm_.Session().exerciceCourant ? QStringLiteral("O") : QStringLiteral("N"));
    if (mode_ == mModification) liquidation_->SetCodeOrigine(code);
}

bool TfrmDetailLiquidation::Enregistrer() {
    RenseignerLiquidation();
    std::int64_t cree = -1;
    // Disabling "Annuler" is what makes reject() refuse to close during the save, so it must be
    // enabled again before any return below.
    btAnnuler->setEnabled(false);
    const ResultatSauvegarde r =
        dm_.Enregistrer(*liquidation_, mode_ == mCreation, cree, [this] { return ControleDepassement(); });
    btAnnuler->setEnabled(true);
    if (r.issue == IssueSauvegarde::Sauvee) {
        // Only a successful creation changes the id that ShowCreateModal returns; a failed one
        // leaves the previous id in place.
        if (mode_ == mCreation) creeId_ = cree;
        return true;
    }
    // An empty message means there is nothing to add, so no blank warning is shown. The dialog
    // stays open with its entry intact.
    if (!r.message.isEmpty()) avertir(r.message);
    return false;
}

void TfrmDetailLiquidation::btOKClick() {
    // Enter can trigger this button while a field still has the focus. Moving the focus first ends
    // that field's entry, so a commitment just typed is matched by cbEngagementExit before the
    // checks read the screen.
    btOK->setFocus();
    if (ControlerEcran() && Enregistrer()) accept();
}

// Saves without closing, for entry in series. A refused check or a failed save leaves the screen
// untouched, and the form is cleared only once the liquidation is stored.
void TfrmDetailLiquidation::btAppliquerClick() {
    btAppliquer->setFocus();
    if (!ControlerEcran() || !Enregistrer()) return;
    // The caller may pass no function, so it is tested before the call.
    if (rafraichirListe_) rafraichirListe_();
    viderPourSuivante();
}

void TfrmDetailLiquidation::viderPourSuivante() {
    // The object now holds the liquidation just created: the next invoice-number test excludes it.
    const bool avec = rbAvec->isChecked();
    if (avec) {
        // The commitments are read again because the save has used part of one: its remaining
        // amount has changed, and it leaves the list if nothing remains.
        RemplirEngagements();
        edMontantEngagement->SetValue(Currency());
        rbTotale->setAutoExclusive(false);
        rbTotale->setChecked(false);
        rbPartielle->setChecked(false);
        rbTotale->setAutoExclusive(true);
        // Cleared with the commitment, otherwise the filters and controlerLigne would apply the
        // previous one's lines to the next entry.
        lignesEngagement_.clear();
        disponiblesEngagement_.clear();
    }
    edMontant->SetValue(Currency());
    pnFournisseur->SetFournisseurId(-1);
    cbTiers->clear();
    tiers_.clear();
    cbTiers->setEnabled(false);
    lbTiers->setEnabled(false);
    ImTiers->hide();
    sePieces->setValue(0);
    edReferences->clear();
    edCommentaires->clear();
    EdDemat->clear();
    // The split belonged to the liquidation just saved and must not carry over to the next.
    if (affectation_) affectation_->Clear();
    TImputationList& lignes = CadreImputation->Lignes();
    if (avec) {
        viderLignes();
        // The preselected service and account came from the previous commitment; ChoisirEngagement
        // sets them again.
        lignes.servicePreselectionneId = -1;
        lignes.comptePreselectionneId = -1;
        lignes.codeComptePreselectionne.clear();
        CadreImputation->LignesPrecedentes().Clear();
        CadreImputation->ActionAjouterImputation()->setEnabled(false);
        cbEngagement->setFocus();
    } else {
        // The same budget lines stay for the next liquidation, their credit lowered by what was used.
        for (int i = 0; i < lignes.Count(); ++i) {
            // The credit is reduced before the amount is reset, as the reverse order would
            // subtract zero. A line with 1000 available and 300 used goes on with 700 available
            // and an amount of 0.
            TUneLigneImputation& l = lignes.GetLigne(i);
            l.SetDisponible(l.Disponible() - l.Montant());
            l.SetMontant(Currency());
        }
        CadreImputation->AfficherLignes();
        pnFournisseur->SetFocus();
    }
}

}  // namespace qor::pilvo::liquidations
