/*
 * Keeps running totals of expense amounts for each pair of procurement heading and purchase
 * procedure, and works out from them what the forecast threshold still allows. A raise goes
 * through IncrementerCumul, which finds or creates the pair's entry, attaches it to the current
 * forecast versions, then adds the amount on the server; a decrease goes straight to the entry by
 * its id. On the reading side, LireCumulsEpcp feeds GetResteSeuil, which feeds GetDisponibleSeuil.
 * Windows share one counted instance under a mutex, so each ObtenirInstance needs its
 * LibererInstance. No method here commits or rolls back: that belongs to the caller.
 */
#include "pilvo/market/market_assignment.h"

#include <array>
#include <map>
#include <mutex>

#include "framework/server_log.h"
#include "framework/user.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"

namespace qor::pilvo::market {

namespace {

using db::Value;

// The fourteen columns, the only names a running-total statement is ever written with.
constexpr std::array<const char*, 14> kColonnesCumul = {
    "ENGAGE_EPCP",       "ENGAGE_NON_PREVU",       "LIQUIDE_EPCP",   "LIQUIDE_NON_PREVU",
    "MANDATE_EPCP",      "MANDATE_NON_PREVU",      "REVERSE_EPCP",   "REVERSE_NON_PREVU",
    "REJET_MANDAT_EPCP", "REJET_MANDAT_NON_PREVU", "REJET_REV_EPCP", "REJET_REV_NON_PREVU",
    "REAFFECTE_EPCP",    "REAFFECTE_NON_PREVU"};

// Gives the lower-case stem to which ColonneCumul adds its suffix. A new enumerator needs its own
// case here and its two names in kColonnesCumul; without the case, its amounts would be counted
// under "engage" by the final return.
const char* racine(CumulMarche cumul) {
    switch (cumul) {
        case CumulMarche::Engage: return "engage";
        case CumulMarche::Liquide: return "liquide";
        case CumulMarche::Mandate: return "mandate";
        case CumulMarche::Reverse: return "reverse";
        case CumulMarche::RejetMandat: return "rejet_mandat";
        case CumulMarche::RejetRev: return "rejet_rev";
        case CumulMarche::Reaffecte: return "reaffecte";
    }
    return "engage";
}

// The shared instance of the moment, and every shared instance still held with its users: one that
// a new establishment replaced lives on until its own holders have all released it.
std::mutex partageMutex;
// Read and written only under partageMutex. When not null it is also a key of tenues, since
// ObtenirInstance sets both and LibererInstance clears both together.
TdmAffectationMarche* partage = nullptr;
// Number of users per instance. A module built directly with new never enters this map, which is
// how LibererInstance tells it from a shared one.
std::map<TdmAffectationMarche*, int> tenues;

const QString kTag = QStringLiteral(" TdmAffectationMarche.");

}  // namespace

// The text is stored as UTF-8. Being a std::invalid_argument, the exception passes through
// handlers written for db::DbError.
EColonneCumulInconnue::EColonneCumulInconnue(const QString& colonne)
    : std::invalid_argument(("Colonne de cumul inconnue : " + colonne).toStdString()) {}

// The flag must be exactly "O": a lower-case "o" or an empty flag selects "_non_prevu". For
// example RejetMandat with "O" gives "rejet_mandat_epcp", which ColonneCumulAutorisee then turns
// into "REJET_MANDAT_EPCP".
QString ColonneCumul(CumulMarche cumul, const QString& epcp) {
    return QString::fromLatin1(racine(cumul)) +
           (epcp == QLatin1String("O") ? QStringLiteral("_epcp") : QStringLiteral("_non_prevu"));
}

// A column name cannot be a bound parameter, so it has to be joined into the SQL text. What is
// returned is therefore the constant from the table and not the caller's string: "engage_epcp"
// gives "ENGAGE_EPCP", while the same name with a trailing space throws.
QString ColonneCumulAutorisee(const QString& colonne) {
    const QString majuscules = colonne.toUpper();
    for (const char* c : kColonnesCumul)
        if (majuscules == QLatin1String(c)) return QString::fromLatin1(c);
    throw EColonneCumulInconnue(colonne);
}

// The comparison goes character by character, not by numeric value. "6288" is accepted because it
// sorts before "63", "64111" is refused, "65111" is accepted through the "6511" prefix although
// "651" is not, and "695" and "7" are accepted because they sort after "69".
bool NumeroCompteAutoriseMarche(const QString& numero) {
    if (numero.isEmpty()) return false;
    if (QString::compare(numero, QLatin1String("63")) < 0) return true;
    if (QString::compare(numero, QLatin1String("69")) >= 0) return true;
    return numero.startsWith(QLatin1String("6511"));
}

// The two query members are references to objects obtained from NewQuery, so they are bound in the
// initialiser list, and the loop then gives every query of the module the main connection. The
// session is copied, but the main module is kept by reference and must outlive this object.
TdmAffectationMarche::TdmAffectationMarche(TdmMain& dm, const SessionContext& session)
    : qrRubriques(NewQuery()), qrProcedures(NewQuery()), main_(dm), session_(session) {
    DataModuleCreate();
    for (auto& q : queries_) q->SetConnection(&dm.MyConnection());
}

TdmAffectationMarche::~TdmAffectationMarche() {
    FermerDataSets();
    DataModuleDestroy();
}

// An instance is reused only for the same main module object and the same establishment; other
// session fields are not compared, and the session kept is that of the call that created it.
// Construction happens under the lock, and std::mutex is not recursive, so the constructor must
// not call back into ObtenirInstance, LibererInstance or Utilisateurs.
TdmAffectationMarche& TdmAffectationMarche::ObtenirInstance(TdmMain& dm, const SessionContext& session) {
    std::lock_guard<std::mutex> verrou(partageMutex);
    if (partage == nullptr || &partage->main_ != &dm || partage->session_.etablissementId != session.etablissementId) {
        partage = new TdmAffectationMarche(dm, session);
        tenues[partage] = 0;
    }
    // A new instance starts at 0 and is counted here like a reused one, so its first holder brings
    // it to 1.
    ++tenues[partage];
    return *partage;
}

// With two holders, the first release lowers the count to 1 and returns; the second removes the
// map entry and deletes the module. The pointer must not be used after the call, since the caller
// cannot tell whether it was the last holder.
void TdmAffectationMarche::LibererInstance(TdmAffectationMarche* instance) {
    if (instance == nullptr) return;
    std::lock_guard<std::mutex> verrou(partageMutex);
    auto tenue = tenues.find(instance);
    if (tenue != tenues.end()) {
        if (--tenue->second > 0) return;
        tenues.erase(tenue);
        // An instance already replaced by another establishment's must leave the pointer alone, or
        // its last release would make the current shared module unreachable for the next
        // ObtenirInstance.
        if (partage == instance) partage = nullptr;
    }
    // Reached by the last holder and by instances absent from the map. The lock is still held, so
    // the destructor must not call the static methods that take it.
    delete instance;
}

int TdmAffectationMarche::Utilisateurs() {
    std::lock_guard<std::mutex> verrou(partageMutex);
    // The key exists whenever partage is not null, so this indexing never inserts an entry.
    // Holders of a replaced instance are not included.
    return partage == nullptr ? 0 : tenues[partage];
}

// A session without a user has no special right.
bool TdmAffectationMarche::UtilisateurSpecial() const { return session_.user != nullptr && session_.user->Special(); }

void TdmAffectationMarche::logWarning(const QString& text, const QString& tag) {
    main_.ServerLogClient().AddMsgWarning(text, tag);
}

// Closing first lets the method be called again for another establishment, and the value is bound
// after SetSQL because the parameter name comes from that text.
void TdmAffectationMarche::OuvrirRubriques(const QString& etablissementId) {
    qrRubriques.Close();
    qrRubriques.SetSQL(QStringLiteral("select rubrique_marche_id, code, libelle from rubriques_marches "
                                      "where etablissement_id = :etablissement_id order by code"));
    db::Bind(qrRubriques, {{QStringLiteral("etablissement_id"), Value(etablissementId)}});
    qrRubriques.Open();
}

void TdmAffectationMarche::OuvrirProcedures(const QString& etablissementId) {
    qrProcedures.Close();
    qrProcedures.SetSQL(QStringLiteral("select pa.procedure_achat_id, pa.libelle_abrege, pa.libelle "
                                       "from procedures_achats pa where pa.etablissement_id = :etablissement_id "
                                       "order by pa.procedure_achat_id"));
    db::Bind(qrProcedures, {{QStringLiteral("etablissement_id"), Value(etablissementId)}});
    qrProcedures.Open();
}

// Runs its own statement instead of searching qrRubriques, so it works whether or not the heading
// list is open and does not move its current row.
QString TdmAffectationMarche::GetLibelleRubrique(std::int64_t rubriqueId) {
    auto q = db::OpenStatement(main_.MyConnection(),
                               QStringLiteral("SELECT CODE, LIBELLE FROM RUBRIQUES_MARCHES WHERE RUBRIQUE_MARCHE_ID = :id"),
                               {{QStringLiteral("id"), Value(rubriqueId)}});
    if (q->IsEmpty()) return QStringLiteral(" - ");
    return q->Fields(0).AsString() + QStringLiteral(" - ") + q->Fields(1).AsString();
}

QString TdmAffectationMarche::GetLibelleProcedure(std::int64_t procedureId) {
    return db::ScalarString(main_.MyConnection(),
                            QStringLiteral("SELECT LIBELLE_ABREGE FROM PROCEDURES_ACHATS WHERE PROCEDURE_ACHAT_ID = :id"),
                            {{QStringLiteral("id"), Value(procedureId)}});
}

std::int64_t TdmAffectationMarche::GetRubriqueId(const QString& etablissementId, const QString& code) {
    return db::ScalarInteger(main_.MyConnection(),
                             QStringLiteral("select rubrique_marche_id from rubriques_marches "
                                            "where etablissement_id = :etablissement_id and code = :code"),
                             {{QStringLiteral("etablissement_id"), Value(etablissementId)},
                              {QStringLiteral("code"), Value(code)}},
                             -1);
}

// The last argument makes -1 the answer when no row matches; IncrementerCumul relies on that
// marker to decide whether an entry has to be created.
std::int64_t TdmAffectationMarche::GetNomenclature(std::int64_t rubriqueId, std::int64_t procedureId) {
    return db::ScalarInteger(main_.MyConnection(),
                             QStringLiteral("SELECT NOMENCLATURE_MARCHE_ID FROM NOMENCLATURES_MARCHES "
                                            "WHERE RUBRIQUE_MARCHE_ID = :rubrique AND PROCEDURE_ACHAT_ID = :procedure"),
                             {{QStringLiteral("rubrique"), Value(rubriqueId)},
                              {QStringLiteral("procedure"), Value(procedureId)}},
                             -1);
}

// The shared lock lasts until the transaction ends. IncrementerCumul comes here only after the
// plain read and the insert have both failed, so the usual path takes no such lock.
std::int64_t TdmAffectationMarche::nomenclatureCourante(std::int64_t rubriqueId, std::int64_t procedureId) {
    // A locking read sees the entry another user committed after this transaction's snapshot.
    return db::ScalarInteger(main_.MyConnection(),
                             QStringLiteral("SELECT NOMENCLATURE_MARCHE_ID FROM NOMENCLATURES_MARCHES "
                                            "WHERE RUBRIQUE_MARCHE_ID = :rubrique AND PROCEDURE_ACHAT_ID = :procedure "
                                            "LOCK IN SHARE MODE"),
                             {{QStringLiteral("rubrique"), Value(rubriqueId)},
                              {QStringLiteral("procedure"), Value(procedureId)}},
                             -1);
}

// The establishment is copied from the heading's row by the INSERT ... SELECT, so the caller
// cannot supply one that disagrees with it. Failures are logged and turned into -1 rather than
// raised, because IncrementerCumul still has another read to try; a warning in the log can thus
// precede a total that was raised correctly.
std::int64_t TdmAffectationMarche::InsertNomenclature(std::int64_t rubriqueId, std::int64_t procedureId) {
    try {
        const std::int64_t id = main_.GetNewId();
        const std::int64_t lignes = db::Run(
            main_.MyConnection(),
            QStringLiteral("INSERT INTO NOMENCLATURES_MARCHES (NOMENCLATURE_MARCHE_ID, ETABLISSEMENT_ID, "
                           "RUBRIQUE_MARCHE_ID, PROCEDURE_ACHAT_ID) SELECT :id, R.ETABLISSEMENT_ID, "
                           "R.RUBRIQUE_MARCHE_ID, :procedure FROM RUBRIQUES_MARCHES R WHERE R.RUBRIQUE_MARCHE_ID = :rubrique"),
            {{QStringLiteral("id"), Value(id)},
             {QStringLiteral("procedure"), Value(procedureId)},
             {QStringLiteral("rubrique"), Value(rubriqueId)}});
        // No row inserted means the SELECT found no heading with that id, a case the database does
        // not report as an error.
        if (lignes == 1) return id;
        logWarning(QStringLiteral("PILVO : Impossible de créer la nomenclature de marché : la rubrique n'existe pas"),
                   kTag + QStringLiteral("InsertNomenclature"));
    } catch (const std::exception& e) {
        logWarning(QStringLiteral("PILVO : Impossible de créer la nomenclature de marché ") + QString::fromUtf8(e.what()),
                   kTag + QStringLiteral("InsertNomenclature"));
    }
    return -1;
}

void TdmAffectationMarche::AffectVersionsCourantes(std::int64_t nomenclatureId) {
    const struct {
        const char* etat;
        const char* message;
    } versions[] = {
        {"V", "PILVO : Impossible d'affecter la nomenclature de marché à la version validée de l'EPA."},
        {"P", "PILVO : Impossible d'affecter la nomenclature de marché à la version en préparation de l'EPA."}};
    // Each turn has its own try block, so an entry already present in the validated version is
    // still attached to the one in preparation.
    for (const auto& v : versions) {
        try {
            const std::int64_t version = db::ScalarInteger(
                main_.MyConnection(),
                QStringLiteral("SELECT VERSION_EPCP_ID FROM VERSIONS_EPCP WHERE ETABLISSEMENT_ID = :etablissement "
                               "AND ETAT = :etat ORDER BY VERSION_EPCP_ID LIMIT 1"),
                {{QStringLiteral("etablissement"), Value(session_.etablissementId)},
                 {QStringLiteral("etat"), Value(QString::fromLatin1(v.etat))}},
                -1);
            // An establishment may have no version in this state; there is then nothing to attach
            // to, and that is not an error.
            if (version == -1) continue;
            db::Run(main_.MyConnection(),
                    QStringLiteral("INSERT INTO NOMENCLATURES_VERSIONS (VERSION_EPCP_ID, NOMENCLATURE_MARCHE_ID, "
                                   "SEUIL_EPCP) VALUES (:version, :nomenclature, 0)"),
                    {{QStringLiteral("version"), Value(version)}, {QStringLiteral("nomenclature"), Value(nomenclatureId)}});
        } catch (const db::DbDuplicateKey&) {
            // Already in that version: its threshold stays as the forecast set it.
        } catch (const db::DbError& e) {
            logWarning(QString::fromUtf8(v.message) + QLatin1Char(' ') + QString::fromUtf8(e.what()),
                       kTag + QStringLiteral("AffectVersionsCourantes"));
            // Raised again so that the caller can abandon its transaction: an entry missing from
            // the validated version would be invisible to the joins of LireCumulsEpcp.
            throw;
        }
    }
}

Currency TdmAffectationMarche::GetCumul(std::int64_t nomenclatureId, const QString& colonne) {
    const QString c = ColonneCumulAutorisee(colonne);
    auto q = db::OpenStatement(main_.MyConnection(),
                               QStringLiteral("SELECT ") + c +
                                   QStringLiteral(" FROM NOMENCLATURES_MARCHES WHERE NOMENCLATURE_MARCHE_ID = :id"),
                               {{QStringLiteral("id"), Value(nomenclatureId)}});
    if (q->IsEmpty()) return Currency::fromUnits(-1);
    return q->Fields(0).AsCurrency();
}

// The column name is checked before anything else, so an unknown name throws before an entry could
// be created for it. The returned id is the one DecrementerCumul expects when the amount is taken
// back.
std::int64_t TdmAffectationMarche::IncrementerCumul(std::int64_t rubriqueId, std::int64_t procedureId,
                                                    const QString& colonne, Currency montant) {
    const QString c = ColonneCumulAutorisee(colonne);
    std::int64_t id = GetNomenclature(rubriqueId, procedureId);
    if (id == -1) id = InsertNomenclature(rubriqueId, procedureId);
    // Refused by the pair's key: another user created the entry meanwhile; count on it.
    if (id == -1) id = nomenclatureCourante(rubriqueId, procedureId);
    if (id == -1) return -1;
    // Done on every raise and not just after a creation, so an older entry also joins a version
    // that has become current since its last use.
    AffectVersionsCourantes(id);
    try {
        // The addition is done by the server on the stored value: from 100, concurrent raises of
        // 30 and 20 end at 150, where writing back a sum computed here could lose one of them.
        db::Run(main_.MyConnection(),
                QStringLiteral("UPDATE NOMENCLATURES_MARCHES SET ") + c + QStringLiteral(" = ") + c +
                    QStringLiteral(" + :montant WHERE NOMENCLATURE_MARCHE_ID = :id"),
                {{QStringLiteral("montant"), Value(montant)}, {QStringLiteral("id"), Value(id)}});
    } catch (const db::DbError& e) {
        logWarning(QStringLiteral("PILVO : Impossible d'incrémenter le cumul de la nomenclature de marché ") +
                       QString::fromUtf8(e.what()),
                   kTag + QStringLiteral("IncrementerCumul"));
        throw;
    }
    return id;
}

// Takes the entry's id and not the pair, so unlike the raise it creates no entry and attaches
// nothing. The same column and amount as in the raise must be given for the two to cancel out.
void TdmAffectationMarche::DecrementerCumul(std::int64_t nomenclatureId, const QString& colonne, Currency montant) {
    const QString c = ColonneCumulAutorisee(colonne);
    try {
        db::Run(main_.MyConnection(),
                QStringLiteral("UPDATE NOMENCLATURES_MARCHES SET ") + c + QStringLiteral(" = ") + c +
                    QStringLiteral(" - :montant WHERE NOMENCLATURE_MARCHE_ID = :id"),
                {{QStringLiteral("montant"), Value(montant)}, {QStringLiteral("id"), Value(nomenclatureId)}});
    } catch (const db::DbError& e) {
        logWarning(QStringLiteral("PILVO : Impossible de décrémenter le cumul de la nomenclature de marché ") +
                       QString::fromUtf8(e.what()),
                   kTag + QStringLiteral("DecrementerCumul"));
        throw;
    }
}

// The inner joins yield a row only if the entry is attached to a validated version; otherwise the
// result is false and cumuls is left untouched. Should several versions be validated, the lowest
// id wins, the same choice as in AffectVersionsCourantes.
bool TdmAffectationMarche::LireCumulsEpcp(std::int64_t rubriqueId, std::int64_t procedureId, TCumulsEpcp& cumuls) {
    auto q = db::OpenStatement(
        main_.MyConnection(),
        QStringLiteral("SELECT NV.SEUIL_EPCP, NM.ENGAGE_EPCP, NM.LIQUIDE_EPCP, NM.MANDATE_EPCP, NM.REVERSE_EPCP, "
                       "NM.REJET_MANDAT_EPCP, NM.REJET_REV_EPCP, NM.REAFFECTE_EPCP FROM NOMENCLATURES_MARCHES NM "
                       "JOIN NOMENCLATURES_VERSIONS NV ON NV.NOMENCLATURE_MARCHE_ID = NM.NOMENCLATURE_MARCHE_ID "
                       "JOIN VERSIONS_EPCP V ON V.VERSION_EPCP_ID = NV.VERSION_EPCP_ID "
                       "WHERE NM.RUBRIQUE_MARCHE_ID = :rubrique AND NM.PROCEDURE_ACHAT_ID = :procedure AND V.ETAT = 'V' "
                       "ORDER BY V.VERSION_EPCP_ID LIMIT 1"),
        {{QStringLiteral("rubrique"), Value(rubriqueId)}, {QStringLiteral("procedure"), Value(procedureId)}});
    if (q->IsEmpty()) return false;
    // Matched to the SELECT list by position: field 0, SEUIL_EPCP, goes to seuil and field 7,
    // REAFFECTE_EPCP, to reaffecte. Another total means changing the statement, this array and the
    // loop bound together.
    Currency* valeurs[] = {&cumuls.seuil,   &cumuls.engage,      &cumuls.liquide,  &cumuls.mandate,
                           &cumuls.reverse, &cumuls.rejetMandat, &cumuls.rejetRev, &cumuls.reaffecte};
    for (int i = 0; i < 8; ++i) *valeurs[i] = q->Fields(i).AsCurrency();
    return true;
}

// With a threshold of 1000, 300 committed, 200 liquidated, 100 mandated and 50 reversed, 450
// remains. The result is negative once the forecast is exceeded, whereas 0 can also mean that the
// pair is not in the validated version.
Currency TdmAffectationMarche::GetResteSeuil(std::int64_t rubriqueId, std::int64_t procedureId) {
    TCumulsEpcp cumuls;
    if (!LireCumulsEpcp(rubriqueId, procedureId, cumuls)) return Currency();
    return cumuls.Reste();
}

Currency TdmAffectationMarche::GetMontantDepense(const QString& type, std::int64_t documentId, std::int64_t rubriqueId,
                                                 std::int64_t procedureId) {
    // The type letter chooses one of four fixed statements; nothing of it reaches the text.
    QString lignes, cle;
    if (type == QLatin1String("A")) {
        lignes = QStringLiteral("APPROV_SUR_MARCHE L");
        cle = QStringLiteral("L.APPROVISIONNEMENT_ID");
    } else if (type == QLatin1String("E")) {
        lignes = QStringLiteral("ENGAGEMENT_SUR_MARCHE L");
        cle = QStringLiteral("L.ENGAGEMENT_ID");
    } else if (type == QLatin1String("D")) {
        lignes = QStringLiteral("DAO_SUR_MARCHE L");
        cle = QStringLiteral("L.DAO_ID");
    } else if (type == QLatin1String("L")) {
        // Liquidation split lines carry the id of an allocation and not of the liquidation, hence
        // the extra join to reach it. The split table keeps the alias L in every branch because
        // the common text below reads L.MONTANT and L.EPCP.
        lignes = QStringLiteral("LIQUIDATION_SUR_MARCHE L JOIN LIQUIDATIONS_AFFECTATIONS LA "
                                "ON LA.LIQUIDATION_AFFECTATION_ID = L.LIQUIDATION_AFFECTATION_ID");
        cle = QStringLiteral("LA.LIQUIDATION_ID");
    } else {
        // An unknown letter ends here without running a query.
        return Currency();
    }
    // Only lines flagged 'O' are read, since lines outside the forecast use none of the threshold.
    return db::ScalarCurrency(
        main_.MyConnection(),
        QStringLiteral("SELECT L.MONTANT FROM ") + lignes +
            QStringLiteral(" JOIN NOMENCLATURES_MARCHES NM ON NM.NOMENCLATURE_MARCHE_ID = L.NOMENCLATURE_MARCHE_ID WHERE ") +
            cle +
            QStringLiteral(" = :document AND L.EPCP = 'O' AND NM.RUBRIQUE_MARCHE_ID = :rubrique "
                           "AND NM.PROCEDURE_ACHAT_ID = :procedure LIMIT 1"),
        {{QStringLiteral("document"), Value(documentId)},
         {QStringLiteral("rubrique"), Value(rubriqueId)},
         {QStringLiteral("procedure"), Value(procedureId)}});
}

// If 450 remains and the document being modified already holds 300 on the pair, 750 is available
// for its new amount. With an empty type or an id of -1, as for a new document, the answer stays
// 450.
Currency TdmAffectationMarche::GetDisponibleSeuil(std::int64_t rubriqueId, std::int64_t procedureId,
                                                  std::int64_t documentId, const QString& type) {
    Currency disponible = GetResteSeuil(rubriqueId, procedureId);
    if (!type.isEmpty() && documentId != -1) disponible += GetMontantDepense(type, documentId, rubriqueId, procedureId);
    return disponible;
}

// The number belongs to the reference account, so the account id is first resolved through the
// join. An id of -1 is refused without a query.
bool CompteAutoriseMarche(db::Connection& connection, std::int64_t compteId) {
    if (compteId == -1) return false;
    return NumeroCompteAutoriseMarche(db::ScalarString(
        connection,
        QStringLiteral("select CR.numero from comptes_references CR join comptes C "
                       "on C.compte_reference_id = CR.compte_reference_id where C.compte_id = :compte_id"),
        {{QStringLiteral("compte_id"), db::Value(compteId)}}));
}

// Applies the same rule one step further on, for callers that already hold the reference account's
// id, so both functions agree for an account and its reference.
bool CompteReferenceAutoriseMarche(db::Connection& connection, std::int64_t compteReferenceId) {
    if (compteReferenceId == -1) return false;
    return NumeroCompteAutoriseMarche(db::ScalarString(
        connection,
        QStringLiteral("select CR.numero from comptes_references CR where CR.compte_reference_id = :compte_reference_id"),
        {{QStringLiteral("compte_reference_id"), db::Value(compteReferenceId)}}));
}

}  // namespace qor::pilvo::market
