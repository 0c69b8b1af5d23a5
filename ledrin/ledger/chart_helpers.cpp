/*
 * Handles the locked state of the chart of accounts, the creation of accounts through a stored
 * procedure, and the table of accounts each establishment may move. InitComptesMouvementes deletes
 * the rows in the scope given by its letter, checks the lock, then lists the establishments of
 * that scope and inserts their accounts one establishment at a time. The inserts select from
 * COMPTES_CG as it stands at that moment, so accounts added later need another run.
 */
#include "ledrin/ledger/chart_helpers.h"

#include <vector>

#include "framework/globals.h"
#include "platform/db/statement.h"

namespace qor::ledrin::ledger {

// Either flag alone is enough, and "o " counts as "O" after trimming and upper-casing. Without a
// row in CONSTANTES the answer is false, so callers treat the chart as not locked.
bool IsNomenclatureVerrouillee(TdmMain& dm) {
    auto q =
        db::NewStatement(dm.MyConnection(),
                QStringLiteral("SELECT NOMENCLATURE_REFERENCE, NOMENCLATURE_VERROUILLEE FROM CONSTANTES"));
    q->Open();
    if (q->IsEmpty()) return false;
    const auto oui = [&](const char* field) {
        return q->FieldByName(QString::fromLatin1(field)).AsString().trimmed().toUpper() ==
               QLatin1String("O");
    };
    return oui("NOMENCLATURE_REFERENCE") || oui("NOMENCLATURE_VERROUILLEE");
}

void CreerComptesCG(TdmMain& dm, const SessionContext& etablissement, bool avecClasse5) {
    // The session flag is tested first, which spares the query when it is set. When neither
    // condition holds, the function returns without error and without calling the procedure, so
    // the caller gets no sign that nothing was created.
    if (!etablissement.nomenclatureReference && !IsNomenclatureVerrouillee(dm)) return;
    db::Run(dm.MyConnection(), QStringLiteral("CALL creer_comptes_cg(:ETABLISSEMENT_ID, :AVEC_CLASSE5)"),
             {{"ETABLISSEMENT_ID", etablissement.etablissementId}, {"AVEC_CLASSE5", avecClasse5 ? 1 : 0}});
}

namespace {

// etabId is the numeric key written to COMPTES_MOUVEMENTES, while id, agence and support are
// compared with COMPTES_CG.ETABLISSEMENT_ID. An empty support means the establishment has none.
struct EtabAMouvementer {
    std::int64_t etabId;
    QString id, agence, support;
};

// 'T' takes all establishments that have an ETAB_ID. 'C' takes only the given one, with its
// support, and yields nothing if SACD_SANS_PJ has no row for it. Any other letter takes the given
// one without a support, plus those it supports that have COMPTA_GENE = 'O'. The fields are read
// by position, so each variant must keep the same four columns in the same order.
std::vector<EtabAMouvementer> etablissementsAMouvementer(TdmMain& dm, const QString& etab, QChar t) {
    QString sql;
    if (t == QLatin1Char('T'))
        sql = QStringLiteral(
            "SELECT ETAB_ID, ETABLISSEMENT_ID, AGENCE_ID, NULL AS SUPPORT FROM ETABLISSEMENTS "
            "WHERE ETAB_ID IS NOT NULL ORDER BY ETABLISSEMENT_ID");
    else if (t == QLatin1Char('C'))
        sql = QStringLiteral(
            "SELECT E.ETAB_ID, E.ETABLISSEMENT_ID, E.AGENCE_ID, S.ETABLISSEMENT_ID AS SUPPORT "
            "FROM ETABLISSEMENTS E JOIN SACD_SANS_PJ S ON S.SACD_ID = E.ETABLISSEMENT_ID "
            "WHERE E.ETABLISSEMENT_ID = :ETABLISSEMENT_ID AND E.ETAB_ID IS NOT NULL");
    else
        sql = QStringLiteral(
            "SELECT ETAB_ID, ETABLISSEMENT_ID, AGENCE_ID, NULL AS SUPPORT FROM ETABLISSEMENTS "
            "WHERE ETABLISSEMENT_ID = :ETABLISSEMENT_ID AND ETAB_ID IS NOT NULL "
            "UNION ALL "
            "SELECT E.ETAB_ID, E.ETABLISSEMENT_ID, E.AGENCE_ID, S.ETABLISSEMENT_ID "
            "FROM ETABLISSEMENTS E JOIN SACD_SANS_PJ S ON S.SACD_ID = E.ETABLISSEMENT_ID "
            "WHERE S.ETABLISSEMENT_ID = :ETABLISSEMENT_ID AND E.COMPTA_GENE = 'O' "
            "AND E.ETAB_ID IS NOT NULL");
    auto q = db::NewStatement(dm.MyConnection(), sql);
    // The 'T' statement has no parameter, so the value is bound only where the name occurs.
    if (q->FindParam(QStringLiteral("ETABLISSEMENT_ID"))) db::Bind(*q, {{"ETABLISSEMENT_ID", etab}});
    q->Open();
    std::vector<EtabAMouvementer> out;
    for (q->First(); !q->Eof(); q->Next())
        out.push_back({q->Fields(0).AsLargeInt(), q->Fields(1).AsString().trimmed(),
                       q->Fields(2).AsString().trimmed(), q->Fields(3).AsString().trimmed()});
    return out;
}

// The scopes must cover those of etablissementsAMouvementer for the same letter; otherwise
// accounts no longer authorised would survive, since the insert only adds rows.
void supprimerComptesMouvementes(TdmMain& dm, const QString& etab, QChar t) {
    if (t == QLatin1Char('T')) {
        db::Run(dm.MyConnection(), QStringLiteral("DELETE FROM COMPTES_MOUVEMENTES"));
    } else if (t == QLatin1Char('C')) {
        db::Run(
            dm.MyConnection(),
            QStringLiteral("DELETE FROM COMPTES_MOUVEMENTES WHERE ETAB_ID IN "
                           "(SELECT ETAB_ID FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = :ETABLISSEMENT_ID)"),
            {{"ETABLISSEMENT_ID", etab}});
    } else {
        db::Run(
            dm.MyConnection(),
            QStringLiteral("DELETE FROM COMPTES_MOUVEMENTES WHERE ETAB_ID IN "
                           "(SELECT ETAB_ID FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = :ETABLISSEMENT_ID "
                           "OR ETABLISSEMENT_ID IN (SELECT SACD_ID FROM SACD_SANS_PJ "
                           "WHERE ETABLISSEMENT_ID = :ETABLISSEMENT_ID))"),
            {{"ETABLISSEMENT_ID", etab}});
    }
}

// Every account the establishment may move and does not move yet: its own accounts outside class 5 or
// authorised "MVTET", its support's (its own without support) authorised "MVTPJ", its agency's
// authorised "MVTAG".
void insererComptesMouvementes(TdmMain& dm, const EtabAMouvementer& e) {
    // COALESCE keeps accounts whose class is NULL: a bare NULL <> '5' is not true in SQL and would
    // drop them. The final NOT EXISTS skips pairs already present, so running the insert again
    // adds no duplicates.
    static const QString sql = QStringLiteral(
        "INSERT INTO COMPTES_MOUVEMENTES (ETAB_ID, COMPTE_CG_ID) "
        "SELECT DISTINCT :ETAB_ID, C.COMPTE_CG_ID FROM COMPTES_CG C "
        "WHERE ((C.ETABLISSEMENT_ID = :ETABLISSEMENT_ID AND (COALESCE(C.CLASSE, '') <> '5' OR EXISTS "
        "         (SELECT 1 FROM AUTORISE_COMPTE A WHERE A.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID "
        "          AND UPPER(A.AUTORISATION_ID) = 'MVTET'))) "
        "    OR (C.ETABLISSEMENT_ID = :SUPPORT_ID AND EXISTS "
        "         (SELECT 1 FROM AUTORISE_COMPTE A WHERE A.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID "
        "          AND UPPER(A.AUTORISATION_ID) = 'MVTPJ')) "
        "    OR (C.ETABLISSEMENT_ID = :AGENCE_ID AND EXISTS "
        "         (SELECT 1 FROM AUTORISE_COMPTE A WHERE A.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID "
        "          AND UPPER(A.AUTORISATION_ID) = 'MVTAG'))) "
        "  AND NOT EXISTS (SELECT 1 FROM COMPTES_MOUVEMENTES M WHERE M.ETAB_ID = :ETAB_ID "
        "                  AND M.COMPTE_CG_ID = C.COMPTE_CG_ID)");
    // Without a support, the establishment's own id takes its place. Its class 5 account
    // authorised only "MVTPJ" is then accepted through the second condition, although the first
    // one refuses it.
    db::Run(dm.MyConnection(), sql,
             {{"ETAB_ID", static_cast<long long>(e.etabId)},
              {"ETABLISSEMENT_ID", e.id},
              {"SUPPORT_ID", e.support.isEmpty() ? e.id : e.support},
              {"AGENCE_ID", e.agence}});
}

}  // namespace

// Opens no transaction itself, so whether a failure halfway undoes the deletion and the earlier
// inserts depends on the one the caller holds. Errors are logged with the step that failed and
// then rethrown.
bool InitComptesMouvementes(TdmMain& dm, const SessionContext& etablissement, QChar t) {
    try {
        supprimerComptesMouvementes(dm, etablissement.etablissementId, t);
    } catch (const std::exception& e) {
        dm.Log('W',
               QStringLiteral("LEDR : Erreur à la suppression des comptes mouvementés : ") +
                   QString::fromUtf8(e.what()),
               QStringLiteral("TdmMain.InitComptesMouvementes"));
        throw;
    }
    // The check comes after the deletion, so false means that the scope was emptied and not
    // refilled.
    if (!IsNomenclatureVerrouillee(dm)) return false;
    // The first establishment that fails ends the loop; the ones after it are not tried.
    for (const EtabAMouvementer& e : etablissementsAMouvementer(dm, etablissement.etablissementId, t)) {
        try {
            insererComptesMouvementes(dm, e);
        } catch (const std::exception& ex) {
            dm.Log(
                'W',
                QStringLiteral("LEDR : Erreur à l'insertion des comptes mouvementes de l'établissement : ") +
                    QString::fromUtf8(ex.what()),
                QStringLiteral("TdmMain.InitCptMouvEtab"));
            throw;
        }
    }
    return true;
}

}  // namespace qor::ledrin::ledger
