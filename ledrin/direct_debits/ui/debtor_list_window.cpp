/*
 * Lists one establishment's debtors in a grid fed from the query qrListe, and opens from it the
 * windows that add, change, view, delete, print or extract them. The combos for establishment,
 * selection, search value and sort order drive the list: a change goes through selectionChangee,
 * which refills the search values, or straight to RefreshdataAndLocate, which reopens the query.
 * The flag chargement_ makes both return at once while the combos are being filled. The query may
 * hold only part of its rows, so the methods that look for a debtor fetch more when needed.
 * Actions work on the current debtor's id or on the ids of the selected rows.
 */
#include "ledrin/direct_debits/ui/debtor_list_window.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>

#include "framework/exceptions.h"
#include "framework/globals.h"
#include "framework/ui/search_combo.h"
#include "framework/ui/extraction_window.h"
#include "framework/ui/guarded_handler.h"
#include "ledrin/direct_debits/debtors/debtor_prints.h"
#include "ledrin/direct_debits/debtors/mandate_history.h"

#include "ledrin/direct_debits/ui/debtor_prints_window.h"
#include "framework/main_data_module.h"
#include "framework/ui/main_form.h"
#include "framework/message_dialog.h"
#include "framework/session_context.h"
#include "framework/tools.h"
#include "ledrin/direct_debits/run/debit_run.h"
#include "ledrin/direct_debits/ui/debtor_window.h"

namespace qor::ledrin::direct_debits::ui {

namespace {
QString L(const char* s) { return QString::fromUtf8(s); }
constexpr int kHelp = 1081;
}  // namespace

TfrmVisuDebiteurs::TfrmVisuDebiteurs(QWidget* parent) : TfrmModeleVisu(parent) {
    setObjectName(QStringLiteral("frmVisuDebiteurs"));
    SetHelpContext(kHelp);
    dm_ = std::make_unique<debtors::TdmDebiteurs>(*dmMain(), CurrentSessionContext());
    qrListe.SetConnection(&dmMain()->MyConnection());
    // Amounts in the amount picture, as every list of the suite shows them.
    for (const QString& champ : {QStringLiteral("MONTANT_ECHEANCIER"), QStringLiteral("TOTAV")})
        qrListe.SetDisplayHandler(champ, [](const db::Field& f) { return f.IsNull() ? QString() : MontantToStr(f.AsCurrency()); });
    dsGrilleVisu->SetDataset(&qrListe);
    cbEtablissement = new QComboBox(pnSelection);
    cbEtablissement->setObjectName(QStringLiteral("cbEtablissement"));
    etablissements_ = debtors::LireEtablissements(*dmMain(), CurrentSessionContext());
    // The code is stored as item data, which is what etablissement() returns; the text is for
    // display only.
    for (const auto& e : etablissements_) cbEtablissement->addItem(e.code + QStringLiteral(" - ") + e.patronyme, e.code);
    // The establishment first, the template's rows under it.
    AjouterControle(QStringLiteral("Etablissement"), cbEtablissement);
    ControlesPropresEnTete(true);
    cbSelection->clear();
    // An entry's position is its meaning, since the index itself goes to ValeursSelection,
    // OuvrirListePaginee and the print. From index 5, "Un titulaire", the choice also needs a
    // value from cbSearch; a new entry put before it would shift the tests on 5 to 9 further down.
    cbSelection->addItems({QStringLiteral("Tout"), L("OK pour prélèvement"), L("Pas OK pour prélèvement"),
                           L("Prélèvements effectués"), QStringLiteral("Total avances positif"), QStringLiteral("Un titulaire"),
                           L("Un élève"), L("Un numéro de débiteur"), L("Une Référence Unique du Mandat"),
                           QStringLiteral("Un IBAN")});
    cbTri->clear();
    // The index is passed on as the sort order: 0 by name, 1 by number, 2 by total of advances.
    cbTri->addItems({QStringLiteral("par nom"), L("par numéro"), QStringLiteral("par Total des avances")});
    connect(cbEtablissement, &QComboBox::currentIndexChanged, this, guarded([this](int) { selectionChangee(); }));
    connect(cbSelection, &QComboBox::currentIndexChanged, this, guarded([this](int) { selectionChangee(); }));
    connect(cbSearch, &QComboBox::currentIndexChanged, this, guarded([this](int) {
                // selectionChangee empties and refills this combo, which can fire the signal
                // several times; the flag leaves just the one refresh made at its end.
                if (!chargement_) RefreshdataAndLocate(-1);
            }));
    connect(cbTri, &QComboBox::currentIndexChanged, this, guarded([this](int) {
                if (!chargement_) RefreshdataAndLocate(-1);
            }));
    DBGrid_VisuListe->setSelectionMode(QAbstractItemView::ExtendedSelection);
    const auto action = [this](const QString& titre) {
        auto* a = new QAction(titre, this);
        DBGrid_VisuListe->addAction(a);
        addAction(a);
        return a;
    };
    ActionVoirPrelevements = action(L("Voir Prélèvements..."));
    ActionVoirEncaissements = action(QStringLiteral("Voir Encaissements..."));
    ActionVoirRemboursements = action(QStringLiteral("Voir Remboursements..."));
    ActionVoirCreances = action(L("Voir Créances..."));
    ActionVoirHistorique = action(QStringLiteral("Voir Historique des Mandats..."));
    auto* separateur = new QAction(this);
    separateur->setSeparator(true);
    DBGrid_VisuListe->addAction(separateur);
    ActionEditerEcheancier = action(L("Editer Echéancier..."));
    ActionExtraire = action(QStringLiteral("Extraire Historique des Mandats..."));
    ActionExtraire->setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+E")));
    auto* outil = new QAction(QStringLiteral("Ex&traction"), this);
    // The tool entry has no handler of its own: it triggers ActionExtraire, so the menu, the
    // shortcut and the tool run the same code.
    connect(outil, &QAction::triggered, ActionExtraire, &QAction::trigger);
    AddUserToolAction(outil);
    if (QMenu* menu = MenuPropre(QStringLiteral("Suivi des débiteurs"))) {
        menu->addSeparator();
        menu->addActions({ActionVoirPrelevements, ActionVoirEncaissements, ActionVoirRemboursements, ActionVoirCreances,
                          ActionVoirHistorique, separateur, ActionEditerEcheancier, ActionExtraire});
    }
    // Captured by value at each turn, genre is 0 for Prélèvements, 1 for Encaissements, 2 for
    // Remboursements and 3 for Créances. The operations window receives that number, so the order
    // of the actions in the loop matters.
    int genre = 0;
    for (QAction* a : {ActionVoirPrelevements, ActionVoirEncaissements, ActionVoirRemboursements, ActionVoirCreances}) {
        connect(a, &QAction::triggered, this, guarded([this, genre] {
                    const std::int64_t id = GetIdCourant();
                    if (id > 0) TfrmOperationsDebiteur::ShowCreateModal(*dmMain(), *dm_, id, genre, operations);
                }));
        ++genre;
    }
    connect(ActionVoirHistorique, &QAction::triggered, this, guarded([this] {
                const std::int64_t id = GetIdCourant();
                // The third argument is true for every mode but fmReadWrite, hence for
                // fmModifyOnly as well.
                if (id > 0) TfrmMandatsDebiteur::ShowCreateModal(*dm_, id, FormMode() != fmReadWrite, historique);
            }));
    connect(ActionExtraire, &QAction::triggered, this, guarded([this] { ExtraireHistorique(); }));
    connect(ActionEditerEcheancier, &QAction::triggered, this, guarded([this] { EditerEcheancier(); }));
    connect(edAtteindre, &QLineEdit::textEdited, this, guarded([this](const QString& t) { Atteindre(t); }));
    cbSearch->setCompleter(nullptr);
    BrancherEffacementCombo(cbSearch);
    // textEdited comes from the user's typing and not from text set by code, so a selection made
    // by CompleterRecherche does not call it again.
    connect(cbSearch->lineEdit(), &QLineEdit::textEdited, this, guarded([this](const QString& t) { CompleterRecherche(t); }));
    // Column 2 is the name, the one marked -1 in appliquerColonnes.
    SetColumnToResize(2);
    // selectionChangee does nothing while the flag is set, so it has to be cleared before this
    // first load.
    chargement_ = false;
    selectionChangee();
}

TfrmVisuDebiteurs::~TfrmVisuDebiteurs() {
    // The grid's source lets go of the query before it is closed, so the view has no closing
    // dataset to read.
    dsGrilleVisu->SetDataset(nullptr);
    qrListe.Close();
}

TfrmVisuDebiteurs* TfrmVisuDebiteurs::ShowCreate(const QString& caption, TFormMode mode) {
    return TfrmModeleVisu::ShowCreate<TfrmVisuDebiteurs>(caption, mode, voSelectionner | voTrier | voAtteindre);
}

QString TfrmVisuDebiteurs::etablissement() const { return cbEtablissement->currentData().toString(); }

void TfrmVisuDebiteurs::selectionChangee() {
    if (chargement_) return;
    // Silences the signals of cbSearch while it is refilled. It must be cleared before the refresh
    // below, which would otherwise return without reading anything.
    chargement_ = true;
    const int s = cbSelection->currentIndex();
    cbSearch->clear();
    for (const auto& v : debtors::ValeursSelection(*dmMain(), s, etablissement())) cbSearch->addItem(v.texte, v.valeur);
    // Choices 0 to 4 need no value, so the combo is hidden and the list is opened with an empty
    // one.
    cbSearch->setVisible(s >= 5);
    if (cbSearch->count() > 0) cbSearch->setCurrentIndex(0);
    chargement_ = false;
    RefreshdataAndLocate(-1);
}

// Reopens the list with the current combos. A positive id is then made the current row; callers
// pass -1 when there is no debtor to return to.
void TfrmVisuDebiteurs::RefreshdataAndLocate(std::int64_t id) {
    if (chargement_) return;
    const QString e = etablissement();
    // The lapse writes: never for a user who may only read.
    if (FormMode() == fmReadWrite || FormMode() == fmModifyOnly) {
        // Done before the list is read, so that the rows reflect the mandates as just updated.
        run::TdmAssistPrelevement run(*dmMain(), CurrentSessionContext());
        try {
            run.ControleCaduciteMandat(e, DateTravail);
        } catch (const std::exception& ex) {
            LogWindowError(L("LEDRIN : Erreur lors de la mise à jour de la caducité des mandats : ") +
                               QString::fromUtf8(ex.what()),
                           QStringLiteral("TfrmVisuDebiteurs.RefreshdataAndLocate"));
            // Logged, then thrown on: the list is not reopened after a failed update, and the
            // error reaches the caller.
            throw;
        }
    }
    const int s = cbSelection->currentIndex();
    const QString valeur = s >= 5 ? cbSearch->currentData().toString() : QString();
    // A combo without a current entry has index -1, which max turns into the sort by name.
    RelireListe([&] { debtors::OuvrirListePaginee(qrListe, e, s, valeur, std::max(0, cbTri->currentIndex())); });
    appliquerColonnes();
    if (id > 0) Positionner(id);
}

int TfrmVisuDebiteurs::ouvrir(TfrmDetailDebiteur& f) { return executeur ? executeur(f) : f.exec(); }

void TfrmVisuDebiteurs::Add() {
    TfrmDetailDebiteur f(*dmMain(), *dm_, fmAjout, -1, etablissement(), this);
    // The id is asked of the window after it closes, since -1 was passed in and only the window
    // knows the debtor just created.
    if (ouvrir(f) == QDialog::Accepted) RefreshdataAndLocate(f.DebiteurId());
}

void TfrmVisuDebiteurs::Modify() {
    const std::int64_t id = GetIdCourant();
    if (id < 0) return;
    TfrmDetailDebiteur f(*dmMain(), *dm_, fmModification, id, QString(), this);
    // These callbacks let the window move through the list without knowing the grid: the first
    // gives the debtor after the one passed, the second reloads the list on the debtor passed.
    f.ActiverSuivant([this](std::int64_t d) { return IdApres(d); }, [this](std::int64_t d) { RefreshdataAndLocate(d); });
    ouvrir(f);
    // Reloads whatever the window returned. Its id is asked again because the user may have moved
    // on to another debtor than the one opened.
    RefreshdataAndLocate(f.DebiteurId());
}

void TfrmVisuDebiteurs::View() {
    const std::int64_t id = GetIdCourant();
    if (id < 0) return;
    TfrmDetailDebiteur f(*dmMain(), *dm_, fmVisualisation, id, QString(), this);
    ouvrir(f);
}

void TfrmVisuDebiteurs::Delete() {
    const std::int64_t id = GetIdCourant();
    if (id < 0) return;
    debtors::TMandatSEPA mandat;
    const auto debiteur = dm_->ChargerDetail(id, &mandat);
    if (!debiteur) return;
    // A mandate in state "A" stops the deletion before the user is asked to confirm anything.
    if (mandat.ETAT == QLatin1String("A")) {
        MessageDlgQOR(debtors::MessageMandatEnCours(), mtWarning, mbOKOnly, 0);
        return;
    }
    // Read from the query's current row, so it must come before any reload moves that row.
    const QString nom = qrListe.FieldByName(QStringLiteral("LENOM")).AsString().trimmed();
    if (MessageDlgQOR(L("Supprimer le débiteur ") + debiteur->NUMERO() + QStringLiteral(" - ") + nom + QStringLiteral(" ?"),
                      mtConfirmation, mbYesNo, 0) != mrYes)
        return;
    QString refus;
    // The module can put its own questions through the callback while it works, and true means the
    // user said yes. A refusal text and the result are handled separately: the text is shown if
    // there is one, and the list is reloaded only when the debtor is gone.
    const bool supprime = dm_->SuppDebiteur(
        id, [](const QString& t) { return MessageDlgQOR(t, mtConfirmation, mbYesNo, 0) == mrYes; }, refus);
    if (!refus.isEmpty()) MessageDlgQOR(refus, mtWarning, mbOKOnly, 0);
    // GetIdSuivant() is evaluated before the reload starts, while the grid still holds the old
    // rows, so the list can come back on a neighbour of the deleted debtor.
    if (supprime) RefreshdataAndLocate(GetIdSuivant());
}

void TfrmVisuDebiteurs::appliquerColonnes() {
    // The list's titles, alignments and widths; the columns after the sixth only serve the window.
    struct Colonne {
        const char* titre;
        Qt::Alignment alignement;
        int largeur;  // 0: hidden; -1: takes the free width
    };
    // Entries match the query's columns by position, so the two must keep the same order. Column 0
    // is hidden but needed: the selection, Atteindre and IdApres read the ids there, and Atteindre
    // compares names in column 2.
    static const Colonne colonnes[] = {
        {"debiteur_id", Qt::AlignLeft, 0},
        {"Numéro", Qt::AlignCenter, 80},
        {"Nom", Qt::AlignLeft | Qt::AlignVCenter, -1},
        {"Montant Echéancier", Qt::AlignRight | Qt::AlignVCenter, 125},
        {"Total Avances", Qt::AlignRight | Qt::AlignVCenter, 125},
        {"Prélèvement", Qt::AlignCenter, 75},
    };
    const int n = static_cast<int>(std::size(colonnes));
    for (int i = 0; i < dsGrilleVisu->columnCount(); ++i) {
        if (i >= n) {
            DBGrid_VisuListe->setColumnHidden(i, true);
            continue;
        }
        const Colonne& c = colonnes[i];
        dsGrilleVisu->SetColumnTitle(i, QString::fromUtf8(c.titre));
        dsGrilleVisu->SetColumnAlignment(i, c.alignement);
        // Only 0 hides a column. The -1 of the name keeps it visible and skips the width below,
        // which SetColumnToResize governs. For the others the title can win: one 130 pixels wide
        // over a 125 column gives 150.
        DBGrid_VisuListe->setColumnHidden(i, c.largeur == 0);
        // Never narrower than its title in this font.
        if (c.largeur > 0)
            DBGrid_VisuListe->setColumnWidth(
                i, std::max(c.largeur, DBGrid_VisuListe->horizontalHeader()->fontMetrics().horizontalAdvance(
                                           QString::fromUtf8(c.titre)) + 20));
    }
}

QString TfrmVisuDebiteurs::valeurRecherche() const {
    return cbSelection->currentIndex() >= 5 ? cbSearch->currentData().toString() : QString();
}

std::vector<std::int64_t> TfrmVisuDebiteurs::IdsSelectionnes() const {
    std::vector<std::int64_t> ids;
    if (!qrListe.Active()) return ids;
    // Column 0 is asked for, so each selected row yields one index and its id is added once.
    for (const QModelIndex& i : DBGrid_VisuListe->selectionModel()->selectedRows(0))
        ids.push_back(qrListe.CellValue(i.row(), 0).toLongLong());
    return ids;
}

void TfrmVisuDebiteurs::CompleterRecherche(const QString& texte) {
    // The search combo's own rule shows and selects; a new selection refreshes the list by itself.
    const int avant = cbSearch->currentIndex();
    AppliquerRechercheCombo(cbSearch, texte);
    // If the index did not move, currentIndexChanged did not fire and nobody refreshed the list.
    // If it moved, its handler has already done so, and a second call would read the list twice.
    if (cbSearch->currentIndex() == avant) RefreshdataAndLocate(-1);
}

void TfrmVisuDebiteurs::Atteindre(const QString& texte) {
    if (texte.isEmpty() || !qrListe.Active()) return;
    // The names held so far first; the rest of the list read only when none of them matches.
    for (bool tout = false;; tout = true) {
        // Takes the first match in the list's current order. When sorted by number, typing "du"
        // goes to the lowest listed number whose name starts that way, not to the first such name
        // in the alphabet.
        for (int r = 0; r < qrListe.RecordCount(); ++r)
            if (qrListe.CellText(r, 2).startsWith(texte, Qt::CaseInsensitive)) {
                Positionner(qrListe.CellValue(r, 0).toLongLong());
                return;
            }
        // At most two passes: one over the rows already held, then one over the whole list with
        // tout set. A name on a part not yet read is therefore found on the second pass.
        if (tout || !qrListe.CanFetchMore()) return;
        // The current debtor is kept and restored around the fetch, so a text that matches nothing
        // leaves the user on the same row.
        const std::int64_t courant = GetIdCourant();
        qrListe.FetchAll();
        Positionner(courant);
    }
}

void TfrmVisuDebiteurs::Print() {
    ListeAImprimer liste;
    liste.etablissement = etablissement();
    liste.selection = std::max(0, cbSelection->currentIndex());
    liste.tri = std::max(0, cbTri->currentIndex());
    if (liste.selection >= 5 && cbSearch->currentIndex() >= 0) {
        liste.valeur = valeurRecherche();
        liste.texte = cbSearch->currentText();
    }
    // selectionnes keeps the rows the user really selected, while debiteurs starts as the same ids
    // and may be widened below.
    liste.selectionnes = IdsSelectionnes();
    liste.debiteurs = liste.selectionnes;
    // A search that chose some debtors: with no row selected, the histories cover every row shown.
    const int s = liste.selection;
    // Choices 0 to 4 and 7 are left out: with no row selected, debiteurs stays empty for them. The
    // ids come from IdsListe rather than from the grid, which may not hold all its rows yet.
    if (liste.debiteurs.empty() && (s == 5 || s == 6 || s == 8 || s == 9))
        liste.debiteurs = debtors::IdsListe(*dmMain(), liste.etablissement, s, liste.valeur, liste.tri);
    // Taken before the print window opens, to put the user back on the same row once it closes.
    const std::int64_t id = GetIdCourant();
    TfrmImpDebiteurs::ShowCreateModal(*dmMain(), *dm_, std::move(liste), impression);
    Positionner(id);
}

void TfrmVisuDebiteurs::ExtraireHistorique() {
    debtors::TdmExtractDebiteurs extraction(*dmMain(), CurrentSessionContext());
    extraction.PreparerExtraction(etablissement(), std::max(0, cbSelection->currentIndex()), valeurRecherche(),
                                  std::max(0, cbTri->currentIndex()), IdsSelectionnes());
    if (extraction.Lignes().empty()) {
        MessageDlgQOR(L("Il n'y a pas d'historique de mandat à extraire."), mtInformation, mbOKOnly, 0);
        return;
    }
    QString fichier;
    int format = 0;
    if (choixFichier) {
        // False means the choice was given up, and the extraction ends without a message.
        if (!choixFichier(fichier, format)) return;
    } else {
        int information = 0;
        TfrmExtractions::ChoixExtraction(QStringLiteral("Extraction des historiques de mandat"), 10821, information, false, false,
                                         format, fichier);
    }
    // An empty name means no file was chosen; nothing is written or reported.
    if (fichier.isEmpty()) return;
    QString message;
    {
        // The cursor is restored by the destructor of retour at the end of this block, on an
        // exception too, and so before the message box below appears.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        struct Retour {
            ~Retour() { QApplication::restoreOverrideCursor(); }
        } retour;
        try {
            message = extraction.Extraire(fichier, format);
        } catch (const EQorError& e) {
            // An EQorError becomes the text shown to the user. Other exceptions go on to the
            // guarded handler that called this method.
            message = e.Message();
        }
    }
    // Success is recognised by this exact sentence, so it must stay identical to the one Extraire
    // returns; any other text is shown as a warning.
    const bool reussi = message == L("L'historique de mandat a été extrait avec succès.");
    MessageDlgQOR(message, reussi ? mtInformation : mtWarning, mbOKOnly, 0);
}

void TfrmVisuDebiteurs::EditerEcheancier() {
    const std::vector<std::int64_t> ids = IdsSelectionnes();
    if (ids.empty()) {
        MessageDlgQOR(L("Aucun débiteur n'est sélectionné."), mtWarning, mbOKOnly, 0);
        return;
    }
    const std::int64_t id = GetIdCourant();
    // The list comes back on its row whether the letters went out or not.
    struct Retour {
        TfrmVisuDebiteurs* w;
        std::int64_t id;
        ~Retour() {
            // The destructor may run while an exception from the letters is on its way out, and a
            // second one escaping from it would end the program; RunGuarded keeps the reload's
            // errors inside.
            RunGuarded([this] { w->RefreshdataAndLocate(id); });
        }
    } retour{this, id};
    EditerEcheanciersDebiteurs(*dmMain(), etablissement(), ids, apercuEcheanciers, this);
}

// Gives the id on the row after the one passed, or -1 when that row is the last, when the id is
// not in the list, or when the query is closed.
std::int64_t TfrmVisuDebiteurs::IdApres(std::int64_t id) {
    if (!qrListe.Active()) return -1;
    for (;;) {
        for (int r = 0; r < qrListe.RecordCount(); ++r)
            if (qrListe.CellValue(r, 0).toLongLong() == id) {
                if (r + 1 < qrListe.RecordCount()) return qrListe.CellValue(r + 1, 0).toLongLong();
                if (!qrListe.CanFetchMore()) return -1;
                // Leaves the row loop only: the debtor is on the last row held, so more rows are
                // fetched and the search starts again. With 50 rows held and the debtor on row 49,
                // the next turn finds its follower on row 50.
                break;
            }
        if (!qrListe.CanFetchMore()) return -1;
        const std::int64_t courant = GetIdCourant();
        qrListe.FetchMore();
        // Fetching must not move the user's row, so the current debtor is made current again.
        Positionner(courant);
    }
}

void TfrmVisuDebiteurs::dsGrilleVisuDataChange() {
    if (!ActionVoirPrelevements) return;
    // Everything that needs a debtor follows this one test: an open query with at least one row.
    const bool lignes = qrListe.Active() && !qrListe.IsEmpty();
    for (QAction* a : {ActionVoirPrelevements, ActionVoirEncaissements, ActionVoirRemboursements, ActionVoirCreances,
                       ActionVoirHistorique, ActionExtraire, ActionEditerEcheancier, ActionImprimer, ActionVisualiser})
        a->setEnabled(lignes);
    // Read-write: a debtor is added at any time, changed or deleted when the list shows one.
    if (FormMode() == fmReadWrite) {
        ActionAjouter->setEnabled(true);
        ActionModifier->setEnabled(lignes);
        ActionSupprimer->setEnabled(lignes);
    }
}

void RegisterDebtorWindows() {
    TMainForm::RegisterOpener(QStringLiteral("ActionPASuiviDebiteurs"), [](const ActionDef& action, TFormMode mode) {
        // Nothing opens without the main data module or when the user's mode is fmNone. Otherwise
        // the action's own caption is used, with the default title only when it is empty.
        if (!dmMain() || mode == fmNone) return;
        TfrmVisuDebiteurs::ShowCreate(action.windowCaption.isEmpty() ? L("Débiteurs du prélèvement automatique")
                                                                     : action.windowCaption,
                                      mode);
    });
}

}  // namespace qor::ledrin::direct_debits::ui
