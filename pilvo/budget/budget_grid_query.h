#pragma once
// The query of the budget-line grid: every budget line the user may use, grouped per service,
// domain and activity (and account on the revenue side), with its budget and the credit still
// available net of the budget modifications entered but not yet validated. Every value is bound,
// except the two lists of identifiers, which are written from integers only.
#include <QString>
#include <QStringList>
#include <set>
#include <vector>

#include "pilvo/budget/reference_data.h"
#include "platform/db/statement.h"

namespace qor::pilvo::budget {

enum TQORRestriction { rgUser, rgAttenuation, rgCapital, rgSerie, rgCompte, rgService, rgLiqEngagement, rgServiceDiff };
using TQORRestrictions = std::set<TQORRestriction>;

// "  AND I.Activite_id NOT IN ( SELECT Activite_id    FROM IMPUTATIONS   WHERE imputation_id IN ( ids ) )"
// with the ids joined by ", ". Each entry must read as an integer (blanks around it aside): anything
// else raises std::invalid_argument, so no text ever reaches the statement. At least one id.
QString ClauseExclusionImputations(const QStringList& imputations);
// A parenthesised list "(1, 2)" read back into integers; anything that is not such a list raises
// std::invalid_argument.
std::vector<int> LireListeIdentifiants(const QString& liste);
QString ListeEntreParentheses(const std::vector<int>& ids);

struct ParametresGrilleImputation {
    TSide side = sDepense;
    TQORRestrictions restrictions;
    QString etabId;
    int restrictionServiceId = 0, restrictionDomaineId = 0, restrictionActiviteId = 0;
    int serviceId = -1;
    std::vector<int> servicesExclus;  // rgServiceDiff
    int serieId = -1;
    int engagementId = -1;
    QStringList imputationsExclues;  // what OnExcludeImputations gave
    QString nomBase;                 // the connection's database ("qor2013" counts a board refusal accepted)
};

struct RequeteGrilleImputation {
    QString sql;
    db::NamedValues valeurs;
};

RequeteGrilleImputation ConstruireRequeteGrille(const ParametresGrilleImputation& p);

// The pending sums alone (for one side), as the grid subtracts and adds them: kept public so that
// the figures can be checked line by line.
QString SommeModificationsEnAttenteSQL(const QString& conditionCode, const QString& sens, bool avecCompte,
                                       const QString& nomBase);

}  // namespace qor::pilvo::budget
