/*
 * Shows the supply parameters in a tabbed window: eight pages share a single grid, and the ninth
 * sets the number of invoice copies. Changing page moves the grid there and reloads it through
 * Actualiser, which reopens tqGrilleVisuParam, puts its cursor back on the id held in retenu_ and
 * recomputes the allowed actions. The dataset's cursor follows the clicked row, and it is that
 * cursor which editing and deletion rely on. Handlers therefore store an id in retenu_ before the
 * reload that must return to it. The tab index doubles as the table selector, so page order
 * matters throughout.
 */
#include "pilvo/supply_orders/ui/supply_parameters_window.h"

#include <functional>

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QVBoxLayout>

#include "framework/message_dialog.h"
#include "framework/report_heading.h"
#include "framework/ui/dialog_runner.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/session.h"
#include "framework/ui/child_window_host.h"
#include "pilvo/supply_orders/supply_reports.h"
#include "pilvo/supply_orders/ui/supply_parameter_dialogs.h"
#include "platform/report/ui/preview_dialog.h"

namespace qor::pilvo::supply_orders {

namespace {

QString q(const char* t) { return QString::fromUtf8(t); }

// One tab: its visible title, its name and its help context number. The name is both the widget's
// object name and, in upper case, the key given to PreparerGrilleParam ("TabTVA" becomes
// "TABTVA"), so renaming a tab here also changes which grid is asked for.
struct Page {
    const char* titre;
    const char* nom;
    int aide;
};
// The position of an entry is significant: parametre() casts it to TParametre, Actualiser uses it
// as the row of its column titles, and changerPage tests 6 and 7 by number. Inserting or moving a
// page means changing all of these together.
const Page kPages[] = {{"Livraison", "TabLivraison", 621},         {"Messages", "TabMessages", 623},
                       {"Signataires", "TabSignataires", 625},     {"Destinataires", "TabDestinataires", 627},
                       {"Codes Services", "TabCodeService", 636},  {"TVA", "TabTVA", 629},
                       {"Op. particulières", "TabOpParticulieres", 631}, {"Séries", "TabSeries", 633},
                       {"Divers", "TabDivers", 635}};
// Index of the last entry of kPages, the page that has no grid; it has to follow if pages are
// added.
constexpr int kDivers = 8;

// Enter in the grid opens the current row. The view's own activation is not used: it also follows
// every double click, which opens its dialog by itself.
class EntreeGrille : public QObject {
  public:
    EntreeGrille(QObject* parent, std::function<void()> ouvrir) : QObject(parent), ouvrir_(std::move(ouvrir)) {}

  protected:
    // Consumes Enter once the callback has run, so the grid does not handle the same key as well;
    // other events go on to the normal handling.
    bool eventFilter(QObject* objet, QEvent* evenement) override {
        if (evenement->type() == QEvent::KeyPress) {
            const auto* touche = static_cast<QKeyEvent*>(evenement);
            // Enter on the numeric keypad arrives with KeypadModifier set, so that bit is masked
            // out before testing that no modifier is held. Keypad Enter opens the row, Ctrl+Enter
            // does not.
            if ((touche->key() == Qt::Key_Return || touche->key() == Qt::Key_Enter) &&
                (touche->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
                ouvrir_();
                return true;
            }
        }
        return QObject::eventFilter(objet, evenement);
    }

  private:
    std::function<void()> ouvrir_;
};

}  // namespace

// Builds the widgets, then the actions, then the connections, and loads the first page last,
// because changerPage needs the data module, the grid, the panel and the actions to exist.
TfrmParamAppro::TfrmParamAppro(TdmMain& dm, const SessionContext& session, int niveau, QWidget* parent)
    : QDialog(parent), dm_(dm), session_(session), niveau_(niveau) {
    setObjectName(q("frmParamAppro"));
    setWindowTitle(q("Paramètres approvisionnements"));
    resize(800, 460);  // the nine pages' tabs in one row
    // Without the data module the window has nothing to show: the failure is logged and passed on,
    // and construction stops there.
    try {
        appro_ = std::make_unique<Tdmapprovisionnement>(dm, session);
    } catch (const std::exception&) {
        dm_.Log('E', q("Pilvo : Création du module des données des approvisionnements a échoué."),
                q("TfrmParamAppro.ShowCreateModal"));
        throw;
    }
    PageParametres = new QTabWidget(this);
    PageParametres->setObjectName(q("PageParametres"));
    for (const Page& p : kPages) {
        auto* w = new QWidget(PageParametres);
        w->setObjectName(QString::fromLatin1(p.nom));
        // The layout installs itself on the page; changerPage later fetches it with layout() to
        // insert the grid, and the last page's code casts it back to QVBoxLayout.
        new QVBoxLayout(w);
        PageParametres->addTab(w, q(p.titre));
    }
    DBGrid_VisuListe = new QTableView(this);
    DBGrid_VisuListe->setObjectName(q("DBGrid_VisuListe"));
    DBGrid_VisuListe->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid_VisuListe->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid_VisuListe->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dsGrilleVisu = new DatasetTableModel(this);
    DBGrid_VisuListe->setModel(dsGrilleVisu);

    panneauEtab_ = new QWidget(this);
    auto* fe = new QFormLayout(panneauEtab_);
    lbNumero = new QLabel(session.etablissementId, panneauEtab_);
    lbPatronyme = new QLabel(appro_->PatronymeEtablissement(), panneauEtab_);
    fe->addRow(q("Numéro"), lbNumero);
    fe->addRow(q("Patronyme"), lbPatronyme);

    QWidget* divers = PageParametres->widget(kDivers);
    auto* fd = new QFormLayout();
    seNbFactures = new QSpinBox(divers);
    seNbFactures->setObjectName(q("seNbFactures"));
    // The range is set before the value, so a stored number above 6 is displayed as 6.
    seNbFactures->setRange(0, 6);
    seNbFactures->setValue(appro_->NbExemplairesFacture());
    btAppliquer = new QPushButton(q("Appliquer"), divers);
    btAppliquer->setObjectName(q("btAppliquer"));
    fd->addRow(q("Nombre d'exemplaires des factures"), seNbFactures);
    fd->addRow(QString(), btAppliquer);
    static_cast<QVBoxLayout*>(divers->layout())->addLayout(fd);
    static_cast<QVBoxLayout*>(divers->layout())->addStretch();

    btFermer = new QPushButton(q("Fermer"), this);
    btFermer->setObjectName(q("btFermer"));
    auto* bas = new QHBoxLayout();
    bas->addStretch();
    bas->addWidget(btFermer);
    btAide = new TBoutonAide(this);
    btAide->setObjectName(q("btAide"));
    bas->addWidget(btAide);
    auto* v = new QVBoxLayout(this);
    v->addWidget(PageParametres);
    v->addLayout(bas);

    auto action = [this](const char* texte, const QKeySequence& touche) {
        auto* a = new QAction(q(texte), this);
        if (!touche.isEmpty()) a->setShortcut(touche);
        // The shortcuts work while the focus is anywhere in this window, the grid included, and
        // the actions are added to the window itself because the context menu exists only while it
        // is open.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
        return a;
    };
    ActionAjouter = action("&Ajouter...", QKeySequence(Qt::Key_Insert));
    ActionModifier = action("&Modifier...", QKeySequence());
    ActionSupprimer = action("&Supprimer", QKeySequence(Qt::Key_Delete));
    ActionVisualiser = action("Visualiser...", QKeySequence());
    ActionImprimer = action("Im&primer...", QKeySequence(Qt::CTRL | Qt::Key_P));
    ActionActualiser = action("A&ctualiser", QKeySequence(Qt::Key_F5));
    DBGrid_VisuListe->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scrolling view the position comes in viewport coordinates, hence the mapping from the
    // viewport and not from the grid. The menu is local, but the actions belong to the window and
    // outlive it.
    connect(DBGrid_VisuListe, &QWidget::customContextMenuRequested, this, guarded([this](const QPoint& p) {
                QMenu m(this);
                m.addActions({ActionAjouter, ActionModifier, ActionSupprimer});
                m.addSeparator();
                m.addAction(ActionVisualiser);
                m.addSeparator();
                m.addAction(ActionImprimer);
                m.addSeparator();
                m.addAction(ActionActualiser);
                m.setDefaultAction(ActionModifier);
                m.exec(DBGrid_VisuListe->viewport()->mapToGlobal(p));
            }));
    connect(ActionAjouter, &QAction::triggered, this, guarded([this] { VisuModif(0); }));
    // "Modifier" for a user who may change the row, the view for one who may not.
    const auto ouvrirCourant = guarded([this] {
        // Noted before the dialog opens, so that the reload after a save selects this row again.
        // With no current row both actions are disabled and nothing opens.
        retenu_ = appro_->GetParamCourant();
        if (ActionModifier->isEnabled())
            VisuModif(1);
        else if (ActionVisualiser->isEnabled())
            VisuModif(2);
    });
    connect(ActionModifier, &QAction::triggered, this, ouvrirCourant);
    connect(ActionVisualiser, &QAction::triggered, this, guarded([this] {
                retenu_ = appro_->GetParamCourant();
                VisuModif(2);
            }));
    connect(ActionSupprimer, &QAction::triggered, this, guarded([this] { Supprimer(); }));
    connect(ActionImprimer, &QAction::triggered, this, guarded([this] { Imprimer(); }));
    connect(ActionActualiser, &QAction::triggered, this, guarded([this] { Actualiser(); }));
    connect(DBGrid_VisuListe, &QTableView::doubleClicked, this, guarded([this] {
                // Unlike Enter, a double click opens nothing for a user without write access. The
                // list is reloaded in every case, even after a cancelled dialog, and comes back to
                // the row noted here.
                retenu_ = appro_->GetParamCourant();
                if (ActionModifier->isEnabled()) VisuModif(1);
                Actualiser();
            }));
    DBGrid_VisuListe->installEventFilter(new EntreeGrille(DBGrid_VisuListe, ouvrirCourant));
    connect(btAppliquer, &QPushButton::clicked, this, guarded([this] { Appliquer(); }));
    connect(btFermer, &QPushButton::clicked, this, &QDialog::accept);
    connect(btAide, &QPushButton::clicked, this, guarded([this] { ShowHelpContext(helpContext_); }));
    // Connected only after the tabs were added, since adding the first one already emits
    // currentChanged, before the grid exists. That is why the first page is loaded by an explicit
    // call at the end.
    connect(PageParametres, &QTabWidget::currentChanged, this, guarded([this](int i) { changerPage(i); }));

    const bool ecriture = niveau_ == fmReadWrite;
    ActionAjouter->setEnabled(ecriture);
    seNbFactures->setEnabled(ecriture);
    btAppliquer->setEnabled(ecriture);
    changerPage(0);
}

// The model is a child object, destroyed by the base class after the members, appro_ and its
// dataset included. Detaching it first keeps it from referring to a dataset that is gone.
TfrmParamAppro::~TfrmParamAppro() { dsGrilleVisu->SetDataset(nullptr); }

// Valid only as long as the enumeration's values follow the tab order.
TParametre TfrmParamAppro::parametre() const { return static_cast<TParametre>(PageParametres->currentIndex()); }

void TfrmParamAppro::changerPage(int index) {
    helpContext_ = kPages[index >= 0 && index <= kDivers ? index : 0].aide;
    if (index == kDivers) {
        DBGrid_VisuListe->hide();
        panneauEtab_->hide();
        return;
    }
    QLayout* l = PageParametres->widget(index)->layout();
    // Operations (6) and series (7) are the two pages that show the establishment's number and
    // name above the list.
    const bool etab = index == 6 || index == 7;
    // Changing a widget's parent hides it, so visibility has to be set after the move, here and
    // for the grid below. The panel is added to the layout before the grid to stay above it.
    panneauEtab_->setParent(PageParametres->widget(index));
    panneauEtab_->setVisible(etab);
    if (etab) l->addWidget(panneauEtab_);
    DBGrid_VisuListe->setParent(PageParametres->widget(index));
    l->addWidget(DBGrid_VisuListe);
    DBGrid_VisuListe->show();
    Actualiser();
}

// Reloads the current page's list and restores the selection from retenu_; the last page has no
// list and is left alone.
void TfrmParamAppro::Actualiser() {
    const int index = PageParametres->currentIndex();
    if (index == kDivers) return;
    dm_.RafraichirInstantane();
    // The model lets go of the dataset before its query is prepared and reopened, so the view
    // cannot read rows while they are being replaced.
    dsGrilleVisu->SetDataset(nullptr);
    const int elargie = appro_->PreparerGrilleParam(QString::fromLatin1(kPages[index].nom).toUpper());
    appro_->tqGrilleVisuParam.Open();
    dsGrilleVisu->SetDataset(&appro_->tqGrilleVisuParam);
    DBGrid_VisuListe->setColumnHidden(0, true);
    // Titles by page, then by column, starting at column 1 because column 0 is hidden. Entries not
    // given are null, which hides the column below.
    static const char* const titres[8][4] = {{"Libellé"}, {"Libellé"}, {"Nom", "Grade"}, {"Libellé"}, {"Code", "Libellé"},
                                             {"Taux (%) de TVA"}, {"Code", "Libellé", "Montant"}, {"Code", "Libellé"}};
    const int colonnes = appro_->tqGrilleVisuParam.FieldCount();
    for (int c = 1; c < colonnes; ++c) {
        const char* t = c - 1 < 4 ? titres[index][c - 1] : nullptr;
        if (t) dsGrilleVisu->SetColumnTitle(c, q(t));
        // Set in both directions because the pages share the grid: column 2, hidden for the VAT
        // rates, must reappear for the operations.
        DBGrid_VisuListe->setColumnHidden(c, !t);
    }
    DBGrid_VisuListe->horizontalHeader()->setStretchLastSection(elargie >= 3);
    // The value returned by PreparerGrilleParam counts visible columns from 0, hence the shift
    // past the hidden one: 0 stretches column 1. From 3 upwards the last column is stretched
    // instead.
    if (elargie < 3) DBGrid_VisuListe->horizontalHeader()->setSectionResizeMode(elargie + 1, QHeaderView::Stretch);
    appro_->PositionnerParam(retenu_);
    // Record numbers start at 1 and view rows at 0: record 3 selects row 2. A result below 0
    // selects nothing.
    const int rang = appro_->tqGrilleVisuParam.RecNo() - 1;
    if (rang >= 0) DBGrid_VisuListe->selectRow(rang);
    // A lambda cannot be connected uniquely: the page's earlier connection is replaced instead, so
    // the actions always act on the row the user clicked.
    disconnect(suiviLigne_);
    suiviLigne_ = connect(DBGrid_VisuListe->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                          guarded([this](const QModelIndex& i) {
                              // Moves the dataset to the clicked row, which GetParamCourant then
                              // reports; an invalid index leaves the cursor where it is.
                              if (i.isValid()) appro_->tqGrilleVisuParam.SetRecNo(i.row() + 1);
                              majActions();
                          }));
    majActions();
}

// An id of -1 means no current row. Adding needs no row, so its action is set once in the
// constructor and not here.
void TfrmParamAppro::majActions() {
    const bool ligne = appro_->GetParamCourant() != -1;
    const bool ecriture = niveau_ == fmReadWrite;
    ActionModifier->setEnabled(ligne && ecriture);
    ActionSupprimer->setEnabled(ligne && ecriture);
    ActionVisualiser->setEnabled(ligne);
}

// Opens the current page's dialog in mode 0 (create), 1 (modify) or 2 (view). The list is reloaded
// only when the dialog returns mrOk; an exception is logged and passed on.
void TfrmParamAppro::VisuModif(int mode) {
    // The level is checked again here: a shortcut or a double click reaches the handler whatever the
    // state of the action.
    if (mode != 2 && niveau_ != fmReadWrite) return;
    std::int64_t id = -1;
    int r = mrCancel;
    try {
        // A page matching no case leaves r at mrCancel, so nothing is reloaded.
        switch (parametre()) {
            case TParametre::PointLivraison: r = TfrmDetailLivraison::ShowCreateModal(*appro_, mode, QString(), id); break;
            case TParametre::Message: r = TfrmDetailMessage::ShowCreateModal(*appro_, mode, QString(), id); break;
            case TParametre::Signataire: r = TfrmDetailSignataire::ShowCreateModal(*appro_, mode, QString(), id); break;
            case TParametre::Destinataire: r = TfrmDetailDestinataire::ShowCreateModal(*appro_, mode, QString(), id); break;
            case TParametre::CodeService: r = TfrmDetailCodeService::ShowCreateModal(*appro_, mode, QString(), id); break;
            case TParametre::TauxTVA: r = TfrmDetailTVA::ShowCreateModal(*appro_, mode, id); break;
            case TParametre::Operation: r = TfrmDetailOperation::ShowCreateModal(*appro_, mode, QString(), id); break;
            case TParametre::Serie: r = TfrmDetailSerie::ShowCreateModal(*appro_, mode, id); break;
        }
    } catch (const std::exception&) {
        dm_.Log('I', q("PILVO : Erreur lors de l'affichage d'une fiche détail."), q("TfrmParamAppro.VisuModif"));
        throw;
    }
    // A creation hands back the new row's id, which the reload then selects. For the other modes
    // the caller has already set retenu_.
    if (mode == 0 && r == mrOk) retenu_ = id;
    if (r == mrOk) Actualiser();
}

void TfrmParamAppro::Supprimer() {
    if (niveau_ != fmReadWrite || appro_->GetParamCourant() == -1) return;
    if (MessageDlgQOR(q("Etes-vous sûr de vouloir supprimer cette valeur ?"), mtWarning, mbYesNo, 0) != mrYes) return;
    // The list comes back on the row before the deleted one (the first row's own id when it is first).
    const int rang = appro_->tqGrilleVisuParam.RecNo();
    std::int64_t avant = appro_->GetParamCourant();
    // The cursor is moved up to read the neighbour's id, then put back, because SupprimerParametre
    // receives only the table and not the row. With ids 10, 20, 30 and the cursor on 30, avant
    // becomes 20.
    if (rang > 1) {
        appro_->tqGrilleVisuParam.SetRecNo(rang - 1);
        avant = appro_->GetParamCourant();
        appro_->tqGrilleVisuParam.SetRecNo(rang);
    }
    try {
        appro_->SupprimerParametre(parametre());
    } catch (const EDBMAJImpossible& e) {
        // Only this exact text is shown as it stands; any other refusal gets the general message.
        // The list and retenu_ stay as they were.
        MessageDlgQOR(e.Message() == q("Vous ne pouvez pas supprimer ce paramètre.") ? e.Message()
                                                                                      : q("Impossible de supprimer ce paramètre."),
                      mtWarning, mbOKOnly, 0);
        return;
    } catch (const std::exception& e) {
        dm_.Log('I', q("PILVO : Erreur à la suppression d'un paramètre : ") + QString::fromUtf8(e.what()),
                q("TfrmParamAppro.ActionSupprimerExecute"));
        throw;
    }
    retenu_ = avant;
    Actualiser();
}

void TfrmParamAppro::Appliquer() {
    if (niveau_ != fmReadWrite) return;
    try {
        appro_->MAJnbExemplairesFacture(seNbFactures->value());
    } catch (const EDBMAJImpossible&) {
        MessageDlgQOR(q("Les paramètres approvisionnement ont été modifiés par un autre utilisateur. Veuillez annuler votre saisie."),
                      mtWarning, mbOKOnly, 0);
        // Nothing switches the button back on, so after a concurrent change the window must be
        // reopened to apply a number.
        btAppliquer->setEnabled(false);
    } catch (const std::exception& e) {
        dm_.Log('I', q("PILVO : Erreur à la mise à jour du nombre de factures."),
                q("TfrmParamAppros.btAppliquerClick ") + QString::fromUtf8(e.what()));
        throw;
    }
}

// Reads the rows afresh instead of printing the grid. Unlike the other handlers, a failure ends
// here with a log line and a message, and is not passed on.
void TfrmParamAppro::Imprimer() {
    try {
        dm_.RafraichirInstantane();
        auto lignes = appro_->LireEditionParametres();
        auto etat = CreerEtatParametres(*lignes, TEntetePage::Lire(dm_.MyConnection(), session_.etablissementId));
        report::ui::preview(*etat, this);
    } catch (const std::exception& e) {
        dm_.Log('I', q("PILVO : Erreur à l'édition des paramètres approvisionnement : ") + QString::fromUtf8(e.what()),
                q("TfrmParamAppro.ActionImprimerExecute"));
        MessageDlgQOR(q("Impossible d'éditer les paramètres approvisionnement : consultez le Log pour avoir plus de "
                        "détails sur le problème rencontré."),
                      mtWarning, mbOKOnly, 0);
    }
}

// Returns mrCancel without showing anything when there is no main data module; otherwise returns
// the dialog's result.
int TfrmParamAppro::ShowCreateModal(int niveau) {
    TdmMain* dm = dmMain();
    if (!dm) return mrCancel;
    TfrmParamAppro d(*dm, ContexteSession(), niveau);
    return ExecuterDialogue(d);
}

}  // namespace qor::pilvo::supply_orders
