/*
 * Shows receptions in a tree and the rows of the selected node in a grid, and prints or reprints
 * from a reception node. ConstruireArbre stores level, id, date and kind code on the tree items;
 * selectionner reads them back, opens the matching query and passes it to montrerDetail, which
 * owns it in detail_ while the grid's model reads it. Actualiser rebuilds the tree and returns to
 * the same node. The model only borrows the query, so it has to be detached before detail_ is
 * replaced or destroyed.
 */
#include "pilvo/transfers/ui/rejection_documents_window.h"

#include <QAction>
#include <QApplication>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "framework/data_module.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/report_heading.h"
#include "framework/ui/dataset_model.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/list_window.h"
#include "framework/ui/session.h"
#include "pilvo/transfers/ui/tree_detail.h"
#include "platform/db/statement.h"
#include "pilvo/transfers/entries_transfer_report.h"
#include "platform/report/dataset_source.h"
#include "platform/report/ui/preview_dialog.h"

namespace qor::pilvo::transfers {

namespace {

// Data roles on column 0 of the tree items. The code is set on kind nodes only, and the date on
// receptions and kinds but not on the root.
constexpr int kRoleNiveau = Qt::UserRole;
constexpr int kRoleId = Qt::UserRole + 1;
constexpr int kRoleCode = Qt::UserRole + 2;
constexpr int kRoleDate = Qt::UserRole + 3;

// A null item gives -1, which matches no TNiveau value, so callers can compare the level without
// testing the pointer first.
int Niveau(const QTreeWidgetItem* i) {
    return i ? i->data(0, kRoleNiveau).toInt() : -1;
}
std::int64_t Id(const QTreeWidgetItem* i) {
    return i ? i->data(0, kRoleId).toLongLong() : -1;
}
QString DateTexte(const QTreeWidgetItem* i) {
    return i ? i->data(0, kRoleDate).toDate().toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

// The order matters: montrerDetail puts the first eight titles on grid columns 0 to 7 and the
// ninth on column 9.
const QStringList& TitresRejets() {
    static const QStringList t = {QStringLiteral("Service"),
                                  QStringLiteral("Compte"),
                                  QStringLiteral("Montant"),
                                  QStringLiteral("              Origine             "),
                                  QStringLiteral("Bordereau"),
                                  QStringLiteral("Ordre/Certif."),
                                  QStringLiteral("               Motif              "),
                                  QStringLiteral("Reference"),
                                  QStringLiteral("Fournisseur / Débiteur")};
    return t;
}

}  // namespace

// The actions come first because the menu, the toolbar and the detail pane are all built from
// actions_. The tree is filled last, since filling it selects a node, and selectionner needs the
// title, the grid, the model and the actions in place.
TfrmVisuBordereauxRejets::TfrmVisuBordereauxRejets(TdmMain& dm, const SessionContext& session, QWidget* parent)
    : MergingChildWindow(parent), main_(dm), session_(session),
      dm_(std::make_unique<TdmBordereauxRejets>(dm, session)) {
    setWindowTitle(QStringLiteral("Documents des Rejets"));
    // The window deletes itself when closed, so a pointer returned by ShowCreate is valid only
    // until then; ShowCreate searches for the open window at each call instead of keeping one.
    setAttribute(Qt::WA_DeleteOnClose);
    SetHelpContext(524);

    actLister_ = NewWindowAction(this, actions_, QStringLiteral("ActionLister"), QStringLiteral("&Imprimer..."),
                                 QStringLiteral("Imprimer Liste|Liste des rejets de la réception sélectionnée"));
    actLister_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    actReEditer_ = NewWindowAction(
        this, actions_, QStringLiteral("ActionReEditer"), QStringLiteral("&Rééditer..."),
        QStringLiteral("Rééditer|Rééditer les bordereaux des rejets de la réception sélectionnée"));
    actActualiser_ = NewWindowAction(this, actions_, QStringLiteral("ActionActualiser"), QStringLiteral("&Actualiser"),
                                     QStringLiteral("Actualiser|Relire toutes les informations concernant les rejets"));
    actActualiser_->setShortcut(QKeySequence(Qt::Key_F5));
    connect(actLister_, &QAction::triggered, this, guarded([this] { Lister(); }));
    connect(actReEditer_, &QAction::triggered, this, guarded([this] { ReEditer(); }));
    connect(actActualiser_, &QAction::triggered, this, guarded([this] { Actualiser(); }));

    AjouterMenuFenetre(*this, QStringLiteral("&Documents Rejets"), actions_,
                       QStringLiteral("Edition des documents des rejets du comptable"));

    auto* disposition = new QVBoxLayout(this);
    disposition->setContentsMargins(0, 0, 0, 0);
    auto* barre = new QToolBar(this);
    for (QAction* a : actions_) barre->addAction(a);
    disposition->addWidget(barre);
    const ArbreDetail vue = AjouterArbreDetail(*this, *disposition, actions_, QStringLiteral("&Documents Rejets"));
    tvMaitre_ = vue.arbre;
    tvMaitre_->setHeaderLabel(QStringLiteral("Rejets du comptable"));
    titre_ = vue.titre;
    grille_ = vue.grille;
    modele_ = vue.modele;
    connect(tvMaitre_, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* courant, QTreeWidgetItem*) { RunGuarded([&] { selectionner(courant); }); });
    ConstruireArbre();
}

TfrmVisuBordereauxRejets::~TfrmVisuBordereauxRejets() {
    // detail_ is a member and is destroyed before the QWidget base deletes its children, so the
    // model must let go of the query here.
    modele_->SetDataset(nullptr);
}

// The access level is tested only when a window has to be created: one already open is brought
// back whatever the level. Exceptions are logged and turned into null, so callers have to accept a
// null result.
TfrmVisuBordereauxRejets* TfrmVisuBordereauxRejets::ShowCreate(int niveauAcces) {
    try {
        ChildWindowHost* host = CurrentChildWindowHost();
        if (auto* existant = FindChildWindow<TfrmVisuBordereauxRejets>()) {
            if (host)
                host->ShowChild(existant);
            else
                existant->showNormal();
            return existant;
        }
        if (niveauAcces <= 0) return nullptr;
        auto* w = new TfrmVisuBordereauxRejets(*dmMain(), ContexteSession());
        host ? host->AddChild(w) : w->show();
        return w;
    } catch (const std::exception&) {
        if (dmMain())
            dmMain()->Log('E', QStringLiteral("PILVO : Impossible d'ouvrir la fenêtre Documents des Rejets"),
                          QStringLiteral("TfrmVisuBordereauxREjets.ShowCreate"));
        return nullptr;
    }
}

QList<QAction*> TfrmVisuBordereauxRejets::ToolBarActions() const {
    return actions_;
}

// The nodes are read before the tree is cleared, so a failing read leaves the old tree on screen.
// With (42, "AO") the kind node AO under reception 42 is selected; if that kind is no longer
// there, the choice falls back to the root, not to reception 42.
void TfrmVisuBordereauxRejets::ConstruireArbre(std::int64_t reception, const QString& genre) {
    const std::vector<TNoeudReception> noeuds = dm_->ConstruireArbre();
    // Signals are blocked while items are deleted and added, so that selectionner is not run on a
    // half-built tree.
    tvMaitre_->blockSignals(true);
    tvMaitre_->clear();
    auto* tete = new QTreeWidgetItem(tvMaitre_, {QStringLiteral("Les Réceptions de Rejets")});
    tete->setData(0, kRoleNiveau, Racine);
    tete->setData(0, kRoleId, -1);
    QTreeWidgetItem* choisi = tete;
    for (const TNoeudReception& n : noeuds) {
        auto* r = new QTreeWidgetItem(tete, {n.texte});
        r->setData(0, kRoleNiveau, Reception);
        r->setData(0, kRoleId, static_cast<qlonglong>(n.id));
        r->setData(0, kRoleDate, n.date);
        // A reception is chosen only when no kind was asked for; otherwise the choice is left to
        // the loop over its kinds.
        if (n.id == reception && genre.isEmpty()) choisi = r;
        for (const TNoeudOrigine& o : n.origines) {
            auto* g = new QTreeWidgetItem(r, {o.texte});
            g->setData(0, kRoleNiveau, Origine);
            // A kind node carries the id of its reception, so Id() gives the reception at both
            // levels; selectionner and Actualiser rely on this.
            g->setData(0, kRoleId, static_cast<qlonglong>(n.id));
            g->setData(0, kRoleDate, n.date);
            g->setData(0, kRoleCode, o.code);
            if (n.id == reception && o.code == genre) choisi = g;
        }
    }
    tete->setExpanded(true);
    tvMaitre_->blockSignals(false);
    tvMaitre_->setCurrentItem(choisi);
    // The direct call fills the grid even when setCurrentItem emits no change.
    selectionner(choisi);
}

// Takes ownership of the query. A null query leaves the grid empty. The display handlers are set
// before the model gets the query, and the hidden columns are set after the final Reset.
void TfrmVisuBordereauxRejets::montrerDetail(std::unique_ptr<db::Query> q, bool rejets) {
    // Assigning detail_ destroys the previous query, so the model is detached from it first.
    modele_->SetDataset(nullptr);
    detail_ = std::move(q);
    if (!detail_) {
        modele_->Reset();
        return;
    }
    // Field names count from 1 and grid columns from 0: column3 is grid column 2, and column10 is
    // grid column 9.
    if (rejets) {
        detail_->FieldByName(QStringLiteral("column3")).SetOnGetText([](const db::Field& f) {
            return f.IsNull() ? QString() : TdmModeleModule::FormatMontant(f.AsCurrency());
        });
        detail_->FieldByName(QStringLiteral("column4")).SetOnGetText([](const db::Field& f) {
            return LibelleOrigineRejet(f.AsString());
        });
        // A slip number that is null or 0 shows as an empty cell.
        detail_->FieldByName(QStringLiteral("column5")).SetOnGetText([](const db::Field& f) {
            return f.IsNull() || f.AsInteger() == 0 ? QString() : QString::number(f.AsInteger());
        });
        // The labels are read once into a map instead of being queried for each cell. The handler
        // below captures the map by value, because it is called long after this method has
        // returned.
        QHash<QString, QString> motifs;
        {
            auto m = db::OpenStatement(main_.MyConnection(),
                                       QStringLiteral("SELECT MOTIF_REJET_ID, LIBELLE FROM MOTIFS_REJETS"));
            for (m->First(); !m->Eof(); m->Next()) motifs.insert(m->Fields(0).AsString().trimmed(), m->Fields(1).AsString());
        }
        // Both the keys and the searched code are trimmed, so "D " finds "D". An unknown code or a
        // blank label shows as "Autre motif".
        detail_->FieldByName(QStringLiteral("column7")).SetOnGetText([motifs](const db::Field& f) {
            const QString libelle = motifs.value(f.AsString().trimmed()).trimmed();
            return libelle.isEmpty() ? QStringLiteral("Autre motif") : libelle;
        });
    }
    modele_->SetDataset(detail_.get());
    // Titles 0 to 7 go to the column of the same index; title 8 goes to column 9, because column 8
    // is hidden below.
    if (rejets)
        // The name (column10) follows the hidden supplier number.
        for (int i = 0; i < TitresRejets().size(); ++i) modele_->SetColumnTitle(i < 8 ? i : 9, TitresRejets().at(i));
    modele_->Reset();
    // The list of receptions hides its id; the rejections hide supplier number, liquidation, letter
    // and comment.
    for (int c = 0; c < detail_->FieldCount(); ++c) grille_->setColumnHidden(c, rejets ? c == 8 || c >= 10 : c == 0);
}

// The snapshot is renewed before the detail query is opened. A reception asks for "TT" where a
// kind node passes its own code, so the reception shows its rejections of all kinds.
void TfrmVisuBordereauxRejets::selectionner(QTreeWidgetItem* item) {
    if (!item) return;
    const int niveau = Niveau(item);
    main_.RafraichirInstantane();
    std::unique_ptr<db::Query> q;
    if (niveau == Racine) {
        titre_->setText(QStringLiteral("Les réceptions de rejets"));
        q = dm_->VoirListeReceptions();
    } else if (niveau == Reception) {
        titre_->setText(QStringLiteral("Les rejets de la réception du ") + DateTexte(item));
        q = dm_->VoirListeRejets(Id(item), QStringLiteral("TT"));
    } else {
        titre_->setText(QStringLiteral(" Rejets ") + item->text(0) + QStringLiteral(" - réception du ") +
                        DateTexte(item));
        q = dm_->VoirListeRejets(Id(item), item->data(0, kRoleCode).toString());
    }
    montrerDetail(std::move(q), niveau != Racine);
    actLister_->setEnabled(niveau == Reception);
    // Whether slips can be reprinted is read from the node's text, which comes from dm_: changing
    // the "(Edité)" mark there without changing it here would leave the action disabled.
    actReEditer_->setEnabled(niveau == Reception && item->text(0).contains(QStringLiteral("(Edité)")));
}

bool TfrmVisuBordereauxRejets::event(QEvent* e) {
    if (e->type() == kRefreshListEvent) {
        // An exception must not leave a Qt event handler, hence the guard around the reading.
        RunGuarded([this] { Actualiser(); });
        return true;
    }
    return MergingChildWindow::event(e);
}

// On kind MD of reception 12 this calls ConstruireArbre(12, "MD"); on the root it passes -1 and an
// empty kind. Both values are copies, so they outlive the items that the rebuild deletes. Without
// a current item the id is -1 and the root is selected.
void TfrmVisuBordereauxRejets::Actualiser() {
    QTreeWidgetItem* i = tvMaitre_->currentItem();
    ConstruireArbre(Niveau(i) == Racine ? -1 : Id(i),
                    Niveau(i) == Origine ? i->data(0, kRoleCode).toString() : QString());
}

// The level is tested again because the method is public and can be called without going through
// the action. The rows and the page heading are read inside one LectureCoherente call, and the
// preview stays inside it too, because the report's source is built on the local query.
void TfrmVisuBordereauxRejets::Lister() {
    QTreeWidgetItem* i = tvMaitre_->currentItem();
    if (Niveau(i) != Reception) return;
    main_.LectureCoherente([&] {
        auto lignes = dm_->VoirListeRejets(Id(i), QStringLiteral("TT"));
        if (!lignes) return;
        const TEntetePage entete = TEntetePage::Lire(main_.MyConnection(), session_.etablissementId);
        report::Report r;
        r.setTitle(QStringLiteral("Aperçu avant impression des rejets réceptionnés"));
        r.setDocumentName(QStringLiteral("Rejets receptionnes"));
        r.pageSetup().orientation = report::Orientation::Landscape;
        r.pageSetup().margins = QMarginsF(6.35, 6.35, 6.35, 6.35);
        r.setDataSource(std::make_unique<report::DatasetSource>(*lignes));
        report::Band& haut = AjouterEntetePage(
            r, entete, QStringLiteral("LISTE DES REJETS RECEPTIONNES LE ") + DateTexte(i), QStringLiteral("Exercice "),
            TStyleEntete::AcademieDe);
        struct Colonne {
            const char* titre;
            const char* champ;
            double x, l;
        };
        // Positions and widths are fixed by hand. The amount is right-aligned and ends at 34 + 28
        // = 62, two units before the name at 64. The last column ends at 244 + 40 = 284, the width
        // also given to the legends, so widening one column means moving those after it.
        const Colonne colonnes[] = {{"Service", "column1", 0, 16},      {"Compte", "column2", 16, 18},
                                    {"Montant", "column3", 34, 28},     {"Fournisseur / Débiteur", "column10", 64, 60},
                                    {"Référence", "column8", 124, 50},  {"Bord.", "column5", 174, 14},
                                    {"Or./Cer.", "column6", 188, 16},   {"Liq.", "column11", 204, 14},
                                    {"Origine", "column4", 218, 14},    {"Motif", "column7", 232, 12},
                                    {"Commentaire", "column13", 244, 40}};
        // The height is read before the titles are added: they all sit on this line under the page
        // heading, and the band is then enlarged by 6 to hold them.
        const double y = haut.height();
        report::Band& detail = r.addBand(report::BandKind::Detail);
        for (const Colonne& c : colonnes) {
            haut.addText(QString::fromUtf8(c.titre), QRectF(c.x, y, c.l, 5)).setBold(true);
            const QString champ = QString::fromLatin1(c.champ);
            if (champ == QLatin1String("column3"))
                detail.addField(champ, QRectF(c.x, 0, c.l, 5), entete.masqueMontant).setAlignment(Qt::AlignRight);
            else if (champ == QLatin1String("column10"))
                detail.addComputed([](const report::RenderContext& ctx) -> report::ComputedValue {
                    return ctx.text(QStringLiteral("column10")).trimmed() + QLatin1Char(' ') +
                           ctx.text(QStringLiteral("column9")).trimmed();
                }, QRectF(c.x, 0, c.l, 5));
            else
                detail.addField(champ, QRectF(c.x, 0, c.l, 5));
        }
        haut.setHeight(y + 6);
        detail.setHeight(5);
        report::Band& fin = r.addBand(report::BandKind::Summary);
        // The handlers of montrerDetail are set on the grid's query, not on this one, so origins
        // and reasons are printed as codes and these legends explain them.
        fin.addText(QStringLiteral("Origine : AO = Dépense avant Ordo., AR = Annulation de Recette, MD = Mandatement, "
                                   "MR = Mandat Réimputé, RR = Recette Réimputée, RC = Ordre de Recette, RG = "
                                   "Dépense Régisseur, RV = Ordre de Reversement, RE = Recette Externe, AE = "
                                   "Annulation de recette Externe, RM = Recette Mémoire, AM = Annulation de recette "
                                   "Mémoire"),
                    QRectF(0, 2, 284, 10));
        fin.addText(QStringLiteral("Motif pour les recettes externes : T = Pièce déjà traitée, I = Mauvaise "
                                   "imputation, A = Autre, P = Pièce d'origine manquante, R = Pièce d'origine rejetée, "
                                   "M = Avoir précédent manquant   "),
                    QRectF(0, 17, 284, 5));
        fin.addText(QStringLiteral("Motif pour les autres types de recette : D = Dépassement de crédit, I = Imputation "
                                   "Incorrecte, R = Pièce d'origine Rejetée,  A = Autre,  N = Compte anormalement "
                                   "négatif"),
                    QRectF(0, 22, 284, 5));
        // The last legend starts at 22 and is 5 high, so it ends at 27, inside the band; another
        // line of legend needs a larger height.
        fin.setHeight(28);
        report::ui::preview(r, this);
    });
}

// No selection gives a message, while another level or a reception without documents ends
// silently. The reports come from dm_ as plain pointers and are not deleted here.
void TfrmVisuBordereauxRejets::ReEditer() {
    QTreeWidgetItem* i = tvMaitre_->currentItem();
    if (!i) {
        MessageDlgQOR(QStringLiteral("Il n'y a pas de réception sélectionnée."), mtWarning, mbOKOnly, 0);
        return;
    }
    if (Niveau(i) != Reception) return;
    // Read on one snapshot that is rolled back: the reprint creates no slip, changes no number.
    main_.LectureCoherente([&] {
        const std::vector<report::Report*> etats = dm_->Documents(Id(i));
        if (etats.empty()) return;
        report::ui::previewWithFollower(*etats.front(), AssemblerEtats(etats), nullptr, nullptr, this);
    });
}

}  // namespace qor::pilvo::transfers
