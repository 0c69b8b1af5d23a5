// The cross-class equalities: for each rule, the debits of the exercise on its debit side against the
// credits of the exercise on its credit side; subdivided rules subdivision by subdivision.
#include "framework/main_data_module.h"
#include "framework/tools.h"
#include "ledrin/closing/verification/periodic_verification.h"
#include "platform/db/statement.h"

namespace qor::ledrin::verification {

namespace {

// The sums of one side of one rule for one establishment.
struct Sommes {
    // For an account of another establishment that COMPTES_MOUVEMENTES ties to this one, the lines
    // count here but not in the "propres" pair below, so these totals include the own ones.
    Currency debitTous, creditTous;  // every account the establishment moves
    Currency debitPropres, creditPropres;  // its own accounts only
    // True once at least one line on the establishment's own accounts was summed. It separates a
    // side with no line at all from a side whose lines cancel out to zero, which the sums alone
    // cannot show.
    bool lignesPropres = false;
};
using SommesRegles = std::map<std::pair<int, QChar>, Sommes>;

// The debit and credit tables are merged under a 'D' or 'C' tag, so one query gives both sides of
// the 'EC' rules. Opening lines ('BE') are left out. The joins are inner: a side without any line
// yields no row and no key, so read the result through lire().
SommesRegles sommesRegles(db::Connection& c, const QString& etab) {
    SommesRegles out;
    auto q = db::OpenStatement(
        c,
        QStringLiteral(
            "SELECT S.EGALITE_ID, S.COTE, CAST(COALESCE(SUM(L.DEBIT), 0) AS DECIMAL(19,5)), "
            "CAST(COALESCE(SUM(L.CREDIT), 0) AS DECIMAL(19,5)), "
            "CAST(COALESCE(SUM(CASE WHEN C.ETABLISSEMENT_ID = :ETAB THEN L.DEBIT END), 0) AS DECIMAL(19,5)), "
            "CAST(COALESCE(SUM(CASE WHEN C.ETABLISSEMENT_ID = :ETAB THEN L.CREDIT END), 0) AS DECIMAL(19,5)), "
            "SUM(C.ETABLISSEMENT_ID = :ETAB) FROM (SELECT EGALITE_ID, COMPTE_REFERENCE_ID, 'D' AS COTE FROM "
            "EGALITES_DEBITS UNION ALL SELECT EGALITE_ID, COMPTE_REFERENCE_ID, 'C' FROM EGALITES_CREDITS) S "
            "JOIN EGALITES G ON G.EGALITE_ID = S.EGALITE_ID AND G.REGLE = 'EC' "
            "JOIN COMPTES_CG C ON C.COMPTE_REFERENCE_ID = S.COMPTE_REFERENCE_ID "
            "JOIN COMPTES_MOUVEMENTES M ON M.COMPTE_CG_ID = C.COMPTE_CG_ID AND M.ETAB_ID = (SELECT ETAB_ID FROM "
            "ETABLISSEMENTS WHERE ETABLISSEMENT_ID = :ETAB) "
            "JOIN LIGNES_ECRITURES L ON L.COMPTE_CG_ID = C.COMPTE_CG_ID AND COALESCE(L.ORIGINE, '') <> 'BE' "
            "GROUP BY S.EGALITE_ID, S.COTE"),
        {{"ETAB", etab}});
    for (q->First(); !q->Eof(); q->Next()) {
        // The query groups by rule and side, so each row has its own key and the sums can be
        // assigned rather than added.
        Sommes& s = out[{q->Fields(0).AsInteger(), q->Fields(1).AsString().at(0)}];
        s.debitTous = q->Fields(2).AsCurrency();
        s.creditTous = q->Fields(3).AsCurrency();
        s.debitPropres = q->Fields(4).AsCurrency();
        s.creditPropres = q->Fields(5).AsCurrency();
        s.lignesPropres = q->Fields(6).AsInteger() > 0;
    }
    return out;
}

// Looks up without inserting. A missing side gives a shared all-zero Sommes with lignesPropres
// false. The result is a reference, so the map passed in must outlive it.
const Sommes& lire(const SommesRegles& s, int regle, QChar cote) {
    static const Sommes vide;
    const auto i = s.find({regle, cote});
    return i == s.end() ? vide : i->second;
}

}  // namespace

// Fills c08_ with one row per anomaly and returns 2 if there is any, else 0; verdict 1 does not
// occur. Plain rules compare the totals of their two sides, subdivided rules are compared account
// by account after pairing. The rows and the flag are reset first so that a second run does not
// add to the first.
std::uint8_t TdmAssistVerifPerio::controleEgalites() {
    c08_.clear();
    regiesC08_ = false;
    db::Connection& c = dm_.MyConnection();
    const bool annexe = ctx_.typeStructure == 3;
    QStringList sacd;
    // For structure type 3 the list stays empty, so such an establishment always takes the branch
    // without annexes further down.
    if (!annexe) {
        auto q = db::OpenStatement(c, QStringLiteral("SELECT SACD_ID FROM SACD_SANS_PJ WHERE ETABLISSEMENT_ID = :ETAB "
                                                     "ORDER BY SACD_ID"),
                                   {{"ETAB", ctx_.etablissementId}});
        for (q->First(); !q->Eof(); q->Next()) sacd << q->Fields(0).AsString().trimmed();
    }
    // With at least one SACD, sums start from the establishment's own accounts and the annexes are
    // added by condition. Without any, the sums over every moved account are used.
    const bool tete = !sacd.isEmpty();
    const SommesRegles propres = sommesRegles(c, ctx_.etablissementId);
    std::vector<SommesRegles> annexes;
    // One query per annexe, run once here, so that the loop over the rules below only does map
    // lookups.
    for (const QString& a : sacd) annexes.push_back(sommesRegles(c, a));

    // The reference numbers of each side, as the report lists them.
    std::map<std::pair<int, QChar>, QStringList> comptesCote;
    {
        // These numbers only label the report rows; restricting them to type 'A' references does
        // not change any amount.
        auto q = db::OpenStatement(c, QStringLiteral(
                                          "SELECT DISTINCT S.EGALITE_ID, S.COTE, R.NUMERO FROM (SELECT EGALITE_ID, "
                                          "COMPTE_REFERENCE_ID, 'D' AS COTE FROM EGALITES_DEBITS UNION ALL SELECT "
                                          "EGALITE_ID, COMPTE_REFERENCE_ID, 'C' FROM EGALITES_CREDITS) S JOIN "
                                          "COMPTES_REFERENCES_PLAN R ON R.COMPTE_REFERENCE_ID = S.COMPTE_REFERENCE_ID "
                                          "WHERE R.TYPE_ETABLISSEMENT = 'A' ORDER BY S.EGALITE_ID, S.COTE, R.NUMERO"));
        for (q->First(); !q->Eof(); q->Next())
            comptesCote[{q->Fields(0).AsInteger(), q->Fields(1).AsString().at(0)}] << q->Fields(2).AsString().trimmed();
    }
    // operator[] creates an empty list for a side that has no number, and that list joins to an
    // empty text.
    const auto liste = [&](int regle, QChar cote) { return comptesCote[{regle, cote}].join(QStringLiteral(" + ")); };

    // Step 1: plain rules.
    auto q = db::OpenStatement(c, QStringLiteral("SELECT EGALITE_ID, LIBELLE, CONDITIONS FROM EGALITES WHERE REGLE = 'EC' "
                                                 "AND COALESCE(SUBDIVISION, '') <> 'O' ORDER BY EGALITE_ID"));
    const QChar D = QLatin1Char('D'), C = QLatin1Char('C');
    for (q->First(); !q->Eof(); q->Next()) {
        const int regle = q->Fields(0).AsInteger();
        const QString libelle = q->Fields(1).AsString().trimmed();
        const QString conditions = q->Fields(2).AsString().trimmed();
        // Conditions A and B mark the rules in which annexes take part, one side each. They are
        // passed over when the establishment is itself of structure type 3.
        const bool regie = conditions == QLatin1String("A") || conditions == QLatin1String("B");
        if (annexe && regie) continue;
        const Sommes& sd = lire(propres, regle, D);
        const Sommes& sc = lire(propres, regle, C);
        Currency sumDebit, sumCredit;
        if (tete) {
            sumDebit = sd.debitPropres;
            sumCredit = sc.creditPropres;
            // Condition B widens the debit side, condition A the credit side, never both. With an
            // own debit of 100 and two annexes at 30 and 20, B gives a debit of 150 while the
            // credit stays the establishment's own.
            for (const SommesRegles& a : annexes) {
                if (conditions == QLatin1String("B")) sumDebit += lire(a, regle, D).debitPropres;
                if (conditions == QLatin1String("A")) sumCredit += lire(a, regle, C).creditPropres;
            }
        } else {
            sumDebit = sd.debitTous;
            sumCredit = sc.creditTous;
        }
        const bool creditsNuls = !sc.lignesPropres;  // SUM_CREDITS is null
        // The movements in the opposite direction: credits posted on the debit-side accounts, and
        // debits posted on the credit-side accounts. They are deducted only for the "Contributions
        // entre services" rule.
        const Currency sumRv = sd.creditPropres, sumAr = sc.debitPropres;
        const bool rvNul = !sd.lignesPropres, arNul = !sc.lignesPropres;
        // Condition C drops the rule only when the credit side has no own line. Lines that sum to
        // zero still leave the rule to be checked.
        if (creditsNuls && conditions == QLatin1String("C")) continue;
        // The rule is recognised by its exact label, so a changed LIBELLE in EGALITES would send
        // it through the ordinary comparison.
        const bool contributions = libelle == QLatin1String("Contributions entre services");
        bool anomalie;
        // This rule compares net amounts: debits of 500 less 20 of credits, against credits of 480
        // with nothing to deduct, agree at 480.
        if (contributions)
            anomalie = ArrondirMontant(ctx_.nbDecimales, sumDebit - sumRv) !=
                       ArrondirMontant(ctx_.nbDecimales, sumCredit - sumAr);
        else
            // Two figures that agree once rounded to whole numbers are an equality, 0.40 = 0.40 included.
            anomalie = sumDebit.rounded(0) != sumCredit.rounded(0);
        if (!anomalie) continue;
        // Raised only by an A or B rule that is in anomaly, not by the mere presence of such a
        // rule.
        if (regie) regiesC08_ = true;
        TDonneesReportC08 r;
        r.regle = regle;
        r.libelle = libelle;
        r.comptesDebit = liste(regle, D);
        r.comptesCredit = liste(regle, C);
        r.regleSimple = true;
        if (contributions) {
            // A side shows zero only if its gross sum rounds to zero and it has no own line.
            // Otherwise the net figure is shown, even when it is negative.
            r.montantDebit = sumDebit.rounded(0).isZero() && rvNul ? Currency() : sumDebit - sumRv;
            r.montantCredit = sumCredit.rounded(0).isZero() && arNul ? Currency() : sumCredit - sumAr;
        } else {
            // A side that rounds to zero is shown as zero: 0.40 against 12.00 is reported as 0
            // against 12.00.
            r.montantDebit = sumDebit.rounded(0).isZero() ? Currency() : sumDebit;
            r.montantCredit = sumCredit.rounded(0).isZero() ? Currency() : sumCredit;
        }
        // Taken from the displayed amounts, so the row adds up for its reader: 12.00 in the
        // example above, not 11.60.
        r.difference = (r.montantDebit - r.montantCredit).abs();
        c08_.emplace(libelle, r);
    }

    // Steps 2 and 3: subdivided rules, one row per subdivided account of either side.
    struct Subdivise {
        int regle;
        QString libelle, numero, numeroRef;
        QChar cote;
        // The sum of the debits for a 'D' row and of the credits for a 'C' row.
        Currency montant;
    };
    std::vector<Subdivise> subdivises;
    {
        // The LEFT JOIN keeps subdivided accounts that have no line, with amount 0, so they can
        // still serve as partner in step 4. Opening lines are excluded in the join condition; in
        // the WHERE clause the test would apply after the join.
        auto s = db::OpenStatement(
            c,
            QStringLiteral(
                "SELECT G.EGALITE_ID, G.LIBELLE, S.COTE, C.NUMERO, R.NUMERO, "
                "CAST(COALESCE(SUM(CASE WHEN S.COTE = 'D' THEN L.DEBIT ELSE L.CREDIT END), 0) AS DECIMAL(19,5)) "
                "FROM EGALITES G JOIN (SELECT EGALITE_ID, COMPTE_REFERENCE_ID, 'D' AS COTE FROM EGALITES_DEBITS UNION ALL "
                "SELECT EGALITE_ID, COMPTE_REFERENCE_ID, 'C' FROM EGALITES_CREDITS) S ON S.EGALITE_ID = G.EGALITE_ID "
                "JOIN COMPTES_REFERENCES_PLAN R ON R.COMPTE_REFERENCE_ID = S.COMPTE_REFERENCE_ID "
                "JOIN COMPTES_CG C ON C.COMPTE_REFERENCE_ID = S.COMPTE_REFERENCE_ID AND C.ETABLISSEMENT_ID = :ETAB AND "
                "C.SUBDIVISION = 'O' LEFT JOIN LIGNES_ECRITURES L ON L.COMPTE_CG_ID = C.COMPTE_CG_ID AND "
                "COALESCE(L.ORIGINE, '') <> 'BE' WHERE G.REGLE = 'EC' AND G.SUBDIVISION = 'O' AND EXISTS (SELECT 1 FROM "
                "COMPTES_REFERENCES_PLAN RA WHERE RA.COMPTE_REFERENCE_ID IN (SELECT COMPTE_REFERENCE_ID FROM "
                "EGALITES_DEBITS WHERE EGALITE_ID = G.EGALITE_ID AND S.COTE = 'D' UNION SELECT COMPTE_REFERENCE_ID FROM "
                "EGALITES_CREDITS WHERE EGALITE_ID = G.EGALITE_ID AND S.COTE = 'C') AND RA.TYPE_ETABLISSEMENT = 'A') "
                "GROUP BY G.EGALITE_ID, G.LIBELLE, S.COTE, C.COMPTE_CG_ID, C.NUMERO, R.NUMERO "
                "ORDER BY G.LIBELLE, C.NUMERO"),
            {{"ETAB", ctx_.etablissementId}});
        // The fields are read in the order of the Subdivise members, not in that of the SELECT:
        // the side is column 2 but comes after the two numbers.
        for (s->First(); !s->Eof(); s->Next())
            subdivises.push_back({s->Fields(0).AsInteger(), s->Fields(1).AsString().trimmed(),
                                  s->Fields(3).AsString().trimmed(), s->Fields(4).AsString().trimmed(),
                                  s->Fields(2).AsString().at(0), s->Fields(5).AsCurrency()});
    }
    // The counterpart reference of a side: the first reference number of the other side that has a
    // subdivided account in the establishment.
    std::map<std::pair<int, QChar>, QString> contrepartie;
    for (const Subdivise& s : subdivises) {
        // Each entry holds the lowest number of its own side, compared as text, so "4012" comes
        // before "402". The rows below look it up with the opposite side's letter.
        auto& ref = contrepartie[{s.regle, s.cote}];
        if (ref.isEmpty() || s.numeroRef < ref) ref = s.numeroRef;
    }
    // The key, label then account number, fixes the order of step 4 and therefore which row of a
    // pair is visited first and kept.
    std::map<QString, TDonneesReportC08> lignes;
    for (const Subdivise& s : subdivises) {
        TDonneesReportC08 r;
        r.regle = s.regle;
        r.libelle = s.libelle;
        // Account "18512" under reference "185" gives suffix "12". A number that does not begin
        // with its reference is kept whole as the suffix.
        r.suffixe = s.numero.startsWith(s.numeroRef) ? s.numero.mid(s.numeroRef.size()) : s.numero;
        r.coteDebit = s.cote == D;
        if (r.coteDebit) {
            r.comptesDebit = s.numero;
            r.montantDebit = s.montant;
            r.contrepartieCredit = contrepartie[{s.regle, C}];
        } else {
            r.comptesCredit = s.numero;
            r.montantCredit = s.montant;
            r.contrepartieDebit = contrepartie[{s.regle, D}];
        }
        lignes.emplace(s.libelle + s.numero, r);
    }
    // Step 4: the subdivisions of one rule are paired across its two sides, by suffix.
    for (auto& [cle, r] : lignes) {
        // Already absorbed as the partner of an earlier row.
        if (r.aSupprimer) continue;
        // The pointer stays valid because the loop changes values only and neither inserts into
        // nor erases from the map.
        TDonneesReportC08* partenaire = nullptr;
        for (auto& [autreCle, autre] : lignes)
            if (autreCle != cle && !autre.aSupprimer && autre.regle == r.regle && autre.coteDebit != r.coteDebit &&
                autre.suffixe == r.suffixe) {
                partenaire = &autre;
                break;
            }
        if (partenaire) {
            // The visited row keeps its own side and copies the other from its partner, so one row
            // then carries both numbers and both amounts.
            if (r.coteDebit) {
                r.comptesCredit = partenaire->comptesCredit;
                r.montantCredit = partenaire->montantCredit;
            } else {
                r.comptesDebit = partenaire->comptesDebit;
                r.montantDebit = partenaire->montantDebit;
            }
            // Marked rather than erased, since both loops are iterating over this map.
            partenaire->aSupprimer = true;
        } else if (r.coteDebit) {
            // Without a partner, the missing account number is composed from the other side's
            // reference and this suffix, with amount zero. A lone debit of 250 thus shows a
            // difference of 250.
            r.comptesCredit = r.contrepartieCredit + r.suffixe;
            r.montantCredit = Currency();
        } else {
            r.comptesDebit = r.contrepartieDebit + r.suffixe;
            r.montantDebit = Currency();
        }
        // No rounding here, unlike the plain rules: 10.40 against 10.00 stays an anomaly of 0.40.
        r.difference = (r.montantDebit - r.montantCredit).abs();
        // A subdivision whose two sides agree is no anomaly, whether or not it has a partner.
        if (r.montantDebit == r.montantCredit) r.aSupprimer = true;
    }
    // Copied in a separate pass because a row can still be marked during another row's turn.
    for (auto& [cle, r] : lignes)
        if (!r.aSupprimer) c08_.emplace(cle, r);
    return c08_.empty() ? 0 : 2;
}

}  // namespace qor::ledrin::verification
