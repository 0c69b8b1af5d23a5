// The Banque de France calendar: open days counted back on its rows (an undetermined day or the start
// of the calendar stops the count), the undetermined days of a period, the status of a missing day,
// and the window's changes: a day carrying a due date is never closed, even when the due date comes
// from another workstation between the check and the write.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/db/statement.h"

#include "ledrin/direct_debits/calendar/bdf_calendar.h"
#include "ledrin/direct_debits/testing/direct_debits_base.h"

using namespace debits_test;
using namespace qor::ledrin::direct_debits::calendar;

namespace {

class Calendrier : public ::testing::Test {
  protected:
    void SetUp() override {
        PreparerBase();
        Sql("DELETE FROM CALENDRIER_BDF");
        // Monday 4 to Sunday 17 June 2018; the 13th undetermined.
        Sql("INSERT INTO CALENDRIER_BDF (DATE_BDF, STATUT) WITH RECURSIVE j (d) AS (SELECT DATE('2018-06-04') UNION ALL "
            "SELECT d + INTERVAL 1 DAY FROM j WHERE d < '2018-06-17') SELECT d, IF(DAYOFWEEK(d) IN (1, 7), 'F', "
            "IF(d = '2018-06-13', 'I', 'O')) FROM j");
    }
    Poste poste;
};

TEST_F(Calendrier, OpenDaysCountedBackOnTheCalendarRows) {
    const struct {
        int n;
        QDate date, attendu;
    } cas[] = {
        {3, QDate(2018, 6, 12), QDate(2018, 6, 7)},   // Tue 12 -> Mon 11, Fri 8, Thu 7
        {3, QDate(2018, 6, 11), QDate(2018, 6, 6)},   // the weekend passed over
        {1, QDate(2018, 6, 5), QDate(2018, 6, 4)},    // the first row
        {3, QDate(2018, 6, 6), QDate()},              // the calendar starts two open days before
        {3, QDate(2018, 6, 15), QDate()},             // the 13th, undetermined, stops it
        {3, QDate(2018, 6, 13), QDate()},             // the date itself undetermined
        {3, QDate(2018, 7, 2), QDate()},              // no row for the date
        {1, QDate(2018, 6, 16), QDate(2018, 6, 15)},  // from a closed day
    };
    for (const auto& c : cas)
        EXPECT_EQ(RetrancherJoursOuvres(*poste.dm, c.n, c.date), c.attendu) << c.date.toString(Qt::ISODate).toStdString();
}

TEST_F(Calendrier, UndeterminedDaysAndMissingDays) {
    EXPECT_TRUE(ExisteJoursInconnus(*poste.dm, QDate(2018, 6, 10), QDate(2018, 6, 13)));
    EXPECT_TRUE(ExisteJoursInconnus(*poste.dm, QDate(2018, 6, 20), QDate(2018, 6, 13)));  // either order
    EXPECT_FALSE(ExisteJoursInconnus(*poste.dm, QDate(2018, 6, 14), QDate(2018, 7, 30)));  // missing days not counted
    EXPECT_EQ(GetStatutJourBDF(*poste.dm, QDate(2018, 6, 4)), QLatin1Char('O'));
    EXPECT_EQ(GetStatutJourBDF(*poste.dm, QDate(2018, 6, 16)), QLatin1Char('F'));
    EXPECT_EQ(GetStatutJourBDF(*poste.dm, QDate(2018, 8, 1)), QLatin1Char('I'));
    // The shell's alert reads the same table.
    CalendrierBDFTable table(*poste.dm);
    EXPECT_EQ(table.RetrancherJoursOuvres(3, QDate(2018, 6, 12)), QDate(2018, 6, 7));
    EXPECT_TRUE(table.ExisteJoursInconnus(QDate(2018, 6, 30), QDate(2018, 6, 1)));
}

TEST_F(Calendrier, DayTextsInFrench) {
    TObjetDayCal jour(QDate(2018, 8, 15), QStringLiteral("X"));
    EXPECT_EQ(jour.JourSemaine(), QStringLiteral("Mercredi"));
    EXPECT_EQ(jour.Mois(), QString::fromUtf8("août"));
    EXPECT_EQ(jour.LibelleStatut(), QString::fromUtf8("Ouvré"));  // an unknown letter reads as open
    EXPECT_FALSE(jour.Modifie());
    jour.SetStatut(TObjetDayCal::Ouvre);
    EXPECT_FALSE(jour.Modifie());
    jour.SetStatut(TObjetDayCal::Inconnu);
    EXPECT_TRUE(jour.Modifie());
}

TEST_F(Calendrier, ADayCarryingADueDateIsNeverClosed) {
    AjouterEcheance(QStringLiteral("0750001A"), QDate(2018, 6, 12));
    TdmVisuCalendrier cal(*poste.dm, College());
    std::vector<TObjetDayCal> jours;
    ASSERT_TRUE(cal.InitListeOfDay(jours));
    ASSERT_EQ(jours.size(), 14u);
    EXPECT_EQ(cal.SelectMINDate(), QDate(2018, 6, 4));
    EXPECT_EQ(cal.SelectMAXDate(), QDate(2018, 6, 17));

    TObjetDayCal mardi(QDate(2018, 6, 12), QStringLiteral("O"));
    mardi.SetStatut(TObjetDayCal::Ferme);
    EXPECT_EQ(cal.UpdateDateCal(mardi), QString::fromUtf8("Une échéance existe pour cette date, le jour ne peut être fermé !"));
    EXPECT_EQ(Texte("SELECT STATUT FROM CALENDRIER_BDF WHERE DATE_BDF = '2018-06-12'"), QStringLiteral("O"));
    mardi.SetStatut(TObjetDayCal::Inconnu);
    EXPECT_EQ(cal.UpdateDateCal(mardi), QString::fromUtf8("Une échéance existe pour cette date !"));
    EXPECT_EQ(Texte("SELECT STATUT FROM CALENDRIER_BDF WHERE DATE_BDF = '2018-06-12'"), QStringLiteral("I"));

    // The whole week closed: every day but the 12th, one message.
    std::vector<TObjetDayCal> semaine(jours.begin() + 7, jours.begin() + 12);  // Mon 11 .. Fri 15
    EXPECT_EQ(cal.UpdateGroupeDateCal(semaine, TObjetDayCal::Ferme),
              QString::fromUtf8("Une échéance existe pour une ou plusieurs date(s),\rles jours concernés n'ont pas été fermés !"));
    EXPECT_EQ(Lignes("SELECT DATE_FORMAT(DATE_BDF, '%d'), STATUT FROM CALENDRIER_BDF WHERE DATE_BDF BETWEEN '2018-06-11' "
                     "AND '2018-06-15' ORDER BY DATE_BDF"),
              QStringLiteral("11|F\n12|I\n13|F\n14|F\n15|F"));
    EXPECT_EQ(cal.UpdateGroupeDateCal(semaine, TObjetDayCal::Ouvre), QString());
}

// A due date entered on another workstation after the window's check waits for the closing's
// transaction, or the closing waits for it and then refuses: the day never ends closed with a due
// date on it.
TEST_F(Calendrier, ADueDateEnteredMeanwhileKeepsTheDayOpen) {
    Poste autre;
    TdmVisuCalendrier cal(*poste.dm, College());
    EXPECT_FALSE(cal.ExisteDatePrel(QDate(2018, 6, 14)));  // the window's comfort check
    autre.dm->StartTrans();
    qor::db::Run(autre.dm->MyConnection(),
                 QStringLiteral("INSERT INTO ECHEANCES_PRELEVEMENTS (ECHEANCE_PRELEVEMENT_ID, ETABLISSEMENT_ID, "
                                "DATE_REGLEMENT) VALUES (990001, '0750002B', '2018-06-14')"));
    TObjetDayCal jeudi(QDate(2018, 6, 14), QStringLiteral("O"));
    jeudi.SetStatut(TObjetDayCal::Ferme);
    // The other's row holds the day: the closing's locking read waits until it is committed.
    std::thread t([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        autre.dm->CommitTrans();
    });
    const QString message = cal.UpdateDateCal(jeudi);
    t.join();
    EXPECT_EQ(message, QString::fromUtf8("Une échéance existe pour cette date, le jour ne peut être fermé !"));
    EXPECT_EQ(Texte("SELECT STATUT FROM CALENDRIER_BDF WHERE DATE_BDF = '2018-06-14'"), QStringLiteral("O"));
}

}  // namespace
