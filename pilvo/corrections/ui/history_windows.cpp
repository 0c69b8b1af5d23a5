/*
 * Puts on screen the histories of four kinds of accounting document, the history of re-imputations
 * and the certificates of re-imputation, each as a list window over a data module. A list window
 * gives its selection to the module, which defines the grid's query; the window then sets titles
 * and hidden columns and enables its actions by the current row. The detail dialogs load first and
 * are shown only if loading answers mrYes. The four document histories share one window class and
 * one dialog class, and a table of texts and column counts tells them apart.
 * RegisterHistoryWindows ties each window to its menu action.
 */
#include "pilvo/corrections/ui/history_windows.h"

#include <algorithm>

#include <QApplication>
#include <QBoxLayout>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QVBoxLayout>

#include "framework/exceptions.h"
#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/report_heading.h"
#include "framework/server_log.h"
#include "framework/tools.h"
#include "framework/ui/dialog_runner.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/main_form.h"
#include "framework/ui/session.h"
#include "pilvo/corrections/certificates/certificate_report.h"
#include "pilvo/corrections/histories/feuillet_report.h"
#include "pilvo/corrections/reimputations/reimputation_report.h"
#include "pilvo/corrections/reversements/reversements.h"
#include "pilvo/corrections/ui/corrections_windows.h"
#include "platform/report/ui/preview_dialog.h"
#include "platform/text/formats.h"

namespace qor::pilvo::corrections {

using histories::TMembre;

namespace {

// Literals go through UTF-8 explicitly because the captions hold accented letters; every text that
// reaches Qt from a plain literal here takes this route.
QString q(const char* t) { return QString::fromUtf8(t); }
// An empty message shows nothing, so callers can pass on the message of a result without first
// testing whether there is one.
void avertir(const QString& m) {
    if (!m.isEmpty()) MessageDlgQOR(m, mtWarning, mbOKOnly, 0);
}

// What tells the four histories' windows apart.
struct TFamille {
    // The texts are plain UTF-8 literals with static lifetime; q() converts them at each use, so
    // the table itself holds no Qt object.
    const char* objet;
    const char* fenetre;      // the class, for the log
    const char* creation;     // the log of a data module that cannot be made
    const char* menu;
    const char* aide;         // the menu's hint
    const char* numero;       // "Mandat" or "Ordre"
    const char* modification;
    const char* visualisation;
    const char* question;
    const char* erreurDetail;
    const char* erreurEdition;
    const char* impossible;
    const char* service;      // the selection's second item
    int colonnes;             // the list's first visible column (id, and for some the source kind, hidden)
};
const TFamille& famille(TMembre m) {
    // The rows are found by position: they must stay in the order of the values of TMembre, here
    // mandats, recettes, reversements, reductions. A new member needs its row at the matching
    // place, otherwise a window takes the texts and column offset of another family.
    static const TFamille f[] = {
        {"frmVisuHistoMandats", "TfrmVisuHistoMandats",
         "PILVO : Erreur à la création du DataModule associé à VisuHistoMandats", "&Historique des mandats",
         "Edition de l'historique des mandats", "Mandat", "Modification d'un historique de mandat", "Visualisation d'un historique de mandat", "Le mandat a été modifié !\rVoulez-vous éditer ses nouvelles valeurs ?",
         "PILVO : Erreur lors de l'affichage de la fiche détail d'un mandat", "PILVO : Erreur lors de l'édition de l'historique des mandats",
         "Impossible d'imprimer l'historique des mandats.", "Un service", 1},
        {"frmVisuHistoRecettes", "TfrmVisuHistoRecettes",
         "PILVO : Erreur à la création du DataModule associé à VisuHistoRecettes", "&Historique des recettes",
         "Edition de l'historique des recettes", "Ordre", "Modification d'un historique de recettes", "Visualisation d'un historique de recettes",
         "L'ordre de recette a été modifié !\rVoulez-vous éditer ses nouvelles valeurs ?",
         "PILVO : Erreur lors de l'affichage de la fiche détail d'un ordre de recette",
         "PILVO : Erreur lors de l'édition de l'historique des ordres de recettes",
         "Impossible d'imprimer l'historique des ordres de recettes.", "Un service", 2},
        {"frmVisuHistoReversements", "TfrmVisuHistoReversements",
         "PILVO : Erreur à la création du DataModule associé à VisuHistoReversements", "Historique des &reversements",
         "Edition de l'historique des reversements", "Ordre",
         "Modification d'un historique de reversement", "Visualisation d'un historique de reversement",
         "L'ordre de reversement a été modifié !\rVoulez-vous éditer ses nouvelles valeurs ?",
         "PILVO : Erreur lors de l'affichage de la fiche détail d'un ordre de reversement",
         "PILVO : Erreur lors de l'édition de l'historique des ordres de reversement",
         "Impossible d'imprimer l'historique des ordres de reversement.", "Un Service", 1},
        {"frmVisuHistoReductions", "TfrmVisuHistoReductions",
         "PILVO : Erreur à la création du DataModule associé à VisuHistoReductions", "H&istorique des réductions de recettes",
         "Edition de l'historique des réductions de recettes", "Ordre",
         "Modification d'un historique de réduction de recettes", "Visualisation d'un historique de réduction de recettes",
         "L'ordre de réduction de recettes a été modifié !\rVoulez-vous éditer ses nouvelles valeurs ?",
         "PILVO : Erreur lors de l'affichage de la fiche détail d'un ordre de réduction de recettes",
         "PILVO : Erreur lors de l'édition de l'historique des ordres de réductions de recettes",
         "Impossible d'imprimer l'historique des ordres de réductions de recettes.", "Un service", 2},
    };
    // There is no range check: the numeric value of the member is the index, so it must lie
    // between 0 and 3.
    return f[static_cast<int>(m)];
}

// Adds a labelled line to the form and returns it for Charger to fill. The field is disabled, so
// the user can neither type in it nor give it the focus; the parent widget owns it.
QLineEdit* champ(QFormLayout* f, const QString& libelle, QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setEnabled(false);
    f->addRow(libelle, e);
    return e;
}

}  // namespace

// ---- a history's document ----

TfrmDetailHistorique::TfrmDetailHistorique(histories::TdmHistorique& dm, int mode, std::int64_t id, int sorte, int nbListe, QWidget* owner)
    : QDialog(owner), dm_(dm), mode_(mode), sorte_(sorte), nbListe_(nbListe), id_(id) {
    // Mode 1 modifies and mode 2 views. The family supplies the title and the label of the
    // document number; only the counter, the OK button and the wording of the second button depend
    // on the mode.
    const TFamille& f = famille(dm.Membre());
    setWindowTitle(q(mode == 1 ? f.modification : f.visualisation));
    auto* formes = new QFormLayout;
    EdNoBordereau = champ(formes, q("Bordereau"), this);
    edNoDocument = champ(formes, q(f.numero), this);
    edService = champ(formes, q("Service"), this);
    edCompte = champ(formes, q("Compte"), this);
    edNatureOperation = champ(formes, q("Référence"), this);
    edMontant = champ(formes, q("Montant"), this);
    seNbPieces = new QSpinBox(this);
    seNbPieces->setRange(0, 9999);
    // The number of attached pieces is the single value that can be edited, between 0 and 9999,
    // and only in mode 1.
    seNbPieces->setEnabled(mode == 1);
    formes->addRow(q("Nb pièces jointes"), seNbPieces);
    btOK = new QPushButton(q("OK"), this);
    btCancel = new QPushButton(mode == 1 ? q("Annuler") : q("Fermer"), this);
    btOK->setVisible(mode == 1);
    auto* boutons = new QHBoxLayout;
    boutons->addStretch();
    boutons->addWidget(btOK);
    boutons->addWidget(btCancel);
    auto* v = new QVBoxLayout(this);
    v->addLayout(formes);
    v->addLayout(boutons);
    // The dialog is accepted only once the count has been saved. After a failure it stays open
    // with the value the user typed.
    connect(btOK, &QPushButton::clicked, this, guarded([this] {
                if (btOKClick()) accept();
            }));
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Reads the document again before showing it, comparing it with what the list displayed. The
// answer is mrYes when the dialog may open; any other answer makes ShowCreateModal give up without
// showing it.
int TfrmDetailHistorique::Charger() {
    histories::TDocumentHistorique doc;
    const int r = dm_.InfosCourantInchangees(id_, sorte_, nbListe_, doc);
    int reponse = mrYes;
    // Result 1 means the document has changed since the list was read: the user chooses whether to
    // see the new values. For the other results the answer keeps its initial mrYes and no question
    // is asked.
    if (r == 1) reponse = MessageDlgQOR(q(famille(dm_.Membre()).question), mtWarning, mbYesNo, 0);
    if (reponse != mrYes) return reponse;
    if (r != 2) {
        EdNoBordereau->setText(doc.bordereau);
        edNoDocument->setText(doc.numero);
        edService->setText(doc.service);
        edCompte->setText(doc.compte);
        edNatureOperation->setText(doc.reference);
        // A reversement is always shown in cents, whatever the year's decimals.
        edMontant->setText(dm_.Membre() == TMembre::Reversements ? formatAmount(doc.montant, 2) : MontantToStr(doc.montant));
        // From here the reference count is the one just read, no longer the one from the list. If
        // the list said 3 and the document now says 5, btOKClick passes 5 as the old count, which
        // is what the user has in front of him.
        nbListe_ = doc.nbPieces;
    }
    // Result 2 brings no document values: the text fields stay blank and the counter shows 0.
    seNbPieces->setValue(r == 2 ? 0 : doc.nbPieces);
    return mrYes;
}

bool TfrmDetailHistorique::btOKClick() {
    // The level is checked again: a view never writes.
    if (mode_ != 1) return false;
    // The old count goes along with the new one, so the data module knows which value the user
    // started from when it decides whether to save.
    const histories::TResultatMaj r = dm_.MajNbPieces(id_, nbListe_, seNbPieces->value());
    if (r.issue == histories::IssueMaj::Sauvee) return true;
    avertir(r.message);
    // A refusal is final for this dialog: OK is disabled and only closing remains. After any other
    // failure the button stays enabled and the user can try again.
    if (r.issue == histories::IssueMaj::Refusee) btOK->setEnabled(false);
    return false;
}

// Returns 1 when the count was saved and 2 in every other case: unknown mode, loading declined, or
// dialog closed. Callers reload their list only on 1.
int TfrmDetailHistorique::ShowCreateModal(histories::TdmHistorique& dm, int mode, std::int64_t id, int sorte, int nbListe, QWidget* owner) {
    if (mode != 1 && mode != 2) return 2;
    TfrmDetailHistorique d(dm, mode, id, sorte, nbListe, owner);
    if (d.Charger() != mrYes) return 2;
    return ExecuterDialogue(d) == QDialog::Accepted ? 1 : 2;
}

// ---- a history's list ----

TfrmVisuHistorique::TfrmVisuHistorique(TMembre membre, QWidget* parent) : TfrmModeleVisu(parent), membre_(membre) {
    const TFamille& f = famille(membre);
    setObjectName(q(f.objet));
    TdmMain* dm = dmMain();
    // Without the main data module there is no connection to work on, so construction stops here,
    // before the fallback below can apply.
    if (!dm) throw EQorError(q("QOR non initialisée"));
    // A data module that cannot be made is logged and the window opens empty.
    try {
        dm_ = std::make_unique<histories::TdmHistorique>(*dm, ContexteSession(), membre);
        tqGrilleVisu_.SetConnection(&dm->MyConnection());
    } catch (const std::exception&) {
        // The module may already exist if setting the connection is what failed. Dropping it
        // leaves one single state to test: the other methods take a null dm_ to mean that there is
        // nothing to read, modify or print.
        dm_.reset();
        LogWindowError(q(f.creation), q(f.fenetre) + q(".Create"));
    }
    if (QMenu* menu = MenuPropre(q(f.menu))) menu->menuAction()->setStatusTip(q(f.aide));
    RetirerActions({ActionAjouter, ActionSupprimer});
    cbSelection->clear();
    cbSelection->addItems({q("Tout"), q(f.service)});
    // The activated signal comes only from a choice by the user, not from changes made by code.
    // Refilling cbSearch and setting its index therefore reload nothing by themselves, and
    // Actualiser is called once, at the end, when the values are in place.
    connect(cbSelection, &QComboBox::activated, this, guarded([this](int) {
                cbSearch->clear();
                if (!dm_) return;
                const int selection = std::max(0, cbSelection->currentIndex());
                // The visible text and the identifier are stored together; code() later reads the
                // identifier back from the item's data. With "Tout" (selection 0) the value combo
                // is hidden.
                for (const auto& [texte, id] : dm_->RemplirValeursSelection(selection)) cbSearch->addItem(texte, id);
                cbSearch->setVisible(selection > 0);
                if (cbSearch->count() > 0) cbSearch->setCurrentIndex(0);
                Actualiser();
            }));
    connect(cbSearch, &QComboBox::activated, this, guarded([this](int) { Actualiser(); }));
    SetVisuOptions(voSelectionner);
    // The column that takes the spare width is the reference, fifth of the six visible ones. For
    // mandats this is 1 + 4 = 5, for recettes 2 + 4 = 6, since one more technical column is hidden
    // in front.
    SetColumnToResize(f.colonnes + 4);
    // A null amount shows as an empty cell, not as zero. The handler is set for both names an
    // amount can have in the lists, and before the first RefreshData so that the first display is
    // already formatted.
    const auto montant = [](const db::Field& c) { return c.IsNull() ? QString() : MontantToStr(c.AsCurrency()); };
    for (const char* c : {"SOMME", "MONTANT"}) tqGrilleVisu_.SetDisplayHandler(q(c), montant);
    // Called from a constructor, this runs the RefreshData of this class, never that of a class
    // derived from it.
    RefreshData();
}

// The data source lets go of the query before the window's members are destroyed, so the grid is
// not left reading a dataset that no longer exists.
TfrmVisuHistorique::~TfrmVisuHistorique() { dsGrilleVisu->SetDataset(nullptr); }

// The identifier chosen in the value combo, or "-1" when the combo is empty, as it is under
// "Tout". The list and the printout both use it, so they cover the same selection.
QString TfrmVisuHistorique::code() const {
    return cbSearch->currentIndex() >= 0 ? cbSearch->currentData().toString().trimmed() : q("-1");
}

void TfrmVisuHistorique::RefreshData() {
    if (!dm_) return;
    const int premiere = famille(membre_).colonnes;
    // Number of technical columns at the head of the query. With 2, columns 0 and 1 are hidden and
    // columns 2 to 7 receive titles 0 to 5; whatever follows is hidden too.
    RelireListe([&] {
        // The grid is detached while the query is redefined and attached again afterwards, so it
        // never displays a query in the middle of a change. Titles and hidden columns come last
        // because they apply to the columns of the new dataset.
        dsGrilleVisu->SetDataset(nullptr);
        dm_->DefinirRequeteGrilleVisu(tqGrilleVisu_, std::max(0, cbSelection->currentIndex()), code());
        dsGrilleVisu->SetDataset(&tqGrilleVisu_);
        const QString titres[] = {q("Date"), q("Bordereau"), q(famille(membre_).numero), q("Montant"),
                                  membre_ == TMembre::Reversements ? q("Référence") : q("Référence opération"), q("Nb pièces justificatives")};
        for (int c = 0; c < tqGrilleVisu_.FieldCount(); ++c) {
            const int k = c - premiere;
            DBGrid_VisuListe->setColumnHidden(c, k < 0 || k > 5);
            if (k >= 0 && k <= 5) dsGrilleVisu->SetColumnTitle(c, titres[k]);
        }
    });
    // The row may have changed or disappeared with the new selection, so the state of the actions
    // is worked out again explicitly.
    dsGrilleVisuDataChange();
}

// Common path of Modify and View. Mode 1 is refused unless the window is read-write, even if the
// action was somehow triggered; a negative identifier means that no row is current.
void TfrmVisuHistorique::VisuModif(int mode) {
    if (!dm_) return;
    if (mode == 1 && FormMode() != fmReadWrite) return;
    const std::int64_t id = GetIdCourant();
    if (id < 0) return;
    // Only the families with two hidden columns carry the kind of source, in column 1. The others
    // always pass 1.
    const bool sorte = famille(membre_).colonnes == 2;
    const int s = sorte ? tqGrilleVisu_.Fields(1).AsInteger() : 1;
    // A null count is taken as 0. This is the value the dialog compares with the stored one to
    // notice a change made since the list was read.
    const int nb = tqGrilleVisu_.FieldByName(q("NB_PIECES_MODIFIE")).IsNull() ? 0 : tqGrilleVisu_.FieldByName(q("NB_PIECES_MODIFIE")).AsInteger();
    try {
        if (TfrmDetailHistorique::ShowCreateModal(*dm_, mode, id, s, nb, this) == 1) Actualiser();
    } catch (const std::exception&) {
        // The failure is logged under the family's own window name, then thrown on: the caller
        // still learns of it, and the list is not reloaded.
        dmMain()->ServerLogClient().AddMsgInfo(q(famille(membre_).erreurDetail), q(famille(membre_).fenetre) + q(".VisuModif"));
        throw;
    }
}

void TfrmVisuHistorique::Modify() { VisuModif(1); }
void TfrmVisuHistorique::View() { VisuModif(2); }

void TfrmVisuHistorique::dsGrilleVisuDataChange() {
    // The module is tested first, so a window that opened without one simply has its row actions
    // disabled.
    const bool vide = !dm_ || GetIdCourant() < 0;
    ActionModifier->setEnabled(FormMode() == fmReadWrite && !vide);
    ActionVisualiser->setEnabled(!vide);
    ActionImprimer->setEnabled(!vide);
}

// Prints the rows of the current selection, not just the current row. Unlike VisuModif, an error
// stops here: it is logged and the user gets the family's message instead of the exception.
void TfrmVisuHistorique::Print() {
    if (!dm_) return;
    const TFamille& f = famille(membre_);
    try {
        auto r = histories::CreerFeuillet(membre_, histories::LignesFeuillet(dm_->Edition(std::max(0, cbSelection->currentIndex()), code())),
                                          TEntetePage::Lire(dmMain()->MyConnection(), ContexteSession().etablissementId), NbDecimales);
        report::ui::preview(*r, this);
    } catch (const std::exception&) {
        dmMain()->ServerLogClient().AddMsgError(q(f.erreurEdition), q(f.fenetre) + q(".Print"));
        avertir(q(f.impossible));
    }
}

// ---- a closed re-imputation ----

TfrmDetailReimputationHistorique::TfrmDetailReimputationHistorique(reimputation_history::TdmReimputationsHistorique& dm,
                                                                   const reimputation_history::TReimputationHistorique& h, QWidget* owner)
    : QDialog(owner), dm_(dm), h_(h) {
    setWindowTitle(q("Visualisation d'une réimputation historisée"));
    auto* formes = new QFormLayout;
    // The same dialog serves both types: a mandat is described by liquidation and supplier, an
    // order by recette and debtor, so the labels must follow the type of the row.
    const bool mandat = h.ligne.type == reimputations::trMandat;
    edOrigine = champ(formes, q("Origine"), this);
    edBordereau = champ(formes, q("Bordereau"), this);
    edPiece = champ(formes, mandat ? q("Mandat") : q("Ordre"), this);
    edLigne = champ(formes, mandat ? q("Liquidation") : q("Recette"), this);
    edMontant = champ(formes, q("Montant à réimputer"), this);
    edTiers = champ(formes, mandat ? q("Fournisseur") : q("Débiteur"), this);
    edService = champ(formes, q("Service"), this);
    edDomaine = champ(formes, q("Domaine"), this);
    edActivite = champ(formes, q("Activité"), this);
    edCompte = champ(formes, q("Compte"), this);
    edNature = champ(formes, q("Nature"), this);
    edNumero = champ(formes, q("Numéro"), this);
    edDate = champ(formes, q("Date de validation"), this);
    twLignes = new QTableWidget(0, 6, this);
    twLignes->setHorizontalHeaderLabels({q("Service"), q("Domaine"), q("Activité"), q("Compte"), q("Montant"), q("Disponible")});
    twLignes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    btFermer = new QPushButton(q("Fermer"), this);
    btFermer->setDefault(true);
    auto* v = new QVBoxLayout(this);
    v->addLayout(formes);
    v->addWidget(twLignes);
    v->addWidget(btFermer, 0, Qt::AlignRight);
    connect(btFermer, &QPushButton::clicked, this, &QDialog::reject);
}

// Fills the dialog from the database, not from the row of the list, which mostly serves to
// identify the re-imputation. Returns mrNo when it or its source can no longer be found, or when
// the user declines to see changed values; the dialog is then not shown.
int TfrmDetailReimputationHistorique::Charger() {
    const int r = dm_.InfosReimputationCouranteInchangees(h_);
    if (r == 2) {
        avertir(reimputations::textes::Supprimee());
        return mrNo;
    }
    // A certificate does not stop a view; a changed total asks first.
    if (r == 1 && MessageDlgQOR(q("La réimputation a été modifiée !\rVoulez-vous éditer ses nouvelles valeurs ?"), mtWarning, mbYesNo, 0) != mrYes)
        return mrNo;
    auto& ri = dm_.Reimputations();
    const auto& l = h_.ligne;
    const bool mandat = l.type == reimputations::trMandat;
    // The lookup leads from the re-imputation to the liquidation or recette it was made on. A
    // negative result means there is none, and the user gets the same message as for a deleted
    // re-imputation.
    const std::int64_t source = ri.SourceReimputation(l.id, l.type);
    if (source < 0) {
        avertir(reimputations::textes::Supprimee());
        return mrNo;
    }
    if (mandat) {
        // This data module exists for this one statement only; its result is copied into ch, which
        // is why the fields below can still read it.
        const auto ch = reversements::TdmReversements(*dmMain(), ContexteSession(), {}).ChargerLiquidationReversement(source);
        edBordereau->setText(ch.bordereau);
        edPiece->setText(ch.mandat);
        edLigne->setText(ch.ligne.texte);
        edMontant->setText(MontantToStr(ch.ligne.montant));
        edTiers->setText(ri.GetFournisseur(source));
        edOrigine->setText(q("Mandat"));
    } else {
        const auto ch = ri.ChargerRecetteReimputation(source);
        edBordereau->setText(ch.bordereau);
        edPiece->setText(ch.ordre);
        edLigne->setText(ch.ligne.texte);
        edMontant->setText(MontantToStr(ch.ligne.montant));
        edTiers->setText(ri.GetDebiteur(source));
        edOrigine->setText(ri.EstRecetteExterne(source) ? q("Recette Externe") : q("Recette Interne"));
    }
    reimputations::TLigneReimputation origine;
    // The origin codes are read by source and side, "D" for a mandat and "R" for an order. The
    // side must agree with the type that gave the source, as the same number could belong to a row
    // of each kind.
    ri.FillLigneReimputation(origine, source, mandat ? q("D") : q("R"));
    edService->setText(origine.codeService);
    edDomaine->setText(origine.codeDomaine);
    edActivite->setText(origine.codeActivite);
    edCompte->setText(origine.numeroCompte);
    std::vector<reimputations::TLigneRecue> lignes;
    ri.ChargerLignesReimputation(l.id, l.type, lignes);
    twLignes->setRowCount(static_cast<int>(lignes.size()));
    for (int i = 0; i < static_cast<int>(lignes.size()); ++i) {
        const auto& x = lignes[static_cast<std::size_t>(i)];
        // The six cells follow the order of the headers set in the constructor. The table takes
        // ownership of the items.
        const QString cellules[] = {x.codeService, x.codeDomaine, x.codeActivite, x.numeroCompte, MontantToStr(x.montant), MontantToStr(x.disponible)};
        for (int c = 0; c < 6; ++c) twLignes->setItem(i, c, new QTableWidgetItem(cellules[c]));
    }
    edNature->setText(l.budgetaire ? q("Budgétaire") : q("Comptable"));
    edNumero->setText(QString::number(h_.NumeroAffiche()));
    // A budgetary re-imputation shows the date of its validation, an accounting one the date of
    // its certificate. An invalid date leaves the field blank.
    const QDate d = l.budgetaire ? h_.dateValidation : h_.dateCertificat;
    edDate->setText(d.isValid() ? d.toString(q("dd/MM/yyyy")) : QString());
    return mrYes;
}

// Loading comes before display, so a message or a refusal in Charger never leaves a half-filled
// dialog on screen.
int TfrmDetailReimputationHistorique::ShowCreateModal(reimputation_history::TdmReimputationsHistorique& dm,
                                                      const reimputation_history::TReimputationHistorique& h, QWidget* owner) {
    TfrmDetailReimputationHistorique d(dm, h, owner);
    if (d.Charger() != mrYes) return 2;
    return ExecuterDialogue(d) == QDialog::Accepted ? 1 : 2;
}

// ---- the history of re-imputations ----

TfrmHistoriqueReimputations::TfrmHistoriqueReimputations(QWidget* parent) : TfrmModeleVisu(parent) {
    setObjectName(q("frmHistoriqueReimputations"));
    TdmMain* dm = dmMain();
    if (!dm) throw EQorError(q("QOR non initialisée"));
    try {
        // The module also receives the restrictions of the session's user. If it cannot be made
        // the error is logged and thrown on, so this window does not open empty as the four
        // document histories do.
        dm_ = std::make_unique<reimputation_history::TdmReimputationsHistorique>(*dm, ContexteSession(), RestrictionsSession(*dm));
    } catch (const std::exception&) {
        dm->ServerLogClient().AddMsgError(q("PILVO : Erreur à la création du DataModule associé à HistoriqueReimputations"),
                                          q("TfrmHistoriqueReimputations.Create"));
        throw;
    }
    tqGrilleVisu_.SetConnection(&dm->MyConnection());
    MenuPropre(q("Historique des réimputations"));
    for (QAction* a : {ActionAjouter, ActionModifier, ActionSupprimer}) a->setVisible(false);
    cbSelection->clear();
    cbSelection->addItems({q("Tout"), q("Type de réimputation"), q("Nature"), q("Bordereau - Mandat/Ordre"), q("Origine")});
    cbTri->clear();
    cbTri->addItems({q("Ordre chronologique"), q("Par Service")});
    connect(cbSelection, &QComboBox::activated, this, guarded([this](int) {
                cbSearch->clear();
                const int selection = std::max(0, cbSelection->currentIndex());
                // Here the value is its own key: the same text is displayed and stored as data,
                // and valeur() gives that text to the query.
                for (const QString& v : dm_->RemplirValeursSelectionHistorique(selection)) cbSearch->addItem(v, v);
                cbSearch->setVisible(selection > 0);
                if (cbSearch->count() > 0) cbSearch->setCurrentIndex(0);
                Actualiser();
            }));
    // Changing the value or the sort order only rereads the list; only the choice of a selection
    // refills the value combo.
    for (QComboBox* c : {cbSearch, cbTri}) connect(c, &QComboBox::activated, this, guarded([this](int) { Actualiser(); }));
    SetVisuOptions(voSelectionner | voTrier);
    SetColumnToResize(4);
    tqGrilleVisu_.SetDisplayHandler(q("SOMME"), [](const db::Field& f) { return f.IsNull() ? QString() : MontantToStr(f.AsCurrency()); });
    // Type 1 is a mandat and every other value reads as a recette, whereas the certificates' list
    // leaves an unknown type blank.
    tqGrilleVisu_.SetDisplayHandler(q("TYPE"), [](const db::Field& f) { return f.AsInteger() == 1 ? q("Mandat") : q("Recette"); });
    tqGrilleVisu_.SetDisplayHandler(q("RBUDGETAIRE"), [](const db::Field& f) {
        return f.AsString() == q("O") ? q("Oui") : f.AsString() == q("N") ? q("Non") : QString();
    });
    // The cell shows a mark, not the identifier: "O" as soon as a rejection is linked to the row,
    // nothing otherwise.
    tqGrilleVisu_.SetDisplayHandler(q("R_REJET_ID"), [](const db::Field& f) { return f.IsNull() ? QString() : q("O"); });
    // "Certificat/Réimput.": the validation's number for a budgetary one, the certificate's otherwise
    // (the grid shows a row with the dataset standing on it).
    tqGrilleVisu_.SetDisplayHandler(q("CER_NUMERO"), [this](const db::Field&) {
        // The field handed to the handler is ignored because the number depends on several columns
        // of the row. A number of 0 or less is shown as an empty cell.
        const int n = reimputation_history::LireReimputationHistorique(tqGrilleVisu_).NumeroAffiche();
        return n > 0 ? QString::number(n) : QString();
    });
    RefreshData();
}

TfrmHistoriqueReimputations::~TfrmHistoriqueReimputations() { dsGrilleVisu->SetDataset(nullptr); }

QString TfrmHistoriqueReimputations::valeur() const {
    return cbSearch->currentIndex() >= 0 ? cbSearch->currentData().toString().trimmed() : q("-1");
}

void TfrmHistoriqueReimputations::RefreshData() {
    RelireListe([&] {
        dsGrilleVisu->SetDataset(nullptr);
        dm_->DefinirRequeteGrilleVisu(tqGrilleVisu_, std::max(0, cbSelection->currentIndex()), valeur(), std::max(0, cbTri->currentIndex()));
        dsGrilleVisu->SetDataset(&tqGrilleVisu_);
    });
    // The row's columns, in the query's order; "Certificat/Réimput." shows the number or the certificate's.
    const char* const titres[] = {nullptr, "Certificat/Réimput.", nullptr, "Type", "Budgétaire", "Bordereau", "Mandat/Ordre", nullptr,
                                  nullptr, " Service ", nullptr, " Domaine ", nullptr, " Activité ", nullptr, " Compte ", "Montant",
                                  "Rejet", nullptr, nullptr, nullptr, nullptr, nullptr};
    // A null title means a hidden column. The table has 23 entries matched by position with the
    // fields of the query, so a column added or moved there must be added or moved here as well.
    // The second bound covers a query with fewer fields.
    for (int c = 0; c < 23 && c < tqGrilleVisu_.FieldCount(); ++c) {
        if (titres[c]) dsGrilleVisu->SetColumnTitle(c, q(titres[c]));
        DBGrid_VisuListe->setColumnHidden(c, !titres[c]);
    }
    dsGrilleVisuDataChange();
}

// The re-imputation on the current row, or one with the identifier -1 when the list is closed or
// empty. View and the state of the actions rely on this negative value instead of testing the
// query themselves.
reimputation_history::TReimputationHistorique TfrmHistoriqueReimputations::courante() {
    if (!tqGrilleVisu_.Active() || tqGrilleVisu_.IsEmpty()) {
        reimputation_history::TReimputationHistorique h;
        h.ligne.id = -1;
        return h;
    }
    return reimputation_history::LireReimputationHistorique(tqGrilleVisu_);
}

void TfrmHistoriqueReimputations::View() {
    const auto h = courante();
    if (h.ligne.id < 0) return;
    try {
        if (TfrmDetailReimputationHistorique::ShowCreateModal(*dm_, h, this) == 1) Actualiser();
    } catch (const std::exception&) {
        dmMain()->ServerLogClient().AddMsgInfo(q("PILVO : Erreur lors de l'affichage de la fiche détail d'une réimputation"),
                                               q("TfrmHistoriqueReimputations.VisuModif"));
        throw;
    }
}

void TfrmHistoriqueReimputations::dsGrilleVisuDataChange() {
    const bool vide = !dm_ || courante().ligne.id < 0;
    ActionVisualiser->setEnabled(!vide);
    ActionImprimer->setEnabled(!vide);
}

void TfrmHistoriqueReimputations::Print() {
    const int selection = std::max(0, cbSelection->currentIndex()), tri = std::max(0, cbTri->currentIndex());
    // The printout has its own query, so the list's query and its current row are left alone.
    // Being declared before the report, it also outlives it and stays open for the whole preview.
    db::Query edition(&dmMain()->MyConnection());
    dm_->DefinirRequeteEdition(edition, selection, valeur(), tri);
    edition.Open();
    // An empty result is announced and ends here: no blank report is previewed and the list is not
    // reread.
    if (edition.IsEmpty()) {
        avertir(q("Aucune réimputation historisée..."));
        return;
    }
    auto r = reimputations::CreerListeReimputations(edition, TEntetePage::Lire(dmMain()->MyConnection(), ContexteSession().etablissementId),
                                                    reimputation_history::TitreSelectionHistorique(selection, cbSearch->currentText(), tri),
                                                    NbDecimales, true);
    report::ui::preview(*r, this);
    Actualiser();
}

// ---- the certificates ----

TfrmVisuCertificats::TfrmVisuCertificats(QWidget* parent) : TfrmModeleVisu(parent) {
    setObjectName(q("frmVisuCertificats"));
    TdmMain* dm = dmMain();
    if (!dm) throw EQorError(q("QOR non initialisée"));
    // A failure here is not caught: it leaves the constructor, and ShowCreate logs it.
    dm_ = std::make_unique<certificates::TdmCertificats>(*dm, ContexteSession());
    tqGrilleVisu_.SetConnection(&dm->MyConnection());
    ActionEditionCertificats = new QAction(q("&Editer..."), this);
    AppliquerConseil(ActionEditionCertificats, q("Editer|Editer les certificats en attente"));
    ActionReEdition = new QAction(q("&Rééditer..."), this);
    AppliquerConseil(ActionReEdition, q("Rééditer|Rééditer les certificats sélectionnés"));
    ActionActualiser->setText(q("&Actualiser"));
    AppliquerConseil(ActionActualiser, q("Actualiser|Actualiser les informations concernant les certificats de réimputation"));
    if (QMenu* menu = MenuPropre(q("&Documents de réimputations"), {ActionEditionCertificats, ActionReEdition, ActionActualiser}))
        menu->menuAction()->setStatusTip(q("Edition des certificats de reimputation"));
    for (QAction* a : {ActionAjouter, ActionModifier, ActionSupprimer, ActionVisualiser, ActionImprimer}) a->setVisible(false);
    // Two panels side by side: on the left the tree under its title, on the right the list's title
    // over the grid; the template's selection rows are not shown.
    auto* pnMaitre = new QFrame(this);
    pnMaitre->setObjectName(q("pnMaitre"));
    pnMaitre->setFrameShape(QFrame::StyledPanel);
    auto* gauche = new QVBoxLayout(pnMaitre);
    gauche->setContentsMargins(0, 0, 0, 0);
    gauche->setSpacing(0);
    lbMaitre = new QLabel(q("Certificats de réimputation"), pnMaitre);
    lbMaitre->setStyleSheet(q("font-weight: bold"));
    lbMaitre->setAlignment(Qt::AlignCenter);
    tvMaitre = new QTreeWidget(pnMaitre);
    tvMaitre->setHeaderHidden(true);
    // The order of the two nodes matters: edites() recognises the printed certificates by the
    // second position, not by the text.
    tvMaitre->addTopLevelItems({new QTreeWidgetItem({q("En attente")}), new QTreeWidgetItem({q("Edités")})});
    gauche->addWidget(lbMaitre);
    gauche->addWidget(tvMaitre, 1);
    lbTitre = new QLabel(listArea());
    lbTitre->setStyleSheet(q("font-weight: bold"));
    lbTitre->setAlignment(Qt::AlignCenter);
    // The title goes just above the grid, at the grid's present index. This is possible only if
    // the list area is laid out in a box layout, hence the cast.
    if (auto* liste = qobject_cast<QBoxLayout*>(listArea()->layout())) liste->insertWidget(liste->indexOf(DBGrid_VisuListe), lbTitre);
    auto* panneaux = new QSplitter(Qt::Horizontal, this);
    panneaux->setObjectName(q("spPanneaux"));
    panneaux->setChildrenCollapsible(false);
    // The splitter must take the place of the list area while that area is still in the window's
    // layout. Moving the area into the splitter first would remove it from the layout, and there
    // would be nothing left to replace.
    layout()->replaceWidget(listArea(), panneaux);
    panneaux->addWidget(pnMaitre);
    panneaux->addWidget(listArea());
    panneaux->setStretchFactor(1, 1);
    // The left panel starts wide enough for its bold title plus 16 pixels. With a panel hint of
    // 150 and a title of 170 it gets 186. When the window grows, the stretch factor gives the
    // extra width to the list.
    panneaux->setSizes({std::max(pnMaitre->sizeHint().width(), lbMaitre->sizeHint().width() + 16), 600});
    // The first node is chosen before the signal is connected, so the list is read only once, by
    // the RefreshData at the end.
    tvMaitre->setCurrentItem(tvMaitre->topLevelItem(0));
    connect(tvMaitre, &QTreeWidget::currentItemChanged, this, guarded([this](QTreeWidgetItem*, QTreeWidgetItem*) { Actualiser(); }));
    connect(ActionEditionCertificats, &QAction::triggered, this, guarded([this] { ActionEditionCertificatsExecute(); }));
    connect(ActionReEdition, &QAction::triggered, this, guarded([this] { ActionReEditionExecute(); }));
    // Several rows can be selected at once, since ActionReEditionExecute reprints the whole
    // selection.
    DBGrid_VisuListe->setSelectionMode(QAbstractItemView::ExtendedSelection);
    SetVisuOptions(0);
    SetColumnToResize(13);
    tqGrilleVisu_.SetDisplayHandler(q("SOMME"), [](const db::Field& f) { return f.IsNull() ? QString() : MontantToStr(f.AsCurrency()); });
    tqGrilleVisu_.SetDisplayHandler(q("TYPE"), [](const db::Field& f) {
        return f.AsInteger() == 1 ? q("Mandat") : f.AsInteger() == 2 ? q("Recette") : QString();
    });
    RefreshData();
}

TfrmVisuCertificats::~TfrmVisuCertificats() { dsGrilleVisu->SetDataset(nullptr); }

// Returns the window, or null when opening it failed; the failure is logged and not thrown on.
// Override cursors still stacked are all removed before returning, so a wait cursor cannot outlast
// an interrupted opening.
TfrmVisuCertificats* TfrmVisuCertificats::ShowCreate(const QString& caption, TFormMode mode) {
    const QString echec = q("PILVO : Impossible d'ouvrir la fenêtre 'Certificats de réimputation'");
    const QString origine = q("TfrmVisuCertificats.ShowCreate");
    TfrmVisuCertificats* w = nullptr;
    try {
        w = openWindow<TfrmVisuCertificats>(
            caption,
            [&](TfrmVisuCertificats& f) {
                // A failure here leaves the window open as far as it was prepared, as any list window's.
                try {
                    f.SetFormMode(mode);
                    // The options are set again after the form mode, unless the window reports
                    // that it was closed at once.
                    if (!f.ClosedAtOnce()) f.SetVisuOptions(0);
                } catch (const std::exception&) {
                    LogWindowError(echec, origine);
                }
            },
            echec);
    } catch (const std::exception&) {
        LogWindowError(echec, origine);
    }
    while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
    return w;
}

// False for the first node and also when no node is current, so the pending list is the default.
bool TfrmVisuCertificats::edites() const { return tvMaitre->currentItem() == tvMaitre->topLevelItem(1); }

void TfrmVisuCertificats::RefreshData() {
    const bool e = edites();
    RelireListe([&] {
        dsGrilleVisu->SetDataset(nullptr);
        dm_->DefinirRequeteGrilleVisu(tqGrilleVisu_, e);
        dsGrilleVisu->SetDataset(&tqGrilleVisu_);
    });
    const char* const titres[] = {nullptr, "Certificat", "Type", "Bordereau", "Mandat/Ordre", nullptr, "Service", nullptr, " Domaine ",
                                  nullptr, " Activité ", nullptr, " Compte ", "Montant"};
    for (int c = 0; c < 14 && c < tqGrilleVisu_.FieldCount(); ++c) {
        // The certificate number, column 1, is displayed only for printed certificates. The other
        // titled columns are visible in both lists.
        const bool visible = titres[c] && (c != 1 || e);
        if (titres[c]) dsGrilleVisu->SetColumnTitle(c, q(titres[c]));
        DBGrid_VisuListe->setColumnHidden(c, !visible);
    }
    lbTitre->setText(e ? q("Certificats de réimputations déjà édités") : q("Réimputations en attente d'édition"));
    dsGrilleVisuDataChange();
}

void TfrmVisuCertificats::dsGrilleVisuDataChange() {
    const bool e = edites();
    // "&Editer..." only for read-write (checked again in its handler).
    ActionEditionCertificats->setVisible(FormMode() == fmReadWrite);
    // Printing applies to the pending list and needs read-write access; reprinting applies to the
    // printed list and does not depend on the form mode. The two actions are therefore never
    // enabled together.
    ActionEditionCertificats->setEnabled(!e && FormMode() == fmReadWrite);
    ActionReEdition->setEnabled(e);
}

namespace {
// The signatories and, for an annex with separate accounts that names one, its support establishment.
certificates::TSignataires signatairesCertificats(certificates::TdmCertificats& dm) {
    certificates::TSignataires s = dm.LireSignataires();
    // The support stays as the data module read it when there is no current establishment, when
    // its structure is of another type or when its name is blank. Otherwise it becomes the trimmed
    // name, a space, and the postcode and town.
    if (const TEtablissement* e = EtablissementCourant; e && e->TYPE_STRUCTURE == 3 && !e->NomEtabSupport.trimmed().isEmpty())
        s.support = e->NomEtabSupport.trimmed() + q(" ") + e->CPVilleEtabSupport.trimmed();
    return s;
}
}  // namespace

void TfrmVisuCertificats::ActionEditionCertificatsExecute() {
    // The right is checked again here because hiding or disabling the action is only a matter of
    // display.
    if (FormMode() != fmReadWrite) return;
    const TEntetePage entete = TEntetePage::Lire(dmMain()->MyConnection(), ContexteSession().etablissementId);
    const certificates::TSignataires signataires = signatairesCertificats(*dm_);
    // The certificates are kept only when the preview reports the print completed.
    const certificates::TResultatEdition r = dm_->Editer([&](db::Dataset& lignes) {
        auto rapport = certificates::CreerCertificats(lignes, entete, signataires, NbDecimales);
        // The result of the preview goes back to Editer as the answer of the callback, and the
        // outcome of the edition rests on it. The heading and signatories are read beforehand, and
        // the callback uses them by reference while the call lasts.
        return report::ui::preview(*rapport, this);
    });
    avertir(r.message);
    // Rows that have just been printed no longer belong in the pending list, so it is read again
    // whatever the outcome.
    Actualiser();
}

void TfrmVisuCertificats::ActionReEditionExecute() {
    std::vector<std::int64_t> ids;
    if (tqGrilleVisu_.Active()) {
        const int courant = tqGrilleVisu_.RecNo();
        for (const QModelIndex& i : DBGrid_VisuListe->selectionModel()->selectedRows()) {
            // Grid rows count from 0 and records from 1, so the first row is record 1. The query
            // has to stand on a record for its identifier, field 0, to be read.
            tqGrilleVisu_.SetRecNo(i.row() + 1);
            ids.push_back(tqGrilleVisu_.Fields(0).AsLargeInt());
        }
        // Collecting the identifiers moved the query, so it is put back on the record the user was
        // on. If it had no position before, it is left where it is.
        if (courant > 0) tqGrilleVisu_.SetRecNo(courant);
    }
    const TEntetePage entete = TEntetePage::Lire(dmMain()->MyConnection(), ContexteSession().etablissementId);
    const certificates::TSignataires signataires = signatairesCertificats(*dm_);
    const certificates::TResultatEdition r = dm_->Reediter(ids, [&](db::Dataset& lignes) {
        auto rapport = certificates::CreerCertificats(lignes, entete, signataires, NbDecimales);
        return report::ui::preview(*rapport, this);
    });
    avertir(r.message);
}

void RegisterHistoryWindows() {
    // The establishment is asked for at each opening, not at registration, so the caption follows
    // the current session. The openers copy this function because they live on after the
    // registration returns.
    const auto etab = [] { return ContexteSession().etablissementId; };
    TMainForm::RegisterOpener(q("ActionDepDocHistoMandats"), [etab](const ActionDef&, TFormMode mode) {
        TfrmModeleVisu::ShowCreate<TfrmVisuHistoMandats>(q("Historiques des mandats - ") + etab(), mode, voSelectionner);
    });
    TMainForm::RegisterOpener(q("ActionDepDocHistoReversements"), [etab](const ActionDef&, TFormMode mode) {
        TfrmModeleVisu::ShowCreate<TfrmVisuHistoReversements>(q("Historiques des reversements - ") + etab(), mode, voSelectionner);
    });
    TMainForm::RegisterOpener(q("ActionRecDocHistoRecettes"), [etab](const ActionDef&, TFormMode mode) {
        TfrmModeleVisu::ShowCreate<TfrmVisuHistoRecettes>(q("Historiques des recettes - ") + etab(), mode, voSelectionner);
    });
    TMainForm::RegisterOpener(q("ActionRecDocHistoReductions"), [etab](const ActionDef&, TFormMode mode) {
        TfrmModeleVisu::ShowCreate<TfrmVisuHistoReductions>(q("Historiques des réductions de recettes - ") + etab(), mode, voSelectionner);
    });
    TMainForm::RegisterOpener(q("ActionHistoriqueDesReimputations"), [etab](const ActionDef&, TFormMode mode) {
        // This list can be sorted as well as filtered, so the opener passes both options, the same
        // pair its constructor sets.
        TfrmModeleVisu::ShowCreate<TfrmHistoriqueReimputations>(q("Historique des réimputations - ") + etab(), mode,
                                                                voSelectionner | voTrier);
    });
    TMainForm::RegisterOpener(q("ActionDocumentsReimputations"), [etab](const ActionDef&, TFormMode mode) {
        // The certificates go through their own ShowCreate, which keeps the selection rows hidden,
        // and not through the template's.
        TfrmVisuCertificats::ShowCreate(q("Documents de réimputations - ") + etab(), mode);
    });
}

}  // namespace qor::pilvo::corrections
