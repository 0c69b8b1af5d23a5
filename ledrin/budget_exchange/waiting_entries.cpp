// The waiting automatic entries: decisions of the accountant and what they carry along. Every cascade
// visits an entry once (a chain of FANTNUM that loops back, as a received set may hold, ends).
#include "ledrin/budget_exchange/waiting_entries.h"

#include <exception>

#include "framework/main_data_module.h"
#include "framework/tools.h"
#include "framework/transaction_guard.h"
#include "platform/db/statement.h"

namespace qor::ledrin::budget_exchange {

namespace {

QString L(const char* s) { return QString::fromUtf8(s); }

// The comparison is exact and case-sensitive, so an empty or unknown code matches no list and
// falls to the caller's default branch.
bool parmi(const QString& code, std::initializer_list<const char*> liste) {
    for (const char* c : liste)
        if (code == QLatin1String(c)) return true;
    return false;
}

// The id -1 stands for "no account" in the windows and becomes SQL NULL here, so that it never
// reaches an account column as a number.
db::Value compteOuNul(std::int64_t id) { return id == -1 ? db::Value() : db::Value(static_cast<long long>(id)); }

// Characters `debut` to `fin` (from 1), blanks dropped; what lies beyond the text is absent.
QString piece(const QString& texte, int debut, int fin) {
    // Positions count from 1 with both ends included, so 11 to 14 becomes mid(10, 4). A text that
    // stops at position 12 gives two characters, and a shorter one gives an empty string. Blanks
    // inside the range go too, so " 12 " reads "12".
    return texte.mid(debut - 1, fin - debut + 1).remove(QLatin1Char(' '));
}

}  // namespace

// Shown after a failed save. The text of the exception goes to the log only, which is why the
// message sends the user there.
const QString TdmVisuEcritureAttente::kImpossibleValider =
    QStringLiteral("Impossible de valider la saisie. Consultez le journal de l'application pour en savoir plus.");

// Shown when a re-imputation is refused because its entry already carries a validation date.
const QString TdmVisuEcritureAttente::kValideeAilleurs = QStringLiteral(
    "Impossible de modifier cette écriture automatique car elle a été validée par un autre utilisateur. "
    "Pensez à rafraîchir votre affichage.");

TdmVisuEcritureAttente::TdmVisuEcritureAttente(TdmMain& dm, const SessionContext& ctx) : dm_(dm), ctx_(ctx) {}

// An empty state means still waiting. A state outside the four known ones gives an empty text
// rather than an error.
QString TdmVisuEcritureAttente::TexteEtat(const QString& etat) {
    if (etat.isEmpty()) return L("En attente");
    if (etat == QLatin1String("OK")) return L("Confirmée");
    if (etat == QLatin1String("RC")) return L("Rejet comptable");
    if (etat == QLatin1String("RA")) return L("Rejet auto");
    return {};
}

// The numbers returned are the indexes of kCodes in ConditionsGrille: "RM" gives 2, and kCodes[2]
// lists 'RC','RM','RE'. A kind added or moved here must be changed there too, or its rows would
// show under another tab. An unknown kind gives -1.
int TdmVisuEcritureAttente::Onglet(const QString& c) {
    if (parmi(c, {"MD", "AO", "RG"})) return 0;
    if (c == QLatin1String("RV")) return 1;
    if (parmi(c, {"RC", "RM", "RE"})) return 2;
    if (parmi(c, {"AR", "AM", "AE"})) return 3;
    if (parmi(c, {"MR", "RR"})) return 4;
    if (c == QLatin1String("MX")) return 5;
    if (c == QLatin1String("RX")) return 6;
    return -1;
}

// "D" selects the expense side of a service and "R" the revenue side, matching
// SERVICES.UTILISATION. A kind that is not listed counts as revenue.
QString TdmVisuEcritureAttente::Usage(const QString& c) {
    return parmi(c, {"MD", "AO", "RG", "RV", "MR", "MX"}) ? L("D") : L("R");
}

// Builds the end of a query, from the conditions to the ORDER BY, so nothing can be added after
// it. The surrounding query must name the operations table `o`, join the account table as `nature`
// for sort 1, and bind :etab.
QString TdmVisuEcritureAttente::ConditionsGrille(int selection, int tri, int onglet) {
    static const char* const kCodes[] = {"'MD','AO','RG'", "'RV'", "'RC','RM','RE'", "'AR','AM','AE'",
                                         "'MR','RR'",      "'MX'", "'RX'"};
    // An index outside 0 to 6, such as the -1 of Onglet for an unknown kind, falls back to the
    // first tab instead of reading past the array.
    QString sql = QStringLiteral("o.ETSNUM = :etab AND o.DATE_VALIDATION IS NULL AND o.ECRCOD IN (%1)")
                      .arg(QLatin1String(kCodes[onglet < 0 || onglet > 6 ? 0 : onglet]));
    // The three selections exclude one another. Another value adds no condition, so the tab then
    // lists its unvalidated entries whatever their state.
    if (selection == 1) sql += L(" AND o.ETAT_ECRITURE IN ('RA','RC')");
    if (selection == 2) sql += L(" AND o.ETAT_ECRITURE = 'OK'");
    if (selection == 3) sql += L(" AND o.ETAT_ECRITURE = ''");
    // Each sort ends with REFECRIT then FANUM, which keeps the rows of one service or one link
    // account in a steady order between two refreshes.
    if (tri == 1) sql += L(" ORDER BY nature.NUMERO, o.SERVCODE, o.REFECRIT, o.FANUM");
    else if (tri == 2) sql += L(" ORDER BY o.COMPTE_LIAISON_ID, o.REFECRIT, o.FANUM");
    else sql += L(" ORDER BY o.REFECRIT, o.FANUM");
    return sql;
}

// Loads the entry that the save methods then work on: they take its id, kind, service, amounts and
// previous state from courante_, so this call must come first. The establishment is part of the
// condition, so an id belonging to another one is reported as not found.
bool TdmVisuEcritureAttente::ChargerOperation(std::int64_t id) {
    auto q = db::OpenStatement(
        dm_.MyConnection(),
        QStringLiteral("SELECT OPERATION_BUDGETAIRE_ID, ECRCOD, SERVCODE, FANUM, ETAT_ECRITURE, MONTANT, "
                       "MONTANT_SUR_EXTOURNE, COMPTE_LIAISON_ID, DATE_VALIDATION FROM OPERATIONS_BUDGETAIRES "
                       "WHERE OPERATION_BUDGETAIRE_ID = :id AND ETSNUM = :e"),
        {{QStringLiteral("id"), static_cast<long long>(id)}, {QStringLiteral("e"), ctx_.etablissementId}});
    // Cleared before the test, so a failed load leaves an empty operation and not the previous
    // entry, which a later save would otherwise modify.
    courante_ = {};
    if (q->IsEmpty()) return false;
    courante_.id = q->Fields(0).AsLargeInt();
    courante_.ecrcod = q->Fields(1).AsString();
    courante_.servcode = q->Fields(2).AsString();
    courante_.fanum = q->Fields(3).AsString();
    courante_.etat = q->Fields(4).AsString();
    courante_.montant = q->Fields(5).AsCurrency();
    courante_.montantSurExtourne = q->Fields(6).AsCurrency();
    // A NULL link account leaves the default value of the cleared structure. The saves compare
    // against this value to decide whether the account has changed.
    if (!q->Fields(7).IsNull()) courante_.liaison = q->Fields(7).AsLargeInt();
    courante_.validee = !q->Fields(8).IsNull();
    return true;
}

QString TdmVisuEcritureAttente::GetFanum(std::int64_t id) {
    return db::ScalarString(dm_.MyConnection(),
                            QStringLiteral("SELECT FANUM FROM OPERATIONS_BUDGETAIRES WHERE OPERATION_BUDGETAIRE_ID = :id"),
                            {{QStringLiteral("id"), static_cast<long long>(id)}});
}

// Asks the database and not courante_.validee, which dates from the load and cannot show a
// validation made by another user since.
bool TdmVisuEcritureAttente::EstValidee(std::int64_t id) {
    return db::Exists(dm_.MyConnection(),
                      QStringLiteral("SELECT 1 FROM OPERATIONS_BUDGETAIRES WHERE OPERATION_BUDGETAIRE_ID = :id "
                                     "AND DATE_VALIDATION IS NOT NULL"),
                      {{QStringLiteral("id"), static_cast<long long>(id)}});
}

QString TdmVisuEcritureAttente::GetLibelleService(const QString& servcode, const QString& ecrcod) {
    return db::ScalarString(
        dm_.MyConnection(),
        QStringLiteral("SELECT r.LIBELLE FROM SERVICES_REFERENCES r JOIN SERVICES s ON s.SERVICE_REFERENCE_ID = "
                       "r.SERVICE_REFERENCE_ID WHERE r.CODE = :c AND r.ETABLISSEMENT_ID = :e AND s.UTILISATION = :u "
                       "AND s.VISIBLE_COMPTABLE = 'O' ORDER BY s.SERVICE_ID LIMIT 1"),
        {{QStringLiteral("c"), servcode},
         {QStringLiteral("e"), ctx_.etablissementId},
         {QStringLiteral("u"), parmi(ecrcod, {"MD", "AO", "RG", "RV", "MR"}) ? L("D") : L("R")}});
}

// Gives the credits less the movements, a NULL counting as zero: credits of 1000 and movements of
// 300 give 700. Confirming an expense raises MOUVEMENTS_COMPTABLE through mouvementService and so
// lowers this figure.
QString TdmVisuEcritureAttente::GetDisponibleService(const QString& servcode, const QString& ecrcod) {
    // Kinds outside this list answer "0" without a query. The same text comes back when no visible
    // expense service has the code.
    if (!parmi(ecrcod, {"MD", "AO", "RG", "RV", "MR"})) return L("0");
    auto q = db::OpenStatement(
        dm_.MyConnection(),
        QStringLiteral("SELECT COALESCE(s.CREDITS_COMPTABLE, 0) - COALESCE(s.MOUVEMENTS_COMPTABLE, 0) FROM SERVICES s "
                       "JOIN SERVICES_REFERENCES r ON r.SERVICE_REFERENCE_ID = s.SERVICE_REFERENCE_ID WHERE r.CODE = :c "
                       "AND r.ETABLISSEMENT_ID = :e AND s.UTILISATION = 'D' AND s.VISIBLE_COMPTABLE = 'O' "
                       "ORDER BY s.SERVICE_ID LIMIT 1"),
        {{QStringLiteral("c"), servcode}, {QStringLiteral("e"), ctx_.etablissementId}});
    if (q->IsEmpty()) return L("0");
    return MontantToStr(q->Fields(0).AsCurrency());
}

// When several visible services share the code and the usage, the lowest SERVICE_ID wins. The
// movements of both mouvementService and the re-imputations go through this choice, so that a
// later reversal of the movement finds the same row.
std::int64_t TdmVisuEcritureAttente::GetServiceId(const QString& servcode, const QString& usage,
                                                  const QString& etablissement) {
    return db::ScalarInteger(
        dm_.MyConnection(),
        QStringLiteral("SELECT s.SERVICE_ID FROM SERVICES s JOIN SERVICES_REFERENCES r ON r.SERVICE_REFERENCE_ID = "
                       "s.SERVICE_REFERENCE_ID WHERE r.CODE = :c AND r.ETABLISSEMENT_ID = :e AND s.UTILISATION = :u "
                       "AND s.VISIBLE_COMPTABLE = 'O' ORDER BY s.SERVICE_ID LIMIT 1"),
        {{QStringLiteral("c"), servcode}, {QStringLiteral("e"), etablissement}, {QStringLiteral("u"), usage}});
}

// The reversal part comes first in the arguments and the full amount second. With 300 and 1000 the
// result is 700; with 1000 and 300 it is 0, since the part beyond the reversal is never negative.
Currency TdmVisuEcritureAttente::MontantHorsExtourne(Currency surExtourne, Currency montant) {
    const Currency reste = montant - surExtourne;
    return reste > Currency() ? reste : Currency();
}

// The slip number takes four characters (11 to 14) for the listed expense kinds and three (11 to
// 13) for the others. Re-imputations have none, hence the empty result before any slicing.
QString TdmVisuEcritureAttente::ExtraireBordereau(const QString& c, const QString& ref) {
    if (parmi(c, {"MR", "RR"})) return {};
    return parmi(c, {"MD", "AO", "RG", "MX"}) ? piece(ref, 11, 14) : piece(ref, 11, 13);
}

// Reads the five characters 23 to 27. A reference shorter than 23 characters gives an empty
// number.
QString TdmVisuEcritureAttente::ExtraireMandat(const QString& ref) { return piece(ref, 23, 27); }
QString TdmVisuEcritureAttente::ExtraireOrdre(const QString& ref) { return piece(ref, 21, 24); }

// Confirming moves the service by the amount, leaving "OK" gives it back; from or to "RA" nothing.
void TdmVisuEcritureAttente::mouvementService(const QString& usage, Currency montant, const QString& avant,
                                              const QString& apres) {
    // With an amount of 100, going from waiting or "RC" to "OK" adds 100, and going from "OK" to
    // waiting or "RC" subtracts 100. Saving "OK" over "OK" matches neither case and returns, so a
    // second save does not count the amount twice. `avant` must therefore be the state before the
    // save.
    const bool ok = apres == QLatin1String("OK");
    const bool libre = [](const QString& e) { return e.isEmpty() || e == QLatin1String("RC"); }(avant);
    const bool revient = (apres.isEmpty() || apres == QLatin1String("RC")) && avant == QLatin1String("OK");
    Currency delta;
    if (ok && libre) delta = montant;
    else if (revient) delta = -montant;
    else return;
    // The change is added inside the UPDATE and not computed from a value read earlier, so
    // movements made meanwhile by other users are kept. COALESCE is needed because NULL plus an
    // amount would stay NULL.
    db::Run(dm_.MyConnection(),
            QStringLiteral("UPDATE SERVICES SET MOUVEMENTS_COMPTABLE = COALESCE(MOUVEMENTS_COMPTABLE, 0) + :m "
                           "WHERE SERVICE_ID = :s"),
            {{QStringLiteral("m"), delta},
             {QStringLiteral("s"),
              static_cast<long long>(GetServiceId(courante_.servcode, usage, ctx_.etablissementId))}});
}

// When part of the mandate falls on a reversal, only the rest moves the service: 1000 with 300 on
// the reversal moves 700. Without such a part the whole amount counts.
Currency TdmVisuEcritureAttente::montantMouvement() const {
    return courante_.montantSurExtourne > Currency()
               ? MontantHorsExtourne(courante_.montantSurExtourne, courante_.montant)
               : courante_.montant;
}

// Writes the row, then the service movement, then the derived lines. It opens no transaction and
// catches nothing, so these writes stand or fall together only inside a transaction held by the
// caller, who also receives the exceptions.
void TdmVisuEcritureAttente::modifEcritureMandat(std::int64_t nature, std::int64_t liaison, bool disquetteBdf,
                                                 bool destinataireAModifier, bool paiementADifferer,
                                                 const QString& commentaire, const QString& etat, const QString& rejet,
                                                 std::int64_t paiement) {
    // Copied first because the movement and both cascades compare the old state with the new one,
    // while courante_.etat is overwritten at the end.
    const QString avant = courante_.etat;
    const auto on = [](bool b) { return b ? L("O") : L("N"); };
    db::Run(dm_.MyConnection(),
            QStringLiteral("UPDATE OPERATIONS_BUDGETAIRES SET COMPTE_PRISE_EN_CHARGE_ID = :n, COMPTE_LIAISON_ID = :l, "
                           "COMPTE_PAIEMENT_ID = :p, DISQUETTE_BDF = :d, DESTINATAIRE_A_MODIFIER = :m, "
                           "PAIEMENT_A_DIFFERER = :f, REJET = :r, ETAT_ECRITURE = :e, COMMENTAIRE_REJET = :c "
                           "WHERE OPERATION_BUDGETAIRE_ID = :id"),
            {{QStringLiteral("n"), compteOuNul(nature)},
             {QStringLiteral("l"), compteOuNul(liaison)},
             {QStringLiteral("p"), compteOuNul(paiement)},
             {QStringLiteral("d"), on(disquetteBdf)},
             {QStringLiteral("m"), on(destinataireAModifier)},
             {QStringLiteral("f"), on(paiementADifferer)},
             {QStringLiteral("r"), rejet},
             {QStringLiteral("e"), etat},
             {QStringLiteral("c"), commentaire},
             {QStringLiteral("id"), static_cast<long long>(courante_.id)}});
    mouvementService(L("D"), montantMouvement(), avant, etat);
    // The link account must spread before the rejection does. PropagerLiaisonMandat picks the
    // derived lines by the state they have under the old decision; if the rejection ran first,
    // they would already be "RA" and the filter for a non-rejected mandate would skip them. The
    // value -1 is not spread.
    if (liaison != -1 && courante_.liaison != liaison) PropagerLiaisonMandat(liaison, courante_.fanum, avant);
    // Only a change into or out of "RC" reaches the derived lines; saving "RC" again does nothing.
    // The entry itself is "RC", the accountant's decision, while the lines it carries along become
    // "RA".
    if (etat == QLatin1String("RC") && avant != QLatin1String("RC")) PropagerRejetMandat(L("RA"), L("R"), courante_.fanum);
    else if (etat != QLatin1String("RC") && avant == QLatin1String("RC")) PropagerRejetMandat({}, {}, courante_.fanum);
    // Updated once the writes have succeeded, so that another save from the same window compares
    // with what is now stored. An exception above leaves the loaded values in place.
    courante_.etat = etat;
    if (liaison != -1) courante_.liaison = liaison;
}

// Follows the same path as modifEcritureMandat without the payment columns, and likewise leaves
// the transaction and the exceptions to its caller.
void TdmVisuEcritureAttente::modifEcritureDAO(std::int64_t nature, std::int64_t liaison, const QString& commentaire,
                                              const QString& etat, const QString& rejet) {
    const QString avant = courante_.etat;
    db::Run(dm_.MyConnection(),
            QStringLiteral("UPDATE OPERATIONS_BUDGETAIRES SET COMPTE_PRISE_EN_CHARGE_ID = :n, COMPTE_LIAISON_ID = :l, "
                           "REJET = :r, ETAT_ECRITURE = :e, COMMENTAIRE_REJET = :c WHERE OPERATION_BUDGETAIRE_ID = :id"),
            {{QStringLiteral("n"), compteOuNul(nature)},
             {QStringLiteral("l"), compteOuNul(liaison)},
             {QStringLiteral("r"), rejet},
             {QStringLiteral("e"), etat},
             {QStringLiteral("c"), commentaire},
             {QStringLiteral("id"), static_cast<long long>(courante_.id)}});
    // A reversal mandate moves no service: its origin already did.
    mouvementService(L("D"), courante_.ecrcod == QLatin1String("MX") ? Currency() : courante_.montant, avant, etat);
    // Same order as for mandates: the account goes down first, while the derived lines still have
    // the states its filter expects.
    if (liaison != -1 && courante_.liaison != liaison) PropagerLiaisonMandat(liaison, courante_.fanum, avant);
    if (etat == QLatin1String("RC") && avant != QLatin1String("RC")) PropagerRejetMandat(L("RA"), L("R"), courante_.fanum);
    else if (etat != QLatin1String("RC") && avant == QLatin1String("RC")) PropagerRejetMandat({}, {}, courante_.fanum);
    courante_.etat = etat;
    if (liaison != -1) courante_.liaison = liaison;
}

// Unlike the two saves above, this one holds its own transaction and turns an exception into a log
// line, a message and false. The caller has nothing to roll back or catch.
bool TdmVisuEcritureAttente::modifEcritureAuto(std::int64_t nature, std::int64_t liaison, const QString& commentaire,
                                               const QString& etat, const QString& rejet) {
    const Operation garde = courante_;
    try {
        TransactionGuard t(dm_);
        const QString avant = courante_.etat;
        const QString& c = courante_.ecrcod;
        Currency montant;
        // "RX" moves nothing. Without a reversal part, "RC", "RM" and "RE" add their amount and
        // the other kinds subtract it: confirming an "RV" of 200 adds -200 to the movements of the
        // expense service, so its available credits rise by 200.
        if (c == QLatin1String("RX")) montant = Currency();
        else if (courante_.montantSurExtourne > Currency())
            montant = MontantHorsExtourne(courante_.montantSurExtourne, courante_.montant);
        else montant = parmi(c, {"RC", "RM", "RE"}) ? courante_.montant : -courante_.montant;
        db::Run(dm_.MyConnection(),
                QStringLiteral("UPDATE OPERATIONS_BUDGETAIRES SET COMPTE_PRISE_EN_CHARGE_ID = :n, COMPTE_LIAISON_ID = :l, "
                               "REJET = :r, ETAT_ECRITURE = :e, COMMENTAIRE_REJET = :c "
                               "WHERE OPERATION_BUDGETAIRE_ID = :id"),
                {{QStringLiteral("n"), compteOuNul(nature)},
                 {QStringLiteral("l"), compteOuNul(liaison)},
                 {QStringLiteral("r"), rejet},
                 {QStringLiteral("e"), etat},
                 {QStringLiteral("c"), commentaire},
                 {QStringLiteral("id"), static_cast<long long>(courante_.id)}});
        // "RV" is the one kind saved here that acts on an expense service. The amount already
        // carries its sign, and mouvementService inverts it when the entry leaves "OK".
        mouvementService(c == QLatin1String("RV") ? L("D") : L("R"), montant, avant, etat);
        // Among these kinds only "RC" hands its link account down. It does so before the rejection
        // cascade, because the account filter leaves out lines already "RA".
        if (c == QLatin1String("RC") && liaison != -1 && courante_.liaison != liaison)
            PropagerLiaisonRecette(liaison, courante_.fanum);
        // At most one of the two flags is true. When neither is, as from waiting to "OK", the
        // derived lines are not touched.
        const bool rejette = etat == QLatin1String("RC") && avant != QLatin1String("RC");
        const bool leve = etat != QLatin1String("RC") && avant == QLatin1String("RC");
        if (rejette || leve) {
            const QString e = rejette ? L("RA") : QString(), r = rejette ? L("R") : QString();
            // Each revenue kind has its own derived lines and so its own cascade. The remaining
            // kinds pass nothing on from here.
            if (c == QLatin1String("RC")) PropagerRejetRecette(e, r, courante_.fanum);
            else if (c == QLatin1String("RM")) PropagerRejetRecetteMemoire(e, r, courante_.fanum);
            else if (c == QLatin1String("RE")) PropagerRejetRecetteExterne(e, r, courante_.fanum);
        }
        // The commit comes after the last cascade, so the row, the service and the derived lines
        // are stored together. courante_ changes only afterwards: if the commit throws, it still
        // describes the entry as loaded.
        t.Commit();
        courante_.etat = etat;
        if (liaison != -1) courante_.liaison = liaison;
        return true;
    } catch (const std::exception& e) {
        courante_ = garde;
        dm_.Log('I', QStringLiteral("LEDR : Impossible de valider la saisie  -> ") + QString::fromUtf8(e.what()),
                QStringLiteral("UdmvisuEcritureAttente.modifEcritureAuto"));
        // The callback may be unset; the failure is then reported by the log and the false result
        // alone.
        if (avertir_) avertir_(kImpossibleValider);
        return false;
    }
}

namespace {

// The lines of a group: its kind, service, certificate and nature account (NULL matching NULL).
const char* const kGroupe =
    "ETSNUM = :e AND ECRCOD = :k AND SERVCODE = :s AND FRNCERT = :c AND COMPTE_PRISE_EN_CHARGE_ID <=> :n";

}  // namespace

// The state is part of the grouping because the service movement depends on it. For one service
// and account with 100 waiting and 50 already "OK", two groups come back, and confirming the
// certificate moves only the 100.
std::vector<TdmVisuEcritureAttente::GroupeReimputation> TdmVisuEcritureAttente::ChargerReimputation(
    const QString& ecrcod, const QString& fantnum, const QString& frncert) {
    auto q = db::OpenStatement(
        dm_.MyConnection(),
        QStringLiteral("SELECT SERVCODE, COMPTE_PRISE_EN_CHARGE_ID, ETAT_ECRITURE, SUM(MONTANT) FROM "
                       "OPERATIONS_BUDGETAIRES WHERE ETSNUM = :e AND ECRCOD = :k AND FANTNUM = :f AND FRNCERT = :c "
                       "GROUP BY SERVCODE, COMPTE_PRISE_EN_CHARGE_ID, ETAT_ECRITURE ORDER BY SERVCODE, "
                       "COMPTE_PRISE_EN_CHARGE_ID"),
        {{QStringLiteral("e"), ctx_.etablissementId},
         {QStringLiteral("k"), ecrcod},
         {QStringLiteral("f"), fantnum},
         {QStringLiteral("c"), frncert}});
    std::vector<GroupeReimputation> r;
    for (q->First(); !q->Eof(); q->Next()) {
        GroupeReimputation g;
        g.servcode = q->Fields(0).AsString();
        // A NULL account leaves `nature` without a value, and the save binds NULL again for it.
        // The null-safe comparison of kGroupe then finds the same lines.
        if (!q->Fields(1).IsNull()) g.nature = q->Fields(1).AsLargeInt();
        g.etat = q->Fields(2).AsString();
        g.somme = q->Fields(3).AsCurrency();
        g.frncert = frncert;
        g.ecrcod = ecrcod;
        r.push_back(g);
    }
    return r;
}

// Returns false only when the entry was validated meanwhile. A database failure is thrown on, and
// no transaction is opened here, so the caller must hold one and roll it back. An empty list of
// groups counts as a success with nothing written.
bool TdmVisuEcritureAttente::modifEcritureReimputation(const std::vector<GroupeReimputation>& groupes,
                                                       const QString& servcodeOrigine, const QString& rejet,
                                                       const QString& etat, const QString& commentaire) {
    if (groupes.empty()) return true;
    db::Connection& c = dm_.MyConnection();
    // The order of these five values matters: the UPDATE below takes them by position, v[0] to
    // v[4], before adding its own three.
    const auto valeurs = [this](const GroupeReimputation& g) {
        return db::NamedValues{{QStringLiteral("e"), ctx_.etablissementId},
                               {QStringLiteral("k"), g.ecrcod},
                               {QStringLiteral("s"), g.servcode},
                               {QStringLiteral("c"), g.frncert},
                               {QStringLiteral("n"), g.nature ? db::Value(static_cast<long long>(*g.nature)) : db::Value()}};
    };
    // Runs before the first write, so a refusal leaves nothing to undo. The inner query picks the
    // line with the lowest id and the outer one tests its date; with the test inside, any
    // validated line of the group would match.
    if (db::Exists(c,
                   QStringLiteral("SELECT 1 FROM (SELECT DATE_VALIDATION FROM OPERATIONS_BUDGETAIRES WHERE %1 "
                                  "ORDER BY OPERATION_BUDGETAIRE_ID LIMIT 1) p WHERE p.DATE_VALIDATION IS NOT NULL")
                       .arg(QLatin1String(kGroupe)),
                   valeurs(groupes.front()))) {
        if (avertir_) avertir_(kValideeAilleurs);
        return false;
    }
    try {
        for (const GroupeReimputation& g : groupes) {
            db::NamedValues v = valeurs(g);
            db::Run(c,
                    QStringLiteral("UPDATE OPERATIONS_BUDGETAIRES SET REJET = :r, ETAT_ECRITURE = :t, "
                                   "COMMENTAIRE_REJET = :m WHERE %1")
                        .arg(QLatin1String(kGroupe)),
                    {v[0], v[1], v[2], v[3], v[4], {QStringLiteral("r"), rejet}, {QStringLiteral("t"), etat},
                     {QStringLiteral("m"), commentaire}});
            const QString usage = g.ecrcod == QLatin1String("MR") ? L("D") : L("R");
            // The previous state is the one the group was loaded with, since the UPDATE just above
            // has already replaced it in the table.
            const bool libre = g.etat.isEmpty() || g.etat == QLatin1String("RC");
            Currency delta;
            if (libre && etat == QLatin1String("OK")) delta = g.somme;
            else if (g.etat == QLatin1String("OK") && (etat.isEmpty() || etat == QLatin1String("RC"))) delta = -g.somme;
            // What the group's service receives, the original service gives up. Confirming a group
            // of 500 adds 500 to its service and -500 to the origin; leaving "OK" does the
            // reverse. When both are the same service the two updates cancel out.
            if (delta != Currency()) {
                const QString sql = QStringLiteral("UPDATE SERVICES SET MOUVEMENTS_COMPTABLE = "
                                                   "COALESCE(MOUVEMENTS_COMPTABLE, 0) + :m WHERE SERVICE_ID = :s");
                db::Run(c, sql,
                        {{QStringLiteral("m"), delta},
                         {QStringLiteral("s"),
                          static_cast<long long>(GetServiceId(g.servcode, usage, ctx_.etablissementId))}});
                db::Run(c, sql,
                        {{QStringLiteral("m"), -delta},
                         {QStringLiteral("s"),
                          static_cast<long long>(GetServiceId(servcodeOrigine, usage, ctx_.etablissementId))}});
            }
            // Judged for each group from its own loaded state, so one decision may reject the
            // lines of one group and find another already rejected.
            const bool rejette = etat == QLatin1String("RC") && g.etat != QLatin1String("RC");
            const bool leve = etat != QLatin1String("RC") && g.etat == QLatin1String("RC");
            if (!rejette && !leve) continue;
            // Finds the group's lines although their state has just changed, because kGroupe does
            // not test the state. Each line starts a cascade from its own FANUM.
            auto lignes = db::OpenStatement(
                c, QStringLiteral("SELECT FANUM FROM OPERATIONS_BUDGETAIRES WHERE %1").arg(QLatin1String(kGroupe)), v);
            for (lignes->First(); !lignes->Eof(); lignes->Next()) {
                const QString e = rejette ? L("RA") : QString(), r = rejette ? L("R") : QString();
                if (g.ecrcod == QLatin1String("MR")) PropagerRejetMandat(e, r, lignes->Fields(0).AsString());
                else PropagerRejetRecette(e, r, lignes->Fields(0).AsString());
            }
        }
    } catch (const std::exception& e) {
        dm_.Log('I', QStringLiteral("LEDR : Impossible de valider la saisie  -> ") + QString::fromUtf8(e.what()),
                QStringLiteral("UdmvisuEcritureAttente.modifEcritureReimputation"));
        if (avertir_) avertir_(kImpossibleValider);
        // Thrown on after the message, because the groups already handled must be undone by
        // whoever holds the transaction. Returning normally would let them be committed.
        throw;
    }
    return true;
}

// Depth first: the lines of `recursifs` derived from `fanum` pass the change on to their own
// derived lines, then the lines of `touches` derived from `fanum` take it.
void TdmVisuEcritureAttente::propagerRejet(const QString& recursifs, const QString& touches, const QString& etat,
                                           const QString& fanum, QSet<QString>& vus) {
    // An empty number must stop here: the queries below would otherwise match each line of these
    // kinds whose FANTNUM is empty, unrelated to the entry.
    if (fanum.isEmpty() || vus.contains(fanum)) return;
    // Marked before going down. If A leads to B and B back to A, the second visit to A returns at
    // once instead of recursing without end.
    vus << fanum;
    db::Connection& c = dm_.MyConnection();
    // "RA" asks for a rejection; another value, in practice the empty state, asks to lift one.
    const bool rejet = etat == QLatin1String("RA");
    // Validated lines are neither changed nor followed. The children are read before the UPDATE
    // below because it changes the very state tested here: once they were "RA", a rejection would
    // find none to go through.
    auto enfants = db::OpenStatement(
        c,
        QStringLiteral("SELECT FANUM FROM OPERATIONS_BUDGETAIRES WHERE ETSNUM = :e AND ECRCOD = :k AND FANTNUM = :f "
                       "AND DATE_VALIDATION IS NULL AND %1 ORDER BY OPERATION_BUDGETAIRE_ID")
            .arg(rejet ? L("ETAT_ECRITURE <> 'RA'") : L("ETAT_ECRITURE = 'RA'")),
        {{QStringLiteral("e"), ctx_.etablissementId}, {QStringLiteral("k"), recursifs}, {QStringLiteral("f"), fanum}});
    for (enfants->First(); !enfants->Eof(); enfants->Next())
        propagerRejet(recursifs, touches, etat, enfants->Fields(0).AsString(), vus);
    // A rejection replaces the state of the derived lines, even "OK". Lifting one touches only
    // lines whose REJET is 'R', the letter written by the cascade, so an "RA" with another reason
    // stays; the lines freed go back to the empty state, not to their former one. `touches` enters
    // the SQL as it is and must remain a fixed, quoted list.
    db::Run(c,
            QStringLiteral("UPDATE OPERATIONS_BUDGETAIRES SET ETAT_ECRITURE = :s, REJET = :r WHERE ETSNUM = :e "
                           "AND ECRCOD IN (%1) AND FANTNUM = :f AND DATE_VALIDATION IS NULL AND %2")
                .arg(touches, rejet ? L("ETAT_ECRITURE <> 'RA'") : L("ETAT_ECRITURE = 'RA' AND REJET = 'R'")),
            {{QStringLiteral("s"), rejet ? L("RA") : QString()},
             {QStringLiteral("r"), rejet ? L("R") : QString()},
             {QStringLiteral("e"), ctx_.etablissementId},
             {QStringLiteral("f"), fanum}});
}

// The cascade goes down through "MR" lines, while "RV" lines are changed but not followed. For
// mandate 10 with an "MR" 11 derived from it and an "RV" 12 derived from 11, the visit to 11
// changes 12, then the return to 10 changes 11.
void TdmVisuEcritureAttente::PropagerRejetMandat(const QString& etat, const QString&, const QString& fanum) {
    QSet<QString> vus;
    propagerRejet(L("MR"), L("'RV','MR'"), etat, fanum, vus);
}

// The same walk on the revenue side: "RR" lines are followed, and both "AR" and "RR" lines are
// changed.
void TdmVisuEcritureAttente::PropagerRejetRecette(const QString& etat, const QString&, const QString& fanum) {
    QSet<QString> vus;
    propagerRejet(L("RR"), L("'AR','RR'"), etat, fanum, vus);
}

// Depends on courante_ as well as on `fanum`: nothing spreads unless the current entry has a
// received statement of nature 'M'. ChargerOperation must therefore have loaded that same entry.
void TdmVisuEcritureAttente::PropagerRejetRecetteMemoire(const QString& etat, const QString&, const QString& fanum) {
    db::Connection& c = dm_.MyConnection();
    if (fanum.isEmpty() ||
        !db::Exists(c,
                    QStringLiteral("SELECT 1 FROM MEMOIRES_RECEPTIONNES WHERE OPERATION_BUDGETAIRE_ID = :id "
                                   "AND NATURE = 'M'"),
                    {{QStringLiteral("id"), static_cast<long long>(courante_.id)}}))
        return;
    const bool rejet = etat == QLatin1String("RA");
    // Reaches the "AM" lines derived from the number and also the other "RM" lines bearing it, in
    // one step without recursion. The current entry has that number too, so its id is excluded;
    // otherwise its own "RC" would be overwritten by "RA".
    db::Run(c,
            QStringLiteral("UPDATE OPERATIONS_BUDGETAIRES SET ETAT_ECRITURE = :s, REJET = :r WHERE ETSNUM = :e "
                           "AND OPERATION_BUDGETAIRE_ID <> :id AND DATE_VALIDATION IS NULL AND "
                           "((ECRCOD = 'AM' AND FANTNUM = :f) OR (ECRCOD = 'RM' AND FANUM = :f)) AND %1")
                .arg(rejet ? L("ETAT_ECRITURE <> 'RA'") : L("ETAT_ECRITURE = 'RA' AND REJET = 'R'")),
            {{QStringLiteral("s"), rejet ? L("RA") : QString()},
             {QStringLiteral("r"), rejet ? L("R") : QString()},
             {QStringLiteral("e"), ctx_.etablissementId},
             {QStringLiteral("id"), static_cast<long long>(courante_.id)},
             {QStringLiteral("f"), fanum}});
}

// One level only: the "AE" lines derived from the number change, and nothing is followed below
// them. As in the other cascades, lifting spares lines rejected for a reason other than 'R'.
void TdmVisuEcritureAttente::PropagerRejetRecetteExterne(const QString& etat, const QString&, const QString& fanum) {
    if (fanum.isEmpty()) return;
    const bool rejet = etat == QLatin1String("RA");
    db::Run(dm_.MyConnection(),
            QStringLiteral("UPDATE OPERATIONS_BUDGETAIRES SET ETAT_ECRITURE = :s, REJET = :r WHERE ETSNUM = :e "
                           "AND ECRCOD = 'AE' AND FANTNUM = :f AND DATE_VALIDATION IS NULL AND %1")
                .arg(rejet ? L("ETAT_ECRITURE <> 'RA'") : L("ETAT_ECRITURE = 'RA' AND REJET = 'R'")),
            {{QStringLiteral("s"), rejet ? L("RA") : QString()},
             {QStringLiteral("r"), rejet ? L("R") : QString()},
             {QStringLiteral("e"), ctx_.etablissementId},
             {QStringLiteral("f"), fanum}});
}

// Spreads a link account along the chain of one kind, each line passing it on before its siblings
// are updated. `vus` ends a chain that loops, and `conditionEtat` is pasted into the SQL, so it
// must be a fixed condition.
void TdmVisuEcritureAttente::propagerLiaison(const QString& code, std::int64_t liaison, const QString& fanum,
                                             const QString& conditionEtat, QSet<QString>& vus) {
    if (fanum.isEmpty() || vus.contains(fanum)) return;
    vus << fanum;
    db::Connection& c = dm_.MyConnection();
    // The same filter chooses the lines to follow and the lines to update. A validated line, or
    // one in an excluded state, therefore also shields what derives from it.
    const QString filtre = QStringLiteral("ETSNUM = :e AND ECRCOD = :k AND FANTNUM = :f AND DATE_VALIDATION IS NULL "
                                          "AND ") + conditionEtat;
    const db::NamedValues v = {
        {QStringLiteral("e"), ctx_.etablissementId}, {QStringLiteral("k"), code}, {QStringLiteral("f"), fanum}};
    auto enfants = db::OpenStatement(
        c, QStringLiteral("SELECT FANUM FROM OPERATIONS_BUDGETAIRES WHERE ") + filtre + L(" ORDER BY OPERATION_BUDGETAIRE_ID"),
        v);
    for (enfants->First(); !enfants->Eof(); enfants->Next())
        propagerLiaison(code, liaison, enfants->Fields(0).AsString(), conditionEtat, vus);
    db::Run(c, QStringLiteral("UPDATE OPERATIONS_BUDGETAIRES SET COMPTE_LIAISON_ID = :l WHERE ") + filtre,
            {{QStringLiteral("e"), ctx_.etablissementId},
             {QStringLiteral("k"), code},
             {QStringLiteral("f"), fanum},
             {QStringLiteral("l"), static_cast<long long>(liaison)}});
}

void TdmVisuEcritureAttente::PropagerLiaisonMandat(std::int64_t liaison, const QString& fanum,
                                                   const QString& etatPrecedent) {
    QSet<QString> vus;
    // The derived lines still have the states of the previous decision. If the mandate was
    // rejected, its rejected lines take the account; otherwise those that are not "RA" do, which
    // leaves automatic rejections alone.
    const bool rejete = etatPrecedent == QLatin1String("RC") || etatPrecedent == QLatin1String("RA");
    propagerLiaison(L("MR"), liaison, fanum,
                    rejete ? L("ETAT_ECRITURE IN ('RA','RC')") : L("ETAT_ECRITURE <> 'RA'"), vus);
}

// Takes no previous state, unlike the mandate version: "RR" lines that are "RA" keep their account
// whatever the entry was before.
void TdmVisuEcritureAttente::PropagerLiaisonRecette(std::int64_t liaison, const QString& fanum) {
    QSet<QString> vus;
    propagerLiaison(L("RR"), liaison, fanum, L("ETAT_ECRITURE <> 'RA'"), vus);
}

}  // namespace qor::ledrin::budget_exchange
