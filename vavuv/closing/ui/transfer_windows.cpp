/*
 * Lets the user look through the end-of-period sets already sent, print one's list and send one
 * again into a chosen folder. RefreshData loads the current side's periods through dm_ into a tree
 * whose nodes carry id, number and amount as item data. montrerNoeud then fills the grid from the
 * selected node and settles which buttons are on, and Imprimer and Transferer read the period's id
 * back from that node. Transferer gets its folder from a modal dialog, where an empty string means
 * cancelled. The history opens through the action that RegisterTransferWindows registers, so that
 * call has to come first.
 */
#include "vavuv/closing/ui/transfer_windows.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/tools.h"
#include "framework/transfers.h"
#include "framework/ui/folder_dialog.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/main_form.h"
#include "platform/report/ui/preview_dialog.h"
#include "vavuv/shell/start_checks.h"

namespace qor::vavuv::closing {

namespace {

QString L(const char* t) { return QString::fromUtf8(t); }

constexpr int kRolePeriode = Qt::UserRole;      // the period's id, 0 at the root
constexpr int kRoleNumero = Qt::UserRole + 1;  // the period's number, 0 at the root

// The row must exist before the call, so set the row count first. The grid takes ownership of the
// item, hence no delete.
void cellule(QTableWidget* g, int r, int c, const QString& texte, bool droite = false) {
    auto* i = new QTableWidgetItem(texte);
    if (droite) i->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    g->setItem(r, c, i);
}

// Number 1 of 15 June 2018 gives "1 du 15/06/2018". montrerNoeud cuts the date back out at " du ",
// so the separator must stay the same in both places.
QString libelle(const TNoeudTransfert& n) {
    return QString::number(n.numero) + QStringLiteral(" du ") + n.date.toString(QStringLiteral("dd/MM/yyyy"));
}

}  // namespace

// ---- the re-sending's folder ----

TfrmTransfertFinPeriode::TfrmTransfertFinPeriode(const QString& caption, int cote, const TVavuv& regie,
                                                 const QString& racine, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("frmTransfertFinPeriode"));
    setWindowTitle(caption);
    setProperty("helpContext", 96);
    auto* l = new QVBoxLayout(this);
    auto* groupe = new QGroupBox(QStringLiteral("Dossier de transfert"), this);
    auto* lg = new QHBoxLayout(groupe);
    edDossier = new QLineEdit(groupe);
    btParcourir = new QPushButton(QStringLiteral("Parcourir"), groupe);
    lg->addWidget(edDossier, 1);
    lg->addWidget(btParcourir);
    l->addWidget(groupe);
    auto* boutons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    btOK = boutons->button(QDialogButtonBox::Ok);
    l->addWidget(boutons);
    // The side's standard folder when the establishment keeps that side's accounts in the suite.
    const bool recettes = cote != cpAvances;
    // A side other than cpAvances counts as receipts. When the side's flag is off the field stays
    // empty, which leaves "OK" disabled until a folder is typed or picked.
    if (recettes && regie.comptaGenerale)
        edDossier->setText(DossierStandardRegie(racine, regie.ETABLISSEMENT_ID.trimmed(), regie.NUMERO, QStringLiteral("REGREC")));
    else if (!recettes && regie.comptaBudgetaire)
        edDossier->setText(DossierStandardRegie(racine, regie.ETABLISSEMENT_ID.trimmed(), regie.NUMERO, QStringLiteral("REGDEP")));
    const auto etat = [this] { btOK->setEnabled(!edDossier->text().trimmed().isEmpty()); };
    connect(edDossier, &QLineEdit::textChanged, this, etat);
    // The default folder was set before the signal was connected, so the button's first state has
    // to be worked out by hand.
    etat();
    connect(btParcourir, &QPushButton::clicked, this, guarded([this] {
                TFolderDialog d(this);
                d.SetTitle(L("Parcourir à la recherche d'un dossier"));
                d.SetText(L("Sélectionnez le dossier de transfert"));
                d.SetDirectory(edDossier->text());
                // A cancelled browse leaves the typed folder as it was.
                if (d.Execute()) edDossier->setText(d.Directory());
            }));
    // "OK" closes the dialog only once Valider agrees; after a refusal it stays open with the text
    // still there to correct.
    connect(boutons, &QDialogButtonBox::accepted, this, guarded([this] {
                if (Valider()) accept();
            }));
    connect(boutons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// dossier_ is written at the very end, so a refusal on the way leaves Dossier() unchanged.
bool TfrmTransfertFinPeriode::Valider() {
    const QString d = NormaliserDossierTransfert(edDossier->text());
    if (d.isEmpty()) {
        MessageDlgQOR(QStringLiteral("Vous devez renseigner le dossier de transfert"), mtWarning, mbOKOnly, 0);
        return false;
    }
    // The normalised path goes back into the field before the folder is looked for, so what the
    // user sees is the path the question names.
    edDossier->setText(d);
    // isDir is also false when the path names a plain file, so that case goes through the question
    // too.
    if (!QFileInfo(d).isDir()) {
        const QString question = L("Dossier de transfert introuvable : ") + d + QStringLiteral("\rVoulez-vous le créer ?");
        const bool oui = creerDossier ? creerDossier(question) : MessageDlgQOR(question, mtConfirmation, mbYesNo, 0) == mrYes;
        if (!oui) return false;
        // mkpath creates the missing parents as well: for ".../B:/REGREC/" both "B:" and "REGREC"
        // are made.
        if (!QDir().mkpath(d)) {
            MessageDlgQOR(L("Création du dossier de transfert impossible : ") + d, mtWarning, mbOKOnly, 0);
            return false;
        }
    }
    dossier_ = d;
    return true;
}

// The result of `executer` is read like that of exec(). A run that returns Accepted without a
// successful Valider still gives an empty string, which the caller takes as a cancellation.
QString TfrmTransfertFinPeriode::ShowCreateModal(const QString& caption, int cote,
                                                 const std::function<int(TfrmTransfertFinPeriode&)>& executer) {
    TfrmTransfertFinPeriode f(caption, cote, RegieCourante(), RepTransfert, TMainForm::Instance());
    const int r = executer ? executer(f) : f.exec();
    return r == QDialog::Accepted ? f.Dossier() : QString();
}

// ---- the history ----

TfrmVisuHistoTransfert::TfrmVisuHistoTransfert(QWidget* parent)
    : TfrmHistoriqueCotes(parent, RegieCourante().typeHabilitation, L("Transferts de fin de période")) {
    setObjectName(QStringLiteral("frmVisuHistoTransfert"));
    setWindowTitle(QStringLiteral("Historique des transferts"));
    setProperty("helpContext", 95);
    const TVavuv& regie = RegieCourante();
    // Must exist before the RefreshData at the end of the constructor, which loads the tree
    // through it.
    dm_ = std::make_unique<TdmHistoTransfert>(*dmMain(), ContexteVavuv(regie), regie);
    apercu_ = [this](report::Report& r) { report::ui::preview(r, this); };
    grDetail->setColumnCount(3);
    // Not a new button but another name for the frame's own one; only "Transférer" is added.
    btImprimer = btReediter;
    btImprimer->setText(QStringLiteral("&Imprimer"));
    btTransferer = AjouterBouton(QStringLiteral("&Transférer"));
    connect(btImprimer, &QPushButton::clicked, this, guarded([this] { Imprimer(); }));
    connect(btTransferer, &QPushButton::clicked, this, guarded([this] { Transferer(); }));
    connect(btActualiser, &QPushButton::clicked, this, guarded([this] { RefreshData(); }));
    connect(tvMaitre, &QTreeWidget::currentItemChanged, this, guarded([this](QTreeWidgetItem* n, QTreeWidgetItem*) {
                montrerNoeud(n);
            }));
    // The selected period belongs to the tab being left. Setting premiere_ makes RefreshData
    // forget it and open the new side on its most recent period.
    connect(pcDocument, &QTabWidget::currentChanged, this, guarded([this](int) {
                premiere_ = true;
                RefreshData();
            }));
    RefreshData();
}

TfrmVisuHistoTransfert::~TfrmVisuHistoTransfert() = default;

// The selection is kept as a number because clear() deletes the items, so both values are read
// before it. The root and "nothing selected" both give number 0; racineChoisie tells them apart.
void TfrmVisuHistoTransfert::RefreshData() {
    const QTreeWidgetItem* courant = tvMaitre->currentItem();
    const bool racineChoisie = !premiere_ && courant && courant->data(0, kRoleNumero).toInt() == 0;
    const int numero = courant && !premiere_ ? courant->data(0, kRoleNumero).toInt() : 0;
    premiere_ = false;
    try {
        // Without the blocker, clear() and setCurrentItem() would call montrerNoeud on a tree
        // still being built. Since the signal is held back, montrerNoeud is called by hand at the
        // end.
        const QSignalBlocker b(tvMaitre);
        tvMaitre->clear();
        auto* racine = new QTreeWidgetItem(tvMaitre, {QStringLiteral("Global")});
        racine->setData(0, kRolePeriode, QVariant::fromValue<qlonglong>(0));
        racine->setData(0, kRoleNumero, 0);
        QTreeWidgetItem *choisi = nullptr, *recent = nullptr;
        // With no side there is nothing to load: the tree holds its root alone and montrerNoeud
        // returns with both buttons off.
        if (!cotes_.empty())
            for (const TNoeudTransfert& n : dm_->ConstruireArbre(Cote())) {
                auto* f = new QTreeWidgetItem(racine, {libelle(n)});
                f->setData(0, kRolePeriode, QVariant::fromValue<qlonglong>(n.periodeId));
                f->setData(0, kRoleNumero, n.numero);
                // The amount is stored as its raw integer so that the root's grid can be filled
                // and totalled without another query; fromRaw turns it back.
                f->setData(0, Qt::UserRole + 2, QVariant::fromValue<qlonglong>(n.montant.raw()));
                // The first period received is taken as the most recent, so ConstruireArbre has to
                // return the newest first.
                if (!recent) recent = f;
                if (numero != 0 && n.numero == numero) choisi = f;
            }
        racine->setExpanded(true);
        // With period 3 selected before, 3 is selected again if it is still there, else the most
        // recent one, else the root. A selected root wins over the periods.
        if (racineChoisie) choisi = racine;
        if (!choisi) choisi = recent ? recent : racine;
        tvMaitre->setCurrentItem(choisi);
        montrerNoeud(choisi);
    } catch (const std::exception& e) {
        // Handled here because the constructor calls this method too: an exception let through
        // would stop the window from being built.
        dmMain()->GererErreur(e, kTexteErreur, MessageJournal(405), QStringLiteral("TfrmVisuHistoTransfert.RefreshData"));
    }
}

void TfrmVisuHistoTransfert::montrerNoeud(QTreeWidgetItem* noeud) {
    // clear() also removes the headers, so they are set again below. The buttons go off first, so
    // that an early return or a failing query cannot leave them on for the wrong node.
    grDetail->clear();
    grDetail->setRowCount(0);
    btImprimer->setEnabled(false);
    btTransferer->setEnabled(false);
    if (!noeud || cotes_.empty()) return;
    Currency total;
    const std::int64_t periode = noeud->data(0, kRolePeriode).toLongLong();
    grDetail->setColumnCount(3);
    grDetail->setHorizontalHeaderLabels({QStringLiteral("Numéro"), QStringLiteral("Date"), QStringLiteral("Montant")});
    if (periode == 0) {
        lbTitre->setText(QStringLiteral("Les Transferts"));
        grDetail->setColumnHidden(0, false);
        // The root's rows come from its child nodes, one row per child in the same order.
        const int n = noeud->childCount();
        grDetail->setRowCount(n);
        for (int r = 0; r < n; ++r) {
            const QTreeWidgetItem* f = noeud->child(r);
            const Currency m = Currency::fromRaw(f->data(0, Qt::UserRole + 2).toLongLong());
            cellule(grDetail, r, 0, QString::number(f->data(0, kRoleNumero).toInt()), true);
            // "1 du 15/06/2018" gives "15/06/2018".
            cellule(grDetail, r, 1, f->text(0).section(QStringLiteral(" du "), 1));
            cellule(grDetail, r, 2, MontantToStr(m), true);
            total += m;
        }
    } else {
        lbTitre->setText(QStringLiteral("Transfert n° ") + noeud->text(0));
        // The number column is hidden for a period's documents but still filled, so the columns
        // keep their indexes in both views.
        grDetail->setColumnHidden(0, true);
        const std::vector<TDocumentTransfert> docs = dm_->Documents(periode, Cote());
        grDetail->setRowCount(static_cast<int>(docs.size()));
        for (int r = 0; r < static_cast<int>(docs.size()); ++r) {
            const TDocumentTransfert& d = docs[static_cast<std::size_t>(r)];
            cellule(grDetail, r, 0, QString::number(d.numero), true);
            cellule(grDetail, r, 1, d.date.toString(QStringLiteral("dd/MM/yyyy")));
            cellule(grDetail, r, 2, MontantToStr(d.montant), true);
            total += d.montant;
        }
        btImprimer->setEnabled(!docs.empty());
        btTransferer->setEnabled(!docs.empty());
    }
    lbTotal->setText(MontantToStr(total));
}

void TfrmVisuHistoTransfert::Imprimer() {
    const QTreeWidgetItem* n = tvMaitre->currentItem();
    // The button is already off at the root, but this method is public and can be called directly,
    // so the root's id 0 is refused again.
    if (!n || n->data(0, kRolePeriode).toLongLong() == 0) return;
    try {
        auto liste = dm_->EditerTransfert(n->data(0, kRolePeriode).toLongLong(), Cote(), true);
        // A null list means nothing to show and ends quietly.
        if (liste && apercu_) apercu_(*liste);
    } catch (const std::exception& e) {
        dmMain()->GererErreur(e, MessageAffiche(621), kJournalErreur, QStringLiteral("TfrmVisuHistoTransfert.ActionImprimerExecute"));
    }
}

void TfrmVisuHistoTransfert::Transferer() {
    const QTreeWidgetItem* n = tvMaitre->currentItem();
    if (!n || n->data(0, kRolePeriode).toLongLong() == 0) return;
    // The id is copied before the folder dialog runs, so nothing after it depends on the tree
    // item.
    const std::int64_t periode = n->data(0, kRolePeriode).toLongLong();
    try {
        const QString dossier = choisirDossier ? choisirDossier()
                                               : TfrmTransfertFinPeriode::ShowCreateModal(L("Transfert de fin de période"), Cote());
        // Cancelled: no sending and no message.
        if (dossier.isEmpty()) return;
        // A re-sending writes nothing in the base: the set says it is one.
        if (dm_->EffectuerTransfert(periode, Cote(), false, dossier))
            MessageDlgQOR(L("Transfert effectué avec succès."), mtInformation, mbOKOnly, 0);
        else
            MessageDlgQOR(L("Transfert non effectué. Consultez le journal de l'application.") + QLatin1Char('\r') +
                              dm_->DernierMessage(),
                          mtWarning, mbOKOnly, 0);
    } catch (const std::exception& e) {
        // A refused sending returns false and is told above with its last message; an exception
        // comes here instead.
        dmMain()->GererErreur(e, kTexteErreur, MessageJournal(620), QStringLiteral("TfrmVisuHistoTransfert.ActionTransfererExecute"));
    }
}

void RegisterTransferWindows() {
    // The window lives on the stack and exec() holds until it is closed, so each opening builds a
    // fresh history. A caption set on the action replaces the constructor's title.
    TMainForm::RegisterOpener(QStringLiteral("ActionTransferts"), [](const ActionDef& action, TFormMode mode) {
        if (mode == fmNone) return;
        TfrmVisuHistoTransfert w(TMainForm::Instance());
        if (!action.windowCaption.isEmpty()) w.setWindowTitle(action.windowCaption);
        w.exec();
    });
}

}  // namespace qor::vavuv::closing
