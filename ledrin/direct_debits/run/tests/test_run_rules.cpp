// The rules of a run that need no base, as tables of cases: the allocation of advances in an
// adjustment run, the sequence rule and the bank change, the lapse limit, the sequences' sorting and
// totals, and the amount dialog's checks.
#include <gtest/gtest.h>

#include <QStringList>
#include <vector>

#include "ledrin/direct_debits/run/records.h"

using namespace qor::ledrin::direct_debits::run;
using qor::Currency;

namespace {

// The result of parse is dereferenced at once, so the text must be a well-formed amount such as
// "20.5".
Currency eur(const char* s) { return *Currency::parse(QString::fromLatin1(s)); }

// The whole advance goes into verse and the other three amounts keep their defaults, so the
// advance available to the allocation is the figure given.
DebiteurAjustement debiteur(std::int64_t id, const char* avance, bool ok = true) {
    DebiteurAjustement d;
    d.ligne.debiteurId = id;
    d.ligne.nom = QStringLiteral("D%1").arg(id);
    // The code and the previous collection are set to real values so that a test can see them
    // cleared on a line that is not collected.
    d.ligne.sequence = QLatin1Char('R');
    d.ligne.dernierPrelevement = 5;
    d.verse = eur(avance);
    d.okPourPrelever = ok;
    return d;
}

// Gives each entry as receivable:amount in list order, so one string comparison checks content,
// order and number. No entry gives an empty string, whereas an entry brought to zero still shows,
// as "12:0.00".
QString entrees(const ResultatAjustement& r) {
    QStringList l;
    for (const auto& c : r.creancesAPrelever) l << QStringLiteral("%1:%2").arg(c.creanceId).arg(c.montant.toString(2));
    return l.join(QLatin1Char(','));
}
QString affectations(const ResultatAjustement& r) {
    QStringList l;
    for (const auto& a : r.affectations) l << QStringLiteral("%1:%2").arg(a.creanceId).arg(a.montant.toString(2));
    return l.join(QLatin1Char(','));
}

TEST(RunRules, AllocationOfAdvances) {
    // The second receivable is partly settled already, so a calculation that took the total of 100
    // for the rest would fail the cases below.
    const std::vector<CreanceAjustement> deux = {{11, 1, eur("60"), eur("0")}, {12, 1, eur("100"), eur("30")}};  // rests 60, 70
    // In the first case 100 pays 60 and then 40 of the 70, leaving 30 to collect on receivable 12.
    // In the second, 150 covers all 130 and the 20 left appears as a positive computed amount on
    // the uncollected line. Below a minimum of 50 the same 30 turns into -30.00, and its entry
    // stays at zero.
    const struct {
        const char* nom;
        const char* avance;
        bool ok;
        const char* minimum;
        const char* aPrelever;     // the line to collect, "-" none
        const char* nonPreleve;    // the line not collected (its computed amount), "-" none
        const char* affectations;
        const char* entrees;
        const char* utilise;
    } cas[] = {
        {"advance 100 over 60/70", "100", true, "0", "30.00", "-", "11:60.00,12:40.00", "12:30.00", "100.00"},
        {"advance 150: refundable", "150", true, "0", "-", "20.00", "11:60.00,12:70.00", "", "130.00"},
        {"no advance", "0", true, "0", "130.00", "-", "", "11:60.00,12:70.00", "0.00"},
        {"below the minimum", "100", true, "50", "-", "-30.00", "11:60.00,12:40.00", "12:0.00", "100.00"},
        {"not to collect, zero minimum", "20", false, "0", "0.00", "-", "11:20.00", "", "20.00"},
        {"not to collect", "20", false, "1", "-", "0.00", "11:20.00", "", "20.00"},
    };
    // The last two cases differ only in the minimum. The debtor is not to be collected, so the
    // amount stays 0 once his 20 is used: that reaches a minimum of 0 and gives a line of 0.00,
    // but not a minimum of 1, where the line is listed as uncollected because an advance was used.
    for (const auto& c : cas) {
        const auto r = AffecterAvances({debiteur(1, c.avance, c.ok)}, deux, eur(c.minimum));
        // "-" means no line at all, which must not be confused with a line of 0.00.
        EXPECT_EQ(r.aPrelever.empty() ? QStringLiteral("-") : r.aPrelever[0].aPrelever.toString(2),
                  QString::fromLatin1(c.aPrelever)) << c.nom;
        EXPECT_EQ(r.nonPreleves.empty() ? QStringLiteral("-") : r.nonPreleves[0].calcule.toString(2),
                  QString::fromLatin1(c.nonPreleve)) << c.nom;
        EXPECT_EQ(affectations(r), QString::fromLatin1(c.affectations)) << c.nom;
        EXPECT_EQ(entrees(r), QString::fromLatin1(c.entrees)) << c.nom;
        // A debtor who used no advance has no entry here, and that is read as zero.
        EXPECT_EQ((r.utilise.empty() ? Currency() : r.utilise[0].second).toString(2), QString::fromLatin1(c.utilise)) << c.nom;
    }
    // A debtor not collected carries no sequence and no previous collection; the walk keeps each
    // debtor's receivables to him.
    const auto r = AffecterAvances({debiteur(1, "150"), debiteur(2, "0")},
                                   {{11, 1, eur("60"), eur("0")}, {21, 2, eur("45"), eur("0")}}, Currency());
    // Debtor 1 keeps 90 of his 150 after paying 60, so his amount is -90 and falls below even a
    // zero minimum. The cursor then stands on receivable 21, which belongs to debtor 2.
    ASSERT_EQ(r.nonPreleves.size(), 1u);
    EXPECT_TRUE(r.nonPreleves[0].sequence.isNull());
    EXPECT_EQ(r.nonPreleves[0].dernierPrelevement, -1);
    ASSERT_EQ(r.aPrelever.size(), 1u);
    EXPECT_EQ(r.aPrelever[0].debiteurId, 2);
    EXPECT_EQ(r.aPrelever[0].aPrelever, eur("45"));
    // Only advances count: the 45 to be collected from debtor 2 is not part of it.
    EXPECT_EQ(r.totalAffecte, eur("60"));
}

TEST(RunRules, SequenceRule) {
    // Both carry bank code 30001 and differ just after it, so a comparison reaching past the five
    // characters would report a change.
    const QString fr1 = QStringLiteral("FR7630001007941234567890185"), fr1b = QStringLiteral("FR7630001999991234567890185");
    // Bank code 10107 here, against 30001 above.
    const QString fr2 = QStringLiteral("FR7610107001011234567890129");
    // These two differ in their last digit only; outside France the IBAN is not compared, and the
    // BIC alone decides.
    const QString de1 = QStringLiteral("DE89370400440532013000"), de2 = QStringLiteral("DE89370400440532013001");
    // An expected code of 0 stands for the null code.
    const struct {
        const char* nom;
        bool precedent;
        const char* origine;
        const char* rumPrec;
        QString ibanPrec, iban;
        const char* bicPrec;
        const char* bic;
        char attendu;
    } cas[] = {
        {"first signed", false, "S", "", {}, fr1, "", "A", 'F'},
        {"first migrated", false, "M", "", {}, fr1, "", "A", 'M'},
        {"no mandate", false, "", "", {}, fr1, "", "A", 0},
        {"other reference", true, "S", "RUM0", fr1, fr1, "A", "A", 'F'},
        {"same French bank, other BIC", true, "S", "RUM1", fr1b, fr1, "B", "A", 'R'},
        {"other French bank", true, "S", "RUM1", fr2, fr1, "A", "A", 'F'},
        {"foreign, other BIC", true, "S", "RUM1", de2, de1, "B", "A", 'F'},
        {"foreign, same BIC", true, "S", "RUM1", de2, de1, "A", "A", 'R'},
    };
    // The current reference is RUM1 in each case, so RUM0 is the one previous reference that
    // differs. The flag existe keeps its default of true; the case without a debtor is tested
    // after the loop.
    for (const auto& c : cas) {
        EtatSequence e;
        e.precedent = c.precedent;
        e.origine = QString::fromLatin1(c.origine);
        e.rum = QStringLiteral("RUM1");
        e.rumPrecedent = QString::fromLatin1(c.rumPrec);
        e.ibanPrecedent = c.ibanPrec;
        e.iban = c.iban;
        e.bicPrecedent = QString::fromLatin1(c.bicPrec);
        e.bic = QString::fromLatin1(c.bic);
        EXPECT_EQ(TypeSequence(e), c.attendu ? QChar(QLatin1Char(c.attendu)) : QChar()) << c.nom;
    }
    EtatSequence absent;
    absent.existe = false;
    EXPECT_TRUE(TypeSequence(absent).isNull());
}

TEST(RunRules, LapseLimit) {
    // 14 months back is 15 April 2017, and one day less gives the 14th.
    EXPECT_EQ(LimiteCaducite(QDate(2018, 6, 15)), QDate(2017, 4, 14));
    EXPECT_EQ(LimiteCaducite(QDate(2018, 4, 30)), QDate(2017, 2, 27));  // 30 February clipped to the 28th
    // March has a 31st, so nothing is clipped: 31 March 2018, less one day.
    EXPECT_EQ(LimiteCaducite(QDate(2019, 5, 31)), QDate(2018, 3, 30));
}

TEST(RunRules, SequencesSortedAndCounted) {
    TLigneDebiteur a, b, c, m;
    a.nom = QStringLiteral("martin");
    a.prenom = QStringLiteral("Zoe");
    a.aPrelever = eur("10");
    a.sequence = QLatin1Char('R');
    b.nom = QStringLiteral("MARTIN");
    b.prenom = QStringLiteral("Anne");  // names equal but for case: the first name decides
    b.aPrelever = eur("20.5");
    b.sequence = QLatin1Char('R');
    // MARTIN and 24 blanks fill the 30 characters exactly, so XYZ is cut from the key and the line
    // sorts as a plain MARTIN named Bob.
    c.nom = QStringLiteral("MARTIN") + QString(24, QLatin1Char(' ')) + QStringLiteral("XYZ");  // past 30 characters
    c.prenom = QStringLiteral("Bob");
    c.aPrelever = eur("1");
    c.sequence = QLatin1Char('R');
    m.nom = QStringLiteral("AUBERT");
    m.aPrelever = eur("5");
    m.sequence = QLatin1Char('M');  // with the first collections
    Sequences s;
    // The lines arrive as Zoe, Anne, Bob, so the order checked below can only come from the
    // sorting.
    for (auto* l : {&a, &b, &c, &m}) s.MajLigne(l);
    const TSequence* r = s.Trouver(QLatin1Char('R'));
    ASSERT_TRUE(r);
    ASSERT_EQ(r->Nombre(), 3);
    EXPECT_EQ(r->Lignes()[0], &b);
    EXPECT_EQ(r->Lignes()[1], &c);
    EXPECT_EQ(r->Lignes()[2], &a);
    // 10 + 20.5 + 1; the 5 of the migrated line is counted under 'F'.
    EXPECT_EQ(r->Total(), eur("31.5"));
    EXPECT_EQ(r->Libelle(), QStringLiteral("RCUR"));
    ASSERT_TRUE(s.Trouver(QLatin1Char('F')));
    EXPECT_EQ(s.Trouver(QLatin1Char('F'))->Libelle(), QStringLiteral("FRST"));
    // An amount brought to 0 leaves its sequence; an empty one goes.
    m.aPrelever = Currency();
    s.MajLigne(&m);
    // Bringing the amount to zero empties the sequence but leaves it in the map; this call is what
    // removes it.
    s.Nettoyer();
    EXPECT_FALSE(s.Trouver(QLatin1Char('F')));
}

// The run's batch of lines: the same sequences, lines in the same order (equal keys kept in list
// order) and totals as one line after the other, on empty sequences and on sequences already holding
// lines.
TEST(RunRules, SequencesOfABatchAsLineAfterLine) {
    struct Cas {
        const char *nom, *prenom, *montant;
        char sequence;
    };
    // The amounts tell apart lines whose keys are equal, such as the three MARTIN Zoe with 10, 3
    // and 7. BERNARD at 0 and DUPONT at -2 must appear nowhere, COLIN has a null code, and the 'M'
    // and 'F' lines must end up together.
    const Cas cas[] = {{"MARTIN", "Zoe", "10", 'R'},  {"martin", "zoe", "3", 'R'},   {"AUBERT", "", "5", 'M'},
                       {"MARTIN", "Zoe", "7", 'R'},  {"BERNARD", "Luc", "0", 'R'}, {"DUPONT", "Ana", "-2", 'F'},
                       {"DURAND", "Eve", "4", 'F'},  {"AUBERT", "", "6", 'F'},     {"COLIN", "Max", "8", '\0'},
                       {"aubert", "", "1", 'M'}};
    // Builds a new vector at each call: the sequences point into it, so the two ways of adding
    // need lines of their own.
    const auto lignes = [&] {
        std::vector<TLigneDebiteur> v;
        for (const Cas& c : cas) {
            TLigneDebiteur l;
            l.nom = QString::fromLatin1(c.nom);
            l.prenom = QString::fromLatin1(c.prenom);
            l.aPrelever = eur(c.montant);
            l.sequence = c.sequence ? QChar(QLatin1Char(c.sequence)) : QChar();
            v.push_back(l);
        }
        return v;
    };
    // The sequences as code:[each line's name and amount]:total:count.
    const auto decrire = [](const Sequences& s) {
        QStringList d;
        for (const auto& [code, seq] : s.Toutes()) {
            QStringList noms;
            for (const TLigneDebiteur* l : seq.Lignes()) noms << l->nom + l->aPrelever.toString(2);
            // A null code is written as "-" to keep the text readable.
            d << QStringLiteral("%1:[%2]:%3:%4")
                     .arg(code.isNull() ? QChar(QLatin1Char('-')) : code)
                     .arg(noms.join(QLatin1Char(',')))
                     .arg(seq.Total().toString(2))
                     .arg(seq.Nombre());
        }
        return d.join(QLatin1Char(' '));
    };
    // Both vectors are complete before any line is added; growing one later could move its lines
    // and leave the sequences with dangling pointers.
    auto un = lignes(), lot = lignes();
    Sequences unParUn, parLot;
    for (auto& l : un) unParUn.MajLigne(&l);
    parLot.MajLignes(lot);
    EXPECT_EQ(decrire(parLot), decrire(unParUn));
    // Comparing with a written result as well catches an error common to both ways. The null code
    // sorts before the letters, and under 'F' the AUBERT lines keep their list order 5, 6, 1, for
    // a total of 16 with DURAND's 4.
    EXPECT_EQ(decrire(parLot), QStringLiteral("-:[COLIN8.00]:8.00:1 F:[AUBERT5.00,AUBERT6.00,aubert1.00,DURAND4.00]:16.00:4 "
                                              "R:[MARTIN10.00,martin3.00,MARTIN7.00]:20.00:3"));
    // Neither way may leave a changed amount on a line.
    for (std::size_t i = 0; i < lot.size(); ++i) EXPECT_EQ(lot[i].aPrelever, un[i].aPrelever);

    // Sequences already holding a line: the batch is each line in turn after it.
    TLigneDebiteur avant;
    // Its key equals that of the three MARTIN lines of the batch, so its place shows whether lines
    // already held stay ahead.
    avant.nom = QStringLiteral("MARTIN");
    avant.prenom = QStringLiteral("Zoe");
    avant.aPrelever = eur("2");
    avant.sequence = QLatin1Char('R');
    auto un2 = lignes(), lot2 = lignes();
    Sequences unParUn2, parLot2;
    unParUn2.MajLigne(&avant);
    // With one sequence present, MajLignes takes its other path and adds the lines one by one.
    parLot2.MajLigne(&avant);
    for (auto& l : un2) unParUn2.MajLigne(&l);
    parLot2.MajLignes(lot2);
    EXPECT_EQ(decrire(parLot2), decrire(unParUn2));
    ASSERT_EQ(parLot2.Trouver(QLatin1Char('R'))->Lignes().front(), &avant);
    // 2 for the line already there, then 10, 3 and 7 from the batch.
    EXPECT_EQ(parLot2.Trouver(QLatin1Char('R'))->Total(), eur("22"));
}

TEST(RunRules, AmountDialogChecks) {
    bool q = false;
    EXPECT_EQ(ControlerMontantAPrelever(true, eur("-1"), eur("50"), eur("0"), q), QString::fromUtf8("Le montant à prélever doit positif ou nul."));
    EXPECT_EQ(ControlerMontantAPrelever(true, eur("51"), eur("50"), eur("0"), q),
              QString::fromUtf8("Le montant à prélever ne doit pas être supérieur au reste dû."));
    // The amount refused just above passes here, since the ceiling of the computed amount applies
    // to adjustment runs only.
    EXPECT_TRUE(ControlerMontantAPrelever(false, eur("51"), eur("50"), eur("0"), q).isEmpty());
    // 5 is within the 50 due but under the minimum of 10: a message comes back and the flag asks
    // for confirmation.
    EXPECT_FALSE(ControlerMontantAPrelever(true, eur("5"), eur("50"), eur("10"), q).isEmpty());
    EXPECT_TRUE(q);
    // Zero is accepted despite the minimum of 10. The flag is still true from the previous call,
    // so the check after this one proves that it is reset.
    EXPECT_TRUE(ControlerMontantAPrelever(true, Currency(), eur("50"), eur("10"), q).isEmpty());
    EXPECT_FALSE(q);
}

}  // namespace
