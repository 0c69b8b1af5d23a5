/*
 * Builds three dialogs on the closed accounts of a cash office: the general journals, the
 * operations of one account, and the printed slips. Each dialog makes its own data module for the
 * cash office current at opening, reads through it and fills plain grids; the chosen tree node or
 * combo entry decides what is read. Reloading blocks the signals of the tree or combo while it is
 * rebuilt, then calls the display method once by hand, so a half-built selection is never shown.
 * Lines kept in a member feed both the grid and the printing, which goes through the preview
 * function each dialog holds. RegisterClosingWindows ties the dialogs to their menu actions.
 */
#include "vavuv/closing/ui/closing_windows.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/tools.h"
#include "framework/ui/extraction_window.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/main_form.h"
#include "platform/report/report.h"
#include "platform/report/ui/preview_dialog.h"
#include "vavuv/closing/journal_list_print.h"
#include "vavuv/shell/start_checks.h"

namespace qor::vavuv::closing {

namespace {

// No value and a zero amount both give an empty text, so a line with only a debit leaves its
// credit cell blank. Totals call MontantToStr directly and do show a zero.
QString montant(const std::optional<Currency>& m) { return m && *m != Currency() ? MontantToStr(*m) : QString(); }

// The detail grid's columns: the entry lines (pending, or of one journal), the edited journals.
const QStringList kColonnesLignes{QStringLiteral("N° d'écriture"), QStringLiteral("N° de ligne"),
                                  QStringLiteral("Date de validation"), QStringLiteral("Compte"),
                                  QStringLiteral("Texte"), QStringLiteral("Montant débit"),
                                  QStringLiteral("Montant crédit")};
// The order is the one montrerNoeud uses for its cell indexes: moving a title here means moving
// the matching cellule call there.
const QStringList kColonnesJournaux{QStringLiteral("Numéro de journal"), QStringLiteral("Date d'édition"),
                                    QStringLiteral("Montant total")};

// The grid takes the columns of what it shows, the one that absorbs the free width stretched.
void colonnes(QTableWidget* g, const QStringList& titres, int etiree) {
    // The column count comes first, since a header section must exist before its resize mode can
    // be set.
    g->setColumnCount(static_cast<int>(titres.size()));
    g->setHorizontalHeaderLabels(titres);
    for (int c = 0; c < g->columnCount(); ++c)
        g->horizontalHeader()->setSectionResizeMode(c, c == etiree ? QHeaderView::Stretch : QHeaderView::ResizeToContents);
}

// A read-only grid selecting whole rows, owned by its parent. An empty title list gives no column
// at all, for a grid whose columns depend on the node shown.
QTableWidget* grille(QWidget* parent, const QStringList& titres) {
    auto* g = new QTableWidget(0, static_cast<int>(titres.size()), parent);
    g->setHorizontalHeaderLabels(titres);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->verticalHeader()->hide();
    return g;
}

// The row and column must already exist, so callers set the row count before filling. The grid
// takes ownership of the item and deletes the one it replaces, which lets a reload write over old
// cells.
void cellule(QTableWidget* g, int r, int c, const QString& texte, bool droite = false) {
    auto* i = new QTableWidgetItem(texte);
    if (droite) i->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    g->setItem(r, c, i);
}

// The function returned keeps the bare pointer to the dialog. Each dialog stores it in its own
// member, so it is not called once the dialog is gone.
TApercu previsualiser(QWidget* parent) {
    return [parent](report::Report& r) { report::ui::preview(r, parent); };
}

constexpr int kRoleNoeud = Qt::UserRole;  // -2 "Global", -1 "En attente", else the journal's number
// The database id, stored as qlonglong and read back with toLongLong. In the slips' tree it is 0
// on the root, and kRoleNoeud holds the slip's number there instead of the codes above.
constexpr int kRoleId = Qt::UserRole + 1;

}  // namespace

// The widgets are built and filled first, the signals connected next, and the first load runs
// last, so no handler runs on a dialog that is only partly built.
TfrmVisuJournal::TfrmVisuJournal(TFormMode mode, QWidget* parent) : QDialog(parent), mode_(mode), apercu_(previsualiser(this)) {
    setObjectName(QStringLiteral("frmVisuJournal"));
    resize(980, 560);
    const TVavuv& regie = RegieCourante();
    dm_ = std::make_unique<TdmJournal>(*dmMain(), ContexteVavuv(regie), regie);
    auto* l = new QVBoxLayout(this);
    auto* onglets = new QTabWidget(this);
    l->addWidget(onglets);

    auto* documents = new QWidget(onglets);
    auto* ld = new QHBoxLayout(documents);
    tvMaitre = new QTreeWidget(documents);
    tvMaitre->setHeaderHidden(true);
    tvMaitre->setMaximumWidth(220);
    ld->addWidget(tvMaitre);
    auto* droite = new QVBoxLayout();
    lbTitre = new QLabel(documents);
    QFont gras = lbTitre->font();
    gras.setBold(true);
    lbTitre->setFont(gras);
    droite->addWidget(lbTitre);
    grDetail = grille(documents, kColonnesLignes);
    droite->addWidget(grDetail);
    auto* bas = new QHBoxLayout();
    btEditer = new QPushButton(QStringLiteral("Editer"), documents);
    btEditer->setToolTip(QStringLiteral("Editer le journal"));
    btReediter = new QPushButton(QStringLiteral("Rééditer"), documents);
    btReediter->setToolTip(QStringLiteral("Rééditer le journal"));
    auto* btActualiser = new QPushButton(QStringLiteral("Actualiser"), documents);
    lbTotal = new QLabel(QStringLiteral("0.00"), documents);
    lbTotal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The casts give the braced list a single element type; three different pointer types would
    // not compile in this loop.
    for (QWidget* w : {static_cast<QWidget*>(btEditer), static_cast<QWidget*>(btReediter), static_cast<QWidget*>(btActualiser)})
        bas->addWidget(w);
    bas->addStretch();
    bas->addWidget(new QLabel(QStringLiteral("Total"), documents));
    bas->addWidget(lbTotal);
    droite->addLayout(bas);
    ld->addLayout(droite, 1);
    onglets->addTab(documents, QStringLiteral("Documents"));

    auto* liste = new QWidget(onglets);
    auto* ll = new QVBoxLayout(liste);
    auto* selection = new QHBoxLayout();
    cbSelection = new QComboBox(liste);
    // The position of each entry is its TSelection value: the index is cast straight to the
    // enumeration, and 6 is tested as the amount. Inserting or reordering an entry means changing
    // the enumeration and the tests on the index.
    cbSelection->addItems({QStringLiteral("Tout"), QStringLiteral("Un n° de journal"), QStringLiteral("Un n° d'écriture"),
                           QStringLiteral("Un compte en débit"), QStringLiteral("Un compte en crédit"),
                           QStringLiteral("Un compte en débit ou crédit"), QStringLiteral("Un montant")});
    cbValeur = new QComboBox(liste);
    edMontant = new QLineEdit(liste);
    edMontant->setMaxLength(14);
    btImprimer = new QPushButton(QStringLiteral("Im&primer"), liste);
    btExtraire = new QPushButton(QStringLiteral("E&xtraire"), liste);
    selection->addWidget(new QLabel(QStringLiteral("Sélectionner"), liste));
    for (QWidget* w : {static_cast<QWidget*>(cbSelection), static_cast<QWidget*>(cbValeur), static_cast<QWidget*>(edMontant)})
        selection->addWidget(w);
    selection->addStretch();
    selection->addWidget(btImprimer);
    selection->addWidget(btExtraire);
    ll->addLayout(selection);
    grListe = grille(liste, {QStringLiteral("N° de journal"), QStringLiteral("N° d'écriture"), QStringLiteral("N° de ligne"),
                             QStringLiteral("Date"), QStringLiteral("Compte"), QStringLiteral("Référence"),
                             QStringLiteral("Montant débit"), QStringLiteral("Montant crédit")});
    grListe->horizontalHeader()->setSectionResizeMode(5, QHeaderView::Stretch);
    ll->addWidget(grListe);
    onglets->addTab(liste, QStringLiteral("Liste des journaux généraux"));
    // The first entry, "Tout", takes no value, and remplirValeurs does not run at opening, so both
    // value fields are hidden here.
    cbValeur->hide();
    edMontant->hide();
    // Each tab has its own help topic.
    setProperty("helpContext", 85);
    connect(onglets, &QTabWidget::currentChanged, this, [this](int i) { setProperty("helpContext", i == 0 ? 85 : 851); });

    auto* boutons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    l->addWidget(boutons);
    connect(boutons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(tvMaitre, &QTreeWidget::currentItemChanged, this,
            guarded([this](QTreeWidgetItem* noeud, QTreeWidgetItem*) { montrerNoeud(noeud); }));
    connect(btEditer, &QPushButton::clicked, this, guarded([this] { Editer(); }));
    connect(btReediter, &QPushButton::clicked, this, guarded([this] { Reediter(); }));
    // The number is read from the node before RefreshData destroys it. The codes -2 and -1 are
    // passed as 0, so refreshing on "Global" or "En attente" ends on "En attente", while
    // refreshing on journal 12 stays on 12.
    connect(btActualiser, &QPushButton::clicked, this, guarded([this] {
                const QTreeWidgetItem* n = tvMaitre->currentItem();
                RefreshData(n && n->data(0, kRoleNoeud).toInt() > 0 ? n->data(0, kRoleNoeud).toInt() : 0);
                RafraichirListe();
            }));
    // The values must be refilled before the list is read, since the list filters on the current
    // value. remplirValeurs blocks the value combo's signals, so the list is read once and not
    // twice.
    connect(cbSelection, &QComboBox::currentIndexChanged, this, guarded([this](int) {
                remplirValeurs();
                RafraichirListe();
            }));
    connect(cbValeur, &QComboBox::currentIndexChanged, this, guarded([this](int) { RafraichirListe(); }));
    connect(edMontant, &QLineEdit::editingFinished, this, guarded([this] { RafraichirListe(); }));
    connect(btImprimer, &QPushButton::clicked, this, guarded([this] {
                if (liste_.empty()) return;
                const int s = cbSelection->currentIndex();
                // An amount is taken from the edit field, any other choice from the value combo.
                // Choosing "Un montant" with 12,50 prints "Sélection sur un montant : 12,50";
                // "Tout" prints no selection text.
                const QString choisi = s == 6 ? edMontant->text().trimmed() : cbValeur->currentText();
                const QString texteSelection =
                    s == 0 ? QString() : QStringLiteral("Sélection sur ") + cbSelection->currentText().toLower() + QStringLiteral(" : ") + choisi;
                apercu_(*DocumentListeJournaux(*dm_, liste_, texteSelection));
            }));
    connect(btExtraire, &QPushButton::clicked, this, guarded([this] {
                int information = 0, format = kFormatXml;
                QString f;
                TfrmExtractions::ChoixExtraction(QStringLiteral("Extraction de la liste des journaux généraux"), 852, information,
                                                 false, false, format, f);
                // An empty file name means nothing was chosen, and nothing is extracted.
                if (!f.isEmpty()) Extraire(f, format == kFormatDbf);
            }));
    RefreshData();
    RafraichirListe();
}

TfrmVisuJournal::~TfrmVisuJournal() = default;

// Rebuilds the tree and selects the journal with this number, or "En attente" when none has it, as
// with the default call. Every node pointer taken before the call is dangling after it, so callers
// copy what they need first.
void TfrmVisuJournal::RefreshData(int numero) {
    // Without the blocker, clear() and setCurrentItem() would fire currentItemChanged, and
    // montrerNoeud would run during the rebuild and again at the end.
    const QSignalBlocker bloque(tvMaitre);
    tvMaitre->clear();
    auto* global = new QTreeWidgetItem(tvMaitre, {QStringLiteral("Global")});
    global->setData(0, kRoleNoeud, -2);
    auto* attente = new QTreeWidgetItem(global, {QStringLiteral("En attente")});
    attente->setData(0, kRoleNoeud, -1);
    QTreeWidgetItem* choisi = attente;
    for (const TJournalEdite& j : dm_->Journaux()) {
        auto* n = new QTreeWidgetItem(
            global, {QStringLiteral("%1 du %2").arg(j.numero).arg(j.dateEdition.date().toString(QStringLiteral("dd/MM/yyyy")))});
        // Both values are needed: the number finds the node again after a reload, the id reads the
        // journal's lines.
        n->setData(0, kRoleNoeud, j.numero);
        n->setData(0, kRoleId, static_cast<qlonglong>(j.id));
        if (j.numero == numero) choisi = n;
    }
    global->setExpanded(true);
    tvMaitre->setCurrentItem(choisi);
    montrerNoeud(choisi);
}

// Everything is reset before the node is looked at, so a null node leaves an empty grid, a zero
// total and both buttons off. Each branch then enables only the button that fits its node.
void TfrmVisuJournal::montrerNoeud(QTreeWidgetItem* noeud) {
    grDetail->setRowCount(0);
    btEditer->setEnabled(false);
    btReediter->setEnabled(false);
    lbTotal->setText(MontantToStr(Currency()));
    lbTitre->clear();
    if (!noeud) return;
    const int genre = noeud->data(0, kRoleNoeud).toInt();
    Currency total;
    if (genre == -2) {
        lbTitre->setText(QStringLiteral("Les journaux généraux"));
        colonnes(grDetail, kColonnesJournaux, 1);
        const auto journaux = dm_->Journaux();
        grDetail->setRowCount(static_cast<int>(journaux.size()));
        for (int r = 0; r < static_cast<int>(journaux.size()); ++r) {
            const TJournalEdite& j = journaux[static_cast<std::size_t>(r)];
            cellule(grDetail, r, 0, QString::number(j.numero));
            cellule(grDetail, r, 1, j.dateEdition.date().toString(QStringLiteral("dd/MM/yyyy")));
            cellule(grDetail, r, 2, MontantToStr(j.total), true);
            total += j.total;
        }
    } else {
        lbTitre->setText(genre == -1 ? QStringLiteral("En attente") : QStringLiteral("Journal général ") + noeud->text(0));
        colonnes(grDetail, kColonnesLignes, 4);
        // Pending lines belong to no journal, so they are read without an id; the lines of an
        // edited journal are read by the id kept in its node.
        const auto lignes = genre == -1 ? dm_->Lignes(TLignes::EnAttente)
                                        : dm_->Lignes(TLignes::Journal, noeud->data(0, kRoleId).toLongLong());
        grDetail->setRowCount(static_cast<int>(lignes.size()));
        for (int r = 0; r < static_cast<int>(lignes.size()); ++r) {
            const TLigneJournal& x = lignes[static_cast<std::size_t>(r)];
            cellule(grDetail, r, 0, QString::number(x.ecriture), true);
            cellule(grDetail, r, 1, QString::number(x.ligne), true);
            cellule(grDetail, r, 2, x.date.date().toString(QStringLiteral("dd/MM/yyyy")));
            cellule(grDetail, r, 3, x.compte);
            cellule(grDetail, r, 4, x.Texte(19));
            cellule(grDetail, r, 5, montant(x.debit), true);
            cellule(grDetail, r, 6, montant(x.credit), true);
            // Only debits are added: an entry with 100.00 in debit on one line and 100.00 in
            // credit on another counts for 100.00, not 200.00.
            if (x.debit) total += *x.debit;
        }
        // Editing pending lines needs the read-write mode; re-editing a journal is offered in
        // read-only mode too. Both need at least one line.
        if (genre == -1) btEditer->setEnabled(mode_ == fmReadWrite && !lignes.empty());
        else btReediter->setEnabled(!lignes.empty());
    }
    lbTotal->setText(MontantToStr(total));
}

// The reload selects "En attente" and reads its lines again, so the row count tested next is that
// of the lines pending now, whatever node was shown when the button was pressed.
void TfrmVisuJournal::Editer() {
    RefreshData();
    if (grDetail->rowCount() == 0) {
        dmMain()->GetMessage(612);
        return;
    }
    try {
        const TResultatEdition r = dm_->Editer(mode_ == fmReadWrite, apercu_);
        // When the journal was printed, its new node is selected by the number returned. Any other
        // outcome passes 0 and goes back to the pending lines.
        RefreshData(r.issue == TIssueEdition::Imprime ? r.numero : 0);
    } catch (const std::exception& e) {
        dmMain()->GererErreur(e, kTexteErreur, MessageJournal(587), QStringLiteral("TfrmVisuJournal.ActionEditerExecute"));
        // The tree is read again after a failure too, so the screen shows what the base holds and
        // not what was expected.
        RefreshData();
    }
    // A new journal also changes the second tab, so its list is reloaded after success and failure
    // alike.
    RafraichirListe();
}

void TfrmVisuJournal::Reediter() {
    const QTreeWidgetItem* n = tvMaitre->currentItem();
    // Only journal nodes carry a number above 0; the two fixed nodes, -2 and -1, are refused here.
    if (!n || n->data(0, kRoleNoeud).toInt() <= 0) return;
    // Copied now because RefreshData at the end deletes the node; the number then brings the
    // selection back to the same journal, even after an error.
    const int numero = n->data(0, kRoleNoeud).toInt();
    try {
        dm_->ReEditer(n->data(0, kRoleId).toLongLong(), apercu_);
    } catch (const std::exception& e) {
        dmMain()->GererErreur(e, kTexteErreur, MessageJournal(587), QStringLiteral("TfrmVisuJournal.ActionReediterExecute"));
    }
    RefreshData(numero);
}

// Fills the value field for the selection kind: the combo for 1 to 5, the amount field for 6,
// neither for 0. It does not reload the list; the caller does that afterwards.
void TfrmVisuJournal::remplirValeurs() {
    const int s = cbSelection->currentIndex();
    // Clearing and filling the combo would otherwise reload the list at each change of the current
    // entry.
    const QSignalBlocker bloque(cbValeur);
    cbValeur->clear();
    cbValeur->setVisible(s >= 1 && s <= 5);
    edMontant->setVisible(s == 6);
    // Setting the text from code does not emit editingFinished, so this does not reload the list
    // by itself.
    if (s == 6) edMontant->setText(QStringLiteral("0"));
    if (s < 1 || s > 5) return;
    // The values the lines of the journals hold, each once, in order.
    std::map<QString, QVariant> valeurs;
    for (const TLigneJournal& l : dm_->Liste(TSelection::Tout)) {
        if (s == 1) valeurs.emplace(QString::number(l.numeroJournal).rightJustified(9), l.numeroJournal);
        // The keys are padded to nine characters so that their text order is the numeric order: "
        // 2" sorts before "       10", while "10" would sort before "2". The several lines of one
        // entry share a key and are kept once.
        if (s == 2) valeurs.emplace(QString::number(l.ecriture).rightJustified(9), l.ecriture);
    }
    if (s == 1) {
        // Each journal is inserted at the top, so the combo shows them in the reverse of the order
        // Journaux returns. The text is the number, the data the id used for filtering.
        for (const TJournalEdite& j : dm_->Journaux()) cbValeur->insertItem(0, QString::number(j.numero), static_cast<qlonglong>(j.id));
    } else if (s == 2) {
        for (const auto& [cle, v] : valeurs) cbValeur->addItem(v.toString(), v);
    } else {
        // Here s is 3, 4 or 5, the account selections, and the data of each entry is the account's
        // id.
        for (const auto& [texte, id] : dm_->ComptesSelection(static_cast<TSelection>(s))) cbValeur->addItem(texte, static_cast<qlonglong>(id));
    }
    // Qt makes the first item inserted current, and later insertions at the top push it down to
    // the end; this brings the selection back to the first entry.
    if (cbValeur->count() > 0) cbValeur->setCurrentIndex(0);
}

// Loads liste_, then shows it. Printing and extraction work on liste_, so they deal with the same
// lines as the grid.
void TfrmVisuJournal::RafraichirListe() {
    const auto s = static_cast<TSelection>(cbSelection->currentIndex());
    QVariant valeur;
    if (s == TSelection::Montant) {
        // A comma is accepted as the decimal separator: "12,50" is parsed as "12.50".
        const auto m = Currency::parse(edMontant->text().trimmed().replace(QLatin1Char(','), QLatin1Char('.')));
        // A text that is not an amount leaves the previous list and grid as they are.
        if (!m) return;
        valeur = QVariant::fromValue(*m);
    } else if (s == TSelection::Ecriture) {
        // The entry is chosen by its number; the data module filters by the entry's id.
        const int numero = cbValeur->currentData().toInt();
        liste_.clear();
        for (const TLigneJournal& l : dm_->Liste(TSelection::Tout))
            if (l.ecriture == numero) liste_.push_back(l);
    } else if (s != TSelection::Tout) {
        // The data is the journal's id or the account's id, according to what remplirValeurs put
        // in the combo.
        valeur = cbValeur->currentData();
    }
    // The entry selection has already filled liste_ above; reading here as well would replace the
    // filtered lines.
    if (s != TSelection::Ecriture) liste_ = dm_->Liste(s, valeur);
    grListe->setRowCount(static_cast<int>(liste_.size()));
    for (int r = 0; r < static_cast<int>(liste_.size()); ++r) {
        const TLigneJournal& x = liste_[static_cast<std::size_t>(r)];
        cellule(grListe, r, 0, QString::number(x.numeroJournal));
        cellule(grListe, r, 1, QString::number(x.ecriture));
        cellule(grListe, r, 2, QString::number(x.ligne));
        cellule(grListe, r, 3, x.date.date().toString(QStringLiteral("dd/MM/yyyy")));
        cellule(grListe, r, 4, x.compte);
        cellule(grListe, r, 5, x.Texte(19));
        cellule(grListe, r, 6, montant(x.debit), true);
        cellule(grListe, r, 7, montant(x.credit), true);
    }
    btImprimer->setEnabled(!liste_.empty());
    btExtraire->setEnabled(!liste_.empty());
}

// Writes the lines now listed, in dBase or XML. A failure ends here with a warning to the user and
// the exact cause in the log.
void TfrmVisuJournal::Extraire(const QString& fichier, bool dbase) {
    if (liste_.empty()) return;
    try {
        if (dbase) dm_->ExtraireDbf(fichier, liste_);
        else dm_->ExtraireXml(fichier, liste_);
        MessageDlgQOR(QStringLiteral("Les journaux généraux ont été extraits avec succès."), mtInformation, mbOKOnly, 0);
    } catch (const std::exception& e) {
        const QString texte = QString::fromUtf8(e.what());
        // The cause is recognised by the exact text of the exception. If the wording changes where
        // it is thrown, the user gets the general message instead of the one on disk space.
        if (texte == QLatin1String("Erreur d'écriture dans le flux") || texte == QLatin1String("Fichier DBF invalide."))
            MessageDlgQOR(QStringLiteral("Espace disque insuffisant"), mtWarning, mbOKOnly, 0);
        else
            MessageDlgQOR(QStringLiteral("Création du fichier impossible. Extraction non effectuée."), mtWarning, mbOKOnly, 0);
        dmMain()->Log('W', QStringLiteral("VAVUV : ") + texte, QStringLiteral("TdmJournal.ExtractionJournalExecute"));
    }
}

TfrmVisuOperationsCompte::TfrmVisuOperationsCompte(QWidget* parent) : QDialog(parent), apercu_(previsualiser(this)) {
    setObjectName(QStringLiteral("frmVisuOperationsCompte"));
    resize(1000, 560);
    const TVavuv& regie = RegieCourante();
    dm_ = std::make_unique<expenses::TdmVisuOperationsCompte>(*dmMain(), ContexteVavuv(regie), regie);
    auto* l = new QVBoxLayout(this);
    auto* haut = new QHBoxLayout();
    cbCompte = new QComboBox(this);
    cbCompte->setMinimumWidth(320);
    auto* btActualiser = new QPushButton(QStringLiteral("A&ctualiser"), this);
    btActualiser->setShortcut(QKeySequence(Qt::Key_F5));
    btImprimer = new QPushButton(QStringLiteral("Im&primer..."), this);
    haut->addWidget(new QLabel(QStringLiteral("Compte"), this));
    haut->addWidget(cbCompte);
    haut->addStretch();
    haut->addWidget(btActualiser);
    haut->addWidget(btImprimer);
    l->addLayout(haut);
    grOperations = grille(this, {QStringLiteral("Date"), QStringLiteral("Numéro"), QStringLiteral("[Ligne]"), QStringLiteral("Référence"),
                                 QStringLiteral("Contrepartie"), QStringLiteral("Débit"), QStringLiteral("Crédit"),
                                 QStringLiteral("Solde débiteur"), QStringLiteral("Solde Créditeur"), QStringLiteral("Etat")});
    // Nine widths for ten columns: the last one, "Etat", keeps the default width. The loop bound
    // must follow this table.
    const int largeurs[] = {80, 50, 40, 240, 60, 100, 120, 120, 120};
    for (int i = 0; i < 9; ++i) grOperations->setColumnWidth(i, largeurs[i]);
    l->addWidget(grOperations);
    auto* boutons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    l->addWidget(boutons);
    connect(boutons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(cbCompte, &QComboBox::currentIndexChanged, this, guarded([this](int) { ChargerOperations(); }));
    connect(btActualiser, &QPushButton::clicked, this, guarded([this] { Actualiser(); }));
    connect(btImprimer, &QPushButton::clicked, this, guarded([this] { Imprimer(); }));
    // Loads the accounts, then the operations of the first one, since no account was selected
    // before.
    Actualiser();
}

TfrmVisuOperationsCompte::~TfrmVisuOperationsCompte() = default;

// The account is found again by its text, because its position may change between two readings. If
// it is gone the first account is taken, and -1 when there is none.
void TfrmVisuOperationsCompte::Actualiser() {
    const QString texte = cbCompte->currentText();
    {
        // clear() and the first addItem change the current index; unblocked, they would load
        // operations while the combo and comptes_ do not match. Both must keep the same order, as
        // the combo's index is used directly in comptes_.
        const QSignalBlocker bloque(cbCompte);
        cbCompte->clear();
        comptes_ = dm_->ChargerComptes();
        for (const expenses::Tcompte& c : comptes_) cbCompte->addItem(c.Texte());
        const int i = cbCompte->findText(texte);
        cbCompte->setCurrentIndex(i >= 0 ? i : (comptes_.empty() ? -1 : 0));
    }
    // Called by hand since the signal was blocked. It also reloads the lines when the same account
    // stays selected.
    ChargerOperations();
}

void TfrmVisuOperationsCompte::ChargerOperations() {
    grOperations->setRowCount(0);
    // Emptied before the index is checked, so that without an account the grid is empty and
    // nothing of the previous one can be printed.
    lignes_.clear();
    const int i = cbCompte->currentIndex();
    if (i >= 0 && i < static_cast<int>(comptes_.size())) lignes_ = dm_->ChargerOperations(comptes_[static_cast<std::size_t>(i)].VAVUV_COMPTE_ID);
    grOperations->setRowCount(static_cast<int>(lignes_.size()));
    for (int r = 0; r < static_cast<int>(lignes_.size()); ++r) {
        const expenses::TLigneOperationCompte& x = lignes_[static_cast<std::size_t>(r)];
        cellule(grOperations, r, 0, x.date.isValid() ? x.date.toString(QStringLiteral("dd/MM/yyyy")) : QString());
        cellule(grOperations, r, 1, x.numero, true);
        cellule(grOperations, r, 2, x.ligne, true);
        cellule(grOperations, r, 3, x.reference);
        cellule(grOperations, r, 4, x.contrepartie);
        cellule(grOperations, r, 5, MontantToStr(x.debit), true);
        cellule(grOperations, r, 6, MontantToStr(x.credit), true);
        cellule(grOperations, r, 7, MontantToStr(x.soldeDebiteur), true);
        cellule(grOperations, r, 8, MontantToStr(x.soldeCrediteur), true);
        cellule(grOperations, r, 9, x.etat, true);
    }
    // Two lines leave the button off, three turn it on. Imprimer tests the same threshold, so both
    // must change together.
    btImprimer->setEnabled(lignes_.size() >= 3);
}

// Prints the lines already loaded, without reading them again: the document matches the grid even
// if the base has changed since.
void TfrmVisuOperationsCompte::Imprimer() {
    const int i = cbCompte->currentIndex();
    if (i < 0 || i >= static_cast<int>(comptes_.size()) || lignes_.size() < 3) return;
    auto document = dm_->Document(comptes_[static_cast<std::size_t>(i)], lignes_);
    apercu_(*document);
}

TfrmVisuHistoBordereaux::TfrmVisuHistoBordereaux(QWidget* parent) : QDialog(parent), apercu_(previsualiser(this)) {
    setObjectName(QStringLiteral("frmVisuHistoBordereaux"));
    resize(820, 520);
    const TVavuv& regie = RegieCourante();
    dm_ = std::make_unique<TdmHistoBordereaux>(*dmMain(), ContexteVavuv(regie), regie);
    auto* l = new QVBoxLayout(this);
    tbOnglets = new QTabBar(this);
    l->addWidget(tbOnglets);
    auto* corps = new QHBoxLayout();
    tvMaitre = new QTreeWidget(this);
    tvMaitre->setHeaderHidden(true);
    tvMaitre->setMaximumWidth(240);
    corps->addWidget(tvMaitre);
    auto* droite = new QVBoxLayout();
    lbTitre = new QLabel(this);
    droite->addWidget(lbTitre);
    // Created without columns: montrerNoeud sets two or four according to the node and the tab.
    grDetail = grille(this, {});
    droite->addWidget(grDetail);
    auto* bas = new QHBoxLayout();
    btReediter = new QPushButton(QStringLiteral("Rééditer"), this);
    auto* btActualiser = new QPushButton(QStringLiteral("Actualiser"), this);
    lbTotal = new QLabel(this);
    bas->addWidget(btReediter);
    bas->addWidget(btActualiser);
    bas->addStretch();
    bas->addWidget(lbTotal);
    droite->addLayout(bas);
    corps->addLayout(droite, 1);
    l->addLayout(corps);
    auto* boutons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    l->addWidget(boutons);
    connect(boutons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The tabs are added before currentChanged is connected, because the first addTab already
    // emits it. The list is read once, at opening, and a tab's index is its index in onglets_.
    onglets_ = dm_->Onglets();
    for (const auto& o : onglets_) tbOnglets->addTab(o.first);
    connect(tbOnglets, &QTabBar::currentChanged, this, guarded([this](int) { RefreshData(); }));
    connect(tvMaitre, &QTreeWidget::currentItemChanged, this,
            guarded([this](QTreeWidgetItem* n, QTreeWidgetItem*) { montrerNoeud(n); }));
    connect(btReediter, &QPushButton::clicked, this, guarded([this] { Reediter(); }));
    connect(btActualiser, &QPushButton::clicked, this, guarded([this] { RefreshData(); }));
    RefreshData();
}

TfrmVisuHistoBordereaux::~TfrmVisuHistoBordereaux() = default;

// Rebuilds the tree for the current tab and selects the same slip when it is still there.
// Otherwise, as after a change of tab, it takes the first slip, or the root when there is none.
void TfrmVisuHistoBordereaux::RefreshData() {
    const QTreeWidgetItem* avant = tvMaitre->currentItem();
    // Read before clear() destroys the node. It is 0 both for the root and when nothing was
    // selected.
    const qlonglong choisi = avant ? avant->data(0, kRoleId).toLongLong() : 0;
    const QSignalBlocker bloque(tvMaitre);
    tvMaitre->clear();
    const int i = tbOnglets->currentIndex();
    if (i < 0 || i >= static_cast<int>(onglets_.size())) return;
    auto* racine = new QTreeWidgetItem(tvMaitre, {QStringLiteral("Bordereaux")});
    racine->setData(0, kRoleId, 0);
    const auto bordereaux = dm_->BordereauxEdites(onglets_[static_cast<std::size_t>(i)].second);
    QTreeWidgetItem* cible = nullptr;
    for (std::size_t k = 0; k < bordereaux.size(); ++k) {
        // Only the previous and next slips are compared, which relies on slips of the same day
        // being next to each other in the list.
        const TBordereauEdite& b = bordereaux[k];
        // The time shows when a neighbour was printed the same day.
        const bool memeJour = (k > 0 && bordereaux[k - 1].dateEdition.date() == b.dateEdition.date()) ||
                              (k + 1 < bordereaux.size() && bordereaux[k + 1].dateEdition.date() == b.dateEdition.date());
        auto* n = new QTreeWidgetItem(racine, {QStringLiteral("Edité le ") +
                                               b.dateEdition.toString(memeJour ? QStringLiteral("dd/MM/yyyy hh:mm:ss")
                                                                               : QStringLiteral("dd/MM/yyyy"))});
        n->setData(0, kRoleId, static_cast<qlonglong>(b.id));
        n->setData(0, kRoleNoeud, b.numero);
        // With nothing chosen before, the first slip is taken and the later ones leave it alone.
        // With a slip chosen before, only its id matches.
        if (b.id == choisi || (!cible && choisi == 0)) cible = n;
    }
    racine->setExpanded(true);
    if (!cible) cible = racine->childCount() ? racine->child(0) : racine;
    tvMaitre->setCurrentItem(cible);
    montrerNoeud(cible);
}

void TfrmVisuHistoBordereaux::montrerNoeud(QTreeWidgetItem* noeud) {
    // clear() removes the headers as well as the cells, needed because the number of columns
    // changes from one node to another.
    grDetail->clear();
    grDetail->setRowCount(0);
    btReediter->setEnabled(false);
    Currency total;
    const int i = tbOnglets->currentIndex();
    if (!noeud || i < 0) return;
    const qlonglong id = noeud->data(0, kRoleId).toLongLong();
    // The root lists the slips of the tab with their amounts; any other node lists the receipts of
    // its slip.
    if (id == 0) {
        lbTitre->setText(QStringLiteral("Les bordereaux"));
        const auto bordereaux = dm_->BordereauxEdites(onglets_[static_cast<std::size_t>(i)].second);
        grDetail->setColumnCount(2);
        grDetail->setHorizontalHeaderLabels({QStringLiteral("Date"), QStringLiteral("Montant")});
        grDetail->setRowCount(static_cast<int>(bordereaux.size()));
        for (int r = 0; r < static_cast<int>(bordereaux.size()); ++r) {
            const TBordereauEdite& b = bordereaux[static_cast<std::size_t>(r)];
            cellule(grDetail, r, 0, b.dateEdition.toString(QStringLiteral("dd/MM/yyyy")));
            cellule(grDetail, r, 1, MontantToStr(b.montant), true);
            total += b.montant;
        }
    } else {
        // The first 9 characters of the node's text are "Edité le ", so mid(9) leaves the date,
        // with the time when the node shows it. A change to that prefix in RefreshData must change
        // this number.
        lbTitre->setText(QStringLiteral("Bordereau n° %1 du %2").arg(noeud->data(0, kRoleNoeud).toInt()).arg(noeud->text(0).mid(9)));
        // The bank columns depend on the tab's title or on the text kept with it, so renaming the
        // title "Chèques bancaires" would drop them from that tab unless the second test holds.
        const bool banque = onglets_[static_cast<std::size_t>(i)].first == QLatin1String("Chèques bancaires") ||
                            onglets_[static_cast<std::size_t>(i)].second.contains(QStringLiteral("DEPOTT"));
        const auto recettes = dm_->Recettes(id);
        grDetail->setColumnCount(banque ? 4 : 2);
        QStringList titres{QStringLiteral("Montant"), QStringLiteral("Tireur")};
        if (banque) titres << QStringLiteral("Banque") << QStringLiteral("Ville bancaire");
        grDetail->setHorizontalHeaderLabels(titres);
        grDetail->setRowCount(static_cast<int>(recettes.size()));
        for (int r = 0; r < static_cast<int>(recettes.size()); ++r) {
            const TRecetteBordereau& x = recettes[static_cast<std::size_t>(r)];
            cellule(grDetail, r, 0, MontantToStr(x.montant), true);
            cellule(grDetail, r, 1, x.tireur);
            if (banque) {
                cellule(grDetail, r, 2, x.banque);
                cellule(grDetail, r, 3, x.ville);
            }
            total += x.montant;
        }
        // Set only in this branch: the button stays off on the root and on a slip without
        // receipts.
        btReediter->setEnabled(!recettes.empty());
    }
    lbTotal->setText(MontantToStr(total));
}

// Prints the selected slip alone, passed as a list of one id. The root is refused, and a null
// document gives message 615 in place of a preview.
void TfrmVisuHistoBordereaux::Reediter() {
    const QTreeWidgetItem* n = tvMaitre->currentItem();
    if (!n || n->data(0, kRoleId).toLongLong() == 0) return;
    try {
        auto document = dm_->Document({static_cast<std::int64_t>(n->data(0, kRoleId).toLongLong())}, dm_->Sepa());
        if (!document) {
            dmMain()->GetMessage(615);
            return;
        }
        apercu_(*document);
    } catch (const std::exception& e) {
        dmMain()->GererErreur(e, kTexteErreur, MessageJournal(383), QStringLiteral("TfrmVisuHistoBordereaux.ActionReediterExecute"));
    }
}

// Ties each action name to the function that opens its window. The current cash office is read at
// each opening, not at registration, and the window lives on the stack until exec() returns.
void RegisterClosingWindows() {
    TMainForm::RegisterOpener(QStringLiteral("ActionVisuHistoBordereaux"), [](const ActionDef& action, TFormMode) {
        const TVavuv& regie = RegieCourante();
        // A temporary data module looks for tabs first: with none, message 595 is shown and the
        // window is not built. The window then makes its own module.
        if (TdmHistoBordereaux(*dmMain(), ContexteVavuv(regie), regie).Onglets().empty()) {
            dmMain()->GetMessage(595);
            return;
        }
        TfrmVisuHistoBordereaux w(TMainForm::Instance());
        w.setWindowTitle(action.windowCaption);
        w.exec();
    });
    TMainForm::RegisterOpener(QStringLiteral("ActionJournal"), [](const ActionDef& action, TFormMode mode) {
        // The only one of the three windows that receives the mode, which decides whether pending
        // lines may be edited.
        TfrmVisuJournal w(mode, TMainForm::Instance());
        w.setWindowTitle(action.windowCaption);
        w.exec();
    });
    TMainForm::RegisterOpener(QStringLiteral("ActionOperationCompte"), [](const ActionDef& action, TFormMode) {
        TfrmVisuOperationsCompte w(TMainForm::Instance());
        w.setWindowTitle(action.windowCaption);
        w.exec();
    });
}

}  // namespace qor::vavuv::closing
