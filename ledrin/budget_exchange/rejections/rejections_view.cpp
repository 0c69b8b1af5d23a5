/*
 * Reads the refused entries for the screen and the printed list, and writes nothing to the base.
 * ConstruireArbre gives the nodes; the id of a node and the code of one of its kinds are then what
 * VoirListeRejets takes to list its rows, and remplirqrImp takes the id alone. They all build
 * their WHERE clause from Condition and Valeurs, where the id -1 means pending. The queries
 * returned belong to the object and last only until the next call that fills the same member.
 */
#include "ledrin/budget_exchange/rejections/rejections_view.h"

#include "framework/main_data_module.h"
#include "framework/transaction_guard.h"
#include "platform/db/statement.h"

namespace qor::ledrin::budget_exchange {

namespace {

const QString kPrefixe = QStringLiteral("LEDRIN : ");

// The base condition of a shown rejection, and its set: pending (-1) or stamped with the set.
QString Condition(std::int64_t transfertId) {
    // The columns carry the alias O, so a statement using this must name OPERATIONS_BUDGETAIRES
    // that way. It must also take its values from Valeurs with the same id, as :T is present only
    // for a set.
    return QStringLiteral("O.ETSNUM = :ETAB AND O.ETAT_ECRITURE IN ('RA', 'RC') AND O.DATE_VALIDATION IS NOT NULL AND ") +
           (transfertId == -1 ? QStringLiteral("O.TRANSFERT_CG_ID IS NULL") : QStringLiteral("O.TRANSFERT_CG_ID = :T"));
}

// T is added only for a set, to match the placeholders Condition writes. Callers append their own
// values after these.
db::NamedValues Valeurs(const QString& etab, std::int64_t transfertId) {
    db::NamedValues v = {{QStringLiteral("ETAB"), etab}};
    if (transfertId != -1) v.push_back({QStringLiteral("T"), transfertId});
    return v;
}

// The slip and order numbers read from the reference at their places, blanks dropped.
const char* const kBordereau =
    "REPLACE(CASE WHEN O.ECRCOD IN ('MD', 'AO', 'RG') THEN SUBSTRING(O.REFECRIT, 11, 4) "
    "WHEN O.ECRCOD IN ('MR', 'RR') THEN '' ELSE SUBSTRING(O.REFECRIT, 11, 3) END, ' ', '')";
// SUBSTRING counts from 1. An MD whose reference holds "  12" at 11 to 14 and "   45" at 23 to 27
// gives slip "12" and order "45". Codes outside the two lists use shorter places, 11 to 13 and 21
// to 24. MR and RR have no slip and take their order from FRNCERT, where a null becomes an empty
// text.
const char* const kOrdre =
    "REPLACE(CASE WHEN O.ECRCOD IN ('MD', 'AO', 'RG') THEN SUBSTRING(O.REFECRIT, 23, 5) "
    "WHEN O.ECRCOD IN ('MR', 'RR') THEN RTRIM(COALESCE(O.FRNCERT, '')) ELSE SUBSTRING(O.REFECRIT, 21, 4) END, ' ', '')";

}  // namespace

// Built once and never changed afterwards. The nodes of the tree keep pointers to these elements,
// so the list must stay constant for the life of the program; returning a copy would leave those
// pointers dangling.
const std::vector<TGroupeRejets>& GroupesRejets() {
    static const std::vector<TGroupeRejets> g = {
        {QStringLiteral("Mandats"), QStringLiteral("MD"), {QStringLiteral("MD"), QStringLiteral("AO"), QStringLiteral("RG")}},
        {QStringLiteral("Reversements"), QStringLiteral("RV"), {QStringLiteral("RV")}},
        {QStringLiteral("Recettes"), QStringLiteral("RC"), {QStringLiteral("RC"), QStringLiteral("RM"), QStringLiteral("RE")}},
        {QStringLiteral("Annulation Recettes"), QStringLiteral("AR"),
         {QStringLiteral("AR"), QStringLiteral("AM"), QStringLiteral("AE")}},
        {QStringLiteral("Réimputations"), QStringLiteral("MR"), {QStringLiteral("MR"), QStringLiteral("RR")}},
    };
    return g;
}

TdmVisuRejet::TdmVisuRejet(TdmMain& dm, const SessionContext& session) : dm_(dm), session_(session) {}

TdmVisuRejet::~TdmVisuRejet() = default;

// Collects the nodes first, then looks for the kinds of each. Both steps run inside one
// transaction, so a set sent meanwhile by another user cannot show its rejections half under the
// pending node and half under its own.
std::vector<TNoeudRejets> TdmVisuRejet::ConstruireArbre() {
    std::vector<TNoeudRejets> noeuds;
    try {
        // One consistent view of what is pending and sent; nothing is written, so it is rolled back.
        TransactionGuard lecture(dm_, false);
        auto& c = dm_.MyConnection();
        TNoeudRejets attente;
        attente.texte = QStringLiteral("En attente");
        attente.date = QDateTime::currentDateTime();
        // The pending node keeps the default id -1, which is what makes Condition select unstamped
        // rows for it. Being added before the sets are read, it is there even when the
        // establishment has sent nothing.
        noeuds.push_back(attente);
        auto t = db::OpenStatement(c,
                                   QStringLiteral("SELECT TRANSFERT_CG_ID, NUMERO, DATE_TRANSFERT FROM TRANSFERTS_CG WHERE "
                                                  "ETABLISSEMENT_ID = :ETAB AND ORIGINE = 'RJ' ORDER BY DATE_TRANSFERT DESC, "
                                                  "TRANSFERT_CG_ID DESC"),
                                   {{QStringLiteral("ETAB"), session_.etablissementId}});
        for (t->First(); !t->Eof(); t->Next()) {
            TNoeudRejets n;
            n.id = t->Fields(0).AsLargeInt();
            n.numero = t->Fields(1).AsInteger();
            // An invalid QTime beside a valid date gives midnight, so a set carries its day
            // without an hour.
            n.date = QDateTime(t->Fields(2).AsDate(), QTime());
            n.texte = QStringLiteral("du ") + t->Fields(2).AsDate().toString(QStringLiteral("dd/MM/yyyy"));
            noeuds.push_back(n);
        }
        // One short query per node and kind: three sets sent make four nodes, and with five kinds
        // that is twenty queries. Each one stops at the first row found, since only the presence
        // of the kind matters.
        for (TNoeudRejets& n : noeuds) {
            for (const TGroupeRejets& g : GroupesRejets()) {
                db::NamedValues v = Valeurs(session_.etablissementId, n.id);
                QStringList marques;
                // One placeholder per origin of the kind: for "Mandats" the text becomes ":C0,
                // :C1, :C2", bound to MD, AO and RG. The names in the text and in the values must
                // be made from the same index.
                for (int i = 0; i < g.origines.size(); ++i) {
                    marques << QStringLiteral(":C%1").arg(i);
                    v.push_back({QStringLiteral("C%1").arg(i), g.origines.at(i)});
                }
                if (db::Exists(c,
                               QStringLiteral("SELECT 1 FROM OPERATIONS_BUDGETAIRES O WHERE ") + Condition(n.id) +
                                   QStringLiteral(" AND O.ECRCOD IN (%1) LIMIT 1").arg(marques.join(QStringLiteral(", "))),
                               v))
                    n.groupes.push_back(&g);
            }
        }
    } catch (const std::exception& e) {
        // Logged, then passed on: the caller gets the exception and never a tree with some of its
        // nodes missing.
        dm_.Log('E', kPrefixe + QStringLiteral("Erreur lors de la création de l'arbre des REjets : ") + QString::fromUtf8(e.what()),
                QStringLiteral("TdmVisuRejet.ConstruireArbre"));
        throw;
    }
    return noeuds;
}

// Shares qrDetail_ with VoirListeRejets. Calling either one destroys the query held before, so a
// reference obtained earlier from either of them must no longer be used.
db::Query& TdmVisuRejet::VoirListeReceptions() {
    try {
        qrDetail_ = db::OpenStatement(dm_.MyConnection(),
                                      QStringLiteral("SELECT NUMERO, DATE_TRANSFERT FROM TRANSFERTS_CG WHERE ETABLISSEMENT_ID "
                                                     "= :ETAB AND ORIGINE = 'RJ' ORDER BY NUMERO DESC"),
                                      {{QStringLiteral("ETAB"), session_.etablissementId}});
    } catch (const std::exception& e) {
        dm_.Log('E',
                kPrefixe + QStringLiteral("Erreur lors de la recherche des rejets de ") + session_.etablissementId +
                    QStringLiteral(" : ") + QString::fromUtf8(e.what()),
                QStringLiteral("TdmVisuRejet.VoirListeReceptions"));
        throw;
    }
    return *qrDetail_;
}

db::Query& TdmVisuRejet::VoirListeRejets(std::int64_t transfertId, const QString& code) {
    db::NamedValues v = Valeurs(session_.etablissementId, transfertId);
    // The establishment is bound twice under two names: ETAB for the entries in Condition, ETAB2
    // for the join on the services.
    v.push_back({QStringLiteral("ETAB2"), session_.etablissementId});
    QString filtre;
    for (const TGroupeRejets& g : GroupesRejets()) {
        // Codes are distinct, so at most one kind matches. A code that matches none leaves the
        // filter empty, and the list then covers the whole node.
        if (g.code != code) continue;
        QStringList marques;
        for (int i = 0; i < g.origines.size(); ++i) {
            marques << QStringLiteral(":C%1").arg(i);
            v.push_back({QStringLiteral("C%1").arg(i), g.origines.at(i)});
        }
        filtre = QStringLiteral(" AND O.ECRCOD IN (%1)").arg(marques.join(QStringLiteral(", ")));
    }
    // The reversal origins belong to no kind: never listed.
    if (filtre.isEmpty()) filtre = QStringLiteral(" AND O.ECRCOD NOT IN ('MX', 'RX')");
    // The joins are LEFT so that a rejection with no matching code, service or reason is still
    // listed. NULLIF turns a blank label into null, so a missing reason and one with an empty
    // label both show "Autre motif". The final sort on the entry's id keeps the order stable
    // within a service.
    const QString sql =
        QStringLiteral("SELECT O.SERVCODE AS SERVICE, O.NCMPTE AS COMPTE, O.MONTANT, %1 AS BORDEREAU, %2 AS ORDRE, "
                       "OC.ORIGINE, COALESCE(NULLIF(RTRIM(M.LIBELLE), ''), 'Autre motif') AS MOTIF, O.ECRCOD, "
                       "OC.OPERATION_CODE_ID, SR.TYPE_SERVICE, SR.ORDRE AS ORDRE_SERVICE "
                       "FROM OPERATIONS_BUDGETAIRES O LEFT JOIN OPERATIONS_CODES OC ON OC.CODE = O.ECRCOD "
                       "LEFT JOIN SERVICES_REFERENCES SR ON SR.CODE = O.SERVCODE AND SR.ETABLISSEMENT_ID = :ETAB2 "
                       "LEFT JOIN MOTIFS_REJETS M ON M.MOTIF_REJET_ID = O.REJET WHERE ")
            .arg(QLatin1String(kBordereau), QLatin1String(kOrdre)) +
        Condition(transfertId) + filtre +
        QStringLiteral(" ORDER BY OC.OPERATION_CODE_ID, SR.TYPE_SERVICE, SR.ORDRE, O.SERVCODE, O.OPERATION_BUDGETAIRE_ID");
    try {
        qrDetail_ = db::OpenStatement(dm_.MyConnection(), sql, v);
    } catch (const std::exception& e) {
        // The list stays empty; the user sees no rows rather than an error.
        dm_.Log('E', kPrefixe + QStringLiteral("Erreur lors de la recherche des rejets de l'établissement ") +
                         session_.etablissementId + QStringLiteral(" ") + QString::fromUtf8(e.what()),
                QStringLiteral("TdmVisuRejet.VoirListeRejets"));
        // Gives the caller a valid query with no rows. Its single column has none of the list's
        // names, so fields should be looked up by name only once a row is known to exist. If this
        // statement fails too, its exception does reach the caller.
        qrDetail_ = db::OpenStatement(dm_.MyConnection(), QStringLiteral("SELECT 1 FROM DUAL WHERE 1 = 0"));
    }
    return *qrDetail_;
}

// Fills qrImp_, not qrDetail_, so preparing the print leaves the list on screen usable.
db::Query& TdmVisuRejet::remplirqrImp(std::int64_t transfertId) {
    db::NamedValues v = Valeurs(session_.etablissementId, transfertId);
    v.push_back({QStringLiteral("ETAB2"), session_.etablissementId});
    // In FOURNISSEUR each part goes through COALESCE because CONCAT returns null as soon as one
    // part is null. For an MD, "ABC" and "00012" give "ABC 00012"; with no name the outer TRIM
    // removes the leading blank and leaves "00012". For an RC only "ABC" is kept.
    const QString sql =
        QStringLiteral("SELECT O.SERVCODE, O.NCMPTE, O.MONTANT, O.REFECRIT, O.FRNCERT, O.ECRCOD, O.REJET, O.TRREF, "
                       "O.FGNUM, O.FGRSOC, OC.SOUS_NIVEAU, O.COMMENTAIRE_REJET, O.NO_FACTURE, OC.OPERATION_CODE_ID, "
                       "SR.TYPE_SERVICE, SR.ORDRE, %1 AS BORDEREAU, %2 AS ORDRE_CERTIFICAT, "
                       "TRIM(CONCAT(COALESCE(RTRIM(O.FGRSOC), ''), CASE WHEN O.ECRCOD IN ('MD', 'AO', 'RG', 'RV') "
                       "THEN CONCAT(' ', COALESCE(O.FGNUM, '')) ELSE '' END)) AS FOURNISSEUR "
                       "FROM OPERATIONS_BUDGETAIRES O LEFT JOIN OPERATIONS_CODES OC ON OC.CODE = O.ECRCOD "
                       "LEFT JOIN SERVICES_REFERENCES SR ON SR.CODE = O.SERVCODE AND SR.ETABLISSEMENT_ID = :ETAB2 WHERE ")
            .arg(QLatin1String(kBordereau), QLatin1String(kOrdre)) +
        Condition(transfertId) +
        QStringLiteral(" ORDER BY OC.OPERATION_CODE_ID, SR.TYPE_SERVICE, SR.ORDRE, O.ECRCOD, O.REFECRIT, O.FRNCERT");
    try {
        qrImp_ = db::OpenStatement(dm_.MyConnection(), sql, v);
    } catch (const std::exception& e) {
        dm_.Log('E', kPrefixe + QStringLiteral("Erreur lors de la recherche des rejets de l'établissement ") +
                         session_.etablissementId + QStringLiteral(" ") + QString::fromUtf8(e.what()),
                QStringLiteral("TdmVisuRejet.remplirqrImp"));
        qrImp_ = db::OpenStatement(dm_.MyConnection(), QStringLiteral("SELECT 1 FROM DUAL WHERE 1 = 0"));
    }
    return *qrImp_;
}

// The join finds an agency only if AGENCE_ID names another establishment that is its own agency.
// If 100 points to 200 and 200 to itself, the accountant of 200 is returned; if 100 points to
// itself, its own is. The CASE tests the agency's id, not its accountant, so an agency without one
// does not fall back to the establishment's.
QString TdmVisuRejet::Comptable() {
    return db::ScalarString(
               dm_.MyConnection(),
               QStringLiteral("SELECT CASE WHEN A.ETABLISSEMENT_ID IS NOT NULL THEN A.COMPTABLE ELSE E.COMPTABLE END "
                              "FROM ETABLISSEMENTS E LEFT JOIN ETABLISSEMENTS A ON A.ETABLISSEMENT_ID = E.AGENCE_ID "
                              "AND A.ETABLISSEMENT_ID = A.AGENCE_ID AND E.ETABLISSEMENT_ID <> E.AGENCE_ID "
                              "WHERE E.ETABLISSEMENT_ID = :e"),
               {{QStringLiteral("e"), session_.etablissementId}})
        .trimmed();
}

}  // namespace qor::ledrin::budget_exchange
