/*
 * Shows the collection history as a read-only paged list, with a detail dialog, a printed report
 * and a file extraction. The selection, origin, sort and search combos are the state behind each
 * read: Criteres() turns them into a query description, RefreshData() opens the paged query liste_
 * with it, and the grid model reads that query. The detail dialog reloads the row the list is on,
 * while printing and extraction run their own query from the same criteria instead of using the
 * grid's pages. Programmatic combo changes are shielded by signal blockers or by remplissage_, so
 * that one choice causes one read.
 */
#include "ledrin/receivables/history/ui/history_window.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTimer>
#include <QVBoxLayout>

#include "framework/establishments.h"
#include "framework/globals.h"
#include "framework/message_dialog.h"
#include "framework/tools.h"
#include "framework/grid_columns.h"
#include "framework/ui/advanced_selection_window.h"
#include "framework/ui/dataset_model.h"
#include "framework/ui/extraction_window.h"
#include "framework/ui/child_window_host.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/standard_buttons.h"
#include "framework/ui/numeric_edit.h"
#include "framework/ui/record_navigator.h"
#include "framework/ui/main_form.h"
#include "framework/ui/session.h"
#include "framework/report_heading.h"
#include "framework/user.h"
#include "ledrin/receivables/history/history_report.h"
#include "platform/report/report.h"
#include "platform/report/ui/preview_dialog.h"

namespace qor::ledrin::history {

namespace {

QString L(const char* s) { return QString::fromUtf8(s); }

// Read-only rather than disabled, so the text can still be selected and copied; Charger() uses the
// disabled state separately, to mark a field that does not apply to the row.
QLineEdit* champ(QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setReadOnly(true);
    return e;
}

// Serves both for looking up the user's access level and for registering the menu opener, so the
// two entrances to the window are tested against the same right.
const QString kAction = QStringLiteral("ActionHistoEncaissements");

// The hourglass while a file is written, restored on every path.
class Sablier {
  public:
    // Qt keeps override cursors on a stack, so each set needs exactly one restore. Copying is
    // deleted because a copy would restore once more than was set.
    Sablier() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Sablier() { QApplication::restoreOverrideCursor(); }
    Sablier(const Sablier&) = delete;
    Sablier& operator=(const Sablier&) = delete;
};

}  // namespace

// ---- the detail ----

TfrmDetailHistoEncaissements::TfrmDetailHistoEncaissements(TfrmVisuHistoEncaissements& liste, QWidget* parent)
    : TDetailLigneNavigable(liste, parent), liste_(liste) {
    setObjectName(QStringLiteral("frmDetailHistoEncaissements"));
    setWindowTitle(L("Visualisation d'un encaissement de l'historique"));
    auto* l = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    // The loop takes the addresses of the member pointers because they hold no widget yet; it has
    // to run before the first addRow that uses one of them.
    for (QLineEdit** e : {&edNumero, &edDate, &edEtablissement, &edCreance, &edReference, &edCompteLiaison, &edMontant,
                          &edTireur, &edComptePaiement, &edCheque, &edObservation, &edOrigine, &edFiche1, &edFiche2,
                          &edFicheEcriture})
        *e = champ(this);
    // These three labels are kept as members, unlike the captions given as plain text, because
    // Charger() greys or renames them according to the row.
    lbCreance = new QLabel(L("Créance"), this);
    lbFiche1 = new QLabel(L("F.Q.E. agence"), this);
    lbFiche2 = new QLabel(L("F.Q.E. établissement"), this);
    cbRecetteExterne = new QCheckBox(QStringLiteral("Recette externe"), this);
    cbEdite = new QCheckBox(L("Edité"), this);
    // Mouse clicks pass through the boxes, which keep their normal look instead of the greyed one
    // a disabled box would have.
    for (QCheckBox* c : {cbRecetteExterne, cbEdite}) c->setAttribute(Qt::WA_TransparentForMouseEvents);
    f->addRow(L("Numéro"), edNumero);
    f->addRow(QStringLiteral("Date saisie"), edDate);
    f->addRow(QStringLiteral("Etablissement"), edEtablissement);
    f->addRow(lbCreance, edCreance);
    f->addRow(L("Référence"), edReference);
    f->addRow(QStringLiteral("Compte de liaison"), edCompteLiaison);
    f->addRow(cbRecetteExterne);
    f->addRow(QStringLiteral("Montant"), edMontant);
    f->addRow(QStringLiteral("Tireur"), edTireur);
    f->addRow(QStringLiteral("Compte de paiement"), edComptePaiement);
    f->addRow(L("N° chèque"), edCheque);
    f->addRow(cbEdite, edObservation);
    f->addRow(QStringLiteral("Origine"), edOrigine);
    f->addRow(lbFiche1, edFiche1);
    f->addRow(lbFiche2, edFiche2);
    f->addRow(L("Fiche d'écriture"), edFicheEcriture);
    l->addLayout(f);
    QHBoxLayout* barre = BarreNavigation(this, navigation());
    auto* aide = BoutonGere<TBoutonAide>(this);
    barre->addWidget(aide);
    connect(aide, &QPushButton::clicked, this, guarded([] { ShowHelpContext(10611); }));
    l->addLayout(barre);
}

// Fills the dialog from the list's current row. Both failure tests come before the first write to
// a widget, so a false return leaves the fields as they were. The branches below set the enabled
// state as well as the text, so nothing of a previously loaded row survives a second call.
bool TfrmDetailHistoEncaissements::Charger() {
    const std::optional<LigneHistorique> ligne = liste_.LigneCouranteLue();
    if (!ligne) return false;
    const auto d = liste_.Module().Detail(ligne->ligneId, ligne->numeroCreance, ligne->typeEncais);
    if (!d) return false;
    // Joins a code and its label: "512" and "Caisse" give "512 - Caisse", and "512" with no label
    // stays "512" without a dangling dash.
    const auto joint = [](const QString& a, const QString& b) {
        return b.isEmpty() ? a : a + QStringLiteral(" - ") + b;
    };
    edNumero->setText(QString::number(d->numero));
    edDate->setText(d->dateSaisie.toString(QStringLiteral("dd/MM/yyyy")));
    edEtablissement->setText(joint(d->etablissementId, d->patronyme));
    // The receivable is optional on a line; without a number both the label and the field are
    // greyed and the text is emptied.
    const bool avecCreance = !ligne->numeroCreance.isEmpty();
    lbCreance->setEnabled(avecCreance);
    edCreance->setEnabled(avecCreance);
    edCreance->setText(avecCreance ? d->numeroCreance : QString());
    edReference->setText(d->reference);
    edCompteLiaison->setText(joint(d->numeroCompteLiaison, d->libelleCompteLiaison));
    cbRecetteExterne->setChecked(d->recetteExterne == QLatin1String("O"));
    edMontant->setText(MontantToStr(d->montant));
    edTireur->setText(d->tireur);
    edComptePaiement->setText(joint(d->numeroComptePaiement, d->libelleComptePaiement));
    edCheque->setText(d->numeroCheque);
    // The observation has a meaning only when the flag is exactly "O"; with another value the
    // field is greyed and emptied even if the record carries a label.
    const bool edite = d->editionEtatAnnexe == QLatin1String("O");
    cbEdite->setChecked(edite);
    edObservation->setEnabled(edite);
    edObservation->setText(edite ? d->libelleEtatAnnexe : QString());
    const QString agence = liste_.Agence();
    // The captions are put back first because the support case further down renames the first one,
    // and that name would otherwise stay for the next row.
    lbFiche1->setText(L("F.Q.E. agence"));
    lbFiche2->setText(L("F.Q.E. établissement"));
    // An "FE" line has an origin and a single entry form, so the two F.Q.E. fields are emptied and
    // greyed and the method ends here. The other types do the reverse below.
    if (ligne->typeEncais == QLatin1String("FE")) {
        edOrigine->setEnabled(true);
        edOrigine->setText(joint(d->numeroVavuv, d->libelleVavuv));
        for (QLineEdit* e : {edFiche1, edFiche2}) {
            e->setEnabled(false);
            e->clear();
        }
        edFicheEcriture->setEnabled(true);
        edFicheEcriture->setText(d->ficheEcriture);
        return true;
    }
    edOrigine->setEnabled(false);
    // For the other types the origin is deduced from the type alone: "FETP" and "FQEPO" have a
    // fixed wording, and the rest show nothing.
    edOrigine->setText(ligne->typeEncais == QLatin1String("FETP")    ? L("Télépaiement")
                       : ligne->typeEncais == QLatin1String("FQEPO") ? QStringLiteral("Pour ordre")
                                                                     : QString());
    edFicheEcriture->setEnabled(false);
    edFicheEcriture->clear();
    // The line belongs to an establishment other than the agency, so two forms can exist. With
    // agency A, establishment B and support C, the first field shows the agency form under the
    // caption "F.Q.E. support"; if the support is A or B the caption stays "F.Q.E. agence". An
    // empty agency form greys the first field and leaves its caption alone.
    if (d->etablissementId != agence) {
        edFiche1->setText(d->ficheAgence);
        edFiche1->setEnabled(!d->ficheAgence.isEmpty());
        if (!d->ficheAgence.isEmpty() && d->support != agence && d->support != d->etablissementId)
            lbFiche1->setText(QStringLiteral("F.Q.E. support"));
        edFiche2->setEnabled(true);
        edFiche2->setText(d->ficheEtablissement);
    } else {
        // The agency's own line has one form. It is read from ficheEtablissement but shown in the
        // first field, under the agency caption, and the second field is left empty.
        edFiche1->setEnabled(true);
        edFiche1->setText(d->ficheEtablissement);
        edFiche2->setEnabled(false);
        edFiche2->clear();
    }
    return true;
}


// ---- the list ----

namespace {

// Gives an empty list when the accessible establishments have not been set up.
QStringList etablissementsUtilisateur() {
    QStringList ids;
    if (EtablissementsAccessibles)
        for (int i = 0; i < EtablissementsAccessibles->Count(); ++i) ids << EtablissementsAccessibles->Items(i).ETABLISSEMENT_ID;
    return ids;
}

// No current user counts as no access: the callers compare the result with fmNone.
TFormMode niveau() { return UtilisateurCourant ? UtilisateurCourant->GetNiveauAcces(kAction) : fmNone; }

// The grid's columns: the line's id (hidden), then what the list shows.
const std::vector<TColonneGrille>& colonnesGrille() {
    // Built on the first call and then shared. The position in this list is the column number used
    // by Cellule() and by kColonneReference, so inserting or moving an entry shifts both.
    static const std::vector<TColonneGrille> c = {
        {QStringLiteral("LIGNE_ENCAISSEMENT_ID"), {}, 0, Qt::AlignLeft},
        {QStringLiteral("ETABLISSEMENT_ID"), QStringLiteral("Etab.  "), 8, Qt::AlignLeft},
        {QStringLiteral("NUMERO_CREANCE"), L("Créance"), 10, Qt::AlignLeft},
        {QStringLiteral("NUMERO_VAVUV"), QStringLiteral("Origine"), 8, Qt::AlignLeft},
        {QStringLiteral("NUMERO"), L("Numéro"), 6, Qt::AlignRight},
        {QStringLiteral("FQE_SUPPORT"), QStringLiteral("FQE/FE Ag/Sup"), 4, Qt::AlignRight},
        {QStringLiteral("FQE_ETAB"), QStringLiteral("FQE Etab/FE"), 4, Qt::AlignRight},
        {QStringLiteral("COMPTE_LIAISON"), QStringLiteral("Cpt. liaison"), 8, Qt::AlignLeft},
        {QStringLiteral("COMPTE_PAIEMENT"), QStringLiteral("Cpt. paiement "), 8, Qt::AlignLeft},
        {QStringLiteral("DATE_SAISIE"), QStringLiteral("Date saisie"), 10, Qt::AlignLeft},
        {QStringLiteral("MONTANT"), QStringLiteral("Montant"), 14, Qt::AlignRight},
        {QStringLiteral("REFERENCE"), L("Référence"), 20, Qt::AlignLeft},
        {QStringLiteral("TIREUR"), QStringLiteral("Tireur"), 20, Qt::AlignLeft},
        {QStringLiteral("NUMERO_CHEQUE"), L("N° chèque"), 10, Qt::AlignLeft}};
    return c;
}
// Position of REFERENCE in colonnesGrille(), counting the hidden id as 0; it has to follow any
// change of order there. This column is the one handed to SetColumnToResize.
constexpr int kColonneReference = 11;

}  // namespace

// Dereferences dmMain(), so the main data module must exist before the window is created; the
// openers at the end test it first.
TfrmVisuHistoEncaissements::TfrmVisuHistoEncaissements(QWidget* parent)
    : TfrmVisuHistoEncaissements(*dmMain(), ContexteSession(), etablissementsUtilisateur(), fmReadOnly, true, parent) {}

TfrmVisuHistoEncaissements::TfrmVisuHistoEncaissements(TdmMain& dm, const SessionContext& ctx, QStringList etablissements,
                                                       TFormMode mode, bool chargerTout, QWidget* parent)
    : TfrmModeleVisu(parent), main_(dm), ctx_(ctx), dm_(dm, std::move(etablissements)) {
    setObjectName(QStringLiteral("frmVisuHistoEncaissements"));
    setWindowTitle(QStringLiteral("Historiques des encaissements"));
    SetHelpContext(10610);
    // The template's selection row takes the history's kinds, its search combo their lists.
    disconnect(cbSelection, &QComboBox::currentIndexChanged, this, nullptr);
    // The combo's index is used directly as the selection kind (the sh constants), so the labels
    // must come in the order of those constants. The same holds for the sort and origin combos,
    // whose indexes go straight into the criteria.
    cbSelection->clear();
    cbSelection->addItems(LibellesSelections());
    lbSelection->setText(L("Sélection"));
    // An alias of the template's own combo, not a second widget. It stays hidden until a kind that
    // has a search list is chosen.
    cbRecherche = cbSearch;
    cbRecherche->setEditable(false);
    cbRecherche->setVisible(false);
    mmSelection = mSelAvancee;
    cbTri->clear();
    cbTri->addItems(LibellesTris());
    lbTri->setText(QStringLiteral("Tri"));
    lbOrigine = new QLabel(QStringLiteral("Origine"), pnSelection);
    cbOrigine = new QComboBox(pnSelection);
    cbOrigine->setObjectName(QStringLiteral("cbOrigine"));
    cbOrigine->addItems(LibellesOrigines());
    RetirerActions({ActionAjouter, ActionSupprimer, ActionModifier});
    ActionExtraire = new QAction(QStringLiteral("&Extraire"), this);
    ActionExtraire->setObjectName(QStringLiteral("ActionExtraire"));
    AppliquerConseil(ActionExtraire, QStringLiteral("Extraire|Extraire les données"));
    // With this context the shortcut answers only while the focus is in this window or one of its
    // children, and Qt requires the action to be added to the widget for it to work.
    ActionExtraire->setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+E")));
    ActionExtraire->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(ActionExtraire);
    DBGrid_VisuListe->addAction(ActionExtraire);
    AddUserToolAction(ActionExtraire);
    MenuPropre(QStringLiteral("Historique des encaissements"),
               {ActionVisualiser, ActionSeparateur2, ActionImprimer, ActionExtraire, ActionSeparateur3, ActionActualiser});
    SetColumnToResize(kColonneReference);
    AfficherTotal(true);
    lbTotal->setText(QStringLiteral("Total :"));

    // The format starts at 1, the XML one. A path still empty after the dialog means there is
    // nothing to write.
    connect(ActionExtraire, &QAction::triggered, this, guarded([this] {
                int information = 0, format = 1;
                QString chemin;
                TfrmExtractions::ChoixExtraction(QStringLiteral("Extraction de l'historique encaissements"), 10612,
                                                 information, false, false, format, chemin);
                if (!chemin.isEmpty()) Extraire(chemin, format);
            }));
    // Connected only after the combos have been filled, so the filling above does not run
    // ChoisirSelection. The user's choice comes in with parUtilisateur at its default of true and
    // therefore rereads the list.
    connect(cbSelection, &QComboBox::currentIndexChanged, this, guarded([this](int i) { ChoisirSelection(i); }));
    connect(cbRecherche, &QComboBox::currentIndexChanged, this, guarded([this](int) {
                if (!remplissage_) RefreshData();
            }));
    for (QComboBox* c : {cbOrigine, cbTri})
        connect(c, &QComboBox::currentIndexChanged, this, guarded([this](int) {
                    if (!remplissage_) RefreshData();
                }));
    SetFormMode(mode);
    SetVisuOptions(voSelectionner | voTrier);
    // Comes last because the read depends on the combos, the column to resize and the actions set
    // up above.
    if (chargerTout) RefreshData();
}

// The members, liste_ among them, are destroyed before the base class, so the grid model is
// detached first; otherwise it would keep a pointer to a destroyed query.
TfrmVisuHistoEncaissements::~TfrmVisuHistoEncaissements() { dsGrilleVisu->SetDataset(nullptr); }

// The origin stands beside the sort; the search list and the advanced selection's text beside the kind.
void TfrmVisuHistoEncaissements::ResizeRule() {
    TfrmModeleVisu::ResizeRule();
    // The template may lay itself out before the origin combo has been created; its own rule is
    // then enough.
    if (!cbOrigine) return;
    const int s = cbSelection ? cbSelection->currentIndex() : 0;
    // Only the kinds from shEtablissement to shCheque have a search list, the same range
    // ChoisirSelection() and Criteres() test; the three must stay in step.
    cbRecherche->setVisible(cbSelection->isVisible() && s >= shEtablissement && s <= shCheque);
    const int y = cbTri->y(), h = cbTri->height();
    lbOrigine->move(cbTri->geometry().right() + 16, y + 4);
    // The label must have its final size before the combo is placed from its right edge. With the
    // sort combo ending at x 300 and a label 40 wide, the label starts at 316, its right edge is
    // 355 and the combo starts at 363.
    lbOrigine->adjustSize();
    cbOrigine->setGeometry(lbOrigine->geometry().right() + 8, y, 180, h);
}

// Call it before the payment accounts are loaded: remplirRecherche() reads the lock when it fills
// the list, and a list already filled is not reloaded here.
void TfrmVisuHistoEncaissements::SetVerrou(bool verrou) {
    // A selection locked by an earlier opening stays locked.
    verrou_ = verrou_ || verrou;
    cbSelection->setEnabled(!verrou_);
}

void TfrmVisuHistoEncaissements::remplirRecherche(int kind) {
    // Emptying and refilling the combo changes its index and emits the signal each time; the flag
    // keeps the connected handler from rereading the list on those intermediate states.
    remplissage_ = true;
    cbRecherche->clear();
    recherche_.clear();
    switch (kind) {
    case shEtablissement: recherche_ = dm_.RemplirComboEtabsYCExtrait(); break;
    case shCreance: recherche_ = dm_.RechercherNumeroCreances(); break;
    case shTireur:
        for (const QString& t : dm_.RechercherTireurs()) recherche_.push_back({t, t});
        break;
    case shComptePaiement:
        // Under the lock the accounts are asked for the session's establishment only.
        recherche_ = dm_.RechercherListeComptesPaiement(verrou_ ? ctx_.etablissementId : QString());
        break;
    case shCheque:
        for (const QString& c : dm_.RechercherListeNumeroCheque()) recherche_.push_back({c, c});
        break;
    default: break;
    }
    // Entry i of the combo matches recherche_[i]: the combo shows texte, while Criteres() takes
    // valeur at the same index. Sorting or filtering one without the other would search for the
    // wrong value.
    for (const auto& r : recherche_) cbRecherche->addItem(r.texte);
    cbRecherche->setCurrentIndex(recherche_.empty() ? -1 : 0);
    remplissage_ = false;
}

// Reached both from the combo's signal and from code. With parUtilisateur false the widgets are
// prepared but the list is not read, which lets FiltrerCompte() pick the account first and read
// once.
void TfrmVisuHistoEncaissements::ChoisirSelection(int kind, bool parUtilisateur) {
    // When the call comes from code the combo has to follow; its signal is blocked, since it would
    // re-enter this method and reread the list.
    if (cbSelection->currentIndex() != kind) {
        const QSignalBlocker b(cbSelection);
        cbSelection->setCurrentIndex(kind);
    }
    mmSelection->setVisible(false);
    if (kind >= shEtablissement && kind <= shCheque) {
        remplirRecherche(kind);
        cbRecherche->setVisible(true);
    } else {
        cbRecherche->setVisible(false);
    }
    if (kind == shAvancee) {
        // The dialog edits a copy, so a refusal leaves the earlier conditions in force. The text
        // is then rebuilt from whichever conditions remain.
        ConditionList conditions = conditions_;
        bool ok = false;
        if (avancee_) {
            ok = avancee_(conditions);
        } else {
            TdmSelectionsAvancees module;
            QString nom;
            ok = qor::SelectionAvancee(L("Sélection avancée des encaissements"), dm_.Operateurs(), dm_.Criteres(),
                                       conditions, module, QStringLiteral("HISTOENC"), nom) == QDialog::Accepted;
        }
        if (ok) conditions_ = conditions;
        mmSelection->setPlainText(LibelleConditions(conditions_, dm_.Criteres(), dm_.Operateurs()));
        mmSelection->setVisible(true);
    }
    if (parUtilisateur) RefreshData();
}

CriteresHisto TfrmVisuHistoEncaissements::Criteres() const {
    CriteresHisto c;
    c.selection = cbSelection->currentIndex();
    c.origine = cbOrigine->currentIndex();
    c.tri = cbTri->currentIndex();
    const int i = cbRecherche->currentIndex();
    // An index of -1, as with an empty search list, gives an empty value rather than an access
    // outside the vector. Kinds without a search list leave the value untouched, even if the
    // hidden combo still has entries.
    if (c.selection >= shEtablissement && c.selection <= shCheque)
        c.valeur = i >= 0 && i < static_cast<int>(recherche_.size()) ? recherche_[static_cast<std::size_t>(i)].valeur
                                                                     : QString();
    if (c.selection == shAvancee) c.conditions = conditions_;
    return c;
}

int TfrmVisuHistoEncaissements::LigneCourante() const { return LigneCourantePaginee(liste_.get()); }

void TfrmVisuHistoEncaissements::SetLigneCourante(int ligne) {
    // The grid is realigned only when the query could be placed on the row.
    if (PlacerLignePaginee(liste_.get(), ligne)) syncGridToDataset();
}

std::optional<LigneHistorique> TfrmVisuHistoEncaissements::LigneCouranteLue() const {
    // This test also protects the dereference below, since liste_ is null until the first read.
    if (LigneCourante() < 0) return std::nullopt;
    return LireLigneHistorique(*liste_);
}

int TfrmVisuHistoEncaissements::LireTout() { return LireToutPagine(liste_.get()); }

QString TfrmVisuHistoEncaissements::Cellule(int ligne, int colonne) const {
    const auto& colonnes = colonnesGrille();
    // NombreLignes() counts the rows read so far, so a row on a later page gives an empty text
    // until it has been read.
    if (ligne < 0 || ligne >= NombreLignes() || colonne < 0 || colonne >= static_cast<int>(colonnes.size())) return {};
    // The field is found by name, which leaves the grid's column order independent of the order of
    // the fields in the query.
    const db::Field* f = liste_->FindField(colonnes[static_cast<std::size_t>(colonne)].champ);
    return f ? dsGrilleVisu->data(dsGrilleVisu->index(ligne, f->Index())).toString().trimmed() : QString();
}

void TfrmVisuHistoEncaissements::RefreshData() {
    // The re-read sees what the others committed and comes back on the line it showed; the list
    // holds its first page, the next ones read as the grid scrolls.
    // The same query is run again, so that the re-read reaches the line by its place in the new order.
    if (!liste_) {
        // Created once and kept through the later reads, so the display handlers are installed a
        // single time and the grid model keeps a valid pointer.
        liste_ = std::make_unique<db::PagedQuery>(&main_.MyConnection());
        // The whole date: a year cut to two digits reads ambiguously.
        liste_->SetDisplayHandler(QStringLiteral("DATE_SAISIE"), [](const db::Field& f) {
            return f.IsNull() ? QString() : f.AsDate().toString(QStringLiteral("dd/MM/yyyy"));
        });
        liste_->SetDisplayHandler(QStringLiteral("MONTANT"),
                                  [](const db::Field& f) { return MontantToStr(f.AsCurrency()); });
    }
    RelireListe([this] {
        // The criteria are taken from the combos at this moment, so the callers must have finished
        // setting them.
        dm_.OuvrirListe(*liste_, Criteres(), ctx_.agence);
        if (dsGrilleVisu->Dataset() != liste_.get()) dsGrilleVisu->SetDataset(liste_.get());
    });
    dsGrilleVisu->Reset();
    AppliquerColonnes(DBGrid_VisuListe, dsGrilleVisu, colonnesGrille());
    // The total of the whole selection, summed by the server once the first screen is shown: at a few
    // hundred thousand lines it costs the server about a second, the first page a few milliseconds.
    nbcTotal->SetValue(Currency());
    // Each read takes a number, and the deferred sum runs only if its number is still the latest.
    // With two reads in a row, numbered 1 and 2, the first callback finds 2 in lectures_ and does
    // nothing, so one sum is computed. The window is the timer's context, so a callback still
    // pending when it is destroyed is dropped.
    const int lecture = ++lectures_;
    QTimer::singleShot(0, this, guarded([this, lecture] {
                           if (lecture == lectures_ && liste_->Active())
                               nbcTotal->SetValue(liste_->Sum(QStringLiteral("MONTANT")));
                       }));
    syncGridToDataset();
    RedimensionnerColonne();
    dsGrilleVisuDataChange();
}

void TfrmVisuHistoEncaissements::dsGrilleVisuDataChange() {
    // The action is null until the constructor has created it; a notification arriving earlier is
    // ignored.
    if (!ActionExtraire) return;
    const bool rien = NombreLignes() == 0;
    ActionVisualiser->setEnabled(!rien);
    ActionImprimer->setEnabled(!rien);
    ActionExtraire->setEnabled(!rien);
}

bool TfrmVisuHistoEncaissements::FiltrerCompte(const QString& texte) {
    {
        // Each of these two changes would otherwise start a read of its own, on a selection not
        // yet complete. The origin goes back to ohTout so that an earlier choice does not hide
        // some of the account's lines.
        const QSignalBlocker b1(cbSelection), b2(cbOrigine);
        cbSelection->setCurrentIndex(shComptePaiement);
        cbOrigine->setCurrentIndex(ohTout);
    }
    ChoisirSelection(shComptePaiement, false);
    // The default search of findText is exact and case-sensitive, so the text must be built just
    // as the list builds its entries. When it is absent, the method returns without rereading the
    // grid.
    const int i = cbRecherche->findText(texte);
    if (i < 0) {
        MessageDlgQOR(L("Pas d'encaissement à afficher pour ") + texte, mtWarning, mbOKOnly, 0);
        return false;
    }
    {
        const QSignalBlocker b(cbRecherche);
        cbRecherche->setCurrentIndex(i);
    }
    // Asked for explicitly because the signal was blocked, and because an account already at index
    // 0 would have emitted none.
    RefreshData();
    return true;
}

void TfrmVisuHistoEncaissements::Visualiser() {
    if (LigneCourante() < 0) return;
    try {
        TfrmDetailHistoEncaissements f(*this, this);
        // The dialog is filled before it is shown; a row whose detail can no longer be read opens
        // nothing.
        if (!f.Charger()) return;
        executeur_ ? executeur_(f) : f.exec();
    } catch (const std::exception& e) {
        main_.Log('W',
                  L("LEDR : Echec à l'ouverture de la fenêtre détail de l'historique des encaissements.") +
                      QLatin1Char('\r') + QString::fromUtf8(e.what()),
                  QStringLiteral("TfrmDetailHistoEncaissements.ShowCreateModal"));
        MessageDlgQOR(main_.GetMessageTexte(316), mtError, mbOKOnly, 0);
    }
}

void TfrmVisuHistoEncaissements::Imprimer() {
    // Taken once, so that the query, the subtitle and the printed conditions all describe the same
    // selection.
    const CriteresHisto c = Criteres();
    const auto lignes = dm_.DefinirRequeteGlobale(c);
    if (!lignes.empty()) {
        const TEntetePage courant = TEntetePage::Courant();
        EnteteHistorique e;
        e.academie = courant.academie;
        e.etablissement = courant.Etablissement();
        e.exercice = ctx_.anneeExercice;
        e.dateTravail = ctx_.dateTravail;
        e.agence = ctx_.agence;
        // The subtitle takes the visible text of the search combo, whereas the query uses the
        // value behind it.
        e.sousTitre = SousTitreHistorique(c.selection, cbRecherche->currentText(), c.origine);
        if (c.selection == shAvancee) e.selectionAvancee = LibelleConditions(c.conditions, dm_.Criteres(), dm_.Operateurs());
        auto etat = CreerHistoriqueEncaissements(lignes, e);
        if (apercu_)
            apercu_(*etat);
        else
            report::ui::preview(*etat, this);
    }
    // Done even when there was nothing to print, so the list is brought up to date in both cases.
    RefreshData();
}

bool TfrmVisuHistoEncaissements::Extraire(const QString& fichier, int format) {
    if (fichier.isEmpty()) return false;
    // Read before the try block: a failure of the query goes up to the caller and is not reported
    // as a failure to create the file.
    const auto lignes = dm_.DefinirRequeteGlobale(Criteres());
    Sablier sablier;
    try {
        // Only 1 selects the XML extraction; any other value goes to the dBase one, which is not
        // given the establishment.
        if (format == 1)
            TdmHistoEncaissements::ExtractionExecute(fichier, lignes, ctx_.agence, ctx_.etablissementId,
                                                     ctx_.anneeExercice);
        else
            TdmHistoEncaissements::ExtractionDbfExecute(fichier, lignes, ctx_.agence, ctx_.anneeExercice);
    } catch (const std::exception& e) {
        const QString texte = QString::fromUtf8(e.what()).trimmed();
        // A full disk is recognised by the exact text of the exception, so rewording either
        // message where it is thrown would turn this case into the general one. It is announced to
        // the user but not logged, unlike the other failures.
        const bool plein = texte == L("Erreur d'écriture dans le flux") || texte == L("Fichier DBF invalide.");
        if (!plein)
            main_.Log('W', QStringLiteral("LEDRIN : ") + texte,
                      format == 1 ? QStringLiteral("TdmHistoEncaissements.ExtractionExecute")
                                  : QStringLiteral("TdmHistoEncaissements.ExtractionDbfExecute"));
        MessageDlgQOR(plein ? QStringLiteral("Espace disque insuffisant")
                            : L("Création du fichier impossible. Extraction non effectuée."),
                      mtWarning, mbOKOnly, 0);
        return false;
    }
    MessageDlgQOR(L("Les encaissements ont été extraits avec succès."), mtInformation, mbOKOnly, 0);
    return true;
}

// ---- openers ----

bool EncaissementsVisiblesSession() { return niveau() != fmNone; }

void OuvrirEncaissementsDuCompte(const QString& ligneCompte) {
    TdmMain* dm = dmMain();
    const TFormMode mode = niveau();
    // Reached from the balance: the access is checked again.
    if (!dm || mode == fmNone) return;
    const SessionContext ctx = ContexteSession();
    auto* w = TfrmModeleVisu::ShowCreate<TfrmVisuHistoEncaissements>(QStringLiteral("Historiques des encaissements"), mode,
                                                                     voSelectionner | voTrier);
    if (!w) return;
    // Has to come before FiltrerCompte(), which loads the accounts: outside the agency the lock
    // limits them to the session's establishment.
    w->SetVerrou(!ctx.EstAgence());
    // The list's entries start with the establishment, so establishment "E1" and line "512 -
    // Caisse" look for "E1 - 512 - Caisse". If that entry is missing the user has already been
    // warned, and the window is closed.
    if (!w->FiltrerCompte(ctx.etablissementId + QStringLiteral(" - ") + ligneCompte)) w->close();
}

void RegisterHistoryWindows() {
    // Only records the opener; the data module and the mode are tested when the menu entry is
    // used, not at registration. An action without a caption of its own falls back to the standard
    // title.
    TMainForm::RegisterOpener(kAction, [](const ActionDef& action, TFormMode mode) {
        TdmMain* dm = dmMain();
        if (!dm || mode == fmNone) return;
        TfrmModeleVisu::ShowCreate<TfrmVisuHistoEncaissements>(
            action.windowCaption.isEmpty() ? QStringLiteral("Historiques des encaissements") : action.windowCaption, mode,
            voSelectionner | voTrier);
    });
}

}  // namespace qor::ledrin::history
