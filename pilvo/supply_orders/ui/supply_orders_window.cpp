/*
 * Runs the list window over supply orders, in an entry or an awaiting mode that the constructor
 * copies once and that then decides the data module's mode, the actions and the columns. The
 * selection, value and sort combos feed RefreshData, which prepares the query, opens it, hands it
 * to the grid and puts the cursor back on an order. dsGrilleVisuDataChange then works out which
 * actions the current row allows. The handlers check level and state again, go through the order
 * dialog or the data module, and leave in approAAfficher_ the order the next RefreshData must
 * show. That target serves once; -1 means the order current at that moment.
 */
#include "pilvo/supply_orders/ui/supply_orders_window.h"

#include <QMenu>
#include <QHeaderView>

#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/ui/main_form.h"
#include "framework/ui/session.h"
#include "framework/ui/child_window_host.h"
#include "pilvo/supply_orders/anticipated_orders.h"
#include "pilvo/supply_orders/supply_list_reports.h"
#include "pilvo/supply_orders/ui/list_print_choice.h"
#include "pilvo/supply_orders/ui/supply_order_dialog.h"
#include "platform/report/dataset_source.h"

namespace qor::pilvo::supply_orders {

namespace {
QString q(const char* t) { return QString::fromUtf8(t); }
}  // namespace

TfrmVisuAppros* TfrmVisuAppros::ShowCreate(bool attente, TFormMode niveau) {
    // The constructor receives only a parent, so the mode reaches it through attenteCreation_,
    // which must be set before the window is built. With a window already open the static is left
    // alone, since that window keeps the mode it copied.
    if (!FindChildWindow<TfrmVisuAppros>()) SetModeCreation(attente);
    const SessionContext session = ContexteSession();
    const QString titre = (attente ? q("Approvisionnements en attente - ") : q("Approvisionnements - Saisie - ")) +
                          session.etablissementId;
    try {
        return TfrmModeleVisu::ShowCreate<TfrmVisuAppros>(titre, niveau, voSelectionner | voTrier);
    } catch (const std::exception& e) {
        // The window simply does not open; the reason goes to the log only.
        if (TdmMain* dm = dmMain())
            dm->Log('E', q("PILVO : Impossible d'ouvrir la fenêtre des approvisionnements ") + QString::fromUtf8(e.what()),
                    q("TfrmVisuAppros.ShowCreate"));
        // Callers get null when the window could not be built, for instance when the constructor
        // threw because there is no main data module.
        return nullptr;
    }
}

// attente_ is a copy of the static, so a later SetModeCreation has no effect on this window.
TfrmVisuAppros::TfrmVisuAppros(QWidget* parent) : TfrmModeleVisu(parent), attente_(attenteCreation_) {
    setObjectName(q("frmVisuAppros"));
    TdmMain* dm = dmMain();
    if (!dm) throw EQorError(q("QOR non initialisée"));
    try {
        appro_ = std::make_unique<Tdmapprovisionnement>(*dm, ContexteSession(), attente_);
    } catch (const std::exception&) {
        dm->Log('E', q("Pilvo : Création du module des données des approvisionnements a échoué."),
                q("TfrmVisuAppros.Create"));
        // Rethrown so that no window exists without its data module; ShowCreate turns the
        // exception into a null result.
        throw;
    }
    SetHelpContext(attente_ ? 3232 : 323);
    // The position of each entry is its meaning: the index goes as it stands to PreparerListe,
    // RemplirValeursSelectionAppros and PreparerEditionListe, and filtreSelection and Print test
    // ranges of it (3 to 5, 2, 4 to 6). An entry inserted in the middle would shift all of these.
    for (const char* s : {"Tout", "Un fournisseur", "Un article", "Un service", "Un domaine", "Une activité",
                          "Une ligne budgétaire", "Une opération particulière", "Une série"})
        cbSelection->addItem(q(s));
    for (const char* s : {"Ordre chronologique", "Service", "Fournisseur", "Série"}) cbTri->addItem(q(s));
    // The combos are connected further down, so these first choices trigger no reading; the
    // RefreshData at the end of the constructor does the first one.
    cbSelection->setCurrentIndex(0);
    cbTri->setCurrentIndex(0);
    cbSearch->setEditable(false);
    SetColumnToResize(9);
    if (attente_) {
        ActionSupprimer->setText(q("Rejeter / Rappeler"));
        // In awaiting mode the shared delete action rejects or recalls without asking for
        // confirmation, so it gives up its keyboard shortcut.
        ActionSupprimer->setShortcut(QKeySequence());
    }
    QList<QAction*> propres;
    if (attente_) {
        ActionValider = NewWindowAction(this, propres, q("ActionValider"), q("Valider"),
                                        q("Valider|Valider les approvisionnements en attente"));
        AddUserToolAction(ActionValider);
        DBGrid_VisuListe->insertAction(ActionActualiser, ActionValider);
        connect(ActionValider, &QAction::triggered, this, guarded([this] { ValiderAttente(); }));
    } else {
        // Offered in every exercise, enabled only in a previous one (the anticipated orders go to the
        // next year's base from there).
        ActionTransferer = NewWindowAction(this, propres, q("ActionTransferer"), q("&Transférer"),
                                           q("Transférer|Transférer les approvisionnements anticipés"));
        AddUserToolAction(ActionTransferer);
        DBGrid_VisuListe->insertAction(ActionActualiser, ActionTransferer);
        // Nothing happens when no opener has been set. After the sending window returns, the list,
        // the approsTransferes flag and the action states are all read again, because what is left
        // to transfer may have changed.
        connect(ActionTransferer, &QAction::triggered, this, guarded([this] {
                    if (FormMode() != fmReadWrite || appro_->Session().exerciceCourant || !ouvreurTransfert_) return;
                    ouvreurTransfert_(this);
                    Actualiser();
                    appro_->approsTransferes = appro_->ExisteApprosTransferes();
                    dsGrilleVisuDataChange();
                }));
    }
    // Both are on the tool bar and in the grid's pop-up menu; the transfer of anticipated orders is in
    // the window's menu too.
    if (QMenu* menu = MenuPropre(q("&Approvisionnements")); menu && ActionTransferer) menu->addAction(ActionTransferer);
    connect(cbSelection, &QComboBox::currentIndexChanged, this, guarded([this] { cbSelectionChange(); }));
    // Forgetting the pending target makes RefreshData fall back on the order current when the list
    // is read again, under a new value as under a new sort.
    connect(cbSearch, &QComboBox::currentIndexChanged, this, guarded([this] {
                approAAfficher_ = -1;
                Actualiser();
            }));
    connect(cbTri, &QComboBox::currentIndexChanged, this, guarded([this] {
                approAAfficher_ = -1;
                Actualiser();
            }));
    RefreshData();
    AfficherTotal(false);
}

// Members are destroyed before the base class, so without this line the base's data source would
// still point at a query of the destroyed appro_.
TfrmVisuAppros::~TfrmVisuAppros() { dsGrilleVisu->SetDataset(nullptr); }

// Gives the id behind the chosen value, or "-1" for "Tout", for an empty value list or for an
// index outside valeurs_. The entries of cbSearch and valeurs_ must therefore stay in the same
// order.
QString TfrmVisuAppros::idSelection() const {
    const int i = cbSearch->currentIndex();
    if (cbSelection->currentIndex() == 0 || i < 0 || i >= static_cast<int>(valeurs_.size())) return q("-1");
    return valeurs_[static_cast<std::size_t>(i)].id;
}

// Same rule as idSelection, except for a service, a domain or an activity in awaiting mode, where
// the filter is the code shown before the first space: "ABC - Fournitures" gives "ABC".
// PreparerListe receives both forms.
QString TfrmVisuAppros::filtreSelection() const {
    const int selection = cbSelection->currentIndex();
    const int i = cbSearch->currentIndex();
    if (selection == 0 || i < 0 || i >= static_cast<int>(valeurs_.size())) return q("-1");
    // The received budget lines keep their codes: the entry reads "code - label".
    if (attente_ && selection >= 3 && selection <= 5)
        return valeurs_[static_cast<std::size_t>(i)].texte.section(QLatin1Char(' '), 0, 0);
    return valeurs_[static_cast<std::size_t>(i)].id;
}

void TfrmVisuAppros::RefreshData() {
    // The order to come back to is chosen before the query is prepared and opened again; an
    // explicit target wins over the current row.
    const std::int64_t cible = approAAfficher_ != -1 ? approAAfficher_ : appro_->GetApproCourant();
    RelireListe([this] {
        appro_->PreparerListe(cbSelection->currentIndex(), filtreSelection(), cbTri->currentIndex(), idSelection());
        appro_->tqGrilleVisuAppros.Open();
        dsGrilleVisu->SetDataset(&appro_->tqGrilleVisuAppros);
    });
    AppliquerColonnes(DBGrid_VisuListe, dsGrilleVisu, Tdmapprovisionnement::ColonnesListe(attente_));
    if (cible != -1) Positionner(cible);
    // Cleared once used, so that a later refresh follows the user's own cursor instead of jumping
    // back to an old order.
    approAAfficher_ = -1;
    // The action states depend on the current row, so they are worked out last, once the cursor
    // has been placed.
    dsGrilleVisuDataChange();
}

void TfrmVisuAppros::cbSelectionChange() {
    valeurs_ = appro_->RemplirValeursSelectionAppros(cbSelection->currentIndex());
    {
        // Clearing and refilling the combo would otherwise fire its own handler and read the list
        // again at each change of index. The signals stay blocked until the first value is
        // selected, and the Actualiser below reads the list once for the new selection.
        const QSignalBlocker b(cbSearch);
        cbSearch->clear();
        for (const TLigneComboAppro& v : valeurs_) cbSearch->addItem(v.texte);
        // With no value to offer, the index is -1 and both filter methods answer "-1".
        cbSearch->setCurrentIndex(valeurs_.empty() ? -1 : 0);
    }
    approAAfficher_ = -1;
    Actualiser();
}

void TfrmVisuAppros::VisuModif(int mode) {
    approAAfficher_ = -1;
    std::int64_t id = -1;
    try {
        if (TfrmDetailAppro::ShowCreateModal(appro_.get(), mode, attente_, id, this) == mrOk) {
            // id is filled by a creation only. After a modification it is still -1, so RefreshData
            // returns to the order that was current, while a new order becomes the target itself.
            approAAfficher_ = id;
            Actualiser();
        }
    } catch (...) {
        appro_->Main().Log('I', q("PILVO : Erreur lors de l'affichage de la fiche détail d'un approvisionnement"),
                           q("TfrmVisuAppros.VisuModif"));
        // The program's handler rolls back whatever the dialog left open.
        throw;
    }
}

void TfrmVisuAppros::Add() {
    // Shortcuts reach the handler whatever the state of the action: the level and mode are checked here.
    if (FormMode() != fmReadWrite || attente_ || !appro_->Session().exerciceCourant) return;
    VisuModif(0);
}

void TfrmVisuAppros::Modify() {
    // The comparison relies on the levels of TFormMode being declared in rising order of rights.
    if (FormMode() < fmModifyOnly || !ActionModifier->isEnabled()) return;
    const std::int64_t id = appro_->GetApproCourant();
    if (id == -1) return;
    // Asked by id just before opening, because the row on screen may be older than another user's
    // edition or validation of the order.
    if (appro_->EstConfirme(id)) {
        MessageDlgQOR(q("L'approvisionnement a été édité/validé et ne peut donc plus être modifié !\rPensez à rafraîchir "
                        "votre affichage."),
                      mtWarning, mbOKOnly, 0);
        return;
    }
    VisuModif(1);
}

void TfrmVisuAppros::View() {
    if (appro_->GetApproCourant() == -1) return;
    VisuModif(2);
}

void TfrmVisuAppros::Delete() {
    if (FormMode() != fmReadWrite || !ActionSupprimer->isEnabled()) return;
    const std::int64_t id = appro_->GetApproCourant();
    if (id == -1) return;
    // Awaiting mode shares this action, but the received order is only toggled here, not deleted.
    if (attente_) {
        rejeterRappeler();
        return;
    }
    if (MessageDlgQOR(q("Etes-vous sûr de vouloir supprimer cet approvisionnement ?"), mtWarning, mbYesNo, 0) != mrYes)
        return;
    const ResultatSauvegarde r = appro_->SupprimerApprovisionnementAvecReprises(id);
    if (r.issue != IssueSauvegarde::Sauvee) {
        // Only an order stopped because it has meanwhile been edited or validated gets this
        // explanation. In every case but a completed deletion the list stays as it is.
        if (r.issue == IssueSauvegarde::Arretee && appro_->EstConfirme(id))
            MessageDlgQOR(q("Cet approvisionnement a été édité/validé par un autre utilisateur et ne peut donc pas être "
                            "supprimé. Pensez à rafraîchir vos données."),
                          mtWarning, mbOKOnly, 0);
        return;
    }
    // The neighbour is looked up while the list still shows the deleted row, before Actualiser
    // reads it again, so the cursor lands next to the gap.
    approAAfficher_ = GetIdSuivant();
    Actualiser();
}

void TfrmVisuAppros::rejeterRappeler() {
    appro_->BasculerRejetRecu(appro_->GetApproCourant());
    // The toggled order is made the target, so the cursor stays on it when the list comes back
    // with its new state.
    approAAfficher_ = appro_->GetApproCourant();
    Actualiser();
}

// Prints the list under the current selection and sort. The kind of report (0, 1 or 2) either
// follows from the selection or is asked among the kinds that flags offers; a cancelled question
// prints nothing.
void TfrmVisuAppros::Print() {
    if (!appro_ || !appro_->tqGrilleVisuAppros.Active()) return;
    const int selection = cbSelection->currentIndex() < 0 ? 0 : cbSelection->currentIndex();
    const bool epcp = appro_->EtablissementSuitMarche();
    // The market report is offered only when the establishment follows markets. For "Un article"
    // without markets a single kind remains, so kind is set to 1 and the question is skipped.
    int flags = epcp ? kFlagGeneral | kFlagArticles | kFlagMarches : kFlagGeneral | kFlagArticles;
    int kind = -1;
    if (selection == 2) {  // "Un article": no budget line to show
        if (epcp)
            flags = kFlagArticles | kFlagMarches;
        else
            kind = 1;
    } else if (selection >= 4 && selection <= 6) {  // a domain, an activity, a budget line: budget lines only
        kind = 0;
    }
    if (kind < 0) {
        int choix = -1;
        if (ChoixImpressionAppro(flags, choix) != mrOk) return;
        // A kind is accepted only if its bit was offered: choice 1 tests 1 << 1 = 2 in flags. The
        // constants must keep bit n for kind n.
        if (choix < 0 || choix > 2 || !(flags & (1 << choix))) return;
        kind = choix;
    }
    appro_->PreparerEditionListe(selection, filtreSelection(), kind, cbTri->currentIndex() < 0 ? 0 : cbTri->currentIndex());
    db::Query& lignes = appro_->tqListeApprovisionnements;
    lignes.Open();
    if (lignes.IsEmpty()) {
        lignes.Close();
        MessageDlgQOR(kind == 0 ? q("Aucun approvisionnement à imprimer...") : q("Aucun approvisionnement en attente..."),
                      mtWarning, mbOKOnly, 0);
        return;
    }
    // The source reads the open query, so the report has to be built before lignes is closed; the
    // preview then works from the built report.
    const report::DatasetSource source(lignes);
    const TSelectionEdition texte{cbSelection->currentText(), selection > 0 ? cbSearch->currentText() : QString(),
                                  cbTri->currentText(), QString()};
    auto etat = CreerEtatListeAppros(kind, source,
                                     TEntetePage::Lire(appro_->Main().MyConnection(), appro_->Session().etablissementId),
                                     attente_ ? TListeAppros::Attente : TListeAppros::Saisie, texte);
    lignes.Close();
    ApercuListeAppros(*etat, this);
}

// Sets each action from the current row, the user's level and the exercise. An empty list leaves
// the three field texts empty and disables what needs a row.
void TfrmVisuAppros::dsGrilleVisuDataChange() {
    if (!appro_ || !appro_->tqGrilleVisuAppros.Active()) return;
    const bool vide = appro_->GetApproCourant() == -1;
    const bool ecriture = FormMode() == fmReadWrite;
    const bool courant = appro_->Session().exerciceCourant;
    QString anticipe, edition, confirme;
    if (!vide) {
        anticipe = appro_->tqGrilleVisuAppros.FieldByName(q("ANTICIPE")).AsString().trimmed().toUpper();
        edition = appro_->tqGrilleVisuAppros.FieldByName(q("DATE_EDITION")).AsString();
        confirme = appro_->tqGrilleVisuAppros.FieldByName(q("CONFIRME")).AsString();
    }
    const bool nonEdite = edition.isEmpty() && confirme.isEmpty();
    // "T" blocks the order everywhere, "O" only in entry mode outside the current exercise. An
    // order marked "O" can thus be changed in the current exercise, but only viewed from a
    // previous one.
    const bool bloque = anticipe == QLatin1String("T") || (!courant && !attente_ && anticipe == QLatin1String("O"));
    // An order already edited does not disable this action; Modify asks EstConfirme and tells the
    // user why it refuses.
    ActionModifier->setEnabled(FormMode() >= fmModifyOnly && !vide && !bloque);
    // "Rejeter / Rappeler" stays offered on an empty awaiting list, where it changes nothing.
    ActionSupprimer->setEnabled(ecriture && (attente_ || (!vide && !bloque && nonEdite)));
    ActionAjouter->setEnabled(ecriture && courant && !attente_);
    ActionVisualiser->setEnabled(!vide);
    // The constructor creates only one of ActionValider and ActionTransferer, according to the
    // mode, so the other is null here.
    if (ActionValider) {
        ActionValider->setVisible(ecriture);
        ActionValider->setEnabled(PeutValider());
    }
    // The question to the data module comes last, so it is not asked at each row change in the
    // current exercise or without write access.
    if (ActionTransferer) ActionTransferer->setEnabled(ecriture && !courant && appro_->ExisteApprosATransferer());
}

// Validation takes all the received orders together, so a single one still undecided holds it
// back.
bool TfrmVisuAppros::PeutValider() {
    if (!attente_ || FormMode() != fmReadWrite || appro_->GetApproCourant() == -1) return false;
    return !appro_->ExisteRecusIndecis();
}

void TfrmVisuAppros::ValiderAttente() {
    // Shortcuts reach the handler whatever the state of the action: everything is checked again.
    if (!PeutValider()) return;
    if (MessageDlgQOR(q("Après validation les approvisionnements en attente ne pourront plus être ni modifiés  ni "
                        "imprimés. "),
                      mtConfirmation, TMsgDlgButtons{mbOK, mbCancel}, 0) != mrOk)
        return;
    TdmApprovisionnementsAnticipes anticipes(appro_->Main(), appro_->Session());
    const auto r = anticipes.ValiderAttente();
    const bool ok = r.issue == TdmApprovisionnementsAnticipes::IssueValidation::Validee;
    MessageDlgQOR(r.message, ok ? mtInformation : mtWarning, mbOKOnly, 0);
    // The list is read again after a refusal too, and the message shown comes from the result in
    // both cases.
    Actualiser();
    // Once the received orders are reintegrated the main menu no longer offers the awaiting ones.
    if (ok) RafraichirMenusPrincipaux();
}

}  // namespace qor::pilvo::supply_orders
