/*
 * Turns the budget lines of one establishment into the rows of an expense situation. Construire
 * chooses one of four builders from the selection and the presentation; each builder reads the
 * moved lines with lire, splits them with partsDe into a year part and a reversal part, and hands
 * them to regrouper with its own rules for shaping, grouping and ordering. SQL does the filtering,
 * while sums and order are worked out in memory. Elements offers the choices that lire can later
 * filter on, and three separate checks tell whether operations are still pending. The session's
 * establishment, kept at construction, limits every query.
 */
#include "pilvo/expense_situation/expense_situation.h"

#include <algorithm>
#include <map>
#include <tuple>

#include "framework/main_data_module.h"
#include "framework/session_context.h"
#include "platform/db/statement.h"

namespace qor::pilvo::expense_situation {

// Adds position by position, the two derived amounts included. That stays right because they are
// plain sums and differences: remainders of 60 (100 - 40) and 30 (50 - 20) add up to 90, which is
// also 150 - 60.
void Cumuler(Montants& total, const Montants& m) {
    for (size_t i = 0; i < m.size(); ++i) total[i] += m[i];
}

// One budget line (one row of IMPUTATIONS) with its codes and counters.
struct TdmSituationDepenses::LigneBudget {
    // Identifies the service by its reference, not by its row in SERVICES; ordre is the service's
    // rank in the lists.
    int serviceReferenceId = 0, ordre = 0;
    QString scode, slibelle, typeService;
    QString dcode, dlibelle, acode, alibelle;
    QString compte, clibelle;  // empty number: the part without account
    // Both hold, in this order: budget, gross charges, reversals, net charges, commitments in
    // progress, liquidations in progress, remainder. lire fills them and Cumuler adds them by
    // position, so the order must be the same everywhere.
    Montants annee{}, extourne{};
    // Tell which of the two parts moved; a line can have both and then gives two rows.
    bool dansAnnee = false, dansExtourne = false;
};

namespace {

// The account joins are LEFT JOINs so that a budget line without account is still read, with a
// NULL number. The text ends inside its WHERE clause, with no ORDER BY, because lire appends
// further AND conditions that use the aliases I, D and A.
const char* const kLignes =
    "SELECT SR.SERVICE_REFERENCE_ID, SR.CODE AS SCODE, SR.LIBELLE AS SLIBELLE, SR.ORDRE, "
    "COALESCE(SR.TYPE_SERVICE, '') AS TYPE_SERVICE, D.CODE AS DCODE, D.LIBELLE AS DLIBELLE, A.CODE AS ACODE, "
    "A.LIBELLE AS ALIBELLE, CR.NUMERO, CR.LIBELLE AS CLIBELLE, I.BUDGETISE, I.CHARGES_BRUTES, I.REVERSEMENTS, "
    "I.ENGAGEMENTS_EN_COURS, I.LIQUIDATIONS_EN_COURS, I.BUDGETISE_EXTOURNE, I.CHARGES_BRUTES_EXTOURNE, "
    "I.LIQUIDATIONS_EN_COURS_EXTOURNE "
    "FROM IMPUTATIONS I "
    "JOIN SERVICES S ON S.SERVICE_ID = I.SERVICE_ID "
    "JOIN SERVICES_REFERENCES SR ON SR.SERVICE_REFERENCE_ID = S.SERVICE_REFERENCE_ID "
    "JOIN DOMAINES D ON D.DOMAINE_ID = I.DOMAINE_ID "
    "JOIN ACTIVITES A ON A.ACTIVITE_ID = I.ACTIVITE_ID "
    "LEFT JOIN COMPTES C ON C.COMPTE_ID = I.COMPTE_ID "
    "LEFT JOIN COMPTES_REFERENCES CR ON CR.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID "
    "WHERE SR.ETABLISSEMENT_ID = :ETABLISSEMENT_ID AND S.UTILISATION = 'D'";

// A line that moved: one of its counters is not zero.
const char* const kMouvementee =
    " AND (I.CHARGES_BRUTES <> 0 OR I.REVERSEMENTS <> 0 OR I.ENGAGEMENTS_EN_COURS <> 0 OR "
    "I.LIQUIDATIONS_EN_COURS <> 0 OR I.BUDGETISE <> 0 OR I.CHARGES_BRUTES_EXTOURNE <> 0 OR "
    "I.LIQUIDATIONS_EN_COURS_EXTOURNE <> 0 OR I.BUDGETISE_EXTOURNE <> 0)";

// Any value other than zero counts, a negative one too.
bool nonNul(const Montants& m) {
    return std::any_of(m.begin(), m.end(), [](Currency c) { return !c.isZero(); });
}

// NULL becomes an empty text. For the account number, that emptiness is what later marks the part
// without account.
QString texte(db::Dataset& q, const char* nom) {
    const db::Field& f = q.FieldByName(QString::fromLatin1(nom));
    return f.IsNull() ? QString() : f.AsString();
}

// Codes compare as the server's collation does: without regard to letter case.
int comparer(const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseInsensitive); }

// The order of a query: the columns to compare, in turn.
using Cle = std::vector<QString>;

// Compares column by column and stops at the first difference; if all shared columns are equal,
// the shorter key comes first. It serves both to find a group and to sort, so codes differing only
// in letter case, such as "AP" and "ap", fall into one group.
bool avant(const Cle& a, const Cle& b) {
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        const int c = comparer(a[i], b[i]);
        if (c != 0) return c < 0;
    }
    return a.size() < b.size();
}

// Makes a number sort properly as text: 2 gives "001000000002" and 10 gives "001000000010",
// whereas "10" alone would come before "2". The added billion keeps negatives down to -1000000000
// in order, -5 giving "000999999995", and the LL suffix makes the sum in 64 bits so that a large
// int cannot overflow.
QString ordre(int n) { return QStringLiteral("%1").arg(n + 1000000000LL, 12, 10, QLatin1Char('0')); }

}  // namespace

TdmSituationDepenses::TdmSituationDepenses(TdmMain& dm, const SessionContext& session)
    : dm_(dm), etablissement_(session.etablissementId), exercice_(session.anneeExercice) {}

// True when at least one DAO hangs on a reception whose CONFIRME is 'N'; a NULL there does not
// count. One row is enough for the answer, hence LIMIT 1.
bool TdmSituationDepenses::IsDAOenAttente() {
    try {
        return db::Exists(dm_.MyConnection(),
                          QStringLiteral("SELECT D.DAO_ID FROM DAO D JOIN RECEPTIONS R ON R.RECEPTION_ID = D.RECEPTION_ID "
                                         "WHERE R.ETABLISSEMENT_ID = :ETABLISSEMENT_ID AND R.CONFIRME = 'N' LIMIT 1"),
                          {{QStringLiteral("ETABLISSEMENT_ID"), etablissement_}});
    } catch (const std::exception& e) {
        dm_.Log('E', QStringLiteral("PILVO : Erreur à la lecture des DAO"),
                QString::fromUtf8(e.what()) + QStringLiteral(" TdmMain.IsDAOenAttente"));
        // Rethrown after logging, so that a failed read is not taken for "nothing pending".
        throw;
    }
}

// Counts supplies not flagged as anticipated and not confirmed, in series whose ENGAGEMENT is 'O'.
// The IS NULL test is needed because in SQL NULL <> 'O' is not true, and rows never given an
// answer would be left out.
bool TdmSituationDepenses::ApproEnAttente() {
    try {
        return db::ScalarInteger(dm_.MyConnection(),
                                 QStringLiteral("SELECT COUNT(*) FROM APPROVISIONNEMENTS A "
                                                "JOIN SERIES S ON S.SERIE_ID = A.SERIE_ID "
                                                "WHERE S.ETABLISSEMENT_ID = :ETABLISSEMENT_ID AND A.ANTICIPE = 'N' "
                                                "AND (A.CONFIRME IS NULL OR A.CONFIRME <> 'O') AND S.ENGAGEMENT = 'O'"),
                                 {{QStringLiteral("ETABLISSEMENT_ID"), etablissement_}}) > 0;
    } catch (const std::exception& e) {
        dm_.Log('E', QStringLiteral("PILVO : Erreur à la lecture des Approvisionnements"),
                QString::fromUtf8(e.what()) + QStringLiteral(" TfrmSituationDepensesEngagees.ApproEnAttente"));
        throw;
    }
}

// A re-imputation is pending while it has neither certificate nor number. It is tied to the
// establishment only through its liquidation, hence the two joins.
bool TdmSituationDepenses::ReImputNonEdit() {
    try {
        return db::ScalarInteger(dm_.MyConnection(),
                                 QStringLiteral("SELECT COUNT(*) FROM REIMPUTATIONS R "
                                                "JOIN LIQUIDATIONS_IMPUTATIONS LI "
                                                "ON LI.LIQUIDATION_IMPUTATION_ID = R.LIQUIDATION_IMPUTATION_ID "
                                                "JOIN LIQUIDATIONS L ON L.LIQUIDATION_ID = LI.LIQUIDATION_ID "
                                                "WHERE L.ETABLISSEMENT_ID = :ETABLISSEMENT_ID "
                                                "AND R.CERTIFICAT_REIMPUTATION_ID IS NULL AND R.NUMERO IS NULL "
                                                "AND R.LIQUIDATION_IMPUTATION_ID IS NOT NULL"),
                                 {{QStringLiteral("ETABLISSEMENT_ID"), etablissement_}}) > 0;
    } catch (const std::exception& e) {
        dm_.Log('E', QStringLiteral("PILVO : Erreur à la lecture des Reimputations"),
                QString::fromUtf8(e.what()) + QStringLiteral(" TfrmSituationDepensesEngagees.ReImputNonEdit"));
        throw;
    }
}

// Lists what the user can choose for a presentation, each entry once however many budget lines
// share it. The four SELECTs must keep the same column order, three identifiers, the text, then
// the sort keys K1 to K3, because the reading loop takes columns by position and the ORDER BY is
// common. An identifier that does not apply is -1.
std::vector<ElementSituation> TdmSituationDepenses::Elements(Presentation presentation) {
    QString sql;
    switch (presentation) {
        case Presentation::Service:
            // LPAD makes the rank sort as a number: 2 becomes 000000000002 and comes before
            // 000000000010.
            sql = QStringLiteral(
                "SELECT DISTINCT S.SERVICE_ID, -1, -1, CONCAT(SR.CODE, ' - ', SR.LIBELLE) AS TEXTE, "
                "COALESCE(SR.TYPE_SERVICE, '') AS K1, LPAD(SR.ORDRE, 12, '0') AS K2, SR.CODE AS K3 ");
            break;
        case Presentation::LigneBudgetaire:
            // The only presentation with all three identifiers, since a budget line is a service,
            // a domain and an activity together.
            sql = QStringLiteral(
                "SELECT DISTINCT S.SERVICE_ID, D.DOMAINE_ID, A.ACTIVITE_ID, "
                "CONCAT(SR.CODE, ' - ', D.CODE, ' - ', A.CODE) AS TEXTE, SR.CODE AS K1, D.CODE AS K2, A.CODE AS K3 ");
            break;
        case Presentation::Domaine:
            sql = QStringLiteral("SELECT DISTINCT -1, D.DOMAINE_ID, -1, CONCAT(D.CODE, ' - ', D.LIBELLE) AS TEXTE, "
                                 "D.CODE AS K1, '' AS K2, '' AS K3 ");
            break;
        case Presentation::Activite:
            sql = QStringLiteral("SELECT DISTINCT -1, -1, A.ACTIVITE_ID, CONCAT(A.CODE, ' - ', A.LIBELLE) AS TEXTE, "
                                 "A.CODE AS K1, '' AS K2, '' AS K3 ");
            break;
    }
    sql += QStringLiteral(
        "FROM IMPUTATIONS I JOIN SERVICES S ON S.SERVICE_ID = I.SERVICE_ID "
        "JOIN SERVICES_REFERENCES SR ON SR.SERVICE_REFERENCE_ID = S.SERVICE_REFERENCE_ID "
        "JOIN DOMAINES D ON D.DOMAINE_ID = I.DOMAINE_ID JOIN ACTIVITES A ON A.ACTIVITE_ID = I.ACTIVITE_ID "
        "WHERE SR.ETABLISSEMENT_ID = :ETABLISSEMENT_ID AND S.UTILISATION = 'D'");
    // The same condition as in lire, so an element offered here has at least one line to show when
    // it is chosen.
    sql += QString::fromLatin1(kMouvementee);
    sql += QStringLiteral(" ORDER BY K1, K2, K3");
    auto q = db::OpenStatement(dm_.MyConnection(), sql, {{QStringLiteral("ETABLISSEMENT_ID"), etablissement_}});
    std::vector<ElementSituation> out;
    for (q->First(); !q->Eof(); q->Next()) {
        out.push_back({q->Fields(3).AsString(),
                       {static_cast<int>(q->Fields(0).AsInteger()), static_cast<int>(q->Fields(1).AsInteger()),
                        static_cast<int>(q->Fields(2).AsInteger())}});
    }
    return out;
}

// Reads the moved lines, in no set order, and works out their amounts. With filtre false the
// selection in the options is ignored, which is how the recapitulations cover the whole
// establishment. A selection other than one element or a code adds no condition.
std::vector<TdmSituationDepenses::LigneBudget> TdmSituationDepenses::lire(const OptionsSituation& o, bool filtre) {
    QString sql = QString::fromLatin1(kLignes) + QString::fromLatin1(kMouvementee);
    // Grows along with the SQL: each value is added next to the condition that names it, so no
    // parameter is bound without its placeholder.
    db::NamedValues valeurs{{QStringLiteral("ETABLISSEMENT_ID"), etablissement_}};
    if (filtre && o.selection == Selection::UnElement) {
        // The chosen element's identifiers: those that apply to the presentation.
        if (o.presentation == Presentation::Service || o.presentation == Presentation::LigneBudgetaire) {
            sql += QStringLiteral(" AND I.SERVICE_ID = :SERVICE_ID");
            valeurs.push_back({QStringLiteral("SERVICE_ID"), o.element.service});
        }
        if (o.presentation == Presentation::LigneBudgetaire || o.presentation == Presentation::Domaine) {
            sql += QStringLiteral(" AND I.DOMAINE_ID = :DOMAINE_ID");
            valeurs.push_back({QStringLiteral("DOMAINE_ID"), o.element.domaine});
        }
        if (o.presentation == Presentation::LigneBudgetaire || o.presentation == Presentation::Activite) {
            sql += QStringLiteral(" AND I.ACTIVITE_ID = :ACTIVITE_ID");
            valeurs.push_back({QStringLiteral("ACTIVITE_ID"), o.element.activite});
        }
    } else if (filtre && (o.selection == Selection::CommencantPar || o.selection == Selection::Contenant)) {
        // A code is matched against the activity only when presenting by activity; every other
        // presentation, by service included, matches it against the domain.
        const QString colonne = o.presentation == Presentation::Activite ? QStringLiteral("A.CODE") : QStringLiteral("D.CODE");
        // LOCATE counts from 1, so = 1 means "begins with" and > 0 means "contains". Typing "b1"
        // searches for "B1": in "AB12" it is found at 2, which Contenant keeps and CommencantPar
        // rejects. Unlike LIKE, it takes % and _ as ordinary characters.
        sql += QStringLiteral(" AND LOCATE(:CODE, UPPER(%1)) %2").arg(colonne,
                                                                       o.selection == Selection::CommencantPar
                                                                           ? QStringLiteral("= 1")
                                                                           : QStringLiteral("> 0"));
        valeurs.push_back({QStringLiteral("CODE"), o.code.trimmed().toUpper()});
    }
    auto q = db::OpenStatement(dm_.MyConnection(), sql, valeurs);
    std::vector<LigneBudget> out;
    for (q->First(); !q->Eof(); q->Next()) {
        LigneBudget l;
        l.serviceReferenceId = static_cast<int>(q->FieldByName(QStringLiteral("SERVICE_REFERENCE_ID")).AsInteger());
        l.ordre = static_cast<int>(q->FieldByName(QStringLiteral("ORDRE")).AsInteger());
        l.scode = texte(*q, "SCODE");
        l.slibelle = texte(*q, "SLIBELLE");
        l.typeService = texte(*q, "TYPE_SERVICE");
        l.dcode = texte(*q, "DCODE");
        l.dlibelle = texte(*q, "DLIBELLE");
        l.acode = texte(*q, "ACODE");
        l.alibelle = texte(*q, "ALIBELLE");
        l.compte = texte(*q, "NUMERO");
        l.clibelle = texte(*q, "CLIBELLE");
        const auto m = [&](const char* n) { return q->FieldByName(QString::fromLatin1(n)).AsCurrency(); };
        const Currency b = m("BUDGETISE"), cb = m("CHARGES_BRUTES"), rv = m("REVERSEMENTS"),
                       en = m("ENGAGEMENTS_EN_COURS"), lq = m("LIQUIDATIONS_EN_COURS");
        // With a budget of 1000, gross charges 300, reversals 50, commitments 100 and liquidations
        // 200, the net is 250 and the remainder 1000 - 300 + 50 - 100 - 200 = 450. Reversals are
        // added back because they reduce the charges.
        l.annee = {b, cb, rv, cb - rv, en, lq, b - cb + rv - en - lq};
        // Tests the five counters read, not the remainder: a budget of 100 wholly spent leaves 0
        // but has moved. The two zeros only fill the array.
        l.dansAnnee = nonNul({b, cb, rv, en, lq, Currency(), Currency()});
        const Currency be = m("BUDGETISE_EXTOURNE"), cbe = m("CHARGES_BRUTES_EXTOURNE"),
                       lqe = m("LIQUIDATIONS_EN_COURS_EXTOURNE");
        // The reversal part has no counters for reversals or commitments, so those positions stay
        // zero and the net equals the gross. A budget of 500 with charges of 120 and liquidations
        // of 80 leaves 300.
        l.extourne = {be, cbe, Currency(), cbe, Currency(), lqe, be - cbe - lqe};
        l.dansExtourne = nonNul({be, cbe, lqe, Currency(), Currency(), Currency(), Currency()});
        out.push_back(std::move(l));
    }
    return out;
}

namespace {

// How one of the four queries groups and orders its rows.
struct Regroupement {
    // The row a budget line contributes to (its amounts are set by the caller), and its group key.
    std::function<LigneSituation(const LigneSituation&)> ligne;
    // Receives the row already shaped by ligne, so a field blanked there no longer separates
    // groups.
    std::function<Cle(const LigneSituation&)> groupe;
    // Kept apart from the group key because rows are ordered by the service's rank, which plays no
    // part in deciding what is summed.
    std::function<Cle(const LigneSituation&)> ordre;
};

}  // namespace

// Each budget line gives its year's part and its reversal part (when they moved); rows of one group
// are summed, then ordered.
static std::vector<LigneSituation> regrouper(const std::vector<LigneSituation>& parts, const Regroupement& r) {
    std::vector<LigneSituation> lignes;
    // Maps a key to a position in lignes rather than to an address, since adding rows can move the
    // vector's contents.
    std::map<Cle, size_t, bool (*)(const Cle&, const Cle&)> index(&avant);
    for (const LigneSituation& p : parts) {
        LigneSituation l = r.ligne(p);
        Cle cle = r.groupe(l);
        // Put first in every key, so that a year part and a reversal part are never summed
        // together, whatever the builder's own grouping.
        cle.insert(cle.begin(), l.sextourne);
        const auto it = index.find(cle);
        if (it == index.end()) {
            // The size is taken before the row is added, which makes it the new row's position;
            // this must stay ahead of the push_back.
            index.emplace(cle, lignes.size());
            lignes.push_back(std::move(l));
        } else {
            // Only amounts are added; codes and labels stay those of the first part met in the
            // group.
            Cumuler(lignes[it->second].montants, p.montants);
        }
    }
    // The part's letter leads here too, so all year rows ("N") come before the reversal rows
    // ("O"). The sort is stable: rows with equal keys keep the order in which their groups first
    // appeared.
    std::stable_sort(lignes.begin(), lignes.end(), [&](const LigneSituation& a, const LigneSituation& b) {
        Cle ka = r.ordre(a), kb = r.ordre(b);
        ka.insert(ka.begin(), a.sextourne);
        kb.insert(kb.begin(), b.sextourne);
        return avant(ka, kb);
    });
    return lignes;
}

// Declared ahead because the builders below call it before its definition at the end.
static std::vector<LigneSituation> partsDe(const std::vector<TdmSituationDepenses::LigneBudget>& budget);

// One row per service, domain and activity, split by account on request. Take two lines alike
// except for the account, 10 on 6068 and 5 without account: without accounts they give one row of
// 15, with accounts two rows.
Situation TdmSituationDepenses::ConstruireSituationService(const OptionsSituation& o) {
    Situation s{TypeSituation::Service, o, {}};
    // Asking for accounts alone implies showing them, even if avecComptes is off.
    const bool comptes = o.avecComptes || o.comptesUniquement;
    Regroupement r;
    r.ligne = [&o, comptes](const LigneSituation& p) {
        LigneSituation l = p;
        l.dlib = p.dcode + QLatin1Char(' ') + p.domaineLibelle;
        l.alib = p.activiteLibelle;
        if (!comptes) {
            // The same blank for every line makes the account drop out of the grouping.
            l.compte = QStringLiteral(" ");
            l.clib = QStringLiteral(" ");
        } else if (p.compte.isEmpty()) {
            // A visible mark for the part without account, which keeps its own row beside the real
            // numbers.
            l.compte = QStringLiteral("NULL");
            l.clib = QString();
        }
        if (o.comptesUniquement) {
            // Grouped by account alone: no domain or activity belongs to the row.
            l.dcode = l.acode = l.dlib = l.alib = l.domaineLibelle = l.activiteLibelle = QString();
        }
        return l;
    };
    r.groupe = [&o](const LigneSituation& l) {
        // The service stays in the key, so the same account used by two services gives two rows.
        if (o.comptesUniquement) return Cle{l.typeService, QString::number(l.serviceReferenceId), l.scode, l.compte};
        return Cle{l.typeService, QString::number(l.serviceReferenceId), l.scode, l.dcode, l.acode, l.compte};
    };
    // Serves both groupings: with accounts alone, domain and activity are empty in all rows, and
    // the account decides next after the service.
    r.ordre = [](const LigneSituation& l) { return Cle{l.typeService, ordre(l.ordre), l.scode, l.dcode, l.acode, l.compte}; };
    s.lignes = regrouper(partsDe(lire(o, true)), r);
    return s;
}

// One row per service and part, summing all its domains, activities and accounts.
Situation TdmSituationDepenses::ConstruireRecapService(const OptionsSituation& o) {
    Situation s{TypeSituation::RecapService, o, {}};
    Regroupement r;
    r.ligne = [](const LigneSituation& p) {
        LigneSituation l = p;
        // The summed row starts as a copy of the first part, so whatever is not cleared would show
        // that line's domain and activity as if they were the whole row's.
        l.dcode = l.acode = l.dlib = l.alib = l.domaineLibelle = l.activiteLibelle = QString();
        l.compte = l.clib = QStringLiteral(" ");
        return l;
    };
    r.groupe = [](const LigneSituation& l) { return Cle{l.typeService, QString::number(l.serviceReferenceId)}; };
    r.ordre = [](const LigneSituation& l) { return Cle{l.typeService, ordre(l.ordre), l.scode}; };
    // Reads unfiltered: an element or a code left in the options has no effect on the totals.
    s.lignes = regrouper(partsDe(lire(o, false)), r);
    return s;
}

// Rows go by domain, or by activity, then by service; the other of the two is a further level only
// if asked for. With avecActivite off, a service's lines of 10 and 20 on two activities of one
// domain become one row of 30.
Situation TdmSituationDepenses::ConstruireSituationDomaineActivite(const OptionsSituation& o) {
    Situation s{TypeSituation::DomaineActivite, o, {}};
    const bool parActivite = o.presentation == Presentation::Activite;
    const bool secondNiveau = parActivite ? o.avecDomaine : o.avecActivite;
    Regroupement r;
    r.ligne = [parActivite, secondNiveau](const LigneSituation& p) {
        LigneSituation l = p;
        l.dlib = p.domaineLibelle;
        l.alib = p.activiteLibelle;
        // Accounts are never shown here, so they are blanked before grouping.
        l.compte = l.clib = QStringLiteral(" ");
        if (!secondNiveau) {
            // The level not grouped on has no value of its own in the row.
            if (parActivite) l.dcode = l.dlib = l.domaineLibelle = QString();
            else l.acode = l.alib = l.activiteLibelle = QString();
        }
        return l;
    };
    r.groupe = [parActivite](const LigneSituation& l) {
        // The service enters the key by its code, where the service situation uses the reference's
        // identifier. The last component is empty in every row when the second level is off.
        return parActivite ? Cle{l.acode, l.scode, l.dcode} : Cle{l.dcode, l.scode, l.acode};
    };
    r.ordre = [parActivite](const LigneSituation& l) {
        // Within a domain or activity, services follow their type and rank as in the service
        // situation, and the code only settles ties.
        return parActivite ? Cle{l.acode, l.typeService, ordre(l.ordre), l.scode, l.dcode}
                           : Cle{l.dcode, l.typeService, ordre(l.ordre), l.scode, l.acode};
    };
    s.lignes = regrouper(partsDe(lire(o, true)), r);
    return s;
}

// One row per domain, or per activity, and per part, over all services of the establishment.
Situation TdmSituationDepenses::ConstruireRecapDomaineActivite(const OptionsSituation& o) {
    Situation s{TypeSituation::RecapDomaineActivite, o, {}};
    const bool parActivite = o.presentation == Presentation::Activite;
    Regroupement r;
    r.ligne = [parActivite](const LigneSituation& p) {
        LigneSituation l = p;
        // From here the service is wiped out entirely, as the row sums several and would otherwise
        // carry the first one's code, label and rank.
        l.typeService = QStringLiteral(" ");
        l.scode = l.slib = QString();
        l.serviceReferenceId = 0;
        l.ordre = 0;
        l.dlib = p.domaineLibelle;
        l.alib = p.activiteLibelle;
        if (parActivite) l.dcode = l.dlib = l.domaineLibelle = QString();
        else l.acode = l.alib = l.activiteLibelle = QString();
        l.compte = l.clib = QStringLiteral(" ");
        return l;
    };
    r.groupe = [parActivite](const LigneSituation& l) { return Cle{parActivite ? l.acode : l.dcode}; };
    // The single code that forms the group is also the order, so the same function serves twice.
    r.ordre = r.groupe;
    s.lignes = regrouper(partsDe(lire(o, false)), r);
    return s;
}

Situation TdmSituationDepenses::Construire(const OptionsSituation& o) {
    const bool parService = o.presentation == Presentation::Service || o.presentation == Presentation::LigneBudgetaire;
    // Tested before the presentation: a recapitulation is unfiltered and goes to other builders
    // than the detailed situations.
    if (o.selection == Selection::Recapitulatif) return ConstruireRecapitulatif(o);
    return parService ? ConstruireSituationService(o) : ConstruireSituationDomaineActivite(o);
}

// Can be asked for directly; whatever selection the options hold, both builders read every moved
// line.
Situation TdmSituationDepenses::ConstruireRecapitulatif(const OptionsSituation& o) {
    const bool parService = o.presentation == Presentation::Service || o.presentation == Presentation::LigneBudgetaire;
    return parService ? ConstruireRecapService(o) : ConstruireRecapDomaineActivite(o);
}

// The year's part ("N") of the lines whose year's counters moved, then their reversal part ("O").
static std::vector<LigneSituation> partsDe(const std::vector<TdmSituationDepenses::LigneBudget>& budget) {
    return EnParties<LigneSituation>(budget, [](const TdmSituationDepenses::LigneBudget& b) {
        // Sets only what the two parts have in common. The amounts and the part's letter are not
        // filled in here, as they differ between the year and the reversal.
        LigneSituation l;
        l.serviceReferenceId = b.serviceReferenceId;
        l.scode = b.scode;
        l.slib = b.scode + QStringLiteral("- ") + b.slibelle;
        l.ordre = b.ordre;
        l.typeService = b.typeService;
        l.dcode = b.dcode;
        l.acode = b.acode;
        l.domaineLibelle = b.dlibelle;
        l.activiteLibelle = b.alibelle;
        l.compte = b.compte;
        // Left empty without an account, so that no lone space or label stands in for a number.
        l.clib = b.compte.isEmpty() ? QString() : b.compte + QLatin1Char(' ') + b.clibelle;
        return l;
    });
}

}  // namespace qor::pilvo::expense_situation
