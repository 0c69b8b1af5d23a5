/*
 * Lists the external invoices and credit notes awaiting validation, and lets a read-write user
 * complete them one at a time. The list window owns the data module; the detail dialog borrows it
 * by reference to read, check and save a document. In the dialog, Charger fills the controls,
 * controler tests the entry and valider writes it; "Suivant" then asks a callback of the list for
 * the next row and loads it into the same dialog. The box cbSurExtourne decides between a line of
 * the current budget and an "extourne" order. In the list, remplissage_ holds back RefreshData
 * while the filters are being filled.
 */
#include "pilvo/external/ui/revenue_pending_window.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>

#include "framework/exceptions.h"
#include "framework/grid_columns.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/report_heading.h"
#include "framework/tools.h"
#include "framework/ui/search_combo.h"
#include "framework/ui/dialog_runner.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/main_form.h"
#include "framework/ui/session.h"
#include "framework/ui/standard_buttons.h"
#include "framework/ui/wizard_window.h"
#include "pilvo/budget/imputation_lines.h"
#include "pilvo/budget/ui/budget_line_picker.h"
#include "pilvo/external/revenues/revenue_pending_report.h"
#include "pilvo/external/ui/revenue_validation_wizard.h"
#include "pilvo/references/reference_checks.h"
#include "pilvo/references/references.h"
#include "pilvo/references/ui/imputation_creation.h"
#include "pilvo/references/ui/reference_windows.h"
#include "platform/report/report.h"
#include "platform/report/ui/preview_dialog.h"

namespace qor::pilvo::external {

namespace {
QString T(const char* s) { return QString::fromUtf8(s); }
const QString kTitre = QStringLiteral("Recettes externes en attente");
const QString kDisparu = T("Les informations que vous avez sélectionnées ne sont plus disponibles, veuillez rafraîchir "
                           "votre affichage.");
void avertir(const QString& texte) { MessageDlgQOR(texte, mtWarning, mbOKOnly, 0); }
}  // namespace

// ---- the detail ----

TfrmDetailRecetteExterne::TfrmDetailRecetteExterne(TdmRecExtEnAttente& dm, int mode, Suivant suivant, QWidget* parent)
    : QDialog(parent), dm_(dm), mode_(mode), suivant_(std::move(suivant)) {
    setObjectName(QStringLiteral("frmDetailRecetteExterne"));
    setWindowTitle((mode == mModification ? T("Modification ") : T("Visualisation ")) + T("d'une recette externe"));
    auto* racine = new QVBoxLayout(this);
    auto* document = new QHBoxLayout;
    edFacture = new QLineEdit(this);
    edFacture->setReadOnly(true);
    edFacture->setMaximumWidth(140);
    edAvoir = new QLineEdit(this);
    edAvoir->setReadOnly(true);
    edAvoir->setMaximumWidth(50);
    cbSurExtourne = new QCheckBox(T("Sur recettes d'extourne"), this);
    document->addWidget(new QLabel(QStringLiteral("Facture"), this));
    document->addWidget(edFacture);
    document->addWidget(new QLabel(QStringLiteral("Avoir"), this));
    document->addWidget(edAvoir);
    document->addStretch();
    document->addWidget(cbSurExtourne);
    racine->addLayout(document);

    auto* debiteur = new QFormLayout;
    // Takes the member pointer by reference, so the new field is stored in the dialog. These
    // fields are read-only: the debtor comes with the document and is not saved by valider.
    const auto champ = [&](QLineEdit*& e, const char* libelle, int longueur) {
        e = new QLineEdit(this);
        e->setReadOnly(true);
        e->setMaxLength(longueur);
        debiteur->addRow(T(libelle), e);
    };
    champ(edDebiteur, "Débiteur", 40);
    champ(edAdresse, "Adresse", 40);
    champ(edCodePostal, "Code postal", 5);
    champ(edVille, "Ville", 30);
    racine->addLayout(debiteur);

    db::Connection& c = dm.Connexion();
    RCBCImp = new budget::TRCBCImputationsDBE2(c, this);
    RCBCImp->SetUtilisation(budget::sRecette);
    RCBCImp->SetTypeImputation(budget::tiMono);
    RCBCImp->SetAfficheCompte(true);
    RCBCImp->Choix().etabId = dm.Contexte().etablissementId;
    // Only the continuing-education service and its lines.
    RCBCImp->Choix().OnServicesFilter = [](bool& accepte, const budget::TServiceItem& s) {
        // The code is trimmed and compared without case: "fc " is accepted, "FCA" is not. The
        // filter on the budget lines below applies the same test, so that both lists agree.
        accepte = s.Code.trimmed().compare(QLatin1String("FC"), Qt::CaseInsensitive) == 0;
    };
    RCBCImp->Choix().OnGrilleFilter = [](bool& accepte, const budget::TGrilleItem& g) {
        accepte = g.CodeService.trimmed().compare(QLatin1String("FC"), Qt::CaseInsensitive) == 0;
    };
    RCBCImp->cascadeAutomatique = true;
    RCBCImp->budgetExigeCascade = false;
    RCBCImp->Choix().createDom = true;
    RCBCImp->Choix().createAct = true;
    RCBCImp->Panneau()->Ligne(budget::nvDomaine)->SetMaxLen(6);
    RCBCImp->Panneau()->Ligne(budget::nvActivite)->SetMaxLen(9);
    // The callbacks capture this, which is sound because RCBCImp is a child of the dialog and goes
    // with it. RunGuarded wraps them as guarded does for the buttons.
    RCBCImp->OnCreateDom = [this](const QString& code) { RunGuarded([&] { CreerDomaine(code); }); };
    RCBCImp->OnCreateAct = [this](const QString& code) { RunGuarded([&] { CreerActivite(code); }); };
    RCBCImp->setMinimumHeight(170);
    racine->addWidget(RCBCImp);

    gbExtourne = new QGroupBox(T(" Recette d'extourne "), this);
    auto* le = new QFormLayout(gbExtourne);
    cbDebiteur = new QComboBox(gbExtourne);
    BrancherRechercheCombo(cbDebiteur);
    cbOrdre = new QComboBox(gbExtourne);
    lbBordereau = new QLabel(gbExtourne);
    lbReste = new QLabel(gbExtourne);
    grLignes = new QTableWidget(0, 2, gbExtourne);
    grLignes->setHorizontalHeaderLabels({QStringLiteral("Imputation"), QStringLiteral("Montant")});
    grLignes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grLignes->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    grLignes->verticalHeader()->hide();
    le->addRow(T("Débiteur :"), cbDebiteur);
    le->addRow(T("Ordre :"), cbOrdre);
    le->addRow(T("Bordereau et ordre prévisionnel :"), lbBordereau);
    le->addRow(T("Reste à extourner :"), lbReste);
    le->addRow(grLignes);
    // Hidden until preparerImputation decides which of the two imputation areas to show.
    gbExtourne->hide();
    racine->addWidget(gbExtourne);

    auto* bas = new QFormLayout;
    edMontant = new QLineEdit(this);
    edMontant->setReadOnly(true);
    edMontant->setAlignment(Qt::AlignRight);
    edMontant->setMaximumWidth(160);
    sePieces = new QSpinBox(this);
    // 0 is allowed in the box so that a document without a count can be displayed; controler is
    // what refuses it on saving.
    sePieces->setRange(0, 999);
    edCommentaire = new QLineEdit(this);
    edCommentaire->setMaxLength(60);
    bas->addRow(QStringLiteral("&Montant"), edMontant);
    bas->addRow(T("&Pièces jointes"), sePieces);
    bas->addRow(QStringLiteral("&Commentaire"), edCommentaire);
    racine->addLayout(bas);
    racine->addStretch();

    auto* boutons = new QHBoxLayout;
    boutons->addStretch();
    btSuivant = BoutonGere<TBoutonSuivant>(this);
    btOK = BoutonGere<TBoutonOK>(this);
    btAnnuler = new TBoutonAnnuler(this);
    for (QWidget* b : {static_cast<QWidget*>(btSuivant), static_cast<QWidget*>(btOK), static_cast<QWidget*>(btAnnuler)})
        boutons->addWidget(b);
    racine->addLayout(boutons);
    // Needs both modification mode and a callback that can supply the next document.
    btSuivant->setVisible(mode == mModification && static_cast<bool>(suivant_));
    connect(btOK, &QPushButton::clicked, this, guarded([this] { BtOkClick(); }));
    connect(btSuivant, &QPushButton::clicked, this, guarded([this] { BtSuivantClick(); }));
    // clicked is emitted by the user's action and not by setChecked, so loading a document does
    // not run this handler.
    connect(cbSurExtourne, &QCheckBox::clicked, this, guarded([this](bool) { cbSurExtourneClick(); }));
    // currentIndexChanged also fires for changes made by code, in contrast to clicked. That is why
    // remplirOrdres and remplirDebiteurs block the signals of these two lists while they fill
    // them.
    connect(cbOrdre, &QComboBox::currentIndexChanged, this, guarded([this](int) { cbOrdreChange(); }));
    connect(cbDebiteur, &QComboBox::currentIndexChanged, this, guarded([this](int) { cbDebiteurChange(); }));
    resize(680, 620);
}

TfrmDetailRecetteExterne::~TfrmDetailRecetteExterne() = default;

// Returns the dialog's result, or 0, the value of QDialog::Rejected, when the document is no
// longer found or an exception occurs. Callers therefore see a failed opening as a cancelled one.
int TfrmDetailRecetteExterne::ShowCreateModal(TdmRecExtEnAttente& dm, int mode, const TDocumentListe& document,
                                              Suivant suivant, QWidget* parent) {
    try {
        TfrmDetailRecetteExterne d(dm, mode, std::move(suivant), parent);
        if (!d.Charger(document)) {
            avertir(kDisparu);
            return 0;
        }
        return ExecuterDialogue(d);
    } catch (const std::exception& e) {
        // Reading the document is what can fail here.
        dmMain()->GererErreur(e, kTexteErreur, MessageJournal(438), QStringLiteral("TfrmDetailRecetteExterne.ShowCreateModal"));
        return 0;
    }
}

// Serves both the opening of the dialog and "Suivant". The order matters: afficher sets the box,
// preparerImputation reads it to choose and fill an area, and recalculerExtourne needs the order
// list filled by then.
bool TfrmDetailRecetteExterne::Charger(const TDocumentListe& document) {
    const std::optional<TDocumentRecExt> d =
        document.avoir ? dm_.RechercheAvoir(document.id) : dm_.RechercheFacture(document.id);
    if (!d) return false;
    // Assigned only once the document has been found, so a failed load leaves the dialog on the
    // previous one.
    doc_ = *d;
    avoir_ = document.avoir;
    afficher();
    preparerImputation();
    activerControles();
    recalculerExtourne(true);
    if (mode_ == mModification) sePieces->setFocus();
    return true;
}

void TfrmDetailRecetteExterne::afficher() {
    recalcule_ = false;
    edFacture->setText(doc_.facture);
    edAvoir->setText(avoir_ ? QString::number(doc_.avoir) : QString());
    edDebiteur->setText(doc_.debiteur);
    edAdresse->setText(doc_.adresse);
    edCodePostal->setText(doc_.codePostal);
    edVille->setText(doc_.ville);
    // Remembers that the invoice was loaded on an "extourne" order, a credit note never being so.
    // preparerImputation still needs this after the user has cleared the box.
    chargeAuChargement_ = !avoir_ && doc_.ordreId > 0;
    {
        const QSignalBlocker b(cbSurExtourne);
        cbSurExtourne->setChecked(chargeAuChargement_);
    }
    cbSurExtourne->setVisible(!avoir_);
    edMontant->setText(MontantToStr(doc_.montant));
    sePieces->setValue(doc_.nbPieces);
    edCommentaire->setText(doc_.commentaire);
}

// Shows one area and hides the other, then fills the visible one. Runs at load and each time the
// user clicks the box.
void TfrmDetailRecetteExterne::preparerImputation() {
    const bool extourne = cbSurExtourne->isChecked();
    RCBCImp->setVisible(!extourne);
    gbExtourne->setVisible(extourne);
    if (extourne) {
        remplirDebiteurs();
        return;
    }
    // The levels are filled from the service down to the account, each one after the choice made
    // above it.
    RCBCImp->Charger(true);
    RCBCImp->RemplirServices(false, true, false);
    // A document charged at load and now on the current budget starts from the received codes; a code
    // the budget does not know leaves its level to the user.
    const auto essayer = [](const std::function<void()>& f) {
        // Swallows just the unknown element. Any other exception, such as a failed read, still
        // reaches the caller.
        try {
            f();
        } catch (const budget::EUnknownElement&) {
        }
    };
    // A programmatic choice does not run the cascade: each level is filled before it is chosen.
    const bool recus = doc_.imputationId <= 0 || chargeAuChargement_;
    // recus selects the source. An invoice with imputationId 0 is positioned by the codes received
    // with it; one with imputationId 57 that was not on an order at load is positioned by its
    // saved ids.
    essayer([&] {
        if (recus) RCBCImp->SelectServiceCode(QStringLiteral("FC"), false);
        else RCBCImp->SelectServiceId(doc_.serviceId);
    });
    RCBCImp->RemplirDomaines(false, true, false);
    essayer([&] {
        // An empty code or an id of 0 or less leaves the domain blank, which is a valid choice:
        // valider saves it as -1. The activity follows the same rule.
        if (recus && !doc_.domaine.trimmed().isEmpty()) RCBCImp->SelectDomaineCode(doc_.domaine.trimmed(), false);
        if (!recus && doc_.domaineId > 0) RCBCImp->SelectDomaineId(doc_.domaineId);
    });
    RCBCImp->RemplirActivites(false, true, false);
    essayer([&] {
        if (recus && !doc_.activite.trimmed().isEmpty()) RCBCImp->SelectActiviteCode(doc_.activite.trimmed(), false);
        if (!recus && doc_.activiteId > 0) RCBCImp->SelectActiviteId(doc_.activiteId);
    });
    RCBCImp->RemplirComptes(false, false);
    essayer([&] {
        if (recus && !doc_.compte.trimmed().isEmpty()) RCBCImp->SelectCompteCode(doc_.compte.trimmed(), false);
        // Without the > 0 test used for domain and activity, because the account is not optional:
        // controler refuses to save without one.
        if (!recus) RCBCImp->SelectCompteId(doc_.compteId);
    });
    for (int n = 1; n <= 3; ++n) RCBCImp->Panneau()->Ligne(n)->Combo()->setEnabled(mode_ == mModification);
    // Locked in modification mode too, since the filter admits no service other than "FC".
    RCBCImp->SetServiceEnabled(false);
}

void TfrmDetailRecetteExterne::remplirDebiteurs() {
    // Without the blocker, clearing and filling the list would run cbDebiteurChange and read the
    // orders several times; the call at the end reads them once.
    const QSignalBlocker b(cbDebiteur);
    cbDebiteur->clear();
    cbDebiteur->addItems(dm_.GetDebiteurs(doc_.ordreId));
    // The debtor of the order already attached comes before the debtor named on the invoice.
    const QString courant = !doc_.debiteurExtourne.isEmpty() ? doc_.debiteurExtourne : doc_.debiteur;
    // MatchFixedString compares the whole text without case. A debtor missing from the list gives
    // -1, which leaves the box unselected and the order list empty.
    cbDebiteur->setCurrentIndex(cbDebiteur->findText(courant.trimmed(), Qt::MatchFixedString));
    remplirOrdres(cbDebiteur->currentIndex() >= 0 ? cbDebiteur->currentText() : QString());
}

void TfrmDetailRecetteExterne::CreerDomaine(const QString& texte) {
    // The references module lives for this one call, with the same session context as the list's
    // module.
    references::TdmReferences refs(*dmMain(), dm_.Contexte());
    references::CreerDomaineALaVolee(*RCBCImp, refs, texte);
}

void TfrmDetailRecetteExterne::CreerActivite(const QString& texte) {
    references::TdmReferences refs(*dmMain(), dm_.Contexte());
    references::CreerActiviteALaVolee(*RCBCImp, refs, texte);
}

void TfrmDetailRecetteExterne::cbDebiteurChange() {
    remplirOrdres(cbDebiteur->currentIndex() >= 0 ? cbDebiteur->currentText() : QString());
}

// Keeps cbOrdre and ordres_ parallel: entry i of the box is ordres_[i], which ordreChoisi relies
// on. Anything that sorts or filters one must do the same to the other.
void TfrmDetailRecetteExterne::remplirOrdres(const QString& debiteur) {
    {
        const QSignalBlocker b(cbOrdre);
        cbOrdre->clear();
        ordres_.clear();
        if (!debiteur.isEmpty()) ordres_ = dm_.GetRecExtourne(debiteur, doc_.ordreId);
        // Stays -1, nothing selected, when the order saved with the document is not among those
        // read.
        int choisi = -1;
        for (const TOrdreExtourne& o : ordres_) {
            cbOrdre->addItem(o.Texte(), static_cast<qlonglong>(o.id));
            if (o.id == doc_.ordreId) choisi = cbOrdre->count() - 1;
        }
        cbOrdre->setCurrentIndex(choisi);
        cbOrdre->setEnabled(!debiteur.isEmpty() && mode_ == mModification);
    }
    // Called by hand once the blocker's scope has ended, so that the amounts are recomputed once
    // for the new list, even when the index did not change.
    cbOrdreChange();
}

// Returns nullptr when nothing is selected. The pointer leads into ordres_ and is no longer valid
// after the next remplirOrdres.
const TOrdreExtourne* TfrmDetailRecetteExterne::ordreChoisi() const {
    const int i = cbOrdre->currentIndex();
    return i >= 0 && i < static_cast<int>(ordres_.size()) ? &ordres_[static_cast<size_t>(i)] : nullptr;
}

void TfrmDetailRecetteExterne::cbOrdreChange() {
    lbBordereau->clear();
    lbReste->clear();
    grLignes->setRowCount(0);
    const TOrdreExtourne* o = ordreChoisi();
    btOK->setEnabled(o != nullptr || !cbSurExtourne->isChecked());
    if (!o) return;
    lbBordereau->setText(QString::number(o->noBordereau) + T(" - ") + QString::number(o->noOrdre));
    // What other documents left on the order: this invoice's own share counts as still free.
    const Currency reste = dm_.ResteAExtourner(o->id, doc_.factureId);
    lbReste->setText(MontantToStr(reste));
    const Currency zero;
    // Bounds the order's share between zero and what is left. An amount of 100 with 70 left gives
    // 70 here and 30 in excess; with -5 left, the share is 0 and the whole 100 is in excess.
    const Currency surOrdre = doc_.montant < reste ? doc_.montant : (reste < zero ? zero : reste);
    const auto ligne = [&](const QString& imputation, Currency montant) {
        const int r = grLignes->rowCount();
        grLignes->insertRow(r);
        grLignes->setItem(r, 0, new QTableWidgetItem(imputation));
        auto* m = new QTableWidgetItem(MontantToStr(montant));
        m->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grLignes->setItem(r, 1, m);
    };
    // The order's own line takes what it has left; the excess goes to "0PEXP" of "OP-N-1".
    ligne(o->imputation, surOrdre);
    // Appears only when there is an excess. The two shares add up to the amount of the document,
    // which is what the "Total" row shows.
    if (doc_.montant > surOrdre) ligne(o->service + T(" - OP-N-1 - 0PEXP - ") + o->compte, doc_.montant - surOrdre);
    ligne(QStringLiteral("Total"), doc_.montant);
}

void TfrmDetailRecetteExterne::cbSurExtourneClick() {
    preparerImputation();
    // No message this time: the user has just ticked the box and sees the amounts change.
    if (cbSurExtourne->isChecked()) recalculerExtourne(false);
}

// Applies to invoices on an order for which the module reports that the split must be computed
// again; otherwise it returns at once. It refreshes the display and writes nothing, hence the
// reminder to confirm.
void TfrmDetailRecetteExterne::recalculerExtourne(bool message) {
    if (avoir_ || !cbSurExtourne->isChecked() || !dm_.DepassementARecalculer(doc_.factureId)) return;
    cbOrdreChange();
    if (message)
        avertir(T("Le montant de l'extourne de la facture n° ") + doc_.facture + T(" est recalculé. Pensez à valider."));
    recalcule_ = true;
}

// A credit note keeps its imputation: only its number of documents and its comment can be edited.
// For a credit note of 0 the number is locked as well, and controler and valider make the same
// exception.
void TfrmDetailRecetteExterne::activerControles() {
    const bool modif = mode_ == mModification;
    RCBCImp->setEnabled(modif && !avoir_);
    gbExtourne->setEnabled(modif && !avoir_);
    cbSurExtourne->setEnabled(modif && !avoir_);
    sePieces->setEnabled(modif && !(avoir_ && doc_.montant == Currency()));
    edCommentaire->setReadOnly(!modif);
}

// Returns true when the document may be saved. Missing or unknown entries are refused, while an
// overrun of the forecasts is merely a warning or a question.
bool TfrmDetailRecetteExterne::controler() {
    // A credit note of 0 is exempt because its box is disabled: the user could not correct the
    // number.
    if (!(avoir_ && doc_.montant == Currency()) && sePieces->value() <= 0) {
        avertir(T("Le nombre de pièces jointes doit être supérieur à zéro."));
        sePieces->setFocus();
        return false;
    }
    // The remaining checks concern the imputation, which cannot be changed on a credit note.
    if (avoir_) return true;
    if (cbSurExtourne->isChecked()) {
        if (cbDebiteur->currentIndex() < 0) {
            avertir(T("Vous devez sélectionner un débiteur dans la liste."));
            return false;
        }
        const TOrdreExtourne* o = ordreChoisi();
        if (!o) {
            avertir(T("Vous devez sélectionner un ordre de recette d'extourne dans la liste."));
            return false;
        }
        // Read again at the time of saving, not taken from lbReste, since other documents may have
        // used the order in the meantime.
        const Currency reste = dm_.ResteAExtourner(o->id, doc_.factureId);
        if (doc_.montant > reste) {
            avertir(T("Attention : \r\nLe montant de la recette définitive est supérieur au montant de la recette "
                      "provisoire. La différence va être imputée sur le budget courant en produits exceptionnels. "
                      "\r\nImputation : Domaine OP-N-1, Activité 0PEXP"));
            // Advisory: the excess beyond its line's forecast does not stop the save.
            const Currency zero;
            // What the order cannot absorb, a negative remainder counting as zero: 100 with 70
            // left gives 30, and 100 with -5 left gives 100.
            const Currency excedent = doc_.montant - (reste < zero ? zero : reste);
            if (excedent > dm_.DisponibleDepassement(o->id))
                avertir(T("ATTENTION : dépassement des prévisions de recettes de la ligne budgétaire"));
        }
        return true;
    }
    const auto* service = RCBCImp->GetServiceItem();
    if (!service) {
        avertir(T("Le service est obligatoire."));
        return false;
    }
    // The domain is optional, so an empty box passes. Text that matches no item is refused, or the
    // document would be saved without the domain the user typed. The activity is tested the same
    // way.
    if (!RCBCImp->GetDomaineItem() && !RCBCImp->GetDomaineTexte().trimmed().isEmpty()) {
        avertir(T("Le code domaine n'existe pas. Avant de créer un nouveau domaine, veuillez dérouler la liste des "
                  "domaines existants."));
        return false;
    }
    if (!RCBCImp->GetActiviteItem() && !RCBCImp->GetActiviteTexte().trimmed().isEmpty()) {
        avertir(T("Le code activite n'existe pas. Avant de créer une nouvelle activité, veuillez dérouler la liste "
                  "des activités existantes."));
        return false;
    }
    const auto* compte = RCBCImp->GetCompteItem();
    if (!compte) {
        // No account item means either an empty box or an unknown code; the text left in the box
        // tells which message applies.
        avertir(RCBCImp->GetCompteTexte().trimmed().isEmpty() ? T("Le compte est obligatoire.")
                                                              : T("Le compte n'existe pas."));
        return false;
    }
    // The line's forecast: advisory, the user decides.
    budget::TDepassementBudget d(dm_.Connexion());
    d.genre = budget::TDepassementBudget::Recette;
    d.Reset();
    const auto* domaine = RCBCImp->GetDomaineItem();
    const auto* activite = RCBCImp->GetActiviteItem();
    // -1 stands for a level left blank, as it does in the save.
    d.LireDisponible(service->Id, domaine ? domaine->Id : -1, activite ? activite->Id : -1, compte->Id, true);
    const Currency m = doc_.montant;
    const Currency zero;
    QString question;
    if (d.disponibleTrouve) {
        // The second test makes a negative credit count as exceeded even for a smaller amount: -10
        // against -5 would pass the first comparison alone.
        const bool dansService = m <= d.creditsService && !(d.creditsService < zero);
        const bool dansLigne = m <= d.montantDisponible && !(d.montantDisponible < zero);
        if (dansService && dansLigne) return true;
        // With an amount of 100, 500 left for the service and 80 on the line, the line is
        // reported. With 50 left for the service, the service is reported, whatever the line has.
        question = dansService ? T("Avertissement : Dépassement des prévisions de recettes de la ligne budgétaire. "
                               "Validez-vous ?")
                           : T("Avertissement : Dépassement des prévisions de recettes du service. Validez-vous ?");
    } else {
        // A line absent from the budget always raises a question; the service's credit decides
        // between the two wordings.
        question = m > d.creditsService || d.creditsService < zero
                       ? T("Avertissement : Ligne non ouverte au budget et dépassement des prévisions de recettes du "
                           "service. Validez-vous ?")
                       : T("Ligne non ouverte au budget. Validez-vous ?");
    }
    // Every answer except Cancel lets the save go on.
    return MessageDlgQOR(question, mtWarning, TMsgDlgButtons{mbOK, mbCancel}, 0) != mrCancel;
}

// True means the dialog may close or move on, which in view mode happens without a write. False
// keeps it open with the user's entry intact.
bool TfrmDetailRecetteExterne::valider() {
    // Outside modification mode nothing is written, whatever showed the button.
    if (mode_ != mModification) return true;
    if (!controler()) return false;
    const std::optional<TDocumentRecExt> frais =
        avoir_ ? dm_.RechercheAvoir(doc_.avoirId) : dm_.RechercheFacture(doc_.factureId);
    // The document is read again just before the write; when it is no longer found, nothing is
    // saved.
    if (!frais) {
        avertir(T("Les informations que vous manipulez ont été modifiées par un autre utilisateur et ne peuvent pas "
                  "être sauvegardées. Veuillez annuler votre saisie et rafraîchir votre affichage !"));
        return false;
    }
    try {
        if (avoir_) {
            // A credit note of 0 has nothing to keep.
            if (doc_.montant != Currency()) dm_.MajAvoir(doc_.avoirId, sePieces->value(), edCommentaire->text());
        } else if (cbSurExtourne->isChecked()) {
            // ordreChoisi() cannot be null here, because controler has already refused a missing
            // order. The same holds for the service and account items used below.
            dm_.EnregistrerExtourne(doc_.factureId, ordreChoisi()->id, sePieces->value(), edCommentaire->text());
        } else {
            const auto* domaine = RCBCImp->GetDomaineItem();
            const auto* activite = RCBCImp->GetActiviteItem();
            dm_.MajFacture(doc_.factureId, sePieces->value(), edCommentaire->text(), RCBCImp->GetServiceItem()->Id,
                           domaine ? domaine->Id : -1, activite ? activite->Id : -1, RCBCImp->GetCompteItem()->Id);
        }
    } catch (const EDBMAJImpossible& e) {
        // Shown as it is, and logged as a failed update.
        dmMain()->GererErreur(e, kTexteErreur, MessageJournal(437), QStringLiteral("TfrmDetailRecetteExterne.Enregistrer"));
        // Only a refused update is handled here. Other exceptions leave through the guarded button
        // handler, before accept is reached.
        return false;
    }
    return true;
}

void TfrmDetailRecetteExterne::BtOkClick() {
    if (!valider()) return;
    accept();
}

// Saves first, then asks for the next document, since the callback reads the list again and moves
// on from the one just saved.
void TfrmDetailRecetteExterne::BtSuivantClick() {
    if (mode_ != mModification || !valider()) return;
    const std::optional<TDocumentListe> suivant = suivant_ ? suivant_() : std::nullopt;
    if (!suivant) {
        // No next row: the dialog closes as it does with OK.
        accept();
        return;
    }
    // Charger changes nothing when the document is not found, so after the warning the dialog
    // still shows the one just saved.
    if (!Charger(*suivant)) avertir(kDisparu);
}

// ---- the list ----

TfrmVisuRecExtEnAttente::TfrmVisuRecExtEnAttente(QWidget* parent) : TfrmModeleVisu(parent) {
    setObjectName(QStringLiteral("frmVisuRecExtEnAttente"));
    SetHelpContext(480);
    try {
        dm_ = std::make_unique<TdmRecExtEnAttente>(*dmMain(), ContexteSession());
    } catch (const std::exception& e) {
        LogWindowError(T("Erreur lors de l'ouverture de la fenêtre ! Consulter le journal de l'application."),
                       QString::fromUtf8(e.what()) + QStringLiteral(" TfrmVisuRecExtEnAttente.FormCreate"));
        // Logged, then thrown again: the window must not be completed without its data module.
        throw;
    }
    apercu_ = [this](report::Report& r) { report::ui::preview(r, this); };
    ActionValider = new QAction(QStringLiteral("&Valider"), this);
    AppliquerConseil(ActionValider, QStringLiteral("Valider|Valider les recettes externes en attente"));
    connect(ActionValider, &QAction::triggered, this, guarded([this] { ActionValiderExecute(); }));
    RetirerActions({ActionAjouter, ActionSupprimer});
    ActionAjouter->setEnabled(false);
    AddUserToolAction(ActionValider);
    MenuPropre(kTitre, {ActionModifier, ActionVisualiser, ActionSeparateur2, ActionImprimer, ActionValider,
                        ActionSeparateur3, ActionActualiser});
    // RefreshData returns at once while this flag is set, so nothing done to the boxes here can
    // start a query.
    remplissage_ = true;
    cbSelection->clear();
    // The entries must keep the order of SelectionRecExt, because the index of the box is cast to
    // that type. The index of cbTri is likewise passed to the module as the sort.
    cbSelection->addItems({QStringLiteral("L'ensemble"), QStringLiteral("Une facture"), QStringLiteral("Un domaine"),
                           T("Une activité"), QStringLiteral("Un compte"), QStringLiteral("Sur extourne")});
    cbSelection->setCurrentIndex(0);
    cbTri->clear();
    cbTri->addItems({T("N° de facture"), QStringLiteral("Imputation")});
    cbTri->setCurrentIndex(0);
    cbSearch->setEditable(false);
    cbSearch->setVisible(false);
    remplissage_ = false;
    connect(cbSelection, &QComboBox::currentIndexChanged, this, guarded([this](int) { cbSelectionChange(); }));
    connect(cbSearch, &QComboBox::currentIndexChanged, this, guarded([this](int) { RefreshData(); }));
    connect(cbTri, &QComboBox::currentIndexChanged, this, guarded([this](int) { RefreshData(); }));
    dsGrilleVisu->SetDataset(&dm_->qrGrilleVisu);
    RefreshData();
}

// The query belongs to dm_, which is destroyed before the base class and its data source.
// Detaching it first keeps the grid from referring to a query that no longer exists.
TfrmVisuRecExtEnAttente::~TfrmVisuRecExtEnAttente() { dsGrilleVisu->SetDataset(nullptr); }

void TfrmVisuRecExtEnAttente::Ouvrir(const QString& caption, TFormMode mode) {
    ShowCreate<TfrmVisuRecExtEnAttente>(caption.isEmpty() ? kTitre : caption, mode, voSelectionner | voTrier);
}

// A query that is not open, as after a failed read, counts as empty; Active is tested first so
// that IsEmpty is not asked of a closed query.
bool TfrmVisuRecExtEnAttente::vide() const { return !dm_->qrGrilleVisu.Active() || dm_->qrGrilleVisu.IsEmpty(); }

// Returns the value stored behind the chosen entry, not its text. Empty means no filter, which
// RefreshData and Print both turn into SelectionRecExt::Tout.
QString TfrmVisuRecExtEnAttente::valeurFiltre() const {
    if (cbSelection->currentIndex() <= 0 || cbSearch->currentIndex() < 0) return QString();
    return cbSearch->currentData().toString();
}

void TfrmVisuRecExtEnAttente::cbSelectionChange() {
    const auto selection = static_cast<SelectionRecExt>(cbSelection->currentIndex());
    // Adding the first entry to an empty box selects it, which would otherwise start a query in
    // the middle of the filling.
    remplissage_ = true;
    cbSearch->clear();
    if (selection != SelectionRecExt::Tout) {
        try {
            for (const TValeurFiltreRecExt& v : dm_->ListeFiltre(selection)) cbSearch->addItem(v.texte, v.id);
        } catch (const std::exception& e) {
            // The list a failed read leaves is empty: the window then lists everything.
            cbSearch->clear();
            const QString tag = QStringLiteral("TfrmVisuRecExtEnAttente.cbSelectionChange");
            // The invoice and account lists have their own journal message; the other selections
            // share the last one.
            if (selection == SelectionRecExt::Facture) dmMain()->GererErreur(e, kTexteErreur, MessageJournal(440), tag);
            else if (selection == SelectionRecExt::Compte) dmMain()->GererErreur(e, kTexteErreur, MessageJournal(442), tag);
            else dmMain()->GererErreur(e, kTexteErreur, MessageJournal(443), tag);
        }
    }
    if (cbSearch->count() > 0) cbSearch->setCurrentIndex(0);
    cbSearch->setVisible(selection != SelectionRecExt::Tout);
    // Has to be cleared before RefreshData, which would otherwise return without reading.
    remplissage_ = false;
    RefreshData();
}

// Reads the list again for the current filter and sort, and puts the cursor back on the same
// document. The columns are applied each time, after the data source has been attached again.
void TfrmVisuRecExtEnAttente::RefreshData() {
    if (!dm_ || remplissage_) return;
    // Taken before the query is reopened, while its current row can still be read.
    const TDocumentListe courant = documentCourant();
    dsGrilleVisu->SetDataset(nullptr);
    try {
        dmMain()->RafraichirInstantane();
        auto selection = static_cast<SelectionRecExt>(cbSelection->currentIndex());
        const QString filtre = valeurFiltre();
        // A selection without a chosen value lists everything, as "L'ensemble" does.
        if (filtre.isEmpty()) selection = SelectionRecExt::Tout;
        tousAdmis_ = dm_->OuvrirGrilleVisu(selection, filtre, cbTri->currentIndex());
    } catch (const std::exception& e) {
        dmMain()->GererErreur(e, kTexteErreur, MessageJournal(439), QStringLiteral("TfrmVisuRecExtEnAttente.RefreshData"));
        // After a failed read, validation must not stay enabled on the strength of the previous
        // result.
        tousAdmis_ = false;
    }
    dsGrilleVisu->SetDataset(&dm_->qrGrilleVisu);
    const std::vector<TColonneGrille> colonnes = {
        {QStringLiteral("NUM_FAC"), QStringLiteral("Facture"), 11},
        {QStringLiteral("NUM_AV"), QStringLiteral("Avoir"), 5},
        {QStringLiteral("EXTOURNE"), QStringLiteral("Extourne"), 8},
        {QStringLiteral("IMPUTATION"), QStringLiteral("Imputation"), 20},
        {QStringLiteral("DEBITEUR"), T("Débiteur"), 24},
        {QStringLiteral("MONTANT"), QStringLiteral("Montant"), 14, Qt::AlignRight},
        {QStringLiteral("NB_PIECES"), QStringLiteral("Nb Pj"), 5, Qt::AlignRight},
        {QStringLiteral("ETAT"), QStringLiteral("Etat"), 10}};
    AppliquerColonnes(DBGrid_VisuListe, dsGrilleVisu, colonnes);
    // The columns in the list's order; the imputation takes the free width.
    QHeaderView* entete = DBGrid_VisuListe->horizontalHeader();
    int rang = 0;
    for (const TColonneGrille& col : colonnes)
        for (int c = 0; c < dm_->qrGrilleVisu.FieldCount(); ++c)
            if (dm_->qrGrilleVisu.Columns().at(static_cast<size_t>(c)).name == col.champ) {
                // The visual position is looked up at each move because earlier moves shift the
                // columns. Going through colonnes in order fills the ranks from the left: NUM_FAC
                // takes 0 and IMPUTATION takes 3.
                entete->moveSection(entete->visualIndex(c), rang++);
                if (col.champ == QLatin1String("IMPUTATION")) SetColumnToResize(c);
            }
    // Invoices and credit notes have separate ids, so the search uses the column matching the kind
    // of document.
    if (courant.id > 0)
        dm_->qrGrilleVisu.LocateRow(courant.avoir ? QStringLiteral("AVOIR_EXT_ID") : QStringLiteral("FACTURE_EXT_ID"),
                                    db::Value(static_cast<long long>(courant.id)));
    syncGridToDataset();
    RedimensionnerColonne();
    // Called explicitly because the state of the actions also depends on tousAdmis_, which has
    // just changed.
    dsGrilleVisuDataChange();
}

void TfrmVisuRecExtEnAttente::dsGrilleVisuDataChange() {
    if (!dm_) return;
    const bool rien = vide();
    const bool maj = FormMode() == fmReadWrite;
    ActionModifier->setVisible(maj);
    ActionModifier->setEnabled(maj && !rien);
    ActionVisualiser->setEnabled(!rien);
    ActionImprimer->setEnabled(!rien);
    ActionValider->setVisible(maj);
    // Offered from the unfiltered list only, since the validation wizard is opened without being
    // given any filter.
    ActionValider->setEnabled(maj && tousAdmis_ && cbSelection->currentIndex() == 0);
}

// The credit note id takes precedence: ids 12 and 40 give credit note 12, while 0 and 40 give
// invoice 40. Without a row the result is a default TDocumentListe, which callers set aside by
// testing the id.
TDocumentListe TfrmVisuRecExtEnAttente::documentCourant() const {
    if (!dm_ || vide()) return {};
    db::PagedQuery& q = dm_->qrGrilleVisu;
    const std::int64_t avoir = q.FieldByName(QStringLiteral("AVOIR_EXT_ID")).AsLargeInt();
    if (avoir > 0) return {avoir, true};
    return {q.FieldByName(QStringLiteral("FACTURE_EXT_ID")).AsLargeInt(), false};
}

void TfrmVisuRecExtEnAttente::ouvrirDetail(int mode) {
    const TDocumentListe d = documentCourant();
    if (d.id <= 0) return;
    if (d.avoir && dm_->qrGrilleVisu.FieldByName(QStringLiteral("EXTOURNE")).AsString() == QLatin1String("Oui")) {
        MessageDlgQOR(T("Il n'est pas possible de modifier un avoir qui porte sur une recette d'extourne."), mtWarning,
                      mbOKOnly, 0);
        return;
    }
    // "Suivant": the list read again, then its row after the one just saved.
    TDocumentListe enCours = d;
    // enCours is captured by reference so that each call starts from the document reached by the
    // previous one. That is sound because the dialog is modal: it closes before this method
    // returns.
    const auto suivant = [this, &enCours]() -> std::optional<TDocumentListe> {
        RefreshData();
        db::PagedQuery& q = dm_->qrGrilleVisu;
        if (!q.Active() || q.IsEmpty()) return std::nullopt;
        // The cursor is placed again on the document just saved, as reading the list anew may have
        // moved it, and Next then gives its successor.
        q.LocateRow(enCours.avoir ? QStringLiteral("AVOIR_EXT_ID") : QStringLiteral("FACTURE_EXT_ID"),
                    db::Value(static_cast<long long>(enCours.id)));
        q.Next();
        // The query is read in pages, so the end of the rows fetched is not always the end of the
        // list: another page is fetched and the step is repeated.
        if (q.Eof() && q.CanFetchMore()) q.FetchMore(), q.Next();
        if (q.Eof()) return std::nullopt;
        syncGridToDataset();
        enCours = documentCourant();
        return enCours;
    };
    TfrmDetailRecetteExterne::ShowCreateModal(*dm_, mode, d, suivant, this);
    // Needed after a cancel too, since documents may already have been saved through "Suivant".
    RefreshData();
}

void TfrmVisuRecExtEnAttente::Modify() {
    // Only a read-write user completes a document, whatever enabled the action.
    if (FormMode() != fmReadWrite) return;
    ouvrirDetail(TfrmDetailRecetteExterne::mModification);
}

void TfrmVisuRecExtEnAttente::View() { ouvrirDetail(TfrmDetailRecetteExterne::mVisualisation); }

void TfrmVisuRecExtEnAttente::ActionValiderExecute() {
    if (FormMode() != fmReadWrite) return;
    TfrmModeleAssistant::ShowCreateModal<TfrmAssistValidRecExternes>(QStringLiteral("Validation des recettes externes"));
    // The wizard's outcome is not tested: menus and list are refreshed even if it was cancelled.
    RafraichirMenusPrincipaux();
    RefreshData();
}

// Prints rows read afresh with the list's filter and sort, rather than those the paged grid has
// fetched. A failed read is reported by the inner handler; the outer one covers the rest of the
// printing.
void TfrmVisuRecExtEnAttente::Print() {
    try {
        dmMain()->RafraichirInstantane();
        auto selection = static_cast<SelectionRecExt>(cbSelection->currentIndex());
        const QString filtre = valeurFiltre();
        if (filtre.isEmpty()) selection = SelectionRecExt::Tout;
        // Required by RemplitGrilleVisu; its value plays no part in the printing.
        bool tous = false;
        std::vector<TLigneRecExtAttente> lignes;
        try {
            lignes = dm_->RemplitGrilleVisu(selection, filtre, cbTri->currentIndex(), tous);
        } catch (const std::exception& e) {
            dmMain()->GererErreur(e, kTexteErreur, MessageJournal(439), QStringLiteral("TfrmVisuRecExtEnAttente.Print"));
            RefreshData();
            return;
        }
        const QString texteSelection =
            selection == SelectionRecExt::Tout ? QString() : cbSelection->currentText() + T(" : ") + cbSearch->currentText();
        auto etat = EditionRecExtEnAttente(lignes, TEntetePage::Courant(), texteSelection, cbTri->currentText());
        if (etat) apercu_(*etat);
    } catch (const std::exception& e) {
        LogWindowError(T("Erreur lors de l'impression ! Consulter le journal de l'application pour en savoir plus."),
                       QString::fromUtf8(e.what()) + QStringLiteral(" TfrmVisuRecExtEnAttente.Print"));
        MessageDlgQOR(T("Erreur lors de l'impression ! Consulter le journal de l'application pour en savoir plus."),
                      mtError, mbOKOnly, 0);
    }
    // Brings the screen in line with the data just printed, and also runs after a printing error.
    RefreshData();
}

}  // namespace qor::pilvo::external
