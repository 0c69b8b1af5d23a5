#include "vavuv/shell/ui/availabilities_window.h"

#include "framework/globals.h"
#include "framework/grid_columns.h"
#include "framework/main_data_module.h"
#include "framework/tools.h"
#include "platform/db/query.h"
#include "platform/report/report.h"
#include "platform/report/ui/preview_dialog.h"
#include "vavuv/shell/start_checks.h"

namespace qor::vavuv {

TfrmVisuSituationDispo::TfrmVisuSituationDispo(QWidget* parent) : TfrmModeleVisu(parent) {
    setObjectName(QStringLiteral("frmVisuSituationDispo"));
    const TVavuv& regie = RegieCourante();
    dm_ = std::make_unique<expenses::TdmSituationDispo>(*dmMain(), ContexteVavuv(regie), regie);
    SetHelpContext(82);
    pnSelection->setVisible(false);
    MenuPropre(QStringLiteral("Situation des disponibilités"));
    dsGrilleVisu->SetDataset(&dm_->OuvrirGrille());
    SetColumnToResize(1);
    RefreshData();
}

TfrmVisuSituationDispo::~TfrmVisuSituationDispo() { dsGrilleVisu->SetDataset(nullptr); }

void TfrmVisuSituationDispo::RefreshData() {
    RelireListe([this] {
        db::Query& q = dm_->OuvrirGrille();
        // The amounts as the base keeps them for the user: its decimals, the amount picture.
        for (const char* champ : {"DEBIT", "CREDIT", "SOLDE_DEBITEUR", "SOLDE_CREDITEUR"})
            q.FieldByName(QString::fromLatin1(champ)).SetOnGetText([](const db::Field& f) {
                return MontantToStr(f.IsNull() ? Currency() : f.AsCurrency());
            });
    });
    dsGrilleVisu->Reset();
    AppliquerColonnes(DBGrid_VisuListe, dsGrilleVisu,
                      {{QStringLiteral("COMPTE"), QStringLiteral("Compte"), 30},
                       {QStringLiteral("DEBIT"), QStringLiteral("Total débit"), 14, Qt::AlignRight},
                       {QStringLiteral("CREDIT"), QStringLiteral("Total crédit"), 14, Qt::AlignRight},
                       {QStringLiteral("SOLDE_DEBITEUR"), QStringLiteral("Solde débiteur"), 14, Qt::AlignRight},
                       {QStringLiteral("SOLDE_CREDITEUR"), QStringLiteral("Solde créditeur"), 14, Qt::AlignRight}});
    RedimensionnerColonne();
    dsGrilleVisuDataChange();
    // Every account back to nothing since the window opened: said as the menu says it.
    const db::Dataset* d = dsGrilleVisu->Dataset();
    if (d && d->Active() && d->IsEmpty()) dmMain()->GetMessage(585);
}

void TfrmVisuSituationDispo::dsGrilleVisuDataChange() {
    // Nothing is entered here, whatever the access: the template's mode shows them again.
    for (QAction* a : {ActionAjouter, ActionModifier, ActionSupprimer, ActionVisualiser, ActionSeparateur1, ActionSeparateur2})
        a->setVisible(false);
    const db::Dataset* d = dsGrilleVisu->Dataset();
    ActionImprimer->setEnabled(d && d->Active() && !d->IsEmpty());
}

void TfrmVisuSituationDispo::Print() {
    // The title's working date is today's, even when it was changed since the list opened.
    dm_->SetDateTravail(DateTravail);
    auto document = dm_->Document();
    report::ui::preview(*document, this);
}

}  // namespace qor::vavuv
