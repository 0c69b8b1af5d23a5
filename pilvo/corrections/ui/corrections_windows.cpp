/*
 * Runs the windows for reversements and re-imputations: a list and a detail dialog for each, and
 * the menu action that validates budgetary re-imputations. A list gives its selection to its data
 * module, shows the query and opens the dialog in mode 0 (create), 1 (modify) or 2 (view). For
 * modes 1 and 2 the dialog must be loaded after construction, which compares the listed row with
 * the stored one. On OK it gathers the entry, has the module control it, then save it, and closes
 * on success alone; the list is then read again.
 */
#include "pilvo/corrections/ui/corrections_windows.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>

#include "framework/exceptions.h"
#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/report_heading.h"
#include "framework/server_log.h"
#include "framework/tools.h"
#include "framework/user.h"
#include "framework/ui/dialog_runner.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/main_form.h"
#include "framework/ui/session.h"
#include "pilvo/corrections/reimputations/reimputation_report.h"
#include "pilvo/corrections/reversements/reversement_reports.h"
#include "pilvo/expenses/dao/dao.h"
#include "pilvo/expenses/print_options/ui/print_option_dialog.h"
#include "pilvo/market/market_assignment.h"
#include "pilvo/market/ui/market_panel.h"
#include "pilvo/market/ui/market_split_dialog.h"
#include "pilvo/references/references.h"
#include "pilvo/references/ui/reference_windows.h"
#include "pilvo/shell/main_services.h"
#include "pilvo/suppliers/suppliers.h"
#include "pilvo/suppliers/ui/supplier_panel.h"
#include "pilvo/suppliers/ui/supplier_window.h"
#include "pilvo/shell/restrictions.h"
#include "platform/report/ui/preview_dialog.h"

namespace qor::pilvo::corrections {

// The three ids are given by position, in the order service, domain, activity, so that order must
// follow the structure's fields. Without a user the value-initialised structure is returned and
// the base is not read. Otherwise the base is read at each call: a change of profile reaches a
// window when it is opened again.
revenues::TRestrictionsUtilisateur RestrictionsSession(TdmMain& dm) {
    const SessionContext s = ContexteSession();
    if (!s.user) return {};
    const TRestrictions r = TRestrictions::Charger(dm.MyConnection(), s.user->UtilisateurId(), s.etablissementId);
    return {r.RestrictionServiceId(), r.RestrictionDomaineId(), r.RestrictionActiviteId()};
}

using namespace reversements;
using reimputations::TdmReimputations;
using reimputations::TLigneRecue;
using reimputations::TReimputationListee;

namespace {

QString q(const char* t) { return QString::fromUtf8(t); }

revenues::TRestrictionsUtilisateur restrictionsSession(TdmMain& dm) { return RestrictionsSession(dm); }

// Qt selects the first item added to an empty combo, so the selection is taken off at the end to
// make the user choose. Filling a combo does not emit `activated`, to which the dialogs' handlers
// are connected, so this call triggers none of them.
template <class L>
void remplir(QComboBox* cb, const std::vector<L>& lignes) {
    cb->clear();
    for (const L& l : lignes) cb->addItem(l.texte, QVariant::fromValue<qlonglong>(l.id));
    cb->setCurrentIndex(-1);
}

// Returns -1 when nothing is chosen, which the callers take as "no choice" and test with `< 0`.
std::int64_t idDe(const QComboBox* cb) { return cb->currentIndex() < 0 ? -1 : cb->currentData().toLongLong(); }

// An empty message shows no box, so a result can be passed on without testing its text first.
void avertir(const QString& m) {
    if (!m.isEmpty()) MessageDlgQOR(m, mtWarning, mbOKOnly, 0);
}

// A typed domain or activity code no list holds: its creation asked, then made through the reference
// windows (an activity under a predefined root is a subdivision, never of "0CAP-" or "0PAR-"; a State
// activity "1..." cannot be created). True when created, `id` the new element's.
bool creerElement(bool domaine, const QString& code, int sorte, std::int64_t& id) {
    if (MessageDlgQOR(domaine ? q("Ce code domaine n'existe pas, voulez-vous le créer ?")
                              : q("Ce code activité n'existe pas, voulez-vous le créer ?"),
                      mtWarning, mbYesNo, 0) != mrYes)
        return false;
    references::TdmReferences refs(*dmMain(), ContexteSession());
    QString c = code, libelle, utilisation;
    if (domaine) return references::TfrmVisuDomaines::CreerDomaine(refs, c, libelle, id);
    // The root decides both whether the code is refused and which window makes it. "0LAB-X" has a
    // root and is subdivided; "0NEW" has none and is created for a rebate, but refused for a stock
    // variation. A domain has left the function before this point, so `sorte` matters for
    // activities only.
    const bool racine = refs.GetActiviteRacine(c, utilisation);
    const QString refus = TdmReversements::RefusActivite(c, sorte, racine);
    if (!refus.isEmpty()) {
        avertir(refus);
        return false;
    }
    return racine ? references::TfrmVisuActivites::SubdiviserActivite(refs, c, libelle, id, utilisation)
                  : references::TfrmVisuActivites::CreerActivite(refs, c, libelle, id);
}

}  // namespace

// ---- the reversement dialog ----

TfrmDetailReversement::TfrmDetailReversement(TdmReversements& dm, int mode, const TReversementLu& lue, QWidget* owner)
    : QDialog(owner), dm_(dm), mode_(mode), lue_(lue) {
    // The constructor builds the controls for all three modes but fills the choices for a creation
    // only. In modes 1 and 2 the dialog is not usable until charger() has read the stored
    // reversement, which ShowCreateModal takes care of.
    setObjectName(q("frmDetailReversement"));
    setWindowTitle(mode == 0 ? q("Création d'un reversement")
                   : mode == 1 ? q("Modification d'un reversement")
                               : q("Visualisation d'un reversement"));
    auto* racine = new QVBoxLayout(this);
    auto* genreBox = new QGroupBox(this);
    auto* lg = new QGridLayout(genreBox);
    rbAvecMandat = new QRadioButton(q("Avec mandat préalable"), genreBox);
    rbSansMandat = new QRadioButton(q("Sans mandat préalable"), genreBox);
    // Ticked before the signals are connected, so genre() does not run on a half-built dialog. The
    // end of the constructor calls it by hand once everything exists.
    rbAvecMandat->setChecked(true);
    lg->addWidget(rbAvecMandat, 0, 0);
    lg->addWidget(rbSansMandat, 1, 0);
    // On the right, in one place: the mandated line's choice, or the kind of refund without mandate.
    pnMandat = new QWidget(genreBox);
    auto* lm = new QGridLayout(pnMandat);
    lm->setContentsMargins(0, 0, 0, 0);
    cbBordereaux = new QComboBox(pnMandat);
    cbMandats = new QComboBox(pnMandat);
    cbLiquidations = new QComboBox(pnMandat);
    stMontantAReverser = new QLabel(pnMandat);
    stMontantAReverser->setAlignment(Qt::AlignHCenter);
    lm->addWidget(new QLabel(q("Bordereau"), pnMandat), 0, 0);
    lm->addWidget(cbBordereaux, 0, 1);
    lm->addWidget(new QLabel(q("Mandat"), pnMandat), 1, 0);
    lm->addWidget(cbMandats, 1, 1);
    lm->addWidget(new QLabel(q("Liquidation"), pnMandat), 2, 0);
    lm->addWidget(cbLiquidations, 2, 1);
    auto* aReverser = new QLabel(q("A reverser"), pnMandat);
    aReverser->setStyleSheet(q("font-weight: bold"));
    aReverser->setAlignment(Qt::AlignHCenter);
    lm->addWidget(aReverser, 0, 2);
    lm->addWidget(stMontantAReverser, 1, 2);
    rgSansMandat = new QGroupBox(q("Reversement sans mandat préalable"), genreBox);
    auto* ls = new QHBoxLayout(rgSansMandat);
    rbStock = new QRadioButton(q("Variations de stock"), rgSansMandat);
    rbRabais = new QRadioButton(q("Rabais, remises et ristournes"), rgSansMandat);
    ls->addWidget(rbStock);
    ls->addWidget(rbRabais);
    // The two kinds of refund form an exclusive group of their own, apart from the with/without
    // mandate pair: choosing a rebate must not untick "Sans mandat préalable".
    auto* sorte = new QButtonGroup(this);
    sorte->addButton(rbStock);
    sorte->addButton(rbRabais);
    // Both panels take the same cell over two rows, so just one of them may be visible at a time.
    // genre() and charger() swap them.
    lg->addWidget(pnMandat, 0, 1, 2, 1);
    lg->addWidget(rgSansMandat, 0, 1, 2, 1);
    rgSansMandat->setVisible(false);
    racine->addWidget(genreBox);

    auto* imputation = new QGroupBox(q("Fournisseur "), this);
    auto* li = new QFormLayout(imputation);
    pnFournisseur = new suppliers::TPanelFournisseurDF(imputation);
    pnFournisseur->setMinimumHeight(70);
    li->addRow(pnFournisseur);
    RCBCImp = new budget::TRCBCImputationsDBE2(dmMain()->MyConnection(), imputation);
    RCBCImp->SetUtilisation(budget::sDepense);
    RCBCImp->SetTypeImputation(budget::tiMono);
    RCBCImp->SetAfficheCompte(true);
    RCBCImp->SetAfficheGrille(true);
    {
        // The user's restrictions are set on the picker once, here. configurerPicker later changes
        // the filters and creation rights but leaves these ids alone.
        budget::TChoixImputations& c = RCBCImp->Choix();
        c.etabId = ContexteSession().etablissementId;
        const revenues::TRestrictionsUtilisateur r = restrictionsSession(*dmMain());
        c.restrictionServiceId = r.service;
        c.restrictionDomaineId = r.domaine;
        c.restrictionActiviteId = r.activite;
    }
    RCBCImp->cascadeAutomatique = true;
    RCBCImp->budgetExigeCascade = false;
    // The picker calls these through plain callbacks and not through a Qt connection wrapped by
    // guarded(), so RunGuarded puts the same guard around them.
    RCBCImp->OnCreateDom = [this](const QString& code) { RunGuarded([&] { CreerDomaine(code); }); };
    RCBCImp->OnCreateAct = [this](const QString& code) { RunGuarded([&] { CreerActivite(code); }); };
    RCBCImp->setMinimumHeight(170);
    li->addRow(RCBCImp);
    racine->addWidget(imputation);

    auto* rev = new QGroupBox(q("Reversement"), this);
    auto* lr = new QFormLayout(rev);
    edMontant = new TNombreCurrency(rev);
    edMontant->setObjectName(QStringLiteral("edMontant"));
    edReference = new QLineEdit(rev);
    edReference->setMaxLength(30);
    edCommentaires = new QLineEdit(rev);
    edCommentaires->setMaxLength(60);
    sePieces = new QSpinBox(rev);
    sePieces->setRange(0, 9999);
    EdDemat = new QLineEdit(rev);
    EdDemat->setMaxLength(40);
    lr->addRow(q("Montant"), edMontant);
    lr->addRow(q("Référence"), edReference);
    lr->addRow(q("Commentaire"), edCommentaires);
    lr->addRow(q("Pièces jointes"), sePieces);
    lr->addRow(q("N° d'avoir"), EdDemat);
    twMarche = new QTableWidget(0, 5, rev);
    twMarche->setHorizontalHeaderLabels({q("Rubrique"), q("Procédure"), q("EPCP"), q("Reste"), q("Montant")});
    twMarche->horizontalHeader()->setStretchLastSection(true);
    pnMarche = new market::TPanelMarche(rev);
    pnMarche->SetAcces(market::TPanelMarche::ANone);
    lr->addRow(pnMarche);
    lr->addRow(twMarche);
    racine->addWidget(rev);

    auto* boutons = new QDialogButtonBox(this);
    btOK = boutons->addButton(q("OK"), QDialogButtonBox::AcceptRole);
    btAnnuler = boutons->addButton(q("Annuler"), QDialogButtonBox::RejectRole);
    racine->addWidget(boutons);
    connect(btAnnuler, &QPushButton::clicked, this, &QDialog::reject);
    // accept() is reached after a successful save only. On a refusal the dialog stays open with
    // what was typed, so the user can correct it.
    connect(btOK, &QPushButton::clicked, this, guarded([this] {
                if (ValiderSaisie()) accept();
            }));
    pnFournisseur->ChargerFournisseurs();
    pnFournisseur->SetFournisseurId(-1);
    connect(pnFournisseur, &suppliers::TPanelFournisseur::unknownRaisonSociale, this,
            guarded([this] { FournisseurInconnu(); }));
    connect(pnFournisseur, &suppliers::TPanelFournisseur::btDetailClick, this, guarded([this] {
                // The supplier's card opens for modification to a user who may change suppliers, even
                // when the reversement takes its supplier from the mandated line.
                ouvrirFournisseur(!droitFournisseurs() || mode_ == 2 ? 2 : 1);
            }));
    // Choosing one button of a pair unticks the other, so listening to one of them is enough to
    // hear both changes. The same holds for the stock and rebate buttons.
    connect(rbAvecMandat, &QRadioButton::toggled, this, guarded([this](bool) { genre(); }));
    connect(rbStock, &QRadioButton::toggled, this, guarded([this](bool) { sansMandat(); }));
    // `activated` is emitted for a user's choice and not when the code fills or resets a combo.
    // The handlers can therefore clear the lists below them without setting each other off.
    connect(cbBordereaux, &QComboBox::activated, this, guarded([this](int) { bordereau(); }));
    connect(cbMandats, &QComboBox::activated, this, guarded([this](int) { mandat(); }));
    connect(cbLiquidations, &QComboBox::activated, this, guarded([this](int) { liquidation(); }));
    twMarche->setVisible(dm_.AvecEpcp());
    pnMarche->setVisible(dm_.AvecEpcp());
    connect(pnMarche, &market::TPanelMarche::OnbtDetailClick, this, guarded([this] { AffecterMarche(); }));
    // The slips are loaded before genre(), which keeps the list and only takes off its selection.
    if (mode_ == 0) {
        remplir(cbBordereaux, dm_.RemplirComboBordereaux());
        genre();
    }
}

// Anything but a ticked rebate counts as a stock variation, including the state before either
// button has been ticked.
int TfrmDetailReversement::sorte() const { return rbRabais->isChecked() ? smRabais : smVariationsStock; }

// Sets what the picker may offer. All filters and creation rights are first taken off, so a change
// from "without" to "with" mandate, or from one kind to the other, keeps no rule of the former
// choice. With a mandate it stops there, as the line itself gives the budget line.
void TfrmDetailReversement::configurerPicker(bool sansMandat) {
    budget::TChoixImputations& c = RCBCImp->Choix();
    const auto ids = [](const std::vector<TLigneCombo>& l) {
        QSet<qlonglong> r;
        for (const TLigneCombo& x : l) r.insert(x.id);
        return r;
    };
    c.servicesSQL.clear();
    c.OnDomainesFilter = nullptr;
    c.OnActivitesFilter = nullptr;
    c.OnComptesFilter = nullptr;
    c.OnGrilleFilter = nullptr;
    c.createDom = false;
    c.createAct = false;
    if (!sansMandat) return;
    const int k = sorte();
    c.servicesSQL = TdmReversements::ServicesSansMandatSQL();
    // The allowed ids are kept in members because the filters run later, whenever the picker fills
    // a level, long after this call has ended. They are read again at each configuration, which is
    // also how an element just created becomes acceptable.
    domaines_ = ids(dm_.DomainesSansMandat(k));
    activites_ = ids(dm_.ActivitesSansMandat(k));
    // For stock variations the set stays empty and no account filter is installed below. An empty
    // set here means "not used", not "nothing allowed".
    comptes_ = k == smRabais ? ids(dm_.ComptesSansMandat(k)) : QSet<qlonglong>{};
    lignesAutorisees_ = dm_.ChargerLignesAutorisees();
    c.OnDomainesFilter = [this](bool& accepte, const budget::TDomaineItem& d) {
        if (!domaines_.contains(d.Id)) accepte = false;
    };
    c.OnActivitesFilter = [this](bool& accepte, const budget::TActiviteItem& a) {
        if (!activites_.contains(a.Id)) accepte = false;
    };
    // Stock variations take any expense account, rebates the attenuation ones.
    if (k == smRabais)
        c.OnComptesFilter = [this](bool& accepte, const budget::TCompteItem& x) {
            if (!comptes_.contains(x.CompteReferenceId)) accepte = false;
        };
    // The grid shows the allowed lines: of reserved domains for stock variations, of the others for rebates.
    c.OnGrilleFilter = [this, k](bool& accepte, const budget::TGrilleItem& g) {
        if (!TdmReversements::LigneAutorisee(lignesAutorisees_, g.CodeService, g.CodeDomaine, g.CodeActivite, k)) accepte = false;
    };
    // A new domain may be typed for rebates only, whereas a new activity may be typed for both
    // kinds. For stock variations RefusActivite then still turns down a code without root.
    c.createDom = k == smRabais;
    c.createAct = true;
}

// Called when the typed code is in no list. After the creation the allowed ids are read again,
// then the level is reloaded, refilled and the new domain selected. In another order the new
// domain would still be missing from domaines_ and the filter would hide it. The list is also
// refilled when nothing was created, and the focus goes back to the domain.
void TfrmDetailReversement::CreerDomaine(const QString& code) {
    if (mode_ != 0 || rbAvecMandat->isChecked() || sorte() != smRabais) return;
    std::int64_t id = -1;
    const bool cree = creerElement(true, code.trimmed().toUpper(), smRabais, id);
    configurerPicker(true);
    RCBCImp->Choix().RechargerNiveau(budget::roDomaines);
    RCBCImp->RemplirDomaines(false, true, true);
    if (!cree) {
        RCBCImp->FocusDomaine();
        return;
    }
    // A domain can be created and still not be offered, for instance because the filter of the
    // chosen kind leaves it out. The selection then throws; the user is told and the domain stays
    // in the base.
    try {
        RCBCImp->SelectDomaineId(static_cast<int>(id));
        RCBCImp->RemplirActivites(false, true, false);
        RCBCImp->SetActiviteEnabled(true);
    } catch (const budget::EUnknownElement&) {
        avertir(q("Le domaine que vous venez de créer n'est pas autorisé."));
        RCBCImp->FocusDomaine();
    }
}

// Same steps as for a domain, one level lower, but open to both kinds of refund: the kind goes to
// creerElement, which decides whether the code may exist. Once the activity is selected the
// accounts are filled, since they are the next choice.
void TfrmDetailReversement::CreerActivite(const QString& code) {
    if (mode_ != 0 || rbAvecMandat->isChecked()) return;
    std::int64_t id = -1;
    const bool cree = creerElement(false, code.trimmed().toUpper(), sorte(), id);
    configurerPicker(true);
    RCBCImp->Choix().RechargerNiveau(budget::roActivites);
    RCBCImp->RemplirActivites(false, true, true);
    if (!cree) {
        RCBCImp->FocusActivite();
        return;
    }
    try {
        RCBCImp->SelectActiviteId(static_cast<int>(id));
        RCBCImp->RemplirComptes(false, false);
        RCBCImp->SetCompteEnabled(true);
    } catch (const budget::EUnknownElement&) {
        avertir(q("Cette activité n'est pas autorisée."));
        RCBCImp->FocusActivite();
    }
}

// Without a user, or with read access, the answer is no. It decides whether the supplier's card
// opens for changes and whether an unknown name may lead to a creation.
bool TfrmDetailReversement::droitFournisseurs() const {
    const TUser* u = ContexteSession().user;
    return u && u->GetNiveauAcces(q("ActionFournisseurs")) == fmReadWrite;
}

void TfrmDetailReversement::ouvrirFournisseur(int mode) {
    // The suppliers' data module lives for the call only.
    suppliers::TdmFournisseurs fournisseurs(*dmMain(), ContexteSession());
    suppliers::OuvrirFicheFournisseur(fournisseurs, *pnFournisseur, mode, this);
}

void TfrmDetailReversement::FournisseurInconnu() {
    // A typed name matters only where the supplier can be chosen. With a mandated line or in view
    // mode the panel is read-only and the signal is ignored.
    if (mode_ == 2 || pnFournisseur->Acces() != suppliers::TAcces::AccesMAJ) return;
    if (!droitFournisseurs()) {
        avertir(q("Vous n'êtes pas autorisé à créer de nouveaux fournisseurs."));
        return;
    }
    if (MessageDlgQOR(q("Ce fournisseur n'existe pas, voulez-vous le créer ?"), mtWarning, TMsgDlgButtons{mbYes, mbNo}, 0) == mrYes)
        ouvrirFournisseur(0);
}

void TfrmDetailReversement::genre() {
    // charger() ticks the radio buttons of an existing reversement, which emits `toggled` and
    // comes here. Leaving at once keeps the loaded line, supplier and split from being wiped.
    if (mode_ != 0) return;
    const bool avec = rbAvecMandat->isChecked();
    pnMandat->setVisible(avec);
    rgSansMandat->setVisible(!avec);
    // With a mandate the supplier follows from the liquidation line and is only shown; without one
    // the user picks it. It is emptied in both cases, as one left over from the other kind would
    // be saved with the entry.
    pnFournisseur->SetAcces(avec ? suppliers::TAcces::AccesVisu : suppliers::TAcces::AccesMAJ);
    pnFournisseur->SetFournisseurId(-1);
    marche_.clear();
    afficherMarche();
    if (!avec) {
        // If the stock button was not ticked yet, ticking it already runs sansMandat() through its
        // signal. If it was, no signal comes, so the explicit call is what fills the picker; in
        // the first case it only fills the same lists again.
        rbStock->setChecked(true);
        sansMandat();
    } else {
        // With a mandate the line gives the budget line: the picker is emptied and locked.
        configurerPicker(false);
        RCBCImp->Charger(false);
        RCBCImp->setEnabled(false);
        cbBordereaux->setCurrentIndex(-1);
        cbMandats->clear();
        cbLiquidations->clear();
        cbMandats->setEnabled(false);
        cbLiquidations->setEnabled(false);
    }
}

void TfrmDetailReversement::sansMandat() {
    // The stock button may change state in modes 1 and 2 or while the mandated side is chosen; the
    // picker must then stay locked. Otherwise the filters are set first and the levels filled
    // after, so that the lists already obey the chosen kind.
    if (mode_ != 0 || rbAvecMandat->isChecked()) return;
    configurerPicker(true);
    RCBCImp->setEnabled(true);
    RCBCImp->Charger(true);
    RCBCImp->RemplirServices(false, true, false);
    RCBCImp->SetServiceEnabled(true);
    RCBCImp->RemplirGrille(false);
}

void TfrmDetailReversement::afficherImputation() {
    // The reversement's budget line, shown and locked.
    configurerPicker(false);
    RCBCImp->Charger(true);
    // Each level is tried on its own, so one that is no longer offered leaves its own box empty
    // without stopping those after it. They are filled from service down to account, the order in
    // which the picker narrows them.
    const auto essayer = [](const std::function<void()>& f) {
        try {
            f();
        } catch (const budget::EUnknownElement&) {
            // not offered any more: the level stays empty
        }
    };
    RCBCImp->RemplirServices(false, true, false);
    essayer([&] { RCBCImp->SelectServiceCode(lue_.codeService.trimmed(), false); });
    RCBCImp->RemplirDomaines(false, true, false);
    // A budget line may stop at the service or at the domain. Its code is then blank, and there is
    // nothing to select at that level.
    if (!lue_.codeDomaine.trimmed().isEmpty()) essayer([&] { RCBCImp->SelectDomaineCode(lue_.codeDomaine.trimmed(), false); });
    RCBCImp->RemplirActivites(false, true, false);
    if (!lue_.codeActivite.trimmed().isEmpty()) essayer([&] { RCBCImp->SelectActiviteCode(lue_.codeActivite.trimmed(), false); });
    RCBCImp->RemplirComptes(false, false);
    essayer([&] { RCBCImp->SelectCompteCode(lue_.numeroCompte.trimmed(), false); });
    RCBCImp->setEnabled(false);
}

// The choices go down from slip to mandate to liquidation. A change at one level empties those
// below, with the amount and supplier they had given, so a line of the former slip cannot stay
// selected under a new one.
void TfrmDetailReversement::bordereau() {
    cbLiquidations->clear();
    cbLiquidations->setEnabled(false);
    stMontantAReverser->clear();
    pnFournisseur->SetFournisseurId(-1);
    if (idDe(cbBordereaux) < 0) {
        cbMandats->clear();
        cbMandats->setEnabled(false);
        return;
    }
    remplir(cbMandats, dm_.RemplirComboMandats(idDe(cbBordereaux), true));
    cbMandats->setEnabled(true);
}

void TfrmDetailReversement::mandat() {
    stMontantAReverser->clear();
    pnFournisseur->SetFournisseurId(-1);
    if (idDe(cbMandats) < 0) {
        cbLiquidations->clear();
        cbLiquidations->setEnabled(false);
        return;
    }
    cbLiquidations->clear();
    for (const TLigneCombo& l : dm_.RemplirComboLiquidations(idDe(cbMandats), true)) {
        cbLiquidations->addItem(l.texte, QVariant::fromValue<qlonglong>(l.id));
        // The amount the line can give travels with the item as text, at the four decimals kept
        // here, in the role after the id. liquidation() reads it from there, so the figure saved
        // as the offer is the one the user saw and not a later reading.
        cbLiquidations->setItemData(cbLiquidations->count() - 1, l.montant.toString(4), Qt::UserRole + 1);
    }
    cbLiquidations->setCurrentIndex(-1);
    cbLiquidations->setEnabled(true);
}

void TfrmDetailReversement::liquidation() {
    const std::int64_t ligne = idDe(cbLiquidations);
    marche_.clear();
    if (ligne < 0) {
        stMontantAReverser->clear();
        afficherMarche();
        return;
    }
    // This becomes montantOffert of the entry. A text that cannot be parsed gives zero, that is
    // nothing to reverse, and not the previous line's amount.
    offert_ = Currency::parse(cbLiquidations->currentData(Qt::UserRole + 1).toString()).value_or(Currency());
    stMontantAReverser->setText(MontantToStr(offert_));
    const std::int64_t f = dm_.GetFournisseurID(ligne);
    pnFournisseur->SetFournisseurId(f);
    // The split is read when the line is chosen, as it belongs to the line's liquidation. Without
    // EPCP it is not read and marche_ stays empty, which Saisie() turns into a reversement without
    // market.
    if (dm_.AvecEpcp()) marche_ = dm_.LireMarcheLiquidation(ligne);
    afficherMarche();
}

void TfrmDetailReversement::afficherMarche() {
    // The row count is set before the early exit, so an empty split also removes the rows of the
    // former line.
    twMarche->setRowCount(static_cast<int>(marche_.size()));
    // The box follows the mandated line's split, never the user: ticked and locked with "Détail ..."
    // when there is one, unticked and locked otherwise.
    if (marche_.empty()) {
        pnMarche->SetAcces(market::TPanelMarche::ANone);
        return;
    }
    pnMarche->SetIsMarche(true);
    pnMarche->SetAcces(market::TPanelMarche::AVisu);
    market::TInstanceAffectationMarche m(*dmMain(), ContexteSession());
    for (int i = 0; i < static_cast<int>(marche_.size()); ++i) {
        const TPartMarche& p = marche_[static_cast<std::size_t>(i)];
        // A negative reference means that no bound is known for the part: the "Reste" cell is left
        // blank so as not to show a meaningless amount.
        const QString textes[] = {(*m).GetLibelleRubrique(p.rubriqueId), (*m).GetLibelleProcedure(p.procedureId), p.epcp,
                                  p.reference < Currency() ? QString() : MontantToStr(p.reference), MontantToStr(p.montant)};
        // The amount is typed in its cell or in the split's dialog.
        for (int c = 0; c < 5; ++c) {
            // The amount cell is written with toString(2) and not with the display format, because
            // Saisie() parses its text back. It is the one cell left editable, except in view
            // mode. The table owns its items and deletes the one it replaces.
            auto* it = new QTableWidgetItem(c == 4 ? p.montant.toString(2) : textes[c]);
            if (c != 4 || mode_ == 2) it->setFlags(it->flags() & ~Qt::ItemIsEditable);
            twMarche->setItem(i, c, it);
        }
    }
}

// Opens the split in the market dialog and brings the amounts back. It works on a copy from
// Saisie(), so amounts already typed in the cells are taken along, and marche_ changes only after
// an automatic spread or an accepted dialog.
void TfrmDetailReversement::AffecterMarche() {
    if (marche_.empty()) return;
    // The amount comes first: the split shares it out, and zero or a negative figure leaves
    // nothing to share.
    if (edMontant->GetValue() <= Currency()) {
        avertir(q("Le montant du reversement doit être strictement positif"));
        edMontant->setFocus();
        return;
    }
    TSaisieReversement saisie = Saisie();
    // A split that the amount fills by itself (one line, or the lines' bounds adding up to the amount)
    // is only shown; otherwise the user shares the amount over the lines.
    const bool reparti = TdmReversements::RepartirMarche(saisie.marche, saisie.montant);
    if (reparti && mode_ != 2) {
        for (std::size_t i = 0; i < marche_.size() && i < saisie.marche.size(); ++i) marche_[i].montant = saisie.marche[i].montant;
        afficherMarche();
    }
    market::TInstanceAffectationMarche m(*dmMain(), ContexteSession());
    market::TfrmVisuAffectationMarche d(*m, this);
    market::TAffectationMarche a;
    // The parts are copied in the order of marche_, and the amounts come back below by position.
    // That order must be kept on both sides, or an amount would land on another entry.
    for (const TPartMarche& p : saisie.marche) {
        market::TLigneAffectationMarche& l = a.Ajouter();
        l.SetNomenclatureMarcheId(p.nomenclatureId);
        l.SetRubriqueMarcheId(p.rubriqueId);
        l.SetProcedureAchatId(p.procedureId);
        l.SetEPCP(p.epcp);
        l.SetMontant(p.montant);
        l.SetMontantReference(p.reference);
    }
    // The reversement's split keeps the liquidation's lines: only their amounts change, each within
    // what its line can still give back.
    const bool visu = mode_ == 2 || reparti;
    d.Preparer(QString(), a, lue_.id, q("R"), false, saisie.montant,
               visu ? market::TfrmVisuAffectationMarche::kModeVisu : market::TfrmVisuAffectationMarche::kModeMontants, 0);
    // A cancelled or read-only dialog changes nothing more; an automatic spread was already copied
    // to marche_ above.
    if (ExecuterDialogue(d) != QDialog::Accepted || visu) return;
    const market::TAffectationMarche& t = d.Travail();
    for (int i = 0; i < t.Count() && i < static_cast<int>(marche_.size()); ++i)
        marche_[static_cast<std::size_t>(i)].montant = t.GetLigne(i).Montant();
    afficherMarche();
}

// Gathers the controls into one entry, without checking it. What the window cannot settle is left
// at -1 for the module to judge.
TSaisieReversement TfrmDetailReversement::Saisie() const {
    TSaisieReversement s;
    // In creation the radio button tells whether there is a mandate. Afterwards the stored
    // reversement tells it, since that choice cannot change any more.
    const bool avec = mode_ == 0 ? rbAvecMandat->isChecked() : lue_.ligneId >= 0;
    // A modification whose liquidation line could not be shown gives no line: the save refuses it.
    s.ligneId = avec ? (mode_ == 0 ? idDe(cbLiquidations) : (ligneAffichee_ ? lue_.ligneId : -1)) : -1;
    s.montantOffert = offert_;
    s.fournisseurId = pnFournisseur->GetFournisseurId();
    s.dematerialise = pnFournisseur->GetDematerialise();
    s.noAvoir = EdDemat->text();
    s.reference = edReference->text();
    s.commentaire = edCommentaires->text();
    s.nbPieces = sePieces->value();
    s.montant = edMontant->GetValue();
    s.marche = marche_;
    // The cells win over marche_, because the user may have typed there without opening the
    // split's dialog. A text that is no amount counts as zero: with "40" and an unreadable second
    // cell, an entry of 100 totals 40 and fails the control on the total.
    for (int i = 0; i < twMarche->rowCount() && i < static_cast<int>(s.marche.size()); ++i)
        s.marche[static_cast<std::size_t>(i)].montant =
            Currency::parse(twMarche->item(i, 4)->text().trimmed()).value_or(Currency());
    s.avecMarche = !s.marche.empty();
    // The picker is read in creation only. In a modification it is locked and these ids keep their
    // defaults, while lue_ goes to the save with the stored reversement.
    if (!avec && mode_ == 0) {
        const budget::TServiceItem* service = RCBCImp->GetServiceItem();
        const budget::TDomaineItem* domaine = RCBCImp->GetDomaineItem();
        const budget::TActiviteItem* activite = RCBCImp->GetActiviteItem();
        const budget::TCompteItem* compte = RCBCImp->GetCompteItem();
        s.serviceReferenceId = service ? service->ServiceReferenceId : -1;
        s.domaineId = domaine ? domaine->Id : -1;
        s.activiteId = activite ? activite->Id : -1;
        s.compteReferenceId = compte ? compte->CompteReferenceId : -1;
        // Service and account are required to look for the budget line; domain and activity may
        // stay at -1 for a line that has none. When a line is found the save uses it without a
        // question, otherwise it asks whether to open one.
        if (s.serviceReferenceId >= 0 && s.compteReferenceId >= 0)
            s.imputationId = dm_.ChercherImputation(s.serviceReferenceId, s.domaineId, s.activiteId, s.compteReferenceId);
    }
    return s;
}

// Control and save are two steps. The control judges the entry and may ask about a credit-note
// number already used, where Yes means going back to it. The save then checks against the base
// what may have changed since the window read it, so its refusal can come after a control without
// fault.
bool TfrmDetailReversement::ValiderSaisie() {
    if (mode_ == 2) return false;
    TSaisieReversement s = Saisie();
    const bool avec = mode_ == 0 ? rbAvecMandat->isChecked() : lue_.ligneId >= 0;
    const QString refus = dm_.ControlerSaisie(mode_, lue_.id, s, avec,
                                              [](const QString& question) {
                                                  return MessageDlgQOR(question, mtWarning, mbYesNo, 0) == mrYes;
                                              });
    if (!refus.isEmpty()) {
        avertir(refus);
        return false;
    }
    const TResultat r = dm_.Enregistrer(mode_ == 1 ? 1 : 0, s, lue_, [] {
        return MessageDlgQOR(q("Ligne non ouverte au budget. Validez-vous ?"), mtWarning, mbYesNo, 0) == mrYes;
    });
    if (r.issue == Issue::Sauvee) return true;
    avertir(r.message);
    // After Epuisee the button is disabled, so this window cannot send the entry again. After
    // other refusals the user may correct and retry.
    if (r.issue == Issue::Epuisee) btOK->setEnabled(false);
    return false;
}

// Must run before the dialog is shown in modes 1 and 2. lue_ then holds just the id, supplier name
// and amount of the listed row, which are compared with the stored reversement. False means that
// the dialog must not open: the user declined the new values, or the row was deleted or put on an
// order.
bool TfrmDetailReversement::charger() {
    TReversementLu frais;
    switch (dm_.InfosReversementCourantInchangees(lue_, frais)) {
        case 1:
            if (MessageDlgQOR(q("Le reversement a été modifié !\rVoulez-vous éditer ses nouvelles valeurs ?"), mtWarning, mbYesNo, 0) !=
                mrYes)
                return false;
            break;
        case 2:
            avertir(q("Le reversement a été supprimé par un autre utilisateur !\rPensez à rafraîchir votre affichage."));
            return false;
        case 3:
            avertir(q("Le reversement a été inclus sur un bordereau de reversements et ne peut donc plus être modifié !\r"
                      "Pensez à rafraîchir votre affichage."));
            return false;
        default: break;
    }
    // From here on lue_ is the complete stored version: the line, codes and supplier used below
    // come from it, and the save compares against it. The rest of the function must not run on the
    // row as listed.
    if (frais.id >= 0) lue_ = frais;
    rbAvecMandat->setChecked(lue_.ligneId >= 0);
    rbSansMandat->setChecked(lue_.ligneId < 0);
    // Whether there is a mandate, and which line, is settled at creation. A modification changes
    // the amount, the texts and the split, never the line refunded.
    for (QWidget* w : std::initializer_list<QWidget*>{rbAvecMandat, rbSansMandat, rbStock, rbRabais, cbBordereaux, cbMandats,
                                                      cbLiquidations})
        w->setEnabled(false);
    rgSansMandat->setVisible(false);
    pnMandat->setVisible(lue_.ligneId >= 0);
    if (lue_.ligneId >= 0) {
        const TdmReversements::TChaine ch = dm_.ChargerLiquidationReversement(lue_.ligneId);
        if (!ch.trouvee) {
            // The budget line cannot be shown: the save has no line to check again and refuses.
            ligneAffichee_ = false;
            avertir(textes::LigneIncorrecte());
        } else {
            cbBordereaux->addItem(ch.bordereau);
            cbMandats->addItem(ch.mandat);
            cbLiquidations->addItem(ch.ligne.texte, QVariant::fromValue<qlonglong>(ch.ligne.id));
            // Read with this reversement already stored: while it is pending its own amount is not
            // deducted. For a line of 100.00 with a pending 30.00, the offer is again 100.00, so
            // the amount may be raised as well as lowered.
            offert_ = ch.ligne.montant;
            stMontantAReverser->setText(MontantToStr(offert_));
        }
        if (lue_.marche && dm_.AvecEpcp()) marche_ = dm_.ChargerMarcheReversement(lue_.id, lue_.ligneId);
    }
    afficherImputation();
    pnFournisseur->SetFournisseurId(lue_.fournisseurId);
    // The supplier may be changed only when no mandated line imposes it, that is in the
    // modification of a refund without mandate.
    pnFournisseur->SetAcces(mode_ == 1 && lue_.ligneId < 0 ? suppliers::TAcces::AccesMAJ : suppliers::TAcces::AccesVisu);
    edMontant->SetValue(lue_.montant);
    edReference->setText(lue_.reference.trimmed());
    edCommentaires->setText(lue_.commentaire.trimmed());
    sePieces->setValue(lue_.nbPieces);
    EdDemat->setText(lue_.noAvoir.trimmed());
    afficherMarche();
    if (mode_ == 2) {
        for (QWidget* w : std::initializer_list<QWidget*>{edMontant, edReference, edCommentaires, sePieces, EdDemat})
            w->setEnabled(false);
        btOK->setVisible(false);
        btAnnuler->setText(q("Fermer"));
    }
    return true;
}

// Returns 2 when the dialog could not be opened, otherwise the dialog's own result, where 1 is
// QDialog::Accepted. The lists read themselves again on 1 only.
int TfrmDetailReversement::ShowCreateModal(TdmReversements& dm, int mode, const TReversementLu& lue, QWidget* owner) {
    TfrmDetailReversement d(dm, mode, lue, owner);
    if (mode != 0 && !d.charger()) return 2;
    return ExecuterDialogue(d);
}

// ---- the reversements list ----

TfrmVisuReversements::TfrmVisuReversements(QWidget* parent) : TfrmModeleVisu(parent) {
    // The last call loads the list, so the connection, the choices and the display handlers must
    // all be in place before it. A failure to make the data module is logged and thrown again,
    // which stops the window from being created.
    setObjectName(q("frmVisuReversements"));
    TdmMain* dm = dmMain();
    if (!dm) throw EQorError(q("QOR non initialisée"));
    try {
        dm_ = std::make_unique<TdmReversements>(*dm, ContexteSession(), restrictionsSession(*dm));
    } catch (const std::exception&) {
        dm->ServerLogClient().AddMsgError(q("PILVO : Erreur à la création du DataModule associé à VisuReversements"),
                                          q("TfrmVisuReversements.FormCreate"));
        throw;
    }
    tqGrilleVisu_.SetConnection(&dm->MyConnection());
    if (QMenu* m = MenuPropre(q("&Reversements"))) {
        m->menuAction()->setToolTip(q("Saisie des reversements"));
        m->menuAction()->setStatusTip(q("Saisie des reversements"));
    }
    cbSelection->clear();
    // The index in this combo is the selection number handed to the data module: 5 filters on the
    // supplier's id and 6 on the credit-note text. Items must not be moved or inserted without
    // changing the module, and valeur(), selectionChangee() and Print() test for 6 as well. The
    // sort combo follows the same principle.
    cbSelection->addItems({q("Tout"), q("Un service"), q("Un domaine"), q("Une activité"), q("Un compte"), q("Un fournisseur"),
                           q("Un N° d avoir")});
    cbTri->clear();
    cbTri->addItems({q("Ordre chronologique"), q("Imputation")});
    edRecherche = new QLineEdit(pnSelection);
    edRecherche->setVisible(false);
    AjouterValeurSelection(edRecherche);
    connect(cbSelection, &QComboBox::activated, this, guarded([this](int) { selectionChangee(); }));
    connect(cbSearch, &QComboBox::activated, this, guarded([this](int) { Actualiser(); }));
    connect(cbTri, &QComboBox::activated, this, guarded([this](int) { Actualiser(); }));
    // The search is free text without a button to start it, so the list is read again at each
    // change of the text.
    connect(edRecherche, &QLineEdit::textChanged, this, guarded([this](const QString&) { Actualiser(); }));
    SetVisuOptions(voSelectionner | voTrier);
    SetColumnToResize(3);
    tqGrilleVisu_.SetDisplayHandler(q("MONTANT"), [](const db::Field& f) { return f.IsNull() ? QString() : MontantToStr(f.AsCurrency()); });
    tqGrilleVisu_.SetDisplayHandler(q("DEMATERIALISE"), [](const db::Field& f) {
        return f.AsString().trimmed().toUpper() == q("O") ? q("Oui") : QString();
    });
    RefreshData();
}

// The data source is detached before the query it shows is destroyed, so it keeps no pointer to it
// during the rest of the destruction.
TfrmVisuReversements::~TfrmVisuReversements() { dsGrilleVisu->SetDataset(nullptr); }

// The credit-note text is passed as typed; the other selections pass the code or id kept behind
// the chosen item. With nothing chosen it gives "-1", so that a filter on an id finds nothing and
// does not show the whole list.
QString TfrmVisuReversements::valeur() const {
    if (cbSelection->currentIndex() == 6) return edRecherche->text();
    return cbSearch->currentIndex() >= 0 ? cbSearch->currentData().toString().trimmed() : q("-1");
}

// Selection 0 needs no value, 1 to 5 a choice from the combo, and 6 the free text; only the
// matching control is shown. Choosing the first value by code does not emit `activated`, so the
// list is refreshed by hand at the end.
void TfrmVisuReversements::selectionChangee() {
    const int selection = std::max(0, cbSelection->currentIndex());
    cbSearch->clear();
    edRecherche->setVisible(selection == 6);
    cbSearch->setVisible(selection > 0 && selection < 6);
    if (selection == 6) {
        edRecherche->clear();
        edRecherche->setFocus();
    } else {
        for (const auto& [id, texte] : dm_->RemplirValeursSelection(selection)) cbSearch->addItem(texte, id);
        if (cbSearch->count() > 0) cbSearch->setCurrentIndex(0);
    }
    Actualiser();
}

void TfrmVisuReversements::RefreshData() {
    // The grid is detached while the query is redefined and attached again afterwards, so it never
    // reads a query in mid-change. Titles and hidden columns are set again after each attachment.
    // They go by position: column 0 and columns 8 to 17 are hidden, 1 to 7 carry titles, hence a
    // change in the query's column order must be followed here.
    RelireListe([&] {
        dsGrilleVisu->SetDataset(nullptr);
        dm_->DefinirRequeteGrilleVisu(tqGrilleVisu_, std::max(0, cbSelection->currentIndex()), valeur(),
                                      std::max(0, cbTri->currentIndex()));
        dsGrilleVisu->SetDataset(&tqGrilleVisu_);
        const char* const titres[] = {nullptr, "Service", "Domaine", "Activité", "Compte", "Montant", "Fournisseur", "Démat."};
        for (int c = 0; c < 18; ++c) {
            if (c < 8 && titres[c]) dsGrilleVisu->SetColumnTitle(c, q(titres[c]));
            DBGrid_VisuListe->setColumnHidden(c, c >= 8 || !titres[c]);
        }
    });
    // Called by hand so that the actions also follow when the new list is empty.
    dsGrilleVisuDataChange();
}

void TfrmVisuReversements::detail(int mode) {
    // The level is checked again: a handler never writes beyond the window's access.
    if (mode != 2 && FormMode() != fmReadWrite) return;
    TReversementLu lue;
    if (mode != 0) {
        lue.id = GetIdCourant();
        if (lue.id < 0) return;
        // The row as the list read it: the dialog compares it with the stored one.
        lue.raisonSociale = tqGrilleVisu_.FieldByName(q("RAISON_SOCIALE")).AsString();
        lue.montant = tqGrilleVisu_.FieldByName(q("MONTANT")).AsCurrency();
    }
    // The error is noted in the server log with its place, then thrown again so that the handler
    // above still deals with it.
    try {
        if (TfrmDetailReversement::ShowCreateModal(*dm_, mode, lue, this) == 1) Actualiser();
    } catch (const std::exception&) {
        dmMain()->ServerLogClient().AddMsgInfo(q("PILVO : Erreur lors de l'affichage de la fiche détail d'un reversement"),
                                               q("TfrmVisuReversements.VisuModif"));
        throw;
    }
}

void TfrmVisuReversements::Add() { detail(0); }
void TfrmVisuReversements::Modify() { detail(1); }
void TfrmVisuReversements::View() { detail(2); }

// Access and current row are checked before the question. The row may have been put on an order
// since the list was read, but the module looks at that itself and answers with a refusal, whose
// text is shown here.
void TfrmVisuReversements::Delete() {
    if (FormMode() != fmReadWrite) return;
    const std::int64_t id = GetIdCourant();
    if (id < 0) return;
    if (MessageDlgQOR(q("Etes-vous sûr de vouloir supprimer ce reversement ?"), mtWarning, mbYesNo, 0) != mrYes) return;
    const TResultat r = dm_->Supprimer(id);
    if (r.issue == Issue::Refusee) avertir(r.message);
    if (r.issue == Issue::Sauvee) Actualiser();
}

void TfrmVisuReversements::dsGrilleVisuDataChange() {
    // The test on dm_ covers a call that comes before the data module exists. Viewing and printing
    // need a row, while changing and deleting need write access as well.
    const bool vide = !dm_ || GetIdCourant() < 0;
    const bool ecriture = FormMode() == fmReadWrite;
    ActionModifier->setEnabled(ecriture && !vide);
    ActionSupprimer->setEnabled(ecriture && !vide);
    ActionVisualiser->setEnabled(!vide);
    ActionImprimer->setEnabled(!vide);
}

void TfrmVisuReversements::Print() {
    int kind = 0;
    // Without EPCP there is a single form, the plain list, kind 0. With EPCP the user chooses, and
    // a negative answer means the choice was cancelled.
    if (dm_->AvecEpcp()) {
        kind = print_options::TfrmImpDepensesEPCP::ChoixImpression(this, q("Impression des reversements"), true, true, 3601);
        if (kind < 0) return;
    }
    const int selection = std::max(0, cbSelection->currentIndex()), tri = std::max(0, cbTri->currentIndex());
    // The query is declared before the report made from it, so it is destroyed after it and is
    // still there during the preview. It gets the same selection, value and sort as the list, so
    // the print covers the same reversements.
    db::Query edition(&dmMain()->MyConnection());
    dm_->PreparerEdition(edition, kind, selection, valeur(), tri);
    if (edition.IsEmpty()) {
        avertir(q("Aucun reversement à imprimer..."));
        return;
    }
    const TEntetePage e = TEntetePage::Lire(dmMain()->MyConnection(), ContexteSession().etablissementId);
    const QString titre =
        TitreSelectionReversements(selection, selection == 6 ? edRecherche->text() : cbSearch->currentText(), tri, kind != 0);
    auto r = kind == 0 ? CreerListeReversements(edition, e, titre, NbDecimales) : CreerAffectationsReversements(edition, e, titre, NbDecimales);
    report::ui::preview(*r, this);
}

// ---- the re-imputation dialog ----

TfrmDetailReimputation::TfrmDetailReimputation(TdmReimputations& dm, int mode, const TReimputationListee& listee, QWidget* owner)
    : QDialog(owner), dm_(dm), mode_(mode), listee_(listee) {
    setObjectName(q("frmDetailReimputation"));
    setWindowTitle(mode == 0 ? q("Création d'une réimputation")
                   : mode == 1 ? q("Modification d'une réimputation")
                               : q("Visualisation d'une réimputation"));
    // The mandate side is read through a reversements module of the dialog's own, which already
    // knows slips, mandates and liquidation lines. The receipts side goes through the
    // re-imputations module given by the caller.
    rev_ = std::make_unique<TdmReversements>(*dmMain(), ContexteSession(), restrictionsSession(*dmMain()));
    auto* racine = new QVBoxLayout(this);
    auto* haut = new QGroupBox(this);
    auto* lh = new QGridLayout(haut);
    rbMandat = new QRadioButton(q("Mandat"), haut);
    rbRecette = new QRadioButton(q("Recette"), haut);
    rbMandat->setChecked(true);
    lh->addWidget(rbMandat, 0, 0);
    lh->addWidget(rbRecette, 1, 0);
    cbBordereaux = new QComboBox(haut);
    cbPieces = new QComboBox(haut);
    cbLignes = new QComboBox(haut);
    lbPiece = new QLabel(q("Mandat"), haut);
    lbLigne = new QLabel(q("Liquidation"), haut);
    lh->addWidget(new QLabel(q("Bordereau"), haut), 0, 1);
    lh->addWidget(cbBordereaux, 0, 2);
    lh->addWidget(lbPiece, 1, 1);
    lh->addWidget(cbPieces, 1, 2);
    lh->addWidget(lbLigne, 2, 1);
    lh->addWidget(cbLignes, 2, 2);
    auto* titreMontant = new QLabel(q("Montant à réimputer"), haut);
    titreMontant->setStyleSheet(q("font-weight: bold"));
    lbMontant = new QLabel(haut);
    lh->addWidget(titreMontant, 0, 3);
    lh->addWidget(lbMontant, 1, 3);
    edTiers = new QLineEdit(haut);
    edTiers->setMaxLength(40);
    edTiers->setEnabled(false);
    lbTiers = new QLabel(q("Fournisseur"), haut);
    lh->addWidget(lbTiers, 3, 0);
    lh->addWidget(edTiers, 3, 1, 1, 3);
    racine->addWidget(haut);

    TdmMain& main = *dmMain();
    const SessionContext session = ContexteSession();
    // This picker has no place of its own in the layout: it is handed to the frame, which uses it
    // to enter one receiving line at a time.
    PanelReImp = new budget::TRCBCImputationsDBE2(main.MyConnection(), this);
    PanelReImp->hide();
    CadreImputation = new budget::TCadreImputation(main.MyConnection(), session.etablissementId, this);
    CadreImputation->Initialiser(mode_, 13, PanelReImp);
    racine->addWidget(CadreImputation, 1);
    PanelReImp->OnCreateDom = [this](const QString& code) { RunGuarded([&] { CreerDomaine(code); }); };
    PanelReImp->OnCreateAct = [this](const QString& code) { RunGuarded([&] { CreerActivite(code); }); };

    auto* boutons = new QDialogButtonBox(this);
    btOK = boutons->addButton(q("OK"), QDialogButtonBox::AcceptRole);
    btAnnuler = boutons->addButton(q("Annuler"), QDialogButtonBox::RejectRole);
    racine->addWidget(boutons);
    connect(btAnnuler, &QPushButton::clicked, this, &QDialog::reject);
    connect(btOK, &QPushButton::clicked, this, guarded([this] {
                if (ValiderSaisie()) accept();
            }));
    // After a deletion the right to add must be worked out again: for an external invoice,
    // removing its one line makes room for another.
    CadreImputation->OnAfterSuppression = [this] { majActions(); };
    connect(rbMandat, &QRadioButton::toggled, this, guarded([this](bool) { genre(); }));
    connect(cbBordereaux, &QComboBox::activated, this, guarded([this](int) { bordereau(); }));
    connect(cbPieces, &QComboBox::activated, this, guarded([this](int) { piece(); }));
    connect(cbLignes, &QComboBox::activated, this, guarded([this](int) { ligneSource(); }));
    // Only a creation is set up here. For an existing re-imputation charger() calls genre() once
    // the kind is known.
    if (mode_ == 0) genre();
    resize(760, 600);
}

void TfrmDetailReimputation::configurerPicker() {
    TdmMain& main = *dmMain();
    const SessionContext session = ContexteSession();
    const bool mandat = type() == reimputations::trMandat;
    budget::TRCBCImputationsDBE2& p = *PanelReImp;
    // One receiving line is one budget line with its account: the picker keys on the account, so that
    // the line it gives back is the one the base holds (or none, opened by the save).
    p.SetUtilisation(mandat ? budget::sDepense : budget::sRecette);
    p.SetTypeImputation(budget::tiMono);
    p.SetAfficheCompte(true);
    p.SetAfficheGrille(true);
    budget::TChoixImputations& c = p.Choix();
    c.etabId = session.etablissementId;
    const revenues::TRestrictionsUtilisateur r = restrictionsSession(main);
    c.restrictionServiceId = r.service;
    c.restrictionDomaineId = r.domaine;
    c.restrictionActiviteId = r.activite;
    // New domains and activities may be typed for receipts only, so the length limits of 6 and 9
    // characters apply on that side. The creation callbacks check the kind again.
    c.createDom = !mandat;
    c.createAct = !mandat;
    p.Panneau()->Ligne(budget::nvDomaine)->SetMaxLen(mandat ? 0 : 6);
    p.Panneau()->Ligne(budget::nvActivite)->SetMaxLen(mandat ? 0 : 9);
    // A level without a choice gives an empty code, so the filters can run while the picker is
    // still partly filled.
    const auto code = [](const budget::TBaseItem* e) { return e ? e->Code : QString(); };
    c.OnActivitesFilter = nullptr;
    c.OnComptesFilter = nullptr;
    c.OnGrilleFilter = nullptr;
    if (mandat) {
        // "0CINT" goes with the accounts 6588 only and the reverse; for "SRH", "0DENR" with 6011 only.
        c.OnActivitesFilter = [this, code](bool& accepte, const budget::TActiviteItem& a) {
            if (!dao::PaireAutoriseeDAO(code(PanelReImp->GetServiceItem()), a.Code, code(PanelReImp->GetCompteItem()))) accepte = false;
        };
        c.OnComptesFilter = [this, code](bool& accepte, const budget::TCompteItem& k) {
            if (!dao::PaireAutoriseeDAO(code(PanelReImp->GetServiceItem()), code(PanelReImp->GetActiviteItem()), k.Code)) accepte = false;
        };
        c.OnGrilleFilter = [this, code](bool& accepte, const budget::TGrilleItem& g) {
            const QString compte = code(PanelReImp->GetCompteItem());
            if (!compte.isEmpty() && !dao::PaireAutoriseeDAO(g.CodeService, g.CodeActivite, compte)) accepte = false;
        };
    } else {
        // An external invoice's line stays on its service and account.
        c.OnGrilleFilter = [this](bool& accepte, const budget::TGrilleItem& g) {
            if (externe() && (g.CodeService.trimmed() != source_.codeService.trimmed() ||
                              g.NumeroCompte.trimmed() != source_.numeroCompte.trimmed()))
                accepte = false;
        };
    }
    const TUser* u = session.user;
    CadreImputation->BrancherSaisie(mandat, u && u->Special());
    CadreImputation->ControleLigne = [this](Currency montant) { return ControlerLigne(montant); };
    // The handler already on the picker is kept and called first. preparerLigne comes after it, so
    // the locks it puts on an external invoice's line are the last word on the controls.
    auto cadre = PanelReImp->OnStateChange;
    PanelReImp->OnStateChange = [this, cadre](budget::TStateChange origine) {
        if (cadre) cadre(origine);
        preparerLigne(origine);
    };
}

// The kind and the source are tested before the module is asked, so no question goes to it for a
// mandate or before a receipt is chosen.
bool TfrmDetailReimputation::externe() const {
    return type() == reimputations::trRecette && sourceId_ >= 0 && dm_.EstRecetteExterne(sourceId_);
}

void TfrmDetailReimputation::preparerLigne(budget::TStateChange origine) {
    // Acts when the entry of a line begins and not at the later changes of the picker, which would
    // undo the user's choice of domain.
    if (origine != budget::scInit || !externe()) return;
    budget::TRCBCImputationsDBE2& p = *PanelReImp;
    const auto essayer = [](const std::function<void()>& f) {
        try {
            f();
        } catch (const budget::EUnknownElement&) {
            // not offered: the level stays empty
        }
    };
    const bool ajout = CadreImputation->ActionCourante() == budget::TCadreImputation::acAjout;
    // A new line is given the source's service, account and whole amount: a receipt of 80.00 gives
    // one line of 80.00. A line being modified already has them, so it is only locked. The
    // selections come before the locks below.
    if (ajout) {
        // The source's service and account, for the whole amount to re-impute; the domain and the
        // activity are the user's.
        p.RemplirServices(false, true, false);
        essayer([&] { p.SelectServiceCode(source_.codeService, false); });
        p.RemplirDomaines(false, true, false);
        p.SetDomaineEnabled(true);
        p.RemplirComptes(false, false);
        essayer([&] { p.SelectCompteCode(source_.numeroCompte, false); });
        p.SetMontant(offert_);
        p.SetEtatBoutons(0, 1, 1);
    }
    p.SetServiceEnabled(false);
    p.SetCompteEnabled(false);
    p.SetMontantEnabled(false);
}

// Copies the frame's lines into the form the data module works with. Lines marked as deleted stay
// in the frame's list but are left out here, so they are neither counted nor saved.
std::vector<TLigneRecue> TfrmDetailReimputation::LignesRecues() const {
    std::vector<TLigneRecue> r;
    budget::TImputationList& lignes = CadreImputation->Lignes();
    for (int i = 0; i < lignes.Count(); ++i) {
        const budget::TUneLigneImputation& l = lignes.GetLigne(i);
        if (l.Etat() == isDeleted) continue;
        TLigneRecue x;
        x.imputationId = l.ImputationId();
        x.serviceId = l.ServiceId();
        x.domaineId = l.DomaineId();
        x.activiteId = l.ActiviteId();
        x.compte = l.compteId;
        x.codeService = l.codeService;
        x.codeDomaine = l.codeDomaine;
        x.codeActivite = l.codeActivite;
        x.numeroCompte = l.codeCompte;
        x.montant = l.Montant();
        x.disponible = l.Disponible();
        r.push_back(x);
    }
    return r;
}

// Called by the frame before it takes a line; false keeps the line in entry. The rules on source,
// kind and other lines come first, then for mandates the available credit. Receipts have no credit
// check.
bool TfrmDetailReimputation::ControlerLigne(Currency montant) {
    if (mode_ == 2) return false;
    budget::TRCBCImputationsDBE2& p = *PanelReImp;
    const auto code = [](const budget::TBaseItem* e) { return e ? e->Code.trimmed() : QString(); };
    const budget::TImputation& sel = p.Imputation();
    TLigneRecue l;
    l.imputationId = sel.ImputationId;
    l.serviceId = sel.ServiceId;
    l.domaineId = sel.DomaineId;
    l.activiteId = sel.ActiviteId;
    // The number kept depends on whether the budget line exists: an open line gives its own
    // account's id, and one still to be opened (ImputationId -1) gives the reference account's id.
    // -1 means no account chosen.
    l.compte = p.GetCompteItem() ? (sel.ImputationId == -1 ? sel.CompteRefId : sel.CompteId) : -1;
    l.codeService = code(p.GetServiceItem());
    l.codeDomaine = code(p.GetDomaineItem());
    l.codeActivite = code(p.GetActiviteItem());
    l.numeroCompte = code(p.GetCompteItem());
    l.montant = montant;
    const bool modification = CadreImputation->ActionCourante() == budget::TCadreImputation::acModification;
    std::vector<TLigneRecue> autres = LignesRecues();
    const int index = modification ? CadreImputation->IndexCourant() : -1;
    const QString refus = TdmReimputations::ControlerLigne(l, autres, index, source_, type());
    if (!refus.isEmpty()) {
        avertir(refus);
        return false;
    }
    if (type() == reimputations::trMandat) {
        // A line on the source's own service, domain and activity (only the account changes) takes
        // nothing from their credit but what goes past the amount it moves.
        const bool neutre = mode_ == 0 && l.codeService == source_.codeService.trimmed() &&
                            l.codeDomaine == source_.codeDomaine.trimmed() && l.codeActivite == source_.codeActivite.trimmed();
        const Currency aVerifier = neutre ? montant - offert_ : montant;
        if (CadreImputation->Depassement(modification, aVerifier)) {
            const TUser* u = ContexteSession().user;
            // An ordinary user is stopped by an overrun; a special user gets the same message as a
            // question and may go on with OK.
            if (!u || !u->Special()) {
                avertir(q("Dépassement des crédits disponibles"));
                return false;
            }
            if (MessageDlgQOR(q("Dépassement des crédits disponibles"), mtWarning, TMsgDlgButtons{mbOK, mbCancel}, 0) != mrOk)
                return false;
        }
    }
    return true;
}

void TfrmDetailReimputation::majActions() {
    // The frame settles its own actions first, then the rule of this dialog is put over them. In
    // the reverse order the frame could allow adding again. Nothing can be entered before a source
    // is chosen, whereas view mode keeps the frame enabled so the lines can be consulted.
    CadreImputation->MajActions();
    const bool saisie = mode_ != 2 && sourceId_ >= 0;
    // An external invoice's line takes one line only.
    const bool une = externe() && CadreImputation->Lignes().Count() == 1;
    CadreImputation->ActionAjouterImputation()->setEnabled(saisie && !une);
    CadreImputation->setEnabled(saisie || mode_ == 2);
}

// Empties the list, then the display, then works out the actions, which depend on the number of
// lines left.
void TfrmDetailReimputation::viderLignes() {
    budget::TCadreImputation::ViderListe(CadreImputation->Lignes());
    CadreImputation->AfficherLignes();
    majActions();
}

void TfrmDetailReimputation::genre() {
    const bool mandat = type() == reimputations::trMandat;
    lbPiece->setText(mandat ? q("Mandat") : q("Ordre"));
    lbLigne->setText(mandat ? q("Liquidation") : q("Recette"));
    lbTiers->setText(mandat ? q("Fournisseur") : q("Débiteur"));
    configurerPicker();
    // The labels and the picker follow the kind in all modes; the rest would wipe what charger()
    // is about to show, so it is for a creation only.
    if (mode_ != 0) return;
    // A change of kind, slip or document empties the lines entered.
    sourceId_ = -1;
    lbMontant->clear();
    edTiers->clear();
    cbPieces->clear();
    cbLignes->clear();
    cbPieces->setEnabled(false);
    cbLignes->setEnabled(false);
    if (mandat)
        remplir(cbBordereaux, rev_->RemplirComboBordereaux());
    else
        remplir(cbBordereaux, dm_.RemplirComboBordereaux());
    viderLignes();
}

void TfrmDetailReimputation::bordereau() {
    // The source is dropped before the lines are emptied, so majActions() finds none and closes
    // the entry until a new line is chosen.
    sourceId_ = -1;
    cbLignes->clear();
    cbLignes->setEnabled(false);
    cbPieces->clear();
    lbMontant->clear();
    edTiers->clear();
    if (idDe(cbBordereaux) >= 0) {
        if (type() == reimputations::trMandat) {
            remplir(cbPieces, rev_->RemplirComboMandats(idDe(cbBordereaux), false));
        } else {
            // On the receipts side an order is identified by a text key and not by a number, so it
            // is stored as it is and read back with toString() in piece().
            for (const auto& o : dm_.RemplirComboOrdres(idDe(cbBordereaux))) cbPieces->addItem(o.texte, o.cle);
            cbPieces->setCurrentIndex(-1);
        }
    }
    cbPieces->setEnabled(idDe(cbBordereaux) >= 0);
    viderLignes();
}

void TfrmDetailReimputation::piece() {
    sourceId_ = -1;
    cbLignes->clear();
    lbMontant->clear();
    edTiers->clear();
    if (cbPieces->currentIndex() >= 0) {
        if (type() == reimputations::trMandat) {
            for (const TLigneCombo& l : rev_->RemplirComboLiquidations(cbPieces->currentData().toLongLong(), false)) {
                cbLignes->addItem(l.texte, QVariant::fromValue<qlonglong>(l.id));
                cbLignes->setItemData(cbLignes->count() - 1, l.montant.toString(4), Qt::UserRole + 1);
            }
        } else {
            // The order's key is kept because the save needs it besides the receipt's id.
            cle_ = cbPieces->currentData().toString();
            for (const auto& l : dm_.RemplirComboRecettes(cle_)) {
                cbLignes->addItem(l.texte, QVariant::fromValue<qlonglong>(l.id));
                cbLignes->setItemData(cbLignes->count() - 1, l.montant.toString(4), Qt::UserRole + 1);
            }
        }
        cbLignes->setCurrentIndex(-1);
    }
    cbLignes->setEnabled(cbPieces->currentIndex() >= 0);
    viderLignes();
}

// Settles the three things the entry depends on: the source's id, the amount to re-impute and the
// source's codes, read with "D" for a mandate and "R" for a receipt. They are set before the lines
// are emptied, as the actions worked out there ask whether the receipt is external. Lines entered
// for the former source do not carry over.
void TfrmDetailReimputation::ligneSource() {
    sourceId_ = idDe(cbLignes);
    lbMontant->clear();
    if (sourceId_ >= 0) {
        offert_ = Currency::parse(cbLignes->currentData(Qt::UserRole + 1).toString()).value_or(Currency());
        lbMontant->setText(MontantToStr(offert_));
        dm_.FillLigneReimputation(source_, sourceId_, type() == reimputations::trMandat ? q("D") : q("R"));
        edTiers->setText(type() == reimputations::trMandat ? dm_.GetFournisseur(sourceId_) : dm_.GetDebiteur(sourceId_));
    }
    viderLignes();
}

void TfrmDetailReimputation::CreerDomaine(const QString& texte) {
    if (mode_ == 2 || type() != reimputations::trRecette) return;
    budget::TRCBCImputationsDBE2& p = *PanelReImp;
    // Run whether or not the domain was created. It must come before the selection, since the new
    // domain is not yet among those the picker has loaded.
    const auto recharger = [&] {
        p.Choix().RechargerNiveau(budget::roDomaines);
        p.RemplirDomaines(false, true, true);
    };
    std::int64_t id = -1;
    if (!creerElement(true, texte.trimmed().toUpper(), smRabais, id)) {
        recharger();
        return;
    }
    recharger();
    try {
        p.SelectDomaineId(static_cast<int>(id));
        p.RemplirActivites(false, true, false);
        p.SetActiviteEnabled(true);
    } catch (const budget::EUnknownElement&) {
        avertir(q("Le domaine que vous venez de créer n'est pas autorisé."));
        p.FocusDomaine();
    }
}

void TfrmDetailReimputation::CreerActivite(const QString& texte) {
    if (mode_ == 2 || type() != reimputations::trRecette) return;
    budget::TRCBCImputationsDBE2& p = *PanelReImp;
    const auto recharger = [&] {
        p.Choix().RechargerNiveau(budget::roActivites);
        p.RemplirActivites(false, true, true);
    };
    std::int64_t id = -1;
    // The kind is passed as a rebate because that one lets an activity without root be created.
    // The rules on State codes and on closed roots still apply.
    if (!creerElement(false, texte.trimmed().toUpper(), smRabais, id)) {
        recharger();
        p.FocusActivite();
        return;
    }
    recharger();
    try {
        p.SelectActiviteId(static_cast<int>(id));
        p.RemplirComptes(false, false);
        // The account opens for choice after the activity, except for an external invoice, whose
        // account must remain the source's.
        p.SetCompteEnabled(!externe());
    } catch (const budget::EUnknownElement&) {
        avertir(q("L'activité que vous venez de créer n'est pas autorisée."));
        p.FocusActivite();
    }
}

// Sends the source as it was read when the line was chosen, together with the listed row, so the
// save can tell whether either has changed since. As in the reversement dialog, a refusal leaves
// the window open and Epuisee disables OK.
bool TfrmDetailReimputation::ValiderSaisie() {
    if (mode_ == 2) return false;
    reimputations::TSaisieReimputation s;
    s.type = type();
    s.sourceId = sourceId_;
    s.cleOrdre = cle_;
    s.montantOffert = offert_;
    s.lignes = LignesRecues();
    const QString refus = dm_.ControlerSaisie(s, source_);
    if (!refus.isEmpty()) {
        avertir(refus);
        return false;
    }
    const reimputations::TResultat r = dm_.Enregistrer(mode_ == 1 ? 1 : 0, s, source_, listee_);
    if (r.issue == reimputations::Issue::Sauvee) return true;
    avertir(r.message);
    if (r.issue == reimputations::Issue::Epuisee) btOK->setEnabled(false);
    return false;
}

bool TfrmDetailReimputation::charger() {
    switch (dm_.InfosReimputationCouranteInchangees(listee_)) {
        case 1:
            if (MessageDlgQOR(q("La réimputation a été modifiée !\rVoulez-vous éditer ses nouvelles valeurs ?"), mtWarning, mbYesNo, 0) !=
                mrYes)
                return false;
            break;
        case 2: avertir(reimputations::textes::Supprimee()); return false;
        case 3:
            // A validated or certified re-imputation can no longer be modified but may still be
            // viewed, so only mode 1 stops here. The certificate is looked up just to give the
            // right reason.
            if (mode_ == 1) {
                avertir(dm_.FaitPartieCertificat(listee_.id) ? reimputations::textes::Certifiee() : reimputations::textes::Validee());
                return false;
            }
            break;
        default: break;
    }
    rbMandat->setChecked(listee_.type == reimputations::trMandat);
    rbRecette->setChecked(listee_.type == reimputations::trRecette);
    // Called by hand because the mandate button is ticked from the start: loading a re-imputation
    // of a mandate changes nothing on it and emits no signal.
    genre();
    for (QWidget* w : std::initializer_list<QWidget*>{rbMandat, rbRecette, cbBordereaux, cbPieces, cbLignes}) w->setEnabled(false);
    // The source of the listed row, read again.
    const bool mandat = listee_.type == reimputations::trMandat;
    sourceId_ = dm_.SourceReimputation(listee_.id, listee_.type);
    // Without its source there is neither amount nor supplier to show, so the dialog does not open
    // and ShowCreateModal returns 2.
    if (sourceId_ < 0) return false;
    dm_.FillLigneReimputation(source_, sourceId_, mandat ? q("D") : q("R"));
    if (mandat) {
        const TdmReversements::TChaine ch = rev_->ChargerLiquidationReversement(sourceId_);
        // The combos are locked by now and get just a text to display. The source's id is kept in
        // sourceId_, which is what the save reads.
        cbBordereaux->addItem(ch.bordereau);
        cbPieces->addItem(ch.mandat);
        cbLignes->addItem(ch.ligne.texte);
        offert_ = ch.ligne.montant;
        edTiers->setText(dm_.GetFournisseur(sourceId_));
    } else {
        const TdmReimputations::TChaine ch = dm_.ChargerRecetteReimputation(sourceId_);
        cbBordereaux->addItem(ch.bordereau);
        cbPieces->addItem(ch.ordre);
        cbLignes->addItem(ch.ligne.texte);
        offert_ = ch.ligne.montant;
        cle_ = ch.ligne.cle;
        edTiers->setText(dm_.GetDebiteur(sourceId_));
    }
    lbMontant->setText(MontantToStr(offert_));
    std::vector<TLigneRecue> lues;
    dm_.ChargerLignesReimputation(listee_.id, listee_.type, lues);
    // The stored lines are put into the frame as if they had been entered, with their available
    // credit, so later controls treat old and new lines alike.
    budget::TImputationList& lignes = CadreImputation->Lignes();
    for (const TLigneRecue& x : lues) {
        budget::TUneLigneImputation& l = lignes.AddLigne();
        l.SetImputationId(x.imputationId);
        l.SetServiceId(x.serviceId);
        l.SetDomaineId(x.domaineId);
        l.SetActiviteId(x.activiteId);
        l.compteId = x.compte;
        l.codeService = x.codeService;
        l.codeDomaine = x.codeDomaine;
        l.codeActivite = x.codeActivite;
        l.codeCompte = x.numeroCompte;
        l.SetMontant(x.montant);
        l.SetDisponible(x.disponible);
    }
    // The expense side counts the lines as they were stored as already charged to their budget lines.
    if (mandat) lignes.CopierVers(CadreImputation->LignesPrecedentes());
    CadreImputation->AfficherLignes();
    majActions();
    if (mode_ == 2) {
        btOK->setVisible(false);
        btAnnuler->setText(q("Fermer"));
        btAnnuler->setDefault(true);
    }
    return true;
}

int TfrmDetailReimputation::ShowCreateModal(TdmReimputations& dm, int mode, const TReimputationListee& listee, QWidget* owner) {
    TfrmDetailReimputation d(dm, mode, listee, owner);
    if (mode != 0 && !d.charger()) return 2;
    return ExecuterDialogue(d);
}

// ---- the re-imputations list ----

TfrmVisuReimputations::TfrmVisuReimputations(QWidget* parent) : TfrmModeleVisu(parent) {
    setObjectName(q("frmVisuReimputations"));
    TdmMain* dm = dmMain();
    if (!dm) throw EQorError(q("QOR non initialisée"));
    try {
        dm_ = std::make_unique<TdmReimputations>(*dm, ContexteSession(), restrictionsSession(*dm));
    } catch (const std::exception&) {
        dm->ServerLogClient().AddMsgError(q("PILVO : Erreur à la création du DataModule associé à VisuReimputations"),
                                          q("TfrmVisuReimputations.Create"));
        throw;
    }
    tqGrilleVisu_.SetConnection(&dm->MyConnection());
    if (QMenu* m = MenuPropre(q("Réim&putations"))) {
        m->menuAction()->setToolTip(q("saisie des réimputations"));
        m->menuAction()->setStatusTip(q("saisie des réimputations"));
    }
    cbSelection->clear();
    cbSelection->addItems({q("Tout"), q("Un service"), q("Un domaine"), q("Une activité"), q("Un compte")});
    cbTri->clear();
    cbTri->addItems({q("Ordre chronologique"), q("Imputation")});
    cbType = new QComboBox(pnSelection);
    cbType->addItems({q("Tous types"), q("Réimputations de mandats"), q("Réimputations de recettes")});
    // The third filter is particular to this list. Its index goes to the data module as it stands:
    // 0 for both kinds, 1 for mandates, 2 for receipts.
    AjouterControle(q("Type"), cbType);
    connect(cbSelection, &QComboBox::activated, this, guarded([this](int) {
                cbSearch->clear();
                const int selection = std::max(0, cbSelection->currentIndex());
                for (const auto& [code, texte] : dm_->RemplirValeursSelection(selection)) cbSearch->addItem(texte, code);
                cbSearch->setVisible(selection > 0);
                if (cbSearch->count() > 0) cbSearch->setCurrentIndex(0);
                Actualiser();
            }));
    for (QComboBox* c : {cbSearch, cbTri, cbType}) connect(c, &QComboBox::activated, this, guarded([this](int) { Actualiser(); }));
    SetVisuOptions(voSelectionner | voTrier);
    SetColumnToResize(6);
    tqGrilleVisu_.SetDisplayHandler(q("SOMME"), [](const db::Field& f) { return f.IsNull() ? QString() : MontantToStr(f.AsCurrency()); });
    tqGrilleVisu_.SetDisplayHandler(q("TYPE"), [](const db::Field& f) { return f.AsInteger() == 1 ? q("Mandat") : q("Recette"); });
    // Anything but "N" reads as budgetary. courante() applies the same rule to the value it gives
    // the dialog, and the two must agree.
    tqGrilleVisu_.SetDisplayHandler(q("RBUDGETAIRE"), [](const db::Field& f) { return f.AsString() == q("N") ? q("Non") : q("Oui"); });
    RefreshData();
}

TfrmVisuReimputations::~TfrmVisuReimputations() { dsGrilleVisu->SetDataset(nullptr); }

void TfrmVisuReimputations::RefreshData() {
    const QString valeur = cbSearch->currentIndex() >= 0 ? cbSearch->currentData().toString().trimmed() : q("-1");
    RelireListe([&] {
        dsGrilleVisu->SetDataset(nullptr);
        dm_->DefinirRequeteGrilleVisu(tqGrilleVisu_, std::max(0, cbSelection->currentIndex()), valeur,
                                      std::max(0, cbType->currentIndex()), std::max(0, cbTri->currentIndex()));
        dsGrilleVisu->SetDataset(&tqGrilleVisu_);
        // A column without title is hidden, so this table decides both. It goes by position over
        // the query's 14 columns, from 0 (hidden) to 13 (the amount), and must follow any change
        // in their order.
        const char* const titres[] = {nullptr,  "Type", "Budgétaire", "Bordereau", "Mandat/Ordre", nullptr, " Service ",
                                      nullptr,  " Domaine ", nullptr, " Activité ", nullptr, " Compte ", "Montant"};
        for (int c = 0; c < 14; ++c) {
            if (titres[c]) dsGrilleVisu->SetColumnTitle(c, q(titres[c]));
            DBGrid_VisuListe->setColumnHidden(c, !titres[c]);
        }
    });
    dsGrilleVisuDataChange();
}

TReimputationListee TfrmVisuReimputations::courante() {
    // The row as the list read it: the dialog compares its amount with the stored one.
    TReimputationListee r;
    r.id = GetIdCourant();
    // Left before the fields are read: with no current row there is nothing to take, and the
    // caller recognises the negative id.
    if (r.id < 0) return r;
    r.type = tqGrilleVisu_.FieldByName(q("TYPE")).AsInteger();
    r.budgetaire = tqGrilleVisu_.FieldByName(q("RBUDGETAIRE")).AsString() != q("N");
    r.somme = tqGrilleVisu_.FieldByName(q("SOMME")).AsCurrency();
    return r;
}

void TfrmVisuReimputations::detail(int mode) {
    if (mode != 2 && FormMode() != fmReadWrite) return;
    const TReimputationListee r = mode == 0 ? TReimputationListee{} : courante();
    if (mode != 0 && r.id < 0) return;
    try {
        // As for reversements, 1 is an accepted dialog and the only result after which the list is
        // read again.
        if (TfrmDetailReimputation::ShowCreateModal(*dm_, mode, r, this) == 1) Actualiser();
    } catch (const std::exception&) {
        dmMain()->ServerLogClient().AddMsgInfo(q("PILVO : Erreur lors de l'affichage de la fiche détail d'une réimputation"),
                                               q("TfrmVisuReimputations.VisuModif"));
        throw;
    }
}

void TfrmVisuReimputations::Add() { detail(0); }
void TfrmVisuReimputations::Modify() { detail(1); }
void TfrmVisuReimputations::View() { detail(2); }

void TfrmVisuReimputations::Delete() {
    if (FormMode() != fmReadWrite) return;
    const std::int64_t id = GetIdCourant();
    if (id < 0) return;
    if (MessageDlgQOR(q("Etes-vous sûr de vouloir supprimer cette réimputation ?"), mtWarning, mbYesNo, 0) != mrYes) return;
    // The confirmation concerns the row as listed, which may have changed since; the module has
    // the last word and its refusal is shown as it is.
    const reimputations::TResultat r = dm_->Supprimer(id);
    if (r.issue == reimputations::Issue::Refusee) avertir(r.message);
    if (r.issue == reimputations::Issue::Sauvee) Actualiser();
}

void TfrmVisuReimputations::dsGrilleVisuDataChange() {
    const bool vide = !dm_ || GetIdCourant() < 0;
    const bool ecriture = FormMode() == fmReadWrite;
    ActionModifier->setEnabled(ecriture && !vide);
    ActionSupprimer->setEnabled(ecriture && !vide);
    ActionVisualiser->setEnabled(!vide);
    ActionImprimer->setEnabled(!vide);
}

void TfrmVisuReimputations::Print() {
    const int selection = std::max(0, cbSelection->currentIndex()), tri = std::max(0, cbTri->currentIndex()),
              kind = std::max(0, cbType->currentIndex());
    const QString valeur = cbSearch->currentIndex() >= 0 ? cbSearch->currentData().toString().trimmed() : q("-1");
    db::Query edition(&dmMain()->MyConnection());
    // Takes the type filter as well as the selection and sort, so the print follows what the list
    // shows, and the title is built from the same values.
    dm_->PreparerEdition(edition, selection, valeur, kind, tri);
    if (edition.IsEmpty()) {
        avertir(q("Aucune réimputation en attente..."));
        return;
    }
    auto r = reimputations::CreerListeReimputations(
        edition, TEntetePage::Lire(dmMain()->MyConnection(), ContexteSession().etablissementId),
        reimputations::TitreSelectionReimputations(kind, selection, cbSearch->currentText(), tri), NbDecimales);
    report::ui::preview(*r, this);
}

// ---- the main menu ----

void ValiderReimputationsBudgetaires() {
    TdmMain* dm = dmMain();
    if (!dm) return;
    ValidationReimputations fait;
    // The run fills `fait` with what it validated. The open lists and the menus are refreshed
    // before the message is shown, so that the windows behind the box are already up to date. The
    // refresh needs a main form; the message does not.
    MainServices(*dm, ContexteSession()).ValiderReimputations(&fait);
    if (TMainForm* f = TMainForm::Instance()) {
        for (auto* w : f->findChildren<TfrmVisuReimputations*>()) w->Rafraichir();
        f->RafraichirMenus();
    }
    MessageDlgQOR(TexteValidationReimputations(fait), mtWarning, mbOKOnly, 0);
}

QString TexteValidationReimputations(const ValidationReimputations& fait) {
    // Another workstation may have validated them between the menu and the run.
    if (fait.validees.empty()) return q("Aucune réimputation budgétaire n'était à valider.");
    const int n = static_cast<int>(fait.validees.size());
    // The number is put into its own piece of text before the pieces are joined, so a "%1"
    // elsewhere in the message could not take it.
    QString t = q("Les réimputations budgétaires ont été validées\r") +
                (n == 1 ? q("1 réimputation validée") : q("%1 réimputations validées").arg(n)) +
                q(" sous le numéro %1 :").arg(fait.numero);
    // The box stays readable: the first ones named, the others counted.
    constexpr int kNommees = 15;
    for (int i = 0; i < n && i < kNommees; ++i) {
        const ReimputationValidee& r = fait.validees[static_cast<std::size_t>(i)];
        t += q("\r- ") + r.piece + q(" : ") + MontantToStr(r.montant);
    }
    // 15 validated re-imputations are all named and no count follows. 16 give "et 1 autre" and 17
    // give "et 2 autres".
    if (n > kNommees) t += n - kNommees == 1 ? q("\r- et 1 autre") : q("\r- et %1 autres").arg(n - kNommees);
    return t;
}

// Ties the menu's actions to this code, so it must run before these actions are used. The two
// lists open with the access level the menu passes on, which their own handlers test again before
// writing; the establishment is put in the title.
void RegisterCorrectionsWindows() {
    TMainForm::RegisterOpener(q("ActionReversementSaisie"), [](const ActionDef&, TFormMode mode) {
        TfrmModeleVisu::ShowCreate<TfrmVisuReversements>(q("Reversements - ") + ContexteSession().etablissementId, mode,
                                                         voSelectionner | voTrier);
    });
    TMainForm::RegisterOpener(q("ActionSaisieReimputations"), [](const ActionDef&, TFormMode mode) {
        TfrmModeleVisu::ShowCreate<TfrmVisuReimputations>(q("Réimputations - ") + ContexteSession().etablissementId, mode,
                                                          voSelectionner | voTrier);
    });
    TMainForm::RegisterOpener(q("ActionValidationReimputations"), [](const ActionDef&, TFormMode mode) {
        // The level is checked again: a read-only user runs nothing.
        if (mode != fmReadWrite) return;
        ValiderReimputationsBudgetaires();
    });
}

}  // namespace qor::pilvo::corrections
