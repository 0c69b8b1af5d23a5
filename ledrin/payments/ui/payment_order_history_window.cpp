/*
 * Lists past payment orders for everyone, for one establishment or for one link account, and opens
 * or prints them. The combos depend on each other from left to right: the selection fills the
 * establishments, the establishment fills the accounts, and RafraichirListe then reads all of
 * them. ShowCreate opens the window and hands over to Preparer, which can preselect an account and
 * lock the first two combos. The free functions at the end serve callers that offer a way into
 * this window from an account: whether to offer it, whether orders exist, and the opening itself.
 */
#include "ledrin/payments/ui/payment_order_history_window.h"

#include <QComboBox>
#include <QHeaderView>
#include <QTableView>

#include "framework/establishments.h"
#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/ui/dataset_model.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/main_form.h"
#include "framework/ui/numeric_edit.h"
#include "framework/ui/session.h"
#include "framework/user.h"
#include "framework/report_heading.h"
#include "ledrin/payments/payment_order_history_report.h"
#include "ledrin/payments/ui/payment_order_windows.h"
#include "platform/report/ui/preview_dialog.h"

namespace qor::ledrin::payments {

namespace {

QString L(const char* s) { return QString::fromUtf8(s); }

}  // namespace

TfrmVisuHistoOrdresPaiement::TfrmVisuHistoOrdresPaiement(QWidget* parent, QStringList etablissements)
    : TfrmModeleVisu(parent) {
    setObjectName(QStringLiteral("frmVisuHistoOrdresPaiement"));
    chargement_ = true;
    if (etablissements.isEmpty() && EtablissementsAccessibles)
        for (int i = 0; i < EtablissementsAccessibles->Count(); ++i)
            etablissements << EtablissementsAccessibles->Items(i).ETABLISSEMENT_ID;
    // Kept because the detail dialog may need a data module of its own, built later on the same
    // establishments.
    etablissements_ = etablissements;
    dm_ = std::make_unique<TdmHistoOrdresPaiement>(*dmMain(), etablissements_);
    // "Référence" takes the grid's spare width.
    SetColumnToResize(7);
    ouvrirDetail = [this](int mode, std::int64_t paiement) {
        // The payment-order window's data module when it is open, else one for the dialog alone.
        if (TfrmVisuOrdresDePaiement* w = TfrmVisuOrdresDePaiement::Instance()) {
            TfrmDetailOrdreDePaiement::ShowCreateModal(w->Module(), 1, mode, paiement, this);
            return;
        }
        // This module is local and is destroyed when the call below returns, so the dialog must
        // not outlive that call.
        TdmOrdresDePaiement dm(*dmMain(), ContexteSession(), etablissements_);
        TfrmDetailOrdreDePaiement::ShowCreateModal(dm, 1, mode, paiement, this);
    };
    apercu = [this](report::Report& r) { report::ui::preview(r, this); };
    RetirerActions({ActionAjouter, ActionSupprimer});
    cbSelection->clear();
    // The positions matter: 0, 1 and 2 are tested as numbers in the handlers, in RafraichirListe,
    // in Print and in PreSelectionner.
    cbSelection->addItems({QStringLiteral("Tous"), L("Un établissement"), QStringLiteral("Un compte de liaison")});
    cbSearch->clear();
    cbSearch->setEditable(false);
    cbSearch->setVisible(false);
    cbSearch->setMinimumWidth(286);
    cbCompte = new QComboBox(pnSelection);
    cbCompte->setMinimumWidth(145);
    cbCompte->setVisible(false);
    // The link account after the establishment.
    AjouterValeurSelection(cbCompte, TPlaceValeur::ApresLaRecherche);
    cbTri->clear();
    cbTri->addItems({QStringLiteral("Etablissement"), QStringLiteral("Date")});
    lbAtteindre->hide();
    edAtteindre->hide();
    lbTotal->setText(QStringLiteral("Total "));
    AfficherTotal(true);
    connect(cbSelection, &QComboBox::currentIndexChanged, this, guarded([this](int i) {
                if (chargement_) return;
                // Without the blocker, clearing and refilling the establishments would run their
                // own handler and reload the list on the way. This leaves the one reload at the
                // end.
                const QSignalBlocker b(cbSearch);
                cbCompte->setVisible(false);
                cbSearch->clear();
                cbSearch->setVisible(i != 0);
                if (i != 0) {
                    for (const auto& l : dm_->RemplirComboEtabs()) cbSearch->addItem(l.texte, l.cle);
                    if (cbSearch->count() > 0) cbSearch->setCurrentIndex(0);
                }
                // Comes after the establishments are filled, since the accounts are those of the
                // current one.
                if (i == 2) remplirComptes();
                RafraichirListe();
            }));
    connect(cbSearch, &QComboBox::currentIndexChanged, this, guarded([this](int) {
                if (chargement_) return;
                if (cbSelection->currentIndex() == 2) remplirComptes();
                RafraichirListe();
            }));
    for (QComboBox* c : {cbCompte, cbTri})
        connect(c, &QComboBox::currentIndexChanged, this, guarded([this](int) {
                    if (!chargement_) RafraichirListe();
                }));
    chargement_ = false;
}

TfrmVisuHistoOrdresPaiement::~TfrmVisuHistoOrdresPaiement() = default;

// Empty when no establishment is current, which RafraichirListe takes as nothing to search unless
// everyone is selected.
QString TfrmVisuHistoOrdresPaiement::etablissementChoisi() const {
    return cbSearch->currentIndex() < 0 ? QString() : cbSearch->currentData().toString();
}

// Refills the accounts for the current establishment and chooses the first. Signals are blocked
// meanwhile, so the list does not follow by itself: the caller has to reload it.
void TfrmVisuHistoOrdresPaiement::remplirComptes() {
    const QSignalBlocker b(cbCompte);
    cbCompte->clear();
    QString etab = etablissementChoisi();
    // Without a key, the identifier is cut from the entry's text: "E1 - Centre" gives "E1".
    if (etab.isEmpty()) etab = cbSearch->currentText().section(QStringLiteral(" - "), 0, 0).trimmed();
    for (const auto& l : dm_->ListeComptesVisu(etab)) cbCompte->addItem(l.texte, l.cle);
    cbCompte->setVisible(true);
    if (cbCompte->count() > 0) cbCompte->setCurrentIndex(0);
}

void TfrmVisuHistoOrdresPaiement::RafraichirListe() {
    const int selection = std::max(0, cbSelection->currentIndex());
    const int tri = std::max(0, cbTri->currentIndex());
    // The list is emptied rather than left on the previous rows. The model lets go of the query
    // first, as it holds a plain pointer to it.
    if (selection != 0 && etablissementChoisi().isEmpty()) {
        dsGrilleVisu->SetDataset(nullptr);
        liste_.reset();
    } else {
        // -1 stands for no account, here and in Print.
        const std::int64_t compte = cbCompte->currentIndex() < 0 ? -1 : cbCompte->currentData().toLongLong();
        RelireListe([&] {
            auto q = dm_->DefinirRequeteGrilleVisuOrdres(selection, etablissementChoisi(), tri, compte);
            // Given to the model before the next line destroys the previous query, so the model
            // never points at a freed one.
            dsGrilleVisu->SetDataset(q.get());
            liste_ = std::move(q);
        });
    }
    dsGrilleVisu->Reset();
    static const char* const titres[] = {"PAIEMENT_ID", "Etablissement", "Compte",    "Bord.",     "Ordre",
                                         "Montant",     "Destinataire",  "Référence", "Nb Pièces", "Date"};
    for (int c = 0; c < 10 && c < dsGrilleVisu->columnCount(); ++c) dsGrilleVisu->SetColumnTitle(c, L(titres[c]));
    QHeaderView* h = DBGrid_VisuListe->horizontalHeader();
    // Hides the identifier and the date. The numbers here and below index the titles above: 3 is
    // the slip, 4 the order, 5 the amount and 8 the number of documents.
    for (int c = 0; c < dsGrilleVisu->columnCount(); ++c) h->setSectionHidden(c, c == 0 || c == 9);
    h->resizeSection(3, 40);
    h->resizeSection(4, 35);
    h->resizeSection(5, 127);
    h->resizeSection(8, 55);
    nbcTotal->SetValue(liste_ && liste_->Active() ? TotalColonne(5) : Currency());
    syncGridToDataset();
    RedimensionnerColonne();
    dsGrilleVisuDataChange();
}

// Viewing and printing need a row. Modifying needs a window opened for writing as well, and is not
// even shown otherwise.
void TfrmVisuHistoOrdresPaiement::dsGrilleVisuDataChange() {
    const bool lignes = liste_ && liste_->Active() && !liste_->IsEmpty();
    ActionVisualiser->setEnabled(lignes);
    ActionImprimer->setEnabled(lignes);
    ActionModifier->setVisible(FormMode() == fmReadWrite);
    ActionModifier->setEnabled(FormMode() == fmReadWrite && lignes);
}

void TfrmVisuHistoOrdresPaiement::Print() {
    const int selection = std::max(0, cbSelection->currentIndex());
    const QString etab = selection == 1 ? etablissementChoisi() : QString();
    const std::int64_t compte =
        selection == 2 ? (cbCompte->currentIndex() < 0 ? -1 : cbCompte->currentData().toLongLong()) : -1;
    // With no establishment and no account, the report would get the same arguments as for
    // everyone, so an account selection without an account prints nothing.
    if (selection == 2 && compte == -1) return;
    auto r = CreerHistoriqueOrdres(*dm_, TEntetePage::Courant(), etab, compte);
    if (r) apercu(*r);
}

// Mode 1 is the modification and is refused while its action is disabled. The dialog may have
// changed the order, so the list is read again and the cursor put back on the same one.
void TfrmVisuHistoOrdresPaiement::ouvrir(int mode) {
    if (mode == 1 && !ActionModifier->isEnabled()) return;
    const std::int64_t id = GetIdCourant();
    if (id <= 0) return;
    ouvrirDetail(mode, id);
    RafraichirListe();
    Positionner(id);
}

// Selects an account by the texts shown in the combos, and returns false after a warning if either
// text is not found.
bool TfrmVisuHistoOrdresPaiement::PreSelectionner(const QString& compte, const QString& etablissement) {
    cbSelection->setCurrentIndex(2);
    // findText compares whole texts by default, so the caller must build the establishment exactly
    // as its entry reads.
    const int e = cbSearch->findText(etablissement);
    if (e >= 0) cbSearch->setCurrentIndex(e);
    // Called directly because choosing an establishment that is already current emits no signal.
    remplirComptes();
    const int c = cbCompte->findText(compte);
    if (e < 0 || c < 0) {
        MessageDlgQOR(L("Pas d'ordre de paiement à afficher pour ") + compte, mtWarning, {mbOK}, 0);
        return false;
    }
    cbCompte->setCurrentIndex(c);
    // Needed for the same reason: if the account wanted is the first, it is already current and
    // its handler does not run.
    RafraichirListe();
    return true;
}

// Returns null when no window could be had or when the preselection fails; in the latter case the
// window is closed again, so callers must expect null.
TfrmVisuHistoOrdresPaiement* TfrmVisuHistoOrdresPaiement::ShowCreate(const QString& caption, TFormMode mode, bool verrou,
                                                                     const QString& compte, const QString& etablissement,
                                                                     int modeAppel) {
    auto* w = TfrmModeleVisu::ShowCreate<TfrmVisuHistoOrdresPaiement>(caption, mode, voSelectionner | voTrier);
    if (!w) return nullptr;
    if (!w->Preparer(verrou, compte, etablissement, modeAppel)) {
        w->CloseWindow();
        return nullptr;
    }
    return w;
}

// With modeAppel 1 the preselection has already loaded the list, so the plain reload is for the
// other modes. The lock fixes the selection and the establishment but leaves the account and the
// sort free.
bool TfrmVisuHistoOrdresPaiement::Preparer(bool verrou, const QString& compte, const QString& etablissement,
                                           int modeAppel) {
    if (modeAppel == 1 && !PreSelectionner(compte, etablissement)) return false;
    if (verrou) {
        cbSelection->setEnabled(false);
        cbSearch->setEnabled(false);
    }
    if (modeAppel != 1) RafraichirListe();
    return true;
}

void RegisterPaymentOrderHistoryWindow() {
    TMainForm::RegisterOpener(QStringLiteral("ActionHistoriqueOrdresPaiement"), [](const ActionDef& action, TFormMode mode) {
        TfrmVisuHistoOrdresPaiement::ShowCreate(action.windowCaption, mode, false, {}, {}, 0);
    });
}

// For an agency the menu action decides, elsewhere the access level. A visible but disabled action
// gives false in an agency whatever the level; outside one, read-only access is enough for true.
bool OrdresPaiementVisibles(bool agence, bool actionVisible, bool actionActive, TFormMode niveau) {
    return agence ? actionVisible && actionActive : niveau != fmNone;
}

// Whatever is absent counts as a refusal: no main form or action leaves both flags false, and no
// current user gives fmNone.
bool OrdresPaiementVisiblesSession() {
    const QString action = QStringLiteral("ActionHistoriqueOrdresPaiement");
    bool visible = false, active = false;
    if (TMainForm* m = TMainForm::Instance())
        if (QAction* a = m->Action(action)) {
            visible = a->isVisible();
            active = a->isEnabled();
        }
    const TFormMode niveau = UtilisateurCourant ? UtilisateurCourant->GetNiveauAcces(action) : fmNone;
    return OrdresPaiementVisibles(ContexteSession().EstAgence(), visible, active, niveau);
}

// Answers false without a query when there is no main data module.
bool ExisteOrdresPaiementSession(const QString& compteCgId) {
    return dmMain() && ExisteOrdresPaiement(dmMain()->MyConnection(), compteCgId);
}

// Opens the window on one account of the current establishment. The line built here, identifier,
// dash and name, is what PreSelectionner looks for among the establishments. Outside an agency the
// window is read-only and locked on that establishment.
void OuvrirOrdresPaiementDuCompte(const QString& ligneCompte) {
    const SessionContext ctx = ContexteSession();
    QString ligneEtab = ctx.etablissementId;
    if (EtablissementCourant) ligneEtab += QStringLiteral(" - ") + EtablissementCourant->PATRONYME;
    if (ctx.EstAgence()) {
        const TFormMode mode = UtilisateurCourant
                                   ? UtilisateurCourant->GetNiveauAcces(QStringLiteral("ActionHistoriqueOrdresPaiement"))
                                   : fmReadWrite;
        TfrmVisuHistoOrdresPaiement::ShowCreate(QStringLiteral("Historique des ordres de paiement"), mode, false,
                                                ligneCompte, ligneEtab, 1);
    } else {
        TfrmVisuHistoOrdresPaiement::ShowCreate(L("Consultation de l'historique des ordres de paiement"), fmReadOnly, true,
                                                ligneCompte, ligneEtab, 1);
    }
}

}  // namespace qor::ledrin::payments
