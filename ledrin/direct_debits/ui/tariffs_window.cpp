/*
 * Shows the direct debit tariffs in a grid and edits them one at a time in a dialog. The list
 * window and the dialog share one data module and one courant_ record: lireCourant fills it from
 * the selected row, the dialog reads it on opening and writes the tariff's key back after a
 * successful save. Grid rows stand in the same order as the records of the query, and the selected
 * row is matched to its record by rank. Adding, modifying and deleting each end with RefreshData,
 * which rebuilds the grid and then the state of the buttons.
 */
#include "ledrin/direct_debits/ui/tariffs_window.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>

#include "framework/main_data_module.h"
#include "framework/report_heading.h"
#include "ledrin/direct_debits/tariffs/tariffs_report.h"
#include "platform/report/ui/preview_dialog.h"
#include "framework/message_dialog.h"
#include "framework/session_context.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/numeric_edit.h"
#include "framework/ui/standard_buttons.h"
#include "platform/text/currency.h"

namespace qor::ledrin::direct_debits::ui {

using namespace qor::ledrin::direct_debits::tariffs;

namespace {
QString L(const char* s) { return QString::fromUtf8(s); }
}  // namespace

// The three modes share one layout. Creation returns early with choices to make, while the other
// two show the tariff held in courant_ with its key locked. dm_ and courant_ are references, so
// both must outlive the dialog.
TfrmDetailTarifPrelev::TfrmDetailTarifPrelev(TdmVisuTarifsPrelvts& dm, Mode mode, TCurrentIDs& courant, QWidget* parent)
    : QDialog(parent), dm_(dm), mode_(mode), courant_(courant) {
    setWindowTitle(mode == Creation ? L("Création d'un tarif de prélèvement")
                   : mode == Modification ? L("Modification d'un tarif de prélèvement")
                                          : L("Visualisation d'un tarif de prélèvement"));
    auto* l = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    cbEtablissement = new QComboBox(this);
    cbQualite = new QComboBox(this);
    cbCategorie = new QComboBox(this);
    lbCategorie = new QLabel(L("Catégorie"), this);
    edMontant = new TNombreCurrency(this);
    edMontant->setObjectName(QStringLiteral("edMontant"));
    edMontant->SetSigne(false);
    edMontant->SetValue(Currency());
    f->addRow(QStringLiteral("Etablissement"), cbEtablissement);
    f->addRow(L("Qualité"), cbQualite);
    f->addRow(lbCategorie, cbCategorie);
    f->addRow(QStringLiteral("Montant "), edMontant);
    l->addLayout(f);
    auto pied = PiedOKAnnulerAide(this);
    // With no modal result on the button, a click does not close the dialog by itself: the handler
    // below accepts only when Valider returns true, so a refused entry stays on screen.
    pied.BoutonOK->SetModalResult(0);
    btOK = pied.BoutonOK;
    l->addLayout(pied.ligne);
    connect(btOK, &QPushButton::clicked, this, guarded([this] {
                if (Valider()) accept();
            }));
    if (mode_ == Creation) {
        // The blank first entry means no establishment is preselected. The signal is connected
        // after the fill, so etablissementChoisi is called once by hand to set the starting state,
        // with OK disabled.
        cbEtablissement->addItem(QString(), QString());
        for (const auto& e : dm_.SelectEtabs()) cbEtablissement->addItem(e.libelle, e.code);
        cbQualite->setEnabled(false);
        connect(cbEtablissement, &QComboBox::currentIndexChanged, this, guarded([this](int) { etablissementChoisi(); }));
        etablissementChoisi();
        return;
    }
    // The name is shown, or the code when there is no name. The item data is the code in both
    // cases, as Valider reads the key from the combos in every mode that saves.
    cbEtablissement->addItem(
        courant_.nomEtablissement.isEmpty() ? courant_.etablissement : courant_.nomEtablissement,
        courant_.etablissement);
    // The tariff as the list shows it: an amount still to be entered is left empty, to be typed.
    if (courant_.montant)
        edMontant->SetValue(*courant_.montant);
    else
        edMontant->clear();
    for (const auto& q : dm_.SelectQualiteSansTarifUpdate(courant_.etablissement, courant_.qualite)) cbQualite->addItem(q.libelle, q.code);
    // Only the tariff's own category is added. If none matches, the combo stays empty and Valider
    // passes -1.
    for (const auto& c : dm_.SelectCategorie(courant_.etablissement))
        if (c.id == courant_.categorie) cbCategorie->addItem(c.code, c.id);
    lbCategorie->setVisible(courant_.categoriesRevenu);
    cbCategorie->setVisible(courant_.categoriesRevenu);
    // Establishment, quality and category identify the tariff, so a modification can change only
    // its amount.
    for (QWidget* w : {static_cast<QWidget*>(cbEtablissement), static_cast<QWidget*>(cbQualite), static_cast<QWidget*>(cbCategorie)})
        w->setEnabled(false);
    if (mode_ == Visualisation) {
        edMontant->setEnabled(false);
        btOK->setVisible(false);
    }
}

// Rebuilds what depends on the establishment. OK needs a chosen establishment and at least one
// quality in the list returned by SelectQualiteSansTarif; with none left, nothing can be created.
// The category combo is filled even when hidden, and Valider reads its current item either way.
void TfrmDetailTarifPrelev::etablissementChoisi() {
    const QString e = cbEtablissement->currentData().toString();
    const bool categories = dm_.UtiliseCategories(e);
    cbQualite->clear();
    for (const auto& q : dm_.SelectQualiteSansTarif(e, categories)) cbQualite->addItem(q.libelle, q.code);
    cbQualite->setEnabled(!e.isEmpty());
    cbCategorie->clear();
    for (const auto& c : dm_.SelectCategorie(e)) cbCategorie->addItem(c.code, c.id);
    lbCategorie->setVisible(categories);
    cbCategorie->setVisible(categories);
    courant_.categoriesRevenu = categories;
    btOK->setEnabled(!e.isEmpty() && cbQualite->count() > 0);
}

// Checks run in the order of the fields and stop at the first failure, with a message and, for a
// field error, the focus on that field. True is returned only once the write has been accepted, so
// the caller may close the dialog.
bool TfrmDetailTarifPrelev::Valider() {
    if (mode_ == Visualisation) return false;
    const QString e = cbEtablissement->currentData().toString();
    const QString q = cbQualite->currentData().toString();
    // An empty combo has no valid data; -1 then stands for no category, where toInt() alone would
    // give 0.
    const int c = cbCategorie->currentData().isValid() ? cbCategorie->currentData().toInt() : -1;
    if (e.isEmpty()) {
        MessageDlgQOR(QStringLiteral("Etablissement inexistant !"), mtWarning, mbOKOnly, 0);
        cbEtablissement->setFocus();
        return false;
    }
    if (q.isEmpty()) {
        MessageDlgQOR(L("Qualité inexistante !"), mtWarning, mbOKOnly, 0);
        cbQualite->setFocus();
        return false;
    }
    const Currency montant = edMontant->GetValue();
    // Zero is accepted: 0 passes, while -1 or a blank field is refused. The text is tested as well
    // as the value because a tariff without an amount opens with a blank field, and OK must not
    // save it until something is typed.
    if (edMontant->text().trimmed().isEmpty() || montant < Currency()) {
        MessageDlgQOR(L("Vous devez saisir un montant positif !"), mtWarning, mbOKOnly, 0);
        edMontant->setFocus();
        return false;
    }
    // Only a creation can collide with an existing key; in a modification the tariff is expected
    // to exist.
    if (mode_ == Creation && dm_.ExisteTarif(e, q, c)) {
        MessageDlgQOR(L("Ce tarif existe déjà dans l'établissement. Veuillez corriger votre saisie."), mtWarning, mbOKOnly, 0);
        return false;
    }
    // Both calls return an empty string on success or the refusal to display. The update also
    // receives the amount read from the list, unset if there was none, beside the new one.
    const QString refus = mode_ == Creation ? dm_.InsertTarifPrelevt(e, q, montant, c) : dm_.UpdateTarifPrelevt(e, q, montant, c, courant_.montant);
    if (!refus.isEmpty()) {
        MessageDlgQOR(refus, mtWarning, mbOKOnly, 0);
        return false;
    }
    // Written only after success, so a refused entry leaves the caller's key untouched. The
    // tariff's id is not changed here; RefreshData uses it to find the row again after a
    // modification.
    courant_.etablissement = e;
    courant_.qualite = q;
    courant_.categorie = c;
    return true;
}

TfrmVisuTarifsPrelvts::TfrmVisuTarifsPrelvts(TdmMain& dm, TFormMode mode, QWidget* parent)
    : QDialog(parent), main_(dm), dm_(dm, CurrentSessionContext()), mode_(mode) {
    setWindowTitle(L("Tarification des prélèvements"));
    auto* l = new QVBoxLayout(this);
    auto* s = new QHBoxLayout;
    cbSelection = new QComboBox(this);
    // The index is what the code tests, not the text: 0 lists all the establishments, 1 the one
    // chosen in cbEtablissement. Keep this order if entries are added.
    cbSelection->addItems({QStringLiteral("Tout"), L("Un établissement")});
    cbEtablissement = new QComboBox(this);
    for (const auto& e : dm_.SelectEtabs()) cbEtablissement->addItem(e.libelle, e.code);
    cbEtablissement->setVisible(false);
    s->addWidget(cbSelection);
    s->addWidget(cbEtablissement, 1);
    l->addLayout(s);
    grille = new QTableWidget(this);
    grille->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grille->setSelectionBehavior(QAbstractItemView::SelectRows);
    l->addWidget(grille);
    auto* b = new QHBoxLayout;
    btAjouter = new QPushButton(QStringLiteral("&Ajouter..."), this);
    btModifier = new QPushButton(QStringLiteral("&Modifier..."), this);
    btSupprimer = new QPushButton(QStringLiteral("&Supprimer"), this);
    for (QPushButton* x : {btAjouter, btModifier, btSupprimer}) {
        b->addWidget(x);
        // Outside fmReadWrite the editing buttons are hidden, and actions() keeps them disabled
        // too; printing remains available in every mode.
        x->setVisible(mode_ == fmReadWrite);
    }
    btImprimer = new QPushButton(QStringLiteral("Im&primer..."), this);
    b->addWidget(btImprimer);
    ActionImprimer = new QAction(QStringLiteral("Im&primer..."), this);
    ActionImprimer->setShortcut(QKeySequence(QStringLiteral("Ctrl+P")));
    // With this policy the grid's pop-up menu is made of the actions added to it, so
    // ActionImprimer serves both the menu and Ctrl+P.
    grille->setContextMenuPolicy(Qt::ActionsContextMenu);
    grille->addAction(ActionImprimer);
    connect(btImprimer, &QPushButton::clicked, this, guarded([this] { Imprimer(); }));
    connect(ActionImprimer, &QAction::triggered, this, guarded([this] { Imprimer(); }));
    l->addLayout(b);
    connect(cbSelection, &QComboBox::currentIndexChanged, this, guarded([this](int i) {
                cbEtablissement->setVisible(i == 1);
                RefreshData();
            }));
    connect(cbEtablissement, &QComboBox::currentIndexChanged, this, guarded([this](int) { RefreshData(); }));
    connect(btAjouter, &QPushButton::clicked, this, guarded([this] { Ajouter(); }));
    connect(btModifier, &QPushButton::clicked, this, guarded([this] { Modifier(); }));
    connect(btSupprimer, &QPushButton::clicked, this, guarded([this] { Supprimer(); }));
    // First load, done last because it needs the grid, the combos and the buttons that actions()
    // sets.
    RefreshData();
}

// Reopens the query and rebuilds the grid from it, row r holding record r. Do not sort or filter
// the grid on its own: lireCourant would then pick another tariff than the one selected.
void TfrmVisuTarifsPrelvts::RefreshData() {
    db::Query* lue = nullptr;
    try {
        main_.RafraichirInstantane();
        lue = &dm_.OuvrirListe(cbSelection->currentIndex() == 1 ? cbEtablissement->currentData().toString() : QString());
    } catch (const std::exception& e) {
        // The list shown stays as it was.
        main_.Log('E', L("LEDRIN : Erreur lors du rafraîchissement de la liste des tarifs de prélèvement. ") + QString::fromUtf8(e.what()),
                  QStringLiteral("TfrmVisuTarifsPrelvts.RefreshData"));
        return;
    }
    auto& q = *lue;
    // Keeps the grid from emitting signals while it is emptied and refilled, when its rows and
    // current cell are only partly set.
    const QSignalBlocker bloque(grille);
    grille->clear();
    grille->setColumnCount(4);
    grille->setHorizontalHeaderLabels({QStringLiteral("Etablissement"), L("Qualité"), L("Catégorie"), QStringLiteral("Montant")});
    grille->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    grille->setRowCount(q.RecordCount());
    int r = 0, courant = 0;
    bool categories = false;
    for (q.First(); !q.Eof(); q.Next(), ++r) {
        grille->setItem(r, 0, new QTableWidgetItem(q.Fields(0).AsString()));
        grille->setItem(r, 1, new QTableWidgetItem(q.Fields(2).AsString()));
        grille->setItem(r, 2, new QTableWidgetItem(q.Fields(3).AsString()));
        auto* m = new QTableWidgetItem(TdmVisuTarifsPrelvts::TexteMontant(q.Fields(4).IsNull(), q.Fields(9).AsString(),
                                                                          q.Fields(4).AsCurrency()));
        m->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grille->setItem(r, 3, m);
        categories = categories || q.Fields(6).AsString() == QLatin1String("O");
        // The selection follows the tariff's id, not its position. If the id is no longer listed,
        // for instance after a deletion, courant stays 0 and the first row is selected.
        if (q.Fields(8).AsLargeInt() == courant_.TARIF_PRELEVEMENT_ID) courant = r;
    }
    // The category column is hidden only for a single establishment that has rows, none of them
    // flagged "O" in field 6. With "Tout", or with an empty list, it stays visible.
    grille->setColumnHidden(2, cbSelection->currentIndex() == 1 && !categories && q.RecordCount() > 0);
    if (q.RecordCount() > 0) grille->setCurrentCell(courant, 0);
    actions();
}

// Modifier and Supprimer test the enabled state set here instead of checking the mode and the rows
// again, so it must be called after every rebuild of the grid.
void TfrmVisuTarifsPrelvts::actions() {
    const bool lignes = grille->rowCount() > 0;
    btModifier->setEnabled(mode_ == fmReadWrite && lignes);
    btSupprimer->setEnabled(mode_ == fmReadWrite && lignes);
    btImprimer->setEnabled(lignes);
    ActionImprimer->setEnabled(lignes);
}

// Finds the record by rank: with row 2 selected, the third record is copied. If no row is current,
// r is -1, nothing matches and courant_ stays as Init left it.
void TfrmVisuTarifsPrelvts::lireCourant() {
    courant_.Init();
    auto& q = dm_.Liste();
    const int r = grille->currentRow();
    int i = 0;
    for (q.First(); !q.Eof(); q.Next(), ++i)
        if (i == r) {
            courant_.TARIF_PRELEVEMENT_ID = q.Fields(8).AsLargeInt();
            courant_.etablissement = q.Fields(0).AsString();
            courant_.qualite = q.Fields(1).AsString();
            courant_.categorie = q.Fields(7).AsInteger();
            courant_.categoriesRevenu = q.Fields(6).AsString() == QLatin1String("O");
            courant_.nomEtablissement = q.Fields(5).AsString().trimmed();
            // A null amount is not copied, so that the dialog can tell a missing amount, shown
            // blank, from a real zero.
            if (!q.Fields(4).IsNull()) courant_.montant = q.Fields(4).AsCurrency();
        }
}

// executeur, when set, replaces the modal exec(). Callers ignore the result and refresh in any
// case, so the list is read again even after a cancel.
int TfrmVisuTarifsPrelvts::ouvrir(TfrmDetailTarifPrelev::Mode mode) {
    TfrmDetailTarifPrelev d(dm_, mode, courant_, this);
    return executeur ? executeur(d) : d.exec();
}

void TfrmVisuTarifsPrelvts::Ajouter() {
    if (mode_ != fmReadWrite) return;
    // Starts from a reset record, so the row selected before does not carry over into the new
    // tariff.
    courant_.Init();
    ouvrir(TfrmDetailTarifPrelev::Creation);
    RefreshData();
}

void TfrmVisuTarifsPrelvts::Modifier() {
    // The button state covers both conditions, write mode and at least one row, even when this
    // public method is called directly.
    if (!btModifier->isEnabled()) return;
    lireCourant();
    ouvrir(TfrmDetailTarifPrelev::Modification);
    RefreshData();
}

void TfrmVisuTarifsPrelvts::Supprimer() {
    if (!btSupprimer->isEnabled()) return;
    lireCourant();
    if (MessageDlgQOR(L("Confirmez vous la suppression de la tarification ?"), mtConfirmation, mbYesNo, 0) == mrYes) {
        const QString refus = dm_.DeleteTarifPrelevt(courant_);
        if (!refus.isEmpty()) MessageDlgQOR(refus, mtWarning, mbOKOnly, 0);
    }
    // Runs whether the deletion was done, refused or declined, so the grid shows what the database
    // holds now.
    RefreshData();
}

void TfrmVisuTarifsPrelvts::Imprimer() {
    if (grille->rowCount() == 0) return;
    // Prints from the query behind the grid, so the report covers the current selection of
    // establishments without reading a second list.
    auto r = CreerEtatTarifs(TEntetePage::Courant(), dm_.Liste());
    if (apercu)
        apercu(*r);
    else
        report::ui::preview(*r, this);
}

}  // namespace qor::ledrin::direct_debits::ui
