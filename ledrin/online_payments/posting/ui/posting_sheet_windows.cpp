// The online-payment posting sheets' window and its wizard. No SQL here.
#include "ledrin/online_payments/posting/ui/posting_sheet_windows.h"
#include "ledrin/receipts/posting/ui/sheet_tree.h"

#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/report_heading.h"
#include "framework/tools.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/main_form.h"
#include "framework/ui/session.h"
#include "framework/user.h"
#include "ledrin/online_payments/posting/posting_sheet_report.h"
#include "platform/report/ui/preview_dialog.h"

namespace qor::ledrin::online_posting {

namespace {

// Reports a failure twice: the log gets the caller's prefix followed by what(), with detail naming
// the place it came from, and the user sees only the general message 885. It doesn't rethrow, so a
// handler that calls it ends the error there.
void erreur885(const std::exception& e, const QString& log, const char* detail) {
    dmMain()->Log('E', log + QString::fromUtf8(e.what()), QString::fromLatin1(detail));
    MessageDlgQOR(dmMain()->GetMessageTexte(885), mtError, mbOKOnly, 0);
}

// Builds a right-aligned amount cell. The item has no parent until appendRow hands it to the
// model, which then owns it.
QStandardItem* Montant(Currency m) {
    auto* i = new QStandardItem(MontantToStr(m));
    i->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return i;
}

}  // namespace

// The order matters: RefreshData reads through dm_, and the selection it triggers writes to both
// actions and to modele_, so all of them must exist before the last line.
TfrmVisuFichesEcrituresTP::TfrmVisuFichesEcrituresTP(QWidget* parent) : TfrmModeleArbreVisu(parent) {
    setObjectName(QStringLiteral("frmVisuFichesEcrituresTP"));
    SetHelpContext(11151);
    dm_ = std::make_unique<TdmVisuFichesEcrituresTP>(*dmMain(), ContexteSession());
    lbTitreMaitre->setText(QStringLiteral("Fiches d'écritures des télépaiements"));
    ActionEditer = new QAction(QStringLiteral("&Editer"), this);
    ActionEditer->setToolTip(QStringLiteral("Accès à l'assistant d'édition/validation des FQE"));
    ActionReediter = new QAction(QStringLiteral("&Rééditer"), this);
    ActionReediter->setToolTip(QStringLiteral("Rééditer les FQE"));
    AppliquerConseil(ActionActualiser, QStringLiteral("Actualiser|Actualiser les informations concernant les FQE"));
    connect(ActionEditer, &QAction::triggered, this, guarded([this] { ActionEditerExecute(); }));
    connect(ActionReediter, &QAction::triggered, this, guarded([this] { ActionReediterExecute(); }));
    // The context menu and the window menu share the same two QAction objects, so enabling or
    // disabling one in tvMaitreChange shows in both places.
    if (pmDetails) pmDetails->addActions({ActionEditer, ActionReediter});
    posting::MenuDesFiches(*this, QStringLiteral("Fiches quotidiennes"), {ActionEditer, ActionReediter});
    modele_ = new QStandardItemModel(this);
    DBGrilleDetail->setModel(modele_);
    // Called from the constructor, this virtual call runs this class's own version, and a class
    // derived from it would not have its override called here.
    RefreshData();
}

TfrmVisuFichesEcrituresTP::~TfrmVisuFichesEcrituresTP() = default;

// This window's own two actions come first, followed by the inherited ones.
QList<QAction*> TfrmVisuFichesEcrituresTP::ToolBarActions() const {
    QList<QAction*> a{ActionEditer, ActionReediter};
    a << TfrmModeleArbreVisu::ToolBarActions();
    return a;
}

// The result can be null, and every caller tests it before use. It must not be kept across
// RefreshData, which empties the tree; code that needs the node afterwards copies it first.
const TNoeudFE* TfrmVisuFichesEcrituresTP::noeud(QTreeWidgetItem* item) const {
    return qor::ledrin::posting::NoeudFiche<TNoeudFE>(*this, item);
}

// Rebuilds the whole tree and selects the node that RemplirArbreFiches returns, or none if it
// returns null. The previous selection is lost, so callers that want it back save it and call
// choisir afterwards.
void TfrmVisuFichesEcrituresTP::RefreshData() {
    try {
        // The inner try only adds a log line telling that emptying the tree failed. It rethrows,
        // so the outer handler logs the general error and shows the single message box.
        try {
            ViderArbre();
        } catch (const std::exception& e) {
            dmMain()->Log('E', QStringLiteral("LEDRIN : Erreur lors de la destruction de l'arbre des FE : ") + QString::fromUtf8(e.what()),
                          QStringLiteral("TfrmVisuFichesEcrituresTP.RAZtvMaitre"));
            throw;
        }
        modele_->clear();
        if (QTreeWidgetItem* premier = qor::ledrin::posting::RemplirArbreFiches<TNoeudFE>(*this, dm_->ConstruireArbre())) {
            tvMaitre->setCurrentItem(premier);
            tvMaitreChange(premier);
        }
    } catch (const std::exception& e) {
        erreur885(e, QStringLiteral("LEDRIN : Erreur lors du raffraîchissement des données : "),
                  "TfrmVisuFichesEcrituresTP.RefreshData");
    }
}

// Walks the tree from the top and stops at the first item whose caption is exactly libelle. When
// an establishment is given, an item without node data can't match; when it is empty, the caption
// alone decides. The detail is loaded before returning true, and on false the selection is
// unchanged.
bool TfrmVisuFichesEcrituresTP::ChoisirNoeud(const QString& libelle, const QString& etablissement) {
    for (QTreeWidgetItemIterator it(tvMaitre); *it; ++it) {
        const TNoeudFE* n = noeud(*it);
        if ((*it)->text(0) == libelle && (etablissement.isEmpty() || (n && n->etablissement == etablissement))) {
            tvMaitre->setCurrentItem(*it);
            tvMaitreChange(*it);
            return true;
        }
    }
    return false;
}

// Finds the saved node again in a rebuilt tree, where the old items no longer exist. Level and
// pending state must both agree; then a node with fiche at 0 or above is matched on that number,
// and one with a negative fiche on its establishment. For example, a saved level 3 node with fiche
// 12 matches only a level 3 node with fiche 12. If nothing matches, the selection made by
// RefreshData stays.
void TfrmVisuFichesEcrituresTP::choisir(const TNoeudFE& ancien) {
    for (QTreeWidgetItemIterator it(tvMaitre); *it; ++it) {
        const TNoeudFE* n = noeud(*it);
        if (!n || n->niveau != ancien.niveau || n->enAttente != ancien.enAttente) continue;
        if (ancien.fiche >= 0 ? n->fiche == ancien.fiche : n->etablissement == ancien.etablissement) {
            tvMaitre->setCurrentItem(*it);
            tvMaitreChange(*it);
            return;
        }
    }
}

// Everything is cleared and both printing actions are switched off before the node is looked at,
// so a null item or one without data leaves an empty detail where only the refresh is available.
void TfrmVisuFichesEcrituresTP::tvMaitreChange(QTreeWidgetItem* item) {
    ActionEditer->setEnabled(false);
    ActionReediter->setEnabled(false);
    ActionActualiser->setEnabled(true);
    lbTotal->clear();
    lbValeurTotal->clear();
    modele_->clear();
    const TNoeudFE* n = noeud(item);
    if (!n) return;
    DBGrilleDetail->setEnabled(false);
    try {
        Currency total;
        bool lignes = false;
        // A pending node and a single sheet (level 3) list payment lines; the other levels list
        // sheets. ChargerDetail is given the vector for the wanted kind and null for the other,
        // and its result decides below whether a total and actions are offered.
        if (n->enAttente || n->niveau == 3) {
            lbTitreDetail->setText(n->enAttente ? QStringLiteral("Encaissements de télépaiement en attente pour l'établissement ") +
                                                      n->etablissement + QStringLiteral(" et ses éventuels budgets annexes")
                                                : QStringLiteral("Encaissements de la fiche écritures n° ") +
                                                      QString::number(n->numero) + QStringLiteral(" de l'établissement ") +
                                                      n->etablissement);
            std::vector<LigneDetailFE> detail;
            lignes = dm_->ChargerDetail(*n, nullptr, &detail, &total);
            modele_->setHorizontalHeaderLabels({QString(), QStringLiteral("Etablissement"), QStringLiteral("Date"),
                                                QStringLiteral("Encaissement"), QStringLiteral("Montant"),
                                                QStringLiteral("N° créance"), QStringLiteral("Cpte de paiement"),
                                                QStringLiteral("Cpte de liaison"), QStringLiteral("Référence"),
                                                QStringLiteral("Tireur")});
            for (const auto& l : detail)
                modele_->appendRow({new QStandardItem(QString::number(l.ligne)), new QStandardItem(l.etablissement),
                                    new QStandardItem(l.dateSaisie.toString(QStringLiteral("dd/MM/yyyy"))),
                                    new QStandardItem(QString::number(l.numeroEncaissement)), Montant(l.montant),
                                    new QStandardItem(l.creance), new QStandardItem(l.comptePaiement),
                                    new QStandardItem(l.compteLiaison), new QStandardItem(l.reference),
                                    new QStandardItem(l.tireur)});
            // Column 0 carries the line's number and is kept hidden. Hiding has to follow the
            // header labels, because clear() removed the columns and they must exist again first.
            DBGrilleDetail->setColumnHidden(0, true);
            // Establishment and date are shown only for pending lines, which may come from the
            // establishment and its annexes. For a sheet, the title already names the
            // establishment.
            DBGrilleDetail->setColumnHidden(1, !n->enAttente);
            DBGrilleDetail->setColumnHidden(2, !n->enAttente);
        } else {
            // Level 0 covers all sheets, level 1 an establishment with its annexes, and level 2
            // one establishment alone.
            lbTitreDetail->setText(n->niveau == 0   ? QStringLiteral("Fiches d'écritures du Télépaiement")
                                   : n->niveau == 1 ? QStringLiteral("Fiches d'écritures de l'établissement ") +
                                                          n->etablissement +
                                                          QStringLiteral(" et de ses éventuels budgets annexes")
                                                    : QStringLiteral("Fiches d'écritures de l'établissement ") +
                                                          n->etablissement);
            std::vector<FicheDetailFE> fiches;
            lignes = dm_->ChargerDetail(*n, &fiches, nullptr, &total);
            modele_->setHorizontalHeaderLabels({QString(), QStringLiteral("Etablissement"), QStringLiteral("Numéro"),
                                                QStringLiteral("Date d'édition"), QStringLiteral("Montant total")});
            for (const auto& f : fiches)
                modele_->appendRow({new QStandardItem(QString::number(f.fiche)), new QStandardItem(f.etablissement),
                                    new QStandardItem(QString::number(f.numero)),
                                    new QStandardItem(f.dateEdition.toString(QStringLiteral("dd/MM/yyyy"))),
                                    Montant(f.montant)});
            DBGrilleDetail->setColumnHidden(0, true);
            // At level 2 the title already names the single establishment, so the column would
            // repeat it on each row.
            DBGrilleDetail->setColumnHidden(1, n->niveau == 2);
        }
        // Without lines the grid stays disabled, the total blank and both actions off. A pending
        // node with nothing waiting therefore can't start the wizard from its action, and a sheet
        // can be reprinted only from level 3.
        if (lignes) {
            lbTotal->setText(QStringLiteral("Total"));
            lbValeurTotal->setText(MontantToStr(total));
            DBGrilleDetail->setEnabled(true);
            ActionEditer->setEnabled(n->enAttente);
            ActionReediter->setEnabled(n->niveau == 3);
        }
        DBGrilleDetail->resizeColumnsToContents();
    } catch (const std::exception& e) {
        // The failure may come after the actions were enabled, for example while resizing columns,
        // so they are switched off again.
        DBGrilleDetail->setEnabled(false);
        ActionEditer->setEnabled(false);
        ActionReediter->setEnabled(false);
        erreur885(e, QStringLiteral("LEDRIN : Erreur lors de l'accès à une branche de l'arbre des FE : "),
                  "TfrmVisuFichesEcrituresTP.tvMaitreChanging");
    }
}

// Returns true only if the print ran to completion; closing the preview without printing gives
// false. EditerFiches depends on this to decide whether the run is kept.
bool TfrmVisuFichesEcrituresTP::imprimer(const std::vector<TEditionFE>& items) {
    TEntetePage entete = TEntetePage::Lire(dmMain()->MyConnection(), dm_->Session().etablissementId);
    // The session supplies the working date and the financial year when the page heading has none.
    if (!entete.dateTravail.isValid()) entete.dateTravail = dm_->Session().dateTravail;
    if (!entete.exercice) entete.exercice = dm_->Session().anneeExercice;
    auto etat = CreerEtatFichesEcrituresTP(entete, items);
    // When set, this hook replaces the preview and its answer is taken as the print result.
    if (apercu) return apercu(*etat);
    bool imprime = false;
    // The flag is read as soon as preview returns, so the signal must arrive before that. The
    // lambda refers to a local variable, which is acceptable because the report sending the signal
    // is also local to this function.
    connect(etat.get(), &report::Report::printingCompleted, this, [&imprime] { imprime = true; });
    report::ui::preview(*etat, this);
    return imprime;
}

// Prepares and prints a run, keeping it in edition_ only once printed. The previous run is dropped
// before the new one is built, so the two never exist together and a second print can get the same
// numbers. Only ERefusFETP is handled here; other exceptions reach the caller with edition_ empty.
bool TfrmVisuFichesEcrituresTP::EditerFiches() {
    edition_.reset();  // "Editer" again gives up the previous print
    std::unique_ptr<EditionFETP> edition;
    try {
        const QTime maintenant = QTime::currentTime();
        // The run is stamped with the session's working date and the current clock time, cut to
        // whole seconds. With a working date of 15/06/2018 at 10:42:07.350, it gets 15/06/2018
        // 10:42:07.
        edition = std::make_unique<EditionFETP>(
            *dm_, etablissement_,
            QDateTime(dm_->Session().dateTravail, QTime(maintenant.hour(), maintenant.minute(), maintenant.second())));
    } catch (const ERefusFETP& e) {
        dmMain()->Log('I',
                      QStringLiteral("LEDRIN : Impossible d'accéder à la génération automatique d'écritures car un autre "
                                     "utilisateur est en train d'effectuer une opération semblable"),
                      QStringLiteral("TfrmAssistValidFichesEcrituresTP.btEditerFETPClick"));
        MessageDlgQOR(e.Message(), mtWarning, mbOKOnly, 0);
        return false;
    }
    // A run without sheets is dropped when the local pointer goes out of scope, before anything is
    // printed.
    if (edition->Vide()) {
        MessageDlgQOR(dmMain()->GetMessageTexte(886), mtWarning, mbOKOnly, 0);
        return false;
    }
    if (!imprimer(edition->Items())) return false;  // rolled back with `edition`
    edition_ = std::move(edition);
    return true;
}

// Does nothing without a held run. Ownership moves to a local variable first, so edition_ is
// already null if Terminer throws: the run is destroyed while the exception travels to Executer,
// and a later AbandonnerEdition finds nothing to give up.
void TfrmVisuFichesEcrituresTP::TerminerEdition() {
    if (!edition_) return;
    std::unique_ptr<EditionFETP> edition = std::move(edition_);
    edition->Terminer();
}

// Can be called repeatedly: both the return to page 1 and the wizard's destructor call it, and
// without a held run it does nothing. The run is destroyed before the message appears, whether or
// not Abandonner succeeded.
void TfrmVisuFichesEcrituresTP::AbandonnerEdition() {
    if (!edition_) return;
    const bool libere = edition_->Abandonner();
    edition_.reset();
    if (!libere)
        MessageDlgQOR(QStringLiteral("Erreur lors de la manipulation des FE des encaissements de télépaiements. Consultez le "
                                     "journal de l'application pour en savoir plus"),
                      mtError, mbOKOnly, 0);
}

void TfrmVisuFichesEcrituresTP::ActionEditerExecute() {
    // The access level is checked again here: a disabled action may still be triggered.
    if (FormMode() != fmReadWrite) {
        MessageDlgQOR(QStringLiteral("Votre profil ne vous permet pas d'éditer les fiches d'écritures d'encaissements des "
                                     "télépaiements."),
                      mtWarning, mbOKOnly, 0);
        return;
    }
    const TNoeudFE* n = noeud(tvMaitre->currentItem());
    if (!n || !n->enAttente) return;
    // A copy is needed because RefreshData rebuilds the tree before choisir uses these values.
    const TNoeudFE ancien = *n;
    try {
        // Three checks run before the wizard opens, and the first to fail shows its own message
        // and stops: session validation, then edition date, then payments to modify.
        if (!dm_->ControlerValidationSession(ancien.etablissement)) {
            MessageDlgQOR(dmMain()->GetMessageTexte(262), mtWarning, mbOKOnly, 0);
            return;
        }
        if (!dm_->ControlerDateEdition(ancien.etablissement)) {
            MessageDlgQOR(dmMain()->GetMessageTexte(523), mtWarning, mbOKOnly, 0);
            return;
        }
        if (!dm_->ControlerEncaissementsAModifier(ancien.etablissement)) {
            MessageDlgQOR(dmMain()->GetMessageTexte(887), mtWarning, mbOKOnly, 0);
            return;
        }
        // EditerFiches takes the establishment from this member, so it must be set before the
        // wizard can print.
        etablissement_ = ancien.etablissement;
        {
            // The inner block destroys the wizard before the refresh. Its destructor gives up a
            // run that was printed but not posted, so the rebuilt tree shows the final state.
            TfrmAssistValidFichesEcrituresTP assistant(*this, this);
            assistant.setWindowTitle(QStringLiteral("Validation des fiches d'écritures des télépaiements"));
            if (executerAssistant) executerAssistant(assistant);
            else assistant.exec();
        }
        RefreshData();
        choisir(ancien);
    } catch (const std::exception& e) {
        erreur885(e, QStringLiteral("LEDRIN : Erreur lors de l'accès à l'assistant d'édition des FE : "),
                  "TfrmVisuFichesEcrituresTP.ActionEditerExecute");
    }
}

// Unlike the run, a reprint has no access-level check, so a read-only user may do it. It goes
// through dm_->Reedition and never touches edition_.
void TfrmVisuFichesEcrituresTP::ActionReediterExecute() {
    const TNoeudFE* n = noeud(tvMaitre->currentItem());
    if (!n || n->niveau != 3) return;
    try {
        const auto items = dm_->Reedition(n->edition, n->etablissement);
        // The tree may be older than the data, so a sheet still displayed can yield nothing to
        // print; the message suggests refreshing.
        if (items.empty()) {
            MessageDlgQOR(QStringLiteral("Aucune FE d'encaissement de télépaiements à éditer. Pensez à rafraîchir votre "
                                         "affichage."),
                          mtWarning, mbOKOnly, 0);
            return;
        }
        // The result is ignored because no run is waiting on the outcome of a reprint.
        imprimer(items);
    } catch (const std::exception& e) {
        erreur885(e, QStringLiteral("LEDRIN : Erreur lors de la réédition des FE des télépaiements : "),
                  "TfrmVisuFichesEcrituresTP.ActionReediterExecute");
    }
}

void TfrmVisuFichesEcrituresTP::ActionActualiserExecute() {
    const TNoeudFE* n = noeud(tvMaitre->currentItem());
    // Copied before the rebuild, which invalidates n.
    const TNoeudFE ancien = n ? *n : TNoeudFE{};
    dmMain()->RafraichirInstantane();
    RefreshData();
    // Level 0 isn't searched for again: the node selected by RefreshData stands.
    if (ancien.niveau > 0) choisir(ancien);
}

// ---- the wizard ----

TfrmAssistValidFichesEcrituresTP::TfrmAssistValidFichesEcrituresTP(TfrmVisuFichesEcrituresTP& fenetre, QWidget* owner)
    : TfrmModeleAssistant(owner), fenetre_(fenetre) {
    setObjectName(QStringLiteral("frmAssistValidFichesEcrituresTP"));
    SetHelpContext(11152);
    // Adds a tab holding the given texts and returns its layout so that the caller can add widgets
    // below them. The order of the calls fixes the page numbers that ChangementPage relies on.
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
    page({QStringLiteral("Cet assistant va vous guider pour éditer les fiches d'écritures des télépaiements et générer les "
                         "écritures comptables correspondantes."),
          QStringLiteral("La prochaine date de validation de session sera le ") +
              TexteDateExercice(fenetre_.Module().Session().dateTravail) + QLatin1Char('.'),
          QStringLiteral("Si vous voulez valider une session à une date antérieure, cliquez sur Annuler pour quitter ce "
                         "traitement.")})
        ->addStretch();
    auto* p1 = page({QStringLiteral("Vous devez éditer les fiches d'écritures.")});
    // The button is created under the wizard, then addWidget gives it to the page that owns the
    // layout.
    btEditerFETP = new QPushButton(QStringLiteral("Editer"), this);
    p1->addWidget(btEditerFETP);
    p1->addStretch();
    page({QStringLiteral("Cliquez sur Terminer pour générer les écritures comptables correspondantes.")})->addStretch();
    auto* p3 = page({});
    // The success text is the default; Executer replaces it only when posting fails.
    lbResultat = new QLabel(QStringLiteral("L'édition des fiches d'écritures et la génération des écritures comptables sont "
                                           "correctement effectuées."),
                            this);
    lbResultat->setWordWrap(true);
    p3->addWidget(lbResultat);
    p3->addStretch();
    connect(btEditerFETP, &QPushButton::clicked, this, guarded([this] { btEditerFETPClick(); }));
    // Comes last, once the four pages exist.
    GoToPage(0);
}

// Leaving before the end gives up a run printed but not posted, and frees its flags.
TfrmAssistValidFichesEcrituresTP::~TfrmAssistValidFichesEcrituresTP() { fenetre_.AbandonnerEdition(); }

// "Suivant" is switched off before printing, so it stays off if EditerFiches throws, and comes
// back only for a run that was printed and is now held.
void TfrmAssistValidFichesEcrituresTP::btEditerFETPClick() {
    btNext->setEnabled(false);
    btNext->setEnabled(fenetre_.EditerFiches());
}

void TfrmAssistValidFichesEcrituresTP::ChangementPage(int page) {
    // One help topic per page, indexed by page number: page 2 gives 11154. The range test keeps
    // other page numbers from reading outside the array.
    static const int aides[] = {11152, 11153, 11154, 11155};
    if (page >= 0 && page < 4) SetHelpContext(aides[page]);
    if (page == 1) {
        // Coming back here gives up sheets printed but not posted: they must be printed again.
        fenetre_.AbandonnerEdition();
        // Page 2 can be reached from here only after btEditerFETPClick has succeeded and enabled
        // the button again.
        btNext->setEnabled(false);
    }
}

// Posts the held run. Exceptions end here and are turned into the text of lbResultat and a
// message. A failed run can't be retried by calling this again, since TerminerEdition has already
// released it; the sheets must be printed again.
void TfrmAssistValidFichesEcrituresTP::Executer() {
    try {
        fenetre_.TerminerEdition();
        // The main form may be absent, in which case there are no menus to refresh.
        if (auto* f = TMainForm::Instance()) f->RafraichirMenus();
    } catch (const EDBMAJDeadLock&) {
        lbResultat->setText(QStringLiteral("Validation des FE des télépaiements non effectuée."));
        MessageDlgQOR(dmMain()->GetMessageTexte(240), mtWarning, mbOKOnly, 0);
    } catch (const EConcurrence&) {
        lbResultat->setText(QStringLiteral("Validation des FE des télépaiements non effectuée."));
        MessageDlgQOR(dmMain()->GetMessageTexte(240), mtWarning, mbOKOnly, 0);
    } catch (const std::exception& e) {
        lbResultat->setText(QStringLiteral("Une erreur est survenue ..."));
        erreur885(e, QStringLiteral("LEDRIN : Erreur lors de la génération des écritures : "),
                  "TfrmAssistValidFichesEcrituresTP.Executer");
    }
}

// Ties the menu action to this window; it must run before the action can open anything. A mode of
// fmNone opens nothing, and an action without a caption gets the default title.
void RegisterPostingSheetWindows() {
    TMainForm::RegisterOpener(QStringLiteral("ActionFichesEcrEncTP"), [](const ActionDef& action, TFormMode mode) {
        if (mode == fmNone) return;
        TfrmModeleArbreVisu::ShowCreate<TfrmVisuFichesEcrituresTP>(
            action.windowCaption.isEmpty() ? QStringLiteral("Fiches d'encaissement des télépaiements") : action.windowCaption,
            mode);
    });
}

}  // namespace qor::ledrin::online_posting
