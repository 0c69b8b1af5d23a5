// The controls on treasury, liaison accounts, payment orders, the allocation of the result, fixed
// assets, investment subsidies and stocks: each reads its figures with a few grouped queries.
#include <set>

#include "framework/main_data_module.h"
#include "ledrin/closing/verification/periodic_verification.h"
#include "platform/db/statement.h"

namespace qor::ledrin::verification {

namespace {

// A default value stands for an account without lines, Currency() being used as zero throughout
// these controls.
struct Totaux {
    Currency debit, credit;
};

// The debit and credit totals of each account of `ids` over the lines the condition keeps.
std::map<std::int64_t, Totaux> totauxParCompte(db::Connection& c, const std::vector<std::int64_t>& ids,
                                               const QString& conditionLignes = QString()) {
    // An account without a line that fits gets no entry, so callers must read a missing id as
    // zero. `conditionLignes` is appended as it stands after the IN condition: it has to begin
    // with " AND " and name the lines by the alias L.
    std::map<std::int64_t, Totaux> out;
    // With no ids there would be nothing to put in the IN condition.
    if (ids.empty()) return out;
    db::NamedValues v;
    // InCondition returns the SQL text and puts the matching values into `v`, so it has to run
    // before `v` is handed to the statement.
    const QString in = db::InCondition(QStringLiteral("L.COMPTE_CG_ID"), QStringLiteral("C"), ids, v);
    auto q = db::OpenStatement(c,
                               QStringLiteral("SELECT L.COMPTE_CG_ID, CAST(COALESCE(SUM(L.DEBIT), 0) AS DECIMAL(19,5)), "
                                              "CAST(COALESCE(SUM(L.CREDIT), 0) AS DECIMAL(19,5)) FROM LIGNES_ECRITURES L "
                                              "WHERE ") +
                                   in + conditionLignes + QStringLiteral(" GROUP BY L.COMPTE_CG_ID"),
                               v);
    for (q->First(); !q->Eof(); q->Next())
        out[q->Fields(0).AsLargeInt()] = {q->Fields(1).AsCurrency(), q->Fields(2).AsCurrency()};
    return out;
}

}  // namespace

// ---- control 9: treasury -------------------------------------------------------------------------

std::uint8_t TdmAssistVerifPerio::controleTresorerie() {
    // The verdict is 2 for an unbalanced transfer, a creditor treasury account or a debtor PMECR
    // account, otherwise 1 when treasury accounts were listed and 0 when there were none. Results
    // are emptied first so that a second run does not add to the first.
    c09_.clear();
    c09Pmecr_.clear();
    drapeaux09_ = {};
    DrapeauxC09& f = drapeaux09_;
    const std::vector<TMouvementCompte> treso = MouvementsComptes(Selection::Fonction, QStringLiteral("TRESO"));
    // The establishment's accounts whose reference carries the authorisation SBLQ, read once so
    // that each treasury account is a simple lookup.
    std::set<std::int64_t> bloquants;
    {
        auto q = db::OpenStatement(dm_.MyConnection(),
                                   QStringLiteral("SELECT C.COMPTE_CG_ID FROM COMPTES_CG C JOIN AUTORISE_COMPTE A ON "
                                                  "A.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID AND A.AUTORISATION_ID = "
                                                  "'SBLQ' WHERE C.ETABLISSEMENT_ID = :ETAB"),
                                   {{"ETAB", ctx_.etablissementId}});
        for (q->First(); !q->Eof(); q->Next()) bloquants.insert(q->Fields(0).AsLargeInt());
    }
    for (const TMouvementCompte& m : treso) {
        // Debit minus credit, so a negative balance means a creditor account. With debits of 100
        // and credits of 130 it is -30: the report gets 30 and `crediteur` 1.
        const Currency solde = m.debit - m.credit;
        TDonneesReportC09 r;
        r.numero = m.numero;
        r.libelle = m.libelle;
        r.solde = solde.abs();
        r.crediteur = solde < Currency() ? 1 : 0;
        if (r.crediteur) {
            f.crediteurTrouve = true;
            // The two flags are not exclusive, since different accounts can set each of them in
            // one run. Only a creditor account outside the blocking set gets the star.
            if (bloquants.count(m.compteId)) {
                f.crediteurBloquant = true;
            } else {
                f.crediteurNonBloquant = true;
                r.marque = QStringLiteral("*");
            }
        }
        c09_.emplace(r.numero, r);
    }
    for (const TMouvementCompte& m : MouvementsComptes(Selection::Fonction, QStringLiteral("PMECR"))) {
        const Currency solde = m.debit - m.credit;
        // Only a debtor balance is reported here; zero and creditor accounts are passed over.
        if (solde <= Currency()) continue;
        TDonneesReportC09 r;
        r.numero = m.numero;
        r.libelle = m.libelle;
        r.solde = solde;
        c09Pmecr_.emplace(r.numero, r);
        f.pmecrDebiteur = true;
    }
    // The internal transfers are balanced only when every transfer account is at zero; the report
    // shows the first one that is not (or the last one read when all are).
    f.virementEquilibre = true;
    for (const TMouvementCompte& m : MouvementsComptes(Selection::Autorisation, QStringLiteral("VIRCO"))) {
        const Currency solde = m.debit - m.credit;
        // Once an account off zero is found the others are skipped, so the balance and number kept
        // are those of that account. Balances do not offset each other: with 0, 40 and -40 the
        // search stops at 40 although the sum is zero.
        if (!f.virementEquilibre) continue;
        f.soldeVirement = solde;
        f.compteVirement = m.numero;
        if (!solde.isZero()) f.virementEquilibre = false;
    }
    // A creditor account gives 2 whether it is blocking or not; the separate flags keep the
    // distinction.
    if (!f.virementEquilibre || f.crediteurTrouve || f.pmecrDebiteur) return 2;
    return c09_.empty() ? 0 : 1;
}

// ---- control 10: liaison accounts 181 and treasury accounts 185 ----------------------------------------

std::uint8_t TdmAssistVerifPerio::controleLiaisons() {
    c10_.clear();
    db::Connection& c = dm_.MyConnection();
    // For structure type 3 the current establishment is looked up as the annexe of a group,
    // otherwise as its head. Only the column name, one of two fixed texts, is joined to the SQL;
    // the identifier is bound.
    const QString colonne = ctx_.typeStructure == 3 ? QStringLiteral("S.SACD_ID") : QStringLiteral("S.ETABLISSEMENT_ID");
    // A head and one annexe, with the head's liaison and treasury accounts. An absent account
    // leaves its optional empty, and the pass for that kind then ignores the group.
    struct Groupe {
        QString tete, annexe, patronymeTete, patronymeAnnexe;
        std::optional<std::int64_t> liaison, tresorerie;
    };
    std::vector<Groupe> groupes;
    {
        auto q = db::OpenStatement(c,
                                   QStringLiteral("SELECT S.ETABLISSEMENT_ID, S.SACD_ID, H.PATRONYME, A.PATRONYME, "
                                                  "S.COMPTE_LIAISON_ID, S.COMPTE_CG_ID FROM SACD_SANS_PJ S JOIN "
                                                  "ETABLISSEMENTS A ON A.ETABLISSEMENT_ID = S.SACD_ID AND A.COMPTA_GENE = "
                                                  "'O' LEFT JOIN ETABLISSEMENTS H ON H.ETABLISSEMENT_ID = "
                                                  "S.ETABLISSEMENT_ID WHERE ") +
                                       colonne + QStringLiteral(" = :ETAB"),
                                   {{"ETAB", ctx_.etablissementId}});
        for (q->First(); !q->Eof(); q->Next()) {
            Groupe g{q->Fields(0).AsString().trimmed(), q->Fields(1).AsString().trimmed(),
                     q->Fields(2).AsString().trimmed(), q->Fields(3).AsString().trimmed(), std::nullopt, std::nullopt};
            // Null is tested before reading, so that a missing account stays absent and is not
            // taken for an account id.
            if (!q->Fields(4).IsNull()) g.liaison = q->Fields(4).AsLargeInt();
            if (!q->Fields(5).IsNull()) g.tresorerie = q->Fields(5).AsLargeInt();
            groupes.push_back(g);
        }
    }
    // Past this point `annexes` has at least one entry, which the IN condition on the annexes
    // needs.
    if (groupes.empty()) return 0;
    // The heads' accounts: their numbers and totals, at once.
    std::vector<std::int64_t> ids;
    QStringList annexes;
    for (const Groupe& g : groupes) {
        if (g.liaison) ids.push_back(*g.liaison);
        if (g.tresorerie) ids.push_back(*g.tresorerie);
        annexes << g.annexe;
    }
    // One query covers both kinds of account; the two passes below pick out their own by id.
    const std::map<std::int64_t, Totaux> totaux = totauxParCompte(c, ids);
    std::map<std::int64_t, QString> numeros;
    // Groups may exist without any head account, in which case there is no number to look up.
    if (!ids.empty()) {
        db::NamedValues v;
        const QString in = db::InCondition(QStringLiteral("COMPTE_CG_ID"), QStringLiteral("C"), ids, v);
        auto q = db::OpenStatement(c, QStringLiteral("SELECT COMPTE_CG_ID, NUMERO FROM COMPTES_CG WHERE ") + in, v);
        for (q->First(); !q->Eof(); q->Next()) numeros[q->Fields(0).AsLargeInt()] = q->Fields(1).AsString().trimmed();
    }
    // The annexes' first account of each function that has lines, in number order.
    struct Annexe {
        QString numero;
        Totaux totaux;
    };
    // Keyed by annexe and function, LIAET for the liaison account and TRSRV for the treasury one.
    std::map<std::pair<QString, QString>, Annexe> comptesAnnexes;
    {
        db::NamedValues v;
        const QString in = db::InCondition(QStringLiteral("C.ETABLISSEMENT_ID"), QStringLiteral("A"), annexes, v);
        auto q = db::OpenStatement(c,
                                   QStringLiteral("SELECT C.ETABLISSEMENT_ID, F.FONCTION_ID, C.NUMERO, "
                                                  "CAST(SUM(COALESCE(L.DEBIT, 0)) AS DECIMAL(19,5)), "
                                                  "CAST(SUM(COALESCE(L.CREDIT, 0)) AS DECIMAL(19,5)) FROM COMPTES_CG C "
                                                  "JOIN FONCTION_COMPTE F ON F.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID "
                                                  "AND F.FONCTION_ID IN ('LIAET', 'TRSRV') JOIN LIGNES_ECRITURES L ON "
                                                  "L.COMPTE_CG_ID = C.COMPTE_CG_ID WHERE ") +
                                       in +
                                       QStringLiteral(" GROUP BY C.ETABLISSEMENT_ID, F.FONCTION_ID, C.COMPTE_CG_ID, "
                                                      "C.NUMERO ORDER BY C.ETABLISSEMENT_ID, F.FONCTION_ID, C.NUMERO"),
                                   v);
        // emplace() leaves an existing key alone, so the first row of each annexe and function
        // wins, and the ORDER BY makes that the lowest number. With 1851 and 1852 both carrying
        // lines, 1851 is kept and 1852 is not added to it. Accounts without lines are already
        // dropped by the inner join.
        for (q->First(); !q->Eof(); q->Next())
            comptesAnnexes.emplace(
                std::make_pair(q->Fields(0).AsString().trimmed(), q->Fields(1).AsString().trimmed()),
                Annexe{q->Fields(2).AsString().trimmed(), {q->Fields(3).AsCurrency(), q->Fields(4).AsCurrency()}});
    }
    std::uint8_t verdict = 0;
    // The same comparison serves both kinds of account, `liaison` choosing the head's account and
    // the annexe's function. It appends to c10_ and raises the shared verdict, which no pass
    // lowers again.
    const auto passe = [&](bool liaison) {
        std::vector<const Groupe*> ordre;
        // Groups without this kind of account are left out here, which is what allows the
        // optionals to be dereferenced in the sort and in the loop.
        for (const Groupe& g : groupes)
            if (liaison ? g.liaison.has_value() : g.tresorerie.has_value()) ordre.push_back(&g);
        // Ordered by the head's account id; groups sharing one account stay in the order they were
        // read.
        std::stable_sort(ordre.begin(), ordre.end(), [&](const Groupe* a, const Groupe* b) {
            return liaison ? *a->liaison < *b->liaison : *a->tresorerie < *b->tresorerie;
        });
        for (const Groupe* g : ordre) {
            const std::int64_t compte = liaison ? *g->liaison : *g->tresorerie;
            const auto t = totaux.find(compte);
            // An account without lines counts as zero on both sides, so a pair where neither side
            // has any movement agrees.
            const Totaux tete = t == totaux.end() ? Totaux{} : t->second;
            const auto a = comptesAnnexes.find({g->annexe, liaison ? QStringLiteral("LIAET") : QStringLiteral("TRSRV")});
            const Annexe annexe = a == comptesAnnexes.end() ? Annexe{} : a->second;
            // The two accounts must mirror each other, the debits of one being the credits of the
            // other. A head with debit 500 and credit 200 against an annexe with debit 200 and
            // credit 450 fails on the first test.
            if (annexe.totaux.credit == tete.debit && tete.credit == annexe.totaux.debit) continue;
            verdict = 2;
            const auto n = numeros.find(compte);
            // Two rows are added together, head first and then annexe, each with the gap on its
            // own debit side. In the example above the head's row shows 500 - 450 = 50 and the
            // annexe's 200 - 200 = 0.
            c10_.push_back({g->patronymeTete, n == numeros.end() ? QString() : n->second, tete.debit, tete.credit,
                            tete.debit - annexe.totaux.credit});
            c10_.push_back({g->patronymeAnnexe, annexe.numero, annexe.totaux.debit, annexe.totaux.credit,
                            annexe.totaux.debit - tete.credit});
        }
    };
    // The liaison rows come before the treasury rows in the report because of this order.
    passe(true);
    passe(false);
    return verdict;
}

// ---- control 19: manual payment orders --------------------------------------------------------------

std::uint8_t TdmAssistVerifPerio::controleOrdresPaiement() {
    c20_.clear();
    // Operations and manual payments are summed per account before the joins, so several rows on
    // one side cannot multiply the other. EXISTS keeps an account that has both functions to a
    // single row. COALESCE on ORIGINE matters: a null compared with 'BE' would drop the line.
    auto q = db::OpenStatement(
        dm_.MyConnection(),
        QStringLiteral(
            "SELECT C.COMPTE_CG_ID, C.NUMERO, C.LIBELLE, CAST(COALESCE((SELECT SUM(L.DEBIT) FROM LIGNES_ECRITURES L "
            "WHERE L.COMPTE_CG_ID = C.COMPTE_CG_ID AND COALESCE(L.ORIGINE, '') <> 'BE'), 0) AS DECIMAL(19,5)), "
            "CAST(COALESCE(X.MONTANT, 0) AS DECIMAL(19,5)), CAST(COALESCE(P.MONTANT, 0) AS DECIMAL(19,5)) "
            "FROM COMPTES_CG C "
            "LEFT JOIN (SELECT COMPTE_LIAISON_ID, SUM(MONTANT) AS MONTANT FROM OPERATIONS_BUDGETAIRES WHERE ECRCOD = 'MX' "
            "AND ETSNUM = :ETAB AND COMPTE_LIAISON_ID IS NOT NULL GROUP BY COMPTE_LIAISON_ID) X ON X.COMPTE_LIAISON_ID = "
            "C.COMPTE_CG_ID "
            "LEFT JOIN (SELECT COMPTE_LIAISON_ID, SUM(MONTANT) AS MONTANT FROM PAIEMENTS_MANUELS WHERE COMPTE_LIAISON_ID "
            "IS NOT NULL GROUP BY COMPTE_LIAISON_ID) P ON P.COMPTE_LIAISON_ID = C.COMPTE_CG_ID "
            "WHERE C.ETABLISSEMENT_ID = :ETAB AND EXISTS (SELECT 1 FROM FONCTION_COMPTE F WHERE F.COMPTE_REFERENCE_ID = "
            "C.COMPTE_REFERENCE_ID AND F.FONCTION_ID IN ('PMLOS', 'PMLON')) ORDER BY C.NUMERO, C.LIBELLE"),
        {{"ETAB", ctx_.etablissementId}});
    for (q->First(); !q->Eof(); q->Next()) {
        TDonneesReportC20 r;
        r.numero = q->Fields(1).AsString().trimmed();
        // The debits outside origin BE, less the MX operations on the account, must equal its
        // manual payments. Debits of 1000 and operations of 300 leave 700; with payments of 650
        // the row is reported with a difference of 50.
        r.solde = q->Fields(3).AsCurrency() - q->Fields(4).AsCurrency();
        r.paiementsManuels = q->Fields(5).AsCurrency();
        if (r.solde == r.paiementsManuels) continue;
        // The difference has no sign; which side is larger is read from the two amounts beside it.
        r.difference = (r.paiementsManuels - r.solde).abs();
        c20_.push_back(r);
    }
    // A mismatch gives 1 here, where the liaison control gives 2.
    return c20_.empty() ? 0 : 1;
}

// ---- control 11: allocation of the result -------------------------------------------------------------

std::uint8_t TdmAssistVerifPerio::controleAffectation() {
    c11_ = {};
    Currency beD, beC, exD, exC;
    // Surplus and deficit accounts are added up together, so the result comes out as one signed
    // amount: positive for a surplus, negative for a deficit.
    for (const char* f : {"EXCED", "DEFIC"}) {
        const auto be = TotauxMouvements(Selection::Fonction, QString::fromLatin1(f), Origine::BilanEntree);
        const auto ex = TotauxMouvements(Selection::Fonction, QString::fromLatin1(f), Origine::Exercice);
        beD += be.first;
        beC += be.second;
        exD += ex.first;
        exC += ex.second;
    }
    c11_.resultatAAffecter = beC - beD;
    // Allocating reverses the opening entry, hence the opposite sign. A surplus of 800 opens as a
    // credit, is cleared by a debit of 800 and is matched by a credit of 800 on the AFRES
    // accounts, giving 800 three times. A deficit of 200 gives -200 three times.
    c11_.resultatAffecte = exD - exC;
    const auto af = TotauxMouvements(Selection::Fonction, QStringLiteral("AFRES"), Origine::Exercice);
    c11_.totalAffectations = af.second - af.first;
    // Two comparisons are enough for the three amounts, as both go through the amount allocated.
    return (c11_.resultatAffecte != c11_.resultatAAffecter || c11_.resultatAffecte != c11_.totalAffectations) ? 2 : 0;
}

// ---- control 16: fixed assets ---------------------------------------------------------------------

std::uint8_t TdmAssistVerifPerio::controleImmobilisations() {
    c17_.clear();
    globalC17_ = false;
    std::uint8_t verdict = 0;
    // Adds one row to the report. The caller decides whether it is an anomaly, because the overall
    // row and the detailed rows use different tests; a marked row also sets the verdict of the
    // whole control to 2.
    const auto ligne = [&](const QString& ci, Currency si, const QString& ca, Currency sa, bool anomalie) {
        LigneC17 l{ci, si, ca, sa, QString(), QString()};
        // The difference is filled in only when the depreciation lies between zero and the asset
        // value: 1000 against 400 gives 600. Otherwise the text stays empty.
        if (sa <= si && si >= Currency() && sa >= Currency()) l.difference = FormatMontant(si - sa);
        if (anomalie) {
            l.resultat = QStringLiteral("ANOMALIE");
            verdict = 2;
        }
        c17_.push_back(l);
    };
    const auto immob = TotauxMouvements(Selection::Autorisation, QStringLiteral("IMMOB"));
    const auto amort = TotauxMouvements(Selection::Autorisation, QStringLiteral("AMDPI"));
    // Assets are counted debit minus credit and depreciation credit minus debit, so that both are
    // normally positive and can be compared directly.
    const Currency actif = immob.first - immob.second, amortissement = amort.second - amort.first;
    // Only an excess counts; assets depreciated in full, with equal amounts, pass.
    globalC17_ = amortissement > actif;
    ligne(QStringLiteral("20 - 21 (sauf 211 et 217)"), actif, QStringLiteral("28 - 29"), amortissement, globalC17_);
    // Each row of DEPRECIATIONS pairs an asset prefix with a depreciation prefix, and an account
    // belongs to a prefix when its number begins with it: 2183 counts under 218. The sums have no
    // GROUP BY, so a prefix without lines gives zero and not a missing value.
    auto q = db::OpenStatement(
        dm_.MyConnection(),
        QStringLiteral("SELECT D.VALEUR_INITIALE, D.DEPRECIATION, "
                       "(SELECT CAST(COALESCE(SUM(L.DEBIT), 0) - COALESCE(SUM(L.CREDIT), 0) AS DECIMAL(19,5)) FROM "
                       "COMPTES_CG C JOIN LIGNES_ECRITURES L ON L.COMPTE_CG_ID = C.COMPTE_CG_ID WHERE C.ETABLISSEMENT_ID = "
                       ":ETAB AND LEFT(C.NUMERO, CHAR_LENGTH(D.VALEUR_INITIALE)) = D.VALEUR_INITIALE), "
                       "(SELECT CAST(COALESCE(SUM(L.CREDIT), 0) - COALESCE(SUM(L.DEBIT), 0) AS DECIMAL(19,5)) FROM "
                       "COMPTES_CG C JOIN LIGNES_ECRITURES L ON L.COMPTE_CG_ID = C.COMPTE_CG_ID WHERE C.ETABLISSEMENT_ID = "
                       ":ETAB AND LEFT(C.NUMERO, CHAR_LENGTH(D.DEPRECIATION)) = D.DEPRECIATION) "
                       "FROM DEPRECIATIONS D ORDER BY D.RANG"),
        {{"ETAB", ctx_.etablissementId}});
    for (q->First(); !q->Eof(); q->Next()) {
        const Currency si = q->Fields(2).AsCurrency(), sa = q->Fields(3).AsCurrency();
        // Here a negative amount on either side is an anomaly too, besides a depreciation above
        // the value. With 500 against 650 the row is marked and its difference stays empty.
        ligne(q->Fields(0).AsString().trimmed(), si, q->Fields(1).AsString().trimmed(), sa,
              !(si >= Currency() && sa >= Currency() && si >= sa));
    }
    return verdict;
}

// ---- control 17: accounts 13 ----------------------------------------------------------------------

std::uint8_t TdmAssistVerifPerio::controleSubventions() {
    c18_ = {};
    const auto amBe = TotauxMouvements(Selection::Fonction, QStringLiteral("AMFIN"), Origine::BilanEntree);
    const auto amEx = TotauxMouvements(Selection::Fonction, QStringLiteral("AMFIN"), Origine::Exercice);
    sonde();
    const auto suBe = TotauxMouvements(Selection::Fonction, QStringLiteral("SUBIN"), Origine::BilanEntree);
    const auto suEx = TotauxMouvements(Selection::Fonction, QStringLiteral("SUBIN"), Origine::Exercice);
    // The AMFIN balance is debit minus credit and the SUBIN balance credit minus debit, each over
    // the opening and the year, so both are normally positive.
    c18_.solde139 = amEx.first + amBe.first - amBe.second - amEx.second;
    c18_.solde131 = suBe.second + suEx.second - suBe.first - suEx.first;
    c18_.debitsExercice131 = suEx.first;
    c18_.creditsExercice139 = amEx.second;
    // Two conditions must hold together. With SUBIN opened at 1000 and debited 300 in the year,
    // and AMFIN opened at 500 and credited 300, the balances are 700 and 200 and the year's
    // movements are equal, so the verdict is 0. A year's credit of 250 on AMFIN would give 2.
    return (c18_.solde131 >= c18_.solde139 && c18_.creditsExercice139 == c18_.debitsExercice131) ? 0 : 2;
}

// ---- control 18: stock variations -------------------------------------------------------------------

std::uint8_t TdmAssistVerifPerio::controleStocks() {
    c19_.clear();
    db::Connection& c = dm_.MyConnection();
    // One variation account with one of its stock accounts. A variation account tied to several
    // stock accounts appears in as many pairs.
    struct Paire {
        QString variationNumero, stockRef;
        std::int64_t variation = 0, stock = 0;
    };
    std::vector<Paire> paires;
    // Class 6 is read before class 7, and each query is sorted by variation number. The grouping
    // loop below relies on the pairs of one variation account being next to each other.
    for (const char* classe : {"6", "7"}) {
        auto q = db::OpenStatement(
            c,
            QStringLiteral("SELECT S.NUMERO_CPT_REF, S.NUMERO_CPT_REF_PLAN, CV.COMPTE_CG_ID, CS.COMPTE_CG_ID FROM "
                           "(SELECT DISTINCT NUMERO_CPT_REF, NUMERO_CPT_REF_PLAN FROM STOCKS_ENCOURS WHERE "
                           "LEFT(NUMERO_CPT_REF, 1) = :CLASSE) S JOIN COMPTES_REFERENCES_PLAN R ON R.NUMERO = "
                           "S.NUMERO_CPT_REF_PLAN JOIN COMPTES_CG CS ON CS.COMPTE_REFERENCE_ID = R.COMPTE_REFERENCE_ID "
                           "AND CS.ETABLISSEMENT_ID = :ETAB JOIN COMPTES_CG CV ON CV.NUMERO = S.NUMERO_CPT_REF AND "
                           "CV.ETABLISSEMENT_ID = :ETAB ORDER BY S.NUMERO_CPT_REF, S.NUMERO_CPT_REF_PLAN, CS.NUMERO"),
            {{"ETAB", ctx_.etablissementId}, {"CLASSE", QString::fromLatin1(classe)}});
        for (q->First(); !q->Eof(); q->Next())
            paires.push_back({q->Fields(0).AsString().trimmed(), q->Fields(1).AsString().trimmed(),
                              q->Fields(2).AsLargeInt(), q->Fields(3).AsLargeInt()});
    }
    if (paires.empty()) return 0;
    // A variation id can be repeated here, once per stock account. The IN condition and the GROUP
    // BY still total each account once.
    std::vector<std::int64_t> variations, stocks;
    for (const Paire& p : paires) {
        variations.push_back(p.variation);
        stocks.push_back(p.stock);
    }
    // The variation accounts leave out the lines of origin BE and CF, the stock accounts only
    // those of origin BE. COALESCE keeps the lines without an origin, which NOT IN would drop on a
    // null.
    const auto totVar = totauxParCompte(c, variations, QStringLiteral(" AND COALESCE(L.ORIGINE, '') NOT IN ('BE', 'CF')"));
    const auto totStock = totauxParCompte(c, stocks, QStringLiteral(" AND COALESCE(L.ORIGINE, '') <> 'BE'"));
    const auto lire = [](const std::map<std::int64_t, Totaux>& m, std::int64_t id) {
        const auto i = m.find(id);
        return i == m.end() ? Totaux{} : i->second;
    };
    // Each turn handles one run of pairs with the same variation account, from `debut` up to but
    // not including `fin`. Variation ids 10, 10, 12 give the runs 0 to 2 and 2 to 3. The first
    // pair always matches itself, so `fin` moves on and the loop ends.
    for (size_t debut = 0; debut < paires.size();) {
        size_t fin = debut;
        Totaux stock;
        while (fin < paires.size() && paires[fin].variation == paires[debut].variation) {
            const Totaux t = lire(totStock, paires[fin].stock);
            stock.debit += t.debit;
            stock.credit += t.credit;
            ++fin;
        }
        const Totaux var = lire(totVar, paires[debut].variation);
        // A net credit on the stocks must be met by an equal net debit on the variation account,
        // and the reverse. Stocks credited by 100 call for a variation debited by 100.
        if (stock.credit - stock.debit != var.debit - var.credit) {
            LigneC19 l;
            l.numeroCompte67 = paires[debut].variationNumero;
            // A zero balance is classed as a credit, here and for the stock. The difference below
            // is not affected, since adding zero or subtracting it leaves the same amount.
            const bool var67Credit = var.credit >= var.debit;
            if (var67Credit)
                l.soldeCredit67 = var.credit - var.debit;
            else
                l.soldeDebit67 = var.debit - var.credit;
            // The run may cover several stock accounts, so only the first two characters of the
            // last one's reference are shown, such as 31 for 311. Index `fin - 1` is valid because
            // a run holds at least one pair.
            l.numeroCompte3 = paires[fin - 1].stockRef.left(2);
            const bool stock3Credit = stock.credit >= stock.debit;
            if (stock3Credit)
                l.soldeCredit3 = stock.credit - stock.debit;
            else
                l.soldeDebit3 = stock.debit - stock.credit;
            const Currency a = var67Credit ? l.soldeCredit67 : l.soldeDebit67;
            const Currency b = stock3Credit ? l.soldeCredit3 : l.soldeDebit3;
            // Balances on opposite sides should cancel, so the gap is what separates them: a
            // variation debit of 100 against a stock credit of 80 leaves 20. On the same side
            // nothing cancels and the amounts add up: debits of 100 and 80 make 180.
            l.difference = var67Credit == stock3Credit ? a + b : (a - b).abs();
            c19_.push_back(l);
        }
        debut = fin;
    }
    return c19_.empty() ? 0 : 2;
}

}  // namespace qor::ledrin::verification
