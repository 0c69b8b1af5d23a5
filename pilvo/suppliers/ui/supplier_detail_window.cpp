// The supplier dialog: its pages, loading, the bank layout, the save with its checks and the payees
// page.
#include <QAction>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QVBoxLayout>

#include "framework/bank_identifiers.h"
#include "framework/message_dialog.h"
#include "framework/tools.h"
#include "framework/ui/dialog_runner.h"
#include "framework/ui/entry_limit.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/standard_buttons.h"
#include "pilvo/suppliers/ui/supplier_panel.h"
#include "pilvo/suppliers/ui/supplier_window.h"

namespace qor::pilvo::suppliers {

namespace {

// A text of the supplier at most `longueur` characters long (the width the suppliers' sets and prints
// give it), saying so when a key or a paste goes beyond; `nom` names it as a sentence begins.
QLineEdit* champ(QWidget* parent, int longueur, const char* nom, bool majuscules = false) {
    auto* e = new QLineEdit(parent);
    TLimiteSaisie::Poser(e, longueur, QString::fromUtf8(nom));
    // textEdited is emitted for the user's own edits and not for setText. The correction below
    // therefore does not call this handler again, and values loaded from the base are shown as
    // stored. setText sends the cursor to the end, hence the position saved and restored, without
    // which typing in the middle of a word would jump.
    QObject::connect(e, &QLineEdit::textEdited, e, [e, majuscules](const QString& t) {
        const QString u = SansCaracteresInterdits(majuscules ? t.toUpper() : t);
        if (u != t) {
            const int pos = e->cursorPosition();
            e->setText(u);
            e->setCursorPosition(pos);
        }
    });
    return e;
}

// For values that are shown and not entered. Without focus the Tab key passes over them. Preparer
// gives the supplier's name the same grey when it may not be changed.
QLineEdit* grise(QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    e->setStyleSheet(QStringLiteral("background-color: #d4d0c8;"));
    return e;
}

QString montant(Currency c) { return MontantToStr(c); }

}  // namespace

// Builds the widgets and their connections without reading a supplier; Preparer loads the data and
// sets what the mode allows. It must run before the dialog is shown.
TfrmDetailFournisseur::TfrmDetailFournisseur(TdmFournisseurs& dm, QWidget* owner) : TfrmModeleDetail(owner), dm_(dm) {
    setWindowTitle(QStringLiteral("Fournisseurs"));
    auto* v = new QVBoxLayout(this);
    auto* entete = new QGridLayout;
    edNoFournisseur = grise(this);
    edRaison = champ(this, 30, "La raison sociale", true);
    cbDemat = new QCheckBox(QStringLiteral("Dématérialise"), this);
    edIdentifiant = champ(this, 20, "L'identifiant");
    entete->addWidget(new QLabel(QStringLiteral("Numéro"), this), 0, 0);
    entete->addWidget(edNoFournisseur, 0, 1);
    entete->addWidget(new QLabel(QStringLiteral("Raison sociale"), this), 0, 2);
    entete->addWidget(edRaison, 0, 3);
    entete->addWidget(cbDemat, 1, 1);
    entete->addWidget(new QLabel(QStringLiteral("Identifiant"), this), 1, 2);
    entete->addWidget(edIdentifiant, 1, 3);
    v->addLayout(entete);

    pcDetailFrs = new QTabWidget(this);
    // The pages are created without a parent because addTab hands them to the tab widget, which
    // then owns them and what they contain.
    tsGeneral = new QWidget;
    auto* g = new QGridLayout(tsGeneral);
    gbAdresse = new QGroupBox(tsGeneral);
    auto* fa = new QFormLayout(gbAdresse);
    edAdresse1 = champ(gbAdresse, 40, "La ligne d'adresse");
    edAdresse2 = champ(gbAdresse, 40, "La ligne d'adresse");
    edCodePostal = champ(gbAdresse, 5, "Le code postal");
    edVille = champ(gbAdresse, 30, "La ville", true);
    edTelephone = champ(gbAdresse, 20, "Le numéro de téléphone");
    edFax = champ(gbAdresse, 20, "Le numéro de télécopie");
    edEMail = champ(gbAdresse, 60, "Le courriel");
    fa->addRow(QStringLiteral("Adresse"), edAdresse1);
    fa->addRow(QString(), edAdresse2);
    fa->addRow(QStringLiteral("Code postal"), edCodePostal);
    fa->addRow(QStringLiteral("Ville"), edVille);
    fa->addRow(QStringLiteral("Téléphone"), edTelephone);
    fa->addRow(QStringLiteral("Télécopie"), edFax);
    fa->addRow(QStringLiteral("EMail"), edEMail);
    gbAlimentaire = new QGroupBox(tsGeneral);
    auto* fm = new QFormLayout(gbAlimentaire);
    edDateMaj = grise(gbAlimentaire);
    edDateMandat = grise(gbAlimentaire);
    cbAlimentaire = new QCheckBox(QStringLiteral("Alimentaire"), gbAlimentaire);
    fm->addRow(QStringLiteral("Dernière mise à jour"), edDateMaj);
    fm->addRow(QStringLiteral("Date mandatement"), edDateMandat);
    fm->addRow(QString(), cbAlimentaire);
    // This call creates the bank fields, so it must precede the placing of gbRIB in the grid and
    // the connections on the mode and the IBAN further down.
    banque.Creer(tsGeneral, QStringLiteral("Mode de paiement"));
    gbContact = new QGroupBox(tsGeneral);
    auto* fc = new QFormLayout(gbContact);
    edContact = champ(gbContact, 30, "Le contact");
    edCommentaire = champ(gbContact, 60, "Le commentaire");
    fc->addRow(QStringLiteral("Contact"), edContact);
    fc->addRow(QStringLiteral("Commentaire"), edCommentaire);
    g->addWidget(gbAdresse, 0, 0);
    g->addWidget(banque.gbRIB, 0, 1);
    g->addWidget(gbAlimentaire, 1, 0);
    g->addWidget(gbContact, 1, 1);
    pcDetailFrs->addTab(tsGeneral, QStringLiteral("Général"));

    tsTiers = new QWidget;
    auto* t = new QVBoxLayout(tsTiers);
    auto* gbT = new QGroupBox(QStringLiteral("Tiers du fournisseur"), tsTiers);
    auto* tv = new QVBoxLayout(gbT);
    // An empty list still shows one blank row, here as in RemplirTiers. Its cells hold no item,
    // which tiersCourant reads as no payee.
    sgTiers = new QTableWidget(1, 4, gbT);
    sgTiers->setHorizontalHeaderLabels({QStringLiteral("Raison sociale"), QStringLiteral("Ville"), QString(), QString()});
    sgTiers->setColumnWidth(0, 244);
    sgTiers->setColumnWidth(1, 162);
    // Hidden because it carries the payee's id as text: RemplirTiers writes it and tiersCourant
    // reads it back. Moving the column means changing both.
    sgTiers->setColumnHidden(2, true);
    sgTiers->setColumnHidden(3, true);
    sgTiers->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgTiers->setSelectionMode(QAbstractItemView::SingleSelection);
    sgTiers->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgTiers->verticalHeader()->hide();
    // Qt builds the context menu from the actions added to the table. The key names in their
    // labels are plain text, as no shortcut is set; the keys themselves are handled in
    // eventFilter.
    sgTiers->setContextMenuPolicy(Qt::ActionsContextMenu);
    ActionAjouter = new QAction(QStringLiteral("Ajouter     Ins"), this);
    ActionModifier = new QAction(QStringLiteral("Modifier"), this);
    ActionSupprimer = new QAction(QStringLiteral("Supprimer     Suppr"), this);
    ActionVisualiser = new QAction(QStringLiteral("Visualiser"), this);
    sgTiers->addActions({ActionAjouter, ActionModifier, ActionSupprimer, ActionVisualiser});
    tv->addWidget(sgTiers);
    t->addWidget(gbT);
    pcDetailFrs->addTab(tsTiers, QStringLiteral("Tiers"));

    tsEtablissement = new QWidget;
    auto* e = new QGridLayout(tsEtablissement);
    auto* gbEng = new QGroupBox(QStringLiteral("Engagé"), tsEtablissement);
    auto* fe = new QFormLayout(gbEng);
    edEngCours = grise(gbEng);
    edEngExercice = grise(gbEng);
    fe->addRow(QStringLiteral("En cours"), edEngCours);
    fe->addRow(QStringLiteral("Exercice"), edEngExercice);
    auto* gbLiq = new QGroupBox(QStringLiteral("Liquidé"), tsEtablissement);
    auto* fl = new QFormLayout(gbLiq);
    edLiqCours = grise(gbLiq);
    edLiqExercice = grise(gbLiq);
    edLiqExercice->setToolTip(QStringLiteral("Total des liquidations - total des reversements"));
    fl->addRow(QStringLiteral("En cours"), edLiqCours);
    fl->addRow(QStringLiteral("Exercice net"), edLiqExercice);
    edReferenceClt = champ(tsEtablissement, 30, "La référence client");
    gbSeuil = new QGroupBox(QStringLiteral("Seuil des marchés"), tsEtablissement);
    auto* fs = new QVBoxLayout(gbSeuil);
    cbSoumis = new QCheckBox(QStringLiteral("Soumis au seuil des marchés"), gbSeuil);
    rbStandard = new QRadioButton(QStringLiteral("Seuil standard"), gbSeuil);
    rbExceptionnel = new QRadioButton(QStringLiteral("Seuil exceptionnel"), gbSeuil);
    edSupplement = new QLineEdit(gbSeuil);
    fs->addWidget(cbSoumis);
    fs->addWidget(rbStandard);
    fs->addWidget(rbExceptionnel);
    fs->addWidget(new QLabel(QStringLiteral("Supplément de"), gbSeuil));
    fs->addWidget(edSupplement);
    fs->addWidget(new QLabel(QStringLiteral("(seuil standard = "), gbSeuil));
    // Hidden but still in use: charger sets these boxes and saisie reads them to work out the
    // threshold that is saved. Removing the group would lose it.
    gbSeuil->hide();
    e->addWidget(gbEng, 0, 0);
    e->addWidget(gbLiq, 0, 1);
    e->addWidget(new QLabel(QStringLiteral("Référence client"), tsEtablissement), 1, 0);
    e->addWidget(edReferenceClt, 1, 1);
    e->addWidget(gbSeuil, 2, 0, 1, 2);
    e->setRowStretch(3, 1);
    pcDetailFrs->addTab(tsEtablissement, QStringLiteral("Etablissement"));
    v->addWidget(pcDetailFrs);

    auto* b = new QHBoxLayout;
    DBNavigator = new QWidget(this);
    auto* nav = new QHBoxLayout(DBNavigator);
    nav->setContentsMargins(0, 0, 0, 0);
    const QString fleches[] = {QStringLiteral("|<"), QStringLiteral("<"), QStringLiteral(">"), QStringLiteral(">|")};
    // The index is the direction passed on: 0 first, 1 previous, 2 next, 3 last. Naviguer and
    // keyPressEvent use the same numbers, so the order of the arrows cannot change alone.
    for (int sens = 0; sens < 4; ++sens) {
        auto* bouton = new QPushButton(fleches[sens], DBNavigator);
        bouton->setObjectName(QStringLiteral("nav%1").arg(sens));
        bouton->setFixedWidth(32);
        nav->addWidget(bouton);
        connect(bouton, &QPushButton::clicked, this, guarded([this, sens] { Naviguer(sens); }));
    }
    // Shown in the view alone, where Preparer also decides whether it is enabled.
    DBNavigator->hide();
    b->addWidget(DBNavigator);
    btOK = BoutonGere<TBoutonOK>(this);  // closes once saved
    btAnnuler = new TBoutonAnnuler(this);
    btFermer = new TBoutonFermer(this);
    btFermer->hide();
    b->addStretch();
    b->addWidget(btOK);
    b->addWidget(btAnnuler);
    b->addWidget(btFermer);
    auto* aide = new TBoutonAide(this);
    b->addWidget(aide);
    v->addLayout(b);
    // The help of the page shown; the view has one of its own.
    BrancherAide(*this, aide, [this] {
        if (mode_ == 2) return 318;
        const QWidget* page = pcDetailFrs->currentWidget();
        return page == tsTiers ? 312 : page == tsEtablissement ? 314 : 311;
    });

    connect(btOK, &QPushButton::clicked, this, guarded([this] {
        // The dialog closes when the save succeeded. A refused check or a failed write returns
        // false and leaves the window open with what was typed.
        if (Enregistrer()) done(mrOk);
    }));
    connect(btAnnuler, &QPushButton::clicked, this, guarded([this] { Annuler(); }));
    connect(btFermer, &QPushButton::clicked, this, guarded([this] { Annuler(); }));
    // activated is emitted for a choice made by the user, so selecting the mode from code while
    // loading does not lay the bank fields out before they are filled.
    connect(banque.cbModePaiement, qOverload<int>(&QComboBox::activated), this, guarded([this](int i) {
        if (i > 0) banque.Disposer(dm_);
    }));
    // Covers a mode typed instead of picked from the list. The text is turned into a mode when the
    // field is left or Return is pressed, and the layout follows if that gives an id above 0.
    connect(banque.cbModePaiement->lineEdit(), &QLineEdit::editingFinished, this, guarded([this] {
        banque.AppliquerSaisieMode();
        if (banque.ModeId() > 0) banque.Disposer(dm_);
    }));
    // The RIB follows from the IBAN once entry ends, not at each key, when the number would still
    // be incomplete.
    connect(banque.edIban, &QLineEdit::editingFinished, this, guarded([this] { banque.DeriverRib(dm_); }));
    connect(ActionAjouter, &QAction::triggered, this, guarded([this] { AjouterTiers(); }));
    connect(ActionModifier, &QAction::triggered, this, guarded([this] { ModifierTiersCourant(); }));
    connect(ActionSupprimer, &QAction::triggered, this, guarded([this] { SupprimerTiersCourant(); }));
    connect(ActionVisualiser, &QAction::triggered, this, guarded([this] { VisualiserTiersCourant(); }));
    connect(sgTiers, &QTableWidget::currentCellChanged, this, guarded([this] { ActionsTiers(); }));
    sgTiers->installEventFilter(this);
    resize(760, 470);
}

TfrmDetailFournisseur::~TfrmDetailFournisseur() = default;

// code goes both ways: it names the supplier to open and comes back with the one the window ended
// on, which for a creation is the code just drawn. The result is 0 when the window could not be
// opened, mrOk after a save and mrCancel otherwise.
int TfrmDetailFournisseur::ShowCreateModal(TdmFournisseurs& dm, int mode, QString& code, const QString& nom,
                                           QWidget* owner, bool navigateurBloque, Parcours parcours) {
    TfrmDetailFournisseur d(dm, owner);
    // Must come before Preparer, which looks at the path to decide whether the arrows are enabled.
    d.SetParcours(std::move(parcours));
    if (!d.Preparer(mode, code, nom, navigateurBloque)) return 0;
    const int r = ExecuterDialogue(d);
    code = d.CodeCourant();
    // Closes the edition opened by Preparer, however the window was left. Annuler or the view may
    // have closed it already, so the call must accept that none is open.
    dm.AbandonnerEdition();
    return r == mrOk ? mrOk : mrCancel;
}

// Modes are 0 to create, 1 to modify and 2 to view; another value is treated as a supplier not
// found. On false the edition is closed again, the user has been told, and the dialog must not be
// run.
bool TfrmDetailFournisseur::Preparer(int mode, const QString& code, const QString& nom, bool navigateurBloque) {
    mode_ = mode;
    code_ = code;
    const QString suffixe = nom.isEmpty() ? QString() : QStringLiteral(" : ") + nom;
    // Opened before the supplier is read, so that the save can detect a change another user stored
    // since that reading.
    dm_.CommencerEdition();
    bool trouve = true;
    if (mode == 0) {
        setWindowTitle(QStringLiteral("Création d'un fournisseur") + suffixe);
        dm_.ListeModePaiement();
        // A creation makes no search, which is what fills the payee cache otherwise. The -1 stands
        // where a supplier's id would go, as none exists yet.
        dm_.ListeDeTousLesTiers(-1);
        edRaison->setText(nom);
        charge_ = TFournisseur();
        // A null threshold makes charger tick the standard one.
        charge_.SeuilNul = true;
    } else if (mode == 1 || mode == 2) {
        // Kept for the later checks on liquidations, mandates and duplicate names, which work by
        // id while the callers know the code.
        id_ = dm_.GetIdParNumero(code);
        setWindowTitle((mode == 1 ? QStringLiteral("Modification d'un fournisseur")
                                  : QStringLiteral("Visualisation d'un fournisseur")) +
                       suffixe);
        trouve = dm_.RechercheFournisseur(code);
        if (trouve) charge_ = dm_.FournisseurCourant();
        // A supplier named by a liquidation keeps his name. modifierFournisseur then skips the
        // comparisons with other names, since the text cannot have changed.
        nomModifiable_ = mode == 1 && !dm_.FournisseurEnLiquidation(id_);
        edRaison->setReadOnly(!nomModifiable_);
        if (!nomModifiable_) edRaison->setStyleSheet(QStringLiteral("background-color: #d4d0c8;"));
    } else {
        trouve = false;
    }
    if (!trouve) {
        // Closed before the message, so that nothing stays open in the base while the user reads
        // it.
        dm_.AbandonnerEdition();
        MessageDlgQOR(QStringLiteral("La recherche du fournisseur à ") + code + QStringLiteral("\n") +
                          QStringLiteral("n'a pas abouti."),
                      mtWarning, mbOKOnly, 0);
        return false;
    }
    charger();
    // Whole groups are disabled rather than single fields. The payees page is left out of the list
    // on purpose of use: a payee must remain selectable for the Visualiser action to work on it.
    if (mode == 2) {
        for (QWidget* w : std::initializer_list<QWidget*>{gbContact, gbSeuil, gbAlimentaire, cbDemat, edIdentifiant,
                                                          gbAdresse, banque.gbRIB, tsEtablissement, edRaison})
            w->setEnabled(false);
        btOK->hide();
        btAnnuler->hide();
        btFermer->show();
        btFermer->setFocus();
        DBNavigator->show();
        // The arrows need something to move through, either the path supplied by the caller or the
        // supplier list already open, and a caller that has not blocked them.
        DBNavigator->setEnabled(!navigateurBloque && (parcours_ || dm_.qryListeFrs.Active()));
        // Places the list on the supplier shown, so that previous and next start from him and not
        // from wherever the cursor was.
        dm_.LocaliserNumero(code);
        // The view never writes: nothing to hold open.
        dm_.AbandonnerEdition();
    }
    (mode == 1 ? static_cast<QWidget*>(edAdresse1) : edRaison)->setFocus();
    return true;
}

void TfrmDetailFournisseur::charger() {
    const TFournisseur& f = charge_;
    // In a creation charge_ is blank, and copying it would erase the name Preparer has just put in
    // the field.
    if (mode_ != 0) {
        edNoFournisseur->setText(f.Numero);
        edRaison->setText(f.RaisonSociale);
        edAdresse1->setText(f.Adresse1);
        edAdresse2->setText(f.Adresse2);
        edCodePostal->setText(f.CodePostal);
        edCommentaire->setText(f.Commentaire);
        edContact->setText(f.Contact);
        edIdentifiant->setText(f.Identifiant);
        edFax->setText(f.Telecopie);
        edTelephone->setText(f.Telephone);
        edEMail->setText(f.Email);
        edVille->setText(f.Ville);
        edDateMandat->setText(f.DateMandat.isValid() ? f.DateMandat.toString(QStringLiteral("dd/MM/yyyy")) : QString());
        // The base's own supplier 00000A shows no update date. As the field is then not written at
        // all, Naviguer has to clear it first, or the date of the previous supplier would remain.
        if (f.Numero != QLatin1String("00000A") && f.DateMaj.isValid())
            edDateMaj->setText(f.DateMaj.toString(QStringLiteral("dd/MM/yyyy")));
        edEngCours->setText(montant(f.EngageEnCours));
        edEngExercice->setText(montant(f.EngageExercice));
        edLiqCours->setText(montant(f.LiquideEnCours));
        edLiqExercice->setText(montant(f.LiquideExercice));
        cbAlimentaire->setChecked(f.Alimentaire == QLatin1String("O"));
        cbDemat->setChecked(f.Dematerialise == QLatin1String("O"));
        edReferenceClt->setText(f.ReferenceClient);
    }
    // The threshold group stays hidden: it keeps what was loaded (none becomes the standard one).
    const bool standard = f.SeuilNul || f.Seuil == Currency();
    const bool nonSoumis = !f.SeuilNul && f.Seuil == Currency::fromUnits(-1);
    cbSoumis->setChecked(!nonSoumis);
    rbStandard->setChecked(standard && !nonSoumis);
    rbExceptionnel->setChecked(!standard && !nonSoumis);
    edSupplement->setText(standard || nonSoumis ? QStringLiteral("0") : montant(f.Seuil));

    // The list must be filled before a mode can be selected in it.
    banque.RemplirModes(dm_.ModesPaiement);
    if (mode_ != 0) banque.SelectionnerMode(f.ModePaiementId);
    // Read back from the control after the selection, so that modifierFournisseur later compares
    // two values obtained in the same way.
    modeCharge_ = banque.ModeId();
    banque.cbSEPA->setChecked(dm_.SepaActif() || f.Sepa == QLatin1String("O"));
    banque.SetRib(f.Rib, dm_.CodeMetropole(),
                  (banque.ModeId() > 0 && banque.ModeId() != 99) || !f.VavuvAvance.isEmpty());
    banque.SetIban(f.Iban);
    banque.edBic->setText(f.Bic);
    banque.edDomiciliation->setText(f.Domiciliation);
    // The layout comes last, over what was loaded: in a base without SEPA a supplier stored "O" under a
    // transfer mode is paid by his RIB again, the box following the mode, not the row.
    banque.Disposer(dm_);
    // While mandates for this supplier wait to be transferred, the bank details are locked.
    // controlesBancaires tests this state before it questions the user about the mode.
    if (mode_ == 1) banque.gbRIB->setEnabled(dm_.MandatsTransferes(id_));
    RemplirTiers();
}

// findChildren goes down through the pages, so the greyed fields and the bank fields are emptied
// too. The two boxes suffice because charger sets cbSEPA and cbSoumis for whichever supplier it
// loads.
void TfrmDetailFournisseur::viderChamps() {
    for (QLineEdit* e : findChildren<QLineEdit*>()) e->clear();
    for (QCheckBox* c : {cbDemat, cbAlimentaire}) c->setChecked(false);
}

// Moves the view to another supplier, along the caller's path when there is one, otherwise along
// the open list. On both routes the old values are cleared before charger runs, since it does not
// write each field in each case.
void TfrmDetailFournisseur::Naviguer(int sens) {
    if (mode_ != 2 || !DBNavigator->isEnabled()) return;
    if (parcours_) {
        const QString code = parcours_(sens);
        // An empty code or -1 means the path has no supplier in that direction. Returning before
        // the fields are cleared keeps the present one on screen.
        if (code.isEmpty() || code == QLatin1String("-1")) return;
        viderChamps();
        code_ = code;
        id_ = dm_.GetIdParNumero(code_);
        if (!dm_.RechercheFournisseur(code_)) {
            MessageDlgQOR(QStringLiteral("La recherche du fournisseur à visualiser\nn'a pas abouti."), mtWarning, mbOKOnly, 0);
            return;
        }
        charge_ = dm_.FournisseurCourant();
        setWindowTitle(QStringLiteral("Visualisation d'un fournisseur : ") + charge_.RaisonSociale);
        charger();
        return;
    }
    if (!dm_.qryListeFrs.Active()) return;
    db::Query& liste = dm_.qryListeFrs;
    switch (sens) {
        case 0: liste.First(); break;
        case 1: liste.Prior(); break;
        case 2: liste.Next(); break;
        default: liste.Last(); break;
    }
    // Next on the last supplier moves past the end, where there is no row to read. Going back to
    // the last keeps him displayed.
    if (liste.Eof()) liste.Last();
    viderChamps();
    // The list's cursor has moved, so the code is taken from it and the id from the code, in that
    // order.
    code_ = dm_.GetNumeroCourant();
    id_ = dm_.GetIdParNumero(code_);
    setWindowTitle(QStringLiteral("Visualisation d'un fournisseur : ") +
                   liste.FieldByName(QStringLiteral("RAISON_SOCIALE")).AsString());
    if (!dm_.RechercheFournisseur(code_)) {
        MessageDlgQOR(QStringLiteral("La recherche du fournisseur à visualiser\nn'a pas abouti."), mtWarning, mbOKOnly, 0);
        return;
    }
    charge_ = dm_.FournisseurCourant();
    charger();
}

void TfrmDetailFournisseur::keyPressEvent(QKeyEvent* event) {
    // A key arrives here when the widget holding the focus has not used it. The payees table, for
    // instance, keeps the up and down arrows for its own rows.
    if (mode_ == 2 && DBNavigator->isEnabled()) {
        const int key = event->key();
        const int sens = key == Qt::Key_Home ? 0 : key == Qt::Key_Up ? 1 : key == Qt::Key_Down ? 2 : key == Qt::Key_End ? 3 : -1;
        if (sens >= 0) {
            RunGuarded([&] { Naviguer(sens); });
            return;
        }
    }
    TfrmModeleDetail::keyPressEvent(event);
}

// Starts from the supplier as loaded, so that what the window does not show, such as VavuvAvance,
// goes back unchanged. controlesBancaires must have run before: it sets ribOk_ and may have
// emptied the bank fields read here.
TFournisseur TfrmDetailFournisseur::saisie() const {
    TFournisseur f = charge_;
    // A creation has no id yet; Creer puts the new one into the structure.
    f.FournisseurId = mode_ == 0 ? 0 : id_;
    f.Numero = code_;
    f.RaisonSociale = edRaison->text();
    f.ModePaiementId = banque.ModeId();
    f.Domiciliation = banque.edDomiciliation->text();
    f.Rib = banque.Rib();
    f.Iban = banque.Iban();
    f.Bic = banque.Bic();
    f.RibOk = ribOk_ ? QStringLiteral("O") : QStringLiteral("N");
    f.Sepa = dm_.SepaActif() || banque.cbSEPA->isChecked() ? QStringLiteral("O") : QStringLiteral("N");
    f.Adresse1 = edAdresse1->text();
    f.Adresse2 = edAdresse2->text();
    f.CodePostal = edCodePostal->text();
    f.Ville = edVille->text();
    f.Telephone = edTelephone->text();
    f.Telecopie = edFax->text();
    f.Email = edEMail->text();
    f.Contact = edContact->text();
    f.Commentaire = edCommentaire->text();
    f.Alimentaire = cbAlimentaire->isChecked() ? QStringLiteral("O") : QStringLiteral("N");
    f.Dematerialise = cbDemat->isChecked() ? QStringLiteral("O") : QStringLiteral("N");
    f.Identifiant = edIdentifiant->text();
    f.ReferenceClient = edReferenceClt->text();
    // The reverse of charger: -1 when not subject, 0 for the standard threshold, and the loaded
    // value for an exceptional one. A threshold loaded as null ticks the standard button, so it
    // comes out as 0 and no longer null.
    f.Seuil = !cbSoumis->isChecked() ? Currency::fromUnits(-1) : rbStandard->isChecked() ? Currency() : charge_.Seuil;
    f.SeuilNul = false;
    return f;
}

void TfrmDetailFournisseur::refuser(QWidget* champ, const QString& texte, int type) {
    // The message is modal, so the focus is given after it closes and the cursor is waiting in the
    // field to correct. A null field just shows the message.
    MessageDlgQOR(texte, static_cast<TMsgDlgType>(type), mbOKOnly, 0);
    if (champ) champ->setFocus();
}

// The account that counts for payment: the IBAN under SEPA, the RIB otherwise. The payee window
// receives it together with the same SEPA condition, so the two must be changed together.
QString TfrmDetailFournisseur::compteFournisseur() const {
    return dm_.SepaActif() || banque.cbSEPA->isChecked() ? banque.Iban() : banque.Rib();
}

// The checks answer mrYes when the user goes back to correct, mrOk when the details are accepted,
// and otherwise the save goes on without them. So true does not mean that an account was accepted:
// ribOk_ tells that, and the fields may have been emptied. idExclu is the supplier's own id, or -1
// for a creation.
bool TfrmDetailFournisseur::controlesBancaires(bool creation, std::int64_t idExclu) {
    // An earlier attempt in the same window may have left these true; a verdict must concern the
    // details as they are now.
    ribOk_ = false;
    ibanOk_ = false;
    const int c = ClassementDuMode(dm_.ModesPaiement, banque.ModeId());
    bool ribSaute = false;
    if (banque.cbSEPA->isChecked()) {
        // Without a mode there is nothing to judge the IBAN by, so the answer is mrNo without a
        // question.
        const int r = banque.ModeSaisi() ? VerifierIBANBudget(c, banque.Iban(), false) : mrNo;
        if (r == mrYes) {
            banque.edIban->setFocus();
            return false;
        }
        if (r == mrOk) {
            ibanOk_ = true;
        } else if (creation || banque.ModeSaisi()) {
            // The refused details are dropped and the RIB part is skipped, having nothing left to
            // check. A modification without a mode does not come here: it goes on to the RIB part,
            // where the user is asked about the missing mode.
            banque.ViderCoordonnees();
            ribSaute = true;
        }
        // The BIC is examined for an IBAN accepted just above. When the details were dropped the
        // IBAN is empty and this is passed over, as it is for the domiciliation POUR ORDRE,
        // compared without regard to case or outer blanks.
        if (dm_.SepaActif() && !banque.Iban().isEmpty() &&
            banque.edDomiciliation->text().trimmed().toUpper() != QLatin1String("POUR ORDRE") && banque.ModeId() != 6 &&
            ibanOk_ && !ControleBIC(banque.Bic())) {
            banque.edBic->setFocus();
            return false;
        }
    }
    if (!ribSaute) {
        // A creation has already dealt with a missing or incorrect mode in ajouterFournisseur, so
        // asking here would put the question twice.
        if (!creation) {
            if (!banque.ModeSaisi() && charge_.VavuvAvance.isEmpty()) {
                pcDetailFrs->setCurrentWidget(tsGeneral);
                if (banque.gbRIB->isEnabled()) {
                    banque.cbModePaiement->setFocus();
                    if (MessageDlgQOR(QStringLiteral("Mode de paiement non renseigné !\rVoulez-vous corriger ?"), mtWarning,
                                      mbYesNo, 0) == mrYes)
                        return false;
                }
            } else if (banque.ModeIncorrect() && banque.gbRIB->isEnabled()) {
                refuser(banque.cbModePaiement, QStringLiteral("Mode de paiement incorrect"));
                return false;
            }
        }
        // The starting answer when neither check below applies. A mode entered, or a creation
        // without one, gives mrOk. A modification without a mode gives mrNo, which ends in cleared
        // fields unless VavuvAvance is filled.
        int b = banque.ModeSaisi() ? mrOk : (creation ? mrOk : mrNo);
        // A RIB can be checked for these country prefixes. An IBAN beginning DE, or an empty one,
        // leaves the answer at mrOk and its RIB unexamined.
        if (banque.ModeSaisi() && QStringList{"FR", "MQ", "GP", "GF", "RE", "YT"}.contains(banque.Iban().left(2)))
            b = VerifierRIBBudget(dm_.CodeMetropole(), c, banque.Rib(), false);
        // In a base whose code is T the RIB is checked whatever the IBAN, except for a mode that
        // needs no bank details.
        if (dm_.CodeMetropole() == QLatin1Char('T') && !SansCoordonneesBancaires(c))
            b = VerifierRIBBudget(dm_.CodeMetropole(), c, banque.Rib(), false);
        if (b == mrYes) {
            if (!creation) pcDetailFrs->setCurrentWidget(tsGeneral);
            (banque.edRib->isEnabled() ? banque.edRib : banque.edIban)->setFocus();
            return false;
        }
        if (b == mrOk) {
            ribOk_ = true;
        } else if (!creation && !charge_.VavuvAvance.isEmpty()) {
            // A supplier with VavuvAvance filled keeps his details even though the check did not
            // accept them.
            ribOk_ = true;
        } else {
            banque.ViderCoordonnees();
        }
    }
    // Another supplier on the same account is a warning, not a refusal: the window lists who
    // shares it, and the save stops if the user cancels there. Details emptied above skip both
    // searches.
    if ((dm_.SepaActif() || banque.cbSEPA->isChecked()) && !banque.Iban().isEmpty()) {
        if (dm_.ExisteFournisseurMemeIBAN(idExclu, banque.Iban()) &&
            ShowModalMemeCompte(dm_, QLatin1Char('F'), QStringLiteral("I.B.A.N."), banque.Iban(), this) == mrCancel)
            return false;
    } else if (!banque.Rib().isEmpty()) {
        if (dm_.ExisteFournisseurMemeRIB(idExclu, banque.Rib()) &&
            ShowModalMemeCompte(dm_, QLatin1Char('F'), QStringLiteral("R.I.B."), banque.Rib(), this) == mrCancel)
            return false;
    }
    return true;
}

bool TfrmDetailFournisseur::ajouterFournisseur() {
    // Leading blanks are removed and the result is put back in the field, because saisie reads the
    // field and not this variable. A name made of blanks becomes empty and is refused.
    QString nom = edRaison->text();
    while (nom.startsWith(QLatin1Char(' '))) nom.remove(0, 1);
    edRaison->setText(nom);
    if (nom.isEmpty()) {
        refuser(edRaison, QStringLiteral("Vous devez renseigner la raison sociale..."), mtCustom);
        return false;
    }
    if (nomModifiable_ && !RaisonSocialeHorsTiers(dm_.Tiers, nom)) {
        refuser(edRaison, QStringLiteral("La raison sociale du fournisseur est identique\nà celle d'un de ses tiers..."));
        return false;
    }
    // There is no supplier of one's own to leave out yet, so a match on this name is a duplicate.
    if (dm_.RaisonSocialeExiste(nom, 0, 0)) {
        refuser(edRaison, QStringLiteral("Un fournisseur ayant la même raison sociale\nexiste déjà ..."));
        return false;
    }
    // A missing mode can be accepted by answering No, whereas an incorrect one is refused
    // outright.
    if (!banque.ModeSaisi()) {
        pcDetailFrs->setCurrentWidget(tsGeneral);
        banque.cbModePaiement->setFocus();
        if (MessageDlgQOR(QStringLiteral("Mode de paiement non renseigné !\rVoulez-vous corriger ?"), mtWarning, mbYesNo,
                          0) == mrYes)
            return false;
    } else if (banque.ModeIncorrect()) {
        pcDetailFrs->setCurrentWidget(tsGeneral);
        refuser(banque.cbModePaiement, QStringLiteral("Mode de paiement incorrect"));
        return false;
    }
    if (cbDemat->isChecked() && edIdentifiant->text().trimmed().isEmpty()) {
        refuser(edIdentifiant, QStringLiteral("Vous devez renseigner l'identifiant de la dématérialisation ..."));
        return false;
    }
    // Comes last of the checks, since it can empty the bank fields and saisie must read them in
    // their final state.
    if (!controlesBancaires(true, -1)) return false;
    TFournisseur f = saisie();
    // If Creer throws, code_ and id_ keep their values and the window is still in creation, so the
    // user can correct and try again.
    code_ = dm_.Creer(f);
    id_ = f.FournisseurId;
    return true;
}

bool TfrmDetailFournisseur::modifierFournisseur() {
    // The supplier may have been deleted from another workstation since the window opened.
    // Enregistrer catches the exception and shows its text.
    if (dm_.GetIdParNumero(code_) == 0) throw EFournisseurSupprime();
    QString nom = edRaison->text();
    while (nom.startsWith(QLatin1Char(' '))) nom.remove(0, 1);
    edRaison->setText(nom);
    if (nomModifiable_) {
        if (!RaisonSocialeHorsTiers(dm_.Tiers, nom)) {
            refuser(edRaison, QStringLiteral("La raison sociale du fournisseur est identique\nà celle d'un de ses tiers..."));
            return false;
        }
        // The 1 leaves this supplier's own id out, otherwise saving without renaming would be
        // refused as a duplicate of himself.
        if (dm_.RaisonSocialeExiste(nom, id_, 1)) {
            dm_.Journaliser('I', QStringLiteral("PILVO : Raison sociale fournisseur déjà existante."),
                            QStringLiteral("TfrmFournisseurs.InsFournisseur"));
            refuser(edRaison, QStringLiteral("Un fournisseur ayant la même raison sociale\nexiste déjà..."));
            return false;
        }
    }
    if (nom.isEmpty()) {
        refuser(edRaison, QStringLiteral("Vous devez renseigner la raison sociale..."), mtCustom);
        return false;
    }
    if (cbDemat->isChecked() && edIdentifiant->text().trimmed().isEmpty()) {
        refuser(edIdentifiant, QStringLiteral("Vous devez renseigner l'identifiant de la dématérialisation ..."));
        return false;
    }
    // Loading locked the bank group if mandates were pending, but one may have been written since,
    // so the question is asked again. It is put when the mode, the RIB and the domiciliation have
    // changed together, and not for one of them alone.
    if (banque.ModeId() != modeCharge_ && banque.Rib() != charge_.Rib &&
        banque.edDomiciliation->text() != charge_.Domiciliation && !dm_.MandatsTransferes(id_)) {
        refuser(banque.cbModePaiement, QStringLiteral("L'écriture de mandat concernant ce fournisseur n'est pas encore transférée"));
        return false;
    }
    if (!controlesBancaires(false, id_)) return false;
    TFournisseur f = saisie();
    // Modifier throws EConcurrence when another user saved this supplier in the meantime;
    // Enregistrer then reports it and nothing is stored.
    dm_.Modifier(f);
    return true;
}

bool TfrmDetailFournisseur::Enregistrer() {
    if (mode_ == 2) return false;
    // Taking the focus makes the field being typed in finish its entry. The RIB is then derived
    // from the IBAN, and a typed mode resolved, before the checks read them, even when the save
    // was not started by a click.
    btOK->setFocus();
    // A failed attempt closed the edition in the handler below, so the next one needs a new one.
    if (!dm_.EnEdition()) dm_.CommencerEdition();
    try {
        return mode_ == 0 ? ajouterFournisseur() : modifierFournisseur();
    } catch (const std::exception& e) {
        // The data module rolled its transaction back; the next attempt opens a new one.
        dm_.AbandonnerEdition();
        MessageDlgQOR(QStringLiteral("Mise à jour impossible : ") + QString::fromUtf8(e.what()), mtWarning, mbOKOnly, 0);
        return false;
    }
}

// Serves both Annuler and Fermer. Payee changes made in the window exist in the cache alone, so
// leaving here writes none of them.
void TfrmDetailFournisseur::Annuler() {
    dm_.AbandonnerEdition();
    done(mrCancel);
}

// ---- payees page ----

void TfrmDetailFournisseur::RemplirTiers() {
    // The table is rebuilt from the module's cache and not from the base, so additions and
    // removals not yet saved show up at once.
    sgTiers->setRowCount(0);
    for (const TTypeTiers& t : dm_.Tiers) {
        // The cache also holds payees of other suppliers and those marked for removal; neither
        // belongs in the list.
        if (t.Lie != QLatin1Char('O') || t.Etat == QLatin1Char('S')) continue;
        const int r = sgTiers->rowCount();
        sgTiers->insertRow(r);
        sgTiers->setItem(r, 0, new QTableWidgetItem(t.RaisonSociale));
        sgTiers->setItem(r, 1, new QTableWidgetItem(t.Ville));
        sgTiers->setItem(r, 2, new QTableWidgetItem(QString::number(t.TiersId)));
    }
    if (sgTiers->rowCount() == 0) sgTiers->setRowCount(1);
    sgTiers->setCurrentCell(0, 0);
    // Called directly because setting the current cell emits nothing when it has not changed, and
    // the actions would then describe the previous contents.
    ActionsTiers();
}

std::int64_t TfrmDetailFournisseur::tiersCourant() const {
    const QTableWidgetItem* i = sgTiers->item(sgTiers->currentRow(), 2);
    // The blank row of an empty list has no item in this column, so it gives 0, which ActionsTiers
    // takes as nothing selected.
    return i ? i->text().toLongLong() : 0;
}

void TfrmDetailFournisseur::ActionsTiers() {
    const bool avecTiers = tiersCourant() != 0;
    const QTableWidgetItem* nom = sgTiers->item(sgTiers->currentRow(), 0);
    // This payee may be viewed or removed from the supplier, but not modified.
    const bool divers = nom && nom->text() == QLatin1String("DIVERS CREANCIERS");
    const bool edition = mode_ != 2;
    ActionAjouter->setEnabled(edition);
    ActionModifier->setEnabled(edition && avecTiers && !divers);
    ActionSupprimer->setEnabled(edition && avecTiers);
    ActionVisualiser->setEnabled(avecTiers);
}

void TfrmDetailFournisseur::AjouterTiers() {
    // The table's keys call these methods directly without going through the action, so its
    // enabled state has to be tested here as well.
    if (!ActionAjouter->isEnabled()) return;
    const bool sepa = dm_.SepaActif() || banque.cbSEPA->isChecked();
    TfrmDetailTiers::ShowCreateModal(dm_, 0, 0, edRaison->text(), compteFournisseur(), sepa, this);
    // The list is rebuilt whatever the payee window answered: after a cancel the cache gives the
    // same rows again.
    RemplirTiers();
}

void TfrmDetailFournisseur::ModifierTiersCourant() {
    if (!ActionModifier->isEnabled()) return;
    const bool sepa = dm_.SepaActif() || banque.cbSEPA->isChecked();
    TfrmDetailTiers::ShowCreateModal(dm_, 1, tiersCourant(), edRaison->text(), compteFournisseur(), sepa, this);
    RemplirTiers();
}

void TfrmDetailFournisseur::VisualiserTiersCourant() {
    if (!ActionVisualiser->isEnabled()) return;
    const bool sepa = dm_.SepaActif() || banque.cbSEPA->isChecked();
    // The list is not rebuilt after a view, which changes nothing and so leaves the selected row
    // in place.
    TfrmDetailTiers::ShowCreateModal(dm_, 2, tiersCourant(), edRaison->text(), compteFournisseur(), sepa, this);
}

void TfrmDetailFournisseur::SupprimerTiersCourant() {
    if (!ActionSupprimer->isEnabled()) return;
    const std::int64_t id = tiersCourant();
    // Taken by reference, since the removal consists of changing the state of the entry in the
    // cache. The base is touched when the supplier is saved.
    for (TTypeTiers& t : dm_.Tiers) {
        if (t.TiersId != id) continue;
        // Asked before the confirmation, so that the user does not confirm a removal that would
        // then be refused.
        if (!dm_.TiersSansLiquidation(id_, id)) {
            MessageDlgQOR(t.RaisonSociale + QStringLiteral(" fait l'objet d'au moins") + QStringLiteral("\n") +
                              QStringLiteral("une liquidation.") + QStringLiteral("\n") +
                              QStringLiteral("Vous ne pouvez pas le supprimer."),
                          mtWarning, mbOKOnly, 0);
            return;
        }
        if (MessageDlgQOR(QStringLiteral("Etes-vous sur de vouloir supprimer le tiers : \n") + t.RaisonSociale,
                          mtConfirmation, mbYesNo, 0) != mrYes)
            return;
        // A payee added in this edition goes from A to X, having no row to remove; one that came
        // from the base becomes S, and the save removes his link. With Lie at N he also disappears
        // from the list rebuilt next.
        t.Etat = t.Etat == QLatin1Char('A') ? QLatin1Char('X') : QLatin1Char('S');
        t.Lie = QLatin1Char('N');
        RemplirTiers();
        return;
    }
}

// The filter sees the keys before the table does. Stopping Return here also keeps it from reaching
// the dialog, where it could press the default button.
bool TfrmDetailFournisseur::eventFilter(QObject* watched, QEvent* event) {
    if (watched == sgTiers && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Assumed handled unless no branch matches. In the view Insert and Delete do nothing, as
        // their actions are disabled, yet they still count as handled and go no further.
        bool traite = true;
        RunGuarded([&] {
            if (key == Qt::Key_Return || key == Qt::Key_Enter)
                mode_ == 2 ? VisualiserTiersCourant() : ModifierTiersCourant();
            else if (key == Qt::Key_Insert)
                AjouterTiers();
            else if (key == Qt::Key_Delete)
                SupprimerTiersCourant();
            else
                traite = false;
        });
        if (traite) return true;
    }
    return TfrmModeleDetail::eventFilter(watched, event);
}

bool OuvrirFicheFournisseur(TdmFournisseurs& dm, TPanelFournisseur& panneau, int mode, QWidget* owner) {
    QString code = mode == 0 ? QString() : panneau.GetCode();
    // Keeps the part of the panel's text before the first ": ", or the whole text when there is
    // none: "DUPONT: PARIS" gives "DUPONT".
    const QString nom = panneau.GetRaisonSociale().section(QStringLiteral(": "), 0, 0);
    if (TfrmDetailFournisseur::ShowCreateModal(dm, mode, code, nom, owner) != mrOk) return false;
    // The panel is reloaded before the code is set, so that a supplier just created is known to it
    // when he is selected. After a cancel the panel is left as it was.
    panneau.Recharger();
    panneau.SetCode(code);
    return true;
}

}  // namespace qor::pilvo::suppliers
