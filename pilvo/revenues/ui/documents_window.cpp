/*
 * Builds and drives the parts a document window needs around its own data: tool bar actions, date
 * range, search combo, tree of states, list of documents and the print of copies. Nothing is kept
 * between calls except the constant captions; the caller holds the widgets and passes them back
 * in. The tree and the list carry their meaning in Qt::UserRole data: RemplirArbreEtats writes the
 * rank RangNoeudChoisi reads, and AjouterDocumentListe writes the id and state DocumentsChoisis
 * reads. The rank then goes to EtatActionsDocuments, so a role, column or rank changed on one side
 * has to change on the other.
 */
#include "pilvo/revenues/ui/documents_window.h"

#include <QMenu>
#include <QSignalBlocker>
#include <memory>

#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/user.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/list_window.h"
#include "framework/ui/session.h"
#include "pilvo/revenues/memoire_documents.h"
#include "pilvo/revenues/ui/date_range.h"
#include "pilvo/revenues/ui/print_options_dialogs.h"
#include "pilvo/shell/restrictions.h"
#include "platform/db/statement.h"
#include "platform/report/document.h"
#include "platform/report/report.h"
#include "platform/report/ui/preview_dialog.h"

namespace qor::pilvo::revenues {

namespace {
QString q(const char* t) { return QString::fromUtf8(t); }
}  // namespace

// Just a trimmed, upper-cased "N" answers false: " n " turns SEPA off too, while an empty value
// leaves it on.
bool SepaExercice(db::Connection& c) {
    return db::ScalarString(c, q("SELECT MAX(SEPA) FROM CONSTANTES")).trimmed().toUpper() != QLatin1String("N");
}

QChar ZoneExercice(db::Connection& c) {
    const QString z = db::ScalarString(c, q("SELECT MAX(CODE_METROPOLE) FROM CONSTANTES"));
    // An empty code gives a blank, since reading character 0 of an empty string would be out of
    // range.
    return z.isEmpty() ? QLatin1Char(' ') : z.at(0);
}

TRestrictionsUtilisateur RestrictionsSession(TdmMain& dm) {
    const SessionContext s = ContexteSession();
    if (!s.user) return {};
    const TRestrictions r = TRestrictions::Charger(dm.MyConnection(), s.user->UtilisateurId(), s.etablissementId);
    // The braces fill TRestrictionsUtilisateur by position, so the order service, domain, activity
    // has to follow its fields.
    return {r.RestrictionServiceId(), r.RestrictionDomaineId(), r.RestrictionActiviteId()};
}

QAction* ActionDocuments(TfrmModeleVisu& fenetre, const char* nom, const char* texte, const char* bulle) {
    auto* a = new QAction(q(texte), &fenetre);
    a->setObjectName(q(nom));
    const QString b = q(bulle);
    // "Valider|Valider l'édition" gives the tool tip "Valider" and the status text "Valider
    // l'édition"; a text without the bar leaves the status text empty.
    a->setToolTip(b.section(QLatin1Char('|'), 0, 0));
    a->setStatusTip(b.section(QLatin1Char('|'), 1));
    fenetre.AddUserToolAction(a);
    return a;
}

void VisibiliteActionsDocuments(const TActionsDocuments& a, bool ecriture, bool saisie) {
    for (QAction* x : {a.ajouter, a.modifier, a.supprimer}) x->setVisible(ecriture && saisie);
    for (QAction* x : {a.editer, a.reediter, a.valider}) x->setVisible(ecriture && !saisie);
    // Duplicates do not depend on `ecriture`: a user who may only read still sees them on the page
    // "Documents".
    a.duplicatas->setVisible(!saisie);
    for (QAction* x : {a.visualiser, a.imprimer}) x->setVisible(saisie);
}

void EtatActionsDocuments(const TActionsDocuments& a, bool ecriture, int rang, bool plein) {
    // The root (-1) and no choice (-2) match none of the ranks tested here, so both leave the four
    // document actions off.
    a.editer->setEnabled(ecriture && rang == 0 && plein);
    a.reediter->setEnabled(ecriture && rang == 1 && plein);
    a.valider->setEnabled(ecriture && rang == 1 && plein);
    a.duplicatas->setEnabled(rang == 2 && plein);
}

void ActionsDocumentsInactives(const TActionsDocuments& a) {
    for (QAction* x : {a.editer, a.reediter, a.valider, a.duplicatas}) x->setEnabled(false);
}

TPlageDates CreerPlageDates(QWidget* panneau, const bool& chargement, std::function<void()> actualiser) {
    TPlageDates p{new QLabel(q("Du"), panneau), new QLabel(q("Au"), panneau), new QDateEdit(panneau),
                  new QDateEdit(panneau)};
    p.deDu->setObjectName(q("deDu"));
    p.deAu->setObjectName(q("deAu"));
    for (QDateEdit* d : {p.deDu, p.deAu}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(q("dd/MM/yyyy"));
    }
    // The handlers keep the address of the caller's flag, not its value, so they see it change
    // later. The flag must therefore live as long as the two date fields can emit.
    const bool* enChargement = &chargement;
    QDateEdit* au = p.deAu;
    QDateEdit* du = p.deDu;
    QObject::connect(du, &QDateEdit::dateChanged, panneau, guarded([enChargement, au, actualiser](const QDate& d) {
                         if (*enChargement) return;
                         // The other field's bound moves before the refresh, so `actualiser` reads
                         // a pair already in order. While the flag is set neither the bound nor
                         // the refresh happens.
                         au->setMinimumDate(d);
                         actualiser();
                     }));
    QObject::connect(au, &QDateEdit::dateChanged, panneau, guarded([enChargement, du, actualiser](const QDate& d) {
                         if (*enChargement) return;
                         du->setMaximumDate(d);
                         actualiser();
                     }));
    return p;
}

void InitialiserPlageDatesSession(QDateEdit* deDu, QDateEdit* deAu, QDate premiere, QDate derniere) {
    const QDate travail = ContexteSession().dateTravail.isValid() ? ContexteSession().dateTravail : QDate::currentDate();
    InitialiserPlageDates(deDu, deAu, premiere, derniere, travail);
}

QStringList ChoixSelectionDocuments() {
    // An entry's position is the selection's number: 0 is the whole and hides the search combo in
    // RemplirRecherche, so inserting an entry would renumber those after it.
    return {q("L'ensemble"), q("Un client"), q("Une prestation"), q("Un service-compte"), q("Un domaine"),
            q("Une activité")};
}

void RemplirRecherche(QComboBox& recherche, int selection, const std::vector<TValeurSelection>& valeurs) {
    recherche.clear();
    for (const TValeurSelection& v : valeurs) recherche.addItem(v.texte, v.id);
    recherche.setVisible(selection > 0);
    // The first value is chosen so that the search has an id at once; without values the index
    // stays -1.
    if (recherche.count() > 0) recherche.setCurrentIndex(0);
}

void RemplirArbreEtats(QTreeWidget& arbre, const QString& racine, const QStringList& noeuds, int noeud) {
    // Clearing the tree and choosing a node would emit currentItemChanged for half-built contents.
    // With the signals blocked, the caller has to refresh what depends on the node itself.
    const QSignalBlocker bloque(&arbre);
    arbre.clear();
    auto* r = new QTreeWidgetItem(&arbre, {racine});
    r->setData(0, Qt::UserRole, -1);
    for (int i = 0; i < noeuds.size(); ++i) {
        auto* n = new QTreeWidgetItem(r, {noeuds[i]});
        n->setData(0, Qt::UserRole, i);
    }
    arbre.expandAll();
    // A `noeud` of 1 picks the second child of the root; 4, with three nodes, falls through to the
    // last branch and leaves nothing chosen.
    if (noeud == -1) arbre.setCurrentItem(r);
    else if (noeud >= 0 && noeud < noeuds.size()) arbre.setCurrentItem(r->child(noeud));
    else arbre.setCurrentItem(nullptr);
}

std::vector<std::int64_t> DocumentsChoisis(const QTreeWidget& documents, bool duplicata) {
    const QString etat = duplicata ? q("O") : q("N");
    std::vector<std::int64_t> ids;
    for (int r = 0; r < documents.topLevelItemCount(); ++r) {
        const QTreeWidgetItem* i = documents.topLevelItem(r);
        // Column 1 holds the trimmed, upper-cased state beside the displayed caption, so the
        // comparison does not depend on the French text. A document still to edit matches neither
        // letter and is skipped.
        if (i->isSelected() && i->data(1, Qt::UserRole).toString() == etat) ids.push_back(i->data(0, Qt::UserRole).toLongLong());
    }
    return ids;
}

bool ImprimerExemplaires(report::Report& premier, report::Report& suivant, int exemplaires, QWidget* parent) {
    bool imprime = false;
    // Only the preview's signal counts: closing it unprinted keeps nothing.
    const QMetaObject::Connection signal =
        QObject::connect(&premier, &report::Report::printingCompleted, [&imprime] { imprime = true; });
    if (exemplaires < 2) {
        report::ui::previewWithFollower(premier, premier.render(), nullptr, {}, parent);
    } else {
        // Copies 2 to n follow as one document holding the duplicate's pages once per copy: each page
        // keeps its own numbering, so every copy reads 1/n to n/n.
        const std::shared_ptr<const report::Document> copie = suivant.render();
        auto copies = std::make_shared<report::Document>(*copie);
        // `copies` starts as copy 2, so the loop adds from copy 3 on. With 4 copies of a 3-page
        // duplicate, c takes 2 and 3 and adds 6 pages, 9 in total, plus copy 1 printed from
        // `premier`.
        for (int c = 2; c < exemplaires; ++c)
            for (int p = 0; p < copie->pageCount(); ++p) copies->pages().push_back(copie->page(p));
        report::ui::previewWithFollower(premier, premier.render(), &suivant, copies, parent);
    }
    // The connected lambda writes to the local `imprime`, while `premier` belongs to the caller
    // and outlives this call: the connection has to go before the local does.
    QObject::disconnect(signal);
    return imprime;
}

bool ControlerAvantEdition(const QString& etablissementId) {
    db::Connection& c = dmMain()->MyConnection();
    const QStringList refus =
        ControlesAvantImpression(TIdentiteEtablissement::Lire(c, etablissementId), SepaExercice(c), ZoneExercice(c));
    // The refusals are gathered first and shown one after the other, so the user learns of them in
    // a single attempt.
    for (const QString& m : refus) MessageDlgQOR(m, mtWarning, mbOKOnly, 0);
    return refus.isEmpty();
}

bool ChoisirPapierEdition(const QString& titre, bool& papier, int& exemplaires, QWidget* parent) {
    int type = 0;
    return TfrmPapierEntete::ShowCreateModal(titre, papier, exemplaires, false, type, 430, parent) == mrOk;
}

const QStringList& NoeudsEtats() {
    // A caption's index is its node's rank, and the static list keeps the returned reference valid
    // after the call.
    static const QStringList noeuds{QStringLiteral("En attente d'édition"), QStringLiteral("Edités"),
                                    QStringLiteral("Validés")};
    return noeuds;
}

int RangNoeudChoisi(const QTreeWidget& arbre) {
    const QTreeWidgetItem* n = arbre.currentItem();
    return n ? n->data(0, Qt::UserRole).toInt() : -2;
}

void AjouterDocumentListe(QTreeWidget& liste, std::int64_t id, const QString& edition, const QString& numero,
                          const QStringList& suite) {
    // The normalised letter decides the caption and is what gets stored: " n " shows "A valider"
    // and is kept as "N", an empty edition shows "A éditer" and is kept empty.
    const QString e = edition.trimmed().toUpper();
    const QString etat = e == QLatin1String("O")   ? QStringLiteral("Validé")
                         : e == QLatin1String("N") ? QStringLiteral("A valider")
                                                   : QStringLiteral("A éditer");
    auto* i = new QTreeWidgetItem(&liste, QStringList{numero, etat} + suite);
    i->setData(0, Qt::UserRole, static_cast<qlonglong>(id));
    i->setData(1, Qt::UserRole, e);
}

bool DocumentOuvrable(int verification, int mode, const QString& document, const QString& supprime) {
    // A value other than 1, 2 or 3 opens the document without a message. A changed document asks
    // in view mode as well, and answering No counts as a refusal.
    switch (verification) {
        case 2: MessageDlgQOR(supprime, mtWarning, mbOKOnly, 0); return false;
        case 3:
            if (mode == 2) return true;
            MessageDlgQOR(document + q(" a été édité / validé et ne peut donc plus être modifié !\rPensez à rafraîchir "
                                       "votre affichage."),
                          mtWarning, mbOKOnly, 0);
            return false;
        case 1:
            return MessageDlgQOR(document + q(" a été modifié !\rVoulez-vous éditer ses nouvelles valeurs ?"), mtWarning,
                                 mbYesNo, 0) == mrYes;
        default: return true;
    }
}

TActionsLignes MenuLignesDocument(QAbstractItemView* lignes) {
    const auto action = [lignes](const char* nom, const char* texte, QKeySequence touche) {
        auto* a = new QAction(QString::fromUtf8(texte), lignes);
        a->setObjectName(QString::fromUtf8(nom));
        a->setShortcut(touche);
        // Limits the keys to the focused list; with a wider context, Return or Delete would also
        // act while the user types in another field of the dialog.
        a->setShortcutContext(Qt::WidgetShortcut);
        lignes->addAction(a);
        return a;
    };
    TActionsLignes a{action("acAjouter", "Ajouter...", QKeySequence(Qt::Key_Insert)),
                     action("acModifier", "Modifier...", QKeySequence(Qt::Key_Return)),
                     action("acSupprimer", "Supprimer", QKeySequence(Qt::Key_Delete)),
                     action("acVisualiser", "Visualiser...", QKeySequence()),
                     action("acActualiser", "Actualiser", QKeySequence(Qt::Key_F5))};
    lignes->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(lignes, &QWidget::customContextMenuRequested, lignes, guarded([lignes, a](const QPoint& p) {
                         // The menu is a local that borrows the actions: they are children of
                         // `lignes`, so they survive it and the same ones serve the keys and the
                         // popup.
                         QMenu menu(lignes);
                         for (QAction* x : {a.ajouter, a.modifier, a.supprimer, a.visualiser, a.actualiser}) menu.addAction(x);
                         menu.setDefaultAction(a.modifier);
                         menu.exec(lignes->viewport()->mapToGlobal(p));
                     }));
    return a;
}

}  // namespace qor::pilvo::revenues
