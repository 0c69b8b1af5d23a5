/*
 * Carries the refresh cycle shared by the two lists: the derived window supplies the query through
 * lire and liste, and this class binds it to the grid, restores the row and sets the actions.
 * aMontrer_ carries the row to show from a dialog or a deletion to the next refresh, which
 * consumes it.
 */
#include "pilvo/transfers/reversals/ui/reversal_list_window.h"

#include <QHeaderView>

#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/ui/session.h"
#include "framework/user.h"
#include "platform/db/query.h"
#include "platform/report/report.h"
#include "platform/report/ui/preview_dialog.h"

namespace qor::pilvo::reversals {

TfrmListeSurExtourne::TfrmListeSurExtourne(TdmMain& dm, const SessionContext& contexte, TRestrictions restrictions,
                                           QWidget* parent)
    : TfrmModeleVisu(parent), main_(dm), contexte_(contexte), restrictions_(std::move(restrictions)) {
    apercu_ = [this](report::Report& r) { report::ui::preview(r, this); };
}

TRestrictions TfrmListeSurExtourne::RestrictionsSession(const SessionContext& s) {
    if (!s.user || !dmMain()) return {};
    return TRestrictions::Charger(dmMain()->MyConnection(), s.user->UtilisateurId(), s.etablissementId);
}

bool TfrmListeSurExtourne::vide() const { return !liste() || liste()->IsEmpty(); }

// Hiding everything first means that a column absent from colonnes_ stays hidden even if the query
// gains fields.
void TfrmListeSurExtourne::presenterColonnes() {
    QHeaderView* h = DBGrid_VisuListe->horizontalHeader();
    for (int c = 0; c < dsGrilleVisu->columnCount(); ++c) h->setSectionHidden(c, true);
    for (const auto& c : colonnes_) {
        if (c.colonne >= dsGrilleVisu->columnCount()) continue;
        dsGrilleVisu->SetColumnTitle(c.colonne, QString::fromUtf8(c.titre));
        h->setSectionHidden(c.colonne, c.largeur == 0);
        if (c.largeur > 0) h->resizeSection(c.colonne, c.largeur);
    }
    SetColumnToResize(2);
    RedimensionnerColonne();
}

void TfrmListeSurExtourne::RefreshData() {
    if (colonnes_.empty()) return;  // the module is not made yet
    // The current row must be read before the dataset is detached. If aMontrer_ is 57, row 57 is
    // sought and the field returns to -1, so the following refresh keeps the user's own row.
    const std::int64_t garde = aMontrer_ >= 0 ? aMontrer_ : GetIdCourant();
    aMontrer_ = -1;
    // The grid lets go of the query before lire runs it again, and the snapshot is renewed in
    // between so that the reading sees recent changes.
    dsGrilleVisu->SetDataset(nullptr);
    main_.RafraichirInstantane();
    try {
        lire();
    } catch (const std::exception&) {
        // Logged by the module; the window stays usable.
    }
    dsGrilleVisu->SetDataset(liste());
    dsGrilleVisu->Reset();
    presenterColonnes();
    Positionner(garde);
    syncGridToDataset();
    dsGrilleVisuDataChange();
}

void TfrmListeSurExtourne::dsGrilleVisuDataChange() {
    if (colonnes_.empty()) return;
    const bool rien = vide();
    const bool ecriture = FormMode() == fmReadWrite;
    ActionImprimer->setEnabled(!rien);
    ActionVisualiser->setEnabled(!rien);
    for (QAction* a : {ActionAjouter, ActionModifier, ActionSupprimer}) a->setVisible(ecriture);
    ActionAjouter->setEnabled(ecriture);
    ActionModifier->setEnabled(!rien && ecriture);
    ActionSupprimer->setEnabled(!rien && ecriture);
}

void TfrmListeSurExtourne::ouvrirDetail(int mode, bool creation) {
    const std::int64_t id = creation ? -1 : GetIdCourant();
    if (!creation && id < 0) return;
    std::int64_t nouvelId = -1;
    detail_(mode, id, nouvelId, ligneCourante());
    // A creation that yields nothing leaves -1 here, and the refresh then falls back on the
    // current row.
    aMontrer_ = nouvelId >= 0 ? nouvelId : id;
    RefreshData();
}

void TfrmListeSurExtourne::imprimer(const std::function<std::unique_ptr<report::Report>()>& etat, const QString& echec) {
    try {
        auto r = etat();
        if (r) apercu_(*r);
    } catch (const std::exception&) {
        MessageDlgQOR(echec, mtWarning, mbOKOnly, 0);
    }
}

}  // namespace qor::pilvo::reversals
