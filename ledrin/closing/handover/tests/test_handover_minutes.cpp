// The handover minutes' checks and their validation against the real server: the cash offices (asked
// for a change of accountant, refused for a change of map), the group's members listed, the documents
// still to print as a table of their seven codes, the A.F.C.M. registration, a check meeting a
// database error refusing, the validation of an opening, of a member, of the agency's group (and of
// no other agency's), the incoming accountant named, and read-only access refused.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <thread>

#include "db/testing/books_balanced.h"
#include "db/testing/test_database.h"
#include "ledrin/closing/handover/handover_minutes.h"
#include "ledrin/closing/handover/tests/support_handover.h"
#include "ledrin/ledger/accounting_entries.h"
#include "ledrin/ledger/session_validation.h"
#include "pilvo/expenses/tests/lock_wait.h"
#include "platform/report/report.h"
#include "platform/report/report_output.h"

using namespace handover_test;
using namespace qor::ledrin::handover;

namespace {

// Fixture for the minutes' tests. Each test starts from a base prepared afresh and ends with the
// balance check of TearDown. The services get callbacks in place of dialogs, which append to the
// three lists below, so a test can check both the result and the messages shown. The lists build
// up during a test: a loop over cases has to clear them before it counts messages or reads the
// first one.
class Minutes : public ::testing::Test {
  protected:
    void SetUp() override {
        PreparerBase();
        // The registration number is one of the conditions for printing. It is filled in here so
        // that a test of another check is not refused for want of it.
        Sql("UPDATE AGENCES SET NO_AFCM = 'A-1', INSCRIT_AFCM = 'O' WHERE AGENCE_ID = '0750001A'");
    }
    // Uses a connection of its own, which sees what the test committed and not what the fixture's
    // workstation might still hold in an open transaction.
    void TearDown() override {
        auto c = qor::testing::TestDatabase::Instance().ConnectApp();
        qor::testing::ExpectBooksBalanced(*c);
    }
    // Builds a dialog that answers every question with reponse. The callbacks hold a pointer to
    // the fixture, so a service given this dialog must not outlive the test.
    DialoguePV Dialogue(bool reponse = false) {
        DialoguePV d;
        // reponse is captured by copy because the callback runs after this method has returned.
        d.confirmer = [this, reponse](const QString& t) {
            questions << t;
            return reponse;
        };
        d.avertir = [this](const QString& t) { avertissements << t; };
        d.informer = [this](const QString& t) { informations << t; };
        return d;
    }
    // A handover under way with every document printed.
    static void Passation(int id, const char* etab, const char* motif, const char* validee = "N",
                          const char* flags = "O") {
        // One letter fills the flags of the five documents and of the minutes themselves, so by
        // default PV_REMISE is already 'O'. A test that needs unprinted minutes updates that
        // column afterwards. PASS_GRP_TERM is not given and takes the table's default, which the
        // tests below read back as 'N'.
        Sql(QStringLiteral("INSERT INTO PASSATIONS (PASSATION_ID, ETABLISSEMENT_ID, MOTIF, DATE_REMISE_SERVICE, "
                           "COMPTABLE_ENTRANT, VALIDEE, BALANCE_GENERALE, BALANCE_INACTIVE, INVENTAIRE, PV_CAISSE, "
                           "CONCORDANCE, PV_REMISE) VALUES (%1, '%2', '%3', '2018-06-20 09:30:00', 'MME ENTRANTE', '%4', "
                           "'%5', '%5', '%5', '%5', '%5', '%5')")
                .arg(id)
                .arg(QString::fromLatin1(etab))
                .arg(QString::fromLatin1(motif))
                .arg(QString::fromLatin1(validee))
                .arg(QString::fromLatin1(flags)));
    }
    // Adds a cash office not yet closed: VALIDATION_CLOTURE 'N' is what the checks look for. The
    // static counter gives 990001, 990002 and so on for the whole run, so two calls on the same
    // base do not clash on the identifier.
    static void Regie(const char* etab) {
        static int n = 0;
        Sql(QStringLiteral("INSERT INTO HABILITATIONS_REGIES (HABILITATION_VAVUV_ID, ETABLISSEMENT_ID, TYPE_HABILITATION_ID, "
                           "VALIDATION_CLOTURE) VALUES (%1, '%2', 'RR', 'N')")
                .arg(990000 + (++n))
                .arg(QString::fromLatin1(etab)));
    }
    QStringList questions, avertissements, informations;
    // The workstation whose data module the services share. A test with two users builds a second
    // one, with its own connection.
    Poste poste;
};

// The reason for the handover decides what an open cash office does. For 'C' and 'O' the user is
// asked, and it is the answer false that lets the printing go on: {"C", false} is accepted, {"C",
// true} is refused. For 'A' there is no question, just an information and a refusal.
TEST_F(Minutes, OpenCashOfficesAreAskedAboutOrRefused) {
    // Declared once, outside the loop: the loop empties PASSATIONS alone, so the same open office
    // serves the four cases.
    Regie(kCollege);
    struct Cas {
        const char* motif;
        bool reponse;
        bool attendu;
        int questions, informations;
    };
    for (const Cas& c : {Cas{"C", false, true, 1, 0}, Cas{"C", true, false, 1, 0}, Cas{"O", false, true, 1, 0},
                         Cas{"A", false, false, 0, 1}}) {
        // The previous case's row has to go: identifier 1 is used again, and the query on
        // PV_REMISE below has no WHERE and expects a single row.
        Sql("DELETE FROM PASSATIONS");
        Passation(1, kCollege, c.motif);
        questions.clear();
        informations.clear();
        TdmPVRemiseService rg(*poste.dm, College(), Dialogue(c.reponse));
        // Through the printing checks, whose first is the cash offices'.
        const bool ok = rg.ControlerAvantImpression();
        EXPECT_EQ(ok, c.attendu) << c.motif << c.reponse;
        EXPECT_EQ(questions.size(), c.questions) << c.motif;
        EXPECT_EQ(informations.size(), c.informations) << c.motif;
        if (!ok) {
            // The row was inserted with 'O', so reading 'N' shows that a refusal also sends the
            // minutes back to be printed.
            EXPECT_EQ(Texte("SELECT PV_REMISE FROM PASSATIONS"), "N") << c.motif;
        }
    }
    // The last case is the change of map, and the lists are cleared at the start of a case, so its
    // information is still there after the loop.
    EXPECT_TRUE(informations.join(QString()).contains(QStringLiteral("Les régies doivent être clôturées.")));
}

TEST_F(Minutes, CashOfficesOfAnotherAgencyAreNotTheAgencysConcern) {
    // These two rows are not deleted at the end of the test, so they may already exist when it
    // runs again or when another test adds them: IGNORE accepts that.
    Sql("INSERT IGNORE INTO AGENCES (AGENCE_ID) VALUES ('0690001X')");
    Sql("INSERT IGNORE INTO ETABLISSEMENTS (ETABLISSEMENT_ID, ETAB_ID, AGENCE_ID, PATRONYME, COMPTA_GENE) VALUES "
        "('0690001X', 69, '0690001X', 'AUTRE AGENCE', 'O')");
    Sql("DELETE FROM HABILITATIONS_REGIES WHERE ETABLISSEMENT_ID = '0690001X'");
    Sql("INSERT INTO HABILITATIONS_REGIES (HABILITATION_VAVUV_ID, ETABLISSEMENT_ID, TYPE_HABILITATION_ID, "
        "VALIDATION_CLOTURE) VALUES (999999, '0690001X', 'RR', 'N')");
    // The reason 'A' is the strict one, where an open office refuses outright. Acceptance
    // therefore shows that the other agency's open office was not counted.
    Passation(1, kAgence, "A");
    TdmPVRemiseService dm(*poste.dm, Agence(), Dialogue());
    EXPECT_TRUE(dm.ControlerAvantImpression());
    Regie(kCollege);  // one of its own group
    // The same service object accepted a moment ago: the check reads the offices again at each
    // call and does not keep its first answer.
    EXPECT_FALSE(dm.ControlerAvantImpression());
    // Removed here so that an open office of the other agency does not stay behind for later
    // tests.
    Sql("DELETE FROM HABILITATIONS_REGIES WHERE ETABLISSEMENT_ID = '0690001X'");
}

// Each case starts from a handover with its documents printed, then makes one document wanting.
// The refusal must list that document in its warning and send the minutes back to 'N'. The first
// case changes nothing and must be accepted, which shows that the refusals come from what each
// case changes.
TEST_F(Minutes, DocumentsStillToPrint) {
    struct Cas {
        const char* nom;
        // Run after the handover has been inserted, so that its UPDATE on PASSATIONS finds a row
        // to change.
        std::function<void()> preparer;
        const char* titre;  // the line the warning must hold, empty: accepted
    };
    const Cas cas[] = {
        {"all printed", [] {}, ""},
        {"general balance printed before the date changed",
         [] { Ecriture(kCollege, 1, 4, "10"); Sql("UPDATE PASSATIONS SET BALANCE_GENERALE = 'N'"); },
         "Balance des comptes de valeurs générales"},
        {"inactive balance", [] { Ecriture(kCollege, 3, 8, "10", "CF", QLatin1Char('I')); Sql("UPDATE PASSATIONS SET BALANCE_INACTIVE = 'N'"); },
         "Balance des comptes de \u00a0\u00a0\u00a0\u00a0\u00a0valeurs inactives"},
        {"inventory", [] { Ecriture(kCollege, 6, 4, "10"); Sql("UPDATE PASSATIONS SET INVENTAIRE = 'N'"); },
         "Inventaire des approvisionnements"},
        {"concordance", [] { Sql("UPDATE PASSATIONS SET CONCORDANCE = 'N'"); }, "Etat de concordance"},
        {"unbalanced SJUST development",
         [] {
             // The development is marked unprinted and its single line has a debit of 5 against a
             // credit of 0, so its lines differ by 5.
             Sql(QStringLiteral("INSERT INTO DEVELOPPEMENTS (DEVELOPPEMENT_ID, COMPTE_CG_ID, EDITE) VALUES (1, %1, 'N')")
                     .arg(Compte(kCollege, 4)));
             Sql("INSERT INTO LIGNES_DEVELOPPEMENTS (LIGNE_DEVELOPPEMENT_ID, DEVELOPPEMENT_ID, DEBIT, CREDIT) VALUES "
                 "(1, 1, 5, 0)");
             // Accounts 4 and 1 change places between the two entries of 1, which brings both
             // accounts back to 0.
             Ecriture(kCollege, 4, 1, "1");
             Ecriture(kCollege, 1, 4, "1");  // nil balance: only the unbalanced lines tell
         },
         "Développements de soldes de comptes"},
        {"title development to print again",
         [] {
             // The entry of 12 matches the title line added below, 3 titles at 4 each. The amounts
             // agree, so it is EDITE 'N' that makes the development one to print.
             Ecriture(kCollege, 3, 8, "12", "CF", QLatin1Char('I'));
             Sql(QStringLiteral("INSERT INTO DEVELOPPEMENTS_TITRES (DEVELOPPEMENT_TITRE_ID, COMPTE_CG_ID, EDITE) VALUES "
                                "(1, %1, 'N')")
                     .arg(Compte(kCollege, 3)));
             Sql("INSERT INTO LIGNES_DEVELOPPEMENTS_TITRES (LIGNE_DEVELOPPEMENT_TITRE_ID, DEVELOPPEMENT_TITRE_ID, NOMBRE, "
                 "VALEUR_UNITAIRE) VALUES (1, 1, 3, 4)");
         },
         "Développements des comptes de \u00a0\u00a0\u00a0\u00a0\u00a0valeurs inactives"},
    };
    for (const Cas& c : cas) {
        // Clears the entries, developments and handover left by the previous case. The
        // registration number has to be set again afterwards, because SetUp ran just once for the
        // whole table.
        PreparerBase();
        Sql("UPDATE AGENCES SET NO_AFCM = 'A-1' WHERE AGENCE_ID = '0750001A'");
        Passation(1, kCollege, "C");
        c.preparer();
        avertissements.clear();
        TdmPVRemiseService dm(*poste.dm, College(), Dialogue());
        const bool ok = dm.ControlerAvantImpression();
        const QString texte = avertissements.join(QLatin1Char('|'));
        // An empty title means the case must be accepted, so the checks on the refusal are
        // skipped.
        if (!*c.titre) {
            EXPECT_TRUE(ok) << c.nom << texte.toStdString();
            continue;
        }
        EXPECT_FALSE(ok) << c.nom;
        // The missing documents come in one warning: this heading, then one line per document,
        // opened by a carriage return and a dash. The test looks for its own title among those
        // lines and does not compare the whole text, so other documents may be listed beside it.
        EXPECT_TRUE(texte.startsWith(QStringLiteral("Les documents suivants sont à éditer :"))) << c.nom;
        EXPECT_TRUE(texte.contains(QStringLiteral("\r   - ") + QString::fromUtf8(c.titre))) << c.nom << texte.toStdString();
        EXPECT_EQ(Texte("SELECT PV_REMISE FROM PASSATIONS"), "N") << c.nom;
    }
}

TEST_F(Minutes, CashMinutesOfTheAgencyMustAgreeWithTheCash) {
    Passation(1, kAgence, "C");
    // The agency has 100.60 booked in cash and nothing counted. The cash minutes are flagged as
    // printed, yet they are asked for: the flag is not enough when the count disagrees with the
    // balance.
    Ecriture(kAgence, 1, 2, "100.60");
    TdmPVRemiseService dm(*poste.dm, Agence(), Dialogue());
    EXPECT_FALSE(dm.ControlerAvantImpression());
    EXPECT_TRUE(avertissements.join(QString()).contains(QStringLiteral("PV de caisse et de portefeuille")));
    // Two pieces of one denomination and three of another, which together must make the 100.60
    // booked for the check to accept.
    Sql("INSERT INTO PVCAISSE (ETABLISSEMENT_ID, NUMERAIRE_ID, AGENCE_ID, NOMBRE) VALUES "
        "('0750001A', 4, '0750001A', 2), ('0750001A', 11, '0750001A', 3)");
    // The refusal above put the minutes back to 'N'. Restoring the flag leaves the cash count as
    // the difference between the two checks.
    Sql("UPDATE PASSATIONS SET PV_REMISE = 'O'");
    avertissements.clear();
    EXPECT_TRUE(dm.ControlerAvantImpression()) << avertissements.join(QLatin1Char('|')).toStdString();
}

TEST_F(Minutes, AfcmRegistrationAndADatabaseErrorRefuse) {
    Passation(1, kCollege, "C");
    // A blank, not an empty value or NULL: a number made of spaces counts as not filled in.
    Sql("UPDATE AGENCES SET NO_AFCM = ' ' WHERE AGENCE_ID = '0750001A'");
    TdmPVRemiseService dm(*poste.dm, College(), Dialogue());
    EXPECT_FALSE(dm.ControlerAvantImpression());
    // value(0) returns an empty string when no warning was given, so a missing message fails the
    // comparison instead of reading outside the list.
    EXPECT_EQ(avertissements.value(0), "Vous devez renseigner les informations de l'inscription AFCM.");
    Sql("UPDATE AGENCES SET NO_AFCM = 'A-1' WHERE AGENCE_ID = '0750001A'");
    // Put back to 'O' so that the 'N' read at the end can come from the second refusal alone.
    Sql("UPDATE PASSATIONS SET PV_REMISE = 'O'");
    // The checks cannot read the cash offices: they refuse, never accept.
    auto admin = qor::testing::TestDatabase::Instance().ConnectAdminOnBase();
    // Without its table the query on the cash offices fails on the server, which is how the test
    // brings about a real database error.
    admin->Execute(QStringLiteral("RENAME TABLE HABILITATIONS_REGIES TO HABILITATIONS_REGIES_X"));
    avertissements.clear();
    const bool ok = dm.ControlerAvantImpression();
    // The name is restored before the expectations, since the tests that follow need the table.
    admin->Execute(QStringLiteral("RENAME TABLE HABILITATIONS_REGIES_X TO HABILITATIONS_REGIES"));
    EXPECT_FALSE(ok);
    EXPECT_EQ(avertissements.value(0), "Une erreur est survenue lors du contrôle de la clôture des régies.");
    EXPECT_EQ(Texte("SELECT PV_REMISE FROM PASSATIONS"), "N");
}

// Opening the agency's validation requires its members' handovers to be validated. The college's
// is, so it is not listed. The member 0750003S has no handover at all here and is listed like one
// not yet validated.
TEST_F(Minutes, TheAgencyWaitsForItsMembers) {
    Passation(1, kAgence, "C");
    Passation(2, kCollege, "C", "O");
    TdmAssistPVRemiseService dm(*poste.dm, Agence(), Dialogue());
    EXPECT_EQ(dm.PreparerValidation(true), OuvertureValidation::Refusee);
    EXPECT_EQ(avertissements.value(0),
              "La passation de service des établissements jumelés suivants doit être validée :\r   * 0750003S - SRH VOLTAIRE");
    // Two rows exist, hence the WHERE. Being refused at this stage also sends the agency's own
    // minutes back to be printed.
    EXPECT_EQ(Texte("SELECT PV_REMISE FROM PASSATIONS WHERE PASSATION_ID = 1"), "N");
}

// The order matters: the member validates first, because the agency's validation waits for its
// members. A member's validation marks its own handover; the agency's then closes the whole group.
TEST_F(Minutes, ValidationOfAMemberThenOfTheAgencysGroup) {
    Sql("INSERT IGNORE INTO AGENCES (AGENCE_ID) VALUES ('0690001X')");
    Sql("INSERT IGNORE INTO ETABLISSEMENTS (ETABLISSEMENT_ID, ETAB_ID, AGENCE_ID, PATRONYME, COMPTA_GENE) VALUES "
        "('0690001X', 69, '0690001X', 'AUTRE AGENCE', 'O')");
    Passation(1, kAgence, "C");
    Passation(2, kCollege, "C");
    Passation(3, kAnnexe, "C", "O");
    Passation(4, "0690001X", "C", "O");  // another agency's member, validated
    {
        // The argument says whether the user may write. With false the opening answers read-only,
        // although the same handover opens for validation just below.
        TdmAssistPVRemiseService ro(*poste.dm, College(), Dialogue());
        EXPECT_EQ(ro.PreparerValidation(false), OuvertureValidation::LectureSeule);
        TdmAssistPVRemiseService college(*poste.dm, College(), Dialogue());
        ASSERT_EQ(college.PreparerValidation(true), OuvertureValidation::Ouverte) << avertissements.join(QLatin1Char('|')).toStdString();
        const auto r = college.ValiderPassation();
        EXPECT_TRUE(r.validee) << r.message.toStdString();
    }
    // Each group reads identifier, VALIDEE, PASS_GRP_TERM. "2ON" is the college, now validated in
    // a group still open, and "1NN" the agency, not touched by its member's validation.
    EXPECT_EQ(Texte("SELECT GROUP_CONCAT(CONCAT(PASSATION_ID, VALIDEE, PASS_GRP_TERM) ORDER BY PASSATION_ID) FROM PASSATIONS"),
              "1NN,2ON,3ON,4ON");
    // Validating the change puts the incoming accountant in the establishment's record.
    EXPECT_EQ(Texte("SELECT COMPTABLE FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = '0750002B'"), "MME ENTRANTE");
    TdmAssistPVRemiseService agence(*poste.dm, Agence(), Dialogue());
    ASSERT_EQ(agence.PreparerValidation(true), OuvertureValidation::Ouverte) << avertissements.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(agence.ValiderPassation().validee);
    // The group's three rows go to "OO", while row 4 stays "4ON": it was validated and open like
    // rows 2 and 3, but belongs to another agency.
    EXPECT_EQ(Texte("SELECT GROUP_CONCAT(CONCAT(PASSATION_ID, VALIDEE, PASS_GRP_TERM) ORDER BY PASSATION_ID) FROM PASSATIONS"),
              "1OO,2OO,3OO,4ON");
    EXPECT_EQ(Texte("SELECT COMPTABLE FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = '0750001A'"), "MME ENTRANTE");
    Sql("DELETE FROM PASSATIONS WHERE PASSATION_ID = 4");
}

TEST_F(Minutes, AMemberPrintingWhileTheAgencyClosesTheGroupWaitsAndIsCounted) {
    // The college prints and validates its minutes on a second workstation while the agency's
    // validation holds the group: the college waits, the agency sees it unvalidated and closes
    // nothing; once the college is validated the agency closes the whole group.
    Passation(1, kAgence, "C");
    Passation(2, kCollege, "C");
    Passation(3, kAnnexe, "C", "O");
    // The college's minutes start unprinted, so that the second workstation has both to print and
    // to validate them.
    Sql("UPDATE PASSATIONS SET PV_REMISE = 'N' WHERE PASSATION_ID = 2");
    Poste autre;
    auto admin = qor::testing::TestDatabase::Instance().ConnectAdminOnBase();
    bool controle = false, valide = false;
    std::thread t;
    TdmAssistPVRemiseService agence(*poste.dm, Agence(), Dialogue());
    // The probe runs inside ValiderPassation, while the agency holds the group. Starting the
    // college's thread from there ensures that the two operations overlap.
    agence.sonde = [&] {
        t = std::thread([&] {
            // The second thread gets a dialog without callbacks, so it does not write to the
            // fixture's lists while the main thread uses them.
            TdmAssistPVRemiseService college(*autre.dm, College(), DialoguePV{});
            controle = college.ControlerAvantImpression();
            college.ApresImpression(true);
            valide = college.ValiderPassation().validee;
        });
        // The agency goes on once the server shows the college's connection waiting on a statement
        // that names PASSATIONS. Without this wait the agency could finish before the college had
        // begun, and nothing would be tested.
        EXPECT_TRUE(qor::testing::AttendreVerrou(*admin, autre.dm->MyConnection().ConnectionId(),
                                                 QStringLiteral("%PASSATIONS%")));
    };
    const ResultatValidationPV r = agence.ValiderPassation();
    // The thread writes controle and valide and changes the table, so it has to end before any of
    // them is read.
    t.join();
    EXPECT_FALSE(r.validee);
    EXPECT_EQ(r.message, "La passation de service des établissements jumelés doit être validée.");
    EXPECT_TRUE(controle);
    EXPECT_TRUE(valide);
    // The fourth letter is PV_REMISE. The college's is 'O' again after its printing. The agency's
    // also stays 'O': a refusal by ValiderPassation keeps the printed minutes, unlike a refusal
    // when the validation is opened.
    EXPECT_EQ(Texte("SELECT GROUP_CONCAT(CONCAT(PASSATION_ID, VALIDEE, PASS_GRP_TERM, PV_REMISE) ORDER BY PASSATION_ID) "
                    "FROM PASSATIONS"),
              "1NNO,2ONO,3ONO");
    // The second validation must run without the probe, which would start another thread and wait
    // for a lock that no one is asking for.
    agence.sonde = nullptr;
    EXPECT_TRUE(agence.ValiderPassation().validee);
    EXPECT_EQ(Texte("SELECT GROUP_CONCAT(CONCAT(PASSATION_ID, VALIDEE, PASS_GRP_TERM) ORDER BY PASSATION_ID) FROM PASSATIONS"),
              "1OO,2OO,3OO");
}

TEST_F(Minutes, ASessionValidatedWhileTheMinutesArePreviewedMakesThemStale) {
    // The minutes' checks accept; during their preview another workstation validates a session,
    // which sends the general balance back to print: printing the preview to the end does not count.
    Passation(1, kCollege, "C");
    Sql("UPDATE PASSATIONS SET PV_REMISE = 'N'");
    TdmPVRemiseService pv(*poste.dm, College(), Dialogue());
    // Comes first because it sets the state against which ApresImpression later judges the
    // printing.
    ASSERT_TRUE(pv.ControlerAvantImpression()) << avertissements.join(QLatin1Char('|')).toStdString();
    {
        Poste autre;
        qor::ledrin::ledger::TdmEcritures e(*autre.dm, College());
        autre.dm->StartTrans(true);
        // A balanced entry of 10, one line on each side. It is committed before the session is
        // validated, so that the validation finds it.
        const std::int64_t id = e.CreerEcriture(QLatin1Char('G'), QLatin1Char('N'), QStringLiteral("OC"), 1);
        e.CreerLigne(id, Compte(kCollege, 7), false, qor::Currency::fromUnits(10), QStringLiteral("REF"), 1);
        e.CreerLigne(id, Compte(kCollege, 2), true, qor::Currency::fromUnits(10), QStringLiteral("REF"), 2);
        autre.dm->CommitTrans();
        qor::ledrin::ledger::TdmAssistValidSession v(*autre.dm, College());
        ASSERT_TRUE(v.Executer(QLatin1Char('G'), QDate(2018, 6, 15), true).succes);
    }
    pv.ApresImpression(true);
    // The balance is 'N' because of the session, and the minutes stay 'N' although ApresImpression
    // was told they had been printed to the end.
    EXPECT_EQ(Texte("SELECT CONCAT(BALANCE_GENERALE, PV_REMISE) FROM PASSATIONS"), "NN");
    EXPECT_EQ(avertissements.value(0),
              "Les informations que vous manipulez ont été modifiées par un autre utilisateur et ne peuvent pas être "
              "sauvegardées.");
    // Nothing changed meanwhile: printed to the end, the minutes count.
    Sql("UPDATE PASSATIONS SET BALANCE_GENERALE = 'O'");
    // Checked again on the same object, so that the printing is judged against the present state
    // and not against the one the session made stale.
    ASSERT_TRUE(pv.ControlerAvantImpression());
    pv.ApresImpression(true);
    EXPECT_EQ(Texte("SELECT PV_REMISE FROM PASSATIONS"), "O");
}

TEST_F(Minutes, AnOpeningClosesAtOnceAndKeepsItsAccountant) {
    Passation(1, kCollege, "O");
    // Neither the documents at NULL nor the concordance at 'N' holds back an opening: PV_REMISE,
    // left at 'O', is enough for the validation to open.
    Sql("UPDATE PASSATIONS SET BALANCE_GENERALE = NULL, INVENTAIRE = NULL, CONCORDANCE = 'N'");
    TdmAssistPVRemiseService dm(*poste.dm, College(), Dialogue());
    ASSERT_EQ(dm.PreparerValidation(true), OuvertureValidation::Ouverte);
    EXPECT_TRUE(dm.ValiderPassation().validee);
    // A member's change of accountant would read "ON" at this point and wait for its agency. An
    // opening ends its group in the same step.
    EXPECT_EQ(Texte("SELECT CONCAT(VALIDEE, PASS_GRP_TERM) FROM PASSATIONS"), "OO");
    // The row names MME ENTRANTE as incoming accountant, but validating an opening does not copy
    // that name to the establishment.
    EXPECT_EQ(Texte("SELECT COMPTABLE FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = '0750002B'"), "M. SORTANT");
}

TEST_F(Minutes, MinutesNotPrintedCannotBeValidated) {
    Passation(1, kCollege, "C", "N", "O");
    Sql("UPDATE PASSATIONS SET PV_REMISE = 'N'");
    TdmAssistPVRemiseService dm(*poste.dm, College(), Dialogue());
    // Minutes not printed have a result of their own, distinct from Refusee.
    EXPECT_EQ(dm.PreparerValidation(true), OuvertureValidation::NonImprime);
    EXPECT_EQ(avertissements.value(0), "Vous devez éditer le PV de remise de service.");
    // A preview closed unprinted records nothing; printed to the end, the flag is set.
    dm.ApresImpression(false);
    EXPECT_EQ(Texte("SELECT PV_REMISE FROM PASSATIONS"), "N");
    dm.ApresImpression(true);
    EXPECT_EQ(Texte("SELECT PV_REMISE FROM PASSATIONS"), "O");
    // Printing sets the minutes' flag and nothing more: the validation remains a separate step.
    EXPECT_EQ(Texte("SELECT VALIDEE FROM PASSATIONS"), "N");
}

// No handover is declared here: the value is worked out from the entries, a single one of 300
// giving 300.
TEST_F(Minutes, ValueOfTheAssets) {
    Ecriture(kCollege, 7, 4, "300");
    TdmPVRemiseService dm(*poste.dm, College(), Dialogue());
    EXPECT_EQ(dm.ValeurPatrimoine(), qor::Currency::fromUnits(300));
}

// Prints the minutes to a PDF file and returns its text on one line, with runs of spaces reduced
// to one, so that a label and its amount can be sought together, as in "Caisse 120.60". imprime
// receives whether the printing was completed. The result is empty when no PDF was produced.
QString ImprimerPV(TdmPVRemiseService& dm, bool* imprime) {
    // QGuiApplication keeps references to argc and argv, so these are static and live as long as
    // it does. The application is created once, and not at all if the process already has one.
    static int argc = 1;
    static char nom[] = "test";
    static char* argv[] = {nom, nullptr};
    static QGuiApplication* app = QGuiApplication::instance() ? nullptr : new QGuiApplication(argc, argv);
    (void)app;
    // The folder is deleted with its contents on return, so the text has to be extracted before
    // then.
    QTemporaryDir dossier;
    QString pdf;
    qor::TEntetePage entete;
    entete.etablissementId = dm.Contexte().etablissementId;
    entete.masqueMontant = QStringLiteral("0,.00");
    dm.Initialiser(entete, [&](qor::report::Report& r) {
        const auto doc = r.render();
        pdf = qor::report::runHeadless(r, *doc, {dossier.path(), true});
    }, imprime);
    if (pdf.isEmpty()) return {};
    QProcess p;
    // Needs the pdftotext program on the path. The option -layout keeps the items of a table row
    // on the same line, and the final dash sends the text to standard output.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()).simplified();
}

TEST_F(Minutes, TheMinutesOfAChangeOfAccountantAndOfAnOpening) {
    Passation(1, kCollege, "C");
    // Starts at 'N' so that the 'O' read after the printing is known to come from it.
    Sql("UPDATE PASSATIONS SET PV_REMISE = 'N', GRADE_SORTANT = 'APAE', GRADE_ENTRANT = 'AAE'");
    TdmPVRemiseService dm(*poste.dm, College(), Dialogue());
    bool imprime = false;
    const QString c = ImprimerPV(dm, &imprime);
    EXPECT_TRUE(imprime);
    EXPECT_EQ(Texte("SELECT PV_REMISE FROM PASSATIONS"), "O");
    EXPECT_TRUE(c.contains(QStringLiteral("1 - La situation des services confiés à : M. SORTANT"))) << c.toStdString();
    EXPECT_TRUE(c.contains(QStringLiteral("Agent comptable sortant"))) << c.toStdString();
    EXPECT_TRUE(c.contains(QStringLiteral("ATTESTATION ADMINISTRATIVE"))) << c.toStdString();
    EXPECT_TRUE(c.contains(QStringLiteral("PIECE N° : 22"))) << c.toStdString();
    EXPECT_TRUE(c.contains(QStringLiteral("ANNEXE A LA SITUATION DES SERVICES"))) << c.toStdString();
    // A member without cash of its own: its notes and coins are no concern of its minutes.
    EXPECT_TRUE(c.contains(QStringLiteral("Billets de banque Sans objet"))) << c.toStdString();
    EXPECT_TRUE(c.contains(QStringLiteral("L'Ordonnateur, Le Comptable sortant, Le Comptable entrant,"))) << c.toStdString();
    EXPECT_TRUE(c.contains(QStringLiteral("Le représentant du directeur des finances publiques,"))) << c.toStdString();
    EXPECT_TRUE(c.contains(QStringLiteral("L'Ordonnateur,(3)"))) << c.toStdString();
    EXPECT_TRUE(c.contains(QStringLiteral("(1) Rayer la mention inutile ci-après"))) << c.toStdString();
    // The college's first handover is removed so that the opening is the one found, and the
    // queries on PV_REMISE still read a single row.
    Sql("DELETE FROM PASSATIONS");
    Passation(2, kCollege, "O");
    Sql("UPDATE PASSATIONS SET PV_REMISE = 'N'");
    TdmPVRemiseService o(*poste.dm, College(), Dialogue());
    const QString t = ImprimerPV(o, &imprime);
    // An opening has no outgoing accountant: strokes take the place of the name, and the parts
    // concerning that person, such as the certificate and the signature, must be absent.
    EXPECT_TRUE(t.contains(QStringLiteral("1 - La situation des services confiés à : ///////////////"))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("OUVERTURE DU POSTE COMPTABLE"))) << t.toStdString();
    EXPECT_FALSE(t.contains(QStringLiteral("ATTESTATION ADMINISTRATIVE"))) << t.toStdString();
    EXPECT_FALSE(t.contains(QStringLiteral("Agent comptable sortant"))) << t.toStdString();
    EXPECT_FALSE(t.contains(QStringLiteral("Compte de caisse"))) << t.toStdString();
    EXPECT_FALSE(t.contains(QStringLiteral("Le Comptable sortant,"))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("L'Ordonnateur, Le Comptable entrant,"))) << t.toStdString();
    EXPECT_EQ(Texte("SELECT PV_REMISE FROM PASSATIONS"), "O");
}

TEST_F(Minutes, TheAgencysMinutesCarryTheirCashAndSettlementTables) {
    // The agency counts every establishment's cash: its own 100,60 and the college's 20,00, its
    // Treasury 50,00; the count agrees.
    Passation(1, kAgence, "C");
    Passation(2, kCollege, "C", "O");
    Passation(3, kAnnexe, "C", "O");
    Sql("UPDATE PASSATIONS SET PV_REMISE = 'N', DERNIER_MANDAT = 12, DERNIER_BORD_MANDAT = 3, ANNEE_JUGE = 2016 "
        "WHERE PASSATION_ID = 1");
    // The cash booked is 100.60 + 20 = 120.60, and the total with the Treasury's 50 is 170.60.
    // "Compte de caisse" shows the agency's own 100.60, while "Caisse" shows the 120.60 held for
    // the group.
    Ecriture(kAgence, 1, 7, "100.60");
    Ecriture(kCollege, 1, 7, "20");
    Ecriture(kAgence, 2, 7, "50");
    // Chosen by face value: 6 notes of 20 make 120.00 and 3 coins of 0.20 make 0.60, which equals
    // the cash booked. The other denominations get a row with 0.
    Sql("INSERT INTO PVCAISSE (NUMERAIRE_ID, AGENCE_ID, ETABLISSEMENT_ID, NOMBRE) SELECT NUMERAIRE_ID, '0750001A', "
        "'0750001A', CASE VALEUR_UNITAIRE WHEN 20 THEN 6 WHEN 0.2 THEN 3 ELSE 0 END FROM NUMERAIRES WHERE EXPRESSION = 'EUR'");
    TdmPVRemiseService dm(*poste.dm, Agence(), Dialogue());
    bool imprime = false;
    const QString c = ImprimerPV(dm, &imprime);
    // Stops the test here if nothing was printed, since the checks below would then all fail on an
    // empty text and hide the warnings.
    ASSERT_TRUE(imprime) << avertissements.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(c.contains(QStringLiteral("Compte de caisse 100.60"))) << c.toStdString();
    EXPECT_TRUE(c.contains(QStringLiteral("Caisse 120.60"))) << c.toStdString();
    EXPECT_TRUE(c.contains(QStringLiteral("Billets de banque 120.00"))) << c.toStdString();
    EXPECT_TRUE(c.contains(QStringLiteral("Pièces de monnaie 0.60"))) << c.toStdString();
    EXPECT_TRUE(c.contains(QStringLiteral("Compte Trésor 50.00"))) << c.toStdString();
    EXPECT_TRUE(c.contains(QStringLiteral("Total 170.60"))) << c.toStdString();
    EXPECT_TRUE(c.contains(QStringLiteral("Solde de la balance du compte 5151 50.00"))) << c.toStdString();
    EXPECT_TRUE(c.contains(QStringLiteral("- Les écritures de dépenses sont arrêtées au mandat n° 12 bordereau n° 3")))
        << c.toStdString();
    EXPECT_TRUE(c.contains(QStringLiteral("au juge des comptes ou au pôle d'apurement administratif : 2016"))) << c.toStdString();
    EXPECT_TRUE(c.contains(QStringLiteral("Fait à PARIS, le 20/06/2018"))) << c.toStdString();
}

}  // namespace
