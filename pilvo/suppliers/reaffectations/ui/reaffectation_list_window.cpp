/*
 * Shows the pending reaffectations in a grid and routes each user action through the data module
 * this window owns. RefreshData builds the query from the selection, value and sort combos,
 * reopens the dataset and returns to the row that was current. Creation, modification, view and
 * deletion go through the replaceable saisie_ callback, and all but creation first check that the
 * row is still pending. While code fills the combos, remplissage_ mutes their handlers, so one
 * choice by the user leads to one reload.
 */
#include "pilvo/suppliers/reaffectations/ui/reaffectation_list_window.h"

#include <QHeaderView>

#include "framework/message_dialog.h"
#include "framework/ui/session.h"
#include "pilvo/suppliers/reaffectations/ui/reaffectation_entry_window.h"
#include "platform/report/ui/preview_dialog.h"

namespace qor::pilvo::reaffectations {

namespace {

const QString kModifieParAutre = QStringLiteral(
    "Les informations que vous manipulez ont été modifiées par un autre utilisateur.\rVeuillez rafraîchir votre "
    "affichage (F5)");

// The page header of the prints: the establishment read from the base, the session's year and date.
TEntetePage Entete(TdmMain& dm, const SessionContext& s) {
    TEntetePage e = TEntetePage::Lire(dm.MyConnection(), s.etablissementId);
    e.exercice = s.anneeExercice;
    e.dateTravail = s.dateTravail;
    return e;
}

}  // namespace

// The data module and both callbacks exist before anything can use them, the combos are filled
// before their signals are connected, and the first load comes last, when the selection and sort
// already have their starting values.
TfrmVisuReaffectMarche::TfrmVisuReaffectMarche(QWidget* parent) : TfrmModeleVisu(parent) {
    setObjectName(QStringLiteral("frmVisuReaffectMarche"));
    MenuPropre(QStringLiteral("&Réaffectations"));
    SetHelpContext(362);
    dm_ = std::make_unique<TdmReaffectMarche>(*dmMain(), ContexteSession());
    saisie_ = [](TdmReaffectMarche& dm, int mode, std::int64_t& id) { return TfrmReaffectMarche::ShowCreateModal(dm, mode, id); };
    apercu_ = [this](report::Report& r) { report::ui::preview(r, this); };
    // A failure to attach the dataset is logged and the construction goes on, so the window still
    // opens.
    try {
        dsGrilleVisu->SetDataset(&dm_->tqGrilleVisu);
    } catch (const std::exception& e) {
        LogWindowError(QStringLiteral("PILVO : Erreur à la création du DataModule associé à VisuReaffectMarche"),
                       QString::fromUtf8(e.what()));
    }
    remplissage_ = true;
    cbSelection->clear();
    // The position in this list is the selection code: 0, 1 or 2 goes unchanged to the data module
    // and is compared by number when printing, so reordering the items would change the filter.
    // The sort combo's index is passed on in the same way.
    cbSelection->addItems({QStringLiteral("Tout"), QStringLiteral("Un service"), QStringLiteral("Un compte")});
    cbSelection->setCurrentIndex(0);
    cbTri->clear();
    cbTri->addItems({QStringLiteral("Ordre chronologique"), QStringLiteral("Imputation")});
    cbTri->setCurrentIndex(0);
    cbSearch->setEditable(false);
    remplissage_ = false;
    SetColumnToResize(9);  // "Montant" takes the free width
    connect(cbSelection, &QComboBox::currentIndexChanged, this, guarded([this] { cbSelectionChange(); }));
    connect(cbSearch, &QComboBox::currentIndexChanged, this, guarded([this] { VoletSelectionChange(); }));
    connect(cbTri, &QComboBox::currentIndexChanged, this, guarded([this] { VoletSelectionChange(); }));
    Actualiser();
}

// dm_ is destroyed before the base class and its grid, so the grid's source is detached first;
// otherwise it would keep pointing at a dataset that no longer exists.
TfrmVisuReaffectMarche::~TfrmVisuReaffectMarche() {
    dsGrilleVisu->SetDataset(nullptr);
    if (dm_) dm_->tqGrilleVisu.Close();
}

// Gives the id stored behind the chosen value, as text for the query, or "-1" when no value is
// current, as happens when the value list came back empty.
QString TfrmVisuReaffectMarche::valeurRecherche() const {
    if (cbSearch->currentIndex() < 0) return QStringLiteral("-1");
    return QString::number(cbSearch->currentData().toLongLong()).trimmed();
}

void TfrmVisuReaffectMarche::RefreshData() {
    // The current id must be read before the query is rebuilt, since reopening the dataset loses
    // the position.
    const std::int64_t courant = dm_->GetIdCourant();
    // The list reads outside any transaction left open, as others committed it.
    dm_->Main().RafraichirInstantane();
    dm_->ConstruireRequeteGrille(cbSelection->currentIndex(), valeurRecherche(), cbTri->currentIndex());
    dm_->tqGrilleVisu.Open();
    dsGrilleVisu->Reset();
    // The headers are set again after each Reset, and the row is restored before the grid is
    // synchronised with the dataset. The last call adjusts the actions to the rows just read.
    presenterColonnes();
    dm_->Positionner(courant);
    syncGridToDataset();
    RedimensionnerColonne();
    dsGrilleVisuDataChange();
}

// Columns are matched by position, so both arrays must follow the field order of the grid's query.
// An empty title hides its column: here 0, 5 and 8.
void TfrmVisuReaffectMarche::presenterColonnes() {
    QHeaderView* h = DBGrid_VisuListe->horizontalHeader();
    const QString titres[] = {QString(), QStringLiteral("Bordereau"), QStringLiteral("Mandat"),
                              QStringLiteral("Date mandatement"), QStringLiteral("Imputation"), QString(),
                              QStringLiteral("Liquidation"), QStringLiteral("Fournisseur"), QString(),
                              QStringLiteral("Montant")};
    // In characters: a date, slip and mandate numbers, service and account, a supplier's name, an amount.
    const int largeurs[] = {0, 6, 6, 10, 14, 0, 9, 32, 0, 14};
    for (int c = 0; c < dsGrilleVisu->columnCount() && c < 10; ++c) {
        h->setSectionHidden(c, titres[c].isEmpty());
        if (titres[c].isEmpty()) continue;
        dsGrilleVisu->SetColumnTitle(c, titres[c]);
        h->resizeSection(c, LargeurColonne(DBGrid_VisuListe->fontMetrics(), largeurs[c], titres[c]));
    }
    h->setDefaultAlignment(Qt::AlignCenter);
}

void TfrmVisuReaffectMarche::cbSelectionChange() {
    if (remplissage_) return;
    // Clearing and filling cbSearch moves its current index, which would start a reload at each
    // step. The flag is lowered before the final call, which would otherwise return without
    // reloading.
    remplissage_ = true;
    cbSearch->clear();
    cbSearch->setVisible(cbSelection->isVisible() && cbSelection->currentIndex() > 0);
    for (const auto& l : dm_->RemplirValeursSelection(cbSelection->currentIndex()))
        cbSearch->addItem(l.texte, QVariant::fromValue<qlonglong>(l.id));
    cbSearch->setCurrentIndex(cbSearch->count() > 0 ? 0 : -1);
    remplissage_ = false;
    VoletSelectionChange();
}

void TfrmVisuReaffectMarche::VoletSelectionChange() {
    if (remplissage_) return;
    Actualiser();
}

// Adding needs only write mode, so it stays possible on an empty list. Modifying and deleting need
// write mode and a row; viewing and printing need just a row.
void TfrmVisuReaffectMarche::dsGrilleVisuDataChange() {
    if (!dm_ || !dm_->tqGrilleVisu.Active()) return;
    const bool ecriture = FormMode() == fmReadWrite;
    const bool rempli = !dm_->tqGrilleVisu.IsEmpty();
    ActionAjouter->setEnabled(ecriture);
    ActionModifier->setEnabled(ecriture && rempli);
    ActionSupprimer->setEnabled(ecriture && rempli);
    ActionVisualiser->setEnabled(rempli);
    ActionImprimer->setEnabled(rempli);
}

void TfrmVisuReaffectMarche::Add() {
    // The callback's return value is not used: an id still at -1 means that nothing was created.
    // The list is reread in both cases, but the cursor moves only for a new id.
    std::int64_t id = -1;
    saisie_(*dm_, TfrmReaffectMarche::Creation, id);
    RefreshData();
    if (id != -1) {
        dm_->Positionner(id);
        syncGridToDataset();
    }
}

// Returns true when the entry window was called, whatever came of it, and false when there is no
// row or the reaffectation is no longer pending. The pending check uses the reaffectation's id,
// while the entry window works by the liquidation's id.
bool TfrmVisuReaffectMarche::ouvrirCourante(int mode) {
    if (!dm_->tqGrilleVisu.Active() || dm_->tqGrilleVisu.IsEmpty()) return false;
    const std::int64_t reaffectation = dm_->tqGrilleVisu.FieldByName(QStringLiteral("REAFFECTATION_ID")).AsLargeInt();
    std::int64_t liquidation = dm_->tqGrilleVisu.FieldByName(QStringLiteral("LIQUIDATION_ID")).AsLargeInt();
    if (!dm_->EstEnAttente(reaffectation)) {
        MessageDlgQOR(kModifieParAutre, mtWarning, mbOKOnly, 0);
        return false;
    }
    saisie_(*dm_, mode, liquidation);
    return true;
}

void TfrmVisuReaffectMarche::Delete() {
    if (MessageDlgQOR(QStringLiteral("Etes-vous sûr de vouloir supprimer cette réaffectation ?"), mtWarning, mbYesNo, 0) !=
        mrYes)
        return;
    if (ouvrirCourante(TfrmReaffectMarche::Suppression)) RefreshData();
}

void TfrmVisuReaffectMarche::Modify() { ouvrirCourante(TfrmReaffectMarche::Modification); }

void TfrmVisuReaffectMarche::View() { ouvrirCourante(TfrmReaffectMarche::Visualisation); }

void TfrmVisuReaffectMarche::ActionImprimerExecute() {
    TdmVisuDocReaffMarche docs(dm_->Main(), dm_->Session(), Entete(dm_->Main(), dm_->Session()));
    QString selection;
    if (cbSelection->currentIndex() == 1) selection = QStringLiteral("Service ") + cbSearch->currentText();
    if (cbSelection->currentIndex() == 2) selection = QStringLiteral("Compte d'imputation :  ") + cbSearch->currentText();
    // The print filter is built from the same three combo values as the grid, and selection only
    // words it for the heading, staying empty for "Tout". The list is reread only when the print
    // reports true.
    if (docs.ImprimerEnAttente(
            dm_->ConstruireFiltreEdition(cbSelection->currentIndex(), valeurRecherche(), cbTri->currentIndex()), selection,
            apercu_))
        RefreshData();
}

}  // namespace qor::pilvo::reaffectations
