/*
 * Shows the provisional items as a tree of sets and kinds beside a grid, and sends or prints what
 * is selected. RafraichirArbre rebuilds the tree from the data module and chooses the node to
 * select; selectionner then loads that node's lines into the grid and decides which actions are
 * enabled. Sending and printing start from the tree's current node and do nothing at the root. The
 * id -1 stands for the items still waiting, other set nodes carrying the id of a transfer.
 */
#include "ledrin/budget_exchange/ui/provisional_items_window.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QTableView>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "framework/data_module.h"
#include "framework/main_data_module.h"
#include "framework/report_heading.h"
#include "framework/ui/dataset_model.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/list_window.h"
#include "framework/ui/main_form.h"
#include "framework/ui/session.h"
#include "ledrin/budget_exchange/ui/reversal_set_window.h"
#include "platform/report/dataset_source.h"
#include "platform/report/ui/preview_dialog.h"

namespace qor::ledrin::budget_exchange {

namespace {

// The printed list of a node: a group per word (MANDATS, RECETTES) with its total.
std::unique_ptr<report::Report> ListePrevisionnels(db::Query& lignes, const TEntetePage& entete, const QString& titre) {
    using report::Band;
    using report::BandKind;
    auto r = std::make_unique<report::Report>();
    r->setTitle(QStringLiteral("Aperçu avant impression de la liste des mandats et ordres de recettes prévisionnels"));
    r->setDocumentName(QStringLiteral("Mandats et recettes previsionnels"));
    r->pageSetup().orientation = report::Orientation::Landscape;
    r->pageSetup().margins = QMarginsF(6.35, 6.35, 6.35, 6.35);
    r->setDataSource(std::make_unique<report::DatasetSource>(lignes));
    AjouterEntetePage(*r, entete, titre, QStringLiteral("Exercice :"), TStyleEntete::EtatAdresse);
    report::Group& g = r->addGroup(QStringLiteral("groupe"), QStringLiteral("GROUPE"));
    g.header().addField(QStringLiteral("GROUPE"), QRectF(0, 0, 100, 5)).setBold(true);
    // Reset with each group, so the footer shows the total of its own word and not a running total
    // of the list.
    r->addSum(QStringLiteral("total"), QStringLiteral("MONTANT")).resetOnGroup(QStringLiteral("groupe"));
    // One printed column: its heading, the field it reads and its width. An empty heading prints
    // no text above the column.
    struct Colonne {
        const char* titre;
        const char* champ;
        double l;
    };
    // The widths add up to 275 (20 + 22 + 30 + 55 + 14 + 70 + 22 + 22 + 20), a sum to check
    // against the landscape page when one is widened. The headings hold accents and are read as
    // UTF-8, while the field names are plain Latin-1.
    const Colonne colonnes[] = {{"Service", "SERVCODE", 20},
                                {"Compte", "NCMPTE", 22},
                                {"Montant", "MONTANT", 30},
                                {"Fournisseur / Débiteur", "FGRSOC", 55},
                                {"", "FGNUM", 14},
                                {"Référence", "TRREF", 70},
                                {"Bordereau/ordre-mandat", "BORD", 22},
                                {"", "NORD", 22},
                                {"Origine", "ECRCOD", 20}};
    Band& detail = r->addBand(BandKind::Detail);
    double x = 0;
    // x is the left edge of the column, the sum of the widths before it: Montant starts at 20 + 22
    // = 42. The heading takes the full width and the field one unit less, which keeps neighbouring
    // values apart.
    for (const Colonne& c : colonnes) {
        if (*c.titre) g.header().addText(QString::fromUtf8(c.titre), QRectF(x, 6, c.l, 5)).setBold(true);
        // Only the amount takes the establishment's amount mask and the right alignment; the other
        // fields get an empty mask.
        const bool montant = QLatin1String(c.champ) == QLatin1String("MONTANT");
        auto& f = detail.addField(QString::fromLatin1(c.champ), QRectF(x, 0, c.l - 1, 5),
                                  montant ? entete.masqueMontant : QString());
        if (montant) f.setAlignment(Qt::AlignRight);
        x += c.l;
    }
    g.header().setHeight(12);
    g.setKeepTogether(true);
    detail.setHeight(5);
    // These positions repeat the column table by hand: 22 is the left edge of Compte, 42 and 30
    // are the edge and width of Montant. A change to the first three widths must be carried over
    // here, or the total no longer stands under its column.
    g.footer().addText(QStringLiteral("Total"), QRectF(22, 1, 20, 5)).setBold(true);
    g.footer()
        .addVariable(QStringLiteral("total"), report::VariableView::Current, QRectF(42, 1, 30, 5), entete.masqueMontant)
        .setAlignment(Qt::AlignRight);
    g.footer().setHeight(8);
    return r;
}

}  // namespace

TfrmVisuTransfertExtourne::TfrmVisuTransfertExtourne(TdmMain& dm, const SessionContext& session, int niveauAcces,
                                                     QWidget* parent)
    : TfrmArbreJeux(dm, session, niveauAcces,
                    {QStringLiteral("Mandats et ordres de recettes prévisionnels (Extourne)"), 750,
                     QStringLiteral("Imprimer |Liste des mandats et recettes prévisionnels à transférer"),
                     QStringLiteral("Transfert"), QStringLiteral("Mandats et ordres de recettes prévisionnels"),
                     QStringLiteral("E&xtourne"),
                     QStringLiteral("Edition des documents des mandats et recettes prévisionnels")},
                    parent),
      dm_(std::make_unique<TdmVisuTransfertExtourne>(dm, session)) {
    // The first fill has to wait for this body, since it reads dm_, which is built after the base
    // class.
    RafraichirArbre(-2, QString());
}

TfrmVisuTransfertExtourne::~TfrmVisuTransfertExtourne() = default;

TfrmVisuTransfertExtourne* TfrmVisuTransfertExtourne::ShowCreate(int niveauAcces) {
    return MontrerFenetreJeux<TfrmVisuTransfertExtourne>(niveauAcces,
                                                         QStringLiteral("LEDRIN : Impossible d'ouvrir la fenêtre Extourne"),
                                                         QStringLiteral("TfrmVisuTransfertExtourne.ShowCreate"));
}

// The set's node is chosen first and a matching kind then takes its place. For set 12 and a kind
// it no longer has, the selection therefore stays on set 12; if the set itself is gone, it falls
// back to the root.
void TfrmVisuTransfertExtourne::RafraichirArbre(std::int64_t transfert, const QString& code) {
    const std::vector<TNoeudExtourne> noeuds = dm_->ConstruireArbre();
    QTreeWidgetItem* tete = commencerArbre(QStringLiteral("Les Transferts de l'extourne"));
    QTreeWidgetItem* choisi = nullptr;
    for (const TNoeudExtourne& n : noeuds) {
        QTreeWidgetItem* t = ajouterJeu(tete, n.texte, n.id, n.date.date());
        if (n.id == transfert) choisi = t;
        for (const TGenreExtourne* g : n.genres) {
            QTreeWidgetItem* gi = ajouterSousNoeud(t, g->texte, n.id, g->code);
            // The blank is ruled out by name, so that a kind whose code is itself a blank can't
            // take the selection from its set.
            if (n.id == transfert && code != QLatin1String(" ") && g->code == code) choisi = gi;
        }
    }
    if (transfert == -2 || !choisi) choisi = tete;
    terminerArbre(tete, choisi);
}

void TfrmVisuTransfertExtourne::selectionner(QTreeWidgetItem* item) {
    if (!item) return;
    // The model lets go of the previous query before the data module prepares the next one, so the
    // grid doesn't read a query while it is being changed.
    modele_->SetDataset(nullptr);
    db::Query* q = nullptr;
    const int niveau = Niveau(item);
    if (niveau == Racine) {
        titre_->setText(QStringLiteral("Les Transferts des mandats et ordres de recettes prévisionnels"));
        q = &dm_->VoirListeReceptions();
    } else if (niveau == Transfert) {
        titre_->setText(Id(item) == -1 ? item->text(0)
                                       : QStringLiteral(" Extourne-Mandats et ordres de recettes prévisionnels ") +
                                             item->text(0));
        // An empty code asks for the lines of the whole set, where a kind's node below passes its
        // own code.
        q = &dm_->VoirListeExtourne(Id(item), QString());
    } else {
        titre_->setText(QStringLiteral(" Extourne-") + item->text(0) + QStringLiteral(" - transfert du ") +
                        DateJeu(item).toString(QStringLiteral("dd/MM/yyyy")));
        q = &dm_->VoirListeExtourne(Id(item), Code(item));
    }
    montrerLignes(*q, niveau == Racine,
                  {QStringLiteral("Service"), QStringLiteral("Compte"), QStringLiteral("Montant"),
                   QStringLiteral("Bordereau"), QStringLiteral("Ordre/Mandat"), QStringLiteral("Fournisseur / Débiteur"),
                   QStringLiteral("               Origine              ")},
                  niveau != Racine && q->FieldCount() > 2, {10, 0, 0, 0, 0, 25, 25});
    const bool vide = q->IsEmpty();
    if (niveau == Racine) {
        // Nothing can be listed or sent from the root, which matches the early returns of
        // EtatSelection and Transferer.
        actLister_->setEnabled(false);
        actTransfert_->setEnabled(false);
    } else if (niveau == Transfert || !vide) {
        // An empty kind leaves the actions as they were.
        actLister_->setEnabled(!vide);
        // Printing only needs lines; sending also needs the right to transfer.
        actTransfert_->setEnabled(!vide && peutTransferer());
    }
}

void TfrmVisuTransfertExtourne::Actualiser() {
    QTreeWidgetItem* i = tvMaitre_->currentItem();
    switch (Niveau(i)) {
        case Transfert:
            // The single blank asks for the set itself, without any of its kinds.
            RafraichirArbre(Id(i), QStringLiteral(" "));
            break;
        case Genre:
            RafraichirArbre(Id(i), Code(i));
            break;
        default:
            RafraichirArbre(-2, QString());
    }
}

void TfrmVisuTransfertExtourne::Transferer() {
    QTreeWidgetItem* i = tvMaitre_->currentItem();
    // The conditions of the action are tested again, so a direct call can't send from the root,
    // from an empty set or without the right to do so.
    if (!i || Niveau(i) == Racine || !actTransfert_->isEnabled() || !peutTransferer()) return;
    // A kind's node carries the id of its set, so sending from a kind opens the same transfer as
    // sending from the set.
    ouvrirEnvoi<TfrmTransfertExtourne>(Id(i));
    // After a sending the root is selected, whatever was before.
    RafraichirArbre(-2, QString());
}

std::unique_ptr<report::Report> TfrmVisuTransfertExtourne::EtatSelection() {
    QTreeWidgetItem* i = tvMaitre_->currentItem();
    if (!i || Niveau(i) == Racine) return nullptr;
    const std::int64_t id = Id(i);
    const TEntetePage entete = TEntetePage::Lire(main_.MyConnection(), session_.etablissementId);
    // The waiting items are dated with the session's working date, a set already sent with its own
    // date.
    const QString titre =
        id == -1 ? QStringLiteral("LISTE DES MANDATS ET ORDRES DE RECETTES PREVISIONNELS EN ATTENTE LE ") +
                       entete.Date(session_.dateTravail)
                 : QStringLiteral("LISTE DES MANDATS ET ORDRES DE RECETTES PREVISIONNELS DU ") +
                       entete.Date(DateJeu(i));
    // Only the id is passed: with a kind selected, the list is that of its whole set.
    return ListePrevisionnels(dm_->remplirqrImp(id), entete, titre);
}

void TfrmVisuTransfertExtourne::Imprimer() {
    // A null report, at the root or without a selection, opens no preview.
    if (auto etat = EtatSelection()) report::ui::preview(*etat, this);
}

void RegisterProvisionalItemsWindow() {
    TMainForm::RegisterOpener(QStringLiteral("ActionTransfertExtourne"), [](const ActionDef&, TFormMode mode) {
        // Read-write access becomes level 3, read-only level 1 and any other mode level 0, for
        // which ShowCreate gives no window.
        TfrmVisuTransfertExtourne::ShowCreate(mode == fmReadWrite ? 3 : mode == fmReadOnly ? 1 : 0);
    });
}

}  // namespace qor::ledrin::budget_exchange
