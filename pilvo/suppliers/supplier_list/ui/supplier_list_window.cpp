/*
 * Shows the suppliers in a grid window and opens from it the supplier dialog, the print, the
 * extraction and the windows of a supplier's mandates and reversals. Selection() turns the combos,
 * the search box and the advanced conditions into one criteria value; the list query, the go-to
 * search, the extraction and the print all draw on it, so they agree on the same suppliers.
 * RefreshData reruns the query, then puts back the columns, the total, the current row and the
 * state of the actions, in that order. numeroMemorise_ tells it which supplier to stand on, "-1"
 * meaning the current one. geste_ and lignesChoisies_ keep apart rows the user picked and the row
 * he merely stands on.
 */
#include "pilvo/suppliers/supplier_list/ui/supplier_list_window.h"

#include <QHeaderView>
#include <QMenu>
#include <QTimer>
#include <QValidator>
#include <set>

#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/user.h"
#include "framework/ui/advanced_selection_window.h"
#include "framework/ui/extraction_window.h"
#include "framework/ui/main_form.h"
#include "framework/ui/numeric_edit.h"
#include "framework/ui/session.h"
#include "pilvo/expenses/mandating/ui/mandating_window.h"
#include "pilvo/suppliers/supplier_list/ui/supplier_print_dialog.h"
#include "pilvo/suppliers/ui/supplier_window.h"

using namespace qor::pilvo::mandating;
using namespace qor::pilvo::suppliers;

namespace qor::pilvo::supplier_list {

namespace {

// One opener shared by all the windows of this class, built on first use. It is empty until
// SetOuvertureReversements fills it, so callers test it before calling it.
TfrmVisuFournisseurs::OuvertureReversements& ouvertureReversements() {
    static TfrmVisuFournisseurs::OuvertureReversements ouverture;
    return ouverture;
}

using namespace colonnes_fournisseurs;

// Compared as text with FNUMERO. This supplier can be viewed, but Modify and Delete return at once
// on it and their actions are disabled.
const QString kDiversCreanciers = QStringLiteral("00000A");

// Letters typed become capitals as they are typed, so that the text changes once per key.
class Majuscules : public QValidator {
  public:
    using QValidator::QValidator;
    // Rewrites the text in place and accepts anything, the empty text included: "ab1" is already
    // "AB1" when textChanged reaches the search.
    State validate(QString& input, int&) const override {
        input = input.toUpper();
        return Acceptable;
    }
};

// Finds a field's position by name, whatever the case, or gives -1 when the query doesn't return
// it. The cast is there only to call Fields on a const dataset; nothing is modified.
int colonneDe(const db::Dataset& ds, const char* nom) {
    for (int c = 0; c < ds.FieldCount(); ++c)
        if (const_cast<db::Dataset&>(ds).Fields(c).FieldName().compare(QLatin1String(nom), Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

}  // namespace

// The order matters: the data module comes first because the criteria and the grid's dataset are
// taken from it, and the combos and edit boxes must be ready before Actualiser, since Selection()
// reads them.
TfrmVisuFournisseurs::TfrmVisuFournisseurs(QWidget* parent) : TfrmModeleVisu(parent) {
    setObjectName(QStringLiteral("frmVisuFournisseurs"));
    SetHelpContext(310);
    try {
        dm_ = std::make_unique<TdmFournisseurs>(*dmMain(), ContexteSession());
    } catch (const std::exception& e) {
        LogWindowError(QStringLiteral("PILVO : Erreur à la création du DataModule associé à VisuFournisseurs ") +
                           QString::fromUtf8(e.what()),
                       QStringLiteral("TfrmVisuFournisseurs.Create"));
        // Without its data module the window can't work, so the error is logged and passed on, and
        // the construction fails.
        throw;
    }
    selections_ = std::make_unique<TdmSelectionsAvancees>();
    operateurs_ = CreerOperateurs();
    DefinirCriteres();
    // Does nothing when there is no main window.
    panneau_ = [](const QString& texte) {
        if (TMainForm* m = TMainForm::Instance()) m->SetPanelText(2, texte);
    };
    // Reads the state of a main window action by name. When the window or the action is missing,
    // the default EtatAction is returned. SetActionPrincipale can replace this lookup.
    actionPrincipale_ = [](const QString& nom) {
        EtatAction e;
        if (TMainForm* m = TMainForm::Instance())
            if (QAction* a = m->Action(nom)) e = {a->isVisible(), a->isEnabled()};
        return e;
    };

    QList<QAction*> propres;
    const auto action = [&](const char* nom, const char* libelle, const char* aide) {
        return NewWindowAction(this, propres, QString::fromLatin1(nom), QString::fromUtf8(libelle),
                               QString::fromUtf8(aide));
    };
    ActionVoirMandats =
        action("ActionVoirMandats", "Voir Man&dats ...", "Voir Mandats|Afficher les mandats du fournisseur");
    ActionVoirReversements = action("ActionVoirReversements", "Voir &Reversements ...",
                                    "Voir Reversements|Afficher les reversements du fournisseur");
    ActionExtraire = action("ActionExtraire", "&Extraire", "Extraire|Extraire les fournisseurs au format dbf");
    ActionExtraire->setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+E")));
    // These actions act on the current supplier or on the list, so they start disabled;
    // dsGrilleVisuDataChange enables them once there are rows.
    for (QAction* a : {ActionVoirMandats, ActionVoirReversements, ActionExtraire}) {
        a->setEnabled(false);
        AddUserToolAction(a);
    }
    connect(ActionVoirMandats, &QAction::triggered, this, guarded([this] {
                if (ActionVoirMandats->isEnabled()) ActionVoirMandatsExecute();
            }));
    connect(ActionExtraire, &QAction::triggered, this, guarded([this] {
                if (ActionExtraire->isEnabled()) ActionExtraireExecute();
            }));
    connect(ActionVoirReversements, &QAction::triggered, this, guarded([this] {
                if (ActionVoirReversements->isEnabled()) ActionVoirReversementsExecute();
            }));

    // Makes a new separator at each call, as the menu and the grid's context actions need one
    // each. The window is the parent and deletes them.
    const auto separateur = [this] {
        auto* s = new QAction(this);
        s->setSeparator(true);
        return s;
    };
    QAction* avantPropres = separateur();
    QMenu* menu = MenuPropre(QStringLiteral("&Fournisseurs"),
                             {ActionAjouter, ActionModifier, ActionSupprimer, ActionSeparateur1, ActionVisualiser,
                              ActionSeparateur2, ActionImprimer, ActionSeparateur3, ActionActualiser, avantPropres,
                              ActionVoirMandats, ActionVoirReversements, ActionExtraire});
    if (menu) {
        // The status bar says it while the mouse rests on the menu's title.
        menu->setToolTip(QStringLiteral("Gestion des fournisseurs"));
        menu->menuAction()->setStatusTip(QStringLiteral("Gestion des fournisseurs"));
    }
    DBGrid_VisuListe->addActions({separateur(), ActionVoirMandats, ActionVoirReversements, ActionExtraire});
    // Several rows may be chosen for the print, with Ctrl or Shift: the grid selects the row the user
    // stands on as well, and standing on a row is not choosing it.
    DBGrid_VisuListe->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Mouse events of a Qt item view arrive at its viewport, not at the view itself, so
    // eventFilter must watch the viewport to see the clicks.
    DBGrid_VisuListe->viewport()->installEventFilter(this);
    // Recomputed at every selection change from the keys held during the gesture: a plain click
    // gives false, a Ctrl-click or Shift-click gives true.
    connect(DBGrid_VisuListe->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { lignesChoisies_ = (geste_ & (Qt::ControlModifier | Qt::ShiftModifier)) != Qt::NoModifier; });

    remplissage_ = true;
    cbSelection->clear();
    // The position of an entry is the selection type that Selection() stores and compares with the
    // sf constants. Adding or reordering entries means changing those constants too.
    cbSelection->addItems({QStringLiteral("Tout"), QStringLiteral("fournisseurs de l'établissement"),
                           QStringLiteral("fournisseurs non mouvementés"),
                           QStringLiteral("fournisseurs denrées alimentaires"), QStringLiteral("Un mot"),
                           QStringLiteral("Un identifiant"), QStringLiteral(" < sélection avancée >")});
    cbTri->clear();
    // Here too the position is the value used: "Ville", third in the list, gives a sort of 2.
    cbTri->addItems({QStringLiteral("Raison sociale"), QStringLiteral("Numéro"), QStringLiteral("Ville"),
                     QStringLiteral("Code Postal"), QStringLiteral("Engagé en cours"),
                     QStringLiteral("Engagé + liquidé net"), QStringLiteral("Date mandatement"),
                     QStringLiteral("Identifiant")});
    cbSelection->setCurrentIndex(0);
    cbTri->setCurrentIndex(0);
    cbSearch->setEditable(false);
    cbSearch->clear();
    remplissage_ = false;
    setTabOrder(cbSelection, cbTri);
    setTabOrder(cbTri, edAtteindre);

    edRecherche = new QLineEdit(pnSelection);
    edRecherche->setObjectName(QStringLiteral("edRecherche"));
    edRecherche->setValidator(new Majuscules(edRecherche));
    edRecherche->hide();
    edAtteindre->setMaxLength(32);
    edAtteindre->setValidator(new Majuscules(edAtteindre));

    // activated is emitted for the user's choices only, not for setCurrentIndex, and also when he
    // picks the same entry again. That is how choosing the advanced selection a second time
    // reopens its editor.
    connect(cbSelection, &QComboBox::activated, this, guarded([this](int) { cbSelectionChange(); }));
    connect(cbTri, &QComboBox::activated, this, guarded([this](int) { Actualiser(); }));
    connect(edRecherche, &QLineEdit::textChanged, this, guarded([this](const QString&) {
                if (!remplissage_) Actualiser();
            }));
    connect(edAtteindre, &QLineEdit::textChanged, this, guarded([this](const QString& t) { Atteindre(t); }));

    SetVisuOptions(voSelectionner | voTrier | voAtteindre);
    SetColumnToResize(kRaisonSociale);
    dsGrilleVisu->SetDataset(&dm_->qryGrilleFrs);
    ActionVoirMandats->setVisible(actionPrincipale_(QStringLiteral("ActionDepDocMandat")).visible);
    ActionVoirReversements->setVisible(actionPrincipale_(QStringLiteral("ActionReversementDocuments")).visible);
    Actualiser();
    AfficherTotal(true);
}

// The grid's data source is detached before the query is closed and before dm_ is destroyed, so
// that it never refers to a dataset that is gone. Exceptions from the panel are swallowed because
// one leaving a destructor would end the program.
TfrmVisuFournisseurs::~TfrmVisuFournisseurs() {
    // The status panel no longer speaks of this list.
    try {
        afficherEtat(QString());
    } catch (...) {
    }
    dsGrilleVisu->SetDataset(nullptr);
    if (dm_) dm_->qryGrilleFrs.Close();
}

// Visibility and enabling both derive from this function, so both are computed again here. It is
// called at once and must therefore be callable.
void TfrmVisuFournisseurs::SetActionPrincipale(ActionPrincipale f) {
    actionPrincipale_ = std::move(f);
    ActionVoirMandats->setVisible(actionPrincipale_(QStringLiteral("ActionDepDocMandat")).visible);
    ActionVoirReversements->setVisible(actionPrincipale_(QStringLiteral("ActionReversementDocuments")).visible);
    dsGrilleVisuDataChange();
}

void TfrmVisuFournisseurs::DefinirCriteres() { criteres_ = dm_->Criteres(); }

void TfrmVisuFournisseurs::ResizeRule() {
    TfrmModeleVisu::ResizeRule();
    // A resize can come before the constructor has created the box. The base rule runs first
    // because the geometry copied below is the one it gives to cbSearch.
    if (!edRecherche) return;
    // The search box takes the search combo's place; the combo itself never shows here.
    edRecherche->setGeometry(cbSearch->geometry());
    cbSearch->setVisible(false);
}

void TfrmVisuFournisseurs::showEvent(QShowEvent* e) {
    TfrmModeleVisu::showEvent(e);
    // The user comes to the list to find a supplier: the go-to box takes the keys.
    edAtteindre->setFocus();
}

// A query that isn't open counts as empty, so a caller that has tested this may read the current
// row without also testing Active().
bool TfrmVisuFournisseurs::vide() const {
    return !dm_->qryGrilleFrs.Active() || dm_->qryGrilleFrs.IsEmpty();
}

QString TfrmVisuFournisseurs::texteCourant(const QString& colonne) const {
    return vide() ? QString() : dm_->qryGrilleFrs.FieldByName(colonne).AsString();
}

// "-1" stands for no supplier, as it does in numeroMemorise_ and in the codes exchanged with the
// dialog.
QString TfrmVisuFournisseurs::NumeroCourant() const {
    return vide() ? QStringLiteral("-1") : texteCourant(QStringLiteral("FNUMERO"));
}

TSelectionFournisseurs TfrmVisuFournisseurs::Selection() const {
    TSelectionFournisseurs s;
    // A combo with no current entry has index -1, which becomes 0: all the suppliers, sorted by
    // "Raison sociale".
    s.type = std::max(0, cbSelection->currentIndex());
    s.tri = std::max(0, cbTri->currentIndex());
    // The hidden search box may still hold text from an earlier search. It counts only for the two
    // types that show the box, and the conditions only for the advanced type.
    if (s.type == sfMot || s.type == sfIdentifiant) s.texte = edRecherche->text();
    if (s.type == sfAvancee) s.conditions = conditions_;
    return s;
}

void TfrmVisuFournisseurs::afficherEtat(const QString& texte) {
    if (panneau_) panneau_(texte);
}

// With no user in the session the answer is fmNone.
TFormMode TfrmVisuFournisseurs::niveau(const QString& action) const {
    const TUser* u = dm_->Session().user;
    return u ? u->GetNiveauAcces(action) : fmNone;
}

// ---- the list ----

void TfrmVisuFournisseurs::cbSelectionChange() {
    const int type = cbSelection->currentIndex();
    const bool recherche = type == sfMot || type == sfIdentifiant;
    cbSearch->setVisible(false);
    edRecherche->setVisible(recherche);
    if (recherche) edRecherche->setFocus();
    if (type == sfAvancee) {
        // The editor works on a copy, so cancelling keeps the previous conditions. The list is
        // then still refreshed with those, and their wording shown.
        ConditionList edite = conditions_;
        // When editeur_ is set it takes the place of the selection dialog; it must return mrOk for
        // its changes to be kept.
        const int r = editeur_ ? editeur_(*this, edite)
                               : SelectionAvancee(QStringLiteral("Sélection avancée des fournisseurs"), operateurs_,
                                                  criteres_, edite, *selections_, QStringLiteral("FOURNISS"),
                                                  cleSelection_);
        if (r == mrOk) conditions_ = edite;
        // At least 300 wide, so that the wording stays readable: a search combo of 180 gives 300,
        // one of 420 gives 420.
        mSelAvancee->setGeometry(cbSearch->x(), cbSelection->y(), std::max(cbSearch->width(), 300), 42);
        mSelAvancee->setPlainText(LibelleConditions(conditions_, criteres_, operateurs_));
        mSelAvancee->setVisible(true);
    } else {
        mSelAvancee->setVisible(false);
    }
    // Forgets any supplier just created, so that the refresh tries to stay on the current row.
    numeroMemorise_ = QStringLiteral("-1");
    Actualiser();
}

void TfrmVisuFournisseurs::RefreshData() {
    // The supplier to stand on: the one just created or changed, else the current one.
    std::int64_t id = GetIdCourant();
    // The current id was read above, before the query is run again, because the rows and the
    // current position are replaced then. A remembered number takes precedence over it.
    if (numeroMemorise_ != QLatin1String("-1")) id = dm_->GetIdParNumero(numeroMemorise_);
    dm_->SelectionFournisseurs(Selection(), dm_->qryGrilleFrs);
    // An empty amount shows as blank, not as a formatted zero.
    const auto montant = [](const db::Field& f) {
        return f.IsNull() ? QString() : TdmModeleModule::FormatMontant(f.AsCurrency());
    };
    dm_->qryGrilleFrs.SetDisplayHandler(QStringLiteral("ENGAG_ENCOURS"), montant);
    dm_->qryGrilleFrs.SetDisplayHandler(QStringLiteral("ENGAG_PLUS_LIQUIDE"), montant);
    dsGrilleVisu->Reset();
    presenterColonnes();
    nbcTotal->SetValue(vide() ? Currency() : TotalColonne(kEngagePlusLiquide));
    // A negative id means there is no row to return to. This comes before the update of the
    // actions, which depends on the current supplier.
    if (id >= 0) Positionner(id);
    dsGrilleVisuDataChange();
    RedimensionnerColonne();
}

// Shows the listed fields in the order of the table below, whatever their order in the query, and
// hides every other one. The sections must exist already, hence the call after the data source's
// Reset.
void TfrmVisuFournisseurs::presenterColonnes() {
    const db::Dataset& ds = dm_->qryGrilleFrs;
    if (!ds.Active()) return;
    QHeaderView* h = DBGrid_VisuListe->horizontalHeader();
    const QFontMetrics fm(DBGrid_VisuListe->font());
    const struct {
        const char* champ;
        const char* titre;
        int largeur;  // in characters; 0 takes the free width
    } visibles[] = {{"FNUMERO", "Numéro", 7},
                    {"IDENTIFIANT", "Identifiant", 14},
                    {"RAISON_SOCIALE", "Raison Sociale", 0},
                    {"CODE_POSTAL", "Code postal", 6},
                    {"VILLE", "Ville", 18},
                    {"ENGAG_ENCOURS", "Engagé en cours", 14},
                    {"ENGAG_PLUS_LIQUIDE", "Eng. + Liq. net", 14},
                    {"DATE_MANDAT", "Date mandatement", 10}};
    std::set<int> montrees;
    int place = 0;
    for (const auto& v : visibles) {
        const int c = colonneDe(ds, v.champ);
        if (c < 0) continue;
        montrees.insert(c);
        const QString titre = QString::fromUtf8(v.titre);
        dsGrilleVisu->SetColumnTitle(c, titre);
        h->setSectionHidden(c, false);
        // c is the field's fixed logical index, while moveSection wants the position now on
        // screen. place advances only for fields found, so a missing one leaves no gap: without
        // IDENTIFIANT, RAISON_SOCIALE takes position 1.
        h->moveSection(h->visualIndex(c), place++);
        if (v.largeur > 0) h->resizeSection(c, LargeurColonne(fm, v.largeur, titre));
    }
    for (int c = 0; c < ds.FieldCount(); ++c)
        if (!montrees.count(c)) h->setSectionHidden(c, true);
}

// Called at each change of the go-to box. The search gets the same criteria and sort as the list,
// so "first" means first in the order on screen. When nothing matches, the current row stays and
// the panel shows the text in brackets, as in "Aucune solution pour [DUPX]".
void TfrmVisuFournisseurs::Atteindre(const QString& texte) {
    if (texte.isEmpty()) {
        afficherEtat(QString());
        return;
    }
    if (!dm_->qryGrilleFrs.Active()) return;
    const std::int64_t id = dm_->PremierCommencantPar(Selection(), texte);
    if (id < 0) {
        afficherEtat(QStringLiteral("Aucune solution pour [") + texte + QStringLiteral("]"));
        return;
    }
    // Clears the message left by an earlier text that had no match.
    afficherEtat(QString());
    Positionner(id);
    // The row found is the one row shown chosen: the grid, which lets the user choose several rows,
    // would otherwise extend the choice to it while Shift is held for the capitals being typed.
    const QModelIndex trouvee = DBGrid_VisuListe->currentIndex();
    if (trouvee.isValid())
        DBGrid_VisuListe->selectionModel()->select(trouvee, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void TfrmVisuFournisseurs::dsGrilleVisuDataChange() {
    // The notification may arrive while the data module does not exist.
    if (!dm_) return;
    const bool ouverte = dm_->qryGrilleFrs.Active();
    const bool liste = !vide();
    if (ouverte) {
        for (QAction* a : {ActionVisualiser, ActionImprimer, ActionExtraire}) a->setEnabled(liste);
        if (FormMode() == fmReadWrite) {
            // The various creditors are the base's own: seen, never changed nor deleted.
            const bool modifiable = liste && NumeroCourant() != kDiversCreanciers;
            ActionModifier->setEnabled(modifiable);
            ActionSupprimer->setEnabled(modifiable);
        } else {
            // Without read-write access these actions are hidden, not just greyed.
            for (QAction* a : {ActionAjouter, ActionModifier, ActionSupprimer}) a->setVisible(false);
        }
    }
    // The order of the tests counts: the data module is questioned last, only when there is a
    // current supplier and the main window's action is enabled.
    ActionVoirMandats->setEnabled(liste && actionPrincipale_(QStringLiteral("ActionDepDocMandat")).enabled &&
                                  dm_->ExisteLiquidationMandatee(GetIdCourant()));
    // The reversal window lists reversal orders: a supplier whose reversements sit on none has
    // nothing to show there.
    ActionVoirReversements->setEnabled(liste && ouvertureReversements() &&
                                       actionPrincipale_(QStringLiteral("ActionReversementDocuments")).enabled &&
                                       dm_->ExisteReversementOrdonnance(GetIdCourant()));
}

// ---- the supplier dialog ----

int TfrmVisuFournisseurs::dialogue(int mode, QString& code) {
    // When dialogue_ is set it replaces the real dialog. The callers pass mode 0 to create, 1 to
    // modify and 2 to view; code gives the supplier's number and, after a creation, brings back
    // the new one.
    if (dialogue_) return dialogue_(*dm_, mode, code);
    // The dialog's navigator walks the list's own rows, in the list's order.
    return TfrmDetailFournisseur::ShowCreateModal(*dm_, mode, code, QString(), this, false,
                                                  [this](int sens) { return Parcourir(sens); });
}

// Moves the list for the dialog's navigator and returns the number of the supplier reached, or
// "-1" when there is none. sens is 0 for the first row, 1 for the previous, 2 for the next; any
// other value goes to the last.
QString TfrmVisuFournisseurs::Parcourir(int sens) {
    db::PagedQuery& q = dm_->qryGrilleFrs;
    if (!q.Active() || q.IsEmpty()) return QStringLiteral("-1");
    switch (sens) {
        case 0: q.First(); break;
        case 1: q.Prior(); break;
        case 2:
            // The row after the last one read is on the next page.
            if (q.RecNo() == q.RecordCount() && q.CanFetchMore()) q.FetchMore();
            q.Next();
            // Next on the last row runs past the end; Last steps back onto it, so the navigator
            // stays there.
            if (q.Eof()) q.Last();
            break;
        default:
            // The query reads its rows page by page, so the real last row is known only once all
            // the pages are in.
            q.FetchAll();
            q.Last();
            break;
    }
    Positionner(q.Fields(0).AsLargeInt());
    // Leaves just the row reached selected, since this grid allows several.
    DBGrid_VisuListe->selectionModel()->select(DBGrid_VisuListe->currentIndex(),
                                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    return NumeroCourant();
}

// The new number is remembered only when the dialog was confirmed and returned one; RefreshData
// then stands on that supplier. After a cancel, "-1" keeps the current row.
void TfrmVisuFournisseurs::Add() {
    numeroMemorise_ = QStringLiteral("-1");
    QString code = numeroMemorise_;
    if (dialogue(0, code) == mrOk && !code.isEmpty()) numeroMemorise_ = code;
    Actualiser();
}

void TfrmVisuFournisseurs::Modify() {
    // The same rule as the enabling in dsGrilleVisuDataChange; keep the two in step.
    if (vide() || NumeroCourant() == kDiversCreanciers) return;
    QString code = NumeroCourant();
    // The result is not looked at: the navigator may have moved the list while the dialog was
    // open, so the list is refreshed in any case, around the row it now stands on.
    dialogue(1, code);
    numeroMemorise_ = QStringLiteral("-1");
    Actualiser();
}

// Viewing changes no data, so there is no refresh; the list stays where the navigator left it.
void TfrmVisuFournisseurs::View() {
    if (vide()) return;
    numeroMemorise_ = QStringLiteral("-1");
    QString code = NumeroCourant();
    dialogue(2, code);
}

// ---- deletion ----

void TfrmVisuFournisseurs::Delete() {
    if (vide() || NumeroCourant() == kDiversCreanciers) return;
    if (MessageDlgQOR(QStringLiteral("Confirmez-vous la suppression du fournisseur ?"), mtConfirmation, mbYesNo, 0) !=
        mrYes)
        return;
    // This id and the neighbour's are read while the supplier is still in the list; afterwards
    // they could no longer be found from the current row.
    const std::int64_t id = GetIdCourant();
    // The list stands next on the row after it, or before it when it was the last.
    const std::int64_t suivant = GetIdSuivant();
    switch (SuppFournisseur(id)) {
        case IssueSuppression::Supprime:
            numeroMemorise_ = QStringLiteral("-1");
            // Must come before Actualiser: with no remembered number, the refresh keeps the
            // current row, which is now the neighbour. With rows 10, 11 and 12, deleting 11 leads
            // to 12, and deleting 12 leads to 11.
            Positionner(suivant);
            Actualiser();
            break;
        case IssueSuppression::Utilise:
            MessageDlgQOR(QStringLiteral("Le fournisseur a été utilisé, il ne peut être supprimé."), mtWarning, mbOKOnly,
                          0);
            break;
        case IssueSuppression::Echec: break;  // told by SuppFournisseur
    }
}

// Tells the three outcomes apart. A refusal by either the test or the deletion itself gives
// Utilise, for which Delete shows the message. An exception is logged and shown here, so Delete
// adds nothing for Echec.
TfrmVisuFournisseurs::IssueSuppression TfrmVisuFournisseurs::SuppFournisseur(std::int64_t id) {
    try {
        // The test reads what the others have committed up to now.
        dmMain()->RafraichirInstantane();
        if (!dm_->supprimable(id, 1)) return IssueSuppression::Utilise;
        // The supplier, his links and his payees go in one transaction, rolled back on any failure.
        if (!dm_->SupprimerFournisseur(id)) return IssueSuppression::Utilise;
        return IssueSuppression::Supprime;
    } catch (const std::exception& e) {
        dmMain()->Log('W', QString::fromUtf8(e.what()), QStringLiteral(" TfrmVisuFournisseurs.SuppFournisseur"));
        MessageDlgQOR(QStringLiteral("Echec à la suppression du fournisseur"), mtWarning, mbOKOnly, 0);
        return IssueSuppression::Echec;
    }
}

// ---- the rows the user chooses ----

bool TfrmVisuFournisseurs::eventFilter(QObject* watched, QEvent* e) {
    const bool souris = watched == DBGrid_VisuListe->viewport();
    const bool clavier = watched == DBGrid_VisuListe;
    if ((souris && e->type() == QEvent::MouseButtonPress) || (clavier && e->type() == QEvent::KeyPress)) {
        // An event filter runs before the grid handles the event, so the keys are noted before
        // selectionChanged reads them. For a Ctrl-click, geste_ holds Control, the selection
        // changes, lignesChoisies_ becomes true, and the release then clears geste_. The cast
        // holds because mouse and key events both derive from QInputEvent.
        geste_ = static_cast<QInputEvent*>(e)->modifiers();
    } else if ((souris && e->type() == QEvent::MouseButtonRelease) || (clavier && e->type() == QEvent::KeyRelease)) {
        // The grid may still change the selection on the release (a Ctrl-click on a chosen row
        // unchooses it then): the gesture ends once the release was handled, so that a later move of
        // the current row (a refresh, "Atteindre") is not taken for a choice.
        QTimer::singleShot(0, this, [this] { geste_ = Qt::NoModifier; });
    }
    // The filter only observes: the base class decides whether the event goes on to the grid.
    return TfrmModeleVisu::eventFilter(watched, e);
}

// ---- print, extraction, mandates ----

void TfrmVisuFournisseurs::MemoriserSelection() {
    // selectedIndexes gives one index per cell, so two chosen rows of 12 columns give 24 indexes.
    // The set brings them down to two row numbers, in list order.
    std::set<int> lignes;
    if (lignesChoisies_)
        for (const QModelIndex& i : DBGrid_VisuListe->selectionModel()->selectedIndexes()) lignes.insert(i.row());
    std::vector<std::int64_t> ids;
    const db::Dataset& ds = dm_->qryGrilleFrs;
    // Row numbers at or beyond the record count are skipped. If the user has chosen no rows, ids
    // stays empty and tabSelection_ carries just the selection type and the sort.
    if (ds.Active())
        for (int r : lignes)
            if (r < ds.RecordCount()) ids.push_back(ds.CellValue(r, kId).toLongLong());
    tabSelection_ = NouvelleSelectionFournisseurs(std::max(0, cbSelection->currentIndex()),
                                                  std::max(0, cbTri->currentIndex()), ids);
}

// The chosen rows are stored first because the print dialog receives them through tabSelection_;
// the search text and the conditions are passed beside it.
void TfrmVisuFournisseurs::Print() {
    MemoriserSelection();
    const TSelectionFournisseurs s = Selection();
    TImpApFournisseurs::ShowCreateModal(*dm_, tabSelection_, s.texte, s.conditions, this);
}

void TfrmVisuFournisseurs::ActionExtraireExecute() {
    int information = 0, format = 0;
    QString fichier;
    TfrmExtractions::ChoixExtraction(QStringLiteral("Extraction des fournisseurs"), 317, information, false, false,
                                     format, fichier);
    // No file name means no extraction. Format 1 writes XML and any other value dbf. Both take the
    // criteria of the list, not the rows chosen in the grid.
    if (fichier.isEmpty()) return;
    if (format == 1)
        dm_->ExtraireXmlFournisseurs(fichier, Selection());
    else
        dm_->ExtraireDbfFournisseurs(fichier, Selection());
}

// Applies to every window of this class. One already open takes it into account the next time its
// actions are updated.
void TfrmVisuFournisseurs::SetOuvertureReversements(OuvertureReversements ouverture) {
    ouvertureReversements() = std::move(ouverture);
}

void TfrmVisuFournisseurs::ActionVoirReversementsExecute() {
    // The opener is tested again because calling an empty one would fail. It receives the
    // supplier's name, not the number, and the user's access level for the reversal documents.
    if (vide() || !ouvertureReversements()) return;
    ouvertureReversements()(texteCourant(QStringLiteral("RAISON_SOCIALE")),
                            niveau(QStringLiteral("ActionReversementDocuments")));
}

// Opens the mandate window limited to one supplier, named by RAISON_SOCIALE, with the user's own
// access level for mandates rather than this list's mode.
void TfrmVisuFournisseurs::ActionVoirMandatsExecute() {
    if (vide()) return;
    TfrmVisuMandatement::ShowCreate(QStringLiteral("PILVO"),
                                    TfrmVisuMandatement::NiveauAcces(niveau(QStringLiteral("ActionDepDocMandat"))),
                                    texteCourant(QStringLiteral("RAISON_SOCIALE")), TfrmVisuMandatement::UnFournisseur);
}

}  // namespace qor::pilvo::supplier_list
