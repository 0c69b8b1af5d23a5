/*
 * Turns the waiting expenses of the locked receptions into liquidations, in one transaction that
 * is started over when another user gets in the way. TdmDAO::ValiderDepenses checks the expenses,
 * reads the receptions, then has a TValiderDAO run the "D", "R" and petty-expense passes before it
 * confirms the receptions and commits. A pass loads the budget lines into lignes_ and any
 * procurement split into affectation_, both reused from one liquidation to the next, and hands
 * them to inserer. That either queues the liquidation or has objet_ insert it at once. The queue
 * lives in memory only, so a pass must end with ecrireEnAttente.
 */
#include "pilvo/expenses/dao/dao_validation.h"

#include "framework/exceptions.h"
#include "framework/transaction_guard.h"
#include "pilvo/budget/imputation_lines.h"
#include "pilvo/expenses/liquidations/liquidation_object.h"
#include "pilvo/expenses/liquidations/liquidations.h"
#include "pilvo/market/market_split.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"

#include <algorithm>

using namespace qor::pilvo::budget;
using namespace qor::pilvo::liquidations;
using namespace qor::pilvo::market;

namespace qor::pilvo::dao {

namespace {

// Attempts in all, the first included: after a third conflict ValiderDepenses gives up and asks
// the user to try later.
const int kTentatives = 3;

// Every DAO read of the validation is a locking read by the DAOs' keys: it sees what another user
// committed after this transaction began (a DAO completed meanwhile is liquidated as it is now) and holds
// it until the commit, without locking the gaps where a new reception's DAOs go.
const QString kVerrou = QStringLiteral(" LOCK IN SHARE MODE");

// Ends on WHERE so that the caller can add its condition, which must name the expense by the alias
// D. The inner joins drop a line whose budget line does not exist, while the LEFT JOIN keeps one
// whose expense has no account.
const QString kLignes = QStringLiteral(
    "SELECT D.DAO_ID, DI.DAO_IMPUTATION_ID, DI.IMPUTATION_ID, DI.MONTANT, I.SERVICE_ID, I.DOMAINE_ID, I.ACTIVITE_ID, "
    "C.COMPTE_REFERENCE_ID FROM DAO D FORCE INDEX (PRIMARY) JOIN DAO_IMPUTATIONS DI ON DI.DAO_ID = D.DAO_ID JOIN IMPUTATIONS I ON "
    "I.IMPUTATION_ID = DI.IMPUTATION_ID LEFT JOIN COMPTES C ON C.COMPTE_ID = D.W_COMPTE_ID WHERE ");

// Copies the query's current row into a new line and leaves the cursor where it is; the caller
// moves on. A NULL domain, activity or account becomes -1, so that it is not mistaken for an
// identifier 0.
void ajouterLigne(TImputationList& lignes, db::Query& q) {
    TUneLigneImputation& l = lignes.AddLigne();
    l.documentId = q.FieldByName(QStringLiteral("DAO_IMPUTATION_ID")).AsInteger();
    l.SetImputationId(q.FieldByName(QStringLiteral("IMPUTATION_ID")).AsInteger());
    l.SetMontant(q.FieldByName(QStringLiteral("MONTANT")).AsCurrency());
    l.SetServiceId(q.FieldByName(QStringLiteral("SERVICE_ID")).AsInteger());
    const auto& dom = q.FieldByName(QStringLiteral("DOMAINE_ID"));
    l.SetDomaineId(dom.IsNull() ? -1 : dom.AsInteger());
    const auto& act = q.FieldByName(QStringLiteral("ACTIVITE_ID"));
    l.SetActiviteId(act.IsNull() ? -1 : act.AsInteger());
    const auto& cpt = q.FieldByName(QStringLiteral("COMPTE_REFERENCE_ID"));
    l.compteId = cpt.IsNull() ? -1 : cpt.AsInteger();
}

// Rows a multi-row statement of the batch writes at most (the statement's text and its parameters'
// names are handled once, when it is prepared, in a time that grows with their square).
const int kLot = 100;

// n identifiers of GEN_ID()'s counter. The server hands the rows of one INSERT ... SELECT consecutive
// auto-increment values (the increment apart) unless its lock mode is "interleaved" (2): then each is
// drawn by GEN_ID() alone.
std::vector<std::int64_t> tirerIdentifiants(TdmMain& main, int n) {
    std::vector<std::int64_t> ids;
    ids.reserve(static_cast<size_t>(n));
    if (n <= 0) return ids;
    db::Connection& c = main.MyConnection();
    auto mode = db::OpenStatement(c, QStringLiteral("SELECT @@innodb_autoinc_lock_mode, @@auto_increment_increment"));
    const bool bloc = mode->Fields(0).AsInteger() != 2;
    // The identifiers are computed below, not read back, so they must use the server's own step; a
    // step that is zero or negative is taken as 1.
    const std::int64_t pas = mode->Fields(1).AsLargeInt() > 0 ? mode->Fields(1).AsLargeInt() : 1;
    if (!bloc) {
        for (int i = 0; i < n; ++i) ids.push_back(main.GetNewId());
        return ids;
    }
    // seq_1_to_N is a virtual table of MariaDB's Sequence engine with N rows; the NULL in ID makes
    // the server draw an auto-increment value for each of them.
    db::Query q(&c, QStringLiteral("INSERT INTO gen_identifiant (ID) SELECT NULL FROM seq_1_to_%1").arg(n));
    q.ExecSQL();
    // After a multi-row INSERT the server reports the first value drawn, not the last. With n = 4,
    // a first value of 101 and a step of 2, the identifiers are 101, 103, 105 and 107.
    const auto premier = static_cast<std::int64_t>(q.LastInsertId());
    for (int i = 0; i < n; ++i) ids.push_back(premier + i * pas);
    return ids;
}

// A multi-row INSERT of `valeurs.size() / colonnes` rows, `kLot` rows a statement: the statement of a
// full batch is prepared once and run again with each batch's values, given by position (row after
// row, each row's values in the columns' order). The server's errors are told as the liquidations'
// writes tell them: a duplicate key logged and raised as `surDoublon`, a lock-wait timeout as a retry.
void insererParLots(TdmLiquidations& dm, const QString& entete, int colonnes, const std::vector<db::Value>& valeurs,
                    const QString& logTexte, const std::function<void(const QString&)>& surDoublon) {
    // The values come as one flat list, so its size must be a multiple of `colonnes`: the division
    // would silently drop an incomplete last row. An empty list gives 0 rows and no statement is
    // run.
    const int lignes = static_cast<int>(valeurs.size()) / colonnes;
    // Builds the text for n rows, with parameters numbered across the whole statement so that no
    // name comes twice: with 4 columns, the third value of the second row is :V6 (1 * 4 + 2).
    const auto requete = [&](int n) {
        QString sql = entete;
        for (int r = 0; r < n; ++r) {
            sql += r > 0 ? QStringLiteral(", (") : QStringLiteral("(");
            for (int k = 0; k < colonnes; ++k)
                sql += (k > 0 ? QStringLiteral(", :V") : QStringLiteral(":V")) + QString::number(r * colonnes + k);
            sql += QLatin1Char(')');
        }
        return std::make_unique<db::Query>(&dm.Connexion(), sql);
    };
    std::unique_ptr<db::Query> plein, reste;
    try {
        for (int debut = 0; debut < lignes; debut += kLot) {
            const int n = std::min(kLot, lignes - debut);
            // Only the last batch can be shorter than kLot, so two prepared statements are enough.
            // 250 rows run `plein` twice with 100 rows, then `reste` once with 50.
            std::unique_ptr<db::Query>& q = n == kLot ? plein : reste;
            if (!q) {
                q = requete(n);
                q->Prepare();
            }
            // `debut` counts rows while the iterator counts values, hence the multiplication: with
            // 15 columns, the batch that starts at row 100 takes its values from position 1500.
            const auto premiere = valeurs.begin() + static_cast<std::ptrdiff_t>(debut) * colonnes;
            q->SetParams(std::vector<db::Value>(premiere, premiere + static_cast<std::ptrdiff_t>(n) * colonnes));
            q->ExecSQL();
        }
    } catch (const db::DbDuplicateKey& e) {
        dm.Journaliser('W', QStringLiteral("PILVO : ") + logTexte,
                       QString::fromUtf8(e.what()) + QStringLiteral("(TValiderDAO.ecrireEnAttente"));
        // Both handlers passed by ecrireEnAttente throw, so the rethrow below is reached only with
        // a handler that returns; it keeps a duplicate from passing for a success.
        surDoublon(QString::fromUtf8(e.what()));
        throw;
    } catch (const db::DbLockTimeout&) {
        // Raised as EDBRetenter, which ValiderDepenses catches to start the whole transaction
        // over; unlike the two other cases, it is not logged.
        throw EDBRetenter(QStringLiteral("Mise à jour de la base impossible"));
    } catch (const db::DbError& e) {
        dm.Journaliser('W', QStringLiteral("PILVO : ") + logTexte,
                       QString::fromUtf8(e.what()) + QStringLiteral("(TValiderDAO.ecrireEnAttente"));
        throw;
    }
}

}  // namespace

TValiderDAO::TValiderDAO(TdmDAO& dao, TdmLiquidations& liquidations)
    : dao_(dao),
      liquidations_(liquidations),
      objet_(std::make_unique<TObjLiquidation>(liquidations)),
      lignes_(std::make_unique<TImputationList>(dao.Main().MyConnection())),
      affectation_(std::make_unique<TAffectationMarche>()) {
    // Read once for the object's lifetime. It decides whether the procurement splits are loaded at
    // all; inserer makes its own test, on liquidations_, before it treats a liquidation as split.
    epcp_ = db::Exists(dao_.Main().MyConnection(),
                       QStringLiteral("SELECT 1 FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = :E AND EPCP = 'O'"),
                       {{QStringLiteral("E"), dao_.Session().etablissementId}});
}

// Defined here because the header only forward-declares the types held by the unique_ptr members,
// and deleting them needs their full definitions.
TValiderDAO::~TValiderDAO() = default;

// Goes through qrInfosMarche, a dataset that belongs to dao_ and is reopened here for this
// expense. The caller has cleared affectation_ beforehand.
void TValiderDAO::chargerAffectations(int daoId) {
    dao_.OuvrirInfosMarche(daoId);
    dao_.qrInfosMarche.First();
    affectation_->ChargerDepuis(dao_.qrInfosMarche);
}

// Walks two result sets side by side, the expenses and their lines, in place of one query per
// expense. This works only while both have the same condition and are sorted by DAO_ID first; a
// change to one query must be made to the other. Expenses of 120 and 80 give two liquidations
// here, even with the same service and account: only petty expenses are grouped.
void TValiderDAO::ValiderDepensesDuType(int genre) {
    db::Connection& c = dao_.Main().MyConnection();
    const db::NamedValues type{{QStringLiteral("T"), TypeDuGenre(genre)}};
    const QString condition = dao_.ConditionDAO(QStringLiteral("D.DAO_ID")) +
                              QStringLiteral(" AND D.TYPE = :T AND D.VALIDITE = ' '");
    auto daos = db::OpenStatement(c,
                                  QStringLiteral("SELECT D.DAO_ID, D.FOURNISSEUR_ID, D.COMMENTAIRE, D.REFERENCE, "
                                                 "D.NB_PIECES, D.MARCHE, D.MONTANT_LIQUIDATION FROM DAO D FORCE INDEX (PRIMARY) WHERE ") +
                                      condition + QStringLiteral(" ORDER BY D.DAO_ID") + kVerrou,
                                  type);
    if (daos->IsEmpty()) return;
    // The lines of every DAO of the kind in one read, in the DAOs' order.
    auto lignes = db::OpenStatement(c, kLignes + condition + QStringLiteral(" ORDER BY D.DAO_ID, DI.DAO_IMPUTATION_ID") + kVerrou,
                                    type);
    lignes->First();
    for (daos->First(); !daos->Eof(); daos->Next()) {
        const int daoId = daos->FieldByName(QStringLiteral("DAO_ID")).AsInteger();
        // The members still hold the previous expense's lines and split; without this they would
        // be added to the present one.
        lignes_->Clear();
        affectation_->Clear();
        while (!lignes->Eof() && lignes->FieldByName(QStringLiteral("DAO_ID")).AsInteger() < daoId) lignes->Next();
        // Takes the lines of this expense and stops on the first line of a later one, which stays
        // current for the next turn. An expense without lines leaves lignes_ empty and is still
        // queued, as a liquidation with no line.
        while (!lignes->Eof() && lignes->FieldByName(QStringLiteral("DAO_ID")).AsInteger() == daoId) {
            ajouterLigne(*lignes_, *lignes);
            lignes->Next();
        }
        const QString marche = daos->FieldByName(QStringLiteral("MARCHE")).AsString();
        if (epcp_ && marche == QLatin1String("O")) chargerAffectations(daoId);
        const auto& f = daos->FieldByName(QStringLiteral("FOURNISSEUR_ID"));
        TInfosLiquidation infos;
        infos.origine = TypeDuGenre(genre);
        infos.fournisseurId = f.IsNull() ? -1 : f.AsInteger();
        // The amount serves only when objet_ inserts the liquidation: the batch has no column for
        // it and writes just the amounts of the lines.
        infos.montant = daos->FieldByName(QStringLiteral("MONTANT_LIQUIDATION")).AsCurrency();
        infos.nbPieces = daos->FieldByName(QStringLiteral("NB_PIECES")).AsInteger();
        infos.reference = daos->FieldByName(QStringLiteral("REFERENCE")).AsString();
        infos.commentaire = daos->FieldByName(QStringLiteral("COMMENTAIRE")).AsString();
        infos.marche = marche;
        inserer(infos);
    }
    ecrireEnAttente();
}

// The filter must stay the same as that of validerMenues for the market flag "O", or the split
// would cover other expenses than the liquidation does. Amounts are added up by nomenclature and
// EPCP flag: two expenses of 40 and 60 on the same nomenclature and flag make one row of 100.
void TValiderDAO::chargerAffectationsMenues(int serviceId, int compteId) {
    auto q = db::OpenStatement(
        dao_.Main().MyConnection(),
        QStringLiteral("SELECT M.NOMENCLATURE_MARCHE_ID AS Nomenclature_Marche_id, M.EPCP, N.RUBRIQUE_MARCHE_ID AS "
                       "Rubrique_marche_id, N.PROCEDURE_ACHAT_ID AS Procedure_achat_id, SUM(M.MONTANT) AS Montant "
                       "FROM DAO D FORCE INDEX (PRIMARY) JOIN DAO_SUR_MARCHE M ON M.DAO_ID = D.DAO_ID JOIN NOMENCLATURES_MARCHES N ON "
                       "N.NOMENCLATURE_MARCHE_ID = M.NOMENCLATURE_MARCHE_ID WHERE ") +
            dao_.ConditionDAO(QStringLiteral("D.DAO_ID")) +
            QStringLiteral(" AND D.TYPE = 'M' AND D.MARCHE = 'O' AND D.VALIDITE = ' ' AND D.W_SERVICE_ID = :S "
                           "AND D.W_COMPTE_ID = :C "
                           "GROUP BY M.NOMENCLATURE_MARCHE_ID, M.EPCP, N.RUBRIQUE_MARCHE_ID, N.PROCEDURE_ACHAT_ID "
                           "ORDER BY N.RUBRIQUE_MARCHE_ID, N.PROCEDURE_ACHAT_ID, M.EPCP") +
            kVerrou,
        {{QStringLiteral("S"), serviceId}, {QStringLiteral("C"), compteId}});
    q->First();
    affectation_->ChargerDepuis(*q);
}

// One liquidation per service and account: petty expenses of 40 and 60 that share both become a
// single one of 100, which keeps their budget lines apart. MAX gives the group a single supplier,
// the highest identifier found; it is NULL, then -1, only when no expense of the group has one.
void TValiderDAO::validerMenues(const QString& marche) {
    db::Connection& c = dao_.Main().MyConnection();
    // A rejected petty expense stays out of its group, as a rejected DAO of any kind stays out.
    const QString condition = dao_.ConditionDAO(QStringLiteral("D.DAO_ID")) +
                              QStringLiteral(" AND D.TYPE = 'M' AND D.MARCHE = :M AND D.VALIDITE = ' '");
    auto groupes = db::OpenStatement(
        c,
        QStringLiteral("SELECT D.W_SERVICE_ID, D.W_COMPTE_ID, SUM(D.MONTANT) AS MONTANT, MAX(D.FOURNISSEUR_ID) AS "
                       "FOURNISSEUR_ID FROM DAO D FORCE INDEX (PRIMARY) WHERE ") +
            condition + QStringLiteral(" GROUP BY D.W_SERVICE_ID, D.W_COMPTE_ID ORDER BY D.W_SERVICE_ID, D.W_COMPTE_ID") +
            kVerrou,
        {{QStringLiteral("M"), marche}});
    if (groupes->IsEmpty()) return;
    for (groupes->First(); !groupes->Eof(); groupes->Next()) {
        const int serviceId = groupes->FieldByName(QStringLiteral("W_SERVICE_ID")).AsInteger();
        const int compteId = groupes->FieldByName(QStringLiteral("W_COMPTE_ID")).AsInteger();
        affectation_->Clear();
        lignes_->Clear();
        // The lines are read again for each group, with the same condition plus its two keys. The
        // grouping read already holds share locks on the expenses, so none can move to another
        // group in between.
        auto lignes = db::OpenStatement(c,
                                        kLignes + condition +
                                            QStringLiteral(" AND D.W_SERVICE_ID = :S AND D.W_COMPTE_ID = :C ORDER BY "
                                                           "D.DAO_ID, DI.DAO_IMPUTATION_ID") +
                                            kVerrou,
                                        {{QStringLiteral("M"), marche},
                                         {QStringLiteral("S"), serviceId},
                                         {QStringLiteral("C"), compteId}});
        for (lignes->First(); !lignes->Eof(); lignes->Next()) ajouterLigne(*lignes_, *lignes);
        const bool surMarche = marche == QLatin1String("O");
        if (surMarche && epcp_) chargerAffectationsMenues(serviceId, compteId);
        const auto& f = groupes->FieldByName(QStringLiteral("FOURNISSEUR_ID"));
        TInfosLiquidation infos;
        infos.origine = QStringLiteral("M");
        infos.fournisseurId = f.IsNull() ? -1 : f.AsInteger();
        infos.montant = groupes->FieldByName(QStringLiteral("MONTANT")).AsCurrency();
        infos.nbPieces = 1;
        // Every petty-expense liquidation of one validation names the same slip: the slip itself is
        // drawn up later, so nothing here takes the number.
        if (bordereauMenue_ < 0) bordereauMenue_ = dao_.NumeroBordereauMenue();
        // The number is kept in the object, so the on-market and off-market passes quote the same
        // one, and it is not read at all when there is no petty expense to liquidate.
        infos.reference = QStringLiteral("Bord. menue dépense n° ") + QString::number(bordereauMenue_);
        infos.marche = surMarche ? QStringLiteral("O") : QStringLiteral("N");
        inserer(infos, surMarche);
    }
    ecrireEnAttente();
}

void TValiderDAO::inserer(const TInfosLiquidation& infos, bool avecAffectation) {
    // Without a procurement split to write, and with every line on a budget line of its own (the
    // DAO's lines are read with their budget line), the liquidation joins the batch.
    const bool split = liquidations_.EtablissementEPCP() && infos.marche == QLatin1String("O") && avecAffectation;
    // Lines marked deleted do not count. One live line without a budget line is enough to send the
    // whole liquidation to objet_ instead of the batch.
    bool surLignes = true;
    for (int i = 0; i < lignes_->Count() && surLignes; ++i)
        surLignes = lignes_->GetLigne(i).Etat() == isDeleted || lignes_->GetLigne(i).ImputationId() > 0;
    if (!split && surLignes) {
        // Budget lines and amounts are copied because lignes_ is cleared for the next liquidation,
        // well before the batch is written.
        TEnAttente l{infos, {}};
        for (int i = 0; i < lignes_->Count(); ++i) {
            const TUneLigneImputation& ligne = lignes_->GetLigne(i);
            if (ligne.Etat() != isDeleted) l.lignes.emplace_back(ligne.ImputationId(), ligne.Montant());
        }
        enAttente_.push_back(std::move(l));
        // Counted when queued, so NbLiquidations can be ahead of what the table holds until the
        // batch is written.
        ++nbLiquidations_;
        return;
    }
    ecrireEnAttente();
    // The currency fields only serve the double-currency mode, which the year's settings never turn on.
    objet_->Renseigner(-1, -1, infos.origine, -1, kLiquidationTotale, infos.fournisseurId, -1, infos.montant,
                       infos.nbPieces, infos.reference, infos.commentaire, QString(), QString(), QString(), Currency(),
                       QString(), Currency(), infos.marche, avecAffectation ? affectation_.get() : nullptr,
                       lignes_.get(), QString(), QString());
    objet_->Inserer();
    ++nbLiquidations_;
}

void TValiderDAO::ecrireEnAttente() {
    if (enAttente_.empty()) return;
    std::vector<TEnAttente> lot;
    // The queue is emptied before anything is written, so a later call cannot write the same
    // liquidations twice. If a write fails the batch is gone, which does no harm: the next attempt
    // builds a new TValiderDAO and reads the expenses again.
    lot.swap(enAttente_);
    int nbLignes = 0;
    for (const TEnAttente& l : lot) nbLignes += static_cast<int>(l.lignes.size());
    const int n = static_cast<int>(lot.size());
    // Two identifiers per liquidation, its own and its market-flag row's, plus one per line. Three
    // liquidations with 4 lines in all draw 10: positions 0 to 2, 3 to 5 and 6 to 9.
    const std::vector<std::int64_t> ids = tirerIdentifiants(dao_.Main(), 2 * n + nbLignes);
    // Identifiers: the liquidations', their market-flag rows', then their lines'.
    const auto idLiquidation = [&](int i) { return static_cast<long long>(ids[static_cast<size_t>(i)]); };
    const auto idAffectation = [&](int i) { return static_cast<long long>(ids[static_cast<size_t>(n + i)]); };
    // Numbers follow the establishment's greatest: after 41, three liquidations get 42, 43 and 44,
    // and the very first gets 1. This read takes no lock, unlike those of the expenses; a
    // duplicate key on the insert leads to a new attempt, which reads the maximum again.
    const int numero = static_cast<int>(
        db::ScalarInteger(liquidations_.Connexion(),
                          QStringLiteral("SELECT COALESCE(MAX(NUMERO), 0) FROM LIQUIDATIONS "
                                         "WHERE ETABLISSEMENT_ID = :ETABLISSEMENT_ID"),
                          {{QStringLiteral("ETABLISSEMENT_ID"), liquidations_.Etablissement()}}));
    // The two handlers end differently: `retenter` makes ValiderDepenses start over, while
    // `remonter` stops the validation at once and shows its message.
    const auto retenter = [](const QString&) { throw EDBRetenter(QStringLiteral("Mise à jour impossible")); };
    const auto remonter = [](const QString&) {
        throw EDBRemonter(QStringLiteral("Erreur à la création d'une ligne de liquidation"));
    };
    // The values every liquidation of the validation shares.
    const db::Value etablissement(liquidations_.Etablissement()), date(liquidations_.Session().dateTravail),
        partielle(kLiquidationTotale), sansTexte{QString()};
    std::vector<db::Value> liquidations, affectations, lignes;
    liquidations.reserve(static_cast<size_t>(n) * 15);
    affectations.reserve(static_cast<size_t>(n) * 3);
    lignes.reserve(static_cast<size_t>(nbLignes) * 4);
    // Runs on across the whole batch and is not reset for each liquidation, otherwise two lines
    // would receive the same identifier.
    int ligne = 0;
    for (int i = 0; i < n; ++i) {
        const TEnAttente& l = lot[static_cast<size_t>(i)];
        const TInfosLiquidation& f = l.infos;
        // The order and the number of values must match the column list of the INSERT below, and
        // the 15 given with it. insererParLots cuts the list by count alone, so one value too many
        // or too few would shift all the rows that follow.
        for (const db::Value& v :
             {db::Value(idLiquidation(i)), etablissement, db::Value(numero + i + 1), db::Value(), db::Value(f.reference),
              db::Value(f.commentaire), date, db::Value(f.nbPieces), db::Value(), partielle,
              db::Value(static_cast<long long>(f.fournisseurId)), db::Value(f.origine), db::Value(), sansTexte,
              sansTexte})
            liquidations.push_back(v);
        // A flag row is written for off-market liquidations too, with "N".
        for (const db::Value& v : {db::Value(idAffectation(i)), db::Value(idLiquidation(i)), db::Value(f.marche)})
            affectations.push_back(v);
        for (const auto& [imputation, montant] : l.lignes) {
            for (const db::Value& v :
                 {db::Value(static_cast<long long>(ids[static_cast<size_t>(2 * n + ligne)])), db::Value(idLiquidation(i)),
                  db::Value(imputation), db::Value(montant)})
                lignes.push_back(v);
            ++ligne;
        }
    }
    // The liquidations go first, since the rows of the two other tables carry their identifiers.
    insererParLots(liquidations_,
                   QStringLiteral("INSERT INTO LIQUIDATIONS (LIQUIDATION_ID, ETABLISSEMENT_ID, NUMERO, TIERS_ID, "
                                  "REFERENCE, COMMENTAIRE, DATE_SAISIE, NB_PIECES, ENGAGEMENT_ID, PARTIELLE, "
                                  "FOURNISSEUR_ID, ORIGINE, EURO_ID, NO_FACTURE, DEMATERIALISE) VALUES "),
                   15, liquidations, QStringLiteral("Erreur à la création d'une liquidation"), retenter);
    insererParLots(liquidations_,
                   QStringLiteral("INSERT INTO LIQUIDATIONS_IMPUTATIONS (LIQUIDATION_IMPUTATION_ID, LIQUIDATION_ID, "
                                  "IMPUTATION_ID, MONTANT) VALUES "),
                   4, lignes, QStringLiteral("Erreur à la création d'une imputation de liquidation"), remonter);
    insererParLots(liquidations_,
                   QStringLiteral("INSERT INTO LIQUIDATIONS_AFFECTATIONS (LIQUIDATION_AFFECTATION_ID, LIQUIDATION_ID, "
                                  "MARCHE) VALUES "),
                   3, affectations, QStringLiteral("Erreur à la création d'une liquidation_affectation"), retenter);
}

// The market flag separates the groups: petty expenses of one service and account, some on market
// and some not, give two liquidations.
void TValiderDAO::ValiderMenuesDepenses() {
    ValiderMenuesSurMarche();
    ValiderMenuesHorsMarche();
}

// The guard lives for one turn of the loop, so an early return, a conflict or an error leaves
// nothing written. Only conflicts lead to another turn; exceptions other than the three caught
// here go up to the caller.
ResultatDAO TdmDAO::ValiderDepenses() {
    for (int tentative = 0; tentative < kTentatives; ++tentative) {
        TransactionGuard t(dm_);
        try {
            // These first checks come before the receptions are locked and spare that work when
            // the answer is already known. They prove nothing about what happens next, which is
            // why the validity is tested again after LireReceptions.
            if (!ToutesDAOCorrectes())
                return {false, QStringLiteral("Il existe des dépenses incorrectes : la Validation n'est pas autorisée.")};
            if (!IsDAOenAttente()) return {false, QStringLiteral("Validation effectuée par un autre utilisateur")};
            LireReceptions();
            if (etapeValidation) etapeValidation("receptions");
            // Another user can confirm the receptions between the check above and this read; an
            // empty list then ends the validation with the same message.
            if (receptions_.empty()) return {false, QStringLiteral("Validation effectuée par un autre utilisateur")};
            // What the locked receptions hold now: a DAO recalled meanwhile without its lines blocks.
            if (db::Exists(c(), QStringLiteral("SELECT 1 FROM DAO D FORCE INDEX (PRIMARY) WHERE ") +
                                    ConditionDAO(QStringLiteral("D.DAO_ID")) +
                                    QStringLiteral(" AND D.VALIDITE NOT IN (' ', 'R') LIMIT 1") + kVerrou))
                return {false, QStringLiteral("Il existe des dépenses incorrectes : la Validation n'est pas autorisée.")};
            // Built anew for each attempt, as is the TValiderDAO below, so a retry starts with an
            // empty queue and reads the petty-expense slip number again.
            TdmLiquidations liquidations(dm_, session_);
            {
                TValiderDAO valider(*this, liquidations);
                valider.ValiderDepensesDuType(DaoDiverse);
                valider.ValiderDepensesDuType(DaoRegisseur);
                valider.ValiderMenuesDepenses();
            }
            // In the same transaction as the liquidations: either both are kept or neither, so an
            // expense is not liquidated a second time by a later validation.
            ConfirmerReceptions();
            if (etapeValidation) etapeValidation("avant commit");
            dm_.CommitTransEx(EDBRetenter(EConcurrence::Texte()));
            receptions_.clear();
            return {true, {}};
        } catch (const EDBRetenter&) {
            // rolled back by the guard; next attempt
        } catch (const db::DbConflict&) {
            // a lock wait or a deadlock on a read: the same as a retry
        } catch (const EDBRemonter& e) {
            // Not retried: the message of the failed write goes back to the user, and the guard
            // undoes the liquidations already inserted.
            return {false, QStringLiteral("Validation impossible\r") + e.Message()};
        }
    }
    // Reached only when all the attempts ended in a conflict.
    return {false, QStringLiteral("La validation ne peut pas être éffectuée pour l'instant \r(autres utilisateurs en "
                                  "liquidation)\rVeuillez re-essayer ultèrieurement.")};
}

}  // namespace qor::pilvo::dao
