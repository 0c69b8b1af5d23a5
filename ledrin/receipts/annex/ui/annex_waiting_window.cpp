// The list of lines awaiting an annex statement: selections, grid and the detail's openers.
#include "ledrin/receipts/annex/ui/annex_waiting_window.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>

#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/ui/numeric_edit.h"
#include "framework/ui/session.h"
#include "ledrin/receipts/annex/ui/annex_dialogs.h"

namespace qor::ledrin::annex {

namespace {

// The text shown in the combos and also the key by which CompteChoisi finds an account: code
// "4632" with text "Liaison" gives "4632 - Liaison". Both uses must go on sharing this function.
QString joint(const Choix& c) { return c.code + QStringLiteral(" - ") + c.texte; }

// Positions of the grid's columns. The order must match the columns of qrGrilleVisu and the titles
// in RefreshData; a column added to one has to be added to all three.
enum Colonne { cLigne, cEtablissement, cCreance, cEncaissement, cDate, cMontant, cReference, cRecetteExterne, cRegie, cJournal };

}  // namespace

TfrmVisuEtatsAnnexesAttente::TfrmVisuEtatsAnnexesAttente(QWidget* parent) : TfrmModeleVisu(parent) {
    setObjectName(QStringLiteral("frmVisuEtatsAnnexesAttente"));
    MenuPropre(QStringLiteral("Etats annexes en attente"));
    // While true, RefreshData returns at once and the combos' handlers start no refresh. It covers
    // the filling of the lists; the first read is the RefreshData at the end, once everything is
    // in place.
    chargement_ = true;
    dm_ = std::make_unique<TdmEtatsAnnexesAttente>(*dmMain(), ContexteSession());
    // The grid's model points at a query that lives inside dm_, so the destructor has to detach
    // it.
    dsGrilleVisu->SetDataset(&dm_->qrGrilleVisu);
    // The selection row holds the establishment, the sort row the liaison account.
    cbEtablissement = cbSelection;
    cbCompteLiaison = cbTri;
    lbSelection->setText(QStringLiteral("&Etablissement"));
    lbTri->setText(QStringLiteral("&Compte de liaison"));
    cbEtablissement->clear();
    cbCompteLiaison->clear();
    cbCompteLiaison->setEditable(true);
    // Typed text must never become an entry of the list, and Qt's own completer is removed because
    // taperCompte does the completion.
    cbCompteLiaison->setInsertPolicy(QComboBox::NoInsert);
    cbCompteLiaison->setCompleter(nullptr);
    // The keys typed in an editable combo reach its line edit, so the filter is installed there
    // and not on the combo.
    cbCompteLiaison->lineEdit()->installEventFilter(this);
    for (QComboBox* c : {cbEtablissement, cbCompteLiaison}) c->resize(360, c->height());
    AfficherTotal(true);
    lbTotal->setText(QStringLiteral("Total"));

    etablissements_ = dm_->RechercherEtablissements(ContexteSession().agence);
    // Filled in the order of etablissements_, because EtablissementChoisi uses the combo's index
    // as an index into that vector.
    for (const Choix& e : etablissements_) cbEtablissement->addItem(joint(e));
    cbEtablissement->setCurrentIndex(etablissements_.empty() ? -1 : 0);
    chargerComptes();

    // A new establishment brings its own accounts. They are loaded with chargement_ set, so that
    // clearing and filling the account combo starts no refresh of its own; a single Actualiser
    // follows.
    connect(cbEtablissement, &QComboBox::currentIndexChanged, this, guarded([this](int) {
                cbSearch->hide();
                if (chargement_) return;
                chargement_ = true;
                chargerComptes();
                chargement_ = false;
                Actualiser();
            }));
    connect(cbCompteLiaison, &QComboBox::currentIndexChanged, this, guarded([this](int) {
                if (!chargement_) Actualiser();
            }));
    // Printable keys and Backspace are consumed by eventFilter; this catches the user's other
    // edits, such as a paste or the Delete key. textEdited is not emitted for text set by the
    // code.
    connect(cbCompteLiaison->lineEdit(), &QLineEdit::textEdited, this, guarded([this](const QString&) {
                if (!chargement_) Actualiser();
            }));
    connect(this, &ListWindowBase::CurrentRowChanged, this, guarded([this] { dsGrilleVisuDataChange(); }));
    SetColumnToResize(cReference);
    chargement_ = false;
    RefreshData();
}

// dsGrilleVisu belongs to the base class and outlives dm_, so it lets go of the query before dm_
// is destroyed.
TfrmVisuEtatsAnnexesAttente::~TfrmVisuEtatsAnnexesAttente() { dsGrilleVisu->SetDataset(nullptr); }

TfrmVisuEtatsAnnexesAttente* TfrmVisuEtatsAnnexesAttente::ShowCreate(const QString& caption, TFormMode mode) {
    auto* w = TfrmModeleVisu::ShowCreate<TfrmVisuEtatsAnnexesAttente>(caption, mode, voSelectionner | voTrier);
    if (w) w->SetHelpContext(10621);
    return w;
}

void TfrmVisuEtatsAnnexesAttente::ResizeRule() {
    TfrmModeleVisu::ResizeRule();
    cbSearch->hide();  // no search box here
}

// Leaves the combo without a chosen account, even if there is only one. Both callers hold
// chargement_ at true, since the changes made here would otherwise each refresh the list.
void TfrmVisuEtatsAnnexesAttente::chargerComptes() {
    comptes_.clear();
    cbCompteLiaison->clear();
    const QString etab = EtablissementChoisi();
    if (!etab.isEmpty()) comptes_ = dm_->RechercherCompteLiaison(etab);
    for (const Choix& c : comptes_) cbCompteLiaison->addItem(joint(c));
    // Qt selects the first item added to an empty combo, so the choice is taken back once the list
    // is filled.
    cbCompteLiaison->setCurrentIndex(-1);
    cbCompteLiaison->setEditText(QString());
}

// Empty when nothing is selected (index -1), as when no establishment was found.
QString TfrmVisuEtatsAnnexesAttente::EtablissementChoisi() const {
    const int i = cbEtablissement->currentIndex();
    return i >= 0 && i < static_cast<int>(etablissements_.size()) ? etablissements_[static_cast<std::size_t>(i)].code : QString();
}

// Goes by the text and not by the current index, which in an editable combo can stay on an entry
// while the text says something else. The match is exact: "4632 - Liaison" gives its id, "463"
// gives none.
std::optional<std::int64_t> TfrmVisuEtatsAnnexesAttente::CompteChoisi() const {
    const QString t = cbCompteLiaison->currentText();
    if (t.isEmpty()) return std::nullopt;
    for (const Choix& c : comptes_)
        if (joint(c) == t) return c.id;
    return std::nullopt;
}

// Reads the lines for the two choices, then dresses the grid and updates the total and the
// actions. The titles and hidden columns are set after each Reset, because a model reset can
// rebuild the header's sections.
void TfrmVisuEtatsAnnexesAttente::RefreshData() {
    if (chargement_) return;
    const QString etab = EtablissementChoisi();
    const auto compte = CompteChoisi();
    RelireListe([&] { dm_->DefinirRequeteGrilleVisu(etab, compte); });
    dsGrilleVisu->Reset();
    // In the order of Colonne, ten entries, as the loop below assumes.
    static const char* const titres[] = {"Ligne",   "Etablissement", "Créance",         "Encaissement", "Date",
                                         "Montant", "Référence",     "Recette externe", "Régie",        "N° Journal"};
    for (int c = 0; c < 10; ++c) dsGrilleVisu->SetColumnTitle(c, QString::fromUtf8(titres[c]));
    QHeaderView* h = DBGrid_VisuListe->horizontalHeader();
    h->setDefaultAlignment(Qt::AlignCenter);
    for (int c : {cLigne, cJournal}) h->setSectionHidden(c, true);
    h->resizeSection(cRegie, 100);
    // Summed from the grid's own amount column, so the total agrees with the lines listed.
    nbcTotal->SetValue(TotalColonne(cMontant));
    syncGridToDataset();
    RedimensionnerColonne();
    dsGrilleVisuDataChange();
}

// "Ajouter", "Supprimer" and "Imprimer" have no use in this list and are switched off at each
// change. "Modifier" needs read-write mode and a line, "Visualiser" only a line; "Actualiser"
// stays available on an empty list.
void TfrmVisuEtatsAnnexesAttente::dsGrilleVisuDataChange() {
    const bool rw = FormMode() == fmReadWrite;
    const bool lignes = dm_->qrGrilleVisu.Active() && !dm_->qrGrilleVisu.IsEmpty();
    for (QAction* a : {ActionAjouter, ActionSupprimer, ActionImprimer}) {
        a->setVisible(false);
        a->setEnabled(false);
    }
    ActionModifier->setVisible(rw);
    ActionModifier->setEnabled(rw && lignes);
    ActionVisualiser->setVisible(true);
    ActionVisualiser->setEnabled(lignes);
    ActionActualiser->setVisible(true);
    ActionActualiser->setEnabled(true);
}

// Without a current line the id is not positive and nothing opens. The list is read again after
// Cancel too, since the line may have been printed elsewhere and have left it.
void TfrmVisuEtatsAnnexesAttente::ouvrir(int mode, const QString& titre) {
    const std::int64_t id = GetIdCourant();
    if (id <= 0) return;
    TfrmDetailEtatsAnnexesAttente::ShowCreateModal(*dm_, titre, mode, id, this);
    RefreshData();
}

void TfrmVisuEtatsAnnexesAttente::Modify() {
    if (FormMode() == fmReadWrite) ouvrir(1, QString::fromUtf8("Modification de l'état annexe en attente"));
}

void TfrmVisuEtatsAnnexesAttente::View() { ouvrir(2, QString::fromUtf8("Visualisation de l'état annexe en attente")); }

// The unselected start of the text is what the user typed, the selected end is the completion.
// With "4" typed and "1191 - Frais" selected, "6" gives "46"; the first entry beginning so is
// "4632 - Liaison", and "32 - Liaison" becomes the selection. If no entry matches, the text stays
// as it was and the character is lost.
void TfrmVisuEtatsAnnexesAttente::taperCompte(const QString& caractere) {
    QLineEdit* e = cbCompteLiaison->lineEdit();
    const QString tape = (e->hasSelectedText() ? e->text().left(e->selectionStart()) : e->text()) + caractere;
    for (int i = 0; i < cbCompteLiaison->count(); ++i) {
        if (!cbCompteLiaison->itemText(i).startsWith(tape, Qt::CaseInsensitive)) continue;
        // Index and text change together under chargement_, so that the list is read once, by the
        // Actualiser below.
        chargement_ = true;
        cbCompteLiaison->setCurrentIndex(i);
        cbCompteLiaison->setEditText(cbCompteLiaison->itemText(i));
        chargement_ = false;
        e->setSelection(static_cast<int>(tape.size()), static_cast<int>(cbCompteLiaison->itemText(i).size() - tape.size()));
        Actualiser();
        // Selected again in case the refresh disturbed it: the next key relies on the selection to
        // find the typed part. Without it the new character would be added to the whole entry and
        // match nothing.
        e->setSelection(static_cast<int>(tape.size()), static_cast<int>(cbCompteLiaison->itemText(i).size() - tape.size()));
        return;
    }
}

// Returning true keeps the key from the line edit. Arrows, Tab, Delete and the control shortcuts
// carry no single printable character and go on to the base class.
bool TfrmVisuEtatsAnnexesAttente::eventFilter(QObject* watched, QEvent* e) {
    if (watched == cbCompteLiaison->lineEdit() && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Backspace drops the whole account rather than one character, which leaves no account
        // chosen.
        if (k->key() == Qt::Key_Backspace) {
            // Run through RunGuarded, because Qt does not support an exception leaving an event
            // handler.
            RunGuarded([this] {
                chargement_ = true;
                cbCompteLiaison->setCurrentIndex(-1);
                cbCompteLiaison->setEditText(QString());
                chargement_ = false;
                Actualiser();
            });
            return true;
        }
        const QString t = k->text();
        if (t.size() == 1 && t[0].isPrint()) {
            RunGuarded([&] { taperCompte(t); });
            return true;
        }
    }
    return TfrmModeleVisu::eventFilter(watched, e);
}

}  // namespace qor::ledrin::annex
