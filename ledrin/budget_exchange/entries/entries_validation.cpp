// The validation run of the confirmed automatic entries. Only undated entries are read, so that a
// slip or certificate already written by an earlier run (or earlier in this one) is never written
// twice; only decided entries are dated, so that an undecided one stays waiting for a later run.
#include "ledrin/budget_exchange/entries/entries_validation.h"

#include <algorithm>
#include <map>

#include "framework/exceptions.h"
#include "framework/main_data_module.h"
#include "framework/transaction_guard.h"
#include "ledrin/budget_exchange/entries/waiting_entries.h"
#include "ledrin/ledger/accounting_entries.h"
#include "platform/db/statement.h"

namespace qor::ledrin::budget_exchange {

namespace {

// The text goes through fromUtf8, so SQL fragments and accented messages can both be passed as
// plain literals.
QString L(const char* s) { return QString::fromUtf8(s); }
// The three states that count as a decision. dater appends this test as the last condition of its
// UPDATE, so entries refused on a slip are dated together with the confirmed ones.
const QString kDecidees = QStringLiteral("ETAT_ECRITURE IN ('OK','RC','RA')");

// Keeps a NULL account apart from a real id. The accounts stay optional up to exiger, which turns
// a missing one into a refusal naming the document.
std::optional<std::int64_t> idOuRien(db::Query& q, int col) {
    if (q.Fields(col).IsNull()) return std::nullopt;
    return q.Fields(col).AsLargeInt();
}

// A slip's or certificate's key among those a run dated: column, kind, value.
QString cleDatee(const QString& colonne, const QString& valeur, const QString& code) {
    // For slip 12 of kind MD the key is "BORD/MD/12". The value comes last because it is the one
    // free part: a slash inside it cannot be confused with the column or the kind. dater and
    // pieceDatee must both build their keys here.
    return colonne + QLatin1Char('/') + code + QLatin1Char('/') + valeur;
}

}  // namespace

// Builds an SQL condition, not a result. compte is an SQL expression, such as the column
// o.COMPTE_PAIEMENT_ID, and arg puts it in all three places marked %1. The condition holds when
// the account has function PMTC or PMTO, has neither VIRFD nor PMLPO, and carries no VIRCO
// authorisation. A NULL account fails the first EXISTS, so it does not qualify.
QString ConditionPaiementImmediat(const QString& compte) {
    return L("EXISTS (SELECT 1 FROM COMPTES_CG p JOIN FONCTION_COMPTE f ON f.COMPTE_REFERENCE_ID = "
             "p.COMPTE_REFERENCE_ID WHERE p.COMPTE_CG_ID = %1 AND f.FONCTION_ID IN ('PMTC','PMTO')) AND NOT EXISTS "
             "(SELECT 1 FROM COMPTES_CG p JOIN FONCTION_COMPTE f ON f.COMPTE_REFERENCE_ID = p.COMPTE_REFERENCE_ID "
             "WHERE p.COMPTE_CG_ID = %1 AND f.FONCTION_ID IN ('VIRFD','PMLPO')) AND NOT EXISTS (SELECT 1 FROM "
             "COMPTES_CG p JOIN AUTORISE_COMPTE a ON a.COMPTE_REFERENCE_ID = p.COMPTE_REFERENCE_ID WHERE "
             "p.COMPTE_CG_ID = %1 AND a.AUTORISATION_ID = 'VIRCO')")
        .arg(compte);
}

TdmValidationEcritureAuto::TdmValidationEcritureAuto(TdmMain& dm, const SessionContext& ctx) : dm_(dm), ctx_(ctx) {}

TdmValidationEcritureAuto::~TdmValidationEcritureAuto() = default;

// Returns an empty string on success, otherwise the reason to show the user. Three transactions
// follow one another: one sets the flag, one does all the work, one releases the flag. The work is
// therefore kept or dropped as a whole, while the flag is already visible to other sessions.
QString TdmValidationEcritureAuto::Executer() {
    const QString flag = QStringLiteral("E");
    // Reset first and filled in again after the commit, so a refused or failed run leaves no
    // reminders from an earlier one.
    rappels_ = {};
    {
        // The session validation of the ledger takes the same flag: neither runs while the other does.
        TransactionGuard t(dm_);
        if (dm_.ExisteFlag(ctx_.etablissementId, flag))
            return QStringLiteral("Une génération d'écritures ou validation de session est déjà en cours. Veuillez ré-essayer");
        // Setting the flag can still fail after the test above, when another workstation takes it
        // in between. Both cases give the user the same explanation, and neither goes on to the
        // work or to the release below, which would free a flag held by someone else.
        if (!dm_.PoserFlag(ctx_.etablissementId, flag))
            return QStringLiteral("Une génération d'écritures ou validation de session est déjà en cours. Veuillez ré-essayer.");
        t.Commit();
    }
    QString raison;
    try {
        TransactionGuard t(dm_);
        ValiderEcritures();
        // The reminders are counted after ValiderEcritures and inside its transaction, so the
        // marks it has just set are included. The first one needs a session outside the current
        // year and the establishment option 'E'; the && chain skips both queries when the year is
        // the current one.
        Rappels r;
        r.extourne = !ctx_.exerciceCourant &&
                     db::ScalarString(dm_.MyConnection(),
                                      QStringLiteral("SELECT PAIEMENT_EX_ANT FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = :e"),
                                      {{QStringLiteral("e"), ctx_.etablissementId}}) == QLatin1String("E") &&
                     CompterExtournesATransferer() > 0;
        r.creances = CompterRecettesACreances() > 0;
        r.externes = CompterRecettesExternes() > 0;
        t.Commit();
        rappels_ = r;
    } catch (const EQorError& e) {
        // These messages are written for the user: exiger and compteTrsrv throw them with the slip
        // or certificate at fault. They are returned unchanged, whereas other exceptions are
        // logged and replaced with a general sentence.
        raison = e.Message();
    } catch (const std::exception& e) {
        dm_.Log('W', QStringLiteral("LEDR : Erreur lors de la validation des écritures automatiques  ") +
                         QString::fromUtf8(e.what()),
                QStringLiteral("TdmValidationEcritureAuto.ValiderEcritures"));
        raison = QStringLiteral("Erreur lors de la validation des écritures automatiques.");
    }
    // Reached after success and after a caught error alike. The work transaction has ended by
    // then, its guard having gone out of scope with the try block, so releasing the flag does not
    // depend on how the work ended.
    TransactionGuard t(dm_);
    dm_.LibererFlag(ctx_.etablissementId, flag);
    t.Commit();
    return raison;
}

namespace {

// The order of the columns is a contract with entree, which reads them by position from 0 to 15.
// The text ends with "AND ", so a condition must follow, and that condition can use the alias o.
const char* const kColonnes =
    "SELECT o.OPERATION_BUDGETAIRE_ID, o.ECRCOD, o.BORD, o.NORD, o.REFECRIT, o.FANUM, o.FANTNUM, o.FRNCERT, "
    "o.SERVCODE, o.FGRSOC, o.TYPDAO, o.COMPTE_PRISE_EN_CHARGE_ID, o.COMPTE_LIAISON_ID, o.COMPTE_PAIEMENT_ID, "
    "o.MONTANT, o.FGHFAC FROM OPERATIONS_BUDGETAIRES o WHERE o.ETSNUM = :e AND ";

// COMPTE_PRISE_EN_CHARGE_ID becomes nature, the account debited when an expense is taken charge
// of. Adding a column in the middle of kColonnes shifts each index after it here.
TdmValidationEcritureAuto::Entree entree(db::Query& q) {
    TdmValidationEcritureAuto::Entree e;
    e.id = q.Fields(0).AsLargeInt();
    e.ecrcod = q.Fields(1).AsString();
    e.bord = q.Fields(2).AsString();
    e.nord = q.Fields(3).AsString();
    e.refecrit = q.Fields(4).AsString();
    e.fanum = q.Fields(5).AsString();
    e.fantnum = q.Fields(6).AsString();
    e.frncert = q.Fields(7).AsString();
    e.servcode = q.Fields(8).AsString();
    e.fgrsoc = q.Fields(9).AsString();
    e.typdao = q.Fields(10).AsString();
    e.nature = idOuRien(q, 11);
    e.liaison = idOuRien(q, 12);
    e.paiement = idOuRien(q, 13);
    e.montant = q.Fields(14).AsCurrency();
    e.fghfac = q.Fields(15).AsCurrency();
    return e;
}

bool parmi(const QString& code, std::initializer_list<const char*> liste) {
    for (const char* c : liste)
        if (code == QLatin1String(c)) return true;
    return false;
}

}  // namespace

// Reads entries for a condition and an order, and locks them until the transaction ends. The order
// matters to callers that pass the result to runs, which groups neighbours.
std::vector<TdmValidationEcritureAuto::Entree> TdmValidationEcritureAuto::lire(const QString& condition,
                                                                               const QString& ordre,
                                                                               const QString& bord,
                                                                               const QString& code) {
    db::NamedValues v{{QStringLiteral("e"), ctx_.etablissementId}};
    // A value is bound just when the condition mentions its marker. :b is a general slot: it holds
    // a slip, a certificate number or, for GenererPaiementVavuv, a date. Because the test is a
    // plain text search, a marker that merely begins with :b or :k would trigger it too.
    if (condition.contains(QLatin1String(":b"))) v.push_back({QStringLiteral("b"), bord});
    if (condition.contains(QLatin1String(":k"))) v.push_back({QStringLiteral("k"), code});
    auto q = db::OpenStatement(dm_.MyConnection(),
                               QString::fromLatin1(kColonnes) + condition + QStringLiteral(" ORDER BY ") + ordre +
                                   QStringLiteral(" FOR UPDATE"),
                               v);
    std::vector<Entree> r;
    for (q->First(); !q->Eof(); q->Next()) r.push_back(entree(*q));
    return r;
}

// Takes the entry again under its current state. It gives nothing when the entry has been refused
// or dated since the list was read, which happens within a run when a certificate refuses its
// dependants or when a slip is written as a whole.
std::optional<TdmValidationEcritureAuto::Entree> TdmValidationEcritureAuto::relire(std::int64_t id) {
    auto q = db::OpenStatement(dm_.MyConnection(),
                               QString::fromLatin1(kColonnes) +
                                   QStringLiteral("o.OPERATION_BUDGETAIRE_ID = :id AND o.ETAT_ECRITURE = 'OK' AND "
                                                  "o.DATE_VALIDATION IS NULL FOR UPDATE"),
                               {{QStringLiteral("e"), ctx_.etablissementId}, {QStringLiteral("id"), static_cast<long long>(id)}});
    if (q->IsEmpty()) return std::nullopt;
    return entree(*q);
}

// Slips (MD, AO, RG) and certificates (MR, RR) are written whole at their first entry. With three
// MD entries on slip 12, the first one writes and dates all three, and the other two are
// recognised here. Other kinds are written one by one and always give false.
bool TdmValidationEcritureAuto::pieceDatee(const Entree& e) const {
    if (parmi(e.ecrcod, {"MD", "AO", "RG"})) return datees_.count(cleDatee(L("BORD"), e.bord, e.ecrcod)) > 0;
    if (parmi(e.ecrcod, {"MR", "RR"})) return datees_.count(cleDatee(L("FRNCERT"), e.frncert, e.ecrcod)) > 0;
    return false;
}

// Tells whether an entry must wait for a certificate not yet handled. RV and MR depend on MR
// certificates, AR and RR on RR ones; other kinds do not wait. A parent stops counting once it is
// dated or refused, which is what lets the waiting entries move on.
bool TdmValidationEcritureAuto::attendCertificat(const Entree& e) {
    const bool mandat = parmi(e.ecrcod, {"RV", "MR"});
    if (!mandat && !parmi(e.ecrcod, {"AR", "RR"})) return false;
    const QString certificat = mandat ? L("MR") : L("RR");
    // Locking reads, as the run's others: the rows as last committed.
    const QString parent = QStringLiteral("JOIN OPERATIONS_BUDGETAIRES p ON p.ETSNUM = :e AND p.ECRCOD = :p AND "
                                          "p.ETAT_ECRITURE = 'OK' AND p.DATE_VALIDATION IS NULL AND ");
    // A certificate is judged on all its confirmed lines, not just on e, since they are written
    // together. The null-safe comparison of FRNCERT leaves out parents in the same certificate;
    // without it a certificate re-imputing its own line would wait for itself.
    if (e.ecrcod == certificat)
        // A confirmed line of the certificate re-imputing a line of another certificate still waiting.
        return db::Exists(dm_.MyConnection(),
                          QStringLiteral("SELECT 1 FROM OPERATIONS_BUDGETAIRES l ") + parent +
                              QStringLiteral("p.FANUM = l.FANTNUM AND NOT (p.FRNCERT <=> l.FRNCERT) WHERE l.ETSNUM = :e2 "
                                             "AND l.ECRCOD = :p2 AND l.FRNCERT = :c AND l.ETAT_ECRITURE = 'OK' AND "
                                             "l.DATE_VALIDATION IS NULL LIMIT 1 FOR UPDATE"),
                          {{QStringLiteral("e"), ctx_.etablissementId},
                           {QStringLiteral("p"), certificat},
                           {QStringLiteral("e2"), ctx_.etablissementId},
                           {QStringLiteral("p2"), certificat},
                           {QStringLiteral("c"), e.frncert}});
    // With no origin number the entry derives from nothing and can be written at once. Otherwise,
    // an RV whose FANTNUM is F7 waits as long as a confirmed, undated MR line has F7 as its FANUM.
    if (e.fantnum.isEmpty()) return false;
    return db::Exists(dm_.MyConnection(),
                      QStringLiteral("SELECT 1 FROM OPERATIONS_BUDGETAIRES o ") + parent +
                          QStringLiteral("p.FANUM = o.FANTNUM WHERE o.OPERATION_BUDGETAIRE_ID = :id LIMIT 1 FOR UPDATE"),
                      {{QStringLiteral("e"), ctx_.etablissementId},
                       {QStringLiteral("p"), certificat},
                       {QStringLiteral("id"), static_cast<long long>(e.id)}});
}

// Dates the undated decided entries of a kind with that slip (BORD) or certificate (FRNCERT).
void TdmValidationEcritureAuto::dater(const QString& colonne, const QString& valeur, const QString& code) {
    db::Run(dm_.MyConnection(),
            QStringLiteral("UPDATE OPERATIONS_BUDGETAIRES SET DATE_VALIDATION = :d WHERE ETSNUM = :e AND ECRCOD = :k "
                           "AND %1 = :v AND DATE_VALIDATION IS NULL AND ")
                    .arg(colonne) +
                kDecidees,
            {{QStringLiteral("d"), ctx_.dateTravail},
             {QStringLiteral("e"), ctx_.etablissementId},
             {QStringLiteral("k"), code},
             {QStringLiteral("v"), valeur}});
    // Remembered so that ValiderEcritures can pass over the other entries of the same slip or
    // certificate without reading them again.
    datees_.insert(cleDatee(colonne, valeur, code));
}

// Keeps one ledger object per establishment, created on first use with a copy of the session moved
// to that establishment. The objects are held by pointer, so a reference returned earlier stays
// valid when another establishment is added.
ledger::TdmEcritures& TdmValidationEcritureAuto::ecritures(const QString& etablissement) {
    auto& e = ecritures_[etablissement];
    if (!e) {
        SessionContext autre = ctx_;
        autre.etablissementId = etablissement;
        e = std::make_unique<ledger::TdmEcritures>(dm_, autre);
    }
    return *e;
}

// The highest draft number is read once per establishment and then counted up in memory. If it is
// 41, the first entry gets 42 and the next 43. This relies on ValiderEcritures clearing the
// numbers at the start of each run.
std::int64_t TdmValidationEcritureAuto::creerEcriture(const QString& etablissement) {
    ledger::TdmEcritures& e = ecritures(etablissement);
    auto numero = derniersNumeros_.find(etablissement);
    if (numero == derniersNumeros_.end())
        numero = derniersNumeros_.emplace(etablissement, e.GetMaxNumeroBrouillard(QLatin1Char('G'))).first;
    return e.CreerEcriture(QLatin1Char('G'), QLatin1Char('N'), QStringLiteral("OR"), ++numero->second);
}

// The entry is created by its first non-zero line, so a draft whose amounts are all zero leaves no
// empty entry and uses no number. Negative amounts are written, which GenererReimputation needs.
// The label is cut to 30 characters, and skipped lines take no line number.
void TdmValidationEcritureAuto::creerLigne(Brouillon& ecriture, std::int64_t compte, bool credit,
                                           Currency montant, const QString& libelle) {
    if (montant.isZero()) return;
    if (ecriture.id == 0) ecriture.id = creerEcriture(ecriture.etablissement);
    ecritures(ctx_.etablissementId)
        .CreerLigne(ecriture.id, compte, credit, montant, libelle.left(30), ++ecriture.lignes);
}

// Functions are attached to the reference account, not to the establishment's own account, hence
// the join through COMPTE_REFERENCE_ID.
bool TdmValidationEcritureAuto::aFonction(std::int64_t compte, const QString& fonction) {
    return db::Exists(dm_.MyConnection(),
                      QStringLiteral("SELECT 1 FROM COMPTES_CG c JOIN FONCTION_COMPTE f ON f.COMPTE_REFERENCE_ID = "
                                     "c.COMPTE_REFERENCE_ID WHERE c.COMPTE_CG_ID = :c AND f.FONCTION_ID = :f"),
                      {{QStringLiteral("c"), static_cast<long long>(compte)}, {QStringLiteral("f"), fonction}});
}

// Gives the account id, or stops the whole run when it is missing, zero or negative. For slip 12
// the message reads "le bordereau 12 a une écriture confirmée sans compte de liaison". The
// exception goes up to Executer, so entries already written in the run are not committed.
std::int64_t TdmValidationEcritureAuto::exiger(const std::optional<std::int64_t>& compte, const QString& quoi,
                                               const QString& piece) {
    if (!compte || *compte <= 0)
        throw EQorError(QStringLiteral("Validation impossible : %1 a une écriture confirmée sans compte %2.")
                            .arg(piece, quoi));
    return *compte;
}

// With an empty jumele, takes the first TRSRV account of the establishment. Otherwise the account
// must also be the one the jumele establishment names as COMPTE_ETJUM_ID. GetCompteCG answers -1
// when there is none, and the run is then refused.
std::int64_t TdmValidationEcritureAuto::compteTrsrv(const QString& jumele, const QString& etablissement,
                                                    const QString& piece) {
    const std::int64_t c = GetCompteCG(QStringLiteral("TRSRV"), {}, jumele, etablissement);
    if (c < 0)
        throw EQorError(QStringLiteral("Validation impossible : %1 demande un compte de fonction TRSRV absent de "
                                       "l'établissement %2.")
                            .arg(piece, etablissement));
    return c;
}

QString TdmValidationEcritureAuto::etablissementDuCompte(std::int64_t compte) {
    return db::ScalarString(dm_.MyConnection(),
                            QStringLiteral("SELECT ETABLISSEMENT_ID FROM COMPTES_CG WHERE COMPTE_CG_ID = :c"),
                            {{QStringLiteral("c"), static_cast<long long>(compte)}});
}

// Searches in two ways: by account number when fonction is empty, in which case jumele is not
// used, or by function, in which case numero is not used. Several matches give the lowest id, so
// the answer is stable from one run to the next; no match gives -1.
std::int64_t TdmValidationEcritureAuto::GetCompteCG(const QString& fonction, const QString& numero,
                                                    const QString& jumele, const QString& etablissement) {
    db::Connection& c = dm_.MyConnection();
    if (fonction.isEmpty())
        return db::ScalarInteger(c,
                                 QStringLiteral("SELECT COMPTE_CG_ID FROM COMPTES_CG WHERE ETABLISSEMENT_ID = :e AND "
                                                "NUMERO = :n ORDER BY COMPTE_CG_ID LIMIT 1"),
                                 {{QStringLiteral("e"), etablissement}, {QStringLiteral("n"), numero}}, -1);
    QString sql = QStringLiteral("SELECT c.COMPTE_CG_ID FROM COMPTES_CG c JOIN FONCTION_COMPTE f ON "
                                 "f.COMPTE_REFERENCE_ID = c.COMPTE_REFERENCE_ID WHERE c.ETABLISSEMENT_ID = :e AND "
                                 "f.FONCTION_ID = :f");
    if (!jumele.isEmpty())
        sql += L(" AND c.COMPTE_CG_ID = (SELECT COMPTE_ETJUM_ID FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = :j)");
    sql += L(" ORDER BY c.COMPTE_CG_ID LIMIT 1");
    db::NamedValues v{{QStringLiteral("e"), etablissement}, {QStringLiteral("f"), fonction}};
    if (!jumele.isEmpty()) v.push_back({QStringLiteral("j"), jumele});
    return db::ScalarInteger(c, sql, v, -1);
}

// Totals the confirmed, undated RG entries by FGRSOC, account, slip and stored answer. Entries of
// one slip with different stored answers come out as separate elements. For a SACD the account is
// looked for in its support establishment; when :sacd is 0 or no support exists, the subquery is
// NULL and COALESCE falls back to the establishment itself.
std::vector<TdmValidationEcritureAuto::AvanceRegisseur> TdmValidationEcritureAuto::ChargerAvancesRegisseurs() {
    auto q = db::OpenStatement(
        dm_.MyConnection(),
        QStringLiteral("SELECT o.FGRSOC, o.C543, o.BORD, COALESCE(o.RECONSTITUTION_AVANCE, ''), SUM(o.MONTANT) "
                       "FROM OPERATIONS_BUDGETAIRES o WHERE o.ETSNUM = :e AND o.ECRCOD = 'RG' AND o.ETAT_ECRITURE = 'OK' "
                       "AND o.DATE_VALIDATION IS NULL AND EXISTS (SELECT 1 FROM COMPTES_CG c "
                       "JOIN HABILITATIONS_REGIES_AVANCES a ON a.COMPTE_HABILITATION_ID = c.COMPTE_CG_ID "
                       "JOIN HABILITATIONS_REGIES h ON h.HABILITATION_VAVUV_ID = a.HABILITATION_VAVUV_ID "
                       "AND h.COMPTE_DEPOT_ID IS NOT NULL WHERE c.NUMERO = o.C543 AND c.ETABLISSEMENT_ID = "
                       "COALESCE((SELECT s.SUPPORT_ID FROM SACD_SUPPORTS s WHERE s.SACD_ID = :e AND :sacd = 1), :e)) "
                       "GROUP BY o.FGRSOC, o.C543, o.BORD, COALESCE(o.RECONSTITUTION_AVANCE, '') "
                       "ORDER BY o.FGRSOC, o.C543, o.BORD"),
        {{QStringLiteral("e"), ctx_.etablissementId}, {QStringLiteral("sacd"), ctx_.EstSACD() ? 1 : 0}});
    std::vector<AvanceRegisseur> r;
    for (q->First(); !q->Eof(); q->Next()) {
        AvanceRegisseur a;
        a.regisseur = q->Fields(0).AsString();
        a.compte = q->Fields(1).AsString();
        a.bordereau = q->Fields(2).AsString();
        // The stored answer as read, empty when none was given yet. The reconstitution field that
        // EnregistrerReconstitutions saves is not set from it here.
        a.stocke = q->Fields(3).AsString();
        a.montant = q->Fields(4).AsCurrency();
        r.push_back(a);
    }
    return r;
}

// Saves all the answers in one transaction, as 'O' or 'N'. The conditions repeat the state tests
// of ChargerAvancesRegisseurs, so an entry validated between loading and saving keeps what it had.
void TdmValidationEcritureAuto::EnregistrerReconstitutions(const std::vector<AvanceRegisseur>& avances) {
    TransactionGuard t(dm_);
    for (const AvanceRegisseur& a : avances)
        db::Run(dm_.MyConnection(),
                QStringLiteral("UPDATE OPERATIONS_BUDGETAIRES SET RECONSTITUTION_AVANCE = :r WHERE ETSNUM = :e AND "
                               "ECRCOD = 'RG' AND ETAT_ECRITURE = 'OK' AND DATE_VALIDATION IS NULL AND C543 <=> :c AND "
                               "BORD <=> :b AND FGRSOC <=> :f"),
                {{QStringLiteral("r"), a.reconstitution ? QStringLiteral("O") : QStringLiteral("N")},
                 {QStringLiteral("e"), ctx_.etablissementId},
                 {QStringLiteral("c"), a.compte},
                 {QStringLiteral("b"), a.bordereau},
                 {QStringLiteral("f"), a.regisseur}});
    t.Commit();
}

// Counts each entry still marked 'A', whichever run marked it.
int TdmValidationEcritureAuto::CompterExtournesATransferer() {
    return static_cast<int>(db::ScalarInteger(
        dm_.MyConnection(),
        QStringLiteral("SELECT COUNT(*) FROM OPERATIONS_BUDGETAIRES WHERE ETSNUM = :e AND TRANSFERT_EXTOURNE = 'A'"),
        {{QStringLiteral("e"), ctx_.etablissementId}}));
}

// Dates are not tested, so entries validated by this run and by earlier ones are counted as well.
int TdmValidationEcritureAuto::CompterRecettesACreances() {
    return static_cast<int>(db::ScalarInteger(
        dm_.MyConnection(),
        QStringLiteral("SELECT COUNT(*) FROM OPERATIONS_BUDGETAIRES WHERE ETSNUM = :e AND "
                       "ECRCOD IN ('RM','RE','AM','AE') AND ETAT_ECRITURE = 'OK'"),
        {{QStringLiteral("e"), ctx_.etablissementId}}));
}

int TdmValidationEcritureAuto::CompterRecettesExternes() {
    return static_cast<int>(db::ScalarInteger(
        dm_.MyConnection(),
        QStringLiteral("SELECT COUNT(*) FROM OPERATIONS_BUDGETAIRES WHERE ETSNUM = :e AND ECRCOD IN ('RE','AE')"),
        {{QStringLiteral("e"), ctx_.etablissementId}}));
}

// Must run inside the caller's transaction, since the locks and the all-or-nothing result depend
// on it. The order is fixed: lock, list, write slips, certificates and single entries, then the
// grouped RG payments, then date the refusals, then update the beneficiaries.
void TdmValidationEcritureAuto::ValiderEcritures() {
    db::Connection& c = dm_.MyConnection();
    // What these hold is valid for one run. After a run that was rolled back, old keys in datees_
    // would make this one skip slips that are not dated in the database, and old numbers could
    // leave gaps or clash with entries made since.
    regisseurs_.clear();
    derniersNumeros_.clear();
    datees_.clear();
    const bool extournes =
        !ctx_.exerciceCourant &&
        db::ScalarString(c, QStringLiteral("SELECT PAIEMENT_EX_ANT FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = :e"),
                         {{QStringLiteral("e"), ctx_.etablissementId}}) == QLatin1String("E");
    // Every waiting entry of the establishment locked before anything is read: a decision being saved
    // on another workstation is waited for, and none can be saved until the run ends.
    db::OpenStatement(c,
                      QStringLiteral("SELECT OPERATION_BUDGETAIRE_ID FROM OPERATIONS_BUDGETAIRES WHERE ETSNUM = :e AND "
                                     "DATE_VALIDATION IS NULL FOR UPDATE"),
                      {{QStringLiteral("e"), ctx_.etablissementId}});
    // Sorted by kind, then id. The order of kinds does not follow the dependencies: AR sorts
    // before RR, so an AR deriving from an RR certificate comes up first and has to be put aside.
    const std::vector<Entree> confirmees =
        lire(L("o.DATE_VALIDATION IS NULL AND o.ETAT_ECRITURE = 'OK'"), L("o.ECRCOD, o.OPERATION_BUDGETAIRE_ID"));
    // Optional hook, called once when the rows are locked and listed but nothing is written yet.
    if (apresLecture_) apresLecture_();
    bool paiements = false;
    // Each entry is taken as it stands when its turn comes: an earlier certificate of the run may have
    // refused it with its own line. An entry deriving from a certificate not examined yet waits for it.
    std::vector<std::int64_t> enAttente;
    for (const Entree& lue : confirmees) {
        // Done before the skip below because the mark belongs to each entry. When the first MD of
        // a slip has dated the whole slip, the others are passed over for writing but still need
        // their own mark.
        if (extournes) MarquerTransfertExtourne(lue);
        if (lue.ecrcod != QLatin1String("MX") && lue.ecrcod != QLatin1String("RX")) paiements = true;
        if (pieceDatee(lue)) continue;
        const std::optional<Entree> e = relire(lue.id);
        if (!e) continue;
        if (attendCertificat(*e)) enAttente.push_back(e->id);
        else generer(*e);
    }
    // Repeats until no entry waits. Say certificate A derives from B and B from C, listed in that
    // order: the loop above puts A and B aside and writes C, the first pass here writes B while A
    // still waits, and the second writes A.
    while (!enAttente.empty()) {
        std::vector<std::int64_t> reste;
        for (const std::int64_t id : enAttente) {
            const std::optional<Entree> e = relire(id);
            // An entry refused in the meantime, or already written with its certificate, leaves
            // the waiting list without further work.
            if (!e || pieceDatee(*e)) continue;
            if (attendCertificat(*e)) reste.push_back(id);
            else generer(*e);
        }
        // An unchanged size means the pass wrote and dropped nothing, so the next would find the
        // same situation. Without this exit, two certificates deriving from each other would keep
        // the loop running forever.
        if (reste.size() == enAttente.size()) {
            // Certificates that re-impute one another's lines: taken in their order.
            for (const std::int64_t id : reste) {
                const std::optional<Entree> e = relire(id);
                if (e && !pieceDatee(*e)) generer(*e);
            }
            break;
        }
        enAttente = std::move(reste);
    }
    // Comes after both loops because regisseurs_ is complete only when all the RG slips have been
    // taken in charge.
    if (paiements) GenererPaiementVavuv();
    // Covers refusals that belong to no slip or certificate written above. It has to follow the
    // generation, which can itself refuse entries through RejeterDependants; run earlier, it would
    // leave those undated.
    db::Run(c,
            QStringLiteral("UPDATE OPERATIONS_BUDGETAIRES SET DATE_VALIDATION = :d WHERE ETSNUM = :e AND "
                           "DATE_VALIDATION IS NULL AND ETAT_ECRITURE IN ('RC','RA')"),
            {{QStringLiteral("d"), ctx_.dateTravail}, {QStringLiteral("e"), ctx_.etablissementId}});
    // The turnover authorised per beneficiary: the last expense of a supplier paid before
    // authorisation wins.
    auto dao = db::OpenStatement(
        c,
        QStringLiteral("SELECT FGRSOC, FGHFAC FROM OPERATIONS_BUDGETAIRES WHERE ETSNUM = :e AND ECRCOD = 'AO' AND "
                       "TYPDAO = 'D' AND ETAT_ECRITURE = 'OK' AND DATE_VALIDATION = :d ORDER BY OPERATION_BUDGETAIRE_ID"),
        {{QStringLiteral("e"), ctx_.etablissementId}, {QStringLiteral("d"), ctx_.dateTravail}});
    // Rows come in ascending id and each update overwrites the one before: with 1000 then 1500 for
    // the same name, CA_ORDO ends at 1500. A name with no match in the beneficiaries updates no
    // row.
    for (dao->First(); !dao->Eof(); dao->Next())
        db::Run(c,
                QStringLiteral("UPDATE BENEFICIAIRES_PAIEMENTS SET CA_ORDO = :m WHERE ETABLISSEMENT_ID = :e AND "
                               "RAISON_SOCIALE = :r"),
                {{QStringLiteral("m"), dao->Fields(1).AsCurrency()},
                 {QStringLiteral("e"), ctx_.etablissementId},
                 {QStringLiteral("r"), dao->Fields(0).AsString()}});
}

// Chooses how much is written at once: a whole slip for MD, AO and RG, a whole certificate for MR
// and RR, the entry alone for the rest. Each route dates what it has handled, which keeps the
// loops of ValiderEcritures from taking it again.
void TdmValidationEcritureAuto::generer(const Entree& e) {
    if (e.ecrcod == QLatin1String("MD") || e.ecrcod == QLatin1String("AO")) GenererBordereau(e.ecrcod, e.bord);
    else if (e.ecrcod == QLatin1String("RG")) GenererBordereauVavuv(e);
    else if (e.ecrcod == QLatin1String("MR")) GenererReimputation(e, true);
    else if (e.ecrcod == QLatin1String("RR")) GenererReimputation(e, false);
    else GenererOperation(e);
}

// Marks an MD whose payment account has function CAP, or an RC whose link account has function
// PAR, provided its service code is in SERVICES_REFERENCES. Other entries are left as they are.
// CompterExtournesATransferer counts these marks afterwards.
void TdmValidationEcritureAuto::MarquerTransfertExtourne(const Entree& e) {
    const bool md = e.ecrcod == QLatin1String("MD");
    if (!md && e.ecrcod != QLatin1String("RC")) return;
    if (!db::Exists(dm_.MyConnection(), QStringLiteral("SELECT 1 FROM SERVICES_REFERENCES WHERE CODE = :c"),
                    {{QStringLiteral("c"), e.servcode}}))
        return;
    const std::optional<std::int64_t> compte = md ? e.paiement : e.liaison;
    if (!compte || !aFonction(*compte, md ? L("CAP") : L("PAR"))) return;
    db::Run(dm_.MyConnection(),
            QStringLiteral("UPDATE OPERATIONS_BUDGETAIRES SET TRANSFERT_EXTOURNE = 'A' WHERE OPERATION_BUDGETAIRE_ID = :id"),
            {{QStringLiteral("id"), static_cast<long long>(e.id)}});
}

namespace {

// Names the mandate when the whole group shares it, as in "Bord. 12 Mdt. 345", and just the slip
// when there are several. The group must not be empty, which runs guarantees.
QString libelle(const QString& bord, const std::vector<TdmValidationEcritureAuto::Entree>& run) {
    for (const auto& e : run)
        if (e.nord != run.front().nord) return QStringLiteral("Bord. ") + bord;
    return QStringLiteral("Bord. %1 Mdt. %2").arg(bord, run.front().nord);
}

// Consecutive runs of equal keys.
template <class Cle>
std::vector<std::vector<TdmValidationEcritureAuto::Entree>> runs(const std::vector<TdmValidationEcritureAuto::Entree>& v,
                                                                 Cle cle) {
    std::vector<std::vector<TdmValidationEcritureAuto::Entree>> r;
    for (const auto& e : v) {
        if (r.empty() || cle(r.back().front()) != cle(e)) r.emplace_back();
        r.back().push_back(e);
    }
    return r;
}

Currency total(const std::vector<TdmValidationEcritureAuto::Entree>& v) {
    Currency t;
    for (const auto& e : v) t += e.montant;
    return t;
}

}  // namespace

// Taking charge: one entry per link account, a debit per nature account, the credit on the link.
void TdmValidationEcritureAuto::GenererPriseEnCharge(const std::vector<Entree>& lignes, const QString& bord,
                                                     bool libelleParRun) {
    const QString piece = QStringLiteral("le bordereau ") + bord;
    for (const auto& run : runs(lignes, [](const Entree& e) { return e.liaison.value_or(-1); })) {
        const std::int64_t liaison = exiger(run.front().liaison, L("de liaison"), piece);
        Brouillon ecriture = brouillon(ctx_.etablissementId);
        QString dernier;
        for (const auto& nat : runs(run, [](const Entree& e) { return e.nature.value_or(-1); })) {
            dernier = libelle(bord, nat);
            creerLigne(ecriture, exiger(nat.front().nature, L("par nature"), piece), false, total(nat),
                       dernier);
        }
        creerLigne(ecriture, liaison, true, total(run),
                   libelleParRun ? libelle(bord, run) : QStringLiteral("Bord. ") + bord);
    }
}

// Writes a whole slip in two stages, taking charge then payment, and dates it. Both stages read
// the slip from the database with the same state tests.
void TdmValidationEcritureAuto::GenererBordereau(const QString& code, const QString& bord) {
    const QString piece = QStringLiteral("le bordereau ") + bord;
    const auto lignes = lire(L("o.ECRCOD = :k AND o.BORD = :b AND o.ETAT_ECRITURE = 'OK' AND o.DATE_VALIDATION IS NULL"),
                             L("o.COMPTE_LIAISON_ID, o.COMPTE_PRISE_EN_CHARGE_ID, o.OPERATION_BUDGETAIRE_ID"), bord, code);
    GenererPriseEnCharge(lignes, bord, false);
    // An MD must have its payment account even if the filter below leaves its payment out of this
    // run. An AO may lack one; it is then taken in charge without a payment.
    if (code == QLatin1String("MD"))
        for (const auto& e : lignes) exiger(e.paiement, L("de paiement"), piece);
    // Payment: by payment account, then link account.
    QString filtre = L("o.ECRCOD = :k AND o.BORD = :b AND o.ETAT_ECRITURE = 'OK' AND o.DATE_VALIDATION IS NULL AND "
                       "o.COMPTE_PAIEMENT_ID IS NOT NULL");
    // In the current year, payment is limited to accounts meeting the immediate payment condition.
    // In another year, all entries with a payment account are paid here.
    if (ctx_.exerciceCourant) filtre += L(" AND ") + ConditionPaiementImmediat(L("o.COMPTE_PAIEMENT_ID"));
    const auto paiements =
        lire(filtre, L("o.COMPTE_PAIEMENT_ID, o.COMPTE_LIAISON_ID, o.OPERATION_BUDGETAIRE_ID"), bord, code);
    for (const auto& run : runs(paiements, [](const Entree& e) { return e.paiement.value_or(-1); })) {
        const std::int64_t p = *run.front().paiement;
        const QString support = etablissementDuCompte(p);
        // The payment account may belong to another establishment. The payment then takes two
        // entries: here, link account to the local TRSRV account; there, the matching TRSRV
        // account to the payment account. An account with no establishment found is treated as
        // local.
        const bool ailleurs = !support.isEmpty() && support != ctx_.etablissementId;
        // Check the accounts before writing: a refused run names the slip.
        const std::int64_t credit = ailleurs ? compteTrsrv({}, ctx_.etablissementId, piece) : p;
        const std::int64_t t2 = ailleurs ? compteTrsrv(ctx_.etablissementId, support, piece) : -1;
        Brouillon e1 = brouillon(ctx_.etablissementId);
        // When the account is local this draft receives no line, so creerLigne never creates an
        // entry for it.
        Brouillon e2 = brouillon(support);
        QString dernier;
        for (const auto& lr : runs(run, [](const Entree& e) { return e.liaison.value_or(-1); })) {
            dernier = libelle(bord, lr);
            creerLigne(e1, exiger(lr.front().liaison, L("de liaison"), piece), false, total(lr), dernier);
            if (ailleurs) creerLigne(e2, t2, false, total(lr), dernier);
        }
        // If the group has several mandates, the credit names the slip alone. Otherwise all its
        // lines share one mandate, and the last debit label is already the right one.
        const QString lib = libelle(bord, run) == QStringLiteral("Bord. ") + bord ? QStringLiteral("Bord. ") + bord
                                                                                     : dernier;
        creerLigne(e1, credit, true, total(run), lib);
        if (ailleurs) creerLigne(e2, p, true, total(run), lib);
    }
    // Must stay last: the payment query above selects undated entries, and would find nothing if
    // the slip were dated after the taking in charge.
    dater(L("BORD"), bord, code);
}

// Only takes the slip in charge. Its payment waits for GenererPaiementVavuv, which groups by link
// account across slips, so the ids are kept in regisseurs_ until then.
void TdmValidationEcritureAuto::GenererBordereauVavuv(const Entree& e) {
    const auto lignes = lire(L("o.ECRCOD = 'RG' AND o.BORD = :b AND o.ETAT_ECRITURE = 'OK' AND o.DATE_VALIDATION IS NULL"),
                             L("o.COMPTE_LIAISON_ID, o.COMPTE_PRISE_EN_CHARGE_ID, o.OPERATION_BUDGETAIRE_ID"), e.bord);
    GenererPriseEnCharge(lignes, e.bord, true);
    for (const auto& l : lignes) regisseurs_.push_back(l.id);
    dater(L("BORD"), e.bord, L("RG"));
}

void TdmValidationEcritureAuto::GenererPaiementVavuv() {
    // The slips are dated by now, so the entries are found by the working date, passed through :b.
    // That date also matches RG entries from an earlier run of the same day; the filter on
    // regisseurs_ removes them, otherwise they would be paid twice.
    auto lignes = lire(L("o.ECRCOD = 'RG' AND o.ETAT_ECRITURE = 'OK' AND o.DATE_VALIDATION = :b"),
                       L("o.COMPTE_LIAISON_ID, o.OPERATION_BUDGETAIRE_ID"), ctx_.dateTravail.toString(Qt::ISODate));
    std::erase_if(lignes, [this](const Entree& l) {
        return std::find(regisseurs_.begin(), regisseurs_.end(), l.id) == regisseurs_.end();
    });
    for (const auto& run : runs(lignes, [](const Entree& l) { return l.liaison.value_or(-1); })) {
        const QString piece = QStringLiteral("le bordereau ") + run.front().bord;
        const std::int64_t liaison = exiger(run.front().liaison, L("de liaison"), piece);
        const std::int64_t p = exiger(run.front().paiement, L("de paiement"), piece);
        const QString lib = libelle(run.front().bord, run);
        // For a SACD the payment account is held by the support establishment, so the payment is
        // split into two balanced entries joined by the TRSRV accounts. Both TRSRV accounts are
        // looked up before the first line, so a missing one is reported before anything is written
        // for the group.
        if (ctx_.EstSACD()) {
            const QString support = etablissementDuCompte(p);
            const std::int64_t t1 = compteTrsrv({}, ctx_.etablissementId, piece);
            const std::int64_t t2 = compteTrsrv(ctx_.etablissementId, support, piece);
            Brouillon e1 = brouillon(ctx_.etablissementId);
            creerLigne(e1, liaison, false, total(run), lib);
            creerLigne(e1, t1, true, total(run), lib);
            Brouillon e2 = brouillon(support);
            creerLigne(e2, t2, false, total(run), lib);
            creerLigne(e2, p, true, total(run), lib);
        } else {
            Brouillon e1 = brouillon(ctx_.etablissementId);
            creerLigne(e1, liaison, false, total(run), lib);
            creerLigne(e1, p, true, total(run), lib);
        }
    }
}

// Handles the kinds written one entry at a time. The slip, mandate and order numbers in the label
// are extracted from refecrit. A zero amount creates no accounting entry, yet the operation is
// still dated.
void TdmValidationEcritureAuto::GenererOperation(const Entree& e) {
    const QString& k = e.ecrcod;
    const QString bord = TdmVisuEcritureAttente::ExtraireBordereau(k, e.refecrit);
    QString lib;
    if (k == QLatin1String("MX"))
        lib = QStringLiteral("Extourne-Bord. %1 Mdt. %2").arg(bord, TdmVisuEcritureAttente::ExtraireMandat(e.refecrit));
    else
        lib = QStringLiteral("%1Bord. %2 Ordre %3")
                  .arg(k == QLatin1String("RX") ? L("Extourne-") : QString(), bord,
                       TdmVisuEcritureAttente::ExtraireOrdre(e.refecrit));
    const QString piece = QStringLiteral("l'écriture %1 du bordereau %2").arg(k, bord);
    const std::int64_t nature = exiger(e.nature, L("par nature"), piece);
    const std::int64_t liaison = exiger(e.liaison, L("de liaison"), piece);
    // These four kinds debit the nature account and credit the link; the others do the reverse. An
    // RM of 100 debits the link and credits the nature, and an AM of 100 undoes exactly that.
    const bool natureAuDebit = k == QLatin1String("AR") || k == QLatin1String("AM") || k == QLatin1String("AE") ||
                               k == QLatin1String("RX");
    Brouillon ecriture = brouillon(ctx_.etablissementId);
    creerLigne(ecriture, natureAuDebit ? nature : liaison, false, e.montant, lib);
    creerLigne(ecriture, natureAuDebit ? liaison : nature, true, e.montant, lib);
    // Dated by id, since nothing else was written with it. Other entries on the same slip are
    // dated in their own turn.
    db::Run(dm_.MyConnection(),
            QStringLiteral("UPDATE OPERATIONS_BUDGETAIRES SET DATE_VALIDATION = :d WHERE OPERATION_BUDGETAIRE_ID = :id"),
            {{QStringLiteral("d"), ctx_.dateTravail}, {QStringLiteral("id"), static_cast<long long>(e.id)}});
}

// A re-imputation certificate: the new nature accounts take the amount off the origin's, through its
// link account; refused ("RA"/"N", with what derives from it) when the origin account has not
// recorded that much.
void TdmValidationEcritureAuto::GenererReimputation(const Entree& e, bool mandat) {
    const QString code = mandat ? L("MR") : L("RR");
    const QString piece = QStringLiteral("le certificat de réimputation ") + e.frncert;
    // Finds the entry being re-imputed: its FANUM is the FANTNUM of this line, and the lowest id
    // wins if there are several. The origin may itself be a certificate line, which is why
    // ValiderEcritures handles parent certificates first.
    auto origine = db::OpenStatement(
        dm_.MyConnection(),
        QStringLiteral("SELECT COMPTE_PRISE_EN_CHARGE_ID, COMPTE_LIAISON_ID FROM OPERATIONS_BUDGETAIRES WHERE "
                       "ETSNUM = :e AND ECRCOD IN (%1) AND FANUM = :f ORDER BY OPERATION_BUDGETAIRE_ID LIMIT 1 "
                       "LOCK IN SHARE MODE")
            .arg(mandat ? L("'MD','MR','AO','RG'") : L("'RC','RR'")),
        {{QStringLiteral("e"), ctx_.etablissementId}, {QStringLiteral("f"), e.fantnum}});
    const std::optional<std::int64_t> n0 = origine->IsEmpty() ? std::nullopt : idOuRien(*origine, 0);
    const std::optional<std::int64_t> l0 = origine->IsEmpty() ? std::nullopt : idOuRien(*origine, 1);
    auto lignes = lire(L("o.ECRCOD = :k AND o.FRNCERT = :b AND o.ETAT_ECRITURE = 'OK' AND o.DATE_VALIDATION IS NULL"),
                       L("o.COMPTE_PRISE_EN_CHARGE_ID, o.OPERATION_BUDGETAIRE_ID"), e.frncert, code);
    // Lines staying on the origin's nature account move nothing and are left out. The test on n0
    // matters: two empty optionals compare equal, so without it a line with no nature account
    // would vanish silently when the origin is unknown, instead of being refused by exiger.
    std::erase_if(lignes, [&](const Entree& l) { return n0 && l.nature == n0; });
    if (!lignes.empty()) {
        const std::int64_t nature0 = exiger(n0, L("par nature d'origine"), piece);
        const std::int64_t liaison0 = exiger(l0, L("de liaison d'origine"), piece);
        const Currency d = total(lignes);
        // Sums the debits of the origin account for an expense, its credits for a receipt, without
        // the opening balance entries. Entries written earlier in the run are included, as are the
        // negative lines of previous certificates.
        const Currency enregistre = db::ScalarCurrency(
            dm_.MyConnection(),
            QStringLiteral("SELECT COALESCE(SUM(l.%1), 0) FROM LIGNES_ECRITURES l JOIN ECRITURES e ON e.ECRITURE_ID = "
                           "l.ECRITURE_ID WHERE e.ETABLISSEMENT_ID = :e AND e.BILAN_ENTREE = 'N' AND l.COMPTE_CG_ID = :c")
                .arg(mandat ? L("DEBIT") : L("CREDIT")),
            {{QStringLiteral("e"), ctx_.etablissementId}, {QStringLiteral("c"), static_cast<long long>(nature0)}});
        // With 500 recorded, a certificate of 500 passes and one of 600 is refused. A refusal here
        // is a normal outcome, not an exception: the lines become RA and the run goes on.
        if (enregistre - d < Currency()) {
            std::vector<QString> vus;
            for (const auto& l : lignes) {
                RejeterDependants(mandat, l.fanum, vus);
                db::Run(dm_.MyConnection(),
                        QStringLiteral("UPDATE OPERATIONS_BUDGETAIRES SET ETAT_ECRITURE = 'RA', REJET = 'N' WHERE "
                                       "OPERATION_BUDGETAIRE_ID = :id"),
                        {{QStringLiteral("id"), static_cast<long long>(l.id)}});
            }
        } else {
            const QString lib = QStringLiteral("Certif. reimp. no ") + e.frncert;
            // Moving 100 from nature A to B for an expense gives two entries: debit B 100, credit
            // link 100; then debit A -100, credit link -100. The link ends at zero. The amount
            // comes off A as a negative debit, not a credit, so the debit total read above falls
            // for the next certificate. The order of the two conditions puts debit lines before
            // credit ones.
            Brouillon e1 = brouillon(ctx_.etablissementId);
            if (!mandat) creerLigne(e1, liaison0, false, d, lib);
            for (const auto& run : runs(lignes, [](const Entree& l) { return l.nature.value_or(-1); }))
                creerLigne(e1, exiger(run.front().nature, L("par nature"), piece), !mandat, total(run), lib);
            if (mandat) creerLigne(e1, liaison0, true, d, lib);
            Brouillon e2 = brouillon(ctx_.etablissementId);
            creerLigne(e2, mandat ? nature0 : liaison0, false, -d, lib);
            creerLigne(e2, mandat ? liaison0 : nature0, true, -d, lib);
        }
    }
    // Done for written, refused and unchanged certificates alike, so none of them comes back in a
    // later run.
    dater(L("FRNCERT"), e.frncert, code);
}

// Refuses all that derives from fanum, level by level: if F2 re-imputes F1 and F3 re-imputes F2,
// refusing F1 refuses both. It changes the state but not the date, which the closing update of
// ValiderEcritures sets.
void TdmValidationEcritureAuto::RejeterDependants(bool mandat, const QString& fanum, std::vector<QString>& vus) {
    // vus ends the recursion when certificates derive from one another in a circle. An empty
    // number is turned away because it would match each entry with an empty FANTNUM, and so refuse
    // entries unrelated to this certificate.
    if (fanum.isEmpty() || std::find(vus.begin(), vus.end(), fanum) != vus.end()) return;
    vus.push_back(fanum);
    db::Connection& c = dm_.MyConnection();
    // The children must be read before the update below, which turns them to RA and would hide
    // them from this query. Just certificate lines are followed, as RV and AR entries are not
    // origins of others here; the update still refuses those.
    auto enfants = db::OpenStatement(
        c,
        QStringLiteral("SELECT FANUM FROM OPERATIONS_BUDGETAIRES WHERE ETSNUM = :e AND ECRCOD = :k AND FANTNUM = :f "
                       "AND ETAT_ECRITURE <> 'RA' AND DATE_VALIDATION IS NULL ORDER BY OPERATION_BUDGETAIRE_ID FOR UPDATE"),
        {{QStringLiteral("e"), ctx_.etablissementId},
         {QStringLiteral("k"), mandat ? L("MR") : L("RR")},
         {QStringLiteral("f"), fanum}});
    for (enfants->First(); !enfants->Eof(); enfants->Next()) RejeterDependants(mandat, enfants->Fields(0).AsString(), vus);
    db::Run(c,
            QStringLiteral("UPDATE OPERATIONS_BUDGETAIRES SET ETAT_ECRITURE = 'RA', REJET = 'N' WHERE ETSNUM = :e AND "
                           "ECRCOD IN (%1) AND FANTNUM = :f AND ETAT_ECRITURE <> 'RA' AND DATE_VALIDATION IS NULL")
                .arg(mandat ? L("'RV','MR'") : L("'AR','RR'")),
            {{QStringLiteral("e"), ctx_.etablissementId}, {QStringLiteral("f"), fanum}});
}

}  // namespace qor::ledrin::budget_exchange
