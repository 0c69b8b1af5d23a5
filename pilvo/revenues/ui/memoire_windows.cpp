/*
 * Lets a user enter, change, view and delete mémoires, then print, validate and reprint their
 * documents. TfrmMemoires shows the entry list on one page and the tree of states on the other,
 * and lends its TdmMemoires to TfrmDetailMemoire, which edits one mémoire in memory and writes it
 * through ControlerEcran. In the dialog the budget line can be chosen whole or by its parts;
 * ligneChoisie and elementsChoisis keep the two in step and block signals so they don't call each
 * other back. Editions, re-editions and duplicates all pass through ImprimerDocumentsMemoires,
 * after which the window reads its list and tree again.
 */
#include "pilvo/revenues/ui/memoire_windows.h"

#include <QAction>
#include <QMenu>

#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <tuple>

#include "framework/column_length.h"
#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/tools.h"
#include "framework/ui/search_combo.h"
#include "framework/ui/dialog_runner.h"
#include "framework/ui/entry_limit.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/main_form.h"
#include "framework/ui/session.h"
#include "framework/user.h"
#include "pilvo/budget/imputation_lines.h"
#include "pilvo/references/references.h"
#include "pilvo/references/ui/reference_windows.h"
#include "pilvo/revenues/memoire_documents.h"
#include "pilvo/revenues/ui/catalogue_windows.h"
#include "pilvo/revenues/ui/client_windows.h"
#include "pilvo/revenues/ui/documents_pages.h"
#include "pilvo/revenues/ui/documents_window.h"
#include "pilvo/revenues/ui/date_range.h"
#include "pilvo/revenues/ui/print_options_dialogs.h"
#include "pilvo/shell/restrictions.h"
#include "platform/db/statement.h"
#include "platform/report/document.h"
#include "platform/report/ui/preview_dialog.h"

namespace qor::pilvo::revenues {

namespace {

// The id a combo's chosen line carries, -1 when the text names none.
int idChoisi(const QComboBox* c) { return c->currentIndex() >= 0 ? c->currentData().toInt() : -1; }


QString q(const char* t) { return QString::fromUtf8(t); }

}  // namespace

// Prints the documents of `ids` and answers whether the preview signalled the printing completed;
// the edition in TfrmMemoires::Editer hands that answer back to the data module.
bool ImprimerDocumentsMemoires(TdmMemoires& dm, const std::vector<std::int64_t>& ids, bool duplicata, bool papierEntete,
                               int exemplaires, QWidget* parent) {
    // The selection has to come first: both reports below are built on tqDocMemoires, the module's
    // own query.
    dm.SelectionnerDocuments(ids);
    const SessionContext s = ContexteSession();
    const TIdentiteEtablissement e = TIdentiteEtablissement::Lire(dmMain()->MyConnection(), s.etablissementId);
    TOptionsDocument o;
    // The session's year is used when it has one; a year of 0 falls back on the global
    // AnneeExercice.
    o.annee = s.anneeExercice ? s.anneeExercice : AnneeExercice;
    o.dateTravail = DateTravail;
    o.decimales = NbDecimales;
    o.zone = s.codeMetropole;
    o.duplicata = duplicata;
    o.papierEntete = papierEntete;
    o.sepa = SepaExercice(dmMain()->MyConnection());
    auto premier = CreerDocumentsMemoires(dm.tqDocMemoires, e, o);
    // The same options serve twice, with the duplicate flag forced for the second report: copy 1
    // follows the caller's choice, the copies after it are duplicates even when copy 1 is an
    // original.
    o.duplicata = true;
    auto suivant = CreerDocumentsMemoires(dm.tqDocMemoires, e, o);
    return ImprimerExemplaires(*premier, *suivant, exemplaires, parent);
}

// ---- the dialog ----

TfrmDetailMemoire::TfrmDetailMemoire(TdmMemoires& dm, int mode, std::int64_t memoireId, bool ecritureCatalogue,
                                     QWidget* owner)
    : TfrmCModeleDetailAppliquer(owner),
      dm_(dm),
      prestations_(*dmMain(), ContexteSession()),
      mode_(mode),
      id_(memoireId),
      ecriture_(ecritureCatalogue) {
    // Builds an empty dialog; the values of an existing mémoire are set afterwards by
    // ShowCreateModal. `mode_` is 0 to create, 1 to modify and 2 to view, and many handlers below
    // test it.
    setObjectName(q("frmDetailMemoire"));
    cbClient = new QComboBox(PanelDetail);
    cbClient->setObjectName(q("cbClient"));
    // Has to run before the lines that use lineEdit(), because a QComboBox has no line edit until
    // it is editable.
    BrancherRechercheCombo(cbClient, CasseRecherche::Capitales);
    cbClient->lineEdit()->setMaxLength(100);
    btDetailClient = new QPushButton(q("Détail"), PanelDetail);
    btDetailClient->setObjectName(q("btDetailClient"));
    btDetailClient->setEnabled(false);
    cbDematerialise = new QCheckBox(q("Dématérialise"), PanelDetail);
    cbDematerialise->setObjectName(q("cbDematerialise"));
    // The box only displays the chosen client's setting, filled by clientChange. Mouse and focus
    // are taken away rather than disabling it, so it doesn't look greyed.
    cbDematerialise->setAttribute(Qt::WA_TransparentForMouseEvents);
    cbDematerialise->setFocusPolicy(Qt::NoFocus);
    // Picking a line changes the index and typing changes the text, so both signals are needed to
    // keep the client's button and box in step.
    connect(cbClient, &QComboBox::currentIndexChanged, this, [this](int) { clientChange(); });
    connect(cbClient, &QComboBox::editTextChanged, this, [this](const QString&) { clientChange(); });
    // Offering to create an unknown client waits for the end of the entry; on the text's own
    // signal the question would come up at each letter typed.
    connect(cbClient->lineEdit(), &QLineEdit::editingFinished, this, guarded([this] { ClientQuitte(); }));
    connect(btDetailClient, &QPushButton::clicked, this, guarded([this] { DetailClient(); }));
    cbImputation = new QComboBox(PanelDetail);
    cbImputation->setObjectName(q("cbImputation"));
    edCommande = new QLineEdit(PanelDetail);
    edService = new QLineEdit(PanelDetail);
    edCode = new QLineEdit(PanelDetail);
    // The entry limits come from the column lengths in the database, so a widened column is
    // followed without a change here.
    for (const auto& [edit, colonne, nom] : {std::tuple{edCommande, "COMMANDE", "La référence de commande"},
                                             std::tuple{edService, "SERVICE", "La référence service"},
                                             std::tuple{edCode, "CODE", "Le code service"}})
        TLimiteSaisie::Poser(edit, LongueurColonne(dmMain()->MyConnection(), q("MEMOIRES"), q(colonne)), q(nom));
    lvPrestations = new QTreeWidget(PanelDetail);
    lvPrestations->setHeaderLabels({q("Prestation"), q("Coût unitaire"), q("Quantité"), q("Montant")});
    lbTotal = new QLabel(PanelDetail);
    lbTotal->setObjectName(q("lbTotal"));
    auto* racine = new QVBoxLayout(PanelDetail);
    auto* f = new QFormLayout;
    auto* client = new QHBoxLayout;
    client->addWidget(cbClient, 1);
    client->addWidget(btDetailClient);
    client->addWidget(cbDematerialise);
    f->addRow(q("Client"), client);
    f->addRow(q("Imputation"), cbImputation);
    cbService = new QComboBox(PanelDetail);
    cbService->setObjectName(q("cbService"));
    cbDomaine = new QComboBox(PanelDetail);
    cbDomaine->setObjectName(q("cbDomaine"));
    cbActivite = new QComboBox(PanelDetail);
    cbActivite->setObjectName(q("cbActivite"));
    cbCompte = new QComboBox(PanelDetail);
    cbCompte->setObjectName(q("cbCompte"));
    auto* ligne = new QHBoxLayout;
    for (auto [texte, combo] : {std::pair{"Service", cbService}, std::pair{"Domaine", cbDomaine},
                                std::pair{"Activité", cbActivite}, std::pair{"Compte", cbCompte}}) {
        ligne->addWidget(new QLabel(q(texte), PanelDetail));
        ligne->addWidget(combo, 1);
    }
    f->addRow(QString(), ligne);
    f->addRow(q("Références commande"), edCommande);
    f->addRow(q("Références service"), edService);
    f->addRow(q("Code service"), edCode);
    racine->addLayout(f);
    racine->addWidget(lvPrestations, 1);
    auto* boutons = new QHBoxLayout;
    auto* ajouter = new QPushButton(q("Ajouter..."), PanelDetail);
    auto* modifier = new QPushButton(q("Modifier..."), PanelDetail);
    auto* supprimer = new QPushButton(q("Supprimer"), PanelDetail);
    boutons->addWidget(ajouter);
    boutons->addWidget(modifier);
    boutons->addWidget(supprimer);
    boutons->addStretch();
    boutons->addWidget(new QLabel(q("Total du mémoire"), PanelDetail));
    boutons->addWidget(lbTotal);
    racine->addLayout(boutons);
    // The lines' popup menu; the buttons run the same actions.
    const TActionsLignes menu = MenuLignesDocument(lvPrestations);
    acAjouter = menu.ajouter;
    acModifier = menu.modifier;
    acSupprimer = menu.supprimer;
    acVisualiser = menu.visualiser;
    acActualiser = menu.actualiser;
    connect(acAjouter, &QAction::triggered, this, guarded([this] { ajouterParDialogue(); }));
    // In view mode "Modifier..." would open the service for viewing, the same path as
    // "Visualiser...".
    connect(acModifier, &QAction::triggered, this, guarded([this] { modifierLigne(mode_ == 2); }));
    connect(acVisualiser, &QAction::triggered, this, guarded([this] { modifierLigne(true); }));
    connect(acSupprimer, &QAction::triggered, this, guarded([this] {
                // The row's index serves directly as the index into `lignes`; AfficherLignes keeps
                // the two in the same order.
                const int i = lvPrestations->indexOfTopLevelItem(lvPrestations->currentItem());
                if (i < 0) return;
                if (MessageDlgQOR(q("Etes-vous sûr de vouloir supprimer cette prestation ?"), mtWarning, mbYesNo, 0) != mrYes)
                    return;
                lignes.erase(lignes.begin() + i);
                AfficherLignes();
                // Rebuilding the tree leaves no current row, which would switch off the actions on
                // a line; the first row is chosen so the user can go on.
                if (lvPrestations->topLevelItemCount() > 0) lvPrestations->setCurrentItem(lvPrestations->topLevelItem(0));
            }));
    // A double click modifies where that is possible and otherwise opens the line for viewing.
    connect(lvPrestations, &QTreeWidget::itemDoubleClicked, this,
            guarded([this](QTreeWidgetItem*, int) { modifierLigne(mode_ == 2 || !acModifier->isEnabled()); }));
    connect(lvPrestations, &QTreeWidget::currentItemChanged, this,
            guarded([this](QTreeWidgetItem*, QTreeWidgetItem*) { activerLignes(); }));
    // A button goes through its action, and triggering a disabled action does nothing, so the
    // rules of activerLignes hold for the mouse, the keys and the popup alike.
    connect(ajouter, &QPushButton::clicked, acAjouter, &QAction::trigger);
    connect(modifier, &QPushButton::clicked, acModifier, &QAction::trigger);
    connect(supprimer, &QPushButton::clicked, acSupprimer, &QAction::trigger);
    // activerLignes reads these by position: add, modify, delete.
    boutonsLignes_ = {ajouter, modifier, supprimer};
    activerLignes();
    // The clients, and the establishment's revenue budget lines in the user's sight.
    RemplirClients(-1);
    // Filled before its signal is connected below, so loading the budget lines does not run
    // ligneChoisie.
    for (const TElementLigne& l : dm_.LignesBudget()) cbImputation->addItem(l.code, static_cast<qlonglong>(l.id));
    // A combo chooses its first line by itself when it is filled; without this reset a new mémoire
    // would start on a budget line nobody picked.
    cbImputation->setCurrentIndex(-1);
    // An optional part gets a blank line with id -1 and starts on it; a required part starts with
    // no line at all, which is what ControlerEcran tests for service and account.
    const auto remplir = [](QComboBox* c, const std::vector<TElementLigne>& l, bool facultatif) {
        if (facultatif) c->addItem(QString(), -1);
        for (const TElementLigne& e : l) c->addItem(e.code + q(" - ") + e.libelle, e.id);
        c->setCurrentIndex(facultatif ? 0 : -1);
    };
    remplir(cbService, dm_.ServicesPossibles(), false);
    remplir(cbDomaine, dm_.DomainesPossibles(), true);
    remplir(cbActivite, dm_.ActivitesPossibles(), true);
    remplir(cbCompte, dm_.ComptesPossibles(), false);
    connect(cbImputation, &QComboBox::currentIndexChanged, this, guarded([this](int) { ligneChoisie(); }));
    // The service narrows the domains and activities it may take.
    connect(cbService, &QComboBox::currentIndexChanged, this, guarded([this](int) { RemplirElements(); }));
    for (QComboBox* c : {cbService, cbDomaine, cbActivite, cbCompte})
        connect(c, &QComboBox::currentIndexChanged, this, guarded([this](int) { elementsChoisis(); }));
    // A domain or an activity typed that does not exist yet may be created here.
    for (QComboBox* c : {cbDomaine, cbActivite}) {
        BrancherRechercheCombo(c, CasseRecherche::Capitales);
        // The check waits until the field is left, as for the client, since it may ask a question
        // and open a creation dialog.
        connect(c->lineEdit(), &QLineEdit::editingFinished, this, guarded([this, c] { ElementQuitte(c); }));
    }
    resize(738, 506);
}

// Picking an existing line shows its service, domain, activity and account.
void TfrmDetailMemoire::ligneChoisie() {
    // Without a chosen line there is nothing to spread, and the parts stay as the user set them.
    if (cbImputation->currentIndex() < 0) return;
    const TImputationMemoire i = dm_.LireImputation(static_cast<int>(cbImputation->currentData().toLongLong()));
    // Each of the four combos would otherwise call elementsChoisis while the others still show the
    // previous line, and that would change the very budget line being shown.
    const QSignalBlocker b1(cbService), b2(cbDomaine), b3(cbActivite), b4(cbCompte);
    cbService->setCurrentIndex(cbService->findData(i.serviceReferenceId));
    // The service's signal is blocked just above, so the narrowing it usually starts is called by
    // hand; it must come before the domain and activity are looked up in their lists.
    RemplirElements();
    // A line without a domain, or with one that isn't listed, lands on the blank line: findData
    // answers -1 and max turns it into 0. Service and account have no blank line and are left
    // unchosen instead.
    cbDomaine->setCurrentIndex(std::max(0, cbDomaine->findData(i.domaineId)));
    cbActivite->setCurrentIndex(std::max(0, cbActivite->findData(i.activiteId)));
    cbCompte->setCurrentIndex(cbCompte->findData(i.compteReferenceId));
}

void TfrmDetailMemoire::RemplirElements() {
    // -1 stands for no service chosen and is passed as such to the two lists below.
    const int service = cbService->currentIndex() >= 0 ? cbService->currentData().toInt() : -1;
    for (QComboBox* c : {cbDomaine, cbActivite}) {
        // Clearing and refilling would otherwise run elementsChoisis on a list that is still
        // partly empty.
        const QSignalBlocker b(c);
        const int garde = idChoisi(c);
        c->clear();
        c->addItem(QString(), -1);
        for (const TElementLigne& e : c == cbDomaine ? dm_.DomainesPossibles(service) : dm_.ActivitesPossibles(service))
            c->addItem(e.code + q(" - ") + e.libelle, e.id);
        // What was chosen stays when the service allows it.
        c->setCurrentIndex(std::max(0, c->findData(garde)));
    }
}

// Choosing the parts finds the existing line they make, or none when it is still to open.
void TfrmDetailMemoire::elementsChoisis() {
    // Keeps the new index from running ligneChoisie, which would rewrite the parts the user is
    // choosing.
    const QSignalBlocker b(cbImputation);
    // A budget line needs at least a service and an account; domain and activity may be blank and
    // are then passed as -1.
    if (cbService->currentIndex() < 0 || cbCompte->currentIndex() < 0) {
        cbImputation->setCurrentIndex(-1);
        return;
    }
    const TImputationMemoire i = dm_.ResoudreImputation(cbService->currentData().toInt(), idChoisi(cbDomaine),
                                                        idChoisi(cbActivite), cbCompte->currentData().toInt());
    // The combo ends with no line either when none was resolved or when the one resolved isn't in
    // the user's list. For a creation, ControlerEcran resolves the parts again before saving.
    cbImputation->setCurrentIndex(i.imputationId == -1 ? -1 : cbImputation->findData(static_cast<qlonglong>(i.imputationId)));
}

namespace {

// The line of a "code - label" combo that a typed text names: its whole text or its code.
int ligneDuCode(const QComboBox* c, const QString& texte) {
    for (int i = 0; i < c->count(); ++i) {
        const QString t = c->itemText(i);
        if (t.isEmpty()) continue;
        // For a line "D12 - ECOLES", both "d12 - ecoles" and "d12" match: the code is what stands
        // before the first " - ". The first line that fits wins, and the blank one is passed over
        // so that it can't match.
        if (t.compare(texte, Qt::CaseInsensitive) == 0 || t.section(q(" - "), 0, 0).compare(texte, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

}  // namespace

// Settles the text left in the domain or activity combo, in this order: a line already chosen, an
// emptied field, a known code or label, and last an offer to create it. Whatever the outcome, the
// combo ends on a real line, the blank one if need be, so idChoisi never reads an id the text
// doesn't show.
void TfrmDetailMemoire::ElementQuitte(QComboBox* combo) {
    // The parts can be chosen for a new mémoire only; ShowCreateModal disables them in the other
    // modes.
    if (mode_ != 0) return;
    const bool domaine = combo == cbDomaine;
    const QString texte = combo->currentText().trimmed();
    // The index alone is not enough: an editable combo can keep its previous index while other
    // text is typed.
    if (combo->currentIndex() >= 0 && combo->itemText(combo->currentIndex()) == combo->currentText()) return;
    if (texte.isEmpty()) {
        combo->setCurrentIndex(0);
        return;
    }
    if (const int i = ligneDuCode(combo, texte); i >= 0) {
        combo->setCurrentIndex(i);
        return;
    }
    const QString question = domaine ? q("Ce code domaine n'existe pas, voulez-vous le créer ?")
                                     : q("Ce code activité n'existe pas, voulez-vous le créer ?");
    // Declining clears the part instead of leaving a code that doesn't exist on screen.
    if (MessageDlgQOR(question, mtWarning, mbYesNo, 0) != mrYes) {
        combo->setCurrentIndex(0);
        return;
    }
    references::TdmReferences refs(*dmMain(), ContexteSession());
    // These are what the creation dialogs work on: the typed code in capitals as a starting point,
    // and `id`, read further down to find the new entry in the list.
    QString code = texte.toUpper(), libelle;
    std::int64_t id = -1;
    bool cree = false;
    if (domaine) {
        cree = references::TfrmVisuDomaines::CreerDomaine(refs, code, libelle, id);
    } else {
        QString utilisation;
        // Three cases for an activity: a code with a predefined root is a subdivision, refused for
        // two of the roots; a code starting with "1" and without such a root is refused; another
        // code is created as it is. The root has to be tested first, or a valid subdivision under
        // "1" would be refused.
        if (refs.GetActiviteRacine(code, utilisation)) {
            // A predefined activity has this root: the code subdivides it.
            if (code.startsWith(q("0CAP-")) || code.startsWith(q("0PAR-"))) {
                MessageDlgQOR(q("Vous ne pouvez pas subdiviser les activités suivantes : [0CAP-] et [0PAR-] ."), mtWarning,
                              mbOKOnly, 0);
            } else {
                cree = references::TfrmVisuActivites::SubdiviserActivite(refs, code, libelle, id, utilisation);
            }
        } else if (code.startsWith(QLatin1Char('1'))) {
            MessageDlgQOR(q("Vous ne pouvez pas créer une activité de l'Etat, seule une subdivision est possible dans ce cas."),
                          mtWarning, mbOKOnly, 0);
            // No activity chosen rather than a text that names none.
            combo->setCurrentIndex(0);
            combo->setFocus();
            return;
        } else {
            cree = references::TfrmVisuActivites::CreerActivite(refs, code, libelle, id);
        }
    }
    // Reached after a cancelled creation and after a refused subdivision: both go back to the
    // blank line.
    if (!cree) {
        combo->setCurrentIndex(0);
        return;
    }
    // The lists again, with what was just created if the user may use it.
    const int service = cbService->currentIndex() >= 0 ? cbService->currentData().toInt() : -1;
    const std::vector<TElementLigne> l = domaine ? dm_.DomainesPossibles(service) : dm_.ActivitesPossibles(service);
    {
        // The refill stays silent so that elementsChoisis doesn't run before the new entry is
        // chosen.
        const QSignalBlocker b(combo);
        combo->clear();
        combo->addItem(QString(), -1);
        for (const TElementLigne& e : l) combo->addItem(e.code + q(" - ") + e.libelle, e.id);
    }
    const int i = combo->findData(static_cast<int>(id));
    // The lists follow the user's rights and the chosen service, so an entry just created may be
    // absent: `i` is then -1, the blank line is taken and the user is told why.
    combo->setCurrentIndex(std::max(0, i));
    if (i < 0) {
        MessageDlgQOR(domaine ? q("Le domaine que vous venez de créer n'est pas autorisé.")
                              : q("L'activité que vous venez de créer n'est pas autorisée."),
                      mtWarning, mbOKOnly, 0);
        combo->setFocus();
    }
    // Called explicitly because the refill was silent, and setting an index that is already
    // current emits nothing.
    elementsChoisis();
}

// Reads the clients again and chooses `selection`, -1 for none. Also used after a client is
// created or changed, so that the new name and town show.
void TfrmDetailMemoire::RemplirClients(std::int64_t selection) {
    // Without this, clearing and refilling would run clientChange over and over, with its lookup
    // in the data module.
    const QSignalBlocker bloque(cbClient);
    cbClient->clear();
    for (const TClientCombo& c : dm_.Clients()) {
        cbClient->addItem(c.nom + q(" (") + c.ville + q(")"), static_cast<qlonglong>(c.id));
        // The visible text is "MAIRIE (LYON)"; the name alone, "MAIRIE", is kept beside the id so
        // that ClientChoisi accepts it typed without the town.
        cbClient->setItemData(cbClient->count() - 1, c.nom, Qt::UserRole + 1);
    }
    cbClient->setCurrentIndex(selection == -1 ? -1 : cbClient->findData(static_cast<qlonglong>(selection)));
    // An editable combo can keep its text with no line chosen; clearing it avoids showing a client
    // that is not selected.
    if (cbClient->currentIndex() < 0) cbClient->clearEditText();
    // Makes up for the blocked signals, so that the button and the box match the new choice.
    clientChange();
}

// Turns what the combo shows into a client's id, or -1. The text decides and not the index, since
// the index may still point to an earlier choice while the user types.
std::int64_t TfrmDetailMemoire::ClientChoisi() const {
    const QString texte = cbClient->currentText().trimmed();
    if (texte.isEmpty()) return -1;
    // Tried before the search: when two clients share the same name and town, the line actually
    // picked wins, whereas the loop would return the first.
    if (const int i = cbClient->currentIndex(); i >= 0 && cbClient->itemText(i) == cbClient->currentText())
        return cbClient->itemData(i).toLongLong();
    for (int i = 0; i < cbClient->count(); ++i)
        if (cbClient->itemText(i).compare(texte, Qt::CaseInsensitive) == 0 ||
            cbClient->itemData(i, Qt::UserRole + 1).toString().trimmed().compare(texte, Qt::CaseInsensitive) == 0)
            return cbClient->itemData(i).toLongLong();
    return -1;
}

void TfrmDetailMemoire::clientChange() {
    const std::int64_t id = ClientChoisi();
    btDetailClient->setEnabled(id != -1 && mode_ != 2);
    // The id is tested first, so the module isn't asked about a client that doesn't exist; the box
    // is then unticked.
    cbDematerialise->setChecked(id != -1 && dm_.IsClientDematerialise(id));
}

void TfrmDetailMemoire::ClientQuitte() {
    if (mode_ == 2) return;
    const std::int64_t id = ClientChoisi();
    if (id != -1) {
        const QSignalBlocker bloque(cbClient);
        // Typing "mairie" puts the full line "MAIRIE (LYON)" in the field, so the user sees which
        // client was understood.
        cbClient->setCurrentIndex(cbClient->findData(static_cast<qlonglong>(id)));
        clientChange();
        return;
    }
    const QString texte = cbClient->currentText().trimmed();
    // An empty field is not questioned here; ControlerEcran is what refuses a mémoire without a
    // client.
    if (texte.isEmpty()) return;
    if (MessageDlgQOR(q("Ce client n'existe pas, voulez-vous le créer ?"), mtWarning, mbYesNo, 0) == mrYes) {
        // A cancelled creation ends like a No: creerClient empties the combo, and the mémoire is
        // left without a client.
        creerClient(texte);
    } else {
        cbClient->setCurrentIndex(-1);
        cbClient->clearEditText();
    }
    clientChange();
}

void TfrmDetailMemoire::creerClient(const QString& nom) {
    TdmClients clients(*dmMain(), ContexteSession());
    // The dialog gets a modifiable copy of the typed name, and `id` is read back to choose the
    // client in the refreshed list.
    QString n = nom;
    std::int64_t id = 0;
    if (TfrmDetailClient::ShowCreateModal(clients, 0, n, q("MEMOIRE"), true, Currency(), id, this) == mrOk) {
        RemplirClients(id);
    } else {
        cbClient->setCurrentIndex(-1);
        cbClient->clearEditText();
    }
}

void TfrmDetailMemoire::DetailClient() {
    std::int64_t id = ClientChoisi();
    // The button is disabled in these cases too; the test also covers a text that has changed
    // since.
    if (id == -1 || mode_ == 2) return;
    TdmClients clients(*dmMain(), ContexteSession());
    QString nom = clients.Lire(id).nom;
    // The name stays editable only while no mémoire names the client.
    if (TfrmDetailClient::ShowCreateModal(clients, 1, nom, q("MEMOIRE"), !clients.ClientADesMemoires(id),
                                          clients.ChiffreAffaireClient(id), id, this) == mrOk)
        RemplirClients(id);
}

// Adds a service to the mémoire or, if it is already there, replaces its line: a mémoire holds one
// line per service. Entering 5 for a service present with 2 gives 5, not 7.
void TfrmDetailMemoire::AjouterLigne(std::int64_t prestationId, Currency nombre) {
    const TPrestation p = prestations_.RechercheMemoirePrestation(prestationId);
    // -1 means the service wasn't found; the lines stay as they were.
    if (p.id == -1) return;
    const auto it = std::find_if(lignes.begin(), lignes.end(), [&](const TLigneMemoire& l) { return l.prestationId == p.id; });
    if (it != lignes.end()) {
        it->nombre = nombre;
        // The unit cost is read again along with the quantity, so a line touched after a price
        // change takes the current price.
        it->coutUnitaire = p.coutUnitaire;
    } else {
        lignes.push_back({p.id, nombre, p.coutUnitaire, p.nom});
    }
    // Sorting goes before the display, because AfficherLignes shows `lignes` in order and the
    // other methods rely on row i being lignes[i].
    std::sort(lignes.begin(), lignes.end(), [](const TLigneMemoire& a, const TLigneMemoire& b) { return a.nom < b.nom; });
    AfficherLignes();
}

// Rebuilds the tree and the total from `lignes`, which is the reference: code that changes the
// lines has to call this afterwards. The current row is lost, so a caller that wants one must
// choose it again.
void TfrmDetailMemoire::AfficherLignes() {
    lvPrestations->clear();
    for (const TLigneMemoire& l : lignes)
        lvPrestations->addTopLevelItem(new QTreeWidgetItem(
            {l.nom, MontantToStr(l.coutUnitaire), l.nombre.toString(3), MontantToStr(MontantLigne(l.coutUnitaire, l.nombre, NbDecimales))}));
    lbTotal->setText(MontantToStr(TotalMemoire(lignes, NbDecimales)));
    activerLignes();
}

void TfrmDetailMemoire::activerLignes() {
    // Does nothing until the actions have been created, as it can't enable what isn't there.
    if (!acAjouter) return;
    const bool selection = lvPrestations->currentItem() != nullptr;
    const bool saisie = mode_ != 2;
    acAjouter->setEnabled(saisie);
    acModifier->setEnabled(saisie && selection);
    acSupprimer->setEnabled(saisie && selection);
    acVisualiser->setEnabled(selection);
    // The three buttons copy the state of their actions, so the rule is written once; the size
    // test covers the time before the buttons are registered.
    if (boutonsLignes_.size() == 3) {
        boutonsLignes_[0]->setEnabled(acAjouter->isEnabled());
        boutonsLignes_[1]->setEnabled(acModifier->isEnabled());
        boutonsLignes_[2]->setEnabled(acSupprimer->isEnabled());
    }
}

// Opens the current line in the service dialog, for viewing or for change. A change goes through
// AjouterLigne, which finds the line by its service and replaces it.
void TfrmDetailMemoire::modifierLigne(bool visualiser) {
    const int i = lvPrestations->indexOfTopLevelItem(lvPrestations->currentItem());
    if (i < 0) return;
    Currency nombre = lignes[static_cast<std::size_t>(i)].nombre;
    std::int64_t id = lignes[static_cast<std::size_t>(i)].prestationId;
    const int mode = visualiser ? 2 : 1;
    // Both conditions are needed: viewing may also end with mrOk, and must not write the line
    // back.
    if (TfrmDetailPrestation::ShowCreateModal(prestations_, mode, q("MEMOIRE"), ecriture_, nombre, id, {}, this) == mrOk &&
        mode == 1)
        AjouterLigne(id, nombre);
}

void TfrmDetailMemoire::ajouterParDialogue() {
    // The services already on the mémoire are handed to the dialog; the list grows with each line
    // taken, so the next turn knows about the one just added.
    std::vector<std::int64_t> presents;
    for (const TLigneMemoire& l : lignes) presents.push_back(l.prestationId);
    // "Appliquer" in the service dialog takes the line and asks for the next one.
    bool encore = true;
    while (encore) {
        Currency nombre;
        std::int64_t id = 0;
        // Cancelling leaves the loop at once but keeps the lines added in earlier turns.
        if (TfrmDetailPrestation::ShowCreateModal(prestations_, 0, q("MEMOIRE"), ecriture_, nombre, id, presents, this, Currency(),
                                                  &encore) != mrOk)
            return;
        // This sorts and rebuilds the tree, so the new line can be at any row; the loop below
        // finds it again by its service id.
        AjouterLigne(id, nombre);
        presents.push_back(id);
        // The new line becomes the current one.
        for (std::size_t k = 0; k < lignes.size(); ++k)
            if (lignes[k].prestationId == id) lvPrestations->setCurrentItem(lvPrestations->topLevelItem(static_cast<int>(k)));
    }
}

// Checks the entry and, despite its name, also saves it: true means that the mémoire is written.
// The checks run in a fixed order and stop at the first failure, with the focus put where possible
// on the field to complete.
bool TfrmDetailMemoire::ControlerEcran() {
    if (mode_ == 2) return false;
    if (ClientChoisi() == -1) {
        MessageDlgQOR(q("La saisie du client est obligatoire."), mtWarning, mbOKOnly, 0);
        cbClient->setFocus();
        return false;
    }
    // A chosen budget line already implies a service and an account, so these two are required
    // only when no line is chosen.
    if (cbImputation->currentIndex() < 0 && cbService->currentIndex() < 0) {
        MessageDlgQOR(q("Vous devez préciser un service d'imputation."), mtWarning, mbOKOnly, 0);
        cbService->setFocus();
        return false;
    }
    if (cbImputation->currentIndex() < 0 && cbCompte->currentIndex() < 0) {
        MessageDlgQOR(q("Vous devez préciser un compte d'imputation."), mtWarning, mbOKOnly, 0);
        cbCompte->setFocus();
        return false;
    }
    if (lignes.empty()) {
        MessageDlgQOR(q("Vous devez saisir au moins une prestation."), mtWarning, mbOKOnly, 0);
        lvPrestations->setFocus();
        return false;
    }
    // The same function and decimals as the total shown by AfficherLignes, so the amount checked
    // and saved is the one the user sees.
    const Currency total = TotalMemoire(lignes, NbDecimales);
    if (total <= Currency()) {
        MessageDlgQOR(q("Le montant du mémoire doit être supérieur à 0."), mtWarning, mbOKOnly, 0);
        return false;
    }
    // The order reference is printed on the mémoire and its revenue order: one is always given.
    if (edCommande->text().trimmed().isEmpty()) {
        MessageDlgQOR(q("Vous devez saisir une référence de commande."), mtWarning, mbOKOnly, 0);
        edCommande->setFocus();
        return false;
    }
    TSaisieMemoire s;
    s.clientId = ClientChoisi();
    s.commande = edCommande->text();
    s.service = edService->text();
    s.code = edCode->text();
    s.total = total;
    TImputationMemoire i;
    // Just the id is filled in for a listed line; ControlerPrevisions reads the line's parts from
    // it when it needs them.
    if (cbImputation->currentIndex() >= 0) {
        i.imputationId = static_cast<int>(cbImputation->currentData().toLongLong());
    } else if (mode_ == 0) {
        // A line not open yet (a line on a service in sight but outside the list cannot be open:
        // it would be listed). Opened with the mémoire only when the user confirms.
        i = dm_.ResoudreImputation(cbService->currentData().toInt(), idChoisi(cbDomaine),
                                   idChoisi(cbActivite), cbCompte->currentData().toInt());
    }
    // The forecast check stands before the save because it may ask the user; a No leaves the
    // database untouched and the dialog open.
    if (!ControlerPrevisions(i, total)) return false;
    const TResultatMemoire r = dm_.Enregistrer(mode_ == 0 ? 0 : 1, id_, i, s, lignes);
    if (r.issue == IssueMemoire::Sauve) {
        // The id given by the save replaces the one held, which was only a placeholder for a new
        // mémoire.
        id_ = r.id;
        return true;
    }
    MessageDlgQOR(r.message, mtWarning, mbOKOnly, 0);
    // Refused by a rule (edited meanwhile, mémoires awaiting validation): nothing written, the
    // dialog stays; the save loop gave up: OK disabled.
    if (r.issue == IssueMemoire::Echoue) btOk->setEnabled(false);
    return false;
}

// Compares what the mémoire adds with what is left of the revenue forecast. A mémoire loaded at
// 100 and now at 130 adds 30, so 30 has to be available and not 130. True lets the save go on; on
// an open line an overrun is only announced, while a line still to open needs the user's
// agreement.
bool TfrmDetailMemoire::ControlerPrevisions(const TImputationMemoire& imputation, Currency total) {
    // What the mémoire adds to its line: its total, less what it brought there when loaded.
    const Currency ecart = total - totalCharge_;
    // A mémoire's line never changes once saved: one out of the user's list is not checked again.
    if (mode_ == 1 && imputation.imputationId < 0) return true;
    TImputationMemoire ligne = imputation;
    // A listed line arrives with its id alone, so its service, domain, activity and account are
    // read here; a line to open already has them from ResoudreImputation.
    if (ligne.imputationId >= 0 && !ligne.ouvrir) ligne = dm_.LireImputation(ligne.imputationId);
    budget::TDepassementBudget d(dmMain()->MyConnection());
    d.genre = budget::TDepassementBudget::Recette;
    d.Reset();
    // Read what others committed last.
    dmMain()->RafraichirInstantane();
    // Must follow the snapshot refresh above, or the amounts left would ignore mémoires saved by
    // other users since the last read.
    d.LireDisponible(ligne.serviceId, ligne.domaineId, ligne.activiteId, ligne.compteId, true);
    const QString service = q("Attention : Dépassement des prévisions de recettes du service.");
    const QString ligneBudget = q("Attention : Dépassement des prévisions de recettes de la ligne budgétaire.");
    // With 30 to add and 20 left on the service and on the line, both warnings appear and the save
    // still goes on.
    if (d.disponibleTrouve && ligne.imputationId >= 0 && !ligne.ouvrir) {
        if (d.creditsService < ecart) MessageDlgQOR(service, mtConfirmation, mbOKOnly, 0);
        if (d.montantDisponible < ecart) MessageDlgQOR(ligneBudget, mtConfirmation, mbOKOnly, 0);
        return true;
    }
    // The answer is kept until the end and alone decides the result; the messages that follow only
    // inform.
    const bool oui = MessageDlgQOR(q("Ligne non ouverte au budget. Validez-vous ?"), mtConfirmation, mbYesNo, 0) == mrYes;
    // A line still to open has nothing left of its forecast: any amount overruns it.
    if (d.creditsService < ecart || d.montantDisponible < ecart || !d.serviceTrouve) {
        if (!d.serviceTrouve)
            MessageDlgQOR(q("Attention : Dépassement des prévisions de recettes du service, le service n'existe pas."),
                          mtConfirmation, mbOKOnly, 0);
        else if (d.creditsService < total)
            MessageDlgQOR(service, mtConfirmation, mbOKOnly, 0);
        MessageDlgQOR(ligneBudget, mtConfirmation, mbOKOnly, 0);
    }
    return oui;
}

bool TfrmDetailMemoire::Appliquer() {
    if (mode_ != 0) return false;
    // Moving the focus makes a combo still being typed in finish its edit, so ClientQuitte or
    // ElementQuitte settles the text before ControlerEcran reads it.
    edCommande->setFocus();
    if (!ControlerEcran()) return false;
    // The list behind the dialog is refreshed now, since the dialog stays open for the next
    // mémoire; with another kind of parent the cast gives null and this is skipped.
    if (auto* fenetre = qobject_cast<TfrmMemoires*>(parentWidget())) fenetre->Rafraichir();
    // The next mémoire keeps the client and the budget line.
    id_ = -1;
    edCommande->clear();
    edService->clear();
    edCode->clear();
    // The saved lines go, and the display is rebuilt to bring the total back to that of an empty
    // mémoire.
    lignes.clear();
    AfficherLignes();
    edCommande->setFocus();
    return true;
}

// Runs the dialog for one mémoire and returns mrOk or mrCancel; a mode outside 0 to 2 opens
// nothing. For modes 1 and 2 the row is first checked against the database, and a refusal there
// counts as a cancel.
int TfrmDetailMemoire::ShowCreateModal(TdmMemoires& dm, int mode, std::int64_t memoireId, bool ecritureCatalogue,
                                       QWidget* owner, int selection) {
    if (mode < 0 || mode > 2) return mrCancel;
    TfrmDetailMemoire d(dm, mode, memoireId, ecritureCatalogue, owner);
    d.SetFormAcces(mode == 0 ? fmAjout : mode == 1 ? fmModification : fmVisualisation);
    d.AppliquerFormAcces();
    if (mode == 0) {
        d.setWindowTitle(q("Création d'un mémoire"));
    } else {
        d.setWindowTitle(mode == 1 ? q("Modification d'un mémoire") : q("Visualisation d'un mémoire"));
        // An edited or validated mémoire is still shown.
        if (!DocumentOuvrable(dm.InfosMemoireCourantInchangees(memoireId, selection), mode, q("Le mémoire"),
                              q("Le mémoire a été supprimé par un autre utilisateur !\rPensez à rafraîchir votre affichage")))
            return mrCancel;
        // What the dialog shows is the mémoire as it is now.
        const TInfosMemoire& m = dm.InfosMemoire();
        // Setting the index runs clientChange, which fills the button and the box.
        d.cbClient->setCurrentIndex(d.cbClient->findData(static_cast<qlonglong>(m.clientId)));
        // This runs ligneChoisie, which sets service, domain, activity and account; they are
        // therefore not set separately here.
        d.cbImputation->setCurrentIndex(d.cbImputation->findData(static_cast<qlonglong>(m.imputationId)));
        // The budget line of a mémoire never changes.
        for (QComboBox* c : {d.cbImputation, d.cbService, d.cbDomaine, d.cbActivite, d.cbCompte}) c->setEnabled(false);
        d.edCommande->setText(m.commande);
        d.edService->setText(m.service);
        d.edCode->setText(m.code);
        d.lignes = dm.ChargerLignes(memoireId);
        d.AfficherLignes();
        // Taken before the user can change a line: ControlerPrevisions subtracts this amount to
        // find what the modification adds.
        d.totalCharge_ = TotalMemoire(d.lignes, NbDecimales);
    }
    // Entering several mémoires in a row makes sense for creation only; Appliquer refuses the
    // other modes as well.
    d.BtAppliquer->setVisible(mode == 0);
    return ExecuterDialogue(d) == QDialog::Accepted ? mrOk : mrCancel;
}

// ---- the window ----

TfrmMemoires::TfrmMemoires(QWidget* parent) : TfrmModeleVisu(parent) {
    setObjectName(q("frmMemoires"));
    TdmMain* dm = dmMain();
    // Tested before anything dereferences the main module; the data module on the next line is
    // built from it.
    if (!dm) throw EQorError(q("QOR non initialisée"));
    dm_ = std::make_unique<TdmMemoires>(*dm, ContexteSession(), RestrictionsSession(*dm));
    // Access to the catalogue is separate from the right to write mémoires; it is passed to the
    // detail dialog, which hands it to the service dialog.
    if (const TUser* u = ContexteSession().user) ecritureCatalogue_ = u->GetNiveauAcces(q("ActionPrestations")) == fmReadWrite;
    const auto action = [this](const char* nom, const char* texte, const char* bulle) {
        return ActionDocuments(*this, nom, texte, bulle);
    };
    ActionEditer = action("ActionEditionMemoires", "&Editer...", "Editer|Editer les mémoires saisis");
    ActionReediter = action("ActionReEditionMemoires", "&Rééditer ...", "Rééditer|Rééditer les mémoires sélectionnés");
    ActionValider = action("ActionValidationMemoires", "&Valider", "Valider|Valider l'édition des mémoires");
    ActionDuplicatas = action("ActionDuplicataMemoires", "Editer &Duplicatas...", "Duplicatas|Editer les duplicatas des mémoires sélectionnés");
    AppliquerConseil(ActionAjouter, q("Ajouter|Ajouter un mémoire"));
    AppliquerConseil(ActionModifier, q("Modifier|Modifier un mémoire"));
    AppliquerConseil(ActionSupprimer, q("Supprimer|Supprimer un mémoire"));
    AppliquerConseil(ActionVisualiser, q("Visualiser|Afficher un mémoire"));
    separateurDocuments_ = new QAction(this);
    separateurDocuments_->setSeparator(true);
    menu_ = MenuPropre(q("&Mémoires"), {ActionAjouter, ActionModifier, ActionSupprimer, ActionVisualiser, ActionImprimer,
                                ActionActualiser, separateurDocuments_, ActionEditer, ActionReediter, ActionValider,
                                ActionDuplicatas});
    connect(ActionEditer, &QAction::triggered, this, guarded([this] { Editer(); }));
    connect(ActionReediter, &QAction::triggered, this, guarded([this] { Reediter(); }));
    connect(ActionValider, &QAction::triggered, this, guarded([this] { Valider(); }));
    connect(ActionDuplicatas, &QAction::triggered, this, guarded([this] { Duplicatas(); }));

    // The list of the template goes on the page "Saisie"; the page "Documents" holds the tree of
    // states and the mémoires of the chosen node.
    const TPagesDocuments pages = PlacerPagesDocuments(this, listArea(), q("pcMemoires"), {q("Numéro"), q("Etat"), q("Montant"), q("Client"), q("Service"), q("Compte")});
    pcMemoires = pages.onglets;
    tsSaisie = pages.saisie;
    tsDocuments = pages.documents;
    tvEtats = pages.etats;
    lbTitreDocuments = pages.titre;
    lvDocuments = pages.liste;
    // Fires for a node chosen by the user; RemplirArbreEtats blocks it while rebuilding, which is
    // why RefreshDataDocuments calls noeudChange itself.
    connect(tvEtats, &QTreeWidget::currentItemChanged, this, guarded([this] { noeudChange(); }));
    connect(pcMemoires, &QTabWidget::currentChanged, this, guarded([this](int page) {
                pageChangee(page);
            }));
    cbSelection->clear();
    cbSelection->addItems(ChoixSelectionDocuments());
    cbTri->clear();
    // The position is the sort number that Selection puts in `tri`, so the order of these captions
    // matters.
    cbTri->addItems({q("Numéro de mémoire"), q("Imputation"), q("Client")});
    cbSearch->setEditable(false);
    const TPlageDates dates = CreerPlageDates(pnSelection, chargement_, [this] { Actualiser(); });
    lbDu = dates.lbDu;
    lbAu = dates.lbAu;
    deDu = dates.deDu;
    deAu = dates.deAu;
    SetVisuOptions(voSelectionner | voTrier);
    // `activated` reports a user's choice only, so filling the combos from code doesn't read the
    // list again.
    connect(cbSelection, &QComboBox::activated, this, guarded([this](int) { selectionChangee(); }));
    for (QComboBox* c : {cbSearch, cbTri})
        connect(c, &QComboBox::activated, this, guarded([this](int) { Actualiser(); }));
    // The dates have to be set before the first selection, because Selection reads the range from
    // them.
    initialiserDates();
    dm_->SelectionnerMemoires(Selection());
    // Rounds for display only; an amount that is null stays blank rather than showing as zero.
    dm_->tqGrilleVisu.SetDisplayHandler(q("MONTANT"), [](const db::Field& f) {
        return f.IsNull() ? QString() : MontantToStr(f.AsCurrency().rounded(NbDecimales));
    });
    dm_->tqGrilleVisu.SetDisplayHandler(q("EDITION"), [](const db::Field& f) {
        if (f.IsNull()) return QString();
        return f.AsString().trimmed().toUpper() == QLatin1String("N") ? q("A valider") : q("A éditer ");
    });
    dsGrilleVisu->SetDataset(&dm_->tqGrilleVisu);
    // MEMOIRE_ID NUMERO EDITION MONTANT IMPUTATION_ID DATE_SAISIE NOM SRCODE CNUMERO
    const char* const titres[] = {nullptr, " Numéro ", " Etat ", "         Montant       ", nullptr, nullptr, " Client ",
                                  " Service ", " Compte "};
    // The titles follow the query's columns by position: MEMOIRE_ID (0) has none and is hidden,
    // NUMERO (1) is shown. A column added to the query has to be added here at the same place.
    for (int c = 0; c < 9; ++c) {
        if (titres[c]) dsGrilleVisu->SetColumnTitle(c, q(titres[c]));
        DBGrid_VisuListe->setColumnHidden(c, !titres[c]);
    }
    // Cleared once the query, the grid and its columns are in place: from here a date changed by
    // the user reads the list again.
    chargement_ = false;
    // In a previous year's closing period no mémoire is entered any more: only the documents remain.
    if (ContexteSession().exerciceCourant) {
        // Called by hand, since the first page is already current and no signal would announce it.
        pageChangee(0);
    } else {
        pcMemoires->setTabVisible(0, false);
        // Changing the page emits currentChanged, which runs pageChangee for the documents.
        pcMemoires->setCurrentIndex(1);
    }
}

// The grid's source points at a dataset inside `dm_`, so it is detached before `dm_` is destroyed.
TfrmMemoires::~TfrmMemoires() { dsGrilleVisu->SetDataset(nullptr); }

TActionsDocuments TfrmMemoires::actionsDocuments() const {
    // Filled by position: the list's five actions first, then the four document actions, in the
    // order of TActionsDocuments.
    return {ActionAjouter, ActionModifier, ActionSupprimer, ActionVisualiser, ActionImprimer,
            ActionEditer,  ActionReediter, ActionValider,   ActionDuplicatas};
}

// Gathers the panel's state for the queries. A combo without a choice gives -1, which max brings
// back to 0, so selection and sort remain valid numbers.
TSelectionMemoires TfrmMemoires::Selection() const {
    TSelectionMemoires s;
    s.selection = std::max(0, cbSelection->currentIndex());
    // "-1" stands for no particular value: used for the whole, and also when the search combo has
    // nothing chosen.
    s.id = s.selection != smEnsemble && cbSearch->currentIndex() >= 0 ? cbSearch->currentData().toString() : q("-1");
    s.du = deDu->date();
    s.au = deAu->date();
    s.tri = std::max(0, cbTri->currentIndex());
    return s;
}

void TfrmMemoires::ResizeRule() {
    TfrmModeleVisu::ResizeRule();
    // The template can resize the window before the constructor has created the dates; there is
    // nothing to place yet.
    if (!deAu) return;
    PlacerPlageDates(*cbTri, lbDu, deDu, lbAu, deAu);
}

void TfrmMemoires::initialiserDates() {
    // The previous value is restored instead of false, so a call made during construction doesn't
    // switch the date handlers on too early.
    const bool ancien = chargement_;
    chargement_ = true;
    const auto [premiere, derniere] = dm_->PlageDates();
    // Without the flag each date set here would run Actualiser, the first time with a range only
    // half updated.
    InitialiserPlageDatesSession(deDu, deAu, premiere, derniere);
    chargement_ = ancien;
}

void TfrmMemoires::selectionChangee() {
    const int s = cbSelection->currentIndex();
    // Replaces the search values for the new selection; this emits nothing the window listens to,
    // hence the explicit refresh after it.
    RemplirRecherche(*cbSearch, s, dm_->ValeursSelection(s));
    Actualiser();
}

void TfrmMemoires::visibilitePage() {
    // Before the pages exist the window counts as being on "Saisie".
    VisibiliteActionsDocuments(actionsDocuments(), FormMode() == fmReadWrite, !pcMemoires || pcMemoires->currentIndex() == 0);
}

// Brings the window in line with the page shown: actions, help, hint and data. Arriving on
// "Saisie" recomputes the date range, so mémoires dated since then are covered; arriving on
// "Documents" starts at the root.
void TfrmMemoires::pageChangee(int page) {
    visibilitePage();
    // Each page has its help page, and the window's menu its hint.
    SetHelpContext(page == 0 ? 431 : 433);
    if (menu_) menu_->menuAction()->setStatusTip(page == 0 ? q("Saisie des mémoires") : q("Edition des documents des mémoires"));
    if (page == 0) {
        initialiserDates();
        Actualiser();
    } else {
        RefreshDataDocuments(-1);
    }
}

void TfrmMemoires::RefreshData() {
    // Remembered before the query is run again, because the current row is lost with it; the list
    // then returns to that mémoire.
    const std::int64_t courant = GetIdCourant();
    RelireListe([this] {
        dm_->SelectionnerMemoires(Selection());
        dsGrilleVisu->SetDataset(&dm_->tqGrilleVisu);
    });
    if (courant != -1) Positionner(courant);
    // Called explicitly so that the actions match the row now current, even when the list came
    // back empty.
    dsGrilleVisuDataChange();
    // On the page "Documents" the refresh rebuilds it on the node chosen.
    if (pcMemoires && pcMemoires->currentIndex() == 1) {
        // On "Edités" the tree is rebuilt on rank 1. With no node chosen, 4 is passed: no node has
        // that rank, so nothing is chosen and the list stays empty.
        const QTreeWidgetItem* n = tvEtats->currentItem();
        RefreshDataDocuments(n ? n->data(0, Qt::UserRole).toInt() : 4);
    }
}

// Opens the dialog for the current row. Viewing needs no right to write, and creation needs no
// current row.
void TfrmMemoires::detail(int mode) {
    if (mode != 2 && FormMode() != fmReadWrite) return;
    const std::int64_t id = GetIdCourant();
    if (mode != 0 && id == -1) return;
    // The number of the selection goes along because the dialog checks the row against the list it
    // came from. The list is read again only after mrOk.
    if (TfrmDetailMemoire::ShowCreateModal(*dm_, mode, id, ecritureCatalogue_, this, cbSelection->currentIndex()) == mrOk)
        Actualiser();
}

void TfrmMemoires::Add() { detail(0); }
void TfrmMemoires::Modify() { detail(1); }
void TfrmMemoires::View() { detail(2); }

void TfrmMemoires::Delete() {
    if (FormMode() != fmReadWrite) return;
    const std::int64_t id = GetIdCourant();
    if (id == -1) return;
    if (MessageDlgQOR(q("Etes-vous sûr de vouloir supprimer ce mémoire ?"), mtWarning, mbYesNo, 0) != mrYes) return;
    const TResultatMemoire r = dm_->Supprimer(id);
    // A refused deletion leaves the list as it is.
    if (r.issue != IssueMemoire::Sauve) MessageDlgQOR(r.message, mtWarning, mbOKOnly, 0);
    else Actualiser();
}

void TfrmMemoires::Print() {
    // The printed list uses the same selection as the screen but its own query, so the grid's
    // dataset is not disturbed.
    const TSelectionMemoires s = Selection();
    dm_->SelectionnerListeMemoires(s);
    TTitreListeMemoires titre;
    titre.selection = cbSelection->currentText();
    // The searched value appears in the title only when it really filters, matching the rule in
    // Selection.
    if (s.selection != smEnsemble && cbSearch->currentIndex() >= 0) titre.recherche = cbSearch->currentText();
    titre.tri = cbTri->currentText();
    titre.du = s.du;
    titre.au = s.au;
    titre.parPrestation = s.selection == smPrestation;
    auto r = CreerListeMemoires(dm_->tqListeMemoires,
                                TEntetePage::Lire(dmMain()->MyConnection(), ContexteSession().etablissementId), titre,
                                NbDecimales);
    report::ui::preview(*r, this);
}

// Edits the documents of the waiting mémoires: checks, choice of paper and copies, then the
// edition. The first two can stop it before anything is printed or changed.
void TfrmMemoires::Editer() {
    if (FormMode() != fmReadWrite) return;
    if (!ControlerAvantEdition(ContexteSession().etablissementId)) return;
    bool papier = false;
    int exemplaires = 2;
    if (!ChoisirPapierEdition(q("Aperçu/impression des mémoires"), papier, exemplaires, this)) return;
    // The module chooses the mémoires and calls back to have them printed; the lambda's answer
    // tells it whether the preview reported the printing done. The captured locals stay alive,
    // since the result is awaited here.
    const TResultatEdition r = dm_->Editer([&](const std::vector<std::int64_t>& ids) {
        return ImprimerDocumentsMemoires(*dm_, ids, false, papier, exemplaires, this);
    });
    if (!r.message.isEmpty()) MessageDlgQOR(r.message, mtWarning, mbOKOnly, 0);
    Actualiser();
    // After the refresh, not before: a refresh on the page "Documents" rebuilds the tree on the
    // node chosen until now, and this then moves to the edited ones, rank 1.
    if (r.issue == IssueEdition::Editee) RefreshDataDocuments(1);
}

void TfrmMemoires::Valider() {
    // With no edited mémoire waiting for validation the action ends silently.
    if (FormMode() != fmReadWrite || !dm_->ExisteMemoireEditeNonValide()) return;
    const TResultatMemoire r = dm_->Valider();
    if (r.issue != IssueMemoire::Sauve) MessageDlgQOR(r.message, mtWarning, mbOKOnly, 0);
    Actualiser();
    // Success moves the tree to rank 2, where the mémoires just validated are; a refusal leaves
    // the node alone.
    if (r.issue == IssueMemoire::Sauve) RefreshDataDocuments(2);
}

namespace {
// This table, kEtats and NoeudsEtats are all indexed by the node's rank: they need the same three
// entries in the same order.
const char* const kTitres[] = {"Les mémoires en attente d'édition de documents", "Les mémoires édités",
                               "Les mémoires validés"};
const EtatMemoires kEtats[] = {EtatMemoires::AEditer, EtatMemoires::Edites, EtatMemoires::Valides};
}  // namespace

void TfrmMemoires::RefreshDataDocuments(int noeud) {
    // Read what others committed.
    dmMain()->RafraichirInstantane();
    QStringList noeuds;
    // Each node shows its number of documents, for instance "Edités (5)"; the lists are read just
    // to be counted, and noeudChange reads the chosen one again.
    for (int i = 0; i < 3; ++i)
        noeuds << NoeudsEtats()[i] + q(" (") + QString::number(dm_->Memoires(kEtats[i]).size()) + q(")");
    RemplirArbreEtats(*tvEtats, q("Les mémoires"), noeuds, noeud);
    // The tree was filled with its signals blocked, so the list on the right is refreshed here.
    noeudChange();
}

void TfrmMemoires::noeudChange() {
    lvDocuments->clear();
    // Three outcomes: -1 lists the mémoires of every state, 0 to 2 those of one state, and -2
    // leaves title and list empty. In the last case `l` stays empty, which also switches off the
    // document actions.
    const int rang = RangNoeudChoisi(*tvEtats);
    std::vector<TMemoireListe> l;
    if (rang == -1) {
        lbTitreDocuments->setText(q("Tous les mémoires"));
        l = dm_->Memoires(EtatMemoires::Tous);
    } else if (rang >= 0) {
        lbTitreDocuments->setText(q(kTitres[rang]));
        l = dm_->Memoires(kEtats[rang]);
    } else {
        lbTitreDocuments->clear();
    }
    for (const TMemoireListe& m : l)
        AjouterDocumentListe(*lvDocuments, m.id, m.edition, QString::number(m.numero),
                             {MontantToStr(m.montant.rounded(NbDecimales)), m.client, m.codeService, m.codeCompte});
    // Done last, when it is known whether the node has documents; an empty node allows nothing.
    EtatActionsDocuments(actionsDocuments(), FormMode() == fmReadWrite, rang, !l.empty());
}

QList<QAction*> TfrmMemoires::ToolBarActions() const {
    QList<QAction*> l{ActionEditer, ActionReediter, ActionValider, ActionDuplicatas, separateurDocuments_};
    // The document actions are placed first; the template's follow, less those already placed, so
    // no action appears twice.
    for (QAction* a : ListWindowBase::ToolBarActions())
        if (!l.contains(a)) l << a;
    return l;
}

void TfrmMemoires::Reediter() {
    if (FormMode() != fmReadWrite) return;
    reimprimer(false);
}

// No right to write is required, unlike a re-edition; this agrees with how the shared functions
// show and enable the action.
void TfrmMemoires::Duplicatas() { reimprimer(true); }

void TfrmMemoires::reimprimer(bool duplicata) {
    // The selected rows in the state the action prints: edited for a re-edition, validated for
    // duplicates (a row of another state chosen under the root is left out).
    const std::vector<std::int64_t> ids = DocumentsChoisis(*lvDocuments, duplicata);
    // Told before the checks and the choice of paper, so the user doesn't answer questions for
    // nothing.
    if (ids.empty()) {
        MessageDlgQOR(q("Il n'y a pas de mémoire sélectionné."), mtWarning, mbOKOnly, 0);
        return;
    }
    if (!ControlerAvantEdition(ContexteSession().etablissementId)) return;
    bool papier = false;
    int exemplaires = 2;
    if (!ChoisirPapierEdition(q("Impression des mémoires"), papier, exemplaires, this)) return;
    // A failure while printing is logged with the action's name and told to the user in plain
    // words; the method then carries on to the refresh.
    try {
        ImprimerDocumentsMemoires(*dm_, ids, duplicata, papier, exemplaires, this);
    } catch (const std::exception& e) {
        LogWindowError(q(duplicata ? "PILVO : Erreur à l'impression des duplicatas sélectionnés"
                                   : "PILVO : Erreur à la réimpressions des mémoires sélectionnés") +
                           q(" : ") + QString::fromUtf8(e.what()),
                       q(duplicata ? "TfrmMemoires.ActionDuplicataMemoiresExecute" : "TfrmMemoires.ActionReEditionMemoiresExecute"));
        MessageDlgQOR(q(duplicata ? "Impossible d'imprimer les duplicatas sélectionnés." : "Impossible de réimprimer les mémoires sélectionnés."),
                      mtWarning, mbOKOnly, 0);
    }
    Actualiser();
    // The tree goes back to the node the documents came from: 2 for duplicates, 1 for a
    // re-edition, whether or not the printing was completed.
    RefreshDataDocuments(duplicata ? 2 : 1);
}

// Sets the actions from the current row's state. An edition that is null or blank leaves the
// mémoire open to change and deletion; "N" blocks these and adding too; "O" blocks change and
// deletion but not adding.
void TfrmMemoires::dsGrilleVisuDataChange() {
    // The grid can report a change before the data module exists; the window then acts as if no
    // row were current.
    const std::int64_t id = dm_ ? GetIdCourant() : -1;
    const bool ecriture = FormMode() == fmReadWrite;
    const QString etat = id != -1 ? dm_->tqGrilleVisu.FieldByName(q("EDITION")).AsString().trimmed().toUpper() : QString();
    const bool aEditer = id != -1 && etat != QLatin1String("N") && etat != QLatin1String("O");
    // While an edited mémoire is current nothing is added either.
    ActionAjouter->setEnabled(ecriture && etat != QLatin1String("N"));
    ActionModifier->setEnabled(ecriture && aEditer);
    ActionSupprimer->setEnabled(ecriture && aEditer);
    ActionVisualiser->setEnabled(id != -1);
    ActionImprimer->setEnabled(id != -1);
    // The document actions belong to the page "Documents", where the tree's node enables them; the
    // access mode may have changed what the template shows.
    if (!ActionDuplicatas) return;
    visibilitePage();
    // On "Documents" they are left alone, as noeudChange has set them from the node.
    if (!pcMemoires || pcMemoires->currentIndex() == 0) ActionsDocumentsInactives(actionsDocuments());
}

}  // namespace qor::pilvo::revenues
