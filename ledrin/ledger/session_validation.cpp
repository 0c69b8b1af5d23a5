#include "ledrin/ledger/session_validation.h"
#include "framework/report_heading.h"

#include <QSet>

#include "framework/globals.h"
#include "framework/main_queries.h"
#include "platform/db/statement.h"

namespace qor::ledrin::ledger {

namespace {

const QString kFlagE = QStringLiteral("E");

db::Value id(std::int64_t v) {
    return db::Value(static_cast<long long>(v));
}

// Drafts of the establishment and values, as every query of the validation reads them.
// (The entry number is tested as "0 or null" so that the server reaches the drafts by its index.)
const QString kBrouillards = QStringLiteral(
    "E.ETABLISSEMENT_ID = :ETABLISSEMENT_ID AND E.VALEURS = :VALEURS "
    "AND (E.NUMERO_ECRITURE = 0 OR E.NUMERO_ECRITURE IS NULL)");

// The drafts and their lines, in that order, by the indexes named: the wizard reads them right after
// a bulk of new drafts, before the server's statistics count them.
const QString kBrouillardsLignes = QStringLiteral(
    "FROM ECRITURES E FORCE INDEX (IX_ECRITURES_BROUILLARD) STRAIGHT_JOIN LIGNES_ECRITURES L "
    "FORCE INDEX (IX_LIGNES_ECRITURES_ECRITURE) ON L.ECRITURE_ID = E.ECRITURE_ID ");

}  // namespace

QString RequeteNumerotationBrouillards() {
    // The drafts are reached through the entry-number index (0 or null), named: the statement runs
    // right after a bulk of new drafts, before the server's statistics know of them.
    return QStringLiteral(
        "UPDATE ECRITURES FORCE INDEX (IX_ECRITURES_BROUILLARD) "
        "SET NUMERO_ECRITURE = (@qor_numero := @qor_numero + 1), "
        "DATE_VALIDATION = :DATE_VALIDATION, NUMERO_BROUILLARD = 0 "
        "WHERE ETABLISSEMENT_ID = :ETABLISSEMENT_ID AND VALEURS = :VALEURS "
        "AND (NUMERO_ECRITURE = 0 OR NUMERO_ECRITURE IS NULL) "
        "ORDER BY NUMERO_BROUILLARD, ECRITURE_ID");
}

QString RequeteEcrituresDAO(bool sacd) {
    // The treasury: class 5, or in a budget annex with separate accounts its 'TRSRV' account instead.
    const QString tresorerie =
        sacd ? QStringLiteral("EXISTS (SELECT 1 FROM FONCTION_COMPTE F WHERE F.COMPTE_REFERENCE_ID = "
                              "C.COMPTE_REFERENCE_ID AND F.FONCTION_ID = 'TRSRV')")
             : QStringLiteral("C.CLASSE = '5'");
    // The entries just numbered, each followed by its lines: one range of the entry-number index, then
    // each entry's lines by its key. Both indexes are named and the join order fixed, so the plan never
    // rests on statistics that have not yet counted a bulk of new drafts (left to itself the server
    // then read the whole line index again for every entry).
    const QString lignes = QStringLiteral(
        "FROM ECRITURES E FORCE INDEX (IX_ECRITURES_NUMERO) "
        "STRAIGHT_JOIN LIGNES_ECRITURES L FORCE INDEX (UK_LIGNES_ECRITURES_NUMERO) ON L.ECRITURE_ID = E.ECRITURE_ID ");
    const QString entrees = QStringLiteral(
        "E.ETABLISSEMENT_ID = :ETABLISSEMENT_ID AND E.VALEURS = :VALEURS "
        "AND E.NUMERO_ECRITURE > :BASE AND E.NUMERO_ECRITURE <= :FIN AND E.ORIGINE = 'OC' ");
    // Each candidate line once per role (1: a debit on the petty or miscellaneous expenses account,
    // 2: a treasury credit), ranked in the entry by line number; the entry's kind is its first debit's
    // account, its nature its first treasury credit's reference.
    return QStringLiteral(
               "INSERT INTO ECRITURES_DAO (ECRITURE_ID, MENUE_DIVERSE, NATURE) "
               "SELECT X.ECRITURE_ID, CASE WHEN X.COMPTE = :DIVERSES THEN 'D' ELSE 'M' END, X.NATURE "
               "FROM (SELECT R.ECRITURE_ID, "
               "MAX(CASE WHEN R.ROLE = 1 AND R.RANG = 1 THEN R.COMPTE_CG_ID END) AS COMPTE, "
               "MAX(CASE WHEN R.ROLE = 2 AND R.RANG = 1 THEN R.REFERENCE END) AS NATURE, "
               "MAX(R.ROLE = 2) AS TRESORERIE "
               "FROM (SELECT U.ECRITURE_ID, U.ROLE, U.COMPTE_CG_ID, U.REFERENCE, ROW_NUMBER() OVER "
               "(PARTITION BY U.ECRITURE_ID, U.ROLE ORDER BY U.NUMERO_LIGNE, U.LIGNE_ECRITURE_ID) AS RANG "
               "FROM (SELECT L.ECRITURE_ID, 1 AS ROLE, L.COMPTE_CG_ID, NULL AS REFERENCE, L.NUMERO_LIGNE, "
               "L.LIGNE_ECRITURE_ID ") +
           lignes + QStringLiteral("WHERE ") + entrees +
           QStringLiteral("AND L.DEBIT > 0 AND L.COMPTE_CG_ID IN (:MENUES, :DIVERSES) "
                          "UNION ALL SELECT L.ECRITURE_ID, 2, NULL, L.REFERENCE, L.NUMERO_LIGNE, L.LIGNE_ECRITURE_ID ") +
           lignes + QStringLiteral("STRAIGHT_JOIN COMPTES_CG C ON C.COMPTE_CG_ID = L.COMPTE_CG_ID WHERE ") + entrees +
           QStringLiteral("AND L.CREDIT IS NOT NULL AND ") + tresorerie +
           QStringLiteral(") U) R GROUP BY R.ECRITURE_ID) X WHERE X.COMPTE IS NOT NULL AND X.TRESORERIE");
}

int ValiderBrouillardsEnBloc(db::Connection& connexion, const SessionContext& session, QChar valeurs,
                             const QDate& date, int base, std::int64_t menues, std::int64_t diverses,
                             bool avecDAO) {
    const db::Value etab(session.etablissementId), kind{QString(valeurs)};
    // One statement numbers every draft, in draft order, from the last entry number on; a draft
    // deleted by its author since the list was shown is no longer there and takes no number, so
    // numbers stay consecutive.
    db::Run(connexion, QStringLiteral("SET @qor_numero = :BASE"), {{"BASE", base}});
    const int validees = static_cast<int>(
        db::Run(connexion, RequeteNumerotationBrouillards(),
                {{"DATE_VALIDATION", date}, {"ETABLISSEMENT_ID", etab}, {"VALEURS", kind}}));
    // Expenses paid before authorisation among the entries just numbered: a current operation with a
    // debit on the petty or miscellaneous expenses account and a credit on the treasury; its kind is
    // told by the first such debit line, its nature is the first treasury credit line's reference.
    if (validees > 0 && avecDAO && (menues >= 0 || diverses >= 0)) {
        db::Run(connexion, RequeteEcrituresDAO(session.EstSACD()),
                {{"DIVERSES", id(diverses)},
                 {"MENUES", id(menues)},
                 {"ETABLISSEMENT_ID", etab},
                 {"VALEURS", kind},
                 {"BASE", base},
                 {"FIN", base + validees}});
    }
    return validees;
}

TdmAssistValidSession::TdmAssistValidSession(TdmMain& dm, const SessionContext& etablissement)
    : dm_(dm), session_(etablissement) {
    db::Connection* c = &dm_.MyConnection();
    for (auto* q : {&qrDateValid_, &qrDAO_, &qrDAOdeb_, &qrBrouillard_, &qrTravail_, &qrMajEcritures_,
                    &qrEcrituresAValider_, &qrMajFlagEditionPassation_, &qrEcrInv_})
        *q = std::make_unique<db::Query>(c);
    qrDAO_->SetSQL(QStringLiteral(
        "SELECT L.COMPTE_CG_ID FROM LIGNES_ECRITURES L JOIN ECRITURES E ON E.ECRITURE_ID = L.ECRITURE_ID "
        "WHERE L.ECRITURE_ID = :ECRITURE_ID AND L.DEBIT > 0 AND L.COMPTE_CG_ID IN (:MENUES, :DIVERSES) "
        "AND E.ORIGINE = 'OC' ORDER BY L.NUMERO_LIGNE"));
    // The treasury: class 5, or in a budget annex with separate accounts its 'TRSRV' account instead.
    const QString tresorerie =
        session_.EstSACD() ? QStringLiteral(
                              "EXISTS (SELECT 1 FROM FONCTION_COMPTE F WHERE F.COMPTE_REFERENCE_ID = "
                              "C.COMPTE_REFERENCE_ID AND F.FONCTION_ID = 'TRSRV')")
                        : QStringLiteral("C.CLASSE = '5'");
    qrDAOdeb_->SetSQL(QStringLiteral("SELECT L.REFERENCE, L.COMPTE_CG_ID FROM LIGNES_ECRITURES L "
                                     "JOIN COMPTES_CG C ON C.COMPTE_CG_ID = L.COMPTE_CG_ID "
                                     "WHERE L.ECRITURE_ID = :ECRITURE_ID AND L.CREDIT IS NOT NULL AND ") +
                      tresorerie + QStringLiteral(" ORDER BY L.NUMERO_LIGNE"));
    qrBrouillard_->SetSQL(QStringLiteral("SELECT E.NUMERO_BROUILLARD, L.NUMERO_LIGNE, E.DATE_SAISIE, "
                                         "C.NUMERO AS NUMERO_COMPTE, C.LIBELLE, L.REFERENCE, "
                                         "L.DEBIT, L.CREDIT, E.ECRITURE_ID ") +
                          kBrouillardsLignes +
                          QStringLiteral("STRAIGHT_JOIN COMPTES_CG C ON C.COMPTE_CG_ID = L.COMPTE_CG_ID WHERE ") +
                          kBrouillards + QStringLiteral(" ORDER BY E.NUMERO_BROUILLARD, L.NUMERO_LIGNE"));
    for (const char* f : {"DEBIT", "CREDIT"})
        qrBrouillard_->SetDisplayHandler(QString::fromLatin1(f), &MainQueries::ChampMontantGetText);
    qrMajEcritures_->SetSQL(
        QStringLiteral("UPDATE ECRITURES SET NUMERO_ECRITURE = :NUMERO, DATE_VALIDATION = :DATE_VALIDATION, "
                       "NUMERO_BROUILLARD = 0 "
                       "WHERE ECRITURE_ID = :ECRITURE_ID AND COALESCE(NUMERO_ECRITURE, 0) = 0"));
    qrEcrituresAValider_->SetSQL(
        QStringLiteral("SELECT E.NUMERO_BROUILLARD, E.ECRITURE_ID FROM ECRITURES E WHERE ") + kBrouillards +
        QStringLiteral(" ORDER BY E.NUMERO_BROUILLARD, E.ECRITURE_ID"));
}


QDate TdmAssistValidSession::GetDerniereDateValidation(QChar valeurs) {
    qrDateValid_->Close();
    qrDateValid_->SetSQL(
        QStringLiteral("SELECT MAX(DATE_VALIDATION) FROM ECRITURES WHERE ETABLISSEMENT_ID = "
                       ":ETABLISSEMENT_ID AND VALEURS = :VALEURS"));
    db::Bind(*qrDateValid_, {{"ETABLISSEMENT_ID", session_.etablissementId}, {"VALEURS", QString(valeurs)}});
    qrDateValid_->Open();
    QDate derniere = qrDateValid_->Fields(0).IsNull() ? QDate() : qrDateValid_->Fields(0).AsDate();
    if (valeurs == QLatin1Char('G')) {
        // A posting sheet printed later than the last validation moves the bound too.
        auto q =
            db::NewStatement(connexion(),
                    QStringLiteral(
                        "SELECT MAX(DATE(DATE_EDITION)) FROM FICHES_ENCAISSEMENTS WHERE ETABLISSEMENT_ID = "
                        ":ETABLISSEMENT_ID"),
                    {{"ETABLISSEMENT_ID", session_.etablissementId}});
        q->Open();
        if (!q->Fields(0).IsNull()) {
            const QDate fiche = q->Fields(0).AsDate();
            if (!derniere.isValid() || fiche > derniere) derniere = fiche;
        }
    }
    return derniere;
}

void TdmAssistValidSession::OuvrirEcrituresAValider(QChar valeurs) {
    qrEcrituresAValider_->Close();
    db::Bind(*qrEcrituresAValider_, {{"ETABLISSEMENT_ID", session_.etablissementId}, {"VALEURS", QString(valeurs)}});
    qrEcrituresAValider_->Open();
}

int TdmAssistValidSession::GetMaxNumeroEcriture(QChar valeurs) {
    return static_cast<int>(
        db::ScalarInteger(connexion(),
                       QStringLiteral("SELECT MAX(NUMERO_ECRITURE) FROM ECRITURES WHERE "
                                      "ETABLISSEMENT_ID = :ETABLISSEMENT_ID AND VALEURS = :VALEURS"),
                       {{"ETABLISSEMENT_ID", session_.etablissementId}, {"VALEURS", QString(valeurs)}}));
}

std::pair<std::int64_t, std::int64_t> TdmAssistValidSession::GetComptesDAO() {
    auto q = db::NewStatement(connexion(),
                     QStringLiteral("SELECT COMPTE_MENUES_DEP, COMPTE_DIVERSES_DEP FROM ETABLISSEMENTS WHERE "
                                    "ETABLISSEMENT_ID = :ETABLISSEMENT_ID"),
                     {{"ETABLISSEMENT_ID", session_.etablissementId}});
    q->Open();
    if (q->IsEmpty()) return {-1, -1};
    const auto lire = [&](int i) {
        return q->Fields(i).IsNull() ? std::int64_t(-1) : q->Fields(i).AsLargeInt();
    };
    return {lire(0), lire(1)};
}

bool TdmAssistValidSession::ValiderEcriture(std::int64_t ecritureId, int numero, const QDate& date) {
    if (!qrMajEcritures_->Prepared()) qrMajEcritures_->Prepare();
    db::Bind(*qrMajEcritures_, {{"NUMERO", numero}, {"DATE_VALIDATION", date}, {"ECRITURE_ID", id(ecritureId)}});
    return qrMajEcritures_->ExecSQL() == 1;
}

TDAODetectee TdmAssistValidSession::DetecterDAO(std::int64_t ecritureId, std::int64_t menues,
                                                std::int64_t diverses) {
    TDAODetectee dao;
    qrDAO_->Close();
    db::Bind(*qrDAO_, {{"ECRITURE_ID", id(ecritureId)}, {"MENUES", id(menues)}, {"DIVERSES", id(diverses)}});
    qrDAO_->Open();
    if (qrDAO_->IsEmpty()) return dao;
    qrDAOdeb_->Close();
    db::Bind(*qrDAOdeb_, {{"ECRITURE_ID", id(ecritureId)}});
    qrDAOdeb_->Open();
    if (qrDAOdeb_->IsEmpty()) return dao;
    dao.reference = qrDAOdeb_->Fields(0).AsString();
    const std::int64_t compte = qrDAO_->Fields(0).AsLargeInt();
    if (compte == menues) dao.type = QStringLiteral("M");
    if (compte == diverses) dao.type = QStringLiteral("D");
    return dao;
}

void TdmAssistValidSession::CreerEcritureDAO(std::int64_t ecritureId, const QString& type,
                                             const QString& reference) {
    db::Run(
        connexion(),
        QStringLiteral("INSERT INTO ECRITURES_DAO (ECRITURE_ID, MENUE_DIVERSE, NATURE) VALUES (:ECRITURE_ID, "
                       ":TYPE, :NATURE)"),
        {{"ECRITURE_ID", id(ecritureId)}, {"TYPE", type}, {"NATURE", reference}});
}

bool TdmAssistValidSession::ExisteEcrituresInventaire() {
    qrEcrInv_->Close();
    qrEcrInv_->SetSQL(
        QStringLiteral("SELECT 1 FROM ECRITURES E FORCE INDEX (IX_ECRITURES_ETABLISSEMENT) "
                       "STRAIGHT_JOIN LIGNES_ECRITURES L FORCE INDEX (IX_LIGNES_ECRITURES_ECRITURE) "
                       "ON L.ECRITURE_ID = E.ECRITURE_ID "
                       "STRAIGHT_JOIN COMPTES_CG C ON C.COMPTE_CG_ID = L.COMPTE_CG_ID "
                       "WHERE E.ETABLISSEMENT_ID = :ETABLISSEMENT_ID AND E.DATE_VALIDATION IS NULL AND "
                       "C.NUMERO LIKE '3%' LIMIT 1"));
    db::Bind(*qrEcrInv_, {{"ETABLISSEMENT_ID", session_.etablissementId}});
    qrEcrInv_->Open();
    return !qrEcrInv_->IsEmpty();
}

void TdmAssistValidSession::MajFlagEditionPassation(TBalancePassation balance, const QString& etablissement,
                                                    bool inventaire) {
    QString sql = QStringLiteral("UPDATE PASSATIONS SET ");
    sql += balance == dpBalanceGenerale ? QStringLiteral("BALANCE_GENERALE = 'N'")
                                        : QStringLiteral("BALANCE_INACTIVE = 'N'");
    if (inventaire) sql += QStringLiteral(", INVENTAIRE = 'N'");
    sql += QStringLiteral(", PV_REMISE = 'N' WHERE ETABLISSEMENT_ID = :ETABLISSEMENT_ID AND VALIDEE = 'N'");
    qrMajFlagEditionPassation_->Close();
    qrMajFlagEditionPassation_->SetSQL(sql);
    db::Bind(*qrMajFlagEditionPassation_, {{"ETABLISSEMENT_ID", etablissement}});
    qrMajFlagEditionPassation_->ExecSQL();
}

bool TdmAssistValidSession::ExisteDAONonTransferees() {
    return db::Exists(
        connexion(),
        QStringLiteral("SELECT 1 FROM ECRITURES_DAO D FORCE INDEX (IX_ECRITURES_DAO_TRANSFERT) "
                       "STRAIGHT_JOIN ECRITURES E ON E.ECRITURE_ID = D.ECRITURE_ID "
                       "WHERE E.ETABLISSEMENT_ID = :ETABLISSEMENT_ID AND D.TRANSFERT_CG_ID IS NULL LIMIT 1"),
        {{"ETABLISSEMENT_ID", session_.etablissementId}});
}

void TdmAssistValidSession::ListeBrouillard(QChar valeurs) {
    try {
        qrBrouillard_->Close();
        db::Bind(*qrBrouillard_, {{"ETABLISSEMENT_ID", session_.etablissementId}, {"VALEURS", QString(valeurs)}});
        qrBrouillard_->Open();
    } catch (const std::exception& e) {
        dm_.Log('W',
                QStringLiteral("LEDR : Erreur lors de la recherche du brouillard ") + session_.etablissementId +
                    QLatin1Char(' ') + QString::fromUtf8(e.what()),
                QStringLiteral("TdmAssistValidSession.ListeBrouillard"));
    }
}

Currency TdmAssistValidSession::GetTotalBrouillard(QChar valeurs) {
    auto q =
        db::NewStatement(connexion(),
                QStringLiteral("SELECT COALESCE(SUM(L.DEBIT), 0) ") + kBrouillardsLignes +
                    QStringLiteral("WHERE ") + kBrouillards,
                {{"ETABLISSEMENT_ID", session_.etablissementId}, {"VALEURS", QString(valeurs)}});
    q->Open();
    return q->Fields(0).AsCurrency();
}

// ---- the wizard -----------------------------------------------------------------------------------

TChoixValeurs TdmAssistValidSession::InitialiserChoix() {
    TChoixValeurs c;
    OuvrirEcrituresAValider(QLatin1Char('G'));
    c.generales = !qrEcrituresAValider_->IsEmpty();
    OuvrirEcrituresAValider(QLatin1Char('I'));
    c.inactives = !qrEcrituresAValider_->IsEmpty();
    qrEcrituresAValider_->Close();
    return c;
}

TBornesValidation TdmAssistValidSession::BornesValidation(QChar valeurs) {
    TBornesValidation b;
    b.derniere = GetDerniereDateValidation(valeurs);
    b.minimum = b.derniere.isValid() ? b.derniere : QDate(session_.anneeExercice, 1, 1);
    b.maximum = session_.dateTravail;
    b.possible = b.maximum.isValid() && b.minimum.isValid() && b.maximum >= b.minimum;
    return b;
}

int TdmAssistValidSession::validerBrouillards(QChar valeurs, const QDate& date, bool passationNonValidee,
                                              bool inventaire) {
    // The date was chosen before the transaction: another validation may have moved its bounds since.
    const TBornesValidation bornes = BornesValidation(valeurs);
    if (!bornes.possible || !date.isValid() || date < bornes.minimum || date > bornes.maximum)
        throw ESaisieInvalide(msg::DateValidation);
    const int base = GetMaxNumeroEcriture(valeurs);
    const auto [menues, diverses] = GetComptesDAO();
    const int validees = ValiderBrouillardsEnBloc(connexion(), session_, valeurs, date, base, menues, diverses,
                                                  session_.exerciceCourant);
    daoDeLaSession_ = validees > 0 && daoEntre(valeurs, base, base + validees);
    if (passationNonValidee) {
        if (valeurs == QLatin1Char('G'))
            MajFlagEditionPassation(dpBalanceGenerale, session_.etablissementId, inventaire);
        else
            MajFlagEditionPassation(dpBalanceInactive, session_.etablissementId, false);
    }
    dm_.CommitTrans();
    return validees;
}

bool TdmAssistValidSession::daoEntre(QChar valeurs, int base, int fin) {
    return db::Exists(connexion(),
                      QStringLiteral("SELECT 1 FROM ECRITURES E FORCE INDEX (IX_ECRITURES_NUMERO) STRAIGHT_JOIN "
                                     "ECRITURES_DAO D ON D.ECRITURE_ID = E.ECRITURE_ID WHERE E.ETABLISSEMENT_ID = "
                                     ":ETABLISSEMENT_ID AND E.VALEURS = :VALEURS AND E.NUMERO_ECRITURE > :BASE AND "
                                     "E.NUMERO_ECRITURE <= :FIN LIMIT 1"),
                      {{"ETABLISSEMENT_ID", session_.etablissementId},
                       {"VALEURS", QString(valeurs)},
                       {"BASE", base},
                       {"FIN", fin}});
}

TResultatValidation TdmAssistValidSession::Executer(QChar valeurs, const QDate& date,
                                                    bool passationNonValidee) {
    TResultatValidation r;
    r.texteResultat = msg::SessionNonValidee;
    daoDeLaSession_ = false;
    const bool inventaire = passationNonValidee && ExisteEcrituresInventaire();
    dm_.StartTrans(true);
    if (dm_.ExisteFlag(session_.etablissementId, kFlagE) || !dm_.PoserFlag(session_.etablissementId, kFlagE)) {
        dm_.Rollback();
        r.messageUtilisateur = msg::FlagE;
        return r;
    }
    // From here the flag is freed whatever happens, in a transaction of its own.
    struct LiberationFlag {
        TdmMain& dm;
        const QString& etablissement;
        ~LiberationFlag() {
            try {
                dm.StartTrans(true);
                dm.LibererFlag(etablissement, kFlagE);
                dm.CommitTrans();
            } catch (...) {
                try {
                    dm.Rollback();
                } catch (...) {
                }
            }
        }
    } liberation{dm_, session_.etablissementId};
    try {
        // The flag is visible to every workstation at once (a work table), the commit closes its step.
        if (dm_.InTransaction()) dm_.CommitTrans();
        dm_.StartTrans(true);
        r.nombreValidees = validerBrouillards(valeurs, date, passationNonValidee, inventaire);
        r.succes = true;
    } catch (const std::exception& e) {
        dm_.Log('W',
                QStringLiteral("LEDR : Erreur lors de la validation des écritures du brouillard  ") +
                    QString::fromUtf8(e.what()),
                QStringLiteral("TfrmAssistValidSession.Executer"));
        if (dynamic_cast<const ESaisieInvalide*>(&e))
            r.messageUtilisateur = msg::DateValidation;
        else if (CodeErreurServeur(e) == 1205 || dynamic_cast<const EConcurrence*>(&e))
            r.messageUtilisateur = msg::ValidationConcurrente;
        else
            r.messageUtilisateur = msg::ErreurValidation;
        try {
            dm_.Rollback();
        } catch (...) {
        }
        return r;
    }
    r.texteResultat =
        (valeurs == QLatin1Char('I') ? msg::SessionInactiveValidee : msg::SessionGeneraleValidee) +
        TexteDateExercice(date);
    // The note speaks of this session's entries: it shows only when they hold such expenses.
    r.noteDAO = valeurs == QLatin1Char('G') && daoDeLaSession_;
    return r;
}

}  // namespace qor::ledrin::ledger
