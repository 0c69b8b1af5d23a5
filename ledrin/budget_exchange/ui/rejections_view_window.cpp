/*
 * Shows the rejections waiting to be sent and the sets already sent as a tree, lists the chosen
 * node's rows in a grid, and prints or sends from that choice. `dm_` supplies the nodes and the
 * queries, while the base class holds the widgets and calls `selectionner` when the current node
 * changes. The choice is kept nowhere but in the tree: printing, sending and refreshing read the
 * level, id and code back from the current item. The constructor, a refresh and a sending all go
 * through `ConstruireArbre`, which ends by selecting a node and loading its rows.
 */
#include "ledrin/budget_exchange/ui/rejections_view_window.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QTableView>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cstring>

#include "framework/data_module.h"
#include "framework/main_data_module.h"
#include "framework/report_heading.h"
#include "framework/ui/dataset_model.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/list_window.h"
#include "framework/ui/main_form.h"
#include "framework/ui/session.h"
#include "ledrin/budget_exchange/ui/rejections_set_window.h"
#include "platform/report/dataset_source.h"
#include "platform/report/ui/preview_dialog.h"

namespace qor::ledrin::budget_exchange {

namespace {

// The printed list of a node: a group per heading, the total, the legend of the codes.
std::unique_ptr<report::Report> ListeRejets(db::Query& lignes, const TEntetePage& entete, const QString& titre,
                                             const QString& comptable) {
    using report::Band;
    using report::BandKind;
    auto r = std::make_unique<report::Report>();
    r->setTitle(QStringLiteral("Aperçu avant impression de la liste des rejets"));
    r->setDocumentName(QStringLiteral("Rejets"));
    r->pageSetup().orientation = report::Orientation::Landscape;
    r->pageSetup().margins = QMarginsF(6.35, 6.35, 6.35, 6.35);
    // The report reads its rows from `lignes` through this source and holds no copy made here, so
    // the query has to outlive the report.
    r->setDataSource(std::make_unique<report::DatasetSource>(lignes));
    AjouterEntetePage(*r, entete, titre, QStringLiteral("Exercice "), TStyleEntete::AcademieDe);
    r->addSum(QStringLiteral("total"), QStringLiteral("MONTANT"));
    report::Group& g = r->addGroup(QStringLiteral("niveau"), QStringLiteral("SOUS_NIVEAU"));
    g.header().addField(QStringLiteral("SOUS_NIVEAU"), QRectF(0, 0, 100, 5)).setBold(true);
    struct Colonne {
        const char* titre;
        const char* champ;
        double l;
    };
    // `l` is a column's width, and its left edge is the sum of the widths before it: Service and
    // Compte put Montant at 18 + 20 = 38, and the ten widths add up to 284, the width of the
    // legend's memos. Changing one moves the columns to its right, but not the positions written
    // as plain numbers below: 116 for the invoice number and 38 for the total.
    const Colonne colonnes[] = {{"Service", "SERVCODE", 18},     {"Compte", "NCMPTE", 20},     {"Montant", "MONTANT", 28},
                                {"Fournisseur / Débiteur", "FOURNISSEUR", 50}, {"Référence", "TRREF", 45},
                                {"Bord.", "BORDEREAU", 14},      {"Ordre/Certif.", "ORDRE_CERTIFICAT", 20},
                                {"Origine", "ECRCOD", 14},       {"Motif", "REJET", 12},       {"Commentaire", "COMMENTAIRE_REJET", 63}};
    Band& detail = r->addBand(BandKind::Detail);
    double x = 0;
    for (const Colonne& c : colonnes) {
        g.header().addText(QString::fromUtf8(c.titre), QRectF(x, 6, c.l, 5)).setBold(true);
        const bool montant = QLatin1String(c.champ) == QLatin1String("MONTANT");
        auto& f = detail.addField(QString::fromLatin1(c.champ), QRectF(x, 0, c.l - 1, 5), montant ? entete.masqueMontant : QString());
        if (montant) f.setAlignment(Qt::AlignRight);
        x += c.l;
    }
    g.header().addText(QStringLiteral("N° Facture/Avoir"), QRectF(116, 11, 45, 4));
    g.header().setHeight(16);
    // The invoice or credit note's number under the reference, as the captions stand.
    detail.addField(QStringLiteral("NO_FACTURE"), QRectF(116, 4.5, 44, 4.5));
    // The second line of a row ends at 4.5 + 4.5 = 9, so a lower band would not hold it.
    detail.setHeight(9.5);
    Band& fin = r->addBand(BandKind::Summary);
    fin.addText(QStringLiteral("Total du transfert :"), QRectF(0, 2, 38, 5)).setBold(true);
    // Placed at 38 with a width of 28 so that the total stands under the Montant column.
    fin.addVariable(QStringLiteral("total"), report::VariableView::Current, QRectF(38, 2, 28, 5), entete.masqueMontant)
        .setAlignment(Qt::AlignRight);
    const char* const legende[] = {
        "Origine",
        "     MD = Mandatement, RC = Ordre de Recette,  RM = Recettes mémoires, RE = Recettes externes, AO = Dépense avant "
        "Ordonnancement,  RG = Dépense Régisseur, RV = Ordre de Reversement,  ",
        "     AR = Annulation de Recette,  AM = Annulation  de recettes mémoires, AE = Annulation  de recettes externes, MR = "
        "Mandat Réimputé, RR = Recette Réimputée, MX = Mandat d'extourne, RX = Recette d'extourne.",
        "Motif",
        "     D = Dépassement de crédits, I = Imputation Incorrecte, R = Pièce d'origine Rejetée,  N = Compte anormalement "
        "négatif,  A = Autre, T = Pièce déjà traitée, P = Pièce d'origine manquante, M = Avoir précédent non traité."};
    double y = 10;
    for (const char* l : legende) {
        // A heading is told from its explanation by length alone: "Origine" has 7 bytes and
        // "Motif" 5, while the explanations are far longer. A new heading of 10 bytes or more
        // would lose its bold type and take the taller box; an accented letter counts for two, as
        // the text is UTF-8.
        const bool rubrique = std::strlen(l) < 10;
        auto& t = fin.addMemo(QString::fromUtf8(l), QRectF(0, y, 284, rubrique ? 5 : 9));
        t.setBold(rubrique);
        y += rubrique ? 5 : 9;
    }
    // The five legend entries move `y` from 10 by 5, 9, 9, 5 and 9 to 47, which puts the signature
    // at 51 and makes the band 58 high.
    fin.addText(QStringLiteral("L'Agent comptable, ") + comptable, QRectF(180, y + 4, 104, 5));
    fin.setHeight(y + 11);
    return r;
}

}  // namespace

TfrmVisuRejet::TfrmVisuRejet(TdmMain& dm, const SessionContext& session, int niveauAcces, QWidget* parent)
    : TfrmArbreJeux(dm, session, niveauAcces,
                    {QStringLiteral("Rejets"), 350,
                     QStringLiteral("Imprimer |Liste des rejets de la réception sélectionnée"),
                     QStringLiteral("Transférer"), QStringLiteral("Rejets du comptable"), QStringLiteral("&Rejets"),
                     QStringLiteral("Edition des documents des rejets du comptable")},
                    parent),
      dm_(std::make_unique<TdmVisuRejet>(dm, session)) {
    // Called in the body because it needs both the base class's widgets and `dm_`, and because
    // `selectionner` resolves to this class's version only once the base constructor is done.
    ConstruireArbre(-1, QString(), true);
}

TfrmVisuRejet::~TfrmVisuRejet() = default;

TfrmVisuRejet* TfrmVisuRejet::ShowCreate(int niveauAcces) {
    return MontrerFenetreJeux<TfrmVisuRejet>(niveauAcces, QStringLiteral("LEDRIN : Impossible d'ouvrir la fenêtre Rejets"),
                                             QStringLiteral("TfrmVisuRejet.ShowCreate"));
}

// `transfert` and `code` name the node to select once the tree is rebuilt: (7, "") gives set 7,
// (7, "X") its kind X, and (-1, "") the waiting node. The root carries the id -1 as well, so it
// has to be asked for with `racine`.
void TfrmVisuRejet::ConstruireArbre(std::int64_t transfert, const QString& code, bool racine) {
    const std::vector<TNoeudRejets> noeuds = dm_->ConstruireArbre();
    QTreeWidgetItem* tete = commencerArbre(QStringLiteral("Les Transferts de Rejets"));
    QTreeWidgetItem* choisi = nullptr;
    for (const TNoeudRejets& n : noeuds) {
        QTreeWidgetItem* t = ajouterJeu(tete, n.texte, n.id, n.date.date());
        if (n.id == transfert && code.isEmpty()) choisi = t;
        for (const TGroupeRejets* g : n.groupes) {
            QTreeWidgetItem* gi = ajouterSousNoeud(t, g->texte, n.id, g->code);
            if (n.id == transfert && g->code == code) choisi = gi;
        }
    }
    // A node that is no longer in the list leaves `choisi` null, and the selection falls back to
    // the root.
    if (racine || !choisi) choisi = tete;
    terminerArbre(tete, choisi);
}

void TfrmVisuRejet::selectionner(QTreeWidgetItem* item) {
    if (!item) return;
    // The grid may still be showing one of `dm_`'s queries, so the model lets go of it before they
    // are run again for the new node.
    modele_->SetDataset(nullptr);
    db::Query* q = nullptr;
    const int niveau = Niveau(item);
    if (niveau == Racine) {
        titre_->setText(QStringLiteral("Les Transferts de rejets"));
        q = &dm_->VoirListeReceptions();
    } else if (niveau == Transfert) {
        titre_->setText(Id(item) == -1 ? item->text(0) : QStringLiteral(" Rejets ") + item->text(0));
        // An empty code asks for the rows of all kinds; a kind's node passes its own code with the
        // id of its set.
        q = &dm_->VoirListeRejets(Id(item), QString());
    } else {
        titre_->setText(QStringLiteral(" Rejets ") + item->text(0) + QStringLiteral(" - transfert du ") +
                        DateJeu(item).toString(QStringLiteral("dd/MM/yyyy")));
        q = &dm_->VoirListeRejets(Id(item), Code(item));
    }
    montrerLignes(*q, niveau == Racine,
                  {QStringLiteral("Service"), QStringLiteral("Compte"), QStringLiteral("Montant"),
                   QStringLiteral("Bordereau"), QStringLiteral("Ordre/Certif."),
                   QStringLiteral("               Origine              "),
                   QStringLiteral("               Motif              ")},
                  niveau != Racine);
    // The seven titles above cover columns 0 to 6, and the fields after them stay out of sight.
    // Hiding belongs to the grid and outlasts a change of query, so each column is set both ways;
    // otherwise the root's list would inherit the hidden ones.
    for (int c = 0; c < q->FieldCount(); ++c) grille_->setColumnHidden(c, niveau != Racine && c >= 7);
    const bool actif = niveau != Racine && !q->IsEmpty();
    actLister_->setEnabled(actif);
    actTransfert_->setEnabled(actif);
}

void TfrmVisuRejet::Actualiser() {
    QTreeWidgetItem* i = tvMaitre_->currentItem();
    // The id, level and code are read from the item before the call, because rebuilding the tree
    // deletes it.
    ConstruireArbre(Id(i), Niveau(i) == Groupe ? Code(i) : QString(), Niveau(i) == Racine);
}

void TfrmVisuRejet::Transferer() {
    QTreeWidgetItem* i = tvMaitre_->currentItem();
    if (!i || Niveau(i) == Racine || !actTransfert_->isEnabled()) return;
    // The waiting node's -1 opens a new set, and another id produces that set again. A kind's node
    // carries the id of its set, so choosing a kind still sends the whole set.
    ouvrirEnvoi<TfrmTransfertRejet>(Id(i));
    // After a sending the root is selected, whatever was before.
    ConstruireArbre(-1, QString(), true);
}

void TfrmVisuRejet::Imprimer() {
    QTreeWidgetItem* i = tvMaitre_->currentItem();
    if (!i || Niveau(i) == Racine) return;
    const std::int64_t id = Id(i);
    const TEntetePage entete = TEntetePage::Lire(main_.MyConnection(), session_.etablissementId);
    const QString titre =
        id == -1 ? QStringLiteral("LISTE DES REJETS EN ATTENTE LE ") + entete.Date(session_.dateTravail)
                 : QStringLiteral("LISTE DES REJETS DU ") + entete.Date(DateJeu(i));
    // No code is passed, so the list covers the whole set even when one of its kinds is selected;
    // the report's groups separate the headings.
    db::Query& lignes = dm_->remplirqrImp(id);
    auto etat = ListeRejets(lignes, entete, titre, dm_->Comptable());
    report::ui::preview(*etat, this);
}

void RegisterRejectionWindows() {
    TMainForm::RegisterOpener(QStringLiteral("ActionEcrAutoRejets"), [](const ActionDef&, TFormMode mode) {
        // Level 3 is the one that shows the transfer action, 1 gives a window that reads and
        // prints, and 0 opens no new window, though one already open is still brought forward.
        TfrmVisuRejet::ShowCreate(mode == fmReadWrite ? 3 : mode == fmReadOnly ? 1 : 0);
    });
}

}  // namespace qor::ledrin::budget_exchange
