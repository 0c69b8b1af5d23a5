/*
 * Shows the pending receivables of one establishment, origin and nature in a grid, and lets the
 * user give them an account, open one, print them or validate them. The three boxes form the
 * selection: a change in any of them leads to RefreshData(), which re-reads the grid, then sets
 * the columns and the actions. The window and its account dialog share one TdmCreancesEnAttente,
 * which does the database work and holds the query behind the grid. RegisterPendingWindows() ties
 * the window to its main menu action.
 */
#include "ledrin/receivables/pending/ui/pending_receivables_window.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QVBoxLayout>

#include "framework/establishments.h"
#include "framework/exceptions.h"
#include "framework/form_modes.h"
#include "framework/globals.h"
#include "framework/report_heading.h"
#include "framework/main_data_module.h"
#include "framework/main_queries.h"
#include "framework/message_dialog.h"
#include "framework/tools.h"
#include "framework/ui/child_window_host.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/standard_buttons.h"
#include "framework/ui/main_form.h"
#include "framework/ui/session.h"
#include "ledrin/receivables/pending/pending_report.h"
#include "ledrin/receivables/receivables/receivables.h"
#include "ledrin/receivables/receivables/ui/receivable_detail_window.h"
#include "platform/report/ui/preview_dialog.h"

namespace qor::ledrin::pending_receivables {

namespace {

// The messages with accents are narrow literals, so they are decoded explicitly as UTF-8.
QString L(const char* s) { return QString::fromUtf8(s); }

}  // namespace

// Asks for one account and writes it to the receivables in `creances`. An empty list is passed on
// as it is and means every pending receivable of the selection.
TfrmDetailCreanceEnAttente::TfrmDetailCreanceEnAttente(TdmCreancesEnAttente& dm, const QString& etablissement,
                                                       const QString& origine, const QString& nature,
                                                       std::vector<std::int64_t> creances, QWidget* parent)
    : QDialog(parent), dm_(dm), etablissement_(etablissement), origine_(origine), nature_(nature),
      creances_(std::move(creances)) {
    setObjectName(QStringLiteral("frmDetailCreanceEnAttente"));
    auto* l = new QVBoxLayout(this);
    l->addWidget(new QLabel(QStringLiteral("Etablissement : ") + etablissement, this));
    cbCompte = new QComboBox(this);
    cbCompte->setEditable(true);
    // An account number is typed whole: no completion from the lines.
    cbCompte->setCompleter(nullptr);
    l->addWidget(new QLabel(QStringLiteral("Compte de liaison"), this));
    l->addWidget(cbCompte);
    btOK = new QPushButton(QStringLiteral("OK"), this);
    auto* annuler = new QPushButton(QStringLiteral("Annuler"), this);
    auto* aide = BoutonGere<TBoutonAide>(this);
    auto* b = new QHBoxLayout;
    b->addWidget(btOK);
    b->addWidget(annuler);
    b->addWidget(aide);
    l->addLayout(b);
    connect(aide, &QPushButton::clicked, this, guarded([] { ShowHelpContext(10222); }));
    // A nature other than school fees never goes on a school-fees account.
    const bool natureAutre = !nature.isEmpty() && nature != kFraisScolaires;
    // comptes_ and the lines of the box are filled in the same order, and Enregistrer() relies on
    // it to go from a line to its account id.
    comptes_ = natureAutre ? dm_.ListeComptesHorsFS(etablissement) : dm_.ListeComptesAutorisation(etablissement);
    for (const auto& c : comptes_) cbCompte->addItem(c.numero.trimmed() + QStringLiteral(" - ") + c.libelle);
    // No account is proposed: OK without a choice ends in the warning of Enregistrer() instead of
    // saving the first line.
    cbCompte->setCurrentIndex(-1);
    // The dialog closes only after a successful save; after a refusal or an error it stays open
    // with the user's entry.
    connect(btOK, &QPushButton::clicked, this, guarded([this] {
                if (Enregistrer()) accept();
            }));
    connect(annuler, &QPushButton::clicked, this, &QDialog::reject);
}

bool TfrmDetailCreanceEnAttente::Enregistrer() {
    // findText() matches the whole line, case included, and gives -1 for any other text. The upper
    // bound matters as well: an editable QComboBox can append typed text as a new line when Enter
    // is pressed, and that line has no entry in comptes_.
    const int i = cbCompte->findText(cbCompte->currentText());
    if (i < 0 || i >= static_cast<int>(comptes_.size())) {
        cbCompte->setFocus();
        MessageDlgQOR(dmMain()->GetMessageTexte(158), mtWarning, mbOKOnly, 0);
        return false;
    }
    try {
        dm_.ModifierCreances(etablissement_, origine_, nature_, creances_, comptes_[static_cast<std::size_t>(i)].id);
        return true;
    } catch (const EDBMAJDeadLock&) {
        // A lock time-out or a duplicate key gets its own message, which is why this handler
        // stands before the general one.
        MessageDlgQOR(dmMain()->GetMessageTexte(240), mtWarning, mbOKOnly, 0);
    } catch (const std::exception&) {
        MessageDlgQOR(dmMain()->GetMessageTexte(249), mtWarning, mbOKOnly, 0);
    }
    return false;
}

namespace {

// Ids of the establishments open to the user; the result is empty when the global list does not
// exist.
QStringList etablissementsUtilisateur() {
    QStringList ids;
    if (EtablissementsAccessibles)
        for (int i = 0; i < EtablissementsAccessibles->Count(); ++i) ids << EtablissementsAccessibles->Items(i).ETABLISSEMENT_ID;
    return ids;
}

// Creates an action owned by `w`. The shortcut context limits its shortcut to the time when `w` or
// one of its children has the focus, and it works only because the action is also added to `w`.
QAction* actionPropre(QWidget* w, const char* nom, const QString& texte, const QString& conseil) {
    auto* a = new QAction(texte, w);
    a->setObjectName(QString::fromLatin1(nom));
    AppliquerConseil(a, conseil);
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    w->addAction(a);
    return a;
}

}  // namespace

// Opens with the session's own data module, context and establishments; the other constructor
// takes them as parameters.
TfrmVisuCreancesEnAttente::TfrmVisuCreancesEnAttente(QWidget* parent)
    : TfrmVisuCreancesEnAttente(*dmMain(), ContexteSession(), etablissementsUtilisateur(), fmReadWrite, parent) {}

TfrmVisuCreancesEnAttente::TfrmVisuCreancesEnAttente(TdmMain& dm, const SessionContext& ctx, QStringList etablissements,
                                                     int mode, QWidget* parent)
    : TfrmModeleVisu(parent), main_(dm), ctx_(ctx),
      dm_(std::make_unique<TdmCreancesEnAttente>(dm, ctx, std::move(etablissements))) {
    setObjectName(QStringLiteral("frmVisuCreancesEnAttente"));
    setWindowTitle(QStringLiteral("Créances en attente"));
    SetHelpContext(10220);
    // A failure while building is logged, then thrown again, so the caller never receives a
    // half-built window.
    try {
        construire();
    } catch (const std::exception& e) {
        main_.Log('E', L("LEDR : Erreur à la création du DataModule associé à VisuCreancesEnAttente.\r") +
                           QString::fromUtf8(e.what()),
                  QStringLiteral("TfrmVisuCreancesEnAttente.FormCreate"));
        throw;
    }
    SetFormMode(static_cast<TFormMode>(mode));
    SetVisuOptions(voSelectionner);
}

void TfrmVisuCreancesEnAttente::construire() {
    // The selection row holds the establishment: the template's own choices and search box give way.
    cbEtablissement = cbSelection;
    // Removes the template's handler before the box is emptied; otherwise clear() and the new
    // lines would set off the template's own reaction to a choice.
    disconnect(cbSelection, &QComboBox::currentIndexChanged, this, nullptr);
    cbSelection->clear();
    lbSelection->setText(QStringLiteral("Etablissement"));
    cbSearch->hide();
    cbOrigine = new QComboBox(pnSelection);
    cbOrigine->setObjectName(QStringLiteral("cbOrigine"));
    cbNature = new QComboBox(pnSelection);
    cbNature->setObjectName(QStringLiteral("cbNature"));
    RetirerActions({ActionAjouter, ActionSupprimer});
    ActionModifierTout = actionPropre(this, "ActionModifierTout", QStringLiteral("Modifier &Tout..."),
                                      QStringLiteral("Modifier Tout|Donner un compte de liaison aux créances "
                                                     "sélectionnées, ou à toutes sans sélection"));
    ActionValider = actionPropre(this, "ActionValider", QStringLiteral("Va&lider"),
                                 QStringLiteral("Valider|Valider les créances en attente de la sélection"));
    // Both actions are also added to the grid and to the user tools, besides the menu built below.
    for (QAction* a : {ActionModifierTout, ActionValider}) {
        DBGrid_VisuListe->addAction(a);
        AddUserToolAction(a);
    }
    MenuPropre(QStringLiteral("Créances en attente"),
               {ActionModifier, ActionModifierTout, ActionSeparateur1, ActionVisualiser, ActionSeparateur2, ActionImprimer,
                ActionSeparateur3, ActionValider, ActionActualiser});
    // Several receivables may be picked for "Modifier Tout".
    DBGrid_VisuListe->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The debtor takes the free width.
    SetColumnToResize(4);

    // Filling a box emits currentIndexChanged. The flag stays up while the boxes are loaded, and
    // the handlers that start a re-read test it.
    chargement_ = true;
    // The line shows id and name, but the id alone is kept as the item's data; the queries are
    // given that id, not the text.
    for (const Ligne& e : dm_->ListeEtab()) cbEtablissement->addItem(e.Texte(), e.code);
    // With no establishment to offer, the window tells the user and leaves ouvert_ unset.
    // RefreshData(), Valider() and modifierTout() then do nothing, and the opener closes the
    // window.
    if (cbEtablissement->count() == 0) {
        MessageDlgQOR(main_.GetMessageTexte(449), mtInformation, mbOKOnly, 0);
        chargement_ = false;
        return;
    }
    ouvert_ = true;
    cbEtablissement->setCurrentIndex(0);
    chargerOrigines();
    // The grid's model now points to a query held by dm_, which is why the destructor has to
    // detach it.
    dsGrilleVisu->SetDataset(&dm_->OuvrirGrille(cbEtablissement->currentData().toString(), origine(), nature()));
    chargement_ = false;
    // Origins and natures depend on the establishment, so they are reloaded first. The flag
    // silences the two other boxes meanwhile, and the grid is re-read once instead of at each line
    // added.
    connect(cbEtablissement, &QComboBox::currentIndexChanged, this, guarded([this](int) {
                if (chargement_) return;
                chargement_ = true;
                chargerOrigines();
                chargement_ = false;
                RefreshData();
            }));
    for (QComboBox* c : {cbOrigine, cbNature})
        connect(c, &QComboBox::currentIndexChanged, this, guarded([this](int) {
                    if (!chargement_) RefreshData();
                }));
    // The question is asked here and not in Valider(), which validates at once when called
    // directly.
    connect(ActionValider, &QAction::triggered, this, guarded([this] {
                if (MessageDlgQOR(main_.GetMessageTexte(322), mtConfirmation, mbYesNo, 0) == mrYes) Valider();
            }));
    connect(ActionModifierTout, &QAction::triggered, this, guarded([this] { modifierTout(); }));
    // The query is already open, but this first pass also sets the titles, the widths and the
    // state of the actions.
    RefreshData();
}

void TfrmVisuCreancesEnAttente::ResizeRule() {
    // The template's layout runs first because the two added boxes are placed from the position it
    // gives to cbSelection.
    TfrmModeleVisu::ResizeRule();
    cbSearch->hide();
    // A resize can come before construire() has created the added boxes.
    if (!cbOrigine) return;
    // The origin and the pupils' nature stand beside the establishment.
    const int y = cbSelection->y(), h = cbSelection->height();
    // right() is the last pixel inside the box. With cbSelection at x 100 and 200 wide, right() is
    // 299, so the origin box starts at 307 and ends at 466, and the nature box starts at 474.
    cbOrigine->setGeometry(cbSelection->geometry().right() + 8, y, 160, h);
    cbNature->setGeometry(cbOrigine->geometry().right() + 8, y, 220, h);
}

// Ids of the rows selected in the grid, empty when none is or when the query is closed. The
// callers hand the list to ModifierCreances(), where empty means the whole selection of the boxes,
// not nothing.
std::vector<std::int64_t> TfrmVisuCreancesEnAttente::selectionnees() const {
    std::vector<std::int64_t> ids;
    const db::Dataset* q = dsGrilleVisu->Dataset();
    if (!q || !q->Active()) return ids;
    for (const QModelIndex& i : DBGrid_VisuListe->selectionModel()->selectedRows())
        ids.push_back(q->CellValue(i.row(), 0).toLongLong());
    return ids;
}

void TfrmVisuCreancesEnAttente::modifierTout() {
    if (FormMode() != fmReadWrite || !ouvert_) return;
    const std::vector<std::int64_t> ids = selectionnees();
    // In the order of the origin codes 1 to 5: code 1 gives "élèves". A code that is not a number
    // becomes 0 with toInt() and leaves the title without a kind.
    static const char* const genres[] = {"élèves", "recettes", "reversements", "recettes externes", "recettes mémoires"};
    const int o = origine().toInt();
    std::unique_ptr<TfrmDetailCreanceEnAttente> fenetre;
    // The dialog reads its accounts from the database in its constructor, so opening it can fail;
    // the error is logged and passed on to the guarded handler.
    try {
        fenetre = std::make_unique<TfrmDetailCreanceEnAttente>(*dm_, cbEtablissement->currentText(), origine(), nature(), ids,
                                                               this);
    } catch (const std::exception& e) {
        main_.Log('W', L("LEDR : Echec à l'ouverture de la fenêtre de modification de toutes les créances.\r") +
                           QString::fromUtf8(e.what()),
                  QStringLiteral("TfrmDetailCreanceEnAttente.ShowCreateModal"));
        throw;
    }
    TfrmDetailCreanceEnAttente& d = *fenetre;
    d.setWindowTitle((ids.empty() ? QStringLiteral("Modification de toutes les créances ")
                                  : QStringLiteral("Modification des créances sélectionnées ")) +
                     (o >= 1 && o <= 5 ? QString::fromUtf8(genres[o - 1]) : QString()));
    if (d.exec() == QDialog::Accepted) RefreshData();
}

int TfrmVisuCreancesEnAttente::NombreLignes() const {
    const db::Dataset* q = dsGrilleVisu->Dataset();
    return q && q->Active() ? q->RecordCount() : 0;
}

// Text of a cell as the grid displays it, found by field name without regard to case. A closed
// query, a row out of range or an unknown field gives an empty string.
QString TfrmVisuCreancesEnAttente::Cellule(int ligne, const QString& champ) const {
    auto* q = const_cast<db::Dataset*>(dsGrilleVisu->Dataset());
    if (!q || !q->Active() || ligne < 0 || ligne >= q->RecordCount()) return {};
    for (int c = 0; c < q->FieldCount(); ++c)
        if (q->Columns()[static_cast<std::size_t>(c)].name.compare(champ, Qt::CaseInsensitive) == 0)
            return q->CellDisplayText(ligne, c);
    return {};
}

// -1 when the list is empty, so that a row left current in the view is not taken for a real one.
int TfrmVisuCreancesEnAttente::LigneCourante() const {
    return NombreLignes() > 0 ? DBGrid_VisuListe->currentIndex().row() : -1;
}

void TfrmVisuCreancesEnAttente::AllerLigne(int ligne) {
    if (ligne < 0 || ligne >= NombreLignes()) return;
    // Column 0 is hidden, so the current cell is put in column 1, the first one the user can see.
    DBGrid_VisuListe->setCurrentIndex(dsGrilleVisu->index(ligne, 1));
    DBGrid_VisuListe->selectRow(ligne);
}

void TfrmVisuCreancesEnAttente::Modifier() {
    // Reached from the actions and the keyboard: the access is checked again.
    if (FormMode() != fmReadWrite || NombreLignes() == 0) return;
    // With several rows selected, one account is given to all of them; a single row opens the full
    // detail instead.
    if (DBGrid_VisuListe->selectionModel()->selectedRows().size() > 1) {
        modifierTout();
        return;
    }
    ouvrirDetail(true);
}

void TfrmVisuCreancesEnAttente::Visualiser() {
    if (NombreLignes() == 0) return;
    ouvrirDetail(false);
}

void TfrmVisuCreancesEnAttente::ouvrirDetail(bool modification) {
    const std::int64_t id = GetIdCourant();
    if (id <= 0) return;
    // Declared before the detail window that uses it, and so destroyed after it.
    receivables::TdmCreances creances(main_, ctx_);
    using receivables::TfrmDetailCreance;
    TfrmDetailCreance f(creances, modification ? TfrmDetailCreance::Modification : TfrmDetailCreance::Visualisation, 0, id,
                        false, {}, this);
    // The receivable could not be loaded: the detail is not shown and the list is re-read to bring
    // it up to date.
    if (!f.Charge()) {
        RefreshData();
        return;
    }
    f.setWindowTitle((modification ? QStringLiteral("Modification d'une créance ") : QStringLiteral("Visualisation d'une créance "))
                     + QStringLiteral("en attente"));
    if (modification)
        // "Suivant": the list moves to its next row and shows what was just saved; 0 at its end.
        f.SetSuivante([this]() -> std::int64_t {
            // With 5 rows and the last one current, r is 5 and the answer is 0. With no current
            // row LigneCourante() is -1, r is 0 and the answer is 0 too.
            const int r = LigneCourante() + 1;
            if (r <= 0 || r >= NombreLignes()) return 0;
            AllerLigne(r);
            // The id is taken before the re-read, which can change the rows and the current
            // position.
            const std::int64_t suivante = GetIdCourant();
            RefreshData();
            return suivante;
        });
    // When an executor has been set, it runs the detail window in place of the modal exec().
    if (executeurDetail_)
        executeurDetail_(f);
    else
        f.exec();
    RefreshData();
}

// dm_ and its query are destroyed with this class's members, before the template part that holds
// the grid, so the model must let go of the query first.
TfrmVisuCreancesEnAttente::~TfrmVisuCreancesEnAttente() { dsGrilleVisu->SetDataset(nullptr); }

// Refills both boxes for the current establishment. Clearing and adding lines emits change
// signals, so the callers raise chargement_ around it.
void TfrmVisuCreancesEnAttente::chargerOrigines() {
    const QString etab = cbEtablissement->currentData().toString();
    cbOrigine->clear();
    for (const Ligne& o : dm_->ListeOrigines(etab)) cbOrigine->addItem(o.libelle, o.code);
    cbNature->clear();
    for (const Ligne& n : dm_->ListeNatures(etab)) cbNature->addItem(n.libelle);
}

QString TfrmVisuCreancesEnAttente::origine() const { return cbOrigine->currentData().toString(); }
// Empty for every origin but the pupils', because the hidden nature box keeps its text and would
// otherwise filter the other origins.
QString TfrmVisuCreancesEnAttente::nature() const {
    return origine() == QLatin1String("1") ? cbNature->currentText() : QString();
}

void TfrmVisuCreancesEnAttente::RefreshData() {
    if (!ouvert_) return;
    cbNature->setVisible(origine() == QLatin1String("1"));
    // The re-read sees what the others committed and comes back on the receivable it showed (the
    // first row when that one is gone).
    try {
        // OuvrirGrille() runs the query with the current choice of the three boxes; RelireListe()
        // wraps it to find the displayed receivable again.
        RelireListe([this] { dm_->OuvrirGrille(cbEtablissement->currentData().toString(), origine(), nature()); });
    } catch (const std::exception& e) {
        main_.Log('W', L("LEDR : Echec pendant le rafraîchissement des créances en attente.\r") + QString::fromUtf8(e.what()),
                  QStringLiteral("TfrmVisuCreancesEnAttente.RefreshData"));
        MessageDlgQOR(main_.GetMessageTexte(315), mtWarning, mbOKOnly, 0);
        return;
    }
    // The order counts: the model takes in the new rows and columns, then titles and widths are
    // applied, the grid is put back on the current row, the free width is shared out, and the
    // actions are set last from the rows now present.
    dsGrilleVisu->Reset();
    presenterColonnes();
    syncGridToDataset();
    RedimensionnerColonne();
    dsGrilleVisuDataChange();
}

void TfrmVisuCreancesEnAttente::presenterColonnes() {
    const bool eleve = origine() == QLatin1String("1");
    // A pupils' nature other than school fees, such as ROME, makes the query return dates, so the
    // column is then titled "Date".
    const bool avecNature = eleve && !nature().isEmpty() && nature() != kFraisScolaires;
    // One title per query column, in the query's order; the empty first one stands for the hidden
    // CREANCE_ID.
    const QStringList titres{QString(), eleve && !avecNature ? QStringLiteral("Année-Trimestre") : QStringLiteral(" Date "),
                             QStringLiteral("Montant"), QStringLiteral("Référence"),
                             eleve ? QStringLiteral("Responsable") : QStringLiteral("Débiteur"), QStringLiteral("Compte"),
                             QStringLiteral("Admis")};
    for (int c = 0; c < titres.size() && c < dsGrilleVisu->columnCount(); ++c) dsGrilleVisu->SetColumnTitle(c, titres[c]);
    QHeaderView* h = DBGrid_VisuListe->horizontalHeader();
    // Hides the id in column 0 and whatever follows the seven titled columns, here COMPTE_CG_ID in
    // column 7.
    for (int c = 0; c < dsGrilleVisu->columnCount(); ++c) h->setSectionHidden(c, c == 0 || c >= titres.size());
    const QFontMetrics fm(DBGrid_VisuListe->font());
    // Widths follow the grid's font and the title. Column 4, the debtor, is not sized here since
    // it takes the space left over.
    h->resizeSection(1, LargeurColonne(fm, 10, titres[1]));
    h->resizeSection(2, 127);
    h->resizeSection(3, LargeurColonne(fm, 20, titres[3]));
    h->resizeSection(5, LargeurColonne(fm, 10, titres[5]));
    h->resizeSection(6, LargeurColonne(fm, 1, titres[6]));
}

void TfrmVisuCreancesEnAttente::dsGrilleVisuDataChange() {
    // Can be called before construire() has created the actions.
    if (!ActionValider) return;
    const bool lignes = NombreLignes() > 0;
    const bool rw = FormMode() == fmReadWrite;
    ActionModifier->setEnabled(rw && lignes);
    ActionModifierTout->setVisible(rw);
    ActionModifierTout->setEnabled(rw && lignes);
    ActionValider->setVisible(rw);
    // A single listed receivable without account disables the action, although ValideCreances()
    // would simply leave that one pending.
    ActionValider->setEnabled(rw && dm_ && dm_->GrilleToutesAvecCompte());
    // Viewing and printing change nothing, so they need rows but not write access.
    ActionVisualiser->setEnabled(lignes);
    ActionImprimer->setEnabled(lignes);
}

void TfrmVisuCreancesEnAttente::Imprimer() {
    try {
        main_.RafraichirInstantane();
        // The rows are read again for the print instead of being taken from the grid, with the
        // same establishment, origin and nature.
        const auto liste = dm_->ImpressionAutres(cbEtablissement->currentData().toString(), origine(), nature());
        auto lignes = LignesImpression(liste);
        // The boxes' texts go into the heading, while the origin code decides the pupils' layout.
        // `lignes` is declared before `etat` because the report reads from it during the preview.
        auto etat = CreerEtatCreancesEnAttente(*lignes, TEntetePage::Courant(), cbOrigine->currentText(), cbNature->currentText(),
                                               cbEtablissement->currentText(), origine() == QLatin1String("1"));
        report::ui::preview(*etat, this);
    } catch (const std::exception& e) {
        main_.Log('W', L("LEDR : Echec à l'impression des créances en attente.\r") + QString::fromUtf8(e.what()),
                  QStringLiteral("TfrmVisuCreancesEnAttente.Print"));
        MessageDlgQOR(main_.GetMessageTexte(297), mtWarning, mbOKOnly, 0);
    }
}

// Validates the selection and returns the number of receivables validated; 0 also stands for a
// refused access or an error. Those without an account stay pending and are not counted.
int TfrmVisuCreancesEnAttente::Valider() {
    // Reached from an action: the access is checked again.
    if (FormMode() != fmReadWrite || !ouvert_) return 0;
    int n = 0;
    try {
        n = dm_->ValideCreances(cbEtablissement->currentData().toString(), origine(), nature());
    } catch (const EDBMAJDeadLock& e) {
        main_.Log('E', L("LEDR : Erreur à la validation des créances: \run utilisateur est en train de les modifier.\r") +
                           e.Message(),
                  QStringLiteral("TfrmVisuCreancesEnAttente.Validate"));
        MessageDlgQOR(main_.GetMessageTexte(240), mtWarning, mbOKOnly, 0);
        return 0;
    } catch (const std::exception& e) {
        main_.Log('E', L("LEDR : Erreur à la validation des créances.\r") + QString::fromUtf8(e.what()),
                  QStringLiteral("TfrmVisuCreancesEnAttente.Validate"));
        return 0;
    }
    // Pupils' receivables are collected online from what was sent to the service.
    if (n > 0 && origine() == QLatin1String("1") && MainQueries(main_).ExisteTelepaiement(cbEtablissement->currentData().toString()))
        MessageDlgQOR(L("Vous devez transférer les créances vers le téléservice de paiement."), mtWarning, mbOKOnly, 0);
    // The validated receivables are no longer pending, so the re-read takes them off the grid.
    RefreshData();
    return n;
}

// Gives the account directly, without the dialog, to the selected rows or to the whole list when
// none is selected. An error is not caught here and goes to the caller.
bool TfrmVisuCreancesEnAttente::ModifierTout(std::int64_t compteId) {
    dm_->ModifierCreances(cbEtablissement->currentData().toString(), origine(), nature(), selectionnees(), compteId);
    RefreshData();
    return true;
}

// Must run before the menu action is used, since it is what links "ActionCreancesEnAttente" to
// this window.
void RegisterPendingWindows() {
    TMainForm::RegisterOpener(QStringLiteral("ActionCreancesEnAttente"), [](const ActionDef& action, TFormMode mode) {
        TdmMain* dm = dmMain();
        if (!dm || mode == fmNone) return;
        // The database is asked only when the window is not open yet; an open window is brought
        // back through ShowCreate even if its list has become empty.
        if (!FindChildWindow<TfrmVisuCreancesEnAttente>() && !MainQueries(*dm).ExisteCreancesEnAttente()) {
            MessageDlgQOR(dm->GetMessageTexte(449), mtInformation, mbOKOnly, 0);
            return;
        }
        auto* w = TfrmModeleVisu::ShowCreate<TfrmVisuCreancesEnAttente>(action.windowCaption, mode, voSelectionner);
        // No establishment kept in general accounting has any: message 449 said so, the window goes.
        if (w && !w->Ouvert()) w->close();
        RafraichirMenusPrincipaux();
    });
}

}  // namespace qor::ledrin::pending_receivables
