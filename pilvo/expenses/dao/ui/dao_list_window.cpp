/*
 * Shows the waiting DAOs in a grid fed by one data module and offers the actions on them. Opening
 * and refreshing follow the same order: the query is opened for the chosen origin, two flags are
 * read, the dataset is attached to the grid, the columns are laid out, then the actions are
 * enabled. Moving to another row only re-evaluates the actions, using the flags kept from the last
 * load. Writes go through the module, and a refusal comes back as a message to show.
 */
#include "pilvo/expenses/dao/ui/dao_list_window.h"

#include <QCloseEvent>
#include <QHeaderView>

#include "framework/message_dialog.h"
#include "framework/report_heading.h"
#include "framework/ui/main_form.h"
#include "framework/ui/session.h"
#include "framework/user.h"
#include "pilvo/expenses/dao/dao_reports.h"
#include "pilvo/expenses/dao/ui/dao_detail_window.h"
#include "pilvo/expenses/print_options/ui/print_option_dialog.h"
#include "platform/report/ui/preview_dialog.h"

using namespace qor::pilvo::print_options;

namespace qor::pilvo::dao {

namespace {

void avertir(const QString& texte) { MessageDlgQOR(texte, mtWarning, mbOKOnly, 0); }

// Loading needs both a user id and a connection, so without a user or a main data module the
// result is a default-constructed TRestrictions.
TRestrictions restrictionsCourantes(const SessionContext& s) {
    if (!s.user || !dmMain()) return {};
    return TRestrictions::Charger(dmMain()->MyConnection(), s.user->UtilisateurId(), s.etablissementId);
}

}  // namespace

TfrmVisuDAO::TfrmVisuDAO(QWidget* parent) : TfrmModeleVisu(parent) {
    setObjectName(QStringLiteral("frmVisuDAO"));
    setWindowTitle(QStringLiteral("DAO en attente"));
    SetHelpContext(355);
    try {
        const SessionContext s = ContexteSession();
        dm_ = std::make_unique<TdmDAO>(*dmMain(), s, restrictionsCourantes(s));
    } catch (const std::exception& e) {
        LogWindowError(QStringLiteral("PILVO : Erreur à la création du DataModule associé à VisuDAO"),
                       QString::fromUtf8(e.what()));
        // Rethrown after logging so that no window exists without its module: most methods below
        // use dm_ without testing it.
        throw;
    }
    // The origin is the one selection: the template's sort and go-to rows stay hidden.
    lbSelection->setText(QStringLiteral("Origine"));
    cbSelection->clear();
    cbSelection->addItems({QStringLiteral("Indifférente"), QStringLiteral("DAO comptable"), QStringLiteral("DAO régisseur")});
    cbSelection->setCurrentIndex(0);
    cbSearch->setVisible(false);
    // Connected after the items and the index are set, so filling the box does not start a refresh
    // before the list is first opened.
    connect(cbSelection, &QComboBox::currentIndexChanged, this, guarded([this](int) { RefreshData(); }));

    // Each action goes both to the grid, whose context menu is built from its own actions, and to
    // the user tools. The guarded wrapper is applied here, so the handlers passed in need none of
    // their own.
    const auto action = [this](const QString& nom, const QString& caption, const QString& hint,
                               std::function<void()> f) {
        QAction* a = new QAction(caption, this);
        a->setObjectName(nom);
        AppliquerConseil(a, hint);
        connect(a, &QAction::triggered, this, guarded(std::move(f)));
        DBGrid_VisuListe->addAction(a);
        AddUserToolAction(a);
        return a;
    };
    ActionRejeterRappeler = action(QStringLiteral("ActionRejeterRappeler"), QStringLiteral("&Rejeter / Rappeler"),
                                   QStringLiteral("Rejeter / Rappeler"), [this] { ActionREjeterRappelerExecute(); });
    ActionImprimerRejets = action(QStringLiteral("ActionImprimerRejets"), QStringLiteral("I&mprimer Rejets"),
                                  QStringLiteral("Imprimer Rejets|Imprimer les dépenses rejetées"),
                                  [this] { ActionImprimerRejetsExecute(); });
    ActionValider = action(QStringLiteral("ActionValider"), QStringLiteral("Valider"),
                           QStringLiteral("Valider|Valider l'ensemble des DAO en attente (toutes origines)"),
                           [this] { ActionValiderExecute(); });
    DBGrid_VisuListe->setContextMenuPolicy(Qt::ActionsContextMenu);
    // A DAO is never created nor deleted here.
    for (QAction* a : {ActionAjouter, ActionSupprimer}) {
        a->setVisible(false);
        DBGrid_VisuListe->removeAction(a);
    }
    MenuPropre(QStringLiteral("DAO en attente"), {ActionModifier, ActionVisualiser, ActionSeparateur2, ActionImprimer,
                                                  ActionRejeterRappeler, ActionImprimerRejets, ActionValider,
                                                  ActionSeparateur3, ActionActualiser});
    dm_->OuvrirListe(Filtre());
    lireEtat();
    dsGrilleVisu->SetDataset(&dm_->qrGrilleVisu);
    presenterColonnes();
    majActions();
}

// The dm_ member is destroyed right after this body, while the grid lives on until the base class
// is destroyed. Detaching first keeps the grid from reading a dataset that is gone.
TfrmVisuDAO::~TfrmVisuDAO() { dsGrilleVisu->SetDataset(nullptr); }

// The cases follow the order in which the constructor fills the box: 1 is "DAO comptable", 2 is
// "DAO régisseur". Index 0, or -1 when nothing is selected, gives all origins.
FiltreOrigine TfrmVisuDAO::Filtre() const {
    switch (cbSelection->currentIndex()) {
        case 1:
            return FiltreOrigine::Comptable;
        case 2:
            return FiltreOrigine::Regisseur;
        default:
            return FiltreOrigine::Toutes;
    }
}

bool TfrmVisuDAO::vide() const { return !dm_ || !dm_->qrGrilleVisu.Active() || dm_->qrGrilleVisu.IsEmpty(); }

// Hides every column, then shows the five listed ones in this order, found by name whatever their
// place in the query. A name the query lacks is skipped and uses up no position. The dataset must
// already be attached, since the header sections come from it.
void TfrmVisuDAO::presenterColonnes() {
    QHeaderView* header = DBGrid_VisuListe->horizontalHeader();
    const QFontMetrics fm(DBGrid_VisuListe->font());
    auto& q = dm_->qrGrilleVisu;
    const std::vector<std::tuple<QString, QString, int>> visibles{
        {QStringLiteral("CODESERVICE"), QStringLiteral("Imputation"), 16},
        {QStringLiteral("MONTANT"), QStringLiteral("Montant  "), 16},
        {QStringLiteral("RAISON_SOCIALE"), QStringLiteral("Fournisseur / Régisseur"), 30},
        {QStringLiteral("TYPE"), QStringLiteral("Origine"), 12},
        {QStringLiteral("VALIDITE"), QStringLiteral("Validité    "), 12}};
    for (int c = 0; c < dsGrilleVisu->columnCount(); ++c) header->setSectionHidden(c, true);
    int ordre = 0;
    for (const auto& [nom, titre, largeur] : visibles) {
        for (int c = 0; c < q.FieldCount(); ++c) {
            if (q.Columns().at(static_cast<size_t>(c)).name.compare(nom, Qt::CaseInsensitive) != 0) continue;
            header->setSectionHidden(c, false);
            dsGrilleVisu->SetColumnTitle(c, titre);
            header->resizeSection(c, LargeurColonne(fm, largeur, titre));
            // moveSection expects visual positions, and earlier moves may have shifted this
            // column, so its logical index is converted first. If MONTANT is field 7, it is moved
            // from wherever it now stands to position 1, just after CODESERVICE.
            header->moveSection(header->visualIndex(c), ordre++);
            // The origin column takes the free width.
            if (nom == QLatin1String("TYPE")) SetColumnToResize(c);
        }
    }
    RedimensionnerColonne();
}

void TfrmVisuDAO::majActions() {
    const bool rien = vide();
    const bool majAutorisee = FormMode() == fmReadWrite;
    ActionValider->setVisible(majAutorisee);
    ActionVisualiser->setEnabled(!rien);
    ActionImprimer->setEnabled(!rien);
    // This is read even when the list is empty; the tests on it below count only together with
    // !rien. A row with type "R" and validity "R" cannot be modified but can be recalled.
    const TLigneListeDAO l = dm_->LigneCourante();
    ActionModifier->setEnabled(!rien && majAutorisee && l.validite != QLatin1String("R"));
    ActionRejeterRappeler->setEnabled(!rien && majAutorisee && l.type.trimmed() == QLatin1String("R"));
    ActionValider->setEnabled(!rien && toutesCorrectes_);
    ActionImprimerRejets->setEnabled(!rien && Filtre() != FiltreOrigine::Comptable && rejets_);
    for (QAction* a : {ActionAjouter, ActionSupprimer}) a->setVisible(false);
}

void TfrmVisuDAO::lireEtat() {
    // What the validation and the print of rejects depend on is read at each refresh, not at each row.
    toutesCorrectes_ = dm_->ToutesDAOCorrectes();
    rejets_ = dm_->ExisteRejets();
}

void TfrmVisuDAO::dsGrilleVisuDataChange() {
    if (dm_) majActions();
}

void TfrmVisuDAO::RefreshData() {
    // The grid lets go of the dataset before the query is reopened, so it never reads rows while
    // they are being replaced.
    dsGrilleVisu->SetDataset(nullptr);
    dm_->OuvrirListe(Filtre());
    lireEtat();
    dsGrilleVisu->SetDataset(&dm_->qrGrilleVisu);
    presenterColonnes();
    syncGridToDataset();
    majActions();
}

void TfrmVisuDAO::Modify() {
    TfrmDetailDAO::ShowCreateModal(1, this);
    // Refreshes whatever the dialog answered, because "Suivant" may have saved several DAOs before
    // it was closed. View changes no DAO and so skips this.
    RefreshData();
}

void TfrmVisuDAO::View() { TfrmDetailDAO::ShowCreateModal(2, this); }

// The choice sets both the query and the report: market assignments have their own report, and the
// other choices share one that receives the choice. The origin filter on screen applies to prints
// too.
void TfrmVisuDAO::imprimer(int choix) {
    dm_->DefinirRequeteListe(choix, Filtre());
    dm_->OuvrirListeImpression();
    if (dm_->qrListe.IsEmpty()) {
        avertir(QStringLiteral("Aucune dépense à imprimer..."));
        return;
    }
    const TEntetePage entete = TEntetePage::Lire(dmMain()->MyConnection(), dm_->Session().etablissementId);
    auto etat = choix == ImpressionMarches ? CreerListeDAOMarche(dm_->qrListe, entete, Filtre())
                                           : CreerListeDAO(dm_->qrListe, entete, choix, Filtre());
    report::ui::preview(*etat, this);
}

void TfrmVisuDAO::Print() {
    int choix = ImpressionGenerale;
    if (TfrmImpDepensesEPCP::ChoixImpressionDAO(QStringLiteral("Impression des liquidations"), 3551, 7, choix) ==
        mrCancel)
        return;
    imprimer(choix);
}

void TfrmVisuDAO::ActionImprimerRejetsExecute() { imprimer(ImpressionRejets); }

void TfrmVisuDAO::ActionREjeterRappelerExecute() {
    const TLigneListeDAO l = dm_->LigneCourante();
    // A negative id means there is no current row.
    if (l.daoId < 0) return;
    // The second argument tells the module whether the row is already rejected: validity "R" gives
    // true, any other value false. The list is reloaded only on success; a refusal leaves it as it
    // was and shows the reason.
    const ResultatDAO r = dm_->RejeterRappeler(l.daoId, l.validite == QLatin1String("R"));
    if (r.fait)
        RefreshData();
    else
        avertir(r.message);
}

// Shows the refusal itself, so a caller only has to handle success.
bool TfrmVisuDAO::ValiderDepenses() {
    const ResultatDAO r = dm_->ValiderDepenses();
    if (!r.fait) avertir(r.message);
    return r.fait;
}

void TfrmVisuDAO::ActionValiderExecute() {
    if (MessageDlgQOR(QStringLiteral("Après validation les dépenses ne pourront plus être ni modifiées  ni imprimées. "),
                      mtConfirmation, TMsgDlgButtons{mbOK, mbCancel}, 0) == mrOk) {
        if (ValiderDepenses())
            MessageDlgQOR(QStringLiteral("Validation correctement terminée"), mtInformation, mbOKOnly, 0);
    }
    // Runs after a cancel or a refusal as well, so the rows and the two flags behind the actions
    // are read again in every case.
    RefreshData();
}

void TfrmVisuDAO::closeEvent(QCloseEvent* e) {
    TfrmModeleVisu::closeEvent(e);
    // The main window's action follows what still waits.
    if (e->isAccepted())
        RafraichirMenusPrincipaux();
}

}  // namespace qor::pilvo::dao
