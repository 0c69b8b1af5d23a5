/*
 * Runs the dialog that creates, changes or shows one supply order. The constructor builds the
 * widgets, wires the budget-line entry, fills the combos and then sets what the mode allows; an
 * existing order or a model is afterwards copied into the fields by charger. Two working lists
 * carry the order until it is saved: the article lines and the budget lines, the total of the
 * first being handed to the second as the document's amount. Valider gathers the fields, has them
 * checked, and saves the whole in one call that also receives the last credit and market controls.
 * Nothing entered for the order itself is written before that call.
 */
#include "pilvo/supply_orders/ui/supply_order_dialog.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QVBoxLayout>

#include "framework/column_length.h"
#include "framework/globals.h"
#include "framework/message_dialog.h"
#include "framework/tools.h"
#include "framework/ui/search_combo.h"
#include "framework/ui/child_window_host.h"
#include "framework/ui/dialog_runner.h"
#include "framework/ui/entry_limit.h"
#include "framework/ui/guarded_handler.h"
#include "framework/user.h"
#include "pilvo/market/ui/market_split_dialog.h"
#include "pilvo/suppliers/suppliers.h"
#include "pilvo/suppliers/ui/supplier_window.h"
#include "pilvo/supply_orders/ui/supply_parameter_dialogs.h"
#include "platform/text/formats.h"

using namespace qor::pilvo::budget;
using namespace qor::pilvo::market;
using namespace qor::pilvo::suppliers;

namespace qor::pilvo::supply_orders {

namespace {
QString q(const char* t) { return QString::fromUtf8(t); }
void avertir(const QString& t) { MessageDlgQOR(t, mtWarning, mbOKOnly, 0); }

// Signals are blocked during the refill, otherwise clearing and adding items would run the
// handlers on half-filled lists, such as the one that follows a change of series. The combo ends
// with nothing selected and no text, so a caller that wants an item shown selects it afterwards.
void remplir(QComboBox* combo, const TLignesComboAppro& lignes) {
    const QSignalBlocker b(combo);
    combo->clear();
    for (const TLigneComboAppro& l : lignes) combo->addItem(l.texte, l.id);
    combo->setCurrentIndex(-1);
    if (combo->isEditable()) combo->setEditText(QString());
}

// The id of the item the combo shows exactly; "-1" when none.
QString idCombo(const QComboBox* combo) {
    const int i = combo->currentIndex();
    // In an editable combo the current index can lag behind the text being typed, so an item
    // counts only when its text is still the one shown. With "Mairie" selected and "Mairie annexe"
    // typed, the answer is "-1" and not the id of "Mairie".
    if (i < 0 || (combo->isEditable() && combo->currentText() != combo->itemText(i))) return q("-1");
    return combo->itemData(i).toString();
}

// An empty or unknown id leaves the combo without a selection, and the typed text is cleared too,
// so that no text stays on display without an id behind it.
void selectionner(QComboBox* combo, const QString& id) {
    const int i = id.isEmpty() ? -1 : combo->findData(id);
    combo->setCurrentIndex(i);
    if (i < 0 && combo->isEditable()) combo->setEditText(QString());
}

QComboBox* comboSaisie(QWidget* parent, const char* nom, int longueur) {
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(nom));
    // This call has to come before the next use of the line edit: a new combo is not editable, and
    // lineEdit() is null until it has been made so.
    BrancherRechercheCombo(c);
    c->lineEdit()->setMaxLength(longueur);
    return c;
}

// The quantity as typed: no trailing zero, no separator for a whole number.
QString texteQuantite(Currency c) {
    // With the four decimals asked for, 12.5000 becomes "12.5", and 100.0000 loses its four zeros
    // and then its separator to give "100". The separator is what stops the loop before it eats
    // the zeros of the whole part.
    QString t = c.toString(4);
    while (t.endsWith(QLatin1Char('0'))) t.chop(1);
    if (t.endsWith(QLatin1Char('.'))) t.chop(1);
    return t;
}

bool oui(db::Dataset& d, const char* champ) {
    return d.FieldByName(QString::fromLatin1(champ)).AsString().trimmed().toUpper() == QLatin1String("O");
}
// A null column gives an empty string, which selectionner takes as no selection; it is thus kept
// apart from a real id of 0.
QString idChamp(db::Dataset& d, const char* champ) {
    const db::Field& f = d.FieldByName(QString::fromLatin1(champ));
    return f.IsNull() ? QString() : QString::number(f.AsLargeInt());
}
}  // namespace

int TfrmDetailAppro::ShowCreateModal(Tdmapprovisionnement* dm, int mode, bool attente, std::int64_t& id,
                                     QWidget* owner) {
    // The id is set to -1 first, so a refused mode, a failed load or a cancelled dialog leaves the
    // caller with no order id. After an accepted creation it is the new order's id, while an
    // accepted modification also gives -1 because Valider keeps an id for a creation only.
    id = -1;
    if (!dm || mode < mdCreation || mode > mdVisualisation) return mrCancel;
    TfrmDetailAppro f(*dm, mode, attente, owner);
    if (mode != mdCreation && !f.ChargerAppro()) return mrCancel;
    const int r = ExecuterDialogue(f) == QDialog::Accepted ? mrOk : mrCancel;
    id = f.ResultId();
    return r;
}

int TfrmDetailAppro::VoirApprovisionnement(TdmMain& dm, const SessionContext& session, std::int64_t id,
                                           QWidget* owner) {
    // The data module lives on this stack frame and is declared before the dialog, which holds a
    // reference to it. Objects are destroyed in reverse order, so the dialog goes first; keep the
    // two declarations in this order.
    Tdmapprovisionnement appro(dm, session);
    TfrmDetailAppro f(appro, mdVisualisation, false, owner);
    f.pnNumero->show();
    if (!f.ChargerParId(id)) return mrCancel;
    return ExecuterDialogue(f) == QDialog::Accepted ? mrOk : mrCancel;
}

int TfrmDetailAppro::VoirDepuisListe(TdmMain& dm, const SessionContext& session, TdmapprosListe& liste,
                                     QWidget* owner) {
    const std::int64_t id = liste.GetIdCourant();
    if (id == -1) return mrCancel;
    Tdmapprovisionnement appro(dm, session);
    TfrmDetailAppro f(appro, mdVisualisation, false, owner);
    // The dialog borrows the caller's list and does not own it. The navigation buttons move the
    // cursor of that same list, so it must stay alive and open for as long as the dialog runs.
    f.liste_ = &liste;
    f.DBNavigator->show();
    f.pnNumero->show();
    if (!f.ChargerParId(id)) return mrCancel;
    f.majNavigateur();
    return ExecuterDialogue(f) == QDialog::Accepted ? mrOk : mrCancel;
}

// Moves the list's cursor, then loads the order it stands on: 0 is first, 1 previous, 2 next, and
// any other value last. These are the indexes of the four buttons made in construire, so both must
// keep the same order.
void TfrmDetailAppro::DBNavigatorClick(int sens) {
    if (!liste_ || !liste_->tqGrilleVisuAppros.Active() || liste_->tqGrilleVisuAppros.IsEmpty()) return;
    db::Query& l = liste_->tqGrilleVisuAppros;
    switch (sens) {
        case 0: l.First(); break;
        case 1: l.Prior(); break;
        // Next on the last row runs past the end; going back to the last row keeps the cursor on a
        // real order before its id is read.
        case 2: l.Next(); if (l.Eof()) l.Last(); break;
        default: l.Last(); break;
    }
    ChargerParId(liste_->GetIdCourant());
    majNavigateur();
}

void TfrmDetailAppro::majNavigateur() {
    if (!liste_) return;
    db::Query& l = liste_->tqGrilleVisuAppros;
    const bool lignes = l.Active() && !l.IsEmpty();
    // RecNo counts from 1. With three rows and the cursor on the first, only the two forward
    // buttons are enabled; on row 2 all four are; on a closed or empty list none is.
    const bool avant = lignes && l.RecNo() > 1;
    const bool apres = lignes && l.RecNo() < l.RecordCount();
    btNavigation[0]->setEnabled(avant);
    btNavigation[1]->setEnabled(avant);
    btNavigation[2]->setEnabled(apres);
    btNavigation[3]->setEnabled(apres);
}

bool TfrmDetailAppro::ChargerParId(std::int64_t id) {
    dm_.InitInfosModele(id);
    // No row for this id means the order has gone since the list was read. The test comes before
    // the fields are touched, so what was on display stays as it was and the caller gets false.
    if (dm_.tqInfos.IsEmpty()) {
        avertir(q("L'approvisionnement a été supprimé par un autre utilisateur !\rPensez à rafraîchir votre affichage."));
        return false;
    }
    approId_ = id;
    // Has to be set before charger runs, because charger reads it to decide how the anticipated
    // box is ticked and whether the number and edition date are filled in.
    horsSaisie_ = true;
    charger(dm_.tqInfos, id);
    aide_ = 3291;
    return true;
}

TfrmDetailAppro::TfrmDetailAppro(Tdmapprovisionnement& dm, int mode, bool attente, QWidget* owner)
    : TfrmModeleDetail(owner), dm_(dm), mode_(mode), attente_(attente), droits_(TDroitsAppro::DuUtilisateur(dm.Session())) {
    setObjectName(q("frmDetailAppro"));
    aide_ = attente_ ? 3233 : 324;
    // The steps follow one another's needs: the widgets must exist before anything else here uses
    // them, and brancherSaisie chains whatever OnStateChange handler the panel has at that time,
    // so Initialiser, which receives the panel, stays ahead of it.
    construire();
    CadreImputation->Initialiser(mode_, 3, PanelImp);
    brancherSaisie();
    epcp_ = dm_.EtablissementSuitMarche();
    // The market split exists only in an establishment that follows markets. Elsewhere split_
    // stays null, which is why the code using it tests either epcp_ or the pointer.
    if (epcp_) {
        split_ = std::make_unique<TAffectationMarche>();
        pnMarche->show();
    } else {
        pnMarche->hide();
    }
    pnFournisseur->ChargerFournisseurs();
    remplirCombos();
    switch (mode_) {
    case mdCreation:
        setWindowTitle(q("Création d'un approvisionnement"));
        // The check boxes are wired to clicked, which setChecked does not emit. Ticking a box from
        // code therefore runs no handler, and the constructor calls chkBonClick itself to work out
        // whether the anticipated box may be offered.
        chkBon->setChecked(true);
        chkAnticipe->setEnabled(false);
        if (dernierJour()) {
            // From the last day of the exercise every new order belongs to the next one, on an order form.
            chkAnticipe->setChecked(true);
            chkAnticipe->setEnabled(false);
            chkBon->setEnabled(false);
            chkSansImputation->setEnabled(false);
            cbOperation->setEnabled(false);
        } else {
            chkBonClick();
        }
        cbModeles->setEnabled(false);
        if (epcp_) pnMarche->SetIsMarche(true);
        // The budget lines get a pointer into the frame's list of earlier lines, not a copy. For a
        // new order that list has nothing to count back; for a loaded one charger fills it and
        // sets the same pointer.
        Lignes().lignesPrecedentes = &CadreImputation->LignesPrecedentes();
        break;
    case mdModification:
        setWindowTitle(q("Modification d'un approvisionnement"));
        // Once an order is no longer a waiting one, its series and its supplier are fixed: a
        // modification opens both for a waiting order only. The model box works the other way
        // round and is open only when the order is not waiting.
        cbSeries->setEnabled(attente_);
        chkAnticipe->setEnabled(false);
        chkSansImputation->setEnabled(false);
        pnFournisseur->SetAcces(attente_ ? TAcces::AccesMAJ : TAcces::AccesVisu);
        chkModele->setEnabled(!attente_);
        pnModele->hide();
        break;
    default:
        setWindowTitle(q("Visualisation d'un approvisionnement"));
        for (QWidget* w : std::initializer_list<QWidget*>{gbSerie, gbSpecifique, pnUtiliserModele}) w->setEnabled(false);
        pnFournisseur->SetAcces(TAcces::AccesVisu);
        pnModele->hide();
        ActionAjouterArticle->setEnabled(false);
        pnMarche->SetAcces(TPanelMarche::AVisu);
        btOK->hide();
        btCancel->setText(q("Fermer"));
        break;
    }
    majActionsArticles();
}

TfrmDetailAppro::~TfrmDetailAppro() = default;

bool TfrmDetailAppro::dernierJour() const {
    return EstDernierJourExercice(dm_.Session().dateTravail, dm_.Session().anneeExercice);
}

// Creates the widgets from top to bottom and connects the signals last, so values set during
// construction run no handler of the dialog. The widgets and layouts belong to their Qt parents
// and are freed with the dialog, without an explicit delete.
void TfrmDetailAppro::construire() {
    auto* l = new QVBoxLayout(this);

    pnModele = new QWidget(this);
    auto* lm = new QHBoxLayout(pnModele);
    lm->setContentsMargins(0, 0, 0, 0);
    chkDapresModele = new QCheckBox(q("D'après un modèle"), pnModele);
    cbModeles = new QComboBox(pnModele);
    cbModeles->setObjectName(q("cbModeles"));
    lm->addWidget(chkDapresModele);
    lm->addWidget(cbModeles, 1);
    l->addWidget(pnModele);

    gbSerie = new QGroupBox(this);
    auto* lg = new QVBoxLayout(gbSerie);
    pnNumero = new QWidget(gbSerie);
    auto* lnum = new QHBoxLayout(pnNumero);
    lnum->setContentsMargins(0, 0, 0, 0);
    edNumero = new QLineEdit(pnNumero);
    edNumero->setObjectName(q("edNumero"));
    edDateEdition = new QLineEdit(pnNumero);
    edDateEdition->setObjectName(q("edDateEdition"));
    for (QLineEdit* e : {edNumero, edDateEdition}) e->setReadOnly(true);
    lnum->addWidget(new QLabel(q("Numéro"), pnNumero));
    lnum->addWidget(edNumero, 1);
    lnum->addWidget(new QLabel(q("Date d'édition"), pnNumero));
    lnum->addWidget(edDateEdition, 1);
    pnNumero->hide();
    lg->addWidget(pnNumero);
    auto* ls = new QHBoxLayout;
    lg->addLayout(ls);
    ls->addWidget(new QLabel(q("Série"), gbSerie));
    cbSeries = new QComboBox(gbSerie);
    cbSeries->setObjectName(q("cbSeries"));
    ls->addWidget(cbSeries, 1);
    chkBon = new QCheckBox(q("&Avec bon original"), gbSerie);
    chkAnticipe = new QCheckBox(q("Anticipé"), gbSerie);
    chkAnticipe->setToolTip(q("Aprrovisionnement de l'exercice suivant"));
    chkSansImputation = new QCheckBox(q("Sans imputation"), gbSerie);
    for (QWidget* w : std::initializer_list<QWidget*>{chkBon, chkAnticipe, chkSansImputation}) ls->addWidget(w);
    l->addWidget(gbSerie);

    pnFournisseur = new TPanelFournisseurDF(this);
    pnFournisseur->setTitle(q("Fournisseur"));
    pnFournisseur->SetAcces(TAcces::AccesMAJ);
    pnFournisseur->setMinimumHeight(86);
    l->addWidget(pnFournisseur);

    gbSpecifique = new QGroupBox(this);
    auto* g = new QGridLayout(gbSpecifique);
    edReference = new QLineEdit(gbSpecifique);
    edReference->setObjectName(q("edReference"));
    TLimiteSaisie::Poser(edReference,
                         LongueurColonne(dm_.Main().MyConnection(), q("APPROVISIONNEMENTS"), q("REFERENCE"), 60),
                         q("La référence"));
    cbDestinataire = comboSaisie(gbSpecifique, "cbDestinataire", 30);
    cbPointLivraison = comboSaisie(gbSpecifique, "cbPointLivraison", 30);
    cbOperation = comboSaisie(gbSpecifique, "cbOperation", 30);
    cbMessage = comboSaisie(gbSpecifique, "cbMessage", 60);
    cbCodeService = comboSaisie(gbSpecifique, "cbCodeService", 10);
    lbCodeService = new QLabel(q("Code Service"), gbSpecifique);
    chkNonChiffre = new QCheckBox(q("Bon non chiffré"), gbSpecifique);
    chkEmporte = new QCheckBox(q("Commande emportée"), gbSpecifique);
    chkPaye = new QCheckBox(q("Commande payée"), gbSpecifique);
    g->addWidget(new QLabel(q("Référence"), gbSpecifique), 0, 0);
    g->addWidget(edReference, 0, 1, 1, 3);
    g->addWidget(new QLabel(q("Service destinataire"), gbSpecifique), 1, 0);
    g->addWidget(cbDestinataire, 1, 1);
    g->addWidget(new QLabel(q("Point de livraison"), gbSpecifique), 1, 2);
    g->addWidget(cbPointLivraison, 1, 3);
    g->addWidget(new QLabel(q("Opération particulière"), gbSpecifique), 2, 0);
    g->addWidget(cbOperation, 2, 1);
    g->addWidget(lbCodeService, 2, 2);
    g->addWidget(cbCodeService, 2, 3);
    g->addWidget(new QLabel(q("Message Temporel"), gbSpecifique), 3, 0);
    g->addWidget(cbMessage, 3, 1, 1, 3);
    auto* cases = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{chkNonChiffre, chkEmporte, chkPaye}) cases->addWidget(w);
    g->addLayout(cases, 4, 0, 1, 4);
    l->addWidget(gbSpecifique);

    gbArticles = new QGroupBox(q("Articles"), this);
    auto* la = new QHBoxLayout(gbArticles);
    lvArticles = new QTreeWidget(gbArticles);
    lvArticles->setObjectName(q("lvArticles"));
    lvArticles->setRootIsDecorated(false);
    lvArticles->setHeaderLabels({q("Article"), q("Quantité"), q("Prix Unitaire"), q("Remise (%)"), q("Total TTC"),
                                 q("TVA (%)"), q("Observation")});
    lvArticles->setContextMenuPolicy(Qt::ActionsContextMenu);
    // The numbers take the width of their title or their values, the observation that of its title and
    // the label the rest: the seven titles show whole at the dialog's opening size.
    QHeaderView* entetes = lvArticles->header();
    entetes->setStretchLastSection(false);
    entetes->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int c = 1; c <= 5; ++c) entetes->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    entetes->resizeSection(6, entetes->sectionSizeHint(6));
    la->addWidget(lvArticles, 1);
    auto* droite = new QVBoxLayout;
    auto* gbTotal = new QGroupBox(q("TOTAL"), gbArticles);
    auto* ft = new QFormLayout(gbTotal);
    lbHT = new QLabel(q("0.00"), gbTotal);
    lbTVA = new QLabel(q("0.00"), gbTotal);
    lbTTC = new QLabel(q("0.00"), gbTotal);
    for (QLabel* t : {lbHT, lbTVA, lbTTC}) t->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ft->addRow(q("HT"), lbHT);
    ft->addRow(q("TVA"), lbTVA);
    ft->addRow(q("TTC"), lbTTC);
    droite->addWidget(gbTotal);
    pnMarche = new TPanelMarche(gbArticles);
    pnMarche->SetAcces(TPanelMarche::AMAJ);
    pnMarche->setMinimumHeight(34);
    droite->addWidget(pnMarche);
    la->addLayout(droite);
    l->addWidget(gbArticles, 1);

    ActionAjouterArticle = new QAction(q("Ajouter un article"), lvArticles);
    ActionAjouterArticle->setShortcut(Qt::Key_Insert);
    ActionModifierArticle = new QAction(q("Modifier l'article"), lvArticles);
    ActionSupprimerArticle = new QAction(q("Supprimer l'article"), lvArticles);
    ActionSupprimerArticle->setShortcut(Qt::Key_Delete);
    for (QAction* a : {ActionAjouterArticle, ActionModifierArticle, ActionSupprimerArticle}) {
        // The shortcuts act only while the article list itself has the focus. With a wider
        // context, Delete or Insert pressed in one of the dialog's text fields could act on the
        // article lines.
        a->setShortcutContext(Qt::WidgetShortcut);
        lvArticles->addAction(a);
    }

    CadreImputation = new TCadreImputation(dm_.Main().MyConnection(), dm_.Session().etablissementId, this);
    CadreImputation->setMinimumHeight(180);
    l->addWidget(CadreImputation, 1);
    PanelImp = new TRCBCImputationsDBE2(dm_.Main().MyConnection(), this);
    PanelImp->SetUtilisation(sDepense);
    PanelImp->SetTypeImputation(tiMulti);
    PanelImp->SetAfficheCompte(false);
    PanelImp->SetAfficheGrille(true);
    // Choix() is taken by reference, so these assignments change the panel's own settings: the
    // establishment, and the user's restrictions on service, domain and activity as the data
    // module gives them.
    TChoixImputations& choix = PanelImp->Choix();
    choix.etabId = dm_.Session().etablissementId;
    choix.restrictionServiceId = dm_.RestrictionServiceId();
    choix.restrictionDomaineId = dm_.RestrictionDomaineId();
    choix.restrictionActiviteId = dm_.RestrictionActiviteId();
    choix.createDom = false;
    choix.createAct = false;
    PanelImp->hide();

    pnUtiliserModele = new QWidget(this);
    auto* lu = new QHBoxLayout(pnUtiliserModele);
    lu->setContentsMargins(0, 0, 0, 0);
    chkModele = new QCheckBox(q("A utiliser comme modèle"), pnUtiliserModele);
    lu->addWidget(chkModele);
    lu->addStretch();
    l->addWidget(pnUtiliserModele);

    auto* boutons = new QHBoxLayout;
    DBNavigator = new QWidget(this);
    DBNavigator->setObjectName(q("DBNavigator"));
    auto* ln = new QHBoxLayout(DBNavigator);
    ln->setContentsMargins(0, 0, 0, 0);
    // The position in this array is the direction passed to DBNavigatorClick. Moving a caption
    // without changing the switch there would make a button go the wrong way.
    const char* const fleches[] = {"|<", "<", ">", ">|"};
    for (int i = 0; i < 4; ++i) {
        btNavigation[i] = new QPushButton(QString::fromLatin1(fleches[i]), DBNavigator);
        ln->addWidget(btNavigation[i]);
        connect(btNavigation[i], &QPushButton::clicked, this, guarded([this, i] { DBNavigatorClick(i); }));
    }
    DBNavigator->hide();
    boutons->addWidget(DBNavigator);
    boutons->addStretch();
    btOK = new QPushButton(q("OK"), this);
    btOK->setDefault(true);
    btCancel = new QPushButton(q("Annuler"), this);
    btHelp = new QPushButton(q("Aide"), this);
    for (QPushButton* b : {btOK, btCancel, btHelp}) boutons->addWidget(b);
    l->addLayout(boutons);
    resize(820, 760);

    // The dialog closes only when Valider answers true. After a refusal it stays open with
    // everything typed still in place, so the user can correct it or cancel.
    connect(btOK, &QPushButton::clicked, this, guarded([this] {
                if (Valider()) accept();
            }));
    connect(btCancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(btHelp, &QPushButton::clicked, this, guarded([this] { ShowHelpContext(aide_); }));
    // Unlike clicked on the boxes below, currentIndexChanged also fires when code changes the
    // index. That is why the places that fill, load or restore the series block the combo's
    // signals.
    connect(cbSeries, &QComboBox::currentIndexChanged, this, guarded([this] { cbSeriesChange(); }));
    connect(chkBon, &QCheckBox::clicked, this, guarded([this] { chkBonClick(); }));
    connect(chkAnticipe, &QCheckBox::clicked, this, guarded([this] { chkAnticipeClick(); }));
    connect(chkSansImputation, &QCheckBox::clicked, this, guarded([this] { chkSansImputationClick(); }));
    connect(chkEmporte, &QCheckBox::clicked, this, guarded([this] { chkEmporteClick(); }));
    connect(chkDapresModele, &QCheckBox::clicked, this, guarded([this] { chkDapresModeleClick(); }));
    // activated fires only on a choice made by the user, so filling the model list or clearing its
    // selection never loads a model.
    connect(cbModeles, &QComboBox::activated, this, guarded([this] { cbModelesChange(); }));
    connect(pnFournisseur, &TPanelFournisseur::fournisseurChange, this, guarded([this] { fournisseurChange(); }));
    connect(pnFournisseur, &TPanelFournisseur::unknownRaisonSociale, this,
            guarded([this] { pnFournisseurUnknownRaisonSociale(); }));
    connect(pnFournisseur, &TPanelFournisseur::btDetailClick, this, guarded([this] { pnFournisseurbtDetailClick(); }));
    connect(pnMarche, &TPanelMarche::OnbtDetailClick, this, guarded([this] { pnMarchebtDetailClick(); }));
    connect(ActionAjouterArticle, &QAction::triggered, this, guarded([this] { AjouterArticle(); }));
    connect(ActionModifierArticle, &QAction::triggered, this, guarded([this] { ModifierArticle(); }));
    connect(ActionSupprimerArticle, &QAction::triggered, this, guarded([this] { SupprimerArticle(); }));
    connect(lvArticles, &QTreeWidget::itemDoubleClicked, this, guarded([this] { ModifierArticle(); }));
    connect(lvArticles, &QTreeWidget::currentItemChanged, this, [this] { majActionsArticles(); });
    // The five free-entry combos share one handler, run when their text field finishes editing,
    // with the combo captured to tell it which list is concerned.
    for (QComboBox* c : {cbDestinataire, cbPointLivraison, cbOperation, cbMessage, cbCodeService})
        connect(c->lineEdit(), &QLineEdit::editingFinished, this, guarded([this, c] { quitterCombo(c); }));
}

// The picker offers the budget lines of the services the series allows; once the order has a line,
// only those of its service, and never a line the order already holds.
void TfrmDetailAppro::brancherSaisie() {
    const TUser* u = dm_.Session().user;
    CadreImputation->BrancherSaisie(true, u && u->Special());
    // The lines are offered by series: without one the user is sent to choose it.
    CadreImputation->RefusSansSerie = [this] {
        avertir(q("Vous devez sélectionner une série."));
        cbSeries->setFocus();
    };
    // The handler already on the panel is kept and called first; replacing it outright would drop
    // whatever it does on a change of state.
    auto etat = PanelImp->OnStateChange;
    PanelImp->OnStateChange = [this, etat](TStateChange origine) {
        if (etat) etat(origine);
        if (origine == scInit && CadreImputation->ActionCourante() == TCadreImputation::acAjout) {
            // A new line is offered with what is still to be charged. With articles totalling
            // 120.00 and lines of 80.00 it proposes 40.00; with lines of 130.00 the rest would be
            // negative and 0 is proposed. A line being modified keeps its own amount.
            Currency reste = Totaux().ttc - Lignes().GetTotal();
            PanelImp->SetMontant(reste > Currency() ? reste : Currency());
        }
    };
    // A line is checked field by field, then against the credit the budget line still offers (this
    // order's earlier amount on it counted back); only a SPECIAL user may go past it, once asked.
    CadreImputation->ControleLigne = [this](Currency montant) {
        // The checks run in the order service, domain, activity, amount, and stop at the first one
        // missing: the user gets one message and the focus goes to the field concerned. Returning
        // false refuses the line.
        if (!PanelImp->GetServiceItem()) {
            avertir(q("Vous devez sélectionner un service"));
            PanelImp->FocusService();
            return false;
        }
        if (!PanelImp->GetDomaineItem()) {
            avertir(q("Vous devez sélectionner un domaine"));
            PanelImp->FocusDomaine();
            return false;
        }
        if (!PanelImp->GetActiviteItem()) {
            avertir(q("Vous devez sélectionner une activité"));
            PanelImp->FocusActivite();
            return false;
        }
        if (montant <= Currency()) {
            avertir(q("Le montant doit être strictement positif"));
            PanelImp->FocusMontant();
            return false;
        }
        const bool modification = CadreImputation->ActionCourante() == TCadreImputation::acModification;
        // The excess shown to the user is the amount less what is available. For example, 620.00
        // entered against 500.00 available asks about 120.00. The modification flag goes to both
        // calls so that they measure the same available credit.
        if (CadreImputation->Depassement(modification, montant))
            return CadreImputation->AccepterDepassement(q("Dépassement des crédits disponibles"),
                                                        montant - CadreImputation->DisponibleSaisie(modification));
        return true;
    };
    PanelImp->Choix().OnServicesFilter = [this](bool& accepte, const TServiceItem& item) {
        // The set of allowed services is read when the filter runs, not when it is installed, so a
        // change of series takes effect without wiring the panel again. Codes are trimmed so that
        // padding does not prevent a match. An item already refused stays refused.
        accepte = accepte && servicesAutorises_.contains(item.Code.trimmed());
    };
    // An order holds a budget line once (its commitment could not hold it twice): an activity already
    // used on the chosen service and domain by another line is not offered.
    PanelImp->Choix().OnActivitesFilter = [this](bool& accepte, const TActiviteItem& a) {
        const auto* d = PanelImp->GetDomaineItem();
        if (accepte && d && ligneDejaPrise(d->Code, a.Code)) accepte = false;
    };
    PanelImp->Choix().OnGrilleFilter = [this](bool& accepte, const TGrilleItem& item) {
        accepte = servicesAutorises_.contains(item.CodeService.trimmed());
        if (!accepte || Lignes().Count() == 0) return;
        accepte = item.CodeService == Lignes().GetLigne(0).codeService;
        for (int i = 0; accepte && i < Lignes().Count(); ++i) {
            const auto& l = Lignes().GetLigne(i);
            // A line marked as deleted does not hold its budget line any more, so the same
            // service, domain and activity can be offered again.
            if (l.Etat() != isDeleted && l.codeService == item.CodeService && l.codeDomaine == item.CodeDomaine &&
                l.codeActivite == item.CodeActivite)
                accepte = false;
        }
    };
}

// Another line of the order (the edited one left out) is on the chosen service with this domain and
// activity.
bool TfrmDetailAppro::ligneDejaPrise(const QString& domaine, const QString& activite) {
    const auto* service = PanelImp->GetServiceItem();
    // Without a chosen service there is nothing to compare with, so no activity is held back.
    if (!service) return false;
    const bool modification = CadreImputation->ActionCourante() == TCadreImputation::acModification;
    for (int i = 0; i < Lignes().Count(); ++i) {
        // While a line is being modified, its own activity has to stay on offer; otherwise the
        // line would conflict with itself. It is recognised by its index in the list, which must
        // therefore match the frame's current index.
        if (modification && i == CadreImputation->IndexCourant()) continue;
        const auto& l = Lignes().GetLigne(i);
        if (l.Etat() != isDeleted && l.codeService.trimmed() == service->Code.trimmed() &&
            l.codeDomaine.trimmed() == domaine.trimmed() && l.codeActivite.trimmed() == activite.trimmed())
            return true;
    }
    return false;
}

void TfrmDetailAppro::remplirCombos() {
    remplir(cbSeries, dm_.RemplirComboSeries());
    remplir(cbDestinataire, dm_.RemplirComboDestinataires());
    remplir(cbCodeService, dm_.RemplirComboCodeService());
    remplir(cbPointLivraison, dm_.RemplirComboPointsLivraison());
    remplir(cbOperation, dm_.RemplirComboOpParticulieres());
    remplir(cbMessage, dm_.RemplirComboMessages());
    remplir(cbModeles, dm_.RemplirComboModeles());
    // Runs once the service-code combo is filled, so that the combo is shown or hidden according
    // to the supplier panel's state from the start.
    fournisseurChange();
}

bool TfrmDetailAppro::ChargerAppro() {
    // Checks the stored order again before it is opened. -1 gives up without a message, 1 means it
    // was changed elsewhere and asks whether to go on with the new values, 2 that it was deleted,
    // 3 that it was edited or validated and is closed to changes. Any other answer goes straight
    // to the load, which reads tqInfos as this check left it.
    switch (dm_.InfosApprovisionnementCourantInchangees()) {
    case -1:
        return false;
    case 1:
        if (MessageDlgQOR(q("L'approvisionnement a été modifié !\rVoulez-vous éditer ses nouvelles valeurs ?"),
                          mtWarning, mbYesNo, 0) != mrYes)
            return false;
        break;
    case 2:
        avertir(q("L'approvisionnement a été supprimé par un autre utilisateur !\rPensez à rafraîchir votre affichage."));
        return false;
    case 3:
        avertir(q("L'approvisionnement a été édité/validé et ne peut donc plus être modifié !\rPensez à rafraîchir "
                  "votre affichage."));
        return false;
    default:
        break;
    }
    approId_ = dm_.GetApproCourant();
    charger(dm_.tqInfos, approId_);
    // An anticipated order keeps its order form, so that box is closed and the entry starts on the
    // reference. The other orders start on the article list.
    if (mode_ == mdModification && dm_.tqInfos.FieldByName(q("ANTICIPE")).AsString().trimmed() == QLatin1String("O")) {
        chkBon->setEnabled(false);
        edReference->setFocus();
    } else if (mode_ == mdModification) {
        lvArticles->setFocus();
    }
    return true;
}

// Fills the dialog from a stored order or a model. The order matters: the supplier comes before
// the service code, because fournisseurChange can clear that combo, and the series comes before
// the market flag and the box without imputation, because cbSeriesChange sets both from the series
// alone. While chargement_ is true, cbSeriesChange asks no question.
void TfrmDetailAppro::charger(db::Dataset& infos, std::int64_t id) {
    chargement_ = true;
    const QString anticipe = infos.FieldByName(q("ANTICIPE")).AsString().trimmed().toUpper();
    pnFournisseur->SetFournisseurId(infos.FieldByName(q("FOURNISSEUR_ID")).AsLargeInt());
    fournisseurChange();
    {
        // The signal is held back so that cbSeriesChange does not run while the list still carries
        // the previous order's series and lines. It is called by hand below, once both are reset.
        const QSignalBlocker b(cbSeries);
        selectionner(cbSeries, idChamp(infos, "SERIE_ID"));
    }
    Lignes().serieId = -1;  // the series change below takes the loaded series without asking
    Lignes().Clear();
    cbSeriesChange();
    selectionner(cbDestinataire, idChamp(infos, "DESTINATAIRE_ID"));
    selectionner(cbCodeService, idChamp(infos, "CODESERVICE_ID"));
    selectionner(cbPointLivraison, idChamp(infos, "POINT_LIVRAISON_ID"));
    selectionner(cbOperation, idChamp(infos, "OPERATION_ID"));
    selectionner(cbMessage, idChamp(infos, "MESSAGE_ID"));
    chkBon->setChecked(oui(infos, "BON"));
    // Viewed outside the entry window (from a list or a commitment) an order is anticipated while it
    // waits for the next year ('O'); one sent there ('T') is not, whatever the date.
    chkAnticipe->setChecked(horsSaisie_ ? anticipe == QLatin1String("O")
                                        : anticipe == QLatin1String("O") || anticipe == QLatin1String("T") ||
                                              dernierJour());
    if (horsSaisie_) {
        const QString code = infos.FieldByName(q("CODESERIE")).AsString().trimmed();
        const QString numero = infos.FieldByName(q("NUMERO")).AsString().trimmed();
        // A series code "FO" with number 123 shows as "FO - 123"; without a code the number stands
        // alone.
        edNumero->setText(code.isEmpty() ? numero : code + q(" - ") + numero);
        const db::Field& edition = infos.FieldByName(q("DATE_EDITION"));
        edDateEdition->setText(edition.IsNull() ? QString() : formatDate(edition.AsDate(), FormatDateCourt));
    }
    // Kept aside because no field of the dialog shows this state; Valider hands it back to the
    // save.
    recu_ = anticipe == QLatin1String("R");
    chkNonChiffre->setChecked(oui(infos, "ESTIME"));
    chkEmporte->setChecked(oui(infos, "EMPORTE"));
    // Called by hand since setChecked emits no click. For goods taken away it clears the delivery
    // point selected just above and closes that combo.
    chkEmporteClick();
    chkPaye->setChecked(oui(infos, "PAYE"));
    chkModele->setChecked(oui(infos, "MODELE"));
    edReference->setText(infos.FieldByName(q("REFERENCE")).AsString());

    articles_ = dm_.RemplirListeArticlesAppro(id);
    afficherArticles();

    if (epcp_) {
        const bool marche = oui(infos, "MARCHE");
        // The panel is given its full access while the flag is set and then gets its former level
        // back, so loading leaves the user's rights on it unchanged. The order's own flag replaces
        // the one cbSeriesChange may have derived from the series.
        const TPanelMarche::TAccesMarche acces = pnMarche->Acces();
        pnMarche->SetAcces(TPanelMarche::AMAJ);
        pnMarche->SetIsMarche(marche);
        pnMarche->SetAcces(acces);
        // The split is emptied even when the order has no market, otherwise the amounts of the
        // order shown before would remain in it.
        split_->Clear();
        if (marche) {
            dm_.OuvrirInfosMarche(id);
            split_->ChargerDepuis(dm_.qrInfosMarche);
        }
    }

    dm_.RemplirListeImputationsAppro(Lignes(), id);
    Lignes().serieId = static_cast<int>(cbSeries->currentIndex() >= 0 ? idCombo(cbSeries).toLongLong() : -1);
    // Takes a copy of the lines as they were loaded, the earlier amounts that the credit checks
    // count back. It must be made after the lines are read and before the user can change them; a
    // later copy would contain the new amounts.
    CadreImputation->LignesPrecedentes().Clear();
    Lignes().CopierVers(CadreImputation->LignesPrecedentes());
    Lignes().lignesPrecedentes = &CadreImputation->LignesPrecedentes();
    CadreImputation->AfficherLignes();
    if (CadreImputation->Liste()->topLevelItemCount() > 0)
        CadreImputation->Liste()->setCurrentItem(CadreImputation->Liste()->topLevelItem(0));
    CadreImputation->MajActions();
    // An order loaded without a budget line is shown as one without imputation, unless it is a
    // waiting order, for which missing lines do not mean that. The frame's visibility follows on
    // the next line because setChecked runs no handler.
    chkSansImputation->setChecked(Lignes().Count() == 0 && !attente_);
    CadreImputation->setVisible(!chkSansImputation->isChecked());
    chargement_ = false;
}

// Computed again from the article lines at each call, so there is no stored total to keep in step
// when a line changes.
TTotauxAppro TfrmDetailAppro::Totaux() const { return CalculerTotauxAppro(articles_, dm_.Session().nbDecimales); }

void TfrmDetailAppro::afficherArticles() {
    // Rebuilds the rows in the order of articles_, so a row number is also an index into that
    // list. ModifierArticle and SupprimerArticle rely on this; sorting the widget would make them
    // act on the wrong article. The current row is read here because clear() loses it.
    const int courant = lvArticles->currentIndex().row();
    lvArticles->clear();
    const int n = dm_.Session().nbDecimales;
    for (const TLigneArticle& a : articles_) {
        const TMontantsArticle m = CalculerMontantsArticle(a, n);
        auto* item = new QTreeWidgetItem(lvArticles);
        item->setText(0, a.libelle);
        item->setText(1, texteQuantite(a.quantite));
        item->setText(2, MontantToStr(a.prixUnitaire));
        item->setText(3, a.remise.toString(2));
        item->setText(4, MontantToStr(m.montant));
        item->setText(5, a.tauxTva.toString(2));
        item->setText(6, a.observation);
        for (int c = 1; c <= 5; ++c) item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    }
    const TTotauxAppro t = Totaux();
    lbHT->setText(MontantToStr(t.ht));
    lbTVA->setText(MontantToStr(t.tva));
    lbTTC->setText(MontantToStr(t.ttc));
    // The budget lines are measured against this amount, so it is refreshed on every redraw; a
    // change to articles_ that skipped this method would leave the old total there.
    Lignes().montantDocument = t.ttc;
    if (lvArticles->topLevelItemCount() > 0)
        lvArticles->setCurrentItem(lvArticles->topLevelItem(std::clamp(courant, 0, lvArticles->topLevelItemCount() - 1)));
    majActionsArticles();
}

void TfrmDetailAppro::majActionsArticles() {
    const bool lignes = !articles_.empty() && mode_ != mdVisualisation;
    ActionModifierArticle->setEnabled(lignes);
    ActionSupprimerArticle->setEnabled(lignes);
    ActionAjouterArticle->setEnabled(mode_ != mdVisualisation);
}

// Serves as the callback of the article dialog opened by AjouterArticle: one call appends one
// line, redraws the list with its totals and selects the new last row.
void TfrmDetailAppro::AjouterLigneArticle(const TLigneArticle& ligne) {
    articles_.push_back(ligne);
    afficherArticles();
    lvArticles->setCurrentItem(lvArticles->topLevelItem(lvArticles->topLevelItemCount() - 1));
}

void TfrmDetailAppro::AjouterArticle() {
    if (mode_ == mdVisualisation) return;
    TfrmDetailLigneArticleAppro::ShowCreateModal(
        &dm_, 0, nullptr, chkAnticipe->isChecked(), [this](const TLigneArticle& l) { AjouterLigneArticle(l); }, droits_,
        this);
}

void TfrmDetailAppro::ModifierArticle() {
    const int i = lvArticles->currentIndex().row();
    // Double-click and Enter in the list call this method directly and not through the action, so
    // its disabled state does not stop them. The mode and the row are therefore tested again here.
    if (mode_ == mdVisualisation || i < 0 || i >= static_cast<int>(articles_.size())) return;
    // The dialog works on a copy, written back only on mrOk. Cancelling leaves the article, the
    // totals and the amount to charge untouched.
    TLigneArticle copie = articles_[static_cast<std::size_t>(i)];
    if (TfrmDetailLigneArticleAppro::ShowCreateModal(&dm_, 1, &copie, chkAnticipe->isChecked(), {}, droits_, this) ==
        mrOk) {
        articles_[static_cast<std::size_t>(i)] = copie;
        afficherArticles();
    }
}

void TfrmDetailAppro::SupprimerArticle() {
    const int i = lvArticles->currentIndex().row();
    if (mode_ == mdVisualisation || i < 0 || i >= static_cast<int>(articles_.size())) return;
    if (MessageDlgQOR(q("Etes-vous sûr de vouloir supprimer cette ligne d'article ?"), mtWarning, mbYesNo, 0) != mrYes)
        return;
    // The erase comes before the redraw, which recomputes the totals and the document amount from
    // what is left. The first remaining row is then selected.
    articles_.erase(articles_.begin() + i);
    afficherArticles();
    if (lvArticles->topLevelItemCount() > 0) lvArticles->setCurrentItem(lvArticles->topLevelItem(0));
}

// Takes a new series into account: it drops the budget lines, which belonged to the services of
// the former one, then reads the services allowed and whether the series carries a commitment, and
// adapts the boxes and the market panel. It does nothing without a selection or when the series is
// already the one in use.
void TfrmDetailAppro::cbSeriesChange() {
    const QString id = idCombo(cbSeries);
    const int serie = id.toInt();
    if (cbSeries->currentIndex() < 0 || serie == Lignes().serieId) return;
    if (!chargement_ && Lignes().Count() > 0) {
        if (MessageDlgQOR(q("Le changement de série implique la suppression des imputations saisies, voulez-vous "
                            "continuer ?"),
                          mtWarning, mbYesNo, 0) != mrYes) {
            // On a refusal the combo returns to the series whose lines are kept. The signal is
            // blocked so that this correction does not enter the handler again.
            const QSignalBlocker b(cbSeries);
            cbSeries->setCurrentIndex(serieIndexPrecedent_);
            return;
        }
        Lignes().Clear();
        CadreImputation->AfficherLignes();
        CadreImputation->MajActions();
    }
    // Remembered only once the change is accepted, so that a later refusal returns to the last
    // series really in use.
    serieIndexPrecedent_ = cbSeries->currentIndex();
    Lignes().serieId = serie;
    servicesAutorises_ = dm_.ServicesAutorisesSerie(serie);
    serieEngagement_ = dm_.SerieAvecEngagement(serie);
    chkSansImputation->setChecked(false);
    // An order without imputation is possible only at creation, for a series without commitment
    // and an order that is not anticipated. The box is unticked first, so a choice made under the
    // former series does not carry over.
    chkSansImputation->setEnabled(!serieEngagement_ && !chkAnticipe->isChecked() && mode_ == mdCreation);
    if (epcp_ && mode_ != mdVisualisation) {
        if (serieEngagement_) {
            pnMarche->SetAcces(TPanelMarche::AMAJ);
            pnMarche->SetIsMarche(true);
        } else {
            // The flag is cleared before access is withdrawn, the same order of calls as in
            // charger, where the panel is open whenever its flag is changed.
            pnMarche->SetIsMarche(false);
            pnMarche->SetAcces(TPanelMarche::ANone);
        }
    }
    chkSansImputationClick();
}

// Decides, at creation only, whether the order may be anticipated, from the order-form box, the
// working date, the exercise and the existence of transferred orders. If not, the anticipated box
// is cleared and closed, and the choices it excludes are opened again.
void TfrmDetailAppro::chkBonClick() {
    if (mode_ != mdCreation) return;
    const bool offert = AnticipeAutorise(chkBon->isChecked(), dm_.Session().dateTravail, dm_.Session().anneeExercice,
                                         dm_.ExisteApprosTransferes());
    if (offert) {
        chkAnticipe->setEnabled(true);
        return;
    }
    chkAnticipe->setChecked(false);
    chkAnticipe->setEnabled(false);
    cbOperation->setEnabled(true);
    // serieEngagement_ says something only once a series has been chosen, hence the test on the
    // combo first.
    if (cbSeries->currentIndex() >= 0 && !serieEngagement_) chkSansImputation->setEnabled(true);
}

void TfrmDetailAppro::chkAnticipeClick() {
    if (chkAnticipe->isChecked()) {
        // An anticipated order has no particular operation and cannot go without imputation. Both
        // are reset and not just disabled, because Valider reads the fields whether or not they
        // are enabled.
        selectionner(cbOperation, QString());
        cbOperation->setEnabled(false);
        chkSansImputation->setChecked(false);
        chkSansImputation->setEnabled(false);
    } else {
        cbOperation->setEnabled(true);
        chkSansImputation->setEnabled(mode_ == mdCreation && cbSeries->currentIndex() >= 0 && !serieEngagement_);
    }
    chkSansImputationClick();
}

void TfrmDetailAppro::chkSansImputationClick() {
    CadreImputation->setVisible(!chkSansImputation->isChecked() &&
                                (mode_ == mdCreation || attente_ || mode_ != mdCreation));
}

void TfrmDetailAppro::chkEmporteClick() {
    // The delivery point is emptied as well as closed: Valider would otherwise still save the one
    // chosen before the goods were marked as taken away.
    if (chkEmporte->isChecked()) selectionner(cbPointLivraison, QString());
    cbPointLivraison->setEnabled(gbSpecifique->isEnabled() && !chkEmporte->isChecked());
}

// Ticking the box closes the entry groups until a model is picked, and cbModelesChange opens them
// again once it is loaded. Unticking opens them at once and empties the fields, including whatever
// the model brought.
void TfrmDetailAppro::chkDapresModeleClick() {
    const bool modele = chkDapresModele->isChecked();
    cbModeles->setEnabled(modele);
    for (QWidget* w : std::initializer_list<QWidget*>{gbSpecifique, gbSerie, gbArticles, pnUtiliserModele, pnFournisseur})
        w->setEnabled(!modele);
    if (!modele) viderChamps();
}

void TfrmDetailAppro::cbModelesChange() {
    const QString id = idCombo(cbModeles);
    if (id == QLatin1String("-1")) return;
    dm_.InitInfosModele(id.toLongLong());
    // A model that gives no row leaves the fields as they were, with the entry groups still
    // closed.
    if (dm_.tqInfos.IsEmpty()) return;
    charger(dm_.tqInfos, id.toLongLong());
    // The box stays ticked over the loaded model: unticking it later clears what the model brought.
    chkModele->setChecked(false);
    for (QWidget* w : std::initializer_list<QWidget*>{gbSpecifique, gbSerie, gbArticles, pnUtiliserModele, pnFournisseur})
        w->setEnabled(true);
    chkSansImputation->setEnabled(mode_ == mdCreation && !serieEngagement_ && !chkAnticipe->isChecked());
    // The model's lines are a new order's: nothing of them is committed yet.
    CadreImputation->LignesPrecedentes().Clear();
}

// Clearing the series combo does run cbSeriesChange, but that handler returns at once without a
// selection. The budget lines and their series are therefore reset here by hand.
void TfrmDetailAppro::viderChamps() {
    pnFournisseur->SetFournisseurId(-1);
    for (QComboBox* c : {cbSeries, cbDestinataire, cbPointLivraison, cbOperation, cbMessage, cbCodeService})
        selectionner(c, QString());
    for (QCheckBox* c : {chkBon, chkAnticipe, chkSansImputation, chkNonChiffre, chkEmporte, chkPaye, chkModele})
        c->setChecked(false);
    edReference->setText(q(" "));
    articles_.clear();
    afficherArticles();
    lbHT->setText(q("0"));
    lbTVA->setText(q("0"));
    lbTTC->setText(q("0"));
    Lignes().Clear();
    // With the old id left in place, choosing the same series again would look like no change to
    // cbSeriesChange, which would return before setting the boxes and the market panel.
    Lignes().serieId = -1;
    CadreImputation->AfficherLignes();
    CadreImputation->MajActions();
    if (split_) split_->Clear();
}

void TfrmDetailAppro::fournisseurChange() {
    // Only a supplier who receives electronic invoices takes a service code.
    const bool demat = pnFournisseur->GetFournisseurId() >= 0 && pnFournisseur->GetDematerialise();
    lbCodeService->setVisible(demat);
    cbCodeService->setVisible(demat);
    // The code is dropped and not merely hidden, since Valider reads the combo even when it is
    // invisible.
    if (!demat) selectionner(cbCodeService, QString());
}

// Settles the text left in a free-entry combo: a known text selects its item, a blank one clears
// the selection, and an unknown one leads to an offer to create the row. Whichever way it ends,
// the combo shows an item of its list or nothing, which is what idCombo needs to give a usable id.
void TfrmDetailAppro::quitterCombo(QComboBox* combo) {
    const QString texte = combo->currentText();
    const int i = combo->findText(texte, Qt::MatchExactly);
    if (i >= 0) {
        combo->setCurrentIndex(i);
        return;
    }
    if (texte.trimmed().isEmpty()) {
        selectionner(combo, QString());
        return;
    }
    const char* question = combo == cbDestinataire     ? "Ce destinataire n'existe pas, voulez-vous le créer ?"
                           : combo == cbPointLivraison ? "Ce point de livraison n'existe pas, voulez-vous le créer ?"
                           : combo == cbOperation      ? "Cette opération n'existe pas, voulez-vous la créer ?"
                           : combo == cbMessage        ? "Ce message n'existe pas, voulez-vous le créer ?"
                                                       : "Ce code service n'existe pas, voulez-vous le créer ?";
    // A new row is a supply parameter: only a user who may change those is offered to create it.
    if (!droits_.Parametres() || MessageDlgQOR(q(question), mtWarning, mbYesNo, 0) != mrYes) {
        selectionner(combo, QString());
        combo->setFocus();
        return;
    }
    std::int64_t id = -1;
    int r = mrCancel;
    if (combo == cbDestinataire) r = TfrmDetailDestinataire::ShowCreateModal(dm_, 0, texte, id);
    else if (combo == cbPointLivraison) r = TfrmDetailLivraison::ShowCreateModal(dm_, 0, texte, id);
    else if (combo == cbOperation) r = TfrmDetailOperation::ShowCreateModal(dm_, 0, texte, id);
    else if (combo == cbMessage) r = TfrmDetailMessage::ShowCreateModal(dm_, 0, texte, id);
    else r = TfrmDetailCodeService::ShowCreateModal(dm_, 0, texte, id);
    if (r != mrOk) {
        selectionner(combo, QString());
        combo->setFocus();
        return;
    }
    // The combo is filled again to include the new row. remplir leaves nothing selected, so the id
    // returned by the creation dialog is then used to select it.
    if (combo == cbDestinataire) remplir(combo, dm_.RemplirComboDestinataires());
    else if (combo == cbPointLivraison) remplir(combo, dm_.RemplirComboPointsLivraison());
    else if (combo == cbOperation) remplir(combo, dm_.RemplirComboOpParticulieres());
    else if (combo == cbMessage) remplir(combo, dm_.RemplirComboMessages());
    else remplir(combo, dm_.RemplirComboCodeService());
    selectionner(combo, QString::number(id));
}

void TfrmDetailAppro::pnFournisseurUnknownRaisonSociale() {
    const TUser* u = dm_.Session().user;
    // Creating a supplier needs full access to the suppliers action; a missing user is treated as
    // having none.
    if (!u || u->GetNiveauAcces(q("ActionFournisseurs")) != fmReadWrite) {
        avertir(q("Vous n'êtes pas autorisé à créer de nouveaux fournisseurs."));
        return;
    }
    if (MessageDlgQOR(q("Ce fournisseur n'existe pas, voulez-vous le créer ?"), mtWarning, mbYesNo, 0) == mrYes)
        ouvrirFournisseur(0);
}

void TfrmDetailAppro::pnFournisseurbtDetailClick() {
    const TUser* u = dm_.Session().user;
    const bool rw = u && u->GetNiveauAcces(q("ActionFournisseurs")) == fmReadWrite;
    // Mode 1 opens the supplier for change, 2 for viewing only. Viewing an order forces 2 even for
    // a user who may change suppliers.
    ouvrirFournisseur(rw && mode_ != mdVisualisation ? 1 : 2);
}

void TfrmDetailAppro::ouvrirFournisseur(int mode) {
    TdmFournisseurs fournisseurs(dm_.Main(), dm_.Session());
    // The supplier record may have been changed in that window, including whether invoices are
    // electronic, so the service-code field is worked out again.
    if (OuvrirFicheFournisseur(fournisseurs, *pnFournisseur, mode, this)) fournisseurChange();
}

void TfrmDetailAppro::pnMarchebtDetailClick() {
    if (!split_) return;
    const Currency total = Totaux().ttc;
    // The split shares out the order's total including tax, so there must be a positive amount
    // before the window can open.
    if (total <= Currency()) {
        avertir(q("Le montant de l'approvisionnement doit être strictement positif"));
        return;
    }
    const QRect g = geometry();
    // Only a modification passes the order's id and the "A" marker; a creation, or viewing, passes
    // -1 and an empty text. The split itself goes by reference, so the window works on the
    // dialog's own object.
    const bool modification = mode_ == mdModification;
    TfrmVisuAffectationMarche::ShowCreateModal(
        g.top() + g.height() - 391, g.left() + g.width() - 531, QString(), *split_, modification ? approId_ : -1,
        modification ? q("A") : QString(), !chkAnticipe->isChecked(), total,
        mode_ == mdVisualisation ? TfrmVisuAffectationMarche::kModeVisu : TfrmVisuAffectationMarche::kModeComplet, 3242,
        horsSaisie_ ? 3292 : 3241);
}

// Takes the focus to the field named by the entry check; a value not listed leaves the focus where
// it is.
void TfrmDetailAppro::focaliser(ChampAppro champ) {
    switch (champ) {
    case ChampAppro::Modele:
        chkDapresModele->setFocus();
        break;
    case ChampAppro::Serie:
        cbSeries->setFocus();
        break;
    case ChampAppro::Fournisseur:
        pnFournisseur->SetFocus();
        break;
    case ChampAppro::Destinataire:
        cbDestinataire->setFocus();
        break;
    case ChampAppro::PointLivraison:
        cbPointLivraison->setFocus();
        break;
    case ChampAppro::Operation:
        cbOperation->setFocus();
        break;
    case ChampAppro::Articles:
        lvArticles->setFocus();
        break;
    case ChampAppro::Imputations:
        CadreImputation->Liste()->setFocus();
        break;
    default:
        break;
    }
}

// Checks and saves in two stages. The entry check looks at the fields and, on a refusal, gives a
// message and the field to return to. Then the order is built and saved together with the final
// controls. True means that the dialog may close, which is immediately the case when viewing.
bool TfrmDetailAppro::Valider() {
    if (mode_ == mdVisualisation) return true;
    // This structure only points to the dialog's articles, split and budget lines and copies none
    // of them, so it must not outlive the call.
    SaisieAppro s;
    s.depuisModele = chkDapresModele->isChecked();
    s.modeleChoisi = idCombo(cbModeles) != QLatin1String("-1");
    s.serieId = cbSeries->currentIndex() >= 0 ? idCombo(cbSeries).toLongLong() : -1;
    s.fournisseurId = pnFournisseur->GetFournisseurId();
    s.destinataire = idCombo(cbDestinataire) != QLatin1String("-1");
    s.emporte = chkEmporte->isChecked();
    s.avecBon = chkBon->isChecked();
    s.pointLivraison = idCombo(cbPointLivraison) != QLatin1String("-1");
    s.sansImputation = chkSansImputation->isChecked();
    s.operation = idCombo(cbOperation) != QLatin1String("-1");
    s.anticipe = chkAnticipe->isChecked();
    s.attente = attente_;
    s.articles = &articles_;
    s.decimales = dm_.Session().nbDecimales;
    // True only when epcp_ is set, and then split_ exists; the pointer passed further down as the
    // affectation is thus never null for a market order.
    s.marche = epcp_ && pnMarche->GetIsMarche();
    s.split = split_.get();
    s.imputations = &Lignes();
    const ControleAppro k = ControlerSaisieAppro(dm_, dm_.Main().MyConnection(), s);
    if (!k.Accepte()) {
        avertir(k.message);
        focaliser(k.focus);
        return false;
    }

    TApprovisionnement a;
    a.serie = idCombo(cbSeries);
    a.bon = chkBon->isChecked();
    a.anticipe = chkAnticipe->isChecked();
    a.fournisseur = s.fournisseurId;
    a.reference = edReference->text().trimmed();
    a.destinataire = idCombo(cbDestinataire);
    a.codeService = idCombo(cbCodeService);
    a.pointLivraison = idCombo(cbPointLivraison);
    a.operation = idCombo(cbOperation);
    a.message = idCombo(cbMessage);
    a.estime = chkNonChiffre->isChecked();
    a.emporte = chkEmporte->isChecked();
    a.paye = chkPaye->isChecked();
    a.modele = chkModele->isChecked();
    a.marche = s.marche ? q("O") : q("N");
    a.affectation = s.marche ? split_.get() : nullptr;
    const bool creation = mode_ == mdCreation;
    if (!creation) a.regroupId = dm_.RecupRegroupoId(approId_);
    const bool sansImputation = s.sansImputation;
    const bool exerciceCourant = dm_.Session().exerciceCourant;
    // Passed to the save, which receives the result as its go-ahead. It captures local variables
    // by reference, so it may run only while Valider is still on the stack.
    auto controles = [&]() -> bool {
        // ControleDepassement answers true when the credit check refuses the order (it told the user).
        if (!sansImputation && !a.anticipe && Lignes().ControleDepassement()) return false;
        // The market thresholds are checked only for an order under a market in the current
        // exercise. The id and "A" identify the existing order; a new one passes -1 and an empty
        // text.
        if (s.marche && exerciceCourant &&
            !split_->ControleSeuils(dm_.Affectation(), creation ? QString() : q("A"), creation ? -1 : approId_))
            return false;
        return true;
    };
    // An order without imputation is saved with this empty list. The lines already entered stay in
    // the frame, so they are still there if the save fails and the user unticks the box.
    budget::TImputationList vide(dm_.Main().MyConnection());
    const Tdmapprovisionnement::TResultatAppro r = dm_.EnregistrerApprovisionnement(
        creation ? -1 : approId_, a, articles_, sansImputation ? vide : Lignes(), recu_, controles);
    // Leaves without a further message and with OK still enabled, so the user can correct the
    // entry and try again.
    if (r.refuse) return false;
    if (r.seriePleine) {
        MessageDlgQOR(q("La numérotation de la série est arrivée à son maximum,\rvous devez créer une nouvelle série."),
                      mtInformation, mbOKOnly, 0);
        // A full series gives the same answer on a second attempt, so OK is closed and the user is
        // left with Cancel. The same is done below for an order edited or validated in the
        // meantime.
        btOK->setEnabled(false);
        return false;
    }
    if (r.valide) {
        avertir(q("L'approvisionnement a été édité/validé et ne peut donc plus être modifié !\rPensez à rafraîchir "
                  "votre affichage."));
        btOK->setEnabled(false);
        return false;
    }
    if (r.resultat.issue != IssueSauvegarde::Sauvee) {
        // A value the base refused is told naming its field, and can be corrected and saved again; a
        // concurrent change is told as such; any other refusal by its own reason, leaving only Cancel.
        if (!r.resultat.raison.isEmpty())
            avertir(r.resultat.raison);
        else
            avertir(r.resultat.issue == IssueSauvegarde::Epuisee || r.resultat.message.isEmpty()
                        ? TexteSauvegardeImpossible()
                        : r.resultat.message);
        // Only a refusal that comes with a reason can be corrected in the fields, so it alone
        // keeps OK available.
        if (r.resultat.raison.isEmpty()) btOK->setEnabled(false);
        return false;
    }
    // Read by ShowCreateModal through ResultId, so the caller gets an id only for an order that
    // has just been created.
    resultId_ = creation ? r.id : -1;
    return true;
}

void TfrmDetailAppro::keyPressEvent(QKeyEvent* event) {
    // In the article list Enter and Escape stay with the list.
    if (focusWidget() == lvArticles && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
                                        event->key() == Qt::Key_Escape)) {
        // Enter opens the current article instead of reaching the default OK button, which would
        // save the order. Escape is consumed without effect, so it does not close the dialog while
        // the user is in the list.
        if (event->key() != Qt::Key_Escape) ModifierArticle();
        event->accept();
        return;
    }
    TfrmModeleDetail::keyPressEvent(event);
}

}  // namespace qor::pilvo::supply_orders
