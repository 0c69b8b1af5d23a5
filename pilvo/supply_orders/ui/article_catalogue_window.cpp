#include "pilvo/supply_orders/ui/article_catalogue_window.h"

#include <QHeaderView>

#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/report_heading.h"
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
    if (!dm) throw EQorError(q("QOR non initialisée"));
    appro_ = std::make_unique<Tdmapprovisionnement>(*dm, ContexteSession());
    edAtteindre->setMaxLength(30);
    connect(edAtteindre, &QLineEdit::textChanged, this, guarded([this](const QString& t) { Atteindre(t); }));
    SetVisuOptions(voAtteindre);
    SetColumnToResize(2);
    appro_->PreparerGrilleArticles();
    appro_->tqGrilleVisuArticles.Open();
    dsGrilleVisu->SetDataset(&appro_->tqGrilleVisuArticles);
    const char* const titres[] = {nullptr, nullptr, "Article", "Référence", "Unité", "Prix unitaire", "Taux Tva"};
    for (int c = 0; c < 7; ++c) {
        if (titres[c]) dsGrilleVisu->SetColumnTitle(c, q(titres[c]));
        DBGrid_VisuListe->setColumnHidden(c, !titres[c]);
    }
}

TfrmVisuApprovisionnementArticles::~TfrmVisuApprovisionnementArticles() { dsGrilleVisu->SetDataset(nullptr); }

void TfrmVisuApprovisionnementArticles::RefreshData() {
    const std::int64_t courant = appro_->articleCourant != -1 ? appro_->articleCourant : appro_->GetArticleCourant();
    RelireListe([this] {
        appro_->PreparerGrilleArticles();
        appro_->tqGrilleVisuArticles.Open();
        dsGrilleVisu->SetDataset(&appro_->tqGrilleVisuArticles);
    });
    if (courant != -1) Positionner(courant);
    appro_->articleCourant = -1;
}

void TfrmVisuApprovisionnementArticles::Atteindre(const QString& texte) {
    if (texte.isEmpty() || !appro_->tqGrilleVisuArticles.Active()) return;
    const std::int64_t id = appro_->PremierArticleCommencantPar(texte);
    if (id >= 0) Positionner(id);
}

void TfrmVisuApprovisionnementArticles::detail(int mode) {
    // The level is checked again here: shortcuts and double clicks reach the handler whatever the
    // state of the action.
    if (mode != 2 && FormMode() != fmReadWrite) return;
    if (mode != 0 && appro_->GetArticleCourant() == -1) return;
    std::int64_t id = -1;
    if (TfrmDetailArticle::ShowCreateModal(*appro_, mode, QString(), id, niveauParam_) == mrOk) {
        if (mode == 0) appro_->articleCourant = id;
        Actualiser();
    }
}

void TfrmVisuApprovisionnementArticles::Add() { detail(0); }
void TfrmVisuApprovisionnementArticles::Modify() { detail(1); }
void TfrmVisuApprovisionnementArticles::View() { detail(2); }

void TfrmVisuApprovisionnementArticles::Delete() {
    if (FormMode() != fmReadWrite) return;
    const std::int64_t id = appro_->GetArticleCourant();
    if (id == -1 || appro_->ArticleADesApprovisionnements(id)) return;
    if (MessageDlgQOR(q("Etes-vous sûr de vouloir supprimer cet article ?"), mtWarning, mbYesNo, 0) != mrYes) return;
    try {
        appro_->SupprimerArticle();
    } catch (const EDBMAJImpossible&) {
        MessageDlgQOR(q("Impossible de supprimer cet article."), mtWarning, mbOKOnly, 0);
        return;
    }
    Actualiser();
}

void TfrmVisuApprovisionnementArticles::Print() {
    appro_->tqGrilleVisuArticles.FetchAll();
    auto etat = CreerEtatArticles(appro_->tqGrilleVisuArticles,
                                  TEntetePage::Lire(appro_->Main().MyConnection(), appro_->Session().etablissementId));
    report::ui::preview(*etat, this);
}

void TfrmVisuApprovisionnementArticles::dsGrilleVisuDataChange() {
    const std::int64_t id = appro_ ? appro_->GetArticleCourant() : -1;
    const bool ecriture = FormMode() == fmReadWrite;
    ActionModifier->setEnabled(ecriture && id != -1);
    ActionVisualiser->setEnabled(id != -1);
    ActionSupprimer->setEnabled(ecriture && id != -1 && !appro_->ArticleADesApprovisionnements(id));
}

}  // namespace qor::pilvo::supply_orders
