#pragma once
// Advanced selection of a list window: up to five conditions, each a criterion of the window's own
// list, an operator and one or two values. The conditions become a WHERE condition whose text comes
// only from the code's criteria and operators; the values always travel as bound parameters. A set
// of conditions is saved per window under a name in SELECTIONS and CONDITIONS (criterion number,
// operator number, values: never SQL).
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

#include "framework/data_module.h"
#include "framework/exceptions.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"

namespace qor {

// ---- operators ----
enum TypeOperateur : int { toUneValeur = 0, toDeuxValeurs = 1, toSansValeur = 2 };

// Operator numbers, as stored.
enum NumeroOperateur : int {
    opEgal = 1,
    opDifferent = 2,
    opAvecCaracteres = 3,
    opSansCaracteres = 4,
    opDepuis = 5,
    opJusqua = 6,
    opComprisEntre = 7,
    opOui = 8,
    opNon = 9,
    opCommencePar = 10,
};

struct objOperateurSelection {
    int numero = 0;
    QString libelle;
    int type = toUneValeur;
    QString operateur1;
    QString operateur2;
};
using OperateurList = std::vector<objOperateurSelection>;

// The ten operators, in the order the dialog offers them.
OperateurList CreerOperateurs();
const objOperateurSelection* TrouverOperateur(const OperateurList& operateurs, int numero);

// ---- criteria ----
enum TypeSaisie : int { tsListe = 0, tsDate = 1, tsMontant = 2, tsEntier = 3, tsAucune = 4 };
enum TypeDonnee : int { tdEntier = 0, tdTexte = 1, tdDate = 2, tdMontant = 3, tdOuiNon = 4 };

struct objCritereSelection {
    QString libelle;
    QString expression;       // for a text criterion already wrapped in "upper(...)" (placeholders excepted)
    QString conditionOuiNon;  // the condition of "Oui" / "Non"
    QString formatAffichage;  // "#0 - #1": columns of the value list shown in a line
    QString requeteValeurs;   // constant SQL giving the values offered (first column = value)
    // The values its parameters take (an establishment's code, a user's number): bound, never written
    // into its text.
    db::NamedValues parametresValeurs;
    int typeSaisie = tsListe;
    QList<int> operateursAutorises;
    int typeDonnee = tdTexte;

    // An expression "<$$...$$>" that the window replaces in the finished clause with SQL of its own.
    bool EstPlaceholder() const { return expression.startsWith(QLatin1String("<$$")); }
    bool Autorise(int numero) const { return operateursAutorises.contains(numero); }
};
using CritereList = std::vector<objCritereSelection>;

// Appends a criterion. `operateursAutorises`: operator numbers as "1,2,5,6,7". Every text here is the
// program's own SQL, never a user's: what varies (the establishment, the user) reaches the value list
// through `parametresValeurs`, bound to the parameters its query names.
void AjouterCritere(CritereList& criteres, const QString& libelle, const QString& expression, int typeDonnee,
                    const QString& operateursAutorises, int typeSaisie,
                    const QString& requeteValeurs = QString(), const QString& formatAffichage = QString(),
                    const QString& conditionOuiNon = QString(), const db::NamedValues& parametresValeurs = {});

// ---- conditions ----
struct objConditionSelection {
    int critere = 0;  // index in the window's criteria
    int operateur = 0;
    QString valeur1;  // texts; a date as "yyyy-MM-dd"; empty when the operator takes fewer values
    QString valeur2;
    int index1 = -1;  // position of the value in its value list, -1 when typed or not a list
    int index2 = -1;
    bool operator==(const objConditionSelection&) const = default;
};
using ConditionList = std::vector<objConditionSelection>;

inline constexpr int kMaxConditions = 5;

// A condition that does not fit the window's criteria and operators (a saved selection of another
// version, a value of the wrong type).
class ESelectionInvalide : public EQorError {
  public:
    using EQorError::EQorError;
};

// Raises ESelectionInvalide unless the condition's criterion exists, its operator is one the
// criterion allows, and its values read as the criterion's type.
void VerifierCondition(const objConditionSelection& condition, const CritereList& criteres,
                       const OperateurList& operateurs);

// The parameter names of a condition's values.
QString NomParametre(int position, int valeur);

QString ConditionSQL(const ConditionList& conditions, const CritereList& criteres,
                     const OperateurList& operateurs, int position);
// Every condition joined by " AND "; empty without conditions.
QString ClauseSQL(const ConditionList& conditions, const CritereList& criteres,
                  const OperateurList& operateurs);
// The conditions on one criterion joined by " AND ".
QString ClauseSQLCritere(const ConditionList& conditions, const CritereList& criteres,
                         const OperateurList& operateurs, int critere);
// Binds, on a query whose text holds a clause built above, each of its parameters to its value with
// the criterion's type.
void LierParametresSelection(db::Query& query, const ConditionList& conditions, const CritereList& criteres,
                             const OperateurList& operateurs);
// One readable line per condition ("Date de saisie : compris entre 01/09/2018 et 30/09/2018").
QString LibelleConditions(const ConditionList& conditions, const CritereList& criteres,
                          const OperateurList& operateurs);
void CopierConditions(const ConditionList& source, ConditionList& cible);

// A criterion's value shown as the line of a list ("#i" and "@i" of the display format replaced).
QString LigneValeur(const QString& formatAffichage, const QStringList& colonnes);

// Whether a name may be given to a saved selection: 1 to 30 characters once trimmed, not "-", no "&".
bool NomSelectionValide(const QString& nom);

// ---- saved selections ----
struct SelectionEnregistree {
    std::int64_t id = 0;
    QString libelle;
};

struct ValeurListe {
    QString valeur;  // what the condition keeps
    QString ligne;   // what the list shows
};

class TdmSelectionsAvancees : public TCDataModule {
  public:
    // The selections saved for a window, in the order they were created.
    std::vector<SelectionEnregistree> Selections(const QString& gestion);
    // The window's selection with that name in any letter case.
    std::optional<SelectionEnregistree> ChercherSelection(const QString& gestion, const QString& nom);
    // Saves the conditions under a new name, or over `existante` (which keeps its stored name), in one
    // transaction. Returns the name saved.
    QString Enregistrer(const QString& gestion, const QString& nom,
                        const std::optional<SelectionEnregistree>& existante, const ConditionList& conditions,
                        const CritereList& criteres, const OperateurList& operateurs);
    // The conditions of a saved selection, their list positions found again; nothing when the name is
    // unknown or the selection has no condition. ESelectionInvalide when one no longer fits the criteria.
    std::optional<ConditionList> Ouvrir(const QString& gestion, const QString& nom,
                                        const CritereList& criteres, const OperateurList& operateurs);
    // Deletes a saved selection and its conditions in one transaction.
    void Supprimer(const QString& gestion, const QString& nom);
    // The lines of a criterion's value list, its query run with its parameters bound.
    std::vector<ValeurListe> ValeursCritere(const objCritereSelection& critere);
};

}  // namespace qor
