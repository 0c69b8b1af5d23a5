// The data side of the establishment choice: what is offered, the financial-statement guard and the
// user counters of a previous year's base, the chart work tables, and the due-date alert.
#include <gtest/gtest.h>

#include "framework/establishment_choice.h"
#include "framework/establishments.h"
#include "framework/globals.h"
#include "framework/main_data_module.h"
#include "framework/message_dialog.h"
#include "framework/data_module.h"
#include "platform/db/statement.h"
#include "framework/tests/rights_fixture.h"

using namespace qor;
using qor::testing::RightsFixture;

namespace {

// Each test connects a fresh TdmMain to a base loaded once for the suite, so rows changed by one
// test are still there for the next. SetUp therefore zeroes the user counters and puts
// ExerciceCourant back to true, and tests that touch other tables clean them on their own. Results
// are observed in three places: the log lines collected through SetLog, the messages kept by the
// scripted dialog, and the tables read back with SQL. ExerciceCourant is the switch that turns the
// financial-statement guard and the counter changes on when it is false.
class Choice : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { RightsFixture::Load(); }
    void SetUp() override {
        dm = qor::testing::ConnectMain();
        dm->SetLog([this](char level, const QString& text, const QString& tag) {
            log.push_back({level, text, tag});
        });
        db::Run(TdmModeleModule::RequiredConnection(), QStringLiteral("UPDATE ETABLISSEMENTS SET NB_UTIL_LEDRIN = 0, NB_UTIL_VURE = 0"));
        ExerciceCourant = true;
    }
    // The flag is a global, so a test that sets it to false would otherwise pass a previous year's
    // base on to whatever test runs next.
    void TearDown() override { ExerciceCourant = true; }

    // Reads the counter that MajCompteurUtilisateurs changes, not NB_UTIL_VURE, which the
    // financial-statement guard looks at.
    static int counter(const char* id) {
        return db::ScalarInteger(TdmModeleModule::RequiredConnection(), 
            QStringLiteral("SELECT NB_UTIL_LEDRIN FROM ETABLISSEMENTS WHERE ETABLISSEMENT_ID = :e"),
            {{QStringLiteral("e"), QString::fromLatin1(id)}});
    }

    struct Line {
        char level;
        QString text, tag;
    };
    std::unique_ptr<TdmMain> dm;
    std::vector<Line> log;
    ScriptedMessageDialog box;
    // Takes a reference to the box, which must therefore be declared first.
    ScopedMessageDialog installed{box};
};

// Turns the offered list into its display texts, so that one comparison covers content, order and
// the "identifier-name" format.
QStringList texts(const std::vector<EtablissementPropose>& list) {
    QStringList out;
    for (const auto& e : list) out << TexteEtablissementPropose(e);
    return out;
}

// Open days are all days; no undetermined day unless asked.
struct Calendrier : CalendrierBDF {
    bool inconnus = false;
    bool ExisteJoursInconnus(const QDate&, const QDate&) override { return inconnus; }
    // Counts back in plain calendar days, which keeps the expected dates easy to work out: 3 days
    // before 10 March is 7 March.
    QDate RetrancherJoursOuvres(int n, const QDate& date) override { return date.addDays(-n); }
};

}  // namespace

TEST_F(Choice, OffersTheEstablishmentsWithRightsInTheModuleAgenciesFirst) {
    // The order is not alphabetical: 0990001Z comes before 0750002B because it is an agency.
    EXPECT_EQ(
        texts(EtablissementsProposes(RightsFixture::kDupont)),
        (QStringList{QStringLiteral("0750001A-LYCEE CONDORCET"), QStringLiteral("0990001Z-LYCEE ZOLA"),
                     QStringLiteral("0750002B-COLLEGE BALZAC"), QStringLiteral("0750004D-SRH BALZAC")}));
    EXPECT_EQ(texts(EtablissementsProposes(RightsFixture::kMartin)),
              QStringList{QStringLiteral("0750002B-COLLEGE BALZAC")});
    EXPECT_TRUE(EtablissementsProposes(RightsFixture::kBudget).empty());
    // The identifier is what stands before the first hyphen, trimmed. The second hyphen, inside
    // the name, has no effect, and a text without a hyphen is taken whole.
    EXPECT_EQ(IdentifiantDuTexte(QStringLiteral(" 0750002B -COLLEGE-BALZAC")), QStringLiteral("0750002B"));
    EXPECT_EQ(IdentifiantDuTexte(QStringLiteral("0750002B")), QStringLiteral("0750002B"));
}

TEST_F(Choice, OkLoadsTheEstablishmentAndLogsTheChoice) {
    TEtablissement courant;
    EXPECT_TRUE(ValiderChoixEtablissement(QStringLiteral("0750002B-COLLEGE BALZAC"), courant));
    EXPECT_EQ(courant.ETABLISSEMENT_ID, QStringLiteral("0750002B"));
    ASSERT_FALSE(log.empty());
    // The message carries the bare identifier, while the tag keeps the full text that was chosen
    // in the list.
    EXPECT_EQ(log.back().level, 'I');
    EXPECT_EQ(log.back().text, QStringLiteral("Ledrin : sélection de l'établissement \"0750002B\""));
    EXPECT_EQ(log.back().tag, QStringLiteral("0750002B-COLLEGE BALZAC"));
}

TEST_F(Choice, FinancialStatementInUseBlocksTheChoiceOnAPreviousYearsBase) {
    // The statement runs on the support establishment; its budget annex is blocked too.
    db::Run(TdmModeleModule::RequiredConnection(), 
        QStringLiteral("UPDATE ETABLISSEMENTS SET NB_UTIL_VURE = 1 WHERE ETABLISSEMENT_ID = '0750002B'"));
    // One row with a counter of 1 blocks two establishments: 0750002B itself and 0750004D, its
    // budget annex. The agency 0750001A is not tied to them and stays free.
    EXPECT_TRUE(ExisteUtilisateurVure(QStringLiteral("0750004D")));
    EXPECT_TRUE(ExisteUtilisateurVure(QStringLiteral("0750002B")));
    EXPECT_FALSE(ExisteUtilisateurVure(QStringLiteral("0750001A")));

    TEtablissement courant;
    courant.Load(QStringLiteral("0750001A"));
    // The counter on 0750002B is still 1, so this acceptance is due to ExerciceCourant being true
    // and not to a missing statement.
    EXPECT_TRUE(
        ValiderChoixEtablissement(QStringLiteral("0750004D-SRH BALZAC"), courant));  // current base: no guard
    ExerciceCourant = false;
    // The accepted choice above has moved courant to 0750004D. Loading 0750001A again makes it
    // visible that the refusal leaves the current establishment alone.
    courant.Load(QStringLiteral("0750001A"));
    EXPECT_FALSE(ValiderChoixEtablissement(QStringLiteral("0750004D-SRH BALZAC"), courant));
    EXPECT_EQ(courant.ETABLISSEMENT_ID, QStringLiteral("0750001A"));
    EXPECT_EQ(box.Last().text,
              QStringLiteral("Le Compte Financier est en cours d'exécution sur cet établissement. \r\n"
                             "Pour accéder à la Comptabilité Générale de cet établissement, vous devez "
                             "sortir du Compte Financier."));

    // A statement on an annex blocks its support as well.
    db::Run(TdmModeleModule::RequiredConnection(), QStringLiteral("UPDATE ETABLISSEMENTS SET NB_UTIL_VURE = 0"));
    // The support's counter was zeroed just above, so the annex is the sole cause of the block.
    // The value 2 also shows that any count above zero matters, not just 1.
    db::Run(TdmModeleModule::RequiredConnection(), 
        QStringLiteral("UPDATE ETABLISSEMENTS SET NB_UTIL_VURE = 2 WHERE ETABLISSEMENT_ID = '0750004D'"));
    EXPECT_TRUE(ExisteUtilisateurVure(QStringLiteral("0750002B")));
}

TEST_F(Choice, UserCountersOfAPreviousYearsBase) {
    // The counter goes 0, 1, 2, then back to 1 and 0. Each call reports whether it changed the
    // row, which is why the sixth one, at 0, returns false and leaves the value as it was.
    EXPECT_TRUE(MajCompteurUtilisateurs(*dm, QStringLiteral("0750001A"), +1));
    EXPECT_TRUE(MajCompteurUtilisateurs(*dm, QStringLiteral("0750001A"), +1));
    EXPECT_EQ(counter("0750001A"), 2);
    EXPECT_TRUE(MajCompteurUtilisateurs(*dm, QStringLiteral("0750001A"), -1));
    EXPECT_TRUE(MajCompteurUtilisateurs(*dm, QStringLiteral("0750001A"), -1));
    EXPECT_FALSE(MajCompteurUtilisateurs(*dm, QStringLiteral("0750001A"), -1));  // never below 0
    EXPECT_EQ(counter("0750001A"), 0);
    // An unknown identifier matches no row and gives false, with no exception.
    EXPECT_FALSE(MajCompteurUtilisateurs(*dm, QStringLiteral("INCONNU"), +1));
    // Checked right after two refused updates: a refusal must close its transaction just as a
    // success does.
    EXPECT_FALSE(dm->InTransaction());

    // With ExerciceCourant true the call changes nothing, so 0750002B stays at 0.
    ChangerCompteurUtilisateurs(*dm, QStringLiteral("0750001A"), QStringLiteral("0750002B"));  // current base
    EXPECT_EQ(counter("0750002B"), 0);

    ExerciceCourant = false;
    // An empty former identifier means there is nothing to release, so just the new establishment
    // is counted.
    ChangerCompteurUtilisateurs(*dm, QString(), QStringLiteral("0750001A"));                   // first choice
    // Choosing the same establishment again must leave the user counted once: the counter stays at
    // 1 and becomes neither 2 nor 0.
    ChangerCompteurUtilisateurs(*dm, QStringLiteral("0750001A"), QStringLiteral("0750001A"));  // same again
    EXPECT_EQ(counter("0750001A"), 1);
    // A real move releases the old establishment and takes the new one, so the sum of the two
    // counters is still 1.
    ChangerCompteurUtilisateurs(*dm, QStringLiteral("0750001A"), QStringLiteral("0750002B"));
    EXPECT_EQ(counter("0750001A"), 0);
    EXPECT_EQ(counter("0750002B"), 1);
}

TEST_F(Choice, ChartWorkTablesAreEmptiedOnlyWhileTheChartIsOpen) {
    // The lock is read from CONSTANTES, so leftover rows are removed and the inserted one is the
    // single source of the answer.
    db::Run(TdmModeleModule::RequiredConnection(), QStringLiteral("DELETE FROM CONSTANTES"));
    db::Run(TdmModeleModule::RequiredConnection(), 
        QStringLiteral("INSERT INTO CONSTANTES (CONSTANTES_ID, ANNEE_EXERCICE, NOMENCLATURE_REFERENCE, "
                       "NOMENCLATURE_VERROUILLEE) VALUES (1, 2018, 'N', 'o')"));
    // Puts one row in each work table. Deleting first makes the counts below exact whatever the
    // tables held before.
    const auto fill = [] {
        db::Run(TdmModeleModule::RequiredConnection(), QStringLiteral("DELETE FROM AUTORISE_COMPTE"));
        db::Run(TdmModeleModule::RequiredConnection(), QStringLiteral(
            "INSERT INTO AUTORISE_COMPTE (COMPTE_REFERENCE_ID, AUTORISATION_ID) VALUES (1, 'SUB')"));
        db::Run(TdmModeleModule::RequiredConnection(), QStringLiteral("DELETE FROM EGALITES_DEBITS"));
        db::Run(TdmModeleModule::RequiredConnection(), 
            QStringLiteral("INSERT INTO EGALITES_DEBITS (EGALITE_ID, COMPTE_REFERENCE_ID) VALUES (1, 1)"));
    };
    fill();
    ViderTablesNomenclature(*dm);  // locked ("o" counts)
    EXPECT_EQ(db::ScalarInteger(TdmModeleModule::RequiredConnection(), QStringLiteral("SELECT COUNT(*) FROM AUTORISE_COMPTE")), 1);

    // Opens the chart. The rows put in by fill() are still there, since the locked call kept them.
    db::Run(TdmModeleModule::RequiredConnection(), QStringLiteral("UPDATE CONSTANTES SET NOMENCLATURE_VERROUILLEE = 'N'"));
    ViderTablesNomenclature(*dm);
    EXPECT_EQ(db::ScalarInteger(TdmModeleModule::RequiredConnection(), QStringLiteral("SELECT COUNT(*) FROM AUTORISE_COMPTE")), 0);
    EXPECT_EQ(db::ScalarInteger(TdmModeleModule::RequiredConnection(), QStringLiteral("SELECT COUNT(*) FROM EGALITES_DEBITS")), 0);
    EXPECT_FALSE(dm->InTransaction());
    // The base is shared by the suite, so the test's row is not left behind.
    db::Run(TdmModeleModule::RequiredConnection(), QStringLiteral("DELETE FROM CONSTANTES"));
}

TEST_F(Choice, DueDateAlertShowsTheDueDatesWhosePresentationTimeHasCome) {
    AnneeExercice = 2018;
    FormatDateCourt = QStringLiteral("dd/mm/yyyy");
    db::Run(TdmModeleModule::RequiredConnection(), QStringLiteral("DELETE FROM ECHEANCES_PRELEVEMENTS"));
    db::Run(TdmModeleModule::RequiredConnection(), 
        QStringLiteral("INSERT INTO ECHEANCES_PRELEVEMENTS (ECHEANCE_PRELEVEMENT_ID, ETABLISSEMENT_ID, "
                       "DATE_REGLEMENT, DATE_LANCEMENT, "
                       "STOP_ALERTE) VALUES "
                       "(1, '0750001A', '2018-03-10', NULL, NULL), "          // due: presentation on 3 March
                       "(2, '0750001A', '2018-12-20', NULL, 'N'), "           // not yet
                       "(3, '0750001A', '2019-01-02', NULL, NULL), "          // a later year: never
                       "(4, '0750001A', '2018-03-08', '2018-03-01', NULL), "  // launched
                       "(5, '0750001A', '2018-03-09', NULL, 'O'), "           // silenced
                       "(6, '0750002B', '2018-03-10', NULL, NULL)"));         // another establishment
    TEtablissement agence;
    agence.Load(QStringLiteral("0750001A"));
    Calendrier calendrier;

    AlerteEcheancesPrelevement(*dm, calendrier, agence, false, QDate(2018, 3, 5));
    // A fatal check, because Last() below needs a message to exist.
    ASSERT_EQ(box.Messages().size(), 1u);
    EXPECT_TRUE(box.Last().isList);
    // No caption means that an ordinary user is not offered the box that silences the alert.
    EXPECT_TRUE(box.Last().checkCaption.isEmpty());
    EXPECT_EQ(
        box.Last().lines,
        (QStringList{QStringLiteral("Prélèvements à effectuer pour l'établissement 0750001A LYCEE CONDORCET"),
                     QString(), QStringLiteral("Date d'échéance : 10/03/2018"),
                     QStringLiteral("Date limite de présentation du prélèvement : 07/03/2018")}));

    // A special user may silence it: it is then never shown again.
    box.Clear();
    // The scripted answer is OK with the box ticked; it has to be queued before the call that
    // shows the dialog.
    box.QueueAnswer(mrOk, true);
    AlerteEcheancesPrelevement(*dm, calendrier, agence, true, QDate(2018, 3, 5));
    ASSERT_EQ(box.Messages().size(), 1u);
    EXPECT_EQ(box.Last().checkCaption, QStringLiteral("Ne plus afficher ce message pour ce prélèvement"));
    EXPECT_EQ(
        db::ScalarInteger(TdmModeleModule::RequiredConnection(), QStringLiteral("SELECT COUNT(*) FROM ECHEANCES_PRELEVEMENTS WHERE STOP_ALERTE = 'O'")),
        2);
    box.Clear();
    // Same date and same user as before, so the silence can come from nothing but the stored flag.
    AlerteEcheancesPrelevement(*dm, calendrier, agence, true, QDate(2018, 3, 5));
    EXPECT_TRUE(box.Messages().empty());
    EXPECT_FALSE(dm->InTransaction());

    calendrier.inconnus = true;
    // With undetermined days in the calendar no limit date can be worked out, so a single request
    // to complete it appears in place of the list.
    AlerteEcheancesPrelevement(*dm, calendrier, agence, true, QDate(2018, 12, 30));
    ASSERT_EQ(box.Messages().size(), 1u);
    EXPECT_EQ(box.Last().text, QStringLiteral("Vous devez compléter le calendrier."));
}
