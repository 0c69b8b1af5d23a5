// The entry sheets' window and wizard. No SQL here.
#include "ledrin/receipts/posting/ui/entry_sheet_windows.h"
#include "ledrin/receipts/posting/ui/sheet_tree.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "framework/exceptions.h"
#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/main_queries.h"
#include "framework/message_dialog.h"
#include "framework/report_heading.h"
#include "framework/tools.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/main_form.h"
#include "framework/ui/session.h"
#include "ledrin/receipts/posting/entry_sheet_report.h"
#include "platform/report/ui/preview_dialog.h"

namespace qor::ledrin::posting {

namespace {

// General text for failures the user can't act on; the details of the exception go to the log.
// fromUtf8 is used here because of the accented characters, which QStringLiteral is not given
// elsewhere in this code either.
const QString kErreurFE = QString::fromUtf8(
    "Erreur lors de la manipulation des FE. Consultez le journal de l'application pour en savoir plus.");
// Shown for a database deadlock (EDBMAJDeadLock) and for EConcurrence: both mean that the work was
// dropped and has to be started again from fresh data.
const QString kModifieAutre = QString::fromUtf8(
    "Les informations que vous manipulez ont été modifiées par un autre utilisateur et ne peuvent pas être sauvegardées.");
// Covers both ways of finding nothing to print: OuvrirEditionTenue returning false in the wizard
// and OuvrirReedition returning false for a reprint.
const QString kAucuneFE = QString::fromUtf8("Aucune FE à éditer. Pensez à rafraîchir votre affichage.");
const QString kEchec = QString::fromUtf8("Une erreur est survenue, la génération des écritures a échoué.");

void avertir(const QString& texte) { MessageDlgQOR(texte, mtWarning, mbOKOnly, 0); }
void erreur(const QString& texte) { MessageDlgQOR(texte, mtError, mbOKOnly, 0); }

// Text that identifies a régie: establishment "E1" and régisseur "R1" give "E1 - R1". It is shown
// in the detail titles and also stored and compared when a selection is restored, so both sides of
// that comparison must keep going through this function.
QString cleRegie(const TNoeudFE& n) { return n.etablissement + QStringLiteral(" - ") + n.regisseur; }

// The caller owns the returned item until appendRow hands it to the model. Used for numbers and
// amounts, so that their digits line up.
QStandardItem* aDroite(const QString& texte) {
    auto* i = new QStandardItem(texte);
    i->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return i;
}

}  // namespace

// RefreshData comes last because it ends in tvMaitreChange, which reads through dm_, switches both
// actions and refills modele_: all of them must exist by then. The actions and the model are
// children of the window, while dm_ is held by a unique_ptr.
TfrmVisuEncFichesEcritures::TfrmVisuEncFichesEcritures(QWidget* parent) : TfrmModeleArbreVisu(parent) {
    setObjectName(QStringLiteral("frmVisuEncFichesEcritures"));
    SetHelpContext(10540);
    resize(812, height());
    lbTitreMaitre->setText(QStringLiteral("Fiches Ecritures"));
    dm_ = std::make_unique<TdmVisuEncFichesEcritures>(*dmMain(), ContexteSession());
    ActionEditer = new QAction(QStringLiteral("Editer"), this);
    AppliquerConseil(ActionEditer, QString::fromUtf8("Editer|Accès à l'assistant d'édition/validation des FE"));
    ActionReediter = new QAction(QString::fromUtf8("Rééditer"), this);
    AppliquerConseil(ActionReediter, QString::fromUtf8("Rééditer|Rééditer les FE"));
    AppliquerConseil(ActionActualiser, QStringLiteral("Actualiser|Actualiser les données"));
    connect(ActionEditer, &QAction::triggered, this, guarded([this] { ActionEditerExecute(); }));
    connect(ActionReediter, &QAction::triggered, this, guarded([this] { ActionReediterExecute(); }));
    modele_ = new QStandardItemModel(this);
    DBGrilleDetail->setModel(modele_);
    // The tree's pop-up: Editer and Rééditer before Actualiser; the grid's: Editer, "Reéditer" (the
    // same reprint under the grid's own caption) and Actualiser.
    tvMaitre->insertActions(ActionActualiser, {ActionEditer, ActionReediter});
    MenuDesFiches(*this, QString::fromUtf8("Fiches écritures"), {ActionEditer, ActionReediter});
    // An action has one caption, so the grid's menu needs its own object. It holds no logic: its
    // enabled state follows ActionReediter and its trigger is forwarded there, which keeps a
    // single guarded handler for the reprint.
    auto* reediterGrille = new QAction(QString::fromUtf8("Reéditer"), this);
    // The changed signal reports later changes only, so the starting state has to be copied by
    // hand.
    reediterGrille->setEnabled(ActionReediter->isEnabled());
    connect(ActionReediter, &QAction::changed, reediterGrille, [this, reediterGrille] {
        reediterGrille->setEnabled(ActionReediter->isEnabled());
    });
    connect(reediterGrille, &QAction::triggered, ActionReediter, &QAction::trigger);
    pmDetails->addActions({ActionEditer, reediterGrille, ActionActualiser});
    lbValeurTotal->setText(MontantToStr(Currency{}));
    RefreshData();
}

TfrmVisuEncFichesEcritures::~TfrmVisuEncFichesEcritures() = default;

QList<QAction*> TfrmVisuEncFichesEcritures::ToolBarActions() const {
    QList<QAction*> a{ActionEditer, ActionReediter};
    a << TfrmModeleArbreVisu::ToolBarActions();
    return a;
}

// Gives null when the item carries no node, and callers test for it before reading type or régie.
const TNoeudFE* TfrmVisuEncFichesEcritures::noeud(QTreeWidgetItem* item) const {
    return NoeudFiche<TNoeudFE>(*this, item);
}

int TfrmVisuEncFichesEcritures::LignesDetail() const { return modele_->rowCount(); }
QString TfrmVisuEncFichesEcritures::TotalAffiche() const { return lbValeurTotal->text(); }

// Rebuilds the tree from the database, then puts the selection back. The remembered values are
// copies made by ActionActualiserExecute, not pointers to nodes, so they survive ViderArbre. When
// the remembered node is gone, for instance a régie with no more pending lines, the first child is
// taken, or the root if the tree has no children.
void TfrmVisuEncFichesEcritures::RefreshData() {
    try {
        ViderArbre();
        modele_->clear();
        QTreeWidgetItem* racine = RemplirArbreFiches<TNoeudFE>(*this, dm_->ConstruireArbre());
        // A remembered type 0 counts only when the tree is empty. With type 0 and three children
        // the test is false, ChoisirNoeud is not called and the first child is selected; with type
        // 4 the sheet is looked for whatever the number of children.
        const bool choisi = (typeMemorise_ != 0 || racine->childCount() == 0) &&
                            ChoisirNoeud(typeMemorise_, regieMemorisee_, ficheMemorisee_);
        if (!choisi) {
            QTreeWidgetItem* premier = racine->childCount() > 0 ? racine->child(0) : racine;
            tvMaitre->setCurrentItem(premier);
            tvMaitreChange(premier);
        }
    } catch (const std::exception& e) {
        dmMain()->GererErreur(e, kTexteErreur, MessageJournal(405), QStringLiteral("TfrmVisuEncFichesEcritures.RAZtvMaitre"));
    }
}

// The type decides how much has to match: type 0 is found by type alone, types above 0 also need
// the régie key, and type 4 also needs the sheet's identifier. So (2, "E1 - R1", 57) ignores 57,
// while (4, "E1 - R1", 57) requires it. The first match in tree order wins; without one, the
// selection is left as it was.
bool TfrmVisuEncFichesEcritures::ChoisirNoeud(int type, const QString& regie, std::int64_t fiche) {
    for (QTreeWidgetItemIterator it(tvMaitre); *it; ++it) {
        const TNoeudFE* n = noeud(*it);
        if (!n || n->type != type || (type > 0 && cleRegie(*n) != regie) || (type == 4 && n->fiche != fiche)) continue;
        for (QTreeWidgetItem* p = (*it)->parent(); p; p = p->parent()) p->setExpanded(true);
        tvMaitre->setCurrentItem(*it);
        // Called directly because Qt signals no change when the item was already the current one;
        // the grid and the actions must be reloaded in that case too.
        tvMaitreChange(*it);
        return true;
    }
    return false;
}

// Everything is reset before the node is read: both edition actions off, total at zero, grid
// empty. A null node, or a failure in OuvrirGrille, therefore leaves nothing of the previous node
// on screen and no action open on it. Editer comes back only for type 2 with at least one line,
// Rééditer only for type 4.
void TfrmVisuEncFichesEcritures::tvMaitreChange(QTreeWidgetItem* item) {
    ActionEditer->setEnabled(false);
    ActionReediter->setEnabled(false);
    ActionActualiser->setEnabled(true);
    lbValeurTotal->setText(MontantToStr(Currency{}));
    modele_->clear();
    const TNoeudFE* n = noeud(item);
    if (!n) return;
    DBGrilleDetail->setEnabled(false);
    try {
        // The result is one of two shapes: with g.fiches set, listeFiches holds one row per sheet;
        // otherwise lignes holds one row per receipt. Later code must read the list that matches
        // the flag.
        const GrilleFE g = dm_->OuvrirGrille(*n);
        if (g.fiches) {
            // clear() also removed the columns, so the labels are set first to recreate them; the
            // widths and the column to stretch apply to columns that exist.
            modele_->setHorizontalHeaderLabels({QStringLiteral("Etablissement"), QString::fromUtf8("Régisseur"),
                                                QString::fromUtf8("N° FE"), QStringLiteral("Montant total")});
            for (const FicheFE& f : g.listeFiches)
                modele_->appendRow({new QStandardItem(f.etablissement), new QStandardItem(f.regisseur),
                                    aDroite(QString::number(f.numero)), aDroite(MontantToStr(f.totalJournal))});
            DBGrilleDetail->setColumnWidth(3, 107);
            SetColumnToResize(1);
        } else {
            modele_->setHorizontalHeaderLabels({QString::fromUtf8("N° encaissement"), QStringLiteral("Montant"),
                                                QString::fromUtf8("N° créance          "), QStringLiteral("Compte liaison"),
                                                QString::fromUtf8("Référence"), QStringLiteral("Partie versante")});
            for (const LigneFE& l : g.lignes)
                modele_->appendRow({aDroite(QString::number(l.numeroEncaissement)), aDroite(MontantToStr(l.montant)),
                                    new QStandardItem(l.numeroCreance), new QStandardItem(l.numeroCompte),
                                    new QStandardItem(l.reference), new QStandardItem(l.tireur)});
            DBGrilleDetail->setColumnWidth(1, 107);
            DBGrilleDetail->setColumnWidth(3, 100);
            SetColumnToResize(5);
        }
        // Type 0 is the general list, type 2 the pending receipts of a régie, type 4 one numbered
        // sheet. The remaining types show the régie's name and leave both edition actions
        // disabled.
        switch (n->type) {
            case 0: lbTitreDetail->setText(QString::fromUtf8("Fiches écritures")); break;
            case 2:
                lbTitreDetail->setText(QString::fromUtf8("Encaissements en attente de la régie ") + cleRegie(*n));
                ActionEditer->setEnabled(!g.lignes.empty());
                break;
            case 4:
                lbTitreDetail->setText(QString::fromUtf8("Fiche d'écritures n°") + QString::number(n->numero) +
                                       QString::fromUtf8(" régie ") + cleRegie(*n));
                ActionReediter->setEnabled(true);
                break;
            default: lbTitreDetail->setText(QString::fromUtf8("Régie ") + cleRegie(*n));
        }
        // The list that was filled decides: with g.fiches set and no sheet, or unset and no line,
        // the zero written at the start stays displayed and g.total is not used.
        if (!g.fiches ? !g.lignes.empty() : !g.listeFiches.empty()) lbValeurTotal->setText(MontantToStr(g.total));
        RedimensionnerColonne();
    } catch (const std::exception& e) {
        DBGrilleDetail->setEnabled(true);
        dmMain()->GererErreur(e, kTexteErreur, MessageJournal(406), QStringLiteral("TfrmVisuEncFichesEcritures.tvMaitreChanging"));
        return;
    }
    DBGrilleDetail->setEnabled(true);
}

// Tells whether the wizard may open for the selected node, stopping at the first refusal and
// showing its reason. A node that isn't of type 2 is refused without a message.
bool TfrmVisuEncFichesEcritures::ControlerEdition() {
    const TNoeudFE* n = noeud(tvMaitre->currentItem());
    if (!n || n->type != 2) return false;
    // Set before the checks, several of which take no argument naming the régie. The values stay
    // in the data module afterwards: the wizard's page 2 and Imprimer read them again.
    dm_->Etablissement = n->etablissement;
    dm_->NomRegisseur = n->regisseur;
    if (!dm_->ControleValidationSession(n->etablissement)) {
        avertir(QString::fromUtf8("Edition impossible. Il y a eu une validation de session à une date postérieure à la "
                                  "date de travail courante."));
        return false;
    }
    if (!dm_->ControleEncaissementsAModifier()) {
        avertir(QString::fromUtf8("Il existe des encaissements à modifier pour cette régie."));
        return false;
    }
    if (!dm_->ControleDateFiches(n->etablissement, n->regisseur)) {
        avertir(QString::fromUtf8("Edition impossible. Des fiches ont été éditées à une date postérieure à la date de "
                                  "travail courante."));
        return false;
    }
    // Both controls run before the loop starts, since the braced list is built first. An empty
    // string means accepted; if both refuse, only the first text is shown.
    for (const QString& refus : {dm_->ControleReceptionUnique(), dm_->ControleComptes()})
        if (!refus.isEmpty()) {
            avertir(refus);
            return false;
        }
    return true;
}

// Prints what the data module currently holds, so OuvrirEditionTenue or OuvrirReedition must have
// succeeded first and Etablissement and NomRegisseur must name the régie. The result is the
// preview's own; the wizard relies on it to allow the next page, the reprint ignores it.
bool TfrmVisuEncFichesEcritures::Imprimer() {
    DonneesFicheEcritures d;
    const SessionContext s = dm_->Session();
    d.entete = TEntetePage::Lire(dmMain()->MyConnection(), s.etablissementId);
    d.entete.exercice = s.anneeExercice;
    // The session's working date fills in when the heading read from the database has no valid
    // one.
    if (!d.entete.dateTravail.isValid()) d.entete.dateTravail = s.dateTravail;
    const std::vector<LigneFE>& lignes = dm_->LignesImpression();
    d.lignes = lignes;
    d.numeroJournal = dm_->NumeroJournalImpression();
    d.regie = dm_->EnTete(dm_->Etablissement, dm_->NomRegisseur);
    auto etat = CreerEtatFicheEcritures(d);
    return report::ui::preview(*etat, this);
}

// Checks the profile, then the régie, then runs the wizard modally. The refresh follows whether
// the wizard was completed or cancelled, so the tree shows what is pending now.
void TfrmVisuEncFichesEcritures::ActionEditerExecute() {
    if (FormMode() != fmReadWrite) {
        avertir(QString::fromUtf8("Votre profil ne vous permet pas d'éditer les fiches d'écritures."));
        return;
    }
    try {
        if (!ControlerEdition()) return;
        {
            // The inner block destroys the wizard before the refresh: its destructor calls
            // Quitter, so the edition is dropped and the flag given back before the tree is read
            // again.
            TfrmAssistValidFichesEcritures assistant(*this, this);
            assistant.setWindowTitle(QString::fromUtf8("Validation des fiches d'écritures"));
            assistant.exec();
        }
        ActionActualiserExecute();
    } catch (const std::exception& e) {
        erreur(kErreurFE);
        dmMain()->GererErreur(e, kTexteErreur, MessageJournal(407), QStringLiteral("TfrmVisuEncFichesEcritures.ActionEditerExecute"));
    }
}

void TfrmVisuEncFichesEcritures::ActionReediterExecute() {
    const TNoeudFE* n = noeud(tvMaitre->currentItem());
    if (!n || n->type != 4) return;
    try {
        // A reprint reads in a transaction of its own and writes nothing.
        dm_->AbandonnerEdition();
        dm_->Etablissement = n->etablissement;
        dm_->NomRegisseur = n->regisseur;
        bool lignes = false;
        // Only the reading happens inside the callback. The preview opens after it has returned,
        // so the time the user spends looking at it does not prolong the read.
        dmMain()->LectureCoherente([&] { lignes = dm_->OuvrirReedition(n->fiche); });
        if (!lignes) {
            avertir(kAucuneFE);
            return;
        }
        Imprimer();
    } catch (const std::exception& e) {
        dmMain()->Log('E', QStringLiteral("LEDRIN : Erreur lors de la réédition des FE : ") + QString::fromUtf8(e.what()),
                      QStringLiteral("TfrmVisuEncFichesEcritures.ActionReediterExecute"));
        erreur(kErreurFE);
    }
}

// The selection is copied before RefreshData, which empties the tree that the node belongs to.
// With no current node, the previously remembered values are kept.
void TfrmVisuEncFichesEcritures::ActionActualiserExecute() {
    if (const TNoeudFE* n = noeud(tvMaitre->currentItem())) {
        typeMemorise_ = n->type;
        regieMemorisee_ = cleRegie(*n);
        ficheMemorisee_ = n->fiche;
    }
    RefreshData();
}

// ---- the wizard ----

TfrmAssistValidFichesEcritures::TfrmAssistValidFichesEcritures(TfrmVisuEncFichesEcritures& fenetre, QWidget* owner)
    : TfrmModeleAssistant(owner), fenetre_(fenetre) {
    setObjectName(QStringLiteral("frmAssistValidFichesEcritures"));
    SetHelpContext(10541);
    // Adds a page and returns its layout and label for completion. The order of the calls gives
    // the page numbers: ChangementPage and the widget(0) to widget(3) calls below depend on it, so
    // a page inserted in the middle shifts them all.
    auto page = [this](const QString& texte) {
        auto* p = new QWidget(pcReception);
        auto* l = new QVBoxLayout(p);
        auto* label = new QLabel(texte, p);
        label->setWordWrap(true);
        l->addWidget(label);
        pcReception->addTab(p, QString());
        return std::pair{l, label};
    };
    auto [l0, t0] = page(QString::fromUtf8("Cet assistant va vous guider pour éditer les fiches d'écritures des régisseurs "
                                           "et générer les écritures comptables correspondantes"));
    stMessage = new QLabel(pcReception->widget(0));
    l0->addWidget(stMessage);
    l0->addWidget(new QLabel(QString::fromUtf8("Si vous voulez valider une session à une date antérieure, cliquez sur "
                                               "Annuler pour quitter ce traitement."),
                             pcReception->widget(0)));
    l0->addStretch();
    auto [l1, t1] = page(QString::fromUtf8("Vous devez éditer les fiches d'écritures."));
    btEditerFE = new QPushButton(QStringLiteral("Editer"), pcReception->widget(1));
    l1->addWidget(btEditerFE);
    l1->addStretch();
    auto [l2, t2] = page(QString::fromUtf8("Cliquez sur Terminer pour générer les écritures comptables correspondantes."));
    l2->addStretch();
    auto [l3, t3] = page(QString::fromUtf8("L'édition des fiches d'écritures et la génération des écritures sont "
                                           "correctement effectuées."));
    Label3 = t3;
    stInfoTP = new QLabel(QString::fromUtf8("Important : Vous devez procéder à un nouveau transfert des créances vers le "
                                            "téléservice de paiement. "),
                          pcReception->widget(3));
    stInfoTP->setVisible(false);
    l3->addWidget(stInfoTP);
    l3->addStretch();
    Q_UNUSED(t0);
    Q_UNUSED(t1);
    Q_UNUSED(t2);
    connect(btEditerFE, &QPushButton::clicked, this, guarded([this] { btEditerFEClick(); }));
    // finished covers every way of closing the dialog, and the destructor calls Quitter once more.
    // The data module's release calls must therefore accept being repeated when nothing is held
    // any longer.
    connect(this, &QDialog::finished, this, guarded([this](int) { Quitter(); }));
    GoToPage(0);
}

// An exception leaving a destructor ends the program, and Quitter's own error handling logs and
// shows a message, which may throw as well.
TfrmAssistValidFichesEcritures::~TfrmAssistValidFichesEcritures() {
    try {
        Quitter();
    } catch (...) {
        // Leaving frees what it can; a flag left behind is taken back from a connection that ended.
    }
}

// A deadlock is reported here and goes no further; other exceptions reach the caller, which for
// Quitter means its general handler.
void TfrmAssistValidFichesEcritures::libererFlag() {
    try {
        fenetre_.Donnees().libereFlagGenAuto();
    } catch (const EDBMAJDeadLock&) {
        Label3->setText(kEchec);
        MessageDlgQOR(kModifieAutre, mtWarning, mbOKOnly, 0);
    }
}

// The edition is dropped before the flag is released, so nobody else can take the flag while this
// edition is still held.
void TfrmAssistValidFichesEcritures::Quitter() {
    try {
        fenetre_.Donnees().AbandonnerEdition();
        libererFlag();
    } catch (const std::exception& e) {
        // The flag counts as given back (a connection that ends frees it): the wizard may close.
        try {
            // Tried again because the failure may have come before the edition was dropped. A
            // second failure is swallowed so that the first one still gets logged and shown.
            fenetre_.Donnees().AbandonnerEdition();
        } catch (...) {
        }
        Label3->setText(kEchec);
        dmMain()->Log('E', QStringLiteral("LEDRIN : Erreur lors de la génération des écritures : ") + QString::fromUtf8(e.what()),
                      QStringLiteral("TfrmAssistValidFichesEcritures.btCancelClick"));
        erreur(kErreurFE);
    }
}

void TfrmAssistValidFichesEcritures::ChangementPage(int page) {
    switch (page) {
        case 0:
            SetHelpContext(10541);
            stMessage->setText(QString::fromUtf8("La prochaine date de validation de session sera le ") +
                               fenetre_.Donnees().Session().dateTravail.toString(QStringLiteral("dd/MM/yyyy")) +
                               QLatin1Char('.'));
            break;
        case 1:
            SetHelpContext(10542);
            // Back here, the print must be done again: what was printed is discarded.
            fenetre_.Donnees().AbandonnerEdition();
            libererFlag();
            // Next stays closed until btEditerFEClick has printed: the posting must not be reached
            // without an edition held.
            btNext->setEnabled(false);
            break;
        case 2: {
            SetHelpContext(10543);
            btEnd->setFocus();
            TdmVisuEncFichesEcritures& dm = fenetre_.Donnees();
            MainQueries requetes(*dmMain());
            // Decided here, before Executer posts the receipts, although the label sits on the
            // following page. The second query runs only if the establishment has online payment.
            stInfoTP->setVisible(requetes.ExisteTelepaiement(dm.Etablissement) &&
                                 dm.ExisteCreanceTelepaiement(dm.Etablissement, dm.NomRegisseur));
            break;
        }
        default: SetHelpContext(10544); btCancel->setFocus();
    }
}

// Takes the flag, opens the edition, prints it. On success the edition stays held, and Executer
// posts that same one; a refused print, an empty edition or an error leaves Next disabled.
void TfrmAssistValidFichesEcritures::btEditerFEClick() {
    TdmVisuEncFichesEcritures& dm = fenetre_.Donnees();
    btNext->setEnabled(false);
    try {
        // A further click on the same page finds the flag already held and does not ask for it
        // again. False from PoserFlagGenAuto means another user holds it, which is a refusal and
        // not an error.
        if (!dm.FlagPose() && !dm.PoserFlagGenAuto()) {
            dmMain()->Log('I',
                          QStringLiteral("LEDRIN : Impossible d'accéder à la génération automatique d'écritures car un "
                                         "autre utilisateur est en train d'effectuer une opération semblable"),
                          QStringLiteral("TfrmAssistValidFichesEcritures.btEditerFEClick"));
            avertir(QString::fromUtf8("Une génération d'écritures ou validation de session est déjà en cours. Veuillez "
                                      "ré-essayer."));
            return;
        }
    } catch (const std::exception& e) {
        dmMain()->Log('E', QString::fromUtf8(e.what()), QStringLiteral("TfrmAssistValidFichesEcritures.btEditerFEClick"));
        erreur(kErreurFE);
        return;
    }
    try {
        if (!dm.OuvrirEditionTenue()) {
            avertir(kAucuneFE);
            return;
        }
        if (fenetre_.Imprimer()) btNext->setEnabled(true);
        else dm.AbandonnerEdition();
    } catch (const EDBMAJDeadLock&) {
        dm.AbandonnerEdition();
        avertir(kModifieAutre);
    } catch (const std::exception& e) {
        dm.AbandonnerEdition();
        erreur(kErreurFE);
        dmMain()->GererErreur(e, kTexteErreur, MessageJournal(408), QStringLiteral("TfrmAssistValidFichesEcritures.btEditerFEClick"));
    }
}

// Posts the edition held since the printing. Label3 already carries the success text from the
// constructor, so only the failures rewrite it, and they also hide the online-payment notice,
// which makes sense only after a posting. The two specific exceptions must be caught before
// std::exception, which would otherwise take them.
void TfrmAssistValidFichesEcritures::Executer() {
    TdmVisuEncFichesEcritures& dm = fenetre_.Donnees();
    try {
        dm.ValiderEdition();
        dmMain()->Log('I', QString::fromUtf8("La réception des FE est correctement effectuée."),
                      QStringLiteral("TfrmAssistValidFichesEcritures.executer"));
        RafraichirMenusPrincipaux();
    } catch (const EDBMAJDeadLock&) {
        dm.AbandonnerEdition();
        Label3->setText(kEchec);
        stInfoTP->setVisible(false);
        avertir(kModifieAutre);
    } catch (const EConcurrence&) {
        dm.AbandonnerEdition();
        Label3->setText(QString::fromUtf8("Validation des Fiches d'écritures non effectuée."));
        avertir(kModifieAutre);
        stInfoTP->setVisible(false);
    } catch (const std::exception& e) {
        dm.AbandonnerEdition();
        Label3->setText(kEchec);
        dmMain()->Log('E', QStringLiteral("LEDRIN : Erreur lors de la génération des écritures : ") +
                               QString::fromUtf8(e.what()),
                      QStringLiteral("TfrmAssistValidFichesEcritures.Executer"));
        // A refusal of ours names what is missing; anything else points to the log.
        erreur(dynamic_cast<const EQorError*>(&e) ? QString::fromUtf8(e.what()) : kErreurFE);
        stInfoTP->setVisible(false);
    }
    // Placed after the handlers so that the flag is given back after a success and after a handled
    // failure alike.
    libererFlag();
}

// Ties the action's name to the opening of the window. The lambda runs at each opening, not at
// registration, and looks the window up afterwards, testing for null because none may be found.
void RegisterEntrySheetWindows() {
    TMainForm::RegisterOpener(QStringLiteral("ActionFichesEcritures"), [](const ActionDef& action, TFormMode mode) {
        TfrmModeleArbreVisu::ShowCreate<TfrmVisuEncFichesEcritures>(action.windowCaption, mode);
        // The opening gives the menus' help page; the window keeps its own.
        if (auto* w = FindChildWindow<TfrmVisuEncFichesEcritures>()) w->SetHelpContext(10540);
    });
}

}  // namespace qor::ledrin::posting
