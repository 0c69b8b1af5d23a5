/*
 * Ties the filter boxes, the grid and the actions to the queries of the TdmLiquidations that the
 * window owns. A change of filter or sort ends in RefreshData, which defines and reopens the grid
 * query, lays out the columns, puts back the current row and recomputes the total and the
 * permitted actions. Printing and extraction read a second query, prepared by PreparerListe from
 * the same boxes. Two fields carry state between the handlers: remplissage_ silences refreshes
 * while the boxes are being filled, and aRetrouver_ holds the id of the liquidation to select
 * again, or -1.
 */
#include "pilvo/expenses/liquidations/ui/liquidation_list_window.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>

#include "framework/main_queries.h"
#include "framework/message_dialog.h"
#include "framework/report_heading.h"
#include "framework/ui/advanced_selection_window.h"
#include "framework/ui/extraction_window.h"
#include "framework/ui/main_form.h"
#include "framework/ui/numeric_edit.h"
#include "framework/ui/session.h"
#include "pilvo/expenses/liquidations/ui/liquidation_dialog.h"
#include "pilvo/expenses/liquidations/ui/liquidation_list_reports.h"
#include "pilvo/expenses/print_options/ui/print_option_dialog.h"
#include "platform/report/ui/preview_dialog.h"

using namespace qor::pilvo::print_options;

namespace qor::pilvo::liquidations {

namespace {

void avertir(const QString& texte) { MessageDlgQOR(texte, mtWarning, mbOKOnly, 0); }

// Indexed by cbOrigine's current index, so the order must stay that of its items. The trailing
// dash joins the text to the selection that TexteSelection appends.
const char* const kOrigines[] = {"Toute Origine-", "Origine Interne-", "Origine DAO comptable-", "Origine DAO régisseur-"};

}  // namespace

// Builds the module first, then the boxes, the signals and the actions, and loads the list last.
// RefreshData needs dm_, the criteria and the boxes, so it can't be called earlier.
TfrmVisuLiquidations::TfrmVisuLiquidations(QWidget* parent) : TfrmModeleVisu(parent) {
    setObjectName(QStringLiteral("frmVisuLiquidations"));
    setWindowTitle(QStringLiteral("Liquidations"));
    SetHelpContext(340);
    try {
        dm_ = std::make_unique<TdmLiquidations>(*dmMain(), ContexteSession());
    } catch (const std::exception& e) {
        // Without its module the window can't work: the failure is logged, then thrown again so
        // that the construction is abandoned.
        LogWindowError(QStringLiteral("PILVO : Erreur à la création du DataModule associé à VisuLiquidations"),
                       QString::fromUtf8(e.what()));
        throw;
    }
    operateurs_ = CreerOperateurs();
    criteres_ = dm_->DefinirCriteres();

    remplissage_ = true;
    // The code works with item positions, not texts: cbSelection's index is compared with the sl
    // constants, while those of cbTri and cbOrigine go straight into the queries. Inserting or
    // moving an item means changing the constants or the queries too.
    cbSelection->clear();
    cbSelection->addItems({QStringLiteral("Tout"), QStringLiteral("Un service"), QStringLiteral("Un domaine"),
                           QStringLiteral("Une activité"), QStringLiteral("Un compte"), QStringLiteral("Un fournisseur"),
                           QStringLiteral("Un engagement"), QStringLiteral("Un N° de facture"),
                           QStringLiteral("Les liquidations incomplètes"), QStringLiteral(" < sélection avancée >")});
    cbTri->clear();
    cbTri->addItems({QStringLiteral("Ordre chronologique"), QStringLiteral("Service-Compte"), QStringLiteral("Compte"),
                     QStringLiteral("Fournisseur"), QStringLiteral("Montant"), QStringLiteral("Engagement"),
                     QStringLiteral("Origine")});
    cbSearch->setEditable(false);
    auto* lbOrigine = new QLabel(QStringLiteral("Origine"), pnSelection);
    cbOrigine = new QComboBox(pnSelection);
    cbOrigine->setObjectName(QStringLiteral("cbOrigine"));
    cbOrigine->addItems({QStringLiteral("Indifférente"), QStringLiteral("Interne"), QStringLiteral("DAO comptable"),
                         QStringLiteral("DAO régisseur")});
    lbOrigine->setGeometry(cbTri->x() + cbTri->width() + 20, 45, 50, 16);
    cbOrigine->setGeometry(cbTri->x() + cbTri->width() + 75, 42, 150, 21);
    edRecherche = new QLineEdit(pnSelection);
    edRecherche->setObjectName(QStringLiteral("edRecherche"));
    // The invoice number box lies exactly over cbSearch; cbSelectionChange shows at most one of
    // the two.
    edRecherche->setGeometry(cbSearch->geometry());
    edRecherche->hide();
    cbSelection->setCurrentIndex(0);
    cbTri->setCurrentIndex(0);
    cbOrigine->setCurrentIndex(0);
    remplissage_ = false;

    connect(cbSelection, &QComboBox::currentIndexChanged, this, guarded([this](int) { cbSelectionChange(); }));
    // Shared by the three boxes. Forgetting aRetrouver_ makes the next refresh keep the row that
    // is current in the module rather than a liquidation created earlier.
    const auto changement = [this] {
        if (remplissage_) return;
        aRetrouver_ = -1;
        RefreshData();
    };
    connect(cbSearch, &QComboBox::currentIndexChanged, this, guarded([changement](int) { changement(); }));
    connect(cbTri, &QComboBox::currentIndexChanged, this, guarded([changement](int) { changement(); }));
    connect(cbOrigine, &QComboBox::currentIndexChanged, this, guarded([changement](int) { changement(); }));
    // The list is reloaded at each change of the text, without waiting for a validation. Override
    // cursors stack in Qt, so both the normal and the failing path must restore theirs, or the
    // wait cursor would stay.
    connect(edRecherche, &QLineEdit::textChanged, this, guarded([this](const QString&) {
                QApplication::setOverrideCursor(Qt::WaitCursor);
                try {
                    RefreshData();
                } catch (...) {
                    QApplication::restoreOverrideCursor();
                    throw;
                }
                QApplication::restoreOverrideCursor();
            }));

    ActionExtraire = new QAction(QStringLiteral("&Extraire"), this);
    ActionExtraire->setObjectName(QStringLiteral("ActionExtraire"));
    ActionExtraire->setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+E")));
    AppliquerConseil(ActionExtraire, QStringLiteral("Extraire"));
    connect(ActionExtraire, &QAction::triggered, this, guarded([this] { ActionExtraireExecute(); }));
    DBGrid_VisuListe->addAction(ActionExtraire);
    DBGrid_VisuListe->setContextMenuPolicy(Qt::ActionsContextMenu);
    AddUserToolAction(ActionExtraire);
    if (QMenu* m = MenuPropre(QStringLiteral("&Liquidations"))) {
        m->addAction(ActionExtraire);
        m->setToolTip(QStringLiteral("Saisie des liquidations"));
    }
    AfficherTotal(true);
    dm_->qrGrilleVisu.SetDisplayHandler(QStringLiteral("MontantLiquidation"),
                                        [](const db::Field& f) { return MainQueries::ChampMontantGetText(f); });
    dsGrilleVisu->SetDataset(&dm_->qrGrilleVisu);
    RefreshData();
}

void TfrmVisuLiquidations::presenterColonnes() {
    // The list's columns in their order; the others (the id, the origin code, the sort keys) stay hidden.
    static const struct {
        const char* nom;
        const char* titre;
        int largeur;
    } visibles[] = {{"Numero", "Numéro", 7},          {"Imputation", "Service - Compte", 20},
                    {"MontantLiquidation", "          Montant", 16},
                    {"Fournisseur", "Fournisseur", 30}, {"Origine", "Origine", 13},
                    {"RibOkFournisseur", "Incomplète", 10}, {"Engagement", "Engag.", 8},
                    {"DateSaisie", "Date saisie", 11},  {"Dematerialise", "Démat", 7}};
    // Columns are matched by field name, ignoring case, so the order of the fields in the query is
    // free. All are hidden first, which keeps a field missing from the table above out of sight.
    QHeaderView* header = DBGrid_VisuListe->horizontalHeader();
    const QFontMetrics fm(DBGrid_VisuListe->font());
    auto& q = dm_->qrGrilleVisu;
    for (int c = 0; c < dsGrilleVisu->columnCount(); ++c) header->setSectionHidden(c, true);
    int ordre = 0;
    for (const auto& v : visibles) {
        for (int c = 0; c < q.FieldCount(); ++c) {
            if (q.Columns().at(static_cast<size_t>(c)).name.compare(QLatin1String(v.nom), Qt::CaseInsensitive) != 0)
                continue;
            header->setSectionHidden(c, false);
            dsGrilleVisu->SetColumnTitle(c, QString::fromUtf8(v.titre));
            header->resizeSection(c, LargeurColonne(fm, v.largeur, QString::fromUtf8(v.titre)));
            // moveSection takes visual positions, whereas c is the logical one. Columns already
            // placed fill positions 0 to ordre - 1 and don't move: if "Imputation" stands at 5
            // when its turn comes, it goes from 5 to 1 and "Numero" stays at 0. A name absent from
            // the query doesn't advance ordre and so leaves no gap.
            header->moveSection(header->visualIndex(c), ordre++);
            // The supplier's column takes the free width.
            if (QLatin1String(v.nom) == QLatin1String("Fournisseur")) SetColumnToResize(c);
        }
    }
}

// Members are destroyed before the base class, so dm_ and its query go before the inherited grid
// source; detaching here keeps that source from pointing to a destroyed dataset.
TfrmVisuLiquidations::~TfrmVisuLiquidations() { dsGrilleVisu->SetDataset(nullptr); }

void TfrmVisuLiquidations::ShowCreateEngagement(const QString& caption, TFormMode mode, const QString& engagement) {
    if (auto* w = ShowCreate<TfrmVisuLiquidations>(caption, mode, voSelectionner | voTrier))
        w->SelectionnerEngagement(engagement);
}

// Works in two steps, because cbSearch holds the commitments only once cbSelectionChange has
// filled it for that kind. Both index changes are made under remplissage_, and the handlers are
// then called by hand. A text that isn't found gives index -1, for which valeur() returns "-1".
void TfrmVisuLiquidations::SelectionnerEngagement(const QString& engagement) {
    remplissage_ = true;
    cbSelection->setCurrentIndex(slEngagement);
    remplissage_ = false;
    cbSelectionChange();
    remplissage_ = true;
    cbSearch->setCurrentIndex(cbSearch->findText(engagement));
    remplissage_ = false;
    RefreshData();
}

void TfrmVisuLiquidations::cbSelectionChange() {
    const int kind = cbSelection->currentIndex();
    // Clearing and filling the boxes emits change signals; without the flag they would start
    // refreshes on a half-filled selection. It must be lowered before the final RefreshData, which
    // otherwise returns at once.
    remplissage_ = true;
    edRecherche->setVisible(kind == slNoFacture);
    if (kind == slNoFacture) {
        edRecherche->clear();
        edRecherche->setFocus();
    }
    cbSearch->clear();
    // The kinds strictly between slTout and slNoFacture choose from a list of values, whose id is
    // kept as item data and read back by valeur(). The others leave cbSearch empty and hidden.
    if (kind > slTout && kind < slNoFacture) {
        for (const ValeurSelection& v : dm_->RemplirValeursSelection(kind)) cbSearch->addItem(v.texte, v.id);
        if (cbSearch->count() > 0) cbSearch->setCurrentIndex(0);
        cbSearch->setVisible(true);
    } else {
        cbSearch->setVisible(false);
    }
    remplissage_ = false;
    if (kind == slAvancee) {
        // The dialog edits conditions_ in place, so the conditions last entered are there again
        // when this selection is chosen later.
        TdmSelectionsAvancees selections;
        SelectionAvancee(QStringLiteral("Sélection avancée des liquidations"), operateurs_, criteres_, conditions_,
                         selections, QStringLiteral("LIQUID"), nomSelection_);
        mSelAvancee->setPlainText(LibelleConditions(conditions_, criteres_, operateurs_));
        mSelAvancee->setVisible(true);
    } else {
        mSelAvancee->setVisible(false);
    }
    aRetrouver_ = -1;
    RefreshData();
}

// Gives the typed text for an invoice number, otherwise the id attached to the chosen item. "-1"
// stands for no choice, which is also the case of the kinds that don't fill cbSearch.
QString TfrmVisuLiquidations::valeur() const {
    if (cbSelection->currentIndex() == slNoFacture) return edRecherche->text();
    if (cbSearch->currentIndex() < 0) return QStringLiteral("-1");
    return cbSearch->currentData().toString().trimmed();
}

// conditions_ outlives a change of selection, so the kind is tested first: old conditions must not
// count while another selection is active.
bool TfrmVisuLiquidations::avecCritereMarche() const {
    return cbSelection->currentIndex() == slAvancee && TdmLiquidations::AvecCritereMarche(conditions_, criteres_);
}

// Domain and activity criteria can't be combined with a procurement one. RefreshData refuses the
// pair, and Print and ActionExtraireExecute use this test to withhold the split.
bool TfrmVisuLiquidations::critereDomaineActivite() const {
    if (cbSelection->currentIndex() != slAvancee) return false;
    for (const auto& c : conditions_)
        if (c.critere == clDomaine || c.critere == clActivite) return true;
    return false;
}

void TfrmVisuLiquidations::RefreshData() {
    if (!dm_ || remplissage_) return;
    // Read before the query is redefined, since reopening it loses the current row. An id waiting
    // in aRetrouver_ takes precedence.
    const std::int64_t courant = aRetrouver_ >= 0 ? aRetrouver_ : dm_->GetCurrentLiquidation();
    if (avecCritereMarche() && critereDomaineActivite()) {
        avertir(QStringLiteral("Sélection impossible : critères incompatibles ((domaine ou activité) et (critère de "
                               "marché)"));
        // Brings the advanced selection dialog back for correction. That call ends with its own
        // RefreshData, hence the return straight after it.
        cbSelectionChange();
        return;
    }
    // The grid is detached while its query is redefined and reopened, so that it doesn't read a
    // dataset in between two states. Its columns are laid out again after the reattachment.
    dsGrilleVisu->SetDataset(nullptr);
    dm_->DefinirRequeteGrilleVisu(cbSelection->currentIndex(), valeur(), avecCritereMarche(), conditions_, criteres_,
                                  operateurs_, cbOrigine->currentIndex(), cbTri->currentIndex());
    dm_->Main().RafraichirInstantane();
    dm_->qrGrilleVisu.Open();
    dsGrilleVisu->SetDataset(&dm_->qrGrilleVisu);
    presenterColonnes();
    nbcTotal->SetValue(dm_->TotalListe());
    if (courant >= 0) dm_->SetCurrentLiquidation(courant);
    syncGridToDataset();
    RedimensionnerColonne();
    dsGrilleVisuDataChange();
}

// Sets the actions for the current row. Viewing, printing and extracting need only a non-empty
// list; the three editing actions are shown only in fmReadWrite. The empty list returns before the
// origin is read, as there is no row to read it from.
void TfrmVisuLiquidations::dsGrilleVisuDataChange() {
    if (!dm_) return;
    const bool rien = !dm_->qrGrilleVisu.Active() || dm_->qrGrilleVisu.IsEmpty();
    ActionVisualiser->setEnabled(!rien);
    ActionImprimer->setEnabled(!rien);
    ActionExtraire->setEnabled(!rien);
    const bool maj = FormMode() == fmReadWrite;
    ActionAjouter->setVisible(maj);
    ActionModifier->setVisible(maj);
    ActionSupprimer->setVisible(maj);
    if (!maj) return;
    ActionModifier->setEnabled(!rien);
    ActionSupprimer->setEnabled(!rien);
    if (rien) return;
    // A liquidation made from a petty expense or a cash office's can only be viewed; one made from an
    // other expense can be modified, never deleted. The rule reads the origin's code, not its label
    // ("Origine" is what the grid shows).
    const QString origine = dm_->qrGrilleVisu.FieldByName(QStringLiteral("CodeOrigine")).AsString();
    // These tests only take away what the lines above granted, so they must come after them.
    if (!OrigineModifiable(origine)) ActionModifier->setEnabled(false);
    if (!OrigineSupprimable(origine)) ActionSupprimer->setEnabled(false);
}

// Common path of the three dialog modes. The dialog gets a callback to refresh the list, and
// returns through cree the id of a new liquidation. With -1 left in cree, aRetrouver_ is
// unchanged; otherwise the next RefreshData selects the new row.
void TfrmVisuLiquidations::detail(int mode) {
    std::int64_t cree = -1;
    TfrmDetailLiquidation::ShowCreateModal(*dm_, mode, cbSelection->currentIndex(), cree, [this] { RefreshData(); }, this);
    if (cree >= 0) aRetrouver_ = cree;
}

void TfrmVisuLiquidations::Add() {
    // Cleared before the dialog opens, so that after a cancelled creation the refresh returns to
    // the current row and not to an earlier creation.
    aRetrouver_ = -1;
    detail(TfrmDetailLiquidation::mCreation);
    RefreshData();
}

void TfrmVisuLiquidations::Modify() {
    detail(TfrmDetailLiquidation::mModification);
    RefreshData();
}

void TfrmVisuLiquidations::View() { detail(TfrmDetailLiquidation::mVisualisation); }

void TfrmVisuLiquidations::Delete() {
    if (MessageDlgQOR(QStringLiteral("Etes-vous sûr de vouloir supprimer cette liquidation ?"), mtWarning, mbYesNo, 0) !=
        mrYes)
        return;
    const ResultatSauvegarde r = dm_->SupprimerAvecReprises(dm_->GetCurrentLiquidation());
    // Any result other than Sauvee stops here and leaves the list as it is. Epuisee has its own
    // text, telling the user that the data was changed by someone else; the other failures show
    // the module's message.
    if (r.issue != IssueSauvegarde::Sauvee) {
        avertir(r.issue == IssueSauvegarde::Epuisee
                    ? QStringLiteral("Les informations que vous manipulez ont été modifiées par un autre utilisateur et "
                                     "ne peuvent pas être sauvegardées.\rVeuillez rafraîchir votre affichage")
                    : r.message);
        return;
    }
    // The deleted id can't be found again, so the module moves to another position first. With
    // aRetrouver_ at -1, RefreshData then takes its current row from the module.
    dm_->PositionnerApresSuppression();
    aRetrouver_ = -1;
    RefreshData();
}

// Origin prefix, then the selection: origin 1 with everything selected gives "Origine
// Interne-Toutes les liquidations". The clamp turns an index of -1 into 0, "Toute Origine-".
// marche changes the wording only when everything is selected.
QString TfrmVisuLiquidations::TexteSelection(bool marche) const {
    QString t = QString::fromUtf8(kOrigines[std::clamp(cbOrigine->currentIndex(), 0, 3)]);
    switch (cbSelection->currentIndex()) {
        case slTout:
            return t + (marche ? QStringLiteral("Toutes les liquidations sur marché")
                               : QStringLiteral("Toutes les liquidations"));
        case slService:
            return t + QStringLiteral("Service ") + cbSearch->currentText();
        case slDomaine:
            return t + QStringLiteral("Domaine ") + cbSearch->currentText();
        case slActivite:
            return t + QStringLiteral("Activité ") + cbSearch->currentText();
        case slCompte:
            return t + QStringLiteral("Compte ") + cbSearch->currentText();
        case slFournisseur:
            return t + QStringLiteral("Fournisseur ") + cbSearch->currentText();
        case slEngagement:
            return t + QStringLiteral("Engagement ") + cbSearch->currentText();
        case slNoFacture:
            return t + QStringLiteral("N° de facture ") + edRecherche->text();
        case slIncompletes:
            return t + QStringLiteral("Liquidations incomplètes");
        default:
            // The conditions themselves aren't part of this line; Print passes them separately in
            // memoAvancee.
            return t + QStringLiteral("Sélection avancée : ");
    }
}

// Leaves qrListeLiquidations open for the caller, which tests whether it is empty and then reads
// it. The split is used when asked for with 1, and also when the advanced selection holds a
// procurement criterion, whatever the type.
void TfrmVisuLiquidations::PreparerListe(int typeImpression) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        dm_->DefinirRequeteListe(cbSelection->currentIndex(), valeur(), typeImpression == 1 || avecCritereMarche(),
                                 cbOrigine->currentIndex(), cbTri->currentIndex());
        dm_->Main().LectureCoherente([&] { dm_->qrListeLiquidations.Open(); });
    } catch (...) {
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
}

// choix is 0 for the general list and 1 for the split; a negative value is a cancelled dialog. The
// question is put only when EtablissementEPCP() holds, and otherwise 0 stands.
void TfrmVisuLiquidations::Print() {
    int choix = 0;
    if (dm_->EtablissementEPCP()) {
        // A procurement criterion rules out the general list, and a domain or activity rules out
        // the split. With an advanced selection on an activity, for example, general is true and
        // marches false.
        const bool general = !avecCritereMarche();
        const int kind = cbSelection->currentIndex();
        const bool marches = kind != slDomaine && kind != slActivite && !critereDomaineActivite();
        choix = TfrmImpDepensesEPCP::ChoixImpression(this, QStringLiteral("Impression des liquidations"), general,
                                                     marches, 3401);
        if (choix < 0) return;
    }
    PreparerListe(choix);
    if (dm_->qrListeLiquidations.IsEmpty()) {
        avertir(QStringLiteral("Aucune liquidation en attente..."));
        return;
    }
    TOptionsListeLiquidations o;
    o.selection = TexteSelection(choix == 1);
    if (cbSelection->currentIndex() == slAvancee) o.memoAvancee = mSelAvancee->toPlainText();
    o.origineIndifferente = cbOrigine->currentIndex() == 0;
    o.exerciceCourant = dm_->Session().exerciceCourant;
    o.codeMetropole = dm_->Session().codeMetropole;
    const TEntetePage entete = TEntetePage::Lire(dm_->Connexion(), dm_->Etablissement());
    auto etat = choix == 1 ? CreerInfosMarcheLiquidations(dm_->qrListeLiquidations, entete, o)
                           : CreerListeLiquidations(dm_->qrListeLiquidations, entete, o);
    report::ui::preview(*etat, this);
}

void TfrmVisuLiquidations::ActionExtraireExecute() {
    int information = 0, format = 0;
    QString fichier;
    const bool epcp = dm_->EtablissementEPCP();
    const int kind = cbSelection->currentIndex();
    // The two availability flags are passed here in the opposite order to ChoixImpression: the
    // split's comes first, then the general list's. Both are false when EtablissementEPCP() is
    // false.
    TfrmExtractions::ChoixExtraction(QStringLiteral("Extraction des liquidations"), 3402, information,
                                     epcp && kind != slDomaine && kind != slActivite && !critereDomaineActivite(),
                                     epcp && !avecCritereMarche(), format, fichier);
    // An empty file name means that nothing was chosen, and ends the extraction before any query
    // is run.
    if (fichier.isEmpty()) return;
    // information counts only when EtablissementEPCP() holds; in the other case the general list
    // is extracted whatever its value.
    const bool marche = epcp && information == 1;
    PreparerListe(marche ? 1 : 0);
    if (dm_->qrListeLiquidations.IsEmpty()) {
        avertir(QStringLiteral("Aucune liquidation à extraire..."));
        return;
    }
    const ResultatExtraction r = dm_->Extraire(fichier, format == kFormatXml, marche);
    if (!r.message.isEmpty())
        MessageDlgQOR(r.message, r.reussie ? mtInformation : mtWarning, mbOKOnly, 0);
}

}  // namespace qor::pilvo::liquidations
