/*
 * Resolves identifiers with one-row queries on the connection of the data module passed in. The
 * three queries order by id and keep the first row, so the same data gives the same answer even
 * when several rows match. The value -1 has two uses: an argument meaning no id, and the default
 * ScalarInteger returns when there is no row. The account lookup runs no query of its own and goes
 * through MainServices, while the budget line search can also insert.
 */
#include "pilvo/expenses/liquidations/lookups.h"

#include "framework/main_data_module.h"
#include "pilvo/shell/main_services.h"
#include "platform/db/statement.h"

namespace qor::pilvo::liquidations {

namespace {

// The write-side counterpart of egalOuNul: what is stored as NULL here is what IS NULL finds on a
// later search.
db::Value idOuNul(int id) { return id == -1 ? db::Value() : db::Value(id); }

// "COL = :COL", or "COL IS NULL" for an id of -1.
QString egalOuNul(const char* colonne, int id) {
    const QString c = QString::fromLatin1(colonne);
    return id == -1 ? c + QStringLiteral(" IS NULL") : c + QStringLiteral(" = :") + c;
}

}  // namespace

bool RechercheImputation(TdmMain& dm, int serviceId, int domaineId, int activiteId, int compteId, bool creer,
                         int& imputationId) {
    imputationId = -1;
    // In SQL, "= NULL" is never true, so the text itself has to change with the ids. For (5202,
    // -1, -1, -1) it asks for SERVICE_ID = :SERVICE_ID and IS NULL on the three other columns.
    const QString sql = QStringLiteral("SELECT IMPUTATION_ID FROM IMPUTATIONS WHERE SERVICE_ID = :SERVICE_ID AND ") +
                        egalOuNul("DOMAINE_ID", domaineId) + QStringLiteral(" AND ") +
                        egalOuNul("ACTIVITE_ID", activiteId) + QStringLiteral(" AND ") +
                        egalOuNul("COMPTE_ID", compteId) + QStringLiteral(" ORDER BY IMPUTATION_ID LIMIT 1");
    db::NamedValues valeurs{{QStringLiteral("SERVICE_ID"), serviceId}};
    // These tests mirror egalOuNul: a value is bound only when its placeholder is in the text.
    // Change both together.
    if (domaineId != -1) valeurs.push_back({QStringLiteral("DOMAINE_ID"), domaineId});
    if (activiteId != -1) valeurs.push_back({QStringLiteral("ACTIVITE_ID"), activiteId});
    if (compteId != -1) valeurs.push_back({QStringLiteral("COMPTE_ID"), compteId});
    const std::int64_t trouve = db::ScalarInteger(dm.MyConnection(), sql, valeurs, -1);
    if (trouve != -1) {
        imputationId = static_cast<int>(trouve);
        return true;
    }
    if (!creer) return false;
    // Drawn only once the search has failed and creation was asked for, so finding an existing
    // line uses up no identifier.
    const int id = static_cast<int>(dm.GetNewId());
    db::Run(dm.MyConnection(),
            QStringLiteral("INSERT INTO IMPUTATIONS (IMPUTATION_ID, SERVICE_ID, DOMAINE_ID, ACTIVITE_ID, COMPTE_ID, "
                           "VALIDE) VALUES (:ID, :SERVICE_ID, :DOMAINE_ID, :ACTIVITE_ID, :COMPTE_ID, 'O')"),
            {{QStringLiteral("ID"), id},
             {QStringLiteral("SERVICE_ID"), idOuNul(serviceId)},
             {QStringLiteral("DOMAINE_ID"), idOuNul(domaineId)},
             {QStringLiteral("ACTIVITE_ID"), idOuNul(activiteId)},
             {QStringLiteral("COMPTE_ID"), idOuNul(compteId)}});
    imputationId = id;
    return false;
}

int RechercheCompte(TdmMain& dm, const QString& etablissementId, int compteReferenceId) {
    return MainServices(dm, SessionContext::ForEstablishment(etablissementId, QString(), 0))
        .CompteEtablissement(compteReferenceId);
}

int RechercheCompteReference(TdmMain& dm, const QString& numero) {
    return static_cast<int>(db::ScalarInteger(
        dm.MyConnection(),
        QStringLiteral("SELECT COMPTE_REFERENCE_ID FROM COMPTES_REFERENCES WHERE NUMERO = :NUMERO "
                       "ORDER BY COMPTE_REFERENCE_ID LIMIT 1"),
        {{QStringLiteral("NUMERO"), numero}}, -1));
}

// The code and the establishment are columns of SERVICES_REFERENCES while UTILISATION belongs to
// SERVICES, hence the join.
int RechercheService(TdmMain& dm, const QString& etablissementId, const QString& code) {
    return static_cast<int>(db::ScalarInteger(
        dm.MyConnection(),
        QStringLiteral("SELECT S.SERVICE_ID FROM SERVICES S JOIN SERVICES_REFERENCES SR "
                       "ON SR.SERVICE_REFERENCE_ID = S.SERVICE_REFERENCE_ID WHERE SR.CODE = :CODE AND "
                       "SR.ETABLISSEMENT_ID = :ETABLISSEMENT_ID AND S.UTILISATION = 'D' ORDER BY S.SERVICE_ID LIMIT 1"),
        {{QStringLiteral("CODE"), code}, {QStringLiteral("ETABLISSEMENT_ID"), etablissementId}}, -1));
}

}  // namespace qor::pilvo::liquidations
