/*
 * Drives the entry of one budget line of a document: opens it for creation, change or display, and
 * moves ids and amounts between the document's list, the combo group and the controller. The flow
 * is Brancher, then Ouvrir, then Valider, Appliquer, Suivant or Annuler; these call the
 * controller's steps, whose events come back here through the handlers set in `lier`. The common
 * class keeps the current line, its index and its amount before the change, which the handlers
 * share. Its heirs set the rules of one document kind: which rows are open, what a new line starts
 * with and how the grid is narrowed.
 */
#include "pilvo/imputation/line_entry.h"

#include "framework/exceptions.h"

using namespace qor::pilvo::budget;

namespace qor::pilvo::imputation {

// ---- common behaviour ----

TSaisieLigneImputation::TSaisieLigneImputation(db::Connection& connexion, const ContexteSaisieLigne& contexte,
                                               TImputationList& liste,
                                               std::unique_ptr<TCustomRecetteControler> controleur)
    : connexion_(connexion), contexte_(contexte), liste_(liste), controleur_(std::move(controleur)) {
    lier();
}

// The group is only pointed to and is not destroyed here, so the hooks it holds must be dropped
// while the controller still exists.
TSaisieLigneImputation::~TSaisieLigneImputation() { controleur_->SetGroupCombobox(nullptr); }

// The handlers capture `this` and call the virtual steps only when an event fires. That is why
// they can be set from the base constructor and still reach the overrides of the heirs.
void TSaisieLigneImputation::lier() {
    TCustomRecetteControler& c = *controleur_;
    c.etablissementId = contexte_.etablissementId;
    c.OnBeforeInsert = [this](TCustomRecetteControler&, TReferenceDatas&, int&) { avantInsertion(); };
    c.OnBeforeRead = [this](TCustomRecetteControler& ctl, TReferenceDatas&, int& n) {
        n = liste_.Count();
        // After a choice in the grid the line already has its four ids; running `avantLecture`
        // would put the presets of a new line, or the first line's service, over them.
        if (ctl.source == TCustomRecetteControler::srcGrille) return;
        avantLecture(ctl);
    };
    c.OnReadExternalData = [this](TCustomRecetteControler& ctl, TReferenceDatas& r, int& n) {
        n = liste_.Count();
        donneesExternes(r);
        // A grid choice changes the budget line, not the amount, so what the user has typed in the
        // amount field is left alone.
        if (ctl.source != TCustomRecetteControler::srcGrille && EcrireMontant && courante_)
            EcrireMontant(courante_->Montant());
    };
    c.OnBeforePost = [this](TCustomRecetteControler&, TReferenceDatas& r, int&) { avantEnregistrement(r); };
    c.OnAfterPost = [this](TCustomRecetteControler&, TReferenceDatas& r, int&) { finEnregistrement(r); };
    c.OnExcludeImputations = [this](TCustomRecetteControler&, QStringList& ids) { Exclure(ids); };
    // One handler serves both events, so `avantRemplissage` can run twice around a fill and must
    // give the same record when repeated.
    const auto remplissage = [this](TReferenceType type, TReferenceDatas& r, int&) { avantRemplissage(type, r); };
    c.OnBeforeFillCombobox = remplissage;
    c.OnAfterFillCombobox = remplissage;
}

void TSaisieLigneImputation::Brancher(TGroupeCombos& groupe, TGrilleDocument* grille) {
    groupe_ = &groupe;
    grille_ = grille;
    controleur_->SetGroupCombobox(&groupe);
    controleur_->SetGrilleImputation(grille);
    // Comes last because the heirs' `preparer` may use the grid as well as the controller.
    preparer();
}

void TSaisieLigneImputation::majSuivant() {
    // With 3 lines, index 1 enables the button (1 < 2) and index 2, the last, disables it.
    presentation_.suivantActif = liste_.Count() > 0 && index_ < liste_.Count() - 1;
}

// Returns false for an unknown mode, before any state is touched, and throws when Brancher has not
// been called. `index` matters for change and display only: a creation takes its index from the
// line that `avantInsertion` adds.
bool TSaisieLigneImputation::Ouvrir(int mode, int index) {
    if (mode < mdCreation || mode > mdVisualisation) return false;
    if (!groupe_) throw std::logic_error("line entry opened without its combo group");
    mode_ = mode;
    index_ = index;
    montantInitial_ = Currency();
    // What the controller kept of an earlier opening is read again: the dialog shows the base as it is.
    controleur_->OublierLectures();
    if (mode != mdCreation) {
        courante_ = &liste_.GetLigne(index);
        montantInitial_ = courante_->Montant();
    }
    majSuivant();
    // An earlier grid choice leaves the source on the grid; without this reset the reading
    // handlers would skip their presets and the amount.
    controleur_->source = TCustomRecetteControler::srcGroupe;
    presentation_.montantActif = true;
    switch (mode) {
        case mdCreation:
            presentation_.titre = QStringLiteral("Création d'une ligne d'imputation budgétaire");
            presentation_.appliquerVisible = true;
            presentation_.suivantVisible = false;
            presentation_.okVisible = true;
            presentation_.okParDefaut = false;
            presentation_.libelleAnnuler = QStringLiteral("Annuler");
            controleur_->Insert();
            break;
        case mdModification:
            presentation_.titre = QStringLiteral("Modification de la ligne d'imputation budgétaire");
            presentation_.appliquerVisible = false;
            presentation_.suivantVisible = liste_.Count() > 1;
            presentation_.okVisible = true;
            presentation_.okParDefaut = true;
            presentation_.libelleAnnuler = QStringLiteral("Annuler");
            controleur_->Edit();
            break;
        default:
            presentation_.titre = QStringLiteral("Visualisation de la ligne d'imputation budgétaire");
            presentation_.appliquerVisible = presentation_.suivantVisible = presentation_.okVisible = false;
            presentation_.libelleAnnuler = QStringLiteral("Fermer");
            presentation_.montantActif = false;
            // Display goes through neither Insert nor Edit, so the controller's mode is set here,
            // before the read.
            controleur_->mode = TCustomRecetteControler::mdVisualisation;
            controleur_->Clear();
            controleur_->Read();
            break;
    }
    return true;
}

void TSaisieLigneImputation::Valider() {
    controleur_->source = TCustomRecetteControler::srcGroupe;
    controleur_->Post();
}

// If the post throws, on a zero amount or an incomplete choice, Insert is not reached: the refused
// line stays current and no second one is added.
void TSaisieLigneImputation::Appliquer() {
    controleur_->source = TCustomRecetteControler::srcGroupe;
    controleur_->Post();
    controleur_->Insert();
    majSuivant();
}

void TSaisieLigneImputation::Suivant() {
    controleur_->source = TCustomRecetteControler::srcGroupe;
    controleur_->Post();
    // The index is read after the post because `finEnregistrement` may have changed it. A line
    // posted at index 0 and sorted to index 2 of 4 is followed by index 3; on the last line the
    // index stays and the same line is edited again.
    if (index_ < liste_.Count() - 1) ++index_;
    courante_ = &liste_.GetLigne(index_);
    // Taken again for the new line, since the availability computed after a commitment's post
    // starts from this amount.
    montantInitial_ = courante_->Montant();
    controleur_->Edit();
    majSuivant();
}

void TSaisieLigneImputation::Annuler() {
    controleur_->source = TCustomRecetteControler::srcGroupe;
    // Only a creation has a line to take back; for a change or a display nothing in the list is
    // touched.
    if (controleur_->mode != TCustomRecetteControler::mdCreation || !courante_) return;
    // The new line was never posted: it leaves the list (and is destroyed with its holder here).
    const bool premier = index_ == 0;
    liste_.RetirerLigne(*courante_);
    courante_ = nullptr;
    // With 3 lines, the new one at index 2, cancelling makes index 1 current. When the new line
    // was the only one, the index becomes -1 and no line is current.
    --index_;
    if (!premier && index_ >= 0 && index_ < liste_.Count()) courante_ = &liste_.GetLigne(index_);
}

// The ids go to the line first, because the controller gets them back from it through
// `donneesExternes` during Edit. The source must be the grid by then, or the presets would replace
// the choice.
void TSaisieLigneImputation::ChoisirDansGrille(int imputation, int service, int domaine, int activite) {
    if (!courante_) return;
    courante_->SetServiceId(service);
    courante_->SetDomaineId(domaine);
    courante_->SetActiviteId(activite);
    courante_->SetImputationId(imputation);
    controleur_->Clear();
    controleur_->source = TCustomRecetteControler::srcGrille;
    // Edit is used here only to reload the record. Restoring the mode keeps a line in creation as
    // such, which Annuler relies on to remove it.
    const auto mode = controleur_->mode;
    controleur_->Edit();
    controleur_->mode = mode;
}

// A single line may still change service, so the grid shows them all; from the second line on, the
// grid is held to the first line's service. An empty list leaves the grid as it was.
void TSaisieLigneImputation::ruleServiceGrille() {
    if (!grille_) return;
    if (liste_.Count() == 1) {
        grille_->SetRestriction(rgService, false);
    } else if (liste_.Count() > 1) {
        grille_->SetRestriction(rgService, true);
        grille_->ServiceId() = liste_.GetLigne(0).ServiceId();
    }
}

void TSaisieLigneImputation::OuvrirGrille() { ruleServiceGrille(); }

// The line joins the list before the controller reads anything, so the counts tested in
// `avantLecture` already include it: 1 means that it is the document's first line.
void TSaisieLigneImputation::avantInsertion() {
    TUneLigneImputation& l = liste_.AddLigne();
    index_ = liste_.Count() - 1;
    courante_ = &l;
    // Counted as removed until it is posted.
    l.SetEtat(isDeleted);
    groupe_->AppliquerActivation();
}

void TSaisieLigneImputation::presetMontant() {
    // A new line starts on what the document still has to split.
    const Currency total = liste_.GetTotal();
    // A document of 100.00 whose lines total 60.00 presets 40.00. Without a document amount, or
    // once the lines reach or exceed it, the line starts at zero.
    if (liste_.montantDocument != Currency() && total < liste_.montantDocument)
        courante_->SetMontant(liste_.montantDocument - total);
    else
        courante_->SetMontant(Currency());
}

void TSaisieLigneImputation::resterRetiree() {
    // The presets of a new line change its fields, which would mark it modified: it stays counted
    // as removed until it is posted, so a document saved meanwhile never stores a line nobody chose.
    if (courante_) courante_->SetEtat(isDeleted);
}

void TSaisieLigneImputation::avantLecture(TCustomRecetteControler&) {}

void TSaisieLigneImputation::donneesExternes(TReferenceDatas& r) {
    if (!courante_) return;
    r.ImputationId = courante_->ImputationId();
    r.Service.Id = courante_->ServiceId();
    r.Domaine.Id = courante_->DomaineId();
    r.Activite.Id = courante_->ActiviteId();
}

void TSaisieLigneImputation::avantEnregistrement(TReferenceDatas& r) {
    const int imputation = r.ImputationId;
    // Reading the combos refills the record, so the budget-line id found earlier is set aside and
    // put back.
    groupe_->LireReferences(r);
    r.ImputationId = imputation;
    const Currency montant = LireMontant ? LireMontant() : Currency();
    // Checked before the selection, so that a missing amount gives its message rather than the
    // silent stop. With no `LireMontant` set the amount is zero and the post is refused.
    if (montant <= Currency()) throw EQorError(QStringLiteral("Le montant doit être supérieur à 0."));
    if (!controleur_->CheckSelection()) throw EArretSilencieux();
    // Written only once both checks have passed: a refused post leaves the line's amount as it
    // was.
    courante_->SetMontant(montant);
    // Advisory: the warning is shown, the line is kept; the document's check at save decides.
    courante_->ControleDisponible(r, liste_.utilisateurSpecial);
}

void TSaisieLigneImputation::finEnregistrement(TReferenceDatas& r) {
    TUneLigneImputation& l = *courante_;
    l.SetImputationId(r.ImputationId);
    l.SetServiceId(r.Service.Id);
    l.SetDomaineId(r.Domaine.Id);
    l.SetActiviteId(r.Activite.Id);
    l.codeService = r.Service.Code;
    l.codeDomaine = r.Domaine.Code;
    l.codeActivite = r.Activite.Code;
    apresEnregistrement(r);
    // Set after the last field is written, and it ends the removed state given at insertion: from
    // here the line counts in the document.
    l.SetEtat(isModified);
    liste_.RegrouperParDomaine();
    // The sort may have moved the line: the index follows it.
    for (int i = 0; i < liste_.Count(); ++i)
        if (&liste_.GetLigne(i) == courante_) index_ = i;
    // Announced last, when the order of the lines and the index agree again.
    liste_.Changed();
}

void TSaisieLigneImputation::Exclure(QStringList& ids) const {
    if (mode_ == mdVisualisation) return;
    const int propre = courante_ ? courante_->ImputationId() : -1;
    for (int i = 0; i < liste_.Count(); ++i) {
        const int id = liste_.GetLigne(i).ImputationId();
        if (mode_ == mdModification && id == propre) continue;
        ids << QString::number(id);
    }
}

// ---- commitments ----

TSaisieEngagement::TSaisieEngagement(db::Connection& connexion, const ContexteSaisieLigne& contexte,
                                     TImputationList& liste)
    : TSaisieEngagement(connexion, contexte, liste, std::make_unique<TImputationEngagControler>(connexion)) {}

// Lets an heir bring its own controller and keep the rules of commitments, as supply orders do.
TSaisieEngagement::TSaisieEngagement(db::Connection& connexion, const ContexteSaisieLigne& contexte,
                                     TImputationList& liste, std::unique_ptr<TCustomRecetteControler> controleur)
    : TSaisieLigneImputation(connexion, contexte, liste, std::move(controleur)) {}

void TSaisieEngagement::preparer() {
    TCustomRecetteControler& c = *controleur_;
    c.typeDocument = 4;
    c.restrictionServiceId = contexte_.restrictionServiceId;
    c.restrictionDomaineId = contexte_.restrictionDomaineId;
    c.restrictionActiviteId = contexte_.restrictionActiviteId;
}

void TSaisieEngagement::avantLecture(TCustomRecetteControler&) {
    if (mode_ == mdVisualisation) {
        groupe_->SetActif(false);
        return;
    }
    const int n = liste_.Count();
    groupe_->SetActif(true);
    // The service can be chosen only while the document has one line; later lines must follow the
    // first.
    groupe_->ActiverLigne(0, n == 1);
    groupe_->ActiverLigne(1, true);
    groupe_->ActiverLigne(2, true);
    if (mode_ == mdCreation) {
        // Every line of a commitment is on its first line's service.
        courante_->SetServiceId(n == 1 ? -1 : liste_.GetLigne(0).ServiceId());
        // A further line starts on the domain of the last line posted in this dialog, which saves
        // choosing it again.
        if (n > 1) courante_->SetDomaineId(domaineMemorise_);
        presetMontant();
        resterRetiree();
    } else {
        // Also brings a line back to the first line's service; for the first line itself this
        // changes nothing.
        courante_->SetServiceId(liste_.GetLigne(0).ServiceId());
    }
}

// With 500 available, a line changed from 100 to 150 leaves 100 + 500 - 150 = 450. A new line has
// an initial amount of zero, so 150 leaves 350.
void TSaisieEngagement::apresEnregistrement(const TReferenceDatas& r) {
    // The budget line's availability once the change is stored.
    courante_->SetDisponible(montantInitial_ + r.Activite.Montant - courante_->Montant());
    domaineMemorise_ = r.Domaine.Id;
}

// ---- supply orders ----

TSaisieAppro::TSaisieAppro(db::Connection& connexion, const ContexteSaisieLigne& contexte, TImputationList& liste)
    : TSaisieEngagement(connexion, contexte, liste, std::make_unique<TImputationApproControler>(connexion)) {}

void TSaisieAppro::preparer() {
    // Called first because it sets the document type of commitments, which is replaced below.
    TSaisieEngagement::preparer();
    // The cast holds because the constructor above creates this very controller class.
    auto& c = static_cast<TImputationApproControler&>(*controleur_);
    c.serieId = liste_.serieId;
    c.typeDocument = 3;
    if (grille_) grille_->SetRestriction(rgSerie, true);
}

// Unlike for commitments, the amount read is kept as it is, without adding the old amount or
// taking off the new one.
void TSaisieAppro::apresEnregistrement(const TReferenceDatas& r) {
    courante_->SetDisponible(r.Activite.Montant);
    domaineMemorise_ = r.Domaine.Id;
}

// The grid is narrowed by series and not by the first line's service. The series is copied at each
// opening, so the grid follows the list's current value.
void TSaisieAppro::OuvrirGrille() {
    if (!grille_) return;
    grille_->SetRestriction(rgSerie, true);
    grille_->SerieId() = liste_.serieId;
}

// ---- expenses paid before authorisation ----

TSaisieDAO::TSaisieDAO(db::Connection& connexion, const ContexteSaisieLigne& contexte, TImputationList& liste)
    : TSaisieDAO(connexion, contexte, liste, std::make_unique<TImputationDAOControler>(connexion)) {}

TSaisieDAO::TSaisieDAO(db::Connection& connexion, const ContexteSaisieLigne& contexte, TImputationList& liste,
                       std::unique_ptr<TCustomRecetteControler> controleur)
    : TSaisieLigneImputation(connexion, contexte, liste, std::move(controleur)) {}

void TSaisieDAO::preparer() {
    TCustomRecetteControler& c = *controleur_;
    c.LoadCompatibility();
    c.typeDocument = 7;
    // A line paid before authorisation is not limited by the user's restrictions.
    c.restrictionServiceId = c.restrictionDomaineId = c.restrictionActiviteId = 0;
}

void TSaisieDAO::avantLecture(TCustomRecetteControler&) {
    if (mode_ == mdVisualisation) {
        groupe_->SetActif(false);
        return;
    }
    const bool une = liste_.Count() == 1;
    groupe_->SetActif(true);
    groupe_->ActiverLigne(0, une);
    groupe_->ActiverLigne(1, true);
    groupe_->ActiverLigne(2, true);
    // Groups with three rows have no account; where the row exists it is locked with the service
    // from the second line on.
    if (groupe_->NombreLignes() > 3) groupe_->ActiverLigne(3, une);
    if (mode_ == mdCreation) {
        // The document imposes its service and account on its lines.
        courante_->SetServiceId(liste_.servicePreselectionneId);
        courante_->compteId = liste_.comptePreselectionneId;
        courante_->codeCompte = liste_.codeComptePreselectionne;
        presetMontant();
        resterRetiree();
    }
}

void TSaisieDAO::donneesExternes(TReferenceDatas& r) {
    TSaisieLigneImputation::donneesExternes(r);
    if (courante_) r.Compte.Id = courante_->compteId;
}

void TSaisieDAO::apresEnregistrement(const TReferenceDatas& r) {
    courante_->compteId = r.Compte.Id;
    courante_->codeCompte = r.Compte.Code;
    // The posted service and account become those of the document: `avantLecture` gives them to
    // the next new line and `avantRemplissage` to the following fills.
    liste_.servicePreselectionneId = r.Service.Id;
    liste_.comptePreselectionneId = r.Compte.Id;
    liste_.codeComptePreselectionne = r.Compte.Code;
    courante_->SetDisponible(r.Activite.Montant);
}

// Starts from the combos' selection, then lays the document's service and account over it, -1
// meaning that none is imposed. The service fill stops before the account.
void TSaisieDAO::avantRemplissage(TReferenceType type, TReferenceDatas& r) {
    groupe_->LireReferences(r);
    if (liste_.servicePreselectionneId != -1) r.Service.Id = liste_.servicePreselectionneId;
    if (type == rtService) return;
    if (liste_.comptePreselectionneId != -1) {
        r.Compte.Id = liste_.comptePreselectionneId;
        r.Compte.Code = liste_.codeComptePreselectionne;
    }
}

void TSaisieDAO::OuvrirGrille() {
    if (!grille_) return;
    switch (controleur_->typeDocument) {
        case 3:
            grille_->SetRestriction(rgSerie, true);
            grille_->SerieId() = liste_.serieId;
            break;
        case 4:
        case 6:
        case 7:
        case 8:
            ruleServiceGrille();
            break;
        default:
            break;
    }
}

// ---- liquidations ----

TSaisieLiquidation::TSaisieLiquidation(db::Connection& connexion, const ContexteSaisieLigne& contexte,
                                       TImputationList& liste)
    : TSaisieDAO(connexion, contexte, liste, std::make_unique<TImputationLiquidControler>(connexion)) {}

// Does not call the parent's version, which would fix the type at 7 and clear the user's
// restrictions; here the type comes from the list and the restrictions apply.
void TSaisieLiquidation::preparer() {
    auto& c = static_cast<TImputationLiquidControler&>(*controleur_);
    c.LoadCompatibility();
    c.typeDocument = liste_.TypeDocument();
    c.engagementId = liste_.engagementId;
    c.restrictionServiceId = contexte_.restrictionServiceId;
    c.restrictionDomaineId = contexte_.restrictionDomaineId;
    c.restrictionActiviteId = contexte_.restrictionActiviteId;
}

void TSaisieLiquidation::avantRemplissage(TReferenceType type, TReferenceDatas& r) {
    groupe_->LireReferences(r);
    if (!courante_) return;
    // For the service fill the line's own service wins over whatever the combo shows.
    if (type == rtService) {
        r.Service.Id = courante_->ServiceId();
        return;
    }
    // Elsewhere the line only fills the gaps. With domain 12 selected, no activity (-1) and a line
    // on activity 40, the record gets 12 and 40.
    if (r.Service.Id == -1) r.Service.Id = courante_->ServiceId();
    if (r.Domaine.Id == -1) r.Domaine.Id = courante_->DomaineId();
    if (r.Activite.Id == -1) r.Activite.Id = courante_->ActiviteId();
    if (r.Compte.Id == -1) r.Compte.Id = courante_->compteId;
}

// Type 6 follows the common service rule and type 8 is held to the lines of its commitment; for
// type 14 the grid is left unchanged.
void TSaisieLiquidation::OuvrirGrille() {
    if (!grille_) return;
    if (controleur_->typeDocument == 6) {
        ruleServiceGrille();
    } else if (controleur_->typeDocument == 8) {
        grille_->SetRestriction(rgLiqEngagement, true);
        grille_->EngagementId() = liste_.engagementId;
    }
}

// Gives nullptr for a document type without line entry, so the caller must test the result. The
// object returned still needs Brancher before Ouvrir.
std::unique_ptr<TSaisieLigneImputation> NouvelleSaisie(db::Connection& connexion, const ContexteSaisieLigne& contexte,
                                                       TImputationList& liste) {
    switch (liste.TypeDocument()) {
        case 3: return std::make_unique<TSaisieAppro>(connexion, contexte, liste);
        case 4: return std::make_unique<TSaisieEngagement>(connexion, contexte, liste);
        case 6:
        case 8:
        case 14: return std::make_unique<TSaisieLiquidation>(connexion, contexte, liste);
        case 7: return std::make_unique<TSaisieDAO>(connexion, contexte, liste);
        default: return nullptr;
    }
}

}  // namespace qor::pilvo::imputation
