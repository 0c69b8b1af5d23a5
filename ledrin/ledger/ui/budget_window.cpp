/*
 * Fills a grid with the budget lines the data module's query returns, opens a read-only sheet on
 * the current line and previews the printed budget. A change in either combo ends in RefreshData,
 * which passes the selection and the service to the module, reopens its query and then restores
 * titles, widths and action states. The sheet reads its figures through the same module, so it
 * shows the row the list stands on. When the module can't be created, dm_ stays null and the
 * window opens without data, which is why the methods test it first.
 */
#include "ledrin/ledger/ui/budget_window.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLayout>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "framework/globals.h"
#include "framework/items.h"
#include "framework/message_dialog.h"
#include "framework/program_log.h"
#include "framework/ui/child_window_host.h"
#include "framework/ui/numeric_edit.h"
#include "framework/ui/session.h"
#include "ledrin/ledger/budget_report.h"
#include "ledrin/ledger/budget_view.h"
#include "platform/report/ui/preview_dialog.h"
#include "framework/ui/standard_buttons.h"

namespace qor::ledrin::ledger {

namespace {

constexpr int kHelpDetail = 221;
// Column positions in the list's query. The amounts start at 4 and take three columns, 4, 5 and 6;
// columns 0 and 2 are hidden by presenterColonnes.
constexpr int kColonneCode = 1, kColonneLibelle = 3, kPremierMontant = 4;

class RightAlignedDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

  protected:
    // The base call comes first because it copies the model's alignment into the option; set
    // before it, the right alignment would be overwritten.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        option->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
    }
};

}  // namespace

// ---- the list ----

TfrmVisuBudget::TfrmVisuBudget(QWidget* parent) : TfrmModeleVisu(parent) {
    setObjectName(QStringLiteral("frmVisuBudget"));
    setWindowTitle(QStringLiteral("Budget"));

    // The template's menu is this list's own, with the template's actions that it offers: one menu in
    // the main window's bar.
    MenuBar = findChild<QMenuBar*>(QStringLiteral("MainMenu"), Qt::FindDirectChildrenOnly);
    // The template must have made at least one menu by now: value(0) gives null on an empty list,
    // and the next line uses the pointer.
    MenuBudget = OwnMenus().value(0);
    MenuBudget->setTitle(QStringLiteral("Budget"));
    MenuBudget->setEnabled(true);
    // QMenu::clear deletes the actions that the menu owns and no other widget shows, so the ones
    // added back below must not belong to this menu alone.
    MenuBudget->clear();
    MenuBudget->addActions(
        {ActionVisualiser, ActionSeparateur2, ActionImprimer, ActionSeparateur3, ActionActualiser});
    // Opening the menu rereads the list, so its actions are enabled or disabled from fresh rows.
    connect(MenuBudget, &QMenu::aboutToShow, this, guarded([this] { RefreshData(); }));

    // A failure here does not stop the window from opening: it is logged and the constructor goes
    // on with a null module.
    try {
        dm_ = std::make_unique<TdmVisuBudget>(ContexteSession().etablissementId);
        dsGrilleVisu->SetDataset(&dm_->qrGrilleVisu);
    } catch (const std::exception&) {
        dm_.reset();
        ProgramLog('E', QStringLiteral("LEDRIN : erreur à la création du DataModule associé à VisuBudget"),
                   QStringLiteral("TfrmVisuBudget.Create"));
    }

    // The combos are filled before their signals are connected, so nothing is queried yet. The
    // order of the lines matters: the index itself is the selection, compared with sbTout and
    // sbUnService and handed to the module.
    cbSelection->clear();
    cbSelection->addItems({QStringLiteral("Tout"), QStringLiteral("Dépenses"), QStringLiteral("Recettes"),
                           QStringLiteral("Un service")});
    cbSelection->setCurrentIndex(sbTout);
    cbSearch->setEditable(false);
    cbSearch->clear();
    cbSearch->hide();
    edAtteindre->setMaxLength(6);
    // A view does not take ownership of a column delegate; the grid is passed as parent so that it
    // deletes them.
    for (int c = kPremierMontant; c < kPremierMontant + 3; ++c)
        DBGrid_VisuListe->setItemDelegateForColumn(c, new RightAlignedDelegate(DBGrid_VisuListe));
    SetColumnToResize(kColonneLibelle);

    connect(cbSelection, &QComboBox::currentIndexChanged, this,
            guarded([this](int index) { choisirSelection(index); }));
    connect(cbSearch, &QComboBox::currentIndexChanged, this, guarded([this] { RefreshData(); }));
    // The grid follows the dataset's cursor only when Atteindre returns true; otherwise the
    // displayed row stays where it is.
    connect(edAtteindre, &QLineEdit::textChanged, this, guarded([this](const QString& texte) {
                if (dm_ && dm_->Atteindre(texte)) syncGridToDataset();
            }));

    RefreshData();
}

// The grid's source belongs to the base class and outlives dm_, which is destroyed right after
// this body. It is detached first so that it does not keep a pointer to a query that is gone.
TfrmVisuBudget::~TfrmVisuBudget() {
    dsGrilleVisu->SetDataset(nullptr);
    if (dm_) dm_->qrGrilleVisu.Close();
}

// The key is stored as text in the line's data: "12" gives 12, while no current line, or data that
// is not a number, gives -1.
int TfrmVisuBudget::serviceChoisi() const {
    const int i = cbSearch->currentIndex();
    if (i < 0) return -1;
    bool ok = false;
    const int id = cbSearch->itemData(i).toString().toInt(&ok);
    return ok ? id : -1;
}

void TfrmVisuBudget::choisirSelection(int index) {
    {
        // Clearing the combo and adding its first line both change the current index, and each
        // change would run RefreshData on a half-filled list. The inner block ends the blocking
        // before the single refresh below.
        const QSignalBlocker bloque(cbSearch);
        cbSearch->clear();
        if (dm_)
            dm_->RemplirValeursSelection(index, [this](const QString& texte, int serviceId) {
                // The line carries the service's key, as a combo line's identifier object does.
                cbSearch->addItem(texte, TObjComboID(QString::number(serviceId)).ID());
            });
        // Qt makes the first line added current; going back to -1 leaves no service chosen until
        // the user picks one.
        cbSearch->setCurrentIndex(-1);
    }
    // isHidden tells whether the selection combo was itself hidden; isVisible would also be false
    // while the window is not yet on screen.
    cbSearch->setVisible(index == sbUnService && !cbSelection->isHidden());
    RefreshData();
}

// Run after each reopening of the query. An empty title leaves the column's own, which is the case
// of the two hidden columns, and the bound on columnCount covers a query with fewer columns.
void TfrmVisuBudget::presenterColonnes() {
    const QStringList titres{QString(),
                             QStringLiteral("           SERVICES           "),
                             QString(),
                             QStringLiteral("LIBELLE"),
                             QStringLiteral("      PREVISION      "),
                             QStringLiteral("      MOUVEMENTS      "),
                             QStringLiteral("      DISPONIBLE      ")};
    for (int c = 0; c < titres.size() && c < dsGrilleVisu->columnCount(); ++c)
        if (!titres[c].isEmpty()) dsGrilleVisu->SetColumnTitle(c, titres[c]);
    dsGrilleVisu->SetTitleAlignment(kPremierMontant + 1, Qt::AlignHCenter);
    dsGrilleVisu->SetTitleAlignment(kPremierMontant + 2, Qt::AlignRight);
    QHeaderView* header = DBGrid_VisuListe->horizontalHeader();
    header->setSectionHidden(0, true);
    header->setSectionHidden(2, true);
    // Room for 19 digits in the grid's font: with a digit 8 pixels wide, each amount column gets
    // 152 pixels.
    const int largeurMontant = DBGrid_VisuListe->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 19;
    for (int c = kPremierMontant; c < kPremierMontant + 3 && c < dsGrilleVisu->columnCount(); ++c)
        header->resizeSection(c, largeurMontant);
    header->resizeSection(kColonneCode,
                          DBGrid_VisuListe->fontMetrics().horizontalAdvance(titres[kColonneCode]) + 16);
}

void TfrmVisuBudget::RefreshData() {
    if (!dm_) return;
    const int selection = cbSelection->currentIndex();
    const int service = serviceChoisi();
    // The query is prepared and opened inside RelireListe, with the selection and service read
    // beforehand, so the reload works on fixed values.
    RelireListe([&] {
        dm_->PreparerGrille(selection, service);
        dm_->qrGrilleVisu.Open();
    });
    presenterColonnes();
    dsGrilleVisuDataChange();
    // Comes last: the label column is the one set to be resized, and the other widths must already
    // be in place.
    RedimensionnerColonne();
}

// The module answers -1 when there is no current service; viewing and printing are then disabled.
void TfrmVisuBudget::dsGrilleVisuDataChange() {
    const bool lignes = dm_ && dm_->GetServiceCourant() != -1;
    ActionVisualiser->setEnabled(lignes);
    ActionImprimer->setEnabled(lignes);
}

void TfrmVisuBudget::Print() {
    if (!dm_) return;
    dm_->OuvrirEditionBudget(cbSelection->currentIndex(), serviceChoisi());
    // Closes the print query on every way out: the return on an empty budget, the normal end and
    // an exception. Declared before the report, it is destroyed after it, so the query is still
    // open as long as the report exists.
    struct Fermeture {
        db::Query& q;
        ~Fermeture() { q.Close(); }
    } fermeture{dm_->qrEditionBudget};
    dm_->qrEditionBudget.Open();
    if (dm_->qrEditionBudget.IsEmpty()) {
        MessageDlgQOR(QStringLiteral("Aucun budget à éditer"), mtWarning, mbOKOnly, 0);
        return;
    }
    auto etat = CreerEtatBudget(dm_->qrEditionBudget, TEntetePage::Courant());
    report::ui::preview(*etat, this);
}

void TfrmVisuBudget::AfficherDetailBudget() {
    if (!dm_) return;
    TfrmDetailBudget detail(*dm_, this);
    detail.gbIdentite->setEnabled(false);
    detail.SetDecimales(NbDecimales);
    // The sheet is shown only when its figures could be read; after a failure, already logged,
    // nothing opens.
    if (detail.ChargerInfosBudget() == mrYes) detail.exec();
}

// ---- one service ----

TfrmDetailBudget::TfrmDetailBudget(TdmVisuBudget& dm, QWidget* parent) : QDialog(parent), dm_(dm) {
    setObjectName(QStringLiteral("frmDetailBudget"));
    setWindowTitle(QStringLiteral("Visualisation d'un service"));
    setWindowFlags((windowFlags() | Qt::MSWindowsFixedSizeDialogHint) & ~Qt::WindowContextHelpButtonHint);

    gbIdentite = new QGroupBox(this);
    edCode = new QLineEdit(gbIdentite);
    edLibelle = new QLineEdit(gbIdentite);
    for (QLineEdit* e : {edCode, edLibelle}) e->setReadOnly(true);
    auto* identite = new QFormLayout(gbIdentite);
    identite->addRow(QStringLiteral("Code"), edCode);
    identite->addRow(QStringLiteral("Libellé"), edLibelle);

    gbUtilisation = new QGroupBox(QStringLiteral("Utilisation"), this);
    rbDepenses = new QRadioButton(QStringLiteral("Dépenses"), gbUtilisation);
    rbRecettes = new QRadioButton(QStringLiteral("Recettes"), gbUtilisation);
    auto* utilisation = new QHBoxLayout(gbUtilisation);
    utilisation->addWidget(rbDepenses);
    utilisation->addWidget(rbRecettes);
    // The two buttons only display the service's use; disabling the group keeps the user from
    // switching them.
    gbUtilisation->setEnabled(false);

    gbMontants = new QGroupBox(QStringLiteral("Montants"), this);
    nbBudget = new TNombreCurrency(gbMontants);
    nbMouvements = new TNombreCurrency(gbMontants);
    nbDisponible = new TNombreCurrency(gbMontants);
    auto* montants = new QFormLayout(gbMontants);
    montants->addRow(QStringLiteral("Budget"), nbBudget);
    montants->addRow(QStringLiteral("Mouvements comptables"), nbMouvements);
    montants->addRow(QStringLiteral("Disponible"), nbDisponible);
    for (TNombreCurrency* n : {nbBudget, nbMouvements, nbDisponible}) n->setReadOnly(true);

    btFermer = BoutonGere<TBoutonFermer>(this);
    btFermer->setDefault(true);
    connect(btFermer, &QPushButton::clicked, this, &QDialog::reject);

    auto* boutons = new QHBoxLayout;
    boutons->addStretch(1);
    boutons->addWidget(btFermer);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(gbIdentite);
    layout->addWidget(gbUtilisation);
    layout->addWidget(gbMontants);
    layout->addLayout(boutons);
    if (parent) move(parent->window()->geometry().center() - rect().center());
}

// F1 is consumed here; other keys go on to QDialog, which among other things closes the window on
// Escape.
void TfrmDetailBudget::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        RunGuarded([] { ShowHelpContext(kHelpDetail); });
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfrmDetailBudget::SetDecimales(int decimales) {
    for (TNombreCurrency* n : {nbBudget, nbMouvements, nbDisponible}) n->SetDecimalCount(decimales);
}

int TfrmDetailBudget::ChargerInfosBudget() {
    try {
        const TInfosService s = dm_.InfosServiceCourant();
        edCode->setText(s.code.toUpper());
        edLibelle->setText(s.libelle.toUpper());
        // Case is ignored: "d" checks Dépenses. A value other than R or D leaves both buttons
        // unchecked in a new window.
        const QString u = s.utilisation.toUpper();
        rbRecettes->setChecked(u == QLatin1String("R"));
        rbDepenses->setChecked(u == QLatin1String("D"));
        nbBudget->SetValue(s.credits);
        nbMouvements->SetValue(s.mouvements);
        nbDisponible->SetValue(s.disponible);
        return mrYes;
    } catch (const std::exception&) {
        ProgramLog('I', QStringLiteral("LEDR : Erreur à la lecture des infos d'un Service"),
                   QStringLiteral("TfrmDetailBudget.ChargerInfosBudget"));
        return 0;
    }
}

}  // namespace qor::ledrin::ledger
