/*
 * Runs the entry window of one manual payment, from filling the form to handing the typed values
 * to the data module. Preparer must run before any save: it loads the payment or the remembered
 * values, then the lists that depend on the establishment and the beneficiary. A change of
 * establishment or beneficiary ends in AppliquerDestination, which reloads the payment accounts
 * and the bank details shown. Valider and Appliquer both go through enregistrer, which runs
 * controler before it builds the record. Each list combo shares its row numbers with a vector
 * (beneficiaires_, destinataires_, comptes_, liaisons_), so the two must be refilled together and
 * in the same order. While chargement_ is true, the handlers that reload lists or details stay
 * quiet.
 */
#include "ledrin/payments/ui/manual_payment_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QShortcut>
#include <QFormLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QPushButton>

#include "framework/exceptions.h"
#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/tools.h"
#include "framework/ui/child_window_host.h"
#include "framework/ui/combo_tools.h"
#include "framework/ui/guarded_handler.h"
#include "framework/session_context.h"
#include "framework/ui/numeric_edit.h"
#include "framework/ui/search_combo.h"
#include "ledrin/payments/ui/beneficiary_windows.h"

namespace qor::ledrin::payments {

namespace {

QString L(const char* s) { return QString::fromUtf8(s); }
// The values are the row numbers of cbDestination, so they must follow the order in which the
// constructor adds its items.
enum { kPourOrdre = 0, kBeneficiaire = 1, kAutreDestinataire = 2 };
// Above this amount a cash payment from a treasury account is confirmed.
const Currency kSeuilNumeraire = Currency::fromUnits(750);

// A typed combo: the suite's search by the typed start; the payees' names in capitals.
QComboBox* combo(QWidget* parent, CasseRecherche casse = CasseRecherche::Telle) {
    // The constructor connects to the lineEdit() of the beneficiary combo, which Qt gives only for
    // an editable combo, so the search hook-up has to leave the combo editable.
    auto* c = new QComboBox(parent);
    BrancherRechercheCombo(c, casse);
    return c;
}

// In an editable combo the text can differ from the selected row: with row 2 selected and only the
// start of its name left in the edit, currentIndex() is still 2. A choice counts only when the
// text equals the row's text; an empty selection (-1) is refused before itemText is asked.
bool exact(const QComboBox* c) { return c->currentIndex() >= 0 && c->currentText() == c->itemText(c->currentIndex()); }

}  // namespace

// Builds the widgets and their connections without reading the base. Items are added before the
// handlers are connected, because filling an empty combo selects its first row and would otherwise
// start a reload.
TfrmDetailPaiementManuel::TfrmDetailPaiementManuel(TdmMain& main, TdmPaiementsEnAttente& dm,
                                                   const QStringList& etablissements, QWidget* parent)
    : QDialog(parent), main_(main), dm_(dm) {
    auto* form = new QFormLayout(this);
    cbEtablissement = combo(this);
    cbEtablissement->addItems(etablissements);
    edMontant = new TNumberEdit(this);
    // A setting of zero decimals or fewer falls back to two.
    edMontant->SetDecimalCount(NbDecimales > 0 ? NbDecimales : 2);
    edMontant->SetAllowNegative(false);
    edReference = new QLineEdit(this);
    edReference->setMaxLength(40);
    cbBeneficiaire = combo(this, CasseRecherche::Capitales);
    cbDestination = new QComboBox(this);
    cbDestination->addItems({QStringLiteral("Pour ordre"), QString::fromUtf8("Le bénéficiaire"),
                             QStringLiteral("Autre destinataire")});
    cbDestinataire = combo(this, CasseRecherche::Capitales);
    cbComptePaiement = combo(this);
    cbCompteLiaison = combo(this);
    cbOrdrePaiement = new QCheckBox(QStringLiteral("Ordre de paiement"), this);
    // The user can't tick this box: it mirrors the state of the selected liaison account, and
    // enregistrer does not read it.
    cbOrdrePaiement->setEnabled(false);
    edPieces = new QLineEdit(QStringLiteral("0"), this);
    edPieces->setValidator(new QIntValidator(0, 999, edPieces));
    edPieces->setMaxLength(3);
    cbDifferer = new QCheckBox(QStringLiteral("Différer"), this);
    edModePaiement = new QLineEdit(this);
    edNoCompte = new QLineEdit(this);
    edDomiciliation = new QLineEdit(this);
    // These three only display what afficherCoordonnees writes. controler reads them back as the
    // bank details in force, so typed text must not get into them.
    for (QLineEdit* e : {edModePaiement, edNoCompte, edDomiciliation}) e->setEnabled(false);
    btDetail = new QPushButton(QString::fromUtf8("Détail"), this);
    form->addRow(QStringLiteral("Etablissement"), cbEtablissement);
    form->addRow(QStringLiteral("Montant"), edMontant);
    form->addRow(QString::fromUtf8("Référence"), edReference);
    form->addRow(QString::fromUtf8("Bénéficiaire"), cbBeneficiaire);
    form->addRow(QStringLiteral("Destinataire"), cbDestination);
    form->addRow(QString(), cbDestinataire);
    form->addRow(QStringLiteral("Mode de paiement"), edModePaiement);
    form->addRow(QString::fromUtf8("N° de compte"), edNoCompte);
    form->addRow(QStringLiteral("Domiciliation"), edDomiciliation);
    form->addRow(QStringLiteral("Compte de paiement"), cbComptePaiement);
    form->addRow(QStringLiteral("Compte de liaison"), cbCompteLiaison);
    form->addRow(cbOrdrePaiement);
    form->addRow(QString::fromUtf8("Pièces jointes"), edPieces);
    form->addRow(cbDifferer, btDetail);
    auto* boutons = new QDialogButtonBox(this);
    btAppliquer = boutons->addButton(QStringLiteral("Appliquer"), QDialogButtonBox::ApplyRole);
    btOK = boutons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    btAnnuler = boutons->addButton(QStringLiteral("Annuler"), QDialogButtonBox::RejectRole);
    connect(new QShortcut(QKeySequence::HelpContents, this), &QShortcut::activated, this,
            guarded([] { ShowHelpContext(kAide); }));
    form->addRow(boutons);
    connect(btAppliquer, &QPushButton::clicked, this, [this] { Appliquer(); });
    connect(btOK, &QPushButton::clicked, this, [this] {
        if (Valider()) accept();
    });
    connect(btAnnuler, &QPushButton::clicked, this, &QDialog::reject);
    connect(btDetail, &QPushButton::clicked, this, [this] { Detail(); });
    // A name typed that matches no beneficiary offers to create it.
    connect(cbBeneficiaire->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        // Leaving the field asks nothing while lists are loading, in view mode, for an empty name
        // or for a name that matches its row. The question comes only for a typed name that is not
        // in the list.
        if (chargement_ || mode_ == 2 || cbBeneficiaire->currentText().trimmed().isEmpty() || exact(cbBeneficiaire)) return;
        if (main_.GetMessage(296) == mrYes) Detail();
    });
    // The establishment list is copied into the closure, since the handler outlives the
    // constructor's argument. The beneficiary data module lives just for the duration of the modal
    // call.
    editerBeneficiaire = [this, etablissements](int mode, std::int64_t& id, const QString& nom, QString& etab) {
        TdmBeneficiaire b(main_, CurrentSessionContext());
        return TfrmDetailBeneficiaire::ShowCreateModal(main_, b, etablissements, mode, id, nom, etab);
    };
    connect(cbEtablissement, &QComboBox::currentIndexChanged, this, [this] {
        if (!chargement_) ChangerEtablissement();
    });
    connect(cbBeneficiaire, &QComboBox::currentIndexChanged, this, [this] {
        if (!chargement_) ChangerBeneficiaire();
    });
    connect(cbDestination, &QComboBox::currentIndexChanged, this, [this] {
        if (!chargement_) AppliquerDestination();
    });
    connect(cbDestinataire, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (chargement_) return;
        // Row -1, or a row beyond the vector, gives id 0, which clears the bank details instead of
        // querying for them.
        const std::int64_t id = i >= 0 && i < static_cast<int>(destinataires_.size())
                                    ? destinataires_[static_cast<std::size_t>(i)].id
                                    : 0;
        afficherCoordonnees(id ? dm_.CoordonneesBancairesDest(id) : std::nullopt);
    });
    // This handler does not test chargement_: the order box has to follow the liaison account also
    // when Preparer or a change of establishment selects or clears it.
    connect(cbCompteLiaison, &QComboBox::currentIndexChanged, this, [this](int i) {
        cbOrdrePaiement->setChecked(i >= 0 && i < static_cast<int>(liaisons_.size()) &&
                                    liaisons_[static_cast<std::size_t>(i)].etat == QLatin1String("OUI"));
    });
}

QString TfrmDetailPaiementManuel::codeEtablissement() const {
    // The code is what precedes the first " - ": "12 - Nord - Annexe" gives "12". Text that
    // matches no row gives an empty code, which controler refuses.
    return exact(cbEtablissement) ? cbEtablissement->currentText().section(QStringLiteral(" - "), 0, 0).trimmed()
                                  : QString();
}

// Returns 0 for no valid choice, the value callers test for. exact() must come first, as it rules
// out row -1 before the index is cast to an unsigned one.
std::int64_t TfrmDetailPaiementManuel::idChoisi(const QComboBox* c, const std::vector<TLigneCompte>& l) const {
    return exact(c) && c->currentIndex() < static_cast<int>(l.size()) ? l[static_cast<std::size_t>(c->currentIndex())].id
                                                                       : 0;
}

// An id of 0, or one that the list no longer offers, leaves the combo without selection, unlike
// remplirComptes, which falls back to the first row.
void TfrmDetailPaiementManuel::selectionner(QComboBox* c, const std::vector<TLigneCompte>& l, std::int64_t id) {
    c->setCurrentIndex(-1);
    for (int i = 0; i < static_cast<int>(l.size()); ++i)
        if (id != 0 && l[static_cast<std::size_t>(i)].id == id) c->setCurrentIndex(i);
}

// True when the selected beneficiary has the number "00000A". Such a beneficiary is paid pour
// ordre only and can't be deferred. Each call asks the data module for the number.
bool TfrmDetailPaiementManuel::divers() const {
    const int i = cbBeneficiaire->currentIndex();
    if (!exact(cbBeneficiaire) || i >= static_cast<int>(beneficiaires_.size())) return false;
    return dm_.RechercheNumeroBenef(beneficiaires_[static_cast<std::size_t>(i)].id) == QLatin1String("00000A");
}

bool TfrmDetailPaiementManuel::Preparer(int mode, std::int64_t paiement, const TSaisieMemorisee& memoire) {
    mode_ = mode;
    memoire_ = memoire;
    paiement_ = paiement;
    setWindowTitle(mode == 0   ? L("Création d'un paiement manuel")
                   : mode == 1 ? L("Modification d'un paiement manuel")
                               : L("Visualisation d'un paiement manuel"));
    TPaiementManuel p;
    if (mode == 0) {
        etablissement_ = memoire.etablissement;
        p.reference = memoire.reference;
        // An empty remembered account converts to 0, which further down means that no account is
        // preselected.
        p.comptePaiement = memoire.comptePaiement.toLongLong();
        p.typeDestinataire = QStringLiteral("B");
    } else {
        const auto lu = dm_.LirePaiementManuel(paiement);
        if (!lu) {
            main_.GetMessage(130);
            return false;
        }
        if (lu->valide) {
            main_.GetMessage(131);
            return false;
        }
        etablissement_ = lu->etablissement;
        p = lu->p;
        // The copy as read goes back with the save, so that it can be compared with what the base
        // then holds. In creation charge_ is left unset.
        charge_ = lu->p;
    }
    etablissementCharge_ = etablissement_;
    etabId_ = etablissement_.isEmpty() ? -1 : dm_.GetEtabId(etablissement_);
    // Selecting the establishment, beneficiary and destination would otherwise start their
    // handlers, which reset the destination and accounts while the form is half filled.
    chargement_ = true;
    cbEtablissement->setCurrentIndex(-1);
    // The separator is part of the comparison, so that code "12" does not select the row "123 -
    // ...".
    for (int i = 0; i < cbEtablissement->count(); ++i)
        if (!etablissement_.isEmpty() && cbEtablissement->itemText(i).startsWith(etablissement_ + QStringLiteral(" - ")))
            cbEtablissement->setCurrentIndex(i);
    edMontant->SetCurrencyValue(p.montant);
    edReference->setText(p.reference);
    beneficiaires_ = etablissement_.isEmpty() ? std::vector<TLigneTiers>{} : dm_.ListeBenef(etablissement_);
    cbBeneficiaire->clear();
    for (const auto& b : beneficiaires_) cbBeneficiaire->addItem(b.nom);
    // Filling an empty combo selects its first row, so the selection is removed before the stored
    // beneficiary is looked for. Without this, a new payment would open on the first name.
    cbBeneficiaire->setCurrentIndex(-1);
    for (int i = 0; i < static_cast<int>(beneficiaires_.size()); ++i)
        if (p.beneficiaire != 0 && beneficiaires_[static_cast<std::size_t>(i)].id == p.beneficiaire)
            cbBeneficiaire->setCurrentIndex(i);
    cbDestination->setCurrentIndex(p.typeDestinataire == QLatin1String("O")   ? kPourOrdre
                                   : p.typeDestinataire == QLatin1String("B") ? kBeneficiaire
                                                                              : kAutreDestinataire);
    chargement_ = false;
    // Runs once the establishment, beneficiary and destination are in place, because it reads all
    // three to load the accounts, the recipients and the bank details.
    AppliquerDestination();
    // Must follow AppliquerDestination, which refills the accounts and may select the treasury
    // one. The stored or remembered account takes precedence; if it isn't offered, nothing stays
    // selected and controler asks for one.
    if (p.comptePaiement != 0) selectionner(cbComptePaiement, comptes_, p.comptePaiement);
    // chargement_ is false again here on purpose: selecting the recipient runs its handler, which
    // shows that recipient's bank details.
    if (p.destinataire != 0)
        for (int i = 0; i < static_cast<int>(destinataires_.size()); ++i)
            if (destinataires_[static_cast<std::size_t>(i)].id == p.destinataire) cbDestinataire->setCurrentIndex(i);
    cbDifferer->setChecked(p.differer == QLatin1String("O"));
    cbDifferer->setEnabled(!divers());
    // A payment stored pour ordre keeps its destination until another beneficiary is chosen; the
    // miscellaneous creditors are paid only so.
    cbDestination->setEnabled(mode != 2 && cbDestination->currentIndex() != kPourOrdre);
    liaisons_ = etablissement_.isEmpty() ? std::vector<TLigneCompte>{} : dm_.ListeCompteLiaison(etablissement_);
    cbCompteLiaison->clear();
    for (const auto& c : liaisons_) cbCompteLiaison->addItem(c.Texte());
    selectionner(cbCompteLiaison, liaisons_, p.compteLiaison);
    edPieces->setText(QString::number(p.nbPieces));
    btAppliquer->setVisible(mode == 0);
    btAppliquer->setDefault(mode == 0);
    btOK->setDefault(mode == 1);
    btOK->setVisible(mode != 2);
    btAnnuler->setText(mode == 2 ? QStringLiteral("Fermer") : QStringLiteral("Annuler"));
    // Comes last, since AppliquerDestination and the lines above may enable some of these fields.
    if (mode == 2)
        for (QWidget* w : std::initializer_list<QWidget*>{cbEtablissement, edMontant, edReference, cbBeneficiaire,
                                                          cbDestination, cbDestinataire, cbComptePaiement,
                                                          cbCompteLiaison, edPieces, cbDifferer})
            w->setEnabled(false);
    return true;
}

// Shows the RIB with its domiciliation when the SEPA flag is not "O" and a RIB exists, else the
// IBAN with the BIC. Without details the three fields stay empty.
void TfrmDetailPaiementManuel::afficherCoordonnees(const std::optional<TCoordonneesBancaires>& c) {
    edModePaiement->clear();
    edNoCompte->clear();
    edDomiciliation->clear();
    if (!c) return;
    // controler reads the mode back from the text before " - ", so this format must not change
    // alone. A mode of 0 is left blank and read back as 0.
    if (c->modePaiement > 0) edModePaiement->setText(QString::number(c->modePaiement) + QStringLiteral(" - ") + c->libelleMode);
    if (c->sepa != QLatin1String("O") && !c->rib.trimmed().isEmpty()) {
        edNoCompte->setText(TdmPaiementsEnAttente::FormaterRIB(c->rib.trimmed(), c->modePaiement, CodeMetropole));
        edDomiciliation->setText(c->domiciliation);
    } else {
        edNoCompte->setText(TdmPaiementsEnAttente::FormaterIBAN(c->iban.trimmed()));
        edDomiciliation->setText(c->bic);
    }
}

// Brings the recipient list, bank details and payment accounts in line with the chosen
// destination. It selects no beneficiary or destination itself, so callers set those first,
// usually under chargement_, and then call it once.
void TfrmDetailPaiementManuel::AppliquerDestination() {
    const int dest = cbDestination->currentIndex();
    // Read before the lists are refilled: remplirComptes replaces comptes_, and the account chosen
    // so far would be lost.
    const std::int64_t garde = idChoisi(cbComptePaiement, comptes_);
    const int bi = cbBeneficiaire->currentIndex();
    const std::int64_t benef =
        exact(cbBeneficiaire) && bi < static_cast<int>(beneficiaires_.size()) ? beneficiaires_[static_cast<std::size_t>(bi)].id : 0;
    chargement_ = true;
    QStringList fonctions{QStringLiteral("PMTD")};
    std::int64_t choisi = garde;
    if (dest == kPourOrdre) {
        afficherCoordonnees(std::nullopt);
        cbDestinataire->clear();
        cbDestinataire->setEnabled(false);
        fonctions = divers() ? QStringList{QStringLiteral("PMTO"), QStringLiteral("PMTD")}
                             : QStringList{QStringLiteral("PMTO")};
    } else if (dest == kBeneficiaire) {
        cbDestinataire->clear();
        cbDestinataire->setEnabled(false);
        // Only a new payment is moved to the establishment's treasury account. A modification
        // keeps the account chosen so far, if it is still offered.
        if (mode_ == 0 && etabId_ >= 0) {
            const std::int64_t tresor = dm_.ComptePMECR(etabId_);
            if (tresor != 0) choisi = tresor;
        }
        afficherCoordonnees(benef ? dm_.CoordonneesBancairesBenef(benef) : std::nullopt);
    } else {
        cbDestinataire->setEnabled(mode_ != 2);
        destinataires_ = benef ? dm_.ListeDest(benef) : std::vector<TLigneTiers>{};
        cbDestinataire->clear();
        for (const auto& t : destinataires_) cbDestinataire->addItem(t.nom);
        // No recipient is preselected, so the bank details are cleared too until one is chosen;
        // controler refuses the save without it.
        cbDestinataire->setCurrentIndex(-1);
        afficherCoordonnees(std::nullopt);
    }
    remplirComptes(fonctions, choisi);
    chargement_ = false;
}

void TfrmDetailPaiementManuel::remplirComptes(const QStringList& fonctions, std::int64_t choisi) {
    comptes_ = dm_.ListeComptePaiement(etabId_, fonctions);
    cbComptePaiement->clear();
    for (const auto& c : comptes_) cbComptePaiement->addItem(c.Texte());
    // The first account is the fallback. It is replaced just below when the wanted one is in the
    // list, and an empty list leaves no selection.
    cbComptePaiement->setCurrentIndex(comptes_.empty() ? -1 : 0);
    if (choisi != 0)
        for (int i = 0; i < static_cast<int>(comptes_.size()); ++i)
            if (comptes_[static_cast<std::size_t>(i)].id == choisi) cbComptePaiement->setCurrentIndex(i);
}

void TfrmDetailPaiementManuel::ChangerEtablissement() {
    const QString code = codeEtablissement();
    // Choosing the same establishment again must not wipe the beneficiary and the liaison account.
    if (code == etablissement_) return;
    etablissement_ = code;
    etabId_ = code.isEmpty() ? -1 : dm_.GetEtabId(code);
    // Without a known establishment the lists keep their former content, but etabId_ is -1 and
    // controler refuses to save.
    if (etabId_ < 0) return;
    chargement_ = true;
    beneficiaires_ = dm_.ListeBenef(code);
    cbBeneficiaire->clear();
    for (const auto& b : beneficiaires_) cbBeneficiaire->addItem(b.nom);
    cbBeneficiaire->setCurrentIndex(-1);
    liaisons_ = dm_.ListeCompteLiaison(code);
    cbCompteLiaison->clear();
    for (const auto& c : liaisons_) cbCompteLiaison->addItem(c.Texte());
    cbCompteLiaison->setCurrentIndex(-1);
    chargement_ = false;
    AppliquerDestination();
    // Whatever the mode, another establishment pays from its own treasury account, else its first
    // account; paid pour ordre it offers its transfer accounts beside its pour-ordre ones.
    chargement_ = true;
    const bool pourOrdre = cbDestination->currentIndex() == kPourOrdre;
    const bool aucunPMTD = dm_.ListeComptePaiement(etabId_, {QStringLiteral("PMTD")}).empty();
    // The accounts loaded by AppliquerDestination are replaced here. idChoisi is evaluated before
    // remplirComptes touches comptes_, so the current choice is still found in the old list.
    if (pourOrdre)
        remplirComptes({QStringLiteral("PMTD"), QStringLiteral("PMTO")}, idChoisi(cbComptePaiement, comptes_));
    else
        remplirComptes({QStringLiteral("PMTD")}, dm_.ComptePMECR(etabId_));
    chargement_ = false;
    // Told whatever the destination: the establishment has no payment account of its own.
    if (aucunPMTD)
        MessageDlgQOR(QString::fromUtf8("Aucun compte de paiement pour cet établissement."), mtWarning, mbOKOnly, 0);
}

// Puts the destination back to what suits the new beneficiary: fixed on pour ordre for the number
// "00000A", else the beneficiary in person, with the choice open again outside view mode.
void TfrmDetailPaiementManuel::ChangerBeneficiaire() {
    if (!exact(cbBeneficiaire)) return;
    chargement_ = true;
    if (divers()) {
        cbDestination->setCurrentIndex(kPourOrdre);
        cbDestination->setEnabled(false);
        cbDifferer->setChecked(false);
        cbDifferer->setEnabled(false);
    } else {
        cbDestination->setEnabled(mode_ != 2);
        cbDestination->setCurrentIndex(kBeneficiaire);
        cbDifferer->setEnabled(mode_ != 2);
    }
    chargement_ = false;
    // Called directly, because the destination may already have been on the right row. In that
    // case no index change is signalled and the previous beneficiary's bank details would stay on
    // screen.
    AppliquerDestination();
}

void TfrmDetailPaiementManuel::remplirBeneficiaires(std::int64_t choisi) {
    // The former value is restored rather than false, so that a caller that is itself loading
    // stays protected.
    const bool avant = chargement_;
    chargement_ = true;
    beneficiaires_ = etablissement_.isEmpty() ? std::vector<TLigneTiers>{} : dm_.ListeBenef(etablissement_);
    cbBeneficiaire->clear();
    for (const auto& b : beneficiaires_) cbBeneficiaire->addItem(b.nom);
    cbBeneficiaire->setCurrentIndex(-1);
    for (int i = 0; i < static_cast<int>(beneficiaires_.size()); ++i)
        if (choisi != 0 && beneficiaires_[static_cast<std::size_t>(i)].id == choisi) cbBeneficiaire->setCurrentIndex(i);
    chargement_ = avant;
}

void TfrmDetailPaiementManuel::Detail() {
    const int i = cbBeneficiaire->currentIndex();
    std::int64_t id = exact(cbBeneficiaire) && i < static_cast<int>(beneficiaires_.size())
                          ? beneficiaires_[static_cast<std::size_t>(i)].id
                          : 0;
    // No valid selection means creation under the typed name. An existing beneficiary opens for
    // modification, or for viewing if its number is "00000A" or this window is itself in view
    // mode.
    int mode = 0;
    if (id != 0) {
        const QString numero = dm_.RechercheNumeroBenef(id);
        if (numero.isEmpty()) {
            main_.GetMessage(162);
            return;
        }
        mode = numero == QLatin1String("00000A") || mode_ == 2 ? 2 : 1;
    }
    QString etab = etablissement_;
    if (editerBeneficiaire(mode, id, mode == 0 ? cbBeneficiaire->currentText().trimmed() : QString(), etab) !=
        QDialog::Accepted)
        return;
    // The list is read again, since the name may be new or changed. The explicit
    // ChangerBeneficiaire then reloads the details, as the selection was made with the handlers
    // muted.
    remplirBeneficiaires(id);
    ChangerBeneficiaire();
}

// Checks in a fixed order and stops at the first refusal, with the focus on the field to correct.
// enregistrer indexes the vectors without testing bounds, relying on the combo checks made here.
bool TfrmDetailPaiementManuel::controler() {
    auto refus = [this](int n, QWidget* focus) {
        focus->setFocus();
        main_.GetMessage(n);
        return false;
    };
    if (codeEtablissement().isEmpty() || etabId_ < 0) return refus(99, cbEtablissement);
    const Currency montant = edMontant->CurrencyValue();
    if (montant <= Currency()) return refus(161, edMontant);
    if (!exact(cbBeneficiaire)) return refus(160, cbBeneficiaire);
    const int dest = cbDestination->currentIndex();
    if (dest == kAutreDestinataire && !exact(cbDestinataire)) return refus(159, cbDestinataire);
    const std::int64_t compte = idChoisi(cbComptePaiement, comptes_);
    if (compte == 0) return refus(143, cbComptePaiement);
    // "6 - label" gives 6; an empty field gives 0, meaning that no payment mode is known.
    const int mode = edModePaiement->text().section(QStringLiteral(" - "), 0, 0).trimmed().toInt();
    const bool tresor = dm_.IsCompteTresor(compte);
    if (tresor && dest != kPourOrdre && CodeMetropole != QLatin1Char('E')) {
        // With a treasury account, modes 6, 8 and 99 need neither account number nor
        // domiciliation. Mode 0 does count as needing them, so wholly empty details stop at the
        // first message, and message 97 appears only when a number is shown without a mode.
        const bool requis = mode != 6 && mode != 8 && mode != 99;
        if (requis && edNoCompte->text().trimmed().isEmpty()) {
            btDetail->setFocus();
            MessageDlgQOR(QString::fromUtf8("Coordonnées bancaires obligatoires pour ce compte de paiement, cliquez sur "
                                            "le bouton détail du bénéficiaire pour le renseigner."),
                          mtWarning, mbOKOnly, 0);
            return false;
        }
        if (mode == 0) return refus(97, btDetail);
        if (requis && edDomiciliation->text().trimmed().isEmpty()) return refus(295, btDetail);
    }
    const std::int64_t liaison = idChoisi(cbCompteLiaison, liaisons_);
    if (liaison == 0) return refus(158, cbCompteLiaison);
    if (liaison == compte) return refus(157, cbCompteLiaison);
    // The question is asked last, once nothing else stands in the way. The comparison is strict:
    // 750 passes unasked, 750.01 asks. A payment pour ordre shows no mode, reads as 0 and is not
    // asked.
    if ((CodeMetropole == QLatin1Char('M') || CodeMetropole == QLatin1Char('D')) && mode == 6 && tresor &&
        montant > kSeuilNumeraire && main_.GetMessage(156) != mrYes) {
        edMontant->setFocus();
        return false;
    }
    return true;
}

// A new payment, or the stored one while it still awaits, saved once the checks pass.
bool TfrmDetailPaiementManuel::enregistrer(bool journaliser) {
    // The checks read what the other workstations committed; the save re-reads under its lock.
    main_.RafraichirInstantane();
    if (!controler()) return false;
    TEnregistrementManuel e;
    const int dest = cbDestination->currentIndex();
    TPaiementManuel& p = e.p;
    p.montant = edMontant->CurrencyValue();
    p.reference = edReference->text().trimmed();
    p.beneficiaire = beneficiaires_[static_cast<std::size_t>(cbBeneficiaire->currentIndex())].id;
    p.destinataire = dest == kAutreDestinataire ? destinataires_[static_cast<std::size_t>(cbDestinataire->currentIndex())].id : 0;
    // Preparer maps these letters back to the rows: "O" and "B" by name, anything else as another
    // recipient.
    p.typeDestinataire = dest == kPourOrdre ? QStringLiteral("O") : dest == kBeneficiaire ? QStringLiteral("B") : QStringLiteral("D");
    p.comptePaiement = idChoisi(cbComptePaiement, comptes_);
    p.compteLiaison = idChoisi(cbCompteLiaison, liaisons_);
    p.nbPieces = edPieces->text().toInt();
    p.differer = cbDifferer->isChecked() ? QStringLiteral("O") : QStringLiteral("N");
    e.paiement = mode_ == 0 ? 0 : paiement_;
    e.etablissement = etablissement_;
    // The establishment as it stood when the form was loaded, beside the current one, so that the
    // save receives both if the user changed it.
    e.ancienEtablissement = etablissementCharge_;
    e.etabId = etabId_;
    if (mode_ != 0) e.charge = charge_;
    const TIssueEcriture r = dm_.EnregistrerPaiementManuel(e, journaliser);
    if (!r.Ecrit()) {
        // A refusal carries either its own text or a message number, and a numbered one may have
        // another message to show before it.
        if (r.message == 0 && !r.texte.isEmpty())
            MessageDlgQOR(r.texte, mtWarning, mbOKOnly, 0);
        else {
            if (r.avant) main_.GetMessage(r.avant);
            main_.GetMessage(r.message);
        }
        return false;
    }
    // The new id is what DernierPaiement returns and what Appliquer passes to apresAppliquer.
    if (mode_ == 0) paiement_ = r.id;
    return true;
}

bool TfrmDetailPaiementManuel::Valider() {
    // View mode has nothing to save, so OK simply lets the window close.
    if (mode_ == 2) return true;
    if (!enregistrer(true)) return false;
    // A modification leaves the remembered establishment and account as they were; only the
    // reference is taken from it.
    if (mode_ == 0) {
        memoire_.etablissement = etablissement_;
        memoire_.comptePaiement = QString::number(idChoisi(cbComptePaiement, comptes_));
    }
    memoire_.reference = edReference->text();
    return true;
}

bool TfrmDetailPaiementManuel::Appliquer() {
    if (mode_ != 0) return false;
    // Moving the focus first ends the editing of the field being left, so an unknown beneficiary
    // name is raised before the save. After a success the cursor is also in place for the next
    // entry.
    cbEtablissement->setFocus();
    const QString reference = edReference->text();
    if (!enregistrer(false)) return false;
    memoire_.reference = reference;
    // The fields are emptied with the handlers muted, then AppliquerDestination reloads once for
    // the empty beneficiary. The establishment and the reference stay for the next payment.
    chargement_ = true;
    edMontant->SetCurrencyValue(Currency());
    edReference->setText(reference);
    edPieces->setText(QStringLiteral("0"));
    cbDifferer->setChecked(false);
    cbBeneficiaire->setCurrentIndex(-1);
    cbCompteLiaison->setCurrentIndex(-1);
    cbOrdrePaiement->setChecked(false);
    // The previous payment may have locked the destination on pour ordre.
    cbDestination->setEnabled(true);
    cbDestination->setCurrentIndex(kBeneficiaire);
    chargement_ = false;
    AppliquerDestination();
    afficherCoordonnees(std::nullopt);
    // Runs after the form has been reset, and only if a callback was set, as calling an empty
    // std::function throws.
    if (apresAppliquer) apresAppliquer(paiement_);
    return true;
}

}  // namespace qor::ledrin::payments
