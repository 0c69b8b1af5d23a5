/*
 * Lets the user list, enter, change, view, delete and print the reductions of revenue that wait
 * for an order. The list window owns the data module and lends it to the modal dialog, which
 * therefore works under the same user restrictions. In creation the dialog fills its combos step
 * by step, from slip to order to revenue line, or from service to account without prior revenue;
 * in the other modes it loads a fresh copy before it shows. The amount offered and the copy read
 * travel with the entry to the save, which uses them to detect another user's work. Closing with 1
 * means saved and makes the list read itself again.
 */
#include "pilvo/revenues/reductions/ui/reduction_windows.h"

#include <QMenu>
#include <QButtonGroup>
#include <QAction>
#include <QDialogButtonBox>
#include <QKeySequence>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "framework/column_length.h"
#include "framework/exceptions.h"
#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/tools.h"
#include "framework/ui/search_combo.h"
#include "framework/ui/child_window_host.h"
#include "framework/ui/dialog_runner.h"
#include "framework/ui/entry_limit.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/main_form.h"
#include "framework/ui/session.h"
#include "framework/user.h"
#include "pilvo/references/references.h"
#include "pilvo/references/ui/reference_windows.h"
#include "pilvo/revenues/reductions/reduction_list_report.h"
#include "pilvo/shell/restrictions.h"
#include "platform/report/ui/preview_dialog.h"

namespace qor::pilvo::reductions {

namespace {

QString q(const char* t) { return QString::fromUtf8(t); }

TRestrictionsUtilisateur restrictionsSession(TdmMain& dm) {
    const SessionContext s = ContexteSession();
    if (!s.user) return {};
    const TRestrictions r = TRestrictions::Charger(dm.MyConnection(), s.user->UtilisateurId(), s.etablissementId);
    // The values are given by position and have the order service, domain, activity, which must
    // stay that of TRestrictionsUtilisateur.
    return {r.RestrictionServiceId(), r.RestrictionDomaineId(), r.RestrictionActiviteId()};
}

void remplir(QComboBox* cb, const std::vector<TLigneCombo>& lignes) {
    cb->clear();
    for (const TLigneCombo& l : lignes) cb->addItem(l.texte, QVariant::fromValue<qlonglong>(l.id));
    // Nothing is preselected: the user has to choose. Filling a combo from code does not start the
    // next step either, because the handlers listen to activated, which Qt sends for the user's
    // own choices.
    cb->setCurrentIndex(-1);
}

// The chosen line's id; -1 when none, or when the text typed in an editable combo names no line.
int idDe(const QComboBox* cb) {
    if (cb->currentIndex() < 0) return -1;
    // While the user types in an editable combo the index can still point at the earlier choice,
    // so the index alone would return a line that is no longer the one shown.
    if (cb->isEditable() && cb->itemText(cb->currentIndex()) != cb->currentText()) return -1;
    return static_cast<int>(cb->currentData().toLongLong());
}

// The line of a "code - label" combo whose code (or whole text) is `code`, -1 when none.
int ligneDuCode(const QComboBox* cb, const QString& code) {
    for (int i = 0; i < cb->count(); ++i) {
        const QString t = cb->itemText(i);
        // "D1 - Domaine un" is found by "d1" as well as by its whole text, and the first match
        // wins. An empty code would match the empty first line of the domains and activities;
        // callers deal with empty text before they come here.
        if (t.compare(code, Qt::CaseInsensitive) == 0 || t.section(q(" - "), 0, 0).compare(code, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

}  // namespace

// ---- the dialog ----

TfrmDetailReduction::TfrmDetailReduction(TdmReductions& dm, int mode, const TReductionListee& lue, QWidget* owner)
    : QDialog(owner), dm_(dm), mode_(mode), lue_(lue) {
    setObjectName(q("frmDetailReduction"));
    auto* racine = new QVBoxLayout(this);
    auto* origineBox = new QGroupBox(this);
    auto* lo = new QGridLayout(origineBox);
    rbAvec = new QRadioButton(q("Avec recette préalable"), origineBox);
    rbSans = new QRadioButton(q("Sans recette préalable"), origineBox);
    rbAvec->setChecked(true);
    lo->addWidget(rbAvec, 0, 0);
    lo->addWidget(rbSans, 1, 0);
    cbBordereau = new QComboBox(origineBox);
    cbOrdre = new QComboBox(origineBox);
    cbRecette = new QComboBox(origineBox);
    lo->addWidget(new QLabel(q("Bordereau"), origineBox), 0, 1);
    lo->addWidget(cbBordereau, 0, 2);
    lo->addWidget(new QLabel(q("Ordre"), origineBox), 1, 1);
    lo->addWidget(cbOrdre, 1, 2);
    lo->addWidget(new QLabel(q("Recette"), origineBox), 2, 1);
    lo->addWidget(cbRecette, 2, 2);
    auto* titre = new QLabel(q("Montant à réduire"), origineBox);
    QFont gras = titre->font();
    gras.setBold(true);
    titre->setFont(gras);
    titre->setAlignment(Qt::AlignCenter);
    lbMontantAReduire = new QLabel(origineBox);
    lbMontantAReduire->setAlignment(Qt::AlignCenter);
    lo->addWidget(titre, 0, 3);
    lo->addWidget(lbMontantAReduire, 1, 3);
    gbSansRecette = new QGroupBox(q("Annulation-réduction sans recette préalable"), origineBox);
    auto* sorte = new QHBoxLayout(gbSansRecette);
    rbStock = new QRadioButton(q("Variations de stock"), gbSansRecette);
    rbRabais = new QRadioButton(q("Rabais, remises et ristournes"), gbSansRecette);
    sorte->addWidget(rbStock);
    sorte->addWidget(rbRabais);
    rbStock->setChecked(true);
    // Two choices: the origin, and the kind without prior revenue.
    auto* groupeOrigine = new QButtonGroup(this);
    groupeOrigine->addButton(rbAvec);
    groupeOrigine->addButton(rbSans);
    auto* groupeSorte = new QButtonGroup(this);
    groupeSorte->addButton(rbStock);
    groupeSorte->addButton(rbRabais);
    rbAvec->setChecked(true);
    rbStock->setChecked(true);
    lo->addWidget(gbSansRecette, 3, 1, 1, 3);
    racine->addWidget(origineBox);

    auto* formulaire = new QFormLayout();
    edDebiteur = new QLineEdit(this);
    // The limit follows the length of the database column, so widening the column is enough to
    // allow longer names.
    TLimiteSaisie::Poser(edDebiteur, LongueurColonne(dmMain()->MyConnection(), q("ANNULS_RECETTES_SAISIES"), q("DEBITEUR"), 40),
                         q("Le débiteur"));
    formulaire->addRow(q("Débiteur"), edDebiteur);
    cbService = new QComboBox(this);
    cbDomaine = new QComboBox(this);
    cbActivite = new QComboBox(this);
    cbCompte = new QComboBox(this);
    formulaire->addRow(q("Service"), cbService);
    formulaire->addRow(q("Domaine"), cbDomaine);
    formulaire->addRow(q("Activité"), cbActivite);
    formulaire->addRow(q("Compte"), cbCompte);
    racine->addLayout(formulaire);
    for (QComboBox* c : {cbDomaine, cbActivite}) {
        // These combos are created plain, and a combo has no line edit until it is editable. This
        // call therefore has to come before the connection to lineEdit() below.
        BrancherRechercheCombo(c, CasseRecherche::Capitales);
        connect(c->lineEdit(), &QLineEdit::editingFinished, this, guarded([this, c] { elementQuitte(c); }));
    }
    lvLignes = new QTreeWidget(this);
    lvLignes->setObjectName(q("lvLignes"));
    lvLignes->setHeaderLabels({q("Service"), q("Domaine"), q("Activité"), q("Compte")});
    lvLignes->setRootIsDecorated(false);
    lvLignes->setMaximumHeight(120);
    racine->addWidget(lvLignes);

    auto* reduction = new QGroupBox(q("Annulation-réduction de recette"), this);
    auto* lr = new QFormLayout(reduction);
    edMontant = new TNombreCurrency(reduction);
    edMontant->setObjectName(q("edMontant"));
    edReference = new QLineEdit(reduction);
    edCommentaire = new QLineEdit(reduction);
    TLimiteSaisie::Poser(edReference, LongueurColonne(dmMain()->MyConnection(), q("ANNULS_RECETTES_SAISIES"), q("REFERENCE")),
                         q("La référence"));
    TLimiteSaisie::Poser(edCommentaire,
                         LongueurColonne(dmMain()->MyConnection(), q("ANNULS_RECETTES_SAISIES"), q("COMMENTAIRE"), 60),
                         q("Le commentaire"));
    sePieces = new QSpinBox(reduction);
    sePieces->setRange(0, 9999);
    lr->addRow(q("Montant"), edMontant);
    lr->addRow(q("Référence"), edReference);
    lr->addRow(q("Commentaire"), edCommentaire);
    lr->addRow(q("Pièces jointes"), sePieces);
    racine->addWidget(reduction);

    auto* boutons = new QDialogButtonBox(this);
    btOK = boutons->addButton(q("OK"), QDialogButtonBox::AcceptRole);
    btAnnuler = boutons->addButton(q("Annuler"), QDialogButtonBox::RejectRole);
    // Its page of the help, from the button or F1.
    btAide = boutons->addButton(q("Aide"), QDialogButtonBox::HelpRole);
    btAide->setObjectName(q("btAide"));
    connect(btAide, &QPushButton::clicked, this, guarded([] { ShowHelpContext(414); }));
    auto* f1 = new QAction(this);
    f1->setShortcut(QKeySequence(Qt::Key_F1));
    connect(f1, &QAction::triggered, this, guarded([] { ShowHelpContext(414); }));
    addAction(f1);
    racine->addWidget(boutons);
    // The results are 1 for saved and 2 for given up. The list reads itself again for 1 alone.
    connect(btAnnuler, &QPushButton::clicked, this, [this] { done(2); });
    connect(btOK, &QPushButton::clicked, this, guarded([this] {
                const QString m = ControlerEcran();
                if (!m.isEmpty()) {
                    MessageDlgQOR(m, mtWarning, mbOKOnly, 0);
                    return;
                }
                // A refused save leaves the dialog open with the entry as it was, so the user can
                // correct it.
                if (ValiderSaisie()) done(1);
            }));
    // One button of the pair is enough: toggled comes at each switch, in either direction. It also
    // comes when the code changes the button, which the handler must allow for.
    connect(rbAvec, &QRadioButton::toggled, this, guarded([this](bool) { origine(); }));
    connect(rbStock, &QRadioButton::toggled, this, guarded([this](bool) { sansRecette(); }));
    connect(cbBordereau, &QComboBox::activated, this, guarded([this](int) { bordereau(); }));
    connect(cbOrdre, &QComboBox::activated, this, guarded([this](int) { ordre(); }));
    connect(cbRecette, &QComboBox::activated, this, guarded([this](int) { recette(); }));
    connect(cbService, &QComboBox::activated, this, guarded([this](int) { serviceChoisi(); }));
    connect(lvLignes, &QTreeWidget::itemClicked, this, guarded([this](QTreeWidgetItem* i, int) { ligneChoisie(i); }));

    static const char* const titres[] = {"Création d'une annulation-réduction de recette",
                                         "Modification d'une annulation-réduction de recette",
                                         "Visualisation d'une annulation-réduction de recette"};
    setWindowTitle(q(titres[std::clamp(mode, 0, 2)]));
    // Creation starts here; the other modes are filled by charger(), called before the dialog
    // shows. origine() has to be called by hand because rbAvec was checked before its signal was
    // connected.
    if (mode == 0) {
        remplir(cbBordereau, dm_.RemplirComboBordereaux());
        origine();
    }
}

void TfrmDetailReduction::origine() {
    // charger() sets the radio buttons too, which brings the signal here. Without this test the
    // handler would go on to clear and re-enable fields in a modification.
    if (mode_ != 0) return;
    const bool avec = rbAvec->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(cbBordereau), static_cast<QWidget*>(cbOrdre), static_cast<QWidget*>(cbRecette),
                       static_cast<QWidget*>(lbMontantAReduire)})
        w->setVisible(avec);
    gbSansRecette->setVisible(!avec);
    lvLignes->setVisible(!avec);
    edDebiteur->clear();
    // With prior revenue the debtor comes from the chosen revenue line, without it the user types
    // it.
    edDebiteur->setEnabled(!avec);
    lbMontantAReduire->clear();
    cbBordereau->setCurrentIndex(-1);
    // The lower levels are emptied and not just deselected, so that an order or a line of the
    // earlier choice cannot end up in the entry.
    cbOrdre->clear();
    cbOrdre->setEnabled(false);
    cbRecette->clear();
    cbRecette->setEnabled(false);
    for (QComboBox* cb : {cbService, cbDomaine, cbActivite, cbCompte}) {
        cb->clear();
        cb->setEnabled(!avec);
    }
    // Comes last on purpose: the loop above has just enabled the four combos, and sansRecette()
    // disables the three below the service again.
    if (!avec) sansRecette();
}

int TfrmDetailReduction::sorte() const { return rbRabais->isChecked() ? srRabais : srVariationsStock; }

void TfrmDetailReduction::sansRecette() {
    // The kind applies to a creation without prior revenue. In other cases the combos hold the
    // parts of an existing line and must not be refilled.
    if (mode_ != 0 || rbAvec->isChecked()) return;
    remplir(cbService, dm_.ServicesSansRecette());
    for (QComboBox* cb : {cbDomaine, cbActivite, cbCompte}) recharger(cb);
    // The existing budget lines the kind allows, by their key "service|domaine|activité|compte|flag".
    cles_ = dm_.ChargerLignesAttenuation();
    const QString drapeau = sorte() == srRabais ? q("|N") : q("|O");
    lvLignes->clear();
    for (const QString& cle : cles_) {
        // For the stock variations "AP|D1|A1|6037|O" is kept and "AP|D1|A1|6037|N" skipped. The
        // first four parts become the columns, and a part written "_" is shown as empty.
        if (!cle.endsWith(drapeau)) continue;
        QStringList parts = cle.split(QLatin1Char('|')).mid(0, 4);
        for (QString& p : parts)
            if (p == q("_")) p.clear();
        new QTreeWidgetItem(lvLignes, parts);
    }
    // The parts below the service wait for it.
    cbService->setEnabled(true);
    for (QComboBox* cb : {cbDomaine, cbActivite, cbCompte}) cb->setEnabled(false);
}

// Refills one combo for the current kind and drops its selection. Callers that need a choice to
// survive must set it again afterwards.
void TfrmDetailReduction::recharger(QComboBox* cb) {
    const int k = sorte();
    if (cb == cbDomaine) remplir(cb, dm_.DomainesSansRecette(k));
    else if (cb == cbActivite) remplir(cb, dm_.ActivitesSansRecette(k));
    else if (cb == cbCompte) remplir(cb, dm_.ComptesSansRecette(k));
    // No domain and no activity are choices too: the empty first line.
    if (cb == cbDomaine || cb == cbActivite) {
        // The empty line carries -1, the value idDe() gives for no choice, so picking it and
        // leaving the combo alone lead to the same entry.
        cb->insertItem(0, QString(), QVariant::fromValue<qlonglong>(-1));
        // Qt may select the first item added to an empty combo, so the selection and the text are
        // cleared once more after the insertion.
        cb->setCurrentIndex(-1);
        cb->clearEditText();
    }
}

void TfrmDetailReduction::serviceChoisi() {
    if (mode_ != 0 || rbAvec->isChecked()) return;
    const bool avecService = cbService->currentIndex() >= 0;
    for (QComboBox* cb : {cbDomaine, cbActivite, cbCompte}) cb->setEnabled(avecService);
}

// Copies a budget line from the tree into the four combos. The refill comes first, so that text
// typed earlier is gone before the codes are looked up.
void TfrmDetailReduction::ligneChoisie(QTreeWidgetItem* item) {
    if (mode_ != 0 || rbAvec->isChecked() || !item) return;
    const QString codes[] = {item->text(0), item->text(1), item->text(2), item->text(3)};
    QComboBox* const combos[] = {cbService, cbDomaine, cbActivite, cbCompte};
    for (QComboBox* cb : {cbDomaine, cbActivite, cbCompte}) recharger(cb);
    for (int n = 0; n < 4; ++n) {
        const int i = codes[n].isEmpty() ? (n == 1 || n == 2 ? 0 : -1) : ligneDuCode(combos[n], codes[n]);
        if (i < 0) {
            // The line names a part the kind does not offer: nothing half chosen.
            MessageDlgQOR(q("Ligne budgétaire incorrecte"), mtWarning, mbOKOnly, 0);
            for (QComboBox* cb : combos) {
                cb->setCurrentIndex(-1);
                if (cb->isEditable()) cb->clearEditText();
            }
            lvLignes->setCurrentItem(nullptr);
            // With the service deselected again, this call disables the three combos below it.
            serviceChoisi();
            return;
        }
        combos[n]->setCurrentIndex(i);
    }
    // Choosing the service from code does not send activated, so serviceChoisi() has not run and
    // the lower combos are enabled here.
    for (QComboBox* cb : {cbDomaine, cbActivite, cbCompte}) cb->setEnabled(true);
}

// Runs when the user leaves the domain or activity field or presses Enter in it. It accepts what
// names a line, then offers to create what does not; a code that cannot be used is cleared and the
// focus comes back to the field.
void TfrmDetailReduction::elementQuitte(QComboBox* combo) {
    if (mode_ != 0 || rbAvec->isChecked()) return;
    const bool domaine = combo == cbDomaine;
    const QString texte = combo->currentText().trimmed();
    // The text is exactly that of the selected line: nothing was typed over it.
    if (combo->currentIndex() >= 0 && combo->itemText(combo->currentIndex()) == combo->currentText()) return;
    if (texte.isEmpty()) {
        combo->setCurrentIndex(0);
        return;
    }
    if (const int i = ligneDuCode(combo, texte); i >= 0) {
        // Typing the code alone is enough: the full "code - label" line replaces it.
        combo->setCurrentIndex(i);
        return;
    }
    const bool rabais = sorte() == srRabais;
    // The stock variations take only the domains their rules already allow.
    if (domaine && !rabais) {
        recharger(combo);
        combo->setFocus();
        return;
    }
    if (MessageDlgQOR(domaine ? q("Ce code domaine n'existe pas, voulez-vous le créer ?")
                              : q("Ce code activité n'existe pas, voulez-vous le créer ?"),
                      mtWarning, mbYesNo, 0) != mrYes) {
        recharger(combo);
        combo->setFocus();
        return;
    }
    references::TdmReferences refs(*dmMain(), ContexteSession());
    QString code = texte.toUpper(), libelle;
    std::int64_t id = -1;
    bool cree = false;
    if (domaine) {
        cree = references::TfrmVisuDomaines::CreerDomaine(refs, code, libelle, id);
    } else {
        QString utilisation;
        // This test comes before the one on a leading '1': such a code can still be a subdivision
        // of a predefined activity, though not a new activity. It also comes before the test on
        // the kind, so the stock variations can subdivide an activity but not create one.
        if (refs.GetActiviteRacine(code, utilisation)) {
            // A predefined activity has this root: the code subdivides it.
            if (code.startsWith(q("0CAP-")) || code.startsWith(q("0PAR-")))
                MessageDlgQOR(q("Vous ne pouvez pas subdiviser les activités suivantes : [0CAP-] et [0PAR-] ."), mtWarning,
                              mbOKOnly, 0);
            else
                cree = references::TfrmVisuActivites::SubdiviserActivite(refs, code, libelle, id, utilisation);
        } else if (!rabais) {
            MessageDlgQOR(q("Cette activité n'est pas autorisée."), mtWarning, mbOKOnly, 0);
        } else if (code.startsWith(QLatin1Char('1'))) {
            MessageDlgQOR(q("Vous ne pouvez pas créer une activité de l'Etat, seule une subdivision est possible dans ce cas."),
                          mtWarning, mbOKOnly, 0);
        } else {
            cree = references::TfrmVisuActivites::CreerActivite(refs, code, libelle, id);
        }
    }
    // Refilled whether or not something was created, which also removes the rejected text. A new
    // domain can change the activities on offer, and either one the accounts, so the choices below
    // are lost and must be made again.
    recharger(combo);
    if (domaine) recharger(cbActivite);
    recharger(cbCompte);
    if (cree) {
        // Searched by id, with the same qlonglong type remplir() stored. A code can exist and
        // still not be offered for this kind: then the index is -1, the combo stays empty and the
        // user is told.
        const int i = combo->findData(QVariant::fromValue<qlonglong>(id));
        combo->setCurrentIndex(i);
        if (i >= 0) return;
        MessageDlgQOR(domaine ? q("Le domaine que vous venez de créer n'est pas autorisé.") : q("Cette activité n'est pas autorisée."),
                      mtWarning, mbOKOnly, 0);
    }
    combo->setFocus();
}

// What hangs on the earlier slip is cleared before the new choice is looked at, so no old line,
// amount or debtor stays on screen beside another slip.
void TfrmDetailReduction::bordereau() {
    cbRecette->clear();
    cbRecette->setEnabled(false);
    lbMontantAReduire->clear();
    edDebiteur->clear();
    if (cbBordereau->currentIndex() < 0) {
        cbOrdre->clear();
        cbOrdre->setEnabled(false);
        return;
    }
    remplir(cbOrdre, dm_.RemplirComboOrdres(cbBordereau->currentData().toLongLong()));
    cbOrdre->setEnabled(true);
}

void TfrmDetailReduction::ordre() {
    lbMontantAReduire->clear();
    edDebiteur->clear();
    cbRecette->clear();
    if (cbOrdre->currentIndex() < 0) {
        cbRecette->setEnabled(false);
        return;
    }
    // Each line keeps the amount still reducible it was offered with: the save compares with it.
    for (const TLigneCombo& l : dm_.RemplirComboRecettes(cbOrdre->currentData().toLongLong())) {
        cbRecette->addItem(l.texte, QVariant::fromValue<qlonglong>(l.id));
        // The id is in the item's ordinary data, so the amount goes under the next role. It is
        // kept as text with four decimals and read back by recette().
        cbRecette->setItemData(cbRecette->count() - 1, l.montant.toString(4), Qt::UserRole + 1);
    }
    cbRecette->setCurrentIndex(-1);
    cbRecette->setEnabled(true);
}

void TfrmDetailReduction::recette() {
    if (cbRecette->currentIndex() < 0) {
        lbMontantAReduire->clear();
        return;
    }
    // Relies on ordre() having given each item its amount. The value kept here goes to the save,
    // which refuses if the line has changed since the combo was filled.
    offert_ = *Currency::parse(cbRecette->currentData(Qt::UserRole + 1).toString());
    lbMontantAReduire->setText(MontantToStr(offert_));
    const std::int64_t ligne = cbRecette->currentData().toLongLong();
    edDebiteur->setText(dm_.GetDebiteur(ligne));
    // The budget line is the revenue line's: shown, not chosen.
    cbService->clear();
    // The item carries the budget line's id and not that of a service reference. That does no harm
    // because saisie() reads this combo only without prior revenue, and origine() empties it on
    // the way there.
    cbService->addItem(cbRecette->currentText(), dm_.GetImputationID(ligne));
    cbService->setCurrentIndex(0);
}

// Fills the dialog from the stored reduction in modes 1 and 2. It returns false when there is
// nothing to show: the reduction is deleted, already on a slip, or changed and the user does not
// want the new values.
bool TfrmDetailReduction::charger() {
    TReductionListee fraiche;
    switch (dm_.InfosReductionInchangees(lue_, fraiche)) {
        case 1:
            if (MessageDlgQOR(q("L'annulation-réduction de recette a été modifiée !\rVoulez-vous éditer ses nouvelles valeurs ?"),
                              mtWarning, mbYesNo, 0) != mrYes)
                return false;
            break;
        case 2:
            MessageDlgQOR(q("L'annulation-réduction de recette a été supprimée par un autre utilisateur !\rPensez à rafraîchir "
                            "votre affichage."),
                          mtWarning, mbOKOnly, 0);
            return false;
        case 3:
            MessageDlgQOR(q("L'annulation-réduction de recette a été incluse sur un bordereau et ne peut donc plus être "
                            "modifiée !\rPensez à rafraîchir votre affichage."),
                          mtWarning, mbOKOnly, 0);
            return false;
        default: break;
    }
    // The fresh copy replaces the one from the list. The save compares with it, so a change the
    // user has just accepted is not reported again, while one made during the dialog is.
    lue_ = fraiche;
    const bool avec = lue_.recetteImputationId >= 0;
    rbAvec->setChecked(avec);
    rbSans->setChecked(!avec);
    // The origin, budget line and debtor are fixed once the reduction exists; a modification
    // touches the amount, the reference, the comment and the attachments.
    for (QWidget* w : std::initializer_list<QWidget*>{rbAvec, rbSans, rbStock, rbRabais, cbBordereau, cbOrdre, cbRecette,
                                                      cbService, cbDomaine, cbActivite, cbCompte, edDebiteur})
        w->setEnabled(false);
    gbSansRecette->setVisible(false);
    lvLignes->setVisible(false);
    if (avec) {
        const TdmReductions::TChaine ch = dm_.ChargerRecette(lue_.recetteImputationId);
        // The combos serve as plain display here: one item each, disabled, without the lists
        // behind them.
        cbBordereau->addItem(ch.bordereau);
        cbOrdre->addItem(ch.ordre);
        cbRecette->addItem(ch.ligne.texte, QVariant::fromValue<qlonglong>(ch.ligne.id));
        offert_ = ch.ligne.montant;
        lbMontantAReduire->setText(MontantToStr(offert_));
    } else {
        for (QWidget* w : {static_cast<QWidget*>(cbBordereau), static_cast<QWidget*>(cbOrdre), static_cast<QWidget*>(cbRecette),
                           static_cast<QWidget*>(lbMontantAReduire)})
            w->setVisible(false);
    }
    cbService->addItem(lue_.codeService);
    cbDomaine->addItem(lue_.codeDomaine);
    cbActivite->addItem(lue_.codeActivite);
    cbCompte->addItem(lue_.numeroCompte);
    edDebiteur->setText(lue_.debiteur.trimmed());
    edMontant->SetValue(lue_.montant);
    edReference->setText(lue_.reference.trimmed());
    edCommentaire->setText(lue_.commentaire.trimmed());
    sePieces->setValue(lue_.nbPieces);
    if (mode_ == 2) {
        for (QWidget* w : std::initializer_list<QWidget*>{edMontant, edReference, edCommentaire, sePieces}) w->setEnabled(false);
        btOK->setVisible(false);
        btAnnuler->setText(q("Fermer"));
    }
    return true;
}

TSaisieReduction TfrmDetailReduction::saisie() const {
    TSaisieReduction s;
    const bool avec = rbAvec->isChecked();
    // In creation the line comes from the combo, or -1 if none is chosen. In a modification it
    // comes from the copy read, because the combo is just a display there.
    s.recetteImputationId = avec ? (mode_ == 0 ? (cbRecette->currentIndex() < 0 ? -1 : cbRecette->currentData().toLongLong())
                                               : lue_.recetteImputationId)
                                 : -1;
    s.montantOffert = offert_;
    s.debiteur = edDebiteur->text();
    s.reference = edReference->text();
    s.commentaire = edCommentaire->text();
    s.nbPieces = sePieces->value();
    s.montant = edMontant->GetValue();
    // Read in creation alone: the items added by charger() carry no data, and idDe() would turn
    // them into id 0, which looks like a real choice.
    if (!avec && mode_ == 0) {
        s.serviceReferenceId = idDe(cbService);
        s.domaineId = idDe(cbDomaine);
        s.activiteId = idDe(cbActivite);
        s.compteReferenceId = idDe(cbCompte);
    }
    return s;
}

// Returns the first message that applies, or an empty text when the entry can be sent. Whether the
// amount fits what is still reducible is not checked here but by the save, on current data.
QString TfrmDetailReduction::ControlerEcran() const {
    const TSaisieReduction s = saisie();
    if (mode_ == 0 && rbAvec->isChecked() && s.recetteImputationId < 0)
        return q("Sélectionnez une recette ou cochez \"Sans recette préalable\"");
    if (s.debiteur.trimmed().isEmpty()) return q("Vous devez préciser le nom du débiteur");
    if (mode_ == 0 && !rbAvec->isChecked()) {
        if (s.serviceReferenceId < 0) return q("Vous devez préciser un service d'imputation");
        if (s.compteReferenceId < 0) return q("Vous devez préciser un compte d'imputation");
    }
    // Zero is refused as well: 0.00 stops here, 0.01 passes.
    if (s.montant <= Currency()) return q("Le montant de l'annulation-réduction de recette doit être strictement positif");
    return {};
}

bool TfrmDetailReduction::ValiderSaisie() {
    // The function given last is called by the save itself when the budget line does not exist
    // yet. It waits for the user, so Enregistrer must call it with no transaction open, a rule its
    // tests check.
    const TResultatReduction r = dm_.Enregistrer(mode_ == 1 ? 1 : 0, saisie(), lue_, [] {
        return MessageDlgQOR(QString::fromUtf8("Ligne non ouverte au budget. Validez-vous ?"), mtConfirmation, mbYesNo, 0) ==
               mrYes;
    });
    if (r.issue == IssueReduction::Sauvee) return true;
    if (!r.message.isEmpty()) MessageDlgQOR(r.message, mtWarning, mbOKOnly, 0);
    // Every attempt met another user's work, or the write was impossible: nothing more can be saved.
    if (r.issue == IssueReduction::Epuisee) btOK->setEnabled(false);
    return false;
}

int TfrmDetailReduction::ShowCreateModal(TdmReductions& dm, int mode, const TReductionListee& lue, QWidget* owner) {
    TfrmDetailReduction d(dm, mode, lue, owner);
    // The loading has already told the user why it stopped, so the dialog is not shown and the
    // result is that of Cancel. In creation lue is not looked at here.
    if (mode != 0 && !d.charger()) return 2;
    return ExecuterDialogue(d);
}

// ---- the list ----

TfrmVisuReductions::TfrmVisuReductions(QWidget* parent) : TfrmModeleVisu(parent) {
    SetHelpContext(413);
    setObjectName(q("frmVisuReductions"));
    TdmMain* dm = dmMain();
    if (!dm) throw EQorError(q("QOR non initialisée"));
    // The restrictions are read once, when the window opens, and stay in force for it and its
    // dialogs until it closes.
    dm_ = std::make_unique<TdmReductions>(*dm, ContexteSession(), restrictionsSession(*dm));
    cbSelection->clear();
    cbSelection->addItems({q("Tout"), q("Un service"), q("Un domaine"), q("Une activité"), q("Un compte")});
    cbTri->clear();
    cbTri->addItems({q("Ordre chronologique"), q("Imputation")});
    cbSelection->setCurrentIndex(0);
    cbTri->setCurrentIndex(0);
    connect(cbSelection, &QComboBox::activated, this, guarded([this](int) {
                remplirValeurs();
                Actualiser();
            }));
    connect(cbSearch, &QComboBox::activated, this, guarded([this](int) { Actualiser(); }));
    connect(cbTri, &QComboBox::activated, this, guarded([this](int) { Actualiser(); }));
    SetVisuOptions(voSelectionner | voTrier);
    if (QMenu* menu = MenuPropre(q("&Annulations-Réductions de recette")))
        AppliquerConseil(menu->menuAction(), q("Saisie des annulations et réductions de recettes"));
    SetColumnToResize(3);
    // The query must be prepared before the grid is attached to it, and the columns can be titled
    // and hidden only once the grid knows them.
    dm_->PreparerListe(0, -1, 0);
    dm_->tqGrilleVisu.SetDisplayHandler(q("MONTANT"), [](const db::Field& f) {
        return f.IsNull() ? QString() : MontantToStr(f.AsCurrency());
    });
    dsGrilleVisu->SetDataset(&dm_->tqGrilleVisu);
    appliquerColonnes();
}

void TfrmVisuReductions::appliquerColonnes() {
    // SRCODE, DCODE, ACODE, COREFNUMERO, MONTANT, DEBITEUR shown; the ids and the rest hidden.
    const char* const titres[] = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, " Service ",
                                  " Domaine ", " Activité ", " Compte ", "Montant", "Débiteur", nullptr, nullptr, nullptr, nullptr};
    // The index is the column's position in the query: 8 to 13 are shown, the others hidden. A
    // column added to or removed from the query shifts the titles, so the array and the bound of
    // 18 must change with it.
    for (int c = 0; c < 18; ++c) {
        if (titres[c]) dsGrilleVisu->SetColumnTitle(c, q(titres[c]));
        DBGrid_VisuListe->setColumnHidden(c, !titres[c]);
    }
}

// The grid's source still points at a query inside dm_, which is destroyed with this object's
// members right after this body. Detaching it first keeps it from reading a query that is gone.
TfrmVisuReductions::~TfrmVisuReductions() { dsGrilleVisu->SetDataset(nullptr); }

void TfrmVisuReductions::remplirValeurs() {
    cbSearch->clear();
    const int selection = cbSelection->currentIndex();
    for (const TLigneCombo& l : dm_->RemplirValeursSelection(selection)) cbSearch->addItem(l.texte, QVariant::fromValue<qlonglong>(l.id));
    cbSearch->setVisible(selection > 0);
    // The first value is selected at once, so the refresh that follows filters on it. Without
    // values the index stays -1, which is passed on as no value.
    if (cbSearch->count() > 0) cbSearch->setCurrentIndex(0);
}

void TfrmVisuReductions::RefreshData() {
    // Noted before the list is read again, because the new reading loses the current row. It is
    // found again by id, as its position may have changed.
    const std::int64_t courant = GetIdCourant();
    const int selection = std::max(0, cbSelection->currentIndex());
    const int valeur = cbSearch->currentIndex() >= 0 ? static_cast<int>(cbSearch->currentData().toLongLong()) : -1;
    RelireListe([&] {
        dm_->PreparerListe(selection, valeur, std::max(0, cbTri->currentIndex()));
        dsGrilleVisu->SetDataset(&dm_->tqGrilleVisu);
        appliquerColonnes();
    });
    if (courant != -1) Positionner(courant);
    // The current row may be another one or none after the reading, so the actions are set again.
    dsGrilleVisuDataChange();
}

TReductionListee TfrmVisuReductions::courante() const {
    const std::int64_t id = GetIdCourant();
    for (const TReductionListee& r : dm_->Liste())
        if (r.id == id) return r;
    // No row selected, or one no longer in the list. detail() recognises the empty value by its
    // negative id and opens nothing.
    return {};
}

void TfrmVisuReductions::detail(int mode) {
    // A window opened for reading can still show a reduction, but neither create nor modify one.
    if (mode != 2 && FormMode() != fmReadWrite) return;
    const TReductionListee r = mode == 0 ? TReductionListee{} : courante();
    if (mode != 0 && r.id < 0) return;
    try {
        if (TfrmDetailReduction::ShowCreateModal(*dm_, mode, r, this) == 1) Actualiser();
    } catch (const std::exception& e) {
        dmMain()->ServerLogClient().AddMsgInfo(
            q("PILVO : Erreur lors de l'affichage de la fiche détail d'une annulation-réduction de recette"),
            q("TfrmVisuReductions.VisuModif"));
        throw;  // the program's handler rolls back whatever the dialog left open
    }
}

void TfrmVisuReductions::Add() { detail(0); }
void TfrmVisuReductions::Modify() { detail(1); }
void TfrmVisuReductions::View() { detail(2); }

void TfrmVisuReductions::Delete() {
    if (FormMode() != fmReadWrite) return;
    const std::int64_t id = GetIdCourant();
    if (id == -1) return;
    if (MessageDlgQOR(q("Etes-vous sûr de vouloir supprimer cette annulation-réduction de recette ?"), mtWarning, mbYesNo, 0) != mrYes)
        return;
    // The list then moves to the next reduction (the previous one after the last).
    const std::int64_t voisin = GetIdSuivant();
    const TResultatReduction r = dm_->Supprimer(id);
    // Refused for instance when the reduction has been put on an order in the meantime. The list
    // is left as it is, with the reduction still selected.
    if (r.issue != IssueReduction::Sauvee) {
        MessageDlgQOR(r.message, mtWarning, mbOKOnly, 0);
        return;
    }
    Actualiser();
    Positionner(voisin);
    dsGrilleVisuDataChange();
}

void TfrmVisuReductions::dsGrilleVisuDataChange() {
    // Without a data module there is no row to ask for, and -1 turns the four actions off.
    const std::int64_t id = dm_ ? GetIdCourant() : -1;
    const bool ecriture = FormMode() == fmReadWrite;
    ActionModifier->setEnabled(ecriture && id != -1);
    ActionSupprimer->setEnabled(ecriture && id != -1);
    // Viewing and printing change nothing, so they need a current row but not the write mode.
    ActionVisualiser->setEnabled(id != -1);
    ActionImprimer->setEnabled(id != -1);
}

void TfrmVisuReductions::Print() {
    const int selection = std::max(0, cbSelection->currentIndex());
    const int ordre = std::max(0, cbTri->currentIndex());
    const int valeur = cbSearch->currentIndex() >= 0 ? static_cast<int>(cbSearch->currentData().toLongLong()) : -1;
    // The print runs its own query with the list's selection and does not reuse the grid's rows.
    // Sorted by imputation it can come in another order than the list, since it follows the
    // service codes.
    dm_->PreparerEdition(selection, valeur, ordre);
    // Another workstation may have carried the last ones into an order since the list was read.
    if (dm_->tqEdition.IsEmpty()) {
        MessageDlgQOR(q("Aucune annulation-réduction de recettes en attente..."), mtWarning, mbOKOnly, 0);
        return;
    }
    auto r = CreerListeReductions(dm_->tqEdition, TEntetePage::Lire(dmMain()->MyConnection(), ContexteSession().etablissementId),
                                  TitreSelectionReductions(selection, cbSearch->currentText(), ordre), NbDecimales);
    report::ui::preview(*r, this);
}

void RegisterReductionWindows() {
    // The action has no window until this has run. Each opening passes on the mode it was given,
    // which then decides whether the window can write.
    TMainForm::RegisterOpener(QStringLiteral("ActionReductionRecette"), [](const ActionDef&, TFormMode mode) {
        TfrmModeleVisu::ShowCreate<TfrmVisuReductions>(
            QString::fromUtf8("Annulations-réductions de recettes - ") + ContexteSession().etablissementId, mode,
            voSelectionner | voTrier);
    });
}

}  // namespace qor::pilvo::reductions
