/*
 * Takes an establishment's supply orders from entered to edited to validated and reads what their
 * documents print. CONFIRME and DATE_EDITION hold the state: blank and null when entered, 'N' with
 * a date after EditerApprosSaisis, 'O' after ValiderApprosEdites. Each of these two works in one
 * transaction that locks the orders first; the edition numbers, regroups, prints through its
 * callbacks and only then marks the orders, so leaving before the commit undoes the numbers too.
 * The Ouvrir methods return open queries, which the edition also uses on its own uncommitted rows.
 */
#include "pilvo/supply_orders/order_documents.h"

#include <algorithm>
#include <vector>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QMap>
#include <QSet>

#include "framework/exceptions.h"
#include "framework/id_blocks.h"
#include "framework/tools.h"
#include "framework/transaction_guard.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"

namespace qor::pilvo::supply_orders {

namespace {
QString q(const char* t) { return QString::fromUtf8(t); }

// One locked row as the validation read it. The supplier stays a db::Value so that a null one
// reaches the commitment as null and not as 0.
struct TApproEdite {
    long long id = 0;
    QString numero, codeSerie, reference, marche, anticipe;
    bool engagement = false;
    db::Value fournisseur;
    QDate dateEdition;
};
}  // namespace

TdmDocAppros::TdmDocAppros(TdmMain& dm, const SessionContext& session) : dm_(dm), session_(session) {}

// A group whose count is zero gets no bullet; the introduction and the final question are there in
// every case. The text breaks its lines with carriage returns.
QString TApercuValidation::Question() const {
    QString t = q("La validation porte sur tous les approvisionnements édités de l'établissement, "
                  "sélectionnés ou non :");
    if (avecEngagement > 0)
        t += q("\r- %1 approvisionnement(s) validé(s), avec création de leur engagement ;").arg(avecEngagement);
    if (sansEngagement > 0)
        t += q("\r- %1 approvisionnement(s) validé(s) sans engagement (série(s) sans engagement : %2) ;")
                 .arg(sansEngagement)
                 .arg(seriesSansEngagement.join(q(", ")));
    if (anticipes > 0) t += q("\r- %1 approvisionnement(s) anticipé(s), qui resteront édités ;").arg(anticipes);
    return t + q("\rVoulez-vous valider les approvisionnements édités ?");
}

// Counts without locking anything, so the figures may have moved when the user answers. They also
// ignore what the validation sets aside later (a commitment number already used, a budget line
// held twice), so fewer commitments may be created than announced.
TApercuValidation TdmDocAppros::ApercuValidation() {
    TApercuValidation a;
    auto e = db::OpenStatement(
        dm_.MyConnection(),
        q("SELECT S.CODE, UPPER(S.ENGAGEMENT), UPPER(A.ANTICIPE) FROM APPROVISIONNEMENTS A "
          "JOIN SERIES S ON S.SERIE_ID = A.SERIE_ID "
          "WHERE S.ETABLISSEMENT_ID = :E AND A.CONFIRME = 'N' AND A.DATE_EDITION IS NOT NULL ORDER BY S.CODE"),
        {{q("E"), session_.etablissementId}});
    for (e->First(); !e->Eof(); e->Next()) {
        const QString kind = e->Fields(2).AsString().trimmed();
        // Anything but 'N' and 'R' counts as anticipated, which matches the final UPDATE of
        // ValiderApprosEdites: it touches only these two kinds.
        if (kind != QLatin1String("N") && kind != QLatin1String("R")) {
            ++a.anticipes;
        } else if (e->Fields(1).AsString() == QLatin1String("O")) {
            ++a.avecEngagement;
        } else {
            ++a.sansEngagement;
            const QString code = e->Fields(0).AsString().trimmed();
            // Three orders of one series without commitment add 3 to the count but name the series
            // once.
            if (!a.seriesSansEngagement.contains(code)) a.seriesSansEngagement << code;
        }
    }
    return a;
}

// Locks the edited orders, creates a commitment for those whose series asks for one, copies their
// market split and budget lines, then confirms the orders, all before a single commit. Orders that
// cannot get their commitment are collected in `exclus` and stay edited, while a conflict or any
// other database error abandons the whole run.
TResultatValidation TdmDocAppros::ValiderApprosEdites() {
    TResultatValidation r;
    db::Connection& c = dm_.MyConnection();
    const QString tag = q("TdmDocAppros.CreerEngagements");
    try {
        TransactionGuard transaction(dm_);
        // The edited orders, locked until the commit: a second validation waits here, then reads none.
        std::vector<TApproEdite> appros;
        bool incomplete = false;
        {
            auto e = db::OpenStatement(
                c,
                q("SELECT A.APPROVISIONNEMENT_ID, A.NUMERO, S.CODE, UPPER(S.ENGAGEMENT), A.REFERENCE, A.FOURNISSEUR_ID, "
                  "UPPER(A.MARCHE), UPPER(A.ANTICIPE), A.DATE_EDITION, "
                  "EXISTS (SELECT 1 FROM APPROV_SUR_MARCHE M WHERE M.APPROVISIONNEMENT_ID = A.APPROVISIONNEMENT_ID) "
                  "FROM APPROVISIONNEMENTS A JOIN SERIES S ON S.SERIE_ID = A.SERIE_ID "
                  "WHERE S.ETABLISSEMENT_ID = :E AND A.CONFIRME = 'N' AND A.DATE_EDITION IS NOT NULL "
                  "ORDER BY S.CODE, A.NUMERO, A.APPROVISIONNEMENT_ID FOR UPDATE"),
                {{q("E"), session_.etablissementId}});
            for (e->First(); !e->Eof(); e->Next()) {
                TApproEdite a;
                a.id = e->Fields(0).AsLargeInt();
                a.numero = e->Fields(1).AsString().trimmed();
                a.codeSerie = e->Fields(2).AsString().trimmed();
                a.engagement = e->Fields(3).AsString() == QLatin1String("O");
                a.reference = e->Fields(4).AsString();
                // Kept null when the column is null, so that the insert below does not invent a
                // supplier id.
                a.fournisseur = e->Fields(5).IsNull() ? db::Value() : db::Value(e->Fields(5).AsLargeInt());
                a.marche = e->Fields(6).AsString() == QLatin1String("O") ? q("O") : q("N");
                a.anticipe = e->Fields(7).AsString().trimmed();
                a.dateEdition = e->Fields(8).AsDate();
                // A market order that is not of kind 'N' needs at least one split row. The query
                // also returns anticipated orders, so one of those can stop the run although it
                // would not be validated by it.
                if (a.anticipe != QLatin1String("N") && a.marche == QLatin1String("O") && e->Fields(9).AsInteger() == 0)
                    incomplete = true;
                appros.push_back(a);
            }
        }
        // Nothing has been written yet; the return leaves the transaction without a commit, which
        // frees the locks.
        if (incomplete) {
            r.issue = TResultatValidation::Issue::Incomplete;
            r.message = TexteIncomplet();
            return r;
        }
        // The excluded orders as placeholders (:X0, :X1...) and their values, filled in step with
        // each other; the final UPDATE needs both.
        QStringList exclus;
        db::NamedValues valeursExclus;
        std::vector<long long> crees;
        // These pointers lead into `appros`, which must therefore not grow or be reordered from
        // here on.
        std::vector<const TApproEdite*> aEngager;
        for (const TApproEdite& a : appros)
            if (a.engagement && (a.anticipe == QLatin1String("N") || a.anticipe == QLatin1String("R"))) aEngager.push_back(&a);
        // Series "A" and number "12" give "A-12". The bulk insert, the single insert and the
        // search for used numbers must all build it this way.
        const auto numeroEngagement = [](const TApproEdite& a) { return a.codeSerie + QLatin1Char('-') + a.numero; };
        // A commitment holds a budget line once: an order holding one twice (saved before the dialog
        // refused it) stays edited and is named, the others go on.
        if (!aEngager.empty()) {
            // The ids travel as one JSON parameter that JSON_TABLE turns back into rows, so the
            // statement text does not depend on how many orders there are.
            QJsonArray ids;
            for (const TApproEdite* a : aEngager) ids.append(static_cast<qint64>(a->id));
            QSet<long long> doubles;
            auto d = db::OpenStatement(
                c,
                q("SELECT I.APPROVISIONNEMENT_ID FROM APPROV_IMPUTATIONS I JOIN JSON_TABLE(:IDS, '$[*]' COLUMNS (ID BIGINT "
                  "PATH '$')) J ON J.ID = I.APPROVISIONNEMENT_ID GROUP BY I.APPROVISIONNEMENT_ID, I.IMPUTATION_ID "
                  "HAVING COUNT(*) > 1"),
                {{q("IDS"), QString::fromUtf8(QJsonDocument(ids).toJson(QJsonDocument::Compact))}});
            for (d->First(); !d->Eof(); d->Next()) doubles.insert(d->Fields(0).AsLargeInt());
            std::vector<const TApproEdite*> gardes;
            for (const TApproEdite* a : aEngager) {
                if (!doubles.contains(a->id)) {
                    gardes.push_back(a);
                    continue;
                }
                dm_.Log('I', q("PILVO : Approvisionnement portant deux fois une même imputation : ") + a->codeSerie + a->numero,
                        tag);
                r.imputationsDoubles << a->codeSerie + q(" - ") + a->numero;
                // The marker takes its number from the list's current size. The one-at-a-time path
                // adds to the same list, so X0 set here is followed by X1 there and no name is
                // used twice.
                const QString marque = QStringLiteral("X%1").arg(exclus.size());
                exclus << QLatin1Char(':') + marque;
                valeursExclus.push_back({marque, a->id});
            }
            // From here on `aEngager` holds only the orders that can receive a commitment; the
            // numbers, the identifiers and the inserts below all run over it.
            aEngager.swap(gardes);
        }
        // One commitment an order, one at a time: a number already used leaves its order edited (and
        // is named to the user), the others go on.
        const auto unParUn = [&] {
            for (const TApproEdite* pa : aEngager) {
                const TApproEdite& a = *pa;
                const long long id = dm_.GetNewId();
                const QString numero = numeroEngagement(a);
                try {
                    // The try covers a single insert: a duplicate key undoes that statement alone,
                    // and the commitments already inserted in the transaction stand.
                    db::Run(c,
                            q("INSERT INTO ENGAGEMENTS (ENGAGEMENT_ID, NUMERO, DATE_SAISIE, REFERENCE, FOURNISSEUR_ID, MARCHE, "
                              "ETABLISSEMENT_ID, APPROVISIONNEMENT_ID, LIQUIDATION_TOTALE) "
                              "VALUES (:ID, :NUMERO, :DATE, :REFERENCE, :FOURNISSEUR, :MARCHE, :E, :APPRO, 'N')"),
                            {{q("ID"), id},
                             {q("NUMERO"), numero},
                             {q("DATE"), a.dateEdition.isValid() ? db::Value(a.dateEdition) : db::Value()},
                             {q("REFERENCE"), a.reference},
                             {q("FOURNISSEUR"), a.fournisseur},
                             {q("MARCHE"), a.marche},
                             {q("E"), session_.etablissementId},
                             {q("APPRO"), a.id}});
                } catch (const db::DbDuplicateKey&) {
                    // The order is named to the user and excluded from the confirmation; without
                    // the exclusion it would become 'O' with no commitment behind it.
                    dm_.Log('I', q("PILVO : Numéro d'engagement déjà utilisé : ") + a.codeSerie + a.numero, tag);
                    r.echecs << numero;
                    const QString marque = QStringLiteral("X%1").arg(exclus.size());
                    exclus << QLatin1Char(':') + marque;
                    valeursExclus.push_back({marque, a.id});
                    continue;
                } catch (const db::DbConflict&) {
                    // Passed on untouched so that the outer handler can answer Occupee; the
                    // handler for DbError below would turn it into a general failure.
                    throw;
                } catch (const db::DbError& e) {
                    dm_.Log('I', q("PILVO : Erreur à la création d'un engagement suite à la validation d'un "
                                   "approvisionnement: ") + e.text(), tag);
                    throw EDBMAJImpossible(q("Mise à jour de la BD impossible"));
                }
                // Reached only after a successful insert, so `crees` lists exactly the commitments
                // whose split and budget lines have to be copied.
                crees.push_back(id);
                ++r.engagements;
            }
        };
        // The usual case, no number taken: every commitment in one statement, its identifiers drawn
        // in one block, its values the ones read above. A number taken meanwhile by another user
        // makes the statement fail whole (the unique key): the orders are then taken one at a time.
        bool libres = !aEngager.empty();
        {
            // Two orders of the batch may give the same number, for example two rows "A" and "5".
            // The table search below cannot see that, and the bulk insert would fail on its own
            // rows.
            QSet<QString> vus;
            for (const TApproEdite* a : aEngager) {
                const QString numero = numeroEngagement(*a);
                if (vus.contains(numero)) libres = false;
                vus.insert(numero);
            }
        }
        std::vector<std::int64_t> ids;
        // With no order to commit `libres` is already false: the search and the bulk insert are
        // skipped, and unParUn then loops over nothing.
        if (libres) {
            QJsonArray numeros;
            for (const TApproEdite* a : aEngager) numeros.append(numeroEngagement(*a));
            // One number in use is enough to give up the bulk insert. The search covers this
            // establishment only and locks what it reads until the end of the transaction.
            libres = !db::Exists(c,
                                 q("SELECT 1 FROM ENGAGEMENTS G JOIN JSON_TABLE(:NUMEROS, '$[*]' COLUMNS (NUMERO TEXT "
                                   "PATH '$')) N ON N.NUMERO = G.NUMERO WHERE G.ETABLISSEMENT_ID = :E FOR UPDATE"),
                                 {{q("NUMEROS"), QString::fromUtf8(QJsonDocument(numeros).toJson(QJsonDocument::Compact))},
                                  {q("E"), session_.etablissementId}});
        }
        if (libres) {
            // One identifier per order, paired by position: ids[k] belongs to aEngager[k].
            ids = NouveauxIdentifiants(dm_, static_cast<int>(aEngager.size()));
            QJsonArray lignes;
            for (std::size_t k = 0; k < aEngager.size(); ++k) {
                const TApproEdite& a = *aEngager[k];
                // The pointer is null when the supplier is null; the JSON null written in its
                // place becomes an SQL NULL, as does an invalid date.
                const std::int64_t* f = a.fournisseur.get<std::int64_t>();
                const QJsonValue fournisseur = f ? QJsonValue(static_cast<qint64>(*f)) : QJsonValue();
                // The position in this array is the contract with the paths $[0] to $[6] of the
                // statement below; a value added or moved here must be moved there too.
                lignes.append(QJsonArray{static_cast<qint64>(ids[k]), numeroEngagement(a),
                                         a.dateEdition.isValid() ? QJsonValue(a.dateEdition.toString(Qt::ISODate)) : QJsonValue(),
                                         a.reference, fournisseur, a.marche, static_cast<qint64>(a.id)});
            }
            try {
                db::Run(c,
                        q("INSERT INTO ENGAGEMENTS (ENGAGEMENT_ID, NUMERO, DATE_SAISIE, REFERENCE, FOURNISSEUR_ID, MARCHE, "
                          "ETABLISSEMENT_ID, APPROVISIONNEMENT_ID, LIQUIDATION_TOTALE) SELECT J.ID, J.NUMERO, J.DATE_SAISIE, "
                          "J.REFERENCE, J.FOURNISSEUR_ID, J.MARCHE, :E, J.APPRO, 'N' FROM JSON_TABLE(:LIGNES, '$[*]' COLUMNS ("
                          "ID BIGINT PATH '$[0]', NUMERO TEXT PATH '$[1]', DATE_SAISIE DATE PATH '$[2]', "
                          "REFERENCE TEXT PATH '$[3]', FOURNISSEUR_ID BIGINT PATH '$[4]', MARCHE VARCHAR(1) PATH '$[5]', "
                          "APPRO BIGINT PATH '$[6]')) J ORDER BY J.ID"),
                        {{q("LIGNES"), QString::fromUtf8(QJsonDocument(lignes).toJson(QJsonDocument::Compact))},
                         {q("E"), session_.etablissementId}});
                // Filled only once the statement has succeeded. After a duplicate key `crees` and
                // the count are still empty, so the one-at-a-time path starts from nothing and
                // counts no order twice.
                crees.assign(ids.begin(), ids.end());
                r.engagements = static_cast<int>(crees.size());
            } catch (const db::DbDuplicateKey&) {
                // No row of the failed statement remains, so every order is tried again singly and
                // only those whose number is taken are left out.
                libres = false;
            } catch (const db::DbConflict&) {
                throw;
            } catch (const db::DbError& e) {
                dm_.Log('I', q("PILVO : Erreur à la création d'un engagement suite à la validation d'un "
                               "approvisionnement: ") + e.text(), tag);
                throw EDBMAJImpossible(q("Mise à jour de la BD impossible"));
            }
        }
        if (!libres) unParUn();
        // The new commitments' split and budget lines, copied from their orders a block at a time (the
        // commitment lines' triggers move the budget lines' and the suppliers' counters).
        constexpr int kBloc = 500;
        // With 1200 commitments the blocks cover 0 to 499, 500 to 999 and 1000 to 1199, and the
        // markers restart at C0 in each. This bounds the number of placeholders in one statement.
        for (std::size_t debut = 0; debut < crees.size(); debut += kBloc) {
            db::NamedValues v{{q("DEC"), session_.nbDecimales}};
            QStringList marques;
            for (std::size_t k = debut; k < std::min(crees.size(), debut + kBloc); ++k) {
                const QString m = QStringLiteral("C%1").arg(k - debut);
                marques << QLatin1Char(':') + m;
                v.push_back({m, crees[k]});
            }
            const QString dans = marques.join(q(", "));
            // Only commitments flagged as market ones take split rows. The order's amounts are
            // rounded to the exercise's decimals on the way, as they are for the budget lines.
            db::Run(c,
                    q("INSERT INTO ENGAGEMENT_SUR_MARCHE (ENGAGEMENT_ID, NOMENCLATURE_MARCHE_ID, EPCP, MONTANT) "
                      "SELECT E.ENGAGEMENT_ID, M.NOMENCLATURE_MARCHE_ID, M.EPCP, ROUND(M.MONTANT, :DEC) FROM ENGAGEMENTS E "
                      "JOIN APPROV_SUR_MARCHE M ON M.APPROVISIONNEMENT_ID = E.APPROVISIONNEMENT_ID "
                      "WHERE E.MARCHE = 'O' AND E.ENGAGEMENT_ID IN (") +
                        dans + q(") ORDER BY E.ENGAGEMENT_ID"),
                    v);
            // The available amount starts equal to the amount, since nothing has been drawn on a
            // commitment just created. A budget line held twice by an order would give two rows
            // for one commitment, which is why such orders were taken out earlier.
            db::Run(c,
                    q("INSERT INTO ENGAGEMENT_IMPUTE (ENGAGEMENT_ID, IMPUTATION_ID, MONTANT, MONTANT_DISPONIBLE) "
                      "SELECT E.ENGAGEMENT_ID, I.IMPUTATION_ID, ROUND(I.MONTANT, :DEC), ROUND(I.MONTANT, :DEC) "
                      "FROM ENGAGEMENTS E JOIN APPROV_IMPUTATIONS I ON I.APPROVISIONNEMENT_ID = E.APPROVISIONNEMENT_ID "
                      "WHERE E.ENGAGEMENT_ID IN (") +
                        dans + q(") ORDER BY E.ENGAGEMENT_ID, I.APPRO_IMPUTATION_ID"),
                    v);
        }
        // The orders of series without commitment are confirmed by this same statement; they went
        // through none of the steps above. The edition date is replaced by the working date,
        // whereas the commitment has kept the earlier edition date as its DATE_SAISIE.
        db::NamedValues v{{q("D"), session_.dateTravail}, {q("E"), session_.etablissementId}};
        // The values behind the :X markers; each marker in the NOT IN list needs its value here or
        // the statement cannot be bound.
        for (const auto& x : valeursExclus) v.push_back(x);
        r.validees = static_cast<int>(db::Run(
            c,
            q("UPDATE APPROVISIONNEMENTS SET CONFIRME = 'O', DATE_EDITION = :D WHERE CONFIRME = 'N' "
              "AND DATE_EDITION IS NOT NULL AND UPPER(ANTICIPE) IN ('N', 'R') "
              "AND SERIE_ID IN (SELECT SERIE_ID FROM SERIES WHERE ETABLISSEMENT_ID = :E)") +
                (exclus.isEmpty() ? QString() : q(" AND APPROVISIONNEMENT_ID NOT IN (") + exclus.join(q(", ")) + q(")")),
            v));
        transaction.Commit();
        r.issue = TResultatValidation::Issue::Validee;
        // The validation counts as done even when some orders were left aside; the message then
        // names them, and it is empty when there were none.
        QStringList avis;
        if (!r.echecs.isEmpty()) avis << TexteDoublons();
        if (!r.imputationsDoubles.isEmpty()) avis << TexteImputationsDoubles(r.imputationsDoubles);
        r.message = avis.join(QLatin1Char('\n'));
    } catch (const db::DbConflict&) {
        // The counters and names gathered so far describe work that was not committed, so they are
        // dropped before the answer is filled.
        r = {};
        r.issue = TResultatValidation::Issue::Occupee;
        r.message = q("Impossible de valider les approvisionnements édités car un autre utilisateur est en train de le "
                      "faire. Pensez à rafraîchir votre affichage.");
    } catch (const std::exception& e) {
        dm_.Log('I', q("PILVO : Erreur lors de la validation des documents approvisionnements. ") + QString::fromUtf8(e.what()),
                q("TfrmVisuDocAppros.ActionVAlidationApprosExecute"));
        r = {};
        r.issue = TResultatValidation::Issue::Erreur;
        r.message = q("Impossible de valider les approvisionnements édités.");
    }
    return r;
}

namespace {

// " AND A.APPROVISIONNEMENT_ID IN (:I0, ...)" with its values, or nothing for no restriction.
QString dansLaListe(const QString& colonne, const QList<long long>& ids, db::NamedValues& v) {
    // An empty list means "all", not "none": a caller whose empty selection must match nothing has
    // to pass a dummy id. The markers start at I0 on each call, so one statement can take only one
    // such list in `v`.
    if (ids.isEmpty()) return {};
    QStringList marques;
    for (int k = 0; k < ids.size(); ++k) {
        const QString m = QStringLiteral("I%1").arg(k);
        marques << QLatin1Char(':') + m;
        v.push_back({m, ids[k]});
    }
    return QStringLiteral(" AND ") + colonne + QStringLiteral(" IN (") + marques.join(QStringLiteral(", ")) +
           QLatin1Char(')');
}

// Entered orders that have not been edited yet: the edition writes 'N' here and the validation
// 'O'. The text uses the alias A, which the query around it must define.
const char* kNonConfirme = "(A.CONFIRME IS NULL OR A.CONFIRME = ' ')";

}  // namespace

// Gives a number to the entered orders that have none: kind 'A' takes the anticipated ones ('O'),
// any other letter the 'N' and 'R' ones. Each group has its own sequence within a series, so an
// anticipated order and an ordinary one may both be number 5. It must run inside the caller's
// transaction, which keeps the locks and the numbers together.
void TdmDocAppros::AttributionNumeros(QChar kind, const QList<long long>& ids) {
    db::Connection& c = dm_.MyConnection();
    const QString genre = kind == QLatin1Char('A') ? q("UPPER(A.ANTICIPE) = 'O'") : q("UPPER(A.ANTICIPE) IN ('N', 'R')");
    db::NamedValues v{{q("E"), session_.etablissementId}};
    const QString selection = dansLaListe(q("A.APPROVISIONNEMENT_ID"), ids, v);
    // Sorted by id within a series, so the numbers follow the ids. Orders already numbered are not
    // selected and keep their number.
    auto orders = db::OpenStatement(
        c,
        q("SELECT A.APPROVISIONNEMENT_ID, A.SERIE_ID FROM APPROVISIONNEMENTS A JOIN SERIES S ON S.SERIE_ID = A.SERIE_ID "
          "WHERE S.ETABLISSEMENT_ID = :E AND A.DATE_EDITION IS NULL AND ") + q(kNonConfirme) + q(" AND ") + genre +
            q(" AND (A.NUMERO IS NULL OR TRIM(A.NUMERO) = '')") + selection +
            q(" ORDER BY S.CODE, A.APPROVISIONNEMENT_ID FOR UPDATE"),
        v);
    QMap<long long, long long> dernier;  // per series, the last number given
    for (orders->First(); !orders->Eof(); orders->Next()) {
        const long long id = orders->Fields(0).AsLargeInt();
        const long long serie = orders->Fields(1).AsLargeInt();
        // The largest number is read once per series, then counted on in memory: with 41 found,
        // the next two orders get 42 and 43. Numbers that are not made of digits alone are
        // ignored, and a series without any starts at 1.
        if (!dernier.contains(serie))
            // Every numbered order of the kind counts, so a number is never given twice in a series.
            dernier[serie] = db::ScalarInteger(
                c,
                q("SELECT COALESCE(MAX(CAST(A.NUMERO AS UNSIGNED)), 0) FROM APPROVISIONNEMENTS A WHERE A.SERIE_ID = :S "
                  "AND A.NUMERO REGEXP '^[0-9]+$' AND ") + genre,
                {{q("S"), serie}});
        const long long numero = ++dernier[serie];
        db::Run(c, q("UPDATE APPROVISIONNEMENTS SET NUMERO = :N WHERE APPROVISIONNEMENT_ID = :I"),
                {{q("N"), QString::number(numero)}, {q("I"), id}});
    }
}

// Gives each order on an order form the REGROUP_ID that decides which orders share a printed form.
// Orders that already have one, and those of kind 'T', are left alone.
void TdmDocAppros::Regrouper(const QList<long long>& ids) {
    db::Connection& c = dm_.MyConnection();
    db::NamedValues v{{q("E"), session_.etablissementId}};
    const QString selection = dansLaListe(q("A.APPROVISIONNEMENT_ID"), ids, v);
    auto orders = db::OpenStatement(
        c,
        q("SELECT A.APPROVISIONNEMENT_ID, UPPER(A.ANTICIPE), COALESCE(F.NUMERO, ''), S.CODE, UPPER(A.ESTIME), "
          "UPPER(A.PAYE), COALESCE(M.LIBELLE, ''), COALESCE(P.LIBELLE, ''), COALESCE(CS.CODE_SERVICE, '') "
          "FROM APPROVISIONNEMENTS A JOIN SERIES S ON S.SERIE_ID = A.SERIE_ID "
          "LEFT JOIN FOURNISSEURS F ON F.FOURNISSEUR_ID = A.FOURNISSEUR_ID "
          "LEFT JOIN MESSAGES M ON M.MESSAGE_ID = A.MESSAGE_ID "
          "LEFT JOIN POINTS_LIVRAISON P ON P.POINT_LIVRAISON_ID = A.POINT_LIVRAISON_ID "
          "LEFT JOIN CODES_SERVICES CS ON CS.CODE_SERVICE_ID = A.CODESERVICE_ID "
          "WHERE S.ETABLISSEMENT_ID = :E AND UPPER(A.BON) = 'O' AND UPPER(A.ANTICIPE) <> 'T' AND A.REGROUP_ID IS NULL AND ") +
            q(kNonConfirme) + selection + q(" ORDER BY S.CODE, A.APPROVISIONNEMENT_ID"),
        v);
    std::vector<std::pair<long long, long long>> groupes;  // order, regroupment
    QMap<QString, long long> parCle;
    for (orders->First(); !orders->Eof(); orders->Next()) {
        const long long id = orders->Fields(0).AsLargeInt();
        // Orders of any kind but 'N' are not merged: each gets a regroupment of its own.
        if (orders->Fields(1).AsString().trimmed() != QLatin1String("N")) {
            groupes.emplace_back(id, dm_.GetNewId());
            continue;
        }
        QStringList cle;
        // Columns 2 to 8: supplier number, series code, the ESTIME and PAYE flags, message,
        // delivery point and service code. Orders equal on all seven go on one form; a column
        // added to the SELECT before them would shift this range.
        for (int k = 2; k <= 8; ++k) cle << orders->Fields(k).AsString().trimmed();
        // The control character keeps neighbouring fields apart: without it "AB" then "C" would
        // give the same key as "A" then "BC" and merge two unrelated orders.
        const QString k = cle.join(QChar(0x1f));
        if (!parCle.contains(k)) parCle[k] = dm_.GetNewId();
        groupes.emplace_back(id, parCle[k]);
    }
    // The result set is released before the updates run on the same connection; the pairs to write
    // are already in `groupes`.
    orders.reset();
    for (const auto& [id, groupe] : groupes)
        db::Run(c, q("UPDATE APPROVISIONNEMENTS SET REGROUP_ID = :G WHERE APPROVISIONNEMENT_ID = :I"),
                {{q("G"), groupe}, {q("I"), id}});
}

namespace {

// The columns both documents print, over the joins below; the order form adds the regroupment and the
// supplier's bank data, the supply sheet its copies and the special operation's code.
const char* kColonnesDocuments =
    "A.APPROVISIONNEMENT_ID, A.NUMERO, A.DATE_EDITION AS Date_Edition, CS.CODE_SERVICE AS SERVICE, "
    "F.NUMERO AS NumeroFournisseur, F.IDENTIFIANT AS Identifiant, F.RAISON_SOCIALE AS Raison_sociale, "
    "F.ADRESSE1 AS Adresse1, F.ADRESSE2 AS Adresse2, F.CODE_POSTAL AS Code_Postal, F.VILLE AS Ville, F.CONTACT AS Contact, "
    "F.TELECOPIE AS FaxFour, F.TELEPHONE AS TelFour, F.EMAIL AS MailFour, FT.REFERENCE_CLIENT AS Reference_Client, "
    "D.LIBELLE AS Destinataire, CS.CODE_SERVICE AS CodeService, CS.LIBELLE_SERVICE AS LibelleService, P.LIBELLE AS Point, "
    "M.LIBELLE AS LibelleMessage, S.CODE AS CodeSerie, S.DATE_LIVRAISON AS Date_Livraison, UPPER(A.BON) AS BON, "
    "UPPER(A.ESTIME) AS ESTIME, UPPER(A.EMPORTE) AS EMPORTE, UPPER(A.PAYE) AS PAYE, UPPER(A.ANTICIPE) AS anticipe, "
    "O.LIBELLE AS OPERATION, L.LIBELLE AS Article, L.UNITE AS Unite, L.REFERENCE AS Reference, L.REMISE AS Remise, "
    "L.PRIX_UNITAIRE_TTC AS PrixUnitaireTTC, L.QUANTITE AS Quantite, L.MONTANT AS MontantTTC, "
    "L.MONTANT_HT AS MontantHT, L.MONTANT_TVA AS MontantTva, L.OBSERVATION AS Observation, "
    "L.APPROVISIONNEMENT_ARTICLE_ID, L.PRIX_UNITAIRE_REMISE AS PRIX_UNITAIRE, L.TAUX_TVA AS Taux_TVA, "
    "S1.NOM AS SignataireNOM1, S1.GRADE AS SignataireGrade1, S2.NOM AS SignataireNOM2, S2.GRADE AS SignataireGrade2, "
    "CAST(A.NUMERO AS UNSIGNED) AS NumeroValeur, UPPER(F.DEMATERIALISE) AS Dematerialise";

// The query starts from the article lines, so an order without any gives no row and is not
// printed. The left joins keep orders lacking a supplier, message or other optional part. The
// client reference is joined on the establishment too; otherwise a supplier working with several
// would repeat every article line. The final space lets WHERE follow directly.
const char* kJointuresDocuments =
    " FROM APPROVISIONNEMENTS_ARTICLES L JOIN APPROVISIONNEMENTS A ON A.APPROVISIONNEMENT_ID = L.APPROVISIONNEMENT_ID "
    "JOIN SERIES S ON S.SERIE_ID = A.SERIE_ID LEFT JOIN FOURNISSEURS F ON F.FOURNISSEUR_ID = A.FOURNISSEUR_ID "
    "LEFT JOIN FOURNISSEUR_TRAVAILLE_AVEC FT ON FT.FOURNISSEUR_ID = A.FOURNISSEUR_ID AND FT.ETABLISSEMENT_ID = S.ETABLISSEMENT_ID "
    "LEFT JOIN DESTINATAIRES D ON D.DESTINATAIRE_ID = A.DESTINATAIRE_ID "
    "LEFT JOIN OPERATIONS_PARTICULIERES O ON O.OPERATION_ID = A.OPERATION_ID "
    "LEFT JOIN MESSAGES M ON M.MESSAGE_ID = A.MESSAGE_ID "
    "LEFT JOIN POINTS_LIVRAISON P ON P.POINT_LIVRAISON_ID = A.POINT_LIVRAISON_ID "
    "LEFT JOIN CODES_SERVICES CS ON CS.CODE_SERVICE_ID = A.CODESERVICE_ID "
    "LEFT JOIN SIGNATAIRES S1 ON S1.SIGNATAIRE_ID = S.SIGNATAIRE1_ID "
    "LEFT JOIN SIGNATAIRES S2 ON S2.SIGNATAIRE_ID = S.SIGNATAIRE2_ID ";

}  // namespace

// The meaning of `ids` depends on `kind`: for "REEDITION" they are regroupment ids, and an empty
// list becomes -1 so that it does not open every form of the establishment. For any other kind
// they are order ids, restricted to orders not yet edited, and an empty list takes them all.
std::unique_ptr<db::Query> TdmDocAppros::OuvrirBonsCommande(const QString& kind, const QList<long long>& ids) {
    db::NamedValues v{{q("E"), session_.etablissementId}};
    const QString lignes = kind == QLatin1String("REEDITION")
                               ? dansLaListe(q("A.REGROUP_ID"), ids.isEmpty() ? QList<long long>{-1} : ids, v)
                               : q(" AND ") + q(kNonConfirme) + dansLaListe(q("A.APPROVISIONNEMENT_ID"), ids, v);
    // Sorting by regroupment first keeps the lines of one form together. The number is compared as
    // an integer, so 9 comes before 10.
    return db::OpenStatement(
        dm_.MyConnection(),
        q("SELECT A.REGROUP_ID, ") + q(kColonnesDocuments) +
            q(", F.RIB, F.IBAN, F.BIC, UPPER(F.SEPA) AS SEPA, F.DOMICILIATION AS Domiciliation") + q(kJointuresDocuments) +
            q("WHERE S.ETABLISSEMENT_ID = :E AND UPPER(A.BON) = 'O' AND UPPER(A.ANTICIPE) <> 'T'") + lignes +
            q(" ORDER BY A.REGROUP_ID, S.CODE, CAST(A.NUMERO AS UNSIGNED), A.APPROVISIONNEMENT_ID, "
              "L.APPROVISIONNEMENT_ARTICLE_ID"),
        v);
}

// With "EDITION" it returns the sheets of one series among the orders not yet edited, and an empty
// list means all of them. Otherwise `serie` is not used and an empty list gives no sheet.
// Anticipated orders ('O' and 'T') have no sheet in either case.
std::unique_ptr<db::Query> TdmDocAppros::OuvrirFiches(const QString& kind, const QList<long long>& ids, long long serie) {
    db::NamedValues v{{q("E"), session_.etablissementId}};
    QString lignes;
    if (kind == QLatin1String("EDITION")) {
        lignes = q(" AND A.SERIE_ID = :S AND ") + q(kNonConfirme) + dansLaListe(q("A.APPROVISIONNEMENT_ID"), ids, v);
        v.push_back({q("S"), serie});
    } else {
        lignes = dansLaListe(q("A.APPROVISIONNEMENT_ID"), ids.isEmpty() ? QList<long long>{-1} : ids, v);
    }
    return db::OpenStatement(
        dm_.MyConnection(),
        q("SELECT ") + q(kColonnesDocuments) + q(", S.NB_EXEMPLAIRES AS NB_Exemplaires, O.CODE AS CodeOperation") +
            q(kJointuresDocuments) + q("WHERE S.ETABLISSEMENT_ID = :E AND UPPER(A.ANTICIPE) IN ('N', 'R')") + lignes +
            q(" ORDER BY S.CODE, CAST(A.NUMERO AS UNSIGNED), A.APPROVISIONNEMENT_ID, L.APPROVISIONNEMENT_ARTICLE_ID"),
        v);
}

// Domain and activity are joined on the left, so a budget line that stops at the service is still
// listed, with those codes empty.
std::unique_ptr<db::Query> TdmDocAppros::OuvrirImputations(long long approId) {
    return db::OpenStatement(
        dm_.MyConnection(),
        q("SELECT SR.CODE AS CODESERVICE, DO.CODE AS CODEDOMAINE, AC.CODE AS CODEACTIVITE, AI.MONTANT "
          "FROM APPROV_IMPUTATIONS AI JOIN IMPUTATIONS I ON I.IMPUTATION_ID = AI.IMPUTATION_ID "
          "JOIN SERVICES SV ON SV.SERVICE_ID = I.SERVICE_ID "
          "JOIN SERVICES_REFERENCES SR ON SR.SERVICE_REFERENCE_ID = SV.SERVICE_REFERENCE_ID "
          "LEFT JOIN DOMAINES DO ON DO.DOMAINE_ID = I.DOMAINE_ID LEFT JOIN ACTIVITES AC ON AC.ACTIVITE_ID = I.ACTIVITE_ID "
          "WHERE AI.APPROVISIONNEMENT_ID = :A ORDER BY SR.CODE, DO.CODE, AC.CODE"),
        {{q("A"), approId}});
}

// Reads ahead the budget lines of every order present in the sheets, as ready-made text keyed by
// order id. It moves the caller's dataset, then puts it back on the first row for the printing.
std::map<long long, QStringList> TdmDocAppros::LireImputations(db::Dataset& fiches) {
    std::map<long long, QStringList> r;
    for (fiches.First(); !fiches.Eof(); fiches.Next()) {
        const long long id = fiches.FieldByName(q("APPROVISIONNEMENT_ID")).AsLargeInt();
        // The dataset has one row per article, so an order of three articles comes up three times
        // but its budget lines are read once.
        if (r.count(id)) continue;
        // The entry is created before the read, so an order without budget lines is present with
        // an empty list and is not queried again on its next row.
        QStringList& lignes = r[id];
        auto i = OuvrirImputations(id);
        for (i->First(); !i->Eof(); i->Next())
            lignes << i->Fields(0).AsString().trimmed() + q("  ") + i->Fields(1).AsString().trimmed() + q("  ") +
                          i->Fields(2).AsString().trimmed() + q("  ") +
                          MontantToStr(Currency::parseDecimal(i->Fields(3).AsString()).value_or(Currency()));
    }
    fiches.First();
    return r;
}

TCoordonneesEtablissement TdmDocAppros::LireCoordonnees(int* nbFactures) {
    TCoordonneesEtablissement c;
    auto e = db::OpenStatement(
        dm_.MyConnection(),
        q("SELECT E.TELEPHONE, E.TELECOPIE, E.EMAIL, E.SIRET, E.TYPE_STRUCTURE, "
          "(SELECT P.PATRONYME FROM SACD_SUPPORTS SS JOIN ETABLISSEMENTS P ON P.ETABLISSEMENT_ID = SS.SUPPORT_ID "
          "WHERE SS.SACD_ID = E.ETABLISSEMENT_ID), E.NB_FACTURES, (SELECT MAX(CODE_METROPOLE) FROM CONSTANTES) "
          "FROM ETABLISSEMENTS E WHERE E.ETABLISSEMENT_ID = :E"),
        {{q("E"), session_.etablissementId}});
    e->First();
    // Without a row for the establishment the default coordinates are returned and `nbFactures` is
    // left as the caller set it.
    if (e->Eof()) return c;
    c.telephone = e->Fields(0).AsString().trimmed();
    c.telecopie = e->Fields(1).AsString().trimmed();
    c.email = e->Fields(2).AsString().trimmed();
    c.siret = e->Fields(3).AsString().trimmed();
    c.annexe = e->Fields(4).AsInteger() == 3;
    c.budgetPrincipal = e->Fields(5).AsString().trimmed();
    // The count is optional for the caller, and a null column is read as 1.
    if (nbFactures) *nbFactures = e->Fields(6).IsNull() ? 1 : e->Fields(6).AsInteger();
    const QString zone = e->Fields(7).AsString().trimmed();
    // Only the first character is kept, in upper case; the test is needed because at(0) on an
    // empty string is out of range.
    if (!zone.isEmpty()) c.zone = zone.at(0).toUpper();
    return c;
}

namespace {
// The orders of each node of the documents tree.
const char* kConditionsNoeuds[4] = {"A.DATE_EDITION IS NOT NULL", "A.DATE_EDITION IS NULL AND UPPER(A.ANTICIPE) <> 'T'",
                                    "A.DATE_EDITION IS NOT NULL AND A.CONFIRME = 'N'", "A.CONFIRME = 'O'"};
}  // namespace

// Tells whether a node of the tree holds a market order, of another kind than 'N', with no split
// row: the same condition that stops the edition and the validation. The node is brought into 0 to
// 3, so 7 is read as 3 and the table is not overrun.
bool TdmDocAppros::InfosMarcheIncompletes(int noeud) {
    return db::ScalarInteger(
               dm_.MyConnection(),
               q("SELECT EXISTS (SELECT 1 FROM APPROVISIONNEMENTS A JOIN SERIES S ON S.SERIE_ID = A.SERIE_ID "
                 "WHERE S.ETABLISSEMENT_ID = :E AND ") +
                   q(kConditionsNoeuds[std::clamp(noeud, 0, 3)]) +
                   q(" AND UPPER(A.ANTICIPE) <> 'N' AND UPPER(A.MARCHE) = 'O' AND NOT EXISTS (SELECT 1 FROM "
                     "APPROV_SUR_MARCHE M WHERE M.APPROVISIONNEMENT_ID = A.APPROVISIONNEMENT_ID))"),
               {{q("E"), session_.etablissementId}}) != 0;
}

// Lists one row per order for the chosen node. The service and the amount come from subqueries
// because joins would multiply the rows: three articles and two budget lines would give six rows
// and a doubled sum. With several services the smallest code is shown.
std::unique_ptr<db::Query> TdmDocAppros::OuvrirDocuments(int noeud) {
    const char* const* conditions = kConditionsNoeuds;
    return db::OpenStatement(
        dm_.MyConnection(),
        q("SELECT A.APPROVISIONNEMENT_ID, A.REGROUP_ID, "
          "CONCAT(IF(S.CODE IS NULL OR S.CODE = '', COALESCE(A.NUMERO, ''), CONCAT(S.CODE, ' - ', COALESCE(A.NUMERO, ''))), "
          "IF(UPPER(A.ANTICIPE) IN ('O', 'T'), ' (ant.)', '')) AS Numero, "
          "(SELECT MIN(SR.CODE) FROM APPROV_IMPUTATIONS AI JOIN IMPUTATIONS I ON I.IMPUTATION_ID = AI.IMPUTATION_ID "
          "JOIN SERVICES SV ON SV.SERVICE_ID = I.SERVICE_ID JOIN SERVICES_REFERENCES SR ON "
          "SR.SERVICE_REFERENCE_ID = SV.SERVICE_REFERENCE_ID WHERE AI.APPROVISIONNEMENT_ID = A.APPROVISIONNEMENT_ID) "
          "AS Service, COALESCE((SELECT SUM(L.MONTANT) FROM APPROVISIONNEMENTS_ARTICLES L WHERE "
          "L.APPROVISIONNEMENT_ID = A.APPROVISIONNEMENT_ID), 0) AS Montant, IF(UPPER(A.BON) = 'O', 'Oui', '') AS Bon, "
          "CASE A.CONFIRME WHEN 'N' THEN 'A valider' WHEN 'O' THEN ' Validé  ' ELSE 'A éditer' END AS Etat, "
          "F.RAISON_SOCIALE AS Fournisseur, A.REFERENCE AS Reference "
          "FROM APPROVISIONNEMENTS A JOIN SERIES S ON S.SERIE_ID = A.SERIE_ID "
          "LEFT JOIN FOURNISSEURS F ON F.FOURNISSEUR_ID = A.FOURNISSEUR_ID WHERE S.ETABLISSEMENT_ID = :E AND ") +
            q(conditions[std::clamp(noeud, 0, 3)]) + q(" ORDER BY S.CODE, A.APPROVISIONNEMENT_ID"),
        {{q("E"), session_.etablissementId}});
}

// Orders 12 and 13 of one regroupment give " 12/13", with a leading space. The numbers must have
// been assigned before, or the parts between the slashes are empty.
QString TdmDocAppros::MiseEnFormeReference(long long regroupId) {
    auto n = db::OpenStatement(dm_.MyConnection(),
                               q("SELECT NUMERO FROM APPROVISIONNEMENTS WHERE REGROUP_ID = :G ORDER BY APPROVISIONNEMENT_ID"),
                               {{q("G"), regroupId}});
    QStringList numeros;
    for (n->First(); !n->Eof(); n->Next()) numeros << n->Fields(0).AsString().trimmed();
    return QLatin1Char(' ') + numeros.join(QLatin1Char('/'));
}

// Locks the entered orders, numbers and regroups them, hands the open queries to the callbacks,
// and marks the orders edited only if something was printed. The callbacks run inside the
// transaction, so the locks last as long as the printing. `imprimer` is called without a test and
// must hold a function, whereas `fiches` may be empty.
TResultatEdition TdmDocAppros::EditerApprosSaisis(const QList<long long>& ids, const TImpressionEdition& imprimer,
                                                  const TImpressionFiches& fiches) {
    TResultatEdition r;
    db::Connection& c = dm_.MyConnection();
    const QString tag = q("TfrmVisuDocAppros.ActionEditionApprosExecute");
    try {
        TransactionGuard transaction(dm_);
        // Every entered order of the establishment, locked until the end: a second edition waits, then
        // finds them edited. One with incomplete market data stops the edition even when it is not
        // selected, as it does in the list shown; the selected ones are edited.
        const db::NamedValues v{{q("E"), session_.etablissementId}};
        const QSet<long long> choisis(ids.begin(), ids.end());
        QList<long long> saisis;
        bool incomplete = false;
        {
            auto e = db::OpenStatement(
                c,
                q("SELECT A.APPROVISIONNEMENT_ID, UPPER(A.ANTICIPE) <> 'N' AND UPPER(A.MARCHE) = 'O' AND NOT EXISTS "
                  "(SELECT 1 FROM APPROV_SUR_MARCHE M WHERE M.APPROVISIONNEMENT_ID = A.APPROVISIONNEMENT_ID) "
                  "FROM APPROVISIONNEMENTS A JOIN SERIES S ON S.SERIE_ID = A.SERIE_ID WHERE S.ETABLISSEMENT_ID = :E "
                  "AND A.DATE_EDITION IS NULL AND UPPER(A.ANTICIPE) <> 'T' AND ") +
                    q(kNonConfirme) + q(" ORDER BY S.CODE, A.APPROVISIONNEMENT_ID FOR UPDATE"),
                v);
            for (e->First(); !e->Eof(); e->Next()) {
                const long long id = e->Fields(0).AsLargeInt();
                // An empty selection stands for all entered orders. A selected order that someone
                // else has edited meanwhile is not among the locked rows and so drops out here.
                if (choisis.isEmpty() || choisis.contains(id)) saisis << id;
                if (e->Fields(1).AsInteger() != 0) incomplete = true;
            }
        }
        if (incomplete) {
            r.issue = TResultatEdition::Issue::Incomplete;
            r.message = TexteIncomplet();
            return r;
        }
        // This stop is essential: every step below passes `saisis` to dansLaListe, where an empty
        // list lifts the restriction, and the last UPDATE would then mark every order in the
        // table.
        if (saisis.isEmpty()) {
            r.issue = TResultatEdition::Issue::Vide;
            r.message = q("Aucun approvisionnement à éditer.");
            return r;
        }
        // Both sequences are numbered before anything is opened for printing, since the forms,
        // their references and the sheets show these numbers.
        AttributionNumeros(QLatin1Char('A'), saisis);
        AttributionNumeros(QLatin1Char('N'), saisis);
        Regrouper(saisis);
        bool imprime = false, sansBon = true;
        {
            auto bons = OuvrirBonsCommande(q("EDITION"), saisis);
            std::map<long long, QString> references;
            for (bons->First(); !bons->Eof(); bons->Next()) {
                const long long g = bons->FieldByName(q("REGROUP_ID")).AsLargeInt();
                // A regroupment covers several rows, one per article, but its reference is built
                // once.
                if (!references.count(g)) references[g] = MiseEnFormeReference(g);
            }
            // The loop above has used up the dataset; the rewind gives `imprimer` the first row
            // and shows whether there was any order form at all.
            bons->First();
            sansBon = bons->Eof();
            imprime = imprimer(*bons, references);
        }
        // The supply sheets follow the order forms only when these went out, or when there were none.
        if (fiches && (sansBon || imprime)) {
            db::NamedValues vs;
            const QString dans = dansLaListe(q("A.APPROVISIONNEMENT_ID"), saisis, vs);
            std::vector<TFichesSerie> series;
            {
                auto s = db::OpenStatement(
                    c,
                    q("SELECT DISTINCT S.SERIE_ID, S.CODE, COALESCE(S.NB_EXEMPLAIRES, 1) FROM APPROVISIONNEMENTS A "
                      "JOIN SERIES S ON S.SERIE_ID = A.SERIE_ID WHERE UPPER(A.ANTICIPE) IN ('N', 'R')") +
                        dans + q(" ORDER BY S.CODE, S.SERIE_ID"),
                    vs);
                for (s->First(); !s->Eof(); s->Next()) {
                    TFichesSerie f;
                    f.serieId = s->Fields(0).AsLargeInt();
                    f.code = s->Fields(1).AsString().trimmed();
                    // At least one copy: a null becomes 1 in the query, and a stored 0 is raised
                    // to 1 here.
                    f.exemplaires = std::max(1, s->Fields(2).AsInteger());
                    series.push_back(std::move(f));
                }
            }
            std::vector<TLotFiches> lots;
            for (TFichesSerie& f : series) {
                TLotFiches lot;
                lot.lignes = OuvrirFiches(q("EDITION"), saisis, f.serieId);
                lot.lignes->First();
                if (lot.lignes->Eof()) continue;  // a series without sheets prints nothing
                // Must come before the move below, which empties `f`; it also leaves the sheets
                // back on their first row.
                f.imputations = LireImputations(*lot.lignes);
                lot.serie = std::move(f);
                lots.push_back(std::move(lot));
            }
            // All series go out in one call. A refusal here does not reset `imprime`: if the order
            // forms were printed and the sheets cancelled, the orders are still marked edited.
            if (!lots.empty() && fiches(lots)) imprime = true;
        }
        if (!imprime) {
            // Nothing went out: the numbers and regroupments given above are undone.
            r.issue = TResultatEdition::Issue::NonImprimee;
            return r;
        }
        db::NamedValues m{{q("D"), session_.dateTravail}};
        // The column has no alias because the UPDATE declares none, and "1 = 1" gives the " AND
        // ..." text something to attach to.
        const QString liste = dansLaListe(q("APPROVISIONNEMENT_ID"), saisis, m);
        // Sets 'N' and the working date together: the validation looks for exactly this pair, and
        // the orders no longer count as entered.
        r.editees = static_cast<int>(
            db::Run(c, q("UPDATE APPROVISIONNEMENTS SET CONFIRME = 'N', DATE_EDITION = :D WHERE 1 = 1") + liste, m));
        transaction.Commit();
        r.issue = TResultatEdition::Issue::Editee;
    } catch (const db::DbConflict&) {
        // The ids locked and the numbers given are lost with the transaction, so the result starts
        // again empty and carries only the reason.
        r = {};
        r.issue = TResultatEdition::Issue::Occupee;
        r.message = q("Impossible d'imprimer les approvisionnements car un autre utilisateur est en train de les modifier "
                      "ou de les éditer. Pensez à rafraîchir votre affichage.");
    } catch (const db::DbError& e) {
        dm_.Log('I', q("PILVO : Erreur lors de l'édition des documents approvisionnements : ") + QString::fromUtf8(e.what()),
                tag);
        r = {};
        r.message = q("Impossible d'imprimer les approvisionnements : consultez le Log pour avoir plus de détails sur le "
                      "problème rencontré.");
    } catch (const std::exception& e) {
        dm_.Log('I', q("PILVO : Erreur lors de l'édition des documents approvisionnements ") + QString::fromUtf8(e.what()), tag);
        r = {};
        r.message = q("Impossible d'imprimer les approvisionnements.");
    }
    return r;
}

}  // namespace qor::pilvo::supply_orders
