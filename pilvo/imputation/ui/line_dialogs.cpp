/*
 * Joins the line entry of a document kind to the widgets of one modal window. The entry holds the
 * state and the rules; the window forwards clicks, combo events and grid choices to it, then
 * redraws its title and buttons from what the entry reports. Two adapters let the entry drive the
 * combos and the grid. The order matters: create the entry, build the widgets, configure the grid
 * and the panel, connect the entry to the adapters, open a line with Preparer, then exec. The free
 * functions at the end run that sequence for a caller and hand back the index of the line.
 */
#include "pilvo/imputation/ui/line_dialogs.h"

#include <QKeyEvent>
#include <QLineEdit>

#include "framework/exceptions.h"
#include "framework/message_dialog.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/standard_buttons.h"

using namespace qor::pilvo::budget;

namespace qor::pilvo::imputation {

// ---- the group and grid as the controllers see them ----

TGroupeFenetre::TGroupeFenetre(TPanelImputationRCBC& panneau) : panneau_(panneau) {
    // The group's own handlers are tested at call time, so they may be assigned after
    // construction. These lambdas capture the group, which must therefore not be called through
    // the panel once it is destroyed.
    panneau_.OnComboboxSelectItem = [this](TReferenceType type, TReferenceDatas& ref, Currency&) {
        return OnComboboxSelectItem ? OnComboboxSelectItem(type, ref) : Currency();
    };
    panneau_.OnComboboxEnter = [this](TReferenceType type, TReferenceTypes, const TArrayOfRefCodes&, TOutputState,
                                      const QString&, int) {
        if (OnComboboxEnter) OnComboboxEnter(type);
    };
    panneau_.OnComboboxChange = [this](TReferenceTypes, TReferenceType type, const QString&, TOutputState) {
        if (OnComboboxChange) OnComboboxChange(type);
    };
}

void TGroupeFenetre::AjouterLigne(int ligne, const QString& texte, const TICRecord& record) {
    // Rows the panel does not have are ignored, so filling row 3 of a three-row panel does
    // nothing.
    if (ligne >= panneau_.NombreCombos()) return;
    // A combo box makes the first line it is given current: a filled row stays unchosen until the
    // user (or the controller) chooses.
    const bool sansChoix = panneau_.Combo(ligne)->currentIndex() < 0;
    panneau_.AjouterLigne(ligne, texte, record);
    // Undoes only a choice made by the insertion itself: an index going from -1 to 0 is reset,
    // while a row that already had a choice keeps it.
    if (sansChoix && panneau_.Combo(ligne)->currentIndex() >= 0) panneau_.SelectId(ligne, -1);
}

void TGroupeFenetre::ActiverLigne(int ligne, bool actif) {
    if (ligne < panneau_.NombreCombos()) panneau_.Combo(ligne)->setEnabled(actif);
}

// A row past the panel's count answers false instead of being read, and a disabled panel makes its
// rows inactive.
bool TGroupeFenetre::LigneActive(int ligne) const {
    return ligne < panneau_.NombreCombos() && panneau_.isEnabled() && panneau_.Combo(ligne)->isEnabled();
}

// ---- the dialog ----

TFrmDetailImputation::TFrmDetailImputation(db::Connection& connexion, const ContexteSaisieLigne& contexte,
                                           TImputationList& liste, QWidget* parent)
    : QDialog(parent) {
    saisie_ = NouvelleSaisie(connexion, contexte, liste);
    // Thrown before any widget exists. The destructor does not run for a constructor that throws,
    // so the unset widget pointers are not touched.
    if (!saisie_) throw std::invalid_argument("no line dialog for this document kind");
    // Needs saisie_ already in place, because the handlers installed there use it.
    construire();
    spGrilleImputation->SetConnection(&connexion);
    spGrilleImputation->SetSide(sDepense);
    spGrilleImputation->EtabId() = contexte.etablissementId;
    const bool sansRestriction = liste.TypeDocument() == 7;  // a line paid before authorisation
    // Kind 7 sends 0 whatever the context holds: a service restriction of 10 stays 10 for a
    // commitment and becomes 0 here. The same goes for the domain and the activity.
    spGrilleImputation->RestrictionServiceId() = sansRestriction ? 0 : contexte.restrictionServiceId;
    spGrilleImputation->RestrictionDomaineId() = sansRestriction ? 0 : contexte.restrictionDomaineId;
    spGrilleImputation->RestrictionActiviteId() = sansRestriction ? 0 : contexte.restrictionActiviteId;
    TGroupComboboxListOptions options{loShowAmountPerLine};
    // The account is a fourth combo, row 3; without this option the panel has rows 0 to 2.
    if (saisie_->AvecCompte()) options.insert(loShowCompte);
    pnlImputation->SetOptions(options);
    pnlImputation->SetSide(sDepense);
    groupe_ = std::make_unique<TGroupeFenetre>(*pnlImputation);
    grille_ = std::make_unique<TGrilleFenetre>(*spGrilleImputation);
    // Set before Brancher, so the entry can already reach the amount field while it is being
    // connected.
    saisie_->LireMontant = [this] { return edMontant->GetValue(); };
    saisie_->EcrireMontant = [this](Currency m) { edMontant->SetValue(m); };
    saisie_->Brancher(*groupe_, grille_.get());
}

TFrmDetailImputation::~TFrmDetailImputation() {
    // The child widgets are deleted by the base class after this body and after the members are
    // gone. Clearing the handlers keeps a late widget event from calling into a destroyed entry or
    // group.
    pnlImputation->OnComboboxSelectItem = nullptr;
    pnlImputation->OnComboboxEnter = nullptr;
    pnlImputation->OnComboboxChange = nullptr;
    pnlImputation->OnKeyComboChange = nullptr;
    pnlImputation->OnComboKeyDown = nullptr;
    spGrilleImputation->OnSelectChanged = nullptr;
    spGrilleImputation->OnExcludeImputations = nullptr;
    // Members are destroyed in reverse order of declaration, which would remove the grid and group
    // adapters before the entry that was given them. The explicit reset makes the entry go first.
    saisie_.reset();
}

void TFrmDetailImputation::construire() {
    resize(700, 360);
    setModal(true);
    pnlImputation = new TPanelImputationRCBC(this);
    pnlImputation->setObjectName(QStringLiteral("pnlImputation"));
    pnlImputation->setGeometry(10, 24, 680, 200);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(10, 232, 680, 44);
    Label1 = new QLabel(QStringLiteral("Montant"), Panel1);
    Label1->setGeometry(20, 12, 80, 22);
    edMontant = new TNombreCurrency(Panel1);
    edMontant->setObjectName(QStringLiteral("edMontant"));
    edMontant->setGeometry(100, 10, 160, 24);
    edMontant->SetValue(Currency());

    pnBoutons = new QFrame(this);
    pnBoutons->setObjectName(QStringLiteral("pnBoutons"));
    pnBoutons->setGeometry(0, 310, 700, 50);
    btAppliquer = BoutonGere<TBoutonAppliquer>(pnBoutons);
    btSuivant = BoutonGere<TBoutonSuivant>(pnBoutons);
    btOK = BoutonGere<TBoutonOK>(pnBoutons);
    btCancel = BoutonGere<TBoutonAnnuler>(pnBoutons);
    btHelp = new TBoutonAide(pnBoutons);
    // Five slots of 110 pixels end at the right edge: x runs 150, 260, 370, 480, 590, and the last
    // button stops at 690. A hidden button leaves its slot empty.
    int x = 700 - 5 * 110;
    for (QPushButton* b : {btAppliquer, btSuivant, btOK, btCancel, btHelp}) {
        b->setGeometry(x, 10, 100, 30);
        // In a dialog, push buttons are auto-default unless told otherwise, and Enter would then
        // press the focused one. The default is left to presenter.
        b->setAutoDefault(false);
        x += 110;
    }

    // The grid last: it folds over the combos when opened.
    spGrilleImputation = new TGrilleImputationRCBC(this);
    spGrilleImputation->setObjectName(QStringLiteral("spGrilleImputation"));
    spGrilleImputation->setGeometry(10, 4, 680, 300);
    spGrilleImputation->SetState(esCollapse);
    spGrilleImputation->raise();

    // Qt does not support exceptions leaving a slot, hence the guarded wrapper on each connection.
    connect(btOK, &QPushButton::clicked, this, guarded([this] { valider(); }));
    connect(btAppliquer, &QPushButton::clicked, this, guarded([this] { appliquer(); }));
    connect(btSuivant, &QPushButton::clicked, this, guarded([this] { suivant(); }));
    connect(btCancel, &QPushButton::clicked, this, guarded([this] { annuler(); }));
    connect(spGrilleImputation, &TCustomExpandPanel::OnExpand, this, guarded([this] { grilleOuverte(); }));
    spGrilleImputation->OnSelectChanged = [this] { grilleChoisie(); };
    spGrilleImputation->OnExcludeImputations = [this](QStringList& ids) { saisie_->Exclure(ids); };
    pnlImputation->OnComboKeyDown = [this](QObject*, TReferenceType type, int&, Qt::KeyboardModifiers) {
        toucheCombo(type);
    };
    pnlImputation->OnKeyComboChange = [this](TReferenceTypes, TReferenceType type, const QString&, TOutputState) {
        texteCombo(type);
    };
}

bool TFrmDetailImputation::Preparer(int mode, int index) {
    // On a refusal the window has not been refreshed for a line, so the caller must not show it.
    if (!saisie_->Ouvrir(mode, index)) return false;
    presenter();
    edMontant->setFocus();
    return true;
}

// Reads everything again from the entry, so it has to run after an action that can change the line
// or the mode.
void TFrmDetailImputation::presenter() {
    const auto& p = saisie_->Affichage();
    setWindowTitle(p.titre);
    btAppliquer->setVisible(p.appliquerVisible);
    btSuivant->setVisible(p.suivantVisible);
    btSuivant->setEnabled(p.suivantActif);
    btOK->setVisible(p.okVisible);
    btOK->setDefault(p.okParDefaut);
    btCancel->setText(p.libelleAnnuler);
    // Disabling the frame also disables the amount field inside it.
    Panel1->setEnabled(p.montantActif);
}

// Returns true only if the action ran to its end. Exceptions not derived from std::exception pass
// through to the wrapper of the click.
bool TFrmDetailImputation::executer(const std::function<void()>& action) {
    try {
        action();
        return true;
    } catch (const EArretSilencieux&) {
        // A silent stop is still a failure: valider keeps the dialog open, only without a box.
        return false;
    } catch (const std::exception& e) {
        MessageDlgQOR(QString::fromUtf8(e.what()), mtWarning, mbOKOnly, 0);
        return false;
    }
}

void TFrmDetailImputation::valider() {
    if (executer([this] { saisie_->Valider(); })) done(mrOk);
}

void TFrmDetailImputation::appliquer() {
    // The result is not used: after a refusal the window is refreshed as well and shows whatever
    // line the entry is on.
    executer([this] { saisie_->Appliquer(); });
    presenter();
    edMontant->setFocus();
}

void TFrmDetailImputation::suivant() {
    executer([this] { saisie_->Suivant(); });
    presenter();
}

void TFrmDetailImputation::annuler() {
    saisie_->Annuler();
    // Reached only if Annuler did not throw; otherwise the window stays open. It calls done
    // because reject is overridden and would come back here.
    QDialog::done(mrCancel);
}

void TFrmDetailImputation::reject() {
    // Escape and the window's close button cancel like the Cancel button: a new line never posted
    // does not stay behind in the list.
    RunGuarded([this] { annuler(); });
}

void TFrmDetailImputation::keyPressEvent(QKeyEvent* event) {
    // Enter confirms only through the default button (modify mode), never by itself.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !btOK->isDefault()) return;
    // The base class turns Enter into a click on the default button, so it goes through valider,
    // and Escape into a call to reject.
    QDialog::keyPressEvent(event);
}

void TFrmDetailImputation::grilleChoisie() {
    TGrilleImputationRCBC& g = *spGrilleImputation;
    // The ids are passed by column position, so the order of the grid's columns must match the
    // order of these parameters.
    saisie_->ChoisirDansGrille(g.GetIdColonne(0), g.GetIdColonne(1), g.GetIdColonne(2), g.GetIdColonne(3));
}

void TFrmDetailImputation::grilleOuverte() {
    // The grid is inactive while the entry changes its filters and is activated last, so its rows
    // reflect them. If OuvrirGrille throws, it stays inactive.
    spGrilleImputation->SetActive(false);
    saisie_->OuvrirGrille();
    spGrilleImputation->SetActive(true);
}

void TFrmDetailImputation::toucheCombo(TReferenceType type) {
    // Expenses paid before authorisation and supply orders: a key typed in a row clears the rows
    // below it (the account too for documents that carry one).
    const unsigned char genre = saisie_->Controleur().typeDocument;
    if (genre != 7 && genre != 3) return;
    const bool compte = (genre == 6 || genre == 7) && pnlImputation->NombreCombos() > 3;
    const auto effacer = [this](int ligne) {
        TGroupComboBox* c = pnlImputation->Combo(ligne);
        // lineEdit() is null on a combo that is not editable, so this relies on editable rows.
        if (!c->currentText().isEmpty()) c->lineEdit()->clear();
    };
    // For kind 7, a key in the domain row clears rows 2 and 3, and one in the activity row clears
    // row 3 alone. For kind 3, a key in the domain row clears row 2 only.
    if (type == rtService) {
        effacer(1);
        effacer(2);
    } else if (type == rtDomaine) {
        effacer(2);
    }
    if (compte && (type == rtService || type == rtDomaine || type == rtActivite)) effacer(3);
}

void TFrmDetailImputation::texteCombo(TReferenceType type) {
    // Liquidations: a service typed away from its line restarts the choice from the service.
    const unsigned char genre = saisie_->Controleur().typeDocument;
    if (genre != 6 && genre != 8 && genre != 14) return;
    if (type != rtService) return;
    TGroupComboBox* service = pnlImputation->Combo(0);
    // The service still counts as chosen only with both an index and some text; an emptied row
    // counts as left even if its index remains.
    if (service->currentIndex() >= 0 && !service->currentText().isEmpty()) return;
    // Changes made to these rows cannot restart the loop, since only the service row passes the
    // test on the type.
    for (int i = 1; i < pnlImputation->NombreCombos(); ++i) {
        pnlImputation->SelectId(i, -1);
        pnlImputation->Combo(i)->setEnabled(false);
    }
}

int OuvrirDialogueLigneImputation(int mode, int& index, TImputationList& liste, db::Connection& connexion,
                                  const ContexteSaisieLigne& contexte, QWidget* parent) {
    // Tested before the dialog is built: an unknown mode opens nothing and leaves the index as it
    // was.
    if (mode < 0 || mode > 2) return mrCancel;
    TFrmDetailImputation dialogue(connexion, contexte, liste, parent);
    int resultat = mrCancel;
    try {
        if (dialogue.Preparer(mode, index)) resultat = dialogue.exec();
    } catch (...) {
        // The index is given back on failure too, because the entry may have moved to another line
        // before the exception.
        index = dialogue.Saisie().Index();
        throw;
    }
    index = dialogue.Saisie().Index();
    return resultat == mrOk ? mrOk : mrCancel;
}

void BrancherDialoguesLigne(TCadreImputation& cadre, db::Connection& connexion, const ContexteSaisieLigne& contexte) {
    // The frame and the connection are held by reference and must outlive this handler. The
    // context is copied, so later changes to the caller's context have no effect here.
    cadre.OuvrirDialogueLigne = [&cadre, &connexion, contexte](TCadreImputation::Action action, int& index,
                                                               TImputationList& lignes) {
        // A kind without a line entry is treated as a cancel, where the dialog's constructor would
        // throw.
        if (!SaisieLignePour(lignes.TypeDocument())) return static_cast<int>(mrCancel);
        // The numeric values of Action are used as modes, so they must stay in step with 0 create,
        // 1 modify and 2 view.
        return OuvrirDialogueLigneImputation(static_cast<int>(action), index, lignes, connexion, contexte, &cadre);
    };
}

}  // namespace qor::pilvo::imputation
