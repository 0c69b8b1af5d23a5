// Pilvo's shell against the database: restrictions, establishments, the framework's establishment
// choice and start checks under Pilvo's description, and the reversal-record loaders.
#include <gtest/gtest.h>

#include "db/testing/printers.h"
#include "db/testing/test_database.h"
#include "pilvo/shell/establishment.h"
#include "pilvo/shell/pilvo_program.h"
#include "pilvo/shell/restrictions.h"
#include "pilvo/shell/reversal_records.h"
#include "framework/establishment_choice.h"
#include "framework/establishments.h"
#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/tools.h"
#include "platform/db/statement.h"
#include "platform/db/query.h"

using namespace qor;
using namespace qor::pilvo;
using qor::testing::TestDatabase;

namespace {

// Three establishments in budget accounting (0750004D an annex without documents of 0750002B), one
// that is not; user 1 has profile 1 (special, restricted to service 3) on 0750001A and profile 2 on
// 0750002B; user 2 has profile 1 on 0750002B; user 3 has a profile granting no line of the program.
class Base : public ::testing::Test {
  protected:
    // Opened anew for each test and separate from the connection of any TdmMain a test creates, so
    // reading through it shows what that module has really committed.
    std::unique_ptr<db::Connection> c = TestDatabase::Instance().ConnectApp();

    static void SetUpTestSuite() {
        // This local connection hides the member of the same name, which a static function cannot
        // use: no fixture object exists yet.
        auto c = TestDatabase::Instance().ConnectApp();
        // With the checks off, the tables can be emptied in any order. They come back on before
        // the inserts, so a new row here must follow the rows it refers to.
        c->Execute("SET FOREIGN_KEY_CHECKS = 0");
        for (const char* t : {"DONNE_ACCES", "ACCEDE", "UTILISATEURS", "PROFILS", "SACD_SANS_PJ", "ETABLISSEMENTS",
                              "PROFILS_POUR_SERVICES", "SERVICES", "SERVICES_REFERENCES", "OPERATIONS", "OPERATIONS_BI",
                              "VERSIONS_EPCP", "SRH", "BUDGETS_ANNEXES"})
            c->Execute(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t));
        c->Execute("SET FOREIGN_KEY_CHECKS = 1");
        // The SIRET is filled, null and empty in turn, and 0750003C alone has COMPTA_BUD at 'N';
        // the loading and choice tests rest on these differences.
        c->Execute(
            "INSERT INTO ETABLISSEMENTS (ETABLISSEMENT_ID, ETAB_ID, AGENCE_ID, PATRONYME, COMPTA_BUD, EPCP, SIRET, "
            "TYPE_STRUCTURE, PAIEMENT_EX_ANT) VALUES "
            "('0750001A', 1, '0750001A', 'LYCEE CONDORCET', 'O', 'O', '12345678900012', 1, 'E'), "
            "('0750002B', 2, '0750001A', 'COLLEGE BALZAC - ANNEXE', 'O', 'N', NULL, 1, NULL), "
            "('0750003C', 3, '0750001A', 'COLLEGE HORS CB', 'N', 'N', NULL, 1, NULL), "
            "('0750004D', 4, '0750001A', 'SRH BALZAC', 'O', 'N', '', 3, NULL)");
        c->Execute("INSERT INTO SACD_SANS_PJ (SACD_ID, ETABLISSEMENT_ID) VALUES ('0750004D', '0750002B')");
        // The main budget's name here, COLLEGE BALZAC, differs on purpose from the PATRONYME of
        // 0750002B, so the loading test can tell which of the two is read as the support's name.
        c->Execute("INSERT INTO BUDGETS_ANNEXES (BUDGET_ANNEXE, BUDGET_PRINCIPAL, PATRONYME_PRINCIPAL, ACTIVITE_CODE) "
                   "VALUES ('0750004D', '0750002B', 'COLLEGE BALZAC', 'FC')");
        c->Execute("INSERT INTO PROFILS (PROFIL_ID, LIBELLE, SPECIAL) VALUES (1, 'Ordonnateur', 'o'), (2, 'Lecture', 'N'), "
                   "(3, 'Autre programme', 'N')");
        c->Execute("INSERT INTO UTILISATEURS (UTILISATEUR_ID, NOM) VALUES (1, 'DUPONT'), (2, 'MARTIN'), (3, 'LEGER')");
        // Restriction 7 for user 1 leads to service 3 through PROFILS_POUR_SERVICES. User 2 has no
        // row for 0750001A, which the restriction test uses as its case without access.
        c->Execute("INSERT INTO ACCEDE (UTILISATEUR_ID, ETABLISSEMENT_ID, PROFIL_ID, RESTRICTION_SERVICE_ID, "
                   "RESTRICTION_DOMAINE_ID) VALUES (1, '0750001A', 1, 7, NULL), (1, '0750002B', 2, NULL, NULL), "
                   "(1, '0750003C', 1, NULL, NULL), (2, '0750002B', 1, NULL, NULL), (3, '0750001A', 3, NULL, NULL)");
        // LIGNES_MENUS is not filled here: the base must already hold this line, otherwise the
        // SELECT inserts nothing, no error is raised, and profile 1 opens no establishment.
        c->Execute("INSERT INTO DONNE_ACCES (PROFIL_ID, LIGNE_MENU_ID, NIVEAU_ACCES) "
                   "SELECT 1, LIGNE_MENU_ID, 1 FROM LIGNES_MENUS WHERE NAME = 'ActionEngagements' AND MODULE_ID = 1");
        // Access level 0 is enough for an establishment to be offered: user 1 gets 0750002B
        // through this profile.
        c->Execute("INSERT INTO DONNE_ACCES (PROFIL_ID, LIGNE_MENU_ID, NIVEAU_ACCES) "
                   "SELECT 2, LIGNE_MENU_ID, 0 FROM LIGNES_MENUS WHERE NAME = 'ActionVisuBudget' AND MODULE_ID = 1");
        c->Execute("INSERT INTO DONNE_ACCES (PROFIL_ID, LIGNE_MENU_ID, NIVEAU_ACCES) "
                   "SELECT 3, LIGNE_MENU_ID, 1 FROM LIGNES_MENUS WHERE MODULE_ID = 2 LIMIT 1");
        c->Execute("INSERT INTO SERVICES_REFERENCES (SERVICE_REFERENCE_ID, ETABLISSEMENT_ID, CODE) VALUES "
                   "(1, '0750001A', 'AP'), (2, '0750001A', 'ALO')");
        // Two services exist but restriction 7 names just service 3, so a count of 1 shows that
        // the condition filters and a count of 2 that it does not.
        c->Execute("INSERT INTO SERVICES (SERVICE_ID, SERVICE_REFERENCE_ID, UTILISATION) VALUES (3, 1, 'D'), (4, 2, 'D')");
        c->Execute("INSERT INTO PROFILS_POUR_SERVICES (RESTRICTION_SERVICE_ID, SERVICE_ID) VALUES (7, 3)");
        // This provisional operation goes with the budgetProvisoire flag expected for 0750001A;
        // 0750004D has none and is expected without it.
        c->Execute("INSERT INTO OPERATIONS (OPERATION_ID, ETABLISSEMENT_ID, ORIGINE) VALUES (5, '0750001A', 'I')");
        c->Execute("INSERT INTO OPERATIONS_BI (OPERATION_ID, PROVISOIRE_EXECUTOIRE) VALUES (5, 'P')");
        // Two versions for one establishment: the loading test expects 8 to be chosen, the one in
        // state 'S'.
        c->Execute("INSERT INTO VERSIONS_EPCP (VERSION_EPCP_ID, ETABLISSEMENT_ID, ETAT) VALUES (3, '0750001A', 'V'), "
                   "(8, '0750001A', 'S')");
        c->Execute("INSERT INTO SRH (SRH_ID, ETABLISSEMENT_ID) VALUES (12, '0750001A')");
    }
    // The counters are stored in the base and outlive a test, so they go back to 0 before each
    // one.
    void SetUp() override { c->Execute("UPDATE ETABLISSEMENTS SET NB_UTIL_PILVO = 0, NB_UTIL_VURE = 0"); }

    // The services a user sees through his service restriction.
    int servicesVus(const TRestrictions& r) {
        // The always true condition lets the fragment start with AND.
        QString sql = QStringLiteral("SELECT COUNT(*) FROM SERVICES S WHERE 1 = 1");
        // The text put here must vanish: with the flag at true the fragment is replaced, and if it
        // were appended to instead, the statement would not parse.
        QString fragment = QStringLiteral("ignored");
        // The spaces around the column name are accepted, while anything that is not a column name
        // is refused.
        r.RestrictionServiceSQL(QStringLiteral(" S.SERVICE_ID "), true, fragment);
        db::Query q(c.get(), sql + fragment);
        // The fragment carries parameters, not values, so they must be bound once the statement
        // has its final text and before it is opened.
        r.Lier(q);
        q.Open();
        return static_cast<int>(q.Fields(0).AsInteger());
    }
};

}  // namespace

TEST_F(Base, RestrictionsAreReadAndTheirConditionsBound) {
    const TRestrictions r = TRestrictions::Charger(*c, 1, QStringLiteral("0750001A"));
    EXPECT_EQ(r.ProfilId(), 1);
    EXPECT_TRUE(r.Special());  // "o" counts as "O"
    EXPECT_TRUE(r.HasRestrictionService());
    EXPECT_FALSE(r.HasRestrictionDomaine());  // a null restriction is none
    EXPECT_EQ(servicesVus(r), 1);

    // No access row: profile -1, restricted everywhere, and the condition lets nothing through.
    const TRestrictions aucun = TRestrictions::Charger(*c, 2, QStringLiteral("0750001A"));
    EXPECT_EQ(aucun.ProfilId(), -1);
    EXPECT_EQ(aucun.RestrictionServiceId(), -1);
    EXPECT_TRUE(aucun.HasRestrictionActivite());
    EXPECT_EQ(servicesVus(aucun), 0);

    // The establishment reaches the statement as a value: quotes in it carry no meaning.
    const TRestrictions hostile = TRestrictions::Charger(*c, 1, QStringLiteral("0750001A\" OR \"1\"=\"1"));
    EXPECT_EQ(servicesVus(hostile), 0);

    // Without the flag the condition follows the caller's text; the column must be a column name.
    QString texte = QStringLiteral("WHERE ");
    // The user has no domain restriction, yet the condition is written all the same. With the flag
    // at false it is added after the WHERE already in the text.
    r.RestrictionDomaineSQL(QStringLiteral("D.DOMAINE_ID"), false, texte);
    EXPECT_TRUE(texte.startsWith(QStringLiteral("WHERE D.DOMAINE_ID IN (SELECT PDO.DOMAINE_ID ")));
    // With the flag at true the former text is dropped: the result starts with AND, not with the
    // WHERE left by the call above.
    r.RestrictionChapitreSQL(QStringLiteral("CH.CHAPITRE_REFERENCE_ID"), true, texte);
    EXPECT_TRUE(texte.startsWith(QStringLiteral("AND CH.CHAPITRE_REFERENCE_ID IN (")));
    r.RestrictionActiviteSQL(QStringLiteral("A.ACTIVITE_ID"), true, texte);
    EXPECT_TRUE(texte.endsWith(QStringLiteral(" OR ( A.UTILISATION = 'A') ) )")));
    // The column goes into the SQL as text and cannot be bound, so an expression that closes the
    // parenthesis is refused with an exception.
    EXPECT_THROW(r.RestrictionServiceSQL(QStringLiteral("1) OR (1"), true, texte), std::invalid_argument);
    // -1 is kept in the list like any other identifier.
    EXPECT_EQ(ListeIdentifiants({3, -1, 12}), QStringLiteral("3,-1,12"));
}

TEST_F(Base, EstablishmentIsLoadedWithItsFlags) {
    const auto e = ChargerEtablissement(*c, QStringLiteral("0750001A"));
    ASSERT_TRUE(e);
    EXPECT_EQ(e->etabId, 1);
    EXPECT_EQ(e->patronyme, QStringLiteral("LYCEE CONDORCET"));
    // The 14 digits are stored without spaces and come back grouped by 3, 3, 3 and 5.
    EXPECT_EQ(e->siret, QStringLiteral("123 456 789 00012"));
    EXPECT_TRUE(e->epcp);
    EXPECT_TRUE(e->budgetProvisoire);
    EXPECT_EQ(e->versionEpcpId, 8);
    EXPECT_EQ(e->srhId, 12);
    // The insert gives no value for this field or the next; they load as 'N' and -1.
    EXPECT_EQ(e->comptaGene, QLatin1Char('N'));
    EXPECT_EQ(e->ministereId, -1);

    const auto annexe = ChargerEtablissement(*c, QStringLiteral("0750004D"));
    ASSERT_TRUE(annexe);
    // An empty SIRET stays empty and gets no grouping spaces.
    EXPECT_EQ(annexe->siret, QString());
    EXPECT_EQ(annexe->support, QStringLiteral("0750002B"));
    // The name comes from the support's own row in ETABLISSEMENTS, not from PATRONYME_PRINCIPAL in
    // BUDGETS_ANNEXES, which says COLLEGE BALZAC.
    EXPECT_EQ(annexe->supportPatronyme, QStringLiteral("COLLEGE BALZAC - ANNEXE"));
    EXPECT_EQ(annexe->activiteCodeAnnexe, QStringLiteral("FC"));
    EXPECT_FALSE(annexe->budgetProvisoire);
    EXPECT_EQ(annexe->versionEpcpId, -1);
    EXPECT_EQ(annexe->srhId, -1);
    // An unknown code gives an empty result, not an establishment with default values, so callers
    // must test it before use.
    EXPECT_FALSE(ChargerEtablissement(*c, QStringLiteral("9999999Z")));
}

// Under Pilvo's description a typed amount's minus sign is dropped: "-20" reads as 20.
TEST(Description, AmountsReadWithoutTheirMinusSign) {
    // The description is global to the process, so it is put back at the end for the tests that
    // follow.
    const ProgramDescription avant = currentProgram();
    setCurrentProgram(Program());
    // The space between the thousands goes as well as the sign; the decimal comma stays.
    EXPECT_EQ(NettoyerMontant(QStringLiteral("-1 234,50")), QStringLiteral("1234,50"));
    EXPECT_EQ(StrToMontant(QStringLiteral("-20")), Currency::fromUnits(20));
    setCurrentProgram(avant);
}

// The framework's establishment choice under Pilvo's description: its module, its accounting flag
// and its order by code.
TEST_F(Base, EstablishmentsOfferedAreThoseWithALineOfTheProgram) {
    setCurrentProgram(Program());
    TdmMain dm;
    dm.OpenConnection(TestDatabase::Instance().AppParams());
    // EtablissementsProposes takes nothing but the user, so the data module it queries has to be
    // registered globally first.
    SetDmMain(&dm);
    auto ids = [](int user) {
        QStringList v;
        for (const auto& e : EtablissementsProposes(user)) v << e.id;
        return v.join(QLatin1Char(' '));
    };
    EXPECT_EQ(ids(1), QStringLiteral("0750001A 0750002B"));  // 0750003C keeps no budget accounting
    EXPECT_EQ(ids(2), QStringLiteral("0750002B"));
    EXPECT_EQ(ids(3), QString());  // his profile grants lines of another program only
    // The module is a local variable: the global pointer is cleared before it is closed and
    // destroyed, so that nothing later reaches a dead object.
    SetDmMain(nullptr);
    dm.CloseConnection();
}

// On a previous year's base the choice counts Pilvo's sessions (never below 0) and refuses, with
// Pilvo's text, an annex whose support is in the financial statement; the current year's base counts
// nothing and refuses nothing.
TEST_F(Base, APreviousYearsBaseCountsPilvoSessionsAndRefusesAnEstablishmentInTheStatement) {
    setCurrentProgram(Program());
    ScriptedMessageDialog box;
    // While this scope lasts, messages go to the scripted dialog, where the test can read them,
    // instead of waiting for a user.
    ScopedMessageDialog scope(box);
    TdmMain dm;
    dm.OpenConnection(TestDatabase::Instance().AppParams());
    SetDmMain(&dm);
    // Read through the fixture's connection, not the module's, so a count shows here once it is
    // visible to other sessions.
    auto compteur = [&](const char* id) {
        return db::ScalarInteger(*c, QStringLiteral("SELECT NB_UTIL_PILVO FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = :e"),
                                 {{QStringLiteral("e"), QString::fromLatin1(id)}});
    };
    // This flag is global too: it is saved here and restored at the end of the test.
    const bool avant = ExerciceCourant;
    ExerciceCourant = false;
    // The first code is the establishment being left, the second the one entered. With an empty
    // first code nothing is counted down.
    ChangerCompteurUtilisateurs(dm, QString(), QStringLiteral("0750002B"));
    ChangerCompteurUtilisateurs(dm, QString(), QStringLiteral("0750002B"));  // a second workstation
    EXPECT_EQ(compteur("0750002B"), 2);
    // A change of establishment moves one session: 0750002B goes from 2 to 1 and 0750001A from 0
    // to 1.
    ChangerCompteurUtilisateurs(dm, QStringLiteral("0750002B"), QStringLiteral("0750001A"));
    EXPECT_EQ(compteur("0750002B"), 1);
    EXPECT_EQ(compteur("0750001A"), 1);
    EXPECT_TRUE(MajCompteurUtilisateurs(dm, QStringLiteral("0750001A"), -1));
    // The call before took the counter from 1 to 0. This one finds nothing to take away and says
    // so by returning false.
    EXPECT_FALSE(MajCompteurUtilisateurs(dm, QStringLiteral("0750001A"), -1));  // never below 0

    // The mark is set on the support 0750002B, while the choice below asks for its annex 0750004D:
    // the refusal has to come through the link between them.
    c->Execute("UPDATE ETABLISSEMENTS SET NB_UTIL_VURE = 1 WHERE ETABLISSEMENT_ID = '0750002B'");
    qor::TEtablissement courant;
    courant.Load(QStringLiteral("0750001A"));
    // The choice is given as the displayed text, code first and then the name after a dash.
    EXPECT_FALSE(ValiderChoixEtablissement(QStringLiteral("0750004D-SRH BALZAC"), courant));
    // A refused choice leaves the current establishment as it was.
    EXPECT_EQ(courant.ETABLISSEMENT_ID, QStringLiteral("0750001A"));
    ASSERT_FALSE(box.Messages().empty());
    EXPECT_EQ(box.Last().text, QStringLiteral("Le Compte Financier est en cours d'exécution sur cet établissement. \r\n"
                                              "Pour accéder à la Comptabilité Budgétaire de cet établissement, vous "
                                              "devez sortir du Compte Financier."));

    // NB_UTIL_VURE is still 1 on the support, so the same choice being accepted below is due to
    // this flag alone.
    ExerciceCourant = true;
    ChangerCompteurUtilisateurs(dm, QStringLiteral("0750001A"), QStringLiteral("0750004D"));
    EXPECT_EQ(compteur("0750004D"), 0);
    EXPECT_TRUE(ValiderChoixEtablissement(QStringLiteral("0750004D-SRH BALZAC"), courant));
    EXPECT_EQ(courant.ETABLISSEMENT_ID, QStringLiteral("0750004D"));
    ExerciceCourant = avant;
    SetDmMain(nullptr);
    dm.CloseConnection();
}

// The start's storage check under Pilvo's description: its work-table prefix taken literally and its
// exact names.
TEST_F(Base, MyISAMWorkTablesAreMatchedByExactNameOrLiteralPrefix) {
    setCurrentProgram(Program());
    TdmMain dm;
    dm.OpenConnection(TestDatabase::Instance().AppParams());
    auto admin = TestDatabase::Instance().ConnectAdmin();
    admin->Execute("USE `" + TestDatabase::Instance().Name() + "`");
    // In a LIKE pattern an underscore stands for any character, so wxessai would pass for a w_
    // work table if the prefix were not taken literally. W_ESSAI_MAJ checks that case is ignored,
    // and histo_dbm2 that an exact name is not used as a prefix.
    for (const char* t : {"w_essai", "W_ESSAI_MAJ", "wxessai", "histo_dbm", "histo_dbm2"})
        admin->Execute(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (ID INT) ENGINE=MyISAM").arg(QLatin1String(t)));
    EXPECT_EQ(dm.TablesMyISAMInterdites(), (QStringList{"histo_dbm2", "wxessai"}));
    EXPECT_FALSE(dm.TestInnoDB());
    // Tables outlive the test, so they must be dropped here; this also shows that the check passes
    // again once the two forbidden ones are gone.
    for (const char* t : {"w_essai", "W_ESSAI_MAJ", "wxessai", "histo_dbm", "histo_dbm2"})
        admin->Execute(QStringLiteral("DROP TABLE %1").arg(QLatin1String(t)));
    EXPECT_TRUE(dm.TablesMyISAMInterdites().isEmpty());
    EXPECT_TRUE(dm.TestInnoDB());
    dm.CloseConnection();
}

TEST(PilvoStart, ForcedWorkingDateOnlyInsideTheExercise) {
    // The date used when no argument is given, and also the one kept when a forced date is
    // refused.
    const QDate calculee(2018, 12, 31);
    struct Case {
        QStringList args;
        QDate attendue;
        bool refusee;
    } cases[] = {
        {{}, calculee, false},
        {{"/DATE=01/02/2018"}, QDate(2018, 2, 1), false},
        {{"/DATE=01/02/2019"}, calculee, true},
        {{"/DATE=31/02/2018"}, calculee, true},
        {{"/DATE=demain"}, calculee, true},
        {{"/ANNEE=2018"}, calculee, false},
    };
    // 01/02/2018 is read day first, as 1 February. 01/02/2019 is a real date outside exercise
    // 2018, 31/02/2018 does not exist and "demain" is no date: all three are refused and the
    // computed date stays.
    for (const Case& k : cases) {
        const auto r = TdmMain::DateDeTravailArguments(k.args, calculee, 2018, Program().logPrefix);
        EXPECT_EQ(r.date, k.attendue) << k.args.join(' ').toStdString();
        EXPECT_EQ(r.refusee, k.refusee) << k.args.join(' ').toStdString();
        // A line is logged whenever /DATE= is given, accepted or refused, and none otherwise. The
        // empty list is tested first because args[0] must not be read on it.
        EXPECT_EQ(r.journal.isEmpty(), k.args.isEmpty() || !k.args[0].startsWith("/DATE="));
    }
    EXPECT_EQ(TdmMain::DateDeTravailArguments({"/DATE=01/02/2018"}, calculee, 2018, Program().logPrefix).journal,
              QStringLiteral("PILVO : Date de travail forcée au 01/02/2018"));
}

TEST_F(Base, ReversalRecordsLoadTheirLinks) {
    // The rows are built from literals, so no reversal tables need filling. The names in the first
    // SELECT apply to both rows of the union, whose second part must keep the same order of
    // columns.
    db::Query q(c.get(), QStringLiteral(
                             "SELECT '41 ' AS RECETTE_EXTOURNE_ID, 3 AS NUMERO, 100.5 AS MONTANT_RE, 20 AS MONTANT_REALISE, "
                             "'REF ' AS REFERENCE, 9 AS IMPUTATION_ID_RE, 2 AS COMPTE_ID_RE, 1 AS RECEPTION_ID, "
                             "NULL AS TRANSFERT_ECRITURE_ID, '7067' AS COMPTE_IMPUTATION, 'DUPONT' AS DEBITEUR, "
                             "'P' AS COMPTE_PAR, 0 AS NO_ORDRE, 5 AS NO_BORDEREAU, '77' AS RECETTE_IMPUTATION_ID, "
                             "9 AS IMPUTATION_ID_RI, NULL AS REIMPUTATION_ID, 3 AS SERVICE_ID, 1 AS DOMAINE_ID, "
                             "1 AS ACTIVITE_ID, 2 AS COMPTE_ID, 'AP' AS CODE_SER, '0' AS CODE_DOM, '0' AS CODE_ACT, "
                             "'7067' AS CODE_CPT, 60.25 AS MONTANT_RI, 0 AS MONTANT_REIMPUTE, 'O' AS DEPASSEMENT "
                             "UNION ALL SELECT '42', 4, 10, 0, '', 9, 2, 1, NULL, '7067', '', '', 0, 5, '78', 9, NULL, "
                             "3, 1, 1, 2, 'AP', '0', '0', '7067', 15, 0, 'N'"));
    q.Open();
    TRecetteSaisie recette;
    recette.SetID(QStringLiteral("10"));
    recette.Extournes().ChargerRecettes(q);
    ASSERT_EQ(recette.Extournes().Count(), 2);
    const auto& premier = recette.Extournes().Lien(0);
    // The link has a state of its own, distinct from that of the item it points to: the link is
    // new while the item is modified or unchanged.
    EXPECT_EQ(premier.Etat(), isNew);
    EXPECT_EQ(premier.Extourne()->ID(), QStringLiteral("41"));
    // A filled debtor goes through its tracking setter after the state: the item ends modified.
    EXPECT_EQ(premier.Extourne()->Etat(), isModified);
    // The debtor of the second row is empty, so this item keeps the state it was loaded with.
    EXPECT_EQ(recette.Extournes().Lien(1).Extourne()->Etat(), isUnchanged);
    // Raw amounts count ten-thousandths: 60.25 gives 602500.
    EXPECT_EQ(premier.Ligne()->montant, Currency::fromRaw(602500));
    // 60.25 + 15 = 75.25. With true, the next total leaves out the first link, whose DEPASSEMENT
    // is 'O', and keeps the 15 of the second.
    EXPECT_EQ(recette.Extournes().GetTotal(false), Currency::fromRaw(752500));
    EXPECT_EQ(recette.Extournes().GetTotal(true), Currency::fromRaw(150000));

    recette.reference = QStringLiteral("R1");
    recette.nbPieces = 2;
    // 0 means nothing has changed. The trailing space of "R1 " does not count as a difference, and
    // 752500 is the total of the links loaded above.
    EXPECT_EQ(recette.VerifierConcurrence({QStringLiteral("R1 "), 2, Currency::fromRaw(752500)}), 0);
    // The amount alone differs here, by 0.25, and that is enough for result 1.
    EXPECT_EQ(recette.VerifierConcurrence({QStringLiteral("R1"), 2, Currency::fromRaw(750000)}), 1);
    recette.ordreRecettesId = 4;
    // The reference and the amount differ too, but once the receipt has an ordreRecettesId, result
    // 3 comes before them.
    EXPECT_EQ(recette.VerifierConcurrence({QStringLiteral("R2"), 2, Currency()}), 3);

    // A query without rows: the columns Charger would otherwise need can be left out, as there is
    // no row to read them from.
    db::Query vide(c.get(), QStringLiteral("SELECT 1 AS FOURNISSEUR_ID FROM DUAL WHERE 1 = 0"));
    vide.Open();
    TLiquidation liquidation;
    liquidation.Charger(vide);
    // Loading from an empty result raises no error and leaves the identifier at -1; the
    // concurrency check then answers 2.
    EXPECT_EQ(liquidation.ID(), QStringLiteral("-1"));
    EXPECT_EQ(liquidation.VerifierConcurrence({}), 2);
}
