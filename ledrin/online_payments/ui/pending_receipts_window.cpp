#include "ledrin/online_payments/ui/pending_receipts_window.h"

#include <QComboBox>

#include "framework/establishments.h"
#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/ui/dataset_model.h"
#include "framework/ui/guarded_handler.h"
#include "framework/ui/main_form.h"
#include "framework/ui/session.h"
#include "framework/user.h"
#include "ledrin/online_payments/online_reports.h"
#include "ledrin/online_payments/ui/receipt_dialogs.h"
#include "platform/report/ui/preview_dialog.h"

namespace qor::ledrin::online_payments {

TfrmVisuEncaissementsTP::TfrmVisuEncaissementsTP(QWidget* parent)
    : TfrmModeleVisu(parent), dm_(std::make_unique<TdmEncaissementTP>(*dmMain(), ContexteSession())) {
    setObjectName(QStringLiteral("frmVisuEncaissementsTP"));
    ActionAjouter->setEnabled(false);
    ActionSupprimer->setVisible(false);
    MenuPropre(QStringLiteral("Encaissements TP"));
    remplissage_ = true;
    cbTri->clear();
    cbTri->addItems({QStringLiteral("Numéro"), QStringLiteral("Partie versante")});
    remplissage_ = false;
    // The establishments the user may access that hold pending receipts.
    QStringList lignes;
    for (const auto& e : dm_->EtablissementsEnAttente()) lignes << e.id + QStringLiteral(" - ") + e.patronyme;
    connect(cbSelection, &QComboBox::currentIndexChanged, this, guarded([this] {
                if (!remplissage_) RefreshData();
            }));
    connect(cbTri, &QComboBox::currentIndexChanged, this, guarded([this] {
                if (!remplissage_) RefreshData();
            }));
    ChoisirEtablissements(lignes);
}

TfrmVisuEncaissementsTP::~TfrmVisuEncaissementsTP() { dsGrilleVisu->SetDataset(nullptr); }

void TfrmVisuEncaissementsTP::ChoisirEtablissements(const QStringList& lignes) {
    remplissage_ = true;
    cbSelection->clear();
    cbSelection->addItems(lignes);
    remplissage_ = false;
    RefreshData();
}

QString TfrmVisuEncaissementsTP::etablissement() const {
    return cbSelection->currentText().section(QStringLiteral(" - "), 0, 0).trimmed();
}

void TfrmVisuEncaissementsTP::ouvrir(bool lecture) {
    const std::int64_t id = GetIdCourant();
    if (id <= 0) return;
    TfrmDetailEncaissementTP d(*dm_, etablissement(), id, lecture, this);
    if (!d.Pret()) return;
    if (executerDetail) executerDetail(d);
    else d.exec();
    if (lecture) return;
    RefreshData();
    Positionner(id);
}

void TfrmVisuEncaissementsTP::Modify() {
    // With read-only access the receipt is shown instead.
    ouvrir(FormMode() != fmReadWrite);
}

void TfrmVisuEncaissementsTP::View() { ouvrir(true); }

void TfrmVisuEncaissementsTP::RefreshData() {
    const QString etab = etablissement();
    if (etab.isEmpty()) return;
    const SessionContext ctx = ContexteSession();
    db::PagedQuery& q = dm_->OuvrirGrilleVisu(etab, QDate(1900, 1, 1),
                                              ctx.dateTravail.isValid() ? ctx.dateTravail : QDate::currentDate(),
                                              cbTri->currentIndex() == 1);
    dsGrilleVisu->SetDataset(&q);
}

void TfrmVisuEncaissementsTP::Preview() {
    const QString ligne = cbSelection->currentText();
    const QString etab = ligne.section(QStringLiteral(" - "), 0, 0).trimmed();
    if (etab.isEmpty()) return;
    const SessionContext ctx = ContexteSession();
    auto lignes = PreparerListeEncaissements(*dmMain(), etab, QDate(1900, 1, 1),
                                             ctx.dateTravail.isValid() ? ctx.dateTravail : QDate::currentDate(),
                                             cbTri->currentIndex() == 1);
    auto etat = EditerListeEncaissements(*lignes, TEntetePage::Courant(),
                                         etab + QStringLiteral("    ") + ligne.section(QStringLiteral(" - "), 1));
    if (apercu) apercu(*etat);
    else report::ui::preview(*etat, this);
}

void RegisterPendingReceiptsWindow() {
    TMainForm::RegisterOpener(QStringLiteral("ActionEncEnAttenteTP"), [](const ActionDef& action, TFormMode) {
        // The access is that of the cash office's pending receipts.
        const TFormMode mode =
            UtilisateurCourant ? UtilisateurCourant->GetNiveauAcces(QStringLiteral("ActionEncRegisseurAttente")) : fmNone;
        if (mode == fmNone) return;
        TfrmModeleVisu::ShowCreate<TfrmVisuEncaissementsTP>(
            action.windowCaption.isEmpty() ? QStringLiteral("Encaissements TP en attente") : action.windowCaption, mode,
            voSelectionner | voTrier);
    });
}

}  // namespace qor::ledrin::online_payments
