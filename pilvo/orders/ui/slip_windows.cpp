/*
 * Runs the windows that list issued revenue and reduction orders: a page with a tree of slips and
 * their contents, and a page with a filtered grid of orders. One window class does the work for
 * both; a family object in front of a data module supplies queries, columns and printing, and a
 * set of texts supplies wording and options. Selecting a tree node or changing a criterion
 * detaches a table model, runs the family's query and attaches the model again. The flag
 * remplissage_ is raised while controls are filled by code, so that their signals do not start a
 * refresh halfway. Actions are created once and shared by toolbar, popup menus and main menu, and
 * the current page, node and rows decide which are visible and enabled.
 */
#include "pilvo/orders/ui/slip_windows.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QResizeEvent>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/main_queries.h"
#include "framework/message_dialog.h"
#include "framework/report_heading.h"
#include "framework/tools.h"
#include "framework/transaction_guard.h"
#include "framework/ui/advanced_selection_window.h"
#include "framework/ui/dataset_model.h"
#include "framework/ui/extraction_window.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/main_form.h"
#include "framework/ui/numeric_edit.h"
#include "framework/ui/session.h"
#include "pilvo/expenses/mandating/ui/list_page_parts.h"
#include "pilvo/orders/ui/order_detail_dialogs.h"
#include "platform/report/dataset_source.h"
#include "platform/report/ui/preview_dialog.h"
#include "platform/text/formats.h"

namespace qor::pilvo::orders {

namespace {

using T = QString;

// Each tree item carries its slip identifier and its amount as the raw integer of a Currency, so
// SelectionnerNoeud can show the total without another query or any rounding.
constexpr int kRoleId = Qt::UserRole;
constexpr int kRoleMontant = Qt::UserRole + 1;
// The root's identifier must differ from -1, which is what the node of awaiting items carries.
// RefreshDataDocuments(kRacine) therefore means "select the root" and can never be mistaken for
// that node.
constexpr std::int64_t kRacine = -2;

// The position in this table is the sort code handed to the queries: "Domaine" is 2 and "Montant"
// is 7. Reordering or inserting an entry changes the meaning of the codes after it.
const char* const kTris[] = {"Numéro d'ordre", "Service+Compte", "Domaine", "Activité",
                             "Compte ",        "Date édition",   "Débiteur", "Montant"};

void avertir(const QString& texte) { MessageDlgQOR(texte, mtWarning, mbOKOnly, 0); }

// Shows the wait cursor for as long as the object lives, including when an exception leaves the
// block. Qt stacks override cursors, so each one set must be restored exactly once; a copy would
// restore twice, hence the deleted copy operations.
class Sablier {
  public:
    Sablier() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Sablier() { QApplication::restoreOverrideCursor(); }
    Sablier(const Sablier&) = delete;
    Sablier& operator=(const Sablier&) = delete;
};

// A menu entry that follows its action, with the action's hint.
QAction* element(QMenu* menu, QAction* source) { return mandating::ElementMenu(menu, source); }

QTableView* grille(QWidget* parent, DatasetTableModel*& modele) { return mandating::GrilleDataset(parent, modele); }

// Does nothing when the dataset is closed or has no such field, which lets the column helpers ask
// for a formatter without first checking what the current query returns.
void texte(db::Dataset& d, const char* champ, std::function<QString(const db::Field&)> f) {
    if (d.Active() && d.FindField(T::fromLatin1(champ))) d.FieldByName(T::fromLatin1(champ)).SetOnGetText(std::move(f));
}

// A list under its query's own column names, identifiers hidden, amounts formatted.
void colonnesPropres(db::Dataset& d, QTableView* g) {
    // The formatter is installed before the columns are resized at the end, so the widths are
    // measured with it in place.
    texte(d, "MONTANT", MainQueries::ChampMontantGetText);
    // Each column is set to hidden or visible explicitly, since the same view serves successive
    // lists and a column hidden for the previous one must come back. The suffix test is
    // case-sensitive: a field ending in "_ID" is hidden, one ending in "_id" is not.
    for (int c = 0; c < g->model()->columnCount(); ++c)
        g->setColumnHidden(c, d.Active() && c < d.FieldCount() && d.Fields(c).FieldName().endsWith(T("_ID")));
    g->resizeColumnsToContents();
}

// The revenue and reduction families' lists of the Documents page: `montant` and `largeurOrigine`
// the amount and origin columns' widths, `origine` the text of an awaiting item's origin code.
void colonnesDetail(db::Dataset& d, QTableView* g, DatasetTableModel* m, TListeDetail liste, int montant,
                    int largeurOrigine, QString (*origine)(int)) {
    constexpr Qt::Alignment C = Qt::AlignHCenter, D = Qt::AlignRight, G = Qt::AlignLeft;
    texte(d, "MONTANT", MainQueries::ChampMontantGetText);
    // The three lists share one view and one query but not their columns, so the display texts and
    // the layout are set again after each opening. A width of 0 is passed for the columns that get
    // no fixed width from this table.
    switch (liste) {
        case TListeDetail::Bordereaux:
            // In this list the edition date is shown under the heading "Etat", through a formatter
            // made for that purpose; the grid of issued orders shows the field of the same name as
            // a date, without it.
            texte(d, "DATE_EDITION", MainQueries::ChampEditeGetText);
            AppliquerColonnes(g, m,
                              {{T("NUMERO"), T("Bordereau"), 0, C},
                               {T("DATE_MANDATEMENT"), T("Date"), 0, C},
                               {T("MONTANT"), T("Montant"), montant, D},
                               {T("DATE_EDITION"), T("Etat"), 10, C}});
            break;
        case TListeDetail::EnAttente:
            // The query returns the origin as an integer code, and the two families do not word
            // the codes alike, so the wording comes from the function each family passes in.
            texte(d, "ORIGINE", [origine](const db::Field& f) { return origine(static_cast<int>(f.AsInteger())); });
            AppliquerColonnes(g, m,
                              {{T("ORIGINE"), T("Origine"), largeurOrigine, C},
                               {T("IMPUTATION"), T("Imputation"), 0, G},
                               {T("MONTANT"), T("Montant"), montant, D},
                               {T("DEBITEUR"), T("Débiteur"), 0, G},
                               {T("DATE_SAISIE"), T("Date de saisie"), 0, C}});
            break;
        case TListeDetail::Ordres:
            AppliquerColonnes(g, m,
                              {{T("NUMERO"), T("Ordre"), 0, C},
                               {T("IMPUTATION"), T("Imputation"), 0, C},
                               {T("DEBITEUR"), T("Débiteur"), 0, G},
                               {T("MONTANT"), T("Montant"), montant, D}});
            break;
    }
}

// Their grid of issued orders; a rejected order is the one whose reject column holds a rejection
// (null and 0 are none).
void colonnesGrille(db::Dataset& d, QTableView* g, DatasetTableModel* m, int montant,
                    const std::function<QString(const QString&)>& origine) {
    constexpr Qt::Alignment C = Qt::AlignHCenter;
    texte(d, "REJET", [](const db::Field& f) { return f.IsNull() || f.AsLargeInt() == 0 ? QString() : T("O"); });
    texte(d, "MONTANT", MainQueries::ChampMontantGetText);
    // The converter is captured by value because the field keeps this callback after the function
    // has returned, whereas the parameter may refer to a temporary built from the caller's lambda.
    texte(d, "ORIGINE", [origine](const db::Field& f) { return origine(f.AsString()); });
    AppliquerColonnes(g, m,
                      {{T("REJET"), T("Rejet"), 4, C},
                       {T("NO_BORDEREAU"), T("Bordereau"), 0, C},
                       {T("NO_ORDRE"), T("Ordre"), 0, C},
                       {T("CodeService"), T("Service"), 0, C},
                       {T("COMPTE"), T("Compte"), 0, C},
                       {T("DEBITEUR"), T("Débiteur"), 0, Qt::AlignLeft},
                       {T("MONTANT"), T("Montant"), montant, Qt::AlignRight},
                       {T("DATE_EDITION"), T("Date édition"), 0, C},
                       {T("ORIGINE"), T("Origine"), 18, C}});
}

// ---- the two families ----

class FamilleRecette : public TFamilleBordereaux {
  public:
    // Takes ownership of the data module. The queries returned by Detail, Grille and Liste live
    // inside it, so the references are valid only as long as this family object, and a table model
    // must let go of them before it is destroyed.
    explicit FamilleRecette(std::unique_ptr<TdmBordereauxRecette> dm) : dm_(std::move(dm)) {}
    TdmBordereauxRecette& dm() { return *dm_; }
    TFamilleOrdres Famille() const override { return TFamilleOrdres::Recette; }
    void MontrerDetail(QTableView* g, DatasetTableModel* m, TListeDetail liste) override {
        // 19 and 15 are the widths of the amount and origin columns for revenue; the reduction
        // family passes 20 and 20.
        colonnesDetail(Detail(), g, m, liste, 19, 15, &TdmBordereauxRecette::OrigineAttenteGetText);
    }
    void MontrerGrille(QTableView* g, DatasetTableModel* m) override {
        // The revenue grid's query already returns the origin as a label, so it is shown
        // unchanged. The reduction family has to translate it instead.
        colonnesGrille(Grille(), g, m, 19, [](const QString& libelle) { return libelle; });
    }
    TdmMain& Main() override { return dm_->Main(); }
    const SessionContext& Session() const override { return dm_->Session(); }
    TNoeudArbre ConstruireArbre() override { return dm_->ConstruireArbreBordereaux(); }
    void VoirListeBordereaux() override { dm_->VoirListeBordereaux(); }
    void VoirListeOrdres(std::int64_t id) override { dm_->VoirListeOrdres(id); }
    void VoirListeEnAttente() override { dm_->VoirListeRecettesEnAttente(); }
    db::Query& Detail() override { return dm_->tqDetail; }
    TResultatGeneration Generer(const std::function<bool(std::int64_t)>& imprimer) override {
        return dm_->EditionBordereau(imprimer);
    }
    TDocumentOrdres Documents(std::int64_t id, const TParametresMandatement& p, bool reedition) override {
        // The reprint flag reaches the layout here, so a revenue slip may be laid out differently
        // the second time. The reduction family ignores the flag and lays out both cases the same
        // way.
        return MettreEnPageBordereauRecettes(*dm_, id, p, reedition);
    }
    void DefinirGrille(const TSelectionOrdres& s) override { dm_->DefinirRequeteGrilleVisu(s); }
    db::Dataset& Grille() override { return dm_->tqGrilleVisu; }
    Currency& TotalGrille() override { return dm_->TotalGrille; }
    void DefinirListe(const TSelectionOrdres& s) override { dm_->DefinirRequeteEditionListe(s); }
    db::Query& Liste() override { return dm_->tqEditionListe; }
    std::vector<TValeurSelection> Valeurs(int type) override { return dm_->RemplirValeursSelection(type); }
    TBornesDates Bornes(int type) override { return dm_->LireBornesDates(type); }
    CritereList Criteres() const override { return TdmBordereauxRecette::CriteresSelection(Session().etablissementId); }
    TResultatExtraction ExtraireXml(const QString& f) override { return dm_->ExtractionOrdreRecetteExecute(f); }
    void CreerDbf(const QString& f) override { dm_->CreerTableDBF(f); }
    TResultatExtraction ExtraireDbf() override { return dm_->ExtractionOrdreRecetteDbfExecute(); }
    void Visualiser(bool ledrin, QWidget* owner) override {
        TfrmDetailOrdreRecette::ShowCreateModal(*dm_, 2, ledrin, owner);
    }

  private:
    std::unique_ptr<TdmBordereauxRecette> dm_;
};

// The reduction counterpart of FamilleRecette, forwarding to its own data module. It differs in
// the column widths, in translating the grid's origin and in a layout that does not depend on
// whether the slip is being reprinted.
class FamilleReduction : public TFamilleBordereaux {
  public:
    explicit FamilleReduction(std::unique_ptr<TdmBordereauxReduction> dm) : dm_(std::move(dm)) {}
    TdmBordereauxReduction& dm() { return *dm_; }
    TFamilleOrdres Famille() const override { return TFamilleOrdres::Reduction; }
    void MontrerDetail(QTableView* g, DatasetTableModel* m, TListeDetail liste) override {
        colonnesDetail(Detail(), g, m, liste, 20, 20, &TdmBordereauxReduction::OrigineAttenteGetText);
    }
    void MontrerGrille(QTableView* g, DatasetTableModel* m) override {
        colonnesGrille(Grille(), g, m, 20, &TdmBordereauxReduction::OrigineGrilleGetText);
    }
    TdmMain& Main() override { return dm_->Main(); }
    const SessionContext& Session() const override { return dm_->Session(); }
    TNoeudArbre ConstruireArbre() override { return dm_->ConstruireArbreBordereaux(); }
    void VoirListeBordereaux() override { dm_->VoirListeBordereaux(); }
    void VoirListeOrdres(std::int64_t id) override { dm_->VoirListeOrdres(id); }
    // Despite the name of the module's method, the list obtained here is the one of reductions
    // awaiting edition, since the call goes to the reduction module.
    void VoirListeEnAttente() override { dm_->VoirListeRecettesEnAttente(); }
    db::Query& Detail() override { return dm_->tqDetail; }
    TResultatGeneration Generer(const std::function<bool(std::int64_t)>& imprimer) override {
        return dm_->EditionBordereau(imprimer);
    }
    TDocumentOrdres Documents(std::int64_t id, const TParametresMandatement& p, bool) override {
        return MettreEnPageBordereauReductions(*dm_, id, p);
    }
    void DefinirGrille(const TSelectionOrdres& s) override { dm_->DefinirRequeteGrilleVisu(s); }
    db::Dataset& Grille() override { return dm_->tqGrilleVisu; }
    Currency& TotalGrille() override { return dm_->TotalGrille; }
    void DefinirListe(const TSelectionOrdres& s) override { dm_->DefinirRequeteEditionListe(s); }
    db::Query& Liste() override { return dm_->tqEditionListe; }
    std::vector<TValeurSelection> Valeurs(int type) override { return dm_->RemplirValeursSelection(type); }
    TBornesDates Bornes(int type) override { return dm_->LireBornesDates(type); }
    CritereList Criteres() const override { return TdmBordereauxReduction::CriteresSelection(Session().etablissementId); }
    TResultatExtraction ExtraireXml(const QString& f) override { return dm_->ExtractionReductionExecute(f); }
    void CreerDbf(const QString& f) override { dm_->CreerTableDBF(f); }
    TResultatExtraction ExtraireDbf() override { return dm_->ExtractionReductionDbfExecute(); }
    void Visualiser(bool ledrin, QWidget* owner) override {
        TfrmDetailOrdreReduction::ShowCreateModal(*dm_, 2, ledrin, owner);
    }

  private:
    std::unique_ptr<TdmBordereauxReduction> dm_;
};

}  // namespace

// The prefixes are the printed list's selection line, as each family spells it.
std::vector<TEntreeSelection> TFamilleBordereaux::Selections() const {
    using G = TGenreCritere;
    // The order of these entries matters beyond display: the combo box is filled from the same
    // vector, and genreSelection and LigneCritere use the combo's index to find the entry again.
    // The spaces inside the prefixes are printed as they stand, which is why the two families
    // differ by a blank in places.
    const bool recette = Famille() == TFamilleOrdres::Recette;
    return {{T("Tout"), slTout, G::Aucun, {}, {}},
            {T("Un service"), slService, G::Valeurs, recette ? T("Service :  ") : T("Service : "), {}},
            {T("Un domaine"), slDomaine, G::Valeurs, T("Domaine :  "), {}},
            {T("Une activité"), slActivite, G::Valeurs, T("Activité :  "), {}},
            {T("Un compte"), slCompte, G::Valeurs, T("Compte  : "), {}},
            {T("Un montant"), slMontant, G::Montant, recette ? T("Montant de  ") : T("Montant de "), {}},
            {T("Une date"), slDate, G::Dates, T("Du   "), {}},
            {T("Une origine"), slOrigine, G::Origine, T("Origine :  "), {}},
            {T(" < Sélection avancée >"), slAvancee, G::Avancee, T("Sélection avancée :  "), {}}};
}

// Pairs each label with its position, 0 to 7, as sort code. The conversion from UTF-8 is needed
// because the labels are plain char literals with accented letters.
std::vector<std::pair<QString, int>> TFamilleBordereaux::Tris() const {
    std::vector<std::pair<QString, int>> r;
    int i = 0;
    for (const char* t : kTris) r.emplace_back(T::fromUtf8(t), i++);
    return r;
}

// Builds the printable list for a selection, or returns null when no order matches, which the
// caller must test before rendering. It opens no transaction itself: ActionEditionListeExecute
// calls it inside LectureCoherente, so that the rows and the page heading come from the same
// reading.
std::unique_ptr<report::Report> TFamilleBordereaux::ListeImprimee(const TSelectionOrdres& s, const QString& ligneCritere,
                                                                  const TParametresMandatement& p) {
    DefinirListe(s);
    db::Query& q = Liste();
    q.Open();
    if (q.IsEmpty()) {
        q.Close();
        return nullptr;
    }
    // The rows are turned into the list structure while the query is open. From there on nothing
    // refers to the query, so it can be closed before the heading is read on the same connection.
    TListeOrdres liste = ConstruireListeOrdres(report::DatasetSource(q), Famille(), s.tri);
    q.Close();
    const TEntetePage e = TEntetePage::Lire(Main().MyConnection(), Session().etablissementId);
    liste.collectivite = LigneCollectivite(e.region, e.departement, e.collectivite);
    return CreerListeOrdres(liste, Famille(), ligneCritere, p);
}

// Any other family's lists: their own column names, identifiers hidden, amounts formatted.
void TFamilleBordereaux::MontrerDetail(QTableView* grille, DatasetTableModel*, TListeDetail) {
    colonnesPropres(Detail(), grille);
}

void TFamilleBordereaux::MontrerGrille(QTableView* grille, DatasetTableModel*) { colonnesPropres(Grille(), grille); }

// ---------------------------------------------------------------------------------------------
// Creation

TfrmVisuBordereauxOrdres::TfrmVisuBordereauxOrdres(std::unique_ptr<TFamilleBordereaux> famille, Textes textes,
                                                   const QString& contexte, int niveauAcces, QWidget* parent)
    : MergingChildWindow(parent),
      famille_(std::move(famille)),
      textes_(std::move(textes)),
      contexte_(contexte),
      niveauAcces_(niveauAcces) {
    // The order of these steps is fixed: construire needs the texts and the family, creerActions
    // attaches its actions to the tree and the grid that construire made, and RefreshDataDocuments
    // enables or disables those actions.
    nbDecimales_ = famille_->Session().nbDecimales;
    construire();
    creerActions();
    operateurs_ = CreerOperateurs();
    criteres_ = famille_->Criteres();
    edMontant->SetDecimalCount(nbDecimales_);
    // Connected only now because adding the first tab already makes it current and emits this
    // signal; ChoisirPage would then run before the actions exist.
    connect(Pages, &QTabWidget::currentChanged, this, guarded([this](int page) { ChoisirPage(page, true); }));
    // The tree is filled whatever page opens first, which is why the last branch below can choose
    // the Documents page without asking for a refresh.
    RefreshDataDocuments(kRacine);
    if (ledrin()) {
        Pages->setTabVisible(PageDocuments, false);
        ChoisirPage(PageListe, false);
    } else if (contexte_ == QLatin1String("PILVOICON")) {
        // This context opens straight on the order list, and since nothing has filled the grid
        // yet, the page is chosen with a refresh.
        ChoisirPage(PageListe, true);
    } else {
        ChoisirPage(PageDocuments, false);
    }
}

TfrmVisuBordereauxOrdres::~TfrmVisuBordereauxOrdres() {
    // The datasets belong to famille_, a member destroyed as soon as this body ends, while the
    // grids are child widgets that the QWidget base destroys later. Without detaching, the models
    // would be left pointing at freed datasets in between.
    modeleDetail_->SetDataset(nullptr);
    modeleListe_->SetDataset(nullptr);
}

// Only builds widgets and connects them. It reads no orders, and the signals of the selection
// combo are connected after it has been filled, so no query starts from here.
void TfrmVisuBordereauxOrdres::construire() {
    Pages = new QTabWidget(this);
    auto* documents = new QWidget(Pages);
    auto* separation = new QSplitter(documents);
    auto* gauche = new QWidget(separation);
    auto* gl = new QVBoxLayout(gauche);
    gl->addWidget(new QLabel(T("Ordres et bordereaux"), gauche));
    tvMaitre = new QTreeWidget(gauche);
    tvMaitre->setHeaderHidden(true);
    gl->addWidget(tvMaitre, 1);
    auto* detail = new QWidget(separation);
    auto* dl = new QVBoxLayout(detail);
    pnTitreDetail = new QLabel(detail);
    DBGrilleDetail = grille(detail, modeleDetail_);
    lbTotal = new QLabel(detail);
    QFont gras = lbTotal->font();
    gras.setBold(true);
    lbTotal->setFont(gras);
    dl->addWidget(pnTitreDetail);
    dl->addWidget(DBGrilleDetail, 1);
    dl->addWidget(lbTotal);
    // The second pane, the detail list, has the stretch factor, so it takes the extra width when
    // the window grows while the tree keeps its own.
    separation->setStretchFactor(1, 3);
    auto* ld = new QVBoxLayout(documents);
    ld->addWidget(separation);
    // Clearing the tree and choosing an item by code also emit this signal. The flag drops those,
    // and RefreshDataDocuments calls SelectionnerNoeud itself once the tree is complete.
    connect(tvMaitre, &QTreeWidget::currentItemChanged, this, guarded([this](QTreeWidgetItem* item) {
                if (!remplissage_) SelectionnerNoeud(item);
            }));

    auto* liste = new QWidget(Pages);
    auto* l = new QVBoxLayout(liste);
    const mandating::LigneCriteres criteres = mandating::CreerLigneCriteres(liste, l, T("Sélectionner"), T("Trier par"));
    // The pointers are assigned purely by position, so this list must keep the order in which
    // CreerLigneCriteres delivers its controls. Two controls of the same type swapped here would
    // compile and be used for each other.
    std::tie(cbSelection, cbSearch, edMontant, edTexte, pnDates, edDateDebut, edDateFin, cbOrigine, cbTri, mSelAvancee) =
        criteres;
    // Kept as a member because later lookups go from the combo's index to the entry. The combo
    // items and this vector must stay in the same order and number.
    selections_ = famille_->Selections();
    for (const TEntreeSelection& e : selections_) cbSelection->addItem(e.libelle, e.code);
    edMontant->setMaxLength(14);
    cbOrigine->addItems(textes_.origines);
    for (const auto& [texte, code] : famille_->Tris()) cbTri->addItem(texte, code);
    DBGrid_VisuListe = grille(liste, modeleListe_);
    l->addWidget(DBGrid_VisuListe, 1);
    edTotalgrille = mandating::CreerLigneTotal(liste, l, T("Total "));

    // The tabs are added in the order of the page constants: Pages->currentIndex() is compared
    // directly with PageDocuments and PageListe.
    Pages->addTab(documents, textes_.ongletDocuments);
    Pages->addTab(liste, textes_.ongletListe);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Pages);

    // Filling an empty combo box selects its first item and emits currentIndexChanged, so
    // connecting earlier would have run cbSelectionChange while half of the controls were still
    // missing.
    connect(cbSelection, &QComboBox::currentIndexChanged, this, guarded([this] { cbSelectionChange(); }));
    // The shared wiring gets remplissage_ together with the refresh to call. cbSelectionChange and
    // initialiserDates raise that flag while they set the criteria by code.
    mandating::RelierCriteres(this, criteres, remplissage_, [this] { RefreshDataListe(); });
    // Leaving the amount refreshes too, where the family asks it (Enter already has).
    if (textes_.montantEnQuittant)
        connect(edMontant, &QLineEdit::editingFinished, this, guarded([this] {
                    // Qt emits editingFinished both on Enter and on loss of focus. With Enter the
                    // field still has the focus, so the first test avoids a second refresh; the
                    // second test ignores the loss of focus caused by hiding the field when
                    // another kind of selection is chosen.
                    if (!edMontant->hasFocus() && edMontant->isVisible()) RefreshDataListe();
                }));
    connect(DBGrid_VisuListe, &QTableView::doubleClicked, this, guarded([this] { ActionVisualiserExecute(); }));
}

void TfrmVisuBordereauxOrdres::creerActions() {
    QList<QAction*> liste;
    const bool red = famille_->Famille() == TFamilleOrdres::Reduction;
    ActionEditionBordereau = NewWindowAction(this, liste, T("ActionEditionBordereau"), red ? T("&Editer") : T("&Editer..."),
                                             T("Editer|Editer le bordereau en attente"));
    ActionReEdition = NewWindowAction(this, liste, T("ActionReEdition"), T("&Rééditer..."), T("Rééditer|Rééditer le bordereau"));
    const bool rev = famille_->Famille() == TFamilleOrdres::Reversement;
    // A window's own hint wins; an empty one means that the family's default wording is used.
    const auto bulle = [](const QString& propre, const QString& defaut) { return propre.isEmpty() ? defaut : propre; };
    ActionVisualiser = NewWindowAction(this, liste, T("ActionVisualiser"), T("&Visualiser..."),
                                       bulle(textes_.bulleVisualiser, red ? T("Visualiser ordre") : T("Visualiser un ordre")));
    ActionEditionListe = NewWindowAction(
        this, liste, T("ActionEditionListe"), T("&Imprimer..."),
        bulle(textes_.bulleListe, red ? T("Liste des ordres de reductions") : T("Liste|Imprimer la liste des mandats")));
    ActionEditionListe->setShortcut(QKeySequence(T("Ctrl+P")));
    ActionExtraire = NewWindowAction(
        this, liste, T("ActionExtraire"), red || rev ? T("&Extraire") : T("Extraire"),
        bulle(textes_.bulleExtraire, red ? T("Extraire") : T("Extraire|Extraire les ordres de recettes")));
    ActionExtraire->setShortcut(QKeySequence(T("Ctrl+Alt+E")));
    ActionActualiser = NewWindowAction(
        this, liste, T("ActionActualiser"), T("&Actualiser"),
        bulle(textes_.bulleActualiser,
              red ? T("Actualiser|Actualiser les informations concernant les documents de réductions de recettes")
                  : T("Actualiser|Actualiser les informations concernant les documents de recettes")));
    ActionActualiser->setShortcut(QKeySequence(Qt::Key_F5));
    // Both start disabled and are enabled by SelectionnerNoeud: edition on the node of awaiting
    // items, reprint on an existing slip.
    ActionEditionBordereau->setEnabled(false);
    ActionReEdition->setEnabled(false);
    ActionExtraire->setVisible(red || rev);

    connect(ActionEditionBordereau, &QAction::triggered, this, guarded([this] { EditionBordereau(); }));
    connect(ActionReEdition, &QAction::triggered, this, guarded([this] { ActionReEditionExecute(); }));
    connect(ActionVisualiser, &QAction::triggered, this, guarded([this] { ActionVisualiserExecute(); }));
    connect(ActionEditionListe, &QAction::triggered, this, guarded([this] { ActionEditionListeExecute(); }));
    connect(ActionExtraire, &QAction::triggered, this, guarded([this] { ActionExtraireExecute(); }));
    connect(ActionActualiser, &QAction::triggered, this, guarded([this] { ActionActualiserExecute(); }));
    ActionEditionBordereau->setVisible(ecriture());

    // With this policy Qt builds the popup from the widget's own actions. The same QAction objects
    // also serve the toolbar, so enabling or hiding one takes effect in both places.
    tvMaitre->setContextMenuPolicy(Qt::ActionsContextMenu);
    tvMaitre->addActions({ActionEditionBordereau, ActionReEdition, ActionActualiser});
    // Makes a new separator at each call. A widget holds a given action only once, so adding one
    // shared separator twice would merely move it.
    const auto separateur = [this] {
        auto* s = new QAction(this);
        s->setSeparator(true);
        return s;
    };
    DBGrid_VisuListe->setContextMenuPolicy(Qt::ActionsContextMenu);
    if (textes_.separateursPopup)
        DBGrid_VisuListe->addActions(
            {ActionVisualiser, ActionEditionListe, separateur(), ActionExtraire, separateur(), ActionActualiser});
    else
        DBGrid_VisuListe->addActions({ActionVisualiser, ActionEditionListe, ActionExtraire, ActionActualiser});
    barre_ = {separateur(), ActionEditionBordereau, ActionReEdition, separateur(), ActionVisualiser, separateur(),
              ActionEditionListe};
    if (textes_.separateursBarre) barre_ << separateur();
    barre_ << ActionExtraire;
    if (textes_.separateursBarre) barre_ << separateur();
    barre_ << ActionActualiser;

    // The menu bar is never shown. It exists to own the menu, which OwnMenus hands out to be
    // placed elsewhere.
    auto* barre = new QMenuBar(this);
    barre->hide();
    MenuDocuments = barre->addMenu(textes_.menu);
    MenuDocuments->menuAction()->setStatusTip(textes_.bulleMenu);
    for (QAction* a : {ActionEditionBordereau, ActionReEdition, ActionVisualiser, ActionEditionListe, ActionExtraire,
                       ActionActualiser}) {
        // The texts decide which actions also get a menu entry. The revenue window sets
        // menuImprimer to false, for example, so printing is left out of its menu but stays in the
        // toolbar and in the grid's popup.
        if ((a == ActionEditionBordereau && !textes_.menuEditer) || (a == ActionVisualiser && !textes_.menuVisualiser) ||
            (a == ActionEditionListe && !textes_.menuImprimer))
            continue;
        QAction* item = element(MenuDocuments, a);
        if (a == ActionVisualiser && !textes_.bulleMenuVisualiser.isEmpty())
            item->setStatusTip(textes_.bulleMenuVisualiser);
    }
}

QList<QAction*> TfrmVisuBordereauxOrdres::ToolBarActions() const { return barre_; }

QList<QMenu*> TfrmVisuBordereauxOrdres::OwnMenus() const { return {MenuDocuments}; }

// ---------------------------------------------------------------------------------------------
// Opening on an account

void TfrmVisuBordereauxOrdres::SetOuverture(int typeOuverture, const QString& filtre) {
    // Only records the request. AppliquerOuverture carries it out later, once the window can be
    // filled or closed.
    typeOuverture_ = typeOuverture;
    filtre_ = filtre;
}

// Opens the list already filtered on the requested account or supplier. It returns true when there
// was nothing to apply or when the value was found, and false when the window has been closed,
// after which the caller must not go on using it.
bool TfrmVisuBordereauxOrdres::AppliquerOuverture() {
    const int type = typeOuverture_;
    // The request is cleared before it is handled, so it serves once: a second call finds no
    // opening, gets the code -1 and returns true without touching the page.
    typeOuverture_ = AucuneOuverture;
    const int code = type == UnCompte ? famille_->CodeCompte() : type == UnFournisseur ? famille_->CodeFournisseur() : -1;
    if (code < 0) return true;
    ChoisirPage(PageListe, false);
    {
        // Signals are blocked and cbSelectionChange is called by hand, so that it runs exactly
        // once. Relying on the signal would fail when the wanted entry is already current, because
        // an unchanged index emits nothing.
        const QSignalBlocker b(cbSelection);
        cbSelection->setCurrentIndex(cbSelection->findData(code));
    }
    cbSelectionChange();
    // The filter is compared with the whole displayed text, case included, and the first match
    // wins. cbSelectionChange has just loaded the list for the first value, hence the further
    // refresh once the right one is chosen.
    for (int i = 0; i < cbSearch->count(); ++i) {
        if (cbSearch->itemText(i) == filtre_) {
            {
                const QSignalBlocker b(cbSearch);
                cbSearch->setCurrentIndex(i);
            }
            RefreshDataListe();
            return true;
        }
    }
    avertir(textes_.pasAAfficher + filtre_);
    CloseWindow();
    return false;
}

// ---------------------------------------------------------------------------------------------
// Pages

int TfrmVisuBordereauxOrdres::PageCourante() const { return Pages->currentIndex(); }

// Brings the window into the state of a page, whether the user clicked its tab or the code asked
// for it. The parameter actualiser tells whether the page's data must be read again; with false
// only the list page's enabled states are recomputed.
void TfrmVisuBordereauxOrdres::ChoisirPage(int page, bool actualiser) {
    if (Pages->currentIndex() != page) {
        // Changing the tab emits currentChanged, which is connected to this very method with a
        // refresh. Without the blocker a call made with actualiser false would still read the
        // data.
        const QSignalBlocker b(Pages);
        Pages->setCurrentIndex(page);
    }
    const bool documents = page == PageDocuments;
    SetHelpContext(ledrin() ? textes_.aideLedrin : documents ? textes_.aideDocuments : textes_.aideListe);
    // Visibility depends on the page, enabled state on the data. Edition and reprint belong to the
    // tree, the other three to the grid, and ledrin() removes reprinting and, unless the family
    // allows it, extraction.
    ActionEditionBordereau->setVisible(documents && ecriture());
    ActionReEdition->setVisible(documents && !ledrin());
    ActionEditionListe->setVisible(!documents);
    ActionVisualiser->setVisible(!documents);
    ActionExtraire->setVisible(!documents && (!ledrin() || famille_->ExtraitDansLedrin()));
    // The toolbar shared with the main window was filled from the previous page's visible actions,
    // so it is merged again, but only if this window is the one merged at the moment.
    if (ChildWindowHost* host = CurrentChildWindowHost(); host && Merged()) {
        UnmergeToolBar();
        MergeToolBar(host->MainToolBar());
    }
    if (!actualiser) {
        activerActionsListe();
        return;
    }
    ActionActualiserExecute();
}

// Leaves the Documents page alone, where SelectionnerNoeud sets the same actions. On the list page
// they need at least one row, and the dataset is null until the first refresh has attached it.
void TfrmVisuBordereauxOrdres::activerActionsListe() {
    if (PageCourante() != PageListe) return;
    db::Dataset* d = modeleListe_->Dataset();
    const bool rempli = d && d->Active() && !d->IsEmpty();
    ActionVisualiser->setEnabled(rempli);
    ActionEditionListe->setEnabled(rempli);
    ActionExtraire->setEnabled(rempli && (!ledrin() || famille_->ExtraitDansLedrin()));
}

void TfrmVisuBordereauxOrdres::ActionActualiserExecute() {
    if (PageCourante() == PageDocuments) {
        // Passing the current node's identifier makes the tree come back on the same node after it
        // has been rebuilt.
        RefreshDataDocuments(NoeudCourant());
    } else {
        RefreshDataListe();
    }
}

// ---------------------------------------------------------------------------------------------
// Documents: the tree of slips

std::int64_t TfrmVisuBordereauxOrdres::NoeudCourant() const {
    // A node without a parent is the root. The root and the absence of a current node both give
    // kRacine, so a refresh then ends on the root.
    const QTreeWidgetItem* n = tvMaitre->currentItem();
    if (!n || !n->parent()) return kRacine;
    return n->data(0, kRoleId).toLongLong();
}

// Returns -1 for the root, for no selection and also for the node of awaiting items, whose own
// identifier is -1. A caller that needs to tell them apart must look at the node's parent as well,
// as EditionBordereau does.
std::int64_t TfrmVisuBordereauxOrdres::BordereauSelectionne() const {
    const QTreeWidgetItem* n = tvMaitre->currentItem();
    if (!n || !n->parent()) return -1;
    return n->data(0, kRoleId).toLongLong();
}

// Rebuilds the whole tree, then selects the node of the given identifier. If that node no longer
// exists, for instance the awaiting node once its items have been edited, the root is selected
// instead.
void TfrmVisuBordereauxOrdres::RefreshDataDocuments(std::int64_t identifiant) {
    Sablier sablier;
    // The snapshot is renewed before the tree is read; otherwise a refresh could show the same
    // state again and miss what others have committed since.
    famille_->Main().RafraichirInstantane();
    remplissage_ = true;
    tvMaitre->clear();
    const TNoeudArbre arbre = famille_->ConstruireArbre();
    auto* racine = new QTreeWidgetItem(tvMaitre, {arbre.libelle});
    racine->setData(0, kRoleId, QVariant::fromValue<qlonglong>(kRacine));
    QTreeWidgetItem* choisi = racine;
    for (const TNoeudArbre& e : arbre.enfants) {
        auto* item = new QTreeWidgetItem(racine, {e.libelle});
        item->setData(0, kRoleId, QVariant::fromValue<qlonglong>(e.noeud.BordereauID));
        item->setData(0, kRoleMontant, QVariant::fromValue<qlonglong>(e.noeud.Montant.raw()));
        // The test on choisi keeps the first match, and the one on kRacine leaves the root
        // selected when it was asked for.
        if (identifiant != kRacine && choisi == racine && e.noeud.BordereauID == identifiant) choisi = item;
    }
    racine->setExpanded(true);
    tvMaitre->setCurrentItem(choisi);
    // The flag is lowered only after the current item is set, and the node is then shown by a
    // direct call. The detail is thus loaded once, even when Qt would have emitted no change of
    // item.
    remplissage_ = false;
    SelectionnerNoeud(choisi);
}

// Shows the content of a node. The root lists the slips, a negative identifier lists the items
// awaiting edition, and any other lists the orders of that slip: 57 gives the orders of slip 57,
// -1 the awaiting ones.
void TfrmVisuBordereauxOrdres::SelectionnerNoeud(QTreeWidgetItem* item) {
    if (!item) return;
    const bool racine = !item->parent();
    const std::int64_t id = item->data(0, kRoleId).toLongLong();
    // The model is detached before the query is closed and reopened with other columns, so that
    // the view never reads a dataset that is changing under it. It is attached again once the new
    // list has been opened.
    modeleDetail_->SetDataset(nullptr);
    famille_->Detail().Close();
    // Everything is switched off first, and each branch below enables only what its node allows. A
    // new kind of node therefore starts with no action available.
    ActionEditionBordereau->setEnabled(false);
    ActionReEdition->setEnabled(false);
    ActionEditionListe->setEnabled(false);
    ActionVisualiser->setEnabled(false);
    // The families treat extraction differently on this page: reduction hides the action,
    // Reversement greys it, and revenue leaves it to ChoisirPage.
    if (famille_->Famille() == TFamilleOrdres::Reduction) ActionExtraire->setVisible(false);
    if (famille_->Famille() == TFamilleOrdres::Reversement) ActionExtraire->setEnabled(false);
    lbTotal->hide();
    if (racine) {
        pnTitreDetail->setText(textes_.racine);
        famille_->VoirListeBordereaux();
    } else if (id < 0) {
        pnTitreDetail->setText(textes_.attente);
        ActionEditionBordereau->setEnabled(ecriture());
        famille_->VoirListeEnAttente();
    } else {
        pnTitreDetail->setText(textes_.ordresDu + item->text(0));
        ActionReEdition->setEnabled(!ledrin());
        // The total comes from the amount stored on the node when the tree was built, not from the
        // rows about to be listed. It is shown for a real slip only.
        lbTotal->setText(T("Total   ") +
                         formatAmount(Currency::fromRaw(item->data(0, kRoleMontant).toLongLong()), nbDecimales_));
        lbTotal->show();
        famille_->VoirListeOrdres(id);
    }
    modeleDetail_->SetDataset(&famille_->Detail());
    modeleDetail_->Reset();
    famille_->MontrerDetail(DBGrilleDetail, modeleDetail_,
                            racine ? TListeDetail::Bordereaux : id < 0 ? TListeDetail::EnAttente : TListeDetail::Ordres);
}

TParametresMandatement TfrmVisuBordereauxOrdres::parametres() {
    return TParametresMandatement::De(famille_->Main().MyConnection(), famille_->Session(), MasqueMontantEdition(),
                                      FormatDateCourt);
}

// Editer: the generation and its documents in one transaction, kept only once printed.
void TfrmVisuBordereauxOrdres::EditionBordereau() {
    if (!ecriture()) return;
    // Edition is allowed on the node of awaiting items alone. Since -1 is also the answer for the
    // root and for no selection, the two further tests are needed to exclude them.
    if (BordereauSelectionne() != -1 || !tvMaitre->currentItem() || !tvMaitre->currentItem()->parent()) return;
    const TParametresMandatement p = parametres();
    // Generer calls back with the identifier of the slip it has just created. The answer tells it
    // whether the documents were printed, and that decides between keeping the slip and reporting
    // NonImprime. The callback uses p by reference, which holds because it runs before Generer
    // returns.
    const TResultatGeneration r = famille_->Generer([this, &p](std::int64_t id) {
        TDocumentOrdres doc = famille_->Documents(id, p, false);
        bool imprime = false;
        // The flag becomes true on the report's own completion signal, so closing the preview
        // without printing leaves it false. It is read after Apercu has returned.
        QObject::connect(&doc.Principal(), &report::Report::printingCompleted, [&imprime] { imprime = true; });
        Apercu(doc.Principal(), doc.document);
        return imprime;
    });
    switch (r.issue) {
        case TIssueGeneration::Cree:
            // The slip's list comes before the refresh because the generation has ended by then
            // and the list is read by itself. The tree is then rebuilt with the new slip selected.
            imprimerListeDuBordereau(r.bordereauId);
            RefreshDataDocuments(r.bordereauId);
            break;
        case TIssueGeneration::NonImprime: RefreshDataDocuments(kRacine); break;
        case TIssueGeneration::Aucune:
        case TIssueGeneration::DateRefusee: avertir(r.message); break;
        case TIssueGeneration::Concurrence:
        case TIssueGeneration::Erreur:
            // The tree stays as it was: the user refreshes.
            avertir(r.message);
            break;
    }
}

// Rééditer: the documents of an earlier slip; whatever the preview does, nothing is written.
void TfrmVisuBordereauxOrdres::ActionReEditionExecute() {
    if (ledrin() || niveauAcces_ < 1) return;
    const std::int64_t id = BordereauSelectionne();
    // Covers the root, no selection and the awaiting node at once, as all three give -1: none of
    // them has an earlier slip to print again.
    if (id < 0) return;
    TdmMain& main = famille_->Main();
    try {
        // One snapshot, always rolled back: a reprint keeps nothing.
        main.LectureCoherente([&] {
            TDocumentOrdres doc = famille_->Documents(id, parametres(), true);
            Apercu(doc.Principal(), doc.document);
            // Called inside the same block so that the list describes the same state of the data
            // as the documents. Its own failures are caught there and do not trigger the message
            // below.
            imprimerListeDuBordereau(id);
        });
    } catch (const std::exception& e) {
        main.Log('E', textes_.logReedition + T(" : ") + T::fromUtf8(e.what()), textes_.tagReedition);
        avertir(textes_.erreurReedition);
    }
}

// ---------------------------------------------------------------------------------------------
// The order list

void TfrmVisuBordereauxOrdres::initialiserDates() {
    // Sets the limits of the two date fields to what the family finds for the current selection.
    // If either bound is missing, the period runs from 1 January of the session's financial year
    // to its working date: with the year 2024 it starts on 01/01/2024.
    const TBornesDates b = famille_->Bornes(codeSelection());
    QDate minimum = b.min, maximum = b.max;
    if (!minimum.isValid() || !maximum.isValid()) {
        minimum = QDate(famille_->Session().anneeExercice, 1, 1);
        maximum = famille_->Session().dateTravail;
    }
    // The previous value is restored rather than simply cleared, because cbSelectionChange calls
    // this with the flag already raised and still has work to do under it.
    const bool avant = remplissage_;
    remplissage_ = true;
    // The ranges come before the dates: a date edit clamps its value to its range, so a new date
    // set first would be cut to the limits of the previous selection.
    edDateDebut->setDateRange(minimum, maximum);
    edDateFin->setDateRange(minimum, maximum);
    edDateDebut->setDate(minimum);
    edDateFin->setDate(maximum);
    remplissage_ = avant;
}

// Prepares the controls for the kind of criterion just chosen, then reads the grid once. All
// changes are made with remplissage_ raised, and the single refresh at the end replaces those that
// the individual controls would have started.
void TfrmVisuBordereauxOrdres::cbSelectionChange() {
    const int code = codeSelection();
    const TGenreCritere genre = genreSelection();
    remplissage_ = true;
    cbSearch->setVisible(genre == TGenreCritere::Valeurs);
    edMontant->setVisible(genre == TGenreCritere::Montant);
    // Leaving a kind of criterion erases what was typed for it, so coming back to it starts from
    // zero or from an empty text and not from a forgotten value.
    if (genre != TGenreCritere::Montant) edMontant->SetValue(Currency());
    edTexte->setVisible(genre == TGenreCritere::Texte);
    if (genre != TGenreCritere::Texte) edTexte->clear();
    pnDates->setVisible(genre == TGenreCritere::Dates);
    cbOrigine->setVisible(genre == TGenreCritere::Origine);
    mSelAvancee->setVisible(genre == TGenreCritere::Avancee);
    // Choosing this entry opens the advanced selection dialog at once. The conditions stay in
    // conditions_, and the text shown, which LigneCritere also prints, is rebuilt from them.
    if (genre == TGenreCritere::Avancee) {
        TdmSelectionsAvancees selections;
        SelectionAvancee(textes_.titreSelection, operateurs_, criteres_, conditions_, selections, textes_.cleSelection,
                         cleSelection_);
        mSelAvancee->setPlainText(LibelleConditions(conditions_, criteres_, operateurs_));
    }
    {
        // The values depend on the selection code, so they are replaced each time, with signals
        // blocked because clearing and refilling would each change the current index. With no
        // value the index stays at -1, which Selection turns into "-1".
        const QSignalBlocker b(cbSearch);
        cbSearch->clear();
        for (const TValeurSelection& v : famille_->Valeurs(code)) cbSearch->addItem(v.texte, v.id);
        if (cbSearch->count() > 0) cbSearch->setCurrentIndex(0);
    }
    // Has to come while the flag is still raised and before the refresh below, which reads both
    // dates.
    if (genre == TGenreCritere::Dates) initialiserDates();
    remplissage_ = false;
    RefreshDataListe();
    // A typed selection is typed at once.
    if (genre == TGenreCritere::Texte) edTexte->setFocus();
}

// Gathers the state of all criteria, including those that do not concern the current selection;
// the type tells the queries which to use. pourEdition distinguishes the printed or extracted list
// from the grid.
TSelectionOrdres TfrmVisuBordereauxOrdres::Selection(bool pourEdition) const {
    TSelectionOrdres s;
    s.type = codeSelection();
    if (genreSelection() == TGenreCritere::Montant) {
        // For printing and extraction the amount is written from its numeric value with the
        // session's number of decimals, whereas the grid receives the text exactly as it stands in
        // the field.
        s.valeur = pourEdition ? edMontant->GetValue().toString(nbDecimales_) : edMontant->text();
    } else if (genreSelection() == TGenreCritere::Texte) {
        s.valeur = edTexte->text();
    } else {
        // The identifier is used, not the label. With no value to choose from, "-1" is passed so
        // that the query still gets a value.
        s.valeur = cbSearch->currentIndex() < 0 ? T("-1") : cbSearch->currentData().toString().trimmed();
    }
    s.conditions = conditions_;
    s.criteres = criteres_;
    s.operateurs = operateurs_;
    s.tri = cbTri->currentIndex() < 0 ? 0 : cbTri->currentData().toInt();
    // The origin is passed as its position in the combo box, so the order of the origines texts is
    // part of the contract with the queries.
    s.origine = cbOrigine->currentIndex();
    s.debut = edDateDebut->date();
    s.fin = edDateFin->date();
    return s;
}

void TfrmVisuBordereauxOrdres::RefreshDataListe() {
    Sablier sablier;
    // Cleared before the query is defined so that the total displayed further down can only come
    // from this reading, even if nothing is found.
    famille_->TotalGrille() = Currency();
    famille_->Main().RafraichirInstantane();
    // Detached while the family redefines its query, then attached and reset, so the view rebuilds
    // its columns from the new result.
    modeleListe_->SetDataset(nullptr);
    famille_->DefinirGrille(Selection(false));
    modeleListe_->SetDataset(&famille_->Grille());
    modeleListe_->Reset();
    famille_->MontrerGrille(DBGrid_VisuListe, modeleListe_);
    // Has to follow MontrerGrille, which sets the widths of the other columns that this
    // calculation subtracts.
    AjusterColonneDebiteur();
    edTotalgrille->setText(formatAmount(famille_->TotalGrille(), nbDecimales_));
    activerActionsListe();
}

// Gives one column, named by colonneAbsorbante, the width that the other visible columns leave
// free. Without a model, an open dataset or that column it does nothing, so it can be called on
// any resize.
void TfrmVisuBordereauxOrdres::AjusterColonneDebiteur() {
    db::Dataset* d = modeleListe_ ? modeleListe_->Dataset() : nullptr;
    if (!d || !d->Active()) return;
    int debiteur = -1, autres = 0, colonnes = 0;
    for (int c = 0; c < d->FieldCount() && c < DBGrid_VisuListe->model()->columnCount(); ++c) {
        if (DBGrid_VisuListe->isColumnHidden(c)) continue;
        ++colonnes;
        // The name is compared without regard to case, and only the first match absorbs the space.
        // A second column of that name would count among the others.
        if (debiteur < 0 && d->Fields(c).FieldName().compare(textes_.colonneAbsorbante, Qt::CaseInsensitive) == 0)
            debiteur = c;
        else
            autres += DBGrid_VisuListe->columnWidth(c);
    }
    if (debiteur < 0) return;
    // One pixel per visible column and 29 more are held back. With a width of 900, others
    // totalling 620 and 9 columns, the result is 900 - 620 - 9 - 29 = 242; with a width of 600 it
    // would be -58, so the minimum of 64 applies.
    DBGrid_VisuListe->setColumnWidth(debiteur, std::max(64, DBGrid_VisuListe->width() - autres - colonnes - 29));
}

void TfrmVisuBordereauxOrdres::resizeEvent(QResizeEvent* e) {
    MergingChildWindow::resizeEvent(e);
    AjusterColonneDebiteur();
}

int TfrmVisuBordereauxOrdres::codeSelection() const {
    return cbSelection->currentIndex() < 0 ? 0 : cbSelection->currentData().toInt();
}

// The combo's index is used directly as an index into selections_. With nothing selected or an
// index out of range the answer is Aucun, which hides all the criterion controls.
TGenreCritere TfrmVisuBordereauxOrdres::genreSelection() const {
    const int i = cbSelection->currentIndex();
    return i < 0 || i >= static_cast<int>(selections_.size()) ? TGenreCritere::Aucun
                                                               : selections_[static_cast<size_t>(i)].genre;
}

// Builds the line that states the selection on a printed list, from the entry's prefix and the
// value as the user sees it. With information equal to 1 an entry may have its own prefix; if that
// one is empty the ordinary prefix is used.
QString TfrmVisuBordereauxOrdres::LigneCritere(int information) const {
    const int i = cbSelection->currentIndex();
    QString prefixe;
    if (i >= 0 && i < static_cast<int>(selections_.size())) {
        const TEntreeSelection& e = selections_[static_cast<size_t>(i)];
        prefixe = information == 1 && !e.prefixeInformation.isEmpty() ? e.prefixeInformation : e.prefixe;
    }
    switch (genreSelection()) {
        case TGenreCritere::Valeurs: return prefixe + cbSearch->currentText();
        case TGenreCritere::Montant: return prefixe + formatAmount(edMontant->GetValue(), nbDecimales_);
        case TGenreCritere::Texte: return prefixe + edTexte->text();
        // With the prefix "Du   " and the dates 1 February and 15 March 2024 the line reads "Du
        // 01/02/2024   Au   15/03/2024". An entry without a prefix gets "Du " so that the period
        // still reads as one.
        case TGenreCritere::Dates:
            return (prefixe.isEmpty() ? T("Du ") : prefixe) + formatDate(edDateDebut->date(), T("dd/mm/yyyy")) +
                   T("   Au   ") +
                   formatDate(edDateFin->date(), T("dd/mm/yyyy"));
        case TGenreCritere::Origine: return prefixe + cbOrigine->currentText();
        case TGenreCritere::Avancee: return prefixe + mSelAvancee->toPlainText();
        default: return {};
    }
}

// Imprimer: the list of the selection, read in a transaction that is always rolled back.
void TfrmVisuBordereauxOrdres::ActionEditionListeExecute() {
    TdmMain& main = famille_->Main();
    // The family may have a choice to make before the list is built; false ends the command before
    // anything is read.
    if (!famille_->ChoisirListe(Selection(true))) return;
    try {
        main.LectureCoherente([&] {
            // A null report means that no row matched, which is an ordinary outcome and gives a
            // message, not an error. The family's own wording is preferred when it has one.
            auto etat = famille_->ListeImprimee(Selection(true), LigneCritere(famille_->Information()), parametres());
            if (!etat) {
                const QString aucune = famille_->AucuneLigne();
                avertir(aucune.isEmpty() ? textes_.aucunAImprimer : aucune);
            } else {
                const auto doc = etat->render();
                Apercu(*etat, doc);
            }
        });
    } catch (const std::exception&) {
        // A failure is logged without any message, and execution goes on to the refresh below.
        main.Log('I', textes_.logListe, textes_.tagListe);
    }
    if (famille_->Famille() == TFamilleOrdres::Recette) RefreshDataListe();
}

// The slip's list (the market list of a procurement establishment's reversal slip) under the list
// page's selection and sort, read inside the caller's transaction when one is open, else in its own
// rolled back; a failure is logged and leaves the slip as printed.
void TfrmVisuBordereauxOrdres::imprimerListeDuBordereau(std::int64_t bordereauId) {
    if (!famille_->ListeApresBordereau()) return;
    TdmMain& main = famille_->Main();
    const auto imprimer = [&] {
        auto etat = famille_->ListeDuBordereau(bordereauId, Selection(true), LigneCritere(1), parametres());
        if (!etat) {
            avertir(famille_->AucuneLigneBordereau());
            return;
        }
        const auto doc = etat->render();
        Apercu(*etat, doc);
    };
    try {
        // The reprint calls this from inside its LectureCoherente block, the edition after its
        // generation is over, so both situations occur.
        if (main.InTransaction()) {
            imprimer();
        } else {
            main.LectureCoherente(imprimer);
        }
    } catch (const std::exception&) {
        main.Log('I', T("PILVO : Erreur lors de l'édition de la liste des reversements"),
                 T("TfrmVisuBordereauReversement.ActionEditionListeExecute"));
    }
}

void TfrmVisuBordereauxOrdres::ActionExtraireExecute() {
    if (ledrin() && !famille_->ExtraitDansLedrin()) return;
    // The dialog fills these in. Format 1, the initial value, is XML; any other value gives the
    // DBF extraction.
    int information = 0, format = 1;
    QString chemin;
    // Without a choice the dialog shows no information group and the general information is extracted.
    const bool choix = famille_->AvecInformation();
    TfrmExtractions::ChoixExtraction(textes_.titreExtraction, textes_.aideExtraction, information, choix,
                                     choix && famille_->ExtractionGeneralePossible(Selection(true)), format, chemin);
    // An empty path means that no file was chosen, and nothing is extracted.
    if (chemin.isEmpty()) return;
    if (!choix) information = 0;
    // The choice must reach the family before Extraire runs, since the family's Information() is
    // consulted there and the list is defined after it.
    famille_->ChoisirInformation(information);
    Extraire(chemin, format == 1);
}

void TfrmVisuBordereauxOrdres::Extraire(const QString& fichier, bool xml) {
    if (ledrin() && !famille_->ExtraitDansLedrin()) return;
    famille_->DefinirListe(Selection(true));
    // The check for an empty list is made only where a message has been provided for it. The
    // reduction texts have one; the revenue texts leave it empty, so that extraction starts
    // directly and reports its own result. The query is closed again before extraction starts.
    if (!textes_.aucunAExtraire.isEmpty()) {
        db::Query& q = famille_->Liste();
        q.Open();
        const bool vide = q.IsEmpty();
        q.Close();
        if (vide) {
            avertir(textes_.aucunAExtraire);
            return;
        }
    }
    TResultatExtraction r;
    {
        // The inner block ends the wait cursor before the result message appears.
        Sablier sablier;
        if (xml) {
            r = famille_->ExtraireXml(fichier);
        } else {
            try {
                // The DBF file is created first and then filled, and a failure in either step
                // gives the same message. Only this branch is caught here: an exception from
                // ExtraireXml leaves the method.
                famille_->CreerDbf(fichier);
                r = famille_->ExtraireDbf();
            } catch (const std::exception& e) {
                famille_->Main().Log('W', T("PILVO : ") + T::fromUtf8(e.what()),
                                     famille_->Information() == 1 && !textes_.tagExtraireInformation.isEmpty()
                                         ? textes_.tagExtraireInformation
                                         : textes_.tagExtraire);
                r = {false, T("Création du fichier impossible. Extraction non effectuée.")};
            }
        }
    }
    // An empty message means that there is nothing to tell the user. Otherwise the icon follows
    // the outcome.
    if (!r.message.isEmpty()) MessageDlgQOR(r.message, r.ok ? mtInformation : mtWarning, mbOKOnly, 0);
}

void TfrmVisuBordereauxOrdres::ActionVisualiserExecute() {
    db::Dataset* d = modeleListe_->Dataset();
    if (!d || !d->Active() || d->IsEmpty()) {
        if (!textes_.rienAVisualiser.isEmpty()) avertir(textes_.rienAVisualiser);
        return;
    }
    // Grid rows count from 0 and records from 1, so row 4 is record 5. With no current cell the
    // first record is shown. The dataset must be positioned beforehand because the dialog shows
    // its current record.
    const int ligne = DBGrid_VisuListe->currentIndex().isValid() ? DBGrid_VisuListe->currentIndex().row() : 0;
    d->SetRecNo(ligne + 1);
    famille_->Visualiser(ledrin(), this);
    // The dialog moves through the rows (Home, End, arrows): the grid follows to the order last shown.
    if (!d->Active() || d->IsEmpty() || d->RecNo() < 1) return;
    // The grid needs a visible cell to make current. If the present column is missing or hidden,
    // the first visible one is taken in the order shown on screen, which can differ from the
    // model's order once columns have been moved.
    int colonne = DBGrid_VisuListe->currentIndex().column();
    if (colonne < 0 || DBGrid_VisuListe->isColumnHidden(colonne)) {
        const QHeaderView* entete = DBGrid_VisuListe->horizontalHeader();
        for (int visuel = 0; visuel < entete->count(); ++visuel)
            if (!entete->isSectionHidden(entete->logicalIndex(visuel))) {
                colonne = entete->logicalIndex(visuel);
                break;
            }
    }
    // The record number is turned back into a row: record 5 is row 4. The lower limit of 0 covers
    // the case where no visible column was found.
    DBGrid_VisuListe->setCurrentIndex(DBGrid_VisuListe->model()->index(d->RecNo() - 1, std::max(colonne, 0)));
}

// A function set in apercu_ replaces the preview window entirely and receives the same report and
// document. EditionBordereau still relies on the report's completion signal, so a replacement has
// to cause that signal for a new slip to count as printed.
void TfrmVisuBordereauxOrdres::Apercu(report::Report& principal, std::shared_ptr<const report::Document> document) {
    if (apercu_) {
        apercu_(principal, std::move(document));
        return;
    }
    report::ui::previewWithFollower(principal, document, nullptr, nullptr, this);
}

// ---------------------------------------------------------------------------------------------
// The two windows

namespace {

// Built at the first call and then shared. The window's constructor takes the texts by value, so
// each window works on its own copy, and a change made here afterwards affects only windows opened
// later.
TfrmVisuBordereauxOrdres::Textes* textesRecette() {
    static TfrmVisuBordereauxOrdres::Textes t = [] {
        TfrmVisuBordereauxOrdres::Textes x;
        x.racine = T("Les bordereaux des documents de recettes");
        x.attente = T("Recettes en attente d'édition");
        x.ordresDu = T("Les ordres de recettes du bordereau ");
        x.aucunAImprimer = T("Aucune recette à imprimer...");
        x.pasAAfficher = T("Pas de recettes à afficher pour ");
        x.titreSelection = T("Sélection avancée des ordres de recettes");
        x.cleSelection = T("BORDREC");
        x.titreExtraction = T("Extraction des ordres de recettes");
        x.menu = T("&Documents des recettes");
        x.bulleMenu = T("Edition des documents de recettes");
        x.bulleMenuVisualiser = T("Visualiser un ordre de recette");
        x.ongletDocuments = T("Documents ");
        x.ongletListe = T("Liste ordres de recettes");
        x.erreurReedition = T("Impossible d'imprimer les Ordres et bordereaux de recettes.");
        x.logReedition = T("PILVO : Erreur lors de l'édition des Ordres et bordereaux de recettes");
        x.tagReedition = T("TfrmVisuBordereauxRecette.ActionReEditionExecute");
        x.logListe = T("PILVO : Erreur lors de l'édition de la liste des recettes");
        x.tagListe = T("TfrmVisuBordereaurecette.ActionEditionListeExecute");
        x.tagExtraire = T("TfrmVisuBorderauxRecettes.ActionExtraireExecute");
        x.menuImprimer = false;
        // The order of these labels is the order of the origin codes passed by Selection:
        // "Mémoire" is 2 here, and it happens to be 2 in the reduction list as well, although the
        // entries around it differ.
        x.origines = {T("Saisie (hors Extourne)"), T("Saisie (sur Extourne)"), T("Mémoire"), T("Externe (hors Extourne)"),
                      T("Externe (sur Extourne)")};
        x.aideDocuments = 442;
        x.aideListe = 4421;
        x.aideLedrin = 423;
        x.aideExtraction = 4423;
        return x;
    }();
    return &t;
}

// Same arrangement as for revenue, with other options: no menu entry for viewing, extra separators
// in the toolbar, and a message that makes Extraire check for an empty list first.
TfrmVisuBordereauxOrdres::Textes* textesReduction() {
    static TfrmVisuBordereauxOrdres::Textes t = [] {
        TfrmVisuBordereauxOrdres::Textes x;
        x.racine = T("Les bordereaux des documents de réductions de recettes");
        x.attente = T("Réductions de recettes en attente d'édition");
        x.ordresDu = T("Les ordres de réductions de recettes du bordereau ");
        x.aucunAImprimer = T("Aucun ordre de reductions de recette à imprimer...");
        x.pasAAfficher = T("Pas de réduction de recette à afficher pour ");
        x.titreSelection = T("Sélection avancée des ordres de réductions de recettes");
        x.cleSelection = T("BORDRED");
        x.titreExtraction = T("Extraction des réductions de recettes");
        x.menu = T("Documents de &réductions de recettes");
        x.bulleMenu = T("Edition des documents de recettes");
        x.ongletDocuments = T("Documents");
        x.ongletListe = T("Liste ordres réductions de recettes");
        x.erreurReedition = T("Impossible d'imprimer les Ordres et bordereaux d'annulation de recette.");
        x.logReedition = T("PILVO : Erreur lors de l'édition des Ordres et bordereaux d'annulation de recette");
        x.tagReedition = T("TfrmVisuBordereauxReduction.ActionReEditionExecute");
        x.logListe = T("PILVO : Erreur lors de l'édition de la liste des ordres de reduction de recettes");
        x.tagListe = T("TfrmVisuBoredereauReduction.ActionEditionListeExecute");
        x.tagExtraire = T("TfrmVisuBordereauxReduction.ActionExtraireExecute");
        x.menuVisualiser = false;
        x.separateursBarre = true;
        x.origines = {T("Indifférente"), T("Saisie"), T("Mémoire"), T("Avoir")};
        x.aucunAExtraire = T("Aucune réduction de recettes en attente...");
        x.aideDocuments = 443;
        x.aideListe = 4431;
        x.aideLedrin = 424;
        x.aideExtraction = 4433;
        return x;
    }();
    return &t;
}

}  // namespace

// Uses the data module it is given, or creates one on the main module and the current session when
// the pointer is null. Either way the family, and so the window, becomes its owner.
TfrmVisuBordereauxRecette::TfrmVisuBordereauxRecette(const QString& contexte, int niveauAcces,
                                                     std::unique_ptr<TdmBordereauxRecette> dm, QWidget* parent)
    : TfrmVisuBordereauxOrdres(
          std::make_unique<FamilleRecette>(dm ? std::move(dm)
                                              : std::make_unique<TdmBordereauxRecette>(*dmMain(), ContexteSession())),
          *textesRecette(), contexte, niveauAcces, parent) {}

// The cast holds because the constructor installs a FamilleRecette and nothing else in this
// window.
TdmBordereauxRecette& TfrmVisuBordereauxRecette::Module() { return static_cast<FamilleRecette&>(Famille()).dm(); }

// Passes Ouvrir a function that creates the window, so the title and the module are set up only if
// it is called. Any standard exception is logged and gives null, which the caller must expect.
TfrmVisuBordereauxRecette* TfrmVisuBordereauxRecette::ShowCreate(const QString& contexte, int niveauAcces,
                                                                 const QString& filtre, int typeOuverture) {
    try {
        return Ouvrir<TfrmVisuBordereauxRecette>(contexte, niveauAcces, filtre, typeOuverture, [&] {
            auto* w = new TfrmVisuBordereauxRecette(contexte, niveauAcces);
            w->setWindowTitle(T("Documents de Recettes - ") + ContexteSession().etablissementId);
            return w;
        });
    } catch (const std::exception&) {
        dmMain()->Log('E', T("PILVO : Impossible d'ouvrir la fenêtre 'Ordres et bordereaux de recettes'"),
                      T("TfrmVisuBordereauxRecette.ShowCreate"));
        return nullptr;
    }
}

TfrmVisuBordereauxReduction::TfrmVisuBordereauxReduction(const QString& contexte, int niveauAcces,
                                                         std::unique_ptr<TdmBordereauxReduction> dm, QWidget* parent)
    : TfrmVisuBordereauxOrdres(
          std::make_unique<FamilleReduction>(
              dm ? std::move(dm) : std::make_unique<TdmBordereauxReduction>(*dmMain(), ContexteSession())),
          *textesReduction(), contexte, niveauAcces, parent) {}

// As for revenue, the cast depends on the constructor having installed a FamilleReduction.
TdmBordereauxReduction& TfrmVisuBordereauxReduction::Module() {
    return static_cast<FamilleReduction&>(Famille()).dm();
}

// Works like the revenue version and also returns null after a logged failure; its title does not
// carry the establishment's identifier.
TfrmVisuBordereauxReduction* TfrmVisuBordereauxReduction::ShowCreate(const QString& contexte, int niveauAcces,
                                                                     const QString& filtre, int typeOuverture) {
    try {
        return Ouvrir<TfrmVisuBordereauxReduction>(contexte, niveauAcces, filtre, typeOuverture, [&] {
            auto* w = new TfrmVisuBordereauxReduction(contexte, niveauAcces);
            w->setWindowTitle(T("Documents des réductions de recettes"));
            return w;
        });
    } catch (const std::exception&) {
        dmMain()->Log('E', T("PILVO : Impossible d'ouvrir la fenêtre 'Ordres et bordereaux de réductions de recette'"),
                      T("TfrmVisuBordereauxReduction.ShowCreate"));
        return nullptr;
    }
}

// Links four commands of the main form to the two windows. The two commands of a family differ
// only by context: "PILVO" opens on the tree of slips and "PILVOICON" directly on the order list,
// unless ledrin() imposes the list.
void RegisterSlipWindows() {
    const auto recettes = [](const char* contexte) {
        // The returned function keeps the bare pointer to the context, which stays valid because
        // string literals are passed. The form's mode is turned into the access level, and no
        // filter is applied on opening.
        return [contexte](const ActionDef&, TFormMode mode) {
            TfrmVisuBordereauxRecette::ShowCreate(T::fromLatin1(contexte), TfrmVisuBordereauxOrdres::NiveauAcces(mode),
                                                  QString(), 0);
        };
    };
    const auto reductions = [](const char* contexte) {
        return [contexte](const ActionDef&, TFormMode mode) {
            TfrmVisuBordereauxReduction::ShowCreate(T::fromLatin1(contexte), TfrmVisuBordereauxOrdres::NiveauAcces(mode),
                                                    QString(), 0);
        };
    };
    TMainForm::RegisterOpener(T("ActionBordereauxRecette"), recettes("PILVO"));
    TMainForm::RegisterOpener(T("ActionListeRecettes"), recettes("PILVOICON"));
    TMainForm::RegisterOpener(T("ActionBordereauxReduction"), reductions("PILVO"));
    TMainForm::RegisterOpener(T("ActionListeRedRecettes"), reductions("PILVOICON"));
}

}  // namespace qor::pilvo::orders
