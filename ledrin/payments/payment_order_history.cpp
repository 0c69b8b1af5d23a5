/*
 * Reads the history of payment orders already placed on an "OP" slip, for a grid, its selection
 * lists and the printed reports. The queries of the class share one FROM and WHERE text, kEdites,
 * to which filtres appends conditions and bound values, so the grid, the lists and the reports
 * cover the same payments. That text ends in "WHERE 1 = 1", which is why every added condition can
 * begin with AND. Failures are logged with the operation's name and then rethrown to the caller.
 */
#include "ledrin/payments/payment_order_history.h"

#include "framework/main_data_module.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"

namespace qor::ledrin::payments {

namespace {

QString L(const char* s) { return QString::fromUtf8(s); }

// The manual payments on an order of an "OP" slip, with their establishment and liaison account.
const QString kEdites = QStringLiteral(
    " FROM PAIEMENTS_MANUELS m JOIN PAIEMENTS p ON p.PAIEMENT_ID = m.PAIEMENT_ID JOIN ETABLISSEMENTS e ON "
    "e.ETABLISSEMENT_ID = p.ETABLISSEMENT_ID JOIN ORDRES_PAIEMENTS o ON o.ORDRE_PAIEMENT_ID = m.ORDRE_PAIEMENT_ID JOIN "
    "BORDEREAUX bd ON bd.BORDEREAU_ID = o.BORDEREAU_ID AND bd.ORIGINE = 'OP' JOIN COMPTES_CG c ON c.COMPTE_CG_ID = "
    "m.COMPTE_LIAISON_ID LEFT JOIN BENEFICIAIRES_PAIEMENTS b ON b.BENEFICIAIRE_PAIEMENT_ID = m.BENEFICIAIRE_PAIEMENT_ID "
    "LEFT JOIN DESTINATAIRES_PAIEMENTS d ON d.DESTINATAIRE_PAIEMENT_ID = m.DESTINATAIRE_PAIEMENT_ID WHERE 1 = 1");
// Recipient's name by type: 'B' reads the beneficiary, 'D' the recipient, any other type gives a
// fixed text. Both tables are left-joined in kEdites, so a missing record yields an empty name and
// the payment stays in the list.
const QString kNom = QStringLiteral(
    "CASE m.TYPE_DESTINATAIRE_ID WHEN 'B' THEN COALESCE(b.RAISON_SOCIALE, '') WHEN 'D' THEN "
    "COALESCE(d.RAISON_SOCIALE, '') ELSE 'DIVERS CREANCIERS' END");
// Shared by the detail query and the order count; the operation name in the log tells them apart.
const QString kTexteReport =
    L("LEDRIN : Erreur lors de la construction de la recherche des données  pour l'historique des ordres de paiement");

}  // namespace

// Checks one liaison account across all establishments, without the access list that the class
// applies. An account id that is not a number converts to 0, and the query then looks for account
// 0.
bool ExisteOrdresPaiement(db::Connection& connexion, const QString& compteCgId) {
    return db::Exists(connexion,
                      QStringLiteral("SELECT 1 FROM PAIEMENTS_MANUELS m JOIN ORDRES_PAIEMENTS o ON o.ORDRE_PAIEMENT_ID = "
                                     "m.ORDRE_PAIEMENT_ID JOIN BORDEREAUX bd ON bd.BORDEREAU_ID = o.BORDEREAU_ID AND "
                                     "bd.ORIGINE = 'OP' WHERE m.COMPTE_LIAISON_ID = :c LIMIT 1"),
                      {{QStringLiteral("c"), compteCgId.toLongLong()}});
}

TdmHistoOrdresPaiement::TdmHistoOrdresPaiement(TdmMain& dm, QStringList etablissements)
    : dm_(dm), etablissements_(std::move(etablissements)) {}

// The access list is always applied and a chosen establishment only narrows it, so choosing one
// outside the list returns nothing. An empty establishment or an account of -1 adds no condition.
// The names in the returned text are bound in `v`, so both must go to the same statement.
QString TdmHistoOrdresPaiement::filtres(const QString& etablissement, std::int64_t compte, db::NamedValues& v) const {
    QString f = QStringLiteral(" AND p.ETABLISSEMENT_ID IN (%1)")
                    .arg(db::BoundList(QStringLiteral("acces"), etablissements_, v));
    if (!etablissement.isEmpty()) {
        f += QStringLiteral(" AND p.ETABLISSEMENT_ID = :e");
        v.push_back({QStringLiteral("e"), etablissement});
    }
    if (compte != -1) {
        f += QStringLiteral(" AND m.COMPTE_LIAISON_ID = :c");
        v.push_back({QStringLiteral("c"), static_cast<long long>(compte)});
    }
    return f;
}

// May only be called from a catch block: the bare throw passes on the exception being handled with
// its own type, and with none in progress it would end the program. It never returns, so callers
// have no result to give after it.
void TdmHistoOrdresPaiement::echec(const QString& texte, const std::exception& e, const QString& operation) {
    dm_.Log('I', texte + QString::fromUtf8(e.what()), QStringLiteral("TdmHistoOrdresPaiement.") + operation);
    throw;
}

// Kind 1 limits the grid to one establishment, kind 2 to one liaison account, and any other kind
// lists everything accessible. The caller owns the opened query.
std::unique_ptr<db::Query> TdmHistoOrdresPaiement::DefinirRequeteGrilleVisuOrdres(int kind, const QString& etablissement,
                                                                                   int tri, std::int64_t compte) {
    try {
        // Skipped while a transaction is open.
        if (!dm_.InTransaction()) dm_.RafraichirInstantane();
        db::NamedValues v;
        // The account is passed as -1 so that filtres does not bind :c; kind 2 binds it just
        // below, and the name must not be bound twice.
        QString f = filtres(kind == 1 ? etablissement : QString(), -1, v);
        // One liaison account: none chosen (-1) lists nothing.
        if (kind == 2) {
            f += QStringLiteral(" AND m.COMPTE_LIAISON_ID = :c");
            v.push_back({QStringLiteral("c"), static_cast<long long>(compte)});
        }
        // The arg call applies to the SELECT text alone, before the other pieces are joined on. A
        // `tri` of 1 puts the edition date first; PAIEMENT_ID comes last to give payments of the
        // same order a fixed sequence.
        const QString sql =
            QStringLiteral("SELECT m.PAIEMENT_ID, p.ETABLISSEMENT_ID, c.NUMERO, bd.NUMERO AS BORDEREAU, o.NUMERO AS ORDRE, "
                           "m.MONTANT, %1 AS DESTINATAIRE, COALESCE(m.REFERENCE, '') AS REFERENCE, COALESCE(m.NB_PIECES, 0) "
                           "AS NB_PIECES, bd.DATE_EDITION")
                .arg(kNom) +
            kEdites + f +
            (tri == 1 ? QStringLiteral(" ORDER BY bd.DATE_EDITION, p.ETABLISSEMENT_ID, o.NUMERO, m.PAIEMENT_ID")
                      : QStringLiteral(" ORDER BY p.ETABLISSEMENT_ID, o.NUMERO, m.PAIEMENT_ID"));
        return db::OpenStatement(dm_.MyConnection(), sql, v);
    } catch (const std::exception& e) {
        echec(L("LEDRIN : Erreur lors de la construction de la requête de recherche des données  pour l'alimentation de "
                "la grille de visualisation des ordres de paiement"),
              e, QStringLiteral("DefinirRequeteGrilleVisuOrdres"));
    }
}

// Offers only establishments that have at least one payment in the history. Those that are their
// own agency get rank 0 and come first, the others follow, by id within each rank. RANG is
// selected because DISTINCT requires the sort key among the columns.
std::vector<TLigneChoix> TdmHistoOrdresPaiement::RemplirComboEtabs() {
    std::vector<TLigneChoix> r;
    try {
        if (!dm_.InTransaction()) dm_.RafraichirInstantane();
        db::NamedValues v;
        const QString f = filtres(QString(), -1, v);
        auto q = db::OpenStatement(
            dm_.MyConnection(),
            QStringLiteral("SELECT DISTINCT p.ETABLISSEMENT_ID, e.PATRONYME, CASE WHEN e.AGENCE_ID = e.ETABLISSEMENT_ID "
                           "THEN 0 ELSE 1 END AS RANG") +
                kEdites + f + QStringLiteral(" ORDER BY RANG, p.ETABLISSEMENT_ID"),
            v);
        for (q->First(); !q->Eof(); q->Next()) {
            const QString id = q->Fields(0).AsString().trimmed();
            r.push_back({id, id + QStringLiteral(" - ") + q->Fields(1).AsString().trimmed()});
        }
    } catch (const std::exception& e) {
        echec(L("LEDRIN : Erreur lors de la recherche des établissements pour la liste de recherche : "), e,
              QStringLiteral("RemplirComboEtabs"));
    }
    return r;
}

// An empty establishment lists the accounts of all accessible ones. DISTINCT reduces an account's
// many payments to one entry, holding its id and "number - label".
std::vector<TLigneChoix> TdmHistoOrdresPaiement::ListeComptesVisu(const QString& etablissement) {
    std::vector<TLigneChoix> r;
    try {
        db::NamedValues v;
        const QString f = filtres(etablissement, -1, v);
        auto q = db::OpenStatement(dm_.MyConnection(),
                                   QStringLiteral("SELECT DISTINCT c.COMPTE_CG_ID, c.NUMERO, c.LIBELLE") + kEdites + f +
                                       QStringLiteral(" ORDER BY c.NUMERO"),
                                   v);
        for (q->First(); !q->Eof(); q->Next())
            r.push_back({q->Fields(0).AsString(),
                         q->Fields(1).AsString().trimmed() + QStringLiteral(" - ") + q->Fields(2).AsString().trimmed()});
    } catch (const db::DbError& e) {
        // Logged as 'W' here, where echec uses 'I'. Only database errors are caught; any other
        // exception leaves without a log entry.
        dm_.Log('W', L("LEDR : Echec à la lecture des comptes de liaison.\r") + QString::fromUtf8(e.what()),
                QStringLiteral("TdmHistoOrdresPaiement.ListeComptesVisu"));
        throw;
    }
    return r;
}

// One row per payment, for one account or, with -1, for all. The sort keeps the payments of an
// establishment, then of an account, then of an order next to each other, as grouping by
// consecutive rows needs.
std::unique_ptr<db::Query> TdmHistoOrdresPaiement::RechercheReportHistoOrdres(const QString& etablissement,
                                                                              std::int64_t compte) {
    try {
        if (!dm_.InTransaction()) dm_.RafraichirInstantane();
        db::NamedValues v;
        const QString f = filtres(etablissement, compte, v);
        return db::OpenStatement(
            dm_.MyConnection(),
            QStringLiteral("SELECT m.PAIEMENT_ID, bd.DATE_EDITION, p.ETABLISSEMENT_ID, bd.NUMERO AS BORDEREAU, o.NUMERO AS "
                           "ORDRE, m.MONTANT, COALESCE(m.NB_PIECES, 0) AS NB_PIECES, COALESCE(m.REFERENCE, '') AS "
                           "REFERENCE, c.COMPTE_CG_ID, c.LIBELLE, e.VILLE, e.PATRONYME, c.NUMERO") +
                kEdites + f + QStringLiteral(" ORDER BY p.ETABLISSEMENT_ID, c.COMPTE_CG_ID, o.NUMERO, m.PAIEMENT_ID"),
            v);
    } catch (const std::exception& e) {
        echec(kTexteReport, e, QStringLiteral("RechercheReportHistoOrdres"));
    }
}

// One row per establishment and account, under the same filter as the detail, so the totals cover
// the same payments. Orders are counted by distinct number since each payment is a row: three
// payments on order 12 and one on order 13 give 2. The COALESCE inside SUM gives 0, not null, when
// no payment has a piece count.
std::unique_ptr<db::Query> TdmHistoOrdresPaiement::RechercheReportHistoOrdresRecap(const QString& etablissement,
                                                                                   std::int64_t compte) {
    try {
        db::NamedValues v;
        const QString f = filtres(etablissement, compte, v);
        return db::OpenStatement(
            dm_.MyConnection(),
            QStringLiteral("SELECT p.ETABLISSEMENT_ID, c.COMPTE_CG_ID, c.NUMERO, c.LIBELLE, SUM(m.MONTANT) AS MONTANT, "
                           "COUNT(DISTINCT o.NUMERO) AS NB_ORDRES, SUM(COALESCE(m.NB_PIECES, 0)) AS NB_PIECES") +
                kEdites + f +
                QStringLiteral(" GROUP BY p.ETABLISSEMENT_ID, c.COMPTE_CG_ID, c.NUMERO, c.LIBELLE ORDER BY "
                               "p.ETABLISSEMENT_ID, c.COMPTE_CG_ID"),
            v);
    } catch (const std::exception& e) {
        echec(L("LEDRIN : Erreur lors de la construction de la recherche des données  pour le récapitulatif de "
                "l'historique des ordres de paiement"),
              e, QStringLiteral("RechercheReportHistoOrdresRecap"));
    }
}

// Groups by account alone, where the recap also separates establishments. An account without any
// order is absent from the map, so look it up with find or accept a zero from operator[].
std::map<std::int64_t, int> TdmHistoOrdresPaiement::RecupereNbOrdreParCompte(const QString& etablissement,
                                                                             std::int64_t compte) {
    std::map<std::int64_t, int> r;
    try {
        db::NamedValues v;
        const QString f = filtres(etablissement, compte, v);
        auto q = db::OpenStatement(dm_.MyConnection(),
                                   QStringLiteral("SELECT c.COMPTE_CG_ID, COUNT(DISTINCT o.NUMERO)") + kEdites + f +
                                       QStringLiteral(" GROUP BY c.COMPTE_CG_ID"),
                                   v);
        // The grouping returns each account once, so no entry is overwritten.
        for (q->First(); !q->Eof(); q->Next()) r[q->Fields(0).AsLargeInt()] = q->Fields(1).AsInteger();
    } catch (const std::exception& e) {
        echec(kTexteReport, e, QStringLiteral("RecupereNbOrdreParCompte"));
    }
    return r;
}

}  // namespace qor::ledrin::payments
