/*
 * Finds the receivables due for a reminder or litigation step, gathers what their letters print,
 * and records in EDITIONS_CONTENTIEUX which step each one has reached. RechercherCreances builds
 * the list from the user's criteria, RelireCreances reads its lines again from the database, and
 * ChargerSignataire supplies the office and payment account. Editer then runs the caller's print
 * callback and, for a first printing, inserts one row per receivable and step. Those rows feed
 * back into the next search, since a receivable's current step is the highest one recorded. Both
 * writing methods retry when another workstation inserts the same step first.
 */
#include "ledrin/receivables/reminders/reminders_selection.h"

#include <algorithm>
#include <map>
#include <optional>

#include "framework/bank_identifiers.h"
#include "framework/main_queries.h"
#include "framework/tools.h"
#include "framework/transaction_guard.h"
#include "platform/db/db_error.h"
#include "platform/db/statement.h"

namespace qor::ledrin::reminders {

// The list of establishments bounds RechercherCreances, Etablissements and ComptesLiaison: an id
// outside it gives no receivables, no choice and no accounts.
TdmAssistEditRelancesContentieux::TdmAssistEditRelancesContentieux(TdmMain& dm, const SessionContext& ctx,
                                                                   QStringList etablissements)
    : dm_(dm), ctx_(ctx), etablissements_(std::move(etablissements)) {}

namespace {

// A receivable's current version, its steps and what its letter prints; the callers add their conditions.
const char* const kSelectionCreances =
        "SELECT C.CREANCE_ID, C.NUMERO, V.REFERENCE, V.DEBITEUR, V.ADRESSE_1, V.ADRESSE_2, V.CODE_POSTAL, V.VILLE, C.NATURE, "
        "V.MONTANT_TOTAL - C.MONTANT_REALISE AS RESTE, COALESCE(DATE(V.DELAI), C.DATE_CREANCE) AS ECHEANCE, "
        "(SELECT MAX(E.ETAPE_CONTENTIEUX_ID) FROM EDITIONS_CONTENTIEUX E WHERE E.CREANCE_ID = C.CREANCE_ID) AS ETAPE, "
        "(SELECT MAX(E.DATE_EDITION) FROM EDITIONS_CONTENTIEUX E WHERE E.CREANCE_ID = C.CREANCE_ID AND "
        "E.ETAPE_CONTENTIEUX_ID = 3) AS ENVOI, "
        "(SELECT MAX(E.DATE_EDITION) FROM EDITIONS_CONTENTIEUX E WHERE E.CREANCE_ID = C.CREANCE_ID AND "
        "E.ETAPE_CONTENTIEUX_ID IN (2, 3)) AS AVIS, "
        "(SELECT P.PAR_VALEUR FROM PARAMETRES P WHERE P.PAR_TYPE = 'ORIGINE' AND P.PAR_CODE = C.ORIGINE LIMIT 1), C.ORIGINE, "
        "V.DIVISION_ELEVE, C.FACTURE, C.TRIMESTRE_ID, "
        "(SELECT G.TELEPAIEMENT FROM COMPTES_CG G WHERE G.COMPTE_CG_ID = V.COMPTE_CG_ID) "
        "FROM CREANCES C JOIN VERSIONS_CREANCES V ON V.CREANCE_ID = C.CREANCE_ID AND V.ARCHIVE = 'N' AND V.ANNULEE = 'N' ";

// Reads columns by position, so the indexes here and in RechercherCreances must follow the column
// order of kSelectionCreances; a column inserted in the middle shifts them all. The remainder,
// column 9, is left to the caller because RelireCreances keeps the amount already listed.
CreanceRelancee lireImpression(db::Query& q, Currency reste) {
    // Aggregate initialisation: the values go in the declaration order of CreanceRelancee, from
    // numero to dateAvis. Swapping two of its QString members would still compile and print the
    // wrong text.
    CreanceRelancee c{q.Fields(1).AsString().trimmed(), q.Fields(2).AsString().trimmed(), q.Fields(3).AsString().trimmed(),
                      q.Fields(4).AsString().trimmed(), q.Fields(5).AsString().trimmed(), q.Fields(6).AsString().trimmed(),
                      q.Fields(7).AsString().trimmed(), q.Fields(8).AsString().trimmed(), reste,
                      // Each receivable is dated by its latest notice.
                      q.Fields(13).AsDate()};
    c.origine = q.Fields(14).AsString().trimmed();
    c.codeOrigine = q.Fields(15).AsString().trimmed();
    c.division = q.Fields(16).AsString().trimmed();
    c.facture = q.Fields(17).AsString().trimmed();
    c.trimestre = q.Fields(18).IsNull() ? QString() : q.Fields(18).AsString().trimmed();
    // One exact capital O, once trimmed, turns the flag on; other text leaves it off.
    c.telepaiement = q.Fields(19).AsString().trimmed() == QLatin1String("O");
    return c;
}

}  // namespace

// SQL selects by establishment, origin, account and due date, and the loop then filters on the
// step. The due date is the current version's DELAI or, without one, the receivable's own date;
// both bounds are inclusive.
std::vector<LigneRelance> TdmAssistEditRelancesContentieux::RechercherCreances(const CriteresRelance& c) {
    if (!etablissements_.contains(c.etablissementId)) return {};
    const QString sql = QString::fromLatin1(kSelectionCreances) + QStringLiteral(
        "WHERE C.EN_ATTENTE = 'N' AND C.ETABLISSEMENT_ID = :e AND C.ORIGINE = :o AND V.COMPTE_CG_ID = :c "
        "AND C.MONTANT_REALISE < V.MONTANT_TOTAL "
        "AND COALESCE(DATE(V.DELAI), C.DATE_CREANCE) BETWEEN :debut AND :fin "
        // A pupil whose debtor pays the school fees by direct debit is not reminded.
        "AND NOT (C.ORIGINE = '1' AND EXISTS (SELECT 1 FROM ELEVES EL JOIN DEBITEURS D ON D.DEBITEUR_ID = EL.DEBITEUR_ID "
        "JOIN COMPTES_CG G ON G.COMPTE_CG_ID = V.COMPTE_CG_ID JOIN FONCTION_COMPTE F ON "
        "F.COMPTE_REFERENCE_ID = G.COMPTE_REFERENCE_ID AND F.FONCTION_ID = 'FRSCO' "
        "WHERE EL.ETABLISSEMENT_ID = C.ETABLISSEMENT_ID AND EL.NUMERO = C.NUMERO_ELEVE AND D.OK_POUR_PRELEVER = 'O' "
        "AND (D.DEBUT_PRELEV IS NULL OR D.DEBUT_PRELEV <= C.DATE_CREANCE))) "
        "ORDER BY V.REFERENCE, ECHEANCE");
    auto q = db::OpenStatement(dm_.MyConnection(), sql,
                               {{QStringLiteral("e"), c.etablissementId},
                                {QStringLiteral("o"), c.origine},
                                {QStringLiteral("c"), static_cast<long long>(c.compteId)},
                                {QStringLiteral("debut"), c.debut},
                                {QStringLiteral("fin"), c.fin}});
    std::vector<LigneRelance> r;
    for (q->First(); !q->Eof(); q->Next()) {
        const int etape = q->Fields(11).AsInteger();
        // A first printing takes the receivables still below the requested step, a reprint those
        // exactly at it. With genre 2, a receivable at step 1 is listed when enAttente is set and
        // one at step 2 when it is not; one at step 3 appears in neither list. Steps may be
        // skipped: step 1 also qualifies for genre 3.
        if (c.enAttente ? etape >= c.genre : etape != c.genre) continue;
        const Currency reste = q->Fields(9).AsCurrency();
        // Repeats the SQL test on the converted amount, so no line is listed with a remainder of
        // zero or less.
        if (reste <= Currency()) continue;
        LigneRelance l;
        l.creanceId = q->Fields(0).AsLargeInt();
        l.etape = etape;
        l.dateEcheance = q->Fields(10).AsDate();
        // Date of step 3 alone, whereas impression.dateAvis takes the later of steps 2 and 3.
        l.dateEnvoiAvis = q->Fields(12).AsDate();
        l.impression = lireImpression(*q, reste);
        r.push_back(l);
    }
    return r;
}

// Refreshes the print data just for the lines given and shortens `lignes` in place. On return both
// vectors have the same size and order, so index i names the same receivable in each. The search
// conditions are not applied again: a line drops out when its receivable no longer has a version
// that is neither archived nor cancelled.
std::vector<CreanceRelancee> TdmAssistEditRelancesContentieux::RelireCreances(std::vector<LigneRelance>& lignes) {
    // One slot per input line; a slot still empty after the reads marks a receivable the query did
    // not return.
    std::vector<std::optional<CreanceRelancee>> r(lignes.size());
    // Read by slices of ids, each one a bound value.
    constexpr std::size_t kTranche = 500;
    for (std::size_t debut = 0; debut < lignes.size(); debut += kTranche) {
        // The last slice may be short: 1200 lines are read as 0-499, 500-999 and 1000-1199.
        const std::size_t fin = std::min(lignes.size(), debut + kTranche);
        QStringList noms;
        db::NamedValues valeurs;
        std::map<std::int64_t, std::size_t> rang;
        for (std::size_t i = debut; i < fin; ++i) {
            // Names restart at id0 in each slice, matching the placeholders of that slice's own
            // statement.
            const QString nom = QStringLiteral("id%1").arg(i - debut);
            noms << QLatin1Char(':') + nom;
            valeurs.push_back({nom, static_cast<long long>(lignes[i].creanceId)});
            // Maps an id back to its position in the whole list, not in the slice. Ids are
            // expected to be distinct: for a repeated one the last position wins.
            rang[lignes[i].creanceId] = i;
        }
        auto q = db::OpenStatement(dm_.MyConnection(),
                                   QString::fromLatin1(kSelectionCreances) + QStringLiteral("WHERE C.CREANCE_ID IN (") +
                                       noms.join(QStringLiteral(", ")) + QLatin1Char(')'),
                                   valeurs);
        for (q->First(); !q->Eof(); q->Next()) {
            // The query has no ORDER BY, so rows are placed by id rather than by arrival; this is
            // what preserves the order of the list.
            const auto i = rang.find(q->Fields(0).AsLargeInt());
            if (i == rang.end()) continue;
            // The sum due is the one the user saw in the list.
            r[i->second] = lireImpression(*q, lignes[i->second].impression.reste);
        }
    }
    // A receivable cancelled since the list was built is no longer reminded, nor its step recorded.
    std::vector<CreanceRelancee> lues;
    std::vector<LigneRelance> restantes;
    for (std::size_t i = 0; i < lignes.size(); ++i) {
        if (!r[i]) continue;
        lues.push_back(std::move(*r[i]));
        restantes.push_back(std::move(lignes[i]));
    }
    // Handing this shortened list to Editer keeps the recorded steps in line with the letters
    // built from the returned vector.
    lignes = std::move(restantes);
    return lues;
}

// Establishments that are their own agency come first, then the others by id. The label joins id
// and name, as in "id - name".
std::vector<ChoixCritere> TdmAssistEditRelancesContentieux::Etablissements() {
    dm_.RafraichirInstantane();
    auto q = db::OpenStatement(dm_.MyConnection(),
                               QStringLiteral("SELECT ETABLISSEMENT_ID, PATRONYME FROM ETABLISSEMENTS WHERE COMPTA_GENE = 'O' "
                                              "AND ENCAISSEMENTS = 'O' ORDER BY CASE WHEN AGENCE_ID = ETABLISSEMENT_ID "
                                              "THEN 0 ELSE 1 END, ETABLISSEMENT_ID"));
    std::vector<ChoixCritere> r;
    for (q->First(); !q->Eof(); q->Next()) {
        const QString id = q->Fields(0).AsString().trimmed();
        if (etablissements_.contains(id)) r.push_back({id, id + QStringLiteral(" - ") + q->Fields(1).AsString().trimmed()});
    }
    return r;
}

// PAR_CODE is the value stored in CREANCES.ORIGINE, and the label is the one the letters print for
// that origin.
std::vector<ChoixCritere> TdmAssistEditRelancesContentieux::Origines() {
    auto q = db::OpenStatement(dm_.MyConnection(), QStringLiteral("SELECT PAR_CODE, PAR_VALEUR FROM PARAMETRES WHERE "
                                                                  "PAR_TYPE = 'ORIGINE' ORDER BY PAR_CODE"));
    std::vector<ChoixCritere> r;
    for (q->First(); !q->Eof(); q->Next()) r.push_back({q->Fields(0).AsString().trimmed(), q->Fields(1).AsString().trimmed()});
    return r;
}

// An account qualifies through the CREET authorisation, or through CREAG when the establishment is
// its own agency. DISTINCT matters because an account whose reference holds both would otherwise
// be listed twice.
std::vector<ChoixCritere> TdmAssistEditRelancesContentieux::ComptesLiaison(const QString& etablissementId) {
    if (!etablissements_.contains(etablissementId)) return {};
    auto q = db::OpenStatement(
        dm_.MyConnection(),
        QStringLiteral("SELECT DISTINCT G.COMPTE_CG_ID, G.NUMERO, G.LIBELLE FROM COMPTES_CG G "
                       "JOIN ETABLISSEMENTS E ON E.ETABLISSEMENT_ID = G.ETABLISSEMENT_ID "
                       "JOIN AUTORISE_COMPTE A ON A.COMPTE_REFERENCE_ID = G.COMPTE_REFERENCE_ID "
                       "WHERE G.ETABLISSEMENT_ID = :e AND (A.AUTORISATION_ID = 'CREET' OR "
                       "(A.AUTORISATION_ID = 'CREAG' AND E.AGENCE_ID = E.ETABLISSEMENT_ID)) ORDER BY G.NUMERO, G.LIBELLE"),
        {{QStringLiteral("e"), etablissementId}});
    std::vector<ChoixCritere> r;
    for (q->First(); !q->Eof(); q->Next())
        r.push_back({q->Fields(0).AsString(),
                     q->Fields(1).AsString().trimmed() + QStringLiteral(" - ") + q->Fields(2).AsString().trimmed()});
    return r;
}

// The left joins keep the row when the agency, the deposit account or its keeper is absent, so
// that the remaining fields are still filled.
Signataire TdmAssistEditRelancesContentieux::ChargerSignataire(const QString& etablissementId) {
    Signataire s;
    s.dateTravail = ctx_.dateTravail;
    auto q = db::OpenStatement(
        dm_.MyConnection(),
        QStringLiteral(
            "SELECT A.LIBELLE_COMPTABLE, A.COMPTABLE, A.ADRESSE1, A.ADRESSE2, A.CODE_POSTAL, A.VILLE, "
            "T.LIBELLE, "
            "D.RIB, D.IBAN, D.BIC, (SELECT SEPA FROM CONSTANTES LIMIT 1), A.PATRONYME, D.TITULAIRE, "
            "E.TYPE_STRUCTURE, E.AGENCE_ID, (SELECT S.SUPPORT_ID FROM SACD_SUPPORTS S WHERE S.SACD_ID = "
            "E.ETABLISSEMENT_ID), E.VILLE, E.CHEF_ETABLISSEMENT FROM ETABLISSEMENTS E "
            "LEFT JOIN ETABLISSEMENTS A ON A.ETABLISSEMENT_ID = E.AGENCE_ID "
            "LEFT JOIN COMPTES_DEPOTS D ON D.COMPTE_DEPOT_ID = E.COMPTE_DEPOT_ID "
            "LEFT JOIN TENEURS_COMPTES T ON T.TENEUR_ID = D.TENEUR_ID WHERE E.ETABLISSEMENT_ID = :e"),
        {{QStringLiteral("e"), etablissementId}});
    // For an unknown establishment the result carries the working date alone.
    if (q->IsEmpty()) return s;
    const auto t = [&](int i) { return q->Fields(i).AsString().trimmed(); };
    s.libelleComptable = t(0);
    s.comptable = t(1);
    s.adresse1 = t(2);
    s.adresse2 = t(3);
    s.codePostal = t(4);
    s.ville = t(5);
    // The account's holder is whom the debtors pay, by transfer or cheque; its keeper the bank.
    s.titulaire = t(12);
    s.libelleCompte = t(6);
    s.bic = t(9);
    s.iban = t(8);
    // The SEPA constant chooses the wording: starting with O it gives the BIC and the formatted
    // IBAN, otherwise the RIB after "Compte : ". s.iban keeps the IBAN as stored, without that
    // formatting.
    s.compte = t(10).startsWith(QLatin1Char('O')) ? QStringLiteral("BIC  ") + t(9) + QStringLiteral("    IBAN   ") + FormaterIBAN(t(8))
                                                 : QStringLiteral("Compte : ") + t(7);
    s.agence = t(11);
    s.villeEtablissement = t(16);
    s.chefEtablissement = t(17);
    // The establishment the letters name under the agency: a lettered budget annex supported by
    // the agency names none, one supported elsewhere its support; any other establishment itself,
    // except the agency.
    const bool sacd = !q->Fields(13).IsNull() && q->Fields(13).AsInteger() == 3;
    // Both conditions are needed: structure type 3 and a letter in the id. A type 3 establishment
    // with no letter in its id is named as itself.
    const bool lettre = sacd && ContientLettre(etablissementId);
    const QString agence = t(14), support = t(15);
    // With a support row, a lettered annex whose agency is A and support is B names B, and one
    // whose support is A names nobody; an unlettered one names itself. Without a support row, the
    // establishment names itself unless it is the agency.
    QString rattache;
    if (!q->Fields(15).IsNull())
        rattache = !lettre ? etablissementId : support == agence ? QString() : support;
    else if (etablissementId != agence)
        rattache = etablissementId;
    // An empty id leaves all the rattache fields empty, which the prints take as no establishment
    // to name. s.rattache receives the name, not the id.
    if (!rattache.isEmpty()) {
        auto r = db::OpenStatement(dm_.MyConnection(),
                                   QStringLiteral("SELECT PATRONYME, ADRESSE1, ADRESSE2, CODE_POSTAL, VILLE FROM ETABLISSEMENTS "
                                                  "WHERE ETABLISSEMENT_ID = :e"),
                                   {{QStringLiteral("e"), rattache}});
        if (!r->IsEmpty()) {
            s.rattache = r->Fields(0).AsString().trimmed();
            s.rattacheAdresse1 = r->Fields(1).AsString().trimmed();
            s.rattacheAdresse2 = r->Fields(2).AsString().trimmed();
            s.rattacheCodePostal = r->Fields(3).AsString().trimmed();
            s.rattacheVille = r->Fields(4).AsString().trimmed();
        }
    }
    // This flag is for the whole establishment; CreanceRelancee::telepaiement is read per account.
    s.telepaiement = MainQueries(dm_).ExisteTelepaiement(etablissementId);
    return s;
}

namespace {

// A write that another workstation's meets on the unique key of a receivable's step is made again in
// a fresh transaction, which then sees that other row.
constexpr int kEssais = 3;

}  // namespace

// Sets the date of the receivable's step 3, updating its row or inserting one when the update
// touches none. If two workstations both find no row, the one refused by the unique key starts
// over, and its update then finds the other's row and sets the date there.
void TdmAssistEditRelancesContentieux::MajDateEnvoiAvis(std::int64_t creanceId, QDate date) {
    for (int essai = 1;; ++essai) {
        try {
            // Declared inside the try block, the guard is destroyed before the handler runs, so
            // each attempt opens its own transaction.
            TransactionGuard trans(dm_);
            const db::NamedValues v{{QStringLiteral("c"), static_cast<long long>(creanceId)}, {QStringLiteral("d"), date}};
            if (db::Run(dm_.MyConnection(),
                        QStringLiteral("UPDATE EDITIONS_CONTENTIEUX SET DATE_EDITION = :d WHERE CREANCE_ID = :c AND "
                                       "ETAPE_CONTENTIEUX_ID = 3"),
                        v) == 0)
                db::Run(dm_.MyConnection(),
                        QStringLiteral("INSERT INTO EDITIONS_CONTENTIEUX (EDITION_CONTENTIEUX_ID, CREANCE_ID, ETAPE_CONTENTIEUX_ID, "
                                       "DATE_EDITION) VALUES (:id, :c, 3, :d)"),
                        {{QStringLiteral("id"), static_cast<long long>(dm_.GetNewId())},
                         {QStringLiteral("c"), static_cast<long long>(creanceId)},
                         {QStringLiteral("d"), date}});
            trans.Commit();
            return;
        } catch (const db::DbDuplicateKey&) {
            // Duplicates on attempts 1 and 2 lead to another pass; the third goes to the caller.
            // Other exceptions leave at once.
            if (essai == kEssais) throw;
        }
    }
}

// The inner join requires the deposit account row itself to exist, not merely an id on the
// establishment.
bool TdmAssistEditRelancesContentieux::CompteDepotDefini(const QString& etablissementId) {
    return db::Exists(dm_.MyConnection(),
                      QStringLiteral("SELECT 1 FROM ETABLISSEMENTS E JOIN COMPTES_DEPOTS D ON D.COMPTE_DEPOT_ID = "
                                     "E.COMPTE_DEPOT_ID WHERE E.ETABLISSEMENT_ID = :e"),
                      {{QStringLiteral("e"), etablissementId}});
}

// Returns false when nothing was printed: an empty or too long list, no deposit account, or a
// callback that reports failure. Printing comes before recording, so a failed print leaves every
// step as it was and the receivables can be listed again.
bool TdmAssistEditRelancesContentieux::Editer(const CriteresRelance& c, std::int64_t lettreId,
                                              const std::vector<LigneRelance>& lignes, const std::function<bool()>& imprimer) {
    if (lignes.empty() || static_cast<int>(lignes.size()) > kMaxCreancesRelancees) return false;
    // The documents tell the debtors the account to pay: without one, nothing is printed.
    if (!CompteDepotDefini(c.etablissementId)) return false;
    if (!imprimer()) return false;
    if (!c.enAttente) return true;  // a reprint records nothing
    // The callback stays outside this loop: a retry repeats the recording, never the printing.
    for (int essai = 1;; ++essai) {
        try {
            TransactionGuard trans(dm_);
            auto& cx = dm_.MyConnection();
            // The steps already recorded, read inside the transaction: a receivable printed by two users
            // at once keeps one row, the unique key refusing the second insert.
            std::vector<std::int64_t> faites;
            // The list of recorded steps is rebuilt on each attempt, so a row that caused a
            // duplicate is found and skipped on the next pass.
            for (const LigneRelance& l : lignes)
                if (db::Exists(cx,
                               QStringLiteral("SELECT 1 FROM EDITIONS_CONTENTIEUX WHERE CREANCE_ID = :c AND "
                                              "ETAPE_CONTENTIEUX_ID = :etape"),
                               {{QStringLiteral("c"), static_cast<long long>(l.creanceId)}, {QStringLiteral("etape"), c.genre}}))
                    faites.push_back(l.creanceId);
            // Optional hook, called between the reads and the inserts, the interval in which
            // another workstation can record the same step. It runs again on each attempt.
            if (apresLecture_) apresLecture_();
            for (const LigneRelance& l : lignes) {
                // A step already recorded keeps its first date and letter. Since this list is read
                // before any insert, `lignes` must not hold the same receivable twice.
                if (std::find(faites.begin(), faites.end(), l.creanceId) != faites.end()) continue;
                // The row is dated with the session's working date. The template id is stored for
                // genre 1 with a positive lettreId; genre 2 with lettreId 7 stores an empty value.
                db::Run(cx,
                        QStringLiteral("INSERT INTO EDITIONS_CONTENTIEUX (EDITION_CONTENTIEUX_ID, CREANCE_ID, ETAPE_CONTENTIEUX_ID, "
                                       "DATE_EDITION, LETTRE_RELANCE_ID) VALUES (:id, :c, :etape, :d, :lettre)"),
                        {{QStringLiteral("id"), static_cast<long long>(dm_.GetNewId())},
                         {QStringLiteral("c"), static_cast<long long>(l.creanceId)},
                         {QStringLiteral("etape"), c.genre},
                         {QStringLiteral("d"), ctx_.dateTravail},
                         {QStringLiteral("lettre"),
                          c.genre == 1 && lettreId > 0 ? db::Value(static_cast<long long>(lettreId)) : db::Value()}});
            }
            // One commit covers the whole list, so the steps of a batch are recorded together.
            trans.Commit();
            return true;
        } catch (const db::DbDuplicateKey&) {
            if (essai == kEssais) throw;
        }
    }
}

}  // namespace qor::ledrin::reminders
