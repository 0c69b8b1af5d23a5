#pragma once
// The budget of the current establishment as the general accounts see it, read only: per budget
// service shown in general accounting, the budget received from the budget program
// (CREDITS_COMPTABLE), the movements of the automatic entries validated against it
// (MOUVEMENTS_COMPTABLE) and what remains available. TdmVisuBudget holds the queries of the budget
// window and of its printed budget.
#include <QString>
#include <functional>

#include "framework/data_module.h"
#include "platform/db/query.h"
#include "platform/text/currency.h"

namespace qor::ledrin::ledger {

// The selection items of the budget window.
enum TSelectionBudget : int { sbTout = 0, sbDepenses = 1, sbRecettes = 2, sbUnService = 3 };

// One service as the service window shows it.
struct TInfosService {
    QString code;
    QString libelle;
    QString utilisation;  // as stored: "D" expenses, "R" revenue
    Currency credits;     // the budget
    Currency mouvements;  // the accounting movements
    Currency disponible;
};

class TdmVisuBudget : public TdmModeleModule {
  public:
    // On the program's current establishment.
    explicit TdmVisuBudget(const QString& etablissement);
    ~TdmVisuBudget() override;

    db::Query& qrGrilleVisu;     // the list
    db::Query& qrTravail;        // the services of the search combo
    db::Query& qrEditionBudget;  // the printed budget

    // "D" "Dépenses", "R" "Recettes" (compared upper-cased and trimmed), another value as it is, an
    // empty one "Recettes et dépenses".
    static QString UtilisationAffichee(const QString& utilisation);

    // Sets the list's statement and values for the selection (a service only for sbUnService).
    void PreparerGrille(int selection, int serviceId);
    // The same for the printed budget, ordered by use first.
    void OuvrirEditionBudget(int selection, int serviceId);
    // For "Un service", gives `ajouter` each service the list shows, in list order: its code, a blank,
    // its use, " - " and its label, and its SERVICE_ID. Nothing for the other selections. A failure is
    // logged; the services given so far stay.
    void RemplirValeursSelection(int selection,
                                 const std::function<void(const QString& texte, int serviceId)>& ajouter);
    // SERVICE_ID of the current row; -1 when the list is closed or empty.
    int GetServiceCourant();
    // Moves to the row of that service, or to the first row when it is not listed.
    void PositionnerService(int serviceId);
    // Moves to the first service whose code begins with the text, letter case ignored.
    bool Atteindre(const QString& debutCode);
    // The current row; EQorError when the list is closed or empty.
    TInfosService InfosServiceCourant();

  private:
    QString etablissement_;
    QString selectText(int selection, bool edition) const;
    void bind(db::Query& q, int selection, int serviceId) const;
};

}  // namespace qor::ledrin::ledger
