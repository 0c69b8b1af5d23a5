/*
 * Edits one means of payment against lists read once, when the window is built: accounts, free
 * deposit accounts and holders. The combo boxes carry positions in those lists, so the lists must
 * keep their order while the dialog lives. Leaving the account box decides which fields are open
 * and whether an existing means is shared. OK runs that step again, gathers the fields into one
 * record, has ControlerMoyen judge it and then lets valider write to the authorisation's objects.
 * Apply does the same and empties the fields for another entry.
 */
#include "ledrin/cash_office_rights/ui/means_dialog.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "framework/bank_identifiers.h"
#include "framework/business_objects_cash_office.h"
#include "framework/establishments.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/tools.h"
#include "framework/ui/search_combo.h"
#include "framework/ui/guarded_handler.h"
#include "ledrin/cash_office_rights/entry_checks.h"
#include "platform/text/formats.h"

namespace qor::ledrin::cash_office_rights {

namespace {

// First line of the holder box, stored with -1 as its data. Position 0 therefore means a holder
// still to be created, and valider relies on that.
const QString kNouvelIntitule = QString::fromUtf8("Nouvel intitulé");

// Removes the plain space, the no-break space and the narrow no-break space, so that "1 234,50"
// becomes "1234,50" whichever of them separates the thousands. The text comes by value, so the
// field on screen keeps its spacing.
QString sansBlancs(QString t) {
    t.remove(QLatin1Char(' ')).remove(QChar(0x00A0)).remove(QChar(0x202F));
    return t;
}

// The other side's usable cash or deposit means a mixed authorisation may share on this account.
TMoyenReglement* moyenPartageable(const THabilVavuv& h, const CompteOffert& c, bool recettes, const TMoyenReglement* edite) {
    // Sharing exists only when the authorisation covers both sides; for the others the answer is
    // null at once.
    if (!h.IsVavuvMixte()) return nullptr;
    const TMoyenReglements& moyens = h.MoyenReglements();
    for (int i = 0; i < moyens.Count(); ++i) {
        TMoyenReglement& m = moyens.Moyen(i);
        // The edited means cannot share with itself, and one that already serves both sides has
        // nothing left to share.
        if (&m == edite || !m.IsUtilisable() || m.IsMixte()) continue;
        const bool autreCote = recettes ? m.IsAvance() : m.IsRecette();
        if (!autreCote || !m.Compte() || m.Compte()->ID() != c.id) continue;
        // Being on the same account is not enough: both the offered account and the existing means
        // must be cash, or both must be deposit.
        if ((c.A("CAISS") && m.HasFonctionCAISS()) || (c.Depot() && m.IsDepot())) return &m;
    }
    return nullptr;
}

}  // namespace

// The order of the steps matters: the widgets come first, then the lists, then the lines of the
// account box, and last the values of an existing means, because charger looks its account and its
// deposit account up in what was filled before.
TfrmDetailMoyensReglement::TfrmDetailMoyensReglement(TdmMain& dm, THabilVavuv& habilitation, TMoyenReglement* moyen,
                                                     int mode, const QString& cote, bool sepa, const QString& zone,
                                                     QWidget* parent)
    : QDialog(parent), main_(dm), dm_(dm), h_(habilitation), moyen_(moyen), mode_(mode), cote_(cote), sepa_(sepa),
      zone_(zone) {
    setObjectName(QStringLiteral("frmDetailMoyensReglement"));
    static const char* const titres[] = {"Saisie d'un moyen de règlement", "Modification d'un moyen de règlement",
                                         "Visualisation d'un moyen de règlement", "Suppression d'un moyen de règlement"};
    // The mode is held between 0 and 3 for the title alone, so -1 reads the first title and 7 the
    // last instead of running off the array. The other tests use the mode as given.
    setWindowTitle(QString::fromUtf8(titres[mode < 0 ? 0 : mode > 3 ? 3 : mode]));
    auto* principal = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    cbCpte = new QComboBox(this);
    cbCpte->setObjectName(QStringLiteral("cbCpte"));
    BrancherRechercheCombo(cbCpte);
    cbCpte->setMinimumContentsLength(30);
    edCode = new QLineEdit(this);
    edCode->setMaxLength(7);
    edLibelle = new QLineEdit(this);
    edLibelle->setMaxLength(15);
    cbCheque = new QCheckBox(QString::fromUtf8("Bordereau chèques"), this);
    seCheque = new QSpinBox(this);
    seCheque->setRange(0, 200);
    lbCheque = new QLabel(QString::fromUtf8("Nb chèques par bordereau"), this);
    lbCheque->setBuddy(seCheque);
    auto* cheques = new QHBoxLayout;
    cheques->addWidget(cbCheque);
    cheques->addWidget(lbCheque);
    cheques->addWidget(seCheque);
    f->addRow(QStringLiteral("Compte"), cbCpte);
    f->addRow(QStringLiteral("Code"), edCode);
    f->addRow(QString::fromUtf8("Libellé"), edLibelle);
    f->addRow(cheques);
    principal->addLayout(f);

    gbDepot = new QGroupBox(QString::fromUtf8("Compte de dépôt"), this);
    auto* fd = new QFormLayout(gbDepot);
    rbOuverture = new QRadioButton(QString::fromUtf8("Ouverture de compte de dépôt"), gbDepot);
    rbCompteDepot = new QRadioButton(QString::fromUtf8("Compte de dépôt"), gbDepot);
    auto* options = new QButtonGroup(this);
    options->addButton(rbOuverture);
    options->addButton(rbCompteDepot);
    rbOuverture->setChecked(true);
    cbRIB = new QComboBox(gbDepot);
    BrancherRechercheCombo(cbRIB);
    // Separating blanks count towards this limit; they are removed only when the value is read for
    // the checks and for saving.
    cbRIB->lineEdit()->setMaxLength(zone == QLatin1String("E") ? 30 : 26);
    cbIban = new QComboBox(gbDepot);
    BrancherRechercheCombo(cbIban);
    cbIban->lineEdit()->setMaxLength(42);
    edBic = new QLineEdit(gbDepot);
    edBic->setMaxLength(11);
    edLibelleCptDep = new QLineEdit(gbDepot);
    edLibelleCptDep->setMaxLength(30);
    cbTeneurCpt = new QComboBox(gbDepot);
    BrancherRechercheCombo(cbTeneurCpt);
    cbTeneurCpt->lineEdit()->setMaxLength(30);
    edMaxAuto = new TNombreCurrency(gbDepot);
    edMaxAuto->setObjectName(QStringLiteral("edMaxAuto"));
    edMaxAuto->SetValue(Currency());
    fd->addRow(rbOuverture);
    fd->addRow(rbCompteDepot);
    fd->addRow(QStringLiteral("RIB"), cbRIB);
    fd->addRow(QStringLiteral("I.B.A.N."), cbIban);
    fd->addRow(QStringLiteral("B.I.C."), edBic);
    fd->addRow(QString::fromUtf8("Libellé"), edLibelleCptDep);
    fd->addRow(QStringLiteral("Teneur de compte"), cbTeneurCpt);
    fd->addRow(QString::fromUtf8("Maximum autorisé"), edMaxAuto);
    principal->addWidget(gbDepot);
    // The SEPA switch decides which bank identifier is typed.
    (sepa ? cbRIB : cbIban)->setVisible(false);
    if (!sepa) edBic->setVisible(false);
    // isVisibleTo tells whether a field would show once the group does. Plain isVisible is still
    // false for all three here, as the window is not yet on screen, and would hide each label.
    for (QWidget* w : {static_cast<QWidget*>(cbRIB), static_cast<QWidget*>(cbIban), static_cast<QWidget*>(edBic)})
        if (!w->isVisibleTo(gbDepot))
            if (auto* l = fd->labelForField(w)) l->setVisible(false);

    auto* boutons = new QHBoxLayout;
    btAppliquer = new QPushButton(QStringLiteral("Appliquer"), this);
    btOK = new QPushButton(QStringLiteral("OK"), this);
    btAnnuler = new QPushButton(mode == mdVisualisation ? QStringLiteral("&Fermer") : QStringLiteral("Annuler"), this);
    boutons->addStretch();
    for (auto* b : {btAppliquer, btOK, btAnnuler}) boutons->addWidget(b);
    principal->addLayout(boutons);
    btAppliquer->setVisible(mode == mdCreation);
    btAppliquer->setDefault(mode == mdCreation);
    btOK->setVisible(mode != mdVisualisation);
    // accept() hides the window, and btOKClick reads isVisible on the cheque box, so the values
    // must be applied before it is called.
    connect(btOK, &QPushButton::clicked, this, guarded([this] {
                if (btOKClick()) accept();
            }));
    connect(btAppliquer, &QPushButton::clicked, this, guarded([this] { btAppliquerClick(); }));
    connect(btAnnuler, &QPushButton::clicked, this, &QDialog::reject);
    // Picking a line and then leaving the box calls cbCpteExit twice for one choice; it drops the
    // second call because the text has not changed.
    connect(cbCpte, &QComboBox::activated, this, guarded([this](int) { cbCpteExit(); }));
    connect(cbCpte->lineEdit(), &QLineEdit::editingFinished, this, guarded([this] { cbCpteExit(); }));
    // Each change of this button, from the user or from the code, resets which deposit fields are
    // open. Code that sets it and wants another state must call verrouillerDepot afterwards.
    connect(rbCompteDepot, &QRadioButton::toggled, this, guarded([this](bool) {
                verrouillerDepot(mode_ == mdCreation || mode_ == mdModification, rbCompteDepot->isChecked() &&
                                                                                     (mode_ == mdCreation || mode_ == mdModification));
            }));
    // Choosing a free account shows what it holds.
    const auto choisirLibre = [this](int i) {
        // Rows of both identifier boxes follow the order of libres_; a position outside that list
        // has no account behind it and is ignored.
        if (i < 0 || i >= static_cast<int>(libres_.size())) return;
        const DepotLibre& d = libres_[static_cast<std::size_t>(i)];
        // Both boxes move together, the hidden one included, so either gives the same row. Setting
        // the index from code does not emit activated, so this does not call itself again.
        cbRIB->setCurrentIndex(i);
        cbIban->setCurrentIndex(i);
        edBic->setText(d.bic);
        edLibelleCptDep->setText(d.libelle);
        cbTeneurCpt->setCurrentText(d.teneur);
        edMaxAuto->setText(MontantToStr(d.maximum));
    };
    connect(cbRIB, &QComboBox::activated, this, guarded(choisirLibre));
    connect(cbIban, &QComboBox::activated, this, guarded(choisirLibre));

    // An empty or non-numeric identifier converts to 0, and the queries then receive -1; "42" is
    // passed as 42.
    const long long hid = h_.ID().toLongLong();
    comptes_ = dm_.ComptesMoyens(h_.Etablissement().ETABLISSEMENT_ID, hid > 0 ? hid : -1);
    libres_ = dm_.ComptesDepotLibres(hid > 0 ? hid : -1);
    teneurs_ = dm_.Teneurs();
    for (const DepotLibre& d : libres_) {
        // Outside zone "E" the number goes through FormaterRIB for display; in that zone it is
        // shown as stored.
        cbRIB->addItem(zone == QLatin1String("E") ? d.rib : FormaterRIB(d.rib));
        cbIban->addItem(FormaterIBAN(d.iban));
    }
    // Qt selects the first line added to an empty combo box. Without this reset depotChoisi would
    // report the first free account although nobody picked it.
    cbRIB->setCurrentIndex(-1);
    cbIban->setCurrentIndex(-1);
    cbTeneurCpt->addItem(kNouvelIntitule, -1);
    for (const Teneur& t : teneurs_) cbTeneurCpt->addItem(t.libelle, t.id);
    cbTeneurCpt->setCurrentIndex(0);
    // A holder the suite delivers keeps its title: while one is chosen the box takes no typing.
    connect(cbTeneurCpt, &QComboBox::currentIndexChanged, this, [this](int i) {
        bool predefini = false;
        // Position 0, the new title, and -1, no line, never match here, so the box stays open to
        // typing.
        for (const Teneur& t : teneurs_)
            if (i > 0 && t.id == cbTeneurCpt->itemData(i).toInt()) predefini = t.predefini;
        cbTeneurCpt->lineEdit()->setReadOnly(predefini);
    });
    chargerComptes();
    cbCheque->setVisible(false);
    seCheque->setVisible(false);
    lbCheque->setVisible(false);
    // Deposit fields stay closed until an account that calls for them is known, from charger or
    // from cbCpteExit.
    verrouillerDepot(false, false);
    if (moyen_) charger();
    const bool saisie = mode == mdCreation || mode == mdModification;
    if (mode == mdModification) {
        // An existing means may change account only while it is still in the isNew state; its code
        // stays open until it has been transferred ("O").
        cbCpte->setEnabled(moyen_ && moyen_->Etat() == isNew);
        edCode->setEnabled(!moyen_ || moyen_->TRANSFERE() != QLatin1String("O"));
    }
    if (!saisie) {
        for (QWidget* w : {static_cast<QWidget*>(cbCpte), static_cast<QWidget*>(edCode), static_cast<QWidget*>(edLibelle),
                           static_cast<QWidget*>(cbCheque), static_cast<QWidget*>(seCheque)})
            w->setEnabled(false);
        // charger opens the deposit group when the means has a deposit account, so viewing and
        // deleting must close it again after that call.
        verrouillerDepot(false, false);
    }
}

// Number 0 stands for a message whose wording comes in texte; other numbers are looked up in the
// catalogue. kDejaSignale shows nothing, and a handler set by SetAvertissement takes the place of
// the message box.
void TfrmDetailMoyensReglement::avertir(int message, const QString& texte) {
    if (message == kDejaSignale) return;
    if (avertir_) {
        avertir_(message, texte);
        return;
    }
    const TMsgDlgType genre = message == 11 || message == 76 || message == 78 || message == 86 ? mtInformation : mtWarning;
    MessageDlgQOR(message ? main_.GetMessageTexte(message) : texte, genre, mbOKOnly, 0);
}

// Refills the box from the accounts ComptesProposes returns for the present state of the
// authorisation, keeping what was typed.
void TfrmDetailMoyensReglement::chargerComptes() {
    const QString texte = cbCpte->currentText();
    cbCpte->clear();
    // The pointers must lead into comptes_ itself: the subtraction turns each into its position
    // there, which compteChoisi later uses to find the account again.
    for (const CompteOffert* c : ComptesProposes(comptes_, h_, cote_, mode_ == mdCreation ? nullptr : moyen_))
        cbCpte->addItem(c->Ligne(), static_cast<int>(c - comptes_.data()));
    // Setting the index to -1 also empties the edit field, so the saved text can only be put back
    // after it.
    cbCpte->setCurrentIndex(-1);
    cbCpte->setEditText(texte);
}

// Works from the text rather than the current index, so typing is as good as picking: for a line
// "5411 - Caisse", both the whole line and "5411" match. Gives null for an empty or unknown text.
// The pointer leads into comptes_, which is not refilled after construction.
const CompteOffert* TfrmDetailMoyensReglement::compteChoisi() const {
    const QString texte = cbCpte->currentText().trimmed();
    for (int i = 0; i < cbCpte->count(); ++i)
        if (cbCpte->itemText(i) == texte || cbCpte->itemText(i).section(QStringLiteral(" - "), 0, 0) == texte)
            return &comptes_[static_cast<std::size_t>(cbCpte->itemData(i).toInt())];
    return nullptr;
}

const DepotLibre* TfrmDetailMoyensReglement::depotChoisi() const {
    QComboBox* liste = sepa_ ? cbIban : cbRIB;
    const int i = liste->currentIndex();
    // Typing over a chosen line changes the text but leaves the index where it was. Comparing the
    // two makes an altered number count as a new account, not as the free one picked before.
    if (i < 0 || i >= static_cast<int>(libres_.size()) || liste->currentText() != liste->itemText(i)) return nullptr;
    return &libres_[static_cast<std::size_t>(i)];
}

// options opens the choice between opening and entering an account, champs the details of the
// account entered.
void TfrmDetailMoyensReglement::verrouillerDepot(bool options, bool champs) {
    for (QWidget* w : {static_cast<QWidget*>(rbOuverture), static_cast<QWidget*>(rbCompteDepot)}) w->setEnabled(options);
    for (QWidget* w : {static_cast<QWidget*>(cbRIB), static_cast<QWidget*>(cbIban), static_cast<QWidget*>(edBic),
                       static_cast<QWidget*>(edLibelleCptDep), static_cast<QWidget*>(cbTeneurCpt)})
        w->setEnabled(champs);
    // The maximum of an account to open is entered too.
    edMaxAuto->setEnabled(options || champs);
}

// Needs moyen_ set and the lists already read; the constructor is its only caller.
void TfrmDetailMoyensReglement::charger() {
    const TMoyenReglement& m = *moyen_;
    if (m.Compte()) {
        const QString ligne = m.Compte()->NUMERO() + QStringLiteral(" - ") + m.Compte()->LIBELLE();
        int i = cbCpte->findText(ligne);
        if (i < 0) {
            // Its own account may no longer be offered (another kind took its place): shown all the same.
            for (std::size_t k = 0; k < comptes_.size() && i < 0; ++k)
                if (comptes_[k].id == m.Compte()->ID()) {
                    // The line is added with its position in comptes_, as chargerComptes does, so
                    // that compteChoisi recognises it like any other.
                    cbCpte->addItem(comptes_[k].Ligne(), static_cast<int>(k));
                    i = cbCpte->count() - 1;
                }
        }
        if (i >= 0) cbCpte->setCurrentIndex(i);
        else cbCpte->setEditText(ligne);
    }
    edCode->setText(m.CODE());
    edLibelle->setText(m.LIBELLE());
    const CompteOffert* c = compteChoisi();
    const bool bord = cote_ == QLatin1String("MRRRC") && m.Compte() && m.Compte()->HasFonctionBORD();
    cbCheque->setVisible(bord);
    seCheque->setVisible(bord);
    lbCheque->setVisible(bord);
    // No flag is read for the remittance: a count above zero is what ticks the box, which matches
    // valider storing 0 when it is off.
    cbCheque->setChecked(m.NB_CHEQUES_BORDEREAU() > 0);
    seCheque->setValue(m.NB_CHEQUES_BORDEREAU());
    // Deposit details belong to the authorisation, not to the means, so they are read from there.
    if (m.IsDepot() || (c && c->Depot())) {
        const TCompteDepot& d = h_.CompteDepot();
        // A RIB or an IBAN on record means an account already entered; with neither, the choice
        // falls on opening one.
        const bool renseigne = !d.RIB().isEmpty() || !d.IBAN().isEmpty();
        (renseigne ? rbCompteDepot : rbOuverture)->setChecked(true);
        cbRIB->setEditText(zone_ == QLatin1String("E") ? d.RIB() : FormaterRIB(d.RIB()));
        cbIban->setEditText(FormaterIBAN(d.IBAN()));
        // When the account is also in the free list its row is selected, so depotChoisi returns it
        // instead of treating the text as a new number.
        for (std::size_t k = 0; k < libres_.size(); ++k)
            if (libres_[k].id == d.ID()) {
                cbRIB->setCurrentIndex(static_cast<int>(k));
                cbIban->setCurrentIndex(static_cast<int>(k));
            }
        edBic->setText(d.BIC());
        edLibelleCptDep->setText(d.LIBELLE());
        cbTeneurCpt->setCurrentText(d.TENEUR());
        edMaxAuto->setText(MontantToStr(d.MONTANT_MAX()));
        verrouillerDepot(true, renseigne);
    }
}

void TfrmDetailMoyensReglement::cbCpteExit() {
    if (mode_ != mdCreation && mode_ != mdModification) return;
    // The text alone would not do: before the first exit the remembered text is empty and would
    // equal an empty box, hence the extra flag. Returning here also keeps a second call from
    // overwriting a code or label the user has since typed.
    if (sorti_ && dernierCompte_ == cbCpte->currentText()) return;
    sorti_ = true;
    dernierCompte_ = cbCpte->currentText();
    const CompteOffert* c = compteChoisi();
    const bool recettes = cote_ == QLatin1String("MRRRC");
    const bool bord = recettes && c && c->A("BORD");
    cbCheque->setVisible(bord);
    seCheque->setVisible(bord);
    lbCheque->setVisible(bord);
    // Clears what a previous account allowed, so its cheque count does not follow to an account
    // without remittance.
    if (!bord) {
        cbCheque->setChecked(false);
        seCheque->setValue(0);
    }
    // Sharing is decided afresh for each account text; a choice made for the previous one must not
    // reach valider.
    partage_ = false;
    btAppliquer->setEnabled(true);
    if (!c) {
        verrouillerDepot(false, false);
        return;
    }
    // Sharing is looked for only when adding; an existing means keeps its own entry.
    if (mode_ == mdCreation) {
        if (TMoyenReglement* autre = moyenPartageable(h_, *c, recettes, moyen_)) {
            // One means serves both sides: the dialog shows the existing one.
            partage_ = true;
            avertir(recettes ? 270 : 80);
            btAppliquer->setEnabled(false);
            btOK->setDefault(true);
            // The code and label shown are those of the existing means and remain editable;
            // valider writes them back to it.
            edCode->setText(autre->CODE());
            edLibelle->setText(autre->LIBELLE());
            if (c->Depot()) {
                const TCompteDepot& d = h_.CompteDepot();
                rbCompteDepot->setChecked(!d.RIB().isEmpty() || !d.IBAN().isEmpty());
                cbRIB->setEditText(zone_ == QLatin1String("E") ? d.RIB() : FormaterRIB(d.RIB()));
                cbIban->setEditText(FormaterIBAN(d.IBAN()));
                edBic->setText(d.BIC());
                edLibelleCptDep->setText(d.LIBELLE());
                cbTeneurCpt->setCurrentText(d.TENEUR());
                edMaxAuto->setText(MontantToStr(d.MONTANT_MAX()));
            }
            // Must stay after rbCompteDepot is set, since its toggled handler can open the fields
            // again. The shared deposit account is shown but not edited here.
            verrouillerDepot(false, false);
            return;
        }
    }
    if (c->Depot()) {
        const TCompteDepot& d = h_.CompteDepot();
        const bool renseigne = !d.RIB().isEmpty() || !d.IBAN().isEmpty();
        (renseigne ? rbCompteDepot : rbOuverture)->setChecked(true);
        verrouillerDepot(true, renseigne);
        // Proposes the establishment's holder only if none is picked and the authorisation has
        // none. An answer of 0, or a holder missing from the list, leaves the box as it is.
        if (cbTeneurCpt->currentIndex() <= 0 && d.TENEUR_ID() == 0) {
            const int t = dm_.TeneurEtablissement(h_.Etablissement().ETABLISSEMENT_ID);
            const int i = cbTeneurCpt->findData(t);
            if (t != 0 && i >= 0) cbTeneurCpt->setCurrentIndex(i);
        }
    } else {
        verrouillerDepot(false, false);
    }
}

// Returns true once the change is applied, which lets the caller close the window; false keeps it
// open with the entries in place.
bool TfrmDetailMoyensReglement::btOKClick() {
    if (mode_ == mdVisualisation) return false;
    // Deleting takes nothing from the fields, so it asks for confirmation and skips the entry
    // checks.
    if (mode_ == mdSuppression) {
        if (MessageDlgQOR(QString::fromUtf8("Confirmez-vous la suppression du moyen de règlement ?"), mtConfirmation,
                          mbYesNo, 0) != mrYes)
            return false;
        valider();
        return true;
    }
    // Brings partage_ and the open fields into line with the account text, in case OK comes before
    // the box has reported being left. It does nothing if that text was already handled.
    cbCpteExit();
    const CompteOffert* c = compteChoisi();
    SaisieMoyen s;
    s.mode = mode_;
    s.cote = cote_;
    s.typeHabilitation = h_.Type().ID();
    s.partage = partage_;
    // A text that matches no line is passed on as typed, so that the checks can judge it.
    s.numeroCompte = c ? c->numero : cbCpte->currentText().trimmed();
    s.code = edCode->text();
    s.libelle = edLibelle->text();
    if (moyen_ && mode_ == mdModification) {
        s.numeroCompteActuel = moyen_->Compte() ? moyen_->Compte()->NUMERO() : QString();
        s.codeActuel = moyen_->CODE();
    }
    // isVisible is true only while the window itself is on screen, so a tick counts only in a
    // dialog being shown.
    s.cheques = cbCheque->isVisible() && cbCheque->isChecked();
    s.nbCheques = seCheque->value();
    s.compteDepot = rbCompteDepot->isChecked();
    s.libelleDepot = edLibelleCptDep->text();
    s.teneur = cbTeneurCpt->currentText();
    s.rib = NormaliserIdentifiantBancaire(sansBlancs(cbRIB->currentText()));
    s.iban = NormaliserIdentifiantBancaire(sansBlancs(cbIban->currentText()));
    s.bic = edBic->text().trimmed().toUpper();
    // With the SEPA switch on, the RIB key checked is that of the French RIB inside the IBAN.
    if (sepa_) s.rib = s.iban.mid(4, 30);
    // The optional result is kept beside s.maximum because both an empty field and an unreadable
    // one become zero there; the test after the checks needs to tell them apart.
    const auto maximum = readNumber(sansBlancs(edMaxAuto->text()));
    s.maximum = maximum.value_or(Currency());
    const long long hid = h_.ID().toLongLong();
    if (c && c->Depot() && s.compteDepot) {
        const DepotLibre* libre = depotChoisi();
        // Choosing again the deposit account this authorisation already has is reported as
        // Nouveau, not as taking a free one.
        if (libre) s.ribConnu = libre->id == h_.CompteDepot().ID() ? RibConnu::Nouveau : RibConnu::LibreMemeType;
        else s.ribConnu = dm_.EtatRib(s.rib, hid > 0 ? hid : -1, c->A("DEPCC") ? QStringLiteral("DEPCC") : QStringLiteral("DEPTR"));
        // The kind must agree: 'C' goes with DEPCC and 'T' with the other deposit kind, so a 'T'
        // account chosen under DEPCC becomes LibreAutreType. A free account without a kind fits
        // both. This replaces the state set just above.
        if (libre && libre->ccpTresor != (c->A("DEPCC") ? QLatin1Char('C') : QLatin1Char('T')) && !libre->ccpTresor.isNull())
            s.ribConnu = RibConnu::LibreAutreType;
    }
    // Every account of the side is acceptable to the checks, which tell why one the list left out is
    // refused (used, or a kind the authorisation holds already).
    std::vector<CompteMoyen> offerts;
    // A shared account is listed under the other side, so it is let in by its identifier.
    for (const CompteOffert& o : comptes_)
        if (o.autorisation == cote_ || (partage_ && c && o.id == c->id))
            offerts.push_back({o.numero, o.fonctions, o.utiliseAilleurs});
    // An existing means is left out of the others, or it would be compared with itself.
    const ResultatMoyen r = ControlerMoyen(s, offerts, AutresMoyens(h_, mode_ == mdCreation ? nullptr : moyen_), sepa_, zone_);
    if (!r.Ok()) {
        if (r.message == 80 || r.message == 270) btAppliquer->setEnabled(false);
        avertir(r.message, r.texte);
        return false;
    }
    // An empty field passes and counts as zero; only a text that is not a number stops a deposit
    // means here.
    if (!maximum && !edMaxAuto->text().trimmed().isEmpty() && c && c->Depot()) {
        avertir(0, QStringLiteral("Montant incorrect : ") + edMaxAuto->text());
        return false;
    }
    // Without an account valider would add a means that has none, so an unknown text stops here
    // even if the checks let it through.
    if (!c && !partage_) {
        avertir(107);
        return false;
    }
    valider();
    return true;
}

// Writes without checking; btOKClick must have accepted the entries or obtained the confirmation
// first. Four outcomes are possible: delete, withdraw one side, join an existing means, or fill a
// new or edited one.
void TfrmDetailMoyensReglement::valider() {
    const bool recettes = cote_ == QLatin1String("MRRRC");
    TMoyenReglements& moyens = h_.MoyenReglements();
    TCompteDepot& depot = h_.CompteDepot();
    if (mode_ == mdSuppression) {
        TMoyenReglement& m = *moyen_;
        // A means serving both sides loses one: deleting from the receipts leaves "RA", from the
        // advances "RR". It is not marked as deleted, and its deposit account stays.
        if (m.IsMixte()) {
            // The other side keeps it.
            m.SetAVANCE_RECETTE(recettes ? QStringLiteral("RA") : QStringLiteral("RR"));
            return;
        }
        if (m.TRANSFERE() == QLatin1String("O")) m.SetUTILISABLE(QStringLiteral("N"));
        // The deposit account goes with its means: clearing the identifier and the holder detaches
        // it from the authorisation.
        if (m.IsDepot()) {
            depot.SetID(QString());
            depot.SetTENEUR(QString());
            depot.SetTENEUR_ID(0);
        }
        // The object stays in the list and only carries the deleted state.
        m.SetEtat(isDeleted);
        return;
    }
    const CompteOffert* c = compteChoisi();
    if (mode_ == mdCreation && partage_) {
        // The means to share was not kept by cbCpteExit, so it is found again by the same search.
        // It becomes "RRA" and no second means is added.
        if (TMoyenReglement* autre = c ? moyenPartageable(h_, *c, recettes, nullptr) : nullptr) {
            autre->SetCODE(edCode->text().trimmed());
            autre->SetLIBELLE(edLibelle->text().trimmed());
            autre->SetAVANCE_RECETTE(QStringLiteral("RRA"));
        }
        return;
    }
    TMoyenReglement& m = mode_ == mdCreation ? moyens.AddMoyenReglement() : *moyen_;
    if (mode_ == mdCreation) {
        m.SetUTILISABLE(QStringLiteral("O"));
        m.SetTRANSFERE(QStringLiteral("N"));
        const QString type = h_.Type().ID();
        // Under a mixed authorisation ("RRA") a new means starts on one side, "RR" or "RA"
        // according to the dialog; otherwise it takes the authorisation's own type.
        m.SetAVANCE_RECETTE(type == QLatin1String("RRA") ? (recettes ? QStringLiteral("RR") : QStringLiteral("RA")) : type);
    }
    // The copy is made again for a new means, for one without an account, or when another account
    // was chosen; otherwise the existing copy is kept.
    if (c && (mode_ == mdCreation || m.Etat() == isNew || !m.Compte() || m.Compte()->ID() != c->id)) {
        // The means keeps its own copy of the account and its functions.
        TCompteCG& compte = m.CreerCompte();
        compte.SetID(c->id);
        compte.SetNUMERO(c->numero);
        compte.SetLIBELLE(c->libelle);
        // Both limits are needed: the list may be shorter than the slots, or longer, in which case
        // the surplus is dropped.
        for (int i = 0; i < c->fonctions.size() && i < TFonctions::kSlots; ++i)
            compte.Fonctions()->Fonction(i).SetFONCTION_ID(c->fonctions.at(i));
        // A means still in the isNew state keeps it; marking it modified would lose the fact that
        // it is an addition.
        if (m.Etat() != isNew) m.SetEtat(isModified);
    }
    m.SetCODE(edCode->text().trimmed());
    m.SetLIBELLE(edLibelle->text().trimmed());
    const bool bordereau = cbCheque->isVisible() && cbCheque->isChecked();
    m.SetBORDEREAU(bordereau ? QStringLiteral("O") : QStringLiteral("N"));
    m.SetNB_CHEQUES_BORDEREAU(bordereau ? seCheque->value() : 0);
    // The deposit account is left untouched when the chosen account is not a deposit one.
    if (!c || !c->Depot()) return;
    const Currency maximum = readNumber(sansBlancs(edMaxAuto->text())).value_or(Currency());
    if (rbCompteDepot->isChecked()) {
        const DepotLibre* libre = depotChoisi();
        // "-1" and the ACreer flag below go together: both mark a number typed by hand, while a
        // free account keeps its own identifier.
        depot.SetID(libre ? libre->id : QStringLiteral("-1"));
        const QString iban = NormaliserIdentifiantBancaire(sansBlancs(cbIban->currentText()));
        depot.SetRIB(sepa_ ? iban.mid(4, 30) : NormaliserIdentifiantBancaire(sansBlancs(cbRIB->currentText())));
        depot.SetIBAN(iban);
        depot.SetBIC(edBic->text().trimmed().toUpper());
        depot.SetLIBELLE(edLibelleCptDep->text().trimmed());
        depot.SetTENEUR(cbTeneurCpt->currentText().trimmed());
        // setCurrentText changes only the text of an editable box, so the current index may be out
        // of date; the holder is searched by its text. Position 0 or no match gives -1, any later
        // line its own identifier.
        const int i = cbTeneurCpt->findText(cbTeneurCpt->currentText());
        depot.SetTENEUR_ID(i > 0 ? cbTeneurCpt->itemData(i).toInt() : -1);
        depot.SetMONTANT_MAX(maximum);
        depot.SetCCP_TRESOR(c->A("DEPCC") ? QLatin1Char('C') : QLatin1Char('T'));
        depot.SetACreer(!libre);
        if (libre) depot.SetEtat(isModified);
        h_.SetOuvertureCompteDepot(false);
    } else {
        // For an account to open, only the maximum is taken from the fields; the RIB, IBAN, label
        // and holder are not written.
        depot.SetID(QStringLiteral("-1"));
        depot.SetMONTANT_MAX(maximum);
        depot.SetACreer(true);
        h_.SetOuvertureCompteDepot(true);
    }
}

bool TfrmDetailMoyensReglement::btAppliquerClick() {
    if (mode_ != mdCreation || !btOKClick()) return false;
    if (apresAppliquer) apresAppliquer();
    // Forces the next exit to be examined even if the same account text is entered again.
    sorti_ = false;
    // Comes after the new means is in the authorisation, so that the proposal takes it into
    // account.
    chargerComptes();
    cbCpte->setCurrentIndex(-1);
    cbCpte->setEditText(QString());
    for (QLineEdit* e : {edCode, edLibelle, edBic, edLibelleCptDep}) e->clear();
    cbRIB->setEditText(QString());
    cbIban->setEditText(QString());
    cbCheque->setChecked(false);
    cbCheque->setVisible(false);
    seCheque->setVisible(false);
    lbCheque->setVisible(false);
    rbOuverture->setChecked(true);
    edMaxAuto->setText(MontantToStr(Currency()));
    // Comes last because ticking rbOuverture can fire the toggled handler, which opens the choice
    // again. The holder box is not reset, so its value serves the next entry.
    verrouillerDepot(false, false);
    cbCpte->setFocus();
    return true;
}

}  // namespace qor::ledrin::cash_office_rights
