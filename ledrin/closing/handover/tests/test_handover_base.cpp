// The handover base against the real server: the document kinds and balance rules, the movement sums
// by each kind of selection (typed text never widening a prefix), the printed flags kept to the
// handover under way, the development checks in both exercise states (a title development of an
// account without debit balance kept, only marked to print again), the cash and inventory sums.
#include <gtest/gtest.h>

#include "db/testing/books_balanced.h"
#include "db/testing/test_database.h"
#include "ledrin/closing/handover/handover_base.h"
#include "ledrin/closing/handover/tests/support_handover.h"

using namespace handover_test;
using namespace qor::ledrin::handover;
using qor::Currency;

namespace {

// The text must be a valid amount, as the parsed result is dereferenced directly.
Currency C(const char* s) { return *Currency::parse(QString::fromLatin1(s)); }

// Nothing is rendered in these tests, so unlike the fixtures that print, this one needs no
// application object. The handovers, developments and cash counts are inserted by each test.
class Base : public ::testing::Test {
  protected:
    void SetUp() override { PreparerBase(); }
    void TearDown() override {
        auto c = qor::testing::TestDatabase::Instance().ConnectApp();
        qor::testing::ExpectBooksBalanced(*c);
    }
    Poste poste;
};

// Pure functions, hence TEST without the fixture: no server is needed. The tags do not follow the
// order of any list, so each pair is checked in both directions.
TEST(Regles, DocumentKindsTagsAndBalances) {
    const std::pair<TDocumentPassation, int> tags[] = {{dpBalanceInactive, 1}, {dpBalanceGenerale, 0}, {dpPVCaisse, 3},
                                                       {dpPVRemise, 7},       {dpConcordance, 4},     {dpInventaire, 2},
                                                       {dpDeveloppement, 5},  {dpDeveloppementTitres, 6}};
    for (const auto& [d, t] : tags) {
        EXPECT_EQ(TagDuDocument(d), t);
        EXPECT_EQ(DocumentDuTag(t), d);
    }
    // An unknown tag falls back to the general balance, whose own tag is 0. Going from tag to
    // document and back therefore does not return 10 or 42.
    EXPECT_EQ(DocumentDuTag(10), dpBalanceGenerale);
    EXPECT_EQ(DocumentDuTag(42), dpBalanceGenerale);
    EXPECT_EQ(TagEntete(0), 0);
    EXPECT_EQ(TagEntete(3), 1);
    struct Cas {
        int type;
        const char *debit, *credit, *attendu;
    };
    // Type 0 gives debit less credit and type 1 credit less debit, both held at zero: 10 against 3
    // gives 7 for type 0 and 0 for type 1. Type 2 keeps the sign, so 3 against 10 gives -7. Type 7
    // gives zero even when the sides differ.
    for (const Cas& c : {Cas{0, "10", "3", "7"}, Cas{0, "3", "10", "0"}, Cas{1, "3", "10", "7"}, Cas{1, "10", "3", "0"},
                         Cas{2, "3", "10", "-7"}, Cas{7, "10", "3", "0"}, Cas{0, "5", "5", "0"}, Cas{1, "5", "5", "0"}})
        EXPECT_EQ(CalculerSolde(c.type, C(c.debit), C(c.credit)), C(c.attendu)) << c.type << ' ' << c.debit;
}

// Cash is debited twice, 100.10 and then 20 as opening balance, so its sum is 120.10 wherever the
// selection does not narrow the entries.
TEST_F(Base, MovementsBySelection) {
    Ecriture(kCollege, 1, 4, "100.10");          // cash 5311 / suppliers 4011
    Ecriture(kCollege, 1, 5, "20", "BE");         // opening balance on cash / 4671
    Ecriture(kCollege, 3, 8, "7.5", "CF", QLatin1Char('I'));
    TdmPassationMod dm(*poste.dm, College());
    const QString e = QString::fromLatin1(kCollege);
    // Turns a selection into "number:debit/credit" items joined by spaces, so one comparison
    // covers the accounts chosen, their sums and their order. An empty selection gives an empty
    // string.
    const auto numeros = [](const std::vector<MouvementCompte>& v) {
        QStringList l;
        for (const auto& m : v) l << m.numero + QLatin1Char(':') + m.debit.toString(2) + QLatin1Char('/') + m.credit.toString(2);
        return l.join(QLatin1Char(' ')).toStdString();
    };
    EXPECT_EQ(numeros(dm.SelectionnerMouvements(TypeSelection::Tous, e, {})),
              "4011:0.00/100.10 4671:0.00/20.00 5311:120.10/0.00 861:7.50/0.00 863:0.00/7.50");
    EXPECT_EQ(numeros(dm.SelectionnerMouvements(TypeSelection::Fonction, e, QStringLiteral("CAISS"))), "5311:120.10/0.00");
    // The further criterion BE filters the entries inside the account: of the 120.10 only the 20
    // of opening balance is left.
    EXPECT_EQ(numeros(dm.SelectionnerMouvements(TypeSelection::Fonction, e, QStringLiteral("CAISS"), QStringLiteral("BE"))),
              "5311:20.00/0.00");
    EXPECT_EQ(numeros(dm.SelectionnerMouvements(TypeSelection::Prefixe, e, QStringLiteral("86"))),
              "861:7.50/0.00 863:0.00/7.50");
    // The complement of a prefix: 4011 and 4671 go out, and the inactive accounts 861 and 863 stay
    // in.
    EXPECT_EQ(numeros(dm.SelectionnerMouvements(TypeSelection::PasPrefixe, e, QStringLiteral("4"))),
              "5311:120.10/0.00 861:7.50/0.00 863:0.00/7.50");
    // Typed text is matched as it is: "%" widens nothing.
    EXPECT_EQ(numeros(dm.SelectionnerMouvements(TypeSelection::Prefixe, e, QStringLiteral("%"))), "");
    // Only 4011 carries SJUST. The other developed account, 4671, carries ZJUST and must not be
    // picked up here.
    EXPECT_EQ(numeros(dm.SelectionnerMouvements(TypeSelection::Autorisation, e, QStringLiteral("SJUST"))), "4011:0.00/100.10");
    // The criterion is text for every kind of selection, so the account's identifier is passed as
    // a string. It is the identifier in this establishment, not the account number.
    EXPECT_EQ(numeros(dm.SelectionnerMouvements(TypeSelection::Compte, e, QString::number(Compte(kCollege, 1)))),
              "5311:120.10/0.00");
    // The last argument splits the same movements by kind of value. The two clauses together give
    // back the five accounts of the unrestricted selection, with none in both.
    EXPECT_EQ(numeros(dm.SelectionnerMouvements(TypeSelection::Tous, e, {}, {}, ClauseMouvements::ValeursInactives)),
              "861:7.50/0.00 863:0.00/7.50");
    EXPECT_EQ(numeros(dm.SelectionnerMouvements(TypeSelection::Tous, e, {}, {}, ClauseMouvements::ValeursGenerales)),
              "4011:0.00/100.10 4671:0.00/20.00 5311:120.10/0.00");
    EXPECT_TRUE(dm.ExisteValeursGenerales(e));
    EXPECT_TRUE(dm.ExisteValeursInactives(e));
    EXPECT_FALSE(dm.ExisteComptesClasse3(e));
}

TEST_F(Base, OnlyInactiveValuesMakeNoGeneralValues) {
    // Debits 861 and credits 863, the only movement of the agency, so there is nothing to count as
    // general values.
    Ecriture(kAgence, 3, 8, "1");
    TdmPassationMod dm(*poste.dm, Agence());
    EXPECT_FALSE(dm.ExisteValeursGenerales(QString::fromLatin1(kAgence)));
    EXPECT_TRUE(dm.ExisteValeursInactives(QString::fromLatin1(kAgence)));
}

TEST_F(Base, PrintedFlagMarksOnlyTheHandoverUnderWay) {
    // Three handovers of one establishment, of which only the third is not validated. The first
    // two differ in PASS_GRP_TERM, which shows that a validated handover is left alone whatever
    // that column holds.
    Sql("INSERT INTO PASSATIONS (PASSATION_ID, ETABLISSEMENT_ID, MOTIF, VALIDEE, PASS_GRP_TERM) VALUES "
        "(1, '0750002B', 'C', 'O', 'O'), (2, '0750002B', 'C', 'O', 'N'), (3, '0750002B', 'C', 'N', 'N')");
    TdmPassationMod dm(*poste.dm, College());
    for (auto d : {dpBalanceGenerale, dpBalanceInactive, dpInventaire, dpPVCaisse, dpConcordance, dpPVRemise})
        dm.MajFlagEdition(d, true, QString::fromLatin1(kCollege));
    dm.MajFlagEdition(dpDeveloppement, true, QString::fromLatin1(kCollege));  // no flag: nothing
    // One string per handover, its number followed by its six flags. A flag written to the wrong
    // row or left out changes the string.
    EXPECT_EQ(Texte("SELECT GROUP_CONCAT(CONCAT(PASSATION_ID, BALANCE_GENERALE, BALANCE_INACTIVE, INVENTAIRE, "
                    "PV_CAISSE, CONCORDANCE, PV_REMISE) ORDER BY PASSATION_ID) FROM PASSATIONS"),
              "1NNNNNN,2NNNNNN,3OOOOOO");
    const auto p = dm.SelectionnerInfoPassation(QString::fromLatin1(kCollege));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->passationId, 3);
    EXPECT_EQ(p->pvRemise, "O");
    // The agency has no handover at all, and the result is then empty.
    EXPECT_FALSE(dm.SelectionnerInfoPassation(QString::fromLatin1(kAgence)));
}

TEST_F(Base, ASecondHandoverUnderWayIsRefusedByTheBase) {
    // VALIDEE is not given, and the row counts as under way: a second such row is refused even
    // with another MOTIF, while a validated one is accepted beside it. Plain SQL is used so that
    // the refusal comes from the database and not from the program.
    Sql("INSERT INTO PASSATIONS (PASSATION_ID, ETABLISSEMENT_ID, MOTIF) VALUES (1, '0750002B', 'C')");
    EXPECT_ANY_THROW(Sql("INSERT INTO PASSATIONS (PASSATION_ID, ETABLISSEMENT_ID, MOTIF) VALUES (2, '0750002B', 'A')"));
    Sql("INSERT INTO PASSATIONS (PASSATION_ID, ETABLISSEMENT_ID, MOTIF, VALIDEE) VALUES (3, '0750002B', 'C', 'O')");
    // Rows 1 and 3; the refused insert left nothing behind.
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM PASSATIONS"), 2);
}

// Development checks. Accounts: 4011 SJUST, 4671 ZJUST; the development's lines give its balance.
void Developpement(long long compte, const char* debit, const char* credit, const char* edite = "O") {
    // Counts on through the whole process and is never reset, so two developments in one test
    // cannot collide.
    static int n = 0;
    ++n;
    Sql(QStringLiteral("INSERT INTO DEVELOPPEMENTS (DEVELOPPEMENT_ID, COMPTE_CG_ID, EDITE) VALUES (%1, %2, '%3')")
            .arg(n)
            .arg(compte)
            .arg(QString::fromLatin1(edite)));
    // The number serves both as the line's own key and as the key of its development, which works
    // because each development gets exactly one line.
    Sql(QStringLiteral("INSERT INTO LIGNES_DEVELOPPEMENTS (LIGNE_DEVELOPPEMENT_ID, DEVELOPPEMENT_ID, DEBIT, CREDIT) VALUES "
                       "(%1, %1, %2, %3)")
            .arg(n)
            .arg(QString::fromLatin1(debit))
            .arg(QString::fromLatin1(credit)));
}

// The check answers 1 when the developments are complete and -1 when one is missing or disagrees;
// 0, complete with a case to report, has its own test below. A disagreeing development also has
// EDITE put back to N, so that it is printed again.
TEST_F(Base, BalanceDevelopmentsAgainstTheLedger) {
    struct Cas {
        const char* nom;
        bool exerciceCourant;
        const char* ecriture;  // amount credited to 4011 (SJUST), empty: no entry
        const char* dev4011;   // development credit on 4011, empty: none
        const char* dev4671;   // development debit on 4671 (ZJUST, nil balance), empty: none
        int attendu;
        const char* edite;     // EDITE of the developments, ordered by account
    };
    // With 50 in the ledger and 40 developed the answer is -1. A development of 5 on the nil 4671
    // is let through in the current exercise, its flag untouched, but counts as a disagreement in
    // the previous one.
    const Cas cas[] = {
        {"agreeing", true, "50", "50", "", 1, "O"},
        {"missing", true, "50", "", "", -1, ""},
        {"disagreeing", true, "50", "40", "", -1, "N"},
        {"nil disagreeing, current exercise", true, "", "", "5", 1, "O"},
        {"nil disagreeing ZJUST, previous exercise", false, "", "", "5", -1, "N"},
        {"nil ZJUST without development, previous exercise", false, "", "", "", 1, ""},
    };
    for (const Cas& c : cas) {
        // SetUp runs once for the whole test, so the base is prepared again for each case.
        // Otherwise the entries and developments of one case would weigh on the next.
        PreparerBase();
        if (*c.ecriture) Ecriture(kCollege, 1, 4, c.ecriture);
        if (*c.dev4011) Developpement(Compte(kCollege, 4), "0", c.dev4011);
        if (*c.dev4671) Developpement(Compte(kCollege, 5), c.dev4671, "0");
        // The exercise state is changed on a local copy of the context, before the module is built
        // from it.
        qor::SessionContext s = College();
        s.exerciceCourant = c.exerciceCourant;
        TdmPassationMod dm(*poste.dm, s);
        EXPECT_EQ(dm.ControlerDeveloppementsSoldes(QString::fromLatin1(kCollege)), c.attendu) << c.nom;
        // GROUP_CONCAT gives NULL when there is no row; COALESCE turns it into the empty string
        // expected by the cases without a development.
        EXPECT_EQ(Texte("SELECT COALESCE(GROUP_CONCAT(EDITE ORDER BY COMPTE_CG_ID SEPARATOR ''), '') FROM DEVELOPPEMENTS"),
                  QString::fromLatin1(c.edite))
            << c.nom;
    }
}

TEST_F(Base, ZjustWithoutDevelopmentInThePreviousExerciseIsReported) {
    // A ZJUST account moved to a nil balance and never developed: complete, with a case to report.
    Ecriture(kCollege, 5, 1, "10");
    // Credits back the 10 just debited to 4671. The balance is nil but the account has moved,
    // unlike in the last case of the table above, where it never moved and the answer is 1.
    Ecriture(kCollege, 1, 5, "10");
    qor::SessionContext s = College();
    s.exerciceCourant = false;
    TdmPassationMod dm(*poste.dm, s);
    EXPECT_EQ(dm.ControlerDeveloppementsSoldes(QString::fromLatin1(kCollege)), 0);
}

TEST_F(Base, TitleDevelopmentOfAnAccountWithoutDebitBalanceIsDropped) {
    // 861 in credit: nothing to develop. Its development goes with its lines; the check reports the
    // case once, then finds the account complete.
    Ecriture(kCollege, 8, 3, "12");
    Sql(QStringLiteral("INSERT INTO DEVELOPPEMENTS_TITRES (DEVELOPPEMENT_TITRE_ID, COMPTE_CG_ID, EDITE) VALUES (1, %1, 'O')")
            .arg(Compte(kCollege, 3)));
    // 3 titles at 4 make 12, the very amount of the credit on 861. The development is thus dropped
    // for the side of the balance, not for a difference in amount.
    Sql("INSERT INTO LIGNES_DEVELOPPEMENTS_TITRES (LIGNE_DEVELOPPEMENT_TITRE_ID, DEVELOPPEMENT_TITRE_ID, NOMBRE, "
        "VALEUR_UNITAIRE) VALUES (1, 1, 3, 4)");
    TdmPassationMod dm(*poste.dm, College());
    EXPECT_EQ(dm.ControlerDeveloppementsTitres(QString::fromLatin1(kCollege)), 0);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM DEVELOPPEMENTS_TITRES"), 0);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM LIGNES_DEVELOPPEMENTS_TITRES"), 0);
    EXPECT_EQ(dm.ControlerDeveloppementsTitres(QString::fromLatin1(kCollege)), 1);
}

TEST_F(Base, TitleDevelopmentOfADebitBalance) {
    Ecriture(kCollege, 3, 8, "12");
    TdmPassationMod dm(*poste.dm, College());
    const QString e = QString::fromLatin1(kCollege);
    EXPECT_EQ(dm.ControlerDeveloppementsTitres(e), -1);  // none
    Sql(QStringLiteral("INSERT INTO DEVELOPPEMENTS_TITRES (DEVELOPPEMENT_TITRE_ID, COMPTE_CG_ID, EDITE) VALUES (1, %1, 'O')")
            .arg(Compte(kCollege, 3)));
    // 3 at 4 make 12, equal to the debit of 861, so the next check finds the account complete.
    Sql("INSERT INTO LIGNES_DEVELOPPEMENTS_TITRES (LIGNE_DEVELOPPEMENT_TITRE_ID, DEVELOPPEMENT_TITRE_ID, NOMBRE, "
        "VALEUR_UNITAIRE) VALUES (1, 1, 3, 4)");
    EXPECT_EQ(dm.ControlerDeveloppementsTitres(e), 1);
    EXPECT_EQ(dm.MontantDeveloppementTitres(Compte(kCollege, 3)), C("12"));
    // 2 at 4 make 8 against a ledger balance of 12: the check fails and puts EDITE back from O to
    // N.
    Sql("UPDATE LIGNES_DEVELOPPEMENTS_TITRES SET NOMBRE = 2");
    EXPECT_EQ(dm.ControlerDeveloppementsTitres(e), -1);
    EXPECT_EQ(Texte("SELECT EDITE FROM DEVELOPPEMENTS_TITRES"), "N");
}

TEST_F(Base, CashOfTheAgencyLeavesTheBudgetAnnexesOut) {
    Ecriture(kAgence, 1, 4, "100.60");
    Ecriture(kCollege, 1, 4, "40");
    Ecriture(kAnnexe, 1, 4, "1000");
    // The agency's own count is worth 100.60: 100 for the two of number 4 and 0.60 for the three
    // of number 11. The nine counted for the other establishment must not enter the sum.
    Sql("INSERT INTO PVCAISSE (ETABLISSEMENT_ID, NUMERAIRE_ID, AGENCE_ID, NOMBRE) VALUES "
        "('0750001A', 4, '0750001A', 2), ('0750001A', 11, '0750001A', 3), ('0750002B', 1, '0750001A', 9)");
    TdmPassationMod dm(*poste.dm, Agence());
    EXPECT_EQ(dm.MontantPVCaisse(), C("100.60"));
    // B and P split the count in two parts that add up to the full amount, 100 + 0.60.
    EXPECT_EQ(dm.MontantPVCaisse(QLatin1Char('B')), C("100"));
    EXPECT_EQ(dm.MontantPVCaisse(QLatin1Char('P')), C("0.60"));
    // With true, only the establishment named is summed. With false, the whole agency is: 100.60 +
    // 40 = 140.60, without the annex's 1000.
    EXPECT_EQ(dm.SoldeCaisse(true, QString::fromLatin1(kAgence)), C("100.60"));
    EXPECT_EQ(dm.SoldeCaisse(true, QString::fromLatin1(kAnnexe)), Currency());
    EXPECT_EQ(dm.SoldeCaisse(false, QString::fromLatin1(kAgence)), C("140.60"));
    // The count of 100.60 matches the cash balance of the establishment alone, but not the 140.60
    // of the agency, so the same count passes one check and fails the other.
    EXPECT_TRUE(dm.ControlerPVCaisse(true));
    EXPECT_FALSE(dm.ControlerPVCaisse(false));
    // This test gives no account the TRSRV function, which the concordance fixture has to insert;
    // without it the treasury balance is nil rather than an error.
    TdmPassationMod annexe(*poste.dm, Annexe());
    EXPECT_EQ(annexe.SoldeTresorerie(), Currency());  // no TRSRV account there
}

TEST_F(Base, InventoryTotalsAndLastNumbers) {
    // The second line has NOMBRE and VALEUR_UNITAIRE at 0 but counts for 120, so the sums rest on
    // VALEUR_GLOBALE. The third belongs to another establishment and stays out.
    Sql("INSERT INTO INVENTAIRES (INVENTAIRE_ID, ETABLISSEMENT_ID, COMPTE_REFERENCE_CG_ID, DESIGNATION, NOMBRE, "
        "VALEUR_UNITAIRE, VALEUR_GLOBALE, TYPE_JUSTIF) VALUES (1, '0750002B', 990006, 'Farine', 3, 1.255, 3.765, 'G'), "
        "(2, '0750002B', 990006, 'Sucre', 0, 0, 120, 'H'), (3, '0750001A', 990006, 'Sel', 0, 0, 9, 'H')");
    TdmPassationMod dm(*poste.dm, College());
    const QString e = QString::fromLatin1(kCollege);
    // The third decimal of 3 x 1.255 = 3.765 is kept, here and in the total of 123.765.
    EXPECT_EQ(dm.MontantInventaire(e, QLatin1Char('G')), C("3.765"));
    EXPECT_EQ(dm.MontantInventaire(e, QLatin1Char('H')), C("120"));
    EXPECT_EQ(dm.MontantTotalInventaire(e), C("123.765"));
    // With no document numbered yet, the answer is thirteen spaces and not an empty string, so a
    // caller cannot detect the case with isEmpty().
    for (TableNumero t : {TableNumero::Mandats, TableNumero::OrdresReversement, TableNumero::OrdresRecettes,
                          TableNumero::OrdresAnnulRecettes, TableNumero::OrdresPaiements})
        EXPECT_EQ(dm.DernierNumero(t), QString(13, QLatin1Char(' ')));
    EXPECT_EQ(dm.DernierNumero(TableNumero::Bordereaux, QStringLiteral("MD")), QString(13, QLatin1Char(' ')));
}

}  // namespace
