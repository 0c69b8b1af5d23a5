/*
 * Collects one line's account, amount and reference in a modal dialog and hands them to the shared
 * data module. Preparer has to run before the dialog is shown: it keeps the context, loads the
 * account list and fills the fields for adding or modifying, a choice that Enregistrer reads again
 * to pick the write. Field changes lead to actualiserBoutons, so the save buttons follow what is
 * entered. A successful save closes the dialog with the button's own result, a lost transaction
 * closes it with mrCancel, and a refusal the user can correct leaves it open.
 */
#include "ledrin/ledger/ui/entry_line_window.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include "framework/globals.h"
#include "framework/message_dialog.h"
#include "framework/ui/search_combo.h"
#include "framework/ui/child_window_host.h"
#include "framework/ui/combo_tools.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/session.h"
#include "ledrin/ledger/accounting_entries.h"
#include "ledrin/ledger/entry_line_accounts.h"
#include "platform/db/db_error.h"
#include "framework/ui/standard_buttons.h"

namespace qor::ledrin::ledger {

namespace {

constexpr int kAideLigne = 3111;

void avertir(const QString& texte) {
    MessageDlgQOR(texte, mtWarning, mbOKOnly, 0);
}

}  // namespace

TfrmDetailLigneEcriture::TfrmDetailLigneEcriture(TdmEcritures& dm, QWidget* parent)
    : QDialog(parent), dm_(dm) {
    setObjectName(QStringLiteral("frmDetailLigneEcriture"));
    edNumero = new QLineEdit(this);
    edNumero->setEnabled(false);
    cbCompte = new QComboBox(this);
    BrancherRechercheCombo(cbCompte, CasseRecherche::Capitales);
    cbCompte->setMinimumWidth(320);
    edMontant = new TNumberEdit(this);
    edMontant->SetAllowNegative(true);
    edMontant->SetMaxLength(14);
    edMontant->SetDecimalCount(NbDecimales);
    edReference = new QLineEdit(this);
    edReference->setMaxLength(30);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Numéro :"), edNumero);
    form->addRow(QStringLiteral("C&ompte"), cbCompte);
    form->addRow(QStringLiteral("&Montant :"), edMontant);
    form->addRow(QStringLiteral("&Référence :"), edReference);

    btAppliquer = BoutonGere<TBoutonAppliquer>(this);
    btOK = BoutonGere<TBoutonOK>(this);
    btAnnuler = new TBoutonAnnuler(this);
    btAide = BoutonGere<TBoutonAide>(this);
    auto* boutons = new QHBoxLayout;
    boutons->addStretch();
    for (QPushButton* b : {btAppliquer, btOK, btAnnuler, btAide}) boutons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(boutons);

    // Both buttons save in the same way; only the modal result differs, so the caller can tell
    // mrYes from mrOk.
    connect(btAppliquer, &QPushButton::clicked, this, guarded([this] { Enregistrer(mrYes); }));
    connect(btOK, &QPushButton::clicked, this, guarded([this] { Enregistrer(mrOk); }));
    connect(btAide, &QPushButton::clicked, this, guarded([] { ShowHelpContext(kAideLigne); }));
    // Typing can make the text differ from the selected item without changing the index, so text
    // edits and index changes both need to update the buttons.
    connect(cbCompte->lineEdit(), &QLineEdit::textEdited, this, guarded([this] { actualiserBoutons(); }));
    connect(cbCompte->lineEdit(), &QLineEdit::editingFinished, this, guarded([this] { compteQuitte(); }));
    connect(cbCompte, &QComboBox::currentIndexChanged, this, guarded([this] { actualiserBoutons(); }));
    connect(edMontant, &QLineEdit::textChanged, this, guarded([this] { actualiserBoutons(); }));
}

TfrmDetailLigneEcriture::~TfrmDetailLigneEcriture() = default;

int TfrmDetailLigneEcriture::ShowCreateModal(TdmEcritures& dm, const QString& caption,
                                             const TLigneEcritureContexte& contexte) {
    TfrmDetailLigneEcriture w(dm);
    w.setWindowTitle(caption);
    w.Preparer(contexte);
    return w.exec();
}

void TfrmDetailLigneEcriture::Preparer(const TLigneEcritureContexte& contexte) {
    ctx_ = contexte;
    // The credit flag picks the side this line belongs to; the other query is the opposite side.
    // When modifying, the current row of memeCote is the line being edited, so the caller must
    // have it positioned there.
    db::Query& memeCote = dm_.QueryLignes(ctx_.valeurs, ctx_.credit);
    db::Query& autreCote = dm_.QueryLignes(ctx_.valeurs, !ctx_.credit);
    const bool modifier = ctx_.mode == 1;
    ligneId_ = modifier ? TdmEcritures::GetIdLigne(memeCote) : -1;

    cbCompte->clear();
    for (const TCompteLigne& c :
         ComptesLigneEcriture(*dmMain(), ContexteSession().etablissementId, ctx_.valeurs, ctx_.bilanEntree,
                              ctx_.credit, ctx_.ecritureId, ligneId_))
        cbCompte->addItem(c.texte, QVariant::fromValue(static_cast<qlonglong>(c.compteCgId)));
    // Qt selects the first item added to an empty combo box. Clearing that makes the user choose
    // an account instead of silently getting the first one.
    cbCompte->setCurrentIndex(-1);

    edReference->setReadOnly(ctx_.bilanEntree);
    if (modifier) {
        btAppliquer->hide();
        btOK->setDefault(true);
        edNumero->setText(memeCote.FieldByName(QStringLiteral("NUMERO_LIGNE")).AsString());
        edMontant->SetCurrencyValue(memeCote.FieldByName(QStringLiteral("MONTANT")).AsCurrency());
        edReference->setText(memeCote.FieldByName(QStringLiteral("REFERENCE")).AsString().trimmed());
        const qlonglong compte = memeCote.FieldByName(QStringLiteral("COMPTE_CG_ID")).AsLargeInt();
        // An account that is not in the list gives index -1, which leaves the save buttons
        // disabled until another is chosen.
        cbCompte->setCurrentIndex(cbCompte->findData(QVariant::fromValue(compte)));
    } else {
        btAppliquer->show();
        btAppliquer->setDefault(true);
        edNumero->setText(QString::number(dm_.NumeroLignePropose(ctx_.credit, ctx_.bilanEntree)));
        edMontant->SetCurrencyValue(ctx_.montantPropose);
        if (ctx_.bilanEntree) {
            edReference->setText(msg::ReferenceBilanEntree);
        } else if (ctx_.nombreDebits + ctx_.nombreCredits > 0) {
            // The reference is proposed from the current row of the opposite side, or from this
            // side if the other has none. Adding a first credit to an entry with one debit thus
            // proposes the debit's reference.
            db::Query& source = (autreCote.Active() && !autreCote.IsEmpty()) ? autreCote : memeCote;
            if (source.Active() && !source.IsEmpty())
                edReference->setText(source.FieldByName(QStringLiteral("REFERENCE")).AsString().trimmed());
        }
    }
    // Called explicitly because setting a field to the value it already has emits no change
    // signal.
    actualiserBoutons();
}

// The combo box is editable, so its index can lag behind the text. With "401 A" selected and the
// text cut to "401", the index still points to the item but the result is -1.
std::int64_t TfrmDetailLigneEcriture::CompteChoisi() const {
    const int i = cbCompte->currentIndex();
    if (i < 0 || cbCompte->itemText(i) != cbCompte->currentText()) return -1;
    return cbCompte->itemData(i).toLongLong();
}

void TfrmDetailLigneEcriture::actualiserBoutons() {
    const bool possible = CompteChoisi() >= 0 && !edMontant->CurrencyValue().isZero();
    btOK->setEnabled(possible);
    btAppliquer->setEnabled(possible);
}


// Settles typed text into a selection: an exact match selects that item, anything else selects
// nothing. Signals are blocked because the buttons are updated once at the end in either case.
void TfrmDetailLigneEcriture::compteQuitte() {
    const int i = cbCompte->findText(cbCompte->currentText(), Qt::MatchExactly);
    if (i != cbCompte->currentIndex()) {
        const QSignalBlocker bloque(cbCompte);
        cbCompte->setCurrentIndex(i);
    }
    actualiserBoutons();
}

void TfrmDetailLigneEcriture::Enregistrer(int resultat) {
    (resultat == mrYes ? btAppliquer : btOK)->setFocus();
    // Settles the account here as well, so that saving does not depend on the field having lost
    // the focus first.
    compteQuitte();
    // Checked again because settling the text may just have dropped the selection that had enabled
    // the button.
    if (CompteChoisi() < 0 || edMontant->CurrencyValue().isZero()) return;
    if (!MontantLigneAdmissible(edMontant->CurrencyValue())) {
        // Refused here, the entry's transaction never meets the server's refusal.
        avertir(msg::MontantTropGrand);
        edMontant->setFocus();
        edMontant->selectAll();
        return;
    }
    const QString reference = edReference->text();
    try {
        if (ctx_.mode == 1) {
            dm_.ModifierLigneSaisie(ligneId_, CompteChoisi(), edMontant->CurrencyValue(), reference,
                                    ctx_.bilanEntree, ctx_.valeurs);
        } else {
            // The line number comes from the disabled field, so it is the one Preparer proposed.
            dm_.AjouterLigneSaisie(ctx_.credit, CompteChoisi(), edMontant->CurrencyValue(), reference,
                                   edNumero->text().toInt(), ctx_.bilanEntree, ctx_.valeurs);
        }
    } catch (const ESaisieInterrompue& e) {
        // The entry's transaction is gone: nothing can be written for it any more.
        avertir(e.Message());
        done(mrCancel);
        return;
    } catch (const ESaisieInvalide& e) {
        avertir(e.Message());
        // The message text tells which field is at fault; the focus moves only for a refused
        // reference.
        if (e.Message() == msg::ReferenceInterdite) edReference->setFocus();
        return;
    } catch (const db::DbError& e) {
        if (EstRefusCumul(e)) {
            avertir(msg::CumulSaisie);
            edMontant->setFocus();
            return;
        }
        // Other database errors are not handled here and leave through the guarded click handler,
        // with the dialog still open.
        throw;
    }
    done(resultat);
}

}  // namespace qor::ledrin::ledger
