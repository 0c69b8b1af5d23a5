/*
 * Lets the user enter a beneficiary, its payees and the bank fields both share. ShowCreateModal
 * builds the beneficiary window, Preparer loads the record into it, and Valider copies the fields
 * back, checks them and saves through TdmBeneficiaire. The payee window works on a temporary payee
 * that goes into the beneficiary's list in memory after OK; the payees are written when the
 * beneficiary itself is saved. Both windows use TGroupeBancaire and ControlerCoordonnees, whose
 * behaviour turns on the globals ModeSEPA and CodeMetropole and on the class of the chosen payment
 * mode. Preparer must run before the other methods of either window, since they read the record it
 * sets.
 */
#include "ledrin/payments/ui/beneficiary_windows.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFocusEvent>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "framework/bank_identifiers.h"
#include "framework/column_length.h"
#include "framework/exceptions.h"
#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/tools.h"
#include "framework/ui/child_window_host.h"
#include "framework/ui/combo_tools.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/search_combo.h"
#include "framework/ui/standard_buttons.h"
#include "ledrin/payments/ui/opening_widths.h"

namespace qor::ledrin::payments {

namespace {

// The accented literals are UTF-8 bytes and need this conversion; plain ASCII texts use
// QStringLiteral.
QString L(const char* s) { return QString::fromUtf8(s); }

// Takes off what an input mask adds to the text: "FR76 3000" gives "FR763000", and a masked field
// with nothing typed gives an empty string. The emptiness tests and account comparisons below rely
// on it.
QString lettresEtChiffres(const QString& t) {
    QString r;
    for (QChar c : t)
        if (c.isLetterOrNumber()) r += c;
    return r;
}

// The entry takes what its column holds, so that a save is never refused for a text too long.
void borner(TdmMain& main, QLineEdit* e, const char* table, const char* colonne) {
    // A length of zero or less sets no limit, and the entry keeps Qt's own maximum.
    const int n = LongueurColonne(main.MyConnection(), QLatin1String(table), QLatin1String(colonne));
    if (n > 0) e->setMaxLength(n);
}

// For these classes ActiverCoordonnees closes the RIB and the domiciliation and opens the IBAN and
// BIC, when the SEPA layout is not forced. ControlerCoordonnees skips the BIC check for them.
// Class 0, which Classement gives when no mode is chosen, is not among them.
bool sansCoordonnees(int classement) { return classement == 2 || classement == 8 || classement == 99; }

// Entry that turns to capitals as the user types. It listens to textEdited, which Qt emits for
// typing and not for setText, so the handler does not call itself and texts loaded by the program
// keep their case.
QLineEdit* edit(QWidget* parent, bool capitales = true) {
    auto* e = new QLineEdit(parent);
    if (capitales)
        QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
            // setText sends the caret to the end. Without putting it back, a letter typed in the
            // middle of a word would throw the user to the end of it.
            const int p = e->cursorPosition();
            e->setText(t.toUpper());
            e->setCursorPosition(p);
        });
    return e;
}

// A click into an empty masked bank field would leave the caret behind the mask's blanks, where
// nothing typed is taken: it goes back to the first position.
class CurseurEnTete : public QObject {
  public:
    // The field is the parent of its filter, so the two are destroyed together and the callers
    // need not keep the pointer.
    explicit CurseurEnTete(QLineEdit* e) : QObject(e), e_(e) { e->installEventFilter(this); }
    // Acts on the release because the press has already placed the caret by then. A field that
    // holds at least one letter or digit is left alone, so that the user can still click into the
    // middle of an account to correct it.
    bool eventFilter(QObject* o, QEvent* ev) override {
        if (o == e_ && ev->type() == QEvent::MouseButtonRelease && lettresEtChiffres(e_->text()).isEmpty())
            e_->setCursorPosition(0);
        // The event is never swallowed: the field still handles its own click.
        return false;
    }

  private:
    QLineEdit* e_;
};

// The Aide button of a dialog, and F1, open the help at the context `contexte` gives when asked.
QPushButton* boutonAide(QDialog* d, QDialogButtonBox* boutons, std::function<int()> contexte) {
    // The context comes as a function because the beneficiary window's depends on the page shown
    // at the time; the other two dialogs return a constant.
    auto* b = BoutonGere<TBoutonAide>(d);
    boutons->addButton(b, QDialogButtonBox::HelpRole);
    QObject::connect(b, &QPushButton::clicked, d, guarded([contexte] { ShowHelpContext(contexte()); }));
    QObject::connect(new QShortcut(QKeySequence::HelpContents, d), &QShortcut::activated, d,
                     guarded([contexte] { ShowHelpContext(contexte()); }));
    return b;
}

}  // namespace

// The same text goes to the log and to the user. Preparer passes the record's id when it has no
// number to show.
void AvertirBeneficiaireIntrouvable(TdmMain& main, const QString& numero) {
    const QString texte = L("Aucune occurrence n'a été trouvée pour le bénéficiaire [") + numero.trimmed() +
                          QStringLiteral("].");
    main.Log('I', QStringLiteral("LEDR : ") + texte, QStringLiteral("TdmBeneficiaire.RechercheBeneficiaire"));
    MessageDlgQOR(texte, mtWarning, mbOKOnly, 0);
}

// ---------------------------------------------------------------- bank fields

TGroupeBancaire::TGroupeBancaire(QWidget* parent, TdmBeneficiaire& dm) : dm_(dm) {
    // Builds the widgets without placing them: each window lays them out in its own order and
    // connects the mode and IBAN signals itself. The widgets belong to `parent`, not to this
    // group.
    cbModePaiement = new QComboBox(parent);
    BrancherRechercheCombo(cbModePaiement);
    edIban = edit(parent);
    edBic = edit(parent);
    // Eleven characters is the longest form of a BIC; the short form has eight.
    edBic->setMaxLength(11);
    edRib = edit(parent);
    new CurseurEnTete(edIban);
    new CurseurEnTete(edRib);
    edDomiciliation = edit(parent);
    lbRib = new QLabel(QStringLiteral("R.I.B."), parent);
    lbDomiciliation = new QLabel(QStringLiteral("Domiciliation"), parent);
    cbSepa = new QCheckBox(QStringLiteral("S.E.P.A."), parent);
    // The box stays hidden and serves as a state: ActiverCoordonnees and the loading of a record
    // set it, and the checks and saves read it to know whether the account is an IBAN or a RIB.
    cbSepa->setVisible(false);
}

// Reloads the payment modes and selects `modeId`; zero, a negative id or one missing from the list
// leaves nothing selected. Selecting a mode emits the combo's change signal, so ModeChange may run
// during this call and rewrite the bank fields.
void TGroupeBancaire::RemplirModes(int modeId) {
    modes_ = dm_.ListeModePaiement();
    cbModePaiement->clear();
    // Items go in the order of modes_, and the mode accessors use the combo's index directly in
    // modes_. Sorting the combo or inserting a blank item would make them return another mode's id
    // and class.
    for (const auto& m : modes_) cbModePaiement->addItem(m.Texte(), m.id);
    cbModePaiement->setCurrentIndex(-1);
    for (int i = 0; i < static_cast<int>(modes_.size()); ++i)
        if (modeId > 0 && modes_[static_cast<std::size_t>(i)].id == modeId) cbModePaiement->setCurrentIndex(i);
    // Remembers the mode just shown, so that a later signal for that same mode is not taken for a
    // change and does not empty the fields.
    modeMemorise_ = ModeId();
}

// The combo is editable, so its index can still point to an item while the text has been typed
// over. A mode counts as chosen when there is an index and the text is exactly that item's.
bool TGroupeBancaire::ModeSelectionne() const {
    const int i = cbModePaiement->currentIndex();
    return i >= 0 && cbModePaiement->currentText() == cbModePaiement->itemText(i);
}
// Zero means no mode, and is also what gets stored in the record when the field is left blank.
int TGroupeBancaire::ModeId() const {
    return ModeSelectionne() ? modes_[static_cast<std::size_t>(cbModePaiement->currentIndex())].id : 0;
}
QString TGroupeBancaire::ModeLibelle() const {
    return ModeSelectionne() ? modes_[static_cast<std::size_t>(cbModePaiement->currentIndex())].libelle : QString();
}
// Zero without a mode. Callers that must tell "no mode" from a class test ModeSelectionne first.
int TGroupeBancaire::Classement() const {
    return ModeSelectionne()
               ? modes_[static_cast<std::size_t>(cbModePaiement->currentIndex())].classementSurPlace
               : 0;
}
// True for a text that matches no chosen mode. A blank field is not unknown: it means that no mode
// is wanted.
bool TGroupeBancaire::ModeSaisiInconnu() const {
    return !cbModePaiement->currentText().trimmed().isEmpty() && !ModeSelectionne();
}

// The accounts are read without the mask's separators; comparisons, checks and saves work on this
// bare form, not on edRib->text().
QString TGroupeBancaire::Rib() const { return lettresEtChiffres(edRib->text()); }
QString TGroupeBancaire::Iban() const { return lettresEtChiffres(edIban->text()); }
void TGroupeBancaire::SetRib(const QString& rib) { edRib->setText(rib); }
void TGroupeBancaire::SetIban(const QString& iban) { edIban->setText(iban); }

// Both accounts are read bare before the masks change and set again after, so that the new mask
// lays out the letters and digits themselves and not the separators of the old one. The RIB's mask
// depends on the mode and on CodeMetropole, the IBAN's on neither.
void TGroupeBancaire::AppliquerMasques(int modeId) {
    const QString rib = Rib(), iban = Iban();
    const TMasque mr = TdmBeneficiaire::MasqueRib(modeId, CodeMetropole);
    const TMasque mi = TdmBeneficiaire::MasqueIban();
    edRib->setInputMask(mr.masque);
    edIban->setInputMask(mi.masque);
    edRib->setText(rib);
    edIban->setText(iban);
}

// Opens the fields that the mode takes, and empties those it closes, so that an account typed for
// a former mode is not saved with the new one. Callers that must keep a loaded value set it again
// afterwards, as both Preparer methods do.
void TGroupeBancaire::ActiverCoordonnees(bool sepaAnnee) {
    auto griser = [](QLineEdit* e, bool actif) {
        e->setEnabled(actif);
        if (!actif) e->clear();
    };
    // In this layout the IBAN and BIC are open whatever the mode. The domiciliation is emptied but
    // the hidden RIB keeps its text, since it is derived from the IBAN and still compared and
    // saved.
    if (sepaAnnee) {
        for (QWidget* w : std::initializer_list<QWidget*>{edRib, edDomiciliation, lbRib, lbDomiciliation})
            w->setVisible(false);
        edDomiciliation->clear();
        edIban->setEnabled(true);
        edBic->setEnabled(true);
        cbSepa->setChecked(true);
        return;
    }
    for (QWidget* w : std::initializer_list<QWidget*>{edRib, edDomiciliation, lbRib, lbDomiciliation})
        w->setVisible(true);
    // Without a chosen mode `sepa` is false: the RIB and domiciliation open, the IBAN and BIC are
    // emptied. With a mode of class 8 it is the reverse.
    const bool sepa = ModeSelectionne() && sansCoordonnees(Classement());
    griser(edIban, sepa);
    griser(edBic, sepa);
    griser(edRib, !sepa);
    griser(edDomiciliation, !sepa);
    cbSepa->setChecked(sepa);
}

// Ignores a cleared or half-typed mode and the mode already in force, so the fields are reset just
// when the user really moves to another mode.
void TGroupeBancaire::ModeChange(bool sepaAnnee) {
    if (!ModeSelectionne() || ModeId() == modeMemorise_) return;
    modeMemorise_ = ModeId();
    // The domiciliation is set before ActiverCoordonnees, which may empty it again, and the masks
    // come last to lay out what is left. The single blank is no real value: the saves trim it to
    // an empty text.
    edDomiciliation->setText(dm_.ModePaiementTypeCCP(ModeId()) ? ModeLibelle() : QStringLiteral(" "));
    ActiverCoordonnees(sepaAnnee);
    AppliquerMasques(ModeId());
}

// Rebuilds the RIB from the IBAN, replacing what the field held. Class 99 stands in when no mode
// is chosen; the mask is then left as it is, because it depends on the mode.
void TGroupeBancaire::RibDepuisIban() {
    const int classement = ModeSelectionne() ? Classement() : 99;
    edRib->setText(RibDeIban(Iban(), CodeMetropole, classement));
    if (ModeSelectionne()) AppliquerMasques(ModeId());
}

// The index alone is not enough for an editable combo: the edit text is emptied too, otherwise
// ModeSaisiInconnu could still find a text there.
void TGroupeBancaire::Vider() {
    edRib->clear();
    cbModePaiement->setCurrentIndex(-1);
    cbModePaiement->setEditText(QString());
    edDomiciliation->clear();
    edIban->clear();
    edBic->clear();
}

// Checks the IBAN, then the BIC, then the RIB. Refuse means the user must correct something and
// the window stays open. Vide means the bank fields have been emptied and the entry may go on
// without an account; a caller that copied them earlier must blank its copy. Accepte leaves the
// fields as typed.
TResultatBanque ControlerCoordonnees(TGroupeBancaire& b, bool verifierIban, QWidget* focusRib) {
    bool ibanVerifie = false;
    if (verifierIban) {
        if (!b.Iban().isEmpty() && !b.ModeSelectionne()) {
            b.cbModePaiement->setFocus();
            MessageDlgQOR(L("Vous devez renseigner le mode de paiement..."), mtWarning, mbOKOnly, 0);
            return TResultatBanque::Refuse;
        }
        // A blank mode gives mrNo without calling VerifierIBAN. An IBAN without a chosen mode has
        // already been refused, so here a blank mode goes with a blank IBAN.
        const int r = b.cbModePaiement->currentText().trimmed().isEmpty()
                          ? mrNo
                          : VerifierIBAN(b.Classement(), b.Iban(), b.edDomiciliation->text(), false);
        // mrYes sends the user back to the field, 1 means the IBAN passed, and other answers give
        // up the coordinates.
        if (r == mrYes) {
            b.edIban->setFocus();
            return TResultatBanque::Refuse;
        }
        if (r == 1) {
            // With both the IBAN and the mode blank there is nothing to give up: neither branch
            // applies, and the entry goes on to the RIB check.
            ibanVerifie = true;
        } else if (!(b.Iban().isEmpty() && b.cbModePaiement->currentText().trimmed().isEmpty())) {
            b.Vider();
            return TResultatBanque::Vide;
        }
    }
    // The BIC is checked after an IBAN that passed and is not blank. It is not asked for when
    // CodeMetropole is 'T', when the domiciliation is "POUR ORDRE", or for the classes 2, 8 and
    // 99. Trimming and capitals let " pour ordre " match too.
    const QString domi = b.edDomiciliation->text().trimmed().toUpper();
    if (ibanVerifie && CodeMetropole != QLatin1Char('T') && !b.Iban().isEmpty() &&
        domi != QLatin1String("POUR ORDRE") && !sansCoordonnees(b.Classement()) && !ControleBIC(b.edBic->text().trimmed())) {
        b.edBic->setFocus();
        return TResultatBanque::Refuse;
    }
    // Starts at 1, the accepting value: a mode whose IBAN is not French, with no RIB to check,
    // gets through unchanged.
    int r = 1;
    if (!b.ModeSelectionne()) {
        r = VerifierRIB(-1, b.Rib(), b.edDomiciliation->text(), false);
    } else {
        // For these country codes the RIB is contained in the IBAN, so the one checked is derived
        // from it and not read from the field. An IBAN starting with "FR76" is checked this way;
        // one starting with "DE" goes to the next test.
        static const QStringList kFrancais = {"FR", "MQ", "GP", "GF", "RE", "YT"};
        if (kFrancais.contains(b.Iban().left(2)))
            r = VerifierRIB(b.Classement(), RibDeIban(b.Iban(), CodeMetropole, b.Classement()),
                            b.edDomiciliation->text(), false);
        // A RIB typed for a mode that pays on it is checked too, not taken on trust.
        else if (!b.cbSepa->isChecked() && !b.Rib().isEmpty())
            r = VerifierRIB(b.Classement(), b.Rib(), b.edDomiciliation->text(), false);
    }
    // For 'T' the typed RIB is checked in any case, and this result replaces the one found above.
    if (CodeMetropole == QLatin1Char('T') && !sansCoordonnees(b.Classement()))
        r = VerifierRIB(b.Classement(), b.Rib(), b.edDomiciliation->text(), false);
    if (r == mrYes) {
        // The payee window passes the field to return to; the beneficiary window passes null and
        // the focus stays where it is.
        if (focusRib) focusRib->setFocus();
        return TResultatBanque::Refuse;
    }
    if (r == mrNo || r == mrCancel) {
        b.Vider();
        return TResultatBanque::Vide;
    }
    return TResultatBanque::Accepte;
}

// ---------------------------------------------------------------- same-account dialog

TfrmBeneficiairesDeMemeRib::TfrmBeneficiairesDeMemeRib(const QString& genre, const QString& compte,
                                                       const QStringList& lignes, QWidget* parent)
    : QDialog(parent) {
    // The dialog serves both windows: "D" gives the payees' title, any other value the
    // beneficiaries'.
    setWindowTitle(genre == QLatin1String("D") ? L("Destinataires de même n° de compte")
                                                : L("Bénéficiaires de même n° de compte"));
    auto* lay = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    edRib = new QLineEdit(compte, this);
    edRib->setReadOnly(true);
    MontrerDuDebut(edRib);
    form->addRow(L("N° de compte"), edRib);
    lay->addLayout(form);
    grille = new QTableWidget(static_cast<int>(lignes.size()), 2, this);
    grille->setHorizontalHeaderLabels({QStringLiteral("Raison sociale"), QStringLiteral("Ville")});
    grille->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int i = 0; i < lignes.size(); ++i) {
        const QString l = lignes[i];
        // Each line reads "name (town)" and is cut at the last " (", so a name with its own
        // brackets stays whole. For "ABC (PARIS)", 11 characters, p is 3: the name is the first 3
        // characters, and the town the 11 - 3 - 3 = 5 from position 5, "PARIS". A line without
        // this ending goes entirely into the first column.
        const int p = static_cast<int>(l.lastIndexOf(QStringLiteral(" (")));
        const bool ville = p > 0 && l.endsWith(QLatin1Char(')'));
        grille->setItem(i, 0, new QTableWidgetItem(ville ? l.left(p) : l));
        grille->setItem(i, 1, new QTableWidgetItem(ville ? l.mid(p + 2, l.size() - p - 3) : QString()));
    }
    grille->horizontalHeader()->setStretchLastSection(true);
    lay->addWidget(grille);
    auto* boutons = new QDialogButtonBox(this);
    btIgnorer = boutons->addButton(QStringLiteral("Ignorer"), QDialogButtonBox::AcceptRole);
    btAnnuler = boutons->addButton(QStringLiteral("Annuler"), QDialogButtonBox::RejectRole);
    btAide = boutonAide(this, boutons, [] { return kAide; });
    // The buttons close with mrIgnore and mrCancel instead of Qt's accepted and rejected codes;
    // the callers compare the result with mrCancel.
    connect(btIgnorer, &QPushButton::clicked, this, [this] { done(mrIgnore); });
    connect(btAnnuler, &QPushButton::clicked, this, [this] { done(mrCancel); });
    lay->addWidget(boutons);
}

namespace {

// The default of demanderMemeCompte in both windows, which keep it in a replaceable member so that
// the question can be answered without opening a dialog.
int montrerMemeCompte(QWidget* parent, const QString& genre, const QString& compte, const QStringList& lignes) {
    TfrmBeneficiairesDeMemeRib d(genre, compte, lignes, parent);
    return d.exec();
}

QString compteAffiche(const QString& rib, const QString& iban, bool sepa, int modeId) {
    if (ModeSEPA && sepa) return FormaterIBAN(iban);
    // Laid out as its field's mask lays it: French groups, or the free form abroad and for mode 99.
    return TdmBeneficiaire::FormaterRibSelonMode(rib, modeId, CodeMetropole);
}

}  // namespace

// ---------------------------------------------------------------- payee window

TfrmDetailDestinataire::TfrmDetailDestinataire(TdmMain& main, TdmBeneficiaire& dm, QWidget* parent)
    : QDialog(parent), main_(main), dm_(dm) {
    auto* form = new QFormLayout(this);
    cbRaison = new QComboBox(this);
    BrancherRechercheCombo(cbRaison, CasseRecherche::Capitales);
    cbRaison->setMaxVisibleItems(10);
    // A fixed limit, where the town and domiciliation take theirs from the database columns.
    cbRaison->lineEdit()->setMaxLength(30);
    edVille = edit(this);
    banque = std::make_unique<TGroupeBancaire>(this, dm);
    borner(main_, edVille, "DESTINATAIRES_PAIEMENTS", "VILLE");
    borner(main_, banque->edDomiciliation, "DESTINATAIRES_PAIEMENTS", "DOMICILIATION");
    form->addRow(QStringLiteral("Raison sociale"), cbRaison);
    form->addRow(QStringLiteral("Ville"), edVille);
    form->addRow(QStringLiteral("Mode de paiement"), banque->cbModePaiement);
    form->addRow(QStringLiteral("I.B.A.N."), banque->edIban);
    form->addRow(QStringLiteral("B.I.C."), banque->edBic);
    form->addRow(banque->lbRib, banque->edRib);
    form->addRow(banque->lbDomiciliation, banque->edDomiciliation);
    form->addRow(banque->cbSepa);
    auto* boutons = new QDialogButtonBox(this);
    btOK = boutons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    btAnnuler = boutons->addButton(QStringLiteral("Annuler"), QDialogButtonBox::RejectRole);
    // The window closes on OK when Valider has accepted and written the payee; after a refusal it
    // stays open with what was typed.
    connect(btOK, &QPushButton::clicked, this, [this] {
        if (Valider()) accept();
    });
    connect(btAnnuler, &QPushButton::clicked, this, &QDialog::reject);
    btAide = boutonAide(this, boutons, [] { return kAide; });
    form->addRow(boutons);
    connect(banque->cbModePaiement, &QComboBox::currentIndexChanged, this, [this] { banque->ModeChange(ModeSEPA); });
    // The RIB follows the IBAN when the user leaves the field. With the SEPA box off, the RIB is
    // typed by hand and must not be overwritten.
    connect(banque->edIban, &QLineEdit::editingFinished, this, [this] {
        if (banque->cbSepa->isChecked()) banque->RibDepuisIban();
    });
    demanderMemeCompte = [this](const QString& compte, const QStringList& lignes) {
        return montrerMemeCompte(this, QStringLiteral("D"), compte, lignes);
    };
}

// Mode 0 adds, 1 changes. The window keeps pointers to the payee and beneficiary, so both must
// outlive it. `index` is the payee's place in the beneficiary's list, deleted lines included, or
// -1 for a new one.
void TfrmDetailDestinataire::Preparer(int mode, TDestinataire& destinataire, const TBeneficiaire& beneficiaire,
                                      int index) {
    dest_ = &destinataire;
    benef_ = &beneficiaire;
    index_ = index;
    setWindowTitle(mode == 0 ? L("Ajout d'un destinataire") : L("Modification d'un destinataire "));
    cbRaison->clear();
    cbRaison->addItems(dm_.ListeRaisonSociale());
    // The name may be missing from the suggestions; it is then shown as free text. The edit text
    // is set after the index, because index -1 clears it.
    const int i = cbRaison->findText(destinataire.raison_sociale());
    cbRaison->setCurrentIndex(i);
    if (i < 0) cbRaison->setEditText(destinataire.raison_sociale());
    // The modes come before the other bank fields: selecting one can run ModeChange, which
    // rewrites the domiciliation and empties closed fields. Loaded earlier, the payee's values
    // could be lost.
    banque->RemplirModes(destinataire.mode_paiement_id());
    if (mode == 1) {
        edVille->setText(destinataire.ville());
        banque->edDomiciliation->setText(destinataire.domiciliation());
        banque->edIban->setText(destinataire.iban());
        banque->edBic->setText(destinataire.bic());
        banque->edRib->setText(destinataire.rib());
    }
    banque->AppliquerMasques(destinataire.mode_paiement_id());
    banque->ActiverCoordonnees(ModeSEPA);
    if (mode == 1) {
        // The layout empties the fields a mode does not take; the payee's SEPA choice is its own.
        banque->edIban->setText(destinataire.iban());
        banque->edBic->setText(destinataire.bic());
        if (!banque->cbSepa->isChecked() && destinataire.SEPA()) banque->cbSepa->setChecked(true);
    }
    // The name of a payee already used in a payment is locked; its town and bank details can still
    // be changed.
    cbRaison->setEnabled(!(mode == 1 && dm_.ExisteEnPaiement(destinataire.destinataire_paiement_id(), "D")));
}

// Runs all the checks on the fields and writes into the payee at the very end, so a refusal leaves
// it as it was. Each refusal puts the focus on the field to correct before showing its message.
bool TfrmDetailDestinataire::Valider() {
    const QString nom = cbRaison->currentText().trimmed();
    auto message = [this](int n, QWidget* focus) {
        if (focus) focus->setFocus();
        main_.GetMessage(n);
        return false;
    };
    if (nom.isEmpty()) return message(100, cbRaison);
    if (nom == benef_->raison_sociale().trimmed()) return message(103, cbRaison);
    if (nom == QLatin1String("DIVERS CREANCIERS")) return message(104, cbRaison);
    const auto& liste = benef_->Destinataires();
    for (int i = 0; i < liste.Count(); ++i)
        if (i != index_ && liste.GetDestinataire(i).raison_sociale().trimmed() == nom) return message(105, cbRaison);
    auto& b = *banque;
    if (b.ModeSaisiInconnu()) return message(98, b.cbModePaiement);
    // Zero for a payee not yet saved, which no payment can use; the payment lookups are then
    // spared.
    const std::int64_t id = dest_->destinataire_paiement_id();
    const bool sepa = b.cbSepa->isChecked();
    if (!sepa) {
        if (!b.Rib().isEmpty() && !b.ModeSelectionne()) return message(97, b.cbModePaiement);
        if (!b.ModeSelectionne() && id != 0 && dm_.ExisteEnPaiement(id, "D")) return message(111, b.edRib);
    }
    // The beneficiary's own IBAN brings a warning that OK overrides. The same RIB, tested below
    // when the box is off, is refused outright.
    if (sepa && !b.Iban().isEmpty() && b.Iban() == benef_->iban()) {
        if (MessageDlgQOR(L("L'I.B.A.N. du destinataire doit être différent de l'I.B.A.N. de son bénéficiaire."),
                          mtWarning, TMsgDlgButtons{mbOK, mbCancel}, 0) != mrOk) {
            b.edIban->setFocus();
            return false;
        }
    }
    if (!sepa && !b.Rib().isEmpty() && !benef_->rib().trimmed().isEmpty() && b.Rib() == benef_->rib().trimmed())
        return message(106, b.edRib);
    // On Vide the method goes on: the fields are now blank, so the same-account question is
    // skipped and blank details are written to the payee. The RIB receives the focus unless its
    // mode closes it, since a disabled field cannot take it.
    const auto r = ControlerCoordonnees(b, sepa, b.edRib->isEnabled() ? b.edRib : b.edIban);
    if (r == TResultatBanque::Refuse) return false;
    if (!b.Rib().isEmpty() || !b.Iban().isEmpty()) {
        const QString compte = sepa ? b.Iban() : b.Rib();
        const QString genre = sepa ? QStringLiteral("I.B.A.N.") : QStringLiteral("R.I.B.");
        // Asks after the checks, so the user is not questioned about an account that would be
        // refused anyway. Cancel returns to the window; going on allows the shared account.
        const QStringList autres = dm_.DestinatairesDeMemeRib(id, benef_->beneficiaire_paiement_id(), compte, genre);
        if (!autres.isEmpty() && demanderMemeCompte(compteAffiche(b.Rib(), b.Iban(), sepa, b.ModeId()), autres) == mrCancel)
            return false;
    }
    // Repeated here because ControlerCoordonnees may just have emptied the mode. A payee used in a
    // payment must not lose it.
    if (b.cbModePaiement->currentText().trimmed().isEmpty() && id != 0 && dm_.ExisteEnPaiement(id, "D")) {
        b.cbModePaiement->setFocus();
        MessageDlgQOR(L("Le mode de paiement doit être renseigné, car le destinataire est utilisé en paiement. "),
                      mtWarning, mbOKOnly, 0);
        return false;
    }
    // From here nothing can refuse. The mode's label is stored with its id so that the two stay in
    // step.
    dest_->Setmode_paiement_id(b.ModeId());
    dest_->Setlibelle(b.ModeLibelle());
    dest_->Setraison_sociale(nom);
    dest_->Setville(edVille->text().trimmed());
    dest_->Setrib(b.Rib());
    dest_->Setdomiciliation(b.edDomiciliation->text().trimmed());
    dest_->SetSEPA(b.cbSepa->isChecked());
    dest_->Setiban(b.Iban());
    dest_->Setbic(b.edBic->text().trimmed());
    return true;
}

// ---------------------------------------------------------------- beneficiary window

TfrmDetailBeneficiaire::TfrmDetailBeneficiaire(TdmMain& main, TdmBeneficiaire& dm, const QStringList& etablissements,
                                               QWidget* parent)
    : QDialog(parent), main_(main), dm_(dm) {
    auto* lay = new QVBoxLayout(this);
    auto* haut = new QFormLayout;
    cbEtablissement = new QComboBox(this);
    BrancherRechercheCombo(cbEtablissement);
    cbEtablissement->addItems(etablissements);
    edNoBeneficiaire = new QLineEdit(this);
    edNoBeneficiaire->setEnabled(false);
    edRaison = edit(this);
    haut->addRow(L("Etablissement"), cbEtablissement);
    haut->addRow(L("N°"), edNoBeneficiaire);
    haut->addRow(QStringLiteral("Raison sociale"), edRaison);
    lay->addLayout(haut);
    pcDetailBenef = new QTabWidget(this);
    auto* general = new QWidget(pcDetailBenef);
    auto* fg = new QFormLayout(general);
    edAdresse1 = edit(general);
    edAdresse2 = edit(general);
    edCodePostal = edit(general);
    edVille = edit(general);
    banque = std::make_unique<TGroupeBancaire>(general, dm);
    // The lengths come from BENEFICIAIRES_PAIEMENTS here and from DESTINATAIRES_PAIEMENTS in the
    // payee window: the two tables have their own columns of the same name.
    borner(main_, edRaison, "BENEFICIAIRES_PAIEMENTS", "RAISON_SOCIALE");
    borner(main_, edAdresse1, "BENEFICIAIRES_PAIEMENTS", "ADRESSE1");
    borner(main_, edAdresse2, "BENEFICIAIRES_PAIEMENTS", "ADRESSE2");
    borner(main_, edCodePostal, "BENEFICIAIRES_PAIEMENTS", "CODE_POSTAL");
    borner(main_, edVille, "BENEFICIAIRES_PAIEMENTS", "VILLE");
    borner(main_, banque->edDomiciliation, "BENEFICIAIRES_PAIEMENTS", "DOMICILIATION");
    fg->addRow(QStringLiteral("Adresse"), edAdresse1);
    fg->addRow(QString(), edAdresse2);
    fg->addRow(QStringLiteral("Code postal"), edCodePostal);
    fg->addRow(QStringLiteral("Ville"), edVille);
    fg->addRow(banque->cbSepa);
    fg->addRow(QStringLiteral("Mode de paiement"), banque->cbModePaiement);
    fg->addRow(QStringLiteral("I.B.A.N."), banque->edIban);
    fg->addRow(QStringLiteral("B.I.C."), banque->edBic);
    fg->addRow(banque->lbRib, banque->edRib);
    fg->addRow(banque->lbDomiciliation, banque->edDomiciliation);
    pcDetailBenef->addTab(general, L("Général"));
    sgDestinataires = new QTableWidget(1, 2, pcDetailBenef);
    sgDestinataires->setHorizontalHeaderLabels({QStringLiteral("Raison sociale"), QStringLiteral("Ville")});
    sgDestinataires->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgDestinataires->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Qt builds the pop-up menu from the actions attached to the grid, so an action disabled by
    // ActiverActions is greyed there too.
    sgDestinataires->setContextMenuPolicy(Qt::ActionsContextMenu);
    ActionAjouter = new QAction(QStringLiteral("&Ajouter..."), sgDestinataires);
    // An action's shortcut works in the whole window by default. Left enabled, Insert and Delete
    // would be taken from the text fields; eventFilter therefore disables the actions when the
    // grid loses the focus.
    ActionAjouter->setShortcut(Qt::Key_Insert);
    ActionModifier = new QAction(QStringLiteral("&Modifier..."), sgDestinataires);
    ActionSupprimer = new QAction(QStringLiteral("&Supprimer..."), sgDestinataires);
    ActionSupprimer->setShortcut(Qt::Key_Delete);
    sgDestinataires->addActions({ActionAjouter, ActionModifier, ActionSupprimer});
    connect(ActionAjouter, &QAction::triggered, this, [this] { Ajouter(); });
    connect(ActionModifier, &QAction::triggered, this, [this] { ModifierDestinataire(sgDestinataires->currentRow()); });
    connect(ActionSupprimer, &QAction::triggered, this,
            [this] { SupprimerDestinataire(sgDestinataires->currentRow()); });
    // A double click does not pass through the action, so it asks the action's state itself. This
    // keeps it without effect in view mode and on the blank row.
    connect(sgDestinataires, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        if (ActionModifier->isEnabled()) ModifierDestinataire(row);
    });
    connect(sgDestinataires, &QTableWidget::currentCellChanged, this, [this] { ActiverActions(); });
    sgDestinataires->installEventFilter(this);
    pcDetailBenef->addTab(sgDestinataires, QStringLiteral("Destinataires"));
    auto* ca = new QWidget(pcDetailBenef);
    auto* fc = new QFormLayout(ca);
    for (QLineEdit** e : {&edCAGlobal, &edCAAvecOrdo, &edCACptes443, &edCAAutresCptes}) {
        *e = new QLineEdit(ca);
        (*e)->setReadOnly(true);
        (*e)->setAlignment(Qt::AlignRight);
    }
    fc->addRow(QStringLiteral("Global"), edCAGlobal);
    fc->addRow(QStringLiteral("Avec Ordonnancement"), edCAAvecOrdo);
    fc->addRow(QStringLiteral("Sans Ordonnancement - Comptes 443"), edCACptes443);
    fc->addRow(QStringLiteral("- Autres comptes"), edCAAutresCptes);
    pcDetailBenef->addTab(ca, QStringLiteral("Chiffre d'Affaires"));
    // The page can be looked at; its amounts are computed, never typed.
    ca->setEnabled(false);
    lay->addWidget(pcDetailBenef);
    auto* boutons = new QDialogButtonBox(this);
    btOK = boutons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    btAnnuler = boutons->addButton(QStringLiteral("Annuler"), QDialogButtonBox::RejectRole);
    btFermer = boutons->addButton(QStringLiteral("Fermer"), QDialogButtonBox::RejectRole);
    // Valider also saves, so an accepted window means that the record has been written.
    connect(btOK, &QPushButton::clicked, this, [this] {
        if (Valider()) accept();
    });
    connect(btAnnuler, &QPushButton::clicked, this, &QDialog::reject);
    connect(btFermer, &QPushButton::clicked, this, &QDialog::reject);
    btAide = boutonAide(this, boutons, [this] { return HelpContext(); });
    lay->addWidget(boutons);
    connect(banque->cbModePaiement, &QComboBox::currentIndexChanged, this, [this] { banque->ModeChange(ModeSEPA); });
    // Unlike the payee window, the RIB is derived here when ModeSEPA is on as well as the box.
    connect(banque->edIban, &QLineEdit::editingFinished, this, [this] {
        if (ModeSEPA && banque->cbSepa->isChecked()) banque->RibDepuisIban();
    });
    // Opens the payee window on the payee passed by reference, which it fills on OK. Ajouter and
    // ModifierDestinataire use the payee only if this returns true.
    editerDestinataire = [this](int mode, TDestinataire& d, const TBeneficiaire& b, int index) {
        TfrmDetailDestinataire w(main_, dm_, this);
        w.Preparer(mode, d, b, index);
        return w.exec() == QDialog::Accepted;
    };
    demanderMemeCompte = [this](const QString& compte, const QStringList& lignes) {
        return montrerMemeCompte(this, QStringLiteral("B"), compte, lignes);
    };
}

TfrmDetailBeneficiaire::~TfrmDetailBeneficiaire() = default;

// One help page per tab: 511 for the first, 512 for the payees, 513 for the turnover. The tabs'
// order must follow the help's numbering; the floor at 0 covers Qt's -1 for no current page.
int TfrmDetailBeneficiaire::HelpContext() const { return 511 + std::max(0, pcDetailBenef->currentIndex()); }

// Sets the three actions from the mode and the current row. The blank row of an empty list has no
// item, so its name is empty and it can be neither changed nor deleted. "DIVERS CREANCIERS" can be
// deleted but not changed.
void TfrmDetailBeneficiaire::ActiverActions() {
    const bool vue = mode_ == 2;
    const int row = sgDestinataires->currentRow();
    const QString nom = row >= 0 && sgDestinataires->item(row, 0) ? sgDestinataires->item(row, 0)->text() : QString();
    ActionAjouter->setEnabled(!vue);
    ActionModifier->setEnabled(!vue && !nom.isEmpty() && nom != QLatin1String("DIVERS CREANCIERS"));
    ActionSupprimer->setEnabled(!vue && !nom.isEmpty());
}

// The payees' actions (Insert and Delete among them) act only while the grid has the focus; its own
// pop-up menu keeps them.
bool TfrmDetailBeneficiaire::eventFilter(QObject* o, QEvent* e) {
    if (o == sgDestinataires) {
        // The state is worked out again on each entry into the grid, since the row or the list may
        // have changed while the actions were off.
        if (e->type() == QEvent::FocusIn) ActiverActions();
        if (e->type() == QEvent::FocusOut && static_cast<QFocusEvent*>(e)->reason() != Qt::PopupFocusReason)
            for (QAction* a : {ActionAjouter, ActionModifier, ActionSupprimer}) a->setEnabled(false);
    }
    return QDialog::eventFilter(o, e);
}

// Loads the window: mode 0 creates, 1 changes, 2 views. Returns false when the record no longer
// exists; benef_ is then null and the window must not be shown or read.
bool TfrmDetailBeneficiaire::Preparer(int mode, std::int64_t id, const QString& nomInitial,
                                      const QString& etablissement, const QString& numero) {
    mode_ = mode;
    etabRetour_ = etablissement;
    setWindowTitle(mode == 0 ? L("Création d'un bénéficiaire")
                             : mode == 1 ? L("Modification d'un bénéficiaire") : L("Visualisation d'un bénéficiaire"));
    pcDetailBenef->setCurrentIndex(0);
    if (mode == 0) {
        benef_ = std::make_unique<TBeneficiaire>();
        edRaison->setText(nomInitial);
    } else {
        // empreinte_ is filled along with the record and handed back to the save in Valider, so it
        // must stay that of this reading.
        benef_ = dm_.RechercheBeneficiaire(id, &empreinte_);
        if (!benef_) {
            // Deleted meanwhile on another workstation.
            AvertirBeneficiaireIntrouvable(main_, numero.trimmed().isEmpty() ? QString::number(id) : numero);
            main_.GetMessage(94);
            return false;
        }
        // The payees of "00000A" are dropped from the record in memory and the grid stays blank.
        // The database is not touched, as this beneficiary is only viewed.
        if (benef_->numero() == QLatin1String("00000A")) benef_->Destinataires().Clear();
        edNoBeneficiaire->setText(benef_->numero());
        edRaison->setText(benef_->raison_sociale());
        edAdresse1->setText(benef_->adresse1());
        edAdresse2->setText(benef_->adresse2());
        edCodePostal->setText(benef_->code_postal());
        edVille->setText(benef_->ville());
        banque->edDomiciliation->setText(benef_->domiciliation());
        banque->edRib->setText(benef_->rib());
        banque->cbSepa->setChecked(benef_->SEPA());
        banque->edIban->setText(benef_->iban());
        banque->edBic->setText(benef_->bic());
        // The name and establishment as loaded are kept apart: Modifier overwrites the name in
        // benef_, and the save needs the former values.
        raisonChargee_ = benef_->raison_sociale();
        etabCharge_ = benef_->etablissement_id();
    }
    RemplirGrille();
    banque->RemplirModes(mode == 0 ? 0 : benef_->mode_paiement_id());
    if (banque->ModeSelectionne())
        banque->AppliquerMasques(banque->ModeId());
    else {
        // Without a mode the masks are put just on fields that hold an account; a blank one stays
        // unmasked until a mode is chosen.
        if (!banque->edIban->text().isEmpty()) banque->edIban->setInputMask(TdmBeneficiaire::MasqueIban().masque);
        if (!banque->edRib->text().isEmpty())
            banque->edRib->setInputMask(TdmBeneficiaire::MasqueRib(-1, CodeMetropole).masque);
    }
    SelectionnerCodeCombo(cbEtablissement, QString());
    cbEtablissement->setCurrentIndex(-1);
    // A creation proposes the establishment passed in, while an existing record shows its own.
    const QString etab = mode == 0 ? etablissement : benef_->etablissement_id();
    // The separator is part of the comparison so that a code is matched whole: "00" does not
    // select "001 - ...". A code missing from the list leaves the combo unselected.
    for (int i = 0; i < cbEtablissement->count(); ++i)
        if (!etab.isEmpty() && cbEtablissement->itemText(i).startsWith(etab + QStringLiteral(" - ")))
            cbEtablissement->setCurrentIndex(i);
    if (mode == 0) {
        for (QLineEdit* e : {edCAGlobal, edCAAvecOrdo, edCACptes443, edCAAutresCptes})
            e->setText(MontantToStr(Currency()));
    } else {
        const auto ca = dm_.ChiffreAffaires(benef_->beneficiaire_paiement_id(), benef_->etablissement_id());
        edCAAvecOrdo->setText(MontantToStr(ca.avecOrdonnateur));
        edCACptes443->setText(MontantToStr(ca.sansOrdonnateur443));
        edCAAutresCptes->setText(MontantToStr(ca.sansOrdonnateurAutres));
        edCAGlobal->setText(MontantToStr(ca.Global()));
    }
    // Saved before ActiverCoordonnees, which without a chosen mode unchecks the box and empties
    // the IBAN and BIC.
    const bool sepaBox = banque->cbSepa->isChecked();
    const QString iban = banque->edIban->text(), bic = banque->edBic->text();
    banque->ActiverCoordonnees(ModeSEPA);
    // A beneficiary stored with its IBAN keeps showing it until its mode says otherwise.
    if (!ModeSEPA && sepaBox && !banque->ModeSelectionne()) {
        banque->edIban->setText(iban);
        banque->edBic->setText(bic);
    }
    btOK->setVisible(mode != 2);
    btAnnuler->setVisible(mode != 2);
    btFermer->setVisible(mode == 2);
    // The establishment is chosen at creation and fixed afterwards; Modifier does not write it.
    cbEtablissement->setEnabled(mode == 0);
    // Only the general page is disabled for a view; the payees' grid can still be looked through,
    // and ActiverActions keeps its actions off.
    pcDetailBenef->widget(0)->setEnabled(mode != 2);
    // In a change the name is open for beneficiaries of origin "C", the value Creer gives, as long
    // as no payment uses them. Modifier reads this enabled state to know whether to check the
    // name.
    edRaison->setEnabled(mode == 0 || (mode == 1 && benef_->origine() == QLatin1String("C") &&
                                       !dm_.ExisteEnPaiement(benef_->beneficiaire_paiement_id(), "B")));
    // The first page is shown and the grid has no focus yet; the actions come on when the focus
    // enters it.
    for (QAction* a : {ActionAjouter, ActionModifier, ActionSupprimer}) a->setEnabled(false);
    return true;
}

// Returns 0 with `id` and `etablissement` untouched when the record is not found. Otherwise both
// are written back whatever the user answered, so the caller must look at the result before using
// them.
int TfrmDetailBeneficiaire::ShowCreateModal(TdmMain& main, TdmBeneficiaire& dm, const QStringList& etablissements,
                                            int mode, std::int64_t& id, const QString& nomInitial,
                                            QString& etablissement, const QString& numero) {
    TfrmDetailBeneficiaire w(main, dm, etablissements);
    if (!w.Preparer(mode, id, nomInitial, etablissement, numero)) return 0;
    const int r = w.exec();
    etablissement = w.EtablissementRetour();
    id = w.Beneficiaire().beneficiaire_paiement_id();
    return r;
}

// Item "001 - Nom" gives "001". A typed text that differs from the selected item gives an empty
// code, which Creer refuses.
QString TfrmDetailBeneficiaire::CodeEtablissement() const {
    const int i = cbEtablissement->currentIndex();
    if (i < 0 || cbEtablissement->currentText() != cbEtablissement->itemText(i)) return QString();
    return cbEtablissement->itemText(i).section(QStringLiteral(" - "), 0, 0).trimmed();
}

// Turns a grid row into an index of the payees' list, which still holds the deleted ones. With
// three payees, the first deleted, row 0 gives 1, row 1 gives 2 and row 2 gives -1. A negative row
// and the blank row of an empty list give -1 as well.
int TfrmDetailBeneficiaire::IndexDeLigne(int ligne) const {
    const auto& liste = benef_->Destinataires();
    int n = -1;
    for (int i = 0; i < liste.Count(); ++i)
        if (liste.GetDestinataire(i).Etat() != isDeleted && ++n == ligne) return i;
    return -1;
}

// Shows the payees in the list's order, deleted ones left out. IndexDeLigne counts the same way; a
// sort or another filter here would make the actions fall on the wrong payee.
void TfrmDetailBeneficiaire::RemplirGrille() {
    sgDestinataires->setRowCount(0);
    const auto& liste = benef_->Destinataires();
    int n = 0;
    if (mode_ != 0 || liste.Count() > 0)
        for (int i = 0; i < liste.Count(); ++i) {
            const auto& d = liste.GetDestinataire(i);
            if (d.Etat() == isDeleted) continue;
            sgDestinataires->insertRow(n);
            sgDestinataires->setItem(n, 0, new QTableWidgetItem(d.raison_sociale()));
            sgDestinataires->setItem(n, 1, new QTableWidgetItem(d.ville()));
            ++n;
        }
    // An empty list still shows one row, without items, which the actions see as no payee.
    if (n == 0) sgDestinataires->setRowCount(1);
}

// The new payee stays outside the list while it is typed: Cancel leaves nothing to undo, and the
// duplicate-name check does not meet the payee itself.
void TfrmDetailBeneficiaire::Ajouter() {
    TDestinataire d;
    if (!editerDestinataire(0, d, *benef_, -1)) return;
    // Added as isNew, which SupprimerDestinataire relies on to skip the payment lookup.
    auto& n = dynamic_cast<TDestinataire&>(benef_->Destinataires().AddEtat(isNew));
    n.Setdomiciliation(d.domiciliation());
    n.Setmode_paiement_id(d.mode_paiement_id());
    n.Setlibelle(d.libelle());
    n.Setraison_sociale(d.raison_sociale());
    n.Setrib(d.rib());
    n.Setville(d.ville());
    n.SetSEPA(d.SEPA());
    n.Setiban(d.iban());
    n.Setbic(d.bic());
    RemplirGrille();
}

// Edits a copy and carries it back on OK, so Cancel leaves the original intact. A field added to
// the payee must be copied in both directions here, and in Ajouter too.
void TfrmDetailBeneficiaire::ModifierDestinataire(int ligne) {
    const int i = IndexDeLigne(ligne);
    if (i < 0) return;
    auto& o = benef_->Destinataires().GetDestinataire(i);
    TDestinataire d;
    // The id goes into the copy because the payee window needs it for its payment lookups and to
    // search for others with the same account. It does not change, so it is not copied back.
    d.Setdestinataire_paiement_id(o.destinataire_paiement_id());
    d.Setdomiciliation(o.domiciliation());
    d.Setmode_paiement_id(o.mode_paiement_id());
    d.Setlibelle(o.libelle());
    d.Setraison_sociale(o.raison_sociale());
    d.Setrib(o.rib());
    d.Setville(o.ville());
    d.SetSEPA(o.SEPA());
    d.Setiban(o.iban());
    d.Setbic(o.bic());
    if (!editerDestinataire(1, d, *benef_, i)) return;
    o.Setdomiciliation(d.domiciliation());
    o.Setmode_paiement_id(d.mode_paiement_id());
    o.Setlibelle(d.libelle());
    o.Setraison_sociale(d.raison_sociale());
    o.Setrib(d.rib());
    o.Setville(d.ville());
    o.SetSEPA(d.SEPA());
    o.Setiban(d.iban());
    o.Setbic(d.bic());
    RemplirGrille();
}

void TfrmDetailBeneficiaire::SupprimerDestinataire(int ligne) {
    const int i = IndexDeLigne(ligne);
    if (i < 0) return;
    if (main_.GetMessage(73) != mrYes) return;
    auto& d = benef_->Destinataires().GetDestinataire(i);
    // A payee added in this session has never been saved, so no payment can refer to it. Any other
    // one is refused while a payment uses it.
    if (d.Etat() != isNew && dm_.ExisteEnPaiement(d.destinataire_paiement_id(), "D")) {
        main_.GetMessage(102);
        return;
    }
    benef_->Destinataires().Supprimer(i);
    RemplirGrille();
}

// Fills and checks benef_ through Creer or Modifier, then saves it. Every false return keeps the
// window open, with the typed fields in place for another try.
bool TfrmDetailBeneficiaire::Valider() {
    btOK->setFocus();
    // The field left last runs its leaving handler (the RIB taken from the IBAN) before the checks.
    if (ModeSEPA && banque->cbSepa->isChecked()) banque->RibDepuisIban();
    // The checks read what the other workstations committed; the save re-reads under its locks.
    main_.RafraichirInstantane();
    // Any outcome but Fait stops here, the message having been shown by the step that refused. The
    // catch covers the checks and their queries, not the save below.
    try {
        if ((mode_ == 0 ? Creer() : Modifier()) != Etape::Fait) return false;
    } catch (const std::exception& ex) {
        main_.GetMessage(249);
        main_.Log('W', L("LEDR : Erreur lors de la mise à jour du bénéficiaire  [%1]").arg(QString::fromUtf8(ex.what())),
                  QStringLiteral("TfrmDetailBeneficiaire.btOKClick"));
        return false;
    }
    // The save receives what was true at loading: the creation flag, the former establishment and
    // name, and the record's imprint.
    const TIssueEcriture r = dm_.EnregistrerBeneficiaire(*benef_, {mode_ == 0, etabCharge_, raisonChargee_, &empreinte_});
    if (!r.Ecrit()) {
        // A failed save may carry two messages; the first is shown when it is not zero.
        if (r.avant) main_.GetMessage(r.avant);
        main_.GetMessage(r.message);
        return false;
    }
    // The caller gets back the establishment really chosen; after a change or a cancel it gets the
    // one it passed in.
    if (mode_ == 0) etabRetour_ = benef_->etablissement_id();
    return true;
}

// The bank checks common to creation and change. Refus and Reste both keep the window open, and
// Valider does not tell them apart. It must run after the fields are copied to benef_, because it
// blanks some of them there.
TfrmDetailBeneficiaire::Etape TfrmDetailBeneficiaire::ControlesBancaires() {
    auto& b = *banque;
    if (b.ModeSaisiInconnu()) {
        // The mode is on the first page: it is shown first, or the focus would go to a field the
        // user cannot see.
        pcDetailBenef->setCurrentIndex(0);
        b.cbModePaiement->setFocus();
        main_.GetMessage(98);
        return Etape::Refus;
    }
    if ((!b.Rib().isEmpty() || !b.Iban().isEmpty()) && !b.ModeSelectionne()) {
        pcDetailBenef->setCurrentIndex(0);
        b.cbModePaiement->setFocus();
        main_.GetMessage(97);
        return Etape::Refus;
    }
    // In a creation the box counts only when ModeSEPA is on; in a change it is enough by itself,
    // so a record stored with its IBAN still has it checked.
    const bool verifierIban = mode_ == 0 ? ModeSEPA && b.cbSepa->isChecked() : b.cbSepa->isChecked();
    const auto r = ControlerCoordonnees(b, verifierIban, nullptr);
    if (r == TResultatBanque::Refuse) return Etape::Reste;
    // The coordinates were copied to benef_ before the check emptied the fields. Without this
    // blanking, the account just given up would still be saved.
    if (r == TResultatBanque::Vide) {
        benef_->Setrib(QString());
        benef_->Setmode_paiement_id(0);
        benef_->Setdomiciliation(QString());
        benef_->Setiban(QString());
        benef_->Setbic(QString());
    }
    return Etape::Fait;
}

// Other beneficiaries of the establishment holding the account: Cancel refuses.
bool TfrmDetailBeneficiaire::MemeCompte(std::int64_t id) {
    auto& b = *banque;
    // With no account there is nothing to share; searching on an empty one is avoided.
    if (b.Rib().isEmpty() && b.Iban().isEmpty()) return true;
    // The account compared and its kind are chosen together: the IBAN when ModeSEPA or the box is
    // on, the RIB otherwise.
    const bool iban = ModeSEPA || b.cbSepa->isChecked();
    const QStringList autres =
        dm_.BeneficiairesDeMemeRib(id, benef_->etablissement_id(), iban ? b.Iban() : b.Rib(),
                                   iban ? QStringLiteral("I.B.A.N.") : QStringLiteral("R.I.B."));
    if (autres.isEmpty()) return true;
    return demanderMemeCompte(compteAffiche(b.Rib(), b.Iban(), b.cbSepa->isChecked(), b.ModeId()), autres) != mrCancel;
}

// Copies the fields into benef_ first and then checks, reading the copied and trimmed values. A
// refusal leaves benef_ filled, which does no harm: the next OK writes every one of these fields
// again.
TfrmDetailBeneficiaire::Etape TfrmDetailBeneficiaire::Creer() {
    auto& b = *benef_;
    auto& k = *banque;
    b.Setetablissement_id(CodeEtablissement());
    b.Setnumero(QString());
    b.Setraison_sociale(edRaison->text().trimmed());
    b.Setadresse1(edAdresse1->text().trimmed());
    b.Setadresse2(edAdresse2->text().trimmed());
    b.Setcode_postal(edCodePostal->text().trimmed());
    b.Setville(edVille->text().trimmed());
    b.Setmode_paiement_id(k.ModeId());
    b.Setrib(k.Rib());
    b.Setdomiciliation(k.edDomiciliation->text().trimmed());
    // Marks a beneficiary created by hand here; Preparer opens the name for change on this value.
    b.Setorigine(QStringLiteral("C"));
    b.Setiban(k.Iban());
    b.Setbic(k.edBic->text().trimmed());
    b.SetSEPA(ModeSEPA || k.cbSepa->isChecked());
    auto refus = [this](int n, QWidget* focus) {
        focus->setFocus();
        main_.GetMessage(n);
        return Etape::Refus;
    };
    if (b.etablissement_id().isEmpty()) return refus(99, cbEtablissement);
    if (b.raison_sociale().isEmpty()) return refus(100, edRaison);
    if (b.ExisteDestinataire(b.raison_sociale())) return refus(101, edRaison);
    // A true answer here refuses the name, as one already taken in the establishment.
    if (dm_.RaisonUniquePourEtab(b.beneficiaire_paiement_id(), b.raison_sociale(), b.etablissement_id()))
        return refus(96, edRaison);
    // The details of a refusal have been shown already; its outcome is passed on unchanged.
    if (const Etape e = ControlesBancaires(); e != Etape::Fait) return e;
    const auto& liste = b.Destinataires();
    // Read after the bank checks, which may have blanked the RIB. A payee may not hold its
    // beneficiary's own account, and a blank RIB is not compared, or it would match every payee
    // without one.
    if (!b.rib().isEmpty())
        for (int i = 0; i < liste.Count(); ++i)
            if (liste.GetDestinataire(i).rib() == b.rib()) {
                main_.GetMessage(106);
                return Etape::Reste;
            }
    // Last, because it puts a question: the user is asked once nothing else stands in the way.
    if (!MemeCompte(b.beneficiaire_paiement_id())) return Etape::Refus;
    return Etape::Fait;
}

// Like Creer, but the establishment, number and origin stay as loaded.
TfrmDetailBeneficiaire::Etape TfrmDetailBeneficiaire::Modifier() {
    auto& b = *benef_;
    auto& k = *banque;
    b.Setraison_sociale(edRaison->text().trimmed());
    b.Setadresse1(edAdresse1->text().trimmed());
    b.Setadresse2(edAdresse2->text().trimmed());
    b.Setcode_postal(edCodePostal->text().trimmed());
    b.Setville(edVille->text().trimmed());
    b.Setmode_paiement_id(k.ModeId());
    b.Setrib(k.Rib());
    b.Setdomiciliation(k.edDomiciliation->text().trimmed());
    b.SetSEPA(ModeSEPA || k.cbSepa->isChecked());
    b.Setiban(k.Iban());
    b.Setbic(k.edBic->text().trimmed());
    auto refus = [this](int n, QWidget* focus) {
        focus->setFocus();
        main_.GetMessage(n);
        return Etape::Refus;
    };
    // A locked name cannot have changed, so its checks are skipped; an old record is not refused
    // for a name the user cannot correct.
    if (edRaison->isEnabled()) {
        if (b.raison_sociale().isEmpty()) return refus(100, edRaison);
        if (b.ExisteDestinataire(b.raison_sociale())) return refus(101, edRaison);
        if (dm_.RaisonUniquePourEtab(b.beneficiaire_paiement_id(), b.raison_sociale(), b.etablissement_id()))
            return refus(96, edRaison);
    }
    if (const Etape e = ControlesBancaires(); e != Etape::Fait) return e;
    // Comes after the bank checks, which may have emptied the mode. A beneficiary used in payments
    // must keep one, except when CodeMetropole is 'E'.
    if (CodeMetropole != QLatin1Char('E') && !k.ModeSelectionne() &&
        dm_.ExisteEnPaiement(b.beneficiaire_paiement_id(), "RIB")) {
        pcDetailBenef->setCurrentIndex(0);
        k.cbModePaiement->setFocus();
        MessageDlgQOR(L("Le mode de paiement doit être renseigné, car le bénéficiaire est utilisé en paiement. "),
                      mtWarning, mbOKOnly, 0);
        return Etape::Refus;
    }
    const auto& liste = b.Destinataires();
    if (!b.rib().isEmpty()) {
        bool meme = false;
        // Looks first at the payees in memory, where changes not yet saved are seen, and leaves
        // out those marked deleted.
        for (int i = 0; i < liste.Count(); ++i)
            if (liste.GetDestinataire(i).Etat() != isDeleted && liste.GetDestinataire(i).rib() == b.rib()) meme = true;
        const bool iban = ModeSEPA || k.cbSepa->isChecked();
        // The database is asked when memory shows no match. The id 0 is no saved payee's, so none
        // is left out of the search.
        if (!meme)
            meme = !dm_.DestinatairesDeMemeRib(0, b.beneficiaire_paiement_id(), iban ? b.iban() : b.rib(),
                                               iban ? QStringLiteral("I.B.A.N.") : QStringLiteral("R.I.B."))
                        .isEmpty();
        if (meme) {
            main_.GetMessage(106);
            return Etape::Reste;
        }
    }
    if (!MemeCompte(b.beneficiaire_paiement_id())) return Etape::Refus;
    return Etape::Fait;
}

}  // namespace qor::ledrin::payments
