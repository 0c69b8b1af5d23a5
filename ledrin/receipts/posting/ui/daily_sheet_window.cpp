// The daily receipt sheets' window and its wizard. No SQL here.
#include "ledrin/receipts/posting/ui/daily_sheet_window.h"
#include "ledrin/receipts/posting/ui/sheet_tree.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "framework/establishments.h"
#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/report_heading.h"
#include "framework/tools.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/main_form.h"
#include "framework/ui/session.h"
#include "ledrin/receipts/posting/daily_sheets_report.h"
#include "platform/report/ui/preview_dialog.h"

namespace qor::ledrin::posting {

namespace {

// Reads the literal as UTF-8, which the accented French texts need; a Latin-1 conversion would
// turn each accented letter into two characters.
QString L(const char* s) { return QString::fromUtf8(s); }

// The first eight characters of each combo line are taken as the establishment code, the length of
// "0750002B", and the rest of the line is dropped. When the global list has not been created the
// result is empty, not an error.
QStringList etablissementsUtilisateur() {
    QStringList r;
    if (EtablissementsAccessibles)
        for (const QString& l : EtablissementsAccessibles->LignesCombo()) r << l.left(8).trimmed();
    return r;
}

// Splits an error in two: the log gets the context, the exception's text and the name of the
// method, while the user sees only the general message 343. The exception ends here, so the caller
// goes on after it.
void erreur343(const std::exception& e, const char* log, const char* detail) {
    dmMain()->Log('E', L(log) + QString::fromUtf8(e.what()), QString::fromLatin1(detail));
    MessageDlgQOR(dmMain()->GetMessageTexte(343), mtError, mbOKOnly, 0);
}

}  // namespace

TfrmVisuFichesQuotidiennes::TfrmVisuFichesQuotidiennes(QWidget* parent) : TfrmModeleArbreVisu(parent) {
    setObjectName(QStringLiteral("frmVisuFichesQuotidiennes"));
    SetHelpContext(10340);
    // Created before RefreshData is called, which asks it for the tree. The list of establishments
    // is passed by value of the moment: it is computed once, when the window opens.
    dm_ = std::make_unique<TdmFichesQuotidiennes>(*dmMain(), ContexteSession(), etablissementsUtilisateur());
    lbTitreMaitre->setText(QStringLiteral("Fiches quotidiennes "));
    SetLargeurArbre(193);
    ActionEditer = new QAction(QStringLiteral("&Editer"), this);
    ActionEditer->setToolTip(L("Accès à l'assistant d'édition/validation des FQE"));
    ActionReediter = new QAction(L("&Rééditer"), this);
    ActionReediter->setToolTip(L("Rééditer les FQE"));
    AppliquerConseil(ActionActualiser, L("Actualiser|Actualiser les informations concernant les FQE"));
    connect(ActionEditer, &QAction::triggered, this, guarded([this] { ActionEditerExecute(); }));
    connect(ActionReediter, &QAction::triggered, this, guarded([this] { ActionReediterExecute(); }));
    if (pmDetails) pmDetails->addActions({ActionEditer, ActionReediter});
    // Inserted in front of ActionActualiser, so the tree's menu shows the two edition commands
    // first and the refresh after them.
    tvMaitre->insertActions(ActionActualiser, {ActionEditer, ActionReediter});
    MenuDesFiches(*this, QStringLiteral("Fiches quotidiennes"), {ActionEditer, ActionReediter});
    // The model has to exist before RefreshData, which clears it and, through tvMaitreChange,
    // fills it.
    modele_ = new QStandardItemModel(this);
    DBGrilleDetail->setModel(modele_);
    RefreshData();
    // RefreshData has already selected the first node; this moves the selection to the pending
    // receipts. If there is no node of that label the result is false and the first node stays
    // selected.
    ChoisirNoeud(QStringLiteral("En attente"));
}

TfrmVisuFichesQuotidiennes::~TfrmVisuFichesQuotidiennes() = default;

QList<QAction*> TfrmVisuFichesQuotidiennes::ToolBarActions() const {
    QList<QAction*> a{ActionEditer, ActionReediter};
    a << TfrmModeleArbreVisu::ToolBarActions();
    return a;
}

const TNoeudFQE* TfrmVisuFichesQuotidiennes::noeud(QTreeWidgetItem* item) const {
    return NoeudFiche<TNoeudFQE>(*this, item);
}

void TfrmVisuFichesQuotidiennes::RefreshData() {
    try {
        // Both the tree and the grid are emptied before the query, so a failure leaves a blank
        // window rather than nodes that no longer match the data. The error is reported here and
        // does not stop the window from opening.
        ViderArbre();
        modele_->clear();
        if (QTreeWidgetItem* premier = RemplirArbreFiches<TNoeudFQE>(*this, dm_->ConstruireArbre())) {
            tvMaitre->setCurrentItem(premier);
            tvMaitreChange(premier);
        }
    } catch (const std::exception& e) {
        erreur343(e, "LEDRIN : Erreur lors du raffraîchissement des données : ", "TfrmVisuFichesQuotidiennes.RefreshData");
    }
}

// Selects by the exact text shown in the tree. If several nodes bear the same label, the first in
// tree order wins.
bool TfrmVisuFichesQuotidiennes::ChoisirNoeud(const QString& libelle) {
    for (QTreeWidgetItemIterator it(tvMaitre); *it; ++it)
        if ((*it)->text(0) == libelle) {
            tvMaitre->setCurrentItem(*it);
            tvMaitreChange(*it);
            return true;
        }
    return false;
}

// The node of the same kind and keys after a refresh, else the root.
void TfrmVisuFichesQuotidiennes::choisir(const TNoeudFQE& ancien) {
    for (QTreeWidgetItemIterator it(tvMaitre); *it; ++it) {
        const TNoeudFQE* n = noeud(*it);
        if (!n || n->niveau != ancien.niveau) continue;
        // A node standing for a sheet is found again by the sheet's id alone. Other nodes have a
        // negative fiche and are compared by edition, number and establishment together. The level
        // has already been matched, so a date node is not confused with an establishment under it.
        const bool meme = ancien.fiche >= 0 ? n->fiche == ancien.fiche
                                            : n->edition == ancien.edition && n->numero == ancien.numero &&
                                                  n->etablissement == ancien.etablissement;
        if (meme) {
            tvMaitre->setCurrentItem(*it);
            tvMaitreChange(*it);
            return;
        }
    }
}

void TfrmVisuFichesQuotidiennes::tvMaitreChange(QTreeWidgetItem* item) {
    // Everything is switched off first and enabled again further down only where it applies. A
    // node without data returns early and an error jumps to the catch, and in both cases no
    // edition command is left active from the previous node.
    ActionEditer->setEnabled(false);
    ActionReediter->setEnabled(false);
    ActionActualiser->setEnabled(true);
    lbTotal->clear();
    lbValeurTotal->clear();
    modele_->clear();
    const TNoeudFQE* n = noeud(item);
    if (!n) return;
    DBGrilleDetail->setEnabled(false);
    try {
        Currency total;
        // Chooses between two grids. The root and the levels 1 and 2 of an edition list sheets;
        // the remaining nodes list receipt lines. A level 1 node with edition -1 is thus shown as
        // pending lines, and a level 3 node as the lines of one sheet.
        const bool vueFiches = n->niveau == 0 || (n->niveau <= 2 && n->edition >= 0);
        if (vueFiches) {
            const QString date = n->dateEdition.date().toString(QStringLiteral("dd/MM/yyyy"));
            lbTitreDetail->setText(n->niveau == 0   ? QStringLiteral("Les FQE")
                                   : n->niveau == 1 ? L("Les FQE éditées le ") + date
                                                    : L("Les FQE de l'établissement ") + n->etablissement +
                                                          L(" éditées le ") + date);
            std::vector<TLigneFicheFQE> fiches;
            // OuvrirGrille fills the list it is given and gets null for the other one. Its result
            // tells whether there is anything to show, and the total is set in the same call.
            const bool lignes = dm_->OuvrirGrille(*n, &fiches, nullptr, &total);
            modele_->setHorizontalHeaderLabels({QString(), L("Date d'édition"), QStringLiteral("Etablissement"),
                                                QStringLiteral("Montant total"), L("Numéro")});
            for (const auto& f : fiches) {
                // The amount is built apart from the other cells because it needs right alignment.
                // The model takes ownership of the items once the row is appended.
                auto* m = new QStandardItem(MontantToStr(f.montant));
                m->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                modele_->appendRow({new QStandardItem(QString::number(f.fiche)),
                                    new QStandardItem(f.dateEdition.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"))),
                                    new QStandardItem(f.etablissement), m,
                                    new QStandardItem(f.type == QLatin1String("FQEPO") ? QStringLiteral("Pour Ordre")
                                                                                       : QString::number(f.numero))});
            }
            // Column 0 holds the sheet's id: it stays in the model but is not shown. The columns
            // are hidden after the header labels have created them.
            DBGrilleDetail->setColumnHidden(0, true);
            // On level 2 the title already names the establishment, so its column is hidden. The
            // same call shows it again when the user goes back to another level.
            DBGrilleDetail->setColumnHidden(2, n->niveau == 2);
            if (lignes) {
                lbTotal->setText(QStringLiteral("Total"));
                lbValeurTotal->setText(MontantToStr(total));
                DBGrilleDetail->setEnabled(true);
                // The root mixes all editions, and ActionReediterExecute needs one, so reprinting
                // is offered from level 1 downwards.
                ActionReediter->setEnabled(n->niveau > 0);
            }
        } else {
            // A negative fiche means the lines are not on a sheet yet. Among those, a level 2 node
            // with a non-zero number is the "pour ordre" group. For lines on a sheet the type
            // decides: FQEPO has no number in its title, the others show theirs with the
            // establishment.
            lbTitreDetail->setText(n->fiche < 0
                                       ? (n->niveau == 2 && n->numero != 0 ? L("Les encaissements pour ordre en attente")
                                                                           : L("Les encaissements en attente"))
                                   : n->type == QLatin1String("FQEPO")
                                       ? L("Les encaissements Pour Ordre ")
                                       : L("Les encaissements de la FQE n° ") + QString::number(n->numero) +
                                             L(" de l'établissement ") + n->etablissement);
            std::vector<TLigneEncaisFQE> lignes;
            const bool avec = dm_->OuvrirGrille(*n, nullptr, &lignes, &total);
            modele_->setHorizontalHeaderLabels({QString(), QStringLiteral("Date"), QStringLiteral("Etablis."),
                                                QStringLiteral("Montant"), L("N° créance"), QStringLiteral("Cpte de paiement"),
                                                QStringLiteral("Cpte de liaison"), L("Référence"), QStringLiteral("Tireur"),
                                                QStringLiteral("Pour ordre")});
            for (const auto& l : lignes) {
                auto* m = new QStandardItem(MontantToStr(l.montant));
                m->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                modele_->appendRow({new QStandardItem(QString::number(l.ligne)),
                                    new QStandardItem(l.dateSaisie.toString(QStringLiteral("dd/MM/yyyy"))),
                                    new QStandardItem(l.etablissement), m, new QStandardItem(l.creance),
                                    new QStandardItem(l.comptePaiement), new QStandardItem(l.compteCredit),
                                    new QStandardItem(l.reference), new QStandardItem(l.tireur),
                                    new QStandardItem(l.pourOrdre ? QStringLiteral("Oui") : QString())});
            }
            DBGrilleDetail->setColumnHidden(0, true);
            if (avec) {
                lbTotal->setText(QStringLiteral("Total"));
                lbValeurTotal->setText(MontantToStr(total));
                DBGrilleDetail->setEnabled(true);
                // In this branch a level 1 node is the pending one, since a level 1 node with an
                // edition was sent to the other grid. Editing is therefore started from the whole
                // of the pending receipts, not from one of the groups below it.
                ActionEditer->setEnabled(n->niveau == 1);
            }
        }
        // Each column as wide as its title and what it shows: receivable numbers and references whole.
        DBGrilleDetail->resizeColumnsToContents();
    } catch (const std::exception& e) {
        // The error may have come after a command was enabled or part of the grid was filled, so
        // both commands and the grid are switched off again.
        DBGrilleDetail->setEnabled(false);
        ActionEditer->setEnabled(false);
        ActionReediter->setEnabled(false);
        erreur343(e, "LEDRIN : Erreur lors de l'accès à une branche de l'arbre des FQE : ",
                  "TfrmVisuFichesQuotidiennes.tvMaitreChanging");
    }
}

bool TfrmVisuFichesQuotidiennes::imprimer(const std::vector<TEditionFQE>& items) {
    TEntetePage entete = TEntetePage::Lire(dmMain()->MyConnection(), dm_->Session().etablissementId);
    // The heading is read from the database; a missing working date or financial year is taken
    // from the session, so the report does not print blanks in their place.
    if (!entete.dateTravail.isValid()) entete.dateTravail = dm_->Session().dateTravail;
    if (!entete.exercice) entete.exercice = dm_->Session().anneeExercice;
    auto etat = CreerEtatFichesQuotidiennes(entete, items);
    bool imprime = false;
    // The result turns true only if the report signals a completed printing; closing the preview
    // without printing leaves it false. The lambda writes to a local variable, which works because
    // the report sending the signal is local to this call too.
    connect(etat.get(), &report::Report::printingCompleted, this, [&imprime] { imprime = true; });
    report::ui::preview(*etat, this);
    return imprime;
}

// Prepares and prints the sheets but posts nothing. The work stays in a local object until the
// print is confirmed and is then kept in edition_ for TerminerEdition. The early returns destroy
// it, and an exception other than EFlagFQE goes on to the caller.
bool TfrmVisuFichesQuotidiennes::EditerFiches() {
    edition_.reset();  // "Editer" again gives up the previous print
    std::unique_ptr<EditionFQE> edition;
    try {
        // The edition moment: the working date at the time of day, to the second.
        const QTime maintenant = QTime::currentTime();
        edition = std::make_unique<EditionFQE>(
            *dm_, QDateTime(dm_->Session().dateTravail, QTime(maintenant.hour(), maintenant.minute(), maintenant.second())));
    } catch (const EFlagFQE& e) {
        // Another user at work is an ordinary situation, so it is logged as information ('I') and
        // shown as a warning with the exception's own text, unlike the errors that go through
        // erreur343.
        dmMain()->Log('I',
                      L("LEDRIN : Impossible d'accéder à la génération automatique d'écritures car un autre utilisateur "
                        "est en train d'effectuer une opération semblable"),
                      QStringLiteral("TfrmAssistValidFicheQuotidienne.btEditerFQEClick"));
        MessageDlgQOR(e.Message(), mtWarning, mbOKOnly, 0);
        return false;
    }
    if (edition->Vide()) {
        MessageDlgQOR(dmMain()->GetMessageTexte(282), mtWarning, mbOKOnly, 0);
        return false;
    }
    if (!imprimer(edition->Items())) return false;  // rolled back with `edition`
    edition_ = std::move(edition);
    return true;
}

// The edition is moved to a local before it is finished, so edition_ is empty however Terminer
// ends. If it throws, the object is destroyed on the way out, and a second call finds nothing and
// returns.
void TfrmVisuFichesQuotidiennes::TerminerEdition() {
    if (!edition_) return;
    std::unique_ptr<EditionFQE> edition = std::move(edition_);
    edition->Terminer();
}

// Harmless when there is no edition, which the wizard relies on: it calls this on each return to
// the print page and again from its destructor, even after a successful posting.
void TfrmVisuFichesQuotidiennes::AbandonnerEdition() { edition_.reset(); }

void TfrmVisuFichesQuotidiennes::ActionEditerExecute() {
    if (FormMode() != fmReadWrite) {
        MessageDlgQOR(L("Votre profil ne vous permet pas d'éditer les Fiches Quotidiennes d'Encaissements."), mtWarning,
                      mbOKOnly, 0);
        return;
    }
    const TNoeudFQE* n = noeud(tvMaitre->currentItem());
    // The node is copied, not kept as a pointer, because RefreshData rebuilds the tree before
    // choisir looks for the same place in it.
    const TNoeudFQE ancien = n ? *n : TNoeudFQE{};
    try {
        if (!dm_->ControleValidationSession()) {
            MessageDlgQOR(dmMain()->GetMessageTexte(262), mtWarning, mbOKOnly, 0);
            return;
        }
        // The agency is checked along with the establishments that have pending receipts. One
        // later sheet in any of them stops the whole edition before the wizard opens. An empty
        // code, for a session without agency, is skipped.
        QStringList etabs{dm_->Session().agence};
        etabs << dm_->EtablissementsEnAttente();
        for (const QString& e : etabs)
            if (!e.isEmpty() && !dm_->ControleDateFiches(e)) {
                MessageDlgQOR(dmMain()->GetMessageTexte(523), mtWarning, mbOKOnly, 0);
                return;
            }
        {
            // The inner block destroys the wizard before the tree is refreshed. Its destructor
            // gives up an edition that was printed but not posted, so RefreshData reads the state
            // after that.
            TfrmAssistValidFicheQuotidienne assistant(*this, this);
            assistant.setWindowTitle(L("Validation des fiches quotidiennes d'encaissement"));
            assistant.exec();
        }
        RefreshData();
        choisir(ancien);
    } catch (const std::exception& e) {
        erreur343(e, "LEDRIN : Erreur lors de la l'accès à la l'assistant d'édition des FQE : ",
                  "TfrmVisuFichesQuotidiennes.ActionEditerExecute");
    }
}

void TfrmVisuFichesQuotidiennes::ActionReediterExecute() {
    const TNoeudFQE* n = noeud(tvMaitre->currentItem());
    if (!n || n->edition < 0 || n->niveau < 1 || n->niveau > 2) return;
    try {
        // Level 2 reprints the sheets of its own establishment; level 1 passes no establishment
        // and reprints the whole edition. The test above rejects the root, the pending nodes and
        // the levels below 2.
        const auto items = dm_->Reedition(n->edition, n->niveau == 2 ? n->etablissement : QString());
        if (items.empty()) {
            MessageDlgQOR(dmMain()->GetMessageTexte(282), mtWarning, mbOKOnly, 0);
            return;
        }
        // The result is ignored, unlike in EditerFiches: nothing waits for a reprint to be
        // confirmed.
        imprimer(items);
    } catch (const std::exception& e) {
        erreur343(e, "LEDRIN : Erreur lors de la réédition des FQE : ", "TfrmVisuFichesQuotidiennes.ActionReediterExecute");
    }
}

void TfrmVisuFichesQuotidiennes::ActionActualiserExecute() {
    const TNoeudFQE* n = noeud(tvMaitre->currentItem());
    const TNoeudFQE ancien = n ? *n : TNoeudFQE{};
    dmMain()->RafraichirInstantane();
    RefreshData();
    // At level 0 there is nothing to find again, as RefreshData has just selected the first node.
    if (ancien.niveau > 0) choisir(ancien);
}

// ---- the wizard ----

TfrmAssistValidFicheQuotidienne::TfrmAssistValidFicheQuotidienne(TfrmVisuFichesQuotidiennes& fenetre, QWidget* owner)
    : TfrmModeleAssistant(owner), fenetre_(fenetre) {
    setObjectName(QStringLiteral("frmAssistValidFicheQuotidienne"));
    SetHelpContext(10341);
    // Adds one page with its wrapped texts and returns its layout, so the caller can put more
    // widgets below them. The order of the calls gives the page numbers, 0 to 4, that
    // ChangementPage and ControlePage test.
    auto page = [this](const QStringList& textes) {
        auto* p = new QWidget(pcReception);
        auto* l = new QVBoxLayout(p);
        for (const QString& t : textes) {
            auto* lb = new QLabel(t, p);
            lb->setWordWrap(true);
            l->addWidget(lb);
        }
        pcReception->addTab(p, QString());
        return l;
    };
    auto* p0 = page({L("Cet assistant va vous guider pour éditer les Fiches Quotidiennes d'Encaissement et générer les "
                       "écritures comptables.")});
    stMessage = new QLabel(L("La prochaine date de validation de session sera le ") +
                               TexteDateExercice(fenetre_.Module().Session().dateTravail) + QLatin1Char('.'),
                           this);
    p0->addWidget(stMessage);
    p0->addWidget(new QLabel(L("Si vous voulez valider une session à une date antérieure, cliquez sur Annuler pour "
                               "quitter ce traitement."),
                             this));
    p0->addStretch();
    page({L("Il reste des trop-perçus non affectés."),
          L("Si vous voulez les affecter avant l'édition, cliquez sur Annuler pour quitter ce traitement.")})
        ->addStretch();
    auto* p2 = page({L("Vous devez éditer les Fiches Quotidiennes d'Encaissement.")});
    btEditerFQE = new QPushButton(QStringLiteral("Editer"), this);
    p2->addWidget(btEditerFQE);
    p2->addStretch();
    page({L("Cliquez sur Terminer pour valider les Fiches Quotidiennes d'Encaissement et générer les écritures "
            "correspondantes.")})
        ->addStretch();
    auto* p4 = page({});
    // The success text is the default. Executer replaces it when the posting fails, so a new
    // failure path there must change this label as well.
    Label3 = new QLabel(L("La validation est correctement effectuée."), this);
    stInfoTP = new QLabel(L("Important : Vous devez procéder à un nouveau transfert des créances vers le téléservice de "
                            "paiement pour le (ou les) établissement(s) suivant(s) : "),
                          this);
    stInfoTP->setWordWrap(true);
    GrillVisuEtablissementTP = new QTableWidget(0, 2, this);
    GrillVisuEtablissementTP->setHorizontalHeaderLabels({QStringLiteral("Etablissement"), QStringLiteral("Patronyme")});
    GrillVisuEtablissementTP->setColumnWidth(0, 100);
    GrillVisuEtablissementTP->setColumnWidth(1, 220);
    GrillVisuEtablissementTP->setSelectionBehavior(QAbstractItemView::SelectRows);
    p4->addWidget(Label3);
    p4->addWidget(stInfoTP);
    p4->addWidget(GrillVisuEtablissementTP);
    p4->addStretch();
    // The page about unallocated overpayments starts hidden. ControlePage shows it when page 0 is
    // left and some are found.
    pcReception->setTabVisible(1, false);
    connect(btEditerFQE, &QPushButton::clicked, this, guarded([this] { btEditerFQEClick(); }));
    // The online-payment notice: the establishments whose receivables are posted here.
    telepaiement_ = fenetre_.EtablissementsTelepaiement();
    stInfoTP->setVisible(!telepaiement_.empty());
    GrillVisuEtablissementTP->setVisible(!telepaiement_.empty());
    GoToPage(0);
}

// Covers every way of leaving the wizard: after Annuler or a closed window the printed edition is
// given up, and after a posting there is none left.
TfrmAssistValidFicheQuotidienne::~TfrmAssistValidFicheQuotidienne() { fenetre_.AbandonnerEdition(); }

void TfrmAssistValidFicheQuotidienne::btEditerFQEClick() {
    // Next is disabled before the print starts. If EditerFiches throws, the second line is not
    // reached and the user cannot go on to the posting without printed sheets.
    btNext->setEnabled(false);
    btNext->setEnabled(fenetre_.EditerFiches());
}

void TfrmAssistValidFicheQuotidienne::ChangementPage(int page) {
    static const int aides[] = {10341, 10342, 10343, 10344, 10345};
    if (page >= 0 && page < 5) SetHelpContext(aides[page]);
    if (page == 2) {
        // Coming back here discards sheets printed but not posted.
        fenetre_.AbandonnerEdition();
        // The discarded edition must be printed again before Next is available; otherwise the
        // wizard could reach its end with nothing to post.
        btNext->setEnabled(false);
    }
    if (page == 3) {
        // The page can be entered more than once by going back and forth, so the rows are removed
        // first to avoid listing each establishment twice.
        GrillVisuEtablissementTP->setRowCount(0);
        for (const auto& [etab, nom] : telepaiement_) {
            const int r = GrillVisuEtablissementTP->rowCount();
            GrillVisuEtablissementTP->insertRow(r);
            GrillVisuEtablissementTP->setItem(r, 0, new QTableWidgetItem(etab));
            GrillVisuEtablissementTP->setItem(r, 1, new QTableWidgetItem(nom));
        }
    }
}

// Runs its test when page 0 is left and decides only whether page 1 is shown, depending on
// overpayments not yet allocated. A failed check is logged and reported with message 341 but does
// not hold the user back: the result is true for each page.
bool TfrmAssistValidFicheQuotidienne::ControlePage(int page) {
    if (page == 0) {
        try {
            pcReception->setTabVisible(1, fenetre_.Module().ExisteTropPercuNonAffecte());
        } catch (const std::exception& e) {
            dmMain()->Log('E', L("LEDRIN : Erreur lors de la vérification des trop perçus : ") + QString::fromUtf8(e.what()),
                          QStringLiteral("TfrmAssistValidFicheQuotidienne.controlePage0"));
            MessageDlgQOR(dmMain()->GetMessageTexte(341), mtError, mbOKOnly, 0);
        }
    }
    return true;
}

void TfrmAssistValidFicheQuotidienne::Executer() {
    try {
        fenetre_.TerminerEdition();
        // Reached only if the posting did not throw. Instance may return null, hence the test.
        if (auto* f = TMainForm::Instance()) f->RafraichirMenus();
    } catch (const EDBMAJDeadLock&) {
        Label3->setText(L("Validation des FQE non effectuée."));
        MessageDlgQOR(dmMain()->GetMessageTexte(240), mtWarning, mbOKOnly, 0);
        stInfoTP->setVisible(false);
        GrillVisuEtablissementTP->setVisible(false);
    } catch (const EConcurrence&) {
        // Conflicts with other users get message 240 and no error log. Both of these handlers have
        // to stand before the one for std::exception, as the first that matches is taken.
        Label3->setText(L("Validation des FQE non effectuée."));
        MessageDlgQOR(dmMain()->GetMessageTexte(240), mtWarning, mbOKOnly, 0);
        stInfoTP->setVisible(false);
        GrillVisuEtablissementTP->setVisible(false);
    } catch (const std::exception& e) {
        Label3->setText(L("Une erreur est survenue ..."));
        erreur343(e, "LEDRIN : Erreur lors de la génération des écritures : ", "TfrmAssistValidFicheQuotidienne.Executer");
        // With nothing posted there is no reason to ask for a new transfer, so the notice and its
        // list are hidden in each of the failure cases.
        stInfoTP->setVisible(false);
        GrillVisuEtablissementTP->setVisible(false);
    }
}

void RegisterDailySheetWindows() {
    // Ties the menu action's name to the code that opens the window, so this function must run
    // before the action is used. The caption and the read or write mode come from the caller;
    // ActionEditerExecute tests that mode later.
    TMainForm::RegisterOpener(QStringLiteral("ActionFichesQuotidiennes"), [](const ActionDef& action, TFormMode mode) {
        TfrmModeleArbreVisu::ShowCreate<TfrmVisuFichesQuotidiennes>(action.windowCaption, mode);
        // The opening gives the menus' help page; the window keeps its own.
        if (auto* w = FindChildWindow<TfrmVisuFichesQuotidiennes>()) w->SetHelpContext(10340);
    });
}

}  // namespace qor::ledrin::posting
