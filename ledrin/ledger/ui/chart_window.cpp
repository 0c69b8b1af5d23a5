/*
 * Shows the chart of accounts in a grid and runs its commands, in one of two modes: a free chart,
 * whose accounts are added, modified, deleted and finally validated, and a validated chart, whose
 * accounts are subdivided and assigned. The flag valide_ holds the mode and decides menus,
 * columns, filters and printing. The window owns one data module, dm_, and the dialogs work on
 * that module's current row, so the row must be right before a dialog opens. After a saved change
 * control comes back to Rafraichir, which reopens the grid and puts the row back. Database
 * refusals are turned into warnings close to the command that met them.
 */
#include "ledrin/ledger/ui/chart_window.h"

#include <QMenu>

#include <QCloseEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QVBoxLayout>
#include <algorithm>

#include "framework/main_data_module.h"
#include "framework/ui/child_window_host.h"
#include "framework/message_dialog.h"
#include "ledrin/ledger/chart_helpers.h"
#include "ledrin/ledger/chart_of_accounts.h"
#include "ledrin/ledger/chart_report.h"
#include "ledrin/ledger/ui/chart_dialogs.h"
#include "ledrin/ledger/ui/entry_list_window.h"
#include "platform/report/ui/preview_dialog.h"
#include "framework/ui/session.h"
#include "framework/ui/standard_buttons.h"

namespace qor::ledrin::ledger {

namespace {

const QString kNonValidee = QStringLiteral("Nomenclature non validée");
const QString kValidee = QStringLiteral("Nomenclature validée");
// Shown by commands that have nothing typed to lose. The next text is for a dialog still open on
// an entry, so it also asks the user to cancel that entry.
const QString kModifieAutre = QStringLiteral(
    "Les informations que vous manipulez ont été modifiées par un autre utilisateur et ne peuvent pas être "
    "sauvegardées. Pensez à rafraîchir votre affichage.");
const QString kModifieAutreSaisie = QStringLiteral(
    "Les informations que vous manipulez ont été modifiées par un autre utilisateur et ne peuvent pas être "
    "sauvegardées. Veuillez annuler votre saisie et rafraîchir votre affichage.");
const QString kValideesAutre = QStringLiteral(
    "Les nomenclatures ont été validées par un autre utilisateur. Pensez à rafraîchir votre affichage.");

void avertir(const QString& texte) {
    MessageDlgQOR(texte, mtWarning, mbOKOnly, 0);
}

// The help page of the two account dialogs.
constexpr int kAideCompte = 113;

// Does nothing when there is no main data module, so the catch blocks can call it without a test
// of their own.
void journal(const QString& texte, const QString& tag) {
    if (TdmMain* dm = dmMain()) dm->Log('I', texte, tag);
}

// A disabled field cannot be scrolled through: it is made wide enough to show its whole text (2
// pixels either side of the text and the caret's, as the field draws them, and a little to spare),
// never narrower than it would be.
void montrerEnEntier(QLineEdit* e) {
    // The text is measured as it stands, so the field must be filled before the call. With no
    // margins, a text 200 pixels wide asks for 200 + 4 + 1 + 2 = 207 pixels.
    QStyleOptionFrame option;
    option.initFrom(e);
    option.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, e) : 0;
    const QMargins marges = e->textMargins();
    const int texte =
        e->fontMetrics().horizontalAdvance(e->text()) + 2 * 2 + 1 + 2 + marges.left() + marges.right();
    // The style adds its own frame around those contents, so the width follows the style in use
    // rather than a fixed allowance.
    const QSize taille =
        e->style()->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(texte, e->sizeHint().height()), e);
    e->setMinimumWidth(std::max(taille.width(), e->sizeHint().width()));
}

// The hint holds two texts split at the bar: "Valider|Valider la saisie des comptes" gives the
// tool tip "Valider" and the rest as status text. Without a bar the status text is empty, since
// value() returns a default for a part that isn't there.
QAction* action(QObject* parent, const QString& caption, const QString& hint, const QString& categorie) {
    auto* a = new QAction(caption, parent);
    const QStringList parties = hint.split(QLatin1Char('|'));
    a->setToolTip(parties.value(0));
    a->setStatusTip(parties.value(1));
    a->setProperty("Category", categorie);
    return a;
}

}  // namespace

TfrmVisuPlanComptable::TfrmVisuPlanComptable(QWidget* parent) : TfrmModeleVisu(parent) {
    setObjectName(QStringLiteral("frmVisuPlanComptable"));
    SetHelpContext(110);
    ActionValider = action(this, QStringLiteral("&Valider"),
                           QStringLiteral("Valider|Valider la saisie des comptes"), kNonValidee);
    ActionSubdiviser = action(this, QStringLiteral("&Subdiviser..."),
                              QStringLiteral("Subdiviser|Subdiviser un compte"), kValidee);
    ActionAffecter =
        action(this, QStringLiteral("&Affecter..."), QStringLiteral("Affecter|Affecter un compte"), kValidee);
    ActionVisualiserCompteValide = action(this, QStringLiteral("Visualiser..."),
                                          QStringLiteral("Visualiser|Afficher un compte"), kValidee);
    separateurValider_ = new QAction(this);
    separateurValider_->setSeparator(true);
    for (QAction* a : {ActionAjouter, ActionModifier, ActionSupprimer, ActionVisualiser})
        a->setProperty("Category", kNonValidee);
    ActionAjouter->setStatusTip(QStringLiteral("Ajouter un compte"));
    ActionModifier->setStatusTip(QStringLiteral("Modifier un compte"));
    ActionSupprimer->setStatusTip(QStringLiteral("Supprimer un compte"));
    ActionVisualiser->setStatusTip(QStringLiteral("Afficher un compte"));
    connect(ActionValider, &QAction::triggered, this, guarded([this] { ActionValiderExecute(); }));
    connect(ActionSubdiviser, &QAction::triggered, this, guarded([this] {
                if (ActionSubdiviser->isEnabled()) ActionSubdiviserExecute();
            }));
    connect(ActionAffecter, &QAction::triggered, this, guarded([this] {
                if (ActionAffecter->isEnabled()) ActionAffecterExecute();
            }));
    connect(ActionVisualiserCompteValide, &QAction::triggered, this, guarded([this] {
                if (ActionVisualiserCompteValide->isEnabled()) ActionVisualiserCompteValideExecute();
            }));
    for (QAction* a : {ActionSubdiviser, ActionAffecter, ActionVisualiserCompteValide, ActionValider})
        AddUserToolAction(a);

    // The mode must be known before the filters are filled, because "Un type" is offered for a
    // validated chart alone. The data module doesn't exist yet, so the enabling of actions that
    // ends this call returns at once.
    AppliquerModeNomenclature();
    try {
        dm_ = std::make_unique<TdmPlanComptable>(*dmMain(), ContexteSession());
        dsGrilleVisu->SetDataset(&dm_->tqGrilleVisu());
    } catch (const std::exception& e) {
        if (TdmMain* dm = dmMain())
            dm->Log('E',
                    QStringLiteral("PILVO : Erreur à la création du DataModule associé à VisuPlanComptable"),
                    QStringLiteral("TfrmVisuPlanComptable.Create"));
        (void)e;
    }
    remplissage_ = true;
    cbSelection->clear();
    cbSelection->addItems({QStringLiteral("Tout"), QStringLiteral("Une classe")});
    if (valide_) cbSelection->addItem(QStringLiteral("Un type"));
    cbSelection->setCurrentIndex(0);
    cbSearch->setEditable(false);
    cbSearch->clear();
    remplissage_ = false;
    // Same limit as the number field of TfrmDetailCompte, so a whole account number can be typed
    // here.
    edAtteindre->setMaxLength(10);
    // The second list depends on the first, so it is refilled before the grid is read. Its own
    // signal is held back meanwhile, which leaves one refresh for one choice.
    connect(cbSelection, &QComboBox::currentIndexChanged, this, guarded([this] {
                if (remplissage_) return;
                remplirSecondeSelection();
                Rafraichir(-1);
            }));
    connect(cbSearch, &QComboBox::currentIndexChanged, this, guarded([this] {
                if (!remplissage_) Rafraichir(-1);
            }));
    // Searches at each keystroke. Atteindre moves the dataset alone, so the grid has to be brought
    // to the same row afterwards. Clearing the field leaves the current row where it is.
    connect(edAtteindre, &QLineEdit::textChanged, this, guarded([this](const QString& t) {
                if (!dm_ || t.isEmpty()) return;
                dm_->Atteindre(t);
                syncGridToDataset();
            }));
    connect(DBGrid_VisuListe, &QTableView::doubleClicked, this, guarded([this] {
                if (valide_ && dm_ && dm_->CompteCourantSubdivisable()) ActionSubdiviserExecute();
            }));
    if (dm_) Rafraichir(-1);
}

TfrmVisuPlanComptable::~TfrmVisuPlanComptable() {
    // The body of a destructor runs before the members are destroyed, so the data source lets go
    // of the query while dm_ still holds it. Without this it would keep a pointer to a dead
    // dataset.
    dsGrilleVisu->SetDataset(nullptr);
}

void TfrmVisuPlanComptable::remplirSecondeSelection() {
    // clear() and addItems() each change the current index and so emit currentIndexChanged. With
    // the flag down, each would reopen the grid, the first time with an empty filter.
    remplissage_ = true;
    cbSearch->clear();
    if (dm_) cbSearch->addItems(dm_->ValeursSelection(cbSelection->currentIndex()));
    if (cbSearch->count() > 0) cbSearch->setCurrentIndex(0);
    remplissage_ = false;
}

// Reads the lock and sets up the whole window for it. It runs in the constructor and again from
// Rafraichir when a free chart turns out to have been validated, so it must also undo what the
// free mode had put in place. With no main data module the chart counts as free.
void TfrmVisuPlanComptable::AppliquerModeNomenclature() {
    valide_ = dmMain() && IsNomenclatureVerrouillee(*dmMain());
    // Switches off only. In the free mode these actions get their state from
    // dsGrilleVisuDataChange, which knows the access mode and whether there are rows.
    for (QAction* a : {ActionAjouter, ActionModifier, ActionSupprimer, ActionVisualiser, ActionValider})
        if (valide_) a->setEnabled(false);
    for (QAction* a : {ActionSubdiviser, ActionAffecter, ActionVisualiserCompteValide}) {
        a->setVisible(valide_);
        if (!valide_) a->setEnabled(false);
    }
    ActionValider->setVisible(!valide_);
    // A validated chart is subdivided and assigned, never edited again: the free chart's commands go
    // for good, whatever access mode follows.
    if (valide_) RetirerActions({ActionAjouter, ActionModifier, ActionSupprimer, ActionVisualiser});
    // The pop-up menu of the mode.
    for (QAction* a : DBGrid_VisuListe->actions()) DBGrid_VisuListe->removeAction(a);
    if (valide_) {
        // Three separate objects are needed: a widget holds a given action once, and adding it
        // again would only move it.
        auto* s1 = new QAction(this);
        auto* s2 = new QAction(this);
        auto* s3 = new QAction(this);
        for (QAction* s : {s1, s2, s3}) s->setSeparator(true);
        DBGrid_VisuListe->addActions({ActionSubdiviser, ActionAffecter, s1, ActionVisualiserCompteValide, s2,
                                      ActionImprimer, s3, ActionActualiser});
        // Several rows can be selected because ActionAffecterExecute gives one liaison account to
        // all of them. The free chart's commands work on one account, hence the single selection
        // there.
        DBGrid_VisuListe->setSelectionMode(QAbstractItemView::ExtendedSelection);
        // The column that takes the free width differs between the modes, 4 here and 2 for the
        // free chart. Rafraichir leaves it out when it fits the others to their contents.
        SetColumnToResize(4);
    } else {
        DBGrid_VisuListe->addActions({ActionAjouter, ActionModifier, ActionSupprimer, ActionSeparateur1,
                                      ActionVisualiser, ActionSeparateur2, ActionImprimer, ActionSeparateur3,
                                      ActionActualiser, separateurValider_, ActionValider});
        DBGrid_VisuListe->setSelectionMode(QAbstractItemView::SingleSelection);
        SetColumnToResize(2);
    }
    // The template's menu, titled for the chart, offers what the pop-up of the mode offers.
    MenuPropre(QStringLiteral("&Plan comptable"), DBGrid_VisuListe->actions());
    // Comes last: the enabled states depend on valide_ and on the actions set up above.
    dsGrilleVisuDataChange();
}

// Takes the add command off the tool bar only; the free chart's menus keep it.
QList<QAction*> TfrmVisuPlanComptable::ToolBarActions() const {
    QList<QAction*> actions = TfrmModeleVisu::ToolBarActions();
    actions.removeAll(ActionAjouter);
    return actions;
}

// Reopens the grid with the current filters and goes back to the account `id`. The value -1 means
// the account that is current now.
void TfrmVisuPlanComptable::Rafraichir(std::int64_t id) {
    if (!dm_) return;
    // Has to be read before the grid is reopened, while the old row is still current.
    if (id == -1) id = dm_->GetIdReferenceCourant();
    // Comes before the lock test and the reading of the grid, so that both work on the renewed
    // view of the database.
    dmMain()->RafraichirInstantane();
    // Another user may have validated the chart while this window showed it as free. The mode is
    // switched before PreparerGrille, which takes valide_, so the grid and the commands agree.
    if (!valide_ && IsNomenclatureVerrouillee(*dmMain())) {
        MessageDlgQOR(QStringLiteral("Les nomenclatures ont été validées."), mtInformation, mbOKOnly, 0);
        AppliquerModeNomenclature();
    }
    dm_->PreparerGrille(cbSelection->currentIndex(), cbSearch->currentText().trimmed(), valide_);
    dm_->OuvrirGrille();
    dsGrilleVisu->Reset();
    // Titles and hidden columns go by position: entry i of the list describes column i of the
    // grid. They are set again at each refresh because the list can differ with the mode.
    const auto colonnes = dm_->ColonnesGrille();
    for (int i = 0; i < static_cast<int>(colonnes.size()); ++i) {
        dsGrilleVisu->SetColumnTitle(i, colonnes[i].titre);
        DBGrid_VisuListe->setColumnHidden(i, !colonnes[i].visible);
    }
    dm_->Positionner(id);
    syncGridToDataset();
    // Every column but the one that takes the free width shows its whole title and values.
    for (int i = 0; i < static_cast<int>(colonnes.size()); ++i)
        if (colonnes[i].visible && i != ColumnToResize()) DBGrid_VisuListe->resizeColumnToContents(i);
    // Comes after the other columns have their widths, since this one gets the room they leave.
    RedimensionnerColonne();
}

void TfrmVisuPlanComptable::RefreshData() {
    if (dm_) Rafraichir(dm_->GetIdReferenceCourant());
}

// Decides which commands the current row allows. Changing anything needs write access, and a row
// too, except for adding and validating. Viewing needs a row only, so it stays possible in
// read-only access. Subdividing and assigning also depend on the account itself.
void TfrmVisuPlanComptable::dsGrilleVisuDataChange() {
    if (!dm_) return;
    const db::Query& q = dm_->tqGrilleVisu();
    const bool lignes = q.Active() && !q.IsEmpty();
    const bool ecriture = FormMode() == fmReadWrite;
    if (valide_) {
        ActionSubdiviser->setEnabled(ecriture && lignes && dm_->CompteCourantSubdivisable());
        ActionAffecter->setEnabled(ecriture && lignes && dm_->CompteCourantAffectable());
        ActionVisualiserCompteValide->setEnabled(lignes);
    } else {
        ActionAjouter->setEnabled(ecriture);
        ActionModifier->setEnabled(ecriture && lignes);
        ActionSupprimer->setEnabled(ecriture && lignes);
        ActionVisualiser->setEnabled(lignes);
        ActionValider->setEnabled(ecriture);
    }
}

void TfrmVisuPlanComptable::VisuModif(int mode) {
    // The lock is read again here rather than taken from valide_, which dates from the last
    // refresh.
    if (!dm_ || !dmMain() || IsNomenclatureVerrouillee(*dmMain())) return;
    try {
        std::int64_t id = -1;
        // The identifier counts only after OK; the grid then opens on the account just saved,
        // including a new one. After Cancel the grid is left as it is.
        if (TfrmDetailCompte::ShowCreateModal(*dm_, mode, &id) == mrOk) Rafraichir(id);
    } catch (const std::exception&) {
        journal(QStringLiteral("PILVO : Erreur lors de l'affichage de la fiche détail d'un compte"),
                QStringLiteral("TfrmVisuPlanComptable.VisuModif"));
        throw;
    }
}

void TfrmVisuPlanComptable::Delete() {
    // Kept from the start because the question and the refusal for an account in use both quote
    // it.
    const QString numero = dm_->GetNumeroCourant();
    if (MessageDlgQOR(
            QStringLiteral("Etes-vous sûr de vouloir supprimer le compte n°") + numero + QStringLiteral(" ?"),
            mtWarning, mbYesNo, 0) != mrYes)
        return;
    try {
        dm_->SupprimerCompteCourant();
        RefreshData();
    } catch (const ENomenclatureValidee& e) {
        // The specific errors come before std::exception, since the first handler that matches
        // wins. They are expected refusals and get their own warning, while the last handler also
        // writes the cause to the journal.
        avertir(e.Message());
    } catch (const EDBKeyViolation&) {
        avertir(QStringLiteral("Le numéro de compte ") + numero +
                QStringLiteral(" est déjà utilisé. Il est impossible de le supprimer."));
    } catch (const EDBMAJDeadLock&) {
        avertir(kModifieAutre);
    } catch (const std::exception& e) {
        journal(QStringLiteral("LEDR : Impossible de supprimer un compte -> ") + QString::fromUtf8(e.what()),
                QStringLiteral("TfrmVisuPlanComptable.Delete"));
        avertir(QStringLiteral(
            "Impossible de supprimer ce compte. Consultez le journal de l'application pour en savoir plus."));
    }
}

void TfrmVisuPlanComptable::ActionValiderExecute() {
    if (MessageDlgQOR(QStringLiteral("Etes-vous sûr de vouloir valider les nomenclatures ?"), mtWarning,
                      mbYesNo, 0) != mrYes)
        return;
    // Already validated by someone else while the question was open: the refresh says so and
    // changes the window's mode.
    if (IsNomenclatureVerrouillee(*dmMain())) {
        RefreshData();
        return;
    }
    // Checked first to give the warning without starting the validation. ValiderPlan can still
    // raise the same refusal, which is caught below.
    if (dm_->ExisteComptesMemeRacine()) {
        avertir(msg::ComptesMemeRacine);
        return;
    }
    try {
        if (!dm_->ValiderPlan()) {
            RefreshData();
            return;
        }
    } catch (const EComptesMemeRacine& e) {
        avertir(e.Message());
        return;
    } catch (const EDBMAJDeadLock&) {
        avertir(
            QStringLiteral("Les nomenclatures ont été validées par un autre utilisateur. Pensez à rafraîchir "
                           "votre affichage."));
        return;
    } catch (const std::exception& e) {
        journal(QStringLiteral("LEDR : Impossible de valider les nomenclatures -> ") +
                    QString::fromUtf8(e.what()),
                QStringLiteral("TfrmVisuPlanComptable.ActionValiderExecute"));
        avertir(
            QStringLiteral("Impossible de valider les nomenclatures. Consultez le journal de l'application "
                           "pour en savoir plus."));
        return;
    }
    // Reached only after a successful validation. The window was built for a free chart, so it is
    // closed rather than converted.
    CloseWindow();
}

void TfrmVisuPlanComptable::ActionSubdiviserExecute() {
    // The refusal for an account in use applies only if the row isn't itself a subdivision. A row
    // that is one goes straight to the dialog.
    if (!dm_->CompteCourantEstSubdivision() && dm_->CompteCourantEstUtilise()) {
        avertir(QStringLiteral("Ce compte a déjà été utilisé et ne peut donc plus être subdivisé."));
        return;
    }
    if (TfrmDetailSubdivisionCompte::ShowCreateModal(*dm_) == mrOk) Rafraichir(-1);
}

// Checks each selected row, then asks for one liaison account for all of them. One row that can't
// be assigned refuses the whole selection, so no part of it is changed.
void TfrmVisuPlanComptable::ActionAffecterExecute() {
    std::vector<std::int64_t> comptes;
    db::Query& q = dm_->tqGrilleVisu();
    // CompteCourantAffectable judges the current row, so the loop moves the dataset through the
    // selection. The position is noted here and put back before any message or dialog.
    const int courant = q.RecNo();
    bool affectables = FormMode() == fmReadWrite;
    for (const QModelIndex& i : DBGrid_VisuListe->selectionModel()->selectedRows()) {
        // Grid rows count from 0 and records from 1, so grid row 0 is record 1.
        q.SetRecNo(i.row() + 1);
        comptes.push_back(q.Fields(0).AsLargeInt());
        affectables = affectables && dm_->CompteCourantAffectable();
    }
    if (courant > 0) q.SetRecNo(courant);
    if (comptes.empty()) return;
    if (!affectables) {
        avertir(msg::AffectationMultipleImpossible);
        return;
    }
    // The class is worked out from the whole selection and handed to the dialog. A selection with
    // no valid class raises ESaisieInvalide, and the dialog doesn't open.
    QString classe;
    try {
        classe = dm_->ClasseAffectation(comptes);
    } catch (const ESaisieInvalide& e) {
        avertir(e.Message());
        return;
    }
    if (TfrmDetailAffectationCompte::ShowCreateModal(*dm_, comptes, classe) == mrOk) Rafraichir(-1);
}

void TfrmVisuPlanComptable::ActionVisualiserCompteValideExecute() {
    if (!dm_) return;
    try {
        TfrmDetailCompteValide::ShowCreateModal(*dm_);
    } catch (const std::exception&) {
        journal(QStringLiteral("PILVO : Erreur lors de l'affichage de la fiche détail d'un compte validé"),
                QStringLiteral("TfrmVisuPlanComptable.ActionVisualiserCompteValideExecute"));
        throw;
    }
}

void TfrmVisuPlanComptable::Print() {
    TdmMain& dm = *dmMain();
    // The lock test, the preparation and the preview run inside one consistent read, so the report
    // matches the mode that was tested. The report and its data are locals of this block and must
    // outlive the preview call.
    dm.LectureCoherente([&] {
        if (!valide_) {
            // valide_ may be out of date. A free-chart report isn't drawn from a chart validated
            // since the last refresh; the user is asked to refresh instead.
            if (IsNomenclatureVerrouillee(dm)) {
                avertir(kValideesAutre);
            } else {
                dm_->PreparerEditionNomenclatureLibre();
                auto etat = CreerPlanComptableLibre(dm_->tqEdition());
                report::ui::preview(*etat, this);
            }
        } else {
            const TEditionNomenclature edition = dm_->PreparerEditionNomenclatureValidee();
            auto etat = CreerPlanComptableValide(edition);
            report::ui::preview(*etat, this);
        }
    });
}

bool TfrmVisuPlanComptable::eventFilter(QObject* watched, QEvent* event) {
    // The template handles the event first and its answer is returned unchanged. Return or Enter
    // on a validated chart thus opens the subdivision in addition to what the template does with
    // the key.
    const bool traite = TfrmModeleVisu::eventFilter(watched, event);
    if (watched == DBGrid_VisuListe && event->type() == QEvent::KeyPress && valide_) {
        const int touche = static_cast<QKeyEvent*>(event)->key();
        if ((touche == Qt::Key_Return || touche == Qt::Key_Enter) && dm_ && dm_->CompteCourantSubdivisable())
            RunGuarded([this] { ActionSubdiviserExecute(); });
    }
    return traite;
}

void TfrmVisuPlanComptable::closeEvent(QCloseEvent* event) {
    TfrmModeleVisu::closeEvent(event);
    // A close can be refused, so the main menus are refreshed only once the event is still
    // accepted after the template's handling.
    if (event->isAccepted()) RafraichirMenusPrincipaux();
}

// ---- TfrmDetailCompte -----------------------------------------------------------------------------

TfrmDetailCompte::TfrmDetailCompte(TdmPlanComptable& dm, QWidget* parent) : QDialog(parent), dm_(dm) {
    setObjectName(QStringLiteral("frmDetailCompte"));
    edNumero = new QLineEdit(this);
    edNumero->setMaxLength(10);
    edLibelle = new QLineEdit(this);
    edLibelle->setMaxLength(30);
    btOK = BoutonGere<TBoutonOK>(this);
    btAnnuler = new TBoutonAnnuler(this);
    QPushButton* aide = BoutonGere<TBoutonAide>(this);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Numéro"), edNumero);
    form->addRow(QStringLiteral("Libellé"), edLibelle);
    auto* boutons = new QHBoxLayout;
    boutons->addStretch();
    for (QPushButton* b : {btOK, btAnnuler, aide}) boutons->addWidget(b);
    auto* l = new QVBoxLayout(this);
    l->addLayout(form);
    l->addLayout(boutons);
    connect(btOK, &QPushButton::clicked, this, guarded([this] { btOKClick(); }));
    aide->setObjectName(QStringLiteral("btAide"));
    connect(aide, &QPushButton::clicked, this, guarded([] { ShowHelpContext(kAideCompte); }));
}

int TfrmDetailCompte::ShowCreateModal(TdmPlanComptable& dm, int mode, std::int64_t* id) {
    TfrmDetailCompte w(dm);
    // When the account can't be shown the dialog never opens, the answer is Cancel and `id` isn't
    // written. Otherwise `id` is filled whatever the user answers, so callers must look at the
    // result first.
    if (!w.Preparer(mode)) return mrCancel;
    const int r = w.exec();
    if (id) *id = w.Identifiant();
    return r;
}

// Mode 0 creates, 1 modifies and 2 views; other values are refused. For 1 and 2 the account is
// compared with the database before its values are shown, and false means the dialog must not
// open.
bool TfrmDetailCompte::Preparer(int mode) {
    mode_ = mode;
    TdmPlanComptable& dm = dm_;
    if (mode < 0 || mode > 2) return false;
    if (mode == 0) {
        setWindowTitle(QStringLiteral("Création d'un compte"));
        return true;
    }
    setWindowTitle(mode == 1 ? QStringLiteral("Modification d'un compte")
                             : QStringLiteral("Visualisation d'un compte"));
    // The number of an existing account can't be changed, only its label; viewing locks the label
    // too.
    edNumero->setEnabled(false);
    if (mode == 2) {
        btOK->hide();
        btAnnuler->setText(QStringLiteral("Fermer"));
        edLibelle->setEnabled(false);
    }
    // Result 1 means the account was changed meanwhile, and the user may go on with the new
    // values. Result 2 means it was deleted, so there is nothing left to open.
    const int etat = dm.InfosCompteCourantInchangees();
    if (etat == 1 &&
        MessageDlgQOR(QStringLiteral("Le compte a été modifié !\rVoulez-vous éditer ses nouvelles valeurs ?"),
                      mtWarning, mbYesNo, 0) != mrYes)
        return false;
    if (etat == 2) {
        avertir(QStringLiteral(
            "Le compte a été supprimé par un autre utilisateur !\rPensez à raffraîchir votre affichage."));
        return false;
    }
    db::Query& infos = dm.tqInfosCompte();
    if (infos.Active() && !infos.IsEmpty()) {
        edNumero->setText(infos.FieldByName(QStringLiteral("NUMERO")).AsString().trimmed());
        edLibelle->setText(infos.FieldByName(QStringLiteral("LIBELLE")).AsString().trimmed());
    } else {
        // Without a detail record the number comes from the grid's row and the label stays empty.
        edNumero->setText(dm.GetNumeroCourant());
    }
    return true;
}

void TfrmDetailCompte::btOKClick() {
    // Only a creation needs this test, as the field is disabled in the other modes. A number made
    // of spaces counts as empty, because the text is trimmed for the test.
    if (mode_ == 0 && edNumero->text().trimmed().isEmpty()) {
        avertir(msg::NumeroObligatoire);
        return;
    }
    if (edLibelle->text().trimmed().isEmpty()) {
        avertir(msg::LibelleObligatoire);
        return;
    }
    try {
        id_ = dm_.EnregistrerCompte(mode_, edNumero->text(), edLibelle->text());
    } catch (const ENomenclatureValidee& e) {
        avertir(e.Message());
        // Typing something else can't help once the chart is validated or the account was changed
        // elsewhere, so OK is switched off and Cancel remains. After an invalid entry or a number
        // already in use, OK stays on for a correction.
        btOK->setEnabled(false);
        return;
    } catch (const ESaisieInvalide& e) {
        avertir(e.Message());
        return;
    } catch (const EDBMAJDeadLock&) {
        avertir(kModifieAutreSaisie);
        btOK->setEnabled(false);
        return;
    } catch (const EDBKeyViolation&) {
        avertir(QStringLiteral("Le numéro de compte ") + edNumero->text() +
                QStringLiteral(" est déjà utilisé. Utilisez un autre numéro ou annulez la saisie."));
        return;
    } catch (const std::exception& e) {
        journal(QStringLiteral("LEDR : Impossible de valider la saisie de compte -> ") +
                    QString::fromUtf8(e.what()),
                QStringLiteral("TfrmDetailCompte.ValiderSaisie"));
        avertir(
            QStringLiteral("Impossible de valider la saisie de ce compte. Consultez le journal de "
                           "l'application pour en savoir plus."));
        return;
    }
    // Every failure above returns before this line, so the dialog closes with OK only after a
    // save, with id_ already set for ShowCreateModal.
    done(mrOk);
}

// ---- TfrmDetailCompteValide -----------------------------------------------------------------------

TfrmDetailCompteValide::TfrmDetailCompteValide(TdmPlanComptable& dm, QWidget* parent) : QDialog(parent), dm_(dm) {
    setObjectName(QStringLiteral("frmDetailCompteValide"));
    setWindowTitle(QStringLiteral("Visualisation d'un compte"));
    edNumero = new QLineEdit(this);
    edLibelle = new QLineEdit(this);
    edNumero->setEnabled(false);
    edLibelle->setEnabled(false);
    auto* paiement = new QGroupBox(QStringLiteral("Paiement"), this);
    auto* encaissement = new QGroupBox(QStringLiteral("Encaissement"), this);
    auto* lp = new QVBoxLayout(paiement);
    auto* le = new QVBoxLayout(encaissement);
    const auto boite = [](QGroupBox* g, QVBoxLayout* l, const QString& t) {
        auto* c = new QCheckBox(t, g);
        l->addWidget(c);
        return c;
    };
    cbPaiement = boite(paiement, lp, QStringLiteral("Compte de paiement"));
    cbLiaison = boite(paiement, lp, QStringLiteral("Compte de liaison"));
    cbOrdrePaiement = boite(paiement, lp, QStringLiteral("Ordre de paiement"));
    cbCreance = boite(encaissement, le, QStringLiteral("Créance"));
    cbEncaissementOrdre = boite(encaissement, le, QStringLiteral("Encaissement pour ordre"));
    cbEncaissement = boite(encaissement, le, QStringLiteral("Encaissement"));
    cbRegie = boite(encaissement, le, QStringLiteral("Régie de recette"));
    // Disabling a group box disables the check boxes in it, so the user can't change them while
    // the code can still tick them.
    paiement->setEnabled(false);
    encaissement->setEnabled(false);
    QPushButton* fermer = new TBoutonFermer(this);
    QPushButton* aide = BoutonGere<TBoutonAide>(this);
    aide->setObjectName(QStringLiteral("btAide"));
    connect(aide, &QPushButton::clicked, this, guarded([] { ShowHelpContext(kAideCompte); }));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Numéro"), edNumero);
    form->addRow(QStringLiteral("Libellé"), edLibelle);
    auto* boutons = new QHBoxLayout;
    boutons->addStretch();
    boutons->addWidget(fermer);
    boutons->addWidget(aide);
    auto* l = new QVBoxLayout(this);
    l->addLayout(form);
    l->addWidget(paiement);
    l->addWidget(encaissement);
    l->addLayout(boutons);
}

int TfrmDetailCompteValide::ShowCreateModal(TdmPlanComptable& dm) {
    TfrmDetailCompteValide w(dm);
    if (!w.ChargerInfosCompte()) return mrCancel;
    return w.exec();
}

// Fills the dialog from the grid's current row and from the functions and authorisations read for
// that account. An exception is logged and turned into false, and ShowCreateModal then answers
// Cancel without opening the dialog.
bool TfrmDetailCompteValide::ChargerInfosCompte() {
    try {
        TdmPlanComptable& dm = dm_;
        db::Query& q = dm.tqGrilleVisu();
        QStringList fonctions, autorisations;
        dm.ChargerFonctionsAutorisations(dm.GetIdReferenceCourant(), fonctions, autorisations);
        // Takes off trailing blanks only; leading ones are kept, which trimmed() would not do.
        const auto rtrim = [](QString s) {
            while (!s.isEmpty() && s.back().isSpace()) s.chop(1);
            return s;
        };
        edNumero->setText(rtrim(q.FieldByName(QStringLiteral("NUMERO_FILS")).AsString()));
        edLibelle->setText(rtrim(q.FieldByName(QStringLiteral("LIBELLE")).AsString()));
        // Must follow setText, because the width is computed from the text in the field.
        montrerEnEntier(edLibelle);
        const auto a = [&](const char* f) { return fonctions.contains(QString::fromLatin1(f)); };
        // One of the three codes is enough to tick the box.
        cbPaiement->setChecked(a("PMTD") || a("PMTO") || a("PMTC"));
        cbLiaison->setChecked(a("PMLPO") || a("PMLON") || a("PMLOS"));
        // PMLPO ticks the liaison box and rules this one out. An account with PMLON alone gets
        // both boxes; one with PMLON and PMLPO gets the liaison box only.
        cbOrdrePaiement->setChecked((a("PMLON") || a("PMLOS")) && !a("PMLPO"));
        cbOrdrePaiement->setEnabled(cbLiaison->isChecked());
        const bool siege = dm_.Session().EstAgence();
        const auto autorise = [&](const char* racine) {
            return TdmPlanComptable::AutorisationPaire(autorisations, QString::fromLatin1(racine), siege);
        };
        cbCreance->setChecked(autorise("CRE"));
        cbEncaissement->setChecked(autorise("ENC"));
        cbEncaissementOrdre->setChecked(autorise("TP"));
        cbRegie->setChecked(autorise("RR"));
        return true;
    } catch (const std::exception&) {
        journal(QStringLiteral("LEDR : Erreur à la lecture des infos d'un compte"),
                QStringLiteral("TfrmDetailCompteValide.ChargerInfosCompte"));
        return false;
    }
}

}  // namespace qor::ledrin::ledger
