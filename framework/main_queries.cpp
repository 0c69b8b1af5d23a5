/*
 * Answers short questions about the accounting base, mostly whether one row of a given kind
 * exists, turns fields into display text and reads the certificate files. The establishment asked
 * about is the one given to the constructor or, failing that, the global EtablissementCourant,
 * looked up again at each call. Many reads go through logged(), which writes a log line and throws
 * the error again; two methods keep the error and answer false, and the others let it pass.
 * ViderTable alone changes data and needs a transaction opened by its caller. The certificate
 * paths are shared by the whole process and must be set before the files are read.
 */
#include "framework/main_queries.h"

#include <QFile>
#include <QFileInfo>

#include "framework/data_module.h"
#include "framework/establishments.h"
#include "framework/exceptions.h"
#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/data_module.h"
#include "framework/program_log.h"
#include "platform/db/statement.h"
#include "framework/tools.h"
#include "platform/text/formats.h"

namespace qor {

namespace {

QString errorText(const std::exception& e) {
    return QString::fromUtf8(e.what());
}

// How a failed read is logged before it goes on to the caller.
enum class LogForm {
    ErrorWithDetail,   // text; detail: the error text and the method
    WarningWithError,  // text followed by the error text; detail: the method
    InfoWithDetail,    // text; detail: the error text and the method
};

// Runs `f` once and returns its result, including for an `f` that returns nothing. An exception is
// logged and then thrown again, so a failed read never looks like a "no" to the caller.
template <class F>
auto logged(LogForm form, const QString& text, const char* method, F&& f) -> decltype(f()) {
    try {
        return f();
    } catch (const std::exception& e) {
        // The tag starts with "TdmMain." although the methods belong to MainQueries: a failure in
        // ExisteCCP is logged as "TdmMain.ExisteCCP".
        const QString tag = QStringLiteral("TdmMain.") + QString::fromLatin1(method);
        switch (form) {
            case LogForm::ErrorWithDetail:
                ProgramLog('E', LogPrefix() + text, errorText(e) + QLatin1Char(' ') + tag);
                break;
            case LogForm::WarningWithError:
                // The error text is joined to `text` without a separator; several callers end
                // their text with "\r" to part the two.
                ProgramLog('W', LogPrefix() + text + errorText(e), tag);
                break;
            case LogForm::InfoWithDetail:
                ProgramLog('I', LogPrefix() + text, errorText(e) + QLatin1Char(' ') + tag);
                break;
        }
        throw;
    }
}

const QString kLectureEcritures = QStringLiteral("Erreur à la lecture des Ecritures");
const QString kLecturePassations = QStringLiteral("Erreur à la lecture des Passations");

// Empty until SetFichiersCertificat is called; readFile refuses an empty path.
QString g_certificat;
QString g_cleCertificat;

// Unlike trimmed(), leading spaces are kept: "O  " gives "O", but " O" stays as it is.
QString rightTrimmed(const QString& s) {
    int n = static_cast<int>(s.size());
    while (n > 0 && s.at(n - 1).isSpace()) --n;
    return s.left(n);
}

}  // namespace

// A null `etablissement` is allowed and means the current establishment. Only the pointer is kept,
// so an establishment given here must live as long as this object.
MainQueries::MainQueries(TdmMain& dm, const TEtablissement* etablissement)
    : dm_(dm), etablissement_(etablissement) {}

// Nothing is cached: without an establishment of its own, the object follows each change of
// EtablissementCourant. With neither, an exception is thrown in place of a null dereference.
const TEtablissement& MainQueries::etab() const {
    const TEtablissement* e = etablissement_ != nullptr ? etablissement_ : EtablissementCourant;
    if (e == nullptr) throw EQorError(QStringLiteral("Aucun établissement sélectionné"));
    return *e;
}

QString MainQueries::etabId() const {
    return etab().ETABLISSEMENT_ID;
}

// Only checks. It opens no transaction, so beginning and ending one stay with the caller.
void MainQueries::requireTransaction(const char* what) const {
    if (!dm_.InTransaction())
        throw EQorError(QString::fromLatin1(what) + QStringLiteral(" : aucune transaction n'est ouverte"));
}

// ---- field display handlers ----

QString MainQueries::ChampOuiNonGetText(const db::Field& field) {
    // "O" and "N" are recognised in either case and with trailing spaces, so "o " shows "Oui".
    // Another value is shown as stored, less its trailing spaces.
    if (field.IsNull()) return QString();
    const QString v = rightTrimmed(field.AsString());
    if (v.toUpper() == QLatin1String("O")) return QStringLiteral("Oui");
    if (v.toUpper() == QLatin1String("N")) return QStringLiteral("Non");
    return v;
}

QString MainQueries::ChampDateGetText(const db::Field& field) {
    if (field.IsNull()) return QString();
    // FormatDateCourt is the global that TdmMain::InitFormatDate loads from the base, so the
    // display follows the base's setting.
    return formatDate(field.AsDate(), FormatDateCourt);
}

QString MainQueries::ChampMontantGetText(const db::Field& field) {
    if (field.IsNull()) return QString();
    return MontantToStr(field.AsCurrency());
}

QString MainQueries::ChampEditeGetText(const db::Field& field) {
    // Null and "N" both mean still to be printed. Every other value, an empty one included, shows
    // as printed, and the comparison is on the capital letter only.
    if (field.IsNull() || rightTrimmed(field.AsString()) == QLatin1String("N"))
        return QStringLiteral("A éditer");
    return QStringLiteral("Edité");
}

QString MainQueries::ChampRenseigneGetText(const db::Field& field) {
    // Only the presence of a value counts, not its content: a field that is empty but not null
    // shows "O".
    return field.IsNull() ? QString() : QStringLiteral("O");
}

// ---- state of the establishment ----

bool MainQueries::ExisteBrouillard() {
    // A draft here is an entry without a number, null and 0 being treated alike. The two variants
    // below look at the missing validation date instead.
    return logged(LogForm::ErrorWithDetail, kLectureEcritures, "ExisteBrouillard", [&] {
        return db::Exists(TdmModeleModule::RequiredConnection(), QStringLiteral("SELECT 1 FROM ECRITURES WHERE ETABLISSEMENT_ID = :e "
                                          "AND (NUMERO_ECRITURE IS NULL OR NUMERO_ECRITURE = 0) LIMIT 1"),
                           {{QStringLiteral("e"), etabId()}});
    });
}

namespace {

// `valeurs` is the code compared with the VALEURS column, "G" or "I" in the callers. There is no
// logging here because both callers already run it inside logged(), under their own name.
bool brouillardDe(const QString& etab, const char* valeurs) {
    return db::Exists(TdmModeleModule::RequiredConnection(), QStringLiteral("SELECT 1 FROM ECRITURES WHERE ETABLISSEMENT_ID = :e AND VALEURS = :v "
                                      "AND DATE_VALIDATION IS NULL LIMIT 1"),
                       {{QStringLiteral("e"), etab}, {QStringLiteral("v"), QString::fromLatin1(valeurs)}});
}

}  // namespace

bool MainQueries::ExisteBrouillardGeneral() {
    return logged(LogForm::ErrorWithDetail, kLectureEcritures, "ExisteBrouillardGeneral",
                  [&] { return brouillardDe(etabId(), "G"); });
}

bool MainQueries::ExisteBrouillardInactif() {
    return logged(LogForm::ErrorWithDetail, kLectureEcritures, "ExisteBrouillardInactif",
                  [&] { return brouillardDe(etabId(), "I"); });
}

// In this table the establishment is held in ETSNUM, which is compared with the same identifier as
// ETABLISSEMENT_ID elsewhere.
bool MainQueries::ExisteOpeBudAValider() {
    return logged(LogForm::ErrorWithDetail, kLectureEcritures, "ExisteOpeBudAValider", [&] {
        return db::Exists(TdmModeleModule::RequiredConnection(), QStringLiteral("SELECT 1 FROM OPERATIONS_BUDGETAIRES WHERE ETSNUM = :e "
                                          "AND DATE_VALIDATION IS NULL LIMIT 1"),
                           {{QStringLiteral("e"), etabId()}});
    });
}

// COALESCE and TRIM make null, empty and blank states equal. This method and ExisteOpeBudSansEtat
// therefore divide the unvalidated operations between them with no overlap, but both can be true
// when the establishment has some of each.
bool MainQueries::ExisteOpeBudAvecEtat() {
    return logged(LogForm::ErrorWithDetail, kLectureEcritures, "ExisteOpeBudAvecEtat", [&] {
        return db::Exists(TdmModeleModule::RequiredConnection(), 
            QStringLiteral("SELECT 1 FROM OPERATIONS_BUDGETAIRES WHERE ETSNUM = :e "
                           "AND DATE_VALIDATION IS NULL AND TRIM(COALESCE(ETAT_ECRITURE, '')) <> '' LIMIT 1"),
            {{QStringLiteral("e"), etabId()}});
    });
}

bool MainQueries::ExisteOpeBudSansEtat() {
    return logged(LogForm::ErrorWithDetail, kLectureEcritures, "ExisteOpeBudSansEtat", [&] {
        return db::Exists(TdmModeleModule::RequiredConnection(), 
            QStringLiteral("SELECT 1 FROM OPERATIONS_BUDGETAIRES WHERE ETSNUM = :e "
                           "AND DATE_VALIDATION IS NULL AND TRIM(COALESCE(ETAT_ECRITURE, '')) = '' LIMIT 1"),
            {{QStringLiteral("e"), etabId()}});
    });
}

bool MainQueries::ExisteOpeBudEnAttente() {
    // The same test under another name: a failure is logged as ExisteOpeBudAValider.
    return ExisteOpeBudAValider();
}

bool MainQueries::ExistePaiementsEnAttente() {
    // On the base of a previous exercise the answer is no, without a query.
    if (!ExerciceCourant) return false;
    return logged(LogForm::ErrorWithDetail, QStringLiteral("Erreur à la lecture des Paiements"),
                  "ExistePaiementsEnAttente", [&] {
                      // The three tables are searched for the whole base, not for one
                      // establishment. LIMIT applies to the whole union, and UNION ALL spares a
                      // removal of duplicates that an existence test does not need.
                      return db::Exists(TdmModeleModule::RequiredConnection(), QStringLiteral(
                          "SELECT 1 FROM PAIEMENTS_EXTERNES WHERE DATE_VALIDATION IS NULL "
                          "UNION ALL SELECT 1 FROM PAIEMENTS_MANUELS WHERE DATE_VALIDATION IS NULL "
                          "UNION ALL SELECT 1 FROM LIGNES_PAIEMENTS WHERE DATE_VALIDATION IS NULL LIMIT 1"));
                  });
}

// True when the establishment has no service with UTILISATION 'D' that is visible to the
// accountant. An error is logged and answered with false, so false means either that a service was
// found or that the read failed.
bool MainQueries::Services_Vide() {
    try {
        return !db::Exists(TdmModeleModule::RequiredConnection(), 
            QStringLiteral("SELECT 1 FROM SERVICES S "
                           "JOIN SERVICES_REFERENCES SR ON SR.SERVICE_REFERENCE_ID = S.SERVICE_REFERENCE_ID "
                           "WHERE SR.ETABLISSEMENT_ID = :e AND S.UTILISATION = 'D' "
                           "AND S.VISIBLE_COMPTABLE = 'O' LIMIT 1"),
            {{QStringLiteral("e"), etabId()}});
    } catch (const std::exception& e) {
        ProgramLog(
            'E', LongLogPrefix() + QStringLiteral("erreur à l'ouverture de la requête TdmMain.Services_Vide"),
            errorText(e));
        return false;
    }
}

namespace {

// Shared by the six questions on PASSATIONS, each giving its own SQL with the single parameter :e.
// The callers evaluate etabId() before coming here, so a missing establishment is thrown without a
// log line, whereas the methods that call etabId() inside logged() do log it.
bool passation(const QString& sql, const QString& etab, const char* method) {
    return logged(LogForm::ErrorWithDetail, kLecturePassations, method, [&] {
        return db::Exists(TdmModeleModule::RequiredConnection(), sql, {{QStringLiteral("e"), etab}});
    });
}

}  // namespace

bool MainQueries::ExistePassationNonValider() {
    return passation(
        QStringLiteral("SELECT 1 FROM PASSATIONS WHERE ETABLISSEMENT_ID = :e AND VALIDEE = 'N' LIMIT 1"),
        etabId(), "ExistePassationNonValider");
}

// Looks for records already validated whose grouping is not finished. As VALIDEE must be 'O' here
// and 'N' in ExistePassationNonValider, one record cannot answer both.
bool MainQueries::ExistePassationEnCoursRegroupement() {
    return passation(
        QStringLiteral("SELECT 1 FROM PASSATIONS WHERE ETABLISSEMENT_ID = :e AND PASS_GRP_TERM = 'N' "
                       "AND VALIDEE = 'O' LIMIT 1"),
        etabId(), "ExistePassationEnCoursRegroupement");
}

bool MainQueries::ExistePassationOuvertureEtabEnCours() {
    // The comparison is `<>`: the question is about all the other establishments, not the selected
    // one.
    return passation(QStringLiteral("SELECT 1 FROM PASSATIONS WHERE ETABLISSEMENT_ID <> :e AND MOTIF = 'O' "
                                    "AND VALIDEE = 'N' LIMIT 1"),
                     etabId(), "ExistePassationOuvertureEtabEnCours");
}

// Same reason code 'A' as ExistePassationEtabChgCarteCompta, but for the other establishments;
// that one looks at the selected establishment only.
bool MainQueries::ExistePassationChgCarteComptaEnCours() {
    return passation(QStringLiteral("SELECT 1 FROM PASSATIONS WHERE ETABLISSEMENT_ID <> :e AND MOTIF = 'A' "
                                    "AND VALIDEE = 'N' LIMIT 1"),
                     etabId(), "ExistePassationChgCarteComptaEnCours");
}

bool MainQueries::ExistePassationEtabChgAgentCompta() {
    return passation(QStringLiteral("SELECT 1 FROM PASSATIONS WHERE ETABLISSEMENT_ID = :e AND MOTIF = 'C' "
                                    "AND VALIDEE = 'N' LIMIT 1"),
                     etabId(), "ExistePassationEtabChgAgentCompta");
}

bool MainQueries::ExistePassationEtabChgCarteCompta() {
    return passation(QStringLiteral("SELECT 1 FROM PASSATIONS WHERE ETABLISSEMENT_ID = :e AND MOTIF = 'A' "
                                    "AND VALIDEE = 'N' LIMIT 1"),
                     etabId(), "ExistePassationEtabChgCarteCompta");
}

// The mere presence of a row in COMPTES_FINANCIERS for the establishment is the answer; its state
// is not examined.
bool MainQueries::isVureEnCours() {
    return logged(
        LogForm::ErrorWithDetail, QStringLiteral("Erreur à la lecture des Comptes_Financiers"),
        "isVureEnCours", [&] {
            return db::Exists(TdmModeleModule::RequiredConnection(), 
                QStringLiteral("SELECT 1 FROM COMPTES_FINANCIERS WHERE ETABLISSEMENT_ID = :e LIMIT 1"),
                {{QStringLiteral("e"), etabId()}});
        });
}

bool MainQueries::ExisteCCP() {
    return logged(LogForm::ErrorWithDetail, QStringLiteral("Erreur à la lecture des agences"), "ExisteCCP",
                  [&] {
                      return db::Exists(TdmModeleModule::RequiredConnection(), 
                          QStringLiteral("SELECT 1 FROM AGENCES WHERE AGENCE_ID = :e AND CCP_ID IS NOT NULL"),
                          {{QStringLiteral("e"), etabId()}});
                  });
}

// Exactly three terms are required: two or four both give false. RechercheTrimestre likewise reads
// three at most.
bool MainQueries::IsTrimestreRenseigne() {
    return logged(LogForm::WarningWithError,
                  QStringLiteral("Erreur lors de la vérification du nombre de trimestres \r"),
                  "IsTrimestreRenseigne",
                  [] { return db::ScalarInteger(TdmModeleModule::RequiredConnection(), QStringLiteral("SELECT COUNT(*) FROM TRIMESTRES")) == 3; });
}

// Covers the whole base. CreanceEnAttenteNonTrouve asks the same for one establishment and one
// origin, and tells the user.
bool MainQueries::ExisteCreancesEnAttente() {
    return logged(
        LogForm::WarningWithError,
        QStringLiteral("Erreur lors de la recherche du nombre de créances en attente \r"),
        "ExisteCreancesEnAttente",
        [] { return db::Exists(TdmModeleModule::RequiredConnection(), QStringLiteral("SELECT 1 FROM CREANCES WHERE EN_ATTENTE = 'O' LIMIT 1")); });
}

bool MainQueries::IsCpteBordRenseigne() {
    return logged(
        LogForm::WarningWithError, QStringLiteral("Erreur lors de la recherche des bordereaux chèques.\r"),
        "IsCpteBordRenseigne", [] {
            return db::Exists(TdmModeleModule::RequiredConnection(), 
                QStringLiteral("SELECT 1 FROM BORDEREAUX_CHEQUES WHERE COMPTE_CG_ID IS NOT NULL LIMIT 1"));
        });
}

bool MainQueries::menuTransfertEncaisActif() {
    return logged(
        LogForm::WarningWithError,
        QStringLiteral(
            "Erreur lors de vérification des lignes d'encaissements pour affichage du menu transfert"),
        "menuTransfertEncaisActif", [] {
            return db::Exists(TdmModeleModule::RequiredConnection(), 
                QStringLiteral("SELECT 1 FROM LIGNES_ENCAISSEMENTS WHERE RECETTE_EXTERNE = 'O' "
                               "AND FICHE_ETAB_ID IS NOT NULL LIMIT 1"));
        });
}

// Not wrapped in logged(): a database error reaches the caller without a log line from here. The
// same holds for the other plain existence tests below.
bool MainQueries::ExisteExperimentateur() {
    return db::Exists(TdmModeleModule::RequiredConnection(), 
        QStringLiteral("SELECT 1 FROM EXPERIMENTATEURS X "
                       "JOIN ETABLISSEMENTS E ON E.ETABLISSEMENT_ID = X.ETABLISSEMENT_ID "
                       "WHERE E.COMPTA_GENE = 'O' LIMIT 1"));
}

bool MainQueries::ExisteEtabPrelevement() {
    return db::Exists(TdmModeleModule::RequiredConnection(), 
        QStringLiteral("SELECT 1 FROM ETABLISSEMENTS WHERE COMPTA_GENE = 'O' AND PRELEVEMENT = 'O' LIMIT 1"));
}

bool MainQueries::ExisteEtabTelepaiement() {
    return db::Exists(TdmModeleModule::RequiredConnection(), QStringLiteral(
        "SELECT 1 FROM ETABLISSEMENTS WHERE COMPTA_GENE = 'O' AND TELEPAIEMENT = 'O' LIMIT 1"));
}

// PRELEVEMENT must be 'N' exactly; an establishment where it is null is not counted.
bool MainQueries::ExisteDebiteursSansPrelevement() {
    return db::Exists(TdmModeleModule::RequiredConnection(), 
        QStringLiteral("SELECT 1 FROM DEBITEURS D "
                       "JOIN ETABLISSEMENTS E ON E.ETABLISSEMENT_ID = D.ETABLISSEMENT_ID "
                       "WHERE E.COMPTA_GENE = 'O' AND E.PRELEVEMENT = 'N' LIMIT 1"));
}

// Works from the globals alone, without a query, so InitConstantes must have run. For code 'T' the
// exercise decides, 2008 being the first accepted. Otherwise the working date decides: 31 August
// 2007 is refused and 1 September 2007 is accepted.
bool MainQueries::PrelevementPossible() const {
    if (CodeMetropole == QLatin1Char('T')) return AnneeExercice > 2007;
    return DateTravail > QDate(2007, 8, 31);
}

// Asks for a counter-example, so a base with no establishment in general accounting answers true.
bool MainQueries::TypesStructureRenseignes() {
    return !db::Exists(TdmModeleModule::RequiredConnection(), QStringLiteral(
        "SELECT 1 FROM ETABLISSEMENTS WHERE COMPTA_GENE = 'O' AND TYPE_STRUCTURE IS NULL LIMIT 1"));
}

// Concerns only structures of type 3, the type EstBudgetAnnexe tests. One missing account among
// the three, in one establishment, gives false; with no such structure the answer is true.
bool MainQueries::ComptesAnnexesRenseignes() {
    return !db::Exists(TdmModeleModule::RequiredConnection(), 
        QStringLiteral("SELECT 1 FROM ETABLISSEMENTS WHERE COMPTA_GENE = 'O' AND TYPE_STRUCTURE = 3 "
                       "AND (COMPTE_ETJUM_ID IS NULL OR COMPTE_LIAISON_ETJUM_ID IS NULL "
                       "OR COMPTE_SACD IS NULL) LIMIT 1"));
}

// Lines of origin 'BE' on accounts starting with 5 or 185, and on 890 and 863, are ignored. A line
// on 512 or 1851 therefore leaves the answer true, while one on 411 makes it false.
bool MainQueries::AucuneRepriseBilanEntree() {
    return !db::Exists(TdmModeleModule::RequiredConnection(), QStringLiteral("SELECT 1 FROM LIGNES_ECRITURES L "
                                       "JOIN ECRITURES E ON E.ECRITURE_ID = L.ECRITURE_ID "
                                       "JOIN COMPTES_CG C ON C.COMPTE_CG_ID = L.COMPTE_CG_ID "
                                       "WHERE E.ETABLISSEMENT_ID = :e AND E.ORIGINE = 'BE' "
                                       "AND C.NUMERO NOT LIKE '5%' AND C.NUMERO NOT LIKE '185%' "
                                       "AND C.NUMERO NOT IN ('890', '863') LIMIT 1"),
                        {{QStringLiteral("e"), etabId()}});
}

bool MainQueries::IsNomenclatureVerrouillee() {
    return logged(LogForm::InfoWithDetail,
                  QStringLiteral("Erreur à la vérification de l'état des nomenclatures"),
                  "IsNomenclatureVerrouillee", [] {
                      auto q = db::OpenStatement(TdmModeleModule::RequiredConnection(), QStringLiteral(
                          "SELECT NOMENCLATURE_REFERENCE, NOMENCLATURE_VERROUILLEE FROM CONSTANTES LIMIT 1"));
                      // Without a row in CONSTANTES the nomenclature counts as unlocked.
                      if (q->IsEmpty()) return false;
                      const auto isO = [&](int i) {
                          return !q->Fields(i).IsNull() &&
                                 q->Fields(i).AsString().trimmed().toUpper() == QLatin1String("O");
                      };
                      // Either flag is enough: a reference nomenclature is treated as locked even
                      // when its own lock flag is not set.
                      return isO(0) || isO(1);
                  });
}

bool MainQueries::AucunCompteCG() {
    return !db::Exists(TdmModeleModule::RequiredConnection(), QStringLiteral("SELECT 1 FROM COMPTES_CG WHERE ETABLISSEMENT_ID = :e LIMIT 1"),
                        {{QStringLiteral("e"), etabId()}});
}

// Uses the numeric ETAB_ID, not the text identifier of the other queries. The table has to be
// rebuilt in two cases: it has no row for this establishment, or one of its rows points to an
// account of an establishment outside general accounting. The first case is tested alone, because
// the second query finds nothing in an empty table and would answer no.
bool MainQueries::ComptesMouvementesARefaire() {
    const int etabNum = etab().ETAB_ID;
    if (!db::Exists(TdmModeleModule::RequiredConnection(), QStringLiteral("SELECT 1 FROM COMPTES_MOUVEMENTES WHERE ETAB_ID = :n LIMIT 1"),
                     {{QStringLiteral("n"), etabNum}}))
        return true;
    return db::Exists(TdmModeleModule::RequiredConnection(), QStringLiteral("SELECT 1 FROM COMPTES_MOUVEMENTES M "
                                      "JOIN COMPTES_CG C ON C.COMPTE_CG_ID = M.COMPTE_CG_ID "
                                      "JOIN ETABLISSEMENTS E ON E.ETABLISSEMENT_ID = C.ETABLISSEMENT_ID "
                                      "WHERE M.ETAB_ID = :n AND E.COMPTA_GENE = 'N' LIMIT 1"),
                       {{QStringLiteral("n"), etabNum}});
}

// The joins are inner, so everything must be present at once: budget accounting on the
// establishment, an operation of origin 'I', and its OPERATIONS_BI row marked 'E'. Anything
// missing gives false.
bool MainQueries::IsBudgetExecutoire() {
    return db::Exists(TdmModeleModule::RequiredConnection(), 
        QStringLiteral("SELECT 1 FROM ETABLISSEMENTS E "
                       "JOIN OPERATIONS O ON O.ETABLISSEMENT_ID = E.ETABLISSEMENT_ID AND O.ORIGINE = 'I' "
                       "JOIN OPERATIONS_BI B ON B.OPERATION_ID = O.OPERATION_ID "
                       "WHERE E.ETABLISSEMENT_ID = :e AND E.COMPTA_BUD = 'O' "
                       "AND B.PROVISOIRE_EXECUTOIRE = 'E' LIMIT 1"),
        {{QStringLiteral("e"), etabId()}});
}

// ---- services with arguments ----

int MainQueries::ExisteCreancesSRHAnnexe() {
    // The result is the number of the first test that finds a row, from 5 down to 1, and 0 when
    // none does. The order is part of the meaning: supports that have both direct debit (5) and
    // debtors (4) give 5, so callers see only the highest level reached.
    return logged(
        LogForm::InfoWithDetail, QStringLiteral("Erreur à la vérification de l'existence de créances SRH"),
        "ExisteCreancesSRHAnnexe", [] {
            // Support establishments of catering budget annexes kept in general accounting.
            const QString supports = QStringLiteral(
                "SELECT S.SUPPORT_ID FROM SACD_SUPPORTS S "
                "JOIN ETABLISSEMENTS A ON A.ETABLISSEMENT_ID = S.SACD_ID "
                "WHERE A.TYPE_SRH = 'O' AND A.COMPTA_GENE = 'O'");
            // `supports` is a fixed subquery repeated in each test. It is joined in as text and
            // contains no outside value, so there is no parameter to bind.
            if (db::Exists(TdmModeleModule::RequiredConnection(), QStringLiteral("SELECT 1 FROM ETABLISSEMENTS WHERE PRELEVEMENT = 'O' AND "
                                           "ETABLISSEMENT_ID IN (") +
                            supports + QStringLiteral(") LIMIT 1")))
                return 5;
            if (db::Exists(TdmModeleModule::RequiredConnection(), QStringLiteral("SELECT 1 FROM DEBITEURS WHERE ETABLISSEMENT_ID IN (") + supports +
                            QStringLiteral(") LIMIT 1")))
                return 4;
            if (db::Exists(TdmModeleModule::RequiredConnection(), QStringLiteral("SELECT 1 FROM TARIFS_PRELEVEMENTS WHERE ETABLISSEMENT_ID IN (") +
                            supports + QStringLiteral(") LIMIT 1")))
                return 3;
            if (db::Exists(TdmModeleModule::RequiredConnection(), 
                    QStringLiteral("SELECT 1 FROM ECHEANCES_PRELEVEMENTS WHERE ETABLISSEMENT_ID IN (") +
                    supports + QStringLiteral(") LIMIT 1")))
                return 2;
            // Counts a claim of origin 1 that has no collection line yet and has a version on a
            // suitable account. Function 'FRSCO' is enough by itself; 'CRCON' also needs a pupil
            // number and a blank NATURE. A 'CRCON' claim without a pupil number is passed over.
            if (db::Exists(TdmModeleModule::RequiredConnection(), QStringLiteral(
                                "SELECT 1 FROM CREANCES C WHERE C.ORIGINE = 1 AND C.ETABLISSEMENT_ID IN (") +
                            supports +
                            QStringLiteral(
                                ") AND NOT EXISTS (SELECT 1 FROM LIGNES_ENCAISSEMENTS L WHERE L.CREANCE_ID = "
                                "C.CREANCE_ID) "
                                "AND EXISTS (SELECT 1 FROM VERSIONS_CREANCES V "
                                "  JOIN COMPTES_CG G ON G.COMPTE_CG_ID = V.COMPTE_CG_ID "
                                "  JOIN FONCTION_COMPTE F ON F.COMPTE_REFERENCE_ID = G.COMPTE_REFERENCE_ID "
                                "  WHERE V.CREANCE_ID = C.CREANCE_ID AND (F.FONCTION_ID = 'FRSCO' OR "
                                "  (F.FONCTION_ID = 'CRCON' AND TRIM(COALESCE(C.NUMERO_ELEVE, '')) <> '' "
                                "   AND TRIM(COALESCE(C.NATURE, '')) = ''))) LIMIT 1")))
                return 1;
            return 0;
        });
}

// True means nothing is pending. False has two causes, each already shown to the user here:
// pending claims, or a failed read, which is logged and brings message 334. The exception stops
// here, so the caller has only the result to test.
bool MainQueries::CreanceEnAttenteNonTrouve(const QString& etablissementId, int origine) {
    try {
        if (!db::Exists(TdmModeleModule::RequiredConnection(), QStringLiteral("SELECT 1 FROM CREANCES WHERE ETABLISSEMENT_ID = :e AND ORIGINE = :o "
                                        "AND EN_ATTENTE = 'O' LIMIT 1"),
                         {{QStringLiteral("e"), etablissementId}, {QStringLiteral("o"), origine}}))
            return true;
        MessageDlgQOR(QStringLiteral("Vous n'avez pas traité les créances en attente."), mtWarning, mbOKOnly,
                      0);
        return false;
    } catch (const std::exception& e) {
        ProgramLog('E', LogPrefix() + QStringLiteral("Erreur lors de la recherche des créances en attente"),
                   errorText(e) + QStringLiteral(" TdmMain.CreanceEnAttenteNonTrouve"));
        dm_.GetMessage(334);
        return false;
    }
}

// Reads the first three terms by start date, then moves on while the date has reached the next
// start. With starts on 1 September, 1 January and 1 April, 15 February stops at the second, and 1
// April itself belongs to the third. A date before the first start gives the first term, and one
// after the last start gives the last.
int MainQueries::RechercheTrimestre(const QDate& date) {
    return logged(LogForm::WarningWithError, QStringLiteral("Echec à la lecture du trimestre."),
                  "RechercheTrimestre", [&] {
                      auto q = db::OpenStatement(TdmModeleModule::RequiredConnection(), QStringLiteral(
                          "SELECT TRIMESTRE_ID, DEBUT FROM TRIMESTRES ORDER BY DEBUT LIMIT 3"));
                      // 0 stands for no term at all. The return is also needed because the code
                      // below reads terms[i] without a further test.
                      if (q->IsEmpty()) return 0;
                      std::vector<std::pair<int, QDate>> terms;
                      for (q->First(); !q->Eof(); q->Next())
                          terms.emplace_back(q->Fields(0).AsInteger(), q->Fields(1).AsDate());
                      // A date belongs to a term until the next term's start.
                      std::size_t i = 0;
                      while (i + 1 < terms.size() && date >= terms[i + 1].second) ++i;
                      return terms[i].first;
                  });
}

QString MainQueries::NomTable(TableVidable table) {
    switch (table) {
        case TableVidable::AutoriseCompte:
            return QStringLiteral("AUTORISE_COMPTE");
        case TableVidable::FonctionCompte:
            return QStringLiteral("FONCTION_COMPTE");
        case TableVidable::EgalitesCredits:
            return QStringLiteral("EGALITES_CREDITS");
        case TableVidable::EgalitesDebits:
            return QStringLiteral("EGALITES_DEBITS");
    }
    // Reached only by a value outside the enumeration, such as a cast integer. A new entry needs
    // its own case above.
    throw EQorError(QStringLiteral("Table inconnue"));
}

// The caller must hold an open transaction, so the deletion can still be rolled back. DELETE fits
// this, whereas TRUNCATE commits implicitly in MySQL. The check runs inside logged(), so a refusal
// for lack of a transaction is logged too.
void MainQueries::ViderTable(TableVidable table) {
    const QString name = NomTable(table);
    logged(LogForm::InfoWithDetail, QStringLiteral("Erreur à l'effacement de la table ") + name, "ViderTable",
           [&] {
               requireTransaction("ViderTable");
               // The name comes from the fixed list above, never from a user.
               db::Run(TdmModeleModule::RequiredConnection(), QStringLiteral("DELETE FROM ") + name);
           });
}

// The establishment's own accounts may share the number; only a use elsewhere makes the answer
// false. COALESCE matters for accounts with no establishment: a comparison with NULL is never
// true, so without it such an account would be overlooked.
bool MainQueries::IsICSUnique(const QString& ics) {
    return logged(LogForm::InfoWithDetail, QStringLiteral("Erreur à la vérification de l'unicité de l'ICS"),
                  "IsICSUnique", [&] {
                      return !db::Exists(TdmModeleModule::RequiredConnection(), QStringLiteral("SELECT 1 FROM COMPTES_DEPOTS WHERE ICS = :ics "
                                                         "AND COALESCE(ETABLISSEMENT_ID, '') <> :e LIMIT 1"),
                                          {{QStringLiteral("ics"), ics}, {QStringLiteral("e"), etabId()}});
                  });
}

// Looks at mandates in state 'A' held by debtors of the establishment, and also by debtors of the
// annex budgets attached to it as principal budget.
bool MainQueries::ExisteDebiteurMandatEnCours() {
    return logged(
        LogForm::InfoWithDetail,
        QStringLiteral("Erreur à la vérification de l'existence de mandats en cours"),
        "ExisteDebiteurMandatEnCours", [&] {
            return db::Exists(TdmModeleModule::RequiredConnection(), 
                QStringLiteral(
                    "SELECT 1 FROM DEBITEURS D JOIN MANDATS_SEPA M ON M.DEBITEUR_ID = D.DEBITEUR_ID "
                    "WHERE M.ETAT = 'A' AND (D.ETABLISSEMENT_ID = :e OR D.ETABLISSEMENT_ID IN "
                    "(SELECT BUDGET_ANNEXE FROM BUDGETS_ANNEXES WHERE BUDGET_PRINCIPAL = :e)) LIMIT 1"),
                {{QStringLiteral("e"), etabId()}});
        });
}

// Three cases: an annex budget, another establishment, or a blank identifier, which asks about all
// establishments. The identifier is trimmed first so that one made of spaces counts as blank.
bool MainQueries::ExisteTelepaiement(const QString& etablissementId) {
    const QString id = etablissementId.trimmed();
    // For an annex budget the TELEPAIEMENT flag is read on a support establishment, not on the
    // annex itself. The annex must still have an account of its own with the flag set. The
    // emptiness test comes first and spares the EstBudgetAnnexe query.
    if (!id.isEmpty() && EstBudgetAnnexe(id)) {
        return db::Exists(TdmModeleModule::RequiredConnection(), 
            QStringLiteral("SELECT 1 FROM COMPTES_CG WHERE ETABLISSEMENT_ID = :e AND TELEPAIEMENT = 'O' "
                           "AND EXISTS (SELECT 1 FROM SACD_SUPPORTS S "
                           "  JOIN ETABLISSEMENTS E ON E.ETABLISSEMENT_ID = S.SUPPORT_ID "
                           "  WHERE S.SACD_ID = :e AND E.TELEPAIEMENT = 'O') LIMIT 1"),
            {{QStringLiteral("e"), id}});
    }
    // A blank :e makes the first condition true for every row. The two last conditions together
    // require 'O' on both the account and its establishment.
    return db::Exists(TdmModeleModule::RequiredConnection(), QStringLiteral("SELECT 1 FROM COMPTES_CG C "
                                      "JOIN ETABLISSEMENTS E ON E.ETABLISSEMENT_ID = C.ETABLISSEMENT_ID "
                                      "WHERE (:e = '' OR C.ETABLISSEMENT_ID = :e) "
                                      "AND C.TELEPAIEMENT = E.TELEPAIEMENT AND E.TELEPAIEMENT = 'O' LIMIT 1"),
                       {{QStringLiteral("e"), id}});
}

bool MainQueries::EstBudgetAnnexe(const QString& etablissementId) {
    return db::Exists(TdmModeleModule::RequiredConnection(), 
        QStringLiteral("SELECT 1 FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = :e AND TYPE_STRUCTURE = 3"),
        {{QStringLiteral("e"), etablissementId}});
}

// If several categories are marked as default, the one with the lowest identifier is taken, so the
// answer does not vary between calls.
int MainQueries::GetCategorieRevenuDefaut() {
    return db::ScalarInteger(TdmModeleModule::RequiredConnection(), 
        QStringLiteral("SELECT CATEGORIE_REVENU_ID FROM CATEGORIES_REVENUS WHERE DEFAUT = 'O' ORDER BY "
                       "CATEGORIE_REVENU_ID LIMIT 1"));
}

bool MainQueries::IsCategorieRevenu(const QString& etablissementId) {
    return db::Exists(TdmModeleModule::RequiredConnection(), 
        QStringLiteral("SELECT 1 FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = :e AND CATEGORIE_REVENU = 'O'"),
        {{QStringLiteral("e"), etablissementId}});
}

// All three accounts must be set; one null among them gives false, as does an unknown
// establishment.
bool MainQueries::ComptesPrelevementRenseignes(const QString& etablissementId) {
    return db::Exists(TdmModeleModule::RequiredConnection(), QStringLiteral("SELECT 1 FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = :e "
                                      "AND COMPTE_PRLVT IS NOT NULL AND COMPTE_REJET_PRLVT IS NOT NULL "
                                      "AND COMPTE_PAIEMENT IS NOT NULL"),
                       {{QStringLiteral("e"), etablissementId}});
}

QString MainQueries::GetUrlBarvel() {
    // The department is the first three characters of AGENCE_ID. One starting with "620" is looked
    // up as "02A" and one with "720" as "02B"; any other prefix is used as it is.
    QString departement = etab().AGENCE_ID.left(3);
    // Corsica's two departments are numbered 620 and 720 in establishment codes.
    if (departement == QLatin1String("620"))
        departement = QStringLiteral("02A");
    else if (departement == QLatin1String("720"))
        departement = QStringLiteral("02B");
    auto q = db::OpenStatement(TdmModeleModule::RequiredConnection(), QStringLiteral("SELECT URLBARVEL FROM DEPARTEMENTS WHERE DEPARTEMENT_ID = :d"),
                       {{QStringLiteral("d"), departement}});
    // An unknown department and a department without an address both give an empty string, so the
    // caller has a single case to test.
    if (q->IsEmpty() || q->Fields(0).IsNull()) return QString();
    return q->Fields(0).AsString();
}

void MainQueries::ConnecterRequete(db::Query& query) {
    query.SetConnection(TdmModeleModule::MainConnection());
}

void MainQueries::FermerRequete(db::Dataset& dataset) {
    // Closing a dataset that is not open does nothing, so callers need not keep track of its
    // state.
    if (dataset.Active()) dataset.Close();
}

// The paths are kept for the whole process, so a new call affects every MainQueries object. The
// files are not opened here; a wrong path shows up only when one is read.
void MainQueries::SetFichiersCertificat(const QString& certificat, const QString& cle) {
    g_certificat = certificat;
    g_cleCertificat = cle;
}

namespace {

// With `ownerOnly` the file is refused before it is opened if the group or others may read or
// write it: mode 0600 passes, 0640 does not. A missing file skips that test and fails on opening,
// so its message is about reading and not about permissions. The paths are read at each call, with
// no copy kept here.
QByteArray readFile(const QString& path, bool ownerOnly) {
    if (path.trimmed().isEmpty()) throw EQorError(QStringLiteral("Fichier de certificat non paramétré"));
    QFile file(path);
    if (ownerOnly) {
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                QFileDevice::ReadOther | QFileDevice::WriteOther;
        if (file.exists() && (file.permissions() & others) != 0)
            throw EQorError(QStringLiteral("Le fichier ") + path +
                            QStringLiteral(" ne doit être lisible que par son propriétaire"));
    }
    if (!file.open(QIODevice::ReadOnly))
        throw EQorError(QStringLiteral("Lecture impossible du fichier ") + path);
    return file.readAll();
}

}  // namespace

QByteArray MainQueries::GetCertificat() {
    return readFile(g_certificat, false);
}

QByteArray MainQueries::GetCleCertificat() {
    // The private key has to be restricted to its owner; the certificate, which is meant to be
    // shown to others, is read without that condition.
    return readFile(g_cleCertificat, true);
}

// ---- chart of accounts ----


}  // namespace qor
