/*
 * Lists the waiting entries on seven tabs that share one grid and one query, and opens the detail
 * window fitting the current row. RefreshData is the common path: it has the data module load a
 * page for the chosen selection and sort, then resets the grid, its columns and the actions.
 * ouvrir reads the row's code, picks a window through FamilleDe and, after an edit, starts again
 * as long as that window answers mrRetry. The detail windows move this list themselves through
 * PasserASuivante, so the current row is state shared by both sides. The main menus are refreshed
 * after edits and on closing.
 */
#include "ledrin/budget_exchange/ui/waiting_entries_window.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QMenu>
#include <QVBoxLayout>

#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/ui/main_form.h"
#include "framework/ui/session.h"
#include "ledrin/budget_exchange/ui/waiting_entry_details.h"
#include "ledrin/budget_exchange/ui/waiting_entries_print.h"
#include "ledrin/budget_exchange/ui/validation_wizard.h"

namespace qor::ledrin::budget_exchange {

namespace {

QString L(const char* s) { return QString::fromUtf8(s); }

// Exact, case-sensitive comparison: "md" or an empty code matches none of the lists used below.
bool parmi(const QString& code, std::initializer_list<const char*> liste) {
    for (const char* c : liste)
        if (code == QLatin1String(c)) return true;
    return false;
}

}  // namespace

TfrmVisuEcritureAttente::TfrmVisuEcritureAttente(QWidget* parent)
    : TfrmModeleVisuAOnglet(parent), dm_(std::make_unique<TdmVisuEcritureAttente>(*dmMain(), ContexteSession())) {
    setObjectName(QStringLiteral("frmVisuEcritureAttente"));
    dm_->SetAvertissement([](const QString& t) { MessageDlgQOR(t, mtWarning, mbOKOnly, 0); });
    static const char* const kPages[] = {"Mandats", "Reversements", "Recettes", "Réductions de recette",
                                         "Réimputations", "Mandats d'extourne", "Recettes d'extourne"};
    {
        // Adding tabs and setting the current one would emit the tab widget's signals while pages
        // is still being filled, hence the blocker.
        const QSignalBlocker bloque(pcVisuOnglet);
        pcVisuOnglet->setTabText(0, L(kPages[0]));
        pages[0] = tsPage1;
        for (int i = 1; i < 7; ++i) {
            auto* p = new QWidget(pcVisuOnglet);
            auto* l = new QVBoxLayout(p);
            l->setContentsMargins(0, 0, 0, 0);
            pcVisuOnglet->addTab(p, L(kPages[i]));
            pages[static_cast<std::size_t>(i)] = p;
        }
        pcVisuOnglet->setCurrentIndex(0);
    }
    ActionAjouter->setEnabled(false);
    RetirerActions({ActionSupprimer});
    MenuPropre(L("Ecritures en attente"), {ActionModifier, ActionSeparateur1, ActionVisualiser, ActionSeparateur2,
                                           ActionImprimer, ActionSeparateur3, ActionActualiser});
    {
        remplissage_ = true;
        cbSelection->clear();
        cbTri->clear();
        // The index of an item, not its text, goes to ChargerGrille and to the print, so the order
        // of both lists is part of the contract with the data module.
        cbSelection->addItems({L("Tous"), L("Rejeté"), L("Confirmé"), L("En attente")});
        cbTri->addItems({L("N° d'ordre"), L("Compte par nature - service"), L("Compte de liaison")});
        cbSelection->setCurrentIndex(0);
        cbTri->setCurrentIndex(0);
        remplissage_ = false;
    }
    cbSearch->setVisible(false);
    dsGrilleVisu->SetDataset(&dm_->QueryGrille());
    connect(cbSelection, &QComboBox::currentIndexChanged, this, guarded([this] {
                if (remplissage_) return;
                cbSearch->setVisible(false);
                RefreshData(page());
            }));
    connect(cbTri, &QComboBox::currentIndexChanged, this, guarded([this] {
                if (!remplissage_) RefreshData(page());
            }));
    SetHelpContext(331);
    SetColumnToResize(ColonneAjustee(0));
    // Comes last: it needs the dataset attached and both combos filled, since it reads their
    // indexes.
    RefreshData(0);
}

TfrmVisuEcritureAttente::~TfrmVisuEcritureAttente() {
    // The grid's source belongs to the base class and outlives dm_, which is destroyed right after
    // this body; detaching it here keeps it from pointing at a destroyed query.
    dsGrilleVisu->SetDataset(nullptr);
}

// Chooses the detail window for a code. A code outside these lists gives Aucune, for which ouvrir
// opens nothing and behaves as if the user had cancelled.
TfrmVisuEcritureAttente::Famille TfrmVisuEcritureAttente::FamilleDe(const QString& c) {
    if (c == QLatin1String("MD")) return Famille::Mandat;
    if (parmi(c, {"AO", "RG", "MX"})) return Famille::DepenseAvantOrdonnancement;
    if (parmi(c, {"RV", "RC", "RM", "RE", "AR", "AM", "AE", "RX"})) return Famille::Automatique;
    if (parmi(c, {"MR", "RR"})) return Famille::Reimputation;
    return Famille::Aucune;
}

// Builds the caption from three parts. "MD" opened for viewing gives "Visualisation d'une écriture
// de mandat", or "mandat définitif" when part of the amount is on reversal credits. An unknown
// code gives an empty caption. The test on 'a' is enough for the elision, as the objects above
// that begin with a vowel are the "annulation" ones.
QString TfrmVisuEcritureAttente::Titre(const QString& c, bool surExtourne, bool modification) {
    QString objet;
    if (c == QLatin1String("MD")) objet = surExtourne ? L("mandat définitif") : L("mandat");
    else if (c == QLatin1String("AO")) objet = L("dépense avant ordonnancement");
    else if (c == QLatin1String("MX")) objet = L("mandat d'extourne");
    else if (c == QLatin1String("RG")) objet = L("dépense regisseur");
    else if (c == QLatin1String("RV")) objet = L("reversement");
    else if (c == QLatin1String("RC")) objet = surExtourne ? L("recette définitive") : L("recette saisie");
    else if (c == QLatin1String("RX")) objet = L("recette d'extourne");
    else if (c == QLatin1String("RM")) objet = L("recette mémoire");
    else if (c == QLatin1String("RE")) objet = L("recette externe");
    else if (c == QLatin1String("AR")) objet = L("annulation de recette saisie");
    else if (c == QLatin1String("AM")) objet = L("annulation de recette mémoire");
    else if (c == QLatin1String("AE")) objet = L("annulation de recette externe");
    else if (c == QLatin1String("MR")) objet = L("réimputation de mandat");
    else if (c == QLatin1String("RR")) objet = L("réimputation de recette");
    else return {};
    const bool voyelle = objet.startsWith(QLatin1Char('a'));
    // The cancellation of an entered revenue has always been captioned with two blanks.
    const QString ecriture = modification && c == QLatin1String("AR") ? L(" écriture") : L("écriture");
    return (modification ? L("Modification d'une ") : L("Visualisation d'une ")) + ecriture +
           (voyelle ? L(" d'") : L(" de ")) + objet;
}

// Help contexts for the window of the Automatique family, the one ouvrir passes them to; 0 for
// other codes.
int TfrmVisuEcritureAttente::AideDe(const QString& c) {
    if (c == QLatin1String("RV")) return 3321;
    if (parmi(c, {"RC", "RM", "RE"})) return 3331;
    if (parmi(c, {"AR", "AM", "AE"})) return 3341;
    if (c == QLatin1String("RX")) return 3381;
    return 0;
}

int TfrmVisuEcritureAttente::ColonneAjustee(int p) {
    // The last shown column (the rejection's reason) takes what the others leave, so that a
    // supplier's name and the narrow codes keep their own widths.
    const auto colonnes = TdmVisuEcritureAttente::Colonnes(p);
    for (int i = static_cast<int>(colonnes.size()) - 1; i >= 0; --i)
        if (colonnes[static_cast<std::size_t>(i)].visible) return i;
    return -1;
}

// A page outside 0 to 6, such as -1 when no tab is current, falls back to the first page's help.
int TfrmVisuEcritureAttente::AidePage(int p) {
    static const int kAides[] = {331, 332, 333, 334, 335, 337, 338};
    return kAides[p < 0 || p > 6 ? 0 : p];
}

QString TfrmVisuEcritureAttente::ChampCourant(const QString& champ) const {
    const db::PagedQuery& q = dm_->QueryGrille();
    if (!q.Active() || q.IsEmpty()) return {};
    const db::Field* f = const_cast<db::PagedQuery&>(q).FindField(champ);
    return f ? f->AsString() : QString();
}

QString TfrmVisuEcritureAttente::EcrcodCourant() const { return ChampCourant(L("ECRCOD")); }

bool TfrmVisuEcritureAttente::AllerSuivante() {
    db::PagedQuery& q = dm_->QueryGrille();
    if (!q.Active() || q.IsEmpty()) return false;
    // On the last loaded row there may still be rows not fetched yet. The move fails only when
    // none can be fetched or the fetch brings none; the cursor then stays where it was.
    if (q.RecNo() >= q.RecordCount()) {
        if (!q.CanFetchMore() || q.FetchMore() == 0) return false;
    }
    q.Next();
    syncGridToDataset();
    return true;
}

// The move must come before the re-read, because RafraichirPosition looks for the row that is
// current when it starts. With rows A, B, C under "En attente" and A just confirmed, the cursor
// goes to B and the re-read list B, C opens on B. Re-reading first would look for A, miss it and
// fall back to the first row.
bool TfrmVisuEcritureAttente::PasserASuivante() {
    const bool suivante = AllerSuivante();
    RafraichirPosition(page());
    return suivante;
}

void TfrmVisuEcritureAttente::appliquerColonnes() {
    const auto colonnes = TdmVisuEcritureAttente::Colonnes(page());
    const QFontMetrics fm(DBGrid_VisuListe->font());
    for (int i = 0; i < static_cast<int>(colonnes.size()); ++i) {
        const auto& c = colonnes[static_cast<std::size_t>(i)];
        dsGrilleVisu->SetColumnTitle(i, c.titre);
        DBGrid_VisuListe->setColumnHidden(i, !c.visible);
        if (c.visible && c.largeur > 0) DBGrid_VisuListe->setColumnWidth(i, LargeurColonne(fm, c.largeur, c.titre));
    }
    // Columns of the query that the page's description doesn't cover are hidden rather than shown
    // under raw names.
    for (int i = static_cast<int>(colonnes.size()); i < dsGrilleVisu->columnCount(); ++i)
        DBGrid_VisuListe->setColumnHidden(i, true);
}

// Loads the page, then brings the grid in line with it. The reset precedes the titles and widths,
// which apply to the new page's columns, and the actions are updated last from the rows actually
// read.
void TfrmVisuEcritureAttente::RefreshData(int p) {
    // The re-read sees what the others committed.
    dmMain()->RafraichirInstantane();
    dm_->ChargerGrille(cbSelection->currentIndex(), cbTri->currentIndex(), p);
    dsGrilleVisu->Reset();
    appliquerColonnes();
    SetColumnToResize(ColonneAjustee(p));
    SetHelpContext(AidePage(p));
    RedimensionnerColonne();
    dsGrilleVisuDataChange();
}

void TfrmVisuEcritureAttente::dsGrilleVisuDataChange() {
    const bool lignes = dm_->QueryGrille().Active() && !dm_->QueryGrille().IsEmpty();
    ActionVisualiser->setEnabled(lignes);
    ActionImprimer->setEnabled(lignes);
    ActionModifier->setEnabled(lignes && FormMode() == fmReadWrite);
    // Entries come from the budget program only: none is added or deleted here.
    ActionAjouter->setEnabled(false);
}

void TfrmVisuEcritureAttente::OngletChange(int p) {
    if (p < 0 || p > 6) return;
    QWidget* cible = pages[static_cast<std::size_t>(p)];
    // There is a single list area for the seven tabs; adding it to a page's layout moves it there
    // from the tab that held it.
    if (listArea()->parentWidget() != cible) cible->layout()->addWidget(listArea());
    RefreshData(p);
}

void TfrmVisuEcritureAttente::RafraichirPosition(int p) {
    const bool certificat = p == 4;
    // The key is read before RefreshData, which replaces the rows. Page 4 goes by certificate
    // number, the others by the operation's id.
    const QString cle = ChampCourant(certificat ? L("FRNCERT") : L("OPERATION_BUDGETAIRE_ID"));
    RefreshData(p);
    db::PagedQuery& q = dm_->QueryGrille();
    if (q.IsEmpty()) return;
    bool trouve = false;
    if (certificat) {
        // Case ignored, as a certificate is typed.
        for (q.First(); !q.Eof(); q.Next())
            if (q.FieldByName(L("FRNCERT")).AsString().compare(cle, Qt::CaseInsensitive) == 0) {
                trouve = true;
                break;
            }
        // The first pass saw just the rows loaded so far; the remaining ones are fetched before
        // the certificate is given up.
        if (!trouve) {
            q.FetchAll();
            for (q.First(); !q.Eof(); q.Next())
                if (q.FieldByName(L("FRNCERT")).AsString().compare(cle, Qt::CaseInsensitive) == 0) {
                    trouve = true;
                    break;
                }
        }
    } else if (!cle.isEmpty()) {
        trouve = q.LocateRow(L("OPERATION_BUDGETAIRE_ID"), db::Value(cle.toLongLong()));
    }
    // An entry that left the selection, or an empty key because the list had no row before, puts
    // the cursor on the first row. The grid is then set up again, since the search may have loaded
    // rows and has moved the cursor after RefreshData did so.
    if (!trouve) q.First();
    dsGrilleVisu->Reset();
    appliquerColonnes();
    syncGridToDataset();
    dsGrilleVisuDataChange();
}

// Opens the current row for editing (mode 1) or viewing (mode 2), and re-reads the list on the way
// out, exceptions included.
void TfrmVisuEcritureAttente::ouvrir(bool modification) {
    if (dm_->QueryGrille().IsEmpty()) return;
    const char* tag = modification ? "TfrmVisuEcritureenAttente.Modify" : "TfrmVisuEcritureenAttente.View";
    try {
        // Code, caption and window are worked out afresh on each turn. mrRetry means the detail
        // window saved, moved the list on and met a kind it doesn't show: after a mandate "MD"
        // followed by an "AO", the second turn opens the other window on the "AO" row. A view ends
        // after one turn.
        for (;;) {
            const QString c = EcrcodCourant();
            const bool surExtourne = ChampCourant(L("MONTANT_SUR_EXTOURNE")).toDouble() > 0;
            const QString titre = Titre(c, surExtourne, modification);
            const int mode = modification ? 1 : 2;
            int r = mrCancel;
            switch (FamilleDe(c)) {
            case Famille::Mandat: r = TfrmDetailEcritureMandatement::ShowCreateModal(*this, titre, mode); break;
            case Famille::DepenseAvantOrdonnancement:
                r = TfrmDetailEcritureDAO::ShowCreateModal(*this, titre, mode);
                break;
            case Famille::Automatique:
                r = TfrmDetailEcritureAutomatique::ShowCreateModal(*this, AideDe(c), mode, titre);
                break;
            case Famille::Reimputation: r = TfrmDetailEcritureReimputation::ShowCreateModal(*this, titre, mode); break;
            case Famille::Aucune: r = mrCancel; break;
            }
            if (!modification || r != mrRetry) break;
        }
    } catch (const std::exception&) {
        // The list and menus are brought up to date before the exception goes on, because an entry
        // may already have been saved earlier in the loop.
        dmMain()->Log('I', L("LEDRIN : erreur lors de l'affichage de la fiche détail d'une ecriture en attente"),
                      QString::fromLatin1(tag));
        RafraichirPosition(page());
        if (modification) RafraichirMenusPrincipaux();
        throw;
    }
    RafraichirPosition(page());
    // A decision may have been the last one awaited: "Validation..." follows at once.
    if (modification) RafraichirMenusPrincipaux();
}

void TfrmVisuEcritureAttente::Modify() { ouvrir(true); }
void TfrmVisuEcritureAttente::View() { ouvrir(false); }

void TfrmVisuEcritureAttente::Print() {
    if (dm_->QueryGrille().IsEmpty()) return;
    // Hands over the window's own data module, so the print works from the module behind the list.
    TfrmEcritureAttenteImpression::ShowCreateModal(*dm_, cbSelection->currentIndex(), cbSelection->currentText(),
                                                   cbTri->currentIndex(), cbTri->currentText(),
                                                   pcVisuOnglet->tabText(page()), page(), this);
}

void TfrmVisuEcritureAttente::closeEvent(QCloseEvent* event) {
    TfrmModeleVisuAOnglet::closeEvent(event);
    // Done only when the close was accepted, as the event may have been refused by the base class.
    if (event->isAccepted()) RafraichirMenusPrincipaux();
}

void RegisterWaitingEntriesWindows() {
    TMainForm::RegisterOpener(QStringLiteral("ActionEcrAutoEnAttente"), [](const ActionDef& action, TFormMode mode) {
        TfrmModeleVisuAOnglet::ShowCreate<TfrmVisuEcritureAttente>(action.windowCaption, mode,
                                                                   voSelectionner | voTrier);
        RafraichirMenusPrincipaux();
    });
    TMainForm::RegisterOpener(QStringLiteral("ActionEcrAutoValidation"), [](const ActionDef& action, TFormMode) {
        // The menus are refreshed before the wizard opens and again once it has returned, as its
        // run can change what is still waiting.
        RafraichirMenusPrincipaux();
        TfrmModeleAssistant::ShowCreateModal<TfrmAssistValidationEcritureAuto>(action.windowCaption);
        RafraichirMenusPrincipaux();
    });
}

}  // namespace qor::ledrin::budget_exchange
