/*
 * Reads the cumulative operations per account and adds up their columns. Expenses come from one
 * query built here, revenues from the recettes_cumul procedure; the DefinirRequete methods set the
 * SQL and bind the values, and the reading methods open the query and copy its rows by column
 * position. The account lists reuse the same sources, so an account is offered when it has a row.
 * An empty sum stays distinct from zero until a net or a total is computed.
 */
#include "pilvo/corrections/cumuls/cumuls.h"

#include "framework/main_data_module.h"
#include "platform/db/statement.h"

namespace qor::pilvo::cumuls {

using T = QString;

namespace {

// A liquidation line's amount net of what re-imputations moved from it: MONTANT_REIMPUTE holds the
// validated ones; a certified one not rejected moved too, a validated one rejected since came back.
const char* const kNetLigne = "(LI.MONTANT - LI.MONTANT_REIMPUTE - COALESCE(X.CORRECTION, 0))";

// Per account of the establishment: the mandated lines not rejected, those of reversal mandates, the
// reversements on an order not rejected. A receiving line counts once its re-imputation is validated
// or certified and not rejected.
const char* const kCumulDepenses =
    "SELECT CR.NUMERO AS COMPTE, M.MANDATS, M.MANDATSEXT, V.REVERSEMENTS, CR.LIBELLE "
    "FROM COMPTES C JOIN COMPTES_REFERENCES CR ON CR.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID "
    "LEFT JOIN (SELECT I.COMPTE_ID, SUM(%1) AS MANDATS, "
    "  SUM(CASE WHEN LI.MANDAT_EXTOURNE_ID IS NOT NULL AND LI.DEPASSEMENT = 'N' THEN %1 END) AS MANDATSEXT "
    "  FROM LIQUIDATIONS_IMPUTATIONS LI JOIN LIQUIDATIONS L ON L.LIQUIDATION_ID = LI.LIQUIDATION_ID "
    "  JOIN IMPUTATIONS I ON I.IMPUTATION_ID = LI.IMPUTATION_ID "
    "  LEFT JOIN REIMPUTATIONS RR ON RR.REIMPUTATION_ID = LI.REIMPUTATION_ID "
    "  LEFT JOIN (SELECT R.LIQUIDATION_IMPUTATION_ID AS SOURCE, "
    "     SUM(XL.MONTANT * CASE WHEN R.NUMERO IS NULL AND R.CERTIFICAT_REIMPUTATION_ID IS NOT NULL AND R.REJET_ID IS NULL "
    "         THEN 1 WHEN R.NUMERO IS NOT NULL AND R.REJET_ID IS NOT NULL THEN -1 ELSE 0 END) AS CORRECTION "
    "     FROM REIMPUTATIONS R JOIN LIQUIDATIONS_IMPUTATIONS XL ON XL.REIMPUTATION_ID = R.REIMPUTATION_ID "
    "     WHERE R.LIQUIDATION_IMPUTATION_ID IS NOT NULL GROUP BY R.LIQUIDATION_IMPUTATION_ID) X "
    "    ON X.SOURCE = LI.LIQUIDATION_IMPUTATION_ID "
    "  WHERE L.ETABLISSEMENT_ID = :AEtab AND L.MANDAT_ID IS NOT NULL AND L.REJET_ID IS NULL "
    "    AND (LI.REIMPUTATION_ID IS NULL OR (RR.REJET_ID IS NULL AND (RR.NUMERO IS NOT NULL OR "
    "         RR.DATE_VALIDATION IS NOT NULL OR RR.CERTIFICAT_REIMPUTATION_ID IS NOT NULL))) "
    "  GROUP BY I.COMPTE_ID) M ON M.COMPTE_ID = C.COMPTE_ID "
    "LEFT JOIN (SELECT I.COMPTE_ID, SUM(V.MONTANT) AS REVERSEMENTS FROM REVERSEMENTS V "
    "  JOIN ORDRES_REVERSEMENT O ON O.ORDRE_REVERSEMENT_ID = V.ORDRE_REVERSEMENT_ID "
    "  JOIN IMPUTATIONS I ON I.IMPUTATION_ID = V.IMPUTATION_ID "
    "  WHERE V.ETABLISSEMENT_ID = :AEtab AND O.REJET_ID IS NULL AND V.REJET_ID IS NULL "
    "  GROUP BY I.COMPTE_ID) V ON V.COMPTE_ID = C.COMPTE_ID "
    "WHERE C.ETABLISSEMENT_ID = :AEtab AND (M.COMPTE_ID IS NOT NULL OR V.COMPTE_ID IS NOT NULL)";

// SUM gives NULL when nothing matched, and so does the LEFT JOIN for an account missing on one
// side; both become an empty optional here instead of 0.
std::optional<Currency> somme(const db::Field& f) {
    if (f.IsNull()) return std::nullopt;
    return f.AsCurrency();
}

Currency zero(const std::optional<Currency>& c) { return c.value_or(Currency()); }

}  // namespace

// The mandates already include the reversal ones, which is why these are subtracted: 220 mandated,
// 40 of it within a reversal mandate, gives 180. Reversements alone give a negative net, such as
// -5.
Currency TLigneCumulDepenses::MontantNet() const { return zero(mandats) - zero(mandatsExtourne) - zero(reversements); }

TdmCumuls::TdmCumuls(TdmMain& dm, const SessionContext& session) : dm_(dm), session_(session) {}

void TdmCumuls::DefinirRequeteDepenses(db::Query& q, const QString& numero) {
    // arg() replaces both %1 with the net amount of a line. For 40 certified but not validated,
    // CORRECTION is 40 and the source drops by 40. Once validated, MONTANT_REIMPUTE carries the 40
    // and CORRECTION is 0. A rejection after validation makes CORRECTION -40, which gives the
    // amount back.
    QString sql = T(kCumulDepenses).arg(T(kNetLigne));
    db::NamedValues v{{T("AEtab"), session_.etablissementId}};
    // The base query ends inside its WHERE clause, so a condition can be appended, but it has to
    // come before the ORDER BY. The marker and its bound value are added together.
    if (!numero.isEmpty()) {
        sql += T(" AND CR.NUMERO = :ANumero");
        v.push_back({T("ANumero"), numero});
    }
    // The caller may pass a query still open on an earlier selection, so it is closed before its
    // SQL changes.
    q.Close();
    q.SetSQL(sql + T(" ORDER BY CR.NUMERO"));
    db::Bind(q, v);
}

void TdmCumuls::DefinirRequeteRecettes(db::Query& q, int compteId) {
    q.Close();
    q.SetSQL(T("CALL recettes_cumul(:AEtab, :ACMPT_ID)"));
    // A negative id is sent as NULL, which asks the procedure for every account.
    db::Bind(q, {{T("AEtab"), session_.etablissementId}, {T("ACMPT_ID"), compteId < 0 ? db::Value() : db::Value(compteId)}});
}

std::vector<TLigneCumulDepenses> TdmCumuls::CumulDepenses(const QString& numero) {
    db::Query q(&dm_.MyConnection());
    DefinirRequeteDepenses(q, numero);
    q.Open();
    std::vector<TLigneCumulDepenses> out;
    // The positions follow the SELECT list of kCumulDepenses; LIBELLE, at 4, is not kept in these
    // rows.
    for (q.First(); !q.Eof(); q.Next())
        out.push_back({q.Fields(0).AsString(), somme(q.Fields(1)), somme(q.Fields(2)), somme(q.Fields(3))});
    return out;
}

// Runs the full query without a filter, so accounts without mandates or reversements are not
// offered. The value is the account number, which CumulDepenses accepts as its filter.
std::vector<TCompteCumul> TdmCumuls::ComptesDepenses() {
    auto q = db::OpenStatement(dm_.MyConnection(), T(kCumulDepenses).arg(T(kNetLigne)) + T(" ORDER BY CR.NUMERO"),
                               {{T("AEtab"), session_.etablissementId}});
    std::vector<TCompteCumul> out;
    for (q->First(); !q->Eof(); q->Next())
        out.push_back({q->Fields(0).AsString() + T(" - ") + q->Fields(4).AsString(), q->Fields(0).AsString()});
    return out;
}

std::vector<TLigneCumulRecettes> TdmCumuls::CumulRecettes(int compteId) {
    db::Query requete(&dm_.MyConnection());
    DefinirRequeteRecettes(requete, compteId);
    requete.Open();
    db::Query* q = &requete;
    std::vector<TLigneCumulRecettes> out;
    // Fields are read by position, so this depends on the column order the procedure returns. The
    // net is read as a plain amount, the three sums as possibly empty.
    for (q->First(); !q->Eof(); q->Next()) {
        TLigneCumulRecettes l;
        l.compte = q->Fields(0).AsString();
        l.recettes = somme(q->Fields(1));
        l.recettesExtourne = somme(q->Fields(2));
        l.reductions = somme(q->Fields(3));
        l.montantNet = q->Fields(4).AsCurrency();
        l.libelle = q->Fields(5).AsString();
        l.compteId = static_cast<int>(q->Fields(6).AsInteger());
        out.push_back(std::move(l));
    }
    return out;
}

std::vector<TCompteCumul> TdmCumuls::ComptesRecettes() {
    std::vector<TCompteCumul> out;
    // The id is stored as text because TCompteCumul holds strings; to filter with it, it must be
    // turned back into a number.
    for (const auto& l : CumulRecettes()) out.push_back({l.compte + T(" - ") + l.libelle, QString::number(l.compteId)});
    return out;
}

TTotauxCumul Totaux(const std::vector<TLigneCumulDepenses>& lignes) {
    TTotauxCumul t;
    for (const auto& l : lignes) {
        t.a += zero(l.mandats);
        t.b += zero(l.mandatsExtourne);
        t.c += zero(l.reversements);
    }
    // Computed from the column totals, which equals the sum of the rows' nets: 220 - 0 - 5 = 215.
    t.net = t.a - t.b - t.c;
    return t;
}

TTotauxCumul Totaux(const std::vector<TLigneCumulRecettes>& lignes) {
    TTotauxCumul t;
    for (const auto& l : lignes) {
        t.a += zero(l.recettes);
        t.b += zero(l.recettesExtourne);
        t.c += zero(l.reductions);
        // The net is summed from the rows as the procedure gave it: 145 + 30 = 175.
        t.net += l.montantNet;
    }
    return t;
}

}  // namespace qor::pilvo::cumuls
