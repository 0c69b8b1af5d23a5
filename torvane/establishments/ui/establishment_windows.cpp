/*
 * Lists the establishments and lets the user create, modify, view and delete them and their cash
 * offices, leaving the reads and writes to TdmEtablissements. The list window owns that module and
 * lends it to the establishment dialog, which lends it on to the cash-office dialog. The
 * establishment dialog opens a transaction as it is built, and the cash offices changed from it
 * belong to that transaction until OK commits or Cancel or a refusal rolls back. In a creation the
 * row is inserted as soon as a valid code is entered, because cash offices need it, and etab_ is
 * empty until then. After a creation, change or deletion the list is read again and placed on the
 * code kept in codeARetrouver_.
 */
#include "torvane/establishments/ui/establishment_windows.h"

#include <QFormLayout>
#include <QHeaderView>
#include <QLayout>
#include <QVBoxLayout>

#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/ui/child_window_host.h"
#include "framework/ui/entry_limit.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/main_form.h"
#include "framework/ui/session.h"
#include "framework/ui/standard_buttons.h"
#include "torvane/establishments/establishments.h"
#include "framework/ui/dialog_runner.h"

namespace qor::torvane::establishments {

namespace {

void avertir(const QString& t) { MessageDlgQOR(t, mtWarning, mbOKOnly, 0); }
// The refusal's text is UTF-8 in the exception, so it is converted as such to keep its accents.
void miseAJourImpossible(const EDBRemonter& e) {
    avertir(QStringLiteral("Mise à jour impossible\n") + QString::fromUtf8(e.what()));
}

// An edit typed in capitals, limited to `longueur` characters with a word when the limit is met.
QLineEdit* editMajuscules(QWidget* parent, int longueur, const QString& nom) {
    auto* e = new QLineEdit(parent);
    TLimiteSaisie::Poser(e, longueur, nom);
    // textEdited is sent for the user's typing and not for setText, so the correction below does
    // not call this handler again. For the same reason, text set by the program is not put in
    // capitals.
    QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
        if (t == t.toUpper()) return;
        // setText moves the cursor to the end; without restoring it, a letter typed in the middle
        // of a word would throw the user to its end.
        const int pos = e->cursorPosition();
        e->setText(t.toUpper());
        e->setCursorPosition(pos);
    });
    return e;
}

// Builds the row of buttons common to both dialogs and hands back OK and Cancel. OK is left
// unconnected because each dialog checks and writes before it accepts; the caller also has to put
// the returned row in its layout.
QHBoxLayout* boutons(QDialog* d, QPushButton*& ok, QPushButton*& annuler, int aide) {
    auto* r = new QHBoxLayout;
    r->addStretch();
    ok = BoutonGere<TBoutonOK>(d);
    ok->setDefault(true);
    annuler = BoutonGere<TBoutonAnnuler>(d);
    auto* help = new TBoutonAide(d);
    // reject is virtual, so in the establishment dialog this click reaches its own reject(), which
    // rolls back.
    QObject::connect(annuler, &QPushButton::clicked, d, &QDialog::reject);
    QObject::connect(help, &QPushButton::clicked, d, [aide] { ShowHelpContext(aide); });
    r->addWidget(ok);
    r->addWidget(annuler);
    r->addWidget(help);
    return r;
}

}  // namespace

// ---- cash-office dialog ----

TfrmDetailVavuv::TfrmDetailVavuv(TdmEtablissements& dm, Mode mode, const QString& etab, int vavuvId, const QString& nom,
                                 QWidget* parent)
    : QDialog(parent), dm_(dm), mode_(mode), etab_(etab), vavuvId_(vavuvId) {
    setObjectName(QStringLiteral("frmDetailVavuv"));
    setWindowTitle(mode == Creation ? QStringLiteral("Création d'un régisseur") : QStringLiteral("Modification d'un régisseur"));
    gbAttention = new QGroupBox(QStringLiteral("Attention"), this);
    auto* texte = new QLabel(QStringLiteral("Ne pas créer un nouveau régisseur si vous devez réceptionner une mutation de régisseur."),
                             gbAttention);
    texte->setWordWrap(true);
    (new QVBoxLayout(gbAttention))->addWidget(texte);
    // The warning about transfers makes sense only when a keeper already exists; the first one of
    // an establishment is created without it.
    gbAttention->setVisible(mode == Creation && !dm_.PasDeRegisseur(etab));
    edNom = editMajuscules(this, 30, QStringLiteral("Le nom du régisseur"));
    if (mode == Modification) edNom->setText(nom);
    // Cancel needs nothing more here: boutons() has already connected it, and this dialog has no
    // transaction of its own to undo.
    QPushButton* annuler = nullptr;
    auto* rangee = boutons(this, btOk, annuler, 12);
    auto* l = new QVBoxLayout(this);
    l->addWidget(gbAttention);
    auto* f = new QFormLayout;
    f->addRow(QStringLiteral("Nom du régisseur :"), edNom);
    l->addLayout(f);
    l->addLayout(rangee);
    connect(btOk, &QPushButton::clicked, this, guarded([this] { Valider(); }));
}

// Checks the name, then writes it through the module, and closes only on success. Nothing is
// committed here: the write belongs to the transaction of the establishment dialog underneath,
// whose Cancel undoes it too.
void TfrmDetailVavuv::Valider() {
    // A refusal keeps the dialog open with what was typed, the focus on the name.
    const auto refuser = [this](const QString& message) {
        avertir(message);
        edNom->setFocus();
        edNom->selectAll();
    };
    // Trimmed before the checks, so that a name of spaces counts as empty and a trailing space
    // cannot hide a duplicate.
    const QString nom = edNom->text().trimmed();
    if (nom.isEmpty()) return refuser(QStringLiteral("Vous devez saisir le nom du régisseur"));
    // In modification the cash office's own id is left out of the search, so saving an unchanged
    // name is not taken for a duplicate.
    if (dm_.RegMemeNom(mode_ == Creation, etab_, nom, vavuvId_))
        return refuser(QStringLiteral("Ce régisseur existe déjà pour cet établissement"));
    try {
        if (mode_ == Modification)
            dm_.RenommerRegie(vavuvId_, nom);
        else
            dm_.CreerRegie(etab_, nom);
    } catch (const EDBRemonter& e) {
        // The refusal is shown without rolling back, as that would also lose the other pending
        // changes of the establishment.
        miseAJourImpossible(e);
        edNom->setFocus();
        return;
    } catch (const EEnregistrementModifie& e) {
        // This exception has its own complete message, shown without the "Mise à jour impossible"
        // heading.
        return refuser(e.Message());
    }
    accept();
}

// The callers here ignore the result and read the grid again in either case.
int TfrmDetailVavuv::ShowCreateModal(TdmEtablissements& dm, Mode mode, const QString& etab, int vavuvId, const QString& nom,
                                     QWidget* parent) {
    TfrmDetailVavuv d(dm, mode, etab, vavuvId, nom, parent);
    return ExecuterDialogue(d) == QDialog::Accepted ? mrOk : mrCancel;
}

// ---- establishment dialog ----

TfrmDetailEtablissement::TfrmDetailEtablissement(TdmEtablissements& dm, Mode mode, const QString& code, QWidget* parent)
    : QDialog(parent), dm_(dm), mode_(mode) {
    setObjectName(QStringLiteral("frmDetailEtablissement"));
    setWindowTitle(QStringLiteral("Etablissement"));
    edNumero = editMajuscules(this, 8, QStringLiteral("Le numéro"));
    edPatronyme = editMajuscules(this, 30, QStringLiteral("Le patronyme"));
    auto* f = new QFormLayout;
    f->addRow(QStringLiteral("Numéro"), edNumero);
    f->addRow(QStringLiteral("Patronyme"), edPatronyme);
    auto* gbModules = new QGroupBox(QStringLiteral("Modules utilisés par l'établissement"), this);
    cbBudget = new QCheckBox(QStringLiteral("Comptabilité Budgétaire"), gbModules);
    cbGenerale = new QCheckBox(QStringLiteral("Comptabilité Générale "), gbModules);
    cbRegies = new QCheckBox(QStringLiteral("Régies "), gbModules);
    grRegies = new QTableView(gbModules);
    grRegies->setSelectionBehavior(QAbstractItemView::SelectRows);
    grRegies->setSelectionMode(QAbstractItemView::SingleSelection);
    grRegies->verticalHeader()->hide();
    model_ = new DatasetTableModel(grRegies);
    // The grid shows the module's query directly. The query belongs to the module and outlives
    // this dialog, so the destructor has to detach it.
    model_->SetDataset(&dm_.qrGrilleVisuRegies);
    grRegies->setModel(model_);
    auto* lm = new QVBoxLayout(gbModules);
    for (QWidget* w : std::initializer_list<QWidget*>{cbBudget, cbGenerale, cbRegies, grRegies}) lm->addWidget(w);
    ActionAjouterRegie = new QAction(QStringLiteral("&Ajouter"), this);
    ActionAjouterRegie->setShortcut(QKeySequence(Qt::Key_Insert));
    ActionModifierRegie = new QAction(QStringLiteral("&Modifier"), this);
    ActionSupprimerRegie = new QAction(QStringLiteral("&Supprimer"), this);
    ActionSupprimerRegie->setShortcut(QKeySequence(Qt::Key_Delete));
    grRegies->setContextMenuPolicy(Qt::ActionsContextMenu);
    // Adding the actions to the grid fills its context menu and also makes their Insert and Delete
    // shortcuts work, which an action attached to no widget would not have.
    grRegies->addActions({ActionAjouterRegie, ActionModifierRegie, ActionSupprimerRegie});
    auto* rangee = boutons(this, btOk, btAnnuler, 11);
    auto* l = new QVBoxLayout(this);
    l->addLayout(f);
    l->addWidget(gbModules, 1);
    l->addLayout(rangee);
    resize(460, 420);

    // editingFinished comes on Enter and on loss of focus, so the code is handled as soon as the
    // user moves on, before OK.
    connect(edNumero, &QLineEdit::editingFinished, this, guarded([this] { NumeroQuitte(); }));
    // clicked follows the user's clicks only; setChecked in charger() and recommencer() does not
    // set off RegiesClique.
    connect(cbRegies, &QCheckBox::clicked, this, guarded([this] { RegiesClique(); }));
    connect(ActionAjouterRegie, &QAction::triggered, this, guarded([this] { AjouterRegie(); }));
    connect(ActionModifierRegie, &QAction::triggered, this, guarded([this] { ModifierRegie(); }));
    connect(ActionSupprimerRegie, &QAction::triggered, this, guarded([this] { SupprimerRegie(); }));
    connect(grRegies, &QTableView::doubleClicked, this, guarded([this] { ModifierRegie(); }));
    connect(btOk, &QPushButton::clicked, this, guarded([this] { Valider(); }));

    // The list reuses one module for successive dialogs, so the earlier establishment is forgotten
    // before this one is loaded. The edition is opened in viewing mode too, and rolled back on
    // closing. Both come after the widgets are built, since the loading below fills them.
    dm_.OublierEtablissement();
    dm_.OuvrirEdition();
    if (mode == Creation) {
        setWindowTitle(QStringLiteral("Création d'un établissement"));
        edNumero->setText(code);
        // A transfer of origin "EC" freezes the budget box and one of origin "EG" the
        // general-accounts box.
        cbBudget->setEnabled(!dm_.ExisteTransfertCG(code, QStringLiteral("EC")));
        cbGenerale->setEnabled(!dm_.ExisteTransfertCG(code, QStringLiteral("EG")));
        // No cash office can be attached before the establishment's row exists; NumeroQuitte
        // enables the box once it does.
        cbRegies->setEnabled(false);
        rafraichirRegies(0);
        grRegies->setEnabled(false);
        // A code passed by the caller is treated as if the user had typed it and left the field,
        // so its row is inserted at once.
        if (!code.isEmpty()) NumeroQuitte();
    } else {
        // Set before charger(), which loads the establishment named by etab_.
        etab_ = code;
        setWindowTitle(mode == Modification ? QStringLiteral("Modification d'un établissement")
                                            : QStringLiteral("Visualisation d'un établissement "));
        edNumero->setEnabled(false);
        if (mode == Modification) {
            // Besides transfers, accounts in which the establishment has already worked freeze
            // their box, so that the flag cannot be changed after use.
            cbBudget->setEnabled(!dm_.ExisteTransfertCG(code, QStringLiteral("EC")) && !dm_.ATravailleEnBudgetaire(code));
            cbGenerale->setEnabled(!dm_.ExisteTransfertCG(code, QStringLiteral("EG")) && !dm_.ATravailleEnGenerale(code));
        }
        charger();
        // Done after charger(), which would otherwise enable the grid again for an establishment
        // with cash offices.
        if (mode == Visualisation) {
            btOk->hide();
            btAnnuler->setText(QStringLiteral("Fermer"));
            for (QWidget* w : std::initializer_list<QWidget*>{edPatronyme, cbBudget, cbGenerale, cbRegies, grRegies})
                w->setEnabled(false);
        }
    }
}

TfrmDetailEtablissement::~TfrmDetailEtablissement() {
    // The model is destroyed later, with the widgets; it must not keep a query that the module may
    // open again for another dialog.
    model_->SetDataset(nullptr);
    try {
        // Also reached after OK or Cancel, when the transaction is already over, so AnnulerEdition
        // has to accept having nothing open. An exception leaving a destructor would end the
        // program, hence the catch of everything.
        dm_.AnnulerEdition();
    } catch (...) {
        // Nothing more to undo.
    }
}

// Uses ChargerEtablissement rather than LireEtablissement because the save needs the module to
// remember the state it read.
void TfrmDetailEtablissement::charger() {
    const TEtablissement e = dm_.ChargerEtablissement(etab_);
    edNumero->setText(e.code);
    edPatronyme->setText(e.patronyme);
    cbBudget->setChecked(e.comptaBud);
    cbGenerale->setChecked(e.comptaGene);
    // Kept so that Valider can tell the module whether the flag changed, not just its value.
    generaleChargee_ = e.comptaGene;
    cbRegies->setChecked(e.regies);
    rafraichirRegies(0);
    grRegies->setEnabled(cbRegies->isChecked() && cbRegies->isEnabled());
}

// Returns 0 when there is no usable row, which the callers treat as "no cash office". The query is
// checked as well as the index, because it may be closed or hold fewer rows than the view last
// showed.
int TfrmDetailEtablissement::regieCourante() const {
    const QModelIndex i = grRegies->currentIndex();
    auto& q = dm_.qrGrilleVisuRegies;
    if (!i.isValid() || !q.Active() || i.row() >= q.RecordCount()) return 0;
    return q.CellText(i.row(), 0).toInt();
}

// Reads the cash offices again and selects the one whose id is `garder`, or else the first. With
// ids 4, 9 and 12, keeping 9 selects row 1, while 0 or a deleted id selects row 0. An empty list
// selects nothing and disables changing and deleting.
void TfrmDetailEtablissement::rafraichirRegies(int garder) {
    dm_.OuvrirGrilleRegies(etab_);
    // The model must take in the reopened query before the column settings below are applied.
    model_->Reset();
    grRegies->setColumnHidden(0, true);
    model_->SetColumnTitle(1, QStringLiteral("Nom des régisseurs"));
    grRegies->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    auto& q = dm_.qrGrilleVisuRegies;
    int ligne = q.RecordCount() > 0 ? 0 : -1;
    for (int r = 0; r < q.RecordCount(); ++r)
        if (q.CellText(r, 0).toInt() == garder) ligne = r;
    // Column 0, the id, is hidden, so the selection is put on the name.
    if (ligne >= 0) grRegies->setCurrentIndex(model_->index(ligne, 1));
    ActionAjouterRegie->setEnabled(mode_ != Visualisation);
    ActionModifierRegie->setEnabled(mode_ != Visualisation && ligne >= 0);
    ActionSupprimerRegie->setEnabled(mode_ != Visualisation && ligne >= 0);
}

// Handles the code once it is typed. An incorrect one is cleared, and a valid one in a creation
// inserts the establishment's row. An empty field is not reported here, so the user can leave it
// or cancel; controler() asks for it on OK.
void TfrmDetailEtablissement::NumeroQuitte() {
    const QString code = edNumero->text().trimmed();
    if (!code.isEmpty() && !NumeroValide(code)) {
        avertir(QStringLiteral("Le numéro %s est incorrect.").replace(QStringLiteral("%s"), code));
        edNumero->clear();
        edNumero->setFocus();
    } else if (!code.isEmpty() && etab_.isEmpty() && mode_ == Creation) {
        try {
            // Inserted in the open transaction, so Cancel removes it again. A code already in use
            // is refused here, before the rest is filled in.
            dm_.AjoutNumEtab(code);
            // Filled only after the insertion succeeded, and before the field is disabled: losing
            // the focus can send editingFinished again, and a non-empty etab_ prevents a second
            // insertion.
            etab_ = code;
            edNumero->setEnabled(false);
            cbRegies->setEnabled(true);
            grRegies->setEnabled(false);
            rafraichirRegies(0);
        } catch (const EDBRemonter& e) {
            miseAJourImpossible(e);
            edNumero->clear();
            edNumero->setFocus();
        } catch (...) {
            // The field is emptied before the error goes on, so the form never shows a code that
            // has no row.
            edNumero->clear();
            throw;
        }
    }
    // Reached with an empty field after a refused code as well. The box is disabled first, so the
    // grid that depends on it is disabled too.
    if (edNumero->text().trimmed().isEmpty()) {
        cbRegies->setEnabled(false);
        grRegies->setEnabled(cbRegies->isChecked() && cbRegies->isEnabled());
    }
}

void TfrmDetailEtablissement::RegiesClique() {
    if (etab_.isEmpty()) {
        avertir(QStringLiteral("Vous devez préciser un numéro d'établissement."));
        edNumero->setFocus();
    }
    // Unticking only closes the grid and deletes no cash office; controler() then refuses the save
    // until the keepers have been removed.
    grRegies->setEnabled(cbRegies->isChecked() && !etab_.isEmpty());
}

void TfrmDetailEtablissement::AjouterRegie() {
    // The add action stays enabled without a code, so the case is caught here.
    if (etab_.isEmpty() || mode_ == Visualisation) return;
    // The question is asked only when a keeper already exists, and its default answer is No, so
    // pressing Enter does not create one by mistake.
    if (!dm_.PasDeRegisseur(etab_) &&
        MessageDlgQOR(QStringLiteral("Vous ne devez pas créer de nouveau régisseur dans le cas d'une mutation de régie, vous "
                                     "devez réceptionner l'habilitation dans la régie existante.\nVoulez-vous vraiment "
                                     "créer un nouveau régisseur ?"),
                      mtWarning, {mbYes, mbNo}, 0, mbNo) != mrYes)
        return;
    TfrmDetailVavuv::ShowCreateModal(dm_, TfrmDetailVavuv::Creation, etab_, 0, QString(), this);
    // The current id is read before the grid is reloaded, so the selection stays on the row it was
    // on, not on the new cash office.
    rafraichirRegies(regieCourante());
}

void TfrmDetailEtablissement::ModifierRegie() {
    const int id = regieCourante();
    if (id == 0 || mode_ == Visualisation) return;
    // Read again at the moment of the action, because the grid does not show whether a cash office
    // has worked.
    if (!dm_.VavuvSansHabilitation(id)) {
        avertir(QStringLiteral("Cette régie a déjà travaillé, la modification est impossible."));
        return;
    }
    const QString nom = dm_.qrGrilleVisuRegies.CellText(grRegies->currentIndex().row(), 1).trimmed();
    TfrmDetailVavuv::ShowCreateModal(dm_, TfrmDetailVavuv::Modification, etab_, id, nom, this);
    rafraichirRegies(id);
}

void TfrmDetailEtablissement::SupprimerRegie() {
    const int id = regieCourante();
    if (id == 0 || mode_ == Visualisation) return;
    if (!dm_.VavuvSansHabilitation(id)) {
        avertir(QStringLiteral("Cette régie a déjà travaillé, la suppression est impossible."));
        return;
    }
    if (MessageDlgQOR(QStringLiteral("Etes-vous sûr de vouloir supprimer cette régie ?"), mtWarning, {mbYes, mbNo}, 0) != mrYes)
        return;
    // The deletion belongs to the dialog's transaction: Cancel brings the cash office back.
    dm_.SupprimerRegie(id);
    rafraichirRegies(0);
}

// Checks the form before any write, shows the first problem found and returns false. The last two
// tests keep the "Régies" box and the cash offices in agreement: ticked requires at least one
// keeper, unticked requires none. For example, with just the budget box ticked and one keeper
// left, the save is refused.
bool TfrmDetailEtablissement::controler() {
    const QString code = edNumero->text().trimmed();
    if (code.isEmpty()) {
        avertir(QStringLiteral("Vous devez préciser un numéro d'établissement."));
        edNumero->setFocus();
        return false;
    }
    if (!NumeroValide(code)) {
        avertir(QStringLiteral("Le numéro %s est incorrect.").replace(QStringLiteral("%s"), code));
        edNumero->setFocus();
        return false;
    }
    if (!cbBudget->isChecked() && !cbGenerale->isChecked() && !cbRegies->isChecked()) {
        avertir(QStringLiteral("Vous devez cocher au moins une des cases \"Compta. Budgétaire\", \"Compta. Générale\" ou \"Regies\"."));
        return false;
    }
    // An agency must have general accounts. When the box is frozen the test is skipped, since the
    // user could not tick it. AgenceComptable is empty when there is none, so etab_ is tested
    // first to keep two empty codes from matching.
    if (!etab_.isEmpty() && dm_.AgenceComptable() == etab_ && !cbGenerale->isChecked() && cbGenerale->isEnabled()) {
        avertir(QStringLiteral("L'établissement est l'agence comptable, vous devez cocher la case \"Compta. Générale\"."));
        return false;
    }
    if (cbRegies->isChecked() && (etab_.isEmpty() || dm_.PasDeRegisseur(etab_))) {
        avertir(QStringLiteral("L'établissement n'a pas de régisseur, vous devez décocher la case \"Régies\"."));
        return false;
    }
    if (!cbRegies->isChecked() && !etab_.isEmpty() && !dm_.PasDeRegisseur(etab_)) {
        avertir(QStringLiteral("L'établissement ne gère pas de régie, vous devez supprimer les régisseurs."));
        return false;
    }
    return true;
}

// After a refused save: a new transaction; the row of a creation went with the old one, so its code
// is asked again.
void TfrmDetailEtablissement::recommencer() {
    // Opened first because the code's next entry, like any further cash-office change, writes at
    // once and needs a transaction.
    dm_.OuvrirEdition();
    if (mode_ == Creation) {
        // While etab_ holds a code, NumeroQuitte inserts nothing; emptying it lets the next code
        // create its row again.
        etab_.clear();
        edNumero->setEnabled(true);
        edNumero->clear();
        cbRegies->setChecked(false);
        cbRegies->setEnabled(false);
        rafraichirRegies(0);
        grRegies->setEnabled(false);
        edNumero->setFocus();
    } else {
        // The rollback also took back the cash offices changed in this dialog, so the grid is read
        // again; if the selected one no longer exists, the first row is selected.
        rafraichirRegies(regieCourante());
    }
}

// Checks, writes and commits. A failure on the way rolls back, and recommencer() then opens a new
// transaction so that the dialog stays usable.
void TfrmDetailEtablissement::Valider() {
    if (!controler()) return;
    try {
        // The module is told whether the general-accounts flag differs from the one loaded: loaded
        // off and now ticked counts as a change, and ticked both times does not, which keeps the
        // existing letter.
        if (mode_ == Creation)
            dm_.AjouterEtablissement(etab_, edPatronyme->text(), cbBudget->isChecked(), cbGenerale->isChecked());
        else
            dm_.ModifierEtablissement(etab_, edPatronyme->text(), cbGenerale->isChecked() != generaleChargee_,
                                      cbGenerale->isChecked(), cbBudget->isChecked());
        // Inside the try, so that a commit that fails is handled like a refused write.
        dm_.ValiderEdition();
    } catch (const EDBRemonter& e) {
        // Rolled back before the message appears: the rows would otherwise stay locked for other
        // workstations while the user reads it.
        dm_.AnnulerEdition();
        miseAJourImpossible(e);
        recommencer();
        return;
    } catch (const EEnregistrementModifie& e) {
        // Another workstation changed the establishment since it was loaded: what was typed stays;
        // the dialog is to be closed and opened again.
        dm_.AnnulerEdition();
        avertir(e.Message());
        recommencer();
        return;
    } catch (...) {
        // Other errors leave the dialog ready for another try too, and are then passed on to be
        // reported by the caller.
        dm_.AnnulerEdition();
        recommencer();
        throw;
    }
    accept();
}

// Cancel, Escape and the window's close button all come here. A rollback that fails is reported
// but does not keep the dialog open.
void TfrmDetailEtablissement::reject() {
    try {
        dm_.AnnulerEdition();
    } catch (...) {
        HandleApplicationError(std::current_exception());
    }
    QDialog::reject();
}

int TfrmDetailEtablissement::ShowCreateModal(TdmEtablissements& dm, Mode mode, QString& code, QWidget* parent) {
    TfrmDetailEtablissement d(dm, mode, code, parent);
    const int r = ExecuterDialogue(d) == QDialog::Accepted ? mrOk : mrCancel;
    // Handed back so that the list can go to an establishment just created. The dialog is
    // destroyed on return, so its rollback is over before the caller reads the list again.
    code = d.Etablissement();
    return r;
}

// ---- list ----

TfrmVisuEtablissements::TfrmVisuEtablissements(QWidget* parent) : TfrmModeleVisu(parent) {
    setObjectName(QStringLiteral("frmVisuEtablissements"));
    setWindowTitle(QStringLiteral("Gestion des établissements"));
    SetHelpContext(10);
    MenuBar = findChild<QMenuBar*>(QStringLiteral("MainMenu"), Qt::FindDirectChildrenOnly);
    ActionAjouter->setText(QStringLiteral("&Ajouter..."));
    ActionModifier->setText(QStringLiteral("&Modifier..."));
    ActionSupprimer->setText(QStringLiteral("&Supprimer"));
    ActionVisualiser->setText(QStringLiteral("Visualiser..."));
    ActionActualiser->setText(QStringLiteral("A&ctualiser"));
    MenuPropre(QStringLiteral("Etablissement"), {ActionAjouter, ActionModifier, ActionSupprimer, ActionSeparateur1,
                                                 ActionVisualiser, ActionSeparateur2, ActionActualiser});
    DBGrid_VisuListe->setContextMenuPolicy(Qt::ActionsContextMenu);
    DBGrid_VisuListe->addActions({ActionAjouter, ActionModifier, ActionSupprimer, ActionSeparateur1, ActionVisualiser,
                                  ActionSeparateur2, ActionActualiser});
    ActionImprimer->setVisible(false);
    ActionSeparateur3->setVisible(false);
    // The module has to exist before RefreshData uses it. If its creation fails the error is
    // logged and passed on, so no window is left without its data.
    try {
        dm_ = std::make_unique<TdmEtablissements>(*dmMain(), ContexteSession());
        dsGrilleVisu->SetDataset(&dm_->qrGrilleVisu);
    } catch (const std::exception&) {
        LogWindowError(QStringLiteral("TORVANE : Erreur à la création du DataModule associé à VisuEtablissements"),
                       QStringLiteral("TfrmVisuEtablissements.FormCreate"));
        throw;
    }
    SetColumnToResize(1);
    RefreshData();
}

// The model belongs to the base window and lives longer than dm_, so it is detached from the query
// before dm_ goes.
TfrmVisuEtablissements::~TfrmVisuEtablissements() { dsGrilleVisu->SetDataset(nullptr); }

QString TfrmVisuEtablissements::EtablissementCourant() const {
    const QModelIndex i = DBGrid_VisuListe->currentIndex();
    auto& q = dm_->qrGrilleVisu;
    if (!i.isValid() || !q.Active() || i.row() >= q.RecordCount()) return {};
    return q.CellText(i.row(), 0).trimmed();
}

// Selects the row of `code`, or the first one if it is not found, as after a cancelled creation.
// Nothing is selected in an empty list.
void TfrmVisuEtablissements::positionner(const QString& code) {
    auto& q = dm_->qrGrilleVisu;
    int ligne = q.RecordCount() > 0 ? 0 : -1;
    for (int r = 0; r < q.RecordCount(); ++r)
        if (q.CellText(r, 0).trimmed() == code) ligne = r;
    if (ligne >= 0) {
        // Record numbers start at 1 and grid rows at 0: grid row 3 is record 4. Both are moved so
        // that the query and the grid stay on the same establishment.
        q.SetRecNo(ligne + 1);
        DBGrid_VisuListe->setCurrentIndex(dsGrilleVisu->index(ligne, 1));
    }
}

void TfrmVisuEtablissements::RefreshData() {
    TfrmModeleVisu::RefreshData();
    // Read before the query is reopened, which loses the current row. A code left by an action
    // comes before the selected one.
    const QString code = codeARetrouver_.isEmpty() ? EtablissementCourant() : codeARetrouver_;
    dm_->OuvrirGrille();
    dsGrilleVisu->Reset();
    // The titles follow the order of the query's columns, including the third, which is hidden
    // just below.
    const QStringList titres{QStringLiteral("Numéro       "), QStringLiteral("Patronyme"), QStringLiteral("Budget."),
                             QStringLiteral("C. Budgétaire"), QStringLiteral("C. Générale"), QStringLiteral("Régies")};
    for (int c = 0; c < titres.size(); ++c) dsGrilleVisu->SetColumnTitle(c, titres[c]);
    DBGrid_VisuListe->setColumnHidden(2, true);
    positionner(code);
    RedimensionnerColonne();
    dsGrilleVisuDataChange();
}

void TfrmVisuEtablissements::dsGrilleVisuDataChange() {
    // EtablissementCourant() uses dm_, which is null until the constructor has created it.
    if (!dm_) return;
    // The list prints nothing.
    ActionImprimer->setVisible(false);
    ActionSeparateur3->setVisible(false);
    const bool ligne = !EtablissementCourant().isEmpty();
    // Modifying is closed in read-only mode, deleting needs full read-write mode, and viewing
    // needs only a selected row.
    ActionModifier->setEnabled(ligne && FormMode() != fmReadOnly);
    ActionSupprimer->setEnabled(ligne && FormMode() == fmReadWrite);
    ActionVisualiser->setEnabled(ligne);
}

void TfrmVisuEtablissements::Add() {
    if (!dm_->ExisteConstantes()) {
        avertir(QStringLiteral("Vous devez renseigner les paramètres de l'application avant de créer des établissements."));
        return;
    }
    codeARetrouver_.clear();
    QString code;
    TfrmDetailEtablissement::ShowCreateModal(*dm_, TfrmDetailEtablissement::Creation, code, this);
    // Taken even when the dialog was cancelled: the code is then not in the list and the first row
    // is selected. If no code was entered it is empty, and the current row is kept.
    codeARetrouver_ = code;
    RefreshData();
}

void TfrmVisuEtablissements::Modify() {
    QString code = EtablissementCourant();
    if (code.isEmpty()) return;
    codeARetrouver_.clear();
    TfrmDetailEtablissement::ShowCreateModal(*dm_, TfrmDetailEtablissement::Modification, code, this);
    codeARetrouver_ = code;
    RefreshData();
}

void TfrmVisuEtablissements::View() {
    QString code = EtablissementCourant();
    if (code.isEmpty()) return;
    // Nothing can have changed, so the list is not read again.
    TfrmDetailEtablissement::ShowCreateModal(*dm_, TfrmDetailEtablissement::Visualisation, code, this);
}

void TfrmVisuEtablissements::Delete() {
    const QString code = EtablissementCourant();
    if (code.isEmpty()) return;
    if (MessageDlgQOR(QStringLiteral("Etes-vous sûr de vouloir supprimer cet établissement ?"), mtWarning, {mbYes, mbNo}, 0) !=
        mrYes)
        return;
    // The row to come back to: the following one, or the one before the last.
    const int ligne = DBGrid_VisuListe->currentIndex().row();
    auto& q = dm_->qrGrilleVisu;
    // Worked out before the deletion, while the rows are still there. With five rows, deleting row
    // 2 goes to row 3 and deleting row 4, the last, goes to row 3; a single row gives -1 and no
    // neighbour.
    const int suivante = ligne + 1 < q.RecordCount() ? ligne + 1 : ligne - 1;
    const QString voisin = suivante >= 0 ? q.CellText(suivante, 0).trimmed() : QString();
    try {
        QString refus;
        // A refusal text makes the work return false, so nothing is committed. It is shown only
        // afterwards, so that no transaction is open while the user reads it.
        dm_->EnTransaction([&] {
            refus = dm_->SupprimerEtablissement(code);
            return refus.isEmpty();
        });
        if (!refus.isEmpty()) MessageDlgQOR(refus, mtCustom, mbOKOnly, 0);
    } catch (const EDBRemonter& e) {
        miseAJourImpossible(e);
    } catch (...) {
        // Reported here rather than passed on, so that the list is still read again below.
        HandleApplicationError(std::current_exception());
    }
    codeARetrouver_ = voisin;
    RefreshData();
    // Emptied so that later refreshes stay on the row the user has selected.
    codeARetrouver_.clear();
}

// Ties the menu action to the list window. The mode handed to the opener is not used: the window
// is opened in read-write mode.
void RegisterEstablishmentWindows() {
    TMainForm::RegisterOpener(QStringLiteral("ActionGestionEtablissement"), [](const ActionDef& action, TFormMode) {
        TfrmModeleVisu::ShowCreate<TfrmVisuEtablissements>(action.windowCaption, fmReadWrite, 0);
    });
}

}  // namespace qor::torvane::establishments
