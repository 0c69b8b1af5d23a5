/*
 * Shows the accounting entries on two tabs that share one selection panel and one grid, and runs
 * their creation, modification, viewing, deletion and printing. The tab and the selection box give
 * the values and origin that the data module filters on. Reloads go through ActualiserEcritures,
 * which returns to the entry memorised for the tab. Creating or modifying begins a session on the
 * data module, runs the entry dialog modally, then ends the session with TerminerSaisie if the
 * result is kept or AbandonnerSaisie if not.
 */
#include "ledrin/ledger/ui/entry_list_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <QMenu>
#include <QVBoxLayout>

#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "ledrin/ledger/accounting_entries.h"
#include "ledrin/ledger/draft_journal_report.h"
#include "ledrin/ledger/ui/entry_window.h"
#include "framework/ui/main_form.h"
#include "framework/ui/session.h"
#include "platform/db/db_error.h"
#include "platform/report/ui/preview_dialog.h"

namespace qor::ledrin::ledger {

namespace {

void avertir(const QString& texte) {
    MessageDlgQOR(texte, mtWarning, mbOKOnly, 0);
}

// Both results mean the entry is to be kept; mrYes additionally makes the callers open the dialog
// again.
bool resultatGarde(int r) {
    return r == mrOk || r == mrYes;
}

// Ends any transaction left open so that the list reads what others committed.
void finirTransaction() {
    if (TdmMain* dm = dmMain()) dm->RafraichirInstantane();
}

}  // namespace

// dm_ refers to the object owned by module_, so module_ has to be declared before dm_ in the class
// for the reference to be bound to a live object.
TfrmVisuEcritures::TfrmVisuEcritures(QWidget* parent)
    : TfrmModeleVisuAOnglet(parent),
      module_(std::make_unique<TdmEcritures>(*dmMain(), ContexteSession())),
      dm_(*module_) {
    setObjectName(QStringLiteral("frmVisuEcritures"));
    SetHelpContext(31);
    pcVisuOnglet->setTabText(0, QStringLiteral("Valeurs &Générales"));
    tsPage2 = new QWidget(pcVisuOnglet);
    auto* layout2 = new QVBoxLayout(tsPage2);
    layout2->setContentsMargins(0, 0, 0, 0);
    {
        // Signals are blocked so that adding the page cannot start a tab change before the grid
        // has its dataset.
        const QSignalBlocker bloque(pcVisuOnglet);
        pcVisuOnglet->addTab(tsPage2, QStringLiteral("Valeurs &Inactives"));
    }
    // The reference (the fifth column shown) absorbs the free width.
    const auto colonnesListe = TdmEcritures::ColonnesEcritures();
    for (int i = 0; i < static_cast<int>(colonnesListe.size()); ++i)
        if (colonnesListe[i].champ == QLatin1String("REFERENCE")) SetColumnToResize(i);
    // The template's menu is this window's own, with the template's actions: it stands in the main
    // window's menu bar while the list is the active child.
    if (QMenu* menu = OwnMenus().value(0)) {
        menu->setTitle(QStringLiteral("Saisie des écritures"));
        menu->setEnabled(true);
    }
    dsGrilleVisu->SetDataset(&dm_.QueryEcritures());
    const auto colonnes = TdmEcritures::ColonnesEcritures();
    for (int i = 0; i < static_cast<int>(colonnes.size()); ++i)
        dsGrilleVisu->SetColumnTitle(i, colonnes[i].titre);
    // The flag keeps the reload from running while OngletChange refills the box, since clearing
    // and filling it also change the index.
    connect(cbSelection, &QComboBox::currentIndexChanged, this, guarded([this] {
                if (!remplissage_) RefreshData(page());
            }));
    // Performs the first load by hand: it fills the selection box and needs the dataset attached
    // above.
    OngletChange(pcVisuOnglet->currentIndex());
}

// The grid lets go of the query before the members are destroyed, because the query belongs to the
// data module that goes with them.
TfrmVisuEcritures::~TfrmVisuEcritures() {
    dsGrilleVisu->SetDataset(nullptr);
}

// Any index other than 1 counts as page 0, even -1 for no tab, so the result can index memorise_
// directly.
int TfrmVisuEcritures::page() const {
    return pcVisuOnglet->currentIndex() == 1 ? 1 : 0;
}

QChar TfrmVisuEcritures::Valeurs() const {
    return page() == 1 ? QLatin1Char('I') : QLatin1Char('G');
}

// The codes stand in the same order as the items added in OngletChange and must stay so: index 2,
// "Bilans d'entrée", gives "BE". Index 0 ("Tout") and -1 give an empty string.
QString TfrmVisuEcritures::Origine() const {
    static const QStringList origines{QString(),
                                      QStringLiteral("OC"),
                                      QStringLiteral("BE"),
                                      QStringLiteral("OR"),
                                      QStringLiteral("PT"),
                                      QStringLiteral("EN")};
    const int i = cbSelection->currentIndex();
    return i > 0 && i < origines.size() ? origines.at(i) : QString();
}

// Expects `p` to be the tab already current, because the reload takes its values from page() and
// not from the parameter. The selection goes back to "Tout" on each change.
void TfrmVisuEcritures::OngletChange(int p) {
    {
        remplissage_ = true;
        cbSelection->clear();
        cbSelection->addItems({QStringLiteral("Tout"), QStringLiteral("Opérations courantes"),
                               QStringLiteral("Bilans d'entrée")});
        // The automatic origins are offered on the first tab only. They come last, so the first
        // three indexes mean the same on both tabs.
        if (p == 0)
            cbSelection->addItems({QStringLiteral("Ecritures automatiques d'ordonnancement"),
                                   QStringLiteral("Ecritures automatiques de paiement"),
                                   QStringLiteral("Ecritures automatiques d'encaissements")});
        cbSelection->setCurrentIndex(0);
        remplissage_ = false;
    }
    // The selection panel and the grid move onto the page shown.
    QWidget* pageCourante = p == 1 ? tsPage2 : tsPage1;
    if (listArea()->parentWidget() != pageCourante) pageCourante->layout()->addWidget(listArea());
    // Done before the reload, so the query opens on fresh data.
    finirTransaction();
    ActualiserEcritures();
}

// Reopens the query for the current tab and origin, then brings the grid into line with it. It
// does not memorise the current row, so a caller can set memorise_ beforehand to choose where the
// list comes back.
void TfrmVisuEcritures::ActualiserEcritures() {
    dm_.OuvrirEcritures(Valeurs(), Origine());
    dsGrilleVisu->Reset();
    const auto colonnes = TdmEcritures::ColonnesEcritures();
    for (int i = 0; i < static_cast<int>(colonnes.size()); ++i)
        DBGrid_VisuListe->setColumnHidden(i, !colonnes[i].visible);
    Positionner(memorise_[static_cast<std::size_t>(page())]);
    // Called explicitly so that the actions also match a list that has become empty.
    dsGrilleVisuDataChange();
    RedimensionnerColonne();
}

// The parameter is ignored; the current tab is reloaded. The row is memorised first, while the
// query still stands on it.
void TfrmVisuEcritures::RefreshData(int) {
    memorise_[static_cast<std::size_t>(page())] = GetIdCourant();
    finirTransaction();
    ActualiserEcritures();
}

// Viewing needs only a row, adding needs only write mode, and modifying or deleting needs both.
void TfrmVisuEcritures::dsGrilleVisuDataChange() {
    const bool ecriture = FormMode() == fmReadWrite;
    const bool lignes = dm_.QueryEcritures().Active() && !dm_.QueryEcritures().IsEmpty();
    ActionAjouter->setEnabled(ecriture);
    ActionModifier->setEnabled(ecriture && lignes);
    ActionSupprimer->setEnabled(ecriture && lignes);
    ActionVisualiser->setEnabled(lignes);
}

// Nothing has been started when DebuterCreation refuses, so that path just warns and returns.
// After it succeeds, each way out ends the session.
void TfrmVisuEcritures::Add() {
    const std::size_t p = static_cast<std::size_t>(page());
    try {
        dm_.DebuterCreation();
    } catch (const EValidationEnCours& e) {
        avertir(e.Message());
        return;
    }
    int r = mrCancel;
    std::int64_t ecriture = -1;
    try {
        r = TfrmDetailEcriture::ShowCreateModal(dm_, QStringLiteral("Ajout d'une nouvelle écriture"),
                                                TdmEcritures::Creation, Valeurs());
        // Read before the session ends; a negative id falls back to DerniereEcritureId when the
        // row is memorised.
        ecriture = dm_.EcritureSaisie();
        if (resultatGarde(r)) {
            dm_.TerminerSaisie();
        } else {
            dm_.AbandonnerSaisie();
        }
    } catch (const EConcurrence& e) {
        // The session is given up before the message appears, so it does not stay open while the
        // box waits for the user.
        dm_.AbandonnerSaisie();
        avertir(e.Message());
        RefreshData(page());
        return;
    } catch (const ESaisieInterrompue& e) {
        dm_.AbandonnerSaisie();
        avertir(e.Message());
        RefreshData(page());
        return;
    } catch (...) {
        dm_.AbandonnerSaisie();
        throw;
    }
    if (resultatGarde(r)) {
        memorise_[p] = ecriture >= 0 ? ecriture : dm_.DerniereEcritureId;
        // RefreshData would replace the id just memorised with the grid's old row, so the list is
        // reloaded directly.
        ActualiserEcritures();
    } else {
        RefreshData(page());
    }
    if (r == mrYes) Add();
}

// Shared by Modify and View. The entry is memorised before anything else, so the reload at the end
// returns to it.
void TfrmVisuEcritures::ouvrirDetail(int mode) {
    const std::size_t p = static_cast<std::size_t>(page());
    const std::int64_t ecriture = dm_.GetEcritureCourante();
    if (ecriture < 0) return;
    memorise_[p] = ecriture;
    const bool modification = mode == TdmEcritures::Modification;
    int r = mrCancel;
    try {
        if (modification) {
            try {
                // Refusals to begin are caught here, apart from the outer handlers, because there
                // is no session to give up yet. A deleted entry also reloads the list, since the
                // grid still shows it.
                dm_.DebuterModification(ecriture);
            } catch (const EEcritureValidee& e) {
                avertir(e.Message());
                return;
            } catch (const EEcritureSupprimee& e) {
                avertir(e.Message());
                RefreshData(page());
                return;
            } catch (const EConcurrence& e) {
                avertir(e.Message());
                return;
            }
            r = TfrmDetailEcriture::ShowCreateModal(dm_, QStringLiteral("Modification d'une écriture"), mode,
                                                    Valeurs());
            if (resultatGarde(r))
                dm_.TerminerSaisie();
            else
                dm_.AbandonnerSaisie();
        } else {
            // Viewing begins no session. The dialog runs inside the callback and its result comes
            // out through `r`, captured by reference.
            dmMain()->LectureCoherente([&] {
                r = TfrmDetailEcriture::ShowCreateModal(dm_, QStringLiteral("Visualisation d'une écriture"), mode,
                                                        Valeurs());
            });
        }
    } catch (const EConcurrence& e) {
        dm_.AbandonnerSaisie();
        avertir(e.Message());
    } catch (const ESaisieInterrompue& e) {
        dm_.AbandonnerSaisie();
        avertir(e.Message());
    } catch (const std::exception&) {
        // Rolled back; what failed was already told where it happened.
        dm_.AbandonnerSaisie();
    }
    ActualiserEcritures();
    // The list has just been repositioned, so the dialog opens again on the memorised entry if it
    // is still listed.
    if (r == mrYes) ouvrirDetail(mode);
}

void TfrmVisuEcritures::Modify() {
    ouvrirDetail(TdmEcritures::Modification);
}

void TfrmVisuEcritures::View() {
    ouvrirDetail(TdmEcritures::Visualisation);
}

void TfrmVisuEcritures::Delete() {
    const std::int64_t ecriture = dm_.GetEcritureCourante();
    if (ecriture < 0) return;
    // Checked first to spare the user a pointless question. The entry can still be validated or
    // deleted elsewhere while the question is open, which is why the deletion below handles both
    // cases again.
    if (dm_.EstValidee(ecriture)) {
        avertir(msg::SuppressionValidee);
        return;
    }
    const QString numero = dm_.QueryEcritures().FieldByName(QStringLiteral("NUMERO_BROUILLARD")).AsString();
    if (MessageDlgQOR(QStringLiteral("Etes-vous sûr de vouloir supprimer l'écriture n°") + numero +
                          QStringLiteral(" ?"),
                      mtWarning, mbYesNo, 0) != mrYes)
        return;
    try {
        dm_.SupprimerEcritureBrouillard(ecriture);
    } catch (const EEcritureValidee& e) {
        avertir(e.Message());
    } catch (const EEcritureSupprimee& e) {
        avertir(e.Message());
    } catch (const db::DbError& e) {
        avertir(msg::SuppressionImpossible + e.text());
    } catch (const std::exception&) {
        // Rolled back by the data module; nothing to tell.
    }
    // Reloads after a refusal too, since the refusal may mean that the list is out of date.
    ActualiserEcritures();
}

void TfrmVisuEcritures::Print() {
    const QChar valeurs = Valeurs();
    // Printing opens its own query with the tab's values and the selected origin, so it follows
    // the filter and leaves the grid's query alone. The second tab with "Opérations courantes"
    // asks for 'I' and "OC".
    dm_.OuvrirListeEcritures(valeurs, Origine());
    if (dm_.QueryListeEcritures().IsEmpty()) {
        avertir(msg::AucuneEcriture);
        return;
    }
    auto etat = CreerBrouillardEcritures(dm_, valeurs);
    report::ui::preview(*etat, this);
}

void TfrmVisuEcritures::closeEvent(QCloseEvent* event) {
    // The base class decides first, as it may refuse to close; the main menus are refreshed only
    // once the close is accepted.
    TfrmModeleVisuAOnglet::closeEvent(event);
    if (event->isAccepted()) RafraichirMenusPrincipaux();
}

}  // namespace qor::ledrin::ledger
