/*
 * Shows the supply articles in a grid and handles search, add, change, view, delete and print on
 * them. The data module appro_ owns the dataset the grid reads, so the grid must be detached
 * before the module goes. If the module cannot be set up, appro_ stays null and the handlers here
 * do nothing. After an addition, detail() leaves the new id in articleCourant, and RefreshData()
 * uses it to choose the row to select.
 */
#include "pilvo/supply_orders/ui/article_catalogue_window.h"

#include <QHeaderView>

#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/report_heading.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/session.h"
#include "pilvo/supply_orders/supply_reports.h"
#include "pilvo/supply_orders/ui/supply_parameter_dialogs.h"
#include "platform/report/ui/preview_dialog.h"

namespace qor::pilvo::supply_orders {

namespace {
QString q(const char* t) { return QString::fromUtf8(t); }
}  // namespace

TfrmVisuApprovisionnementArticles::TfrmVisuApprovisionnementArticles(QWidget* parent) : TfrmModeleVisu(parent) {
    setObjectName(q("frmVisuApprovisionnementArticles"));
    TdmMain* dm = dmMain();
    // Checked before anything uses dm, including the error log in the catch below.
    if (!dm) throw EQorError(q("QOR non initialisée"));
    edAtteindre->setMaxLength(30);
    // The search runs on every change of the text, so typing two letters searches twice.
    connect(edAtteindre, &QLineEdit::textChanged, this, guarded([this](const QString& t) { Atteindre(t); }));
    SetVisuOptions(voAtteindre);
    SetColumnToResize(2);
    try {
        appro_ = std::make_unique<Tdmapprovisionnement>(*dm, ContexteSession());
        appro_->PreparerGrilleArticles();
        appro_->tqGrilleVisuArticles.Open();
        dsGrilleVisu->SetDataset(&appro_->tqGrilleVisuArticles);
    } catch (const std::exception& e) {
        // The window still opens, empty: the user sees it and the log says why.
        dm->Log('E', q("PILVO : Erreur à la création du DataModule associé à VisuApproArticles"),
                q("TfrmVisuApprovisionnementArticles.Create"));
        dm->Log('E', QString::fromUtf8(e.what()), q("TfrmVisuApprovisionnementArticles.Create"));
        // Detach first, then destroy: the dataset is a member of the module, and the grid source
        // would otherwise point into freed memory. A null appro_ means its construction failed, so
        // nothing was attached.
        if (appro_) dsGrilleVisu->SetDataset(nullptr);
        appro_.reset();
    }
    // A null title marks a column to hide. Columns 0 and 1 are hidden and 2 to 6 are shown, so the
    // array must keep the order of the query's columns.
    const char* const titres[] = {nullptr, nullptr, "Article", "Référence", "Unité", "Prix unitaire", "Taux Tva"};
    for (int c = 0; c < 7; ++c) {
        if (titres[c]) dsGrilleVisu->SetColumnTitle(c, q(titres[c]));
        DBGrid_VisuListe->setColumnHidden(c, !titres[c]);
    }
    // The template's selection menu is the catalogue's own.
    MenuPropre(q("Articles"));
}

// The body runs before appro_ is destroyed, and the base class goes after it, so the grid must let
// go of the dataset here.
TfrmVisuApprovisionnementArticles::~TfrmVisuApprovisionnementArticles() { dsGrilleVisu->SetDataset(nullptr); }

void TfrmVisuApprovisionnementArticles::RefreshData() {
    if (!appro_) return;
    // Read before the list is reopened, because reopening loses the current row. A pending id wins
    // over the grid's row: after adding article 42, the list comes back on 42.
    const std::int64_t courant = appro_->articleCourant != -1 ? appro_->articleCourant : appro_->GetArticleCourant();
    RelireListe([this] {
        appro_->PreparerGrilleArticles();
        appro_->tqGrilleVisuArticles.Open();
        dsGrilleVisu->SetDataset(&appro_->tqGrilleVisuArticles);
    });
    if (courant != -1) Positionner(courant);
    // The pending id serves once; left in place, it would pull later refreshes back to the same
    // article.
    appro_->articleCourant = -1;
}

// Does nothing for an empty text or a closed list. When no label begins with the text, the id is
// negative and the selection stays where it was.
void TfrmVisuApprovisionnementArticles::Atteindre(const QString& texte) {
    if (texte.isEmpty() || !appro_ || !appro_->tqGrilleVisuArticles.Active()) return;
    const std::int64_t id = appro_->PremierArticleCommencantPar(texte);
    if (id >= 0) Positionner(id);
}

// Shared by the three commands: mode 0 adds, 1 changes, 2 views. Viewing needs no write access,
// and adding needs no current row.
void TfrmVisuApprovisionnementArticles::detail(int mode) {
    // The level is checked again here: shortcuts and double clicks reach the handler whatever the
    // state of the action.
    if (!appro_ || (mode != 2 && FormMode() != fmReadWrite)) return;
    if (mode != 0 && appro_->GetArticleCourant() == -1) return;
    std::int64_t id = -1;
    try {
        if (TfrmDetailArticle::ShowCreateModal(*appro_, mode, QString(), id, niveauParam_) == mrOk) {
            // A change needs no pending id, as RefreshData() falls back on the current row.
            if (mode == 0) appro_->articleCourant = id;
            Actualiser();
        }
    } catch (const std::exception&) {
        TdmMain& dm = appro_->Main();
        dm.Log('E', q("PILVO : Erreur lors de l'affichage de la fiche détail d'un article"),
               q("TfrmVisuApprosArticles.VisuModif"));
        // Closes the failed transaction before the same exception is passed on to the caller.
        CloseFailedTransaction();
        throw;
    }
}

void TfrmVisuApprovisionnementArticles::Add() { detail(0); }
void TfrmVisuApprovisionnementArticles::Modify() { detail(1); }
void TfrmVisuApprovisionnementArticles::View() { detail(2); }

void TfrmVisuApprovisionnementArticles::Delete() {
    if (!appro_ || FormMode() != fmReadWrite) return;
    const std::int64_t id = appro_->GetArticleCourant();
    // An article that appears on orders is left alone without a message, the same test that greys
    // the delete action.
    if (id == -1 || appro_->ArticleADesApprovisionnements(id)) return;
    if (MessageDlgQOR(q("Etes-vous sûr de vouloir supprimer cet article ?"), mtWarning, mbYesNo, 0) != mrYes) return;
    try {
        appro_->SupprimerArticle();
    } catch (const EDBMAJImpossible&) {
        MessageDlgQOR(q("Impossible de supprimer cet article."), mtWarning, mbOKOnly, 0);
        return;
    } catch (const std::exception& e) {
        appro_->Main().Log('E', q("PILVO : Erreur à la suppression d'un article : ") + QString::fromUtf8(e.what()),
                           q("TfrmVisuApprosArticles.Delete"));
        throw;
    }
    Actualiser();
}

void TfrmVisuApprovisionnementArticles::Print() {
    if (!appro_) return;
    // The list is read a page at a time, so the remaining rows must be fetched or the report would
    // lack them.
    appro_->tqGrilleVisuArticles.FetchAll();
    auto etat = CreerEtatArticles(appro_->tqGrilleVisuArticles,
                                  TEntetePage::Lire(appro_->Main().MyConnection(), appro_->Session().etablissementId));
    report::ui::preview(*etat, this);
}

void TfrmVisuApprovisionnementArticles::dsGrilleVisuDataChange() {
    // Without a module the id is -1, which disables all three actions and, through the
    // short-circuit in the last test, keeps appro_ from being dereferenced while null. That order
    // also spares the orders lookup when the window is not in read-write mode.
    const std::int64_t id = appro_ ? appro_->GetArticleCourant() : -1;
    const bool ecriture = FormMode() == fmReadWrite;
    ActionModifier->setEnabled(ecriture && id != -1);
    ActionVisualiser->setEnabled(id != -1);
    ActionSupprimer->setEnabled(ecriture && id != -1 && !appro_->ArticleADesApprovisionnements(id));
}

}  // namespace qor::pilvo::supply_orders
