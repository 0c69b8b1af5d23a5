/*
 * Sums the amounts, documents and rejections of an establishment's lower-numbered slips of one
 * origin, then inserts the new slip with those sums frozen in its row.
 */
#include "pilvo/orders/slip_rows.h"

#include <QString>

#include "platform/db/statement.h"

namespace qor::pilvo::orders {

namespace {

using T = QString;

// Keeps a null sum as an empty value, distinct from a total of zero; other sums travel as text.
db::Value texte(db::Dataset& q, const char* champ) {
    const db::Field& f = q.FieldByName(QString::fromLatin1(champ));
    return f.IsNull() ? db::Value() : db::Value(f.AsString());
}

}  // namespace

void InsererBordereau(db::Connection& c, const SessionContext& session, std::int64_t id, int numero, const char* ordres,
                      const char* origine) {
    const T o = T::fromLatin1(origine);
    const T etab = QStringLiteral("ETAB");
    // Without GROUP BY the aggregates give one row even when no order matches. The strict
    // comparison leaves out the slip itself: number 5 sums 1 to 4. A rejection counts only once it
    // has its own BORDEREAU_ID. Only the column is uppercased, so origine must come in capitals.
    auto totaux = db::OpenStatement(
        c,
        T("SELECT SUM(O.MONTANT) AS TA, SUM(O.NB_PIECES_MODIFIE) AS TNA, "
          "SUM(CASE WHEN RJ.BORDEREAU_ID IS NOT NULL THEN O.MONTANT END) AS TR "
          "FROM ") +
            T::fromLatin1(ordres) +
            T(" O JOIN BORDEREAUX B ON B.BORDEREAU_ID = O.BORDEREAU_ID "
              "LEFT JOIN REJETS RJ ON RJ.REJET_ID = O.REJET_ID "
              "WHERE B.ETABLISSEMENT_ID = :ETAB AND UPPER(B.ORIGINE) = '") +
            o + T("' AND B.NUMERO < :NUMERO"),
        {{etab, session.etablissementId}, {T("NUMERO"), numero}});
    // The rejected documents total is always written as 0, even when TR holds an amount.
    db::Run(c,
            T("INSERT INTO BORDEREAUX (BORDEREAU_ID, NUMERO, DATE_EDITION, DATE_MANDATEMENT, ORIGINE, ETABLISSEMENT_ID, "
              "TOTAL_ANTERIEURS, TOTAL_NB_PIECES_ANTERIEURS, TOTAL_REJETS, TOTAL_NB_PIECES_REJETS) "
              "VALUES (:ID, :NUMERO, :DE, :DM, '") +
                o + T("', :ETAB, :TA, :TNA, :TR, 0)"),
            {{T("ID"), id},
             {T("NUMERO"), numero},
             {T("DE"), session.dateTravail},
             {T("DM"), session.dateTravail},
             {etab, session.etablissementId},
             {T("TA"), texte(*totaux, "TA")},
             {T("TNA"), texte(*totaux, "TNA")},
             {T("TR"), texte(*totaux, "TR")}});
}

}  // namespace qor::pilvo::orders
