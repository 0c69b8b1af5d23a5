/*
 * Leads the user through receiving the reversal items of the previous exercise: choice of the
 * transfer file, review of its lines, printing, confirmation and result. ControlePage does the
 * work of leaving a page and can refuse, ChangementPage prepares the page entered, and Executer
 * completes the reception. Three flags link the steps: charge_ for lines loaded, enregistre_ for
 * lines recorded and imprime_ for documents printed. The data module holds the lines, and the grid
 * is a copy rebuilt after each change. The last function connects the reversal windows to the menu
 * actions.
 */
#include "pilvo/transfers/reversals/ui/reversal_reception_wizard.h"

#include "framework/exceptions.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "framework/exceptions.h"
#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/transfers.h"
#include "framework/ui/search_combo.h"
#include "framework/ui/dialog_runner.h"
#include "framework/ui/child_window_host.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/list_window.h"
#include "framework/ui/main_form.h"
#include "framework/ui/session.h"
#include "platform/report/report.h"
#include "platform/report/ui/preview_dialog.h"
#include "pilvo/transfers/reversals/ui/reversal_history_window.h"
#include "pilvo/transfers/reversals/ui/reversal_liquidation_window.h"
#include "pilvo/transfers/reversals/ui/reversal_revenue_window.h"

namespace qor::pilvo::reversals {

namespace {

// Pages take their index from the order of these calls, and ChangementPage and ControlePage test
// that index, so a page inserted in between would shift them. The layout is returned through the
// reference, which the caller reuses for the next page.
QWidget* nouvellePage(QTabWidget* pages, QVBoxLayout*& layout) {
    auto* page = new QWidget(pages);
    layout = new QVBoxLayout(page);
    pages->addTab(page, QString());
    return page;
}

QLabel* texte(QWidget* page, QVBoxLayout* l, const QString& t) {
    auto* label = new QLabel(t, page);
    label->setWordWrap(true);
    l->addWidget(label);
    return label;
}

}  // namespace

// Offers the accounts the module proposes for the line's present account, beside the account
// received, which is read-only. The dialog changes nothing itself: the caller reads Numero after
// acceptance and applies it.
TfrmSelectCompteAssistExtourne::TfrmSelectCompteAssistExtourne(TdmAssistRecepExtourne& dm, const TLigneExtourne& ligne,
                                                               QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("Modification du compte des lignes d'imputation"));
    auto* f = new QFormLayout(this);
    cbCompte = new QComboBox(this);
    BrancherRechercheCombo(cbCompte);
    comptes_ = dm.ComptesProposes(ligne.compte);
    for (const auto& [numero, libelle] : comptes_) cbCompte->addItem(libelle, numero);
    // Nothing is chosen by default. The line's account is preselected when it has a positive
    // identifier and is among those proposed; otherwise the user has to choose.
    cbCompte->setCurrentIndex(-1);
    for (int i = 0; i < cbCompte->count(); ++i)
        if (ligne.compteId > 0 && cbCompte->itemData(i).toString() == ligne.compte) cbCompte->setCurrentIndex(i);
    f->addRow(QStringLiteral("Nouveau compte"), cbCompte);
    edRecu = new QLineEdit(ligne.compteRec.trimmed(), this);
    edRecu->setReadOnly(true);
    f->addRow(QStringLiteral("Compte réceptionné"), edRecu);
    auto* boutons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    boutons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Annuler"));
    boutons->button(QDialogButtonBox::Help)->setText(QStringLiteral("Aide"));
    f->addRow(boutons);
    connect(boutons, &QDialogButtonBox::accepted, this, [this] {
        // OK is refused while the text matches no entry, so a caller that gets Accepted has an
        // account number to apply.
        if (Numero().isEmpty()) {
            MessageDlgQOR(QStringLiteral("Vous devez sélectionner un compte avant de valider."), mtWarning, mbOKOnly, 0);
            return;
        }
        accept();
    });
    connect(boutons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(boutons, &QDialogButtonBox::helpRequested, this, [] { ShowHelpContext(5401); });
}

// The number is found from the displayed text and not from the current index, since the text in a
// search combo may differ from the entry last selected. Text that is not the full label of an
// entry gives an empty string.
QString TfrmSelectCompteAssistExtourne::Numero() const {
    const int i = cbCompte->findText(cbCompte->currentText());
    return i >= 0 ? cbCompte->itemData(i).toString() : QString();
}

TfrmAssistRecepExtourne::TfrmAssistRecepExtourne(QWidget* owner)
    : TfrmAssistRecepExtourne(*dmMain(), ContexteSession(), owner) {}

TfrmAssistRecepExtourne::TfrmAssistRecepExtourne(TdmMain& dm, const SessionContext& contexte, QWidget* owner)
    : TfrmModeleAssistant(owner), dm_(std::make_unique<TdmAssistRecepExtourne>(dm, contexte)) {
    construire();
}

// The final lines put the wizard on page 0 and run the page handling directly, so the controls of
// every page must exist by then.
void TfrmAssistRecepExtourne::construire() {
    setObjectName(QStringLiteral("frmAssistRecepExtourne"));
    QVBoxLayout* l = nullptr;
    QWidget* p0 = nouvellePage(pcReception, l);
    texte(p0, l,
          QStringLiteral("Cet assistant va vous guider pour réceptionner les mandats et ordres de recettes prévisionnels, "
                         "issus de l'exercice précédent."));
    texte(p0, l, QStringLiteral("Choisir le fichier de Transfert"));
    auto* ligne = new QHBoxLayout;
    edFichier = new QLineEdit(p0);
    edFichier->setReadOnly(true);
    auto* parcourir = new QPushButton(QStringLiteral("&Parcourir"), p0);
    ligne->addWidget(edFichier);
    ligne->addWidget(parcourir);
    l->addLayout(ligne);
    l->addStretch();

    QWidget* p1 = nouvellePage(pcReception, l);
    texte(p1, l,
          QStringLiteral("Les comptes incorrects peuvent être modifiés selon le nouveau plan comptable (lignes du service "
                         "OPC)."));
    texte(p1, l,
          QStringLiteral("Les opérations peuvent être réservées à la réception dans un autre budget, par exemple quand "
                         "elles concernent un service spécial de l'exercice précédent devenu un budget annexe."));
    // This panel is shown while the lines are loading and takes the place of the grid, which is
    // hidden meanwhile.
    pnAttente = new QWidget(p1);
    {
        auto* attente = new QVBoxLayout(pnAttente);
        attente->addWidget(new QLabel(QStringLiteral("Veuillez patienter, chargement en cours ..."), pnAttente));
        auto* barre = new QProgressBar(pnAttente);
        barre->setRange(0, 0);  // busy, no known length
        barre->setTextVisible(false);
        attente->addWidget(barre);
    }
    pnAttente->hide();
    l->addWidget(pnAttente);
    // The seven headings must stay in the order of the values in remplirGrille. Cells cannot be
    // edited in place: changes go through the module, by double click or context menu.
    grille = new QTableWidget(0, 7, p1);
    grille->setHorizontalHeaderLabels({QStringLiteral("Type"), QStringLiteral("Raison sociale"), QStringLiteral("Montant"),
                                       QStringLiteral("Service N-1"), QStringLiteral("Service"), QStringLiteral("Compte"),
                                       QStringLiteral("Etat")});
    grille->setSelectionBehavior(QAbstractItemView::SelectRows);
    grille->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grille->setContextMenuPolicy(Qt::CustomContextMenu);
    l->addWidget(grille);

    QWidget* p2 = nouvellePage(pcReception, l);
    texte(p2, l, QStringLiteral("Vous devez éditer les documents de l'extourne."));
    auto* editer = new QPushButton(QStringLiteral("Editer"), p2);
    l->addWidget(editer);
    l->addStretch();

    QWidget* p3 = nouvellePage(pcReception, l);
    texte(p3, l, QStringLiteral("Cliquez sur \"Terminer\"  pour  confirmer la réception de l'extourne."));
    l->addStretch();

    QWidget* p4 = nouvellePage(pcReception, l);
    lbFin = texte(p4, l, QString());
    lbRappel = texte(p4, l, QStringLiteral("Pensez à réceptionner les écritures non admises dans le budget concerné."));
    l->addStretch();

    connect(parcourir, &QPushButton::clicked, this, guarded([this] {
                // The dialog starts in the establishment's standard transfer folder if that
                // exists, otherwise where Qt chooses. Cancelling returns an empty name and keeps
                // the file chosen before.
                const QString dossier = DossierStandardTransfert(RepTransfert, dm_->Contexte().etablissementId,
                                                                 TypeTransfertExtourne());
                const QString f = QFileDialog::getOpenFileName(this, QString(), QDir(dossier).exists() ? dossier : QString(),
                                                               QStringLiteral("Fichier Zip (*.zip)"));
                if (!f.isEmpty()) ChoisirFichier(f);
            }));
    connect(grille, &QTableWidget::cellDoubleClicked, this, guarded([this](int r, int) { BasculerLigne(r); }));
    connect(grille, &QTableWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        // rowAt gives -1 below the last line, where there is nothing to act on. The position is
        // relative to the viewport, hence the same viewport for the conversion to screen
        // coordinates.
        const int r = grille->rowAt(p.y());
        if (r < 0) return;
        QMenu menu(this);
        menu.addAction(QStringLiteral("A réceptionner dans un autre budget / Rappeler"), this,
                       guarded([this, r] { BasculerLigne(r); }));
        QAction* compte = menu.addAction(QStringLiteral("Modifier compte PCG"), this, guarded([this, r] { ModifierCompteLigne(r); }));
        // The account entry stays visible but greyed when the module does not allow the change for
        // this line; ModifierCompteLigne tests it again.
        compte->setEnabled(dm_->ModificationComptePossible(grille->item(r, 0)->data(Qt::UserRole).toInt()));
        menu.exec(grille->viewport()->mapToGlobal(p));
    });
    connect(editer, &QPushButton::clicked, this, guarded([this] { btEditerClick(); }));
    {
        // The index is set silently because pcReceptionChange is called explicitly just after,
        // which sets the first page up whether or not the index changed.
        const QSignalBlocker bloque(pcReception);
        pcReception->setCurrentIndex(0);
    }
    pcReceptionChange();
}

// Closing by any route ends here, so what the loading left is given up even when reject was not
// called. Abandonner may already have run from the first page or from reject, and must therefore
// bear a repeated call.
TfrmAssistRecepExtourne::~TfrmAssistRecepExtourne() {
    dm_->Abandonner();
}

// The name is just noted here; the file is checked by ControlePage when the user leaves the page.
void TfrmAssistRecepExtourne::ChoisirFichier(const QString& zip) {
    edFichier->setText(zip);
    btNext->setEnabled(!zip.isEmpty());
}

// Rebuilds the rows from the module, whose order they follow. The table owns the items, and
// setItem deletes the one it replaces.
void TfrmAssistRecepExtourne::remplirGrille() {
    const auto lignes = dm_->Lignes();
    grille->setRowCount(static_cast<int>(lignes.size()));
    int r = 0;
    for (const TLigneExtourne* l : lignes) {
        const QString valeurs[] = {l->ecrcodLib, l->raisonSociale.trimmed(), TdmModeleModule::FormatMontant(l->montant),
                                   l->serviceRec, l->service, l->compte, l->etatLib};
        for (int c = 0; c < 7; ++c) {
            auto* item = new QTableWidgetItem(valeurs[c]);
            item->setTextAlignment(c == 2 ? Qt::AlignRight | Qt::AlignVCenter : c >= 3 ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
            // The line's identifier is kept in the first cell, and the actions on a row use it to
            // find the line in the module instead of relying on the row's position.
            if (c == 0) item->setData(Qt::UserRole, l->id);
            grille->setItem(r, c, item);
        }
        ++r;
    }
}

void TfrmAssistRecepExtourne::actualiserSuivant() {
    btNext->setEnabled(charge_ && dm_->PeutContinuer());
}

// Toggles a line between admitted and reserved for another budget. The grid is refilled because
// the state label changes, and Next is evaluated again because the module's answer can depend on
// the lines.
void TfrmAssistRecepExtourne::BasculerLigne(int row) {
    if (row < 0 || row >= grille->rowCount()) return;
    dm_->BasculerRefus(grille->item(row, 0)->data(Qt::UserRole).toInt());
    remplirGrille();
    actualiserSuivant();
}

void TfrmAssistRecepExtourne::ModifierCompteLigne(int row) {
    if (row < 0 || row >= grille->rowCount()) return;
    const int id = grille->item(row, 0)->data(Qt::UserRole).toInt();
    if (!dm_->ModificationComptePossible(id)) return;
    TfrmSelectCompteAssistExtourne d(*dm_, *dm_->Ligne(id), this);
    if (ExecuterDialogue(d) != QDialog::Accepted) return;
    dm_->ModifierCompte(id, d.Numero());
    remplirGrille();
    actualiserSuivant();
}

// Prepares the page being entered. Going back to page 0 discards the loading, while going back to
// page 1 after a recording reloads the lines and requires them to be recorded again.
void TfrmAssistRecepExtourne::ChangementPage(int page) {
    static const int aides[] = {541, 5400, 542, 543, 544};
    if (page >= 0 && page < 5) SetHelpContext(aides[page]);
    if (page == 0) {
        btNext->setEnabled(!edFichier->text().isEmpty());
        // Back on the first page: nothing of the loading stays.
        dm_->Abandonner();
        charge_ = enregistre_ = false;
    } else if (page == 1) {
        grille->setRowCount(0);
        grille->hide();
        pnAttente->show();
        // The loading blocks the event loop, so pending events are handled now to let the wait
        // panel be painted. User input is excluded so that a click cannot start another page
        // change in the middle.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        // The destructor hides the wait panel on each way out: success, the early return on
        // failure, or an exception from the loading.
        struct Fin {
            QWidget* attente;
            ~Fin() { attente->hide(); }
        } fin{pnAttente};
        // The flag still tells where the user comes from: true means the lines were recorded and
        // are reloaded, false means the chosen file is loaded for the first time. It is cleared
        // afterwards, so leaving the page records again.
        charge_ = enregistre_ ? dm_->Recharger() : dm_->ChargerExtourne();
        enregistre_ = false;
        if (!charge_) {
            MessageDlgQOR(dm_->Message(), mtWarning, mbOKOnly, 0);
            btNext->setEnabled(false);
            return;
        }
        remplirGrille();
        grille->show();
        actualiserSuivant();
    } else if (page == 2) {
        // Next stays locked until the documents have been previewed in full. Coming back from page
        // 3 keeps it open, since imprime_ is reset by a new recording and not by a page change.
        btNext->setEnabled(imprime_);
    } else if (page == 3) {
        // Finishing needs both a recording and its printed documents.
        btEnd->setEnabled(imprime_ && enregistre_);
    } else if (page == 4) {
        btEnd->setEnabled(false);
    }
}

bool TfrmAssistRecepExtourne::ControlePage(int page) {
    if (page == 0) {
        // The module returns the reason for a refusal, and an empty text lets the user go on. It
        // puts its own questions through the callback, which keeps message boxes out of the
        // module.
        const QString refus = dm_->Controler(edFichier->text(), {[](const QString& question) {
                                                  return MessageDlgQOR(question, mtConfirmation, mbYesNo, 0) == mrYes;
                                              }});
        if (!refus.isEmpty()) {
            MessageDlgQOR(refus, mtWarning, mbOKOnly, 0);
            return false;
        }
        return true;
    }
    if (page == 1) {
        const auto lignes = dm_->Lignes();
        const auto refusees = std::count_if(lignes.begin(), lignes.end(),
                                            [](const TLigneExtourne* l) { return l->etat == QLatin1String("R"); });
        // With 5 lines and 5 refused there is nothing to receive, and the user may stay or quit.
        // With no lines at all, 0 equals 0 and the same applies. With 2 refused out of 5, the two
        // confirmations follow.
        if (refusees == static_cast<long>(lignes.size())) {
            if (MessageDlgQOR(QStringLiteral("Vous n'avez admis aucune opération d'extourne, impossible de continuer.\r\n\r\n"
                                             "Souhaitez-vous quitter l'assistant de réception de l'extourne ? "),
                              mtConfirmation, mbYesNo, 0) == mrYes)
                done(mrCancel);
            // The page change is refused even after done, which closes the dialog but does not
            // leave this method.
            return false;
        }
        // The reminder belongs to the final page, but its visibility is settled here, where the
        // number of refused lines is known.
        lbRappel->setVisible(refusees > 0);
        // The second question is asked if the first was answered yes; a no to either leaves the
        // user on the page with nothing recorded.
        if (refusees > 0 &&
            (MessageDlgQOR(QStringLiteral(" Vous avez demandé la réception d'écritures d'extourne dans un autre budget;  "
                                          "ceci ne doit être effectué qu'en cas de changement de structure budgétaire entre "
                                          "deux exercices (SS -> BA et BA -> SS). Confirmez-vous ? "),
                           mtConfirmation, mbYesNo, 0) != mrYes ||
             MessageDlgQOR(QStringLiteral("Après la réception, pas de retour possible : les opérations non admises ne "
                                          "pourront plus être réceptionnées dans cet établissement, les opérations admises "
                                          "ne pourront plus être supprimées. Voulez-vous continuer ?  "),
                           mtConfirmation, mbYesNo, 0) != mrYes))
            return false;
        try {
            dm_->Enregistrer();
            enregistre_ = true;
            // A new recording invalidates documents printed for an earlier one, so printing is
            // required again.
            imprime_ = false;
            return true;
        } catch (const EConcurrence& e) {
            // Another workstation was recording: nothing is lost, the list comes back with the
            // user's choices and can be recorded again.
            MessageDlgQOR(e.Message(), mtWarning, mbOKOnly, 0);
            // Next follows the result of the reload: if the lines cannot be read back, there is
            // nothing to record again.
            charge_ = dm_->Recharger();
            btNext->setEnabled(charge_);
            return false;
        } catch (const std::exception&) {
            MessageDlgQOR(QStringLiteral("Le transfert a déjà été réceptionné ou il y a une erreur dans le fichier "
                                         "d'extourne."),
                          mtWarning, mbOKOnly, 0);
            // Clearing charge_ keeps Next locked even if a line is toggled afterwards. The user
            // gets out by returning to the first page, where the state starts afresh.
            charge_ = false;
            btNext->setEnabled(false);
            return false;
        }
    }
    return true;
}

// Printing counts as done when each preview reports success. With no document to print, the method
// returns early and leaves imprime_ as it was.
void TfrmAssistRecepExtourne::btEditerClick() {
    try {
        auto etats = dm_->EditerListe();
        if (etats.empty()) {
            MessageDlgQOR(QStringLiteral("Il n'y a pas de mandats ou d'ordres de recettes à éditer."), mtWarning, mbOKOnly, 0);
            return;
        }
        bool complet = true;
        // The preview is called before complet is tested, so a document that fails does not keep
        // the next ones from being shown. Results true, false, true show three documents and give
        // false.
        for (auto& e : etats) complet = report::ui::preview(*e, this) && complet;
        imprime_ = complet;
    } catch (const std::exception&) {
        imprime_ = false;
        MessageDlgQOR(QStringLiteral("L'édition de la réception des extournes ne s'est pas déroulée correctement, vérifiez "
                                     "l'imprimante et réessayez ultérieurement !"),
                      mtWarning, mbOKOnly, 0);
    }
    // A cancelled or failed print locks Next again, even if an earlier one had succeeded.
    btNext->setEnabled(imprime_);
}

// Completes the reception and writes the outcome on the last page. Terminer may succeed and still
// return a warning, which is shown after the success text is set and the refresh of the open
// windows is requested.
void TfrmAssistRecepExtourne::Executer() {
    if (!imprime_) return;
    try {
        const QString avertissement = dm_->Terminer();
        lbFin->setText(QStringLiteral("La prise en charge des mandats et ordres de recettes d'extourne a été correctement "
                                      "effectuée."));
        PostRefreshAll();
        if (!avertissement.isEmpty()) MessageDlgQOR(avertissement, mtWarning, mbOKOnly, 0);
    } catch (const std::exception& e) {
        // A supplier that could not be created says why before the reception's own failure.
        if (const auto* f = dynamic_cast<const EFournisseurExtourne*>(&e)) MessageDlgQOR(f->Message(), mtWarning, mbOKOnly, 0);
        MessageDlgQOR(QStringLiteral("Erreur lors de la mise à jours des fichiers de réception, celle-ci ne peut donc pas "
                                     "être prise en compte !"),
                      mtWarning, mbOKOnly, 0);
        lbFin->setText(QStringLiteral("La prise en charge des mandats et ordres de recettes d'extourne n'a pas été "
                                      "effectuée."));
        // The reminder about lines for another budget makes no sense when the reception did not
        // take place.
        lbRappel->setVisible(false);
    }
}

// The base class handles the closing first; the loading is given up if the result is mrCancel, so
// a wizard that stays open keeps its lines.
void TfrmAssistRecepExtourne::reject() {
    TfrmModeleAssistant::reject();
    if (result() == mrCancel) dm_->Abandonner();
}

void RegisterReversalReceptionWizard() {
    TMainForm::RegisterOpener(QStringLiteral("ActionExtourneReception"), [](const ActionDef& action, TFormMode mode) {
        // Receiving writes data, so the action does nothing in a read-only session.
        if (mode != fmReadWrite) return;
        TfrmModeleAssistant::ShowCreateModal<TfrmAssistRecepExtourne>(
            action.windowCaption.isEmpty() ? QStringLiteral("Réception des mandats et ordres de recettes prévisionnels")
                                           : action.windowCaption);
        // The wizard is modal, so the menus are refreshed once it has closed, whatever its
        // outcome.
        RafraichirMenusPrincipaux();
    });
    TMainForm::RegisterOpener(QStringLiteral("ActionExtourneHistorique"), [](const ActionDef& action, TFormMode mode) {
        TfrmVisuHistoExtourne::Ouvrir(action.windowCaption, mode);
    });
    // The two list windows get fixed titles, whereas the history above takes the caption of the
    // action. The mode is passed on, and the lists use it to show or hide their editing actions.
    TMainForm::RegisterOpener(QStringLiteral("ActionLiqExtourne"), [](const ActionDef&, TFormMode mode) {
        TfrmVisuLiqExtourne::Ouvrir(QStringLiteral("Liquidations sur mandat d'extourne"), mode);
    });
    TMainForm::RegisterOpener(QStringLiteral("ActionRecettesExtourne"), [](const ActionDef&, TFormMode mode) {
        TfrmVisuRecettesExtourne::Ouvrir(QStringLiteral("Recettes sur Ordres de recettes d'extourne"), mode);
    });
}

}  // namespace qor::pilvo::reversals
