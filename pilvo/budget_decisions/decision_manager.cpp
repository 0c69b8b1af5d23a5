/*
 * Drives budget decisions (DBM) from the tree the user picks them in to the credits they change.
 * RemplirArbre turns DBM rows into TDBMInfos nodes, whose one-letter states decide which action is
 * open next. TDBMGestion then opens the grids of operation lines, inserts a decision, attaches
 * waiting operations to it, snapshots service credits and applies the amounts to IMPUTATIONS.
 * Applying follows a fixed order: the reminder of an operation is stored before its budget lines
 * move. The write methods open no transaction of their own, so a caller that needs several of them
 * to succeed or fail together has to supply it.
 */
#include "pilvo/budget_decisions/decision_manager.h"

#include "framework/server_log.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"

namespace qor::pilvo::budget_decisions {

namespace {

// std::int64_t is long on some platforms and long long on others; the cast gives db::Value the
// same argument type on each of them.
db::Value cle(std::int64_t id) { return db::Value(static_cast<long long>(id)); }

// Reduces a letter column to two characters: its first character, or a blank for null and empty,
// followed by a blank. "A" becomes "A " and null becomes two blanks, so code that reads at(0) has
// a character to read.
QString deuxCaracteres(const db::Field& f) {
    const QString v = f.IsNull() ? QString() : f.AsString();
    return (v.isEmpty() ? QStringLiteral(" ") : v.left(1)) + QLatin1Char(' ');
}

// A two-character filter on a column: "+X" keeps the rows equal to X, "-X" those that differ (null
// included when `nullDiffere`), two blanks keep everything.
void filtre(const QString& f, const QString& colonne, const QString& param, bool nullDiffere, QString& s,
            db::NamedValues& v) {
    // A single character is ignored just like a blank filter, since the sign and the letter are
    // both needed below.
    if (f.trimmed().isEmpty() || f.size() < 2) return;
    // The letter is bound as a value, whereas colonne and param are pasted into the SQL and must
    // therefore be fixed names supplied by the code. With "+R", RESULTAT_CA_GLOBAL and FRCA, the
    // text gains " AND RESULTAT_CA_GLOBAL = :FRCA" and R is bound to FRCA.
    const QString lettre = f.mid(1, 1).trimmed();
    if (f.at(0) == QLatin1Char('+')) {
        s += QStringLiteral(" AND ") + colonne + QStringLiteral(" = :") + param;
    } else {
        // In SQL a null column compared with <> yields unknown and the row drops out, hence the
        // optional IS NULL branch. The parentheses keep that OR from undoing the conditions
        // already in the WHERE clause. Any first character other than '+' ends up here, not just
        // '-'.
        s += QStringLiteral(" AND (") + colonne + QStringLiteral(" <> :") + param;
        s += nullDiffere ? QStringLiteral(" OR ") + colonne + QStringLiteral(" IS NULL)") : QStringLiteral(")");
    }
    v.push_back({param, lettre});
}

// Appends to whatever the text already holds: "5, 6" and 7 give "5, 6, 7". The separator depends
// on the text being non-empty, so a caller that wants a fresh list passes an empty string.
void ajouterNumero(QString& texte, int numero) {
    if (!texte.isEmpty()) texte += QStringLiteral(", ");
    texte += QString::number(numero);
}

}  // namespace

// ---- TDBMInfos ----

TDBMInfos TDBMInfos::Create(db::Dataset& q) {
    // Fields are read by name, so a query passed here must select each of the columns used below;
    // RemplirArbre does. Null identifiers and numbers become -1, which LibelleNoeud and the
    // filters of MajEditions take as "none".
    TDBMInfos i;
    i.DBM_ID = q.FieldByName("DBM_ID").IsNull() ? -1 : q.FieldByName("DBM_ID").AsLargeInt();
    i.NUMERO = q.FieldByName("NUMERO").IsNull() ? -1 : q.FieldByName("NUMERO").AsInteger();
    i.type = TypeDBMLettre(q.FieldByName("TYPE").AsString());
    i.EDITION_CA = deuxCaracteres(q.FieldByName("EDITION_CA"));
    i.EDITION_AC = deuxCaracteres(q.FieldByName("EDITION_AC"));
    i.RESULTAT_CA_GLOBAL = deuxCaracteres(q.FieldByName("RESULTAT_CA_GLOBAL"));
    i.RESULTAT_AC_GLOBAL = deuxCaracteres(q.FieldByName("RESULTAT_AC_GLOBAL"));
    db::Field& r = q.FieldByName("REGROUPEMENT_DBM_INFO_ID");
    i.REGROUPEMENT_DBM_INFO_ID = r.IsNull() ? -1 : r.AsLargeInt();
    db::Field& d = q.FieldByName("DATE_VALIDATION");
    // A null date leaves the member as it was constructed.
    if (!d.IsNull()) i.DATE_VALIDATION = d.AsDate();
    i.charge = true;
    return i;
}

// Builds a heading node for a whole type. Only the type and the loaded flag are set; the other
// members keep their initial values.
TDBMInfos TDBMInfos::CreateCategorie(int type) {
    TDBMInfos i;
    i.type = type;
    i.charge = true;
    return i;
}

// Types 1, 3 and 4 are validated from their category node, while type 2 is validated one decision
// at a time, once its AC result is 'A' or 'P' and it has no date yet. A type 2 category or a
// single type 1 decision therefore gives false.
bool TDBMInfos::PeutValider() const {
    if (estCategorie()) return type == 1 || type == 3 || type == 4;
    const QChar ac = lettre(RESULTAT_AC_GLOBAL);
    return type == 2 && (ac == QLatin1Char('A') || ac == QLatin1Char('P')) && sansDate();
}

// A single decision qualifies, whatever its type, until its EDITION_CA letter is 'A'. Among
// category nodes only type 2 does.
bool TDBMInfos::PeutEditerCA() const {
    const bool nonEditee = lettre(EDITION_CA) != QLatin1Char('A');
    if (type == 3) return !estCategorie() && nonEditee;
    return (!estCategorie() && nonEditee) || (estCategorie() && type == 2);
}

// A blank letter means that no CA result has been entered, so once one is stored this turns false
// and PeutEditerAC can take over.
bool TDBMInfos::PeutSaisirResultatCA() const {
    return !estCategorie() && type == 2 && lettre(RESULTAT_CA_GLOBAL) == QLatin1Char(' ');
}

// The AC edition waits for a CA result. With CA 'A', EDITION_AC 'N' and no date the answer is
// true; with a blank CA result, or EDITION_AC already 'A', it is false.
bool TDBMInfos::PeutEditerAC() const {
    const QChar ca = lettre(RESULTAT_CA_GLOBAL);
    return !estCategorie() && type == 2 &&
           (ca == QLatin1Char('A') || ca == QLatin1Char('M') || ca == QLatin1Char('R')) &&
           lettre(EDITION_AC) != QLatin1Char('A') && sansDate();
}

// Needs EDITION_AC at exactly 'O'; both 'N' and 'A' refuse the entry. The result then stored is
// the letter PeutValider tests.
bool TDBMInfos::PeutSaisirResultatAC() const {
    return !estCategorie() && type == 2 && lettre(EDITION_AC) == QLatin1Char('O') &&
           lettre(RESULTAT_AC_GLOBAL) == QLatin1Char(' ');
}

// Two situations leave the operations of an undated type 2 decision open to change: a CA result
// 'M' while EDITION_AC is still 'N', or an AC result 'P' whatever the editions say.
bool TDBMInfos::PeutModifierOperation() const {
    if (estCategorie() || type != 2 || !sansDate()) return false;
    return (lettre(RESULTAT_CA_GLOBAL) == QLatin1Char('M') && lettre(EDITION_AC) == QLatin1Char('N')) ||
           lettre(RESULTAT_AC_GLOBAL) == QLatin1Char('P');
}

// ---- TDBMGestion ----

TDBMGestion::TDBMGestion(TdmMain& dm, const SessionContext& session) : TDBMAncestor(dm, session), tqLignes(NewQuery()) {
    // The connection is handed out after DataModuleCreate, to the queries held in queries_ at that
    // moment. A query added to the list later has to be given its connection separately.
    DataModuleCreate();
    for (auto& q : queries_) q->SetConnection(&dm.MyConnection());
}

TDBMGestion::~TDBMGestion() {
    // The datasets are closed while the module still exists, before DataModuleDestroy runs.
    FermerDataSets();
    DataModuleDestroy();
}

// Chooses the text of a tree node by testing the type, then the number, then the result letters.
// The order matters: a numbered decision never reaches the wording for unnumbered ones. Type 2,
// number 7 and a valid date give "DBM n°7 du 05/03/2024" for 5 March 2024, and the same decision
// with AC result 'R' gives "DBM n°7 (Rejetée)", without the date.
QString TDBMGestion::LibelleNoeud(const TDBMInfos& i, const QDate& date) {
    const QString prefixe = i.type == 4 ? QStringLiteral("DO ") : QStringLiteral("DBM ");
    const QString jour = date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : QString();
    if (i.type == 3) return QStringLiteral("Inscription d'office du ") + jour;
    // at(0) requires non-empty strings, which deuxCaracteres guarantees for infos built by
    // TDBMInfos::Create. Type 3 has already returned and does not depend on these letters.
    const QChar ac = i.RESULTAT_AC_GLOBAL.at(0), ca = i.RESULTAT_CA_GLOBAL.at(0);
    if (i.NUMERO >= 0) {
        const QString n = prefixe + QStringLiteral("n°") + QString::number(i.NUMERO);
        if (ac == QLatin1Char('R')) return n + QStringLiteral(" (Rejetée)");
        return date.isValid() ? n + QStringLiteral(" du ") + jour : n;
    }
    // From here the decision has no number, so the CA letter decides: blank is provisional, 'R' is
    // refused, and any other letter counts as voted.
    if (ca == QLatin1Char(' ')) return prefixe + QStringLiteral("provisoire");
    if (ca == QLatin1Char('R')) return prefixe + QStringLiteral("refusée");
    return QStringLiteral("DBM votée");
}

// Returns the decisions of one type for the current establishment, highest DBM_ID first. The three
// filters use the two-character form that filtre reads, and blank ones add no condition.
std::vector<TNoeudDBM> TDBMGestion::RemplirArbre(int type, const QString& filtreEditionCA, const QString& filtreEditionAC,
                                                 const QString& filtreResultatCA) {
    QString s = QStringLiteral(
        "SELECT DBM_ID, NUMERO, TYPE, DATE_VALIDATION, EDITION_CA, EDITION_AC, RESULTAT_CA_GLOBAL, RESULTAT_AC_GLOBAL, "
        "REGROUPEMENT_DBM_INFO_ID FROM DBM WHERE ETABLISSEMENT_ID = :ETAB AND TYPE = :TYPE");
    db::NamedValues v{{"ETAB", etab()}, {"TYPE", LettreTypeDBM(type)}};
    // Each filter needs its own parameter name because all the values share one list. Only the CA
    // result treats null as different: "-R" there also keeps decisions without a result, while
    // "-A" on an edition column drops rows where that column is null.
    filtre(filtreEditionCA, QStringLiteral("EDITION_CA"), QStringLiteral("FCA"), false, s, v);
    filtre(filtreEditionAC, QStringLiteral("EDITION_AC"), QStringLiteral("FAC"), false, s, v);
    filtre(filtreResultatCA, QStringLiteral("RESULTAT_CA_GLOBAL"), QStringLiteral("FRCA"), true, s, v);
    s += QStringLiteral(" ORDER BY DBM_ID DESC");
    auto q = db::OpenStatement(connexion(), s, v);
    std::vector<TNoeudDBM> noeuds;
    for (q->First(); !q->Eof(); q->Next()) {
        TNoeudDBM n{QString(), TDBMInfos::Create(*q)};
        n.libelle = LibelleNoeud(n.infos, n.infos.DATE_VALIDATION);
        noeuds.push_back(std::move(n));
    }
    return noeuds;
}

// Shared query behind the operation line grids. The condition is raw SQL appended after the
// establishment test, so it must be a complete boolean expression, with outer parentheses if it
// contains an OR, and its values go in valeurs. The amount appears under CREDIT when the service's
// UTILISATION is 'D' and under RECETTE when it is 'R'; the other column stays null. The sign is
// '-' or '+' only for operation codes whose EMETTEUR_PLUS_MOINS is 'M'.
void TDBMGestion::ouvrirGrille(db::Query& dataset, const QString& condition, const db::NamedValues& valeurs) {
    dataset.Close();
    dataset.SetSQL(QStringLiteral(
                       "SELECT OD.OPERATION_ID, OD.NUMERO AS NUMERO_OPERATION, O.REFERENCE, L.NUMERO AS NUMERO_LIGNE, "
                       "L.IMPUTATION_ID, S.SERVICE_REFERENCE_ID, SR.CODE AS SCODE, D.CODE AS DCODE, A.CODE AS ACODE, "
                       "CR.NUMERO AS COMPTE, OD.CODE_OPERATION_ID AS TYPE_OPERATION, CO.LIBELLE, "
                       "CASE WHEN S.UTILISATION = 'D' THEN L.MONTANT END AS CREDIT, "
                       "CASE WHEN S.UTILISATION = 'R' THEN L.MONTANT END AS RECETTE, S.UTILISATION, L.SENS, CO.INFO_VOTE, "
                       "CO.EMETTEUR_PLUS_MOINS, "
                       "CONCAT_WS(' - ', SR.CODE, D.CODE, A.CODE, CASE WHEN S.UTILISATION = 'R' THEN CR.NUMERO END) AS IMPUTATION, "
                       "CONCAT(OD.CODE_OPERATION_ID, ' - ', COALESCE(CO.LIBELLE, '')) AS TYPE_LIBELLE, "
                       "CASE WHEN CO.EMETTEUR_PLUS_MOINS = 'M' THEN CASE WHEN L.SENS = 'E' THEN '-' ELSE '+' END ELSE '' END "
                       "AS SIGNE "
                       "FROM LIGNES_OPERATIONS L JOIN OPERATIONS_DBM OD ON OD.OPERATION_ID = L.OPERATION_ID "
                       "JOIN OPERATIONS O ON O.OPERATION_ID = OD.OPERATION_ID "
                       "LEFT JOIN CODES_OPERATIONS CO ON CO.CODE_OPERATION_ID = OD.CODE_OPERATION_ID "
                       "JOIN IMPUTATIONS I ON I.IMPUTATION_ID = L.IMPUTATION_ID "
                       "JOIN SERVICES S ON S.SERVICE_ID = I.SERVICE_ID "
                       "JOIN SERVICES_REFERENCES SR ON SR.SERVICE_REFERENCE_ID = S.SERVICE_REFERENCE_ID "
                       "LEFT JOIN DOMAINES D ON D.DOMAINE_ID = I.DOMAINE_ID "
                       "LEFT JOIN ACTIVITES A ON A.ACTIVITE_ID = I.ACTIVITE_ID "
                       "LEFT JOIN COMPTES C ON C.COMPTE_ID = I.COMPTE_ID "
                       "LEFT JOIN COMPTES_REFERENCES CR ON CR.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID "
                       "WHERE O.ETABLISSEMENT_ID = :ETAB AND ") +
                   condition + QStringLiteral(" ORDER BY OD.OPERATION_ID, L.NUMERO"));
    // ETAB is added here for every caller, so a condition may use :ETAB, as the subquery for type
    // 2 does, without its caller supplying the value.
    db::NamedValues v = valeurs;
    v.push_back({"ETAB", etab()});
    db::Bind(dataset, v);
    dataset.Open();
}

// Shows the lines a new decision would take. The tests on DBM_ID, IO and INFO_VOTE mirror those in
// AttacherOperations, so the two must change together or the grid will differ from what gets
// attached. AttacherOperations also restricts ORIGINE, which this grid does not.
void TDBMGestion::OuvrirLignesEnAttente(db::Query& dataset, int type, int numero, const QString& statut) {
    // With status 'P' and a known number, the lines come from an existing vote instead of the
    // waiting ones. If several 'V' decisions of the establishment carry that number, MIN picks the
    // one with the lowest DBM_ID.
    if (type == 2 && statut.trimmed() == QLatin1String("P") && numero != -1) {
        ouvrirGrille(dataset,
                     QStringLiteral("OD.DBM_ID = (SELECT MIN(DBM_ID) FROM DBM WHERE ETABLISSEMENT_ID = :ETAB AND "
                                    "TYPE = 'V' AND NUMERO = :NUM)"),
                     {{"NUM", numero}});
        return;
    }
    if (type == 3) {
        ouvrirGrille(dataset, QStringLiteral("OD.DBM_ID IS NULL AND OD.IO = 'O'"), {});
        return;
    }
    // Type 3 has already returned, so the last branch serves type 4 and any other value.
    // CODES_OPERATIONS is left-joined in the grid, but testing INFO_VOTE drops operations without
    // a matching code.
    const QString lettre = type == 1 ? QStringLiteral("I") : type == 2 ? QStringLiteral("V") : QStringLiteral("D");
    ouvrirGrille(dataset, QStringLiteral("OD.DBM_ID IS NULL AND OD.IO = 'N' AND CO.INFO_VOTE = :LETTRE"),
                 {{"LETTRE", lettre}});
}

// Unlike the waiting grid, this one filters on the decision alone, whatever the IO flag or
// operation code of the lines.
void TDBMGestion::OuvrirLignesDBM(db::Query& dataset, std::int64_t dbmId) {
    ouvrirGrille(dataset, QStringLiteral("OD.DBM_ID = :DBM"), {{"DBM", cle(dbmId)}});
}

// Describes the columns for a grid filled by ouvrirGrille; the field names must match the aliases
// of that query.
std::vector<TColonne> TDBMGestion::ColonnesGrille(db::Query& dataset) const {
    std::vector<TColonne> c{{QStringLiteral("NUMERO_OPERATION"), QStringLiteral("Op."), 3, Qt::AlignHCenter},
                            {QStringLiteral("REFERENCE"), QStringLiteral("Référence"), 31, Qt::AlignLeft},
                            {QStringLiteral("NUMERO_LIGNE"), QStringLiteral("N°"), 3, Qt::AlignHCenter},
                            {QStringLiteral("IMPUTATION"), QStringLiteral("Imputation"), 35, Qt::AlignLeft}};
    // The type is read from the current row only, so the dataset should be positioned on a row
    // that stands for the whole grid. A closed or empty dataset keeps the type column.
    const bool code11 = dataset.Active() && !dataset.IsEmpty() && dataset.FieldByName("TYPE_OPERATION").AsInteger() == 11;
    if (!code11) c.push_back({QStringLiteral("TYPE_LIBELLE"), QStringLiteral("Type d'opération"), 35, Qt::AlignLeft});
    c.push_back({QStringLiteral("CREDIT"), QStringLiteral("Dépense"), 19, Qt::AlignRight});
    c.push_back({QStringLiteral("RECETTE"), QStringLiteral("Recette"), 19, Qt::AlignRight});
    return c;
}

// Totals, per service code, what operations bring to activities starting with 0CINT and to account
// 7588. Each net figure is received plus emitted 'P' minus emitted 'M': 100 received, 30 emitted
// 'P' and 20 emitted 'M' give 110.
void TDBMGestion::OuvrirContributions(db::Query& query) {
    const QString cint = QStringLiteral("LEFT(A.CODE, 5) = '0CINT'");
    const QString c7588 = QStringLiteral("CR.NUMERO = '7588'");
    // Both conditions are joined with a bare AND, so an expression containing OR would need its
    // own parentheses before being passed in.
    auto somme = [](const QString& ou, const QString& quoi, const QString& nom) {
        return QStringLiteral("SUM(CASE WHEN %1 AND %2 THEN L.MONTANT ELSE 0 END) AS %3").arg(ou, quoi, nom);
    };
    const QString r = QStringLiteral("L.SENS = 'R'"), m = QStringLiteral("L.SENS = 'E' AND CO.EMETTEUR_PLUS_MOINS = 'M'"),
                  p = QStringLiteral("L.SENS = 'E' AND CO.EMETTEUR_PLUS_MOINS = 'P'");
    query.Close();
    // The net amounts are computed in an outer SELECT because SQL does not allow the aliases of
    // the sums to be reused in the select list that defines them.
    query.SetSQL(QStringLiteral("SELECT X.*, X.RECEPTDEP + X.EMET_PLUSDEP - X.EMET_MOINSDEP AS ACTIVITE_0CINT, "
                                "X.RECEPTREC + X.EMET_PLUSREC - X.EMET_MOINSREC AS COMPTE_7588 FROM (SELECT SR.CODE, ") +
                 somme(cint, r, QStringLiteral("RECEPTDEP")) + QStringLiteral(", ") + somme(cint, m, QStringLiteral("EMET_MOINSDEP")) +
                 QStringLiteral(", ") + somme(cint, p, QStringLiteral("EMET_PLUSDEP")) + QStringLiteral(", ") +
                 somme(c7588, r, QStringLiteral("RECEPTREC")) + QStringLiteral(", ") +
                 somme(c7588, m, QStringLiteral("EMET_MOINSREC")) + QStringLiteral(", ") +
                 somme(c7588, p, QStringLiteral("EMET_PLUSREC")) +
                 QStringLiteral(" FROM LIGNES_OPERATIONS L JOIN IMPUTATIONS I ON I.IMPUTATION_ID = L.IMPUTATION_ID "
                                "JOIN SERVICES S ON S.SERVICE_ID = I.SERVICE_ID "
                                "JOIN SERVICES_REFERENCES SR ON SR.SERVICE_REFERENCE_ID = S.SERVICE_REFERENCE_ID "
                                "LEFT JOIN ACTIVITES A ON A.ACTIVITE_ID = I.ACTIVITE_ID "
                                "LEFT JOIN COMPTES C ON C.COMPTE_ID = I.COMPTE_ID "
                                "LEFT JOIN COMPTES_REFERENCES CR ON CR.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID "
                                "JOIN OPERATIONS_DBM OD ON OD.OPERATION_ID = L.OPERATION_ID "
                                "JOIN CODES_OPERATIONS CO ON CO.CODE_OPERATION_ID = OD.CODE_OPERATION_ID "
                                "LEFT JOIN DBM DB ON DB.DBM_ID = OD.DBM_ID WHERE SR.ETABLISSEMENT_ID = :ETAB AND ") +
                 CompteLigne(QStringLiteral("DB")) +
                 QStringLiteral(" GROUP BY SR.CODE) X WHERE X.RECEPTDEP <> 0 OR X.EMET_MOINSDEP <> 0 OR X.EMET_PLUSDEP <> 0 OR "
                                "X.RECEPTREC <> 0 OR X.EMET_MOINSREC <> 0 OR X.EMET_PLUSREC <> 0 ORDER BY X.CODE"));
    // The filter tests the six sums and not the net amounts: a service with 50 received and 50
    // emitted 'M' nets to 0 but is still listed. DBM is left-joined so that operations not yet
    // attached to a decision also reach the CompteLigne condition.
    db::Bind(query, {{"ETAB", etab()}});
    query.Open();
}

std::vector<TColonne> TDBMGestion::ColonnesContributions() const {
    return {{QStringLiteral("CODE"), QStringLiteral("Service"), 10, Qt::AlignLeft},
            {QStringLiteral("ACTIVITE_0CINT"), QStringLiteral("Activité 0CINT"), 18, Qt::AlignRight},
            {QStringLiteral("COMPTE_7588"), QStringLiteral("Compte 7588"), 18, Qt::AlignRight}};
}

// True also when the establishment has no type 'O' decision at all, since only a row still at 'N'
// makes it false.
bool TDBMGestion::AucuneIONonEditee() {
    return !db::Exists(connexion(),
                       QStringLiteral("SELECT 1 FROM DBM WHERE ETABLISSEMENT_ID = :ETAB AND TYPE = 'O' AND EDITION_CA = 'N'"),
                       {{"ETAB", etab()}});
}

// Type 'D' decisions are numbered in a series of their own; the others share a second series,
// which also takes in rows whose type is null. The null test is explicit because TYPE <> 'D' alone
// would skip them. The placeholder number -1 is left out of both.
int TDBMGestion::GetMaxNumeroDBM(bool ordonnateur) {
    return static_cast<int>(db::ScalarInteger(
        connexion(),
        ordonnateur ? QStringLiteral("SELECT MAX(NUMERO) FROM DBM WHERE ETABLISSEMENT_ID = :ETAB AND NUMERO <> -1 AND TYPE = 'D'")
                    : QStringLiteral("SELECT MAX(NUMERO) FROM DBM WHERE ETABLISSEMENT_ID = :ETAB AND NUMERO <> -1 AND "
                                     "(TYPE <> 'D' OR TYPE IS NULL)"),
        {{"ETAB", etab()}}));
}

// A group is open while its EDITION_CA is 'N'. The group row holds neither establishment nor type,
// so both are checked through its decisions, and a group without any decision is not found. Should
// several be open, the highest id wins.
std::int64_t TDBMGestion::GetRegroupementOuvert(int type) {
    const std::int64_t r = db::ScalarInteger(
        connexion(),
        QStringLiteral("SELECT MAX(R.REGROUPEMENT_DBM_INFO_ID) FROM REGROUPEMENTS_DBM_INFO R JOIN DBM D ON "
                       "D.REGROUPEMENT_DBM_INFO_ID = R.REGROUPEMENT_DBM_INFO_ID WHERE R.EDITION_CA = 'N' AND "
                       "D.ETABLISSEMENT_ID = :ETAB AND D.TYPE = :TYPE"),
        {{"ETAB", etab()}, {"TYPE", LettreTypeDBM(type)}});
    // A zero from the query means no open group and becomes -1, a value InsereDBM stores as null.
    return r == 0 ? -1 : r;
}

// The new group becomes visible to GetRegroupementOuvert only once InsereDBM has linked a decision
// to it; until then the returned id is the caller's only handle on it.
std::int64_t TDBMGestion::CreerRegroupement() {
    const std::int64_t id = dm_.GetNewId();
    db::Run(connexion(),
            QStringLiteral("INSERT INTO REGROUPEMENTS_DBM_INFO (REGROUPEMENT_DBM_INFO_ID, EDITION_CA) VALUES (:ID, 'N')"),
            {{"ID", cle(id)}});
    return id;
}

// Creates the decision with both editions at 'N' and returns its id, which AttacherOperations then
// needs. The result letters are not set here.
std::int64_t TDBMGestion::InsereDBM(int numero, int type, std::int64_t regroupement) {
    const std::int64_t id = dm_.GetNewId();
    // Only types 1 and 4 belong to a group. For the others, or for an id below 1 such as -1, the
    // column is stored as null.
    const bool avecRegroupement = (type == 1 || type == 4) && regroupement >= 1;
    db::Run(connexion(),
            QStringLiteral("INSERT INTO DBM (DBM_ID, ETABLISSEMENT_ID, NUMERO, TYPE, DATE_VALIDATION, EDITION_CA, EDITION_AC, "
                           "REGROUPEMENT_DBM_INFO_ID) VALUES (:ID, :ETAB, :NUM, :TYPE, :DATE, 'N', 'N', :REG)"),
            {{"ID", cle(id)},
             {"ETAB", etab()},
             {"NUM", numero},
             {"TYPE", LettreTypeDBM(type)},
             {"DATE", type == 2 ? db::Value() : db::Value(DateSaisie())},
             {"REG", avecRegroupement ? cle(regroupement) : db::Value()}});
    return id;
}

// Claims waiting operations for a decision. Only rows whose DBM_ID is null are touched, so a
// second call cannot take operations away from another decision. For an inscriptionOffice call the
// type is not used, as the IO flag 'O' alone selects the operations.
int TDBMGestion::AttacherOperations(std::int64_t dbmId, int type, bool inscriptionOffice) {
    QString s = QStringLiteral(
        "UPDATE OPERATIONS_DBM OD JOIN OPERATIONS O ON O.OPERATION_ID = OD.OPERATION_ID "
        "LEFT JOIN CODES_OPERATIONS CO ON CO.CODE_OPERATION_ID = OD.CODE_OPERATION_ID SET OD.DBM_ID = :DBM "
        "WHERE OD.DBM_ID IS NULL AND OD.IO = :IO AND O.ETABLISSEMENT_ID = :ETAB AND O.ORIGINE IN ('M', 'O', 'D')");
    db::NamedValues v{{"DBM", cle(dbmId)},
                      {"IO", inscriptionOffice ? QStringLiteral("O") : QStringLiteral("N")},
                      {"ETAB", etab()}};
    if (!inscriptionOffice) {
        s += QStringLiteral(" AND CO.INFO_VOTE = :LETTRE");
        v.push_back({"LETTRE", LettreTypeDBM(type)});
    }
    return static_cast<int>(db::Run(connexion(), s, v));
}

int TDBMGestion::HistoriserServices(int type, std::int64_t identifiant) {
    // Only the establishment's own services: a snapshot of another establishment's credits would be
    // printed with this one's decisions.
    const QString services = QStringLiteral(
        "FROM SERVICES S JOIN SERVICES_REFERENCES SR ON SR.SERVICE_REFERENCE_ID = S.SERVICE_REFERENCE_ID "
        "WHERE SR.ETABLISSEMENT_ID = :ETAB AND EXISTS (SELECT 1 FROM IMPUTATIONS I WHERE I.SERVICE_ID = S.SERVICE_ID)");
    // For types 1 and 4 the identifier is a group id. Several decisions can share the group, so
    // NOT EXISTS keeps the credits saved first and adds only services still absent. MAJImputations
    // updates these rows but never creates them, so the snapshot has to exist before it is asked
    // to maintain the history.
    if (type == 1 || type == 4)
        return static_cast<int>(db::Run(
            connexion(),
            QStringLiteral("INSERT INTO HISTORISE_SERVICES_INFO (SERVICE_ID, REGROUPEMENT_DBM_INFO_ID, CREDITS) "
                           "SELECT S.SERVICE_ID, :ID, S.CREDITS ") +
                services +
                QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM HISTORISE_SERVICES_INFO H WHERE H.SERVICE_ID = S.SERVICE_ID "
                               "AND H.REGROUPEMENT_DBM_INFO_ID = :ID)"),
            {{"ID", cle(identifiant)}, {"ETAB", etab()}}));
    // For types 2 and 3 the identifier is the decision itself, and its rows can be removed with
    // SupprimerHistoriqueVote. This insert does not look for rows already there.
    if (type == 2 || type == 3)
        return static_cast<int>(db::Run(connexion(),
                                        QStringLiteral("INSERT INTO HISTORISE_SERVICES_VOTE (SERVICE_ID, DBM_ID, CREDITS) "
                                                       "SELECT S.SERVICE_ID, :ID, S.CREDITS ") +
                                            services,
                                        {{"ID", cle(identifiant)}, {"ETAB", etab()}}));
    // Any other type writes nothing, and -1 sets that apart from an insert that found no service.
    return -1;
}

void TDBMGestion::SetDateValidation(std::int64_t dbmId, const QDate& date) {
    db::Run(connexion(), QStringLiteral("UPDATE DBM SET DATE_VALIDATION = :DATE WHERE DBM_ID = :ID"),
            {{"DATE", date}, {"ID", cle(dbmId)}});
}

// Finds the next type 'I' decision after dbmId that is still at EDITION_CA 'N' and dated no later
// than the given date. On false, regroupement is left unchanged. On true it may still be -1, when
// that decision has no group.
bool TDBMGestion::ChercherRegroupementSuivant(std::int64_t dbmId, const QDate& date, std::int64_t& regroupement) {
    auto q = db::OpenStatement(connexion(),
                               QStringLiteral("SELECT REGROUPEMENT_DBM_INFO_ID FROM DBM WHERE ETABLISSEMENT_ID = :ETAB AND "
                                              "TYPE = 'I' AND DBM_ID > :ID AND EDITION_CA = 'N' AND DATE_VALIDATION <= :DATE "
                                              "ORDER BY DBM_ID LIMIT 1"),
                               {{"ETAB", etab()}, {"ID", cle(dbmId)}, {"DATE", date}});
    if (q->IsEmpty()) return false;
    regroupement = q->Fields(0).IsNull() ? -1 : q->Fields(0).AsLargeInt();
    return true;
}

// Copies the current BUDGETISE of each budget line into the operation's RAPPEL. It must run before
// MAJImputations changes those lines, or the reminder would already include the operation. The row
// locks last until the transaction ends, so they protect the later update only if the caller has
// one open.
void TDBMGestion::MajRappels(std::int64_t operationId) {
    try {
        // The budget lines are locked first, in key order, so that the reminder is the credit another
        // validation committed meanwhile and not an older snapshot, and two validations on shared
        // lines queue instead of deadlocking.
        db::OpenStatement(connexion(),
                          QStringLiteral("SELECT I.IMPUTATION_ID, I.BUDGETISE FROM IMPUTATIONS I WHERE I.IMPUTATION_ID IN "
                                         "(SELECT L.IMPUTATION_ID FROM LIGNES_OPERATIONS L WHERE L.OPERATION_ID = :OP) "
                                         "ORDER BY I.IMPUTATION_ID FOR UPDATE"),
                          {{"OP", cle(operationId)}});
        db::Run(connexion(),
                QStringLiteral("UPDATE LIGNES_OPERATIONS L JOIN IMPUTATIONS I ON I.IMPUTATION_ID = L.IMPUTATION_ID "
                               "SET L.RAPPEL = I.BUDGETISE WHERE L.OPERATION_ID = :OP"),
                {{"OP", cle(operationId)}});
    } catch (const std::exception&) {
        log(QStringLiteral("Erreur lors de la mise à jour des lignes opération."), QStringLiteral("TDBMGestion.MajRappels"),
            true);
        throw;
    }
}

// Applies one operation to one budget line. Amounts received ('R') or emitted with sign 'P' add,
// and those emitted with sign 'M' subtract: 300 received, 50 emitted 'P' and 120 emitted 'M' raise
// BUDGETISE by 230. It adds to the stored value, so calling it twice for the same pair counts the
// operation twice.
void TDBMGestion::MAJImputations(std::int64_t operationId, std::int64_t imputationId, std::int64_t regroupement,
                                 bool majHistorique) {
    try {
        const db::NamedValues v{{"OP", cle(operationId)}, {"IMP", cle(imputationId)}};
        const Currency plus = db::ScalarCurrency(
            connexion(),
            QStringLiteral("SELECT SUM(L.MONTANT) FROM LIGNES_OPERATIONS L JOIN OPERATIONS_DBM OD ON OD.OPERATION_ID = "
                           "L.OPERATION_ID JOIN CODES_OPERATIONS CO ON CO.CODE_OPERATION_ID = OD.CODE_OPERATION_ID "
                           "WHERE L.OPERATION_ID = :OP AND L.IMPUTATION_ID = :IMP AND (L.SENS = 'R' OR "
                           "(L.SENS = 'E' AND CO.EMETTEUR_PLUS_MOINS = 'P'))"),
            v);
        const Currency moins = db::ScalarCurrency(
            connexion(),
            QStringLiteral("SELECT SUM(L.MONTANT) FROM LIGNES_OPERATIONS L JOIN OPERATIONS_DBM OD ON OD.OPERATION_ID = "
                           "L.OPERATION_ID JOIN CODES_OPERATIONS CO ON CO.CODE_OPERATION_ID = OD.CODE_OPERATION_ID "
                           "WHERE L.OPERATION_ID = :OP AND L.IMPUTATION_ID = :IMP AND L.SENS = 'E' AND "
                           "CO.EMETTEUR_PLUS_MOINS = 'M'"),
            v);
        db::Run(connexion(),
                QStringLiteral("UPDATE IMPUTATIONS SET BUDGETISE = BUDGETISE + :PLUS - :MOINS, VALIDE = 'O' "
                               "WHERE IMPUTATION_ID = :IMP"),
                {{"PLUS", plus}, {"MOINS", moins}, {"IMP", cle(imputationId)}});
        // The same difference is carried into the group's saved credits of the service that owns
        // the budget line. If that service has no row in the group, the update changes nothing.
        if (majHistorique)
            db::Run(connexion(),
                    QStringLiteral("UPDATE HISTORISE_SERVICES_INFO H JOIN IMPUTATIONS I ON I.SERVICE_ID = H.SERVICE_ID "
                                   "SET H.CREDITS = H.CREDITS + :PLUS - :MOINS WHERE H.REGROUPEMENT_DBM_INFO_ID = :REG "
                                   "AND I.IMPUTATION_ID = :IMP"),
                    {{"PLUS", plus}, {"MOINS", moins}, {"REG", cle(regroupement)}, {"IMP", cle(imputationId)}});
    } catch (const std::exception&) {
        log(QStringLiteral("Erreur lors de la mise à jour des imputations."), QStringLiteral("TDBMGestion.MAJImputations"),
            true);
        throw;
    }
}

// Applies every operation of a decision, in operation order. If two operations add 200 and 50 to a
// line at 1000, the first stores reminder 1000 and moves it to 1200, and the second stores
// reminder 1200 and moves it to 1250. An exception stops the loop and is rethrown; undoing the
// operations already applied is up to the caller's transaction.
void TDBMGestion::AppliqueDBM(std::int64_t dbmId, std::int64_t regroupement, bool majHistorique) {
    try {
        // DISTINCT matters because MAJImputations sums all the lines of an operation on a budget
        // line by itself; two lines on the same one would otherwise be applied twice. The ORDER BY
        // keeps each operation's rows together for the test on precedente.
        auto q = db::OpenStatement(connexion(),
                                   QStringLiteral("SELECT DISTINCT L.OPERATION_ID, L.IMPUTATION_ID FROM LIGNES_OPERATIONS L "
                                                  "JOIN OPERATIONS_DBM OD ON OD.OPERATION_ID = L.OPERATION_ID "
                                                  "WHERE OD.DBM_ID = :DBM ORDER BY L.OPERATION_ID, L.IMPUTATION_ID"),
                                   {{"DBM", cle(dbmId)}});
        std::int64_t precedente = -1;
        for (q->First(); !q->Eof(); q->Next()) {
            const std::int64_t op = q->Fields(0).AsLargeInt();
            // The reminder is taken once per operation, ahead of its first budget line. Repeating
            // it for the second line would overwrite the first line's reminder with the amount
            // after the change.
            if (op != precedente) {
                MajRappels(op);
                precedente = op;
            }
            MAJImputations(op, q->Fields(1).AsLargeInt(), regroupement, majHistorique);
        }
    } catch (const std::exception&) {
        log(QStringLiteral("Erreur lors de la mise à jour des champs de l'opération DBM."),
            QStringLiteral("TDBMGestion.AppliqueDBM"), true);
        throw;
    }
}

// Refreshes the reminders of a whole decision in one statement, from the present BUDGETISE. Run
// after AppliqueDBM, it would replace the amounts from before each operation with the final ones.
void TDBMGestion::MajRappelsDBM(std::int64_t dbmId) {
    db::Run(connexion(),
            QStringLiteral("UPDATE LIGNES_OPERATIONS L JOIN OPERATIONS_DBM OD ON OD.OPERATION_ID = L.OPERATION_ID "
                           "JOIN IMPUTATIONS I ON I.IMPUTATION_ID = L.IMPUTATION_ID SET L.RAPPEL = I.BUDGETISE "
                           "WHERE OD.DBM_ID = :DBM"),
            {{"DBM", cle(dbmId)}});
}

void TDBMGestion::SetNumeroDBM(std::int64_t dbmId, int numero) {
    db::Run(connexion(), QStringLiteral("UPDATE DBM SET NUMERO = :NUM WHERE DBM_ID = :ID"),
            {{"NUM", numero}, {"ID", cle(dbmId)}});
}

void TDBMGestion::SupprimerHistoriqueVote(std::int64_t dbmId) {
    db::Run(connexion(), QStringLiteral("DELETE FROM HISTORISE_SERVICES_VOTE WHERE DBM_ID = :ID"), {{"ID", cle(dbmId)}});
}

// Overwrites all four letters on each call, so a caller has to pass the current value of those it
// wants to keep. Only the date is optional: an invalid one leaves DATE_RESULTAT_CA untouched.
void TDBMGestion::MAJDBM(std::int64_t dbmId, const QString& editionCA, const QString& editionAC, const QString& resultatCA,
                         const QString& resultatAC, const QDate& dateResultatCA) {
    try {
        QString s = QStringLiteral("UPDATE DBM SET EDITION_CA = :ECA, EDITION_AC = :EAC, RESULTAT_CA_GLOBAL = :RCA, "
                                   "RESULTAT_AC_GLOBAL = :RAC");
        // Blank letters are stored as null, matching the two-blank form deuxCaracteres produces
        // when reading. An edition stored as null no longer equals any letter, so MajEditions will
        // not select that decision.
        auto lettre = [](const QString& l) { return l.trimmed().isEmpty() ? db::Value() : db::Value(l.trimmed()); };
        db::NamedValues v{{"ECA", lettre(editionCA)},
                          {"EAC", lettre(editionAC)},
                          {"RCA", lettre(resultatCA)},
                          {"RAC", lettre(resultatAC)},
                          {"ID", cle(dbmId)}};
        if (dateResultatCA.isValid()) {
            s += QStringLiteral(", DATE_RESULTAT_CA = :DATE");
            v.push_back({"DATE", dateResultatCA});
        }
        db::Run(connexion(), s + QStringLiteral(" WHERE DBM_ID = :ID"), v);
    } catch (const std::exception& e) {
        log(QStringLiteral("Erreur lors de la mise à jour des champs édition de la DBM."), QStringLiteral("TDBMGestion.MAJDBM"),
            true);
        log(QString::fromUtf8(e.what()), QStringLiteral("TDBMGestion.MAJDBM"), true);
        throw;
    }
}

// Moves decisions from one pair of edition letters to another. Only rows still holding both old
// letters change, so the returned count tells the caller whether the expected state was found.
// With dbmId and regroupement both -1, every decision of that type in the establishment holding
// the old pair is affected.
int TDBMGestion::MajEditions(const QString& nouvelleCA, const QString& ancienneCA, const QString& nouvelleAC,
                             const QString& ancienneAC, const TMontantsEdition* montants, std::int64_t dbmId, int type,
                             std::int64_t regroupement) {
    QString s = QStringLiteral("UPDATE DBM SET EDITION_CA = :NCA, EDITION_AC = :NAC");
    db::NamedValues v{{"NCA", nouvelleCA.trimmed()}, {"NAC", nouvelleAC.trimmed()}, {"ETAB", etab()},
                      {"TYPE", LettreTypeDBM(type)},  {"ACA", ancienneCA.trimmed()}, {"AAC", ancienneAC.trimmed()}};
    // The three amounts are written only when supplied; a null pointer keeps those already stored.
    if (montants) {
        s += QStringLiteral(", CAF_IAF_RAPPEL = :CAF, OP_INV_RESSOURCES = :OPINV, ALIEN_RESSOURCES = :ALIEN");
        v.push_back({"CAF", montants->cafIafRappel});
        v.push_back({"OPINV", montants->opInvRessources});
        v.push_back({"ALIEN", montants->alienRessources});
    }
    s += QStringLiteral(" WHERE ETABLISSEMENT_ID = :ETAB AND TYPE = :TYPE AND EDITION_CA = :ACA AND EDITION_AC = :AAC");
    if (dbmId != -1) {
        s += QStringLiteral(" AND DBM_ID = :ID");
        v.push_back({"ID", cle(dbmId)});
    }
    if (regroupement != -1) {
        s += QStringLiteral(" AND REGROUPEMENT_DBM_INFO_ID = :REG");
        v.push_back({"REG", cle(regroupement)});
    }
    return static_cast<int>(db::Run(connexion(), s, v));
}

// Companion to MajEditions for the group rows. A group is reached through its decisions, so one
// without any decision of this establishment and type keeps its letter.
void TDBMGestion::MajEditionRegroupements(const QString& nouvelle, const QString& ancienne, int type) {
    db::Run(connexion(),
            QStringLiteral("UPDATE REGROUPEMENTS_DBM_INFO R SET R.EDITION_CA = :N WHERE R.EDITION_CA = :A AND EXISTS "
                           "(SELECT 1 FROM DBM D WHERE D.REGROUPEMENT_DBM_INFO_ID = R.REGROUPEMENT_DBM_INFO_ID AND "
                           "D.ETABLISSEMENT_ID = :ETAB AND D.TYPE = :TYPE)"),
            {{"N", nouvelle.trimmed()}, {"A", ancienne.trimmed()}, {"ETAB", etab()}, {"TYPE", LettreTypeDBM(type)}});
}

// Looks for an undated vote whose EDITION_AC is 'O' or 'A' and which has at least one operation
// line. With avecResultat it must hold a result other than 'R', so 'A' or 'P' match; without it,
// the result must still be blank. COALESCE makes null count as blank in both cases.
bool TDBMGestion::ExisteVoteNonValide(bool avecResultat) {
    return db::Exists(connexion(),
                      QStringLiteral("SELECT 1 FROM DBM D WHERE D.ETABLISSEMENT_ID = :ETAB AND D.TYPE = 'V' AND "
                                     "D.EDITION_AC IN ('O', 'A') AND D.DATE_VALIDATION IS NULL AND ") +
                          (avecResultat ? QStringLiteral("COALESCE(D.RESULTAT_AC_GLOBAL, '') NOT IN ('', 'R')")
                                        : QStringLiteral("COALESCE(D.RESULTAT_AC_GLOBAL, '') = ''")) +
                          QStringLiteral(" AND EXISTS (SELECT 1 FROM OPERATIONS_DBM OD JOIN LIGNES_OPERATIONS L ON "
                                         "L.OPERATION_ID = OD.OPERATION_ID WHERE OD.DBM_ID = D.DBM_ID)"),
                      {{"ETAB", etab()}});
}

// Lists the type 'I' decisions numbered strictly between the previous vote and this one. With
// votes 4 and 8 and decisions 5, 6 and 7 in between, it appends "5, 6, 7", returns 3 and leaves
// premier_ at 5 and dernier_ at 7.
int TDBMGestion::GetDBMInfoEntreVotes(std::int64_t dbmId, QString& numeros) {
    // Votes before this one are chosen by DBM_ID, so by creation order, and the highest number
    // among them is the lower bound.
    const int a = static_cast<int>(db::ScalarInteger(
        connexion(),
        QStringLiteral("SELECT MAX(NUMERO) FROM DBM WHERE ETABLISSEMENT_ID = :ETAB AND TYPE = 'V' AND DBM_ID < :ID"),
        {{"ETAB", etab()}, {"ID", cle(dbmId)}}));
    const int b = static_cast<int>(db::ScalarInteger(
        connexion(), QStringLiteral("SELECT NUMERO FROM DBM WHERE ETABLISSEMENT_ID = :ETAB AND TYPE = 'V' AND DBM_ID = :ID"),
        {{"ETAB", etab()}, {"ID", cle(dbmId)}}));
    auto q = db::OpenStatement(connexion(),
                               QStringLiteral("SELECT NUMERO FROM DBM WHERE ETABLISSEMENT_ID = :ETAB AND TYPE = 'I' AND "
                                              "NUMERO > :A AND NUMERO < :B ORDER BY NUMERO"),
                               {{"ETAB", etab()}, {"A", a}, {"B", b}});
    // GetNumerosDBM writes the same two members, so they describe whichever of the two methods ran
    // last and must be read before the other is called. Both are 0 when no row is found.
    premier_ = dernier_ = 0;
    int n = 0;
    for (q->First(); !q->Eof(); q->Next(), ++n) {
        const int numero = q->Fields(0).AsInteger();
        if (n == 0) premier_ = numero;
        dernier_ = numero;
        ajouterNumero(numeros, numero);
    }
    return n;
}

// Collects the numbers printed for one decision or one group. As in HistoriserServices, the
// identifier is a group id for types 1 and 4 and a decision id otherwise, so passing the wrong
// kind would query the wrong column.
int TDBMGestion::GetNumerosDBM(std::int64_t identifiant, int type, QString& numeros, QDate& dateResultatCA) {
    const QString colonne = (type == 1 || type == 4) ? QStringLiteral("REGROUPEMENT_DBM_INFO_ID") : QStringLiteral("DBM_ID");
    auto q = db::OpenStatement(connexion(),
                               QStringLiteral("SELECT NUMERO, DATE_RESULTAT_CA FROM DBM WHERE ETABLISSEMENT_ID = :ETAB AND ") +
                                   colonne + QStringLiteral(" = :ID ORDER BY NUMERO"),
                               {{"ETAB", etab()}, {"ID", cle(identifiant)}});
    premier_ = dernier_ = 0;
    int n = 0;
    for (q->First(); !q->Eof(); q->Next(), ++n) {
        const int numero = q->Fields(0).AsInteger();
        if (n == 0) {
            premier_ = numero;
            // The date comes from the lowest-numbered decision alone and becomes an invalid QDate
            // when the column is null. If no row matches, the caller's dateResultatCA is not
            // modified.
            dateResultatCA = q->Fields(1).IsNull() ? QDate() : q->Fields(1).AsDate();
        }
        dernier_ = numero;
        ajouterNumero(numeros, numero);
    }
    return n;
}

}  // namespace qor::pilvo::budget_decisions
