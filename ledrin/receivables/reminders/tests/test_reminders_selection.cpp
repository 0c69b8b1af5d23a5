// The reminders' selection by kind and choice: a receivable is due for a step while its highest
// recorded step is below it ("En attente") or equal to it ("Edité"); settled, out-of-range and
// direct-debit pupil receivables are left out; a print that did not go out records nothing; a
// printed one records one step per receivable, so that nothing is left to remind; over 2 000
// receivables nothing is printed.
#include <gtest/gtest.h>

#include "db/testing/books_balanced.h"
#include "ledrin/receivables/receivables/receivables.h"
#include "ledrin/receivables/receivables/tests/support_receivables.h"
#include "ledrin/receivables/reminders/reminders_selection.h"

using namespace receivables_test;
using namespace qor::ledrin::reminders;
using qor::Currency;

namespace {

class Selection : public ::testing::Test {
  protected:
    void SetUp() override {
        comptes = PreparerBase();
        for (int e = 1; e <= 5; ++e)
            Sql(QStringLiteral("INSERT IGNORE INTO ETAPES_CONTENTIEUX (ETAPE_CONTENTIEUX_ID, LIBELLE) VALUES (%1, 'Etape %1')").arg(e));
    }
    std::int64_t creance(const char* reference, const char* origine, long long compte, const char* date, int realise = 0,
                         const char* eleve = nullptr) {
        qor::ledrin::receivables::TdmCreances dm(*poste.dm, College());
        qor::ledrin::receivables::SaisieCreance s;
        s.etablissementId = QString::fromLatin1(kCollege);
        s.origine = QStringLiteral("2");
        s.compteId = compte;
        s.montant = Currency::fromUnits(100);
        s.reference = QString::fromLatin1(reference);
        s.debiteur = QStringLiteral("M. MARTIN");
        const auto id = dm.CreerCreance(s);
        Sql(QStringLiteral("UPDATE CREANCES SET ORIGINE = '%1', DATE_CREANCE = '%2', MONTANT_REALISE = %3, NUMERO_ELEVE = %4 "
                           "WHERE CREANCE_ID = %5")
                .arg(QString::fromLatin1(origine), QString::fromLatin1(date))
                .arg(realise)
                .arg(eleve ? QStringLiteral("'%1'").arg(QString::fromLatin1(eleve)) : QStringLiteral("NULL"))
                .arg(id));
        return id;
    }
    void etape(std::int64_t id, int e) {
        Sql(QStringLiteral("INSERT INTO EDITIONS_CONTENTIEUX (EDITION_CONTENTIEUX_ID, CREANCE_ID, ETAPE_CONTENTIEUX_ID, "
                           "DATE_EDITION) VALUES (%1, %1, %2, '2018-05-02')").arg(id).arg(e));
    }
    CriteresRelance criteres(bool enAttente, int genre, const char* origine = "2", long long compte = 0) const {
        CriteresRelance c;
        c.enAttente = enAttente;
        c.genre = genre;
        c.etablissementId = QString::fromLatin1(kCollege);
        c.origine = QString::fromLatin1(origine);
        c.compteId = compte ? compte : comptes.divers;
        c.debut = QDate(2018, 1, 1);
        c.fin = QDate(2018, 6, 30);
        return c;
    }
    static QString references(const std::vector<LigneRelance>& l) {
        QStringList r;
        for (const auto& x : l) r << x.impression.reference + QLatin1Char('/') + QString::number(x.etape);
        return r.join(QLatin1Char(' '));
    }
    Comptes comptes;
    Poste poste;
};

}  // namespace

TEST_F(Selection, ByKindAndChoiceThenRecordedOncePrinted) {
    creance("A", "2", comptes.divers, "2018-03-01");
    const auto b = creance("B", "2", comptes.divers, "2018-03-02");
    etape(b, 1);
    creance("C SOLDEE", "2", comptes.divers, "2018-03-03", 100);
    creance("D HORS DATES", "2", comptes.divers, "2017-12-01");
    TdmAssistEditRelancesContentieux dm(*poste.dm, College(), {QString::fromLatin1(kCollege)});
    const struct {
        bool enAttente;
        int genre;
        const char* attendu;
    } cas[] = {
        {true, 1, "A/0"}, {false, 1, "B/1"}, {true, 2, "A/0 B/1"}, {true, 4, "A/0 B/1"}, {false, 2, ""}, {true, 5, "A/0 B/1"},
    };
    for (const auto& c : cas)
        EXPECT_EQ(references(dm.RechercherCreances(criteres(c.enAttente, c.genre))), QString::fromLatin1(c.attendu))
            << c.enAttente << ' ' << c.genre;
    // Another user's establishment selects nothing.
    TdmAssistEditRelancesContentieux autre(*poste.dm, College(), {QString::fromLatin1(kAgence)});
    EXPECT_TRUE(autre.RechercherCreances(criteres(true, 1)).empty());

    const auto lignes = dm.RechercherCreances(criteres(true, 1));
    EXPECT_FALSE(dm.Editer(criteres(true, 1), 0, lignes, [] { return false; }));
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM EDITIONS_CONTENTIEUX")), 1);
    const auto standard = Entier(QStringLiteral("SELECT LETTRE_RELANCE_ID FROM LETTRES_RELANCES WHERE LIBELLE = 'STANDARD'"));
    EXPECT_TRUE(dm.Editer(criteres(true, 1), standard, lignes, [] { return true; }));
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM EDITIONS_CONTENTIEUX WHERE ETAPE_CONTENTIEUX_ID = 1 AND "
                                    "DATE_EDITION = '2018-06-15' AND LETTRE_RELANCE_ID = %1").arg(standard)),
              1);
    EXPECT_TRUE(dm.RechercherCreances(criteres(true, 1)).empty());  // nothing left to remind
    // A reprint records nothing.
    EXPECT_TRUE(dm.Editer(criteres(false, 1), standard, dm.RechercherCreances(criteres(false, 1)), [] { return true; }));
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM EDITIONS_CONTENTIEUX")), 2);

    // The notice sent outside the suite: step 3, dated, and the bailiff's letters dated by it.
    dm.MajDateEnvoiAvis(b, QDate(2018, 6, 1));
    const auto avis = dm.RechercherCreances(criteres(true, 4));
    ASSERT_EQ(avis.size(), 2u);
    EXPECT_EQ(avis[1].etape, 3);
    EXPECT_EQ(avis[1].dateEnvoiAvis, QDate(2018, 6, 1));
    EXPECT_EQ(avis[1].impression.dateAvis, QDate(2018, 6, 1));

    // Over 2 000 receivables: nothing printed, nothing recorded.
    bool imprime = false;
    const std::vector<LigneRelance> trop(kMaxCreancesRelancees + 1, lignes.front());
    EXPECT_FALSE(dm.Editer(criteres(true, 2), 0, trop, [&] { imprime = true; return true; }));
    EXPECT_FALSE(imprime);
}

// A pupil whose debtor pays the school fees by direct debit is not reminded; another one is.
TEST_F(Selection, DirectDebitPupilsAreLeftOut) {
    Sql(QStringLiteral("DELETE FROM ELEVES WHERE ELEVE_ID IN (990012, 990013)"));
    Sql(QStringLiteral("DELETE FROM DEBITEURS WHERE DEBITEUR_ID IN (990012, 990013)"));
    Sql(QStringLiteral("INSERT INTO DEBITEURS (DEBITEUR_ID, ETABLISSEMENT_ID, NOM, OK_POUR_PRELEVER, DEBUT_PRELEV) VALUES "
                       "(990012, '0750002B', 'PRELEVE', 'O', '2018-01-01'), (990013, '0750002B', 'GUICHET', 'N', NULL)"));
    Sql(QStringLiteral("INSERT INTO ELEVES (ELEVE_ID, ETABLISSEMENT_ID, NUMERO, NOM, DEBITEUR_ID) VALUES "
                       "(990012, '0750002B', '00012', 'PRELEVE', 990012), (990013, '0750002B', '00013', 'GUICHET', 990013)"));
    creance("PENSION PRELEVEE", "1", comptes.frais, "2018-03-01", 0, "00012");
    creance("PENSION GUICHET", "1", comptes.frais, "2018-03-01", 0, "00013");
    creance("PENSION AVANT PRELEVEMENT", "1", comptes.frais, "2017-10-01", 0, "00012");
    TdmAssistEditRelancesContentieux dm(*poste.dm, College(), {QString::fromLatin1(kCollege)});
    CriteresRelance c = criteres(true, 1, "1", comptes.frais);
    c.debut = QDate(2017, 9, 1);
    EXPECT_EQ(references(dm.RechercherCreances(c)), "PENSION AVANT PRELEVEMENT/0 PENSION GUICHET/0");
}

// Two users print the same friendly reminders: the second records its steps between the first one's
// reading of what was recorded and its inserts. Each receivable keeps one step-1 row and both prints
// are told as recorded.
TEST_F(Selection, TwoUsersPrintingTheSameRemindersRecordTheStepOnce) {
    const auto a = creance("A", "2", comptes.divers, "2018-03-01");
    const auto b = creance("B", "2", comptes.divers, "2018-03-02");
    TdmAssistEditRelancesContentieux premier(*poste.dm, College(), {QString::fromLatin1(kCollege)});
    Poste autre;
    TdmAssistEditRelancesContentieux second(*autre.dm, College(), {QString::fromLatin1(kCollege)});
    const auto lignes = premier.RechercherCreances(criteres(true, 1));
    ASSERT_EQ(lignes.size(), 2u);
    const auto lignesSecond = second.RechercherCreances(criteres(true, 1));
    ASSERT_EQ(lignesSecond.size(), 2u);
    bool secondEnregistre = false;
    int lectures = 0;
    premier.SetApresLecture([&] {
        if (++lectures > 1) return;
        secondEnregistre = second.Editer(criteres(true, 1), 0, {lignesSecond.back()}, [] { return true; });
    });
    EXPECT_TRUE(premier.Editer(criteres(true, 1), 0, lignes, [] { return true; }));
    EXPECT_TRUE(secondEnregistre);
    for (const auto id : {a, b})
        EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM EDITIONS_CONTENTIEUX WHERE CREANCE_ID = %1 AND "
                                        "ETAPE_CONTENTIEUX_ID = 1").arg(id)),
                  1)
            << id;
    EXPECT_TRUE(premier.RechercherCreances(criteres(true, 1)).empty());

    // The notice's date of sending entered on both workstations: one step-3 row, the last date.
    second.MajDateEnvoiAvis(a, QDate(2018, 6, 1));
    premier.MajDateEnvoiAvis(a, QDate(2018, 6, 2));
    EXPECT_EQ(Entier(QStringLiteral("SELECT COUNT(*) FROM EDITIONS_CONTENTIEUX WHERE CREANCE_ID = %1 AND "
                                    "ETAPE_CONTENTIEUX_ID = 3").arg(a)),
              1);
    EXPECT_EQ(Texte(QStringLiteral("SELECT DATE_EDITION FROM EDITIONS_CONTENTIEUX WHERE CREANCE_ID = %1 AND "
                                   "ETAPE_CONTENTIEUX_ID = 3").arg(a)),
              QStringLiteral("2018-06-02"));
    qor::testing::ExpectBooksBalanced(poste.dm->MyConnection());
}
