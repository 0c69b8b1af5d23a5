/*
 * Runs the modal dialog that creates, changes or shows a commitment with its supplier, amount,
 * budget lines and, where Epcp() holds, its market split. ShowCreateModal builds the dialog, loads
 * the current commitment unless it is a creation, then enters the event loop. The budget lines
 * live in CadreImputation behind Lignes(), shared by the line checks, the amount field and saving.
 * OK goes through Valider, which checks the whole entry, hands it to the TdmEngagements object and
 * lets the dialog close only if the record was written. That object is held by reference, so it
 * must outlive the dialog.
 */
#include "pilvo/expenses/commitments/ui/commitment_dialog.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

#include "framework/column_length.h"
#include "framework/message_dialog.h"
#include "framework/ui/child_window_host.h"
#include "framework/ui/entry_limit.h"
#include "framework/ui/guarded_handler.h"
#include "framework/user.h"
#include "pilvo/market/ui/market_split_dialog.h"
#include "pilvo/suppliers/suppliers.h"
#include "pilvo/suppliers/ui/supplier_window.h"

using namespace qor::pilvo::budget;
using namespace qor::pilvo::market;
using namespace qor::pilvo::suppliers;

namespace qor::pilvo::commitments {

namespace {
void avertir(const QString& texte) { MessageDlgQOR(texte, mtWarning, mbOKOnly, 0); }
}  // namespace

// Returns mrOk only after a successful save. A null data module, or a load that ChargerEngagement
// turns down, gives mrCancel before anything is displayed, so the caller sees the same result as
// for a user who cancels. The dialog sits on the stack, and its child widgets go with it on
// return.
int TfrmDetailEngagement::ShowCreateModal(TdmEngagements* dm, int mode, QWidget* owner) {
    if (!dm) return mrCancel;
    TfrmDetailEngagement f(*dm, mode, owner);
    if (mode != mdCreation && !f.ChargerEngagement()) return mrCancel;
    return f.exec() == QDialog::Accepted ? mrOk : mrCancel;
}

TfrmDetailEngagement::TfrmDetailEngagement(TdmEngagements& dm, int mode, QWidget* owner)
    : TfrmModeleDetail(owner), dm_(dm), mode_(mode) {
    // The order matters: construire creates the widgets, Initialiser then gives the line frame its
    // entry panel, and brancherSaisie hooks handlers onto both. Running either of the last two
    // first would use pointers not yet set.
    construire();
    CadreImputation->Initialiser(mode_, 4, PanelImp);
    brancherSaisie();
    // split_ and marche_ are created only when Epcp() holds and stay null otherwise, so code that
    // uses them tests them or the same condition first.
    if (dm_.Epcp()) {
        marche_ = std::make_unique<TInstanceAffectationMarche>(dm_.Main(), dm_.Session());
        split_ = std::make_unique<TAffectationMarche>();
        pnMarche->show();
    } else {
        pnMarche->hide();
    }
    // Keeps the document amount held by the lines in step with the field on every edit, since the
    // line checks receive that same list.
    connect(edMontant, &QLineEdit::textChanged, this, guarded([this] { edMontantChange(); }));
    switch (mode_) {
    case mdCreation:
        setWindowTitle(QStringLiteral("Création d'un engagement"));
        edMontant->SetValue(Currency());
        pnFournisseur->ChargerFournisseurs();
        pnMarche->SetIsMarche(dm_.Epcp());
        break;
    case mdModification:
        setWindowTitle(QStringLiteral("Modification d'un engagement"));
        edNumero->setEnabled(false);
        pnFournisseur->ChargerFournisseurs();
        break;
    // Any mode other than creation or modification ends up here and is treated as viewing: fields
    // are locked, OK is hidden and the remaining button becomes a plain close.
    default:
        setWindowTitle(QStringLiteral("Visualisation d'un engagement"));
        helpContext_ = 3313;
        edNumero->setEnabled(false);
        edMontant->setEnabled(false);
        edReference->setEnabled(false);
        pnFournisseur->SetAcces(TAcces::AccesVisu);
        pnMarche->SetAcces(TPanelMarche::AVisu);
        btOK->hide();
        btCancel->setText(QStringLiteral("Fermer"));
        break;
    }
}

TfrmDetailEngagement::~TfrmDetailEngagement() = default;

// Builds the widgets and connects the signals that don't depend on the mode. Both panels start in
// update access; the constructor lowers it afterwards for viewing.
void TfrmDetailEngagement::construire() {
    auto* l = new QVBoxLayout(this);
    auto* pnNumero = new QWidget(this);
    auto* ln = new QHBoxLayout(pnNumero);
    ln->setContentsMargins(0, 0, 0, 0);
    ln->addWidget(new QLabel(QStringLiteral("Numéro"), pnNumero));
    edNumero = new QLineEdit(pnNumero);
    edNumero->setObjectName(QStringLiteral("edNumero"));
    edNumero->setFixedWidth(110);
    ln->addWidget(edNumero);
    ln->addStretch();
    l->addWidget(pnNumero);

    pnFournisseur = new TPanelFournisseurDF(this);
    pnFournisseur->setTitle(QStringLiteral("Fournisseur "));
    pnFournisseur->SetAcces(TAcces::AccesMAJ);
    pnFournisseur->setMinimumHeight(86);
    l->addWidget(pnFournisseur);

    auto* gbEngagement = new QGroupBox(QStringLiteral("Engagement"), this);
    auto* lg = new QHBoxLayout(gbEngagement);
    lg->addWidget(new QLabel(QStringLiteral("Montant"), gbEngagement));
    edMontant = new TNombreCurrency(gbEngagement);
    edMontant->setObjectName(QStringLiteral("edMontant"));
    edMontant->setFixedWidth(130);
    lg->addWidget(edMontant);
    lg->addSpacing(16);
    lg->addWidget(new QLabel(QStringLiteral("Référence"), gbEngagement));
    edReference = new QLineEdit(gbEngagement);
    edReference->setObjectName(QStringLiteral("edReference"));
    lg->addWidget(edReference, 1);
    pnMarche = new TPanelMarche(gbEngagement);
    pnMarche->SetAcces(TPanelMarche::AMAJ);
    pnMarche->setMinimumWidth(205);
    pnMarche->setMinimumHeight(34);
    lg->addWidget(pnMarche);
    l->addWidget(gbEngagement);

    // The number and the reference take what their columns hold, and say so when a key goes beyond.
    db::Connection& base = dm_.Main().MyConnection();
    TLimiteSaisie::Poser(edNumero, LongueurColonne(base, QStringLiteral("ENGAGEMENTS"), QStringLiteral("NUMERO"), 7),
                         QStringLiteral("Le numéro"));
    TLimiteSaisie::Poser(edReference, LongueurColonne(base, QStringLiteral("ENGAGEMENTS"), QStringLiteral("REFERENCE"), 60),
                         QStringLiteral("La référence"));
    CadreImputation = new TCadreImputation(base, dm_.Session().etablissementId, this);
    CadreImputation->setMinimumHeight(220);
    l->addWidget(CadreImputation, 1);

    // The entry panel is a child of the dialog but is kept out of its layout and starts hidden;
    // the constructor passes it to CadreImputation.
    PanelImp = new TRCBCImputationsDBE2(dm_.Main().MyConnection(), this);
    PanelImp->SetUtilisation(sDepense);
    PanelImp->SetTypeImputation(tiMulti);
    PanelImp->SetAfficheCompte(false);
    PanelImp->SetAfficheGrille(true);
    PanelImp->helpContext = 3314;
    // This is a reference, so the assignments below change the panel's own choices. They narrow it
    // to the establishment of the session and to the service, domain and activity restrictions of
    // the data module.
    TChoixImputations& choix = PanelImp->Choix();
    choix.etabId = dm_.Session().etablissementId;
    choix.restrictionServiceId = dm_.RestrictionServiceId();
    choix.restrictionDomaineId = dm_.RestrictionDomaineId();
    choix.restrictionActiviteId = dm_.RestrictionActiviteId();
    choix.createDom = false;
    choix.createAct = false;
    PanelImp->hide();

    auto* boutons = new QHBoxLayout;
    boutons->addStretch();
    btOK = new QPushButton(QStringLiteral("OK"), this);
    btOK->setDefault(true);
    btCancel = new QPushButton(QStringLiteral("Annuler"), this);
    btHelp = new QPushButton(QStringLiteral("Aide"), this);
    boutons->addWidget(btOK);
    boutons->addWidget(btCancel);
    boutons->addWidget(btHelp);
    l->addLayout(boutons);
    resize(720, 560);

    connect(btOK, &QPushButton::clicked, this, guarded([this] { btOKClick(); }));
    connect(btCancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(btHelp, &QPushButton::clicked, this, guarded([this] { btHelpClick(); }));
    connect(edNumero, &QLineEdit::textChanged, this, guarded([this] { edNumeroChange(); }));
    connect(pnFournisseur, &TPanelFournisseur::unknownRaisonSociale, this,
            guarded([this] { pnFournisseurUnknownRaisonSociale(); }));
    connect(pnFournisseur, &TPanelFournisseur::btDetailClick, this, guarded([this] { pnFournisseurbtDetailClick(); }));
    connect(pnMarche, &TPanelMarche::OnbtDetailClick, this, guarded([this] { pnMarchebtDetailClick(); }));
}

// The picker's usual wiring (a new line on the first line's service, a changed or viewed line loaded,
// the credit check of the picked line), with the commitment's own checks before it and the amount
// a new line proposes after it.
void TfrmDetailEngagement::brancherSaisie() {
    CadreImputation->BrancherSaisie(true, dm_.UtilisateurSpecial());
    // Keep the handler already in place before replacing it, so the new one can call it first.
    // BrancherSaisie therefore has to run before this line, and the proposed amount is set after
    // the kept handler has done its work.
    auto etat = PanelImp->OnStateChange;
    PanelImp->OnStateChange = [this, etat](TStateChange origine) {
        if (etat) etat(origine);
        if (origine == scInit && CadreImputation->ActionCourante() == TCadreImputation::acAjout)
            PanelImp->SetMontant(MontantPropose(edMontant->GetValue(), Lignes()));
    };
    // Decides whether the line being entered may be stored: true accepts it, false keeps the user
    // on it with the focus on the field at fault. An item that isn't picked is passed as an empty
    // code, leaving the verdict to ControlerLigne.
    CadreImputation->ControleLigne = [this](Currency montant) {
        LigneAControler l;
        const auto* s = PanelImp->GetServiceItem();
        const auto* d = PanelImp->GetDomaineItem();
        const auto* a = PanelImp->GetActiviteItem();
        l.codeService = s ? s->Code : QString();
        l.codeDomaine = d ? d->Code : QString();
        l.codeActivite = a ? a->Code : QString();
        l.montant = montant;
        l.lignes = &Lignes();
        const bool modification = CadreImputation->ActionCourante() == TCadreImputation::acModification;
        // -1 means no existing line is being edited. When the third line is changed and indexes
        // start at 0, the index is 2, which lets the check tell that line from the others.
        l.indexEdite = modification ? CadreImputation->IndexCourant() : -1;
        l.disponible = CadreImputation->DisponibleSaisie(modification);
        l.controlerCredit = true;
        const ControleEngagement k = ControlerLigne(l);
        if (k.Accepte()) return true;
        // Exceeding the credit is the one refusal the user may override; if they decline, the code
        // goes on to the focus step like any other refusal, without a second warning.
        if (k.depassement) {
            if (CadreImputation->AccepterDepassement(k.message, k.montantDepassement)) return true;
        } else {
            avertir(k.message);
        }
        switch (k.focus) {
        case ChampEngagement::Service:
            PanelImp->FocusService();
            break;
        case ChampEngagement::Domaine:
            PanelImp->FocusDomaine();
            break;
        case ChampEngagement::Activite:
            PanelImp->FocusActivite();
            break;
        default:
            PanelImp->FocusMontant();
            break;
        }
        return false;
    };
    // Once the commitment has a line, the grid offers only the budget lines of its service.
    PanelImp->Choix().OnGrilleFilter = [this](bool& accepte, const TGrilleItem& item) {
        // With no line yet, accepte keeps the value it came in with and GetLigne(0) isn't called.
        // If the first line is on service "A", an item of service "B" is then rejected.
        if (Lignes().Count() > 0) accepte = item.CodeService == Lignes().GetLigne(0).codeService;
    };
}

// Fills the dialog from the current commitment, after checking whether it changed since it was
// listed. Returns false when it must not be opened: the check gives -1 (no message here), the user
// declines the new values, the commitment was deleted, or the data module's text for code 3 has
// been shown.
bool TfrmDetailEngagement::ChargerEngagement() {
    switch (dm_.InfosEngagementCourantInchangees()) {
    case -1:
        return false;
    case 1:
        if (MessageDlgQOR(QStringLiteral("L'engagement a été modifié !\rVoulez-vous éditer ses nouvelles valeurs ?"),
                          mtWarning, TMsgDlgButtons{mbYes, mbNo}, 0) != mrYes)
            return false;
        break;
    case 2:
        avertir(QStringLiteral("L'engagement a été supprimé par un autre utilisateur !\rPensez à rafraîchir votre "
                               "affichage."));
        return false;
    case 3:
        avertir(TdmEngagements::TexteLiquideModification());
        return false;
    default:
        break;
    }
    engagementId_ = dm_.GetIdCourant();
    db::Query& infos = dm_.tqInfosEngagement;
    edNumero->setText(infos.FieldByName(QStringLiteral("NUMERO")).AsString());
    pnFournisseur->ChargerFournisseurs();
    pnFournisseur->SetFournisseurId(infos.FieldByName(QStringLiteral("FOURNISSEUR_ID")).AsInteger());
    dm_.RemplirListeImputations(Lignes(), engagementId_);
    // Take the copy right after reading and before any edit: Enregistrer receives both lists, and
    // this one must still hold the lines as loaded. Lignes() keeps just a pointer to it, so the
    // copy has to live as long as the lines are used.
    CadreImputation->LignesPrecedentes().Clear();
    Lignes().CopierVers(CadreImputation->LignesPrecedentes());
    Lignes().lignesPrecedentes = &CadreImputation->LignesPrecedentes();
    CadreImputation->AfficherLignes();
    if (CadreImputation->Liste()->topLevelItemCount() > 0)
        CadreImputation->Liste()->setCurrentItem(CadreImputation->Liste()->topLevelItem(0));
    CadreImputation->MajActions();
    edReference->setText(infos.FieldByName(QStringLiteral("REFERENCE")).AsString());
    edMontant->SetValue(infos.FieldByName(QStringLiteral("MONTANT")).AsCurrency());
    // Called directly because textChanged isn't emitted when the new text equals the old one, and
    // the document amount must be set in that case too.
    edMontantChange();
    const bool marche = dm_.Epcp() && infos.FieldByName(QStringLiteral("MARCHE")).AsString() == QLatin1String("O");
    // The market flag is set under update access, then the previous access is put back, so a
    // dialog opened for viewing ends up locked again.
    const TPanelMarche::TAccesMarche acces = pnMarche->Acces();
    pnMarche->SetAcces(TPanelMarche::AMAJ);
    pnMarche->SetIsMarche(marche);
    pnMarche->SetAcces(acces);
    // The split is read only for a commitment flagged as a market; otherwise split_ stays as the
    // constructor made it.
    if (marche && split_) {
        dm_.LireInfosMarcheEng(engagementId_);
        split_->ChargerDepuis(dm_.tqInfosMarcheEng);
    }
    return true;
}

void TfrmDetailEngagement::edMontantChange() { Lignes().montantDocument = edMontant->GetValue(); }

// Runs at each change of the text, but checks it only in creation, so the setText done while
// loading an existing commitment raises no warning. It warns without undoing the input; Valider
// checks the entry again before saving.
void TfrmDetailEngagement::edNumeroChange() {
    if (mode_ != mdCreation) return;
    const ControleEngagement k = ControlerNumero(edNumero->text());
    if (!k.Accepte()) {
        avertir(k.message);
        edNumero->setFocus();
    }
}

// Write access to suppliers; a session without a user counts as having none.
bool TfrmDetailEngagement::droitFournisseurs() const {
    const TUser* u = dm_.Session().user;
    return u && u->GetNiveauAcces(QStringLiteral("ActionFournisseurs")) == fmReadWrite;
}

void TfrmDetailEngagement::pnFournisseurUnknownRaisonSociale() {
    if (!droitFournisseurs()) {
        avertir(QStringLiteral("Vous n'êtes pas autorisé à créer de nouveaux fournisseurs."));
        return;
    }
    if (MessageDlgQOR(QStringLiteral("Ce fournisseur n'existe pas, voulez-vous le créer ?"), mtConfirmation,
                      TMsgDlgButtons{mbYes, mbNo}, 0) == mrYes)
        ouvrirFournisseur(0);
}

void TfrmDetailEngagement::pnFournisseurbtDetailClick() {
    // Mode 2 is used without write access to suppliers or when the commitment is only viewed, and
    // mode 1 otherwise. A user with write access still gets 2 from a viewed commitment.
    ouvrirFournisseur(!droitFournisseurs() || mode_ == mdVisualisation ? 2 : 1);
}

// Opens the supplier window on the code and name now in the panel. On mrOk the list is reloaded
// before SetCode, so that a supplier just created can be found in it.
void TfrmDetailEngagement::ouvrirFournisseur(int mode) {
    TdmFournisseurs fournisseurs(dm_.Main(), dm_.Session());
    QString code = pnFournisseur->GetCode();
    if (TfrmDetailFournisseur::ShowCreateModal(fournisseurs, mode, code, pnFournisseur->GetRaisonSociale(), this) ==
        mrOk) {
        pnFournisseur->ChargerFournisseurs();
        pnFournisseur->SetCode(code);
    }
}

void TfrmDetailEngagement::pnMarchebtDetailClick() {
    if (!split_ || !marche_) return;
    const QRect g = geometry();
    const bool modification = mode_ == mdModification;
    // The first two arguments are top, then left, measured back from the bottom right corner of
    // this dialog. For a 720 by 560 dialog at left 100, top 50, they are 50 + 560 - 210 = 400 and
    // 100 + 720 - 481 = 339. The split passed here is the same object that Valider later saves.
    TfrmVisuAffectationMarche::ShowCreateModal(
        g.top() + g.height() - 210, g.left() + g.width() - 481, QString(), *split_, modification ? engagementId_ : -1,
        modification ? QStringLiteral("E") : QString(), true, edMontant->GetValue(),
        mode_ == mdVisualisation ? TfrmVisuAffectationMarche::kModeVisu : TfrmVisuAffectationMarche::kModeComplet, 3312,
        3311);
}

// Moves to the field named by a failed check; for fields outside these three the focus stays where
// it is.
void TfrmDetailEngagement::focaliser(ChampEngagement champ) {
    switch (champ) {
    case ChampEngagement::Numero:
        edNumero->setFocus();
        break;
    case ChampEngagement::Fournisseur:
        pnFournisseur->SetFocus();
        break;
    case ChampEngagement::Montant:
        edMontant->setFocus();
        break;
    default:
        break;
    }
}

// Checks the entry, then saves it; true means the commitment was written and the dialog may close.
// On false the dialog stays open with the input intact.
bool TfrmDetailEngagement::Valider() {
    SaisieAControler s;
    s.creation = mode_ == mdCreation;
    s.numero = edNumero->text();
    s.fournisseurId = pnFournisseur->GetFournisseurId();
    s.montant = edMontant->GetValue();
    s.lignes = &Lignes();
    s.marche = dm_.Epcp() && pnMarche->GetIsMarche();
    s.split = split_.get();
    const ControleEngagement k = ControlerSaisie(dm_.Main().MyConnection(), s);
    if (!k.Accepte()) {
        avertir(k.message);
        focaliser(k.focus);
        return false;
    }
    TSaisieEngagement saisie;
    saisie.numero = edNumero->text().trimmed();
    saisie.reference = edReference->text();
    saisie.fournisseurId = s.fournisseurId;
    saisie.marche = s.marche;
    // A commitment that isn't a market passes a null split, even if split_ exists. The id -1
    // stands for a new commitment, since engagementId_ is set only by loading.
    const ResultatEngagement r = dm_.Enregistrer(saisie, s.marche ? split_.get() : nullptr, Lignes(),
                                                 CadreImputation->LignesPrecedentes(),
                                                 mode_ == mdCreation ? -1 : engagementId_);
    switch (r.issue) {
    case IssueEngagement::Enregistre:
        return true;
    // Refused without a message from here; OK stays enabled, so the user can try again.
    case IssueEngagement::Refuse:
        return false;
    case IssueEngagement::NumeroUtilise:
        avertir(r.message);
        edNumero->setFocus();
        return false;
    case IssueEngagement::Invalide:
        // Nothing was written: the user corrects the field and saves again.
        avertir(r.message);
        return false;
    case IssueEngagement::Liquide:
    case IssueEngagement::Absent:
        // Nothing was written; only Cancel remains, and the list is refreshed after it.
        avertir(r.message);
        btOK->setEnabled(false);
        return false;
    // As with a commitment that is settled or gone, OK is disabled after the message, so this
    // dialog can't start another save.
    case IssueEngagement::Epuise:
        avertir(r.message);
        btOK->setEnabled(false);
        return false;
    }
    return false;
}

void TfrmDetailEngagement::btOKClick() {
    if (Valider()) accept();
}

// Viewing has its own help page, set in the constructor; the other modes keep the initial value of
// helpContext_.
void TfrmDetailEngagement::btHelpClick() { ShowHelpContext(helpContext_); }

void TfrmDetailEngagement::keyPressEvent(QKeyEvent* event) {
    // Enter in the amount or reference moves on instead of pressing OK.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && focusWidget() &&
        focusWidget()->objectName() == QLatin1String("Zone")) {
        event->ignore();
        return;
    }
    TfrmModeleDetail::keyPressEvent(event);
}

}  // namespace qor::pilvo::commitments
