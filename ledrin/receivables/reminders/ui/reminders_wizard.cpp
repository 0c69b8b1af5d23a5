/*
 * Leads the user through eight pages to choose receivables and print reminder letters, notices,
 * authorisations or bailiff documents for them. The document chosen on the second page gives
 * Genre(), which decides whether the template page shows and which rows may go on. ControlePage
 * runs the search that fills lignes_, and the table mirrors that vector row for row;
 * ChangementPage prepares each page on entry. Executer then reads the chosen receivables again and
 * hands the printing to the data module as a callback. A small dialog records, receivable by
 * receivable, the date of a notice sent outside the program.
 */
#include "ledrin/receivables/reminders/ui/reminders_wizard.h"

#include <algorithm>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>

#include "framework/establishments.h"
#include "framework/globals.h"
#include "framework/message_dialog.h"
#include "framework/tools.h"
#include "framework/ui/child_window_host.h"
#include "framework/ui/detail_window.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/standard_buttons.h"
#include "framework/ui/main_form.h"
#include "framework/ui/session.h"
#include "ledrin/receivables/receivables/receivables.h"
#include "ledrin/receivables/receivables/ui/receivable_detail_window.h"
#include "ledrin/receivables/reminders/reminder_prints.h"
#include "platform/report/report.h"
#include "platform/report/ui/preview_dialog.h"

namespace qor::ledrin::reminders {

namespace {

QString L(const char* s) { return QString::fromUtf8(s); }

QLineEdit* lecture(QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setReadOnly(true);
    return e;
}

// layout is an out parameter: each call points the caller's variable at the new page's layout, so
// what is added next lands on that page.
QWidget* nouvellePage(QTabWidget* pages, QVBoxLayout*& layout) {
    auto* page = new QWidget(pages);
    layout = new QVBoxLayout(page);
    pages->addTab(page, QString());
    return page;
}

// A receivable without a notice date gives an empty string, hence a blank cell.
QString dateCourte(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString(); }

}  // namespace

// ---- the date of sending ----

TfrmDetailEnvoiAvis::TfrmDetailEnvoiAvis(TdmAssistEditRelancesContentieux& dm, const LigneRelance& ligne,
                                         const QString& etablissement, QWidget* parent)
    : QDialog(parent), dm_(dm), creanceId_(ligne.creanceId) {
    setObjectName(QStringLiteral("frmDetailEnvoiAvis"));
    // A date already recorded makes this a change, otherwise a first entry; the title and the
    // starting date both follow from it.
    const bool modification = ligne.dateEnvoiAvis.isValid();
    setWindowTitle(TfrmCModeleDetail::CaptionOf(modification ? fmModification : fmAjout) +
                   QStringLiteral("envoi de l'avis avant poursuite hors QOR"));
    auto* l = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    edEtablissement = lecture(this);
    edReference = lecture(this);
    edEcheance = lecture(this);
    edMontant = lecture(this);
    edEtablissement->setText(etablissement);
    // The establishment's code and name read whole at the dialog's opening size.
    edEtablissement->setMinimumWidth(edEtablissement->fontMetrics().horizontalAdvance(etablissement) + 16);
    edReference->setText(ligne.impression.reference);
    edEcheance->setText(dateCourte(ligne.dateEcheance));
    edMontant->setText(MontantToStr(ligne.impression.reste));
    const QDate travail = dm_.Contexte().dateTravail;
    deEnvoi = new QDateEdit(this);
    deEnvoi->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    deEnvoi->setCalendarPopup(true);
    // The maximum is set before the date, and QDateEdit holds its value within its range: with a
    // working date of 10/03, a recorded date of 12/03 would open as 10/03.
    deEnvoi->setMaximumDate(travail);
    deEnvoi->setDate(modification ? ligne.dateEnvoiAvis : travail);
    f->addRow(QStringLiteral("Etablissement"), edEtablissement);
    f->addRow(L("Référence"), edReference);
    f->addRow(QStringLiteral("Date"), edEcheance);
    f->addRow(QStringLiteral("Montant"), edMontant);
    f->addRow(L("Date d'envoi de l'avis avant poursuite hors QOR."), deEnvoi);
    l->addLayout(f);
    btOK = new QPushButton(QStringLiteral("OK"), this);
    btAnnuler = new QPushButton(QStringLiteral("Annuler"), this);
    auto* aide = BoutonGere<TBoutonAide>(this);
    auto* b = new QHBoxLayout;
    b->addStretch();
    b->addWidget(btOK);
    b->addWidget(btAnnuler);
    b->addWidget(aide);
    l->addLayout(b);
    connect(aide, &QPushButton::clicked, this, guarded([] { ShowHelpContext(10371); }));
    connect(btOK, &QPushButton::clicked, this, guarded([this] {
                if (btOkClick()) accept();
            }));
    connect(btAnnuler, &QPushButton::clicked, this, &QDialog::reject);
}

// Tests the date against the working date again, although the field already limits it, then writes
// it. False keeps the dialog open.
bool TfrmDetailEnvoiAvis::btOkClick() {
    const QDate d = deEnvoi->date();
    if (d > dm_.Contexte().dateTravail) {
        deEnvoi->setFocus();
        MessageDlgQOR(dm_.Main().GetMessageTexte(351), mtWarning, mbOKOnly, 0);
        return false;
    }
    try {
        dm_.MajDateEnvoiAvis(creanceId_, d);  // one transaction, rolled back on failure
    } catch (const std::exception& e) {
        dm_.Main().Log('W', dm_.Main().GetMessageTexte(415) + QLatin1Char(' ') + QString::fromUtf8(e.what()),
                       QStringLiteral("frmDetailEnvoiAvis.btOkClick"));
        MessageDlgQOR(dm_.Main().GetMessageTexte(415), mtWarning, mbOKOnly, 0);
        return false;
    }
    // Set only once the write has gone through, so a failed attempt leaves no entered date behind.
    saisie_ = d;
    return true;
}

// ---- the wizard ----

TfrmAssistEditRelancesContentieux::TfrmAssistEditRelancesContentieux(TdmMain& dm, const SessionContext& ctx,
                                                                     QStringList etablissements, QWidget* owner)
    : TfrmModeleAssistant(owner), main_(dm), ctx_(ctx), dm_(dm, ctx, std::move(etablissements)) {
    // The pages are created in index order, and ChangementPage picks the help context by that
    // index. A page added or moved here needs the same change in its table.
    setObjectName(QStringLiteral("frmAssistEditRelancesContentieux"));
    setWindowTitle(QStringLiteral("Editer les documents de relances et du contentieux"));
    QVBoxLayout* l = nullptr;
    // Adds an empty bold label and keeps it in titres; ChangementPage writes the name of the
    // chosen document into all of them.
    const auto titre = [this](QWidget* p, QVBoxLayout* lay) {
        auto* t = new QLabel(p);
        QFont f = t->font();
        f.setBold(true);
        t->setFont(f);
        lay->addWidget(t);
        titres.push_back(t);
    };
    QWidget* p0 = nouvellePage(pcReception, l);
    l->addWidget(new QLabel(L("Cet assistant va vous guider pour éditer les documents de relances amiables et du "
                              "contentieux"),
                            p0));
    l->addStretch();

    QWidget* p1 = nouvellePage(pcReception, l);
    l->addWidget(new QLabel(L("Choisissez le document à éditer."), p1));
    rbRelance = new QRadioButton(QStringLiteral("Relance amiable"), p1);
    rbAvis = new QRadioButton(QStringLiteral("Avis avant poursuite"), p1);
    rbAutorisation = new QRadioButton(QStringLiteral("Autorisation de poursuite"), p1);
    rbPoursuite = new QRadioButton(QStringLiteral("Poursuite"), p1);
    for (QRadioButton* r : {rbRelance, rbAvis, rbAutorisation, rbPoursuite}) l->addWidget(r);
    // One document is chosen from the start. Radio buttons with the same parent exclude one
    // another, so Genre() finds a single choice.
    rbRelance->setChecked(true);
    l->addStretch();

    QWidget* p2 = nouvellePage(pcReception, l);
    l->addWidget(new QLabel(L("Sélectionner un modèle de relance amiable."), p2));
    // The templates' label column is titled, centred over the whole list.
    auto* titreModeles = new QLabel(L("Modèles"), p2);
    titreModeles->setObjectName(QStringLiteral("lbTitreModeles"));
    titreModeles->setAlignment(Qt::AlignCenter);
    titreModeles->setFrameShape(QFrame::StyledPanel);
    l->addWidget(titreModeles);
    // Without spacing the framed title sits directly on the list, like a column header.
    l->setSpacing(0);
    lbModeles = new QListWidget(p2);
    l->addWidget(lbModeles);

    QWidget* p3 = nouvellePage(pcReception, l);
    titre(p3, l);
    l->addWidget(new QLabel(L("Indiquez votre choix pour l'édition"), p3));
    lbAvertissement = new QLabel(p3);
    lbAvertissement->setWordWrap(true);
    lbAvertissement->setFixedWidth(300);
    l->addWidget(lbAvertissement);
    rbEnAttente = new QRadioButton(QStringLiteral("En attente"), p3);
    rbEdite = new QRadioButton(L("Edité"), p3);
    // These two buttons are children of p3 and so form their own group: choosing one leaves the
    // document choice on p1 alone.
    rbEnAttente->setChecked(true);
    l->addWidget(rbEnAttente);
    l->addWidget(rbEdite);
    l->addStretch();

    QWidget* p4 = nouvellePage(pcReception, l);
    titre(p4, l);
    l->addWidget(new QLabel(L("Indiquez les critères de sélection des créances"), p4));
    auto* f = new QFormLayout;
    cbEtablissement = new QComboBox(p4);
    cbOrigine = new QComboBox(p4);
    cbCompte = new QComboBox(p4);
    // Stays disabled until an establishment is chosen; remplirComptes then fills and enables it.
    cbCompte->setEnabled(false);
    deDebut = new QDateEdit(ctx_.dateTravail, p4);
    deFin = new QDateEdit(ctx_.dateTravail, p4);
    for (QDateEdit* d : {deDebut, deFin}) {
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->setCalendarPopup(true);
    }
    f->addRow(QStringLiteral("Etablissement"), cbEtablissement);
    f->addRow(QStringLiteral("Origine"), cbOrigine);
    f->addRow(QStringLiteral("Compte de liaison"), cbCompte);
    f->addRow(L("Date début sélection"), deDebut);
    f->addRow(L("Date fin sélection"), deFin);
    l->addLayout(f);
    l->addStretch();

    QWidget* p5 = nouvellePage(pcReception, l);
    titre(p5, l);
    auto* aide5 = new QLabel(L("Cette visualisation vous permet d'effectuer une sélection des créances , et de "
                               "renseigner, éventuellement, créance par créance, la date d'envoi d'un avis  avant "
                               "poursuite hors QOR."),
                             p5);
    aide5->setWordWrap(true);
    l->addWidget(aide5);
    lvCreances = new QTableWidget(p5);
    lvCreances->setColumnCount(5);
    lvCreances->setHorizontalHeaderLabels(
        {L("Références"), QStringLiteral("Date"), QStringLiteral("Montant"), QStringLiteral("Envois Avis"), QStringLiteral("Etape")});
    lvCreances->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvCreances->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Cells are not edited in place: a double click goes to Modifier, which opens the date dialog.
    lvCreances->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvCreances->verticalHeader()->hide();
    // Each column holds its title, and the two dates' columns a whole date with its year.
    const int date = lvCreances->fontMetrics().horizontalAdvance(QStringLiteral("00/00/0000")) + 12;
    for (const auto& [colonne, largeur] : {std::pair{0, 128}, std::pair{1, 70}, std::pair{2, 78}, std::pair{3, 70}, std::pair{4, 40}}) {
        const int entete = lvCreances->horizontalHeader()->fontMetrics().horizontalAdvance(
                              lvCreances->horizontalHeaderItem(colonne)->text()) + 16;
        // Takes the largest of the default width, the title plus its margin and, for columns 1 and
        // 3, a whole date. If column 1's title needs 50 pixels and the date 84, the column gets 84
        // and not 70.
        lvCreances->setColumnWidth(colonne, std::max({largeur, entete, colonne == 1 || colonne == 3 ? date : 0}));
    }
    l->addWidget(lvCreances);
    pmCreances = new QMenu(lvCreances);
    acModifier = pmCreances->addAction(QStringLiteral("Modifier"));
    acVisualiser = pmCreances->addAction(QStringLiteral("Visualiser"));
    acSelectionnerTout = pmCreances->addAction(L("Sélectionner tout"));
    // With this policy a right click emits customContextMenuRequested, which lets menuCreances set
    // the selection and the actions before the menu shows.
    lvCreances->setContextMenuPolicy(Qt::CustomContextMenu);

    QWidget* p6 = nouvellePage(pcReception, l);
    titre(p6, l);
    l->addWidget(new QLabel(L("Cliquez sur 'Terminer' pour obtenir l'édition du document sélectionné"), p6));
    l->addStretch();

    QWidget* p7 = nouvellePage(pcReception, l);
    titre(p7, l);
    lbResultat = new QLabel(p7);
    l->addWidget(lbResultat);
    l->addStretch();

    // The start date moves the end date's lower bound to the day before it; never before the working date.
    deFin->setMinimumDate(ctx_.dateTravail);
    connect(deDebut, &QDateEdit::dateChanged, this, [this](const QDate& d) {
        // QDateEdit raises its value to a new minimum: with an end date of 10/03, moving the start
        // to 15/03 brings the end to 14/03.
        deFin->setMinimumDate(d.addDays(-1));
    });
    // Connected before the majSuivant slots below. Qt calls slots in the order of connection, so
    // the accounts already belong to the new establishment when the Next button is worked out.
    connect(cbEtablissement, &QComboBox::currentIndexChanged, this, guarded([this](int) { remplirComptes(); }));
    connect(lvCreances, &QTableWidget::cellDoubleClicked, this, guarded([this](int, int) {
                if (ModifierPossible()) Modifier();
            }));
    // The two updates look at different things: ModifierPossible reads the current row, while
    // majSuivant depends on all the selected rows.
    connect(lvCreances, &QTableWidget::itemSelectionChanged, this, [this] {
        acModifier->setEnabled(ModifierPossible());
        majSuivant();
    });
    connect(lvCreances, &QWidget::customContextMenuRequested, this, guarded([this](const QPoint& pos) { menuCreances(pos); }));
    connect(acModifier, &QAction::triggered, this, guarded([this] { Modifier(); }));
    connect(acVisualiser, &QAction::triggered, this, guarded([this] { Visualiser(); }));
    connect(acSelectionnerTout, &QAction::triggered, this, guarded([this] { lvCreances->selectAll(); }));
    // Every change of a criterion tells again whether the criteria page may be left.
    for (QComboBox* c : {cbEtablissement, cbOrigine, cbCompte})
        connect(c, &QComboBox::currentIndexChanged, this, [this](int) { majSuivant(); });
    for (QDateEdit* d : {deDebut, deFin}) connect(d, &QDateEdit::dateChanged, this, [this](const QDate&) { majSuivant(); });
    // toggled fires both for the button left and for the one chosen, and the visibility is worked
    // out afresh each time. The template page shows for the friendly reminder alone; it starts
    // visible, in step with rbRelance being checked.
    for (QRadioButton* r : {rbRelance, rbAvis, rbAutorisation, rbPoursuite})
        connect(r, &QRadioButton::toggled, this, [this] { pcReception->setTabVisible(pModele, Genre() == 1); });

    etablissements_ = dm_.Etablissements();
    for (const auto& e : etablissements_) cbEtablissement->addItem(e.texte);
    // Adding the first entry to an empty combo box selects it, so the index is put back to -1 and
    // the user has to choose.
    cbEtablissement->setCurrentIndex(-1);
    {
        // The signal is blocked so that setting the first page does not run the page change by
        // itself. The call after the block then runs it once, whether or not the index was already
        // 0.
        const QSignalBlocker bloque(pcReception);
        pcReception->setCurrentIndex(0);
    }
    pcReceptionChange();
}

// Numbers the document: 1 friendly reminder, 2 notice, 4 authorisation, 5 bailiff's hand-over. 3
// is not used here, and 1 is also the answer when none of the other three buttons is checked.
int TfrmAssistEditRelancesContentieux::Genre() const {
    return rbAvis->isChecked() ? 2 : rbAutorisation->isChecked() ? 4 : rbPoursuite->isChecked() ? 5 : 1;
}

// Turns combo box indexes back into values through the vectors that filled them, so each vector
// must keep the order of its combo box. An index of -1 leaves the field at its default, which is
// how SuivantPossible sees that a choice is lacking.
CriteresRelance TfrmAssistEditRelancesContentieux::Criteres() const {
    CriteresRelance c;
    c.enAttente = rbEnAttente->isChecked();
    c.genre = Genre();
    const int e = cbEtablissement->currentIndex(), o = cbOrigine->currentIndex(), k = cbCompte->currentIndex();
    if (e >= 0 && e < static_cast<int>(etablissements_.size())) c.etablissementId = etablissements_[static_cast<std::size_t>(e)].valeur;
    if (o >= 0 && o < static_cast<int>(origines_.size())) c.origine = origines_[static_cast<std::size_t>(o)].valeur;
    // The account's number is held as text; text that is not a number converts to 0, which
    // SuivantPossible takes as no account.
    if (k >= 0 && k < static_cast<int>(comptes_.size())) c.compteId = comptes_[static_cast<std::size_t>(k)].valeur.toLongLong();
    c.debut = deDebut->date();
    c.fin = deFin->date();
    return c;
}

void TfrmAssistEditRelancesContentieux::remplirComptes() {
    const CriteresRelance c = Criteres();
    // Replaced before the combo box is touched: clear and addItem emit index changes that lead
    // through majSuivant to Criteres(), which reads comptes_ by index.
    comptes_ = c.etablissementId.isEmpty() ? std::vector<ChoixCritere>{} : dm_.ComptesLiaison(c.etablissementId);
    cbCompte->clear();
    for (const auto& k : comptes_) cbCompte->addItem(k.texte);
    cbCompte->setCurrentIndex(-1);
    cbCompte->setEnabled(!c.etablissementId.isEmpty());
}

// Row i of the table shows lignes_[i]. LignesChoisies, ModifierPossible, Modifier and Visualiser
// rely on this, so the table must not be sorted or filtered apart from the vector.
void TfrmAssistEditRelancesContentieux::remplirListe() {
    // This also drops the selection, so a new search starts with no row chosen.
    lvCreances->clearContents();
    lvCreances->setRowCount(static_cast<int>(lignes_.size()));
    for (std::size_t i = 0; i < lignes_.size(); ++i) {
        const LigneRelance& r = lignes_[i];
        const QStringList cellules{r.impression.reference, dateCourte(r.dateEcheance), MontantToStr(r.impression.reste),
                                   dateCourte(r.dateEnvoiAvis), QString::number(r.etape)};
        for (int c = 0; c < cellules.size(); ++c) {
            auto* item = new QTableWidgetItem(cellules.at(c));
            item->setTextAlignment(c == 2 ? Qt::AlignRight | Qt::AlignVCenter : c >= 3 ? Qt::AlignCenter
                                                                                       : Qt::AlignLeft | Qt::AlignVCenter);
            lvCreances->setItem(static_cast<int>(i), c, item);
        }
    }
}

// Whole rows are selected, so the first cell speaks for its row. The result holds copies in table
// order: a later change to lignes_ does not reach them.
std::vector<LigneRelance> TfrmAssistEditRelancesContentieux::LignesChoisies() const {
    std::vector<LigneRelance> r;
    for (int i = 0; i < lvCreances->rowCount() && i < static_cast<int>(lignes_.size()); ++i)
        if (lvCreances->item(i, 0) && lvCreances->item(i, 0)->isSelected()) r.push_back(lignes_[static_cast<std::size_t>(i)]);
    return r;
}

// Looks at the current row, not at the selection. With Genre() 4, a row at step 3 gives true and
// one at step 2 false; with Genre() 1 or 2 the answer is false whatever the step.
bool TfrmAssistEditRelancesContentieux::ModifierPossible() const {
    const int g = Genre(), r = lvCreances->currentRow();
    if ((g != 4 && g != 5) || r < 0 || r >= static_cast<int>(lignes_.size())) return false;
    const int etape = lignes_[static_cast<std::size_t>(r)].etape;
    return etape == 0 || etape == 1 || etape == 3;
}

void TfrmAssistEditRelancesContentieux::Modifier() {
    // Reached from a button or a double click: checked again.
    if (!ModifierPossible()) return;
    // A reference into lignes_, so the assignments below change the list itself. lignes_ must not
    // be refilled while the dialog is open.
    LigneRelance& ligne = lignes_[static_cast<std::size_t>(lvCreances->currentRow())];
    TfrmDetailEnvoiAvis f(dm_, ligne, cbEtablissement->currentText(), this);
    const int r = executeur_ ? executeur_(f) : f.exec();
    if (r != QDialog::Accepted || !f.DateSaisie().isValid()) return;
    // The dialog has already written the date to the database. The vector and the two cells are
    // brought into line by hand instead of by a new search, which would lose the selection.
    ligne.dateEnvoiAvis = f.DateSaisie();
    // A row at step 0 becomes 3, and so falls within the 2 to 4 that SuivantPossible asks for
    // before an authorisation or a hand-over.
    if (ligne.etape != 4 && ligne.etape != 5) ligne.etape = 3;
    const int row = lvCreances->currentRow();
    lvCreances->item(row, 3)->setText(dateCourte(ligne.dateEnvoiAvis));
    lvCreances->item(row, 4)->setText(QString::number(ligne.etape));
    // Changing the text of a cell does not signal a selection change, so the action and the Next
    // button are updated here.
    acModifier->setEnabled(ModifierPossible());
    majSuivant();
}

void TfrmAssistEditRelancesContentieux::menuCreances(const QPoint& pos) {
    // A right click first narrows the selection to the line under the mouse.
    if (const int row = lvCreances->rowAt(pos.y()); row >= 0) {
        lvCreances->clearSelection();
        lvCreances->selectRow(row);
        lvCreances->setCurrentCell(row, 0);
    }
    // A click below the last row finds no row and leaves the selection and the current row as they
    // were; the actions are then enabled for that row.
    const int r = lvCreances->currentRow();
    acModifier->setEnabled(ModifierPossible());
    acVisualiser->setEnabled(r >= 0 && r < static_cast<int>(lignes_.size()));
    acSelectionnerTout->setEnabled(lvCreances->rowCount() > 0);
    // For a scroll area the position comes in the viewport's coordinates, as rowAt also expects,
    // so it is mapped from the viewport and not from the table.
    pmCreances->popup(lvCreances->viewport()->mapToGlobal(pos));
}

void TfrmAssistEditRelancesContentieux::Visualiser() {
    const int r = lvCreances->currentRow();
    if (r < 0 || r >= static_cast<int>(lignes_.size())) return;
    // The receivables' own module, for the time the window is open.
    receivables::TdmCreances creances(main_, ctx_);
    using receivables::TfrmDetailCreance;
    // Declared after creances, which it uses, and so destroyed before it.
    TfrmDetailCreance f(creances, TfrmDetailCreance::Visualisation, 1, lignes_[static_cast<std::size_t>(r)].creanceId, true, {},
                        this);
    // A receivable that could not be loaded opens no window.
    if (!f.Charge()) return;
    f.setWindowTitle(QStringLiteral("Visualisation d'une créance"));
    if (visualiseur_)
        visualiseur_(f);
    else
        f.exec();
}

// Answers for both the state of the Next button, through majSuivant, and the check in
// ControlePage, so the two cannot disagree. Pages other than the criteria and the list of
// receivables let the user go on.
bool TfrmAssistEditRelancesContentieux::SuivantPossible(int page) const {
    if (page == pCriteres) {
        const CriteresRelance c = Criteres();
        return !c.etablissementId.isEmpty() && !c.origine.isEmpty() && c.compteId != 0;
    }
    if (page == pCreances) {
        auto choisies = LignesChoisies();
        if (choisies.empty()) return false;
        // One row out of range is enough to refuse the whole selection. With Genre() 4 and En
        // attente, rows at steps 3 and 1 give false because of the second; with Edité the steps
        // are not looked at.
        const int g = Genre();
        // An authorisation or a bailiff's hand-over follows a notice printed or sent, or an authorisation.
        if ((g == 4 || g == 5) && rbEnAttente->isChecked())
            for (const auto& l : choisies)
                if (l.etape < 2 || l.etape > 4) return false;
        return true;
    }
    return true;
}

// Called after a change of page, criterion or selection. The radio buttons need no call of their
// own: they sit on earlier pages, and ChangementPage ends with this one.
void TfrmAssistEditRelancesContentieux::majSuivant() {
    const int page = pcReception->currentIndex();
    btNext->setEnabled(SuivantPossible(page));
}

void TfrmAssistEditRelancesContentieux::ChangementPage(int page) {
    static const int aides[] = {10361, 10362, 10364, 10365, 10366, 10368, 10369, 10370};
    // The test keeps an index of -1, which a tab widget gives when it has no current page, out of
    // the table.
    if (page >= 0 && page < 8) SetHelpContext(aides[page]);
    const QString libelle = Genre() == 2   ? QStringLiteral("Avis avant poursuite")
                            : Genre() == 4 ? QStringLiteral("Autorisation de poursuite")
                            : Genre() == 5 ? QStringLiteral("Poursuite")
                                           : QStringLiteral("Relance amiable");
    for (QLabel* t : titres) t->setText(libelle);
    if (page == pModele) {
        try {
            // Read at each entry, so templates added since the last visit appear. If the read
            // throws, modeles_ keeps its former content and the list is rebuilt from that.
            modeles_ = TdmDetailRelanceAmiable(main_).OuvrirListe();
        } catch (const std::exception& e) {
            main_.GererErreur(e, kTexteErreur, MessageJournal(412), QStringLiteral("frmAssistEditRelancesContentieux.PreparePage"));
        }
        lbModeles->clear();
        for (const auto& m : modeles_) lbModeles->addItem(m.libelle);
        // The first template is chosen in advance, so the user can go straight on with Next, which
        // gets the focus.
        if (!modeles_.empty()) lbModeles->setCurrentRow(0);
        btNext->setFocus();
    }
    if (page == pChoix) {
        const int g = Genre();
        // Names the documents that the edition will put out of reach; a friendly reminder has no
        // such warning and clears the label.
        lbAvertissement->setText(
            g == 2   ? L("Les relances amiables éditées ne seront plus accessibles après l'édition des avis avant poursuite")
            : g == 4 ? L("Les avis avant poursuite édités ne seront plus accessibles après l'édition des autorisations de "
                         "poursuite")
            : g == 5 ? L("Les autorisations de poursuite éditées ne seront plus accessibles après l'édition des poursuites")
                     : QString());
    }
    // The origins are loaded once and kept. After a failed read the vector is still empty, so the
    // next entry on this page tries again without doubling the entries.
    if (page == pCriteres && origines_.empty()) {
        try {
            origines_ = dm_.Origines();
        } catch (const std::exception& e) {
            main_.GererErreur(e, kTexteErreur, MessageJournal(413), QStringLiteral("frmAssistEditRelancesContentieux.PreparePage"));
        }
        for (const auto& o : origines_) cbOrigine->addItem(o.texte);
        cbOrigine->setCurrentIndex(-1);
        cbEtablissement->setFocus();
    }
    // The document may have changed on an earlier page without any change of selection, so the
    // action is worked out again on entry.
    if (page == pCreances) acModifier->setEnabled(ModifierPossible());
    majSuivant();
}

// Returns false to hold the user on the page. The search belongs to leaving the criteria page, so
// that the list is filled before it shows and an empty result never leads to it.
bool TfrmAssistEditRelancesContentieux::ControlePage(int page) {
    if (page == pCriteres) {
        if (!SuivantPossible(page)) return false;
        const CriteresRelance c = Criteres();
        try {
            main_.RafraichirInstantane();
            lignes_ = dm_.RechercherCreances(c);
        } catch (const std::exception& e) {
            // The user is told why, then that nothing is listed.
            lignes_.clear();
            main_.GererErreur(e, kTexteErreur, MessageJournal(414), QStringLiteral("frmAssistEditRelancesContentieux.btNextClick"));
        }
        // Filled even when nothing was found or the search failed; otherwise the old rows would
        // stay on screen beside an empty lignes_.
        remplirListe();
        if (lignes_.empty()) {
            MessageDlgQOR(main_.GetMessageTexte(350), mtInformation, mbOKOnly, 0);
            return false;
        }
        return true;
    }
    if (page == pCreances) {
        if (!SuivantPossible(page)) return false;
        // The limit is tested here and not in SuivantPossible, so that the user gets a message and
        // not just a disabled button.
        if (static_cast<int>(LignesChoisies().size()) > kMaxCreancesRelancees) {
            MessageDlgQOR(L("Le nombre de créances sélectionnées est trop important"), mtWarning, mbOKOnly, 0);
            return false;
        }
        return true;
    }
    return true;
}

// Tells whether the document was really printed. When apercu_ is set its answer is taken;
// otherwise the answer is true only if the report signalled printingCompleted during the preview,
// so closing the preview without printing gives false.
bool TfrmAssistEditRelancesContentieux::imprimer(report::Report& r) {
    if (apercu_) return apercu_(r);
    bool sorti = false;
    const auto c = connect(&r, &report::Report::printingCompleted, this, [&sorti] { sorti = true; });
    report::ui::preview(r, this);
    // The slot holds the local variable sorti by reference while the report outlives this
    // function, so the connection must end before the return.
    disconnect(c);
    return sorti;
}

// Works in a fixed order: deposit account, fresh read of the receivables, signatory, then Editer
// with the printing inside it. Each outcome leaves its own text in lbResultat.
void TfrmAssistEditRelancesContentieux::Executer() {
    const CriteresRelance c = Criteres();
    auto choisies = LignesChoisies();
    // lbModeles is filled only on entry to the template page. If that page was never shown there
    // is no current row, and a default LettreRelance is used.
    const int m = lbModeles->currentRow();
    const LettreRelance modele = m >= 0 && m < static_cast<int>(modeles_.size()) ? modeles_[static_cast<std::size_t>(m)]
                                                                               : LettreRelance{};
    try {
        main_.RafraichirInstantane();
        // Tested before Editer is called, so an establishment without this account gets neither a
        // document nor a recording.
        if (!dm_.CompteDepotDefini(c.etablissementId)) {
            // No document could tell the debtors where to pay: the user is told why none is printed.
            MessageDlgQOR(L("L'établissement n'a pas de compte de dépôt : les documents ne peuvent pas indiquer aux "
                            "débiteurs le compte à payer."),
                          mtWarning, mbOKOnly, 0);
            lbResultat->setText(L("L'édition ne s'est pas effectuée."));
            main_.Log('I', main_.GetMessageTexte(424), QStringLiteral("frmAssistEditRelancesContentieux.executer"));
            return;
        }
        // lignes_ dates from the search, so the documents are built from this new read. It comes
        // before Editer, as does the signatory, so a failure in either stops everything before the
        // recording starts.
        const std::vector<CreanceRelancee> creances = dm_.RelireCreances(choisies);
        const Signataire s = dm_.ChargerSignataire(c.etablissementId);
        // The callback builds the document, shows it and returns what imprimer answered, so Editer
        // learns whether anything was printed. It captures local variables by reference and is
        // therefore valid only until this function ends.
        const bool imprime = dm_.Editer(c, modele.id, choisies, [&] {
            // 4 and 5 have their own documents; 1 and 2 share the letter and differ by
            // GenreLettre. For example, 2 gives a letter of the kind AvisAvantPoursuite, built
            // with modele.texte.
            std::unique_ptr<report::Report> r =
                c.genre == 4   ? CreerAutorisationsPoursuite(creances, s)
                : c.genre == 5 ? CreerAvisHuissier(creances, s)
                               : CreerLettresRelance(creances,
                                                     c.genre == 2 ? GenreLettre::AvisAvantPoursuite : GenreLettre::RelanceAmiable,
                                                     modele.texte, s);
            return imprimer(*r);
        });
        // Closing the preview without printing is an ordinary outcome, not an error: it is logged
        // as information and no message box appears.
        if (!imprime) {
            lbResultat->setText(L("L'édition ne s'est pas effectuée."));
            main_.Log('I', main_.GetMessageTexte(424), QStringLiteral("frmAssistEditRelancesContentieux.executer"));
            return;
        }
        lbResultat->setText(L("L'édition est correctement effectuée"));
        main_.Log('I', main_.GetMessageTexte(422), QStringLiteral("frmAssistEditRelancesContentieux.executer"));
    } catch (const std::exception& e) {
        // The recording is one transaction: nothing of it stays.
        // The user is told in the program's words; the cause goes to the log only.
        lbResultat->setText(L("L'édition a échoué."));
        MessageDlgQOR(main_.GetMessageTexte(396), mtWarning, mbOKOnly, 0);
        main_.Log('W', main_.GetMessageTexte(396) + QLatin1Char(' ') + QString::fromUtf8(e.what()),
                  QStringLiteral("frmAssistEditRelancesContentieux.executer"));
    }
}

void RegisterRemindersWizard() {
    TMainForm::RegisterOpener(QStringLiteral("ActionAssistRelanceContentieux"), [](const ActionDef& action, TFormMode mode) {
        TdmMain* dm = dmMain();
        // Printing records steps: read-only access does not reach it.
        if (!dm || mode != fmReadWrite) return;
        // Stays empty when the list of accessible establishments does not exist; the wizard opens
        // all the same.
        QStringList ids;
        if (EtablissementsAccessibles)
            for (int i = 0; i < EtablissementsAccessibles->Count(); ++i) ids << EtablissementsAccessibles->Items(i).ETABLISSEMENT_ID;
        TfrmAssistEditRelancesContentieux w(*dm, ContexteSession(), ids);
        if (!action.windowCaption.isEmpty()) w.setWindowTitle(action.windowCaption);
        // The wizard is a local object run modally, so it and its data module are gone when the
        // action returns.
        w.exec();
    });
}

}  // namespace qor::ledrin::reminders
