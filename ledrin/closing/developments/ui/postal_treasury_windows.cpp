/*
 * Edits and prints the development of the debit balance of a CCP or treasury account, as
 * operations spread over four grids by type. The method initialiser loads the data and keeps two
 * lists: lues_ as read, and operations_ as the working copy. Adding, changing and deleting touch
 * operations_ alone and refill the grids from it; Enregistrer hands both lists to the data module
 * and, on success, loads everything again. The grid last focused or clicked, held in actif_,
 * decides the type of a new operation and where the row to change or delete is looked up.
 */
#include "ledrin/closing/developments/ui/postal_treasury_windows.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>

#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "ledrin/closing/handover/ui/handover_openers.h"
#include "framework/message_dialog.h"
#include "framework/report_heading.h"
#include "framework/tools.h"
#include "framework/ui/date_edit.h"
#include "framework/ui/dialog_runner.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/main_form.h"
#include "framework/ui/numeric_edit.h"
#include "framework/ui/session.h"
#include "platform/report/report.h"
#include "platform/report/ui/preview_dialog.h"

namespace qor::ledrin::developments {

namespace {
QString L(const char* s) { return QString::fromUtf8(s); }
// The position in this array is also the position in kTitres, grilles and totaux, so the arrays
// must keep the same order: index 2 is "ED", titled "Encaissements à déduire".
const std::array<const char*, 4> kTypes{"EA", "DD", "ED", "DA"};
const std::array<const char*, 4> kTitres{"Encaissements à ajouter", "Décaissements à déduire", "Encaissements à déduire",
                                         "Décaissements à ajouter"};
// Gives the grid index of a type, for example 3 for "DA". An unknown or empty type falls back to
// 0, the first grid, so the result can index the arrays without a check.
int Rang(const QString& type) {
    for (int i = 0; i < 4; ++i)
        if (type == QLatin1String(kTypes[static_cast<std::size_t>(i)])) return i;
    return 0;
}
}  // namespace

// The first letter of `genre` selects the account kind in the data module: "CCP" gives C and
// "Trésor" gives T, while an empty text counts as C. The full text appears in the title. The
// access received is kept in acces_ and applied later by initialiser.
TfrmEtatDevCCPetTresor::TfrmEtatDevCCPetTresor(const QString& genre, TFormMode acces, QWidget* owner)
    : TfrmCModeleDetail(owner),
      dm_(std::make_unique<TdmDevCCPetTresor>(*dmMain(), ContexteSession(), genre.isEmpty() ? QLatin1Char('C') : genre.front())),
      acces_(acces) {
    setObjectName(QStringLiteral("frmEtatDevCCPetTresor"));
    setWindowTitle(L("Etat de développement Compte ") + genre);
    lbCompte = new QLabel(PanelDetail);
    lbSolde = new QLabel(PanelDetail);
    auto* g = new QGridLayout(PanelDetail);
    auto* i = new QGroupBox(L(" I "), PanelDetail);
    auto* li = new QVBoxLayout(i);
    li->addWidget(lbCompte);
    li->addWidget(lbSolde);
    g->addWidget(i, 0, 0, 1, 2);
    for (int n = 0; n < 4; ++n) {
        auto* boite = new QGroupBox(L(kTitres[static_cast<std::size_t>(n)]), PanelDetail);
        auto* lb = new QVBoxLayout(boite);
        auto* t = new QTableWidget(0, 3, boite);
        t->setObjectName(QStringLiteral("sg") + QLatin1String(kTypes[static_cast<std::size_t>(n)]));
        t->setHorizontalHeaderLabels({L("Nature des opérations"), L("Montant"), L("Date")});
        t->setSelectionBehavior(QAbstractItemView::SelectRows);
        t->setSelectionMode(QAbstractItemView::SingleSelection);
        t->setEditTriggers(QAbstractItemView::NoEditTriggers);
        t->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
        lb->addWidget(t);
        auto* total = new QLabel(boite);
        lb->addWidget(total);
        grilles[static_cast<std::size_t>(n)] = t;
        totaux[static_cast<std::size_t>(n)] = total;
        // Two grids a row below the account box: n = 0 and 1 go to row 1, n = 2 and 3 to row 2,
        // with even numbers on the left.
        g->addWidget(boite, 1 + n / 2, n % 2);
        // Copied into the handlers below, since each one must remember the type of its own grid
        // after the loop has ended.
        const QString type = QLatin1String(kTypes[static_cast<std::size_t>(n)]);
        // An empty grid has no cell to click: the grid becomes the active one as it takes the focus
        // or a click anywhere in it, so that its first operation can be added.
        t->installEventFilter(this);
        // Mouse presses reach the viewport of a table while the focus goes to the table itself, so
        // both are watched.
        t->viewport()->installEventFilter(this);
        connect(t, &QTableWidget::cellClicked, this, guarded([this, type] { Activer(type); }));
        // Activer comes first because ModifierOperation looks for its row in the active grid.
        connect(t, &QTableWidget::cellDoubleClicked, this, guarded([this, type] {
                    Activer(type);
                    ModifierOperation();
                }));
    }
    btAjouter = new QPushButton(L("&Ajouter..."), PanelDetail);
    btModifier = new QPushButton(L("&Modifier..."), PanelDetail);
    btSupprimer = new QPushButton(L("&Supprimer..."), PanelDetail);
    btEnregistrer = new QPushButton(L("Enregistrer"), PanelBouton);
    btEditer = new QPushButton(L("Editer"), PanelBouton);
    if (auto* b = qobject_cast<QBoxLayout*>(PanelBouton->layout())) {
        // Both buttons are inserted at position 0, so the one inserted last, btEnregistrer, stands
        // first and btEditer follows it.
        b->insertWidget(0, btEditer);
        b->insertWidget(0, btEnregistrer);
    }
    auto* boutons = new QHBoxLayout;
    boutons->addWidget(btAjouter);
    boutons->addWidget(btModifier);
    boutons->addWidget(btSupprimer);
    g->addLayout(boutons, 3, 0, 1, 2);
    connect(btAjouter, &QPushButton::clicked, this, guarded([this] { AjouterOperation(); }));
    connect(btModifier, &QPushButton::clicked, this, guarded([this] { ModifierOperation(); }));
    connect(btSupprimer, &QPushButton::clicked, this, guarded([this] { SupprimerOperation(); }));
    connect(btEnregistrer, &QPushButton::clicked, this, guarded([this] { Enregistrer(); }));
    connect(btEditer, &QPushButton::clicked, this, guarded([this] { Editer(); }));
    // The dialog's own form access is fixed at standard whatever the caller's rights; those rights
    // act through lecture_ and the state of the buttons.
    SetFormAcces(fmStandard);
    AppliquerFormAcces();
    SetHelpContext(dm_->Genre() == QLatin1Char('C') ? 443 : 4441);
}

TfrmEtatDevCCPetTresor::~TfrmEtatDevCCPetTresor() = default;

void TfrmEtatDevCCPetTresor::ShowCreateModal(const QString& genre, TFormMode acces) {
    TfrmEtatDevCCPetTresor d(genre, acces);
    d.initialiser();
    ExecuterDialogue(d);
}

// Loads the window, both on opening and after a successful save, so it must leave every list and
// button matching what is stored. A failure while reading is reported and ends the method before
// the rights and the grids are updated.
void TfrmEtatDevCCPetTresor::initialiser() {
    try {
        // The balances are calculated before SoldeDebiteurs and PasDebiteur are consulted, as both
        // the label and the rights below depend on them.
        dm_->CalculerSoldes();
        const auto c = dm_->SelectionnerCompte();
        lbCompte->setText(L("Compte ") + c.numero + L("   ") + c.libelle.left(30) +
                          (dm_->Genre() == QLatin1Char('T')
                               ? (c.bic.isEmpty() ? L("   RIB : ") + c.rib : L("   BIC : ") + c.bic + L("   IBAN : ") + c.iban)
                               : QString()));
        lbSolde->setText(L("Solde : ") + MontantToStr(dm_->SoldeDebiteurs()));
        // lues_ stays as read until the next load, so that the save can compare it with the edited
        // operations_.
        lues_ = dm_->ChargerOperations();
        operations_ = lues_;
    } catch (const std::exception& e) {
        dmMain()->GererErreur(e, kTexteErreur, MessageJournal(419), QStringLiteral("TfrmEtatDevCCPetTresor.initialiser"));
        return;
    }
    // Two levels of right are told apart: fmModifyOnly and fmReadWrite both allow printing, but of
    // the two just fmReadWrite allows entering operations. With fmModifyOnly and a debit balance,
    // "Editer" is enabled while "Enregistrer" is hidden.
    const bool ecriture = acces_ == fmModifyOnly || acces_ == fmReadWrite;
    if (dm_->PasDebiteur() && ecriture) MessageDlgQOR(dmMain()->GetMessageTexte(474), mtWarning, mbOKOnly, 0);
    // Entering operations needs a debit balance to develop and the full access.
    lecture_ = dm_->PasDebiteur() || acces_ != fmReadWrite;
    btEnregistrer->setVisible(!lecture_);
    btEditer->setEnabled(ecriture);
    RemplirGrilles();
}

// Rebuilds the four grids and their totals from operations_; it has to run after each change to
// that list, because the rows refer to it by index. Without a debit balance no operation is shown,
// even if some were loaded.
void TfrmEtatDevCCPetTresor::RemplirGrilles() {
    for (int n = 0; n < 4; ++n) {
        QTableWidget* t = grilles[static_cast<std::size_t>(n)];
        t->setRowCount(0);
        Currency total;
        if (!dm_->PasDebiteur())
            for (std::size_t i = 0; i < operations_.size(); ++i) {
                const auto& o = operations_[i];
                // Operations with Etat 1 are marked for deletion: they leave the grid and the
                // total but stay in operations_, where the save still finds them.
                if (o.Etat == 1 || o.TypeOperation != QLatin1String(kTypes[static_cast<std::size_t>(n)])) continue;
                const int r = t->rowCount();
                t->insertRow(r);
                auto* nature = new QTableWidgetItem(o.Nature);
                // The row number in a grid is not the index in operations_, so the index travels
                // with the first cell. With the types EA, DD, EA, the second row of the first grid
                // holds index 2.
                nature->setData(Qt::UserRole, static_cast<int>(i));
                t->setItem(r, 0, nature);
                t->setItem(r, 1, new QTableWidgetItem(MontantToStr(o.Montant)));
                t->setItem(r, 2, new QTableWidgetItem(TexteDateExercice(o.DateOperation)));
                total += o.Montant;
            }
        totaux[static_cast<std::size_t>(n)]->setText(L("Total : ") + MontantToStr(total));
    }
    btAjouter->setEnabled(!lecture_);
    btModifier->setEnabled(!lecture_);
    btSupprimer->setEnabled(!lecture_);
}

// Sets the type used by the next addition and by indexCourant.
void TfrmEtatDevCCPetTresor::Activer(const QString& type) {
    actif_ = type;
    // Only the active grid keeps a selection: the row "Modifier" and "Supprimer" act on is in it.
    for (int n = 0; n < 4; ++n)
        if (n != Rang(type)) grilles[static_cast<std::size_t>(n)]->clearSelection();
}

// Watches without consuming: the event goes on to the base class in every case, so the table still
// handles its own clicks and focus.
bool TfrmEtatDevCCPetTresor::eventFilter(QObject* objet, QEvent* e) {
    if (e->type() == QEvent::FocusIn || e->type() == QEvent::MouseButtonPress)
        for (int n = 0; n < 4; ++n) {
            QTableWidget* t = grilles[static_cast<std::size_t>(n)];
            if (t && (objet == t || objet == t->viewport())) {
                Activer(QLatin1String(kTypes[static_cast<std::size_t>(n)]));
                // On gaining focus, a filled grid without a current row gets its first one, so
                // that the buttons have something to act on. This is not done on a mouse press,
                // where the click itself chooses the row.
                if (e->type() == QEvent::FocusIn && t->rowCount() > 0 && t->currentRow() < 0) t->selectRow(0);
            }
        }
    return TfrmCModeleDetail::eventFilter(objet, e);
}

// Returns an index in operations_, not a grid row, or -1 when the active grid has no current row.
// Callers must test for -1 before converting it to an unsigned index.
int TfrmEtatDevCCPetTresor::indexCourant() const {
    const QTableWidget* t = grilles[static_cast<std::size_t>(Rang(actif_))];
    const int r = t->currentRow();
    if (r < 0 || !t->item(r, 0)) return -1;
    return t->item(r, 0)->data(Qt::UserRole).toInt();
}

// The new operation takes the type of the active grid and starts at the working date. It joins
// operations_ when the dialog is validated; nothing is stored before Enregistrer.
void TfrmEtatDevCCPetTresor::AjouterOperation() {
    if (lecture_) return;
    TdmDevCCPetTresor::TOperationDev o;
    o.TypeOperation = actif_;
    o.DateOperation = ContexteSession().dateTravail;
    if (!TfrmDetailOpDevCCPetTresor::Saisir(this, fmAjout, dm_->Genre() == QLatin1Char('C') ? L("CCP") : L("Trésor"), o)) return;
    operations_.push_back(o);
    RemplirGrilles();
    btEditer->setEnabled(false);  // what is shown is no longer what is saved
}

void TfrmEtatDevCCPetTresor::ModifierOperation() {
    const int i = indexCourant();
    if (lecture_ || i < 0) return;
    auto& o = operations_[static_cast<std::size_t>(i)];
    // The dialog works on a copy, so cancelling, or validating without a change, leaves the
    // operation and its state untouched.
    auto copie = o;
    if (!TfrmDetailOpDevCCPetTresor::Saisir(this, fmModification, dm_->Genre() == QLatin1Char('C') ? L("CCP") : L("Trésor"),
                                            copie))
        return;
    // An operation with an id gets state 2, meaning changed; one with id -1 keeps the state it
    // had. A deletion mark cannot be overwritten here, since operations with Etat 1 have no row to
    // select.
    if (o.DeveloppementCcpTresorId != -1) copie.Etat = 2;
    o = copie;
    RemplirGrilles();
    // As after an addition, printing waits for a save, because initialiser is what enables the
    // button again.
    btEditer->setEnabled(false);
}

void TfrmEtatDevCCPetTresor::SupprimerOperation() {
    const int i = indexCourant();
    if (lecture_ || i < 0) return;
    if (MessageDlgQOR(L("Etes-vous sûr de vouloir supprimer cette opération ?"), mtConfirmation, mbYesNo, 0) != mrYes) return;
    // The operation is marked, not erased, so the indexes of the others do not shift and the save
    // learns what to delete.
    operations_[static_cast<std::size_t>(i)].Etat = 1;
    RemplirGrilles();
    btEditer->setEnabled(false);
}

// Saves the whole working list in one call. An exception or a refusal shows its message and
// returns with operations_ intact, so the user can correct the entries and try again.
void TfrmEtatDevCCPetTresor::Enregistrer() {
    if (lecture_) return;
    TdmDevCCPetTresor::Resultat r;
    try {
        r = dm_->EnregistrerOperations(operations_, lues_);
    } catch (const std::exception& e) {
        dmMain()->GererErreur(e, kTexteErreur, MessageJournal(476), QStringLiteral("TfrmEtatDevCCPetTresor.valider"));
        return;
    }
    if (!r.enregistre) {
        MessageDlgQOR(r.texte, mtWarning, mbOKOnly, 0);
        return;
    }
    // Reading again renews lues_, against which the next save compares, and drops the marks left
    // in operations_.
    initialiser();
}

// Prints for the two accesses that allow it, even when operations cannot be entered.
void TfrmEtatDevCCPetTresor::Editer() {
    if (acces_ != fmModifyOnly && acces_ != fmReadWrite) return;
    // Tests lues_, the saved operations, rather than the working copy. The message is just
    // information: the printing goes on after it.
    if (!dm_->PasDebiteur() && lues_.empty())
        MessageDlgQOR(dmMain()->GetMessageTexte(dm_->Genre() == QLatin1Char('C') ? 472 : 473), mtInformation, mbOKOnly, 0);
    try {
        dm_->Editer(TEntetePage::Courant(), [this](report::Report& r) { report::ui::preview(r, this); });
    } catch (const std::exception& e) {
        dmMain()->GererErreur(e, kTexteErreur, kJournalErreur, QStringLiteral("frmEtatDevCCPetTresor.btEditerClick"));
    }
}

TfrmDetailOpDevCCPetTresor::TfrmDetailOpDevCCPetTresor(QWidget* owner) : TfrmCModeleDetail(owner) {
    setObjectName(QStringLiteral("frmDetailOpDevCCPetTresor"));
    edNature = new QLineEdit(PanelDetail);
    edNature->setMaxLength(30);
    edMontant = new TNombreCurrency(PanelDetail);
    edDate = new TDateEdit(PanelDetail);
    // No date after the working date can be picked; the year 2100 is a mere upper bound for a
    // session without a valid working date.
    edDate->setMaximumDate(ContexteSession().dateTravail.isValid() ? ContexteSession().dateTravail : QDate(2100, 1, 1));
    auto* g = new QGridLayout(PanelDetail);
    g->addWidget(new QLabel(L("Nature"), PanelDetail), 0, 0);
    g->addWidget(edNature, 0, 1);
    g->addWidget(new QLabel(L("Montant"), PanelDetail), 1, 0);
    g->addWidget(edMontant, 1, 1);
    g->addWidget(new QLabel(L("Date passation des écritures"), PanelDetail), 2, 0);
    g->addWidget(edDate, 2, 1);
    SetHelpContext(4431);
}

// Runs the dialog on `op` and returns true when the caller has something to take over. On false
// `op` is unchanged, whether the user cancelled or validated the same values.
bool TfrmDetailOpDevCCPetTresor::Saisir(QWidget* owner, TFormAcces mode, const QString& genre,
                                        TdmDevCCPetTresor::TOperationDev& op) {
    TfrmDetailOpDevCCPetTresor d(owner);
    d.SetFormAcces(mode);
    d.AppliquerFormAcces();
    d.setWindowTitle(TfrmCModeleDetail::CaptionOf(mode).trimmed() + L(" d'une opération de développement compte ") + genre);
    d.edNature->setText(op.Nature);
    d.edMontant->SetValue(op.Montant);
    d.edDate->setDate(op.DateOperation.isValid() ? op.DateOperation : ContexteSession().dateTravail);
    if (ExecuterDialogue(d) != QDialog::Accepted) return false;
    // The comparison below uses the trimmed text, so adding a space after an unchanged "Loyer"
    // does not count as a modification.
    const QString nature = d.edNature->text().trimmed();
    const Currency montant = d.edMontant->GetValue();
    const QDate date = d.edDate->date();
    // This test is skipped in creation, where a validated operation must be added even if it
    // equals the proposed values.
    if (mode != fmAjout && nature == op.Nature && montant == op.Montant && date == op.DateOperation) return false;
    op.Nature = nature;
    op.Montant = montant;
    op.DateOperation = date;
    return true;
}

// ControlerOperationCCP returns 0 for a valid entry, otherwise the number of the message to show.
// That number also tells which field takes the focus: 469 the nature, 161 the amount, any other
// the date.
bool TfrmDetailOpDevCCPetTresor::ControlerEcran() {
    const int m = ControlerOperationCCP(edNature->text(), edMontant->GetValue(), edDate->date(), ContexteSession());
    if (m == 0) return true;
    MessageDlgQOR(dmMain()->GetMessageTexte(m), mtWarning, mbOKOnly, 0);
    (m == 469 ? static_cast<QWidget*>(edNature) : m == 161 ? static_cast<QWidget*>(edMontant) : edDate)->setFocus();
    return false;
}

// Attaches the two windows to their menu actions; neither opens when the access is fmNone.
void RegisterPostalTreasuryWindows() {
    TMainForm::RegisterOpener(QStringLiteral("ActionDeveloppementCCP"), [](const ActionDef&, TFormMode mode) {
        if (mode == fmNone) return;
        // This data module serves the check below and ends with the handler; the window creates
        // its own. An agency without a CCP gets a message instead of a window.
        TdmDevCCPetTresor dm(*dmMain(), ContexteSession(), QLatin1Char('C'));
        if (!dm.AgenceACCP()) {
            MessageDlgQOR(dmMain()->GetMessageTexte(502), mtWarning, mbOKOnly, 0);
            return;
        }
        TfrmEtatDevCCPetTresor::ShowCreateModal(QStringLiteral("CCP"), mode);
    });
    TMainForm::RegisterOpener(QStringLiteral("ActionDeveloppementTresor"), [](const ActionDef&, TFormMode mode) {
        if (mode == fmNone) return;
        // Called before the window is created; its result is not used, so the treasury window
        // opens whatever it reports.
        handover::AvertirBrouillards(*dmMain());
        TfrmEtatDevCCPetTresor::ShowCreateModal(QString::fromUtf8("Trésor"), mode);
    });
}

}  // namespace qor::ledrin::developments
