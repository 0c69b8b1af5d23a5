/*
 * Runs the list window where pending budget decisions of two kinds, 0 for the authorising
 * officer's and 1 for the DBM, are added, changed, viewed, deleted and printed. Opening it first
 * clears away a management window holding the kind's flag, then takes that flag in a session and
 * hands the session to the window, which owns it from then on. The grid reads a dataset inside the
 * session's model, so it must be detached before the session goes. Adding, changing and viewing
 * share one path: begin an operation, run the detail dialog, validate or cancel, then reload the
 * list.
 */
#include "pilvo/budget_decisions/ui/decision_entry_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHeaderView>

#include "framework/message_dialog.h"
#include "framework/tools.h"
#include "framework/ui/main_form.h"
#include "framework/ui/session.h"
#include "pilvo/budget_decisions/decision_print.h"
#include "pilvo/budget_decisions/ui/management_window.h"
#include "pilvo/budget_decisions/ui/operation_dialog.h"
#include "pilvo/budget_decisions/ui/working_capital_dialog.h"
#include "pilvo/budget_decisions/ui/modifications_statement_dialog.h"
#include "pilvo/budget_decisions/ui/history_window.h"
#include "pilvo/budget_decisions/reception/ui/reception_wizard.h"
#include "pilvo/budget_decisions/ui/result_windows.h"
#include "pilvo/shell/main_services.h"
#include "platform/report/ui/preview_dialog.h"

namespace qor::pilvo::budget_decisions {

TfrmVisuDBM::TfrmVisuDBM(QWidget* parent) : TfrmModeleVisu(parent) {
    setObjectName(QStringLiteral("frmVisuDBM"));
    // The detail dialog and the preview are called through these two members, so either can be
    // replaced without touching the handlers. detail_ must return a QDialog result: Accepted is
    // what leads to a validation.
    detail_ = [](TdmSaisieDBM& s, int mode, std::int64_t id) { return TfrmDetailDBM::ShowCreateModal(s, mode, id, false, false); };
    apercu_ = [this](report::Report& r) { report::ui::preview(r, this); };
    SetColumnToResize(2);
    cbSearch->setVisible(false);
    // Filling the combo boxes changes their index too; remplissage_ keeps those changes from
    // reloading the list before adopter has finished.
    connect(cbSelection, &QComboBox::currentIndexChanged, this, guarded([this] {
                if (!remplissage_) Actualiser();
            }));
    connect(cbTri, &QComboBox::currentIndexChanged, this, guarded([this] {
                if (!remplissage_) Actualiser();
            }));
}

TfrmVisuDBM::~TfrmVisuDBM() {
    // The dataset belongs to the session destroyed on the next line, so the grid lets go of it
    // first.
    dsGrilleVisu->SetDataset(nullptr);
    session_.reset();  // releases the kind's flag
}

// Takes ownership of a session whose flag is already held and sets the window up for its kind. It
// may throw, in which case ouvrir takes the window down again.
void TfrmVisuDBM::adopter(std::unique_ptr<TdmSaisieDBM> session) {
    session_ = std::move(session);
    const int nature = session_->Nature();
    // clear() and addItems() emit currentIndexChanged; without this the list would load several
    // times, and before the dataset is attached.
    remplissage_ = true;
    cbSelection->clear();
    // The position of an entry is the code passed to the model and to the printed list, from 0 for
    // "Tout" to 3 for "Inscription d'office". The order of the entries therefore cannot change
    // alone. For kind 0 the box is hidden just below and stays on 0.
    if (nature == 0)
        cbSelection->addItems({QStringLiteral("Tout"), QStringLiteral("Pour Info"), QStringLiteral("Pour Vote")});
    else
        cbSelection->addItems({QStringLiteral("Tout"), QStringLiteral("Pour Info"), QStringLiteral("Pour Vote"),
                               QStringLiteral("Inscription d'office")});
    cbSelection->setCurrentIndex(0);
    cbSelection->setVisible(nature == 1);
    cbTri->clear();
    cbTri->addItems({QStringLiteral("Ordre chronologique"), QStringLiteral("Type Opération")});
    cbTri->setCurrentIndex(0);
    remplissage_ = false;
    SetHelpContext(nature == 0 ? 210 : 250);
    MenuPropre(session_->NomNature() + QStringLiteral(" (Saisie)"));
    dsGrilleVisu->SetDataset(&session_->Modele().tqOperations);
    Actualiser();
}

namespace {

// This program's management window of the kind, if open: it holds the kind's flag.
TfrmVisuDBMValid* gestionOuverte(int nature) {
    ChildWindowHost* host = CurrentChildWindowHost();
    if (!host) return nullptr;
    // Both kinds of management window are of this class, so the cast is not enough and the
    // session's kind decides.
    for (QWidget* w : host->ChildWindows())
        if (auto* g = dynamic_cast<TfrmVisuDBMValid*>(w); g && g->Session().Nature() == nature) return g;
    return nullptr;
}

}  // namespace

// T is a window class of its own for each kind, so that FindChildWindow finds the entry window of
// this kind and not the other's. Returns null when the user declines, the flag is refused or the
// setup fails.
template <class T>
TfrmVisuDBM* TfrmVisuDBM::ouvrir(int nature, TFormMode mode) {
    const SessionContext contexte = ContexteSession();
    // The kind is tested first, so opening the officer's decisions never asks this. Any answer but
    // Yes, closing the box included, gives up the opening.
    if (nature == 1 && MainServices(*dmMain(), contexte).ExistDO() &&
        MessageDlgQOR(QStringLiteral("Vous avez des décisions de l'ordonnateur en cours de saisie. Il est conseillé soit "
                                     "de les valider, soit de les supprimer avant de poursuivre votre saisie de DBM, "
                                     "voulez-vous continuer ? "),
                      mtConfirmation, mbYesNo, 0) != mrYes)
        return nullptr;
    // This must come before PrendreFlag: as long as the management window lives it holds the flag
    // that the new session needs.
    if (TfrmVisuDBMValid* gestion = gestionOuverte(nature)) {
        const QString nom = nature == 0 ? QStringLiteral("Décisions de l'ordonnateur") : QStringLiteral("DBM");
        if (MessageDlgQOR(QStringLiteral("La saisie des %1 est impossible lorsque la fenêtre de gestion des %1 est "
                                         "ouverte.\r\nVoulez-vous fermer la fenêtre de gestion des %1 ?")
                              .arg(nom),
                          mtWarning, mbYesNo, 0) != mrYes)
            return nullptr;
        CurrentChildWindowHost()->CloseChild(gestion);
        // The management window goes now, and gives the kind's flag back before this one takes it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // A window already open is brought forward and returned as it is; the requested mode is not
    // applied to it.
    if (T* existant = FindChildWindow<T>()) {
        if (ChildWindowHost* host = CurrentChildWindowHost()) host->ShowChild(existant);
        return existant;
    }
    auto session = std::make_unique<TdmSaisieDBM>(*dmMain(), contexte, nature);
    // Taken before the window is created, so a refusal leaves no empty window behind. The local
    // session is destroyed on return.
    if (!session->PrendreFlag()) return nullptr;
    const QString titre = (nature == 0 ? QStringLiteral("Décisions de l'ordonnateur - ")
                                       : QStringLiteral("Décisions Budgétaires Modificatives - ")) +
                          contexte.etablissementId;
    T* w = TfrmModeleVisu::ShowCreate<T>(titre, mode, voSelectionner | voTrier);
    if (!w) return nullptr;  // the session goes, and its flag with it
    // Read now because the session is moved away just below, and the message of the catch block
    // still needs the name.
    const QString nom = session->NomNature();
    try {
        w->adopter(std::move(session));
    } catch (const std::exception& e) {
        // A window that could not be set up holds nothing: its session goes (rolling back what it
        // opened and giving the flag back) before the window closes.
        dmMain()->ServerLogClient().AddMsgWarning(QStringLiteral("PILVO : ") + QString::fromUtf8(e.what()),
                                                  QStringLiteral("TfrmVisuDBM.FormCreate"));
        // Same order as in the destructor: grid first, then session. The rollback comes before the
        // message box, so no transaction stays open on the main connection while the user reads
        // it. With session_ empty, closeEvent then skips its own steps.
        w->dsGrilleVisu->SetDataset(nullptr);
        w->session_.reset();
        if (dmMain()->InTransaction()) dmMain()->Rollback();
        MessageDlgQOR(QStringLiteral("Saisie de %1 impossible !\r\nLes paramètres de l'établissement ont été modifiés "
                                     "par un autre utilisateur.")
                          .arg(nom),
                      mtWarning, mbOKOnly, 0);
        w->CloseWindow();
        return nullptr;
    }
    return w;
}

// 0 opens the authorising officer's decisions; any other value opens the DBM, as kind 1.
TfrmVisuDBM* TfrmVisuDBM::ShowCreate(int nature, TFormMode mode) {
    return nature == 0 ? ouvrir<TfrmVisuDBMOrdonnateur>(0, mode) : ouvrir<TfrmVisuDBMModification>(1, mode);
}

void TfrmVisuDBM::RefreshData() {
    // There is no session before adopter or after a failed setup, and nothing to show then.
    if (!session_) return;
    TDBMSaisie& m = session_->Modele();
    // Lets the list see what has been committed since, but not while an operation is open. This is
    // why the handlers end their operation before calling RefreshData.
    if (!session_->OperationOuverte()) session_->Main().RafraichirInstantane();
    // An empty combo box has the index -1, which max turns into 0, the first choice.
    m.OuvrirOperations(std::max(0, cbSelection->currentIndex()), std::max(0, cbTri->currentIndex()), false);
    // The current operation is noted before the grid is reset and found again afterwards, so that
    // the grid and the model's cursor end on the same row.
    const std::int64_t courant = m.GetOperationId();
    dsGrilleVisu->Reset();
    presenterColonnes();
    m.LocaliserOperation(courant);
    syncGridToDataset();
    RedimensionnerColonne();
    // Called directly so that the actions match the new content, including a list that has become
    // empty.
    dsGrilleVisuDataChange();
}

void TfrmVisuDBM::presenterColonnes() {
    db::Dataset* d = dsGrilleVisu->Dataset();
    if (!d || !d->Active()) return;
    const auto colonnes = session_->Modele().ColonnesOperations();
    QHeaderView* h = DBGrid_VisuListe->horizontalHeader();
    // Every field gets its visibility set, so one that the model does not list is hidden. Widths
    // are in characters and capped: 80 gives 60 average characters, 20 gives 20.
    for (int c = 0; c < d->FieldCount(); ++c) {
        bool visible = false;
        for (const auto& col : colonnes)
            if (col.champ == d->Fields(c).FieldName()) {
                visible = true;
                dsGrilleVisu->SetColumnTitle(c, col.libelle);
                h->resizeSection(c, DBGrid_VisuListe->fontMetrics().averageCharWidth() * std::min(col.largeur, 60));
            }
        h->setSectionHidden(c, !visible);
    }
}

void TfrmVisuDBM::dsGrilleVisuDataChange() {
    if (!session_ || !session_->Modele().EstOuverte()) return;
    // Adding needs write access alone, changing and deleting need a current row as well, while
    // viewing and printing need just the row and stay open in read mode.
    const bool ecriture = FormMode() == fmReadWrite;
    const bool rempli = !session_->Modele().EstVide();
    ActionAjouter->setEnabled(ecriture);
    ActionModifier->setEnabled(ecriture && rempli);
    ActionSupprimer->setEnabled(ecriture && rempli);
    ActionVisualiser->setEnabled(rempli);
    ActionImprimer->setEnabled(rempli);
}

void TfrmVisuDBM::Add() {
    // The handlers check the access level again: an action enabled by mistake writes nothing.
    if (!session_ || FormMode() != fmReadWrite) return;
    session_->CommencerOperation();
    int resultat = 0;
    try {
        // Mode 0 with the id -1: there is no existing operation to load.
        resultat = detail_(*session_, 0, -1);
    } catch (...) {
        // Cancelled before the exception goes on, otherwise the operation would stay open behind
        // the list.
        session_->AnnulerOperation();
        RefreshData();
        throw;
    }
    if (resultat == QDialog::Accepted)
        session_->ValiderOperation();
    else
        session_->AnnulerOperation();
    RefreshData();
}

// Shared by Modify (mode 1) and View (mode 2). Viewing also runs inside an operation, but one that
// is always cancelled.
void TfrmVisuDBM::visuModif(int mode) {
    if (!session_ || session_->Modele().EstVide()) return;
    TDBMSaisie& m = session_->Modele();
    // Kept from before the check, which receives the selection and the sort; the cursor is put
    // back on this id before the dialog opens.
    const std::int64_t id = m.GetOperationId();
    session_->CommencerOperation();
    int resultat = 0;
    try {
        // When the check fails, the dialog is not opened: the operation is cancelled and the list
        // reloaded.
        if (!session_->VerifierOperation(id, m.GetNumeroOperation(), std::max(0, cbSelection->currentIndex()),
                                         std::max(0, cbTri->currentIndex()))) {
            session_->AnnulerOperation();
            RefreshData();
            return;
        }
        m.LocaliserOperation(id);
        resultat = detail_(*session_, mode, id);
    } catch (...) {
        session_->Main().ServerLogClient().AddMsgInfo(
            QStringLiteral("PILVO : Erreur lors de l'affichage de la fiche détail d'une ") + session_->NomNature(),
            QStringLiteral("TfrmVisuDBM.VisuModif"));
        session_->AnnulerOperation();
        RefreshData();
        throw;
    }
    // Both conditions count: a dialog accepted in mode 2 still ends in a cancellation, so viewing
    // validates nothing.
    if (resultat == QDialog::Accepted && mode == 1)
        session_->ValiderOperation();
    else
        session_->AnnulerOperation();
    RefreshData();
}

void TfrmVisuDBM::Modify() {
    if (!session_ || FormMode() != fmReadWrite || session_->Modele().EstVide()) return;
    // The warning starts at a count of 2; with 0 or 1 the dialog opens without a question.
    if (session_->Modele().NbOperationsMemesImputations(session_->Modele().GetOperationId()) >= 2 &&
        MessageDlgQOR(QStringLiteral("D'autres opérations en cours de saisie utilisent certaines imputations de "
                                     "l'opération courante.\r\nPensez à vérifier !\r\nEtes-vous sûr de vouloir modifier "
                                     "l'opération ?"),
                      mtWarning, {mbYes, mbCancel}, 0) != mrYes)
        return;
    visuModif(1);
}

void TfrmVisuDBM::View() { visuModif(2); }

void TfrmVisuDBM::Delete() {
    if (!session_ || FormMode() != fmReadWrite || session_->Modele().EstVide()) return;
    TDBMSaisie& m = session_->Modele();
    const std::int64_t id = m.GetOperationId();
    // One question is asked in either case, the warning about shared imputations replacing the
    // plain confirmation. The buttons differ (Cancel or No), so the test below is on Yes alone.
    const int reponse =
        m.NbOperationsMemesImputations(id) >= 2
            ? MessageDlgQOR(QStringLiteral("D'autres opérations en cours de saisie utilisent certaines imputations de "
                                           "l'opération courante.\r\nPensez à vérifier !\r\nEtes-vous sûr de vouloir "
                                           "supprimer l'opération ?"),
                            mtWarning, {mbYes, mbCancel}, 0)
            : MessageDlgQOR(QStringLiteral("Etes-vous sûr de vouloir supprimer l'opération n°") + m.GetNumeroOperation() +
                                QStringLiteral(" ?"),
                            mtWarning, mbYesNo, 0);
    if (reponse != mrYes) return;
    session_->SupprimerOperation(id);
    RefreshData();
}

void TfrmVisuDBM::Print() {
    if (!session_) return;
    // Read again with the selection and sort of the screen rather than taken from the grid, so the
    // printed choice matches the displayed one.
    auto lignes = LireListeDbmSaisie(session_->Modele(), std::max(0, cbSelection->currentIndex()),
                                     std::max(0, cbTri->currentIndex()));
    if (lignes->rowCount() == 0) {
        MessageDlgQOR(MessageListeVide(session_->Nature()), mtWarning, mbOKOnly, 0);
        return;
    }
    // The establishment's details come from the database, but the year and the working date come
    // from the session.
    TEntetePage e = TEntetePage::Lire(session_->Main().MyConnection(), session_->Session().etablissementId);
    e.exercice = session_->Session().anneeExercice;
    e.dateTravail = session_->Session().dateTravail;
    auto r = CreerListeDbmSaisie(std::move(lignes), session_->Nature(), std::max(0, cbSelection->currentIndex()),
                                 std::max(0, cbTri->currentIndex()), e);
    // The report is owned here and destroyed on return, so apercu_ must have finished with it by
    // then.
    apercu_(*r);
}

void TfrmVisuDBM::closeEvent(QCloseEvent* e) {
    // The session is closed first, yet still exists for the balance check below, which reads its
    // model; it is destroyed with the window.
    if (session_) RunGuarded([&] { session_->Fermeture(); });
    if (session_ && session_->Nature() == 1) {
        RunGuarded([&] {
            // The services whose revenues and expenses no longer balance, told before the window goes.
            if (auto deltas = session_->Modele().ControlerEquilibreServices(); deltas && deltas->Count() > 0)
                TfrmVisuDeseqDBM::ShowCreateModal(true, *deltas);
        });
    }
    TfrmModeleVisu::closeEvent(e);
}

void RegisterDecisionWindows() {
    // The openers are found by action name, so these names must match those of the menu's actions.
    // The window returned is ignored: a null one just means that nothing was opened.
    TMainForm::RegisterOpener(QStringLiteral("ActionDOSaisie"),
                              [](const ActionDef&, TFormMode mode) { TfrmVisuDBM::ShowCreate(0, mode); });
    TMainForm::RegisterOpener(QStringLiteral("ActionDBMSaisie"),
                              [](const ActionDef&, TFormMode mode) { TfrmVisuDBM::ShowCreate(1, mode); });
    RegisterDecisionManagementWindows();
    RegisterWorkingCapitalWindow();
    RegisterModificationsStatementWindow();
    RegisterHistoryWindow();
    budget_reception::RegisterBudgetReceptionWindow();
}

}  // namespace qor::pilvo::budget_decisions
