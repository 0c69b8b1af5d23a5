// The postal and Treasury developments against the real server: the operation checks, the net amount
// of the statement, the operations of the agency (postal) or of the establishment's deposit account
// (Treasury) only, a save refused whole when another user saved since, and the statement read back
// with pdftotext (its two sections, the empty type groups when no account has a debit balance).
#include "ledrin/closing/developments/postal_treasury.h"
#include "ledrin/closing/developments/tests/support_developments.h"

using namespace developments_test;
using namespace qor::ledrin::developments;
using qor::Currency;
using Op = TdmDevCCPetTresor::TOperationDev;

namespace {

// The type is read as Latin-1 and the nature as UTF-8, because the natures used below carry
// accents ("Virement reçu"). Etat and the identifier keep their defaults, so the line is handed to
// a save as a new one.
Op Operation(const char* type, const char* nature, const char* montant, QDate date = QDate(2018, 6, 1)) {
    Op o;
    o.TypeOperation = QString::fromLatin1(type);
    o.Nature = QString::fromUtf8(nature);
    o.Montant = C(montant);
    o.DateOperation = date;
    return o;
}

// Adds to BaseDev what the postal and Treasury developments need: deposit accounts, their links to
// the establishments and to the agency, and an account 514 for the college. Because the links
// differ, a test can tell whose operations were read.
class DevCCP : public BaseDev {
  protected:
    void SetUp() override {
        BaseDev::SetUp();
        // The fixed identifiers are cleared first, so rows left by a run that never reached
        // TearDown do not get in the way of the insertion.
        Sql("DELETE FROM COMPTES_DEPOTS WHERE COMPTE_DEPOT_ID IN (990071, 990072, 990073)");
        // The college's account has an IBAN and a BIC for the SEPA form of the print. The agency
        // has two accounts: 990072 as an establishment, and 990073 as its postal account through
        // CCP_ID below.
        Sql("INSERT INTO COMPTES_DEPOTS (COMPTE_DEPOT_ID, ETABLISSEMENT_ID, RIB, LIBELLE, IBAN, BIC) VALUES "
            "(990071, '0750002B', '30001 00001 0000000001 11', 'Trésor collège', 'FR7630001000010000000000111', 'BDFEFRPPCCT'), "
            "(990072, '0750001A', '30001 00001 0000000002 22', 'Trésor agence', NULL, NULL), "
            "(990073, '0750001A', '20041 01005 0500013M026 06', 'La Banque Postale Paris', NULL, NULL)");
        Sql("UPDATE ETABLISSEMENTS SET COMPTE_DEPOT_ID = 990071 WHERE ETABLISSEMENT_ID = '0750002B'");
        Sql("UPDATE ETABLISSEMENTS SET COMPTE_DEPOT_ID = 990072 WHERE ETABLISSEMENT_ID = '0750001A'");
        Sql("UPDATE AGENCES SET CCP_ID = 990073 WHERE AGENCE_ID = '0750001A'");
        // Account 514 gets the function DEPCC through its reference account. No entry is posted to
        // it here, so its balance stays nil unless a test moves it.
        Sql("INSERT INTO COMPTES_REFERENCES_PLAN (COMPTE_REFERENCE_ID, NUMERO, LIBELLE) VALUES (990070, '99514', 'Chèques postaux')");
        Sql("INSERT INTO FONCTION_COMPTE (COMPTE_REFERENCE_ID, FONCTION_ID) VALUES (990070, 'DEPCC')");
        Sql("INSERT INTO COMPTES_CG (COMPTE_CG_ID, ETABLISSEMENT_ID, COMPTE_REFERENCE_ID, NUMERO, LIBELLE, CLASSE) VALUES "
            "(990270, '0750002B', 990070, '514', 'Chèques postaux', '5')");
    }
    // The links are set to NULL before the accounts go, so no agency or establishment is left
    // pointing at a deleted row. The LIKE pattern covers both 0750001A and 0750002B. BaseDev
    // cleans up last, as it was set up first.
    void TearDown() override {
        Sql("UPDATE AGENCES SET CCP_ID = NULL WHERE AGENCE_ID = '0750001A'");
        Sql("UPDATE ETABLISSEMENTS SET COMPTE_DEPOT_ID = NULL WHERE ETABLISSEMENT_ID LIKE '075000%'");
        Sql("DELETE FROM COMPTES_DEPOTS WHERE COMPTE_DEPOT_ID IN (990071, 990072, 990073)");
        BaseDev::TearDown();
    }
};

// Each row breaks at most one rule: 469 for an empty nature, 161 for a nil or negative amount,
// then the date. In the current year 31 December 2018 passes and 2 January 2019 gives 470; with
// exerciceCourant false the same dates change roles, the first giving 471 and the second passing.
TEST(ControleOperationCCP, ChecksInTheirOrder) {
    qor::SessionContext courant = College();
    qor::SessionContext anterieur = College();
    anterieur.exerciceCourant = false;
    struct Cas {
        const char* nature;
        const char* montant;
        QDate date;
        bool courant;
        int message;
    } cas[] = {
        {"", "10", QDate(2018, 3, 1), true, 469},          {"Virement", "0", QDate(2018, 3, 1), true, 161},
        {"Virement", "-1", QDate(2018, 3, 1), true, 161},  {"Virement", "10", QDate(2019, 1, 2), true, 470},
        {"Virement", "10", QDate(2018, 12, 31), false, 471}, {"Virement", "10", QDate(2019, 1, 2), false, 0},
        {"Virement", "10", QDate(2018, 12, 31), true, 0},
    };
    for (const Cas& c : cas)
        EXPECT_EQ(ControlerOperationCCP(QString::fromLatin1(c.nature), C(c.montant), c.date, c.courant ? courant : anterieur),
                  c.message)
            << c.nature << " " << c.montant << " " << c.date.toString().toStdString();
}

// EA and DA add to the balance, DD and ED take from it: 1000 + 200 - 50 - 30 + 10 = 1130.
TEST(MontantNet, ReceiptsAndExpensesOfBothChapters) {
    std::vector<Op> ops{Operation("EA", "a", "200"), Operation("DD", "b", "50"), Operation("ED", "c", "30"),
                        Operation("DA", "d", "10"), Operation("EA", "supprimée", "999")};
    // Etat 1 marks a deleted line, which must not count; with its 999 the net amount would be
    // 2129.
    ops.back().Etat = 1;
    EXPECT_EQ(MontantNetCCP(C("1000"), ops), C("1130"));
}

TEST_F(DevCCP, TreasuryStatementOfTheEstablishmentsDepositAccount) {
    Ecriture(kCollege, 2, 5, "1000");  // 5151 (DEPTR): 1 000,00 debit
    TdmDevCCPetTresor dm(*poste.dm, College(), QLatin1Char('T'));
    // CalculerSoldes gives a debit balance a negative sign, while SoldeDebiteurs gives the same
    // 1000 as a positive amount.
    EXPECT_EQ(dm.CalculerSoldes(), C("-1000"));
    EXPECT_FALSE(dm.PasDebiteur());
    EXPECT_EQ(dm.SoldeDebiteurs(), C("1000"));
    const auto compte = dm.SelectionnerCompte();
    EXPECT_FALSE(compte.numero.isEmpty());
    // The account is the one ETABLISSEMENTS.COMPTE_DEPOT_ID names for the college, and not the
    // agency's 990072.
    EXPECT_EQ(compte.compteDepotId, 990071);
    EXPECT_EQ(compte.bic, "BDFEFRPPCCT");
    // An operation of the agency's own deposit account is not the college's.
    Sql("INSERT INTO DEVELOPPEMENTS_CCP_TRESOR VALUES (990001, '0750001A', 'T', 'De l agence', 5, '2018-05-01', 'EA', 990072)");
    // The row just inserted has the right agency and the right kind 'T', so only its deposit
    // account 990072 can keep it out.
    EXPECT_TRUE(dm.ChargerOperations().empty());
    std::vector<Op> ops{Operation("EA", "Virement reçu", "200"), Operation("DD", "Prélèvement", "50"),
                        Operation("ED", "Chèque remis", "30"), Operation("DA", "Chèque émis", "10")};
    // The second argument is the state read before the entry, here empty; the save compares it
    // with the table to notice another user's work.
    ASSERT_TRUE(dm.EnregistrerOperations(ops, dm.ChargerOperations()).enregistre);
    // Sorting on the identifier gives back the order of insertion, so the expected text also
    // proves that new lines are written in the order of the list.
    EXPECT_EQ(Texte("SELECT GROUP_CONCAT(CONCAT_WS(',', TYPE_OPERATION, CCP_TRESOR, COMPTE_DEPOT_ID, MONTANT) ORDER BY "
                    "DEVELOPPEMENT_CCP_TRESOR_ID SEPARATOR '|') FROM DEVELOPPEMENTS_CCP_TRESOR WHERE COMPTE_DEPOT_ID = 990071"),
              "EA,T,990071,200.0000|DD,T,990071,50.0000|ED,T,990071,30.0000|DA,T,990071,10.0000");
    const auto lues = dm.ChargerOperations();
    ASSERT_EQ(lues.size(), 4u);
    EXPECT_EQ(lues[0].TypeOperation, "DA");  // by type, then id
    bool imprime = false;
    dm.Editer(entete, Apercu(true), &imprime);
    ASSERT_TRUE(imprime);
    const QString t = TextePdf(pdf);
    const QString s = t.simplified();
    EXPECT_TRUE(s.contains(QStringLiteral("COMPTE DE DEPOTS DE FONDS AU TRESOR")));
    // Depending on the mask and the font, the thousands may be parted by a plain blank, a no-break
    // space (U+00A0) or a narrow one (U+202F). All three are removed so that the amount can be
    // compared as 1130.00.
    QString serre = s;
    serre.remove(QLatin1Char(' ')).remove(QChar(0xA0)).remove(QChar(0x202F));
    EXPECT_TRUE(serre.contains(QStringLiteral("MONTANTNET1130.00"))) << s.toStdString();
    EXPECT_TRUE(s.contains(QStringLiteral("Virement reçu")));
    EXPECT_TRUE(s.contains(QStringLiteral("BIC : BDFEFRPPCCT IBAN : FR7630001000010000000000111"))) << s.toStdString();
    // Each section carries its own net amount: 200 - 50 = 150 for EA and DD, 10 - 30 = -20 for DA
    // and ED. Together they take the balance from 1000 to 1130.
    EXPECT_TRUE(s.contains(QStringLiteral("MONTANT NET (à reporter) 150.00")));
    EXPECT_TRUE(s.contains(QStringLiteral("MONTANT NET (à reporter) -20.00")));
    EXPECT_TRUE(s.contains(QStringLiteral("Désignation du comptable du Trésor")));
    // Chapter III on a page of its own.
    const QStringList pages = t.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    ASSERT_GE(pages.size(), 2);
    EXPECT_FALSE(pages[0].contains(QStringLiteral("III - Opérations")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("III - Opérations")));
}

TEST_F(DevCCP, PostalOperationsAreTheAgencysAndNoDebitPrintsEmptyGroups) {
    // A postal operation of another agency, with no deposit account: only AGENCE_ID tells it from
    // those of the agency under test.
    Sql("INSERT INTO DEVELOPPEMENTS_CCP_TRESOR VALUES (990002, '0990001Z', 'C', 'Autre agence', 5, '2018-05-01', 'EA', NULL)");
    TdmDevCCPetTresor dm(*poste.dm, College(), QLatin1Char('C'));
    // True because SetUp gave the agency a CCP_ID.
    EXPECT_TRUE(dm.AgenceACCP());
    EXPECT_TRUE(dm.ChargerOperations().empty());
    std::vector<Op> ops{Operation("DD", "Frais de tenue", "12")};
    ASSERT_TRUE(dm.EnregistrerOperations(ops, {}).enregistre);
    // The session is the college's, yet the row is stored under the agency's identifier and
    // without a deposit account. This is what lets the other establishment find it below.
    EXPECT_EQ(Texte("SELECT CONCAT_WS(',', AGENCE_ID, COALESCE(COMPTE_DEPOT_ID, 'null')) FROM DEVELOPPEMENTS_CCP_TRESOR WHERE "
                    "NATURE = 'Frais de tenue'"),
              "0750001A,null");
    // The agency's other establishment sees the agency's postal operations.
    TdmDevCCPetTresor agence(*poste.dm, Agence(), QLatin1Char('C'));
    EXPECT_EQ(agence.ChargerOperations().size(), 1u);

    dm.CalculerSoldes();
    EXPECT_TRUE(dm.PasDebiteur());  // 514 never moved
    // Without a debit balance the statement still prints its headings, but leaves out even the
    // operation saved above: "Frais de tenue" must be absent.
    dm.Editer(entete, Apercu(true));
    const QString s = TextePdf(pdf).simplified();
    EXPECT_TRUE(s.contains(QStringLiteral("COMPTE COURANT POSTAL")));
    EXPECT_TRUE(s.contains(QStringLiteral("1 - RECETTES (à ajouter)")));
    EXPECT_TRUE(s.contains(QStringLiteral("2 - DEPENSES (à ajouter)")));
    EXPECT_FALSE(s.contains(QStringLiteral("Frais de tenue")));
    EXPECT_TRUE(s.contains(QStringLiteral("C.C.P. n° 20041 01005 0500013M026 06")));
    EXPECT_TRUE(s.contains(QStringLiteral("Le Chef du centre de Chèques Postaux,")));
}

// Without SEPA the print names the Treasury account by its RIB, stored without blanks and printed
// as bank, branch, account and key.
TEST_F(DevCCP, TreasuryPrintShowsTheRibInItsDisplayForm) {
    // SEPA is a setting of the whole base, so its value is kept here and put back right after the
    // print, before the expectations.
    const QString sepa = Texte("SELECT SEPA FROM CONSTANTES");
    Sql("UPDATE CONSTANTES SET SEPA = 'N'");
    // The 23 characters are cut 5, 5, 11 and 2: 30001, 00001, 00000000001 and 11.
    Sql("UPDATE COMPTES_DEPOTS SET RIB = '30001000010000000000111' WHERE COMPTE_DEPOT_ID = 990071");
    TdmDevCCPetTresor dm(*poste.dm, College(), QLatin1Char('T'));
    dm.Editer(entete, Apercu(true));
    Sql(QStringLiteral("UPDATE CONSTANTES SET SEPA = '%1'").arg(sepa));
    const QString s = TextePdf(pdf).simplified();
    EXPECT_TRUE(s.contains(QString::fromUtf8("n° 30001 00001 00000000001 11"))) << s.toStdString();
}

// Both stations read the same empty state through their own connections. The first save makes the
// second reading out of date, so the second save must be refused with 240 and write nothing.
TEST_F(DevCCP, AnotherUsersSaveSinceTheReadRefuses) {
    Poste autre;
    TdmDevCCPetTresor a(*poste.dm, College(), QLatin1Char('T')), b(*autre.dm, College(), QLatin1Char('T'));
    const auto luesA = a.ChargerOperations();
    const auto luesB = b.ChargerOperations();
    std::vector<Op> la{Operation("EA", "Premier", "5")}, lb{Operation("EA", "Second", "6")};
    ASSERT_TRUE(a.EnregistrerOperations(la, luesA).enregistre);
    const auto r = b.EnregistrerOperations(lb, luesB);
    EXPECT_EQ(r.message, 240);
    // A refusal leaves the caller's line marked as new, so it is still waiting to be saved.
    EXPECT_EQ(lb[0].Etat, 0);
    EXPECT_EQ(Texte("SELECT GROUP_CONCAT(NATURE) FROM DEVELOPPEMENTS_CCP_TRESOR"), "Premier");
}

}  // namespace
