// The receipt entry window and its line window. No SQL here: the data modules read and save.
#include "ledrin/receipts/ui/receipt_detail_window.h"

#include <QAction>
#include <QFormLayout>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>
#include <algorithm>

#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/tools.h"
#include "framework/ui/search_combo.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/dialog_runner.h"
#include "framework/ui/entry_abandon.h"
#include "framework/ui/entry_limit.h"
#include "framework/ui/expand_panel.h"
#include "framework/ui/numeric_edit.h"
#include "framework/ui/bank_windows.h"
#include "ledrin/receipts/ui/receipt_line_widgets.h"

namespace qor::ledrin::receipts {

namespace {

// Edits receipts and their lines in memory, then hands a receipt to its data module as a whole.
// Both receipt windows keep the lines in edition_ and open TfrmDetailLigneEncaissement to add,
// change or view one. Added lines come back through the SurAjout callback, possibly several per
// dialog, and a changed line through Ligne once the dialog is accepted; Enregistrer alone saves
// the receipt. Initial values are set before the signals are connected, and synchro_ silences the
// receivable combos while code fills them. Refusals are told through avertir, where a message
// number wins over a free text.
void avertir(TdmMain& dm, int message, const QString& texte = {}) {
    if (message) MessageDlgQOR(dm.GetMessageTexte(message), mtWarning, mbOKOnly, 0);
    else if (!texte.isEmpty()) MessageDlgQOR(texte, mtWarning, mbOKOnly, 0);
}

QString ligneListe(const ElementListe& e) { return e.numero + QStringLiteral(" - ") + e.libelle; }

}  // namespace

// ---- the line window ----

namespace {

// Receivable grid columns (the hidden ones of the list are not shown at all).
const QStringList& colonnesCreances() {
    // The order must match the list of values built in chargerCreances, which also right-aligns
    // column 4, the remaining amount. The column count of the grid follows from this list.
    static const QStringList c{QString::fromUtf8("N° Créance"), QStringLiteral("Compte"), QString::fromUtf8("Référence"),
                               QStringLiteral("Trimestre"), QString::fromUtf8("Reste à réaliser"),
                               QStringLiteral("Responsable"), QStringLiteral("Adresse 1"), QStringLiteral("Adresse 2"),
                               QStringLiteral("Code postal"), QStringLiteral("Ville")};
    return c;
}

}  // namespace

TfrmDetailLigneEncaissement::TfrmDetailLigneEncaissement(TdmMain& dm, const SessionContext& ctx,
                                                         const EditionLignes& edition, const LigneEncaissement* ligne,
                                                         const QString& etablissementId, std::int64_t compteId,
                                                         Currency resteADistribuer, bool documentStocke, QWidget* parent,
                                                         bool pourOrdre, MemoireLigne* memoire)
    : QDialog(parent), main_(dm), dm_(dm, ctx), edition_(edition), etablissementId_(etablissementId), editee_(ligne),
      compteId_(compteId), reste_(resteADistribuer), stocke_(documentStocke), pourOrdre_(pourOrdre), memoire_(memoire) {
    // A null ligne means creation. Otherwise editee_ keeps the pointer, not a copy, so the
    // caller's line must outlive the dialog.
    setObjectName(QStringLiteral("frmDetailLigneEncaissement"));
    auto* l = new QVBoxLayout(this);
    rbSansCreance = new QRadioButton(QString::fromUtf8("sans créance"), this);
    rbAvecCreance = new QRadioButton(QString::fromUtf8("avec créance"), this);
    auto* choix = new QHBoxLayout;
    choix->addWidget(rbSansCreance);
    choix->addWidget(rbAvecCreance);
    l->addLayout(choix);

    grpCreance = new QGroupBox(QString::fromUtf8("Créance"), this);
    auto* g = new QFormLayout(grpCreance);
    cbCreance = new QComboBox(grpCreance);
    // Typed in capitals.
    BrancherRechercheCombo(cbCreance, CasseRecherche::Capitales);
    TLimiteSaisie::Poser(cbCreance->lineEdit(), 13, QString::fromUtf8("Le numéro de créance"));
    cbReferenceCreance = new QComboBox(grpCreance);
    nbcResteARealiser = new TNombreCurrency(grpCreance);
    nbcResteARealiser->setReadOnly(true);
    edTrimestre = new QLineEdit(grpCreance);
    edTrimestre->setReadOnly(true);
    lbPrelevement = new QLabel(QString::fromUtf8("Créance soumise à prélèvement"), grpCreance);
    lbPrelevement->setVisible(false);
    g->addRow(QString::fromUtf8("Numéro"), cbCreance);
    g->addRow(QString::fromUtf8("Reste à réaliser"), nbcResteARealiser);
    g->addRow(QString::fromUtf8("Référence"), cbReferenceCreance);
    g->addRow(QStringLiteral("Trimestre"), edTrimestre);
    g->addRow(QString(), lbPrelevement);
    l->addWidget(grpCreance);

    pnlCreances = new TExpandPanel(this);
    pnlCreances->SetCanClose(false);
    auto* pl = new QVBoxLayout(pnlCreances);
    pl->setContentsMargins(2, TCustomExpandPanel::kFoldedHeight, 2, 2);
    grdCreances = new QTableWidget(pnlCreances);
    grdCreances->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdCreances->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdCreances->setSelectionMode(QAbstractItemView::SingleSelection);
    grdCreances->setFocusPolicy(Qt::ClickFocus);  // skipped by Tab
    grdCreances->setColumnCount(static_cast<int>(colonnesCreances().size()));
    grdCreances->setHorizontalHeaderLabels(colonnesCreances());
    // Pairs of column and width; columns 1 and 2, the account and the reference, keep the default
    // width.
    for (const auto& [c, w] : std::initializer_list<std::pair<int, int>>{{0, 105}, {3, 45}, {4, 75}, {5, 110}, {6, 110},
                                                                         {7, 110}, {8, 64}, {9, 110}})
        grdCreances->setColumnWidth(c, w);
    pl->addWidget(grdCreances);
    pnlCreances->setMinimumHeight(TCustomExpandPanel::kFoldedHeight);
    pnlCreances->resize(pnlCreances->width(), 160);
    pnlCreances->MemoriserHauteur();
    l->addWidget(pnlCreances);

    auto* f = new QFormLayout;
    edReference = new QLineEdit(this);
    TLimiteSaisie::Poser(edReference, 30, QString::fromUtf8("La référence"));
    cbCompte = new QComboBox(this);
    nbcMontant = new TNombreCurrency(this);
    chkRecetteExterne = new QCheckBox(QStringLiteral("Recette externe"), this);
    // Hidden, the box still counts: Valider writes its state into the line.
    chkRecetteExterne->setVisible(ctx.codeMetropole != QLatin1Char('E'));
    f->addRow(QString::fromUtf8("Référence encaissement"), edReference);
    f->addRow(QStringLiteral("Compte liaison"), cbCompte);
    f->addRow(QStringLiteral("Montant"), nbcMontant);
    f->addRow(QString(), chkRecetteExterne);
    l->addLayout(f);
    btAppliquer = new QPushButton(QStringLiteral("Appliquer"), this);
    btOK = new QPushButton(QStringLiteral("OK"), this);
    btAnnuler = new QPushButton(QStringLiteral("Annuler"), this);
    auto* b = new QHBoxLayout;
    b->addStretch();
    b->addWidget(btAppliquer);
    b->addWidget(btOK);
    b->addWidget(btAnnuler);
    l->addLayout(b);

    main_.RafraichirInstantane();
    comptes_ = dm_.RechercherCompteLiaison(etablissementId, pourOrdre);
    for (const auto& c : comptes_) cbCompte->addItem(ligneListe(c));
    // A combo picks its first item as soon as it is filled. Clearing the choice keeps an account
    // nobody chose from being taken, and lets Valider ask for one.
    cbCompte->setCurrentIndex(-1);
    chargerCreances();

    // The kind comes from the line when there is one, a zero receivable id meaning none; then from
    // the remembered entry; and failing both, "avec créance".
    const bool avec = ligne ? ligne->CREANCE_ID() != 0 : (memoire_ ? memoire_->avecCreance : true);
    rbAvecCreance->setChecked(avec);
    rbSansCreance->setChecked(!avec);
    // Called by hand because the radio button isn't connected yet. It must stay ahead of the
    // values below, since it empties the reference and the account.
    basculer();
    if (ligne) {
        // Modification: the line's own values; "Appliquer" has no use.
        edReference->setText(ligne->REFERENCE());
        for (std::size_t i = 0; i < comptes_.size(); ++i)
            if (comptes_[i].id == ligne->COMPTE_CG_ID()) cbCompte->setCurrentIndex(static_cast<int>(i));
        // Set before the receivable is chosen, because ChoisirCreance feeds the box's present
        // state to RegleRecetteExterne.
        chkRecetteExterne->setChecked(ligne->RECETTE_EXTERNE());
        for (std::size_t i = 0; i < creances_.size(); ++i)
            if (creances_[i].creanceId == ligne->CREANCE_ID()) ChoisirCreance(static_cast<int>(i));
        // Set after ChoisirCreance, which caps the amount at what the receivable still has: a line
        // of 50 on a receivable with 30 left would otherwise show 30.
        nbcMontant->SetValue(ligne->MONTANT());
        btAppliquer->setVisible(false);
        btOK->setDefault(true);
    } else {
        // When the lines already exceed the receipt, the remainder is negative and zero is
        // proposed: 60 less 70 gives 0, not -10.
        nbcMontant->SetValue(reste_ > Currency() ? reste_ : Currency());
        // The remembered number is a prefix put in as text, so it doesn't choose a receivable. The
        // reference and the account are taken up just for a line without receivable, and the
        // account not for a pour ordre receipt.
        if (memoire_) {
            cbCreance->setEditText(memoire_->prefixeCreance);
            if (!avec) {
                edReference->setText(memoire_->reference);
                if (!pourOrdre_)
                    for (std::size_t i = 0; i < comptes_.size(); ++i)
                        if (comptes_[i].id == memoire_->compteLiaisonId) cbCompte->setCurrentIndex(static_cast<int>(i));
            }
        }
        btAppliquer->setDefault(true);
    }
    // One connection is enough: checking either button toggles this one, on or off.
    connect(rbAvecCreance, &QRadioButton::toggled, this, guarded([this](bool) { basculer(); }));
    // The item's data is the index in creances_. The position in the combo won't do, since its
    // items are sorted by number.
    connect(cbCreance, &QComboBox::currentIndexChanged, this, guarded([this](int i) {
                if (synchro_) return;
                ChoisirCreance(i < 0 ? -1 : cbCreance->itemData(i).toInt());
            }));
    connect(cbReferenceCreance, &QComboBox::currentIndexChanged, this, guarded([this](int i) {
                if (synchro_) return;
                ChoisirCreance(i < 0 ? -1 : cbReferenceCreance->itemData(i).toInt());
            }));
    // Grid rows follow creances_ one for one, so the row is the index. The panel is folded once
    // the choice is made.
    connect(grdCreances, &QTableWidget::cellClicked, this, guarded([this](int r, int) {
                ChoisirCreance(r);
                pnlCreances->SetState(esCollapse);
            }));
    connect(btAppliquer, &QPushButton::clicked, this, guarded([this] { Appliquer(); }));
    // A refused line keeps the dialog open with its values, so that the user can correct them.
    connect(btOK, &QPushButton::clicked, this, guarded([this] {
                if (valider(false)) accept();
            }));
    connect(btAnnuler, &QPushButton::clicked, this, &QDialog::reject);
}

// Turns the filled dialog into a view: the fields are disabled, both saving buttons go, and the
// cancel button becomes "Fermer", answering Enter.
void TfrmDetailLigneEncaissement::Visualisation() {
    for (QWidget* w : std::initializer_list<QWidget*>{rbAvecCreance, rbSansCreance, grpCreance, pnlCreances, grdCreances,
                                                      cbCreance, cbReferenceCreance, nbcResteARealiser, edTrimestre,
                                                      edReference, cbCompte, nbcMontant, chkRecetteExterne})
        w->setEnabled(false);
    // The labels of the form rows go grey with their fields.
    for (QLabel* lb : findChildren<QLabel*>()) lb->setEnabled(false);
    btAppliquer->setVisible(false);
    btOK->setVisible(false);
    btAnnuler->setText(QStringLiteral("Fermer"));
    btAnnuler->setDefault(true);
}

// The receivables the line may settle, in the two combos (numbers sorted) and the grid (rows in the
// module's order), nothing chosen.
void TfrmDetailLigneEncaissement::chargerCreances() {
    QStringList numeros;
    // The receivables already used by the receipt's lines go to the query together with the
    // deleted lines and the edited one, because none of these changes is stored yet.
    for (const auto& x : edition_.lignes) numeros << x.NumeroCreance();
    creances_ = dm_.RechercherDonneesDetailCreances(pourOrdre_, compteId_, edition_.aSupprimer, numeros, editee_,
                                                   etablissementId_);
    // Clearing and filling the combos changes their current index. Without the flag, the handlers
    // would choose a receivable while the lists are half built.
    synchro_ = true;
    cbCreance->clear();
    cbReferenceCreance->clear();
    // Sorts indexes instead of creances_ itself, which the grid rows and the item data refer to.
    // With numbers B then A, ordre becomes 1, 0: the combo shows A first, carrying index 1. Equal
    // numbers keep the module's order.
    std::vector<int> ordre(creances_.size());
    for (std::size_t i = 0; i < ordre.size(); ++i) ordre[i] = static_cast<int>(i);
    std::stable_sort(ordre.begin(), ordre.end(), [this](int a, int b) {
        return creances_[static_cast<std::size_t>(a)].numero < creances_[static_cast<std::size_t>(b)].numero;
    });
    for (int i : ordre) cbCreance->addItem(creances_[static_cast<std::size_t>(i)].numero, i);
    grdCreances->clearContents();
    grdCreances->setRowCount(static_cast<int>(creances_.size()));
    for (std::size_t i = 0; i < creances_.size(); ++i) {
        const CreanceOfferte& c = creances_[i];
        const int r = static_cast<int>(i);
        cbReferenceCreance->addItem(c.reference, r);
        // Same order as colonnesCreances; a column added in one place must be added in the other.
        const QStringList v{c.numero,  c.compteNumero, c.reference, QString::number(c.trimestreId),
                            MontantToStr(c.ResteARealiser()), c.debiteur, c.adresse1, c.adresse2, c.codePostal, c.ville};
        for (int k = 0; k < v.size(); ++k) {
            auto* it = new QTableWidgetItem(v[k]);
            if (k == 4) it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grdCreances->setItem(r, k, it);
        }
    }
    // Filling the combos had selected their first item. Both are reset while synchro_ still holds,
    // in step with courante_ at -1.
    cbCreance->setCurrentIndex(-1);
    cbReferenceCreance->setCurrentIndex(-1);
    synchro_ = false;
    courante_ = -1;
}

// Applies the choice between the two kinds of line. The values of the other kind are dropped in
// both directions, so a reference typed for one can't end up in the other.
void TfrmDetailLigneEncaissement::basculer() {
    const bool a = rbAvecCreance->isChecked();
    grpCreance->setEnabled(a);
    nbcResteARealiser->SetValue(Currency());
    lbPrelevement->setVisible(false);
    pnlCreances->setVisible(a);
    if (a) pnlCreances->SetState(esCollapse);
    edReference->clear();
    cbCompte->setCurrentIndex(-1);
    // With a receivable, the reference and the account come from it.
    edReference->setEnabled(!a);
    cbCompte->setEnabled(!a);
    // The receivable rule may have locked the external revenue box, so leaving the receivable
    // unlocks and unchecks it.
    if (!a) {
        effacerCreance();
        chkRecetteExterne->setEnabled(true);
        chkRecetteExterne->setChecked(false);
    }
}

// Puts every trace of the chosen receivable back to nothing, courante_ included, but leaves the
// amount alone. The flag matters here: resetting a combo would otherwise call ChoisirCreance with
// -1, which comes back to this method.
void TfrmDetailLigneEncaissement::effacerCreance() {
    synchro_ = true;
    cbCreance->setCurrentIndex(-1);
    cbReferenceCreance->setCurrentIndex(-1);
    grdCreances->clearSelection();
    synchro_ = false;
    courante_ = -1;
    nbcResteARealiser->SetValue(Currency());
    edTrimestre->clear();
    lbPrelevement->setVisible(false);
    edReference->clear();
    cbCompte->setCurrentIndex(-1);
}

// The single way to choose a receivable, whichever list the user clicked. The index is one into
// creances_; an index outside it clears the choice.
void TfrmDetailLigneEncaissement::ChoisirCreance(int index) {
    if (index < 0 || index >= static_cast<int>(creances_.size())) {
        effacerCreance();
        return;
    }
    const CreanceOfferte& c = creances_[static_cast<std::size_t>(index)];
    courante_ = index;
    // The receivable chosen in one place is chosen in the others.
    synchro_ = true;
    // findData turns the index into the position of the item, which differs in the combo sorted by
    // number.
    cbCreance->setCurrentIndex(cbCreance->findData(index));
    cbReferenceCreance->setCurrentIndex(cbReferenceCreance->findData(index));
    grdCreances->selectRow(index);
    synchro_ = false;
    nbcResteARealiser->SetValue(c.ResteARealiser());
    edTrimestre->setText(QString::number(c.trimestreId));
    lbPrelevement->setVisible(c.SoumisePrelevement());
    edReference->setText(c.reference);
    // Emptied first, so that an account missing from the list shows as none instead of the
    // previous receivable's. The saved line is not affected: Valider takes the account from the
    // receivable itself.
    cbCompte->setCurrentIndex(-1);
    for (std::size_t k = 0; k < comptes_.size(); ++k)
        if (comptes_[k].id == c.compteId) cbCompte->setCurrentIndex(static_cast<int>(k));
    // The rule decides both whether the box is checked and whether the user may change it. When
    // the detail can't be read, the box stays as it was.
    if (auto d = dm_.RechercherDonneesDetail(c.creanceId)) {
        const auto r = RegleRecetteExterne(d->origine, d->recetteExterneOrdre, chkRecetteExterne->isChecked());
        chkRecetteExterne->setChecked(r.coche);
        chkRecetteExterne->setEnabled(r.modifiable);
    }
    // Proposes no more than the receivable still has: with 60 to distribute, 40 remaining gives 40
    // and 100 remaining gives 60. For an edited line, its own amount takes the place of what is
    // left to distribute.
    const Currency montant = editee_ ? editee_->MONTANT() : reste_;
    nbcMontant->SetValue(std::min(c.ResteARealiser(), montant));
}

// Builds the line from the fields and stores it in ligne_ when everything passes. On a refusal it
// warns, moves the focus to the field at fault and leaves ligne_ untouched. The amount is checked
// before the choice of receivable, reference and account.
bool TfrmDetailLigneEncaissement::Valider() {
    const bool avec = rbAvecCreance->isChecked();
    const int i = courante_;
    const bool choisie = i >= 0 && i < static_cast<int>(creances_.size());
    ControleMontantLigne c;
    c.modification = editee_ != nullptr;
    c.documentStocke = stocke_;
    c.avecCreance = avec;
    c.creanceChoisie = choisie;
    c.montant = nbcMontant->Value();
    c.montantLigne = editee_ ? editee_->MONTANT() : Currency();
    // A zero MontantAffecte is taken as not filled, and the amount of the line stands in for it.
    c.montantAffecte = editee_ ? (editee_->MontantAffecte() != Currency() ? editee_->MontantAffecte() : editee_->MONTANT())
                               : Currency();
    c.resteARealiser = avec && choisie ? creances_[static_cast<std::size_t>(i)].ResteARealiser() : Currency();
    c.resteADistribuer = reste_;
    // Zero accepts the amount; otherwise the value is a message number. 342 is about the
    // receivable, so the focus goes to its combo and the typed amount is kept.
    if (const int m = ControlerMontantLigne(c)) {
        avertir(main_, m);
        if (m == 342) {
            cbCreance->setFocus();
            return false;
        }
        nbcMontant->setFocus();
        // The amount set back to what may be taken.
        const Currency libre = reste_ > Currency() ? reste_ : Currency();
        // An edited line gets its former amount back. A new one gets what is free: with 60 to
        // distribute and 40 left on the receivable, 40; without a receivable, 60.
        if (editee_) nbcMontant->SetValue(editee_->MONTANT());
        else if (avec && choisie) nbcMontant->SetValue(std::min(c.resteARealiser, reste_));
        else nbcMontant->SetValue(libre);
        return false;
    }
    LigneEncaissement l;
    if (editee_) {
        // Starting from a copy carries over what this dialog doesn't show. A line that was new
        // stays isNew; any other goes back to isUnchanged before the setters below are called.
        l = *editee_;
        l.SetEtat(editee_->Etat() == isNew ? isNew : isUnchanged);
    }
    if (avec) {
        // In modification the amount check passes without a receivable: the choice is checked here too.
        if (!choisie) {
            avertir(main_, 342);
            cbCreance->setFocus();
            return false;
        }
        // The number, account and reference are read from the receivable, not from the disabled
        // fields, so the line can't disagree with the receivable it settles.
        const CreanceOfferte& cr = creances_[static_cast<std::size_t>(i)];
        l.SetCreanceID(cr.creanceId);
        l.SetNumeroCreance(cr.numero);
        l.SetCompteCGID(cr.compteId);
        l.SetNumeroCompte(cr.compteNumero);
        l.SetReference(cr.reference);
    } else {
        if (edReference->text().trimmed().isEmpty()) {
            avertir(main_, 300);
            edReference->setFocus();
            return false;
        }
        const int k = cbCompte->currentIndex();
        if (k < 0 || k >= static_cast<int>(comptes_.size())) {
            avertir(main_, 158);
            cbCompte->setFocus();
            return false;
        }
        // A line may not post to the account the receipt itself is on. The message differs for a
        // pour ordre receipt, whose own account is its account of origin.
        if (comptes_[static_cast<std::size_t>(k)].id == compteId_) {
            avertir(main_, pourOrdre_ ? 393 : 174);
            cbCompte->setFocus();
            return false;
        }
        // The copied line may have been on a receivable before; the id and the number are cleared
        // so that it doesn't keep the link.
        l.SetCreanceID(0);
        l.SetNumeroCreance(QString());
        l.SetCompteCGID(comptes_[static_cast<std::size_t>(k)].id);
        l.SetNumeroCompte(comptes_[static_cast<std::size_t>(k)].numero);
        l.SetReference(edReference->text().trimmed());
    }
    l.SetMontant(nbcMontant->Value());
    l.SetRecetteExterne(chkRecetteExterne->isChecked());
    ligne_ = l;
    return true;
}

bool TfrmDetailLigneEncaissement::Appliquer() { return valider(true); }

// Common path of "OK" and "Appliquer": check, remember the entry, hand over a new line, and for
// "Appliquer" prepare the next one. False means that the line was refused and nothing was
// remembered or handed over.
bool TfrmDetailLigneEncaissement::valider(bool appliquer) {
    if (!Valider()) return false;
    if (memoire_) {
        // Six characters are kept of the number: "18CB200000010" leaves "18CB20", ready to be
        // completed for the next line.
        memoire_->prefixeCreance = cbCreance->currentText().left(6);
        memoire_->avecCreance = rbAvecCreance->isChecked();
        memoire_->reference = ligne_.REFERENCE();
        memoire_->compteLiaisonId = ligne_.COMPTE_CG_ID();
    }
    // An edited line isn't handed over here; the caller reads it from Ligne after the dialog
    // closes. The same holds when no callback was set.
    if (editee_ || !surAjout_) return true;
    // Creation: the line goes to the parent at once.
    surAjout_(ligne_);
    // Keeps the dialog in step with the caller's total: with 60 to distribute, a line of 50 leaves
    // 10 to propose next.
    reste_ = reste_ - ligne_.MONTANT();
    if (!appliquer) return true;
    // Ready for the next line: what is left to distribute, the receivables again (this line's now
    // taken), the remembered prefix.
    nbcMontant->SetValue(reste_ > Currency() ? reste_ : Currency());
    chargerCreances();
    nbcResteARealiser->SetValue(Currency());
    edTrimestre->clear();
    lbPrelevement->setVisible(false);
    // Must come after chargerCreances, which empties the combos and would wipe out the remembered
    // prefix.
    if (rbAvecCreance->isChecked()) {
        pnlCreances->SetState(esCollapse);
        cbCreance->setEditText(memoire_ ? memoire_->prefixeCreance : QString());
        if (!pourOrdre_) {
            edReference->clear();
            cbCompte->setCurrentIndex(-1);
        }
    } else {
        chkRecetteExterne->setChecked(false);
        chkRecetteExterne->setEnabled(true);
        cbCreance->setEditText(pourOrdre_ && memoire_ ? memoire_->prefixeCreance : QString());
    }
    // A full prefix puts the cursor behind it, so that the user goes on typing the number: after
    // "18CB20", the next key is the seventh character.
    if (cbCreance->isEnabled() && cbCreance->currentText().size() == 6) {
        cbCreance->setFocus();
        cbCreance->lineEdit()->setCursorPosition(6);
    }
    return true;
}

// ---- the receipt window ----

TfrmDetailEncaissement::TfrmDetailEncaissement(TdmEncaissements& dm, std::int64_t id, bool lecture,
                                               const QStringList& etablissements, QWidget* parent)
    : QDialog(parent), dm_(dm), id_(id), lecture_(lecture) {
    setObjectName(QStringLiteral("frmDetailEncaissement"));
    auto* l = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    nbcMontant = new TNombreCurrency(this);
    cbTireur = new QComboBox(this);
    cbTireur->setEditable(true);
    cbEtablissement = new QComboBox(this);
    cbComptePaiement = new QComboBox(this);
    chkAEditer = new QCheckBox(QString::fromUtf8("A éditer"), this);
    cbAgence = new QComboBox(this);
    cbVille = new QComboBox(this);
    for (QComboBox* c : {cbAgence, cbVille}) BrancherRechercheCombo(c);
    // Each entry takes what its column holds, and says so when the limit is met.
    const QString ec = QStringLiteral("ENCAISSEMENTS_COMPTABLES");
    TLimiteSaisie::Poser(cbTireur->lineEdit(), dm_.LongueurColonne(ec, QStringLiteral("TIREUR")), QStringLiteral("Le tireur"));
    TLimiteSaisie::Poser(cbAgence->lineEdit(), dm_.LongueurColonne(QStringLiteral("AGENCES_BANCAIRES"), QStringLiteral("LIBELLE")),
                         QStringLiteral("Le nom de l'agence"));
    TLimiteSaisie::Poser(cbVille->lineEdit(), dm_.LongueurColonne(QStringLiteral("VILLES_BANCAIRES"), QStringLiteral("LIBELLE")),
                         QStringLiteral("Le nom de la ville"));
    edCheque = new QLineEdit(this);
    TLimiteSaisie::Poser(edCheque, dm_.LongueurColonne(ec, QStringLiteral("NUMERO_CHEQUE")), QString::fromUtf8("Le numéro de chèque"));
    edNumero = new QLineEdit(this);
    edNumero->setReadOnly(true);
    f->addRow(QStringLiteral("Montant"), nbcMontant);
    f->addRow(QString::fromUtf8("Numéro"), edNumero);
    f->addRow(QStringLiteral("Tireur"), cbTireur);
    f->addRow(QStringLiteral("Etablissement"), cbEtablissement);
    f->addRow(QStringLiteral("Compte paiement"), cbComptePaiement);
    f->addRow(QStringLiteral("Bordereau"), chkAEditer);
    f->addRow(QStringLiteral("Agence"), cbAgence);
    f->addRow(QStringLiteral("Ville"), cbVille);
    f->addRow(QString::fromUtf8("Numéro de chèque"), edCheque);
    l->addLayout(f);
    grpLignes = new QGroupBox(QStringLiteral("Lignes d'encaissement"), this);
    auto* g = new QVBoxLayout(grpLignes);
    lvLignes = new QTableWidget(grpLignes);
    lvLignes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvLignes->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvLignes->setSelectionMode(QAbstractItemView::SingleSelection);
    lvLignes->setShowGrid(true);
    g->addWidget(lvLignes);
    auto* t = new QFormLayout;
    edTotal = new QLineEdit(grpLignes);
    edTotal->setReadOnly(true);
    edTotal->setAlignment(Qt::AlignRight);
    t->addRow(QStringLiteral("Total"), edTotal);
    g->addLayout(t);
    l->addWidget(grpLignes);
    auto* b = new QHBoxLayout;
    btAjouter = new QPushButton(QStringLiteral("&Ajouter..."), this);
    btModifier = new QPushButton(QStringLiteral("&Modifier..."), this);
    btSupprimer = new QPushButton(QStringLiteral("&Supprimer..."), this);
    btVisualiser = new QPushButton(QStringLiteral("Visualiser..."), this);
    btAjouter->setToolTip(QStringLiteral("Ajouter un élément"));
    btModifier->setToolTip(QStringLiteral("Modifier un élément"));
    btSupprimer->setToolTip(QStringLiteral("Supprimer un élément"));
    btVisualiser->setToolTip(QStringLiteral("Afficher un élément"));
    btAppliquer = new QPushButton(QStringLiteral("Appliquer"), this);
    btOK = new QPushButton(QStringLiteral("OK"), this);
    auto* annuler = new QPushButton(lecture ? QStringLiteral("Fermer") : QStringLiteral("Annuler"), this);
    if (lecture) annuler->setDefault(true);
    // "Appliquer" is for entering a series of new receipts, and there it is the default button. A
    // stored receipt has "OK" as default, and in view "Fermer" takes that role.
    btAppliquer->setVisible(id == 0 && !lecture);
    (id == 0 && !lecture ? btAppliquer : btOK)->setDefault(!lecture);
    for (QPushButton* p : {btAjouter, btModifier, btSupprimer, btVisualiser, btAppliquer, btOK, annuler}) b->addWidget(p);
    l->addLayout(b);

    cbTireur->addItems(dm_.RechercherTireur());
    cbTireur->setCurrentIndex(-1);
    cbEtablissement->addItems(etablissements);
    cbEtablissement->setCurrentIndex(-1);
    agences_ = dm_.RechercherAgencesBancaires();
    villes_ = dm_.RechercherVillesBancaires();
    for (const auto& a : agences_) cbAgence->addItem(a.numero);
    for (const auto& v : villes_) cbVille->addItem(v.numero);
    cbAgence->setCurrentIndex(-1);
    cbVille->setCurrentIndex(-1);
    // Zero stands for a receipt not stored yet. For a stored one, charge_ keeps the values as
    // read, and Enregistrer passes them to the data module along with the new ones.
    if (id != 0) {
        charge_ = dm_.RechercherDonneesDetail(id);
        // The constructor ends here, before any signal is connected. The caller must test the
        // ready flag and not run the dialog.
        if (!charge_) {
            avertir(*dmMain(), 219);
            pret_ = false;
            return;
        }
        nbcMontant->SetValue(charge_->montant);
        edNumero->setText(QString::number(charge_->numero));
        cbTireur->setEditText(charge_->tireur);
        // The items start with the code, so the id is searched as a prefix. An establishment that
        // isn't in the user's list is added at the end and selected there, so that the receipt
        // still shows its own.
        const int e = cbEtablissement->findText(charge_->etablissementId, Qt::MatchStartsWith);
        if (e < 0) cbEtablissement->addItem(charge_->etablissementId);
        cbEtablissement->setCurrentIndex(e < 0 ? cbEtablissement->count() - 1 : e);
        // Called by hand because the establishment's signal isn't connected yet. The accounts
        // depend on the establishment, so this has to stand between choosing one and choosing the
        // other.
        chargerComptes();
        for (std::size_t i = 0; i < comptes_.size(); ++i)
            if (comptes_[i].id == charge_->compteId) cbComptePaiement->setCurrentIndex(static_cast<int>(i));
        // An account without cheque slips gives an empty type, which leaves "A éditer" disabled
        // here and the cheque fields closed in aEditerChange.
        typeBordereau_ = dm_.ControlerCompteBordereauCheque(charge_->compteId).value_or(QString()).trimmed();
        chkAEditer->setEnabled(!typeBordereau_.isEmpty());
        chkAEditer->setChecked(charge_->aEditer);
        for (std::size_t i = 0; i < agences_.size(); ++i)
            if (agences_[i].id == charge_->agenceId) cbAgence->setCurrentIndex(static_cast<int>(i));
        for (std::size_t i = 0; i < villes_.size(); ++i)
            if (villes_[i].id == charge_->villeId) cbVille->setCurrentIndex(static_cast<int>(i));
        edCheque->setText(charge_->numeroCheque);
        edition_.Charger(dm_.ListeLignesEncaissement(id));
        // A stored receipt keeps its establishment and its payment account.
        cbEtablissement->setEnabled(false);
        cbComptePaiement->setEnabled(false);
        // What was stored stays shown; only the boxes' state follows "A éditer".
        aEditerChange(false);
    } else {
        chkAEditer->setEnabled(false);
        aEditerChange();
    }
    AfficherLignes();
    // Done after the loading, whose steps enable some of these fields. "Visualiser..." is left out
    // of the list, as it remains useful in view.
    if (lecture)
        for (QWidget* w : std::initializer_list<QWidget*>{nbcMontant, cbTireur, cbEtablissement, cbComptePaiement, chkAEditer,
                                                          cbAgence, cbVille, edCheque, btAjouter, btModifier, btSupprimer, btOK})
            w->setEnabled(false);
    btOK->setVisible(!lecture);
    connect(cbEtablissement, &QComboBox::currentIndexChanged, this, guarded([this](int) {
                chargerComptes();
                // Lines belong to the establishment they were entered for.
                edition_.Charger({});
                AfficherLignes();
            }));
    // Connected to clicked and not to toggled, so that the check set by compteChange doesn't run
    // this a second time.
    connect(chkAEditer, &QCheckBox::clicked, this, guarded([this] {
                aEditerChange();
                ProposerAgenceVille();
            }));
    connect(cbComptePaiement, &QComboBox::currentIndexChanged, this, guarded([this](int) {
                // The order counts: compteChange empties the branch and the town, and would erase
                // a proposal made before it.
                compteChange();
                ProposerAgenceVille();
            }));
    connect(cbTireur->lineEdit(), &QLineEdit::editingFinished, this, guarded([this] { ProposerAgenceVille(); }));
    for (QComboBox* c : {cbAgence, cbVille}) c->lineEdit()->installEventFilter(this);
    // The drawer, the branch and the town are written in capitals as they are typed.
    for (QComboBox* c : {cbTireur, cbAgence, cbVille})
        connect(c->lineEdit(), &QLineEdit::textEdited, this, [e = c->lineEdit()](const QString& texte) {
            const QString majuscules = texte.toUpper();
            if (majuscules == texte) return;
            // setText puts the cursor at the end, so its place is kept for someone correcting the
            // middle of a word. As setText doesn't emit textEdited, this handler isn't called
            // again by its own change.
            const int curseur = e->cursorPosition();
            e->setText(majuscules);
            e->setCursorPosition(curseur);
        });
    // Each change of the drawer proposes again the branch and town of that drawer's latest receipt.
    connect(cbTireur->lineEdit(), &QLineEdit::textEdited, this, guarded([this](const QString&) { ProposerAgenceVille(); }));
    connect(cbAgence->lineEdit(), &QLineEdit::editingFinished, this, guarded([this] { AgenceQuittee(); }));
    connect(cbVille->lineEdit(), &QLineEdit::editingFinished, this, guarded([this] { VilleQuittee(); }));
    connect(btAjouter, &QPushButton::clicked, this, guarded([this] {
                // The amount to distribute is what the lines leave: a receipt of 60 with lines for
                // 50 opens the dialog on 10. The remembered entry lives in the data module, so it
                // outlasts this dialog.
                TfrmDetailLigneEncaissement d(dm_.Main(), dm_.Session(), edition_, nullptr,
                                              cbEtablissement->currentText().left(8).trimmed(),
                                              choisi(cbComptePaiement, comptes_), nbcMontant->Value() - edition_.Total(),
                                              id_ != 0, this, false, &dm_.memoire.ligne);
                d.setWindowTitle(QStringLiteral("Ajout d'une ligne d'encaissement"));
                // Runs at each "Appliquer" of the line dialog while it is still open, which is why
                // the list is redrawn here and not just after the dialog.
                d.SurAjout([this](const LigneEncaissement& x) {
                    edition_.Ajouter(x);
                    abandon_->Marquer();
                    AfficherLignes();
                });
                ExecuterDialogue(d);
                AfficherLignes();
            }));
    connect(btModifier, &QPushButton::clicked, this, guarded([this] { ModifierLigne(lvLignes->currentRow()); }));
    connect(btSupprimer, &QPushButton::clicked, this, guarded([this] { SupprimerLigne(lvLignes->currentRow()); }));
    // The lines' popup menu, its keys working while the list holds the focus.
    MenuLignes(lvLignes, btAjouter, btModifier, btSupprimer, btVisualiser);
    connect(btVisualiser, &QPushButton::clicked, this, guarded([this] { VisualiserLigne(lvLignes->currentRow()); }));
    connect(lvLignes, &QTableWidget::itemSelectionChanged, this, guarded([this] { activerActionsLignes(); }));
    connect(lvLignes, &QTableWidget::cellDoubleClicked, this, guarded([this](int r, int) {
                // Outside view, the double click goes through the button, so a disabled
                // "Modifier..." also stops this route.
                if (lecture_) VisualiserLigne(r);
                else if (btModifier->isEnabled()) btModifier->click();
            }));
    connect(btOK, &QPushButton::clicked, this, guarded([this] {
                if (Enregistrer()) accept();
            }));
    connect(btAppliquer, &QPushButton::clicked, this, guarded([this] {
                if (Enregistrer()) preparerSuivant();
            }));
    connect(annuler, &QPushButton::clicked, this, &QDialog::reject);
    activerActionsLignes();
    // Stays null in view. reject tests for that, and the methods that mark a change leave early
    // when lecture_ is set.
    if (!lecture) abandon_ = new TAbandonSaisie(this);
}

// "Annuler" and Escape both end here; a refused confirmation keeps the window open with its
// entries. Accepting the dialog doesn't pass this way.
void TfrmDetailEncaissement::reject() {
    if (abandon_ && !abandon_->Confirmer()) return;
    QDialog::reject();
}

// Takes the default role from both saving buttons while the branch or the town is being typed, so
// that Enter there ends the entry without saving the receipt. Leaving the field gives the role
// back to the button in use. The events are just observed and go on to the base class.
bool TfrmDetailEncaissement::eventFilter(QObject* objet, QEvent* e) {
    if ((objet == cbAgence->lineEdit() || objet == cbVille->lineEdit()) && !lecture_) {
        if (e->type() == QEvent::FocusIn) {
            btAppliquer->setDefault(false);
            btOK->setDefault(false);
        } else if (e->type() == QEvent::FocusOut) {
            (btAppliquer->isVisibleTo(this) ? btAppliquer : btOK)->setDefault(true);
        }
    }
    return QDialog::eventFilter(objet, e);
}

// A line on an external-revenue receivable of a series whose newer year the receipt also holds is
// neither modified nor deleted: told, and true.
bool TfrmDetailEncaissement::creancePlusRecente(std::size_t index) {
    if (!edition_.ExisteCreancePlusRecente(index)) return false;
    MessageDlgQOR(QString::fromUtf8("Une créance plus récente est utilisée. Vous ne pouvez pas modifier le "
                                    "montant de la ligne d'encaissement."),
                  mtWarning, mbOKOnly, 0);
    return true;
}

// True just when the line was changed. The row is checked against edition_ first, then the two
// refusals are told before a dialog opens.
bool TfrmDetailEncaissement::ModifierLigne(int r) {
    if (lecture_ || r < 0 || r >= static_cast<int>(edition_.lignes.size())) return false;
    const auto index = static_cast<std::size_t>(r);
    if (creancePlusRecente(index)) return false;
    // A receivable cancelled since the line was entered keeps the line as it stands.
    if (!dm_.ControlerAnnulationCreance(edition_.lignes[index])) {
        avertir(*dmMain(), 302);
        return false;
    }
    // A copy, because the dialog keeps a pointer to the line while edition_ remains the list being
    // edited. No memory is passed either, so a modification doesn't alter what is proposed for the
    // next addition.
    const LigneEncaissement x = edition_.lignes[index];
    TfrmDetailLigneEncaissement d(dm_.Main(), dm_.Session(), edition_, &x, cbEtablissement->currentText().left(8).trimmed(),
                                  choisi(cbComptePaiement, comptes_), nbcMontant->Value() - edition_.Total(), id_ != 0, this);
    d.setWindowTitle(QStringLiteral("Modification d'une ligne d'encaissement"));
    const bool ok = ExecuterDialogue(d) == QDialog::Accepted;
    if (ok) {
        edition_.Modifier(index, d.Ligne());
        abandon_->Marquer();
    }
    AfficherLignes();
    return ok;
}

bool TfrmDetailEncaissement::SupprimerLigne(int r) {
    if (lecture_ || r < 0 || r >= static_cast<int>(edition_.lignes.size())) return false;
    const auto index = static_cast<std::size_t>(r);
    if (creancePlusRecente(index)) return false;
    // The user confirms first; a receivable cancelled meanwhile still stops the deletion
    // afterwards, with its own message.
    if (MessageDlgQOR(dmMain()->GetMessageTexte(257), mtConfirmation, mbYesNo, 0) != mrYes) return false;
    if (!dm_.ControlerAnnulationCreance(edition_.lignes[index])) {
        avertir(*dmMain(), 258);
        return false;
    }
    edition_.Supprimer(index);
    abandon_->Marquer();
    AfficherLignes();
    // The rows have moved up after the deletion, so the choice goes back to the first line.
    if (!edition_.lignes.empty()) lvLignes->selectRow(0);
    return true;
}

// Open in both modes, hence no test of lecture_. The dialog may point straight at the line in
// edition_, since nothing changes the list while it runs.
bool TfrmDetailEncaissement::VisualiserLigne(int r) {
    if (r < 0 || r >= static_cast<int>(edition_.lignes.size())) return false;
    const LigneEncaissement& x = edition_.lignes[static_cast<std::size_t>(r)];
    if (!dm_.ControlerAnnulationCreance(x)) {
        avertir(*dmMain(), 347);
        return false;
    }
    TfrmDetailLigneEncaissement d(dm_.Main(), dm_.Session(), edition_, &x, cbEtablissement->currentText().left(8).trimmed(),
                                  choisi(cbComptePaiement, comptes_), nbcMontant->Value() - edition_.Total(), id_ != 0, this);
    d.setWindowTitle(QStringLiteral("Visualisation d'une ligne d'encaissement"));
    d.Visualisation();
    ExecuterDialogue(d);
    return true;
}

// In view only "Visualiser..." answers a selected line; otherwise the changes need one.
void TfrmDetailEncaissement::activerActionsLignes() {
    // A current row alone isn't enough: the list must also hold lines for the row to stand for
    // one.
    const bool selection = lvLignes->currentRow() >= 0 && !edition_.lignes.empty();
    btVisualiser->setEnabled(selection);
    // Lines belong to an establishment: none can be added before one is chosen.
    btAjouter->setEnabled(!lecture_ && cbEtablissement->currentIndex() >= 0);
    btModifier->setEnabled(!lecture_ && selection);
    btSupprimer->setEnabled(!lecture_ && selection);
}

// Gives the id behind the combo's choice, or 0 for none or for a text that isn't in the list. The
// position is used in both, so the combo must be filled in the order of the vector and the two
// replaced together.
std::int64_t TfrmDetailEncaissement::choisi(const QComboBox* c, const std::vector<ElementListe>& l) const {
    // An editable box matches its typed text without regard to case.
    const int i = c->isEditable() ? c->findText(c->currentText().trimmed(), Qt::MatchFixedString) : c->currentIndex();
    return i >= 0 && i < static_cast<int>(l.size()) ? l[static_cast<std::size_t>(i)].id : 0;
}

void TfrmDetailEncaissement::chargerComptes() {
    // comptes_ is replaced before the combo is touched: once connected, clearing and filling it
    // calls compteChange, which looks ids up in comptes_. Ending on -1 makes that handler also
    // reset "A éditer".
    comptes_ = dm_.RechercherComptesDetail(cbEtablissement->currentText().left(8).trimmed());
    cbComptePaiement->clear();
    for (const auto& c : comptes_) cbComptePaiement->addItem(ligneListe(c));
    cbComptePaiement->setCurrentIndex(-1);
}

// An account with cheque slips offers "A éditer", checked; any other leaves it off.
void TfrmDetailEncaissement::compteChange() {
    const std::int64_t id = choisi(cbComptePaiement, comptes_);
    // The type is kept for aEditerChange, and is empty without an account or without slips.
    typeBordereau_ = id != 0 ? dm_.ControlerCompteBordereauCheque(id).value_or(QString()).trimmed() : QString();
    const bool bordereau = id != 0 && dm_.ControlerCompteBordereauCheque(id).has_value();
    chkAEditer->setEnabled(bordereau);
    chkAEditer->setChecked(bordereau);
    cbAgence->setCurrentIndex(-1);
    cbVille->setCurrentIndex(-1);
    // Comes after the box is set, because it reads whether "A éditer" is checked.
    aEditerChange();
}

// Opens the branch, the town and the cheque number if the box is checked and the slip type is BANC
// or FARPI, whatever its case. Otherwise they are closed and, unless effacer is false, emptied.
// Loading a stored receipt passes false so as not to lose what was saved.
void TfrmDetailEncaissement::aEditerChange(bool effacer) {
    const QString type = typeBordereau_.toUpper();
    const bool cheque = chkAEditer->isChecked() && (type == QLatin1String("BANC") || type == QLatin1String("FARPI"));
    if (!cheque && effacer) {
        cbAgence->setCurrentIndex(-1);
        cbAgence->setEditText(QString());
        cbVille->setCurrentIndex(-1);
        cbVille->setEditText(QString());
        edCheque->clear();
    }
    if (lecture_) return;
    for (QWidget* w : std::initializer_list<QWidget*>{cbAgence, cbVille, edCheque}) w->setEnabled(cheque);
}

// Gets the window ready for another new receipt after "Appliquer". The establishment, the payment
// account, the branch and the town stay, for a series entered together; the amount, the drawer,
// the cheque number and the lines go.
void TfrmDetailEncaissement::preparerSuivant() {
    // The drawer just saved is offered for the next receipts.
    const QString tireur = cbTireur->currentText().trimmed().toUpper();
    if (!tireur.isEmpty() && cbTireur->findText(tireur, Qt::MatchFixedString) < 0) cbTireur->addItem(tireur);
    // Both are reset together: a zero id makes the next save a creation, and without charge_ no
    // earlier state is passed with it.
    id_ = 0;
    charge_.reset();
    nbcMontant->SetValue(Currency());
    cbTireur->setCurrentIndex(-1);
    cbTireur->setEditText(QString());
    edCheque->clear();
    edNumero->clear();
    edition_.Charger({});
    AfficherLignes();
    if (abandon_) abandon_->Oublier();  // saved: the next receipt starts untouched
    nbcMontant->setFocus();
}

void TfrmDetailEncaissement::AfficherLignes() {
    // Read before clear, which loses the current row. It is then held within the new list: row 3
    // with three lines left becomes 2, and -1 becomes 0.
    const int ancienne = lvLignes->currentRow();
    lvLignes->clear();
    lvLignes->setColumnCount(4);
    lvLignes->setHorizontalHeaderLabels({QString::fromUtf8("Créance"), QStringLiteral("Compte"), QString::fromUtf8("Référence"),
                                         QStringLiteral("Montant")});
    lvLignes->setRowCount(static_cast<int>(edition_.lignes.size()));
    for (std::size_t i = 0; i < edition_.lignes.size(); ++i) {
        const auto& x = edition_.lignes[i];
        const int r = static_cast<int>(i);
        lvLignes->setItem(r, 0, new QTableWidgetItem(x.NumeroCreance()));
        lvLignes->setItem(r, 1, new QTableWidgetItem(x.NumeroCompte()));
        lvLignes->setItem(r, 2, new QTableWidgetItem(x.REFERENCE()));
        auto* m = new QTableWidgetItem(MontantToStr(x.MONTANT()));
        m->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        lvLignes->setItem(r, 3, m);
    }
    lvLignes->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    edTotal->setText(MontantToStr(edition_.Total()));
    // The list never stands without a current line while it has some.
    if (!edition_.lignes.empty()) lvLignes->selectRow(std::clamp(ancienne, 0, lvLignes->rowCount() - 1));
    activerActionsLignes();
}

// Deals with a typed branch or town that isn't in the list: asks whether to create it, runs the
// creation, reads the list again and selects the new item. Returns true when there is nothing to
// settle, and false when the user declines or the creation gives a negative id.
bool TfrmDetailEncaissement::saisieNouvelle(QComboBox* box, std::vector<ElementListe>& liste, int question,
                                            const std::function<std::int64_t(const QString&)>& creer,
                                            const std::function<std::vector<ElementListe>()>& relire) {
    // The question and the creation dialog take the focus from the box, which can end its entry
    // again. The flag keeps that from asking a second time.
    if (enCreation_) return true;
    const QString texte = box->currentText().trimmed().toUpper();
    if (texte.isEmpty() || choisi(box, liste) != 0) return true;
    enCreation_ = true;
    const bool ok = [&] {
        if (MessageDlgQOR(dmMain()->GetMessageTexte(question), mtConfirmation, mbYesNo, 0) != mrYes) {
            box->setEditText(QString());
            box->setFocus();
            return false;
        }
        const std::int64_t id = creer(texte);
        // The list is read again whatever the creation returned, and the combo refilled from it at
        // once, since choisi matches the two by position.
        liste = relire();
        box->clear();
        for (const auto& x : liste) box->addItem(x.numero);
        box->setCurrentIndex(-1);
        for (std::size_t i = 0; i < liste.size(); ++i)
            if (liste[i].id == id) box->setCurrentIndex(static_cast<int>(i));
        return id >= 0;
    }();
    enCreation_ = false;
    return ok;
}

bool TfrmDetailEncaissement::AgenceQuittee() {
    return saisieNouvelle(
        cbAgence, agences_, 255,
        [this](const QString& agence) {
            // The module is made for this one dialog and goes with it; the list shown here is read
            // again through dm_.
            TdmAgencesBancaires a(dm_.Main(), dm_.Session());
            return TfrmDetailAgencesBancaires::ShowCreateModal(a, QStringLiteral("Saisie d'une agence bancaire"), 0, agence,
                                                               0, this);
        },
        [this] { return dm_.RechercherAgencesBancaires(); });
}

bool TfrmDetailEncaissement::VilleQuittee() {
    return saisieNouvelle(
        cbVille, villes_, 256,
        [this](const QString& ville) {
            TdmVillesBancaires v(dm_.Main(), dm_.Session());
            return TfrmDetailVillesBancaires::ShowCreateModal(v, QStringLiteral("Saisie d'une ville bancaire"), 0, ville, 0,
                                                              this);
        },
        [this] { return dm_.RechercherVillesBancaires(); });
}

// The town isn't asked about when the branch was refused, so the focus stays on the branch.
bool TfrmDetailEncaissement::agenceVilleSaisies() { return AgenceQuittee() && VilleQuittee(); }

// Proposes the branch and the town of the drawer's latest receipt. It does nothing in view, with
// "A éditer" unchecked, or before both a drawer and a payment account are given.
void TfrmDetailEncaissement::ProposerAgenceVille() {
    if (lecture_ || !chkAEditer->isChecked()) return;
    const QString tireur = cbTireur->currentText().trimmed().toUpper();
    if (tireur.isEmpty() || cbComptePaiement->currentText().trimmed().isEmpty()) return;
    // A stored receipt keeps a branch and a town the user gave it.
    if (id_ != 0 && !cbAgence->currentText().trimmed().isEmpty() && !cbVille->currentText().trimmed().isEmpty()) return;
    const auto derniere = dm_.RechercherDerniereAgenceTireur(tireur);
    // A drawer without an earlier receipt, or a name the list doesn't hold, leaves the box without
    // a choice, so a proposal for another drawer doesn't linger.
    cbAgence->setCurrentIndex(derniere ? cbAgence->findText(derniere->first, Qt::MatchFixedString) : -1);
    cbVille->setCurrentIndex(derniere ? cbVille->findText(derniere->second, Qt::MatchFixedString) : -1);
}

// Runs the checks in turn and stops at the first refusal; nothing is sent to the data module
// before they all pass. True means saved, and the two buttons decide from it whether to close or
// to go on to the next receipt.
bool TfrmDetailEncaissement::Enregistrer() {
    TdmMain& main = *dmMain();
    if (edition_.lignes.empty()) {
        avertir(main, 332);
        return false;
    }
    if (nbcMontant->Value() <= Currency()) {
        avertir(main, 161);
        nbcMontant->setFocus();
        return false;
    }
    // The lines must make up the amount exactly: 50 and 10 for a receipt of 60. Less is refused as
    // well as more.
    if (edition_.Total() != nbcMontant->Value()) {
        avertir(main, 313);
        lvLignes->setFocus();
        return false;
    }
    if (cbTireur->currentText().trimmed().isEmpty()) {
        avertir(main, 337);
        cbTireur->setFocus();
        return false;
    }
    if (choisi(cbComptePaiement, comptes_) == 0) {
        avertir(main, 143);
        cbComptePaiement->setFocus();
        return false;
    }
    // Settles a typed name that isn't listed before the ids are read; otherwise choisi would give
    // 0 for it and the name would be lost.
    if (!agenceVilleSaisies()) return false;
    // A cheque on a bank slip names its branch and its town.
    const QString type = typeBordereau_.toUpper();
    if (chkAEditer->isChecked() && (type == QLatin1String("BANC") || type == QLatin1String("FARPI"))) {
        for (auto [box, message] : {std::pair<QComboBox*, int>{cbAgence, 344}, {cbVille, 289}})
            if (choisi(box, box == cbAgence ? agences_ : villes_) == 0) {
                avertir(main, message);
                box->setFocus();
                return false;
            }
    }
    // A branch or town another user deleted since the lists were read: the list read again.
    const auto disparue = [&](QComboBox* box, std::vector<ElementListe>& liste, int message,
                              const std::function<std::vector<ElementListe>()>& relire) {
        const std::int64_t id = choisi(box, liste);
        // Nothing chosen, so nothing can have disappeared.
        if (id == 0) return false;
        std::vector<ElementListe> lue = relire();
        if (std::any_of(lue.begin(), lue.end(), [id](const ElementListe& e) { return e.id == id; })) return false;
        avertir(main, message);
        // The vector and the box are replaced together and the choice is emptied, so that the user
        // picks again from what exists now.
        liste = std::move(lue);
        box->clear();
        for (const auto& x : liste) box->addItem(x.numero);
        box->setCurrentIndex(-1);
        if (id_ != 0) box->setFocus();
        return true;
    };
    if (disparue(cbAgence, agences_, 427, [this] { return dm_.RechercherAgencesBancaires(); }) ||
        disparue(cbVille, villes_, 426, [this] { return dm_.RechercherVillesBancaires(); }))
        return false;
    SaisieEncaissement s;
    s.id = id_;
    s.etablissementId = cbEtablissement->currentText().left(8).trimmed();
    s.compteId = choisi(cbComptePaiement, comptes_);
    s.agenceId = choisi(cbAgence, agences_);
    s.villeId = choisi(cbVille, villes_);
    s.numeroCheque = edCheque->text();
    s.tireur = cbTireur->currentText();
    s.aEditer = chkAEditer->isChecked();
    s.montant = nbcMontant->Value();
    // For a new receipt, charge_ is empty and a null is passed in place of the values read
    // earlier.
    const Resultat r = dm_.Enregistrer(s, edition_, charge_ ? &*charge_ : nullptr);
    if (!r.Ok()) {
        avertir(main, r.message, r.texte);
        return false;
    }
    id_ = r.id;
    // Remains after preparerSuivant has put id_ back to 0, so the last receipt saved is still
    // known.
    dernier_ = r.id;
    edNumero->setText(QString::number(r.numero));
    // Read again, so that a further save from this window starts from the stored values and not
    // from those before this save.
    charge_ = dm_.RechercherDonneesDetail(id_);
    AfficherLignes();
    return true;
}

// ---- the pour ordre receipt window ----

TfrmDetailEncaissementPourOrdre::TfrmDetailEncaissementPourOrdre(TdmEncaissementsPourOrdre& dm, std::int64_t id, bool lecture,
                                                                 QWidget* parent)
    : QDialog(parent), dm_(dm) {
    setObjectName(QStringLiteral("frmDetailEncaissementPourOrdre"));
    auto lu = dm_.RechercherDonneesDetail(id);
    // Here and in the next refusal the constructor stops before any widget exists, so the caller
    // must test the ready flag before running the window.
    if (!lu) {
        avertir(*dmMain(), 219);
        pret_ = false;
        return;
    }
    charge_ = *lu;
    if (charge_.valide) {
        // Posted by a validated daily receipt sheet meanwhile: frozen.
        avertir(*dmMain(), 276);
        pret_ = false;
        return;
    }
    dm_.memoire.etablissementId = charge_.etablissementId;
    auto* l = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    // Makes the read-only fields. Of the receipt itself, just the account of origin can be changed
    // in this window; the rest is shown.
    auto texte = [this](const QString& t) {
        auto* e = new QLineEdit(t, this);
        e->setReadOnly(true);
        return e;
    };
    f->addRow(QStringLiteral("Etablissement"), texte(charge_.etablissementId + QStringLiteral(" - ") + charge_.patronyme));
    f->addRow(QString::fromUtf8("Numéro"), texte(QString::number(charge_.numero)));
    f->addRow(QStringLiteral("Montant"), texte(MontantToStr(charge_.montant)));
    f->addRow(QStringLiteral("Tireur"), texte(charge_.tireur));
    cbCompte = new QComboBox(this);
    f->addRow(QStringLiteral("Compte origine"), cbCompte);
    l->addLayout(f);
    lecture_ = lecture;
    grpLignes = new QGroupBox(QStringLiteral("Lignes d'encaissement"), this);
    auto* g = new QVBoxLayout(grpLignes);
    lvLignes = new QTableWidget(grpLignes);
    lvLignes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvLignes->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvLignes->setSelectionMode(QAbstractItemView::SingleSelection);
    lvLignes->setShowGrid(true);
    g->addWidget(lvLignes);
    auto* t = new QFormLayout;
    edTotal = texte(QString());
    edTotal->setAlignment(Qt::AlignRight);
    t->addRow(QStringLiteral("Total"), edTotal);
    g->addLayout(t);
    l->addWidget(grpLignes);
    // Enter and a double click belong to the lines, not to the dialog's default button.
    lvLignes->installEventFilter(this);
    lvLignes->viewport()->installEventFilter(this);
    auto* b = new QHBoxLayout;
    btAjouter = new QPushButton(QStringLiteral("&Ajouter..."), this);
    btModifier = new QPushButton(QStringLiteral("&Modifier..."), this);
    btSupprimer = new QPushButton(QStringLiteral("&Supprimer..."), this);
    btVisualiser = new QPushButton(QStringLiteral("Visualiser..."), this);
    btOK = new QPushButton(QStringLiteral("OK"), this);
    auto* annuler = new QPushButton(lecture ? QStringLiteral("Fermer") : QStringLiteral("Annuler"), this);
    if (lecture) annuler->setDefault(true);
    for (QPushButton* p : {btAjouter, btModifier, btSupprimer, btVisualiser, btOK, annuler}) b->addWidget(p);
    l->addLayout(b);
    comptes_ = dm_.RechercherComptesDetail(charge_.etablissementId);
    for (const auto& c : comptes_) cbCompte->addItem(ligneListe(c));
    // An account that is missing from the list leaves the combo empty, and compte then gives 0.
    cbCompte->setCurrentIndex(-1);
    for (std::size_t i = 0; i < comptes_.size(); ++i)
        if (comptes_[i].id == charge_.compteId) cbCompte->setCurrentIndex(static_cast<int>(i));
    edition_.Charger(dm_.ListeLignesEncaissement(id));
    btOK->setVisible(!lecture);
    for (QWidget* w : std::initializer_list<QWidget*>{cbCompte, btAjouter, btModifier, btSupprimer}) w->setEnabled(!lecture);
    AfficherLignes();
    // The lines' popup menu, its keys working while the list holds the focus.
    auto action = [this](const QString& titre, QKeySequence touche, auto faire) {
        auto* a = new QAction(titre, lvLignes);
        if (!touche.isEmpty()) a->setShortcut(touche);
        // Limits the keys to the list: Delete pressed in another field doesn't remove a line.
        a->setShortcutContext(Qt::WidgetShortcut);
        connect(a, &QAction::triggered, this, guarded(faire));
        lvLignes->addAction(a);
        return a;
    };
    actAjouter = action(QStringLiteral("Ajouter"), QKeySequence(Qt::Key_Insert), [this] {
        // The action tests its button as well, so that the key and the menu follow the same rule
        // as the click.
        if (btAjouter->isEnabled()) AjouterLigne();
    });
    actModifier = action(QStringLiteral("Modifier"), QKeySequence(), [this] {
        if (btModifier->isEnabled()) ModifierLigne(LigneChoisie());
    });
    actSupprimer = action(QStringLiteral("Supprimer"), QKeySequence(Qt::Key_Delete), [this] {
        if (btSupprimer->isEnabled()) SupprimerLigne(LigneChoisie());
    });
    actVisualiser = action(QStringLiteral("Visualiser"), QKeySequence(), [this] {
        if (btVisualiser->isEnabled()) VisualiserLigne(LigneChoisie());
    });
    lvLignes->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(lvLignes, &QTableWidget::itemSelectionChanged, this, [this] { activerActionsLignes(); });
    activerActionsLignes();
    connect(btAjouter, &QPushButton::clicked, this, guarded([this] { AjouterLigne(); }));
    connect(btModifier, &QPushButton::clicked, this, guarded([this] { ModifierLigne(LigneChoisie()); }));
    connect(btSupprimer, &QPushButton::clicked, this, guarded([this] { SupprimerLigne(LigneChoisie()); }));
    connect(btVisualiser, &QPushButton::clicked, this, guarded([this] { VisualiserLigne(LigneChoisie()); }));
    connect(btOK, &QPushButton::clicked, this, guarded([this] {
                if (Enregistrer()) accept();
            }));
    connect(annuler, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmDetailEncaissementPourOrdre::AjouterLigne() {
    if (lecture_) return;
    // The line is entered as one on a stored pour ordre receipt: the two flags set the amount
    // check and the refusal messages. What is left to distribute is the fixed amount less the
    // lines, as the amount can't be changed here.
    TfrmDetailLigneEncaissement d(dm_.Main(), dm_.Session(), edition_, nullptr, charge_.etablissementId, compte(),
                                  charge_.montant - edition_.Total(), true, this, true, &dm_.memoire.ligne);
    d.setWindowTitle(QStringLiteral("Ajout d'une ligne d'encaissement"));
    d.SurAjout([this](const LigneEncaissement& x) {
        edition_.Ajouter(x);
        AfficherLignes();
    });
    ExecuterDialogue(d);
    AfficherLignes();
    if (!edition_.lignes.empty()) lvLignes->selectRow(static_cast<int>(edition_.lignes.size()) - 1);
}

// Gives -1 unless the current row is also selected. Qt keeps the two apart, and a row can stay
// current after its selection is cleared.
int TfrmDetailEncaissementPourOrdre::LigneChoisie() const {
    const int r = lvLignes->currentRow();
    if (r < 0 || r >= static_cast<int>(edition_.lignes.size()) || !lvLignes->selectionModel()->isRowSelected(r)) return -1;
    return r;
}

// Answers Enter and the double click. With a line chosen it is modified, or shown in view; without
// one, an addition starts if changes are allowed. An empty list doesn't react.
void TfrmDetailEncaissementPourOrdre::LignesActivees() {
    if (edition_.lignes.empty()) return;
    const int r = LigneChoisie();
    if (!lecture_) {
        if (r >= 0) ModifierLigne(r);
        else AjouterLigne();
    } else if (r >= 0) {
        VisualiserLigne(r);
    }
}

void TfrmDetailEncaissementPourOrdre::activerActionsLignes() {
    const bool choisie = LigneChoisie() >= 0;
    btAjouter->setEnabled(!lecture_);
    btModifier->setEnabled(!lecture_ && choisie);
    btSupprimer->setEnabled(!lecture_ && choisie);
    btVisualiser->setEnabled(choisie);
    // The actions copy the state of the buttons, so the popup menu greys out the same commands.
    actAjouter->setEnabled(btAjouter->isEnabled());
    actModifier->setEnabled(btModifier->isEnabled());
    actSupprimer->setEnabled(btSupprimer->isEnabled());
    actVisualiser->setEnabled(btVisualiser->isEnabled());
}

// Watches the list and its viewport separately: the keys and the focus reach the table, but mouse
// events reach the viewport.
bool TfrmDetailEncaissementPourOrdre::eventFilter(QObject* objet, QEvent* e) {
    if (objet == lvLignes && (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut)) {
        // The group's caption is underlined while its list holds the focus; entering it picks the first line.
        QFont police = grpLignes->font();
        police.setUnderline(e->type() == QEvent::FocusIn);
        grpLignes->setFont(police);
        // A font set on the group passes down to its children, so the underline is taken off them
        // again and only the caption keeps it.
        for (QWidget* w : grpLignes->findChildren<QWidget*>()) {
            QFont p = w->font();
            p.setUnderline(false);
            w->setFont(p);
        }
        if (e->type() == QEvent::FocusIn && LigneChoisie() < 0 && !edition_.lignes.empty()) lvLignes->selectRow(0);
    } else if (objet == lvLignes && e->type() == QEvent::KeyPress) {
        const int touche = static_cast<QKeyEvent*>(e)->key();
        if (touche == Qt::Key_Return || touche == Qt::Key_Enter) {
            RunGuarded([this] { LignesActivees(); });
            // The key is consumed here; passed on, it would reach the dialog and press its default
            // button as well.
            return true;
        }
    } else if (objet == lvLignes->viewport() && e->type() == QEvent::MouseButtonDblClick) {
        RunGuarded([this] { LignesActivees(); });
        return true;
    }
    return QDialog::eventFilter(objet, e);
}

bool TfrmDetailEncaissementPourOrdre::VisualiserLigne(int r) {
    if (r < 0 || r >= static_cast<int>(edition_.lignes.size())) return false;
    const LigneEncaissement& x = edition_.lignes[static_cast<std::size_t>(r)];
    // A line whose receivable was cancelled isn't opened, even for viewing, and the user is told
    // why.
    if (!dm_.ControlerAnnulationCreance(x)) {
        avertir(*dmMain(), 347);
        return false;
    }
    TfrmDetailLigneEncaissement d(dm_.Main(), dm_.Session(), edition_, &x, charge_.etablissementId, compte(),
                                  charge_.montant - edition_.Total(), true, this, true);
    d.setWindowTitle(QStringLiteral("Visualisation d'une ligne d'encaissement"));
    d.Visualisation();
    ExecuterDialogue(d);
    return true;
}

// Doesn't test lecture_ itself: the button, the action and LignesActivees that lead here hold back
// in view.
bool TfrmDetailEncaissementPourOrdre::ModifierLigne(int r) {
    if (r < 0 || r >= static_cast<int>(edition_.lignes.size())) return false;
    const auto index = static_cast<std::size_t>(r);
    if (edition_.ExisteCreancePlusRecente(index)) {
        avertir(*dmMain(), 0, QString::fromUtf8("Une créance plus récente est utilisée. Vous ne pouvez pas modifier le "
                                                "montant de la ligne d'encaissement."));
        return false;
    }
    if (!dm_.ControlerAnnulationCreance(edition_.lignes[index])) {
        avertir(*dmMain(), 302);
        return false;
    }
    // The line window works on the line's own kind; the values remembered for additions come back after.
    const MemoireLigne gardee = dm_.memoire.ligne;
    dm_.memoire.ligne.avecCreance = edition_.lignes[index].CREANCE_ID() != 0;
    // The dialog keeps a pointer to its line, so it is given a copy that stays put whatever
    // happens to edition_.
    const LigneEncaissement x = edition_.lignes[index];
    TfrmDetailLigneEncaissement d(dm_.Main(), dm_.Session(), edition_, &x, charge_.etablissementId, compte(),
                                  charge_.montant - edition_.Total(), true, this, true, &dm_.memoire.ligne);
    d.setWindowTitle(QStringLiteral("Modification d'une ligne d'encaissement"));
    const bool ok = ExecuterDialogue(d) == QDialog::Accepted;
    // Put back whether the dialog was accepted or not, since a validated line writes its own
    // values into the memory.
    dm_.memoire.ligne = gardee;
    if (ok) edition_.Modifier(index, d.Ligne());
    AfficherLignes();
    return ok;
}

bool TfrmDetailEncaissementPourOrdre::SupprimerLigne(int r) {
    if (r < 0 || r >= static_cast<int>(edition_.lignes.size())) return false;
    const auto index = static_cast<std::size_t>(r);
    if (edition_.ExisteCreancePlusRecente(index)) {
        avertir(*dmMain(), 0, QString::fromUtf8("Une créance plus récente est utilisée. Vous ne pouvez pas modifier le "
                                                "montant de la ligne d'encaissement."));
        return false;
    }
    // The newer receivable is checked before the question and the cancelled one after it, so the
    // second check reflects the moment of the answer.
    if (MessageDlgQOR(dmMain()->GetMessageTexte(257), mtConfirmation, mbYesNo, 0) != mrYes) return false;
    if (!dm_.ControlerAnnulationCreance(edition_.lignes[index])) {
        avertir(*dmMain(), 258);
        return false;
    }
    edition_.Supprimer(index);
    AfficherLignes();
    // Rows shift after a deletion, so the first line is chosen instead of whichever took the old
    // place.
    if (!edition_.lignes.empty()) lvLignes->selectRow(0);
    return true;
}

// Gives the id of the chosen account of origin, or 0 when none is chosen. It relies on the combo
// being filled in the order of comptes_.
std::int64_t TfrmDetailEncaissementPourOrdre::compte() const {
    const int i = cbCompte->currentIndex();
    return i >= 0 && i < static_cast<int>(comptes_.size()) ? comptes_[static_cast<std::size_t>(i)].id : 0;
}

void TfrmDetailEncaissementPourOrdre::AfficherLignes() {
    // The constructor draws the list before its actions exist, and a null actAjouter marks that
    // first call: no line is chosen yet and the actions can't be updated. Later calls must read
    // the choice here, before clear drops it.
    const int choisie = actAjouter ? LigneChoisie() : -1;
    lvLignes->clear();
    lvLignes->setColumnCount(4);
    lvLignes->setHorizontalHeaderLabels({QString::fromUtf8("Créance"), QStringLiteral("Compte"), QString::fromUtf8("Référence"),
                                         QStringLiteral("Montant")});
    lvLignes->setRowCount(static_cast<int>(edition_.lignes.size()));
    for (std::size_t i = 0; i < edition_.lignes.size(); ++i) {
        const auto& x = edition_.lignes[i];
        const int r = static_cast<int>(i);
        lvLignes->setItem(r, 0, new QTableWidgetItem(x.NumeroCreance()));
        lvLignes->setItem(r, 1, new QTableWidgetItem(x.NumeroCompte()));
        lvLignes->setItem(r, 2, new QTableWidgetItem(x.REFERENCE()));
        lvLignes->setItem(r, 3, new QTableWidgetItem(MontantToStr(x.MONTANT())));
    }
    lvLignes->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    edTotal->setText(MontantToStr(edition_.Total()));
    // The line the user was on stays chosen.
    if (choisie >= 0 && choisie < lvLignes->rowCount()) lvLignes->selectRow(choisie);
    if (actAjouter) activerActionsLignes();
}

bool TfrmDetailEncaissementPourOrdre::Enregistrer() {
    TdmMain& main = *dmMain();
    // Starts from the values as read and changes the account alone. charge_ itself goes along
    // untouched, so that the data module receives both the former and the new state.
    EncaissementPourOrdre s = charge_;
    s.compteId = compte();
    Resultat r = dm_.Enregistrer(s, edition_, charge_, false);
    // 259 is a question and not a refusal. The first call passes false to learn whether it arises;
    // on a yes, the same save is made again with true. On a no, nothing more is sent and the
    // window stays open.
    if (r.message == 259) {
        if (MessageDlgQOR(main.GetMessageTexte(259), mtConfirmation, mbYesNo, 0) != mrYes) return false;
        r = dm_.Enregistrer(s, edition_, charge_, true);
    }
    if (!r.Ok()) {
        avertir(main, r.message, r.texte);
        // Posted by a validated daily sheet meanwhile: nothing more can be done here.
        if (r.message == 276) reject();
        return false;
    }
    // Takes up the stored state after the save; if the receipt can't be read, the former values
    // stay.
    if (auto lu = dm_.RechercherDonneesDetail(charge_.id)) charge_ = *lu;
    AfficherLignes();
    return true;
}

}  // namespace qor::ledrin::receipts
