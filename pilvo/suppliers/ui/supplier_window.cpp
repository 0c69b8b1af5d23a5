/*
 * Runs the modal dialog that adds, changes or shows a payee, along with the bank details group it
 * embeds and the list of others holding the same account. Preparer fills the dialog from
 * dm_.Tiers. After that, each change of name or payment mode goes through Disposer, which decides
 * which bank fields can be used. Valider runs ControlerTiers first, and only if it accepts are the
 * fields copied into the entry of dm_.Tiers. That entry also gets an Etat letter telling what
 * remains to be written. The hidden cbSEPA box is shared state: Disposer sets it from the mode,
 * and the checks and the copy read it.
 */
#include "pilvo/suppliers/ui/supplier_window.h"

#include <QAction>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QShortcut>
#include <QVBoxLayout>

#include "framework/bank_identifiers.h"
#include "framework/message_dialog.h"
#include "framework/tools.h"
#include "framework/ui/child_window_host.h"
#include "framework/ui/dataset_model.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/standard_buttons.h"

namespace qor::pilvo::suppliers {

namespace {

// Country prefixes of the IBANs whose RIB ControlerTiers also checks.
const QString kFrancais[] = {QStringLiteral("FR"), QStringLiteral("MQ"), QStringLiteral("GP"),
                             QStringLiteral("GF"), QStringLiteral("RE"), QStringLiteral("YT")};
// The mask gives 5 + 5 + 11 + 2 = 23 characters, the length SetRib allows without a mask. Every
// position is optional, so a partly filled field is still accepted and has to be checked
// afterwards.
const QString kMasqueRib = QStringLiteral(">00000 00000 nnnnnnnnnnn 00; ");
// Eight groups of four and one of two make 34 characters, the longest an IBAN can be. Shorter ones
// fit because no position is required.
const QString kMasqueIban = QStringLiteral(">nnnn nnnn nnnn nnnn nnnn nnnn nnnn nnnn nn; ");

// The comparison is case sensitive, so pass the upper-case result of Iban(). An empty IBAN gives
// false.
bool ibanFrancais(const QString& iban) {
    for (const QString& p : kFrancais)
        if (iban.startsWith(p)) return true;
    return false;
}

// With majuscules, what the user types is converted as he types. textEdited is not emitted by
// setText, so the correction does not call itself, and values loaded by code are kept as they are.
// A longueur of 0 leaves Qt's own limit.
QLineEdit* edit(QWidget* parent, bool majuscules = false, int longueur = 0) {
    auto* e = new QLineEdit(parent);
    if (longueur > 0) e->setMaxLength(longueur);
    if (majuscules)
        QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
            const QString u = SansCaracteresInterdits(t.toUpper());
            if (u != t) {
                // setText sends the cursor to the end. Without putting it back, a correction in
                // the middle of the text would make the next letter land in the wrong place.
                const int pos = e->cursorPosition();
                e->setText(u);
                e->setCursorPosition(pos);
            }
        });
    return e;
}

void griser(QLineEdit* e, bool actif) {
    e->setEnabled(actif);
    e->setStyleSheet(actif ? QString() : QStringLiteral("background-color: #d4d0c8;"));
}

}  // namespace

// The context is asked for at each opening, so it may depend on the dialog's state at that moment.
// A null button leaves F1 alone. The connections end with the dialog, so whatever contexte
// captures must live as long as it does.
void BrancherAide(QDialog& dialogue, QPushButton* aide, std::function<int()> contexte) {
    const auto ouvrir = [contexte] { ShowHelpContext(contexte()); };
    if (aide) QObject::connect(aide, &QPushButton::clicked, &dialogue, ouvrir);
    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), &dialogue);
    f1->setContext(Qt::WindowShortcut);
    QObject::connect(f1, &QShortcut::activated, &dialogue, ouvrir);
}

// ---- the bank group ----

void TGroupeBanque::Creer(QWidget* parent, const QString& libelleMode) {
    // Call this before any other method of the group, since they use these widgets without testing
    // them. The widgets belong to gbRIB and so to the parent, which destroys them.
    gbRIB = new QGroupBox(QStringLiteral("Coordonnées bancaires"), parent);
    auto* g = new QGridLayout(gbRIB);
    cbModePaiement = new QComboBox(gbRIB);
    cbModePaiement->setEditable(true);
    // Typed text is neither added to the list nor completed. AppliquerSaisieMode does the
    // matching, and ModeId rejects what matches no line.
    cbModePaiement->setInsertPolicy(QComboBox::NoInsert);
    cbModePaiement->setCompleter(nullptr);
    cbSEPA = new QCheckBox(QStringLiteral("S.E.P.A"), gbRIB);
    // Not offered to the user: the box holds a state that Disposer works out again at each change
    // of mode.
    cbSEPA->hide();
    lbIban = new QLabel(QStringLiteral("I.B.A.N."), gbRIB);
    edIban = new QLineEdit(gbRIB);
    edIban->setInputMask(kMasqueIban);
    lbBic = new QLabel(QStringLiteral("B.I.C."), gbRIB);
    edBic = edit(gbRIB, true, 11);
    lbRib = new QLabel(QStringLiteral("R.I.B."), gbRIB);
    edRib = new QLineEdit(gbRIB);
    lbDomiciliation = new QLabel(QStringLiteral("Domiciliation"), gbRIB);
    edDomiciliation = edit(gbRIB, true, 30);
    lbMode = new QLabel(libelleMode, gbRIB);
    g->addWidget(lbMode, 0, 0);
    g->addWidget(cbModePaiement, 0, 1);
    g->addWidget(lbIban, 1, 0);
    g->addWidget(edIban, 1, 1);
    g->addWidget(lbBic, 2, 0);
    g->addWidget(edBic, 2, 1);
    g->addWidget(lbRib, 3, 0);
    g->addWidget(edRib, 3, 1);
    g->addWidget(lbDomiciliation, 4, 0);
    g->addWidget(edDomiciliation, 4, 1);
}

void TGroupeBanque::RemplirModes(const TabModesPaiement& modes) {
    cbModePaiement->clear();
    // The blank line takes row 0, so real modes start at row 1. This is why the other methods
    // treat a row of 0 or less as no mode.
    cbModePaiement->addItem(QString(), -1);
    for (const TTypeModePaiement& m : modes)
        cbModePaiement->addItem(QString::number(m.Id) + QStringLiteral(" - ") + m.Libelle, m.Id);
    cbModePaiement->setCurrentIndex(-1);
    cbModePaiement->setEditText(QString());
}

// Typing in an editable combo does not move its current row, so the row counts only if its text is
// still the one displayed. With row 2 chosen and the text then changed to "3", the row is still 2
// but the texts differ, and the result is -1.
int TGroupeBanque::ModeId() const {
    const int i = cbModePaiement->currentIndex();
    if (i <= 0 || cbModePaiement->itemText(i) != cbModePaiement->currentText()) return -1;
    return cbModePaiement->itemData(i).toInt();
}

bool TGroupeBanque::ModeSaisi() const { return !cbModePaiement->currentText().trimmed().isEmpty(); }
// True for text that matches no line, including a bare number AppliquerSaisieMode has not yet
// turned into a selection.
bool TGroupeBanque::ModeIncorrect() const { return ModeSaisi() && ModeId() < 0; }

void TGroupeBanque::SelectionnerMode(int id) {
    const int i = id < 0 ? -1 : cbModePaiement->findData(id);
    cbModePaiement->setCurrentIndex(i <= 0 ? -1 : i);
    // Cleared explicitly because setting row -1 when it is already -1 changes nothing, and text
    // typed earlier would remain.
    if (i <= 0) cbModePaiement->setEditText(QString());
}

// Accepts the number alone or the whole line: for a line starting "6 - ", the part before the
// first dash is trimmed to "6", so typing "6" selects it. Without a match the text stays in place,
// for ModeIncorrect to report.
void TGroupeBanque::AppliquerSaisieMode() {
    const QString t = cbModePaiement->currentText().trimmed();
    if (t.isEmpty()) return;
    for (int i = 1; i < cbModePaiement->count(); ++i) {
        const QString ligne = cbModePaiement->itemText(i);
        if (ligne.section(QLatin1Char('-'), 0, 0).trimmed() == t || ligne == t) {
            cbModePaiement->setCurrentIndex(i);
            return;
        }
    }
}

// Sets up the fields for the current mode and for SepaActif(). It empties fields as well as
// greying them, so it must run after a load and after the mode is selected, not before.
void TGroupeBanque::Disposer(const TdmFournisseurs& dm) {
    const int c = ClassementDuMode(dm.ModesPaiement, ModeId());
    if (dm.SepaActif()) {
        griser(edIban, true);
        griser(edBic, true);
        lbRib->hide();
        edRib->hide();
        lbDomiciliation->hide();
        edDomiciliation->hide();
        // Emptied because it is now hidden and would otherwise be saved unseen. The hidden RIB is
        // kept: DeriverRib fills it and ControlerTiers may check it.
        edDomiciliation->clear();
        cbSEPA->setChecked(!SansCoordonneesBancaires(c));
        return;
    }
    lbRib->show();
    edRib->show();
    lbDomiciliation->show();
    edDomiciliation->show();
    // Without SEPA the two pairs exclude each other: either RIB and domiciliation are open and
    // IBAN and BIC emptied, or the reverse. Details typed for the previous mode are therefore lost
    // when the pair changes.
    const bool rib = !SansCoordonneesBancaires(c);
    if (!rib) {
        edRib->clear();
        edDomiciliation->clear();
    } else {
        edIban->clear();
        edBic->clear();
    }
    griser(edIban, !rib);
    griser(edBic, !rib);
    griser(edRib, rib);
    griser(edDomiciliation, rib);
    cbSEPA->setChecked(!rib);
}

// The mode goes too, so ModeId() is -1 afterwards. cbSEPA is not touched; a caller that needs
// another value sets it, as nomChange does.
void TGroupeBanque::ViderCoordonnees() {
    edRib->clear();
    cbModePaiement->setCurrentIndex(-1);
    cbModePaiement->setEditText(QString());
    edDomiciliation->clear();
    edIban->clear();
    edBic->clear();
}

// The masks put spaces into the text; they are removed here so that accounts compare and save
// without them: "FR76 3000" gives "FR763000".
QString TGroupeBanque::Rib() const { return GarderAlphanumerique(edRib->text()).toUpper(); }
QString TGroupeBanque::Iban() const { return GarderAlphanumerique(edIban->text()).toUpper(); }

// The separators are dropped first because the mask lays its own. The mask is set before the text,
// which is then fitted to it.
void TGroupeBanque::SetRib(const QString& rib, QChar codeMetropole, bool masqueFrancais) {
    const QString t = GarderAlphanumerique(rib);
    if (codeMetropole != QLatin1Char('E') && masqueFrancais) {
        edRib->setInputMask(kMasqueRib);
    } else {
        edRib->setInputMask(QString());
        // While a mask is set, Qt takes the length from the mask, so this limit has to come after
        // its removal.
        edRib->setMaxLength(23);
    }
    edRib->setText(t);
}

void TGroupeBanque::SetIban(const QString& iban) { edIban->setText(GarderAlphanumerique(iban)); }

// Keeps the hidden RIB in step with the IBAN just typed, so that the RIB check in ControlerTiers
// works on the same account. It does nothing when the RIB is a field of its own.
void TGroupeBanque::DeriverRib(const TdmFournisseurs& dm) {
    if (!dm.SepaActif() || !cbSEPA->isChecked()) return;
    const int c = ClassementDuMode(dm.ModesPaiement, ModeId());
    SetRib(RibDeIban(Iban(), dm.CodeMetropole(), c), dm.CodeMetropole(), ModeId() > 0 && ModeId() != 99);
}

// ---- the same-account list ----

TfrmFournisseursDeMemeRib::TfrmFournisseursDeMemeRib(db::Query& query, QChar genre, const QString& libelle,
                                                     const QString& compte, QWidget* owner)
    : QDialog(owner), model_(std::make_unique<DatasetTableModel>()) {
    // The label also selects the kind of account, here and in ShowModalMemeCompte. Callers must
    // pass exactly "I.B.A.N."; any other text is handled as a RIB.
    const bool iban = libelle == QLatin1String("I.B.A.N.");
    setWindowTitle((genre == QLatin1Char('T') ? QStringLiteral("Tiers de même ") : QStringLiteral("Fournisseurs de même ")) +
                   (iban ? QStringLiteral("IBAN") : QStringLiteral("RIB")));
    auto* v = new QVBoxLayout(this);
    auto* h = new QHBoxLayout;
    Label1 = new QLabel(libelle, this);
    edRib = new QLineEdit(this);
    edRib->setInputMask(iban ? kMasqueIban : kMasqueRib);
    edRib->setText(compte);
    edRib->setReadOnly(true);
    h->addWidget(Label1);
    h->addWidget(edRib);
    v->addLayout(h);
    DBGrid1 = new QTableView(this);
    // The model is given the address of the caller's query, which must therefore outlive the
    // dialog.
    model_->SetDataset(&query);
    model_->SetColumnTitle(0, QStringLiteral("Raison Sociale"));
    model_->SetColumnTitle(1, QStringLiteral("Ville"));
    DBGrid1->setModel(model_.get());
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    v->addWidget(DBGrid1);
    auto* b = new QHBoxLayout;
    btAnnuler = new TBoutonAnnuler(this);
    btIgnorer = new QPushButton(QStringLiteral("Ignorer"), this);
    auto* aide = new TBoutonAide(this);
    b->addStretch();
    b->addWidget(btAnnuler);
    b->addWidget(btIgnorer);
    b->addWidget(aide);
    v->addLayout(b);
    BrancherAide(*this, aide, [] { return 315; });
    connect(btAnnuler, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(btIgnorer, &QPushButton::clicked, this, [this] { done(mrIgnore); });
    resize(460, 300);
}

// model_ is destroyed before the child widgets, so the view is detached first and is not left with
// a model that is gone.
TfrmFournisseursDeMemeRib::~TfrmFournisseursDeMemeRib() { DBGrid1->setModel(nullptr); }

int ShowModalMemeCompte(TdmFournisseurs& dm, QChar genre, const QString& libelle, const QString& compte,
                        QWidget* owner) {
    TfrmFournisseursDeMemeRib d(dm.MemeCompte(genre, libelle == QLatin1String("I.B.A.N.")), genre, libelle, compte, owner);
    const int r = d.exec();
    // Closing the window by its cross gives neither button's code. It counts as a cancel, so only
    // an explicit "Ignorer" lets the save go on.
    return r == mrIgnore ? mrIgnore : mrCancel;
}

// ---- the payee dialog ----

TfrmDetailTiers::TfrmDetailTiers(TdmFournisseurs& dm, QWidget* owner) : TfrmModeleDetail(owner), dm_(dm) {
    setWindowTitle(QStringLiteral("Tiers"));
    auto* v = new QVBoxLayout(this);
    gbTiers = new QGroupBox(this);
    auto* f = new QFormLayout(gbTiers);
    cbRaison = new QComboBox(gbTiers);
    cbRaison->setEditable(true);
    cbRaison->setInsertPolicy(QComboBox::NoInsert);
    cbRaison->setCompleter(nullptr);
    cbRaison->setMaxVisibleItems(10);
    cbRaison->lineEdit()->setMaxLength(30);
    edVille = edit(gbTiers, true, 30);
    f->addRow(QStringLiteral("Raison sociale"), cbRaison);
    f->addRow(QStringLiteral("Ville"), edVille);
    v->addWidget(gbTiers);
    banque.Creer(this, QStringLiteral("Mode de paiement"));
    v->addWidget(banque.gbRIB);
    auto* b = new QHBoxLayout;
    btOK = BoutonGere<TBoutonOK>(this);  // Valider closes once saved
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
    BrancherAide(*this, aide, [] { return 313; });
    connect(btOK, &QPushButton::clicked, this, guarded([this] { Valider(); }));
    connect(btAnnuler, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(btFermer, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(cbRaison->lineEdit(), &QLineEdit::textEdited, this, guarded([this](const QString& t) {
        // setEditText does not emit textEdited, so the correction does not come back here.
        // nomChange is called directly, and after it, to work on the corrected name.
        const QString n = NomTiersNormalise(t.toUpper());
        if (n != t) cbRaison->setEditText(n);
        nomChange();
    }));
    connect(cbRaison, qOverload<int>(&QComboBox::activated), this, guarded([this] { nomChange(); }));
    connect(banque.cbModePaiement, qOverload<int>(&QComboBox::activated), this, guarded([this] { banque.Disposer(dm_); }));
    connect(banque.cbModePaiement->lineEdit(), &QLineEdit::editingFinished, this, guarded([this] {
        // The typed number must become a selected row first, because Disposer reads the mode
        // through ModeId.
        banque.AppliquerSaisieMode();
        banque.Disposer(dm_);
    }));
    connect(banque.edIban, &QLineEdit::editingFinished, this, guarded([this] { banque.DeriverRib(dm_); }));
}

// mode is 0 to add, 1 to change and 2 to show; tiersId is not used for 0. mrOk means dm.Tiers has
// been updated in memory.
int TfrmDetailTiers::ShowCreateModal(TdmFournisseurs& dm, int mode, std::int64_t tiersId, const QString& nomFournisseur,
                                     const QString& compteFournisseur, bool sepaFournisseur, QWidget* owner) {
    TfrmDetailTiers d(dm, owner);
    d.Preparer(mode, tiersId, nomFournisseur, compteFournisseur, sepaFournisseur);
    return d.exec() == mrOk ? mrOk : mrCancel;
}

void TfrmDetailTiers::Preparer(int mode, std::int64_t tiersId, const QString& nomFournisseur,
                               const QString& compteFournisseur, bool sepaFournisseur) {
    mode_ = mode;
    nomFournisseur_ = nomFournisseur;
    compteFournisseur_ = compteFournisseur;
    sepaFournisseur_ = sepaFournisseur;
    banque.RemplirModes(dm_.ModesPaiement);
    cbRaison->clear();
    if (mode == 0) {
        setWindowTitle(QStringLiteral("Ajout d'un tiers"));
        tiersId_ = -1;
        // Only payees not linked are offered, in the order of dm_.Tiers. nomChange passes the row
        // number to IndiceTypeTiers to find the entry again, so sorting or filtering this list
        // differently would load the wrong payee.
        for (const TTypeTiers& t : dm_.Tiers)
            if (t.Lie == QLatin1Char('N')) cbRaison->addItem(t.RaisonSociale);
        cbRaison->setCurrentIndex(-1);
        banque.cbSEPA->setChecked(dm_.SepaActif());
        banque.Disposer(dm_);
        return;
    }
    setWindowTitle(mode == 1 ? QStringLiteral("Modification d'un tiers ") : QStringLiteral("Visualisation d'un tiers"));
    for (const TTypeTiers& t : dm_.Tiers)
        if (t.TiersId == tiersId) {
            charger(t);
            cbRaison->addItem(t.RaisonSociale);
            cbRaison->setCurrentIndex(0);
            // The name of a payee who has liquidations is locked; ModifierTiers leaves it alone as
            // well.
            cbRaison->setEnabled(mode == 1 && !t.ALiquidations);
        }
    if (mode == 2) {
        btOK->hide();
        btAnnuler->hide();
        btFermer->show();
        for (QLineEdit* e : {edVille, banque.edDomiciliation, banque.edRib, banque.edIban, banque.edBic}) e->setReadOnly(true);
        gbTiers->setEnabled(false);
        banque.cbModePaiement->setEnabled(false);
    }
}

void TfrmDetailTiers::charger(const TTypeTiers& e) {
    edVille->setText(e.Ville);
    // The mode comes before the RIB, since the choice of the RIB mask depends on ModeId().
    banque.SelectionnerMode(e.ModePaiementId);
    banque.edDomiciliation->setText(e.Domiciliation);
    banque.cbSEPA->setChecked(e.Sepa == QLatin1String("O") || (e.Sepa.isEmpty() && dm_.SepaActif()));
    banque.SetRib(e.Rib, dm_.CodeMetropole(), banque.ModeId() > 0 && banque.ModeId() != 99);
    banque.SetIban(e.Iban);
    banque.edBic->setText(e.Bic);
    banque.edDomiciliation->setText(e.Domiciliation);
    // The layout comes last, over what was loaded, as for the supplier: the details the mode and the
    // year's SEPA switch do not use are emptied, never kept greyed and written back.
    banque.Disposer(dm_);
    tiersId_ = e.TiersId;
}

void TfrmDetailTiers::nomChange() {
    const QString nom = cbRaison->currentText();
    if (mode_ == 0) {
        banque.cbSEPA->setChecked(dm_.SepaActif());
        // In an addition, a name found in the list loads that payee and takes his id, so
        // AjouterTiers links him again instead of creating another. Any other name resets the id
        // to -1, which means a new payee.
        const int ligne = cbRaison->findText(nom, Qt::MatchExactly);
        const int i = ligne < 0 ? -1 : IndiceTypeTiers(dm_.Tiers, ligne, true);
        if (i < 0)
            tiersId_ = -1;
        else
            charger(dm_.Tiers[static_cast<size_t>(i)]);
    }
    // This name is reserved: its bank details are imposed and locked, and ControlerTiers skips the
    // payment checks for it.
    const bool divers = nom == QLatin1String("DIVERS CREANCIERS");
    if (divers) {
        edVille->clear();
        banque.ViderCoordonnees();
        const int huit = banque.cbModePaiement->findData(8);
        // Row 0 is the blank line and -1 means not found; in both cases the mode stays empty.
        if (huit > 0) banque.cbModePaiement->setCurrentIndex(huit);
        banque.edDomiciliation->setText(QStringLiteral("Pour Ordre"));
        banque.cbSEPA->setChecked(false);
    }
    for (QWidget* w : std::initializer_list<QWidget*>{edVille, banque.cbModePaiement, banque.edDomiciliation,
                                                      banque.edIban, banque.edBic, banque.edRib})
        w->setEnabled(!divers);
    // Their labels go grey with them.
    if (auto* f = qobject_cast<QFormLayout*>(gbTiers->layout()))
        if (QWidget* l = f->labelForField(edVille)) l->setEnabled(!divers);
    for (QWidget* l : std::initializer_list<QWidget*>{banque.lbMode, banque.lbRib, banque.lbIban, banque.lbBic,
                                                      banque.lbDomiciliation})
        if (l) l->setEnabled(!divers);
    // Disposer follows the loop that enables everything and greys again what the mode does not
    // use. It is skipped for the reserved name, whose locked fields it would reopen or empty.
    if (!divers) banque.Disposer(dm_);
}

// True when the payee may be saved. Besides checking, it can empty the bank details when the user
// chooses to go on without them, so the fields must be read after it.
bool TfrmDetailTiers::ControlerTiers() {
    const QString nom = cbRaison->currentText().trimmed();
    // Taken once at entry: ViderCoordonnees may clear the mode further down, but the checks that
    // follow still use this class.
    const int c = ClassementDuMode(dm_.ModesPaiement, banque.ModeId());
    if (nom.isEmpty()) {
        MessageDlgQOR(QStringLiteral("Vous devez renseigner la Raison Sociale."), mtWarning, mbOKOnly, 0);
        cbRaison->setFocus();
        return false;
    }
    if (nom != QLatin1String("DIVERS CREANCIERS")) {
        if (!banque.ModeSaisi()) {
            banque.cbModePaiement->setFocus();
            if (MessageDlgQOR(QStringLiteral("Mode de paiement non renseigné !\rVoulez-vous corriger ?"), mtWarning,
                              mbYesNo, 0) == mrYes)
                return false;
        } else if (banque.ModeIncorrect()) {
            MessageDlgQOR(QStringLiteral("Mode de paiement incorrect"), mtWarning, mbOKOnly, 0);
            banque.cbModePaiement->setFocus();
            return false;
        }
        if (banque.cbSEPA->isChecked()) {
            // mrYes means the user returns to correct the field; 0 or mrNo means he goes on
            // without bank details. Once these are emptied, the IBAN is empty and the BIC check
            // below is passed over.
            const int r = VerifierIBANBudget(c, banque.Iban(), false);
            if (r == 0 || r == mrNo) banque.ViderCoordonnees();
            if (r == mrYes) {
                banque.edIban->setFocus();
                return false;
            }
            if (dm_.SepaActif() && !banque.Iban().isEmpty() &&
                banque.edDomiciliation->text().trimmed().toUpper() != QLatin1String("POUR ORDRE") &&
                banque.ModeId() != 6 && !ControleBIC(banque.Bic())) {
                banque.edBic->setFocus();
                return false;
            }
        }
        // Without a mode, r starts at mrNo, so the details are emptied below unless the last check
        // replaces it. With a mode and a foreign IBAN, it stays mrOk and the details are kept.
        int r = banque.ModeSaisi() ? mrOk : mrNo;
        if (banque.ModeSaisi() && ibanFrancais(banque.Iban())) r = VerifierRIBBudget(dm_.CodeMetropole(), c, banque.Rib(), false);
        if (dm_.CodeMetropole() == QLatin1Char('T') && !SansCoordonneesBancaires(c))
            r = VerifierRIBBudget(dm_.CodeMetropole(), c, banque.Rib(), false);
        if (r == 0 || r == mrNo) banque.ViderCoordonnees();
        if (r == mrYes) {
            (banque.cbSEPA->isChecked() ? banque.edIban : banque.edRib)->setFocus();
            return false;
        }
    }
    if (nom == nomFournisseur_) {
        MessageDlgQOR(QStringLiteral("La raison sociale du tiers ne peut être\nidentique à celle du fournisseur."), mtWarning,
                      mbOKOnly, 0);
        cbRaison->setFocus();
        return false;
    }
    if (TiersHomonyme(dm_.Tiers, nom, tiersId_)) {
        MessageDlgQOR(QStringLiteral("Un tiers ayant pour raison sociale\n") + nom + QStringLiteral(" existe déjà."),
                      mtWarning, mbOKOnly, 0);
        cbRaison->setFocus();
        return false;
    }
    // From here on the user may accept each warning. A refusal is noted in resultat without
    // leaving, so the next check still runs and one save can raise two messages.
    bool resultat = true;
    const QString compte = QString(compteFournisseur_).remove(QLatin1Char(' '));
    // An empty supplier account is left out, otherwise a payee with no account would appear
    // identical to it.
    if (!compte.isEmpty()) {
        if (dm_.SepaActif() && banque.Iban() == compte) {
            if (MessageDlgQOR(QStringLiteral("I.B.A.N. identique à celui du fournisseur."), mtWarning, TMsgDlgButtons{mbOK, mbCancel}, 0) ==
                mrCancel) {
                banque.edIban->setFocus();
                resultat = false;
            }
        } else if (!dm_.SepaActif() && !sepaFournisseur_ && !banque.cbSEPA->isChecked() && banque.Rib() == compte) {
            if (MessageDlgQOR(QStringLiteral("R.I.B. identique à celui du fournisseur."), mtWarning, TMsgDlgButtons{mbOK, mbCancel}, 0) ==
                mrCancel) {
                banque.edRib->setFocus();
                resultat = false;
            }
        }
    }
    // The name is the one held in dm_.Tiers, not the one being typed. It stays a single space for
    // a new payee, who has no entry yet.
    QString nomCache = QStringLiteral(" ");
    for (const TTypeTiers& t : dm_.Tiers)
        if (t.TiersId == tiersId_) nomCache = t.RaisonSociale;
    if (!dm_.SepaActif() && !banque.cbSEPA->isChecked() && !banque.Rib().isEmpty()) {
        // The list opens only if a match exists. "Ignorer" accepts the shared account; any other
        // way out refuses the save.
        if (dm_.ExisteTiersMemeRIB(nomCache, banque.Rib()) &&
            ShowModalMemeCompte(dm_, QLatin1Char('T'), QStringLiteral("R.I.B."), banque.Rib(), this) == mrCancel)
            resultat = false;
    } else if (!banque.Iban().isEmpty()) {
        if (dm_.ExisteTiersMemeIBAN(nomCache, banque.Iban()) &&
            ShowModalMemeCompte(dm_, QLatin1Char('T'), QStringLiteral("I.B.A.N."), banque.Iban(), this) == mrCancel)
            resultat = false;
    }
    return resultat;
}

bool TfrmDetailTiers::AjouterTiers() {
    if (!ControlerTiers()) return false;
    TTypeTiers* e = nullptr;
    if (tiersId_ < 0) {
        // The entry is added before its address is taken, since growing the list may move its
        // elements. The checks have already passed, so a refused payee leaves no empty entry
        // behind.
        dm_.Tiers.emplace_back();
        e = &dm_.Tiers.back();
        e->TiersId = dm_.NouvelId();
        e->Etat = QLatin1Char('A');
        e->ALiquidations = false;
    } else {
        for (TTypeTiers& t : dm_.Tiers)
            if (t.TiersId == tiersId_) e = &t;
        if (!e) return false;
        // Linked again in the same opening: a payee typed as new and removed is still to be written
        // whole ("X" back to "A"), a link removed is kept and updated ("S" to "M"), a payee of the
        // base gets his link ("R" to "K").
        if (e->Etat == QLatin1Char('X'))
            e->Etat = QLatin1Char('A');
        else if (e->Etat == QLatin1Char('S'))
            e->Etat = QLatin1Char('M');
        else if (e->Etat == QLatin1Char('R'))
            e->Etat = QLatin1Char('K');
    }
    e->RaisonSociale = cbRaison->currentText().trimmed();
    e->Ville = edVille->text();
    e->ModePaiementId = banque.ModeId();
    e->Domiciliation = banque.edDomiciliation->text();
    // The RIB is saved only when it is the account in use; otherwise a blank replaces any earlier
    // one.
    e->Rib = !dm_.SepaActif() && !banque.cbSEPA->isChecked() ? banque.Rib() : QString();
    e->Iban = banque.Iban();
    e->Bic = banque.Bic();
    e->Sepa = dm_.SepaActif() || banque.cbSEPA->isChecked() ? QStringLiteral("O") : QStringLiteral("N");
    // Once linked, the payee is no longer offered by Preparer, which lists those marked "N".
    e->Lie = QLatin1Char('O');
    return true;
}

// Returns false, and the dialog stays open, when a check refuses or the id is not in the list.
bool TfrmDetailTiers::ModifierTiers() {
    if (!ControlerTiers()) return false;
    for (TTypeTiers& e : dm_.Tiers) {
        if (e.TiersId != tiersId_) continue;
        if (!e.ALiquidations) e.RaisonSociale = cbRaison->currentText().trimmed();
        e.Ville = edVille->text();
        // With no modes loaded, ModeId() can only be -1 and would erase the mode already stored.
        if (!dm_.ModesPaiement.empty()) e.ModePaiementId = banque.ModeId();
        e.Domiciliation = banque.edDomiciliation->text();
        if (!banque.cbSEPA->isChecked()) e.Rib = banque.Rib();
        // Other marks are kept: an "A" changed to "M" would no longer be written whole, and a "K"
        // would lose its pending link.
        if (e.Etat == QLatin1Char('R')) e.Etat = QLatin1Char('M');
        e.Lie = QLatin1Char('O');
        e.Iban = banque.Iban();
        e.Bic = banque.Bic();
        e.Sepa = dm_.SepaActif() || banque.cbSEPA->isChecked() ? QStringLiteral("O") : QStringLiteral("N");
        return true;
    }
    return false;
}

void TfrmDetailTiers::Valider() {
    // Moving the focus makes the field being typed in emit editingFinished, so a typed mode is
    // recognised and the RIB derived before the checks read them.
    btOK->setFocus();
    // When the dialog only shows a payee, nothing is saved.
    const bool ok = mode_ == 0 ? AjouterTiers() : mode_ == 1 ? ModifierTiers() : false;
    if (ok) done(mrOk);
}

}  // namespace qor::pilvo::suppliers
