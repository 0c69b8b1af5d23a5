/*
 * Builds the SQL text and the bound values of the budget-line grid, along with helpers for
 * identifier lists. `ConstruireRequeteGrille` composes the available amount first, from the
 * variant's SUM and three pending sums, then appends joins, conditions, grouping and order in the
 * sequence SQL demands. The pending sums are subqueries that refer to the outer alias I, so they
 * work only inside a query that gives its IMPUTATIONS table that name. An excluded line that is
 * not an integer throws, so no partial query comes back.
 */
#include "pilvo/budget/budget_grid_query.h"

#include <QRegularExpression>
#include <stdexcept>

#include "pilvo/budget/available_credit.h"

namespace qor::pilvo::budget {

namespace {

// Eighteen digits at most fit in 64 bits, so the conversion after the check cannot overflow. A
// minus sign is allowed, blanks around the number too; "12a" or an empty text throws.
long long entierStrict(const QString& texte) {
    static const QRegularExpression entier(QStringLiteral("^-?[0-9]{1,18}$"));
    const QString t = texte.trimmed();
    if (!entier.match(t).hasMatch())
        throw std::invalid_argument("an identifier list holds something that is not an integer: " + t.toStdString());
    return t.toLongLong();
}

}  // namespace

// Each id is parsed and written anew, so " 007 " goes in as 7. Blank entries are skipped, but a
// list left empty throws, since IN ( ) is not valid SQL. The subquery turns lines into their
// activities: excluding one line also excludes the other lines of the same activity.
QString ClauseExclusionImputations(const QStringList& imputations) {
    QStringList ids;
    for (const QString& i : imputations) {
        if (i.trimmed().isEmpty()) continue;
        ids << QString::number(entierStrict(i));
    }
    if (ids.isEmpty()) throw std::invalid_argument("an exclusion of budget lines without any line");
    return QStringLiteral("  AND I.Activite_id NOT IN ( SELECT Activite_id    FROM IMPUTATIONS   WHERE imputation_id IN ( %1 ) )")
        .arg(ids.join(QStringLiteral(", ")));
}

std::vector<int> LireListeIdentifiants(const QString& liste) {
    QString t = liste.trimmed();
    if (!t.startsWith(QLatin1Char('(')) || !t.endsWith(QLatin1Char(')')))
        throw std::invalid_argument("an identifier list is not between parentheses: " + t.toStdString());
    // "(1, 2)" becomes "1, 2" and then {1, 2}; "()" gives an empty list, while "(1,,2)" throws on
    // its empty part.
    t = t.mid(1, t.size() - 2);
    std::vector<int> ids;
    if (t.trimmed().isEmpty()) return ids;
    for (const QString& part : t.split(QLatin1Char(','))) ids.push_back(static_cast<int>(entierStrict(part)));
    return ids;
}

// An empty vector gives "()", which SQL refuses after IN, so test for emptiness first, as the grid
// does.
QString ListeEntreParentheses(const std::vector<int>& ids) {
    QStringList parts;
    for (int id : ids) parts << QString::number(id);
    return QStringLiteral("(") + parts.join(QStringLiteral(", ")) + QStringLiteral(")");
}

// `conditionCode` and `sens` are pasted in as SQL, so `sens` carries its own quotes ('E'). The two
// halves of the union cannot overlap: one takes operations attached to no DBM, the other those
// whose DBM is neither validated nor refused. UNION ALL therefore counts no line in both halves,
// and it keeps lines with equal amounts.
QString SommeModificationsEnAttenteSQL(const QString& conditionCode, const QString& sens, bool avecCompte,
                                       const QString& nomBase) {
    // The board's refusal does not count, except on the 2013 base where a refusal the board then
    // accepted ("N") still lets the decision through.
    QString conseil = QStringLiteral("(DBM.RESULTAT_CA_GLOBAL <> 'R' OR DBM.RESULTAT_CA_GLOBAL IS NULL");
    if (nomBase == QLatin1String("qor2013"))
        conseil += QStringLiteral(" OR (DBM.RESULTAT_CA_GLOBAL = 'R' AND DBM.RESULTAT_CA_ACCEPTE = 'N')");
    // The bracket closes after the optional clause and keeps each OR inside it; the ANDs around
    // would otherwise bind tighter.
    conseil += QLatin1Char(')');
    const QString code = conditionCode.isEmpty() ? QString() : QStringLiteral(" AND ") + conditionCode;
    const QString colonnes = QStringLiteral(
        "SELECT LOP.LIGNE_OPERATION_ID, LOP.MONTANT, IM.SERVICE_ID, IM.DOMAINE_ID, IM.ACTIVITE_ID, IM.COMPTE_ID, "
        "LOP.OPERATION_ID FROM LIGNES_OPERATIONS LOP "
        "JOIN OPERATIONS_DBM OP ON OP.OPERATION_ID = LOP.OPERATION_ID "
        "JOIN IMPUTATIONS IM ON IM.IMPUTATION_ID = LOP.IMPUTATION_ID "
        "JOIN CODES_OPERATIONS COP ON COP.CODE_OPERATION_ID = OP.CODE_OPERATION_ID ");
    const QString sensCond = QStringLiteral(" AND LOP.SENS = ") + sens;
    // Without a matching line SUM is NULL, and a NULL here would make the whole available amount
    // NULL. <=> is MySQL's equality that holds between two NULLs, so a line without domain or
    // activity still finds its own pending operations.
    return QStringLiteral("(SELECT IF(SUM(X.MONTANT) IS NULL, 0, SUM(X.MONTANT)) FROM (") + colonnes +
           QStringLiteral("WHERE OP.DBM_ID IS NULL") + code + sensCond + QStringLiteral(" UNION ALL ") + colonnes +
           QStringLiteral("JOIN DBM ON DBM.DBM_ID = OP.DBM_ID WHERE OP.DBM_ID IS NOT NULL AND DBM.DATE_VALIDATION IS NULL "
                          "AND ") +
           conseil + QStringLiteral(" AND (DBM.RESULTAT_AC_GLOBAL <> 'R' OR DBM.RESULTAT_AC_GLOBAL IS NULL)") + code +
           sensCond +
           QStringLiteral(") X WHERE X.SERVICE_ID = I.SERVICE_ID AND X.DOMAINE_ID <=> I.DOMAINE_ID "
                          "AND X.ACTIVITE_ID <=> I.ACTIVITE_ID") +
           (avecCompte ? QStringLiteral(" AND X.COMPTE_ID <=> I.COMPTE_ID") : QString()) + QLatin1Char(')');
}

RequeteGrilleImputation ConstruireRequeteGrille(const ParametresGrilleImputation& p) {
    RequeteGrilleImputation r;
    const bool recette = p.side == sRecette;
    auto a = [&](TQORRestriction x) { return p.restrictions.count(x) > 0; };
    QString exclusion;
    bool exclusionVide = true;
    for (const QString& s : p.imputationsExclues)
        if (!s.trimmed().isEmpty()) exclusionVide = false;
    // Built only when an entry is not blank, because `ClauseExclusionImputations` throws on an
    // empty list.
    if (!exclusionVide) exclusion = ClauseExclusionImputations(p.imputationsExclues);

    const QString disponible = SommeDisponibleSQL(
        recette ? FormuleDisponible::RecetteARecouvrer : FormuleDisponible::Depense, QStringLiteral("I"));
    // `recette` doubles as `avecCompte`: revenue is grouped by account and its pending sums must
    // be too, while an expense group spans accounts and takes the pending amounts of them all.
    const QString mtdispo = disponible + QStringLiteral(" - ") +
                            SommeModificationsEnAttenteSQL(QStringLiteral("COP.EMETTEUR_PLUS_MOINS = 'M'"),
                                                           QStringLiteral("'E'"), recette, p.nomBase) +
                            QStringLiteral(" + ") +
                            SommeModificationsEnAttenteSQL(QStringLiteral("COP.EMETTEUR_PLUS_MOINS = 'P'"),
                                                           QStringLiteral("'E'"), recette, p.nomBase) +
                            QStringLiteral(" + ") +
                            SommeModificationsEnAttenteSQL({}, QStringLiteral("'R'"), recette, p.nomBase);

    QString sql = QStringLiteral(
        "SELECT MIN(I.IMPUTATION_ID) AS IMPUTATION_ID, I.SERVICE_ID, I.DOMAINE_ID, I.ACTIVITE_ID, ");
    sql += recette ? QStringLiteral("I.COMPTE_ID, ") : QStringLiteral("MIN(I.COMPTE_ID) AS COMPTE_ID, ");
    sql += QStringLiteral("SE.CODE AS CODESERVICE, DOM.CODE AS CODEDOMAINE, AC.CODE AS CODEACTIVITE, ");
    sql += recette ? QStringLiteral("COREF.NUMERO AS CODECOMPTE, COREF.COMPTE_REFERENCE_ID, ")
                   : QStringLiteral("NULL AS CODECOMPTE, ");
    sql += QStringLiteral("SUM(I.BUDGETISE) AS BUDGETISE, ") + mtdispo +
           QStringLiteral(" AS MTDISPO, SE.SERVICE_REFERENCE_ID FROM IMPUTATIONS I "
                          "LEFT JOIN ACTIVITE_RESTRICTION AC ON AC.ACTIVITE_ID = I.ACTIVITE_ID "
                          "AND AC.RESTRICTION_ACTIVITE_ID = :RESTRICTION_ACTIVITE_ID "
                          "LEFT JOIN DOMAINE_RESTRICTION DOM ON DOM.DOMAINE_ID = I.DOMAINE_ID "
                          "AND DOM.RESTRICTION_DOMAINE_ID = :RESTRICTION_DOMAINE_ID "
                          "JOIN SERVICE_RESTRICTION SE ON SE.SERVICE_ID = I.SERVICE_ID "
                          "LEFT JOIN COMPTES CO ON CO.COMPTE_ID = I.COMPTE_ID ");
    if (a(rgSerie)) sql += QStringLiteral("JOIN AUTORISE_LES_SERVICES ALS ON ALS.SERVICE_ID = I.SERVICE_ID ");
    // An inner join, so lines whose account has no reference disappear; it is added when the
    // revenue columns or a condition below read COREF.
    if (recette || a(rgAttenuation) || a(rgCapital))
        sql += QStringLiteral("JOIN COMPTES_REFERENCES COREF ON COREF.COMPTE_REFERENCE_ID = CO.COMPTE_REFERENCE_ID ");
    if (a(rgLiqEngagement))
        sql += QStringLiteral("JOIN ENGAGEMENT_IMPUTE EI ON EI.IMPUTATION_ID = I.IMPUTATION_ID "
                              "AND EI.ENGAGEMENT_ID = :ENGAGEMENT_ID ");
    sql += QStringLiteral("WHERE SE.RESTRICTION_SERVICE_ID = :RESTRICTION_SERVICE_ID AND SE.UTILISATION = :UTILISATION");
    // These placeholders stand in every form of the query; those of optional clauses are pushed
    // only along with their clause. The restriction ids for activity and domain appear twice in
    // the text and are given once.
    r.valeurs = {{QStringLiteral("RESTRICTION_ACTIVITE_ID"), p.restrictionActiviteId},
                 {QStringLiteral("RESTRICTION_DOMAINE_ID"), p.restrictionDomaineId},
                 {QStringLiteral("RESTRICTION_SERVICE_ID"), p.restrictionServiceId},
                 {QStringLiteral("UTILISATION"), recette ? QStringLiteral("R") : QStringLiteral("D")},
                 {QStringLiteral("ETAB"), p.etabId}};
    if (a(rgLiqEngagement)) r.valeurs.push_back({QStringLiteral("ENGAGEMENT_ID"), p.engagementId});
    if (a(rgSerie)) {
        sql += QStringLiteral(" AND ALS.SERIE_ID = :SERIE_ID");
        r.valeurs.push_back({QStringLiteral("SERIE_ID"), p.serieId});
    }
    // The exclusion of services wins over the single service: with rgServiceDiff set, rgService is
    // not read, even when the list is empty and no service condition results.
    if (a(rgServiceDiff)) {
        if (!p.servicesExclus.empty())
            sql += QStringLiteral(" AND I.SERVICE_ID NOT IN ") + ListeEntreParentheses(p.servicesExclus);
    } else if (a(rgService)) {
        sql += QStringLiteral(" AND I.SERVICE_ID = :SERVICE_ID");
        r.valeurs.push_back({QStringLiteral("SERVICE_ID"), p.serviceId});
    }
    if (a(rgAttenuation))
        sql += QStringLiteral(" AND (UPPER(COREF.ATTENUATION) = 'O' OR UPPER(COREF.NUMERO) = '6.' "
                              "OR UPPER(COREF.NUMERO) = '7.')");
    if (a(rgCapital)) sql += QStringLiteral(" AND UPPER(COREF.OPERATION_EN_CAPITAL) <> 'O'");
    sql += exclusion;
    // The restriction columns are those of the joined views: a line whose activity or domain the
    // user's restriction does not list finds no view row and is left out; a line without any keeps.
    sql += QStringLiteral(" AND (AC.RESTRICTION_ACTIVITE_ID = :RESTRICTION_ACTIVITE_ID OR I.ACTIVITE_ID IS NULL)"
                          " AND (DOM.RESTRICTION_DOMAINE_ID = :RESTRICTION_DOMAINE_ID OR I.DOMAINE_ID IS NULL)"
                          " AND SE.ETABLISSEMENT_ID = :ETAB");
    // The keys match the columns the pending subqueries compare with I, so each group meets its
    // own pending sum.
    sql += recette ? QStringLiteral(" GROUP BY I.SERVICE_ID, I.DOMAINE_ID, I.ACTIVITE_ID, I.COMPTE_ID")
                   : QStringLiteral(" GROUP BY I.SERVICE_ID, I.DOMAINE_ID, I.ACTIVITE_ID");
    sql += recette ? QStringLiteral(" ORDER BY CODESERVICE, CODEDOMAINE, CODEACTIVITE, COREF.NUMERO")
                   : QStringLiteral(" ORDER BY CODESERVICE, CODEDOMAINE, CODEACTIVITE");
    r.sql = sql;
    return r;
}

}  // namespace qor::pilvo::budget
