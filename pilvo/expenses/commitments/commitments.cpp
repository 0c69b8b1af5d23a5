// The commitments data module: creation, reading of one commitment and its lines, the writes and the
// save loops around them. The list and print queries are in commitment_queries.cpp.
#include "pilvo/expenses/commitments/commitments.h"

#include "framework/amount_decimals.h"
#include "framework/message_dialog.h"
#include "framework/server_log.h"
#include "framework/server_refusals.h"
#include "framework/user.h"
#include "pilvo/shell/pilvo_program.h"
#include "pilvo/shell/restrictions.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"

using namespace qor::pilvo::budget;
using namespace qor::pilvo::market;

namespace qor::pilvo::commitments {

namespace {

// The exception type steers the save loops, not this text: EDBMAJCumul rolls back and normally
// leads to another attempt, while EDBMAJImpossible leaves the loop and ends the operation.
const QString kCumul = QStringLiteral("Mise à jour de cumul impossible");
const QString kBDImpossible = QStringLiteral("Mise à jour de la BD impossible");

// The commitment was fully liquidated by another user: a modification writes nothing.
class EEngagementLiquide : public EDBMAJImpossible {
  public:
    // Derives from EDBMAJImpossible, so a handler for it has to stand before the one for its base
    // class, as in Enregistrer; otherwise the user would get the general failure text instead of
    // the one about liquidation.
    EEngagementLiquide() : EDBMAJImpossible(QStringLiteral("L'engagement a été liquidé en totalité")) {}
};
// The commitment no longer exists: a modification writes nothing.
class EEngagementSupprime : public EDBMAJImpossible {
  public:
    EEngagementSupprime() : EDBMAJImpossible(QStringLiteral("L'engagement a été supprimé")) {}
};

QString msg(const std::exception& e) { return QString::fromUtf8(e.what()); }

// Lines the user removed stay in the list with the state isDeleted. The writes and comparisons
// below filter on this, or a removed line would be written back.
bool ligneActive(const TUneLigneImputation& l) { return l.Etat() != isDeleted; }

// A setting of 0 or less falls back to 3, so the loops run at least once; a setting of 5 gives 5
// attempts.
int nbTentatives() {
    const int n = Settings().nbTentatives;
    return n > 0 ? n : 3;
}

}  // namespace

// tqGrilleVisu is built from *grille_, and members are initialised in the order of their
// declaration, so grille_ has to be declared before it in the class whatever the order written
// here.
TdmEngagements::TdmEngagements(TdmMain& dm, const SessionContext& session)
    : grille_(std::make_unique<db::PagedQuery>(&dm.MyConnection())),
      tqGrilleVisu(*grille_),
      tqInfosEngagement(NewQuery()),
      tqEditionEng(NewQuery()),
      tqInfosMarcheEng(NewQuery()),
      tqAdage(NewQuery()),
      main_(dm),
      session_(session),
      operateurs_(CreerOperateurs()),
      tqTravail(NewQuery()),
      tqTravail2(NewQuery()),
      tqMAJ(NewQuery()) {
    DataModuleCreate();
    // Read once for the life of the module. It gates the whole market side of the writes: while it
    // is false no row of ENGAGEMENT_SUR_MARCHE is added or removed here and Enregistrer saves
    // MARCHE as 'N'.
    epcp_ = db::Exists(dm.MyConnection(),
                       QStringLiteral("SELECT 1 FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = :E AND EPCP = 'O'"),
                       {{QStringLiteral("E"), session_.etablissementId}});
    if (session_.user) {
        const TRestrictions r =
            TRestrictions::Charger(dm.MyConnection(), session_.user->UtilisateurId(), session_.etablissementId);
        SetRestrictions(r.RestrictionServiceId(), r.RestrictionDomaineId(), r.RestrictionActiviteId(),
                        session_.user->Special());
    }
    marche_ = &TdmAffectationMarche::ObtenirInstance(main_, session_);
}

TdmEngagements::~TdmEngagements() {
    // Gives back the instance obtained in the constructor; the two calls must stay paired.
    TdmAffectationMarche::LibererInstance(marche_);
    tqGrilleVisu.Close();
    DataModuleDestroy();
}

// The three identifiers limit which liquidations liquidationsVisibles finds; special is handed to
// the list of lines at each save, before its overrun check.
void TdmEngagements::SetRestrictions(int service, int domaine, int activite, bool special) {
    restrictionService_ = service;
    restrictionDomaine_ = domaine;
    restrictionActivite_ = activite;
    special_ = special;
}

void TdmEngagements::logInfo(const QString& text, const QString& tag) {
    main_.ServerLogClient().AddMsgInfo(text, tag);
}

void TdmEngagements::logErreur(const QString& text, const QString& tag) {
    main_.ServerLogClient().AddMsgError(text, tag);
}

QString TdmEngagements::TexteNumeroUtilise(const QString& numero) {
    return QStringLiteral("Le numéro d'engagement ") + numero +
           QStringLiteral(" est déjà utilisé. Utilisez un autre numéro ou annulez la saisie.");
}

const QString& TdmEngagements::TexteLiquideModification() {
    static const QString t = QStringLiteral(
        "L'engagement a été liquidé en totalité et ne peut donc plus être modifié !\rPensez à rafraîchir votre "
        "affichage.");
    return t;
}

const QString& TdmEngagements::TexteLiquideSuppression() {
    static const QString t = QStringLiteral(
        "Cet engagement a été liquidé en totalité par un autre utilisateur et ne peut donc pas être supprimé. "
        "Pensez à rafraîchir vos données.");
    return t;
}

namespace {
const QString& texteSupprime() {
    static const QString t = QStringLiteral(
        "L'engagement a été supprimé par un autre utilisateur !\rPensez à rafraîchir votre affichage.");
    return t;
}
const QString& texteNonSupprime() {
    static const QString t = QStringLiteral(
        "Les informations que vous manipulez ont été modifiées par un autre utilisateur : l'engagement n'a pas été "
        "supprimé.\rVeuillez rafraîchir votre affichage");
    return t;
}
}  // namespace

// ---- one commitment ----

int TdmEngagements::InfosEngagementCourantInchangees() {
    // Returns -1 without a current row, 0 when the row still matches the database, 1 when it
    // differs, 2 when the commitment is not found and 3 when it is fully liquidated.
    if (!tqGrilleVisu.Active() || tqGrilleVisu.IsEmpty()) return -1;
    const std::int64_t id = tqGrilleVisu.FieldByName(QStringLiteral("ENGAGEMENT_ID")).AsInteger();
    // Taken before the reads the dialog shows: a change in between is refused at the save, never missed.
    // MONTANT_DISPONIBLE is compared too: a liquidation meanwhile moves it, and the save rewrites it.
    const db::NamedValues cle{{QStringLiteral("ID"), static_cast<long long>(id)}};
    // The ORDER BY clauses give the rows a fixed order, so the comparison at the save sees changed
    // data and not a changed order of reading.
    empreinte_.Charger(main_.MyConnection(),
                       {{QStringLiteral("SELECT * FROM ENGAGEMENTS WHERE ENGAGEMENT_ID = :ID"), cle},
                        {QStringLiteral("SELECT * FROM ENGAGEMENT_IMPUTE WHERE ENGAGEMENT_ID = :ID ORDER BY IMPUTATION_ID"), cle},
                        {QStringLiteral("SELECT * FROM ENGAGEMENT_SUR_MARCHE WHERE ENGAGEMENT_ID = :ID "
                                        "ORDER BY NOMENCLATURE_MARCHE_ID, EPCP"),
                         cle}});
    // Ties the fingerprint to its commitment. Enregistrer uses the fingerprint only when this
    // matches the commitment being saved and passes null for another one.
    empreinteId_ = id;
    // Decided from the grid row. As an inner join, it makes a commitment whose APPROVISIONNEMENTS
    // row is gone come back empty, which ends in result 2.
    const bool appro = !tqGrilleVisu.FieldByName(QStringLiteral("APPROVISIONNEMENT_ID")).IsNull();
    // The inner SUM works per service and the outer one, OVER (), adds the groups: available
    // amounts of 40 and 10 on service 1 and of 50 on service 2 give two rows, both with MONTANT
    // 100. Grouping alone would show 50.
    QString sql = QStringLiteral(
        "SELECT E.NUMERO, E.REFERENCE, UPPER(E.LIQUIDATION_TOTALE) AS LIQUIDATION_TOTALE, I.SERVICE_ID, "
        "E.FOURNISSEUR_ID, F.NUMERO AS NUM_FOURNISSEUR, F.RAISON_SOCIALE, UPPER(F.RIB_OK) AS RIB_OK, "
        "SUM(SUM(EI.MONTANT_DISPONIBLE)) OVER () AS MONTANT, E.MARCHE FROM ENGAGEMENT_IMPUTE EI "
        "JOIN ENGAGEMENTS E ON E.ENGAGEMENT_ID = EI.ENGAGEMENT_ID "
        "JOIN IMPUTATIONS I ON I.IMPUTATION_ID = EI.IMPUTATION_ID "
        "JOIN FOURNISSEURS F ON F.FOURNISSEUR_ID = E.FOURNISSEUR_ID ");
    if (appro) sql += QStringLiteral("JOIN APPROVISIONNEMENTS A ON A.APPROVISIONNEMENT_ID = E.APPROVISIONNEMENT_ID ");
    // SERVICE_ID = :SERVICE_ID is 1 for the grid row's service and 0 otherwise, so DESC puts that
    // service first; only this first row is compared below. If the commitment has left that
    // service, another one comes first and the result is 1.
    sql += QStringLiteral(
        "WHERE E.ENGAGEMENT_ID = :ENGAGEMENT_ID GROUP BY I.SERVICE_ID, E.NUMERO, E.REFERENCE, E.LIQUIDATION_TOTALE, "
        "E.FOURNISSEUR_ID, F.NUMERO, F.RAISON_SOCIALE, F.RIB_OK, E.MARCHE ORDER BY I.SERVICE_ID = :SERVICE_ID DESC, "
        "I.SERVICE_ID");
    // A commitment on several services is listed once per service: whichever of its rows the user opens,
    // the dialog shows the whole commitment (its amount over every line, so that the lines it loads add
    // up to it) and the row's own service comes first, so the row is not taken for a changed one.
    try {
        tqInfosEngagement.Close();
        tqInfosEngagement.SetSQL(sql);
        tqInfosEngagement.ParamByName(QStringLiteral("ENGAGEMENT_ID")).SetAsInteger(id);
        tqInfosEngagement.ParamByName(QStringLiteral("SERVICE_ID"))
            .SetAsInteger(tqGrilleVisu.FieldByName(QStringLiteral("SERVICE_ID")).AsInteger());
        tqInfosEngagement.Open();
    } catch (const std::exception& e) {
        logInfo(QStringLiteral("PILVO : Erreur à la lecture des infos d'un engagement"),
                QStringLiteral("TdmEngagements.InfosEngagementCourantInchangees"));
        throw;
    }
    if (tqInfosEngagement.IsEmpty()) return 2;
    // Tested before the comparison, so a fully liquidated commitment gives 3 even when other
    // values changed as well.
    if (tqInfosEngagement.FieldByName(QStringLiteral("LIQUIDATION_TOTALE")).AsString() == QLatin1String("O")) return 3;
    // Number, service and supplier name alone are compared, without surrounding blanks. A
    // reference or amount changed since the grid was read still gives 0, and the query above has
    // just fetched its new value.
    const bool memes =
        tqInfosEngagement.FieldByName(QStringLiteral("NUMERO")).AsString().trimmed() ==
            tqGrilleVisu.FieldByName(QStringLiteral("NUM_ENGAGEMENT")).AsString().trimmed() &&
        tqInfosEngagement.FieldByName(QStringLiteral("SERVICE_ID")).AsInteger() ==
            tqGrilleVisu.FieldByName(QStringLiteral("SERVICE_ID")).AsInteger() &&
        tqInfosEngagement.FieldByName(QStringLiteral("RAISON_SOCIALE")).AsString().trimmed() ==
            tqGrilleVisu.FieldByName(QStringLiteral("RAISON_SOCIALE")).AsString().trimmed();
    return memes ? 0 : 1;
}

// Leaves tqInfosMarcheEng open on the rows for the caller to walk through; SupprAffectationsMarche
// does so and closes it. The nomenclature is joined in to give the heading and the purchase
// procedure behind each split row.
void TdmEngagements::LireInfosMarcheEng(std::int64_t engagementId) {
    try {
        tqInfosMarcheEng.Close();
        tqInfosMarcheEng.SetSQL(QStringLiteral(
            "SELECT EM.NOMENCLATURE_MARCHE_ID AS Nomenclature_Marche_id, EM.EPCP, EM.MONTANT AS Montant, "
            "NM.RUBRIQUE_MARCHE_ID AS Rubrique_marche_id, NM.PROCEDURE_ACHAT_ID AS Procedure_achat_id "
            "FROM ENGAGEMENT_SUR_MARCHE EM JOIN NOMENCLATURES_MARCHES NM ON NM.NOMENCLATURE_MARCHE_ID = "
            "EM.NOMENCLATURE_MARCHE_ID WHERE EM.ENGAGEMENT_ID = :ENGAGEMENT_ID ORDER BY EM.NOMENCLATURE_MARCHE_ID, "
            "EM.EPCP"));
        tqInfosMarcheEng.ParamByName(QStringLiteral("ENGAGEMENT_ID")).SetAsInteger(engagementId);
        tqInfosMarcheEng.Open();
    } catch (const std::exception&) {
        logInfo(QStringLiteral("PILVO : Erreur a la lecture des infos du marché"),
                QStringLiteral("TdmEngagements.LireInfosMarcheEng"));
        throw;
    }
}

// Adds to the list without emptying it, so the caller passes an empty one when it wants this
// commitment alone. The id -1 stands for the one GetIdCourant returns.
void TdmEngagements::RemplirListeImputations(TImputationList& lignes, std::int64_t engagementId) {
    const std::int64_t id = engagementId == -1 ? GetIdCourant() : engagementId;
    try {
        tqTravail.Close();
        tqTravail.SetSQL(QStringLiteral(
            "SELECT EI.IMPUTATION_ID, EI.MONTANT, EI.MONTANT_DISPONIBLE, I.SERVICE_ID, I.DOMAINE_ID, I.ACTIVITE_ID, "
            "I.COMPTE_ID, SREF.CODE AS CODE_SERVICE, DOM.CODE AS CODE_DOMAINE, AC.CODE AS CODE_ACTIVITE "
            "FROM ENGAGEMENT_IMPUTE EI JOIN IMPUTATIONS I ON I.IMPUTATION_ID = EI.IMPUTATION_ID "
            "JOIN SERVICES S ON S.SERVICE_ID = I.SERVICE_ID "
            "JOIN SERVICES_REFERENCES SREF ON SREF.SERVICE_REFERENCE_ID = S.SERVICE_REFERENCE_ID "
            "LEFT JOIN DOMAINES DOM ON DOM.DOMAINE_ID = I.DOMAINE_ID "
            "LEFT JOIN ACTIVITES AC ON AC.ACTIVITE_ID = I.ACTIVITE_ID "
            "WHERE EI.ENGAGEMENT_ID = :ENGAGEMENT_ID ORDER BY SREF.CODE, DOM.CODE, AC.CODE"));
        tqTravail.ParamByName(QStringLiteral("ENGAGEMENT_ID")).SetAsInteger(id);
        tqTravail.Open();
        // tqTravail stays open during the walk while GetDisponible runs a query for each line,
        // which is why that method works on tqTravail2: sharing one query would close these rows
        // under the loop.
        for (tqTravail.First(); !tqTravail.Eof(); tqTravail.Next()) {
            auto& l = lignes.AddLigne();
            l.documentId = static_cast<int>(id);
            l.SetImputationId(static_cast<int>(tqTravail.FieldByName(QStringLiteral("IMPUTATION_ID")).AsInteger()));
            l.SetServiceId(static_cast<int>(tqTravail.FieldByName(QStringLiteral("SERVICE_ID")).AsInteger()));
            l.SetDomaineId(static_cast<int>(tqTravail.FieldByName(QStringLiteral("DOMAINE_ID")).AsInteger()));
            l.SetActiviteId(static_cast<int>(tqTravail.FieldByName(QStringLiteral("ACTIVITE_ID")).AsInteger()));
            // A budget line without an account leaves compteId at the value a new line has.
            if (!tqTravail.FieldByName(QStringLiteral("COMPTE_ID")).IsNull())
                l.compteId = static_cast<int>(tqTravail.FieldByName(QStringLiteral("COMPTE_ID")).AsInteger());
            // ModifierEngagement matches old and new lines on these three codes, not on the budget
            // line's id, so they have to be loaded with the line.
            l.codeService = tqTravail.FieldByName(QStringLiteral("CODE_SERVICE")).AsString();
            l.codeDomaine = tqTravail.FieldByName(QStringLiteral("CODE_DOMAINE")).AsString();
            l.codeActivite = tqTravail.FieldByName(QStringLiteral("CODE_ACTIVITE")).AsString();
            l.SetMontant(tqTravail.FieldByName(QStringLiteral("MONTANT")).AsCurrency());
            l.SetMontantDisponible(tqTravail.FieldByName(QStringLiteral("MONTANT_DISPONIBLE")).AsCurrency());
            l.SetDisponible(GetDisponible(l.ServiceId(), l.DomaineId(), l.ActiviteId()));
        }
    } catch (const std::exception& e) {
        logInfo(QStringLiteral("PILVO : Erreur à la lecture des lignes d'un engagement : ") + msg(e),
                QStringLiteral("TdmEngagements.RemplirListeImputations"));
    }
}

// Credit left on a service, domain and activity, added up over their budget lines whatever the
// account. Budget 1000, charges 200, open commitments 300, open liquidations 100 and reversals 50
// give 1000 - 200 - 300 - 100 + 50 = 450.
Currency TdmEngagements::GetDisponible(int serviceId, int domaineId, int activiteId) {
    tqTravail2.Close();
    tqTravail2.SetSQL(QStringLiteral(
        "SELECT SUM(BUDGETISE) - SUM(CHARGES_BRUTES) - SUM(ENGAGEMENTS_EN_COURS) - SUM(LIQUIDATIONS_EN_COURS) + "
        "SUM(REVERSEMENTS) AS DISPONIBLE FROM IMPUTATIONS WHERE SERVICE_ID = :S AND DOMAINE_ID = :D AND "
        "ACTIVITE_ID = :A"));
    tqTravail2.ParamByName(QStringLiteral("S")).SetAsInteger(serviceId);
    tqTravail2.ParamByName(QStringLiteral("D")).SetAsInteger(domaineId);
    tqTravail2.ParamByName(QStringLiteral("A")).SetAsInteger(activiteId);
    tqTravail2.Open();
    // A SUM over no rows returns one row holding NULL, not an empty result, so both cases are
    // tested and give zero.
    const Currency d = tqTravail2.IsEmpty() || tqTravail2.Fields(0).IsNull() ? Currency() : tqTravail2.Fields(0).AsCurrency();
    tqTravail2.Close();
    return d;
}

// ---- checks ----

bool TdmEngagements::EstTotalementLiquide(std::int64_t engagementId) {
    // A plain read without a lock. In Enregistrer it comes after verrouiller has locked the row,
    // so the answer holds until the commit.
    try {
        return db::ScalarString(main_.MyConnection(),
                                QStringLiteral("SELECT UPPER(LIQUIDATION_TOTALE) FROM ENGAGEMENTS WHERE ENGAGEMENT_ID = :ID"),
                                {{QStringLiteral("ID"), static_cast<long long>(engagementId)}}) == QLatin1String("O");
    } catch (const std::exception&) {
        logInfo(QStringLiteral("PILVO : Erreur à la vérification de la liquidation totale d'un engagement"),
                QStringLiteral("TdmEngagements.EstTotalementLiquide"));
        throw;
    }
}

bool TdmEngagements::EstUtiliseEnLiquidation(std::int64_t engagementId) {
    try {
        return db::Exists(main_.MyConnection(),
                          QStringLiteral("SELECT 1 FROM LIQUIDATIONS WHERE ENGAGEMENT_ID = :ID LIMIT 1"),
                          {{QStringLiteral("ID"), static_cast<long long>(engagementId)}});
    } catch (const std::exception&) {
        logInfo(QStringLiteral("PILVO : Erreur à la vérification de l'utilisation d'un engagement dans une "
                               "liquidation"),
                QStringLiteral("TdmEngagements.SupprimerEngagement"));
        // Whatever went wrong, the type thrown ends SupprimerOuSolder with no further attempt:
        // without knowing whether liquidations exist it can neither delete nor close.
        throw EDBMAJImpossible(
            QStringLiteral("Erreur à la vérification de l'utilisation d'un engagement dans une liquidation"));
    }
}

namespace {
// Whether the commitment has at least one liquidation line within the user's restrictions. The
// service must be permitted, as its join is an inner one; a domain or activity must be permitted
// only where the line has one, hence the LEFT JOINs and the IS NULL tests in the WHERE clause.
bool liquidationsVisibles(db::Connection& c, std::int64_t id, const QString& etab, int rs, int rd, int ra,
                          bool mandatees) {
    // IFNULL matters in the ORIGINE test: NULL <> 'X' is not true in SQL, so without it
    // liquidations with no origin would drop out. An unset MANDAT_ID marks those not mandated, and
    // only that query joins the supplier.
    const QString sql =
        QStringLiteral(
            "SELECT DISTINCT L.ENGAGEMENT_ID FROM LIQUIDATIONS_IMPUTATIONS LI "
            "JOIN LIQUIDATIONS L ON L.LIQUIDATION_ID = LI.LIQUIDATION_ID "
            "JOIN IMPUTATIONS I ON I.IMPUTATION_ID = LI.IMPUTATION_ID "
            "JOIN SERVICE_RESTRICTION SR ON SR.SERVICE_ID = I.SERVICE_ID AND SR.RESTRICTION_SERVICE_ID = :RS "
            "LEFT JOIN DOMAINE_RESTRICTION DR ON DR.DOMAINE_ID = I.DOMAINE_ID AND DR.RESTRICTION_DOMAINE_ID = :RD "
            "LEFT JOIN ACTIVITE_RESTRICTION AR ON AR.ACTIVITE_ID = I.ACTIVITE_ID AND AR.RESTRICTION_ACTIVITE_ID = :RA "
            "JOIN ENGAGEMENTS E ON E.ENGAGEMENT_ID = L.ENGAGEMENT_ID ") +
        (mandatees ? QString() : QStringLiteral("JOIN FOURNISSEURS F ON F.FOURNISSEUR_ID = E.FOURNISSEUR_ID ")) +
        QStringLiteral("WHERE L.ETABLISSEMENT_ID = :E AND L.MANDAT_ID IS ") +
        (mandatees ? QStringLiteral("NOT NULL") : QStringLiteral("NULL")) +
        QStringLiteral(
            " AND IFNULL(L.ORIGINE, '') <> 'X' AND L.ENGAGEMENT_ID = :ID "
            "AND (I.DOMAINE_ID IS NULL OR DR.DOMAINE_ID IS NOT NULL) "
            "AND (I.ACTIVITE_ID IS NULL OR AR.ACTIVITE_ID IS NOT NULL)");
    return db::Exists(c, sql,
                      {{QStringLiteral("RS"), rs},
                       {QStringLiteral("RD"), rd},
                       {QStringLiteral("RA"), ra},
                       {QStringLiteral("E"), etab},
                       {QStringLiteral("ID"), static_cast<long long>(id)}});
}
}  // namespace

bool TdmEngagements::ALiquidationsNonMandatees(std::int64_t engagementId) {
    return liquidationsVisibles(main_.MyConnection(), engagementId, session_.etablissementId, restrictionService_,
                                restrictionDomaine_, restrictionActivite_, false);
}

// Independent of ALiquidationsNonMandatees: a commitment with one visible liquidation of each sort
// answers true to both.
bool TdmEngagements::ALiquidationsMandatees(std::int64_t engagementId) {
    return liquidationsVisibles(main_.MyConnection(), engagementId, session_.etablissementId, restrictionService_,
                                restrictionDomaine_, restrictionActivite_, true);
}

// ---- the statements of the writes ----

void TdmEngagements::InsertInENGAGEMENT(std::int64_t id, const QString& numero, const QString& reference,
                                        std::int64_t fournisseurId, const QString& marche) {
    try {
        // A new commitment starts with LIQUIDATION_TOTALE 'N', which verrouiller reads as open. It
        // is dated with the session's working date, or today when that date is not valid.
        db::Run(main_.MyConnection(),
                QStringLiteral("INSERT INTO ENGAGEMENTS (ENGAGEMENT_ID, NUMERO, DATE_SAISIE, REFERENCE, FOURNISSEUR_ID, "
                               "ETABLISSEMENT_ID, LIQUIDATION_TOTALE, MARCHE) VALUES (:ID, :NUMERO, :DATE_SAISIE, "
                               ":REFERENCE, :FOURNISSEUR_ID, :ETABLISSEMENT_ID, 'N', :MARCHE)"),
                {{QStringLiteral("ID"), static_cast<long long>(id)},
                 {QStringLiteral("NUMERO"), numero},
                 {QStringLiteral("DATE_SAISIE"), session_.dateTravail.isValid() ? session_.dateTravail : QDate::currentDate()},
                 {QStringLiteral("REFERENCE"), reference},
                 {QStringLiteral("FOURNISSEUR_ID"), static_cast<long long>(fournisseurId)},
                 {QStringLiteral("ETABLISSEMENT_ID"), session_.etablissementId},
                 {QStringLiteral("MARCHE"), marche}});
    } catch (const db::DbDuplicateKey& e) {
        logInfo(QStringLiteral("PILVO : Erreur à la création d'un engagement : ") + e.text(),
                QStringLiteral("TdmEngagements.InsertInENGAGEMENT"));
        // Leaves the attempt loop, since the same number would fail again; Enregistrer then
        // answers NumeroUtilise with the number entered.
        throw EDBKeyViolation(QStringLiteral("Numéro d'engagement dupliqué pour l'établissement"));
    } catch (const db::DbConflict&) {
        // A wait on another user's row is a concurrent change: another attempt.
        throw EDBMAJCumul(kCumul);
    } catch (const db::DbError& e) {
        logInfo(QStringLiteral("PILVO : Erreur à la création d'un engagement : ") + e.text(),
                QStringLiteral("TdmEngagements.InsertInENGAGEMENT"));
        throw EDBMAJImpossible(kBDImpossible);
    }
}

void TdmEngagements::InsertInENGAGEMENT_IMPUTE(std::int64_t id, int imputationId, Currency montant) {
    try {
        // The one :MONTANT fills both columns, as nothing of a new line is liquidated yet: 100 is
        // stored as amount 100 and available 100.
        db::Run(main_.MyConnection(),
                QStringLiteral("INSERT INTO ENGAGEMENT_IMPUTE (ENGAGEMENT_ID, IMPUTATION_ID, MONTANT, MONTANT_DISPONIBLE) "
                               "VALUES (:ID, :IMPUTATION_ID, :MONTANT, :MONTANT)"),
                {{QStringLiteral("ID"), static_cast<long long>(id)},
                 {QStringLiteral("IMPUTATION_ID"), imputationId},
                 {QStringLiteral("MONTANT"), montant}});
    } catch (const db::DbDuplicateKey& e) {
        logErreur(QStringLiteral("PILVO : Dupliqué, erreur à la création d'un engagement: ENGAGEMENT_ID : %1 %2  ")
                      .arg(id)
                      .arg(e.text()),
                  QStringLiteral("TdmEngagements.InsertInENGAGEMENT_IMPUTE"));
        throw EDBKeyViolation(QStringLiteral("Engagement dupliqué"));
    } catch (const db::DbConflict&) {
        throw EDBMAJCumul(kCumul);
    } catch (const db::DbError& e) {
        logErreur(QStringLiteral("PILVO : Erreur à la création d'un engagement : ") + e.text(),
                  QStringLiteral("TdmEngagements.InsertInENGAGEMENT_IMPUTE"));
        throw EDBMAJCumul(kCumul);
    }
}

void TdmEngagements::Update_ENGAGEMENT(std::int64_t id, const QString& reference, std::int64_t fournisseurId,
                                       const QString& marche) {
    // The number and the entry date are left as they were at creation; only these three columns
    // can change here.
    try {
        db::Run(main_.MyConnection(),
                QStringLiteral("UPDATE ENGAGEMENTS SET REFERENCE = :REFERENCE, FOURNISSEUR_ID = :FOURNISSEUR_ID, "
                               "MARCHE = :MARCHE WHERE ENGAGEMENT_ID = :ID"),
                {{QStringLiteral("REFERENCE"), reference},
                 {QStringLiteral("FOURNISSEUR_ID"), static_cast<long long>(fournisseurId)},
                 {QStringLiteral("MARCHE"), marche},
                 {QStringLiteral("ID"), static_cast<long long>(id)}});
    } catch (const db::DbError& e) {
        logErreur(QStringLiteral("PILVO : Erreur à la MAJ d'un engagement : %1 ").arg(e.text()),
                  QStringLiteral("TdmEngagements.ModifierEngagement"));
        throw EDBMAJImpossible(kBDImpossible);
    }
}

void TdmEngagements::Update_ENGAGEMENT_IMPUTE(std::int64_t id, int imputationId, Currency montant) {
    try {
        // MONTANT_DISPONIBLE is set to the new amount whatever it held before. The fingerprint
        // check in Enregistrer therefore has to come first.
        db::Run(main_.MyConnection(),
                QStringLiteral("UPDATE ENGAGEMENT_IMPUTE SET MONTANT = :MONTANT, MONTANT_DISPONIBLE = :MONTANT "
                               "WHERE ENGAGEMENT_ID = :ID AND IMPUTATION_ID = :IMPUTATION_ID"),
                {{QStringLiteral("MONTANT"), montant},
                 {QStringLiteral("ID"), static_cast<long long>(id)},
                 {QStringLiteral("IMPUTATION_ID"), imputationId}});
    } catch (const db::DbError&) {
        logErreur(QStringLiteral("PILVO : Erreur à la modification d'une ligne d'imputation pour une imputation"),
                  QStringLiteral("TdmEngagements.ModifierEngagement"));
        throw EDBMAJCumul(kCumul);
    }
}

void TdmEngagements::Delete_ENGAGEMENT_IMPUTE(std::int64_t id, int imputationId) {
    try {
        // A negative id means every line of the commitment, which is how SupprimerEngagement calls
        // it; otherwise just the one budget line goes.
        if (imputationId < 0)
            db::Run(main_.MyConnection(), QStringLiteral("DELETE FROM ENGAGEMENT_IMPUTE WHERE ENGAGEMENT_ID = :ID"),
                    {{QStringLiteral("ID"), static_cast<long long>(id)}});
        else
            db::Run(main_.MyConnection(),
                    QStringLiteral("DELETE FROM ENGAGEMENT_IMPUTE WHERE ENGAGEMENT_ID = :ID AND IMPUTATION_ID = :IMP"),
                    {{QStringLiteral("ID"), static_cast<long long>(id)}, {QStringLiteral("IMP"), imputationId}});
    } catch (const db::DbError&) {
        logErreur(QStringLiteral("PILVO : Erreur à la modification du montant d'un engagement pour une imputation"),
                  QStringLiteral("TdmEngagements.Delete_ENGAGEMENT_IMPUTE"));
        throw EDBMAJCumul(kCumul);
    }
}

void TdmEngagements::Delete_ENGAGEMENT(std::int64_t id) {
    try {
        db::Run(main_.MyConnection(), QStringLiteral("DELETE FROM ENGAGEMENTS WHERE ENGAGEMENT_ID = :ID"),
                {{QStringLiteral("ID"), static_cast<long long>(id)}});
    } catch (const db::DbError& e) {
        logErreur(QStringLiteral("PILVO :  Erreur à la suppression  d'un engagement : ") + e.text(),
                  QStringLiteral("TdmEngagements.Delete_ENGAGEMENT"));
        throw EDBMAJCumul(kCumul);
    }
}

void TdmEngagements::InsertInENGAGEMENT_SUR_MARCHE(std::int64_t nomenclatureId, std::int64_t id, const QString& epcp,
                                                   Currency montant) {
    try {
        db::Run(main_.MyConnection(),
                QStringLiteral("INSERT INTO ENGAGEMENT_SUR_MARCHE (NOMENCLATURE_MARCHE_ID, ENGAGEMENT_ID, EPCP, MONTANT) "
                               "VALUES (:N, :ID, :EPCP, :MONTANT)"),
                {{QStringLiteral("N"), static_cast<long long>(nomenclatureId)},
                 {QStringLiteral("ID"), static_cast<long long>(id)},
                 {QStringLiteral("EPCP"), epcp},
                 {QStringLiteral("MONTANT"), montant}});
    } catch (const db::DbDuplicateKey& e) {
        logErreur(QStringLiteral("PILVO : Erreur à la création d'un engagement sur marché : ") + e.text(),
                  QStringLiteral("TdmEngagements.InsertInENGAGEMENT_SUR_MARCHE"));
        throw EDBKeyViolation(QStringLiteral("Numéro d'engagement dupliqué pour l'établissement"));
    } catch (const db::DbConflict&) {
        throw EDBMAJCumul(kCumul);
    } catch (const db::DbError& e) {
        logErreur(QStringLiteral("PILVO : Erreur à la création d'un engagement sur marché : ") + e.text(),
                  QStringLiteral("TdmEngagements.InsertInENGAGEMENT_SUR_MARCHE"));
        throw EDBMAJImpossible(kBDImpossible);
    }
}

void TdmEngagements::AjouterAffectationsMarche(const TAffectationMarche& split, std::int64_t id) {
    // Each split line touches two places: the running total of its heading and procedure goes up
    // first, as that call returns the nomenclature id the split row needs. Both belong to the
    // caller's transaction, so a rollback undoes them together.
    for (int i = 0; i < split.Count(); ++i) {
        const TLigneAffectationMarche& l = split.GetLigne(i);
        const QString colonne = ColonneCumul(CumulMarche::Engage, l.EPCP());
        std::int64_t nomenclature = -1;
        try {
            nomenclature = marche_->IncrementerCumul(l.RubriqueMarcheId(), l.ProcedureAchatId(), colonne, l.Montant());
        } catch (const db::DbConflict&) {
            // A conflict and a duplicate are both taken as another user working on the same total
            // at that moment, hence a new attempt.
            throw EDBMAJCumul(QStringLiteral("Mise à jour de la base impossible"));
        } catch (const db::DbDuplicateKey&) {
            throw EDBMAJCumul(QStringLiteral("Mise à jour de la base impossible"));
        }
        // Without a nomenclature id there is nothing to attach a split row to, so the line is
        // passed over.
        if (nomenclature == -1) continue;
        // Only "O" is kept as such; an empty or other value is stored as 'N'.
        InsertInENGAGEMENT_SUR_MARCHE(nomenclature, id, l.EPCP() == QLatin1String("O") ? QStringLiteral("O")
                                                                                         : QStringLiteral("N"),
                                      l.Montant());
    }
}

void TdmEngagements::SupprAffectationsMarche(std::int64_t id) {
    // The rows are read before they are deleted, because they hold the amounts to take off the
    // running totals. Deleting first would leave those totals too high by the whole split.
    LireInfosMarcheEng(id);
    for (tqInfosMarcheEng.First(); !tqInfosMarcheEng.Eof(); tqInfosMarcheEng.Next()) {
        const QString colonne =
            ColonneCumul(CumulMarche::Engage, tqInfosMarcheEng.FieldByName(QStringLiteral("EPCP")).AsString());
        try {
            marche_->DecrementerCumul(tqInfosMarcheEng.FieldByName(QStringLiteral("Nomenclature_Marche_id")).AsInteger(),
                                      colonne, tqInfosMarcheEng.FieldByName(QStringLiteral("Montant")).AsCurrency());
        } catch (const db::DbConflict&) {
            throw EDBMAJCumul(kBDImpossible);
        }
    }
    tqInfosMarcheEng.Close();
    try {
        db::Run(main_.MyConnection(), QStringLiteral("DELETE FROM ENGAGEMENT_SUR_MARCHE WHERE ENGAGEMENT_ID = :ID"),
                {{QStringLiteral("ID"), static_cast<long long>(id)}});
    } catch (const db::DbError& e) {
        logErreur(QStringLiteral("PILVO : Erreur à la suppression d'un engagementsur marche : ") + e.text(),
                  QStringLiteral("TdmEngagements.SupprAffectationsMarche"));
        throw EDBMAJCumul(kBDImpossible);
    }
}

// ---- the writes ----

std::int64_t TdmEngagements::AjouterEngagement(const QString& numero, const QString& reference,
                                               const TAffectationMarche* split, const TImputationList& lignes,
                                               std::int64_t fournisseurId, const QString& marche) {
    // Opens no transaction itself: the caller must have one, as Enregistrer does, or a failure
    // halfway would leave a commitment without all its lines. The commitment row comes first
    // because the line and split rows carry its id.
    try {
        const std::int64_t id = main_.GetNewId();
        InsertInENGAGEMENT(id, numero, reference, fournisseurId, marche);
        for (int i = 0; i < lignes.Count(); ++i) {
            const TUneLigneImputation& l = lignes.GetLigne(i);
            if (ligneActive(l)) InsertInENGAGEMENT_IMPUTE(id, l.ImputationId(), l.Montant());
        }
        // Split rows need all three: an establishment with the split, a commitment marked as
        // market, and a split actually given.
        if (epcp_ && marche == QLatin1String("O") && split) AjouterAffectationsMarche(*split, id);
        return id;
    } catch (const db::DbError& e) {
        logInfo(QStringLiteral("PILVO : Erreur à la création d'un engagement : ") + e.text(),
                QStringLiteral("TdmEngagements.AjouterEngagement"));
        throw;
    }
}

void TdmEngagements::ModifierEngagement(std::int64_t fournisseurId, const QString& reference,
                                        const TAffectationMarche* split, const TImputationList& precedentes,
                                        const TImputationList& courantes, const QString& marche,
                                        std::int64_t engagementId) {
    const std::int64_t id = engagementId == -1 ? GetIdCourant() : engagementId;
    try {
        // Thrown before the first write, so a fully liquidated commitment stays untouched.
        if (EstTotalementLiquide(id)) throw EEngagementLiquide();
        Update_ENGAGEMENT(id, reference, fournisseurId, marche);
        // Finds the active line with the same service, domain and activity codes, or null. The
        // pointer goes into the list itself and holds only as long as the list is not changed,
        // which is the case throughout this method.
        const auto memeLigne = [](const TImputationList& liste, const TUneLigneImputation& l) {
            for (int i = 0; i < liste.Count(); ++i) {
                const TUneLigneImputation& a = liste.GetLigne(i);
                if (ligneActive(a) && a.codeService == l.codeService && a.codeDomaine == l.codeDomaine &&
                    a.codeActivite == l.codeActivite)
                    return &a;
            }
            // The cast gives both returns the same pointer type, which a lambda without a declared
            // return type requires.
            return static_cast<const TUneLigneImputation*>(nullptr);
        };
        // Same codes: the row is updated in place (on its stored budget line).
        for (int i = 0; i < courantes.Count(); ++i) {
            const TUneLigneImputation& l = courantes.GetLigne(i);
            if (!ligneActive(l)) continue;
            if (const TUneLigneImputation* p = memeLigne(precedentes, l))
                Update_ENGAGEMENT_IMPUTE(id, p->ImputationId(), l.Montant());
        }
        // Lines gone, or whose codes changed, are removed before the new ones come.
        for (int i = 0; i < precedentes.Count(); ++i) {
            const TUneLigneImputation& p = precedentes.GetLigne(i);
            if (ligneActive(p) && !memeLigne(courantes, p)) Delete_ENGAGEMENT_IMPUTE(id, p.ImputationId());
        }
        // With old lines A 100 and B 50 and new lines A 80 and C 70, the first loop updated A to
        // 80, the second deleted B and this one inserts C with 70.
        for (int i = 0; i < courantes.Count(); ++i) {
            const TUneLigneImputation& l = courantes.GetLigne(i);
            if (ligneActive(l) && !memeLigne(precedentes, l)) InsertInENGAGEMENT_IMPUTE(id, l.ImputationId(), l.Montant());
        }
        // The split is not compared line by line but taken out whole and written again, so the
        // running totals first lose the old amounts and then gain the new ones. The removal also
        // runs when the commitment is no longer marked as market, which clears its former split.
        if (epcp_) {
            SupprAffectationsMarche(id);
            if (marche == QLatin1String("O") && split) AjouterAffectationsMarche(*split, id);
        }
    } catch (const EEngagementLiquide&) {
        // Passed on unchanged: the handler below would turn it into EDBMAJCumul and have it tried
        // again.
        throw;
    } catch (const std::exception&) {
        logInfo(QStringLiteral("PILVO : Erreur à la modification du montant d'un engagement pour une imputation"),
                QStringLiteral("TdmEngagements.ModifierEngagement"));
        throw EDBMAJCumul(kCumul);
    }
}

void TdmEngagements::SupprimerEngagement(std::int64_t engagementId) {
    // Dependent rows go first and the commitment last. SupprimerOuSolder, which calls this, holds
    // the transaction and has checked that no liquidation uses the commitment.
    Delete_ENGAGEMENT_IMPUTE(engagementId, -1);
    if (epcp_) SupprAffectationsMarche(engagementId);
    Delete_ENGAGEMENT(engagementId);
}

void TdmEngagements::SolderEngagement(std::int64_t engagementId) {
    try {
        // From here on verrouiller reports Liquide, so later saves and deletions stop there.
        db::Run(main_.MyConnection(),
                QStringLiteral("UPDATE ENGAGEMENTS SET LIQUIDATION_TOTALE = 'O' WHERE ENGAGEMENT_ID = :ID"),
                {{QStringLiteral("ID"), static_cast<long long>(engagementId)}});
        // Keeps only what was liquidated: 100 with 30 still available becomes 70 with 0 available.
        // MySQL evaluates SET from left to right, so MONTANT must be worked out before
        // MONTANT_DISPONIBLE is zeroed; the other way round it would stay at 100.
        db::Run(main_.MyConnection(),
                QStringLiteral("UPDATE ENGAGEMENT_IMPUTE SET MONTANT = MONTANT - MONTANT_DISPONIBLE, "
                               "MONTANT_DISPONIBLE = 0 WHERE ENGAGEMENT_ID = :ID"),
                {{QStringLiteral("ID"), static_cast<long long>(engagementId)}});
    } catch (const db::DbError&) {
        throw EDBMAJCumul(kCumul);
    }
    if (epcp_) SupprAffectationsMarche(engagementId);
}

// ---- the save loops ----

namespace {
// The commitment's state read under a row lock, so that the decision holds until the commit.
enum class EtatVerrouille { Absent, Ouvert, Liquide };
// Needs an open transaction, since FOR UPDATE holds the row only until that transaction ends. A
// conflict while waiting for the row becomes EDBMAJCumul, so the loops roll back and try again.
EtatVerrouille verrouiller(db::Connection& c, std::int64_t id) {
    try {
        auto q = db::OpenStatement(
            c, QStringLiteral("SELECT UPPER(LIQUIDATION_TOTALE) FROM ENGAGEMENTS WHERE ENGAGEMENT_ID = :ID FOR UPDATE"),
            {{QStringLiteral("ID"), static_cast<long long>(id)}});
        if (q->IsEmpty()) return EtatVerrouille::Absent;
        return q->Fields(0).AsString() == QLatin1String("O") ? EtatVerrouille::Liquide : EtatVerrouille::Ouvert;
    } catch (const db::DbConflict&) {
        throw EDBMAJCumul(QStringLiteral("Mise à jour de cumul impossible"));
    }
}
}  // namespace

ResultatEngagement TdmEngagements::Enregistrer(const TSaisieEngagement& saisie, TAffectationMarche* split,
                                               TImputationList& courantes, TImputationList& precedentes,
                                               std::int64_t engagementId) {
    const bool creation = engagementId < 0;
    // Rolls back only when a transaction is open, so it can be called twice: after the last
    // attempt the transaction has already been rolled back and the second call does nothing.
    const auto fermer = [this] {
        if (main_.InTransaction()) main_.Rollback();
    };
    try {
        // ControleDepassement takes no arguments, so what it needs to know of the old lines and of
        // the user has to be in the list before the loop starts. precedentes must live as long as
        // this pointer is used.
        courantes.lignesPrecedentes = &precedentes;
        courantes.utilisateurSpecial = special_;
        // Marked as market only when the establishment has the split and the user asked for it;
        // otherwise saved as 'N', whatever the entry says.
        const QString marche = epcp_ && saisie.marche ? QStringLiteral("O") : QStringLiteral("N");
        const int n = nbTentatives();
        QString raison;  // the base's refusal of the last attempt, when it was one
        for (int tentative = 0; tentative < n; ++tentative) {
            // Each attempt has its own transaction and repeats the checks, as the data may have
            // changed since the one before.
            main_.StartTrans(true);
            try {
                // Too many decimals raise EMontantDecimales, which leaves the loop: the same
                // amounts would fail at each attempt.
                for (int i = 0; i < courantes.Count(); ++i)
                    if (ligneActive(courantes.GetLigne(i)))
                        ControlerDecimales(courantes.GetLigne(i).Montant(), session_, QStringLiteral("Montant de la ligne"));
                // Checked at each attempt inside its transaction, by locking reads of the budget
                // lines: what another user committed counts, and what this save finds stays true
                // until it commits (a second user on the same credit waits, then reads it spent).
                if (courantes.ControleDepassement()) {
                    fermer();
                    return {IssueEngagement::Refuse, QString()};
                }
                if (marche == QLatin1String("O") && split &&
                    !split->ControleSeuils(*marche_, creation ? QString() : QStringLiteral("E"),
                                           creation ? -1 : engagementId)) {
                    fermer();
                    return {IssueEngagement::Refuse, QString()};
                }
                if (creation) {
                    AjouterEngagement(saisie.numero, saisie.reference, split, courantes, saisie.fournisseurId, marche);
                } else {
                    // The lock comes before the fingerprint is compared and before the writes, so
                    // nobody can change the commitment row between the decision and the commit.
                    // Absent and Liquide return without writing.
                    switch (verrouiller(main_.MyConnection(), engagementId)) {
                    case EtatVerrouille::Absent:
                        fermer();
                        return {IssueEngagement::Absent, texteSupprime()};
                    case EtatVerrouille::Liquide:
                        fermer();
                        return {IssueEngagement::Liquide, TexteLiquideModification()};
                    case EtatVerrouille::Ouvert:
                        break;
                    }
                    // What the dialog loaded, compared under lock: another user's save meanwhile is
                    // not overwritten (told as the attempts running out are, nothing written). A
                    // commitment the dialog did not load has nothing to compare: refused the same way.
                    EmpreinteEnregistrement::VerifierModification(
                        main_.MyConnection(), empreinteId_ == engagementId ? &empreinte_ : nullptr, TexteSauvegardeImpossible());
                    ModifierEngagement(saisie.fournisseurId, saisie.reference, split, precedentes, courantes, marche,
                                       engagementId);
                }
                // Read inside the transaction, after the writes, but adopted only after the
                // commit: if the commit fails, empreinte_ still describes what the dialog loaded
                // and the next attempt compares against that. Once adopted, a second save from the
                // same dialog is not mistaken for another user's change.
                const QByteArray apres = creation ? QByteArray() : empreinte_.Relire(main_.MyConnection());
                // The exception handed over is of the type caught just below, so a commit that
                // fails with it counts as one more attempt.
                main_.CommitTransEx(EDBMAJCumul(EConcurrence::Texte()));
                if (!creation) empreinte_.Adopter(apres);
                return {IssueEngagement::Enregistre, QString()};
            } catch (const EDBMAJCumul&) {
                fermer();
                // A value the base refuses whatever the moment is no concurrent change: told at once.
                raison = RaisonRefus(std::current_exception());
                if (!raison.isEmpty() && RefusDefinitif(std::current_exception())) return {IssueEngagement::Invalide, raison};
            } catch (const db::DbConflict&) {
                fermer();
                // A lock conflict is not a refusal of the data, so an earlier reason is dropped
                // and the loop's end answers Epuise instead of Invalide.
                raison.clear();
            }
        }
        fermer();
        if (!raison.isEmpty()) return {IssueEngagement::Invalide, raison};
        return {IssueEngagement::Epuise, TexteSauvegardeImpossible()};
    } catch (const EEngagementLiquide&) {
        fermer();
        return {IssueEngagement::Liquide, TexteLiquideModification()};
    } catch (const EEnregistrementModifie& e) {
        fermer();
        // Told as Epuise, but with the exception's own message; another attempt would compare the
        // same fingerprint and be refused again.
        return {IssueEngagement::Epuise, e.Message()};
    } catch (const EMontantDecimales& e) {
        fermer();
        return {IssueEngagement::Invalide, e.Message()};
    } catch (const EDBKeyViolation&) {
        fermer();
        return {IssueEngagement::NumeroUtilise, TexteNumeroUtilise(saisie.numero)};
    } catch (const EDBMAJImpossible&) {
        fermer();
        // A reason given by the database makes this an invalid entry; without one the general
        // failure text is all there is to say.
        const QString refus = RaisonRefus(std::current_exception());
        if (!refus.isEmpty()) return {IssueEngagement::Invalide, refus};
        return {IssueEngagement::Epuise, TexteSauvegardeImpossible()};
    } catch (const std::exception& e) {
        // Rolled back before logging and rethrowing, so an unexpected error does not leave the
        // transaction and its locks open.
        fermer();
        logInfo(QStringLiteral("PILVO : ") + msg(e), QStringLiteral("TfrmDetailEngagement.ValiderSaisie"));
        throw;
    }
}

ResultatSuppression TdmEngagements::SupprimerOuSolder(std::int64_t engagementId,
                                                      const std::function<bool()>& solderQuand) {
    const auto fermer = [this] {
        if (main_.InTransaction()) main_.Rollback();
    };
    int reponse = -1;  // the closing question is asked once: -1 not yet, 0 No, 1 Yes
    QString raison;    // the base's refusal of the last attempt, when it was one
    try {
        const int n = nbTentatives();
        for (int tentative = 0; tentative < n; ++tentative) {
            main_.StartTrans(true);
            try {
                // The lock comes first, so the choice between deleting and closing rests on a
                // commitment row that no one else can change meanwhile.
                const EtatVerrouille etat = verrouiller(main_.MyConnection(), engagementId);
                if (etat == EtatVerrouille::Absent) {
                    fermer();
                    return {IssueSuppression::Absent, texteSupprime()};
                }
                if (etat == EtatVerrouille::Liquide) {
                    fermer();
                    return {IssueSuppression::Liquide, TexteLiquideSuppression()};
                }
                IssueSuppression issue = IssueSuppression::Supprime;
                // An unused commitment is deleted outright; one with liquidations can only be
                // closed, which keeps the row they refer to.
                if (!EstUtiliseEnLiquidation(engagementId)) {
                    SupprimerEngagement(engagementId);
                } else {
                    // Asked inside the transaction, with the row still locked. The answer is kept
                    // for later attempts, and a missing callback counts as No.
                    if (reponse < 0) reponse = solderQuand && solderQuand() ? 1 : 0;
                    if (reponse == 0) {
                        fermer();
                        return {IssueSuppression::Abandonne, QString()};
                    }
                    SolderEngagement(engagementId);
                    issue = IssueSuppression::Solde;
                }
                main_.CommitTransEx(EDBMAJCumul(EConcurrence::Texte()));
                return {issue, QString()};
            } catch (const EDBMAJCumul&) {
                fermer();
                // Unlike Enregistrer, this loop does not stop early on a final refusal: the reason
                // is kept and the attempts run on.
                raison = RaisonRefus(std::current_exception());
            } catch (const db::DbConflict&) {
                fermer();
                raison.clear();
            }
        }
        fermer();
        if (!raison.isEmpty()) return {IssueSuppression::Epuise, QStringLiteral("Suppression impossible\r") + raison};
        return {IssueSuppression::Epuise, texteNonSupprime()};
    } catch (const EDBMAJImpossible& e) {
        fermer();
        // EstUtiliseEnLiquidation is one source of this type. The database's own reason is
        // preferred, and the exception's message serves when there is none.
        const QString refus = RaisonRefus(std::current_exception());
        return {IssueSuppression::Epuise,
                QStringLiteral("Suppression impossible\r") + (refus.isEmpty() ? e.Message() : refus)};
    } catch (const std::exception& e) {
        fermer();
        logInfo(QStringLiteral("PILVO : ") + msg(e), QStringLiteral("TfrmVisuEngagements.Delete"));
        throw;
    }
}

}  // namespace qor::pilvo::commitments
