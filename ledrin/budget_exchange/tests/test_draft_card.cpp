// The draft of an account's next card as a table: an entry of two lines, one line against two, a
// side shared with another account, the carry-over of the last card, a credit balance; and its print,
// 22 rows a page grouped by state.
#include <gtest/gtest.h>

#include <QGuiApplication>

#include <QStringList>

#include "framework/report_heading.h"
#include "ledrin/budget_exchange/draft_card.h"
#include "ledrin/budget_exchange/draft_card_report.h"
#include "platform/report/document.h"
#include "support_reception.h"

using namespace reception_test;
using qor::ledrin::budget_exchange::TdmVisuBrouillard;
using qor::ledrin::budget_exchange::TLigneBrouillard;

namespace {

// The prints lay their texts out with the application's fonts.
void application() {
    static int argc = 1;
    static char nom[] = "test";
    static char* argv[] = {nom, nullptr};
    static QGuiApplication* app = QGuiApplication::instance() ? nullptr : new QGuiApplication(argc, argv);
    (void)app;
}

struct L {
    const char* compte;
    const char* debit;  // nullptr: a credit line
    const char* credit;
};

long long prochain = 770000;

// An entry of the college: a draft (numero 0) or validated (into a journal when `journal`).
long long ecriture(int numero, int brouillard, bool journal, const std::vector<L>& lignes, const char* date = "2018-05-02") {
    const long long id = ++prochain;
    Sql(QStringLiteral("INSERT INTO ECRITURES (ECRITURE_ID, ETABLISSEMENT_ID, VALEURS, NUMERO_BROUILLARD, NUMERO_ECRITURE, "
                       "DATE_SAISIE, DATE_VALIDATION, JOURNAL_GENERAL_ID, ORIGINE) VALUES (%1, '0750002B', 'G', %2, %3, "
                       "'2018-04-01', %4, %5, 'OC')")
            .arg(id)
            .arg(brouillard)
            .arg(numero)
            .arg(numero ? QStringLiteral("'%1'").arg(QString::fromLatin1(date)) : QStringLiteral("NULL"),
                 journal ? QStringLiteral("990001") : QStringLiteral("NULL")));
    int n = 0;
    for (const L& l : lignes)
        Sql(QStringLiteral("INSERT INTO LIGNES_ECRITURES (LIGNE_ECRITURE_ID, ECRITURE_ID, COMPTE_CG_ID, NUMERO_LIGNE, "
                           "REFERENCE, DEBIT, CREDIT) VALUES (%1, %2, %3, %4, 'Ref %4', %5, %6)")
                .arg(++prochain)
                .arg(id)
                .arg(Compte(QString::fromLatin1(l.compte)))
                .arg(++n)
                .arg(l.debit ? QString::fromLatin1(l.debit) : QStringLiteral("NULL"),
                     l.credit ? QString::fromLatin1(l.credit) : QStringLiteral("NULL")));
    return id;
}

QString table(const std::vector<TLigneBrouillard>& lignes) {
    QStringList r;
    for (const auto& l : lignes)
        r << QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|%9|%10")
                 .arg(l.date.isValid() ? l.date.toString(QStringLiteral("dd/MM")) : QString(), l.ecriture, l.ligne,
                      l.reference, l.contrepartie, l.debit.toString(2), l.credit.toString(2), l.soldeD.toString(2),
                      l.soldeC.toString(2))
                 .arg(l.etat);
    return r.join(QLatin1Char('\n'));
}

class Brouillard : public ::testing::Test {
  protected:
    void SetUp() override {
        Sql("DELETE FROM LIGNES_ECRITURES");
        Sql("DELETE FROM ECRITURES");
        Sql("DELETE FROM FICHES_DE_COMPTE");
        Sql("DELETE FROM JOURNAUX_GENERAUX");
        PreparerBase();
        for (const char* n : {"4111", "7061", "5151", "4011"}) CreerCompte(QString::fromLatin1(n));
        Sql("INSERT INTO JOURNAUX_GENERAUX (JOURNAL_GENERAL_ID, ETABLISSEMENT_ID, VALEURS, NUMERO_JOURNAL, DATE_EDITION) "
            "VALUES (990001, '0750002B', 'G', 1, '2018-05-03')");
    }
    Poste poste;
};

}  // namespace

TEST_F(Brouillard, RowsSeenFromTheAccountWithCarryOverAndRunningBalances) {
    // The last card (2) carries 1 500 debit and 2 000 credit; card 1's line is not shown again.
    Sql(QStringLiteral("INSERT INTO FICHES_DE_COMPTE (FICHE_DE_COMPTE_ID, COMPTE_CG_ID, NUMERO_FICHE, DATE_EDITION, "
                       "TOTAL_DEBITEUR, TOTAL_CREDITEUR) VALUES (990011, %1, 1, '2018-03-01', 1000, 200), "
                       "(990012, %1, 2, '2018-04-01', 1500, 2000)")
            .arg(Compte("4111")));
    const long long surFiche = ecriture(1, 0, true, {{"4111", "999", nullptr}, {"7061", nullptr, "999"}});
    Sql(QStringLiteral("UPDATE LIGNES_ECRITURES SET FICHE_DE_COMPTE_ID = 990011 WHERE ECRITURE_ID = %1").arg(surFiche));
    ecriture(2, 0, true, {{"4111", "100", nullptr}, {"7061", nullptr, "100"}});                           // two lines
    ecriture(0, 4, false, {{"7061", "100", nullptr}, {"4111", nullptr, "300"}, {"5151", "200", nullptr}});  // one against two
    ecriture(3, 0, false, {{"4111", "50", nullptr}, {"4011", "30", nullptr}, {"5151", nullptr, "80"}});     // shared side
    ecriture(0, 5, false, {{"4111", "7", nullptr}});                                                      // a single line
    ecriture(0, 6, false, {{"7061", "5", nullptr}, {"5151", nullptr, "5"}});                              // another account's

    TdmVisuBrouillard dm(*poste.dm, College());
    EXPECT_EQ(table(dm.RemplirBrouillard(Compte("4111"))).toStdString(),
              "|||REPORT||1500.00|2000.00|0.00|500.00|\n"
              "02/05|2|2|Ref 1|7061|100.00|0.00|0.00|400.00|Journal général\n"
              "01/04|4|1|Ref 1|7061|0.00|100.00|0.00|500.00|Brouillard\n"
              "01/04|4|3|Ref 3|5151|0.00|200.00|0.00|700.00|Brouillard\n"
              "02/05|3|3|Ref 1|5151|50.00|0.00|0.00|650.00|Validée\n"
              "|||SOLDE||1650.00|2300.00|0.00|650.00|");
    // Without card: a zero carry-over, and a debit balance.
    EXPECT_EQ(table(dm.RemplirBrouillard(Compte("5151"))).toStdString(),
              "|||REPORT||0.00|0.00|0.00|0.00|\n"
              "01/04|4|2|Ref 3|4111|200.00|0.00|200.00|0.00|Brouillard\n"
              "02/05|3|1|Ref 1|4111|0.00|50.00|150.00|0.00|Validée\n"
              "02/05|3|2|Ref 2|4011|0.00|30.00|120.00|0.00|Validée\n"
              "01/04|6|1|Ref 2|7061|0.00|5.00|115.00|0.00|Brouillard\n"
              "|||SOLDE||200.00|85.00|115.00|0.00|");
    // The accounts offered: those with lines of the values on no card, by number.
    QStringList comptes;
    for (const auto& c : dm.ChargerComptes(QLatin1Char('G'))) comptes << c.numero;
    EXPECT_EQ(comptes, (QStringList{"4011", "4111", "5151", "7061"}));
    EXPECT_TRUE(dm.ChargerComptes(QLatin1Char('I')).empty());
}

TEST_F(Brouillard, SoldeKeepsTheSideThatExceeds) {
    using qor::Currency;
    struct Cas {
        char cote;
        int credit, debit, attendu;
    };
    for (const Cas& c : {Cas{'D', 10, 30, 20}, Cas{'D', 30, 10, 0}, Cas{'C', 30, 10, 20}, Cas{'C', 10, 30, 0},
                         Cas{'X', 10, 30, 0}})
        EXPECT_EQ(TdmVisuBrouillard::Solde(QLatin1Char(c.cote), Currency::fromUnits(c.credit), Currency::fromUnits(c.debit)),
                  Currency::fromUnits(c.attendu))
            << c.cote << c.credit << c.debit;
}

// 50 rows give three pages of 22, 22 and 6 rows, each page closed by a rule; a state's heading opens
// each run of that state; the carry-over has none; the summary gives the new balance.
TEST_F(Brouillard, PrintHas22RowsAPageGroupedByState) {
    for (int i = 0; i < 30; ++i) ecriture(i + 1, 0, i < 10, {{"4111", "1", nullptr}, {"7061", nullptr, "1"}});
    for (int i = 0; i < 19; ++i) ecriture(0, i + 1, false, {{"4111", nullptr, "2"}, {"7061", "2", nullptr}});
    // Entries 11 to 30 are validated, not yet in a journal.
    application();
    TdmVisuBrouillard dm(*poste.dm, College());
    const auto lignes = dm.RemplirBrouillard(Compte("4111"));
    ASSERT_EQ(lignes.size(), 51u);  // carry-over, 49 rows, balance
    qor::TEntetePage entete;
    entete.academie = QStringLiteral("PARIS");
    entete.exercice = 2018;
    entete.etablissementId = QStringLiteral("0750002B");
    entete.dateTravail = QDate(2018, 6, 15);
    auto etat = qor::ledrin::budget_exchange::CreerEtatBrouillard(lignes, {Compte("4111"), "4111", "Clients"}, entete);
    const auto doc = etat->render();
    ASSERT_EQ(doc->pageCount(), 3);
    const QString p1 = doc->pageTextDump(0), p2 = doc->pageTextDump(1), p3 = doc->pageTextDump(2);
    // The carry-over and 21 rows, then 22, then 6.
    EXPECT_EQ(p1.count("Ref 1"), 21);
    EXPECT_EQ(p2.count("Ref 1"), 22);
    EXPECT_EQ(p3.count("Ref 1"), 6);
    EXPECT_TRUE(p1.contains("REPORT"));
    // Rows 1-10 journal, 11-30 validated, 31-49 drafts: each page shows the headings of its states.
    EXPECT_EQ(p1.count("Ecritures du journal général"), 2);  // the journal's and "... en attente d'édition"
    EXPECT_TRUE(p1.contains("Ecritures du journal général en attente d'édition"));
    EXPECT_FALSE(p1.contains("Brouillard des écritures"));
    EXPECT_TRUE(p2.contains("Ecritures du journal général en attente d'édition"));
    EXPECT_TRUE(p2.contains("Brouillard des écritures"));
    EXPECT_FALSE(p3.contains("Ecritures du journal général"));
    EXPECT_TRUE(p1.contains("Brouillard de la fiche de compte: 4111 - Clients"));
    EXPECT_TRUE(p3.contains("Nouveau solde"));
    EXPECT_FALSE(p2.contains("Nouveau solde"));
}
