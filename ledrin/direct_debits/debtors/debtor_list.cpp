/*
 * Runs the read-only queries behind the debtor list's choices and opens the list itself. The two
 * establishment readers share one query builder and differ by its flag and by whether one code can
 * be asked for. Search values come as pairs, the text shown and the value to filter on, and the
 * opener builds its SELECT from the columns, joins, condition and bound values that ComposerListe
 * returns. Nothing is kept between calls.
 */
#include "ledrin/direct_debits/debtors/debtor_list.h"

#include "framework/main_data_module.h"
#include "framework/user.h"
#include "platform/db/statement.h"

namespace qor::ledrin::direct_debits::debtors {

namespace {
// A code given in `seul` is the whole condition: the accounting, direct debit and ACCEDE tests
// belong to the general list only. An unknown code gives an empty vector.
std::vector<EtablissementDebiteurs> lire(TdmMain& dm, const SessionContext& ctx, const QString& seul, bool avecDebiteurs) {
    db::NamedValues v;
    QString sql = QStringLiteral(
        "SELECT E.ETABLISSEMENT_ID, E.PATRONYME, E.PRELEVEMENT, E.CATEGORIE_REVENU FROM ETABLISSEMENTS E WHERE ");
    if (!seul.isEmpty()) {
        sql += QStringLiteral("E.ETABLISSEMENT_ID = :e");
        v.push_back({QStringLiteral("e"), seul});
    } else {
        // Without a user in the session :u is -1, and `:u < 0` then makes the ACCEDE test true for
        // all rows. Both values of the flag close the parenthesis opened before E.PRELEVEMENT;
        // without it, AND would bind tighter than OR.
        v.push_back({QStringLiteral("u"), ctx.user ? ctx.user->UtilisateurId() : -1});
        // An establishment that stopped direct debit keeps its debtors: the list still reaches them.
        sql += QStringLiteral("E.COMPTA_GENE = 'O' AND (E.PRELEVEMENT = 'O'") +
               (avecDebiteurs ? QStringLiteral(" OR EXISTS (SELECT 1 FROM DEBITEURS D WHERE D.ETABLISSEMENT_ID = "
                                               "E.ETABLISSEMENT_ID))")
                              : QStringLiteral(")")) +
               QStringLiteral(" AND (:u < 0 OR EXISTS (SELECT 1 FROM ACCEDE A WHERE A.ETABLISSEMENT_ID = "
                              "E.ETABLISSEMENT_ID AND A.UTILISATEUR_ID = :u))");
    }
    auto q = db::OpenStatement(dm.MyConnection(), sql + QStringLiteral(" ORDER BY E.ETABLISSEMENT_ID"), v);
    std::vector<EtablissementDebiteurs> r;
    for (q->First(); !q->Eof(); q->Next())
        r.push_back({q->Fields(0).AsString(), q->Fields(1).AsString(), q->Fields(2).AsString() == QLatin1String("O"),
                     q->Fields(3).AsString() == QLatin1String("O")});
    return r;
}
}  // namespace

std::vector<EtablissementDebiteurs> LireEtablissements(TdmMain& dm, const SessionContext& ctx, const QString& seul) {
    return lire(dm, ctx, seul, true);
}

std::vector<EtablissementDebiteurs> LireEtablissementsAvecPrelevement(TdmMain& dm, const SessionContext& ctx) {
    return lire(dm, ctx, QString(), false);
}

// Each query selects the text, then the filter value, and takes :e as its only parameter. A new
// kind must keep that shape, since the loop below reads by position.
std::vector<ValeurSelection> ValeursSelection(TdmMain& dm, int selection, const QString& etablissement) {
    QString sql;
    switch (selection) {
    case 5:
        sql = QStringLiteral("SELECT DISTINCT D.TITULAIRE_COMPTE, D.TITULAIRE_COMPTE FROM DEBITEURS D WHERE D.ETABLISSEMENT_ID "
                             "= :e AND COALESCE(D.TITULAIRE_COMPTE, '') <> '' ORDER BY 1");
        break;
    case 6:
        // COALESCE keeps a pupil without a first name, as CONCAT with a NULL is NULL. The text
        // then ends with a space ("DUPONT "), and the filter value is that same string.
        sql = QStringLiteral("SELECT DISTINCT CONCAT(EL.NOM, ' ', COALESCE(EL.PRENOM, '')) AS N, CONCAT(EL.NOM, ' ', "
                             "COALESCE(EL.PRENOM, '')) FROM ELEVES EL JOIN DEBITEURS D ON D.DEBITEUR_ID = EL.DEBITEUR_ID "
                             "WHERE D.ETABLISSEMENT_ID = :e ORDER BY 1");
        break;
    case 7:
        // The order uses the numeric id, not its CAST: as text, 10 would come before 9.
        sql = QStringLiteral("SELECT D.NUMERO, CAST(D.DEBITEUR_ID AS CHAR) FROM DEBITEURS D WHERE D.ETABLISSEMENT_ID = :e "
                             "AND COALESCE(D.TITULAIRE_COMPTE, '') <> '' ORDER BY D.DEBITEUR_ID");
        break;
    case 8:
    case 9: {
        // A column name cannot be a bound parameter, so it is put into the text; it can only be
        // one of these two constants.
        const QString c = selection == 8 ? QStringLiteral("M.RUM") : QStringLiteral("M.IBAN");
        sql = QStringLiteral("SELECT DISTINCT %1, %1 FROM DEBITEURS D JOIN MANDATS_SEPA M ON M.MANDAT_SEPA_ID = "
                             "D.MANDAT_SEPA_ID WHERE D.ETABLISSEMENT_ID = :e AND COALESCE(%1, '') <> '' ORDER BY 1")
                  .arg(c);
        break;
    }
    default: return {};
    }
    auto q = db::OpenStatement(dm.MyConnection(), sql, {{QStringLiteral("e"), etablissement}});
    std::vector<ValeurSelection> r;
    for (q->First(); !q->Eof(); q->Next()) r.push_back({q->Fields(0).AsString(), q->Fields(1).AsString()});
    return r;
}

void OuvrirListePaginee(db::PagedQuery& q, const QString& etablissement, int selection, const QString& valeur, int tri) {
    const RequeteListe r = ComposerListe(etablissement, selection, valeur, tri);
    std::vector<db::OrderKey> ordre;
    if (tri == 1) {
        ordre = {{QStringLiteral("NUMERO")}};
    } else if (tri == 2) {
        ordre = {{QStringLiteral("TOTAV")}, {QStringLiteral("NUMERO")}};
    } else {
        ordre = {{QStringLiteral("LENOM")}};
    }
    // Two debtors with the same name tie on LENOM; the id settles which comes first.
    ordre.push_back({QStringLiteral("DEBITEUR_ID")});
    q.Close();
    q.SetSQL(QStringLiteral("SELECT ") + r.colonnes + QStringLiteral(" FROM ") + r.jointures + QStringLiteral(" WHERE ") +
                 r.condition,
             ordre);
    // Values are bound after SetSQL has brought in the parameters and before Open runs the query.
    for (const auto& v : r.valeurs) q.ParamByName(v.name).SetValue(v.value);
    q.Open();
}

}  // namespace qor::ledrin::direct_debits::debtors
