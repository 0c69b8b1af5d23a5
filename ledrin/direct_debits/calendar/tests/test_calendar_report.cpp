// The calendar's print as pdftotext reads it: the period, "Oui" under each day's status, 37 days on
// the first page and the rest on the second.
#include <gtest/gtest.h>

#include "ledrin/direct_debits/calendar/calendar_report.h"
#include "ledrin/direct_debits/testing/direct_debits_base.h"

using namespace qor;
using namespace qor::ledrin::direct_debits::calendar;

namespace {

TEST(EtatCalendrier, ThirtySevenDaysAPageWithOuiUnderTheStatus) {
    std::vector<TObjetDayCal> jours;
    const QDate debut(2018, 6, 4);  // a Monday
    for (int i = 0; i < 40; ++i) {
        const QDate d = debut.addDays(i);
        jours.emplace_back(d, d.dayOfWeek() >= 6 ? QStringLiteral("F") : d == QDate(2018, 6, 13) ? QStringLiteral("I") : QStringLiteral("O"));
    }
    EXPECT_EQ(DateImprimee(jours.front()), QStringLiteral("Lundi 4 juin"));
    TEntetePage entete;
    entete.academie = QStringLiteral("PARIS");
    entete.etablissementId = QStringLiteral("0750002B");
    entete.patronyme = QStringLiteral("COLLEGE VOLTAIRE");
    entete.ville = QStringLiteral("PARIS");
    entete.exercice = 2018;
    entete.dateTravail = QDate(2018, 6, 1);
    auto r = CreerEtatCalendrier(entete, debut, debut.addDays(39), jours);
    const QStringList pages = debits_test::PagesPdf(*r);
    ASSERT_EQ(pages.size(), 2) << pages.join(QStringLiteral("\n----\n")).toStdString();
    const QString& p1 = pages[0];
    EXPECT_TRUE(p1.contains(QStringLiteral("CALENDRIER BANQUE DE FRANCE"))) << p1.toStdString();
    EXPECT_TRUE(p1.contains(QString::fromUtf8("Période du 04/06/2018 au 13/07/2018"))) << p1.toStdString();
    // Each day's "Oui" stands under its own column: its position on the line tells which.
    const auto colonne = [](const QString& page, const QString& date) {
        for (const QString& l : page.split(QLatin1Char('\n')))
            if (l.contains(date + QLatin1Char(' ')) || l.endsWith(date)) {
                const int i = static_cast<int>(l.indexOf(QStringLiteral("Oui")));
                return i;
            }
        return -2;
    };
    const auto entetes = [&](const QString& titre) {
        for (const QString& l : p1.split(QLatin1Char('\n')))
            if (l.contains(QString::fromUtf8("Ouvré")) && l.contains(QStringLiteral("Inconnu"))) return static_cast<int>(l.indexOf(titre));
        return -3;
    };
    const int ouvre = entetes(QString::fromUtf8("Ouvré")), ferme = entetes(QString::fromUtf8("Fermé")),
              inconnu = entetes(QStringLiteral("Inconnu"));
    ASSERT_GE(ouvre, 0);
    EXPECT_NEAR(colonne(p1, QStringLiteral("Lundi 4 juin")), ouvre, 3);
    EXPECT_NEAR(colonne(p1, QStringLiteral("Samedi 9 juin")), ferme, 3);
    EXPECT_NEAR(colonne(p1, QStringLiteral("Mercredi 13 juin")), inconnu, 3);
    // 37 days on the first page (4 June to 10 July), the last three on the second, under the header again.
    EXPECT_TRUE(p1.contains(QStringLiteral("Mardi 10 juillet")));
    EXPECT_FALSE(p1.contains(QStringLiteral("Mercredi 11 juillet")));
    EXPECT_EQ(p1.count(QStringLiteral("Oui")), 37);
    EXPECT_EQ(pages[1].count(QStringLiteral("Oui")), 3);
    EXPECT_TRUE(pages[1].contains(QStringLiteral("Vendredi 13 juillet")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("CALENDRIER BANQUE DE FRANCE")));
}

}  // namespace
