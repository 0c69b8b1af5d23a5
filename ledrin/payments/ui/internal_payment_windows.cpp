/*
 * Runs two modal dialogs for an internal payment: one shows the payment with its lines, the other
 * adds, edits or views a single line. The payment dialog loads the payment and its lines through
 * the data module, keeps the line objects in memory and hands one of them to the line dialog for
 * each edit. The line dialog copies its fields into that object only once its checks have passed,
 * so a cancelled or refused edit leaves the line as it was. Nothing reaches the data module's save
 * call until the payment dialog is accepted, when the lines must add up to the payment's amount.
 * In both dialogs `Preparer` must succeed before the window is run, and mode 0 adds, 1 edits and 2
 * views.
 */
#include "ledrin/payments/ui/internal_payment_windows.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTableWidget>
#include <QVBoxLayout>

#include "framework/bank_identifiers.h"
#include "framework/establishments.h"
#include "framework/exceptions.h"
#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/tools.h"
#include "framework/ui/combo_tools.h"
#include "framework/session_context.h"
#include "framework/ui/numeric_edit.h"
#include "framework/ui/search_combo.h"
#include "framework/ui/child_window_host.h"
#include "framework/ui/guarded_handler.h"
#include "ledrin/payments/ui/beneficiary_windows.h"
#include "ledrin/payments/ui/opening_widths.h"

namespace qor::ledrin::payments {

namespace {

// The beneficiary's window over a data module that lives for the time of the call.
int ouvrirBeneficiaire(TdmMain& main, const QString& etablissement, const QString& patronyme, int mode, std::int64_t id,
                       const QString& numero) {
    TdmBeneficiaire b(main, CurrentSessionContext());
    QString etab = etablissement;
    // The user's establishments, each with its name, as the beneficiary window always offers them.
    QStringList lignes;
    // Tracks whether the payment's own establishment is already among the user's; if it is not, or
    // if no list exists, it is appended below so that the window can still offer it.
    bool present = false;
    if (EtablissementsAccessibles)
        for (int i = 0; i < EtablissementsAccessibles->Count(); ++i) {
            const auto& e = EtablissementsAccessibles->Items(i);
            lignes << e.ETABLISSEMENT_ID + QStringLiteral(" - ") + e.PATRONYME.trimmed();
            present = present || e.ETABLISSEMENT_ID == etablissement;
        }
    // The name may be empty, as when the line window calls: establishment "A01" then gives the
    // entry "A01 - ".
    if (!present) lignes << etablissement + QStringLiteral(" - ") + patronyme.trimmed();
    return TfrmDetailBeneficiaire::ShowCreateModal(main, b, lignes, mode, id, QString(), etab, numero);
}

QString L(const char* s) { return QString::fromUtf8(s); }

// Labels, stored codes and the enum below share one order, and a combo index is used directly as
// an index into the codes. Index 1 is "Opposition", "OP" and `kOpposition`; a reason inserted in
// one must be inserted in all three at the same place.
const QStringList kMotifs = {QStringLiteral("Compensation du comptable"), QStringLiteral("Opposition"),
                             QString::fromUtf8("Cession de créances"), QStringLiteral("Autre")};
const QStringList kCodesMotifs = {QStringLiteral("CO"), QStringLiteral("OP"), QStringLiteral("CA"),
                                  QStringLiteral("AU")};
enum { kCompensation = 0, kOpposition = 1, kCession = 2, kAutre = 3 };
const QStringList kDestinations = {QStringLiteral("Pour ordre"), QString::fromUtf8("Le bénéficiaire"),
                                   QStringLiteral("Autre destinataire")};
// Same order as `kDestinations`, since these values are compared with the combo's current index.
enum { kPourOrdre = 0, kBeneficiaire = 1, kAutreDestinataire = 2 };

QLineEdit* lecture(QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setReadOnly(true);
    return e;
}

// An editable combo searches by the typed start (the suite's search combo); `capitales` types in
// upper case.
QComboBox* combo(QWidget* parent, bool editable, bool capitales = false) {
    auto* c = new QComboBox(parent);
    if (editable) BrancherRechercheCombo(c, capitales ? CasseRecherche::Capitales : CasseRecherche::Telle);
    return c;
}

}  // namespace

// Chooses between IBAN and RIB for the list. An edited line follows the rule by which the line
// window stored its number, so the IBAN needs both `ModeSEPA` and a SEPA flag of "O". A line as
// read shows its IBAN if flagged "O" or if its RIB is blank: flag "N" with an empty RIB shows the
// IBAN before an edit and the RIB after one.
QString NumeroCompteAffiche(const TLignePaiement& l, bool editee) {
    const bool iban = editee ? ModeSEPA && l.SEPA() == QLatin1String("O")
                             : l.SEPA() == QLatin1String("O") || l.RIB().trimmed().isEmpty();
    if (iban) return TdmPaiementsEnAttente::FormaterIBAN(l.IBAN());
    return TdmPaiementsEnAttente::FormaterRIB(l.RIB().left(30), l.MODE_PAIEMENT_ID(), CodeMetropole);
}

// ---------------------------------------------------------------- line window

TfrmDetailLignePaiementInterne::TfrmDetailLignePaiementInterne(TdmMain& main, TdmPaiementsEnAttente& dm,
                                                               QWidget* parent)
    : QDialog(parent), main_(main), dm_(dm) {
    auto* form = new QFormLayout(this);
    edNomBeneficiaire = lecture(this);
    edEtablissementLigne = lecture(this);
    edMontantTotal = lecture(this);
    cbMotif = combo(this, false);
    cbMotif->addItems(kMotifs);
    cbDestination = combo(this, false);
    cbDestination->addItems(kDestinations);
    cbDestinataire = combo(this, true, true);
    edMontant = new TNumberEdit(this);
    // A currency set up without decimals, or with none configured, still gets two here.
    edMontant->SetDecimalCount(NbDecimales > 0 ? NbDecimales : 2);
    edMontant->SetAllowNegative(false);
    edReference = new QLineEdit(this);
    edReference->setMaxLength(30);
    cbComptePaiement = combo(this, true);
    cbDifferer = new QCheckBox(QStringLiteral("Différer"), this);
    cbReglement = new QCheckBox(QStringLiteral("Règlement automatique"), this);
    edModePaiement = lecture(this);
    edNoCompte = lecture(this);
    edDomiciliation = lecture(this);
    // The bank data follow the chosen payee and are never typed here: shown greyed.
    for (QLineEdit* e : {edModePaiement, edNoCompte, edDomiciliation}) e->setEnabled(false);
    btDetail = new QPushButton(QString::fromUtf8("Détail"), this);
    form->addRow(QString::fromUtf8("Bénéficiaire"), edNomBeneficiaire);
    form->addRow(QStringLiteral("Etablissement"), edEtablissementLigne);
    form->addRow(QStringLiteral("Montant total"), edMontantTotal);
    form->addRow(QStringLiteral("Motif intervention"), cbMotif);
    form->addRow(QStringLiteral("Destinataire"), cbDestination);
    form->addRow(QString(), cbDestinataire);
    form->addRow(QStringLiteral("Montant"), edMontant);
    form->addRow(QString::fromUtf8("Référence"), edReference);
    form->addRow(QStringLiteral("Compte paiement"), cbComptePaiement);
    form->addRow(cbDifferer, cbReglement);
    form->addRow(QStringLiteral("Mode de paiement"), edModePaiement);
    form->addRow(QString::fromUtf8("N° compte"), edNoCompte);
    form->addRow(QStringLiteral("Domiciliation"), edDomiciliation);
    form->addRow(btDetail);
    auto* boutons = new QDialogButtonBox(this);
    btOK = boutons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    btAnnuler = boutons->addButton(QStringLiteral("Annuler"), QDialogButtonBox::RejectRole);
    form->addRow(boutons);
    // The dialog closes as accepted only if `Valider` has written the line; a refusal keeps it
    // open with the entries intact.
    connect(btOK, &QPushButton::clicked, this, [this] {
        if (Valider()) accept();
    });
    connect(btAnnuler, &QPushButton::clicked, this, &QDialog::reject);
    // The line is read when the callback runs, not now: `ligne_` is only set by `Preparer`.
    editerBeneficiaire = [this](int mode, std::int64_t id) {
        return ouvrirBeneficiaire(main_, etablissement_, QString(), mode, id,
                                  ligne_ ? ligne_->NumeroBeneficiaire() : QString());
    };
    // The beneficiary's bank data may change there: the destination's are shown again.
    connect(btDetail, &QPushButton::clicked, this, [this] {
        if (!ligne_) return;
        // Mode 2 opens the beneficiary for viewing. It applies when this window itself only views,
        // and for the beneficiary numbered "00000A" even while the line is being edited.
        const int mode = mode_ == 2 || divers() ? 2 : 1;
        if (editerBeneficiaire(mode, ligne_->BENEFICIAIRE_PAIEMENT_ID()) == QDialog::Accepted) AppliquerDestination();
    });
    // Setting a combo index from code raises the same signal as a user's choice. `chargement_`
    // mutes these handlers while the window fills itself, otherwise each step would start a
    // cascade on half-loaded fields.
    connect(cbMotif, &QComboBox::currentIndexChanged, this, [this] {
        if (!chargement_) AppliquerMotif();
    });
    connect(cbDestination, &QComboBox::currentIndexChanged, this, [this] {
        if (!chargement_) AppliquerDestination();
    });
    connect(cbDestinataire, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (chargement_) return;
        // The combo's entries are added in the order of `destinataires_`, so the index serves for
        // both. An index of -1, as after a clear, gives 0, which stands for no recipient.
        destinataire_ = i >= 0 && i < static_cast<int>(destinataires_.size())
                            ? destinataires_[static_cast<std::size_t>(i)].id
                            : 0;
        afficherCoordonnees(destinataire_ ? dm_.CoordonneesBancairesDest(destinataire_) : std::nullopt);
    });
    connect(cbComptePaiement, &QComboBox::currentIndexChanged, this, [this] {
        if (!chargement_) SortieCompte();
    });
    // Typing a name does not necessarily change the current index, so the text is checked again
    // when the field is left.
    connect(cbDestinataire->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        if (!chargement_) SortieDestinataire();
    });
    connect(new QShortcut(QKeySequence::HelpContents, this), &QShortcut::activated, this,
            guarded([] { ShowHelpContext(kAide); }));
}

bool TfrmDetailLignePaiementInterne::divers() const {
    // False before a line is attached, so the handlers can call it at any time.
    return ligne_ && ligne_->NumeroBeneficiaire() == QLatin1String("00000A");
}

// Fills the window for one line and returns false, after a message, if a stored line can no longer
// be edited or viewed; the caller must then not run the dialog. Only a pointer to `ligne` is kept,
// so the object has to outlive the window. `total` is the whole payment's amount and serves as the
// upper limit for this line.
bool TfrmDetailLignePaiementInterne::Preparer(int mode, TLignePaiement& ligne, std::int64_t compteLiaison,
                                              Currency total, const QString& etablissement,
                                              const QString& nomBeneficiaire) {
    mode_ = mode;
    ligne_ = &ligne;
    compteLiaison_ = compteLiaison;
    total_ = total;
    etablissement_ = etablissement;
    nomBeneficiaire_ = nomBeneficiaire;
    etabId_ = dm_.GetEtabId(etablissement);
    setWindowTitle(mode == 0   ? L("Ajout d'une ligne de paiement interne")
                   : mode == 1 ? L("Modification d'une ligne de paiement interne ")
                               : L("Visualisation d'une ligne de paiement interne"));
    // Only a line that exists in the database is looked up. One added in this session and reopened
    // before saving is still `isNew` or has the id 0, and a search for it could only fail.
    if (mode != 0 && ligne.Etat() != isNew && ligne.LIGNE_PAIEMENT_ID() != 0) {
        const int etat = dm_.RechercheLignePaiement(ligne.LIGNE_PAIEMENT_ID());
        if (etat < 0) {
            main_.GetMessage(130);
            return false;
        }
        if (etat == 0) {
            main_.GetMessage(131);
            return false;
        }
    }
    // From here to the reset of the flag the fields are set without side effects; the dependent
    // ones are worked out afterwards by `AppliquerMotif`.
    chargement_ = true;
    edNomBeneficiaire->setText(nomBeneficiaire.trimmed());
    edEtablissementLigne->setText(etablissement);
    for (QLineEdit* e : {edNomBeneficiaire, edEtablissementLigne}) MontrerDuDebut(e);
    edMontantTotal->setText(MontantToStr(total));
    cbDifferer->setChecked(mode != 0 && ligne.DIFFERER() == QLatin1String("O"));
    destinataire_ = mode == 0 ? 0 : ligne.DESTINATAIRE_PAIEMENT_ID();
    // "O" is pour ordre, "B" the beneficiary, and anything else is shown as another recipient. A
    // new line starts on the beneficiary.
    const QString type = mode == 0 ? QStringLiteral("B") : ligne.TYPE_DESTINATAIRE_ID();
    cbDestination->setCurrentIndex(type == QLatin1String("O")   ? kPourOrdre
                                   : type == QLatin1String("B") ? kBeneficiaire
                                                                : kAutreDestinataire);
    // An unknown or empty code yields -1 and falls back to `kAutre`; "CA" yields 2, the assignment
    // of claims.
    const int motif = static_cast<int>(kCodesMotifs.indexOf(ligne.MOTIF()));
    cbMotif->setCurrentIndex(motif < 0 ? kAutre : motif);
    edMontant->SetCurrencyValue(ligne.MONTANT());
    edReference->setText(ligne.REFERENCE());
    compte_ = ligne.COMPTE_CG_ID();
    // A line without an account starts from the establishment's default one, if the data module
    // finds any.
    if (compte_ == 0) compte_ = dm_.ComptePMECR(etabId_);
    chargement_ = false;
    // The flag is already down, so if this changes the index the handler runs `AppliquerMotif` at
    // once.
    if (divers()) cbMotif->setCurrentIndex(kAutre);
    // A new line takes its payee from the mandate; a stored one keeps its own.
    if (mode == 0) {
        AppliquerMotif();
    } else {
        // `AppliquerMotif` can overwrite or clear the recipient on its way, so the stored one is
        // set aside and applied again. For `kAutre` it is not restored, because there the
        // payment's default recipient takes precedence.
        const std::int64_t garde = destinataire_;
        AppliquerMotif();
        if (cbMotif->currentIndex() != kAutre) {
            destinataire_ = garde;
            AppliquerDestination();
        }
    }
    // Reached when the combo was left without a selection, as for an establishment id of -1: the
    // first account offered is then taken.
    if (compte_ == 0 && !comptes_.empty()) compte_ = comptes_.front().id;
    for (int i = 0; i < static_cast<int>(comptes_.size()); ++i)
        if (comptes_[static_cast<std::size_t>(i)].id == compte_) cbComptePaiement->setCurrentIndex(i);
    // Selecting an index that is already current raises no signal, so the account's dependent
    // state is refreshed explicitly.
    SortieCompte();
    if (mode == 0) cbDifferer->setChecked(false);
    // These locks must come after `AppliquerMotif`, which enables the destination and the deferral
    // again.
    if (divers()) {
        cbDestination->setEnabled(false);
        cbDifferer->setChecked(false);
        cbDifferer->setEnabled(false);
        cbMotif->setEnabled(false);
    }
    // Viewing greys every input, including the reason, which `AppliquerMotif` never touches. The
    // detail button is left out so that the beneficiary can still be consulted.
    if (mode == 2)
        for (QWidget* w : std::initializer_list<QWidget*>{cbMotif, cbDestination, cbDestinataire, edMontant,
                                                          edReference, cbComptePaiement, cbDifferer, cbReglement})
            w->setEnabled(false);
    btOK->setVisible(mode != 2);
    btAnnuler->setText(mode == 2 ? QStringLiteral("Fermer") : QStringLiteral("Annuler"));
    return true;
}

// Sets which fields are open for the chosen reason and, for some reasons, forces the destination,
// then lets `AppliquerDestination` rebuild accounts, recipients and bank data. The loop first
// opens or closes everything alike, and the cases then only restrict, so a new rule belongs after
// the loop.
void TfrmDetailLignePaiementInterne::AppliquerMotif() {
    const int motif = cbMotif->currentIndex();
    const bool actif = motif >= 0 && mode_ != 2;
    for (QWidget* w : std::initializer_list<QWidget*>{btDetail, cbDestination, cbDestinataire, edMontant,
                                                      edReference, cbComptePaiement, cbDifferer, btOK})
        w->setEnabled(actif);
    // Unlike the rest, this button stays usable while viewing.
    btDetail->setEnabled(motif >= 0);
    if (motif < 0) return;
    if (divers()) cbDifferer->setEnabled(false);
    // Keeps the forced destination from triggering `AppliquerDestination` through the signal; it
    // runs once, at the end, when `destinataire_` is settled too.
    chargement_ = true;
    switch (motif) {
        case kAutre: {
            // For "Autre" the destination is not chosen by the user but taken from the payment
            // itself, and both destination fields are locked.
            const auto d = dm_.DestinataireParDefaut(ligne_->PAIEMENT_ID());
            if (d.type == QLatin1String("O")) {
                cbDestination->setCurrentIndex(kPourOrdre);
            } else if (d.type == QLatin1String("B")) {
                cbDestination->setCurrentIndex(kBeneficiaire);
            } else {
                destinataire_ = 0;
                // The default recipient is known by name only, so its id is found by comparing
                // trimmed names. With no match the id stays 0, and `Valider` asks for a recipient.
                for (const auto& t : dm_.ListeDest(ligne_->BENEFICIAIRE_PAIEMENT_ID()))
                    if (t.nom.trimmed() == d.nom.trimmed()) destinataire_ = t.id;
                cbDestination->setCurrentIndex(kAutreDestinataire);
            }
            cbDestination->setEnabled(false);
            cbDestinataire->setEnabled(false);
            break;
        }
        case kOpposition:
            cbDestination->setCurrentIndex(kPourOrdre);
            cbDestination->setEnabled(false);
            cbDestinataire->setEnabled(false);
            break;
        case kCession:
            cbDestination->setEnabled(mode_ != 2 && !divers());
            break;
        default:
            break;
    }
    // Cleared rather than restored: both ways into this method, the combo's handler and
    // `Preparer`, come with the flag already down.
    chargement_ = false;
    AppliquerDestination();
}

// Reloads the accounts allowed for the given function codes and tries to keep `compte_` selected.
// If it is no longer offered the first account stays selected, and the `SortieCompte` that follows
// in `AppliquerDestination` makes that one current.
void TfrmDetailLignePaiementInterne::remplirComptes(const QStringList& fonctions) {
    comptes_ = dm_.ListeComptePaiement(etabId_, fonctions);
    // The previous value is restored at the end because `AppliquerDestination` calls this with the
    // flag already raised and still has fields to fill afterwards.
    const bool avant = chargement_;
    chargement_ = true;
    cbComptePaiement->clear();
    for (const auto& c : comptes_) cbComptePaiement->addItem(c.Texte());
    // The first account offered stands until the chosen one is found among them.
    cbComptePaiement->setCurrentIndex(etabId_ != -1 && !comptes_.empty() ? 0 : -1);
    for (int i = 0; i < static_cast<int>(comptes_.size()); ++i)
        if (comptes_[static_cast<std::size_t>(i)].id == compte_) cbComptePaiement->setCurrentIndex(i);
    chargement_ = avant;
}

// Rebuilds all that depends on the destination. Compensation calls for "PMTC" accounts whatever
// the destination; otherwise pour ordre takes "PMTO", with "PMTD" as well for beneficiary
// "00000A", and the other destinations take "PMTD". The bank data shown come from nowhere, from
// the beneficiary or from the recipient respectively.
void TfrmDetailLignePaiementInterne::AppliquerDestination() {
    const int dest = cbDestination->currentIndex();
    const bool compensation = cbMotif->currentIndex() == kCompensation;
    const bool avant = chargement_;
    chargement_ = true;
    if (dest == kPourOrdre) {
        afficherCoordonnees(std::nullopt);
        cbDestinataire->clear();
        cbDestinataire->setEnabled(false);
        // Emptying the combo raises no handled signal while the flag is up, so the id must be
        // reset by hand.
        destinataire_ = 0;
        remplirComptes(compensation ? QStringList{QStringLiteral("PMTC")}
                       : divers()   ? QStringList{QStringLiteral("PMTO"), QStringLiteral("PMTD")}
                                    : QStringList{QStringLiteral("PMTO")});
    } else if (dest == kBeneficiaire) {
        cbDestinataire->clear();
        cbDestinataire->setEnabled(false);
        destinataire_ = 0;
        remplirComptes({compensation ? QStringLiteral("PMTC") : QStringLiteral("PMTD")});
        afficherCoordonnees(dm_.CoordonneesBancairesBenef(ligne_->BENEFICIAIRE_PAIEMENT_ID()));
    } else {
        // With the reason "Autre" the recipient comes from the payment and is shown but not open
        // to choice.
        cbDestinataire->setEnabled(cbMotif->currentIndex() != kAutre && mode_ != 2);
        remplirComptes({compensation ? QStringLiteral("PMTC") : QStringLiteral("PMTD")});
        destinataires_ = dm_.ListeDest(ligne_->BENEFICIAIRE_PAIEMENT_ID());
        cbDestinataire->clear();
        for (const auto& t : destinataires_) cbDestinataire->addItem(t.nom);
        // Adding the first entry to an empty combo selects it, so the selection is removed to
        // avoid proposing a recipient nobody chose.
        cbDestinataire->setCurrentIndex(-1);
        for (int i = 0; i < static_cast<int>(destinataires_.size()); ++i)
            if (destinataire_ != 0 && destinataires_[static_cast<std::size_t>(i)].id == destinataire_)
                cbDestinataire->setCurrentIndex(i);
        // A former recipient that is not in the beneficiary's list is dropped rather than kept as
        // an invisible id.
        if (cbDestinataire->currentIndex() < 0) destinataire_ = 0;
        afficherCoordonnees(destinataire_ ? dm_.CoordonneesBancairesDest(destinataire_) : std::nullopt);
    }
    chargement_ = avant;
    // The account combo was refilled with its handler muted, so `compte_` is brought in line with
    // what it now shows.
    SortieCompte();
}

// Reads the account back from the combo. The combo is editable, so an index alone proves nothing:
// the text must equal that entry's, and a half-typed number over a valid index gives 0, no
// account. The index is then valid in `comptes_`, which was loaded in the same order.
void TfrmDetailLignePaiementInterne::SortieCompte() {
    const int i = cbComptePaiement->currentIndex();
    const bool exact = i >= 0 && cbComptePaiement->currentText() == cbComptePaiement->itemText(i);
    compte_ = exact ? comptes_[static_cast<std::size_t>(i)].id : 0;
    const bool pmtd = compte_ != 0 && dm_.IsComptePMTD(compte_);
    cbReglement->setChecked(pmtd);
    cbReglement->setEnabled(pmtd && mode_ != 2);
}

// Turns the typed text into a choice from the list, by exact comparison. A match on another entry
// changes the index, and the signal's handler then sets the id and the bank data.
void TfrmDetailLignePaiementInterne::SortieDestinataire() {
    const QString texte = cbDestinataire->currentText();
    int exact = -1;
    for (int i = 0; i < cbDestinataire->count() && exact < 0; ++i)
        if (cbDestinataire->itemText(i) == texte) exact = i;
    if (exact >= 0 && exact == cbDestinataire->currentIndex()) return;
    cbDestinataire->setCurrentIndex(exact);
    // No entry of that name: no recipient, whatever was chosen before.
    if (exact < 0) {
        destinataire_ = 0;
        afficherCoordonnees(std::nullopt);
    }
}

// Without data the three fields are simply left empty, which `Valider` later reads as mode 0 and
// no account number.
void TfrmDetailLignePaiementInterne::afficherCoordonnees(const std::optional<TCoordonneesBancaires>& c) {
    edModePaiement->clear();
    edNoCompte->clear();
    edDomiciliation->clear();
    if (!c) return;
    // The number must stay first and be followed by " - ": `Valider` recovers the payment mode by
    // cutting this text there.
    edModePaiement->setText(QString::number(c->modePaiement) + QStringLiteral(" - ") + c->libelleMode);
    // The number as its kind is laid out: a RIB as bank, branch, account and key (whole abroad or for
    // the mode 99), an IBAN in groups of four; letters and digits only.
    if (c->sepa != QLatin1String("O") && !c->rib.trimmed().isEmpty()) {
        edNoCompte->setText(
            TdmPaiementsEnAttente::FormaterRIB(GarderAlphanumerique(c->rib).left(30), c->modePaiement, CodeMetropole)
                .trimmed());
        edDomiciliation->setText(c->domiciliation);
    } else {
        edNoCompte->setText(TdmPaiementsEnAttente::FormaterIBAN(GarderAlphanumerique(c->iban)).trimmed());
        edDomiciliation->setText(c->bic);
    }
    for (QLineEdit* e : {edModePaiement, edNoCompte, edDomiciliation}) MontrerDuDebut(e);
}

// Checks the entries in order and, only when all pass, writes them into the caller's line. Each
// refusal puts the focus on the field to correct and shows its message.
bool TfrmDetailLignePaiementInterne::Valider() {
    auto refus = [this](int n, QWidget* focus) {
        focus->setFocus();
        main_.GetMessage(n);
        return false;
    };
    // OK must judge what is in the fields now, so the recipient and the account are resolved from
    // their text once more before any test.
    if (cbDestination->currentIndex() == kAutreDestinataire) SortieDestinataire();
    SortieCompte();
    const Currency montant = edMontant->CurrencyValue();
    // The amount must be above zero and at most the whole payment: for a total of 100.00, 100.00
    // passes while 0.00 and 100.01 are refused. That all lines together match the total is checked
    // by the payment window.
    if (montant <= Currency() || montant > total_) return refus(177, edMontant);
    const int dest = cbDestination->currentIndex();
    if (dest == kAutreDestinataire && destinataire_ == 0) {
        // The field may be locked by the reason "Autre", and a disabled widget takes no focus, so
        // it is opened to let the user pick a recipient.
        cbDestinataire->setEnabled(true);
        return refus(159, cbDestinataire);
    }
    // The payment may not be made from its own liaison account.
    if (compte_ != 0 && compte_ == compteLiaison_) return refus(174, cbComptePaiement);
    if (compte_ == 0) return refus(143, cbComptePaiement);
    // Text such as "2 - Virement" gives 2; an empty field gives 0, meaning no mode.
    const int mode = edModePaiement->text().section(QStringLiteral(" - "), 0, 0).trimmed().toInt();
    // Bank data are only demanded when a treasury account pays someone directly; pour ordre has
    // none to check.
    if (dm_.IsCompteTresor(compte_) && dest != kPourOrdre) {
        // For modes 6, 8 and 99, or when `CodeMetropole` is 'E', the account number and
        // domiciliation are not checked, but a mode other than 0 is still required.
        const bool verifie = mode != 6 && mode != 8 && mode != 99 && CodeMetropole != QLatin1Char('E');
        const QString numero = edNoCompte->text().trimmed();
        if (verifie && numero.isEmpty()) return refus(294, btDetail);
        if (!verifie || ControleCleRIB(numero)) {
            if (mode == 0) return refus(97, btDetail);
            if (verifie && edDomiciliation->text().trimmed().isEmpty()) return refus(295, btDetail);
        } else if (numero.size() >= 2 && numero[0].isUpper() && numero[1].isUpper()) {
            if (!ControleIBAN(QString(numero).remove(QLatin1Char(' ')), false)) {
                btDetail->setFocus();
                MessageDlgQOR(QStringLiteral("L'IBAN est incorrect !"), mtWarning, TMsgDlgButtons{mbYes}, 0);
                return false;
            }
        } else {
            return refus(149, btDetail);
        }
    }
    auto& l = *ligne_;
    const int motif = cbMotif->currentIndex();
    l.SetMOTIF(motif >= 0 ? kCodesMotifs[motif] : QString());
    // Pour ordre has no bank details, so numbers left from an earlier destination are erased along
    // with the mode.
    if (dest == kPourOrdre) {
        l.SetTYPE_DESTINATAIRE_ID(QStringLiteral("O"));
        l.SetRAISON_SOCIALE(QStringLiteral("POUR ORDRE"));
        l.SetRIB(QString());
        l.SetIBAN(QString());
        l.SetMODE_PAIEMENT_ID(0);
    } else {
        l.SetTYPE_DESTINATAIRE_ID(dest == kBeneficiaire ? QStringLiteral("B") : QStringLiteral("D"));
        l.SetRAISON_SOCIALE(dest == kBeneficiaire ? nomBeneficiaire_ : cbDestinataire->currentText());
        const QString numero = edNoCompte->text().remove(QLatin1Char(' '));
        // Only one of the two numbers is written, and `NumeroCompteAffiche` repeats this condition
        // for edited lines; the two must change together.
        if (ModeSEPA && l.SEPA() == QLatin1String("O")) {
            l.SetIBAN(numero);
        } else {
            l.SetRIB(numero);
        }
        l.SetMODE_PAIEMENT_ID(mode);
    }
    // The id is kept only for another recipient, so a line to the beneficiary or pour ordre never
    // carries a stale one.
    l.SetDESTINATAIRE_PAIEMENT_ID(dest == kAutreDestinataire ? destinataire_ : 0);
    l.SetMONTANT(montant);
    l.SetREFERENCE(edReference->text().left(30));
    l.SetCOMPTE_CG_ID(compte_);
    QString numeroCompte;
    // The account's number is copied onto the line because the payment window's list shows it
    // without asking the database again.
    for (const auto& c : comptes_)
        if (c.id == compte_) numeroCompte = c.numero;
    l.SetNumeroCompte(numeroCompte);
    l.SetREGLEMENT(cbReglement->isChecked() ? QStringLiteral("O") : QStringLiteral("N"));
    l.SetDIFFERER(cbDifferer->isChecked() ? QStringLiteral("O") : QStringLiteral("N"));
    return true;
}

// ---------------------------------------------------------------- payment window

TfrmDetailPaiementInterne::TfrmDetailPaiementInterne(TdmMain& main, TdmPaiementsEnAttente& dm, QWidget* parent)
    : QDialog(parent), main_(main), dm_(dm) {
    auto* lay = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    edEtablissement = lecture(this);
    edMontant = lecture(this);
    edMontant->setAlignment(Qt::AlignRight);
    edCompteLiaison = lecture(this);
    edReference = lecture(this);
    edBeneficiaire = lecture(this);
    cbDestAModifier = new QCheckBox(QStringLiteral("Destinataire à modifier"), this);
    form->addRow(QStringLiteral("Etablissement"), edEtablissement);
    form->addRow(QStringLiteral("Montant"), edMontant);
    form->addRow(QStringLiteral("Compte de liaison"), edCompteLiaison);
    form->addRow(QString::fromUtf8("Référence"), edReference);
    form->addRow(QString::fromUtf8("Bénéficiaire"), edBeneficiaire);
    form->addRow(cbDestAModifier);
    btDetail = new QPushButton(QString::fromUtf8("Détail"), this);
    form->addRow(btDetail);
    lay->addLayout(form);
    gbLignes = new QGroupBox(QStringLiteral("Lignes de paiement interne"), this);
    auto* groupe = new QVBoxLayout(gbLignes);
    lvLignes = new QTableWidget(0, 7, gbLignes);
    lvLignes->setHorizontalHeaderLabels({QStringLiteral("Destinataire"), QStringLiteral("Montant"),
                                         QString::fromUtf8("Référence"), QStringLiteral("Compte paiement"),
                                         QString::fromUtf8("N° de compte"), QString::fromUtf8("Différé"),
                                         QStringLiteral("Règl. automatique")});
    lvLignes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvLignes->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvLignes->setSelectionMode(QAbstractItemView::SingleSelection);
    lvLignes->setContextMenuPolicy(Qt::ActionsContextMenu);
    // Both objects are watched because focus events go to the table itself while mouse events go
    // to its viewport.
    lvLignes->installEventFilter(this);
    lvLignes->viewport()->installEventFilter(this);
    groupe->addWidget(lvLignes);
    lay->addWidget(gbLignes);
    ActionAjouter = new QAction(QStringLiteral("&Ajouter..."), lvLignes);
    ActionAjouter->setShortcut(Qt::Key_Insert);
    ActionModifier = new QAction(QStringLiteral("&Modifier..."), lvLignes);
    ActionVisualiser = new QAction(QStringLiteral("Visualiser..."), lvLignes);
    ActionSupprimer = new QAction(QStringLiteral("&Supprimer..."), lvLignes);
    ActionSupprimer->setShortcut(Qt::Key_Delete);
    lvLignes->addActions({ActionAjouter, ActionModifier, ActionVisualiser, ActionSupprimer});
    connect(ActionAjouter, &QAction::triggered, this, [this] { Ajouter(); });
    connect(ActionModifier, &QAction::triggered, this, [this] { Modifier(lvLignes->currentRow()); });
    connect(ActionVisualiser, &QAction::triggered, this, [this] {
        const int i = lvLignes->currentRow();
        // No current row gives -1, and the rows match `lignes_` by position.
        if (i < 0 || i >= NombreLignes()) return;
        editerLigne(2, *lignes_[static_cast<std::size_t>(i)], compteLiaison_, montant_, etablissement_, raisonSociale_);
    });
    connect(ActionSupprimer, &QAction::triggered, this, [this] { Supprimer(lvLignes->currentRow()); });
    connect(lvLignes, &QTableWidget::itemSelectionChanged, this, [this] { activerActions(); });
    connect(lvLignes, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { doubleClic(row); });
    auto* boutons = new QDialogButtonBox(this);
    btOK = boutons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    btAnnuler = boutons->addButton(QStringLiteral("Annuler"), QDialogButtonBox::RejectRole);
    btFermer = boutons->addButton(QStringLiteral("Fermer"), QDialogButtonBox::RejectRole);
    connect(btOK, &QPushButton::clicked, this, [this] {
        if (Valider()) accept();
    });
    connect(btAnnuler, &QPushButton::clicked, this, &QDialog::reject);
    connect(btFermer, &QPushButton::clicked, this, &QDialog::reject);
    lay->addWidget(boutons);
    // A refusal by `Preparer` counts like a cancel: the result is false and callers leave their
    // list untouched.
    editerLigne = [this](int mode, TLignePaiement& l, std::int64_t liaison, Currency total, const QString& etab,
                         const QString& nom) {
        TfrmDetailLignePaiementInterne w(main_, dm_, this);
        if (!w.Preparer(mode, l, liaison, total, etab, nom)) return false;
        return w.exec() == QDialog::Accepted;
    };
    // The beneficiaries' data module lives for the time of the call, as in the line window.
    editerBeneficiaire = [this](int mode, std::int64_t id) {
        return ouvrirBeneficiaire(main_, etablissement_, patronyme_, mode, id, numeroBenef_);
    };
    // The miscellaneous creditors are only viewed, as in the line window.
    connect(new QShortcut(QKeySequence::HelpContents, this), &QShortcut::activated, this,
            guarded([] { ShowHelpContext(kAide); }));
    connect(btDetail, &QPushButton::clicked, this, [this] {
        if (beneficiaire_ == 0) return;
        editerBeneficiaire(mode_ == 2 || numeroBenef_ == QLatin1String("00000A") ? 2 : 1, beneficiaire_);
    });
}

// Underlines the group's title while the list has the focus. The focus events are then passed on,
// so the table still handles them itself.
bool TfrmDetailPaiementInterne::eventFilter(QObject* watched, QEvent* e) {
    if (watched == lvLignes && (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut)) {
        QFont f = gbLignes->font();
        f.setUnderline(e->type() == QEvent::FocusIn);
        gbLignes->setFont(f);
        // Entering the list with nothing selected selects its first row.
        if (e->type() == QEvent::FocusIn && lvLignes->selectionModel()->selectedRows().isEmpty() &&
            lvLignes->rowCount() > 0)
            lvLignes->setCurrentCell(0, 0);
    }
    // A double click below the rows reaches no cell: it still adds (or opens the selected line).
    if (watched == lvLignes->viewport() && e->type() == QEvent::MouseButtonDblClick &&
        !lvLignes->itemAt(static_cast<QMouseEvent*>(e)->position().toPoint())) {
        doubleClic(-1);
        // The event is consumed here, so the table does not treat the same double click again.
        return true;
    }
    return QDialog::eventFilter(watched, e);
}

void TfrmDetailPaiementInterne::doubleClic(int row) {
    // A click below the rows leaves no line selected, as in the list of the other windows.
    if (row < 0) lvLignes->setCurrentCell(-1, -1);
    // While viewing, a double click opens the line on which it falls and does nothing elsewhere;
    // otherwise it edits that line or, off the rows, adds a new one. The row is made current first
    // because the view action reads the current row.
    if (mode_ == 2) {
        if (row >= 0) {
            lvLignes->setCurrentCell(row, 0);
            ActionVisualiser->trigger();
        }
    } else if (row >= 0) {
        Modifier(row);
    } else {
        Ajouter();
    }
}

TfrmDetailPaiementInterne::~TfrmDetailPaiementInterne() = default;

// Loads the payment and returns false after a message if it is not found, in which case the window
// must not be run. The search may return several rows: the header comes from the first, and the
// amount is the sum of them all, so rows of 60.00 and 40.00 give 100.00. That sum is what the
// lines must match on saving.
bool TfrmDetailPaiementInterne::Preparer(int mode, std::int64_t paiement, bool destinataireAModifier) {
    mode_ = mode;
    paiement_ = paiement;
    setWindowTitle(mode == 1 ? L("Modification d'un paiement interne") : L("Visualisation d'un paiement interne"));
    const auto rangs = dm_.RecherchePaiementInterne(paiement);
    if (rangs.empty()) {
        main_.GetMessage(131);
        return false;
    }
    const auto& p = rangs.front();
    etablissement_ = p.etablissement;
    patronyme_ = p.patronyme;
    beneficiaire_ = p.beneficiaire;
    numeroBenef_ = p.numeroBeneficiaire;
    raisonSociale_ = p.raisonSociale;
    compteLiaison_ = p.compteLiaisonId;
    montant_ = Currency();
    for (const auto& r : rangs) montant_ = montant_ + r.montant;
    edEtablissement->setText(p.etablissement + QStringLiteral(" - ") + p.patronyme.trimmed());
    edMontant->setText(MontantToStr(montant_));
    edCompteLiaison->setText(p.compteLiaison + QStringLiteral(" - ") + p.libelleCompteLiaison);
    edReference->setText(p.reference);
    edBeneficiaire->setText(p.raisonSociale);
    for (QLineEdit* e : {edEtablissement, edCompteLiaison, edReference, edBeneficiaire}) MontrerDuDebut(e);
    cbDestAModifier->setChecked(destinataireAModifier);
    // The box can be cleared or set again only if it came in ticked; `Valider` uses its enabled
    // state to decide whether to send the value.
    cbDestAModifier->setEnabled(destinataireAModifier && mode != 2);
    // The fingerprint and the ids and amounts in `lues_` record the state as read. They are not
    // updated by edits and go to the save call next to the modified lines.
    dm_.ChargerEmpreinteInterne(paiement, empreinte_);
    lignes_ = dm_.ListeLignesPaiements(paiement);
    lues_.clear();
    editees_.clear();
    for (const auto& l : lignes_) lues_.emplace_back(l->LIGNE_PAIEMENT_ID(), l->MONTANT());
    supprimees_.clear();
    remplirListe();
    btOK->setVisible(mode != 2);
    btAnnuler->setVisible(mode != 2);
    btFermer->setVisible(mode == 2);
    return true;
}

Currency TfrmDetailPaiementInterne::Somme() const {
    Currency s;
    for (const auto& l : lignes_) s = s + l->MONTANT();
    return s;
}

// Rebuilds the whole list in the order of `lignes_`, so that row r is always `lignes_[r]`; sorting
// the table on its own would break every action that takes a row number. The selection is lost, so
// callers set the current cell afterwards.
void TfrmDetailPaiementInterne::remplirListe() {
    lvLignes->setRowCount(0);
    for (const auto& l : lignes_) {
        const int r = lvLignes->rowCount();
        lvLignes->insertRow(r);
        const QStringList cellules = {l->RAISON_SOCIALE(), MontantToStr(l->MONTANT()), l->REFERENCE(), l->NumeroCompte(),
                                      NumeroCompteAffiche(*l, editees_.count(l.get()) > 0), l->DIFFERER(),
                                      l->REGLEMENT()};
        for (int c = 0; c < cellules.size(); ++c) lvLignes->setItem(r, c, new QTableWidgetItem(cellules[c]));
    }
    // Each column as wide as its heading and its values, the window wide enough to show them all.
    lvLignes->resizeColumnsToContents();
    MontrerLesColonnes(lvLignes);
    activerActions();
}

void TfrmDetailPaiementInterne::activerActions() {
    const bool choisie = lvLignes->currentRow() >= 0;
    ActionAjouter->setEnabled(mode_ != 2);
    ActionModifier->setEnabled(mode_ != 2 && choisie);
    // The last line cannot be removed: a payment keeps at least one. `Supprimer` tests this again
    // itself.
    ActionSupprimer->setEnabled(mode_ != 2 && choisie && NombreLignes() > 1);
    ActionVisualiser->setEnabled(choisie);
}

// The new line exists apart from `lignes_` until the line window accepts it, so a cancel simply
// destroys it.
void TfrmDetailPaiementInterne::Ajouter() {
    auto l = std::make_unique<TLignePaiement>();
    l->SetBENEFICIAIRE_PAIEMENT_ID(beneficiaire_);
    l->SetNumeroBeneficiaire(numeroBenef_);
    l->SetPAIEMENT_ID(paiement_);
    // This flag decides in the line window whether the account number is stored as an IBAN or as a
    // RIB.
    l->SetSEPA(ModeSEPA ? QStringLiteral("O") : QStringLiteral("N"));
    if (!editerLigne(0, *l, compteLiaison_, montant_, etablissement_, raisonSociale_)) return;
    // Noted before the move, which empties `l`. The address stays valid because the line itself
    // does not move when the vector grows.
    editees_.insert(l.get());
    lignes_.push_back(std::move(l));
    remplirListe();
    lvLignes->setCurrentCell(NombreLignes() - 1, 0);
}

void TfrmDetailPaiementInterne::Modifier(int ligne) {
    if (ligne < 0 || ligne >= NombreLignes()) return;
    if (!editerLigne(1, *lignes_[static_cast<std::size_t>(ligne)], compteLiaison_, montant_, etablissement_,
                     raisonSociale_))
        return;
    // From now on the list picks this line's account number by the rule for edited lines.
    editees_.insert(lignes_[static_cast<std::size_t>(ligne)].get());
    remplirListe();
    lvLignes->setCurrentCell(0, 0);
}

void TfrmDetailPaiementInterne::Supprimer(int ligne) {
    if (ligne < 0 || ligne >= NombreLignes() || NombreLignes() < 2) return;
    if (main_.GetMessage(73) != mrYes) return;
    const auto& l = *lignes_[static_cast<std::size_t>(ligne)];
    // Only a stored line has an id to delete on saving; one added in this session just disappears.
    if (l.Etat() != isNew) supprimees_ << QString::number(l.LIGNE_PAIEMENT_ID());
    // Must precede the erase, which destroys the line. An address left in the set could later
    // belong to a new line and mark it as edited.
    editees_.erase(&l);
    lignes_.erase(lignes_.begin() + ligne);
    remplirListe();
    lvLignes->setCurrentCell(0, 0);
}

// Returns true when the window may close. Outside mode 1 there is nothing to write. In mode 1 the
// lines must add up exactly to the payment: for 100.00, lines of 60.00 and 30.00 are refused until
// the missing 10.00 is added.
bool TfrmDetailPaiementInterne::Valider() {
    if (mode_ != 1) return true;
    if (Somme() != montant_) {
        lvLignes->setFocus();
        main_.GetMessage(193);
        return false;
    }
    // The request holds plain pointers to lines still owned by `lignes_` and to the member
    // fingerprint, so neither may change before the save call returns.
    TModificationsInterne m;
    for (auto& l : lignes_) m.lignes.push_back(l.get());
    for (const QString& id : supprimees_) m.supprimees.push_back(id.toLongLong());
    m.lues = lues_;
    m.empreinte = &empreinte_;
    if (cbDestAModifier->isEnabled()) m.destinataireAModifier = cbDestAModifier->isChecked();
    const TIssueEcriture r = dm_.EnregistrerPaiementInterne(paiement_, m);
    if (!r.Ecrit()) {
        // A failed save may carry a first message, shown only if its number is not 0, before the
        // main one. The window then stays open with the edits kept.
        if (r.avant) main_.GetMessage(r.avant);
        main_.GetMessage(r.message);
    }
    return r.Ecrit();
}

}  // namespace qor::ledrin::payments
