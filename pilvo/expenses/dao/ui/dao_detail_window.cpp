/*
 * Shows one DAO taken from the list window and lets the user complete it: supplier, reference,
 * market flag and budget lines. The constructor builds the widgets and hooks the restrictions into
 * the budget picker; ChargerInfosDAO then rereads the DAO, compares it with the list's row and
 * fills the screen. OK and Next both go through ControlerEcran and then Enregistrer, whose last
 * controls run inside the save's transaction. Next keeps the same window for the following DAO, so
 * whatever one DAO leaves in the fields must be reset before the next one shows. Mode 2 only
 * displays.
 */
#include "pilvo/expenses/dao/ui/dao_detail_window.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <algorithm>

#include "framework/column_length.h"
#include "framework/message_dialog.h"
#include "framework/tools.h"
#include "framework/ui/entry_limit.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/session.h"
#include "framework/ui/standard_buttons.h"
#include "framework/user.h"
#include "pilvo/budget/imputation_lines.h"
#include "pilvo/budget/picker_model.h"
#include "pilvo/budget/ui/budget_line_picker.h"
#include "pilvo/budget/ui/imputation_frame.h"
#include "pilvo/expenses/dao/ui/dao_list_window.h"
#include "pilvo/expenses/liquidations/liquidation_checks.h"
#include "pilvo/market/market_assignment.h"
#include "pilvo/market/ui/market_panel.h"
#include "pilvo/market/ui/market_split_dialog.h"
#include "pilvo/suppliers/suppliers.h"
#include "pilvo/suppliers/ui/supplier_panel.h"
#include "pilvo/suppliers/ui/supplier_window.h"
#include "platform/text/formats.h"

using namespace qor::pilvo::budget;
using namespace qor::pilvo::liquidations;
using namespace qor::pilvo::market;
using namespace qor::pilvo::suppliers;

namespace qor::pilvo::dao {

namespace {

void avertir(const QString& texte) { MessageDlgQOR(texte, mtWarning, mbOKOnly, 0); }

QString texteValidite(const QString& v) {
    if (v == QLatin1String("I")) return QStringLiteral("A Modifier ");
    if (v == QLatin1String("R")) return QStringLiteral("Dépense rejetée");
    return QStringLiteral("Dépense valide");
}

}  // namespace

// Loads before showing: when the DAO has been deleted or validated meanwhile, or the user declines
// its new values, the window never appears and the caller gets mrCancel. Mode 0 and a missing list
// are refused the same way.
int TfrmDetailDAO::ShowCreateModal(int mode, TfrmVisuDAO* liste) {
    if (!liste || mode == 0) return mrCancel;
    TfrmDetailDAO f(mode, *liste, liste);
    if (f.ChargerInfosDAO() != mrYes) return mrCancel;
    return f.exec();
}

// The order matters: construire reads epcp_ to show or hide the market panel, and brancherPicker
// needs the PanelImp and CadreImputation that construire creates.
TfrmDetailDAO::TfrmDetailDAO(int mode, TfrmVisuDAO& liste, QWidget* parent)
    : QDialog(parent), mode_(mode), liste_(liste), dm_(liste.Module()) {
    setObjectName(QStringLiteral("frmDetailDAO"));
    epcp_ = db::Exists(dm_.Main().MyConnection(),
                       QStringLiteral("SELECT 1 FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = :E AND EPCP = 'O'"),
                       {{QStringLiteral("E"), dm_.Session().etablissementId}});
    // Stays null when the establishment is not flagged EPCP, so each use is guarded either by
    // epcp_ or by a test of the pointer.
    if (epcp_) affectation_ = std::make_unique<TAffectationMarche>();
    construire();
    brancherPicker();
}

// The unique_ptr in affectation_ needs the complete TAffectationMarche type wherever the
// destructor is compiled, and this file has it.
TfrmDetailDAO::~TfrmDetailDAO() = default;

void TfrmDetailDAO::construire() {
    auto* racine = new QVBoxLayout(this);
    auto* reception = new QHBoxLayout;
    lbReception_ = new QLabel(this);
    edImputationRecue = new QLineEdit(this);
    edImputationRecue->setReadOnly(true);
    lbValidite = new QLabel(this);
    reception->addWidget(lbReception_);
    reception->addWidget(edImputationRecue);
    reception->addWidget(lbValidite);
    racine->addLayout(reception);

    pnFournisseur = new TPanelFournisseur(this);
    pnFournisseur->setTitle(QStringLiteral("Fournisseur"));
    pnFournisseur->ChargerFournisseurs();
    pnFournisseur->setMinimumHeight(72);
    racine->addWidget(pnFournisseur);

    auto* description = new QGroupBox(QStringLiteral("Dépense"), this);
    boxDescription_ = description;
    auto* form = new QFormLayout(description);
    edNature_ = new QLineEdit(description);
    edNature_->setReadOnly(true);
    edDate_ = new QLineEdit(description);
    edDate_->setReadOnly(true);
    edMontant = new QLineEdit(description);
    edMontant->setReadOnly(true);
    edMontant->setEnabled(false);
    edMontant->setMaxLength(14);
    edReference = new QLineEdit(description);
    TLimiteSaisie::Poser(edReference, LongueurColonne(dm_.Main().MyConnection(), QStringLiteral("DAO"), QStringLiteral("REFERENCE"), 40),
                         QStringLiteral("La référence"));
    sePieces = new QSpinBox(description);
    sePieces->setRange(0, 999);
    edCommentaire = new QLineEdit(description);
    TLimiteSaisie::Poser(edCommentaire,
                         LongueurColonne(dm_.Main().MyConnection(), QStringLiteral("DAO"), QStringLiteral("COMMENTAIRE"), 60),
                         QStringLiteral("Le commentaire"));
    form->addRow(QStringLiteral("Nature"), edNature_);
    form->addRow(QStringLiteral("Date"), edDate_);
    form->addRow(QStringLiteral("Montant"), edMontant);
    form->addRow(QStringLiteral("Référence"), edReference);
    form->addRow(QStringLiteral("Pièces Jointes"), sePieces);
    form->addRow(QStringLiteral("Commentaire"), edCommentaire);
    pnMarche = new TPanelMarche(description);
    // Its box and button are placed by hand, the button kept to the right: its own height and the
    // width they need keep both whole and apart.
    QCheckBox* marche = pnMarche->cbMarche;
    marche->resize(marche->sizeHint().width(), marche->height());
    // With the box's right edge at 150, the panel asks for a width of at least 150 + 5 + 80 = 235,
    // or its own minimum when that is larger.
    pnMarche->setMinimumSize(std::max(pnMarche->minimumWidth(), marche->geometry().right() + 5 + 80),
                             pnMarche->height());
    form->addRow(pnMarche);
    // Hidden outside an EPCP establishment; Enregistrer then also sends the flag as N whatever the
    // box holds.
    pnMarche->setVisible(epcp_);
    racine->addWidget(description);

    PanelImp = new TRCBCImputationsDBE2(dm_.Main().MyConnection(), this);
    PanelImp->SetUtilisation(sDepense);
    PanelImp->SetTypeImputation(tiMulti);
    PanelImp->SetAfficheCompte(true);
    PanelImp->Choix().etabId = dm_.Session().etablissementId;
    // The picker is created before the frame, which takes it in Initialiser, and starts hidden.
    // Its current choices are what the filters and the line control read.
    PanelImp->hide();
    CadreImputation = new TCadreImputation(dm_.Main().MyConnection(), dm_.Session().etablissementId, this);
    CadreImputation->Initialiser(mode_, 7, PanelImp);
    racine->addWidget(CadreImputation, 1);

    auto* boutons = new QHBoxLayout;
    btSuivant = BoutonGere<TBoutonSuivant>(this);
    btOK = BoutonGere<TBoutonOK>(this);
    btAnnuler = new TBoutonAnnuler(this);
    btFermer = new TBoutonFermer(this);
    auto* aide = new TBoutonAide(this);
    boutons->addStretch();
    for (QWidget* b : {static_cast<QWidget*>(btSuivant), static_cast<QWidget*>(btOK), static_cast<QWidget*>(btAnnuler),
                       static_cast<QWidget*>(btFermer), static_cast<QWidget*>(aide)})
        boutons->addWidget(b);
    racine->addLayout(boutons);
    connect(btOK, &QPushButton::clicked, this, guarded([this] { btOKClick(); }));
    connect(btSuivant, &QPushButton::clicked, this, guarded([this] { BtSuivantClick(); }));
    connect(pnMarche, &TPanelMarche::OnbtDetailClick, this, guarded([this] { detailMarche(); }));
    connect(pnFournisseur, &TPanelFournisseur::unknownRaisonSociale, this,
            guarded([this] { pnFournisseurUnknownRaisonSociale(); }));
    connect(pnFournisseur, &TPanelFournisseur::btDetailClick, this, guarded([this] { pnFournisseurbtDetailClick(); }));

    // Mode 2 is the display: the saving buttons give way to Close and the entries are locked. Any
    // other mode that reaches here is an edit.
    const bool visu = mode_ == 2;
    const QString prefixe = visu ? QStringLiteral("Visualisation ") : QStringLiteral("Modification ");
    setWindowTitle(prefixe);
    btSuivant->setVisible(!visu);
    btOK->setVisible(!visu);
    btAnnuler->setVisible(!visu);
    btFermer->setVisible(visu);
    (visu ? btFermer : btSuivant)->setDefault(true);
    pnFournisseur->SetAcces(visu ? TAcces::AccesVisu : TAcces::AccesMAJ);
    edReference->setReadOnly(visu);
    edCommentaire->setReadOnly(visu);
    sePieces->setReadOnly(visu);
    pnMarche->SetAcces(visu ? TPanelMarche::AVisu : TPanelMarche::AMAJ);
    resize(760, 640);
}

void TfrmDetailDAO::brancherPicker() {
    const TRestrictions& r = dm_.Restrictions();
    // The picker offers what the user's own restrictions let him see, activities included.
    PreparerChoixDAO(PanelImp->Choix(), dm_.Session().etablissementId, r);
    // The three filters can only turn accepte to false, so a refusal made before them stands. A
    // part not chosen yet is passed as an empty code, and PaireAutoriseeDAO decides on what is
    // known so far.
    PanelImp->Choix().OnActivitesFilter = [this](bool& accepte, const TActiviteItem& a) {
        const auto* c = PanelImp->GetCompteItem();
        const auto* s = PanelImp->GetServiceItem();
        if (!PaireAutoriseeDAO(s ? s->Code : QString(), a.Code, c ? c->Code : QString())) accepte = false;
    };
    PanelImp->Choix().OnComptesFilter = [this](bool& accepte, const TCompteItem& c) {
        const auto* a = PanelImp->GetActiviteItem();
        const auto* s = PanelImp->GetServiceItem();
        if (!PaireAutoriseeDAO(s ? s->Code : QString(), a ? a->Code : QString(), c.Code)) accepte = false;
    };
    PanelImp->Choix().OnGrilleFilter = [this](bool& accepte, const TGrilleItem& g) {
        if (!PaireAutoriseeDAO(g.CodeService, g.CodeActivite, g.NumeroCompte)) accepte = false;
        // Once the DAO has a line, only the budget lines of its first line's service.
        const TImputationList& lignes = CadreImputation->Lignes();
        // If the first line is on service AP, a budget line of any other service is no longer
        // offered; with an empty list every permitted service is open.
        if (lignes.Count() > 0 && g.CodeService != lignes.GetLigne(0).codeService) accepte = false;
    };
    CadreImputation->BrancherSaisie(true, r.Special());
    CadreImputation->ControleLigne = [this](Currency montant) { return controlerLigne(montant); };
    // A new DAO without lines starts from the received service and account when they exist.
    auto initial = PanelImp->OnStateChange;
    // The handler already in place is kept by copy and called first, so the proposals below are
    // made on a picker that has finished its own reaction to the change.
    PanelImp->OnStateChange = [this, initial](TStateChange origine) {
        if (initial) initial(origine);
        // An existing line being modified keeps its own values: proposals concern an added line
        // only.
        if (CadreImputation->ActionCourante() != TCadreImputation::acAjout) return;
        if (origine == scCompte) {
            const auto* c = PanelImp->GetCompteItem();
            // Remembers the account so that it can be chosen again after an activity change;
            // clearing the account forgets it.
            compteVoulu_ = c ? c->Code : QString();
            return;
        }
        if (origine == scActivite) {
            // The activity's accounts are offered again: the account chosen before stays chosen
            // when it is still among them.
            if (compteVoulu_.isEmpty()) return;
            try {
                PanelImp->SelectCompteCode(compteVoulu_, false);
            } catch (const EUnknownElement&) {
                // no longer offered: the user picks another one
            }
            return;
        }
        if (origine != scInit) return;
        // A new line begins: the account remembered from the one before must not slip into it.
        compteVoulu_.clear();
        // Proposes what is left to allocate: a DAO of 100 with lines for 60 gives 40. Once the
        // lines reach or pass the amount, zero is proposed, never a negative figure.
        const Currency reste = montant_ - CadreImputation->Lignes().GetTotal();
        PanelImp->SetMontant(reste > Currency() ? reste : Currency());
        // The received service and account serve for the first line of an incomplete DAO only;
        // later lines and completed DAOs start without them.
        if (CadreImputation->Lignes().Count() > 0 || dm_.qrDAO.FieldByName(QStringLiteral("VALIDITE")).AsString() != "I")
            return;
        proposerImputationRecue();
    };
}

void TfrmDetailDAO::proposerImputationRecue() {
    // An incomplete DAO starts from the service and account it was received with; a code the
    // picker does not offer is skipped, an account it does not offer stays empty and closed.
    const QString service = dm_.qrDAO.FieldByName(QStringLiteral("SERVCODE")).AsString().trimmed();
    if (!service.isEmpty()) {
        try {
            PanelImp->SelectServiceCode(service, false);
            // As when the user picks the service: its domains are offered next.
            PanelImp->RemplirDomaines(true, true, false);
            PanelImp->SetDomaineEnabled(true);
        } catch (const EUnknownElement&) {
            // The unknown code is dropped by clearing the choice, and the account is still tried
            // below: the two proposals do not depend on each other.
            PanelImp->SelectServiceId(-1);
        }
    }
    const QString compte = dm_.qrDAO.FieldByName(QStringLiteral("COMPTE")).AsString().trimmed();
    if (!compte.isEmpty()) {
        // No budget line can be asked of an account before its domain and activity are chosen: the
        // accounts the DAO's rules allow are offered, and the activity's step narrows them.
        PanelImp->RemplirComptes(false, false);
        try {
            PanelImp->SelectCompteCode(compte, false);
            PanelImp->SetCompteEnabled(true);
            // Remembered here so that the activity step, which offers the accounts again, can put
            // this one back. An unknown account throws before this line and is not remembered.
            compteVoulu_ = compte;
        } catch (const EUnknownElement&) {
            PanelImp->SelectCompteId(-1);
            PanelImp->SetCompteEnabled(false);
        }
    }
    PanelImp->FocusService();
}

// Without a user, or below read-write on the suppliers' action, the answer is no.
bool TfrmDetailDAO::droitFournisseurs() const {
    const TUser* u = dm_.Session().user;
    return u && u->GetNiveauAcces(QStringLiteral("ActionFournisseurs")) == fmReadWrite;
}

// Raised by the supplier panel for a name it does not know. The right is checked before the
// question, so a user who may not create a supplier is not asked whether he wants to.
void TfrmDetailDAO::pnFournisseurUnknownRaisonSociale() {
    if (!droitFournisseurs()) {
        avertir(QStringLiteral("Vous n'êtes pas autorisé à créer de nouveaux fournisseurs."));
        return;
    }
    if (MessageDlgQOR(QStringLiteral("Ce fournisseur n'existe pas, voulez-vous le créer ?"), mtWarning,
                      TMsgDlgButtons{mbYes, mbNo}, 0) == mrYes)
        ouvrirFournisseur(0);
}

void TfrmDetailDAO::pnFournisseurbtDetailClick() {
    // Opens the supplier for editing (1) only when the user holds the right and the DAO itself is
    // being edited; otherwise for display (2).
    ouvrirFournisseur(!droitFournisseurs() || mode_ == 2 ? 2 : 1);
}

void TfrmDetailDAO::ouvrirFournisseur(int mode) {
    // The suppliers' data module lives for the call only.
    TdmFournisseurs fournisseurs(dm_.Main(), dm_.Session());
    OuvrirFicheFournisseur(fournisseurs, *pnFournisseur, mode, this);
}

// Called by the frame before it accepts a line. Gathers the picker's choices, lets
// ControlerLigneDAO judge them and has AppliquerControleLigne act on the verdict; its answer says
// whether the line is accepted.
bool TfrmDetailDAO::controlerLigne(Currency montant) {
    const auto code = [](const TBaseItem* e) { return e ? e->Code : QString(); };
    const bool modification = CadreImputation->ActionCourante() == TCadreImputation::acModification;
    LigneSaisie l;
    l.codeService = code(PanelImp->GetServiceItem());
    l.codeDomaine = code(PanelImp->GetDomaineItem());
    l.codeActivite = code(PanelImp->GetActiviteItem());
    l.numeroCompte = code(PanelImp->GetCompteItem());
    l.montant = montant;
    l.disponible = CadreImputation->DisponibleSaisie(modification);
    l.lignes = &CadreImputation->Lignes();
    // A modified line passes its own index, since it is already among the lines being compared; -1
    // marks a line being added.
    l.indexEdite = modification ? CadreImputation->IndexCourant() : -1;
    return AppliquerControleLigne(
        ControlerLigneDAO(l), *PanelImp, [this](const QString& m, Currency depasse) { return CadreImputation->AccepterDepassement(m, depasse); }, avertir);
}

// Returns mrYes only when the DAO is on screen. A DAO deleted or validated by someone else gives
// mrOk, and a refusal to see the new values gives the dialog's answer; both callers treat anything
// but mrYes as a reason to stop.
int TfrmDetailDAO::ChargerInfosDAO() {
    int r = mrYes;
    try {
        // The list's row is taken before the DAO is reopened: ComparerDAO needs what the user saw
        // on one side and what the database holds now on the other.
        const TLigneListeDAO ligne = dm_.LigneCourante();
        dm_.OuvrirDAO(ligne.daoId);
        switch (dm_.ComparerDAO(ligne)) {
            case DaoModifiee:
                r = MessageDlgQOR(QStringLiteral("La DAO a été modifiée !\rVoulez-vous éditer ses nouvelles valeurs ?"),
                                  mtWarning, mbYesNo, 0);
                break;
            case DaoSupprimee:
                avertir(QStringLiteral(
                    "La DAO a été supprimée par un autre utilisateur !\rPensez à rafraîchir votre affichage"));
                return mrOk;
            case DaoValidee:
                avertir(QStringLiteral(
                    "La DAO a été validée par un autre utilisateur !\rPensez à rafraîchir votre affichage"));
                return mrOk;
            default:
                break;
        }
    } catch (const std::exception& e) {
        dm_.Main().Log('E', QStringLiteral("Une erreur est survenue au chargement de la DAO : ") + QString::fromUtf8(e.what()),
                       QStringLiteral("TfrmDetailDAO.ChargerInfosDAO"));
        // Logged, then passed on: swallowing it would let the caller show a half-loaded window.
        throw;
    }
    if (r != mrYes) return r;
    // Must come before the lines are loaded: it sets daoId_, which the calls below use.
    AfficherDAO();
    TCadreImputation::ViderListe(CadreImputation->Lignes());
    // Both lists are emptied because Next loads another DAO into the same frame; its lines would
    // otherwise join those of the DAO just saved.
    TCadreImputation::ViderListe(CadreImputation->LignesPrecedentes());
    dm_.RemplirListeImputations(CadreImputation->Lignes(), daoId_);
    // The copy is taken before the user can touch anything, so it keeps the lines as stored.
    // Enregistrer hands it over as the previous lines.
    CadreImputation->Lignes().CopierVers(CadreImputation->LignesPrecedentes());
    CadreImputation->AfficherLignes();
    CadreImputation->MajActions();
    if (epcp_) {
        dm_.OuvrirInfosMarche(daoId_);
        dm_.qrInfosMarche.First();
        affectation_->ChargerDepuis(dm_.qrInfosMarche);
    }
    return mrYes;
}

// Copies the open DAO into the members and widgets. genre_ and montant_ set here steer the
// controls, the proposals and the save that follow.
void TfrmDetailDAO::AfficherDAO() {
    auto& q = dm_.qrDAO;
    daoId_ = q.FieldByName(QStringLiteral("DAO_ID")).AsInteger();
    genre_ = GenreDuType(q.FieldByName(QStringLiteral("TYPE")).AsString());
    montant_ = q.FieldByName(QStringLiteral("MONTANT")).AsCurrency();
    const QString validite = q.FieldByName(QStringLiteral("VALIDITE")).AsString();
    lbReception_->setText(QStringLiteral("Réception du ") +
                          q.FieldByName(QStringLiteral("DATE_RECEPTION")).AsDate().toString(QStringLiteral("dd/MM/yyyy")));
    QString imputation;
    if (!validite.trimmed().isEmpty()) {  // the server gives the one blank back trimmed
        const QString service = q.FieldByName(QStringLiteral("CODESERVICE")).AsString();
        const QString compte = q.FieldByName(QStringLiteral("CODECOMPTE")).AsString();
        // The codes found for the DAO come first, and each falls back on the received one
        // separately: no CODESERVICE, SERVCODE ap and CODECOMPTE 6068 give "AP - 6068" once in
        // capitals.
        imputation = (service.isEmpty() ? q.FieldByName(QStringLiteral("SERVCODE")).AsString() : service) +
                     QStringLiteral(" - ") + (compte.isEmpty() ? q.FieldByName(QStringLiteral("COMPTE")).AsString() : compte);
    }
    edImputationRecue->setText(imputation.toUpper());
    lbValidite->setText(texteValidite(validite));
    edMontant->setText(MontantToStr(montant_));
    edDate_->setText(q.FieldByName(QStringLiteral("DATE_SAISIE")).AsDate().toString(QStringLiteral("dd/MM/yyyy")));
    edNature_->setText(q.FieldByName(QStringLiteral("NATURE")).AsString());
    const QString prefixe = mode_ == 2 ? QStringLiteral("Visualisation ") : QStringLiteral("Modification ");
    const bool visu = mode_ == 2;
    switch (genre_) {
        case DaoMenue:
            setWindowTitle(prefixe + QStringLiteral("d'une Menue Dépense"));
            pnFournisseur->setVisible(false);
            for (QWidget* w : {static_cast<QWidget*>(edReference), static_cast<QWidget*>(edCommentaire),
                               static_cast<QWidget*>(sePieces)})
                w->setVisible(false);
            break;
        case DaoDiverse:
            setWindowTitle(prefixe + QStringLiteral("d'une Diverse Dépense"));
            pnFournisseur->setVisible(true);
            // A DAO without a supplier passes -1, which also clears the name a previous DAO left
            // in the panel.
            pnFournisseur->SetFournisseurId(q.FieldByName(QStringLiteral("FOURNISSEUR_ID")).IsNull()
                                                ? -1
                                                : q.FieldByName(QStringLiteral("FOURNISSEUR_ID")).AsLargeInt());
            // Restored here because a cash-office DAO shown earlier in the same window has locked
            // the reference.
            edReference->setReadOnly(visu);
            break;
        default:
            setWindowTitle(prefixe + QStringLiteral("d'une Dépense Régisseur"));
            pnFournisseur->setVisible(false);
            // The cash-office reference is for display, and Enregistrer does not send it for this
            // kind.
            edReference->setReadOnly(true);
            break;
    }
    edReference->setText(q.FieldByName(QStringLiteral("REFERENCE")).AsString());
    edCommentaire->setText(q.FieldByName(QStringLiteral("COMMENTAIRE")).AsString());
    sePieces->setValue(q.FieldByName(QStringLiteral("NB_PIECES")).AsInteger());
    // The box follows the DAO's own flag: its lines are not loaded yet when it shows.
    pnMarche->SetIsMarche(epcp_ && q.FieldByName(QStringLiteral("MARCHE")).AsString() == QLatin1String("O"));
}

// Gathers the screen into one structure for ControlerEcranDAO, which answers with the refusal's
// text or an empty string. The accounts are checked by the frame only once that text is empty.
bool TfrmDetailDAO::ControlerEcran() {
    TControleEcranDAO e;
    // isVisible() is also false while the window itself is hidden, so the supplier is demanded
    // only with the dialog on screen.
    e.fournisseurDemande = genre_ == DaoDiverse && pnFournisseur->isVisible() && mode_ != 2;
    e.fournisseurId = pnFournisseur->GetFournisseurId();
    e.montantDAO = montant_;
    e.totalLignes = CadreImputation->Lignes().GetTotal();
    e.nbLignes = CadreImputation->Lignes().Count();
    e.referenceDemandee = genre_ == DaoDiverse && mode_ != 2;
    e.reference = edReference->text();
    e.marche = pnMarche->GetIsMarche();
    // The first line's account decides for the whole DAO. Without lines there is no account to ask
    // about, and the field keeps its initial value.
    if (e.marche && e.nbLignes > 0) {
        const int compteRef = CadreImputation->Lignes().GetLigne(0).compteId;
        e.compteAutoriseMarche = pnMarche->CompteReferenceAutorise(compteRef) || pnMarche->CompteAutorise(compteRef);
    }
    e.suitEpcp = epcp_;
    e.totalAffectation = affectation_ ? affectation_->GetTotal() : Currency();
    e.nbDecimales = dm_.Session().nbDecimales;
    const QString refus = ControlerEcranDAO(e);
    if (!refus.isEmpty()) {
        avertir(refus);
        // The focus follows the wording of the refusal: if the text changes in ControlerEcranDAO
        // and not here, the warning still shows but the cursor no longer goes to the field.
        if (refus == QLatin1String("Vous devez choisir un fournisseur")) pnFournisseur->SetFocus();
        if (refus == QStringLiteral("Vous devez préciser une référence.")) edReference->setFocus();
        return false;
    }
    return CadreImputation->ControleComptes();
}

// Returns 1 when saved, 0 when refused and -1 when there is no line; the callers go on only with
// 1.
int TfrmDetailDAO::Enregistrer() {
    TImputationList& lignes = CadreImputation->Lignes();
    if (lignes.Count() == 0) return -1;
    // Set before the save starts, because the control below works on this list from inside it. The
    // pointer aims at the frame's own list and does not own it.
    lignes.lignesPrecedentes = &CadreImputation->LignesPrecedentes();
    const bool marche = epcp_ && pnMarche->GetIsMarche();
    // Run by the save inside each attempt's transaction: the credit read there stays locked until
    // the save ends, so another user cannot spend it meanwhile.
    const auto controle = [&] {
        // ControleDepassement answers true for an overrun that must stop the save, hence the
        // inverted result. The market thresholds are looked at only after the credit has passed.
        if (lignes.ControleDepassement()) return false;
        if (marche) {
            TInstanceAffectationMarche m(dm_.Main(), dm_.Session());
            if (!affectation_->ControleSeuils(*m, QStringLiteral("D"), daoId_)) return false;
        }
        return true;
    };
    TDAO_Info info;
    info.daoId = daoId_;
    info.montantLiquidation = lignes.GetTotal();
    info.marche = marche ? QStringLiteral("O") : QStringLiteral("N");
    info.affectation = affectation_.get();
    info.lignes = &lignes;
    // Supplier and reference are sent for a sundry expense alone, and comment and document count
    // for every kind but the petty one. What is not sent keeps the structure's initial value.
    if (genre_ == DaoDiverse) {
        info.fournisseurId = pnFournisseur->GetFournisseurId();
        info.reference = edReference->text().trimmed();
    }
    if (genre_ != DaoMenue) {
        info.commentaire = edCommentaire->text().trimmed();
        info.nbPieces = sePieces->value();
    }
    const ResultatSauvegarde r = dm_.Enregistrer(info, genre_, controle);
    if (r.issue == IssueSauvegarde::Sauvee) return 1;
    // A refusal may come without a text, in which case no empty warning is shown.
    if (!r.message.isEmpty()) avertir(r.message);
    return 0;
}

void TfrmDetailDAO::btOKClick() {
    // Takes the focus from the field being typed in, so that it finishes its entry before the
    // values are read. Pressing Enter on a default button does not move the focus by itself.
    btOK->setFocus();
    if (!ControlerEcran()) return;
    if (Enregistrer() == 1) done(mrOk);
}

void TfrmDetailDAO::BtSuivantClick() {
    btSuivant->setFocus();
    if (!ControlerEcran() || Enregistrer() != 1) return;
    // The list is refreshed before moving on: the next DAO is taken from its current row, and the
    // one just saved may have changed there.
    liste_.RefreshData();
    if (!dm_.SuivantNonRejete()) {
        done(mrOk);
        return;
    }
    // The supplier, the market box and the split belong to the DAO just saved. Petty and
    // cash-office DAOs never set the supplier again, so it is cleared here.
    pnFournisseur->SetFournisseurId(-1);
    if (epcp_) {
        pnMarche->SetIsMarche(false);
        affectation_->Clear();
    }
    // The DAO before is already saved at this point: mrCancel only ends the series and undoes
    // nothing.
    if (ChargerInfosDAO() != mrYes) done(mrCancel);
}

void TfrmDetailDAO::detailMarche() {
    if (montant_ <= Currency()) {
        avertir(QStringLiteral("Le montant de la dépense doit être strictement positif"));
        edMontant->setFocus();
        return;
    }
    // Outside an EPCP establishment there is no split to show.
    if (!affectation_) return;
    const bool visu = mode_ == 2;
    // The split is passed by reference, and ControlerEcran later reads its total. In display mode
    // the dialog gets -1 and an empty type instead of the DAO's identifier and D.
    TfrmVisuAffectationMarche::ShowCreateModal(y() + 270, x() + 30, QString(), *affectation_, visu ? -1 : daoId_,
                                               visu ? QString() : QStringLiteral("D"), true, montant_, visu ? 1 : 0,
                                               3562, 3561);
}

}  // namespace qor::pilvo::dao
