// The controls that set the general accounts against the budget execution: the result and the
// self-financing capacity, the working capital, and the classes 6 and 7 account by account. The
// budget side comes from the budget program's tables when the establishment's budget lives there,
// otherwise from the budget operations received.
#include <set>

#include "framework/main_data_module.h"
#include "ledrin/closing/verification/periodic_verification.h"
#include "platform/db/statement.h"

namespace qor::ledrin::verification {

namespace {

// Each value selects its own statements in budgetParCompte. Wherever the kinds are combined below,
// Annulations reduces Recettes and Reversements reduces Mandats, so amounts are expected as
// positive figures and the caller applies the sign.
enum class Budget { Recettes, Annulations, Mandats, Reversements };

// The joins from an imputation column to its budget account of the establishment and that account's
// reference number (CR.NUMERO); with `fonctionnement`, only services of the operating section.
QString jointureImputation(const QString& colonne, bool fonctionnement) {
    // All the joins are inner ones: a line whose imputation has no budget account in the
    // establishment drops out of the sums. The text uses the aliases I, CB, CR, SV and SR and the
    // parameter :ETAB, so a calling statement must leave those aliases free and bind the
    // parameter.
    QString s = QStringLiteral(" JOIN IMPUTATIONS I ON I.IMPUTATION_ID = ") + colonne +
                QStringLiteral(" JOIN COMPTES CB ON CB.COMPTE_ID = I.COMPTE_ID AND CB.ETABLISSEMENT_ID = :ETAB "
                               "JOIN COMPTES_REFERENCES CR ON CR.COMPTE_REFERENCE_ID = CB.COMPTE_REFERENCE_ID");
    if (fonctionnement)
        s += QStringLiteral(" JOIN SERVICES SV ON SV.SERVICE_ID = I.SERVICE_ID JOIN SERVICES_REFERENCES SR ON "
                            "SR.SERVICE_REFERENCE_ID = SV.SERVICE_REFERENCE_ID AND SR.TYPE_SERVICE IN ('G', 'S')");
    return s;
}

// The same from a budget account column (the reversals received name their account directly).
QString jointureCompte(const QString& compte, const QString& imputation, bool fonctionnement) {
    // The account comes from the line itself, so the imputation plays no part in choosing the
    // reference number.
    QString s = QStringLiteral(" JOIN COMPTES CB ON CB.COMPTE_ID = ") + compte +
                QStringLiteral(" AND CB.ETABLISSEMENT_ID = :ETAB JOIN COMPTES_REFERENCES CR ON "
                               "CR.COMPTE_REFERENCE_ID = CB.COMPTE_REFERENCE_ID");
    // The imputation is joined only to reach the service. A line without an imputation therefore
    // counts in an unrestricted total but drops out of an operating section total.
    if (fonctionnement)
        s += QStringLiteral(" JOIN IMPUTATIONS I ON I.IMPUTATION_ID = ") + imputation +
             QStringLiteral(" JOIN SERVICES SV ON SV.SERVICE_ID = I.SERVICE_ID JOIN SERVICES_REFERENCES SR ON "
                            "SR.SERVICE_REFERENCE_ID = SV.SERVICE_REFERENCE_ID AND SR.TYPE_SERVICE IN ('G', 'S')");
    return s;
}

// A re-imputed line counts once its re-imputation is neither rejected and has a certificate or is
// validated (REIMPUTATIONS is the table that carries the validation date).
const char* const kReimputationAdmise =
    "(X.REIMPUTATION_ID IS NULL OR EXISTS (SELECT 1 FROM REIMPUTATIONS R WHERE R.REIMPUTATION_ID = X.REIMPUTATION_ID "
    "AND R.REJET_ID IS NULL AND (R.CERTIFICAT_REIMPUTATION_ID IS NOT NULL OR R.DATE_VALIDATION IS NOT NULL)))";

// The budget amounts of one kind per reference number of the budget account, read from the budget
// program's tables: one grouped statement per part.
std::map<QString, Currency> budgetParCompte(db::Connection& c, const QString& etab, Budget kind, bool fonctionnement) {
    // The parts stay separate statements because they read unrelated tables; joining them together
    // would multiply the amounts. Their results are added per number at the end.
    QStringList parts;
    const QString admise = QString::fromLatin1(kReimputationAdmise);
    switch (kind) {
    case Budget::Mandats:
        // Only the part of a line that has not been re-imputed counts: 100 with 30 re-imputed
        // gives 70. COALESCE is needed because a null re-imputed amount would make the difference
        // null and SUM would skip the line.
        parts << QStringLiteral("SELECT CR.NUMERO, SUM(X.MONTANT - COALESCE(X.MONTANT_REIMPUTE, 0)) FROM "
                                "LIQUIDATIONS_IMPUTATIONS X JOIN LIQUIDATIONS Q ON Q.LIQUIDATION_ID = X.LIQUIDATION_ID") +
                     jointureImputation(QStringLiteral("X.IMPUTATION_ID"), fonctionnement) +
                     QStringLiteral(" WHERE Q.MANDAT_ID IS NOT NULL AND Q.REJET_ID IS NULL AND Q.ETABLISSEMENT_ID = "
                                    ":ETAB AND ") +
                     admise;
        break;
    case Budget::Reversements:
        // A reversal order counts once it is on a bordereau and not rejected. The establishment is
        // tested on the reversal line here, not on the order.
        parts << QStringLiteral("SELECT CR.NUMERO, SUM(X.MONTANT) FROM REVERSEMENTS X JOIN ORDRES_REVERSEMENT Q ON "
                                "Q.ORDRE_REVERSEMENT_ID = X.ORDRE_REVERSEMENT_ID") +
                     jointureImputation(QStringLiteral("X.IMPUTATION_ID"), fonctionnement) +
                     QStringLiteral(" WHERE Q.REJET_ID IS NULL AND Q.BORDEREAU_ID IS NOT NULL AND X.ETABLISSEMENT_ID = "
                                    ":ETAB");
        // The reversals received have no order, so neither bordereau nor rejection is tested; the
        // establishment is enforced through the reception.
        parts << QStringLiteral("SELECT CR.NUMERO, SUM(X.MONTANT) FROM MANDATS_EXTOURNES X JOIN RECEPTIONS RC ON "
                                "RC.RECEPTION_ID = X.RECEPTION_ID AND RC.ETABLISSEMENT_ID = :ETAB") +
                     jointureCompte(QStringLiteral("X.COMPTE_ID"), QStringLiteral("X.IMPUTATION_ID"), fonctionnement);
        break;
    case Budget::Recettes: {
        // Shared by the four revenue parts, so each of them must give the order table the alias Q.
        // The text follows directly after WHERE, hence its leading space.
        const QString ordre = QStringLiteral(" Q.BORDEREAU_ID IS NOT NULL AND Q.REJET_ID IS NULL AND Q.ETABLISSEMENT_ID = "
                                             ":ETAB");
        // Entered revenue reaches its order through RECETTES_SAISIES; as with Mandats, the
        // re-imputed part is taken off and a pending re-imputation keeps the line out.
        parts << QStringLiteral("SELECT CR.NUMERO, SUM(X.MONTANT - COALESCE(X.MONTANT_REIMPUTE, 0)) FROM "
                                "RECETTES_IMPUTATIONS X JOIN RECETTES_SAISIES RS ON RS.RECETTE_SAISIE_ID = "
                                "X.RECETTE_SAISIE_ID JOIN ORDRES_RECETTES Q ON Q.ORDRE_RECETTES_ID = RS.ORDRE_RECETTES_ID") +
                     jointureImputation(QStringLiteral("X.IMPUTATION_ID"), fonctionnement) + QStringLiteral(" WHERE") +
                     ordre + QStringLiteral(" AND ") + admise;
        parts << QStringLiteral("SELECT CR.NUMERO, SUM(M.MONTANT) FROM MEMOIRES M JOIN ORDRES_RECETTES Q ON "
                                "Q.ORDRE_RECETTES_ID = M.ORDRE_RECETTES_ID") +
                     jointureImputation(QStringLiteral("M.IMPUTATION_ID"), fonctionnement) + QStringLiteral(" WHERE") +
                     ordre;
        // The invoice has the amount but takes its imputation from a revenue line. The conditions
        // on X narrow that join, because FE.MONTANT is summed once for every line that matches the
        // invoice.
        parts << QStringLiteral("SELECT CR.NUMERO, SUM(FE.MONTANT) FROM FACTURES_EXT FE JOIN RECETTES_IMPUTATIONS X ON "
                                "X.FACTURE_EXT_ID = FE.FACTURE_EXT_ID AND X.REIMPUTATION_ID IS NULL AND X.DEPASSEMENT = "
                                "'N' JOIN ORDRES_RECETTES Q ON Q.ORDRE_RECETTES_ID = FE.ORDRE_RECETTES_ID") +
                     jointureImputation(QStringLiteral("X.IMPUTATION_ID"), fonctionnement) + QStringLiteral(" WHERE") +
                     ordre;
        // A rectification takes the imputation of the memoire it corrects. Its amount keeps its
        // sign here, while the same table read for Annulations goes through ABS.
        parts << QStringLiteral("SELECT CR.NUMERO, SUM(RM.MONTANT) FROM RECTIFS_MEMOIRE RM JOIN MEMOIRES M ON "
                                "M.MEMOIRE_ID = RM.MEMOIRE_ID JOIN ORDRES_RECETTES Q ON Q.ORDRE_RECETTES_ID = "
                                "RM.ORDRE_RECETTES_ID") +
                     jointureImputation(QStringLiteral("M.IMPUTATION_ID"), fonctionnement) + QStringLiteral(" WHERE") +
                     ordre;
        break;
    }
    case Budget::Annulations: {
        // Same text as for Recettes, but Q now stands for the annulment order in the parts that
        // use it.
        const QString ordre = QStringLiteral(" Q.BORDEREAU_ID IS NOT NULL AND Q.REJET_ID IS NULL AND Q.ETABLISSEMENT_ID = "
                                             ":ETAB");
        // ABS is applied after the sum, per number and per part, so that callers can subtract a
        // positive figure: -30 and -20 give 50, while -30 and 20 give 10.
        parts << QStringLiteral("SELECT CR.NUMERO, ABS(SUM(A.MONTANT)) FROM ANNULS_RECETTES_SAISIES A JOIN "
                                "ORDRES_ANNUL_RECETTES Q ON Q.ORDRE_ANNUL_RECETTE_ID = A.ORDRE_ANNUL_RECETTE_ID") +
                     jointureImputation(QStringLiteral("A.IMPUTATION_ID"), fonctionnement) + QStringLiteral(" WHERE") +
                     ordre;
        // RECTIFS_MEMOIRE also feeds Recettes; which of its two order columns finds a matching
        // order decides the kind a row counts under.
        parts << QStringLiteral("SELECT CR.NUMERO, ABS(SUM(RM.MONTANT)) FROM RECTIFS_MEMOIRE RM JOIN MEMOIRES M ON "
                                "M.MEMOIRE_ID = RM.MEMOIRE_ID JOIN ORDRES_ANNUL_RECETTES Q ON Q.ORDRE_ANNUL_RECETTE_ID = "
                                "RM.ORDRE_ANNUL_RECETTE_ID") +
                     jointureImputation(QStringLiteral("M.IMPUTATION_ID"), fonctionnement) + QStringLiteral(" WHERE") +
                     ordre;
        // A credit note finds its imputation through the revenue line it refers to, joined on that
        // line's identifier.
        parts << QStringLiteral("SELECT CR.NUMERO, ABS(SUM(AV.MONTANT)) FROM AVOIRS_EXT AV JOIN ORDRES_ANNUL_RECETTES Q "
                                "ON Q.ORDRE_ANNUL_RECETTE_ID = AV.ORDRE_ANNUL_RECETTE_ID JOIN RECETTES_IMPUTATIONS X ON "
                                "X.RECETTE_IMPUTATION_ID = AV.RECETTE_IMPUTATION_ID") +
                     jointureImputation(QStringLiteral("X.IMPUTATION_ID"), fonctionnement) + QStringLiteral(" WHERE") +
                     ordre;
        parts << QStringLiteral("SELECT CR.NUMERO, ABS(SUM(X.MONTANT)) FROM RECETTES_EXTOURNES X JOIN RECEPTIONS RC ON "
                                "RC.RECEPTION_ID = X.RECEPTION_ID AND RC.ETABLISSEMENT_ID = :ETAB") +
                     jointureCompte(QStringLiteral("X.COMPTE_ID"), QStringLiteral("X.IMPUTATION_ID"), fonctionnement);
        break;
    }
    }
    std::map<QString, Currency> out;
    for (const QString& p : parts) {
        // The grouping is appended here, so a part must end with its joins or its WHERE clause and
        // must select the number first and the amount second.
        auto q = db::OpenStatement(c, p + QStringLiteral(" GROUP BY CR.NUMERO"), {{"ETAB", etab}});
        // The amounts are accumulated because several parts can return the same number: 500 from
        // one and 200 from another give 700. Numbers are trimmed so that they match the sets and
        // accounts they are compared with later.
        for (q->First(); !q->Eof(); q->Next()) out[q->Fields(0).AsString().trimmed()] += q->Fields(1).AsCurrency();
    }
    return out;
}

// The reference numbers of the chart that carry an authorisation.
std::set<QString> numerosAutorises(db::Connection& c, const QString& code) {
    // Trimmed like the keys of budgetParCompte, since totalBudget looks one up in the other by
    // exact text.
    std::set<QString> out;
    auto q = db::OpenStatement(c,
                               QStringLiteral("SELECT R.NUMERO FROM COMPTES_REFERENCES_PLAN R JOIN AUTORISE_COMPTE A ON "
                                              "A.COMPTE_REFERENCE_ID = R.COMPTE_REFERENCE_ID WHERE A.AUTORISATION_ID = "
                                              ":CODE"),
                               {{"CODE", code}});
    for (q->First(); !q->Eof(); q->Next()) out.insert(q->Fields(0).AsString().trimmed());
    return out;
}

// Sums the per-account amounts of one kind, keeping only the numbers that carry the authorisation.
// An empty authorisation means no filter and saves the second query, whereas a code that no
// account carries gives zero. Nothing is cached, so each call reads the database again.
Currency totalBudget(db::Connection& c, const QString& etab, Budget kind, const QString& autorisation,
                     bool fonctionnement) {
    const std::map<QString, Currency> parCompte = budgetParCompte(c, etab, kind, fonctionnement);
    std::set<QString> gardes;
    if (!autorisation.isEmpty()) gardes = numerosAutorises(c, autorisation);
    Currency total;
    for (const auto& [numero, montant] : parCompte)
        if (autorisation.isEmpty() || gardes.count(numero)) total += montant;
    return total;
}

}  // namespace

Currency TdmAssistVerifPerio::recettesBudgetaires(const QString& autorisation, bool fonctionnement) {
    return totalBudget(dm_.MyConnection(), ctx_.etablissementId, Budget::Recettes, autorisation, fonctionnement);
}
Currency TdmAssistVerifPerio::annulationsRecettes(const QString& autorisation, bool fonctionnement) {
    return totalBudget(dm_.MyConnection(), ctx_.etablissementId, Budget::Annulations, autorisation, fonctionnement);
}
Currency TdmAssistVerifPerio::mandatsAdmis(const QString& autorisation, bool fonctionnement) {
    return totalBudget(dm_.MyConnection(), ctx_.etablissementId, Budget::Mandats, autorisation, fonctionnement);
}
Currency TdmAssistVerifPerio::reversementsEtExtournes(const QString& autorisation, bool fonctionnement) {
    return totalBudget(dm_.MyConnection(), ctx_.etablissementId, Budget::Reversements, autorisation, fonctionnement);
}
// Operating section only, over all its accounts. With 1000 of revenue, 50 annulled, 800 of
// mandates and 20 of reversals the result is 1000 - 50 - 800 + 20 = 170.
Currency TdmAssistVerifPerio::resultatBudgetaire() {
    return recettesBudgetaires(QString(), true) - annulationsRecettes(QString(), true) - mandatsAdmis(QString(), true) +
           reversementsEtExtournes(QString(), true);
}

// ---- control 5: result and self-financing capacity ----------------------------------------------------

std::uint8_t TdmAssistVerifPerio::controleResultat() {
    // Cleared first so that an early return leaves no budget figures from a previous run beside
    // the new ledger figures.
    c05_ = {};
    const auto c6 = TotauxMouvements(Selection::Prefixe, QStringLiteral("6"), Origine::Exercice);
    const auto c7 = TotauxMouvements(Selection::Prefixe, QStringLiteral("7"), Origine::Exercice);
    // The pairs are read as debit, then credit. Class 6 with 800 debit and 20 credit and class 7
    // with 50 debit and 1000 credit give 1020 - 850 = 170.
    c05_.resultatComptable = (c6.second + c7.second) - (c6.first + c7.first);
    const auto cafd = TotauxMouvements(Selection::Prefixe, QString(), Origine::Exercice, QStringLiteral("CAFD"));
    const auto cafr = TotauxMouvements(Selection::Prefixe, QString(), Origine::Exercice, QStringLiteral("CAFR"));
    // The movements on CAFD and CAFR accounts are taken back out of the result: their debits are
    // added and their credits deducted. From 170, with 60 debit on CAFD and 10 credit on CAFR,
    // this gives 170 - 10 + 60 = 220.
    c05_.cafComptable = c05_.resultatComptable - (cafd.second + cafr.second) + (cafd.first + cafr.first);
    // Without the budget program's tables there is nothing to compare with: the ledger figures
    // stay available and 1 is returned, distinct from agreement (0) and difference (2).
    if (!comptaBud_) return 1;
    c05_.resultatBudgetaire = resultatBudgetaire();
    // Mirrors the ledger formula with net budget amounts: 170 + (60 - 0) - (10 - 0) = 220. The
    // service filter is off because the authorisation alone selects the accounts here.
    c05_.cafBudgetaire = c05_.resultatBudgetaire +
                         (mandatsAdmis(QStringLiteral("CAFD"), false) - reversementsEtExtournes(QStringLiteral("CAFD"), false)) -
                         (recettesBudgetaires(QStringLiteral("CAFR"), false) - annulationsRecettes(QStringLiteral("CAFR"), false));
    // The comparison is exact, without tolerance; a difference in either figure is enough for 2.
    return (c05_.resultatBudgetaire != c05_.resultatComptable || c05_.cafBudgetaire != c05_.cafComptable) ? 2 : 0;
}

// ---- control 6: working capital --------------------------------------------------------------------

std::uint8_t TdmAssistVerifPerio::controleFondsDeRoulement() {
    c06_.clear();
    fdr_ = {};
    db::Connection& c = dm_.MyConnection();
    // Bound to both statements below. In the first one the totals are subqueries because joining
    // the ledger lines beside AUTORISE_COMPTE would count every line once per authorisation of the
    // account.
    const db::NamedValues etab{{"ETAB", ctx_.etablissementId}};
    // The accounts of the working capital that carry exactly one direction, with their totals.
    auto q = db::OpenStatement(
        c,
        QStringLiteral(
            "SELECT C.COMPTE_CG_ID, C.NUMERO, C.LIBELLE, R.NUMERO, SUM(A.AUTORISATION_ID = 'SNDEB'), "
            "CAST((SELECT COALESCE(SUM(L.DEBIT), 0) FROM LIGNES_ECRITURES L WHERE L.COMPTE_CG_ID = C.COMPTE_CG_ID) AS "
            "DECIMAL(19,5)), CAST((SELECT COALESCE(SUM(L.CREDIT), 0) FROM LIGNES_ECRITURES L WHERE L.COMPTE_CG_ID = "
            "C.COMPTE_CG_ID) AS DECIMAL(19,5)), EXISTS (SELECT 1 FROM LIGNES_ECRITURES L WHERE L.COMPTE_CG_ID = "
            "C.COMPTE_CG_ID) FROM COMPTES_CG C JOIN COMPTES_REFERENCES_PLAN R ON R.COMPTE_REFERENCE_ID = "
            "C.COMPTE_REFERENCE_ID JOIN AUTORISE_COMPTE A ON A.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID WHERE "
            "C.ETABLISSEMENT_ID = :ETAB GROUP BY C.COMPTE_CG_ID, C.NUMERO, C.LIBELLE, R.NUMERO HAVING "
            "SUM(A.AUTORISATION_ID IN ('FDRC1', 'FDRC2', 'FDRNB')) > 0 AND SUM(A.AUTORISATION_ID IN ('SNDEB', "
            "'SNCRD')) = 1 ORDER BY C.COMPTE_CG_ID"),
        etab);
    // The reversals received, per reference number and code.
    std::map<std::pair<QString, QString>, Currency> extournes;
    {
        auto e = db::OpenStatement(c,
                                   QStringLiteral("SELECT NCMPTE, ECRCOD, CAST(SUM(MONTANT) AS DECIMAL(19,5)) FROM "
                                                  "OPERATIONS_BUDGETAIRES WHERE ETSNUM = :ETAB AND ECRCOD IN ('MX', 'RX') "
                                                  "GROUP BY NCMPTE, ECRCOD"),
                                   etab);
        for (e->First(); !e->Eof(); e->Next())
            extournes[{e->Fields(0).AsString().trimmed(), e->Fields(1).AsString().trimmed()}] = e->Fields(2).AsCurrency();
    }
    for (q->First(); !q->Eof(); q->Next()) {
        // The HAVING clause leaves exactly one of SNDEB and SNCRD, so a zero count here means
        // SNCRD.
        const bool sndeb = q->Fields(4).AsInteger() > 0;
        const QString numero = q->Fields(1).AsString().trimmed();
        // The side on which the balance is expected: a SNDEB account is reported when it ends in
        // debit, a SNCRD account when it ends in credit.
        const QChar sens = sndeb ? QLatin1Char('C') : QLatin1Char('D');
        if (EstRacineException(sndeb ? QStringLiteral("SNDEB") : QStringLiteral("SNCRD"), numero)) continue;
        // Accounts without any ledger line are skipped before reversals are considered, so only
        // accounts with postings can be reported.
        if (q->Fields(7).AsInteger() == 0) continue;
        const Currency debit = q->Fields(5).AsCurrency(), credit = q->Fields(6).AsCurrency();
        Currency extourne;
        // Reversals are considered only for accounts starting with 6, 7, 1 or 2. The emptiness
        // test is needed because a string contains the empty string.
        if (QStringLiteral("6712").contains(numero.left(1)) && !numero.isEmpty()) {
            // The lookup uses the reference number, not the account's own number, because the map
            // is keyed that way. Debit accounts take MX and credit accounts RX.
            const auto i = extournes.find({q->Fields(3).AsString().trimmed(),
                                           sens == QLatin1Char('D') ? QStringLiteral("MX") : QStringLiteral("RX")});
            if (i != extournes.end()) extourne = i->second;
        }
        // The reversal is added to the expected side before comparing. For a debit account with
        // 100 debit, 130 credit and a reversal of 20, 130 > 120 is abnormal; a reversal of 30
        // gives equality, which passes.
        const bool anormal = sens == QLatin1Char('D') ? credit > debit + extourne : debit > credit + extourne;
        if (!anormal) continue;
        // The reported totals include the reversal, so they show the comparison that failed: 120
        // against 130 in that case.
        c06_.push_back({numero + QStringLiteral(" - ") + q->Fields(2).AsString().trimmed(),
                        debit + (sens == QLatin1Char('D') ? extourne : Currency()),
                        credit + (sens == QLatin1Char('C') ? extourne : Currency())});
    }
    // One abnormal balance ends the control here, and the working capital figures keep their reset
    // values.
    if (!c06_.empty()) return 2;
    // Credit minus debit, so a credit balance is positive. The differences and sums below depend
    // on this sign.
    const auto solde = [&](const char* code, Origine origine) {
        const auto t = TotauxMouvements(Selection::Autorisation, QString::fromLatin1(code), origine);
        return t.second - t.first;
    };
    // Opening and current figures use the same formula and differ only in the origin of the lines.
    // If FDRC1 less FDRC2 is 300 at opening and 380 now, the ledger variation is 80.
    fdr_.fdrOuverture = solde("FDRC1", Origine::BilanEntree) - solde("FDRC2", Origine::BilanEntree);
    fdr_.fdrActuel = solde("FDRC1", Origine::Toutes) - solde("FDRC2", Origine::Toutes);
    fdr_.variationComptable = fdr_.fdrActuel - fdr_.fdrOuverture;
    if (!comptaBud_) return 1;
    // Computed again instead of being read from c05_, so this control does not depend on
    // controleResultat having run before. The formula must stay the same in both places.
    const Currency resultat = resultatBudgetaire();
    const Currency caf = resultat +
                         (mandatsAdmis(QStringLiteral("CAFD"), false) - reversementsEtExtournes(QStringLiteral("CAFD"), false)) -
                         (recettesBudgetaires(QStringLiteral("CAFR"), false) - annulationsRecettes(QStringLiteral("CAFR"), false));
    const Currency ressources =
        recettesBudgetaires(QStringLiteral("FDRBR"), false) - annulationsRecettes(QStringLiteral("FDRBR"), false);
    const Currency emplois =
        mandatsAdmis(QStringLiteral("FDRBD"), false) - reversementsEtExtournes(QStringLiteral("FDRBD"), false);
    // With 220 of self-financing capacity, 100 of net resources and 250 of net uses, the budget
    // variation is 220 + 100 - 250 = 70.
    fdr_.variationBudgetaire = caf + ressources - emplois;
    fdr_.operationsNonBudgetaires = solde("FDRNB", Origine::Exercice);
    // What the budget does not explain must equal the FDRNB movements of the year exactly: 80 - 70
    // - 10 = 0 returns 0, and any remainder returns 2.
    return (fdr_.variationComptable - fdr_.variationBudgetaire - fdr_.operationsNonBudgetaires).isZero() ? 0 : 2;
}

// ---- controls 12 to 15: classes 6 and 7 against the budget ------------------------------------------------

std::uint8_t TdmAssistVerifPerio::controleClasses67(int numero) {
    const QString controle = QString::number(numero);
    // The report is shared by the four controls, so only this control's entries are removed and
    // the others keep theirs. The iterator returned by erase must be used, because the erased one
    // is no longer valid.
    for (auto i = x4_.begin(); i != x4_.end();) i = i->second.controle == controle ? x4_.erase(i) : std::next(i);
    db::Connection& c = dm_.MyConnection();
    // The two flags give the four cases: 12 is class 6 debit, 13 class 6 credit, 14 class 7 credit
    // and 15 class 7 debit. The number must be one of these, since the later choices treat
    // anything else as the last case.
    const bool classe6 = numero == 12 || numero == 13;
    const bool debit = numero == 12 || numero == 15;
    // The ledger side: every account of the class, with or without lines.
    struct Compte {
        // The identifier matches the operations received and the number matches the budget
        // program, so both are kept.
        std::int64_t id = 0;
        QString numero, libelle;
        Currency montant;
    };
    std::vector<Compte> comptes;
    {
        // The origin test belongs in the join condition: in WHERE it would remove accounts having
        // only 'BE' lines, which must stay with a zero amount. COALESCE keeps lines whose origin
        // is null. One side is summed, not the balance.
        auto q = db::OpenStatement(c,
                                   QStringLiteral("SELECT C.COMPTE_CG_ID, C.NUMERO, C.LIBELLE, CAST(COALESCE(SUM(L.") +
                                       (debit ? QStringLiteral("DEBIT") : QStringLiteral("CREDIT")) +
                                       QStringLiteral("), 0) AS DECIMAL(19,5)) FROM COMPTES_CG C LEFT JOIN "
                                                      "LIGNES_ECRITURES L ON L.COMPTE_CG_ID = C.COMPTE_CG_ID AND "
                                                      "COALESCE(L.ORIGINE, '') <> 'BE' WHERE C.ETABLISSEMENT_ID = :ETAB "
                                                      "AND C.CLASSE = :CLASSE GROUP BY C.COMPTE_CG_ID, C.NUMERO, "
                                                      "C.LIBELLE"),
                                   {{"ETAB", ctx_.etablissementId},
                                    {"CLASSE", classe6 ? QStringLiteral("6") : QStringLiteral("7")}});
        for (q->First(); !q->Eof(); q->Next())
            comptes.push_back({q->Fields(0).AsLargeInt(), q->Fields(1).AsString().trimmed(),
                               q->Fields(2).AsString().trimmed(), q->Fields(3).AsCurrency()});
    }
    sonde();
    // The budget side, per account number (budget program) or per account charged (operations received).
    std::map<QString, Currency> parNumero;
    // Only one of the two maps is filled, depending on comptaBud_, and the final loop must read
    // the same one.
    std::map<std::int64_t, Currency> parCompte;
    if (comptaBud_) {
        const Budget kind = numero == 12   ? Budget::Mandats
                            : numero == 13 ? Budget::Reversements
                            : numero == 14 ? Budget::Recettes
                                           : Budget::Annulations;
        // No service filter, because the ledger side covers the whole class as well.
        parNumero = budgetParCompte(c, ctx_.etablissementId, kind, false);
    } else {
        // The quoted lists are spliced into the SQL text, not bound, so they must remain constants
        // written here.
        const char* codes = numero == 12   ? "'MD', 'AO', 'RG', 'MR'"
                            : numero == 13 ? "'RV', 'MX'"
                            : numero == 14 ? "'RC', 'RM', 'RE', 'RR'"
                                           : "'AR', 'AM', 'AE', 'RX'";
        const QString in = QString::fromLatin1(codes);
        const db::NamedValues etab{{"ETAB", ctx_.etablissementId}};
        // A null and an empty rejection both count as not rejected. Operations without an account
        // of charge are left out because they could not be matched to a ledger account.
        auto q = db::OpenStatement(c,
                                   QStringLiteral("SELECT COMPTE_PRISE_EN_CHARGE_ID, CAST(SUM(MONTANT) AS DECIMAL(19,5)) "
                                                  "FROM OPERATIONS_BUDGETAIRES WHERE ETSNUM = :ETAB AND COALESCE(REJET, "
                                                  "'') = '' AND COMPTE_PRISE_EN_CHARGE_ID IS NOT NULL AND ECRCOD IN (") +
                                       in + QStringLiteral(") GROUP BY COMPTE_PRISE_EN_CHARGE_ID"),
                                   etab);
        for (q->First(); !q->Eof(); q->Next()) parCompte[q->Fields(0).AsLargeInt()] += q->Fields(1).AsCurrency();
        // What refers to an operation of the same codes is taken off that operation's account.
        QString reference;
        // For 12 only the MR operations are taken off what they refer to, for 14 every code of the
        // list; 13 and 15 have no such deduction.
        if (numero == 12) reference = QStringLiteral("'MR'");
        if (numero == 14) reference = in;
        if (!reference.isEmpty()) {
            // M is the referring operation and O the one referred to; the amount of M comes off
            // the account of O. If 100 on account A is referred to by 30 on account B, the first
            // query gives A 100 and B 30, and this one brings A down to 70.
            auto r = db::OpenStatement(
                c,
                // Only the operations that refer to another are joined, each to its own by the
                // establishment, the codes and the document number (the index of the documents).
                QStringLiteral("SELECT O.COMPTE_PRISE_EN_CHARGE_ID, CAST(SUM(M.MONTANT) AS DECIMAL(19,5)) FROM "
                               "OPERATIONS_BUDGETAIRES M STRAIGHT_JOIN OPERATIONS_BUDGETAIRES O ON O.ETSNUM = M.ETSNUM AND "
                               "O.FANUM = M.FANTNUM AND O.BORD = M.BORD AND O.NORD = M.NORD AND O.ECRCOD IN (") +
                    in +
                    QStringLiteral(") WHERE M.ETSNUM = :ETAB AND M.FANTNUM IS NOT NULL AND COALESCE(M.REJET, '') = '' AND "
                                   "M.ECRCOD IN (") +
                    reference +
                    QStringLiteral(") AND O.COMPTE_PRISE_EN_CHARGE_ID IS NOT NULL GROUP BY O.COMPTE_PRISE_EN_CHARGE_ID"),
                etab);
            // Must follow the first query's additions. An account absent until now starts from
            // zero and becomes negative.
            for (r->First(); !r->Eof(); r->Next()) parCompte[r->Fields(0).AsLargeInt()] -= r->Fields(1).AsCurrency();
        }
    }
    std::uint8_t verdict = 0;
    // The ledger accounts drive the comparison, and an account with no budget entry is compared
    // with zero. This is why accounts without lines were loaded: a budget amount facing an empty
    // account is then reported.
    for (const Compte& k : comptes) {
        Currency budget;
        if (comptaBud_) {
            const auto i = parNumero.find(k.numero);
            if (i != parNumero.end()) budget = i->second;
        } else {
            const auto i = parCompte.find(k.id);
            if (i != parCompte.end()) budget = i->second;
        }
        if (budget == k.montant) continue;
        // The control number prefixes the key so that the four controls can list the same account
        // without colliding: account 6011 in control 12 gets 126011. The difference is stored
        // without its sign: 1000 against 950 and 950 against 1000 both give 50.
        x4_.emplace(controle + k.numero,
                    TDonneesReportX4{k.numero, k.libelle, k.montant, budget, (k.montant - budget).abs(), controle});
        verdict = 2;
    }
    // Either 0 or 2: unlike controls 5 and 6, this one has a budget source in both modes and so
    // never returns 1.
    return verdict;
}

}  // namespace qor::ledrin::verification
