/*
 * Reads the budget from the database and fills the in-memory tables that the printed statements
 * use. One pass adds up the initial budget and the modifications of each budget line; the fill
 * methods then select the lines or elements in print order and match them to those amounts in
 * memory. Rows are written by the row methods into tables whose columns the table-creating methods
 * declare, and the reports find these columns by name, so a renamed column has to change on both
 * sides. Every query is bound to the establishment held by the object. The last methods supply the
 * choices offered by the windows.
 */
#include "pilvo/statements/statement_tables.h"

#include <algorithm>
#include <climits>
#include <map>

#include "framework/main_data_module.h"
#include "platform/db/statement.h"

namespace qor::pilvo::statements {

namespace {

using db::NamedValues;

// With both parts empty this still returns " - ", which is why the optional cells go through a
// further test.
QString composer(const QString& code, const QString& libelle) { return code + QStringLiteral(" - ") + libelle; }

// Domain and activity cells stay empty when the line has neither code nor label.
QString composerFacultatif(const QString& code, const QString& libelle) {
    return code.isEmpty() && libelle.isEmpty() ? QString() : composer(code, libelle);
}

// The budget lines of the establishment and utilisation with their codes (SR service reference, D domain,
// A activity, CR account reference).
const char* const kLignes =
    " FROM IMPUTATIONS I"
    " JOIN SERVICES S ON S.SERVICE_ID = I.SERVICE_ID"
    " JOIN SERVICES_REFERENCES SR ON SR.SERVICE_REFERENCE_ID = S.SERVICE_REFERENCE_ID"
    " LEFT JOIN DOMAINES D ON D.DOMAINE_ID = I.DOMAINE_ID"
    " LEFT JOIN ACTIVITES A ON A.ACTIVITE_ID = I.ACTIVITE_ID"
    " LEFT JOIN COMPTES C ON C.COMPTE_ID = I.COMPTE_ID"
    " LEFT JOIN COMPTES_REFERENCES CR ON CR.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID"
    " WHERE SR.ETABLISSEMENT_ID = :ETAB AND S.UTILISATION = :U";

// A line takes part when it is valid or when any of its counters moved.
const char* const kEnUsage =
    " AND (I.VALIDE = 'O' OR I.BUDGETISE <> 0 OR I.CHARGES_BRUTES <> 0 OR I.REVERSEMENTS <> 0"
    " OR I.ENGAGEMENTS_EN_COURS <> 0 OR I.ENGAGEMENTS_EXERCICE <> 0 OR I.LIQUIDATIONS_EN_COURS <> 0"
    " OR I.RECETTES_BRUTES <> 0 OR I.ANNULATIONS_RECETTES <> 0)";

// The aliases are needed because services, domains and activities all have CODE and LIBELLE
// columns. Domain, activity and account come from left joins and are null for a line without them.
// The detailed statement and the history both start from this list.
const char* const kColonnesLigne =
    "SELECT I.IMPUTATION_ID, SR.CODE AS S_CODE, SR.LIBELLE AS S_LIB, D.CODE AS D_CODE, D.LIBELLE AS D_LIB,"
    " A.CODE AS A_CODE, A.LIBELLE AS A_LIB, CR.NUMERO, SR.TYPE_SERVICE";

// An emitting line of a code that lowers it counts negative; every other line positive.
const char* const kMontantSigne =
    "CASE WHEN LO.SENS = 'E' AND CO.EMETTEUR_PLUS_MOINS = 'M' THEN -LO.MONTANT ELSE LO.MONTANT END";

// Builds the value for a condition made by db::LikeCondition; the two are used together so that
// the prefix is bound as a parameter and not written into the SQL.
QString like(const QString& prefixe) { return db::LikePattern(prefixe, db::LikeMatch::StartsWith); }

QString texte(db::Query& q, const char* champ) { return q.FieldByName(QString::fromLatin1(champ)).AsString(); }

// Layout shared by the detailed statement and the totals by level. The _LIB sizes are the plain
// size plus the word put in front: 49 + 8 for "SERVICE ", 52 + 9 for "ACTIVITE ", 10 + 7 for
// "COMPTE ". A longer word or cell needs a larger size here.
void colonnesEtatCredits(std::vector<ColonneTravail>& c) {
    const auto t = [&](const char* nom, int taille) { c.push_back({QString::fromLatin1(nom), TypeColonne::Texte, taille}); };
    t("SERVICE", 49);
    t("DOMAINE", 49);
    t("ACTIVITE", 52);
    t("COMPTE", 10);
    t("SERVICE_LIB", 57);
    t("DOMAINE_LIB", 57);
    t("ACTIVITE_LIB", 61);
    t("COMPTE_LIB", 17);
    t("TSERVICE_LIB", 16);
    t("TDOMAINE_LIB", 16);
    t("TACTIVITE_LIB", 19);
    t("TCOMPTE_LIB", 15);
    t("LIBELLE_TOTAL", 20);
    t("TYPE_SERVICE", 22);
    c.push_back({QStringLiteral("BUD_INI"), TypeColonne::Montant, 0});
    // BUD_OPTYP1 to BUD_OPTYP7, the names the reports list for their amount columns and sums.
    for (int i = 1; i <= 7; ++i) c.push_back({QStringLiteral("BUD_OPTYP%1").arg(i), TypeColonne::Montant, 0});
    c.push_back({QStringLiteral("TOTAL"), TypeColonne::Montant, 0});
}

}  // namespace

// The authorising officer's decisions are stored apart but shown with type 1, so they are added to
// the first entry of a copy. With 100 of type 1 and 50 of decisions the result starts with 150,
// while the stored values stay 100 and 50.
std::array<Currency, 7> MontantsLigne::Types() const {
    std::array<Currency, 7> t = operations;
    t[0] += decisionsOrdonnateur;
    return t;
}

// Adds the entries of Types, which already contain the decisions; adding decisionsOrdonnateur as
// well would count them twice. A budget of 1000 with 100 of type 1, 50 of decisions and -30 of
// type 2 gives 1120.
Currency MontantsLigne::Total() const {
    Currency s = budgetInitial;
    for (const Currency& m : Types()) s += m;
    return s;
}

// Tests each printed amount and not their sum: +100 in one type and -100 in another total zero but
// still make a line worth printing. Within type 1, an operation and a decision that cancel out do
// count as zero.
bool MontantsLigne::Nul() const {
    if (budgetInitial != Currency()) return false;
    const auto t = Types();
    return std::all_of(t.begin(), t.end(), [](const Currency& m) { return m == Currency(); });
}

// An unknown or empty code gives an empty label. The totals by level rely on this for domains,
// activities and accounts, which pass no service type.
QString LibelleTypeService(const QString& code) {
    if (code == QLatin1String("G")) return QStringLiteral("SERVICES GENERAUX");
    if (code == QLatin1String("S")) return QStringLiteral("SERVICES SPECIAUX");
    if (code == QLatin1String("Z")) return QStringLiteral("OPERATIONS EN CAPITAL");
    return QString();
}

TdmEtatsBudget::TdmEtatsBudget(db::Connection& connexion, const QString& etablissement)
    : c_(connexion), etablissement_(etablissement) {}

// Takes the connection from the main data module and the establishment from the session; otherwise
// the object is the same as one made with the first constructor.
TdmEtatsBudget::TdmEtatsBudget(TdmMain& dm, const SessionContext& contexte)
    : c_(dm.MyConnection()), etablissement_(contexte.etablissementId) {}

// ---- statement of credits ----

std::unique_ptr<TableTravail> TdmEtatsBudget::CreerTableEtatCredits() {
    std::vector<ColonneTravail> c;
    colonnesEtatCredits(c);
    return std::make_unique<TableTravail>(std::move(c));
}

// Writes one complete row between Ajouter and Poster. The level chooses nothing but the wording of
// LIBELLE_TOTAL; the labels of all four elements are filled each time, so the report can group by
// whichever it needs. The types are expected with the decisions already included, as Types returns
// them.
void TdmEtatsBudget::AjouterLigneEtatCredits(TableTravail& t, int niveau, const QString& codeService,
                                             const QString& libelleService, const QString& codeDomaine,
                                             const QString& libelleDomaine, const QString& codeActivite,
                                             const QString& libelleActivite, const QString& compte,
                                             const QString& typeService, Currency budgetInitial,
                                             const std::array<Currency, 7>& types, Currency total) {
    static const char* const totaux[] = {"TOTAL DU SERVICE", "TOTAL DU DOMAINE", "TOTAL DE L'ACTIVITE",
                                         "TOTAL DU COMPTE"};
    const QString service = composer(codeService, libelleService);
    const QString domaine = composer(codeDomaine, libelleDomaine);
    const QString activite = composer(codeActivite, libelleActivite);
    t.Ajouter();
    t.Valeur(QStringLiteral("SERVICE"), service);
    // The plain cell is blank for a line without a domain, while the label below keeps the bare
    // separator.
    t.Valeur(QStringLiteral("DOMAINE"), composerFacultatif(codeDomaine, libelleDomaine));
    t.Valeur(QStringLiteral("ACTIVITE"), composerFacultatif(codeActivite, libelleActivite));
    t.Valeur(QStringLiteral("COMPTE"), compte);
    t.Valeur(QStringLiteral("SERVICE_LIB"), QStringLiteral("SERVICE ") + service);
    // Built from the unconditional form, so lines without a domain share the label "DOMAINE  - ".
    // That gives them one common group in the statement by domain.
    t.Valeur(QStringLiteral("DOMAINE_LIB"), QStringLiteral("DOMAINE ") + domaine);
    t.Valeur(QStringLiteral("ACTIVITE_LIB"), QStringLiteral("ACTIVITE ") + activite);
    t.Valeur(QStringLiteral("COMPTE_LIB"), QStringLiteral("COMPTE ") + compte);
    t.Valeur(QStringLiteral("TSERVICE_LIB"), QStringLiteral("TOTAL DU SERVICE"));
    t.Valeur(QStringLiteral("TDOMAINE_LIB"), QStringLiteral("TOTAL DU DOMAINE"));
    t.Valeur(QStringLiteral("TACTIVITE_LIB"), QStringLiteral("TOTAL DE L'ACTIVITE"));
    t.Valeur(QStringLiteral("TCOMPTE_LIB"), QStringLiteral("TOTAL DU COMPTE"));
    // The range test protects the array access; a level outside 0 to 3 leaves the caption empty.
    t.Valeur(QStringLiteral("LIBELLE_TOTAL"), niveau >= 0 && niveau <= 3 ? QString::fromLatin1(totaux[niveau]) : QString());
    t.Valeur(QStringLiteral("TYPE_SERVICE"), LibelleTypeService(typeService));
    t.Valeur(QStringLiteral("BUD_INI"), budgetInitial);
    // The array counts from 0 and the columns from 1, so types[0] goes to BUD_OPTYP1 and types[6]
    // to BUD_OPTYP7.
    for (int i = 0; i < 7; ++i) t.Valeur(QStringLiteral("BUD_OPTYP%1").arg(i + 1), types[static_cast<size_t>(i)]);
    t.Valeur(QStringLiteral("TOTAL"), total);
    t.Poster();
}

// Amounts by budget line id, for one line or, with a negative id, for the whole establishment. A
// line with neither an initial budget nor a counted modification has no entry, so callers must
// look it up with find and deal with its absence.
std::unordered_map<int, MontantsLigne> TdmEtatsBudget::montants(int imputationId) {
    std::unordered_map<int, MontantsLigne> m;
    const bool une = imputationId >= 0;
    const QString filtre = une ? QStringLiteral(" AND LO.IMPUTATION_ID = :ID") : QString();
    NamedValues v{{QStringLiteral("ETAB"), etablissement_}};
    // Bound under the same condition that adds :ID to the SQL; the two have to stay in step.
    if (une) v.push_back({QStringLiteral("ID"), imputationId});

    // Initial budget: the first operation line of the initial budget, as stored.
    auto bi = db::OpenStatement(
        c_,
        QStringLiteral("SELECT LO.IMPUTATION_ID, LO.MONTANT FROM LIGNES_OPERATIONS LO"
                       " JOIN OPERATIONS O ON O.OPERATION_ID = LO.OPERATION_ID"
                       " JOIN OPERATIONS_BI B ON B.OPERATION_ID = O.OPERATION_ID"
                       " WHERE O.ORIGINE = 'I' AND O.ETABLISSEMENT_ID = :ETAB") +
            filtre + QStringLiteral(" ORDER BY LO.IMPUTATION_ID, LO.OPERATION_ID, LO.LIGNE_OPERATION_ID"),
        v);
    db::Field& biLigne = bi->FieldByName(QStringLiteral("IMPUTATION_ID"));
    db::Field& biMontant = bi->FieldByName(QStringLiteral("MONTANT"));
    int precedente = INT_MIN;
    for (bi->First(); !bi->Eof(); bi->Next()) {
        const int ligne = biLigne.AsInteger();
        if (ligne == precedente) continue;
        precedente = ligne;
        m[ligne].budgetInitial = biMontant.AsCurrency();
    }

    // The modifications by line, type and whether they are the authorising officer's: decisions of
    // the authorising officer once attached to a modification decision, modification decisions once
    // validated, control-authority entries once flagged.
    auto op = db::OpenStatement(
        c_,
        QStringLiteral("SELECT LO.IMPUTATION_ID, CO.TYPE_OPERATION, O.ORIGINE = 'D' AS DO, SUM(") +
            QString::fromLatin1(kMontantSigne) +
            QStringLiteral(") AS MONTANT FROM LIGNES_OPERATIONS LO"
                           " JOIN OPERATIONS O ON O.OPERATION_ID = LO.OPERATION_ID"
                           " JOIN OPERATIONS_DBM OD ON OD.OPERATION_ID = O.OPERATION_ID"
                           " JOIN CODES_OPERATIONS CO ON CO.CODE_OPERATION_ID = OD.CODE_OPERATION_ID"
                           " LEFT JOIN DBM DB ON DB.DBM_ID = OD.DBM_ID"
                           " WHERE O.ETABLISSEMENT_ID = :ETAB AND CO.TYPE_OPERATION BETWEEN 1 AND 7"
                           " AND ((O.ORIGINE = 'D' AND OD.DBM_ID IS NOT NULL AND CO.TYPE_OPERATION = 1)"
                           " OR (O.ORIGINE = 'M' AND DB.DATE_VALIDATION IS NOT NULL)"
                           " OR (O.ORIGINE = 'O' AND OD.IO = 'O'))") +
            filtre + QStringLiteral(" GROUP BY LO.IMPUTATION_ID, CO.TYPE_OPERATION, O.ORIGINE = 'D'"),
        v);
    // Field references are taken once before the loop, which saves a lookup by name on each row.
    db::Field& ligne = op->FieldByName(QStringLiteral("IMPUTATION_ID"));
    db::Field& type = op->FieldByName(QStringLiteral("TYPE_OPERATION"));
    db::Field& dOrd = op->FieldByName(QStringLiteral("DO"));
    db::Field& montant = op->FieldByName(QStringLiteral("MONTANT"));
    for (op->First(); !op->Eof(); op->Next()) {
        // Creates the entry when the line had no initial budget, which then stays at zero.
        MontantsLigne& l = m[ligne.AsInteger()];
        // The query admits decisions of the authorising officer for type 1 alone, which is why
        // Types can add them to the first entry without looking at the type.
        if (dOrd.AsInteger() != 0)
            l.decisionsOrdonnateur += montant.AsCurrency();
        else
            l.operations[static_cast<size_t>(type.AsInteger() - 1)] += montant.AsCurrency();
    }
    return m;
}

// Runs the same two queries restricted to one line. A line without amounts yields a record of
// zeros instead of an error.
MontantsLigne TdmEtatsBudget::CalculerMontantsLigne(int imputationId) {
    auto m = montants(imputationId);
    const auto it = m.find(imputationId);
    return it == m.end() ? MontantsLigne{} : it->second;
}

Currency TdmEtatsBudget::CumulerDecisionsOrdonnateur(int imputationId) {
    return CalculerMontantsLigne(imputationId).decisionsOrdonnateur;
}

// Types outside 1 to 7 return zero before any query is run, which also keeps the array index in
// range. The decisions of the authorising officer are not part of type 1 here;
// CumulerDecisionsOrdonnateur returns them.
Currency TdmEtatsBudget::CumulerOperationsType(int imputationId, int typeOperation) {
    if (typeOperation < 1 || typeOperation > 7) return Currency();
    return CalculerMontantsLigne(imputationId).operations[static_cast<size_t>(typeOperation - 1)];
}

// Gives one row per budget line that is in use and has an amount to show. The level sets the sort
// order and the meaning of elementId, and the prefix narrows the lines by activity code.
std::unique_ptr<TableTravail> TdmEtatsBudget::RemplirEtatCreditsDetail(QChar utilisation, int niveau,
                                                                                     int elementId,
                                                                                     const QString& prefixe) {
    // Each order begins with the element of its level, so the lines of one group follow each other
    // for the report. At service level the type and rank of the service come before its code. The
    // line id at the end settles ties and makes the order repeatable.
    static const char* const ordres[] = {
        " ORDER BY SR.TYPE_SERVICE, SR.ORDRE, SR.CODE, D.CODE, A.CODE, CR.NUMERO, I.IMPUTATION_ID",
        " ORDER BY D.CODE, SR.CODE, A.CODE, CR.NUMERO, I.IMPUTATION_ID",
        " ORDER BY A.CODE, SR.CODE, D.CODE, CR.NUMERO, I.IMPUTATION_ID",
        " ORDER BY CR.NUMERO, SR.CODE, I.IMPUTATION_ID"};
    // The id belongs to a different table at each level; at service level it is the service
    // reference and not the service itself. ElementsEtat offers ids of the same kinds.
    static const char* const filtres[] = {" AND S.SERVICE_REFERENCE_ID = :ELEMENT", " AND I.DOMAINE_ID = :ELEMENT",
                                          " AND I.ACTIVITE_ID = :ELEMENT", " AND I.COMPTE_ID = :ELEMENT"};
    // Keeps the index within the four-entry arrays: -1 becomes 0 and 9 becomes 3.
    const int n = std::clamp(niveau, 0, 3);
    QString sql = QString::fromLatin1(kColonnesLigne) + QString::fromLatin1(kLignes) + QString::fromLatin1(kEnUsage);
    NamedValues v{{QStringLiteral("ETAB"), etablissement_}, {QStringLiteral("U"), QString(utilisation)}};
    // -1 stands for every element. The condition and its parameter are added together.
    if (elementId != -1) {
        sql += QString::fromLatin1(filtres[n]);
        v.push_back({QStringLiteral("ELEMENT"), elementId});
    }
    // Applies at any level. A line without an activity has a null code and so does not match a
    // prefix.
    if (!prefixe.isEmpty()) {
        sql += QStringLiteral(" AND ") + db::LikeCondition(QStringLiteral("A.CODE"), QStringLiteral("PREFIXE"));
        v.push_back({QStringLiteral("PREFIXE"), like(prefixe)});
    }
    sql += QString::fromLatin1(ordres[n]);

    auto table = CreerTableEtatCredits();
    auto lignes = db::OpenStatement(c_, sql, v);
    // The amounts of the whole establishment are read once and looked up per line, so the number
    // of queries does not grow with the number of lines.
    const auto m = montants();
    for (lignes->First(); !lignes->Eof(); lignes->Next()) {
        const auto it = m.find(lignes->FieldByName(QStringLiteral("IMPUTATION_ID")).AsInteger());
        // Being in use is not enough: a valid line with no amounts, or with nothing but zeros, is
        // left out of the statement.
        if (it == m.end() || it->second.Nul()) continue;
        const MontantsLigne& l = it->second;
        AjouterLigneEtatCredits(*table, niveau, texte(*lignes, "S_CODE"), texte(*lignes, "S_LIB"),
                                texte(*lignes, "D_CODE"), texte(*lignes, "D_LIB"), texte(*lignes, "A_CODE"),
                                texte(*lignes, "A_LIB"), texte(*lignes, "NUMERO"), texte(*lignes, "TYPE_SERVICE"),
                                l.budgetInitial, l.Types(), l.Total());
    }
    return table;
}

// Works in two parts: the list of elements in print order, taken from the lines in use, and the
// sums per element, added up in memory. The second loop joins them by id, so the list decides what
// can appear and in which order.
std::unique_ptr<TableTravail> TdmEtatsBudget::RemplirEtatCreditsParNiveau(QChar utilisation, int niveau) {
    // All four queries return the same columns, with an empty TYPE_SERVICE where the element has
    // none, so one loop can read any of them. At service level the id is the service, not its
    // reference.
    static const char* const elements[] = {
        "SELECT DISTINCT S.SERVICE_ID AS ID, SR.CODE, SR.LIBELLE, SR.TYPE_SERVICE",
        "SELECT DISTINCT I.DOMAINE_ID AS ID, D.CODE, D.LIBELLE, '' AS TYPE_SERVICE",
        "SELECT DISTINCT I.ACTIVITE_ID AS ID, A.CODE, A.LIBELLE, '' AS TYPE_SERVICE",
        "SELECT DISTINCT I.COMPTE_ID AS ID, CR.NUMERO AS CODE, CR.LIBELLE, '' AS TYPE_SERVICE"};
    static const char* const ordres[] = {" ORDER BY SR.TYPE_SERVICE, SR.CODE, S.SERVICE_ID", " ORDER BY D.CODE, ID",
                                         " ORDER BY A.CODE, ID", " ORDER BY CR.NUMERO, ID"};
    // Must name the same column as the ID of the matching query above, otherwise the sums would be
    // stored under keys that the list does not look up.
    static const char* const cles[] = {"SERVICE_ID", "DOMAINE_ID", "ACTIVITE_ID", "COMPTE_ID"};
    const int n = std::clamp(niveau, 0, 3);
    const NamedValues v{{QStringLiteral("ETAB"), etablissement_}, {QStringLiteral("U"), QString(utilisation)}};

    // At account level the lines without an account are not listed. At domain and activity level
    // they may appear as one element with a null id.
    auto liste = db::OpenStatement(c_,
                                   QString::fromLatin1(elements[n]) + QString::fromLatin1(kLignes) +
                                       QString::fromLatin1(kEnUsage) +
                                       (n == neCompte ? QStringLiteral(" AND I.COMPTE_ID IS NOT NULL") : QString()) +
                                       QString::fromLatin1(ordres[n]),
                                   v);

    // Every line of the establishment and utilisation counts towards its element, in use or not; the
    // lines without the element sum into the element that stands for them.
    constexpr long long kSans = LLONG_MIN;
    // The key is the element id; the value is the initial budget and the seven types, decisions
    // included in the first. Null ids are stored under the smallest long long, since a map key
    // cannot be null.
    std::map<long long, std::pair<Currency, std::array<Currency, 7>>> sommes;
    {
        auto lignes = db::OpenStatement(c_,
                                        QStringLiteral("SELECT I.IMPUTATION_ID, I.") + QString::fromLatin1(cles[n]) +
                                            QStringLiteral(" AS CLE") + QString::fromLatin1(kLignes),
                                        v);
        const auto m = montants();
        db::Field& id = lignes->FieldByName(QStringLiteral("IMPUTATION_ID"));
        db::Field& cle = lignes->FieldByName(QStringLiteral("CLE"));
        for (lignes->First(); !lignes->Eof(); lignes->Next()) {
            const auto it = m.find(id.AsInteger());
            // A line without amounts adds nothing and does not create an entry for its element.
            if (it == m.end()) continue;
            // The first access to a key creates a pair of zero amounts, so the additions below
            // need no separate start.
            auto& s = sommes[cle.IsNull() ? kSans : cle.AsLargeInt()];
            s.first += it->second.budgetInitial;
            const auto t = it->second.Types();
            for (size_t i = 0; i < 7; ++i) s.second[i] += t[i];
        }
    }

    auto table = CreerTableEtatCredits();
    const std::array<Currency, 7> zero{};
    for (liste->First(); !liste->Eof(); liste->Next()) {
        db::Field& id = liste->FieldByName(QStringLiteral("ID"));
        // The null id is translated in the same way as when the sums were stored, so lines without
        // the element find their total.
        const auto it = sommes.find(id.IsNull() ? kSans : id.AsLargeInt());
        if (it == sommes.end()) continue;
        const auto& [bi, types] = it->second;
        // As in MontantsLigne::Nul, each amount is tested, not the total: types of +100 and -100
        // keep the element in the table with a total of zero.
        if (bi == Currency() && types == zero) continue;
        Currency total = bi;
        for (const Currency& t : types) total += t;
        // The code and label go in as the service whatever the level, and the other elements stay
        // empty. The recapitulation therefore reads its first column from SERVICE throughout. The
        // service type is passed at service level alone, where the report groups by it.
        AjouterLigneEtatCredits(*table, niveau, texte(*liste, "CODE"), texte(*liste, "LIBELLE"), QString(), QString(),
                                QString(), QString(), QString(), n == neService ? texte(*liste, "TYPE_SERVICE") : QString(),
                                bi, types, total);
    }
    return table;
}

// Returns the lower-case and the upper-case form, for captions and printed titles. The
// initial-budget operation with the lowest id decides; "E" means "exécutoire" and any other value
// reads as "provisoire".
std::pair<QString, QString> TdmEtatsBudget::LibellesStatutBudget() {
    const QString statut =
        db::ScalarString(c_,
                         QStringLiteral("SELECT B.PROVISOIRE_EXECUTOIRE FROM OPERATIONS_BI B"
                                        " JOIN OPERATIONS O ON O.OPERATION_ID = B.OPERATION_ID"
                                        " WHERE O.ETABLISSEMENT_ID = :ETAB ORDER BY B.OPERATION_ID LIMIT 1"),
                         {{QStringLiteral("ETAB"), etablissement_}});
    if (statut == QLatin1String("E")) return {QStringLiteral("exécutoire"), QStringLiteral("EXECUTOIRE")};
    return {QStringLiteral("provisoire"), QStringLiteral("PROVISOIRE")};
}

// ---- history ----

std::unique_ptr<TableTravail> TdmEtatsBudget::CreerTableHistorique() {
    using T = TypeColonne;
    // TYPE_OP holds the operation code, while the operation type goes into VRAI_TYPE_OP. NO_DBM is
    // text because it may carry a prefix, as in "DO 12"; its size of 6 leaves three digits after
    // that prefix.
    return std::make_unique<TableTravail>(std::vector<ColonneTravail>{
        {QStringLiteral("SERVICE"), T::Texte, 49},
        {QStringLiteral("DOMAINE"), T::Texte, 49},
        {QStringLiteral("ACTIVITE"), T::Texte, 52},
        {QStringLiteral("COMPTE"), T::Texte, 10},
        {QStringLiteral("DATE_SAISIE"), T::DateHeure, 0},
        {QStringLiteral("TYPE_OP"), T::Entier, 0},
        {QStringLiteral("LIBELLE"), T::Texte, 40},
        {QStringLiteral("NO_DBM"), T::Texte, 6},
        {QStringLiteral("REF_DBM"), T::Texte, 30},
        {QStringLiteral("MONTANT"), T::Montant, 0},
        {QStringLiteral("CODE_SERVICE"), T::Texte, 1},
        {QStringLiteral("DATE_VALID"), T::DateHeure, 0},
        {QStringLiteral("INFO_VOTE"), T::Texte, 1},
        {QStringLiteral("LIB_INFO_VOTE"), T::Texte, 30},
        {QStringLiteral("VRAI_TYPE_OP"), T::Texte, 1},
    });
}

// Writes one history row. A negative code or number means that there is none, and the column is
// then not set at all, which the report can tell apart from a stored 0.
void TdmEtatsBudget::AjouterLigneHistorique(TableTravail& t, const QString& service, const QString& domaine,
                                            const QString& activite, const QString& compte,
                                            const QDateTime& dateSaisie, const QDateTime& dateValidation,
                                            int codeOperation, int numeroDbm, Currency montant,
                                            const QString& libelle, const QString& reference,
                                            const QString& codeService, const QString& infoVote,
                                            const QString& libelleInfoVote, const QString& typeOperation) {
    // Rows with this code are shown by a prefix on the number instead of by their code. Code 11
    // with number 12 leaves TYPE_OP unset and stores "DO 12"; code 21 with number 3 stores 21 and
    // "3".
    constexpr int kDecisionOrdonnateur = 11;
    t.Ajouter();
    t.Valeur(QStringLiteral("SERVICE"), service);
    t.Valeur(QStringLiteral("DOMAINE"), domaine);
    t.Valeur(QStringLiteral("ACTIVITE"), activite);
    t.Valeur(QStringLiteral("COMPTE"), compte);
    t.Valeur(QStringLiteral("DATE_SAISIE"), dateSaisie);
    t.Valeur(QStringLiteral("DATE_VALID"), dateValidation);
    if (codeOperation != kDecisionOrdonnateur && codeOperation >= 0) t.Valeur(QStringLiteral("TYPE_OP"), codeOperation);
    if (numeroDbm >= 0)
        t.Valeur(QStringLiteral("NO_DBM"), codeOperation == kDecisionOrdonnateur
                                               ? QStringLiteral("DO ") + QString::number(numeroDbm)
                                               : QString::number(numeroDbm));
    t.Valeur(QStringLiteral("MONTANT"), montant);
    t.Valeur(QStringLiteral("LIBELLE"), libelle);
    t.Valeur(QStringLiteral("REF_DBM"), reference);
    t.Valeur(QStringLiteral("CODE_SERVICE"), codeService);
    t.Valeur(QStringLiteral("INFO_VOTE"), infoVote);
    t.Valeur(QStringLiteral("LIB_INFO_VOTE"), libelleInfoVote);
    t.Valeur(QStringLiteral("VRAI_TYPE_OP"), typeOperation);
    t.Poster();
}

// Lists the operations of the lines in use, one row each, for one service reference or, with -1,
// for all of them. The rows come out by service and budget line and then by entry date; what
// cannot be expressed simply in SQL is decided per row in the loop.
std::unique_ptr<TableTravail> TdmEtatsBudget::RemplirHistorique(QChar utilisation, int serviceReferenceId) {
    QString sql = QString::fromLatin1(kColonnesLigne) +
                  QStringLiteral(", O.DATE_SAISIE, O.ORIGINE, LO.MONTANT AS MONTANT_STOCKE, ") +
                  QString::fromLatin1(kMontantSigne) +
                  QStringLiteral(" AS MONTANT_SIGNE, OD.CODE_OPERATION_ID, CO.LIBELLE AS LIB_CODE,"
                                 " CASE WHEN DB.NUMERO < 0 THEN 0 ELSE DB.NUMERO END AS NUMERO_DBM, O.REFERENCE,"
                                 " DB.DATE_VALIDATION, COALESCE(DB.TYPE, 'Z') AS TYPE_DBM, CO.TYPE_OPERATION") +
                  QString::fromLatin1(kLignes).replace(
                      QStringLiteral(" WHERE "),
                      QStringLiteral(" JOIN LIGNES_OPERATIONS LO ON LO.IMPUTATION_ID = I.IMPUTATION_ID"
                                     " JOIN OPERATIONS O ON O.OPERATION_ID = LO.OPERATION_ID"
                                     " LEFT JOIN OPERATIONS_DBM OD ON OD.OPERATION_ID = O.OPERATION_ID"
                                     " LEFT JOIN DBM DB ON DB.DBM_ID = OD.DBM_ID"
                                     " LEFT JOIN CODES_OPERATIONS CO ON CO.CODE_OPERATION_ID = OD.CODE_OPERATION_ID"
                                     " WHERE ")) +
                  QString::fromLatin1(kEnUsage);
    // The further joins are slipped in before the WHERE of the shared text. This relies on " WHERE
    // " occurring once there, since the replacement would act on each occurrence. They are left
    // joins because an initial-budget operation need not have a modification record; its signed
    // amount then falls to the ELSE branch and equals the stored one.
    NamedValues v{{QStringLiteral("ETAB"), etablissement_}, {QStringLiteral("U"), QString(utilisation)}};
    if (serviceReferenceId != -1) {
        sql += QStringLiteral(" AND S.SERVICE_REFERENCE_ID = :SERVICE");
        v.push_back({QStringLiteral("SERVICE"), serviceReferenceId});
    }
    // Service columns come first so that the report's service groups are unbroken, then the line,
    // so that repeated domains and activities stand together and can be blanked. The line id of
    // the operation settles ties.
    sql += QStringLiteral(" ORDER BY SR.TYPE_SERVICE, SR.ORDRE, SR.CODE, D.CODE, A.CODE, CR.NUMERO, I.IMPUTATION_ID,"
                          " O.DATE_SAISIE, O.ORIGINE, LO.SENS, LO.LIGNE_OPERATION_ID");

    auto table = CreerTableHistorique();
    auto q = db::OpenStatement(c_, sql, v);
    // The fields once, not looked up by name on each of the many rows.
    const auto champ = [&](const char* nom) -> db::Field& { return q->FieldByName(QString::fromLatin1(nom)); };
    // These references belong to the open query and follow its current row, so q has to stay alive
    // as long as they are used.
    db::Field &sCode = champ("S_CODE"), &sLib = champ("S_LIB"), &dCode = champ("D_CODE"), &dLib = champ("D_LIB"),
              &aCode = champ("A_CODE"), &aLib = champ("A_LIB"), &numeroCompte = champ("NUMERO"),
              &typeService = champ("TYPE_SERVICE"), &fOrigine = champ("ORIGINE"), &fValidation = champ("DATE_VALIDATION"),
              &fSaisie = champ("DATE_SAISIE"), &typeDbm = champ("TYPE_DBM"), &signe = champ("MONTANT_SIGNE"),
              &stocke = champ("MONTANT_STOCKE"), &codeOp = champ("CODE_OPERATION_ID"), &numeroDbm = champ("NUMERO_DBM"),
              &fReference = champ("REFERENCE"), &libCode = champ("LIB_CODE"), &typeOp = champ("TYPE_OPERATION");
    // Replaces a null by the given value, here 0, because the operation may have no code and no
    // decision number.
    const auto entier = [](db::Field& f, int siNul) { return f.IsNull() ? siNul : f.AsInteger(); };
    const auto date = [](db::Field& f) { return f.IsNull() ? QDateTime() : f.AsDateTime(); };
    for (q->First(); !q->Eof(); q->Next()) {
        const QString origine = fOrigine.AsString();
        const QDateTime validation = date(fValidation);
        // The single space is what the row keeps when the operation supplies no label or
        // reference.
        QString libelle = QStringLiteral(" "), reference = QStringLiteral(" ");
        QString infoVote = typeDbm.AsString();
        QDateTime dateValidation = validation;
        Currency montant = signe.AsCurrency();
        int code = entier(codeOp, 0);
        int numero = entier(numeroDbm, 0);
        const QString ref = fReference.AsString();
        // Tested before the validation date on purpose: an initial budget is not tied to a
        // validated decision and the next branch would drop it. The number -1 leaves NO_DBM unset,
        // and the code 0 makes the report print the entry date.
        if (origine == QLatin1String("I")) {
            libelle = QStringLiteral("Budget initial");
            // The initial budget is taken as stored, whatever sign the operation code would give
            // it.
            montant = stocke.AsCurrency();
            infoVote = QStringLiteral("Z");
            numero = -1;
            code = 0;
            dateValidation = QDateTime();
        } else if (!validation.isValid()) {
            continue;  // a decision not validated yet
        } else if (origine == QLatin1String("D")) {
            // The decision number is kept; AjouterLigneHistorique puts "DO " in front of it when
            // the code is the one for these decisions.
            libelle = QStringLiteral("Décisions de l'ordonnateur");
            if (!ref.isEmpty()) reference = ref;
        } else if (origine == QLatin1String("M") || origine == QLatin1String("O")) {
            // The label of the operation code describes the row; without one the single space
            // remains.
            const QString lib = libCode.AsString();
            if (!lib.isEmpty()) libelle = lib;
            if (!ref.isEmpty()) reference = ref;
            // A number of 0 is stored as "0", which the report shows as a blank.
            if (origine == QLatin1String("O")) numero = 0;
        } else {
            // Operations of any other origin are left out of the history.
            continue;
        }
        QString libelleVote;
        if (serviceReferenceId == -1) {
            if (infoVote == QLatin1String("Z"))
                libelleVote = QStringLiteral("Budget de l'exercice");
            else if (infoVote == QLatin1String("V"))
                libelleVote = QStringLiteral("DBM soumises au vote du CA");
            else if (infoVote == QLatin1String("I"))
                libelleVote = QStringLiteral("DBM pour information du CA");
        }
        // An empty code and label compose to " - ", which trims to "-" and becomes a blank cell.
        // The report can then treat lines without a domain or activity as having nothing to print.
        const auto facultatif = [](const QString& s) { return s.trimmed() == QLatin1String("-") ? QString() : s; };
        AjouterLigneHistorique(*table, composer(sCode.AsString(), sLib.AsString()),
                               facultatif(composer(dCode.AsString(), dLib.AsString())),
                               facultatif(composer(aCode.AsString(), aLib.AsString())), numeroCompte.AsString(),
                               date(fSaisie), dateValidation, code, numero, montant, libelle, reference,
                               typeService.AsString(), infoVote, libelleVote,
                               origine == QLatin1String("I") ? QString() : typeOp.AsString());
    }
    return table;
}

// ---- page table of the statement of modifications ----

std::unique_ptr<TableTravail> TdmEtatsBudget::CreerTableEtatBudget() {
    using T = TypeColonne;
    // One row holds up to four services side by side, each with a code, a credit and a revenue
    // amount. The codes are declared first and the amounts follow in pairs: CREDIT1, RECETTE1,
    // CREDIT2 and so on.
    std::vector<ColonneTravail> c{
        {QStringLiteral("NUM_PAGE"), T::Entier, 0},   {QStringLiteral("TYPE_SERVICE"), T::Texte, 22},
        {QStringLiteral("VOTE_INFO"), T::Texte, 26},  {QStringLiteral("NO_DBM"), T::Texte, 3},
        {QStringLiteral("DATE_VALID"), T::DateHeure, 0}, {QStringLiteral("TYPE_OP"), T::Entier, 0},
    };
    for (int i = 1; i <= 4; ++i) c.push_back({QStringLiteral("SCODE%1").arg(i), T::Texte, 6});
    for (int i = 1; i <= 4; ++i) {
        c.push_back({QStringLiteral("CREDIT%1").arg(i), T::Montant, 0});
        c.push_back({QStringLiteral("RECETTE%1").arg(i), T::Montant, 0});
    }
    return std::make_unique<TableTravail>(std::move(c));
}

void TdmEtatsBudget::AjouterLigneEtatBudget(TableTravail& t, int numeroPage, const QString& typeService,
                                            const QString& infoVote, int numeroDbm, int codeOperation,
                                            const QDateTime& dateValidation, const QString& code1,
                                            const QString& code2, const QString& code3, const QString& code4,
                                            Currency credit1, Currency recette1, Currency credit2, Currency recette2,
                                            Currency credit3, Currency recette3, Currency credit4, Currency recette4) {
    t.Ajouter();
    t.Valeur(QStringLiteral("NUM_PAGE"), numeroPage);
    // Differs from LibelleTypeService in its fallback: whatever is neither "G" nor "S", an empty
    // code included, is labelled as capital operations.
    t.Valeur(QStringLiteral("TYPE_SERVICE"), typeService == QLatin1String("G")   ? QStringLiteral("SERVICES GENERAUX")
                                             : typeService == QLatin1String("S") ? QStringLiteral("SERVICES SPECIAUX")
                                                                                 : QStringLiteral("OPERATIONS EN CAPITAL"));
    // The letters do not mean the same as in the history. Here "I" is the budget of the year and
    // any unlisted value is for information, whereas in the history "Z" is the budget of the year
    // and "I" is for information.
    t.Valeur(QStringLiteral("VOTE_INFO"), infoVote == QLatin1String("I")   ? QStringLiteral("Budget de l'exercice")
                                          : infoVote == QLatin1String("V") ? QStringLiteral("DBM soumises au Vote du CA")
                                          : infoVote == QLatin1String("O") ? QStringLiteral("Inscriptions d'office")
                                                                           : QStringLiteral("DBM pour Information du CA"));
    // A negative number or code and an invalid date leave their columns unset instead of storing a
    // substitute value.
    if (numeroDbm >= 0) t.Valeur(QStringLiteral("NO_DBM"), QString::number(numeroDbm));
    if (codeOperation >= 0) t.Valeur(QStringLiteral("TYPE_OP"), codeOperation);
    if (dateValidation.isValid()) t.Valeur(QStringLiteral("DATE_VALID"), dateValidation);
    // The first service is written unconditionally; the marker for an unused column is tested for
    // the other three alone.
    t.Valeur(QStringLiteral("SCODE1"), code1);
    t.Valeur(QStringLiteral("CREDIT1"), credit1);
    t.Valeur(QStringLiteral("RECETTE1"), recette1);
    // The codes are held by reference to the parameters, which is enough because the array does
    // not outlive the call.
    const struct {
        const QString& code;
        Currency credit, recette;
    } colonnes[] = {{code2, credit2, recette2}, {code3, credit3, recette3}, {code4, credit4, recette4}};
    for (int i = 0; i < 3; ++i) {
        // "@@" marks a column without a service, and its code and amounts stay unset. An empty
        // code is not the marker and is written with its amounts. The index is shifted by 2, so
        // entry 0 fills SCODE2, CREDIT2 and RECETTE2.
        if (colonnes[i].code == QLatin1String("@@")) continue;
        t.Valeur(QStringLiteral("SCODE%1").arg(i + 2), colonnes[i].code);
        t.Valeur(QStringLiteral("CREDIT%1").arg(i + 2), colonnes[i].credit);
        t.Valeur(QStringLiteral("RECETTE%1").arg(i + 2), colonnes[i].recette);
    }
    t.Poster();
}

// ---- what the windows offer ----

std::vector<ElementEtat> TdmEtatsBudget::ElementsEtat(QChar utilisation, int niveau) {
    // The ids are those that RemplirEtatCreditsDetail filters on at the same level, so a chosen
    // element can be passed on unchanged. DISTINCT is needed because the query runs over budget
    // lines and an element may have many.
    static const char* const requetes[] = {
        "SELECT DISTINCT S.SERVICE_REFERENCE_ID AS ID, SR.CODE, SR.LIBELLE",
        "SELECT DISTINCT D.DOMAINE_ID AS ID, D.CODE, D.LIBELLE",
        "SELECT DISTINCT A.ACTIVITE_ID AS ID, A.CODE, A.LIBELLE",
        "SELECT DISTINCT C.COMPTE_ID AS ID, CR.NUMERO AS CODE, CR.LIBELLE",
    };
    // A blank usage marks an element that serves both credits and revenue. For a line without the
    // element the column is null and the test fails, so no empty choice is offered. Services need
    // no test of their own, as the shared condition already checks their usage.
    static const char* const conditions[] = {
        "",
        " AND (D.UTILISATION = :U OR D.UTILISATION = ' ')",
        " AND (A.UTILISATION = :U OR A.UTILISATION = ' ')",
        " AND (CR.UTILISATION = :U OR CR.UTILISATION = ' ')",
    };
    const int n = std::clamp(niveau, 0, 3);
    auto q = db::OpenStatement(c_,
                               QString::fromLatin1(requetes[n]) + QString::fromLatin1(kLignes) +
                                   QString::fromLatin1(kEnUsage) + QString::fromLatin1(conditions[n]) +
                                   QStringLiteral(" ORDER BY CODE, ID"),
                               {{QStringLiteral("ETAB"), etablissement_}, {QStringLiteral("U"), QString(utilisation)}});
    std::vector<ElementEtat> out;
    for (q->First(); !q->Eof(); q->Next())
        out.push_back({q->FieldByName(QStringLiteral("ID")).AsInteger(), texte(*q, "CODE"), texte(*q, "LIBELLE")});
    return out;
}

// The ids are service references, which is what RemplirHistorique expects as its service argument.
std::vector<ElementEtat> TdmEtatsBudget::ServicesHistorique(QChar utilisation) { return ElementsEtat(utilisation, 0); }

// Tells whether a line in use has an activity code starting with the prefix, under the same
// conditions as the detailed statement. It does not look at the amounts, so the statement can
// still come out empty when the matching lines are all zero.
bool TdmEtatsBudget::ActiviteConcernee(QChar utilisation, const QString& prefixe) {
    return db::Exists(c_,
                      QStringLiteral("SELECT 1") + QString::fromLatin1(kLignes) + QString::fromLatin1(kEnUsage) +
                          QStringLiteral(" AND ") + db::LikeCondition(QStringLiteral("A.CODE"), QStringLiteral("PREFIXE")) +
                          QStringLiteral(" LIMIT 1"),
                      {{QStringLiteral("ETAB"), etablissement_},
                       {QStringLiteral("U"), QString(utilisation)},
                       {QStringLiteral("PREFIXE"), like(prefixe)}});
}

}  // namespace qor::pilvo::statements
