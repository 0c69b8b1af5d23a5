/*
 * Runs one list window in two roles, entry and documents, picked by the caption given to
 * ShowCreate, which refuses the opening or closes the validation window before the new window is
 * counted and loads its version. The grid shows the query of the window's own data module.
 * RefreshData reruns that query from the combo boxes and puts the cursor back on idCourant_, so
 * actions on an existing row record its identifier there before they refresh. The program-wide
 * counters raised on opening are given back once, by closeEvent or else by the destructor, with
 * compte_ as the guard.
 */
#include "pilvo/suppliers/procurement_forecast/ui/nomenclature_window.h"

#include <algorithm>

#include <QCloseEvent>
#include <QHeaderView>
#include <QMenuBar>

#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/ui/combo_tools.h"
#include "framework/ui/extraction_window.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/session.h"
#include "pilvo/suppliers/procurement_forecast/forecast_statements.h"
#include "pilvo/suppliers/procurement_forecast/ui/procurement_windows.h"
#include "pilvo/suppliers/procurement_forecast/ui/statements_dialog.h"
#include "pilvo/suppliers/procurement_forecast/ui/validation_window.h"

using namespace qor::pilvo::references;

namespace qor::pilvo::procurement_forecast {

// The caption is also the key of the role: ShowCreate compares it with kSaisie and treats any
// other text as the documents role. It is matched against windowTitle() too, to find a window that
// is already open.
const QString TfrmVisuNomenclatureMarche::kSaisie = QStringLiteral("Commande Publique");
const QString TfrmVisuNomenclatureMarche::kDocuments = QStringLiteral("Documents de la Commande Publique");

namespace {

void avertir(const QString& texte) { MessageDlgQOR(texte, mtWarning, mbOKOnly, 0); }
bool demander(const QString& texte) { return MessageDlgQOR(texte, mtWarning, mbYesNo, 0) == mrYes; }

// The query names its fields COLUMN1, COLUMN2 and so on, counted from one, while the grid's column
// indexes start at zero: montant(q, 5) reads the forecast that the grid shows at index 4.
Currency montant(db::Dataset& q, int n) { return q.FieldByName(QStringLiteral("COLUMN") + QString::number(n)).AsCurrency(); }
QString texte(db::Dataset& q, int n) { return q.FieldByName(QStringLiteral("COLUMN") + QString::number(n)).AsString(); }

// Closes the validation window when the user agrees; false when it stays (and nothing opens).
bool fermerValidation(const QString& question) {
    // With no validation window open there is nothing to ask, and the caller goes on without a
    // message.
    TfrmVisuValidationEPCP* v = FindChildWindow<TfrmVisuValidationEPCP>();
    if (!v) return true;
    if (!demander(question)) return false;
    v->close();
    return true;
}

}  // namespace

// Sets up what both roles share. The help context and menu given here are those of the entry; the
// setup function in ShowCreate sets them again once the role is known.
TfrmVisuNomenclatureMarche::TfrmVisuNomenclatureMarche(QWidget* parent) : TfrmModeleVisu(parent) {
    setObjectName(QStringLiteral("frmVisuNomenclatureMarche"));
    SetHelpContext(286);
    MenuPropre(QStringLiteral("Saisie commande publique"));
    ActionExtraire = new QAction(QStringLiteral("&Extraire"), this);
    ActionExtraire->setObjectName(QStringLiteral("ActionExtraire"));
    ActionExtraire->setToolTip(QStringLiteral("Extraire les données"));
    ActionExtraire->setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+E")));
    // Stays hidden until dsGrilleVisuDataChange shows it, which happens in the documents role with
    // read-write access.
    ActionExtraire->setVisible(false);
    AddUserToolAction(ActionExtraire);
    connect(ActionExtraire, &QAction::triggered, this, guarded([this] { ActionExtraireExecute(); }));
    edAtteindre->setMaxLength(8);
    connect(edAtteindre, &QLineEdit::textChanged, this, guarded([this](const QString& t) { atteindre(t); }));
    // QComboBox emits activated for a choice made by the user and not for setCurrentIndex, so code
    // that fills or presets the combos does not reload the grid through these connections.
    connect(cbSelection, &QComboBox::activated, this, guarded([this] { selectionChange(); }));
    connect(cbSearch, &QComboBox::activated, this, guarded([this] { Actualiser(); }));
    connect(cbTri, &QComboBox::activated, this, guarded([this] { Actualiser(); }));
}

TfrmVisuNomenclatureMarche::~TfrmVisuNomenclatureMarche() {
    // The grid's data source must let go of the query first: dm_ is destroyed right after this
    // body, before the base class and its widgets, which would otherwise still point at a
    // destroyed query.
    dsGrilleVisu->SetDataset(nullptr);
    if (compte_) {
        // A window closed without its close event (the program ending) still gives its place back.
        compte_ = false;
        if (saisie_ && NbSaisiesEPCP > 0) --NbSaisiesEPCP;
        if (!saisie_ && NbDocumentsEPCP > 0) --NbDocumentsEPCP;
        // Pairs with OuvertureFenetreEPCP, which runs as the last step of Initialiser. A window
        // whose version could not be opened was counted in its role but not among the open
        // procurement windows, so only the role counter goes down.
        if (initialise_) FermetureFenetreEPCP();
    }
}

TfrmVisuNomenclatureMarche* TfrmVisuNomenclatureMarche::ShowCreate(const QString& caption, TFormMode mode) {
    const bool saisie = caption == kSaisie;
    if (saisie) {
        // An open documents window refuses the entry outright, while an open validation window may
        // be closed if the user agrees. The refusal comes first, so nobody is asked to close a
        // window for an opening that would fail anyway.
        if (NbDocumentsEPCP > 0) {
            avertir(QStringLiteral("La saisie de la commande publique est impossible lorsque la fenêtre d'édition des "
                                   "documents de la commande publique est ouverte."));
            return nullptr;
        }
        if (!fermerValidation(QStringLiteral("La saisie de la commande publique est impossible lorsque la fenêtre de "
                                             "validation de la commande publique est ouverte.\rVoulez-vous fermer la "
                                             "fenêtre de validation de la commande publique ?")))
            return nullptr;
    } else {
        // Mirror of the entry branch: an open entry window refuses, a validation window is offered
        // for closing.
        if (NbSaisiesEPCP > 0) {
            avertir(QStringLiteral("L'édition des documents de la commande publique est impossible lorsque la fenêtre "
                                   "de saisie de la commande publique est ouverte."));
            return nullptr;
        }
        if (!fermerValidation(QStringLiteral("L'édition des documents de la commande publique est impossible lorsque "
                                             "la fenêtre de validation de la commande publique est ouverte.\rVoulez-vous "
                                             "fermer la fenêtre de validation de la commande publique ?")))
            return nullptr;
    }
    // A second request for the same role brings the open window forward instead of creating
    // another, so each role counts one window at a time. The requested mode is not passed on to
    // the existing window.
    if (ChildWindowHost* host = CurrentChildWindowHost()) {
        for (QWidget* w : host->ChildWindows()) {
            auto* existante = dynamic_cast<TfrmVisuNomenclatureMarche*>(w);
            if (existante && existante->windowTitle() == caption) {
                host->ShowChild(existante);
                return existante;
            }
        }
    }
    return openWindow<TfrmVisuNomenclatureMarche>(
        caption,
        [&](TfrmVisuNomenclatureMarche& w) {
            // The role must be set before Initialiser, which uses it to choose the version and to
            // set up the actions. Counting first means the other role is already refused while the
            // version question is on screen, and compte_ makes sure the place is given back even
            // if Initialiser fails.
            w.saisie_ = saisie;
            w.compte_ = true;
            if (saisie) {
                ++NbSaisiesEPCP;
                w.SetHelpContext(286);
            } else {
                ++NbDocumentsEPCP;
                w.SetHelpContext(288);
            }
            // The window's own menu tells the two roles apart in the main menu bar.
            if (QMenu* m = w.MenuPropre(saisie ? QStringLiteral("Saisie commande publique")
                                               : QStringLiteral("Documents commande publique")))
                m->menuAction()->setStatusTip(saisie ? QStringLiteral("Saisie de la commande publique")
                                                     : QStringLiteral("Documents de la commande publique"));
            // A negative version leaves no forecast to show: the window takes fmNone instead of
            // the requested mode and gets no selection, sort or search options.
            if (!w.Initialiser()) {
                w.SetFormMode(fmNone);
                return;
            }
            w.SetFormMode(mode);
            if (!w.ClosedAtOnce()) w.SetVisuOptions(voSelectionner | voTrier | voAtteindre);
        },
        QStringLiteral("PILVO : Impossible d'ouvrir la fenêtre de visualisation"), false);
}

// The order matters: the module opens the version, the combos are filled, and only then can
// RefreshData build its query from version_ and the combo indexes.
bool TfrmVisuNomenclatureMarche::Initialiser() {
    dm_ = std::make_unique<TdmNomenclatureMarche>(*dmMain(), ContexteSession());
    // The question is handed over as a callback, so the module decides whether it has to be asked.
    // A negative result ends the opening before the headings are acquired or the window is counted
    // as open.
    version_ = dm_->OuvrirVersion(saisie_, [] {
        return MessageDlgQOR(QStringLiteral("Voulez-vous modifier l'Etat prévisionnel des achats ?"), mtWarning, mbYesNo,
                             0) == mrYes;
    });
    if (version_ < 0) return false;
    rubriques_ = TdmRubriqueMarche::Acquerir(*dmMain(), ContexteSession());
    {
        const QSignalBlocker b1(cbSelection), b2(cbTri), b3(cbSearch);
        cbSelection->clear();
        // The positions are codes, not just labels: the index goes as a number to the grid query,
        // the value list, the extraction and the statements. Entries 1 to 3 need a value from
        // cbSearch, 0 and 4 do not, so inserting an entry in the middle would shift the meaning
        // everywhere.
        cbSelection->addItems({QStringLiteral("Tout"), QStringLiteral("Une catégorie"), QStringLiteral("Une rubrique"),
                               QStringLiteral("Une procédure"), QStringLiteral("Rubriques état prévisionnel")});
        cbSelection->setCurrentIndex(0);
        cbTri->clear();
        cbTri->addItems({QStringLiteral("Catégorie"), QStringLiteral("Rubrique"), QStringLiteral("Procédure")});
        cbTri->setCurrentIndex(0);
        cbSearch->clear();
        cbSearch->setEditable(false);
        cbSearch->setVisible(false);
    }
    try {
        // Column 2, the heading, takes the free width, which is why its entry in the width table
        // of colonnes is 0.
        SetColumnToResize(2);
        // No row is current yet; when Locate does not find this value, RefreshData goes to the
        // first row.
        idCourant_ = -1;
        RefreshData();
        // Set next to the call that counts the window, so that an exception before this point
        // leads to no matching FermetureFenetreEPCP.
        initialise_ = true;
        OuvertureFenetreEPCP();
    } catch (const std::exception& e) {
        dmMain()->Log('W',
                      QStringLiteral("PILVO : Erreur à la création du DataModule associé à la Nomenclature de marchés ") +
                          QString::fromUtf8(e.what()),
                      QStringLiteral(" TfrmVisuNomenclatureMarche.Create"));
        throw;
    }
    return true;
}

// Returns the identifier stored behind the chosen value, or -1 when the combo has no current item.
// Choosing "Tout" clears the combo, its index becomes -1 and so does the result.
std::int64_t TfrmVisuNomenclatureMarche::valeurRecherche() const {
    const int i = cbSearch->currentIndex();
    return i < 0 ? -1 : cbSearch->itemData(i).toLongLong();
}

void TfrmVisuNomenclatureMarche::colonnes() {
    static const char* const titres[] = {"Identifiant de la nomenclature", "Catégorie", "Rubrique", "Procédure d'achat",
                                         "Prévisionnel", "Utilisé", "Non EPA"};
    static const int largeurs[] = {0, 120, 0, 120, 160, 160, 160};
    QHeaderView* h = DBGrid_VisuListe->horizontalHeader();
    for (int c = 0; c < dsGrilleVisu->columnCount(); ++c) {
        // Index 0, the identifier, and everything past index 6 stay hidden; those fields are in
        // the query for LigneCourante and not for the user. Because visible is tested first below,
        // the seven-entry width table is never read beyond its end.
        const bool visible = c >= 1 && c <= 6;
        h->setSectionHidden(c, !visible);
        if (c < 7) dsGrilleVisu->SetColumnTitle(c, QString::fromUtf8(titres[c]));
        // A fixed width never cuts its title ("Procédure d'achat" is wider than its values).
        if (visible && largeurs[c] > 0) h->resizeSection(c, std::max(largeurs[c], h->sectionSizeHint(c)));
    }
}

// Reloads the grid with the current selection and sort and returns to the line idCourant_ where
// possible. It does nothing before Initialiser has created the module.
void TfrmVisuNomenclatureMarche::RefreshData() {
    if (!dm_) return;
    dmMain()->RafraichirInstantane();
    // Unbinds the grid while the query is run again. If that fails, the early return leaves it
    // unbound and therefore empty.
    dsGrilleVisu->SetDataset(nullptr);
    try {
        dm_->ExecReqGrilleVisu(cbSelection->currentIndex(), valeurRecherche(), version_, cbTri->currentIndex());
        colonnes();
    } catch (const std::exception&) {
        // The grid stays empty; the module has logged why.
        return;
    }
    dsGrilleVisu->SetDataset(&dm_->qrGrilleVisu);
    colonnes();
    // The line may be gone, either deleted or left out by a new selection; the cursor then goes to
    // the first row.
    if (!dm_->qrGrilleVisu.Locate(QStringLiteral("COLUMN1"), db::Value(static_cast<long long>(idCourant_))))
        dm_->qrGrilleVisu.First();
    syncGridToDataset();
    dsGrilleVisuDataChange();
    RedimensionnerColonne();
}

// Copies the current row into a value that stays valid when the query is run again. A closed or
// empty query gives a default line. The amounts and procedure fields from COLUMN8 to COLUMN12 come
// from hidden columns.
TLigneNomenclature TfrmVisuNomenclatureMarche::LigneCourante() const {
    TLigneNomenclature l;
    db::Query& q = dm_->qrGrilleVisu;
    if (!q.Active() || q.IsEmpty()) return l;
    l.id = q.FieldByName(QStringLiteral("COLUMN1")).AsLargeInt();
    l.categorie = texte(q, 2);
    l.rubrique = texte(q, 3);
    l.abrege = texte(q, 4);
    l.libelleProcedure = texte(q, 12);
    l.procedureId = q.FieldByName(QStringLiteral("COLUMN11")).AsLargeInt();
    l.prevision = montant(q, 5);
    l.nonEpa = montant(q, 7);
    l.engage = montant(q, 8);
    l.liquide = montant(q, 9);
    l.mandate = montant(q, 10);
    // RecNo counts from one: with 5 rows, record 5 gives true and record 4 gives false.
    l.derniere = q.RecNo() >= q.RecordCount();
    return l;
}

// Reopens an empty dialog for as long as it returns mrSuivant. Two mrSuivant results followed by
// OK pass the modes 0, 4 and 4, and chainage_ ends false so that the next call starts at 0 again.
void TfrmVisuNomenclatureMarche::Add() {
    for (;;) {
        const int r = TfrmDetailNomenclatureMarche::ShowCreateModal(*dm_, chainage_ ? 4 : 0, 0, version_, idCourant_,
                                                                   saisie_, TLigneNomenclature());
        RefreshData();
        chainage_ = r == TfrmDetailNomenclatureMarche::mrSuivant;
        if (!chainage_) return;
    }
}

// Edits the current line and, on mrSuivant, walks down the list. With rows 50, 51 and 52 and the
// cursor on 50, the refresh finds 50 again, Next moves to 51 and the dialog reopens there; after
// 52 the end of the query stops the loop.
void TfrmVisuNomenclatureMarche::Modify() {
    for (;;) {
        if (dm_->qrGrilleVisu.IsEmpty()) return;
        const TLigneNomenclature l = LigneCourante();
        idCourant_ = l.id;
        const int r = TfrmDetailNomenclatureMarche::ShowCreateModal(*dm_, 1, 1, version_, idCourant_, saisie_, l);
        if (r != TfrmDetailNomenclatureMarche::mrSuivant) {
            chainage_ = false;
            RefreshData();
            return;
        }
        // Must come before Next: the query is run again and the cursor returns to the line just
        // edited, from which the step to the following one is counted.
        RefreshData();
        chainage_ = true;
        db::Query& q = dm_->qrGrilleVisu;
        q.Next();
        if (q.Eof()) {
            chainage_ = false;
            return;
        }
        idCourant_ = q.FieldByName(QStringLiteral("COLUMN1")).AsLargeInt();
        syncGridToDataset();
    }
}

void TfrmVisuNomenclatureMarche::View() {
    if (dm_->qrGrilleVisu.IsEmpty()) return;
    const TLigneNomenclature l = LigneCourante();
    idCourant_ = l.id;
    TfrmDetailNomenclatureMarche::ShowCreateModal(*dm_, 2, 0, version_, idCourant_, saisie_, l);
    RefreshData();
}

void TfrmVisuNomenclatureMarche::Delete() {
    db::Query& q = dm_->qrGrilleVisu;
    if (!q.Active() || q.IsEmpty()) return;
    if (MessageDlgQOR(QStringLiteral("Etes-vous sûr de vouloir supprimer cette nomenclature de marché ?"), mtWarning,
                      mbYesNo, 0) != mrYes)
        return;
    // Read before the cursor moves to the neighbour below.
    const std::int64_t id = q.FieldByName(QStringLiteral("COLUMN1")).AsLargeInt();
    // The previous line becomes current after the deletion. On the first row there is none, and
    // the 0 that remains makes RefreshData fall back to the first row when no line carries it.
    std::int64_t precedent = 0;
    if (q.RecNo() > 1) {
        q.Prior();
        precedent = q.FieldByName(QStringLiteral("COLUMN1")).AsLargeInt();
        q.Next();
    }
    // On refusal the line stays and idCourant_ is left alone, so there is nothing to reload.
    if (!dm_->SupprimerLigne(id, version_)) {
        avertir(QStringLiteral("Nomenclature de marché déjà utilisée..."));
        return;
    }
    idCourant_ = precedent;
    RefreshData();
}

void TfrmVisuNomenclatureMarche::Print() {
    if (!dm_->qrGrilleVisu.IsEmpty()) idCourant_ = dm_->qrGrilleVisu.FieldByName(QStringLiteral("COLUMN1")).AsLargeInt();
    // The entry role previews its one statement directly, while the documents role lets the user
    // choose among several. Both pass the module's line request and the combo indexes, so the
    // print follows the grid's selection and sort.
    if (saisie_) {
        TdmEditionCommandePublique edition(*dmMain(), ContexteSession());
        auto etat = edition.InitialiseEtatPrev(dm_->Edition(), QStringLiteral("T"), QStringLiteral(" "), version_,
                                               cbTri->currentIndex(), cbSelection->currentIndex(), TEntetePage::Courant());
        ApercuEtat(*etat, nullptr, this);
    } else {
        TfrmEditionCommandePublique::ShowCreateModal(*dmMain(), ContexteSession(), dm_->Edition(),
                                                     cbSelection->currentIndex(), cbTri->currentIndex(), version_);
    }
    RefreshData();
}

void TfrmVisuNomenclatureMarche::selectionChange() {
    const int s = cbSelection->currentIndex();
    {
        const QSignalBlocker b(cbSearch);
        cbSearch->clear();
        // Only these selections are completed by a value. Each item carries its identifier as
        // data, which valeurRecherche reads, and the first one is preselected so that the reload
        // below already filters on a real value.
        if (s >= 1 && s <= 3) {
            for (const TValeurNomenclature& v : dm_->ValeursSelection(s)) cbSearch->addItem(v.texte, QVariant::fromValue<qlonglong>(v.id));
            if (cbSearch->count() > 0) cbSearch->setCurrentIndex(0);
        }
    }
    cbSearch->setVisible(s >= 1 && s <= 3);
    Actualiser();
}

// Runs at each change of the text and looks for a heading that begins with it, whatever the case:
// "four" reaches "FOUR1". The dm_ test is needed because the signal is connected in the
// constructor, before the module exists.
void TfrmVisuNomenclatureMarche::atteindre(const QString& texte) {
    if (texte.isEmpty() || !dm_) return;
    if (dm_->qrGrilleVisu.Locate(QStringLiteral("COLUMN3"), db::Value(texte), db::loCaseInsensitive | db::loPartialKey))
        syncGridToDataset();
}

void TfrmVisuNomenclatureMarche::dsGrilleVisuDataChange() {
    if (!dm_ || !dm_->qrGrilleVisu.Active()) return;
    const bool nonVide = !dm_->qrGrilleVisu.IsEmpty();
    ActionVisualiser->setEnabled(nonVide);
    ActionImprimer->setEnabled(nonVide);
    // The documents role never edits lines, whatever the mode; read-write access decides here
    // whether extraction is offered.
    if (!saisie_) {
        ActionExtraire->setEnabled(nonVide);
        ActionExtraire->setVisible(FormMode() == fmReadWrite);
        for (QAction* a : {ActionAjouter, ActionModifier, ActionSupprimer}) a->setVisible(false);
    } else if (FormMode() == fmReadWrite) {
        // ActionAjouter is not tied to the rows, since a first line must be possible in an empty
        // list.
        ActionModifier->setEnabled(nonVide);
        ActionSupprimer->setEnabled(nonVide);
    } else {
        for (QAction* a : {ActionAjouter, ActionModifier, ActionSupprimer}) a->setVisible(false);
    }
}

void TfrmVisuNomenclatureMarche::ActionExtraireExecute() {
    int information = 0, format = 0;
    QString fichier;
    TfrmExtractions::ChoixExtraction(QStringLiteral("Extraction du récapitulatif des marchés"), 289, information, false,
                                     false, format, fichier);
    // ChoixExtraction fills the format and file name passed to it; an empty name means there is
    // nothing to write.
    if (fichier.isEmpty()) return;
    // Hands the grid's current selection and sort to the module, and must precede whichever export
    // runs below.
    dm_->SelectionExtraction(cbSelection->currentIndex(), valeurRecherche(), cbTri->currentIndex());
    if (format == 1)
        dm_->ExtractionExecute(fichier);
    else
        dm_->ExtractionDbfExecute(fichier);
}

void TfrmVisuNomenclatureMarche::closeEvent(QCloseEvent* e) {
    // The base class decides first whether the window may close. If it refuses, the window stays
    // open and must keep its place in the counters.
    TfrmModeleVisu::closeEvent(e);
    if (!e->isAccepted() || !compte_) return;
    // Cleared before the counters go down, so that neither a second close event nor the destructor
    // gives the same place back twice.
    compte_ = false;
    if (saisie_ && NbSaisiesEPCP > 0) --NbSaisiesEPCP;
    if (!saisie_ && NbDocumentsEPCP > 0) --NbDocumentsEPCP;
    if (initialise_) FermetureFenetreEPCP();
    // The shared heading module is given back with the window's own use of it.
    rubriques_.reset();
}

}  // namespace qor::pilvo::procurement_forecast
