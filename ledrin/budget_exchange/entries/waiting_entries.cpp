// The waiting automatic entries: decisions of the accountant and what they carry along. Every cascade
// visits an entry once (a chain of FANTNUM that loops back, as a received set may hold, ends).
#include "ledrin/budget_exchange/entries/waiting_entries.h"

#include <exception>

#include "framework/main_data_module.h"
#include "framework/tools.h"
#include "framework/transaction_guard.h"
#include "platform/db/statement.h"

namespace qor::ledrin::budget_exchange {

namespace {

// Decodes the literal as UTF-8, which the accented labels need: read as Latin-1, each of the two
// bytes of "é" would become a character of its own.
QString L(const char* s) { return QString::fromUtf8(s); }

bool parmi(const QString& code, std::initializer_list<const char*> liste) {
    for (const char* c : liste)
        if (code == QLatin1String(c)) return true;
    return false;
}

// −1 is the mark for "no account" and is stored as NULL. Any other id goes through as it is.
db::Value compteOuNul(std::int64_t id) { return id == -1 ? db::Value() : db::Value(static_cast<long long>(id)); }

// Characters `debut` to `fin` (from 1), blanks dropped; what lies beyond the text is absent.
QString piece(const QString& texte, int debut, int fin) {
    // For 11 to 14 this is mid(10, 4). Blanks inside the slice go too, so " 1 2" gives "12", and a
    // text that ends before `debut` gives an empty result.
    return texte.mid(debut - 1, fin - debut + 1).remove(QLatin1Char(' '));
}

}  // namespace

const QString TdmVisuEcritureAttente::kImpossibleValider =
    QStringLiteral("Impossible de valider la saisie. Consultez le journal de l'application pour en savoir plus.");

const QString TdmVisuEcritureAttente::kValideeAilleurs = QStringLiteral(
    "Impossible de modifier cette écriture automatique car elle a été validée par un autre utilisateur. "
    "Pensez à rafraîchir votre affichage.");

const QString TdmVisuEcritureAttente::kValidationEnCours = QStringLiteral(
    "Impossible de modifier cette écriture automatique pendant une génération d'écritures ou une validation de "
    "session de l'établissement. Enregistrez-la de nouveau une fois celle-ci terminée.");

TdmVisuEcritureAttente::TdmVisuEcritureAttente(TdmMain& dm, const SessionContext& ctx)
    : dm_(dm),
      ctx_(ctx),
      grille_(std::make_unique<db::PagedQuery>(&dm.MyConnection())),
      impression_(std::make_unique<db::Query>(&dm.MyConnection())) {}

TdmVisuEcritureAttente::~TdmVisuEcritureAttente() = default;

// The empty state is a real one, the entry still waiting for a decision; a state outside the four
// known ones gives an empty text.
QString TdmVisuEcritureAttente::TexteEtat(const QString& etat) {
    if (etat.isEmpty()) return L("En attente");
    if (etat == QLatin1String("OK")) return L("Confirmée");
    if (etat == QLatin1String("RC")) return L("Rejet comptable");
    if (etat == QLatin1String("RA")) return L("Rejet auto");
    return {};
}

// Only "R" reads differently according to surExtourne. A letter outside Latin-1 converts to 0 and
// falls to the default, so an unknown reason shows as an empty text.
QString TdmVisuEcritureAttente::LibelleMotif(QChar lettre, bool surExtourne) {
    switch (lettre.toLatin1()) {
    case 'D': return L("Dépassement de Crédits");
    case 'I': return L("Mauvaise imputation");
    case 'R': return surExtourne ? L("Pièce d'origine absente") : L("Pièce d'origine rejetée");
    case 'N': return L("Compte anormalement négatif");
    case 'A': return L("Autre");
    case 'M': return L("Avoir précédent manquant");
    case 'P': return L("Pièce d'origine manquante");
    case 'T': return L("Pièce déjà traitée");
    default: return {};
    }
}

// The number returned is also the index into kCodes in ConditionsGrille: a kind added or moved
// here has to be added or moved there too. −1 stands for a code that belongs to no tab.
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

// A code outside the list, unknown ones included, falls on the revenue side, where
// UtilisationService answers "D" for an unknown code.
QString TdmVisuEcritureAttente::Usage(const QString& c) {
    return parmi(c, {"MD", "AO", "RG", "RV", "MR", "MX"}) ? L("D") : L("R");
}

// Returns only the end of a statement. The query it is added to must call the operations table o,
// bind :etab and, for sort 1, join the nature account under the alias nature.
QString TdmVisuEcritureAttente::ConditionsGrille(int selection, int tri, int onglet) {
    static const char* const kCodes[] = {"'MD','AO','RG'", "'RV'", "'RC','RM','RE'", "'AR','AM','AE'",
                                         "'MR','RR'",      "'MX'", "'RX'"};
    // A tab outside 0 to 6, such as the −1 of Onglet, falls back on the first group, so the array
    // is not read past its ends.
    QString sql = QStringLiteral("o.ETSNUM = :etab AND o.DATE_VALIDATION IS NULL AND o.ECRCOD IN (%1)")
                      .arg(QLatin1String(kCodes[onglet < 0 || onglet > 6 ? 0 : onglet]));
    // The selections exclude one another, and any value other than 1 to 3 adds no condition: the
    // grid then shows the undated entries of the tab in all their states.
    if (selection == 1) sql += L(" AND o.ETAT_ECRITURE IN ('RA','RC')");
    if (selection == 2) sql += L(" AND o.ETAT_ECRITURE = 'OK'");
    if (selection == 3) sql += L(" AND o.ETAT_ECRITURE = ''");
    if (tri == 1) sql += L(" ORDER BY nature.NUMERO, o.SERVCODE, o.REFECRIT, o.FANUM");
    else if (tri == 2) sql += L(" ORDER BY o.COMPTE_LIAISON_ID, o.REFECRIT, o.FANUM");
    else sql += L(" ORDER BY o.REFECRIT, o.FANUM");
    return sql;
}

// Fills courante_ and empreinte_, the entry and the reference that the saves work from, so it must
// run before them. It answers false when the establishment has no entry of that id.
bool TdmVisuEcritureAttente::ChargerOperation(std::int64_t id) {
    // Taken before the entry is read: a change between the two reads refuses the save, never lets
    // it overwrite.
    empreinte_.Charger(dm_.MyConnection(),
                       {{QStringLiteral("SELECT OPERATION_BUDGETAIRE_ID, ETAT_ECRITURE, REJET, COMMENTAIRE_REJET, "
                                        "COMPTE_PRISE_EN_CHARGE_ID, COMPTE_LIAISON_ID, COMPTE_PAIEMENT_ID, DISQUETTE_BDF, "
                                        "PAIEMENT_A_DIFFERER, DESTINATAIRE_A_MODIFIER, DATE_VALIDATION FROM "
                                        "OPERATIONS_BUDGETAIRES WHERE OPERATION_BUDGETAIRE_ID = :id AND ETSNUM = :e"),
                         {{QStringLiteral("id"), static_cast<long long>(id)}, {QStringLiteral("e"), ctx_.etablissementId}}}});
    // The columns are read below by position, so one inserted in the middle of this list shifts
    // all the indexes after it. Position 29 is the subquery: the payment mode of a received third
    // party that matches both the supplier's number and FTRSOC, held to one row by LIMIT 1 and
    // NULL when none matches.
    auto q = db::OpenStatement(
        dm_.MyConnection(),
        QStringLiteral("SELECT o.OPERATION_BUDGETAIRE_ID, o.ECRCOD, o.SERVCODE, o.FANUM, o.ETAT_ECRITURE, o.MONTANT, "
                       "o.MONTANT_SUR_EXTOURNE, o.COMPTE_LIAISON_ID, o.DATE_VALIDATION, o.COMPTE_PRISE_EN_CHARGE_ID, "
                       "o.COMPTE_PAIEMENT_ID, o.NCMPTE, o.REFECRIT, o.TRREF, o.C543, o.FGNUM, o.FGRSOC, o.FGRIB, "
                       "o.FGDOMI, o.FGSEPA, o.FGIBAN, o.FGBIC, o.FTRSOC, o.FTRIB, o.FTDOMI, o.FTSEPA, o.FTIBAN, o.FTBIC, "
                       "o.MODPAI, (SELECT t.MODPAI FROM FOURNISSEURS_RECEPTIONNES f JOIN TIERS_RECEPTIONNES t ON "
                       "t.FGNUM = f.FGNUM AND t.ETSNUM = f.ETSNUM AND t.FTRSOC = o.FTRSOC WHERE f.FGNUM = o.FGNUM AND "
                       "f.ETSNUM = o.ETSNUM LIMIT 1), o.NO_FACTURE, o.DEMATERIALISE, o.DISQUETTE_BDF, "
                       "o.PAIEMENT_A_DIFFERER, o.DESTINATAIRE_A_MODIFIER, o.REJET, o.COMMENTAIRE_REJET, o.FRNCERT, "
                       "o.FANTNUM FROM OPERATIONS_BUDGETAIRES o WHERE o.OPERATION_BUDGETAIRE_ID = :id AND o.ETSNUM = :e"),
        {{QStringLiteral("id"), static_cast<long long>(id)}, {QStringLiteral("e"), ctx_.etablissementId}});
    // Emptied before the test for a row, so that after a failed load the entry shown previously
    // cannot be taken for the one asked for.
    courante_ = {};
    if (q->IsEmpty()) return false;
    const auto t = [&q](int i) { return q->Fields(i).AsString(); };
    // Keeps a NULL account apart from a real id. The saves compare this optional with the account
    // chosen, and an empty one differs from any id.
    const auto compte = [&q](int i) {
        return q->Fields(i).IsNull() ? std::optional<std::int64_t>() : std::optional<std::int64_t>(q->Fields(i).AsLargeInt());
    };
    Operation& o = courante_;
    o.id = q->Fields(0).AsLargeInt();
    o.ecrcod = t(1);
    o.servcode = t(2);
    o.fanum = t(3);
    o.etat = t(4);
    o.montant = q->Fields(5).AsCurrency();
    o.montantSurExtourne = q->Fields(6).AsCurrency();
    o.liaison = compte(7);
    o.validee = !q->Fields(8).IsNull();
    o.nature = compte(9);
    o.paiement = compte(10);
    o.ncmpte = t(11);
    o.refecrit = t(12);
    o.trref = t(13);
    o.c543 = t(14);
    o.fgnum = t(15);
    o.fgrsoc = t(16);
    o.fgrib = t(17);
    o.fgdomi = t(18);
    o.fgsepa = t(19);
    o.fgiban = t(20);
    o.fgbic = t(21);
    o.ftrsoc = t(22);
    o.ftrib = t(23);
    o.ftdomi = t(24);
    o.ftsepa = t(25);
    o.ftiban = t(26);
    o.ftbic = t(27);
    o.modpai = t(28);
    o.modpait = t(29);
    // Trimmed, so an invoice number made of blanks reads as none.
    o.noFacture = t(30).trimmed();
    o.dematerialise = t(31);
    o.disquetteBdf = t(32);
    o.paiementADifferer = t(33);
    o.destinataireAModifier = t(34);
    o.rejet = t(35);
    o.commentaire = t(36);
    o.frncert = t(37);
    o.fantnum = t(38);
    return true;
}

QString TdmVisuEcritureAttente::NumeroCompte(std::optional<std::int64_t> id) {
    if (!id) return {};
    return db::ScalarString(dm_.MyConnection(), QStringLiteral("SELECT NUMERO FROM COMPTES_CG WHERE COMPTE_CG_ID = :id"),
                            {{QStringLiteral("id"), static_cast<long long>(*id)}});
}

// The inner query first settles on one account, the lowest id bearing that number in the
// establishment, and only then is its linked account looked up. If that account has no link,
// nothing is proposed, even when a duplicate of the same number has one.
QString TdmVisuEcritureAttente::CompteLiaisonPropose(const QString& numeroNature) {
    if (numeroNature.isEmpty()) return {};
    return db::ScalarString(
        dm_.MyConnection(),
        QStringLiteral("SELECT l.NUMERO FROM (SELECT COMPTE_LIAISON FROM COMPTES_CG WHERE ETABLISSEMENT_ID = :e AND "
                       "NUMERO = :n ORDER BY COMPTE_CG_ID LIMIT 1) c JOIN COMPTES_CG l ON l.COMPTE_CG_ID = c.COMPTE_LIAISON"),
        {{QStringLiteral("e"), ctx_.etablissementId}, {QStringLiteral("n"), numeroNature}});
}

QString TdmVisuEcritureAttente::GetFanum(std::int64_t id) {
    return db::ScalarString(dm_.MyConnection(),
                            QStringLiteral("SELECT FANUM FROM OPERATIONS_BUDGETAIRES WHERE OPERATION_BUDGETAIRE_ID = :id"),
                            {{QStringLiteral("id"), static_cast<long long>(id)}});
}

// A plain read that takes no lock, so its answer may be out of date a moment later. The saves rely
// on DateeEntreTemps instead, which holds the row.
bool TdmVisuEcritureAttente::EstValidee(std::int64_t id) {
    return db::Exists(dm_.MyConnection(),
                      QStringLiteral("SELECT 1 FROM OPERATIONS_BUDGETAIRES WHERE OPERATION_BUDGETAIRE_ID = :id "
                                     "AND DATE_VALIDATION IS NOT NULL"),
                      {{QStringLiteral("id"), static_cast<long long>(id)}});
}

// The service code alone does not settle the service: UTILISATION picks the expense or the revenue
// side, and a service hidden from the accountant is passed over.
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

// Credits less movements, with NULL counted as 0: credits of 1000 and movements of 300 leave 700.
// A code outside the expense list gives "0", and so does a service that is not found, so "0" does
// not prove that the credits are used up.
QString TdmVisuEcritureAttente::GetDisponibleService(const QString& servcode, const QString& ecrcod) {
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

// The lowest SERVICE_ID settles ties, as in GetLibelleService and GetDisponibleService. For the
// same code and use, the label shown, the credits available and the movement written therefore
// concern the same service.
std::int64_t TdmVisuEcritureAttente::GetServiceId(const QString& servcode, const QString& usage,
                                                  const QString& etablissement) {
    return db::ScalarInteger(
        dm_.MyConnection(),
        QStringLiteral("SELECT s.SERVICE_ID FROM SERVICES s JOIN SERVICES_REFERENCES r ON r.SERVICE_REFERENCE_ID = "
                       "s.SERVICE_REFERENCE_ID WHERE r.CODE = :c AND r.ETABLISSEMENT_ID = :e AND s.UTILISATION = :u "
                       "AND s.VISIBLE_COMPTABLE = 'O' ORDER BY s.SERVICE_ID LIMIT 1"),
        {{QStringLiteral("c"), servcode}, {QStringLiteral("e"), etablissement}, {QStringLiteral("u"), usage}});
}

// What the amount holds beyond the reversed part, held at zero: 150 with 100 reversed leaves 50,
// and 150 with 200 reversed leaves 0, not −50.
Currency TdmVisuEcritureAttente::MontantHorsExtourne(Currency surExtourne, Currency montant) {
    const Currency reste = montant - surExtourne;
    return reste > Currency() ? reste : Currency();
}

// The width of the slip depends on the kind: with "0042" in characters 11 to 14, an MD gives
// "0042" and an RC "004". Re-imputations give an empty text.
QString TdmVisuEcritureAttente::ExtraireBordereau(const QString& c, const QString& ref) {
    if (parmi(c, {"MR", "RR"})) return {};
    return parmi(c, {"MD", "AO", "RG", "MX"}) ? piece(ref, 11, 14) : piece(ref, 11, 13);
}

QString TdmVisuEcritureAttente::ExtraireMandat(const QString& ref) { return piece(ref, 23, 27); }
// The four characters that NumeroDocument reads for a correction, but kept as text, so leading
// zeros stay: "0012" is not turned into 12.
QString TdmVisuEcritureAttente::ExtraireOrdre(const QString& ref) { return piece(ref, 21, 24); }

// Confirming moves the service by the amount, leaving "OK" gives it back; from or to "RA" nothing.
void TdmVisuEcritureAttente::mouvementService(const QString& usage, Currency montant, const QString& avant,
                                              const QString& apres) {
    // Only a passage into or out of "OK" counts. With 120, going from "" to "OK" adds 120 and
    // going from "OK" to "RC" takes 120 off, while an entry confirmed once more goes from "OK" to
    // "OK", matches neither case and is not counted twice.
    const bool ok = apres == QLatin1String("OK");
    const bool libre = [](const QString& e) { return e.isEmpty() || e == QLatin1String("RC"); }(avant);
    const bool revient = (apres.isEmpty() || apres == QLatin1String("RC")) && avant == QLatin1String("OK");
    Currency delta;
    if (ok && libre) delta = montant;
    else if (revient) delta = -montant;
    else return;
    // The sum is made by the database and not from a value read earlier, so movements of several
    // workstations on one service add up. COALESCE is needed because NULL plus an amount stays
    // NULL.
    db::Run(dm_.MyConnection(),
            QStringLiteral("UPDATE SERVICES SET MOUVEMENTS_COMPTABLE = COALESCE(MOUVEMENTS_COMPTABLE, 0) + :m "
                           "WHERE SERVICE_ID = :s"),
            {{QStringLiteral("m"), delta},
             {QStringLiteral("s"),
              static_cast<long long>(GetServiceId(courante_.servcode, usage, ctx_.etablissementId))}});
}

// Where part of the amount was reversed, the service moves only by the rest, and by nothing when
// the reversed part covers the whole.
Currency TdmVisuEcritureAttente::montantMouvement() const {
    return courante_.montantSurExtourne > Currency()
               ? MontantHorsExtourne(courante_.montantSurExtourne, courante_.montant)
               : courante_.montant;
}

// EnregistrerMandat calls this inside its transaction, once its checks have passed. It works by
// comparing the new values with courante_, which must still hold the entry as loaded, and brings
// courante_ up to date only at the end. A failing statement throws through to the caller.
void TdmVisuEcritureAttente::modifEcritureMandat(std::int64_t nature, std::int64_t liaison, bool disquetteBdf,
                                                 bool destinataireAModifier, bool paiementADifferer,
                                                 const QString& commentaire, const QString& etat, const QString& rejet,
                                                 std::int64_t paiement) {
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
    // An entry that had no link account differs from any id, so a first choice is passed on as
    // well. With −1 the account is cleared on this entry alone. This comes before the rejection
    // cascade because the lines are picked by the state they had under the former decision, which
    // that cascade changes.
    if (liaison != -1 && courante_.liaison != liaison) PropagerLiaisonMandat(liaison, courante_.fanum, avant);
    // Entering "RC" marks the derived lines "RA"; leaving it passes an empty state, which lifts
    // the mark. An entry that stays at "RC" with another reason or comment changes nothing below
    // it.
    if (etat == QLatin1String("RC") && avant != QLatin1String("RC")) PropagerRejetMandat(L("RA"), L("R"), courante_.fanum);
    else if (etat != QLatin1String("RC") && avant == QLatin1String("RC")) PropagerRejetMandat({}, {}, courante_.fanum);
    courante_.etat = etat;
    if (liaison != -1) courante_.liaison = liaison;
}

// Follows the steps of modifEcritureMandat on fewer columns: the payment account and the three
// payment options are left as stored. Apart from MX, the service moves by the whole amount, with
// no deduction for a reversed part.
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
    if (liaison != -1 && courante_.liaison != liaison) PropagerLiaisonMandat(liaison, courante_.fanum, avant);
    if (etat == QLatin1String("RC") && avant != QLatin1String("RC")) PropagerRejetMandat(L("RA"), L("R"), courante_.fanum);
    else if (etat != QLatin1String("RC") && avant == QLatin1String("RC")) PropagerRejetMandat({}, {}, courante_.fanum);
    courante_.etat = etat;
    if (liaison != -1) courante_.liaison = liaison;
}

// Runs the whole save by itself, from opening the transaction to the commit, and answers true only
// once the commit is through. Each refusal returns before the commit with nothing written.
// ChargerOperation must have loaded the entry first: the id, the former state and the reference
// all come from it.
bool TdmVisuEcritureAttente::modifEcritureAuto(std::int64_t nature, std::int64_t liaison, const QString& commentaire,
                                               const QString& etat, const QString& rejet) {
    const Operation garde = courante_;
    try {
        TransactionGuard t(dm_);
        // Asked before the row is locked, so that during a generation the user gets an answer at
        // once instead of waiting on the locks it holds.
        if (ValidationEnCours()) {
            if (avertir_) avertir_(kValidationEnCours);
            return false;
        }
        if (DateeEntreTemps(courante_.id)) {
            if (avertir_) avertir_(kValideeAilleurs);
            return false;
        }
        // Asked again because the locking read just above may have waited, and a generation may
        // have raised its flag in the meantime.
        if (ValidationEnCours()) {
            if (avertir_) avertir_(kValidationEnCours);
            return false;
        }
        // The row is locked by now, so no other workstation can change it between this comparison
        // and the update.
        if (modifieeEntreTemps(empreinte_)) return false;
        const QString avant = courante_.etat;
        const QString& c = courante_.ecrcod;
        Currency montant;
        // The sign carries the meaning: confirming an RC of 80 moves its service by 80, confirming
        // an AR of 80 by −80. RX moves nothing, and an entry with a reversed part moves by what
        // exceeds it.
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
        // RV is the one code handled here that acts on the expense side. Its negative movement
        // lowers what the service has used, so an RV of 80 gives back 80 of available credits.
        mouvementService(c == QLatin1String("RV") ? L("D") : L("R"), montant, avant, etat);
        // Of the codes saved here only RC has derived lines that take its link account, the RR
        // ones.
        if (c == QLatin1String("RC") && liaison != -1 && courante_.liaison != liaison)
            PropagerLiaisonRecette(liaison, courante_.fanum);
        const bool rejette = etat == QLatin1String("RC") && avant != QLatin1String("RC");
        const bool leve = etat != QLatin1String("RC") && avant == QLatin1String("RC");
        // One flag or neither is true, since a state cannot both enter and leave "RC". The codes
        // without a branch below pass nothing on.
        if (rejette || leve) {
            const QString e = rejette ? L("RA") : QString(), r = rejette ? L("R") : QString();
            if (c == QLatin1String("RC")) PropagerRejetRecette(e, r, courante_.fanum);
            else if (c == QLatin1String("RM")) PropagerRejetRecetteMemoire(e, r, courante_.fanum);
            else if (c == QLatin1String("RE")) PropagerRejetRecetteExterne(e, r, courante_.fanum);
        }
        // Read before the commit, while the row is still locked, so the new reference is what this
        // save wrote and not what another workstation may write just after. It is adopted only
        // once the commit has succeeded: after a failure the former reference still describes the
        // stored row.
        const QByteArray apres = empreinte_.Relire(dm_.MyConnection());
        t.Commit();
        empreinte_.Adopter(apres);
        courante_.etat = etat;
        if (liaison != -1) courante_.liaison = liaison;
        return true;
    } catch (const std::exception& e) {
        courante_ = garde;
        dm_.Log('I', QStringLiteral("LEDR : Impossible de valider la saisie  -> ") + QString::fromUtf8(e.what()),
                QStringLiteral("UdmvisuEcritureAttente.modifEcritureAuto"));
        // The flag is asked once more because a running generation may be the very cause of the
        // failure, for instance through a wait on its locks. The user is then told to save again
        // later, not to look in the log.
        if (avertir_) avertir_(ValidationEnCours() ? kValidationEnCours : kImpossibleValider);
        return false;
    }
}

bool TdmVisuEcritureAttente::ValidationEnCours() {
    // W_FLAGS is read as it stands, whatever the snapshot of the transaction.
    return dm_.ExisteFlag(ctx_.etablissementId, QStringLiteral("E"));
}

// An entry that is no longer there counts as dated, so the save is refused instead of updating no
// row. Call it inside a transaction: the lock lasts until that transaction ends, and without one
// it would be gone before the update.
bool TdmVisuEcritureAttente::DateeEntreTemps(std::int64_t id) {
    // A locking read sees the newest committed row, and waits for a validation run still writing it.
    auto q = db::OpenStatement(dm_.MyConnection(),
                               QStringLiteral("SELECT DATE_VALIDATION FROM OPERATIONS_BUDGETAIRES WHERE "
                                              "OPERATION_BUDGETAIRE_ID = :id AND ETSNUM = :e FOR UPDATE"),
                               {{QStringLiteral("id"), static_cast<long long>(id)},
                                {QStringLiteral("e"), ctx_.etablissementId}});
    return q->IsEmpty() || !q->Fields(0).IsNull();
}

namespace {

const char* const kJournalSaisie = "LEDR : Impossible de valider la saisie  -> ";

}  // namespace

// Joins the warning and the result, so that the three Enregistrer methods can refuse in a single
// return.
TdmVisuEcritureAttente::Resultat TdmVisuEcritureAttente::enCours() {
    if (avertir_) avertir_(kValidationEnCours);
    return Resultat::EnCours;
}

namespace {

}  // namespace

// Saves the decision on a mandate in a fixed order: flag, locking read, flag again, comparison
// with the loaded reference, writing, commit. The comparison has to follow the lock, and the
// second look at the flag has to follow the wait that the lock may cost. ChargerOperation must
// have loaded the entry.
TdmVisuEcritureAttente::Resultat TdmVisuEcritureAttente::EnregistrerMandat(
    std::int64_t nature, std::int64_t liaison, bool disquetteBdf, bool destinataireAModifier, bool paiementADifferer,
    const QString& commentaire, const QString& etat, const QString& rejet, std::int64_t paiement) {
    // Needed because modifEcritureMandat brings courante_ up to date before the commit. If the new
    // reading or the commit then fails, the copy puts back the former state and account, on which
    // the next save bases its movement and its cascades.
    const Operation garde = courante_;
    try {
        TransactionGuard t(dm_);
        if (ValidationEnCours()) return enCours();
        if (DateeEntreTemps(courante_.id)) {
            if (avertir_) avertir_(kValideeAilleurs);
            return Resultat::ValideeAilleurs;
        }
        if (ValidationEnCours()) return enCours();
        if (modifieeEntreTemps(empreinte_)) return Resultat::Modifiee;
        modifEcritureMandat(nature, liaison, disquetteBdf, destinataireAModifier, paiementADifferer, commentaire, etat,
                            rejet, paiement);
        // Without a new reference, a second save from the same window would take the first one for
        // a change made elsewhere and refuse.
        const QByteArray apres = empreinte_.Relire(dm_.MyConnection());
        t.Commit();
        empreinte_.Adopter(apres);
        return Resultat::Enregistre;
    } catch (const std::exception& e) {
        courante_ = garde;
        dm_.Log('I', QString::fromUtf8(kJournalSaisie) + QString::fromUtf8(e.what()),
                QStringLiteral("DetailEcritureMandatement.BoutonOK1Click"));
        if (ValidationEnCours()) return enCours();
        if (avertir_) avertir_(kImpossibleValider);
        return Resultat::Echec;
    }
}

// The sequence of EnregistrerMandat around modifEcritureDAO. The checks are written out in each
// method, modifEcritureAuto included, so a change to them or to their order has to be carried to
// all of these.
TdmVisuEcritureAttente::Resultat TdmVisuEcritureAttente::EnregistrerDAO(std::int64_t nature, std::int64_t liaison,
                                                                       const QString& commentaire,
                                                                       const QString& etat, const QString& rejet) {
    const Operation garde = courante_;
    try {
        TransactionGuard t(dm_);
        if (ValidationEnCours()) return enCours();
        if (DateeEntreTemps(courante_.id)) {
            if (avertir_) avertir_(kValideeAilleurs);
            return Resultat::ValideeAilleurs;
        }
        if (ValidationEnCours()) return enCours();
        if (modifieeEntreTemps(empreinte_)) return Resultat::Modifiee;
        modifEcritureDAO(nature, liaison, commentaire, etat, rejet);
        const QByteArray apres = empreinte_.Relire(dm_.MyConnection());
        t.Commit();
        empreinte_.Adopter(apres);
        return Resultat::Enregistre;
    } catch (const std::exception& e) {
        courante_ = garde;
        dm_.Log('I', QString::fromUtf8(kJournalSaisie) + QString::fromUtf8(e.what()),
                QStringLiteral("DetailEcritureDAO.BoutonOK1Click"));
        if (ValidationEnCours()) return enCours();
        if (avertir_) avertir_(kImpossibleValider);
        return Resultat::Echec;
    }
}

// Saves a whole certificate in one transaction: first the account changes, then the decision on
// each group. ChargerReimputation must have been called for the same certificate, as it sets the
// reference compared here. courante_ plays no part, which is why nothing is put back on failure.
TdmVisuEcritureAttente::Resultat TdmVisuEcritureAttente::EnregistrerReimputation(
    const std::vector<ChangementCompte>& changements, const QString& ecrcod, const QString& fantnum,
    const QString& frncert, const QString& servcodeOrigine, const QString& rejet, const QString& etat,
    const QString& commentaire) {
    bool dit = false;  // modifEcritureReimputation logs and warns what fails inside it
    try {
        TransactionGuard t(dm_);
        if (ValidationEnCours()) return enCours();
        // Every line of the certificate locked and tested before anything is written.
        if (db::Exists(dm_.MyConnection(),
                       QStringLiteral("SELECT 1 FROM (SELECT DATE_VALIDATION FROM OPERATIONS_BUDGETAIRES WHERE "
                                      "ETSNUM = :e AND ECRCOD = :k AND FANTNUM = :f AND FRNCERT = :c FOR UPDATE) p "
                                      "WHERE p.DATE_VALIDATION IS NOT NULL"),
                       {{QStringLiteral("e"), ctx_.etablissementId},
                        {QStringLiteral("k"), ecrcod},
                        {QStringLiteral("f"), fantnum},
                        {QStringLiteral("c"), frncert}})) {
            if (avertir_) avertir_(kValideeAilleurs);
            return Resultat::ValideeAilleurs;
        }
        if (ValidationEnCours()) return enCours();
        if (modifieeEntreTemps(empreinteCertificat_)) return Resultat::Modifiee;
        for (const ChangementCompte& c : changements)
            ModifierCompteReimputation(c.servcode, c.ancien, c.nouveau, c.frncert);
        // The groups read again for the decision; what the window loaded stays the reference until
        // the commit.
        const EmpreinteEnregistrement chargee = empreinteCertificat_;
        // A group is found by its nature account, so the groups loaded before the account changes
        // may no longer match any row. If lines of 30 and 20 on two accounts have both been moved
        // to a third, they now come back as one group of 50, provided service and state agree.
        const auto groupes = ChargerReimputation(ecrcod, fantnum, frncert);
        // The reading above replaced the reference with rows this transaction has not committed.
        // Kept after a rollback, it would make the next save find a change that nobody made.
        empreinteCertificat_ = chargee;
        bool fait = false;
        try {
            fait = modifEcritureReimputation(groupes, servcodeOrigine, rejet, etat, commentaire);
        } catch (...) {
            dit = true;
            throw;
        }
        if (!fait) return Resultat::ValideeAilleurs;  // rolled back, the account changes with it
        const QByteArray apres = empreinteCertificat_.Relire(dm_.MyConnection());
        t.Commit();
        empreinteCertificat_.Adopter(apres);
        return Resultat::Enregistre;
    } catch (const std::exception& e) {
        // The failure has already been logged and shown by modifEcritureReimputation; going on
        // would warn the user a second time.
        if (dit) return Resultat::Echec;
        dm_.Log('I', QString::fromUtf8(kJournalSaisie) + QString::fromUtf8(e.what()),
                QStringLiteral("DetailEcritureReimputation.BoutonOK1Click"));
        if (ValidationEnCours()) return enCours();
        if (avertir_) avertir_(kImpossibleValider);
        return Resultat::Echec;
    }
}

namespace {

// The lines of a group: its kind, service, certificate and nature account (NULL matching NULL).
const char* const kGroupe =
    "ETSNUM = :e AND ECRCOD = :k AND SERVCODE = :s AND FRNCERT = :c AND COMPTE_PRISE_EN_CHARGE_ID <=> :n";

}  // namespace

// Turns the exception of Verifier into an answer: true means that the user has been warned and the
// save must stop. Only EEnregistrementModifie is caught, so a failure of the database goes on to
// the caller's handler and is not mistaken for a change.
bool TdmVisuEcritureAttente::modifieeEntreTemps(const EmpreinteEnregistrement& e) {
    try {
        e.Verifier(dm_.MyConnection());
        return false;
    } catch (const EEnregistrementModifie& m) {
        if (avertir_) avertir_(m.Message());
        return true;
    }
}

// Gives the lines of a certificate summed by service, nature account and state: three lines of 10
// that share all three come back as one group of 30, while a line in another state makes a group
// of its own. Each call also replaces the reference that EnregistrerReimputation compares with.
std::vector<TdmVisuEcritureAttente::GroupeReimputation> TdmVisuEcritureAttente::ChargerReimputation(
    const QString& ecrcod, const QString& fantnum, const QString& frncert) {
    // Taken ahead of the groups for the same reason as in ChargerOperation. The order by id lists
    // unchanged rows in the same sequence each time, so they compare as equal.
    empreinteCertificat_.Charger(
        dm_.MyConnection(),
        {{QStringLiteral("SELECT OPERATION_BUDGETAIRE_ID, ETAT_ECRITURE, REJET, COMMENTAIRE_REJET, "
                         "COMPTE_PRISE_EN_CHARGE_ID, DATE_VALIDATION FROM OPERATIONS_BUDGETAIRES WHERE ETSNUM = :e AND "
                         "ECRCOD = :k AND FANTNUM = :f AND FRNCERT = :c ORDER BY OPERATION_BUDGETAIRE_ID"),
          {{QStringLiteral("e"), ctx_.etablissementId},
           {QStringLiteral("k"), ecrcod},
           {QStringLiteral("f"), fantnum},
           {QStringLiteral("c"), frncert}}}});
    // MIN is there because these columns are not grouped. The number and the subdivision flag
    // follow from the account and are the same all through a group; of differing NCMPTE values the
    // smallest is shown. The left join keeps the lines that have no account yet.
    auto q = db::OpenStatement(
        dm_.MyConnection(),
        QStringLiteral("SELECT o.SERVCODE, o.COMPTE_PRISE_EN_CHARGE_ID, o.ETAT_ECRITURE, SUM(o.MONTANT), MIN(o.NCMPTE), "
                       "MIN(c.NUMERO), MIN(c.SUBDIVISION) FROM OPERATIONS_BUDGETAIRES o LEFT JOIN COMPTES_CG c ON "
                       "c.COMPTE_CG_ID = o.COMPTE_PRISE_EN_CHARGE_ID WHERE o.ETSNUM = :e AND o.ECRCOD = :k AND "
                       "o.FANTNUM = :f AND o.FRNCERT = :c GROUP BY o.SERVCODE, o.COMPTE_PRISE_EN_CHARGE_ID, "
                       "o.ETAT_ECRITURE ORDER BY o.SERVCODE, o.COMPTE_PRISE_EN_CHARGE_ID"),
        {{QStringLiteral("e"), ctx_.etablissementId},
         {QStringLiteral("k"), ecrcod},
         {QStringLiteral("f"), fantnum},
         {QStringLiteral("c"), frncert}});
    std::vector<GroupeReimputation> r;
    for (q->First(); !q->Eof(); q->Next()) {
        GroupeReimputation g;
        g.servcode = q->Fields(0).AsString();
        // Stays empty for lines without an account, and is then bound as NULL, which the <=> of
        // kGroupe matches.
        if (!q->Fields(1).IsNull()) g.nature = q->Fields(1).AsLargeInt();
        g.etat = q->Fields(2).AsString();
        g.somme = q->Fields(3).AsCurrency();
        g.ncmpte = q->Fields(4).AsString();
        g.numero = q->Fields(5).AsString();
        g.subdivise = q->Fields(6).AsString() == QLatin1String("O");
        g.frncert = frncert;
        g.ecrcod = ecrcod;
        r.push_back(g);
    }
    return r;
}

// Applies one decision to every group: stores it, moves the amount between the two services and
// passes a rejection, or its lifting, to the derived lines. An empty list is a success with
// nothing to do. False means that a line was already dated; a failure is logged, shown and thrown
// on, so that the caller does not commit.
bool TdmVisuEcritureAttente::modifEcritureReimputation(const std::vector<GroupeReimputation>& groupes,
                                                       const QString& servcodeOrigine, const QString& rejet,
                                                       const QString& etat, const QString& commentaire) {
    if (groupes.empty()) return true;
    db::Connection& c = dm_.MyConnection();
    const auto valeurs = [this](const GroupeReimputation& g) {
        return db::NamedValues{{QStringLiteral("e"), ctx_.etablissementId},
                               {QStringLiteral("k"), g.ecrcod},
                               {QStringLiteral("s"), g.servcode},
                               {QStringLiteral("c"), g.frncert},
                               {QStringLiteral("n"), g.nature ? db::Value(static_cast<long long>(*g.nature)) : db::Value()}};
    };
    // Looks at one line only, the first of the first group. The full test, with locks on all the
    // lines of the certificate, is made by EnregistrerReimputation before it gets here.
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
            // Judged on the state the group was loaded with, as the rows themselves already hold
            // the new one. kGroupe leaves the state out, so two groups that differ only by it
            // update the same rows, but each moves its own sum: with 30 at "OK" and 20 waiting,
            // confirming adds just the 20.
            const bool libre = g.etat.isEmpty() || g.etat == QLatin1String("RC");
            Currency delta;
            if (libre && etat == QLatin1String("OK")) delta = g.somme;
            else if (g.etat == QLatin1String("OK") && (etat.isEmpty() || etat == QLatin1String("RC"))) delta = -g.somme;
            // A re-imputation shifts an amount and creates none: what the new service gains, the
            // original one loses. Confirming a group of 50 adds 50 to g.servcode and −50 to
            // servcodeOrigine, and taking the confirmation back does the reverse. Both updates
            // must stay in one transaction for the total to hold.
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
            const bool rejette = etat == QLatin1String("RC") && g.etat != QLatin1String("RC");
            const bool leve = etat != QLatin1String("RC") && g.etat == QLatin1String("RC");
            if (!rejette && !leve) continue;
            // Derived lines point to a line's own FANUM and not to the group, so each line starts
            // a cascade of its own.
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
        throw;
    }
    return true;
}

// Depth first: the lines of `recursifs` derived from `fanum` pass the change on to their own
// derived lines, then the lines of `touches` derived from `fanum` take it.
void TdmVisuEcritureAttente::propagerRejet(const QString& recursifs, const QString& touches, const QString& etat,
                                           const QString& fanum, QSet<QString>& vus) {
    // The number is noted before going down, and the set is shared by the whole descent: if A
    // leads to B and B back to A, the second visit to A ends here. An empty number is stopped too,
    // since it would pick up the lines whose FANTNUM is empty.
    if (fanum.isEmpty() || vus.contains(fanum)) return;
    vus << fanum;
    db::Connection& c = dm_.MyConnection();
    // The state alone gives the direction: "RA" rejects, anything else lifts the rejection.
    const bool rejet = etat == QLatin1String("RA");
    // The children are chosen by the state they have before the change, so they must be read and
    // followed before the update below. Once marked "RA", they would no longer match, and the
    // lines derived from them would be missed.
    auto enfants = db::OpenStatement(
        c,
        QStringLiteral("SELECT FANUM FROM OPERATIONS_BUDGETAIRES WHERE ETSNUM = :e AND ECRCOD = :k AND FANTNUM = :f "
                       "AND DATE_VALIDATION IS NULL AND %1 ORDER BY OPERATION_BUDGETAIRE_ID")
            .arg(rejet ? L("ETAT_ECRITURE <> 'RA'") : L("ETAT_ECRITURE = 'RA'")),
        {{QStringLiteral("e"), ctx_.etablissementId}, {QStringLiteral("k"), recursifs}, {QStringLiteral("f"), fanum}});
    for (enfants->First(); !enfants->Eof(); enfants->Next())
        propagerRejet(recursifs, touches, etat, enfants->Fields(0).AsString(), vus);
    // Lifting is limited to the reason "R", the one this cascade writes, so an "RA" set for
    // another reason stays. The state goes back to empty and not to what it was: a line confirmed
    // before the rejection has to be confirmed again. Dated lines are left alone in both
    // directions.
    db::Run(c,
            QStringLiteral("UPDATE OPERATIONS_BUDGETAIRES SET ETAT_ECRITURE = :s, REJET = :r WHERE ETSNUM = :e "
                           "AND ECRCOD IN (%1) AND FANTNUM = :f AND DATE_VALIDATION IS NULL AND %2")
                .arg(touches, rejet ? L("ETAT_ECRITURE <> 'RA'") : L("ETAT_ECRITURE = 'RA' AND REJET = 'R'")),
            {{QStringLiteral("s"), rejet ? L("RA") : QString()},
             {QStringLiteral("r"), rejet ? L("R") : QString()},
             {QStringLiteral("e"), ctx_.etablissementId},
             {QStringLiteral("f"), fanum}});
}

// MR lines take the change and pass it further down; RV lines take it and end their branch. The
// second text is not read, because propagerRejet derives the reason from the state.
void TdmVisuEcritureAttente::PropagerRejetMandat(const QString& etat, const QString&, const QString& fanum) {
    QSet<QString> vus;
    propagerRejet(L("MR"), L("'RV','MR'"), etat, fanum, vus);
}

// The revenue counterpart: the descent goes through the RR lines, while AR lines take the change
// without passing it on.
void TdmVisuEcritureAttente::PropagerRejetRecette(const QString& etat, const QString&, const QString& fanum) {
    QSet<QString> vus;
    propagerRejet(L("RR"), L("'AR','RR'"), etat, fanum, vus);
}

// A single update with no descent: it reaches the AM entries that name this number as their origin
// and the other RM entries with the same number. It acts only if the current entry carries an
// invoice of nature "M". That test uses courante_, so fanum must be the number of the loaded
// entry.
void TdmVisuEcritureAttente::PropagerRejetRecetteMemoire(const QString& etat, const QString&, const QString& fanum) {
    db::Connection& c = dm_.MyConnection();
    if (fanum.isEmpty() ||
        !db::Exists(c,
                    QStringLiteral("SELECT 1 FROM MEMOIRES_RECEPTIONNES WHERE OPERATION_BUDGETAIRE_ID = :id "
                                   "AND NATURE = 'M'"),
                    {{QStringLiteral("id"), static_cast<long long>(courante_.id)}}))
        return;
    const bool rejet = etat == QLatin1String("RA");
    // The saved entry is itself an RM with this FANUM, so it would match the second branch.
    // Without the test on its id, an entry just saved as "RC" would be turned at once into "RA".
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

// Stops at one level: only the AE entries that name this revenue as their origin take the change.
// As in the other cascades, dated entries stay as they are, and lifting is limited to the reason
// "R".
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

void TdmVisuEcritureAttente::propagerLiaison(const QString& code, std::int64_t liaison, const QString& fanum,
                                             const QString& conditionEtat, QSet<QString>& vus) {
    if (fanum.isEmpty() || vus.contains(fanum)) return;
    vus << fanum;
    db::Connection& c = dm_.MyConnection();
    // The same filter picks the lines to follow and the lines to write. A line left out by its
    // state or its date therefore also closes the way to the lines derived from it.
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
    // The state is the one the mandate had before this save, since the derived lines still reflect
    // that decision. Under a rejected mandate the rejected lines are the ones to follow; under any
    // other, the lines not rejected automatically.
    const bool rejete = etatPrecedent == QLatin1String("RC") || etatPrecedent == QLatin1String("RA");
    propagerLiaison(L("MR"), liaison, fanum,
                    rejete ? L("ETAT_ECRITURE IN ('RA','RC')") : L("ETAT_ECRITURE <> 'RA'"), vus);
}

// The former state of the revenue plays no part here: RR lines at "RA" keep their account whatever
// the decision was, and so do the lines reached only through them.
void TdmVisuEcritureAttente::PropagerLiaisonRecette(std::int64_t liaison, const QString& fanum) {
    QSet<QString> vus;
    propagerLiaison(L("RR"), liaison, fanum, L("ETAT_ECRITURE <> 'RA'"), vus);
}

}  // namespace qor::ledrin::budget_exchange
