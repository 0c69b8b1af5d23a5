/*
 * Shows one external payment in a dialog and turns the user's corrections into a
 * TCorrectionExterne that the data module writes. Preparer has to run first: it reads the payment
 * into recu_, and the later steps take from there the SEPA choice, the amount ceiling and the
 * payee's received details. AppliquerDestination rebuilds the account list and the payee fields
 * whenever the destination changes, so comptes_ and the account combo stay in the same order. OK
 * goes through Valider, which runs verifier on the typed values and saves only when it passes; the
 * dialog closes on success and stays open on a refusal.
 */
#include "ledrin/payments/ui/external_payment_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QShortcut>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

#include "framework/bank_identifiers.h"
#include "framework/exceptions.h"
#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/tools.h"
#include "framework/ui/child_window_host.h"
#include "framework/ui/combo_tools.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/numeric_edit.h"
#include "framework/ui/search_combo.h"
#include "ledrin/payments/ui/opening_widths.h"

namespace qor::ledrin::payments {

namespace {

QString L(const char* s) { return QString::fromUtf8(s); }
// These values are the positions of the lines added to cbDestination, so the enum and that list
// must change together.
enum { kPourOrdre = 0, kDestinataire = 1 };

// Drops the spaces the input mask puts between groups, along with any punctuation: "FR76 3000"
// becomes "FR763000". Case is kept, which matters to the capital-letter test in verifier.
QString alphanumerique(const QString& t) {
    QString r;
    for (QChar c : t)
        if (c.isLetterOrNumber()) r += c;
    return r;
}

}  // namespace

TfrmDetailPaiementExterne::TfrmDetailPaiementExterne(TdmMain& main, TdmPaiementsEnAttente& dm, QWidget* parent)
    : QDialog(parent), main_(main), dm_(dm) {
    auto* form = new QFormLayout(this);
    edEtablissement = new QLineEdit(this);
    edEtablissement->setEnabled(false);
    edMontant = new TNumberEdit(this);
    // A decimal count of zero or less in the global setting falls back to 2.
    edMontant->SetDecimalCount(NbDecimales > 0 ? NbDecimales : 2);
    edMontant->SetAllowNegative(false);
    edMontant->setMaxLength(14);
    edReference = new QLineEdit(this);
    edReference->setMaxLength(30);
    cbDestination = new QComboBox(this);
    cbDestination->addItems({QStringLiteral("Pour ordre"), QStringLiteral("Le destinaire")});
    edRaisonSociale = new QLineEdit(this);
    edRaisonSociale->setReadOnly(true);
    edRaisonSociale->setMaxLength(30);
    edNoCompte = new QLineEdit(this);
    edDomiciliation = new QLineEdit(this);
    edDomiciliation->setMaxLength(30);
    // textEdited fires for typing but not for setText, so rewriting the text here does not call
    // the handler again. setText moves the cursor to the end, hence the position saved before and
    // restored after; without it, typing in the middle of the text would jump.
    connect(edDomiciliation, &QLineEdit::textEdited, edDomiciliation, [this](const QString& t) {
        const int p = edDomiciliation->cursorPosition();
        edDomiciliation->setText(t.toUpper());
        edDomiciliation->setCursorPosition(p);
    });
    cbComptePaiement = new QComboBox(this);
    BrancherRechercheCombo(cbComptePaiement);
    cbDifferer = new QCheckBox(QStringLiteral("Différer"), this);
    form->addRow(QStringLiteral("Etablissement"), edEtablissement);
    form->addRow(QStringLiteral("Montant"), edMontant);
    form->addRow(QString::fromUtf8("Référence"), edReference);
    form->addRow(QStringLiteral("Destinataire"), cbDestination);
    form->addRow(QStringLiteral("Raison sociale"), edRaisonSociale);
    form->addRow(QString::fromUtf8("N° de compte"), edNoCompte);
    form->addRow(QStringLiteral("Domiciliation"), edDomiciliation);
    form->addRow(QStringLiteral("Compte de paiement"), cbComptePaiement);
    form->addRow(cbDifferer);
    auto* boutons = new QDialogButtonBox(this);
    btOK = boutons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    btAnnuler = boutons->addButton(QStringLiteral("Annuler"), QDialogButtonBox::RejectRole);
    connect(new QShortcut(QKeySequence::HelpContents, this), &QShortcut::activated, this,
            guarded([] { ShowHelpContext(kAide); }));
    form->addRow(boutons);
    // Connected to the click rather than to the button box's accepted signal, so that the dialog
    // closes only when Valider returns true.
    connect(btOK, &QPushButton::clicked, this, [this] {
        if (Valider()) accept();
    });
    connect(btAnnuler, &QPushButton::clicked, this, &QDialog::reject);
    // Connected after the combo received its lines: the first line added changes the current
    // index, and the handler uses fields that are created further down the constructor.
    connect(cbDestination, &QComboBox::currentIndexChanged, this, [this] { AppliquerDestination(); });
}

// Both the global switch and the payment's own flag must agree. The answer decides whether the
// account fields hold IBAN and BIC or RIB and bank name, and it depends on recu_ being loaded.
bool TfrmDetailPaiementExterne::sepa() const { return ModeSEPA && recu_.sepa == QLatin1String("O"); }

bool TfrmDetailPaiementExterne::Preparer(int mode, std::int64_t paiement) {
    mode_ = mode;
    paiement_ = paiement;
    setWindowTitle(mode == 1 ? L("Modification d'un paiement externe") : L("Visualisation d'un paiement externe"));
    const auto x = dm_.LirePaiementExterne(paiement);
    if (!x) {
        main_.GetMessage(130);
        return false;
    }
    if (x->valide) {
        main_.GetMessage(131);
        return false;
    }
    // recu_ and etabId_ must be set before the mask and AppliquerDestination below, which read
    // them.
    recu_ = *x;
    etabId_ = dm_.GetEtabId(x->etablissement);
    edEtablissement->setText(x->etablissement + QStringLiteral(" - ") + x->patronyme);
    edMontant->SetCurrencyValue(x->montant);
    edReference->setText(x->reference);
    // The mask first: the number shown through it keeps its letters and digits.
    edNoCompte->setInputMask(sepa() ? QStringLiteral("nnnn nnnn nnnn nnnn nnnn nnnn nnnn nnnn nn; ")
                             : CodeMetropole == QLatin1Char('E')
                                 ? QStringLiteral("nnnnnnnnnnnnnnnnnnnnnnn; ")
                                 : QStringLiteral("00000 00000 nnnnnnnnnnn 00; "));
    ElargirAuMasque(edNoCompte);
    // AppliquerDestination is called explicitly because setCurrentIndex emits nothing when the
    // index is already the right one. It fills in the payee as first received, so the payment's
    // current values are written over them afterwards.
    if (x->typeDestinataire != QLatin1String("O")) {
        cbDestination->setCurrentIndex(kDestinataire);
        AppliquerDestination();
        edRaisonSociale->setText(x->destinataire);
        edNoCompte->setText(sepa() ? x->iban.trimmed() : x->rib.trimmed());
        edDomiciliation->setText(sepa() ? x->bic : x->domiciliation);
        cbDifferer->setEnabled(true);
    } else {
        cbDestination->setCurrentIndex(kPourOrdre);
        AppliquerDestination();
    }
    for (QLineEdit* e : {edEtablissement, edReference, edRaisonSociale, edDomiciliation}) MontrerDuDebut(e);
    edNoCompte->setCursorPosition(0);
    cbDifferer->setChecked(x->differer == QLatin1String("O"));
    // AppliquerDestination may have reselected an account left from before, so the selection is
    // cleared and then set from the payment. If the payment has no account, or one that is not in
    // the list, nothing is selected and verifier refuses with message 143.
    cbComptePaiement->setCurrentIndex(-1);
    for (int i = 0; i < static_cast<int>(comptes_.size()); ++i)
        if (x->comptePaiement != 0 && comptes_[static_cast<std::size_t>(i)].id == x->comptePaiement)
            cbComptePaiement->setCurrentIndex(i);
    if (mode == 2)
        for (QWidget* w : std::initializer_list<QWidget*>{edMontant, edReference, cbDestination, edNoCompte,
                                                          edDomiciliation, cbComptePaiement, cbDifferer})
            w->setEnabled(false);
    btOK->setVisible(mode == 1);
    btAnnuler->setText(mode == 2 ? QStringLiteral("Fermer") : QStringLiteral("Annuler"));
    return true;
}

// Reloads the accounts allowed for the destination and resets the payee fields to match. The
// selected account's id is noted before comptes_ is replaced, since the combo index only has
// meaning against the old list; the account is selected again if the new list still holds it.
void TfrmDetailPaiementExterne::AppliquerDestination() {
    const int i = cbComptePaiement->currentIndex();
    const std::int64_t garde = i >= 0 && i < static_cast<int>(comptes_.size()) ? comptes_[static_cast<std::size_t>(i)].id : 0;
    const bool pourOrdre = cbDestination->currentIndex() == kPourOrdre;
    comptes_ = dm_.ListeComptePaiement(etabId_, {pourOrdre ? QStringLiteral("PMTO") : QStringLiteral("PMTD")});
    cbComptePaiement->clear();
    for (const auto& c : comptes_) cbComptePaiement->addItem(c.Texte());
    // Adding a line to an empty combo selects it, so the selection is cleared to avoid proposing
    // the first account unasked.
    cbComptePaiement->setCurrentIndex(-1);
    for (int k = 0; k < static_cast<int>(comptes_.size()); ++k)
        if (garde != 0 && comptes_[static_cast<std::size_t>(k)].id == garde) cbComptePaiement->setCurrentIndex(k);
    if (pourOrdre) {
        for (QLineEdit* e : {edRaisonSociale, edNoCompte, edDomiciliation}) {
            e->clear();
            e->setEnabled(false);
        }
        cbDifferer->setChecked(false);
        cbDifferer->setEnabled(false);
        return;
    }
    // The payee as received, whatever was typed before "Pour ordre".
    edRaisonSociale->setEnabled(true);
    edNoCompte->setEnabled(mode_ != 2);
    edDomiciliation->setEnabled(mode_ != 2);
    edRaisonSociale->setText(recu_.destinataireInitial);
    edNoCompte->setText(sepa() ? recu_.ibanInitial.trimmed() : recu_.ribInitial.trimmed());
    edDomiciliation->setText(sepa() ? recu_.bicInitial : recu_.domiciliationInitiale);
    cbDifferer->setEnabled(mode_ != 2);
}

// Stops at the first failed check, with the focus on the field concerned. The correction is filled
// only after the last check, so a refusal leaves it untouched.
bool TfrmDetailPaiementExterne::verifier(TCorrectionExterne& c) {
    auto refus = [this](int n, QWidget* focus) {
        focus->setFocus();
        main_.GetMessage(n);
        return false;
    };
    auto avertir = [](const QString& texte, QWidget* focus) {
        focus->setFocus();
        MessageDlgQOR(texte, mtWarning, TMsgDlgButtons{mbYes}, 0);
        return false;
    };
    const Currency montant = edMontant->CurrencyValue();
    // The ceiling is the amount first received, not the current one. With 1000.00 received and
    // already lowered to 800.00, 900.00 is accepted, while 0.00 and 1000.01 are refused.
    if (montant <= Currency() || montant > recu_.montantInitial) {
        edMontant->setFocus();
        MessageDlgQOR(L("Le montant doit être strictement positif et inférieur ou égal au montant réceptionné (") +
                          MontantToStr(recu_.montantInitial) + QLatin1Char(')'),
                      mtWarning, mbOKOnly, 0);
        return false;
    }
    const bool destinataire = cbDestination->currentIndex() == kDestinataire;
    const QString numero = alphanumerique(edNoCompte->text());
    if (destinataire) {
        if (edRaisonSociale->text().trimmed().isEmpty()) return refus(100, edRaisonSociale);
        if (sepa()) {
            // An empty number passes at this stage; only the accounts tested by IsCompteTresor
            // below make it mandatory. A wrong IBAN blocks, whereas a wrong RIB key only asks
            // question 142: Yes returns to the field, any other answer keeps the number.
            if (!numero.isEmpty() && !ControleIBAN(numero, false)) {
                edNoCompte->setFocus();
                return false;
            }
        } else if (!numero.isEmpty() && !ControleCleRIB(numero) && main_.GetMessage(142) == mrYes) {
            edNoCompte->setFocus();
            return false;
        }
    }
    const int i = cbComptePaiement->currentIndex();
    // Typed text can differ from the line the index still points to; that counts as no choice, so
    // an account the user no longer sees is not saved.
    const bool choisi = i >= 0 && cbComptePaiement->currentText() == cbComptePaiement->itemText(i);
    if (!choisi) return refus(143, cbComptePaiement);
    const std::int64_t compte = comptes_[static_cast<std::size_t>(i)].id;
    if (destinataire && dm_.IsCompteTresor(compte)) {
        if (numero.isEmpty()) {
            if (sepa()) return avertir(QStringLiteral("L'IBAN doit être renseigné !"), edNoCompte);
            return refus(144, edNoCompte);
        }
        // True when the number starts with two capital letters, as an IBAN does: "FR76" gives
        // true, "30001" gives false. The size test comes first because it protects the two index
        // accesses.
        const bool lettres = numero.size() >= 2 && numero[0].isUpper() && numero[1].isUpper() &&
                             numero[0].isLetter() && numero[1].isLetter();
        // The number must have a valid RIB key or start like an IBAN, otherwise message 149.
        // ControleIBAN runs in both cases, but its failure blocks only a number starting with
        // letters. The bank field then becomes mandatory too.
        if (ControleCleRIB(numero) || lettres) {
            if (!ControleIBAN(numero, true) && lettres) return avertir(QStringLiteral("L'IBAN est incorrect !"), edNoCompte);
            const QString domi = edDomiciliation->text().trimmed();
            if (domi.isEmpty()) {
                if (sepa()) return avertir(QStringLiteral("Le BIC doit être renseigné !"), edDomiciliation);
                return refus(145, edDomiciliation);
            }
            if (ModeSEPA && !ControleBIC(domi)) {
                edDomiciliation->setFocus();
                return false;
            }
        } else {
            return refus(149, edNoCompte);
        }
    }
    c.comptePaiement = compte;
    c.montant = montant;
    c.reference = edReference->text().trimmed();
    if (destinataire) {
        c.destinataire = edRaisonSociale->text().trimmed();
        c.compte = numero;
        c.banque = edDomiciliation->text().trimmed();
        c.typeDestinataire = QStringLiteral("B");
        c.differer = cbDifferer->isChecked() ? QStringLiteral("O") : QStringLiteral("N");
    } else {
        // Fixed texts replace the payee, the deferral is forced to "N", and the account number is
        // left as the caller's object had it.
        c.destinataire = QStringLiteral("DIVERS CREANCIERS");
        c.banque = QStringLiteral("POUR ORDRE");
        c.typeDestinataire = QStringLiteral("O");
        c.differer = QStringLiteral("N");
    }
    return true;
}

bool TfrmDetailPaiementExterne::Valider() {
    // Outside modification nothing is checked or written, and true lets the window close.
    if (mode_ != 1) return true;
    // The checks read what the other workstations committed; the save re-reads under its lock.
    main_.RafraichirInstantane();
    TCorrectionExterne c;
    if (!verifier(c)) return false;
    // The payment as Preparer loaded it goes along with the corrections; typing never changes
    // recu_.
    c.charge = recu_;
    const TIssueEcriture r = dm_.EnregistrerPaiementExterne(paiement_, c);
    if (!r.Ecrit()) {
        // A non-zero "avant" message is shown before the main one. False then keeps the window
        // open with the typed values.
        if (r.avant) main_.GetMessage(r.avant);
        main_.GetMessage(r.message);
    }
    return r.Ecrit();
}

}  // namespace qor::ledrin::payments
