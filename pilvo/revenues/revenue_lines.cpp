/*
 * Finds the rows behind a revenue budget line, or creates them on demand. A caller first turns its
 * account value into a COMPTES id and its service reference into a SERVICES id, then passes both
 * to ImputationId with a domain and an activity. The creating methods look first, insert when
 * nothing was found and return the id either way; -1 stands for "none" throughout. Two file-local
 * wrappers turn database errors into a retry or a stop. The row locks must hold from a lookup to
 * its insert, so a sequence of calls belongs in one open transaction.
 */
#include "pilvo/revenues/revenue_lines.h"

#include "framework/exceptions.h"
#include "framework/main_data_module.h"
#include "pilvo/shell/save_loop.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"

namespace qor::pilvo::revenues {

namespace {

using T = QString;

// A write of the opening: a vanished parent stops, anything else the base refused asks for a retry.
std::int64_t ecrire(TdmMain& dm, const QString& sql, const db::NamedValues& v) {
    try {
        return db::Run(dm.MyConnection(), sql, v);
    } catch (const db::DbForeignKey&) {
        throw EDBMAJImpossible(QStringLiteral("Réimputation supprimée par un autre utilisateur"));
    } catch (const db::DbConnectionLost&) {
        // A lost connection goes up unchanged: the general clause below would otherwise turn it
        // into a request to try again.
        throw;
    } catch (const db::DbError&) {
        throw EDBMAJCumul(QStringLiteral("Mise à jour de cumul impossible"));
    }
}

// A lookup of the opening: a lock wait asks for a retry, any other failure is logged and stops, in
// the caller's own words when it gave them.
template <class F>
auto lire(TdmMain& dm, const char* quoi, const TTexteLecture& propre, F&& f) -> decltype(f()) {
    // The wrapper returns whatever type the lookup returns. The name in quoi only feeds the
    // default wording: "CompteId" gives "Détermination de CompteId impossible".
    try {
        return f();
    } catch (const db::DbConflict&) {
        throw EDBMAJCumul(QStringLiteral("Mise à jour de cumul impossible"));
    } catch (const db::DbConnectionLost&) {
        throw;
    } catch (const db::DbError& e) {
        // The text alone decides: a caller that fills in just the detail still gets the default
        // wording.
        if (!propre.texte.isEmpty()) {
            dm.Log('I', propre.texte, propre.detail);
            throw EDBMAJImpossible(QStringLiteral("Mise à jour de la BD impossible"));
        }
        dm.ServerLogClient().AddMsgInfo(QStringLiteral("PILVO : Erreur sur la détermination de ") + T::fromLatin1(quoi),
                                        QString::fromUtf8(e.what()));
        throw EDBMAJImpossible(QStringLiteral("Détermination de ") + T::fromLatin1(quoi) +
                               QStringLiteral(" impossible"));
    }
}

}  // namespace

// The value itself is the fallback of this query, which is how the two meanings are told apart. If
// 57 is an account of the establishment with reference 12, the result is 12; if no such account
// exists, 57 is taken to be the reference already. An account id therefore wins over a reference
// of the same number.
int TOuvertureLigne::CompteId(int compteOuReference) {
    const int reference = lire(dm_, "CompteId", lectureCompte_, [&] {
        return static_cast<int>(db::ScalarInteger(
            dm_.MyConnection(),
            T("SELECT COMPTE_REFERENCE_ID FROM COMPTES WHERE COMPTE_ID = :C AND ETABLISSEMENT_ID = :E"),
            {{T("C"), compteOuReference}, {T("E"), session_.etablissementId}}, compteOuReference));
    });
    return CompteDeReference(reference);
}

// Unlike the service and the budget line, no parent row is locked here. Two users can both find
// nothing and both insert, so the method counts on the table refusing the second row and then
// reads again.
int TOuvertureLigne::CompteDeReference(int compteReferenceId) {
    const db::NamedValues v{{T("R"), compteReferenceId}, {T("E"), session_.etablissementId}};
    const auto chercher = [&] {
        return lire(dm_, "CompteId", lectureCompte_, [&] {
            return static_cast<int>(db::ScalarInteger(
                dm_.MyConnection(),
                T("SELECT COMPTE_ID FROM COMPTES WHERE COMPTE_REFERENCE_ID = :R AND ETABLISSEMENT_ID = :E FOR UPDATE"), v,
                -1));
        });
    };
    // The lookup is a lambda because it runs a second time after a duplicate key.
    int id = chercher();
    if (id != -1) return id;
    const std::int64_t nouveau = dm_.GetNewId();
    try {
        // This insert does not go through ecrire, which would report a duplicate key as a retry
        // before the other user's row could be picked up.
        db::Run(dm_.MyConnection(),
                T("INSERT INTO COMPTES (COMPTE_ID, COMPTE_REFERENCE_ID, ETABLISSEMENT_ID) VALUES (:ID, :R, :E)"),
                {{T("ID"), nouveau}, {T("R"), compteReferenceId}, {T("E"), session_.etablissementId}});
        return static_cast<int>(nouveau);
    } catch (const db::DbDuplicateKey&) {
        // Another user opened it meanwhile: the locking read sees his row.
        id = chercher();
        if (id != -1) return id;
        // The key was refused, yet the row still cannot be read, so the whole save has to start
        // again.
        throw EDBMAJCumul(QStringLiteral("Mise à jour de cumul impossible"));
    } catch (const db::DbForeignKey&) {
        throw EDBMAJImpossible(QStringLiteral("Réimputation supprimée par un autre utilisateur"));
    } catch (const db::DbConnectionLost&) {
        throw;
    } catch (const db::DbError&) {
        throw EDBMAJCumul(QStringLiteral("Mise à jour de cumul impossible"));
    }
}

// A blank code returns -1 without a query. The code is trimmed before it is bound, so " 210 "
// finds "210". Nothing is locked or created here.
int TOuvertureLigne::ServiceReferenceDuCode(const QString& code) {
    if (code.trimmed().isEmpty()) return -1;
    return lire(dm_, "ServiceId", TTexteLecture{}, [&] {
        return static_cast<int>(db::ScalarInteger(
            dm_.MyConnection(),
            T("SELECT SERVICE_REFERENCE_ID FROM SERVICES_REFERENCES WHERE ETABLISSEMENT_ID = :E AND CODE = :C"),
            {{T("E"), session_.etablissementId}, {T("C"), code.trimmed()}}, -1));
    });
}

// The lock on the reference row covers the gap between "no revenue service found" and the insert
// below. Both reads must stay in this order, or two users could each see no service and each add
// one.
int TOuvertureLigne::ServiceRecette(int serviceReferenceId) {
    const int id = lire(dm_, "ServiceId", lectureService_, [&] {
        // The reference row is locked first: two users opening its revenue service queue here.
        const std::int64_t existe = db::ScalarInteger(
            dm_.MyConnection(),
            T("SELECT COUNT(*) FROM SERVICES_REFERENCES WHERE SERVICE_REFERENCE_ID = :R AND ETABLISSEMENT_ID = :E "
              "FOR UPDATE"),
            {{T("R"), serviceReferenceId}, {T("E"), session_.etablissementId}});
        if (existe == 0) throw EDBMAJImpossible(QStringLiteral("Détermination de ServiceId impossible"));
        // MIN settles on the lowest id if several revenue services exist. It yields one NULL row
        // when none match, so the -1 fallback has to cover NULL as well as an empty result.
        return static_cast<int>(db::ScalarInteger(
            dm_.MyConnection(),
            T("SELECT MIN(SERVICE_ID) FROM SERVICES WHERE SERVICE_REFERENCE_ID = :R AND UTILISATION = 'R' FOR UPDATE"),
            {{T("R"), serviceReferenceId}}, -1));
    });
    if (id != -1) return id;
    const std::int64_t nouveau = dm_.GetNewId();
    ecrire(dm_,
           T("INSERT INTO SERVICES (SERVICE_ID, SERVICE_REFERENCE_ID, UTILISATION, CREDITS, MOUVEMENTS, "
             "CREDITS_COMPTABLE, MOUVEMENTS_COMPTABLE) VALUES (:ID, :R, 'R', 0, 0, 0, 0)"),
           {{T("ID"), nouveau}, {T("R"), serviceReferenceId}});
    return static_cast<int>(nouveau);
}

// Reduces a domain to one the establishment owns. A negative id means none and skips the query; 0
// is looked up like any other id.
int TOuvertureLigne::domaineOuAucun(int domaineId) {
    if (domaineId < 0) return -1;
    return db::Exists(dm_.MyConnection(), T("SELECT 1 FROM DOMAINES WHERE DOMAINE_ID = :D AND ETABLISSEMENT_ID = :E"),
                      {{T("D"), domaineId}, {T("E"), session_.etablissementId}})
               ? domaineId
               : -1;
}

int TOuvertureLigne::activiteOuAucune(int activiteId) {
    if (activiteId < 0) return -1;
    return db::Exists(dm_.MyConnection(),
                      T("SELECT 1 FROM ACTIVITES WHERE ACTIVITE_ID = :A AND ETABLISSEMENT_ID = :E"),
                      {{T("A"), activiteId}, {T("E"), session_.etablissementId}})
               ? activiteId
               : -1;
}

// The filters go beyond the four keys: the account reference, and the domain and activity if
// given, must have a blank use or "R". A line that fails them counts as not found. The ids are
// taken as they come, so a domain of another establishment gives -1 here, whereas ImputationId
// drops it first.
int TOuvertureLigne::ChercherImputation(int serviceId, int domaineId, int activiteId, int compteId) {
    return lire(dm_, "ImputationId", TTexteLecture{}, [&] {
        db::NamedValues v{{T("S"), serviceId}, {T("C"), compteId}, {T("E"), session_.etablissementId},
                          {T("E2"), session_.etablissementId}};
        // Domain and activity are LEFT JOINs because a line may have neither; an inner join would
        // lose those lines.
        QString sql = T(
            "SELECT MIN(I.IMPUTATION_ID) FROM IMPUTATIONS I JOIN SERVICES S ON S.SERVICE_ID = I.SERVICE_ID "
            "JOIN SERVICES_REFERENCES SR ON SR.SERVICE_REFERENCE_ID = S.SERVICE_REFERENCE_ID "
            "JOIN COMPTES C ON C.COMPTE_ID = I.COMPTE_ID "
            "JOIN COMPTES_REFERENCES CR ON CR.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID "
            "LEFT JOIN DOMAINES D ON D.DOMAINE_ID = I.DOMAINE_ID LEFT JOIN ACTIVITES A ON A.ACTIVITE_ID = I.ACTIVITE_ID "
            "WHERE I.SERVICE_ID = :S AND I.COMPTE_ID = :C AND S.UTILISATION = 'R' AND SR.ETABLISSEMENT_ID = :E "
            "AND C.ETABLISSEMENT_ID = :E2 AND COALESCE(TRIM(CR.UTILISATION), '') IN ('', 'R') ");
        // SQL equality never matches NULL, so an absent domain needs its own condition. With
        // domain 5 and activity -1 the query ends in "I.DOMAINE_ID = :D ..." and "I.ACTIVITE_ID IS
        // NULL". Placeholders are bound only in the branch that uses them.
        if (domaineId < 0) {
            sql += T("AND I.DOMAINE_ID IS NULL ");
        } else {
            sql += T("AND I.DOMAINE_ID = :D AND D.ETABLISSEMENT_ID = :E3 AND COALESCE(TRIM(D.UTILISATION), '') IN ('', 'R') ");
            v.push_back({T("D"), domaineId});
            v.push_back({T("E3"), session_.etablissementId});
        }
        if (activiteId < 0) {
            sql += T("AND I.ACTIVITE_ID IS NULL ");
        } else {
            sql += T("AND I.ACTIVITE_ID = :A AND A.ETABLISSEMENT_ID = :E4 AND COALESCE(TRIM(A.UTILISATION), '') IN ('', 'R') ");
            v.push_back({T("A"), activiteId});
            v.push_back({T("E4"), session_.etablissementId});
        }
        return static_cast<int>(db::ScalarInteger(dm_.MyConnection(), sql + T("FOR UPDATE"), v, -1));
    });
}

int TOuvertureLigne::ImputationId(int serviceId, int domaineId, int activiteId, int compteId) {
    // The service row is locked first: two users opening a line of one service queue there.
    lire(dm_, "ImputationId", TTexteLecture{}, [&] {
        // The count is discarded; the statement is run for its lock, which must be taken before
        // the search below.
        return db::ScalarInteger(dm_.MyConnection(), T("SELECT COUNT(*) FROM SERVICES WHERE SERVICE_ID = :S FOR UPDATE"),
                                 {{T("S"), serviceId}});
    });
    // The search and the insert must use the same reduced pair. A domain 7 that belongs elsewhere
    // becomes -1, is searched as IS NULL and is stored as NULL, so the next call finds the line
    // again.
    const int domaine = domaineOuAucun(domaineId);
    const int activite = activiteOuAucune(activiteId);
    const int id = ChercherImputation(serviceId, domaine, activite, compteId);
    if (id != -1) return id;
    const std::int64_t nouveau = dm_.GetNewId();
    // An empty db::Value stores NULL for a missing domain or activity, which is what the IS NULL
    // search expects.
    ecrire(dm_,
           T("INSERT INTO IMPUTATIONS (IMPUTATION_ID, SERVICE_ID, DOMAINE_ID, ACTIVITE_ID, COMPTE_ID, VALIDE) "
             "VALUES (:ID, :S, :D, :A, :C, 'O')"),
           {{T("ID"), nouveau},
            {T("S"), serviceId},
            {T("D"), domaine < 0 ? db::Value() : db::Value(domaine)},
            {T("A"), activite < 0 ? db::Value() : db::Value(activite)},
            {T("C"), compteId}});
    return static_cast<int>(nouveau);
}

}  // namespace qor::pilvo::revenues
