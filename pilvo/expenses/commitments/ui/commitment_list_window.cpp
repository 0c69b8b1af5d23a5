/*
 * Runs the list of commitments: a selection panel narrows and sorts the grid, and the user's
 * actions work on its current row. A choice in the panel is turned into codes and kept in fields,
 * which Selection() gathers into one value for the data module. RefreshData() rebuilds the grid
 * query from that value, then the titles, the total and the enabled actions. Printing and
 * extraction pass the same value to a second dataset, so they follow the selection on screen. The
 * data module belongs to the window and must exist before the criteria are read or a dataset is
 * attached.
 */
#include "pilvo/expenses/commitments/ui/commitment_list_window.h"
#include "framework/user.h"
#include "pilvo/expenses/liquidations/ui/liquidation_list_window.h"
#include "pilvo/expenses/mandating/ui/mandating_window.h"

#include <QHeaderView>
#include <QMenu>

#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/ui/advanced_selection_window.h"
#include "framework/ui/extraction_window.h"
#include "framework/ui/numeric_edit.h"
#include "framework/ui/session.h"
#include "pilvo/expenses/commitments/commitment_extraction.h"
#include "pilvo/expenses/commitments/ui/commitment_dialog.h"
#include "pilvo/expenses/print_options/ui/print_option_dialog.h"
#include "pilvo/suppliers/ui/supplier_window.h"
#include "pilvo/supply_orders/ui/supply_order_dialog.h"
#include "platform/report/ui/preview_dialog.h"

using namespace qor::pilvo::liquidations;
using namespace qor::pilvo::mandating;
using namespace qor::pilvo::print_options;
using namespace qor::pilvo::suppliers;

namespace qor::pilvo::commitments {

// The position in the table is the position in cbSelection, so the two lists must be changed
// together: index 2, "Un Domaine", gives seDomaine. An index out of range, such as the -1 of a
// combo box with no current item, selects everything.
int TypeSelectionDeIndex(int index) {
    static const int codes[] = {seTout, seService, seDomaine, seActivite, seFournisseur, seAvancee};
    return index >= 0 && index < 6 ? codes[index] : seTout;
}

// Same pairing with cbTri: index 4, "Montant", gives teMontant. An index outside the table falls
// back to teServeur, which no entry of the combo box gives.
int TriDeIndex(int index) {
    static const int codes[] = {teChronologique, teService, teNumero, teFournisseur, teMontant};
    return index >= 0 && index < 5 ? codes[index] : teServeur;
}

// Same pairing with cbOrigine. An index outside the table gives oeAucune, distinct from the
// oeIndifferente of the first entry.
int OrigineDeIndex(int index) {
    static const int codes[] = {oeIndifferente, oeApprovisionnement, oeSaisieManuelle};
    return index >= 0 && index < 3 ? codes[index] : oeAucune;
}

// Sums up a selection as bit flags that CriteresIncompatibles() can test in pairs. Conditions on
// Domaine and Montant give 1 | 16 = 17; the same criterion used twice sets its bit once, and an
// empty list gives 0.
int CriteresUtilises(int type, const ConditionList& conditions) {
    if (type == seDomaine) return 1;
    if (type == seActivite) return 2;
    if (type != seAvancee) return 0;
    int flags = 0;
    for (const objConditionSelection& c : conditions) {
        switch (c.critere) {
            case ceDomaine: flags |= 1; break;
            case ceActivite: flags |= 2; break;
            case ceRubriqueMarche: flags |= 4; break;
            case ceProcedureAchat: flags |= 8; break;
            case ceMontant: flags |= 16; break;
            // Criteria without a flag are ignored here, so they can be combined with any other.
            default: break;
        }
    }
    return flags;
}

// Returns the message of the first pair whose two bits are both set, or an empty string when the
// combination is accepted. 17 holds 1 and 16 and is refused; 3 (Domaine with Activité) and 20
// (Rubrique with Montant) match no pair and pass. The texts are UTF-8 literals, hence the
// conversion.
QString CriteresIncompatibles(int flags) {
    struct Paire {
        int a, b;
        const char* texte;
    } static const paires[] = {
        {1, 4, "Sélection impossible : critères incompatibles \"Domaine\" et \"Rubrique de marché\" "},
        {1, 8, "Sélection impossible : critères incompatibles \"Domaine\" et \"Nomenclature de marché\" "},
        {1, 16, "Sélection impossible : critères incompatibles \"Domaine\" et \"Montant\" "},
        {2, 4, "Sélection impossible : critères incompatibles \"Activité\" et \"Rubrique de marché\" "},
        {2, 8, "Sélection impossible : critères incompatibles \"Activité\" et \"Nomenclature de marché\" "},
        {2, 16, "Sélection impossible : critères incompatibles \"Activité\" et \"Montant\" "},
    };
    // The order of the table decides which message is shown when several pairs clash: flags 1, 4
    // and 16 together report only the pair 1 and 4.
    for (const Paire& p : paires)
        if ((flags & p.a) && (flags & p.b)) return QString::fromUtf8(p.texte);
    return QString();
}

namespace {

void avertir(const QString& texte) { MessageDlgQOR(texte, mtWarning, mbOKOnly, 0); }

// Columns of the list query.
constexpr int kColId = 0, kColService = 2, kColFournisseur = 4, kColMontant = 6, kColNumFournisseur = 8,
              kColMontantMarche = 9;

}  // namespace

TfrmVisuEngagements::TfrmVisuEngagements(QWidget* parent) : TfrmModeleVisu(parent) {
    setObjectName(QStringLiteral("frmVisuEngagements"));
    SetHelpContext(330);
    // The data module comes first because the criteria, the grid's dataset and the first read
    // below all go through dm_. A failure is logged and thrown again, so no window is left without
    // its data.
    try {
        dm_ = std::make_unique<TdmEngagements>(*dmMain(), ContexteSession());
    } catch (const std::exception& e) {
        LogWindowError(QStringLiteral("PILVO : Erreur à la création du DataModule associé à VisuEngagements ") +
                           QString::fromUtf8(e.what()),
                       QStringLiteral("TfrmVisuEngagements.Create"));
        throw;
    }
    selections_ = std::make_unique<TdmSelectionsAvancees>();
    InitialiserCriteres();

    stOrigine = new QLabel(QStringLiteral("Origine"), pnSelection);
    stOrigine->setObjectName(QStringLiteral("stOrigine"));
    cbOrigine = new QComboBox(pnSelection);
    cbOrigine->setObjectName(QStringLiteral("cbOrigine"));

    QList<QAction*> propres;
    const auto action = [&](const char* nom, const char* libelle, const char* aide) {
        return NewWindowAction(this, propres, QString::fromLatin1(nom), QString::fromUtf8(libelle),
                               QString::fromUtf8(aide));
    };
    ActionVoirFournisseurs = action("ActionVoirFournisseurs", "Voir le fournisseur...", "Accès au détail du fournisseur");
    ActionVoirAppro = action("ActionVoirAppro", "Voir l'approvisionnement", "Accès à l'approvisionnement");
    ActionVoirLiquidations = action("ActionVoirLiquidations", "Voir les liquidations ...", "Accès aux liquidations");
    ActionVoirMandats = action("ActionVoirMandats", "Voir les mandats ...", "Accès aux mandats");
    ActionExtraire = action("ActionExtraire", "Extraire", "Extraire|Extraire les engagements au format dbf");
    ActionExtraire->setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+E")));
    ActionExtraire->setIconText(QStringLiteral("&Extraire"));
    // The four jumps depend on the current row and start disabled; dsGrilleVisuDataChange()
    // enables them once a row is known. The extraction works on the whole selection, so it is
    // added apart and keeps its enabled state.
    for (QAction* a : {ActionVoirFournisseurs, ActionVoirAppro, ActionVoirLiquidations, ActionVoirMandats}) {
        a->setEnabled(false);
        AddUserToolAction(a);
    }
    AddUserToolAction(ActionExtraire);
    connect(ActionVoirFournisseurs, &QAction::triggered, this, guarded([this] { VoirFournisseur(); }));
    connect(ActionVoirLiquidations, &QAction::triggered, this, guarded([this] { VoirLiquidations(); }));
    connect(ActionVoirAppro, &QAction::triggered, this, guarded([this] {
                // The supply order is looked up when the action runs, on the row current at that
                // moment. FindField may give no field and the field may be null, so both are
                // tested before its value is read.
                const db::Field* appro = vide() ? nullptr : dm_->tqGrilleVisu.FindField(QStringLiteral("APPROVISIONNEMENT_ID"));
                if (appro && !appro->IsNull())
                    supply_orders::TfrmDetailAppro::VoirApprovisionnement(dm_->Main(), dm_->Session(), appro->AsLargeInt(),
                                                                          this);
            }));
    connect(ActionVoirMandats, &QAction::triggered, this, guarded([this] { VoirMandats(); }));
    connect(ActionExtraire, &QAction::triggered, this, guarded([this] { Extraire(); }));
    // The liquidations, the mandates and the supply orders have no window in this build: their jumps
    // stay disabled.

    auto* separateur = new QAction(this);
    separateur->setSeparator(true);
    auto* avantVoir = new QAction(this);
    avantVoir->setSeparator(true);
    // The menu words the jumps its own way ("Voir Fournisseur..." where the tool bar and the pop-up
    // say "Voir le fournisseur..."): its items run the actions and follow their state.
    const auto entree = [this](QAction* source, const char* libelle) {
        auto* item = new QAction(QString::fromUtf8(libelle), this);
        item->setObjectName(source->objectName() + QStringLiteral("Menu"));
        // Copies the state of the source action to the menu item. It is connected to changed for
        // later updates and called once by hand below, since that signal says nothing of the state
        // the source already has.
        const auto suivre = [item, source] {
            item->setEnabled(source->isEnabled());
            item->setVisible(source->isVisible());
            item->setStatusTip(source->statusTip());
        };
        connect(source, &QAction::changed, item, suivre);
        // The item triggers the source action rather than a handler of its own, so menu, tool bar
        // and pop-up run the same code.
        connect(item, &QAction::triggered, source, &QAction::trigger);
        suivre();
        return item;
    };
    // The list's own actions first, as every list menu gives them, then the jumps and the extraction.
    QMenu* menu = MenuPropre(QStringLiteral("&Engagements"),
                             {ActionAjouter, ActionModifier, ActionSupprimer, ActionSeparateur1, ActionVisualiser,
                              ActionSeparateur2, ActionImprimer, ActionSeparateur3, ActionActualiser, avantVoir,
                              entree(ActionVoirFournisseurs, "Voir Fournisseur..."),
                              entree(ActionVoirAppro, "Voir Approvisionnement..."),
                              entree(ActionVoirLiquidations, "Voir Liquidations..."),
                              entree(ActionVoirMandats, "Voir Mandats..."), separateur, ActionExtraire});
    menu->setToolTip(QStringLiteral("Saisie des engagements"));
    // With this policy Qt builds the grid's pop-up from the actions added to the widget, in the
    // order they are added.
    DBGrid_VisuListe->setContextMenuPolicy(Qt::ActionsContextMenu);
    DBGrid_VisuListe->addActions({ActionVoirFournisseurs, ActionVoirAppro, ActionVoirLiquidations, ActionVoirMandats,
                                  separateur, ActionExtraire});

    // While this flag is up VoletSelectionChange() returns at once, so filling the combo boxes
    // cannot start a read before the dataset is attached.
    remplissage_ = true;
    // The order of these entries, and of those of the two combo boxes below, must match the code
    // tables at the top, which are read by index.
    cbSelection->addItems({QStringLiteral("Tout"), QStringLiteral("Un Service"), QStringLiteral("Un Domaine"),
                           QStringLiteral("Une Activité"), QStringLiteral("Un fournisseur"),
                           QStringLiteral("< Sélection avancée >")});
    cbTri->addItems({QStringLiteral("Ordre chronologique"), QStringLiteral("Service"), QStringLiteral("Numéro engagement"),
                     QStringLiteral("Fournisseur"), QStringLiteral("Montant")});
    cbOrigine->addItems(
        {QStringLiteral("Indifférente"), QStringLiteral("Issu approvisionnement"), QStringLiteral("Saisie manuelle")});
    cbSelection->setCurrentIndex(0);
    cbTri->setCurrentIndex(0);
    cbOrigine->setCurrentIndex(0);
    cbSearch->setEditable(false);
    cbSearch->clear();
    remplissage_ = false;
    // activated is sent only for a choice made by the user, even when he picks the entry already
    // shown. Choosing the advanced selection again therefore reopens its editor, and
    // setCurrentIndex() in the code triggers nothing.
    connect(cbSelection, &QComboBox::activated, this, guarded([this](int) { cbSelectionChange(); }));
    for (QComboBox* c : {cbSearch, cbTri, cbOrigine})
        connect(c, &QComboBox::activated, this, guarded([this](int) { VoletSelectionChange(); }));

    SetVisuOptions(voSelectionner | voTrier);
    SetColumnToResize(kColFournisseur);
    // The dataset is attached before the first read, because RefreshData() resets this model and
    // then counts its columns.
    dsGrilleVisu->SetDataset(&dm_->tqGrilleVisu);
    Actualiser();
    AfficherTotal(true);
}

TfrmVisuEngagements::~TfrmVisuEngagements() {
    // The grid's model lets go of the dataset before it is closed and before dm_, which owns it,
    // is destroyed with the members.
    dsGrilleVisu->SetDataset(nullptr);
    if (dm_) dm_->tqGrilleVisu.Close();
}

void TfrmVisuEngagements::InitialiserCriteres() { criteres_ = dm_->CriteresEngagements(); }

void TfrmVisuEngagements::ResizeRule() {
    TfrmModeleVisu::ResizeRule();
    // There is nothing to place until the constructor has created the origin combo box.
    if (!cbOrigine) return;
    // The origin label and combo box continue the row of cbTri, 24 pixels to its right, and are
    // shown or hidden with it. The combo box takes the width its content asks for, but at least
    // 160 pixels.
    const int x = cbTri->x() + cbTri->width() + 24;
    stOrigine->move(x, cbTri->y() + 4);
    stOrigine->setVisible(cbTri->isVisible());
    cbOrigine->move(x + stOrigine->sizeHint().width() + 8, cbTri->y());
    cbOrigine->resize(std::max(160, cbOrigine->sizeHint().width()), cbTri->height());
    cbOrigine->setVisible(cbTri->isVisible());
}

// True when there is no current row to work on, whether the dataset is closed or open without
// rows. The actions on a commitment test it before they read the row.
bool TfrmVisuEngagements::vide() const {
    return !dm_->tqGrilleVisu.Active() || dm_->tqGrilleVisu.IsEmpty();
}

// Text of a column in the current row, or an empty string when there is none, so a caller need not
// test the dataset first.
QString TfrmVisuEngagements::texteCourant(const QString& colonne) const {
    return vide() ? QString() : dm_->tqGrilleVisu.FieldByName(colonne).AsString();
}

// Identifier stored with the chosen entry of cbSearch, not its visible text. "-1" stands for no
// choice: no current entry, or an entry that carries no identifier.
QString TfrmVisuEngagements::valeurChoisie() const {
    const int i = cbSearch->currentIndex();
    if (i < 0) return QStringLiteral("-1");
    const QString id = cbSearch->itemData(i).toString();
    return id.isEmpty() ? QStringLiteral("-1") : id;
}

// Builds the value that the grid, the print and the extraction share. The value or the conditions
// are filled in only for the types that use them, so conditions kept from an earlier advanced
// selection do not slip into a selection by supplier.
TSelectionEngagements TfrmVisuEngagements::Selection() const {
    TSelectionEngagements s;
    s.type = type_;
    s.origine = origine_;
    s.tri = tri_;
    if (type_ == seService || type_ == seDomaine || type_ == seActivite || type_ == seFournisseur)
        s.valeur = valeurChoisie().trimmed();
    if (type_ == seAvancee) s.conditions = conditions_;
    return s;
}

// Changes the type of selection, then offers its values or its condition editor, and ends with a
// re-read. type_ is set first because the rest, Selection() included, depends on it.
void TfrmVisuEngagements::cbSelectionChange() {
    type_ = TypeSelectionDeIndex(cbSelection->currentIndex());
    cbSearch->clear();
    if (type_ == seAvancee) {
        mSelAvancee->setGeometry(cbSearch->x(), cbSearch->y(), std::max(cbSearch->width(), 300), 42);
        cbSearch->setVisible(false);
        // The editor works on a copy, taken over only on OK; a cancelled edit leaves the former
        // conditions in force.
        ConditionList edite = conditions_;
        // When editeur_ is set it is called in place of the advanced selection dialog, with the
        // same contract: it edits the list it is given and returns mrOk to have it kept.
        const int r = editeur_ ? editeur_(*this, edite)
                               : SelectionAvancee(QStringLiteral("Sélection avancée des engagements"),
                                                  dm_->Operateurs(), criteres_, edite, *selections_,
                                                  QStringLiteral("ENGAGEM"), nomSelection_);
        if (r == mrOk) conditions_ = edite;
        mSelAvancee->setPlainText(LibelleConditions(conditions_, criteres_, dm_->Operateurs()));
        mSelAvancee->setVisible(true);
    } else {
        mSelAvancee->setVisible(false);
        // "Tout" needs no value, so the list of values is hidden for it.
        cbSearch->setVisible(type_ != seTout);
        for (const TValeurSelectionEngagement& v : dm_->RemplirValeursSelection(type_))
            cbSearch->addItem(v.texte, v.id);
    }
    // The first value is taken by default, so a selection by value has an identifier at once. With
    // no entry, valeurChoisie() gives "-1".
    if (cbSearch->count() > 0) cbSearch->setCurrentIndex(0);
    VoletSelectionChange();
}

// Common end of each change in the panel. It reads the origin and the sort again but not the type,
// which cbSelectionChange() sets beforehand.
void TfrmVisuEngagements::VoletSelectionChange() {
    if (remplissage_) return;
    origine_ = OrigineDeIndex(cbOrigine->currentIndex());
    tri_ = TriDeIndex(cbTri->currentIndex());
    Actualiser();
}

void TfrmVisuEngagements::RefreshData() {
    // Only the advanced selection can combine criteria, so it alone is checked before the query is
    // built.
    if (type_ == seAvancee) {
        const QString refus = CriteresIncompatibles(CriteresUtilises(type_, conditions_));
        if (!refus.isEmpty()) {
            avertir(refus);
            // Brings the user back to the condition editor. This call ends in a re-read of its
            // own, so the refused conditions are not queried here.
            cbSelectionChange();
            return;
        }
    }
    const TSelectionEngagements s = Selection();
    // The order matters: the query is set from the selection, then opened, and only then is the
    // model reset, so that it shows the new result.
    RelireListe([&] {
        dm_->DefinirRequeteGrilleVisu(s);
        dm_->tqGrilleVisu.Open();
        dsGrilleVisu->Reset();
    });
    presenterColonnes();
    // The total is that of the amount column of the rows read, and zero when there are none.
    nbcTotal->SetValue(vide() ? Currency() : TotalColonne(kColMontant));
    dsGrilleVisuDataChange();
    RedimensionnerColonne();
}

void TfrmVisuEngagements::presenterColonnes() {
    QHeaderView* h = DBGrid_VisuListe->horizontalHeader();
    const QFontMetrics fm(DBGrid_VisuListe->font());
    // These columns are fetched but not shown. The test on the column count keeps from touching a
    // section that the header does not have.
    for (int c : {kColId, kColService, kColNumFournisseur, kColMontantMarche})
        if (c < dsGrilleVisu->columnCount()) h->setSectionHidden(c, true);
    const struct {
        int colonne;
        const char* titre;
        int largeur;
    } visibles[] = {{1, "Numéro", 10}, {3, "Service", 10}, {4, "Fournisseur", 0},
                    {5, "Origine", 8},  {6, "Montant", 20}, {7, "Date saisie", 13}};
    for (const auto& v : visibles) {
        if (v.colonne >= dsGrilleVisu->columnCount()) continue;
        dsGrilleVisu->SetColumnTitle(v.colonne, QString::fromUtf8(v.titre));
        // A width of 0, as for the supplier, leaves the section alone: that column is the one
        // given to SetColumnToResize().
        if (v.largeur > 0) h->resizeSection(v.colonne, LargeurColonne(fm, v.largeur, QString::fromUtf8(v.titre)));
    }
}

// Sets the actions from the current row and the access mode: changing or deleting needs write
// access and a row, viewing needs only a row. Printing stays enabled on an empty list, as Print()
// itself tells the user that there is nothing to print.
void TfrmVisuEngagements::dsGrilleVisuDataChange() {
    if (!dm_) return;
    const bool liste = !vide();
    const bool ecriture = FormMode() == fmReadWrite;
    ActionModifier->setEnabled(ecriture && liste);
    ActionSupprimer->setEnabled(ecriture && liste);
    ActionVisualiser->setEnabled(liste);
    ActionImprimer->setEnabled(true);
    ActionVoirFournisseurs->setEnabled(liste);
    // The jumps offer only what the user would find there: liquidations awaiting their mandate, or mandates.
    ActionVoirLiquidations->setEnabled(liste && dm_->ALiquidationsNonMandatees(GetIdCourant()));
    // The test on liste comes first, so the data module is not asked about a commitment when there
    // is no current row.
    ActionVoirMandats->setEnabled(liste && dm_->ALiquidationsMandatees(GetIdCourant()));
    // A commitment born of a supply order's validation opens that order in view.
    const db::Field* appro = liste ? dm_->tqGrilleVisu.FindField(QStringLiteral("APPROVISIONNEMENT_ID")) : nullptr;
    ActionVoirAppro->setEnabled(appro && !appro->IsNull());
}

// The numbers given to VisuModif() are those of TfrmDetailEngagement::Mode: 0 creates, 1 modifies,
// 2 views.
void TfrmVisuEngagements::Add() { VisuModif(0); }

void TfrmVisuEngagements::Modify() {
    if (vide()) return;
    // A fully liquidated commitment is refused before the dialog opens; it can still be viewed,
    // since View() makes no such test.
    if (dm_->EstTotalementLiquide(GetIdCourant())) {
        avertir(TdmEngagements::TexteLiquideModification());
        return;
    }
    VisuModif(1);
}

void TfrmVisuEngagements::View() {
    if (!vide()) VisuModif(2);
}

void TfrmVisuEngagements::VisuModif(int mode) {
    try {
        // The list is read again only when the dialog reports a save; a cancelled or unopened
        // dialog leaves the grid as it is.
        if (TfrmDetailEngagement::ShowCreateModal(dm_.get(), mode, this) == mrOk) Actualiser();
    } catch (const std::exception&) {
        dmMain()->ServerLogClient().AddMsgInfo(QStringLiteral("PILVO : Erreur lors de l'affichage de la fiche détail d'un engagement"),
                                               QStringLiteral("TfrmVisuEngagements.VisuModif"));
        // The error is logged, then passed on to the caller instead of being swallowed.
        throw;
    }
}

void TfrmVisuEngagements::Delete() {
    if (vide()) return;
    // The identifier and the number are taken before the question is put, so the deletion applies
    // to the commitment named in it.
    const std::int64_t id = GetIdCourant();
    const QString numero = dm_->GetNumeroCourant();
    if (MessageDlgQOR(QStringLiteral("Etes-vous sûr de vouloir supprimer l'engagement n°") + numero +
                          QStringLiteral(" ?"),
                      mtConfirmation, mbYesNo, 0) != mrYes)
        return;
    // The data module does the work and is given this second question, for a commitment already
    // partly liquidated. Its outcome comes back in r, and only r.Ecrit() means that something was
    // written.
    const ResultatSuppression r = dm_->SupprimerOuSolder(id, [] {
        return MessageDlgQOR(QStringLiteral("Cet engagement est associé à une liquidation partielle, voulez-vous quand "
                                            "même le supprimer ?"),
                             mtConfirmation, mbYesNo, 0) == mrYes;
    });
    if (!r.Ecrit()) {
        // Whatever stopped it (the commitment liquidated or deleted meanwhile, three concurrent changes,
        // a write the base refused), the user is told that nothing was deleted.
        if (!r.message.isEmpty()) avertir(r.message);
        // The commitment is no longer in the base, so the list is read again to drop its row;
        // after the other refusals the rows stay as they are.
        if (r.issue == IssueSuppression::Absent) Actualiser();
        return;
    }
    // The move to the next row is made while the old rows are still loaded, before the re-read
    // replaces them.
    dm_->PositionnerSuivant();
    Actualiser();
}

void TfrmVisuEngagements::VoirFournisseur() {
    if (vide()) return;
    // The supplier dialog gets a data module of its own, which lives for the length of this call.
    TdmFournisseurs fournisseurs(*dmMain(), ContexteSession());
    QString code = texteCourant(QStringLiteral("NUM_FOURNISSEUR"));
    TfrmDetailFournisseur::ShowCreateModal(fournisseurs, 2, code, texteCourant(QStringLiteral("RAISON_SOCIALE")), this,
                                           true);
}

// The commitment as the liquidation list's and the mandating window's selections name it.
QString TfrmVisuEngagements::texteEngagement() const {
    // Both parts are trimmed: number "E12 " and name " Papeterie" give "E12 - Papeterie". Without
    // a current row only " - " would remain, so the callers test vide() first.
    return texteCourant(QStringLiteral("NUM_ENGAGEMENT")).trimmed() + QStringLiteral(" - ") +
           texteCourant(QStringLiteral("RAISON_SOCIALE")).trimmed();
}

// Access level of the session's user for the named action; without a user it is fmNone.
TFormMode TfrmVisuEngagements::niveau(const QString& action) const {
    const TUser* u = dm_->Session().user;
    return u ? u->GetNiveauAcces(action) : fmNone;
}

void TfrmVisuEngagements::VoirLiquidations() {
    if (vide()) return;
    TfrmVisuLiquidations::ShowCreateEngagement(QStringLiteral("Liquidations - ") + dm_->Session().etablissementId,
                                               niveau(QStringLiteral("ActionLiquidations")), texteEngagement());
}

void TfrmVisuEngagements::VoirMandats() {
    if (vide()) return;
    TfrmVisuMandatement::ShowCreate(QStringLiteral("PILVOICON"),
                                    TfrmVisuMandatement::NiveauAcces(niveau(QStringLiteral("ActionDepDocMandat"))),
                                    texteEngagement(), 3);
}

// Describes the selection in words for the page header, where Selection() carries identifiers. The
// value is therefore the visible text of cbSearch, and the conditions are put into a readable
// label.
TEnteteSelectionEngagements TfrmVisuEngagements::enteteSelection() const {
    TEnteteSelectionEngagements e;
    e.type = type_;
    e.origine = origine_;
    e.tri = tri_;
    e.valeur = cbSearch->currentText();
    if (type_ == seAvancee) e.conditions = LibelleConditions(conditions_, criteres_, dm_->Operateurs());
    return e;
}

// Prepares the dataset shared by Print() and Extraire() and leaves it open for them. It is closed
// before its query changes, and the snapshot is refreshed before it is opened, so that the rows
// are read after that refresh.
void TfrmVisuEngagements::SelectionEdition(int infoEdition) {
    dm_->tqEditionEng.Close();
    dm_->PreparerEdition(Selection(), infoEdition);
    dmMain()->RafraichirInstantane();
    dm_->tqEditionEng.Open();
}

void TfrmVisuEngagements::Print() {
    // The kinds of information offered depend on the current selection and are passed to the
    // option dialog, which is shown only when Epcp() holds. Otherwise the general list is printed
    // without a question.
    const int possibles = InfosPossiblesEngagements(Selection());
    int info = ieGenerale;
    if (dm_->Epcp()) {
        int choix = ieGenerale;
        if (TfrmImpDepensesEPCP::ChoixImpressionListe(QStringLiteral("Impression des engagements"), 3401, 4, choix,
                                                      possibles) == mrCancel)
            return;
        // Any choice other than the market one falls back to the general list.
        info = choix == kChoixMarches ? ieMarche : ieGenerale;
    }
    SelectionEdition(info);
    // The test can only come after SelectionEdition(), which has just opened the dataset; with no
    // rows, no report is built.
    if (dm_->tqEditionEng.IsEmpty()) {
        avertir(QStringLiteral("Aucun engagement en attente..."));
        return;
    }
    TEntetePage entete = TEntetePage::Lire(dmMain()->MyConnection(), dm_->Session().etablissementId);
    entete.exercice = dm_->Session().anneeExercice;
    entete.dateTravail = dm_->Session().dateTravail;
    // info selects the report here just as it selected the query in SelectionEdition(); the two
    // must agree, since the report reads the rows of that query.
    auto etat = info == ieMarche ? CreerInfosMarcheEngagements(dm_->tqEditionEng, entete, enteteSelection())
                                 : CreerListeEngagements(dm_->tqEditionEng, entete, enteteSelection());
    report::ui::preview(*etat, this);
}

void TfrmVisuEngagements::Extraire() {
    // Without Epcp() only the general extraction is offered, whatever the selection.
    const int possibles = dm_->Epcp() ? InfosPossiblesEngagements(Selection()) : int(eiGeneral);
    TExtractionInfos infos;
    if (TfrmExtractions::ChoixExtractionEx(QStringLiteral("Extraction des engagements"), 3303, possibles, infos) != mrOk)
        return;
    // Without a file name the extraction ends here, before any query is run.
    if (infos.fileName.isEmpty()) return;
    // Only the answer 2 asks for the market information; the others give the general extraction.
    // The same info then drives both the query and the writing of the file.
    const int info = infos.information == 2 ? ieMarche : ieGenerale;
    SelectionEdition(info);
    // A file is written only when there are rows; the end is told only then.
    if (ExtraireEngagements(dm_->tqEditionEng, info, infos.xmlFormat, infos.fileName))
        MessageDlgQOR(QStringLiteral("Extraction terminée"), mtInformation, mbOKOnly, 0);
}

}  // namespace qor::pilvo::commitments
