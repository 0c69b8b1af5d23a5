/*
 * Reads and writes the draft entries of one establishment and their lines. A line's side is given
 * by which of DEBIT and CREDIT is null; the writing methods keep one of them null and the reading
 * ones filter on it. The lists and line queries are long-lived members that are closed, bound and
 * opened again, while the updates are single statements. No method here opens a transaction, so a
 * caller that chains several, such as deleting the lines and then their entry, decides whether
 * they succeed together.
 */
#include "ledrin/ledger/accounting_entries.h"

#include "framework/globals.h"
#include "framework/main_queries.h"
#include "platform/db/statement.h"

namespace qor::ledrin::ledger {

namespace {

// std::int64_t is long on some platforms and long long on others; the cast gives db::Value the
// same argument type on all of them.
db::Value id(std::int64_t v) {
    return db::Value(static_cast<long long>(v));
}

// The working date, which every entry date of the session follows.
QDate dateDeSaisie(const SessionContext& session) {
    return session.dateTravail.isValid() ? session.dateTravail : QDate::currentDate();
}

// With `credit` true this selects L.CREDIT AS MONTANT where L.DEBIT is null. The function test
// sits in the LEFT JOIN condition so that lines on other accounts stay in the result with a null
// FONCTION_ID; in the WHERE clause it would drop them. The function code is pasted into the text,
// so it must be a constant like those the constructor passes.
QString requeteLignes(bool credit, const char* fonctionContrepartie) {
    // Debit lines are those without credit, and the reverse.
    return QStringLiteral(
               "SELECT L.LIGNE_ECRITURE_ID, L.COMPTE_CG_ID, L.NUMERO_LIGNE, C.NUMERO AS COMPTE, L.%1 AS "
               "MONTANT, "
               "L.REFERENCE, F.FONCTION_ID "
               "FROM LIGNES_ECRITURES L "
               "JOIN COMPTES_CG C ON C.COMPTE_CG_ID = L.COMPTE_CG_ID "
               "LEFT JOIN FONCTION_COMPTE F ON F.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID AND "
               "F.FONCTION_ID = '%2' "
               "WHERE L.ECRITURE_ID = :ECRITURE_ID AND C.ETABLISSEMENT_ID = :ETABLISSEMENT_ID AND L.%3 IS "
               "NULL "
               "ORDER BY L.NUMERO_LIGNE")
        .arg(credit ? QStringLiteral("CREDIT") : QStringLiteral("DEBIT"),
             QString::fromLatin1(fonctionContrepartie),
             credit ? QStringLiteral("DEBIT") : QStringLiteral("CREDIT"));
}

}  // namespace

// The queries are built on the connection of `dm`, which must therefore outlive this object.
TdmEcritures::TdmEcritures(TdmMain& dm, const SessionContext& etablissement)
    : dm_(dm), session_(etablissement) {
    db::Connection* c = &dm_.MyConnection();
    queryEcritures_ = std::make_unique<db::PagedQuery>(c);
    for (auto* q : {&queryListeEcritures_, &qrDAO_, &qrEcritureValidee_}) *q = std::make_unique<db::Query>(c);
    // The position encodes the choice: 0 and 1 are debit and credit with BLOUV, 2 and 3 the same
    // with PCHAR. QueryLignes computes its index from this layout, so the two change together.
    lignes_[0] = std::make_unique<db::Query>(c, requeteLignes(false, "BLOUV"));
    lignes_[1] = std::make_unique<db::Query>(c, requeteLignes(true, "BLOUV"));
    lignes_[2] = std::make_unique<db::Query>(c, requeteLignes(false, "PCHAR"));
    lignes_[3] = std::make_unique<db::Query>(c, requeteLignes(true, "PCHAR"));
    for (auto& q : lignes_) {
        q->SetDisplayHandler(QStringLiteral("MONTANT"), &MainQueries::ChampMontantGetText);
        // Preparing needs a server connection, so a module built while disconnected leaves its
        // statements unprepared.
        if (c->Connected()) q->Prepare();
    }
    for (const char* f : {"DEBIT", "CREDIT"}) {
        queryEcritures_->SetDisplayHandler(QString::fromLatin1(f), &MainQueries::ChampMontantGetText);
        queryListeEcritures_->SetDisplayHandler(QString::fromLatin1(f), &MainQueries::ChampMontantGetText);
    }
    // This text is set once; EstValidee then just binds another entry at each call.
    qrEcritureValidee_->SetSQL(
        QStringLiteral("SELECT DATE_VALIDATION FROM ECRITURES WHERE ECRITURE_ID = :ECRITURE_ID"));
}

TdmEcritures::~TdmEcritures() = default;

// For inactive values ('I') on the credit side the index is 2 + 1 = 3. Any other value letter
// falls back to the first pair.
db::Query& TdmEcritures::QueryLignes(QChar valeurs, bool credit) {
    return *lignes_[(valeurs == QLatin1Char('I') ? 2 : 0) + (credit ? 1 : 0)];
}

// The names, aliases included, follow the select list of OuvrirEcritures. ECRITURE_ID has no title
// but must stay, since GetEcritureCourante reads it.
std::vector<TColonneEcriture> TdmEcritures::ColonnesEcritures() {
    return {{QStringLiteral("ECRITURE_ID"), QString(), false, 0},
            {QStringLiteral("NUMERO_BROUILLARD"), QStringLiteral("Numéro"), true, 0},
            {QStringLiteral("NUMERO_LIGNE"), QStringLiteral("N° de ligne"), true, 0},
            {QStringLiteral("DATE_SAISIE"), QStringLiteral("Date de saisie"), true, 0},
            {QStringLiteral("COMPTE"), QStringLiteral("Compte"), true, 0},
            {QStringLiteral("REFERENCE"), QStringLiteral("Référence"), true, 0},
            {QStringLiteral("DEBIT"), QStringLiteral("                   Débit                  "), true, 0},
            {QStringLiteral("CREDIT"), QStringLiteral("                  Crédit                 "), true, 0},
            {QStringLiteral("ORIGINE"), QString(), false, 0},
            {QStringLiteral("LIGNE_ECRITURE_ID"), QString(), false, 0}};
}

// Same names and order as the select list of requeteLignes. LIGNE_ECRITURE_ID comes first there
// because GetIdLigne and GetIdPrecedent read field 0.
std::vector<TColonneEcriture> TdmEcritures::ColonnesLignes() {
    return {{QStringLiteral("LIGNE_ECRITURE_ID"), QString(), false, 0},
            {QStringLiteral("COMPTE_CG_ID"), QString(), false, 0},
            {QStringLiteral("NUMERO_LIGNE"), QStringLiteral("N°"), true, 3},
            {QStringLiteral("COMPTE"), QStringLiteral("Compte"), true, 0},
            {QStringLiteral("MONTANT"), QStringLiteral("                  Montant"), true, 18},
            {QStringLiteral("REFERENCE"), QStringLiteral("Référence"), true, 0},
            {QStringLiteral("FONCTION_ID"), QString(), false, 0}};
}

// ---- lists ----------------------------------------------------------------------------------------

namespace {

// The draft lines of an establishment's values (of one origin when given), without their order. The
// filter and the order read only the line's own copies of its entry's columns (kept by the server), so
// IX_LIGNES_ECRITURES_BROUILLARD serves both and a page costs what its rows cost, never a sort of
// every draft line; the entry and the account are then reached by their keys for the rows read. The
// lines come first and along that index whatever the server estimates: on a small base it would rather
// scan the entries and sort, which is what grows with the lines.
QString requeteBrouillard(const QString& colonnes, const QString& origine) {
    QString sql = QStringLiteral("SELECT ") + colonnes +
                  QStringLiteral(
                      " FROM LIGNES_ECRITURES L FORCE INDEX (IX_LIGNES_ECRITURES_BROUILLARD) "
                      "STRAIGHT_JOIN ECRITURES E ON E.ECRITURE_ID = L.ECRITURE_ID "
                      "JOIN COMPTES_CG C ON C.COMPTE_CG_ID = L.COMPTE_CG_ID "
                      "WHERE L.ECRITURE_ETABLISSEMENT_ID = :ETABLISSEMENT_ID AND L.ECRITURE_VALEURS = :VALEURS "
                      "AND L.EST_BROUILLARD = 1");
    // An empty origin means all origins: the condition and its parameter are both left out.
    // lierBrouillard makes the same test, so that it never binds a parameter the text does not
    // have.
    if (!origine.isEmpty()) sql += QStringLiteral(" AND L.ORIGINE = :ORIGINE");
    return sql;
}

// A template because it binds both the plain query and the paged one. It must run after SetSQL,
// with the same `origine` that built the text.
template <class Q>
void lierBrouillard(Q& q, const db::Value& etablissement, QChar valeurs, const QString& origine) {
    q.ParamByName(QStringLiteral("ETABLISSEMENT_ID")).SetValue(etablissement);
    q.ParamByName(QStringLiteral("VALEURS")).SetValue(QString(valeurs));
    if (!origine.isEmpty()) q.ParamByName(QStringLiteral("ORIGINE")).SetValue(origine);
}

}  // namespace

// The query is closed before its text is replaced, and the parameters are bound afterwards because
// they belong to the new text.
void TdmEcritures::ouvrirBrouillard(db::Query& q, const QString& colonnes, QChar valeurs,
                                    const QString& origine) {
    q.Close();
    q.SetSQL(requeteBrouillard(colonnes, origine) +
             QStringLiteral(" ORDER BY L.ECRITURE_BROUILLARD, L.NUMERO_LIGNE, L.LIGNE_ECRITURE_ID"));
    lierBrouillard(q, session_.etablissementId, valeurs, origine);
    q.Open();
}

// The order is handed over as a list of key columns instead of an ORDER BY clause. The keys are
// names from the select list, so NUMERO_BROUILLARD has to remain an alias there. They give the
// same order as ouvrirBrouillard, and the two should be changed together.
void TdmEcritures::OuvrirEcritures(QChar valeurs, const QString& origine) {
    // Read a page at a time as the list scrolls, in the printed journal's order; the line's own
    // identifier makes each row's place unique.
    queryEcritures_->SetSQL(
        requeteBrouillard(
            QStringLiteral(
                "L.ECRITURE_ID, L.ECRITURE_BROUILLARD AS NUMERO_BROUILLARD, L.NUMERO_LIGNE, E.DATE_SAISIE, "
                "C.NUMERO AS COMPTE, L.REFERENCE, L.DEBIT, L.CREDIT, L.ORIGINE, L.LIGNE_ECRITURE_ID"),
            origine),
        {{QStringLiteral("NUMERO_BROUILLARD")}, {QStringLiteral("NUMERO_LIGNE")}, {QStringLiteral("LIGNE_ECRITURE_ID")}});
    lierBrouillard(*queryEcritures_, session_.etablissementId, valeurs, origine);
    queryEcritures_->Open();
}

// Selects the same lines in the same order as OuvrirEcritures, but through a plain query and with
// the account's label added.
void TdmEcritures::OuvrirListeEcritures(QChar valeurs, const QString& origine) {
    ouvrirBrouillard(
        *queryListeEcritures_,
        QStringLiteral(
            "L.ECRITURE_BROUILLARD AS Numero, L.NUMERO_LIGNE AS NumLigne, E.DATE_SAISIE AS DateSaisie, "
            "C.NUMERO AS Compte, C.LIBELLE AS LibCompte, L.REFERENCE AS Reference, "
            "L.DEBIT AS Debit, L.CREDIT AS Credit, L.ORIGINE AS Origine"),
        valeurs, origine);
}

// Meant for the queries QueryLignes returns: their text stays as it is, and the two parameters
// bound here are the ones requeteLignes declares.
void TdmEcritures::OuvrirLignes(db::Query& query, std::int64_t ecritureId) {
    query.Close();
    db::Bind(query, {{"ECRITURE_ID", id(ecritureId)}, {"ETABLISSEMENT_ID", session_.etablissementId}});
    query.Open();
}

// Returns -1 when the list is closed or empty, so callers must test for it before using the result
// as an identifier.
std::int64_t TdmEcritures::GetEcritureCourante() {
    if (!queryEcritures_->Active() || queryEcritures_->IsEmpty()) return -1;
    return queryEcritures_->FieldByName(QStringLiteral("ECRITURE_ID")).AsLargeInt();
}

std::int64_t TdmEcritures::GetIdLigne(db::Query& query) {
    if (!query.Active() || query.IsEmpty()) return -1;
    return query.Fields(0).AsLargeInt();
}

// Steps back one row, reads its identifier and returns to the bookmark, so the caller's position
// is kept: from row 3 it gives the identifier of row 2. The first row has no predecessor and gives
// -1, like a closed or empty query.
std::int64_t TdmEcritures::GetIdPrecedent(db::Query& query) {
    if (!query.Active() || query.IsEmpty() || query.RecNo() <= 1) return -1;
    const auto ici = query.GetBookmark();
    query.Prior();
    const std::int64_t precedent = query.Fields(0).AsLargeInt();
    query.GotoBookmark(ici);
    return precedent;
}

// ---- plain operations -----------------------------------------------------------------------------

int TdmEcritures::GetMaxNumeroBrouillard(QChar valeurs) {
    // Entries that already have a NUMERO_ECRITURE count as 0 instead of being filtered out. With
    // drafts 4 and 7 and a numbered entry whose draft number was 9, the result is 7; if all the
    // entries are numbered it is 0.
    return static_cast<int>(
        db::ScalarInteger(connexion(),
               QStringLiteral("SELECT MAX(CASE WHEN COALESCE(NUMERO_ECRITURE, 0) = 0 THEN "
                              "NUMERO_BROUILLARD ELSE 0 END) FROM ECRITURES "
                              "WHERE ETABLISSEMENT_ID = :ETABLISSEMENT_ID AND VALEURS = :VALEURS"),
               {{"ETABLISSEMENT_ID", session_.etablissementId}, {"VALEURS", QString(valeurs)}}));
}

// The caller chooses the draft number, and two sessions may choose the same one; the insert is
// what settles it. NUMERO_ECRITURE starts at 0, the value by which GetMaxNumeroBrouillard
// recognises a draft.
std::int64_t TdmEcritures::CreerEcriture(QChar valeurs, QChar bilanEntree, const QString& origine,
                                         int numeroBrouillard) {
    const std::int64_t nouveau = dm_.GetNewId();
    // The draft number is unique among drafts (server key): a number another user has taken, even
    // uncommitted, is refused at once rather than waited for.
    db::Run(
        connexion(),
        QStringLiteral(
            "SET STATEMENT innodb_lock_wait_timeout = 0 FOR "
            "INSERT INTO ECRITURES (ECRITURE_ID, ETABLISSEMENT_ID, VALEURS, NUMERO_BROUILLARD, DATE_SAISIE, "
            "NUMERO_ECRITURE, ORIGINE, BILAN_ENTREE) VALUES (:ID, :ETABLISSEMENT_ID, :VALEURS, :NUMERO, "
            ":DATE_SAISIE, 0, :ORIGINE, :BILAN)"),
        {{"ID", id(nouveau)},
         {"ETABLISSEMENT_ID", session_.etablissementId},
         {"VALEURS", QString(valeurs)},
         {"NUMERO", numeroBrouillard},
         {"DATE_SAISIE", dateDeSaisie(session_)},
         {"ORIGINE", origine},
         {"BILAN", QString(bilanEntree)}});
    // Assigned after the insert, so an exception there leaves the previous identifier in place.
    DerniereEcritureId = nouveau;
    return nouveau;
}

// BILAN_ENTREE is derived from the origin here, 'O' for "BE" and 'N' for anything else, whereas
// CreerEcriture takes the two separately and relies on its caller to keep them consistent.
void TdmEcritures::ModifierOrigine(std::int64_t ecritureId, const QString& origine) {
    db::Run(connexion(),
             QStringLiteral(
                 "UPDATE ECRITURES SET ORIGINE = :ORIGINE, BILAN_ENTREE = :BILAN WHERE ECRITURE_ID = :ID"),
             {{"ORIGINE", origine},
              {"BILAN", origine == QLatin1String("BE") ? QStringLiteral("O") : QStringLiteral("N")},
              {"ID", id(ecritureId)}});
}

namespace {

// Shared by creation and modification so that both apply the same rules, stopping at the first one
// broken. A reference of 30 characters passes and one of 31 is refused.
void controlerLigne(Currency montant, const QString& reference) {
    if (montant.isZero()) throw ESaisieInvalide(msg::MontantNul);
    if (!MontantLigneAdmissible(montant)) throw ESaisieInvalide(msg::MontantTropGrand);
    if (reference.size() > 30) throw ESaisieInvalide(msg::ReferenceTropLongue);
}

}  // namespace

std::int64_t TdmEcritures::CreerLigne(std::int64_t ecritureId, std::int64_t compteId, bool credit,
                                      Currency montant, const QString& reference, int numeroLigne) {
    // Checked before anything else, so a refused line neither draws an identifier nor reaches the
    // database.
    controlerLigne(montant, reference);
    const std::int64_t nouvelle = dm_.GetNewId();
    // The unused side is stored as null, not 0, because the other queries find a line's side with
    // IS NULL. A credit of 120.00 gives DEBIT null and CREDIT 120.00.
    db::Run(connexion(),
             QStringLiteral(
                 "INSERT INTO LIGNES_ECRITURES (LIGNE_ECRITURE_ID, ECRITURE_ID, COMPTE_CG_ID, NUMERO_LIGNE, "
                 "REFERENCE, DEBIT, CREDIT) VALUES (:ID, :ECRITURE_ID, :COMPTE, :NUMERO, :REFERENCE, :DEBIT, "
                 ":CREDIT)"),
             {{"ID", id(nouvelle)},
              {"ECRITURE_ID", id(ecritureId)},
              {"COMPTE", id(compteId)},
              {"NUMERO", numeroLigne},
              {"REFERENCE", reference},
              {"DEBIT", credit ? db::Value() : db::Value(montant)},
              {"CREDIT", credit ? db::Value(montant) : db::Value()}});
    return nouvelle;
}

// Both amount columns are rewritten, so moving a line from debit to credit also clears its former
// side. The line keeps its number and its entry.
void TdmEcritures::ModifierLigne(std::int64_t ligneId, std::int64_t compteId, bool credit, Currency montant,
                                 const QString& reference) {
    controlerLigne(montant, reference);
    db::Run(
        connexion(),
        QStringLiteral(
            "UPDATE LIGNES_ECRITURES SET COMPTE_CG_ID = :COMPTE, REFERENCE = :REFERENCE, DEBIT = :DEBIT, "
            "CREDIT = :CREDIT WHERE LIGNE_ECRITURE_ID = :ID"),
        {{"COMPTE", id(compteId)},
         {"REFERENCE", reference},
         {"DEBIT", credit ? db::Value() : db::Value(montant)},
         {"CREDIT", credit ? db::Value(montant) : db::Value()},
         {"ID", id(ligneId)}});
}

// The numbers of the remaining lines do not change; closing the gap is a separate call to
// DecalerLignes.
void TdmEcritures::SupprimerLigne(std::int64_t ligneId) {
    db::Run(connexion(), QStringLiteral("DELETE FROM LIGNES_ECRITURES WHERE LIGNE_ECRITURE_ID = :ID"),
             {{"ID", id(ligneId)}});
}

void TdmEcritures::SupprimerLignes(std::int64_t ecritureId) {
    db::Run(connexion(), QStringLiteral("DELETE FROM LIGNES_ECRITURES WHERE ECRITURE_ID = :ID"),
             {{"ID", id(ecritureId)}});
}

// Deletes the entry's own row; its lines are the business of SupprimerLignes.
void TdmEcritures::SupprimerEcriture(std::int64_t ecritureId) {
    db::Run(connexion(), QStringLiteral("DELETE FROM ECRITURES WHERE ECRITURE_ID = :ID"),
             {{"ID", id(ecritureId)}});
}

// With `toutesLignes` false the maximum covers the debit lines alone: for debits 1 and 2 and a
// credit 3 it is 2, against 3 for the whole entry.
int TdmEcritures::GetMaxNumeroLigne(std::int64_t ecritureId, bool toutesLignes) {
    QString sql = QStringLiteral("SELECT MAX(NUMERO_LIGNE) FROM LIGNES_ECRITURES WHERE ECRITURE_ID = :ID");
    if (!toutesLignes) sql += QStringLiteral(" AND CREDIT IS NULL");
    return static_cast<int>(db::ScalarInteger(connexion(), sql, {{"ID", id(ecritureId)}}));
}

// Adds `decalage` to the numbers `premier` to `plusHaut`, both included. The numbers the range
// moves onto must be free outside the range itself. A number that no line bears updates nothing
// and does no harm.
void TdmEcritures::DecalerLignes(std::int64_t ecritureId, int decalage, int plusHaut, int premier) {
    if (decalage == 0 || premier > plusHaut) return;
    // One line at a time, in the order that never gives two lines of the entry the same number.
    db::Query q(&connexion(),
                QStringLiteral("UPDATE LIGNES_ECRITURES SET NUMERO_LIGNE = NUMERO_LIGNE + :DECALAGE "
                               "WHERE ECRITURE_ID = :ECRITURE_ID AND NUMERO_LIGNE = :NUMERO_LIGNE"));
    // Gives all three parameters a value before preparing. The 0 is never executed: the loops
    // replace the line number before each run and leave the other two as bound here.
    db::Bind(q, {{"DECALAGE", decalage}, {"ECRITURE_ID", id(ecritureId)}, {"NUMERO_LIGNE", 0}});
    q.Prepare();
    // Unprepares the statement on every way out, including an exception from ExecSQL. Declared
    // after `q`, it is destroyed first, while the query still exists.
    struct Liberation {
        db::Query& q;
        ~Liberation() { q.Unprepare(); }
    } liberation{q};
    if (decalage > 0) {
        // Moving up starts from the top: shifting 2 to 4 by 1 does 4 to 5, 3 to 4, then 2 to 3,
        // each landing on a number just freed.
        for (int n = plusHaut; n >= premier; --n) {
            db::Bind(q, {{"NUMERO_LIGNE", n}});
            q.ExecSQL();
        }
    } else {
        // Moving down starts from the bottom: shifting 3 to 5 by -1 does 3 to 2, 4 to 3, then 5 to
        // 4.
        for (int n = premier; n <= plusHaut; ++n) {
            db::Bind(q, {{"NUMERO_LIGNE", n}});
            q.ExecSQL();
        }
    }
}

// Returns the total of one side and puts its number of lines in `nombre`. A side without lines
// gives 0 for both, since COALESCE replaces the null that SUM returns over no rows.
Currency TdmEcritures::TotaliserCote(std::int64_t ecritureId, bool credit, int& nombre) {
    auto q = db::NewStatement(
        connexion(),
        QStringLiteral("SELECT COUNT(*), COALESCE(SUM(%1), 0) FROM LIGNES_ECRITURES WHERE ECRITURE_ID = :ID "
                       "AND %2 IS NULL")
            .arg(credit ? QStringLiteral("CREDIT") : QStringLiteral("DEBIT"),
                 credit ? QStringLiteral("DEBIT") : QStringLiteral("CREDIT")),
        {{"ID", id(ecritureId)}});
    q->Open();
    nombre = q->Fields(0).AsInteger();
    return q->Fields(1).AsCurrency();
}

// Creates the balance-sheet counterpart line on the account that holds the function, BLOUV or, for
// inactive values, PCHAR. The account is looked up inside the insert itself, so a chart without
// such an account inserts no row. The line is number 2 on the credit side and 1 on the debit side,
// and the caller must have left that number free.
std::int64_t TdmEcritures::CreerContrepartieBilan(std::int64_t ecritureId, const QString& reference,
                                                  QChar valeurs, bool credit, Currency montant) {
    const std::int64_t nouvelle = dm_.GetNewId();
    // The chart holds one such account per establishment; should it hold several, the first is taken.
    const std::int64_t n = db::Run(
        connexion(),
        QStringLiteral(
            "INSERT INTO LIGNES_ECRITURES (LIGNE_ECRITURE_ID, ECRITURE_ID, COMPTE_CG_ID, NUMERO_LIGNE, "
            "REFERENCE, "
            "DEBIT, CREDIT) SELECT :ID, :ECRITURE_ID, C.COMPTE_CG_ID, :NUMERO, :REFERENCE, :DEBIT, :CREDIT "
            "FROM COMPTES_CG C JOIN FONCTION_COMPTE F ON F.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID "
            "AND F.FONCTION_ID = :FONCTION WHERE C.ETABLISSEMENT_ID = :ETABLISSEMENT_ID "
            "ORDER BY C.NUMERO LIMIT 1"),
        {{"ID", id(nouvelle)},
         {"ECRITURE_ID", id(ecritureId)},
         {"NUMERO", credit ? 2 : 1},
         {"REFERENCE", reference},
         {"DEBIT", credit ? db::Value() : db::Value(montant)},
         {"CREDIT", credit ? db::Value(montant) : db::Value()},
         {"FONCTION", valeurs == QLatin1Char('I') ? QStringLiteral("PCHAR") : QStringLiteral("BLOUV")},
         {"ETABLISSEMENT_ID", session_.etablissementId}});
    // No inserted row means no account has the function; the caller gets -1 and not the identifier
    // drawn above, which belongs to no line.
    return n > 0 ? nouvelle : -1;
}

// Sets the counterpart to the total of the opposite side. The line must already be on the side
// `credit` names: its opposite column is then null and adds nothing to the sum. With debits of 100
// and 50 and a credit counterpart, the line becomes CREDIT 150.
void TdmEcritures::EquilibrerContrepartie(std::int64_t ecritureId, std::int64_t ligneId, bool credit) {
    auto somme =
        db::NewStatement(connexion(),
                QStringLiteral("SELECT COALESCE(SUM(%1), 0) FROM LIGNES_ECRITURES WHERE ECRITURE_ID = :ID")
                    .arg(credit ? QStringLiteral("DEBIT") : QStringLiteral("CREDIT")),
                {{"ID", id(ecritureId)}});
    somme->Open();
    const Currency total = somme->Fields(0).AsCurrency();
    db::Run(
        connexion(),
        QStringLiteral(
            "UPDATE LIGNES_ECRITURES SET DEBIT = :DEBIT, CREDIT = :CREDIT WHERE LIGNE_ECRITURE_ID = :ID"),
        {{"DEBIT", credit ? db::Value() : db::Value(total)},
         {"CREDIT", credit ? db::Value(total) : db::Value()},
         {"ID", id(ligneId)}});
}

// Two conditions must hold: the entry's first debit line on an account with the DAO function is
// not zero, and at least one of its credit lines is on a treasury account. Later DAO debits are
// not looked at.
bool TdmEcritures::GenereDAO(std::int64_t ecritureId) {
    qrDAO_->Close();
    qrDAO_->SetSQL(QStringLiteral(
        "SELECT L.DEBIT FROM LIGNES_ECRITURES L JOIN COMPTES_CG C ON C.COMPTE_CG_ID = L.COMPTE_CG_ID "
        "JOIN FONCTION_COMPTE F ON F.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID AND F.FONCTION_ID = 'DAO' "
        "WHERE L.ECRITURE_ID = :ECRITURE_ID AND C.ETABLISSEMENT_ID = :ETABLISSEMENT_ID AND L.DEBIT IS NOT "
        "NULL "
        "ORDER BY L.NUMERO_LIGNE"));
    db::Bind(*qrDAO_, {{"ECRITURE_ID", id(ecritureId)}, {"ETABLISSEMENT_ID", session_.etablissementId}});
    qrDAO_->Open();
    if (qrDAO_->IsEmpty() || qrDAO_->Fields(0).AsCurrency().isZero()) return false;
    // The treasury: class 5, or in a budget annex with separate accounts its 'TRSRV' account instead.
    const QString tresorerie =
        session_.EstSACD() ? QStringLiteral(
                              "EXISTS (SELECT 1 FROM FONCTION_COMPTE F WHERE F.COMPTE_REFERENCE_ID = "
                              "C.COMPTE_REFERENCE_ID AND F.FONCTION_ID = 'TRSRV')")
                        : QStringLiteral("C.CLASSE = '5'");
    // The treasury condition is pasted in as text and refers to the account as C, so this query
    // must keep that alias for COMPTES_CG.
    return db::Exists(connexion(),
                  QStringLiteral(
                      "SELECT 1 FROM LIGNES_ECRITURES L JOIN COMPTES_CG C ON C.COMPTE_CG_ID = L.COMPTE_CG_ID "
                      "WHERE L.ECRITURE_ID = :ECRITURE_ID AND L.CREDIT IS NOT NULL AND ") +
                      tresorerie,
                  {{"ECRITURE_ID", id(ecritureId)}});
}

// Validation is judged by the date alone. An entry that does not exist gives false, just like a
// draft.
bool TdmEcritures::EstValidee(std::int64_t ecritureId) {
    qrEcritureValidee_->Close();
    db::Bind(*qrEcritureValidee_, {{"ECRITURE_ID", id(ecritureId)}});
    qrEcritureValidee_->Open();
    return !qrEcritureValidee_->IsEmpty() && !qrEcritureValidee_->Fields(0).IsNull();
}

// MariaDB leaves a row unchanged when an update sets the values it already holds. Writing a
// different date first makes the second update a real change even if the entry already bears the
// working date. The order matters, as the second value is the one that stays.
void TdmEcritures::ToucherDateSaisie(std::int64_t ecritureId) {
    const QString sql =
        QStringLiteral("UPDATE ECRITURES SET DATE_SAISIE = :DATE_SAISIE WHERE ECRITURE_ID = :ID");
    db::Run(connexion(), sql, {{"DATE_SAISIE", QDate(1899, 12, 31)}, {"ID", id(ecritureId)}});
    db::Run(connexion(), sql, {{"DATE_SAISIE", dateDeSaisie(session_)}, {"ID", id(ecritureId)}});
}

}  // namespace qor::ledrin::ledger
