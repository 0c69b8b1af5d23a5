#pragma once
// The rules the imputation frame applies while a document's line is entered, without widgets: the
// credit shown on a stored line, the overrun of a picked line, the accounts compatible with every
// line of the document, the single-account check and the reserved-activity tests. Every code and
// the establishment reach the statements as bound values.
#include <QString>

#include "pilvo/budget/imputation_lines.h"
#include "platform/db/statement.h"

namespace qor::pilvo::budget {

// The available credit a line shows once the picked amount is stored in it (`courante` before its
// amount changes): from the picker's availability, or from the credit the line already showed, or
// from the stored line of the same service, domain and activity.
Currency DisponibleApresSaisie(const TImputationList& precedentes, const TUneLigneImputation& courante,
                               Currency disponiblePicker, Currency montant);

// True when `montant` exceeds the picked availability plus what the document already held on that
// line when it was stored (modification only).
bool DepassementSaisie(const TImputationList& precedentes, bool modification, const QString& service,
                       const QString& domaine, const QString& activite, const QString& compte,
                       Currency disponiblePicker, Currency montant);

// The sum of the live (not deleted) lines' amounts, and how many they are.
Currency TotalLignesVivantes(const TImputationList& lignes);
int NbLignesVivantes(const TImputationList& lignes);
// Every live line has the same account; otherwise the warning and false.
bool ControleComptes(const TImputationList& lignes);
// Every line's activity (toutes) or some line's activity begins with the prefix.
bool ActivitesPrefixees(const TImputationList& lignes, const QString& prefixe, bool toutes);
// Gives every line, and the list's preset, that account.
void AffecterCompte(TImputationList& lignes, int compteId, const QString& codeCompte);
// The reserved activity some but not all lines use ("" when none, or a single line).
QString GetActivitesDepense(db::Connection& c, const TImputationList& lignes);

struct RequeteComptes {
    QString sql;  // empty: no account can be offered
    db::NamedValues valeurs;
};
// Expense side: the accounts compatible with all lines (the line being changed replaced by the new
// domain and activity when given).
RequeteComptes GetComptesSQL(db::Connection& c, const QString& etabId, const TImputationList& lignes,
                             const QString& service, const QString& nouveauDomaine, const QString& nouvelleActivite,
                             const QString& ancienDomaine, const QString& ancienneActivite);
// Revenue side: the accounts the compatibility table allows for the lines, the most specific prefix
// winning.
RequeteComptes GetComptesListeSQL(db::Connection& c, const QString& etabId, const TImputationList& lignes,
                                  const QString& service, const QString& nouveauDomaine,
                                  const QString& nouvelleActivite, const QString& ancienDomaine,
                                  const QString& ancienneActivite);

}  // namespace qor::pilvo::budget
