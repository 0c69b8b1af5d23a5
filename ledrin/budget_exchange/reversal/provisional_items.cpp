/*
 * Reads one establishment's provisional mandates and revenue orders, waiting or already sent, as a
 * tree, as grid rows or as rows to print, and writes nothing. The id -1 stands for the waiting
 * items; Condition and Valeurs turn an id into a WHERE clause and its parameters, so an item query
 * needs both with the same id. The tree's ids and kind codes are what VoirListeExtourne accepts.
 * The two grid lists share one query member, so opening either replaces the query behind a
 * reference returned before; the printed rows have their own.
 */
#include "ledrin/budget_exchange/reversal/provisional_items.h"

#include "framework/main_data_module.h"
#include "framework/transaction_guard.h"
#include "platform/db/statement.h"

namespace qor::ledrin::budget_exchange {

namespace {

const QString kPrefixe = QStringLiteral("LEDRIN : ");

// The items of a node: waiting (-1) or stamped with the set.
QString Condition(std::int64_t transfertId) {
    return QStringLiteral("O.ETSNUM = :ETAB AND ") + (transfertId == -1 ? QStringLiteral("O.TRANSFERT_EXTOURNE = 'A'")
                                                                        : QStringLiteral("O.TRANSFERT_CG_ID = :T"));
}

// Keeps in step with Condition: T is bound only where the clause names :T. Id 42 gives ETAB and T,
// -1 gives ETAB alone; callers append :C themselves.
db::NamedValues Valeurs(const QString& etab, std::int64_t transfertId) {
    db::NamedValues v = {{QStringLiteral("ETAB"), etab}};
    if (transfertId != -1) v.push_back({QStringLiteral("T"), transfertId});
    return v;
}

}  // namespace

// The vector is built on the first call and never changed, so the pointers ConstruireArbre stores
// in its nodes stay valid after it returns.
const std::vector<TGenreExtourne>& GenresExtourne() {
    static const std::vector<TGenreExtourne> g = {
        {QStringLiteral("Mandats prévisionnels"), QStringLiteral("MD")},
        {QStringLiteral("Recettes prévisionnelles"), QStringLiteral("RC")},
    };
    return g;
}

TdmVisuTransfertExtourne::TdmVisuTransfertExtourne(TdmMain& dm, const SessionContext& session)
    : dm_(dm), session_(session) {}

TdmVisuTransfertExtourne::~TdmVisuTransfertExtourne() = default;

// Puts a query whose condition is never true in the caller's member, so a list method can still
// return a reference to an open query after an error. It has one column, not those of the list it
// replaces.
db::Query& TdmVisuTransfertExtourne::vide(std::unique_ptr<db::Query>& q) {
    q = db::OpenStatement(dm_.MyConnection(), QStringLiteral("SELECT 1 FROM DUAL WHERE 1 = 0"));
    return *q;
}

std::vector<TNoeudExtourne> TdmVisuTransfertExtourne::ConstruireArbre() {
    std::vector<TNoeudExtourne> noeuds;
    try {
        // One consistent view of what waits and what was sent; nothing is written: rolled back.
        TransactionGuard lecture(dm_, false);
        auto& c = dm_.MyConnection();
        // Keeps the defaults id -1 and number 0, and goes in before the sets are read, so the tree
        // has this node even when no set was ever sent.
        TNoeudExtourne attente;
        attente.texte = QStringLiteral("En attente");
        attente.date = QDateTime::currentDateTime();
        noeuds.push_back(attente);
        auto t = db::OpenStatement(c,
                                   QStringLiteral("SELECT TRANSFERT_CG_ID, NUMERO, DATE_TRANSFERT FROM TRANSFERTS_CG "
                                                  "WHERE ETABLISSEMENT_ID = :ETAB AND ORIGINE = 'EX' AND "
                                                  "TRANSFERT_CG_ID <> 0 ORDER BY DATE_TRANSFERT DESC, NUMERO DESC"),
                                   {{QStringLiteral("ETAB"), session_.etablissementId}});
        for (t->First(); !t->Eof(); t->Next()) {
            TNoeudExtourne n;
            n.id = t->Fields(0).AsLargeInt();
            n.numero = t->Fields(1).AsInteger();
            // Only the day is read; with a null QTime, Qt sets the time to midnight.
            n.date = QDateTime(t->Fields(2).AsDate(), QTime());
            n.texte = QStringLiteral("du ") + t->Fields(2).AsDate().toString(QStringLiteral("dd/MM/yyyy"));
            noeuds.push_back(n);
        }
        // One existence test per node and kind: the waiting node and three sets make 4 x 2 = 8
        // queries. The nodes are taken by reference because their kinds are filled in place.
        for (TNoeudExtourne& n : noeuds) {
            for (const TGenreExtourne& g : GenresExtourne()) {
                db::NamedValues v = Valeurs(session_.etablissementId, n.id);
                v.push_back({QStringLiteral("C"), g.code});
                // A set's kind shows only for items the validation run dated.
                const QString date = n.id == -1 ? QString() : QStringLiteral(" AND O.DATE_VALIDATION IS NOT NULL");
                if (db::Exists(c,
                               QStringLiteral("SELECT 1 FROM OPERATIONS_BUDGETAIRES O WHERE ") + Condition(n.id) +
                                   date + QStringLiteral(" AND O.ECRCOD = :C LIMIT 1"),
                               v))
                    n.genres.push_back(&g);
            }
        }
    } catch (const std::exception& e) {
        dm_.Log('I',
                kPrefixe + QStringLiteral("Erreur lors de la création de l'arbre des mandats et recettes prévisionnels : ") +
                    QString::fromUtf8(e.what()),
                QStringLiteral("TdmVisuTransfertExtourne.ConstruireArbre"));
        // The tree is all or nothing: a failure reaches the caller instead of a partial tree.
        throw;
    }
    return noeuds;
}

db::Query& TdmVisuTransfertExtourne::VoirListeReceptions() {
    try {
        // The statement has no ORDER BY, so callers must not count on the tree's order. If opening
        // fails, the assignment never happens and the previous detail query stays in place.
        qrDetail_ = db::OpenStatement(dm_.MyConnection(),
                                      QStringLiteral("SELECT NUMERO, DATE_TRANSFERT FROM TRANSFERTS_CG WHERE "
                                                     "ETABLISSEMENT_ID = :ETAB AND ORIGINE = 'EX' AND "
                                                     "TRANSFERT_CG_ID <> 0"),
                                      {{QStringLiteral("ETAB"), session_.etablissementId}});
    } catch (const std::exception& e) {
        dm_.Log('I',
                kPrefixe + QStringLiteral("Erreur lors de la recherche des mandats et recettes prévisionnels de ") +
                    session_.etablissementId + QStringLiteral(" : ") + QString::fromUtf8(e.what()),
                QStringLiteral("TdmVisuTransfertExtourne.VoirListeReceptions"));
        throw;
    }
    return *qrDetail_;
}

db::Query& TdmVisuTransfertExtourne::VoirListeExtourne(std::int64_t transfertId, const QString& code) {
    db::NamedValues v = Valeurs(session_.etablissementId, transfertId);
    QString filtre = QStringLiteral(" AND O.ECRCOD IN ('MD', 'RC')");
    // Only the two known codes narrow the list, and the code is bound as a parameter. An empty or
    // unknown code keeps the filter on both kinds.
    if (code == QLatin1String("MD") || code == QLatin1String("RC")) {
        filtre = QStringLiteral(" AND O.ECRCOD = :C");
        v.push_back({QStringLiteral("C"), code});
    }
    // The filter lets only MD and RC through, so the ELSE label can only fall on a revenue order.
    // DATE_VALIDATION is not tested, so undated items are listed too.
    const QString sql =
        QStringLiteral("SELECT O.SERVCODE, O.NCMPTE, O.MONTANT, O.BORD, O.NORD, O.FGRSOC, CASE O.ECRCOD WHEN 'MD' THEN "
                       "'Mandat prévisionnel' ELSE 'Recette prévisionnelle' END AS ORIGINE "
                       "FROM OPERATIONS_BUDGETAIRES O WHERE ") +
        Condition(transfertId) + filtre + QStringLiteral(" ORDER BY O.ECRCOD, O.OPERATION_BUDGETAIRE_ID");
    try {
        qrDetail_ = db::OpenStatement(dm_.MyConnection(), sql, v);
    } catch (const std::exception&) {
        // The grid stays empty; the user sees no rows rather than an error.
        dm_.Log('I',
                kPrefixe + QStringLiteral("Erreur lors de la recherche des mandats et recettes prévisionnels de "
                                          "l'établissement ") +
                    session_.etablissementId,
                QStringLiteral("TdmVisuTransfertExtourne.VoirListeExtourne"));
        return vide(qrDetail_);
    }
    return *qrDetail_;
}

// Requires a validation date for the waiting node as well, where ConstruireArbre requires it only
// for sets. The supplier number is blanked for revenue orders, and GROUPE gives the heading each
// row belongs under.
db::Query& TdmVisuTransfertExtourne::remplirqrImp(std::int64_t transfertId) {
    const QString sql =
        QStringLiteral("SELECT O.SERVCODE, O.NCMPTE, O.MONTANT, O.BORD, O.NORD, O.ECRCOD, O.TRREF, "
                       "CASE O.ECRCOD WHEN 'MD' THEN O.FGNUM ELSE '' END AS FGNUM, O.FGRSOC, "
                       "CASE O.ECRCOD WHEN 'MD' THEN 'MANDATS' ELSE 'RECETTES' END AS GROUPE "
                       "FROM OPERATIONS_BUDGETAIRES O WHERE ") +
        Condition(transfertId) +
        QStringLiteral(" AND O.DATE_VALIDATION IS NOT NULL AND O.ECRCOD IN ('MD', 'RC') "
                       "ORDER BY O.ECRCOD, O.OPERATION_BUDGETAIRE_ID");
    try {
        qrImp_ = db::OpenStatement(dm_.MyConnection(), sql, Valeurs(session_.etablissementId, transfertId));
    } catch (const std::exception&) {
        dm_.Log('I',
                kPrefixe + QStringLiteral("Erreur lors de la recherche des mandats et recettes prévisionnels de "
                                          "l'établissement ") +
                    session_.etablissementId,
                QStringLiteral("TdmVisuTransfertExtourne.remplirqrImp"));
        return vide(qrImp_);
    }
    return *qrImp_;
}

}  // namespace qor::ledrin::budget_exchange
