/*
 * Holds each credit variant as one table of signed counters and derives both the in-memory figure
 * and the SQL text from it, so the two cannot drift apart. `Disponible` walks the table over a
 * line's counters; `joindre` walks the same table to write columns, which the public SQL functions
 * return as they are or wrap in a SUM or a subquery. Names pasted into the SQL are first checked
 * against a pattern, and one that does not match throws.
 */
#include "pilvo/budget/available_credit.h"

#include <QRegularExpression>
#include <QStringList>
#include <stdexcept>
#include <utility>
#include <vector>

namespace qor::pilvo::budget {

namespace {

// Each variant as signed columns, read by both the arithmetic and the SQL.
struct Terme {
    int signe;
    const char* colonne;
    Currency CompteursLigne::* champ;
};

// The order in each table is the order of the terms in the SQL. Changing a sign or a column here
// moves the memory figure and the queries built from it together.
const std::vector<Terme>& termes(FormuleDisponible f) {
    static const std::vector<Terme> depense{{+1, "BUDGETISE", &CompteursLigne::budgetise},
                                            {-1, "CHARGES_BRUTES", &CompteursLigne::chargesBrutes},
                                            {-1, "ENGAGEMENTS_EN_COURS", &CompteursLigne::engagementsEnCours},
                                            {-1, "LIQUIDATIONS_EN_COURS", &CompteursLigne::liquidationsEnCours},
                                            {+1, "REVERSEMENTS", &CompteursLigne::reversements}};
    static const std::vector<Terme> recetteControle{
        {+1, "BUDGETISE", &CompteursLigne::budgetise},
        {-1, "RECETTES_BRUTES", &CompteursLigne::recettesBrutes},
        {+1, "ANNULATIONS_RECETTES", &CompteursLigne::annulationsRecettes}};
    static const std::vector<Terme> recetteARecouvrer{
        {+1, "BUDGETISE", &CompteursLigne::budgetise},
        {-1, "RECETTES_BRUTES", &CompteursLigne::recettesBrutes},
        {-1, "RECETTES_EN_COURS", &CompteursLigne::recettesEnCours},
        {+1, "ANNULATIONS_RECETTES", &CompteursLigne::annulationsRecettes}};
    switch (f) {
        case FormuleDisponible::Depense: return depense;
        case FormuleDisponible::RecetteControle: return recetteControle;
        case FormuleDisponible::RecetteARecouvrer: return recetteARecouvrer;
    }
    // Reached only by a value outside the enumeration, which is then read as the expense variant.
    return depense;
}

QString prefixe(const QString& alias) {
    static const QRegularExpression nom(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (alias.isEmpty()) return {};
    if (!nom.match(alias).hasMatch())
        throw std::invalid_argument("available credit over an alias that is not a name: " + alias.toStdString());
    return alias + QLatin1Char('.');
}

QString joindre(FormuleDisponible f, const QString& alias, bool somme) {
    const QString p = prefixe(alias);
    QString texte;
    bool premier = true;
    for (const Terme& t : termes(f)) {
        const QString colonne = p + QString::fromLatin1(t.colonne);
        const QString operande = somme ? QStringLiteral("SUM(") + colonne + QLatin1Char(')') : colonne;
        // The first term takes no joining sign, so the text opens with BUDGETISE and not with " +
        // ".
        if (premier)
            texte = t.signe < 0 ? QStringLiteral("-") + operande : operande;
        else
            texte += (t.signe < 0 ? QStringLiteral(" - ") : QStringLiteral(" + ")) + operande;
        premier = false;
    }
    return texte;
}

}  // namespace

Currency Disponible(FormuleDisponible formule, const CompteursLigne& c) {
    Currency total;
    for (const Terme& t : termes(formule)) {
        if (t.signe < 0)
            total -= c.*(t.champ);
        else
            total += c.*(t.champ);
    }
    return total;
}

Currency CreditsService(Currency credits, Currency mouvements) { return credits - mouvements; }

// With 1000 available, 200 pending down, 50 pending up and 30 received, 1000 - 200 + 50 + 30
// leaves 880.
Currency DisponibleNetDesModifications(Currency disponible, const ModificationsEnAttente& m) {
    return disponible - m.emisesEnBaisse + m.emisesEnHausse + m.recues;
}

QString DisponibleSQL(FormuleDisponible formule, const QString& alias, bool somme) {
    return joindre(formule, alias, somme);
}

// Subtracts within each row and then sums, so a row with a NULL counter adds nothing at all, while
// the `somme` form of `DisponibleSQL` skips just that one counter.
QString SommeDisponibleSQL(FormuleDisponible formule, const QString& alias) {
    return QStringLiteral("SUM(") + joindre(formule, alias, false) + QLatin1Char(')');
}

QString DisponibleServiceSQL(FormuleDisponible formule, const QString& serviceId) {
    // At most one qualifier passes: "s.service_id" does, "db.s.service_id" does not.
    static const QRegularExpression colonne(QStringLiteral("^([A-Za-z_][A-Za-z0-9_]*\\.)?[A-Za-z_][A-Za-z0-9_]*$"));
    if (!colonne.match(serviceId).hasMatch())
        throw std::invalid_argument("service availability over a service id that is not a column: " +
                                    serviceId.toStdString());
    // SUM over no row is NULL, hence the IFNULL for a service without lines. LDS names the inner
    // table, so the enclosing query must not use that alias for the table `serviceId` comes from.
    return QStringLiteral("(SELECT IFNULL(") + SommeDisponibleSQL(formule, QStringLiteral("LDS")) +
           QStringLiteral(", 0) FROM IMPUTATIONS LDS WHERE LDS.SERVICE_ID = ") + serviceId + QLatin1Char(')');
}

}  // namespace qor::pilvo::budget
