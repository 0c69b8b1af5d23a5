/*
 * Lets the user choose what a balance print covers and returns that choice, without printing
 * anything itself. Executer builds the dialog, has Preparer read the layouts and the lists and
 * check the button that matches the tree's node, then runs it modally. Checking a radio button
 * runs the matching choisir method, which opens the controls this choice needs and empties the
 * lists it does not use. OK goes through Controler first, and Choix then turns the state of the
 * controls into a TChoixImpression. The rows of the layout grid and balances_ share their order,
 * which Choix relies on.
 */
#include "ledrin/ledger/ui/balance_print_dialog.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "framework/message_dialog.h"
#include "framework/ui/child_window_host.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/standard_buttons.h"
#include "framework/ui/typed_combo.h"

namespace qor::ledrin::ledger {

namespace {

constexpr int kAide = 426;
// The role under which both lists keep their key: the class digit as an int in cbClasse, the
// account identifier as a qlonglong in cbCompte. Preparer and Choix read it back, so writer and
// readers must keep the same role.
constexpr int kRoleId = Qt::UserRole + 1;

}  // namespace

TfrmImpBalancesPersos::TfrmImpBalancesPersos(TdmBalances& dm, QWidget* parent) : QDialog(parent), dm_(dm) {
    setWindowTitle(QStringLiteral("Edition de la balance"));
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* layout = new QVBoxLayout(this);
    // With a fixed size constraint the dialog follows its layout's size hint, so it grows when
    // pnlPerso is shown and shrinks when it is hidden.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    auto* choix = new QFrame(this);
    auto* grille = new QGridLayout(choix);
    rbTout = new QRadioButton(QStringLiteral("&Toute la balance"), choix);
    rbClasse = new QRadioButton(QStringLiteral("Une &classe"), choix);
    rbCompte = new QRadioButton(QStringLiteral("Un c&ompte"), choix);
    rbPerso = new QRadioButton(QStringLiteral("Balance &personnalisée"), choix);
    cbClasse = new TComboPositionAuto(choix);
    cbCompte = new TComboPositionAuto(choix);
    cbCompte->setMinimumWidth(320);
    grille->addWidget(rbTout, 0, 0);
    grille->addWidget(rbClasse, 1, 0);
    grille->addWidget(cbClasse, 1, 1);
    grille->addWidget(rbCompte, 2, 0);
    grille->addWidget(cbCompte, 2, 1);
    grille->addWidget(rbPerso, 3, 0);
    layout->addWidget(choix);

    chkSautPage = new QCheckBox(QStringLiteral("Saut de page entre chaque classe"), this);
    chkSautPage->setChecked(true);
    layout->addWidget(chkSautPage);

    pnlPerso = new QFrame(this);
    auto* persoLayout = new QVBoxLayout(pnlPerso);
    lbPerso = new QLabel(QStringLiteral("Sélectionnez le modèle de balance personnalisée à éditer"), pnlPerso);
    grPerso = new QTableWidget(pnlPerso);
    grPerso->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grPerso->setSelectionBehavior(QAbstractItemView::SelectRows);
    grPerso->setSelectionMode(QAbstractItemView::SingleSelection);
    grPerso->verticalHeader()->hide();
    grPerso->setMinimumWidth(640);
    persoLayout->addWidget(lbPerso);
    persoLayout->addWidget(grPerso);
    pnlPerso->hide();
    layout->addWidget(pnlPerso);

    auto* boutons = new QHBoxLayout;
    btnOK = BoutonGere<TBoutonOK>(this);  // closes only once the choice is complete
    btnOK->setDefault(true);
    btnAnnuler = new TBoutonAnnuler(this);
    btnAide = new TBoutonAide(this);
    boutons->addStretch(1);
    boutons->addWidget(btnOK);
    boutons->addWidget(btnAnnuler);
    boutons->addWidget(btnAide);
    layout->addLayout(boutons);

    connect(btnOK, &QPushButton::clicked, this, guarded([this] {
                if (Controler()) done(mrOk);
            }));
    connect(btnAide, &QPushButton::clicked, this, guarded([] { ShowHelpContext(kAide); }));
    // Checking one choice sets the others' controls; the buttons exclude one another by themselves.
    connect(rbTout, &QRadioButton::toggled, this, guarded([this](bool on) { if (on) choisirTout(); }));
    // toggled also fires for the button that loses its check; the test on `on` makes a change of
    // choice run one handler, that of the button newly checked.
    connect(rbClasse, &QRadioButton::toggled, this, guarded([this](bool on) { if (on) choisirClasse(); }));
    connect(rbCompte, &QRadioButton::toggled, this, guarded([this](bool on) { if (on) choisirCompte(); }));
    connect(rbPerso, &QRadioButton::toggled, this, guarded([this](bool on) { if (on) choisirPerso(); }));
}

// `choix` is written after mrOk alone, so a cancelled dialog leaves the caller's value as it was.
// Preparer must come before exec, since the constructor leaves the lists and the grid empty.
int TfrmImpBalancesPersos::Executer(TdmBalances& dm, QChar valeurs, const QString& typeNoeud,
                                    const QString& cleNoeud, TChoixImpression& choix, QWidget* parent) {
    TfrmImpBalancesPersos dialogue(dm, parent);
    dialogue.Preparer(valeurs, typeNoeud, cleNoeud);
    const int resultat = dialogue.exec();
    if (resultat == mrOk) choix = dialogue.Choix();
    return resultat;
}

// The order counts: valeurs_ is set before RemplirListes, which filters the accounts by it,
// balances_ is loaded before rbPerso is enabled or not, and the lists are filled before a line is
// looked up in them.
void TfrmImpBalancesPersos::Preparer(QChar valeurs, const QString& typeNoeud, const QString& cleNoeud) {
    valeurs_ = valeurs;
    // Ends any transaction left open, so that the layouts and accounts are read afresh.
    dm_.Main().RafraichirInstantane();
    remplirBalances();
    RemplirListes();

    if (valeurs == QLatin1Char('I')) {
        setWindowTitle(QStringLiteral("Edition de la balance des valeurs inactives"));
        // For inactive values the choice is the whole balance or one account: the class and the
        // custom layouts are closed. cbCompte is opened again by choisirCompte if the account
        // choice is checked.
        rbClasse->setEnabled(false);
        rbPerso->setEnabled(false);
        chkSautPage->setChecked(false);
        chkSautPage->setEnabled(false);
        cbClasse->setEnabled(false);
        cbCompte->setEnabled(false);
    } else {
        setWindowTitle(QStringLiteral("Edition de la balance des valeurs générales"));
        chkSautPage->setChecked(true);
        rbPerso->setEnabled(!balances_.empty());
    }

    // A class node is taken up for general values alone. A "CLA" node under 'I' falls through to
    // the last branch and checks the whole balance, as its class button is disabled.
    if (typeNoeud == QLatin1String("CLA") && valeurs == QLatin1Char('G')) {
        rbClasse->setChecked(true);
        // findData gives -1 for a class without a line in the list; nothing is then preselected
        // and Controler will ask for a class. The key "4" becomes the int 4, the type
        // RemplirListes stored.
        cbClasse->setCurrentIndex(cbClasse->findData(cleNoeud.toInt(), kRoleId));
    } else if (typeNoeud == QLatin1String("CPT")) {
        rbCompte->setChecked(true);
        // The number and its separator: 4111 must not take the line of 41110.
        const QString debut = cleNoeud + QStringLiteral(" - ");
        // If no line begins with the number, the list keeps no current line and OK is refused
        // until an account is chosen.
        for (int i = 0; i < cbCompte->count(); ++i)
            if (cbCompte->itemText(i).startsWith(debut)) {
                cbCompte->setCurrentIndex(i);
                break;
            }
    } else {
        rbTout->setChecked(true);
    }
}

// Row r of the grid shows balances_[r], and Choix goes back from the current row to the layout by
// that index. Sorting or filtering the grid would break the link.
void TfrmImpBalancesPersos::remplirBalances() {
    balances_ = dm_.BalancesPersos();
    grPerso->clear();
    grPerso->setColumnCount(10);
    QStringList titres{QStringLiteral("BALANCE_ID"), QStringLiteral("Code")};
    // Ten columns: 0 holds the identifier and is hidden, 1 the code, 2 to 9 the classes. Class 1
    // has index 0 and goes to column 2, class 8 has index 7 and goes to column 9.
    for (int c = 1; c <= 8; ++c) titres << QStringLiteral("Classe %1").arg(c);
    grPerso->setHorizontalHeaderLabels(titres);
    grPerso->setColumnHidden(0, true);
    grPerso->setRowCount(static_cast<int>(balances_.size()));
    for (int r = 0; r < grPerso->rowCount(); ++r) {
        const TBalancePerso& b = balances_[static_cast<size_t>(r)];
        grPerso->setItem(r, 0, new QTableWidgetItem(QString::number(b.balanceId)));
        grPerso->setItem(r, 1, new QTableWidgetItem(b.code));
        for (int c = 0; c < 8; ++c) {
            auto* cell = new QTableWidgetItem(TdmBalances::ClasseGetText(b.classes[static_cast<size_t>(c)]));
            cell->setTextAlignment(Qt::AlignCenter);
            grPerso->setItem(r, 2 + c, cell);
        }
    }
    // Gives the grid a current row from the start, so that Choix finds a layout even if the user
    // clicks no row.
    if (grPerso->rowCount() > 0) grPerso->selectRow(0);
}

// One pass fills both lists. A class gets a line when it differs from that of the account before,
// so the accounts must arrive grouped by class: 1, 1, 4 gives two class lines, while 1, 4, 1 would
// give three.
void TfrmImpBalancesPersos::RemplirListes() {
    cbClasse->clear();
    cbCompte->clear();
    QString precedente;
    bool premiere = true;
    for (const TCompteBalance& c : dm_.SelectionComptesBalance(valeurs_)) {
        cbCompte->addItem(c.numero.trimmed() + QStringLiteral(" - ") + c.libelle.trimmed());
        cbCompte->setItemData(cbCompte->count() - 1, QVariant::fromValue<qlonglong>(c.compteId), kRoleId);
        const QString classe = c.classe.trimmed();
        // `premiere` gives the first account its class line even when that class is blank and so
        // equals the initial `precedente`.
        if (premiere || classe != precedente) {
            cbClasse->addItem(classe + QStringLiteral(" - Classe ") + classe);
            cbClasse->setItemData(cbClasse->count() - 1, classe.toInt(), kRoleId);
        }
        premiere = false;
        precedente = classe;
    }
    // Adding a first item to an empty combo box makes it current; both lists are reset so that no
    // class or account seems chosen before the user picks one.
    vider(cbClasse);
    vider(cbCompte);
}

// The text is cleared separately because setCurrentIndex(-1) changes nothing when the index is
// already -1, and a half-typed entry would stay.
void TfrmImpBalancesPersos::vider(TComboPositionAuto* combo) {
    combo->setCurrentIndex(-1);
    combo->clearEditText();
}

void TfrmImpBalancesPersos::choisirTout() {
    cbClasse->setEnabled(false);
    cbCompte->setEnabled(false);
    vider(cbClasse);
    vider(cbCompte);
    pnlPerso->hide();
    grPerso->setEnabled(false);
    lbPerso->setEnabled(false);
    chkSautPage->setEnabled(true);
    chkSautPage->setChecked(true);
}

void TfrmImpBalancesPersos::choisirClasse() {
    // Choix reads the box even while it is disabled, so it has to be unchecked as well as closed:
    // a single class leaves no change of class to break at.
    chkSautPage->setChecked(false);
    chkSautPage->setEnabled(false);
    cbCompte->setEnabled(false);
    vider(cbCompte);
    pnlPerso->hide();
    cbClasse->setEnabled(true);
    // While Preparer runs the dialog is not yet shown, so the focus moves only when the user makes
    // the choice on screen.
    if (cbClasse->isVisible()) cbClasse->setFocus();
}

void TfrmImpBalancesPersos::choisirCompte() {
    chkSautPage->setEnabled(false);
    chkSautPage->setChecked(false);
    cbClasse->setEnabled(false);
    vider(cbClasse);
    pnlPerso->hide();
    cbCompte->setEnabled(true);
    if (cbCompte->isVisible()) cbCompte->setFocus();
}

void TfrmImpBalancesPersos::choisirPerso() {
    cbClasse->setEnabled(false);
    cbCompte->setEnabled(false);
    vider(cbClasse);
    vider(cbCompte);
    pnlPerso->show();
    grPerso->setEnabled(true);
    lbPerso->setEnabled(true);
    // The box is opened but keeps its state: still checked when coming from the whole balance,
    // unchecked when coming from a class or an account.
    chkSautPage->setEnabled(true);
}

// Returning false keeps the dialog open, since btnOK's handler calls done() on true alone. The
// focus goes to the list that lacks a choice.
bool TfrmImpBalancesPersos::Controler() {
    if (rbClasse->isChecked() && cbClasse->currentIndex() < 0) {
        MessageDlgQOR(QStringLiteral("Choisissez la classe à éditer parmi les classes mouvementées."), mtWarning,
                      mbOKOnly, 0);
        cbClasse->setFocus();
        return false;
    }
    if (rbCompte->isChecked() && cbCompte->currentIndex() < 0) {
        MessageDlgQOR(QStringLiteral("Choisissez le compte à éditer parmi les comptes mouvementés."), mtWarning,
                      mbOKOnly, 0);
        cbCompte->setFocus();
        return false;
    }
    return true;
}

TChoixImpression TfrmImpBalancesPersos::Choix() const {
    TChoixImpression c;
    c.sautPage = chkSautPage->isChecked();
    // The value 1 for the eight classes is the starting point; the whole balance keeps it, and so
    // does one account, which is singled out by compteId instead.
    c.classes.fill(1);
    if (rbClasse->isChecked()) {
        c.classes.fill(3);
        const int n = cbClasse->currentData(kRoleId).toInt();
        // Class 4 gives 3, 3, 3, 1, 3, 3, 3, 3. The range test keeps the index inside the array; a
        // class outside 1 to 8 leaves the eight values at 3.
        if (n >= 1 && n <= 8) c.classes[static_cast<size_t>(n - 1)] = 1;
    } else if (rbCompte->isChecked()) {
        c.compteId = cbCompte->currentData(kRoleId).toLongLong();
    } else if (rbPerso->isChecked()) {
        const int r = grPerso->currentRow();
        // currentRow is -1 when the grid has no current cell; balanceId and code then keep their
        // defaults and the classes stay at 1.
        if (r >= 0 && r < static_cast<int>(balances_.size())) {
            const TBalancePerso& b = balances_[static_cast<size_t>(r)];
            c.balanceId = b.balanceId;
            c.code = b.code;
            c.classes = b.classes;
        }
    }
    return c;
}

}  // namespace qor::ledrin::ledger
