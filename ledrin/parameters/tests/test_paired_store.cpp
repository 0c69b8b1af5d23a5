// A paired establishment's parameter store: an annex of a main establishment without Treasury
// account gets a placeholder, a principal budget's account reaches its annexes, a principal budget
// turned annex gives up its account, slips and due dates, the SACD link written only with a liaison
// account; the chart rebuilt on a change of kind ("SUB" numbers ending in "0", refused by an account
// in use with nothing written), a blank ICS reaching the catering annex, a failure at each step
// leaving the base as it was, and a save interleaved with the agency's RIB moving.
#include <gtest/gtest.h>

#include <thread>

#include "ledrin/parameters/agency_store.h"
#include "ledrin/parameters/paired_store.h"
#include "ledrin/receivables/receivables/tests/support_receivables.h"
#include "pilvo/expenses/tests/lock_wait.h"

using namespace receivables_test;
using namespace qor::ledrin::parameters;

namespace {

// The college 0750002B, a principal budget with its Treasury account 990110 ("RIBC", a "BANC"
// slip) and a due date; the SRH 0750003S, a catering annex of the agency 0750001A, which has no
// Treasury account. Reference chart, beside the national one: "1858" liaison ("INTET"), "5158"
// authorised "SUB", "5318", "5818". The college holds "1858" and "5318".
class MagasinJumele : public ::testing::Test {
  protected:
    // Runs before each test, and the table tests also call it by hand between cases, so it has to
    // work on a base that a previous case left modified. It deletes first, then rebuilds the
    // chart, the accounts and the due date under fixed ids.
    void SetUp() override {
        // The activity a case gave the college, children first.
        for (const char* t : {"DELETE FROM SERVICES WHERE SERVICE_ID >= 990900",
                              "DELETE FROM SERVICES_REFERENCES WHERE SERVICE_REFERENCE_ID >= 990900",
                              "DELETE FROM PAIEMENTS WHERE PAIEMENT_ID >= 990900",
                              "DELETE FROM ENCAISSEMENTS_COMPTABLES WHERE ENCAISSEMENT_COMPTABLE_ID >= 990900",
                              "DELETE FROM ENCAISSEMENTS_VAVUV WHERE ENCAISSEMENT_VAVUV_ID >= 990900",
                              "DELETE FROM RECEPTIONS_VAVUV WHERE RECEPTION_VAVUV_ID >= 990900",
                              "DELETE FROM MOYENS_REGLEMENT WHERE MOYEN_REGLEMENT_ID >= 990900",
                              "DELETE FROM HABILITATIONS_REGIES WHERE HABILITATION_VAVUV_ID >= 990900",
                              "DELETE FROM PRELEVEMENTS WHERE PRELEVEMENT_ID >= 990900",
                              "DELETE FROM DEBITEURS WHERE DEBITEUR_ID >= 990900"})
            Sql(QString::fromLatin1(t));
        // The accounts a rebuild made on this chart go first, and what names them: the common fixture
        // clears the chart.
        Sql("UPDATE SACD_SUPPORTS SET COMPTE_SACD_ID = NULL");
        // Movement rows go before the accounts they name. The accounts are found through their
        // reference account because a rebuild gives new accounts ids the test did not choose,
        // while their reference ids stay in the 990500 range inserted below.
        Sql("DELETE FROM COMPTES_MOUVEMENTES WHERE COMPTE_CG_ID IN (SELECT COMPTE_CG_ID FROM COMPTES_CG WHERE "
            "COMPTE_REFERENCE_ID >= 990500)");
        // COMPTE_LIAISON points from one COMPTES_CG row to another, as in the refusal cases where
        // the agency's 990521 names a college account. Clearing it first lets the accounts be
        // deleted in whatever order.
        Sql("UPDATE COMPTES_CG SET COMPTE_LIAISON = NULL WHERE COMPTE_LIAISON IS NOT NULL");
        Sql("DELETE FROM COMPTES_CG WHERE COMPTE_REFERENCE_ID >= 990500");
        // What the common fixture puts back is then narrowed by the list below. Links are set to
        // NULL and slips deleted before the deposit accounts they name. Of SACD_SUPPORTS only the
        // SRH's row is kept, and of the college's chart only the 4119 accounts.
        PreparerBase();
        for (const char* s : {"DELETE FROM BORDEREAUX_CHEQUES", "UPDATE AGENCES SET CCP_ID = NULL",
                              "UPDATE ETABLISSEMENTS SET COMPTE_DEPOT_ID = NULL, COMPTE_SACD = NULL, COMPTE_ETJUM_ID = NULL, "
                              "COMPTE_LIAISON_ETJUM_ID = NULL, TYPE_SRH = 'N', PRELEVEMENT = 'N'",
                              "DELETE FROM COMPTES_DEPOTS", "DELETE FROM TENEURS_COMPTES", "DELETE FROM ECHEANCES_PRELEVEMENTS",
                              "DELETE FROM SACD_SANS_PJ", "DELETE FROM SACD_SUPPORTS WHERE SACD_ID <> '0750003S'",
                              "UPDATE COMPTES_CG SET COMPTE_LIAISON = NULL WHERE COMPTE_LIAISON IS NOT NULL",
                              "DELETE FROM COMPTES_MOUVEMENTES WHERE COMPTE_CG_ID IN (SELECT COMPTE_CG_ID FROM COMPTES_CG "
                              "WHERE COMPTE_REFERENCE_ID >= 990500 OR ETABLISSEMENT_ID = '0750002B')",
                              "DELETE FROM COMPTES_CG WHERE COMPTE_CG_ID >= 990500 OR COMPTE_REFERENCE_ID >= 990500 OR (ETABLISSEMENT_ID = '0750002B' AND "
                              "NUMERO NOT LIKE '4119%')",
                              "DELETE FROM FONCTION_COMPTE WHERE COMPTE_REFERENCE_ID >= 990500",
                              "DELETE FROM AUTORISE_COMPTE WHERE COMPTE_REFERENCE_ID >= 990500",
                              "DELETE FROM COMPTES_REFERENCES_PLAN WHERE COMPTE_REFERENCE_ID >= 990500"})
            Sql(QString::fromLatin1(s));
        // Ids from 990500 up are what the deletions above look for, so a reference account added
        // here has to stay in that range to be cleared on the next run.
        Sql("INSERT INTO COMPTES_REFERENCES_PLAN (COMPTE_REFERENCE_ID, NUMERO, LIBELLE) VALUES (990501, '1858', 'LIAISON'), "
            "(990502, '5158', 'TRESOR'), (990503, '5318', 'CAISSE'), (990504, '5818', 'VIREMENTS')");
        Sql("INSERT INTO FONCTION_COMPTE (COMPTE_REFERENCE_ID, FONCTION_ID) VALUES (990501, 'INTET')");
        // Only "5158" carries "SUB", which is why a rebuild with subdivision yields "51580" while
        // "5318" keeps its number.
        Sql("INSERT INTO AUTORISE_COMPTE (COMPTE_REFERENCE_ID, AUTORISATION_ID) VALUES (990502, 'SUB')");
        // The college starts without "5158" and "5818", so a "51580" found later can only come
        // from a rebuild. The agency's 990521 serves twice: as the liaison account chosen in the
        // entries, and as the row that puts a college account in use.
        Sql("INSERT INTO COMPTES_CG (COMPTE_CG_ID, ETABLISSEMENT_ID, COMPTE_REFERENCE_ID, NUMERO, LIBELLE) VALUES "
            "(990511, '0750002B', 990501, '1858', 'LIAISON'), (990513, '0750002B', 990503, '5318', 'CAISSE'), "
            "(990521, '0750001A', 990501, '1858', 'LIAISON AGENCE')");
        // The account and the establishment name each other: the account is inserted with its
        // owner first, then the establishment is pointed at it further down.
        Sql("INSERT INTO COMPTES_DEPOTS (COMPTE_DEPOT_ID, ETABLISSEMENT_ID, RIB, CCP_TRESOR, ICS) VALUES "
            "(990110, '0750002B', 'RIBC', 'T', 'FR12ZZZ123456')");
        Sql("INSERT INTO BORDEREAUX_CHEQUES (BORDEREAU_CHEQUE_ID, COMPTE_DEPOT_ID, TYPE_BORDEREAU, NB_CHEQUES_MAX) VALUES "
            "(990401, 990110, 'BANC', 10)");
        Sql("UPDATE ETABLISSEMENTS SET COMPTE_DEPOT_ID = 990110, TYPE_STRUCTURE = 1 WHERE ETABLISSEMENT_ID = '0750002B'");
        // The SRH's COMPTE_DEPOT_ID stays NULL from the reset above, as does the agency's, so an
        // annex saved under the agency finds no account to take over.
        Sql("UPDATE ETABLISSEMENTS SET TYPE_STRUCTURE = 3, TYPE_SRH = 'O' WHERE ETABLISSEMENT_ID = '0750003S'");
        // Dated in 2018 to fall in the year that De() gives the session. The direct-debit case
        // further down also refers to this row by its id 990601.
        Sql("INSERT INTO ECHEANCES_PRELEVEMENTS (ECHEANCE_PRELEVEMENT_ID, ETABLISSEMENT_ID, DATE_REGLEMENT, AVANCE_AJUST, "
            "TRIMESTRE) VALUES (990601, '0750002B', '2018-10-10', 'AV', 0)");
    }
    // Builds the session of one establishment under the agency. The structure comes from the
    // caller and is not read from the base, so it has to agree with TYPE_STRUCTURE there: 1 for
    // the college as principal budget, 3 for an annex, 2 for the agency.
    static qor::SessionContext De(const char* etablissement, int structure) {
        qor::SessionContext s =
            qor::SessionContext::ForEstablishment(QString::fromLatin1(etablissement), QString::fromLatin1(kAgence), structure);
        s.anneeExercice = 2018;
        return s;
    }
    // Turns what was loaded into an entry that carries the same RIB, slip, due dates, accounts and
    // kind, with a fixed name and ICS. Each test then alters just the fields it is about, so a
    // difference in the base can be traced to them. The 10 is the slip's NB_CHEQUES_MAX from
    // SetUp.
    static SaisieParamEtabJumele Saisie(const ParamEtabJumeleCharge& c) {
        SaisieParamEtabJumele s;
        s.patronyme = QStringLiteral("ETABLISSEMENT");
        s.tresor.rib = c.ribTresor;
        s.tresor.ics = QStringLiteral("FR12ZZZ123456");
        s.banc = {c.bordereauBanc, 10, 0};
        s.echeances = c.echeances;
        s.comptesLiaison = c.comptesLiaison;
        s.annexe = c.annexe;
        s.etabPrincipal = c.etabPrincipal;
        return s;
    }
    // Condenses the tables a save may touch into one string, so that equality before and after
    // shows nothing was kept. CONCAT_WS skips NULL, hence the '-' put in place of a missing
    // account: the college starts as "0750002B,990110,1,N,N,-," followed by its name. The chart
    // part covers only the college's liaison and class-5 numbers, with and without the final 0.
    std::string Base() {
        return Texte("SELECT CONCAT_WS('|', (SELECT GROUP_CONCAT(CONCAT_WS(',', ETABLISSEMENT_ID, COALESCE(COMPTE_DEPOT_ID, "
                     "'-'), TYPE_STRUCTURE, TYPE_SRH, PRELEVEMENT, COALESCE(COMPTE_SACD, '-'), PATRONYME) ORDER BY "
                     "ETABLISSEMENT_ID) FROM ETABLISSEMENTS), (SELECT GROUP_CONCAT(CONCAT(COMPTE_DEPOT_ID, ':', RIB) ORDER BY "
                     "COMPTE_DEPOT_ID) FROM COMPTES_DEPOTS), (SELECT GROUP_CONCAT(COMPTE_DEPOT_ID) FROM BORDEREAUX_CHEQUES), "
                     "(SELECT GROUP_CONCAT(CONCAT(SACD_ID, '>', ETABLISSEMENT_ID) ORDER BY SACD_ID) FROM SACD_SANS_PJ), "
                     "(SELECT GROUP_CONCAT(CONCAT(SACD_ID, '>', SUPPORT_ID) ORDER BY SACD_ID) FROM SACD_SUPPORTS), (SELECT "
                     "COUNT(*) FROM ECHEANCES_PRELEVEMENTS), (SELECT GROUP_CONCAT(NUMERO ORDER BY NUMERO) FROM COMPTES_CG "
                     "WHERE ETABLISSEMENT_ID = '0750002B' AND NUMERO IN ('1858', '18580', '5158', '51580', '5318', '53180', '5818', '58180')))")
            .toStdString();
    }
    // Outlives the SetUp calls made inside a test, so the cases of one table share this
    // connection.
    Poste poste;
};

// Saves the same annex twice, first without a liaison account and then with one, since the liaison
// account alone decides whether the SACD_SANS_PJ row is written.
TEST_F(MagasinJumele, AnAnnexOfAMainEstablishmentWithoutTreasuryAccountGetsAPlaceholder) {
    TdmParamEtabJumele dm(*poste.dm, De("0750003S", 3));
    ParamEtabJumeleCharge c = dm.Charger();
    EXPECT_TRUE(c.annexe);
    // True for the SRH because SetUp keeps its row of SACD_SUPPORTS, and false for the college,
    // whose row it deletes.
    EXPECT_TRUE(dm.ExisteSacdSupport(QStringLiteral("0750003S")));
    EXPECT_FALSE(dm.ExisteSacdSupport(QStringLiteral("0750002B")));
    SaisieParamEtabJumele s = Saisie(c);
    // The agency has no deposit account at this point, which is the condition for the placeholder.
    s.etabPrincipal = QString::fromLatin1(kAgence);
    s.compteTresorerie = 990011;
    ASSERT_TRUE(dm.Enregistrer(c, s).enregistre);
    const std::int64_t fictif = Entier("SELECT COMPTE_DEPOT_ID FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = '0750003S'");
    // A placeholder is recognised by its negative id. The brackets keep a NULL RIB from passing
    // for a blank one, since CONCAT with a NULL argument returns NULL.
    EXPECT_LT(fictif, 0);
    EXPECT_EQ(Texte(QStringLiteral("SELECT CONCAT('[', RIB, ']') FROM COMPTES_DEPOTS WHERE COMPTE_DEPOT_ID = %1").arg(fictif)),
              "[]");
    // Without a liaison account: the treasury-operation account kept, no SACD link.
    EXPECT_EQ(Entier("SELECT COMPTE_SACD FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = '0750003S'"), 990011);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM SACD_SANS_PJ"), 0);
    // With one: the link.
    ParamEtabJumeleCharge c2 = dm.Charger();
    // Built on a fresh load, because the first save has already given the establishment an account
    // and a treasury-operation account.
    SaisieParamEtabJumele s2 = Saisie(c2);
    s2.etabPrincipal = QString::fromLatin1(kAgence);
    s2.compteTresorerie = 990011;
    // The liaison account belongs to the main establishment's chart, not to the annex's.
    s2.compteLiaison = 990521;
    ASSERT_TRUE(dm.Enregistrer(c2, s2).enregistre);
    // The link row holds three things: the main establishment, the treasury-operation account and
    // the liaison account.
    EXPECT_EQ(Texte("SELECT CONCAT(ETABLISSEMENT_ID, ':', COMPTE_CG_ID, ':', COMPTE_LIAISON_ID) FROM SACD_SANS_PJ WHERE "
                    "SACD_ID = '0750003S'"),
              "0750001A:990011:990521");
}

TEST_F(MagasinJumele, APrincipalBudgetsAccountReachesItsAnnexes) {
    // This row makes the SRH an annex of the college for this test; the save has to find it there
    // to know whom to pass the account on to.
    Sql("INSERT INTO SACD_SANS_PJ (SACD_ID, ETABLISSEMENT_ID) VALUES ('0750003S', '0750002B')");
    TdmParamEtabJumele dm(*poste.dm, De("0750002B", 1));
    ParamEtabJumeleCharge c = dm.Charger();
    SaisieParamEtabJumele s = Saisie(c);
    s.tresor.rib = QStringLiteral("RIBD");
    ASSERT_TRUE(dm.Enregistrer(c, s).enregistre);
    // The id is looked up by its RIB because the test cannot know it beforehand. The count of 2
    // then means that the college and the SRH both point at that one row, although the SRH started
    // with no account.
    const std::int64_t nouveau = Entier("SELECT COMPTE_DEPOT_ID FROM COMPTES_DEPOTS WHERE RIB = 'RIBD'");
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM ETABLISSEMENTS WHERE COMPTE_DEPOT_ID = %1 AND ETABLISSEMENT_ID IN "
                                    "('0750002B', '0750003S')").arg(nouveau)),
              2);
}

// The paired establishment's RIB is one account however it was typed: its own retyped with blanks
// is kept, the agency's typed in groups is refused.
TEST_F(MagasinJumele, TheSameRibTypedWithOrWithoutBlanksIsOneRib) {
    // Stored without blanks and with a capital K. The entry below types it in groups with a small
    // k, so recognising it takes both dropping the blanks and ignoring case.
    Sql("UPDATE COMPTES_DEPOTS SET RIB = '30041000010123456K02091' WHERE COMPTE_DEPOT_ID = 990110");
    // The second RIB belongs to 0750009Z and is used by 0750001A, which is also placed under that
    // establishment, so for the college it is someone else's account.
    Sql("INSERT INTO COMPTES_DEPOTS (COMPTE_DEPOT_ID, ETABLISSEMENT_ID, RIB, CCP_TRESOR) VALUES (990112, '0750009Z', "
        "'30004000031234567890143', 'T')");
    Sql("UPDATE ETABLISSEMENTS SET COMPTE_DEPOT_ID = 990112, TYPE_STRUCTURE = 1 WHERE ETABLISSEMENT_ID = '0750001A'");
    Sql("UPDATE ETABLISSEMENTS SET AGENCE_ID = '0750009Z' WHERE ETABLISSEMENT_ID = '0750001A'");
    TdmParamEtabJumele dm(*poste.dm, De("0750002B", 1));
    // False means the RIB is already taken. The grouped form 5-5-11-2 gives back the 23 characters
    // stored above once its blanks are dropped.
    EXPECT_FALSE(dm.ControlUnicRIBresor(QStringLiteral("30004 00003 12345678901 43")));
    ParamEtabJumeleCharge c = dm.Charger();
    SaisieParamEtabJumele s = Saisie(c);
    s.tresor.rib = QStringLiteral("30041 00001 0123456k020 91");
    ASSERT_TRUE(dm.Enregistrer(c, s).enregistre);
    // Keeping the id 990110, and the slip still attached to it, shows that no new account was made
    // for the retyped RIB.
    EXPECT_EQ(Entier("SELECT COMPTE_DEPOT_ID FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = '0750002B'"), 990110);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM BORDEREAUX_CHEQUES WHERE BORDEREAU_CHEQUE_ID = 990401 AND COMPTE_DEPOT_ID = 990110"), 1);
    ParamEtabJumeleCharge c2 = dm.Charger();
    SaisieParamEtabJumele s2 = Saisie(c2);
    // Hyphens as separators this time, to show that blanks are not the only ones dropped. The
    // refusal comes back as a result with a message, not as an exception.
    s2.tresor.rib = QStringLiteral("30004-00003-12345678901-43");
    const ResultatParam r = dm.Enregistrer(c2, s2);
    EXPECT_FALSE(r.enregistre);
    EXPECT_EQ(r.message, kRibUtilise);
}

TEST_F(MagasinJumele, APrincipalBudgetTurnedAnnexGivesUpItsAccountSlipsAndDueDates) {
    // The agency takes over 990110 and the college gets its own 990111, so the account inherited
    // and the account given up have different ids and each can be checked apart.
    Sql("UPDATE ETABLISSEMENTS SET COMPTE_DEPOT_ID = 990110 WHERE ETABLISSEMENT_ID = '0750001A'");
    Sql("UPDATE COMPTES_DEPOTS SET ETABLISSEMENT_ID = '0750001A' WHERE COMPTE_DEPOT_ID = 990110");
    Sql("INSERT INTO COMPTES_DEPOTS (COMPTE_DEPOT_ID, ETABLISSEMENT_ID, RIB, CCP_TRESOR) VALUES (990111, '0750002B', 'RIBE', "
        "'T')");
    Sql("UPDATE ETABLISSEMENTS SET COMPTE_DEPOT_ID = 990111 WHERE ETABLISSEMENT_ID = '0750002B'");
    // The slip follows the college to 990111; left on 990110 it would hang on the account that
    // survives and would not test the removal.
    Sql("UPDATE BORDEREAUX_CHEQUES SET COMPTE_DEPOT_ID = 990111");
    // The session still says principal budget (1), as the base does; the change to annex comes
    // only from the entry.
    TdmParamEtabJumele dm(*poste.dm, De("0750002B", 1));
    ParamEtabJumeleCharge c = dm.Charger();
    SaisieParamEtabJumele s = Saisie(c);
    s.natureEditable = true;
    s.annexe = true;
    s.etabPrincipal = QString::fromLatin1(kAgence);
    s.compteLiaison = 990521;
    const ResultatParam r = dm.Enregistrer(c, s);
    ASSERT_TRUE(r.enregistre) << r.message.toStdString();
    // The annex now shares the agency's account, while its former one, 990111, and the slip that
    // hung on it are gone.
    EXPECT_EQ(Entier("SELECT COMPTE_DEPOT_ID FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = '0750002B'"), 990110);
    EXPECT_EQ(Entier("SELECT TYPE_STRUCTURE FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = '0750002B'"), 3);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM COMPTES_DEPOTS WHERE COMPTE_DEPOT_ID = 990111"), 0);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM BORDEREAUX_CHEQUES"), 0);
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM ECHEANCES_PRELEVEMENTS WHERE ETABLISSEMENT_ID = '0750002B'"), 0);
    EXPECT_EQ(Texte("SELECT SUPPORT_ID FROM SACD_SUPPORTS WHERE SACD_ID = '0750002B'"), "0750001A");
    // Its liaison and class-5 accounts were rebuilt without subdivision: the liaison one only.
    EXPECT_EQ(Texte("SELECT GROUP_CONCAT(NUMERO ORDER BY NUMERO) FROM COMPTES_CG WHERE ETABLISSEMENT_ID = '0750002B' AND "
                    "NUMERO IN ('1858', '18580', '5158', '51580', '5318', '53180', '5818', '58180')"),
              "1858");
}

// Each case turns the college from annex into principal budget and compares its chart with the
// expected list. The two refusals differ only in which college account is in use, and each has its
// own message.
TEST_F(MagasinJumele, TheChartRebuiltOrRefusedByAnAccountInUse) {
    struct Cas {
        const char* nom;
        const char* utilise;  // the college's account another row refers to, none when empty
        bool accepte;
        const char* message;
        const char* comptes;
    };
    // Numbers are sorted as text, so "51580" comes before "5318". In the first case "1858" becomes
    // "18580", "51580" is created from the reference chart and "5318" is unchanged; in the other
    // two the starting "1858,5318" must remain.
    const Cas cas[] = {
        {"rebuilt, SUB numbers ending in 0", "", true, "", "18580,51580,5318"},
        {"a liaison account in use", "990511", false,
         "Certains comptes de liaison ont déjà travaillé, mise à jour des paramètres impossible.", "1858,5318"},
        {"a class-5 account in use", "990513", false,
         "Certains comptes de la classe 5 ont déjà travaillé, mise à jour des paramètres impossible.", "1858,5318"},
    };
    for (const Cas& k : cas) {
        SetUp();
        // The college is an annex of the agency turned principal budget: rebuilt with subdivision.
        Sql("UPDATE ETABLISSEMENTS SET TYPE_STRUCTURE = 3 WHERE ETABLISSEMENT_ID = '0750002B'");
        // As an annex the college needs its support row. A successful change of kind has to delete
        // it, which the last check of the loop verifies.
        Sql("INSERT INTO SACD_SUPPORTS (SACD_ID, SUPPORT_ID) VALUES ('0750002B', '0750001A')");
        // Being named by the agency's 990521 is what counts here as having worked; an empty string
        // leaves both college accounts unused.
        if (*k.utilise)
            Sql(QStringLiteral("UPDATE COMPTES_CG SET COMPTE_LIAISON = %1 WHERE COMPTE_CG_ID = 990521").arg(QString::fromLatin1(k.utilise)));
        // Taken after the case's own changes, so the comparison at the end concerns the save
        // alone.
        const std::string avant = Base();
        TdmParamEtabJumele dm(*poste.dm, De("0750002B", 3));
        ParamEtabJumeleCharge c = dm.Charger();
        SaisieParamEtabJumele s = Saisie(c);
        s.natureEditable = true;
        s.annexe = false;
        s.pageDepot = false;
        const ResultatParam r = dm.Enregistrer(c, s);
        EXPECT_EQ(r.enregistre, k.accepte) << k.nom;
        EXPECT_EQ(r.message, QString::fromUtf8(k.message)) << k.nom;
        EXPECT_EQ(Texte("SELECT GROUP_CONCAT(NUMERO ORDER BY NUMERO) FROM COMPTES_CG WHERE ETABLISSEMENT_ID = '0750002B' AND "
                        "NUMERO IN ('1858', '18580', '5158', '51580', '5318', '53180', '5818', '58180')").toStdString(),
                  k.comptes)
            << k.nom;
        // A refusal is returned, not thrown, yet it must undo as much as a failure does.
        if (!k.accepte) EXPECT_EQ(Base(), avant) << k.nom;
        else EXPECT_EQ(Entier("SELECT COUNT(*) FROM SACD_SUPPORTS WHERE SACD_ID = '0750002B'"), 0) << k.nom;
    }
}

TEST_F(MagasinJumele, ABlankIcsGivesUpDirectDebitOnTheCateringAnnexToo) {
    // Links the SRH to the college, so that the save has an annex to carry the change to.
    Sql("INSERT INTO SACD_SANS_PJ (SACD_ID, ETABLISSEMENT_ID) VALUES ('0750003S', '0750002B')");
    // Both establishments start at "O3", so the "N0,N0" expected at the end shows that the flag
    // and the minimum were reset on each.
    Sql("UPDATE ETABLISSEMENTS SET PRELEVEMENT = 'O', PRELEVEMENT_MIN = 3 WHERE ETABLISSEMENT_ID IN ('0750002B', '0750003S')");
    TdmParamEtabJumele dm(*poste.dm, De("0750002B", 1));
    ParamEtabJumeleCharge c = dm.Charger();
    SaisieParamEtabJumele s = Saisie(c);
    s.prelevement = true;
    // Only the fixed letters of an ICS remain, with blanks where the digits go; this counts as a
    // blank ICS even though the string is not empty.
    s.tresor.ics = QStringLiteral("FR  ZZZ      ");
    // The unconfirmed save must leave the loaded state valid, since the same c and s are saved
    // again right after with the confirmation set.
    EXPECT_FALSE(dm.Enregistrer(c, s).enregistre);  // not confirmed
    s.sansIcsConfirme = true;
    ASSERT_TRUE(dm.Enregistrer(c, s).enregistre);
    EXPECT_EQ(Texte("SELECT GROUP_CONCAT(CONCAT(PRELEVEMENT, ROUND(PRELEVEMENT_MIN)) ORDER BY ETABLISSEMENT_ID) FROM "
                    "ETABLISSEMENTS WHERE ETABLISSEMENT_ID IN ('0750002B', '0750003S')"),
              "N0,N0");
}

// Any of the activity that ties an establishment to its budget kind ends its being blank, and a
// change of kind asked by a dialog opened while it was still blank is refused inside the save,
// nothing written; a cash-office means no longer usable leaves it blank.
TEST_F(MagasinJumele, AnEstablishmentThatWorkedKeepsItsBudgetKind) {
    // Parent row shared by the three cash-office cases, to be inserted before the receipt or the
    // means that names it.
    const char* const habilitation = "INSERT INTO HABILITATIONS_REGIES (HABILITATION_VAVUV_ID, ETABLISSEMENT_ID, "
                                     "TYPE_HABILITATION_ID) VALUES (990901, '0750002B', 'RR')";
    // The statements run in the order given, parents before children. The last field says whether
    // the establishment is still blank afterwards.
    struct Cas {
        const char* nom;
        std::vector<const char*> sql;
        bool vierge;
    };
    // Every row takes the id 990901, within the range that SetUp clears first. The two cases on a
    // cash-office means differ only in UTILISABLE: 'O' ends the blank state, 'N' does not.
    const Cas cas[] = {
        {"a service",
         {"INSERT INTO SERVICES_REFERENCES (SERVICE_REFERENCE_ID, ETABLISSEMENT_ID, CODE) VALUES (990901, '0750002B', 'AP')",
          "INSERT INTO SERVICES (SERVICE_ID, SERVICE_REFERENCE_ID, UTILISATION) VALUES (990901, 990901, 'O')"},
         false},
        {"a payment", {"INSERT INTO PAIEMENTS (PAIEMENT_ID, ETABLISSEMENT_ID, ORIGINE_ID) VALUES (990901, '0750002B', 'M')"}, false},
        {"an accountant's receipt",
         {"INSERT INTO ENCAISSEMENTS_COMPTABLES (ENCAISSEMENT_COMPTABLE_ID, NUMERO, ETAB_ID, COMPTE_CG_ID) VALUES (990901, "
          "990901, 2, 990001)"},
         false},
        {"a cash office's receipt",
         {habilitation,
          "INSERT INTO RECEPTIONS_VAVUV (RECEPTION_VAVUV_ID, HABILITATION_VAVUV_ID, NUMERO_JOURNAL) VALUES (990901, 990901, 1)",
          "INSERT INTO ENCAISSEMENTS_VAVUV (ENCAISSEMENT_VAVUV_ID, RECEPTION_VAVUV_ID, ETAB_ID, NUMERO) VALUES (990901, "
          "990901, 2, 1)"},
         false},
        {"a usable cash-office means",
         {habilitation, "INSERT INTO MOYENS_REGLEMENT (MOYEN_REGLEMENT_ID, HABILITATION_VAVUV_ID, COMPTE_CG_ID, UTILISABLE) "
                        "VALUES (990901, 990901, 990001, 'O')"},
         false},
        {"a direct debit",
         {"INSERT INTO DEBITEURS (DEBITEUR_ID, ETABLISSEMENT_ID, NOM) VALUES (990901, '0750002B', 'MARTIN')",
          "INSERT INTO PRELEVEMENTS (PRELEVEMENT_ID, DEBITEUR_ID, ECHEANCE_PRELEVEMENT_ID) VALUES (990901, 990901, 990601)"},
         false},
        {"an overpayment",
         {"INSERT INTO TROP_PERCUS (TROP_PERCU_ID, ETABLISSEMENT_ID, NUMERO) VALUES (990901, '0750002B', 1)"}, false},
        {"a cash-office means no longer usable",
         {habilitation, "INSERT INTO MOYENS_REGLEMENT (MOYEN_REGLEMENT_ID, HABILITATION_VAVUV_ID, COMPTE_CG_ID, UTILISABLE) "
                        "VALUES (990901, 990901, 990001, 'N')"},
         true},
    };
    for (const Cas& k : cas) {
        SetUp();
        TdmParamEtabJumele dm(*poste.dm, De("0750002B", 1));
        ASSERT_TRUE(dm.EstEtabVierge()) << k.nom;
        // Has to be loaded before the activity is inserted: the entry must rest on a state where
        // the change of kind was still allowed, so that only a check made during the save can
        // refuse it.
        ParamEtabJumeleCharge c = dm.Charger();
        // Another workstation gives it the activity while the dialog is open.
        for (const char* q : k.sql) Sql(QString::fromLatin1(q));
        // The same object answered true a few lines above, so the answer has to be read from the
        // base again and not remembered.
        EXPECT_EQ(dm.EstEtabVierge(), k.vierge) << k.nom;
        // The two questions differ on one case: a service ends the blank state but is not a
        // movement, so it gives false here as well as above.
        EXPECT_EQ(dm.ExisteMouvementsEtab(), !k.vierge && std::string(k.nom) != "a service") << k.nom;
        if (k.vierge) continue;
        // Taken once the activity is in, so that only the save could make a difference.
        const std::string avant = Base();
        SaisieParamEtabJumele s = Saisie(c);
        s.natureEditable = true;
        s.annexe = true;
        s.etabPrincipal = QString::fromLatin1(kAgence);
        s.compteLiaison = 990521;
        const ResultatParam r = dm.Enregistrer(c, s);
        EXPECT_FALSE(r.enregistre) << k.nom;
        EXPECT_EQ(r.message, kNatureFigee) << k.nom;
        EXPECT_EQ(Base(), avant) << k.nom;
    }
    // Clears the rows of the last case, which would otherwise stay in the base after this test.
    SetUp();
}

// Runs the save that has the most to undo, a principal budget turned annex, and breaks it at one
// step after another.
TEST_F(MagasinJumele, AFailureAtEachStepLeavesTheBaseAsItWas) {
    for (int etape : {4, 5, 7, 8, 9, 10, 11, 12}) {
        SetUp();
        const std::string avant = Base();
        TdmParamEtabJumele dm(*poste.dm, De("0750002B", 1));
        // The save calls this hook with the number of the step it has reached. A number that is
        // never reached would throw nothing and fail the EXPECT_THROW below, so the list also
        // proves that this entry goes through each of these steps.
        dm.sonde = [etape](int n) {
            if (n == etape) throw std::runtime_error("panne");
        };
        ParamEtabJumeleCharge c = dm.Charger();
        SaisieParamEtabJumele s = Saisie(c);
        s.natureEditable = true;
        s.annexe = true;
        s.etabPrincipal = QString::fromLatin1(kAgence);
        s.compteLiaison = 990521;
        // The name is part of Base(), so an update of the establishment that escaped the rollback
        // would show in the comparison.
        s.patronyme = QStringLiteral("AUTRE");
        // A failure reaches the caller as the original exception, unlike a refusal, which comes
        // back as a result.
        EXPECT_THROW(dm.Enregistrer(c, s), std::runtime_error) << etape;
        EXPECT_EQ(Base(), avant) << etape;
    }
}

// The annex's save holds its main establishment's row while the agency's new RIB moves every
// establishment on the former account: whichever way the base settles it, the annex ends on an
// account that exists, and a save refused keeps nothing of itself.
TEST_F(MagasinJumele, APairedSaveWhileTheAgencysRibMoves) {
    // The agency starts on 990110, the account the annex is about to take over and the one the
    // agency's save is about to leave.
    Sql("UPDATE ETABLISSEMENTS SET COMPTE_DEPOT_ID = 990110 WHERE ETABLISSEMENT_ID = '0750001A'");
    TdmParamEtabJumele annexe(*poste.dm, De("0750003S", 3));
    // A second connection is needed: on a single one the two saves could not block each other.
    Poste autre;
    TdmParamAgence agence(*autre.dm, De("0750001A", 2));
    // Both dialogs are loaded before either save, so each entry rests on the state that existed
    // before the other's change.
    ParamEtabJumeleCharge ca = annexe.Charger();
    ParamAgenceCharge cg = agence.Charger();
    SaisieParamEtabJumele sa = Saisie(ca);
    sa.etabPrincipal = QString::fromLatin1(kAgence);
    SaisieParamAgence sg;
    sg.patronyme = QStringLiteral("LYCEE AGENCE");
    sg.tresor.rib = QStringLiteral("RIBN");
    sg.tresor.ics = QStringLiteral("FR12ZZZ123456");
    sg.comptesLiaison = cg.comptesLiaison;
    // A third connection, tied up by neither save, from which the lock wait can be observed.
    auto admin = qor::testing::TestDatabase::Instance().ConnectAdmin();
    std::thread fil;
    ResultatParam rg;
    // At step 4 the annex's transaction is still open. The agency's save starts in its own thread,
    // and the hook returns only once that connection is seen waiting on a statement about
    // ETABLISSEMENTS, so the overlap does not depend on timing.
    annexe.sonde = [&](int n) {
        if (n != 4) return;
        fil = std::thread([&] { rg = agence.Enregistrer(cg, sg); });
        EXPECT_TRUE(qor::testing::AttendreVerrou(*admin, autre.dm->MyConnection().ConnectionId(), "%ETABLISSEMENTS%"));
    };
    const ResultatParam ra = annexe.Enregistrer(ca, sa);
    // Joined before rg is read, since the other thread writes it; the thread also uses cg and sg
    // by reference.
    fil.join();
    ASSERT_TRUE(ra.enregistre) << ra.message.toStdString();
    // The inner join counts the SRH only if its account row exists, so an annex left on a deleted
    // account would give 0.
    EXPECT_EQ(Entier("SELECT COUNT(*) FROM ETABLISSEMENTS E JOIN COMPTES_DEPOTS D ON D.COMPTE_DEPOT_ID = E.COMPTE_DEPOT_ID "
                     "WHERE E.ETABLISSEMENT_ID = '0750003S'"),
              1);
    // Both outcomes are allowed for the agency. If it was saved, the annex must have moved with it
    // to "RIBN", hence 2; if it was refused, "RIBN" must not exist and the agency must still be on
    // 990110.
    if (rg.enregistre) {
        EXPECT_EQ(Entier("SELECT COUNT(*) FROM ETABLISSEMENTS E JOIN COMPTES_DEPOTS D ON D.COMPTE_DEPOT_ID = E.COMPTE_DEPOT_ID "
                         "WHERE E.ETABLISSEMENT_ID IN ('0750001A', '0750003S') AND D.RIB = 'RIBN'"),
                  2);
    } else {
        EXPECT_EQ(rg.numeroMessage, 240);
        EXPECT_EQ(Entier("SELECT COUNT(*) FROM COMPTES_DEPOTS WHERE RIB = 'RIBN'"), 0);
        EXPECT_EQ(Entier("SELECT COMPTE_DEPOT_ID FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = '0750001A'"), 990110);
    }
}

}  // namespace
