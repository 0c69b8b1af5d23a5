// The supplier list (kinds, sorts, advanced selection) and the supplier extraction files.
#include <QRegularExpression>

#include "framework/extraction_writer.h"
#include "framework/message_dialog.h"
#include "pilvo/suppliers/suppliers.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"
#include "platform/dbf/dbf_table.h"
#include "platform/text/formats.h"

namespace qor::pilvo::suppliers {

namespace {

// These two texts are both the SQL of the amount criteria and the mark by which estMontant
// recognises them. CriteresFournisseurs must keep using the constants themselves: a criterion
// spelt differently would no longer count as an amount.
const QString kEngageEnCours = QStringLiteral("T.engage_en_cours");
const QString kEngagePlusLiquide = QStringLiteral("T.engage_en_cours + T.Liquide_exercice");

// Amounts come from T, the establishment's row. The second half of a selection has no such row,
// which is why its amount conditions need separate treatment.
bool estMontant(const objCritereSelection& c) {
    return c.expression == kEngageEnCours || c.expression == kEngagePlusLiquide;
}

// Whether an amount condition holds for a supplier whose amounts are zero.
bool vraiPourZero(const objConditionSelection& c) {
    const Currency zero;
    // A value that cannot be read as a number counts as zero. "From 100" is then false for a
    // supplier without amounts, "up to 500" true, and "between -10 and 100" true. An operator not
    // listed gives false, which drops those suppliers from the result.
    const Currency v1 = readNumber(c.valeur1).value_or(zero);
    switch (c.operateur) {
        case opEgal: return v1 == zero;
        case opDifferent: return v1 != zero;
        case opDepuis: return v1 <= zero;
        case opJusqua: return v1 >= zero;
        case opComprisEntre: return v1 <= zero && readNumber(c.valeur2).value_or(zero) >= zero;
        default: return false;
    }
}

// The columns of both halves; `montants` the first half's amounts or the second half's zeros. The
// payee count and the reversement sum each come from their own aggregate, read per supplier, so
// neither is multiplied by the other's rows and no grouping is needed. The list window's grid reads
// only the columns it shows: the server then builds a page of 20 000 suppliers four times faster.
QString colonnes(bool montants, bool grille = false) {
    // The cast gives the zeros of the second half a decimal type of their own instead of that of a
    // bare literal. UNION ALL pairs columns by position, so a column added to one half must be
    // added at the same place in the other.
    const QString zero = QStringLiteral("CAST(0.00 AS DECIMAL(18,3))");
    // The short form must still hold each column named by OrdreSelection, which is why DATE_MANDAT
    // and IDENTIFIANT are here: the paged list sorts on these aliases.
    if (grille)
        return QStringLiteral("SELECT F.FOURNISSEUR_ID AS FOURNISSEUR_ID, F.NUMERO AS FNUMERO, F.RAISON_SOCIALE AS "
                              "RAISON_SOCIALE, F.CODE_POSTAL AS CODE_POSTAL, F.VILLE AS VILLE, ") +
               (montants ? QStringLiteral("T.ENGAGE_EN_COURS AS ENGAG_ENCOURS, T.ENGAGE_EN_COURS + T.LIQUIDE_EXERCICE "
                                          "AS ENGAG_PLUS_LIQUIDE, ")
                         : zero + QStringLiteral(" AS ENGAG_ENCOURS, ") + zero + QStringLiteral(" AS ENGAG_PLUS_LIQUIDE, ")) +
               QStringLiteral("F.DATE_MANDAT AS DATE_MANDAT, F.IDENTIFIANT AS IDENTIFIANT FROM FOURNISSEURS F ");
    // The full form, used for the extractions. In the second half T is all NULL, so
    // REFERENCE_CLIENT comes out NULL there, while the amounts are the explicit zeros.
    return QStringLiteral("SELECT F.FOURNISSEUR_ID AS FOURNISSEUR_ID, F.NUMERO AS FNUMERO, F.RAISON_SOCIALE AS "
                          "RAISON_SOCIALE, F.CODE_POSTAL AS CODE_POSTAL, F.VILLE AS VILLE, ") +
           (montants ? QStringLiteral("T.ENGAGE_EN_COURS AS ENGAG_ENCOURS, T.ENGAGE_EN_COURS + T.LIQUIDE_EXERCICE AS "
                                      "ENGAG_PLUS_LIQUIDE, T.ENGAGE_EXERCICE AS ENGAG_EXERCICE, T.LIQUIDE_EN_COURS AS "
                                      "LIQUIDE_EN_COURS, ")
                     : zero + QStringLiteral(" AS ENGAG_ENCOURS, ") + zero + QStringLiteral(" AS ENGAG_PLUS_LIQUIDE, ") +
                           zero + QStringLiteral(" AS ENGAG_EXERCICE, ") + zero + QStringLiteral(" AS LIQUIDE_EN_COURS, ")) +
           QStringLiteral(
               "T.REFERENCE_CLIENT AS REFERENCE_CLIENT, F.COMMENTAIRE AS COMMENTAIRE, F.CONTACT AS CONTACT, F.DATE_MAJ "
               "AS DATE_MAJ, F.ADRESSE1 AS ADRESSE1, F.ADRESSE2 AS ADRESSE2, F.TELEPHONE AS TELEPHONE, F.TELECOPIE AS "
               "TELECOPIE, F.EMAIL AS EMAIL, F.RIB AS RIB, F.DOMICILIATION AS DOMICILIATION, F.ALIMENTAIRE AS "
               "ALIMENTAIRE, M.MODE_PAIEMENT_ID AS MODE_PAIEMENT, M.LIBELLE AS MLIBELLE, (SELECT COUNT(*) FROM "
               "RECOUVRE R WHERE R.FOURNISSEUR_ID = F.FOURNISSEUR_ID) AS NBFOURNISSEUR, (SELECT SUM(RV.MONTANT) FROM "
               "REVERSEMENTS RV WHERE RV.FOURNISSEUR_ID = F.FOURNISSEUR_ID) AS SUMMONTANT, F.RIB_OK AS RIB_OK, F.SEPA "
               "AS SEPA, F.BIC AS BIC, F.IBAN AS IBAN, F.DATE_MANDAT AS DATE_MANDAT, F.IDENTIFIANT AS IDENTIFIANT, "
               "F.DEMATERIALISE AS DEMATERIALISE FROM FOURNISSEURS F ");
}

// Begins with AND, so it can only follow an existing WHERE. It looks at the reversements of all
// establishments, not just the current one.
const QString kSansReversement =
    QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM REVERSEMENTS RV WHERE RV.FOURNISSEUR_ID = F.FOURNISSEUR_ID)");

// Sorts on output aliases, because the ORDER BY applies to the union and not to one of its halves.
// Equal values fall back on the name, then on the number. OrdreSelection states the same orders
// for the paged list: change both together.
QString ordre(int tri) {
    switch (tri) {
        case 1: return QStringLiteral(" ORDER BY FNUMERO");
        case 2: return QStringLiteral(" ORDER BY VILLE, RAISON_SOCIALE, FNUMERO");
        case 3: return QStringLiteral(" ORDER BY CODE_POSTAL, RAISON_SOCIALE, FNUMERO");
        case 4: return QStringLiteral(" ORDER BY ENGAG_ENCOURS, RAISON_SOCIALE, FNUMERO");
        case 5: return QStringLiteral(" ORDER BY ENGAG_PLUS_LIQUIDE, RAISON_SOCIALE, FNUMERO");
        case 6: return QStringLiteral(" ORDER BY DATE_MANDAT DESC, RAISON_SOCIALE, FNUMERO");
        case 7: return QStringLiteral(" ORDER BY IDENTIFIANT, RAISON_SOCIALE, FNUMERO");
        default: return QStringLiteral(" ORDER BY RAISON_SOCIALE, FNUMERO");
    }
}

// Suppliers never mandated meet a condition "different from" or "up to" a mandate date.
QString avecMandatNul(QString clause) {
    // Case is ignored because the criterion is written "F.Date_mandat". The opening parenthesis is
    // part of the pattern, so the added OR stays inside the condition's own parentheses and cannot
    // loosen the neighbouring ones.
    static const QRegularExpression different(QStringLiteral("\\(F\\.DATE_MANDAT <>"),
                                              QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression jusqua(QStringLiteral("\\(F\\.DATE_MANDAT <="),
                                           QRegularExpression::CaseInsensitiveOption);
    // "(F.Date_mandat <> x)" becomes "(F.DATE_MANDAT IS NULL OR F.DATE_MANDAT <> x)". The
    // replacement for <> holds no "<=" after the column, so the second pass leaves it alone.
    clause.replace(different, QStringLiteral("(F.DATE_MANDAT IS NULL OR F.DATE_MANDAT <>"));
    clause.replace(jusqua, QStringLiteral("(F.DATE_MANDAT IS NULL OR F.DATE_MANDAT <="));
    return clause;
}

// The id restriction of kind -1: the ids after the caller's first element, each a bound value.
QString restrictionIds(const std::vector<std::int64_t>& ids) {
    // Up to two elements, thus at most one real id, use the single parameter :FOURNISSEUR_ID.
    // valeursSelection makes the same size test and must stay in step, or a parameter would be
    // left without its value.
    if (ids.size() <= 2) return QStringLiteral(" AND F.FOURNISSEUR_ID = :FOURNISSEUR_ID");
    QString t = QStringLiteral(" AND F.FOURNISSEUR_ID IN (");
    // The first element is skipped and each parameter is named after its index: {0, 5, 6} gives IN
    // (:ID1,:ID2), bound to 5 and 6.
    for (size_t i = 1; i < ids.size(); ++i) {
        if (i > 1) t += QLatin1Char(',');
        t += QStringLiteral(":ID%1").arg(i);
        // Breaks the line after each fifth id, except after the last, to keep the text of a long
        // list readable.
        if (i % 5 == 0 && i + 1 < ids.size()) t += QLatin1Char('\n');
    }
    return t + QLatin1Char(')');
}

}  // namespace

namespace {

// The value lists of the criteria: the program's own SQL, read when the dialog offers the criterion.
// A list "with an empty entry" starts with it, so that "equal to" nothing can be chosen.
const QString kNumeros = QStringLiteral("SELECT NUMERO, RAISON_SOCIALE FROM FOURNISSEURS ORDER BY NUMERO");
const QString kNoms = QStringLiteral("SELECT RAISON_SOCIALE FROM FOURNISSEURS ORDER BY RAISON_SOCIALE");
// The column name is pasted into the SQL as it stands, so only literals from the code may be
// passed.
QString distincts(const char* colonne) {
    const QString c = QString::fromLatin1(colonne);
    return QStringLiteral("SELECT DISTINCT ") + c + QStringLiteral(" FROM FOURNISSEURS WHERE ") + c +
           QStringLiteral(" IS NOT NULL AND ") + c + QStringLiteral(" <> '' ORDER BY ") + c;
}
// The inner join limits the list to modes that at least one supplier uses.
const QString kModes = QStringLiteral(
    "SELECT DISTINCT M.LIBELLE FROM MODES_PAIEMENTS M JOIN FOURNISSEURS F ON F.MODE_PAIEMENT_ID = "
    "M.MODE_PAIEMENT_ID ORDER BY M.LIBELLE");
// The bank identifier, then "<payment mode>-<identifier>" that "@1" shows as a RIB, or as typed for
// a foreign account (mode 99). The empty entry's "99-" shows as nothing.
const QString kRibs = QStringLiteral(
    "SELECT V, L FROM (SELECT 0 AS O, '' AS V, '99-' AS L UNION ALL SELECT DISTINCT 1, RIB, "
    "CONCAT(IFNULL(MODE_PAIEMENT_ID, ''), '-', RIB) FROM FOURNISSEURS WHERE RIB IS NOT NULL AND RIB <> '') X "
    "ORDER BY O, V, L");
// The IBAN, then the same in groups of four (34 characters at most: nine groups).
const QString kIbans = [] {
    // Nine pieces starting at 1, 5, up to 33. NULLIF turns a piece past the end into NULL, which
    // CONCAT_WS skips, so a shorter IBAN has no trailing blanks, unlike with IbanAffiche.
    QStringList groupes;
    for (int i = 0; i < 9; ++i)
        groupes << QStringLiteral("NULLIF(SUBSTRING(IBAN, %1, 4), '')").arg(i * 4 + 1);
    // The constant O, 0 for the empty entry and 1 for the others, keeps the empty entry first
    // whatever the values sort like.
    return QStringLiteral("SELECT V, L FROM (SELECT 0 AS O, '' AS V, '' AS L UNION ALL SELECT DISTINCT 1, IBAN, "
                          "CONCAT_WS(' ', ") +
           groupes.join(QStringLiteral(", ")) +
           QStringLiteral(") FROM FOURNISSEURS WHERE IBAN IS NOT NULL AND IBAN <> '') X ORDER BY O, V");
}();

}  // namespace

// Builds the criteria the advanced selection works with. Their expressions use the aliases F, M
// and T of corpsSelection, so renaming an alias there means changing it here too.
CritereList TdmFournisseurs::CriteresFournisseurs(bool sepaActif, QChar metropole) {
    // A saved selection names its criteria by their place in this list: keep the order.
    const QString texte = QStringLiteral("1,2,3,4,5,6,7,10");
    const QString bornes = QStringLiteral("1,2,5,6,7");
    CritereList c;
    AjouterCritere(c, QStringLiteral("Numéro"), QStringLiteral("F.numero"), tdTexte, bornes, tsListe, kNumeros,
                   QStringLiteral("#0 - #1"));
    AjouterCritere(c, QStringLiteral("Raison sociale"), QStringLiteral("F.raison_sociale"), tdTexte, texte, tsListe,
                   kNoms, QStringLiteral("#0"));
    AjouterCritere(c, QStringLiteral("Ville"), QStringLiteral("F.ville"), tdTexte, texte, tsListe, distincts("VILLE"),
                   QStringLiteral("#0"));
    AjouterCritere(c, QStringLiteral("Code Postal"), QStringLiteral("F.code_postal"), tdTexte, texte, tsListe,
                   distincts("CODE_POSTAL"), QStringLiteral("#0"));
    AjouterCritere(c, QStringLiteral("Mode de paiement"), QStringLiteral("M.libelle"), tdTexte, texte, tsListe, kModes,
                   QStringLiteral("#0"));
    // Offered only without SEPA, so the places that follow depend on sepaActif: counting from 0,
    // the I.B.A.N. is at 6 when the R.I.B. is present and at 5 when it is not.
    if (!sepaActif)
        AjouterCritere(c, QStringLiteral("R.I.B."), QStringLiteral("F.rib"), tdTexte, bornes, tsListe, kRibs,
                       metropole == QLatin1Char('E') ? QStringLiteral("#0") : QStringLiteral("@1"));
    AjouterCritere(c, QStringLiteral("I.B.A.N."), QStringLiteral("F.iban"), tdTexte, bornes, tsListe, kIbans,
                   QStringLiteral("#1"));
    AjouterCritere(c, QStringLiteral("B.I.C."), QStringLiteral("F.bic"), tdTexte, texte, tsListe, distincts("BIC"),
                   QStringLiteral("#0"));
    // Takes no value from the user: the condition is fixed, and the list of values is empty.
    AjouterCritere(c, QStringLiteral("Alimentaire"), QStringLiteral("F.alimentaire"), tdTexte, QStringLiteral("8,9"),
                   tsAucune, QString(), QString(), QStringLiteral("F.alimentaire = 'O'"));
    // Given through the shared constants, so that estMontant finds these two again by their
    // expression.
    AjouterCritere(c, QStringLiteral("Engagé en cours"), kEngageEnCours, tdMontant, bornes, tsMontant);
    AjouterCritere(c, QStringLiteral("Engagé + liquidé net"), kEngagePlusLiquide, tdMontant, bornes, tsMontant);
    AjouterCritere(c, QStringLiteral("Date mandatement"), QStringLiteral("F.Date_mandat"), tdDate, bornes, tsDate);
    return c;
}

// Works out the conditions for suppliers without a row in the establishment. Their amounts count
// as zero, so each amount condition is settled here and not in SQL. Returns the remaining clause,
// an empty text when nothing remains to test, or "AUCUN" when no such supplier can qualify. "Ville
// equal to X" with "Engagé en cours from 0" leaves only the town; with "from 100" the answer is
// "AUCUN".
QString TdmFournisseurs::ClauseSelectionAvancee(const ConditionList& conditions) const {
    bool surMontant = false;
    for (const objConditionSelection& c : conditions)
        if (c.critere >= 0 && c.critere < static_cast<int>(criteres_.size()) &&
            estMontant(criteres_[static_cast<size_t>(c.critere)]))
            surMontant = true;
    // Without an amount, both halves can use the very same clause.
    if (!surMontant) return ClauseSQL(conditions, criteres_, operateurs_);
    QStringList autres;
    for (int p = 0; p < static_cast<int>(conditions.size()); ++p) {
        const objConditionSelection& c = conditions[static_cast<size_t>(p)];
        if (estMontant(criteres_.at(static_cast<size_t>(c.critere)))) {
            // The conditions must all hold, so a single amount condition that zero fails rules out
            // the whole second half.
            if (!vraiPourZero(c)) return QStringLiteral("AUCUN");
        } else {
            // Receives the full list and the condition's place in it, not its rank among the
            // conditions kept.
            autres << ConditionSQL(conditions, criteres_, operateurs_, p);
        }
    }
    return autres.join(QStringLiteral(" and "));
}

// The whole statement with its ORDER BY, for an ordinary query. The paged query takes the body and
// the sort keys separately.
QString TdmFournisseurs::SqlSelection(const TSelectionFournisseurs& s) const {
    return corpsSelection(s) + ordre(s.tri);
}

// The orders of ordre() as keys, for the paged list and for PremierCommencantPar. The number
// closes each order, so suppliers with the same name keep a settled sequence from one page to the
// next.
std::vector<db::OrderKey> TdmFournisseurs::OrdreSelection(int tri) {
    const db::OrderKey nom{QStringLiteral("RAISON_SOCIALE")}, numero{QStringLiteral("FNUMERO")};
    switch (tri) {
        case 1: return {numero};
        case 2: return {{QStringLiteral("VILLE")}, nom, numero};
        case 3: return {{QStringLiteral("CODE_POSTAL")}, nom, numero};
        case 4: return {{QStringLiteral("ENGAG_ENCOURS")}, nom, numero};
        case 5: return {{QStringLiteral("ENGAG_PLUS_LIQUIDE")}, nom, numero};
        // Marked descending: the latest mandate date comes first.
        case 6: return {{QStringLiteral("DATE_MANDAT"), true}, nom, numero};
        case 7: return {{QStringLiteral("IDENTIFIANT")}, nom, numero};
        default: return {nom, numero};
    }
}

// Builds the selection from two halves: suppliers with a FOURNISSEUR_TRAVAILLE_AVEC row for the
// establishment, then, unless sansSeconde, those without one, shown with zero amounts. premiere is
// a complete WHERE clause, while seconde is appended to an existing WHERE and must be empty or
// begin with " AND ". Each parameter named here needs its value from valeursSelection, which
// repeats the same tests.
QString TdmFournisseurs::corpsSelection(const TSelectionFournisseurs& s, bool grille) const {
    const QString etab = QStringLiteral("WHERE T.ETABLISSEMENT_ID = :ETABLISSEMENT_ID");
    QString premiere, seconde;
    // The establishment's own suppliers are exactly the first half.
    bool sansSeconde = s.type == sfEtablissement;
    switch (s.type) {
        case sfNonMouvementes:
            // No establishment test is needed in this WHERE, since the join condition below
            // already limits T to the current one.
            premiere = QStringLiteral("WHERE T.ENGAGE_EN_COURS + T.LIQUIDE_EXERCICE = 0") + kSansReversement;
            // IFNULL matters: a single NULL in the list would make NOT IN true for no supplier and
            // empty this half. The subquery names no establishment, so amounts in any of them
            // exclude the supplier.
            seconde = QStringLiteral(" AND F.FOURNISSEUR_ID NOT IN (SELECT IFNULL(FOURNISSEUR_ID,-1) FROM "
                                     "FOURNISSEUR_TRAVAILLE_AVEC WHERE ENGAGE_EXERCICE + LIQUIDE_EXERCICE <> 0)") +
                      kSansReversement;
            break;
        case sfAlimentaires:
            premiere = etab + QStringLiteral(" AND F.ALIMENTAIRE ='O'");
            seconde = QStringLiteral(" AND F.ALIMENTAIRE ='O'");
            break;
        case sfMot:
            premiere = etab;
            // Without a word there is no condition and no parameter, so the list shows all
            // suppliers. valeursSelection binds the pattern under the same test.
            if (!s.texte.isEmpty()) {
                seconde = QStringLiteral(" AND ") + db::LikeCondition(QStringLiteral("F.RAISON_SOCIALE"), QStringLiteral("RAISON_SOCIALE"));
                // Both halves use the same parameter name, so one bound value serves the two.
                premiere += seconde;
            }
            break;
        case sfIdentifiant:
            premiere = etab;
            // As for the word, but valeursSelection binds a pattern that matches the beginning of
            // the identifier, not any part of it.
            if (!s.texte.isEmpty()) {
                seconde = QStringLiteral(" AND ") + db::LikeCondition(QStringLiteral("F.IDENTIFIANT"), QStringLiteral("IDENTIFIANT"));
                premiere += seconde;
            }
            break;
        case sfAvancee: {
            premiere = etab;
            // The first half has real amounts, so it takes every condition as SQL. Only the second
            // goes through ClauseSelectionAvancee.
            const QString toutes = avecMandatNul(ClauseSQL(s.conditions, criteres_, operateurs_));
            if (!toutes.isEmpty()) premiere += QStringLiteral(" AND ") + toutes;
            const QString clause = ClauseSelectionAvancee(s.conditions);
            // The marker is no SQL: it must be caught before the clause is appended. An empty
            // clause, by contrast, keeps the second half without further restriction.
            if (clause == QLatin1String("AUCUN"))
                sansSeconde = true;
            else if (!clause.isEmpty())
                seconde = QStringLiteral(" AND ") + avecMandatNul(clause);
            break;
        }
        case sfListe:
            premiere = etab + restrictionIds(s.ids);
            seconde = restrictionIds(s.ids);
            break;
        // Covers the establishment's suppliers and the full list alike: the two differ only by
        // sansSeconde, as seconde stays empty.
        default: premiere = etab; break;
    }
    // The establishment is tested in the ON clause, not in the WHERE. In the second half a
    // supplier known only to another establishment then finds no match, T is NULL and he is kept
    // with zeros; tested in the WHERE, he would be lost.
    const QString joints = QStringLiteral(
        "ON T.FOURNISSEUR_ID = F.FOURNISSEUR_ID AND T.ETABLISSEMENT_ID = :ETABLISSEMENT_ID LEFT JOIN MODES_PAIEMENTS "
        "M ON M.MODE_PAIEMENT_ID = F.MODE_PAIEMENT_ID ");
    QString sql = colonnes(true, grille) + QStringLiteral("JOIN FOURNISSEUR_TRAVAILLE_AVEC T ") + joints + premiere;
    // The halves exclude each other (a row for the establishment, or none): nothing to merge.
    if (!sansSeconde)
        sql += QStringLiteral(" UNION ALL ") + colonnes(false, grille) + QStringLiteral("LEFT JOIN FOURNISSEUR_TRAVAILLE_AVEC T ") +
               joints + QStringLiteral("WHERE T.FOURNISSEUR_ID IS NULL") + seconde;
    return sql;
}

// Gives the values for the parameters corpsSelection writes for the same selection. The two must
// branch alike, on the kind, the empty text and the number of ids.
db::NamedValues TdmFournisseurs::valeursSelection(const TSelectionFournisseurs& s) const {
    db::NamedValues v{{QStringLiteral("ETABLISSEMENT_ID"), session_.etablissementId}};
    if (s.type == sfMot && !s.texte.isEmpty())
        v.push_back({QStringLiteral("RAISON_SOCIALE"), db::LikePattern(s.texte, db::LikeMatch::Contains)});
    if (s.type == sfIdentifiant && !s.texte.isEmpty())
        v.push_back({QStringLiteral("IDENTIFIANT"), db::LikePattern(s.texte, db::LikeMatch::StartsWith)});
    if (s.type == sfListe) {
        // corpsSelection writes the single parameter even when no real id was given; it is then
        // bound to -1. With {0, 5} the value is 5.
        if (s.ids.size() <= 2)
            v.push_back({QStringLiteral("FOURNISSEUR_ID"), static_cast<long long>(s.ids.size() == 2 ? s.ids[1] : -1)});
        else
            for (size_t i = 1; i < s.ids.size(); ++i)
                v.push_back({QStringLiteral("ID%1").arg(i), static_cast<long long>(s.ids[i])});
    }
    if (s.type == sfAvancee) {
        // The conditions' values with their criteria's types, read off a statement of the same text.
        db::Query modele(nullptr, corpsSelection(s));
        LierParametresSelection(modele, s.conditions, criteres_, operateurs_);
        for (int i = 0; i < modele.ParamCount(); ++i) {
            db::Param& p = modele.Params(i);
            // Already the first value of v, taken from the session, so it is not added a second
            // time.
            if (p.Name().compare(QLatin1String("ETABLISSEMENT_ID"), Qt::CaseInsensitive) != 0)
                v.push_back({p.Name(), p.GetValue()});
        }
    }
    return v;
}

// Fills an ordinary query with the full columns. A standard exception is not passed on: it is
// logged by echecLecture and the caller gets false, so the result must be tested before reading
// rows.
bool TdmFournisseurs::SelectionFournisseurs(const TSelectionFournisseurs& s, db::Query& cible) {
    try {
        // A result that fails to close must not prevent the new selection from being read.
        cible.Close();
    } catch (...) {
    }
    try {
        cible.SetSQL(SqlSelection(s));
        db::Bind(cible, valeursSelection(s));
        main_.RafraichirInstantane();
        cible.Open();
        return true;
    } catch (const std::exception& e) {
        echecLecture(e, cible);
        return false;
    }
}

// The same selection for the list window's paged query, with the short columns.
bool TdmFournisseurs::SelectionFournisseurs(const TSelectionFournisseurs& s, db::PagedQuery& cible) {
    try {
        cible.Close();
    } catch (...) {
    }
    try {
        // The order travels as keys and not in the text, so the body must come from corpsSelection
        // without ORDER BY.
        cible.SetSQL(corpsSelection(s, true), OrdreSelection(s.tri));
        // Set after the text, since the parameters belong to it.
        for (const db::NamedValue& v : valeursSelection(s)) cible.ParamByName(v.name).SetValue(v.value);
        main_.RafraichirInstantane();
        cible.Open();
        return true;
    } catch (const std::exception& e) {
        echecLecture(e, cible);
        return false;
    }
}

// Common to both overloads, which is why it takes the base db::Dataset. It leaves the dataset
// closed as far as possible, so no half-read list stays on show.
void TdmFournisseurs::echecLecture(const std::exception& e, db::Dataset& cible) {
    main_.Log('W', QStringLiteral("PILVO : Echec à la lecture des fournisseurs [") + QString::fromUtf8(e.what()) +
                       QStringLiteral("]."),
              QStringLiteral("TdmFournisseurs.SelectionFournisseurs"));
    try {
        cible.Close();
    } catch (...) {
    }
    // Only an empty establishment code brings a message here; any other failure is just logged,
    // and telling the user is left to the caller.
    if (session_.etablissementId.isEmpty())
        avertir(QStringLiteral("Le code établissement [") + session_.etablissementId +
                    QStringLiteral("] n'est pas correct."),
                mtWarning);
}

// Finds the supplier on which a search by typed letters should land: the first, in the list's own
// order, whose name begins with them. Returns -1 when nothing is typed or no name fits. The search
// runs on the server over the whole selection, so the supplier need not be on a page already
// loaded.
std::int64_t TdmFournisseurs::PremierCommencantPar(const TSelectionFournisseurs& s, const QString& debut) {
    if (debut.isEmpty()) return -1;
    // Rebuilt from the same keys as the paged list; with another order, LIMIT 1 could pick a
    // supplier further down than the first match on screen.
    QString tri;
    for (const db::OrderKey& k : OrdreSelection(s.tri))
        tri += (tri.isEmpty() ? QStringLiteral(" ORDER BY ") : QStringLiteral(", ")) + k.column +
               (k.descending ? QStringLiteral(" DESC") : QString());
    // The prefix is compared as typed, never as a LIKE pattern: "%" or "_" in a name are plain letters.
    db::NamedValues v = valeursSelection(s);
    // Both sides are put in upper case, so "du" finds "Dupont". The value is bound once and serves
    // twice, for the length and for the comparison.
    v.push_back({QStringLiteral("qor_debut"), debut.toUpper()});
    return db::ScalarInteger(conn(),
                             QStringLiteral("SELECT FOURNISSEUR_ID FROM (\n") + corpsSelection(s, true) +
                                 QStringLiteral("\n) AS L WHERE UPPER(LEFT(RAISON_SOCIALE, CHAR_LENGTH(:qor_debut))) = "
                                                ":qor_debut") +
                                 tri + QStringLiteral(" LIMIT 1"),
                             v, -1);
}

QString TdmFournisseurs::GetNumeroCourant() {
    // "-1" stands for a closed list; it is no supplier's code.
    if (!qryListeFrs.Active()) return QStringLiteral("-1");
    return qryListeFrs.FieldByName(QStringLiteral("FNUMERO")).AsString();
}

void TdmFournisseurs::LocaliserNumero(const QString& code) {
    // Does nothing while the list is closed.
    if (qryListeFrs.Active()) qryListeFrs.Locate(QStringLiteral("FNUMERO"), db::Value(code));
}

// ---- extraction ----

namespace {

// Removes blanks at the end only; leading blanks and other white space stay, which trimmed() would
// also remove.
QString rtrim(QString t) {
    while (t.endsWith(QLatin1Char(' '))) t.chop(1);
    return t;
}

QString kSucces() { return QStringLiteral("Les fournisseurs ont été extraits avec succès."); }
QString kImpossible() { return QStringLiteral("Création du fichier impossible. Extraction non effectuée"); }

}  // namespace

// Reads the selection into qrSource, builds the whole document in memory, then saves it. Each
// outcome the function handles ends with a message to the user, so the caller has only the result
// to use.
bool TdmFournisseurs::ExtraireXmlFournisseurs(const QString& fichier, const TSelectionFournisseurs& s) {
    try {
        // The read has already logged its cause and returned false; raising here sends it down the
        // same path as a failure to write.
        if (!SelectionFournisseurs(s, qrSource)) throw ExtractionError(QStringLiteral("Liste des fournisseurs illisible"));
        const ExtractionEnvelope enveloppe =
            ExtractionEnvelope::ForModule(QStringLiteral("PILVO"), QString(), session_.anneeExercice);
        ExtractionDocument document(enveloppe, QStringLiteral("FOURNISSEURS"), QStringLiteral("FOURNISSEURS"));
        db::Query& q = qrSource;
        // Holds the query by reference, so it reads whichever row the loop stands on.
        const auto t = [&q](const char* n) { return q.FieldByName(QString::fromLatin1(n)).AsString(); };
        for (q.First(); !q.Eof(); q.Next()) {
            ExtractionElement f = document.List().Add(QStringLiteral("FOURNISSEUR"));
            f.SetAttribute(QStringLiteral("NUMERO"), t("FNUMERO"));
            f.AddText(QStringLiteral("DATE_MAJ"), TexteExtraction(q.FieldByName(QStringLiteral("DATE_MAJ")), enveloppe));
            f.AddText(QStringLiteral("RAISON_SOCIALE"), t("RAISON_SOCIALE"));
            f.AddText(QStringLiteral("DEMATERIALISE"), t("DEMATERIALISE"));
            f.AddText(QStringLiteral("IDENTIFIANT"), t("IDENTIFIANT"));
            f.AddText(QStringLiteral("ALIMENTAIRE"), t("ALIMENTAIRE"));
            f.AddText(QStringLiteral("COMMENTAIRE"), t("COMMENTAIRE"));
            ExtractionElement adresse = f.Add(QStringLiteral("ADRESSE"));
            adresse.AddText(QStringLiteral("LIGNE1_ADRESSE"), t("ADRESSE1"));
            adresse.AddText(QStringLiteral("LIGNE2_ADRESSE"), t("ADRESSE2"));
            adresse.AddText(QStringLiteral("CODE_POSTAL"), t("CODE_POSTAL"));
            adresse.AddText(QStringLiteral("VILLE"), t("VILLE"));
            ExtractionElement contact = f.Add(QStringLiteral("CONTACT"));
            contact.AddText(QStringLiteral("NOM_CONTACT"), t("CONTACT"));
            contact.AddText(QStringLiteral("TELEPHONE"), t("TELEPHONE"));
            contact.AddText(QStringLiteral("TELECOPIE"), t("TELECOPIE"));
            ExtractionElement banque = f.Add(QStringLiteral("BANQUE"));
            banque.AddText(QStringLiteral("MODE_PAIEMENT"), t("MODE_PAIEMENT"));
            // Under SEPA the RIB, its check flag and the bank's address are left out; IBAN and BIC
            // are written in both cases.
            if (!sepaActif_) {
                banque.AddText(QStringLiteral("RIB"), rtrim(t("RIB")))
                    .SetAttribute(QStringLiteral("RIB_OK"), rtrim(t("RIB_OK")));
                banque.AddText(QStringLiteral("DOMICILIATION"), t("DOMICILIATION"));
            }
            banque.AddText(QStringLiteral("IBAN"), rtrim(t("IBAN")));
            banque.AddText(QStringLiteral("BIC"), rtrim(t("BIC")));
        }
        // Reached only after every row has been added: an error in the loop goes to the catch
        // without Save being called.
        document.Save(fichier);
    } catch (const std::exception& e) {
        const QString texte = QString::fromUtf8(e.what()).trimmed();
        // A full disk is recognised by the exact wording of the exception. If that wording
        // changes, the user gets the general message instead.
        if (texte == QStringLiteral("Erreur d'écriture dans le flux")) {
            avertir(QStringLiteral("Espace disque insuffisant"), mtWarning);
        } else {
            avertir(kImpossible(), mtWarning);
            main_.Log('W', QStringLiteral("PILVO : ") + texte, QStringLiteral("TdmFournisseurs.ExtraireXmlFournisseurs"));
        }
        return false;
    }
    avertir(kSucces(), mtInformation);
    return true;
}

// The same suppliers as a dBase table. The fields are declared first, then filled by position, so
// declaration and filling must follow one order.
bool TdmFournisseurs::ExtraireDbfFournisseurs(const QString& fichier, const TSelectionFournisseurs& s) {
    try {
        if (!SelectionFournisseurs(s, qrSource)) throw ExtractionError(QStringLiteral("Liste des fournisseurs illisible"));
        // Twelve fields that are always present; five more close the table, and three bank fields
        // come between them without SEPA, making 17 or 20.
        std::vector<dbf::DbfField> champs{
            {QStringLiteral("FGNUM"), 'C', 6, 0},   {QStringLiteral("FGRSOC"), 'C', 30, 0},
            {QStringLiteral("FGDEMAT"), 'C', 1, 0}, {QStringLiteral("FGIDENT"), 'C', 20, 0},
            {QStringLiteral("FGADR1"), 'C', 40, 0}, {QStringLiteral("FGADR2"), 'C', 40, 0},
            {QStringLiteral("FGCDP"), 'C', 5, 0},   {QStringLiteral("FGVIL"), 'C', 30, 0},
            {QStringLiteral("FGCONT"), 'C', 30, 0}, {QStringLiteral("FGTEL"), 'C', 20, 0},
            {QStringLiteral("FGFAX"), 'C', 20, 0},  {QStringLiteral("FGDATE"), 'D', 8, 0}};
        if (!sepaActif_) {
            champs.push_back({QStringLiteral("FGDOMI"), 'C', 30, 0});
            champs.push_back({QStringLiteral("FGRIB"), 'C', 30, 0});
            champs.push_back({QStringLiteral("FGCLE"), 'C', 1, 0});
        }
        champs.push_back({QStringLiteral("MODPAI"), 'N', 4, 0});
        champs.push_back({QStringLiteral("FGLIB"), 'C', 60, 0});
        champs.push_back({QStringLiteral("FGALIM"), 'L', 1, 0});
        champs.push_back({QStringLiteral("FGIBAN"), 'C', 34, 0});
        champs.push_back({QStringLiteral("FGBIC"), 'C', 11, 0});
        dbf::DbfTable table(champs, dbf::DbfLevel::DBase4);
        db::Query& q = qrSource;
        const auto t = [&q](const char* n) { return q.FieldByName(QString::fromLatin1(n)).AsString(); };
        for (q.First(); !q.Eof(); q.Next()) {
            const int r = table.AppendRecord();
            // Counts the columns of the record. Each branch below must advance it exactly once,
            // even for a NULL, or all later values would land one field off.
            int i = 0;
            // The eleven texts that fill FGNUM to FGFAX, in the declared order; the date follows
            // as the twelfth.
            for (const char* n : {"FNUMERO", "RAISON_SOCIALE", "DEMATERIALISE", "IDENTIFIANT", "ADRESSE1", "ADRESSE2",
                                  "CODE_POSTAL", "VILLE", "CONTACT", "TELEPHONE", "TELECOPIE"})
                table.SetString(r, i++, t(n));
            const db::Field& date = q.FieldByName(QStringLiteral("DATE_MAJ"));
            if (date.IsNull())
                table.SetNull(r, i++);
            else
                table.SetDate(r, i++, date.AsDate());
            // The same test as for the declaration: the three values exist only where the three
            // fields do.
            if (!sepaActif_) {
                table.SetString(r, i++, t("DOMICILIATION"));
                table.SetString(r, i++, rtrim(t("RIB")));
                table.SetString(r, i++, rtrim(t("RIB_OK")));
            }
            const db::Field& mode = q.FieldByName(QStringLiteral("MODE_PAIEMENT"));
            // A supplier without a payment mode gets an empty field rather than a mode number 0.
            if (mode.IsNull())
                table.SetNull(r, i++);
            else
                table.SetInteger(r, i++, mode.AsInteger());
            table.SetString(r, i++, t("COMMENTAIRE"));
            // Only "O" counts as true; "N", an empty text or NULL gives false.
            table.SetBoolean(r, i++, t("ALIMENTAIRE") == QLatin1String("O"));
            table.SetString(r, i++, rtrim(t("IBAN")));
            table.SetString(r, i++, rtrim(t("BIC")));
        }
        // Written once, after the last record; the name is trimmed, then passed through
        // CheminTableDbf.
        table.Save(CheminTableDbf(fichier.trimmed()));
    } catch (const std::exception& e) {
        const QString texte = QString::fromUtf8(e.what()).trimmed();
        // As in the XML extraction, the full disk is told by the exception's exact text, here that
        // of the DBF writer.
        if (texte == QLatin1String("Fichier DBF invalide.")) {
            avertir(QStringLiteral("Espace disque insuffisant"), mtWarning);
        } else {
            avertir(kImpossible(), mtWarning);
            main_.Log('W', QStringLiteral("PILVO : ") + texte, QStringLiteral("TdmFournisseurs.ExtraireDbfFournisseurs"));
        }
        return false;
    }
    avertir(kSucces(), mtInformation);
    return true;
}

}  // namespace qor::pilvo::suppliers
