/*
 * Lets a cashier list receipts, enter or open one in a dialog, and enter its lines in a second
 * dialog on top of it. The list passes its row's id, account and amount to the receipt dialog,
 * which keeps the receipt, its lines and the removed lines in memory. The line dialog works on a
 * copy of one line and puts it back in the receipt's vector, so lines reach the database when
 * enregistrer() hands the three sets over together. The windows share one TdmRecetteRegisseur,
 * whose DerniereLigne prefills the next new line, even in another receipt. Programmatic filling
 * runs under remplissage_, which the signal handlers test so that a fill is not taken for the
 * user's input.
 */
#include "vavuv/receipts/ui/receipt_windows.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QVBoxLayout>

#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/tools.h"
#include "framework/ui/search_combo.h"
#include "framework/ui/bank_windows.h"
#include "framework/ui/entry_abandon.h"
#include "framework/ui/entry_limit.h"
#include "framework/ui/main_form.h"
#include "framework/user.h"
#include "platform/report/report.h"
#include "platform/report/ui/preview_dialog.h"
#include "vavuv/shell/start_checks.h"
#include "vavuv/shell/ui/dialog_place.h"

namespace qor::vavuv::receipts {

namespace {

void avertir(TdmMain& dm, int message) { MessageDlgQOR(dm.GetMessageTexte(message), mtWarning, mbOKOnly, 0); }
// An explicit Yes is required: a box closed in another way counts as a refusal.
bool demander(TdmMain& dm, int message) {
    return MessageDlgQOR(dm.GetMessageTexte(message), mtConfirmation, mbYesNo, 0) == mrYes;
}

// A NbDecimales of 0 or less gives 2 decimals, while 3 gives 3. The box starts at zero, so an
// amount nobody typed fails the "greater than zero" checks of both dialogs.
TCEdit* montant(QWidget* parent, bool lecture) {
    auto* e = new TCEdit(parent);
    e->SetTypeEdit(teCurrency);
    e->setMaxLength(14);
    e->SetDecimalCount(NbDecimales > 0 ? NbDecimales : 2);
    if (lecture) e->SetCss(tpReadOnly);
    e->SetValue(Currency());
    return e;
}

// Codes compared on the length of the shorter one: a line goes after those of an equal code.
bool codePlusGrand(const QString& a, const QString& b) {
    // With "7012" and "70" only the first two characters are compared, "70" against "70", so
    // neither is greater. An empty code compares as equal to every code. The test is strict, which
    // is what sends a new line past its equals in Modifier().
    const int n = static_cast<int>(std::min(a.size(), b.size()));
    return a.left(n) > b.left(n);
}

// Decides whether the branch and town are asked for. DEPOTT is in this list but not in
// referenceCheque(), so its cheque number can be typed but may stay empty; CBENC is in both and
// must have one.
bool referenceBanque(const QString& r) { return r == QLatin1String("CBENC") || r == QLatin1String("DEPOTT"); }
// The cheques a slip lists by number: the postal ones too (their slip prints "NUMERO CHEQUE" and the
// receipts' set sends it), not only the bank ones.
bool referenceCheque(const QString& r) { return r == QLatin1String("CCPENC") || r == QLatin1String("CBENC"); }
// The till's means: the reference lists call it "NUMER" (numéraire).
bool referenceCaisse(const QString& r) { return r == QLatin1String("NUMER") || r == QLatin1String("CAISSE"); }

std::vector<int> regiesUtilisateur(TdmMain& dm, const SessionContext& ctx) {
    std::vector<int> r;
    for (const RegieOfferte& o : TdmRegies(dm, ctx).SelectVavuv(UtilisateurCourant ? UtilisateurCourant->UtilisateurId() : -1))
        r.push_back(o.vavuvId);
    // Without a register offered to the user, the current one stands in, provided its id is
    // positive. The result can still be empty.
    if (r.empty() && RegieCourante().VAVUV_ID > 0) r.push_back(RegieCourante().VAVUV_ID);
    return r;
}

// Read access is not enough: for a known user the level must be exactly fmReadWrite.
bool peutCreer(const char* action) {
    return !UtilisateurCourant || UtilisateurCourant->GetNiveauAcces(QString::fromLatin1(action)) == fmReadWrite;
}

}  // namespace

// ---- list ----

TfrmVisuRecetteRegisseur::TfrmVisuRecetteRegisseur(QWidget* parent)
    : TfrmModeleVisu(parent),
      dm_(std::make_unique<TdmRecetteRegisseur>(*dmMain(), ContexteVavuv(RegieCourante()), RegieCourante())) {
    setObjectName(QStringLiteral("frmVisuRecetteRegisseur"));
    SetHelpContext(50);
    MenuPropre(QStringLiteral("Recettes régisseur"));
    // Filling a combo box selects its first entry and emits index changes. The flag, and
    // connecting the handlers further down, keep the list from being read before the window is
    // complete.
    remplissage_ = true;
    cbSelection->clear();
    // The position of an entry is the filter type used by Filtre(), PreparerRecherche() and
    // Preview(): 0 everything, 1 means, 2 drawer, 3 amount, 4 cheque number. Reordering the
    // entries changes what the filter does.
    cbSelection->addItems({QStringLiteral("Tout"), QStringLiteral("Un moyen de règlement"), QStringLiteral("Un tireur"),
                           QStringLiteral("Un montant"), QStringLiteral("Un numéro de chèque")});
    cbTri->clear();
    // Here too the position is the value: it goes as it is into FiltreRecettes::tri.
    cbTri->addItems({QStringLiteral("Numéro de recette"), QStringLiteral("Moyen de règlement"), QStringLiteral("Tireur")});
    edMontant = montant(pnSelection, false);
    edMontant->setObjectName(QStringLiteral("edMontant"));
    AjouterValeurSelection(edMontant);
    edMontant->hide();
    cbSearch->hide();
    remplissage_ = false;
    const auto relire = [this] {
        if (!remplissage_) RefreshData();
    };
    connect(cbSelection, &QComboBox::currentIndexChanged, this, guarded([this] {
                if (remplissage_) return;
                remplissage_ = true;
                // Moving to the first entry before the refill makes PreparerRecherche() look for
                // that entry's value, not for the one chosen under the former kind. The flag is up
                // meanwhile, so a change of kind reads the list once, through the RefreshData()
                // below.
                cbSearch->setCurrentIndex(cbSearch->count() > 0 ? 0 : -1);
                remplissage_ = false;
                PreparerRecherche();
                RefreshData();
            }));
    connect(cbSearch, &QComboBox::currentIndexChanged, this, guarded(relire));
    connect(cbTri, &QComboBox::currentIndexChanged, this, guarded(relire));
    connect(edMontant, &TCEdit::OnExit, this, guarded(relire));
    connect(edMontant, &TCEdit::OnEnter, this, guarded(relire));
    // Printing stays off until the first read; RefreshData() ends in dsGrilleVisuDataChange(),
    // which enables it when a row is current.
    ActionImprimer->setEnabled(false);
    RefreshData();
}

// The grid still points at the query dm_ handed out. It is detached in the destructor's body
// because the members, dm_ among them, are destroyed right after it, and the grid must not be left
// with a dataset whose module is gone.
TfrmVisuRecetteRegisseur::~TfrmVisuRecetteRegisseur() { dsGrilleVisu->SetDataset(nullptr); }

// Value and amount are both copied whatever the kind; type tells which one counts. A combo box
// without a current entry gives -1, which max() turns into 0: everything, or the first sort order.
FiltreRecettes TfrmVisuRecetteRegisseur::Filtre() const {
    FiltreRecettes f;
    f.type = std::max(0, cbSelection->currentIndex());
    f.tri = std::max(0, cbTri->currentIndex());
    // The entry's data is taken, not its text: for a means of payment the text also carries the
    // label.
    f.valeur = cbSearch->currentData().toString();
    f.montant = edMontant->GetValue();
    return f;
}

// Refills the value box for the chosen kind and shows the control that kind needs: the combo for
// 1, 2 and 4, the amount box for 3, neither for 0. It leaves remplissage_ false whatever it was on
// entry, so a caller that still needs the flag must raise it again.
void TfrmVisuRecetteRegisseur::PreparerRecherche() {
    const int type = std::max(0, cbSelection->currentIndex());
    remplissage_ = true;
    // Read before clear(), which empties the box and would lose the value to restore.
    const QString avant = cbSearch->currentData().toString();
    cbSearch->clear();
    for (const auto& [valeur, libelle] : dm_->ValeursFiltre(type))
        cbSearch->addItem(type == 1 ? valeur + QStringLiteral(" - ") + libelle : valeur, valeur);
    // The previous value is kept if the new list offers it. Otherwise findData() gives -1 and
    // max() falls back to the first entry; an empty list leaves no entry chosen.
    cbSearch->setCurrentIndex(cbSearch->count() > 0 ? std::max(0, cbSearch->findData(avant)) : -1);
    remplissage_ = false;
    cbSearch->setVisible(type == 1 || type == 2 || type == 4);
    edMontant->setVisible(type == 3);
}

// Reads the list with the current filter, then sets titles, widths and hidden columns again, since
// the grid has just been given a dataset. The last call brings the actions in line with the row
// that is now current.
void TfrmVisuRecetteRegisseur::RefreshData() {
    RelireListe([this] {
        db::Query& q = dm_->OuvrirListeRecettes(Filtre());
        // A null amount shows as an empty cell and not as zero.
        q.FieldByName(QStringLiteral("MONTANT")).SetOnGetText([](const db::Field& f) {
            return f.IsNull() ? QString() : MontantToStr(f.AsCurrency());
        });
        dsGrilleVisu->SetDataset(&q);
    });
    static const char* titres[] = {"", "Numéro", "Tireur", "Montant", "Moyen règlement", "Date", "N° chèque"};
    for (int c = 0; c < 7; ++c) dsGrilleVisu->SetColumnTitle(c, QString::fromUtf8(titres[c]));
    dsGrilleVisu->SetColumnAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
    // Column 0 and those after the sixth are hidden, but their fields stay in the dataset, where
    // champ() finds them by name.
    for (int c = 0; c < dsGrilleVisu->columnCount(); ++c) DBGrid_VisuListe->setColumnHidden(c, c == 0 || c > 6);
    const QFontMetrics fm(DBGrid_VisuListe->font());
    // A width of 0 means none is set here: column 0 is hidden, and column 2, the drawer, is the
    // one RedimensionnerColonne() resizes. The other widths also depend on the title and the
    // grid's font.
    const int largeurs[] = {0, 8, 0, 14, 16, 12, 17};
    for (int c = 1; c < 7; ++c)
        if (largeurs[c]) DBGrid_VisuListe->setColumnWidth(c, LargeurColonne(fm, largeurs[c], QString::fromUtf8(titres[c])));
    SetColumnToResize(2);
    RedimensionnerColonne();
    dsGrilleVisuDataChange();
}

// Gives nullptr alike for no dataset, an empty list, no current row, an unknown field and a null
// value, so callers need one test. The field belongs to the current row: use it at once and don't
// keep it across a refresh.
const db::Field* TfrmVisuRecetteRegisseur::champ(const char* nom) const {
    db::Dataset* ds = dsGrilleVisu->Dataset();
    if (!ds || ds->IsEmpty() || GetIdCourant() < 0) return nullptr;
    const db::Field* f = ds->FindField(QString::fromLatin1(nom));
    return f && !f->IsNull() ? f : nullptr;
}

// With montantCourant(), this is the state of the row as the user sees it. Both go with the id to
// Ouvrir() and Supprimer(), so the module is told which version of the receipt is meant. 0 means
// no account.
std::int64_t TfrmVisuRecetteRegisseur::compteCourant() const {
    const db::Field* f = champ("VAVUV_COMPTE_ID");
    return f ? f->AsLargeInt() : 0;
}

Currency TfrmVisuRecetteRegisseur::montantCourant() const {
    const db::Field* f = champ("MONTANT");
    return f ? f->AsCurrency() : Currency();
}

// Viewing and printing need a current row, adding needs write access, changing and deleting need
// both. For a row already on a slip, in a writable window, viewing, printing and adding therefore
// remain.
void TfrmVisuRecetteRegisseur::dsGrilleVisuDataChange() {
    const bool lignes = GetIdCourant() >= 0;
    const bool rw = FormMode() == fmReadWrite;
    ActionVisualiser->setEnabled(lignes);
    ActionImprimer->setEnabled(lignes);
    ActionAjouter->setEnabled(rw);
    // A receipt on a cheque slip is neither changed nor deleted.
    const bool libre = lignes && !champ("BORDEREAU_CHEQUE_VAVUV_ID");
    ActionModifier->setEnabled(rw && libre);
    ActionSupprimer->setEnabled(rw && libre);
}

void TfrmVisuRecetteRegisseur::Add() { ouvrir(fmAjout); }

void TfrmVisuRecetteRegisseur::RefreshAction() {
    // The values on offer are read again before the base class refreshes, so a chosen value that
    // is gone has already been replaced by the first one.
    PreparerRecherche();
    TfrmModeleVisu::RefreshAction();
}

// Opens the receipt dialog for the three modes. Adding starts from an empty receipt and needs no
// row; viewing and modification need one, and load it through Ouvrir() before the dialog is run.
void TfrmVisuRecetteRegisseur::ouvrir(TFormAcces mode) {
    if (mode != fmAjout && GetIdCourant() < 0) return;
    if (mode == fmAjout || mode == fmModification) {
        // A working date before a validated day is refused before the receipt is typed, naming that
        // day; the save checks it again under lock.
        dm_->SetDateTravail(DateTravail);
        // No result is tested here: a refusal stops the opening by an exception, before the dialog
        // is built.
        dm_->ControlerDateTravail();
    }
    TfrmDetailSaisieRecette d(*dm_, mode, this);
    // Called after each successful save. When adding, the dialog stays open for the next receipt,
    // so this is what updates the list behind it and moves to the receipt just saved.
    d.apresEnregistrement = [this](std::int64_t id) {
        RefreshData();
        Positionner(id);
    };
    if (mode != fmAjout) {
        const std::int64_t id = GetIdCourant();
        if (!d.Ouvrir(id, compteCourant(), montantCourant())) {
            // Ouvrir() has already told the user why. The row shown was out of date, so the list
            // is read again in place of opening the dialog.
            RefreshData();
            return;
        }
    }
    if (executer)
        executer(d);
    else
        d.exec();
    // Not needed after adding, where the callback has already read the list for each saved
    // receipt. After viewing or modification the row may have changed, even if the dialog was
    // cancelled.
    if (mode != fmAjout) RefreshData();
}

void TfrmVisuRecetteRegisseur::Delete() {
    const std::int64_t id = GetIdCourant();
    if (id < 0 || FormMode() != fmReadWrite) return;
    TdmMain& dm = dm_->Main();
    if (!demander(dm, 566)) return;
    // Taken while the row still exists; once the receipt is deleted and the list read again, its
    // neighbour could no longer be found from it.
    const std::int64_t suivant = GetIdSuivant();
    try {
        dm_->Supprimer(id, compteCourant(), montantCourant());
    } catch (const EQorError& e) {
        // Refused (changed meanwhile, on a slip, a posting the account's rules refuse): nothing
        // was written.
        MessageDlgQOR(e.Message(), mtWarning, mbOKOnly, 0);
        RefreshData();
        return;
    }
    RefreshData();
    Positionner(suivant);
}

void TfrmVisuRecetteRegisseur::Preview() {
    // The title's working date is today's, even when it was changed since the list opened.
    dm_->SetDateTravail(DateTravail);
    const FiltreRecettes f = Filtre();
    // For kind 3 the criterion is the amount, already in the filter, and cbSearch is hidden. Its
    // text is left out so that the subtitle doesn't name a value that plays no part.
    const QString shown = f.type == 3 ? QString() : cbSearch->currentText();
    std::unique_ptr<report::Report> etat;
    try {
        etat = dm_->ImprimerRecettesEnAttente(f, TdmRecetteRegisseur::SousTitre(f, shown));
    } catch (const EQorError& e) {
        MessageDlgQOR(e.Message(), mtInformation, mbOKOnly, 0);
        return;
    }
    // A preview callback, when set, takes the report in place of the preview window. The report
    // belongs to this method and is destroyed on return, so the callback must not keep the
    // reference.
    if (apercu)
        apercu(*etat);
    else
        report::ui::preview(*etat, this);
    RefreshData();
}

// ---- receipt dialog ----

TfrmDetailSaisieRecette::TfrmDetailSaisieRecette(TdmRecetteRegisseur& dm, TFormAcces mode, QWidget* owner)
    : TfrmCModeleDetailAppliquer(owner), dm_(dm) {
    setObjectName(QStringLiteral("frmDetailSaisieRecette"));
    SetHelpContext(51);
    resize(640, 520);
    auto* l = new QVBoxLayout(PanelDetail);
    auto* haut = new QGridLayout;
    edMontant = montant(PanelDetail, false);
    edNumero = new QLineEdit(PanelDetail);
    edNumero->setReadOnly(true);
    cbTireur = new QComboBox(PanelDetail);
    // This call must come before the limit below: QComboBox::lineEdit() is null on a box that
    // can't be edited, and nothing else here makes it editable. The same holds for the branch and
    // town boxes.
    BrancherRechercheCombo(cbTireur, CasseRecherche::Capitales);
    // Each entry takes what its column holds, and says so when the limit is met.
    const auto limite = [&dm](QLineEdit* e, const char* table, const char* colonne, const QString& nom) {
        TLimiteSaisie::Poser(e, dm.LongueurColonne(QLatin1String(table), QLatin1String(colonne)), nom);
    };
    limite(cbTireur->lineEdit(), "RECETTES_REGIES", "TIREUR", QStringLiteral("Le tireur"));
    cbMoyenReglement = new QComboBox(PanelDetail);
    stTotalNumeraire = new QLabel(QStringLiteral("Total numéraire"), PanelDetail);
    edTotalNumeraire = montant(PanelDetail, true);
    haut->addWidget(new QLabel(QStringLiteral("Montant"), PanelDetail), 0, 0);
    haut->addWidget(edMontant, 0, 1);
    haut->addWidget(new QLabel(QStringLiteral("Numéro"), PanelDetail), 0, 2);
    haut->addWidget(edNumero, 0, 3);
    haut->addWidget(new QLabel(QStringLiteral("Tireur"), PanelDetail), 1, 0);
    haut->addWidget(cbTireur, 1, 1, 1, 3);
    haut->addWidget(new QLabel(QStringLiteral("Moyen de règlement"), PanelDetail), 2, 0);
    haut->addWidget(cbMoyenReglement, 2, 1);
    haut->addWidget(stTotalNumeraire, 2, 2);
    haut->addWidget(edTotalNumeraire, 2, 3);
    l->addLayout(haut);
    auto* groupe = new QGroupBox(QStringLiteral("Bordereau"), PanelDetail);
    gbBordereau = groupe;
    auto* g = new QGridLayout(groupe);
    cbAEditer = new QCheckBox(QStringLiteral("A éditer"), groupe);
    const auto lieu = [groupe] {
        auto* c = new QComboBox(groupe);
        BrancherRechercheCombo(c, CasseRecherche::Capitales);
        return c;
    };
    cbAgencesBancaire = lieu();
    cbVillesBancaire = lieu();
    limite(cbAgencesBancaire->lineEdit(), "AGENCES_BANCAIRES", "LIBELLE", QStringLiteral("Le nom de l'agence"));
    limite(cbVillesBancaire->lineEdit(), "VILLES_BANCAIRES", "LIBELLE", QStringLiteral("Le nom de la ville"));
    edCheque = new QLineEdit(groupe);
    limite(edCheque, "RECETTES_REGIES", "NUMERO_CHEQUE", QStringLiteral("Le numéro de chèque"));
    g->addWidget(cbAEditer, 0, 0);
    g->addWidget(new QLabel(QStringLiteral("N° chèque"), groupe), 0, 2);
    g->addWidget(edCheque, 0, 3);
    stAgence = new QLabel(QStringLiteral("Agence"), groupe);
    stVille = new QLabel(QStringLiteral("Ville"), groupe);
    g->addWidget(stAgence, 1, 0);
    g->addWidget(cbAgencesBancaire, 1, 1);
    g->addWidget(stVille, 1, 2);
    g->addWidget(cbVillesBancaire, 1, 3);
    l->addWidget(groupe);
    sgLignesRecette = new QTableWidget(0, 5, PanelDetail);
    sgLignesRecette->setObjectName(QStringLiteral("sgLignesRecette"));
    sgLignesRecette->setHorizontalHeaderLabels(
        {QString(), QStringLiteral("Créance "), QStringLiteral("Nature Recette"), QStringLiteral("Référence"), QStringLiteral("Montant")});
    sgLignesRecette->setColumnHidden(0, true);
    sgLignesRecette->setColumnWidth(1, LargeurColonne(QFontMetrics(sgLignesRecette->font()), 14, QStringLiteral("Créance ")));
    sgLignesRecette->setColumnWidth(2, 100);
    sgLignesRecette->setColumnWidth(3, 172);
    sgLignesRecette->horizontalHeader()->setStretchLastSection(true);
    sgLignesRecette->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgLignesRecette->setWordWrap(false);
    sgLignesRecette->verticalHeader()->hide();
    sgLignesRecette->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgLignesRecette->setSelectionMode(QAbstractItemView::SingleSelection);
    // The menu is made of the actions added to the table below; there is no separate menu to keep
    // up to date.
    sgLignesRecette->setContextMenuPolicy(Qt::ActionsContextMenu);
    l->addWidget(sgLignesRecette, 1);
    auto* bas = new QHBoxLayout;
    bas->addStretch();
    bas->addWidget(new QLabel(QStringLiteral("Total"), PanelDetail));
    edTotal = montant(PanelDetail, true);
    bas->addWidget(edTotal);
    l->addLayout(bas);

    ActionAjouter = new QAction(QStringLiteral("&Ajouter..."), this);
    ActionAjouter->setShortcut(QKeySequence(Qt::Key_Insert));
    ActionModifier = new QAction(QStringLiteral("&Modifier..."), this);
    ActionVisualiser = new QAction(QStringLiteral("Visualiser..."), this);
    ActionSupprimer = new QAction(QStringLiteral("&Supprimer"), this);
    ActionSupprimer->setShortcut(QKeySequence(Qt::Key_Delete));
    for (QAction* a : {ActionAjouter, ActionModifier, ActionVisualiser, ActionSupprimer}) {
        // Insert and Delete act on lines when the table itself has the focus. With a wider
        // context, Delete typed in the amount or cheque box would remove a line.
        a->setShortcutContext(Qt::WidgetShortcut);
        sgLignesRecette->addAction(a);
    }
    connect(ActionAjouter, &QAction::triggered, this, guarded([this] { OuvrirLigne(fmAjout); }));
    connect(ActionModifier, &QAction::triggered, this, guarded([this] { OuvrirLigne(fmModification); }));
    connect(ActionVisualiser, &QAction::triggered, this, guarded([this] { OuvrirLigne(fmVisualisation); }));
    connect(ActionSupprimer, &QAction::triggered, this, guarded([this] { Supprimer(); }));
    connect(sgLignesRecette, &QTableWidget::cellDoubleClicked, this, guarded([this](int, int) {
                // Double-clicking a line opens it for change, or read-only when the receipt itself
                // is being viewed.
                OuvrirLigne(FormAcces() == fmVisualisation ? fmVisualisation : fmModification);
            }));
    // Adding needs a writable receipt, viewing needs a line, changing and removing need both. The
    // handler below keeps a copy of this lambda, so it outlives the constructor.
    const auto menu = [this] {
        const bool ecriture = FormAcces() == fmAjout || FormAcces() == fmModification;
        const bool ligne = rangeeCourante() >= 0;
        ActionAjouter->setEnabled(ecriture);
        ActionVisualiser->setEnabled(ligne);
        ActionModifier->setEnabled(ecriture && ligne);
        ActionSupprimer->setEnabled(ecriture && ligne);
    };
    connect(sgLignesRecette, &QTableWidget::currentCellChanged, this, guarded([menu](int, int, int, int) { menu(); }));

    // The combo box is filled in the order of moyens_ because choisirMoyen() uses the box's index
    // as an index into the vector. Sorting or filtering one without the other would pick the wrong
    // means.
    moyens_ = dm_.MoyensActifs();
    for (const MoyenRecette& m : moyens_) cbMoyenReglement->addItem(m.code + QStringLiteral(" - ") + m.libelle, QVariant::fromValue(m.id));
    // Adding items selects the first one. It is deselected so that the user must choose, which
    // ControlerEcran() insists on.
    cbMoyenReglement->setCurrentIndex(-1);
    cbTireur->addItems(dm_.Tireurs());
    cbTireur->setCurrentIndex(-1);
    remplirLieux();
    connect(cbMoyenReglement, &QComboBox::currentIndexChanged, this, guarded([this] {
                if (!remplissage_) choisirMoyen();
            }));
    connect(cbAEditer, &QCheckBox::toggled, this, guarded([this] {
                if (!remplissage_) aEditer();
            }));
    // The receipt follows the text even during a fill; only the search for the drawer's usual bank
    // is held back. That search runs again each time the text changes.
    connect(cbTireur, &QComboBox::currentTextChanged, this, guarded([this](const QString& t) {
                recette_.tireur = t;
                if (!remplissage_) banqueParDefaut();
            }));
    // editingFinished comes with Enter or the loss of focus, so an unknown name is questioned once
    // it is complete and not while it is being typed.
    connect(cbAgencesBancaire->lineEdit(), &QLineEdit::editingFinished, this, guarded([this] { QuitterLieuBancaire(true); }));
    connect(cbVillesBancaire->lineEdit(), &QLineEdit::editingFinished, this, guarded([this] { QuitterLieuBancaire(false); }));

    SetFormAcces(mode);
    AppliquerFormAcces();
    setWindowTitle(windowTitle() + QStringLiteral("d'une Recette régisseur"));
    if (mode == fmVisualisation) {
        // Viewed, the receipt is read-only but its lines still open, in view.
        PanelDetail->setEnabled(true);
        for (QWidget* w : std::initializer_list<QWidget*>{edMontant, cbTireur, cbMoyenReglement, gbBordereau}) w->setEnabled(false);
    }
    // The access mode must be set before these calls: in adding, initialiser() resets the receipt
    // and choisirMoyen() ticks the slip box. In the other modes the dialog stays empty until
    // Ouvrir() loads it.
    initialiser();
    choisirMoyen();
    menu();
    if (mode != fmVisualisation) {
        // Viewing has nothing to lose, so abandon_ is created for the other modes and tested
        // before each use.
        abandon_ = new TAbandonSaisie(this);
        abandon_->RelierAnnuler(btAnnuler);
    }
}

void TfrmDetailSaisieRecette::reject() {
    // Refusing to abandon leaves the dialog open with its entries. QDialog sends Escape here too,
    // so it asks the same question.
    if (abandon_ && !abandon_->Confirmer()) return;
    TfrmCModeleDetailAppliquer::reject();
}

void TfrmDetailSaisieRecette::FormShow() {
    PlacerDialogue(*this, PlaceDialogue::HautADroite);
    edMontant->setFocus();
    edMontant->selectAll();
}

// Row r of the table shows lignes_[r]. A row that doesn't match a line gives -1, so a result of 0
// or more can index the vector without another check.
int TfrmDetailSaisieRecette::rangeeCourante() const {
    const int r = sgLignesRecette->currentRow();
    return r >= 0 && r < static_cast<int>(lignes_.size()) ? r : -1;
}

void TfrmDetailSaisieRecette::remplirLieux() {
    remplissage_ = true;
    // The ids are worked out from the text of the boxes, so they must be read before the boxes are
    // cleared. Restoring by id and not by position holds even when a new entry has shifted the
    // others. Text that matches no entry has id 0 and is emptied.
    const std::int64_t agence = idLieu(true), ville = idLieu(false);
    agences_ = TdmAgencesBancaires(dm_.Main(), dm_.Contexte()).DefinirRequeteGrilleVisu(0);
    villes_ = TdmVillesBancaires(dm_.Main(), dm_.Contexte()).DefinirRequeteGrilleVisu();
    cbAgencesBancaire->clear();
    for (const AgenceBancaire& a : agences_) cbAgencesBancaire->addItem(a.libelle, QVariant::fromValue(a.id));
    cbVillesBancaire->clear();
    for (const VilleBancaire& v : villes_) cbVillesBancaire->addItem(v.libelle, QVariant::fromValue(v.id));
    remplissage_ = false;
    choisirLieu(true, agence);
    choisirLieu(false, ville);
}

std::int64_t TfrmDetailSaisieRecette::idLieu(bool agence) const {
    QComboBox* c = agence ? cbAgencesBancaire : cbVillesBancaire;
    // The text is searched, not the current index, because the user may have typed a name without
    // picking it. MatchFixedString compares the whole text without regard to case: "lyon" finds
    // "LYON", "LY" doesn't. Empty or unknown text gives 0.
    const int i = c->findText(c->currentText(), Qt::MatchFixedString);
    return c->currentText().isEmpty() || i < 0 ? 0 : c->itemData(i).toLongLong();
}

// Puts the flag back to its former value rather than to false, so it can be called in the middle
// of a larger fill. An id of 0, or one not in the list, empties the box, and idLieu() then gives
// 0.
void TfrmDetailSaisieRecette::choisirLieu(bool agence, std::int64_t id) {
    QComboBox* c = agence ? cbAgencesBancaire : cbVillesBancaire;
    const bool avant = remplissage_;
    remplissage_ = true;
    const int i = id > 0 ? c->findData(QVariant::fromValue(id)) : -1;
    c->setCurrentIndex(i);
    if (i < 0) c->setEditText(QString());
    remplissage_ = avant;
}

// To be called before the dialog is run in viewing or modification. The account and amount from
// the list go into the receipt as its initial values and are passed to the module's load. On false
// the message has been shown and the dialog must not be run.
bool TfrmDetailSaisieRecette::Ouvrir(std::int64_t recetteId, std::int64_t compte, Currency montantListe) {
    recette_.recetteId = recetteId;
    recette_.montantInitial = montantListe;
    recette_.vavuvCompteIdInitial = compte;
    if (!dm_.Charger(recetteId, compte, montantListe, recette_, lignes_)) {
        avertir(dm_.Main(), 613);
        return false;
    }
    Charger();
    if (btOk->isVisible()) btOk->setDefault(true);
    return true;
}

void TfrmDetailSaisieRecette::initialiser() {
    lignes_.clear();
    supprimees_.clear();
    sgLignesRecette->setRowCount(0);
    SetTotalLignes(Currency());
    // For a series of entries, the means of payment, its account and the slip choice survive into
    // the next receipt. They are copied out before TRecette() wipes everything else, the former id
    // included, so the next save can't be taken for the same receipt.
    if (FormAcces() == fmAjout) {
        const std::int64_t moyen = recette_.moyenReglementId, compte = recette_.vavuvCompteId;
        const bool bordereau = recette_.bordereau;
        recette_ = TRecette();
        recette_.moyenReglementId = moyen;
        recette_.vavuvCompteId = compte;
        recette_.bordereau = bordereau;
        edNumero->clear();
        edMontant->SetValue(Currency());
        cbTireur->setCurrentIndex(-1);
        cbTireur->setEditText(QString());
        edCheque->clear();
        // Otherwise aEditer() would put the previous receipt's cheque number into the new one.
        chequeMisDeCote_.clear();
    }
    recette_.montant = Currency();
}

// Order matters: the boxes are filled first, then choisirMoyen() enables what the means allows and
// may blank or default the bank boxes, and the stored values are put back last.
void TfrmDetailSaisieRecette::Charger() {
    remplissage_ = true;
    edNumero->setText(QString::number(recette_.numero));
    edMontant->SetValue(recette_.montantInitial);
    cbTireur->setEditText(recette_.tireur);
    edCheque->setText(recette_.numeroCheque);
    cbMoyenReglement->setCurrentIndex(cbMoyenReglement->findData(QVariant::fromValue(recette_.moyenReglementId)));
    cbAEditer->setChecked(recette_.bordereau);
    remplissage_ = false;
    choisirLieu(true, recette_.agenceBancaireId);
    choisirLieu(false, recette_.villeBancaireId);
    const std::int64_t agence = recette_.agenceBancaireId, ville = recette_.villeBancaireId;
    choisirMoyen();
    // Loading shows what is stored, not what a default would give.
    choisirLieu(true, agence);
    choisirLieu(false, ville);
    // When viewing, the slip group is disabled, so cbAEditer->isEnabled() is false and aEditer()
    // has just emptied the number. Testing the tick alone, not recette_.bordereau, lets the stored
    // number show there as well.
    if (cbAEditer->isChecked() && (referenceBanque(reference_) || referenceCheque(reference_)))
        edCheque->setText(recette_.numeroCheque);
    // The means of payment of an existing receipt can't be changed from this dialog.
    cbMoyenReglement->setEnabled(false);
    RemplirListeView();
}

// total_ is what ControlerEcran() compares with the typed amount, so it must follow the lines.
// Changing lignes_ calls for a RemplirListeView(), which recomputes it.
void TfrmDetailSaisieRecette::SetTotalLignes(Currency total) {
    total_ = total;
    edTotal->SetValue(total);
}

void TfrmDetailSaisieRecette::RemplirListeView() {
    sgLignesRecette->setRowCount(static_cast<int>(lignes_.size()));
    Currency total;
    for (std::size_t i = 0; i < lignes_.size(); ++i) {
        const TLigneRecette& x = lignes_[i];
        const int r = static_cast<int>(i);
        // The cells follow the header's order. The first goes to the hidden column 0.
        const QStringList cellules{QStringLiteral("*"), x.numeroCreance, x.code, x.reference, MontantToStr(x.montant)};
        for (int c = 0; c < cellules.size(); ++c) {
            auto* item = new QTableWidgetItem(cellules[c]);
            if (c == 4) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The table takes ownership of the item and deletes the one it replaces.
            sgLignesRecette->setItem(r, c, item);
        }
        total += x.montant;
    }
    // From the sixth line the reference column drops from 172 to 156 pixels; the 16 freed go to
    // the amount, the stretched last column.
    sgLignesRecette->setColumnWidth(3, lignes_.size() >= 6 ? 156 : 172);
    SetTotalLignes(total);
    recette_.montant = total;
}

// Derives everything that depends on the means: account, reference, right to a slip, the cash
// total, then the bank and cheque boxes through aEditer(). Without a choice the ids go to 0 and
// the reference is empty, which closes them all.
void TfrmDetailSaisieRecette::choisirMoyen() {
    const int i = cbMoyenReglement->currentIndex();
    const MoyenRecette* m = i >= 0 && i < static_cast<int>(moyens_.size()) ? &moyens_[static_cast<std::size_t>(i)] : nullptr;
    recette_.moyenReglementId = m ? m->id : 0;
    recette_.vavuvCompteId = m ? m->compte : 0;
    reference_ = m ? m->reference : QString();
    const bool bordereau = m && m->editerBordereaux;
    gbBordereau->setEnabled(bordereau && FormAcces() != fmVisualisation);
    cbAEditer->setEnabled(bordereau);
    if (FormAcces() == fmAjout) {
        // In adding, a means handed over by slip ticks the box by default; in modification the
        // stored choice stands. The flag prevents toggled from calling aEditer(), which runs once
        // at the end anyway.
        remplissage_ = true;
        cbAEditer->setChecked(bordereau);
        remplissage_ = false;
    }
    const bool caisse = referenceCaisse(reference_);
    stTotalNumeraire->setVisible(caisse);
    edTotalNumeraire->setVisible(caisse);
    // Read again at each call, so after a cash receipt is saved the next one shows the new
    // balance.
    if (caisse) edTotalNumeraire->SetValue(dm_.GetSoldeCaisse());
    aEditer();
}

// Opens the boxes in two steps: the number for a cheque or bank means, the branch and town for a
// bank means alone. With the slip box ticked, CBENC and DEPOTT open all three, CCPENC opens the
// number alone, and NUMER opens none.
void TfrmDetailSaisieRecette::aEditer() {
    recette_.bordereau = cbAEditer->isEnabled() && cbAEditer->isChecked();
    const bool banque = recette_.bordereau && referenceBanque(reference_);
    const bool numero = banque || (recette_.bordereau && referenceCheque(reference_));
    if (!banque) {
        choisirLieu(true, 0);
        choisirLieu(false, 0);
    }
    if (!numero) {
        // Greyed, the box holds no number; the one typed comes back if the box opens again.
        if (!edCheque->text().isEmpty()) chequeMisDeCote_ = edCheque->text();
        edCheque->clear();
    } else if (edCheque->text().isEmpty() && !chequeMisDeCote_.isEmpty()) {
        // Type 1234567 and untick the box: the number is set aside and the field emptied. Tick it
        // again and the field is empty with a number in reserve, so 1234567 comes back. Once the
        // field is open the reserve is cleared, so it can't return later over a newer entry.
        edCheque->setText(chequeMisDeCote_);
    }
    if (numero) chequeMisDeCote_.clear();
    // Greyed, the branch and town say why.
    const QString pourquoi = banque ? QString() : pourquoiSansBanque();
    for (QWidget* w : std::initializer_list<QWidget*>{cbAgencesBancaire, cbVillesBancaire, stAgence, stVille}) {
        w->setEnabled(banque);
        w->setToolTip(pourquoi);
    }
    edCheque->setEnabled(numero);
    // Last, because it tests recette_.bordereau and reference_ and fills boxes that a non-bank
    // means has just emptied.
    banqueParDefaut();
}

// The first reason that applies wins, from the means down to the tick, so the order of the tests
// matters. It is called when the bank boxes are closed; reaching the last line therefore means a
// bank cheque or deposit whose slip box is usable but not ticked.
QString TfrmDetailSaisieRecette::pourquoiSansBanque() const {
    if (recette_.moyenReglementId == 0) return QStringLiteral("Choisissez d'abord le moyen de règlement.");
    // On two short lines: a tooltip runs on one line as long as its text.
    const QString banques = QStringLiteral("L'agence et la ville se saisissent pour un chèque bancaire ou un dépôt au Trésor.");
    if (reference_ == QLatin1String("CCPENC"))
        return QStringLiteral("Le moyen de règlement est un chèque postal : son bordereau ne porte que son numéro.\n") + banques;
    if (!referenceBanque(reference_)) return QStringLiteral("Le moyen de règlement ne remet pas de chèque bancaire.\n") + banques;
    if (!cbAEditer->isEnabled())
        return QStringLiteral("Le moyen de règlement n'est pas remis par bordereau :\nl'agence et la ville ne se saisissent pas.");
    return QStringLiteral("Cochez « A éditer » pour saisir l'agence et la ville du chèque.");
}

// Proposes the branch and town of the drawer's last cheque, looked up over the registers of the
// user. It does nothing when viewing, for a means without bank details, without a slip or without
// a drawer.
void TfrmDetailSaisieRecette::banqueParDefaut() {
    if (FormAcces() == fmVisualisation || !referenceBanque(reference_) || !recette_.bordereau) return;
    if (cbTireur->currentText().trimmed().isEmpty() || recette_.moyenReglementId == 0) return;
    // In modification a complete pair is respected; if one of the two is missing, both are
    // proposed again together, so a branch isn't paired with another cheque's town.
    if (FormAcces() == fmModification && idLieu(true) > 0 && idLieu(false) > 0) return;
    std::int64_t agence = 0, ville = 0;
    // Without an earlier cheque both ids are 0, which empties the boxes rather than leaving the
    // bank of the former drawer.
    if (!dm_.DernierChequeTireur(cbTireur->currentText().trimmed(), regiesUtilisateur(dm_.Main(), dm_.Contexte()), agence, ville))
        agence = ville = 0;
    choisirLieu(true, agence);
    choisirLieu(false, ville);
}

// Deals with a name that is not in the list, by offering to create it. An empty box or a known
// name passes without a question; ControlerEcran() also comes here when such a name is still
// present at the time of saving.
void TfrmDetailSaisieRecette::QuitterLieuBancaire(bool agence) {
    if (remplissage_) return;
    QComboBox* c = agence ? cbAgencesBancaire : cbVillesBancaire;
    const QString texte = c->currentText().trimmed();
    if (texte.isEmpty() || idLieu(agence) > 0) return;
    TdmMain& dm = dm_.Main();
    // Stays at -1 if the user declines or lacks the right. These cases, and a creation that gives
    // no id, end alike: the box is emptied and takes the focus again.
    std::int64_t id = -1;
    if (demander(dm, agence ? 255 : 256)) {
        if (!peutCreer(agence ? "ActionAgencesBancaires" : "ActionVillesBancaires")) {
            // Creating a branch or a town is a right of its own list.
            MessageDlgQOR(agence ? QStringLiteral("Vous n'avez pas le droit de créer une agence bancaire.")
                                 : QStringLiteral("Vous n'avez pas le droit de créer une ville bancaire."),
                          mtWarning, mbOKOnly, 0);
        } else if (agence) {
            TdmAgencesBancaires module(dm, dm_.Contexte());
            id = TfrmDetailAgencesBancaires::ShowCreateModal(module, QStringLiteral("Création Saisie d'une agence bancaire"), 0,
                                                             texte, 0, this);
        } else {
            TdmVillesBancaires module(dm, dm_.Contexte());
            id = TfrmDetailVillesBancaires::ShowCreateModal(module, QStringLiteral("Création Saisie d'une ville bancaire"), 0,
                                                            texte, 0, this);
        }
    }
    if (id > 0) {
        // The lists are read again first, since choisirLieu() can't select an id that isn't in the
        // box yet.
        remplirLieux();
        choisirLieu(agence, id);
        return;
    }
    choisirLieu(agence, 0);
    c->setFocus();
}

void TfrmDetailSaisieRecette::OuvrirLigne(TFormAcces mode) {
    const int r = rangeeCourante();
    if (mode != fmAjout && r < 0) return;
    if (mode != fmVisualisation && FormAcces() == fmVisualisation) return;
    TfrmDetailLigneRecetteVavuv d(dm_, mode, *this, mode == fmAjout ? -1 : r, this);
    // The line dialog's constructor has already warned the user where needed; a line that is gone
    // or was changed elsewhere is not opened.
    if (!d.Pret()) return;
    if (executerLigne)
        executerLigne(d);
    else
        d.exec();
    // The position of the last line the dialog put in the vector, negative if it put none. In
    // adding, one run can insert several lines, and the last one is selected.
    const int resultat = d.Resultat();
    if (resultat >= 0 && abandon_) abandon_->Marquer();  // a line put in the receipt, not saved yet
    // Keeps the complete line as it stands in the receipt, so that the next new line starts from
    // it, in this receipt or another.
    if (resultat >= 0 && resultat < static_cast<int>(lignes_.size())) dm_.DerniereLigne = lignes_[static_cast<std::size_t>(resultat)];
    RemplirListeView();
    if (resultat >= 0) sgLignesRecette->selectRow(resultat);
}

// Removes the line from memory; the database changes when the receipt is saved. A line added and
// removed before that leaves no trace, while a saved one must be remembered in supprimees_ for
// Enregistrer().
void TfrmDetailSaisieRecette::Supprimer() {
    const int r = rangeeCourante();
    if (r < 0 || FormAcces() == fmVisualisation) return;
    TdmMain& dm = dm_.Main();
    if (!demander(dm, 568)) return;
    TLigneRecette l = lignes_[static_cast<std::size_t>(r)];
    if (l.ligneRecetteId > 0) {
        // A saved line that someone else has changed in the meantime is not removed on the
        // strength of an outdated view.
        if (!dm_.LigneInchangee(l)) {
            avertir(dm, 240);
            return;
        }
        // The copy kept for the save is worth nothing any more; it also goes to OuvrirCreances()
        // when a line dialog opens.
        l.montant = Currency();
        supprimees_.push_back(l);
    }
    lignes_.erase(lignes_.begin() + r);
    if (abandon_) abandon_->Marquer();
    RemplirListeView();
}

// Checks from the top of the dialog down and stops at the first failure, with the focus where the
// user must act. It relies on total_ being up to date.
bool TfrmDetailSaisieRecette::ControlerEcran() {
    TdmMain& dm = dm_.Main();
    if (cbTireur->currentText().trimmed().isEmpty()) {
        avertir(dm, 337);
        cbTireur->setFocus();
        return false;
    }
    if (recette_.moyenReglementId == 0) {
        avertir(dm, 567);
        cbMoyenReglement->setFocus();
        return false;
    }
    for (bool agence : {true, false}) {
        QComboBox* c = agence ? cbAgencesBancaire : cbVillesBancaire;
        // A branch or town is required when its box is open and the slip is ticked, and counts as
        // filled once its text matches an entry of the list.
        if (!cbAEditer->isChecked() || !c->isEnabled() || idLieu(agence) > 0) continue;
        if (!c->currentText().trimmed().isEmpty()) {
            // The save stops even if the name is created at this point: the user sees the entry
            // chosen and confirms again.
            QuitterLieuBancaire(agence);
            return false;
        }
        avertir(dm, agence ? 344 : 289);
        c->setFocus();
        return false;
    }
    // A cheque handed over on a slip is known by its number there and in the receipts' set.
    if (cbAEditer->isChecked() && edCheque->isEnabled() && referenceCheque(reference_) && edCheque->text().trimmed().isEmpty()) {
        MessageDlgQOR(QStringLiteral("Le numéro de chèque doit être renseigné !"), mtWarning, mbOKOnly, 0);
        edCheque->setFocus();
        return false;
    }
    const Currency m = edMontant->GetValue();
    if (m <= Currency()) {
        avertir(dm, 161);
        edMontant->setFocus();
        return false;
    }
    // An amount of 100.00 with lines of 60.00 and 30.00 is refused, 90.00 being short by 10.00. As
    // the amount is above zero by now, a receipt without lines is refused here too.
    if (m != total_) {
        avertir(dm, 313);
        edMontant->setFocus();
        return false;
    }
    return true;
}

// Copies the screen into the receipt and hands it to the module. The amount is taken from the box,
// which ControlerEcran() compares with the total of the lines.
void TfrmDetailSaisieRecette::enregistrer() {
    recette_.montant = edMontant->GetValue();
    recette_.tireur = cbTireur->currentText().trimmed().toUpper();
    recette_.agenceBancaireId = idLieu(true);
    recette_.villeBancaireId = idLieu(false);
    recette_.numeroCheque = edCheque->text().trimmed();
    recette_.bordereau = cbAEditer->isEnabled() && cbAEditer->isChecked();
    // The receipt bears today's working date, even when it was changed since the list opened.
    dm_.SetDateTravail(DateTravail);
    try {
        dm_.Enregistrer(recette_, lignes_, supprimees_);
    } catch (const EQorError& e) {
        // Refused or failed: nothing was written, the dialog keeps what the user typed.
        MessageDlgQOR(e.Message(), mtWarning, mbOKOnly, 0);
        // Undoes the closing that OK has asked for, so the user can correct and try again.
        SetModalResult(mrNone);
        return;
    }
    const std::int64_t id = recette_.recetteId;
    if (abandon_) abandon_->Oublier();  // saved: nothing left to lose
    if (apresEnregistrement) apresEnregistrement(id);
    if (FormAcces() == fmAjout) {
        // The dialog goes straight on to the next receipt. The means stays selected, so its change
        // signal won't come; choisirMoyen() is called by hand to set the slip box, the cash
        // balance and the bank boxes again.
        initialiser();
        choisirMoyen();
        edMontant->setFocus();
    }
}

// ---- line dialog ----

TfrmDetailLigneRecetteVavuv::TfrmDetailLigneRecetteVavuv(TdmRecetteRegisseur& dm, TFormAcces mode, TfrmDetailSaisieRecette& recette,
                                                         int index, QWidget* owner)
    : TfrmCModeleDetailAppliquer(owner), dm_(dm), recette_(recette), index_(index) {
    setObjectName(QStringLiteral("frmDetailLigneRecetteVavuv"));
    SetHelpContext(52);
    resize(700, 480);
    auto* l = new QVBoxLayout(PanelDetail);
    auto* choix = new QHBoxLayout;
    rbSansCreance = new QRadioButton(QStringLiteral("sans créance"), PanelDetail);
    rbAvecCreance = new QRadioButton(QStringLiteral("avec créance"), PanelDetail);
    choix->addWidget(rbSansCreance);
    choix->addWidget(rbAvecCreance);
    choix->addStretch();
    l->addLayout(choix);
    auto* g = new QGridLayout;
    cbNumero = new QComboBox(PanelDetail);
    BrancherRechercheCombo(cbNumero, CasseRecherche::Capitales);
    TLimiteSaisie::Poser(cbNumero->lineEdit(), dm.LongueurColonne(QStringLiteral("LIGNES_RECETTES_REGIES"), QStringLiteral("NUMERO_CREANCE")),
                         QStringLiteral("Le numéro de créance"));
    cbRefCreance = new QComboBox(PanelDetail);
    BrancherRechercheCombo(cbRefCreance);
    TLimiteSaisie::Poser(cbRefCreance->lineEdit(), 30, QStringLiteral("La référence de la créance"));
    edResteARealiser = montant(PanelDetail, true);
    edTrimestre = new QLineEdit(PanelDetail);
    edTrimestre->setReadOnly(true);
    g->addWidget(new QLabel(QStringLiteral("Numéro"), PanelDetail), 0, 0);
    g->addWidget(cbNumero, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Référence"), PanelDetail), 0, 2);
    g->addWidget(cbRefCreance, 0, 3);
    g->addWidget(new QLabel(QStringLiteral("Reste à réaliser"), PanelDetail), 1, 0);
    g->addWidget(edResteARealiser, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("Trimestre"), PanelDetail), 1, 2);
    g->addWidget(edTrimestre, 1, 3);
    l->addLayout(g);
    DBGrilleCreances = new QTableWidget(0, 10, PanelDetail);
    DBGrilleCreances->setObjectName(QStringLiteral("DBGrilleCreances"));
    DBGrilleCreances->setHorizontalHeaderLabels({QStringLiteral("N° de créance"), QStringLiteral("Nat. recette"), QStringLiteral("Référence"),
                                                 QStringLiteral("Trim"), QStringLiteral("Reste à Réaliser"), QStringLiteral("Responsable"),
                                                 QStringLiteral("Adresse 1"), QStringLiteral("Adresse 2"), QStringLiteral("Code postal"),
                                                 QStringLiteral("Ville")});
    DBGrilleCreances->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrilleCreances->setWordWrap(false);
    DBGrilleCreances->verticalHeader()->hide();
    {
        const QFontMetrics fm(DBGrilleCreances->font());
        const int largeurs[] = {15, 9, 24, 4, 13, 24, 24, 24, 8, 20};
        for (int c = 0; c < 10; ++c)
            DBGrilleCreances->setColumnWidth(c, LargeurColonne(fm, largeurs[c], DBGrilleCreances->horizontalHeaderItem(c)->text()));
    }
    DBGrilleCreances->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrilleCreances->setSelectionMode(QAbstractItemView::SingleSelection);
    // With the table hidden, for a line without receivable, the stretch added at the end takes the
    // free height and the fields stay together at the top.
    l->addWidget(DBGrilleCreances, 100);
    auto* f = new QGridLayout;
    edRefEnc = new QLineEdit(PanelDetail);
    TLimiteSaisie::Poser(edRefEnc, dm.LongueurColonne(QStringLiteral("LIGNES_RECETTES_REGIES"), QStringLiteral("REFERENCE")),
                         QStringLiteral("La référence"));
    cbNatureRecette = new QComboBox(PanelDetail);
    cbCompte = new QLineEdit(PanelDetail);
    cbCompte->setReadOnly(true);
    edMontant = montant(PanelDetail, false);
    cbRecetteExterne = new QCheckBox(QStringLiteral("Recette externe"), PanelDetail);
    f->addWidget(new QLabel(QStringLiteral("Référence recette"), PanelDetail), 0, 0);
    f->addWidget(edRefEnc, 0, 1);
    f->addWidget(new QLabel(QStringLiteral("Nature de recette"), PanelDetail), 1, 0);
    f->addWidget(cbNatureRecette, 1, 1);
    // Shares its cell with cbNatureRecette on purpose: activerChoix() shows one and hides the
    // other. The nature is chosen without a receivable and comes from the receivable otherwise.
    f->addWidget(cbCompte, 1, 1);
    f->addWidget(new QLabel(QStringLiteral("Montant"), PanelDetail), 2, 0);
    f->addWidget(edMontant, 2, 1);
    f->addWidget(cbRecetteExterne, 2, 2);
    l->addLayout(f);
    l->addStretch(1);
    // Abroad there are no external receipts.
    cbRecetteExterne->setVisible(dm_.Contexte().codeMetropole != QLatin1Char('E'));

    // Same order in the vector and in the box, since Modifier() uses the box's index to find the
    // nature.
    natures_ = dm_.NaturesActives();
    for (const NatureRecette& n : natures_) cbNatureRecette->addItem(n.code + QStringLiteral(" - ") + n.libelle, QVariant::fromValue(n.id));

    // clicked is emitted for the user's action and not for setChecked(), so activerChoix() can set
    // the buttons without starting a change of kind.
    connect(rbAvecCreance, &QRadioButton::clicked, this, guarded([this] { ChoisirAvecCreance(true); }));
    connect(rbSansCreance, &QRadioButton::clicked, this, guarded([this] { ChoisirAvecCreance(false); }));
    // Runs on each change of text, typed or chosen. A number still incomplete finds no receivable,
    // and the fields fill as soon as the text matches one exactly.
    connect(cbNumero, &QComboBox::currentTextChanged, this, guarded([this](const QString& t) {
                if (!remplissage_) ChoisirNumero(t.trimmed());
            }));
    connect(cbRefCreance, &QComboBox::activated, this, guarded([this](int i) {
                if (!remplissage_ && i >= 0) ChoisirNumero(cbRefCreance->itemData(i).toString());
            }));
    connect(DBGrilleCreances, &QTableWidget::cellClicked, this, guarded([this](int r, int) {
                if (r >= 0 && r < static_cast<int>(creances_.size())) ChoisirNumero(creances_[static_cast<std::size_t>(r)].numero);
            }));

    SetFormAcces(mode);
    AppliquerFormAcces();
    setWindowTitle(windowTitle() + QStringLiteral("d'une ligne de Recette régisseur"));
    std::vector<TLigneRecette>& lignes = recette_.Lignes();
    if (mode != fmAjout) {
        // An index without a line leaves the dialog not ready, and the caller must test Pret()
        // before running it. The return comes before Charger(), so the fields aren't filled.
        if (index_ < 0 || index_ >= static_cast<int>(lignes.size())) {
            pret_ = false;
            return;
        }
        // The dialog works on a copy, so cancelling leaves the receipt's line as it was until
        // Modifier() writes it back.
        travail_ = lignes[static_cast<std::size_t>(index_)];
        if (travail_.ligneRecetteId > 0 && !dm_.LigneInchangee(travail_)) {
            avertir(dm_.Main(), 240);
            pret_ = false;
            return;
        }
        if (mode == fmModification) btOk->setDefault(true);
    } else {
        const TLigneRecette& d = dm_.DerniereLigne;
        // Only these fields carry over from the last line. The line's own id and its amounts stay
        // at their defaults, so the new line isn't taken for the saved one it was modelled on.
        travail_ = TLigneRecette();
        travail_.numeroCreance = d.numeroCreance;
        travail_.recetteId = d.recetteId;
        travail_.reference = d.reference;
        travail_.natureRecetteId = d.natureRecetteId;
        travail_.code = d.code;
        travail_.vavuvCompteId = d.vavuvCompteId;
    }
    Charger();
}

void TfrmDetailLigneRecetteVavuv::FormShow() {
    PlacerDialogue(*this, PlaceDialogue::BasAGauche);
    // Six characters are the start that initialiser() leaves after a line on a receivable; the
    // cursor goes behind them so the user types the rest.
    if (rbAvecCreance->isChecked() && cbNumero->currentText().size() == 6 && cbNumero->isEnabled()) {
        cbNumero->setFocus();
        cbNumero->lineEdit()->setCursorPosition(6);
    } else if (rbAvecCreance->isChecked()) {
        cbNumero->setFocus();
    } else {
        cbNatureRecette->setFocus();
    }
}

// Exact match among the receivables on offer. The pointer leads into creances_ and is no longer
// valid once Charger() has filled the vector again.
const CreanceOfferte* TfrmDetailLigneRecetteVavuv::creance(const QString& numero) const {
    if (numero.isEmpty()) return nullptr;
    for (const CreanceOfferte& c : creances_)
        if (c.numero == numero) return &c;
    return nullptr;
}

// What is left of the receipt's amount. For a receipt of 100.00 with lines totalling 60.00, a new
// line is offered 40.00; the initial amount of an existing line is added back, as the total
// already includes it. When the lines exceed the amount, the offer is zero, not a negative sum.
Currency TfrmDetailLigneRecetteVavuv::MontantPropose() const {
    const Currency p = recette_.edMontant->GetValue() - recette_.TotalLignes() + travail_.montantInitial;
    return p < Currency() ? Currency() : p;
}

void TfrmDetailLigneRecetteVavuv::Charger() {
    remplissage_ = true;
    // The module is given the lines held in memory, the removed ones and the index of the line
    // being edited, because none of this is saved yet. -1 means that no existing line is being
    // replaced.
    creances_ = dm_.OuvrirCreances(recette_.Lignes(), FormAcces() == fmAjout ? -1 : index_, recette_.Supprimees());
    cbNumero->clear();
    cbRefCreance->clear();
    DBGrilleCreances->setRowCount(static_cast<int>(creances_.size()));
    for (std::size_t i = 0; i < creances_.size(); ++i) {
        const CreanceOfferte& c = creances_[i];
        cbNumero->addItem(c.numero, c.numero);
        // Both boxes carry the number as their data, so choosing a reference leads to
        // ChoisirNumero() just as choosing a number does.
        cbRefCreance->addItem(c.reference, c.numero);
        const QStringList cellules{c.numero, c.code, c.reference, c.trimestre == QLatin1String("0") ? QString() : c.trimestre,
                                   MontantToStr(c.Reste()), c.debiteur, c.adresse1, c.adresse2, c.codePostal, c.ville};
        for (int col = 0; col < cellules.size(); ++col) {
            auto* item = new QTableWidgetItem(cellules[col]);
            if (col == 4) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            DBGrilleCreances->setItem(static_cast<int>(i), col, item);
        }
    }
    // Adding the first item has selected it, so both boxes are put back to no choice before
    // initialiser() decides what to show.
    cbNumero->setCurrentIndex(-1);
    cbRefCreance->setCurrentIndex(-1);
    remplissage_ = false;
    initialiser();
}

// Switches the dialog between the two kinds of line without touching travail_. With a receivable
// the reference becomes read-only, because it is copied from the receivable.
void TfrmDetailLigneRecetteVavuv::activerChoix(bool avec) {
    remplissage_ = true;
    rbAvecCreance->setChecked(avec);
    rbSansCreance->setChecked(!avec);
    cbNumero->setEnabled(avec);
    cbRefCreance->setEnabled(avec);
    DBGrilleCreances->setVisible(avec);
    edRefEnc->setReadOnly(avec);
    cbNatureRecette->setVisible(!avec);
    cbCompte->setVisible(avec);
    remplissage_ = false;
}

// Empties the fields on screen, except the amount. travail_ isn't changed either, so the caller
// must clear the number there and set the amount.
void TfrmDetailLigneRecetteVavuv::viderChamps() {
    remplissage_ = true;
    cbNumero->setCurrentIndex(-1);
    cbNumero->setEditText(QString());
    cbRefCreance->setCurrentIndex(-1);
    cbRefCreance->setEditText(QString());
    edResteARealiser->SetValue(Currency());
    edTrimestre->clear();
    cbNatureRecette->setCurrentIndex(-1);
    cbCompte->clear();
    edRefEnc->clear();
    cbRecetteExterne->setChecked(false);
    remplissage_ = false;
}

void TfrmDetailLigneRecetteVavuv::initialiser() {
    // The kind of line is read from the number: an empty one means without receivable. In adding,
    // a non-empty number is the previous line's, whole or already cut to six characters.
    const bool avec = !travail_.numeroCreance.isEmpty();
    activerChoix(avec);
    if (!avec) {
        remplissage_ = true;
        cbNatureRecette->setCurrentIndex(cbNatureRecette->findData(QVariant::fromValue(travail_.natureRecetteId)));
        edRefEnc->setText(travail_.reference);
        cbRecetteExterne->setEnabled(true);
        cbRecetteExterne->setChecked(travail_.recetteExterne);
        remplissage_ = false;
    } else if (FormAcces() != fmAjout) {
        refreshData();
    } else {
        // A new line after one on a receivable: the number's first six characters wait for the rest.
        const QString debut = travail_.numeroCreance.left(6);
        viderChamps();
        // The start of a number is not a receivable. Emptying it makes ControlerEcran() refuse the
        // line until a full number has been recognised, and the flag below keeps ChoisirNumero()
        // from running on the fragment.
        travail_.numeroCreance.clear();
        remplissage_ = true;
        cbNumero->setEditText(debut);
        cbNumero->lineEdit()->setCursorPosition(static_cast<int>(debut.size()));
        remplissage_ = false;
        if (isVisible()) cbNumero->setFocus();
    }
    // Set last, so that in modification or viewing the line's own amount replaces what
    // refreshData() may have proposed.
    edMontant->SetValue(FormAcces() == fmAjout ? MontantPropose() : travail_.montant);
}

// Changing the kind drops the number chosen before, on screen and in travail_, and proposes the
// remaining amount afresh.
void TfrmDetailLigneRecetteVavuv::ChoisirAvecCreance(bool avec) {
    activerChoix(avec);
    cbRecetteExterne->setEnabled(true);
    travail_.numeroCreance.clear();
    viderChamps();
    edMontant->SetValue(MontantPropose());
}

void TfrmDetailLigneRecetteVavuv::refreshData() {
    const CreanceOfferte* c = creance(travail_.numeroCreance);
    if (!c) return;
    remplissage_ = true;
    cbNumero->setCurrentIndex(cbNumero->findData(c->numero));
    cbRefCreance->setCurrentIndex(cbRefCreance->findData(c->numero));
    // The pointer is an element of creances_, so the subtraction gives its index, which is also
    // its row in the table.
    const int rang = static_cast<int>(c - creances_.data());
    DBGrilleCreances->selectRow(rang);
    remplissage_ = false;
    // The quarter shows when the fifth character of the number is "1", as mid() counts from 0:
    // "ABCD1XYZ" shows it, "ABCD2XYZ" doesn't.
    edTrimestre->setText(c->numero.mid(4, 1) == QLatin1String("1") ? c->trimestre : QString());
    cbCompte->setText(c->code + QStringLiteral(" - ") + c->libelle);
    // External receipts always are; a receipt's receivable lets the cashier say; the others are not.
    if (c->origine == QLatin1String("4"))
        cbRecetteExterne->setChecked(true);
    else if (c->origine == QLatin1String("2"))
        cbRecetteExterne->setChecked(travail_.recetteExterne);
    else
        cbRecetteExterne->setChecked(false);
    cbRecetteExterne->setEnabled(c->origine == QLatin1String("2"));
    // Nature, code and account are copied here for good: for a line with a receivable, Modifier()
    // doesn't set them again.
    travail_.reference = c->reference;
    edRefEnc->setText(c->reference);
    travail_.code = c->code;
    travail_.natureRecetteId = c->natureId;
    travail_.vavuvCompteId = c->compteId;
    edResteARealiser->SetValue(c->Reste());
    // The line's amount is kept if it is still on the receivable it started with. Choosing another
    // receivable, or adding a line, brings the proposed amount.
    edMontant->SetValue(FormAcces() == fmModification && travail_.montant > Currency() && c->numero == travail_.numeroCreanceInitial
                            ? travail_.montant
                            : MontantPropose());
}

void TfrmDetailLigneRecetteVavuv::ChoisirNumero(const QString& numero) {
    const CreanceOfferte* c = creance(numero);
    if (!c) {
        // Not (yet) a receivable: the typed text stays.
        travail_.numeroCreance.clear();
        remplissage_ = true;
        cbRefCreance->setCurrentIndex(-1);
        cbRefCreance->setEditText(QString());
        edResteARealiser->SetValue(Currency());
        edTrimestre->clear();
        cbCompte->clear();
        edRefEnc->clear();
        remplissage_ = false;
        return;
    }
    travail_.numeroCreance = c->numero;
    // Reset before refreshData(), which for origin 2 takes the tick from travail_ and would
    // otherwise carry over the choice made for another receivable.
    travail_.recetteExterne = false;
    refreshData();
}

// The number is checked in travail_ and not in the box, so text that matched no receivable counts
// as missing. Without a receivable, the nature and the reference must come from the user.
bool TfrmDetailLigneRecetteVavuv::ControlerEcran() {
    TdmMain& dm = dm_.Main();
    const bool avec = rbAvecCreance->isChecked();
    if (avec && travail_.numeroCreance.isEmpty()) {
        avertir(dm, 387);
        cbNumero->setFocus();
        return false;
    }
    if (!avec && cbNatureRecette->currentIndex() < 0) {
        avertir(dm, 539);
        cbNatureRecette->setFocus();
        return false;
    }
    if (!avec && edRefEnc->text().trimmed().isEmpty()) {
        avertir(dm, 540);
        edRefEnc->setFocus();
        return false;
    }
    if (edMontant->GetValue() <= Currency()) {
        avertir(dm, 376);
        edMontant->setFocus();
        return false;
    }
    // More than is left to collect is the exception: Enter alone must not accept it.
    if (avec && edMontant->GetValue() > edResteARealiser->GetValue() &&
        MessageDlgQOR(dm.GetMessageTexte(538), mtConfirmation, mbYesNo, 0, mbNo) != mrYes) {
        edMontant->setFocus();
        return false;
    }
    return true;
}

// When adding, the dialog goes on to the next line: Modifier() prepares it in travail_, and
// Charger() reads the receivables again with the line just entered taken into account.
void TfrmDetailLigneRecetteVavuv::Valider() {
    if (FormAcces() == fmVisualisation) return;
    if (!ControlerEcran()) {
        SetModalResult(mrNone);
        return;
    }
    Modifier();
    Charger();
}

void TfrmDetailLigneRecetteVavuv::Modifier() {
    std::vector<TLigneRecette>& lignes = recette_.Lignes();
    const bool modification = FormAcces() == fmModification && index_ >= 0 && index_ < static_cast<int>(lignes.size());
    Currency total = recette_.TotalLignes();
    if (modification) {
        // The former amount is taken out before the line is overwritten. With lines totalling
        // 90.00, one going from 30.00 to 45.00 gives 60.00 here and 105.00 once the new amount is
        // added.
        total -= lignes[static_cast<std::size_t>(index_)].montant;
        // Marked for lines that already have an id in the database; one added since the last save
        // keeps its state even if reopened.
        if (travail_.ligneRecetteId > 0) travail_.etat = EtatLigne::Modifiee;
    }
    travail_.montant = edMontant->GetValue();
    travail_.recetteExterne = cbRecetteExterne->isChecked();
    travail_.reference = edRefEnc->text().trimmed();
    // Without a receivable, the nature chosen gives the code and account. With one, refreshData()
    // has already put them in travail_.
    if (rbSansCreance->isChecked()) {
        travail_.numeroCreance.clear();
        const int i = cbNatureRecette->currentIndex();
        if (i >= 0 && i < static_cast<int>(natures_.size())) {
            const NatureRecette& n = natures_[static_cast<std::size_t>(i)];
            travail_.natureRecetteId = n.id;
            travail_.code = n.code;
            travail_.vavuvCompteId = n.compte;
        }
    }
    int place;
    // With the same code the line keeps its place. With another code it is taken out first, and
    // the place is then counted in the shortened vector.
    if (modification && lignes[static_cast<std::size_t>(index_)].code == travail_.code) {
        lignes[static_cast<std::size_t>(index_)] = travail_;
        place = index_;
    } else {
        if (modification) lignes.erase(lignes.begin() + index_);
        place = static_cast<int>(lignes.size());
        // Finds the first line with a greater code and inserts before it. A new "20" among "10",
        // "20", "20", "30" goes to index 3, after its equals; without a greater code it goes to
        // the end.
        for (std::size_t i = 0; i < lignes.size(); ++i)
            if (codePlusGrand(lignes[i].code, travail_.code)) {
                place = static_cast<int>(i);
                break;
            }
        lignes.insert(lignes.begin() + place, travail_);
    }
    index_ = place;
    // Read by OuvrirLigne() through Resultat() once the dialog has closed.
    resultat_ = place;
    recette_.SetTotalLignes(total + travail_.montant);
    recette_.RemplirListeView();
    // The complete line is kept for the next opening, while suivante serves the next entry in this
    // same dialog.
    dm_.DerniereLigne = travail_;
    // The next line starts from this one.
    TLigneRecette suivante;
    suivante.numeroCreance = travail_.numeroCreance.left(6);
    suivante.recetteId = travail_.recetteId;
    suivante.reference = travail_.reference;
    // The nature is carried over for a line without a receivable; otherwise the next receivable
    // brings its own.
    if (rbSansCreance->isChecked()) {
        suivante.natureRecetteId = travail_.natureRecetteId;
        suivante.code = travail_.code;
        suivante.vavuvCompteId = travail_.vavuvCompteId;
    }
    travail_ = suivante;
    if (FormAcces() == fmModification) {
        // What follows an OK in modification is the dialog's closing; "Appliquer" is not offered.
        index_ = place;
    }
}

// ---- openers ----

void RegisterReceiptWindows() {
    RegisterBankListWindows();
    TMainForm::RegisterOpener(QStringLiteral("ActionRecetteVavuv"), [](const ActionDef& action, TFormMode mode) {
        // Without access to the action, no window is opened and the period is not checked.
        if (mode == fmNone) return;
        // A period the day's validation found exceeded must be closed before the next receipt.
        if (!posting::PeriodeOuverte(posting::CoteSaisie::Recettes)) return;
        TfrmModeleVisu::ShowCreate<TfrmVisuRecetteRegisseur>(action.windowCaption, mode, voSelectionner | voTrier);
    });
}

}  // namespace qor::vavuv::receipts
