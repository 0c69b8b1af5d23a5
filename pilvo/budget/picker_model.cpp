/*
 * Builds the choices for a budget line at four levels (service, domain, activity, account) and
 * tracks what has been picked. Charger reads the restrictions, the compatibility table and the
 * budget into memory. The budget becomes sorted entries under keys such as "10|3|210|", one code
 * per level, and these keys are the link between the lists and the amounts. Offerts then filters
 * one level's list against the current choice, Choisir or Vider records the result in choix_ and
 * imputation_, and Grille lists the budget lines themselves. Positions in choix_ refer to the
 * loaded lists, so they hold until a list is reloaded.
 */
#include "pilvo/budget/picker_model.h"

#include <algorithm>

#include "pilvo/budget/available_credit.h"
#include "pilvo/budget/code_order.h"
#include "platform/db/statement.h"

namespace qor::pilvo::budget {

namespace {

// Marks a level without a code inside a key, so that "10|_|210|" keeps the activity in third
// place. It differs from an empty string, which in ChargerBudget means that the key stops there.
const QString kVide = QStringLiteral("_");

// Decides whether a configured text replaces the default query. The word SELECT has to appear near
// the start, in any case, with a space after it; an empty text or anything else falls back to the
// default.
bool estRemplacement(const QString& sql) { return sql.left(30).trimmed().toUpper().contains(QStringLiteral("SELECT ")); }

// A column missing from the result and a NULL value both give an empty string, so a replacement
// query may leave out columns that it has no use for.
QString texteChamp(db::Query& q, const char* nom) {
    auto* f = q.FindField(QString::fromLatin1(nom));
    return f && !f->IsNull() ? f->AsString() : QString();
}
// Same tolerance as texteChamp, with -1 as the usual result for a missing or NULL number; -1 is
// the "no record" id throughout this model.
int entierChamp(db::Query& q, const char* nom, int siNul = -1) {
    auto* f = q.FindField(QString::fromLatin1(nom));
    return f && !f->IsNull() ? static_cast<int>(f->AsInteger()) : siNul;
}
QString premierCaractere(const QString& s) { return s.isEmpty() ? QString() : s.left(1); }
bool estN(const QString& reserve) { return reserve == QLatin1String("N"); }

// Reorders by AvantCode, whatever order the query returned. The sort is stable, so elements with
// equal codes stay in query order. It must run before any position in the list is handed out,
// since rows and choices refer to elements by index.
template <class T>
void trierParCode(std::vector<std::unique_ptr<T>>& v) {
    std::stable_sort(v.begin(), v.end(), [](const auto& a, const auto& b) { return AvantCode(a->Code, b->Code); });
}

}  // namespace

// ---- queries ----

QString TChoixImputations::ServicesSQLDefaut() const {
    // The expense side uses an inner join and so lists just the references that have a service on
    // that side. The revenue side keeps the others too, with service_id -1. The use is tested in
    // the ON clause because a test in WHERE would drop those unmatched references.
    return QStringLiteral(
               "SELECT IFNULL(s.service_id, -1) AS service_id, sr.service_reference_id, sr.code, sr.libelle, "
               "sr.TYPE_SERVICE, sr.STOCK FROM services_references sr ") +
           (utilisation == sDepense ? QStringLiteral("JOIN") : QStringLiteral("LEFT JOIN")) +
           QStringLiteral(" services s ON s.service_reference_id = sr.service_reference_id AND s.utilisation = :U "
                          "WHERE sr.etablissement_id = :ETAB ORDER BY sr.code");
}

// Excludes the domains of the opposite side: 'R' for expense, 'D' otherwise. IFNULL is needed
// because NULL <> 'R' is not true in SQL, and domains with no use recorded would vanish. There is
// no :U here, which ouvrir allows for.
QString TChoixImputations::DomainesSQLDefaut() const {
    return QStringLiteral("SELECT d.domaine_id, d.code, d.libelle, d.reserve FROM domaines d "
                          "WHERE d.etablissement_id = :ETAB AND IFNULL(d.utilisation, ' ') <> ") +
           (utilisation == sDepense ? QStringLiteral("'R'") : QStringLiteral("'D'")) +
           QStringLiteral(" ORDER BY d.code");
}

// Here the test names what is accepted, not what is excluded: the current side's code or a blank.
QString TChoixImputations::ActivitesSQLDefaut() const {
    return QStringLiteral("SELECT a.activite_id, a.code, a.libelle, a.reserve FROM activites a "
                          "WHERE a.etablissement_id = :ETAB AND a.utilisation IN (:U, ' ') ORDER BY a.code");
}

// The establishment is tested in the ON clause, so a reference account that the establishment has
// not opened is still listed, with compte_id -1. Moving that test to WHERE would lose it.
QString TChoixImputations::ComptesSQLDefaut() const {
    return QStringLiteral(
               "SELECT IFNULL(c.compte_id, -1) AS compte_id, cr.compte_reference_id, cr.numero, cr.libelle, "
               "cr.operation_en_capital, cr.reserve FROM comptes_references cr "
               "LEFT JOIN comptes c ON c.compte_reference_id = cr.compte_reference_id AND c.etablissement_id = :ETAB "
               "WHERE IFNULL(cr.utilisation, ' ') <> ") +
           (utilisation == sDepense ? QStringLiteral("'R'") : QStringLiteral("'D'")) +
           QStringLiteral(" ORDER BY cr.numero");
}

// Four SELECTs, one for each level, with the same column names that ChargerBudget reads from a
// replacement query. A change to the rules here has to be matched in the branch of ChargerBudget
// that sums lines in memory, since both describe the same four kinds of row.
QString TChoixImputations::BudgetSQLDefaut() const {
    const bool depense = utilisation == sDepense;
    // Tells which level carries the budget line's id. With one account per line and accounts
    // shown, it is the account level; on the expense side otherwise, it is the activity level.
    // Revenue uses the account level in both cases.
    const bool monoCompte = afficheCompte && typeImputation == tiMono;
    const FormuleDisponible formule = depense ? FormuleDisponible::Depense : FormuleDisponible::RecetteARecouvrer;
    // The last argument is true here, where rows are grouped, and false in LignesBudgetSQL, which
    // reads line by line.
    const QString dispo = DisponibleSQL(formule, QStringLiteral("i"), true);
    const QString base = QStringLiteral(
        " FROM imputations i JOIN services s ON s.service_id = i.service_id "
        "JOIN services_references sr ON sr.service_reference_id = s.service_reference_id ");
    // The trailing space matters: the extra "AND ..." conditions of kinds 2 and 3 are appended
    // straight after it.
    const QString ou = QStringLiteral(" WHERE sr.etablissement_id = :ETAB AND s.utilisation = :U ");
    // Groups on the shared aliases, so the same text serves kinds 2 to 4 as long as each of them
    // names its ten key columns alike.
    const QString groupe = QStringLiteral(
        " GROUP BY IMP_ID, S_ID, SREF_ID, S_CODE, D_ID, D_CODE, A_ID, A_CODE, C_ID, C_NUMERO");
    const QString sommes = QStringLiteral(", SUM(i.budgetise) AS BUDGETISE, ") + dispo + QStringLiteral(" AS DISPO");
    const QString service = QStringLiteral("s.service_id AS S_ID, sr.service_reference_id AS SREF_ID, sr.code AS S_CODE");
    // A line without a domain gets id -1 and the code "_", not an empty code, so that its activity
    // and account still find their place in the key.
    const QString domaineOuVide =
        QStringLiteral("IFNULL(d.domaine_id, -1) AS D_ID, IFNULL(d.code, '_') AS D_CODE");
    const QString activiteOuVide =
        QStringLiteral("IFNULL(a.activite_id, -1) AS A_ID, IFNULL(a.code, '_') AS A_CODE");

    // A UNION takes its column names from the first SELECT, so the service part sets the names for
    // the parts that follow, and the column order must agree in each of them.
    QStringList parties;
    // 1. every service: its credits, and what its lines still have
    parties << QStringLiteral("SELECT -1 AS IMP_ID, ") + service +
                   QStringLiteral(", -1 AS D_ID, '' AS D_CODE, -1 AS A_ID, '' AS A_CODE, -1 AS C_ID, '' AS C_NUMERO, "
                                  "s.credits AS BUDGETISE, ") +
                   DisponibleServiceSQL(formule, QStringLiteral("s.service_id")) +
                   QStringLiteral(" AS DISPO FROM services s JOIN services_references sr "
                                  "ON sr.service_reference_id = s.service_reference_id") +
                   ou;
    // 2. domains
    parties << QStringLiteral("SELECT -1 AS IMP_ID, ") + service +
                   QStringLiteral(", d.domaine_id AS D_ID, d.code AS D_CODE, -1 AS A_ID, '' AS A_CODE, -1 AS C_ID, "
                                  "'' AS C_NUMERO") +
                   sommes + base + QStringLiteral("JOIN domaines d ON d.domaine_id = i.domaine_id") + ou +
                   (depense ? QStringLiteral("AND i.valide = 'O'") : QString()) + groupe;
    // 3. activities
    const QString imp3 = depense && !monoCompte ? QStringLiteral("i.imputation_id") : QStringLiteral("-1");
    // With the constant -1 as IMP_ID, lines that share an activity collapse into one total. With
    // the real id in the GROUP BY, each line keeps its own row and ChargerBudget merges them by
    // key. Activities whose use is 'A' are left out in both cases.
    parties << QStringLiteral("SELECT ") + imp3 + QStringLiteral(" AS IMP_ID, ") + service + QStringLiteral(", ") +
                   domaineOuVide + QStringLiteral(", a.activite_id AS A_ID, a.code AS A_CODE, -1 AS C_ID, '' AS C_NUMERO") +
                   sommes + base +
                   QStringLiteral("LEFT JOIN domaines d ON d.domaine_id = i.domaine_id "
                                  "JOIN activites a ON a.activite_id = i.activite_id") +
                   ou +
                   (depense ? QStringLiteral("AND i.valide = 'O' AND IFNULL(a.utilisation, ' ') <> 'A'")
                            : QStringLiteral("AND IFNULL(a.utilisation, ' ') <> 'A'")) +
                   groupe;
    // 4. accounts
    if (!depense || monoCompte)
        parties << QStringLiteral("SELECT i.imputation_id AS IMP_ID, ") + service + QStringLiteral(", ") + domaineOuVide +
                       QStringLiteral(", ") + activiteOuVide +
                       QStringLiteral(", c.compte_id AS C_ID, cr.numero AS C_NUMERO") + sommes + base +
                       QStringLiteral("LEFT JOIN domaines d ON d.domaine_id = i.domaine_id "
                                      "LEFT JOIN activites a ON a.activite_id = i.activite_id "
                                      "JOIN comptes c ON c.compte_id = i.compte_id "
                                      "JOIN comptes_references cr ON cr.compte_reference_id = c.compte_reference_id") +
                       ou + groupe;
    // UNION ALL keeps rows that happen to be identical, where UNION would drop them. No ORDER BY
    // is needed, as ChargerBudget sorts the keys itself.
    return parties.join(QStringLiteral(" UNION ALL "));
}

// ---- loading ----

namespace {

// Binds just the parameters that the text mentions, so default queries without :U and replacement
// queries that ignore the establishment go through the same call.
std::unique_ptr<db::Query> ouvrir(db::Connection& c, const QString& sql, const QString& etab, const QString& u) {
    db::NamedValues v;
    if (sql.contains(QStringLiteral(":ETAB"), Qt::CaseInsensitive)) v.push_back({QStringLiteral("ETAB"), etab});
    // The match is case-sensitive: a replacement query has to write :U in capitals to receive the
    // value, whereas :ETAB is recognised in any case.
    if (sql.contains(QStringLiteral(":U"), Qt::CaseSensitive)) v.push_back({QStringLiteral("U"), u});
    return db::OpenStatement(c, sql, v);
}

}  // namespace

// The order counts. Restrictions must be in memory before ChargerBudget, which drops restricted
// rows as it builds the entries. With avecDonnees false, the rules are refreshed and the choice is
// cleared, but the budget and the four lists stay as they were.
void TChoixImputations::Charger(bool avecDonnees) {
    if (utilisation == sRecette) afficheCompte = true;  // a revenue line is always one account's
    ChargerRestrictions();
    ChargerCompatibilites();
    if (avecCouples) ChargerCouples();
    if (avecDonnees) {
        ChargerBudget();
        chargerServices();
        chargerDomaines();
        chargerActivites();
        if (afficheCompte) chargerComptes();
    }
    // Clears from the account up to the service, relying on the levels being consecutive values.
    // It runs even when no data was read, so a call to Charger leaves no choice behind.
    for (int n = nvCompte; n >= nvService; --n) Vider(static_cast<NiveauImputation>(n));
}

// Replaces one list without touching the budget entries or the choice. The old elements are
// destroyed, so pointers obtained from ServiceChoisi and its siblings do not outlive the call, and
// choix_ still holds its earlier position.
void TChoixImputations::RechargerNiveau(TRefreshOrigine niveau) {
    switch (niveau) {
        case roServices: chargerServices(); break;
        case roDomaines: chargerDomaines(); break;
        case roActivites: chargerActivites(); break;
        case roComptes: chargerComptes(); break;
    }
}

// Fills one set for three kinds of id. The prefix keeps them apart: service 12 is "S12" and domain
// 12 is "D12". The service ids read here are later compared with service reference ids, not with
// service_id of the services table.
void TChoixImputations::ChargerRestrictions() {
    restrictions_.clear();
    struct Source {
        int id;
        const char* sql;
        const char* prefixe;
    };
    const Source sources[] = {
        {restrictionServiceId,
         "SELECT service_id FROM Profils_pour_services WHERE restriction_service_id = :ID", "S"},
        {restrictionDomaineId,
         "SELECT domaine_id FROM Profils_pour_domaines WHERE restriction_domaine_id = :ID", "D"},
        {restrictionActiviteId,
         "SELECT activite_id FROM Profils_pour_activites WHERE restriction_activite_id = :ID", "A"},
    };
    for (const auto& s : sources) {
        // Id 0 means no restriction at this level. A non-zero id whose profile has no rows is
        // different: it leaves nothing in the set, and the tests then reject each element of that
        // level.
        if (s.id == 0) continue;
        auto q = db::OpenStatement(connexion_, QString::fromLatin1(s.sql), {{QStringLiteral("ID"), s.id}});
        for (q->First(); !q->Eof(); q->Next())
            restrictions_.insert(QString::fromLatin1(s.prefixe) + QString::number(q->Fields(0).AsInteger()));
    }
}

// Stores each permitted triple in four forms, so that TestDac can check a partly filled choice
// with a plain lookup. The row 3, 210, 606 gives "3|210|606|", "3|210|_|", "3|_|606|" and
// "_|210|606|". Forms with two blanks are not needed, since TestDac accepts those beforehand.
void TChoixImputations::ChargerCompatibilites() {
    compatibilites_.clear();
    auto q = db::OpenStatement(connexion_,
                               QStringLiteral("SELECT DOMAINE, ACTIVITE, COMPTE FROM DOMAINES_ACTIVITES_COMPTES "
                                              "WHERE UTILISATION = :U"),
                               {{QStringLiteral("U"), U()}});
    for (q->First(); !q->Eof(); q->Next()) {
        const QString d = q->Fields(0).AsString(), a = q->Fields(1).AsString(), c = q->Fields(2).AsString();
        const QChar b = QLatin1Char('|');
        compatibilites_.insert(d + b + a + b + c + b);
        compatibilites_.insert(d + b + a + b + kVide + b);
        compatibilites_.insert(d + b + kVide + b + c + b);
        compatibilites_.insert(kVide + b + a + b + c + b);
    }
}

// Puts both tables of pairs in one set, told apart by "D|" and "A|". Offerts and Grille build
// their keys in the same form, for example "D|10|3" with no closing bar, so the format must change
// in all of these places together.
void TChoixImputations::ChargerCouples() {
    couples_.clear();
    auto q = db::OpenStatement(connexion_, QStringLiteral("SELECT SERVICE_CODE, DOMAINE_CODE FROM SERVICES_DOMAINES"));
    for (q->First(); !q->Eof(); q->Next())
        couples_.insert(QStringLiteral("D|") + q->Fields(0).AsString() + QLatin1Char('|') + q->Fields(1).AsString());
    q = db::OpenStatement(connexion_, QStringLiteral("SELECT SERVICE_CODE, ACTIVITE_CODE FROM SERVICES_ACTIVITES"));
    for (q->First(); !q->Eof(); q->Next())
        couples_.insert(QStringLiteral("A|") + q->Fields(0).AsString() + QLatin1Char('|') + q->Fields(1).AsString());
}

namespace {

// One row of the budget query: a service, a domain, an activity or an account level of the budget.
struct Rangee {
    // -1 means that the row has no record at that level, or, for imp, that it is a total and not a
    // budget line.
    int imp = -1, sid = -1, sref = -1, did = -1, aid = -1, cid = -1;
    // An empty code means that the row stops above that level, while "_" means that the line has
    // nothing there but may go deeper.
    QString s, d, a, c;
    Currency budget, dispo;
};

}  // namespace

// Returns one row per budget line, neither grouped nor sorted. The left joins keep lines that lack
// a domain, an activity or an account. ChargerBudget reads the columns by position, so adding or
// moving one here means changing its list of field numbers.
QString TChoixImputations::LignesBudgetSQL() const {
    const FormuleDisponible f = utilisation == sDepense ? FormuleDisponible::Depense : FormuleDisponible::RecetteARecouvrer;
    return QStringLiteral(
               "SELECT i.imputation_id, s.service_id, sr.service_reference_id, sr.code AS s_code, "
               "IFNULL(d.domaine_id, -1) AS d_id, d.code AS d_code, IFNULL(a.activite_id, -1) AS a_id, a.code AS a_code, "
               "IFNULL(a.utilisation, ' ') AS a_utilisation, IFNULL(c.compte_id, -1) AS c_id, cr.numero, i.valide, "
               "i.budgetise, ") +
           DisponibleSQL(f, QStringLiteral("i"), false) +
           QStringLiteral(
               " AS dispo FROM imputations i JOIN services s ON s.service_id = i.service_id "
               "JOIN services_references sr ON sr.service_reference_id = s.service_reference_id "
               "LEFT JOIN domaines d ON d.domaine_id = i.domaine_id "
               "LEFT JOIN activites a ON a.activite_id = i.activite_id "
               "LEFT JOIN comptes c ON c.compte_id = i.compte_id "
               "LEFT JOIN comptes_references cr ON cr.compte_reference_id = c.compte_reference_id "
               "WHERE sr.etablissement_id = :ETAB AND s.utilisation = :U");
}

// Turns budget rows into entries with unique keys, sorts them, then builds the two lookups over
// the sorted order. The entries own their grid records, so pointers given out earlier by
// GrilleDeCle, Grille or ChercherBudget end with the clear below.
void TChoixImputations::ChargerBudget() {
    entrees_.clear();
    indexEntrees_.clear();
    clesAvecLigne_.clear();
    const bool comptes = ComptesDansCles();
    QHash<QString, int> positions;
    std::vector<Entree> lues;
    // Adds a row to the entry of its key, or starts a new entry. A row that is restricted at one
    // of its levels is dropped whole, so hiding a domain also hides the activities and accounts
    // below it. A level with id -1 is not tested.
    auto ajouter = [&](const Rangee& r) {
        if (restrictionServiceId != 0 && r.sref != -1 && !restrictions_.contains(QStringLiteral("S%1").arg(r.sref))) return;
        if (restrictionDomaineId != 0 && r.did != -1 && !restrictions_.contains(QStringLiteral("D%1").arg(r.did))) return;
        if (restrictionActiviteId != 0 && r.aid != -1 && !restrictions_.contains(QStringLiteral("A%1").arg(r.aid))) return;
        // The key grows level by level and stops at the first empty code. Service 10, no domain
        // and activity 210 give "10|_|210|"; a plain domain row gives "10|3|". When accounts are
        // not part of the keys, an account row lands on its activity's key.
        QString cle = r.s + QLatin1Char('|');
        if (!r.d.isEmpty()) cle += r.d + QLatin1Char('|');
        if (!r.d.isEmpty() && !r.a.isEmpty()) cle += r.a + QLatin1Char('|');
        if (comptes && !r.d.isEmpty() && !r.a.isEmpty() && !r.c.isEmpty()) cle += r.c + QLatin1Char('|');
        auto it = positions.find(cle);
        if (it == positions.end()) {
            Entree e;
            e.cle = cle;
            e.item.ImputationId = r.imp;
            e.item.Dispo = r.dispo;
            // Only a row with a line id gets a grid record; totals have none, which is how
            // GrilleDeCle and Grille tell them apart.
            if (r.imp != -1) {
                auto g = std::make_unique<TGrilleItem>();
                g->ServiceId = r.sid;
                g->ServiceRefId = r.sref;
                g->DomaineId = r.did;
                g->ActiviteId = r.aid;
                g->CompteId = r.cid;
                // Turns "_" back into an empty code for the grid; Grille() makes the reverse
                // change before it applies the rules.
                auto net = [](const QString& v) { return v == kVide ? QString() : v; };
                g->CodeService = r.s;
                g->CodeDomaine = net(r.d);
                g->CodeActivite = net(r.a);
                g->NumeroCompte = net(r.c);
                g->Budgetise = r.budget;
                e.grille = std::move(g);
            }
            // Remembers a position, not a pointer, because lues may move its elements as it grows.
            // The size before push_back is the index that the new entry will have.
            positions.insert(cle, static_cast<int>(lues.size()));
            lues.push_back(std::move(e));
        } else {
            Entree& e = lues[*it];
            // Several lines under one key are represented by the lowest id, whatever order the
            // rows arrive in: 57 then 42 gives 42. The amounts are added up, so Dispo covers them
            // together.
            if (r.imp != -1 && (e.item.ImputationId == -1 || r.imp < e.item.ImputationId)) e.item.ImputationId = r.imp;
            e.item.Dispo += r.dispo;
            if (e.grille) e.grille->Budgetise += r.budget;
        }
    };

    if (estRemplacement(budgetSQL)) {
        // A document's own budget query, in the four-kind form of BudgetSQLDefaut.
        auto q = ouvrir(connexion_, budgetSQL, etabId, U());
        // The codes are taken as they come, so a replacement query has to supply "_" itself for a
        // missing domain or activity. An empty code there would cut the key short and merge the
        // row into a higher level.
        for (q->First(); !q->Eof(); q->Next()) {
            Rangee r;
            r.imp = entierChamp(*q, "IMP_ID");
            r.sid = entierChamp(*q, "S_ID");
            r.sref = entierChamp(*q, "SREF_ID");
            r.did = entierChamp(*q, "D_ID");
            r.aid = entierChamp(*q, "A_ID");
            r.cid = entierChamp(*q, "C_ID");
            r.s = texteChamp(*q, "S_CODE");
            r.d = texteChamp(*q, "D_CODE");
            r.a = texteChamp(*q, "A_CODE");
            r.c = texteChamp(*q, "C_NUMERO");
            r.dispo = q->FieldByName(QStringLiteral("DISPO")).AsCurrency();
            r.budget = q->FieldByName(QStringLiteral("BUDGETISE")).AsCurrency();
            ajouter(r);
        }
    } else {
        // The same four kinds as BudgetSQLDefaut, summed here from the lines read once: the server
        // then neither groups nor sorts (a budget of thousands of lines opens at once).
        const bool depense = utilisation == sDepense;
        const bool monoCompte = afficheCompte && typeImputation == tiMono;
        // Services are read on their own, for two reasons: a service with no budget line still
        // needs an entry, and its budget is its credits, not the sum of its lines. The lines read
        // next therefore add nothing to a service's key.
        auto qs = db::OpenStatement(connexion_,
                                    QStringLiteral("SELECT s.service_id, sr.service_reference_id, sr.code, s.credits, ") +
                                        DisponibleServiceSQL(depense ? FormuleDisponible::Depense
                                                                     : FormuleDisponible::RecetteARecouvrer,
                                                             QStringLiteral("s.service_id")) +
                                        QStringLiteral(" FROM services s JOIN services_references sr "
                                                       "ON sr.service_reference_id = s.service_reference_id "
                                                       "WHERE sr.etablissement_id = :ETAB AND s.utilisation = :U"),
                                    {{QStringLiteral("ETAB"), etabId}, {QStringLiteral("U"), U()}});
        for (qs->First(); !qs->Eof(); qs->Next()) {
            Rangee r;
            r.sid = qs->Fields(0).AsInteger();
            r.sref = qs->Fields(1).AsInteger();
            r.s = qs->Fields(2).AsString();
            r.budget = qs->Fields(3).AsCurrency();
            r.dispo = qs->Fields(4).AsCurrency();
            ajouter(r);
        }
        auto q = db::OpenStatement(connexion_, LignesBudgetSQL(), {{QStringLiteral("ETAB"), etabId}, {QStringLiteral("U"), U()}});
        // Positions in the column list of LignesBudgetSQL; the two must stay in step.
        const int fImp = 0, fSid = 1, fSref = 2, fS = 3, fDid = 4, fD = 5, fAid = 6, fA = 7, fAu = 8, fCid = 9, fC = 10,
                  fValide = 11, fBudget = 12, fDispo = 13;
        for (q->First(); !q->Eof(); q->Next()) {
            // The expense side's domains and activities come from valid lines only.
            const bool niveaux = !depense || q->Fields(fValide).AsString() == QLatin1String("O");
            // Holds what the three rows share. Its imp and lower levels stay at -1 and empty, so
            // each copy below fills in just the levels it reaches.
            Rangee base;
            base.sid = q->Fields(fSid).AsInteger();
            base.sref = q->Fields(fSref).AsInteger();
            base.s = q->Fields(fS).AsString();
            base.budget = q->Fields(fBudget).AsCurrency();
            base.dispo = q->Fields(fDispo).AsCurrency();
            const int imp = q->Fields(fImp).AsInteger();
            const int did = q->Fields(fDid).AsInteger(), aid = q->Fields(fAid).AsInteger(), cid = q->Fields(fCid).AsInteger();
            // The id decides, not the code: -1 from the IFNULL in the query becomes "_", which
            // keeps the deeper levels in their place.
            const QString d = did == -1 ? kVide : q->Fields(fD).AsString();
            const QString a = aid == -1 ? kVide : q->Fields(fA).AsString();
            if (niveaux && did != -1) {  // 2. the domain
                Rangee r = base;
                r.did = did;
                r.d = d;
                ajouter(r);
            }
            if (niveaux && aid != -1 && q->Fields(fAu).AsString() != QLatin1String("A")) {  // 3. the activity
                Rangee r = base;
                // Follows the same rule as imp3 in BudgetSQLDefaut: the id is attached here when
                // the activity is the last level, and left to the account row otherwise.
                r.imp = depense && !monoCompte ? imp : -1;
                r.did = did;
                r.d = d;
                r.aid = aid;
                r.a = a;
                ajouter(r);
            }
            // As in kind 4 of BudgetSQLDefaut, valide is not tested for accounts. A line whose
            // account has no reference number is skipped, as the inner joins would do there.
            if ((!depense || monoCompte) && cid != -1 && !q->Fields(fC).IsNull()) {  // 4. the account
                Rangee r = base;
                r.imp = imp;
                r.did = did;
                r.d = d;
                r.aid = aid;
                r.a = a;
                r.cid = cid;
                r.c = q->Fields(fC).AsString();
                ajouter(r);
            }
        }
    }
    // Sorted once by the folded key (then the raw key), the order ComparerCodes defines.
    std::vector<std::pair<QString, int>> ordre;
    // Each key is folded once here, not at each comparison of the sort.
    ordre.reserve(lues.size());
    for (int i = 0; i < static_cast<int>(lues.size()); ++i) ordre.emplace_back(PlierCode(lues[i].cle), i);
    // Keys are unique in lues, so the raw key settles any tie between folded keys and the order is
    // fully determined. A stable sort is not needed.
    std::sort(ordre.begin(), ordre.end(), [&](const auto& x, const auto& y) {
        if (x.first != y.first) return x.first < y.first;
        return lues[x.second].cle < lues[y.second].cle;
    });
    entrees_.reserve(lues.size());
    // Moving an entry moves the ownership of its grid record but not the record, whose address
    // stays the same.
    for (const auto& o : ordre) entrees_.push_back(std::move(lues[o.second]));
    // The index can be filled only now that positions are final. GrilleDeCle also depends on this
    // order, which brings a key close to the keys that extend it.
    for (int i = 0; i < static_cast<int>(entrees_.size()); ++i) {
        Entree& e = entrees_[i];
        e.item.Grille = e.grille.get();
        indexEntrees_.insert(e.cle, i);
        // Totals do not prove that a line exists, so they add nothing. An entry with an id adds
        // each of its prefixes: "10|3|210|" gives "10|", "10|3|" and "10|3|210|". ChercherBudget
        // uses them to tell whether a line lies at or below a key.
        if (e.item.ImputationId == -1) continue;
        // Every key this one lies below (each prefix ending with "|") has a budget line.
        for (int p = 0; p < e.cle.size(); ++p)
            if (e.cle.at(p) == QLatin1Char('|')) clesAvecLigne_.insert(e.cle.left(p + 1));
    }
}

// A replacement query must return the column names read here, since fields are found by name. The
// reference id is loaded as well because service restrictions are tested on it.
void TChoixImputations::chargerServices() {
    services_.clear();
    auto q = ouvrir(connexion_, estRemplacement(servicesSQL) ? servicesSQL : ServicesSQLDefaut(), etabId, U());
    for (q->First(); !q->Eof(); q->Next()) {
        auto e = std::make_unique<TServiceItem>();
        e->Id = entierChamp(*q, "SERVICE_ID");
        e->ServiceReferenceId = entierChamp(*q, "SERVICE_REFERENCE_ID");
        e->Code = texteChamp(*q, "CODE");
        e->Libelle = texteChamp(*q, "LIBELLE");
        // Cut to one letter because Offerts compares the type with single letters. An empty type
        // stays empty, and then no account is offered for that service.
        e->TypeService = premierCaractere(texteChamp(*q, "TYPE_SERVICE"));
        e->Stock = texteChamp(*q, "STOCK") == QLatin1String("O");
        services_.push_back(std::move(e));
    }
    trierParCode(services_);
}

void TChoixImputations::chargerDomaines() {
    domaines_.clear();
    auto q = ouvrir(connexion_, estRemplacement(domainesSQL) ? domainesSQL : DomainesSQLDefaut(), etabId, U());
    for (q->First(); !q->Eof(); q->Next()) {
        auto e = std::make_unique<TDomaineItem>();
        e->Id = entierChamp(*q, "DOMAINE_ID");
        e->Code = texteChamp(*q, "CODE");
        e->Libelle = texteChamp(*q, "LIBELLE");
        // A single letter that drives the rules in Offerts: "M", "O" and "N" are treated
        // separately, and for a domain any other value passes the compatibility step.
        e->Reserve = premierCaractere(texteChamp(*q, "RESERVE"));
        domaines_.push_back(std::move(e));
    }
    trierParCode(domaines_);
}

void TChoixImputations::chargerActivites() {
    activites_.clear();
    auto q = ouvrir(connexion_, estRemplacement(activitesSQL) ? activitesSQL : ActivitesSQLDefaut(), etabId, U());
    for (q->First(); !q->Eof(); q->Next()) {
        auto e = std::make_unique<TActiviteItem>();
        e->Id = entierChamp(*q, "ACTIVITE_ID");
        e->Code = texteChamp(*q, "CODE");
        e->Libelle = texteChamp(*q, "LIBELLE");
        e->Reserve = premierCaractere(texteChamp(*q, "RESERVE"));
        activites_.push_back(std::move(e));
    }
    trierParCode(activites_);
}

void TChoixImputations::chargerComptes() {
    comptes_.clear();
    auto q = ouvrir(connexion_, estRemplacement(comptesSQL) ? comptesSQL : ComptesSQLDefaut(), etabId, U());
    for (q->First(); !q->Eof(); q->Next()) {
        auto e = std::make_unique<TCompteItem>();
        e->Id = entierChamp(*q, "COMPTE_ID");
        e->CompteReferenceId = entierChamp(*q, "COMPTE_REFERENCE_ID");
        // The account number is stored as Code, which lets sorting, keys and ResoudreCode treat
        // accounts like the other levels.
        e->Code = texteChamp(*q, "NUMERO");
        e->Libelle = texteChamp(*q, "LIBELLE");
        e->OperationEnCapital = texteChamp(*q, "OPERATION_EN_CAPITAL") == QLatin1String("O");
        e->Reserve = premierCaractere(texteChamp(*q, "RESERVE"));
        comptes_.push_back(std::move(e));
    }
    trierParCode(comptes_);
}

// ---- rules ----

bool TChoixImputations::TestDac(QString codeDom, QString codeAct, QString codeCpt, TDacOrigine origine) const {
    if (OnTestDac) OnTestDac(origine, codeDom, codeAct, codeCpt);
    const int vides = (codeDom == kVide) + (codeAct == kVide) + (codeCpt == kVide);
    // With at most one level known there is nothing to compare, so the combination is accepted.
    if (vides >= 2) return true;
    // Activities are matched on their first five characters, so "210001" is looked up as "21000".
    // Offerts and Grille cut the activity to the same length for the service pairs.
    codeAct = codeAct.left(5);
    const QChar b = QLatin1Char('|');
    // Looks for the pair alone; this finds the "_" form stored by ChargerCompatibilites, whatever
    // account the pair was listed with.
    if (codeCpt == kVide) return compatibilites_.contains(codeDom + b + codeAct + b + kVide + b);
    if (codeCpt.isEmpty()) return true;
    // A permitted account covers the numbers that begin with it. For "60612" the lookups are
    // "6061", "606", "60" and "6", and one match is enough. Starting from min(4, size) avoids
    // repeating the same lookup for short numbers.
    for (int n = std::min<int>(4, static_cast<int>(codeCpt.size())); n >= 1; --n)
        if (compatibilites_.contains(codeDom + b + codeAct + b + codeCpt.left(n) + b)) return true;
    return false;
}

// Copies the id, amount and grid record of a key into item. The result says whether the row may be
// shown when a budget is required; AvecDispo says whether the amount means anything, which Choisir
// relies on to tell zero from unknown.
bool TChoixImputations::ChercherBudget(const QString& cle, TComboItem& item, bool budgetExige) const {
    item.AvecDispo = false;
    auto it = indexEntrees_.find(cle);
    if (it == indexEntrees_.end()) return false;
    const TComboItem& e = entrees_[*it].item;
    item.ImputationId = e.ImputationId;
    item.Dispo = e.Dispo;
    item.Grille = e.Grille;
    // True when the first bar is also the last character, as in "10|". A service is accepted on
    // its credits alone, even with no budget line under it.
    const bool cleService = cle.indexOf(QLatin1Char('|')) == cle.size() - 1;
    if (!budgetExige || cleService || clesAvecLigne_.contains(cle)) {
        item.AvecDispo = true;
        return true;
    }
    // The entry exists but no line lies at or below it, so the id and amount copied above are
    // withdrawn.
    item.ImputationId = -1;
    item.Dispo = Currency();
    return false;
}

// Finds the grid record for a key and, unless an exact match is wanted, tries the entry just after
// it. For "10|3|" without a record of its own, the next entry may be "10|3|210|", which starts
// with the key and supplies one. The record still belongs to entrees_.
const TGrilleItem* TChoixImputations::GrilleDeCle(const QString& cle, bool avecCompte) const {
    auto it = indexEntrees_.find(cle);
    if (it == indexEntrees_.end()) return nullptr;
    if (entrees_[*it].grille) return entrees_[*it].grille.get();
    const int suivant = *it + 1;
    if (!avecCompte && suivant < static_cast<int>(entrees_.size()) && entrees_[suivant].cle.startsWith(cle))
        return entrees_[suivant].grille.get();
    return nullptr;
}

// ---- the rows ----

const TBaseItem& TChoixImputations::Element(NiveauImputation niveau, int index) const {
    switch (niveau) {
        case nvService: return *services_.at(index);
        case nvDomaine: return *domaines_.at(index);
        case nvActivite: return *activites_.at(index);
        case nvCompte: return *comptes_.at(index);
    }
    throw EUnknownElement();
}

int TChoixImputations::NombreElements(NiveauImputation niveau) const {
    switch (niveau) {
        case nvService: return static_cast<int>(services_.size());
        case nvDomaine: return static_cast<int>(domaines_.size());
        case nvActivite: return static_cast<int>(activites_.size());
        case nvCompte: return static_cast<int>(comptes_.size());
    }
    return 0;
}

// Like the three methods after it, returns nullptr when nothing is chosen, and otherwise a pointer
// to an element that the list still owns.
const TServiceItem* TChoixImputations::ServiceChoisi() const {
    return choix_[nvService] < 0 ? nullptr : services_[choix_[nvService]].get();
}
const TDomaineItem* TChoixImputations::DomaineChoisi() const {
    return choix_[nvDomaine] < 0 ? nullptr : domaines_[choix_[nvDomaine]].get();
}
const TActiviteItem* TChoixImputations::ActiviteChoisie() const {
    return choix_[nvActivite] < 0 ? nullptr : activites_[choix_[nvActivite]].get();
}
const TCompteItem* TChoixImputations::CompteChoisi() const {
    return choix_[nvCompte] < 0 ? nullptr : comptes_[choix_[nvCompte]].get();
}

// Returns "_" when nothing is chosen, so keys and TestDac can be given the result directly.
QString TChoixImputations::codeChoisi(NiveauImputation niveau) const {
    return choix_[niveau] < 0 ? kVide : Element(niveau, choix_[niveau]).Code;
}

// Applies the profiles to the lists as ChargerBudget does to the budget rows. Services are
// compared by reference id, domains and activities by their own id, and accounts have no
// restriction.
bool TChoixImputations::restreint(NiveauImputation niveau, const TBaseItem& e) const {
    switch (niveau) {
        case nvService:
            return restrictionServiceId != 0 &&
                   !restrictions_.contains(QStringLiteral("S%1").arg(static_cast<const TServiceItem&>(e).ServiceReferenceId));
        case nvDomaine: return restrictionDomaineId != 0 && !restrictions_.contains(QStringLiteral("D%1").arg(e.Id));
        case nvActivite: return restrictionActiviteId != 0 && !restrictions_.contains(QStringLiteral("A%1").arg(e.Id));
        case nvCompte: return false;
    }
    return false;
}

// Walks one level's list in order and keeps the elements that pass, in turn, the restriction, the
// budget, the compatibility rules and the caller's hook. Choices at the other levels count in both
// directions: a domain is tested against an activity or account already picked, not just against
// the service.
std::vector<LigneOfferte> TChoixImputations::Offerts(NiveauImputation niveau, bool budgetExige) const {
    std::vector<LigneOfferte> lignes;
    const QString S = codeChoisi(nvService), D = codeChoisi(nvDomaine), A = codeChoisi(nvActivite),
                  C = codeChoisi(nvCompte);
    const QChar b = QLatin1Char('|');
    const TDomaineItem* domaine = DomaineChoisi();
    const TActiviteItem* activite = ActiviteChoisie();
    const TCompteItem* compte = CompteChoisi();
    const TServiceItem* service = ServiceChoisi();
    for (int i = 0; i < NombreElements(niveau); ++i) {
        const TBaseItem& e = Element(niveau, i);
        if (restreint(niveau, e)) continue;
        QString cle;
        switch (niveau) {
            case nvService: cle = e.Code + b; break;
            case nvDomaine: cle = S + b + e.Code + b; break;
            case nvActivite: cle = S + b + D + b + e.Code + b; break;
            case nvCompte: cle = S + b + D + b + A + b + e.Code + b; break;
        }
        LigneOfferte l;
        // The index is the position in the full list, not among the rows returned; Choisir and
        // ResoudreCode depend on that.
        l.index = i;
        l.item.Index = i;
        // The lookup runs even when no budget is required, because it also fills in the amount
        // shown with the row. A failed lookup removes the row only if budgetExige is set.
        if (!ChercherBudget(cle, l.item, budgetExige) && budgetExige) continue;
        bool accepte = true;
        if (niveau == nvService) {
            if (OnServicesFilter) OnServicesFilter(accepte, static_cast<const TServiceItem&>(e));
        } else if (niveau == nvDomaine) {
            const auto& d = static_cast<const TDomaineItem&>(e);
            // Until an activity or account is chosen, the reserve letter does not limit the
            // domains. After that, "M" and "O" must be found in the compatibility table, while "N"
            // goes only with choices that are themselves "N".
            if (activite || compte) {
                if (d.Reserve == QLatin1String("M") || d.Reserve == QLatin1String("O"))
                    accepte = TestDac(d.Code, A, C, doDomaines);
                else if (estN(d.Reserve))
                    accepte = (!activite || estN(activite->Reserve)) && (!compte || estN(compte->Reserve));
            }
            accepte = accepte && CoupleAutorise(QStringLiteral("D|") + S + b + d.Code);
            if (accepte && OnDomainesFilter) OnDomainesFilter(accepte, d);
        } else if (niveau == nvActivite) {
            const auto& a = static_cast<const TActiviteItem&>(e);
            // Under an "M" domain the account is passed as "_", so an activity is judged on the
            // pair alone and a chosen account does not hide it. Otherwise an "N" activity needs an
            // "N" domain or none, and the rest are tested with the account included.
            if (domaine && domaine->Reserve == QLatin1String("M"))
                accepte = TestDac(D, a.Code, kVide, doActivites);
            else if (estN(a.Reserve))
                accepte = !domaine || estN(domaine->Reserve);
            else
                accepte = TestDac(D, a.Code, C, doActivites);
            accepte = accepte && CoupleAutorise(QStringLiteral("A|") + S + b + a.Code.left(5));
            if (accepte && OnActivitesFilter) OnActivitesFilter(accepte, a);
        } else {
            const auto& c = static_cast<const TCompteItem&>(e);
            // Passes through the table, or, for an "N" account, when the chosen domain and
            // activity are "N" or not chosen.
            accepte = TestDac(D, A, c.Code, doComptes) ||
                      (estN(c.Reserve) && (!domaine || estN(domaine->Reserve)) && (!activite || estN(activite->Reserve)));
            // The service type then decides on capital accounts: "G" and "S" refuse them, "Z"
            // takes nothing else, and any other type refuses all accounts. With no service chosen,
            // this step is skipped.
            if (accepte && service) {
                const QString& t = service->TypeService;
                if (t == QLatin1String("G") || t == QLatin1String("S"))
                    accepte = !c.OperationEnCapital;
                else if (t == QLatin1String("Z"))
                    accepte = c.OperationEnCapital;
                else
                    accepte = false;
            }
            if (accepte && OnComptesFilter) OnComptesFilter(accepte, c);
        }
        if (!accepte) continue;
        l.texte = e.Texte();
        lignes.push_back(std::move(l));
    }
    return lignes;
}

// Lists the budget lines in the sorted order of the entries, leaving out totals. The rows point to
// records owned by entrees_, so they must not be kept beyond the next ChargerBudget.
std::vector<LigneGrille> TChoixImputations::Grille(bool avecCompatibilite) const {
    std::vector<LigneGrille> lignes;
    const QString S = codeChoisi(nvService);
    const TCompteItem* compte = CompteChoisi();
    for (const Entree& e : entrees_) {
        if (e.item.ImputationId == -1 || !e.grille) continue;
        const TGrilleItem& g = *e.grille;
        const QString D = g.CodeDomaine.isEmpty() ? kVide : g.CodeDomaine;
        const QString A = g.CodeActivite.isEmpty() ? kVide : g.CodeActivite;
        // Compatibility is tested only if the caller asks for it, accounts are shown and one is
        // chosen; without an account there is nothing to compare a line with.
        if (afficheCompte && compte && avecCompatibilite && !TestDac(D, A, compte->Code, doGrille)) {
            // An "N" account that fails the table can still go with a line that lacks a domain or
            // an activity, or whose domain and activity never appear together in the table. If the
            // pair is listed, just with other accounts, the line is dropped.
            const bool passe = estN(compte->Reserve) && (D == kVide || A == kVide || !TestDac(D, A, kVide, doGrille));
            if (!passe) continue;
        }
        if (!CoupleAutorise(QStringLiteral("D|") + S + QLatin1Char('|') + D)) continue;
        if (!CoupleAutorise(QStringLiteral("A|") + S + QLatin1Char('|') + A.left(5))) continue;
        bool accepte = true;
        if (OnGrilleFilter) OnGrilleFilter(accepte, g);
        if (!accepte) continue;
        lignes.push_back({&g, e.cle, e.item.Dispo});
    }
    return lignes;
}

// ---- the choice ----

void TChoixImputations::Vider(NiveauImputation niveau) {
    choix_[niveau] = -1;
    imputation_.ImputationId = -1;
    switch (niveau) {
        case nvService:
            imputation_.ServiceId = -1;
            imputation_.ServiceRefId = -1;
            imputation_.Dispo = Currency();
            break;
        case nvDomaine:
            imputation_.DomaineId = -1;
            imputation_.Dispo = Currency();
            break;
        case nvActivite: imputation_.ActiviteId = -1; break;
        case nvCompte:
            imputation_.CompteId = -1;
            imputation_.CompteRefId = -1;
            break;
    }
}

// Records a row from Offerts, or no choice when ligne is null. The row must come from the same
// level and from lists not reloaded since, as its index is used unchecked. The result is empty
// when there is no row or no budget entry, so it is distinct from an amount of zero.
std::optional<Currency> TChoixImputations::Choisir(NiveauImputation niveau, const LigneOfferte* ligne) {
    choix_[niveau] = ligne ? ligne->index : -1;
    std::optional<Currency> montant;
    if (ligne && ligne->item.AvecDispo) montant = ligne->item.Dispo;
    switch (niveau) {
        case nvService:
            imputation_.ServiceId = ligne ? services_[ligne->index]->Id : -1;
            imputation_.ServiceRefId = ligne ? services_[ligne->index]->ServiceReferenceId : -1;
            break;
        case nvDomaine: imputation_.DomaineId = ligne ? domaines_[ligne->index]->Id : -1; break;
        case nvActivite:
            imputation_.ActiviteId = ligne ? activites_[ligne->index]->Id : -1;
            // Without accounts, the activity completes the line and supplies both id and amount.
            // With accounts on the expense side, it supplies just the amount, and the id waits for
            // the account.
            if (ligne && !afficheCompte) {
                imputation_.ImputationId = ligne->item.ImputationId;
                imputation_.Dispo = ligne->item.Dispo;
            } else if (ligne && utilisation == sDepense) {
                imputation_.Dispo = ligne->item.Dispo;
            }
            break;
        case nvCompte:
            if (ligne) {
                imputation_.CompteId = comptes_[ligne->index]->Id;
                imputation_.CompteRefId = comptes_[ligne->index]->CompteReferenceId;
                imputation_.ImputationId = ligne->item.ImputationId;
                // On the expense side the amount stays the one taken from the activity; for
                // revenue, the account's own amount is used.
                if (utilisation == sRecette) imputation_.Dispo = ligne->item.Dispo;
            } else {
                // Without an account the line is no longer identified, so its id goes too.
                imputation_.CompteId = imputation_.CompteRefId = imputation_.ImputationId = -1;
            }
            break;
    }
    return montant;
}

// Finds the row meant by typed text and returns its position in lignes, or -1 for blank text or no
// match. Both sides go through PlierCode before comparison. choix has to be the model that
// produced the rows, since their indexes are resolved in its lists.
int TChoixImputations::ResoudreCode(const std::vector<LigneOfferte>& lignes, const TChoixImputations& choix,
                                    NiveauImputation niveau, const QString& saisi) {
    const QString cherche = PlierCode(saisi.trimmed());
    if (cherche.isEmpty()) return -1;
    int prefixe = -1;
    for (int i = 0; i < static_cast<int>(lignes.size()); ++i) {
        const QString code = PlierCode(choix.Element(niveau, lignes[i].index).Code);
        if (code == cherche) return i;
        // Keeps the first row whose displayed text starts with the input, but goes on looking,
        // since an exact code wins even further down. Typing "60" with rows "601" and "60" notes
        // position 0, then returns 1.
        if (prefixe < 0 && PlierCode(lignes[i].texte).startsWith(cherche)) prefixe = i;
    }
    return prefixe;
}

}  // namespace qor::pilvo::budget
