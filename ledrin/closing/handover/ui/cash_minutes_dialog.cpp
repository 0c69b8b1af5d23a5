// The cash minutes' dialog and its active-value dialog over TdmPVCaisse.
#include "ledrin/closing/handover/ui/cash_minutes_dialog.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QVBoxLayout>

#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/report_heading.h"
#include "framework/tools.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/session.h"
#include "platform/db/db_error.h"
#include "platform/report/ui/preview_dialog.h"

namespace qor::ledrin::handover {

namespace {

// Shown when printing fails on a conflict or on a duplicate key; other errors get their own text.
const QString kModifiee = QStringLiteral(
    "Les informations que vous manipulez ont été modifiées par un autre utilisateur et ne peuvent pas être "
    "sauvegardées.");

// One denomination of the count. The suffix names its two fields and is what ties it to the row
// read from the base; the last member is 'B' for a note and 'P' for a coin.
struct RangNumeraire {
    const char* suffixe;
    const char* libelle;
    char billetPiece;
};

// The count fields of each zone: the euro's seven notes and eight coins, the Pacific franc's four
// notes and seven coins.
const RangNumeraire kEuro[] = {{"500", "500 Euros", 'B'}, {"200", "200 Euros", 'B'}, {"100", "100 Euros", 'B'},
                               {"50", "50 Euros", 'B'},   {"20", "20 Euros", 'B'},   {"10", "10 Euros", 'B'},
                               {"5", "5 Euros", 'B'},     {"2", "2 Euros", 'P'},     {"1", "1 Euro", 'P'},
                               {"050", "0,50 Euro", 'P'}, {"020", "0,20 Euro", 'P'}, {"010", "0,10 Euro", 'P'},
                               {"005", "0,05 Euro", 'P'}, {"002", "0,02 Euro", 'P'}, {"001", "0,01 Euro", 'P'}};
// Some suffixes, such as 500 and 5, are also in the euro's table. A dialog is built from one table
// only, so its field names stay distinct.
const RangNumeraire kFranc[] = {{"10000", "10000 Francs", 'B'}, {"5000", " 5000 Francs", 'B'},
                                {"1000", " 1000 Francs", 'B'},  {"500", "  500 Francs", 'B'},
                                {"100", "100 Francs", 'P'},     {"50", " 50 Francs", 'P'},
                                {"20", " 20 Francs", 'P'},      {"10", " 10 Francs", 'P'},
                                {"5", "  5 Francs", 'P'},       {"2", "  2 Francs", 'P'},
                                {"1", "  1 Franc", 'P'}};

// Creates a display-only amount: these fields are filled by the code, from the counts or from the
// account's balance.
TNumberEdit* montant(QWidget* parent) {
    auto* e = new TNumberEdit(parent);
    e->SetDecimalCount(2);
    e->setReadOnly(true);
    return e;
}

// A caller may supply its own way of running the dialog in place of the modal loop; with none set,
// exec() is used.
int executer(const std::function<int(QDialog&)>& executeur, QDialog& d) { return executeur ? executeur(d) : d.exec(); }

}  // namespace

TfrmVisuPVdeCaisse::TfrmVisuPVdeCaisse(QWidget* owner) : TfrmCModeleDetailEditer(owner) {
    setObjectName(QStringLiteral("frmVisuPVdeCaisse"));
    resize(760, 560);
    dm_ = std::make_unique<TdmPVCaisse>(*dmMain(), ContexteSession());
    BtAppliquer->setText(QStringLiteral("Enregistrer"));
    // "Editer" prints here, the dialog staying open.
    QObject::disconnect(btEditer, &QPushButton::clicked, nullptr, nullptr);
    // Has to come after the disconnect, which drops every receiver of the click and would drop
    // this one too.
    connect(btEditer, &QPushButton::clicked, this, guarded([this] { btEditerClick(); }));

    const bool franc = ContexteSession().codeMetropole == QLatin1Char('T');
    auto* l = new QHBoxLayout(PanelDetail);
    auto* gbNumeraire = new QGroupBox(QStringLiteral("Numéraire"), PanelDetail);
    auto* ln = new QVBoxLayout(gbNumeraire);
    // Index 0 is the notes and 1 the coins, for the groups and for their grids alike.
    QGroupBox* groupes[2] = {new QGroupBox(QStringLiteral("Billets"), gbNumeraire),
                             new QGroupBox(QStringLiteral("Pièces"), gbNumeraire)};
    QGridLayout* grilles[2];
    for (int g = 0; g < 2; ++g) {
        grilles[g] = new QGridLayout(groupes[g]);
        grilles[g]->addWidget(new QLabel(QStringLiteral("Qté"), groupes[g]), 0, 1);
        grilles[g]->addWidget(new QLabel(QStringLiteral("Montant"), groupes[g]), 0, 2);
        ln->addWidget(groupes[g]);
    }
    // Adds one row to the notes or to the coins and records its widgets in lignes_. The next free
    // row is read from the grid: row 0 holds the headings, so the first denomination goes to row
    // 1.
    const auto ajouter = [&](const RangNumeraire& r) {
        const int g = r.billetPiece == 'B' ? 0 : 1;
        QGroupBox* parent = groupes[g];
        LigneNumeraire n;
        n.suffixe = QString::fromLatin1(r.suffixe);
        n.billetPiece = QLatin1Char(r.billetPiece);
        n.libelle = new QLabel(QString::fromUtf8(r.libelle), parent);
        n.quantite = new QLineEdit(parent);
        n.quantite->setObjectName(QStringLiteral("CedQte") + n.suffixe);
        // Four characters and the 0 to 9999 range bound a count; the amount is then the count
        // times the unit value.
        n.quantite->setMaxLength(4);
        n.quantite->setValidator(new QIntValidator(0, 9999, n.quantite));
        n.quantite->setAlignment(Qt::AlignRight);
        n.montant = montant(parent);
        n.montant->setObjectName(QStringLiteral("cedMontant") + n.suffixe);
        const int ligne = grilles[g]->rowCount();
        grilles[g]->addWidget(n.libelle, ligne, 0);
        grilles[g]->addWidget(n.quantite, ligne, 1);
        grilles[g]->addWidget(n.montant, ligne, 2);
        lignes_.push_back(n);
    };
    if (franc)
        for (const RangNumeraire& r : kFranc) ajouter(r);
    else
        for (const RangNumeraire& r : kEuro) ajouter(r);
    // The totals are placed once the denominations are in, so that rowCount() puts them on the row
    // below the last one.
    cedTotalBillets = montant(groupes[0]);
    cedTotalPieces = montant(groupes[1]);
    grilles[0]->addWidget(cedTotalBillets, grilles[0]->rowCount(), 2);
    grilles[1]->addWidget(cedTotalPieces, grilles[1]->rowCount(), 2);
    auto* totaux = new QFormLayout;
    cedTotalSaisi = montant(gbNumeraire);
    cedSoldeCompte = montant(gbNumeraire);
    totaux->addRow(QStringLiteral("Total saisi"), cedTotalSaisi);
    totaux->addRow(QStringLiteral("Solde du compte"), cedSoldeCompte);
    ln->addLayout(totaux);
    l->addWidget(gbNumeraire);

    auto* gbValeurs = new QGroupBox(QStringLiteral("Valeurs actives"), PanelDetail);
    auto* lv = new QVBoxLayout(gbValeurs);
    sgValeursActives = new TVeskStringGrid(gbValeurs);
    sgValeursActives->SetColCount(3);
    sgValeursActives->setHorizontalHeaderLabels({QString(), QStringLiteral(" Libellé"), QStringLiteral("Montant")});
    // The hidden column holds each value's position in valeurs_. Rows and positions differ as soon
    // as a value is waiting for deletion.
    sgValeursActives->setColumnHidden(0, true);
    sgValeursActives->setColumnWidth(1, 220);
    sgValeursActives->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgValeursActives->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgValeursActives->setContextMenuPolicy(Qt::ActionsContextMenu);
    lv->addWidget(sgValeursActives);
    l->addWidget(gbValeurs, 1);
    // Builds an action of the grid. The help text has two parts split by "|": the first becomes
    // the tooltip, the second the status bar text.
    const auto action = [this](const QString& texte, const QString& aide, const QKeySequence& touche, auto handler) {
        auto* a = new QAction(texte, this);
        a->setToolTip(aide.section(QLatin1Char('|'), 0, 0));
        a->setStatusTip(aide.section(QLatin1Char('|'), 1));
        // The shortcuts act only while the grid has the focus.
        a->setShortcut(touche);
        a->setShortcutContext(Qt::WidgetShortcut);
        connect(a, &QAction::triggered, this, guarded(handler));
        // Belonging to the grid is what gives the shortcut a widget to act on, and what lists the
        // action in the context menu.
        sgValeursActives->addAction(a);
        return a;
    };
    ActionAjouter = action(QStringLiteral("Ajouter"), QStringLiteral("Ajouter|Ajouter une ligne d'encaissement"),
                           QKeySequence(Qt::Key_Insert), [this] { ActionAjouterExecute(); });
    ActionModifier = action(QStringLiteral("Modifier"), QStringLiteral("Modifier|Modifier une ligne d'encaissement"),
                            QKeySequence(), [this] { ActionModifierExecute(); });
    ActionSupprimer = action(QStringLiteral("Supprimer"), QStringLiteral("Supprimer|Supprimer une ligne d'encaissement"),
                             QKeySequence(Qt::Key_Delete), [this] { ActionSupprimerExecute(); });
    // A double click calls the method directly rather than through the action, so the action's
    // enabled state is tested here.
    connect(sgValeursActives, &QTableWidget::cellDoubleClicked, this, guarded([this](int, int) {
                if (ActionModifier->isEnabled()) ActionModifierExecute();
            }));

    // The handlers keep a reference to their element of lignes_, so the vector must be complete by
    // now and must not grow or be rebuilt afterwards.
    for (LigneNumeraire& n : lignes_) {
        QLineEdit* q = n.quantite;
        connect(q, &QLineEdit::textChanged, this, guarded([this, &n](const QString& texte) {
                    // A change of a count: its amount, the totals, and nothing printable until saved.
                    if (!chargement_) btEditer->setEnabled(false);
                    // Three notes of 50 give 150.00. Empty text converts to 0, so a cleared field
                    // brings its amount back to zero. The amount is set before CalculTotaux(),
                    // which adds up the amounts and not the counts.
                    n.montant->SetCurrencyValue(n.valeur * texte.trimmed().toLongLong());
                    CalculTotaux();
                }));
        connect(q, &QLineEdit::editingFinished, this, [q] {
            if (q->text().trimmed().isEmpty()) q->setText(QStringLiteral("0"));
        });
    }
}

TfrmVisuPVdeCaisse::~TfrmVisuPVdeCaisse() = default;

// Finds a count field by its suffix, whatever the case. The result is null when the zone's table
// has no such denomination, such as "10000" in the euro's.
QLineEdit* TfrmVisuPVdeCaisse::Quantite(const QString& suffixe) const {
    for (const LigneNumeraire& n : lignes_)
        if (n.suffixe.compare(suffixe, Qt::CaseInsensitive) == 0) return n.quantite;
    return nullptr;
}

// Settles the access level and the scope, sets the form accordingly, then loads it. Returns false
// when the dialog must not be shown, either because loading threw or because the base refused the
// count; the user has had the message by then.
bool TfrmVisuPVdeCaisse::Preparer(int niveauAcces, int origine) {
    origine_ = origine;
    niveau_ = niveauAcces;
    SetHelpContext(origine == 1 ? 442 : 6341);
    portee_ = dm_->Portee(origine);
    if (portee_ == 2) {
        // An attached establishment counts its own cash only for a change of the accounting map.
        const auto p = dm_->SelectionnerInfoPassation(ContexteSession().etablissementId);
        // Level 1 is viewing only. It is set before the form's access is worked out, so the
        // buttons and the fields follow it.
        if (!p || p->motif != QLatin1Char('A')) niveau_ = 1;
    }
    SetFormAcces(ecriture() ? fmStandard : fmVisualisation);
    AppliquerFormAcces();
    // Viewing keeps "Editer" reachable: the minutes may still print.
    PanelDetail->setEnabled(true);
    btEditer->setVisible(true);
    BtAppliquer->setVisible(ecriture());
    try {
        initialiser();
    } catch (const std::exception& e) {
        dmMain()->GererErreur(e, MessageAffiche(316), MessageJournal(488), QStringLiteral("Initialiser"));
        return false;
    }
    return ouvrable_;
}

void TfrmVisuPVdeCaisse::ShowCreateModal(const QString& caption, int niveauAcces, int origine) {
    TfrmVisuPVdeCaisse d(nullptr);
    // Nothing more to say on a refusal: Preparer() has already shown the reason.
    if (!d.Preparer(niveauAcces, origine)) return;
    d.setWindowTitle(caption);
    d.exec();
}

// "Editer" needs write access, at least one count already stored, and a total counted exactly
// equal to the balance: 149.99 against 150.00 keeps it off. Both amounts are read from their
// fields, so they must be up to date before the call.
void TfrmVisuPVdeCaisse::editerSelonComptes(bool comptes) {
    btEditer->setEnabled(ecriture() && comptes && cedTotalSaisi->CurrencyValue() == cedSoldeCompte->CurrencyValue());
}

// Fills the dialog from the base, on opening and again after a successful save. While chargement_
// is set, the texts written into the count fields are not taken for the user's changes and do not
// turn "Editer" off.
void TfrmVisuPVdeCaisse::initialiser() {
    chargement_ = true;
    const SessionContext& ctx = ContexteSession();
    for (LigneNumeraire& n : lignes_) {
        // Back to "unknown" before matching: a denomination the base does not return keeps id 0,
        // which disables its field below and leaves it out of the save.
        n.numeraireId = 0;
        n.stocke = false;
        n.quantite->clear();
        n.montant->SetCurrencyValue(Currency());
    }
    // This case ends early: neither the denominations nor the active values are loaded, and
    // "Editer" is on without comparing a count with the balance.
    if (niveau_ == 1 && portee_ == 2) {
        // Read only at an attached establishment: its own cash, no count, the minutes printable.
        cedSoldeCompte->SetCurrencyValue(dm_->SoldeCaisse(true, ctx.etablissementId));
        CalculTotaux();
        for (QAction* a : {ActionAjouter, ActionModifier, ActionSupprimer}) a->setEnabled(false);
        btEditer->setEnabled(true);
        chargement_ = false;
        ActiverControles();
        return;
    }
    QString refus;
    // Read first: a change saved elsewhere meanwhile refuses the save rather than being overwritten.
    if (ecriture()) dm_->MemoriserChargement();
    const std::vector<Numeraire> numeraires = dm_->OuvrirNumeraires(&refus);
    if (!refus.isEmpty()) {
        chargement_ = false;
        MessageDlgQOR(refus, mtError, mbOKOnly, 0);
        // Makes Preparer() return false, so the dialog is not opened.
        ouvrable_ = false;
        return;
    }
    bool comptes = false;
    for (const Numeraire& n : numeraires) {
        for (LigneNumeraire& l : lignes_) {
            if (l.suffixe != n.suffixe) continue;
            l.numeraireId = n.numeraireId;
            // The unit value must be in place before the text is set below, since setText() runs
            // the handler that multiplies by it. For "050", a value of 0.50 and a count of 4 show
            // 2.00.
            l.valeur = n.valeurUnitaire;
            // Tells a count stored as 0 from one never stored: both show 0, but the save is told
            // which it is, and only a stored one counts towards printing.
            l.stocke = n.nombre.has_value();
            comptes = comptes || l.stocke;
            l.quantite->setText(QString::number(n.nombre.value_or(0)));
        }
    }
    // A field the zone's reference data does not fill takes nothing.
    for (LigneNumeraire& l : lignes_) l.quantite->setEnabled(l.numeraireId > 0);
    // The flag is false only for scope 0; in the other scopes the balance is asked for with the
    // establishment's own cash.
    cedSoldeCompte->SetCurrencyValue(dm_->SoldeCaisse(portee_ != 0, ctx.etablissementId));
    CalculTotaux();
    // Loaded only into an empty list, so values the user has added or changed are kept. Whoever
    // wants them read again must clear the list first.
    if (valeurs_.empty()) valeurs_ = dm_->ChargerValeursActives();
    RemplirGrilleValeursActives();
    ActionAjouter->setEnabled(ecriture());
    MajActionsValeursActives();
    // Comes after the balance and the totals, which it compares.
    editerSelonComptes(comptes);
    chargement_ = false;
    ActiverControles();
}

void TfrmVisuPVdeCaisse::ActiverControles() {
    for (LigneNumeraire& l : lignes_) l.quantite->setReadOnly(!ecriture());
}

void TfrmVisuPVdeCaisse::CalculTotaux() {
    Currency billets, pieces;
    // Adds the amounts displayed, choosing the notes' or the coins' sum by the row's kind.
    for (const LigneNumeraire& l : lignes_) (l.billetPiece == QLatin1Char('B') ? billets : pieces) += l.montant->CurrencyValue();
    cedTotalBillets->SetCurrencyValue(billets);
    cedTotalPieces->SetCurrencyValue(pieces);
    cedTotalSaisi->SetCurrencyValue(billets + pieces);
}

// Redraws the grid from valeurs_. Values in state 1 are hidden but stay in the list, because the
// save needs them to delete their rows. With three values and the second one removed, the hidden
// column reads 0 and 2.
void TfrmVisuPVdeCaisse::RemplirGrilleValeursActives() {
    int visibles = 0;
    for (const TValeurActive& v : valeurs_)
        if (v.etat != 1) ++visibles;
    const int selection = sgValeursActives->Row();
    // One row for the headings and at least one below: three values make four rows, and an empty
    // list makes two, the second being blank.
    sgValeursActives->SetRowCount(std::max(visibles, 1) + 1);
    for (int c = 0; c < 3; ++c) sgValeursActives->SetCells(c, 1, QString());
    int r = 1;
    for (std::size_t i = 0; i < valeurs_.size(); ++i) {
        if (valeurs_[i].etat == 1) continue;
        sgValeursActives->SetCells(0, r, QString::number(i));
        sgValeursActives->SetCells(1, r, valeurs_[i].libelle);
        sgValeursActives->SetCells(2, r, MontantToStr(valeurs_[i].montant));
        ++r;
    }
    // Keeps the selection on the same row where it can: after removing the last of three, row 3
    // becomes row 2.
    if (visibles > 0) sgValeursActives->SetRow(std::clamp(selection, 1, visibles));
}

// Turns the selected row into a position in valeurs_. Gives -1 on the headings, outside the grid,
// or on the blank row of an empty list, and callers test for it before indexing.
int TfrmVisuPVdeCaisse::PositionSelectionnee() const {
    const int r = sgValeursActives->Row();
    if (r < 1 || r >= sgValeursActives->RowCount() || sgValeursActives->Cells(0, r).isEmpty()) return -1;
    return sgValeursActives->Cells(0, r).toInt();
}

// Modifying and deleting need a value that is still visible; those waiting for deletion do not
// count.
void TfrmVisuPVdeCaisse::MajActionsValeursActives() {
    bool une = false;
    for (const TValeurActive& v : valeurs_) une = une || v.etat != 1;
    ActionModifier->setEnabled(ecriture() && une);
    ActionSupprimer->setEnabled(ecriture() && une);
}

void TfrmVisuPVdeCaisse::ActionAjouterExecute() {
    if (!ecriture()) return;
    // Mode 0 adds. The detail dialog works directly on this form's list and grid and may add
    // several values before it closes, so its result is not looked at.
    TfrmDetailPVdeCaisse d(*this, 0, this);
    executer(executeur, d);
    MajActionsValeursActives();
}

void TfrmVisuPVdeCaisse::ActionModifierExecute() {
    // The detail dialog asks this form for the selected position by itself, so there must be one
    // before it opens.
    if (!ecriture() || PositionSelectionnee() < 0) return;
    TfrmDetailPVdeCaisse d(*this, 1, this);
    executer(executeur, d);
    MajActionsValeursActives();
}

void TfrmVisuPVdeCaisse::ActionSupprimerExecute() {
    const int pos = PositionSelectionnee();
    if (!ecriture() || pos < 0) return;
    if (MessageDlgQOR(QStringLiteral("Confirmez-vous la suppression de cette valeur active ?"), mtConfirmation, mbYesNo,
                      0) != mrYes)
        return;
    // A value never stored leaves the list; a stored one is deleted at the next save.
    if (valeurs_[static_cast<std::size_t>(pos)].etat == 0)
        valeurs_.erase(valeurs_.begin() + pos);
    else
        valeurs_[static_cast<std::size_t>(pos)].etat = 1;
    // Erasing shifts the positions that follow, so the hidden column has to be rebuilt before the
    // next selection is read.
    RemplirGrilleValeursActives();
    MajActionsValeursActives();
}

// Sends the counts and the active values to the base in one call. A refusal and an exception both
// reset the modal result to mrNone; the first shows the text it came with, the second goes through
// GererErreur.
void TfrmVisuPVdeCaisse::Valider() {
    if (!ecriture()) return;
    std::vector<CompteNumeraire> comptes;
    for (const LigneNumeraire& l : lignes_)
        if (l.numeraireId > 0) comptes.push_back({l.numeraireId, l.quantite->text().trimmed().toInt(), l.stocke});
    try {
        // The whole list goes, including the values in state 1, hidden from the grid but still to
        // be deleted.
        const ResultatPVCaisse r = dm_->Enregistrer(portee_, comptes, valeurs_);
        if (r.enregistre) return;
        SetModalResult(mrNone);
        // This refusal comes with a balance, which replaces the one on screen before the message
        // is read.
        if (r.message == 483) cedSoldeCompte->SetCurrencyValue(r.solde);
        MessageDlgQOR(r.texte, mtWarning, mbOKOnly, 0);
    } catch (const std::exception& e) {
        SetModalResult(mrNone);
        dmMain()->GererErreur(e, MessageAffiche(249), MessageJournal(486), QStringLiteral("TfrmVisuPVdeCaisse.Valider"));
    }
}

bool TfrmVisuPVdeCaisse::Appliquer() {
    // Remembered before the save so that a refusal can put the button back.
    const bool editer = btEditer->isEnabled();
    // Names this base class explicitly, so an override of Appliquer() in TfrmCModeleDetailEditer,
    // the direct base, is not run.
    const bool ok = TfrmCModeleDetailAppliquer::Appliquer();
    if (!ok) {
        // A refused save leaves "Editer" as it was.
        btEditer->setEnabled(editer);
        return false;
    }
    // Saved: the counts, the balance and the values come back from the base.
    valeurs_.clear();
    initialiser();
    return true;
}

void TfrmVisuPVdeCaisse::btEditerClick() {
    // The method can be reached without a click, so the button's state guards the printing too.
    if (!btEditer->isEnabled()) return;
    try {
        // A preview supplied by the caller takes the place of the preview window.
        const ledger::TApercu voir =
            apercu ? apercu : ledger::TApercu([this](report::Report& r) { report::ui::preview(r, this); });
        // False means that the count and the balance do not match, which is not an error: the user
        // is warned and the dialog stays as it is.
        if (!dm_->Imprimer(origine_, portee_, TEntetePage::Courant(), voir))
            MessageDlgQOR(QStringLiteral("Impossible d'éditer le PV de caisse car le numéraire saisi ne correspond pas au "
                                         "solde du compte caisse."),
                          mtWarning, mbOKOnly, 0);
    } catch (const std::exception& e) {
        // Both exceptions are put to the user as a change made by someone else. The log receives
        // the exception's own text in either case.
        const bool conflit = dynamic_cast<const db::DbConflict*>(&e) || dynamic_cast<const db::DbDuplicateKey*>(&e);
        dmMain()->Log('E', QString::fromUtf8(e.what()), QStringLiteral("TfrmVisuPVdeCaisse.btEditerClick"));
        MessageDlgQOR(conflit ? kModifiee : QStringLiteral("Une erreur est survenue lors de l'édition de l'état de PV de caisse."),
                      mtError, mbOKOnly, 0);
    }
}

// ---- one active value ----

TfrmDetailPVdeCaisse::TfrmDetailPVdeCaisse(TfrmVisuPVdeCaisse& pv, int mode, QWidget* owner)
    : TfrmCModeleDetailAppliquer(owner), pv_(pv), mode_(mode) {
    setObjectName(QStringLiteral("frmDetailPVdeCaisse"));
    SetHelpContext(6342);
    resize(420, 160);
    auto* f = new QFormLayout(PanelDetail);
    edLibelle = new QLineEdit(PanelDetail);
    edLibelle->setMaxLength(30);
    edMontant = new TNumberEdit(PanelDetail);
    edMontant->setMaxLength(14);
    // Pacific francs are entered without decimals, euros with two.
    edMontant->SetDecimalCount(ContexteSession().codeMetropole == QLatin1Char('T') ? 0 : 2);
    f->addRow(QStringLiteral("Libellé"), edLibelle);
    f->addRow(QStringLiteral("Montant"), edMontant);
    SetFormAcces(mode == 0 ? fmAjout : fmModification);
    AppliquerFormAcces();
    setWindowTitle(mode == 0 ? QStringLiteral("Ajout d'une valeur active") : QStringLiteral("Modification d'une valeur active"));
    // Runs last, once the fields exist and mode_ is set, since it fills the one according to the
    // other.
    initialiser();
}

// Empties both fields, then, when modifying, copies in the value selected in the main form.
// Adding, or having no selection, leaves them empty.
void TfrmDetailPVdeCaisse::initialiser() {
    edLibelle->clear();
    edMontant->SetCurrencyValue(Currency());
    if (mode_ != 1) return;
    const int pos = pv_.PositionSelectionnee();
    if (pos < 0) return;
    const TValeurActive& v = pv_.Valeurs()[static_cast<std::size_t>(pos)];
    edLibelle->setText(v.libelle);
    edMontant->SetCurrencyValue(v.montant);
}

// Shows the message for the code returned and puts the focus on the field at fault: 570 is a
// missing label, 571 a missing amount. Other codes let the entry through.
bool TfrmDetailPVdeCaisse::ControlerEcran() {
    switch (ControlerValeurActive(edLibelle->text(), edMontant->CurrencyValue())) {
        case 570:
            MessageDlgQOR(QStringLiteral("Vous devez renseigner le libellé."), mtWarning, mbOKOnly, 0);
            edLibelle->setFocus();
            return false;
        case 571:
            MessageDlgQOR(QStringLiteral("Vous devez renseigner le montant."), mtWarning, mbOKOnly, 0);
            edMontant->setFocus();
            return false;
        default:
            return true;
    }
}

// Appends the value to the main form's list in state 0; nothing reaches the base until that form
// is saved. The fields are then emptied for the next entry.
void TfrmDetailPVdeCaisse::Ajouter() {
    TValeurActive v;
    v.etat = 0;
    v.libelle = edLibelle->text().trimmed();
    v.montant = edMontant->CurrencyValue();
    pv_.Valeurs().push_back(v);
    pv_.RemplirGrilleValeursActives();
    // The new value is last in the list and visible, so it is on the grid's last row.
    pv_.sgValeursActives->SetRow(pv_.sgValeursActives->RowCount() - 1);
    edLibelle->clear();
    edMontant->SetCurrencyValue(Currency());
}

// Changes the value in place. Its position stays the same, so the redraw leaves it selected.
void TfrmDetailPVdeCaisse::Modifier() {
    const int pos = pv_.PositionSelectionnee();
    if (pos < 0) return;
    TValeurActive& v = pv_.Valeurs()[static_cast<std::size_t>(pos)];
    v.SetLibelle(edLibelle->text().trimmed());
    v.SetMontant(edMontant->CurrencyValue());
    pv_.RemplirGrilleValeursActives();
}

// Applies only when adding, where the focus returns to the label so that values can be entered one
// after another. When modifying, it returns false without doing anything.
bool TfrmDetailPVdeCaisse::Appliquer() {
    if (mode_ != 0) return false;
    const bool ok = TfrmCModeleDetailAppliquer::Appliquer();
    if (ok) edLibelle->setFocus();
    return ok;
}

}  // namespace qor::ledrin::handover
