/*
 * Turns the search controls into one TCriteresHisto value, from which the grid's query, the
 * printed report and the extraction are all made. Preparer sets the starting choices and ends in
 * changerRecherche, which shows the input that suits the search kind, refills the combo and then
 * reloads or empties the list. The vectors filled beside the combo hold the keys behind its
 * entries, and Criteres reads them by the combo's index. While chargement_ is true, the handlers
 * that test it ignore the changes the code itself makes to the controls. The grid model points at
 * the query owned by liste_, so it has to be moved off a query before that query is destroyed.
 */
#include "ledrin/payments/ui/payment_history_window.h"

#include <algorithm>

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>

#include "framework/establishments.h"
#include "framework/extraction_writer.h"
#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/main_queries.h"
#include "framework/message_dialog.h"
#include "framework/report_heading.h"
#include "framework/tools.h"
#include "framework/ui/combo_tools.h"
#include "framework/ui/extraction_window.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/main_form.h"
#include "framework/ui/numeric_edit.h"
#include "ledrin/payments/payment_history_report.h"
#include "platform/dbf/dbf_error.h"
#include "platform/report/ui/preview_dialog.h"

namespace qor::ledrin::payments {

namespace {

QString L(const char* s) { return QString::fromUtf8(s); }

// The hourglass for the time of a long step, back also when it fails.
struct Sablier {
    // Qt stacks override cursors, so this call needs exactly one restore, which the destructor
    // gives on a normal exit and on an exception alike.
    Sablier() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Sablier() { QApplication::restoreOverrideCursor(); }
    // A copy would restore twice for one set and take away a cursor that another step had put up.
    Sablier(const Sablier&) = delete;
    Sablier& operator=(const Sablier&) = delete;
};

// The working date when it is valid, else today, so that the period offered has a usable end.
QDate jourTravail() { return DateTravail.isValid() ? DateTravail : QDate::currentDate(); }

}  // namespace

// Builds the controls and their connections but loads no list; that is left to Preparer.
// chargement_ stays true to the last line, so filling the combos here cannot start a search.
TfrmVisuHistoPaiements::TfrmVisuHistoPaiements(QWidget* parent, QStringList etablissements) : TfrmModeleVisu(parent) {
    setObjectName(QStringLiteral("frmVisuHistoPaiements"));
    chargement_ = true;
    // With no establishments passed in, the accessible ones are taken. If that global is null as
    // well, the list stays empty.
    if (etablissements.isEmpty() && EtablissementsAccessibles)
        for (int i = 0; i < EtablissementsAccessibles->Count(); ++i)
            etablissements << EtablissementsAccessibles->Items(i).ETABLISSEMENT_ID;
    dm_ = std::make_unique<TDmHistoPaiements>(*dmMain(), etablissements);
    apercu = [this](report::Report& r) { report::ui::preview(r, this); };
    // The dialog answers through its two references; the extraction action takes a file name left
    // empty as no choice made and stops there.
    choixExtraction = [](QString& fichier, int& format) {
        int information = 0;
        TfrmExtractions::ChoixExtraction(L("Extraction de l'historique des paiements"), 573, information, false, false,
                                         format, fichier);
    };
    // Nothing is added, changed, deleted or viewed here.
    for (QAction* a : {ActionAjouter, ActionModifier, ActionSupprimer, ActionVisualiser}) a->setVisible(false);
    // The entries must stand in the order of the rh constants, because the index of this combo is
    // used directly as the search kind. An entry put in the middle would shift the kinds after it.
    cbSelection->clear();
    cbSelection->addItems({L("Un établissement"), L("Un bénéficiaire"), QStringLiteral("Un destinataire"),
                           QStringLiteral("Un montant"), L("Un mot pour un bénéficiaire"),
                           QStringLiteral("Un mot pour un destinataire"), L("Un mot pour un n° facture"),
                           L("Un n° de compte")});
    cbSearch->setEditable(true);
    // Typed text must not become an entry: it would have no counterpart in the vector behind the
    // combo, and indexes would no longer match.
    cbSearch->setInsertPolicy(QComboBox::NoInsert);
    cbSearch->setMinimumWidth(286);
    edTexte = new QLineEdit(pnSelection);
    edTexte->setObjectName(QStringLiteral("edTexte"));
    // The text field and the amount field lie over the combo's place; changerRecherche shows one
    // of the three at a time.
    edTexte->setGeometry(cbSearch->geometry());
    edTexte->hide();
    edMontant = new TNombreCurrency(pnSelection);
    edMontant->setObjectName(QStringLiteral("edMontant"));
    edMontant->setGeometry(cbSearch->x(), cbSearch->y(), 145, cbSearch->height());
    edMontant->hide();
    auto* lbDu = new QLabel(QStringLiteral("Du"), pnSelection);
    dtDebut = new QDateEdit(pnSelection);
    auto* lbAu = new QLabel(QStringLiteral("au"), pnSelection);
    dtFin = new QDateEdit(pnSelection);
    const int x = cbSearch->x() + 300;
    lbDu->setGeometry(x, 45, 20, 16);
    dtDebut->setGeometry(x + 22, 42, 95, 21);
    lbAu->setGeometry(x + 122, 45, 20, 16);
    dtFin->setGeometry(x + 144, 42, 95, 21);
    for (QDateEdit* d : {dtDebut, dtFin}) d->setCalendarPopup(true);
    FormaterDateTimePickers(this);
    cbTri->clear();
    cbTri->addItems({QStringLiteral("Ordre chronologique"), QStringLiteral("Montant")});
    lbAtteindre->hide();
    edAtteindre->hide();
    lbTotal->setText(QStringLiteral("Total "));
    AfficherTotal(true);

    ActionActualiser->setText(QStringLiteral("A&ctualiser"));
    ActionImprimer->setText(QStringLiteral("Im&primer..."));
    ActionExtraire = new QAction(QStringLiteral("&Extraire"), this);
    ActionExtraire->setObjectName(QStringLiteral("ActionExtraire"));
    ActionExtraire->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+E")));
    ActionExtraire->setToolTip(QStringLiteral("Extraire"));
    // Stays disabled until dsGrilleVisuDataChange finds rows in the list.
    ActionExtraire->setEnabled(false);
    connect(ActionExtraire, &QAction::triggered, this, guarded([this] {
                QString fichier;
                int format = kFormatDbf;
                choixExtraction(fichier, format);
                if (fichier.isEmpty()) return;
                Extraire(fichier, format);
                // The list goes back to its first row.
                if (liste_ && liste_->Active()) {
                    liste_->First();
                    syncGridToDataset();
                }
            }));
    DBGrid_VisuListe->addAction(ActionExtraire);
    AddUserToolAction(ActionExtraire);
    if (QMenu* m = MenuPropre(QStringLiteral("&Historique"))) m->addAction(ActionExtraire);

    connect(cbSelection, &QComboBox::currentIndexChanged, this, guarded([this](int i) {
                if (!chargement_) changerRecherche(i);
            }));
    connect(cbSearch, &QComboBox::currentIndexChanged, this, guarded([this](int) {
                if (!chargement_) RafraichirListe();
            }));
    // Typing in the search combo goes to the first entry starting with the text.
    connect(cbSearch, &QComboBox::editTextChanged, this, guarded([this](const QString& texte) {
                if (chargement_) return;
                const int i = ChercherDansCombo(cbSearch, texte);
                // Selecting an entry reloads the list through the handler above. It also rewrites
                // the edit text and so comes back here, where the comparison with the current
                // index stops the chain once the search gives that same entry.
                if (i >= 0 && i != cbSearch->currentIndex()) cbSearch->setCurrentIndex(i);
            }));
    connect(edTexte, &QLineEdit::textChanged, this, guarded([this](const QString&) {
                if (!chargement_) RafraichirListe();
            }));
    // An amount is searched on Enter, not at each key as a word is, so a half-typed number starts
    // no query. The text is first rewritten in the form MontantToStr gives.
    connect(edMontant, &QLineEdit::returnPressed, this, guarded([this] {
                edMontant->setText(MontantToStr(edMontant->GetValue()));
                RafraichirListe();
            }));
    // editingFinished waits for Enter or the loss of focus, which spares a reload for each digit
    // of a date being typed.
    for (QDateEdit* d : {dtDebut, dtFin})
        connect(d, &QDateEdit::editingFinished, this, guarded([this] {
                    if (!chargement_) RafraichirListe();
                }));
    connect(cbTri, &QComboBox::currentIndexChanged, this, guarded([this](int) {
                if (!chargement_) RafraichirListe();
            }));
    chargement_ = false;
}

// liste_ is destroyed after this body, while the grid model belongs to the base class and lives
// longer. Without this line the model would still point at the destroyed query.
TfrmVisuHistoPaiements::~TfrmVisuHistoPaiements() { dsGrilleVisu->SetDataset(nullptr); }

// Puts the choices at their starting values without a reload for each, then loads once through
// changerRecherche. That call is made directly because the handler of cbSelection is muted here,
// and the signal would not come at all if the index were already the right one.
void TfrmVisuHistoPaiements::Preparer() {
    prepare_ = true;
    chargement_ = true;
    cbSelection->setCurrentIndex(rhEtablissement);
    dtDebut->setDate(dm_->RechercherDateDebut(jourTravail()));
    dtFin->setDate(jourTravail());
    cbTri->setCurrentIndex(0);
    chargement_ = false;
    changerRecherche(rhEtablissement);
}

// Runs with chargement_ raised, since clearing and filling the combo emits index and text changes
// while combo and vector do not yet match. Once both are complete, the kinds with a combo load at
// once, whereas the amount and word kinds start from an empty list and wait for input.
void TfrmVisuHistoPaiements::changerRecherche(int kind) {
    chargement_ = true;
    cbSearch->clear();
    etabs_.clear();
    personnes_.clear();
    comptes_.clear();
    cbSearch->setVisible(true);
    edMontant->clear();
    edMontant->setVisible(false);
    edTexte->setVisible(false);
    cbTri->setVisible(kind == rhEtablissement);
    lbTri->setVisible(kind == rhEtablissement);
    switch (kind) {
        case rhEtablissement:
            etabs_ = dm_->RemplirComboEtabsYCExtrait();
            for (const auto& e : etabs_) cbSearch->addItem(e.texte);
            break;
        case rhBeneficiaire:
        case rhDestinataire:
            personnes_ = dm_->RemplirCombo(kind == rhDestinataire);
            for (const auto& p : personnes_) cbSearch->addItem(p.texte);
            break;
        case rhMontant:
            cbSearch->setVisible(false);
            edMontant->setVisible(true);
            edMontant->setFocus();
            break;
        case rhCompte:
            // The blank entry added next shifts the combo by one against comptes_; Criteres takes
            // that shift off again.
            comptes_ = dm_->RemplirComboComptes(CodeMetropole);
            cbSearch->addItem(QString());  // every number
            for (const auto& c : comptes_) cbSearch->addItem(c.texte);
            break;
        default:
            cbSearch->setVisible(false);
            edTexte->clear();
            edTexte->setVisible(true);
            edTexte->setFocus();
            break;
    }
    // The account search starts on its first real account rather than on the blank entry. With
    // three accounts the combo counts four entries and index 1 is chosen; with none it counts one
    // and index 0 is chosen. The other kinds start on entry 0.
    if (cbSearch->count() > 0) cbSearch->setCurrentIndex(kind == rhCompte && cbSearch->count() > 1 ? 1 : 0);
    chargement_ = false;
    if (kind == rhEtablissement || kind == rhBeneficiaire || kind == rhDestinataire || kind == rhCompte)
        RafraichirListe();
    else
        vider();
}

// Reads the controls afresh at each call. An index outside its vector, such as -1 on an empty
// combo, leaves the matching field at its default instead of reading past the end.
TCriteresHisto TfrmVisuHistoPaiements::Criteres() const {
    TCriteresHisto c;
    c.recherche = std::max(0, cbSelection->currentIndex());
    c.debut = dtDebut->date();
    c.fin = dtFin->date();
    c.tri = std::max(0, cbTri->currentIndex());
    const int i = cbSearch->currentIndex();
    switch (c.recherche) {
        case rhEtablissement:
            if (i >= 0 && i < static_cast<int>(etabs_.size())) c.etablissement = etabs_[static_cast<size_t>(i)].etablissement;
            break;
        case rhBeneficiaire:
        case rhDestinataire:
            if (i >= 0 && i < static_cast<int>(personnes_.size())) c.choix = personnes_[static_cast<size_t>(i)];
            break;
        case rhMontant: c.montant = edMontant->GetValue(); break;
        case rhCompte:
            // Entry 0 is the blank one, so entry i stands for comptes_[i - 1]: entry 3 is the
            // account at index 2. On entry 0 the number stays empty, which asks for every account.
            if (i >= 1 && i <= static_cast<int>(comptes_.size())) c.texte = comptes_[static_cast<size_t>(i - 1)].numero;
            break;
        default: c.texte = edTexte->text(); break;
    }
    // An empty word searches every beneficiary (a word of a beneficiary) or every payee.
    if (c.recherche >= rhMotBeneficiaire && c.recherche <= rhMotFacture && c.texte.isEmpty()) {
        // An empty invoice word falls back to the payees, like an empty payee word. The kind
        // returned can therefore differ from the index of cbSelection.
        c.recherche = c.recherche == rhMotBeneficiaire ? rhBeneficiaire : rhDestinataire;
        c.choix = TObjComboHisto{0, QStringLiteral("Tous"), QStringLiteral("Tous"), QLatin1Char('T')};
    }
    return c;
}

// Takes the model off the query before destroying it, then brings the total and the actions in
// line with an empty list.
void TfrmVisuHistoPaiements::vider() {
    dsGrilleVisu->SetDataset(nullptr);
    liste_.reset();
    dsGrilleVisu->Reset();
    nbcTotal->SetValue(Currency());
    dsGrilleVisuDataChange();
}

// Reloads the grid from the controls, then sets up its titles, widths, total and actions again. An
// end date before the start date gives a message and puts back the period Preparer starts with,
// and the reading goes on with those dates.
void TfrmVisuHistoPaiements::RafraichirListe() {
    if (dtFin->date() < dtDebut->date()) {
        dmMain()->GetMessage(210);
        chargement_ = true;
        dtDebut->setDate(dm_->RechercherDateDebut(jourTravail()));
        dtFin->setDate(jourTravail());
        chargement_ = false;
    }
    const TCriteresHisto c = Criteres();
    // Taken from the combo and not from c.recherche. For an empty word Criteres answers with a
    // person kind while cbSearch has no entry, so the test below would wrongly empty the list
    // instead of searching everyone.
    const int kind = std::max(0, cbSelection->currentIndex());
    // These choices give nothing to search: a combo without a current entry, an establishment
    // without an identifier, a blank amount. A typed 0 is not blank and is searched, and the blank
    // account entry is left out of the test because it means every account.
    const bool rien = ((kind == rhEtablissement || kind == rhBeneficiaire || kind == rhDestinataire) &&
                       cbSearch->currentIndex() < 0) ||
                      (kind == rhEtablissement && c.etablissement.isEmpty()) ||
                      (kind == rhMontant && edMontant->text().remove(QChar(0x00A0)).trimmed().isEmpty());
    if (rien) {
        vider();
        return;
    }
    RelireListe([&] {
        auto q = dm_->DefinirRequeteGrilleVisuPaiements(c);
        q->SetDisplayHandler(QStringLiteral("MONTANT"), [](const db::Field& f) { return MainQueries::ChampMontantGetText(f); });
        q->SetDisplayHandler(QStringLiteral("DATE_VALIDATION"),
                             [](const db::Field& f) { return MainQueries::ChampDateGetText(f); });
        // The model moves to the new query before the assignment below destroys the old one.
        // Moving the pointer does not move the query itself, so the address given here stays good.
        dsGrilleVisu->SetDataset(q.get());
        liste_ = std::move(q);
    });
    dsGrilleVisu->Reset();
    // The titles follow the column order of the query, which the ch constants index too; a column
    // added to the query has to be added here at the same place.
    static const char* const titres[] = {"Paiement_Id", "Etablissement", "Validation", "Montant", "Référence paiement",
                                         "Bénéficiaire", "Destinataire", "Patronyme", "Compte paiement",
                                         "Compte liaison", "Référence", "Ordre", "Bordereau", "N° Facture"};
    for (int col = 0; col < 14 && col < dsGrilleVisu->columnCount(); ++col)
        dsGrilleVisu->SetColumnTitle(col, L(titres[col]));
    QHeaderView* h = DBGrid_VisuListe->horizontalHeader();
    h->setDefaultAlignment(Qt::AlignCenter);
    // Hides the identifier, the run from the family name to the slip number, and whatever follows
    // the invoice number. These columns stay in the dataset.
    for (int col = 0; col < dsGrilleVisu->columnCount(); ++col)
        h->setSectionHidden(col, col == chPaiement || (col >= chPatronyme && col <= chBordereau) || col > chFacture);
    // A validation date and the names read whole; the invoice number needs less than the names.
    const QFontMetrics fm(DBGrid_VisuListe->font());
    const int marge = 2 * fm.horizontalAdvance(QLatin1Char('0'));
    // The wider of a sample date in the cells' font and the title in the header's font, plus two
    // digits' width as margin, so neither is cut.
    h->resizeSection(chValidation, std::max(fm.horizontalAdvance(QStringLiteral("00/00/0000")),
                                            QFontMetrics(h->font()).horizontalAdvance(L(titres[chValidation]))) + marge);
    h->resizeSection(chMontant, 127);
    h->resizeSection(chBeneficiaire, 180);
    h->resizeSection(chDestinataire, 180);
    h->resizeSection(chFacture, 200);
    SetColumnToResize(chReference);
    nbcTotal->SetValue(liste_ && liste_->Active() ? TotalColonne(chMontant) : Currency());
    syncGridToDataset();
    RedimensionnerColonne();
    dsGrilleVisuDataChange();
}

QList<QAction*> TfrmVisuHistoPaiements::ToolBarActions() const {
    QList<QAction*> l = TfrmModeleVisu::ToolBarActions();
    for (QAction* a : {ActionAjouter, ActionModifier, ActionSupprimer, ActionVisualiser}) l.removeAll(a);
    return l;
}

// Printing and extracting need at least one row. Both vider and RafraichirListe end here, so the
// two actions follow the list after each change.
void TfrmVisuHistoPaiements::dsGrilleVisuDataChange() {
    const bool lignes = liste_ && liste_->Active() && !liste_->IsEmpty();
    ActionImprimer->setEnabled(lignes);
    ActionExtraire->setEnabled(lignes);
}

// For one chosen person the name comes from the first row read, and stays blank without rows. For
// the entry that covers everyone, marked T, the combo's text is used. An establishment search
// falls to the default and gives no selection line.
QString TfrmVisuHistoPaiements::ligneSelection(const std::vector<TLigneHistoPaiement>& lignes) const {
    const TCriteresHisto c = Criteres();
    const QString premier = lignes.empty() ? QString() : lignes.front().beneficiaire;
    const bool tous = c.choix.genre == QLatin1Char('T');
    switch (c.recherche) {
        case rhBeneficiaire: return L("Bénéficiaire : ") + (tous ? cbSearch->currentText() : premier);
        case rhDestinataire:
            return QStringLiteral("Destinataire : ") +
                   (tous ? cbSearch->currentText() : lignes.empty() ? QString() : lignes.front().destinataire);
        case rhMontant: return QStringLiteral("Montant : ") + MontantToStr(c.montant);
        case rhMotBeneficiaire: return L("Mot Bénéficiaire : ") + c.texte;
        case rhMotDestinataire: return QStringLiteral("Mot Destinataire : ") + c.texte;
        case rhMotFacture: return L("Mot N° facture : ") + c.texte;
        case rhCompte: return L("N° de compte : ") + cbSearch->currentText();
        default: return QString();
    }
}

// Asks the data module for the rows again instead of walking the paged grid. The disabled action
// is tested here too, so a call from elsewhere prints nothing when the list is empty.
void TfrmVisuHistoPaiements::Print() {
    if (!ActionImprimer->isEnabled()) return;
    const TCriteresHisto c = Criteres();
    const auto lignes = dm_->LignesHistorique(c);
    auto r = CreerHistoriquePaiements(lignes, TEntetePage::Courant(), ligneSelection(lignes), c.debut, c.fin);
    if (r) apercu(*r);
}

// An empty name returns false without a message. Any format other than XML is written as dBase.
bool TfrmVisuHistoPaiements::Extraire(const QString& fichier, int format) {
    if (fichier.isEmpty()) return false;
    const QString operation = format == kFormatXml ? QStringLiteral("TDmHistoPaiements.ExtractionExecute")
                                                   : QStringLiteral("TDmHistoPaiements.ExtractionDbfExecute");
    try {
        // Destroyed on leaving the try block, before the catch body runs, so both outcome messages
        // appear under the normal cursor.
        Sablier sablier;
        const auto lignes = dm_->LignesHistorique(Criteres());
        if (format == kFormatXml)
            TDmHistoPaiements::ExtractionExecute(fichier, lignes, AnneeExercice);
        else
            TDmHistoPaiements::ExtractionDbfExecute(fichier, lignes, AnneeExercice);
    } catch (const std::exception& e) {
        const QString texte = QString::fromUtf8(e.what()).trimmed();
        // These two texts are taken as a full disk. They are compared whole, so they must stay the
        // same as the texts the writers throw; another wording would be logged and shown as the
        // general failure.
        const bool plein = texte == L("Erreur d'écriture dans le flux") || texte == L("Fichier DBF invalide.");
        if (!plein) dmMain()->Log('W', QStringLiteral("LEDRIN : ") + texte, operation);
        MessageDlgQOR(plein ? QStringLiteral("Espace disque insuffisant")
                            : L("Création du fichier impossible. Extraction non effectuée."),
                      mtWarning, mbOKOnly, 0);
        return false;
    }
    MessageDlgQOR(L("Les paiements ont été extraits avec succès."), mtInformation, mbOKOnly, 0);
    return true;
}

TfrmVisuHistoPaiements* TfrmVisuHistoPaiements::ShowCreate(const QString& caption, TFormMode mode,
                                                           TVisuOptions options) {
    try {
        auto* w = TfrmModeleVisu::ShowCreate<TfrmVisuHistoPaiements>(caption, mode, options);
        // A window already open is only brought forward.
        if (w && !w->prepare_) w->Preparer();
        return w;
    } catch (const std::exception&) {
        // Logged here and then thrown on, so the caller still learns that the window did not open.
        dmMain()->Log('E', L("LEDRIN : Impossible d'ouvrir la fenêtre de visualisation"),
                      QStringLiteral("TfrmVisuHistoPaiements.ShowCreate"));
        throw;
    }
}

// Ties the menu action to the window. The caption comes from the action's definition and the mode
// from the main form.
void RegisterPaymentHistoryWindow() {
    TMainForm::RegisterOpener(QStringLiteral("ActionHistoriquePaiements"), [](const ActionDef& action, TFormMode mode) {
        TfrmVisuHistoPaiements::ShowCreate(action.windowCaption, mode, voSelectionner | voTrier);
    });
}

}  // namespace qor::ledrin::payments
