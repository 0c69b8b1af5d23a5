/*
 * Shows one waiting entry in a modal window and lets the accountant confirm it, reject it with a
 * reason or correct its accounts. The base class builds the common fields, the rejection group and
 * the buttons; the derived windows add their own fields, fill them in ChargerEcriture and check
 * and store them in Enregistrer. OK saves and closes, while "Suivant" saves, moves the list on and
 * either reloads this window or closes it with mrRetry so that the list opens the fitting one. The
 * windows work through the list's data module and read its current row, so the list must outlive
 * them.
 */
#include "ledrin/budget_exchange/ui/waiting_entry_details.h"

#include <QAction>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QVBoxLayout>

#include "framework/bank_identifiers.h"
#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/tools.h"
#include "framework/user.h"
#include "framework/ui/child_window_host.h"
#include "framework/ui/combo_tools.h"
#include "framework/ui/search_combo.h"
#include "framework/ui/dialog_runner.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/session.h"
#include "ledrin/budget_exchange/ui/waiting_entries_window.h"

namespace qor::ledrin::budget_exchange {

namespace {

QString L(const char* s) { return QString::fromUtf8(s); }

// Tells whether the user may go past a credit overrun after a warning; false when the session has
// no user.
bool special() {
    const TUser* u = ContexteSession().user;
    return u && u->Special();
}

// The bank details shown for a supplier or a third party.
QString compteBancaire(const QString& sepa, const QString& rib, const QString& iban, const QString& modpai) {
    // The SEPA flag comes first: with "O" the IBAN is shown, whatever the payment mode. Otherwise
    // the RIB is shown as stored for code 'E' or mode "99", and formatted in the remaining cases.
    if (sepa == QLatin1String("O")) return FormaterIBAN(iban);
    const SessionContext ctx = ContexteSession();
    if (ctx.codeMetropole == QLatin1Char('E') || modpai == QLatin1String("99")) return rib;
    return FormaterRIB(rib);
}

// Shows or hides a field of a form with its caption (a hidden field never leaves its caption alone).
void montrerLigne(QWidget* champ, bool visible) {
    QWidget* parent = champ->parentWidget();
    auto* f = parent ? qobject_cast<QFormLayout*>(parent->layout()) : nullptr;
    // Only a widget that is itself a field of the form can be hidden as a row. One nested in an
    // inner layout, or outside a form, isn't found by indexOf and is shown or hidden alone.
    if (f && f->indexOf(champ) >= 0)
        f->setRowVisible(champ, visible);
    else
        champ->setVisible(visible);
}

// The caption of a form's field.
void titreLigne(QWidget* champ, const QString& titre) {
    QWidget* parent = champ->parentWidget();
    auto* f = parent ? qobject_cast<QFormLayout*>(parent->layout()) : nullptr;
    // A widget without a caption of its own in a form is left alone, without an error.
    if (auto* l = f ? qobject_cast<QLabel*>(f->labelForField(champ)) : nullptr) l->setText(titre);
}

// Adds a read-only row whose text can be selected and copied with the mouse. Rows appear in the
// order of the calls.
QLabel* champ(QFormLayout* f, const QString& titre, QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    f->addRow(titre, l);
    return l;
}

}  // namespace

// ---- shared behaviour ----

TfrmDetailEcritureAttente::TfrmDetailEcritureAttente(TfrmVisuEcritureAttente& liste, int mode, const QString& lettres,
                                                     QWidget* parent)
    : QDialog(parent), liste_(liste), dm_(liste.DataModule()), mode_(mode), lettres_(lettres) {
    auto* principal = new QVBoxLayout(this);
    pnEcriture = new QFrame(this);
    auto* f = new QFormLayout(pnEcriture);
    auto* ligneService = new QHBoxLayout;
    lbService = new QLabel(pnEcriture);
    lbLibelleService = new QLabel(pnEcriture);
    ligneService->addWidget(lbService);
    ligneService->addWidget(lbLibelleService, 1);
    f->addRow(L("Service"), ligneService);
    auto* ligneNature = new QHBoxLayout;
    cbNature = new QComboBox(pnEcriture);
    cbNature->setEditable(true);
    // A typed text must not become an item of the list: ComboSelectionne compares the text with
    // the items, and an inserted one would pass for an account.
    cbNature->setInsertPolicy(QComboBox::NoInsert);
    QFont gras = cbNature->font();
    gras.setBold(true);
    cbNature->setFont(gras);
    lbNcmpte = new QLabel(pnEcriture);
    ligneNature->addWidget(cbNature, 1);
    ligneNature->addWidget(lbNcmpte);
    f->addRow(L("Compte par nature"), ligneNature);
    auto* ligneLiaison = new QHBoxLayout;
    cbLiaison = new QComboBox(pnEcriture);
    cbLiaison->setEditable(true);
    cbLiaison->setInsertPolicy(QComboBox::NoInsert);
    lbLiaison = new QLabel(pnEcriture);
    ligneLiaison->addWidget(cbLiaison, 1);
    ligneLiaison->addWidget(lbLiaison);
    f->addRow(L("Compte de liaison"), ligneLiaison);
    auto* ligneMontant = new QHBoxLayout;
    lbMontant = new QLabel(pnEcriture);
    lbHorsExtourne = new QLabel(pnEcriture);
    ligneMontant->addWidget(lbMontant);
    ligneMontant->addWidget(lbHorsExtourne, 1);
    f->addRow(L("Montant"), ligneMontant);
    lbReference = champ(f, L("Référence"), pnEcriture);
    // The general ledger's own view of the service: the credits received with the budget less the
    // mandates confirmed here, which the budget program's figure (its own commitments) need not equal;
    // the tooltip says so.
    lbDisponible = champ(f, L("Disponible"), pnEcriture);
    lbDisponible->setToolTip(L("Crédits du service reçus du budget, moins les écritures confirmées en comptabilité "
                               "générale"));
    lbBordereau = champ(f, L("Bordereau"), pnEcriture);
    lbPiece = champ(f, L("Mandat"), pnEcriture);
    lbLiquidation = champ(f, L("Liquidation"), pnEcriture);
    principal->addWidget(pnEcriture);

    chkRejet = new QCheckBox(L("Rejetée"), this);
    principal->addWidget(chkRejet);
    gbMotif = new QGroupBox(L(" Motif Rejet "), this);
    auto* lm = new QVBoxLayout(gbMotif);
    // One button per letter, in the order of lettres_. motif() relies on motifs and lettres_
    // having the same positions, and the "lettre" property is what chargerEtat and lettreMotif
    // read back.
    for (QChar c : lettres_) {
        auto* b = new QRadioButton(TdmVisuEcritureAttente::LibelleMotif(c), gbMotif);
        b->setProperty("lettre", QString(c));
        lm->addWidget(b);
        motifs.push_back(b);
    }
    lbCommentaire = new QLabel(L("Commentaire"), gbMotif);
    edCommentaire = new QLineEdit(gbMotif);
    edCommentaire->setMaxLength(60);
    lm->addWidget(lbCommentaire);
    lm->addWidget(edCommentaire);
    principal->addWidget(gbMotif);

    auto* boutons = new QHBoxLayout;
    btSuivant = new QPushButton(L("Suivant"), this);
    btOk = new QPushButton(L("OK"), this);
    btAnnuler = new QPushButton(L("Annuler"), this);
    btFermer = new QPushButton(L("Fermer"), this);
    auto* btAide = new QPushButton(L("Aide"), this);
    boutons->addStretch();
    for (QPushButton* b : {btSuivant, btOk, btAnnuler, btFermer, btAide}) {
        // Push buttons in a dialog are auto-default, so a focused one would take the Enter key
        // from the default that appliquerMode sets.
        b->setAutoDefault(false);
        boutons->addWidget(b);
    }
    principal->addLayout(boutons);

    connect(btOk, &QPushButton::clicked, this, guarded([this] { BoutonOKClick(); }));
    connect(btSuivant, &QPushButton::clicked, this, guarded([this] { btSuivantClick(); }));
    connect(btAnnuler, &QPushButton::clicked, this, [this] { finir(mrCancel); });
    connect(btFermer, &QPushButton::clicked, this, [this] { finir(mrCancel); });
    connect(btAide, &QPushButton::clicked, this, [this] { ShowHelpContext(ContexteAide()); });
    // clicked, not toggled: chargerEtat ticks and unticks this box from code, and ChkRejetClick
    // would then wipe the stored reason and comment while they are being loaded.
    connect(chkRejet, &QCheckBox::clicked, this, guarded([this] { ChkRejetClick(); }));
    brancherRecherche(cbNature);
    brancherRecherche(cbLiaison);
    appliquerMode();
}

// Mode 2 is a view with "Fermer" alone and Enter closing it; otherwise Enter stands for "Suivant",
// so that a series of entries can be handled from the keyboard.
void TfrmDetailEcritureAttente::appliquerMode() {
    const bool vue = mode_ == 2;
    btOk->setVisible(!vue);
    btSuivant->setVisible(!vue);
    btAnnuler->setVisible(!vue);
    btFermer->setVisible(vue);
    btSuivant->setDefault(!vue);
    btOk->setDefault(false);
    btFermer->setDefault(vue);
}

// Anything but mrOk leaves through reject(), so the dialog's own return code can't tell mrRetry
// from mrCancel. ShowCreateModal therefore returns Resultat().
void TfrmDetailEcritureAttente::finir(int resultat) {
    resultat_ = resultat;
    if (resultat == mrOk) accept();
    else reject();
}

void TfrmDetailEcritureAttente::avertir(const QString& texte) { MessageDlgQOR(texte, mtWarning, mbOKOnly, 0); }

// The index alone isn't enough in an editable combo: after choosing "ABC" and erasing a letter,
// the index can still be that of "ABC" while the text reads "AB". The account counts as chosen
// only when both agree.
bool TfrmDetailEcritureAttente::ComboSelectionne(const QComboBox* combo) {
    const int i = combo->currentIndex();
    return i >= 0 && combo->itemText(i) == combo->currentText();
}

// -1 means that no account is chosen. A rejection can reach the save with it, since the accounts
// are checked for confirmations only.
std::int64_t TfrmDetailEcritureAttente::IdCombo(const QComboBox* combo) {
    return ComboSelectionne(combo) ? combo->itemData(combo->currentIndex()).toLongLong() : -1;
}

// Fills a combo without firing its signals, so a caller that depends on them must refresh what
// follows by itself. Qt makes the first item added to an empty combo the current one, hence the
// explicit index afterwards: a selection of -1 leaves nothing chosen and the text blank.
void TfrmDetailEcritureAttente::RemplirCombo(QComboBox* combo, const TdmVisuEcritureAttente::ListeComptes& liste) {
    const QSignalBlocker bloque(combo);
    combo->clear();
    combo->setEditText(QString());
    for (const auto& c : liste.comptes) combo->addItem(c.Texte(), QVariant::fromValue<qlonglong>(c.id));
    combo->setCurrentIndex(liste.selection);
    if (liste.selection < 0) combo->setEditText(QString());
}

// Selects the item found for a number. An empty number, or one that isn't found, clears the combo,
// earlier choice included.
void TfrmDetailEcritureAttente::SelectionnerDebut(QComboBox* combo, const QString& numero) {
    const QSignalBlocker bloque(combo);
    const int i = numero.isEmpty() ? -1 : ChercherDansCombo(combo, numero);
    combo->setCurrentIndex(i);
    if (i < 0) combo->setEditText(QString());
}

void TfrmDetailEcritureAttente::brancherRecherche(QComboBox* combo) {
    // Typing searches by the typed start (the suite's search combo, Backspace included).
    BrancherRechercheCombo(combo);
    // Leaving: the item whose text is the combo's exactly, or none.
    connect(combo->lineEdit(), &QLineEdit::editingFinished, this, [combo] {
        // The text is kept aside and put back because setting index -1 blanks an editable combo. A
        // wrong entry thus stays visible, and exigerCompte can tell "incorrect" from "missing".
        const QString texte = combo->currentText();
        const int i = combo->findText(texte, Qt::MatchExactly);
        const QSignalBlocker bloque(combo);
        combo->setCurrentIndex(i);
        combo->setEditText(texte);
    });
}

// Null when the window has no button for the letter, which covers the null letter of an entry
// without a reason; callers test it.
QRadioButton* TfrmDetailEcritureAttente::motif(QChar lettre) const {
    const int i = static_cast<int>(lettres_.indexOf(lettre));
    return i < 0 ? nullptr : motifs[static_cast<std::size_t>(i)];
}

void TfrmDetailEcritureAttente::chargerEtat(const QString& etat, const QString& rejet, bool surExtourne,
                                            const QString& choisissables) {
    // Sets the rejection part for the entry just loaded. It also runs on a window already used for
    // another entry, so each state must be set in full. The operation has to be loaded first, as
    // the comment is read from dm_.Courante().
    etat_ = etat;
    // Qt doesn't let the ticked button of an exclusive group be unticked; exclusivity is lifted
    // for a moment so that no reason remains from the entry before.
    for (QRadioButton* b : motifs) {
        b->setAutoExclusive(false);
        b->setChecked(false);
        b->setAutoExclusive(true);
    }
    // This reason's wording depends on whether the amount touches reversal credits, so it is set
    // again for each entry.
    if (QRadioButton* r = motif(QLatin1Char('R')))
        r->setText(TdmVisuEcritureAttente::LibelleMotif(QLatin1Char('R'), surExtourne));
    edCommentaire->setText(dm_.Courante().commentaire);
    const QChar lettre = rejet.isEmpty() ? QChar() : rejet.at(0);
    // "RA" is final here: the box stays ticked and locked, with the reasons greyed. A stored 'D'
    // or 'A' ticks nothing in this state, while other known letters are shown.
    if (etat == QLatin1String("RA")) {
        chkRejet->setChecked(true);
        chkRejet->setEnabled(false);
        gbMotif->setEnabled(false);
        if (QRadioButton* b = motif(lettre); b && lettre != QLatin1Char('D') && lettre != QLatin1Char('A'))
            b->setChecked(true);
        return;
    }
    // An empty list of letters disables all the reasons, as for a reversal revenue.
    for (QRadioButton* b : motifs) b->setEnabled(choisissables.contains(b->property("lettre").toString()));
    chkRejet->setEnabled(true);
    if (etat == QLatin1String("RC")) {
        chkRejet->setChecked(true);
        gbMotif->setEnabled(true);
        // The accountant's own reasons, ticked as stored even where this window no longer offers
        // them (a revenue rejected for "Dépassement de Crédits" keeps it).
        if (QRadioButton* b = motif(lettre); b && QStringLiteral("IDA").contains(lettre)) b->setChecked(true);
    } else {
        // States other than "RA" and "RC" open unrejected; the reasons wake up when the box is
        // ticked.
        chkRejet->setChecked(false);
        gbMotif->setEnabled(false);
    }
}

// Unticking drops the reason and the comment at once. The comment becomes a single blank, not an
// empty string, and that blank is what a later save receives.
void TfrmDetailEcritureAttente::ChkRejetClick() {
    if (etat_ == QLatin1String("RA")) return;
    gbMotif->setEnabled(chkRejet->isChecked());
    if (!chkRejet->isChecked()) {
        for (QRadioButton* b : motifs) {
            b->setAutoExclusive(false);
            b->setChecked(false);
            b->setAutoExclusive(true);
        }
        edCommentaire->setText(L(" "));
    }
}

// Gives the state to store: "OK" when the box is clear, "RA" for an entry that came as "RA", "RC"
// for a rejection decided here.
QString TfrmDetailEcritureAttente::nouvelEtat() const {
    if (!chkRejet->isChecked()) return L("OK");
    return etat_ == QLatin1String("RA") ? L("RA") : L("RC");
}

// Empty when no button is ticked, which the Enregistrer methods take as a missing reason for a
// rejection.
QString TfrmDetailEcritureAttente::lettreMotif() const {
    for (QRadioButton* b : motifs)
        if (b->isChecked()) return b->property("lettre").toString();
    return {};
}

// Tells whether an account is properly chosen; if not, puts the focus on the field and warns, with
// one message for a text matching no item and another for an empty field. Callers chain it with
// ||, so the first faulty field ends the checks and the user gets a single message.
bool TfrmDetailEcritureAttente::exigerCompte(QComboBox* combo, const QString& incorrect, const QString& vide) {
    if (ComboSelectionne(combo)) return true;
    const bool texte = !combo->currentText().trimmed().isEmpty();
    combo->setFocus();
    combo->lineEdit()->selectAll();
    avertir(texte ? incorrect : vide);
    return false;
}

// Without effect in a view. When Enregistrer returns false the window stays open on the entry with
// what was typed.
void TfrmDetailEcritureAttente::BoutonOKClick() {
    if (mode_ == 2) return;
    resultat_ = 0;  // mrNone: the window stays open unless the save goes through
    if (Enregistrer()) finir(mrOk);
}

// Saves, then goes on to the next row, with three ways out: the saved row was the last one and the
// window closes with mrOk; the next row is of a kind this window doesn't show and it closes with
// mrRetry, which makes the list open another; or the window stays and loads the next row.
void TfrmDetailEcritureAttente::btSuivantClick() {
    if (mode_ == 2) return;
    resultat_ = 0;
    if (!Enregistrer()) return;  // a failed save keeps the window on its entry
    // The list re-read comes back to the row after the one saved, even when the saved one left it.
    if (!liste_.PasserASuivante()) {
        finir(mrOk);
        return;
    }
    if (!Montre(liste_.EcrcodCourant())) {
        finir(mrRetry);
        return;
    }
    // The widgets are reused as they stand, so ChargerEcriture must reset whatever the previous
    // entry changed, enabled states and visibility included.
    ChargerEcriture();
}

// ---- mandate ----

TfrmDetailEcritureMandatement::TfrmDetailEcritureMandatement(TfrmVisuEcritureAttente& liste, int mode, QWidget* parent)
    : TfrmDetailEcritureAttente(liste, mode, L("DIRNA"), parent) {
    setObjectName(QStringLiteral("frmDetailEcritureMandatement"));
    setWindowTitle(L("Ecriture de Mandatement"));
    // The cast holds because the base constructor gave this dialog a QVBoxLayout. Its first widget
    // is the entry's frame, so positions 1 to 3 fall between that frame and the rejection box.
    auto* principal = static_cast<QVBoxLayout*>(layout());
    auto* gbFournisseur = new QGroupBox(L(" Fournisseur "), this);
    auto* ff = new QFormLayout(gbFournisseur);
    lbFournisseur = champ(ff, L("Raison Sociale"), gbFournisseur);
    lbCompteFournisseur = champ(ff, L("N° compte"), gbFournisseur);
    lbDomiciliation = champ(ff, L("Domiciliation"), gbFournisseur);
    chkDematerialise = new QCheckBox(L("Dématérialise"), gbFournisseur);
    chkDematerialise->setEnabled(false);
    ff->addRow(chkDematerialise);
    lbFacture = champ(ff, L("N° facture"), gbFournisseur);
    gbTiers = new QGroupBox(L(" Tiers "), this);
    auto* ft = new QFormLayout(gbTiers);
    lbTiers = champ(ft, L("Raison Sociale"), gbTiers);
    lbCompteTiers = champ(ft, L("N° compte"), gbTiers);
    lbDomiciliationTiers = champ(ft, L("Domiciliation"), gbTiers);
    gbPaiement = new QGroupBox(L("Paiement"), this);
    auto* fp = new QFormLayout(gbPaiement);
    cbPaiement = new QComboBox(gbPaiement);
    cbPaiement->setEditable(true);
    cbPaiement->setInsertPolicy(QComboBox::NoInsert);
    fp->addRow(L("Compte"), cbPaiement);
    lbRoutePaiement = new QLabel(gbPaiement);
    lbRoutePaiement->setObjectName(QStringLiteral("lbRoutePaiement"));
    lbRoutePaiement->setWordWrap(true);
    fp->addRow(lbRoutePaiement);
    chkDifferer = new QCheckBox(L("Paiement à différer"), gbPaiement);
    chkDestinataire = new QCheckBox(L("Destinataire à Modifier"), gbPaiement);
    chkDisquette = new QCheckBox(L("Disquette Banque de France"), gbPaiement);
    // Shown for information, yet its value is passed back to EnregistrerMandat with the rest.
    chkDisquette->setEnabled(false);
    fp->addRow(chkDifferer);
    fp->addRow(chkDestinataire);
    fp->addRow(chkDisquette);
    principal->insertWidget(1, gbFournisseur);
    principal->insertWidget(2, gbTiers);
    principal->insertWidget(3, gbPaiement);
    brancherRecherche(cbPaiement);
    // textEdited and activated come from the user alone. Filling the combo from code therefore
    // doesn't replace the link account stored with the entry.
    connect(cbNature->lineEdit(), &QLineEdit::textEdited, this, guarded([this] { proposerCompteLiaison(); }));
    connect(cbNature, &QComboBox::activated, this, guarded([this] { proposerCompteLiaison(); }));
    connect(cbPaiement, &QComboBox::currentIndexChanged, this, guarded([this] { montrerRoutePaiement(); }));
    connect(cbPaiement->lineEdit(), &QLineEdit::textEdited, this, guarded([this] { montrerRoutePaiement(); }));
}

// Without a chosen account the id is -1, and the label shows whatever the data module answers for
// that.
void TfrmDetailEcritureMandatement::montrerRoutePaiement() { lbRoutePaiement->setText(dm_.RoutePaiement(IdCombo(cbPaiement))); }

// Takes the number at hand in the nature combo, even half typed, and selects the link account
// proposed for it. When there is no proposal the link combo is cleared, so a previous choice
// doesn't survive a change of nature.
void TfrmDetailEcritureMandatement::proposerCompteLiaison() {
    SelectionnerDebut(cbLiaison, dm_.CompteLiaisonPropose(ExtraireNumero(cbNature->currentText())));
}

// The window lives for this call only. It is filled before it is shown, and the answer is
// Resultat(), where mrRetry asks the list to open the window of the next row.
int TfrmDetailEcritureMandatement::ShowCreateModal(TfrmVisuEcritureAttente& liste, const QString& titre, int mode) {
    TfrmDetailEcritureMandatement w(liste, mode);
    w.setWindowTitle(titre);
    w.ChargerEcriture();
    ExecuterDialogue(w);
    return w.Resultat();
}

void TfrmDetailEcritureMandatement::ChargerEcriture() {
    // If the operation can't be loaded the method stops before touching a widget.
    if (!dm_.ChargerOperation(liste_.ChampCourant(L("OPERATION_BUDGETAIRE_ID")).toLongLong())) return;
    const auto& o = dm_.Courante();
    const SessionContext ctx = ContexteSession();
    lbService->setText(o.servcode);
    lbLibelleService->setText(dm_.GetLibelleService(o.servcode, o.ecrcod));
    lbDisponible->setText(dm_.GetDisponibleService(o.servcode, o.ecrcod));
    const auto natures = dm_.ComptesNature(o.ncmpte, dm_.NumeroCompte(o.nature));
    RemplirCombo(cbNature, natures);
    // The combo is open when there is something to decide: no account matched, or several are
    // possible. With one candidate that matches, it is locked. The number received is shown beside
    // it only when nothing matched.
    cbNature->setEnabled(natures.selection < 0 || natures.comptes.size() > 1);
    lbNcmpte->setText(natures.selection < 0 ? o.ncmpte : QString());
    RemplirCombo(cbLiaison, dm_.ComptesLiaison(o.ecrcod, {}, dm_.NumeroCompte(o.liaison)));
    // The stored link account wins; the proposal made from the stored nature fills in only when
    // there is none among the items.
    if (!ComboSelectionne(cbLiaison)) SelectionnerDebut(cbLiaison, dm_.CompteLiaisonPropose(dm_.NumeroCompte(o.nature)));
    const bool surExtourne = o.montantSurExtourne > Currency();
    lbMontant->setText(MontantToStr(o.montant));
    lbHorsExtourne->setVisible(surExtourne);
    lbHorsExtourne->setText(surExtourne ? L("dont Hors crédit d'extourne ") +
                                              MontantToStr(TdmVisuEcritureAttente::MontantHorsExtourne(
                                                  o.montantSurExtourne, o.montant))
                                        : QString());
    lbReference->setText(o.trref);
    lbBordereau->setText(TdmVisuEcritureAttente::ExtraireBordereau(o.ecrcod, o.refecrit));
    lbPiece->setText(TdmVisuEcritureAttente::ExtraireMandat(o.refecrit));
    lbLiquidation->setText(dm_.GetFanum(o.id));
    lbFournisseur->setText(o.fgrsoc);
    // The formatting follows the supplier's own SEPA flag; the third party below is treated by its
    // own flag, so one may show an IBAN and the other a RIB.
    lbCompteFournisseur->setText(compteBancaire(o.fgsepa, o.fgrib, o.fgiban, o.modpai));
    lbDomiciliation->setText(o.fgsepa == QLatin1String("O") ? o.fgbic : o.fgdomi);
    chkDematerialise->setChecked(o.dematerialise == QLatin1String("O"));
    lbFacture->setText(o.noFacture);
    const bool tiers = !o.ftrsoc.isEmpty();
    gbTiers->setEnabled(tiers);
    lbTiers->setText(tiers ? o.ftrsoc : QString());
    lbCompteTiers->setText(tiers ? compteBancaire(o.ftsepa, o.ftrib, o.ftiban, o.modpai) : QString());
    lbDomiciliationTiers->setText(tiers ? (o.ftsepa == QLatin1String("O") ? o.ftbic : o.ftdomi) : QString());
    // These flags count as set for any text but "N" and the empty one.
    const auto positionne = [](const QString& v) { return !v.isEmpty() && v != QLatin1String("N"); };
    // Deferral and change of recipient belong to the current financial year: in another year's
    // base both boxes are unticked and locked.
    chkDestinataire->setChecked(ctx.exerciceCourant && positionne(o.destinataireAModifier));
    chkDifferer->setChecked(ctx.exerciceCourant && positionne(o.paiementADifferer));
    chkDestinataire->setVisible(o.fgnum != QLatin1String("00000A"));
    chkDestinataire->setEnabled(ctx.exerciceCourant);
    chkDifferer->setEnabled(ctx.exerciceCourant);
    chkDisquette->setChecked(positionne(o.disquetteBdf));
    chkDisquette->setVisible(ctx.codeMetropole != QLatin1Char(' ') && ctx.codeMetropole != QLatin1Char('M') &&
                             ctx.codeMetropole != QLatin1Char('E') && ctx.codeMetropole != QLatin1Char('D'));
    // The payment mode of modpait, when filled, takes precedence over modpai in choosing the
    // payment accounts.
    const QString mode = o.modpait.isEmpty() ? o.modpai : o.modpait;
    RemplirCombo(cbPaiement, dm_.ComptesPaiement(mode == QLatin1String("8"), dm_.NumeroCompte(o.paiement)));
    // For this supplier number, a payment account that isn't stored must not appear as chosen: the
    // selection made by the list is cleared and the accountant has to pick one.
    if (o.fgnum == QLatin1String("00000A") && !o.paiement) SelectionnerDebut(cbPaiement, {});
    // Called by hand because RemplirCombo and SelectionnerDebut block the signal that normally
    // refreshes the route.
    montrerRoutePaiement();
    chargerEtat(o.etat, o.rejet, surExtourne, L("DIA"));
    if (o.etat == QLatin1String("RA")) {
        cbNature->setEnabled(false);
        gbPaiement->setEnabled(false);
    } else {
        gbPaiement->setEnabled(true);
    }
    // Must stay after chargerEtat and the tests above, which enable the rejection box and the
    // payment group again.
    if (mode_ == 2) {
        for (QWidget* w : std::initializer_list<QWidget*>{cbPaiement, chkDifferer, chkDestinataire, cbNature, cbLiaison,
                                                          chkRejet, gbMotif})
            w->setEnabled(false);
    }
}

// A confirmation needs three valid accounts, a payment account distinct from the link account, and
// enough credits. A rejection needs a reason only.
bool TfrmDetailEcritureMandatement::Enregistrer() {
    const auto& o = dm_.Courante();
    if (!chkRejet->isChecked()) {
        if (!exigerCompte(cbNature, L("Le compte par nature est incorrect"), L("Vous devez renseigner le compte par nature")) ||
            !exigerCompte(cbLiaison, L("Le compte de liaison est incorrect"), L("Vous devez renseigner le compte de liaison")) ||
            !exigerCompte(cbPaiement, L("Le compte de paiement est incorrect"),
                          L("Vous devez renseigner le compte de paiement")))
            return false;
        // Both texts are known to be list items at this point, so equal texts mean the same
        // account line.
        if (cbPaiement->currentText() == cbLiaison->currentText()) {
            cbPaiement->setFocus();
            avertir(L("Vous devez renseigner un compte de paiement et un compte de liaison différents"));
            return false;
        }
        // The available credit is read back from the label filled by ChargerEcriture, so that
        // label must keep holding a plain amount.
        const Currency disponible = StrToMontant(lbDisponible->text());
        bool depassement = false;
        // An entry not yet confirmed must fit in what is left: with 100.00 available, 120.00 is an
        // overrun and 100.00 is not. For one on reversal credits, only the part outside them is
        // compared.
        if (o.etat != QLatin1String("OK")) {
            const Currency montant = o.montantSurExtourne > Currency()
                                         ? TdmVisuEcritureAttente::MontantHorsExtourne(o.montantSurExtourne, o.montant)
                                         : o.montant;
            depassement = montant > disponible;
        } else {
            // A confirmed entry is already deducted from the available figure, so its amount isn't
            // counted twice: the overrun is then a balance below zero, such as -20.00.
            depassement = disponible < Currency();
        }
        if (depassement) {
            // An ordinary user is stopped here; a special one is asked, and any answer but OK
            // gives up the save with the window still open.
            if (!special()) {
                avertir(L("Dépassement des crédits disponibles , vous ne pouvez pas confirmer cette écriture "));
                return false;
            }
            if (MessageDlgQOR(L("ATTENTION : Dépassement des crédits disponibles du service , confirmez-vous cette écriture ? "),
                              mtWarning, TMsgDlgButtons{mbOK, mbCancel}, 0) != mrOk)
                return false;
        }
    } else if (lettreMotif().isEmpty()) {
        gbMotif->setFocus();
        avertir(L("Vous devez sélectionner un motif de rejet"));
        return false;
    }
    // Only Enregistre counts as success. Any other result returns false and keeps the window on
    // the entry.
    return dm_.EnregistrerMandat(IdCombo(cbNature), IdCombo(cbLiaison), chkDisquette->isChecked(),
                                 chkDestinataire->isChecked(), chkDifferer->isChecked(), edCommentaire->text(),
                                 nouvelEtat(), lettreMotif(), IdCombo(cbPaiement)) ==
           TdmVisuEcritureAttente::Resultat::Enregistre;
}

// ---- expense before authorisation, cash-office expense, reversal mandate ----

TfrmDetailEcritureDAO::TfrmDetailEcritureDAO(TfrmVisuEcritureAttente& liste, int mode, QWidget* parent)
    : TfrmDetailEcritureAttente(liste, mode, L("DIRNA"), parent) {
    // Uses the same base frame as the mandate window, with the supplier group alone and no payment
    // or third-party part.
    setObjectName(QStringLiteral("frmDetailEcritureDAO"));
    setWindowTitle(L("Ecriture de dépense avant Ordonnancement"));
    auto* principal = static_cast<QVBoxLayout*>(layout());
    auto* gbFournisseur = new QGroupBox(L("Fournisseur"), this);
    auto* ff = new QFormLayout(gbFournisseur);
    lbFournisseur = champ(ff, L("Raison Sociale"), gbFournisseur);
    lbCompteFournisseur = champ(ff, L("N° compte"), gbFournisseur);
    lbDomiciliation = champ(ff, L("Domiciliation"), gbFournisseur);
    lbFacture = champ(ff, L("N° facture"), gbFournisseur);
    chkDematerialise = new QCheckBox(L("Dématérialise"), gbFournisseur);
    chkDematerialise->setEnabled(false);
    ff->addRow(chkDematerialise);
    principal->insertWidget(1, gbFournisseur);
}

int TfrmDetailEcritureDAO::ShowCreateModal(TfrmVisuEcritureAttente& liste, const QString& titre, int mode) {
    TfrmDetailEcritureDAO w(liste, mode);
    w.setWindowTitle(titre);
    w.ChargerEcriture();
    ExecuterDialogue(w);
    return w.Resultat();
}

void TfrmDetailEcritureDAO::ChargerEcriture() {
    if (!dm_.ChargerOperation(liste_.ChampCourant(L("OPERATION_BUDGETAIRE_ID")).toLongLong())) return;
    const auto& o = dm_.Courante();
    const bool mx = o.ecrcod == QLatin1String("MX");
    lbService->setText(o.servcode);
    lbLibelleService->setText(dm_.GetLibelleService(o.servcode, o.ecrcod));
    // A reversal mandate isn't held against the service's credits: the row is hidden, and
    // Enregistrer skips the credit test for the same code. The row must be shown again for the
    // other codes, as "Suivant" reuses the window.
    montrerLigne(lbDisponible, !mx);
    lbDisponible->setText(mx ? QString() : dm_.GetDisponibleService(o.servcode, o.ecrcod));
    const auto natures = dm_.ComptesNature(o.ncmpte, dm_.NumeroCompte(o.nature));
    RemplirCombo(cbNature, natures);
    // A matched account stays as received.
    cbNature->setEnabled(natures.selection < 0);
    lbNcmpte->setText(natures.selection < 0 ? o.ncmpte : QString());
    // Unlike the mandate window, this one also passes the account received in c543 when asking for
    // the link accounts.
    RemplirCombo(cbLiaison, dm_.ComptesLiaison(o.ecrcod, o.c543, dm_.NumeroCompte(o.liaison)));
    lbMontant->setText(MontantToStr(o.montant));
    lbHorsExtourne->setVisible(false);
    lbReference->setText(o.trref);
    lbBordereau->setText(TdmVisuEcritureAttente::ExtraireBordereau(o.ecrcod, o.refecrit));
    lbPiece->setText(TdmVisuEcritureAttente::ExtraireMandat(o.refecrit));
    lbLiquidation->setText(dm_.GetFanum(o.id));
    lbFournisseur->setText(o.fgrsoc);
    // The IBAN and BIC only where the installation pays by SEPA transfers.
    const bool sepa = ModeSEPA && o.fgsepa == QLatin1String("O");
    // An empty flag sends compteBancaire down its RIB path, even for a supplier marked "O", when
    // the installation doesn't use SEPA.
    lbCompteFournisseur->setText(compteBancaire(sepa ? o.fgsepa : QString(), o.fgrib, o.fgiban, o.modpai));
    lbDomiciliation->setText(sepa ? o.fgbic : o.fgdomi);
    const bool ao = o.ecrcod == QLatin1String("AO");
    // The invoice number and the paperless box concern "AO" entries; the other codes of this
    // window hide both.
    montrerLigne(lbFacture, ao);
    chkDematerialise->setVisible(ao);
    lbFacture->setText(o.noFacture);
    chkDematerialise->setChecked(o.dematerialise == QLatin1String("O"));
    chargerEtat(o.etat, o.rejet, o.montantSurExtourne > Currency(), L("DIA"));
    if (o.etat == QLatin1String("RA")) cbNature->setEnabled(false);
    if (mode_ == 2)
        for (QWidget* w : std::initializer_list<QWidget*>{cbNature, cbLiaison, chkRejet, gbMotif}) w->setEnabled(false);
    // Placed after chargerEtat, which has just enabled the rejection box according to the state.
    if (mx) {
        // A reversal mandate is never rejected here.
        chkRejet->setEnabled(false);
        gbMotif->setEnabled(false);
        lbCommentaire->setEnabled(false);
    }
}

// Checks a rejection for its reason, a confirmation for its two accounts and then for the credits.
bool TfrmDetailEcritureDAO::Enregistrer() {
    const auto& o = dm_.Courante();
    if (chkRejet->isChecked()) {
        if (lettreMotif().isEmpty()) {
            gbMotif->setFocus();
            avertir(L("Vous devez renseigner un motif de rejet"));
            return false;
        }
    } else {
        if (!exigerCompte(cbNature, L("Le compte par nature est invalide"), L("Vous devez renseigner le compte par nature")) ||
            !exigerCompte(cbLiaison, L("Le compte de liaison est invalide"), L("Vous devez renseigner le compte de liaison")))
            return false;
        // Strict comparison: 50.00 against 50.00 available passes, 50.01 doesn't. "MX" has to be
        // left out because its available label is empty.
        if (o.ecrcod != QLatin1String("MX") && o.montant > StrToMontant(lbDisponible->text())) {
            if (!special()) {
                avertir(L("Dépassement des crédits disponible , vous ne pouvez pas confirmer cette ecriture "));
                return false;
            }
            if (MessageDlgQOR(L("ATTENTION : Dépassement du crédit Disponible du service , confirmez vous cette écriture ? "),
                              mtWarning, TMsgDlgButtons{mbOK, mbCancel}, 0) != mrOk)
                return false;
        }
    }
    return dm_.EnregistrerDAO(IdCombo(cbNature), IdCombo(cbLiaison), edCommentaire->text(), nouvelEtat(),
                              lettreMotif()) == TdmVisuEcritureAttente::Resultat::Enregistre;
}

// ---- the other automatic entries ----

TfrmDetailEcritureAutomatique::TfrmDetailEcritureAutomatique(TfrmVisuEcritureAttente& liste, int mode, QWidget* parent)
    : TfrmDetailEcritureAttente(liste, mode, L("DIRNAMPT"), parent) {
    // Offers the longest set of reasons, eight letters, since this window serves revenues,
    // reversements and their cancellations. Not all of them can be chosen: chargerEtat enables
    // those it is given.
    setObjectName(QStringLiteral("frmDetailEcritureAutomatique"));
    setWindowTitle(L("Ecriture automatique"));
    lbPiece->setVisible(true);
    // Revenues and reversements are orders, not mandates.
    titreLigne(lbPiece, L("Ordre"));
    montrerLigne(lbLiquidation, false);
    montrerLigne(lbDisponible, false);
    // The frame's layout was created as a QFormLayout by the base constructor; the credit-note row
    // is added below the existing ones.
    auto* f = static_cast<QFormLayout*>(pnEcriture->layout());
    lbAvoir = champ(f, L("N° avoir"), pnEcriture);
    // Typed, or chosen from the list with the mouse or the arrow keys.
    connect(cbNature->lineEdit(), &QLineEdit::textEdited, this, guarded([this] { proposerCompteLiaison(); }));
    connect(cbNature, &QComboBox::activated, this, guarded([this] { proposerCompteLiaison(); }));
}

void TfrmDetailEcritureAutomatique::proposerCompteLiaison() {
    // A revenue entered in a previous year's base keeps its link account.
    if (ContexteSession().exerciceCourant || dm_.Courante().ecrcod != QLatin1String("RC"))
        SelectionnerDebut(cbLiaison, dm_.CompteLiaisonPropose(ExtraireNumero(cbNature->currentText())));
}

int TfrmDetailEcritureAutomatique::ShowCreateModal(TfrmVisuEcritureAttente& liste, int aide, int mode,
                                                   const QString& titre) {
    TfrmDetailEcritureAutomatique w(liste, mode);
    w.aide_ = aide;
    w.setWindowTitle(titre);
    // aide_ is set before the window runs, and the caption comes from the list, which knows the
    // row's code.
    w.ChargerEcriture();
    ExecuterDialogue(w);
    return w.Resultat();
}

void TfrmDetailEcritureAutomatique::ChargerEcriture() {
    if (!dm_.ChargerOperation(liste_.ChampCourant(L("OPERATION_BUDGETAIRE_ID")).toLongLong())) return;
    const auto& o = dm_.Courante();
    lbService->setText(o.servcode);
    lbLibelleService->setText(dm_.GetLibelleService(o.servcode, o.ecrcod));
    const auto natures = dm_.ComptesNature(o.ncmpte, dm_.NumeroCompte(o.nature));
    RemplirCombo(cbNature, natures);
    cbNature->setEnabled(natures.selection < 0 || natures.comptes.size() > 1);
    lbNcmpte->setText(natures.selection < 0 ? o.ncmpte : QString());
    const auto liaisons = dm_.ComptesLiaison(o.ecrcod, o.c543, dm_.NumeroCompte(o.liaison));
    RemplirCombo(cbLiaison, liaisons);
    cbLiaison->setEnabled(true);
    // When no link account matches, the number received is shown beside the combo, so that the
    // accountant sees what he has to replace.
    lbLiaison->setText(liaisons.selection < 0 ? o.c543 : QString());
    const bool surExtourne = o.montantSurExtourne > Currency();
    lbMontant->setText(MontantToStr(o.montant));
    lbHorsExtourne->setVisible(surExtourne);
    lbHorsExtourne->setText(surExtourne ? L("dont Hors crédit d'extourne ") +
                                              MontantToStr(TdmVisuEcritureAttente::MontantHorsExtourne(
                                                  o.montantSurExtourne, o.montant))
                                        : QString());
    lbReference->setText(o.trref);
    lbAvoir->setText(o.noFacture);
    // The credit-note number is shown for "RV" alone, and the row is set either way since the next
    // entry may have another code.
    montrerLigne(lbAvoir, o.ecrcod == QLatin1String("RV"));
    lbBordereau->setText(TdmVisuEcritureAttente::ExtraireBordereau(o.ecrcod, o.refecrit));
    lbPiece->setText(TdmVisuEcritureAttente::ExtraireOrdre(o.refecrit));
    const bool rx = o.ecrcod == QLatin1String("RX");
    // Reasons 'I' and 'A' can be chosen; 'D' has a button but isn't offered here. A reversal
    // revenue gets an empty list, so none can be ticked.
    chargerEtat(o.etat, o.rejet, surExtourne, rx ? QString() : L("IA"));
    if (o.etat == QLatin1String("RA")) {
        cbNature->setEnabled(false);
        cbLiaison->setEnabled(false);
    }
    lbCommentaire->setEnabled(!rx);
    if (rx) {
        // A reversal revenue can only be confirmed.
        chkRejet->setEnabled(false);
        gbMotif->setEnabled(false);
    }
    if (mode_ == 2)
        for (QWidget* w : std::initializer_list<QWidget*>{cbNature, cbLiaison, chkRejet, gbMotif}) w->setEnabled(false);
}

// No credit test here, as these entries show no available figure. Accounts are checked in the
// order of the window, and the first faulty one ends the checks.
bool TfrmDetailEcritureAutomatique::Enregistrer() {
    if (chkRejet->isChecked()) {
        if (lettreMotif().isEmpty()) {
            gbMotif->setFocus();
            avertir(L("Vous devez renseigner un motif de rejet"));
            return false;
        }
    } else if (!exigerCompte(cbNature, L("Le compte par nature est invalide"),
                             L("Vous devez renseigner le compte par nature")) ||
               !exigerCompte(cbLiaison, L("Le compte liaison est invalide"), L("Vous devez renseigner le compte liaison"))) {
        return false;
    }
    // The save re-tests the validation inside its own transaction and tells its own failures; the
    // window then stays on the entry.
    return dm_.modifEcritureAuto(IdCombo(cbNature), IdCombo(cbLiaison), edCommentaire->text(), nouvelEtat(),
                                 lettreMotif());
}

// ---- re-imputation certificates ----

TfrmDetailCompteReimputation::TfrmDetailCompteReimputation(TdmVisuEcritureAttente& dm, int mode,
                                                           const QString& numeroRecu, QWidget* parent)
    : QDialog(parent) {
    // A small dialog to pick one account. "Annuler" is shown in mode 1 alone, the mode
    // ModifierCompte passes.
    setObjectName(QStringLiteral("frmDetailCompteReimputation"));
    setWindowTitle(L("Compte par nature"));
    auto* l = new QVBoxLayout(this);
    l->addWidget(new QLabel(L("Compte par nature"), this));
    cbNature = new QComboBox(this);
    BrancherRechercheCombo(cbNature);
    l->addWidget(cbNature);
    auto* b = new QHBoxLayout;
    btOk = new QPushButton(L("OK"), this);
    btAnnuler = new QPushButton(L("Annuler"), this);
    btAnnuler->setVisible(mode == 1);
    b->addStretch();
    b->addWidget(btOk);
    b->addWidget(btAnnuler);
    l->addLayout(b);
    // Lists the accounts that fit the number received, with no stored account to preselect.
    TfrmDetailEcritureAttente::RemplirCombo(cbNature, dm.ComptesNature(numeroRecu, {}));
    connect(btOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btAnnuler, &QPushButton::clicked, this, &QDialog::reject);
}

// Gives the id of the chosen account, or nothing. Cancelling and pressing OK on a text that isn't
// exactly an item both give nothing, so the caller has a single case to handle.
std::optional<std::int64_t> TfrmDetailCompteReimputation::ShowCreateModal(TdmVisuEcritureAttente& dm,
                                                                          const QString& titre, int mode,
                                                                          const QString& numeroRecu, QWidget* parent) {
    TfrmDetailCompteReimputation d(dm, mode, numeroRecu, parent);
    d.setWindowTitle(titre);
    if (ExecuterDialogue(d) != QDialog::Accepted) return std::nullopt;
    const std::int64_t id = TfrmDetailEcritureAttente::IdCombo(d.cbNature);
    if (id < 0) return std::nullopt;
    return id;
}

TfrmDetailEcritureReimputation::TfrmDetailEcritureReimputation(TfrmVisuEcritureAttente& liste, int mode,
                                                               QWidget* parent)
    : TfrmDetailEcritureAttente(liste, mode, L("DIRNA"), parent) {
    setObjectName(QStringLiteral("frmDetailEcritureReimputation"));
    setWindowTitle(L("Ecriture de Reimputation"));
    auto* principal = static_cast<QVBoxLayout*>(layout());
    // The certificate heads the window; what it re-imputes is shown apart, never editable.
    auto* haut = new QFormLayout;
    lbCertificat = new QLabel(this);
    lbCertificat->setTextInteractionFlags(Qt::TextSelectableByMouse);
    haut->addRow(L("Certificat"), lbCertificat);
    principal->insertLayout(0, haut);
    gbOrdreInitial = new QGroupBox(L("Ordre initial"), this);
    auto* lo = new QVBoxLayout(gbOrdreInitial);
    // replaceWidget returns the layout item that held the frame, to be deleted by the caller; the
    // frame itself survives and moves into the group on the next line.
    delete principal->replaceWidget(pnEcriture, gbOrdreInitial);
    lo->addWidget(pnEcriture);
    titreLigne(lbPiece, L("Ordre/Mandat"));
    // The initial order's accounts are shown as text in lbNcmpte and lbLiaison, so the base's
    // combos aren't used for entry here.
    cbNature->setVisible(false);
    cbLiaison->setEnabled(false);
    montrerLigne(lbDisponible, false);
    montrerLigne(lbReference, false);
    auto* gb = new QGroupBox(L("Nouvelle prise en charge"), this);
    auto* lg = new QVBoxLayout(gb);
    grille = new QTableWidget(gb);
    grille->setSelectionBehavior(QAbstractItemView::SelectRows);
    grille->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grille->setContextMenuPolicy(Qt::ActionsContextMenu);
    ActionModifierCompte = new QAction(L("Modifier le compte par nature"), grille);
    grille->addAction(ActionModifierCompte);
    lbAucuneIncidence = new QLabel(L("Aucune incidence en comptabilité générale"), gb);
    lg->addWidget(grille);
    lg->addWidget(lbAucuneIncidence);
    principal->insertWidget(principal->indexOf(gbOrdreInitial) + 1, gb);
    connect(ActionModifierCompte, &QAction::triggered, this, guarded([this] { ModifierCompte(grille->currentRow()); }));
    connect(grille, &QTableWidget::cellDoubleClicked, this, guarded([this](int r, int) { ModifierCompte(r); }));
    // The action follows the current row, which is -1 when the grid is empty; CompteModifiable
    // answers false to that.
    connect(grille, &QTableWidget::currentCellChanged, this,
            [this](int r, int, int, int) { ActionModifierCompte->setEnabled(CompteModifiable(r)); });
}

int TfrmDetailEcritureReimputation::ShowCreateModal(TfrmVisuEcritureAttente& liste, const QString& titre, int mode) {
    TfrmDetailEcritureReimputation w(liste, mode);
    w.ChargerEcriture();
    w.setWindowTitle(titre);
    ExecuterDialogue(w);
    // Nothing of a certificate is stored but by its OK: the accounts chosen go with the window.
    return w.Resultat();
}

// Fills the window from the list's current row and not from a loaded operation, since a
// certificate covers a set of groups that ChargerReimputation then reads.
void TfrmDetailEcritureReimputation::ChargerEcriture() {
    // The window is reused by "Suivant": choices made for the previous certificate must not be
    // stored with this one.
    changements_.clear();
    ecrcod_ = liste_.ChampCourant(L("ECRCOD"));
    fantnum_ = liste_.ChampCourant(L("FANTNUM"));
    frncert_ = liste_.ChampCourant(L("FRNCERT"));
    servcodeOrigine_ = liste_.ChampCourant(L("SERVCODE"));
    natureOrigine_ = liste_.ChampCourant(L("NATURE"));
    // A missing or unreadable amount counts as zero.
    total_ = Currency::parseDecimal(liste_.ChampCourant(L("MONTANT"))).value_or(Currency());
    const QString origine = liste_.ChampCourant(L("ORIGINE_ECRCOD"));
    const QString reference = liste_.ChampCourant(L("ORIGINE_REFERENCE"));
    lbCertificat->setText(frncert_);
    lbService->setText(servcodeOrigine_);
    lbLibelleService->setText(dm_.GetLibelleService(servcodeOrigine_, origine));
    lbNcmpte->setText(natureOrigine_ + L(" ") + liste_.ChampCourant(L("LIBELLE_NATURE")));
    lbLiaison->setText(liste_.ChampCourant(L("LIAISON")) + L(" ") + liste_.ChampCourant(L("LIBELLE_LIAISON")));
    // The origin's code decides how its reference is split: as a mandate for "MD", "AO" and "RG",
    // all taken under the "MD" rule, as an order for "RC". For another origin, its own certificate
    // number is shown instead.
    const bool mandat =
        origine == QLatin1String("MD") || origine == QLatin1String("AO") || origine == QLatin1String("RG");
    if (mandat) {
        lbBordereau->setText(TdmVisuEcritureAttente::ExtraireBordereau(L("MD"), reference));
        lbPiece->setText(TdmVisuEcritureAttente::ExtraireMandat(reference));
        lbLiquidation->setText(dm_.GetFanum(liste_.ChampCourant(L("OPERATION_BUDGETAIRE_ID")).toLongLong()));
    } else if (origine == QLatin1String("RC")) {
        lbBordereau->setText(TdmVisuEcritureAttente::ExtraireBordereau(L("RC"), reference));
        lbPiece->setText(TdmVisuEcritureAttente::ExtraireOrdre(reference));
        lbLiquidation->clear();
    } else {
        lbBordereau->setText(liste_.ChampCourant(L("ORIGINE_FRNCERT")));
        lbPiece->clear();
        lbLiquidation->clear();
    }
    lbMontant->setText(MontantToStr(total_));
    lbHorsExtourne->setVisible(false);
    const QString etat = liste_.ChampCourant(L("ETAT"));
    // ChargerEtat reads the comment of the current entry: the certificate's is the list row's.
    dm_.ChargerOperation(-1);
    chargerEtat(etat, liste_.ChampCourant(L("REJET")), false,
                ecrcod_ == QLatin1String("MR") ? L("DIA") : L("IA"));
    edCommentaire->setText(liste_.ChampCourant(L("COMMENTAIRE_REJET")));
    groupes_ = dm_.ChargerReimputation(ecrcod_, fantnum_, frncert_);
    // Comes after chargerEtat, because it reads etat_ and may lock the rejection box that
    // chargerEtat has just enabled.
    afficherGroupes();
    if (mode_ == 2) {
        chkRejet->setEnabled(false);
        gbMotif->setEnabled(false);
    }
    // Settles the reasons last, from the box as it now stands: open only for a ticked rejection
    // that isn't "RA", outside a view.
    gbMotif->setEnabled(chkRejet->isChecked() && etat != QLatin1String("RA") && mode_ != 2);
}

// Rebuilds the grid from groupes_, after loading and after each change of account, and works out
// whether the certificate changes anything in the general ledger.
void TfrmDetailEcritureReimputation::afficherGroupes() {
    const bool mandat = ecrcod_ == QLatin1String("MR");
    QStringList titres{L("Service"), L("Compte"), L("Montant"), L("Etat")};
    if (mandat) titres << L("Disponible service");
    grille->clear();
    grille->setColumnCount(static_cast<int>(titres.size()));
    grille->setHorizontalHeaderLabels(titres);
    grille->setRowCount(static_cast<int>(groupes_.size()));
    bool incidence = false;
    for (int i = 0; i < static_cast<int>(groupes_.size()); ++i) {
        const auto& g = groupes_[static_cast<std::size_t>(i)];
        // The chosen account's number, or the number received while no account is set.
        const QString numero = g.nature ? g.numero : g.ncmpte;
        QString etat;
        // The same test as in CompteModifiable: the rows marked "subdivisé" are those whose
        // account can be changed, outside a view. The two must change together.
        if (g.nature ? g.subdivise : g.etat != QLatin1String("RA")) etat = L("subdivisé");
        const QStringList cellules{g.servcode, numero, MontantToStr(g.somme), etat,
                                   mandat ? dm_.GetDisponibleService(g.servcode, L("MR")) : QString()};
        // The list holds a fifth cell, the available credit, in both cases; the loop stops at the
        // column count, which includes it for "MR" only.
        for (int c = 0; c < grille->columnCount(); ++c)
            grille->setItem(i, c, new QTableWidgetItem(cellules[c]));
        // A group matters when its service or its account differs from the origin's. A certificate
        // whose groups all keep both leaves the grid hidden and the message shown in its place.
        if (g.servcode != servcodeOrigine_ || numero != natureOrigine_) incidence = true;
    }
    grille->setVisible(incidence);
    lbAucuneIncidence->setVisible(!incidence);
    // With no effect there is nothing to reject. Enregistrer also reads this disabled box as a
    // sign to skip the credit test.
    if (!incidence) chkRejet->setEnabled(false);
    else if (etat_ != QLatin1String("RA") && mode_ != 2) chkRejet->setEnabled(true);
    if (!groupes_.empty()) grille->setCurrentCell(0, 0);
    // Set by hand as well, because with no groups no current cell is set.
    ActionModifierCompte->setEnabled(CompteModifiable(grille->currentRow()));
}

// Bounds are checked here, as the grid can hand over row -1. An account can be changed when the
// one set is subdivided, or when none is set and the group isn't "RA"; a view allows no change.
bool TfrmDetailEcritureReimputation::CompteModifiable(int ligne) const {
    if (mode_ != 1 || ligne < 0 || ligne >= static_cast<int>(groupes_.size())) return false;
    const auto& g = groupes_[static_cast<std::size_t>(ligne)];
    return g.nature ? g.subdivise : g.etat != QLatin1String("RA");
}

// Records the account chosen for a group and shows it, without storing anything yet. The row is
// tested again because a double click doesn't go through the action and its enabled state.
void TfrmDetailEcritureReimputation::ModifierCompte(int ligne) {
    if (!CompteModifiable(ligne)) return;
    auto& g = groupes_[static_cast<std::size_t>(ligne)];
    const auto id = TfrmDetailCompteReimputation::ShowCreateModal(dm_, L("Modification du compte par nature"), 1,
                                                                  g.ncmpte, this);
    if (!id) return;
    // Recorded before g.nature is overwritten: the save needs the account held until now along
    // with the new one.
    changements_.push_back({g.servcode, g.nature, *id, g.frncert});
    // Shown as it will be stored; the store waits for OK.
    g.nature = *id;
    g.numero = dm_.NumeroCompte(*id);
    // Once set, the account no longer counts as subdivided, so CompteModifiable refuses the row: a
    // group is changed at most once per loading, and changements_ holds one record for it.
    g.subdivise = false;
    // The new account may make the certificate differ from its origin, or match it, so the grid's
    // visibility and the rejection box are worked out again.
    afficherGroupes();
}

// Checks the certificate as a whole, then stores the chosen accounts and the decision in one call.
bool TfrmDetailEcritureReimputation::Enregistrer() {
    QString etat = nouvelEtat();
    if (chkRejet->isChecked()) {
        if (lettreMotif().isEmpty()) {
            gbMotif->setFocus();
            avertir(L("Vous devez renseigner un motif de rejet"));
            return false;
        }
    } else {
        // A confirmation needs an account in each group; the first one without stops the save.
        for (const auto& g : groupes_)
            if (!g.nature) {
                grille->setFocus();
                avertir(L("Vous devez renseigner tous les comptes par nature"));
                return false;
            }
        // Only mandate certificates that have an effect are held against the credits.
        if (ecrcod_ == QLatin1String("MR") && chkRejet->isEnabled()) {
            for (const auto& g : groupes_) {
                const Currency disponible = StrToMontant(dm_.GetDisponibleService(g.servcode, L("MR")));
                // The need starts at zero and stays so for a certificate already confirmed, whose
                // overrun is then a negative balance. Otherwise a group on another service needs
                // its full amount, while one that stays on the original service needs just what
                // exceeds the certificate's total: with a total of 100.00, a group of 60.00 needs
                // 60.00 elsewhere but -40.00 at home.
                Currency besoin;
                if (etat_ != QLatin1String("OK"))
                    besoin = g.servcode != servcodeOrigine_ ? g.somme : g.somme - total_;
                // Each group is tested by itself against its service's available credit.
                if (disponible >= besoin) continue;
                if (special()) {
                    if (MessageDlgQOR(L("ATTENTION : Dépassement du crédit Disponible du service, confirmez vous cette écriture ? "),
                                      mtWarning, TMsgDlgButtons{mbOK, mbCancel}, 0) != mrOk)
                        return false;
                } else {
                    // The accounts chosen are stored; the certificate stays waiting.
                    avertir(L("Dépassement des crédits disponibles, vous ne pouvez pas confirmer cette écriture "));
                    etat.clear();
                }
                // The first shortfall settles the matter, so the user gets one question or one
                // warning per save, not one for each group.
                break;
            }
        }
    }
    return dm_.EnregistrerReimputation(changements_, ecrcod_, fantnum_, frncert_, servcodeOrigine_, lettreMotif(), etat,
                                       edCommentaire->text()) == TdmVisuEcritureAttente::Resultat::Enregistre;
}

}  // namespace qor::ledrin::budget_exchange
