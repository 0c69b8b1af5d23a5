/*
 * Reads and writes the reaffectations of liquidations between market headings. The list and its
 * filters come first, then a cascade of slips, mandates and liquidations, where the id chosen at
 * one level feeds the next. AjoutReaffect, ModifReaffect and SuppReaffect share one pattern: open
 * a transaction, lock the liquidation, check that the database still holds what the user saw, then
 * change rows and running totals together and commit. A failed check throws
 * EReaffectationModifiee, which the same method catches, logs and reports before returning false.
 * For liquidationId and origineId, -1 stands for none.
 */
#include "pilvo/suppliers/reaffectations/reaffectation_data.h"

#include <QGuiApplication>
#include <QCursor>
#include <algorithm>
#include <tuple>

#include "framework/main_queries.h"
#include "framework/message_dialog.h"
#include "framework/tools.h"
#include "framework/transaction_guard.h"

using namespace qor::pilvo::market;

namespace qor::pilvo::reaffectations {

namespace {

// A liquidation line counts unless it was re-imputed, or went onto a reversal mandate without an
// accepted overrun.
const char* const kLigneComptee =
    " LI.REIMPUTATION_ID IS NULL AND (LI.MANDAT_EXTOURNE_ID IS NULL OR LI.DEPASSEMENT = 'O') ";
// No reversal touches any line of the liquidation.
const char* const kNonReversee =
    " NOT EXISTS (SELECT 1 FROM REVERSEMENTS RV JOIN LIQUIDATIONS_IMPUTATIONS LR "
    "ON LR.LIQUIDATION_IMPUTATION_ID = RV.LIQUIDATION_IMPUTATION_ID WHERE LR.LIQUIDATION_ID = L.LIQUIDATION_ID) ";
// No assignment of the liquidation gives to or receives from a pending reaffectation.
const char* const kLibre =
    " NOT EXISTS (SELECT 1 FROM LIQUIDATIONS_AFFECTATIONS LA2 JOIN REAFFECTATIONS R2 "
    "ON R2.REAFFECTATION_ID = LA2.DONNE_A_REAFFECTATION_ID OR R2.REAFFECTATION_ID = LA2.RECOIT_DE_REAFFECTATION_ID "
    "WHERE LA2.LIQUIDATION_ID = L.LIQUIDATION_ID AND R2.DATE_VALIDATION IS NULL) ";

// Expects LIQUIDATIONS under the alias L in front of it. It yields one row per liquidation line,
// so lines of 100 and 50 give two rows; queries built on it therefore group or use DISTINCT. A
// liquidation without lines drops out.
const char* const kJointuresImputation =
    " JOIN LIQUIDATIONS_IMPUTATIONS LI ON LI.LIQUIDATION_ID = L.LIQUIDATION_ID "
    "JOIN IMPUTATIONS I ON I.IMPUTATION_ID = LI.IMPUTATION_ID "
    "JOIN SERVICES S ON S.SERVICE_ID = I.SERVICE_ID "
    "JOIN SERVICES_REFERENCES SR ON SR.SERVICE_REFERENCE_ID = S.SERVICE_REFERENCE_ID "
    "JOIN COMPTES C ON C.COMPTE_ID = I.COMPTE_ID "
    "JOIN COMPTES_REFERENCES CR ON CR.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID ";

QString sql(const char* text) { return QString::fromUtf8(text); }

long long cle(std::int64_t id) { return static_cast<long long>(id); }

// The liquidations the entry cascade offers under a slip or a mandate: not rejected, with lines
// that count, untouched by a reversal, and free of any pending reaffectation (a creation) or the
// reaffected one itself (a modification).
void liquidationsProposees(QString& s, db::NamedValues& v, std::int64_t liquidationId) {
    // The caller's text must already end with AND and define the aliases L and LI, because this
    // starts with a bare condition.
    s += sql(" L.REJET_ID IS NULL AND ") + sql(kLigneComptee) + sql(" AND ") + sql(kNonReversee);
    if (liquidationId == -1) {
        s += sql(" AND ") + sql(kLibre);
    } else {
        // kLibre cannot apply here: the liquidation being modified has a pending reaffectation,
        // its own, and would be excluded by it.
        s += sql(" AND L.LIQUIDATION_ID = :LIQUIDATION_ID ");
        v.push_back({"LIQUIDATION_ID", cle(liquidationId)});
    }
}

// The waiting cursor for a write, restored on every path.
class Sablier {
  public:
    Sablier() {
        // Without a GUI application there is no override cursor to set, and the destructor must
        // then not restore one. Qt keeps these cursors on a stack, so a restore has to match a
        // set.
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        else
            actif_ = false;
    }
    ~Sablier() {
        if (actif_) QGuiApplication::restoreOverrideCursor();
    }
    Sablier(const Sablier&) = delete;
    Sablier& operator=(const Sablier&) = delete;

  private:
    bool actif_ = true;
};

using CleLigne = std::tuple<std::int64_t, std::int64_t, QString, qint64>;

// Reduces the lines to sorted keys of heading, procedure, upper-case EPCP and raw amount, so two
// sets compare equal whatever the order of their lines. Amounts are compared as integers, hence
// exactly. Repeated lines stay separate: one line of 100 does not equal two lines of 50 on the
// same heading. The nomenclature id is not part of the key, and exigerLignes does not load it.
std::vector<CleLigne> cles(const TAffectationMarche& a) {
    std::vector<CleLigne> v;
    for (int i = 0; i < a.Count(); ++i) {
        const auto& l = a.GetLigne(i);
        v.emplace_back(l.RubriqueMarcheId(), l.ProcedureAchatId(), l.EPCP().toUpper(), l.Montant().raw());
    }
    std::sort(v.begin(), v.end());
    return v;
}

}  // namespace

// The total a line counts in depends on its EPCP as well as on the kind of total. What was added
// under one EPCP must be taken back under the same one, so removals work from the stored lines, or
// from lines checked against them, and not from newly entered ones.
QString ColonneMandate(const TLigneAffectationMarche& ligne) { return ColonneCumul(CumulMarche::Mandate, ligne.EPCP()); }
QString ColonneReaffecte(const TLigneAffectationMarche& ligne) {
    return ColonneCumul(CumulMarche::Reaffecte, ligne.EPCP());
}

TdmReaffectMarche::TdmReaffectMarche(TdmMain& dm, const SessionContext& session)
    : tqGrilleVisu(NewQuery()), dm_(dm), session_(session), affectation_(dm, session) {
    DataModuleCreate();
    for (auto& q : queries_) q->SetConnection(&dm.MyConnection());
}

TdmReaffectMarche::~TdmReaffectMarche() {
    FermerDataSets();
    DataModuleDestroy();
}

// ---- the list ----

void TdmReaffectMarche::ConstruireRequeteGrille(int selection, const QString& valeur, int tri) {
    // Gives one row per pending reaffectation, service and account: lines of 100 and 50 on the
    // same account show as one row of 150, on two accounts as two rows. The method prepares the
    // query and contains no opening of its own.
    QString s = sql(
        "SELECT R.REAFFECTATION_ID, B.NUMERO AS NBORD, M.NUMERO AS NMANDAT, B.DATE_MANDATEMENT, CONCAT_WS(' - ', SR.CODE, CR.NUMERO) AS IMPUTATION, "
        "CR.NUMERO AS COMPTE, L.NUMERO AS NLIQ, F.RAISON_SOCIALE, L.LIQUIDATION_ID, SUM(LI.MONTANT) AS MONTANT "
        "FROM REAFFECTATIONS R "
        "JOIN LIQUIDATIONS_AFFECTATIONS LA ON LA.RECOIT_DE_REAFFECTATION_ID = R.REAFFECTATION_ID "
        "JOIN LIQUIDATIONS L ON L.LIQUIDATION_ID = LA.LIQUIDATION_ID ");
    s += sql(kJointuresImputation);
    s += sql("LEFT JOIN FOURNISSEURS F ON F.FOURNISSEUR_ID = L.FOURNISSEUR_ID "
             "JOIN MANDATS M ON M.MANDAT_ID = L.MANDAT_ID "
             "JOIN BORDEREAUX B ON B.BORDEREAU_ID = M.BORDEREAU_ID "
             "WHERE R.DATE_VALIDATION IS NULL AND L.ETABLISSEMENT_ID = :ETABLISSEMENT_ID AND ");
    s += sql(kLigneComptee);
    db::NamedValues valeurs{{"ETABLISSEMENT_ID", session_.etablissementId}};
    bool ok = false;
    // A text that is not a number keeps the filter and binds -1, instead of widening the list: "
    // 42 " filters on 42, "abc" on -1. A selection other than 1 or 2 ignores valeur.
    const long long id = valeur.trimmed().toLongLong(&ok);
    if (selection == 1) {
        s += sql(" AND SR.SERVICE_REFERENCE_ID = :VALEUR ");
        valeurs.push_back({"VALEUR", ok ? id : -1LL});
    } else if (selection == 2) {
        s += sql(" AND C.COMPTE_ID = :VALEUR ");
        valeurs.push_back({"VALEUR", ok ? id : -1LL});
    }
    s += sql(" GROUP BY R.REAFFECTATION_ID, B.NUMERO, M.NUMERO, B.DATE_MANDATEMENT, SR.CODE, CR.NUMERO, L.NUMERO, "
             "F.RAISON_SOCIALE, L.LIQUIDATION_ID ");
    s += tri == 1 ? sql(" ORDER BY SR.CODE, CR.NUMERO, R.REAFFECTATION_ID") : sql(" ORDER BY R.REAFFECTATION_ID, SR.CODE, CR.NUMERO");
    tqGrilleVisu.Close();
    tqGrilleVisu.SetSQL(s);
    db::Bind(tqGrilleVisu, valeurs);
    tqGrilleVisu.SetDisplayHandler(QStringLiteral("MONTANT"), &MainQueries::ChampMontantGetText);
    tqGrilleVisu.SetDisplayHandler(QStringLiteral("DATE_MANDATEMENT"), &MainQueries::ChampDateGetText);
}

// The tests use isNull, which a QString that is merely empty does not satisfy, so such an account
// still gets the separator. "A1" with "60" gives "A1 - 60", "A1" with a null account gives "A1",
// and a null service gives a null text.
QString TdmReaffectMarche::ImputationTexte(const QString& service, const QString& compte) {
    if (service.isNull()) return QString();
    return compte.isNull() ? service : service + QStringLiteral(" - ") + compte;
}

// The id of an entry is what ConstruireRequeteGrille expects as valeur for the same selection: a
// SERVICE_REFERENCE_ID for 1, a COMPTE_ID for 2. A failed read is logged and not thrown on, so the
// caller gets the entries read so far, perhaps none.
TLignesCombo TdmReaffectMarche::RemplirValeursSelection(int selection) {
    TLignesCombo lignes;
    if (selection != 1 && selection != 2) return lignes;
    try {
        QString s = selection == 1
                        ? sql("SELECT DISTINCT SR.SERVICE_REFERENCE_ID AS ID, SR.CODE AS CODE, SR.LIBELLE AS LIBELLE ")
                        : sql("SELECT DISTINCT C.COMPTE_ID AS ID, CR.NUMERO AS CODE, CR.LIBELLE AS LIBELLE ");
        s += sql("FROM REAFFECTATIONS R "
                 "JOIN LIQUIDATIONS_AFFECTATIONS LA ON LA.RECOIT_DE_REAFFECTATION_ID = R.REAFFECTATION_ID "
                 "JOIN LIQUIDATIONS L ON L.LIQUIDATION_ID = LA.LIQUIDATION_ID ");
        s += sql(kJointuresImputation);
        s += sql("WHERE R.DATE_VALIDATION IS NULL AND L.ETABLISSEMENT_ID = :ETABLISSEMENT_ID "
                 "AND LI.REIMPUTATION_ID IS NULL ORDER BY CODE, ID");
        auto q = db::OpenStatement(connexion(), s, {{"ETABLISSEMENT_ID", session_.etablissementId}});
        for (q->First(); !q->Eof(); q->Next())
            lignes.push_back({q->FieldByName("CODE").AsString() + QStringLiteral(" - ") + q->FieldByName("LIBELLE").AsString(),
                              q->FieldByName("ID").AsLargeInt(), Currency()});
    } catch (const std::exception& e) {
        dm_.Log('I', QStringLiteral("PILVO : Impossible de remplir la Combo de sélection dans VisuReaffectMarche ") +
                         QString::fromUtf8(e.what()),
                QStringLiteral("TdmReaffectMarche.RemplirValeursSelection"));
    }
    return lignes;
}

// The id is the liquidation's, not the reaffectation's, which is also what Positionner takes; -1
// means that the list is closed or empty.
std::int64_t TdmReaffectMarche::GetIdCourant() {
    if (!tqGrilleVisu.Active() || tqGrilleVisu.IsEmpty()) return -1;
    return tqGrilleVisu.FieldByName(QStringLiteral("LIQUIDATION_ID")).AsLargeInt();
}

void TdmReaffectMarche::Positionner(std::int64_t liquidationId) {
    if (!tqGrilleVisu.Active()) return;
    // A liquidation that has left the list, after a deletion or under another filter, sends the
    // cursor to the first row.
    if (!tqGrilleVisu.Locate(QStringLiteral("LIQUIDATION_ID"), db::Value(cle(liquidationId)))) tqGrilleVisu.First();
}

// ---- the cascade ----

TLignesCombo TdmReaffectMarche::RemplirComboBordereaux(std::int64_t liquidationId) {
    TLignesCombo lignes;
    try {
        // Whether a slip holds a liquidation that can be reaffected is not tested here; the
        // mandate and liquidation lists do that. With a liquidation id the list shrinks to the
        // slip of that liquidation's mandate.
        QString s = sql("SELECT B.BORDEREAU_ID, B.NUMERO, B.DATE_MANDATEMENT FROM BORDEREAUX B "
                        "WHERE B.ETABLISSEMENT_ID = :ETABLISSEMENT_ID AND UPPER(B.ORIGINE) = 'MD' "
                        "AND B.DATE_EDITION IS NOT NULL ");
        db::NamedValues v{{"ETABLISSEMENT_ID", session_.etablissementId}};
        if (liquidationId != -1) {
            s += sql("AND B.BORDEREAU_ID IN (SELECT M.BORDEREAU_ID FROM LIQUIDATIONS L JOIN MANDATS M "
                     "ON M.MANDAT_ID = L.MANDAT_ID WHERE L.LIQUIDATION_ID = :LIQUIDATION_ID) ");
            v.push_back({"LIQUIDATION_ID", cle(liquidationId)});
        }
        s += sql("ORDER BY B.NUMERO");
        auto q = db::OpenStatement(connexion(), s, v);
        for (q->First(); !q->Eof(); q->Next())
            lignes.push_back({QStringLiteral("n° ") + q->FieldByName("NUMERO").AsString() + QStringLiteral(" du ") +
                                  MainQueries::ChampDateGetText(q->FieldByName("DATE_MANDATEMENT")),
                              q->FieldByName("BORDEREAU_ID").AsLargeInt(), Currency()});
    } catch (const std::exception& e) {
        dm_.Log('I', QStringLiteral("PILVO : Impossible de remplir la Combo des bordereaux ") + QString::fromUtf8(e.what()),
                QStringLiteral("TdmReversements.RemplirComboBordereaux"));
    }
    return lignes;
}

TLignesCombo TdmReaffectMarche::RemplirComboMandats(std::int64_t bordereauId, std::int64_t liquidationId) {
    TLignesCombo lignes;
    try {
        // DISTINCT reduces the liquidation lines to one entry per mandate, service and account. A
        // mandate spread over two accounts thus appears twice, with the same MANDAT_ID behind both
        // entries.
        QString s = sql("SELECT DISTINCT M.MANDAT_ID, M.NUMERO, SR.CODE AS SERVICE, CR.NUMERO AS COMPTE "
                        "FROM MANDATS M JOIN LIQUIDATIONS L ON L.MANDAT_ID = M.MANDAT_ID ");
        s += sql(kJointuresImputation);
        s += sql("WHERE M.BORDEREAU_ID = :BORDEREAU_ID AND ");
        db::NamedValues v{{"BORDEREAU_ID", cle(bordereauId)}};
        liquidationsProposees(s, v, liquidationId);
        s += sql(" ORDER BY M.NUMERO, SR.CODE, CR.NUMERO");
        auto q = db::OpenStatement(connexion(), s, v);
        for (q->First(); !q->Eof(); q->Next()) {
            const QString compte = q->FieldByName("COMPTE").AsString();
            // The account test is a function and not an SQL condition, so it is applied row by row
            // after the query.
            if (!CompteSoumisMarche(compte)) continue;
            lignes.push_back({QStringLiteral("n° ") + q->FieldByName("NUMERO").AsString() + QStringLiteral(" : ") +
                                  q->FieldByName("SERVICE").AsString() + QStringLiteral(" - ") + compte,
                              q->FieldByName("MANDAT_ID").AsLargeInt(), Currency()});
        }
    } catch (const std::exception& e) {
        dm_.Log('I', QStringLiteral("PILVO : Impossible de remplir la Combo des mandats ") + QString::fromUtf8(e.what()),
                QStringLiteral("TdmReversements.RemplirComboMandats"));
    }
    return lignes;
}

TLignesCombo TdmReaffectMarche::RemplirComboLiquidations(std::int64_t mandatId, std::int64_t liquidationId) {
    TLignesCombo lignes;
    // There is no catch here, unlike in the two lists above: a failed read reaches the caller. The
    // grouping includes the account, so a liquidation with 100 on one account and 50 on another
    // gives two entries with the same id, each with its own amount.
    QString s = sql("SELECT L.LIQUIDATION_ID, L.NUMERO, F.RAISON_SOCIALE, CR.NUMERO AS COMPTE, SUM(LI.MONTANT) AS MONTANT "
                    "FROM LIQUIDATIONS L LEFT JOIN FOURNISSEURS F ON F.FOURNISSEUR_ID = L.FOURNISSEUR_ID ");
    s += sql(kJointuresImputation);
    s += sql("WHERE L.MANDAT_ID = :MANDAT_ID AND ");
    db::NamedValues v{{"MANDAT_ID", cle(mandatId)}};
    liquidationsProposees(s, v, liquidationId);
    s += sql(" GROUP BY L.LIQUIDATION_ID, L.NUMERO, F.RAISON_SOCIALE, CR.NUMERO ORDER BY L.NUMERO, CR.NUMERO");
    // Read on a snapshot of their own, which nothing keeps open afterwards.
    dm_.LectureCoherente([&] {
        auto q = db::OpenStatement(connexion(), s, v);
        for (q->First(); !q->Eof(); q->Next()) {
            const Currency montant = q->FieldByName("MONTANT").AsCurrency();
            lignes.push_back({QStringLiteral("n° ") + q->FieldByName("NUMERO").AsString() + QStringLiteral(" - ") +
                                  MontantToStr(montant) + QStringLiteral(" - ") + q->FieldByName("RAISON_SOCIALE").AsString(),
                              q->FieldByName("LIQUIDATION_ID").AsLargeInt(), montant});
        }
    });
    return lignes;
}

// Finds the assignment in force, or the pending one when valide is false. It takes the highest
// reaffectation id in the wanted state and the assignment that received from it: with 40 and 57
// both validated, 57 is read. When there is none, both modes fall back on the assignment that
// received from no reaffectation. Lines are appended to affectation, which is not emptied first,
// so the caller should pass an empty one.
TInfosMarche TdmReaffectMarche::LireInfosMarche(std::int64_t liquidationId, TAffectationMarche& affectation, bool valide) {
    TInfosMarche infos;
    try {
        const std::int64_t reaffectation = db::ScalarInteger(
            connexion(),
            QStringLiteral("SELECT IFNULL(MAX(R.REAFFECTATION_ID), 0) FROM REAFFECTATIONS R "
                           "JOIN LIQUIDATIONS_AFFECTATIONS LA ON LA.RECOIT_DE_REAFFECTATION_ID = R.REAFFECTATION_ID "
                           "WHERE LA.LIQUIDATION_ID = :LIQUIDATION_ID AND R.DATE_VALIDATION IS ") +
                (valide ? QStringLiteral("NOT NULL") : QStringLiteral("NULL")),
            {{"LIQUIDATION_ID", cle(liquidationId)}});
        QString s = sql("SELECT LA.LIQUIDATION_AFFECTATION_ID, LA.MARCHE, LSM.NOMENCLATURE_MARCHE_ID, NM.RUBRIQUE_MARCHE_ID, "
                        "NM.PROCEDURE_ACHAT_ID, LSM.EPCP, LSM.MONTANT FROM LIQUIDATIONS_AFFECTATIONS LA "
                        "LEFT JOIN LIQUIDATION_SUR_MARCHE LSM ON LSM.LIQUIDATION_AFFECTATION_ID = LA.LIQUIDATION_AFFECTATION_ID "
                        "LEFT JOIN NOMENCLATURES_MARCHES NM ON NM.NOMENCLATURE_MARCHE_ID = LSM.NOMENCLATURE_MARCHE_ID "
                        "WHERE LA.LIQUIDATION_ID = :LIQUIDATION_ID AND ");
        db::NamedValues v{{"LIQUIDATION_ID", cle(liquidationId)}};
        if (reaffectation > 0) {
            s += sql("LA.RECOIT_DE_REAFFECTATION_ID = :REAFFECTATION_ID ");
            v.push_back({"REAFFECTATION_ID", cle(reaffectation)});
        } else {
            s += sql("LA.RECOIT_DE_REAFFECTATION_ID IS NULL ");
        }
        s += sql("ORDER BY LA.LIQUIDATION_AFFECTATION_ID, LSM.NOMENCLATURE_MARCHE_ID, LSM.EPCP");
        auto q = db::OpenStatement(connexion(), s, v);
        // Without a row, infos keeps its defaults. An assignment off the market sets affectationId
        // alone; one on the market also sets surMarche and brings its lines.
        if (q->IsEmpty()) return infos;
        infos.affectationId = q->FieldByName("LIQUIDATION_AFFECTATION_ID").AsLargeInt();
        if (q->FieldByName("MARCHE").AsString().toUpper() != QLatin1String("O")) return infos;
        infos.surMarche = true;
        for (q->First(); !q->Eof(); q->Next()) {
            // The rows are sorted by assignment, so a change of id means that the first one is
            // complete; lines of another must not be mixed in.
            if (q->FieldByName("LIQUIDATION_AFFECTATION_ID").AsLargeInt() != infos.affectationId) break;
            // The outer join gives a row of nulls for an assignment without lines; it still counts
            // as on the market but adds nothing.
            if (q->FieldByName("NOMENCLATURE_MARCHE_ID").IsNull()) continue;
            auto& l = affectation.Ajouter();
            l.SetNomenclatureMarcheId(q->FieldByName("NOMENCLATURE_MARCHE_ID").AsLargeInt());
            l.SetRubriqueMarcheId(q->FieldByName("RUBRIQUE_MARCHE_ID").AsLargeInt());
            l.SetProcedureAchatId(q->FieldByName("PROCEDURE_ACHAT_ID").AsLargeInt());
            l.SetEPCP(q->FieldByName("EPCP").AsString());
            l.SetMontant(q->FieldByName("MONTANT").AsCurrency());
            l.SetDepassementAccepte(false);
        }
    } catch (const std::exception& e) {
        dm_.Log('I', QStringLiteral("PILVO : Erreur a la lecture des infos du marché ") + QString::fromUtf8(e.what()),
                QStringLiteral("TdmReaffectMarche.LireInfosMarche"));
        // Thrown on so that AjoutReaffect, which calls this inside its transaction, stops before
        // it writes.
        throw;
    }
    return infos;
}

// ---- the writes ----

void TdmReaffectMarche::verrouillerLiquidation(std::int64_t liquidationId) {
    // The row lock lasts until the transaction ends, so two writes on the same liquidation run one
    // after the other, and what the second one checks already includes the result of the first. A
    // liquidation of another establishment is treated as missing.
    auto q = db::OpenStatement(connexion(),
                               QStringLiteral("SELECT LIQUIDATION_ID FROM LIQUIDATIONS WHERE LIQUIDATION_ID = :ID "
                                              "AND ETABLISSEMENT_ID = :ETABLISSEMENT_ID FOR UPDATE"),
                               {{"ID", cle(liquidationId)}, {"ETABLISSEMENT_ID", session_.etablissementId}});
    if (q->IsEmpty()) throw EReaffectationModifiee(QStringLiteral("la liquidation n'existe plus"));
}

// ModifReaffect and SuppReaffect start from an assignment id, so the liquidation has to be looked
// up before it can be locked. MAX over no row is NULL, turned into -1, which tells them that the
// assignment is gone.
std::int64_t TdmReaffectMarche::liquidationDe(std::int64_t affectationId) {
    return db::ScalarInteger(connexion(),
                             // Locking: no snapshot of this transaction may predate the liquidation's lock.
                             QStringLiteral("SELECT IFNULL(MAX(LIQUIDATION_ID), -1) FROM LIQUIDATIONS_AFFECTATIONS "
                                            "WHERE LIQUIDATION_AFFECTATION_ID = :ID LOCK IN SHARE MODE"),
                             {{"ID", cle(affectationId)}});
}

// Gives -1 when the assignment is gone or received from no reaffectation. The callers pass the
// result straight to exigerEnAttente, which throws when it finds no such row.
std::int64_t TdmReaffectMarche::reaffectationRecue(std::int64_t affectationId) {
    return db::ScalarInteger(connexion(),
                             QStringLiteral("SELECT IFNULL(MAX(RECOIT_DE_REAFFECTATION_ID), -1) FROM "
                                            "LIQUIDATIONS_AFFECTATIONS WHERE LIQUIDATION_AFFECTATION_ID = :ID"),
                             {{"ID", cle(affectationId)}});
}

void TdmReaffectMarche::exigerEnAttente(std::int64_t reaffectationId) {
    // A locking read: it waits for a validation in progress and sees the one committed meanwhile.
    auto q = db::OpenStatement(connexion(),
                               QStringLiteral("SELECT NUMERO, DATE_VALIDATION FROM REAFFECTATIONS "
                                              "WHERE REAFFECTATION_ID = :ID FOR UPDATE"),
                               {{"ID", cle(reaffectationId)}});
    if (q->IsEmpty()) throw EReaffectationModifiee(QStringLiteral("la réaffectation n'existe plus"));
    // Pending requires both a NUMERO of 0 and a null DATE_VALIDATION; one of them set is enough to
    // refuse the write.
    if (q->FieldByName("NUMERO").AsInteger() != 0 || !q->FieldByName("DATE_VALIDATION").IsNull())
        throw EReaffectationModifiee(QStringLiteral("la réaffectation a été validée"));
}

// Compares the stored assignment with the one the user worked from and throws on a difference.
// With -1 nothing is read, and the check passes only if surMarche is false. The writes depend on
// it: once it has passed, the caller's lines match the stored ones and can be used to adjust the
// totals.
void TdmReaffectMarche::exigerLignes(std::int64_t affectationId, const TAffectationMarche& attendues, bool surMarche) {
    TAffectationMarche base;
    bool baseSurMarche = false;
    if (affectationId != -1) {
        auto q = db::OpenStatement(
            connexion(),
            QStringLiteral("SELECT LA.MARCHE, NM.RUBRIQUE_MARCHE_ID, NM.PROCEDURE_ACHAT_ID, LSM.EPCP, LSM.MONTANT "
                           "FROM LIQUIDATIONS_AFFECTATIONS LA LEFT JOIN LIQUIDATION_SUR_MARCHE LSM "
                           "ON LSM.LIQUIDATION_AFFECTATION_ID = LA.LIQUIDATION_AFFECTATION_ID "
                           "LEFT JOIN NOMENCLATURES_MARCHES NM ON NM.NOMENCLATURE_MARCHE_ID = LSM.NOMENCLATURE_MARCHE_ID "
                           "WHERE LA.LIQUIDATION_AFFECTATION_ID = :ID"),
            {{"ID", cle(affectationId)}});
        if (q->IsEmpty()) throw EReaffectationModifiee(QStringLiteral("l'affectation n'existe plus"));
        baseSurMarche = q->FieldByName("MARCHE").AsString().toUpper() == QLatin1String("O");
        for (q->First(); baseSurMarche && !q->Eof(); q->Next()) {
            if (q->FieldByName("RUBRIQUE_MARCHE_ID").IsNull()) continue;
            auto& l = base.Ajouter();
            l.SetRubriqueMarcheId(q->FieldByName("RUBRIQUE_MARCHE_ID").AsLargeInt());
            l.SetProcedureAchatId(q->FieldByName("PROCEDURE_ACHAT_ID").AsLargeInt());
            l.SetEPCP(q->FieldByName("EPCP").AsString());
            l.SetMontant(q->FieldByName("MONTANT").AsCurrency());
        }
    }
    // Off the market the expected lines are ignored and the flag alone counts. On it, a stored 100
    // against an expected 100 under another EPCP is already a difference.
    const bool lignesEgales = !surMarche || cles(base) == cles(attendues);
    if (baseSurMarche != surMarche || !lignesEgales)
        throw EReaffectationModifiee(QStringLiteral("l'affectation a été modifiée par un autre utilisateur"));
}

// Raises the mandated total and stores the line with the same amount, so that a later removal can
// take back exactly what was added: a line of 250 adds 250 here, and DecrementerCumul is later
// given 250.
void TdmReaffectMarche::insererLignes(std::int64_t affectationId, const TAffectationMarche& lignes) {
    for (int i = 0; i < lignes.Count(); ++i) {
        const auto& l = lignes.GetLigne(i);
        // The call raises the total and also returns the nomenclature id that the inserted line
        // needs. On -1 the throw leaves the caller's transaction uncommitted, including the lines
        // inserted before.
        const std::int64_t nomenclature =
            affectation_->IncrementerCumul(l.RubriqueMarcheId(), l.ProcedureAchatId(), ColonneMandate(l), l.Montant());
        if (nomenclature == -1)
            throw EReaffectationModifiee(QStringLiteral("la nomenclature de marché ne peut pas être créée"));
        db::Run(connexion(),
                QStringLiteral("INSERT INTO LIQUIDATION_SUR_MARCHE (LIQUIDATION_AFFECTATION_ID, NOMENCLATURE_MARCHE_ID, "
                               "EPCP, MONTANT) VALUES (:AFFECTATION, :NOMENCLATURE, :EPCP, :MONTANT)"),
                {{"AFFECTATION", cle(affectationId)},
                 {"NOMENCLATURE", cle(nomenclature)},
                 {"EPCP", l.EPCP()},
                 {"MONTANT", l.Montant()}});
    }
}

// Returns false in all cases, so a catch block can end with it. By then the waiting cursor and the
// transaction guard, both declared inside the try, have been destroyed, so the message box waits
// for the user outside their scope. The exception's own text goes to the log and not to the user.
bool TdmReaffectMarche::echec(const std::exception& e, const QString& message, const QString& log, const QString& tag) {
    dm_.Log('E', log + QString::fromUtf8(e.what()), tag);
    MessageDlgQOR(message, mtWarning, mbOKOnly, 0);
    return false;
}

// Links three rows: a new reaffectation, the origin marked as giving to it, and a new assignment
// receiving from it. The origin keeps its lines and its mandated total, and its lines are added to
// the reaffected total. Moving 100 from heading 5 to heading 8 adds 100 to the reaffected total of
// 5 and 100 to the mandated total of 8; the mandated total of 5 does not change.
bool TdmReaffectMarche::AjoutReaffect(std::int64_t liquidationId, std::int64_t origineId, const TAffectationMarche& origine,
                                      const TAffectationMarche& nouvelle, bool origineSurMarche, bool nouvelleSurMarche) {
    try {
        Sablier sablier;
        TransactionGuard transaction(dm_, true);
        // Comes before the checks: made without the lock, they could be outdated by another user's
        // write before this one starts.
        verrouillerLiquidation(liquidationId);
        // Still free, and the origin still the one shown: another user's reaffectation of the same
        // liquidation, created or validated since the combos were filled, refuses this one.
        if (!db::Exists(connexion(),
                        QStringLiteral("SELECT 1 FROM LIQUIDATIONS L WHERE L.LIQUIDATION_ID = :ID AND ") + sql(kLibre),
                        {{"ID", cle(liquidationId)}}))
            throw EReaffectationModifiee(QStringLiteral("la liquidation fait déjà l'objet d'une réaffectation en attente"));
        TAffectationMarche actuelle;
        // Reads the validated state, so a pending reaffectation cannot serve as origin. This read
        // supplies the id alone; the lines are compared by exigerLignes below.
        if (LireInfosMarche(liquidationId, actuelle, true).affectationId != origineId)
            throw EReaffectationModifiee(QStringLiteral("l'affectation d'origine a changé"));
        exigerLignes(origineId, origine, origineSurMarche);

        const std::int64_t reaffectation = dm_.GetNewId();
        // NUMERO and DATE_VALIDATION are left to the table. exigerEnAttente takes a reaffectation
        // as pending when they read 0 and NULL, so the column defaults have to give that.
        db::Run(connexion(),
                QStringLiteral("INSERT INTO REAFFECTATIONS (REAFFECTATION_ID, ETABLISSEMENT_ID) VALUES (:ID, :ETABLISSEMENT_ID)"),
                {{"ID", cle(reaffectation)}, {"ETABLISSEMENT_ID", session_.etablissementId}});
        if (origineId != -1)
            db::Run(connexion(),
                    QStringLiteral("UPDATE LIQUIDATIONS_AFFECTATIONS SET DONNE_A_REAFFECTATION_ID = :R "
                                   "WHERE LIQUIDATION_AFFECTATION_ID = :ID"),
                    {{"R", cle(reaffectation)}, {"ID", cle(origineId)}});
        const std::int64_t affectation = dm_.GetNewId();
        db::Run(connexion(),
                QStringLiteral("INSERT INTO LIQUIDATIONS_AFFECTATIONS (LIQUIDATION_AFFECTATION_ID, LIQUIDATION_ID, "
                               "RECOIT_DE_REAFFECTATION_ID, MARCHE) VALUES (:ID, :LIQUIDATION, :R, :MARCHE)"),
                {{"ID", cle(affectation)},
                 {"LIQUIDATION", cle(liquidationId)},
                 {"R", cle(reaffectation)},
                 {"MARCHE", nouvelleSurMarche ? QStringLiteral("O") : QStringLiteral("N")}});
        if (origineSurMarche) {
            for (int i = 0; i < origine.Count(); ++i) {
                const auto& l = origine.GetLigne(i);
                affectation_->IncrementerCumul(l.RubriqueMarcheId(), l.ProcedureAchatId(), ColonneReaffecte(l), l.Montant());
            }
        }
        if (nouvelleSurMarche) insererLignes(affectation, nouvelle);
        // Has to follow the inserts: CalculerMajRubrique reads the stored lines on both sides of
        // the reaffectation, and earlier it would find the receiving side empty and answer O.
        db::Run(connexion(), QStringLiteral("UPDATE REAFFECTATIONS SET MAJ_RUBRIQUE = :M WHERE REAFFECTATION_ID = :ID"),
                {{"M", CalculerMajRubrique(reaffectation)}, {"ID", cle(reaffectation)}});
        transaction.Commit();
        // Set after the commit, so a failed creation leaves the previous value in place.
        derniere_ = reaffectation;
        return true;
    } catch (const std::exception& e) {
        return echec(e,
                     QStringLiteral("Erreur à la creation d'une réaffectation : consultez le Log pour avoir plus de "
                                    "détails sur le problème rencontré."),
                     QStringLiteral("PILVO : Erreur à la creation d'une réaffectation : "),
                     QStringLiteral("TdmReaffectMarche.AjoutReaffect"));
    }
}

// Replaces the lines of the pending assignment in place: its link to the reaffectation, and the
// origin with its reaffected total, stay as they are. The old lines are taken off the mandated
// totals and the new ones added, so going from 100 to 80 on one heading is -100 then +80, a net
// -20.
bool TdmReaffectMarche::ModifReaffect(std::int64_t enAttenteId, const TAffectationMarche& nouvelle,
                                      const TAffectationMarche& enregistree, bool nouvelleSurMarche) {
    try {
        Sablier sablier;
        TransactionGuard transaction(dm_, true);
        const std::int64_t liquidation = liquidationDe(enAttenteId);
        if (liquidation == -1) throw EReaffectationModifiee(QStringLiteral("la réaffectation n'existe plus"));
        verrouillerLiquidation(liquidation);
        const std::int64_t reaffectation = reaffectationRecue(enAttenteId);
        exigerEnAttente(reaffectation);
        // The lines whose totals are taken back are the stored ones, as the user last saw them.
        const bool enregistreeSurMarche =
            db::ScalarString(connexion(),
                             QStringLiteral("SELECT UPPER(MARCHE) FROM LIQUIDATIONS_AFFECTATIONS WHERE "
                                            "LIQUIDATION_AFFECTATION_ID = :ID"),
                             {{"ID", cle(enAttenteId)}}) == QLatin1String("O");
        exigerLignes(enAttenteId, enregistree, enregistreeSurMarche);
        // Read before the DELETE, as these rows hold what has to be taken back. Their nomenclature
        // id comes with them, so no lookup by heading and procedure is needed, as it is in
        // SuppReaffect.
        TAffectationMarche stockees;
        {
            auto q = db::OpenStatement(connexion(),
                                       QStringLiteral("SELECT NOMENCLATURE_MARCHE_ID, EPCP, MONTANT FROM LIQUIDATION_SUR_MARCHE "
                                                      "WHERE LIQUIDATION_AFFECTATION_ID = :ID"),
                                       {{"ID", cle(enAttenteId)}});
            for (q->First(); !q->Eof(); q->Next()) {
                auto& l = stockees.Ajouter();
                l.SetNomenclatureMarcheId(q->FieldByName("NOMENCLATURE_MARCHE_ID").AsLargeInt());
                l.SetEPCP(q->FieldByName("EPCP").AsString());
                l.SetMontant(q->FieldByName("MONTANT").AsCurrency());
            }
        }
        db::Run(connexion(), QStringLiteral("DELETE FROM LIQUIDATION_SUR_MARCHE WHERE LIQUIDATION_AFFECTATION_ID = :ID"),
                {{"ID", cle(enAttenteId)}});
        db::Run(connexion(),
                QStringLiteral("UPDATE LIQUIDATIONS_AFFECTATIONS SET MARCHE = :MARCHE WHERE LIQUIDATION_AFFECTATION_ID = :ID"),
                {{"MARCHE", nouvelleSurMarche ? QStringLiteral("O") : QStringLiteral("N")}, {"ID", cle(enAttenteId)}});
        for (int i = 0; i < stockees.Count(); ++i) {
            const auto& l = stockees.GetLigne(i);
            affectation_->DecrementerCumul(l.NomenclatureMarcheId(), ColonneMandate(l), l.Montant());
        }
        if (nouvelleSurMarche) insererLignes(enAttenteId, nouvelle);
        // Recomputed because the new lines may put the amounts on other headings, or bring them
        // back to the origin's.
        db::Run(connexion(), QStringLiteral("UPDATE REAFFECTATIONS SET MAJ_RUBRIQUE = :M WHERE REAFFECTATION_ID = :ID"),
                {{"M", CalculerMajRubrique(reaffectation)}, {"ID", cle(reaffectation)}});
        transaction.Commit();
        return true;
    } catch (const std::exception& e) {
        return echec(e,
                     QStringLiteral("Erreur lors de la modification d'une réaffectation : consultez le Log pour avoir "
                                    "plus de détails sur le problème rencontré."),
                     QStringLiteral("PILVO : Erreur lors de la modification d'une réaffectation : "),
                     QStringLiteral("TdmReaffectMarche.ModifReaffect"));
    }
}

// Undoes AjoutReaffect: the pending assignment goes, the origin no longer gives to it, and the
// totals are reversed. Deleting a move of 100 from heading 5 to heading 8 takes 100 off the
// mandated total of 8 and 100 off the reaffected total of 5.
bool TdmReaffectMarche::SuppReaffect(std::int64_t origineId, std::int64_t enAttenteId, const TAffectationMarche& origine,
                                     const TAffectationMarche& enAttente, bool origineSurMarche, bool enAttenteSurMarche) {
    try {
        Sablier sablier;
        TransactionGuard transaction(dm_, true);
        const std::int64_t liquidation = liquidationDe(enAttenteId);
        if (liquidation == -1) throw EReaffectationModifiee(QStringLiteral("la réaffectation n'existe plus"));
        verrouillerLiquidation(liquidation);
        const std::int64_t reaffectation = reaffectationRecue(enAttenteId);
        exigerEnAttente(reaffectation);
        exigerLignes(enAttenteId, enAttente, enAttenteSurMarche);
        exigerLignes(origineId, origine, origineSurMarche);
        // The origin must still point to this very reaffectation; otherwise the update below would
        // clear a link that belongs to another one.
        if (origineId != -1 &&
            db::ScalarInteger(connexion(),
                              QStringLiteral("SELECT IFNULL(MAX(DONNE_A_REAFFECTATION_ID), -1) FROM LIQUIDATIONS_AFFECTATIONS "
                                             "WHERE LIQUIDATION_AFFECTATION_ID = :ID"),
                              {{"ID", cle(origineId)}}) != reaffectation)
            throw EReaffectationModifiee(QStringLiteral("l'affectation d'origine a changé"));
        // Dependent rows go first: the lines, then their assignment, then the origin's link, and
        // last the reaffectation that both assignments pointed to.
        db::Run(connexion(), QStringLiteral("DELETE FROM LIQUIDATION_SUR_MARCHE WHERE LIQUIDATION_AFFECTATION_ID = :ID"),
                {{"ID", cle(enAttenteId)}});
        db::Run(connexion(), QStringLiteral("DELETE FROM LIQUIDATIONS_AFFECTATIONS WHERE LIQUIDATION_AFFECTATION_ID = :ID"),
                {{"ID", cle(enAttenteId)}});
        if (origineId != -1)
            db::Run(connexion(),
                    QStringLiteral("UPDATE LIQUIDATIONS_AFFECTATIONS SET DONNE_A_REAFFECTATION_ID = NULL "
                                   "WHERE LIQUIDATION_AFFECTATION_ID = :ID"),
                    {{"ID", cle(origineId)}});
        if (enAttenteSurMarche) {
            for (int i = 0; i < enAttente.Count(); ++i) {
                const auto& l = enAttente.GetLigne(i);
                // The caller's lines are identified by heading and procedure, so the nomenclature
                // id is looked up first. They were compared with the stored ones before the
                // deletes, which is why they can still be used now that those rows are gone.
                affectation_->DecrementerCumul(affectation_->GetNomenclature(l.RubriqueMarcheId(), l.ProcedureAchatId()),
                                               ColonneMandate(l), l.Montant());
            }
        }
        if (origineSurMarche) {
            for (int i = 0; i < origine.Count(); ++i) {
                const auto& l = origine.GetLigne(i);
                affectation_->DecrementerCumul(affectation_->GetNomenclature(l.RubriqueMarcheId(), l.ProcedureAchatId()),
                                               ColonneReaffecte(l), l.Montant());
            }
        }
        db::Run(connexion(), QStringLiteral("DELETE FROM REAFFECTATIONS WHERE REAFFECTATION_ID = :ID"),
                {{"ID", cle(reaffectation)}});
        transaction.Commit();
        return true;
    } catch (const std::exception& e) {
        return echec(e,
                     QStringLiteral("Erreur lors de la suppression d'une réaffectation : consultez le Log pour avoir "
                                    "plus de détails sur le problème rencontré."),
                     QStringLiteral("PILVO : Erreur lors de la suppression d'une réaffectation : "),
                     QStringLiteral("TdmReaffectMarche.SuppReaffect"));
    }
}

// ---- print, state, heading changes ----

TFiltreEdition TdmReaffectMarche::ConstruireFiltreEdition(int selection, const QString& valeur, int tri) const {
    // Uses the selection codes of ConstruireRequeteGrille and the same -1 for a value that is not
    // a number, so the print can follow the list's filter. The fragment expects the aliases L, R,
    // SR and C in the query it is added to. The order is given by column positions, up to 19, so
    // adding or moving a column in that query's select list changes what is sorted.
    TFiltreEdition f;
    f.filtre = QStringLiteral(" WHERE L.ETABLISSEMENT_ID = :ETABLISSEMENT_ID AND R.DATE_VALIDATION IS NULL ");
    f.valeurs.push_back({"ETABLISSEMENT_ID", session_.etablissementId});
    bool ok = false;
    const long long id = valeur.trimmed().toLongLong(&ok);
    if (selection == 1) {
        f.filtre += QStringLiteral(" AND SR.SERVICE_REFERENCE_ID = :VALEUR ");
        f.valeurs.push_back({"VALEUR", ok ? id : -1LL});
    } else if (selection == 2) {
        f.filtre += QStringLiteral(" AND C.COMPTE_ID = :VALEUR ");
        f.valeurs.push_back({"VALEUR", ok ? id : -1LL});
    }
    // Type and reaffectation first; the market columns make the order of one run's lines steady.
    f.ordre = tri == 1 ? QStringLiteral(" ORDER BY 7, 8, 9, 2, 1, 11, 12, 14, 16, 17, 19")
                       : QStringLiteral(" ORDER BY 2, 1, 11, 12, 14, 16, 17, 19");
    return f;
}

// A plain read of NUMERO, without a lock: the answer may be out of date by the time it is used, so
// the writes call exigerEnAttente instead. A missing reaffectation gives false.
bool TdmReaffectMarche::EstEnAttente(std::int64_t reaffectationId) {
    return db::Exists(connexion(),
                      QStringLiteral("SELECT 1 FROM REAFFECTATIONS WHERE REAFFECTATION_ID = :ID AND NUMERO = 0"),
                      {{"ID", cle(reaffectationId)}});
}

// Answers N when both sides hold the same amounts per heading and EPCP, and O otherwise. The
// procedure is not in the grouping: 60 and 40 on heading 5 replaced by 100 on heading 5 under
// another procedure, with the same EPCP, gives N, while 100 moved from heading 5 to heading 8
// gives O. A side without market lines gives O as well.
QString TdmReaffectMarche::CalculerMajRubrique(std::int64_t reaffectationId) {
    // The column name is joined into the text because a parameter cannot stand for an identifier;
    // the two calls below pass fixed names. Sorting on heading and EPCP lets the two vectors be
    // compared element by element.
    auto groupes = [&](const char* colonne) {
        auto q = db::OpenStatement(
            connexion(),
            QStringLiteral("SELECT NM.RUBRIQUE_MARCHE_ID, UPPER(LSM.EPCP) AS EPCP, SUM(LSM.MONTANT) AS MONTANT "
                           "FROM LIQUIDATIONS_AFFECTATIONS LA JOIN LIQUIDATION_SUR_MARCHE LSM "
                           "ON LSM.LIQUIDATION_AFFECTATION_ID = LA.LIQUIDATION_AFFECTATION_ID "
                           "JOIN NOMENCLATURES_MARCHES NM ON NM.NOMENCLATURE_MARCHE_ID = LSM.NOMENCLATURE_MARCHE_ID WHERE LA.") +
                QString::fromLatin1(colonne) +
                QStringLiteral(" = :ID GROUP BY NM.RUBRIQUE_MARCHE_ID, UPPER(LSM.EPCP) ORDER BY 1, 2"),
            {{"ID", cle(reaffectationId)}});
        std::vector<std::tuple<std::int64_t, QString, qint64>> v;
        for (q->First(); !q->Eof(); q->Next())
            v.emplace_back(q->Fields(0).AsLargeInt(), q->Fields(1).AsString(), q->Fields(2).AsCurrency().raw());
        return v;
    };
    const auto anciens = groupes("DONNE_A_REAFFECTATION_ID");
    const auto nouveaux = groupes("RECOIT_DE_REAFFECTATION_ID");
    if (anciens.empty() || nouveaux.empty() || anciens != nouveaux) return QStringLiteral("O");
    return QStringLiteral("N");
}

}  // namespace qor::pilvo::reaffectations
