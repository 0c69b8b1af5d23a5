#pragma once
// What the two document windows of the revenues (mémoires, rectificatifs) share beyond their pages
// and dates: the year's print settings, the user's restrictions, the document actions of the tool
// bar and when each shows or may run, the "Du"/"Au" dates with their bounds, the selection's values,
// the tree of states, the documents chosen for a re-edition or duplicates, and the print of a
// document's copies; and, in their detail dialogs, the popup menu of a document's lines.
#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QString>
#include <QStringList>
#include <QTreeWidget>
#include <cstdint>
#include <functional>
#include <vector>

#include "pilvo/revenues/revenue_lines.h"

namespace qor {
class TdmMain;
class TfrmModeleVisu;
namespace db {
class Connection;
}
namespace report {
class Report;
}
}  // namespace qor

namespace qor::pilvo::revenues {

// The year's SEPA flag ("N" turns it off) and zone code (CONSTANTES).
bool SepaExercice(db::Connection& c);
QChar ZoneExercice(db::Connection& c);
// The restrictions of the session's user on its establishment (none without a user).
TRestrictionsUtilisateur RestrictionsSession(TdmMain& dm);

// A document action of the window's tool bar; `bulle` is "tool tip|status text".
QAction* ActionDocuments(TfrmModeleVisu& fenetre, const char* nom, const char* texte, const char* bulle);

// The actions of a document window: the list's own and the page "Documents"'s.
struct TActionsDocuments {
    QAction *ajouter, *modifier, *supprimer, *visualiser, *imprimer;
    QAction *editer, *reediter, *valider, *duplicatas;
};
// The page "Saisie" shows the list's actions, the page "Documents" the document actions; writing
// ones only with the right to write.
void VisibiliteActionsDocuments(const TActionsDocuments& a, bool ecriture, bool saisie);
// On the page "Documents", what the chosen node allows: edit the waiting ones (rank 0), re-edit and
// validate the edited ones (rank 1), duplicate the validated ones (rank 2), never on an empty node.
void EtatActionsDocuments(const TActionsDocuments& a, bool ecriture, int rang, bool plein);
// The document actions off (the page "Saisie" is shown).
void ActionsDocumentsInactives(const TActionsDocuments& a);

// The "Du" and "Au" dates of the selection panel: "Du" bounds "Au" from below and "Au" bounds "Du"
// from above; a change, unless `chargement` is set, runs `actualiser`.
struct TPlageDates {
    QLabel *lbDu, *lbAu;
    QDateEdit *deDu, *deAu;
};
TPlageDates CreerPlageDates(QWidget* panneau, const bool& chargement, std::function<void()> actualiser);
// The range from the first to the last document's date around the session's working date (today
// without one).
void InitialiserPlageDatesSession(QDateEdit* deDu, QDateEdit* deAu, QDate premiere, QDate derniere);

// The selections both windows offer, in this order.
QStringList ChoixSelectionDocuments();
// The values of selection `selection` in the search combo, shown only for a selection other than
// the whole.
void RemplirRecherche(QComboBox& recherche, int selection, const std::vector<TValeurSelection>& valeurs);

// Before "Editer": the establishment's identity and the year's settings a document prints checked,
// each refusal shown; true when there is none.
bool ControlerAvantEdition(const QString& etablissementId);
// The paper and copies of an edition chosen under `titre`; false when the user cancels.
bool ChoisirPapierEdition(const QString& titre, bool& papier, int& exemplaires, QWidget* parent);

// The rank of the chosen node of the tree of states (-1 the root), -2 when none is chosen.
int RangNoeudChoisi(const QTreeWidget& arbre);
// A document in the list of a node: `numero`, its state from `edition` ("O" validated, "N" to
// validate, else to edit), then `suite`; its id and state kept for the actions.
void AjouterDocumentListe(QTreeWidget& liste, std::int64_t id, const QString& edition, const QString& numero,
                          const QStringList& suite);

// The captions of the three nodes of the tree of states: waiting, edited, validated.
const QStringList& NoeudsEtats();
// The tree of states: the root `racine` (rank -1) and its three nodes (ranks 0 to 2, `noeuds` their
// captions); `noeud` the rank to choose (-1 the root, none outside -1..2).
void RemplirArbreEtats(QTreeWidget& arbre, const QString& racine, const QStringList& noeuds, int noeud);
// The selected documents in the state the action prints: edited ("N") for a re-edition, validated
// ("O") for duplicates; a row of another state is left out.
std::vector<std::int64_t> DocumentsChoisis(const QTreeWidget& documents, bool duplicata);

// Copy 1 through the preview; with two copies or more, copies 2 to `exemplaires` of `suivant` (the
// duplicate) through the preview's follower on the printer copy 1 used. True only when the preview
// signalled the printing completed.
bool ImprimerExemplaires(report::Report& premier, report::Report& suivant, int exemplaires, QWidget* parent);

// Whether a document opened from the list may be shown after the check against the list's row
// (`verification`: 1 changed, 2 deleted, 3 edited or validated): a changed one when the user wants
// its new values, an edited or validated one in view (`mode` 2) only; each refusal told, `supprime`
// for a deleted one. `document` names it, "Le mémoire".
bool DocumentOuvrable(int verification, int mode, const QString& document, const QString& supprime);

// The popup menu of a document's lines in its detail dialog: "Ajouter..." (Insert), "Modifier..."
// (Return, the default), "Supprimer" (Delete), "Visualiser..." and "Actualiser" (F5), the keys
// while the list has the focus; the dialog connects each action and its buttons.
struct TActionsLignes {
    QAction *ajouter, *modifier, *supprimer, *visualiser, *actualiser;
};
TActionsLignes MenuLignesDocument(QAbstractItemView* lignes);

}  // namespace qor::pilvo::revenues
