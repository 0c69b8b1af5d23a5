#pragma once
// What the two lists of definitive documents on reversal items ("Liquidations sur mandat
// d'extourne", "Recettes sur Ordres de recettes d'extourne") share: the session and restrictions
// their entry dialog opens with, the preview and the dialog tests replace, the row shown again after
// a refresh or a dialog, the columns presented, the refresh, the actions' states and the print.
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "framework/session_context.h"
#include "framework/ui/list_window.h"
#include "pilvo/shell/reversal_records.h"
#include "pilvo/shell/restrictions.h"

namespace qor {
class TdmMain;
namespace db {
class Query;
}
namespace report {
class Report;
}
}  // namespace qor

namespace qor::pilvo::reversals {

class TfrmListeSurExtourne : public TfrmModeleVisu {
    Q_OBJECT
  public:
    // Tests: where the list print goes instead of the preview.
    void SetApercu(std::function<void(report::Report&)> a) { apercu_ = std::move(a); }
    // Tests: what opens the entry dialog (mode, id, out new id, list row) instead of the modal one.
    using Detail = std::function<int(int, std::int64_t, std::int64_t&, const qor::pilvo::LigneListe&)>;
    void SetDetail(Detail d) { detail_ = std::move(d); }

    // The list read again on a fresh snapshot, on the row to show (else the current one kept).
    void RefreshData() override;

  protected:
    // A column of the list: its title, its width (0 hidden); the columns not named are hidden.
    struct TColonne {
        int colonne;
        const char* titre;
        int largeur;
    };

    TfrmListeSurExtourne(TdmMain& dm, const SessionContext& contexte, TRestrictions restrictions, QWidget* parent);
    // The restrictions of the session's user on its establishment (none without a user).
    static TRestrictions RestrictionsSession(const SessionContext& s);

    void dsGrilleVisuDataChange() override;

    // The module's list; null before the module exists or before its first reading.
    virtual db::Query* liste() const = 0;
    // The list read for the window's selection and sort, its fields' display set.
    virtual void lire() = 0;
    // What the entry dialog is given of the current row.
    virtual qor::pilvo::LigneListe ligneCourante() const = 0;

    bool vide() const;
    // The entry dialog in `mode` (`creation` for a new document), then the list on what it saved.
    void ouvrirDetail(int mode, bool creation);
    // The list printed through the preview; an exception tells `echec`.
    void imprimer(const std::function<std::unique_ptr<report::Report>()>& etat, const QString& echec);

    TdmMain& main_;
    SessionContext contexte_;
    TRestrictions restrictions_;
    std::function<void(report::Report&)> apercu_;
    Detail detail_;
    // Set once the module is made: until then the window reads and enables nothing.
    std::vector<TColonne> colonnes_;
    std::int64_t aMontrer_ = -1;

  private:
    void presenterColonnes();
};

}  // namespace qor::pilvo::reversals
