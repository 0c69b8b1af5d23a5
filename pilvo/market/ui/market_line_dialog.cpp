/*
 * Lets the user pick a heading and a procedure, shows what the forecast still allows on that pair,
 * and checks the amount before writing it to a private copy of the line. A choice in the heading
 * combo reloads the procedures, and a change of either combo or of the flag recomputes the
 * available amount. Text typed in a combo is resolved when focus leaves it: it is completed to an
 * existing item, or the user may be offered to create one. ControlerEcran has to pass before
 * appliquer copies the screen into the line, because appliquer checks nothing itself.
 */
#include "pilvo/market/ui/market_line_dialog.h"

#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <algorithm>

#include "framework/form_modes.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/tools.h"
#include "framework/ui/search_combo.h"
#include "framework/ui/combo_tools.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/session.h"
#include "framework/user.h"
#include "pilvo/references/procurement_headings.h"
#include "pilvo/references/references.h"
#include "pilvo/references/ui/procurement_heading_dialog.h"
#include "pilvo/references/ui/reference_windows.h"

using namespace qor::pilvo::references;

namespace qor::pilvo::market {

namespace {

int avertir(const QString& texte) { return MessageDlgQOR(texte, mtWarning, mbOKOnly, 0); }
// Any result other than mrYes counts as a no.
bool demander(const QString& texte) { return MessageDlgQOR(texte, mtWarning, mbYesNo, 0) == mrYes; }

// The item the combo's text names: the current one when the text is still its text, else the first
// whose text starts with what was typed (which is then selected); -1 for a blank text, -2 when the
// text names none.
int itemNomme(QComboBox* combo) {
    const int courant = combo->currentIndex();
    // A chosen item is kept as it is, without a search, so an earlier item starting with the same
    // text cannot replace it.
    if (courant >= 0 && combo->currentText() == combo->itemText(courant)) return courant;
    const QString texte = combo->currentText().trimmed();
    if (texte.isEmpty()) return -1;
    const int trouve = ChercherDansCombo(combo, texte);
    if (trouve < 0) return -2;
    // Moving to another index emits currentIndexChanged, so the handlers connected to the combo
    // run from here. That is why the leave methods have nothing more to do once a text has been
    // completed.
    combo->setCurrentIndex(trouve);
    return trouve;
}

// The index of an editable combo can outlive its text: with "FOUR1 - Fournitures de bureau"
// selected and then cut down to "FOUR", the index may still point at the item. Comparing the texts
// makes such a half-typed entry count as no choice, -1, until itemNomme resolves it.
std::int64_t idChoisi(const QComboBox* combo) {
    const int i = combo->currentIndex();
    if (i < 0 || combo->currentText() != combo->itemText(i)) return -1;
    const auto ligne = LigneCombo(combo, i);
    return ligne ? ligne->ID() : -1;
}

// Typing in the heading combo stops at 8 characters (a heading's code); a chosen item shows whole.
class LimiteSaisie : public QObject {
  public:
    // The combo becomes the parent and so deletes the filter; nobody else has to keep a pointer to
    // it.
    LimiteSaisie(QComboBox* combo, int longueur) : QObject(combo), combo_(combo), longueur_(longueur) {}
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() != QEvent::KeyPress) return QObject::eventFilter(o, e);
        const auto* touche = static_cast<QKeyEvent*>(e);
        const QString t = touche->text();
        // Keys that produce no printable character, such as arrows, Backspace or Enter, go
        // through, so a full field can still be corrected and left.
        if (t.isEmpty() || !t.at(0).isPrint()) return false;
        const QLineEdit* edit = combo_->lineEdit();
        const int i = combo_->currentIndex();
        const bool itemAffiche = i >= 0 && combo_->currentText() == combo_->itemText(i);
        // Returning true swallows the key. Selected characters are deducted because the new one
        // replaces them: 8 characters with none selected gives 8 >= 8 and the key is refused,
        // while 8 with 3 selected gives 5 and it is accepted.
        return !itemAffiche && edit->text().size() - edit->selectedText().size() >= longueur_;
    }

  private:
    QComboBox* combo_;
    int longueur_;
};

// Resets the index and the typed text together, since a leftover text would be taken for an
// unknown item when focus leaves the combo.
void viderChoix(QComboBox* combo) {
    combo->setCurrentIndex(-1);
    combo->clearEditText();
}

}  // namespace

// The signals are connected last, so the initial state of the widgets, the ticked box included,
// triggers no handler before Preparer has supplied the line. The dialog keeps only a reference to
// `dm`, which must outlive it.
TfrmDetailAffectationMarche::TfrmDetailAffectationMarche(TdmAffectationMarche& dm, QWidget* owner)
    : TfrmCModeleDetailAppliquer(owner), dm_(dm), ligne_(std::make_unique<TLigneAffectationMarche>()) {
    setObjectName(QStringLiteral("frmDetailAffectationMarche"));
    resize(470, 230);
    borne_ = Currency::fromUnits(-1);

    cbRubriques = new QComboBox(PanelDetail);
    cbRubriques->setObjectName(QStringLiteral("cbRubriques"));
    // A QComboBox has no line edit until it is editable, and it is not so by default; this call
    // therefore has to come before the filter is installed on lineEdit().
    BrancherRechercheCombo(cbRubriques);
    cbRubriques->lineEdit()->installEventFilter(new LimiteSaisie(cbRubriques, 8));
    cbProcedures = new QComboBox(PanelDetail);
    cbProcedures->setObjectName(QStringLiteral("cbProcedures"));
    BrancherRechercheCombo(cbProcedures);
    cbEPCP = new QCheckBox(QStringLiteral("Sur E.P.A."), PanelDetail);
    cbEPCP->setObjectName(QStringLiteral("cbEPCP"));
    cbEPCP->setChecked(true);
    cbEPCP->setEnabled(false);
    stLabelDispo = new QLabel(QStringLiteral("Disponible :"), PanelDetail);
    stLabelDispo->setObjectName(QStringLiteral("stLabelDispo"));
    stMontantDispo = new QLabel(PanelDetail);
    stMontantDispo->setObjectName(QStringLiteral("stMontantDispo"));
    stMontantDispo->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ncMontant = new TNombreCurrency(PanelDetail);
    ncMontant->setObjectName(QStringLiteral("ncMontant"));
    ncMontant->SetSigne(false);
    stLabelLimite = new QLabel(QStringLiteral("Limité à :"), PanelDetail);
    stLabelLimite->setObjectName(QStringLiteral("stLabelLimite"));
    stMontantLimite = new QLabel(PanelDetail);
    stMontantLimite->setObjectName(QStringLiteral("stMontantLimite"));
    stMontantLimite->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    stLabelLimite->hide();
    stMontantLimite->hide();

    auto* g = new QGridLayout(PanelDetail);
    g->addWidget(new QLabel(QStringLiteral("Rubrique"), PanelDetail), 0, 0);
    g->addWidget(cbRubriques, 0, 1, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Procédure"), PanelDetail), 1, 0);
    g->addWidget(cbProcedures, 1, 1, 1, 3);
    g->addWidget(cbEPCP, 2, 1);
    g->addWidget(stLabelDispo, 2, 2);
    g->addWidget(stMontantDispo, 2, 3);
    g->addWidget(new QLabel(QStringLiteral("Montant"), PanelDetail), 3, 0);
    g->addWidget(ncMontant, 3, 1);
    g->addWidget(stLabelLimite, 3, 2);
    g->addWidget(stMontantLimite, 3, 3);
    g->setColumnStretch(1, 1);
    g->setRowStretch(4, 1);

    connect(cbRubriques, &QComboBox::currentIndexChanged, this, guarded([this] { rubriqueChangee(); }));
    connect(cbProcedures, &QComboBox::currentIndexChanged, this, guarded([this] { calculerDisponible(); }));
    connect(cbEPCP, &QCheckBox::toggled, this, guarded([this] { epcpChange(); }));
    // focusChanged belongs to the application and reports moves in every window, hence the
    // filtering in focusChange. With `this` as context the connection ends with the dialog.
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget* ancien, QWidget* nouveau) { RunGuarded([&] { focusChange(ancien, nouveau); }); });
}

TfrmDetailAffectationMarche::~TfrmDetailAffectationMarche() = default;

int TfrmDetailAffectationMarche::ShowCreateModal(int mode, int helpContext, TLigneAffectationMarche& ligne,
                                                 std::int64_t documentId, const QString& type, bool controleSeuil,
                                                 Currency montant) {
    // Declared before the dialog so that it is destroyed after it, as the dialog refers to it.
    TInstanceAffectationMarche dm(*dmMain(), ContexteSession());
    TfrmDetailAffectationMarche d(*dm);
    d.SetHelpContext(helpContext);
    d.Preparer(mode, ligne, documentId, type, controleSeuil, montant);
    const int r = d.exec();
    ligne.Assign(d.Ligne());
    return r;
}

// Works on a copy, so the caller's line does not change while the user types. The bound and the
// overrun mark are reset first, and the order of the steps below matters because some of them fire
// the handlers.
void TfrmDetailAffectationMarche::Preparer(int mode, const TLigneAffectationMarche& ligne, std::int64_t documentId,
                                           const QString& type, bool controleSeuil, Currency montant) {
    ligne_ = ligne.Copier();
    controle_ = controleSeuil;
    type_ = type;
    documentId_ = documentId;
    borne_ = Currency::fromUnits(-1);
    depassement_ = false;
    SetFormAcces(mode == 0 ? fmAjout : fmModification);
    AppliquerFormAcces();
    setWindowTitle(windowTitle() + QStringLiteral("d'une ligne d'affectation"));
    stLabelDispo->setEnabled(controle_);
    stMontantDispo->setEnabled(controle_);
    // Shows zero from the start; without threshold control calculerDisponible returns at once and
    // this text stays.
    stMontantDispo->setText(MontantToStr(Currency()));
    const QString etablissement = dm_.Session().etablissementId;
    if (mode == 0) {
        dm_.OuvrirRubriques(etablissement);
        remplirRubriques(-1);
        ViderCombo(cbProcedures);
        cbProcedures->setEnabled(false);
        ncMontant->SetValue(montant);
        // Enter applies the line and closes with mrYes, which suits entering several lines in a
        // row; in modification Enter goes to OK instead.
        BtAppliquer->setDefault(true);
        cbRubriques->setFocus();
    } else {
        btOk->setDefault(true);
        cbRubriques->setEnabled(false);
        borne_ = montant;
        // For a line off the forecast this unticks the box and so runs epcpChange, which empties
        // both choices. It must therefore come before the two combos are filled with the line's
        // own heading and procedure.
        cbEPCP->setChecked(ligne_->EPCP() == QLatin1String("O"));
        dm_.OuvrirRubriques(etablissement);
        remplirRubriques(ligne_->RubriqueMarcheId());
        remplirProcedures(ligne_->ProcedureAchatId());
        // A line off the forecast keeps its pair: only its amount changes.
        cbProcedures->setEnabled(cbEPCP->isChecked());
        calculerDisponible();
        ncMontant->SetValue(ligne_->Montant());
        if (borne_ != Currency::fromUnits(-1)) {
            stLabelLimite->show();
            stMontantLimite->show();
            stMontantLimite->setText(MontantToStr(borne_));
        }
        ncMontant->setFocus();
    }
}

// Signals are blocked so that filling and selecting do not run rubriqueChangee, which would reload
// the procedures and lose their selection. The caller has to refresh whatever depends on the
// heading. A negative id, or one absent from the list, leaves the combo blank.
void TfrmDetailAffectationMarche::remplirRubriques(std::int64_t aSelectionner) {
    const QSignalBlocker bloque(cbRubriques);
    RemplirCombo(dm_.qrRubriques, cbRubriques, mcCodeLibelle, 0, 1, 2, -1);
    if (aSelectionner < 0 || !SelectionnerIdCombo(cbRubriques, static_cast<int>(aSelectionner))) viderChoix(cbRubriques);
}

// With -1 and a single procedure listed, that one is selected; with an id that is not in the list
// the combo is left blank, even if it holds only one item.
void TfrmDetailAffectationMarche::remplirProcedures(std::int64_t aSelectionner) {
    dm_.OuvrirProcedures(dm_.Session().etablissementId);
    {
        const QSignalBlocker bloque(cbProcedures);
        RemplirCombo(dm_.qrProcedures, cbProcedures, mcCodeLibelle, 0, 1, 2, -1);
        const bool trouvee = aSelectionner >= 0 && SelectionnerIdCombo(cbProcedures, static_cast<int>(aSelectionner));
        if (!trouvee) {
            // The establishment's only procedure is the one; otherwise nothing is chosen for the user.
            if (aSelectionner < 0 && cbProcedures->count() == 1)
                cbProcedures->setCurrentIndex(0);
            else
                viderChoix(cbProcedures);
        }
    }
    // The selection above was made with signals blocked, so the amount is recomputed here, once,
    // for the final choice.
    calculerDisponible();
}

// A new heading drops the procedure chosen before, because the list is reloaded with -1. Without a
// valid heading the procedures stay as they are and only the available amount is refreshed.
void TfrmDetailAffectationMarche::rubriqueChangee() {
    if (rubriqueChoisie() < 0) {
        calculerDisponible();
        return;
    }
    cbProcedures->setEnabled(true);
    remplirProcedures(-1);
}

// Changing the flag starts the choice of the pair again: the procedures stay disabled until a
// heading is picked and rubriqueChangee enables them.
void TfrmDetailAffectationMarche::epcpChange() {
    calculerDisponible();
    ViderCombo(cbProcedures);
    cbProcedures->setEnabled(false);
    dm_.OuvrirRubriques(dm_.Session().etablissementId);
    remplirRubriques(-1);
}

std::int64_t TfrmDetailAffectationMarche::rubriqueChoisie() const { return idChoisi(cbRubriques); }
std::int64_t TfrmDetailAffectationMarche::procedureChoisie() const { return idChoisi(cbProcedures); }

// Needs the box ticked and both ids valid; otherwise the available amount is zero. ControlerEcran
// compares the amount with the value left in disponible_, so this is more than a display refresh.
void TfrmDetailAffectationMarche::calculerDisponible() {
    if (!controle_) return;
    disponible_ = Currency();
    const bool surEpa = cbEPCP->isChecked();
    stLabelDispo->setEnabled(surEpa);
    stMontantDispo->setEnabled(surEpa);
    const std::int64_t rubrique = rubriqueChoisie();
    const std::int64_t procedure = procedureChoisie();
    if (surEpa && rubrique >= 0 && procedure >= 0) {
        // What the forecast has already lost beyond its threshold is not a debt of this line.
        disponible_ = std::max(Currency(), dm_.GetDisponibleSeuil(rubrique, procedure, documentId_, type_));
    }
    stMontantDispo->setText(MontantToStr(disponible_));
}

// One right covers both headings and procedures; a session without a user has none.
bool TfrmDetailAffectationMarche::peutCreer() const {
    const TUser* user = dm_.Session().user;
    return user != nullptr && user->GetNiveauAcces(QStringLiteral("ActionRubriqueMarche")) == fmReadWrite;
}

// Qt passes a null widget when the application gains or loses focus, and a message box or popup
// has another window; neither counts as leaving a combo. enSortie_ stops re-entry: when
// SortieRubriques gives focus back from cbProcedures, that move would otherwise start
// SortieProcedures.
void TfrmDetailAffectationMarche::focusChange(QWidget* ancien, QWidget* nouveau) {
    if (enSortie_ || ancien == nullptr || nouveau == nullptr || nouveau->window() != this) return;
    // Towards Cancel nothing is asked: the user is leaving.
    if (nouveau == btAnnuler) return;
    // The focus is usually held by the line edit inside the combo, so descendants are tested as
    // well as the combo itself.
    if (ancien == cbRubriques || cbRubriques->isAncestorOf(ancien)) {
        if (!cbRubriques->isAncestorOf(nouveau)) SortieRubriques();
    } else if (ancien == cbProcedures || cbProcedures->isAncestorOf(ancien)) {
        if (!cbProcedures->isAncestorOf(nouveau)) SortieProcedures();
    }
}

// Only a text that names no item goes further than the first line. The typed text serves as the
// code of the new heading, in upper case.
void TfrmDetailAffectationMarche::SortieRubriques() {
    if (itemNomme(cbRubriques) != -2) return;
    enSortie_ = true;
    // The destructor lowers the flag on every way out, early returns and exceptions included; a
    // flag left up would disable the leave checks for the rest of the dialog's life.
    struct Fin {
        bool& drapeau;
        ~Fin() { drapeau = false; }
    } fin{enSortie_};
    if (!peutCreer()) {
        avertir(QStringLiteral("Vous n'êtes pas autorisé à créer de nouvelles rubriques."));
        cbRubriques->setFocus();
        return;
    }
    if (!demander(QStringLiteral("Cette rubrique n'existe pas, voulez-vous la créer ?"))) {
        cbRubriques->setFocus();
        return;
    }
    {
        const std::shared_ptr<TdmRubriqueMarche> rubriques = TdmRubriqueMarche::Acquerir(dm_.Main(), dm_.Session());
        QString code = cbRubriques->currentText().trimmed().toUpper();
        QString libelle, categorie;
        if (SaisirRubriqueMarche(ModeSaisie::Creation, code, libelle, categorie) == mrOk) {
            dm_.OuvrirRubriques(dm_.Session().etablissementId);
            // The heading is looked up again by its code, since the entry window returns the code
            // and not an id.
            remplirRubriques(dm_.GetRubriqueId(dm_.Session().etablissementId, code.trimmed()));
        } else {
            cbRubriques->setFocus();
        }
    }
    // remplirRubriques blocks signals, so the procedures of the new heading have to be loaded by
    // hand. After a cancelled entry no heading is chosen and this only refreshes the available
    // amount.
    rubriqueChangee();
}

void TfrmDetailAffectationMarche::SortieProcedures() {
    if (itemNomme(cbProcedures) != -2) return;
    enSortie_ = true;
    struct Fin {
        bool& drapeau;
        ~Fin() { drapeau = false; }
    } fin{enSortie_};
    if (!peutCreer()) {
        avertir(QStringLiteral("Vous n'êtes pas autorisé à créer de nouvelles procédures."));
        cbProcedures->setFocus();
        return;
    }
    // Tested before the question, so the user is not asked about a creation that would be refused:
    // with 7 procedures listed, the eighth stops here.
    if (cbProcedures->count() == kMaxProcedures) {
        avertir(QStringLiteral("Le nombre de procédures est limité à ") + QString::number(kMaxProcedures) +
                QStringLiteral(".\r\nCréation impossible."));
        // A blank text makes itemNomme return -1, so the next exit from the combo does not raise
        // the same warning.
        cbProcedures->clearEditText();
        return;
    }
    if (!demander(QStringLiteral("Cette procédure n'existe pas, voulez-vous la créer ?"))) {
        cbProcedures->setFocus();
        return;
    }
    const std::shared_ptr<TdmReferences> references = TdmReferences::Acquerir(dm_.Main(), dm_.Session());
    QString code;
    // Unlike a heading, the typed text is proposed as the label and the code starts empty.
    QString libelle = cbProcedures->currentText().trimmed();
    std::int64_t id = -1;
    if (TfrmVisuProcAchat::CreerProcAchat(*references, code, libelle, id)) {
        remplirProcedures(id);
    } else {
        cbProcedures->setFocus();
    }
}

// Stops at the first failure and, for a missing choice or a wrong amount, puts the focus on the
// field concerned. It also sets depassement_, which appliquer then stores in the line.
bool TfrmDetailAffectationMarche::ControlerEcran() {
    if (rubriqueChoisie() < 0) {
        avertir(QStringLiteral("Vous devez indiquer une rubrique de marché."));
        cbRubriques->setFocus();
        return false;
    }
    if (procedureChoisie() < 0) {
        avertir(QStringLiteral("Vous devez indiquer une procédure d'achat."));
        cbProcedures->setFocus();
        return false;
    }
    const Currency montant = ncMontant->GetValue();
    const bool borne = borne_ != Currency::fromUnits(-1);
    // Zero is accepted only when there is a bound. With a bound of 90, both 0 and 90 pass and
    // 90.01 is refused; without one, the amount must be above zero.
    if (!borne && montant <= Currency()) {
        avertir(QStringLiteral("le montant doit être supérieur à zéro."));
        ncMontant->setFocus();
        return false;
    }
    if (borne && (montant < Currency() || montant > borne_)) {
        avertir(QStringLiteral("le montant doit être compris entre zéro et ") + MontantToStr(borne_));
        ncMontant->setFocus();
        return false;
    }
    // Cleared on each attempt, so an overrun found earlier does not stay once the amount has been
    // lowered.
    depassement_ = false;
    if (controle_ && cbEPCP->isChecked()) {
        // Read again: another user may have used the forecast since the pair was chosen.
        calculerDisponible();
        // Reaching the limit exactly is no overrun: with 400 available, 400 passes and 400.01 does
        // not.
        if (montant > disponible_) {
            depassement_ = true;
            if (dm_.UtilisateurSpecial()) {
                if (MessageDlgQOR(QStringLiteral("ATTENTION : dépassement du montant prévisionnel de l'E.P.A. "),
                                  mtWarning, TMsgDlgButtons{mbOK, mbCancel}, 0) != mrOk)
                    return false;
            } else {
                avertir(QStringLiteral("Vous n'êtes pas autorisé à dépasser le seuil prévu dans l'E.P.A. "));
                ncMontant->setFocus();
                return false;
            }
        }
    }
    return true;
}

// Serves creation and modification alike. The overrun mark is that of the present entry and
// replaces any the line carried; a line marked as accepted is not questioned again when the whole
// split is controlled.
void TfrmDetailAffectationMarche::appliquer() {
    ligne_->SetRubriqueMarcheId(rubriqueChoisie());
    ligne_->SetProcedureAchatId(procedureChoisie());
    ligne_->SetEPCP(cbEPCP->isChecked() ? QStringLiteral("O") : QStringLiteral("N"));
    ligne_->SetMontant(ncMontant->GetValue());
    ligne_->SetDepassementAccepte(depassement_);
}

bool TfrmDetailAffectationMarche::Appliquer() {
    // Pressing Enter leaves the focus in the current field. Moving it to the button first makes
    // focusChange resolve a text still being typed in a combo before the choices are read.
    BtAppliquer->setFocus();
    if (!runStep()) return false;
    done(mrYes);
    return true;
}

}  // namespace qor::pilvo::market
