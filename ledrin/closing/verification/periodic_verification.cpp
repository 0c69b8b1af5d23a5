// The engine of the periodic verification: the catalogue, which controls are offered and which may be
// chosen, the dispatch on one snapshot, and the account queries the controls share.
#include "ledrin/closing/verification/periodic_verification.h"

#include "framework/exceptions.h"
#include "framework/main_data_module.h"
#include "platform/db/statement.h"

namespace qor::ledrin::verification {

namespace {

// Control n has its title at position n - 1, and the order must stay that of the cases in
// executer(). The accents are UTF-8, which is why TitreControle decodes with fromUtf8.
const std::array<const char*, kNombreControles> kTitres = {
    "Balance et journal général des valeurs générales",
    "Balance et journal général des valeurs inactives",
    "Cohérence du sens des soldes",
    "Bilan d'entrée / Bilan d'ouverture (valeurs générales)",
    "Contrôle du résultat et de la CAF",
    "Variation du fonds de roulement",
    "Comptes des exercices antérieurs",
    "Egalités croisées inter-classes",
    "Trésorerie",
    "Concordance comptes 181 - 185",
    "Affectation du résultat",
    "Débits classe 6 / Mandats admis 1ère section",
    "Crédits classe 6 / Reversements 1ère section",
    "Crédits classe 7 / Recettes 1ère section",
    "Débits classe 7 / Annulation recettes 1ère section",
    "Cohérence des dépréciations et amortissement des immobilisations",
    "Contrôle des soldes des comptes 13...",
    "Cohérence des variations de stock",
    "Contrôle des ordres de paiements",
};

// Returns a fragment starting with " AND", to be appended to a WHERE clause in a query that names
// LIGNES_ECRITURES as L.
QString conditionOrigine(Origine origine) {
    // The origin is one of a fixed set: the lines' own copy of their entry's origin is compared with
    // constants, a line whose entry has no origin counting as an operation of the exercise.
    switch (origine) {
    case Origine::Toutes: return {};
    case Origine::BilanEntree: return QStringLiteral(" AND L.ORIGINE = 'BE'");
    // COALESCE is needed because in SQL a NULL compared with 'BE' is not true, so lines without an
    // origin would drop out of the exercise.
    case Origine::Exercice: return QStringLiteral(" AND COALESCE(L.ORIGINE, '') <> 'BE'");
    case Origine::ExerciceHorsCF: return QStringLiteral(" AND COALESCE(L.ORIGINE, '') NOT IN ('BE', 'CF')");
    }
    return {};
}

}  // namespace

QString TitreControle(int numero) {
    // Numbers start at 1. Without this test, 0 would turn into a huge index once cast to size_t.
    if (numero < 1 || numero > kNombreControles) return {};
    return QString::fromUtf8(kTitres[static_cast<size_t>(numero - 1)]);
}

QString LibelleVerdict(int verdict) {
    switch (verdict) {
    case 0: return QStringLiteral("OK");
    case 1: return QStringLiteral("A Vérifier");
    case 2: return QStringLiteral("Anomalie");
    default: return QStringLiteral("??");
    }
}

// Reads the establishment's identity once. The LEFT JOIN keeps an establishment that has no
// academy; if the establishment itself is not found, the members keep their initial values.
TdmAssistVerifPerio::TdmAssistVerifPerio(TdmMain& dm, const SessionContext& ctx) : dm_(dm), ctx_(ctx) {
    auto q = db::OpenStatement(dm_.MyConnection(),
                               QStringLiteral("SELECT E.COMPTA_BUD, E.PATRONYME, E.VILLE, A.LIBELLE FROM ETABLISSEMENTS E "
                                              "LEFT JOIN ACADEMIES A ON A.ACADEMIE_ID = E.ACADEMIE_ID "
                                              "WHERE E.ETABLISSEMENT_ID = :ETAB"),
                               {{"ETAB", ctx_.etablissementId}});
    if (!q->IsEmpty()) {
        // Any text beginning with O or o counts as yes, an empty one as no. The flag decides how
        // many tests EchangesBudgetairesAJour makes.
        comptaBud_ = q->Fields(0).AsString().trimmed().startsWith(QLatin1Char('O'), Qt::CaseInsensitive);
        patronyme_ = q->Fields(1).AsString().trimmed();
        ville_ = q->Fields(2).AsString().trimmed();
        academie_ = q->Fields(3).AsString().trimmed();
    }
}

// ---- catalogue ---------------------------------------------------------------------------------

std::vector<TLignes> TdmAssistVerifPerio::InitialiserControles() {
    std::vector<TLignes> lignes;
    // One coherent read covers the whole catalogue, so that the tests of all the controls see the
    // same state of the data.
    dm_.LectureCoherente([&] {
        for (int n = 1; n <= kNombreControles; ++n) {
            TLignes l;
            l.numero = n;
            l.titre = TitreControle(n);
            l.numeroEtat = n;
            l.disponible = EstDisponible(n);
            // The short circuit matters: the queries behind EstSelectionnable are not run for a
            // control that is not offered.
            l.selectionnable = l.disponible && EstSelectionnable(n);
            // Every control that can be chosen starts out chosen.
            l.selection = l.selectionnable ? QStringLiteral("Oui") : QStringLiteral("Non");
            lignes.push_back(l);
        }
    });
    return lignes;
}

// Says whether a control applies to this kind of establishment. Whether the data is ready for it
// is a separate question, answered by EstSelectionnable.
bool TdmAssistVerifPerio::EstDisponible(int numero) {
    const int type = ctx_.typeStructure;
    switch (numero) {
    case 8:
    case 16:
    case 17:
    case 18: return ctx_.nomenclatureReference;
    case 9: return type == 1 || type == 2;
    case 10:
        // Types 1 and 2 are offered control 10 only if at least one SACD is attached to them; the
        // other types always are.
        if (type != 1 && type != 2) return true;
        return db::Exists(dm_.MyConnection(),
                          QStringLiteral("SELECT 1 FROM SACD_SANS_PJ WHERE ETABLISSEMENT_ID = :ETAB LIMIT 1"),
                          {{"ETAB", ctx_.etablissementId}});
    // Also turns away numbers outside the catalogue, which match none of the cases above.
    default: return numero >= 1 && numero <= kNombreControles;
    }
}

// Tests only whether the data is ready and does not repeat EstDisponible, so a caller needs both
// answers, as InitialiserControles does.
bool TdmAssistVerifPerio::EstSelectionnable(int numero) {
    if (numero < 1 || numero > kNombreControles) return false;
    switch (numero) {
    // These six controls wait until no budget exchange is pending.
    case 5:
    case 6:
    case 12:
    case 13:
    case 14:
    case 15: return EchangesBudgetairesAJour();
    case 10: return LiaisonsSACDRenseignees();
    default: return true;
    }
}

// A chain of searches for something pending, where the first find answers false. The transfer
// tests apply only if comptaBud_ is set; the two tests on OPERATIONS_BUDGETAIRES apply in both
// cases.
bool TdmAssistVerifPerio::EchangesBudgetairesAJour() {
    db::Connection& c = dm_.MyConnection();
    const db::NamedValues etab{{"ETAB", ctx_.etablissementId}};
    if (comptaBud_) {
        // A slip of one of these four origins that no entry transfer has taken up yet.
        if (db::Exists(c,
                       QStringLiteral("SELECT 1 FROM BORDEREAUX WHERE ETABLISSEMENT_ID = :ETAB AND TRANSFERT_ECRITURE_ID "
                                      "IS NULL AND UPPER(ORIGINE) IN ('MD', 'RV', 'RC', 'AR') LIMIT 1"),
                       etab))
            return false;
        if (db::Exists(c,
                       QStringLiteral("SELECT 1 FROM CERTIFICATS_REIMPUTATION WHERE ETABLISSEMENT_ID = :ETAB AND "
                                      "TRANSFERT_ECRITURE_ID IS NULL LIMIT 1"),
                       etab))
            return false;
        // The highest numbers of the sets sent and received, compared as texts: none on either side
        // compares equal.
        const auto maxi = [&](const char* sql) { return db::ScalarString(c, QString::fromLatin1(sql), etab); };
        // The test is equality, not order: 12 sent against 11 received is not up to date, and
        // neither is 11 against 12.
        if (maxi("SELECT CAST(MAX(NUMERO) AS CHAR) FROM TRANSFERTS_CG WHERE ETABLISSEMENT_ID = :ETAB AND ORIGINE = 'RJ'") !=
            maxi("SELECT CAST(MAX(NUMERO) AS CHAR) FROM RECEPTIONS WHERE ETABLISSEMENT_ID = :ETAB AND ORIGINE = 'RJ'"))
            return false;
        // Here the sent side is not filtered by origin, while the received side counts only 'OB'
        // sets.
        if (maxi("SELECT CAST(MAX(NUMERO) AS CHAR) FROM TRANSFERTS_ECRITURES WHERE ETABLISSEMENT_ID = :ETAB") !=
            maxi("SELECT CAST(MAX(NUMERO) AS CHAR) FROM RECEPTIONS WHERE ETABLISSEMENT_ID = :ETAB AND ORIGINE = 'OB'"))
            return false;
    }
    // An operation that has not been validated blocks, whatever the accounting mode.
    if (db::Exists(c,
                   QStringLiteral("SELECT 1 FROM OPERATIONS_BUDGETAIRES WHERE ETSNUM = :ETAB AND DATE_VALIDATION IS NULL "
                                  "LIMIT 1"),
                   etab))
        return false;
    // A rejected operation blocks until it carries a transfer number. COALESCE makes a NULL
    // rejection count as none.
    return !db::Exists(c,
                       QStringLiteral("SELECT 1 FROM OPERATIONS_BUDGETAIRES WHERE ETSNUM = :ETAB AND COALESCE(REJET, '') "
                                      "<> '' AND TRANSFERT_CG_ID IS NULL LIMIT 1"),
                       etab);
}

// The establishment is looked up as parent for types 1 and 2 and as the attached unit for type 3.
// Other types answer false, so control 10 is listed for them but cannot be chosen.
bool TdmAssistVerifPerio::LiaisonsSACDRenseignees() {
    QString colonne;
    if (ctx_.typeStructure == 1 || ctx_.typeStructure == 2)
        colonne = QStringLiteral("ETABLISSEMENT_ID");
    else if (ctx_.typeStructure == 3)
        colonne = QStringLiteral("SACD_ID");
    else
        return false;
    // One of the two accounts is enough; a link is incomplete only when both are NULL. The column
    // name comes from the constants above because SQL parameters can stand for values, not for
    // names.
    return !db::Exists(dm_.MyConnection(),
                       QStringLiteral("SELECT 1 FROM SACD_SANS_PJ WHERE ") + colonne +
                           QStringLiteral(" = :ETAB AND COMPTE_LIAISON_ID IS NULL AND COMPTE_CG_ID IS NULL LIMIT 1"),
                       {{"ETAB", ctx_.etablissementId}});
}

// ---- running -----------------------------------------------------------------------------------

std::uint8_t TdmAssistVerifPerio::ExecuterControle(int numero) {
    // An unknown number returns 0, which LibelleVerdict shows as "OK", so callers should pass a
    // number from the catalogue.
    if (numero < 1 || numero > kNombreControles) return 0;
    std::uint8_t verdict = 0;
    // Several controls run more than one query and compare the results, so all of them must read
    // the same state of the data.
    dm_.LectureCoherente([&] { verdict = executer(numero); });
    return verdict;
}

// Expects to be called inside the coherent read opened by ExecuterControle. Neither method asks
// whether the control is available or selectable; that choice belongs to the caller.
std::uint8_t TdmAssistVerifPerio::executer(int numero) {
    switch (numero) {
    // The first argument is the slot in totaux_, so the results of controls 1 and 2 are kept side
    // by side.
    case 1: return controleBalanceJournal(0, QLatin1Char('G'));
    case 2: return controleBalanceJournal(1, QLatin1Char('I'));
    case 3: return controleSens();
    case 4: return controleBilanEntree();
    case 5: return controleResultat();
    case 6: return controleFondsDeRoulement();
    case 7: return controleExercicesAnterieurs();
    case 8: return controleEgalites();
    case 9: return controleTresorerie();
    case 10: return controleLiaisons();
    case 11: return controleAffectation();
    // Four controls share one method, which receives the number to tell them apart.
    case 12:
    case 13:
    case 14:
    case 15: return controleClasses67(numero);
    case 16: return controleImmobilisations();
    case 17: return controleSubventions();
    case 18: return controleStocks();
    case 19: return controleOrdresPaiement();
    default: return 0;
    }
}

// ---- shared account queries ----------------------------------------------------------------------

std::vector<TMouvementCompte> TdmAssistVerifPerio::MouvementsComptes(Selection selection, const QString& valeur,
                                                                      const QString& autorisation, Origine origine) {
    // ETAB is used by every variant. The other values are added together with the clause that
    // names them, so the list always matches the SQL text.
    db::NamedValues v{{"ETAB", ctx_.etablissementId}};
    QString filtre;
    switch (selection) {
    case Selection::Compte:
        filtre = QStringLiteral(" AND C.COMPTE_CG_ID = :VALEUR");
        // The account identifier arrives as text; text that is not a number converts to 0.
        v.push_back({"VALEUR", static_cast<long long>(valeur.toLongLong())});
        break;
    case Selection::Fonction:
        // EXISTS rather than a join: an account matching several rows would otherwise have its
        // lines repeated and its sums multiplied.
        filtre = QStringLiteral(" AND EXISTS (SELECT 1 FROM FONCTION_COMPTE F WHERE F.COMPTE_REFERENCE_ID = "
                                "C.COMPTE_REFERENCE_ID AND F.FONCTION_ID = :VALEUR)");
        v.push_back({"VALEUR", valeur});
        break;
    case Selection::Prefixe:
        // An empty prefix means no filter, hence every account of the establishment that has
        // lines.
        if (!valeur.isEmpty()) {
            // Compares the first characters only: with "401", account "4012" is kept and "4112" is
            // not. Unlike LIKE, no character of the value acts as a wildcard.
            filtre = QStringLiteral(" AND LEFT(C.NUMERO, CHAR_LENGTH(:VALEUR)) = :VALEUR");
            v.push_back({"VALEUR", valeur});
        }
        break;
    case Selection::HorsPrefixe:
        // An empty value does not mean "all" here: the first zero characters of a number never
        // differ from it, so no account would be selected.
        filtre = QStringLiteral(" AND LEFT(C.NUMERO, CHAR_LENGTH(:VALEUR)) <> :VALEUR");
        v.push_back({"VALEUR", valeur});
        break;
    case Selection::Autorisation:
        filtre = QStringLiteral(" AND EXISTS (SELECT 1 FROM AUTORISE_COMPTE A WHERE A.COMPTE_REFERENCE_ID = "
                                "C.COMPTE_REFERENCE_ID AND A.AUTORISATION_ID = :VALEUR)");
        v.push_back({"VALEUR", valeur});
        break;
    }
    // Narrows whichever selection was made above. The alias A2 keeps it apart from A, so it can be
    // combined with Selection::Autorisation.
    if (!autorisation.isEmpty()) {
        filtre += QStringLiteral(" AND EXISTS (SELECT 1 FROM AUTORISE_COMPTE A2 WHERE A2.COMPTE_REFERENCE_ID = "
                                 "C.COMPTE_REFERENCE_ID AND A2.AUTORISATION_ID = :AUTORISATION)");
        v.push_back({"AUTORISATION", autorisation});
    }
    // An account without a reference still moves money: it counts wherever it is chosen by its number.
    const QString sql =
        QStringLiteral("SELECT C.COMPTE_CG_ID, C.NUMERO, C.LIBELLE, CAST(SUM(COALESCE(L.DEBIT, 0)) AS DECIMAL(19,5)), "
                       "CAST(SUM(COALESCE(L.CREDIT, 0)) AS DECIMAL(19,5)), C.SUBDIVISION, R.LIBELLE, "
                       "R.COMPTE_REFERENCE_ID, R.NUMERO FROM COMPTES_CG C JOIN LIGNES_ECRITURES L ON L.COMPTE_CG_ID = "
                       "C.COMPTE_CG_ID LEFT JOIN COMPTES_REFERENCES_PLAN R ON R.COMPTE_REFERENCE_ID = "
                       "C.COMPTE_REFERENCE_ID WHERE C.ETABLISSEMENT_ID = :ETAB") +
        filtre + conditionOrigine(origine) +
        QStringLiteral(" GROUP BY C.COMPTE_CG_ID, C.NUMERO, C.LIBELLE, C.SUBDIVISION, R.LIBELLE, R.COMPTE_REFERENCE_ID, "
                       "R.NUMERO ORDER BY C.NUMERO");
    // The lines are joined without LEFT, so an account with no line of the requested origin gives
    // no row at all, not a row of zeros. Rows come in order of account number, on which
    // controleBilanEntree relies.
    auto q = db::OpenStatement(dm_.MyConnection(), sql, v);
    std::vector<TMouvementCompte> out;
    for (q->First(); !q->Eof(); q->Next()) {
        TMouvementCompte m;
        m.compteId = q->Fields(0).AsLargeInt();
        m.numero = q->Fields(1).AsString().trimmed();
        m.libelle = q->Fields(2).AsString().trimmed();
        m.debit = q->Fields(3).AsCurrency();
        m.credit = q->Fields(4).AsCurrency();
        m.subdivision = q->Fields(5).AsString().trimmed();
        m.libelleRef = q->Fields(6).AsString().trimmed();
        // 0 stands for an account that has no reference in the plan.
        m.referenceId = q->Fields(7).IsNull() ? 0 : q->Fields(7).AsLargeInt();
        m.numeroRef = q->Fields(8).AsString().trimmed();
        out.push_back(m);
    }
    return out;
}

// Adds up the rows of MouvementsComptes, first debit then credit; both are zero if nothing is
// selected.
std::pair<Currency, Currency> TdmAssistVerifPerio::TotauxMouvements(Selection selection, const QString& valeur,
                                                                     Origine origine, const QString& autorisation) {
    std::pair<Currency, Currency> t;
    // The last two arguments change places between the two methods: the origin comes before the
    // authorisation here and after it there.
    for (const TMouvementCompte& m : MouvementsComptes(selection, valeur, autorisation, origine)) {
        t.first += m.debit;
        t.second += m.credit;
    }
    return t;
}

// Authorisations hang on the reference, not on the account, so an account without a reference is
// never authorised.
bool TdmAssistVerifPerio::CompteAutorise(std::int64_t compteId, const QString& code) {
    return db::Exists(dm_.MyConnection(),
                      QStringLiteral("SELECT 1 FROM COMPTES_CG C JOIN AUTORISE_COMPTE A ON A.COMPTE_REFERENCE_ID = "
                                     "C.COMPTE_REFERENCE_ID WHERE C.COMPTE_CG_ID = :COMPTE AND A.AUTORISATION_ID = :CODE"),
                      {{"COMPTE", static_cast<long long>(compteId)}, {"CODE", code}});
}

// Says whether a number begins with one of the exception prefixes of the roots attached to this
// code. Roots with neither prefix are left out by the query.
bool TdmAssistVerifPerio::EstRacineException(const QString& code, const QString& numero) {
    auto q = db::OpenStatement(dm_.MyConnection(),
                               QStringLiteral("SELECT R.RACINE_EXCEPTION_1, R.RACINE_EXCEPTION_2 FROM RACINES R JOIN "
                                              "AUTORISE_RACINE A ON A.RACINE_ID = R.RACINE_ID WHERE A.AUTORISATION_ID = "
                                              ":CODE AND (COALESCE(R.RACINE_EXCEPTION_1, '') <> '' OR "
                                              "COALESCE(R.RACINE_EXCEPTION_2, '') <> '') ORDER BY R.RACINE_ID"),
                               {{"CODE", code}});
    for (q->First(); !q->Eof(); q->Next()) {
        const QString e1 = q->Fields(0).AsString().trimmed(), e2 = q->Fields(1).AsString().trimmed();
        // An exception longer than the number can never be its beginning: the root gives no match.
        if (numero.size() < e1.size() || numero.size() < e2.size()) continue;
        // The emptiness tests are essential: every text starts with the empty text, so a root with
        // a single exception would otherwise match any number.
        if ((!e1.isEmpty() && numero.startsWith(e1)) || (!e2.isEmpty() && numero.startsWith(e2))) return true;
    }
    return false;
}

// The balance is signed by the direction asked for: debit 100 and credit 30 give 70 for 'D' and
// -70 otherwise. There is no filter on origin, so opening lines are included.
Currency TdmAssistVerifPerio::SoldeComptesParNumero(const QString& numero, QChar sens, bool prefixe, Currency* debit,
                                                    Currency* credit) {
    const QString condition = prefixe ? QStringLiteral("LEFT(C.NUMERO, CHAR_LENGTH(:NUMERO)) = :NUMERO")
                                      : QStringLiteral("C.NUMERO = :NUMERO");
    auto q = db::OpenStatement(dm_.MyConnection(),
                               QStringLiteral("SELECT CAST(COALESCE(SUM(L.DEBIT), 0) AS DECIMAL(19,5)), "
                                              "CAST(COALESCE(SUM(L.CREDIT), 0) AS DECIMAL(19,5)) FROM COMPTES_CG C JOIN "
                                              "LIGNES_ECRITURES L ON L.COMPTE_CG_ID = C.COMPTE_CG_ID WHERE "
                                              "C.ETABLISSEMENT_ID = :ETAB AND ") +
                                   condition,
                               {{"ETAB", ctx_.etablissementId}, {"NUMERO", numero}});
    // A sum without GROUP BY always returns one row, and COALESCE makes it zero when there are no
    // lines, so no test for an empty result is needed.
    const Currency d = q->Fields(0).AsCurrency(), c = q->Fields(1).AsCurrency();
    // Either pointer may be null when the caller wants only the balance.
    if (debit) *debit = d;
    if (credit) *credit = c;
    return sens == QLatin1Char('D') ? d - c : c - d;
}

// The difference b - a, in three forms. With a = 100 and b = 70, mode 0 gives 0 (positive part
// only), mode 1 gives 30 (size of the negative part) and any other mode gives -30.
Currency TdmAssistVerifPerio::Ecart(int mode, Currency a, Currency b) {
    const Currency d = b - a;
    switch (mode) {
    case 0: return d > Currency() ? d : Currency();
    case 1: return -d > Currency() ? -d : Currency();
    default: return d;
    }
}

// ---- controls 1 and 2: balance and general journal -------------------------------------------------

CommentaireC01 CommenterBalanceJournal(const TotauxBalanceJournal& t) {
    const QString bloquant = QStringLiteral("BLOQUANT AU COMPTE FINANCIER");
    const QString nonBloquant = QStringLiteral("NON BLOQUANT AU COMPTE FINANCIER");
    // If both pairs balance and also agree, no test below matches and the last return applies, so
    // call this only for totals that controleBalanceJournal found discordant.
    const bool balance = t.balanceDebit == t.balanceCredit, journal = t.journalDebit == t.journalCredit;
    // Each is balanced but they differ, for instance a balance of 500/500 and a journal of
    // 480/480.
    if (balance && journal && t.balanceDebit != t.journalDebit)
        return {QStringLiteral("Anomalie non bloquante au compte financier : Discordance entre la balance et le journal "
                               "général"),
                nonBloquant};
    if (!balance && journal)
        return {QStringLiteral("Anomalie bloquante au compte financier : Balance déséquilibrée"), bloquant};
    if (balance && !journal)
        return {QStringLiteral("Anomalie non bloquante au compte financier : Journal général déséquilibré"), nonBloquant};
    return {QStringLiteral("Anomalie bloquante au compte financier : Balance et journal général déséquilibrés"), bloquant};
}

// Type 1 sums every line, type 0 the lines of entries not yet attached to a general journal, and
// any other type the stored journal totals. A journal has a single TOTAL, which serves as both
// debit and credit.
void TdmAssistVerifPerio::totauxEcritures(int type, QChar valeurs, Currency& debit, Currency& credit) {
    const db::NamedValues v{{"ETAB", ctx_.etablissementId}, {"VALEURS", QString(valeurs)}};
    QString sql;
    // The establishment and the kind of values are read from the line's own columns, so no join to
    // ECRITURES is needed.
    if (type == 1)
        sql = QStringLiteral("SELECT CAST(COALESCE(SUM(L.DEBIT), 0) AS DECIMAL(19,5)), CAST(COALESCE(SUM(L.CREDIT), 0) "
                             "AS DECIMAL(19,5)) FROM LIGNES_ECRITURES L WHERE L.ECRITURE_ETABLISSEMENT_ID = :ETAB AND "
                             "L.ECRITURE_VALEURS = :VALEURS");
    else if (type == 0)
        sql = QStringLiteral("SELECT CAST(COALESCE(SUM(L.DEBIT), 0) AS DECIMAL(19,5)), CAST(COALESCE(SUM(L.CREDIT), 0) "
                             "AS DECIMAL(19,5)) FROM ECRITURES E JOIN LIGNES_ECRITURES L ON L.ECRITURE_ID = "
                             "E.ECRITURE_ID WHERE E.ETABLISSEMENT_ID = :ETAB AND E.VALEURS = :VALEURS AND "
                             "E.JOURNAL_GENERAL_ID IS NULL");
    else
        sql = QStringLiteral("SELECT CAST(COALESCE(SUM(TOTAL), 0) AS DECIMAL(19,5)), CAST(COALESCE(SUM(TOTAL), 0) AS "
                             "DECIMAL(19,5)) FROM JOURNAUX_GENERAUX WHERE ETABLISSEMENT_ID = :ETAB AND VALEURS = :VALEURS");
    auto q = db::OpenStatement(dm_.MyConnection(), sql, v);
    // Added, not assigned: controleBalanceJournal calls twice on the same pair of totals, which
    // must therefore start at zero.
    debit += q->Fields(0).AsCurrency();
    credit += q->Fields(1).AsCurrency();
}

std::uint8_t TdmAssistVerifPerio::controleBalanceJournal(int index, QChar valeurs) {
    TotauxBalanceJournal& t = totaux_[static_cast<size_t>(index)];
    // Clears the previous run, because totauxEcritures accumulates.
    t = {};
    totauxEcritures(1, valeurs, t.balanceDebit, t.balanceCredit);
    sonde();
    // The journal side is built in two parts that do not overlap: entries without a journal, then
    // the journals. Pending lines of 200 and journals of 1300 give 1500, to be compared with the
    // balance.
    totauxEcritures(0, valeurs, t.journalDebit, t.journalCredit);
    sonde();
    totauxEcritures(2, valeurs, t.journalDebit, t.journalCredit);
    // Three comparisons in a chain are enough to establish that all four totals are equal.
    return (t.balanceDebit != t.balanceCredit || t.balanceCredit != t.journalDebit ||
            t.journalDebit != t.journalCredit)
               ? 2
               : 0;
}

// ---- control 3: direction of balances ----------------------------------------------------------------

void TdmAssistVerifPerio::controlerSens(const QString& code) {
    // The two passes mirror each other: under SNDEB a debit balance is abnormal, under the other
    // code a credit balance is.
    const bool sndeb = code == QLatin1String("SNDEB");
    std::vector<TMouvementCompte> comptes = MouvementsComptes(Selection::Autorisation, code);
    if (comptes.empty()) return;
    // The tolerance and blocking codes of the pass's accounts, read at once.
    std::map<std::int64_t, QStringList> codes;
    {
        // P restricts the accounts to those of this pass, while A reads their other codes. One
        // query replaces a call to CompteAutorise for each account and code.
        auto q = db::OpenStatement(dm_.MyConnection(),
                                   QStringLiteral("SELECT C.COMPTE_CG_ID, A.AUTORISATION_ID FROM COMPTES_CG C JOIN "
                                                  "AUTORISE_COMPTE A ON A.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID "
                                                  "JOIN AUTORISE_COMPTE P ON P.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID "
                                                  "AND P.AUTORISATION_ID = :CODE WHERE C.ETABLISSEMENT_ID = :ETAB AND "
                                                  "A.AUTORISATION_ID IN ('SDEBT', 'SCRDT', 'SBLQ')"),
                                   {{"ETAB", ctx_.etablissementId}, {"CODE", code}});
        for (q->First(); !q->Eof(); q->Next()) codes[q->Fields(0).AsLargeInt()] << q->Fields(1).AsString().trimmed();
    }
    for (const TMouvementCompte& m : comptes) {
        // A zero balance is never abnormal. Under SNDEB, debit 120 and credit 100 are, and give a
        // debit balance of 20.
        const bool anormal = sndeb ? m.debit > m.credit : m.credit > m.debit;
        // The sign is tested first because EstRacineException runs a query at each call. The
        // exception is looked up on the reference number, not on the account number.
        if (!anormal || EstRacineException(code, m.numeroRef)) continue;
        TDonneesReportC03 r;
        r.numero = m.numero;
        r.libelle = m.libelle;
        if (sndeb)
            r.soldeDebiteur = m.debit - m.credit;
        else
            r.soldeCrediteur = m.credit - m.debit;
        r.autorisation = code;
        // An account with none of the three codes gets an empty list here, hence no tolerance and
        // no blocking mark.
        const QStringList& c = codes[m.compteId];
        if (c.contains(QStringLiteral("SDEBT"))) r.tolerance = QStringLiteral("SDEBT");
        // Coming second, SCRDT replaces SDEBT for an account that carries both.
        if (c.contains(QStringLiteral("SCRDT"))) r.tolerance = QStringLiteral("SCRDT");
        if (c.contains(QStringLiteral("SBLQ"))) {
            r.bloquant = QStringLiteral("Oui");
            // A single blocking account is enough to raise the flag for the whole control.
            bloquantC03_ = true;
        }
        c03_.emplace(r.numero, r);
    }
}

std::uint8_t TdmAssistVerifPerio::controleSens() {
    // The reset belongs here and not in controlerSens, whose two passes add to the same rows and
    // flag.
    c03_.clear();
    bloquantC03_ = false;
    controlerSens(QStringLiteral("SNDEB"));
    controlerSens(QStringLiteral("SNCRD"));
    return c03_.empty() ? 0 : 2;
}

// ---- control 4: opening balance ----------------------------------------------------------------------

std::uint8_t TdmAssistVerifPerio::controleBilanEntree() {
    c04_ = {};
    for (const TMouvementCompte& m :
         MouvementsComptes(Selection::Fonction, QStringLiteral("BLOUV"), QString(), Origine::BilanEntree)) {
        // Stops at the first unbalanced account, so c04_ describes only the one with the lowest
        // number. If all agree, it stays empty and the verdict is 0.
        if (m.credit != m.debit) {
            c04_ = {m.numero, m.debit, m.credit, (m.debit - m.credit).abs()};
            return 2;
        }
    }
    return 0;
}

// ---- control 7: accounts of prior exercises ------------------------------------------------------------

std::uint8_t TdmAssistVerifPerio::controleExercicesAnterieurs() {
    c07_.clear();
    // One row per account: the operations' debits and the opening credits side by side (the two
    // readings of one account merged into one line).
    for (const TMouvementCompte& m :
         MouvementsComptes(Selection::Fonction, QStringLiteral("RCEXA"), QString(), Origine::Exercice)) {
        // Must come before the access to c07_: operator[] would create a row, and any row makes
        // the verdict an anomaly.
        if (m.debit.isZero()) continue;
        TDonneesReportC07& r = c07_[m.numero];
        r.numero = m.numero;
        r.libelle = m.libelle;
        r.operationsDebit = m.debit;
        // Kept even when the second pass adds an opening credit to the row; "BE" is given only to
        // accounts seen there alone.
        r.origine = QStringLiteral("OC");
    }
    for (const TMouvementCompte& m :
         MouvementsComptes(Selection::Fonction, QStringLiteral("RCEXA"), QString(), Origine::BilanEntree)) {
        if (m.credit.isZero()) continue;
        TDonneesReportC07& r = c07_[m.numero];
        // An empty number means operator[] has just created the row, since the first pass always
        // sets it. An account with a debit of 50 and an opening credit of 80 therefore ends as one
        // "OC" row with both amounts.
        if (r.numero.isEmpty()) {
            r.numero = m.numero;
            r.libelle = m.libelle;
            r.origine = QStringLiteral("BE");
        }
        r.bilanEntreeCredit = m.credit;
    }
    // Any movement found by either pass is an anomaly; the two amounts are not compared with each
    // other.
    return c07_.empty() ? 0 : 2;
}

}  // namespace qor::ledrin::verification
