// The mandate list and the market-assignment list of the mandating window, their selection values
// and totals, and the detail of one mandated row. Every value chosen or typed by the user is a bound
// parameter; the only texts put together are the program's own fragments.
#include <QStringList>

#include "framework/main_data_module.h"
#include "framework/main_queries.h"
#include "pilvo/expenses/mandating/mandating.h"
#include "pilvo/expenses/mandating/mandating_sql.h"
#include "pilvo/shell/main_services.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"

namespace qor::pilvo::mandating {

namespace {

// Name of the establishment parameter, as bound by the two lists, the selection values and the
// date query. The SQL texts below write the placeholder out as ":ETAB", so a new name here has to
// be carried into them too. The value lists of the advanced selection bind ":ETABLISSEMENT_ID"
// instead.
const QString kETAB = QStringLiteral("ETAB");

// Net amount of a grouped row: what its lines carry less what has been reimputed from them. Lines
// of 100.00 with 30.00 reimputed and 50.00 with nothing reimputed give 120.00. Being an aggregate,
// it can stand in a select list or a HAVING but not in a WHERE, which is why amount conditions are
// kept apart everywhere below.
const char* const kMontantLigne = "SUM(LI.MONTANT - LI.MONTANT_REIMPUTE)";

// The keys go into the text as they are, so they must be program fragments and never user input.
// An entry may hold several columns separated by commas, as those of triMarche do. An empty list
// would leave an ORDER BY with nothing after it.
void ajouterTri(QString& sql, const QStringList& cles) { sql += QStringLiteral(" ORDER BY ") + cles.join(QStringLiteral(", ")); }

}  // namespace

// The query that receives this text must have joined the aliases REIMP and CERT. A budgetary
// reimputation is dated by its validation, any other one, including one whose flag is null, by the
// edition of its certificate; the result is null when that date is missing.
QString DateReimputation() {
    return QStringLiteral("(CASE WHEN REIMP.BUDGETAIRE = 'O' THEN REIMP.DATE_VALIDATION ELSE CERT.DATE_EDITION END)");
}

// Dates a line in a query that mixes both kinds: a line without reimputation takes the date of its
// bordereau B, a reimputed one the nested expression of DateReimputation. It therefore needs the
// aliases LI, B, REIMP and CERT together.
QString DateLigneEdition() {
    return QStringLiteral("(CASE WHEN LI.REIMPUTATION_ID IS NULL THEN B.DATE_MANDATEMENT ELSE ") + DateReimputation() +
           QStringLiteral(" END)");
}

// ---------------------------------------------------------------- advanced selection

namespace {

// The criteria of the mandate page: `partie` says for which part of the query their expressions are
// written (the reimputation part dates a row by its reimputation and rejects it by its own
// rejection; the printed list tests both rejections and the amount on the service and account).
// The values the advanced selection offers for the establishment's mandated liquidations; none
// without an establishment (the values are typed then). The establishment reaches the value list
// as a bound parameter.
struct ValeursMandatees {
    // Left empty for the lists kept by CriteresListe, which only serve to write conditions; filled
    // from the session for the list shown to the user.
    QString etablissement;
    bool Offertes() const { return !etablissement.isEmpty(); }
    QString Sql(const QString& colonnes, const QString& jointures, const QString& tri, const QString& nonVide = QString()) const {
        if (!Offertes()) return {};
        return QStringLiteral("SELECT DISTINCT ") + colonnes +
               QStringLiteral(" FROM LIQUIDATIONS L JOIN LIQUIDATIONS_IMPUTATIONS LI ON LI.LIQUIDATION_ID = L.LIQUIDATION_ID "
                              "JOIN IMPUTATIONS I ON I.IMPUTATION_ID = LI.IMPUTATION_ID ") +
               jointures + QStringLiteral(" WHERE L.ETABLISSEMENT_ID = :ETABLISSEMENT_ID"
                                          " AND COALESCE(LI.MANDAT_ID, L.MANDAT_ID) IS NOT NULL") + nonVide +
               QStringLiteral(" ORDER BY ") + tri;
    }
    // Has to follow the same test as Sql: the parameter is supplied only when there is a text that
    // contains its placeholder.
    db::NamedValues Parametres() const {
        if (!Offertes()) return {};
        return {{QStringLiteral("ETABLISSEMENT_ID"), etablissement}};
    }
    // Input mode that goes with Sql: a list when there is a query to fill it, otherwise none.
    int Saisie() const { return Offertes() ? tsListe : tsAucune; }
};

// The order of the calls below is a contract: a condition stores its criterion as a zero-based
// position in this list. The user chooses from the list of CriteresSelectionAvancee and the
// conditions are then translated with those of CriteresListe, so every part must have the same
// criteria in the same order. Inserting one before "Montant" also shifts kCritereMontant.
CritereList criteres(PartieListe partie, const ValeursMandatees& v = {}) {
    CritereList c;
    const QString date = partie == PartieListe::Reimputation ? DateReimputation()
                         : partie == PartieListe::Edition   ? DateLigneEdition()
                                                            : QStringLiteral("B.Date_Mandatement");
    const QString rejet = partie == PartieListe::Reimputation ? QStringLiteral("REIMP.REJET_ID is not null")
                          : partie == PartieListe::Edition
                              ? QStringLiteral("(L.REJET_ID is not null) or (REIMP.REJET_ID is not null)")
                              : QStringLiteral("L.REJET_ID is not null");
    // Both forms are aggregates, so the amount condition belongs in a HAVING whichever part is
    // asked for. The printed list has to provide the alias LIU in its own query.
    const QString montant = partie == PartieListe::Edition ? QStringLiteral("MAX(LIU.montant)") : QString::fromLatin1(kMontantLigne);
    AjouterCritere(c, QStringLiteral("Numéro mandat"), QStringLiteral("M.numero"), tdEntier, QStringLiteral("1,2,5,6,7"), tsEntier);
    const QString texte = QStringLiteral("1,2,3,4,5,6,7,10");
    AjouterCritere(c, QStringLiteral("Service"), QStringLiteral("upper(SR.CODE)"), tdTexte, texte, v.Saisie(),
                   v.Sql(QStringLiteral("SR.CODE, SR.LIBELLE"),
                         QStringLiteral("JOIN SERVICES S ON S.SERVICE_ID = I.SERVICE_ID JOIN SERVICES_REFERENCES SR "
                                        "ON SR.SERVICE_REFERENCE_ID = S.SERVICE_REFERENCE_ID"),
                         QStringLiteral("SR.CODE")),
                   QStringLiteral("#0 - #1"), QString(),
                   v.Parametres());
    AjouterCritere(c, QStringLiteral("Domaine"), QStringLiteral("upper(D.CODE)"), tdTexte, texte, v.Saisie(),
                   v.Sql(QStringLiteral("D.CODE, D.LIBELLE"), QStringLiteral("JOIN DOMAINES D ON D.DOMAINE_ID = I.DOMAINE_ID"),
                         QStringLiteral("D.CODE")),
                   QStringLiteral("#0 - #1"), QString(),
                   v.Parametres());
    AjouterCritere(c, QStringLiteral("Activite"), QStringLiteral("upper(A.CODE)"), tdTexte, texte, v.Saisie(),
                   v.Sql(QStringLiteral("A.CODE, A.LIBELLE"), QStringLiteral("JOIN ACTIVITES A ON A.ACTIVITE_ID = I.ACTIVITE_ID"),
                         QStringLiteral("A.CODE")),
                   QStringLiteral("#0 - #1"), QString(),
                   v.Parametres());
    AjouterCritere(c, QStringLiteral("Compte"), QStringLiteral("upper(COREF.numero)"), tdTexte, texte, v.Saisie(),
                   v.Sql(QStringLiteral("COREF.NUMERO, COREF.LIBELLE"),
                         QStringLiteral("JOIN COMPTES C ON C.COMPTE_ID = I.COMPTE_ID JOIN COMPTES_REFERENCES COREF "
                                        "ON COREF.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID"),
                         QStringLiteral("COREF.NUMERO")),
                   QStringLiteral("#0 - #1"), QString(),
                   v.Parametres());
    AjouterCritere(c, QStringLiteral("Date Mdt. (ou certif)"), date, tdDate, QStringLiteral("1,2,5,6,7"), tsDate);
    AjouterCritere(c, QStringLiteral("Fournisseur"), QStringLiteral("upper(F.raison_sociale)"), tdTexte, texte, v.Saisie(),
                   v.Sql(QStringLiteral("F.RAISON_SOCIALE"), QStringLiteral("JOIN FOURNISSEURS F ON F.FOURNISSEUR_ID = L.FOURNISSEUR_ID"),
                         QStringLiteral("F.RAISON_SOCIALE")),
                   QStringLiteral("#0"), QString(),
                   v.Parametres());
    AjouterCritere(c, QStringLiteral("Montant"), montant, tdMontant, QStringLiteral("1,2,5,6,7"), tsMontant);
    AjouterCritere(c, QStringLiteral("Engagement"), QStringLiteral("upper(E.numero)"), tdTexte, texte, v.Saisie(),
                   v.Sql(QStringLiteral("E.NUMERO, F.RAISON_SOCIALE, COALESCE(E.REFERENCE, '')"),
                         QStringLiteral("JOIN ENGAGEMENTS E ON E.ENGAGEMENT_ID = L.ENGAGEMENT_ID "
                                        "LEFT JOIN FOURNISSEURS F ON F.FOURNISSEUR_ID = E.FOURNISSEUR_ID"),
                         QStringLiteral("E.NUMERO")),
                   QStringLiteral("#0 - #1 - #2"), QString(),
                   v.Parametres());
    // This list does not depend on the establishment, so it is offered even when `v` is empty and
    // needs no parameter.
    AjouterCritere(c, QStringLiteral("Origine"), QStringLiteral("upper(OL.LIBELLE)"), tdTexte, QStringLiteral("1,2"), tsListe,
                   QStringLiteral("SELECT LIBELLE FROM ORIGINES_LIQUIDATIONS WHERE LIBELLE <> 'Externe' "
                                  "ORDER BY TRI"),
                   QStringLiteral("#0"));
    // A yes/no criterion has no column to compare with a value: the expression is left empty and
    // the whole predicate is passed as the last text.
    AjouterCritere(c, QStringLiteral("Mandat rejeté"), QString(), tdOuiNon, QStringLiteral("8,9"), tsAucune, QString(), QString(),
                   rejet);
    // The extra condition keeps liquidations without a comment out of the offered values; COALESCE
    // makes a null comment fail the same comparison as an empty one.
    AjouterCritere(c, QStringLiteral("Commentaire"), QStringLiteral("upper(L.commentaire)"), tdTexte, texte, v.Saisie(),
                   v.Sql(QStringLiteral("L.COMMENTAIRE"), QString(), QStringLiteral("L.COMMENTAIRE"),
                         QStringLiteral(" AND COALESCE(L.COMMENTAIRE, '') <> ''")),
                   QStringLiteral("#0"), QString(),
                   v.Parametres());
    AjouterCritere(c, QStringLiteral("N° de facture"), QStringLiteral("upper(L.NO_FACTURE)"), tdTexte, texte, v.Saisie(),
                   v.Sql(QStringLiteral("L.NO_FACTURE"), QString(), QStringLiteral("L.NO_FACTURE"),
                         QStringLiteral(" AND COALESCE(L.NO_FACTURE, '') <> ''")),
                   QStringLiteral("#0"), QString(),
                   v.Parametres());
    return c;
}

// Zero-based position of "Montant" in the list built by criteres, counting from "Numéro mandat" at
// 0. ClauseSelectionAvancee relies on it to tell aggregate conditions from the others; a wrong
// value would send an aggregate into the WHERE, which SQL refuses.
constexpr int kCritereMontant = 7;

// Built at the first call and kept, so that the text of the conditions and the binding of their
// values work from the same operators.
const OperateurList& operateurs() {
    static const OperateurList o = CreerOperateurs();
    return o;
}

}  // namespace

// All three lists are built at the first call, without an establishment and hence without value
// queries, since only their expressions are needed here. The references returned stay valid until
// the program ends.
const CritereList& CriteresListe(PartieListe partie) {
    static const CritereList liquidation = criteres(PartieListe::Liquidation);
    static const CritereList reimputation = criteres(PartieListe::Reimputation);
    static const CritereList edition = criteres(PartieListe::Edition);
    switch (partie) {
        case PartieListe::Reimputation: return reimputation;
        case PartieListe::Edition: return edition;
        case PartieListe::Liquidation: break;
    }
    return liquidation;
}

// Built anew at each call because its value queries depend on the establishment of the session.
// The liquidation expressions are enough for the choice: a condition keeps only the position of
// its criterion, which the other parts translate into their own expression.
CritereList TdmMandatement::CriteresSelectionAvancee() const {
    return criteres(PartieListe::Liquidation, ValeursMandatees{session_.etablissementId});
}

// Called twice for the same conditions, once for the WHERE and once for the HAVING, and each
// condition lands in exactly one of the two. With conditions on service (1), amount (7) and
// supplier (6), `having` false gives the first and third joined by "and", `having` true gives the
// second alone. The result is empty when nothing qualifies, and the caller must then leave the
// clause out.
QString ClauseSelectionAvancee(const ConditionList& conditions, PartieListe partie, bool having) {
    QStringList parties;
    for (int p = 0; p < static_cast<int>(conditions.size()); ++p) {
        const bool montant = conditions[static_cast<std::size_t>(p)].critere == kCritereMontant;
        // The position passed on is the one in the full list, not a count of the retained
        // conditions, because LierSelectionAvancee binds from the full list as well.
        if (montant == having) parties << ConditionSQL(conditions, CriteresListe(partie), operateurs(), p);
    }
    return parties.join(QStringLiteral(" and "));
}

// Takes the whole list without separating the amounts, so one call covers the WHERE and the
// HAVING. It must come after the SQL text containing both has been set.
void LierSelectionAvancee(db::Query& q, const ConditionList& conditions, PartieListe partie) {
    LierParametresSelection(q, conditions, CriteresListe(partie), operateurs());
}

// Leaves the amount conditions out; a caller that uses this text alone ignores them and has to add
// the HAVING counterpart.
QString TdmMandatement::ClauseWhereSelectionAvancee(const ConditionList& conditions) const {
    return ClauseSelectionAvancee(conditions, PartieListe::Liquidation, false);
}

// Holds the amount conditions only, and is empty when the user set none.
QString TdmMandatement::ClauseHavingSelectionAvancee(const ConditionList& conditions) const {
    return ClauseSelectionAvancee(conditions, PartieListe::Liquidation, true);
}

// ---------------------------------------------------------------- value conditions

void AjouterCritereSelection(TClause& clause, int critere, TTypeListe liste, const QString& valeur) {
    // The same criterion number designates different columns in the two lists, so the list has to
    // be known before the number is read.
    const bool mandats = liste == TTypeListe::Mandats;
    QString condition;
    // For instance 4 is the account in the mandate list and the market heading in the other.
    // Numbers without a condition here are either handled by the caller, such as the amount range
    // and the dates, or do not exist for that list. The numbers must agree with
    // RemplirValeursSelection, whose ID column supplies the value compared here.
    switch (critere) {
        case 1: condition = QStringLiteral("SR.CODE = :VALEUR"); break;
        case 2: condition = mandats ? QStringLiteral("I.DOMAINE_ID = :VALEUR") : QStringLiteral("I.COMPTE_ID = :VALEUR"); break;
        case 3: if (mandats) condition = QStringLiteral("I.ACTIVITE_ID = :VALEUR"); break;
        case 4: condition = mandats ? QStringLiteral("I.COMPTE_ID = :VALEUR") : QStringLiteral("NM.RUBRIQUE_MARCHE_ID = :VALEUR"); break;
        case 5: condition = mandats ? QStringLiteral("L.FOURNISSEUR_ID = :VALEUR") : QStringLiteral("NM.PROCEDURE_ACHAT_ID = :VALEUR"); break;
        case 6: if (!mandats) condition = QStringLiteral("L.FOURNISSEUR_ID = :VALEUR"); break;
        case 9: if (mandats) condition = QStringLiteral("L.ENGAGEMENT_ID = :VALEUR"); break;
        // The column is put in upper case here and the typed text below, which makes the search
        // insensitive to case.
        case 11: if (mandats) condition = db::LikeCondition(QStringLiteral("UPPER(L.NO_FACTURE)"), QStringLiteral("VALEUR")); break;
        default: break;
    }
    // Leaves before the value is added: a value without its placeholder in the text must not reach
    // the binding.
    if (condition.isEmpty()) return;
    // Starts with AND, so the text can only be appended to a WHERE that already holds a condition.
    // The mandate list inserts it in both halves of its union, while the value is recorded once
    // under its name.
    clause.where += QStringLiteral(" AND ") + condition;
    // The invoice number is searched for as typed: its "%" or "_" are letters.
    clause.valeurs.push_back({QStringLiteral("VALEUR"), critere == 11 ? db::LikePattern(valeur.toUpper(), db::LikeMatch::Contains) : valeur});
}

// Gives the values of :MONTANT_MIN and :MONTANT_MAX; the comparisons themselves are written by the
// two list queries, both with strict signs, so an amount equal to a bound is left out.
void AjouterFourchette(TClause& clause, const QString& valeur) {
    // A blank entry searches around zero, and a text that cannot be read as an amount falls back
    // to a default Currency instead of stopping the search.
    const Currency v = Currency::parse(valeur.trimmed().isEmpty() ? QStringLiteral("0.00") : valeur).value_or(Currency());
    clause.valeurs.push_back({QStringLiteral("MONTANT_MIN"), v - Currency::fromUnits(100)});
    clause.valeurs.push_back({QStringLiteral("MONTANT_MAX"), v + Currency::fromUnits(100)});
}

// Returns a fragment ready to follow an existing condition. Choice 2 covers two stored codes at
// once, and any number outside 1 to 4 adds no filter at all.
QString ConditionOrigine(int origine) {
    switch (origine) {
        case 1: return QStringLiteral(" AND L.ORIGINE = 'I'");
        case 2: return QStringLiteral(" AND L.ORIGINE IN ('M', 'D')");
        case 3: return QStringLiteral(" AND L.ORIGINE = 'R'");
        case 4: return QStringLiteral(" AND L.ORIGINE = 'X'");
        default: return QString();
    }
}

// Turns the label chosen into the one-letter code compared with RM.CATEGORIE. Any other text
// passes unchanged, so a value that is already "F" works too. The labels are not those that
// afficherCategorie displays, which has "Fourniture" and "Service" in the singular.
QString CategorieDeTexte(const QString& texte) {
    if (texte == QLatin1String("Fournitures")) return QStringLiteral("F");
    if (texte == QLatin1String("Services")) return QStringLiteral("S");
    if (texte == QLatin1String("Travaux")) return QStringLiteral("T");
    return texte;
}

// ---------------------------------------------------------------- the mandate list

namespace {

// One part of the mandate list: the liquidation lines, or the reimputation lines.
QString partieGrille(bool reimputation, const TSelectionMandats& s, TClause& clause, const QString& where,
                     const QString& having) {
    // Both halves go through this one function because UNION ALL pairs columns by position: a
    // column added for one must be added for the other at the same place, with a compatible type.
    // The aliases also serve the sort, the display handlers and the grid columns.
    QString sql = QStringLiteral("SELECT ");
    sql += reimputation ? QStringLiteral("REIMP.REIMPUTATION_ID AS ID, REIMP.REJET_ID AS REJET, ")
                        : QStringLiteral("L.LIQUIDATION_ID AS ID, L.REJET_ID AS REJET, ");
    sql += QStringLiteral("B.NUMERO AS BORDEREAU, M.NUMERO AS MANDAT, SR.CODE AS SERVICE, COREF.NUMERO AS COMPTE, 0 AS ZERO, "
                          "F.RAISON_SOCIALE AS FOURNISSEUR, L.DEMATERIALISE AS DEMAT, ") +
           QString::fromLatin1(kMontantLigne) + QStringLiteral(" AS MONTANT, ");
    sql += reimputation ? DateReimputation() : QStringLiteral("B.DATE_MANDATEMENT");
    sql += QStringLiteral(" AS DATE_MDT, OL.LIBELLE AS ORIGINE_LIB, E.NUMERO AS ENGAGEMENT, L.NUMERO AS NUMERO_LIQ, ");
    // The ID of a row comes from one of two tables, so the same number can occur in both halves;
    // this flag tells which table it belongs to.
    sql += reimputation ? QStringLiteral("'1' AS REIMP, ") : QStringLiteral("'0' AS REIMP, ");
    sql += QStringLiteral("L.ORIGINE");
    // Adds a column to the select list, which does no harm to the union since criterion 10 runs
    // with the liquidation half alone.
    if (s.critere == 10) sql += QStringLiteral(", LMI.MONTANT AS MONTANT_INITIAL");
    sql += QString::fromLatin1(kJointures);
    // The certificate is an outer join because a reimputation may be validated without having one.
    // These joins come after the common ones, on whose LI they depend.
    if (reimputation)
        sql += QStringLiteral(" JOIN REIMPUTATIONS REIMP ON REIMP.REIMPUTATION_ID = LI.REIMPUTATION_ID"
                              " LEFT JOIN CERTIFICATS_REIMPUTATION CERT ON CERT.CERTIFICAT_REIMPUTATION_ID = REIMP.CERTIFICAT_REIMPUTATION_ID");
    if (s.critere == 10) sql += QStringLiteral(" JOIN LIQUID_MONTANT_INITIAL LMI ON LMI.LIQUIDATION_ID = L.LIQUIDATION_ID");
    // Nothing is selected from this join; it only keeps liquidations having an assignment marked
    // outside markets that has not been handed to a reassignment.
    if (s.critere == 12)
        sql += QStringLiteral(" JOIN LIQUIDATIONS_AFFECTATIONS LAH ON LAH.LIQUIDATION_ID = L.LIQUIDATION_ID AND LAH.MARCHE = 'N'"
                              " AND LAH.DONNE_A_REAFFECTATION_ID IS NULL");
    sql += QStringLiteral(" WHERE L.ETABLISSEMENT_ID = :ETAB AND ");
    // The test on LI.REIMPUTATION_ID makes the two halves exclude each other, so UNION ALL cannot
    // show a line twice. A reimputation appears only once it has a certificate or a validation
    // date.
    sql += reimputation ? QStringLiteral("LI.REIMPUTATION_ID IS NOT NULL AND (CERT.CERTIFICAT_REIMPUTATION_ID IS NOT NULL "
                                         "OR REIMP.DATE_VALIDATION IS NOT NULL)")
                        : QStringLiteral("LI.REIMPUTATION_ID IS NULL");
    sql += clause.where;
    // Repeats the expression that dates the row in this half, so that the period filters on the
    // very date displayed.
    if (s.critere == 7)
        sql += QStringLiteral(" AND ") + (reimputation ? DateReimputation() : QStringLiteral("B.DATE_MANDATEMENT")) +
               QStringLiteral(" BETWEEN :DEBUT AND :FIN");
    if (s.critere == 8) sql += ConditionOrigine(s.origine);
    // Looks for possible doubles: another mandated liquidation of the establishment must have the
    // same initial amount. Two liquidations at 250.00 match each other, a lone 80.00 does not, and
    // zero amounts are excluded because they would all match. The inequality on the identifier
    // stops a row from matching itself. :ETAB occurs a second time here under the same name and
    // needs no further value.
    if (s.critere == 10)
        sql += QStringLiteral(" AND LMI.MONTANT <> 0 AND EXISTS (SELECT 1 FROM LIQUIDATIONS L2 JOIN LIQUID_MONTANT_INITIAL LMI2 "
                              "ON LMI2.LIQUIDATION_ID = L2.LIQUIDATION_ID WHERE L2.ETABLISSEMENT_ID = :ETAB "
                              "AND L2.MANDAT_ID IS NOT NULL AND L2.LIQUIDATION_ID <> L.LIQUIDATION_ID AND LMI2.MONTANT = LMI.MONTANT)");
    // The parentheses keep an "or" inside the chosen conditions from escaping the establishment
    // filter and the other conditions before it.
    if (!where.isEmpty()) sql += QStringLiteral(" AND (") + where + QStringLiteral(")");
    // One row per liquidation or reimputation, service and account: a liquidation whose lines fall
    // on two accounts gives two rows, each with its own sum. The reimputation half groups on the
    // alias DATE_MDT, which stands for the CASE expression, and so relies on a database that
    // accepts output names in GROUP BY.
    sql += reimputation ? QStringLiteral(" GROUP BY REIMP.REIMPUTATION_ID, B.NUMERO, M.NUMERO, SR.CODE, COREF.NUMERO, "
                                         "F.RAISON_SOCIALE, DATE_MDT, OL.LIBELLE, E.NUMERO, REIMP.REJET_ID, L.NUMERO")
                        : QStringLiteral(" GROUP BY L.LIQUIDATION_ID, B.NUMERO, M.NUMERO, SR.CODE, COREF.NUMERO, "
                                         "F.RAISON_SOCIALE, B.DATE_MANDATEMENT, OL.LIBELLE, E.NUMERO, L.REJET_ID, L.NUMERO");
    // Selected outside any aggregate, hence needed in the grouping as well; it continues the GROUP
    // BY and must precede the HAVING.
    if (s.critere == 10) sql += QStringLiteral(", LMI.MONTANT");
    // Collected in a list because either condition may be missing: HAVING is written only if at
    // least one is present.
    QStringList conditions;
    if (s.critere == 6)
        conditions << QString::fromLatin1(kMontantLigne) + QStringLiteral(" > :MONTANT_MIN AND ") +
                          QString::fromLatin1(kMontantLigne) + QStringLiteral(" < :MONTANT_MAX");
    if (!having.isEmpty()) conditions << QStringLiteral("(") + having + QStringLiteral(")");
    if (!conditions.isEmpty()) sql += QStringLiteral(" HAVING ") + conditions.join(QStringLiteral(" AND "));
    return sql;
}

// After a UNION the sort can name only columns of the result, hence aliases rather than table
// columns. The common ending settles ties: rows of one mandate follow the liquidation number, and
// with equal numbers the liquidation ('0') comes before its reimputation ('1'). An unknown number
// sorts by mandate first.
QStringList triGrille(int tri) {
    const QStringList suite{QStringLiteral("MANDAT"), QStringLiteral("NUMERO_LIQ"), QStringLiteral("REIMP")};
    switch (tri) {
        case 1: return QStringList{QStringLiteral("SERVICE"), QStringLiteral("COMPTE")} + suite;
        case 2: return QStringList{QStringLiteral("COMPTE")} + suite;
        case 3: return QStringList{QStringLiteral("FOURNISSEUR")} + suite;
        case 4: return QStringList{QStringLiteral("MONTANT")} + suite;
        case 5: return QStringList{QStringLiteral("ENGAGEMENT")} + suite;
        case 6: return QStringList{QStringLiteral("ORIGINE_LIB"), QStringLiteral("ORIGINE")} + suite;
        default: return suite + QStringList{QStringLiteral("SERVICE"), QStringLiteral("COMPTE")};
    }
}

// Shows "Oui" for "O" alone; a null or any other code leaves the cell blank. Trimming allows for a
// column padded with spaces.
QString afficherDemat(const db::Field& f) {
    return !f.IsNull() && f.AsString().trimmed() == QLatin1String("O") ? QStringLiteral("Oui") : QString();
}

// Adds to `total` the rows not rejected, then goes back to the first row.
void totaliser(db::Query& q, const QString& champ, Currency& total) {
    // A rejection is recorded as an identifier, so null and 0 both mean not rejected. With 100.00
    // (null), 40.00 (rejection 5) and 10.00 (0), the total grows by 110.00. The walk moves the
    // cursor of the query that the grid displays, which is why it has to be put back afterwards.
    for (q.First(); !q.Eof(); q.Next()) {
        const db::Field& rejet = q.FieldByName(QStringLiteral("REJET"));
        if (rejet.IsNull() || rejet.AsInteger() == 0) total += q.FieldByName(champ).AsCurrency();
    }
    q.First();
}

}  // namespace

const std::vector<TColonneGrille>& TdmMandatement::ColonnesGrilleVisu() {
    // Follows the order of the select list in partieGrille. An empty title with a width of 0 marks
    // a value carried for the program without being shown, such as the identifier or the REIMP
    // flag. The initial amount added by criterion 10 has no entry here.
    static const std::vector<TColonneGrille> c{
        {QStringLiteral("ID"), QString(), 0, Qt::AlignLeft},
        {QStringLiteral("REJET"), QStringLiteral("Rejet"), 4, Qt::AlignHCenter},
        {QStringLiteral("BORDEREAU"), QStringLiteral("Bordereau"), 5, Qt::AlignHCenter},
        {QStringLiteral("MANDAT"), QStringLiteral("Mandat"), 5, Qt::AlignHCenter},
        {QStringLiteral("SERVICE"), QStringLiteral("Service"), 10, Qt::AlignHCenter},
        {QStringLiteral("COMPTE"), QStringLiteral("Compte"), 10, Qt::AlignHCenter},
        {QStringLiteral("ZERO"), QString(), 0, Qt::AlignLeft},
        {QStringLiteral("FOURNISSEUR"), QStringLiteral("Fournisseur"), 30, Qt::AlignLeft},
        {QStringLiteral("DEMAT"), QStringLiteral("Démat."), 7, Qt::AlignHCenter},
        {QStringLiteral("MONTANT"), QStringLiteral("Montant"), 17, Qt::AlignRight},
        {QStringLiteral("DATE_MDT"), QStringLiteral("Date"), 10, Qt::AlignHCenter},
        {QStringLiteral("ORIGINE_LIB"), QStringLiteral("Origine"), 12, Qt::AlignHCenter},
        {QStringLiteral("ENGAGEMENT"), QStringLiteral("Engag."), 8, Qt::AlignHCenter},
        {QStringLiteral("NUMERO_LIQ"), QString(), 0, Qt::AlignLeft},
        {QStringLiteral("REIMP"), QString(), 0, Qt::AlignLeft},
        {QStringLiteral("ORIGINE"), QString(), 0, Qt::AlignLeft},
    };
    return c;
}

const std::vector<TColonneGrille>& TdmMandatement::ColonnesGrilleVisuAffect() {
    // Same conventions as the other grid, in the order of the select list of
    // DefinirRequeteGrilleVisuAffect. The query returns CODE_RUBRIQUE in addition, after these
    // columns, for sorting only.
    static const std::vector<TColonneGrille> c{
        {QStringLiteral("ID"), QString(), 0, Qt::AlignLeft},
        {QStringLiteral("REJET"), QStringLiteral("Rejet"), 4, Qt::AlignHCenter},
        {QStringLiteral("BORDEREAU"), QStringLiteral("Bordereau"), 5, Qt::AlignHCenter},
        {QStringLiteral("MANDAT"), QStringLiteral("Mandat"), 5, Qt::AlignHCenter},
        {QStringLiteral("SERVICE"), QStringLiteral("Service"), 10, Qt::AlignHCenter},
        {QStringLiteral("COMPTE"), QStringLiteral("Compte"), 10, Qt::AlignHCenter},
        {QStringLiteral("FOURNISSEUR"), QStringLiteral("Fournisseur"), 30, Qt::AlignLeft},
        {QStringLiteral("CATEGORIE"), QStringLiteral("Catégorie"), 8, Qt::AlignHCenter},
        {QStringLiteral("RUBRIQUE"), QStringLiteral("Rubrique"), 30, Qt::AlignLeft},
        {QStringLiteral("PROCEDURE_ACHAT"), QStringLiteral("Procédure"), 12, Qt::AlignHCenter},
        {QStringLiteral("MONTANT"), QStringLiteral("Montant"), 15, Qt::AlignRight},
        {QStringLiteral("DATE_MDT"), QStringLiteral("Date"), 10, Qt::AlignHCenter},
        {QStringLiteral("NUMERO_LIQ"), QString(), 0, Qt::AlignLeft},
        {QStringLiteral("ZERO"), QString(), 0, Qt::AlignLeft},
        {QStringLiteral("VIDE"), QString(), 0, Qt::AlignLeft},
        {QStringLiteral("REAFFECTATION"), QStringLiteral("Réaffectation"), 10, Qt::AlignLeft},
    };
    return c;
}

// Gathers the values first, then writes the text, then binds and opens. The text of criteria 6, 7,
// 8, 10 and 12 is written by partieGrille from `s`, so only their values, where they have some,
// are added here.
void TdmMandatement::DefinirRequeteGrilleVisu(const TSelectionMandats& s) {
    TClause clause;
    clause.valeurs.push_back({kETAB, session_.etablissementId});
    // Must run before partieGrille, which copies the clause text into the SQL at the moment it is
    // called.
    AjouterCritereSelection(clause, s.critere, TTypeListe::Mandats, s.valeur);
    if (s.critere == 6) AjouterFourchette(clause, s.valeur);
    if (s.critere == 7) {
        clause.valeurs.push_back({QStringLiteral("DEBUT"), s.debut});
        clause.valeurs.push_back({QStringLiteral("FIN"), s.fin});
    }
    // Criterion 13 is the advanced selection. With no condition chosen its clauses are empty and
    // the list is limited by the establishment and the fixed conditions alone.
    const bool avancee = s.critere == 13;
    QString sql = partieGrille(false, s, clause, avancee ? ClauseSelectionAvancee(s.conditions, PartieListe::Liquidation, false) : QString(),
                               avancee ? ClauseSelectionAvancee(s.conditions, PartieListe::Liquidation, true) : QString());
    // The search for equal initial amounts compares liquidations with each other, so the
    // reimputation half is left out. The requested sort is then ignored in favour of mandate and
    // liquidation number.
    if (s.critere != 10) {
        // The reimputation part's clause comes from its own criteria: its date and rejection are the
        // reimputation's.
        sql += QStringLiteral(" UNION ALL ") +
               partieGrille(true, s, clause, avancee ? ClauseSelectionAvancee(s.conditions, PartieListe::Reimputation, false) : QString(),
                            avancee ? ClauseSelectionAvancee(s.conditions, PartieListe::Reimputation, true) : QString());
        ajouterTri(sql, triGrille(s.tri));
    } else {
        ajouterTri(sql, {QStringLiteral("MANDAT"), QStringLiteral("NUMERO_LIQ")});
    }
    db::Query& q = *tqGrilleVisu_;
    q.Close();
    q.SetSQL(sql);
    // The handlers change only the text shown in the cells; the totalling below reads the field
    // values themselves.
    q.SetDisplayHandler(QStringLiteral("REJET"), &MainServices::RejetGetText);
    q.SetDisplayHandler(QStringLiteral("DEMAT"), &afficherDemat);
    q.SetDisplayHandler(QStringLiteral("MONTANT"), &MainQueries::ChampMontantGetText);
    q.SetDisplayHandler(QStringLiteral("DATE_MDT"), &MainQueries::ChampDateGetText);
    try {
        // Binding is by name, so a value used in both halves of the union is given once. It is
        // inside the try block because a failure to bind is treated like a failure to open.
        db::Bind(q, clause.valeurs);
        if (avancee) {
            // Both parts' conditions carry the same values under the same names.
            LierSelectionAvancee(q, s.conditions, PartieListe::Liquidation);
        }
        q.Open();
    } catch (const db::DbError&) {
        // The error is written to the journal and goes no further: the caller gets no sign of it,
        // and the total is left as it was.
        journaliser(QStringLiteral("PILVO : Erreur lors de la recherche des liquidations mandatées"),
                    QStringLiteral("TdmMandatement.DefinirRequeteGrilleVisu"));
        return;
    }
    totaliser(q, QStringLiteral("MONTANT"), TotalGrille);
}

// ---------------------------------------------------------------- the market-assignment list

namespace {

// Each case returns a single entry holding several keys, which ajouterTri inserts as it is. The
// heading is sorted by its code, not by the displayed text. Mandate and liquidation number come
// right after the chosen key, so the assignments of one liquidation stay together among equal
// keys.
QStringList triMarche(int tri) {
    const QString ml = QStringLiteral("MANDAT, NUMERO_LIQ");
    switch (tri) {
        case 1: return {QStringLiteral("SERVICE, COMPTE, ") + ml + QStringLiteral(", CATEGORIE, CODE_RUBRIQUE")};
        case 2: return {QStringLiteral("COMPTE, ") + ml + QStringLiteral(", CATEGORIE, CODE_RUBRIQUE")};
        case 3: return {QStringLiteral("FOURNISSEUR, ") + ml + QStringLiteral(", CATEGORIE, CODE_RUBRIQUE")};
        case 4: return {QStringLiteral("MONTANT, ") + ml};
        case 5: return {QStringLiteral("CATEGORIE, ") + ml + QStringLiteral(", CODE_RUBRIQUE, PROCEDURE_ACHAT")};
        case 6: return {QStringLiteral("CODE_RUBRIQUE, ") + ml + QStringLiteral(", PROCEDURE_ACHAT")};
        case 7: return {QStringLiteral("PROCEDURE_ACHAT, ") + ml + QStringLiteral(", CODE_RUBRIQUE")};
        default: return {ml + QStringLiteral(", SERVICE, COMPTE, CATEGORIE, CODE_RUBRIQUE")};
    }
}

// Display counterpart of the one-letter codes; a null or unknown code gives an empty cell.
QString afficherCategorie(const db::Field& f) {
    const QString c = f.IsNull() ? QString() : f.AsString().trimmed();
    if (c == QLatin1String("F")) return QStringLiteral("Fourniture");
    if (c == QLatin1String("S")) return QStringLiteral("Service");
    if (c == QLatin1String("T")) return QStringLiteral("Travaux");
    return QString();
}

// Three states share one column: null shows nothing, 0 shows that the reassignment is waiting for
// its number, and any other value, say 12, is shown as the number itself.
QString afficherReaffectation(const db::Field& f) {
    if (f.IsNull()) return QString();
    if (f.AsInteger() == 0) return QStringLiteral("En attente");
    return f.AsString();
}

}  // namespace

void TdmMandatement::DefinirRequeteGrilleVisuAffect(const TSelectionMandats& s) {
    TClause clause;
    clause.valeurs.push_back({kETAB, session_.etablissementId});
    // The amount comes from the market assignment LSM rather than from the imputation lines, so it
    // is not summed: adding it up over the joined lines would count it several times.
    QString sql = QStringLiteral(
        "SELECT L.LIQUIDATION_ID AS ID, L.REJET_ID AS REJET, B.NUMERO AS BORDEREAU, M.NUMERO AS MANDAT, SR.CODE AS SERVICE, "
        "COREF.NUMERO AS COMPTE, F.RAISON_SOCIALE AS FOURNISSEUR, RM.CATEGORIE, CONCAT(RM.CODE, ' - ', RM.LIBELLE) AS RUBRIQUE, "
        "PA.LIBELLE_ABREGE AS PROCEDURE_ACHAT, LSM.MONTANT, B.DATE_MANDATEMENT AS DATE_MDT, L.NUMERO AS NUMERO_LIQ, 0 AS ZERO, "
        "'' AS VIDE, RF.NUMERO AS REAFFECTATION, RM.CODE AS CODE_RUBRIQUE");
    // Keeps lines that are not reimputed, have a market nomenclature and whose assignment has not
    // been handed to a reassignment, so that an assignment that was passed on does not appear
    // beside its successor.
    sql += QString::fromLatin1(kJointures) + QString::fromLatin1(kJointuresMarche) +
           QStringLiteral(" WHERE L.ETABLISSEMENT_ID = :ETAB AND LI.REIMPUTATION_ID IS NULL AND NM.NOMENCLATURE_MARCHE_ID IS NOT NULL "
                          "AND LA.DONNE_A_REAFFECTATION_ID IS NULL");
    // Criteria 3, 7 and 8 are dealt with here because AjouterCritereSelection has no condition for
    // them in this list. The amount (7) is only skipped at this point: its condition is written
    // after the grouping.
    if (s.critere == 3) {
        sql += QStringLiteral(" AND RM.CATEGORIE = :CATEGORIE");
        clause.valeurs.push_back({QStringLiteral("CATEGORIE"), CategorieDeTexte(s.valeur)});
    } else if (s.critere == 8) {
        sql += QStringLiteral(" AND B.DATE_MANDATEMENT BETWEEN :DEBUT AND :FIN");
        clause.valeurs.push_back({QStringLiteral("DEBUT"), s.debut});
        clause.valeurs.push_back({QStringLiteral("FIN"), s.fin});
    } else if (s.critere != 7) {
        AjouterCritereSelection(clause, s.critere, TTypeListe::Marche, s.valeur);
    }
    // Has to stay between the fixed conditions and the GROUP BY. It is empty for criteria 3, 7 and
    // 8.
    sql += clause.where;
    // Brings the rows multiplied by the imputation lines back to one: a liquidation with two lines
    // on the same service and account and one assignment of 200.00 shows a single row of 200.00.
    // The nomenclature and LSM.EPCP are in the grouping so that two assignments of equal amount
    // remain two rows.
    sql += QStringLiteral(" GROUP BY L.LIQUIDATION_ID, B.NUMERO, M.NUMERO, SR.CODE, COREF.NUMERO, RM.CATEGORIE, RM.CODE, RM.LIBELLE, "
                          "PA.LIBELLE_ABREGE, F.RAISON_SOCIALE, LSM.NOMENCLATURE_MARCHE_ID, LSM.EPCP, LSM.MONTANT, "
                          "B.DATE_MANDATEMENT, L.REJET_ID, L.NUMERO, RF.NUMERO");
    // LSM.MONTANT can be compared directly in the HAVING because it is one of the grouped columns.
    if (s.critere == 7) {
        sql += QStringLiteral(" HAVING LSM.MONTANT > :MONTANT_MIN AND LSM.MONTANT < :MONTANT_MAX");
        AjouterFourchette(clause, s.valeur);
    }
    ajouterTri(sql, triMarche(s.tri));
    db::Query& q = *tqGrilleVisuAffect_;
    q.Close();
    q.SetSQL(sql);
    q.SetDisplayHandler(QStringLiteral("REJET"), &MainServices::RejetGetText);
    q.SetDisplayHandler(QStringLiteral("CATEGORIE"), &afficherCategorie);
    q.SetDisplayHandler(QStringLiteral("MONTANT"), &MainQueries::ChampMontantGetText);
    q.SetDisplayHandler(QStringLiteral("DATE_MDT"), &MainQueries::ChampDateGetText);
    q.SetDisplayHandler(QStringLiteral("REAFFECTATION"), &afficherReaffectation);
    try {
        db::Bind(q, clause.valeurs);
        q.Open();
    } catch (const db::DbError&) {
        // As for the mandate list, a failure is only recorded, and the totalling is skipped
        // because there are no rows to read.
        journaliser(QStringLiteral("PILVO : Erreur lors de la recherche des liquidations mandatées"),
                    QStringLiteral("TdmMandatement.DefinirRequeteGrilleVisuAffect"));
        return;
    }
    // The total adds one amount per displayed assignment, so a liquidation split between two
    // headings contributes both of its parts.
    totaliser(q, QStringLiteral("MONTANT"), TotalGrilleAffect);
}

// ---------------------------------------------------------------- selection values

std::vector<TValeurSelection> TdmMandatement::RemplirValeursSelection(int critere, TTypeListe liste) {
    const bool mandats = liste == TTypeListe::Mandats;
    // The fragments are joined without separators: this one ends with a space so that a JOIN can
    // follow, and the filter below carries a space at both ends. One lost space would break the
    // queries that share it.
    const QString mandatees = QStringLiteral(
        " FROM LIQUIDATIONS L JOIN LIQUIDATIONS_IMPUTATIONS LI ON LI.LIQUIDATION_ID = L.LIQUIDATION_ID "
        "JOIN IMPUTATIONS I ON I.IMPUTATION_ID = LI.IMPUTATION_ID ");
    const QString filtre = QStringLiteral(" WHERE L.ETABLISSEMENT_ID = :ETAB AND L.MANDAT_ID IS NOT NULL ");
    // Shared by two choices, since the account is criterion 2 in the market list and 4 in the
    // mandate list. The number is selected separately as CLE because, under DISTINCT, the sort key
    // should be part of the result.
    const QString comptes =
        QStringLiteral("SELECT DISTINCT C.COMPTE_ID AS ID, CONCAT(CR.NUMERO, ' - ', CR.LIBELLE) AS TEXTE, CR.NUMERO AS CLE") + mandatees +
        QStringLiteral("JOIN COMPTES C ON C.COMPTE_ID = I.COMPTE_ID JOIN COMPTES_REFERENCES CR ON CR.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID") +
        filtre + QStringLiteral("ORDER BY CLE");
    const QString fournisseurs =
        QStringLiteral("SELECT DISTINCT F.FOURNISSEUR_ID AS ID, F.RAISON_SOCIALE AS TEXTE FROM LIQUIDATIONS L "
                       "JOIN FOURNISSEURS F ON F.FOURNISSEUR_ID = L.FOURNISSEUR_ID") +
        filtre + QStringLiteral("ORDER BY TEXTE");
    const QString marche = QStringLiteral(
        " FROM LIQUIDATIONS L JOIN LIQUIDATIONS_AFFECTATIONS LA ON LA.LIQUIDATION_ID = L.LIQUIDATION_ID "
        "JOIN LIQUIDATION_SUR_MARCHE LSM ON LSM.LIQUIDATION_AFFECTATION_ID = LA.LIQUIDATION_AFFECTATION_ID "
        "JOIN NOMENCLATURES_MARCHES NM ON NM.NOMENCLATURE_MARCHE_ID = LSM.NOMENCLATURE_MARCHE_ID "
        "JOIN RUBRIQUES_MARCHES RM ON RM.RUBRIQUE_MARCHE_ID = NM.RUBRIQUE_MARCHE_ID "
        "JOIN PROCEDURES_ACHATS PA ON PA.PROCEDURE_ACHAT_ID = NM.PROCEDURE_ACHAT_ID");
    QString sql;
    // Each query must return the columns ID and TEXTE, and its ID has to be of the kind that
    // AjouterCritereSelection compares for the same number and list. Criterion 2 of the market
    // list, for example, offers C.COMPTE_ID, which is later compared with I.COMPTE_ID.
    switch (critere) {
        case 1:
            // The ID is the service code and not an identifier, because the condition for this
            // criterion compares SR.CODE. The type and order are selected only to sort the list.
            sql = QStringLiteral("SELECT DISTINCT SR.CODE AS ID, CONCAT(SR.CODE, ' - ', SR.LIBELLE) AS TEXTE, SR.TYPE_SERVICE, SR.ORDRE") +
                  mandatees +
                  QStringLiteral("JOIN SERVICES S ON S.SERVICE_ID = I.SERVICE_ID "
                                 "JOIN SERVICES_REFERENCES SR ON SR.SERVICE_REFERENCE_ID = S.SERVICE_REFERENCE_ID") +
                  filtre + QStringLiteral("ORDER BY SR.TYPE_SERVICE, SR.ORDRE, ID");
            break;
        case 2:
            // Starts from the domains of the establishment that have a liquidated imputation,
            // without asking for a mandate, so a domain may be offered whose search finds no row.
            // The activities below work the same way.
            sql = mandats ? QStringLiteral("SELECT DISTINCT D.DOMAINE_ID AS ID, CONCAT(D.CODE, ' - ', D.LIBELLE) AS TEXTE, D.CODE"
                                           " FROM DOMAINES D JOIN IMPUTATIONS I ON I.DOMAINE_ID = D.DOMAINE_ID"
                                           " JOIN LIQUIDATIONS_IMPUTATIONS LI ON LI.IMPUTATION_ID = I.IMPUTATION_ID"
                                           " WHERE D.ETABLISSEMENT_ID = :ETAB ORDER BY D.CODE")
                          : comptes;
            break;
        case 3:
            if (mandats)
                sql = QStringLiteral("SELECT DISTINCT A.ACTIVITE_ID AS ID, CONCAT(A.CODE, ' - ', A.LIBELLE) AS TEXTE, A.CODE"
                                     " FROM ACTIVITES A JOIN IMPUTATIONS I ON I.ACTIVITE_ID = A.ACTIVITE_ID"
                                     " JOIN LIQUIDATIONS_IMPUTATIONS LI ON LI.IMPUTATION_ID = I.IMPUTATION_ID"
                                     " WHERE A.ETABLISSEMENT_ID = :ETAB ORDER BY A.CODE");
            break;
        case 4:
            sql = mandats ? comptes
                          : QStringLiteral("SELECT DISTINCT RM.RUBRIQUE_MARCHE_ID AS ID, CONCAT(RM.CODE, ' - ', RM.LIBELLE) AS TEXTE, "
                                           "RM.CODE") +
                                marche + filtre + QStringLiteral("ORDER BY RM.CODE");
            break;
        case 5:
            // A procedure can occur under several headings; grouping keeps one entry for it,
            // placed by its lowest heading code. One used under codes 12 and 10 is sorted at 10.
            sql = mandats ? fournisseurs
                          : QStringLiteral("SELECT DISTINCT PA.PROCEDURE_ACHAT_ID AS ID, PA.LIBELLE_ABREGE AS TEXTE, MIN(RM.CODE) AS CLE") +
                                marche + filtre + QStringLiteral("GROUP BY PA.PROCEDURE_ACHAT_ID, PA.LIBELLE_ABREGE ORDER BY CLE");
            break;
        case 6:
            if (!mandats) sql = fournisseurs;
            break;
        case 9:
            // The supplier is an inner join, so a commitment without one is not offered here,
            // whereas the advanced selection keeps it through an outer join.
            if (mandats)
                sql = QStringLiteral("SELECT DISTINCT E.ENGAGEMENT_ID AS ID, CONCAT(E.NUMERO, ' - ', F.RAISON_SOCIALE) AS TEXTE, "
                                     "E.NUMERO FROM LIQUIDATIONS L JOIN ENGAGEMENTS E ON E.ENGAGEMENT_ID = L.ENGAGEMENT_ID "
                                     "JOIN FOURNISSEURS F ON F.FOURNISSEUR_ID = E.FOURNISSEUR_ID") +
                      filtre + QStringLiteral("ORDER BY E.NUMERO");
            break;
        default: break;
    }
    std::vector<TValeurSelection> out;
    // Criteria typed by hand, or unknown for this list, have no query: the result is empty without
    // any access to the database.
    if (sql.isEmpty()) return out;
    try {
        // Each text contains :ETAB, so this single value suits whichever query was chosen.
        auto q = db::OpenStatement(connexion(), sql, {{kETAB, session_.etablissementId}});
        for (q->First(); !q->Eof(); q->Next())
            out.push_back({q->FieldByName(QStringLiteral("ID")).AsString(), q->FieldByName(QStringLiteral("TEXTE")).AsString()});
    } catch (const db::DbError&) {
        journaliser(QStringLiteral("PILVO : Impossible de remplir la Combo de sélection dans VisuEngagements"),
                    QStringLiteral("TdmEngagements.RemplirValeursSelection"));
    }
    // After a failure this is whatever had been read before it, possibly nothing, so the caller
    // cannot tell an error from an empty list.
    return out;
}

void TdmMandatement::LireDatesExtremes(QDate& minimum, QDate& maximum) {
    // Cleared first so that a failed query or an establishment without dates leaves both invalid
    // instead of keeping the caller's earlier values. Callers have to test isValid.
    minimum = QDate();
    maximum = QDate();
    tqDate_->Close();
    // Yields at most two rows, one for the mandates and one for the reimputation certificates,
    // named by the aliases of the first SELECT. UNION merges them if they are identical, which
    // changes nothing for the extremes.
    tqDate_->SetSQL(QStringLiteral(
        "SELECT MIN(B.DATE_MANDATEMENT) AS DMIN, MAX(B.DATE_MANDATEMENT) AS DMAX FROM BORDEREAUX B "
        "JOIN MANDATS M ON M.BORDEREAU_ID = B.BORDEREAU_ID JOIN LIQUIDATIONS L ON L.MANDAT_ID = M.MANDAT_ID "
        "WHERE L.ETABLISSEMENT_ID = :ETAB "
        "UNION SELECT MIN(DATE_EDITION), MAX(DATE_EDITION) FROM CERTIFICATS_REIMPUTATION WHERE ETABLISSEMENT_ID = :ETAB"));
    try {
        db::Bind(*tqDate_, {{kETAB, session_.etablissementId}});
        tqDate_->Open();
    } catch (const db::DbError&) {
        journaliser(QStringLiteral("PILVO : Erreur lors de la recherche des dates min et max des mandats"),
                    QStringLiteral("TdmMandatement.tqdate"));
        return;
    }
    // An aggregate over no rows still returns a row of nulls, hence the null tests. Mandates
    // running from day 10 to day 80 of a year and certificates from day 36 to day 92 give 10 and
    // 92; with no certificate, 10 and 80.
    for (tqDate_->First(); !tqDate_->Eof(); tqDate_->Next()) {
        const db::Field& a = tqDate_->FieldByName(QStringLiteral("DMIN"));
        const db::Field& b = tqDate_->FieldByName(QStringLiteral("DMAX"));
        if (!a.IsNull() && (!minimum.isValid() || a.AsDate() < minimum)) minimum = a.AsDate();
        if (!b.IsNull() && (!maximum.isValid() || b.AsDate() > maximum)) maximum = b.AsDate();
    }
    // The query stays open on its first row after the walk; the next call closes it before
    // changing its text.
    tqDate_->First();
}

}  // namespace qor::pilvo::mandating
