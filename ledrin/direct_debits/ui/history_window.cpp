// The direct debits' history window and its reject dialog. No SQL here.
#include "ledrin/direct_debits/ui/history_window.h"
#include "ledrin/direct_debits/ui/due_date_tree.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include "framework/bank_identifiers.h"
#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/tools.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/session.h"
#include "framework/ui/standard_buttons.h"
#include "framework/user.h"
#include "framework/report_heading.h"
#include "ledrin/direct_debits/history/debit_history_report.h"
#include "ledrin/direct_debits/ui/run_wizard.h"
#include "platform/report/ui/preview_dialog.h"

namespace qor::ledrin::direct_debits::ui {

using namespace qor::ledrin::direct_debits::history;

namespace {

// Literals with accents go through this UTF-8 decoding; the plain ASCII ones use QStringLiteral
// directly.
QString L(const char* s) { return QString::fromUtf8(s); }

// The item is created without an owner: it must go into a row of the model, which then deletes it.
// `droite` serves the amount columns.
QStandardItem* cellule(const QString& t, bool droite = false) {
    auto* i = new QStandardItem(t);
    if (droite) i->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return i;
}

}  // namespace

// ---- the reject dialog ----

TfrmDetailRejet::TfrmDetailRejet(const TDetailPrelvt& d, bool creation, QWidget* parent) : QDialog(parent) {
    // The due date and the debit are shown as labels, so the two radio buttons are the only input
    // of the dialog.
    setWindowTitle(L("Saisie d'un rejet de prélèvement"));
    auto* l = new QVBoxLayout(this);
    auto* echeance = new QGroupBox(L(" Echéance "), this);
    auto* fe = new QFormLayout(echeance);
    fe->addRow(QStringLiteral("Etablissement"), new QLabel(d.etablissement + QStringLiteral(" - ") + d.nomEtablissement, this));
    fe->addRow(L("Echéance"), new QLabel(d.reglement.toString(QStringLiteral("dd/MM/yyyy")), this));
    fe->addRow(QString(), new QLabel(d.avanceAjust == QLatin1String("AV") ? QStringLiteral("AVANCE") : QStringLiteral("AJUSTEMENT"), this));
    l->addWidget(echeance);
    auto* prelevement = new QGroupBox(L(" Prélèvement "), this);
    auto* fp = new QFormLayout(prelevement);
    fp->addRow(L("Débiteur"), new QLabel(d.numeroDebiteur + QLatin1Char(' ') + d.nomDebiteur, this));
    fp->addRow(QStringLiteral("Montant"), new QLabel(MontantToStr(d.montant), this));
    l->addWidget(prelevement);
    auto* rejet = new QGroupBox(QStringLiteral(" Rejet "), this);
    auto* fr = new QVBoxLayout(rejet);
    rgRejet = new QButtonGroup(this);
    auto* avant = new QRadioButton(L("AVANT Date de règlement"), rejet);
    auto* apres = new QRadioButton(L("APRES Date de règlement"), rejet);
    // These ids are the ones Etat() switches on: change them in both places together.
    rgRejet->addButton(avant, 0);
    rgRejet->addButton(apres, 1);
    fr->addWidget(avant);
    fr->addWidget(apres);
    l->addWidget(rejet);
    auto pied = PiedOKAnnulerAide(this);
    BoutonOK = pied.BoutonOK;
    l->addLayout(pied.ligne);
    // A reject being modified shows its former choice: a state starting with "A" or "O" checks
    // AVANT, any other non-empty one, "P" for instance, checks APRES. A new reject starts with
    // neither, so that the user has to choose.
    if (!creation && !d.etatAvant.isEmpty()) {
        const bool a = d.etatAvant.startsWith(QLatin1Char('A')) || d.etatAvant.startsWith(QLatin1Char('O'));
        (a ? avant : apres)->setChecked(true);
    }
    // Nothing chosen, nothing to record.
    BoutonOK->setEnabled(rgRejet->checkedId() >= 0);
    // setChecked() above does not emit idClicked, hence the separate initial state of the button.
    // A click can only enable it, since an exclusive group never goes back to no choice.
    connect(rgRejet, &QButtonGroup::idClicked, this, guarded([this] { BoutonOK->setEnabled(true); }));
    // The choice is tested again before accepting, so acceptance through this handler means that
    // Etat() gives "A" or "P".
    connect(BoutonOK, &QPushButton::clicked, this, guarded([this] {
                if (!Etat().isEmpty()) accept();
            }));
}

// With no button checked, checkedId() is -1 and falls to the default, the empty string that the OK
// handler tests.
QString TfrmDetailRejet::Etat() const {
    switch (rgRejet->checkedId()) {
        case 0: return QStringLiteral("A");
        case 1: return QStringLiteral("P");
        default: return QString();
    }
}

// ---- the window ----

TfrmVisuHistoPrelevements::TfrmVisuHistoPrelevements(QWidget* parent) : TfrmModeleArbreVisu(parent) {
    setObjectName(QStringLiteral("frmVisuHistoPrelevements"));
    SetHelpContext(1091);
    // The main data module must exist before the window is built. This module comes first because
    // the RefreshData() at the end of the constructor reads through it.
    dm_ = std::make_unique<TdmVisuHistoPrelevements>(*dmMain(), ContexteSession());
    lbTitreMaitre->setText(L("Prélèvements"));
    ActionImprimer = new QAction(QStringLiteral("&Imprimer"), this);
    ActionImprimer->setShortcut(QKeySequence(QStringLiteral("Ctrl+P")));
    connect(ActionImprimer, &QAction::triggered, this, guarded([this] { ActionImprimerExecute(); }));
    ActionRejeter = new QAction(L("Rejeter le prélèvement"), this);
    ActionModifierRejet = new QAction(L("Modifier le rejet"), this);
    ActionAnnulerRejet = new QAction(L("Annuler le rejet"), this);
    connect(ActionRejeter, &QAction::triggered, this, guarded([this] { ActionRejeterExecute(); }));
    connect(ActionModifierRejet, &QAction::triggered, this, guarded([this] { ActionModifierRejetExecute(); }));
    connect(ActionAnnulerRejet, &QAction::triggered, this, guarded([this] { ActionAnnulerRejetExecute(); }));
    ActionReprise = new QAction(L("Effectuer un prélèvement"), this);
    ActionReprise->setEnabled(false);
    connect(ActionReprise, &QAction::triggered, this, guarded([this] { ActionRepriseExecute(); }));
    if (pmDetails) pmDetails->addActions({ActionImprimer, ActionRejeter, ActionModifierRejet, ActionAnnulerRejet, ActionReprise});
    // The rejects are the runs' business: read-write access to the runs, or no user (a tool).
    droitRejet_ = !UtilisateurCourant || UtilisateurCourant->GetNiveauAcces(QStringLiteral("ActionPAPrelevement")) == fmReadWrite;
    // Visibility is settled here once for the life of the window, from the user's rights;
    // actionsRejet() later only enables or disables according to the selection.
    for (QAction* a : {ActionRejeter, ActionModifierRejet, ActionAnnulerRejet, ActionReprise}) a->setVisible(droitRejet_);
    modele_ = new QStandardItemModel(this);
    DBGrilleDetail->setModel(modele_);
    // To be connected after setModel(), which gives the view a new selection model. Later refills
    // clear the same model instead of replacing it, so the connection holds.
    connect(DBGrilleDetail->selectionModel(), &QItemSelectionModel::currentRowChanged, this, guarded([this] { actionsRejet(); }));
    // Comes last: it fills the tree and the grid and sets the state of the actions, so all of them
    // must exist by now.
    RefreshData();
}

TfrmVisuHistoPrelevements::~TfrmVisuHistoPrelevements() = default;

QList<QAction*> TfrmVisuHistoPrelevements::ToolBarActions() const {
    QList<QAction*> a{ActionImprimer};
    a << TfrmModeleArbreVisu::ToolBarActions();
    return a;
}

// Prints the lines already loaded in the grid, without reading them again. The root and the
// establishments carry no valid due date, so nothing is printed for them.
void TfrmVisuHistoPrelevements::ActionImprimerExecute() {
    const TNoeudPrelvt* n = noeud(tvMaitre->currentItem());
    if (!n || !n->reglement.isValid() || lignes_.empty()) return;
    // The page heading is that of the session's establishment; the report's own establishment is
    // the one of the selected node.
    const TEntetePage entete = TEntetePage::Lire(dmMain()->MyConnection(), ContexteSession().etablissementId);
    auto r = CreerEtatPrelevements(entete, n->etablissement, n->nom, n->reglement, lignes_);
    if (apercu)
        apercu(*r);
    else
        report::ui::preview(*r, this);
}

const TNoeudPrelvt* TfrmVisuHistoPrelevements::noeud(QTreeWidgetItem* item) const {
    return NoeudEcheance<TNoeudPrelvt>(*this, item);
}

// The selected node is copied by value before the tree is emptied, because noeud() returns a
// pointer into the data attached to the item.
void TfrmVisuHistoPrelevements::RefreshData() {
    const TNoeudPrelvt* avant = noeud(tvMaitre->currentItem());
    const TNoeudPrelvt ancien = avant ? *avant : TNoeudPrelvt{};
    ViderArbre();
    modele_->clear();
    // Selection is restored only on an exact match of establishment and due date: if the due date
    // selected before is no longer listed, the root is selected, not its establishment.
    QTreeWidgetItem* choisi = RemplirArbreEcheances<TNoeudPrelvt>(
        *this, L("Prélèvements"), dm_->ConstruireArbre(), [](const TNoeudPrelvt& n) { return n.Texte(); }, ancien);
    tvMaitre->setCurrentItem(choisi);
    // The detail is loaded by a direct call, without relying on the change of selection to do it.
    tvMaitreChange(choisi);
}

// The refresh has to come before RefreshData(), whose queries would otherwise run ahead of it.
void TfrmVisuHistoPrelevements::ActionActualiserExecute() {
    dmMain()->RafraichirInstantane();
    RefreshData();
}

// When no item matches, the selection and the grid stay as they were. An empty `texte` finds the
// establishment's own item, and with an empty establishment too, the root.
bool TfrmVisuHistoPrelevements::ChoisirNoeud(const QString& etablissement, const QString& texte) {
    QTreeWidgetItem* item = ItemEcheance<TNoeudPrelvt>(*this, etablissement, texte);
    if (!item) return false;
    tvMaitre->setCurrentItem(item);
    tvMaitreChange(item);
    return true;
}

bool TfrmVisuHistoPrelevements::ChoisirLigne(int ligne) {
    if (ligne < 0 || ligne >= modele_->rowCount()) return false;
    DBGrilleDetail->setCurrentIndex(modele_->index(ligne, 0));
    // Called directly as well, because choosing the row that is already current emits no
    // currentRowChanged.
    actionsRejet();
    return true;
}

// What a column holds depends on the level shown: column 0 is the establishment at the root, the
// due date under an establishment and the reject label under a due date. A position without an
// item gives an empty string.
QString TfrmVisuHistoPrelevements::Cellule(int ligne, int colonne) const {
    const QStandardItem* i = modele_->item(ligne, colonne);
    return i ? i->text() : QString();
}

// Loads the grid for one of three levels, told apart by the node: no establishment is the root, an
// establishment without a valid due date shows its sums, and a valid due date shows its
// collections. Everything is reset first, so a null item leaves an empty grid, no total and the
// actions disabled.
void TfrmVisuHistoPrelevements::tvMaitreChange(QTreeWidgetItem* item) {
    modele_->clear();
    lignes_.clear();
    rejetsPossibles_ = false;
    reprisePossible_ = false;
    lbValeurTotal->clear();
    const TNoeudPrelvt* n = noeud(item);
    if (n) {
        Currency total;
        if (!n->reglement.isValid()) {
            lbTitreDetail->setText(n->etablissement.isEmpty()
                                       ? L("Prélèvements")
                                       : L("Prélèvements de l'établissement ") + n->etablissement + QStringLiteral(" - ") + n->nom);
            // The call also fills `total`. `lignes_` stays empty at this level, which is what
            // keeps printing and the reject actions off although the grid has rows.
            const auto sommes = dm_->OuvrirSommes(n->etablissement, total);
            QStringList titres;
            // The establishment column exists only at the root; the same test below adds its cell,
            // and both must agree for the rows to line up with the headers.
            if (n->etablissement.isEmpty()) titres << QStringLiteral("Etablissement");
            titres << L("Echéance") << L("Total des prélèvements");
            modele_->setHorizontalHeaderLabels(titres);
            for (const SommeEcheance& s : sommes) {
                QList<QStandardItem*> r;
                if (n->etablissement.isEmpty()) r << cellule(s.etablissement);
                r << cellule(s.reglement.toString(QStringLiteral("dd/MM/yyyy"))) << cellule(MontantToStr(s.montant), true);
                modele_->appendRow(r);
            }
        } else {
            lbTitreDetail->setText(L("Prélèvements de l'échéance du ") + n->reglement.toString(QStringLiteral("dd/MM/yyyy")) +
                                   L(" de l'établissement ") + n->etablissement + QStringLiteral(" - ") + n->nom);
            bool rejet = false;
            // The grid gets one row per element of `lignes_`, in the same order, and
            // actionsRejet() and enregistrer() use the row number as an index into it. Filtering
            // or sorting one without the other would act on the wrong debtor.
            lignes_ = dm_->OuvrirEcheance(n->etablissement, n->reglement, total, rejet);
            rejetsPossibles_ = dm_->RejetsPossibles(n->etablissement, n->reglement);
            // A resumption is looked into only where rejects are possible; otherwise the second
            // query is not run.
            reprisePossible_ = rejetsPossibles_ && dm_->ReprisePossible(n->etablissement, n->reglement);
            modele_->setHorizontalHeaderLabels({QStringLiteral("Rejet"), L("Débiteur"), QStringLiteral("Montant"),
                                                QStringLiteral("Titulaire"), L("N° de compte"), QStringLiteral("Domiciliation"),
                                                QStringLiteral("RUM")});
            for (const LigneHistorique& l : lignes_) {
                // A line with a mandate (mandatId above 0) has its account laid out as an IBAN,
                // one without as a RIB; an empty account stays blank.
                const QString compte = l.compte.isEmpty() ? QString() : l.mandatId > 0 ? FormaterIBAN(l.compte) : FormaterRIB(l.compte);
                modele_->appendRow({cellule(l.LibelleRejet()), cellule(l.debiteur), cellule(MontantToStr(l.montant), true),
                                    cellule(l.titulaire), cellule(compte), cellule(l.domiciliation), cellule(l.rum)});
            }
        }
        lbValeurTotal->setText(MontantToStr(total));
    }
    DBGrilleDetail->setEnabled(modele_->rowCount() > 0);
    if (modele_->rowCount() > 0) DBGrilleDetail->setCurrentIndex(modele_->index(0, 0));
    ActionImprimer->setEnabled(n && n->reglement.isValid() && !lignes_.empty());
    // Needed besides the signal: an empty grid has no current row to change, yet the actions must
    // still be updated.
    actionsRejet();
}

// Without a current row, row() is -1 and the three reject actions go off. On a row that allows
// rejects, rejetId 0 enables only "Rejeter", while rejetId 15 enables only "Modifier" and
// "Annuler". Resuming concerns the whole due date and ignores the row.
void TfrmVisuHistoPrelevements::actionsRejet() {
    const int ligne = DBGrilleDetail->currentIndex().row();
    const bool possible = droitRejet_ && rejetsPossibles_ && ligne >= 0 && ligne < static_cast<int>(lignes_.size());
    const bool rejete = possible && lignes_[static_cast<std::size_t>(ligne)].rejetId > 0;
    ActionRejeter->setEnabled(possible && !rejete);
    ActionModifierRejet->setEnabled(rejete);
    ActionAnnulerRejet->setEnabled(rejete);
    ActionReprise->setEnabled(droitRejet_ && reprisePossible_);
}

void TfrmVisuHistoPrelevements::ActionRepriseExecute() {
    const TNoeudPrelvt* n = noeud(tvMaitre->currentItem());
    if (!n || !n->reglement.isValid() || !droitRejet_) return;
    // The due date travels as dd/MM/yyyy text, with the establishment's code, so that the wizard
    // starts on this run.
    TfrmAssistPrelevement::ShowCreateModal(*dmMain(), L("Reprise d'un prélèvement"), true,
                                           n->reglement.toString(QStringLiteral("dd/MM/yyyy")), n->etablissement, reprise);
    // Done whatever the wizard's outcome, as its result is not read; `n` must not be used after
    // this, since the tree is rebuilt.
    ActionActualiserExecute();
}

void TfrmVisuHistoPrelevements::ActionRejeterExecute() { enregistrer(ModeRejet::Rejet); }
void TfrmVisuHistoPrelevements::ActionModifierRejetExecute() { enregistrer(ModeRejet::Modification); }
void TfrmVisuHistoPrelevements::ActionAnnulerRejetExecute() { enregistrer(ModeRejet::Annulation); }

// Common path of the three reject actions: check the selection, get a confirmation or a choice,
// record through the data module, reload the grid, then show the module's message. Each way out
// before the recording leaves the data as it was.
void TfrmVisuHistoPrelevements::enregistrer(ModeRejet mode) {
    const TNoeudPrelvt* n = noeud(tvMaitre->currentItem());
    const int ligne = DBGrilleDetail->currentIndex().row();
    if (!n || !n->reglement.isValid() || ligne < 0 || ligne >= static_cast<int>(lignes_.size())) return;
    // A copy, not a reference: tvMaitreChange() empties `lignes_` below, and the debtor's number
    // is still needed afterwards.
    const LigneHistorique l = lignes_[static_cast<std::size_t>(ligne)];
    QString etat;
    // A cancellation needs only a Yes and goes on with an empty `etat`; the two other modes take
    // it from the dialog.
    if (mode == ModeRejet::Annulation) {
        if (MessageDlgQOR(L("Confirmez-vous l'annulation du rejet ?"), mtConfirmation, TMsgDlgButtons{mbYes, mbNo}, 0) != mrYes)
            return;
    } else {
        // Tested before the dialog opens, so that the user does not fill in a reject that the
        // missing accounts would stop.
        if (!dm_->Run().ComptesPrelevementRenseignes(n->etablissement)) {
            MessageDlgQOR(L("Traitement impossible. Vous devez renseigner les zones 'Prélèvements', 'Rejets' et "
                            "'Remboursements'\r\ndans l'onglet prélèvement des paramètres de l'établissement."),
                          mtWarning, mbOKOnly, 0);
            return;
        }
        TfrmDetailRejet dialogue(dm_->Detail(n->etablissement, n->reglement, l), mode == ModeRejet::Rejet, this);
        if ((executeur ? executeur(dialogue) : dialogue.exec()) != QDialog::Accepted) return;
        etat = dialogue.Etat();
    }
    // The outcome comes back as a message instead of being tested here, so the grid is reloaded
    // whether or not the reject was recorded.
    const TMsgRejet m = dm_->EnregistreRejet(mode, l.prelevementId, etat);
    // The grid of the due date again, on the same debtor, then the message.
    tvMaitreChange(tvMaitre->currentItem());
    // The debtor is looked for by number because its row may have moved in the reload. If it is
    // gone, the first row, selected by tvMaitreChange(), stays current.
    for (int i = 0; i < static_cast<int>(lignes_.size()); ++i)
        if (lignes_[static_cast<std::size_t>(i)].numero == l.numero) ChoisirLigne(i);
    // Aucun shows nothing, Avertissement a warning, and any other kind plain information.
    if (m.genre != TMsgRejet::Aucun)
        MessageDlgQOR(m.texte, m.genre == TMsgRejet::Avertissement ? mtWarning : mtInformation, mbOKOnly, 0);
}

}  // namespace qor::ledrin::direct_debits::ui
