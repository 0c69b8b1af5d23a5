#pragma once
// The supply orders' document states without widgets: entered, edited (CONFIRME 'N', printed), validated
// (CONFIRME 'O'). `TdmDocAppros::ValiderApprosEdites` turns every edited order of the establishment into
// what it commits: one commitment "<series code>-<number>" per order of a series with commitment (not an
// anticipated one), with its budget lines and split, then marks the orders validated. The edited orders
// are read with locking reads inside the one transaction, so two users validating at once never give
// an order two commitments: the second waits, then finds nothing left to validate. The commitments'
// triggers move the budget lines' and the suppliers' counters; the order's split already counts on the
// nomenclature, so the validation moves no counter itself.
#include <QDate>
#include <QString>
#include <QStringList>
#include <cstdint>

#include "framework/main_data_module.h"
#include "framework/session_context.h"

namespace qor::pilvo::supply_orders {

struct TResultatValidation {
    enum class Issue {
        Validee,     // committed (some commitments may have failed on a duplicate number: `echecs`)
        Incomplete,  // an anticipated order with MARCHE 'O' has no split: nothing written
        Occupee,     // another user is editing or validating the same orders (lock wait): nothing written
        Erreur,      // any other failure: nothing written
    };
    Issue issue = Issue::Erreur;
    int engagements = 0;  // commitments created
    int validees = 0;     // orders marked validated
    QStringList echecs;   // the numbers already used by a commitment; their orders stay edited
    // The warning for the user; empty when everything went through.
    QString message;
};

class TdmDocAppros {
  public:
    TdmDocAppros(TdmMain& dm, const SessionContext& session);

    TResultatValidation ValiderApprosEdites();

    static QString TexteDoublons() {
        return QStringLiteral("Des engagements issus d'approvisionnements n'ont pas été créés, des numéros "
                              "d'engagements identiques existent déjà.");
    }
    static QString TexteIncomplet() {
        return QStringLiteral("La saisie des informations sur marchés des approvisionnements anticipés est incomplète.");
    }

  private:
    TdmMain& dm_;
    SessionContext session_;
};

}  // namespace qor::pilvo::supply_orders
