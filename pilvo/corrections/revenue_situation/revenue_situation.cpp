/*
 * Builds the revenue situation tables of an establishment from its budget lines, per service,
 * budget line, domain or activity, in detail or as a recap. Elements lists what can be chosen and
 * Preparer sends the options to one of four builders. Each builder reads the lines with lire,
 * splits them with parts into the year's rows and the reversal rows, blanks the columns it does
 * not show, then sums and sorts with grouper. The place of the solder call in that chain decides
 * the result: shortfall and surplus offset each other within whatever was summed before it.
 */
#include "pilvo/corrections/revenue_situation/revenue_situation.h"

#include <algorithm>
#include <functional>
#include <map>

#include "framework/main_data_module.h"
#include "pilvo/expense_situation/expense_situation.h"
#include "platform/db/statement.h"

namespace qor::pilvo::revenue_situation {

using T = QString;

namespace textes {
// The text is built on the first call and lives until the program ends, so the returned reference
// can be kept.
const QString& PasDElement() {
    static const QString t = T("Pas d'élément choisi");
    return t;
}
const QString& PasDeTexte() {
    static const QString t = T("Pas de texte saisi");
    return t;
}
const QString& BudgetSansCode() {
    static const QString t = T("Budget sans code de gestion !");
    return t;
}
const QString& PasDeRecettes() {
    static const QString t = T("Pas de recettes !");
    return t;
}
QString AucunElement(Presentation p) {
    return p == Presentation::Activite ? T("Pas d'activité correspondante à votre recherche")
                                       : T("Pas de domaine correspondant à votre recherche");
}
}  // namespace textes

// Searches on the start or a part of a code are offered for domains and activities alone, the two
// cases that fall under default; lire applies them to those two codes. A budget line can be chosen
// just one at a time.
std::vector<Selection> SelectionsDe(Presentation p) {
    switch (p) {
        case Presentation::Service:
            return {Selection::UnElement, Selection::Ensemble, Selection::Recapitulatif};
        case Presentation::LigneBudgetaire:
            return {Selection::UnElement};
        default:
            return {Selection::UnElement, Selection::CommencantPar, Selection::Contenant, Selection::Ensemble,
                    Selection::Recapitulatif};
    }
}

// Has to stay among the values SelectionsDe gives for the same presentation; a budget line has no
// Ensemble, hence its own default.
Selection SelectionParDefaut(Presentation p) {
    return p == Presentation::LigneBudgetaire ? Selection::UnElement : Selection::Ensemble;
}

// Adds every column, shortfall and surplus included. After a sum those two hold the totals of the
// separate lines, until Solder is called again and replaces them by the balance of the sums.
void Cumuler(Montants& total, const Montants& m) {
    for (size_t i = 0; i < m.size(); ++i) total[i] += m[i];
}

// Shares out what is left of the budget after net and pending revenues, so at most one of the two
// columns is non-zero. With 100 budgeted, 70 net and 10 pending, mMoins is 20; with 120 net the
// rest is -30 and mPlus is 30. It reads neither column it writes, so it can be repeated after a
// sum.
void Solder(Montants& m) {
    const Currency residu = m[mBudgetise] - m[mNettes] - m[mEnCours];
    m[mMoins] = residu < Currency() ? Currency() : residu;
    m[mPlus] = residu < Currency() ? -residu : Currency();
}

// One budget line as read: its codes and both parts' figures.
struct TdmSituationRecettes::LigneBudget {
    // An id of 0 stands for a missing domain or activity, as entier turns null into 0.
    int serviceId = 0, serviceReferenceId = 0, ordre = 0, domaineId = 0, activiteId = 0;
    QString scode, slibelle, typeService, dcode, dlibelle, acode, alibelle, compte, clibelle;
    // One budget line can take part in the year, in the reversal part or in both; the two flags
    // say which, and parts makes its rows from them.
    Montants annee{}, extourne{};
    bool dansAnnee = false, dansExtourne = false;
};

namespace {

// The user's restrictions on the budget line I (a line without domain or activity passes those).
const char* const kRestrictions =
    " AND EXISTS (SELECT 1 FROM SERVICE_RESTRICTION XS WHERE XS.SERVICE_ID = I.SERVICE_ID AND XS.RESTRICTION_SERVICE_ID = :RS)"
    " AND (I.DOMAINE_ID IS NULL OR EXISTS (SELECT 1 FROM DOMAINE_RESTRICTION XD WHERE XD.DOMAINE_ID = I.DOMAINE_ID "
    "AND XD.RESTRICTION_DOMAINE_ID = :RD))"
    " AND (I.ACTIVITE_ID IS NULL OR EXISTS (SELECT 1 FROM ACTIVITE_RESTRICTION XA WHERE XA.ACTIVITE_ID = I.ACTIVITE_ID "
    "AND XA.RESTRICTION_ACTIVITE_ID = :RA))";

// Ends inside the WHERE clause, so each fragment added after it has to begin with AND. The left
// joins keep the budget lines that have no domain, activity or account.
const char* const kJointures =
    " FROM IMPUTATIONS I JOIN SERVICES S ON S.SERVICE_ID = I.SERVICE_ID "
    "JOIN SERVICES_REFERENCES SR ON SR.SERVICE_REFERENCE_ID = S.SERVICE_REFERENCE_ID "
    "LEFT JOIN DOMAINES D ON D.DOMAINE_ID = I.DOMAINE_ID LEFT JOIN ACTIVITES A ON A.ACTIVITE_ID = I.ACTIVITE_ID "
    "LEFT JOIN COMPTES C ON C.COMPTE_ID = I.COMPTE_ID "
    "LEFT JOIN COMPTES_REFERENCES CR ON CR.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID "
    "WHERE SR.ETABLISSEMENT_ID = :ETABLISSEMENT_ID";

// A line that takes part in one part or the other.
const char* const kMouvementee =
    " AND (I.BUDGETISE <> 0 OR I.RECETTES_BRUTES <> 0 OR I.ANNULATIONS_RECETTES <> 0 OR I.RECETTES_EN_COURS <> 0 OR "
    "I.BUDGETISE_EXTOURNE <> 0 OR I.RECETTES_BRUTES_EXTOURNE <> 0 OR I.RECETTES_EN_COURS_EXTOURNE <> 0)";

// A null code or label becomes an empty string, so all the lines without a domain, for example,
// share one key when they are grouped.
QString texte(const db::Field& f) { return f.IsNull() ? QString() : f.AsString(); }
int entier(const db::Field& f) { return f.IsNull() ? 0 : static_cast<int>(f.AsInteger()); }

// The key a group is made of, or an order is compared on: texts compared as the server's collation
// does (without regard to letter case), numbers padded.
using Cle = std::vector<QString>;
// Orders keys element by element and puts a key before a longer one that starts with it. It is
// also the comparison of the maps, so two codes that differ by letter case alone make one group.
bool avant(const Cle& a, const Cle& b) {
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        const int c = QString::compare(a[i], b[i], Qt::CaseInsensitive);
        if (c != 0) return c < 0;
    }
    return a.size() < b.size();
}
// Makes text order agree with number order, which plain digits would not do: "12" sorts before
// "7", but 7 gives 001000000007 and 12 gives 001000000012. The added 1000000000 does the same for
// negatives, -1 giving 000999999999, as long as the number is not below -1000000000.
QString num(int n) { return QStringLiteral("%1").arg(static_cast<long long>(n) + 1000000000LL, 12, 10, QLatin1Char('0')); }

// The rows of a part are summed per group, then (the part first) ordered.
std::vector<LigneSituation> grouper(const std::vector<LigneSituation>& parts, const std::function<Cle(const LigneSituation&)>& groupe,
                                    const std::function<Cle(const LigneSituation&)>& ordre) {
    std::vector<LigneSituation> out;
    // Maps each key to the position of its row in out. Positions stay right while the vector
    // grows, where pointers or iterators to its rows would not.
    std::map<Cle, size_t, bool (*)(const Cle&, const Cle&)> index(&avant);
    for (const LigneSituation& p : parts) {
        Cle k = groupe(p);
        // Put in front of every key, so a year's row and a reversal row are never summed together
        // even when all their codes agree.
        k.insert(k.begin(), p.sextourne);
        const auto it = index.find(k);
        if (it == index.end()) {
            index.emplace(k, out.size());
            // The first row met gives the group its codes, labels and ids; later ones add amounts
            // alone. A column that varies within a group therefore has to be blanked by the caller
            // first, or the row shows the value of whichever line came first.
            out.push_back(p);
        } else {
            Cumuler(out[it->second].montants, p.montants);
        }
    }
    // The order key is taken from the grouped rows, so it too should rest on columns that are the
    // same throughout a group. Rows with equal keys keep the order in which their groups first
    // appeared.
    std::stable_sort(out.begin(), out.end(), [&](const LigneSituation& a, const LigneSituation& b) {
        Cle ka = ordre(a), kb = ordre(b);
        ka.insert(ka.begin(), a.sextourne);
        kb.insert(kb.begin(), b.sextourne);
        return avant(ka, kb);
    });
    return out;
}

// Called on summed rows, it replaces the added-up shortfalls and surpluses with one balance per
// row.
void solder(std::vector<LigneSituation>& lignes) {
    for (LigneSituation& l : lignes) Solder(l.montants);
}

}  // namespace

TdmSituationRecettes::TdmSituationRecettes(TdmMain& dm, const SessionContext& session, TRestrictionsUtilisateur restrictions)
    : dm_(dm), session_(session), restrictions_(restrictions) {}

// Lists the elements a user may pick. Whatever the presentation, the query gives eight columns in
// the same places: four ids, the label, then three sort keys. An id that does not apply is -1.
// DISTINCT reduces the many budget lines of an element to one entry.
std::vector<ElementSituation> TdmSituationRecettes::Elements(Presentation presentation) {
    // The filter on revenue services is the default; the domain and activity cases replace it with
    // their own.
    QString colonnes, service = T(" AND S.UTILISATION = 'R'"), ordre;
    switch (presentation) {
        case Presentation::Service:
            colonnes = T("S.SERVICE_ID, -1, -1, -1, CONCAT(SR.CODE, ' - ', SR.LIBELLE), COALESCE(SR.TYPE_SERVICE, ''), "
                         "SR.ORDRE, SR.CODE");
            // Sorts by column position: type of service, rank, then code. With DISTINCT the sort
            // keys have to be selected columns, which is why they are in the list.
            ordre = T(" ORDER BY 6, 7, 8");
            break;
        case Presentation::LigneBudgetaire:
            // A missing domain, activity or account is given as 0, not -1. It belongs to the
            // choice: lire turns that 0 into an IS NULL condition.
            colonnes = T("S.SERVICE_ID, COALESCE(I.DOMAINE_ID, 0), COALESCE(I.ACTIVITE_ID, 0), COALESCE(I.COMPTE_ID, 0), "
                         "CONCAT(SR.CODE, ' - ', COALESCE(D.CODE, ''), ' - ', COALESCE(A.CODE, ''), ' - ', "
                         "COALESCE(CR.NUMERO, '')), SR.CODE, D.CODE, A.CODE");
            ordre = T(" ORDER BY 6, 7, 8, 5");
            break;
        case Presentation::Domaine:
            // Whatever the use of their service: an expense-only domain is offered, and found empty.
            colonnes = T("-1, D.DOMAINE_ID, -1, -1, CONCAT(D.CODE, ' - ', D.LIBELLE), D.CODE, '', ''");
            // The joins are left joins, so lines without a domain have to be put aside here, or
            // they would add an empty entry to the list.
            service = T(" AND D.DOMAINE_ID IS NOT NULL AND D.ETABLISSEMENT_ID = :ETABLISSEMENT_ID");
            ordre = T(" ORDER BY 6");
            break;
        case Presentation::Activite:
            colonnes = T("-1, -1, A.ACTIVITE_ID, -1, CONCAT(A.CODE, ' - ', A.LIBELLE), A.CODE, '', ''");
            service = T(" AND A.ACTIVITE_ID IS NOT NULL AND A.ETABLISSEMENT_ID = :ETABLISSEMENT_ID");
            ordre = T(" ORDER BY 6");
            break;
    }
    // Valid lines are offered even with all their amounts at zero, whereas lire keeps lines with
    // some movement. An element picked here can therefore give an empty situation. The sort clause
    // has to come last, after the restrictions.
    const QString sql = T("SELECT DISTINCT ") + colonnes + T(kJointures) + service +
                        T(" AND (I.VALIDE = 'O' OR I.RECETTES_BRUTES <> 0 OR I.ANNULATIONS_RECETTES <> 0 OR I.BUDGETISE <> 0 "
                          "OR I.RECETTES_EN_COURS <> 0 OR I.RECETTES_BRUTES_EXTOURNE <> 0 OR I.RECETTES_EN_COURS_EXTOURNE <> 0 "
                          "OR I.BUDGETISE_EXTOURNE <> 0)") +
                        T(kRestrictions) + ordre;
    auto q = db::OpenStatement(dm_.MyConnection(), sql,
                               {{T("ETABLISSEMENT_ID"), session_.etablissementId}, {T("RS"), restrictions_.service},
                                {T("RD"), restrictions_.domaine}, {T("RA"), restrictions_.activite}});
    std::vector<ElementSituation> out;
    // Column 4 is the label; the four ids before it fill the element in the order service, domain,
    // activity, account.
    for (q->First(); !q->Eof(); q->Next())
        out.push_back({q->Fields(4).AsString(),
                       {entier(q->Fields(0)), entier(q->Fields(1)), entier(q->Fields(2)), entier(q->Fields(3))}});
    return out;
}

// Reads the budget lines of revenue services that have some movement, within the user's
// restrictions. With filtre false the selection is ignored and the whole establishment is read, as
// the recaps need. No order is asked of the server; grouper sorts later.
std::vector<TdmSituationRecettes::LigneBudget> TdmSituationRecettes::lire(const OptionsSituation& o, bool filtre) {
    QString sql = T("SELECT I.SERVICE_ID, SR.SERVICE_REFERENCE_ID, SR.ORDRE, I.DOMAINE_ID, I.ACTIVITE_ID, SR.CODE, SR.LIBELLE, "
                    "COALESCE(SR.TYPE_SERVICE, ''), D.CODE, D.LIBELLE, A.CODE, A.LIBELLE, CR.NUMERO, CR.LIBELLE, "
                    "I.BUDGETISE, I.RECETTES_BRUTES, I.ANNULATIONS_RECETTES, I.RECETTES_EN_COURS, I.BUDGETISE_EXTOURNE, "
                    "I.RECETTES_BRUTES_EXTOURNE, I.RECETTES_EN_COURS_EXTOURNE") +
                  T(kJointures) + T(" AND S.UTILISATION = 'R'") + T(kMouvementee) + T(kRestrictions);
    db::NamedValues v{{T("ETABLISSEMENT_ID"), session_.etablissementId}, {T("RS"), restrictions_.service},
                      {T("RD"), restrictions_.domaine}, {T("RA"), restrictions_.activite}};
    // An id of the chosen element; 0 (a budget line's missing part) chooses the lines without one.
    const auto egal = [&](const char* colonne, const char* nom, int id) {
        // For a budget line chosen with service 5, domain 0, activity 0 and account 12, this gives
        // two equalities and two IS NULL. An equality with 0 would match nothing, since the column
        // is null. The parameter is added along with its placeholder, so the two lists stay in
        // step.
        if (id == 0) {
            sql += T(" AND %1 IS NULL").arg(QString::fromLatin1(colonne));
        } else {
            sql += T(" AND %1 = :%2").arg(QString::fromLatin1(colonne), QString::fromLatin1(nom));
            v.push_back({QString::fromLatin1(nom), id});
        }
    };
    // Ensemble matches neither branch and adds no condition, so it reads the same lines as a
    // recap.
    if (filtre && o.selection == Selection::UnElement) {
        switch (o.presentation) {
            case Presentation::Service:
                egal("I.SERVICE_ID", "SERVICE_ID", o.element.service);
                break;
            case Presentation::LigneBudgetaire:
                // All four parts are needed: leaving out one that is 0 would let in the service's
                // lines that do have a domain or an activity.
                egal("I.SERVICE_ID", "SERVICE_ID", o.element.service);
                egal("I.DOMAINE_ID", "DOMAINE_ID", o.element.domaine);
                egal("I.ACTIVITE_ID", "ACTIVITE_ID", o.element.activite);
                egal("I.COMPTE_ID", "COMPTE_ID", o.element.compte);
                break;
            case Presentation::Domaine:
                egal("I.DOMAINE_ID", "DOMAINE_ID", o.element.domaine);
                break;
            case Presentation::Activite:
                egal("I.ACTIVITE_ID", "ACTIVITE_ID", o.element.activite);
                break;
        }
    } else if (filtre && (o.selection == Selection::CommencantPar || o.selection == Selection::Contenant)) {
        // Lines without the code searched on drop out, because LIKE is not true on a null.
        const QString colonne = o.presentation == Presentation::Activite ? T("A.CODE") : T("D.CODE");
        sql += T(" AND ") + db::LikeCondition(T("UPPER(%1)").arg(colonne), T("CODE"));
        // Trimmed and put in upper case to agree with the UPPER on the column, so the search does
        // not depend on how the user typed the code.
        v.push_back({T("CODE"), db::LikePattern(o.code.trimmed().toUpper(), o.selection == Selection::CommencantPar
                                                                                 ? db::LikeMatch::StartsWith
                                                                                 : db::LikeMatch::Contains)});
    }
    auto q = db::OpenStatement(dm_.MyConnection(), sql, v);
    std::vector<LigneBudget> out;
    for (q->First(); !q->Eof(); q->Next()) {
        LigneBudget l;
        l.serviceId = entier(q->Fields(0));
        l.serviceReferenceId = entier(q->Fields(1));
        l.ordre = entier(q->Fields(2));
        l.domaineId = entier(q->Fields(3));
        l.activiteId = entier(q->Fields(4));
        l.scode = texte(q->Fields(5));
        l.slibelle = texte(q->Fields(6));
        l.typeService = texte(q->Fields(7));
        l.dcode = texte(q->Fields(8));
        l.dlibelle = texte(q->Fields(9));
        l.acode = texte(q->Fields(10));
        l.alibelle = texte(q->Fields(11));
        l.compte = texte(q->Fields(12));
        l.clibelle = texte(q->Fields(13));
        const auto m = [&](int i) { return q->Fields(i).AsCurrency(); };
        // The positions follow the SELECT list above, where the amounts start at 14; a column
        // added before them shifts all of these.
        const Currency b = m(14), rb = m(15), an = m(16), rc = m(17), be = m(18), rbe = m(19), rce = m(20);
        // Net revenues are gross less cancellations: 120 gross with 20 cancelled gives 100. The
        // two zeros at the end are the shortfall and surplus, which Solder fills below.
        l.annee = {b, rb, an, rb - an, rc, Currency(), Currency()};
        // Each amount is tested by itself, not their sum, so amounts that offset each other still
        // count as a movement.
        l.dansAnnee = !b.isZero() || !rb.isZero() || !an.isZero() || !rc.isZero();
        // The reversal part has no cancellations column, so its net is its gross.
        l.extourne = {be, rbe, Currency(), rbe, rce, Currency(), Currency()};
        l.dansExtourne = !be.isZero() || !rbe.isZero() || !rce.isZero();
        // Balanced line by line here. PreparerSituationDomaineActivite sums these values as they
        // are for its service totals; the other builders balance again after grouping.
        Solder(l.annee);
        Solder(l.extourne);
        out.push_back(std::move(l));
    }
    return out;
}

namespace {

// The year's part of the lines that take part in it, then their reversal part.
std::vector<LigneSituation> parts(const std::vector<TdmSituationRecettes::LigneBudget>& budget) {
    // The lambda copies the codes, labels and ids that both parts of a budget line have in common.
    // It sets neither the amounts nor sextourne, which depend on the part.
    return expense_situation::EnParties<LigneSituation>(budget, [](const TdmSituationRecettes::LigneBudget& b) {
        LigneSituation l;
        l.serviceReferenceId = b.serviceReferenceId;
        l.serviceId = b.serviceId;
        l.ordre = b.ordre;
        l.domaineId = b.domaineId;
        l.activiteId = b.activiteId;
        l.scode = b.scode;
        // PreparerRecapService cuts the label out of this text by length, so the code and the
        // three characters after it have to stay as they are.
        l.slib = b.scode + T(" - ") + b.slibelle;
        l.typeService = b.typeService;
        l.dcode = b.dcode;
        l.acode = b.acode;
        l.dlib = b.dlibelle;
        l.alib = b.alibelle;
        l.compte = b.compte;
        // Left empty when the line has no account, so that no lone dash is shown.
        l.clib = b.compte.isEmpty() ? QString() : b.compte + T(" - ") + b.clibelle;
        return l;
    });
}

}  // namespace

// Detail by service, for a service selection or one budget line: a row per account, or per domain,
// activity and account.
Situation TdmSituationRecettes::PreparerSituationService(const OptionsSituation& o) {
    Situation s{TypeSituation::Service, o, {}};
    std::vector<LigneSituation> p = parts(lire(o, true));
    const bool ligne = o.presentation == Presentation::LigneBudgetaire;
    for (LigneSituation& l : p) {
        // The single blank makes the type of service equal on all rows, so it plays no part in
        // grouping or order when budget lines are shown.
        if (ligne) l.typeService = T(" ");
        // Has to be done before grouping: rows merged by account would otherwise show the domain
        // and activity of the first line among them.
        if (o.comptesUniquement) l.dcode = l.acode = l.dlib = l.alib = QString();
    }
    s.lignes = grouper(
        p,
        [&o](const LigneSituation& l) {
            return o.comptesUniquement ? Cle{l.typeService, num(l.serviceReferenceId), l.scode, l.compte}
                                       : Cle{l.typeService, num(l.serviceReferenceId), l.dcode, l.acode, l.compte};
        },
        [&o](const LigneSituation& l) {
            return o.comptesUniquement ? Cle{l.typeService, num(l.ordre), l.scode, l.compte}
                                       : Cle{l.typeService, num(l.ordre), l.scode, l.dcode, l.acode, l.compte};
        });
    // After the sum, so the lines merged in a row offset each other: one 20 short and one 30 over,
    // on the same account, give a surplus of 10.
    solder(s.lignes);
    return s;
}

// One row per service, whose shortfall and surplus are sums over its inner groups. Both can be
// filled at once: inner groups 20 short and 30 over give 20 and 30, not a surplus of 10.
Situation TdmSituationRecettes::PreparerRecapService(const OptionsSituation& o) {
    Situation s{TypeSituation::RecapService, o, {}};
    // Inner groups: one per budget line's codes, their own shortfall and surplus; then summed per service.
    std::vector<LigneSituation> internes = grouper(
        parts(lire(o, false)),
        [](const LigneSituation& l) { return Cle{l.typeService, num(l.serviceReferenceId), l.scode, l.dcode, l.acode, l.compte}; },
        [](const LigneSituation& l) { return Cle{l.typeService, num(l.ordre), l.scode, l.dcode, l.acode, l.compte}; });
    // Has to stand between the two groupings. There is no such call after the second one, as it
    // would offset the inner groups against each other.
    solder(internes);
    for (LigneSituation& l : internes) {
        // Drops the code and the three characters of " - ", then puts the code back with a shorter
        // separator: "AP - Divers" becomes "AP- Divers".
        l.slib = l.scode + T("- ") + l.slib.mid(l.scode.size() + 3);
        if (o.presentation != Presentation::Service) l.typeService = T(" ");
        // The inner grouping is done by now and the outer key uses none of these columns, so this
        // changes what the rows show and no amount.
        if (o.comptesUniquement) l.dcode = l.acode = l.dlib = l.alib = l.compte = QString();
    }
    s.lignes = grouper(
        internes, [](const LigneSituation& l) { return Cle{l.typeService, num(l.serviceReferenceId)}; },
        [](const LigneSituation& l) { return Cle{l.typeService, num(l.ordre), l.scode}; });
    return s;
}

// Detail by domain or activity, then by service. Each row also carries totauxDA, the total of its
// service within that domain or activity, so the total can be shown beside the rows.
Situation TdmSituationRecettes::PreparerSituationDomaineActivite(const OptionsSituation& o) {
    Situation s{TypeSituation::DomaineActivite, o, {}};
    const bool parActivite = o.presentation == Presentation::Activite;
    // Asks for the other axis: activities under a domain, domains under an activity. The accounts
    // are shown or hidden together with it.
    const bool detail = parActivite ? o.avecDomaine : o.avecActivite;
    std::vector<LigneSituation> p = parts(lire(o, true));
    // The service's totals within a key, and its shortfall and surplus summed line by line.
    std::map<Cle, Montants, bool (*)(const Cle&, const Cle&)> totaux(&avant);
    // Made of ids and not of codes, because the loop below blanks codes and leaves the ids alone.
    // The same function can then find the totals again from a grouped row.
    const auto cleService = [parActivite](const LigneSituation& l) {
        return Cle{l.sextourne, num(l.serviceId), num(parActivite ? l.activiteId : l.domaineId)};
    };
    for (const LigneSituation& l : p) Cumuler(totaux[cleService(l)], l.montants);
    for (LigneSituation& l : p) {
        l.typeService = T(" ");
        l.clib = T(" ");
        // Without detail, accounts and the other axis would differ inside a group, so they are
        // cleared before the rows are merged.
        if (!detail) {
            l.compte.clear();
            if (parActivite) l.dcode = l.dlib = QString();
            else l.acode = l.alib = QString();
        }
    }
    s.lignes = grouper(
        p,
        [parActivite, detail](const LigneSituation& l) {
            // The chosen axis leads the key and the other one comes after the service, so one pair
            // of functions serves both presentations.
            const QString cle = parActivite ? l.acode : l.dcode, autre = parActivite ? l.dcode : l.acode;
            return detail ? Cle{cle, l.scode, autre, l.compte} : Cle{cle, l.scode};
        },
        [parActivite, detail](const LigneSituation& l) {
            const QString cle = parActivite ? l.acode : l.dcode, autre = parActivite ? l.dcode : l.acode;
            return detail ? Cle{cle, num(l.ordre), l.scode, autre, l.compte} : Cle{cle, num(l.ordre), l.scode};
        });
    solder(s.lignes);
    // A grouped row is a copy of one of the rows summed above, with the same ids, so its key is
    // already in the map and the lookup adds no new entry.
    for (LigneSituation& l : s.lignes) l.totauxDA = totaux[cleService(l)];
    return s;
}

// One row per domain or activity over all services, the lines without one being gathered under an
// empty code that sorts first in its part.
Situation TdmSituationRecettes::PreparerRecapDomaineActivite(const OptionsSituation& o) {
    Situation s{TypeSituation::RecapDomaineActivite, o, {}};
    const bool parActivite = o.presentation == Presentation::Activite;
    std::vector<LigneSituation> p = parts(lire(o, false));
    for (LigneSituation& l : p) {
        l.typeService = T(" ");
        // Nothing of the service or account may stay, since the merged row would show those of its
        // first line.
        l.scode = l.slib = l.compte = l.clib = QString();
        l.serviceReferenceId = l.serviceId = l.ordre = 0;
        if (parActivite) l.dcode = l.dlib = QString();
        else l.acode = l.alib = QString();
    }
    const auto cle = [parActivite](const LigneSituation& l) { return Cle{parActivite ? l.acode : l.dcode}; };
    s.lignes = grouper(p, cle, cle);
    // Balanced on the whole domain or activity, so its services offset each other, unlike in the
    // recap by service, where the balances of the inner groups are added up.
    solder(s.lignes);
    return s;
}

// The recap is tested first because it exists for both services and domains or activities; the
// presentation then chooses between the two detailed builders.
Situation TdmSituationRecettes::Preparer(const OptionsSituation& o) {
    if (o.selection == Selection::Recapitulatif) return PreparerRecapitulatif(o);
    const bool parService = o.presentation == Presentation::Service || o.presentation == Presentation::LigneBudgetaire;
    return parService ? PreparerSituationService(o) : PreparerSituationDomaineActivite(o);
}

// Looks at the presentation and not at the selection, so a direct call gives a recap whatever
// selection the options hold.
Situation TdmSituationRecettes::PreparerRecapitulatif(const OptionsSituation& o) {
    const bool parService = o.presentation == Presentation::Service || o.presentation == Presentation::LigneBudgetaire;
    return parService ? PreparerRecapService(o) : PreparerRecapDomaineActivite(o);
}

}  // namespace qor::pilvo::revenue_situation
